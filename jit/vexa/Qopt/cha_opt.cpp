// Class-hierarchy guards at the quadruple level: interface patches made useless by class flow go,
// the remaining guards get their branch-likelihood marks; and the rare-path propagation, which
// marks rare every block that lies only on rare paths (patch targets, versioned sides, paths out
// of rare blocks).
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_qopt.h"
#include "jit_wmem.h"

namespace {

constexpr uint16_t PATCH_KIND_INTERFACE = 0x50;

CattrT last_patch(const BBattrT *bb)
{
    if (bb->n_code == 0)
        return nullptr;
    CattrT ca = bb->ca_table[bb->n_code - 1];
    return Get_OPC(ca) == OPC_CHA_PATCH ? ca : nullptr;
}

bool reachable(const BBattrT *bb)
{
    return !(bb->attr & BBATTR_UNREACHABLE_CODE);
}

int assumption_index(CattrT patch)
{
    int op = Get_CHAPATCH_OP(patch);
    assert(op == CHAPATCH_OP_FALL_PATH || op == CHAPATCH_OP_JUMP_PATH);
    return op == CHAPATCH_OP_FALL_PATH ? 0 : 1;
}

bool quad_removed(CattrT ca)
{
    return (ca->q.quadruple.tag_opc & TAG_OPC_REMOVED) != 0;
}

// An interface patch whose assumption path had its own patch removed by class flow guards
// nothing any more: it becomes a no-operation leading straight to its patch target.
bool remove_redundant_cha_patch_for_invoke_interface(MinfoT *minfo)
{
    bool changed = false;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        CattrT p = reachable(bb) ? last_patch(bb) : nullptr;
        if (p == nullptr || (p->u.h.idx1 & CHAPATCH_KIND_MASK) != PATCH_KIND_INTERFACE || quad_removed(p) ||
            bb->n_fwd_entry != 2)
            continue;
        int a = assumption_index(p);
        BBattrT *F = minfo->bb_table[bb->fwd_entry[a]];
        BBattrT *S = minfo->bb_table[bb->fwd_entry[1 - a]];
        if (!(F->ext_attr & BBEXT_GUARD_TO_PATCH))
            continue;
        ChangeNOP(minfo, b, (int32_t)bb->n_code - 1);
        bb->fwd_entry[0] = S->bb_id;
        bb->n_fwd_entry = 1;
        bb->ext_attr &= ~(BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH);
        bb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
        S->ext_attr &= ~(BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2);
        // The block no longer enters F.
        if (F->n_bwd_entry > 0)
            F->n_bwd_entry--;
        changed = true;
    }
    return changed;
}

// The likely successor of every remaining guard: its assumption path.
void set_prioritized_flag(MinfoT *minfo)
{
    for (int32_t i = 0; i < minfo->n_dfs_list; i++) {
        BBattrT *bb = minfo->bb_table[minfo->dfs_list[i]];
        CattrT p = reachable(bb) ? last_patch(bb) : nullptr;
        if (p == nullptr || quad_removed(p))
            continue;
        if (Get_CHAPATCH_OP(p) == CHAPATCH_OP_FALL_PATH)
            bb->ext_attr |= BBEXT_PRIOR_FALL_PATH;
        else
            bb->attr |= BBATTR_PRIOR_JUMP_PATH;
    }
}

// ---------------------------------------------------------------------------------------
// Rare paths

bool visited(const uint32_t *set, int32_t b)
{
    return (set[b >> 5] >> (b & 31)) & 1u;
}

void visit(uint32_t *set, int32_t b)
{
    set[b >> 5] |= 1u << (b & 31);
}

bool in_other_loop(MinfoT *minfo, const BBattrT *bb, int32_t x)
{
    const BBattrT *X = minfo->bb_table[x];
    return !(X->attr & BBATTR_WITHIN_LOOP) || X->loop_id != bb->loop_id;
}

// The next successor of a block to visit, exits and unlikely successors first (path 1), then the
// others (path 2). FALSE when none is left.
bool dfs_search_next_path(MinfoT *minfo, const uint32_t *set, int32_t b, int32_t *index, int32_t *path)
{
    const BBattrT *bb = minfo->bb_table[b];
    int32_t term = minfo->n_bb - 1;
    if (*path == 1) {
        for (int32_t i = *index - 1; i >= 0; i--) {
            int32_t x = bb->fwd_entry[i];
            assert(x > 0 && x < minfo->n_bb);
            if (visited(set, x))
                continue;
            const BBattrT *X = minfo->bb_table[x];
            bool exit_loop = (bb->attr & BBATTR_WITHIN_LOOP) && in_other_loop(minfo, bb, x);
            bool unlikely = Is_taken_bbattr(bb) ? i == 0 : (X->n_fwd_entry > 0 && X->fwd_entry[0] == term);
            if (exit_loop || unlikely) {
                *index = i;
                return true;
            }
        }
        *path = 2;
        *index = bb->n_fwd_entry;
    }
    for (int32_t i = *index - 1; i >= 0; i--) {
        if (!visited(set, bb->fwd_entry[i])) {
            *index = i;
            return true;
        }
    }
    return false;
}

// Whether the search goes on into `b` entered from `q` over successor index `j`, clearing the
// rare mark of `b` where the edge is not a rare one.
bool continue_into(MinfoT *minfo, int32_t q, int32_t j, int32_t b)
{
    BBattrT *Q = minfo->bb_table[q];
    BBattrT *B = minfo->bb_table[b];
    if ((Q->ext_attr & BBEXT_RARE_PATH) || ((Q->attr & BBATTR_IN_HANDLER) && !(B->attr & BBATTR_IN_HANDLER)))
        return false;
    if (Q->n_code > 0) {
        CattrT p = last_patch(Q);
        if (p != nullptr) {
            if (j != assumption_index(p))
                return false;
        } else if ((Q->ext_attr & BBEXT_VERSIONED_FALL) || (Q->ext_attr & BBEXT_VERSIONED_JUMP)) {
            int versioned = (Q->ext_attr & BBEXT_VERSIONED_FALL) ? 0 : 1;
            if (j == versioned)
                return false;
        }
    }
    B->ext_attr &= ~BBEXT_RARE_PATH;
    return true;
}

void search_from(MinfoT *minfo, int32_t start, uint32_t *set, dfs_search_stack_t *stack)
{
    int32_t depth = 0;
    int32_t term = minfo->n_bb - 1;
    int32_t b = start;
    visit(set, b);
    minfo->bb_table[b]->attr &= ~BBATTR_UNREACHABLE_CODE;
    bool go_on = true;
    for (;;) {
        int32_t index = minfo->bb_table[b]->n_fwd_entry, path = 1;
        if (go_on && b != term && dfs_search_next_path(minfo, set, b, &index, &path)) {
            assert(depth < minfo->n_bb);
            stack[depth++] = {b, index, path};
        } else {
            // Back up to a block with a successor left.
            bool found = false;
            while (depth > 0) {
                dfs_search_stack_t &top = stack[depth - 1];
                int32_t i = top.jmp_idx, p = top.path;
                if (dfs_search_next_path(minfo, set, top.bb, &i, &p)) {
                    top.jmp_idx = i;
                    top.path = p;
                    found = true;
                    break;
                }
                depth--;
            }
            if (!found)
                return;
        }
        const dfs_search_stack_t &top = stack[depth - 1];
        int32_t x = minfo->bb_table[top.bb]->fwd_entry[top.jmp_idx];
        visit(set, x);
        minfo->bb_table[x]->attr &= ~BBATTR_UNREACHABLE_CODE;
        go_on = continue_into(minfo, top.bb, top.jmp_idx, x);
        b = x;
    }
}

} // namespace

bool_t propagate_non_rare_path_with_dfs_search(MinfoT *minfo)
{
    if (copt("NSEPARATE_RARE_PATH"))
        return FALSE;
    MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
    if (pool == nullptr)
        return TRUE;
    BBattrT *entry = minfo->bb_table[0];
    assert(entry->n_fwd_entry >= 1);
    int32_t n_entries = entry->n_fwd_entry;
    auto *saved = static_cast<bool *>(jit_wmem_alloc(FALSE, pool, (size_t)n_entries * sizeof(bool)));
    auto *stack = static_cast<dfs_search_stack_t *>(
        jit_wmem_alloc(FALSE, pool, (size_t)minfo->n_bb * sizeof(dfs_search_stack_t)));
    size_t words = ((size_t)minfo->n_bb + 31) / 32;
    auto *set = static_cast<uint32_t *>(jit_wmem_alloc(FALSE, pool, words * sizeof(uint32_t)));
    if (saved == nullptr || stack == nullptr || set == nullptr) {
        jit_wmem_free(pool);
        return TRUE;
    }
    auto entry_block = [&](int32_t i) { return entry->fwd_entry[i] < 0 ? -entry->fwd_entry[i] : entry->fwd_entry[i]; };
    for (int32_t i = 0; i < n_entries; i++)
        saved[i] = (minfo->bb_table[entry_block(i)]->ext_attr & BBEXT_RARE_PATH) != 0;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++)
        minfo->bb_table[b]->ext_attr |= BBEXT_RARE_PATH;
    for (int32_t i = 0; i < n_entries; i++) {
        BBattrT *e = minfo->bb_table[entry_block(i)];
        e->ext_attr = saved[i] ? (e->ext_attr | BBEXT_RARE_PATH) : (e->ext_attr & ~BBEXT_RARE_PATH);
    }
    for (int32_t i = 0; i < n_entries; i++) {
        memset(set, 0, words * sizeof(uint32_t));
        search_from(minfo, entry_block(i), set, stack);
    }
    jit_wmem_free(pool);
    return FALSE;
}

bool_t cha_opt(MinfoT *minfo)
{
    if (method_option(minfo, CROPT_NCHAOPT) || copt("NCHAOPT"))
        return FALSE;
    remove_nop(minfo);
    bool regen = remove_redundant_cha_patch_for_invoke_interface(minfo);
    if (regen) {
        if (!bb_renumbering(minfo, FALSE))
            return TRUE;
        remove_nop(minfo);
        if (!regenerate_dfs_list(minfo))
            return TRUE;
    }
    set_prioritized_flag(minfo);
    return FALSE;
}
