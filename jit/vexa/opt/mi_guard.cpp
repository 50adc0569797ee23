// Devirtualization guards: a dispatched call whose target is decided becomes a versioned call.
// The call block ends in the guard: class-hierarchy patches (which cost nothing and are
// redirected to the slow path when a loaded class breaks their assumption) or a compare of the
// receiver's method-table entry with the target. A receiver held in a caller local is read from
// there: the call block keeps the codes up to its push and both paths repeat the argument pushes,
// or it keeps every code before the call and the arguments stay on the stack. A receiver made in
// the call block (an array element, a field, a call's result, a local the arguments assign) is
// copied into a new local right after it is made, the arguments staying on the stack; any other
// receiver has the arguments stored into locals of their own and reloaded on both paths. The
// slow path keeps the dispatched call; the fast path inlines the target's body, calls the target
// directly, or (for an empty target) only checks the receiver. Both paths meet in a join block
// after the call.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cattr_gen.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_loop.h"

namespace {

constexpr uint32_t INHERITED_BB_ATTR = 0x3a203u;
constexpr uint8_t xstore_table[5] = {OPC_ASTORE, OPC_ISTORE, OPC_FSTORE, OPC_LSTORE, OPC_DSTORE};
constexpr uint8_t xload_table[5] = {OPC_ALOAD, OPC_ILOAD, OPC_FLOAD, OPC_LLOAD, OPC_DLOAD};
constexpr uint32_t ACMP1_COMPARE_METHOD = 1, ACMP1_COMPARE_CLASS = 2;
constexpr uint32_t POPN_NULL_CHECK = 1;

CattrT new_code(MinfoT *minfo, uint32_t opc, uint32_t sub)
{
    CattrT ca = alloc_a_cattr_single(minfo);
    clear_cattr(ca, -1);
    ca->attr = (ca->attr & ~0xF00FFu) | opc | ((sub & 0xFu) << 16);
    return ca;
}

CattrT copy_code(MinfoT *minfo, CattrT src)
{
    CattrT ca = alloc_a_cattr_single(minfo);
    *ca = *src;
    return ca;
}

CattrT *new_table(MinfoT *minfo, size_t n)
{
    auto *t = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (n + 1) * sizeof(CattrT)));
    memset(t, 0, (n + 1) * sizeof(CattrT));
    return t;
}

bool_t patches_marked(CRinfoT *crinfo)
{
    return !copt("NCHA") && !cr_option(crinfo, "NMI_CHAPATCH");
}

// A block of the guarded call's context: the call block's attributes, frame, try region and
// local and stack bases.
BBattrT *context_block(MinfoT *minfo, int32_t idx, const BBattrT *B, int32_t n_succ, size_t n_code)
{
    BBattrT *bb = allocate_a_bbattr(minfo, idx, B->mb, B->attr, n_succ, (int32_t)n_code);
    bb->attr |= B->attr & INHERITED_BB_ATTR;
    bb->n_bwd_entry = 0;
    bb->rsfs_idx = B->rsfs_idx;
    bb->try_region_no = B->try_region_no;
    bb->entry_fp_stack_index = B->entry_fp_stack_index;
    bb->max_fp_stack_index = B->max_fp_stack_index;
    bb->max_int_stack_index = B->max_int_stack_index;
    minfo->bb_table[idx] = bb;
    return bb;
}

// The argument words of a call: the first local slot of each parameter, the total.
int32_t param_slot(const MIpinfoT *pi, int32_t i)
{
    int32_t s = 0;
    for (int32_t k = 0; k < i; k++)
        s += (pi->_parameter_attr[k] & MIPATTR_TWO_WORDS) ? 2 : 1;
    return s;
}

// Stores of the arguments from the stack into locals from `base` on (last first).
int32_t spill_arguments(MinfoT *minfo, const MIpinfoT *pi, CattrT *slot, int32_t base)
{
    int32_t n = 0;
    for (int32_t i = pi->_n_param - 1; i >= 0; i--) {
        CattrT st = new_code(minfo, xstore_table[pi->_parameter_attr[i] & 0x7], 0);
        st->u.h.idx1 = (uint16_t)(base + param_slot(pi, i));
        slot[n++] = st;
    }
    return n;
}

// Loads of the arguments from their locals back onto the stack (first first).
int32_t reload_arguments(MinfoT *minfo, const MIpinfoT *pi, CattrT *slot, int32_t base)
{
    int32_t n = 0;
    for (int32_t i = 0; i < pi->_n_param; i++) {
        CattrT ld = new_code(minfo, xload_table[pi->_parameter_attr[i] & 0x7], 0);
        ld->u.h.idx1 = (uint16_t)(base + param_slot(pi, i));
        slot[n++] = ld;
    }
    return n;
}

CattrT guard_code(MinfoT *minfo, const GUARDdataT &g, int32_t receiver_local, MethodBlock *m1)
{
    if (g.attr & GUARD_BY_METHOD_TABLE) {
        CattrT cmp = new_code(minfo, OPC_ACMP1, (g.attr & GUARD_EXACT_CLASS) ? ACMP1_COMPARE_CLASS : ACMP1_COMPARE_METHOD);
        cmp->u.h.idx1 = (uint16_t)g.op;
        cmp->e.ext_attr = (uintptr_t)g.jump_bb_index;
        // A class check holds the target class's method table (its first word is the class), a
        // method check the target.
        cmp->ext_attr2 = (g.attr & GUARD_EXACT_CLASS) ? (uintptr_t)cbMethodTable(g.target_mb->member.clazz)
                                                      : (uintptr_t)g.target_mb;
        cmp->u2.cb = g.target_mb->member.clazz;
        cmp->q.uraquad.u1.s1.data19.mtoffset_for_acmp1 = (uint16_t)g.mt_offset;
        return cmp;
    }
    CattrT p = new_code(minfo, OPC_CHA_PATCH, 0);
    uint16_t idx1 = (uint16_t)((g.op & CHAPATCH_OP_MASK) | (g.type & CHAPATCH_KIND_MASK));
    if (g.attr & GUARD_NEVER_RETURNS)
        idx1 |= CHAPATCH_NOT_MERGEABLE;
    if (!(g.attr & GUARD_FROM_INTERLOCKING)) {
        idx1 |= CHAPATCH_RECEIVER_LOCAL;
        p->e.ext_attr = (uintptr_t)receiver_local;
    }
    p->u.h.idx1 = idx1;
    p->u.h.idx2 = (uint16_t)g.orig_bb_index;
    p->ext_attr2 = (uintptr_t)g.target_mb;
    p->u2.cb = g.object_base_cb;
    return p;
}

// How the guard reaches the receiver. Copy: the receiver is a caller local; the call block keeps
// the codes up to its push (then drops it) and both paths load it again and repeat the argument
// pushes. Known: the call block keeps every code before the call, the arguments stay on the
// stack and the guard reads the receiver from its local. Held: as known, but the receiver is
// computed in the call block and copied into a new local right after its push. Spill: the
// arguments go into locals of their own and both paths reload them.
enum class receiver_form { spill, copy, known, held };

// Codes that may run on both paths instead of the call block: they push values and change no
// local and no record outside themselves.
bool duplicable(CattrT ca)
{
    uint32_t opc = Get_OPC(ca);
    switch (opc) {
    case OPC_ILOAD: case OPC_LLOAD: case OPC_FLOAD: case OPC_DLOAD: case OPC_ALOAD:
    case OPC_ICONST: case OPC_LCONST: case OPC_FCONST: case OPC_DCONST: case OPC_ACONST: case OPC_SCONST:
    case OPC_IOP2: case OPC_IOP1: case OPC_LOP2: case OPC_LSHIFT: case OPC_LOP1: case OPC_FOP2: case OPC_FOP1:
    case OPC_DOP2: case OPC_DOP1: case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD:
    case OPC_AALOAD: case OPC_ARRAYLENGTH: case OPC_DUP: case OPC_SWAP:
        return true;
    default:
        return (opc >= OPC_IGETFIELD && opc <= OPC_AGETFIELD) || (opc >= OPC_IGETSTATIC && opc <= OPC_AGETSTATIC) ||
               (opc >= OPC_I2L && opc <= OPC_D2F);
    }
}

// The index in the call block of the receiver's push from a caller local that nothing stores to
// before the call, or -1: the recorded position must name a load of a local made from the
// receiver's bytecode in the call's own block.
int32_t receiver_push(const BBattrT *B, const MIilistT *mp, int32_t k)
{
    const MIpinfoT *pi = mp->_param_info;
    if (pi == nullptr || pi->_n_param == 0 || pi->_parameter_pos == nullptr || !Is_do_execution_milist(mp))
        return -1;
    const uint16_t need = MIPATTR_LOCAL_LOAD | MIPATTR_LOCAL_INTACT;
    if ((pi->_parameter_attr[0] & need) != need)
        return -1;
    const MIposT &pp = pi->_parameter_pos[0];
    int32_t p = pp._cfg._ca_idx;
    if (pp._pc < 0 || pp._cfg._bb_idx != B->bb_id || p < 0 || p >= k)
        return -1;
    CattrT push = B->ca_table[p], call = B->ca_table[k];
    if (Get_OPC(push) != OPC_ALOAD || push->bc_pos != (uint16_t)(pp._pc + 1) ||
        call->bc_pos != (uint16_t)(mp->_pos._pc + 1))
        return -1;
    return p;
}

// Codes that push one reference made in the call block and may be followed by a copy of it.
bool makes_reference(CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_ALOAD: case OPC_AALOAD: case OPC_AGETFIELD: case OPC_AGETSTATIC: case OPC_AINVOKE: case OPC_CHECKCAST:
        return true;
    default:
        return false;
    }
}

// Whether a code may write local `from` or above, which would lose a receiver held there.
bool writes_local_from(CattrT ca, int32_t from)
{
    switch (Get_OPC(ca)) {
    case OPC_ISTORE: case OPC_LSTORE: case OPC_FSTORE: case OPC_DSTORE: case OPC_ASTORE: case OPC_XSTORE:
    case OPC_ESTORE: case OPC_CSTORE: case OPC_IINC:
        return ca->u.h.idx1 >= from;
    case OPC_MONITOR: case OPC_SYNCENTER: case OPC_SYNCEXIT: case OPC_JSR:
        return true;
    default:
        return false;
    }
}

// The index in the call block of the last code of the receiver's producer, when the receiver is
// made there by one code pushing one reference (a load of a local that is stored to before the
// call counts too) and the argument codes after it make no call and leave the locals from `from`
// on alone; else -1.
int32_t computed_receiver(const BBattrT *B, const MIilistT *mp, int32_t k, int32_t from)
{
    const MIpinfoT *pi = mp->_param_info;
    if (pi == nullptr || pi->_n_param == 0 || pi->_parameter_pos == nullptr || !Is_do_execution_milist(mp) ||
        (mp->_attr & MIIATTR_NO_SINGLE_PRODUCERS))
        return -1;
    const MIposT &pp = pi->_parameter_pos[0];
    int32_t p = pp._cfg._ca_idx;
    if (pp._pc < 0 || pp._cfg._bb_idx != B->bb_id || p < 0 || p >= k || k >= (int32_t)B->n_code)
        return -1;
    const uint16_t at = (uint16_t)(pp._pc + 1);
    if (B->ca_table[p]->bc_pos != at || B->ca_table[k]->bc_pos != (uint16_t)(mp->_pos._pc + 1))
        return -1;
    while (p + 1 < k && B->ca_table[p + 1]->bc_pos == at)
        p++;
    if (!makes_reference(B->ca_table[p]))
        return -1;
    // A call among the arguments may yet be inlined or guarded itself, with locals from the same
    // offset as the copy: such a receiver is stored with the arguments instead.
    for (int32_t i = p + 1; i < k; i++) {
        const uint32_t opc = Get_OPC(B->ca_table[i]);
        if (writes_local_from(B->ca_table[i], from) || (opc >= OPC_IINVOKE && opc <= OPC_ANYINVOKE))
            return -1;
    }
    return p;
}

receiver_form pick_receiver_form(const BBattrT *B, const MIilistT *mp, bool_t copy, int32_t *p_out)
{
    const int32_t k = mp->_pos._cfg._ca_idx;
    int32_t p = receiver_push(B, mp, k);
    *p_out = p;
    if (p < 0) {
        *p_out = computed_receiver(B, mp, k, B->entry_fp_stack_index);
        return *p_out < 0 ? receiver_form::spill : receiver_form::held;
    }
    if (!copy)
        return receiver_form::known;
    if (k - p >= micntr_info.mi_duplicable_args_ncode)
        return receiver_form::known;
    for (int32_t i = p + 1; i < k; i++)
        if (!duplicable(B->ca_table[i]))
            return receiver_form::known;
    return receiver_form::copy;
}

} // namespace

GUARDinfoT *generate_interlocking_guard_info(MIilistT *mp, GUARDinfoT *info, int32_t next_free, MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    const ILGinfoT *ilg = static_cast<const ILGinfoT *>(mp->_m[2]._ilg_info);
    int32_t count = 0;
    for (BBlistT *l = ilg->_ilg_bb_list; l != nullptr; l = l->next)
        if (!(l->bbattr->attr & BBATTR_UNREACHABLE_CODE))
            if (l->bbattr->chapatch_info != nullptr)
                count += static_cast<CHAinfoT *>(l->bbattr->chapatch_info)->n_cha;
    if (count >= 3) {
        info = static_cast<GUARDinfoT *>(jit_wmem_alloc(TRUE, ai->_wsid, sizeof(GUARDinfoT) +
                                                                              (size_t)(count - 2) * sizeof(GUARDdataT)));
        memset(info, 0, sizeof(GUARDinfoT) + (size_t)(count - 2) * sizeof(GUARDdataT));
    }
    int32_t g = 0;
    for (BBlistT *l = ilg->_ilg_bb_list; l != nullptr; l = l->next) {
        if (l->bbattr->attr & BBATTR_UNREACHABLE_CODE)
            continue;
        const CHAinfoT *c = static_cast<const CHAinfoT *>(l->bbattr->chapatch_info);
        assert(c != nullptr && c->n_cha > 0);
        for (int32_t i = 0; c != nullptr && i < c->n_cha; i++) {
            CattrT p = c->chapatch[i];
            assert(Get_OPC(p) == OPC_CHA_PATCH && Get_CHAPATCH_CB(p) != nullptr);
            GUARDdataT d{};
            d.attr = GUARD_BY_CHA | GUARD_FROM_INTERLOCKING;
            d.target_mb = Get_CHAPATCH_MB(p);
            d.type = (int16_t)(p->u.h.idx1 & CHAPATCH_KIND_MASK);
            d.object_base_cb = Get_CHAPATCH_CB(p);
            bool dup = false;
            for (int32_t k = 0; k < g; k++)
                dup |= info->guard_data[k].target_mb == d.target_mb && info->guard_data[k].type == d.type &&
                       info->guard_data[k].object_base_cb == d.object_base_cb;
            if (!dup)
                info->guard_data[g++] = d;
        }
    }
    assert(g >= 1 && g <= (count > 0 ? count : 1));
    info->n_data = (uint32_t)g;
    for (int32_t k = 0; k < g; k++) {
        info->guard_data[k].orig_bb_index = next_free + g - 1;
        info->guard_data[k].op = (int16_t)(k < g - 1 ? CHAPATCH_OP_FALL_PATH : CHAPATCH_OP_JUMP_PATH);
    }
    (void)minfo;
    return info;
}

GUARDinfoT *generate_guard_info(MIilistT *mp, GUARDinfoT *info, MethodBlock *target, int32_t next_free,
                                int32_t *slow_idx, int32_t *fast_idx, MinfoT *minfo)
{
    assert(Is_virtual_milist(mp) || Is_interface_milist(mp));
    memset(info, 0, sizeof *info);
    MethodBlock *m1 = mp->_m[1]._mb;
    ClassClass *m2 = Is_interlocking_guard_milist(mp) ? nullptr : mp->_m[2]._base_class;
    GUARDdataT *d = info->guard_data;
    if (Is_interlocking_guard_milist(mp)) {
        info = generate_interlocking_guard_info(mp, info, next_free, mi_ainfo(minfo));
    } else if (Is_virtual_milist(mp) && Is_half_devirtualization_milist(mp)) {
        info->n_data = 1;
        d[0].attr = GUARD_BY_METHOD_TABLE;
        d[0].op = JMP_EQ;
        d[0].target_mb = target;
        d[0].jump_bb_index = next_free + 1;
        d[0].mt_offset = (int32_t)m1->member.offset;
    } else if (Is_virtual_milist(mp)) {
        assert(m2 != nullptr);
        info->n_data = 1;
        d[0] = GUARDdataT{GUARD_BY_CHA, target, nullptr, CHAPATCH_OP_JUMP_PATH, 0x10, next_free, m2, 0, 0};
    } else {
        // An interface call: the verifier lets a receiver of any class reach it, one whose class
        // does not implement the interface too. The hierarchy's one implementor is no promise
        // about the receiver, so the target is taken for a receiver of the target's own class
        // only (no loaded class but the implementor implements the interface); any other goes
        // to the dispatched call, which raises the error such a receiver is due.
        info->n_data = 1;
        d[0].attr = GUARD_BY_METHOD_TABLE | GUARD_EXACT_CLASS;
        d[0].op = JMP_EQ;
        d[0].target_mb = target;
        d[0].jump_bb_index = next_free + 1;
        d[0].mt_offset = (int32_t)target->member.offset;
    }
    if (mp->_attr2 & MIIATTR2_NORET_REFUSED)
        for (uint32_t k = 0; k < info->n_data; k++)
            info->guard_data[k].attr |= GUARD_NEVER_RETURNS;
    *slow_idx = next_free + (int32_t)info->n_data - 1;
    *fast_idx = next_free + (int32_t)info->n_data;
    return info;
}

int32_t generate_versioned_compare_and_orig_invoke(MinfoT *minfo, BBattrT *B, int32_t join, int32_t *next_free,
                                                   int32_t lvar_offset, int32_t *extra_locals, MIilistT *mp,
                                                   int16_t sf, int32_t merge_local, bool_t copy)
{
    MIainfoT *ai = mi_ainfo(minfo);
    MethodBlock *target = target_mb_milist(mp);
    MIpinfoT *pi = mp->_param_info;
    GUARDinfoT room;
    int32_t slow = 0, fast = 0;
    GUARDinfoT *info = generate_guard_info(mp, &room, target, *next_free, &slow, &fast, minfo);
    const int32_t n = (int32_t)info->n_data;
    const int32_t k = mp->_pos._cfg._ca_idx;
    CattrT call = B->ca_table[k];
    CattrT *const old_codes = B->ca_table;
    int32_t p = -1;
    const receiver_form form = pick_receiver_form(B, mp, copy, &p);
    int32_t words = 0;   // locals the call block stores into
    int32_t receiver = lvar_offset;

    // The call block: its codes up to the receiver's push (copy form) or before the call, the
    // argument stores (spill form), the first guard.
    bool_t compare = (info->guard_data[0].attr & GUARD_BY_METHOD_TABLE) != 0;
    size_t size = (size_t)k + (size_t)pi->_n_param + 3;
    CattrT *tbl = new_table(minfo, size);
    int32_t c = 0;
    if (form == receiver_form::copy) {
        for (int32_t i = 0; i <= p; i++)
            tbl[c++] = B->ca_table[i];
        receiver = B->ca_table[p]->u.h.idx1;
        CattrT pop = new_code(minfo, OPC_POPN, 0);
        pop->u.h.idx1 = 1;
        tbl[c++] = pop;
    } else {
        for (int32_t i = 0; i < k; i++)
            tbl[c++] = B->ca_table[i];
        if (form == receiver_form::known) {
            receiver = B->ca_table[p]->u.h.idx1;
        } else if (form == receiver_form::held) {
            // The receiver is copied into the new local right after its push.
            c = p + 1;
            CattrT keep = new_code(minfo, OPC_XSTORE, T_CLASS);
            keep->u.h.idx1 = (uint16_t)lvar_offset;
            keep->u.h.idx2 &= ~1u;
            tbl[c++] = keep;
            for (int32_t i = p + 1; i < k; i++)
                tbl[c++] = B->ca_table[i];
            words = 1;
        } else {
            words = param_slot(pi, pi->_n_param);
            c += spill_arguments(minfo, pi, &tbl[c], lvar_offset);
        }
    }
    if (compare) {
        CattrT ld = new_code(minfo, OPC_ALOAD, 0);
        ld->u.h.idx1 = (uint16_t)receiver;
        tbl[c++] = ld;
    }
    info->guard_data[0].cattr = guard_code(minfo, info->guard_data[0], receiver, mp->_m[1]._mb);
    tbl[c++] = info->guard_data[0].cattr;
    assert((size_t)c <= size);
    B->ca_table = tbl;
    B->ca_table_size = (uint32_t)size;
    B->n_code = (uint32_t)c;
    *extra_locals += words;
    if (B->entry_int_stack_index < words)
        B->entry_int_stack_index = (int16_t)words;
    B->max_int_stack_index = jit_block_index(minfo, B->max_int_stack_index + 1, "a guard's stack");

    // Successors of each guard: the next guard block (or the fast path) on the assumption path.
    auto link = [&](BBattrT *g, int32_t i) {
        const GUARDdataT &d = info->guard_data[i];
        int32_t on_assumption = i + 1 < n ? *next_free + i : fast;
        int32_t other = slow;
        g->n_fwd_entry = 2;
        if (compare || d.op == CHAPATCH_OP_JUMP_PATH) {
            g->fwd_entry[0] = (BBidxT)other;
            g->fwd_entry[1] = (BBidxT)on_assumption;
            g->attr |= BBATTR_PRIOR_JUMP_PATH;
            g->ext_attr |= BBEXT_ONE_WAY;
        } else {
            g->fwd_entry[0] = (BBidxT)on_assumption;
            g->fwd_entry[1] = (BBidxT)other;
            g->ext_attr |= BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH;
        }
    };
    B->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, 2 * sizeof(BBidxT)));
    link(B, 0);

    // Guard blocks 1 .. n-1.
    for (int32_t i = 1; i < n; i++) {
        BBattrT *g = context_block(minfo, *next_free + i - 1, B, 2, 1);
        g->n_bwd_entry = 1;
        g->entry_fp_stack_index = B->entry_fp_stack_index;
        g->ext_attr |= BBEXT_CHA_PATCH;
        info->guard_data[i].cattr = guard_code(minfo, info->guard_data[i], receiver, mp->_m[1]._mb);
        g->ca_table[0] = info->guard_data[i].cattr;
        link(g, i);
    }

    // The slow path: the arguments pushed again (or still on the stack) and the dispatched call,
    // then the join.
    size_t s_size = (size_t)pi->_n_param + (size_t)(k - std::max(p, 0)) + 2;
    BBattrT *S = context_block(minfo, slow, B, 1, s_size);
    S->n_bwd_entry = (uint16_t)n;
    S->entry_int_stack_index = (int16_t)words;
    S->ext_attr |= BBEXT_RARE_PATH;
    int32_t sc = 0;
    if (form == receiver_form::spill) {
        sc = reload_arguments(minfo, pi, S->ca_table, lvar_offset);
    } else if (form == receiver_form::copy) {
        S->ca_table[sc++] = copy_code(minfo, tbl[p]);
        for (int32_t i = p + 1; i < k; i++)
            S->ca_table[sc++] = copy_code(minfo, old_codes[i]);
    }
    CattrT dup = copy_code(minfo, call);
    assert(Get_OPC(dup) >= OPC_IINVOKE && Get_OPC(dup) <= OPC_ANYINVOKE);
    dup->attr |= CATTR_SLOW_PATH_CALL;
    if (sf > 0)
        dup->info_offset = (uint16_t)sf;
    S->ca_table[sc++] = dup;
    if (merge_local >= 0) {
        CattrT st = new_code(minfo, OPC_ASTORE, 0);
        st->u.h.idx1 = (uint16_t)merge_local;
        S->ca_table[sc++] = st;
    }
    S->n_code = (uint32_t)sc;
    S->fwd_entry[0] = (BBidxT)join;
    minfo->bb_table[join]->n_bwd_entry++;
    S->attr |= BBATTR_HAS_INVOCATIONS;
    S->invocation_info = B->invocation_info;
    minfo->n_invoke++;
    minfo->method_attrib |= MATTR_RARE_PATHS;
    if (!Is_mi2ctrl(ai, MI2CTRL_SW4A_INTERLOCK_CHAPATCH)) {
        auto *ci = static_cast<CHAinfoT *>(jit_wmem_alloc(TRUE, ai->_wsid, sizeof(CHAinfoT)));
        ci->n_cha = n;
        ci->chapatch = static_cast<CattrT *>(jit_wmem_alloc(TRUE, ai->_wsid, (size_t)n * sizeof(CattrT)));
        for (int32_t i = 0; i < n; i++)
            ci->chapatch[i] = info->guard_data[i].cattr;
        S->chapatch_info = ci;
    }
    *next_free = fast;
    assert(receiver >= 0);
    return receiver;
}

namespace {

// The join block after a guarded call (a no-operation leading to R), B's only successor so far.
BBattrT *make_join_block(MinfoT *minfo, BBattrT *B, int32_t idx, CRinfoT *crinfo)
{
    BBattrT *R = minfo->bb_table[B->fwd_entry[0]];
    BBattrT *J = context_block(minfo, idx, B, 1, 1);
    J->ca_table[0] = new_code(minfo, OPC_OTHER, OTHERS_OP_NOP);
    J->fwd_entry[0] = R->bb_id;
    if (patches_marked(crinfo))
        J->ext_attr |= BBEXT_JOIN_AFTER_GUARD;
    // R keeps its count: it loses B and gains the join block.
    return J;
}

void mark_patch_sites(MinfoT *minfo, int32_t from, int32_t to, uint32_t bits, CRinfoT *crinfo)
{
    if (!patches_marked(crinfo))
        return;
    for (int32_t b = from; b < to; b++)
        minfo->bb_table[b]->ext_attr |= bits;
}

// The call of a fast path made direct: non-virtual (or still virtual for an interface call bound
// to its implementing virtual method), to the target.
void make_direct_call(CattrT call, MIilistT *mp, MethodBlock *target, int16_t sf)
{
    uint32_t op = (mp->_attr2 & MIIATTR2_INTF_BOUND_VIRTUAL) ? INVOKE_OP_VIRTUAL_QUICK_W : INVOKE_OP_NONVIRTUAL_QUICK;
    call->attr = (call->attr & ~0xF0000u) | (op << 16);
    if (call->q.uraquad.reserved3.ptr != target) {
        call->q.uraquad.reserved3.ptr = target;
        call->u2.cb = target->member.clazz;
        call->u.h.idx1 = 0;
    }
    if (sf > 0)
        call->info_offset = (uint16_t)sf;
}

// The receiver's null check of a direct call: the dispatched call checked it by dispatching.
int32_t receiver_null_check(MinfoT *minfo, CattrT *slot, int32_t receiver, int16_t sf)
{
    CattrT ld = new_code(minfo, OPC_ALOAD, 0);
    ld->u.h.idx1 = (uint16_t)receiver;
    CattrT pop = new_code(minfo, OPC_POPN, POPN_NULL_CHECK);
    pop->u.h.idx1 = 1;
    if (sf > 0)
        pop->info_offset = (uint16_t)sf;
    slot[0] = ld;
    slot[1] = pop;
    return 2;
}

// The result of a guarded call meets at the join in the body's merge local, not on the operand
// stack: the slow path stores its call's result there and the join block loads it, so that the
// class flow, which follows the stack into a block with one predecessor only, sees the classes
// of both paths (the slow path's as rare ones) in the local.
void merge_result_in_join(MinfoT *minfo, BBattrT *S, BBattrT *M, BBattrT *J)
{
    if (M->n_code != 1 || J->n_code != 1 || S->n_code == 0 || S->n_code >= S->ca_table_size)
        return;
    CattrT load = M->ca_table[0];
    uint32_t opc = Get_OPC(load);
    if (opc != OPC_ILOAD && opc != OPC_LLOAD && opc != OPC_FLOAD && opc != OPC_DLOAD && opc != OPC_ALOAD)
        return;
    CattrT call = S->ca_table[S->n_code - 1];
    if (Get_OPC(call) < OPC_IINVOKE || Get_OPC(call) > OPC_ANYINVOKE || S->fwd_entry[0] != J->bb_id)
        return;
    CattrT nop = J->ca_table[0];
    if (Get_OPC(nop) != OPC_OTHER || Get_OTHERS_OP(nop) != OTHERS_OP_NOP)
        return;
    // Every typed store sits two opcodes above its load.
    static_assert(OPC_ISTORE == OPC_ILOAD + 2 && OPC_LSTORE == OPC_LLOAD + 2 && OPC_FSTORE == OPC_FLOAD + 2 &&
                  OPC_DSTORE == OPC_DLOAD + 2 && OPC_ASTORE == OPC_ALOAD + 2);
    CattrT st = new_code(minfo, opc + 2, 0);
    st->u.h.idx1 = load->u.h.idx1;
    S->ca_table[S->n_code++] = st;
    J->ca_table[0] = load;
    M->ca_table[0] = nop;
    J->max_int_stack_index = std::max(J->max_int_stack_index, M->max_int_stack_index);
    J->max_fp_stack_index = std::max(J->max_fp_stack_index, M->max_fp_stack_index);
}

struct guarded_call {
    BBattrT *B;
    BBattrT *J;
    int32_t lvar_offset;
    int32_t fast;
    int32_t receiver;
    int32_t merge_local;   // the result's local at the join, -1 none
    CattrT call;
    receiver_form form;
    int32_t p;             // the receiver's push in the call block (copy and known forms)
    int32_t k;             // the call's index in the call block
    CattrT *codes;         // the call block's codes before the guard builder replaced them
};

// With `result_local` set, the call's result meets at the join in a local of its own above the
// argument locals: both paths store it there and the join block loads it (the class flow follows
// a local into a join, not a stack value).
guarded_call build_guarded_call(MIilistT *mp, MIainfoT *ai, bool result_local, bool_t copy)
{
    MinfoT *minfo = ai->_method_info;
    guarded_call g{};
    g.B = minfo->bb_table[mp->_pos._cfg._bb_idx];
    assert(g.B->n_fwd_entry == 1);
    g.k = mp->_pos._cfg._ca_idx;
    g.call = g.B->ca_table[g.k];
    g.codes = g.B->ca_table;
    g.form = pick_receiver_form(g.B, mp, copy, &g.p);
    g.lvar_offset = g.B->entry_fp_stack_index;
    int32_t next = minfo->n_bb;
    g.J = make_join_block(minfo, g.B, next++, ai->_crinfo_cache);
    g.merge_local = result_local ? g.lvar_offset + param_slot(mp->_param_info, mp->_param_info->_n_param) : -1;
    int32_t extra = 0;
    g.receiver = generate_versioned_compare_and_orig_invoke(minfo, g.B, g.J->bb_id, &next, g.lvar_offset, &extra,
                                                            mp, mp->_caller_mct_node->_stackframe_index,
                                                            g.merge_local, copy);
    g.fast = next;
    if (g.merge_local >= 0) {
        CattrT load = new_code(minfo, OPC_ALOAD, 0);
        load->u.h.idx1 = (uint16_t)g.merge_local;
        g.J->ca_table[0] = load;
        int32_t words = g.merge_local + 1 - g.lvar_offset;
        if (g.B->entry_int_stack_index < words)
            g.B->entry_int_stack_index = (int16_t)words;
        BBattrT *S = minfo->bb_table[g.fast - 1];
        if (S->entry_int_stack_index < words)
            S->entry_int_stack_index = (int16_t)words;
    }
    return g;
}

// The fast-path block of a guarded call with its arguments on the stack, then `n_more` free
// slots: the arguments reloaded (spill form), the receiver loaded and the call block's argument
// pushes moved here (copy form), or nothing (known and held forms: they are on the stack
// already).
BBattrT *make_fast_block(MinfoT *minfo, const guarded_call &g, const MIpinfoT *pi, size_t n_more, int32_t *n_codes)
{
    size_t args = (size_t)pi->_n_param + (size_t)(g.k - std::max(g.p, 0)) + 1;
    BBattrT *V = context_block(minfo, g.fast, g.B, 1, args + n_more);
    V->n_bwd_entry = 1;
    int32_t n = 0;
    if (g.form == receiver_form::spill) {
        V->entry_int_stack_index = (int16_t)param_slot(pi, pi->_n_param);
        n = reload_arguments(minfo, pi, V->ca_table, g.lvar_offset);
    } else {
        // A held receiver's local stays below the fast path's own.
        V->entry_int_stack_index = g.form == receiver_form::held ? 1 : 0;
        if (g.form == receiver_form::copy) {
            CattrT ld = new_code(minfo, OPC_ALOAD, 0);
            ld->u.h.idx1 = (uint16_t)g.receiver;
            V->ca_table[n++] = ld;
            for (int32_t i = g.p + 1; i < g.k; i++)
                V->ca_table[n++] = g.codes[i];
        }
    }
    *n_codes = n;
    return V;
}

} // namespace

JIT_Result_type do_normal_method_inlining_with_devirtualization(MIilistT *mp, MCTnodeT *caller, MIainfoT *ai)
{
    assert(Is_misinfo_milist(mp));
    MinfoT *minfo = ai->_method_info;
    CRinfoT *crinfo = ai->_crinfo_cache;
    guarded_call g = build_guarded_call(mp, ai, false, TRUE);
    int32_t n = 0;
    BBattrT *A = make_fast_block(minfo, g, mp->_param_info, 1, &n);
    A->ca_table[n++] = g.call;
    A->n_code = (uint32_t)n;
    A->fwd_entry[0] = g.J->bb_id;
    g.J->n_bwd_entry++;
    A->entry_fp_stack_index = jit_block_index(minfo, g.lvar_offset + A->entry_int_stack_index, "a guarded body's local offset");
    A->entry_int_stack_index = 0;
    A->attr |= BBATTR_HAS_INVOCATIONS;
    A->invocation_info = g.B->invocation_info;
    minfo->n_bb = g.fast + 1;
    mp->_pos._cfg._bb_idx = (int16_t)g.fast;
    mp->_pos._cfg._ca_idx = (int16_t)(n - 1);
    // A's locals start above the argument locals; the body's own are counted from there.
    if (do_normal_method_inlining_without_devirtualization(mp, caller, ai) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    mark_patch_sites(minfo, g.fast, minfo->n_bb, BBEXT_CHA_PATCH, crinfo);
    // The body's return block (made first, right after A) leads to the join.
    if (g.fast + 1 < minfo->n_bb && minfo->bb_table[g.fast + 1]->fwd_entry != nullptr &&
        minfo->bb_table[g.fast + 1]->fwd_entry[0] == g.J->bb_id) {
        mark_patch_sites(minfo, g.fast + 1, g.fast + 2, BBEXT_CHA_PATCH_2, crinfo);
        merge_result_in_join(minfo, minfo->bb_table[g.fast - 1], minfo->bb_table[g.fast + 1], g.J);
    }
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type do_invocation_devirtualization(MIilistT *mp, MCTnodeT *caller, MIainfoT *ai)
{
    (void)caller;
    MinfoT *minfo = ai->_method_info;
    MethodBlock *target = target_mb_milist(mp);
    int16_t sf = mp->_caller_mct_node->_stackframe_index;
    guarded_call g = build_guarded_call(mp, ai, Is_ainvoke_milist(mp), TRUE);
    bool_t trivial = Is_triv_inline_by_cattr_milist(mp) && !(mp->_attr2 & MIIATTR2_INTF_BOUND_VIRTUAL);
    size_t more = 4 + (trivial ? (size_t)ncode_for_triv_method(target, minfo) : 0);
    int32_t n = 0;
    BBattrT *V = make_fast_block(minfo, g, mp->_param_info, more, &n);
    if (g.merge_local >= 0)
        V->entry_int_stack_index = (int16_t)(g.merge_local + 1 - g.lvar_offset);
    n += receiver_null_check(minfo, &V->ca_table[n], g.receiver, sf);
    V->fwd_entry[0] = g.J->bb_id;
    g.J->n_bwd_entry++;
    minfo->n_bb = g.fast + 1;
    if (trivial) {
        uint32_t last = (uint32_t)n;
        int32_t inc = 0;
        V->ca_table[last] = g.call;
        for (uint32_t i = last + 1; i < V->ca_table_size; i++)
            V->ca_table[i] = new_code(minfo, OPC_OTHER, OTHERS_OP_NOP);
        mp->_pos._cfg._bb_idx = (int16_t)g.fast;
        mp->_pos._cfg._ca_idx = (int16_t)last;
        // The body is written from the call's slot on; the index of its last code comes back.
        if (set_cattr_as_trivial_method(mp, &V->ca_table[last], &last, &inc, minfo) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        n = (int32_t)last + 1;
        V->max_int_stack_index = jit_block_index(minfo, V->max_int_stack_index + inc, "a trivial body's stack");
        if (ai->_n_inc_maxstack < V->max_int_stack_index)
            ai->_n_inc_maxstack = V->max_int_stack_index;
    } else {
        make_direct_call(g.call, mp, target, sf);
        V->ca_table[n++] = g.call;
        V->attr |= BBATTR_HAS_INVOCATIONS;
        V->invocation_info = g.B->invocation_info;
    }
    if (g.merge_local >= 0) {
        assert((uint32_t)n < V->ca_table_size);
        CattrT st = new_code(minfo, OPC_ASTORE, 0);
        st->u.h.idx1 = (uint16_t)g.merge_local;
        V->ca_table[n++] = st;
    }
    V->n_code = (uint32_t)n;
    mark_patch_sites(minfo, g.fast, g.fast + 1, BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2, ai->_crinfo_cache);
    if (ai->_n_inc_maxstack == 0)
        ai->_n_inc_maxstack = 1;
    return JIT_SUCCESS_RETURN;
}

void do_empty_method_inlining_with_devirtualization(MIilistT *mp, MCTnodeT *caller, MIainfoT *ai)
{
    (void)caller;
    MinfoT *minfo = ai->_method_info;
    assert(!(target_mb_milist(mp)->member.access & ACC_SYNCHRONIZED));
    guarded_call g = build_guarded_call(mp, ai, false, FALSE);
    BBattrT *V = context_block(minfo, g.fast, g.B, 1, 2);
    V->n_bwd_entry = 1;
    int16_t sf = mp->_caller_mct_node->_stackframe_index;
    if (g.form == receiver_form::spill) {
        V->entry_int_stack_index = (int16_t)param_slot(mp->_param_info, mp->_param_info->_n_param);
        V->n_code = (uint32_t)receiver_null_check(minfo, V->ca_table, g.receiver, sf);
    } else {
        // The arguments are still on the stack: drop them, checking the deepest, the receiver.
        V->entry_int_stack_index = 0;
        CattrT pop = new_code(minfo, OPC_POPN, POPN_NULL_CHECK);
        pop->u.h.idx1 = (uint16_t)target_mb_milist(mp)->args_size;
        if (sf > 0)
            pop->info_offset = (uint16_t)sf;
        V->ca_table[0] = pop;
        V->n_code = 1;
    }
    V->fwd_entry[0] = g.J->bb_id;
    g.J->n_bwd_entry++;
    minfo->n_bb = g.fast + 1;
    mark_patch_sites(minfo, g.fast, g.fast + 1, BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2, ai->_crinfo_cache);
    if (ai->_n_inc_maxstack == 0)
        ai->_n_inc_maxstack = 1;
}
