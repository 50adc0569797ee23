// Passes of the bytecode optimizer that are not in the library yet: method inlining, idiom
// replacement, switch optimization, loop construction, field privatization and the flow
// analyses. Each leaves the compilation through the compile loop's exit with the bytecode
// optimizer's step number, so the method stays interpreted; a method gets past that stage only
// where the options in force skip these passes (NALL, or NINLINING, NPSEUDOOP, NSWOPT,
// NBBDFSSORT, NPRIVATIZE and NDATAFLOW). Every entry is weak: the pass that lands replaces it.
#include "jit_frontend.h"

#define PENDING __attribute__((weak))

namespace {

constexpr int BYTECODE_OPT_STEP = 10;

[[noreturn]] void pass_not_built(void)
{
    jit_stage_exit(-BYTECODE_OPT_STEP);
}

} // namespace

PENDING JIT_Result_type mi2_driver(MinfoT *)
{
    pass_not_built();
}

PENDING void check_and_replace_ideom_pattern(MinfoT *)
{
    pass_not_built();
}

PENDING void switch_optimization(MinfoT *)
{
    pass_not_built();
}

PENDING uint32_t construct_loops(MinfoT *)
{
    pass_not_built();
}

PENDING bool_t do_field_privatization(MinfoT *, bool_t *)
{
    pass_not_built();
}

PENDING int dataflow_classflow(MinfoT *, DFA_ATTR_TYPE *, bool_t, bool_t)
{
    pass_not_built();
}

PENDING int dataflow_nullcheck(MinfoT *, DFA_ATTR_TYPE *)
{
    pass_not_built();
}

PENDING int dataflow_privatize(MinfoT *, DFA_ATTR_TYPE *)
{
    pass_not_built();
}

PENDING int dataflow_typeflow(MinfoT *, DFA_ATTR_TYPE *)
{
    pass_not_built();
}

PENDING int dataflow_arraycheck(MinfoT *, DFA_ATTR_TYPE *)
{
    pass_not_built();
}
