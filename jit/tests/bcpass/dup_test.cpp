// Copies of a callee's blocks for an inlined body, on blocks built here: every number moved by
// its offset, returns turned into jumps to the return block (or kept, with the copy linked to
// the pseudo terminal), athrow and jumps to the callee's terminal left alone, unreachable blocks
// copied empty, and the table helpers that shift tables within themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "jit_frontend.h"
#include "vm_host.h"

namespace {

// Built on the host machine's compile state, as the inliner runs inside a compilation.
struct Dup : VmHostTest<Dup> {
    static constexpr const char *classpath = BCPASS_CLASSPATH;
    static constexpr bool inlining_settings = false;
    static constexpr bool with_frame = false;
    MinfoT minfo{};
    std::vector<BBattrT *> table = std::vector<BBattrT *>(64, nullptr);
    std::vector<codeattribute> recs = std::vector<codeattribute>(64);
    size_t used = 0;
    BBattrT src{}, invoke_bb{}, return_bb{}, term{};
    std::vector<BBidxT> term_links = std::vector<BBidxT>(8, 0);
    BBidxT src_succ[2] = {0, 0};
    CattrT src_codes[8] = {};

    // The source method's pseudo terminal is block 3; the copy goes to blocks from 10 on.
    static constexpr int SRC_TERM = 3, BB_OFFSET = 10, LVAR_OFFSET = 4, JSR_OFFSET = 2, SYNC_OFFSET = 5;
    static constexpr int16_t SF_OFFSET = 7;

    void SetUp() override
    {
        VmHostTest<Dup>::SetUp();
        minfo.wsid = jit_wmem_init(0, FALSE);
        minfo.bb_table = table.data();
        return_bb.bb_id = 20;
        term.bb_id = 30;
        term.fwd_entry = term_links.data();
        term.n_bwd_entry = 1;
        term_links[0] = 29;
        src.bb_id = 1;
        src.try_region_no = -1;
        src.rsfs_idx = SF_SUPPL_NOT_SET;
        src.n_bwd_entry = 1;
        src.mb = reinterpret_cast<MethodBlock *>(0x1234);
        src.fwd_entry = src_succ;
        src.ca_table = src_codes;
    }

    CattrT rec(uint32_t attr, uint16_t idx1 = 0, uintptr_t e = 0)
    {
        CattrT ca = &recs[used++];
        clear_cattr(ca, 40);
        ca->attr = attr;
        ca->u.h.idx1 = idx1;
        ca->e.ext_attr = e;
        return ca;
    }
    void source(std::vector<CattrT> codes, std::vector<BBidxT> succ)
    {
        src.n_code = src.ca_table_size = (uint32_t)codes.size();
        for (size_t i = 0; i < codes.size(); i++)
            src_codes[i] = codes[i];
        src.n_fwd_entry = (int32_t)succ.size();
        for (size_t i = 0; i < succ.size(); i++)
            src_succ[i] = succ[i];
    }
    BBattrT *copy(int bb_index, BBattrT *ret)
    {
        return duplicate_a_bbattr_for_inlining(bb_index, &src, BB_OFFSET, LVAR_OFFSET, JSR_OFFSET, SYNC_OFFSET,
                                               SF_OFFSET, &invoke_bb, ret, &term, SRC_TERM, &minfo);
    }
};

// iload 1; ireturn copied into an inlined body: the local moves, the return becomes a return jump
// whose stack base is the copy of the first block (this very block), the return block gets a
// predecessor; copied without a return block the return stays and the terminal links the copy.
TEST_F(Dup, ReturnBecomesReturnJump)
{
    CattrT load = rec(OPC_ILOAD, 1), ret = rec(OPC_IRETURN);
    ret->info_offset = 0;
    source({load, ret}, {SRC_TERM});
    BBattrT *bb = copy(BB_OFFSET + 1, &return_bb);
    ASSERT_EQ(bb->n_code, 2u);
    EXPECT_NE(bb->ca_table[0], load);
    EXPECT_EQ(bb->ca_table[0]->u.h.idx1, 1 + LVAR_OFFSET);
    EXPECT_EQ(load->u.h.idx1, 1) << "the source stays as it was";
    CattrT jump = bb->ca_table[1];
    EXPECT_EQ(Get_OPC(jump), (uint32_t)OPC_GOTO);
    EXPECT_EQ(Get_OTHERS_OP(jump), (uint32_t)IRETURN_GOTO);
    EXPECT_EQ(jump->e.ext_attr, 20u);
    EXPECT_EQ(jump->u.sindex, BB_OFFSET + 1);
    EXPECT_EQ(jump->q.uraquad.u1.s1.data19.pc, -1);
    EXPECT_EQ(jump->info_offset, 0);
    ASSERT_EQ(bb->n_fwd_entry, 1);
    EXPECT_EQ(bb->fwd_entry[0], 20);
    EXPECT_EQ(return_bb.n_bwd_entry, 1);
    EXPECT_TRUE(bb->attr & BBATTR_INLINE_STACK_BASE);
    EXPECT_EQ(term.n_bwd_entry, 1);
    EXPECT_EQ(bb->rsfs_idx, SF_SUPPL_NOT_SET);
    EXPECT_EQ(bb->mb, src.mb);
    EXPECT_EQ(bb->try_region_no, -1);

    BBattrT *kept = copy(BB_OFFSET + 1, nullptr);
    EXPECT_EQ(Get_OPC(kept->ca_table[1]), (uint32_t)OPC_IRETURN);
    EXPECT_EQ(kept->fwd_entry[0], 30);
    ASSERT_EQ(term.n_bwd_entry, 2);
    EXPECT_EQ(term_links[1], BB_OFFSET + 1);
    EXPECT_FALSE(kept->attr & BBATTR_INLINE_STACK_BASE);
}

// athrow and ret leave through the terminal even in an inlined body; a plain return becomes a
// jump of kind RETURN_GOTO.
TEST_F(Dup, ExitsByKind)
{
    struct Case {
        uint32_t attr;
        bool to_terminal;
        uint32_t last_opc, last_kind;
    } cases[] = {
        {OPC_ATHROW, true, OPC_ATHROW, 0},
        {OPC_OTHER | (OTHERS_OP_RET << 16), true, OPC_OTHER, OTHERS_OP_RET},
        {OPC_OTHER | (OTHERS_OP_RETURN << 16), false, OPC_GOTO, RETURN_GOTO},
        {OPC_ARETURN, false, OPC_GOTO, ARETURN_GOTO},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.attr);
        int32_t links = term.n_bwd_entry, preds = return_bb.n_bwd_entry;
        source({rec(k.attr, 2)}, {SRC_TERM});
        BBattrT *bb = copy(BB_OFFSET + 1, &return_bb);
        EXPECT_EQ(bb->fwd_entry[0], k.to_terminal ? 30 : 20);
        EXPECT_EQ(term.n_bwd_entry, links + (k.to_terminal ? 1 : 0));
        EXPECT_EQ(return_bb.n_bwd_entry, preds + (k.to_terminal ? 0 : 1));
        EXPECT_EQ(Get_OPC(bb->ca_table[0]), k.last_opc);
        EXPECT_EQ(Get_OTHERS_OP(bb->ca_table[0]), k.last_kind);
        if (k.last_kind == OTHERS_OP_RET && k.last_opc == OPC_OTHER) {
            EXPECT_EQ(bb->ca_table[0]->u.h.idx1, 2 + LVAR_OFFSET) << "ret reads a moved local";
        }
    }
}

// Block, subroutine, monitor and local numbers of each kind of record move by their offsets; a
// jump to the callee's terminal keeps its target; a return jump already in the callee moves its
// stack base and marks that block, which is already in the table.
TEST_F(Dup, Renumbering)
{
    CattrT cmp = rec(OPC_ICMP1, JMP_EQ, 2);
    CattrT jsr = rec(OPC_JSR, 0, 2);
    jsr->u.sindex = 1;
    CattrT sync = rec(OPC_SYNCENTER | (1u << 16), 3, 6);
    sync->u.h.idx2 = 1;
    CattrT eload = rec(OPC_ELOAD);
    eload->u.h.idx2 = 2;
    CattrT to_term = rec(OPC_GOTO, 0, SRC_TERM);
    source({cmp, jsr, sync, eload, to_term}, {2, SRC_TERM});
    BBattrT *bb = copy(BB_OFFSET + 1, nullptr);
    EXPECT_EQ(bb->ca_table[0]->e.ext_attr, (uintptr_t)(2 + BB_OFFSET));
    EXPECT_EQ(bb->ca_table[1]->u.sindex, 1 + JSR_OFFSET);
    EXPECT_EQ(bb->ca_table[1]->e.ext_attr, (uintptr_t)(2 + BB_OFFSET));
    EXPECT_EQ(bb->ca_table[2]->u.h.idx1, 3 + SYNC_OFFSET);
    EXPECT_EQ(bb->ca_table[2]->u.h.idx2, 1 + LVAR_OFFSET);
    EXPECT_EQ(bb->ca_table[2]->e.ext_attr, (uintptr_t)(6 + LVAR_OFFSET));
    EXPECT_EQ(bb->ca_table[3]->u.h.idx2, 2 + LVAR_OFFSET);
    EXPECT_EQ(bb->ca_table[4]->e.ext_attr, (uintptr_t)SRC_TERM) << "a jump to the callee's terminal";
    EXPECT_EQ(bb->fwd_entry[0], 2 + BB_OFFSET);
    EXPECT_EQ(bb->fwd_entry[1], 30);

    BBattrT first{};
    first.bb_id = BB_OFFSET + 1;
    table[BB_OFFSET + 1] = &first;
    CattrT back = rec(OPC_GOTO | (LRETURN_GOTO << 16), 0, 2);
    back->u.sindex = 1;
    source({back}, {2});
    src.bb_id = 2;
    BBattrT *second = copy(BB_OFFSET + 2, nullptr);
    EXPECT_EQ(second->ca_table[0]->e.ext_attr, (uintptr_t)(2 + BB_OFFSET));
    EXPECT_EQ(second->ca_table[0]->u.sindex, 1 + BB_OFFSET);
    EXPECT_TRUE(first.attr & BBATTR_INLINE_STACK_BASE);
    EXPECT_FALSE(second->attr & BBATTR_INLINE_STACK_BASE);
}

// An unreachable source block gives an unreachable copy without code, successors or method; the
// call block's loop, handler and try bits pass to the copy, its other bits do not.
TEST_F(Dup, UnreachableAndInheritedBits)
{
    src.attr = BBATTR_UNREACHABLE_CODE;
    src.n_code = 0;
    src.n_fwd_entry = 0;
    invoke_bb.attr = BBATTR_WITHIN_LOOP | BBATTR_IN_TRY | BBATTR_HAS_INVOCATIONS | BBATTR_PRIOR_JUMP_PATH;
    BBattrT *bb = copy(BB_OFFSET + 1, &return_bb);
    EXPECT_EQ(bb->attr, BBATTR_UNREACHABLE_CODE | BBATTR_WITHIN_LOOP | BBATTR_IN_TRY);
    EXPECT_EQ(bb->n_code, 0u);
    EXPECT_EQ(bb->ca_table, nullptr);
    EXPECT_EQ(bb->n_fwd_entry, 0);
    EXPECT_EQ(bb->mb, nullptr);
    EXPECT_EQ(bb->bb_id, BB_OFFSET + 1);
    EXPECT_EQ(return_bb.n_bwd_entry, 0);
}

// Inlined-frame indices move only when the method has such records and the index is one of
// them; a constant table is copied, not shared.
TEST_F(Dup, FrameIndicesAndConstantTables)
{
    minfo.method_attrib |= MATTR_SYNCHRONIZED_FRAMES;
    minfo.n_sf_supplement_info = 3;
    src.rsfs_idx = 2;
    int32_t values[3] = {7, -8, 9};
    CattrT in_range = rec(OPC_ILOAD, 0), beyond = rec(OPC_ILOAD, 0);
    in_range->info_offset = 1;
    beyond->info_offset = 5;
    CattrT ldc = rec(OPC_LDCTABLE | (10u << 16), 3, (uintptr_t)values);
    source({in_range, beyond, ldc, rec(OPC_GOTO, 0, 2)}, {2});
    BBattrT *bb = copy(BB_OFFSET + 1, nullptr);
    EXPECT_EQ(bb->rsfs_idx, 2 + SF_OFFSET);
    EXPECT_EQ(bb->ca_table[0]->info_offset, 1 + SF_OFFSET);
    EXPECT_EQ(bb->ca_table[1]->info_offset, 5);
    const int32_t *copied = reinterpret_cast<const int32_t *>(bb->ca_table[2]->e.ext_attr);
    EXPECT_NE(copied, values);
    EXPECT_EQ(memcmp(copied, values, sizeof values), 0);
}

// Tables shift up by one within themselves without losing an entry; records become
// no-operations in place.
TEST_F(Dup, TableHelpers)
{
    CattrT t[6];
    for (int i = 0; i < 5; i++)
        t[i] = rec(OPC_ICONST, (uint16_t)i);
    t[5] = nullptr;
    CattrT before[5];
    memcpy(before, t, sizeof before);
    catbl_ncopy(t + 1, t, 5);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(t[i + 1], before[i]);

    CattrT r[4];
    for (int i = 0; i < 4; i++)
        r[i] = rec(OPC_ILOAD, (uint16_t)(10 + i));
    codeattr_ncopy(r + 1, r, 3);
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(r[i]->u.h.idx1, 10 + i - 1);
    EXPECT_EQ(r[0]->u.h.idx1, 10);
    codeattr_ncopy(r, r + 1, 0);

    CattrT fresh[2];
    catbl_ncopy_with_allocation(fresh, r, 2, &minfo);
    EXPECT_NE(fresh[0], r[0]);
    EXPECT_EQ(fresh[1]->u.h.idx1, r[1]->u.h.idx1);

    BBattrT b{};
    b.ca_table = r;
    b.n_code = 4;
    fill_nop_in_bb(&b, 1, 2);
    for (int i = 1; i <= 2; i++) {
        EXPECT_EQ(r[i]->attr, 0x50000u);
        EXPECT_EQ(r[i]->u.h.idx1, 0);
        EXPECT_EQ(r[i]->q.uraquad.u1.s1.data19.pc, -1);
    }
    EXPECT_EQ(Get_OPC(r[3]), (uint32_t)OPC_ILOAD);
}

} // namespace
