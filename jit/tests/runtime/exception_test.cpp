// Exceptions of compiled code: bodies made with the encoder and registered as compiled code
// run under jit_enter_compiled; divide faults, null accesses at registered sites and throws
// from helpers come back as Java exceptions with the frames' monitors released; each thread
// reaches its own environment through its own thread block.
#include <gtest/gtest.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "committed_code.h"
#include "rt_fixture.h"

using namespace rt_test;
using enc_test::Emission;

namespace {

// A method body in code memory, registered as compiled code of a method of its own.
struct Body {
    Emission e;
    committed_code cc{};
    MethodBlock mb{};
    CODEPTR start = nullptr;
    bool registered = false;
    Body() { start = e.ia.ccp; }
    void *commit()
    {
        register_committed_code0(&cc, &mb, start, e.ia.ccp - 1, nullptr, nullptr, nullptr, 0, nullptr);
        registered = true;
        return start;
    }
    ~Body()
    {
        if (registered) {
            committed_code *p = &cc;
            deregister_committed_code(&p, 1);
        }
    }
};

// int f(int a, int b) { return a / b; }  (remainder stored at *rem): the interpreter's
// argument order, b at [esp+4], a at [esp+8].
void *divide_body(Body &b, int32_t *rem)
{
    INSTATTR *a = &b.e.ia;
    _gen_move_gr_mem(a, EAX, ESP, 0, 0, 8, 4, no_override);
    _gen_cdq(a);
    _gen_move_gr_mem(a, ECX, ESP, 0, 0, 4, 4, no_override);
    _gen_div_gr(a, ECX);
    _gen_move_mem_gr(a, 0, 0, 0, (int32_t)(uintptr_t)rem, EDX, 4, no_override);
    _gen_ret(a);
    return b.commit();
}

int64_t call(ExecEnv *ee, void *entry, std::vector<uint32_t> args, int *threw)
{
    int64_t r = 0;
    *threw = jit_enter_compiled(ee, entry, args.data(), (int)args.size(), 0, nullptr, &r);
    return r;
}

TEST(Exceptions, DivideByZeroInCompiledCodeRaisesArithmeticException)
{
    ExecEnv *ee = rt_setup();
    lumora_thread_block *tb = jit_current_thread_block();
    static int32_t rem;
    Body b;
    void *f = divide_body(b, &rem);
    int threw;
    EXPECT_EQ((int32_t)call(ee, f, {17, 5}, &threw), 3);
    EXPECT_EQ(threw, 0);
    EXPECT_EQ(rem, 2);
    EXPECT_EQ(pending_exception(), nullptr);

    uint16_t cw_before, cw_after;
    __asm__ volatile("fnstcw %0" : "=m"(cw_before));
    call(ee, f, {17, 0}, &threw);
    __asm__ volatile("fnstcw %0" : "=m"(cw_after));
    EXPECT_EQ(threw, 1);
    FakeException *x = pending_exception();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->name, "java/lang/ArithmeticException");
    EXPECT_EQ(x->detail, "/ by zero");
    EXPECT_EQ(tb->top, &tb->base) << "the entry's record stays linked";
    EXPECT_EQ(cw_after, cw_before);
    clear_exception();

    // The overflowing quotient is corrected and the code goes on.
    rem = 99;
    EXPECT_EQ((uint32_t)call(ee, f, {0x80000000u, 0xFFFFFFFFu}, &threw), 0x80000000u);
    EXPECT_EQ(threw, 0);
    EXPECT_EQ(rem, 0);
    EXPECT_EQ(pending_exception(), nullptr);
    EXPECT_EQ((int32_t)call(ee, f, {0x80000000u, 1}, &threw), INT32_MIN);
    EXPECT_EQ((int32_t)call(ee, f, {(uint32_t)-7, 2}, &threw), -3);
    EXPECT_EQ(rem, -1);
}

// int f(Object o) { return o.field; } with the load registered as an exception site.
TEST(Exceptions, NullAccessAtARegisteredSiteRaisesNullPointerException)
{
    ExecEnv *ee = rt_setup();
    Body b;
    INSTATTR *a = &b.e.ia;
    _gen_move_gr_mem(a, EAX, ESP, 0, 0, 4, 4, no_override);
    CODEPTR site = a->ccp;
    _gen_move_gr_mem(a, EAX, EAX, 0, 0, 8, 4, no_override);
    _gen_ret(a);
    void *f = b.commit();
    jit_register_exception_site(site);
    uint32_t object[4] = {0, 0, 1234, 0};
    int threw;
    EXPECT_EQ((int32_t)call(ee, f, {(uint32_t)(uintptr_t)object}, &threw), 1234);
    EXPECT_EQ(threw, 0);
    call(ee, f, {0}, &threw);
    EXPECT_EQ(threw, 1);
    FakeException *x = pending_exception();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->name, "java/lang/NullPointerException");
    EXPECT_FALSE(x->has_detail);
    clear_exception();
    jit_unregister_exception_sites(b.start, a->ccp);
    EXPECT_FALSE(jit_is_exception_site(site));
}

sigjmp_buf segv_escape;
int segv_seen;
void test_segv_handler(int)
{
    segv_seen++;
    siglongjmp(segv_escape, 1);
}

// A fault that is not at an exception site goes on to the handler that was there before.
TEST(Exceptions, OtherAccessFaultsReachThePreviousHandler)
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = test_segv_handler;
    sigaction(SIGSEGV, &sa, nullptr);
    ExecEnv *ee = rt_setup();   // installs the compiler's handlers over the test's
    Body b;
    INSTATTR *a = &b.e.ia;
    _gen_move_gr_mem(a, EAX, ESP, 0, 0, 4, 4, no_override);
    _gen_move_gr_mem(a, EAX, EAX, 0, 0, 8, 4, no_override);
    _gen_ret(a);
    void *f = b.commit();
    if (sigsetjmp(segv_escape, 1) == 0) {
        int threw;
        call(ee, f, {0}, &threw);
        ADD_FAILURE() << "no fault";
    }
    EXPECT_EQ(segv_seen, 1);
    EXPECT_EQ(pending_exception(), nullptr);
}

// A synchronized method (entry helper, then a divide by zero) leaves its monitor released.
TEST(Exceptions, UnwindingReleasesTheMonitorsOfTheFramesLeft)
{
    ExecEnv *ee = rt_setup();
    lumora_thread_block *tb = jit_current_thread_block();
    monitor_calls = MonitorCalls();
    Body b;
    INSTATTR *a = &b.e.ia;
    // sub esp,8 (key and node below the return address); push ebp; lea ebp,[esp+12] (the
    // frame base); mov eax,[ebp+12] (the object); call entry; mov eax,[ebp+8] (dividend);
    // cdq; mov ecx,[ebp+4] (divisor); idiv ecx; call exit; pop ebp; add esp,8; ret
    _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, 8, 4);
    _gen_push(a, EBP);
    _gen_lea_gr_mm(a, EBP, ESP, 0, 0, 12);
    _gen_move_gr_mem(a, EAX, EBP, 0, 0, 12, 4, no_override);
    _gen_call(a, 68);
    _gen_move_gr_mem(a, EAX, EBP, 0, 0, 8, 4, no_override);
    _gen_cdq(a);
    _gen_move_gr_mem(a, ECX, EBP, 0, 0, 4, 4, no_override);
    _gen_div_gr(a, ECX);
    _gen_call(a, 129);
    _gen_pop(a, EBP);
    _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 8, 4);
    _gen_ret(a);
    void *f = b.commit();
    // Arguments in the interpreter's order: object, dividend, divisor.
    struct alignas(8) {
        uint32_t header;
        HObject h;
    } o{};
    o.h.lockword = 0x10;
    int threw;
    EXPECT_EQ((int32_t)call(ee, f, {(uint32_t)(uintptr_t)&o.h, 20, 4}, &threw), 5);
    EXPECT_EQ(threw, 0);
    EXPECT_EQ(o.h.lockword, 0x10u);
    call(ee, f, {(uint32_t)(uintptr_t)&o.h, 20, 0}, &threw);
    EXPECT_EQ(threw, 1);
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(pending_exception()->name, "java/lang/ArithmeticException");
    EXPECT_EQ(o.h.lockword, 0x10u) << "monitor still held";
    EXPECT_EQ(monitor_calls.exit, 1);
    EXPECT_EQ(tb->top->sync_top, nullptr);
    clear_exception();
}

// Compiled code calling into the runtime, which enters another compiled body that throws:
// the inner entry takes the exception, the outer code goes on.
int64_t inner_result;
int inner_threw;
void *inner_entry;
void call_inner(void)
{
    inner_threw = jit_enter_compiled(rt_setup(), inner_entry, nullptr, 0, 0, nullptr, &inner_result);
}

TEST(Exceptions, TheInnermostEntryTakesTheException)
{
    ExecEnv *ee = rt_setup();
    lumora_thread_block *tb = jit_current_thread_block();
    Body inner, outer;
    INSTATTR *a = &inner.e.ia;
    _gen_ARITHMETIC_xgr_xgr(a, gen_xor, ECX, ECX, 4);
    _gen_cdq(a);
    _gen_div_gr(a, ECX);
    _gen_ret(a);
    inner_entry = inner.commit();
    a = &outer.e.ia;
    _gen_move_gr_i4(a, EAX, (int32_t)(uintptr_t)call_inner);
    _gen_call_gr(a, EAX);
    _gen_move_gr_i4(a, EAX, 77);
    _gen_ret(a);
    void *f = outer.commit();
    int threw;
    EXPECT_EQ((int32_t)call(ee, f, {}, &threw), 77);
    EXPECT_EQ(threw, 0);
    EXPECT_EQ(inner_threw, 1);
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(pending_exception()->name, "java/lang/ArithmeticException");
    EXPECT_EQ(tb->top, &tb->base);
    clear_exception();
}

// A helper that finds a zero divisor throws from inside the run-time library.
TEST(Exceptions, HelpersThrowThroughTheCompiledFrames)
{
    ExecEnv *ee = rt_setup();
    Body b;
    INSTATTR *a = &b.e.ia;
    // _ll_div(7, 0): divisor hi, lo, dividend hi, lo pushed.
    _gen_push_imm(a, 0);
    _gen_push_imm(a, 0);
    _gen_push_imm(a, 0);
    _gen_push_imm(a, 7);
    _gen_call(a, 27);
    _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 16, 4);
    _gen_ret(a);
    void *f = b.commit();
    int threw;
    call(ee, f, {}, &threw);
    EXPECT_EQ(threw, 1);
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(pending_exception()->detail, "/ by zero");
    clear_exception();
}

// Several threads run the same compiled code at once; each finds its own environment through
// FS:[0] and the word in front of the innermost record.
TEST(Exceptions, EveryThreadReachesItsOwnEnvironmentThroughItsThreadBlock)
{
    rt_setup();
    Body b;
    INSTATTR *a = &b.e.ia;
    _gen_get_ee(a, EAX);
    _gen_ret(a);
    void *f = b.commit();
    struct Result {
        ExecEnv *ee = nullptr;
        int wrong = 0;
        lumora_thread_block *tb = nullptr;
    } results[4];
    struct Arg {
        void *f;
        Result *r;
    } args[4];
    pthread_t t[4];
    for (int i = 0; i < 4; i++) {
        args[i] = {f, &results[i]};
        pthread_create(
            &t[i], nullptr,
            [](void *p) -> void * {
                auto *arg = static_cast<Arg *>(p);
                ExecEnv *ee = rt_setup();
                arg->r->ee = ee;
                arg->r->tb = jit_current_thread_block();
                for (int n = 0; n < 2000; n++) {
                    int threw;
                    if ((ExecEnv *)(uintptr_t)call(ee, arg->f, {}, &threw) != ee || threw)
                        arg->r->wrong++;
                }
                return nullptr;
            },
            &args[i]);
    }
    for (auto &x : t)
        pthread_join(x, nullptr);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(results[i].wrong, 0) << "thread " << i;
        for (int j = 0; j < i; j++) {
            EXPECT_NE(results[i].ee, results[j].ee);
            EXPECT_NE(results[i].tb, results[j].tb);
        }
    }
}

}  // namespace
