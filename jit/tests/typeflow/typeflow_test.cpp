// Type flow, null-check elimination and bound-check elimination on methods that the real front
// end builds from javac-compiled classes loaded by the host machine, run in the driver's order.
// The loops that loop construction would record are marked here from the block graph (every
// block on a cycle lies within a loop). Expected ranges are worked by hand from Java's
// arithmetic (with wrapping); expected marks from which accesses every path has made before.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_bcopt.h"
#include "jit_dataflow.h"
#include "jit_frontend.h"
#include "jit_options.h"
#include "jit_quad.h"
#include "vm.h"
#include "vm_host.h"

namespace {

constexpr int32_t MIN = INT32_MIN, MAX = INT32_MAX;
constexpr uint32_t RANGE = 0x80000000u, BASE_TESTED = 0x800000u, INDEX_TESTED = 0x1000000u;

struct TypeFlowTest : VmHostTest<TypeFlowTest> {
    static constexpr const char *classpath = TYPEFLOW_CLASSPATH;
    static void after_boot()
    {
        jit_quadruple_initialize();
        vm_host_class("tf/Shapes$Box");
        ClassClass *cb = vm_host_class("tf/Shapes");
        ASSERT_NE(cb, nullptr);
        for (unsigned i = 1; i < cb->constantpool_count; i++) {
            int tag = CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, i);
            if (tag == CONSTANT_Long || tag == CONSTANT_Double) {
                i++;
                continue;
            }
            if ((tag == CONSTANT_Class || tag == CONSTANT_Fieldref || tag == CONSTANT_Methodref) &&
                !CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, i) &&
                !vm_host_resolve(cb, i, vm::main_ee, 0, FALSE))
                vm::exception_clear(vm::main_ee);
        }
    }
};

enum Pass : unsigned { TYPEFLOW = 1, NULLCHECK = 2, ARRAYCHECK = 4, ALL = 7 };

// Marks every block on a cycle of the block graph as lying within a loop; the number of loops
// is the number of such strongly connected parts.
void mark_loops(MinfoT *m)
{
    const int n = m->n_bb;
    std::vector<int> index(n, -1), low(n, 0), stack;
    std::vector<bool> on(n, false);
    int counter = 0, loops = 0;
    std::function<void(int)> visit = [&](int v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        on[v] = true;
        BBattrT *bb = m->bb_table[v];
        for (int e = 0; e < bb->n_fwd_entry; e++) {
            int w = bb->fwd_entry[e];
            if (w < 0 || w >= n)
                continue;
            if (index[w] < 0) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (on[w]) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        std::vector<int> part;
        int w;
        do {
            w = stack.back();
            stack.pop_back();
            on[w] = false;
            part.push_back(w);
        } while (w != v);
        bool cycle = part.size() > 1;
        for (int e = 0; e < bb->n_fwd_entry; e++)
            cycle = cycle || bb->fwd_entry[e] == v;
        if (!cycle)
            return;
        loops++;
        for (int b : part)
            m->bb_table[b]->attr |= BBATTR_WITHIN_LOOP;
    };
    for (int v = 0; v < n; v++)
        if (index[v] < 0)
            visit(v);
    m->n_loops = loops;
}

// One compilation of a method up to the bytecode optimizer, then the chosen passes in the
// driver's order.
struct Compiled {
    MinfoT minfo{};
    MIuresT unresolved{};
    CRinfoT crinfo{};
    int exit_value = 0;
    int arraycheck_result = -1;   // of the bound-check pass when it ran

    Compiled(MethodBlock *mb, unsigned passes, const std::function<void(MinfoT *)> &edit = nullptr)
    {
        mb->xe.jit_data.CompiledCodeFlags = 0;
        jit_options_discard();
        initialize_method_unresolved_info(&unresolved);
        minfo.unresolved_info = &unresolved;
        crinfo._mb = mb;
        crinfo._opt_level = OPTLEVEL_quick_optimization;
        minfo._crinfo = &crinfo;
        jit_preresolve_call_graph(mb, &unresolved, &crinfo, vm::main_ee);
        void *cc = nullptr;
        jit_code_mem_alloc(&cc, &minfo.m_block_list, sizeof(committed_code));
        MinfoT *mip = &minfo;
        EXPECT_EQ(gencode_driver_setup(&mip, mb, nullptr, vm::main_ee), 0);
        minfo.dfa_attr = static_cast<DFA_ATTR_TYPE *>(jit_wmem_alloc(TRUE, minfo.wsid_dataflow, sizeof(DFA_ATTR_TYPE)));
        memset(minfo.dfa_attr, 0, sizeof(DFA_ATTR_TYPE));
        minfo.method_attrib |= MATTR_SKIP_OPT;
        EXPECT_EQ(JITTraverseByteCode(&minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        mark_loops(&minfo);
        if (edit)
            edit(&minfo);
        if (passes == 0)
            return;
        DFA_ATTR_TYPE *dfa = minfo.dfa_attr;
        minfo.method_attrib |= MATTR_NO_BC_DEADSTORE | MATTR_NO_NULLCHECKED;
        dfa->dfa_attr |= DFA_NULLCHECK | DFA_ARRAYCHECK | DFA_CONSTPROP | DFA_TYPEFLOW | DFA_PRIVATIZE;
        jit_ee_tmp_ext_t *rec = jit_tmp_ext(vm::main_ee);
        jmp_buf env;
        rec->p_env = &env;
        volatile int v = setjmp(env);
        if (v == 0) {
            if (passes & TYPEFLOW) {
                EXPECT_EQ(dataflow_typeflow(&minfo, dfa), 0);
            }
            minfo.method_attrib &= ~MATTR_NO_NULLCHECKED;
            dfa->dfa_attr &= ~DFA_ARRAYINFO_BUILT;
            if (passes & NULLCHECK) {
                EXPECT_EQ(dataflow_nullcheck(&minfo, dfa), 0);
            }
            if (passes & ARRAYCHECK)
                arraycheck_result = dataflow_arraycheck(&minfo, dfa);
        }
        exit_value = v;
        rec->p_env = nullptr;
    }
    ~Compiled()
    {
        jit_wmem_free_all();
        jit_options_discard();
    }

    // The instructions of the reachable blocks in block order.
    std::vector<CattrT> code() const
    {
        std::vector<CattrT> all;
        for (int32_t b = 1; b < minfo.n_bb - 1; b++) {
            BBattrT *bb = minfo.bb_table[b];
            if (Is_unreach_bbattr(bb))
                continue;
            for (uint32_t i = 0; i < bb->n_code; i++)
                all.push_back(bb->ca_table[i]);
        }
        return all;
    }
    std::vector<CattrT> all(std::initializer_list<uint32_t> opcs) const
    {
        std::vector<CattrT> found;
        for (CattrT ca : code())
            for (uint32_t o : opcs)
                if (Get_OPC(ca) == o)
                    found.push_back(ca);
        return found;
    }
    std::vector<CattrT> local_ops(uint32_t opc, int local) const
    {
        std::vector<CattrT> found;
        for (CattrT ca : all({opc}))
            if (ca->u.h.idx1 == local)
                found.push_back(ca);
        return found;
    }
    std::string dump() const
    {
        char *text = nullptr;
        size_t size = 0;
        FILE *fp = open_memstream(&text, &size);
        jit_dump_ir(fp, const_cast<MinfoT *>(&minfo), "after the flow passes");
        fclose(fp);
        std::string s(text, size);
        free(text);
        return s;
    }
};

MethodBlock *method(const char *name) { return vm_host_method("tf/Shapes", name); }

// The argument words of a static method: the first local after them is `r` of the range cases.
int first_local(MethodBlock *mb) { return mb->args_size; }

// ---------------------------------------------------------------------------------------
// Ranges

struct RangeCase {
    const char *name;
    int32_t min, max;
};

TEST_F(TypeFlowTest, RangesOfTheStoredValue)
{
    const RangeCase rows[] = {
        {"byteInRange", 0, 100},             // the conversion changes no value: it goes
        {"byteOutOfRange", -128, 127},       // (byte) 200 is -56
        {"byteOfLocal", -128, 127},          // the same through a local into the next block
        {"shiftRight", -3, 2},               // [-20, 20] >> 3
        {"remainder", -7, 7},
        {"andFF", 0, 255},
        {"andMinus16", MIN, 2147483632},
        {"negateAny", MIN, MAX},             // -MIN is MIN
        {"negateSmall", -10, 0},
        {"stepOne", 0, MAX - 1},             // i < n, i++
        {"stepMillion", MIN, MAX - 1},       // i += 1000000 passes MAX and goes on below n
        {"stepDown", MIN + 1, 100},          // i > n, i--
        {"plusTenAny", MIN, MAX},            // x + 10 < 20 holds for x near MAX as well
        {"plusTenSmall", 0, 9},
        {"lessThanLocal", 0, 19},            // [0, 100] below [10, 20]
        {"switchCase", 5, 5},
        {"copyLocal", 0, 31},
        {"charArg", 0, 65535},
        {"handlerSees", 5, 5},               // the compare x == 5 is not decided
    };
    for (const RangeCase &r : rows) {
        SCOPED_TRACE(r.name);
        MethodBlock *mb = method(r.name);
        ASSERT_NE(mb, nullptr);
        Compiled c(mb, TYPEFLOW);
        ASSERT_EQ(c.exit_value, 0);
        ASSERT_GT(c.minfo.n_loops, 0);
        auto stores = c.local_ops(OPC_ISTORE, first_local(mb));
        ASSERT_GE(stores.size(), 2u);
        CattrT st = stores.back();
        ASSERT_TRUE(st->attr & RANGE);
        EXPECT_EQ(st->e.minval, r.min);
        EXPECT_EQ(st->u2.maxval, r.max);
    }
}

// The inliner's absolute value (Math.abs as an int operation): the negation of negateAny
// turned into it. Math.abs(MIN) is MIN.
TEST_F(TypeFlowTest, AbsoluteValueOfARangeHoldingMinKeepsMin)
{
    MethodBlock *mb = method("negateAny");
    auto to_abs = [](MinfoT *m) {
        for (int32_t b = 1; b < m->n_bb - 1; b++)
            for (uint32_t i = 0; i < m->bb_table[b]->n_code; i++) {
                CattrT ca = m->bb_table[b]->ca_table[i];
                if (Get_OPC(ca) == OPC_IOP1 && ca->u.h.idx1 == OPU_NEG)
                    ca->u.h.idx1 = OPU_ABS;
            }
    };
    Compiled c(mb, TYPEFLOW, to_abs);
    ASSERT_EQ(c.all({OPC_IOP1}).size(), 1u);
    ASSERT_EQ(c.all({OPC_IOP1})[0]->u.h.idx1, (uint16_t)OPU_ABS);
    CattrT st = c.local_ops(OPC_ISTORE, first_local(mb)).back();
    ASSERT_TRUE(st->attr & RANGE);
    EXPECT_EQ(st->e.minval, MIN);
    EXPECT_EQ(st->u2.maxval, MAX);
}

// A cycle without the loop marks: the increment would grow the range by one per pass; the pass
// gives up after a bounded number of passes and leaves the code alone.
TEST_F(TypeFlowTest, CycleWithoutLoopMarksIsLeftAlone)
{
    auto unmark = [](MinfoT *m) {
        for (int32_t b = 0; b < m->n_bb; b++)
            m->bb_table[b]->attr &= ~BBATTR_WITHIN_LOOP;
    };
    MethodBlock *mb = method("stepOne");
    Compiled c(mb, TYPEFLOW, unmark);
    ASSERT_EQ(c.exit_value, 0);
    ASSERT_GT(c.minfo.n_loops, 0);
    for (CattrT ca : c.code())
        EXPECT_FALSE(ca->attr & RANGE);
}

TEST_F(TypeFlowTest, ConversionInRangeGoesOtherwiseStays)
{
    Compiled in(method("byteInRange"), TYPEFLOW);
    EXPECT_TRUE(in.minfo.dfa_attr->dfa_attr & DFA_REMOVE_NOP);
    Compiled out(method("byteOutOfRange"), TYPEFLOW);
    EXPECT_FALSE(out.minfo.dfa_attr->dfa_attr & DFA_REMOVE_NOP);
    EXPECT_EQ(out.all({OPC_IOP1}).size(), 1u);
}

TEST_F(TypeFlowTest, LoadOfAOneValueLocalBecomesAConstant)
{
    MethodBlock *mb = method("constInLoop");
    Compiled before(mb, 0);
    EXPECT_EQ(before.local_ops(OPC_ILOAD, 1).size(), 1u);
    Compiled c(mb, TYPEFLOW);
    EXPECT_EQ(c.local_ops(OPC_ILOAD, 1).size(), 0u);
    int sevens = 0;
    for (CattrT ca : c.all({OPC_ICONST}))
        sevens += ca->q.uraquad.reserved3.imm32 == 7;
    EXPECT_EQ(sevens, 2);   // the store's and the rewritten load's

    // a case of a switch on a local knows the local's value
    Compiled s(method("switchCase"), TYPEFLOW);
    EXPECT_EQ(s.local_ops(OPC_ILOAD, 0).size(), 1u) << "only the switch loads x";
}

TEST_F(TypeFlowTest, CompareTheRangesDecideGoesWithItsOperands)
{
    MethodBlock *mb = method("decided");
    Compiled before(mb, 0);
    ASSERT_EQ(before.all({OPC_ICMP2}).size(), 2u);
    BBattrT *test = nullptr;
    for (int32_t b = 1; b < before.minfo.n_bb - 1; b++) {
        BBattrT *bb = before.minfo.bb_table[b];
        if (bb->n_code > 2 && Get_OPC(last_code_bbattr(bb)) == OPC_ICMP2 && bb->ca_table[bb->n_code - 2]->attr == OPC_ICONST &&
            bb->ca_table[bb->n_code - 2]->q.uraquad.reserved3.imm32 == 10)
            test = bb;
    }
    ASSERT_NE(test, nullptr);
    const int32_t id = test->bb_id, target = (int32_t)last_code_bbattr(test)->e.ext_attr;
    const int32_t fall = test->fwd_entry[0] == target ? test->fwd_entry[1] : test->fwd_entry[0];
    const int32_t target_preds = before.minfo.bb_table[target]->n_bwd_entry;

    Compiled c(mb, TYPEFLOW);
    EXPECT_EQ(c.all({OPC_ICMP2}).size(), 1u);
    BBattrT *bb = c.minfo.bb_table[id];
    ASSERT_EQ(bb->n_fwd_entry, 1);
    EXPECT_EQ(bb->fwd_entry[0], fall) << "x < 10 always holds: javac's jump on x >= 10 is never taken";
    EXPECT_EQ(c.minfo.bb_table[target]->n_bwd_entry, target_preds - 1);
    EXPECT_TRUE(c.minfo.dfa_attr->dfa_attr & DFA_REGENERATE_DFS);
}

TEST_F(TypeFlowTest, CompareWithAnOperandThatMayThrowStays)
{
    // b[k] < 128 always holds for a byte, but the element load throws for a bad index or a
    // null array
    Compiled c(method("byteElement"), TYPEFLOW);
    EXPECT_EQ(c.all({OPC_ICMP2}).size(), 2u);
    EXPECT_EQ(c.all({OPC_IALOAD}).size(), 1u);
}

// The IR dump of a compilation: the line of block `id`.
std::string block_line(const std::string &dump, int32_t id)
{
    const std::string head = "  BB " + std::to_string(id) + " attr=";
    const size_t p = dump.find(head);
    if (p == std::string::npos)
        return "";
    return dump.substr(p, dump.find('\n', p) - p);
}

TEST_F(TypeFlowTest, DumpShowsTheConstantTheDecidedBranchAndTheMarks)
{
    Compiled k(method("constInLoop"), ALL);
    const std::string d1 = k.dump();
    EXPECT_NE(d1.find("opc=2 attr=00000002 ext=0 idx=0 imm=7"), std::string::npos) << d1;
    EXPECT_EQ(d1.find("opc=1 attr=80000001 ext=7 idx=1"), std::string::npos) << d1;

    Compiled b(method("decided"), ALL);
    const std::string d2 = b.dump();
    int decided = 0;
    for (int32_t id = 1; id < b.minfo.n_bb - 1; id++) {
        BBattrT *bb = b.minfo.bb_table[id];
        if (bb->n_code >= 3 && bb->n_fwd_entry == 1 && Get_OPC(last_code_bbattr(bb)) == OPC_OTHER &&
            Get_OPC(bb->ca_table[bb->n_code - 2]) == OPC_OTHER && Get_OPC(bb->ca_table[bb->n_code - 3]) == OPC_OTHER) {
            decided++;
            EXPECT_NE(block_line(d2, id).find("succ={" + std::to_string(bb->fwd_entry[0]) + "}"), std::string::npos) << d2;
        }
    }
    EXPECT_EQ(decided, 1) << d2;

    Compiled n(method("sameBlock"), ALL);
    const std::string d3 = n.dump();
    EXPECT_NE(d3.find("opc=60 attr=0080003c"), std::string::npos) << d3;
    Compiled a(method("twice"), ALL);
    const std::string d4 = a.dump();
    EXPECT_NE(d4.find("opc=6 attr=01800006"), std::string::npos) << d4;
}

// ---------------------------------------------------------------------------------------
// Null checks

std::vector<int> base_marks(const Compiled &c)
{
    std::vector<int> marks;
    for (CattrT ca : c.all({OPC_IGETFIELD, OPC_IPUTFIELD}))
        marks.push_back((ca->attr & BASE_TESTED) != 0);
    return marks;
}

std::vector<int> index_marks(const Compiled &c)
{
    std::vector<int> marks;
    for (CattrT ca : c.all({OPC_IALOAD, OPC_IASTORE}))
        marks.push_back((ca->attr & INDEX_TESTED) != 0);
    return marks;
}

struct MarkCase {
    const char *name;
    std::vector<int> marks;
};

TEST_F(TypeFlowTest, NullCheckMarks)
{

    const MarkCase rows[] = {
        {"thisTwice", {1, 1}},           // this is known from the entry
        {"sameBlock", {0, 1}},
        {"bothPaths", {0, 0, 1}},
        {"onePath", {0, 0}},
        // a local holding a new object: the store follows the constructor call in a block of
        // its own, which the rewrite starts with an empty stack; the later block knows it
        {"fresh", {0, 1}},
        {"copied", {0, 1}},              // a copy of a dereferenced local
        {"nullTestAfterUse", {0}},
        // a store of null into a local whose old value is still on the stack: dereferencing
        // the old value proves nothing of the new one
        {"receiverReassigned", {0}},
    };
    for (const MarkCase &r : rows) {
        SCOPED_TRACE(r.name);
        Compiled c(method(r.name), NULLCHECK);
        ASSERT_EQ(c.exit_value, 0);
        EXPECT_EQ(base_marks(c), r.marks);
        EXPECT_FALSE(c.minfo.method_attrib & MATTR_NO_NULLCHECKED);
    }
}

TEST_F(TypeFlowTest, NullTestOfADereferencedLocalIsDecided)
{
    MethodBlock *mb = method("nullTestAfterUse");
    Compiled before(mb, 0);
    ASSERT_EQ(before.all({OPC_ACMP1}).size(), 1u);
    Compiled c(mb, NULLCHECK);
    EXPECT_EQ(c.all({OPC_ACMP1}).size(), 0u);
    EXPECT_TRUE(c.minfo.dfa_attr->dfa_attr & DFA_REGENERATE_DFS);
}

TEST_F(TypeFlowTest, BoundCheckMarks)
{
    const MarkCase rows[] = {
        {"twice", {0, 1}},
        {"plusOneThenPlain", {0, 0}},     // offset 0 lies outside [1, 1]
        {"between", {0, 0, 1}},           // 1 lies within [0, 2]
        {"incremented", {0, 1}},          // a[i], i++, a[i - 1]
        {"restored", {0, 0}},             // i stored between
        {"newTen", {1, 0, 1}},            // a[9] and a[0] of new int[10]; a[10] throws
        {"afterAny", {0, 1}},             // a[x] proves a length of at least 1
        {"joined", {0, 0, 1}},
        {"oneBranch", {0, 0}},
        // the increment between the accesses is not proven by the first one: with an array of
        // one element and j = 0 the second throws
        {"incrementAcross", {0, 0}},
    };
    for (const MarkCase &r : rows) {
        SCOPED_TRACE(r.name);
        Compiled c(method(r.name), NULLCHECK | ARRAYCHECK);
        ASSERT_EQ(c.exit_value, 0);
        EXPECT_EQ(index_marks(c), r.marks);
    }
}

// The range type flow leaves on the index load proves a[i] of new int[10] for i in [0, 9].
TEST_F(TypeFlowTest, IndexRangeFromTypeFlowProvesTheAccess)
{
    Compiled alone(method("tenLoop"), NULLCHECK | ARRAYCHECK);
    EXPECT_EQ(index_marks(alone), (std::vector<int>{0, 0}));
    Compiled with(method("tenLoop"), ALL);
    EXPECT_EQ(index_marks(with), (std::vector<int>{0, 1}));
}

// A compile request specialised to a parameter array of length 5 that the method never stores
// into: its length is the constant 5, and a[4] needs no bound check from the entry on.
TEST_F(TypeFlowTest, FixedLengthOfAParameterArray)
{
    static specinfoT spec;
    spec = specinfoT{};
    spec._location_type = LOC_param;
    spec._spec_type = SPEC_arraylength;
    spec._location_data._param_index = 0;
    spec._spec_data._i = 5;
    auto specialise = [](MinfoT *m) {
        m->_crinfo->_spec_info = &spec;
        m->_updated_args = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, m->wsid_local, sizeof(uint32_t)));
        m->_updated_args[0] = 0;
    };
    MethodBlock *mb = method("fixedLength");
    Compiled c(mb, NULLCHECK | ARRAYCHECK, specialise);
    ASSERT_EQ(c.exit_value, 0);
    EXPECT_EQ(c.all({OPC_ARRAYLENGTH}).size(), 0u);
    int fives = 0;
    for (CattrT ca : c.all({OPC_ICONST}))
        fives += ca->q.uraquad.reserved3.imm32 == 5 && (ca->q.uraquad.reserved2 & TAG_OPC2_IMM_OPERAND);
    EXPECT_EQ(fives, 1);
    EXPECT_EQ(index_marks(c), (std::vector<int>{1, 0}));
    // the load of the array that fed the length goes with it: the stack stays balanced
    EXPECT_EQ(c.local_ops(OPC_ALOAD, 0).size(), 2u);

    // stored into (or no specialisation): the length stays an instruction
    auto stored = [](MinfoT *m) {
        m->_crinfo->_spec_info = &spec;
        m->_updated_args = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, m->wsid_local, sizeof(uint32_t)));
        m->_updated_args[0] = 1;
    };
    Compiled s(mb, NULLCHECK | ARRAYCHECK, stored);
    EXPECT_EQ(s.all({OPC_ARRAYLENGTH}).size(), 1u);
}

TEST_F(TypeFlowTest, SixtyFourAndSixtyFiveLocalsGiveTheSameMarks)
{
    Compiled b(method("locals64"), ALL);
    Compiled v(method("locals65"), ALL);
    ASSERT_EQ(b.minfo.nlocals, 64);
    ASSERT_EQ(v.minfo.nlocals, 65);
    EXPECT_EQ(base_marks(b), base_marks(v));
    EXPECT_EQ(index_marks(b), index_marks(v));
    EXPECT_EQ(base_marks(b), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(index_marks(b), (std::vector<int>{0, 0, 1, 1}));
    // the exit sets: b (local 0) and a (local 1) are known at the end of the method
    for (const Compiled *c : {&b, &v}) {
        BBattrT *last = nullptr;
        for (int32_t k = 1; k < c->minfo.n_bb - 1; k++)
            if (c->minfo.bb_table[k]->n_code > 0 && Get_OPC(last_code_bbattr(c->minfo.bb_table[k])) == OPC_IRETURN)
                last = c->minfo.bb_table[k];
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(BITVEC_IS_SET(last->exit_nullchecked_locals, c->minfo.nlocals, 0));
        EXPECT_TRUE(BITVEC_IS_SET(last->exit_nullchecked_locals, c->minfo.nlocals, 1));
        EXPECT_FALSE(BITVEC_IS_SET(last->exit_nullchecked_locals, c->minfo.nlocals, 2));
    }
}

// More than 64 array locals: the per-block walk alone runs. The stores of the initializers
// into the new arrays on the stack are marked either way; the later accesses through the
// locals only where the facts are kept.
TEST_F(TypeFlowTest, MoreThanSixtyFourArrayLocals)
{
    for (int n : {64, 65}) {
        SCOPED_TRACE(n);
        Compiled c(method(n == 64 ? "arrays64" : "arrays65"), NULLCHECK | ARRAYCHECK);
        ASSERT_EQ(c.exit_value, 0);
        EXPECT_EQ(c.arraycheck_result, 0);   // done in both forms
        auto stores = c.all({OPC_IASTORE});
        auto loads = c.all({OPC_IALOAD});
        ASSERT_EQ(stores.size(), 2u * n);
        ASSERT_EQ(loads.size(), (size_t)n);
        for (CattrT ca : stores)
            EXPECT_TRUE(ca->attr & INDEX_TESTED);
        for (CattrT ca : loads)
            EXPECT_EQ((ca->attr & INDEX_TESTED) != 0, n == 64);
    }
}

// DISABLE_TYPEFLOW, DISABLE_NULLCHECK and DISABLE_ARRAYCHECK, read once per process: a
// non-zero number switches the pass off, 0 or text that is no number leaves it on (the suite
// runs again under such settings).
TEST_F(TypeFlowTest, SwitchedOffByTheEnvironment)
{
    auto off = [](const char *name) {
        const char *v = getenv(name);
        return v != nullptr && atoi(v) != 0;
    };
    Compiled t(method("constInLoop"), TYPEFLOW);
    EXPECT_EQ(t.local_ops(OPC_ILOAD, 1).size(), off("DISABLE_TYPEFLOW") ? 1u : 0u);
    Compiled n(method("sameBlock"), NULLCHECK);
    EXPECT_EQ(base_marks(n), (std::vector<int>{0, off("DISABLE_NULLCHECK") ? 0 : 1}));
    EXPECT_EQ((n.minfo.method_attrib & MATTR_NO_NULLCHECKED) != 0, off("DISABLE_NULLCHECK"));
    Compiled a(method("twice"), NULLCHECK | ARRAYCHECK);
    EXPECT_EQ(index_marks(a), (std::vector<int>{0, off("DISABLE_NULLCHECK") || off("DISABLE_ARRAYCHECK") ? 0 : 1}));
}

} // namespace
