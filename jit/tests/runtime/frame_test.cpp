// Frames and calls: methods assembled with the prolog, glue and return emitters run as
// compiled code called by the interpreter's invoker, call each other and interpreted methods
// through their method blocks, with arguments of every count in registers and slots.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "committed_code.h"
#include "gen_frame.h"
#include "gen_throw.h"
#include "jit_compile.h"
#include "rt_fixture.h"

using namespace rt_test;
using enc_test::Emission;

namespace {

// One method: its block, its compile record, and its code.
struct Method {
    MethodBlock mb{};
    MinfoT minfo{};
    Emission e;
    committed_code cc{};
    std::string name, sig;
    CODEPTR start = nullptr;
    void *entry = nullptr;
    int glue = 0;

    Method(const char *n, const char *s, uint16_t access = ACC_STATIC) : name(n), sig(s)
    {
        mb.member.name = const_cast<char *>(name.c_str());
        mb.member.signature = const_cast<char *>(sig.c_str());
        mb.member.access = access;
        uint8_t regs[64];
        mb.args_size = (uint16_t)jit_regcall_args(s, (access & ACC_STATIC) == 0, regs, 64);
        mb.nlocals = mb.args_size;
        minfo.mb = &mb;
        minfo.nlocals = mb.nlocals;
    }
    ~Method()
    {
        if (start != nullptr) {
            committed_code *p = &cc;
            deregister_committed_code(&p, 1);
        }
    }

    // Size pass of the prolog (the glue's size), then the write pass: entry alignment,
    // prolog, body, registration as compiled code.
    void emit(uint8_t used_regs, const std::function<void(INSTATTR *)> &body)
    {
        INSTATTR *a = &e.ia;
        a->mb = &mb;
        a->minfo = &minfo;
        e.size_pass();
        init_use_regs(a);
        gen_method_prolog(a, &glue);
        e.write_pass();
        a->md->used_regs = used_regs;
        init_use_regs(a);
        start = a->ccp;
        adjust_method_entry_point(a, &mb, glue);
        int g = glue;
        gen_method_prolog(a, &g);
        EXPECT_EQ(g, glue);
        body(a);
        register_committed_code0(&cc, &mb, start, a->ccp - 1, nullptr, nullptr, nullptr, 0, nullptr);
        mb.xe.jit_data.CompiledCode = entry_of();
        mb.member.access |= ACC_MACHINE_COMPILED;
        mb.invoker = jit_invokeCompiledEntryMethod;
        entry = mb.xe.jit_data.CompiledCode;
    }
    // The entry follows the glue and the header, on a 16-byte boundary.
    void *entry_of()
    {
        CODEPTR p = start;
        while (((uintptr_t)(p + glue + 10) & 15) != 0)
            p++;
        return p + glue + 10;
    }
    // ESP displacement of argument word i.
    int32_t arg(int i) { return 4 * (mb.args_size - i) - e.ia.md->current_sp_offset; }
};

// The interpreter calling mb with these words on its operand stack.
struct Interp {
    ExecEnv *ee;
    JavaFrame frame{};
    uint32_t stack[64];
    explicit Interp(ExecEnv *e) : ee(e)
    {
        frame.optop = stack;
        ee->current_frame = &frame;
    }
    ~Interp() { ee->current_frame = nullptr; }
    bool_t invoke(MethodBlock *mb, const std::vector<uint32_t> &words, int64_t *result)
    {
        frame.optop = stack;
        memcpy(stack, words.data(), words.size() * 4);
        frame.optop = stack + words.size();
        bool_t ok = mb->invoker(nullptr, mb, (int)words.size(), ee);
        memcpy(result, stack, 8);
        return ok;
    }
};

// sum over i of (i + 1) * word i, with the register words taken from their registers and
// the others from their slots.
void emit_weighted_sum(Method &m)
{
    uint8_t regs[16];
    int n = jit_regcall_args(m.sig.c_str(), FALSE, regs, 16);
    m.emit(reg_bit[EBX] | reg_bit[EDI], [&](INSTATTR *a) {
        _gen_move_gr_i4(a, EBX, 0);
        for (int i = 0; i < n; i++) {
            int r = regs[i];
            if (r == 0) {
                r = EDI;
                _gen_move_gr_mem(a, EDI, ESP, 0, 0, m.arg(i), 4, no_override);
            }
            _gen_mul_gr_i4(a, r, r, i + 1);
            _gen_ARITHMETIC_xgr_xgr(a, gen_add, EBX, r, 4);
        }
        gen_method_ireturn(a, EBX);
    });
}

TEST(Frames, TheInterpreterCallsCompiledMethodsWithZeroToSixArguments)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const char *sigs[] = {"()I", "(I)I", "(II)I", "(III)I", "(IIII)I", "(IIIII)I", "(IIIIII)I"};
    for (int n = 0; n <= 6; n++) {
        Method m("sum", sigs[n]);
        emit_weighted_sum(m);
        std::vector<uint32_t> words;
        int32_t want = 0;
        for (int i = 0; i < n; i++) {
            words.push_back((uint32_t)(1000 * (i + 1) + 7));
            want += (i + 1) * (1000 * (i + 1) + 7);
        }
        int64_t r;
        ASSERT_TRUE(in.invoke(&m.mb, words, &r)) << n;
        EXPECT_EQ((int32_t)r, want) << n << " arguments";
        EXPECT_EQ(in.frame.optop, in.stack + 1);
    }
}

TEST(Frames, PrologGlueAndEpilogBytes)
{
    rt_setup();
    Method m("f", "(III)I");
    m.emit(reg_bit[EBX] | reg_bit[ESI], [&](INSTATTR *a) { gen_method_ireturn(a, ESI); });
    uint8_t *glue = static_cast<uint8_t *>(jit_interpreter_entry(m.entry));
    ASSERT_EQ(m.glue, 12);
    auto lines = enc_test::objdump(glue, (size_t)((uint8_t *)m.entry - glue) + 12);
    std::vector<std::string> text;
    for (auto &l : lines)
        text.push_back(l.text);
    std::vector<std::string> want = {"mov eax,DWORD PTR [esp+0xc]", "mov edx,DWORD PTR [esp+0x8]",
                                     "mov ecx,DWORD PTR [esp+0x4]", "nop DWORD PTR [eax+0x16]",
                                     "nop DWORD PTR [eax]", "push ebx", "push esi", "mov eax,esi", "pop esi",
                                     "pop ebx", "ret"};
    ASSERT_GE(text.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_EQ(text[i], want[i]) << i;
    EXPECT_EQ(((uintptr_t)m.entry) & 15, 0u);
    EXPECT_EQ(glue + m.glue + 10, m.entry);
}

TEST(Frames, LongAndDoubleArgumentsAndResults)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    // long f(long a, int b, long c) = a - c + b: a's words (high first) in EAX and EDX, b in
    // ECX, c in its slots, naturally ordered at its second word's slot.
    Method l("f", "(JIJ)J");
    l.emit(reg_bit[EBX] | reg_bit[ESI], [&](INSTATTR *a) {
        _gen_ARITHMETIC_gr_xmm(a, gen_sub, EDX, ESP, 0, 0, l.arg(4), 4);
        _gen_ARITHMETIC_gr_xmm(a, gen_sbb, EAX, ESP, 0, 0, l.arg(4) + 4, 4);
        _gen_move_gr_gr(a, EBX, ECX);
        _gen_SHIFT_gr_i4(a, gen_ushr, EBX, 31);   // sign of b
        _gen_neg_gr(a, EBX);
        _gen_ARITHMETIC_xgr_xgr(a, gen_add, EDX, ECX, 4);
        _gen_ARITHMETIC_xgr_xgr(a, gen_adc, EAX, EBX, 4);
        gen_method_lreturn(a, EDX, EAX);
    });
    int64_t A = 0x123456789ALL, C = -0x2000000001LL;
    int32_t B = -5;
    int64_t r;
    ASSERT_TRUE(in.invoke(&l.mb, {(uint32_t)A, (uint32_t)(A >> 32), (uint32_t)B, (uint32_t)C, (uint32_t)(C >> 32)}, &r));
    EXPECT_EQ(r, A - C + B);

    // double f(int k, double x) = x * k: x only in its slots, the result in st(0).
    Method d("g", "(ID)D");
    d.emit(0, [&](INSTATTR *a) {
        _gen_move_fr8_mm(a, ESP, 0, 0, d.arg(2));   // the double's second word slot holds it
        _gen_push(a, EAX);
        _gen_move_fri_mm(a, ESP, 0, 0, 0, 4);       // fild dword [esp]
        _gen_pop(a, EAX);
        _gen_mul_fr_fr(a, FPR1, FPR0, 1);
        gen_method_freturn(a);
    });
    double x = 2.75;
    uint32_t w[2];
    memcpy(w, &x, 8);
    ASSERT_TRUE(in.invoke(&d.mb, {3, w[0], w[1]}, &r));
    double got;
    memcpy(&got, &r, 8);
    EXPECT_EQ(got, 8.25);
}

// A compiled caller: pushes every argument word, loads the register words, calls through
// the callee's method block and removes the arguments.
void emit_call(INSTATTR *a, MethodBlock *callee, const std::vector<std::function<void(INSTATTR *)>> &push_words)
{
    for (auto &p : push_words)
        p(a);
    gen_load_argument_registers(a, callee);
    gen_call_method_entry(a, callee);
    if (!push_words.empty())
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4 * (int)push_words.size(), 4);
}

std::function<void(INSTATTR *)> push_imm(int32_t v)
{
    return [v](INSTATTR *a) { _gen_push_imm(a, v); };
}

TEST(Frames, CompiledCallsCompiledWithEveryArgumentCount)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const char *sigs[] = {"()I", "(I)I", "(II)I", "(III)I", "(IIII)I", "(IIIII)I", "(IIIIII)I"};
    for (int n = 0; n <= 6; n++) {
        Method callee("sum", sigs[n]);
        emit_weighted_sum(callee);
        Method caller("caller", "(I)I");
        caller.emit(reg_bit[EBX], [&](INSTATTR *a) {
            // word i = 10 * (i + 1) + the caller's argument (in EAX).
            _gen_move_gr_gr(a, EBX, EAX);
            std::vector<std::function<void(INSTATTR *)>> words;
            for (int i = 0; i < n; i++)
                words.push_back([i](INSTATTR *x) {
                    _gen_lea_gr_mm(x, EDX, EBX, 0, 0, 10 * (i + 1));
                    _gen_push(x, EDX);
                });
            emit_call(a, &callee.mb, words);
            _gen_ARITHMETIC_xgr_xgr(a, gen_add, EAX, EBX, 4);   // EBX survived the call
            gen_method_ireturn(a, EAX);
        });
        int64_t r;
        ASSERT_TRUE(in.invoke(&caller.mb, {5}, &r));
        int32_t want = 5;
        for (int i = 0; i < n; i++)
            want += (i + 1) * (10 * (i + 1) + 5);
        EXPECT_EQ((int32_t)r, want) << n;
    }
}

// fib(n) calling itself through its method block.
TEST(Frames, RecursionRunsCompiled)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    Method fib("fib", "(I)I");
    fib.emit(reg_bit[EBX] | reg_bit[ESI], [&](INSTATTR *a) {
        // if (n < 2) return n;
        _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EAX, 2, 4);
        emit_bytes(a, {0x7D, 0x00});   // jge over the return
        CODEPTR j = a->ccp;
        int16_t sp = a->md->current_sp_offset;
        gen_method_ireturn(a, EAX);
        j[-1] = (uint8_t)(a->ccp - j);
        a->md->current_sp_offset = sp;
        _gen_move_gr_gr(a, EBX, EAX);
        _gen_lea_gr_mm(a, ECX, EBX, 0, 0, -1);
        emit_call(a, &fib.mb, {[](INSTATTR *x) { _gen_push(x, ECX); }});
        _gen_move_gr_gr(a, ESI, EAX);
        _gen_lea_gr_mm(a, ECX, EBX, 0, 0, -2);
        emit_call(a, &fib.mb, {[](INSTATTR *x) { _gen_push(x, ECX); }});
        _gen_ARITHMETIC_xgr_xgr(a, gen_add, EAX, ESI, 4);
        gen_method_ireturn(a, EAX);
    });
    int64_t r;
    ASSERT_TRUE(in.invoke(&fib.mb, {20}, &r));
    EXPECT_EQ((int32_t)r, 6765);
}

// ---- compiled code calling the interpreter through the gate ----

std::map<MethodBlock *, std::function<int64_t(ExecEnv *, const uint32_t *)>> interpreted;

int64_t execute_vararg(ExecEnv *ee, HObject *, const char *, const char *, MethodBlock *mb, bool_t, const uint32_t *args,
                       int32_t *, bool_t)
{
    return interpreted.at(mb)(ee, args);
}

struct Gate {
    Emission mem;
    explicit Gate(MethodBlock *mb)
    {
        mb->xe.jit_data.CompiledCodeInfo = mem.code;
        JITGenCode_glue(mb);
        ForceCCtoInvokeInterpreterFromJIT(mb);
    }
};

TEST(Frames, CompiledCallsInterpretedAndExceptionsCrossBothWays)
{
    ExecEnv *ee = rt_setup();
    lumora_do_execute_java_method_vararg = execute_vararg;
    Interp in(ee);
    Method callee("diff", "(IIII)I");
    callee.mb.member.access = ACC_STATIC;
    Gate g(&callee.mb);
    interpreted[&callee.mb] = [](ExecEnv *e, const uint32_t *a) -> int64_t {
        if (a[3] == 0) {
            lumora_SignalError(e, "java/lang/IllegalStateException", "from the interpreter");
            return 0;
        }
        return (int32_t)(a[0] - a[1] + a[2] * a[3]);
    };
    Method caller("caller", "(II)I");
    caller.emit(0, [&](INSTATTR *a) {
        emit_call(a, &callee.mb,
                  {[](INSTATTR *x) { _gen_push(x, EAX); }, push_imm(3), push_imm(4),
                   [](INSTATTR *x) { _gen_push(x, EDX); }});
        gen_method_ireturn(a, EAX);
    });
    int64_t r;
    ASSERT_TRUE(in.invoke(&caller.mb, {100, 5}, &r));
    EXPECT_EQ((int32_t)r, 100 - 3 + 4 * 5);
    EXPECT_EQ(pending_exception(), nullptr);
    // The interpreted callee throws: the exception leaves the compiled caller and reaches its
    // interpreted caller.
    EXPECT_FALSE(in.invoke(&caller.mb, {100, 0}, &r));
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(pending_exception()->name, "java/lang/IllegalStateException");
    EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
    clear_exception();
}

// A synchronized method with handlers: its prolog links a registration record (dispatch
// stub as handler) and the entry helper links the sync node under it; a divide by zero
// outside its try regions leaves the frame with the monitor released and the record unlinked.
TEST(Frames, AFrameWithHandlersIsLeftByAnExceptionOutsideItsTryRegions)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    lumora_thread_block *tb = jit_current_thread_block();
    Method m("s", "(Ljava/lang/Object;II)I", ACC_STATIC | ACC_SYNCHRONIZED);
    m.minfo.n_exception_handler_entry = 1;
    static lumora_SEHR *record_in_body;
    m.emit(0, [&](INSTATTR *a) {
        EXPECT_EQ(a->md->saved_regs, 0x78) << "all four saved with handlers";
        _gen_lea_gr_mm(a, EBP, ESP, 0, 0, -a->md->current_sp_offset);   // the frame base
        _gen_rt_regarg_call(a, 83, 0);   // the object is in EAX
        _gen_move_gr_fs(a, EBX, 0);
        _gen_move_mem_gr(a, 0, 0, 0, (int32_t)(uintptr_t)&record_in_body, EBX, 4, no_override);
        _gen_move_gr_gr(a, EAX, EDX);
        _gen_cdq(a);
        _gen_div_gr(a, ECX);
        _gen_rt_regarg_call(a, 133, 0);
        gen_method_ireturn(a, EAX);
        // The exception-dispatch stub: three immediates, then the jump whose address the
        // record holds.
        emit_bytes(a, {0xB8, 0, 0, 0, 0, 0xB8, 1, 0, 0, 0, 0xB8});
        emit_dword(a, (uint32_t)(uintptr_t)&m.cc);
        uint32_t stub = (uint32_t)(uintptr_t)a->ccp;
        memcpy(a->md->exc_stub_slot, &stub, 4);
        emit_bytes(a, {0xE9});
        emit_dword(a, (uint32_t)(uintptr_t)_lumora_ExceptionHandler - (stub + 5));
    });
    struct alignas(8) {
        uint32_t header;
        HObject h;
    } o{};
    o.h.lockword = 0x20;
    monitor_calls = MonitorCalls();
    int64_t r;
    ASSERT_TRUE(in.invoke(&m.mb, {(uint32_t)(uintptr_t)&o.h, 20, 4}, &r));
    EXPECT_EQ((int32_t)r, 5);
    EXPECT_EQ(o.h.lockword, 0x20u);
    ASSERT_NE(record_in_body, nullptr);
    EXPECT_NE(record_in_body, &tb->base);
    EXPECT_EQ(((uint32_t *)record_in_body)[-1], (uint32_t)(uintptr_t)ee) << "environment in front of the record";
    EXPECT_EQ(tb->top, &tb->base);

    EXPECT_FALSE(in.invoke(&m.mb, {(uint32_t)(uintptr_t)&o.h, 20, 0}, &r));
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(pending_exception()->detail, "/ by zero");
    EXPECT_EQ(o.h.lockword, 0x20u) << "monitor still held";
    EXPECT_EQ(monitor_calls.exit, 1);
    EXPECT_EQ(tb->top, &tb->base);
    EXPECT_EQ(tb->base.sync_top, nullptr);
    clear_exception();
}

// int get(int[] a, int i): null check, bounds check, load; the stubs after the body.
TEST(Frames, ThrowSitesRaiseTheirExceptionsThroughStubs)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    Method m("get", "([II)I");
    test_and_throw sites[4];
    m.minfo.test_and_throw_anchor = sites;
    m.e.md.throw_next = sites;
    CODEPTR checks = nullptr;
    m.emit(0, [&](INSTATTR *a) {
        a->md->throw_next = sites;   // the write pass starts the records again
        checks = a->ccp;
        gen_explicit_nullpointer_check(a, EAX);
        gen_test_and_throw_exception(a, JMP_AE, CMP_GR_MM, EDX, EAX, 0, 4, EXCEPTION_ARRAY_OUTOFBOUNDS, EDX, 0);
        _gen_move_gr_mem(a, EAX, EAX, EDX, 4, 8, 4, no_override);
        gen_method_ireturn(a, EAX);
        gen_call_rtlib_to_throw_exception(a, 0, 0);
        gen_call_rtlib_to_throw_exception(a, 0, 0);   // nothing left to emit
    });
    auto lines = enc_test::objdump(checks, 18);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "test eax,eax");
    EXPECT_EQ(lines[1].text.substr(0, 3), "je ");
    EXPECT_EQ(lines[2].text, "cmp edx,DWORD PTR [eax]");
    EXPECT_EQ(lines[3].text.substr(0, 4), "jae ");

    struct {
        int32_t length;
        uint32_t lock;
        int32_t e[3];
    } arr = {3, 0, {10, 20, 30}};
    int64_t r;
    ASSERT_TRUE(in.invoke(&m.mb, {(uint32_t)(uintptr_t)&arr, 2}, &r));
    EXPECT_EQ((int32_t)r, 30);
    struct Case {
        uint32_t a, i;
        const char *name;
        const char *detail;
    } cases[] = {{0, 1, "java/lang/NullPointerException", ""},
                 {(uint32_t)(uintptr_t)&arr, 3, "java/lang/ArrayIndexOutOfBoundsException", "3"},
                 {(uint32_t)(uintptr_t)&arr, (uint32_t)-1, "java/lang/ArrayIndexOutOfBoundsException", "-1"}};
    for (auto &c : cases) {
        EXPECT_FALSE(in.invoke(&m.mb, {c.a, c.i}, &r));
        ASSERT_NE(pending_exception(), nullptr);
        EXPECT_EQ(pending_exception()->name, c.name);
        EXPECT_EQ(pending_exception()->detail, c.detail);
        clear_exception();
    }
}

TEST(Frames, AthrowThrowsTheObjectOrNullPointerException)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    Method m("t", "(Ljava/lang/Throwable;)V");
    test_and_throw sites[2];
    m.minfo.test_and_throw_anchor = sites;
    m.e.md.throw_next = sites;
    m.emit(0, [&](INSTATTR *a) {
        a->md->throw_next = sites;
        gen_athrow(a, EAX);
        gen_call_rtlib_to_throw_exception(a, 0, 0);
    });
    HObject thrown{};
    int64_t r;
    EXPECT_FALSE(in.invoke(&m.mb, {(uint32_t)(uintptr_t)&thrown}, &r));
    EXPECT_EQ(ee->exception, &thrown);
    clear_exception();
    EXPECT_FALSE(in.invoke(&m.mb, {0}, &r));
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(pending_exception()->name, "java/lang/NullPointerException");
    clear_exception();
}

}  // namespace
