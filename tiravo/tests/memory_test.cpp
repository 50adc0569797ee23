#include "harness.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstring>

namespace {

sigjmp_buf faultJump;
void onFault(int) { siglongjmp(faultJump, 1); }

bool writeFaults(volatile char* p) {
    struct sigaction sa {}, oldSegv {}, oldBus {};
    sa.sa_handler = onFault;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &oldSegv);
    sigaction(SIGBUS, &sa, &oldBus);
    bool faulted = false;
    if (sigsetjmp(faultJump, 1) == 0)
        *p = 1;
    else
        faulted = true;
    sigaction(SIGSEGV, &oldSegv, nullptr);
    sigaction(SIGBUS, &oldBus, nullptr);
    return faulted;
}

struct Memory {
    void** t = harness().memory;
    void* malloc_(uint32_t n) { return ((void* (*)(uint32_t))t[0])(n); }
    void* realloc_(void* p, uint32_t n) { return ((void* (*)(void*, uint32_t))t[1])(p, n); }
    void free_(void* p) { ((void (*)(void*))t[2])(p); }
    void* calloc_(uint32_t c, uint32_t n) { return ((void* (*)(uint32_t, uint32_t))t[3])(c, n); }
    char* strdup_(const char* s) { return ((char* (*)(const char*))t[4])(s); }
    void* map(uint32_t n, uint32_t* a) { return ((void* (*)(uint32_t, uint32_t*))t[5])(n, a); }
    void* unmap(void* b, uint32_t n, uint32_t* a) { return ((void* (*)(void*, uint32_t, uint32_t*))t[6])(b, n, a); }
    void* commit(void* b, uint32_t n, uint32_t* a) { return ((void* (*)(void*, uint32_t, uint32_t*))t[7])(b, n, a); }
    void* decommit(void* b, uint32_t n, uint32_t* a) { return ((void* (*)(void*, uint32_t, uint32_t*))t[8])(b, n, a); }
    void* allocBlock(uint32_t n, void** h) { return ((void* (*)(uint32_t, void**))t[9])(n, h); }
    void freeBlock(void* p) { ((void (*)(void*))t[10])(p); }
};

unsigned u(const void* p) { return (unsigned)(uintptr_t)p; }

TEST(TiravoMemory, HeapOperationsAndTheirLines) {
    Harness& h = harness();
    Memory m;
    h.setTraceLevel(2);
    h.clear();
    void* a = m.malloc_(0);
    ASSERT_NE(a, nullptr);
    void* b = m.realloc_(a, 100);
    ASSERT_NE(b, nullptr);
    memset(b, 1, 100);
    void* gone = m.realloc_(b, 0);
    void* c = m.calloc_(0, 8);
    ASSERT_NE(c, nullptr);
    void* d = m.calloc_(3, 4);
    EXPECT_EQ(memcmp(d, "\0\0\0\0\0\0\0\0\0\0\0\0", 12), 0);
    char* s = m.strdup_("hello");
    EXPECT_STREQ(s, "hello");
    m.free_(c);
    m.free_(nullptr);
    m.free_(d);
    m.free_(s);
    std::vector<std::string> want = {
        "Tiravo> sysMalloc( 0 )\n",
        fmt("Tiravo> sysMalloc returned 0x%x\n", u(a)),
        fmt("Tiravo> sysRealloc( 0x%x, 100 )\n", u(a)),
        fmt("Tiravo> sysRealloc returned 0x%x\n", u(b)),
        fmt("Tiravo> sysRealloc( 0x%x, 0 )\n", u(b)),
        fmt("Tiravo> sysRealloc returned 0x%x\n", u(gone)),
        "Tiravo> sysCalloc( 0, 8 )\n",
        fmt("Tiravo> sysCalloc returned 0x%x\n", u(c)),
        "Tiravo> sysCalloc( 3, 4 )\n",
        fmt("Tiravo> sysCalloc returned 0x%x\n", u(d)),
        fmt("Tiravo> sysStrdup( 0x%x = \"hello\" )\n", u("hello")),
        fmt("Tiravo> sysStrdup returned 0x%x\n", u(s)),
        fmt("Tiravo> sysFree( 0x%x )\n", u(c)),
        "Tiravo> sysFree returned\n",
        "Tiravo> sysFree( 0x0 )\n",
        "Tiravo> sysFree returned\n",
        fmt("Tiravo> sysFree( 0x%x )\n", u(d)),
        "Tiravo> sysFree returned\n",
        fmt("Tiravo> sysFree( 0x%x )\n", u(s)),
        "Tiravo> sysFree returned\n",
    };
    // The literal "hello" of this file and the one passed may differ: compare its line apart.
    ASSERT_EQ(h.lines.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        if (i == 10)
            EXPECT_EQ(h.lines[i].substr(h.lines[i].find(" = ")), " = \"hello\" )\n");
        else
            EXPECT_EQ(h.lines[i], want[i]) << i;
    }
    EXPECT_TRUE(h.asserts.empty());

    // Failures at level 1.
    h.setTraceLevel(1);
    h.clear();
    EXPECT_EQ(m.malloc_(0xFFFFFFF0u), nullptr);
    EXPECT_EQ(m.calloc_(0x10000, 0x10000), nullptr);
    void* keep = malloc(8);
    EXPECT_EQ(m.realloc_(keep, 0xFFFFFFF0u), nullptr);
    unsigned keepAddr = u(keep);
    free(keep);
    EXPECT_EQ(h.lines, (std::vector<std::string>{
        fmt("Tiravo> sysMalloc failed (size = %d)\n", (int)0xFFFFFFF0u),
        "Tiravo> sysCalloc failed (count = 65536, size = 65536)\n",
        fmt("Tiravo> sysRealloc failed (exist = 0x%x, newsize = %d)\n", keepAddr, (int)0xFFFFFFF0u)}));
    h.setTraceLevel(0);
}

TEST(TiravoMemory, ReserveCommitDecommitRoundingAndLines) {
    Harness& h = harness();
    Memory m;
    h.setTraceLevel(2);
    h.clear();
    uint32_t actual = 0;
    char* base = (char*)m.map(1, &actual);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(actual, 65536u);
    EXPECT_TRUE(writeFaults(base + 100)) << "reserved only";

    char* page = (char*)m.commit(base + 100, 10, &actual);
    EXPECT_EQ(page, base);
    EXPECT_EQ(actual, 4096u);
    base[0] = 1;
    base[4095] = 2;
    EXPECT_TRUE(writeFaults(base + 4096));

    EXPECT_EQ(m.commit(base + 4000, 200, &actual), base) << "two pages from a range across them";
    EXPECT_EQ(actual, 8192u);
    base[8191] = 3;

    EXPECT_EQ(m.decommit(base + 100, 4096, &actual), nullptr) << "no whole page inside";
    EXPECT_EQ(actual, 0u);
    EXPECT_EQ(base[4095], 2) << "nothing decommitted";

    EXPECT_EQ(m.decommit(base, 8192, &actual), base);
    EXPECT_EQ(actual, 8192u);
    EXPECT_TRUE(writeFaults(base));
    EXPECT_TRUE(writeFaults(base + 8191));

    EXPECT_EQ(m.unmap(base, 1, &actual), base);
    EXPECT_EQ(actual, 65536u);

    std::vector<std::string> want = {
        fmt("Tiravo> sysMapMem( 1, 0x%x )\n", u(&actual)),
        fmt("Tiravo> sysMapMem returned 0x%x (actualsize = 65536)\n", u(base)),
        fmt("Tiravo> sysCommitMem( 0x%x, 10, 0x%x )\n", u(base + 100), u(&actual)),
        fmt("Tiravo> sysCommitMem returned 0x%x (actualsize = 4096)\n", u(base)),
        fmt("Tiravo> sysCommitMem( 0x%x, 200, 0x%x )\n", u(base + 4000), u(&actual)),
        fmt("Tiravo> sysCommitMem returned 0x%x (actualsize = 8192)\n", u(base)),
        fmt("Tiravo> sysDecommitMem( 0x%x, 4096, 0x%x )\n", u(base + 100), u(&actual)),
        fmt("Tiravo> sysDecommitMem failed (block = 0x%x, requestedsize = 4096)\n", u(base + 100)),
        fmt("Tiravo> sysDecommitMem( 0x%x, 8192, 0x%x )\n", u(base), u(&actual)),
        fmt("Tiravo> sysDecommitMem returned 0x%x (actualsize = 8192)\n", u(base)),
        fmt("Tiravo> sysUnmapMem( 0x%x, 1, 0x%x )\n", u(base), u(&actual)),
        fmt("Tiravo> sysUnmapMem returned 0x%x (actualsize = 65536)\n", u(base)),
    };
    EXPECT_EQ(h.lines, want);
    EXPECT_TRUE(h.asserts.empty()) << h.asserts.front();

    // A size whose rounding would wrap commits nothing and fails.
    char* big = (char*)m.map(1, &actual);
    h.clear();
    EXPECT_EQ(m.commit(big + 100, 0xFFFFFFF0u, &actual), nullptr);
    EXPECT_EQ(*ostrelDosErrno(), ORX_ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(writeFaults(big));
    EXPECT_EQ(h.lines, (std::vector<std::string>{
        fmt("Tiravo> sysCommitMem( 0x%x, %d, 0x%x )\n", u(big + 100), (int)0xFFFFFFF0u, u(&actual)),
        "Tiravo> DosSetMem failed (Orthex RC = 87)\n",
        fmt("Tiravo> sysCommitMem failed (block = 0x%x, size = %d)\n", u(big + 100), (int)0xFFFFFFF0u)}));
    m.unmap(big, 1, &actual);
    h.setTraceLevel(0);
}

TEST(TiravoMemory, HostFailuresAndBlocks) {
    Harness& h = harness();
    Memory m;
    uint32_t actual = 0x5555;
    h.setTraceLevel(2);
    h.clear();
    EXPECT_EQ(m.map(0x80000000u, &actual), nullptr);
    EXPECT_EQ(actual, 0x5555u) << "not written";
    EXPECT_EQ(h.lines, (std::vector<std::string>{
        fmt("Tiravo> sysMapMem( %d, 0x%x )\n", (int)0x80000000u, u(&actual)),
        fmt("Tiravo> sysMapMem failed (requestedsize = %d)\n", (int)0x80000000u)}));
    // Two reservations of 2 GB cannot both fit the 4 GB address space.
    uint32_t firstActual = 0;
    void* first = m.map(0x7FFFFFFFu, &firstActual);
    h.clear();
    EXPECT_EQ(m.map(0x7FFFFFFFu, &actual), nullptr);
    EXPECT_EQ(actual, 0x80000000u);
    EXPECT_EQ(*ostrelErrno(), 60);
    EXPECT_EQ(*ostrelDosErrno(), ORX_ERROR_NOT_ENOUGH_MEMORY);
    if (first)
        m.unmap(first, firstActual, &firstActual);
    EXPECT_EQ(std::vector<std::string>(h.lines.begin(), h.lines.begin() + 3), (std::vector<std::string>{
        fmt("Tiravo> sysMapMem( %d, 0x%x )\n", 0x7FFFFFFF, u(&actual)),
        "Tiravo> DosAllocMem failed (Orthex RC = 8)\n",
        fmt("Tiravo> sysMapMem failed (requestedsize = %d)\n", 0x7FFFFFFF)}));

    // Blocks: committed at once, the handle is the pointer.
    h.clear();
    void* handle = nullptr;
    char* blk = (char*)m.allocBlock(100000, &handle);
    ASSERT_NE(blk, nullptr);
    EXPECT_EQ(handle, blk);
    blk[0] = 1;
    blk[99999] = 2;
    m.freeBlock(blk);
    EXPECT_TRUE(writeFaults(blk));
    EXPECT_EQ(h.lines, (std::vector<std::string>{
        fmt("Tiravo> sysAllocBlock( 100000, 0x%x )\n", u(&handle)),
        fmt("Tiravo> sysAllocBlock returned 0x%x\n", u(blk)),
        fmt("Tiravo> sysFreeBlock( 0x%x )\n", u(blk)),
        "Tiravo> sysFreeBlock returned\n"}));

    // Host refusals: a block freed twice, memory outside any reservation.
    h.setTraceLevel(1);
    h.clear();
    m.freeBlock(blk);
    EXPECT_EQ(*ostrelDosErrno(), ORX_ERROR_INVALID_ADDRESS);
    static char outside[3 * 4096];
    char* inside = (char*)(((uintptr_t)outside + 4095) & ~4095u);
    EXPECT_EQ(m.commit(inside, 10, &actual), nullptr);
    EXPECT_EQ(m.decommit(inside, 4096, &actual), nullptr);
    EXPECT_EQ(h.lines, (std::vector<std::string>{
        "Tiravo> DosFreeMem failed (Orthex RC = 487)\n",
        fmt("Tiravo> sysFreeBlock failed (header = 0x%x)\n", u(blk)),
        "Tiravo> DosSetMem failed (Orthex RC = 487)\n",
        fmt("Tiravo> sysCommitMem failed (block = 0x%x, size = 10)\n", u(inside)),
        "Tiravo> DosSetMem failed (Orthex RC = 487)\n",
        fmt("Tiravo> sysDecommitMem failed (block = 0x%x, requestedsize = 4096)\n", u(inside))}));
    inside[0] = 1;   // untouched by the refused decommit
    h.setTraceLevel(0);
}

}  // namespace
