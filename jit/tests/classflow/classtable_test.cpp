// The class table of class flow (ids, exactness, canonical classes, the 64-id limit), the
// representative of a set of entries of one class, and the iteration of command lists over
// small graphs made by hand (edge facts, element classes, handlers, subroutine entries).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "classflow_walk.h"
#include "fake_vm.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_dataflow.h"
#include "jit_options.h"
#include "jit_execenv.h"
#include "jit_mem.h"
#include "jit_wmem.h"

namespace {

using namespace classflow;

CLASSSET bit(int id)
{
    return ABIT_llshr[id];
}

class ClassFlowRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_vm_start_compiler();
        memset(&rec, 0, sizeof(rec));
        EE2JITEE(fake_vm_ee())->privateInfo = &rec;
        memset(&minfo, 0, sizeof(minfo));
        memset(&dfa, 0, sizeof(dfa));
        minfo.wsid = jit_wmem_init(0, FALSE);
        minfo.wsid_dataflow = jit_wmem_init(0, FALSE);
        minfo.wsid_local = jit_wmem_init(0, FALSE);
        minfo.dfa_attr = &dfa;
        dfa.size_perm_big_room = 0x1000;
        dfa.big_room = jit_wmem_alloc(TRUE, minfo.wsid_dataflow, 0x4000);
        dfa.size_big_room = 0x4000;
        jit_dataflow_open_room(&dfa);
        saved_string = lumora_classJavaLangString;
        saved_object = lumora_classJavaLangObject;
        saved_class = lumora_classJavaLangClass;
        make(&string_cls, "java/lang/String", ACC_FINAL);
        make(&object_cls, "java/lang/Object", 0);
        make(&class_cls, "java/lang/Class", ACC_FINAL);
        string_cell = &string_cls;
        object_cell = &object_cls;
        class_cell = &class_cls;
        lumora_classJavaLangString = &string_cell;
        lumora_classJavaLangObject = &object_cell;
        lumora_classJavaLangClass = &class_cell;
        memset(&comm, 0, sizeof(comm));
        comm.classinfo = &ci;
        comm.dfa_attr = &dfa;
    }
    void TearDown() override
    {
        jit_dataflow_close_room(&dfa);
        lumora_classJavaLangString = saved_string;
        lumora_classJavaLangObject = saved_object;
        lumora_classJavaLangClass = saved_class;
        jit_wmem_free_all();
        EE2JITEE(fake_vm_ee())->privateInfo = nullptr;
        remove_new_work_bufs();
    }
    static void make(ClassClass *cb, const char *name, uint16_t access)
    {
        memset(cb, 0, sizeof(ClassClass));
        cb->name = const_cast<char *>(name);
        cb->access = access;
    }
    int id(ClassClass *cb, const char *name, uint32_t clattr)
    {
        CLASSTABLE data{cb, name, (int32_t)strlen(name), clattr, nullptr};
        return GetID_ClassTable(&minfo, &ci, &data, &dfa);
    }
    const CLASSTABLE &entry(int i) const { return ci.classtable[i]; }

    jit_ee_tmp_ext_t rec;
    MinfoT minfo;
    DFA_ATTR_TYPE dfa;
    CLASSTABLE_INFO ci{nullptr, 1, 0};
    CLASSFLOW_COMMON comm;
    ClassClass string_cls, object_cls, class_cls;
    ClassClass *string_cell, *object_cell, *class_cell;
    ClassClass **saved_string, **saved_object, **saved_class;
};

// ---------------------------------------------------------------------------------------
// Class table

TEST_F(ClassFlowRecords, CanonicalAndFinalClassesAreExact)
{
    int s = id(nullptr, "java/lang/String", CLATTR_DECLARED);
    ASSERT_GT(s, 0);
    EXPECT_EQ(entry(s).clazz, &string_cls) << "the virtual machine's String";
    EXPECT_EQ(entry(s).clattr, CLATTR_EXACT) << "exact, not declared";
    EXPECT_EQ(id(nullptr, "java/lang/String", CLATTR_DECLARED), s) << "the same fact, the same id";
    EXPECT_EQ(id(&string_cls, "java/lang/String", CLATTR_EXACT | CLATTR_NONNULL) == s, false);

    int o = id(nullptr, "java/lang/Object", CLATTR_DECLARED);
    EXPECT_EQ(entry(o).clazz, &object_cls);
    EXPECT_EQ(entry(o).clattr, CLATTR_DECLARED) << "Object stays declared";
    int k = id(nullptr, "java/lang/Class", CLATTR_DECLARED);
    EXPECT_EQ(entry(k).clazz, &class_cls);
    EXPECT_TRUE(entry(k).clattr & CLATTR_EXACT);

    int integer = id(nullptr, "java/lang/Integer", CLATTR_DECLARED);
    EXPECT_EQ(entry(integer).clattr, CLATTR_EXACT) << "final by the built-in table";
    EXPECT_EQ(entry(id(nullptr, "t/Plain", CLATTR_DECLARED)).clattr, CLATTR_DECLARED);
    ClassClass fin;
    make(&fin, "t/Fin", ACC_FINAL);
    EXPECT_TRUE(entry(id(&fin, "t/Fin", CLATTR_DECLARED)).clattr & CLATTR_EXACT) << "final by its flag";
    EXPECT_TRUE(entry(id(nullptr, "[Ljava/lang/String;", CLATTR_DECLARED)).clattr & CLATTR_EXACT);
    EXPECT_TRUE(entry(id(nullptr, "[[I", CLATTR_DECLARED)).clattr & CLATTR_EXACT);
    EXPECT_FALSE(entry(id(nullptr, "[Lt/Plain;", CLATTR_DECLARED)).clattr & CLATTR_EXACT);
}

TEST_F(ClassFlowRecords, NameOnlyEntriesTakeTheClassOfTheirName)
{
    ClassClass plain, other_loader_plain;
    make(&plain, "t/Plain", 0);
    make(&other_loader_plain, "t/Plain", 0);
    int named = id(nullptr, "t/Plain", CLATTR_DECLARED);
    EXPECT_EQ(entry(named).clazz, nullptr);
    EXPECT_EQ(id(&plain, "t/Plain", CLATTR_DECLARED), named) << "the pointer completes the entry";
    EXPECT_EQ(entry(named).clazz, &plain);
    int lent = id(nullptr, "t/Plain", CLATTR_DECLARED | CLATTR_NONNULL);
    EXPECT_NE(lent, named) << "other attributes, another id";
    EXPECT_EQ(entry(lent).clazz, &plain) << "lent by the entry of the same name";
    int other = id(&other_loader_plain, "t/Plain", CLATTR_DECLARED);
    EXPECT_NE(other, named) << "a class of the same name from another loader is another class";
    EXPECT_EQ(entry(other).clazz, &other_loader_plain);
}

TEST_F(ClassFlowRecords, TheWrongFinalTableWordIsReportedAndNotTaken)
{
    ClassClass wrong;
    make(&wrong, "java/lang/Long", 0);   // the table lists it as final
    testing::internal::CaptureStderr();
    int l = id(&wrong, "java/lang/Long", CLATTR_DECLARED);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "!!! FINAL_CLASS_DATABASE is incorrect!\n"
                   "!!! Please remove the following class\n"
                   "!!! from FINAL_CLASS_DATABASE(jit_classutil)\n"
                   "!!! on this JDK version!\n"
                   "\n"
                   "incorrect class : \"java/lang/Long\" is not a final class.\n");
    EXPECT_FALSE(entry(l).clattr & CLATTR_EXACT);
    EXPECT_FALSE(entry(id(nullptr, "java/lang/Long", CLATTR_INIT_ARG)).clattr & CLATTR_EXACT)
        << "nor for the name alone afterwards";
}

TEST_F(ClassFlowRecords, SixtyThreeClassesAtMost)
{
    std::deque<std::string> names;
    std::vector<int> ids;
    for (int i = 0; i < 63; i++) {
        names.push_back("t/C" + std::to_string(i));
        ids.push_back(id(nullptr, names.back().c_str(), CLATTR_DECLARED));
        EXPECT_EQ(ids.back(), i + 1);
    }
    EXPECT_EQ(id(nullptr, "t/OneTooMany", CLATTR_DECLARED), 0) << "the table is full: unknown";
    EXPECT_EQ(id(nullptr, "t/C17", CLATTR_DECLARED), 18) << "earlier classes keep their ids";
    EXPECT_EQ(ci.n_classtable, 64);
}

TEST_F(ClassFlowRecords, FirstBit)
{
    EXPECT_EQ(GetFirstBit(0), 0);
    EXPECT_EQ(GetFirstBit(bit(0)), 0);
    EXPECT_EQ(GetFirstBit(bit(5) | bit(40)), 5);
    EXPECT_EQ(GetFirstBit(bit(63)), 63);
    EXPECT_EQ(GetFirstBit(bit(9) | bit(63)), 9);
}

// ---------------------------------------------------------------------------------------
// The representative of a set

struct Rep {
    const char *name;
    std::vector<CLASSTABLE> entries;   // ids 1..n
    bool strict, preexistence;
    int want;
};

TEST_F(ClassFlowRecords, RepresentativeOfEntriesOfOneClass)
{
    ClassClass a, a2;
    make(&a, "t/A", 0);
    make(&a2, "t/A", 0);
    auto E = [&](uint32_t clattr, ClassClass *cb = nullptr, const char *n = "t/A") {
        return CLASSTABLE{cb, n, (int32_t)strlen(n), clattr, nullptr};
    };
    const uint32_t X = CLATTR_EXACT, D = CLATTR_DECLARED, T = CLATTR_INSTANCEOF | CLATTR_NONNULL | D,
                   N = CLATTR_NONNULL, ARG = CLATTR_INIT_ARG;
    const Rep rows[] = {
        {"one entry", {E(D)}, false, false, 1},
        {"tested, then exact: the exact one", {E(T), E(X, &a)}, false, false, 2},
        {"exact, then tested: the exact one", {E(X, &a), E(T)}, false, false, 1},
        {"both tested", {E(T), E(T | X)}, false, false, -1},
        {"declared, then exact", {E(D), E(X)}, false, false, 2},
        {"exact, then declared", {E(X), E(D)}, false, false, 1},
        {"not null, then maybe null: the one that may be null", {E(D | N), E(D)}, false, false, 2},
        {"maybe null, then not null: the one that may be null", {E(D), E(D | N)}, false, false, 1},
        {"two exact, the second with its class", {E(X), E(X, &a)}, false, false, 2},
        {"strict, both exact", {E(X), E(X, &a)}, true, false, 2},
        {"strict, one declared", {E(X), E(D)}, true, false, -1},
        {"two names", {E(D), E(D, nullptr, "t/B")}, false, false, -1},
        {"one name, two loaders", {E(D, &a), E(D, &a2)}, false, false, -1},
        {"pre-existence of an argument", {E(ARG | 1)}, false, true, 1},
        {"pre-existence of a value not an argument", {E(D)}, false, true, -1},
        {"pre-existence of two entries", {E(ARG | 1), E(X)}, false, true, -1},
    };
    for (const Rep &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<CLASSTABLE> table(1 + r.entries.size());
        memset(&table[0], 0, sizeof(CLASSTABLE));
        CLASSSET set = 0;
        for (size_t i = 0; i < r.entries.size(); i++) {
            table[i + 1] = r.entries[i];
            set |= bit((int)i + 1);
        }
        EXPECT_EQ(CheckReachableClass(&minfo, table.data(), set, 1, (int)table.size(), r.strict, r.preexistence), r.want);
    }
}

// ---------------------------------------------------------------------------------------
// Iteration over hand-made graphs

struct Flow {
    std::deque<BBattrT> blocks;
    std::deque<std::vector<BBidxT>> succ;
    std::vector<BBattrT *> table;
    std::vector<DF_CLASSFLOW> df;
    std::vector<int32_t> dfs;
    std::vector<int16_t> o2b, b2o;
    std::vector<CatchFrameJIT> handlers;

    void build(MinfoT &m, CLASSFLOW_COMMON &comm, int n_bb, int nlocals)
    {
        for (int b = 0; b < n_bb; b++) {
            blocks.emplace_back();
            memset(&blocks.back(), 0, sizeof(BBattrT));
            blocks.back().bb_id = b;
            blocks.back().try_region_no = -1;
            succ.emplace_back();
            table.push_back(&blocks.back());
            dfs.push_back(b);
        }
        df.assign((size_t)n_bb, DF_CLASSFLOW{});
        o2b.assign((size_t)nlocals, -1);
        b2o.assign((size_t)nlocals, -1);
        m.bb_table = table.data();
        m.n_bb = n_bb;
        m.nlocals = (uint16_t)nlocals;
        comm.df_data = df.data();
        comm.objref2bv = o2b.data();
        comm.bv2objref = b2o.data();
        comm.dfsp = dfs.data();
        comm.ndfs = n_bb;
    }
    void edge(int from, int to)
    {
        succ[from].push_back(to);
        blocks[from].fwd_entry = succ[from].data();
        blocks[from].n_fwd_entry = (int32_t)succ[from].size();
        if (to > 0)
            blocks[to].n_bwd_entry++;
    }
};

class Iteration : public ClassFlowRecords {
protected:
    void cmd(int bb, int16_t c, int local, int16_t s1, int16_t s2 = 0)
    {
        int lvar = c == cmd_all_unknown ? 0 : bvnum_of(&minfo, &comm, local);
        append_command(&minfo, &comm, bb, COMMAND{c, (uint16_t)lvar, s1, s2});
    }
    int16_t bv(int local) { return (int16_t)bvnum_of(&minfo, &comm, local); }
    CLASSSET in(int bb, int local) { return comm.df_data[bb].local[comm.objref2bv[local]].in; }
    CLASSSET out(int bb, int local) { return comm.df_data[bb].local[comm.objref2bv[local]].out; }
    Flow f;
};

// An instanceof edge: a successor with this block as its only predecessor holds exactly the
// tested class; one with other predecessors gets it added.
TEST_F(Iteration, EdgeFactsReplaceOrJoin)
{
    f.build(minfo, comm, 6, 2);
    f.edge(0, 1);
    f.edge(1, 2);
    f.edge(1, 3);
    f.edge(4, 3);
    f.edge(2, 5);
    f.edge(3, 5);
    int a = id(nullptr, "t/A", CLATTR_DECLARED), t = id(nullptr, "t/T", CLATTR_INSTANCEOF | CLATTR_DECLARED);
    cmd(0, cmd_all_unknown, 0, 0);
    cmd(0, cmd_set, 0, (int16_t)a);
    cmd(1, cmd_edge, 0, 2, (int16_t)t);
    Classflow_Iter_Dataflow_B(&minfo, &comm);
    EXPECT_EQ(in(2, 0), bit(t)) << "the only predecessor decides";
    EXPECT_EQ(in(1, 0), bit(a));
}

TEST_F(Iteration, EdgeFactsJoinWhereThereAreOtherPredecessors)
{
    f.build(minfo, comm, 6, 2);
    int a = id(nullptr, "t/A", CLATTR_DECLARED), t = id(nullptr, "t/T", CLATTR_INSTANCEOF | CLATTR_DECLARED);
    f.edge(0, 1);
    f.edge(0, 4);
    f.edge(1, 2);
    f.edge(1, 3);
    f.edge(4, 3);
    cmd(0, cmd_all_unknown, 0, 0);
    cmd(0, cmd_set, 0, (int16_t)a);
    cmd(1, cmd_edge, 0, 3, (int16_t)t);
    Classflow_Iter_Dataflow_B(&minfo, &comm);
    EXPECT_EQ(in(3, 0), bit(a) | bit(t)) << "another predecessor: the tested class is added";
}

// The element class of a merge of arrays of different types is unknown; of arrays of one type
// (several entries), that type's element class.
TEST_F(Iteration, ElementClassOfMergedArrays)
{
    f.build(minfo, comm, 5, 3);
    f.edge(0, 1);
    f.edge(0, 2);
    f.edge(1, 3);
    f.edge(2, 3);
    int strings = id(nullptr, "[Ljava/lang/String;", CLATTR_EXACT | CLATTR_NONNULL);
    int integers = id(nullptr, "[Ljava/lang/Integer;", CLATTR_EXACT | CLATTR_NONNULL);
    int declared_strings = id(nullptr, "[Ljava/lang/String;", CLATTR_INIT_ARG | 1);
    cmd(0, cmd_all_unknown, 0, 0);
    cmd(1, cmd_set, 0, (int16_t)strings);
    cmd(2, cmd_set, 0, (int16_t)integers);
    cmd(1, cmd_set, 1, (int16_t)strings);
    cmd(2, cmd_set, 1, (int16_t)declared_strings);
    cmd(3, cmd_element, 2, bv(0), 0);
    bv(2);
    Classflow_Iter_Dataflow_B(&minfo, &comm);
    EXPECT_EQ(in(3, 0), bit(strings) | bit(integers));
    EXPECT_EQ(out(3, 2), bit(0)) << "String[] or Integer[]: no element class";

    comm.df_data[3].func_pos = 0;
    cmd(3, cmd_element, 2, bv(1), 0);
    comm.old_out = nullptr;
    Classflow_Iter_Dataflow_B(&minfo, &comm);
    int element = GetFirstBit(out(3, 2));
    ASSERT_GT(element, 0);
    EXPECT_TRUE(entry_name(&ci.classtable[element]).is("java/lang/String"));
    EXPECT_EQ(out(3, 2), bit(element));
}

// A handler's entry sets hold what its locals may hold anywhere in the try region: the value
// stored first and overwritten later in the same block too.
TEST_F(Iteration, HandlersSeeEverySetOfTheTryRegion)
{
    f.build(minfo, comm, 5, 2);
    f.edge(0, 1);
    f.edge(0, 3);   // the handler, entered from the pseudo entry
    f.edge(1, 2);
    f.edge(3, 4);
    f.edge(2, 4);
    f.blocks[1].try_region_no = 0;
    f.blocks[1].attr |= BBATTR_IN_TRY;
    f.blocks[3].attr |= BBATTR_HANDLER_ENTRY_POINT;
    f.handlers.assign(1, CatchFrameJIT{1, 2, 3, 0, nullptr, 0, 0});
    minfo.exception_handler_table = f.handlers.data();
    minfo.n_exception_handler_entry = 1;
    int arg = id(nullptr, "t/Arg", CLATTR_INIT_ARG), a = id(nullptr, "t/A", CLATTR_EXACT),
        b = id(nullptr, "t/B", CLATTR_EXACT);
    cmd(0, cmd_all_unknown, 0, 0);
    cmd(0, cmd_set, 0, (int16_t)arg);
    cmd(1, cmd_set, 0, (int16_t)a);
    cmd(1, cmd_set, 0, (int16_t)b);
    bv(1);
    Classflow_Iter_Dataflow_B(&minfo, &comm);
    EXPECT_EQ(in(2, 0), bit(b));
    EXPECT_EQ(in(3, 0), bit(arg) | bit(a) | bit(b));
    EXPECT_EQ(in(3, 1), bit(0)) << "a local set nowhere is unknown";
}

TEST_F(Iteration, SubroutineEntriesStartUnknown)
{
    f.build(minfo, comm, 4, 1);
    f.edge(0, 1);
    f.edge(0, -2);
    f.edge(1, 3);
    f.edge(2, 3);
    int a = id(nullptr, "t/A", CLATTR_EXACT);
    cmd(0, cmd_set, 0, (int16_t)a);
    Classflow_Iter_Dataflow_B(&minfo, &comm);
    EXPECT_EQ(in(1, 0), bit(a));
    EXPECT_EQ(in(2, 0), bit(0));
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------
// Guards resolved on hand-made blocks: block 1 ends in the guard or compare and leads to
// blocks 2 (fall-through) and 3 (jump).

struct GuardBlock {
    std::deque<BBattrT> blocks;
    std::vector<BBattrT *> table;
    std::vector<BBidxT> succ{2, 3};
    std::vector<codeattribute> code;
    std::vector<CattrT> slots;

    GuardBlock(MinfoT &m, std::vector<uint32_t> opcodes)
    {
        for (int b = 0; b < 5; b++) {
            blocks.emplace_back();
            memset(&blocks.back(), 0, sizeof(BBattrT));
            blocks.back().bb_id = b;
            table.push_back(&blocks.back());
        }
        code.assign(opcodes.size(), codeattribute{});
        for (size_t i = 0; i < opcodes.size(); i++) {
            memset(&code[i], 0, sizeof(codeattribute));
            code[i].attr = opcodes[i];
            slots.push_back(&code[i]);
        }
        slots.push_back(nullptr);
        BBattrT &g = blocks[1];
        g.ca_table = slots.data();
        g.n_code = (uint32_t)opcodes.size();
        g.fwd_entry = succ.data();
        g.n_fwd_entry = 2;
        g.ext_attr = BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH;
        blocks[2].n_bwd_entry = blocks[3].n_bwd_entry = 1;
        blocks[2].ext_attr = blocks[3].ext_attr = BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2 | BBEXT_RARE_PATH;
        m.bb_table = table.data();
        m.n_bb = 5;
    }
    CattrT last() { return slots[code.size() - 1]; }
};

} // namespace

// The guard of a call of mb on a receiver of exactly class C goes: the assumption holds when C's
// method table holds mb in mb's slot.
TEST_F(ClassFlowRecords, PatchGuardsKeepThePathTheReceiverClassTakes)
{
    MethodBlock mb, other;
    memset(&mb, 0, sizeof mb);
    memset(&other, 0, sizeof other);
    mb.member.offset = 1;
    struct {
        methodtable mt;
        MethodBlock *more[1];
    } table{};
    ClassClass c;
    make(&c, "t/C", 0);
    c.methodtable = &table.mt;
    c.methodtable_size = 2;
    struct Row {
        uint16_t op;
        MethodBlock *in_slot;
        BBidxT kept;
        bool to_patch;
    } rows[] = {
        {CHAPATCH_OP_FALL_PATH, &mb, 2, false},
        {CHAPATCH_OP_FALL_PATH, &other, 3, true},
        {CHAPATCH_OP_JUMP_PATH, &mb, 3, false},
        {CHAPATCH_OP_JUMP_PATH, &other, 2, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.op << " " << r.kept);
        GuardBlock g(minfo, {OPC_ILOAD, OPC_CHA_PATCH});
        g.last()->u.h.idx1 = (uint16_t)(r.op | 0x10);
        table.mt.methods[1] = r.in_slot;
        dfa.dfa_attr &= ~DFA_REGENERATE_DFS;
        ASSERT_TRUE(Delete_CHAPATCH(&minfo, &comm, &g.blocks[1], 1, &c, &mb));
        BBattrT &b = g.blocks[1];
        EXPECT_EQ(b.n_fwd_entry, 1);
        EXPECT_EQ(b.fwd_entry[0], r.kept);
        EXPECT_EQ(g.last()->attr, 0x50000u) << "the guard is a no-operation";
        EXPECT_EQ((b.ext_attr & BBEXT_GUARD_TO_PATCH) != 0, r.to_patch);
        EXPECT_FALSE(b.ext_attr & (BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH));
        EXPECT_FALSE(g.blocks[r.kept].ext_attr & (BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2));
        EXPECT_EQ(g.blocks[5 - r.kept].n_bwd_entry, 0) << "the other path lost its edge";
        EXPECT_EQ(g.blocks[r.kept].n_bwd_entry, 1);
        EXPECT_TRUE(dfa.dfa_attr & DFA_REGENERATE_DFS);
    }
    GuardBlock g(minfo, {OPC_CHA_PATCH});
    g.last()->u.h.idx1 = 0x13;
    EXPECT_FALSE(Delete_CHAPATCH(&minfo, &comm, &g.blocks[1], 0, &c, &mb)) << "an unknown path kind";
    EXPECT_EQ(g.blocks[1].n_fwd_entry, 2);
    setCompileOptions("NCLASSFLOW_DELETE_CHA");
    activateOptions("t/C", "m", "()V");
    g.last()->u.h.idx1 = CHAPATCH_OP_FALL_PATH | 0x10;
    EXPECT_FALSE(Delete_CHAPATCH(&minfo, &comm, &g.blocks[1], 0, &c, &mb));
    EXPECT_EQ(g.blocks[1].n_fwd_entry, 2);
    jit_options_discard();
}

// A decided reference compare: a jump (taken, the load in the block goes) or nothing (not
// taken; a one-word pop when the value comes from another block).
TEST_F(ClassFlowRecords, DecidedReferenceCompares)
{
    {
        GuardBlock g(minfo, {OPC_ALOAD, OPC_ACMP1});
        g.last()->e.ext_attr = 3;
        ASSERT_TRUE(ResolveACMP1(&minfo, &g.blocks[1], &g.slots[1], 1, 0, TRUE));
        EXPECT_EQ(g.code[0].attr, 0x50000u);
        EXPECT_EQ(Get_OPC(&g.code[1]), (uint32_t)OPC_GOTO);
        EXPECT_EQ(g.code[1].e.ext_attr, 3u);
        EXPECT_EQ(g.blocks[1].n_fwd_entry, 1);
        EXPECT_EQ(g.blocks[1].fwd_entry[0], 3);
        EXPECT_EQ(g.blocks[2].n_bwd_entry, 0);
        EXPECT_FALSE(g.blocks[3].ext_attr & BBEXT_RARE_PATH) << "the kept path is no longer rare";
    }
    {
        GuardBlock g(minfo, {OPC_XSTORE | (2u << 16), OPC_ACMP1});
        g.code[0].u.h.idx1 = 4;
        ASSERT_TRUE(ResolveACMP1(&minfo, &g.blocks[1], &g.slots[1], 1, 0, FALSE));
        EXPECT_EQ(g.code[0].attr, (uint32_t)OPC_ASTORE) << "the store stays, the copy goes";
        EXPECT_EQ(g.code[0].u.h.idx1, 4);
        EXPECT_EQ(g.code[1].attr, 0x50000u);
        EXPECT_EQ(g.blocks[1].fwd_entry[0], 2);
        EXPECT_EQ(g.blocks[3].n_bwd_entry, 0);
    }
    {
        GuardBlock g(minfo, {OPC_ACMP1});
        ASSERT_TRUE(ResolveACMP1(&minfo, &g.blocks[1], &g.slots[0], 0, 5, FALSE));
        EXPECT_EQ(g.code[0].attr, (uint32_t)OPC_POP) << "the value loaded in another block is popped";
        GuardBlock h(minfo, {OPC_ACMP1});
        EXPECT_FALSE(ResolveACMP1(&minfo, &h.blocks[1], &h.slots[0], 0, 5, TRUE)) << "a jump cannot pop it";
        EXPECT_EQ(h.blocks[1].n_fwd_entry, 2);
    }
    {
        GuardBlock g(minfo, {OPC_ILOAD, OPC_ACMP1});
        EXPECT_FALSE(ResolveACMP1(&minfo, &g.blocks[1], &g.slots[1], 1, 0, TRUE)) << "a load of another kind";
        g.blocks[1].attr |= BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP;
        g.code[0].attr = OPC_ALOAD;
        EXPECT_FALSE(ResolveACMP1(&minfo, &g.blocks[1], &g.slots[1], 1, 0, TRUE)) << "an invalid loop";
        EXPECT_EQ(g.blocks[1].n_fwd_entry, 2);
        EXPECT_EQ(Get_OPC(&g.code[1]), (uint32_t)OPC_ACMP1);
    }
}
