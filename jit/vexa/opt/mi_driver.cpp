// Inlining driver: analysis of the root method (its prescan, call records and root node).
#include <cstring>

#include "jit_bytecode.h"

JIT_Result_type analyze_root_method(MIsinfoT *misinfo, MinfoT *minfo)
{
    MIainfoT *ai = mi_ainfo(minfo);
    MethodBlock *mb = minfo->mb;
    CRinfoT *cr = minfo->_crinfo;
    ai->_mct_node._depth = 0;
    ai->_mct_node._maxstack = mb->maxstack;
    ai->_mct_node._nlocals = mb->nlocals;
    ai->_mct_node._mb = mb;
    ai->_mct_node._mccinfo = cr != nullptr ? cr->_mccinfo : nullptr;
    if (cr != nullptr)
        cr->_current_mccinfo = nullptr;
    ExecEnv *ee = ai->_ee != nullptr ? ai->_ee : lumora_EE();
    if (prescan_bytecode(minfo, misinfo, ee) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    ai->_n_code_orig = misinfo->_n_code;
    ai->_n_bb_orig = misinfo->_n_bb;
    ai->_n_maxstack_orig = mb->maxstack;
    ai->_n_nlocals_orig = mb->nlocals;
    // The call sites stay registered for the invocation translation; no site is inlined.
    if (misinfo->_callee_list != nullptr && (misinfo->_attr & MISATTR_HAS_LOOPS))
        detect_invocations_within_loop(misinfo, ai);
    misinfo->_attr |= MISATTR_ANALYSED;
    uint32_t words = ((uint32_t)mb->args_size + 31) / 32;
    minfo->_updated_args = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, minfo->wsid, (words > 0 ? words : 1) * 4));
    for (uint32_t i = 0; i < words; i++)
        minfo->_updated_args[i] = misinfo->_updated_args[i];
    return JIT_SUCCESS_RETURN;
}
