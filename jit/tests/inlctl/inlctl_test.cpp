// Inlining control and call-site checks: the limits, keywords and thresholds set at start-up and
// their report, and the verdicts the checks give call sites of real classes loaded by the host
// virtual machine (registered by the prescan of the root method).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "vm_host.h"
#include "jit_bytecode.h"
#include "vm.h"

namespace {

// ---------------------------------------------------------------------------------------
// Control parameters

int asked_state = -1;
int machine_threshold = 1000;
int xe_state(ExecEnv *, int state)
{
    asked_state = state;
    return state == XE_MMI_THRESHOLD ? machine_threshold : -7;
}

const char *const variables[] = {
    "MI2P_NITER", "MI2P_DEPTH_MCC", "MI2P_DEPTH_ILOOP", "MI2P_DEPTH_OLOOP", "MI2P_DEPTH_TRY", "MI2P_DEPTH_TINY",
    "MI2P_SFACT_ILOOP", "MI2P_SFACT_OLOOP", "MI2P_SFACT_TRY", "MI2P_TINY_NBYTE", "MI2P_TINY_ECODE",
    "MI2P_BSIZE_CODE", "MI2P_BSIZE_NLOCALS", "MI2P_BSIZE_MAXSTACK", "MI2P_CSIZE_CODE_ILOOP",
    "MI2P_CSIZE_BB_ILOOP", "MI2P_CSIZE_CODE_OLOOP", "MI2P_CSIZE_BB_OLOOP", "MI2P_CSIZE_CODE_TRY",
    "MI2P_CSIZE_BB_TRY", "MI2P_OVERALL_CODE", "MI2P_OVERALL_BB", "MI2P_OVERALL_MAXSTACK", "MI2P_OVERALL_NLOCALS",
    "MI2P_TOTAL_CODE", "MI2P_TOATL_BB", "MI2P_TOTAL_MAXSTACK", "MI2P_TOTAL_NLOCALS", "MI2P_DUP_ARGSIZE",
    "LUMORA_MI2CONTROL", "LUMORA_MI2RAREINVOKE_THRESHOLD"};

struct Control : ::testing::Test {
    void SetUp() override
    {
        for (const char *v : variables)
            unsetenv(v);
        lumora_xeGetState = xe_state;
        machine_threshold = 1000;
    }
    void TearDown() override
    {
        for (const char *v : variables)
            unsetenv(v);
        lumora_xeGetState = nullptr;
    }
    static std::string report()
    {
        char *buf = nullptr;
        size_t len = 0;
        FILE *f = open_memstream(&buf, &len);
        show_method_inlining_setting_status(f);
        fclose(f);
        std::string s(buf, len);
        free(buf);
        return s;
    }
};

TEST_F(Control, DefaultsWithoutEnvironment)
{
    jit_intialize_method_inlining();
    const MIcontrolT &m = micntr_info;
    const int32_t want[] = {2, 15, 4, 3, 2, 10, 10, 10, 2, 32, 4, 512, 32, 32, 512, 64, 64, 128,
                            16, 64, 8, 32, 4, 30000, 4096, 1024, 1024, 4096, 1024, 128, 128, 16, 875, 99, 1000};
    const int32_t *got = &m.mi_n_iteration_of_normal_inlining_process;
    for (size_t i = 0; i < sizeof want / sizeof want[0]; i++)
        EXPECT_EQ(got[i], want[i]) << "field " << i;
    EXPECT_EQ(asked_state, XE_MMI_THRESHOLD);
    EXPECT_EQ(mi2_control_global_flags.chunk0, 0u);
    EXPECT_EQ(mi2_control_global_flags.chunk1, 0u);
}

TEST_F(Control, LimitVariablesAreReadCappedOrIgnored)
{
    struct Case {
        const char *variable, *value;
        int32_t MIcontrolT::*field;
        int32_t want;
    } cases[] = {
        {"MI2P_NITER", "0", &MIcontrolT::mi_n_iteration_of_normal_inlining_process, 2},
        {"MI2P_NITER", "-3", &MIcontrolT::mi_n_iteration_of_normal_inlining_process, 2},
        {"MI2P_NITER", "many", &MIcontrolT::mi_n_iteration_of_normal_inlining_process, 2},
        {"MI2P_NITER", "500", &MIcontrolT::mi_n_iteration_of_normal_inlining_process, 100},
        {"MI2P_NITER", "1", &MIcontrolT::mi_n_iteration_of_normal_inlining_process, 1},
        {"MI2P_NITER", "7x", &MIcontrolT::mi_n_iteration_of_normal_inlining_process, 7},
        {"MI2P_CSIZE_CODE_TRY", "10", &MIcontrolT::mi_ncode_in_try, 10},
        {"MI2P_CSIZE_CODE_TRY", "10", &MIcontrolT::mi_ncode_outof_loop, 64},
        {"MI2P_DEPTH_TINY", "33", &MIcontrolT::mi_inlining_depth_for_tiny, 32},
        {"MI2P_TINY_NBYTE", "200", &MIcontrolT::mi_nbyte_of_tyny_method, 128},
        {"MI2P_OVERALL_CODE", "40000", &MIcontrolT::mi_ncode_overall_result, 32767},
        {"MI2P_TOATL_BB", "77", &MIcontrolT::mi_nbb_result, 77},
        {"MI2P_TOTAL_BB", "77", &MIcontrolT::mi_nbb_result, 1024},   // the variable is spelt TOATL
        {"MI2P_DUP_ARGSIZE", "128", &MIcontrolT::mi_duplicable_args_ncode, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        setenv(c.variable, c.value, 1);
        jit_intialize_method_inlining();
        EXPECT_EQ(micntr_info.*c.field, c.want);
        unsetenv(c.variable);
    }
}

TEST_F(Control, EachVariableSetsItsOwnField)
{
    // The 29 limit variables, in field order; the three calling-context limits have none.
    for (int k = 0; k < 29; k++) {
        SCOPED_TRACE(variables[k]);
        jit_intialize_method_inlining();
        MIcontrolT before = micntr_info;
        setenv(variables[k], "5", 1);
        jit_intialize_method_inlining();
        unsetenv(variables[k]);
        const int32_t *a = &before.mi_n_iteration_of_normal_inlining_process;
        const int32_t *b = &micntr_info.mi_n_iteration_of_normal_inlining_process;
        int field = k < 14 ? k : k + 3;
        for (int i = 0; i < 35; i++)
            EXPECT_EQ(b[i], i == field ? 5 : a[i]) << "field " << i;
    }
}

TEST_F(Control, RareInvocationThreshold)
{
    struct Case {
        int mmi;
        const char *percent;   // null: unset
        int32_t want;
    } cases[] = {
        {1000, "50", 500}, {1000, "100", 875}, {1000, "0", 875}, {1000, nullptr, 875}, {1000, "-20", 875},
        {1000, "ten", 875}, {1000, "1", 10}, {1000, "99", 990}, {7, nullptr, 7}, {9, nullptr, 8},
        {0, "50", 0}, {0, nullptr, 0}, {2, "50", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mmi) + " " + (c.percent ? c.percent : "(unset)"));
        machine_threshold = c.mmi;
        if (c.percent != nullptr)
            setenv("LUMORA_MI2RAREINVOKE_THRESHOLD", c.percent, 1);
        else
            unsetenv("LUMORA_MI2RAREINVOKE_THRESHOLD");
        jit_intialize_method_inlining();
        EXPECT_EQ(micntr_info.mi_mmi_before_compile, c.mmi);
        EXPECT_EQ(micntr_info.mi_threshold_for_rarely_executed_invocation, c.want);
    }
}

TEST_F(Control, KeywordStrings)
{
    struct Case {
        const char *text;
        uint32_t chunk0, chunk1;
    } cases[] = {
        {" TITLE;;INLINE_NORET ;NMI_STATISTICS", 0x1u, 0x2u},   // a blank before ';' spoils a keyword
        {"", 0, 0},
        {";;; \t\n", 0, 0},
        {"INLINE_NORET", 1u << MI2CTRL_INLINE_NORET, 0},
        {"\tINLINE_NORET;\nNMI_MONITOR", 1u << MI2CTRL_INLINE_NORET | 1u << MI2CTRL_NMI_MONITOR, 0},
        {"INLINE_NORET\n;NMI_MONITOR", 1u << MI2CTRL_NMI_MONITOR, 0},   // the newline is part of it
        {"title;TITLE2;TITL;NMI_STATISTICS;", 0, 0x2u},          // case and length must match
        {"NO_MCC_MERGE_OF_DIFF_AGE;NADD_HM_CALLER", 1u << MI2CTRL_NADD_HM_CALLER, 0x1u},
        {"INLINE_NONE_HOT_INVOCATION;INLINE_NONE_QUICK_INVOCATION;INLINE_IN_LOOP_AS_POSSIBLE",
         1u << 29 | 1u << 24 | 1u << 15, 0},
        {"STOP_INLINING_BY_ROOT_MB_AND_TARGET_MB;STOP_INLINING_BY_ROOT_MB", 1u << 6 | 1u << 4, 0},
        {"VERBOSE UNKNOWN;SW4A_INTERLOCK_CHAPATCH", 1u << 16, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        setenv("LUMORA_MI2CONTROL", c.text, 1);
        jit_intialize_method_inlining();
        EXPECT_EQ(mi2_control_global_flags.chunk0, c.chunk0);
        EXPECT_EQ(mi2_control_global_flags.chunk1, c.chunk1);
    }
    // Every keyword of the table sets its own bit.
    const char *all[] = {"TITLE", "VERBOSE", "VERBOSE_HMA", "LOGGING", "STOP_INLINING_BY_ROOT_MB",
                         "STOP_INLINING_BY_TARGET_MB", "STOP_INLINING_BY_ROOT_MB_AND_TARGET_MB", "INLINE_NORET",
                         "NMI_LOOP_INTO_TRY_AT_ALL", "NMI_TRY_INTO_LOOP_AT_ALL", "NMI_SYNC_INTO_TRY",
                         "NMI_TRY_INTO_SYNC", "NMI_MONITOR", "INLINING_LOOP_INTO_TRY", "INLINING_TRY_INTO_LOOP",
                         "INLINE_IN_LOOP_AS_POSSIBLE", "SW4A_INTERLOCK_CHAPATCH", "SW4A_DVIR_UNINLINED_INTERFACE",
                         "USE_DVIRTUAL_LIST", "NO_USE_CHA_WITH_CB", "ENVIR_INTF_WITH_MTOFFSET",
                         "SW4A_PREEXISTENCE_ANALYSIS", "SW4A_BYTECODE_BASE_MMI_TRACE_INFO",
                         "UNSET_MMI_TRACE_INFO_TO_CATTR", "INLINE_NONE_QUICK_INVOCATION", "NMMI_EXCEPT_FOR_HOT_PATH",
                         "STOP_EXCEPT_FOR_HOT_PATH", "UNSET_RARE_FLAG_FOR_RARE_PATH", "NOUSE_BRANCH_HEURISTICS",
                         "INLINE_NONE_HOT_INVOCATION", "NMI_MCC_SIZECHECK", "NADD_HM_CALLER",
                         "NO_MCC_MERGE_OF_DIFF_AGE", "NMI_STATISTICS"};
    static_assert(sizeof all / sizeof all[0] == N_MI2_CTRL);
    for (int n = 0; n < N_MI2_CTRL; n++) {
        setenv("LUMORA_MI2CONTROL", all[n], 1);
        jit_intialize_method_inlining();
        MI2ctrlT want{};
        mi2ctrl_set(&want, n);
        EXPECT_EQ(mi2_control_global_flags.chunk0, want.chunk0) << all[n];
        EXPECT_EQ(mi2_control_global_flags.chunk1, want.chunk1) << all[n];
    }
}

// Every saved option is read from its own bit of the compilation's mask, whichever bit is set;
// names outside the list (near misses included) and a missing compilation read as off.
TEST_F(Control, SavedOptionsAreReadFromTheirOwnBit)
{
    for (int set = 0; set < CR_SAVE_OPTIONS; set++) {
        CRinfoT crinfo{};
        crinfo._compileOptionMask[set / 32] |= 1u << (set % 32);
        for (int asked = 0; asked < CR_SAVE_OPTIONS; asked++)
            EXPECT_EQ(cr_option(&crinfo, crSaveOptions[asked]) != 0, asked == set)
                << crSaveOptions[asked] << " with " << crSaveOptions[set] << " set";
    }
    CRinfoT all{};
    for (int i = 0; i < CR_SAVE_OPTIONS; i++)
        all._compileOptionMask[i / 32] |= 1u << (i % 32);
    for (const char *name : {"", "N", "NMI_", "NINLININGX", "ninlining", "NQFSESCAP", "ZZZ", "NMI_TRYX"})
        EXPECT_FALSE(cr_option(&all, name)) << name;
    EXPECT_TRUE(cr_option(&all, std::string("NQFSESCAPE").c_str()));
    EXPECT_FALSE(cr_option(nullptr, "NINLINING"));
}

TEST_F(Control, ReportOfTheSettings)
{
    jit_intialize_method_inlining();
    EXPECT_EQ(report(), "");   // no TITLE keyword: nothing
    setenv("LUMORA_MI2CONTROL", "NMI_STATISTICS;TITLE;NMI_MONITOR", 1);
    setenv("MI2P_DEPTH_TRY", "5", 1);
    setenv("MI2P_CSIZE_BB_TRY", "6", 1);
    setenv("MI2P_TOTAL_NLOCALS", "99999", 1);
    setenv("LUMORA_MI2RAREINVOKE_THRESHOLD", "40", 1);
    machine_threshold = 250;
    jit_intialize_method_inlining();
    EXPECT_EQ(report(), "\n"
                        " [miopt=0x00000002,00001001]\n"
                        " [n-iter=2, mmi-bc=250, gv_copy=16, nonquick=99, rareinvoke=100]\n"
                        " [mi-depth: mcc=15, iloop=4, oloop=3, try=5, tiny=10]\n"
                        " [mi-size factor: iloop=10, oloop=10, try=2]\n"
                        " [mi-tiny: nbyte=32, ncode=4]\n"
                        " [mi-bsize: length=512, nlocals=32, maxstack=32]\n"
                        " [mi-mccbsize: length=512, nlocals=64, maxstack=64]\n"
                        " [mi-csize: ncode-loop=128, nbb-loop=16, ncode=64, nbb=8, ncode-try=32, nbb-try=6]\n"
                        " [mi-overall: ncode=30000, nbb=4096, maxstack=1024, nlocals=1024]\n"
                        " [mi-total: ncode=4096, nbb=1024, maxstack=128, nlocals=16384]\n"
                        "\n");
    show_method_inlining_setting_status(nullptr);   // no stream: nothing, no fault
}

// ---------------------------------------------------------------------------------------
// Call sites of loaded classes


// What a test names of a site: its target, call kind and verdict bits.
std::string site(const MIilistT *mp)
{
    std::string s;
    if (Is_mb_milist(mp))
        s = mp->_m[0]._mb->member.name;
    else if ((mp->_attr & MIIATTR_TARGET_KIND_MASK) == 0 && mp->_m[0]._sig != nullptr && mp->_m[0]._sig->_mb_name)
        s = mp->_m[0]._sig->_mb_name;
    const char *kinds = "sn?v???i";
    s += '/';
    s += kinds[Get_call_kind_milist(mp)];
    s += '/';
    struct bit {
        char c;
        bool on;
    } bits[] = {
        {'X', Is_do_execution_milist(mp)}, {'I', Is_enable_inlining_milist(mp)}, {'T', Is_tiny_milist(mp)},
        {'V', Is_trivial_milist(mp)}, {'M', Is_empty_milist(mp)}, {'D', Is_direct_milist(mp)},
        {'S', Is_sync_milist(mp)}, {'Y', Is_in_try_milist(mp)}, {'L', Is_within_loop_milist(mp)},
        {'R', Is_rec_milist(mp)}, {'C', Is_decide_target_method_milist(mp)},
        {'B', (mp->_attr & MIIATTR_DECIDE_BY_RECEIVER) != 0}, {'F', Is_fin_common_check_milist(mp)},
        {'U', (mp->_attr & MIIATTR_TARGET_KIND_MASK) == 0}, {'Q', Is_quick_milist(mp)},
        {'A', Is_ainvoke_milist(mp)},
    };
    for (const bit &b : bits)
        if (b.on)
            s += b.c;
    return s;
}

std::string sites(const MIilistT *mp)
{
    std::string s;
    for (; mp != nullptr; mp = mp->_next)
        s += (s.empty() ? "" : " ") + site(mp);
    return s;
}

struct Machine : VmHostTest<Machine> {
    static constexpr const char *classpath = INLCTL_CLASSPATH;
    static constexpr bool inlining_settings = false;
    void SetUp() override
    {
        if (!booted)
            FAIL() << "no class library or test classes";
        for (const char *v : variables)
            unsetenv(v);
        lumora_xeGetState = xe_state;
        machine_threshold = 1000;   // as the machine's default
        jit_intialize_method_inlining();
        VmHostTest<Machine>::SetUp();
    }
    void TearDown() override
    {
        if (booted) {
            for (const char *v : variables)
                unsetenv(v);
            lumora_xeGetState = nullptr;
        }
        VmHostTest<Machine>::TearDown();
    }

    static ClassClass *cls(const char *name) { return vm_host_class(name); }
    static MethodBlock *method(const char *cname, const char *name) { return vm_host_method(cname, name); }

    // A compilation of mb as compile control sets it up: its calls resolved by pre-resolution.
    struct Compilation : VmHostCompilation {
        explicit Compilation(MethodBlock *mb, std::vector<const char *> options = {}, bool resolve = true)
            : VmHostCompilation(mb)
        {
            crinfo._cmp_attr = resolve ? CMPATTR_enable_resolution : 0;
            for (const char *o : options)
                for (int i = 0; i < CR_SAVE_OPTIONS; i++)
                    if (strcmp(crSaveOptions[i], o) == 0)
                        crinfo._compileOptionMask[i / 32] |= 1u << (i % 32);
            jit_preresolve_call_graph(mb, &unresolved, &crinfo, vm::main_ee);
        }
        JIT_Result_type analyze() { return analyze_root_method(ai()->_misinfo, &minfo); }
        std::string root_sites() { return sites(ai()->_mct_node._callee_list); }
        std::string summary_sites() { return sites(ai()->_misinfo->_callee_list); }
    };
};

TEST_F(Machine, EveryCompilationCopiesTheKeywords)
{
    setenv("LUMORA_MI2CONTROL", "NMI_MONITOR;NMI_STATISTICS", 1);
    jit_intialize_method_inlining();
    Compilation c(method("ic/Sites", "direct"));
    MIainfoT *ai = c.ai();
    EXPECT_TRUE(Is_mi2ctrl(ai, MI2CTRL_NMI_MONITOR));
    EXPECT_TRUE(Is_mi2ctrl(ai, MI2CTRL_NMI_STATISTICS));
    EXPECT_FALSE(Is_mi2ctrl(ai, MI2CTRL_TITLE));
    mi2_control_global_flags = MI2ctrlT{};   // later changes do not reach the copy
    EXPECT_TRUE(Is_mi2ctrl(ai, MI2CTRL_NMI_MONITOR));
}

// The verdicts registration and the root's context checks leave on the call sites of real
// methods, compiled without a profile (no call has run, so none is in quick form).
TEST_F(Machine, VerdictsOfTheRootsCallSites)
{
    struct Case {
        const char *method;
        std::vector<const char *> options;
        const char *keywords;   // LUMORA_MI2CONTROL, or null
        int mmi;                // the machine's mixed-mode threshold
        int tiny_nbyte;         // largest tiny callee, 0: default
        const char *want;
    } cases[] = {
        // Tiny callees pass without a profile; `big` is neither tiny nor executed often enough,
        // the native callee is never inlined, Math.abs becomes an operation (neither executed
        // nor inlined), and the empty `empty` is a trivial callee whose body the IR generator
        // writes in place (executed, not inlined, whatever the size and per-kind options).
        {"direct", {}, nullptr, 1000, 0,
         "tiny/s/XITCF syncd/s/XITSCF guarded/s/XITCF nat/s/CF priv/n/XITCF empty/s/XTVDCF big/s/CF abs/s/CF"},
        // A mixed-mode threshold within 0..99 lets `big` pass the profile rule (size 512 at most).
        {"direct", {}, nullptr, 50, 0,
         "tiny/s/XITCF syncd/s/XITSCF guarded/s/XITCF nat/s/CF priv/n/XITCF empty/s/XTVDCF big/s/XICF abs/s/CF"},
        {"direct", {}, "INLINE_NONE_QUICK_INVOCATION;INLINE_NONE_HOT_INVOCATION", 1000, 0,
         "tiny/s/XITCF syncd/s/XITSCF guarded/s/XITCF nat/s/CF priv/n/XITCF empty/s/XTVDCF big/s/XICF abs/s/CF"},
        // Only one of the two keywords: a call not in quick form still fails.
        {"direct", {}, "INLINE_NONE_HOT_INVOCATION", 1000, 0,
         "tiny/s/XITCF syncd/s/XITSCF guarded/s/XITCF nat/s/CF priv/n/XITCF empty/s/XTVDCF big/s/CF abs/s/CF"},
        // Nothing tiny: the per-kind options keep static or non-virtual callees from executing.
        // (a one-byte `empty` stays trivial)
        {"direct", {}, nullptr, 50, 1,
         "tiny/s/XICF syncd/s/XISCF guarded/s/XICF nat/s/CF priv/n/XICF empty/s/XTVDCF big/s/XICF abs/s/CF"},
        {"direct", {"NMI_STATIC"}, nullptr, 50, 1,
         "tiny/s/CF syncd/s/CF guarded/s/CF nat/s/CF priv/n/XICF empty/s/XTVDCF big/s/CF abs/s/CF"},
        {"direct", {"NMI_NONVIRTUAL"}, nullptr, 50, 1,
         "tiny/s/XICF syncd/s/XISCF guarded/s/XICF nat/s/CF priv/n/CF empty/s/XTVDCF big/s/XICF abs/s/CF"},
        // Tiny callees are not touched by NMI_STATIC; NMI_TINY refuses them. A callee refused
        // by the common restrictions neither executes nor is inlined.
        {"direct", {"NMI_STATIC"}, nullptr, 1000, 0,
         "tiny/s/XITCF syncd/s/XITSCF guarded/s/XITCF nat/s/CF priv/n/XITCF empty/s/XTVDCF big/s/CF abs/s/CF"},
        {"direct", {"NMI_TINY"}, nullptr, 1000, 0,
         "tiny/s/TCF syncd/s/TSCF guarded/s/TCF nat/s/CF priv/n/TCF empty/s/XTVDCF big/s/CF abs/s/CF"},
        {"direct", {"NMI_SYNC", "NMI_TRY"}, nullptr, 1000, 0,
         "tiny/s/XITCF syncd/s/TSCF guarded/s/TCF nat/s/CF priv/n/XITCF empty/s/XTVDCF big/s/CF abs/s/CF"},
        // Dispatched sites execute and are decided by their receiver, unless devirtualization is
        // off. Sites is the only Runnable loaded and nothing overrides virt, so each has one
        // target, which the class hierarchy names: a tiny callee with its target decided.
        {"dispatched", {}, nullptr, 1000, 0, "run/i/XITCBF virt/v/XITCBF"},
        {"dispatched", {"NMI_DVIRTUAL"}, nullptr, 1000, 0, "run/i/XITCBF virt/v/"},
        {"dispatched", {"NMI_DINTERFACE"}, nullptr, 1000, 0, "run/i/ virt/v/XITCBF"},
        // A call of the compiled method itself is recursive.
        {"recurse", {}, nullptr, 1000, 0, "recurse/s/XITRCF"},
        // Places: try region, loop.
        {"inTry", {}, nullptr, 1000, 0, "tiny/s/XITYCF syncd/s/XITSYCF guarded/s/XITCF"},
        {"inTry", {"NMI_IN_TRY"}, nullptr, 1000, 0, "tiny/s/XTYCF syncd/s/XTSYCF guarded/s/XITCF"},
        {"inTry", {}, "NMI_SYNC_INTO_TRY", 1000, 0, "tiny/s/XITYCF syncd/s/XTSYCF guarded/s/XITCF"},
        {"inTry", {"NMI_IN_SYNC"}, nullptr, 1000, 0, "tiny/s/XITYCF syncd/s/XTSYCF guarded/s/XITCF"},
        {"inLoop", {}, nullptr, 1000, 0, "tiny/s/XITLCF guarded/s/XITLCF tiny/s/XITCF"},
        {"inLoop", {"NMI_IN_LOOP"}, nullptr, 1000, 0, "tiny/s/XTLCF guarded/s/XTLCF tiny/s/XITCF"},
        // A callee with handlers inside a loop.
        {"inLoop", {}, "NMI_TRY_INTO_LOOP_AT_ALL", 1000, 0, "tiny/s/XITLCF guarded/s/XTLCF tiny/s/XITCF"},
        // A class whose name is at least 19 characters and ends with "Exception".
        {"exceptional", {}, nullptr, 1000, 0, "code/s/TCF code/s/XITCF"},
        // Reflection: forName adds to the code count and is never inlined.
        {"reflective", {}, nullptr, 1000, 0, "forName/s/CFA"},
        // The root class's constructor is empty: a trivial callee.
        {"fresh", {}, nullptr, 1000, 0, "<init>/n/XTVDCF"},
    };
    for (const Case &c : cases) {
        std::string trace = std::string(c.method) + " mmi=" + std::to_string(c.mmi);
        for (const char *o : c.options)
            trace += std::string(" ") + o;
        if (c.keywords != nullptr)
            trace += std::string(" [") + c.keywords + "]";
        SCOPED_TRACE(trace);
        machine_threshold = c.mmi;
        if (c.keywords != nullptr)
            setenv("LUMORA_MI2CONTROL", c.keywords, 1);
        else
            unsetenv("LUMORA_MI2CONTROL");
        jit_intialize_method_inlining();
        if (c.tiny_nbyte != 0)
            micntr_info.mi_nbyte_of_tyny_method = c.tiny_nbyte;
        MethodBlock *mb = method("ic/Sites", c.method);
        Compilation comp(mb, c.options);
        ASSERT_EQ(comp.analyze(), JIT_SUCCESS_RETURN);
        EXPECT_EQ(comp.root_sites(), c.want);
    }
}

TEST_F(Machine, MarksOfRegistration)
{
    // A dispatched site marks its method unsafe for frame traversal, the summary and the record.
    MethodBlock *mb = method("ic/Sites", "dispatched");
    mb->xe.jit_data.CompiledCodeFlags = 0;
    Compilation d(mb);
    ASSERT_EQ(d.analyze(), JIT_SUCCESS_RETURN);
    EXPECT_TRUE(mb->xe.jit_data.CompiledCodeFlags & CCF_FRAMES_UNSAFE);
    EXPECT_TRUE(d.ai()->_misinfo->_attr & MISATTR_DISPATCHED);
    EXPECT_TRUE(d.ai()->_attr & MIAATTR_has_dispatched_invocation);
    const MIilistT *run = d.ai()->_mct_node._callee_list, *virt = run->_next;
    EXPECT_EQ(run->_m[1]._mb, method("java/lang/Runnable", "run"));
    EXPECT_TRUE(run->_attr2 & MIIATTR2_INTERFACE_METHOD);
    EXPECT_EQ(virt->_m[1]._mb, method("ic/Sites", "virt"));
    EXPECT_EQ(virt->_m[2]._base_class, cls("ic/Sites"));

    // forName: two more instructions; the site is marked.
    Compilation r(method("ic/Sites", "reflective"));
    ASSERT_EQ(r.analyze(), JIT_SUCCESS_RETURN);
    EXPECT_EQ(r.ai()->_misinfo->_n_code_extentions, 2);
    EXPECT_TRUE(r.ai()->_mct_node._callee_list->_attr2 & MIIATTR2_FORNAME);

    // A call not resolved: its signature texts stand in for the target.
    Compilation u(method("ic/Sites", "unresolved"), {}, false);
    ASSERT_EQ(u.analyze(), JIT_SUCCESS_RETURN);
    const MIilistT *v = u.ai()->_mct_node._callee_list;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(site(v), "value/s/U");
    EXPECT_STREQ(v->_m[0]._sig->_cb_name, "ic/Later");
    EXPECT_STREQ(v->_m[0]._sig->_signature, "(I)I");
    EXPECT_FALSE(v->_attr2 & MIIATTR2_RESOLVED);

    // The last call before the method returns is marked for the compiled method only.
    Compilation t(method("ic/Sites", "exceptional"));
    ASSERT_EQ(t.analyze(), JIT_SUCCESS_RETURN);
    const MIilistT *first = t.ai()->_mct_node._callee_list;
    EXPECT_FALSE(first->_attr & MIIATTR_LAST_CALL);
    EXPECT_FALSE(first->_next->_attr & MIIATTR_LAST_CALL);   // an iadd follows
    Compilation f(method("ic/Sites", "fresh"));
    ASSERT_EQ(f.analyze(), JIT_SUCCESS_RETURN);
    EXPECT_TRUE(f.ai()->_mct_node._callee_list->_attr & MIIATTR_LAST_CALL);   // new, dup, <init>, areturn
    Compilation g(method("ic/Sites", "direct"));
    ASSERT_EQ(g.analyze(), JIT_SUCCESS_RETURN);
    // not the compiled method: the mark is only for the compiled method's own calls
    MIsinfoT other{};
    other._mb = method("ic/Sites", "fresh");
    MIsigT sig{};
    MIilistT *mp = check_and_register_invocation_common_info(&g.minfo, &other, TRUE, method("java/lang/Object", "<init>"),
                                                             &sig, INVOKE_OP_NONVIRTUAL_QUICK, 4, TRUE, FALSE, FALSE);
    EXPECT_FALSE(mp->_attr & MIIATTR_LAST_CALL);
    EXPECT_EQ(other._callee_list, mp);
}

TEST_F(Machine, RecursiveCallsMarkTheirMethods)
{
    MethodBlock *mb = method("ic/Sites", "recurse");
    mb->xe.jit_data.CompiledCodeFlags = 0;
    Compilation c(mb);
    ASSERT_EQ(c.analyze(), JIT_SUCCESS_RETURN);
    EXPECT_TRUE(mb->xe.jit_data.CompiledCodeFlags & CCF_RECURSIVE);
    // Recursion not to be inlined: the site is disabled fully.
    mb->xe.jit_data.CompiledCodeFlags = CCF_NO_RECURSION_INLINING;
    Compilation n(mb);
    ASSERT_EQ(n.analyze(), JIT_SUCCESS_RETURN);
    EXPECT_EQ(n.root_sites(), "recurse/s/XTRCF");
    mb->xe.jit_data.CompiledCodeFlags = 0;
}

TEST_F(Machine, TinyTrivialAndEmptyCallees)
{
    struct Case {
        uint32_t flags;                 // CompiledCodeFlags of `empty` before the compilation
        std::vector<const char *> options;
        const char *want;               // the site of `empty` in `direct`
        int32_t extension;              // instructions the expansion adds
        uint32_t flags_after;
    } cases[] = {
        {0, {}, "empty/s/XITCF", 0, 0},
        // empty body: tiny and direct; a static callee of the compiled class adds one instruction
        {CCF_USELESS, {}, "empty/s/XITMDCF", 1, CCF_USELESS | CCF_FRAMES_SAFE},
        // trivial kinds that need nothing resolved: trivial, expanded in place by the IR generator
        // (executed, not inlined), with room for the most instructions of the kind's body: one
        // for an empty static callee of the compiled class, three for a constant returned
        {0x10, {}, "empty/s/XTVDCF", 1, 0x10 | CCF_FRAMES_SAFE},
        {0x20, {}, "empty/s/XTVDCF", 3, 0x20 | CCF_FRAMES_SAFE},
        {0x10, {"NMI_TRIVIAL"}, "empty/s/XITCF", 0, 0x10},
        // a kind whose constant-pool entry is not known to resolve: judged by its size
        {0x40, {}, "empty/s/XITCF", 0, 0x40},
        // a method the prescan found tiny, even with a small byte limit
        {CCF_TINY, {}, "empty/s/XITCF", 0, CCF_TINY},
        // never to be inlined, not inlinable
        {CCF_PRESCAN_REJECTED_B, {}, "empty/s/TCF", 0, CCF_PRESCAN_REJECTED_B},
        {CCF_PRESCAN_REJECTED, {}, "empty/s/TCF", 0, CCF_PRESCAN_REJECTED},
        {CCF_COMMONLY_OVERRIDDEN, {}, "empty/s/TCF", 0, CCF_COMMONLY_OVERRIDDEN},
    };
    MethodBlock *callee = method("ic/Sites", "empty");
    MethodBlock *mb = method("ic/Sites", "direct");
    for (const Case &c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        callee->xe.jit_data.CompiledCodeFlags = c.flags;
        Compilation comp(mb, c.options);
        ASSERT_EQ(comp.analyze(), JIT_SUCCESS_RETURN);
        std::string all = comp.root_sites();
        size_t at = all.find("empty/");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(all.substr(at, all.find(' ', at) - at), c.want);
        EXPECT_EQ(comp.ai()->_misinfo->_n_code_extentions, c.extension);
        EXPECT_EQ(callee->xe.jit_data.CompiledCodeFlags, c.flags_after);
    }
    callee->xe.jit_data.CompiledCodeFlags = 0;
}

// The common restrictions, asked directly with fixture variants of a real callee.
TEST_F(Machine, CommonRestrictions)
{
    MethodBlock *caller = method("ic/Sites", "direct");
    MethodBlock *big = method("ic/Sites", "big");
    ClassClass *sites = cls("ic/Sites");
    struct Case {
        const char *what;
        void (*change)(MethodBlock &mb, ClassClass &cb);
        bool with_record;
        uint32_t site_attr, site_attr2;
        bool_t want;
        uint32_t caller_flags;   // flags the caller gets
    } cases[] = {
        {"plain, no record: size rule", [](MethodBlock &, ClassClass &) {}, false, 0, 0, TRUE, 0},
        {"too long", [](MethodBlock &mb, ClassClass &) { mb.code_length = 513; }, false, 0, 0, FALSE, 0},
        {"512 bytes", [](MethodBlock &mb, ClassClass &) { mb.code_length = 512; }, false, 0, 0, TRUE, 0},
        {"33 locals", [](MethodBlock &mb, ClassClass &) { mb.nlocals = 33; }, false, 0, 0, FALSE, 0},
        {"33 stack", [](MethodBlock &mb, ClassClass &) { mb.maxstack = 33; }, false, 0, 0, FALSE, 0},
        {"strictfp", [](MethodBlock &mb, ClassClass &) { mb.member.access |= ACC_STRICT; }, false, 0, 0, FALSE, 0},
        {"frames unsafe", [](MethodBlock &mb, ClassClass &) { mb.xe.jit_data.CompiledCodeFlags = CCF_FRAMES_UNSAFE; },
         false, 0, 0, TRUE, CCF_FRAMES_UNSAFE},
        {"native", [](MethodBlock &mb, ClassClass &) { mb.member.access |= ACC_NATIVE; }, false, 0, 0, FALSE, 0},
        {"java/security class", [](MethodBlock &, ClassClass &cb) { cb.name = (char *)"java/security/Gate"; }, false,
         0, 0, FALSE, 0},
        {"java/lang/SecurityManager", [](MethodBlock &, ClassClass &cb) { cb.name = (char *)"java/lang/SecurityManager"; },
         false, 0, 0, FALSE, 0},
        {"pellam/security class", [](MethodBlock &, ClassClass &cb) { cb.name = (char *)"pellam/security/X"; }, false,
         0, 0, FALSE, 0},
        {"java/secure is fine", [](MethodBlock &, ClassClass &cb) { cb.name = (char *)"java/secure/X"; }, false, 0, 0,
         TRUE, 0},
        {"trivial kind without record", [](MethodBlock &mb, ClassClass &) {
             mb.code_length = 600;
             mb.xe.jit_data.CompiledCodeFlags = 0x30;
         },
         false, 0, 0, TRUE, 0},
        // with a record: the profile rule applies
        {"not quick, not tiny", [](MethodBlock &, ClassClass &) {}, true, 0, 0, FALSE, 0},
        {"quick, countdown 0 (ran often)", [](MethodBlock &mb, ClassClass &) { mb.xe.before_compile = 0; }, true, 0,
         MIIATTR2_QUICK, TRUE, 0},
        {"quick, countdown 875", [](MethodBlock &mb, ClassClass &) { mb.xe.before_compile = 875; }, true, 0,
         MIIATTR2_QUICK, TRUE, 0},
        {"quick, countdown 876", [](MethodBlock &mb, ClassClass &) { mb.xe.before_compile = 876; }, true, 0,
         MIIATTR2_QUICK, FALSE, 0},
        {"tiny site", [](MethodBlock &, ClassClass &) {}, true, MIIATTR_TINY, 0, TRUE, 0},
        {"tiny site, too long", [](MethodBlock &mb, ClassClass &) { mb.code_length = 9000; }, true, MIIATTR_TINY, 0,
         TRUE, 0},
        {"in loop without keyword", [](MethodBlock &, ClassClass &) {}, true, MIIATTR_WITHIN_LOOP, 0, FALSE, 0},
        {"trivial site", [](MethodBlock &, ClassClass &) {}, true, MIIATTR_TRIVIAL | MIIATTR_TINY, 0, FALSE, 0},
        {"long Exception class", [](MethodBlock &, ClassClass &cb) { cb.name = (char *)"ic/ABitLongException"; }, true,
         MIIATTR_TINY, 0, FALSE, 0},
        {"short Exception class", [](MethodBlock &, ClassClass &cb) { cb.name = (char *)"ic/ShortException"; }, true,
         MIIATTR_TINY, 0, TRUE, 0},
        {"long Exception class, empty site", [](MethodBlock &, ClassClass &cb) { cb.name = (char *)"ic/ABitLongException"; },
         true, MIIATTR_TINY | MIIATTR_EMPTY, 0, TRUE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MethodBlock target = *big;
        ClassClass cb = *sites;
        target.member.clazz = &cb;
        target.xe.jit_data.CompiledCodeFlags = 0;
        target.xe.before_compile = 1000;
        c.change(target, cb);
        MethodBlock from = *caller;
        from.xe.jit_data.CompiledCodeFlags = 0;
        Compilation comp(caller);
        MIilistT site{};
        site._attr = c.site_attr;
        site._attr2 = c.site_attr2;
        EXPECT_EQ(check_common_info_and_restriction_using_mb(&target, &from, c.with_record ? &site : nullptr,
                                                             &comp.crinfo, comp.ai()),
                  c.want);
        EXPECT_EQ(from.xe.jit_data.CompiledCodeFlags, c.caller_flags);
        if (c.with_record) {
            EXPECT_TRUE(Is_fin_common_check_milist(&site));
        }
    }
}

TEST_F(Machine, ProfileRuleExceptions)
{
    MethodBlock *caller = method("ic/Sites", "direct");
    MethodBlock target = *method("ic/Sites", "big");
    target.xe.jit_data.CompiledCodeFlags = 0;
    target.xe.before_compile = 1000;
    struct Case {
        const char *what, *keywords;
        int mmi;
        uint32_t cmp_attr, site_attr;
        bool edo;
        bool_t want;
    } cases[] = {
        {"none", nullptr, 1000, 0, 0, false, FALSE},
        {"threshold 99", nullptr, 99, 0, 0, false, TRUE},
        {"threshold 0", nullptr, 0, 0, 0, false, TRUE},
        {"threshold 100", nullptr, 100, 0, 0, false, FALSE},
        {"transfer point", nullptr, 1000, CMPATTR_mmi2jit_transfer_point, 0, false, TRUE},
        {"loop with keyword", "INLINE_IN_LOOP_AS_POSSIBLE", 1000, 0, MIIATTR_WITHIN_LOOP, false, TRUE},
        {"keyword outside loops", "INLINE_IN_LOOP_AS_POSSIBLE", 1000, 0, 0, false, FALSE},
        {"both keywords", "INLINE_NONE_QUICK_INVOCATION;INLINE_NONE_HOT_INVOCATION", 1000, 0, 0, false, TRUE},
        {"exception-directed skips the rule", nullptr, 1000, 0, 0, true, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        machine_threshold = c.mmi;
        if (c.keywords != nullptr)
            setenv("LUMORA_MI2CONTROL", c.keywords, 1);
        else
            unsetenv("LUMORA_MI2CONTROL");
        jit_intialize_method_inlining();
        ClassClass cb = *target.member.clazz;
        cb.name = (char *)(c.edo ? "ic/SiteCheckingException" : "ic/Sites");
        target.member.clazz = &cb;
        Compilation comp(caller);
        comp.crinfo._cmp_attr |= c.cmp_attr;
        MIilistT site{};
        site._attr = c.site_attr;
        jit_Edo_compile = c.edo;
        EXPECT_EQ(check_common_info_and_restriction_using_mb(&target, caller, &site, &comp.crinfo, comp.ai()), c.want);
        jit_Edo_compile = FALSE;
    }
}

TEST_F(Machine, StringIndexOfIsRefusedOnceAndForAll)
{
    MethodBlock *caller = method("ic/Sites", "direct");
    MethodBlock *indexOf = method("java/lang/String", "indexOf");
    indexOf->xe.jit_data.CompiledCodeFlags = 0;
    Compilation comp(caller);
    EXPECT_FALSE(check_common_info_and_restriction_using_mb(indexOf, caller, nullptr, &comp.crinfo, nullptr));
    EXPECT_TRUE(indexOf->xe.jit_data.CompiledCodeFlags & CCF_PRESCAN_REJECTED_B);
    indexOf->xe.jit_data.CompiledCodeFlags = 0;
}

TEST_F(Machine, PreresolutionTest)
{
    MethodBlock *caller = method("ic/Sites", "direct");
    struct Case {
        const char *cls, *name;
        int32_t op;
        std::vector<const char *> options;
        bool_t want, dispatched;
    } cases[] = {
        {"ic/Sites", "tiny", 2, {}, TRUE, FALSE},
        {"ic/Sites", "tiny", 1, {"NMI_STATIC"}, FALSE, FALSE},
        {"ic/Sites", "tiny", INVOKE_OP_NONVIRTUAL_QUICK, {}, FALSE, FALSE},   // static target of a special call
        {"ic/Sites", "priv", INVOKE_OP_NONVIRTUAL_QUICK, {}, TRUE, FALSE},
        {"ic/Sites", "priv", INVOKE_OP_SUPER_QUICK, {"NMI_NONVIRTUAL"}, FALSE, FALSE},
        {"ic/Sites", "priv", 2, {}, FALSE, FALSE},                         // instance target of a static call
        {"ic/Sites", "priv", 3, {}, TRUE, FALSE},
        {"ic/Sites", "nat", 2, {}, FALSE, FALSE},
        // a dispatched call whose one target the loaded classes name (Sites is the only Runnable,
        // nothing overrides virt) is inlinable behind a guard
        {"ic/Sites", "virt", INVOKE_OP_VIRTUAL, {}, TRUE, TRUE},
        {"java/lang/Runnable", "run", INVOKE_OP_INTERFACE_QUICK, {}, TRUE, TRUE},
        // a call of the caller itself
        {"ic/Sites", "direct", 3, {}, FALSE, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " op " + std::to_string(c.op));
        MethodBlock *target = method(c.cls, c.name);
        target->xe.jit_data.CompiledCodeFlags = 0;
        Compilation comp(method("ic/Sites", "inTry"), c.options);
        bool_t dispatched = 2;
        MethodBlock *t = target;
        EXPECT_EQ(is_inlinable_method_invocation(caller, &t, 0, c.op, FALSE, &dispatched, comp.minfo.wsid,
                                                 &comp.crinfo),
                  c.want);
        EXPECT_EQ(dispatched, c.dispatched);
        if (target == caller) {
            EXPECT_TRUE(caller->xe.jit_data.CompiledCodeFlags & CCF_RECURSIVE);
        }
        target->xe.jit_data.CompiledCodeFlags = 0;
    }
}

// Checks against a callee's summary, with the summary of a real callee and fixture counts.
TEST_F(Machine, ChecksWithTheCalleeSummary)
{
    MethodBlock *callee = method("ic/Sites", "guarded");
    MethodBlock *looping = method("ic/Sites", "looping");
    struct Case {
        const char *what;
        bool use_looping;
        int32_t n_code, n_bb, n_jsr;
        uint32_t mis_attr, callee_flags, site_attr, site_attr2;
        std::vector<const char *> options;
        const char *keywords;
        bool enabled, trivial_kept;
    } cases[] = {
        {"fits outside loops", false, 64, 8, 0, 0, 0, 0, 0, {}, nullptr, true, true},
        {"65 instructions", false, 65, 8, 0, 0, 0, 0, 0, {}, nullptr, false, true},
        {"9 blocks", false, 64, 9, 0, 0, 0, 0, 0, {}, nullptr, false, true},
        {"in loop: 128 and 16", false, 128, 16, 0, 0, 0, MIIATTR_WITHIN_LOOP, 0, {}, nullptr, true, true},
        {"in loop: 17 blocks", false, 128, 17, 0, 0, 0, MIIATTR_WITHIN_LOOP, 0, {}, nullptr, false, true},
        {"in try: 32 and 4", false, 32, 4, 0, 0, 0, 0, MIIATTR2_IN_TRY, {}, nullptr, true, true},
        {"in try: 5 blocks", false, 32, 5, 0, 0, 0, 0, MIIATTR2_IN_TRY, {}, nullptr, false, true},
        {"in try and loop: the try limits", false, 33, 4, 0, 0, 0, MIIATTR_WITHIN_LOOP, MIIATTR2_IN_TRY, {}, nullptr,
         false, true},
        {"monitor, keyword", false, 4, 1, 0, MISATTR_MONITOR, 0, 0, 0, {}, "NMI_MONITOR", false, true},
        {"monitor", false, 4, 1, 0, MISATTR_MONITOR, 0, 0, 0, {}, nullptr, true, true},
        {"no return", false, 4, 1, 0, 0, CCF_NO_RETURN, 0, 0, {}, nullptr, false, true},
        {"no return, keyword", false, 4, 1, 0, 0, CCF_NO_RETURN, 0, 0, {}, "INLINE_NORET", true, true},
        {"handlers, NMI_TRY", false, 4, 1, 0, 0, 0, 0, 0, {"NMI_TRY"}, nullptr, false, false},
        {"jsr, NMI_JSR", false, 4, 1, 1, 0, 0, 0, 0, {"NMI_JSR"}, nullptr, false, false},
        {"jsr", false, 4, 1, 1, 0, 0, 0, 0, {}, nullptr, true, true},
        {"no loops, NMI_OUTOF_LOOP", false, 4, 1, 0, 0, 0, 0, 0, {"NMI_OUTOF_LOOP"}, nullptr, false, true},
        {"loops, NMI_LOOP", true, 4, 1, 0, MISATTR_HAS_LOOPS, 0, 0, 0, {"NMI_LOOP"}, nullptr, false, true},
        {"loops into try", true, 4, 1, 0, MISATTR_HAS_LOOPS, 0, 0, MIIATTR2_IN_TRY, {}, nullptr, false, false},
        {"loops into try, allowed", true, 4, 1, 0, MISATTR_HAS_LOOPS, 0, 0, MIIATTR2_IN_TRY, {},
         "INLINING_LOOP_INTO_TRY", true, true},
        {"loops into try, never", true, 4, 1, 0, MISATTR_HAS_LOOPS, 0, 0, MIIATTR2_IN_TRY, {},
         "INLINING_LOOP_INTO_TRY;NMI_LOOP_INTO_TRY_AT_ALL", false, false},
        {"handlers into loop", false, 4, 1, 0, 0, 0, MIIATTR_WITHIN_LOOP, 0, {}, "NMI_TRY_INTO_LOOP_AT_ALL", false,
         false},
        {"handlers into synchronized code", false, 4, 1, 0, 0, 0, MIIATTR_SYNC, 0, {}, "NMI_TRY_INTO_SYNC", false,
         false},
        {"unresolved, other class", false, 4, 1, 0, MISATTR_UNRESOLVED, 0, 0, 0, {"NMI_UNRESOLVED"}, nullptr, true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.keywords != nullptr)
            setenv("LUMORA_MI2CONTROL", c.keywords, 1);
        else
            unsetenv("LUMORA_MI2CONTROL");
        jit_intialize_method_inlining();
        MethodBlock *cmb = c.use_looping ? looping : callee;
        cmb->xe.jit_data.CompiledCodeFlags = c.callee_flags;
        Compilation comp(method("ic/Sites", "direct"), c.options);
        MIsinfoT summary{};
        summary._mb = cmb;
        summary._n_code = c.n_code;
        summary._n_bb = c.n_bb;
        summary._n_jsr = c.n_jsr;
        summary._attr = c.mis_attr;
        MIilistT site{};
        site._attr = c.site_attr | MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING | MIIATTR_TRIVIAL | MIIATTR_TARGET_MB;
        site._attr2 = c.site_attr2 | MIIATTR2_FIN_COMMON_CHECK | MIIATTR2_FIN_CS_MB_CHECK;
        site._m[0]._mb = cmb;
        site._caller_mct_node = &comp.ai()->_mct_node;
        check_context_specific_info_of_normal_invocation_using_misinfo(&site, &summary, comp.ai());
        EXPECT_EQ(Is_enable_inlining_milist(&site), c.enabled);
        EXPECT_EQ(Is_trivial_milist(&site), c.trivial_kept);
        EXPECT_TRUE(site._attr2 & MIIATTR2_ON_HOT_PATH);   // no hot-path vector: every site is hot
        if (strcmp(c.what, "no return") == 0) {
            EXPECT_TRUE(site._attr2 & MIIATTR2_NORET_REFUSED);
        }
        cmb->xe.jit_data.CompiledCodeFlags = 0;
    }
}

// A callee of another class with unresolved references is refused under NMI_UNRESOLVED.
TEST_F(Machine, UnresolvedCalleeOfAnotherClass)
{
    Compilation comp(method("ic/Sites", "direct"), {"NMI_UNRESOLVED"});
    MIsinfoT summary{};
    summary._mb = method("ic/Later", "value");
    summary._n_code = 4;
    summary._n_bb = 1;
    summary._attr = MISATTR_UNRESOLVED;
    MIilistT site{};
    site._attr = MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING | MIIATTR_TARGET_MB;
    site._attr2 = MIIATTR2_FIN_COMMON_CHECK | MIIATTR2_FIN_CS_MB_CHECK;
    site._m[0]._mb = summary._mb;
    check_context_specific_info_of_normal_invocation_using_misinfo(&site, &summary, comp.ai());
    EXPECT_FALSE(Is_enable_inlining_milist(&site));
}

// Recursion through the call tree: a callee that is an ancestor of the calling node.
TEST_F(Machine, RecursionThroughTheCallTree)
{
    MethodBlock *root_mb = method("ic/Sites", "inLoop");
    MethodBlock *a = method("ic/Sites", "tiny");
    MethodBlock *b = method("ic/Sites", "guarded");
    Compilation comp(root_mb);
    MIainfoT *ai = comp.ai();
    MIsinfoT sa{}, sb{};
    sa._mb = a;
    sb._mb = b;
    MCTnodeT na{}, nb{};
    na._misinfo = &sa;
    na._caller_mct_node = &ai->_mct_node;
    nb._misinfo = &sb;
    nb._caller_mct_node = &na;
    a->xe.jit_data.CompiledCodeFlags = 0;
    b->xe.jit_data.CompiledCodeFlags = 0;
    EXPECT_TRUE(is_relative_recursive_invocation(&nb, a));      // b, called from a, calls a
    EXPECT_TRUE(b->xe.jit_data.CompiledCodeFlags & CCF_RECURSIVE);
    EXPECT_TRUE(is_relative_recursive_invocation(&nb, root_mb));
    EXPECT_FALSE(is_relative_recursive_invocation(&nb, b));     // its own method: not this test
    EXPECT_FALSE(is_relative_recursive_invocation(&na, method("ic/Sites", "big")));
    EXPECT_FALSE(is_relative_recursive_invocation(&ai->_mct_node, a));   // the root has no caller

    // A site in b calling a is disabled by the context checks, and b's context is inherited.
    nb._attr = MCTATTR_IN_TRY | MCTATTR_SYNC;
    MIilistT site{};
    site._attr = MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING | MIIATTR_TARGET_MB;
    site._attr2 = MIIATTR2_FIN_COMMON_CHECK | MIIATTR2_DECIDE_TARGET_METHOD;
    site._m[0]._mb = a;
    site._caller_mct_node = &nb;
    set_a_context_specific_info_of_invocation_using_mb(&site, a, &sb, ai);
    EXPECT_FALSE(Is_enable_inlining_milist(&site));
    EXPECT_TRUE(Is_do_execution_milist(&site));
    EXPECT_TRUE(Is_in_try_milist(&site));
    EXPECT_TRUE(site._attr2 & MIIATTR2_SYNC_CONTEXT);
    EXPECT_TRUE(Is_fin_cs_mb_check_milist(&site));
    a->xe.jit_data.CompiledCodeFlags = 0;
    b->xe.jit_data.CompiledCodeFlags = 0;
}

// A call of a method of Object becomes an ordinary virtual call when its receiver is the
// caller's own (its class is the caller's); on another object, in Object itself, or on local 0
// after the caller stored another object there, it stays.
TEST_F(Machine, ObjectMethodOnTheOwnReceiver)
{
    struct Case {
        const char *cls, *name;
        int32_t op;
    } cases[] = {
        {"ic/Sites", "selfHash", INVOKE_OP_VIRTUAL_QUICK_W},
        {"ic/Sites", "otherHash", INVOKE_OP_VIRTUALOBJECT_QUICK},
        {"ic/Sites", "argHash", INVOKE_OP_VIRTUALOBJECT_QUICK},
        {"java/lang/Object", "toString", INVOKE_OP_VIRTUALOBJECT_QUICK},
        {"ic/ReceiverStore", "storedHash", INVOKE_OP_VIRTUALOBJECT_QUICK},
    };
    MethodBlock *hash = method("java/lang/Object", "hashCode");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Compilation comp(method(c.cls, c.name));
        ASSERT_EQ(comp.analyze(), JIT_SUCCESS_RETURN);
        const MIilistT *site = nullptr;
        for (const MIilistT *p = comp.ai()->_misinfo->_callee_list; p != nullptr; p = p->_next)
            if (target_mb_milist(p) == hash)
                site = p;
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(Get_invoke_op_milist(site), c.op);
    }
}

TEST_F(Machine, RootAnalysisHandsTheFrontEndACopyOfTheCallList)
{
    MethodBlock *mb = method("ic/Sites", "inLoop");
    Compilation comp(mb);
    MCCinfoT context{};
    context._mcs_info._mb = mb;
    context._mcs_info._offset = -1;
    comp.crinfo._mccinfo = &context;
    comp.crinfo._current_mccinfo = &context;
    ASSERT_EQ(comp.analyze(), JIT_SUCCESS_RETURN);
    MIainfoT *ai = comp.ai();
    MCTnodeT *root = &ai->_mct_node;
    EXPECT_EQ(root->_depth, 0);
    EXPECT_EQ(root->_misinfo, ai->_misinfo);
    EXPECT_EQ(root->_maxstack, mb->maxstack);
    EXPECT_EQ(root->_current_mcc_info, &context);
    // the calling-context list became the current one for the checks of the root's sites
    EXPECT_EQ(comp.crinfo._current_mccinfo, &context);
    int n = 0;
    int32_t last_pc = -1;
    const MIilistT *s = ai->_misinfo->_callee_list;
    for (const MIilistT *p = root->_callee_list; p != nullptr; p = p->_next, s = s->_next, n++) {
        ASSERT_NE(s, nullptr);
        EXPECT_NE(p, s);   // a copy
        EXPECT_EQ(p->_pos._pc, s->_pos._pc);
        EXPECT_GT(p->_pos._pc, last_pc);   // in pc order
        last_pc = p->_pos._pc;
        EXPECT_EQ(p->_caller_mct_node, root);
        EXPECT_EQ(p->_m[0]._mb, s->_m[0]._mb);
        EXPECT_EQ(p->_attr & ~MIIATTR_REC, s->_attr);
    }
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(n, ai->_misinfo->_n_invoke);
    EXPECT_EQ(n, 3);

    // Without calling contexts the current one is reset.
    Compilation plain(mb);
    plain.crinfo._current_mccinfo = &context;
    ASSERT_EQ(plain.analyze(), JIT_SUCCESS_RETURN);
    EXPECT_EQ(plain.crinfo._current_mccinfo, nullptr);

    // A method without calls: no list, sizes and updated arguments still set.
    Compilation none(method("ic/Sites", "looping"));
    ASSERT_EQ(none.analyze(), JIT_SUCCESS_RETURN);
    EXPECT_EQ(none.ai()->_mct_node._callee_list, nullptr);
    EXPECT_EQ(none.ai()->_n_code_orig, none.ai()->_misinfo->_n_code);
    EXPECT_GT(none.ai()->_n_bb_orig, 1);
    ASSERT_NE(none.minfo._updated_args, nullptr);
    EXPECT_EQ(none.minfo._updated_args[0], 0u);
}

TEST_F(Machine, DuplicatingSegments)
{
    Compilation comp(method("ic/Sites", "dispatched"));
    ASSERT_EQ(comp.analyze(), JIT_SUCCESS_RETURN);
    MIainfoT *ai = comp.ai();
    MIilistT *list = ai->_misinfo->_callee_list;
    EXPECT_EQ(duplicate_milist(list, list, nullptr, ai), nullptr);   // empty segment
    MIilistT *one = duplicate_milist(list, list->_next, nullptr, ai);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->_next, nullptr);
    EXPECT_EQ(one->_caller_mct_node, list->_caller_mct_node);
    // an interface site keeps all four slots
    EXPECT_EQ(one->_m[1]._mb, list->_m[1]._mb);
    EXPECT_EQ(one->_m[3]._mb, list->_m[3]._mb);
    MCTnodeT node{};
    MIilistT *all = duplicate_milist(list, nullptr, &node, ai);
    ASSERT_NE(all, nullptr);
    ASSERT_NE(all->_next, nullptr);
    EXPECT_EQ(all->_next->_next, nullptr);
    EXPECT_EQ(all->_next->_caller_mct_node, &node);
    EXPECT_EQ(all->_next->_m[2]._base_class, list->_next->_m[2]._base_class);

    // A dispatched call without a resolved target has its signature in its only slot: its copy
    // takes one slot, and the next copy follows right after it.
    MIsinfoT other{};
    other._mb = method("ic/Sites", "dispatched");
    MIsigT sig{(char *)"ic/Sites", (char *)"virt", (char *)"(I)I"};
    check_and_register_invocation_common_info(&comp.minfo, &other, TRUE, method("ic/Sites", "tiny"), &sig, 2, 9,
                                              FALSE, FALSE, FALSE);
    MIilistT *u = check_and_register_invocation_common_info(&comp.minfo, &other, FALSE, nullptr, &sig,
                                                            INVOKE_OP_VIRTUAL, 3, FALSE, FALSE, FALSE);
    EXPECT_EQ(site(u), "virt/v/U");
    MIilistT *copies = duplicate_callee_list_to_milist(&other, nullptr, ai);
    ASSERT_NE(copies, nullptr);
    ASSERT_NE(copies->_next, nullptr);
    EXPECT_EQ(reinterpret_cast<char *>(copies->_next) - reinterpret_cast<char *>(copies), (ptrdiff_t)sizeof(MIilistT));
    EXPECT_STREQ(copies->_m[0]._sig->_mb_name, "virt");
    EXPECT_EQ(copies->_next->_m[0]._mb, method("ic/Sites", "tiny"));
}

TEST_F(Machine, UnresolvedIntegerConstructor)
{
    struct Case {
        const char *cls, *name, *sig;
        bool marked;
    } cases[] = {
        {"java/lang/Integer", "<init>", "(I)V", true},
        {"java/lang/Integer", "<init>", "(Ljava/lang/String;)V", false},
        {"java/lang/Long", "<init>", "(I)V", false},
        {"java/lang/Integer", "valueOf", "(I)V", false},
        {"java/lang/IntegerX", "<init>", "(I)V", false},
    };
    for (const Case &c : cases) {
        codeattribute ca{};
        check_unresolved_method_invocation(&ca, c.cls, c.name, c.sig);
        EXPECT_EQ((ca.attr & 0x4000000u) != 0, c.marked) << c.cls << "." << c.name << c.sig;
    }
}

} // namespace
