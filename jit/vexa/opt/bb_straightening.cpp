// Block straightening: chains of blocks that follow each other in the layout order and are
// linked by a single edge are merged into their first block, so that the later passes and the
// code generator see fewer, longer blocks and fewer jumps. The merged blocks stay in the table
// marked unreachable until the next renumbering drops them.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_bcopt.h"
#include "jit_loop.h"

namespace {

// Attribute bits the head collects from every block of its chain.
constexpr uint32_t COLLECTED_ATTR = BBATTR_LOOP_ENTRY_POINT | BBATTR_LOOP_EXIT_POINT | BBATTR_LOOP_REGION_TOP |
                                    BBATTR_LOOP_REGION_BOTTOM | BBATTR_LOOP_INNERMOST_ENTRY_POINT |
                                    BBATTR_LOOP_INNERMOST_EXIT_POINT | BBATTR_ALIGN_BLOCK | 0x800000u |
                                    BBATTR_HAS_INVOCATIONS;
constexpr uintptr_t BBEXT_STRONGLY_BIASED = 0x8000u;

// Whether the chain at t may go on with s, the next block of the list (t has code).
bool joins_next(const MinfoT *minfo, const BBattrT *t, int32_t s_index)
{
    if (t->n_code != 0 && Get_OPC(t->ca_table[t->n_code - 1]) == OPC_JSR)
        return false;
    if (t->n_fwd_entry != 1 || t->fwd_entry[0] != s_index)
        return false;
    const BBattrT *s = minfo->bb_table[s_index];
    // A handler or subroutine entry is entered from elsewhere too, whatever its count says.
    if (s->n_bwd_entry != 1 || (s->attr & (BBATTR_HANDLER_ENTRY_POINT | BBATTR_JSR_ENTRY_POINT)))
        return false;
    const bool t_loop = Is_inloop_bbattr(t), s_loop = Is_inloop_bbattr(s);
    if (t_loop != s_loop)
        return false;
    if (t_loop) {
        if (t->loop_id != s->loop_id)
            return false;
        const bool both_invalid = (t->attr & s->attr & BBATTR_WITHIN_INVALID_LOOP) != 0;
        if (t->nest_level != s->nest_level && !both_invalid)
            return false;
    } else if (t->tile_id != s->tile_id) {
        return false;
    }
    if (s->ext_attr & BBEXT_TRANSFER_POINT)
        return false;
    if (Is_intry_bbattr(t) != Is_intry_bbattr(s))
        return false;
    return !Is_intry_bbattr(t) || t->try_region_no == s->try_region_no;
}

template <typename T>
T *take(MinfoT *minfo, size_t n = 1)
{
    return static_cast<T *>(jit_wmem_alloc(FALSE, minfo->wsid, n * sizeof(T)));
}

void map_index(const int32_t *map, BBidxT *index)
{
    if (*index > 0)
        *index = map[*index];
}

void map_level(MinfoT *minfo, const int32_t *map, LattrT *a, bool valid)
{
    map_index(map, &a->top_index);
    map_index(map, &a->bot_index);
    if (!valid)
        return;
    map_index(map, &a->ent_index);
    map_index(map, &a->bwd_entry);
    map_index(map, &a->entry_pad);
    for (BBlistT *p = a->pre_entry; p != nullptr; p = p->next)
        p->bbattr = minfo->bb_table[map[p->bbattr->bb_id]];
}

void map_loop_tables(MinfoT *minfo, const int32_t *map)
{
    for (int32_t l = 0; l < minfo->n_loops; l++) {
        LinfoT *lp = minfo->loop_table[l];
        if (lp == nullptr || lp->outer == nullptr)
            continue;
        const bool valid = !(lp->attr & LINFO_INVALID_LOOP) && lp->inner != nullptr;
        map_level(minfo, map, lp->outer, valid);
        if (valid && lp->nest_level >= 2)
            for (int32_t k = 0; k < lp->nest_level - 1; k++)
                if (lp->inner[k] != nullptr && lp->inner[k] != lp->outer)
                    map_level(minfo, map, lp->inner[k], valid);
    }
}

} // namespace

bool_t bb_merge(MinfoT *minfo, BBSlistT *chain)
{
    BBattrT *head = minfo->bb_table[chain->idx];
    if (chain->next == nullptr)
        return TRUE;
    assert(!Is_unreach_bbattr(head) && !(head->attr & BBATTR_JSR_ENTRY_POINT));
    uint32_t total = 0;
    BBattrT *last = head;
    for (BBSlistT *c = chain; c != nullptr; c = c->next) {
        last = minfo->bb_table[c->idx];
        total += last->n_code;
    }
    CattrT *table = take<CattrT>(minfo, total > 0 ? total : 1);
    if (table == nullptr) {
        fputs("not enough memory\n", stderr);
        return FALSE;
    }
    uint32_t n = 0, dropped = 0;
    for (BBSlistT *c = chain; c != nullptr; c = c->next) {
        BBattrT *bb = minfo->bb_table[c->idx];
        const bool is_last = bb == last;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            uint32_t opc = Get_OPC(ca);
            assert(opc != OPC_JSR || i == bb->n_code - 1);
            if (opc == OPC_GOTO && !is_last) {
                dropped++;
                continue;
            }
            if (opc == OPC_GOTO || (opc == OPC_SWITCH && !is_last)) {
                // the jump's record becomes a no-operation in place
                ca->attr = OPC_OTHER | ((uint32_t)OTHERS_OP_NOP << 16);
                QUAD(ca).tag_opc &= ~TAG_OPC_SHAPE;
            }
            table[n++] = ca;
        }
        if (bb != head) {
            assert(Is_inloop_bbattr(bb) == Is_inloop_bbattr(head));
            assert(!Is_inloop_bbattr(bb) ||
                   ((bb->attr ^ head->attr) & BBATTR_WITHIN_INVALID_LOOP) == 0);
            assert(((bb->attr ^ head->attr) & (BBATTR_IN_HANDLER | BBATTR_IN_TRY)) == 0);
            bb->attr |= BBATTR_UNREACHABLE_CODE;
            // the head's code now holds the block's: its stack extremes and calls too
            if (bb->max_int_stack_index > head->max_int_stack_index)
                head->max_int_stack_index = bb->max_int_stack_index;
            if (bb->max_fp_stack_index > head->max_fp_stack_index)
                head->max_fp_stack_index = bb->max_fp_stack_index;
            if (bb->min_trace_stack_index < head->min_trace_stack_index)
                head->min_trace_stack_index = bb->min_trace_stack_index;
            head->n_invoke += bb->n_invoke;
        }
        head->attr |= bb->attr & COLLECTED_ATTR;
    }
    head->n_fwd_entry = last->n_fwd_entry;
    head->fwd_entry = last->fwd_entry;
    head->attr = (head->attr & ~BBATTR_PRIOR_JUMP_PATH) | (last->attr & BBATTR_PRIOR_JUMP_PATH);
    head->ext_attr = (head->ext_attr & ~(BBEXT_PRIOR_FALL_PATH | BBEXT_STRONGLY_BIASED)) |
                     (last->ext_attr & (BBEXT_PRIOR_FALL_PATH | BBEXT_STRONGLY_BIASED));
    TPinfoT *tp = &minfo->transfer_point_info;
    if (tp->n_tp_entry > 0 && tp->tp_table != nullptr && tp->tp_table[0].bwdj_bbattr == last) {
        tp->tp_table[0].bwdj_bbattr = head;
        last->ext_attr &= ~(uintptr_t)BBEXT_TRANSFER_BWDJ;
        head->ext_attr |= BBEXT_TRANSFER_BWDJ;
    }
    if (dropped != 0 && minfo->n_jsr_entry > 0 && (minfo->method_attrib & MATTR_JSR_BWD_INITIALIZED) && n > 0 &&
        Get_OPC(table[n - 1]) == OPC_JSR) {
        int32_t target = table[n - 1]->e.ext_attr;
        for (int32_t j = 0; j < minfo->n_jsr_entry; j++) {
            JSRinfoT *jsr = &minfo->jsr_entry[j];
            if (jsr->dfs_list == nullptr || jsr->n_dfs_list == 0 || jsr->dfs_list[0] != target)
                continue;
            for (int32_t k = 0; k < jsr->n_bwd_entry; k++)
                if (jsr->bwd_entry[k] == last->bb_id)
                    jsr->bwd_entry[k] = head->bb_id;
        }
    }
    // A merged block is unreachable like any other: no code of its own (its records now sit in the
    // head's table, and a walk over every block must not meet them twice).
    for (BBSlistT *c = chain->next; c != nullptr; c = c->next) {
        BBattrT *bb = minfo->bb_table[c->idx];
        bb->n_code = 0;
        bb->ca_table = nullptr;
        bb->ca_table_size = 0;
    }
    head->n_code = total - dropped > 0 ? total - dropped : 1;
    head->ca_table_size = total;
    head->ca_table = table;
    minfo->n_code -= (int32_t)dropped;
    return TRUE;
}

int bb_straightening(MinfoT *minfo, bool_t dont_care_opc_goto, bool_t *return_regen)
{
    (void)dont_care_opc_goto;   // both callers let blocks ending in a plain jump merge
    *return_regen = FALSE;
    if (minfo->n_bb < 4)
        return 0;
    const char *no_memory = "Basic Block Straightening Failed because of Memory Allocation Error\n";
    int32_t *map = take<int32_t>(minfo, (size_t)minfo->n_bb);
    if (map == nullptr) {
        fputs(no_memory, stderr);
        return 1;
    }
    for (int32_t b = 0; b < minfo->n_bb; b++)
        map[b] = b;

    const int32_t terminal = minfo->n_bb - 1;
    BBlistlistT *chains = nullptr, **tail = &chains;
    for (int32_t i = 0; i < minfo->n_dfs_list;) {
        BBlistlistT *node = take<BBlistlistT>(minfo);
        if (node == nullptr) {
            fputs(no_memory, stderr);
            return 1;
        }
        node->bb_list = nullptr;
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
        BBSlistT **link = &node->bb_list;
        int32_t head = -1;
        for (; i < minfo->n_dfs_list; i++) {
            const int32_t b = minfo->dfs_list[i];
            if (b == 1) {
                i++;
                break;   // an empty chain where block 1 stands
            }
            BBSlistT *e = take<BBSlistT>(minfo);
            if (e == nullptr) {
                fputs(no_memory, stderr);
                return 1;
            }
            e->idx = b;
            e->next = nullptr;
            *link = e;
            link = &e->next;
            if (head == -1)
                head = b;
            map[b] = head;
            const BBattrT *t = minfo->bb_table[b];
            if (b == 0 || b == terminal || i + 1 >= minfo->n_dfs_list) {
                i++;
                break;
            }
            // An empty block is held to the same rules: merging it with a block that does not
            // follow it would lose its own successor.
            const int32_t next = minfo->dfs_list[i + 1];
            if (next == terminal || next == 1 || !joins_next(minfo, t, next)) {
                i++;
                break;
            }
        }
    }

    // The terminal block's links name the blocks that lead to it: a merged one by its head.
    BBattrT *term = minfo->bb_table[terminal];
    for (int32_t k = 0; k < term->n_bwd_entry && term->fwd_entry != nullptr; k++)
        term->fwd_entry[k] = map[term->fwd_entry[k]];

    for (BBlistlistT *c = chains; c != nullptr; c = c->next) {
        if (c->bb_list == nullptr)
            continue;
        if (!bb_merge(minfo, c->bb_list)) {
            fputs("Basic Block Straightening Failed because of BB Merging Error\n", stderr);
            return 1;
        }
        *return_regen = TRUE;
    }
    if (minfo->n_loops > 0)
        map_loop_tables(minfo, map);
    return 0;
}
