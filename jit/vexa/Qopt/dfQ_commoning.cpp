// Commoning: the driver of one run and the local sets of every block (which candidates a block
// computes upward and downward exposed, which it kills), from the memory effects of each
// quadruple that the rewriting walk uses as well.
#include <cassert>
#include <cstring>

#include "dfQ_commoning.h"
#include "jit_bcopt.h"
#include "jit_frontend.h"
#include "jit_options.h"
#include "lumora_services.h"

namespace commoning {

namespace {

constexpr int CROPT_NQIMPACT = 34;
constexpr int OPC_SUBROUTINE_CALL_2 = 211;

bool is_memory(const EXPRESSION *e)
{
    return e->expr_type == EK_ELEMENT || e->expr_type == EK_FIELD || e->expr_type == EK_STATIC;
}

// What a monitor operation ends: every memory expression that is not a final field.
uint64_t monitor_kill(const GLOBAL_INFO *g)
{
    uint64_t k = 0;
    for (int i = 0; i < g->n_exprtable; i++)
        if (is_memory(&g->exprtable[i]) && !(g->exprtable[i].expr_attr & EATTR_FINAL))
            k |= bit(i);
    return k;
}

uint64_t on_local(MinfoT *minfo, const GLOBAL_INFO *g, int v, bool (*pick)(const EXPRESSION *, intptr_t), intptr_t arg)
{
    uint64_t k = 0;
    if (v < 0 || v >= minfo->nlocals || g->srctable == nullptr)
        return 0;
    for (const LIST_EXPRESSION *l = &g->srctable[v]; l != nullptr && l->ref != nullptr; l = l->next)
        if (pick == nullptr || pick(l->ref, arg))
            k |= bit((int)(l->ref - g->exprtable));
    return k;
}

const int8_t field_family_type[5] = {OPC_TYPE_I, OPC_TYPE_L, OPC_TYPE_F, OPC_TYPE_D, OPC_TYPE_A};

// Expressions of the field at `fb` (value type `type`), or of every instance field of that type
// when the field is not known.
uint64_t same_field(const GLOBAL_INFO *g, const FieldBlock *fb, int8_t type, int8_t kind)
{
    uint64_t k = 0;
    const uint16_t key = fb != nullptr ? field_key(fb) : 0;
    for (int i = 0; i < g->n_exprtable; i++) {
        const EXPRESSION *e = &g->exprtable[i];
        if (e->expr_type != kind || e->expr_opc_type != type)
            continue;
        if (fb == nullptr)
            k |= bit(i);
        else if (kind == EK_FIELD && (uint16_t)e->opc2 == key && e->src[1] == (intptr_t)fb->value)
            k |= bit(i);
        else if (kind == EK_STATIC && e->src[1] == (intptr_t)fb)
            k |= bit(i);
    }
    return k;
}

// Element sub-kinds that may share storage with `sub`.
bool element_conflict(int a, int b)
{
    auto cls = [](int s) { return s == 2 || s == 3 || s == EXPR_SUB_TYPE_UB ? 3 : s == 8 ? 9 : s; };
    return cls(a) == cls(b);
}

int store_sub_kind(CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_LASTORE: return 0;
    case OPC_FASTORE: return 6;
    case OPC_DASTORE: return 7;
    case OPC_AASTORE: return 9;
    default: return ca->u.h.idx1;
    }
}

int8_t store_type(int opc)
{
    switch (opc) {
    case OPC_LASTORE: return OPC_TYPE_L;
    case OPC_FASTORE: return OPC_TYPE_F;
    case OPC_DASTORE: return OPC_TYPE_D;
    case OPC_AASTORE: return OPC_TYPE_A;
    default: return OPC_TYPE_I;
    }
}

uint64_t array_store_kill(const GLOBAL_INFO *g, CattrT ca)
{
    const int8_t type = store_type((int)Get_OPC(ca));
    const int sub = store_sub_kind(ca);
    bool const_index = false;
    intptr_t index = -1;
    if (Get_UD_SHAPE(ca) == UD_MULTIPLEOPRND) {
        oprnd_list *l = oplist_cattr(ca);
        if (l != nullptr && l->next != nullptr && Get_memclass_dunit(&l->source) == MC_LOCAL &&
            Get_memclass_dunit(&l->next->source) == MC_POS_LITERAL) {
            const_index = true;
            index = data_dunit(&l->next->source);
        }
    }
    uint64_t k = 0;
    for (int i = 0; i < g->n_exprtable; i++) {
        const EXPRESSION *e = &g->exprtable[i];
        if (e->expr_type != EK_ELEMENT || e->expr_opc_type != type || !element_conflict(e->opc2, sub))
            continue;
        if (const_index && (e->expr_attr & EATTR_CONST1) && e->src[1] != index)
            continue;
        k |= bit(i);
    }
    return k;
}

MethodBlock *callee_of(MinfoT *minfo, CattrT ca)
{
    if (ca->u.sindex == 0)
        return static_cast<MethodBlock *>(QUAD(ca).imm.ptr);
    MethodBlock *mb = QUAD(ca).mb != nullptr ? QUAD(ca).mb : minfo->mb;
    if (mb == nullptr || mb->member.clazz == nullptr)
        return nullptr;
    cp_item_type *cp = mb->member.clazz->constantpool;
    unsigned idx = (unsigned)ca->u.sindex & 0xFFFFu;
    unsigned char t = CONSTANT_POOL_TYPE_TABLE(cp)[idx];
    if (!(t & CONSTANT_POOL_ENTRY_RESOLVED))
        return nullptr;
    return cp[idx].mb;
}

uint64_t call_kill(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *BB, CattrT *slot)
{
    CattrT ca = *slot;
    // A constructor called on an object made earlier in the block cannot have published it:
    // what is known of that object survives; statics and other objects do not.
    const int32_t fresh = (ca->attr & 0x04000000u) ? receiver_from_new(BB, slot) : -1;
    uint64_t spared = 0;
    if (fresh >= 0) {
        for (int i = 0; i < g->n_exprtable; i++) {
            const EXPRESSION *e = &g->exprtable[i];
            if ((e->expr_type == EK_FIELD || e->expr_type == EK_ELEMENT) && !(e->expr_attr & EATTR_CONST0) &&
                e->src[0] == fresh)
                spared |= bit(i);
        }
    }
    const unsigned kind = Get_INVOKE_OP(ca);
    MethodBlock *callee = nullptr;
    if (!Is_UnResolve(ca) && (kind == 1 || kind == 2 || kind == 4))
        callee = callee_of(minfo, ca);
    if (callee == nullptr)
        return monitor_kill(g) & ~spared;
    const uint32_t flags = (BB->attr & BBATTR_IN_TRY) ? IPA_FLAG_IN_TRY : 0;
    const IPAstinfoT stored = ipa_check_stored(minfo, lumora_EE(), callee, g->all_expr_mask, flags);
    const bool init = callee->member.name != nullptr && strcmp(callee->member.name, "<init>") == 0;
    uint64_t k = 0;
    for (int i = 0; i < g->n_exprtable; i++) {
        const EXPRESSION *e = &g->exprtable[i];
        if ((e->expr_type == EK_ELEMENT || e->expr_type == EK_FIELD) && (e->expr_attr & EATTR_FINAL) && !init)
            continue;
        if (e->expr_mask & stored)
            k |= bit(i);
    }
    return k & ~spared;
}

bool pick_kind1_on(const EXPRESSION *e, intptr_t o)
{
    return e->expr_type == EK_ELEMENT && (o == 0xFFFF || e->src[0] == o);
}

bool pick_not_arith_class(const EXPRESSION *e, intptr_t)
{
    return e->expr_type != EK_ARITH && e->expr_type != EK_CLASS;
}

uint64_t of_kind(const GLOBAL_INFO *g, int8_t kind)
{
    uint64_t k = 0;
    for (int i = 0; i < g->n_exprtable; i++)
        if (g->exprtable[i].expr_type == kind)
            k |= bit(i);
    return k;
}

uint64_t opcode_kill(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *BB, CattrT *slot, int eq)
{
    CattrT ca = *slot;
    const int opc = (int)Get_OPC(ca);
    const uint64_t own = eq >= 0 ? bit(eq) : 0;
    const bool src_local = Get_UD_SHAPE(ca) != UD_MULTIPLEOPRND && Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL;
    switch (opc) {
    case OPC_SYNCENTER: case OPC_SYNCEXIT: case OPC_MONITOR:
        return monitor_kill(g);
    case OPC_MEMCOPY:
        return of_kind(g, EK_ELEMENT);
    case OPC_IDIVREM:
        return Get_ALL_EXCEPTION_FREE(ca) ? 0 : own;
    case OPC_I2L: case OPC_I2F: case OPC_I2D: case OPC_L2I: case OPC_L2F: case OPC_L2D:
    case OPC_F2I: case OPC_F2L: case OPC_F2D: case OPC_D2I: case OPC_D2L: case OPC_D2F:
    case OPC_LOAD_METHODTABLE:
        if (src_local && !Get_ALL_EXCEPTION_FREE(ca))
            return on_local(minfo, g, data_dunit(src1_cattr(ca)), nullptr, 0);
        return 0;
    case OPC_SIZECHECK: case OPC_SIZECHECK_RANGE:
        if (src_local)
            return on_local(minfo, g, data_dunit(src1_cattr(ca)), pick_kind1_on, data_dunit(dest_cattr(ca)));
        return of_kind(g, EK_ELEMENT);
    case OPC_NULLCHECK:
        if (src_local)
            return on_local(minfo, g, data_dunit(src1_cattr(ca)), pick_not_arith_class, 0);
        return 0;
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
    case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: case OPC_AGETSTATIC: {
        // A volatile read orders every later read after it.
        FieldBlock *fb = eq >= 0 ? nullptr : access_field(minfo, ca);
        return fb != nullptr && (fb->access & ACC_VOLATILE) ? monitor_kill(g) : 0;
    }
    case OPC_IPUTFIELD: case OPC_LPUTFIELD: case OPC_FPUTFIELD: case OPC_DPUTFIELD: case OPC_APUTFIELD:
    case OPC_IPUTSTATIC: case OPC_LPUTSTATIC: case OPC_FPUTSTATIC: case OPC_DPUTSTATIC: case OPC_APUTSTATIC: {
        const bool is_static = opc >= OPC_IPUTSTATIC;
        const int8_t type = field_family_type[is_static ? opc - OPC_IPUTSTATIC : opc - OPC_IPUTFIELD];
        const int8_t kind = is_static ? EK_STATIC : EK_FIELD;
        if (eq >= 0) {
            const EXPRESSION *e = &g->exprtable[eq];
            uint64_t k = own;
            for (int i = 0; i < g->n_exprtable; i++) {
                const EXPRESSION *x = &g->exprtable[i];
                if (x->expr_type == kind && x->expr_opc_type == type && x->opc2 == e->opc2 && x->src[1] == e->src[1])
                    k |= bit(i);
            }
            return k;
        }
        FieldBlock *fb = access_field(minfo, ca);
        if (fb != nullptr && (fb->access & ACC_VOLATILE))
            return monitor_kill(g);
        return same_field(g, fb, type, kind);
    }
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE: case OPC_AASTORE:
        return array_store_kill(g, ca) | own;
    case OPC_EASTORE:
        return of_kind(g, EK_ELEMENT);
    case OPC_CLSINIT:
    case OPC_OTHER: {
        if (opc == OPC_OTHER && Get_OTHERS_OP(ca) != 3)
            return 0;
        uint64_t k = 0;
        for (int i = 0; i < g->n_exprtable; i++) {
            const EXPRESSION *e = &g->exprtable[i];
            if (!is_memory(e))
                continue;
            if ((e->expr_type == EK_ELEMENT || e->expr_type == EK_FIELD) && (QUAD(ca).tag_opc2 & 0x4))
                continue;
            k |= bit(i);
        }
        return k;
    }
    case OPC_NEW: case OPC_NEWARRAY: case OPC_ANEWARRAY: case OPC_MULTIANEWARRAY: case OPC_AARGCOPY:
        return 0;
    default:
        if (IS_QUADRUPLE_INVOKE(opc))
            return call_kill(minfo, g, BB, slot);
        // Any other write to memory (forms made by later passes among them) ends what is
        // known of memory, as a monitor does.
        if (opc_info_quadruple[opc] & OPCQ_SIDE_EFFECT)
            return monitor_kill(g);
        return 0;
    }
}

// A load of a field or static that a delayed store of another expression may have to reach
// first: the same field through another object local, or the field of a load that is no
// candidate itself (every field of its type when it is not resolved).
uint64_t load_reads(MinfoT *minfo, const GLOBAL_INFO *g, CattrT ca, int eq)
{
    const int opc = (int)Get_OPC(ca);
    const bool field = opc >= OPC_IGETFIELD && opc <= OPC_AGETFIELD;
    const bool stat = opc >= OPC_IGETSTATIC && opc <= OPC_AGETSTATIC;
    if (!field && !stat)
        return 0;
    const int8_t type = field_family_type[field ? opc - OPC_IGETFIELD : opc - OPC_IGETSTATIC];
    const int8_t kind = field ? EK_FIELD : EK_STATIC;
    if (eq >= 0) {
        const EXPRESSION *e = &g->exprtable[eq];
        uint64_t k = 0;
        for (int i = 0; i < g->n_exprtable; i++) {
            const EXPRESSION *x = &g->exprtable[i];
            if (i != eq && x->expr_type == kind && x->expr_opc_type == type && x->opc2 == e->opc2 &&
                x->src[1] == e->src[1])
                k |= bit(i);
        }
        return k;
    }
    return same_field(g, access_field(minfo, ca), type, kind);
}

} // namespace

Effects quadruple_effects(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *BB, CattrT *slot, int eq)
{
    Effects fx;
    CattrT ca = *slot;
    const int opc = (int)Get_OPC(ca);
    if (opc == OPC_JSR || opc == OPC_SUBROUTINE_CALL_2) {
        fx.reset = true;
        return fx;
    }
    const uint64_t others = eq >= 0 ? ~bit(eq) : ~0ull;
    // A computation that may fail stays below every other exception point and every side
    // effect: the failure must not come before what the method did first.
    if (!Get_ALL_EXCEPTION_FREE(ca) || (opc_info_quadruple[opc] & (OPCQ_SIDE_EFFECT | OPCQ_INVOKE)) ||
        opc == OPC_SYNCENTER || opc == OPC_SYNCEXIT || opc == OPC_MONITOR)
        fx.motion = g->may_throw_mask & others;
    fx.kill = opcode_kill(minfo, g, BB, slot, eq);
    if (g->put_mask != 0) {
        if (!Get_ALL_EXCEPTION_FREE(ca) || (opc_info_quadruple[opc] & (OPCQ_INVOKE | OPCQ_LEAVES_METHOD)) ||
            opc == OPC_SYNCENTER || opc == OPC_SYNCEXIT || opc == OPC_MONITOR)
            fx.put_reset = true;
        else
            fx.put = load_reads(minfo, g, ca, eq);
    }
    return fx;
}

namespace {

// Expressions reading the local the quadruple writes.
uint64_t redefinition(MinfoT *minfo, GLOBAL_INFO *g, CattrT ca)
{
    const data_unit *d = dest_cattr(ca);
    if (Get_memclass_dunit(d) != MC_LOCAL)
        return 0;
    const int v = data_dunit(d);
    uint64_t k = on_local(minfo, g, v, nullptr, 0);
    const unsigned t = Get_type_dunit(d);
    if (t < N_OPC_TABLE_TYPE && opc_table_type[t].two_word)
        k |= on_local(minfo, g, v + 1, nullptr, 0);
    return k;
}

bool is_read(CattrT ca)
{
    return (opc_info_quadruple[Get_OPC(ca)] & (OPCQ_PUTFIELD | OPCQ_PUTSTATIC | OPCQ_ARRAY_STORE)) == 0 &&
           Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL;
}

void gen(DF_COMMONING &T, int e)
{
    if (e < 0)
        return;
    if (!(T.kill_bwd & bit(e)))
        T.n_comp |= bit(e);
    T.x_comp |= bit(e);
}

void kill(DF_COMMONING &T, uint64_t k)
{
    T.kill_bwd |= k;
    T.kill_fwd |= k;
    T.x_comp &= ~k;
}

void reset(DF_COMMONING &T)
{
    T.kill_bwd = T.kill_fwd = ~0ull;
    T.x_comp = 0;
}

} // namespace

uint64_t redefinition_kill(MinfoT *minfo, GLOBAL_INFO *g, CattrT ca)
{
    return redefinition(minfo, g, ca);
}

bool read_occurrence(CattrT ca)
{
    return is_read(ca);
}

data_unit *stored_value(CattrT ca)
{
    const int opc = (int)Get_OPC(ca);
    return opc >= OPC_IPUTSTATIC && opc <= OPC_APUTSTATIC ? src1_cattr(ca) : src2_cattr(ca);
}

uint64_t field_reads(const GLOBAL_INFO *g, uint64_t loads)
{
    uint64_t k = 0;
    for (int i = 0; i < g->n_exprtable && loads != 0; i++) {
        if (!(loads & bit(i)))
            continue;
        loads &= ~bit(i);
        const EXPRESSION *e = &g->exprtable[i];
        if (e->expr_type != EK_FIELD && e->expr_type != EK_STATIC)
            continue;
        for (int j = 0; j < g->n_exprtable; j++) {
            const EXPRESSION *x = &g->exprtable[j];
            if (x->expr_type == e->expr_type && x->expr_opc_type == e->expr_opc_type && x->opc2 == e->opc2 &&
                x->src[1] == e->src[1])
                k |= bit(j);
        }
    }
    return k;
}

bool put_occurrence(const GLOBAL_INFO *g, CattrT ca, int eq)
{
    return eq >= 0 && (g->put_mask & bit(eq)) && (opc_info_quadruple[Get_OPC(ca)] & (OPCQ_PUTFIELD | OPCQ_PUTSTATIC));
}

uint64_t CreatePutMask(MinfoT *minfo, GLOBAL_INFO *g)
{
    if (copt("NQCOMMONING_PUT") || minfo->n_jsr_entry > 0)
        return 0;
    uint64_t m = 0;
    for (int i = 0; i < g->n_exprtable; i++) {
        const EXPRESSION *e = &g->exprtable[i];
        if ((e->expr_type == EK_FIELD || e->expr_type == EK_STATIC) && !(e->expr_attr & EATTR_FINAL) &&
            (e->opc2 & 0xF) != 2)
            m |= bit(i);
    }
    for (int b = 0; b < minfo->n_bb && m != 0; b++) {
        BBattrT *bb = minfo->bb_table[b];
        // Methods with handlers keep their stores where they are.
        if (bb->attr & BBATTR_HANDLER_ENTRY_POINT)
            return 0;
        const int8_t *row = g->cached_bitnum[b];
        if (row == nullptr)
            continue;
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            const int eq = row[k];
            if (eq < 0 || Get_REMOVED(ca) || !(opc_info_quadruple[Get_OPC(ca)] & (OPCQ_PUTFIELD | OPCQ_PUTSTATIC)))
                continue;
            if (!store_feeds(g, ca, eq))
                m &= ~bit(eq);
        }
    }
    return m;
}

bool store_feeds(const GLOBAL_INFO *g, CattrT ca, int eq)
{
    if (eq < 0 || !(opc_info_quadruple[Get_OPC(ca)] & (OPCQ_PUTFIELD | OPCQ_PUTSTATIC)))
        return false;
    const EXPRESSION *e = &g->exprtable[eq];
    if (e->expr_type != EK_FIELD && e->expr_type != EK_STATIC)
        return false;
    if (Get_UD_SHAPE(ca) == UD_MULTIPLEOPRND)
        return false;
    const int sub = e->opc2 & 0xF;
    if (sub == 2)
        return false;
    const data_unit *v = stored_value(ca);
    const int mc = Get_memclass_dunit(v);
    if (mc == MC_LOCAL)
        return true;
    return (mc == MC_POS_LITERAL || mc == MC_NEG_LITERAL) && e->expr_opc_type == OPC_TYPE_I;
}

uint64_t Commoning_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    for (int i = 0; i < g->ndfs; i++) {
        const int b = g->dfs_list[i];
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        DF_COMMONING &G = g->df_data[b];
        DF_COMMONING &P = g->df_data_put[b];
        const int8_t *row = g->cached_bitnum[b];
        if (bb->attr & BBATTR_HANDLER_ENTRY_POINT) {
            reset(G);
            reset(P);
        }
        // Nothing that may fail moves out of a try region.
        if (bb->attr & (BBATTR_IN_TRY | BBATTR_IN_HANDLER))
            G.kill_bwd |= g->may_throw_mask;
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT *slot = &bb->ca_table[k];
            if (Get_REMOVED(*slot))
                continue;
            const int eq = row[k];
            const Effects fx = quadruple_effects(minfo, g, bb, slot, eq);
            if (fx.reset)
                reset(G);
            if (fx.reset || fx.put_reset)
                reset(P);
            kill(G, fx.kill);
            G.kill_bwd |= fx.motion;
            // A store leaves its value available below it; it is never upward exposed, since
            // it kills its own expression first.
            if (eq >= 0 && (is_read(*slot) || store_feeds(g, *slot, eq)))
                gen(G, eq);
            // On the put side a store supersedes a delayed store of its own expression.
            const uint64_t own_put = put_occurrence(g, *slot, eq) ? bit(eq) : 0;
            kill(P, (fx.kill | fx.put) & ~own_put);
            if (own_put)
                gen(P, eq);
            const uint64_t redef = redefinition(minfo, g, *slot);
            kill(G, redef);
            kill(P, redef);
        }
        g->all_gen_put |= P.n_comp | P.x_comp;
    }
    return (uint64_t)g->n_exprtable;
}

} // namespace commoning

using namespace commoning;

int dataflow_Q_commoning(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (copt("NQCOMMONING") || !(minfo->method_attrib & MATTR_QUADRUPLE))
        return 0;
    assert(!Is_big_room_used_dfa_attr(dfa_attr));
    jit_dataflow_open_room(dfa_attr);

    GLOBAL_INFO ginfo;
    memset(&ginfo, 0, sizeof ginfo);
    GLOBAL_INFO *g = &ginfo;
    g->max_exprtable = MAX_EXPR;
    g->exprtable = static_cast<EXPRESSION *>(jit_wmem_alloc(TRUE, minfo->wsid_local, sizeof(EXPRESSION) * MAX_EXPR));
    g->dfa_attr = dfa_attr;
    COMMONING_CMD cmds[128];
    CattrT work[128];
    g->commcmd = cmds;
    g->max_commcmd = 128;
    g->codeattr_work = work;
    g->max_codeattr_work = 128;
    g->is_add_critical_edge = FALSE;
    g->is_specialize = method_option(minfo, CROPT_NQIMPACT) ? 0 : 1;
    static const int32_t min_count[9] = {0, 2, 2, 2, 2, 2, 3, 3, 2};
    memcpy(g->min_cache_count, min_count, sizeof min_count);

    g->nbb = minfo->n_bb;
    int16_t mag_stack[128];
    g->mag_bb = g->nbb <= 128 ? mag_stack : static_cast<int16_t *>(room(minfo, g, sizeof(int16_t) * (size_t)g->nbb));
    InitMagnitudeBB(g->mag_bb, (int)sizeof(int16_t) * g->nbb);
    g->ndfs = CreateDFSforDFQuadruple(minfo, dfa_attr, &g->dfs_list);

    if (Commoning_Create_Table(minfo, g) > 0 && g->max_nbb <= MAX_NBB &&
        (int32_t)minfo->nlocals + 2 * g->n_exprtable < MAX_CACHE_LVAR) {
        g->df_data = static_cast<DF_COMMONING *>(room(minfo, g, sizeof(DF_COMMONING) * (size_t)g->max_nbb));
        g->df_data_put = static_cast<DF_COMMONING *>(room(minfo, g, sizeof(DF_COMMONING) * (size_t)g->max_nbb));
        g->BB = static_cast<BB_INFO *>(room(minfo, g, sizeof(BB_INFO) * (size_t)g->max_nbb));
        memset(g->df_data, 0, sizeof(DF_COMMONING) * (size_t)g->max_nbb);
        memset(g->df_data_put, 0, sizeof(DF_COMMONING) * (size_t)g->max_nbb);
        memset(g->BB, 0, sizeof(BB_INFO) * (size_t)g->max_nbb);
        g->put_mask = CreatePutMask(minfo, g);
        if (Commoning_Init_Dataflow_B(minfo, g) != 0) {
            Commoning_Iterate_Dataflow_B(minfo, g);
            Commoning_Final_Dataflow_B(minfo, g);
            if (g->inc_nlocals > 0) {
                dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
                minfo->nlocals = (uint16_t)(minfo->nlocals + g->inc_nlocals);
                AddExcludeTable(minfo, g);
            }
        }
    }
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
