// Stand-ins of the compiler parts that are not in the library yet, all in this one file. Each
// answers as its part does when that part is switched off, or leaves the compilation through
// the compile loop's exit point with the step number of the stage that would run it (the method
// stays interpreted). The entries marked PENDING are weak: the part that lands replaces them,
// and its entry here goes.
//
// Index (part: what stands in, and how)
//   Inliner: update_location_info_of_method_invocation_info.
//   Bytecode optimizer passes (stage 10): do_field_privatization and the flow analysis
//       dataflow_privatize: leave with step 10 (NALL, or NPRIVATIZE and NDFPRIVATIZE, skip them).
//   Quadruple optimizer passes (stage 16), each declining (0, nothing changed) where the pass
//       does when its own option is in force or it has nothing to look at, else leaving with
//       step 16: dataflow_Q_clsinitialize ("NQCLSINIT"), dataflow_Q_classflow ("NQCLASSFLOW"; found
//       nothing to do before its late run), dataflow_Q_fsescape ("NQFSESCAPE"; no
//       locals or 1024 and more), dataflow_Q_arraycheck ("NQARRAYCHECK"; nothing to do),
//       dataflow_Q_commoning ("NQCOMMONING"), dag_optimization_driver (over 1000 blocks or 2000 quadruples; the driver skips
//       it under "NDOPT" and "NSHRINKLVAR").
#include <cstdlib>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_mem.h"
#include "jit_qopt.h"
#include "jit_quad.h"

#define PENDING __attribute__((weak))

// ---------------------------------------------------------------------------------------
// Services of the inliner used by the invocation translation.

void update_location_info_of_method_invocation_info(MIilistT *mp, codeposT *pc2bb_table, MinfoT *)
{
    const codeposT &at = pc2bb_table[mp->_pos._pc];
    mp->_pos._cfg._bb_idx = (int16_t)at.bb_no;
    mp->_pos._cfg._ca_idx = (int16_t)at.offset;
    mp->_attr &= ~0x400u;
    MIpinfoT *pi = mp->_param_info;
    if (!Is_do_execution_milist(mp) || pi == nullptr || pi->_parameter_pos == nullptr)
        return;
    for (int k = 0; k < pi->_n_param; k++) {
        MIposT *pp = &pi->_parameter_pos[k];
        if (pp->_pc >= 0 && pc2bb_table[pp->_pc].bb_no == at.bb_no) {
            pp->_cfg._bb_idx = (int16_t)at.bb_no;
            pp->_cfg._ca_idx = (int16_t)pc2bb_table[pp->_pc].offset;
        } else {
            pp->_cfg._bb_idx = (int16_t)at.bb_no;
            pp->_cfg._ca_idx = -1;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Bytecode optimizer passes
//
// Passes of the bytecode optimizer that are not in the library yet: field privatization and the
// other flow analyses. Each leaves the compilation through the compile loop's exit with the
// bytecode optimizer's step number, so the method stays interpreted; a method gets past that
// stage only where the options in force skip these passes (NALL, or NPRIVATIZE and NDATAFLOW).
// Every entry is weak: the pass that lands replaces it.

namespace {

constexpr int BYTECODE_OPT_STEP = 10;

[[noreturn]] void pass_not_built(void)
{
    jit_stage_exit(-BYTECODE_OPT_STEP);
}

} // namespace

PENDING bool_t do_field_privatization(MinfoT *, bool_t *)
{
    pass_not_built();
}

PENDING int dataflow_privatize(MinfoT *, DFA_ATTR_TYPE *)
{
    pass_not_built();
}

// ---------------------------------------------------------------------------------------
// Quadruple optimizer passes
//
// Passes the quadruple optimizer's driver calls that are not in the library yet. Each declines
// where the pass itself does without work (its own option in force, nothing to look at), and
// otherwise leaves the compilation through the compile loop's exit with the quadruple
// optimizer's step number: a method compiles only where the options skip what is missing. Every
// entry is weak: the pass that lands replaces it.

namespace {

constexpr int QUAD_OPT_STEP = 16;

[[noreturn]] void qpass_not_built(void)
{
    jit_stage_exit(-QUAD_OPT_STEP);
}

bool in_quadruple_form(const MinfoT *m)
{
    return (m->method_attrib & MATTR_QUADRUPLE) != 0;
}

} // namespace

PENDING int dataflow_Q_clsinitialize(MinfoT *, DFA_ATTR_TYPE *)
{
    if (copt("NQCLSINIT"))
        return 0;
    qpass_not_built();
}

PENDING int dataflow_Q_classflow(MinfoT *m, DFA_ATTR_TYPE *d)
{
    if (copt("NQCLASSFLOW") || ((m->method_attrib & MATTR_NO_QCLASSFLOW_WORK) && !(d->dfa_attr & DFA_LATE_CLASSFLOW)))
        return 0;
    qpass_not_built();
}

PENDING int dataflow_Q_fsescape(MinfoT *m, DFA_ATTR_TYPE *)
{
    if (method_option(m, CROPT_NQFSESCAPE) || copt("NQFSESCAPE") || !in_quadruple_form(m) || m->nlocals == 0 ||
        m->nlocals >= 1024)
        return 0;
    qpass_not_built();
}

PENDING int dataflow_Q_arraycheck(MinfoT *m, DFA_ATTR_TYPE *)
{
    if (copt("NQARRAYCHECK") || (m->method_attrib & MATTR_NO_QARRAYCHECK_WORK) || !in_quadruple_form(m))
        return 0;
    qpass_not_built();
}

PENDING int dataflow_Q_commoning(MinfoT *, DFA_ATTR_TYPE *)
{
    if (copt("NQCOMMONING"))
        return 0;
    qpass_not_built();
}

PENDING bool_t dag_optimization_driver(MinfoT *m)
{
    if (m->n_bb > 1000 || m->n_code > 2000)
        return TRUE;
    qpass_not_built();
}

