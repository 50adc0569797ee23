// Deletion of bytecode expression trees: blocks made by hand, the expected answers and
// deletions worked out from the shapes (which operations may throw or have effects).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_bcopt.h"
#include "jit_execenv.h"
#include "jit_mem.h"
#include "jit_wmem.h"

namespace {

constexpr uint32_t NOP = 0x50000u;
constexpr uint32_t UNRESOLVED = 0x80000000u;

// One instruction: opcode, idx1, immediate, extra attr bits, idx2.
struct I {
    uint32_t opc;
    uint16_t idx1 = 0;
    int32_t imm = 0;
    uint32_t attr = 0;
    uint16_t idx2 = 0;
    void *ext = nullptr;
};

class Trees : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_vm_start_compiler();
        memset(&rec, 0, sizeof(rec));
        EE2JITEE(fake_vm_ee())->privateInfo = &rec;
        memset(&minfo, 0, sizeof(minfo));
        minfo.wsid_local = jit_wmem_init(0, FALSE);
        memset(&cls, 0, sizeof(cls));
        cls.name = const_cast<char *>("t/Owner");
        memset(&mb, 0, sizeof(mb));
        mb.member.clazz = &cls;
        mb.member.name = const_cast<char *>("m");
        minfo.mb = &mb;
        for (ClassClass *c : {&plain, &finalized, &uninitialized}) {
            memset(c, 0, sizeof(ClassClass));
            c->name = const_cast<char *>("t/New");
            c->mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
            c->methods = methods;
            c->methods_count = 1;
        }
        finalized.finalizer = &mb;
        uninitialized.mirrored_data.mirrored_state = 0;
        memset(methods, 0, sizeof methods);
        methods[0].member.clazz = &uninitialized;
    }
    void TearDown() override
    {
        jit_wmem_free_all();
        EE2JITEE(fake_vm_ee())->privateInfo = nullptr;
        remove_new_work_bufs();
    }

    // Block 1 of a three-block method holds `code`.
    void build(const std::vector<I> &code, bool instance = true, uint32_t method_attrib = 0)
    {
        mb.member.access = instance ? 0 : ACC_STATIC;
        records.assign(code.size(), codeattribute{});
        table.assign(code.size() + 1, nullptr);
        for (size_t i = 0; i < code.size(); i++) {
            CattrT ca = &records[i];
            memset(ca, 0, sizeof(codeattribute));
            ca->attr = code[i].opc | code[i].attr;
            ca->u.h.idx1 = code[i].idx1;
            ca->u.h.idx2 = code[i].idx2;
            ca->q.uraquad.reserved3.imm32 = (uint32_t)code[i].imm;
            ca->e.ext_attr = reinterpret_cast<uintptr_t>(code[i].ext);
            ca->q.uraquad.u1.s1.data19.pc = (int32_t)i;
            table[i] = ca;
        }
        blocks.assign(3, BBattrT{});
        for (int b = 0; b < 3; b++) {
            memset(&blocks[(size_t)b], 0, sizeof(BBattrT));
            blocks[(size_t)b].bb_id = b;
            blocks[(size_t)b].mb = &mb;
            bbt[b] = &blocks[(size_t)b];
        }
        blocks[1].ca_table = table.data();
        blocks[1].n_code = (uint32_t)code.size();
        minfo.bb_table = bbt;
        minfo.n_bb = 3;
        minfo.method_attrib = MATTR_NO_BC_DEADSTORE | method_attrib;
    }
    std::set<int> deleted() const
    {
        std::set<int> s;
        for (size_t i = 0; i < records.size(); i++)
            if (records[i].attr == NOP)
                s.insert((int)i);
        return s;
    }

    jit_ee_tmp_ext_t rec;
    MinfoT minfo;
    MethodBlock mb, methods[1];
    ClassClass cls, plain, finalized, uninitialized;
    std::vector<codeattribute> records;
    std::vector<CattrT> table;
    std::vector<BBattrT> blocks;
    BBattrT *bbt[3];
};

struct Case {
    const char *name;
    std::vector<I> code;
    int root;
    bool answer;
    std::set<int> gone;   // with deletion
    bool instance = true;
    uint32_t method_attrib = 0;
};

std::vector<Case> cases(ClassClass *plain, ClassClass *finalized)
{
    const uint32_t tested = CATTR_BASE_TESTED | CATTR_ARRAY_INDEX_TESTED;
    return {
        {"a load", {{OPC_ILOAD, 1}}, 0, true, {0}},
        {"a constant", {{OPC_ICONST, 0, 7}}, 0, true, {0}},
        {"a static read", {{OPC_IGETSTATIC}}, 0, true, {0}},
        {"an addition of a load and a constant", {{OPC_ILOAD, 1}, {OPC_ICONST, 0, 5}, {OPC_IOP2, OPB_ADD}}, 2, true,
         {0, 1, 2}},
        {"a store of a division by a constant",
         {{OPC_ILOAD, 1}, {OPC_ICONST, 0, 3}, {OPC_IOP2, OPB_DIV}, {OPC_ISTORE, 2}}, 3, true, {0, 1, 2, 3}},
        {"a store of a division by a local",
         {{OPC_ILOAD, 1}, {OPC_ILOAD, 2}, {OPC_IOP2, OPB_DIV}, {OPC_ISTORE, 3}}, 3, false, {}},
        {"a store of a division by zero",
         {{OPC_ILOAD, 1}, {OPC_ICONST, 0, 0}, {OPC_IOP2, OPB_REM}, {OPC_ISTORE, 3}}, 3, false, {}},
        {"a store of a field of this", {{OPC_ALOAD, 0}, {OPC_IGETFIELD}, {OPC_ISTORE, 2}}, 2, true, {0, 1, 2}},
        {"a store of a field of another object", {{OPC_ALOAD, 1}, {OPC_IGETFIELD}, {OPC_ISTORE, 2}}, 2, false, {}},
        {"a store of a field of local 0 in a static method",
         {{OPC_ALOAD, 0}, {OPC_IGETFIELD}, {OPC_ISTORE, 2}}, 2, false, {}, false},
        {"a store of a field of local 0 in a method that stores into local 0",
         {{OPC_ALOAD, 0}, {OPC_IGETFIELD}, {OPC_ISTORE, 2}}, 2, false, {}, true, MATTR_RECEIVER_UNTRACKED},
        {"a store of an array of constant size",
         {{OPC_ICONST, 0, 5}, {OPC_NEWARRAY, T_INT}, {OPC_ASTORE, 2}}, 2, true, {0, 1, 2}},
        {"a store of an array of size -1", {{OPC_ICONST, 0, -1}, {OPC_NEWARRAY, T_INT}, {OPC_ASTORE, 2}}, 2, false, {}},
        {"a store of an array of variable size", {{OPC_ILOAD, 1}, {OPC_NEWARRAY, T_INT}, {OPC_ASTORE, 2}}, 2, false, {}},
        {"a store of an unresolved array of constant size",
         {{OPC_ICONST, 0, 5}, {OPC_ANEWARRAY, 0, 0, UNRESOLVED}, {OPC_ASTORE, 2}}, 2, false, {}},
        {"a store of an allocation", {{OPC_NEW, 0, 0, 0, 0, plain}, {OPC_ASTORE, 2}}, 1, true, {0, 1}},
        {"a store of an allocation of a class with a finalizer",
         {{OPC_NEW, 0, 0, 0, 0, finalized}, {OPC_ASTORE, 2}}, 1, false, {}},
        {"a store of a call's result", {{OPC_ICONST, 0, 1}, {OPC_IINVOKE, 0, 0, 0, 1}, {OPC_ISTORE, 2}}, 2, false, {}},
        {"a store of a reference constant", {{OPC_ACONST}, {OPC_ASTORE, 2}}, 1, false, {}},
        {"an operand computed before a store in between",
         {{OPC_ILOAD, 1}, {OPC_ILOAD, 2}, {OPC_ICONST, 0, 0}, {OPC_ISTORE, 3}, {OPC_IOP2, OPB_ADD}, {OPC_ISTORE, 4}}, 5,
         false, {}},
        {"increments and no-operations between the operands",
         {{OPC_ILOAD, 1}, {OPC_IINC, 3, 0, 0, 1}, {OPC_OTHER, 0, 0, NOP}, {OPC_ICONST, 0, 2}, {OPC_IOP2, OPB_MUL},
          {OPC_ISTORE, 4}},
         5, true, {0, 2, 3, 4, 5}},
        {"an operand before the block start", {{OPC_IOP1, OPU_NEG}}, 0, false, {}},
        {"a pop of a long", {{OPC_LLOAD, 1}, {OPC_POP2}}, 1, true, {0, 1}},
        {"a pop of two ints", {{OPC_ILOAD, 1}, {OPC_ILOAD, 2}, {OPC_POP2}}, 2, true, {0, 1, 2}},
        {"a compare of a long shift", {{OPC_LLOAD, 1}, {OPC_ICONST, 0, 3}, {OPC_LSHIFT, OPB_SHL}, {OPC_L2I},
                                       {OPC_ICMP1, JMP_EQ}}, 4, true, {0, 1, 2, 3, 4}},
        {"a root with no tree form", {{OPC_ILOAD, 1}, {OPC_IRETURN}}, 1, false, {}},
        // roots that may throw go only when something proves they do not
        {"an array load as the root", {{OPC_ALOAD, 1}, {OPC_ICONST, 0, 0}, {OPC_IALOAD, 1}}, 2, false, {}},
        {"an array load whose base and index were tested",
         {{OPC_ALOAD, 1}, {OPC_ICONST, 0, 0}, {OPC_IALOAD, 1, 0, tested}}, 2, true, {0, 1, 2}},
        {"a field load of another object as the root", {{OPC_ALOAD, 1}, {OPC_AGETFIELD}}, 1, false, {}},
        {"a field load of this as the root", {{OPC_ALOAD, 0}, {OPC_AGETFIELD}}, 1, true, {0, 1}},
        {"a field load of local 0 as the root in a method that stores into local 0", {{OPC_ALOAD, 0}, {OPC_AGETFIELD}},
         1, false, {}, true, MATTR_RECEIVER_UNTRACKED},
        {"a cast as the root", {{OPC_ALOAD, 1}, {OPC_CHECKCAST, 3}}, 1, false, {}},
        {"an array length as the root", {{OPC_ALOAD, 1}, {OPC_ARRAYLENGTH}}, 1, false, {}},
        {"a division by a local as the root", {{OPC_ILOAD, 1}, {OPC_ILOAD, 2}, {OPC_IOP2, OPB_DIV}}, 2, false, {}},
        {"a division by a constant as the root", {{OPC_ILOAD, 1}, {OPC_ICONST, 0, 4}, {OPC_IOP2, OPB_DIV}}, 2, true,
         {0, 1, 2}},
        {"an array of variable size as the root", {{OPC_ILOAD, 1}, {OPC_NEWARRAY, T_INT}}, 1, false, {}},
    };
}

TEST_F(Trees, AnswersAndDeletionsByShape)
{
    for (const Case &c : cases(&plain, &finalized)) {
        SCOPED_TRACE(c.name);
        build(c.code, c.instance, c.method_attrib);
        std::vector<uint32_t> attrs;
        for (const codeattribute &r : records)
            attrs.push_back(r.attr);
        EXPECT_EQ(Delete_BytecodeTree(&minfo, 1, c.root, FALSE), c.answer ? TRUE : FALSE) << "check mode";
        for (size_t i = 0; i < records.size(); i++)
            EXPECT_EQ(records[i].attr, attrs[i]) << "check mode changes nothing, at " << i;
        build(c.code, c.instance, c.method_attrib);
        std::set<int> nops_before = deleted();
        EXPECT_EQ(Delete_BytecodeTree(&minfo, 1, c.root, TRUE), c.answer ? TRUE : FALSE);
        std::set<int> gone = deleted();
        std::set<int> want = c.gone;
        want.insert(nops_before.begin(), nops_before.end());
        EXPECT_EQ(gone, want);
    }
}

TEST_F(Trees, RefusedPositions)
{
    build({{OPC_ILOAD, 1}});
    EXPECT_FALSE(Delete_BytecodeTree(&minfo, 1, 1, TRUE)) << "at n_code";
    EXPECT_FALSE(Delete_BytecodeTree(&minfo, 1, 5, TRUE)) << "beyond n_code";
    blocks[1].attr |= BBATTR_UNREACHABLE_CODE;
    EXPECT_FALSE(Delete_BytecodeTree(&minfo, 1, 0, TRUE)) << "an unreachable block";
    EXPECT_EQ(records[0].attr, (uint32_t)OPC_ILOAD);
}

// new; dup; an ignored constructor call: the allocation is the value. The duplicate and the
// call go as soon as the walk meets them, even in check mode.
TEST_F(Trees, AllocationWithIgnoredConstructor)
{
    build({{OPC_NEW, 0, 0, 0, 0, &plain}, {OPC_DUP}, {OPC_POPN, 1}, {OPC_ASTORE, 2}});
    EXPECT_TRUE(Delete_BytecodeTree(&minfo, 1, 3, FALSE));
    EXPECT_EQ(deleted(), (std::set<int>{1, 2}));
    EXPECT_EQ(Get_OPC(&records[0]), (uint32_t)OPC_NEW);
    EXPECT_TRUE(Delete_BytecodeTree(&minfo, 1, 3, TRUE));
    EXPECT_EQ(deleted(), (std::set<int>{0, 1, 2, 3}));

    build({{OPC_ILOAD, 1}, {OPC_POPN, 1}, {OPC_ASTORE, 2}});
    EXPECT_FALSE(Delete_BytecodeTree(&minfo, 1, 2, TRUE)) << "an ignored call with no allocation before it";
    EXPECT_EQ(deleted(), std::set<int>{});
}

// An allocation of a class not yet initialised leaves the initialisation behind.
TEST_F(Trees, AllocationOfAnUninitialisedClassKeepsItsInitialisation)
{
    build({{OPC_NEW, 0, 0, 0, 0, &uninitialized}, {OPC_ASTORE, 2}});
    EXPECT_TRUE(Delete_BytecodeTree(&minfo, 1, 1, TRUE));
    EXPECT_EQ(records[1].attr, NOP);
    EXPECT_EQ(Get_OPC(&records[0]), (uint32_t)OPC_OTHER);
    EXPECT_EQ(Get_OTHERS_OP(&records[0]), 3u);
    EXPECT_EQ(reinterpret_cast<MethodBlock *>(records[0].u.index)->member.clazz, &uninitialized);
}

} // namespace
