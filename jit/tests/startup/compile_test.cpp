// Compile control and the compile loop: the countdown through the interpreter's selecting
// invokers, the compile request and its rules, a method compiled under the default options, the
// retry rules, and a whole installation with a test-only code emitter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "committed_code.h"
#include "gen_instattr.h"
#include "gen_int_ops.h"
#include "jit_compile.h"
#include "jit_hist.h"
#include "jit_options.h"
#include "jit_runtime.h"
#include "link_fixture.h"
#include "qopt_recorder.h"


namespace {

int64_t seven(const uint32_t *) { return 7; }
int64_t diff_body(const uint32_t *a) { return (int32_t)(a[0] - a[1]); }

void start(const char *compile_options = nullptr, const char *history = nullptr)
{
    if (compile_options != nullptr)
        setenv("LUMORA_COMPILEOPT", compile_options, 1);
    if (history != nullptr)
        setenv("LUMORA_COMPILING", history, 1);
    fixture_init();
    fixture().loaded.clear();
    java_lang_Compiler_start(&fixture().lv);
    unsetenv("LUMORA_COMPILEOPT");
    unsetenv("LUMORA_COMPILING");
    ASSERT_NE(fixture().CompilerLinkClass, nullptr);
}

int class_counter;

ClassClass *new_class(std::vector<FixtureMethod> methods)
{
    std::string name = "t/C" + std::to_string(++class_counter);
    ClassClass *cb = fixture_class(name.c_str(), nullptr, methods);
    fixture_link(cb);
    return cb;
}

// ---- test stages ----------------------------------------------------------------------

int front_end_calls, preexistence_calls, verifier_calls;
int preexistence_failures_left;
int first_scratch_seen;
ExecMode mode_in_stage;
MethodBlock *frame_method_in_stage;
uint16_t sync_level_in_emit;

int pass_stage(MinfoT *m, ExecEnv *)
{
    m->n_bb = 2;
    return 0;
}

int counting_front_end(MinfoT *m, ExecEnv *ee)
{
    front_end_calls++;
    mode_in_stage = fi_get_mode(ee);
    frame_method_in_stage = fi_current_frame_method(ee);
    return pass_stage(m, ee);
}

int flaky_preexistence(MinfoT *, ExecEnv *)
{
    preexistence_calls++;
    return preexistence_failures_left-- > 0 ? 1 : 0;
}

int fail_by_return(MinfoT *, ExecEnv *) { return 1; }

// Emits `mov eax,[esp+8] ; sub eax,[esp+4] ; ret` (first argument minus second) or
// `mov eax, 42 ; ret`, padded to 16 bytes.
bool emit_diff;

int test_emitter(MinfoT *m, ExecEnv *ee)
{
    static const uint8_t diff[] = {0x8B, 0x44, 0x24, 0x08, 0x2B, 0x44, 0x24, 0x04, 0xC3};
    static const uint8_t fortytwo[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};
    sync_level_in_emit = m->max_sync_nest_level;
    void *p = nullptr;
    jit_code_mem_alloc(&p, &m->m_block_list, 16);
    if (p == nullptr)
        return 1;
    memset(p, 0xCC, 16);
    if (emit_diff)
        memcpy(p, diff, sizeof diff);
    else
        memcpy(p, fortytwo, sizeof fortytwo);
    jit_ee_tmp_ext_t *rec = jit_tmp_ext(ee);
    rec->code_start = p;
    rec->code_end = static_cast<char *>(p) + 15;
    rec->mb_compcode = p;
    rec->mb_invoker = jit_invokeCompiledEntryMethod;
    return 0;
}

std::vector<int> verified_stages;
void count_verifier(MinfoT *, const jit_stage *stage)
{
    verifier_calls++;
    verified_stages.push_back(stage->id);
}

// The stages of the other subsystems replaced; their IR is not made, so nothing checks it.
void use_test_pipeline(void)
{
    jit_stage_verifier = nullptr;
    jit_set_stage(JIT_STAGE_FRONT_END, counting_front_end);
    jit_set_stage(JIT_STAGE_BYTECODE_OPT, pass_stage);
    for (jit_stage_id id : {JIT_STAGE_STACK_REGALLOC, JIT_STAGE_LOCAL_TABLES, JIT_STAGE_STACK_LOWERING,
                            JIT_STAGE_STACKLESS_INVOKES})
        jit_set_stage(id, pass_stage);
    jit_set_stage(JIT_STAGE_QUAD_OPT, pass_stage);
    jit_set_stage(JIT_STAGE_DFS_MAP, pass_stage);
    jit_set_stage(JIT_STAGE_EMIT, test_emitter);
}

void expect_left_to_interpreter(MethodBlock *mb)
{
    EXPECT_FALSE(mb->member.access & ACC_MACHINE_COMPILED);
    EXPECT_TRUE(fixture_is_plain_invoker(mb->invoker));
    EXPECT_EQ(mb->xe.before_compile, XE_NEVER_COMPILE);
    EXPECT_EQ(jit_gate_target(mb), reinterpret_cast<void *>(_lumora_gate_interpret));
    EXPECT_EQ(mb->xe.jit_data.CompiledCodeFlags & CCF_HAS_CODE, 0u);
}

// ---- tests ----------------------------------------------------------------------------

// Under the default options (no LUMORA_COMPILEOPT) every stage runs its real passes: after the
// countdown the method compiles at full level and its code runs. The fixture's interpreter
// answers 7; the method's bytecode (iconst_0, ireturn) answers 0, which only the compiled code
// gives.
TEST(CompileControl, CountdownThenTheDefaultOptionsCompileTheMethod)
{
    start(nullptr, "stderr");
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 2}});
    MethodBlock *mb = &cb->methods[0];
    ASSERT_TRUE(fixture_is_select_invoker(mb->invoker));
    EXPECT_EQ(fixture_call(mb, {}), 7);
    EXPECT_EQ(fixture_call(mb, {}), 7);
    EXPECT_EQ(fixture_compile_requests(mb), 0);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(fixture_call(mb, {}), 0);   // the request compiles; the compiled code runs
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fixture_compile_requests(mb), 1);
    EXPECT_EQ(fixture_interpreted(mb), 2);
    std::string cname = cb->name;
    EXPECT_NE(err.find("Compiling\t{" + cname + "}{m}  \n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Gave up\t"), std::string::npos) << err;
    EXPECT_EQ(err.find(" F\t{" + cname + "}{m}\n"), std::string::npos) << err;
    EXPECT_EQ(out.find("Failed longjmp="), std::string::npos) << out;
    uint8_t *code = static_cast<uint8_t *>(mb->xe.jit_data.CompiledCode);
    ASSERT_NE(code, nullptr);
    // the result line with a code address
    size_t at = err.find("  \t{" + cname + "}{m}\n");
    ASSERT_NE(at, std::string::npos) << err;
    ASSERT_GE(at, 10u);
    std::string address = err.substr(at - 10, 10);
    EXPECT_EQ(address.substr(0, 2), "0x") << err;
    EXPECT_NE(address, "0x00000000") << err;
    EXPECT_TRUE(mb->member.access & ACC_MACHINE_COMPILED);
    EXPECT_EQ(mb->xe.jit_data.CompiledCodeFlags & (CCF_HAS_CODE | CCF_FULL_OPT), CCF_HAS_CODE | CCF_FULL_OPT);
    EXPECT_EQ(mb->invoker, jit_invokeCompiledEntryMethod);
    EXPECT_EQ(search_committed_code(code), mb);
    // Never asked again: the compiled code answers.
    EXPECT_EQ(fixture_call(mb, {}), 0);
    EXPECT_EQ(fixture_compile_requests(mb), 1);
    EXPECT_EQ(fixture_interpreted(mb), 2);
    EXPECT_EQ(count_lumora, 0);
    EXPECT_EQ(fi_get_mode(lumora_EE()), EXECMODE_INTERPRETER);
}

// The code generator gives the compilation up: an emitter without code for what it met.
int giving_up_emitter(MinfoT *m, ExecEnv *)
{
    INSTATTR ia{};
    ia.mb = m->mb;
    ia.minfo = m;
    gen_give_up(&ia, "quadruple 49");
    return 0;
}

// A compilation the code generator gives up names its reason in the history ahead of the
// method's failure line; the method stays interpreted.
TEST(CompileControl, GivenUpCompilationNamesItsReasonInTheHistory)
{
    start(nullptr, "stderr");
    use_test_pipeline();
    jit_set_stage(JIT_STAGE_EMIT, giving_up_emitter);
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    MethodBlock *mb = &cb->methods[0];
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(fixture_call(mb, {}), 7);
    testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    jit_set_stage(JIT_STAGE_EMIT, test_emitter);
    std::string cname = cb->name;
    size_t why = err.find("Gave up\t{" + cname + "}{m} quadruple 49\n");
    size_t failed = err.find("0x00000000 F\t{" + cname + "}{m}\n");
    ASSERT_NE(why, std::string::npos) << err;
    ASSERT_NE(failed, std::string::npos) << err;
    EXPECT_LT(why, failed) << err;
    EXPECT_EQ(fixture_interpreted(mb), 1);
    EXPECT_FALSE(mb->member.access & ACC_MACHINE_COMPILED);
}

// A front end of one real block between the pseudo entry and terminal, without code.
int bare_blocks(MinfoT *m, ExecEnv *)
{
    front_end_calls++;
    m->n_bb = 3;
    m->bb_table = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, m->wsid, 3 * sizeof(BBattrT *)));
    for (int b = 0; b < 3; b++) {
        m->bb_table[b] = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(BBattrT)));
        memset(m->bb_table[b], 0, sizeof(BBattrT));
        m->bb_table[b]->bb_id = b;
    }
    return 0;
}

// The quadruple optimizer's stage with recording passes, each tested step failing in turn: the
// history names the step's sub-code ahead of the method's failure line, no pass runs after it,
// and the attempt is not repeated (the level is lowered below the loop's).
TEST(CompileControl, QuadrupleOptimizerFailureNamesItsStep)
{
    jit_stage_fn quadruple_stage = jit_pipeline[JIT_STAGE_QUAD_OPT].run;
    start(nullptr, "stderr");
    use_test_pipeline();
    jit_set_stage(JIT_STAGE_FRONT_END, bare_blocks);
    jit_set_stage(JIT_STAGE_QUAD_OPT, quadruple_stage);
    const qopt_passes saved = jit_qopt_passes;
    struct Row {
        const char *label;
        int subcode;
    } rows[] = {{"genquad", 5}, {"straighten", 7}, {"copypropa(first)", 10}, {"clsinit", 42}, {"classflow", 15},
                {"arch_first", 31}, {"cha_opt", 16}, {"fsescape", 18}, {"arraycheck", 21}, {"commoning", 22},
                {"bwd_copypropa", 24}, {"dag", 25}, {"coloring", 30}, {"arch_last", 32}, {"lvar_tbl", 34},
                {"livevar", 35}, {"colors", 36}, {"athrow", 1}, {"lvattr(0)", 48}, {"meantime", 37},
                {"spoptimize", 38}, {"constraint", 39}, {"rare_path", 40}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        qopt_test::trace = qopt_test::Recorder{};
        qopt_test::trace.fail_label = r.label;
        qopt_test::install_recorders();
        front_end_calls = 0;
        ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
        MethodBlock *mb = &cb->methods[0];
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(fixture_call(mb, {}), 7);
        testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        std::string cname = cb->name;
        size_t why = err.find("Gave up\t{" + cname + "}{m} quadruple optimizer, sub-code " + std::to_string(r.subcode) + "\n");
        size_t failed = err.find("0x00000000 F\t{" + cname + "}{m}\n");
        ASSERT_NE(why, std::string::npos) << err;
        ASSERT_NE(failed, std::string::npos) << err;
        EXPECT_LT(why, failed) << err;
        std::string attempt = "Compiling\t{" + cname + "}{m}";
        EXPECT_EQ(err.find(attempt), err.rfind(attempt)) << "attempted again: " << err;
        EXPECT_EQ(front_end_calls, 1);
        ASSERT_FALSE(qopt_test::trace.calls.empty());
        EXPECT_EQ(qopt_test::trace.calls.back(), r.label) << "a pass ran after the failing one";
        expect_left_to_interpreter(mb);
    }
    jit_qopt_passes = saved;
}

TEST(CompileControl, FailureByReturnLowersTheLevelAndEndsTheLoop)
{
    start();
    use_test_pipeline();
    jit_set_stage(JIT_STAGE_QUAD_OPT, fail_by_return);
    front_end_calls = 0;
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    EXPECT_EQ(fixture_call(&cb->methods[0], {}), 7);
    EXPECT_EQ(front_end_calls, 1);
    expect_left_to_interpreter(&cb->methods[0]);
}

// A stage that leaves through the compile loop's exit point, as a stage not built yet does.
int leave_by_exit(MinfoT *, ExecEnv *) { jit_stage_exit(-12); }

// A stage that fails without a reason of its own (by return or through the exit point) is named
// in the history: one "Gave up" line with the stage's name ahead of the method's failure line.
// A preexistence registration retried at the same level names nothing.
TEST(CompileControl, EveryFailedAttemptNamesItsStageInTheHistory)
{
    struct Row {
        jit_stage_id stage;
        jit_stage_fn fn;
        const char *reason;
    } rows[] = {{JIT_STAGE_QUAD_OPT, fail_by_return, "quadruple optimizer failed"},
                {JIT_STAGE_FRONT_END, fail_by_return, "front end failed"},
                {JIT_STAGE_BYTECODE_OPT, leave_by_exit, "left the attempt (exit -12)"}};
    start(nullptr, "stderr");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.reason);
        use_test_pipeline();
        jit_set_stage(r.stage, r.fn);
        ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
        MethodBlock *mb = &cb->methods[0];
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(fixture_call(mb, {}), 7);
        testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        std::string cname = cb->name;
        std::string line = "Gave up\t{" + cname + "}{m} ";
        size_t why = err.find(line);
        size_t failed = err.find("0x00000000 F\t{" + cname + "}{m}\n");
        ASSERT_NE(why, std::string::npos) << err;
        ASSERT_NE(failed, std::string::npos) << err;
        EXPECT_LT(why, failed) << err;
        EXPECT_EQ(why, err.rfind(line)) << "more than one reason: " << err;
        std::string reason = err.substr(why + line.size(), err.find('\n', why) - why - line.size());
        EXPECT_NE(reason.find(r.reason), std::string::npos) << reason;
        expect_left_to_interpreter(mb);
    }
    {
        SCOPED_TRACE("a retried registration");
        use_test_pipeline();
        jit_set_stage(JIT_STAGE_PREEXISTENCE, flaky_preexistence);
        preexistence_failures_left = 1;
        ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(fixture_call(&cb->methods[0], {}), 42);
        testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("Gave up"), std::string::npos) << err;
    }
}

TEST(CompileControl, FailedPreexistenceRegistrationIsRetriedAtTheSameLevel)
{
    start();
    use_test_pipeline();
    jit_set_stage(JIT_STAGE_PREEXISTENCE, flaky_preexistence);
    preexistence_failures_left = 2;
    preexistence_calls = front_end_calls = 0;
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    EXPECT_EQ(fixture_call(&cb->methods[0], {}), 42);
    EXPECT_EQ(preexistence_calls, 3);
    EXPECT_EQ(front_end_calls, 3);
    EXPECT_TRUE(cb->methods[0].member.access & ACC_MACHINE_COMPILED);
}

TEST(CompileControl, InstallationAndAnInterpretedCallerGetTheCompiledValue)
{
    start();
    use_test_pipeline();
    emit_diff = true;
    verifier_calls = 0;
    verified_stages.clear();
    jit_stage_verifier = count_verifier;
    ClassClass *cb = new_class({{"d", "(II)I", ACC_PUBLIC | ACC_STATIC | ACC_SYNCHRONIZED, diff_body, 1}});
    MethodBlock *mb = &cb->methods[0];
    EXPECT_EQ(fixture_call(mb, {50, 8}), 42);   // interpreted, countdown 1 -> 0
    EXPECT_EQ(fixture_interpreted(mb), 1);
    EXPECT_EQ(fixture_call(mb, {50, 8}), 42);   // compiled and run
    EXPECT_EQ(fixture_interpreted(mb), 1);
    jit_stage_verifier = nullptr;
    EXPECT_EQ(fi_get_mode(lumora_EE()), EXECMODE_INTERPRETER);   // back in the interpreter

    EXPECT_TRUE(mb->member.access & ACC_MACHINE_COMPILED);
    EXPECT_EQ(mb->xe.jit_data.CompiledCodeFlags & (CCF_HAS_CODE | CCF_FULL_OPT), CCF_HAS_CODE | CCF_FULL_OPT);
    EXPECT_EQ(mb->invoker, jit_invokeCompiledEntryMethod);
    uint8_t *code = static_cast<uint8_t *>(mb->xe.jit_data.CompiledCode);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code[0], 0x8B);
    EXPECT_EQ(search_committed_code(code + 5), mb);
    EXPECT_TRUE(jit_PCinCompiledCode(code + 5, mb));
    EXPECT_EQ(mode_in_stage, EXECMODE_JITCOMPILE);
    EXPECT_EQ(frame_method_in_stage, mb);   // the pseudo frame of the compilation
    EXPECT_EQ(sync_level_in_emit, 1);
    // The checks ran after every stage of the one table, in its order.
    std::vector<int> every_stage;
    for (int i = 0; i < JIT_STAGE_COUNT; i++) {
        EXPECT_EQ(jit_pipeline[i].id, i) << jit_pipeline[i].name;
        every_stage.push_back(i);
    }
    EXPECT_EQ(verified_stages, every_stage);
    EXPECT_EQ(verifier_calls, JIT_STAGE_COUNT);
    // The version is recorded.
    PData *pd = mb_pdata(mb);
    ASSERT_NE(pd, nullptr);
    ASSERT_NE(pd->_cvinfo, nullptr);
    EXPECT_EQ(pd->_cvinfo->_cv_normal_entry, code);
    EXPECT_EQ(pd->_cvinfo->_cv_opt_level, OPTLEVEL_full_optimization);

    // Further calls, from the interpreter and from compiled code through the gate.
    EXPECT_EQ((int32_t)fixture_call(mb, {10, 30}), -20);
    uint32_t args[2] = {100, 1};
    double fp;
    EXPECT_EQ((int32_t)jit_call_compiled(jit_gate_entry(mb), args, 2, 0, &fp), 99);
    EXPECT_EQ(fixture_interpreted(mb), 1);
}

// Enters compiled code as the run time does: under a registration record with the thread's
// environment in front of it, which the gates read.
static int32_t call_as_compiled_caller(void *entry, uint32_t *args, int nwords)
{
    int64_t r = 0;
    double fp = 0;
    EXPECT_EQ(jit_enter_compiled(lumora_EE(), entry, args, nwords, 0, &fp, &r), 0);
    return static_cast<int32_t>(r);
}

TEST(CompileControl, CompiledCallerReachesAnUncompiledMethodThroughTheGate)
{
    start();
    use_test_pipeline();
    emit_diff = true;
    ClassClass *cb = new_class({{"d", "(II)I", ACC_PUBLIC | ACC_STATIC, diff_body, 5}});
    MethodBlock *mb = &cb->methods[0];
    uint32_t args[2] = {9, 4};
    // The gate compiles the method and continues in the new code.
    EXPECT_EQ(call_as_compiled_caller(mb->xe.jit_data.CompiledCode, args, 2), 5);
    EXPECT_TRUE(mb->member.access & ACC_MACHINE_COMPILED);
    EXPECT_EQ(fixture_interpreted(mb), 0);

    // A method that cannot be compiled runs in the interpreter behind its gate.
    jit_set_stage(JIT_STAGE_FRONT_END, fail_by_return);
    ClassClass *cb2 = new_class({{"d", "(II)I", ACC_PUBLIC | ACC_STATIC, diff_body, 5}});
    MethodBlock *mb2 = &cb2->methods[0];
    EXPECT_EQ(call_as_compiled_caller(mb2->xe.jit_data.CompiledCode, args, 2), 5);
    EXPECT_EQ(fixture_interpreted(mb2), 1);
    expect_left_to_interpreter(mb2);
    EXPECT_EQ(call_as_compiled_caller(mb2->xe.jit_data.CompiledCode, args, 2), 5);
    EXPECT_EQ(fixture_interpreted(mb2), 2);
}

TEST(CompileControl, FirstScratchSizingFollowsTheBlockCount)
{
    start();
    use_test_pipeline();
    struct Case {
        int n_bb;
        int expect;
    };
    for (Case c : {Case{1000, 0x80000}, Case{3, 0xA000}}) {
        static int n_bb;
        n_bb = c.n_bb;
        jit_set_stage(JIT_STAGE_FRONT_END, [](MinfoT *m, ExecEnv *) {
            m->n_bb = n_bb;
            return 0;
        });
        jit_set_stage(JIT_STAGE_BYTECODE_OPT, [](MinfoT *m, ExecEnv *) {
            first_scratch_seen = m->dfa_attr->size_big_room;
            return 1;
        });
        ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
        fixture_call(&cb->methods[0], {});
        EXPECT_EQ(first_scratch_seen, c.expect) << c.n_bb;
    }
}

TEST(CompileControl, PendingExceptionMakesTheMethodInterpretedForGood)
{
    start();
    use_test_pipeline();
    front_end_calls = 0;
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    MethodBlock *mb = &cb->methods[0];
    ExecEnv *ee = lumora_EE();
    ee->exceptionKind = EXCKIND_THROW;
    EXPECT_EQ(_jit_fast_compile(mb, ee, nullptr, 0), JIT_FAIL_RETURN);
    ee->exceptionKind = EXCKIND_NONE;
    EXPECT_EQ(front_end_calls, 0);
    expect_left_to_interpreter(mb);
}

void exhausted_preresolution(MethodBlock *, method_unresolved_info *, CRinfoT *, ExecEnv *)
{
    jit_stage_exit(-1);
}

TEST(CompileControl, FailedPreresolutionFailsOnlyTheRequest)
{
    start("COMPILING");
    use_test_pipeline();
    front_end_calls = 0;
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    MethodBlock *mb = &cb->methods[0];
    auto saved = jit_resolve_method_call_graph;
    jit_resolve_method_call_graph = exhausted_preresolution;
    testing::internal::CaptureStdout();
    EXPECT_EQ(_jit_fast_compile(mb, lumora_EE(), nullptr, 0), JIT_FAIL_RETURN);
    std::string out = testing::internal::GetCapturedStdout();
    jit_resolve_method_call_graph = saved;
    EXPECT_NE(out.find("Failed preresolve longjmp=-1, by Thread EE="), std::string::npos) << out;
    EXPECT_EQ(front_end_calls, 0);
    // The method is as it was: still counting down towards a compilation.
    EXPECT_TRUE(fixture_is_select_invoker(mb->invoker));
    EXPECT_EQ(mb->xe.before_compile, 0);
    EXPECT_EQ(jit_gate_target(mb), reinterpret_cast<void *>(_lumora_gate_compile));
    // The next request compiles it.
    EXPECT_EQ(fixture_call(mb, {}), 42);
    EXPECT_EQ(front_end_calls, 1);
}

TEST(CompileControl, SkipOptionWithMethodFilter)
{
    start("SKIP{t/C*}{skipped}");
    use_test_pipeline();
    emit_diff = false;
    front_end_calls = 0;
    ClassClass *cb = new_class({{"skipped", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0},
                                {"other", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(fixture_call(&cb->methods[0], {}), 7);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Skipped Compiling {" + std::string(cb->name) + "}{skipped}\n"), std::string::npos) << out;
    EXPECT_EQ(front_end_calls, 0);
    expect_left_to_interpreter(&cb->methods[0]);
    EXPECT_EQ(fixture_call(&cb->methods[1], {}), 42);
    EXPECT_EQ(front_end_calls, 1);
}

TEST(CompileControl, QuietSkipSaysNothing)
{
    start("SKIP(quiet)");
    use_test_pipeline();
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(fixture_call(&cb->methods[0], {}), 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    expect_left_to_interpreter(&cb->methods[0]);
}

TEST(CompileControl, DoNotCompileFlagAndQuickstartRequest)
{
    start();
    use_test_pipeline();
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0},
                                {"q", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    MethodBlock *mb = &cb->methods[0];
    mb->xe.jit_data.CompiledCodeFlags |= CCF_DO_NOT_COMPILE;
    EXPECT_EQ(fixture_call(mb, {}), 7);
    expect_left_to_interpreter(mb);
    fixture().quickstart = 1;
    EXPECT_EQ(fixture_call(&cb->methods[1], {}), 42);
    fixture().quickstart = 0;
    CVinfoT *cv = mb_pdata(&cb->methods[1])->_cvinfo;
    EXPECT_EQ(cv->_cv_opt_level, OPTLEVEL_quick_optimization);
    EXPECT_EQ(cv->_compileOptionMask[0], (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 7) | (1u << 12) |
                                             (1u << 17) | (1u << 30));
    // The request's bits and those of the options in force (the default NCOLORQUAD, bit 38).
    EXPECT_EQ(cv->_compileOptionMask[1],
              (1u << 1) | (1u << 2) | (1u << 4) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 13));
    EXPECT_FALSE(cb->methods[1].xe.jit_data.CompiledCodeFlags & CCF_FULL_OPT);
}

TEST(CompileControl, ClinitRuleReadsTheEnvironmentOnce)
{
    start();
    MethodBlock mb{};
    mb.member.name = const_cast<char *>("<clinit>");
    struct Case {
        const char *value;
        int disabled;
    };
    for (Case c : {Case{nullptr, 1}, Case{"yes", 1}, Case{"YES", 0}}) {
        disable_clinit = 1;
        disable_clinit_inited = 0;
        if (c.value != nullptr)
            setenv("LUMORA_COMPILECLINIT", c.value, 1);
        else
            unsetenv("LUMORA_COMPILECLINIT");
        EXPECT_EQ(isMethodDisabledFromBeingJITed(&mb), c.disabled) << (c.value ? c.value : "unset");
        unsetenv("LUMORA_COMPILECLINIT");
        EXPECT_EQ(isMethodDisabledFromBeingJITed(&mb), c.disabled);   // read once
    }
    MethodBlock other{};
    other.member.name = const_cast<char *>("run");
    EXPECT_EQ(isMethodDisabledFromBeingJITed(&other), 0);
}

TEST(CompileControl, ClinitGetsTheSelectingInvokerWithCompileClinitYes)
{
    setenv("LUMORA_COMPILECLINIT", "YES", 1);
    start();
    ClassClass *cb = new_class({{"<clinit>", "()V", ACC_STATIC, seven, 0}});
    unsetenv("LUMORA_COMPILECLINIT");
    EXPECT_TRUE(fixture_is_select_invoker(cb->methods[0].invoker));
}

TEST(CompileControl, RecompileSendsCallersBackToTheGate)
{
    start();
    use_test_pipeline();
    emit_diff = false;
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    MethodBlock *mb = &cb->methods[0];
    EXPECT_EQ(fixture_call(mb, {}), 42);
    uint8_t *old = static_cast<uint8_t *>(mb->xe.jit_data.CompiledCode);
    recompile_mb_invoker(nullptr, mb);
    EXPECT_FALSE(mb->member.access & ACC_MACHINE_COMPILED);
    EXPECT_EQ(mb->xe.before_compile, 0);
    EXPECT_TRUE(fixture_is_select_invoker(mb->invoker));
    EXPECT_EQ(mb->xe.jit_data.CompiledCode, jit_gate_entry(mb));
    EXPECT_EQ(old[0], 0xE9);   // the old entry jumps to the gate
}

TEST(CompileControl, ForceOptionSetsTheCountdown)
{
    setenv("LUMORA_COMPILEOPT", "FORCE(5){t/C*}{f}", 1);
    fixture_init();
    testing::internal::CaptureStderr();
    java_lang_Compiler_start(&fixture().lv);
    unsetenv("LUMORA_COMPILEOPT");
    ClassClass *cb = fixture_class("t/C1", nullptr,
                                   {{"f", "()I", ACC_PUBLIC | ACC_STATIC, seven, 2},
                                    {"g", "()I", ACC_PUBLIC | ACC_STATIC, seven, 2}});
    fixture_link(cb);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cb->methods[0].xe.before_compile, 5);
    EXPECT_EQ(cb->methods[1].xe.before_compile, 2);
    EXPECT_NE(err.find("force MMI=5 {t/C1}{f}\n"), std::string::npos) << err;
}

std::string dumped;

int dumping_emitter(MinfoT *m, ExecEnv *ee)
{
    int r = test_emitter(m, ee);
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    jit_dump_ir(fp, m, "after emission");
    fclose(fp);
    dumped.assign(buf, len);
    free(buf);
    return r;
}

TEST(CompileControl, DumpShowsTheRecordAndTheCode)
{
    start();
    use_test_pipeline();
    emit_diff = false;
    jit_set_stage(JIT_STAGE_EMIT, dumping_emitter);
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    EXPECT_EQ(fixture_call(&cb->methods[0], {}), 42);
    EXPECT_NE(dumped.find("---- IR {" + std::string(cb->name) + "}{m()I} after emission"), std::string::npos)
        << dumped;
    EXPECT_NE(dumped.find("n_bb=2"), std::string::npos);
    EXPECT_NE(dumped.find(": b8 2a 00 00 00 c3"), std::string::npos) << dumped;
}

TEST(CompileControl, UnloadedClassLosesItsCode)
{
    start();
    use_test_pipeline();
    emit_diff = false;
    ClassClass *cb = new_class({{"m", "()I", ACC_PUBLIC | ACC_STATIC, seven, 0}});
    MethodBlock *mb = &cb->methods[0];
    EXPECT_EQ(fixture_call(mb, {}), 42);
    void *code = mb->xe.jit_data.CompiledCode;
    fixture().CompilerFreeClass(cb);
    EXPECT_EQ(mb->xe.jit_data.CompiledCode, nullptr);
    EXPECT_EQ(mb->xe.jit_data.CompiledCodeInfo, nullptr);
    EXPECT_EQ(mb_pdata(mb), nullptr);
    // The code stays readable until the delayed free completes, then leaves the registry.
    jit_commit_delayed_free();
    jit_mem_complete_delayed_free();
    EXPECT_EQ(search_committed_code(code), nullptr);
}

}  // namespace
