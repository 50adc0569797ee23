// Memory: the traced heap operations, address-space reservations in 64 KB units with
// commit and decommit in pages, committed blocks, and thread-record blocks.
#include "tiravo_md.h"

#include <stdlib.h>
#include <string.h>

static const char kModule[] = "tiravo/pfm/memory_md";

uint32_t tiravoPageSize = 4096;
uint32_t tiravoHighMemory;
uint32_t tiravoReservedPrefix;

enum : uint32_t {
    kRWX = ORX_PAG_READ | ORX_PAG_WRITE | ORX_PAG_EXECUTE,
    kCommitRWX = ORX_PAG_COMMIT | kRWX,
    kGranule = 0x10000,
};

static uint32_t roundUp(uint32_t v, uint32_t unit) { return (v + unit - 1) & ~(unit - 1); }

// Host allocation step: a new reservation (address null) or new attributes for pages.
static void* hostAlloc(void* addr, uint32_t size, uint32_t attr, OrxRc* rcOut) {
    OrxRc rc;
    void* result;
    const char* call;
    if (!addr) {
        result = nullptr;
        rc = OrxAllocMem(&result, size, attr | tiravoHighMemory);
        call = "Alloc";
    } else {
        rc = OrxSetMem(addr, size, attr);
        result = (void*)((uintptr_t)addr & ~(uintptr_t)(tiravoPageSize - 1));
        call = "Set";
    }
    *rcOut = rc;
    if (rc != ORX_NO_ERROR) {
        tiravoHostError(rc);
        TRACE_FAIL("Tiravo> Dos%sMem failed (Orthex RC = %d)\n", call, (int)rc);
        return nullptr;
    }
    return result;
}

// Host release step: decommit (attr 0x20) or free the whole reservation.
static int hostRelease(void* addr, uint32_t size, uint32_t attr, OrxRc* rcOut) {
    OrxRc rc;
    const char* call;
    if (attr == ORX_PAG_DECOMMIT) {
        rc = OrxSetMem(addr, size, ORX_PAG_DECOMMIT);
        call = "Set";
    } else {
        rc = OrxFreeMem(addr);
        call = "Free";
    }
    *rcOut = rc;
    if (rc != ORX_NO_ERROR) {
        tiravoHostError(rc);
        TRACE_FAIL("Tiravo> Dos%sMem failed (Orthex RC = %d)\n", call, (int)rc);
        return 0;
    }
    return 1;
}

static void* sysMalloc(uint32_t size) {
    TRACE_IN("Tiravo> sysMalloc( %d )\n", (int)size);
    TIRAVO_TP(0, K1, size);
    void* p = malloc(size ? size : 1);
    if (!p) {
        TRACE_FAIL("Tiravo> sysMalloc failed (size = %d)\n", (int)size);
        TIRAVO_TP(2, KNONE);
        return nullptr;
    }
    TRACE_OUT("Tiravo> sysMalloc returned 0x%x\n", PTR(p));
    TIRAVO_TP(1, K2, p, size);
    return p;
}

static void* sysRealloc(void* ptr, uint32_t size) {
    TRACE_IN("Tiravo> sysRealloc( 0x%x, %d )\n", PTR(ptr), (int)size);
    TIRAVO_TP(4, K2, ptr, size);
    TIRAVO_ASSERT(ptr || size);
    TIRAVO_ASSERT(!ptr || tiravoAccessible(ptr, 1, 0));
    void* p = realloc(ptr, size);
    if (!p && size) {
        TRACE_FAIL("Tiravo> sysRealloc failed (exist = 0x%x, newsize = %d)\n", PTR(ptr), (int)size);
        TIRAVO_TP(6, KNONE);
        return nullptr;
    }
    TRACE_OUT("Tiravo> sysRealloc returned 0x%x\n", PTR(p));
    TIRAVO_TP(5, K2, p, size);
    return p;
}

static void sysFree(void* ptr) {
    TRACE_IN("Tiravo> sysFree( 0x%x )\n", PTR(ptr));
    TIRAVO_TP(8, K1, ptr);
    if (ptr) {
        TIRAVO_ASSERT(tiravoAccessible(ptr, 1, 0));
        free(ptr);
        TIRAVO_TP(9, KNONE);
    } else {
        TIRAVO_TP(10, KNONE);
    }
    TRACE_OUT("Tiravo> sysFree returned\n");
}

static void* sysCalloc(uint32_t count, uint32_t size) {
    TRACE_IN("Tiravo> sysCalloc( %d, %d )\n", (int)count, (int)size);
    TIRAVO_TP(11, K2, count, size);
    bool empty = count == 0 || size == 0;
    void* p = empty ? calloc(1, 1) : calloc(count, size);
    if (!p) {
        TRACE_FAIL("Tiravo> sysCalloc failed (count = %d, size = %d)\n", (int)count, (int)size);
        TIRAVO_TP(13, KNONE);
        return nullptr;
    }
    TRACE_OUT("Tiravo> sysCalloc returned 0x%x\n", PTR(p));
    TIRAVO_TP(12, K2, p, empty ? 1u : count * size);
    return p;
}

static char* sysStrdup(const char* text) {
    TIRAVO_ASSERT(tiravoAccessible(text, 1, 0));
    TRACE_IN("Tiravo> sysStrdup( 0x%x = \"%s\" )\n", PTR(text), text);
    TIRAVO_TP(15, KT, text);
    char* p = strdup(text);
    if (!p) {
        TRACE_FAIL("Tiravo> sysStrdup failed\n");
        TIRAVO_TP(18, K1, 0);
        return nullptr;
    }
    TRACE_OUT("Tiravo> sysStrdup returned 0x%x\n", PTR(p));
    TIRAVO_TP(16, K1, p);
    return p;
}

static void* sysMapMem(uint32_t size, uint32_t* actual) {
    TRACE_IN("Tiravo> sysMapMem( %d, 0x%x )\n", (int)size, PTR(actual));
    TIRAVO_TP(26, K2, size, actual);
    TIRAVO_ASSERT(size != 0);
    TIRAVO_ASSERT(tiravoAccessible(actual, 4, 1));
    if (size > 0x7FFFFFFFu) {
        TRACE_FAIL("Tiravo> sysMapMem failed (requestedsize = %d)\n", (int)size);
        TIRAVO_TP(28, KNONE);
        return nullptr;
    }
    *actual = roundUp(size, kGranule);
    OrxRc rc;
    void* base = hostAlloc(nullptr, *actual, kRWX, &rc);
    if (!base) {
        TRACE_FAIL("Tiravo> sysMapMem failed (requestedsize = %d)\n", (int)size);
        if (rc == ORX_ERROR_NOT_ENOUGH_MEMORY)
            TIRAVO_TP(28, KNONE);
        else
            TIRAVO_TP(29, K1, rc);
        return nullptr;
    }
    TRACE_OUT("Tiravo> sysMapMem returned 0x%x (actualsize = %d)\n", PTR(base), (int)*actual);
    TIRAVO_TP(27, K2, base, *actual);
    return base;
}

static void* sysUnmapMem(void* base, uint32_t size, uint32_t* actual) {
    TRACE_IN("Tiravo> sysUnmapMem( 0x%x, %d, 0x%x )\n", PTR(base), (int)size, PTR(actual));
    TIRAVO_TP(30, K3, base, size, actual);
    TIRAVO_ASSERT(tiravoAccessible(base, 1, 0));
    TIRAVO_ASSERT(size != 0);
    TIRAVO_ASSERT(actual != nullptr);
    *actual = roundUp(size, kGranule);
    OrxRc rc;
    if (!hostRelease(base, *actual, 0, &rc)) {
        TRACE_FAIL("Tiravo> sysUnmapMem failed (block = 0x%x, requestedsize = %d)\n", PTR(base), (int)size);
        TIRAVO_TP(33, K1, rc);
        return nullptr;
    }
    TRACE_OUT("Tiravo> sysUnmapMem returned 0x%x (actualsize = %d)\n", PTR(base), (int)*actual);
    TIRAVO_TP(31, K2, base, *actual);
    return base;
}

static void* sysCommitMem(void* addr, uint32_t size, uint32_t* actual) {
    TRACE_IN("Tiravo> sysCommitMem( 0x%x, %d, 0x%x )\n", PTR(addr), (int)size, PTR(actual));
    TIRAVO_TP(34, K3, addr, size, actual);
    TIRAVO_ASSERT(tiravoAccessible(addr, 1, 0));
    TIRAVO_ASSERT(size != 0);
    TIRAVO_ASSERT(actual != nullptr);
    uint32_t o = (uint32_t)((uintptr_t)addr % tiravoPageSize);
    uint64_t span = ((uint64_t)size + o + tiravoPageSize - 1) & ~(uint64_t)(tiravoPageSize - 1);
    *actual = (uint32_t)span;
    OrxRc rc;
    void* base;
    if (span > 0xFFFFFFFFull) {
        // Beyond the address space: the rounded size would wrap and commit too little.
        rc = ORX_ERROR_INVALID_PARAMETER;
        tiravoHostError(rc);
        TRACE_FAIL("Tiravo> DosSetMem failed (Orthex RC = %d)\n", (int)rc);
        base = nullptr;
    } else {
        base = hostAlloc((char*)addr - o, *actual, kCommitRWX, &rc);
    }
    if (!base) {
        TRACE_FAIL("Tiravo> sysCommitMem failed (block = 0x%x, size = %d)\n", PTR(addr), (int)size);
        if (rc == ORX_ERROR_NOT_ENOUGH_MEMORY)
            TIRAVO_TP(36, KNONE);
        else
            TIRAVO_TP(37, K1, rc);
        return nullptr;
    }
    TRACE_OUT("Tiravo> sysCommitMem returned 0x%x (actualsize = %d)\n", PTR(base), (int)*actual);
    TIRAVO_TP(35, K2, base, *actual);
    return base;
}

static void* sysDecommitMem(void* addr, uint32_t size, uint32_t* actual) {
    TRACE_IN("Tiravo> sysDecommitMem( 0x%x, %d, 0x%x )\n", PTR(addr), (int)size, PTR(actual));
    TIRAVO_TP(38, K3, addr, size, actual);
    TIRAVO_ASSERT(tiravoAccessible(addr, 1, 1));
    TIRAVO_ASSERT(size != 0);
    TIRAVO_ASSERT(actual != nullptr);
    uint32_t o = (uint32_t)((uintptr_t)addr % tiravoPageSize);
    uint64_t start = roundUp(o, tiravoPageSize);
    uint64_t end = ((uint64_t)o + size) & ~(uint64_t)(tiravoPageSize - 1);
    uint32_t len = end > start ? (uint32_t)(end - start) : 0;
    *actual = len;
    if (len == 0) {
        TRACE_FAIL("Tiravo> sysDecommitMem failed (block = 0x%x, requestedsize = %d)\n", PTR(addr), (int)size);
        return nullptr;
    }
    char* first = (char*)addr - o + start;
    OrxRc rc;
    if (!hostRelease(first, len, ORX_PAG_DECOMMIT, &rc)) {
        TRACE_FAIL("Tiravo> sysDecommitMem failed (block = 0x%x, requestedsize = %d)\n", PTR(addr), (int)size);
        if (rc == ORX_ERROR_INVALID_ADDRESS)
            TIRAVO_TP(40, KNONE);
        else
            TIRAVO_TP(41, K1, rc);
        return nullptr;
    }
    TRACE_OUT("Tiravo> sysDecommitMem returned 0x%x (actualsize = %d)\n", PTR(first), (int)len);
    TIRAVO_TP(39, K2, first, len);
    return first;
}

static void* sysAllocBlock(uint32_t size, void** handle) {
    TRACE_IN("Tiravo> sysAllocBlock( %d, 0x%x )\n", (int)size, PTR(handle));
    TIRAVO_TP(19, K2, size, handle);
    TIRAVO_ASSERT(handle != nullptr);
    OrxRc rc;
    void* p = hostAlloc(nullptr, size, kCommitRWX, &rc);
    if (handle)
        *handle = p;
    if (!p) {
        TRACE_FAIL("Tiravo> sysAllocBlock failed (size = %d)\n", (int)size);
        if (rc == ORX_ERROR_NOT_ENOUGH_MEMORY)
            TIRAVO_TP(21, KNONE);
        else
            TIRAVO_TP(22, K1, rc);
        return nullptr;
    }
    TRACE_OUT("Tiravo> sysAllocBlock returned 0x%x\n", PTR(p));
    TIRAVO_TP(20, K2, p, size);
    return p;
}

static void sysFreeBlock(void* p) {
    TRACE_IN("Tiravo> sysFreeBlock( 0x%x )\n", PTR(p));
    TIRAVO_TP(23, K1, p);
    TIRAVO_ASSERT(tiravoAccessible(p, 1, 0));
    OrxRc rc;
    if (!hostRelease(p, 0, 0, &rc)) {
        TRACE_FAIL("Tiravo> sysFreeBlock failed (header = 0x%x)\n", PTR(p));
        TIRAVO_TP(25, KNONE);
        return;
    }
    TRACE_OUT("Tiravo> sysFreeBlock returned\n");
    TIRAVO_TP(24, KNONE);
}

void* tiravoThreadRecordAlloc(void) {
    char* p = (char*)sysCalloc(1, tiravoReservedPrefix + TIRAVO_THREAD_RECORD_SIZE);
    return p ? p + tiravoReservedPrefix : nullptr;
}

void tiravoThreadRecordFree(void* record) { sysFree((char*)record - tiravoReservedPrefix); }

void memorySetup(void) {
    uint32_t page = 0;
    OrxRc rc = OrxQuerySysInfo(ORX_QSV_PAGE_SIZE, ORX_QSV_PAGE_SIZE, &page, sizeof page);
    if (rc != ORX_NO_ERROR || page == 0) {
        TRACE_FAIL("Tiravo> OrxQuerySysInfo failed (Orthex RC = %d), assuming page size of %d\n", (int)rc, 4096);
        page = 4096;
    }
    tiravoPageSize = page;
    const char* high = getenv("JAVA_HIGH_MEMORY");
    if (high && strcmp(high, "0") != 0) {
        void* probe = nullptr;
        if (OrxAllocMem(&probe, page, ORX_OBJ_ANY | ORX_PAG_WRITE) == ORX_NO_ERROR) {
            OrxFreeMem(probe);
            tiravoHighMemory = ORX_OBJ_ANY;
        }
    }
    TRACE_OUT("Tiravo> Using %s memory\n", tiravoHighMemory ? "high" : "low");
}

void* const tiravoMemoryTable[TIRAVO_MEMORY_ENTRIES] = {
    (void*)sysMalloc,   (void*)sysRealloc,     (void*)sysFree,        (void*)sysCalloc,
    (void*)sysStrdup,   (void*)sysMapMem,      (void*)sysUnmapMem,    (void*)sysCommitMem,
    (void*)sysDecommitMem, (void*)sysAllocBlock, (void*)sysFreeBlock,
};
