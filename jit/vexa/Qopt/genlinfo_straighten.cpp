// Block straightening by loops: the blocks are renumbered so that every loop is one run of block
// indices, header first, while the blocks outside loops keep their depth-first order. The new
// order is laid out from the back: each loop's exit destinations and inner loops first (they end
// up behind it), then the loop from its header; the runs are then pulled into the depth-first
// order at the places of their headers. Also the branch reversal along the depth-first order,
// which makes the block laid out next the fall-through successor of each two-way branch.
#include <cassert>
#include <cstring>

#include "genlinfo.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_jump_conditions.h"

namespace {

struct layout {
    MinfoT *minfo;
    NODET **table;
    LDlattrT *records;
    LDinfoT *ldinfo;
    int32_t *order;        // entry i: the old index of the block that gets index i
    int32_t cursor;        // the next position filled from the back
    BitvectorT marks;
    dfs_search_stack_t *stack;
};

int32_t terminal(const MinfoT *minfo) { return minfo->n_bb - 1; }

bool is_marked(const layout &L, int32_t b) { return BV_IS_SET(L.marks, b) != 0; }

// Lays out the unmarked blocks reachable from b so that they end at the cursor.
void lay_out_from(layout &L, int32_t b)
{
    if (b <= 0 || b == terminal(L.minfo) || is_marked(L, b))
        return;
    int32_t count = 0;
    new_dfs_search(L.minfo, b, terminal(L.minfo), L.marks, L.minfo->n_bb, &L.order[L.cursor], &count, L.stack,
                   reverse_postorder, countdown);
    L.cursor -= count;
    assert(L.cursor >= 0 && "every block is laid out once");
}

NODELIST *sort_nodelist(NODELIST *list)
{
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (NODELIST *e = list; e != nullptr && e->next != nullptr; e = e->next) {
            if (e->node->dfsindex < e->next->node->dfsindex) {
                NODET *t = e->node;
                e->node = e->next->node;
                e->next->node = t;
                swapped = true;
            }
        }
    }
    return list;
}

// The destinations of edges that leave a loop, filed under the loop holding the destination.
void detect_exit_path(layout &L)
{
    MinfoT *minfo = L.minfo;
    for (int32_t p = 1; p < minfo->n_dfs_list - 1; p++) {
        NODET *n = L.table[minfo->dfs_list[p]];
        if (n == nullptr)
            continue;
        for (LINKT *l = n->succ; l != nullptr; l = l->next) {
            NODET *t = l->node;
            bool leaves = (t->loopid > n->loopid && n->loopid != 0) || (t->loopid == 0 && n->loopid > 0);
            if (leaves)
                L.records[t->loopid].exit = add_node_to_nodelist(minfo, L.records[t->loopid].exit, t);
        }
    }
    for (int32_t i = 0; i < L.ldinfo->maxloopid; i++)
        L.records[i].exit = sort_nodelist(L.records[i].exit);
}

void traverse_proper_loop(layout &L, LDlattrT *l);

// Destinations and child loops together, in decreasing depth-first order; with `header` the
// loop's header stays marked while each of them is laid out.
void lay_out_dests_and_children(layout &L, NODELIST *dests, LDlattrT *children, NODET *header)
{
    int32_t n = 0;
    for (LDlattrT *c = children; c != nullptr; c = c->next)
        n++;
    LDlattrT **kids = static_cast<LDlattrT **>(jit_lwcalloc_genlinfo(L.minfo, (size_t)n * sizeof(LDlattrT *)));
    int32_t k = 0;
    for (LDlattrT *c = children; c != nullptr; c = c->next)
        kids[k++] = c;
    // decreasing header positions
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < n; i++) {
            if (kids[i]->header->dfsindex < kids[i + 1]->header->dfsindex) {
                LDlattrT *t = kids[i];
                kids[i] = kids[i + 1];
                kids[i + 1] = t;
                swapped = true;
            }
        }
    }
    k = 0;
    NODELIST *d = dests;
    while (k < n || d != nullptr) {
        if (header != nullptr)
            BV_SET(L.marks, header->id);
        if (k < n && (d == nullptr || d->node->dfsindex < kids[k]->header->dfsindex)) {
            traverse_proper_loop(L, kids[k++]);
        } else {
            lay_out_from(L, d->node->id);
            d = d->next;
        }
        if (header != nullptr)
            BV_RESET(L.marks, header->id);
    }
}

void traverse_proper_loop(layout &L, LDlattrT *l)
{
    if (l->attr & LD_ROOT) {
        lay_out_dests_and_children(L, l->exit, l->child, nullptr);
        return;
    }
    NODET *h = l->header;
    if (l->attr & LD_SEVERAL_HEADERS) {
        lay_out_from(L, h->id);
        return;
    }
    // a loop whose header is laid out already (its run taken in by an earlier region or exit
    // path) is not laid out again
    if (is_marked(L, h->id))
        return;
    if (!(l->attr & LD_SEVERAL_CHILDREN)) {
        BV_SET(L.marks, h->id);
        for (NODELIST *d = l->exit; d != nullptr; d = d->next)
            lay_out_from(L, d->node->id);
        if (l->child != nullptr)
            traverse_proper_loop(L, l->child);
        BV_RESET(L.marks, h->id);
        lay_out_from(L, h->id);
        return;
    }
    lay_out_dests_and_children(L, l->exit, l->child, h);
    lay_out_from(L, h->id);
}

void traverse_loop_list(layout &L, LDlattrT *list)
{
    for (LDlattrT *l = list; l != nullptr; l = l->next) {
        for (NODELIST *d = L.ldinfo->lattr->exit; d != nullptr; d = d->next) {
            if (d->node->dfsindex < l->header->dfsindex)
                break;
            lay_out_from(L, d->node->id);
        }
        traverse_proper_loop(L, l);
    }
}

// Handler regions and the transfer-point region are laid out at the back, apart from the
// blocks that the method's first block reaches. FALSE: the transfer-point entry is handler code.
bool lay_out_regions(layout &L)
{
    MinfoT *minfo = L.minfo;
    BBattrT *bb0 = minfo->bb_table[0];
    bool tp = (minfo->method_attrib & MATTR_TRANSFER_POINT) != 0;
    if (minfo->n_exception_handler_entry <= 0 && !tp)
        return true;
    int32_t words = BV_NWORDS(minfo->n_bb);
    BitvectorT ordinal = static_cast<BitvectorT>(jit_lwcalloc_genlinfo(minfo, (size_t)words * sizeof(uint32_t)));
    int32_t *scratch = static_cast<int32_t *>(jit_lwcalloc_genlinfo(minfo, (size_t)minfo->n_bb * sizeof(int32_t)));
    new_dfs_search(minfo, bb0->fwd_entry[0], terminal(minfo), ordinal, minfo->n_bb, scratch, nullptr, L.stack,
                   preorder, countup);   // visitOrdinalNode
    for (int32_t w = 0; w < words; w++)
        L.marks[w] |= ordinal[w];
    if (tp) {
        traverse_loop_list(L, L.ldinfo->tp_lattr);
        int32_t entry = bb0->fwd_entry[bb0->n_fwd_entry - 1];
        if (minfo->bb_table[entry]->attr & BBATTR_IN_HANDLER)
            return false;
        lay_out_from(L, entry);
    }
    if (minfo->n_exception_handler_entry > 0) {
        traverse_loop_list(L, L.ldinfo->handler_lattr);
        bool in_tail = false;
        for (int32_t p = minfo->n_dfs_list - 2; p >= 1; p--) {
            int32_t b = minfo->dfs_list[p];
            if (minfo->bb_table[b]->attr & BBATTR_IN_HANDLER)
                in_tail = true;
            else if (in_tail)
                break;
            if (!is_marked(L, b)) {
                L.order[L.cursor--] = b;
                BV_SET(L.marks, b);
            }
        }
    }
    for (int32_t w = 0; w < words; w++)
        L.marks[w] &= ~ordinal[w];
    return true;
}

bool make_renumbering_table(layout &L)
{
    MinfoT *minfo = L.minfo;
    int32_t n = minfo->n_dfs_list;
    L.order = static_cast<int32_t *>(jit_lwcalloc_genlinfo(minfo, (size_t)n * sizeof(int32_t)));
    L.marks = static_cast<BitvectorT>(jit_lwcalloc_genlinfo(minfo, BV_NWORDS(minfo->n_bb) * sizeof(uint32_t)));
    L.stack = static_cast<dfs_search_stack_t *>(
        jit_lwcalloc_genlinfo(minfo, (size_t)minfo->n_bb * sizeof(dfs_search_stack_t)));
    L.cursor = n - 2;
    // The subroutines' bodies are laid out apart, after the list: no search from a block of the
    // list (a handler of a subroutine that flows back into its body) takes them in.
    for (int32_t j = 0; j < minfo->n_jsr_entry; j++) {
        const jsrinformation &js = minfo->jsr_entry[j];
        for (int32_t i = 0; js.dfs_list != nullptr && i < js.n_dfs_list; i++)
            BV_SET(L.marks, js.dfs_list[i]);
    }
    detect_exit_path(L);
    if (!lay_out_regions(L))
        return false;
    traverse_proper_loop(L, L.ldinfo->lattr);
    int32_t count = 0;
    new_dfs_search(minfo, minfo->bb_table[0]->fwd_entry[0], terminal(minfo), L.marks, minfo->n_bb, &L.order[1], &count,
                   L.stack, reverse_postorder, countup);
    // the front and the back must meet: every block of the list placed once
    if (count != L.cursor)
        return false;
    L.order[0] = 0;
    L.order[n - 1] = terminal(minfo);
    return true;
}

// The depth-first order with every loop's run of the layout pulled in at its header.
bool adjust_renumbering_table(layout &L)
{
    MinfoT *minfo = L.minfo;
    int32_t n = minfo->n_dfs_list;
    BitvectorT seen = static_cast<BitvectorT>(jit_lwcalloc_genlinfo(minfo, BV_NWORDS(minfo->n_bb) * sizeof(uint32_t)));
    int32_t *final_order = static_cast<int32_t *>(jit_lwcalloc_genlinfo(minfo, (size_t)n * sizeof(int32_t)));
    int32_t fill = 1, from = 1;
    auto take = [&](int32_t b) {
        final_order[fill++] = b;
        BV_SET(seen, b);
    };
    auto find = [&](int32_t b, int32_t start) {
        for (int32_t q = start; q <= n - 2; q++)
            if (L.order[q] == b)
                return q;
        return -1;
    };
    for (int32_t p = 1; p <= n - 2; p++) {
        int32_t b = minfo->dfs_list[p];
        NODET *node = L.table[b];
        if (!BV_IS_SET(seen, b) && node != nullptr && (node->attr & NODE_LOOP_HEADER)) {
            // The runs of loops laid out from a region list need not follow the depth-first order
            // of their headers: a header before the last run found is looked for from the start.
            int32_t q = find(b, from);
            if (q < 0)
                q = find(b, 1);
            if (q < 0)
                return false;
            for (; q <= n - 2; q++) {
                int32_t r = L.order[q];
                if (BV_IS_SET(seen, r) || L.table[r] == nullptr || !(L.table[r]->attr & NODE_IN_LOOP))
                    break;
                take(r);
            }
            from = q;
        }
        if (!BV_IS_SET(seen, b))
            take(b);
    }
    if (fill != n - 1)
        return false;
    final_order[0] = 0;
    final_order[n - 1] = terminal(minfo);
    memcpy(L.order, final_order, (size_t)n * sizeof(int32_t));
    return true;
}

// The new block table in the order of the layout, then the blocks of each subroutine's own list,
// then the pseudo terminal. FALSE (nothing changed) when the table cannot be had or a reachable
// block is on no list.
bool bb_renumbering_local_wrapper(layout &L)
{
    MinfoT *minfo = L.minfo;
    BBattrT **old = minfo->bb_table;
    int32_t n_old = minfo->n_bb;
    BBattrT **fresh =
        static_cast<BBattrT **>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)minfo->bb_table_size * sizeof(BBattrT *)));
    BitvectorT placed = static_cast<BitvectorT>(jit_wmem_alloc(FALSE, minfo->wsid_local, BV_NWORDS(n_old) * sizeof(uint32_t)));
    if (fresh == nullptr || placed == nullptr)
        return false;
    BV_CLEAR_ALL(placed, n_old);
    int32_t k = 0;
    auto place = [&](int32_t b) {
        if (BV_IS_SET(placed, b))
            return;
        BV_SET(placed, b);
        fresh[k++] = old[b];
    };
    for (int32_t i = 0; i <= minfo->n_dfs_list - 2; i++)
        place(L.order[i]);
    for (int32_t j = 0; j < minfo->n_jsr_entry; j++) {
        const jsrinformation &js = minfo->jsr_entry[j];
        for (int32_t i = 0; js.dfs_list != nullptr && i < js.n_dfs_list; i++)
            place(js.dfs_list[i]);
    }
    for (int32_t b = 1; b < n_old - 1; b++)
        if (!Is_unreach_bbattr(old[b]) && !BV_IS_SET(placed, b))
            return false;
    fresh[k++] = old[n_old - 1];
    for (int32_t i = 0; i < k; i++)
        fresh[i]->bb_id = i;
    bb_renumbering_renumber_index(minfo, old, k, TRUE);
    copy_back_bb_table(minfo, fresh, k);
    return true;
}

} // namespace

JIT_Result_type bb_straightening_basedon_scc(MinfoT *minfo)
{
    LDinfoT *ldinfo = static_cast<LDinfoT *>(jit_lwcalloc_genlinfo(minfo, sizeof(LDinfoT)));
    NODET **table = nullptr;
    int32_t n_back = init_node_and_link(minfo, &table, TRUE);
    if (n_back == -1)
        return JIT_FAIL_RETURN;
    layout L{};
    L.minfo = minfo;
    L.table = table;
    L.ldinfo = ldinfo;
    L.records = detect_scc(minfo, table, n_back, ldinfo);
    if (!make_renumbering_table(L) || !adjust_renumbering_table(L) || !bb_renumbering_local_wrapper(L))
        return JIT_FAIL_RETURN;
    jit_wmem_clear(minfo->wsid_local);
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Branch reversal

bool_t jump_cond_has_inverse(int32_t cond)
{
    int32_t inverse;
    return jump_cond_inverse(cond, &inverse) ? TRUE : FALSE;
}

bool_t Is_swap_candidate(BBattrT *bb)
{
    if (Is_unreach_bbattr(bb) || bb->n_code == 0 || bb->n_fwd_entry != 2)
        return FALSE;
    CattrT last = last_code_bbattr(bb);
    switch (Get_OPC(last)) {
    case OPC_CHA_PATCH:
        return TRUE;
    case OPC_ICMP1:
    case OPC_ICMP2:
    case OPC_ACMP1:
    case OPC_ACMP2:
    case OPC_FCMP:
    case OPC_FCMP_BRANCH:
    case OPC_DCMP_BRANCH:
    case OPC_LCMP_BRANCH:
        // swapping the successors of a branch whose condition cannot be inverted would change
        // where it goes
        return jump_cond_has_inverse(last->u.h.idx1);
    default:
        return FALSE;
    }
}

void swapDestination(BBattrT *bb, MinfoT *minfo)
{
    (void)minfo;
    assert(bb->n_fwd_entry == 2 && "a two-way branch");
    CattrT last = last_code_bbattr(bb);
    if (Get_OPC(last) == OPC_CHA_PATCH) {
        uint16_t op = Get_CHAPATCH_OP(last) == CHAPATCH_OP_FALL_PATH ? CHAPATCH_OP_JUMP_PATH : CHAPATCH_OP_FALL_PATH;
        last->u.h.idx1 = (uint16_t)((last->u.h.idx1 & ~CHAPATCH_OP_MASK) | op);
    } else {
        last->u.h.idx1 = (uint16_t)reverse_jump_cond_common(last->u.h.idx1);
        last->e.ext_attr = (uintptr_t)bb->fwd_entry[0];
    }
    BBidxT t = bb->fwd_entry[0];
    bb->fwd_entry[0] = bb->fwd_entry[1];
    bb->fwd_entry[1] = t;
    bool fall = Is_prior_fall_path_bbattr(bb), jump = Is_prior_jump_path_bbattr(bb);
    if (fall && !jump) {
        bb->ext_attr &= ~BBEXT_PRIOR_FALL_PATH;
        bb->attr |= BBATTR_PRIOR_JUMP_PATH;
    } else if (!fall && jump) {
        bb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
        bb->ext_attr |= BBEXT_PRIOR_FALL_PATH;
    }
}

bool_t reverse_cond_along_dfs(MinfoT *minfo)
{
    for (int32_t i = minfo->n_dfs_list - 2; i >= 1; i--) {
        BBattrT *bb = minfo->bb_table[minfo->dfs_list[i]];
        if (Is_swap_candidate(bb) && bb->fwd_entry[1] == minfo->dfs_list[i + 1])
            swapDestination(bb, minfo);
    }
    for (int32_t j = 0; j < minfo->n_jsr_entry; j++) {
        const jsrinformation &js = minfo->jsr_entry[j];
        for (int32_t i = 0; js.dfs_list != nullptr && i + 1 < js.n_dfs_list; i++) {
            BBattrT *bb = minfo->bb_table[js.dfs_list[i]];
            if (Is_swap_candidate(bb) && bb->fwd_entry[1] == js.dfs_list[i + 1])
                swapDestination(bb, minfo);
        }
    }
    return TRUE;
}
