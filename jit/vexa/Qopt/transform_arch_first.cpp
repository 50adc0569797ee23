// The early IA-32 transforms of the quadruples: commutative operands in the order the code
// generator prefers, pairs of in-place complements of one local cancelled, and a jump block of
// its own between a switch and each of its targets that other blocks enter too.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_qopt.h"

namespace {

constexpr uint16_t OPU_NOT_IN_PLACE = 38;   // x = ~x on one local
constexpr uint32_t QATTR_SRC1_NONNEG = 0x200000u;
constexpr uint32_t QATTR_SRC2_NONNEG = 0x800000u;

bool is_binary_opc(uint32_t opc)
{
    return opc == OPC_IOP2 || opc == OPC_LOP2 || opc == OPC_FOP2 || opc == OPC_DOP2;
}

bool is_commutative(uint16_t op)
{
    return op == OPB_ADD || (op >= OPB_MUL && op <= OPB_MIN);
}

bool is_local(const data_unit *du) { return Get_memclass_dunit(du) == MC_LOCAL; }

// x = ~x with a local source and destination (its local, or -1).
int in_place_complement(CattrT ca)
{
    if (Get_OPC(ca) != OPC_IOP1 || ca->u.h.idx1 != OPU_NOT_IN_PLACE || !is_local(dest_cattr(ca)) ||
        !is_local(src1_cattr(ca)))
        return -1;
    return GET_DEST(ca);
}

// The sources of a binary quadruple exchanged, with the non-negative marks that describe them.
void swap_sources(CattrT ca)
{
    data_unit t = QUAD(ca).source.s.first;
    QUAD(ca).source.s.first = QUAD(ca).source.s.second;
    QUAD(ca).source.s.second = t;
    uint32_t a = ca->attr;
    ca->attr = (a & ~(QATTR_SRC1_NONNEG | QATTR_SRC2_NONNEG)) | ((a & QATTR_SRC1_NONNEG) ? QATTR_SRC2_NONNEG : 0) |
               ((a & QATTR_SRC2_NONNEG) ? QATTR_SRC1_NONNEG : 0);
}

// x = ~x at k cancels against the nearest earlier x = ~x, past complements of other locals.
void cancel_complements(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, int b, int k, int v)
{
    BBattrT *bb = minfo->bb_table[b];
    for (int j = k - 1; j >= 0; j--) {
        CattrT p = bb->ca_table[j];
        if (Get_REMOVED(p))
            continue;
        int w = in_place_complement(p);
        if (w < 0)
            return;
        if (w == v) {
            ChangeNOP(minfo, b, k);
            ChangeNOP(minfo, b, j);
            dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
            return;
        }
    }
}

void order_commutative_operands(CattrT ca)
{
    if (Get_UD_SHAPE(ca) != UD_DOUBLEOPRND)
        return;
    const data_unit *s1 = src1_cattr(ca), *s2 = src2_cattr(ca);
    if (!is_local(s1) || (is_local(s2) && data_dunit(s1) > data_dunit(s2)))
        swap_sources(ca);
}

// The number of targets of a switch quadruple, the default included.
int switch_targets(CattrT sw)
{
    if (sw->u.h.idx1 == SWITCH_OP_TABLE)
        return (int)((int64_t)(int32_t)(uint32_t)sw->ext_attr2 - sw->e.minval + 1) + 1;
    return sw->e.minval + 1;
}

// Appends a block to a loop attribute's block table, growing it to twice its count plus 2.
void append_to_loop_table(MinfoT *minfo, LattrT *a, BBattrT *bb)
{
    if (a->n_bb >= a->bb_table_size) {
        int32_t size = a->n_bb * 2 + 2;
        auto *t = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBattrT *) * (size_t)size));
        for (int32_t i = 0; i < a->n_bb; i++)
            t[i] = a->bb_table[i];
        a->bb_table = t;
        a->bb_table_size = size;
    }
    a->bb_table[a->n_bb++] = bb;
}

LinfoT *valid_loop_of(MinfoT *minfo, const BBattrT *bb)
{
    if (!Is_inloop_bbattr(bb) || bb->loop_id < 0 || bb->loop_id >= minfo->n_loops)
        return nullptr;
    LinfoT *l = minfo->loop_table[bb->loop_id];
    return l != nullptr && !(l->attr & LINFO_INVALID_LOOP) ? l : nullptr;
}

// The loop marks of a block's attribute word.
constexpr uint32_t LOOP_MARKS = BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP | BBATTR_LOOP_ENTRY_POINT |
                                BBATTR_LOOP_EXIT_POINT | BBATTR_LOOP_REGION_TOP | BBATTR_LOOP_REGION_BOTTOM |
                                BBATTR_LOOP_INNER_ENTRY_POINT | BBATTR_LOOP_INNER_EXIT_POINT |
                                BBATTR_WITHIN_INNER_LOOP | BBATTR_LOOP_INNERMOST_ENTRY_POINT |
                                BBATTR_LOOP_INNERMOST_EXIT_POINT | BBATTR_WITHIN_INNERMOST_LOOP;

// The new jump block B on the edges of switch block S to T lies in the loop levels that hold
// both S and T (an edge into a level or out of it leaves B outside that level: the level is
// still entered at T, or left from S): each of them lists B, and B's loop fields and marks are
// those of a plain block of the innermost of them, none when no level holds both.
void enter_loop_tables(MinfoT *minfo, BBattrT *S, BBattrT *T, BBattrT *B)
{
    B->attr &= ~LOOP_MARKS;
    if (!Is_inloop_bbattr(S) || !Is_inloop_bbattr(T) || S->loop_id != T->loop_id || S->loop_id < 0 ||
        S->loop_id >= minfo->n_loops)
        return;
    LinfoT *l = minfo->loop_table[S->loop_id];
    if (l == nullptr)
        return;
    B->loop_id = S->loop_id;
    auto join = [&](LattrT *a) {
        if (a->bot_index == S->bb_id)
            a->bot_index = B->bb_id;
        append_to_loop_table(minfo, a, B);
    };
    if ((l->attr & LINFO_INVALID_LOOP) || l->inner == nullptr) {
        B->attr |= BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP;
        B->nest_level = 0;
        join(l->outer);
        return;
    }
    int32_t k0 = S->nest_level > T->nest_level ? S->nest_level : T->nest_level;
    B->nest_level = (int16_t)k0;
    B->attr |= BBATTR_WITHIN_LOOP | (k0 == 0 ? BBATTR_WITHIN_INNERMOST_LOOP : 0) |
               (k0 < l->nest_level - 1 ? BBATTR_WITHIN_INNER_LOOP : 0);
    for (int32_t k = k0; k < l->nest_level; k++)
        join(l->inner[k]);
}

// The jump block for target T of switch block S at index `index`.
void make_jump_block(MinfoT *minfo, BBattrT *B, int32_t index, BBattrT *T)
{
    *B = *T;
    B->attr &= ~(BBATTR_ENTRY_CHECKED | BBATTR_LOOP_ENTRY_POINT | BBATTR_LOOP_REGION_TOP |
                 BBATTR_LOOP_INNERMOST_ENTRY_POINT | BBATTR_SET_TRY_REGION_NO | BBATTR_ALIGN_BLOCK |
                 BBATTR_PRIOR_JUMP_PATH | BBATTR_SWITCH_TARGET);
    B->ext_attr &= ~BBEXT_TRANSFER_POINT;
    // What describes T's own code is not B's.
    B->attr &= ~BBATTR_HAS_INVOCATIONS;
    B->n_invoke = 0;
    B->invocation_info = nullptr;
    B->chapatch_info = nullptr;
    B->bb_id = index;
    minfo->bb_table[index] = B;
    B->n_bwd_entry = 1;
    B->n_fwd_entry = 1;
    B->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBidxT)));
    B->fwd_entry[0] = T->bb_id;
    B->ca_table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, 2 * sizeof(CattrT)));
    B->ca_table_size = 1;
    B->n_code = 1;
    minfo->n_code += 1;
    CattrT jump = alloc_a_cattr_single(minfo);
    memset(jump, 0, sizeof *jump);
    jump->attr = OPC_GOTO;
    jump->e.ext_attr = (uintptr_t)T->bb_id;
    QUAD(jump).tag_opc = TAG_OPC_EXCEPTION_FREE | UD_NOOPRND;
    B->ca_table[0] = jump;
    B->ca_table[1] = nullptr;
}

} // namespace

BBattrT *create_new_bb(MinfoT *minfo, BBattrT *, int *bbidx, int bbcount)
{
    bool_t regen = FALSE;
    table_expansion(minfo, bbcount, 0, 0, 0, 0, 0, FALSE, &regen);
    if (minfo->n_bb + bbcount > minfo->bb_table_size)
        return nullptr;
    BBattrT *terminal = minfo->bb_table[minfo->n_bb - 1];
    relink_terminal_link(minfo, terminal, minfo->n_bb + bbcount - 1);
    minfo->n_bb += bbcount;
    auto *blocks = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBattrT) * (size_t)bbcount));
    *bbidx = minfo->n_bb - bbcount - 1;
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
    return blocks;
}

bool_t rewrite_switch_body_all_single_entry(MinfoT *minfo, BBattrT *curr_BB, uint32_t idx)
{
    BBattrT *S = curr_BB;
    CattrT sw = S->ca_table[idx];
    const int n = switch_targets(sw);
    assert(n <= S->n_fwd_entry);
    int counted = 0;
    for (int i = 0; i < n; i++) {
        BBattrT *T = minfo->bb_table[S->fwd_entry[i]];
        if (T->attr & BBATTR_SWITCH_TARGET)
            continue;
        if (T->n_bwd_entry == 1)
            T->attr |= BBATTR_SWITCH_TARGET;
        else
            counted++;
    }
    if (counted == 0)
        return FALSE;
    auto *arcs = static_cast<uint16_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(uint16_t) * (size_t)minfo->n_bb));
    if (arcs == nullptr)
        return FALSE;
    memset(arcs, 0, sizeof(uint16_t) * (size_t)minfo->n_bb);
    int incbb = 0;
    for (int i = 0; i < n; i++) {
        BBattrT *T = minfo->bb_table[S->fwd_entry[i]];
        if (T->attr & BBATTR_SWITCH_TARGET)
            continue;
        if (arcs[T->bb_id]++ == 0)
            incbb++;
    }
    int first = 0;
    BBattrT *blocks = create_new_bb(minfo, S, &first, incbb);
    if (blocks == nullptr)
        return FALSE;
    int made = 0;
    for (int i = 0; i < n; i++) {
        BBattrT *T = minfo->bb_table[S->fwd_entry[i]];
        if (T->attr & BBATTR_SWITCH_TARGET)
            continue;
        assert(T->n_bwd_entry >= 2 && made < incbb);
        BBattrT *B = &blocks[made];
        const int32_t index = first + made;
        made++;
        // Loops entered at T see the jump block instead of the switch among their pre-entries.
        if (LinfoT *l = valid_loop_of(minfo, T))
            relink_loop_pre_entry_links(l, T, B, S);
        make_jump_block(minfo, B, index, T);
        enter_loop_tables(minfo, S, T, B);
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        S->fwd_entry[i] = index;
        for (int j = i + 1; j < n; j++) {
            if (S->fwd_entry[j] == T->bb_id) {
                S->fwd_entry[j] = index;
                B->n_bwd_entry++;
                T->n_bwd_entry--;
            }
        }
        B->attr |= BBATTR_SWITCH_TARGET;
    }
    if (minfo->dfa_attr != nullptr) {
        minfo->dfa_attr->ndfs = 0;
        minfo->dfa_attr->dfs_list = nullptr;
    }
    regenerate_dfs_list(minfo);
    jit_wmem_clear(minfo->wsid_local);
    return TRUE;
}

JIT_Result_type TransformForArchitecture_first(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    for (int b = minfo->n_bb - 1; b >= 0; b--) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        for (int k = (int)bb->n_code - 1; k >= 0; k--) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca))
                continue;
            uint32_t opc = Get_OPC(ca);
            int v = in_place_complement(ca);
            if (v >= 0)
                cancel_complements(minfo, dfa_attr, b, k, v);
            else if (is_binary_opc(opc) && is_commutative(ca->u.h.idx1))
                order_commutative_operands(ca);
            else if (opc == OPC_SWITCH)
                rewrite_switch_body_all_single_entry(minfo, minfo->bb_table[b], (uint32_t)k);
        }
    }
    if (minfo->cins_list != nullptr) {
        bb_renumbering(minfo, FALSE);
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
    }
    if (dfa_attr->dfa_attr & DFA_REGENERATE_DFS) {
        dfa_attr->dfa_attr &= ~DFA_REGENERATE_DFS;
        dfa_attr->ndfs = 0;
        dfa_attr->dfs_list = nullptr;
        regenerate_dfs_list(minfo);
    }
    return JIT_SUCCESS_RETURN;
}
