// Frame offsets of locals and operand-stack slots, and the squeeze of the local area
// between the size pass and the write pass (only locals that the code touches get a slot).
#include <cassert>

#include "gen_frame.h"
#include "gen_mem_ops.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_stack.h"

namespace {
int args_of(INSTATTR *ia) { return ia->mb->args_size; }
int fixed_and_objects(INSTATTR *ia) { return getFrameSizeWithoutLocals(ia) + ia->minfo->local_object_size; }
bool in_valid_loop(INSTATTR *ia)
{
    if (ia->BB_tbl == nullptr || ia->BB_tbl_idx <= 0)
        return false;
    return (ia->BB_tbl[ia->BB_tbl_idx]->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP;
}
}  // namespace

int squeezed_local_ofst(INSTATTR *ia, int ofst, int data_size)
{
    if (ia->pass == 1) {
        uint16_t w = in_valid_loop(ia) ? 16 : 1;
        ia->local_spill_offset[ofst].spill_count = static_cast<uint16_t>(ia->local_spill_offset[ofst].spill_count + w);
        if (data_size == acc64Bit && ofst + 1 < ia->minfo->nlocals)
            ia->local_spill_offset[ofst + 1].spill_count =
                static_cast<uint16_t>(ia->local_spill_offset[ofst + 1].spill_count + w);
        return ofst;
    }
    int s = ia->local_spill_offset[ofst].spill_ofst;
    assert(args_of(ia) <= s && s < ia->minfo->nlocals &&
           "Args(inst_attr->minfo) <= ofst*4 && ofst*4 < ArgsLvarExtra(inst_attr->minfo)");
    return s;
}

int C_Style_local(INSTATTR *ia, int ofst, int data_size)
{
    assert(0 <= ofst && "0 <= ofst");
    int args = args_of(ia);
    int off;
    if (ofst < args) {
        off = 4 * (args - ofst) + 4;
    } else {
        assert(ofst < ia->minfo->nlocals && "ofst < nlocals_result(mip)");
        int index = squeezed_local_ofst(ia, ofst, data_size);
        off = 4 * args - fixed_and_objects(ia) - 4 * index;
    }
    return off - (data_size == acc64Bit ? 8 : 4);
}

int C_Style_stack(INSTATTR *ia, int ofst, int data_size)
{
    int nl = (ia->pass == 1 && !(ia->status & ONE_PASS_CODEGEN)) ? ia->minfo->nlocals : ia->n_spilled_locals;
    int base = fixed_and_objects(ia) + 4 * (nl - args_of(ia));
    return -base - 4 * ofst - (data_size == acc64Bit ? 8 : 4);
}

void squeeze_local_variable_index(INSTATTR *ia)
{
    int args = args_of(ia);
    ia->n_spilled_locals = args;
    for (int i = args; i < ia->minfo->nlocals; i++) {
        local_spill_table &e = ia->local_spill_offset[i];
        if (ia->status & ONE_PASS_CODEGEN)
            e.spill_count = 1;
        if (e.spill_count == 0)
            continue;
        e.spill_ofst = static_cast<uint16_t>(ia->n_spilled_locals++);
        // The mark "stored from a strict x87 register" does not outlive the size pass.
        if (ia->BB_tbl != nullptr && ia->BB_tbl[0] != nullptr && ia->BB_tbl[0]->BB_locals_tbl != nullptr)
            ia->BB_tbl[0]->BB_locals_tbl[i].attrib &= ~0x2000u;
    }
}

int32_t local_disp(INSTATTR *ia, int vindex)
{
    return C_Style_local(ia, vindex, acc32Bit) - ia->md->current_sp_offset;
}
