// Stand-ins of the compiler parts that are not in the library yet, all in this one file. Each
// answers as its part does when that part is switched off, or leaves the compilation through
// the compile loop's exit point with the step number of the stage that would run it (the method
// stays interpreted). The entries marked PENDING are weak: the part that lands replaces them,
// and its entry here goes.
//
// Index (part: what stands in, and how)
//   Inliner: update_location_info_of_method_invocation_info.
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
