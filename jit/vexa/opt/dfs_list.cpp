// Entries of the bytecode optimizer to the depth-first list builders, the older list builder,
// the clean-up of the loop tables after blocks became unreachable, and the removal of
// no-operation instructions.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"
#include "jit_loop.h"

namespace {

uint32_t words_of(int32_t n) { return ((uint32_t)n + 31) / 32; }

// Takes the unreachable blocks out of one level's table (the last entry fills each hole).
void drop_unreachable_blocks(LattrT *a)
{
    for (int32_t k = 0; k < a->n_bb;) {
        BBattrT *b = a->bb_table[k];
        if (Is_unreach_bbattr(b)) {
            b->attr |= BBATTR_REMOVED_FROM_LOOP;
            a->bb_table[k] = a->bb_table[--a->n_bb];
        } else {
            k++;
        }
    }
}

// Region bounds, entry and exits of a level that kept blocks; the outermost level gets a new
// exit table (its source block once per exit edge), the others only the count.
bool_t refresh_level(MinfoT *minfo, LattrT *a, bool outermost)
{
    BBidxT lo = a->bb_table[0]->bb_id, hi = lo;
    for (int32_t k = 0; k < a->n_bb; k++) {
        BBattrT *b = a->bb_table[k];
        lo = b->bb_id < lo ? b->bb_id : lo;
        hi = b->bb_id > hi ? b->bb_id : hi;
    }
    a->top_index = lo;
    a->bot_index = hi;
    if (a->ent_index > 0 && a->ent_index < minfo->n_bb && Is_unreach_bbattr(minfo->bb_table[a->ent_index]))
        a->ent_index = a->bb_table[0]->bb_id;
    return recount_level_exits(minfo, a, outermost);
}

} // namespace

bool_t generate_dfs_list(MinfoT *minfo)
{
    if (copt("NNEWDFS"))
        return generate_dfs_list_traditional(minfo);
    return generate_dfs_list_with_precise_ehandler(minfo);
}

// One search from `start_bb`; every finished block goes into the list's last free slot.
void dfs_search(MinfoT *minfo, int32_t start_bb, BitvectorT visited, int32_t *n_free, dfs_search_stack_t *stack)
{
    if (start_bb <= 0 || BV_IS_SET(visited, (uint32_t)start_bb))
        return;
    int32_t term = minfo->n_bb - 1;
    int32_t sp = 0;
    auto enter = [&](int32_t b) {
        BV_SET(visited, (uint32_t)b);
        minfo->bb_table[b]->attr &= ~BBATTR_UNREACHABLE_CODE;
    };
    enter(start_bb);
    int32_t cur = start_bb, idx = cur == term ? 0 : minfo->bb_table[cur]->n_fwd_entry, path = 1;
    for (;;) {
        int32_t s, nidx, npath;
        if (cur != term && dfs_search_next_path(minfo, visited, cur, idx, path, &s, &nidx, &npath)) {
            assert(sp < minfo->n_bb);
            stack[sp++] = {cur, nidx, npath};
            enter(s);
            cur = s;
            idx = s == term ? 0 : minfo->bb_table[s]->n_fwd_entry;
            path = 1;
            continue;
        }
        minfo->dfs_list[--*n_free] = cur;
        if (sp == 0)
            return;
        sp--;
        cur = stack[sp].bb;
        idx = stack[sp].jmp_idx;
        path = stack[sp].path;
    }
}

bool_t generate_dfs_list_traditional(MinfoT *minfo)
{
    int32_t n_bb = minfo->n_bb, term = n_bb - 1;
    int32_t *list = minfo->dfs_list;
    BBattrT *bb0 = minfo->bb_table[0];
    bool_t ok = FALSE;
    BitvectorT visited =
        static_cast<BitvectorT>(jit_wmem_alloc(FALSE, minfo->wsid_local, words_of(n_bb) * 4));
    dfs_search_stack_t *stack = static_cast<dfs_search_stack_t *>(
        jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)n_bb * sizeof(dfs_search_stack_t)));
    int32_t *scratch = static_cast<int32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)n_bb * 2 * 4));
    if (visited == nullptr || stack == nullptr || scratch == nullptr)
        goto done;
    {
        memset(visited, 0, words_of(n_bb) * 4);
        list[n_bb - 1] = term;
        BV_SET(visited, (uint32_t)term);
        int32_t n_free = n_bb - 1;
        if (minfo->method_attrib & MATTR_TRANSFER_POINT)
            dfs_search(minfo, bb0->fwd_entry[bb0->n_fwd_entry - 1], visited, &n_free, stack);
        dfs_search(minfo, bb0->fwd_entry[0], visited, &n_free, stack);
        int32_t n_eh = minfo->n_exception_handler_entry;
        if (n_eh >= 1) {
            if (n_free <= 1) {
                for (int32_t k = 1; k <= n_eh; k++)
                    if (!BV_IS_SET(visited, (uint32_t)bb0->fwd_entry[k]))
                        goto done;
            } else {
                // The ordinary blocks wait at the front while the handler regions fill the back.
                int32_t n_ord = n_bb - 1 - n_free;
                memmove(&list[1], &list[n_free], (size_t)n_ord * 4);
                n_free = n_bb - 1;
                for (int32_t k = 1; k <= n_eh; k++) {
                    int32_t before = n_free;
                    dfs_search(minfo, bb0->fwd_entry[k], visited, &n_free, stack);
                    for (int32_t i = n_free; i < before; i++)
                        minfo->bb_table[list[i]]->attr |= BBATTR_IN_HANDLER;
                }
                memmove(&list[n_free - n_ord], &list[1], (size_t)n_ord * 4);
                n_free -= n_ord;
            }
        }
        list[--n_free] = 0;
        BV_SET(visited, 0);
        bb0->n_bwd_entry = 0;
        minfo->n_dfs_list = n_bb - n_free;
        memmove(&list[0], &list[n_free], (size_t)minfo->n_dfs_list * 4);
        minfo->bb_table[term]->n_fwd_entry = 0;

        // Subroutines: each searched alone from the state before this step.
        if (minfo->n_jsr_entry >= 1) {
            BitvectorT before =
                static_cast<BitvectorT>(jit_wmem_alloc(FALSE, minfo->wsid_local, words_of(n_bb) * 4));
            BitvectorT fresh =
                static_cast<BitvectorT>(jit_wmem_alloc(FALSE, minfo->wsid_local, words_of(n_bb) * 4));
            if (before == nullptr || fresh == nullptr)
                goto done;
            memcpy(before, visited, words_of(n_bb) * 4);
            int32_t *saved_list = minfo->dfs_list;
            minfo->dfs_list = scratch;
            int32_t first = 1 + n_eh;
            for (int32_t j = 0; j < minfo->n_jsr_entry; j++) {
                jsrinformation *ji = &minfo->jsr_entry[j];
                int32_t head = -bb0->fwd_entry[first + j];
                int32_t nf = n_bb - 1;
                memcpy(fresh, before, words_of(n_bb) * 4);
                BV_SET(fresh, (uint32_t)term);
                if (!BV_IS_SET(before, (uint32_t)head)) {
                    dfs_search(minfo, head, fresh, &nf, stack);
                } else {
                    ji->attr |= JSRATTR_BODY_REACHED;
                    scratch[--nf] = head;
                }
                int32_t n = n_bb - 1 - nf;
                if (ji->dfs_list == nullptr || ji->n_dfs_list < n)
                    ji->dfs_list = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)n * 4));
                for (int32_t i = 0; i < n; i++) {
                    int32_t b = scratch[nf + i];
                    if ((minfo->method_attrib & MATTR_TRANSFER_POINT) && Is_transfer_point_bbattr(minfo->bb_table[b])) {
                        minfo->dfs_list = saved_list;
                        goto done;
                    }
                    ji->dfs_list[i] = b;
                    BV_SET(visited, (uint32_t)b);
                }
                ji->n_dfs_list = (ji->attr & JSRATTR_BODY_REACHED) ? 0 : n;
            }
            minfo->dfs_list = saved_list;
        }

        // Blocks nothing reached.
        if (minfo->n_dfs_list < n_bb) {
            BBattrT *tb = minfo->bb_table[term];
            bool_t again;
            do {
                again = FALSE;
                for (int32_t b = 1; b <= n_bb - 2; b++) {
                    BBattrT *bb = minfo->bb_table[b];
                    if (Is_unreach_bbattr(bb) || BV_IS_SET(visited, (uint32_t)b))
                        continue;
                    bb->attr |= BBATTR_UNREACHABLE_CODE;
                    minfo->n_code -= (int32_t)bb->n_code;
                    remove_unreachable_bb_from_loop(minfo, bb, FALSE);
                    for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
                        int32_t s = bb->fwd_entry[i];
                        if (s <= 0)
                            continue;
                        if (s != term) {
                            BBattrT *sb = minfo->bb_table[s];
                            if (--sb->n_bwd_entry <= 0 && BV_IS_SET(visited, (uint32_t)s)) {
                                visited[s >> 5] &= ~(1u << (s & 31));
                                if (s < b)
                                    again = TRUE;
                            }
                        } else if (bb->tile_id == 0) {
                            for (int32_t k = 0; k < tb->n_bwd_entry; k++) {
                                if (tb->fwd_entry[k] == b) {
                                    tb->fwd_entry[k] = tb->fwd_entry[--tb->n_bwd_entry];
                                    break;
                                }
                            }
                        }
                    }
                    bb->n_fwd_entry = 0;
                }
            } while (again);
        }
        ok = TRUE;
    }
done:
    minfo->method_attrib &= ~MATTR_JSR_BWD_INITIALIZED;
    return ok;
}

bool_t regenerate_dfs_list(MinfoT *minfo)
{
    return generate_dfs_list(minfo);
}

void eliminate_unreachable_bb_by_dfs_search(MinfoT *minfo)
{
    generate_dfs_list_without_care_of_exception(minfo);
}

bool_t eliminate_unreachable_bb_from_loop_table(MinfoT *minfo)
{
    int32_t n_loops = minfo->n_loops;
    if (n_loops < 1)
        return TRUE;
    uint32_t small[256 / 32] = {};
    BitvectorT handled = small;
    if (n_loops >= 256) {
        handled = static_cast<BitvectorT>(jit_wmem_alloc(FALSE, minfo->wsid_local, words_of(n_loops) * 4));
        if (handled == nullptr)
            return FALSE;
        memset(handled, 0, words_of(n_loops) * 4);
    }
    for (int32_t i = 0; i < minfo->n_bb; i++) {
        BBattrT *bb = minfo->bb_table[i];
        if (!Is_inloop_bbattr(bb) || !Is_unreach_bbattr(bb) || (bb->attr & BBATTR_REMOVED_FROM_LOOP))
            continue;
        int32_t id = bb->loop_id;
        if (id < 0 || id >= n_loops || BV_IS_SET(handled, (uint32_t)id))
            continue;
        LinfoT *l = minfo->loop_table[id];
        if ((l->attr & LINFO_INVALID_LOOP) || l->inner == nullptr) {
            drop_unreachable_blocks(l->outer);
        } else {
            int32_t last = l->nest_level - 1;
            for (int32_t lv = 0; lv <= last; lv++)
                drop_unreachable_blocks(l->inner[lv]);
            for (int32_t lv = 0; lv <= last; lv++) {
                LattrT *a = l->inner[lv];
                if (a->n_bb > 0) {
                    if (!refresh_level(minfo, a, lv == last))
                        return FALSE;
                } else if (lv == last) {
                    // The whole loop went: no block of it is left to leave it.
                    a->n_loop_exit_bb = 0;
                    a->loop_exit_bb = nullptr;
                }
            }
            check_nest_deletion(l);
        }
        BV_SET(handled, (uint32_t)id);
    }
    return TRUE;
}

void remove_nop(MinfoT *minfo)
{
    for (int32_t i = 0; i < minfo->n_bb; i++) {
        BBattrT *bb = minfo->bb_table[i];
        if (bb == nullptr || bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        uint32_t kept = 0;
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (Get_OPC(ca) == OPC_OTHER && Get_OTHERS_OP(ca) == OTHERS_OP_NOP)
                continue;
            if (k != kept)
                *bb->ca_table[kept] = *ca;
            kept++;
        }
        if (kept == 0)
            kept = 1;
        // The freed records go to the free list; their slots are cleared so that the block
        // never shares a record with a later user of the list.
        for (uint32_t k = kept; k < bb->n_code; k++) {
            free_a_cattr_single(minfo, bb->ca_table[k]);
            bb->ca_table[k] = nullptr;
        }
        minfo->n_code -= (int32_t)(bb->n_code - kept);
        bb->n_code = kept;
    }
}
