// Memory manager: sizes and splitting, merging, chunk growth, work-chunk release, code lists,
// gate-stub blocks, delayed free and executable code.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "committed_code.h"
#include "fake_vm.h"
#include "jit_execenv.h"
#include "jit_mem.h"
#include "mem_check.h"

namespace {

class Memory : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_vm_start_compiler();
        globalAnchor.setFIXB = FALSE;
        before = check_memory_invariants();
    }
    void TearDown() override { globalAnchor.setFIXB = FALSE; }
    MemCensus before;
};

TEST(MemorySizes, AtomiTable)
{
    struct {
        const char *text;
        uint32_t value;
    } cases[] = {
        {"2M", 0x200000}, {"1.5K", 1536}, {"64X", 0},       {"100", 100},  {"0.5m", 0x80000},
        {"3k", 3072},     {"", 0},        {"1.5", 1},       {"12 ", 0},    {"1M2", 0},
        {"2.25K", 2304},  {"-1", 0},      {"99999999999", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(jit_atomi(c.text), c.value) << c.text;
}

TEST_F(Memory, StartsWithOneCodeChunkThenTwoWorkChunks)
{
    // LUMORA_BUFSIZE=64K for this program.
    EXPECT_EQ(globalAnchor.jit_code_chunk_unit, 64u * 1024);
    jit_buf *first = globalAnchor.jit_buf_anchor;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(globalAnchor.jit_buf_code_last, first);
    EXPECT_EQ(first->JBT_size + sizeof(jit_buf), 64u * 1024);
    int work = 0;
    for (jit_buf *b = first->JBT_next; b; b = b->JBT_next, work++)
        EXPECT_EQ(b->JBT_size + sizeof(jit_buf), JIT_WORK_CHUNK_SIZE);
    EXPECT_EQ(work, 2);
    EXPECT_EQ(globalAnchor.m_block_list_anchor, reinterpret_cast<m_block *>(first + 1));
}

TEST_F(Memory, SmallRequestsAndWholeBlocks)
{
    void *a = jit_mem_alloc(1, Dbg);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(jit_mem_block_size(a), 16u);
    EXPECT_EQ(jit_mem_alloc(0, Dbg), nullptr);

    // A 40-byte hole serving 16 bytes is taken whole (24 left < 32); a 48-byte one is split.
    void *b = jit_mem_alloc(40, Dbg);
    void *c = jit_mem_alloc(48, Dbg);
    void *d = jit_mem_alloc(8, Dbg);
    EXPECT_EQ(static_cast<char *>(b), static_cast<char *>(a) + 16 + 16);
    jit_mem_free(b);
    void *b2 = jit_mem_alloc(16, Dbg);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(jit_mem_block_size(b2), 40u);
    jit_mem_free(c);
    void *c2 = jit_mem_alloc(16, Dbg);
    EXPECT_EQ(c2, c);
    EXPECT_EQ(jit_mem_block_size(c2), 16u);
    check_memory_invariants();
    for (void *p : {a, b2, c2, d})
        jit_mem_free(p);
    MemCensus after = check_memory_invariants();
    EXPECT_EQ(after.free_blocks, before.free_blocks);
    EXPECT_EQ(after.free_bytes, before.free_bytes);
}

TEST_F(Memory, RandomAllocFreeKeepsInvariants)
{
    std::mt19937 rng(7);
    std::vector<std::pair<void *, uint8_t>> live;
    for (int step = 0; step < 3000; step++) {
        if (live.empty() || rng() % 3 != 0) {
            size_t n = 1 + rng() % (rng() % 8 == 0 ? 20000 : 300);
            m_type kind = rng() % 2 ? Work2 : static_cast<m_type>(rng() % 8);
            void *p = jit_mem_alloc(n, kind);
            ASSERT_NE(p, nullptr);
            uint8_t tag = static_cast<uint8_t>(rng());
            memset(p, tag, n);
            live.push_back({p, tag});
            EXPECT_GE(jit_mem_block_size(p), n);
            EXPECT_EQ(jit_mem_block_size(p) % 8, 0u);
        } else {
            size_t i = rng() % live.size();
            auto [p, tag] = live[i];
            // Nothing else wrote into the block.
            EXPECT_EQ(static_cast<uint8_t *>(p)[0], tag);
            jit_mem_free(p);
            live.erase(live.begin() + i);
        }
        if (step % 250 == 0)
            check_memory_invariants();
    }
    for (auto &[p, tag] : live)
        jit_mem_free(p);
    MemCensus after = check_memory_invariants();
    EXPECT_EQ(after.reserved_blocks, before.reserved_blocks);
    // Everything merged back: one free block per chunk.
    EXPECT_EQ(after.free_blocks, after.chunks);
}

TEST_F(Memory, CodeChunksGrowAndOversizedRequestsFail)
{
    uint32_t unit = globalAnchor.jit_code_chunk_unit;
    EXPECT_EQ(jit_mem_alloc(unit - 40 + 1, Code), nullptr);
    std::vector<void *> blocks;
    uint32_t code_size = globalAnchor.jit_buf_code_size;
    // Fill the code chunks there are until one more has to be added.
    for (int i = 0; i < 1000 && globalAnchor.jit_buf_code_size == code_size; i++) {
        void *p = jit_mem_alloc(unit / 4, Code);
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
    }
    EXPECT_GT(globalAnchor.jit_buf_code_size, code_size);
    // New code chunks stay in front of the work chunks.
    check_memory_invariants();
    void *whole = jit_mem_alloc(unit - 40, Code);
    EXPECT_NE(whole, nullptr);
    blocks.push_back(whole);
    for (void *p : blocks)
        jit_mem_free(p);
    check_memory_invariants();
}

TEST_F(Memory, PartialFreeGivesBackTheTail)
{
    char *p = static_cast<char *>(jit_mem_alloc(1000, Dbg));
    jit_mem_partial_free(p, p + 97);
    EXPECT_EQ(jit_mem_block_size(p), 104u);
    check_memory_invariants();
    jit_mem_partial_free(p, p + 90);   // fewer than 32 bytes would come free
    EXPECT_EQ(jit_mem_block_size(p), 104u);
    jit_mem_free(p);
    MemCensus after = check_memory_invariants();
    EXPECT_EQ(after.free_bytes, before.free_bytes);
}

TEST_F(Memory, FixbFillsNewAndFreedMemory)
{
    globalAnchor.setFIXB = TRUE;
    uint8_t *p = static_cast<uint8_t *>(jit_mem_alloc(100, Dbg));
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(p[i], 0xCC);
    uint32_t size = jit_mem_block_size(p);
    void *guard = jit_mem_alloc(16, Dbg);   // keeps the block from merging with the remainder
    jit_mem_free(p);
    for (uint32_t i = 8; i < size - 8; i++)
        ASSERT_EQ(p[i], 0xF4) << i;
    jit_mem_free(guard);
}

TEST_F(Memory, WorkChunksAddedForLargeRequestsAreReleased)
{
    uint32_t n_new = globalAnchor.n_new_work_buf;
    uint32_t work_size = globalAnchor.jit_buf_work_size;
    void *big = jit_mem_alloc(0x90000, Work2);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(globalAnchor.n_new_work_buf, n_new + 1);
    EXPECT_EQ(globalAnchor.jit_buf_work_size, work_size + 0x90000 + 40);
    check_memory_invariants();
    jit_mem_free(big);
    EXPECT_EQ(remove_new_work_bufs(), 0x90000u + 40);
    EXPECT_EQ(globalAnchor.n_new_work_buf, n_new);
    EXPECT_EQ(globalAnchor.jit_buf_work_size, work_size);
    check_memory_invariants();
}

TEST_F(Memory, WorkChunkHoldingAnotherThreadsBlockStays)
{
    uint32_t n_new = globalAnchor.n_new_work_buf;
    void *other = nullptr;
    // Another thread's large request adds a work chunk that then holds its block.
    std::thread t([&] { other = jit_mem_alloc(0x90000, Work2); });
    t.join();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(globalAnchor.n_new_work_buf, n_new + 1);
    EXPECT_EQ(remove_new_work_bufs(), 0u);
    EXPECT_EQ(globalAnchor.n_new_work_buf, n_new + 1);
    std::thread t2([&] { jit_mem_free(other); });
    t2.join();
    EXPECT_EQ(remove_new_work_bufs(), 0x90000u + 40);
    EXPECT_EQ(globalAnchor.n_new_work_buf, n_new);
    check_memory_invariants();
}

TEST_F(Memory, CodeListStartsWithCommittedCode)
{
    code_list *list = nullptr;
    void *cc_mem, *code1, *code2;
    jit_code_mem_alloc(&cc_mem, &list, sizeof(committed_code));
    ASSERT_NE(cc_mem, nullptr);
    EXPECT_EQ(static_cast<void *>(list + 1), cc_mem);
    jit_code_mem_alloc(&code1, &list, 100);
    jit_code_mem_alloc(&code2, &list, 3);
    ASSERT_NE(code1, nullptr);
    ASSERT_NE(code2, nullptr);
    // Head, then the newest block, then the older one.
    EXPECT_EQ(list->_next + 1, code2);
    EXPECT_EQ(list->_next->_next + 1, code1);
    EXPECT_EQ(list->_next->_next->_next, nullptr);
    EXPECT_EQ(jit_mem_block_size(list->_next), 16u);              // 3 -> 12 -> 16
    EXPECT_EQ(jit_mem_block_size(list->_next->_next), 112u);      // 100 -> 104 + 4
    size_t expected = jit_mem_block_size(list) + 16 + 112;
    EXPECT_EQ(jit_code_mem_free_method(static_cast<committed_code *>(cc_mem)), expected);
    MemCensus after = check_memory_invariants();
    EXPECT_EQ(after.free_bytes, before.free_bytes);
}

TEST_F(Memory, CodeWrittenIntoTheCodeAreaRuns)
{
    code_list *list = nullptr;
    void *cc_mem, *code;
    jit_code_mem_alloc(&cc_mem, &list, sizeof(committed_code));
    jit_code_mem_alloc(&code, &list, 16);
    ASSERT_NE(code, nullptr);
    static const uint8_t body[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};   // mov eax, 42; ret
    memcpy(code, body, sizeof(body));
    __builtin___clear_cache(static_cast<char *>(code), static_cast<char *>(code) + sizeof(body));
    int (*fn)(void) = reinterpret_cast<int (*)(void)>(code);
    EXPECT_EQ(fn(), 42);
    jit_code_mem_free_method(static_cast<committed_code *>(cc_mem));
}

TEST_F(Memory, GateStubBlocksPerClass)
{
    static ClassClass cb;
    static MethodBlock methods[3], miranda[1];
    memset(&cb, 0, sizeof(cb));
    cb.methods = methods;
    cb.methods_count = 3;
    cb.miranda_methods = miranda;
    cb.miranda_methods_count = 1;
    ASSERT_TRUE(jit_nccb_malloc(&cb));
    for (int i = 0; i < 3; i++) {
        JITnccb *n = static_cast<JITnccb *>(methods[i].xe.jit_data.CompiledCodeInfo);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->nccb.rejit_info, nullptr);
        EXPECT_EQ(n->next, i < 2 ? static_cast<JITnccb *>(methods[i + 1].xe.jit_data.CompiledCodeInfo) : nullptr);
    }
    EXPECT_EQ(jit_mem_block_size(methods[0].xe.jit_data.CompiledCodeInfo), (3 * sizeof(JITnccb) + 7) & ~7u);
    JITnccb *m = static_cast<JITnccb *>(miranda[0].xe.jit_data.CompiledCodeInfo);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->next, nullptr);
    jit_mem_free(methods[0].xe.jit_data.CompiledCodeInfo);
    jit_mem_free(m);
}

// A compiled method: code list with its record, a code block, registered.
struct FakeMethod {
    MethodBlock mb{};
    code_list *list = nullptr;
    committed_code *cc = nullptr;
    uint8_t *code = nullptr;
};

void compile_fake(FakeMethod &f, JITnccb *gate)
{
    void *cc_mem, *code;
    jit_code_mem_alloc(&cc_mem, &f.list, sizeof(committed_code));
    jit_code_mem_alloc(&code, &f.list, 64);
    ASSERT_NE(code, nullptr);
    f.cc = static_cast<committed_code *>(cc_mem);
    f.code = static_cast<uint8_t *>(code);
    f.mb.member.access = ACC_COMPILED_CODE;
    f.mb.xe.jit_data.CompiledCode = f.code;
    f.mb.xe.jit_data.CompiledCodeInfo = gate;
    f.mb.xe.jit_data.CompiledCodeFlags = 1;
    register_committed_code0(f.cc, &f.mb, f.code, f.code + 63, nullptr, nullptr, nullptr, 0, nullptr);
}

TEST_F(Memory, DelayedFreeWaitsForTheSecondGeneration)
{
    static JITnccb gate;
    FakeMethod f;
    compile_fake(f, &gate);
    void *class_rec = jit_mem_alloc(24, NCCB);
    int registered = n_mtd_code;

    jit_mem_delayed_free1(f.code);
    jit_mem_delayed_free2(class_rec);
    EXPECT_TRUE(f.cc->m & CC_DELAYED_FREE);
    // Generation 1 only: allocations do not free it.
    void *p = jit_mem_alloc(8, Dbg);
    jit_mem_free(p);
    EXPECT_EQ(search_committed_code0(f.code + 10), f.cc);
    EXPECT_EQ(jit_mem_complete_delayed_free(), 0u);

    jit_commit_delayed_free();
    // A second thread finding completion busy returns at once.
    globalAnchor.dual_buf.completing = 1;
    EXPECT_EQ(jit_mem_complete_delayed_free(), 0u);
    globalAnchor.dual_buf.completing = 0;

    size_t expected = jit_mem_block_size(f.list) + jit_mem_block_size(f.list->_next) + jit_mem_block_size(class_rec);
    EXPECT_EQ(jit_mem_complete_delayed_free(), expected);
    EXPECT_EQ(search_committed_code0(f.code + 10), nullptr);
    EXPECT_EQ(n_mtd_code, registered - 1);
    // The method was unloaded: its block is left alone.
    EXPECT_EQ(f.mb.xe.jit_data.CompiledCode, f.code);
    EXPECT_EQ(f.mb.member.access, ACC_COMPILED_CODE);
    MemCensus after = check_memory_invariants();
    EXPECT_EQ(after.free_bytes, before.free_bytes);
}

TEST_F(Memory, CommitKeepsAWaitingGenerationZero)
{
    static JITnccb gate;
    FakeMethod a, b;
    compile_fake(a, &gate);
    compile_fake(b, &gate);
    jit_mem_delayed_free1(a.code);
    jit_commit_delayed_free();          // a -> generation 0
    jit_mem_delayed_free1(b.code);
    jit_commit_delayed_free();          // generation 0 busy: b stays in generation 1
    void *p = jit_mem_alloc(8, Dbg);    // completes generation 0 (a)
    jit_mem_free(p);
    EXPECT_EQ(search_committed_code0(a.code), nullptr);
    EXPECT_EQ(search_committed_code0(b.code), b.cc);
    jit_commit_delayed_free();
    EXPECT_GT(jit_mem_complete_delayed_free(), 0u);
    EXPECT_EQ(search_committed_code0(b.code), nullptr);
}

}  // namespace
