// The block-to-depth-first-position map the register manager reads while it walks the blocks in
// emission order: entry b holds the position of block b in the method's depth-first list, -1 for
// a block the list does not reach.
#include <cstdio>

#include "jit_compile.h"
#include "jit_regmgr.h"
#include "jit_wmem.h"

int setup_bb_to_dfs_map(MinfoT *minfo)
{
    int32_t n_bb = minfo->n_bb;
    auto *map = static_cast<int32_t *>(
        jit_wmem_alloc(FALSE, minfo->wsid, sizeof(int32_t) * static_cast<size_t>(n_bb > 0 ? n_bb : 1)));
    if (map == nullptr) {
        std::fputs("not enough memory for making bb_to_dfs_map\n", stderr);
        return 1;
    }
    for (int32_t b = 0; b < n_bb; b++)
        map[b] = -1;
    for (int32_t i = 0; i < minfo->n_dfs_list; i++) {
        int32_t b = minfo->dfs_list[i];
        if (b >= 0 && b < n_bb)
            map[b] = i;
    }
    minfo->bb_to_dfs_map = map;
    return 0;
}
