// Blocks entered otherwise than by a jump: exception handlers (reached through the frame's
// registration record when a division by zero faults inside a try region) and subroutines
// (jsr/ret). Methods in quadruple form go through the emission driver, are registered as
// compiled code and are called by the interpreter's invoker.
#include "quad_method.h"

using namespace qm_test;

namespace {

// int m(int a, int b, int mode) {
//   int q = 7;
//   try {                                      // outer: catches `outer_cpx` in B6
//     try { q = a / b; }                       // inner: catches everything in B3
//     catch (Throwable e) { q = 11; }
//     q = q + b / (a - 1);
//   } catch (ArithmeticException e) { if (mode == 0) return q + 100; return (int) e; }
//   return q;
// }
std::unique_ptr<QuadMethod> nested_try(int outer_cpx)
{
    auto m = std::make_unique<QuadMethod>(3, 6, 8);
    m->quad(1, OPC_IMOVE, 0, local(3), konst(7), none());
    m->edges(1, {2});
    m->quad(2, OPC_IOP2, OPB_DIV, local(3), local(0), local(1));   // inner region
    m->edges(2, {4});
    m->quad(3, OPC_OBJECTLINK, 0, local(4), none(), none());      // inner handler, in the outer region
    m->quad(3, OPC_IMOVE, 0, local(3), konst(11), none());
    m->edges(3, {4});
    m->quad(4, OPC_IOP2, OPB_SUB, local(5), local(0), konst(1));   // outer region
    m->quad(4, OPC_IOP2, OPB_DIV, local(5), local(1), local(5));
    m->quad(4, OPC_IOP2, OPB_ADD, local(3), local(3), local(5));
    m->edges(4, {5});
    m->quad(5, OPC_IRETURN, 0, none(), local(3), none());
    m->quad(6, OPC_OBJECTLINK, 0, local(4), none(), none());      // outer handler
    m->quad(6, OPC_ICMP1, JMP_EQ, none(), local(2), none(), 8);
    m->edges(6, {7, 8});
    m->quad(7, OPC_IRETURN, 0, none(), local(4), none());
    m->quad(8, OPC_IOP2, OPB_ADD, local(3), local(3), konst(100));
    m->quad(8, OPC_IRETURN, 0, none(), local(3), none());
    m->entries = {{2, 3, 3, 0}, {2, 5, 6, outer_cpx}};
    return m;
}

}  // namespace

// The unwinding for one test: by the code ranges of the try regions (1, the default) or
// through the frames' registration records (0).
struct Unwinding {
    int saved = jit_unwind_stack;
    explicit Unwinding(int v) { jit_unwind_stack = v; }
    ~Unwinding() { jit_unwind_stack = saved; }
};

// Exceptions of divisions inside nested try regions land in the compiled handlers: with the
// object linked to the handler's local, the locals written in the region visible, the try
// region of a handler that lies inside another region in force, and without a matching
// catcher the exception leaves the method for its interpreted caller. Under both unwindings.
TEST(Entries, DivisionFaultsReachTheHandlersOfTheirTryRegions)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    lumora_is_instance_of = catch_instance;
    for (int unwind : {0, 1})
    for (int outer_cpx : {1, 2}) {
        Unwinding u(unwind);
        SCOPED_TRACE(unwind ? "by code ranges" : "through registration records");
        SCOPED_TRACE(outer_cpx == 1 ? "outer catches ArithmeticException" : "outer catches another class");
        std::unique_ptr<QuadMethod> m = nested_try(outer_cpx);
        ASSERT_TRUE(m->install()) << m->given_up;
        // the handlers' catch tables point at the handler blocks' code
        auto *frames = static_cast<compiledCatchFrame *>(m->minfo.compiled_catch_frame);
        ASSERT_NE(frames, nullptr);
        EXPECT_EQ(m->vm_table[0].compiled_CatchFrame, m->cf_jit[0].compiled_CatchFrame);
        if (unwind) {
            // The tables start with the code ranges: the inner region (B2), then the outer one
            // (the inner handler B3 and B4 in one range), inside the method's code.
            auto *h = static_cast<compiledCatchRegion *>(m->vm_table[0].compiled_CatchFrame);
            ASSERT_EQ(h->region_top, reinterpret_cast<compiledCatchRegionTbl *>(h + 1));
            std::vector<uint32_t> order;
            for (uint32_t i = 0; i < h->n_region; i++) {
                const compiledCatchRegionTbl &r = h->region_top[i];
                EXPECT_LT(r.start, r.end);
                EXPECT_GE(static_cast<CODEPTR>(r.start), gen_last_emitted.code_start);
                EXPECT_LE(static_cast<CODEPTR>(r.end), gen_last_emitted.code_end);
                order.push_back(r.try_no);
            }
            EXPECT_EQ(order, (std::vector<uint32_t>{0, 1}));
            EXPECT_EQ(reinterpret_cast<compiledCatchFrame *>(h->region_top + h->n_region), frames);
        }
        struct Case {
            int32_t a, b, mode;
            int32_t result;   // when no exception leaves and the handler does not return the object
            bool object;      // the outer handler returns the caught object
            bool leaves;      // the exception leaves the method
        } cases[] = {
            {20, 3, 0, wrap_add(20 / 3, 3 / 19), false, false},
            {-7, 2, 1, wrap_add(-7 / 2, 2 / -8), false, false},
            {INT_MIN, -1, 0, wrap_add(wrap_div(INT_MIN, -1), -1 / INT_MAX), false, false},
            {5, 0, 0, 11, false, false},                 // inner handler, then 0 / 4
            {1, 0, 0, 111, false, outer_cpx != 1},       // inner handler, then 0 / 0 in the outer region
            {1, 0, 1, 0, true, outer_cpx != 1},
            {1, 4, 0, 1 / 4 + 100, false, outer_cpx != 1},   // q = 0 written in the inner region
            {1, -9, 1, 0, true, outer_cpx != 1},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.mode);
            int32_t r = 0;
            bool_t ok = in.invoke(&m->mb, {static_cast<uint32_t>(c.a), static_cast<uint32_t>(c.b),
                                           static_cast<uint32_t>(c.mode)}, &r);
            EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
            if (c.leaves) {
                EXPECT_FALSE(ok);
                ASSERT_NE(pending_exception(), nullptr);
                EXPECT_EQ(pending_exception()->name, "java/lang/ArithmeticException");
                clear_exception();
                continue;
            }
            ASSERT_TRUE(ok);
            EXPECT_EQ(pending_exception(), nullptr);
            if (!c.object) {
                EXPECT_EQ(r, c.result);
                continue;
            }
            auto *e = reinterpret_cast<FakeException *>(static_cast<uintptr_t>(static_cast<uint32_t>(r)));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->name, "java/lang/ArithmeticException");
            EXPECT_EQ(e->detail, "/ by zero");
        }
    }
}

// The frame of a method with handlers: the registration record in the prolog, the try-region
// word stored where regions change, the dispatch stub (three moves and a jump) before the
// trailer; the record's handler slot holds the stub's jump.
TEST(Entries, TryRegionWordsAndTheDispatchStubDisassemble)
{
    rt_setup();
    std::unique_ptr<QuadMethod> m = nested_try(1);
    ASSERT_TRUE(m->install()) << m->given_up;
    std::string d;
    for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
        d += l.text + "\n";
    // the try-region word: region 1 stored at the inner handler's head and the outer region's
    // start (regions 0 and -1 look like the prolog's stores)
    size_t first = d.find("],0x1\n");
    ASSERT_NE(first, std::string::npos) << d;
    EXPECT_NE(d.find("],0x1\n", first + 1), std::string::npos) << d;
    uint32_t n_try = 2, ccw = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m->cc));
    char want[96];
    std::snprintf(want, sizeof want, "mov eax,0x0\nmov eax,0x%x\nmov eax,0x%x\njmp", n_try, ccw);
    EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
    EXPECT_EQ(d.find("0xcafebabe"), std::string::npos) << d;
}

// Subroutines: jsr leaves its return address in a local and jumps; the body (two blocks,
// emitted from the subroutine's own list) returns through that local, to two different
// return points.
TEST(Entries, SubroutinesReturnToEachCallSite)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    // int m(int a, int b) { r = b; S(); r = r + 5; S(); return r; }
    // S: { ret = l3; r = r * 3 + a; if (r < 0) r = -r; return to ret }
    QuadMethod m(2, 5, 6);
    m.quad(1, OPC_IMOVE, 0, local(2), local(1), none());
    m.quad(1, OPC_JSR, 0, local(3), none(), none(), 4);
    m.edges(1, {2});
    m.quad(2, OPC_IOP2, OPB_ADD, local(2), local(2), konst(5));
    m.quad(2, OPC_JSR, 0, local(3), none(), none(), 4);
    m.edges(2, {3});
    m.quad(3, OPC_IRETURN, 0, none(), local(2), none());
    m.quad(4, OPC_IMOVE, 0, local(4), local(3), none());
    m.quad(4, OPC_IOP2, OPB_MUL, local(2), local(2), konst(3));
    m.quad(4, OPC_IOP2, OPB_ADD, local(2), local(2), local(0));
    m.quad(4, OPC_ICMP1, JMP_GE, none(), local(2), none(), 6);
    m.edges(4, {5, 6});
    m.quad(5, OPC_IOP1, OPU_NEG, local(2), local(2), none());
    m.edges(5, {6});
    m.quad(6, OPC_OTHER | (OTHERS_OP_RET << 16), 0, none(), local(4), none());
    m.dfs = {0, 1, 2, 3, 7};
    m.sub_lists = {{4, 5, 6}};
    ASSERT_TRUE(m.install()) << m.given_up;
    auto model = [](int32_t a, int32_t b) {
        auto s = [a](int32_t r) {
            r = wrap_add(wrap_mul(r, 3), a);
            return r < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(r)) : r;
        };
        return s(wrap_add(s(b), 5));
    };
    for (int32_t a : {0, 1, -40, 1000, INT_MAX, INT_MIN})
        for (int32_t b : {0, 7, -3, -1000000, INT_MIN}) {
            int32_t r = 0;
            ASSERT_TRUE(in.invoke(&m.mb, {static_cast<uint32_t>(a), static_cast<uint32_t>(b)}, &r));
            EXPECT_EQ(r, model(a, b)) << a << " " << b;
        }
}

// A subroutine outside the try region of its call: the return point, still inside the region,
// stores the region again (or, by code ranges, lies in the region again), so that a fault after
// the return is caught by the region's handler.
TEST(Entries, TheTryRegionHoldsAgainAfterASubroutineReturns)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    lumora_is_instance_of = catch_instance;
    for (int unwind : {0, 1}) {
    Unwinding u(unwind);
    SCOPED_TRACE(unwind ? "by code ranges" : "through registration records");
    // int m(int a, int b) { try { q = 5; S(); return a / b; } catch (Throwable e) { return -7; } }
    QuadMethod m(2, 6, 4);
    m.quad(1, OPC_IMOVE, 0, local(2), konst(5), none());
    m.quad(1, OPC_JSR, 0, local(3), none(), none(), 4);
    m.edges(1, {2});
    m.quad(2, OPC_IOP2, OPB_DIV, local(2), local(0), local(1));
    m.quad(2, OPC_IRETURN, 0, none(), local(2), none());
    m.quad(3, OPC_OBJECTLINK, 0, local(4), none(), none());
    m.quad(3, OPC_IMOVE, 0, local(2), konst(-7), none());
    m.quad(3, OPC_IRETURN, 0, none(), local(2), none());
    m.quad(4, OPC_IMOVE, 0, local(5), local(3), none());
    m.quad(4, OPC_OTHER | (OTHERS_OP_RET << 16), 0, none(), local(5), none());
    m.dfs = {0, 1, 2, 3, 5};
    m.sub_lists = {{4}};
    m.entries = {{1, 3, 3, 0}};
    ASSERT_TRUE(m.install()) << m.given_up;
    for (int32_t b : {3, 0, -1}) {
        int32_t r = 0;
        ASSERT_TRUE(in.invoke(&m.mb, {100, static_cast<uint32_t>(b)}, &r)) << b;
        EXPECT_EQ(r, b == 0 ? -7 : 100 / b);
        EXPECT_EQ(pending_exception(), nullptr);
        EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
        clear_exception();
    }
    }
}

// The head of an innermost loop marked for alignment starts on a 16-byte boundary (padding
// counted in full by the size pass), and the loop runs as before.
TEST(Entries, AnInnermostLoopHeadIsAligned)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    // int m(int n) { int s = 0; int i = 0; while (i < n) { s = s + i * 3; i = i + 1; } return s; }
    for (bool aligned : {false, true}) {
        QuadMethod m(1, 4, 4);
        m.quad(1, OPC_IMOVE, 0, local(1), konst(0), none());
        m.quad(1, OPC_IMOVE, 0, local(2), konst(0), none());
        m.edges(1, {2});
        m.quad(2, OPC_ICMP2, JMP_GE, none(), local(2), local(0), 4);
        m.edges(2, {3, 4});
        m.quad(3, OPC_IOP2, OPB_MUL, local(3), local(2), konst(3));
        m.quad(3, OPC_IOP2, OPB_ADD, local(1), local(1), local(3));
        m.quad(3, OPC_IOP2, OPB_ADD, local(2), local(2), konst(1));
        m.quad(3, OPC_GOTO, 0, none(), none(), none(), 2);
        m.edges(3, {2});
        m.quad(4, OPC_IRETURN, 0, none(), local(1), none());
        if (aligned)
            m.table[2]->attr |= BBATTR_WITHIN_INNERMOST_LOOP | BBATTR_ALIGN_BLOCK;
        ASSERT_TRUE(m.install()) << m.given_up;
        for (int32_t n : {0, 1, 10, 1000}) {
            int32_t r = 0;
            ASSERT_TRUE(in.invoke(&m.mb, {static_cast<uint32_t>(n)}, &r));
            int32_t s = 0;
            for (int32_t i = 0; i < n; i++)
                s += i * 3;
            EXPECT_EQ(r, s) << n;
        }
        // the loop's jump back goes to the head
        std::vector<enc_test::DisasmLine> lines =
            enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body);
        uintptr_t head = 0;
        for (auto &l : lines) {
            if (l.text.rfind("int3", 0) == 0)
                break;   // the trailer: its method-block word is no instruction
            if (l.text.rfind("jmp 0x", 0) == 0) {
                head = reinterpret_cast<uintptr_t>(gen_last_emitted.body) + std::stoul(l.text.substr(4), nullptr, 16);
                break;
            }
        }
        ASSERT_NE(head, 0u);
        if (aligned) {
            EXPECT_EQ(head % 16, 0u) << std::hex << head;
        }
    }
}

TEST(Entries, StackProbeBytes)
{
    enc_test::Emission e;
    e.size_pass();
    gen_low_stack_space_probe(&e.ia);
    EXPECT_EQ(e.ia.native_code_size, 8u);
    e.write_pass();
    CODEPTR start = e.ia.ccp;
    gen_low_stack_space_probe(&e.ia);
    auto lines = enc_test::objdump(start, e.ia.ccp - start);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "test BYTE PTR [esp-0x800],0x0");
}

// Locals that no register holds are used in place: read as the second operand of an
// operation, updated in their slots, compared in their slots; the results stay those of the
// language.
TEST(Entries, LocalsUsedInTheirFrameSlots)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    // int m(int a, int b, int c) { int s = a + b; int x = a ^ 5; a = a - x; if (c < 100) s = s - 7;
    //                              return s & a; } with b and c at their last uses
    QuadMethod m(3, 5, 3);
    data_unit b_last = local(1), c_last = local(2);
    b_last.unit.tag |= 0x100;
    c_last.unit.tag |= 0x100;
    m.quad(1, OPC_IOP2, OPB_ADD, local(3), local(0), b_last);   // add reg, [b]
    m.quad(1, OPC_IOP2, OPB_XOR, local(4), local(0), konst(5));
    m.quad(1, OPC_IOP2, OPB_SUB, local(0), local(0), local(4));
    m.quad(1, OPC_ICMP2, JMP_GE, none(), c_last, konst(100), 3);   // cmp [c], 100
    m.edges(1, {2, 3});
    m.quad(2, OPC_IOP2, OPB_SUB, local(3), local(3), konst(7));
    m.edges(2, {3});
    m.quad(3, OPC_IOP2, OPB_AND, local(3), local(3), local(0));
    m.quad(3, OPC_IRETURN, 0, none(), local(3), none());
    ASSERT_TRUE(m.install()) << m.given_up;
    for (int32_t a : {0, 3, -77, INT_MAX, INT_MIN})
        for (int32_t b : {1, -1, 1 << 20})
            for (int32_t c : {99, 100, -5}) {
                int32_t r = 0;
                ASSERT_TRUE(in.invoke(&m.mb, {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)}, &r));
                int32_t s = wrap_add(a, b);
                int32_t a2 = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(a ^ 5));
                if (c < 100)
                    s = static_cast<int32_t>(static_cast<uint32_t>(s) - 7u);
                EXPECT_EQ(r, s & a2) << a << " " << b << " " << c;
            }
    std::string d;
    for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
        d += l.text + "\n";
    auto has = [&](const std::string &op, const std::string &form) {
        for (size_t at = d.find(op); at != std::string::npos; at = d.find(op, at + 1)) {
            size_t eol = d.find('\n', at);
            if (d.substr(at, eol - at).find(form) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has("add ", ",DWORD PTR [esp+")) << d;
    EXPECT_TRUE(has("cmp ", "cmp DWORD PTR [esp+")) << d;
    // a stays cached across the branch: the join takes it from its register
    EXPECT_TRUE(has("and ", "and e")) << d;
    EXPECT_FALSE(has("and ", ",DWORD PTR [esp+")) << d;
}

// Narrowing conversions of a local that no register holds load the narrow value from its slot
// with the extension.
TEST(Entries, NarrowingFromFrameSlots)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const int ops[] = {OPU_2B, OPU_2S, OPU_2C};
    for (int op : ops) {
        // int m(int a) { int t = (narrow) a; return t + a; }
        QuadMethod m(1, 2, 1);
        m.quad(1, OPC_IOP1, op, local(1), local(0), none());
        m.quad(1, OPC_IOP2, OPB_ADD, local(1), local(1), local(0));
        m.quad(1, OPC_IRETURN, 0, none(), local(1), none());
        ASSERT_TRUE(m.install()) << m.given_up;
        for (int32_t a : {0, 127, 128, -129, 255, 32767, 32768, 65535, -65536, INT_MIN, INT_MAX, 0x1234ABCD}) {
            int32_t narrow = op == OPU_2B ? static_cast<int8_t>(a) : op == OPU_2S ? static_cast<int16_t>(a)
                                                                                    : static_cast<uint16_t>(a);
            int32_t r = 0;
            ASSERT_TRUE(in.invoke(&m.mb, {static_cast<uint32_t>(a)}, &r));
            EXPECT_EQ(r, wrap_add(narrow, a)) << op << " " << a;
        }
        std::string d;
        for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
            d += l.text + "\n";
        const char *want = op == OPU_2C ? "movzx" : "movsx";
        size_t at = d.find(want);
        ASSERT_NE(at, std::string::npos) << d;
        EXPECT_NE(d.substr(at, d.find('\n', at) - at).find("PTR [esp+"), std::string::npos) << d;
    }
}

namespace {

// int m(int a, Throwable t): a == 0 ? a : throw t; with `caught` the throw lies in a try
// region whose handler (catching ArithmeticException) returns the caught object.
std::unique_ptr<QuadMethod> thrower(bool caught)
{
    auto m = std::make_unique<QuadMethod>(2, 3, caught ? 4 : 3);
    m->quad(1, OPC_ICMP1, JMP_EQ, none(), local(0), none(), 3);
    m->edges(1, {2, 3});
    codeattribute &t = m->quad(2, OPC_ATHROW, 0, none(), local(1), none());
    t.q.quadruple.tag_opc = static_cast<uint16_t>(UD_SINGLEOPRND);   // may throw
    m->quad(3, OPC_IRETURN, 0, none(), local(0), none());
    if (caught) {
        m->quad(4, OPC_OBJECTLINK, 0, local(2), none(), none());
        m->quad(4, OPC_IRETURN, 0, none(), local(2), none());
        m->entries = {{2, 3, 4, 1}};
    }
    return m;
}

FakeException *fake_exception(const char *name)
{
    auto *e = new FakeException();
    e->name = name;
    return e;
}

}  // namespace

// athrow: the object passed in leaves the method for its interpreted caller, or lands in the
// method's own handler when its class is caught there; a null object raises
// NullPointerException at the throw. The throwing block ends with the call of the run time,
// without a jump to the method's end.
TEST(Entries, AthrowThrowsItsObjectOrNullPointerException)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    lumora_is_instance_of = catch_instance;
    FakeException *arith = fake_exception("java/lang/ArithmeticException");
    FakeException *state = fake_exception("java/lang/IllegalStateException");
    for (bool caught : {false, true}) {
        SCOPED_TRACE(caught ? "in a try region" : "no handler");
        std::unique_ptr<QuadMethod> m = thrower(caught);
        ASSERT_TRUE(m->install()) << m->given_up;
        if (!caught) {
            std::vector<std::string> lines;
            for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
                lines.push_back(l.text);
            std::string all;
            for (auto &l : lines)
                all += l + "\n";
            // test reg,reg; je <null stub>; push reg; call <throw>
            bool sequence = false;
            for (size_t i = 0; i + 3 < lines.size(); i++)
                sequence = sequence || (lines[i].rfind("test ", 0) == 0 && lines[i + 1].rfind("je ", 0) == 0 &&
                                        lines[i + 2].rfind("push ", 0) == 0 && lines[i + 3].rfind("call ", 0) == 0);
            EXPECT_TRUE(sequence) << all;
            EXPECT_EQ(all.find("jmp "), std::string::npos) << "no jump to the method's end\n" << all;
        }
        struct Case {
            int32_t a;
            FakeException *thrown;
            const char *leaves;   // the class of the exception that leaves the method, or null
            bool returns_object;  // the handler returned the thrown object
        } cases[] = {
            {0, state, nullptr, false},
            {3, state, "java/lang/IllegalStateException", false},
            {-1, arith, caught ? nullptr : "java/lang/ArithmeticException", caught},
            {7, nullptr, "java/lang/NullPointerException", false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.a << " " << (c.thrown != nullptr ? c.thrown->name : "null"));
            int32_t r = 0;
            uint32_t t = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(c.thrown));
            bool_t ok = in.invoke(&m->mb, {static_cast<uint32_t>(c.a), t}, &r);
            EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
            if (c.leaves != nullptr) {
                EXPECT_FALSE(ok);
                ASSERT_NE(pending_exception(), nullptr);
                EXPECT_EQ(pending_exception()->name, c.leaves);
                if (c.thrown != nullptr) {
                    EXPECT_EQ(pending_exception(), c.thrown) << "the same object";
                }
                clear_exception();
                continue;
            }
            ASSERT_TRUE(ok);
            EXPECT_EQ(pending_exception(), nullptr);
            EXPECT_EQ(static_cast<uint32_t>(r), c.returns_object ? t : static_cast<uint32_t>(c.a));
        }
    }
}
