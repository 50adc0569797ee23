// Frames and calls: methods assembled with the prolog, glue and return emitters run as
// compiled code called by the interpreter's invoker, call each other and interpreted methods
// through their method blocks, with arguments of every count in registers and slots.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "committed_code.h"
#include "gen_cs_int.h"
#include "gen_frame.h"
#include "gen_services.h"
#include "inst_sched.h"
#include "gen_throw.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_mem.h"
#include "jit_options.h"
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
    bool tables = false;   // make the stack-pointer and code-position tables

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
        minfo.wsid = enc_test::pool_minfo()->wsid;
    }
    ~Method()
    {
        if (start != nullptr) {
            committed_code *p = &cc;
            deregister_committed_code(&p, 1);
        }
        if (minfo.m_block_list != nullptr)
            jit_code_mem_free_method(reinterpret_cast<committed_code *>(minfo.m_block_list + 1));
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
        void *cp2imf_map = nullptr, *exc_cp2imf_map = nullptr;
        jit_ee_tmp_ext_t rec{};
        JITEE *jee = EE2JITEE(lumora_EE());
        if (tables) {
            // What the emission driver leaves for the frame walker, through a compile record.
            void *first = nullptr;
            jit_code_mem_alloc(&first, &minfo.m_block_list, sizeof(committed_code));
            rec.save = jee->privateInfo;
            jee->privateInfo = &rec;
            create_sp_offset_info(a, &minfo, (uint32_t)(a->ccp - start));
            create_cp2imf_info(a, &minfo, 0);
            create_exc_cp2imf_info(a, &minfo, 0);
            cp2imf_map = rec.cp2imf_info;
            exc_cp2imf_map = rec.exc_cp2imf_info;
        }
        register_committed_code0(&cc, &mb, start, a->ccp - 1, cp2imf_map, exc_cp2imf_map, nullptr, 0, nullptr);
        if (tables)
            jee->privateInfo = rec.save;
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

// int f(int a, int b, int c) with its checks inside an open scheduling window: the null
// check of a and the bounds check of c against b travel through the scheduler with their
// jumps; the divide check of b keeps its place (the window is written out around it). The
// stubs after the body must be reached from wherever the scheduler put the jumps.
TEST(Frames, ThrowSitesInsideASchedulingWindowReachTheirStubs)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    Method m("f", "(III)I");
    test_and_throw sites[4];
    m.minfo.test_and_throw_anchor = sites;
    m.e.md.throw_next = sites;
    CODEPTR body_start = nullptr, body_end = nullptr;
    m.emit(reg_bit[EBX], [&](INSTATTR *a) {
        a->md->throw_next = sites;
        jmp_patch *before_body = a->md->jmp_patch_list;   // the prolog's own sites
        ASSERT_EQ(cs_method_initialize(a), 0);
        a->status = IS_CS_SCOPE;
        body_start = a->ccp;
        cs_bb_initialize(a, a->ccp);
        gen_test_and_throw_exception(a, JMP_EQ, ZERO_TEST, EAX, 0, 0, 4, EXCEPTION_NULL_POINTER, 0, 0);
        EXPECT_TRUE(is_CS_scope(a));
        gen_move_gr_gr(a, EBX, EAX);
        gen_arithmetic_gr_gr(a, gen_add, EBX, EDX);
        gen_test_and_throw_exception(a, JMP_EQ, ZERO_TEST, EDX, 0, 0, 4, EXCEPTION_DIV0, 0, 0);
        EXPECT_TRUE(is_CS_scope(a)) << "reopened behind the site";
        gen_test_and_throw_exception(a, JMP_AE, CMP_GR_GR, ECX, EDX, 0, 4, EXCEPTION_ARRAY_OUTOFBOUNDS, ECX, 0);
        gen_arithmetic_gr_gr(a, gen_add, EBX, ECX);
        a->status &= ~IS_CS_SCOPE;
        a->ccp = cs_bb_finalize(a);
        body_end = a->ccp;
        a->status = IS_NO_SCHEDULING;
        gen_method_ireturn(a, EBX);
        gen_call_rtlib_to_throw_exception(a, 0, 0);
        // Every jump's field of the body ended up in the method's code, not in a scheduling record.
        int n_sites = 0;
        for (jmp_patch *p = a->md->jmp_patch_list; p != before_body; p = p->next, n_sites++)
            EXPECT_TRUE(p->field >= body_start && p->field + 4 <= body_end) << (void *)p->field;
        EXPECT_EQ(n_sites, 3);
    });
    int64_t r;
    ASSERT_TRUE(in.invoke(&m.mb, {5, 7, 2}, &r));
    EXPECT_EQ((int32_t)r, 14);
    struct Case {
        uint32_t a, b, c;
        const char *name, *detail;
    } cases[] = {
        {0, 7, 2, "java/lang/NullPointerException", ""},
        {5, 0, 2, "java/lang/ArithmeticException", "/ by zero"},
        {5, 7, 7, "java/lang/ArrayIndexOutOfBoundsException", "7"},
        {5, 7, (uint32_t)-3, "java/lang/ArrayIndexOutOfBoundsException", "-3"},
    };
    for (auto &c : cases) {
        EXPECT_FALSE(in.invoke(&m.mb, {c.a, c.b, c.c}, &r));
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

// ---------------------------------------------------------------------------------------
// Handlers inside compiled frames

extern "C" __attribute__((visibility("hidden"))) void jit_throw_stub(void);
extern bool_t (*lumora_is_instance_of)(HObject *o, ClassClass *cb, ExecEnv *ee);
extern bool_t (*lumora_ResolveClassConstant2)(cp_item_type *cp, unsigned idx, ExecEnv *ee, unsigned mask, bool_t init);

namespace {

// Catch classes: each one names the exceptions that are instances of it.
ClassClass arithmetic_class, runtime_class, io_class;
bool_t catch_instance(HObject *o, ClassClass *cb, ExecEnv *)
{
    const std::string &name = reinterpret_cast<FakeException *>(o)->name;
    if (cb == &arithmetic_class)
        return name == "java/lang/ArithmeticException";
    if (cb == &runtime_class)
        return name == "java/lang/ArithmeticException" || name == "java/lang/NullPointerException";
    return FALSE;
}
int catch_resolutions;
bool_t resolve_to_arithmetic(cp_item_type *cp, unsigned idx, ExecEnv *, unsigned, bool_t)
{
    catch_resolutions++;
    cp[idx].clazz = &arithmetic_class;
    cp[0].type[idx] |= CONSTANT_POOL_ENTRY_RESOLVED;
    return TRUE;
}

// What the handlers saw.
HObject *caught_object;
uint32_t handler_esp, body_esp;

// A method with handlers: the body stores its try-region word, then throws the exception of
// kind EDX unless it is 0; with EAX = -1 it calls `callee` (which throws) instead. Handler k
// records the object and ESP and returns 100 + k. Every handler of a synchronized method
// gives its monitor back first.
struct HandlerMethod : Method {
    CODEPTR handlers[3] = {};
    int32_t body_offset = 0;
    bool sync;
    HObject *inner = nullptr;   // the monitor of an inlined synchronized method, held in the body
    HandlerMethod(bool synchronized, int n_entries)
        : Method("h", synchronized ? "(Ljava/lang/Object;III)I" : "(III)I",
                 synchronized ? ACC_STATIC | ACC_SYNCHRONIZED : ACC_STATIC),
          sync(synchronized)
    {
        minfo.n_exception_handler_entry = n_entries;
    }
    void emit_all(int n_try_region, MethodBlock *callee)
    {
        emit(0, [&](INSTATTR *a) {
            int16_t body = a->md->current_sp_offset;
            body_offset = body;
            if (sync) {
                _gen_lea_gr_mm(a, EBP, ESP, 0, 0, -a->md->current_sp_offset);
                _gen_rt_regarg_call(a, 83, 0);   // the object is in EAX
                _gen_move_gr_gr(a, EAX, EDX);    // then the arguments move down one
                _gen_move_gr_gr(a, EDX, ECX);
                _gen_move_gr_mem(a, ECX, ESP, 0, 0, arg(3), 4, no_override);
            }
            // try-region word = ECX
            _gen_move_mem_gr(a, ESP, 0, 0, -4 - a->md->current_sp_offset, ECX, 4, no_override);
            _gen_move_mem_gr(a, 0, 0, 0, (int32_t)(uintptr_t)&body_esp, ESP, 4, no_override);
            if (inner != nullptr) {
                // The inlined method's sync node on the stack, linked above the method's own.
                _gen_push_imm(a, (int32_t)(uintptr_t)inner);
                _gen_move_gr_fs(a, EBX, 0);
                _gen_push_mem(a, EBX, 8, no_override);
                _gen_move_mem_gr(a, EBX, 0, 0, 8, ESP, 4, no_override);
            }
            if (callee != nullptr) {
                _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EAX, -1, 4);
                emit_bytes(a, {0x75});   // jne over the call
                CODEPTR over = a->ccp++;
                CODEPTR from = a->ccp;
                emit_call(a, callee, {push_imm(7), push_imm(0)});
                *over = (uint8_t)(a->ccp - from);
            }
            _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EDX, 0, 4);
            emit_bytes(a, {0x74});   // je: no throw
            CODEPTR skip = a->ccp++;
            CODEPTR from = a->ccp;
            _gen_push_imm(a, 0);
            _gen_push(a, EDX);
            _gen_call_(a, reinterpret_cast<CODEPTR>(jit_throw_stub), &mb);
            a->md->current_sp_offset = body;   // the throw does not come back
            *skip = (uint8_t)(a->ccp - from);
            if (sync)
                _gen_rt_regarg_call(a, 133, 0);
            _gen_move_gr_i4(a, EAX, 1);
            gen_method_ireturn(a, EAX);
            for (int k = 0; k < 3; k++) {
                a->md->current_sp_offset = body;
                handlers[k] = a->ccp;
                _gen_move_mem_gr(a, 0, 0, 0, (int32_t)(uintptr_t)&caught_object, EAX, 4, no_override);
                _gen_move_mem_gr(a, 0, 0, 0, (int32_t)(uintptr_t)&handler_esp, ESP, 4, no_override);
                if (sync) {
                    _gen_lea_gr_mm(a, EBP, ESP, 0, 0, -a->md->current_sp_offset);
                    _gen_rt_regarg_call(a, 133, 0);
                }
                _gen_move_gr_i4(a, EAX, 100 + k);
                gen_method_ireturn(a, EAX);
            }
            emit_bytes(a, {0xB8, 0, 0, 0, 0, 0xB8});
            emit_dword(a, (uint32_t)n_try_region);
            emit_bytes(a, {0xB8});
            emit_dword(a, (uint32_t)(uintptr_t)&cc);
            uint32_t stub = (uint32_t)(uintptr_t)a->ccp;
            memcpy(a->md->exc_stub_slot, &stub, 4);
            emit_bytes(a, {0xE9});
            emit_dword(a, (uint32_t)(uintptr_t)_lumora_ExceptionHandler - (stub + 5));
        });
        cc.cc_md.init_spo = body_offset;   // the body's stack-pointer offset
    }
};

// The method's catch tables as the compiler lays them out: the region header when `regions`,
// then one catch frame per exception-table entry; catchers {handler, class index}.
struct CatchTables {
    std::vector<CatchFrame> vm_table;
    std::vector<uint8_t> area;
    std::vector<compiledCatchFrameTbl> catchers;
    uint8_t types[8] = {};
    cp_item_type cp[8] = {};

    CatchTables(HandlerMethod &m, const std::vector<std::vector<std::pair<int, int>>> &entries, bool regions)
    {
        cp[0].type = types;
        ClassClass *resolved[] = {nullptr, &arithmetic_class, &runtime_class, &io_class};
        for (int i = 1; i < 4; i++) {
            types[i] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
            cp[i].clazz = resolved[i];
        }
        types[4] = CONSTANT_Class;   // resolved when first needed
        size_t n = 0;
        for (auto &e : entries)
            n += e.size();
        catchers.resize(n);
        size_t head = regions ? sizeof(compiledCatchRegion) + 2 * sizeof(compiledCatchRegionTbl) : 0;
        area.resize(head + entries.size() * sizeof(compiledCatchFrame));
        auto *frames = reinterpret_cast<compiledCatchFrame *>(area.data() + head);
        if (regions) {
            auto *h = reinterpret_cast<compiledCatchRegion *>(area.data());
            h->n_region = 2;
            h->region_top = reinterpret_cast<compiledCatchRegionTbl *>(h + 1);
        }
        size_t c = 0;
        for (size_t i = 0; i < entries.size(); i++) {
            if (entries[i].empty()) {
                frames[i].n_catcher = CCF_SAME_AS_PREVIOUS;
                continue;
            }
            frames[i].n_catcher = (uint32_t)entries[i].size();
            frames[i].entry_top = &catchers[c];
            for (auto [handler, cpx] : entries[i]) {
                catchers[c].n_sync = m.sync ? 1 : 0;
                catchers[c].handler.code_ptr = m.handlers[handler];
                catchers[c].cp = cp;
                catchers[c].cpx = (uint16_t)cpx;
                catchers[c].use_object = 1;
                c++;
            }
        }
        vm_table.resize(entries.size());
        vm_table[0].compiled_CatchFrame = area.data();
        m.mb.exception_table = vm_table.data();
        m.mb.exception_table_length = (uint16_t)entries.size();
    }
};

void use_catch_classes()
{
    lumora_is_instance_of = catch_instance;
    lumora_ResolveClassConstant2 = resolve_to_arithmetic;
}

}  // namespace

// One method, six try regions: nested (the inner's catchers first, then the outer's), a
// catch-all, a region whose catcher takes another class, one sharing its predecessor's list
// and one whose catch class is resolved when first needed. Handlers get the exception in EAX
// and the body's stack pointer; a miss leaves the frame to the caller.
TEST(Frames, ExceptionsInTryRegionsReachTheirHandlers)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    use_catch_classes();
    for (bool regions : {false, true}) {
        HandlerMethod m(false, 6);
        m.emit_all(6, nullptr);
        CatchTables t(m, {{{0, 1}, {1, 2}},   // inner: arithmetic, then the outer's runtime
                          {{1, 2}},           // outer
                          {{2, 0}},           // catch-all
                          {{0, 3}},           // another class only
                          {},                 // same as the previous entry
                          {{0, 4}}},          // resolved at the first throw
                      regions);
        constexpr uint32_t DIV = EXCEPTION_DIV0, NPE = EXCEPTION_NULL_POINTER;
        struct Case {
            int32_t region;
            uint32_t kind;
            int32_t handler;   // -1: the exception leaves the method
            const char *name;
        } cases[] = {
            {0, DIV, 0, "java/lang/ArithmeticException"},  {0, NPE, 1, "java/lang/NullPointerException"},
            {1, DIV, 1, "java/lang/ArithmeticException"},  {2, NPE, 2, "java/lang/NullPointerException"},
            {3, DIV, -1, "java/lang/ArithmeticException"}, {4, NPE, -1, "java/lang/NullPointerException"},
            {-1, DIV, -1, "java/lang/ArithmeticException"}, {5, NPE, -1, "java/lang/NullPointerException"},
            {5, DIV, 0, "java/lang/ArithmeticException"},  {5, DIV, 0, "java/lang/ArithmeticException"},
        };
        catch_resolutions = 0;
        for (auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "regions " << regions << " region " << c.region << " kind " << c.kind);
            caught_object = nullptr;
            handler_esp = 0;
            int64_t r = 0;
            bool_t ok = in.invoke(&m.mb, {0, c.kind, (uint32_t)c.region}, &r);
            EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
            if (c.handler < 0) {
                EXPECT_FALSE(ok);
                ASSERT_NE(pending_exception(), nullptr);
                EXPECT_EQ(pending_exception()->name, c.name);
                EXPECT_EQ(caught_object, nullptr);
                clear_exception();
                continue;
            }
            ASSERT_TRUE(ok);
            EXPECT_EQ((int32_t)r, 100 + c.handler);
            EXPECT_EQ(pending_exception(), nullptr);
            ASSERT_NE(caught_object, nullptr);
            EXPECT_EQ(reinterpret_cast<FakeException *>(caught_object)->name, c.name);
            EXPECT_EQ(handler_esp, body_esp);
        }
        EXPECT_EQ(catch_resolutions, 1);
        EXPECT_EQ(t.types[4], CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED);
        int64_t r = 0;
        ASSERT_TRUE(in.invoke(&m.mb, {0, 0, 0}, &r)) << "no throw";
        EXPECT_EQ((int32_t)r, 1);
    }
}

// An exception thrown by a compiled callee (a divide by zero) is caught by the caller's try
// region with the caller's stack pointer back.
TEST(Frames, AnExceptionOfACalleeIsCaughtInTheCallersTryRegion)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    use_catch_classes();
    Method callee("div", "(II)I");
    callee.emit(0, [&](INSTATTR *a) {
        _gen_push(a, ECX);   // the divisor's word is in EDX
        _gen_move_gr_gr(a, ECX, EDX);
        _gen_cdq(a);
        _gen_div_gr(a, ECX);
        _gen_pop(a, ECX);
        gen_method_ireturn(a, EAX);
    });
    HandlerMethod m(false, 1);
    m.emit_all(1, &callee.mb);
    CatchTables t(m, {{{2, 2}}}, false);
    int64_t r = 0;
    ASSERT_TRUE(in.invoke(&m.mb, {(uint32_t)-1, 0, 0}, &r));
    EXPECT_EQ((int32_t)r, 102);
    ASSERT_NE(caught_object, nullptr);
    EXPECT_EQ(reinterpret_cast<FakeException *>(caught_object)->detail, "/ by zero");
    EXPECT_EQ(handler_esp, body_esp);
    EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
}

// A synchronized method: its handler runs with the method's monitor still held (and gives
// it back itself); a miss releases it on the way out.
TEST(Frames, AHandlerOfASynchronizedMethodKeepsItsMonitor)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    use_catch_classes();
    HandlerMethod m(true, 2);
    m.emit_all(2, nullptr);
    CatchTables t(m, {{{1, 1}}, {{0, 3}}}, false);
    struct alignas(8) {
        uint32_t header;
        HObject h;
    } o{};
    o.h.lockword = 0x20;
    monitor_calls = MonitorCalls();
    int64_t r = 0;
    ASSERT_TRUE(in.invoke(&m.mb, {(uint32_t)(uintptr_t)&o.h, 0, EXCEPTION_DIV0, 0}, &r));
    EXPECT_EQ((int32_t)r, 101);
    EXPECT_EQ(handler_esp, body_esp);
    EXPECT_EQ(monitor_calls.exit, 0) << "the handler released it in line";
    EXPECT_EQ(o.h.lockword, 0x20u);
    EXPECT_EQ(jit_current_thread_block()->base.sync_top, nullptr);

    EXPECT_FALSE(in.invoke(&m.mb, {(uint32_t)(uintptr_t)&o.h, 0, EXCEPTION_DIV0, 1}, &r));
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(monitor_calls.exit, 1) << "released when the exception left the frame";
    EXPECT_EQ(o.h.lockword, 0x20u);
    EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
    clear_exception();
}

namespace {

// ---- frames of compiled code as the virtual machine walks them ----

// Method name, '*' for a compiled frame, and the source line of its position when it has one.
std::string walk(ExecEnv *ee)
{
    std::string out;
    FrameIterator it;
    for (fi_init(ee, &it); fi_more(&it); fi_prev(&it)) {
        out += out.empty() ? "" : " ";
        out += fi_method(&it)->member.name;
        if (fi_is_JIT_frame(&it)) {
            out += "*";
            if (unsigned char *pc = fi_lastpc(&it))
                out += ":" + std::to_string(jit_CompiledCodePCtoLineNo(pc));
        }
    }
    return out;
}

// Interpreted main calls compiled top, which calls compiled mid (or its inlined callee inl),
// which calls the interpreted leaf or faults; the frames are walked where the leaf runs or
// where the fault's exception is made. Frame shapes vary by the words mid pushes before the
// call and the registers its prolog saves.
TEST(Frames, StackWalksFindCompiledFramesWithTheirMethodsAndLines)
{
    ExecEnv *ee = rt_setup();
    lumora_do_execute_java_method_vararg = execute_vararg;
    struct Case {
        int extra_words;
        uint8_t saved;
        bool fault;
        bool inlined;
        const char *want;
    };
    const Case cases[] = {
        {0, 0, false, false, "mid*:11 top*:21 main"},
        {3, uint8_t(reg_bit[EBX] | reg_bit[ESI] | reg_bit[EDI]), false, false, "mid*:11 top*:21 main"},
        {1, reg_bit[EBP], true, false, "mid*:12 top*:21 main"},
        {2, reg_bit[EBX], false, true, "inl*:31 mid* top*:21 main"},
        {0, 0, true, true, "inl*:32 mid* top*:21 main"},
    };
    static lineno mid_lines[] = {{0, 10}, {5, 11}, {8, 12}};
    static lineno top_lines[] = {{0, 20}, {9, 21}};
    static lineno inl_lines[] = {{0, 30}, {2, 31}, {4, 32}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        Interp in(ee);
        Method main_m("main", "()V");
        in.frame.mb = &main_m.mb;
        Method leaf("leaf", "(I)I"), inl("inl", "(I)I");
        inl.mb.line_number_table = inl_lines;
        inl.mb.line_number_table_length = 3;
        Gate g(&leaf.mb);
        std::string seen;
        interpreted[&leaf.mb] = [&](ExecEnv *e, const uint32_t *a) -> int64_t {
            seen = walk(e);
            return (int32_t)a[0] + 1;
        };
        on_signal_error = [&](ExecEnv *e) { seen = walk(e); };
        SFsuppT frames[2] = {{&main_m.mb, nullptr, {0}}, {&inl.mb, &frames[0], {0}}};
        Method mid("mid", "(I)I");
        mid.tables = true;
        mid.mb.line_number_table = mid_lines;
        mid.mb.line_number_table_length = 3;
        frames[0].mb = &mid.mb;
        mid.emit(c.saved, [&](INSTATTR *a) {
            for (int k = 0; k < c.extra_words; k++)
                _gen_push_imm(a, k);
            if (c.inlined)
                register_inlined_method_frame(a, &frames[1], a->ccp, &a->cp2imf_list);
            if (c.fault) {
                if (c.inlined)
                    register_inlined_method_frame(a, &frames[1], a->ccp, &a->exc_cp2imf_list);
                register_bytecode_position(a, c.inlined ? 4 : 8, a->ccp);
                _gen_move_gr_i4(a, ECX, 0);
                _gen_cdq(a);
                register_bytecode_position(a, c.inlined ? 4 : 8, a->ccp);
                _gen_div_gr(a, ECX);
            } else {
                register_bytecode_position(a, c.inlined ? 2 : 5, a->ccp);
                emit_call(a, &leaf.mb, {[](INSTATTR *x) { _gen_push(x, EAX); }});
                // Behind the call: another position, and the root method again.
                register_bytecode_position(a, 8, a->ccp);
                if (c.inlined)
                    register_inlined_method_frame(a, &frames[0], a->ccp, &a->cp2imf_list);
            }
            if (c.extra_words > 0)
                _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4 * c.extra_words, 4);
            gen_method_ireturn(a, EAX);
        });
        Method top("top", "(I)I");
        top.tables = true;
        top.mb.line_number_table = top_lines;
        top.mb.line_number_table_length = 2;
        top.emit(reg_bit[ESI], [&](INSTATTR *a) {
            _gen_move_gr_gr(a, ESI, EAX);
            register_bytecode_position(a, 9, a->ccp);
            emit_call(a, &mid.mb, {[](INSTATTR *x) { _gen_push(x, ESI); }});
            gen_method_ireturn(a, EAX);
        });
        int64_t r = 0;
        EXPECT_EQ(in.invoke(&top.mb, {41}, &r), c.fault ? FALSE : TRUE);
        EXPECT_EQ(seen, c.want);
        if (!c.fault) {
            EXPECT_EQ((int32_t)r, 42);
        }
        clear_exception();
        on_signal_error = nullptr;
        EXPECT_EQ(EE2JITEE(ee)->last_frame, nullptr) << "every link taken down again";
    }
}


// A synchronized method that inlined a synchronized callee holds two monitors in its body.
// A handler inside the inlined code holds both (its catcher counts 2), one outside it only the
// method's own (the callee's is released by the dispatch), and an exception that leaves the
// frame releases both.
TEST(Frames, AHandlerKeepsTheMonitorsOfItsInlinedFrames)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    use_catch_classes();
    struct alignas(8) Obj {
        uint32_t header;
        HObject h;
    };
    struct Case {
        uint32_t region;   // 0: the handler counts 2 monitors, 1: it counts 1
        int32_t kind;      // the exception thrown
        bool caught;
        int dispatch_exits;
        bool inner_held_after;
    } cases[] = {
        {0, (int32_t)EXCEPTION_DIV0, true, 0, true},
        {1, (int32_t)EXCEPTION_DIV0, true, 1, false},
        {1, (int32_t)EXCEPTION_NULL_POINTER, false, 2, false},   // no catcher: both go
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.region);
        Obj outer{}, inner{};
        outer.h.lockword = 0x20;
        inner.h.lockword = ee->lock_id | 0x20;   // entered by the inlined code
        HandlerMethod m(true, 2);
        m.inner = &inner.h;
        m.emit_all(2, nullptr);
        CatchTables t(m, {{{0, 1}}, {{1, 1}}}, false);
        t.catchers[0].n_sync = 2;
        t.catchers[1].n_sync = 1;
        monitor_calls = MonitorCalls();
        int64_t r = 0;
        bool_t ok = in.invoke(&m.mb, {(uint32_t)(uintptr_t)&outer.h, 0, (uint32_t)c.kind, c.region}, &r);
        EXPECT_EQ(ok, c.caught ? TRUE : FALSE);
        if (c.caught) {
            EXPECT_EQ((int32_t)r, 100 + (int32_t)c.region);
            EXPECT_EQ(outer.h.lockword, 0x20u) << "the handler released the method's own monitor";
        } else {
            ASSERT_NE(pending_exception(), nullptr);
            EXPECT_EQ(pending_exception()->name, "java/lang/NullPointerException");
            clear_exception();
            EXPECT_EQ(outer.h.lockword, 0x20u);
        }
        EXPECT_EQ(monitor_calls.exit, c.dispatch_exits);
        EXPECT_EQ((inner.h.lockword & LOCK_OWNER_MASK) == ee->lock_id, c.inner_held_after);
        EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
        jit_current_thread_block()->base.sync_top = nullptr;
    }
}

// The compiler's question before emission: which handler of a try region certainly catches
// an object of a class. Classes: Exception > RuntimeException > {Arithmetic, NullPointer};
// Exception > IOException.
TEST(Frames, TheCatchQueryAnswersOnlyHandlersThatCertainlyCatch)
{
    ExecEnv *ee = rt_setup();
    ClassClass exception_c{}, runtime_c{}, arith_c{}, npe_c{}, io_c{};
    runtime_c.superclass = &exception_c;
    arith_c.superclass = &runtime_c;
    npe_c.superclass = &runtime_c;
    io_c.superclass = &exception_c;
    uint8_t types[8] = {};
    cp_item_type cp[8] = {};
    cp[0].type = types;
    ClassClass *classes[] = {nullptr, &arith_c, &runtime_c, &io_c, nullptr, &exception_c};
    for (int i = 1; i < 6; i++) {
        types[i] = (uint8_t)(CONSTANT_Class | (classes[i] != nullptr ? CONSTANT_POOL_ENTRY_RESOLVED : 0));
        cp[i].clazz = classes[i];
    }
    struct Catcher {
        uint32_t index;   // exception-table entry of the handler
        uint16_t cpx;     // 0: any
        uint16_t use_object;
        uint32_t n_sync;
    };
    std::vector<std::vector<Catcher>> regions = {
        {{5, 1, 1, 0}, {7, 2, 1, 0}},   // arithmetic, then runtime
        {},                             // the same as region 0
        {{2, 3, 1, 0}, {3, 0, 0, 1}},   // io, then any
        {{4, 4, 1, 0}, {6, 5, 1, 0}},   // a class not loaded yet, then exception
        {{8, 1, 1, 2}},                 // arithmetic only
    };
    std::vector<compiledCatchFrameTbl> catchers(16);
    std::vector<compiledCatchFrame> frames(regions.size());
    size_t c = 0;
    for (size_t r = 0; r < regions.size(); r++) {
        if (regions[r].empty()) {
            frames[r].n_catcher = CCF_SAME_AS_PREVIOUS;
            continue;
        }
        frames[r].n_catcher = (uint32_t)regions[r].size();
        frames[r].entry_top = &catchers[c];
        for (const Catcher &k : regions[r]) {
            catchers[c].handler.cf_jit_index = k.index;
            catchers[c].cp = cp;
            catchers[c].cpx = k.cpx;
            catchers[c].use_object = k.use_object;
            catchers[c].n_sync = k.n_sync;
            c++;
        }
    }
    std::vector<CatchFrameJIT> table(regions.size());
    table[0].compiled_CatchFrame = frames.data();
    struct Case {
        int32_t region;
        ClassClass *thrown;
        int32_t length;
        int32_t want, use_object, n_sync;
    } cases[] = {
        {0, &arith_c, 0, 5, 1, 0},
        {0, &npe_c, 0, 7, 1, 0},        // arithmetic never catches it, runtime always does
        {0, &runtime_c, 0, -1, -1, -1}, // arithmetic catches some runtime exceptions only
        {1, &arith_c, 0, 5, 1, 0},      // the list of its predecessor
        {2, &arith_c, 0, 3, 0, 1},      // the catch-all with its own flags
        {3, &arith_c, 0, -1, -1, -1},   // a catcher before it is not resolved
        {4, &io_c, 0, -1, -1, -1},      // nothing catches it
        {4, &arith_c, 5, 8, 1, 2},
        {4, &arith_c, 4, -1, -1, -1},   // beyond the table
        {-1, &arith_c, 0, -1, -1, -1},  // outside every try region
    };
    for (const Case &k : cases) {
        int32_t use_object = -1, n_sync = -1;
        EXPECT_EQ(testCatcher(ee, k.region, table.data(), k.length, k.thrown, &use_object, &n_sync), k.want)
            << "region " << k.region;
        EXPECT_EQ(use_object, k.use_object) << "region " << k.region;
        EXPECT_EQ(n_sync, k.n_sync) << "region " << k.region;
    }
}

}  // namespace

namespace {

extern "C" __attribute__((visibility("hidden"))) void jit_interface_lookup(void);

// The unwinding of frames without registration records, switched on for one test.
struct DefaultUnwinding {
    int saved = jit_unwind_stack;
    DefaultUnwinding() { jit_unwind_stack = 1; }
    ~DefaultUnwinding() { jit_unwind_stack = saved; }
};

uint32_t unwound_handler_esp, unwound_body_esp;
HObject *unwound_object;

}  // namespace

// Without registration records: interpreted -> compiled top (values in the four callee-saved
// registers) -> compiled outer (one try region, a catch-all handler) -> compiled mid (changes
// every callee-saved register) -> compiled thrower, which raises by four paths: a helper that
// throws from C without saying where its compiled caller is (an interface call on null), a
// throw stub, a divide fault, and an interpreted callee's exception coming back through the
// gate. A call inside the region reaches the handler with the body's stack pointer and the
// exception object; top finds its registers as they were. A call outside the region leaves
// the exception to the interpreter.
TEST(Frames, WithoutRegistrationRecordsHandlersAreFoundByTheirCodeRanges)
{
    ExecEnv *ee = rt_setup();
    DefaultUnwinding unwinding;
    lumora_do_execute_java_method_vararg = execute_vararg;
    Interp in(ee);
    Method interp("i_fails", "(I)I");
    interp.mb.member.access = ACC_STATIC;
    Gate g(&interp.mb);
    interpreted[&interp.mb] = [](ExecEnv *e, const uint32_t *) -> int64_t {
        lumora_SignalError(e, "java/lang/IllegalStateException", "from the interpreter");
        return 0;
    };

    // thrower(kind): 0 helper from C, 1 throw stub, 2 divide fault, 3 interpreted callee.
    Method thrower("thrower", "(I)I");
    thrower.tables = true;
    thrower.emit(0, [&](INSTATTR *a) {
        _gen_push_imm(a, 77);   // a word of its own below the frame
        struct Way {
            int kind;
            std::function<void(INSTATTR *)> raise;
        } ways[] = {
            {0, [](INSTATTR *x) {
                 _gen_push_imm(x, 0x1234);   // the interface method: never looked at
                 _gen_push_imm(x, 0);        // a null receiver
                 _gen_call_(x, reinterpret_cast<CODEPTR>(jit_interface_lookup), x->mb);
                 _gen_ARITHMETIC_xgr_i4(x, gen_add, ESP, 8, 4);
             }},
            {1, [](INSTATTR *x) {
                 _gen_push_imm(x, 0);
                 _gen_push_imm(x, (int32_t)EXCEPTION_NULL_POINTER);
                 _gen_call_(x, reinterpret_cast<CODEPTR>(jit_throw_stub), x->mb);
                 _gen_ARITHMETIC_xgr_i4(x, gen_add, ESP, 8, 4);
             }},
            {2, [](INSTATTR *x) {
                 _gen_move_gr_i4(x, ECX, 0);
                 _gen_move_gr_i4(x, EAX, 5);
                 _gen_cdq(x);
                 _gen_div_gr(x, ECX);
             }},
            {3, [&](INSTATTR *x) { emit_call(x, &interp.mb, {push_imm(9)}); }},
        };
        for (auto &w : ways) {
            _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EAX, w.kind, 4);
            emit_bytes(a, {0x0F, 0x85});   // jne to the next way
            CODEPTR field = a->ccp;
            emit_dword(a, 0);
            CODEPTR from = a->ccp;
            int16_t sp = a->md->current_sp_offset;
            w.raise(a);
            a->md->current_sp_offset = sp;
            int32_t rel = (int32_t)(a->ccp - from);
            memcpy(field, &rel, 4);
        }
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4, 4);
        _gen_move_gr_i4(a, EAX, 1);
        gen_method_ireturn(a, EAX);
    });

    // mid(kind): every callee-saved register changed, two words pushed, thrower called.
    Method mid("mid", "(I)I");
    mid.tables = true;
    mid.emit(reg_bit[EBX] | reg_bit[ESI] | reg_bit[EDI] | reg_bit[EBP], [&](INSTATTR *a) {
        for (int r : {EBX, ESI, EDI, EBP})
            _gen_move_gr_i4(a, r, (int32_t)0xBAD0000 + r);
        _gen_push_imm(a, 1);   // a word of its own, then the argument
        emit_call(a, &thrower.mb, {[](INSTATTR *x) { _gen_push(x, EAX); }});
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4, 4);
        gen_method_ireturn(a, EAX);
    });

    // outer(kind, outside): mid called inside its try region, or outside it when `outside`.
    Method outer("outer", "(II)I");
    outer.tables = true;
    outer.minfo.n_exception_handler_entry = 1;
    CODEPTR region_start = nullptr, region_end = nullptr, handler = nullptr;
    int16_t body = 0;
    outer.emit(0, [&](INSTATTR *a) {
        body = a->md->current_sp_offset;
        _gen_move_mem_gr(a, 0, 0, 0, (int32_t)(uintptr_t)&unwound_body_esp, ESP, 4, no_override);
        _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EDX, 0, 4);
        emit_bytes(a, {0x75});   // jne to the call outside
        CODEPTR over = a->ccp++;
        CODEPTR from = a->ccp;
        region_start = a->ccp;
        emit_call(a, &mid.mb, {[](INSTATTR *x) { _gen_push(x, EAX); }});
        region_end = a->ccp;
        gen_method_ireturn(a, EAX);
        *over = (uint8_t)(a->ccp - from);
        emit_call(a, &mid.mb, {[](INSTATTR *x) { _gen_push(x, EAX); }});
        gen_method_ireturn(a, EAX);
        a->md->current_sp_offset = body;
        handler = a->ccp;
        _gen_move_mem_gr(a, 0, 0, 0, (int32_t)(uintptr_t)&unwound_object, EAX, 4, no_override);
        _gen_move_mem_gr(a, 0, 0, 0, (int32_t)(uintptr_t)&unwound_handler_esp, ESP, 4, no_override);
        _gen_move_gr_i4(a, EAX, 100);
        gen_method_ireturn(a, EAX);
    });
    outer.cc.cc_md.init_spo = body;
    // The catch tables: the region header with one region, then one catch frame, catch-all.
    struct {
        compiledCatchRegion h;
        compiledCatchRegionTbl r;
        compiledCatchFrame f;
    } tables{};
    compiledCatchFrameTbl catcher{};
    cp_item_type cp[2] = {};
    tables.h.n_region = 1;
    tables.h.region_top = &tables.r;
    tables.r = {0, region_start, region_end};
    tables.f = {1, &catcher};
    catcher.handler.code_ptr = handler;
    catcher.cp = cp;
    catcher.use_object = 1;
    CatchFrame vm_table[1] = {};
    vm_table[0].compiled_CatchFrame = &tables;
    outer.mb.exception_table = vm_table;
    outer.mb.exception_table_length = 1;

    // top(kind, outside): keeps values in the callee-saved registers across the call.
    Method top("top", "(II)I");
    top.tables = true;
    top.emit(reg_bit[EBX] | reg_bit[ESI] | reg_bit[EDI] | reg_bit[EBP], [&](INSTATTR *a) {
        _gen_move_gr_i4(a, EBX, 1000000);
        _gen_move_gr_i4(a, ESI, 20000);
        _gen_move_gr_i4(a, EDI, 300);
        _gen_move_gr_i4(a, EBP, 4);
        emit_call(a, &outer.mb, {[](INSTATTR *x) { _gen_push(x, EAX); }, [](INSTATTR *x) { _gen_push(x, EDX); }});
        for (int r : {EBX, ESI, EDI, EBP})
            _gen_ARITHMETIC_xgr_xgr(a, gen_add, EAX, r, 4);
        gen_method_ireturn(a, EAX);
    });

    struct Case {
        uint32_t kind;
        const char *name;
    } cases[] = {
        {0, "java/lang/NullPointerException"},
        {1, "java/lang/NullPointerException"},
        {2, "java/lang/ArithmeticException"},
        {3, "java/lang/IllegalStateException"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        unwound_object = nullptr;
        unwound_handler_esp = 0;
        int64_t r = 0;
        ASSERT_TRUE(in.invoke(&top.mb, {c.kind, 0}, &r)) << (pending_exception() ? pending_exception()->name + " " + pending_exception()->detail : std::string("none"));
        EXPECT_EQ((int32_t)r, 100 + 1020304) << "the handler's result and top's registers";
        EXPECT_EQ(pending_exception(), nullptr);
        ASSERT_NE(unwound_object, nullptr);
        EXPECT_EQ(reinterpret_cast<FakeException *>(unwound_object)->name, c.name);
        EXPECT_EQ(unwound_handler_esp, unwound_body_esp);
        EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);

        unwound_object = nullptr;
        EXPECT_FALSE(in.invoke(&top.mb, {c.kind, 1}, &r)) << "outside the region";
        ASSERT_NE(pending_exception(), nullptr);
        EXPECT_EQ(pending_exception()->name, c.name);
        EXPECT_EQ(unwound_object, nullptr);
        EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
        clear_exception();
    }
}

// ---- precompiled bodies that replace compiled code ----

namespace {

// The class java/util/Random as the installer sees it: its seed lies at an offset of the
// virtual machine's choosing (here behind another field).
struct RandomClass {
    ClassClass cb{};
    FieldBlock fields[3]{};
    Method next{"next", "(I)I", ACC_PROTECTED};
    RandomClass()
    {
        cb.name = const_cast<char *>("java/util/Random");
        const char *names[3] = {"seedUniquifier", "nextNextGaussian", "seed"};
        const char *sigs[3] = {"J", "D", "J"};
        const uint16_t access[3] = {ACC_STATIC, 0, 0};
        const uint32_t offsets[3] = {0, 0, 16};
        for (int i = 0; i < 3; i++) {
            fields[i].clazz = &cb;
            fields[i].name = const_cast<char *>(names[i]);
            fields[i].signature = const_cast<char *>(sigs[i]);
            fields[i].access = access[i];
            fields[i].offset = offsets[i];
        }
        cb.fields = fields;
        cb.fields_count = 3;
        next.mb.member.clazz = &cb;
    }
    ~RandomClass()
    {
        committed_code *cc = installed();
        if (cc != nullptr) {
            deregister_committed_code(&cc, 1);
            jit_code_mem_free_method(cc);
        }
    }
    committed_code *installed()
    {
        void *entry = next.mb.xe.jit_data.CompiledCode;
        return entry != nullptr ? search_committed_code0(entry) : nullptr;
    }
};

// A receiver: header words, 16 bytes of other fields, the seed.
struct RandomObject {
    uint32_t words[12]{};
    void set_seed(uint64_t s) { memcpy(&words[6], &s, 8); }
    uint64_t seed() const
    {
        uint64_t s;
        memcpy(&s, &words[6], 8);
        return s;
    }
};

int32_t model_next(uint64_t *seed, int32_t bits)
{
    *seed = (*seed * 0x5DEECE66DULL + 0xBULL) & ((1ULL << 48) - 1);
    return (int32_t)(uint32_t)(*seed >> ((48 - bits) & 63));
}

struct SavedGlobals {
    int processors = lumora_processor_num;
    uint32_t jvmpi = jit_jvmpi_internal_flags;
    jvmpi_info_t *(*info)(void) = lumora_jvmpi_info;
    void (*event)(int, ...) = lumora_jvmpi_generic_event;
    ~SavedGlobals()
    {
        lumora_processor_num = processors;
        jit_jvmpi_internal_flags = jvmpi;
        lumora_jvmpi_info = info;
        lumora_jvmpi_generic_event = event;
    }
};

// ESP's depth in words after each instruction of a disassembled body, from the body's top.
int32_t depth_change(const std::string &text)
{
    if (text.rfind("push ", 0) == 0)
        return -1;
    if (text.rfind("pop ", 0) == 0)
        return 1;
    if (text == "add esp,0x8")
        return 2;
    return 0;
}

}  // namespace

// The body of Random.next installed for one and for several processors: the compare-and-exchange
// of the seed is locked only on a multiprocessor, the seed's offset is the class's; the body runs
// the generator's step for every bit count (the shift taken mod 64) from the interpreter and from
// compiled code, and is the method's registered committed code.
TEST(Replaced, RandomNextBodyIsInstalledAndRunsTheGeneratorStep)
{
    ExecEnv *ee = rt_setup();
    SavedGlobals saved;
    jit_jvmpi_internal_flags = 0;
    for (int processors : {1, 2, 8}) {
        SCOPED_TRACE(testing::Message() << processors << " processors");
        lumora_processor_num = processors;
        RandomClass rc;
        MethodBlock *mb = &rc.next.mb;
        _lumora_java_util_Random_next_I_2_init(mb);
        ASSERT_TRUE(mb->member.access & ACC_MACHINE_COMPILED);
        EXPECT_TRUE(mb->xe.jit_data.CompiledCodeFlags & CCF_BUILTIN);
        EXPECT_EQ(mb->invoker, jit_invokeCompiledEntryMethod);
        committed_code *cc = rc.installed();
        ASSERT_NE(cc, nullptr);
        EXPECT_EQ(cc->mb, mb);
        uint8_t *entry = static_cast<uint8_t *>(mb->xe.jit_data.CompiledCode);
        EXPECT_EQ(jit_interpreter_entry(entry), cc->start) << "the glue at the body's top";
        EXPECT_TRUE(jit_PCinCompiledCode(cc->start, mb));
        EXPECT_TRUE(jit_PCinCompiledCode(entry, mb));
        EXPECT_TRUE(jit_PCinCompiledCode(cc->end - 1, mb));
        EXPECT_FALSE(jit_PCinCompiledCode(cc->end + 64, mb));
        EXPECT_EQ(search_committed_code(entry + 5), mb);

        // objdump: the seed's field at 8 + 16 in both loads and the exchange.
        auto lines = enc_test::objdump(cc->start, (size_t)(cc->end - cc->start));
        std::string exchange;
        int seed_refs = 0;
        for (auto &l : lines) {
            if (l.text.find("cmpxchg8b") != std::string::npos)
                exchange = l.text;
            if (l.text.find("[esi+0x18]") != std::string::npos || l.text.find("[esi+0x1c]") != std::string::npos)
                seed_refs++;
        }
        EXPECT_EQ(exchange, processors > 1 ? "lock cmpxchg8b QWORD PTR [esi+0x18]" : "cmpxchg8b QWORD PTR ds:[esi+0x18]");
        EXPECT_EQ(seed_refs, 3) << "two loads and the exchange address the seed";
        EXPECT_EQ(lines.back().text, "ret");

        // The frame walker's table against the instructions: before each instruction the table
        // gives ESP's depth from the entry (a fault there stores the instruction's address + 1).
        uint32_t stack[16];
        uint32_t *csp = stack + 8;
        int32_t depth = 0;
        for (auto &l : lines) {
            SCOPED_TRACE(l.text);
            EXPECT_EQ(jit_compiled_frame_entry(cc, cc->start + l.offset + 1, csp), csp - depth);
            depth += depth_change(l.text);
        }
        EXPECT_EQ(depth, 0);

        struct Case {
            uint64_t seed;
            int32_t bits;
        } cases[] = {
            {0, 32}, {1, 31}, {0xFFFFFFFFFFFFULL, 32}, {0x5DEECE66DULL, 1}, {0x123456789ABCULL, 0},
            {0x800000000000ULL, 48}, {0x7FFFFFFFFFFFULL, 49}, {42, 64}, {0xDEADBEEF, -16}, {77, 100},
            {0xFFFFFFFFULL, (int32_t)0x80000000}, {0x100000000ULL, 17},
        };
        Interp in(ee);
        Method main_m("main", "()V");
        in.frame.mb = &main_m.mb;
        Method caller("caller", "(II)I");   // the object's address and bits, passed on
        caller.emit(0, [&](INSTATTR *a) {
            emit_call(a, mb, {[](INSTATTR *x) { _gen_push(x, EAX); }, [](INSTATTR *x) { _gen_push(x, EDX); }});
            gen_method_ireturn(a, EAX);
        });
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.seed << " bits " << std::dec << c.bits);
            uint64_t want_seed = c.seed;
            int32_t want = model_next(&want_seed, c.bits);
            RandomObject o;
            o.set_seed(c.seed);
            int64_t r = 0;
            ASSERT_TRUE(in.invoke(mb, {(uint32_t)(uintptr_t)&o, (uint32_t)c.bits}, &r));
            EXPECT_EQ((int32_t)r, want) << "called by the interpreter";
            EXPECT_EQ(o.seed(), want_seed);
            ASSERT_TRUE(in.invoke(&caller.mb, {(uint32_t)(uintptr_t)&o, (uint32_t)c.bits}, &r));
            EXPECT_EQ((int32_t)r, model_next(&want_seed, c.bits)) << "called by compiled code";
            EXPECT_EQ(o.seed(), want_seed);
            EXPECT_EQ(o.words[5], 0u) << "the neighbours of the seed untouched";
            EXPECT_EQ(o.words[8], 0u);
        }
        EXPECT_EQ(EE2JITEE(ee)->last_frame, nullptr);
    }
}

// A class whose seed is not a long field of its own gets no body: the method stays as it was.
TEST(Replaced, NoBodyForAClassWithoutALongSeed)
{
    rt_setup();
    SavedGlobals saved;
    lumora_processor_num = 4;
    for (const char *sig : {"Ljava/util/concurrent/atomic/AtomicLong;", "I"}) {
        RandomClass rc;
        rc.fields[2].signature = const_cast<char *>(sig);
        _lumora_java_util_Random_next_I_2_init(&rc.next.mb);
        EXPECT_FALSE(rc.next.mb.member.access & ACC_MACHINE_COMPILED) << sig;
        EXPECT_EQ(rc.next.mb.xe.jit_data.CompiledCode, nullptr);
    }
}

namespace {

struct ProfilerReport {
    int type;
    MethodBlock *mb;
    HObject *obj;
    int value;
    std::string frames;
};
std::vector<ProfilerReport> reports;
jvmpi_info_t profiler_state;
jvmpi_info_t *profiler_info(void) { return &profiler_state; }
void profiler_event(int type, ...)
{
    va_list ap;
    va_start(ap, type);
    ProfilerReport r;
    r.type = type;
    r.mb = va_arg(ap, MethodBlock *);
    r.obj = va_arg(ap, HObject *);
    r.value = va_arg(ap, int);
    va_end(ap);
    r.frames = walk(lumora_EE());
    reports.push_back(r);
}

}  // namespace

// With the profiler asking for reports of precompiled bodies, the profiled body is installed:
// its entry is reported (event 2009 or 2010 by the profiler's flags, none without them) with a
// stack walk that finds the body and its compiled and interpreted callers; the result is the
// plain body's.
TEST(Replaced, ProfiledBodyReportsItsEntryWithItsFrames)
{
    ExecEnv *ee = rt_setup();
    SavedGlobals saved;
    lumora_processor_num = 2;
    jit_jvmpi_internal_flags = 8;
    lumora_jvmpi_info = profiler_info;
    lumora_jvmpi_generic_event = profiler_event;
    static lineno caller_lines[] = {{0, 40}, {3, 41}};
    struct Case {
        uint32_t varden_flags;
        int type;
    } cases[] = {{1u << 9, 2009}, {1u << 10, 2010}, {(1u << 9) | (1u << 10), 2009}, {0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        profiler_state.varden_flags = c.varden_flags;
        reports.clear();
        RandomClass rc;
        MethodBlock *mb = &rc.next.mb;
        _lumora_java_util_Random_next_I_2_init(mb);
        ASSERT_TRUE(mb->member.access & ACC_MACHINE_COMPILED);
        committed_code *cc = rc.installed();
        ASSERT_NE(cc, nullptr);
        auto lines = enc_test::objdump(cc->start, (size_t)(cc->end - cc->start));
        int32_t depth = 0;
        bool calls = false;
        uint32_t stack[16];
        uint32_t *csp = stack + 8;
        for (auto &l : lines) {
            EXPECT_EQ(jit_compiled_frame_entry(cc, cc->start + l.offset + 1, csp), csp - depth) << l.text;
            depth += depth_change(l.text);
            calls |= l.text == "call ecx";
        }
        EXPECT_TRUE(calls);

        Interp in(ee);
        Method main_m("main", "()V");
        in.frame.mb = &main_m.mb;
        Method caller("caller", "(II)I");
        caller.tables = true;
        caller.mb.line_number_table = caller_lines;
        caller.mb.line_number_table_length = 2;
        caller.emit(reg_bit[EBX], [&](INSTATTR *a) {
            _gen_push_imm(a, 0x5A5A);   // a word of the caller's own below the arguments
            register_bytecode_position(a, 3, a->ccp);
            emit_call(a, mb, {[](INSTATTR *x) { _gen_push(x, EAX); }, [](INSTATTR *x) { _gen_push(x, EDX); }});
            _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4, 4);
            gen_method_ireturn(a, EAX);
        });
        RandomObject o;
        o.set_seed(99);
        uint64_t want_seed = 99;
        int64_t r = 0;
        ASSERT_TRUE(in.invoke(&caller.mb, {(uint32_t)(uintptr_t)&o, 32u}, &r));
        EXPECT_EQ((int32_t)r, model_next(&want_seed, 32));
        ASSERT_TRUE(in.invoke(mb, {(uint32_t)(uintptr_t)&o, 7u}, &r));
        EXPECT_EQ((int32_t)r, model_next(&want_seed, 7));
        EXPECT_EQ(o.seed(), want_seed);
        if (c.type == 0) {
            EXPECT_TRUE(reports.empty());
        } else {
            ASSERT_EQ(reports.size(), 2u);
            for (auto &rep : reports) {
                EXPECT_EQ(rep.type, c.type);
                EXPECT_EQ(rep.mb, mb);
                EXPECT_EQ(rep.obj, reinterpret_cast<HObject *>(&o));
                EXPECT_EQ(rep.value, 2);
            }
            EXPECT_EQ(reports[0].frames, "next*:-1 caller*:41 main");
            EXPECT_EQ(reports[1].frames, "next*:-1 main");
        }
        EXPECT_EQ(EE2JITEE(ee)->last_frame, nullptr);
    }
}

// Setting up the methods of java/util/Random when the class is linked: next(I)I gets its body
// on a multiprocessor of type 3 or higher unless NBUILTIN is in force; otherwise, and when the
// body does not fit the class, it is set up like every other method (its gate as its entry).
TEST(Replaced, LinkingTheClassInstallsTheBodyOrSetsTheMethodUp)
{
    ExecEnv *ee = rt_setup();
    SavedGlobals saved;
    jit_jvmpi_internal_flags = 0;
    int type = lumora_processor_type;
    struct Case {
        int processors, type;
        const char *seed_sig;
        const char *options;
        bool body;
    } cases[] = {
        {4, 4, "J", "", true},
        {2, 3, "J", "", true},
        {4, 2, "J", "", false},
        {1, 4, "J", "", false},
        {4, 4, "J", "NBUILTIN", false},
        {4, 4, "J", "NBUILTIN{none}{none}", true},
        {4, 4, "Ljava/util/concurrent/atomic/AtomicLong;", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.processors << " processors, type " << c.type << ", seed " << c.seed_sig
                                        << ", " << c.options);
        lumora_processor_num = c.processors;
        lumora_processor_type = c.type;
        setCompileOptions(c.options);
        RandomClass rc;
        rc.fields[2].signature = const_cast<char *>(c.seed_sig);
        MethodBlock methods[2]{};
        methods[0] = rc.next.mb;
        methods[1].member.clazz = &rc.cb;
        methods[1].member.name = const_cast<char *>("nextInt");
        methods[1].member.signature = const_cast<char *>("()I");
        methods[1].args_size = 1;
        rc.cb.methods = methods;
        rc.cb.methods_count = 2;
        ASSERT_TRUE(jit_setup_methods(&rc.cb, ee));
        MethodBlock *next = &methods[0];
        void *entry = next->xe.jit_data.CompiledCode;
        ASSERT_NE(entry, nullptr) << "every method has an entry for compiled callers";
        EXPECT_EQ(methods[1].xe.jit_data.CompiledCode, jit_gate_entry(&methods[1]));
        committed_code *cc = search_committed_code0(entry);
        if (c.body) {
            EXPECT_TRUE(next->member.access & ACC_MACHINE_COMPILED);
            EXPECT_EQ(next->xe.jit_data.CompiledCodeFlags & (CCF_BUILTIN | CCF_REPLACED), CCF_BUILTIN | CCF_REPLACED);
            ASSERT_NE(cc, nullptr);
            EXPECT_EQ(cc->mb, next);
            deregister_committed_code(&cc, 1);
            jit_code_mem_free_method(cc);
        } else {
            EXPECT_FALSE(next->member.access & ACC_MACHINE_COMPILED);
            EXPECT_EQ(next->xe.jit_data.CompiledCodeFlags & CCF_BUILTIN, 0u);
            EXPECT_EQ(entry, jit_gate_entry(next));
            EXPECT_EQ(cc, nullptr);
        }
        rc.next.mb.xe.jit_data.CompiledCode = nullptr;   // the copy was set up, not the fixture's
    }
    setCompileOptions("");
    lumora_processor_type = type;
}

// Threads running at once draw from one generator through the locked body: together they take
// the values of the generator's sequence, each exactly once, each thread's in the sequence's
// order, and the seed ends where the sequence does.
TEST(Replaced, ThreadsSharingOneGeneratorTakeEachStepOnce)
{
    rt_setup();
    SavedGlobals saved;
    jit_jvmpi_internal_flags = 0;
    lumora_processor_num = 4;
    RandomClass rc;
    MethodBlock *mb = &rc.next.mb;
    _lumora_java_util_Random_next_I_2_init(mb);
    ASSERT_TRUE(mb->member.access & ACC_MACHINE_COMPILED);
    void *glue = jit_interpreter_entry(mb->xe.jit_data.CompiledCode);
    constexpr int kThreads = 4, kEach = 4000;
    RandomObject o;
    o.set_seed(2024);
    struct Worker {
        void *glue;
        RandomObject *o;
        std::vector<int32_t> got;
    };
    std::vector<Worker> workers(kThreads, Worker{glue, &o, {}});
    std::vector<pthread_t> ids(kThreads);
    for (int t = 0; t < kThreads; t++) {
        pthread_create(
            &ids[t], nullptr,
            [](void *p) -> void * {
                auto *w = static_cast<Worker *>(p);
                for (int i = 0; i < kEach; i++) {
                    // The receiver and bits in their slots; the glue loads EAX and EDX.
                    uint32_t args[2] = {(uint32_t)(uintptr_t)w->o, 32u};
                    w->got.push_back((int32_t)jit_call_compiled(w->glue, args, 2, 0, nullptr));
                }
                return nullptr;
            },
            &workers[t]);
    }
    for (pthread_t id : ids)
        pthread_join(id, nullptr);
    uint64_t seed = 2024;
    std::vector<int32_t> sequence;
    for (int i = 0; i < kThreads * kEach; i++)
        sequence.push_back(model_next(&seed, 32));
    EXPECT_EQ(o.seed(), seed);
    std::vector<int32_t> all;
    for (auto &w : workers) {
        // A subsequence of the generator's sequence (the earliest match is as good as any).
        size_t k = 0;
        for (int32_t v : w.got) {
            while (k < sequence.size() && sequence[k] != v)
                k++;
            ASSERT_LT(k, sequence.size()) << "value " << v << " out of the sequence's order";
            k++;
        }
        all.insert(all.end(), w.got.begin(), w.got.end());
    }
    std::vector<int32_t> want = sequence;
    std::sort(all.begin(), all.end());
    std::sort(want.begin(), want.end());
    EXPECT_TRUE(all == want) << "each value of the sequence taken once";
}
