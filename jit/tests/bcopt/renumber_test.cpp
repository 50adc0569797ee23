// Block renumbering on the tables the real front end builds: runs of new blocks placed before
// and after their anchors, unreachable blocks dropped with the indices that named them mapped
// to a kept neighbour, trailing no-operations dropped, subroutine lists compacted.
#include "bcopt_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

struct FrontEnd {
    Compilation c;
    explicit FrontEnd(MethodBlock *mb) : c(mb)
    {
        vm_host_use_options("NALL", mb, &c.crinfo);
        EXPECT_EQ(JITTraverseByteCode(&c.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
    }
    MinfoT *m() { return &c.minfo; }
};

// Appends k empty blocks in front of the pseudo terminal, as passes that insert blocks do.
std::vector<BBattrT *> append_blocks(MinfoT *m, int k)
{
    bool_t regenerate = FALSE;
    table_expansion(m, k, 0, 0, 0, 0, 0, FALSE, &regenerate);
    EXPECT_TRUE(regenerate);
    BBattrT *term = m->bb_table[m->n_bb - 1];
    int32_t at = m->n_bb - 1;
    std::vector<BBattrT *> made;
    for (int i = 0; i < k; i++) {
        BBattrT *bb = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(BBattrT)));
        memset(bb, 0, sizeof(BBattrT));
        bb->bb_id = at + i;
        bb->try_region_no = -1;
        m->bb_table[at + i] = bb;
        made.push_back(bb);
    }
    relink_terminal_link(m, term, at + k);
    m->n_bb += k;
    return made;
}

CattrT nop(MinfoT *m)
{
    CattrT ca = static_cast<CattrT>(jit_wmem_alloc(TRUE, m->wsid, sizeof(codeattribute)));
    memset(ca, 0, sizeof(codeattribute));
    ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    return ca;
}

void expect_positions(MinfoT *m)
{
    for (int32_t b = 0; b < m->n_bb; b++)
        EXPECT_EQ(m->bb_table[b]->bb_id, b) << b;
}

} // namespace

// cond: B1 (test, jumps to B3), B2 (return), B3 (return). A run inserted before B2 and two runs
// after it (recorded out of order) land around B2 in the order of their first blocks.
TEST_F(BcoptTest, RunsAroundOneAnchor)
{
    FrontEnd fe(method("bo/Shapes", "cond"));
    MinfoT *m = fe.m();
    ASSERT_EQ(m->n_bb, 5);
    BBattrT *b1 = m->bb_table[1], *b2 = m->bb_table[2], *b3 = m->bb_table[3], *term = m->bb_table[4];
    ASSERT_EQ(Get_OPC(last_code_bbattr(b1)), (uint32_t)OPC_ICMP1);
    ASSERT_EQ((int32_t)last_code_bbattr(b1)->e.ext_attr, 3);
    std::vector<BBattrT *> n = append_blocks(m, 3);   // indices 4, 5, 6; the terminal at 7
    ASSERT_TRUE(gen_cins_info(m, 2, 4, 4, TRUE));
    ASSERT_TRUE(gen_cins_info(m, 2, 6, 6, FALSE));
    ASSERT_TRUE(gen_cins_info(m, 2, 5, 5, FALSE));
    EXPECT_EQ(m->cins_list->top_bb, 5);   // newest first until sorted

    ASSERT_TRUE(bb_renumbering(m, FALSE));
    std::vector<BBattrT *> order(m->bb_table, m->bb_table + m->n_bb);
    std::vector<BBattrT *> expected = {m->bb_table[0], b1, n[0], b2, n[1], n[2], b3, term};
    EXPECT_EQ(order, expected);
    expect_positions(m);
    EXPECT_EQ(m->cins_list, nullptr);
    // the jump and the terminal's predecessors follow their blocks
    EXPECT_EQ((int32_t)last_code_bbattr(b1)->e.ext_attr, 6);
    EXPECT_EQ(b1->fwd_entry[0], 3);
    EXPECT_EQ(b1->fwd_entry[1], 6);
    std::vector<int32_t> preds(term->fwd_entry, term->fwd_entry + term->n_bwd_entry);
    std::sort(preds.begin(), preds.end());
    EXPECT_EQ(preds, (std::vector<int32_t>{3, 6}));
}

TEST_F(BcoptTest, SortOfPendingInsertions)
{
    FrontEnd fe(method("bo/Shapes", "cond"));
    MinfoT *m = fe.m();
    append_blocks(m, 5);   // 4 .. 8
    struct {
        int32_t pred, top, bot;
        bool_t mode;
    } recorded[] = {{3, 8, 8, FALSE}, {2, 7, 7, FALSE}, {2, 6, 6, TRUE}, {1, 5, 5, FALSE}, {2, 4, 4, TRUE}};
    for (auto &r : recorded)
        ASSERT_TRUE(gen_cins_info(m, r.pred, r.top, r.bot, r.mode));
    EXPECT_EQ(sort_cins_list_and_get_first_insert_bbid(m), 4);
    std::vector<int32_t> tops;
    for (CinfoT *c = m->cins_list; c != nullptr; c = c->next)
        tops.push_back(c->top_bb);
    EXPECT_EQ(tops, (std::vector<int32_t>{5, 4, 6, 7, 8}));
}

// guarded: the handler block made unreachable leaves the table; the catch frame that named it
// names the block kept just before it.
TEST_F(BcoptTest, UnreachableHandlerMapsToItsNeighbour)
{
    FrontEnd fe(method("bo/Shapes", "guarded"));
    MinfoT *m = fe.m();
    ASSERT_EQ(m->n_exception_handler_entry, 1);
    BBattrT *bb0 = m->bb_table[0];
    int32_t h = bb0->fwd_entry[1];
    ASSERT_EQ((int32_t)m->exception_handler_table[0].handler_pc, h);
    BBattrT *before_h = m->bb_table[h - 1];
    BBattrT *term = m->bb_table[m->n_bb - 1];
    // detach the handler: no entry edge, no successors, out of the terminal's predecessors
    bb0->n_fwd_entry = 1;
    m->bb_table[h]->attr |= BBATTR_UNREACHABLE_CODE;
    m->bb_table[h]->n_fwd_entry = 0;
    for (int32_t i = 0; i < term->n_bwd_entry; i++)
        if (term->fwd_entry[i] == h)
            term->fwd_entry[i--] = term->fwd_entry[--term->n_bwd_entry];
    int32_t n_bb = m->n_bb;

    ASSERT_TRUE(bb_renumbering(m, FALSE));
    EXPECT_EQ(m->n_bb, n_bb - 1);
    expect_positions(m);
    for (int32_t b = 0; b < m->n_bb; b++)
        EXPECT_FALSE(Is_unreach_bbattr(m->bb_table[b])) << b;
    EXPECT_EQ((int32_t)m->exception_handler_table[0].handler_pc, before_h->bb_id);
}

// Trailing no-operations go, down to one instruction; the method's count follows.
TEST_F(BcoptTest, TrailingNoOperationsAreDropped)
{
    FrontEnd fe(method("bo/Shapes", "cond"));
    MinfoT *m = fe.m();
    BBattrT *b1 = m->bb_table[1], *b2 = m->bb_table[2];
    uint32_t n1 = b1->n_code;
    CattrT jump = last_code_bbattr(b1);
    // three no-operations after the jump of B1
    CattrT *t = static_cast<CattrT *>(jit_wmem_alloc(TRUE, m->wsid, (n1 + 3) * sizeof(CattrT)));
    memcpy(t, b1->ca_table, n1 * sizeof(CattrT));
    for (uint32_t i = 0; i < 3; i++)
        t[n1 + i] = nop(m);
    b1->ca_table = t;
    b1->n_code = b1->ca_table_size = n1 + 3;
    // B2 holds only no-operations
    CattrT *t2 = static_cast<CattrT *>(jit_wmem_alloc(TRUE, m->wsid, 2 * sizeof(CattrT)));
    t2[0] = nop(m);
    t2[1] = nop(m);
    int32_t n_code = m->n_code - (int32_t)b2->n_code + 5;
    b2->ca_table = t2;
    b2->n_code = b2->ca_table_size = 2;
    m->n_code = n_code;

    ASSERT_TRUE(bb_renumbering(m, FALSE));
    EXPECT_EQ(b1->n_code, n1);
    EXPECT_EQ(last_code_bbattr(b1), jump);
    EXPECT_EQ(b2->n_code, 1u);
    EXPECT_EQ(m->n_code, n_code - 4);
}

// twice: a subroutine's own list with an unreachable block in the middle keeps the others, in
// order; so does its caller list while it is valid.
TEST_F(BcoptTest, SubroutineListsAreCompacted)
{
    FrontEnd fe(method("bo/BoSub", "twice"));
    MinfoT *m = fe.m();
    ASSERT_EQ(m->n_jsr_entry, 1);
    BBattrT *term = m->bb_table[m->n_bb - 1];
    std::vector<BBattrT *> dead = append_blocks(m, 1);
    dead[0]->attr |= BBATTR_UNREACHABLE_CODE;
    int32_t d = dead[0]->bb_id;
    BBattrT *a = m->bb_table[1], *b = m->bb_table[2], *c = m->bb_table[3];
    JSRinfoT *js = &m->jsr_entry[0];
    BBidxT list[] = {1, d, 3};
    BBidxT callers[] = {d, 1, 2};
    js->dfs_list = list;
    js->n_dfs_list = 3;
    js->bwd_entry = callers;
    js->n_bwd_entry = 3;
    m->method_attrib |= MATTR_JSR_BWD_INITIALIZED;

    ASSERT_TRUE(bb_renumbering(m, FALSE));
    expect_positions(m);
    EXPECT_EQ(term->bb_id, m->n_bb - 1);
    ASSERT_EQ(js->n_dfs_list, 2);
    EXPECT_EQ(js->dfs_list[0], a->bb_id);
    EXPECT_EQ(js->dfs_list[1], c->bb_id);
    ASSERT_EQ(js->n_bwd_entry, 2);
    EXPECT_EQ(js->bwd_entry[0], a->bb_id);
    EXPECT_EQ(js->bwd_entry[1], b->bb_id);
    js->dfs_list = js->bwd_entry = nullptr;
}

// A loop level loses its unreachable blocks; its bounds come from the blocks that stay, and the
// indices it keeps follow their blocks.
TEST_F(BcoptTest, LoopLevelsFollowTheRenumbering)
{
    FrontEnd fe(method("bo/Shapes", "cond"));
    MinfoT *m = fe.m();
    ASSERT_EQ(m->n_bb, 5);
    BBattrT *b2 = m->bb_table[2], *b3 = m->bb_table[3];
    std::vector<BBattrT *> n = append_blocks(m, 2);   // 4 (reachable, placed after B1), 5 (dead)
    n[1]->attr |= BBATTR_UNREACHABLE_CODE;
    ASSERT_TRUE(gen_cins_info(m, 1, 4, 4, FALSE));
    // one valid loop of one level over B2, B3, the new block and the dead one (its bottom)
    LattrT level{};
    BBattrT *blocks[] = {b2, b3, n[0], n[1]};
    level.bb_table = blocks;
    level.n_bb = level.bb_table_size = 4;
    level.top_index = 2;
    level.ent_index = 3;
    level.bot_index = 5;
    LattrT *levels[] = {&level};
    LinfoT loop{};
    loop.nest_level = 1;
    loop.inner = levels;
    loop.outer = &level;
    LinfoT *table[] = {&loop};
    m->loop_table = table;
    m->n_loops = m->loop_table_size = 1;

    ASSERT_TRUE(bb_renumbering(m, FALSE));
    expect_positions(m);
    // new order: 0, B1, N, B2, B3, terminal
    EXPECT_EQ(n[0]->bb_id, 2);
    EXPECT_EQ(level.n_bb, 3);
    for (int32_t k = 0; k < level.n_bb; k++)
        EXPECT_NE(level.bb_table[k], n[1]);
    EXPECT_EQ(level.top_index, 2);     // the new block now lies before B2
    EXPECT_EQ(level.ent_index, b3->bb_id);
    EXPECT_EQ(level.bot_index, b3->bb_id);
    m->loop_table = nullptr;
    m->n_loops = 0;
}
