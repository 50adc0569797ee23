// Every-path flow on the quadruples: the blocks from which every path ends in a throw, and the
// blocks from which every path passes a block holding a call. The register manager reads both
// marks when it starts a block's code.
#include <cassert>

#include "jit_qopt.h"

namespace {

constexpr uint64_t ENDS_IN_THROW = 1ull << 63;
constexpr uint64_t PASSES_A_CALL = 1ull << 62;

struct athrow_facts {
    uint64_t gen;
    uint64_t in;
    uint64_t out;
};

int32_t successor(const BBattrT *bb, int32_t s)
{
    int32_t t = bb->fwd_entry[s];
    return t < 0 ? -t : t;
}

} // namespace

int dataflow_athrow(MinfoT *minfo, DFA_ATTR_TYPE *)
{
    const int32_t n_bb = minfo->n_bb;
    auto *f = static_cast<athrow_facts *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(athrow_facts) * (size_t)n_bb));
    if (f == nullptr)
        return 1;
    for (int32_t b = 0; b < n_bb; b++)
        f[b] = athrow_facts{0, ~0ull, 0};
    const BBattrT *terminal = minfo->bb_table[n_bb - 1];
    for (int32_t k = terminal->n_bwd_entry - 1; k >= 0 && terminal->fwd_entry != nullptr; k--) {
        int32_t p = terminal->fwd_entry[k];
        const BBattrT *bb = minfo->bb_table[p];
        if (bb->n_code != 0 && Get_OPC(bb->ca_table[bb->n_code - 1]) == OPC_ATHROW)
            f[p].gen |= ENDS_IN_THROW;
    }
    const int32_t *dfs = minfo->dfs_list;
    const int32_t n = minfo->n_dfs_list;
    for (int32_t k = n - 1; k >= 0; k--)
        if (minfo->bb_table[dfs[k]]->ext_attr & BBEXT_HAS_CALL)
            f[dfs[k]].gen |= PASSES_A_CALL;
    assert(dfs[0] == 0 && "dfs_minfo(minfo)[0] == 0");
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t k = n - 1; k >= 1; k--) {
            const int32_t b = dfs[k];
            const BBattrT *bb = minfo->bb_table[b];
            // A block without successors (the terminal among them) is reached by no fact.
            uint64_t out = 0;
            if (b != n_bb - 1 && bb->n_fwd_entry > 0) {
                out = ~0ull;
                for (int32_t s = 0; s < bb->n_fwd_entry; s++)
                    out &= f[successor(bb, s)].in;
            }
            f[b].out = out;
            uint64_t in = out | f[b].gen;
            if (in != f[b].in) {
                f[b].in = in;
                changed = true;
            }
        }
    }
    for (int32_t k = 0; k < n; k++) {
        BBattrT *bb = minfo->bb_table[dfs[k]];
        if (f[dfs[k]].in & ENDS_IN_THROW)
            bb->ext_attr |= BBEXT_ALWAYS_THROWS;
        if (f[dfs[k]].in & PASSES_A_CALL)
            bb->ext_attr |= BBEXT_ALWAYS_REACHES_CALL;
    }
    return 0;
}
