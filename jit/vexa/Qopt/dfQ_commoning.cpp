// Commoning: the driver of one run and the local sets of every block (which candidates a block
// computes upward and downward exposed, which it kills), from the memory effects of each
// quadruple that the rewriting walk uses as well.
#include <cassert>
#include <cstring>

#include "dfQ_commoning.h"
#include "jit_bcopt.h"
#include "jit_frontend.h"
#include "jit_options.h"
#include "jit_syncopt.h"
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

// Of the expressions `k` of one field, those a store through local `obj` may change: a
// non-escaping object is reached through the locals holding it only, and no other local can
// reach it.
uint64_t through_object(const GLOBAL_INFO *g, const EscapeWalk *w, uint64_t k, const data_unit *obj)
{
    if (w == nullptr || w->members == 0 || k == 0)
        return k;
    const bool local = Get_memclass_dunit(obj) == MC_LOCAL;
    const intptr_t o = local ? (intptr_t)data_dunit(obj) : -1;
    for (int i = 0; i < g->n_exprtable; i++) {
        if (!(k & bit(i)))
            continue;
        const EXPRESSION *e = &g->exprtable[i];
        if (e->expr_type != EK_FIELD || (e->expr_attr & EATTR_CONST0))
            continue;
        const bool e_inner = escape_holds(w, e->src[0]);
        const bool o_inner = local && escape_holds(w, o);
        if ((e_inner || o_inner) && !escape_same_object(w, e->src[0], o))
            k &= ~bit(i);
    }
    return k;
}

uint64_t opcode_kill(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *BB, CattrT *slot, int eq, const EscapeWalk *w,
                     uint64_t safe)
{
    CattrT ca = *slot;
    const int opc = (int)Get_OPC(ca);
    const uint64_t own = eq >= 0 ? bit(eq) : 0;
    const bool src_local = Get_UD_SHAPE(ca) != UD_MULTIPLEOPRND && Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL;
    switch (opc) {
    case OPC_SYNCENTER: case OPC_SYNCEXIT: case OPC_MONITOR:
        return monitor_kill(g) & ~safe;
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
        const data_unit *obj = is_static ? nullptr : src1_cattr(ca);
        if (eq >= 0) {
            const EXPRESSION *e = &g->exprtable[eq];
            uint64_t k = 0;
            for (int i = 0; i < g->n_exprtable; i++) {
                const EXPRESSION *x = &g->exprtable[i];
                if (x->expr_type == kind && x->expr_opc_type == type && x->opc2 == e->opc2 && x->src[1] == e->src[1])
                    k |= bit(i);
            }
            return (is_static ? k : through_object(g, w, k, obj)) | own;
        }
        FieldBlock *fb = access_field(minfo, ca);
        if (fb != nullptr && (fb->access & ACC_VOLATILE))
            return monitor_kill(g);
        const uint64_t k = same_field(g, fb, type, kind);
        return is_static ? k : through_object(g, w, k, obj);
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
            return call_kill(minfo, g, BB, slot) & ~safe;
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
uint64_t load_reads(MinfoT *minfo, const GLOBAL_INFO *g, CattrT ca, int eq, const EscapeWalk *w)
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
        return field ? through_object(g, w, k, src1_cattr(ca)) : k;
    }
    const uint64_t k = same_field(g, access_field(minfo, ca), type, kind);
    return field ? through_object(g, w, k, src1_cattr(ca)) : k;
}

// Element expressions of the value type and a sub-kind that may share storage with `sub`.
uint64_t same_elements(const GLOBAL_INFO *g, int8_t type, int sub)
{
    uint64_t k = 0;
    for (int i = 0; i < g->n_exprtable; i++) {
        const EXPRESSION *e = &g->exprtable[i];
        if (e->expr_type == EK_ELEMENT && e->expr_opc_type == type && element_conflict(e->opc2, sub))
            k |= bit(i);
    }
    return k;
}

int8_t load_type(int opc)
{
    switch (opc) {
    case OPC_LALOAD: return OPC_TYPE_L;
    case OPC_FALOAD: return OPC_TYPE_F;
    case OPC_DALOAD: return OPC_TYPE_D;
    case OPC_AALOAD: return OPC_TYPE_A;
    default: return OPC_TYPE_I;
    }
}

// Quadruples that cannot read an array element: a delayed element store may stay delayed past
// them. Every other quadruple (reads through computed addresses, copies of memory, forms made
// by later passes) sees memory as the method left it.
bool blind_to_elements(int opc)
{
    switch (opc) {
    case OPC_IOP2: case OPC_IOP1: case OPC_LOP2: case OPC_LOP1: case OPC_LSHIFT: case OPC_FOP2: case OPC_FOP1:
    case OPC_DOP2: case OPC_DOP1: case OPC_ICMP1: case OPC_ICMP2: case OPC_LCMP: case OPC_FCMP: case OPC_DCMP:
    case OPC_ACMP1: case OPC_ACMP2: case OPC_GOTO: case OPC_IOP2_BRANCH: case OPC_FCMP_BRANCH:
    case OPC_DCMP_BRANCH: case OPC_LCMP_BRANCH: case OPC_IDIVREM:
    case OPC_EMOVE: case OPC_IMOVE: case OPC_FMOVE: case OPC_LMOVE: case OPC_DMOVE: case OPC_AMOVE:
    case OPC_I2L: case OPC_I2F: case OPC_I2D: case OPC_L2I: case OPC_L2F: case OPC_L2D:
    case OPC_F2I: case OPC_F2L: case OPC_F2D: case OPC_D2I: case OPC_D2L: case OPC_D2F:
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
    case OPC_IPUTFIELD: case OPC_LPUTFIELD: case OPC_FPUTFIELD: case OPC_DPUTFIELD: case OPC_APUTFIELD:
    case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: case OPC_AGETSTATIC:
    case OPC_IPUTSTATIC: case OPC_LPUTSTATIC: case OPC_FPUTSTATIC: case OPC_DPUTSTATIC: case OPC_APUTSTATIC:
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE: case OPC_AASTORE:
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD:
    case OPC_ARRAYLENGTH: case OPC_SIZELOAD: case OPC_NULLCHECK: case OPC_SIZECHECK: case OPC_SIZECHECK_RANGE:
    case OPC_NEW: case OPC_NEWARRAY: case OPC_ANEWARRAY: case OPC_MULTIANEWARRAY:
    case OPC_IPARAM: case OPC_FPARAM: case OPC_LPARAM: case OPC_DPARAM: case OPC_APARAM:
        return true;
    default:
        return false;
    }
}

// The element expressions whose delayed stores must reach memory before the quadruple: those
// an array load may read (all but its own when it is an occurrence), and every element for a
// quadruple that may read memory in another way.
uint64_t element_reads(const GLOBAL_INFO *g, CattrT ca, int eq)
{
    const int opc = (int)Get_OPC(ca);
    switch (opc) {
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD: {
        const int8_t type = load_type(opc);
        if (eq >= 0)
            return same_elements(g, type, g->exprtable[eq].opc2) & ~bit(eq);
        const int sub = opc == OPC_IALOAD ? (ca->u.h.idx1 == 6 ? EXPR_SUB_TYPE_UB : ca->u.h.idx1)
                        : type == OPC_TYPE_L ? 0 : type == OPC_TYPE_F ? 6 : type == OPC_TYPE_D ? 7 : 9;
        return same_elements(g, type, sub);
    }
    default:
        return blind_to_elements(opc) ? 0 : of_kind(g, EK_ELEMENT);
    }
}

} // namespace

Effects quadruple_effects(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *BB, CattrT *slot, int eq, const EscapeWalk *w)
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
    // The fields and elements of objects that nothing else can see yet survive calls and
    // monitors, and their delayed stores survive exception points that leave the method.
    const uint64_t safe = escape_safe(g, w);
    fx.kill = opcode_kill(minfo, g, BB, slot, eq, w, safe);
    if (g->put_mask != 0) {
        if (opc_info_quadruple[opc] & OPCQ_LEAVES_METHOD)
            fx.put_reset = true;
        else if (!Get_ALL_EXCEPTION_FREE(ca) || (opc_info_quadruple[opc] & OPCQ_INVOKE) || opc == OPC_SYNCENTER ||
                 opc == OPC_SYNCEXIT || opc == OPC_MONITOR) {
            if (safe == 0 || w->in_try)
                fx.put_reset = true;
            else
                fx.put = ~safe;
        } else {
            fx.put = load_reads(minfo, g, ca, eq, w) | element_reads(g, ca, eq);
        }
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
    if (opc_info_quadruple[opc] & OPCQ_ARRAY_STORE) {
        oprnd_list *l = oplist_cattr(ca);
        assert(l != nullptr && l->next != nullptr && l->next->next != nullptr);
        return &l->next->next->source;
    }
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
        if (e->expr_type == EK_ELEMENT) {
            k |= same_elements(g, e->expr_opc_type, e->opc2);
            continue;
        }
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

namespace {

// An element expression whose stores may be delayed: of an int (not boolean), long, float or
// double array (an object store checks the value's class where it stands).
bool element_may_sink(const EXPRESSION *e)
{
    if (e->expr_type != EK_ELEMENT || e->expr_opc_type == OPC_TYPE_A || (e->expr_attr & EATTR_CONST0))
        return false;
    return !(e->expr_opc_type == OPC_TYPE_I && (e->opc2 == 2 || e->opc2 == EXPR_SUB_TYPE_UB));
}

// A write-back of an element copies the expression's sample, which must then be a store: a
// sample load gives way to a store of the element, keeping the load's exception bits (the
// computations made from the sample may fail where the load could).
void sample_a_store(EXPRESSION *e, CattrT store)
{
    if (opc_info_quadruple[Get_OPC(&e->sample_cattr)] & OPCQ_ARRAY_STORE)
        return;
    const uint16_t ef = QUAD(&e->sample_cattr).tag_opc & TAG_OPC_EXCEPTION_FREE;
    e->sample_cattr = *store;
    QUAD(&e->sample_cattr).tag_opc = (uint16_t)((QUAD(&e->sample_cattr).tag_opc & ~TAG_OPC_EXCEPTION_FREE) | ef);
}


// An element store leaves its value in the cache local when its element may be delayed at
// all, it cannot fail, and it stores a local or an int literal. The cache holds the value
// narrowed to a byte: a byte store that may meet a boolean[] (which keeps the low bit) feeds it
// only a literal whose low byte is 0 or 1.
bool element_store_feeds(const GLOBAL_INFO *g, CattrT ca, int eq)
{
    const EXPRESSION *e = &g->exprtable[eq];
    if (!element_may_sink(e) || !Get_ALL_EXCEPTION_FREE(ca) || Get_UD_SHAPE(ca) != UD_MULTIPLEOPRND)
        return false;
    oprnd_list *l = oplist_cattr(ca);
    if (l == nullptr || l->next == nullptr || l->next->next == nullptr)
        return false;
    const data_unit *v = &l->next->next->source;
    const int mc = Get_memclass_dunit(v);
    if (Get_OPC(ca) == OPC_IASTORE && ca->u.h.idx1 == 3 && Get_BYTE_STORE_ARRAY(ca) != T_BYTE) {
        if (mc != MC_POS_LITERAL && mc != MC_NEG_LITERAL)
            return false;
        const int32_t c = mc == MC_POS_LITERAL ? (int32_t)data_dunit(v) : -(int32_t)data_dunit(v);
        return (c & 0xFF) == (c & 1);
    }
    if (mc == MC_LOCAL)
        return true;
    return (mc == MC_POS_LITERAL || mc == MC_NEG_LITERAL) && e->expr_opc_type == OPC_TYPE_I;
}

} // namespace

bool put_occurrence(const GLOBAL_INFO *g, CattrT ca, int eq)
{
    return eq >= 0 && (g->put_mask & bit(eq)) &&
           (opc_info_quadruple[Get_OPC(ca)] & (OPCQ_PUTFIELD | OPCQ_PUTSTATIC | OPCQ_ARRAY_STORE));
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
        else if (element_may_sink(e))
            m |= bit(i);
    }
    CattrT store_of[MAX_EXPR] = {};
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
            if (eq < 0 || Get_REMOVED(ca) ||
                !(opc_info_quadruple[Get_OPC(ca)] & (OPCQ_PUTFIELD | OPCQ_PUTSTATIC | OPCQ_ARRAY_STORE)))
                continue;
            if (!store_feeds(g, ca, eq))
                m &= ~bit(eq);
            // A store that may fail stays where it fails.
            if (g->exprtable[eq].expr_type == EK_ELEMENT && !Get_ALL_EXCEPTION_FREE(ca))
                m &= ~bit(eq);
            if (g->exprtable[eq].expr_type == EK_ELEMENT && store_of[eq] == nullptr)
                store_of[eq] = ca;
        }
    }
    for (int i = 0; i < g->n_exprtable; i++)
        if ((m & bit(i)) && store_of[i] != nullptr)
            sample_a_store(&g->exprtable[i], store_of[i]);
    return m;
}

bool store_feeds(const GLOBAL_INFO *g, CattrT ca, int eq)
{
    if (eq >= 0 && (opc_info_quadruple[Get_OPC(ca)] & OPCQ_ARRAY_STORE))
        return element_store_feeds(g, ca, eq);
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

// ---------------------------------------------------------------------------------------
// Non-escaping objects

namespace {

bool test_bit(const uint32_t *s, int v)
{
    return (s[v >> 5] >> (v & 31)) & 1u;
}

void set_bit(uint32_t *s, int v)
{
    s[v >> 5] |= 1u << (v & 31);
}

void clear_bit(uint32_t *s, int v)
{
    s[v >> 5] &= ~(1u << (v & 31));
}

void leave(EscapeWalk *w, int v)
{
    if (v >= 0 && v < w->nlocals && test_bit(w->inner, v)) {
        clear_bit(w->inner, v);
        w->members--;
    }
}

// Every local holding the object that local v holds leaves the set.
void escape_object(EscapeWalk *w, int v)
{
    if (v < 0 || v >= w->nlocals || !test_bit(w->inner, v))
        return;
    if (!w->shared) {   // no other local holds its object
        leave(w, v);
        return;
    }
    const int32_t o = w->object[v];
    for (int u = 0; u < w->nlocals && w->members > 0; u++)
        if (test_bit(w->inner, u) && w->object[u] == o)
            leave(w, u);
}

// Whether operand `pos` of the quadruple can read a non-escaping object without making it
// visible to other code: the object of a field access, the array of an element access, a null,
// size or class test, a monitor, a reference comparison, or the source of a copy into a local
// (which the walk follows).
bool harmless_use(CattrT ca, int pos)
{
    const int opc = (int)Get_OPC(ca);
    if (IS_QUADRUPLE_SIMPLE_COPY(opc))
        return pos == 0 && Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL;
    switch (opc) {
    case OPC_SIZECHECK: case OPC_SIZECHECK_RANGE: case OPC_ACMP1: case OPC_ACMP2:
        return true;
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
    case OPC_IPUTFIELD: case OPC_LPUTFIELD: case OPC_FPUTFIELD: case OPC_DPUTFIELD: case OPC_APUTFIELD:
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD:
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE: case OPC_AASTORE:
    case OPC_NULLCHECK: case OPC_SIZELOAD: case OPC_ARRAYLENGTH: case OPC_INSTANCEOF:
    case OPC_SYNCENTER: case OPC_SYNCEXIT: case OPC_LOAD_METHODTABLE: case OPC_ELEMCLASSLOAD:
        return pos == 0;
    default:
        return false;
    }
}

bool is_allocation(int opc)
{
    return opc == OPC_NEW || opc == OPC_NEWARRAY || opc == OPC_ANEWARRAY || opc == OPC_MULTIANEWARRAY;
}

// At a block's end two locals holding one object both leave the set: the solved sets keep no
// record of which locals share an object.
void drop_shared(EscapeWalk *w)
{
    if (!w->shared)
        return;
    for (int v = 0; v < w->nlocals && w->members > 0; v++) {
        if (!test_bit(w->inner, v))
            continue;
        bool shared = false;
        for (int u = v + 1; u < w->nlocals; u++)
            if (test_bit(w->inner, u) && w->object[u] == w->object[v]) {
                shared = true;
                break;
            }
        if (shared)
            escape_object(w, v);
    }
}

void walk_block(EscapeWalk *w, BBattrT *bb)
{
    for (uint32_t k = 0; k < bb->n_code; k++) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca))
            continue;
        escape_uses(w, ca);
        escape_defs(w, ca);
    }
    drop_shared(w);
}

// The locals a block assigns.
void assigned_locals(BBattrT *bb, uint32_t *set, int nlocals)
{
    for (uint32_t k = 0; k < bb->n_code; k++) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca))
            continue;
        const data_unit *d = dest_cattr(ca);
        if (Get_memclass_dunit(d) != MC_LOCAL)
            continue;
        const int v = data_dunit(d);
        if (v < nlocals)
            set_bit(set, v);
        const unsigned t = Get_type_dunit(d);
        if (t < N_OPC_TABLE_TYPE && opc_table_type[t].two_word && v + 1 < nlocals)
            set_bit(set, v + 1);
    }
}

bool analysed_block(const BBattrT *bb)
{
    return bb->n_code != 0 && !(bb->attr & BBATTR_UNREACHABLE_CODE);
}

} // namespace

void escape_walk_init(MinfoT *minfo, GLOBAL_INFO *g, EscapeWalk *w)
{
    memset(w, 0, sizeof *w);
    w->nlocals = minfo->nlocals;
    const int words = (w->nlocals + 31) / 32 + 1;
    w->inner = static_cast<uint32_t *>(room(minfo, g, sizeof(uint32_t) * (size_t)words));
    memset(w->inner, 0, sizeof(uint32_t) * (size_t)words);
    w->object = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)(w->nlocals + 1)));
}

void escape_enter(const GLOBAL_INFO *g, EscapeWalk *w, int bbidx, const BBattrT *bb)
{
    const int words = (w->nlocals + 31) / 32;
    w->members = 0;
    w->shared = false;
    w->in_try = (bb->attr & BBATTR_IN_TRY) != 0;
    if (g->nescapeinfo == nullptr) {
        memset(w->inner, 0, sizeof(uint32_t) * (size_t)words);
        return;
    }
    memcpy(w->inner, g->nescapeinfo[bbidx].in, sizeof(uint32_t) * (size_t)words);
    for (int v = 0; v < w->nlocals; v++) {
        w->object[v] = v;
        if (test_bit(w->inner, v))
            w->members++;
    }
    w->next_object = w->nlocals;
}

void escape_uses(EscapeWalk *w, CattrT ca)
{
    if (w->members == 0)
        return;
    int pos = 0;
    auto use = [&](const data_unit *du) {
        if (Get_memclass_dunit(du) == MC_LOCAL && !harmless_use(ca, pos))
            escape_object(w, data_dunit(du));
        pos++;
    };
    switch (Get_UD_SHAPE(ca)) {
    case UD_NOOPRND:
        break;
    case UD_SINGLEOPRND:
        use(src1_cattr(ca));
        break;
    case UD_DOUBLEOPRND:
        use(src1_cattr(ca));
        use(src2_cattr(ca));
        break;
    default:
        for (oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
            use(&l->source);
        break;
    }
}

void escape_defs(EscapeWalk *w, CattrT ca)
{
    const data_unit *d = dest_cattr(ca);
    if (Get_memclass_dunit(d) != MC_LOCAL)
        return;
    const int opc = (int)Get_OPC(ca);
    const int v = data_dunit(d);
    if (v >= w->nlocals)
        return;
    if (IS_QUADRUPLE_SIMPLE_COPY(opc) && Get_UD_SHAPE(ca) != UD_MULTIPLEOPRND &&
        Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL) {
        const int s = data_dunit(src1_cattr(ca));
        if (s == v)
            return;
        leave(w, v);
        if (s < w->nlocals && test_bit(w->inner, s)) {
            set_bit(w->inner, v);
            w->object[v] = w->object[s];
            w->members++;
            w->shared = true;
        }
        return;
    }
    leave(w, v);
    const unsigned t = Get_type_dunit(d);
    if (t < N_OPC_TABLE_TYPE && opc_table_type[t].two_word)
        leave(w, v + 1);
    if (is_allocation(opc)) {
        set_bit(w->inner, v);
        w->object[v] = w->next_object++;
        w->members++;
    }
}

bool escape_holds(const EscapeWalk *w, intptr_t v)
{
    return w != nullptr && w->members > 0 && v >= 0 && v < w->nlocals && test_bit(w->inner, (int)v);
}

bool escape_same_object(const EscapeWalk *w, intptr_t a, intptr_t b)
{
    return escape_holds(w, a) && escape_holds(w, b) && w->object[a] == w->object[b];
}

uint64_t escape_safe(const GLOBAL_INFO *g, const EscapeWalk *w)
{
    if (w == nullptr || w->members == 0)
        return 0;
    uint64_t k = 0;
    for (int i = 0; i < g->n_exprtable; i++) {
        const EXPRESSION *e = &g->exprtable[i];
        if ((e->expr_type == EK_ELEMENT || e->expr_type == EK_FIELD) && !(e->expr_attr & EATTR_CONST0) &&
            escape_holds(w, e->src[0]))
            k |= bit(i);
    }
    return k;
}

void CreateEscapeInfo(MinfoT *minfo, GLOBAL_INFO *g)
{
    g->nescapeinfo = nullptr;
    g->is_any_gen_nescapeinfo = FALSE;
    if (copt("NQUSE_ESCAPEINFO") || minfo->n_jsr_entry > 0 || minfo->nlocals == 0)
        return;
    const int words = (minfo->nlocals + 31) / 32;
    g->nescape_words = words;
    auto *info = static_cast<DF_COMMONING_ESCAPE *>(room(minfo, g, sizeof(DF_COMMONING_ESCAPE) * (size_t)minfo->n_bb));
    auto *sets = static_cast<uint32_t *>(room(minfo, g, sizeof(uint32_t) * 4 * (size_t)words * (size_t)minfo->n_bb));
    memset(sets, 0, sizeof(uint32_t) * 4 * (size_t)words * (size_t)minfo->n_bb);
    for (int b = 0; b < minfo->n_bb; b++) {
        info[b].gen = sets + (4 * b) * words;
        info[b].kill = sets + (4 * b + 1) * words;
        info[b].in = sets + (4 * b + 2) * words;
        info[b].out = sets + (4 * b + 3) * words;
    }
    g->nescapeinfo = info;
    // The block facts: `gen` the locals left holding an object the block made; `kill` every local
    // the block assigns and every local that would lose its object on the way through.
    EscapeWalk w;
    escape_walk_init(minfo, g, &w);
    for (int i = 0; i < g->ndfs; i++) {
        const int b = g->dfs_list[i];
        BBattrT *bb = minfo->bb_table[b];
        if (!analysed_block(bb))
            continue;
        bool allocates = false;
        for (uint32_t k = 0; k < bb->n_code && !allocates; k++)
            allocates = !Get_REMOVED(bb->ca_table[k]) && is_allocation((int)Get_OPC(bb->ca_table[k]));
        DF_COMMONING_ESCAPE &x = info[b];
        if (allocates) {
            memset(x.in, 0, sizeof(uint32_t) * (size_t)words);
            escape_enter(g, &w, b, bb);
            walk_block(&w, bb);
            memcpy(x.gen, w.inner, sizeof(uint32_t) * (size_t)words);
            for (int k = 0; k < words; k++)
                if (x.gen[k] != 0)
                    g->is_any_gen_nescapeinfo = TRUE;
        }
        memset(x.in, 0xFF, sizeof(uint32_t) * (size_t)words);
        escape_enter(g, &w, b, bb);
        walk_block(&w, bb);
        assigned_locals(bb, x.kill, w.nlocals);
        for (int k = 0; k < words; k++)
            x.kill[k] |= ~w.inner[k];
        memset(x.in, 0, sizeof(uint32_t) * (size_t)words);
    }
    if (!g->is_any_gen_nescapeinfo)
        return;
    Iterate_nescapeinfo(minfo, g);
}

// The greatest solution of in(b) = AND of out(p) over the predecessors p, out(b) = gen(b) |
// (in(b) & ~kill(b)), with an empty `in` at the method's entry, at handler entries and at blocks
// that no edge reaches.
void Iterate_nescapeinfo(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int words = g->nescape_words;
    DF_COMMONING_ESCAPE *info = g->nescapeinfo;
    auto *has_pred = static_cast<uint8_t *>(room(minfo, g, (size_t)minfo->n_bb));
    memset(has_pred, 0, (size_t)minfo->n_bb);
    for (int i = 0; i < g->ndfs; i++) {
        const BBattrT *bb = minfo->bb_table[g->dfs_list[i]];
        for (int s = 0; s < bb->n_fwd_entry; s++) {
            const int t = bb->fwd_entry[s] < 0 ? -bb->fwd_entry[s] : bb->fwd_entry[s];
            if (t >= 0 && t < minfo->n_bb)
                has_pred[t] = 1;
        }
    }
    for (int i = 0; i < g->ndfs; i++) {
        const int b = g->dfs_list[i];
        const bool open = i == 0 || !has_pred[b] || (minfo->bb_table[b]->attr & BBATTR_HANDLER_ENTRY_POINT);
        memset(info[b].in, open ? 0 : 0xFF, sizeof(uint32_t) * (size_t)words);
        memset(info[b].out, 0xFF, sizeof(uint32_t) * (size_t)words);
    }
    for (bool change = true; change;) {
        change = false;
        for (int i = 0; i < g->ndfs; i++) {
            const int b = g->dfs_list[i];
            const BBattrT *bb = minfo->bb_table[b];
            DF_COMMONING_ESCAPE &x = info[b];
            for (int k = 0; k < words; k++) {
                const uint32_t o = x.gen[k] | (x.in[k] & ~x.kill[k]);
                if (o != x.out[k]) {
                    x.out[k] = o;
                    change = true;
                }
            }
            for (int s = 0; s < bb->n_fwd_entry; s++) {
                const int t = bb->fwd_entry[s] < 0 ? -bb->fwd_entry[s] : bb->fwd_entry[s];
                if (t < 0 || t >= minfo->n_bb)
                    continue;
                for (int k = 0; k < words; k++) {
                    const uint32_t n = info[t].in[k] & x.out[k];
                    if (n != info[t].in[k]) {
                        info[t].in[k] = n;
                        change = true;
                    }
                }
            }
        }
    }
}


// Monitor regions on objects that no other thread can see: the region's one enter locks a local
// holding a non-escaping object, and its exits follow in the same block while that object is
// still not seen by other code; the method has no wait or notify. Their enters get the
// thread-local mark that the monitor optimisation reads.
void MarkLocalMonitors(MinfoT *minfo, GLOBAL_INFO *g)
{
    if (g->nescapeinfo == nullptr)
        return;
    int max_id = -1;
    for (int i = 0; i < g->ndfs; i++) {
        BBattrT *bb = minfo->bb_table[g->dfs_list[i]];
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca))
                continue;
            const int opc = (int)Get_OPC(ca);
            if (opc == OPC_MONITOR)
                return;
            if (opc == OPC_SYNCENTER || opc == OPC_SYNCEXIT)
                max_id = ca->u.h.idx1 > max_id ? (int)ca->u.h.idx1 : max_id;
        }
    }
    if (max_id < 0)
        return;
    struct Region {
        int32_t block;    // block of the enter, -1 none seen yet
        int32_t object;   // the walk's number of the locked object
        CattrT enter;
        bool bad;
    };
    auto *regions = static_cast<Region *>(room(minfo, g, sizeof(Region) * ((size_t)max_id + 1)));
    for (int id = 0; id <= max_id; id++)
        regions[id] = Region{-1, -1, nullptr, false};
    EscapeWalk w;
    escape_walk_init(minfo, g, &w);
    for (int i = 0; i < g->ndfs; i++) {
        const int b = g->dfs_list[i];
        BBattrT *bb = minfo->bb_table[b];
        if (!analysed_block(bb))
            continue;
        escape_enter(g, &w, b, bb);
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca))
                continue;
            escape_uses(&w, ca);
            const int opc = (int)Get_OPC(ca);
            if (opc == OPC_SYNCENTER) {
                Region &r = regions[ca->u.h.idx1];
                const data_unit *o = src1_cattr(ca);
                if (r.block >= 0 || Get_UD_SHAPE(ca) != UD_SINGLEOPRND || Get_memclass_dunit(o) != MC_LOCAL ||
                    !escape_holds(&w, data_dunit(o))) {
                    r.bad = true;
                } else {
                    r.block = b;
                    r.object = w.object[data_dunit(o)];
                    r.enter = ca;
                }
            } else if (opc == OPC_SYNCEXIT) {
                Region &r = regions[ca->u.h.idx1];
                bool held = false;
                for (int v = 0; v < w.nlocals && r.block == b && !held; v++)
                    held = escape_holds(&w, v) && w.object[v] == r.object;
                if (!held)
                    r.bad = true;
            }
            escape_defs(&w, ca);
        }
    }
    for (int id = 0; id <= max_id; id++)
        if (regions[id].enter != nullptr && !regions[id].bad)
            QUAD(regions[id].enter).tag_opc2 |= TAG2_SYNC_THREAD_LOCAL;
}

uint64_t Commoning_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    EscapeWalk walk;
    escape_walk_init(minfo, g, &walk);
    EscapeWalk *w = g->nescapeinfo != nullptr ? &walk : nullptr;
    BBattrT *first = minfo->bb_table[0];
    g->entry_bb = first->n_fwd_entry > 0 && first->fwd_entry[0] > 0 ? first->fwd_entry[0] : -1;
    g->entry_spec_kill = 0;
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
        escape_enter(g, &walk, b, bb);
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT *slot = &bb->ca_table[k];
            if (Get_REMOVED(*slot))
                continue;
            const int eq = row[k];
            escape_uses(&walk, *slot);
            const Effects fx = quadruple_effects(minfo, g, bb, slot, eq, w);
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
            if (b == g->entry_bb) {
                g->entry_spec_kill |= fx.kill | (fx.reset ? ~0ull : 0);
                if (!IS_QUADRUPLE_XLOCALCOPY(Get_OPC(*slot)))
                    g->entry_spec_kill |= redef;
            }
            escape_defs(&walk, *slot);
        }
        g->all_gen_put |= P.n_comp | P.x_comp;
    }
    return (uint64_t)g->n_exprtable;
}

// Whether field loads may be specialised on their values at method entry: always, unless the
// method is compiled without value conditions ("NQIMPACT"); then only when the compile request
// carries a usable condition on a static or an instance field.
int32_t specialize_wanted(const MinfoT *minfo)
{
    if (!method_option(minfo, CROPT_NQIMPACT))
        return 1;
    for (const specinfoT *p = minfo->_crinfo->_spec_info; p != nullptr; p = p->_next)
        if ((p->_location_type == LOC_staticfield || p->_location_type == LOC_instancefield) &&
            !(p->_spec_attr & SPEC_ATTR_UNUSED))
            return 1;
    return 0;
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
    g->is_specialize = specialize_wanted(minfo);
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
        CreateEscapeInfo(minfo, g);
        MarkLocalMonitors(minfo, g);
        if (Commoning_Init_Dataflow_B(minfo, g) != 0) {
            Commoning_Iterate_Dataflow_B(minfo, g);
            Commoning_Final_Dataflow_B(minfo, g);
            if (g->inc_nlocals > 0) {
                dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
                minfo->nlocals = jit_local_count(minfo, minfo->nlocals + (uint32_t)g->inc_nlocals,
                                                 "the commoning's cache locals");
                AddExcludeTable(minfo, g);
            }
        }
    }
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
