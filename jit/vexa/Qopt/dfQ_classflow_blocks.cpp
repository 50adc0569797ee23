// Class flow over quadruples, the block builders of its rewrites: one, two or three new empty
// blocks between a block and its successors, with the block table, the successor arrays, the
// pseudo terminal's predecessor list, the loop block lists, the loop pre-entry lists and the
// branch-preference marks kept consistent. The new blocks take the indices just below the
// terminal, which moves up.
#include <cassert>
#include <cstring>

#include "dfQ_classflow.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_wmem.h"

namespace qclassflow {

namespace {

// What a new block keeps of the split block's attribute word: loop entry and region marks,
// try-region setting, alignment, the jump preference and the switch-target mark go.
constexpr uint32_t NEW_BLOCK_ATTR = 0xE7BBFBD3u;
constexpr uint32_t MOVED_EXT = BBEXT_PRIOR_FALL_PATH | BBEXT_ONE_WAY;

LinfoT *loop_of(MinfoT *minfo, const BBattrT *bb)
{
    if (!Is_inloop_bbattr(bb) || bb->loop_id < 0 || bb->loop_id >= minfo->n_loops)
        return nullptr;
    return minfo->loop_table[bb->loop_id];
}

// Appends the new blocks to a loop level's block list, growing it to 2 * n_bb + 2k first when
// it has no room to spare.
void append_blocks(MinfoT *minfo, LattrT *a, BBattrT *const *blocks, int k)
{
    if (a->bb_table_size <= a->n_bb + k) {
        const int32_t size = 2 * a->n_bb + 2 * k;
        auto *t = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBattrT *) * (size_t)size));
        for (int32_t i = 0; i < a->n_bb; i++)
            t[i] = a->bb_table[i];
        a->bb_table = t;
        a->bb_table_size = size;
    }
    for (int i = 0; i < k; i++)
        a->bb_table[a->n_bb++] = blocks[i];
}

// The terminal's predecessor entry naming `from` names `to` afterwards.
void retarget_terminal_predecessor(MinfoT *minfo, BBattrT *terminal, int from, int to)
{
    for (int32_t i = 0; i < terminal->n_bwd_entry; i++) {
        const BBattrT *p = minfo->bb_table[terminal->fwd_entry[i]];
        assert(p->n_fwd_entry == 1);
        assert(p->fwd_entry[0] == terminal->bb_id);
        (void)p;
        if (terminal->fwd_entry[i] == from) {
            terminal->fwd_entry[i] = to;
            return;
        }
    }
}

// Makes k (1 to 3) blocks behind `org`; the last one (the after block) takes org's successors.
// Answers the first new record; the others follow it in memory.
BBattrT *make_blocks(MinfoT *minfo, BBattrT *org, int k)
{
    bool_t regen = FALSE;
    table_expansion(minfo, k, 0, 0, 0, 0, 0, FALSE, &regen);
    if (minfo->n_bb + k > minfo->bb_table_size)
        return nullptr;
    const int N = minfo->n_bb;
    BBattrT *terminal = minfo->bb_table[N - 1];
    relink_terminal_link(minfo, terminal, N - 1 + k);

    // the room: the k records, then org's new successors and those of the inline and invoke
    // blocks
    const int org_succ = k == 1 ? 1 : 2;
    const int side_succ = k - 1;
    const size_t room_size = sizeof(BBattrT) * (size_t)k + sizeof(BBidxT) * (size_t)(org_succ + side_succ);
    auto *room = static_cast<char *>(jit_wmem_alloc(TRUE, minfo->wsid, room_size));
    if (room == nullptr)
        return nullptr;
    char *top = room;
    BBattrT *blocks[3] = {};
    for (int i = 0; i < k; i++) {
        blocks[i] = reinterpret_cast<BBattrT *>(top);
        top += sizeof(BBattrT);
    }
    auto *org_fwd = reinterpret_cast<BBidxT *>(top);
    top += sizeof(BBidxT) * (size_t)org_succ;
    BBidxT *side_fwd[2] = {};
    for (int i = 0; i < side_succ; i++) {
        side_fwd[i] = reinterpret_cast<BBidxT *>(top);
        top += sizeof(BBidxT);
    }
    assert(top == room + room_size);
    minfo->n_bb += k;
    BBattrT *after = blocks[k - 1];
    const int after_idx = N - 1 + (k - 1);

    // pre-entry lists of the loops entered at org's successors
    for (int32_t s = org->n_fwd_entry - 1; s >= 0; s--) {
        const int succ = org->fwd_entry[s];
        if (succ < 0 || succ >= minfo->n_bb)
            continue;
        BBattrT *sb = minfo->bb_table[succ];
        LinfoT *l = loop_of(minfo, sb);
        if (l != nullptr && !(l->attr & LINFO_INVALID_LOOP) && l->inner != nullptr)
            relink_loop_pre_entry_links(l, sb, after, org);
    }
    // loop block lists
    if (LinfoT *l = loop_of(minfo, org)) {
        LattrT *a = (l->attr & LINFO_INVALID_LOOP) || l->inner == nullptr ? l->outer : l->inner[org->nest_level];
        if (a != nullptr) {
            if (a->bot_index == org->bb_id)
                a->bot_index = after_idx;
            append_blocks(minfo, a, blocks, k);
            if (a != l->outer && l->outer != nullptr)
                append_blocks(minfo, l->outer, blocks, k);
        }
    }
    // the terminal's predecessor
    if (org->n_fwd_entry == 1 && org->fwd_entry[0] == terminal->bb_id)
        retarget_terminal_predecessor(minfo, terminal, org->bb_id, after_idx);

    for (int i = 0; i < k; i++)
        *blocks[i] = *org;
    if (k == 1) {
        org_fwd[0] = after_idx;
    } else {
        org_fwd[0] = k == 2 ? after_idx : N - 1;   // fall-through: the after or the inline block
        org_fwd[1] = k == 2 ? N - 1 : N;           // jump: the invoke block
    }
    org->fwd_entry = org_fwd;
    org->n_fwd_entry = org_succ;
    for (int i = 0; i < k; i++) {
        BBattrT *b = blocks[i];
        b->attr &= NEW_BLOCK_ATTR;
        b->bb_id = N - 1 + i;
        b->n_code = 0;
        b->ca_table_size = 0;
        b->ca_table = nullptr;
        // the code these describe stays in org
        b->attr &= ~BBATTR_HAS_INVOCATIONS;
        b->n_invoke = 0;
        b->invocation_info = nullptr;
        b->chapatch_info = nullptr;
        minfo->bb_table[b->bb_id] = b;
        if (i < k - 1) {
            side_fwd[i][0] = after_idx;
            b->fwd_entry = side_fwd[i];
            b->n_fwd_entry = 1;
        }
    }
    if (k >= 2) {
        BBattrT *invoke = blocks[k - 2];
        invoke->ext_attr &= ~MOVED_EXT;
        invoke->attr &= ~BBATTR_PRIOR_JUMP_PATH;
    }
    after->attr &= ~BBATTR_PRIOR_JUMP_PATH;
    after->ext_attr &= ~MOVED_EXT;
    after->attr |= org->attr & BBATTR_PRIOR_JUMP_PATH;
    after->ext_attr |= org->ext_attr & MOVED_EXT;
    org->attr &= ~BBATTR_PRIOR_JUMP_PATH;
    org->ext_attr &= ~MOVED_EXT;
    for (int i = 0; i < k - 1; i++)
        blocks[i]->n_bwd_entry = 1;
    after->n_bwd_entry = k == 1 ? 1 : 2;
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
    return blocks[0];
}

} // namespace

BBattrT *create_new_1bb(MinfoT *minfo, BBattrT *org_BB)
{
    return make_blocks(minfo, org_BB, 1);
}

BBattrT *create_new_2bb(MinfoT *minfo, GLOBAL_INFO *, BBattrT *org_BB)
{
    return make_blocks(minfo, org_BB, 2);
}

BBattrT *create_new_3bb(MinfoT *minfo, GLOBAL_INFO *, BBattrT *org_BB)
{
    return make_blocks(minfo, org_BB, 3);
}

namespace {

CattrT *new_table(MinfoT *minfo, int n)
{
    return static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(CattrT) * (size_t)(n > 0 ? n : 1)));
}

void give_table(BBattrT *bb, CattrT *t, int n)
{
    bb->ca_table = t;
    bb->n_code = (uint32_t)n;
    bb->ca_table_size = (uint32_t)n;
}

} // namespace

BBattrT *inline_if_then_else(MinfoT *minfo, GLOBAL_INFO *ginfo, BBattrT *org_BB, int split_code_idx,
                             int insert_invokeBB_ncode, int move_ncode, int append_orgBB_ncode, int insert_afterBB_ncode,
                             bool is_then, bool is_else, int *incbb, BBattrT **merge_BB)
{
    const int s = split_code_idx, a = insert_invokeBB_ncode, m = move_ncode, p = append_orgBB_ncode,
              q = insert_afterBB_ncode;
    assert(m > 0 && "move_ncode > 0");
    CattrT *T = org_BB->ca_table;
    const int n = (int)org_BB->n_code;
    assert(s >= 0 && s + m <= n);
    const int behind = n - m - s;
    int k = 0;
    BBattrT *first = nullptr;
    if (is_then && is_else) {
        first = create_new_3bb(minfo, ginfo, org_BB);
        k = 3;
    } else if (is_else && !is_then) {
        first = create_new_2bb(minfo, ginfo, org_BB);
        k = 2;
    } else {
        assert(0);
        return nullptr;
    }
    if (first == nullptr)
        return nullptr;
    BBattrT *invoke = first + (k - 2), *after = first + (k - 1);
    if (s + 1 + p > n) {
        CattrT *grown = new_table(minfo, s + 1 + p);
        catbl_ncopy(grown, T, n);
        org_BB->ca_table = grown;
        org_BB->ca_table_size = (uint32_t)(s + 1 + p);
    }
    CattrT *it = new_table(minfo, a + m);
    for (int i = 0; i < m; i++)
        it[a + i] = T[s + i];
    give_table(invoke, it, a + m);
    if (q + behind > 0) {
        CattrT *at = new_table(minfo, q + behind);
        for (int i = 0; i < behind; i++)
            at[q + i] = T[s + m + i];
        give_table(after, at, q + behind);
        *merge_BB = after;
    } else {
        assert(after->n_fwd_entry == 1 && "nfwd_bbattr(after_BB) == 1");
        CattrT *at = new_table(minfo, 1);
        at[0] = blank_instruction(minfo);
        make_jump(at[0], after->fwd_entry[0]);
        at[0]->bc_pos = T[s + m - 1]->bc_pos;
        give_table(after, at, 1);
        minfo->n_code++;
        *merge_BB = minfo->bb_table[after->fwd_entry[0]];
    }
    org_BB->n_code = (uint32_t)(s + 1 + p);
    *incbb += k;
    return first;
}

CattrT blank_instruction(MinfoT *minfo)
{
    CattrT ca = static_cast<CattrT>(minfo->top_free_cattr_single);
    if (ca != nullptr)
        minfo->top_free_cattr_single = *reinterpret_cast<void **>(ca);
    else
        ca = static_cast<CattrT>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(codeattribute)));
    clear_to_blank(ca);
    return ca;
}

void clear_to_blank(CattrT ca)
{
    memset(ca, 0, sizeof(codeattribute));
    QUAD(ca).tag_opc = TAG_OPC_EXCEPTION_FREE;
}

void make_jump(CattrT ca, int target)
{
    const uint16_t bc_pos = ca->bc_pos;
    clear_to_blank(ca);
    ca->bc_pos = bc_pos;
    ca->attr = OPC_GOTO;
    ca->e.ext_attr = (uintptr_t)target;
    QUAD(ca).destination.unit.d.data = DU_DATA_NONE;
    QUAD(ca).source.s.first.unit.d.data = DU_DATA_NONE;
    QUAD(ca).source.s.second.unit.d.data = DU_DATA_NONE;
}

} // namespace qclassflow
