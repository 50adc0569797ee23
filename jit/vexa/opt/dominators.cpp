// Dominator and post-dominator sets for the monitor optimizer: one bit set of n_bb bits per
// block, found by iterating over the data-flow engine's block order until nothing changes.
// Blocks in try regions have empty post-dominator sets, so a block that leads into one is
// post-dominated by itself only.
#include <cassert>
#include <cstring>

#include "bv.h"
#include "jit_bcopt.h"

namespace {

int32_t succ_of(const BBattrT *bb, int32_t k, int32_t n_bb)
{
    int32_t s = bb->fwd_entry[k] < 0 ? -bb->fwd_entry[k] : bb->fwd_entry[k];
    assert(s >= 0 && s < n_bb);
    (void)n_bb;
    return s;
}

// n_bb sets (and `extra` scratch sets after them) in one piece from wsid_local, every set full.
BitvectorT *alloc_full_sets(MinfoT *minfo, int32_t extra, BitvectorT *scratch)
{
    const int32_t n = minfo->n_bb, words = BV_NWORDS(n);
    BitvectorT *sets = static_cast<BitvectorT *>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)n * sizeof(BitvectorT)));
    uint32_t *bits =
        static_cast<uint32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)(n + extra) * words * sizeof(uint32_t)));
    if (sets == nullptr || bits == nullptr)
        return nullptr;
    const uint32_t tail = (n % 32) != 0 ? (1u << (n % 32)) - 1u : 0xFFFFFFFFu;
    for (int32_t b = 0; b < n; b++) {
        sets[b] = bits + (size_t)b * words;
        for (int32_t w = 0; w < words; w++)
            sets[b][w] = w == words - 1 ? tail : 0xFFFFFFFFu;
    }
    for (int32_t e = 0; e < extra; e++)
        scratch[e] = bits + (size_t)(n + e) * words;
    return sets;
}

void and_into(uint32_t *dst, const uint32_t *src, int32_t words)
{
    for (int32_t w = 0; w < words; w++)
        dst[w] &= src[w];
}

} // namespace

bool_t Isnot_same_bitvector(const uint32_t *a, const uint32_t *b, int32_t nbits)
{
    for (int32_t w = 0; w < BV_NWORDS(nbits); w++)
        if (a[w] != b[w])
            return TRUE;
    return FALSE;
}

int32_t CreateDFSforDFQuadruple(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, int32_t **order)
{
    if (dfa_attr->dfs_list == nullptr) {
        if (minfo->n_jsr_entry <= 0) {
            dfa_attr->ndfs = minfo->n_dfs_list;
            dfa_attr->dfs_list = minfo->dfs_list;
        } else {
            int32_t *list = static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)minfo->n_bb * sizeof(int32_t)));
            int32_t n = 0;
            assert(minfo->dfs_list[minfo->n_dfs_list - 1] == minfo->n_bb - 1);
            for (int32_t k = 0; k < minfo->n_dfs_list - 1; k++)
                list[n++] = minfo->dfs_list[k];
            for (int32_t j = 0; j < minfo->n_jsr_entry; j++) {
                const JSRinfoT *jsr = &minfo->jsr_entry[j];
                for (int32_t k = 0; k < jsr->n_dfs_list; k++)
                    list[n++] = jsr->dfs_list[k];
            }
            list[n++] = minfo->n_bb - 1;
            assert(n <= minfo->n_bb);
            dfa_attr->ndfs = n;
            dfa_attr->dfs_list = list;
        }
    }
    *order = dfa_attr->dfs_list;
    return dfa_attr->ndfs;
}

BitvectorT *create_dominator_bv(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    int32_t *order;
    const int32_t n_order = CreateDFSforDFQuadruple(minfo, dfa_attr, &order);
    const int32_t n = minfo->n_bb, words = BV_NWORDS(n);
    BitvectorT scratch[2];
    BitvectorT *dom = alloc_full_sets(minfo, 2, scratch);
    if (dom == nullptr)
        return nullptr;
    BitvectorT arrived = scratch[0], before = scratch[1];
    BV_CLEAR_ALL(dom[0], n);
    bool changed = true;
    while (changed) {
        changed = false;
        BV_CLEAR_ALL(arrived, n);
        for (int32_t k = 0; k < n_order; k++) {
            const int32_t b = order[k];
            const BBattrT *bb = minfo->bb_table[b];
            BV_SET(arrived, b);
            for (int32_t e = bb->n_fwd_entry - 1; e >= 0; e--) {
                const int32_t s = succ_of(bb, e, n);
                // only an edge back in the order can change a set already handled in this pass
                const bool back = BV_IS_SET(arrived, s) != 0 && !changed;
                if (back)
                    memcpy(before, dom[s], (size_t)words * sizeof(uint32_t));
                and_into(dom[s], dom[b], words);
                BV_SET(dom[s], s);
                if (back && Isnot_same_bitvector(before, dom[s], n))
                    changed = true;
            }
        }
    }
    return dom;
}

BitvectorT *create_post_dominator_bv(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    int32_t *order;
    const int32_t n_order = CreateDFSforDFQuadruple(minfo, dfa_attr, &order);
    const int32_t n = minfo->n_bb, words = BV_NWORDS(n);
    BitvectorT scratch[1];
    BitvectorT *pdom = alloc_full_sets(minfo, 1, scratch);
    if (pdom == nullptr)
        return nullptr;
    BitvectorT before = scratch[0];
    BV_CLEAR_ALL(pdom[n - 1], n);
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t k = n_order - 1; k >= 0; k--) {
            const int32_t b = order[k];
            const BBattrT *bb = minfo->bb_table[b];
            if (!changed)
                memcpy(before, pdom[b], (size_t)words * sizeof(uint32_t));
            if (Is_intry_bbattr(bb)) {
                BV_CLEAR_ALL(pdom[b], n);
            } else {
                if (bb->n_fwd_entry == 0)
                    BV_CLEAR_ALL(pdom[b], n);
                for (int32_t e = bb->n_fwd_entry - 1; e >= 0; e--) {
                    const int32_t s = succ_of(bb, e, n);
                    and_into(pdom[b], pdom[s], words);
                    if (Is_intry_bbattr(minfo->bb_table[s]))
                        BV_RESET(pdom[b], s);
                }
                BV_SET(pdom[b], b);
            }
            if (!changed && Isnot_same_bitvector(before, pdom[b], n))
                changed = true;
        }
    }
    return pdom;
}
