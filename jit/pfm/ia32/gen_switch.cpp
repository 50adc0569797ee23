// Multi-way branches, constant tables and subroutine calls.
#include "gen_switch.h"

#include <cassert>
#include <cstring>

#include "gen_driver.h"
#include "gen_native_code.h"
#include "jit_regmgr.h"

void gen_jsr(INSTATTR *ia, OPINFO *toperand, int skip)
{
    assert(!is_op_vacant(toperand) && "!is_op_vacant(toperand)");
    int r = dynamic_reg_propa_if(ia, _get_rd_int_oprnd(ia, toperand, 1, -1), toperand);
    // mov r, imm32 in its 5-byte form: the immediate becomes the return address below.
    _gen_move_gr_i4(ia, reg_num[r], static_cast<int32_t>(JIT_PLACEHOLDER));
    CODEPTR imm = ia->ccp - 4;
    _assoc_int_oprnd(ia, toperand, r, 0, 0);
    gen_jmp_and_patch(ia, JMP_UNCOND, skip, ia->BB_tbl_idx, -1, 1);
    if (ia->pass == 2) {
        uint32_t ret = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ia->ccp));
        std::memcpy(imm, &ret, 4);
    }
}
