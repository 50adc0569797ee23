// Memory: 64 KB reservations with per-page commit state, over mmap/mprotect/madvise.
#include "orx.h"
#include "internal.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kGranule = 0x10000;
constexpr uint32_t kAccess = ORX_PAG_READ | ORX_PAG_WRITE | ORX_PAG_EXECUTE;

struct Region {
    uint32_t size;                  // bytes, multiple of 64 KB
    uint32_t reserveAccess;         // access bits given at reservation
    std::vector<uint8_t> page;      // per page: access bits | COMMIT | GUARD
};

struct MemTable {
    std::mutex lock;
    std::map<uintptr_t, Region> regions;   // by base
};

// Never destroyed: the unload hooks of libraries still loaded when the process ends run after
// the static destructors, and may free their memory then.
MemTable& mem() {
    static MemTable& t = *new MemTable;
    return t;
}

int protOf(uint32_t bits) {
    if (bits & ORX_PAG_GUARD)
        return PROT_NONE;
    int p = 0;
    if (bits & ORX_PAG_READ) p |= PROT_READ;
    if (bits & ORX_PAG_WRITE) p |= PROT_READ | PROT_WRITE;
    if (bits & ORX_PAG_EXECUTE) p |= PROT_READ | PROT_EXEC;
    return p;
}

// The region holding [addr, addr + size), or null.
std::pair<const uintptr_t, Region>* regionOf(MemTable& t, uintptr_t addr, uint64_t size) {
    auto it = t.regions.upper_bound(addr);
    if (it == t.regions.begin())
        return nullptr;
    --it;
    if (addr - it->first >= it->second.size || addr - it->first + size > it->second.size)
        return nullptr;
    return &*it;
}

// Memory outside the reservations, from the process's map: size of the mapping from addr
// and its access bits, false when addr is not mapped.
bool mappedOutside(uintptr_t addr, uint32_t* size, uint32_t* flags) {
    FILE* f = fopen("/proc/self/maps", "r");
    if (!f)
        return false;
    char line[512];
    bool found = false;
    while (fgets(line, sizeof line, f)) {
        unsigned long long lo, hi;
        char perms[8] = {0};
        if (sscanf(line, "%llx-%llx %7s", &lo, &hi, perms) != 3)
            continue;
        if (addr < lo || addr >= hi)
            continue;
        uint32_t bits = 0;
        if (perms[0] == 'r') bits |= ORX_PAG_READ;
        if (perms[1] == 'w') bits |= ORX_PAG_WRITE;
        if (perms[2] == 'x') bits |= ORX_PAG_EXECUTE;
        *flags = bits ? (bits | ORX_PAG_COMMIT) : 0;
        *size = (uint32_t)(hi - addr);
        found = true;
        break;
    }
    fclose(f);
    return found;
}

}  // namespace

extern "C" {

OrxRc OrxAllocMem(void** base, uint32_t size, uint32_t attr) {
    if (!base)
        return ORX_ERROR_INVALID_PARAMETER;
    *base = nullptr;
    if (size == 0 || (attr & ~(kAccess | ORX_PAG_GUARD | ORX_PAG_COMMIT | ORX_OBJ_ANY)) ||
        !(attr & kAccess))
        return ORX_ERROR_INVALID_PARAMETER;
    uint64_t rounded = ((uint64_t)size + kGranule - 1) & ~(uint64_t)(kGranule - 1);
    if (rounded > 0xC0000000ull)
        return ORX_ERROR_NOT_ENOUGH_MEMORY;
    // Over-reserve by one granule and trim, so the base is 64 KB aligned.
    size_t span = (size_t)rounded + kGranule;
    void* raw = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return ORX_ERROR_NOT_ENOUGH_MEMORY;
    uintptr_t r = (uintptr_t)raw;
    uintptr_t b = (r + kGranule - 1) & ~(uintptr_t)(kGranule - 1);
    if (b > r)
        munmap(raw, b - r);
    if (r + span > b + rounded)
        munmap((void*)(b + rounded), r + span - (b + rounded));
    Region reg{(uint32_t)rounded, attr & kAccess, std::vector<uint8_t>(rounded / kPage, 0)};
    if (attr & ORX_PAG_COMMIT) {
        uint8_t bits = (uint8_t)((attr & (kAccess | ORX_PAG_GUARD)) | ORX_PAG_COMMIT);
        if (mprotect((void*)b, rounded, protOf(bits)) != 0) {
            munmap((void*)b, rounded);
            return ORX_ERROR_NOT_ENOUGH_MEMORY;
        }
        std::fill(reg.page.begin(), reg.page.end(), bits);
    }
    MemTable& t = mem();
    std::lock_guard<std::mutex> g(t.lock);
    t.regions[b] = std::move(reg);
    *base = (void*)b;
    return ORX_NO_ERROR;
}

OrxRc OrxSetMem(void* addr, uint32_t size, uint32_t attr) {
    if (size == 0 || (attr & ~(kAccess | ORX_PAG_GUARD | ORX_PAG_COMMIT | ORX_PAG_DECOMMIT)))
        return ORX_ERROR_INVALID_PARAMETER;
    bool commit = attr & ORX_PAG_COMMIT, decommit = attr & ORX_PAG_DECOMMIT;
    if (commit && decommit)
        return ORX_ERROR_INVALID_PARAMETER;
    if (!decommit && !(attr & kAccess))
        return ORX_ERROR_INVALID_PARAMETER;
    uintptr_t a = (uintptr_t)addr;
    uintptr_t first = a & ~(uintptr_t)(kPage - 1);
    uint64_t len = (((uint64_t)a + size + kPage - 1) & ~(uint64_t)(kPage - 1)) - first;
    MemTable& t = mem();
    std::lock_guard<std::mutex> g(t.lock);
    auto* reg = regionOf(t, first, len);
    if (!reg)
        return ORX_ERROR_INVALID_ADDRESS;
    size_t p0 = (first - reg->first) / kPage, n = (size_t)(len / kPage);
    auto& pages = reg->second.page;
    if (decommit) {
        if (madvise((void*)first, len, MADV_DONTNEED) != 0 ||
            mprotect((void*)first, len, PROT_NONE) != 0)
            return ORX_ERROR_INVALID_ADDRESS;
        std::fill(pages.begin() + p0, pages.begin() + p0 + n, 0);
        return ORX_NO_ERROR;
    }
    if (!commit) {
        // Changing the access of pages that are not committed is refused.
        for (size_t i = p0; i < p0 + n; i++)
            if (!(pages[i] & ORX_PAG_COMMIT))
                return ORX_ERROR_INVALID_ACCESS;
    }
    uint8_t bits = (uint8_t)((attr & (kAccess | ORX_PAG_GUARD)) | ORX_PAG_COMMIT);
    if (mprotect((void*)first, len, protOf(bits)) != 0)
        return ORX_ERROR_NOT_ENOUGH_MEMORY;
    std::fill(pages.begin() + p0, pages.begin() + p0 + n, bits);
    return ORX_NO_ERROR;
}

OrxRc OrxFreeMem(void* base) {
    MemTable& t = mem();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.regions.find((uintptr_t)base);
    if (it == t.regions.end()) {
        OrxRc rc;
        if (orxFreeSharedBlock(base, &rc))
            return rc;
        return ORX_ERROR_INVALID_ADDRESS;
    }
    munmap(base, it->second.size);
    t.regions.erase(it);
    return ORX_NO_ERROR;
}

OrxRc OrxQueryMem(const void* addr, uint32_t* size, uint32_t* flags) {
    if (!size || !flags)
        return ORX_ERROR_INVALID_PARAMETER;
    uintptr_t a = (uintptr_t)addr;
    uint32_t limit = *size ? *size : 0xFFFFFFFFu;
    {
        MemTable& t = mem();
        std::lock_guard<std::mutex> g(t.lock);
        if (auto* reg = regionOf(t, a, 1)) {
            auto& pages = reg->second.page;
            size_t p = (a - reg->first) / kPage;
            uint8_t state = pages[p];
            size_t q = p + 1;
            while (q < pages.size() && pages[q] == state)
                q++;
            uint64_t run = (uint64_t)q * kPage - (a - reg->first);
            *size = (uint32_t)std::min<uint64_t>(run, limit);
            uint32_t f = (state & ORX_PAG_COMMIT) ? state : reg->second.reserveAccess;
            if (a == reg->first)
                f |= ORX_PAG_BASE;
            *flags = f;
            return ORX_NO_ERROR;
        }
    }
    uint32_t mapped = 0, f = 0;
    if (!mappedOutside(a, &mapped, &f)) {
        *size = 0;
        *flags = ORX_PAG_FREE;
        return ORX_ERROR_INVALID_ADDRESS;
    }
    *size = std::min(mapped, limit);
    *flags = f;
    return ORX_NO_ERROR;
}

}  // extern "C"
