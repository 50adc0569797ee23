#include "bcopt_fixture.h"

#include <cstdlib>
#include <cstring>

PassDoubles passes;

// ---- the passes the optimizer runs that the library does not hold yet ------------------

namespace {

void enter(const char *name)
{
    if (passes.mode == PassMode::standin)
        jit_stage_exit(-10);
    passes.calls.push_back(name);
}

} // namespace

JIT_Result_type mi2_driver(MinfoT *)
{
    enter("mi2_driver");
    return passes.mi2_result;
}

void check_and_replace_ideom_pattern(MinfoT *)
{
    enter("idioms");
}

void switch_optimization(MinfoT *)
{
    enter("switches");
}

uint32_t construct_loops(MinfoT *minfo)
{
    enter("loops");
    if (passes.build_loops != nullptr)
        passes.build_loops(minfo);
    return passes.loops_result;
}

bool_t do_field_privatization(MinfoT *minfo, bool_t *regenerate)
{
    enter("field_privatization");
    if (passes.privatization_work != nullptr)
        passes.privatization_work(minfo, regenerate);
    return passes.privatization_result;
}

int dataflow_classflow(MinfoT *minfo, DFA_ATTR_TYPE *dfa, bool_t create_stackmap, bool_t distinguish_rare)
{
    enter("classflow");
    EXPECT_EQ(dfa, minfo->dfa_attr);
    EXPECT_FALSE(create_stackmap);
    EXPECT_FALSE(distinguish_rare);
    passes.dfa_attr_at_classflow = dfa->dfa_attr;
    passes.old_nlocals_at_classflow = dfa->old_nlocals;
    for (int32_t i = 0; i < minfo->n_dfs_list; i++)
        passes.dfs_at_classflow.push_back(minfo->bb_table[minfo->dfs_list[i]]);
    return 0;
}

int dataflow_nullcheck(MinfoT *minfo, DFA_ATTR_TYPE *)
{
    enter("nullcheck");
    passes.nullchecked_flag_at_nullcheck.push_back((minfo->method_attrib & MATTR_NO_NULLCHECKED) != 0);
    return 0;
}

int dataflow_privatize(MinfoT *, DFA_ATTR_TYPE *)
{
    enter("privatize");
    return 0;
}

int dataflow_typeflow(MinfoT *minfo, DFA_ATTR_TYPE *)
{
    enter("typeflow");
    if (passes.typeflow_work != nullptr)
        passes.typeflow_work(minfo);
    return 0;
}

int dataflow_arraycheck(MinfoT *, DFA_ATTR_TYPE *)
{
    enter("arraycheck");
    return 0;
}

// ---- records and options ---------------------------------------------------------------

Compilation::Compilation(MethodBlock *mb)
{
    vm_host_driver_setup(mb, &minfo, &unresolved, &crinfo);
}

Compilation::~Compilation()
{
    jit_wmem_free_all();
}


// ---- fixture ---------------------------------------------------------------------------

void BcoptTest::after_boot()
{
    jit_quadruple_initialize();
}

void BcoptTest::SetUp()
{
    VmHostTest<BcoptTest>::SetUp();
    passes = PassDoubles{};
}

void BcoptTest::TearDown()
{
    if (booted)
        jit_options_discard();
    VmHostTest<BcoptTest>::TearDown();
    passes = PassDoubles{};
}

MethodBlock *BcoptTest::method(const char *cls, const char *name) { return vm_host_method(cls, name); }

Optimized::Optimized(MethodBlock *mb, const char *options, bool skip_opt) : c(mb)
{
    vm_host_use_options(options, mb, &c.crinfo);
    if (skip_opt || copt("NBCOPT"))
        c.minfo.method_attrib |= MATTR_SKIP_OPT;
    EXPECT_EQ(JITTraverseByteCode(&c.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
    n_bb_before = c.minfo.n_bb;
    n_code_before = c.minfo.n_code;
    jit_ee_tmp_ext_t *rec = jit_tmp_ext(vm::main_ee);
    jmp_buf env;
    rec->p_env = &env;
    volatile int v = setjmp(env);
    if (v == 0)
        result = bytecode_optimization(&c.minfo);
    exit_value = v;
    rec->p_env = nullptr;
}
