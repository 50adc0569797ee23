// Depth-first block orders: a reverse post-order of the blocks reached from the pseudo entry in
// which the successors to be laid out last (loop exits, unlikely branch arms, returning blocks)
// are searched first; handler regions after the main body in the order of their nesting;
// subroutine bodies in lists of their own; then the removal of blocks, subroutines and handlers
// that nothing reaches.
#include <vector>
#include <cassert>
#include <cstring>

#include "bv.h"
#include "jit_frontend.h"

namespace {


BitvectorT new_bv(MEM_CTR_ID_T pool, int32_t n)
{
    BitvectorT bv = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, pool, BV_NWORDS(n) * 4));
    memset(bv, 0, BV_NWORDS(n) * 4);
    return bv;
}

bool_t in_valid_loop(const BBattrT *bb)
{
    return (bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP;
}

bool_t has_eh_or_jsr(MinfoT *minfo) { return minfo->n_exception_handler_entry > 0 || minfo->n_jsr_entry > 0; }
bool_t has_tp(MinfoT *minfo) { return (minfo->method_attrib & MATTR_TRANSFER_POINT) != 0; }

// The unmarked entry whose catchers entry `e` shares.
int32_t catcher_owner(compiledCatchFrame *ccf, int32_t e)
{
    while (e > 0 && ccf[e].n_catcher == CCF_SAME_AS_PREVIOUS)
        e--;
    return e;
}

// Each exception-table entry that may catch in block `bb`: the catchers of its try region, or
// every entry for a region the catcher lists do not cover yet.
template <class F> void for_each_catching_entry(MinfoT *minfo, const BBattrT *bb, F take)
{
    if (bb->try_region_no < 0 || bb->try_region_no >= minfo->n_exception_handler_entry)
        return;
    compiledCatchFrame *ccf = static_cast<compiledCatchFrame *>(minfo->compiled_catch_frame);
    if (ccf != nullptr && bb->try_region_no < minfo->n_try_region) {
        compiledCatchFrame *f = &ccf[catcher_owner(ccf, bb->try_region_no)];
        for (uint32_t c = 0; f->n_catcher != CCF_SAME_AS_PREVIOUS && c < f->n_catcher; c++)
            take(f->entry_top[c].handler.cf_jit_index);
    } else {
        for (int32_t e = 0; e < minfo->n_exception_handler_entry; e++)
            take((uint32_t)e);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// One depth-first search

bool_t dfs_search_next_path(MinfoT *minfo, BitvectorT visited, int32_t bb, int32_t prev_idx, int32_t prev_path,
                                   int32_t *fwd_bbid, int32_t *new_idx, int32_t *new_path)
{
    BBattrT *b = minfo->bb_table[bb];
    int32_t term = minfo->n_bb - 1;
    int32_t start = prev_idx;
    if (prev_path == 1) {
        bool_t jump_likely = Is_prior_jump_path_bbattr(b), fall_likely = Is_prior_fall_path_bbattr(b);
        for (int32_t i = prev_idx - 1; i >= 0; i--) {
            int32_t s = b->fwd_entry[i];
            if (s <= 0 || BV_IS_SET(visited, (uint32_t)s))
                continue;
            BBattrT *sb = minfo->bb_table[s];
            bool_t take = FALSE;
            if (in_valid_loop(b) && (!Is_inloop_bbattr(sb) || sb->loop_id != b->loop_id))
                take = TRUE;   // a loop exit
            else if (jump_likely && i == 0)
                take = TRUE;   // the fall-through, the unlikely arm
            else if (fall_likely && i != 0)
                take = TRUE;   // the jump, the unlikely arm
            else if (!jump_likely && !fall_likely && sb->n_fwd_entry > 0 && sb->fwd_entry[0] == term)
                take = TRUE;   // a block that leaves the method
            if (take) {
                *fwd_bbid = s;
                *new_idx = i;
                *new_path = 1;
                return TRUE;
            }
        }
        start = b->n_fwd_entry;
    }
    for (int32_t i = start - 1; i >= 0; i--) {
        int32_t s = b->fwd_entry[i];
        if (s <= 0 || BV_IS_SET(visited, (uint32_t)s))
            continue;
        *fwd_bbid = s;
        *new_idx = i;
        *new_path = 2;
        return TRUE;
    }
    return FALSE;
}

int32_t new_dfs_search(MinfoT *minfo, int32_t entry_bbid, int32_t sentinel_bbid, BitvectorT visited_flags,
                       int32_t n_visited_flags, int32_t *result_dfs_table, int32_t *n_result_dfs_table,
                       dfs_search_stack_t *search_stack, DfsSearchOrder dfs_search_order, FillOrder fill_order)
{
    if (search_stack == nullptr)
        search_stack = static_cast<dfs_search_stack_t *>(
            jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)n_visited_flags * sizeof(dfs_search_stack_t)));
    int32_t count = 0;
    int32_t step = fill_order == countup ? 1 : -1;
    auto emit = [&](int32_t b) { result_dfs_table[count++ * step] = b; };
    int32_t bb = entry_bbid < 0 ? -entry_bbid : entry_bbid;
    if (bb != sentinel_bbid && !BV_IS_SET(visited_flags, (uint32_t)bb)) {
        int32_t sp = 0;
        auto enter = [&](int32_t b) {
            if (b == sentinel_bbid)
                return;
            BV_SET(visited_flags, (uint32_t)b);
            minfo->bb_table[b]->attr &= ~BBATTR_UNREACHABLE_CODE;
            if (dfs_search_order == preorder)
                emit(b);
        };
        enter(bb);
        int32_t cur = bb, idx = cur == sentinel_bbid ? 0 : minfo->bb_table[cur]->n_fwd_entry, path = 1;
        for (;;) {
            int32_t s, nidx, npath;
            if (cur != sentinel_bbid && dfs_search_next_path(minfo, visited_flags, cur, idx, path, &s, &nidx, &npath)) {
                assert(sp < minfo->n_bb && "sp <= minfo->n_bb");
                search_stack[sp++] = {cur, nidx, npath};
                enter(s);
                cur = s;
                idx = s == sentinel_bbid ? 0 : minfo->bb_table[s]->n_fwd_entry;
                path = 1;
                continue;
            }
            if (cur != sentinel_bbid && dfs_search_order != preorder)
                emit(cur);
            if (sp == 0)
                break;
            sp--;
            cur = search_stack[sp].bb;
            idx = search_stack[sp].jmp_idx;
            path = search_stack[sp].path;
        }
    }
    bool_t reverse = (dfs_search_order == reverse_postorder && fill_order == countup) ||
                     (dfs_search_order != reverse_postorder && fill_order == countdown);
    if (reverse && count > 1) {
        int32_t *lo = fill_order == countup ? result_dfs_table : result_dfs_table - (count - 1);
        for (int32_t i = 0, j = count - 1; i < j; i++, j--) {
            int32_t t = lo[i];
            lo[i] = lo[j];
            lo[j] = t;
        }
    }
    if (n_result_dfs_table != nullptr)
        *n_result_dfs_table = count;
    return count;
}

void clear_exception_flags(MinfoT *minfo)
{
    for (int32_t b = 0; b < minfo->n_bb; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!Is_unreach_bbattr(bb))
            bb->attr &= ~(BBATTR_HANDLER_ENTRY_POINT | BBATTR_IN_HANDLER | BBATTR_JSR_ENTRY_POINT);
    }
}

// ---------------------------------------------------------------------------------------
// Handler nesting

namespace {

struct nest_state {
    MinfoT *minfo;
    DFSinfoT *ldinfo;
    dfs_search_stack_t *stack;
    BitvectorT visit;
    BitvectorT reg_bb;   // subroutines registered, by first block
    BitvectorT reg_eh;   // exception-table entries registered
    int32_t *work;       // the blocks one node's search reaches (n_bb entries, reused)
};

BBtreeT *new_node(MinfoT *minfo, BBattrT *bb, PathKind kind)
{
    BBtreeT *n = static_cast<BBtreeT *>(jit_wmem_alloc(TRUE, minfo->wsid_local, sizeof(BBtreeT)));
    n->bbattr = bb;
    n->next = nullptr;
    n->child = nullptr;
    n->kind = kind;
    return n;
}

void put_leaf_to_tree(BBtreeT *parent, BBtreeT *leaf)
{
    leaf->next = parent->child;
    parent->child = leaf;
}

void register_handler(nest_state &st, BBtreeT *node, uint32_t e)
{
    MinfoT *minfo = st.minfo;
    if (e >= (uint32_t)minfo->n_exception_handler_entry || BV_IS_SET(st.reg_eh, e))
        return;
    BV_SET(st.reg_eh, e);
    int32_t h = minfo->exception_handler_table[e].handler_pc;
    put_leaf_to_tree(node, new_node(minfo, minfo->bb_table[h], handler));
}

// The blocks a node's entry reaches within its own nesting level, and the handlers and subroutines
// they enter, hung on the node as its children.
void find_children(nest_state &st, BBtreeT *node, bool_t is_root)
{
    MinfoT *minfo = st.minfo;
    int32_t term = minfo->n_bb - 1;
    int32_t *work = st.work;
    int32_t n = new_dfs_search(minfo, node->bbattr->bb_id, term, st.visit, minfo->n_bb, work, nullptr, st.stack,
                               preorder, countup);
    if (is_root && has_tp(minfo)) {
        BBattrT *bb0 = minfo->bb_table[0];
        n += new_dfs_search(minfo, bb0->fwd_entry[bb0->n_fwd_entry - 1], term, st.visit, minfo->n_bb, work + n,
                            nullptr, st.stack, reverse_postorder, countup);
    }
    compiledCatchFrame *ccf = static_cast<compiledCatchFrame *>(minfo->compiled_catch_frame);
    // Entries added after the catcher lists were built (an inlined body's) may catch anywhere:
    // their handlers are kept.
    if (is_root)
        for (int32_t e = ccf != nullptr ? minfo->n_try_region : 0; e < minfo->n_exception_handler_entry; e++)
            register_handler(st, node, (uint32_t)e);
    for (int32_t k = 0; k < n; k++) {
        BBattrT *bb = minfo->bb_table[work[k]];
        if (bb->n_code > 0 && Get_OPC(last_code_bbattr(bb)) == OPC_JSR) {
            int32_t head = (int32_t)last_code_bbattr(bb)->e.ext_attr;
            if (head > 0 && head < term && !BV_IS_SET(st.reg_bb, (uint32_t)head)) {
                BV_SET(st.reg_bb, (uint32_t)head);
                put_leaf_to_tree(node, new_node(minfo, minfo->bb_table[head], jsr));
            }
        }
        for_each_catching_entry(minfo, bb, [&](uint32_t e) { register_handler(st, node, e); });
    }
}

// The nesting tree from the root: each node's children found, then walked, then the node's entry
// listed (the root's excepted). Handlers nest as deep as the try regions: the walk keeps its own
// stack.
void traverse_children(nest_state &st, BBtreeT *root)
{
    struct Walked {
        BBtreeT *node;
        BBtreeT *next;   // the child to walk next
    };
    std::vector<Walked> walk;
    find_children(st, root, TRUE);
    walk.push_back({root, root->child});
    while (!walk.empty()) {
        Walked &top = walk.back();
        if (BBtreeT *c = top.next) {
            top.next = c->next;
            find_children(st, c, FALSE);
            walk.push_back({c, c->child});
            continue;
        }
        BBtreeT *node = top.node;
        walk.pop_back();
        if (walk.empty())
            return;   // the root
        int32_t id = node->bbattr->bb_id;
        st.ldinfo->bb0fwd[--st.ldinfo->bb0fwdsize] = node->kind == jsr ? -id : id;
    }
}

int *generate_ehandler_nestinfo(MinfoT *minfo, DFSinfoT *ldinfo, dfs_search_stack_t *search_stack, BitvectorT visit,
                                int *bb0fwdsizeret)
{
    BBattrT *bb0 = minfo->bb_table[0];
    int32_t n = bb0->n_fwd_entry;
    int *list = static_cast<int *>(jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)n * sizeof(int)));
    int32_t fill_end = n;
    if (has_tp(minfo)) {
        list[n - 1] = bb0->fwd_entry[n - 1];
        fill_end = n - 1;
    }
    memset(visit, 0, BV_NWORDS(minfo->n_bb) * 4);
    nest_state st{minfo, ldinfo, search_stack, visit, new_bv(minfo->wsid_local, minfo->n_bb),
                  new_bv(minfo->wsid_local, minfo->n_exception_handler_entry > 0 ? minfo->n_exception_handler_entry : 1),
                  static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)minfo->n_bb * 4))};
    BBtreeT *root = new_node(minfo, minfo->bb_table[bb0->fwd_entry[0]], ordinary);
    BV_SET(st.reg_bb, (uint32_t)bb0->fwd_entry[0]);
    ldinfo->exception_nest = root;
    ldinfo->bb0fwd = list;
    ldinfo->bb0fwdsize = fill_end;
    traverse_children(st, root);
    list[--ldinfo->bb0fwdsize] = bb0->fwd_entry[0];
    *bb0fwdsizeret = fill_end - ldinfo->bb0fwdsize;
    return &list[ldinfo->bb0fwdsize];
}

DFSinfoT *allocate_ldinfo(MinfoT *minfo)
{
    DFSinfoT *ld = static_cast<DFSinfoT *>(jit_wmem_alloc(TRUE, minfo->wsid_local, sizeof(DFSinfoT)));
    memset(ld, 0, sizeof *ld);
    ld->normalstack.stack = static_cast<int *>(jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)minfo->n_bb * sizeof(int)));
    ld->normalstack.size = 0;
    if (minfo->n_jsr_entry > 0) {
        ld->jsrstack = static_cast<LDstack *>(
            jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)minfo->n_jsr_entry * sizeof(LDstack)));
        for (int32_t j = 0; j < minfo->n_jsr_entry; j++) {
            ld->jsrstack[j].stack =
                static_cast<int *>(jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)minfo->n_bb * sizeof(int)));
            ld->jsrstack[j].size = 0;
        }
    }
    return ld;
}

// ---------------------------------------------------------------------------------------
// The list

bool_t generate_dfs_for_jsr(MinfoT *minfo, int32_t header_id, BitvectorT pass, dfs_search_stack_t *search_stack)
{
    assert(header_id < 0 && "header_id < 0");
    int32_t first = -header_id;
    int32_t term = minfo->n_bb - 1;
    minfo->bb_table[first]->attr |= BBATTR_JSR_ENTRY_POINT;
    BBattrT *bb0 = minfo->bb_table[0];
    int32_t index = -1, k = 0;
    bool_t in_run = FALSE;
    for (int32_t i = 1; i < bb0->n_fwd_entry; i++) {
        if (bb0->fwd_entry[i] <= 0)
            in_run = TRUE;
        if (!in_run)
            continue;
        if (bb0->fwd_entry[i] == header_id) {
            index = k;
            break;
        }
        k++;
    }
    assert(index >= 0 && index < minfo->n_jsr_entry && "something wrong with jsr");
    if (index < 0 || index >= minfo->n_jsr_entry)
        return FALSE;
    jsrinformation *j = &minfo->jsr_entry[index];
    BV_SET(pass, (uint32_t)term);
    int32_t *work = static_cast<int32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)minfo->n_bb * 4));
    if (work == nullptr)
        return FALSE;
    if (BV_IS_SET(pass, (uint32_t)first)) {
        j->attr |= JSRATTR_BODY_REACHED;
        j->n_dfs_list = 0;
        return TRUE;
    }
    int32_t n = new_dfs_search(minfo, first, term, pass, minfo->n_bb, work, nullptr, search_stack, reverse_postorder,
                               countup);
    if (n > 0) {
        if (j->dfs_list == nullptr || j->n_dfs_list < n)
            j->dfs_list = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)n * sizeof(BBidxT)));
        for (int32_t i = 0; i < n; i++) {
            if (has_tp(minfo) && Is_transfer_point_bbattr(minfo->bb_table[work[i]]))
                return FALSE;
            j->dfs_list[i] = work[i];
        }
    }
    j->n_dfs_list = n;
    return TRUE;
}

// The block order into minfo->dfs_list: the ordinary flow, the handler regions, the blocks only
// the transfer entry reaches, the exit block last. The list is written only when the whole
// order could be built: a caller that goes on after a refusal keeps the order it had.
bool_t create_dfs_table(MinfoT *minfo, BitvectorT visit, bool_t checkEhandlerJsrReachability)
{
    int32_t n_bb = minfo->n_bb, term = n_bb - 1;
    dfs_search_stack_t *stack = static_cast<dfs_search_stack_t *>(
        jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)n_bb * sizeof(dfs_search_stack_t)));
    int32_t *dfs = static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)n_bb * sizeof(int32_t)));
    int32_t *transfer = static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)n_bb * sizeof(int32_t)));
    BBattrT *bb0 = minfo->bb_table[0];
    bool_t eh = has_eh_or_jsr(minfo);
    bool_t precise = eh && checkEhandlerJsrReachability;
    int *entries;
    int n_entries;
    if (precise) {
        clear_exception_flags(minfo);
        DFSinfoT *ld = allocate_ldinfo(minfo);
        entries = generate_ehandler_nestinfo(minfo, ld, stack, visit, &n_entries);
    } else {
        // the transfer-point entry, last, is searched on its own below: it is no handler
        entries = bb0->fwd_entry;
        n_entries = bb0->n_fwd_entry - (has_tp(minfo) ? 1 : 0);
    }
    memset(visit, 0, BV_NWORDS(n_bb) * 4);
    BV_SET(visit, (uint32_t)term);
    int32_t O = new_dfs_search(minfo, entries[0], term, visit, n_bb, &dfs[1], nullptr, stack, reverse_postorder, countup);
    int32_t H = 0, T = 0;
    // What the transfer entry reaches is ordinary flow even where a handler leads there too (a
    // loop whose only way in from the method's entry passes a handler): searched before the
    // handlers, as the nesting tree takes it with the root, and listed after them.
    if (has_tp(minfo)) {
        int32_t last = bb0->fwd_entry[bb0->n_fwd_entry - 1];
        assert(last >= 1 && last <= n_bb - 2);
        T = new_dfs_search(minfo, last, term, visit, n_bb, transfer, nullptr, stack, reverse_postorder, countup);
    }
    if (eh) {
        for (int32_t k = 1; k < n_entries; k++) {
            int32_t e = entries[k];
            if (e > 0 && BV_IS_SET(visit, (uint32_t)e)) {
                if (precise && !(minfo->bb_table[e]->attr & (BBATTR_HANDLER_ENTRY_POINT | BBATTR_JSR_ENTRY_POINT)))
                    return FALSE;   // a handler entry reached by ordinary flow
                continue;
            }
            if (e <= 0) {
                if (!generate_dfs_for_jsr(minfo, e, visit, stack))
                    return FALSE;
                continue;
            }
            minfo->bb_table[e]->attr |= BBATTR_HANDLER_ENTRY_POINT;
            int32_t *run = &dfs[1 + O + H];
            int32_t c = new_dfs_search(minfo, e, term, visit, n_bb, run, nullptr, stack, reverse_postorder, countup);
            assert(c > 0 && "n_searched > 0");
            for (int32_t i = 0; i < c; i++) {
                BBattrT *bb = minfo->bb_table[run[i]];
                bb->attr |= BBATTR_IN_HANDLER;
                if (has_tp(minfo) && Is_transfer_point_bbattr(bb))
                    return FALSE;
            }
            H += c;
        }
    }
    memcpy(&dfs[1 + O + H], transfer, (size_t)T * sizeof(int32_t));
    minfo->n_dfs_list = O + H + T + 2;
    dfs[0] = 0;
    dfs[minfo->n_dfs_list - 1] = term;
    memcpy(minfo->dfs_list, dfs, (size_t)minfo->n_dfs_list * sizeof(int32_t));
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Removal of what the search did not reach

int32_t remove_unreachable_from_dfs(MinfoT *minfo, BitvectorT pass)
{
    int32_t n_bb = minfo->n_bb, term_id = n_bb - 1;
    BBattrT *term = minfo->bb_table[term_id];
    int32_t removed = 0;
    bool_t again;
    do {
        again = FALSE;
        for (int32_t b = 1; b <= n_bb - 2; b++) {
            BBattrT *bb = minfo->bb_table[b];
            if (Is_unreach_bbattr(bb) || BV_IS_SET(pass, (uint32_t)b))
                continue;
            minfo->n_code -= (int32_t)bb->n_code;
            bb->attr |= BBATTR_UNREACHABLE_CODE;
            remove_unreachable_bb_from_loop(minfo, bb, TRUE);
            for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
                int32_t s = bb->fwd_entry[i];
                if (s <= 0)
                    continue;
                if (s != term_id) {
                    BBattrT *sb = minfo->bb_table[s];
                    sb->n_bwd_entry--;
                    if (sb->n_bwd_entry == 1)
                        sb->ext_attr &= ~0x800u;
                    if (sb->n_bwd_entry <= 0 && BV_IS_SET(pass, (uint32_t)s)) {
                        BV_RESET(pass, (uint32_t)s);
                        if (s < b)
                            again = TRUE;
                    }
                } else if (bb->tile_id == 0) {
                    for (int32_t k = 0; k < term->n_bwd_entry; k++) {
                        if (term->fwd_entry[k] == b) {
                            term->fwd_entry[k] = term->fwd_entry[--term->n_bwd_entry];
                            break;
                        }
                    }
                }
            }
            bb->n_code = bb->n_native_code = bb->n_linkage_native_code = 0;
            removed++;
        }
    } while (again);
    return removed;
}

void remove_jsr_if_callsite_is_removed(MinfoT *minfo)
{
    BBattrT *bb0 = minfo->bb_table[0];
    int32_t first = 1 + minfo->n_exception_handler_entry;
    for (int32_t k = 0; k < minfo->n_jsr_entry;) {
        int32_t e = bb0->fwd_entry[first + k];
        assert(e <= 0);
        if (!Is_unreach_bbattr(minfo->bb_table[-e])) {
            k++;
            continue;
        }
        int32_t last = minfo->n_jsr_entry - 1;
        bb0->fwd_entry[first + k] = bb0->fwd_entry[first + last];
        for (int32_t i = first + last; i + 1 < bb0->n_fwd_entry; i++)
            bb0->fwd_entry[i] = bb0->fwd_entry[i + 1];
        bb0->n_fwd_entry--;
        minfo->jsr_entry[k] = minfo->jsr_entry[last];
        minfo->n_jsr_entry--;
        if (k != last) {
            for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
                BBattrT *bb = minfo->bb_table[b];
                if (Is_unreach_bbattr(bb) || bb->n_code == 0)
                    continue;
                CattrT ca = last_code_bbattr(bb);
                if (Get_OPC(ca) == OPC_JSR && ca->u.sindex == last)
                    ca->u.sindex = k;
            }
        }
    }
}

// Catchers of frame `f` other than entry `x`, in order: the next one from position *c on.
bool_t next_catcher_but(const compiledCatchFrame *f, uint32_t x, uint32_t *c, uint32_t *e)
{
    for (; *c < f->n_catcher; (*c)++) {
        uint32_t k = f->entry_top[*c].handler.cf_jit_index;
        if (k != x) {
            (*c)++;
            *e = k;
            return TRUE;
        }
    }
    return FALSE;
}

// Frames `a` and `b` name the same catchers in the same order once entry `x` is gone.
bool_t same_catchers_but(const compiledCatchFrame *a, const compiledCatchFrame *b, uint32_t x)
{
    uint32_t ca = 0, cb = 0, ea = 0, eb = 0;
    for (;;) {
        bool_t more_a = next_catcher_but(a, x, &ca, &ea), more_b = next_catcher_but(b, x, &cb, &eb);
        if (more_a != more_b)
            return FALSE;
        if (!more_a)
            return TRUE;
        if (ea != eb)
            return FALSE;
    }
}

// The region that blocks of region x belong to once entry x is gone, numbered as before the
// removal: the region whose catchers are x's others, -1 when x caught alone, or -2 when no
// region has exactly those catchers.
int32_t region_after_removal(const compiledCatchFrame *ccf, int32_t n_eh, int32_t x)
{
    if (ccf[x].n_catcher == CCF_SAME_AS_PREVIOUS)
        return x - 1;   // an entry identical to the one before: the same catchers stay there
    const compiledCatchFrame *fx = &ccf[x];
    uint32_t c = 0, e = 0;
    if (!next_catcher_but(fx, (uint32_t)x, &c, &e))
        return -1;
    for (int32_t y = 0; y < n_eh; y++)
        if (y != x && ccf[y].n_catcher != CCF_SAME_AS_PREVIOUS && same_catchers_but(&ccf[y], fx, (uint32_t)x))
            return y;
    return -2;
}

// Removes the exception-table entry of an unreachable handler. FALSE when reachable blocks of
// its region would be left with no region naming their remaining catchers (nothing changed).
bool_t set_unreachable_for_handler(MinfoT *minfo, int32_t handler_bb)
{
    BBattrT *bb0 = minfo->bb_table[0];
    CatchFrameJIT *cf = minfo->exception_handler_table;
    int32_t n_eh = minfo->n_exception_handler_entry;
    int32_t x = -1;
    for (int32_t i = n_eh - 1; i >= 0; i--) {
        if (cf[i].handler_pc == handler_bb) {
            x = i;
            break;
        }
    }
    assert(x >= 0);
    compiledCatchFrame *ccf = static_cast<compiledCatchFrame *>(minfo->compiled_catch_frame);
    // Blocks still in region x (the depth-first search reaches none while the catcher lists are
    // current) move to the region of the catchers that remain.
    bool_t region_x_used = FALSE;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!Is_unreach_bbattr(bb) && Is_intry_bbattr(bb) && bb->try_region_no == x)
            region_x_used = TRUE;
    }
    int32_t target = -1;
    if (region_x_used && ccf != nullptr && x < minfo->n_try_region) {
        target = region_after_removal(ccf, minfo->n_try_region < n_eh ? minfo->n_try_region : n_eh, x);
        if (target == -2)
            return FALSE;
        if (target > x)
            target--;
    }
    // Block 0's slot of that entry.
    for (int32_t i = 1 + x; i + 1 < bb0->n_fwd_entry; i++)
        bb0->fwd_entry[i] = bb0->fwd_entry[i + 1];
    bb0->n_fwd_entry--;

    // The catcher lists may not cover the latest entries yet.
    int32_t n_listed = ccf != nullptr ? (minfo->n_try_region < n_eh ? minfo->n_try_region : n_eh) : 0;
    if (ccf != nullptr) {
        drop_catcher(ccf, n_listed, (uint32_t)x);
        // An entry that shared x's catchers takes them over before x's frame goes.
        if (x + 1 < n_listed && ccf[x].n_catcher != CCF_SAME_AS_PREVIOUS &&
            ccf[x + 1].n_catcher == CCF_SAME_AS_PREVIOUS)
            ccf[x + 1] = ccf[x];
        // Entry x's own region goes, later regions move down.
        for (int32_t i = x; i + 1 < n_listed; i++)
            ccf[i] = ccf[i + 1];
    }
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb) || !Is_intry_bbattr(bb))
            continue;
        if (bb->try_region_no > x) {
            bb->try_region_no--;
        } else if (bb->try_region_no == x) {
            bb->try_region_no = target;
            if (target < 0)
                bb->attr &= ~BBATTR_IN_TRY;
        }
    }
    void *keep = cf[0].compiled_CatchFrame;
    for (int32_t i = x; i + 1 < n_eh; i++)
        cf[i] = cf[i + 1];
    cf[0].compiled_CatchFrame = keep;
    minfo->n_exception_handler_entry--;
    if (x < minfo->n_try_region)
        minfo->n_try_region--;
    for (int32_t k = 0; k < minfo->n_cf_chunk; k++) {
        CFinfoT *ch = &minfo->cf_chunk_info[k];
        if (ch->_start_offset <= x && x <= ch->_end_offset) {
            ch->_end_offset--;
            if (ch->_end_offset < ch->_start_offset)
                ch->_start_offset = ch->_end_offset = -1;
        } else if (ch->_start_offset > x) {
            ch->_start_offset--;
            ch->_end_offset--;
        }
    }
    if (minfo->n_exception_handler_entry == 0) {
        minfo->exception_handler_table = nullptr;
        drop_try_regions(minfo);
    }
    return TRUE;
}

bool_t remove_handler_if_handler_is_removed(MinfoT *minfo)
{
    BBattrT *bb0 = minfo->bb_table[0];
    for (int32_t k = 1; k <= minfo->n_exception_handler_entry;) {
        int32_t h = bb0->fwd_entry[k];
        if (h > 0 && Is_unreach_bbattr(minfo->bb_table[h])) {
            if (!set_unreachable_for_handler(minfo, h))
                return FALSE;
        } else {
            k++;
        }
    }
    return TRUE;
}

// The two builders share their frame: a fresh local pool, the visited set, the table.
bool_t build(MinfoT *minfo, bool_t precise)
{
    MEM_CTR_ID_T saved = minfo->wsid_local;
    MEM_CTR_ID_T fresh = jit_wmem_init(4096, FALSE);
    if (fresh == nullptr)
        return TRUE;
    minfo->wsid_local = fresh;
    bool_t ok = FALSE;
    BitvectorT visit = static_cast<BitvectorT>(jit_wmem_alloc(FALSE, fresh, BV_NWORDS(minfo->n_bb) * 4));
    assert(!precise || visit != nullptr);
    if (visit != nullptr && create_dfs_table(minfo, visit, precise)) {
        remove_unreachable_from_dfs(minfo, visit);
        if (precise && minfo->n_jsr_entry > 0)
            remove_jsr_if_callsite_is_removed(minfo);
        ok = TRUE;
        if (precise && minfo->n_exception_handler_entry > 0 && !remove_handler_if_handler_is_removed(minfo))
            ok = FALSE;
    }
    if (saved != nullptr) {
        jit_wmem_free(fresh);
        minfo->wsid_local = saved;
    }
    minfo->method_attrib &= ~MATTR_JSR_BWD_INITIALIZED;
    return ok;
}

} // namespace

bool_t generate_dfs_list_with_precise_ehandler(MinfoT *minfo)
{
    return build(minfo, TRUE);
}

bool_t generate_dfs_list_without_care_of_exception(MinfoT *minfo)
{
    return build(minfo, FALSE);
}

// Whether the transfer point lies where a subroutine's return address may be held: among the
// blocks that a subroutine's entry reaches by ordinary flow (the jsr calls on the way going on at
// their return points; a ret leaves for the exit block) and through the handlers of the try
// regions on the way. An interpreted frame holds a return address as a bytecode offset, compiled
// code as a code address: no transfer enters there.
bool_t transfer_point_in_subroutine(MinfoT *minfo)
{
    if (!has_tp(minfo) || minfo->n_jsr_entry == 0)
        return FALSE;
    int32_t n_bb = minfo->n_bb, term = n_bb - 1;
    int32_t tp = minfo->transfer_point_info.tp_table[0].tp_bbattr->bb_id;
    std::vector<bool> seen((size_t)n_bb, false);
    std::vector<int32_t> work;
    auto reach = [&](int32_t b) {
        if (b > 0 && b < term && !seen[(size_t)b]) {
            seen[(size_t)b] = true;
            work.push_back(b);
        }
    };
    const BBattrT *bb0 = minfo->bb_table[0];
    for (int32_t i = 1; i < bb0->n_fwd_entry; i++)
        if (bb0->fwd_entry[i] < 0)
            reach(-bb0->fwd_entry[i]);
    while (!work.empty()) {
        int32_t b = work.back();
        work.pop_back();
        if (b == tp)
            return TRUE;
        const BBattrT *bb = minfo->bb_table[b];
        for (int32_t i = 0; i < bb->n_fwd_entry; i++)
            reach(bb->fwd_entry[i]);
        for_each_catching_entry(minfo, bb, [&](uint32_t e) {
            if (e < (uint32_t)minfo->n_exception_handler_entry)
                reach(minfo->exception_handler_table[e].handler_pc);
        });
    }
    return FALSE;
}
