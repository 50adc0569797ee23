// Inlining control: the global limits record and the control keywords, set once at start-up from
// their defaults, the "MI2P_*" variables, "LUMORA_MI2RAREINVOKE_THRESHOLD" and
// "LUMORA_MI2CONTROL", and the report of both in the start-up banner.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jit_bytecode.h"

MIcontrolT micntr_info;
MI2ctrlT mi2_control_global_flags;

namespace {

struct limit {
    int32_t MIcontrolT::*field;
    int32_t value;
    const char *variable;   // null: not settable
    int32_t cap;
};

// In field order; the variables are read in this order too.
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
    {&MIcontrolT::mi_threshold_for_rarely_executed_invocation, 65535, nullptr, 0},
    {&MIcontrolT::mi_threshold_for_inlining_none_quicken_invoke, 99, nullptr, 0},
    {&MIcontrolT::mi_mmi_before_compile, 0, nullptr, 0},
};

struct keyword {
    const char *text;
    int bit;
};

const keyword mi2_control_options_table[] = {
    {"TITLE", MI2CTRL_TITLE},
    {"VERBOSE", MI2CTRL_VERBOSE},
    {"VERBOSE_HMA", MI2CTRL_VERBOSE_HMA},
    {"LOGGING", MI2CTRL_LOGGING},
    {"STOP_INLINING_BY_ROOT_MB", MI2CTRL_STOP_INLINING_BY_ROOT_MB},
    {"STOP_INLINING_BY_TARGET_MB", MI2CTRL_STOP_INLINING_BY_TARGET_MB},
    {"STOP_INLINING_BY_ROOT_MB_AND_TARGET_MB", MI2CTRL_STOP_INLINING_BY_ROOT_MB_AND_TARGET_MB},
    {"INLINE_NORET", MI2CTRL_INLINE_NORET},
    {"NMI_LOOP_INTO_TRY_AT_ALL", MI2CTRL_NMI_LOOP_INTO_TRY_AT_ALL},
    {"NMI_TRY_INTO_LOOP_AT_ALL", MI2CTRL_NMI_TRY_INTO_LOOP_AT_ALL},
    {"NMI_SYNC_INTO_TRY", MI2CTRL_NMI_SYNC_INTO_TRY},
    {"NMI_TRY_INTO_SYNC", MI2CTRL_NMI_TRY_INTO_SYNC},
    {"NMI_MONITOR", MI2CTRL_NMI_MONITOR},
    {"INLINING_LOOP_INTO_TRY", MI2CTRL_INLINING_LOOP_INTO_TRY},
    {"INLINING_TRY_INTO_LOOP", MI2CTRL_INLINING_TRY_INTO_LOOP},
    {"INLINE_IN_LOOP_AS_POSSIBLE", MI2CTRL_INLINE_IN_LOOP_AS_POSSIBLE},
    {"SW4A_INTERLOCK_CHAPATCH", MI2CTRL_SW4A_INTERLOCK_CHAPATCH},
    {"SW4A_DVIR_UNINLINED_INTERFACE", MI2CTRL_SW4A_DVIR_UNINLINED_INTERFACE},
    {"USE_DVIRTUAL_LIST", MI2CTRL_USE_DVIRTUAL_LIST},
    {"NO_USE_CHA_WITH_CB", MI2CTRL_NO_USE_CHA_WITH_CB},
    {"ENVIR_INTF_WITH_MTOFFSET", MI2CTRL_ENVIR_INTF_WITH_MTOFFSET},
    {"SW4A_PREEXISTENCE_ANALYSIS", MI2CTRL_SW4A_PREEXISTENCE_ANALYSIS},
    {"SW4A_BYTECODE_BASE_MMI_TRACE_INFO", MI2CTRL_SW4A_BYTECODE_BASE_MMI_TRACE_INFO},
    {"UNSET_MMI_TRACE_INFO_TO_CATTR", MI2CTRL_UNSET_MMI_TRACE_INFO_TO_CATTR},
    {"INLINE_NONE_QUICK_INVOCATION", MI2CTRL_INLINE_NONE_QUICK_INVOCATION},
    {"NMMI_EXCEPT_FOR_HOT_PATH", MI2CTRL_NMMI_EXCEPT_FOR_HOT_PATH},
    {"STOP_EXCEPT_FOR_HOT_PATH", MI2CTRL_STOP_EXCEPT_FOR_HOT_PATH},
    {"UNSET_RARE_FLAG_FOR_RARE_PATH", MI2CTRL_UNSET_RARE_FLAG_FOR_RARE_PATH},
    {"NOUSE_BRANCH_HEURISTICS", MI2CTRL_NOUSE_BRANCH_HEURISTICS},
    {"INLINE_NONE_HOT_INVOCATION", MI2CTRL_INLINE_NONE_HOT_INVOCATION},
    {"NMI_MCC_SIZECHECK", MI2CTRL_NMI_MCC_SIZECHECK},
    {"NADD_HM_CALLER", MI2CTRL_NADD_HM_CALLER},
    {"NO_MCC_MERGE_OF_DIFF_AGE", MI2CTRL_NO_MCC_MERGE_OF_DIFF_AGE},
    {"NMI_STATISTICS", MI2CTRL_NMI_STATISTICS},
    {nullptr, -1},
};
static_assert(sizeof mi2_control_options_table / sizeof mi2_control_options_table[0] == N_MI2_CTRL + 1);

bool_t is_separator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == ';';
}

} // namespace

void get_and_set_envvar(const char *name, int32_t *field, int32_t cap)
{
    const char *v = getenv(name);
    if (v == nullptr)
        return;
    int n = atoi(v);
    if (n > 0)
        *field = n > cap ? cap : n;
}

void load_mi2_control_parameter_from_environment(void)
{
    for (const limit &l : limits)
        if (l.variable != nullptr)
            get_and_set_envvar(l.variable, &(micntr_info.*l.field), l.cap);
}

void mi2_control_initializer(const char *keywords)
{
    if (keywords == nullptr)
        return;
    const char *p = keywords;
    for (;;) {
        while (*p != '\0' && is_separator(*p))
            p++;
        if (*p == '\0')
            return;
        const char *end = strchr(p, ';');
        size_t len = end != nullptr ? (size_t)(end - p) : strlen(p);
        for (const keyword *k = mi2_control_options_table; k->text != nullptr; k++) {
            if (strlen(k->text) == len && strncmp(k->text, p, len) == 0) {
                mi2ctrl_set(&mi2_control_global_flags, k->bit);
                break;
            }
        }
        if (end == nullptr)
            return;
        p = end + 1;
    }
}

void jit_intialize_method_inlining(void)
{
    for (const limit &l : limits)
        micntr_info.*l.field = l.value;
    mi2_control_global_flags.chunk0 = 0;
    mi2_control_global_flags.chunk1 = 0;
    load_mi2_control_parameter_from_environment();

    // The virtual machine's mixed-mode threshold: interpreted invocations before a compilation.
    ExecEnv *ee = lumora_EE != nullptr ? lumora_EE() : nullptr;
    micntr_info.mi_mmi_before_compile = lumora_xeGetState != nullptr ? lumora_xeGetState(ee, XE_MMI_THRESHOLD) : 0;

    int32_t mmi = micntr_info.mi_mmi_before_compile;
    const char *rare = getenv("LUMORA_MI2RAREINVOKE_THRESHOLD");
    int p = rare != nullptr ? atoi(rare) : 0;
    if (p > 0 && p < 100)
        micntr_info.mi_threshold_for_rarely_executed_invocation = (int32_t)((int64_t)p * mmi / 100);
    else
        micntr_info.mi_threshold_for_rarely_executed_invocation = mmi - (mmi >> 3);

    const char *keywords = getenv("LUMORA_MI2CONTROL");
    if (keywords != nullptr && *keywords != '\0')
        mi2_control_initializer(keywords);
    psc_initialization();
}

void show_method_inlining_setting_status(FILE *fp)
{
    if (fp == nullptr || !mi2ctrl_is_set(&mi2_control_global_flags, MI2CTRL_TITLE))
        return;
    const MIcontrolT &m = micntr_info;
    fprintf(fp, "\n");
    fprintf(fp, " [miopt=0x%08x,%08x]\n", mi2_control_global_flags.chunk1, mi2_control_global_flags.chunk0);
    fprintf(fp, " [n-iter=%d, mmi-bc=%d, gv_copy=%d, nonquick=%d, rareinvoke=%d]\n",
            m.mi_n_iteration_of_normal_inlining_process, m.mi_mmi_before_compile, m.mi_duplicable_args_ncode,
            m.mi_threshold_for_inlining_none_quicken_invoke, m.mi_threshold_for_rarely_executed_invocation);
    fprintf(fp, " [mi-depth: mcc=%d, iloop=%d, oloop=%d, try=%d, tiny=%d]\n", m.mi_inlining_depth_for_mcc,
            m.mi_inlining_depth_in_loop, m.mi_inlining_depth_outof_loop, m.mi_inlining_depth_in_try,
            m.mi_inlining_depth_for_tiny);
    fprintf(fp, " [mi-size factor: iloop=%d, oloop=%d, try=%d]\n", m.mi_size_factor_in_loop,
            m.mi_size_factor_outof_loop, m.mi_size_factor_in_try);
    fprintf(fp, " [mi-tiny: nbyte=%d, ncode=%d]\n", m.mi_nbyte_of_tyny_method, m.mi_ncode_of_tyny_method);
    fprintf(fp, " [mi-bsize: length=%d, nlocals=%d, maxstack=%d]\n", m.mi_bytecode_length_of_target_method,
            m.mi_nlocals_of_target_method, m.mi_maxstack_of_target_method);
    fprintf(fp, " [mi-mccbsize: length=%d, nlocals=%d, maxstack=%d]\n", m.mi_bytecode_length_of_mcc_target_method,
            m.mi_nlocals_of_mcc_target_method, m.mi_maxstack_of_mcc_target_method);
    fprintf(fp, " [mi-csize: ncode-loop=%d, nbb-loop=%d, ncode=%d, nbb=%d, ncode-try=%d, nbb-try=%d]\n",
            m.mi_ncode_within_loop, m.mi_nbb_within_loop, m.mi_ncode_outof_loop, m.mi_nbb_outof_loop,
            m.mi_ncode_in_try, m.mi_nbb_in_try);
    fprintf(fp, " [mi-overall: ncode=%d, nbb=%d, maxstack=%d, nlocals=%d]\n", m.mi_ncode_overall_result,
            m.mi_nbb_overall_result, m.mi_maxstack_overall_result, m.mi_nlocals_overall_result);
    fprintf(fp, " [mi-total: ncode=%d, nbb=%d, maxstack=%d, nlocals=%d]\n", m.mi_ncode_result, m.mi_nbb_result,
            m.mi_maxstack_result, m.mi_nlocals_result);
    fprintf(fp, "\n");
    fflush(fp);
}
