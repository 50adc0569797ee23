// Stand-ins of the compiler parts that are not in the library yet, all in this one file. Each
// answers as its part does when that part is switched off, or leaves the compilation through
// the compile loop's exit point with the step number of the stage that would run it (the method
// stays interpreted). The entries marked PENDING are weak: the part that lands replaces them,
// and its entry here goes.
//
// Index (part: what stands in, and how)
//   Inliner: update_location_info_of_method_invocation_info.
//   DAG optimizer (PENDING): dopt_insert_assertion and dopt_analyze_loop_variable, which the
//     regeneration lists call after a transforming pass; they do nothing, as when no pass reads
//     assertions or loop variables.
//   DAG optimizer, symbolic expressions (PENDING): the services check elimination, versioning
//     and array-load reuse call; they deliver no expression, so nothing is proved or guarded.
#include <cstdlib>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_mem.h"
#include "jit_qopt.h"
#include "jit_quad.h"
#include "dopt_expr.h"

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
// The DAG optimizer's analyses that run again after a transforming pass.

PENDING bool_t dopt_insert_assertion(DoptT *) { return TRUE; }
PENDING bool_t dopt_analyze_loop_variable(DoptT *) { return TRUE; }

// ---------------------------------------------------------------------------------------
// Services of the DAG optimizer's symbolic expressions. PENDING

PENDING int32_t get_constant_exp_value(const DAGexpT *, DoptT *) { return 0; }
PENDING bool_t dopt_zero_exp(DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_signed_integer_exp(int32_t, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_add_exp(DAGexpT *, DAGexpT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_subtract_exp(DAGexpT *, DAGexpT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_logand_exp(DAGexpT *, DAGexpT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_cand_exp(DAGexpT *, DAGexpT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_compare_exp(unsigned, DAGexpT *, DAGexpT *, DAGexpT **result, unsigned, DoptT *)
{
    return *result = nullptr, TRUE;
}
PENDING bool_t dopt_normalize_compare_exp(DAGexpT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_lognot_exp(DAGexpT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_substitute_exp(DAGexpT *, DAGexpT *, DAGexpT *, DAGexpT **result, unsigned, DoptT *)
{
    return *result = nullptr, TRUE;
}
PENDING bool_t dopt_darg_to_exp(DAGargT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_conditional_exp_to_pdgn(DAGexpT *, PDGnodeT *, PDGnodeT *, PDGnodeT **pdgn_list, DoptT *)
{
    return *pdgn_list = nullptr, TRUE;
}
PENDING unsigned dopt_test_monotone_exp(DAGexpT *, DAGexpT *, DoptT *) { return EXP_MONOTONE_OTHER; }
PENDING bool_t dopt_fm_eliminate_exp(DAGexpT *, DAGexpT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_does_belong_to_itvl(PDGnodeT *, PDGitvlT *, DoptT *) { return FALSE; }
PENDING bool_t dopt_is_invariant_exp(DAGexpT *, PDGitvlT *, DoptT *) { return FALSE; }
PENDING bool_t dopt_is_loop_variable_exp(DAGexpT *, PDGitvlT *, DoptT *) { return FALSE; }
PENDING bool_t dopt_reform_exp(DAGexpT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }
PENDING bool_t dopt_unsigned_sizecheck_exp(DAGexpT *, DAGexpT **result, unsigned, DoptT *) { return *result = nullptr, TRUE; }

