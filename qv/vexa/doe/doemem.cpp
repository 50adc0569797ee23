// Memory blocks: a heap allocation of n + 4 bytes whose first word holds n.
#include "doe.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kHeader = 4;

inline unsigned char* blockOf(void* p) { return static_cast<unsigned char*>(p) - kHeader; }

inline void* userOf(void* block, size_t n) {
    uint32_t size = static_cast<uint32_t>(n);
    memcpy(block, &size, kHeader);
    return static_cast<unsigned char*>(block) + kHeader;
}
}  // namespace

void* doeMem_malloc(doeEnv* env, size_t n) {
    if (n > SIZE_MAX - kHeader || n > UINT32_MAX)
        return nullptr;
    void* block = malloc(n + kHeader);
    return block ? userOf(block, n) : nullptr;
}

void* doeMem_realloc(doeEnv* env, void* p, size_t n) {
    if (!p)
        return doeMem_malloc(env, n);
    if (n > SIZE_MAX - kHeader || n > UINT32_MAX)
        return nullptr;
    void* block = realloc(blockOf(p), n + kHeader);
    return block ? userOf(block, n) : nullptr;
}

void doeMem_free(doeEnv* env, void* p) {
    if (p)
        free(blockOf(p));
}
