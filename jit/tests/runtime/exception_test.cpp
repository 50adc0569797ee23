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
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "committed_code.h"
#include "fake_vm.h"
#include "lumora_services.h"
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
volatile sig_atomic_t segv_armed;
int segv_seen;
// The handler that was there before the compiler's: counts and escapes while a test expects a
// fault; any other fault takes the default action.
void test_segv_handler(int)
{
    if (!segv_armed) {
        signal(SIGSEGV, SIG_DFL);
        return;   // the access faults again, now fatally
    }
    segv_seen++;
    siglongjmp(segv_escape, 1);
}

// Before any test sets the compiler up, this binary puts its own SIGSEGV handler in place, so
// that the compiler's handlers, installed once per process, find it as the previous one
// whatever tests run and in whatever order.
class PreviousSegvHandler : public testing::Environment {
public:
    void SetUp() override
    {
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = test_segv_handler;
        sigaction(SIGSEGV, &sa, nullptr);
        rt_setup();
    }
};
testing::Environment *const previous_segv_handler = testing::AddGlobalTestEnvironment(new PreviousSegvHandler);

// A fault that is not at an exception site goes on to the handler that was there before.
TEST(Exceptions, OtherAccessFaultsReachThePreviousHandler)
{
    ExecEnv *ee = rt_setup();
    lumora_thread_block *tb = jit_current_thread_block();
    lumora_SEHR *top = tb->top;
    Body b;
    INSTATTR *a = &b.e.ia;
    _gen_move_gr_mem(a, EAX, ESP, 0, 0, 4, 4, no_override);
    _gen_move_gr_mem(a, EAX, EAX, 0, 0, 8, 4, no_override);
    _gen_ret(a);
    void *f = b.commit();
    segv_seen = 0;
    if (sigsetjmp(segv_escape, 1) == 0) {
        segv_armed = 1;
        int threw;
        call(ee, f, {0}, &threw);
        ADD_FAILURE() << "no fault";
    }
    segv_armed = 0;
    // The escape left the entry's registration record linked: the next tests start clean.
    tb->top = top;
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

// Faults taken over and over on many threads at once: each division by zero and null access
// becomes the exception of the faulting thread, the overflowing quotient goes on with every
// other register, the flags' direction bit and the x87 stack as they were, and the thread's
// own C library thread pointer (a thread-local variable) and environment stay its own.
struct FaultOut {
    uint32_t eax, edx, ebx, esi, edi, ebp;
    double x87;
};
static_assert(offsetof(FaultOut, x87) == 24);

thread_local int thread_mark;

TEST(Exceptions, FaultsOnManyThreadsAtOnceEachComeBackToTheirOwnThread)
{
    rt_setup();
    // f(out, a, b): out at [esp+12], a at [esp+8], b at [esp+4] before the four pushes.
    Body div;
    static const double two_and_a_half = 2.5;
    {
        INSTATTR *a = &div.e.ia;
        _gen_push(a, EBX);
        _gen_push(a, ESI);
        _gen_push(a, EDI);
        _gen_push(a, EBP);
        _gen_move_gr_i4(a, EBX, (int32_t)0xB0B0B0B1);
        _gen_move_gr_i4(a, ESI, 0x51515151);
        _gen_move_gr_i4(a, EDI, (int32_t)0xD1D1D1D1);
        _gen_move_gr_i4(a, EBP, (int32_t)0xE0E0E0E1);
        emit_fld64(a, &two_and_a_half);
        emit_bytes(a, {0xD9, 0xE8});   // fld1
        emit_bytes(a, {0xFD});         // std
        _gen_move_gr_mem(a, EAX, ESP, 0, 0, 24, 4, no_override);
        _gen_cdq(a);
        _gen_move_gr_mem(a, ECX, ESP, 0, 0, 20, 4, no_override);
        _gen_div_gr(a, ECX);
        emit_bytes(a, {0x9C});         // pushfd
        _gen_move_gr_mem(a, ECX, ESP, 0, 0, 32, 4, no_override);
        _gen_move_mem_gr(a, ECX, 0, 0, 0, EAX, 4, no_override);
        _gen_move_mem_gr(a, ECX, 0, 0, 4, EDX, 4, no_override);
        _gen_move_mem_gr(a, ECX, 0, 0, 8, EBX, 4, no_override);
        _gen_move_mem_gr(a, ECX, 0, 0, 12, ESI, 4, no_override);
        _gen_move_mem_gr(a, ECX, 0, 0, 16, EDI, 4, no_override);
        _gen_move_mem_gr(a, ECX, 0, 0, 20, EBP, 4, no_override);
        emit_bytes(a, {0xDE, 0xC1});         // faddp st(1), st
        emit_bytes(a, {0xDD, 0x59, 0x18});   // fstp qword [ecx+24]
        _gen_pop(a, EAX);                    // the flags: EAX = 1 when the direction bit survived
        emit_bytes(a, {0xC1, 0xE8, 0x0A});   // shr eax, 10
        emit_bytes(a, {0x83, 0xE0, 0x01});   // and eax, 1
        emit_bytes(a, {0xFC});               // cld
        _gen_pop(a, EBP);
        _gen_pop(a, EDI);
        _gen_pop(a, ESI);
        _gen_pop(a, EBX);
        _gen_ret(a);
    }
    void *fdiv = div.commit();
    Body load;
    CODEPTR site;
    {
        INSTATTR *a = &load.e.ia;
        _gen_move_gr_mem(a, EAX, ESP, 0, 0, 4, 4, no_override);
        site = a->ccp;
        _gen_move_gr_mem(a, EAX, EAX, 0, 0, 8, 4, no_override);
        _gen_ret(a);
    }
    void *fload = load.commit();
    jit_register_exception_site(site);

    constexpr int THREADS = 8, ROUNDS = 150;
    struct Result {
        int wrong = 0;
        std::string first;
    };
    struct Arg {
        void *fdiv, *fload;
        int id;
        Result r;
    } args[THREADS];
    pthread_t t[THREADS];
    for (int i = 0; i < THREADS; i++) {
        args[i].fdiv = fdiv;
        args[i].fload = fload;
        args[i].id = i;
        pthread_create(
            &t[i], nullptr,
            [](void *p) -> void * {
                auto *arg = static_cast<Arg *>(p);
                ExecEnv *ee = rt_setup();
                thread_mark = arg->id + 1;
                int *mark = &thread_mark;
                auto wrong = [&](const std::string &what) {
                    if (arg->r.wrong++ == 0)
                        arg->r.first = what;
                };
                for (int n = 0; n < ROUNDS; n++) {
                    int threw;
                    FaultOut out{};
                    struct Case {
                        uint32_t a, b;
                        bool throws;
                        uint32_t q, rem;
                    } const cases[] = {
                        {(uint32_t)(1000 * arg->id + n), 7, false, (uint32_t)(1000 * arg->id + n) / 7,
                         (uint32_t)(1000 * arg->id + n) % 7},
                        {(uint32_t)n, 0, true, 0, 0},
                        {0x80000000u, 0xFFFFFFFFu, false, 0x80000000u, 0},
                    };
                    for (const Case &c : cases) {
                        out = FaultOut{};
                        int32_t r = (int32_t)call(ee, arg->fdiv, {(uint32_t)(uintptr_t)&out, c.a, c.b}, &threw);
                        if (&thread_mark != mark || thread_mark != arg->id + 1)
                            wrong("thread pointer changed after " + std::to_string(c.a) + "/" + std::to_string(c.b));
                        if (fake_vm_ee() != ee || lumora_EE() != ee)
                            wrong("environment changed");
                        if (c.throws) {
                            FakeException *x = pending_exception();
                            if (threw != 1 || x == nullptr || x->name != "java/lang/ArithmeticException")
                                wrong("no ArithmeticException");
                            clear_exception();
                            continue;
                        }
                        if (threw != 0 || pending_exception() != nullptr)
                            wrong("threw on " + std::to_string(c.a) + "/" + std::to_string(c.b));
                        if (out.eax != c.q || out.edx != c.rem)
                            wrong("quotient of " + std::to_string(c.a) + "/" + std::to_string(c.b));
                        if (out.ebx != 0xB0B0B0B1u || out.esi != 0x51515151u || out.edi != 0xD1D1D1D1u ||
                            out.ebp != 0xE0E0E0E1u)
                            wrong("registers lost");
                        if (out.x87 != 3.5)
                            wrong("x87 stack lost");
                        if (r != 1)
                            wrong("direction flag lost");
                    }
                    uint32_t object[4] = {0, 0, (uint32_t)n, 0};
                    if ((int32_t)call(ee, arg->fload, {(uint32_t)(uintptr_t)object}, &threw) != n || threw)
                        wrong("load");
                    call(ee, arg->fload, {0}, &threw);
                    FakeException *x = pending_exception();
                    if (threw != 1 || x == nullptr || x->name != "java/lang/NullPointerException")
                        wrong("no NullPointerException");
                    clear_exception();
                    if (&thread_mark != mark || fake_vm_ee() != ee)
                        wrong("thread pointer changed after a null access");
                }
                return nullptr;
            },
            &args[i]);
    }
    for (auto &x : t)
        pthread_join(x, nullptr);
    for (int i = 0; i < THREADS; i++)
        EXPECT_EQ(args[i].r.wrong, 0) << "thread " << i << ": " << args[i].r.first;
    jit_unregister_exception_sites(load.start, load.e.ia.ccp);
}

}  // namespace
