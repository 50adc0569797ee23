// Work pools: growth at the piece boundary, reuse after clear, reset, the pool list, the
// null-pool message and the exit to the compile loop on exhaustion.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "committed_code.h"
#include "fake_vm.h"
#include "jit_execenv.h"
#include "jit_hist.h"
#include "jit_mem.h"
#include "jit_options.h"
#include "jit_wmem.h"
#include "mem_check.h"

namespace {

class Pools : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_vm_start_compiler();
        memset(&rec, 0, sizeof(rec));
        EE2JITEE(fake_vm_ee())->privateInfo = &rec;
        before = check_memory_invariants();
    }
    void TearDown() override
    {
        jit_wmem_free_all();
        EE2JITEE(fake_vm_ee())->privateInfo = nullptr;
        globalAnchor.setFIXB = FALSE;
        remove_new_work_bufs();
        MemCensus after = check_memory_invariants();
        EXPECT_EQ(after.reserved_blocks, before.reserved_blocks);
    }

    static int pieces(MEM_CTR_ID_T wpc)
    {
        int n = 0;
        for (w_pool *p = wpc->top; p; p = p->next)
            n++;
        return n;
    }

    jit_ee_tmp_ext_t rec;
    MemCensus before;
};

TEST_F(Pools, GrowthAtThePieceBoundary)
{
    MEM_CTR_ID_T wpc = jit_wmem_init(0, FALSE);
    ASSERT_NE(wpc, nullptr);
    EXPECT_EQ(wpc->num, 1u);
    EXPECT_EQ(wpc->top->size, JIT_WMEM_PIECE_SIZE);
    char *a = static_cast<char *>(jit_wmem_alloc(FALSE, wpc, 1));
    char *b = static_cast<char *>(jit_wmem_alloc(FALSE, wpc, 5));
    EXPECT_EQ(b, a + 4);   // 4-byte steps
    char *c = static_cast<char *>(jit_wmem_alloc(FALSE, wpc, JIT_WMEM_PIECE_SIZE - 12));
    EXPECT_EQ(c, b + 8);   // exactly fills the first piece
    EXPECT_EQ(wpc->num, 1u);
    char *d = static_cast<char *>(jit_wmem_alloc(FALSE, wpc, 4));
    EXPECT_EQ(wpc->num, 2u);
    EXPECT_EQ(d, reinterpret_cast<char *>(wpc->last + 1));
    EXPECT_EQ(wpc->last->size, JIT_WMEM_PIECE_SIZE);
    // 16377 bytes -> 16380: a piece of the request's size, not the default.
    jit_wmem_alloc(FALSE, wpc, 16377);
    EXPECT_EQ(wpc->num, 3u);
    EXPECT_EQ(wpc->last->size, 16380u);
    // A larger request after that takes the last piece's size when it is larger.
    jit_wmem_alloc(FALSE, wpc, 16400);
    EXPECT_EQ(wpc->last->size, 16400u);
    jit_wmem_alloc(FALSE, wpc, 16384);
    EXPECT_EQ(wpc->last->size, 16400u);
    EXPECT_EQ(jit_wmem_alloc(FALSE, wpc, 0), nullptr);
    check_memory_invariants();
}

TEST_F(Pools, ClearReusesPiecesAndDropsSmallOnes)
{
    MEM_CTR_ID_T wpc = jit_wmem_init(0, FALSE);
    jit_wmem_alloc(FALSE, wpc, JIT_WMEM_PIECE_SIZE);
    jit_wmem_alloc(FALSE, wpc, JIT_WMEM_PIECE_SIZE);
    jit_wmem_alloc(FALSE, wpc, 20000);
    ASSERT_EQ(pieces(wpc), 3);
    w_pool *p1 = wpc->top, *p3 = p1->next->next;
    jit_wmem_clear(wpc);
    EXPECT_EQ(pieces(wpc), 3);
    EXPECT_EQ(jit_wmem_alloc(FALSE, wpc, 100), reinterpret_cast<char *>(p1 + 1));
    // 18000 does not fit the rest of piece 1; piece 2 (16376) is too small and is freed,
    // piece 3 (20000) is reused.
    EXPECT_EQ(jit_wmem_alloc(FALSE, wpc, 18000), reinterpret_cast<char *>(p3 + 1));
    EXPECT_EQ(pieces(wpc), 2);
    EXPECT_EQ(wpc->num, 2u);
    EXPECT_EQ(wpc->last, p3);
    check_memory_invariants();
}

TEST_F(Pools, ResetKeepsOnlyTheFirstPiece)
{
    MEM_CTR_ID_T wpc = jit_wmem_init(100, FALSE);
    EXPECT_EQ(wpc->top->size, 100u);
    for (int i = 0; i < 5; i++)
        jit_wmem_alloc(FALSE, wpc, 3000);
    EXPECT_GT(pieces(wpc), 1);
    jit_wmem_reset(wpc);
    EXPECT_EQ(pieces(wpc), 1);
    EXPECT_EQ(wpc->num, 1u);
    EXPECT_EQ(wpc->last, wpc->top);
    EXPECT_EQ(wpc->current, reinterpret_cast<char *>(wpc->top + 1));
    EXPECT_EQ(jit_wmem_alloc(FALSE, wpc, 8), reinterpret_cast<char *>(wpc->top + 1));
}

// Zero-filled pieces: bytes written before a reset come back as zeros, a size of 0 still takes
// a 4-byte piece, and a missing pool answers null without leaving.
TEST_F(Pools, ZeroFilledPiecesOverReusedMemory)
{
    MEM_CTR_ID_T wpc = jit_wmem_init(0, FALSE);
    // Sizes, and whether the piece follows the one before in the first (reused) piece.
    const struct {
        size_t n;
        bool in_first_piece;
    } rows[] = {{1, true}, {4, true}, {7, true}, {64, true}, {5000, true}, {JIT_WMEM_PIECE_SIZE + 40, false}};
    for (auto &r : rows)
        memset(jit_wmem_alloc(FALSE, wpc, r.n), 0xAB, r.n);
    jit_wmem_reset(wpc);
    char *expect = reinterpret_cast<char *>(wpc->top + 1);
    for (auto &r : rows) {
        char *p = static_cast<char *>(jit_wmem_zalloc(wpc, r.n));
        ASSERT_NE(p, nullptr) << r.n;
        if (r.in_first_piece) {
            EXPECT_EQ(p, expect) << r.n << ": the reset pool's memory is handed out again";
        }
        expect = p + ((r.n + 3) & ~size_t{3});
        for (size_t i = 0; i < r.n; i++)
            ASSERT_EQ(p[i], 0) << r.n << " byte " << i;
    }
    char *a = static_cast<char *>(jit_wmem_zalloc(wpc, 0));
    char *b = static_cast<char *>(jit_wmem_zalloc(wpc, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a + 4);
    EXPECT_EQ(jit_wmem_zalloc(nullptr, 16), nullptr);
}

TEST_F(Pools, ThreadPoolListAndFreeAll)
{
    MEM_CTR_ID_T a = jit_wmem_init(0, FALSE), b = jit_wmem_init(0, FALSE), c = jit_wmem_init(0, FALSE);
    EXPECT_EQ(rec.wpcb_list, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->next, a);
    jit_wmem_free(b);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    jit_wmem_free(c);
    EXPECT_EQ(rec.wpcb_list, a);
    EXPECT_EQ(a->prev, nullptr);
    jit_wmem_init(0, FALSE);
    jit_wmem_free_all();
    EXPECT_EQ(rec.wpcb_list, nullptr);
}

TEST_F(Pools, ExhaustionLeavesToTheCompileLoop)
{
    MEM_CTR_ID_T wpc = jit_wmem_init(0, FALSE);
    jmp_buf env;
    rec.p_env = &env;
    volatile int reached = 0;
    int value = setjmp(env);
    if (value == 0) {
        // No piece can be made for this: the call never returns, whatever doLongJump says.
        jit_wmem_alloc(FALSE, wpc, 0x7FFF8000u);
        reached = 1;
    }
    EXPECT_EQ(value, -1);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(rec.wpcb_list, wpc);   // still listed for the clean-up
}

TEST_F(Pools, NullPoolWritesTheHistoryLineOnlyWithCompiling)
{
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    hist_fp = fp;
    jit_options_discard();
    EXPECT_EQ(jit_wmem_alloc(FALSE, nullptr, 12), nullptr);
    setCompileOptions("COMPILING");
    EXPECT_EQ(jit_wmem_alloc(FALSE, nullptr, 24), nullptr);
    jmp_buf env;
    rec.p_env = &env;
    int value = setjmp(env);
    if (value == 0)
        jit_wmem_alloc(TRUE, nullptr, 36);
    EXPECT_EQ(value, -1);
    hist_fp = nullptr;
    rewind(fp);
    char buf[256] = {0};
    size_t n = fread(buf, 1, sizeof(buf) - 1, fp);
    fclose(fp);
    EXPECT_EQ(std::string(buf, n),
              "JIT ERROR: Out of memory in jit_wmem_alloc (24)\n"
              "JIT ERROR: Out of memory in jit_wmem_alloc (36)\n");
    jit_options_discard();
}

TEST_F(Pools, FixbFillsPoolBlocks)
{
    globalAnchor.setFIXB = TRUE;
    MEM_CTR_ID_T wpc = jit_wmem_init(0, FALSE);
    uint8_t *p = static_cast<uint8_t *>(jit_wmem_alloc(FALSE, wpc, 40));
    for (int i = 0; i < 40; i++)
        ASSERT_EQ(p[i], 0xCC);
}

TEST_F(Pools, CleanUpPopsFramesAndDeregistersTheirRanges)
{
    static MethodBlock callee1, callee2;
    static committed_code cc1, cc2;
    static jitframe root_jf, jf1, jf2;
    static jit_last_frame root, f1, f2;
    register_committed_code0(&cc1, &callee1, &callee1, &callee1, nullptr, nullptr, nullptr, 0, nullptr);
    register_committed_code0(&cc2, &callee2, &callee2, &callee2, nullptr, nullptr, nullptr, 0, nullptr);
    jf1.lastpc = &callee1;
    jf2.lastpc = &callee2;
    root.jitf = reinterpret_cast<uintptr_t>(&root_jf) | 1;
    f1 = {&root, reinterpret_cast<uintptr_t>(&jf1) | 1, 0, 0};
    f2 = {&f1, reinterpret_cast<uintptr_t>(&jf2) | 1, 0, 0};
    JITEE *jee = EE2JITEE(fake_vm_ee());
    jee->last_frame = &f2;
    rec.p_dummy_frame = &root;
    jit_wmem_init(0, FALSE);
    jit_wmem_init(0, FALSE);
    jit_wmem_clean_after_compilation(fake_vm_ee());
    EXPECT_EQ(jee->last_frame, &root);
    EXPECT_EQ(search_committed_code0(&callee1), nullptr);
    EXPECT_EQ(search_committed_code0(&callee2), nullptr);
    EXPECT_EQ(rec.wpcb_list, nullptr);
    jee->last_frame = nullptr;
}

}  // namespace
