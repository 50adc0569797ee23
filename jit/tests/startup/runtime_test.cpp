// Run-time support and per-method data: test-and-set, processor identification, the frame
// iterator, parameter type tables, versions and calling contexts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_vm.h"
#include "jit_compile.h"
#include "jit_runtime.h"
#include "link_fixture.h"

namespace {

int64_t zero(const uint32_t *) { return 0; }

TEST(Runtime, AtomicTestAndSetAnswersThePreviousValue)
{
    fixture_init();
    volatile uint32_t w = 0;
    EXPECT_EQ(AtomicTestAndSet(&w), 0u);   // before start-up: the compiler's own exchange
    EXPECT_EQ(AtomicTestAndSet(&w), 1u);
    lumora_processor_num = 4;
    InitAtomicTestAndSet();
    EXPECT_TRUE(jit_atomic_tas_is_locked());
    w = 0;
    EXPECT_EQ(AtomicTestAndSet(&w), 0u);
    EXPECT_EQ(w & 1u, 1u);
    EXPECT_NE(AtomicTestAndSet(&w), 0u);
}

TEST(Runtime, ReturnKindsFromSignatures)
{
    const std::pair<const char *, char> cases[] = {{"()V", 'V'}, {"(I)I", 'I'},       {"(JJ)J", 'J'},
                                                   {"()F", 'F'}, {"(Ljava/lang/String;)D", 'D'},
                                                   {"()[I", 'I'}, {"()Ljava/lang/Object;", 'I'}, {"()Z", 'I'}};
    for (auto &c : cases)
        EXPECT_EQ(jit_return_kind(c.first), c.second) << c.first;
}

double twice(double x)
{
    return 2 * x;
}

TEST(Runtime, EnteringCodeReturnsFloatingPointResults)
{
    // A cdecl function with one double argument sees the two words in order (low word first).
    uint32_t args[2];
    double x = 1.25;
    memcpy(args, &x, 8);
    double fp = 0;
    jit_call_compiled(reinterpret_cast<void *>(twice), args, 2, 1, &fp);
    // Words are pushed first to last, so the callee reads them reversed: swap to check.
    uint32_t swapped[2] = {args[1], args[0]};
    jit_call_compiled(reinterpret_cast<void *>(twice), swapped, 2, 1, &fp);
    EXPECT_EQ(fp, 2.5);
}

TEST(Runtime, FrameIteratorWalksInterpretedAndCompiledFrames)
{
    fixture_init();
    fake_vm_start_compiler();
    ExecEnv *ee = lumora_EE();
    ClassClass *cb = fixture_class("t/F", nullptr,
                                   {{"a", "()V", ACC_STATIC, zero}, {"b", "()V", ACC_STATIC, zero},
                                    {"c", "()V", ACC_STATIC, zero}});
    // Interpreted a calls b (interpreted), which entered compiled code of c.
    JavaFrame fa{}, fb{};
    fa.mb = &cb->methods[0];
    fb.mb = &cb->methods[1];
    fb.prev = &fa;
    ee->current_frame = &fb;
    static committed_code cc;
    static uint8_t code[16];
    memset(&cc, 0, sizeof cc);
    register_committed_code0(&cc, &cb->methods[2], code, code + 15, nullptr, nullptr, nullptr, 0, nullptr);
    jitframe jf{code + 3};
    jit_last_frame boundary{nullptr, (uintptr_t)&fb, 0, 0};
    jit_last_frame compiled{&boundary, (uintptr_t)&jf | 1, 0, 0};
    EE2JITEE(ee)->last_frame = &compiled;
    FrameIterator it;
    fi_init(ee, &it);
    std::string order;
    while (fi_more(&it)) {
        order += fi_method(&it)->member.name;
        order += fi_is_JIT_frame(&it) ? "*" : "";
        fi_prev(&it);
    }
    EXPECT_EQ(order, "c*ba");
    EXPECT_EQ(fi_current_frame_method(ee), &cb->methods[2]);
    EXPECT_EQ(fi_current_frame_lastpc(ee), code + 3);
    EXPECT_EQ(fi_set_mode(ee, EXECMODE_COMPILEDCODE), EXECMODE_INTERPRETER);
    EXPECT_EQ(fi_get_mode(ee), EXECMODE_COMPILEDCODE);
    fi_set_mode(ee, EXECMODE_INTERPRETER);
    EE2JITEE(ee)->last_frame = nullptr;
    ee->current_frame = nullptr;
    committed_code *p = &cc;
    deregister_committed_code(&p, 1);
}

ClassClass *params_class;

TEST(MethodData, ParameterTypesAndIndexTable)
{
    fixture_init();
    params_class = fixture_class("t/P", nullptr,
                                 {{"s", "(JI)V", ACC_STATIC, zero},
                                  {"v", "(D[[Ljava/lang/String;Lt/X;)V", ACC_PUBLIC, zero}});
    char buf[256];
    setup_param_sig_type(&params_class->methods[0], buf);
    EXPECT_EQ(std::string(buf, 3), "JJI");
    setup_param_sig_type(&params_class->methods[1], buf);
    EXPECT_EQ(std::string(buf, 5), "LDD[L");
}

TEST(MethodData, VersionCoversRequestsWithLessOrEqualDemands)
{
    fixture_init();
    fake_vm_start_compiler();
    ClassClass *cb = fixture_class("t/V", nullptr, {{"m", "()V", ACC_STATIC, zero}});
    MethodBlock *mb = &cb->methods[0];
    CRinfoT made{};
    made._cmp_policy = CMPPOLICY_general_code;
    made._opt_level = OPTLEVEL_full_optimization;
    made._compileOptionMask[1] = 1u << 2;
    made._current_mcc_age = 2;
    made._normal_entry = reinterpret_cast<void *>(0x1234);
    MinfoT mi{};
    mi.mb = mb;
    ASSERT_EQ(register_a_version_info_to_manager(&mi, &made), JIT_SUCCESS_RETURN);
    struct Case {
        OPTlevelT level;
        uint32_t mask1;
        int32_t age;
        bool covered;
    };
    const Case cases[] = {
        {OPTLEVEL_full_optimization, 1u << 2, 2, true},
        {OPTLEVEL_quick_optimization, (1u << 2) | 1u, 1, true},
        {OPTLEVEL_full_optimization, 0, 2, false},   // the version relied on an option bit
        {OPTLEVEL_full_optimization, 1u << 2, 3, false},
    };
    for (const Case &c : cases) {
        CRinfoT r{};
        r._cmp_policy = CMPPOLICY_general_code;
        r._opt_level = c.level;
        r._compileOptionMask[1] = c.mask1;
        r._current_mcc_age = c.age;
        EXPECT_EQ(has_existed_the_target_version(mb, &r) != 0, c.covered);
    }
}

TEST(MethodData, CallingContextChainsAreRegisteredOnceAndWidened)
{
    fixture_init();
    fake_vm_start_compiler();
    initialize_mcc_info_operation();
    ClassClass *cb = fixture_class("t/M", nullptr,
                                   {{"a", "()V", ACC_STATIC, zero}, {"b", "()V", ACC_STATIC, zero},
                                    {"c", "()V", ACC_STATIC, zero}});
    MethodBlock *a = &cb->methods[0], *b = &cb->methods[1], *c = &cb->methods[2];
    MCSinfoT chain[3] = {{a, -1}, {b, 10}, {c, 20}};
    EXPECT_EQ(register_a_mcsinfo_list_to_mcc_pdata(chain, 3, 8), 1);
    EXPECT_EQ(mb_pdata(a)->_mccinfo->_age, 1);
    EXPECT_EQ(register_a_mcsinfo_list_to_mcc_pdata(chain, 3, 8), 0);
    EXPECT_EQ(mb_pdata(a)->_mccinfo->_age, 1);
    MCSinfoT wide[2] = {{a, -1}, {b, -1}};
    EXPECT_EQ(register_a_mcsinfo_list_to_mcc_pdata(wide, 2, 8), 0);
    EXPECT_EQ(mb_pdata(a)->_mccinfo->_next->_mcs_info._offset, -1);   // widened to any site
    MCSinfoT other[3] = {{a, -1}, {b, 10}, {a, 4}};
    EXPECT_EQ(register_a_mcsinfo_list_to_mcc_pdata(other, 3, 8), 1);
    EXPECT_EQ(mb_pdata(a)->_mccinfo->_age, 2);
    EXPECT_EQ(free_pdata(a), JIT_SUCCESS_RETURN);
    EXPECT_EQ(mb_pdata(a), nullptr);
}

TEST(MethodData, SetUpOfTheMethodRecord)
{
    fixture_init();
    fake_vm_start_compiler();
    ClassClass *cb = fixture_class("t/S", nullptr,
                                   {{"s", "(I)V", ACC_STATIC | ACC_SYNCHRONIZED, zero}, {"p", "()V", ACC_STATIC, zero}});
    CRinfoT cr{};
    MinfoT caller{};
    caller.method_attrib = MATTR_HAS_SWITCH;
    caller._crinfo = &cr;
    MinfoT *mp = &caller;
    ASSERT_EQ(gencode_driver_setup(&mp, &cb->methods[0], nullptr, lumora_EE()), 0);
    EXPECT_EQ(mp, &caller);
    EXPECT_EQ(caller.root, &caller);
    EXPECT_EQ(caller.method_attrib, MATTR_HAS_SWITCH | MATTR_SETUP);   // kept, with the set-up bit
    EXPECT_EQ(caller.n_syncpairs, 1);
    EXPECT_EQ(caller.n_syncpairs_exact, 1);
    EXPECT_EQ(caller.maxstack, cb->methods[0].maxstack);
    EXPECT_NE(caller.wsid_dataflow, nullptr);
    EXPECT_EQ(cr._n_param, 1);
    EXPECT_EQ(cr._lvar_index_table[0], 0);
    // A callee's record made from a pool gets the caller's root.
    MinfoT *callee = nullptr;
    ASSERT_EQ(gencode_driver_setup(&callee, &cb->methods[1], &caller, lumora_EE()), 0);
    EXPECT_EQ(callee->root, &caller);
    EXPECT_EQ(callee->n_syncpairs, 0);
    EXPECT_EQ(callee->method_attrib, MATTR_SETUP);
    MEM_CTR_ID_T pools[] = {callee->wsid_dataflow, callee->wsid_localtbl, callee->wsid_local, callee->wsid,
                            caller.wsid_dataflow, caller.wsid_localtbl, caller.wsid_local, caller.wsid};
    for (MEM_CTR_ID_T p : pools)
        jit_wmem_free(p);
}

}  // namespace
