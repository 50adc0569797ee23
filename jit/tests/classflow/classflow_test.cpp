// Class flow on methods that the real front end builds from javac-compiled and assembled
// classes loaded by the host machine: which checkcasts go or are marked, which instanceof tests
// become constants or null tests, which array stores need no store check, the local rewrites of
// the walk, and the cases where a fact must not be used (each the shape of a wrong rewrite).
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_classflow.h"
#include "jit_frontend.h"
#include "jit_options.h"
#include "jit_quad.h"
#include "vm.h"
#include "vm_host.h"

namespace {

bool_t subclass_of(ClassClass *cb, ClassClass *super, ExecEnv *)
{
    return vm::is_subclass_of(cb, super);
}

// The class cache enumeration of the machine: every class it holds (the final-class check
// reads it).
void enumerate(ExecEnv *ee, int (*cb)(ExecEnv *, ClassClass *, HObject *, ClassClass *), void *)
{
    struct Arg {
        ExecEnv *ee;
        int (*cb)(ExecEnv *, ClassClass *, HObject *, ClassClass *);
    } arg{ee, cb};
    vm::for_each_class([](ClassClass *c, void *p) {
        auto *a = static_cast<Arg *>(p);
        a->cb(a->ee, c, nullptr, nullptr);
    }, &arg);
}

// The constant-pool entries of a class resolved, as they are once its methods have run.
void resolve_pool(const char *name)
{
    ClassClass *cb = vm_host_class(name);
    ASSERT_NE(cb, nullptr);
    for (unsigned i = 1; i < cb->constantpool_count; i++) {
        int tag = CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, i);
        if (tag == CONSTANT_Long || tag == CONSTANT_Double) {
            i++;
            continue;
        }
        if (tag == CONSTANT_Class || tag == CONSTANT_Fieldref || tag == CONSTANT_Methodref ||
            tag == CONSTANT_InterfaceMethodref) {
            if (!CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, i) &&
                !vm_host_resolve(cb, i, vm::main_ee, 0, FALSE))
                vm::exception_clear(vm::main_ee);
        }
    }
}

struct ClassFlowTest : VmHostTest<ClassFlowTest> {
    static constexpr const char *classpath = CLASSFLOW_CLASSPATH;
    static void after_boot()
    {
        jit_quadruple_initialize();
        if (lumora_is_subclass_of == nullptr)
            lumora_is_subclass_of = subclass_of;
        if (lumora_EnumerateOverLoaderCache == nullptr)
            lumora_EnumerateOverLoaderCache = enumerate;
        for (const char *c : {"cf/Shapes$A", "cf/Shapes$B", "cf/Shapes$I", "java/lang/Integer"})
            vm_host_class(c);
        resolve_pool("cf/Shapes");
        resolve_pool("cf/Jas");
    }
};

// A compilation of one method: the front end, then class flow as the optimizer's driver runs it.
struct Flowed {
    MinfoT minfo{};
    MIuresT unresolved{};
    CRinfoT crinfo{};
    int exit_value = 0;

    explicit Flowed(MethodBlock *mb, bool run_pass = true, const char *options = nullptr, bool stackmaps = false)
    {
        jit_options_discard();
        if (options != nullptr) {
            setCompileOptions(options);
            activateOptions(mb->member.clazz->name, mb->member.name, mb->member.signature);
        }
        vm_host_driver_setup(mb, &minfo, &unresolved, &crinfo);
        minfo.method_attrib |= MATTR_SKIP_OPT;
        EXPECT_EQ(JITTraverseByteCode(&minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        if (!run_pass)
            return;
        minfo.method_attrib |= MATTR_NO_BC_DEADSTORE | MATTR_NO_NULLCHECKED;
        minfo.dfa_attr->dfa_attr |= DFA_NULLCHECK | DFA_ARRAYCHECK | DFA_CONSTPROP | DFA_TYPEFLOW | DFA_PRIVATIZE;
        jit_ee_tmp_ext_t *rec = jit_tmp_ext(vm::main_ee);
        jmp_buf env;
        rec->p_env = &env;
        volatile int v = setjmp(env);
        if (v == 0) {
            EXPECT_EQ(dataflow_classflow(&minfo, minfo.dfa_attr, stackmaps ? TRUE : FALSE, FALSE), 0);
        }
        exit_value = v;
        rec->p_env = nullptr;
    }
    ~Flowed()
    {
        jit_wmem_free_all();
        jit_options_discard();
    }

    std::vector<CattrT> all(uint32_t opc) const
    {
        std::vector<CattrT> found;
        for (int32_t b = 1; b < minfo.n_bb - 1; b++) {
            BBattrT *bb = minfo.bb_table[b];
            if (Is_unreach_bbattr(bb))
                continue;
            for (uint32_t i = 0; i < bb->n_code; i++)
                if (Get_OPC(bb->ca_table[i]) == opc)
                    found.push_back(bb->ca_table[i]);
        }
        return found;
    }
    size_t count(uint32_t opc) const { return all(opc).size(); }
    // The block whose last instruction is of opcode opc, or null.
    BBattrT *block_ending(uint32_t opc) const
    {
        for (int32_t b = 1; b < minfo.n_bb - 1; b++) {
            BBattrT *bb = minfo.bb_table[b];
            if (!Is_unreach_bbattr(bb) && bb->n_code > 0 && Get_OPC(last_code_bbattr(bb)) == opc)
                return bb;
        }
        return nullptr;
    }
};

MethodBlock *method(const char *cls, const char *name)
{
    return vm_host_method(cls, name);
}

constexpr uint32_t NOT_ARRAY = 0x00400000u, ARRAY = 0x01000000u;

// ---------------------------------------------------------------------------------------
// Checkcasts

struct CastCase {
    const char *name;
    bool kept;
    uint32_t marks;   // of the kept checkcast
};

TEST_F(ClassFlowTest, Checkcasts)
{
    const CastCase rows[] = {
        {"castFresh", false, 0},
        {"castSuper", false, 0},
        {"castObjectParam", true, 0},
        // an interface type of a parameter is not checked where the argument is passed: it
        // proves nothing beyond java/lang/Object
        {"castInterfaceParam", true, 0},
        {"castIntArray", true, ARRAY},
        // the element of a String[] or an Integer[] proves no class
        {"elementOfMergedArrays", true, 0},
        {"elementOfOneType", false, 0},
    };
    for (const CastCase &r : rows) {
        SCOPED_TRACE(r.name);
        MethodBlock *mb = method("cf/Shapes", r.name);
        ASSERT_NE(mb, nullptr);
        Flowed before(mb, false);
        ASSERT_EQ(before.count(OPC_CHECKCAST), 1u);
        Flowed f(mb);
        ASSERT_EQ(f.exit_value, 0);
        auto casts = f.all(OPC_CHECKCAST);
        ASSERT_EQ(casts.size(), r.kept ? 1u : 0u);
        if (r.kept) {
            EXPECT_EQ(casts[0]->attr & (NOT_ARRAY | ARRAY), r.marks);
        }
    }
}

// ---------------------------------------------------------------------------------------
// instanceof

TEST_F(ClassFlowTest, InstanceofOfAFreshObjectDecidesTheBranch)
{
    for (const char *name : {"instFresh", "instFalse"}) {
        SCOPED_TRACE(name);
        Flowed before(method("cf/Shapes", name), false);
        BBattrT *test = before.block_ending(OPC_ICMP1);
        ASSERT_NE(test, nullptr);
        int32_t id = test->bb_id;
        int32_t fall = test->fwd_entry[0], target = test->fwd_entry[1];
        Flowed f(method("cf/Shapes", name));
        EXPECT_EQ(f.count(OPC_INSTANCEOF), 0u);
        EXPECT_EQ(f.count(OPC_ICMP1), 0u);
        EXPECT_EQ(f.count(OPC_ACMP1), 0u);
        BBattrT *bb = f.minfo.bb_table[id];
        ASSERT_EQ(bb->n_fwd_entry, 1);
        // ifeq over `return 1`: true (A) falls through, false (B) jumps
        EXPECT_EQ(bb->fwd_entry[0], std::string(name) == "instFresh" ? fall : target);
        EXPECT_TRUE(f.minfo.dfa_attr->dfa_attr == (DFA_NULLCHECK | DFA_ARRAYCHECK | DFA_CONSTPROP | DFA_TYPEFLOW | DFA_PRIVATIZE))
            << "the depth-first list was rebuilt and the room given back";
    }
}

TEST_F(ClassFlowTest, InstanceofOfANullableValueBecomesANullTest)
{
    // a parameter declared A; a fresh A or a cast value that may be null
    for (const char *name : {"instParam", "instMaybeNull"}) {
        SCOPED_TRACE(name);
        Flowed f(method("cf/Shapes", name));
        EXPECT_EQ(f.count(OPC_INSTANCEOF), 0u);
        BBattrT *test = f.block_ending(OPC_ACMP1);
        ASSERT_NE(test, nullptr) << "the branch now tests the reference against null";
        EXPECT_EQ(test->n_fwd_entry, 2);
        EXPECT_EQ(last_code_bbattr(test)->u.h.idx1, (uint16_t)JMP_EQ);
    }
}

// x instanceof T is x != null only for a test of the result on equality with zero.
TEST_F(ClassFlowTest, OnlyAnEqualityTestOfTheResultBecomesANullTest)
{
    Flowed f(method("cf/Jas", "instanceofBelowZero"));
    EXPECT_EQ(f.count(OPC_INSTANCEOF), 1u);
    EXPECT_EQ(f.count(OPC_ICMP1), 1u);
    EXPECT_EQ(f.count(OPC_ACMP1), 0u);
}

// ---------------------------------------------------------------------------------------
// Array stores

TEST_F(ClassFlowTest, ArrayStoresThatNeedNoCheck)
{
    struct {
        const char *name;
        bool marked;
    } rows[] = {
        {"storeString", true},          // String is final
        {"storeIntoObjects", false},    // an Object[] parameter may be any reference array
        {"storeNull", true},
        {"storeFreshIntArray", true},   // int[] into int[][]
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Flowed f(method("cf/Shapes", r.name));
        auto stores = f.all(OPC_AASTORE);
        ASSERT_EQ(stores.size(), 1u);
        EXPECT_EQ((stores[0]->attr & CATTR_ARRAY_TYPE_TESTED) != 0, r.marked);
    }
}

// ---------------------------------------------------------------------------------------
// The walk's rewrites

TEST_F(ClassFlowTest, NewArrayOfAPrimitiveTypeBecomesNewarray)
{
    Flowed f(method("cf/Shapes", "newIntArray"));
    auto made = f.all(OPC_NEWARRAY);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->u.h.idx1, (uint16_t)T_INT);
    EXPECT_EQ(f.count(OPC_AINVOKE), 0u);
    EXPECT_EQ(f.count(OPC_AGETSTATIC), 0u) << "Integer.TYPE is not read";
    EXPECT_EQ(f.count(OPC_ACONST), 1u) << "the extra argument's null went; use(null)'s stays";

    Flowed g(method("cf/Shapes", "newStringArray"));
    EXPECT_EQ(g.count(OPC_AINVOKE), 1u) << "a reference element class: the call stays";
    EXPECT_EQ(g.count(OPC_NEWARRAY), 0u);
}

TEST_F(ClassFlowTest, SelfStoresPopsAndIncrements)
{
    Flowed self(method("cf/Jas", "selfStore"));
    EXPECT_EQ(self.count(OPC_ASTORE), 0u);
    EXPECT_EQ(self.count(OPC_ALOAD), 2u) << "the two loads passed to use() stay";

    Flowed popped(method("cf/Jas", "popped"));
    EXPECT_EQ(popped.count(OPC_POP), 0u);
    EXPECT_EQ(popped.count(OPC_ALOAD), 1u);

    Flowed inc(method("cf/Jas", "increments"));
    auto incs = inc.all(OPC_IINC);
    ASSERT_EQ(incs.size(), 1u);
    EXPECT_EQ(incs[0]->u.h.idx1, 0);
    EXPECT_EQ((int16_t)incs[0]->u.h.idx2, 5);
    EXPECT_EQ(inc.count(OPC_IOP2), 1u) << "the add of 40000 stays";
    EXPECT_EQ(inc.count(OPC_ISTORE), 1u);
}

// ---------------------------------------------------------------------------------------
// Stack maps for the inliner

// The records of the stack map of the last call to use() in the method, at the argument's
// position.
std::vector<stackmap_info *> use_records(const Flowed &f)
{
    std::vector<stackmap_info *> r;
    CattrT call = nullptr;
    for (CattrT c : f.all(OPC_VINVOKE))
        if (strcmp(static_cast<MethodBlock *>(c->q.uraquad.reserved3.ptr)->member.name, "use") == 0)
            call = c;
    if (call == nullptr || call->e.ext_attr == 0)
        return r;
    auto *map = reinterpret_cast<stackmap *>(call->e.ext_attr);
    EXPECT_EQ(map[0].u.n, 1u) << "one item on the stack: the argument";
    for (stackmap_info *i = map[1].u.info; i != nullptr; i = i->u2.next)
        r.push_back(i);
    return r;
}

TEST_F(ClassFlowTest, StackMapsListTheClassesOfCallArguments)
{
    Flowed f(method("cf/Shapes", "twoClasses"), true, nullptr, true);
    auto records = use_records(f);
    ASSERT_EQ(records.size(), 2u) << "a fresh A or a fresh B";
    std::vector<std::string> names;
    for (stackmap_info *r : records) {
        EXPECT_EQ(r->tag, 0) << "with their classes";
        EXPECT_EQ(r->stminfo_attr, 0x01) << "exact";
        names.push_back(static_cast<ClassClass *>(r->u.ptr)->name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cf/Shapes$A", "cf/Shapes$B"}));

    Flowed g(method("cf/Shapes", "arrayOfArrays"), true, nullptr, true);
    records = use_records(g);
    ASSERT_EQ(records.size(), 1u);
    const char *name = records[0]->tag == 2 ? static_cast<const char *>(records[0]->u.ptr)
                                            : static_cast<ClassClass *>(records[0]->u.ptr)->name;
    size_t len = records[0]->tag == 2 ? records[0]->other_info1 : strlen(name);
    EXPECT_EQ(std::string(name, len), "[[I") << "an array of int arrays";
    EXPECT_EQ(records[0]->stminfo_attr, 0x01);

    Flowed h(method("cf/Shapes", "twoClasses"));
    EXPECT_TRUE(use_records(h).empty()) << "no stack maps unless asked for";
}

// ---------------------------------------------------------------------------------------
// Facts that must not be used

TEST_F(ClassFlowTest, AnInstanceofResultOutlivesAStoreToItsLocal)
{
    Flowed f(method("cf/Jas", "testThenReassign"));
    auto casts = f.all(OPC_CHECKCAST);
    ASSERT_EQ(casts.size(), 1u) << "the local holds a new Object when the branch is taken";
    EXPECT_EQ(casts[0]->attr & (NOT_ARRAY | ARRAY), 0u) << "an Object may be an array";
}

TEST_F(ClassFlowTest, AHandlerSeesWhatItsLocalsHoldInTheTryRegion)
{
    Flowed f(method("cf/Jas", "reassignInTry"));
    EXPECT_EQ(f.count(OPC_CHECKCAST), 1u) << "the argument holds an Object when the handler runs";
}

TEST_F(ClassFlowTest, OptionNCLASSFLOWLeavesTheMethodAlone)
{
    Flowed f(method("cf/Shapes", "castFresh"), true, "NCLASSFLOW");
    EXPECT_EQ(f.count(OPC_CHECKCAST), 1u);
    Flowed g(method("cf/Shapes", "castFresh"), true, "NCLASSFLOW{cf/Other}{*}");
    EXPECT_EQ(g.count(OPC_CHECKCAST), 0u) << "in force for another class only";
}

} // namespace
