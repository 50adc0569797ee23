// Block renumbering: passes that add blocks append them at the end of the block table and record
// where each run belongs (cins_list); the renumbering puts every run at its place, drops the
// blocks marked unreachable, gives every block its position as its index and rewrites every
// block index the method's records hold.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "jit_frontend.h"
#include "jit_loop.h"

namespace {

bool reachable(const BBattrT *bb) { return !Is_unreach_bbattr(bb); }

bool is_nop(const codeattribute *ca) { return Get_OPC(ca) == OPC_OTHER && Get_OTHERS_OP(ca) == OTHERS_OP_NOP; }

// Branches whose `e` word names their jump target block.
bool jumps_by_e(uint32_t opc)
{
    switch (opc) {
    case OPC_ICMP1: case OPC_ICMP2: case OPC_ACMP1: case OPC_ACMP2:
    case OPC_FCMP_BRANCH: case OPC_DCMP_BRANCH: case OPC_LCMP_BRANCH:
    case 164: case OPC_METHODBLOCKCHECK: case OPC_MTADDRESSCHECK: case 206:
    case OPC_GOTO:
        return true;
    default:
        return false;
    }
}

// The new index of the block at old index `idx`.
BBidxT mapped(BBattrT **old, int32_t idx) { return old[idx]->bb_id; }

BBidxT mapped_reachable(BBattrT **old, int32_t n_old, int32_t idx)
{
    assert(idx >= 0 && idx < n_old);
    (void)n_old;
    assert(reachable(old[idx]));
    return mapped(old, idx);
}

void rewrite_last_instruction(BBattrT **old, int32_t n_old, CattrT last)
{
    uint32_t opc = Get_OPC(last);
    if (jumps_by_e(opc) || opc == OPC_JSR) {
        int32_t t = (int32_t)last->e.ext_attr;
        assert(t >= 0 && t < n_old);
        last->e.ext_attr = (uintptr_t)mapped(old, t);
    }
    if (opc == OPC_GOTO && Get_OTHERS_OP(last) != 0 && last->u.sindex != 0) {
        assert(last->u.sindex > 0 && last->u.sindex < n_old);
        last->u.sindex = mapped(old, last->u.sindex);
    }
    if (opc == OPC_CHA_PATCH) {
        assert(last->u.h.idx2 < n_old);
        last->u.h.idx2 = (uint16_t)mapped(old, last->u.h.idx2);
    }
}

// A list of block indices with the unreachable entries taken out and the rest renumbered, in
// their order; answers the new count.
int32_t map_index_list(BBattrT **old, int32_t n_old, BBidxT *list, int32_t n)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < n; i++) {
        int32_t b = list[i];
        assert(b >= 0 && b < n_old);
        if (!reachable(old[b]))
            continue;
        list[kept++] = mapped(old, b);
    }
    (void)n_old;
    return kept;
}

void renumber_level(BBattrT **old, int32_t n_old, LattrT *a, bool valid_loop)
{
    auto map_bound = [&](BBidxT *v, bool *was_reachable) {
        *was_reachable = false;
        if (*v < 0 || *v >= n_old)
            return;
        *was_reachable = reachable(old[*v]);
        // an unreachable block's index becomes its kept neighbour's, so it stays in range
        *v = mapped(old, *v);
    };
    bool top_ok, bot_ok, ent_ok;
    map_bound(&a->top_index, &top_ok);
    map_bound(&a->bot_index, &bot_ok);
    if (valid_loop && a->ent_index != 0)
        map_bound(&a->ent_index, &ent_ok);
    bool index_ok;
    map_bound(&a->bwd_entry, &index_ok);
    if (a->entry_pad != 0)
        map_bound(&a->entry_pad, &index_ok);
    for (int32_t k = 0; k < a->n_bb;) {
        if (!reachable(a->bb_table[k]))
            a->bb_table[k] = a->bb_table[--a->n_bb];
        else
            k++;
    }
    if (a->n_bb == 0)
        return;
    BBidxT lo = top_ok ? a->top_index : a->bb_table[0]->bb_id;
    BBidxT hi = bot_ok ? a->bot_index : a->bb_table[0]->bb_id;
    for (int32_t k = 0; k < a->n_bb; k++) {
        BBidxT id = a->bb_table[k]->bb_id;
        lo = id < lo ? id : lo;
        hi = id > hi ? id : hi;
    }
    a->top_index = lo;
    a->bot_index = hi;
}

} // namespace

bool_t gen_cins_info(MinfoT *minfo, int32_t pred_bb_index, int32_t top_bb_index, int32_t bot_bb_index, bool_t mode)
{
    CinfoT *c = static_cast<CinfoT *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(CinfoT)));
    if (c == nullptr)
        return FALSE;
    assert(top_bb_index <= bot_bb_index);
    c->mode = mode;
    c->pred_bb = pred_bb_index;
    c->top_bb = top_bb_index;
    c->bot_bb = bot_bb_index;
    c->next = minfo->cins_list;
    minfo->cins_list = c;
    return TRUE;
}

int32_t sort_cins_list_and_get_first_insert_bbid(MinfoT *minfo)
{
    // before-insertions (mode TRUE) of an anchor come ahead of its after-insertions
    auto goes_before = [](const CinfoT *a, const CinfoT *b) {
        if (a->pred_bb != b->pred_bb)
            return a->pred_bb < b->pred_bb;
        if (a->mode != b->mode)
            return a->mode != FALSE;
        return a->top_bb < b->top_bb;
    };
    CinfoT *sorted = nullptr;
    int32_t first = -1;
    for (CinfoT *c = minfo->cins_list; c != nullptr;) {
        CinfoT *next = c->next;
        if (first < 0 || c->top_bb < first)
            first = c->top_bb;
        CinfoT **at = &sorted;
        while (*at != nullptr && !goes_before(c, *at))
            at = &(*at)->next;
        c->next = *at;
        *at = c;
        c = next;
    }
    minfo->cins_list = sorted;
    return first;
}

BBattrT **change_bb_id_and_gen_new_bb_table(MinfoT *minfo, int32_t last_bb, int32_t *new_n_bb)
{
    BBattrT **old = minfo->bb_table;
    BBattrT **table =
        static_cast<BBattrT **>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)minfo->bb_table_size * sizeof(BBattrT *)));
    if (table == nullptr)
        return nullptr;
    int32_t count = 0;
    auto place = [&](BBattrT *bb) {
        if (Is_unreach_bbattr(bb)) {
            bb->bb_id = count - 1;
            return;
        }
        bb->bb_id = count;
        table[count++] = bb;
    };
    place(old[0]);
    int32_t cursor = 1;
    for (CinfoT *c = minfo->cins_list; c != nullptr; c = c->next) {
        int32_t upto = c->mode ? c->pred_bb - 1 : c->pred_bb;
        assert(upto <= last_bb);
        for (; cursor <= upto; cursor++)
            place(old[cursor]);
        assert(c->top_bb > last_bb && c->bot_bb < minfo->n_bb - 1);
        for (int32_t b = c->top_bb; b <= c->bot_bb; b++)
            place(old[b]);
    }
    for (; cursor <= last_bb; cursor++)
        place(old[cursor]);
    BBattrT *term = old[minfo->n_bb - 1];
    term->bb_id = count;
    table[count++] = term;
    *new_n_bb = count;
    return table;
}

void bb_renumbering_renumber_index(MinfoT *minfo, BBattrT **old, int32_t new_n_bb, bool_t do_renumbering_dfs_list)
{
    const int32_t n_old = minfo->n_bb;
    BBattrT *term = old[n_old - 1];
    for (int32_t b = 0; b < n_old - 1; b++) {
        BBattrT *bb = old[b];
        if (!reachable(bb))
            continue;
        for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
            int32_t s = bb->fwd_entry[i];
            bb->fwd_entry[i] = s < 0 ? -mapped_reachable(old, n_old, -s) : mapped_reachable(old, n_old, s);
        }
        if (b == 0 || bb->n_code == 0)
            continue;
        while (bb->n_code > 1 && is_nop(bb->ca_table[bb->n_code - 1])) {
            bb->n_code--;
            minfo->n_code--;
        }
        rewrite_last_instruction(old, n_old, bb->ca_table[bb->n_code - 1]);
    }

    assert(term->bb_id == new_n_bb - 1);
    (void)new_n_bb;
    for (int32_t i = 0; i < term->n_bwd_entry; i++)
        term->fwd_entry[i] = mapped_reachable(old, n_old, term->fwd_entry[i]);

    if (do_renumbering_dfs_list)
        for (int32_t i = 0; i < minfo->n_dfs_list; i++)
            minfo->dfs_list[i] = mapped(old, minfo->dfs_list[i]);

    for (int32_t i = 0; i < minfo->n_exception_handler_entry; i++) {
        CatchFrameJIT *cf = &minfo->exception_handler_table[i];
        assert(cf->handler_pc < n_old);
        cf->handler_pc = (uint16_t)mapped(old, cf->handler_pc);
    }

    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *l = minfo->loop_table[i];
        if ((l->attr & LINFO_INVALID_LOOP) || l->inner == nullptr) {
            renumber_level(old, n_old, l->outer, false);
            continue;
        }
        assert(l->inner[l->nest_level - 1] == l->outer);
        for (int32_t k = 0; k < l->nest_level; k++)
            renumber_level(old, n_old, l->inner[k], true);
    }

    for (int32_t j = 0; j < minfo->n_jsr_entry; j++) {
        JSRinfoT *js = &minfo->jsr_entry[j];
        if (js->dfs_list != nullptr)
            js->n_dfs_list = map_index_list(old, n_old, js->dfs_list, js->n_dfs_list);
        if ((minfo->method_attrib & MATTR_JSR_BWD_INITIALIZED) && js->bwd_entry != nullptr)
            js->n_bwd_entry = map_index_list(old, n_old, js->bwd_entry, js->n_bwd_entry);
    }
}

void copy_back_bb_table(MinfoT *minfo, BBattrT **new_bb_table, int32_t new_n_bb)
{
    assert(new_n_bb <= minfo->bb_table_size);
    memcpy(minfo->bb_table, new_bb_table, (size_t)new_n_bb * sizeof(BBattrT *));
    minfo->n_bb = new_n_bb;
}

bool_t bb_renumbering(MinfoT *minfo, bool_t do_renumbering_dfs_list)
{
    int32_t last_bb = minfo->n_bb - 2;
    if (minfo->cins_list != nullptr)
        last_bb = sort_cins_list_and_get_first_insert_bbid(minfo) - 1;
    int32_t new_n_bb = 0;
    BBattrT **table = change_bb_id_and_gen_new_bb_table(minfo, last_bb, &new_n_bb);
    if (table == nullptr)
        return FALSE;
    bb_renumbering_renumber_index(minfo, minfo->bb_table, new_n_bb, do_renumbering_dfs_list);
    copy_back_bb_table(minfo, table, new_n_bb);
    minfo->cins_list = nullptr;
    jit_wmem_clear(minfo->wsid_local);
    return TRUE;
}
