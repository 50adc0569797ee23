// Block and loop table maintenance: growing every per-method table before blocks, loops,
// handlers or subroutines are added, moving the pseudo terminal, rewiring loop pre-entry lists,
// keeping the loop table sorted and numbered, deleting blocks and loops from the loop tables,
// and raising the method's local and stack maxima to what its blocks need.
#include <cassert>
#include <cstring>
#include <functional>
#include <vector>

#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_loop.h"

namespace {

bool_t is_invalid_loop(const LinfoT *l) { return (l->attr & LINFO_INVALID_LOOP) != 0; }

template <typename T> T *pool_array(MEM_CTR_ID_T pool, size_t n)
{
    return static_cast<T *>(jit_wmem_alloc(TRUE, pool, (n > 0 ? n : 1) * sizeof(T)));
}

void grow_level(MEM_CTR_ID_T pool, LattrT *a, int32_t n_add)
{
    int32_t size = a->n_bb + n_add;
    BBattrT **t = pool_array<BBattrT *>(pool, (size_t)size);
    if (a->n_bb > 0)
        memcpy(t, a->bb_table, (size_t)a->n_bb * sizeof(BBattrT *));
    a->bb_table = t;
    a->bb_table_size = size;
}

} // namespace

void table_expansion(MinfoT *minfo, int32_t n_inc_bb, int32_t n_inc_exception_table, int32_t n_inc_loop,
                     int32_t n_inc_terminal, int32_t n_inc_jsrtbl, int32_t n_inc_cpstbl, bool_t n_inc_in_loop,
                     bool_t *is_regen_dfs)
{
    assert(n_inc_cpstbl == 0);
    MEM_CTR_ID_T pool = minfo->wsid;
    if (minfo->bb_table_size < minfo->n_bb + n_inc_bb) {
        int32_t size = minfo->n_bb + n_inc_bb;
        BBattrT **t = pool_array<BBattrT *>(pool, (size_t)size);
        memcpy(t, minfo->bb_table, (size_t)minfo->n_bb * sizeof(BBattrT *));
        minfo->bb_table = t;
        minfo->bb_table_size = size;
        minfo->dfs_list = pool_array<int32_t>(pool, (size_t)size);
        *is_regen_dfs = TRUE;
    }
    if (n_inc_terminal >= 1) {
        BBattrT *term = minfo->bb_table[minfo->n_bb - 1];
        BBidxT *t = pool_array<BBidxT>(pool, (size_t)(term->n_bwd_entry + n_inc_terminal));
        if (term->n_bwd_entry > 0)
            memcpy(t, term->fwd_entry, (size_t)term->n_bwd_entry * sizeof(BBidxT));
        term->fwd_entry = t;
        minfo->terminal_pred_size = term->n_bwd_entry + n_inc_terminal;
    }
    if (n_inc_in_loop) {
        for (int32_t i = 0; i < minfo->n_loops; i++) {
            LinfoT *l = minfo->loop_table[i];
            assert(is_invalid_loop(l) ? (l->nest_level == 1 && l->inner == nullptr) : l->inner != nullptr);
            int32_t n_add = l->n_inc_bb;
            if (n_add < 1)
                continue;
            grow_level(pool, l->outer, n_add);
            if (l->nest_level >= 2)
                for (int32_t k = 0; k < l->nest_level; k++)
                    if (l->inner[k] != l->outer)
                        grow_level(pool, l->inner[k], n_add);
        }
    }
    if (n_inc_loop >= 1) {
        if (minfo->loop_table_size < minfo->n_loops + n_inc_loop) {
            int32_t size = minfo->n_loops + n_inc_loop;
            LinfoT **t = pool_array<LinfoT *>(pool, (size_t)size);
            if (minfo->n_loops > 0)
                memcpy(t, minfo->loop_table, (size_t)minfo->n_loops * sizeof(LinfoT *));
            minfo->loop_table = t;
            minfo->loop_table_size = size;
        }
        LinfoT *recs = pool_array<LinfoT>(pool, (size_t)n_inc_loop);
        memset(recs, 0, (size_t)n_inc_loop * sizeof(LinfoT));
        for (int32_t k = 0; k < n_inc_loop; k++) {
            LinfoT *l = &recs[k];
            l->loop_id = minfo->n_loops + k;
            l->attr = 0x80000000u;
            l->outside_linfo = nullptr;
            l->n_live_locals = 0;
            minfo->loop_table[minfo->n_loops + k] = l;
        }
    }
    if (minfo->exception_handler_table_size < minfo->n_exception_handler_entry + n_inc_exception_table) {
        int32_t size = minfo->n_exception_handler_entry + n_inc_exception_table;
        void *p = jit_code_table(minfo, (size_t)size * sizeof(CatchFrameJIT), "an exception table");
        if (minfo->exception_handler_table != nullptr && minfo->n_exception_handler_entry > 0)
            memcpy(p, minfo->exception_handler_table, (size_t)minfo->n_exception_handler_entry * sizeof(CatchFrameJIT));
        minfo->exception_handler_table = static_cast<CatchFrameJIT *>(p);
        minfo->exception_handler_table_size = size;
    }
    if (minfo->cf_chunk_size < minfo->n_cf_chunk + n_inc_exception_table) {
        int32_t size = minfo->n_cf_chunk + n_inc_exception_table + 1;
        CFinfoT *t = pool_array<CFinfoT>(pool, (size_t)size);
        if (minfo->n_cf_chunk > 0)
            memcpy(t, minfo->cf_chunk_info, (size_t)minfo->n_cf_chunk * sizeof(CFinfoT));
        minfo->cf_chunk_info = t;
        minfo->cf_chunk_size = size;
    }
    if (minfo->jsr_entry_size < minfo->n_jsr_entry + n_inc_jsrtbl) {
        int32_t size = minfo->n_jsr_entry + n_inc_jsrtbl;
        jsrinformation *t = pool_array<jsrinformation>(pool, (size_t)size);
        memset(t, 0, (size_t)size * sizeof(jsrinformation));
        for (int32_t j = 0; j < size; j++) {
            t[j].parent_jindex = -1;
            if (j < minfo->n_jsr_entry) {
                t[j].n_dfs_list = minfo->jsr_entry[j].n_dfs_list;
                t[j].dfs_list = minfo->jsr_entry[j].dfs_list;
            }
        }
        minfo->jsr_entry = t;
        minfo->jsr_entry_size = size;
    }
    int32_t n_inc_entry = n_inc_jsrtbl + n_inc_cpstbl + n_inc_exception_table;
    if (n_inc_entry >= 1) {
        BBattrT *bb0 = minfo->bb_table[0];
        BBidxT *t = pool_array<BBidxT>(pool, (size_t)(bb0->n_fwd_entry + n_inc_entry));
        if (bb0->n_fwd_entry > 0)
            memcpy(t, bb0->fwd_entry, (size_t)bb0->n_fwd_entry * sizeof(BBidxT));
        bb0->fwd_entry = t;
    }
}

void relink_terminal_link(MinfoT *minfo, BBattrT *term_bb, int32_t new_index)
{
    // The terminal goes above the blocks a pass made, in the room the table expansion before it
    // gave.
    if (new_index < 0 || new_index >= minfo->bb_table_size)
        jit_table_full(minfo, "blocks");
    for (int32_t i = 0; i < term_bb->n_bwd_entry; i++) {
        BBattrT *p = minfo->bb_table[term_bb->fwd_entry[i]];
        assert(p->n_fwd_entry == 1 && p->fwd_entry[0] == term_bb->bb_id);
        p->fwd_entry[0] = new_index;
    }
    term_bb->bb_id = new_index;
    minfo->bb_table[new_index] = term_bb;
}

void relink_loop_pre_entry_links(LinfoT *linfo, BBattrT *entry_bb, BBattrT *new_bb, BBattrT *old_bb)
{
    assert(Is_inloop_bbattr(entry_bb));
    for (int32_t level = entry_bb->nest_level; level < linfo->nest_level; level++) {
        LattrT *a = linfo->inner != nullptr ? linfo->inner[level] : linfo->outer;
        if (a->ent_index != entry_bb->bb_id)
            break;
        for (BBlistT *n = a->pre_entry; n != nullptr; n = n->next) {
            if (n->bbattr == old_bb) {
                n->bbattr = new_bb;
                break;
            }
        }
    }
}

BBlistT *append_a_bbattr_to_bblist(BBlistT *list, BBattrT *bbattr, MEM_CTR_ID_T pool)
{
    for (BBlistT *n = list; n != nullptr; n = n->next)
        if (n->bbattr == bbattr)
            return list;
    BBlistT *n = static_cast<BBlistT *>(jit_wmem_alloc(TRUE, pool, sizeof(BBlistT)));
    n->bbattr = bbattr;
    n->next = list;
    return n;
}

BBlistT *append_bblist(BBlistT *dst, BBlistT *src, MEM_CTR_ID_T pool)
{
    for (BBlistT *n = src; n != nullptr; n = n->next)
        dst = append_a_bbattr_to_bblist(dst, n->bbattr, pool);
    return dst;
}

LinfoT *search_outer_invalid_loop_id(MinfoT *minfo, int32_t bbidx)
{
    BBattrT *bb = minfo->bb_table[bbidx];
    assert(Is_inloop_bbattr(bb));
    return minfo->loop_table[bb->loop_id]->outside_linfo;
}

void jit_sort_loop_table(MinfoT *minfo)
{
    LinfoT **t = minfo->loop_table;
    for (bool_t swapped = TRUE; swapped;) {
        swapped = FALSE;
        for (int32_t i = 0; i + 1 < minfo->n_loops; i++) {
            if (t[i]->outer->top_index > t[i + 1]->outer->top_index) {
                LinfoT *x = t[i];
                t[i] = t[i + 1];
                t[i + 1] = x;
                swapped = TRUE;
            }
        }
    }
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *l = t[i];
        bool_t moved = l->loop_id != i;
        l->loop_id = i;
        LattrT *o = l->outer;
        for (int32_t k = 0; k < o->n_bb; k++) {
            BBattrT *bb = o->bb_table[k];
            bb->tile_id = 0;
            if (moved)
                bb->loop_id = (int16_t)i;
            if (is_invalid_loop(l))
                bb->attr |= BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP;
        }
    }
}

void update_maxstack_and_nlocals(MinfoT *minfo, int32_t n_inc_maxstack)
{
    assert(n_inc_maxstack >= 0);
    (void)n_inc_maxstack;
    uint32_t nlocals = minfo->nlocals, maxstack = minfo->maxstack;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        int32_t l = bb->entry_int_stack_index + bb->entry_fp_stack_index;
        int32_t s = bb->max_int_stack_index + bb->max_fp_stack_index;
        if (l > (int32_t)nlocals)
            nlocals = (uint32_t)l;
        if (s > (int32_t)maxstack)
            maxstack = (uint32_t)s;
    }
    assert(nlocals >= minfo->nlocals);
    minfo->nlocals = jit_local_count(minfo, nlocals, "the inlined bodies");
    minfo->maxstack = jit_stack_depth(minfo, maxstack, "the inlined bodies");
}

// ---------------------------------------------------------------------------------------
// Deletions

void delete_top_or_bot_bb(LattrT *lattr, BBattrT *bbattr)
{
    (void)bbattr;
    BBattrT *lo = nullptr, *hi = nullptr;
    for (int32_t k = 0; k < lattr->n_bb; k++) {
        BBattrT *b = lattr->bb_table[k];
        if (lo == nullptr || b->bb_id < lo->bb_id)
            lo = b;
        if (hi == nullptr || b->bb_id > hi->bb_id)
            hi = b;
    }
    if (lo != nullptr && lo->bb_id != lattr->top_index) {
        lattr->top_index = lo->bb_id;
        lo->attr |= BBATTR_LOOP_REGION_TOP;
    }
    if (hi != nullptr && hi->bb_id != lattr->bot_index) {
        lattr->bot_index = hi->bb_id;
        hi->attr |= BBATTR_LOOP_REGION_BOTTOM;
    }
}

void delete_ent_or_entrypad_bb(LattrT *lattr, BBattrT *bbattr)
{
    if (bbattr->bb_id != lattr->entry_pad)
        return;
    lattr->entry_pad = 0;
    lattr->ent_index = lattr->bwd_entry;
    for (int32_t k = 0; k < lattr->n_bb; k++) {
        BBattrT *b = lattr->bb_table[k];
        if (b->bb_id == lattr->bwd_entry) {
            b->attr |= bbattr->attr & (BBATTR_LOOP_ENTRY_POINT | 0x80u | BBATTR_LOOP_INNERMOST_ENTRY_POINT);
            break;
        }
    }
}

void delete_bb_from_bb_table_a_nest(LattrT *lattr, BBattrT *bbattr)
{
    assert(lattr->n_bb >= 1);
    for (int32_t k = 0; k < lattr->n_bb; k++) {
        if (lattr->bb_table[k] == bbattr) {
            lattr->bb_table[k] = lattr->bb_table[--lattr->n_bb];
            break;
        }
    }
    if (lattr->n_bb == 0)
        return;
    if (bbattr->bb_id == lattr->top_index || bbattr->bb_id == lattr->bot_index)
        delete_top_or_bot_bb(lattr, bbattr);
    if (lattr->entry_pad > 0 && bbattr->bb_id == lattr->entry_pad)
        delete_ent_or_entrypad_bb(lattr, bbattr);
}

void delete_bb_from_loop_bb_table(LinfoT *linfo, BBattrT *bbattr)
{
    if (is_invalid_loop(linfo) || linfo->inner == nullptr) {
        delete_bb_from_bb_table_a_nest(linfo->outer, bbattr);
        return;
    }
    for (int32_t level = bbattr->nest_level; level < linfo->nest_level; level++)
        delete_bb_from_bb_table_a_nest(linfo->inner[level], bbattr);
}

void delete_loop_from_loop_table(MinfoT *minfo, LinfoT *linfo)
{
    int32_t slot = linfo->loop_id, last = minfo->n_loops - 1;
    if (slot != last) {
        LinfoT *moved = minfo->loop_table[last];
        minfo->loop_table[slot] = moved;
        moved->loop_id = slot;
        for (int32_t k = 0; k < moved->outer->n_bb; k++)
            moved->outer->bb_table[k]->loop_id = (int16_t)slot;
    }
    minfo->n_loops--;
}

// Drops the empty levels below the outermost one: the levels above move down and take their new
// numbers, and every block of the loop the new number of its innermost level.
void check_nest_deletion(LinfoT *linfo)
{
    if (linfo->inner == nullptr)
        return;
    int32_t last = linfo->nest_level - 1;
    LattrT *outer = linfo->inner[last];
    for (int32_t k = 0; k < outer->n_bb; k++) {
        BBattrT *b = outer->bb_table[k];
        if (Is_unreach_bbattr(b))
            continue;
        int32_t gone = 0;
        for (int32_t lv = 0; lv < b->nest_level && lv < last; lv++)
            if (linfo->inner[lv]->n_bb == 0)
                gone++;
        b->nest_level = (int16_t)(b->nest_level - gone);
    }
    int32_t p = 0;
    for (int32_t lv = 0; lv <= last; lv++) {
        LattrT *a = linfo->inner[lv];
        if (a->n_bb == 0 && lv != last)
            continue;
        a->nest = (int16_t)p;
        linfo->inner[p++] = a;
    }
    linfo->nest_level = (int16_t)p;
}

bool_t recount_level_exits(MinfoT *minfo, LattrT *a, bool_t outermost)
{
    std::vector<bool> listed((size_t)minfo->n_bb, false);
    for (int32_t k = 0; k < a->n_bb; k++)
        listed[(size_t)a->bb_table[k]->bb_id] = true;
    auto edges_out = [&](const BBattrT *b) {
        int32_t n = 0;
        for (int32_t i = 0; i < b->n_fwd_entry; i++) {
            int32_t t = b->fwd_entry[i] < 0 ? -b->fwd_entry[i] : b->fwd_entry[i];
            if (t >= minfo->n_bb || !listed[(size_t)t])
                n++;
        }
        return n;
    };
    int32_t n_exit = 0;
    for (int32_t k = 0; k < a->n_bb; k++)
        n_exit += edges_out(a->bb_table[k]);
    a->n_loop_exit_bb = n_exit;
    a->loop_exit_bb = nullptr;
    if (!outermost)
        return TRUE;
    a->loop_exit_bb = static_cast<BBattrT **>(
        jit_wmem_alloc(TRUE, minfo->wsid, (size_t)(n_exit > 0 ? n_exit : 1) * sizeof(BBattrT *)));
    if (a->loop_exit_bb == nullptr)
        return FALSE;
    int32_t n = 0;
    for (int32_t k = 0; k < a->n_bb; k++)
        for (int32_t e = edges_out(a->bb_table[k]); e > 0; e--)
            a->loop_exit_bb[n++] = a->bb_table[k];
    return TRUE;
}

void remove_unreachable_bb_from_loop(MinfoT *minfo, BBattrT *bb, bool_t drop_empty_levels)
{
    if (!Is_inloop_bbattr(bb) || minfo->loop_table == nullptr || bb->loop_id < 0 || bb->loop_id >= minfo->n_loops)
        return;
    LinfoT *l = minfo->loop_table[bb->loop_id];
    delete_bb_from_loop_bb_table(l, bb);
    if (l->outer->n_bb == 0) {
        delete_loop_from_loop_table(minfo, l);
        return;
    }
    if (is_invalid_loop(l) || l->inner == nullptr)
        return;
    if (drop_empty_levels)
        check_nest_deletion(l);
    // The block's edges went with it: the levels count their exits again.
    for (int32_t k = 0; k < l->nest_level; k++)
        recount_level_exits(minfo, l->inner[k], k == l->nest_level - 1);
}

namespace {

bool level_holds_block(const LattrT *a, int32_t bbidx)
{
    for (int32_t k = 0; k < a->n_bb; k++)
        if (a->bb_table[k]->bb_id == bbidx)
            return true;
    return false;
}

// The blocks an edge out of an invalid loop must miss: its own and those of the loops it encloses.
bool invalid_region_holds(MinfoT *minfo, LinfoT *l, int32_t bbidx)
{
    if (level_holds_block(l->outer, bbidx))
        return true;
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *n = minfo->loop_table[i];
        if (n != l && n->outside_linfo == l && level_holds_block(n->outer, bbidx))
            return true;
    }
    return false;
}

int32_t edges_leaving(const BBattrT *bb, const std::function<bool(int32_t)> &holds)
{
    int32_t n = 0;
    for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
        int32_t t = bb->fwd_entry[i] < 0 ? -bb->fwd_entry[i] : bb->fwd_entry[i];
        if (!holds(t))
            n++;
    }
    return n;
}

// Moves the last entry of an exit list over one entry naming bb; false when none names it.
bool drop_listed_exit(LattrT *a, const BBattrT *bb)
{
    if (a->loop_exit_bb == nullptr)
        return false;
    for (int32_t k = 0; k < a->n_loop_exit_bb; k++) {
        if (a->loop_exit_bb[k] == bb) {
            a->loop_exit_bb[k] = a->loop_exit_bb[a->n_loop_exit_bb - 1];
            return true;
        }
    }
    return false;
}

// One level's count loses the edge to `target` when the edge left it.
void drop_level_exit(LattrT *a, BBattrT *bb, int32_t target, bool listed, const std::function<bool(int32_t)> &holds)
{
    if (holds(target) || a->n_loop_exit_bb <= 0)
        return;
    // (an edge the list does not name was not counted either)
    if (listed && !drop_listed_exit(a, bb))
        return;
    a->n_loop_exit_bb--;
}

} // namespace

void delete_loop_exit_edge(MinfoT *minfo, BBattrT *bb, int32_t target)
{
    if (target < 0)
        target = -target;
    if (!Is_inloop_bbattr(bb) || minfo->loop_table == nullptr || bb->loop_id < 0 || bb->loop_id >= minfo->n_loops)
        return;
    LinfoT *l = minfo->loop_table[bb->loop_id];
    constexpr uint32_t exit_bits =
        BBATTR_LOOP_EXIT_POINT | BBATTR_LOOP_INNER_EXIT_POINT | BBATTR_LOOP_INNERMOST_EXIT_POINT;
    if (is_invalid_loop(l)) {
        auto holds = [&](int32_t b) { return invalid_region_holds(minfo, l, b); };
        drop_level_exit(l->outer, bb, target, true, holds);
        if (edges_leaving(bb, holds) == 0)
            bb->attr &= ~exit_bits;
        return;
    }
    if (l->inner == nullptr || bb->nest_level < 0 || bb->nest_level >= l->nest_level)
        return;
    // The exit bits are those of the levels the block still leaves: every level sets the plain
    // bit, the innermost level (or a single one) the innermost bit, the levels inside the
    // outermost one the inner bit.
    uint32_t bits = 0;
    const int32_t last = l->nest_level - 1;
    for (int32_t k = bb->nest_level; k <= last; k++) {
        LattrT *a = l->inner[k];
        auto holds = [&](int32_t b) { return level_holds_block(a, b); };
        drop_level_exit(a, bb, target, k == last, holds);
        if (edges_leaving(bb, holds) == 0)
            continue;
        bits |= BBATTR_LOOP_EXIT_POINT;
        if (k == 0)
            bits |= BBATTR_LOOP_INNERMOST_EXIT_POINT;
        if (k < last)
            bits |= BBATTR_LOOP_INNER_EXIT_POINT;
    }
    bb->attr = (bb->attr & ~exit_bits) | bits;
}
