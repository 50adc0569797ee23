// Stand-ins of the compiler parts that are not in the library yet, all in this one file. Each
// answers as its part does when that part is switched off, or leaves the compilation through
// the compile loop's exit point with the step number of the stage that would run it (the method
// stays interpreted). The entries marked PENDING are weak: the part that lands replaces them,
// and its entry here goes.
//
// Index (part: what stands in, and how)
//   Inliner: update_location_info_of_method_invocation_info.
//   Quadruple optimizer passes (stage 16), declining (0, nothing changed) where the pass does
//       when its own option is in force or it has nothing to look at, else leaving with step 16:
//       coloring_driver ("NSHRINKLVAR", "NCOLORQUAD"; no locals, too many blocks or quadruples).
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

} // namespace

PENDING bool_t coloring_driver(MinfoT *m, DFA_ATTR_TYPE *)
{
    if (method_option(m, CROPT_NSHRINKLVAR) || method_option(m, CROPT_NCOLORQUAD) || copt("NSHRINKLVAR") ||
        copt("NCOLORQUAD") || m->nlocals == 0 || m->n_bb > 65535)
        return 0;
    for (int32_t b = 0; b < m->n_bb; b++)
        if (m->bb_table[b]->n_code > 65535)
            return 0;
    qpass_not_built();
}

