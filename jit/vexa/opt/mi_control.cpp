// Inlining control: the global limits record, set at start-up from its defaults and the
// "MI2P_*" variables of the environment.
#include <cstdio>
#include <cstdlib>

#include "jit_bytecode.h"

MIcontrolT micntr_info;

namespace {

struct limit {
    int32_t MIcontrolT::*field;
    int32_t value;
    const char *variable;   // null: not settable
    int32_t cap;
};

const limit limits[] = {
    {&MIcontrolT::mi_n_iteration_of_normal_inlining_process, 2, "MI2P_NITER", 100},
    {&MIcontrolT::mi_inlining_depth_for_mcc, 15, "MI2P_DEPTH_MCC", 32},
    {&MIcontrolT::mi_inlining_depth_in_loop, 4, "MI2P_DEPTH_ILOOP", 32},
    {&MIcontrolT::mi_inlining_depth_outof_loop, 3, "MI2P_DEPTH_OLOOP", 32},
    {&MIcontrolT::mi_inlining_depth_in_try, 2, "MI2P_DEPTH_TRY", 32},
    {&MIcontrolT::mi_inlining_depth_for_tiny, 10, "MI2P_DEPTH_TINY", 32},
    {&MIcontrolT::mi_size_factor_in_loop, 10, "MI2P_SFACT_ILOOP", 100},
    {&MIcontrolT::mi_size_factor_outof_loop, 10, "MI2P_SFACT_OLOOP", 100},
    {&MIcontrolT::mi_size_factor_in_try, 2, "MI2P_SFACT_TRY", 100},
    {&MIcontrolT::mi_nbyte_of_tyny_method, 32, "MI2P_TINY_NBYTE", 128},
    {&MIcontrolT::mi_ncode_of_tyny_method, 4, "MI2P_TINY_ECODE", 128},
    {&MIcontrolT::mi_bytecode_length_of_target_method, 512, "MI2P_BSIZE_CODE", 16384},
    {&MIcontrolT::mi_nlocals_of_target_method, 32, "MI2P_BSIZE_NLOCALS", 16384},
    {&MIcontrolT::mi_maxstack_of_target_method, 32, "MI2P_BSIZE_MAXSTACK", 16384},
    {&MIcontrolT::mi_bytecode_length_of_mcc_target_method, 512, nullptr, 0},
    {&MIcontrolT::mi_nlocals_of_mcc_target_method, 64, nullptr, 0},
    {&MIcontrolT::mi_maxstack_of_mcc_target_method, 64, nullptr, 0},
    {&MIcontrolT::mi_ncode_within_loop, 128, "MI2P_CSIZE_CODE_ILOOP", 16384},
    {&MIcontrolT::mi_nbb_within_loop, 16, "MI2P_CSIZE_BB_ILOOP", 16384},
    {&MIcontrolT::mi_ncode_outof_loop, 64, "MI2P_CSIZE_CODE_OLOOP", 16384},
    {&MIcontrolT::mi_nbb_outof_loop, 8, "MI2P_CSIZE_BB_OLOOP", 16384},
    {&MIcontrolT::mi_ncode_in_try, 32, "MI2P_CSIZE_CODE_TRY", 16384},
    {&MIcontrolT::mi_nbb_in_try, 4, "MI2P_CSIZE_BB_TRY", 16384},
    {&MIcontrolT::mi_ncode_overall_result, 30000, "MI2P_OVERALL_CODE", 32767},
    {&MIcontrolT::mi_nbb_overall_result, 4096, "MI2P_OVERALL_BB", 32767},
    {&MIcontrolT::mi_maxstack_overall_result, 1024, "MI2P_OVERALL_MAXSTACK", 32767},
    {&MIcontrolT::mi_nlocals_overall_result, 1024, "MI2P_OVERALL_NLOCALS", 32767},
    {&MIcontrolT::mi_ncode_result, 4096, "MI2P_TOTAL_CODE", 16384},
    {&MIcontrolT::mi_nbb_result, 1024, "MI2P_TOATL_BB", 16384},
    {&MIcontrolT::mi_maxstack_result, 128, "MI2P_TOTAL_MAXSTACK", 16384},
    {&MIcontrolT::mi_nlocals_result, 128, "MI2P_TOTAL_NLOCALS", 16384},
    {&MIcontrolT::mi_duplicable_args_ncode, 16, "MI2P_DUP_ARGSIZE", 128},
    {&MIcontrolT::mi_threshold_for_inlining_none_quicken_invoke, 99, nullptr, 0},
};

} // namespace

void mi_set_control_parameters(void)
{
    for (const limit &l : limits) {
        micntr_info.*l.field = l.value;
        if (l.variable == nullptr)
            continue;
        const char *v = getenv(l.variable);
        if (v == nullptr)
            continue;
        int n = atoi(v);
        if (n > 0)
            micntr_info.*l.field = n < l.cap ? n : l.cap;
    }
    micntr_info.mi_threshold_for_rarely_executed_invocation = 0;
    micntr_info.mi_mmi_before_compile = -1;
}

void jit_intialize_method_inlining(void)
{
    mi_set_control_parameters();
}

void show_method_inlining_setting_status(FILE *fp)
{
    fprintf(fp, "method inlining: off\n");
}
