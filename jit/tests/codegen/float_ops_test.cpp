// Float and double arithmetic and conversions run as machine code in a compiled-method frame:
// a long chain of operations over more double locals than the x87 stack has registers keeps
// the model's stack equal to the processor's (the tag word read by the code after every
// quadruple against the model's depth, eight deep on the way, empty after the call), against a
// model computed here on exact integer values; objdump shows a chain of double operations
// reading its values from the x87 stack; the conversions to int and long take the inline path
// and the out-of-line recovery stub, against the language's rules written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "gen_conv_ops.h"
#include "gen_cs_int.h"
#include "gen_float_ops.h"
#include "gen_native_code.h"
#include "gen_switch.h"

using namespace cg_test;

namespace {

OPINFO dlocal(int i)
{
    OPINFO o{};
    o.otype = OPTYPE_LOCAL;
    o.dtype = DATA_DOUBLE;
    o.data.offset = i;
    return o;
}

OPINFO ilocal(int i)
{
    OPINFO o{};
    o.otype = OPTYPE_LOCAL;
    o.dtype = DATA_INT;
    o.data.offset = i;
    return o;
}

// The out-of-line stubs of the body, jumped over.
void emit_stubs(INSTATTR *a)
{
    _gen_jmpcc(a, JMP_UNCOND, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_FORCE_LONG);
    CODEPTR over = a->ccp;
    gen_invalid_fop_recovery(a);
    if (a->pass == 2) {
        int32_t rel = static_cast<int32_t>(a->ccp - over);
        std::memcpy(over - 4, &rel, 4);
    }
}

// Java's (int) and (long) of a double.
int32_t java_d2i(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(x));
}

int64_t java_d2l(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(x));
}

// Code that copies the x87 tag word into `*slot` (fnstenv and fldenv of a scratch area; EAX
// kept on the machine stack).
uint8_t x87_env[28];
void emit_tag_record(INSTATTR *a, uint32_t *slot)
{
    auto abs32 = [&](uint8_t op1, uint8_t op2, const void *p) {
        _gen_addr1(a, op1);
        if (op2 != 0)
            _gen_addr1(a, op2);
        _gen_addr(a, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
    };
    _gen_addr1(a, 0x50);                    // push eax
    abs32(0xD9, 0x35, x87_env);             // fnstenv [env]
    abs32(0xD9, 0x25, x87_env);             // fldenv [env]
    abs32(0xA1, 0, x87_env + 8);            // mov eax, [env + 8]: the tag word
    abs32(0xA3, 0, slot);                   // mov [slot], eax
    _gen_addr1(a, 0x58);                    // pop eax
}

// Registers the tag word marks as holding a value.
int tagged_registers(uint32_t tags)
{
    int n = 0;
    for (int r = 0; r < 8; r++)
        n += ((tags >> (2 * r)) & 3u) != 3u;
    return n;
}

}  // namespace

// Double locals: the arguments at 0-1 and 2-3, then V(k) = 4 + 2k for k = 0..11.
TEST(FloatOps, DeepChainKeepsTheModelEqualToTheX87Stack)
{
    constexpr int N = 12;
    auto V = [](int k) { return 4 + 2 * k; };
    struct Step {
        int op, t, s1, s2;   // op: OPB_* on locals (k < 0: the arguments -1 and -2)
    };
    std::vector<Step> steps;
    // Every local computed from the arguments, then each from its neighbours, so that all twelve
    // values stay needed to the end.
    for (int k = 0; k < N; k++)
        steps.push_back({k % 3 == 0 ? OPB_ADD : k % 3 == 1 ? OPB_SUB : OPB_MUL, k, -1 - (k % 2), -2 + (k % 2)});
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < N; k++)
            steps.push_back({(k + r) % 4 == 0 ? OPB_ADD : (k + r) % 4 == 1 ? OPB_SUB : (k + r) % 4 == 2 ? 54 : OPB_REM,
                             k, (k + 1) % N, (k + 5) % N});
    for (int k = 1; k < N; k++)
        steps.push_back({OPB_ADD, 0, 0, k});
    auto loc = [&](int k) { return k == -1 ? 0 : k == -2 ? 2 : V(k); };

    // The model: the same chain on doubles whose values stay small integers (exact).
    auto model = [&](double a0, double a1) {
        std::vector<double> v(N, 0.0);
        auto val = [&](int k) { return k == -1 ? a0 : k == -2 ? a1 : v[k]; };
        for (const Step &s : steps) {
            double x = val(s.s1), y = val(s.s2), r;
            switch (s.op) {
            case OPB_ADD: r = x + y; break;
            case OPB_SUB: r = x - y; break;
            case OPB_MUL: r = x * y; break;
            case 54: r = y - x; break;
            default: r = y == 0 ? std::nan("") : std::fmod(x, y); break;
            }
            v[s.t] = r;
        }
        return v[0];
    };

    for (int word = 0; word < 2; word++) {
        Frame f(4, 4 + 2 * N);
        f.with_fixed_area = true;
        std::vector<uint32_t> tags(steps.size());
        std::vector<int> depth(steps.size());
        void *entry = f.emit(
            [&](INSTATTR *a, Ops &) {
                for (size_t k = 0; k < steps.size(); k++) {
                    const Step &s = steps[k];
                    OPINFO t = dlocal(loc(s.t)), x = dlocal(loc(s.s1)), y = dlocal(loc(s.s2));
                    gen_op2_FFF(a, s.op, &t, &x, &y, nullptr);
                    depth[k] = a->hw_fp_stack_top - a->hw_fp_stack_bottom;
                    emit_tag_record(a, &tags[k]);
                }
                // The block's end: the values popped.
                x87_flush(a);
            },
            V(0) + word);
        EXPECT_EQ(*std::max_element(depth.begin(), depth.end()), 8) << "the chain fills the x87 stack";
        for (auto args : {std::vector<double>{3.0, -5.0}, std::vector<double>{7.0, 2.0}, std::vector<double>{-1.0, 4.0}}) {
            double m = model(args[0], args[1]);
            uint64_t want = bits(m);
            int32_t got = call(entry, {hi(bits(args[0])), lo(bits(args[0])), hi(bits(args[1])), lo(bits(args[1]))});
            if (std::isnan(m)) {
                // A remainder by zero on the way: any NaN (its sign and payload are the processor's).
                if (word == 0) {
                    EXPECT_EQ(got & 0x7FF00000, 0x7FF00000) << args[0] << ", " << args[1];
                }
            } else {
                EXPECT_EQ(got, word == 0 ? hi(want) : lo(want)) << args[0] << ", " << args[1] << " word " << word;
            }
            EXPECT_EQ(fpu_tags(), 0xFFFF) << "the x87 stack is empty after the call";
            for (size_t k = 0; k < steps.size(); k++)
                ASSERT_EQ(tagged_registers(tags[k]), depth[k]) << "after quadruple " << k;
        }
    }
}

// A chain of double operations: every value is read from the x87 stack once it is there. Each
// result is rounded by a store into its local's slot and one reload (the only load of a result
// slot); a source local is loaded once, or used as a memory operand before it is cached;
// objdump shows the register forms.
TEST(FloatOps, ChainOfDoubleOperationsReadsTheX87Stack)
{
    // x = a * b; y = x + a; z = y * x; w = z - y; v = w / x; the result's high word.
    enum { A = 0, B = 2, X = 4, Y = 6, Z = 8, W = 10, V = 12 };
    Frame f(4, 14);
    f.with_fixed_area = true;
    void *entry = f.emit(
        [&](INSTATTR *a, Ops &) {
            struct {
                int op, t, s1, s2;
            } chain[] = {{OPB_MUL, X, A, B}, {OPB_ADD, Y, X, A}, {OPB_MUL, Z, Y, X}, {OPB_SUB, W, Z, Y},
                         {OPB_DIV, V, W, X}};
            for (auto &c : chain) {
                OPINFO t = dlocal(c.t), x = dlocal(c.s1), y = dlocal(c.s2);
                gen_op2_FFF(a, c.op, &t, &x, &y, nullptr);
            }
            x87_flush(a);
        },
        V);
    double av = 1.75, bv = -3.5;
    double x = av * bv, y = x + av, z = y * x, v = (z - y) / x;
    EXPECT_EQ(call(entry, {hi(bits(av)), lo(bits(av)), hi(bits(bv)), lo(bits(bv))}), hi(bits(v)));
    EXPECT_EQ(fpu_tags(), 0xFFFF);

    std::map<std::string, int> loads;   // fld qword of each frame address
    int register_forms = 0, control_words = 0;
    std::string all;
    for (auto &l : enc_test::objdump(f.start, f.written())) {
        all += l.text + "\n";
        if (l.text.rfind("fld QWORD PTR [esp", 0) == 0)
            loads[l.text]++;
        if (l.text.find("st(") != std::string::npos && l.text.rfind("fst", 0) != 0)
            register_forms++;
        if (l.text.rfind("fldcw", 0) == 0)
            control_words++;
    }
    for (auto &[text, n] : loads)
        EXPECT_EQ(n, 1) << text << " loaded more than once:\n" << all;
    // y, z, w and v start from a copy of the register their first operand is in; z, w and v
    // take their second operand from a register too.
    EXPECT_EQ(register_forms, 7) << all;
    // One stretch of 53-bit precision: entered once, left once.
    EXPECT_EQ(control_words, 2) << all;
}

// A subtraction or division whose second operand dies there (the first lives on) is computed in
// the register of the second, reversed, without a copy of the first:
//   x = a * b; y = a - x (x dies); v = a / y (y dies); the result's high word.
TEST(FloatOps, DyingSecondOperandTakesTheReversedResult)
{
    enum { A = 0, B = 2, X = 4, Y = 6, V = 8 };
    Frame f(4, 10);
    f.with_fixed_area = true;
    void *entry = f.emit(
        [&](INSTATTR *a, Ops &ops) {
            auto d = [&](int i, bool dies) {
                OPINFO o = ops.L(i, dies);
                o.dtype = DATA_DOUBLE;
                return o;
            };
            OPINFO x = d(X, false), a1 = d(A, false), b1 = d(B, true);
            gen_op2_FFF(a, OPB_MUL, &x, &a1, &b1, nullptr);
            OPINFO y = d(Y, false), a2 = d(A, false), x2 = d(X, true);
            gen_op2_FFF(a, OPB_SUB, &y, &a2, &x2, nullptr);
            OPINFO v = d(V, false), a3 = d(A, true), y3 = d(Y, true);
            gen_op2_FFF(a, OPB_DIV, &v, &a3, &y3, nullptr);
            x87_flush(a);
        },
        V);
    double av = 1.75, bv = -3.5;
    double x = av * bv, y = av - x, v = av / y;
    EXPECT_EQ(call(entry, {hi(bits(av)), lo(bits(av)), hi(bits(bv)), lo(bits(bv))}), hi(bits(v)));
    EXPECT_EQ(fpu_tags(), 0xFFFF);
    int copies = 0, reversed = 0;
    std::string all;
    for (auto &l : enc_test::objdump(f.start, f.written())) {
        all += l.text + "\n";
        copies += l.text.rfind("fld st(", 0) == 0;
        reversed += l.text.rfind("fsubr", 0) == 0 || l.text.rfind("fdivr", 0) == 0;
    }
    EXPECT_EQ(copies, 0) << "a is read where it is, never copied:\n" << all;
    EXPECT_EQ(reversed, 2) << all;
}

TEST(FloatOps, ConversionsToIntAndLongTruncateAndSaturate)
{
    const double values[] = {0.0, -0.0, 2.7, -2.7, 0.4, -0.4, 5.0, -0.7, 4294967295.7, -4294967296.7,
                             2147483647.0, 2147483647.9, 2147483648.0, -2147483648.0, -2147483648.9, -2147483649.0,
                             3.0e9, -3.0e9, 1.0e19, -1.0e19, 9.2233720368547748e18, -9.2233720368547758e18,
                             -9.2233720368547748e18, -9.223372032559808e18, 4.503599627370497e15,
                             std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1e-300};
    // Locals: the argument double at 0-1, the int result at 4, the long result at 5-6 (like a
    // double, the high word at the lower local number, the low word at the lower address).
    static const char *gave_up;
    gave_up = nullptr;
    auto saved = gen_give_up;
    gen_give_up = [](INSTATTR *, const char *what) { gave_up = what; };
    for (int which = 0; which < 3; which++) {
        Frame f(2, 8);
        f.with_fixed_area = true;
        void *entry = f.emit(
            [&](INSTATTR *a, Ops &) {
                init_invalid_fop_exception(a->minfo);
                OPINFO s = dlocal(0), t = ilocal(4), tl = ilocal(6), th = ilocal(5);
                gen_F2I(a, CONV_TO_INT, &t, &s, nullptr);
                EXPECT_EQ(a->hw_fp_stack_top, a->hw_fp_stack_bottom);
                gen_F2L(a, CONV_TO_LONG, &tl, &th, &s, nullptr);
                EXPECT_EQ(a->hw_fp_stack_top, a->hw_fp_stack_bottom);
                emit_stubs(a);
            },
            which == 0 ? 4 : which == 1 ? 6 : 5);
        ASSERT_EQ(gave_up, nullptr) << gave_up;
        for (double x : values) {
            int32_t got = call(entry, {hi(bits(x)), lo(bits(x))});
            int64_t l = java_d2l(x);
            int32_t want = which == 0 ? java_d2i(x) : which == 1 ? lo(static_cast<uint64_t>(l)) : hi(static_cast<uint64_t>(l));
            EXPECT_EQ(got, want) << "(" << (which == 0 ? "int" : "long") << ") " << x << (which == 2 ? " high word" : "");
            EXPECT_EQ(fpu_tags(), 0xFFFF);
        }
    }
    gen_give_up = saved;
}

namespace {

OPINFO istack(int i)
{
    OPINFO o{};
    o.otype = OPTYPE_STACK;
    o.dtype = DATA_INT;
    o.data.offset = i;
    return o;
}

// The register that holds operand-stack value `op` written into local `v` (a sink for tests).
void stack_to_local(INSTATTR *a, OPINFO *op, int v)
{
    int r = _get_rd_int_oprnd(a, op, 0, -1);
    gen_move_local_ireg(a, v, r, 0, 0);
    _free_int_reg(a, r, 0, 0, 1);
}

}  // namespace

// Conversions whose int or long side is an operand-stack value (held in a register, with no
// frame slot of its own):
//     S0 = (int) L0:1          S0 = (long lo) L0:1, S1 = (long hi) L0:1
//     S0 = L4; L5:6 = (double) S0 (then back to int through the double, which is exact)
// The values and their Java results are those of the test above.
TEST(FloatOps, ConversionsWithOperandStackValues)
{
    const double values[] = {0.0, -0.0, 2.7, -2.7, 0.5, -0.5, 1.5, 2147483647.9, 2147483648.0, -2147483649.0,
                             -9.2233720368547758e18, 9.2233720368547748e18, 1.0e19, -1.0e19, 4.503599627370497e15,
                             std::nan(""), std::numeric_limits<double>::infinity(), 1e-300};
    static const char *gave_up;
    gave_up = nullptr;
    auto saved = gen_give_up;
    gen_give_up = [](INSTATTR *, const char *what) { gave_up = what; };
    for (int which = 0; which < 3; which++) {
        Frame f(2, 8);
        f.with_fixed_area = true;
        void *entry = f.emit(
            [&](INSTATTR *a, Ops &) {
                init_invalid_fop_exception(a->minfo);
                OPINFO s = dlocal(0), t = istack(0), tl = istack(1), th = istack(2);
                if (which == 0) {
                    gen_F2I(a, CONV_TO_INT, &t, &s, nullptr);
                    stack_to_local(a, &t, 4);
                } else {
                    gen_F2L(a, CONV_TO_LONG, &tl, &th, &s, nullptr);
                    stack_to_local(a, which == 1 ? &tl : &th, 4);
                }
                EXPECT_EQ(a->hw_fp_stack_top, a->hw_fp_stack_bottom);
                emit_stubs(a);
            },
            4);
        ASSERT_EQ(gave_up, nullptr) << gave_up;
        for (double x : values) {
            int32_t got = call(entry, {hi(bits(x)), lo(bits(x))});
            int64_t l = java_d2l(x);
            int32_t want = which == 0 ? java_d2i(x) : which == 1 ? lo(static_cast<uint64_t>(l)) : hi(static_cast<uint64_t>(l));
            EXPECT_EQ(got, want) << (which == 0 ? "(int) " : which == 1 ? "(long) low word of " : "(long) high word of ")
                                 << x;
            EXPECT_EQ(fpu_tags(), 0xFFFF);
        }
    }
    // int to double from an operand-stack value, then (int) of the double: every int comes back.
    Frame f(1, 8);
    f.with_fixed_area = true;
    void *entry = f.emit(
        [&](INSTATTR *a, Ops &) {
            init_invalid_fop_exception(a->minfo);
            OPINFO s = ilocal(0), t = istack(0), d = dlocal(5), r = ilocal(4);
            int reg = _get_rd_int_oprnd(a, &s, 0, -1);
            _free_int_reg(a, reg, 0, 0, 1);
            int w = _get_rd_int_oprnd(a, &t, 1, -1);
            gen_move_gr_gr(a, reg_num[w], reg_num[reg]);
            _assoc_int_oprnd(a, &t, w, 0, 0);
            gen_I2F(a, &d, &t, nullptr);
            x87_flush(a);
            gen_F2I(a, CONV_TO_INT, &r, &d, nullptr);
            emit_stubs(a);
        },
        4);
    ASSERT_EQ(gave_up, nullptr) << gave_up;
    for (int32_t x : {0, 1, -1, 7, -123456789, 16777217, -16777217, INT32_MAX, INT32_MIN})
        EXPECT_EQ(call(entry, {x}), x) << x;
    EXPECT_EQ(fpu_tags(), 0xFFFF);
    gen_give_up = saved;
}

namespace {

// Java's Math.round of a double: the floor of x + 1/2 taken exactly, NaN 0, saturated.
int64_t java_round(double x)
{
    if (std::isnan(x))
        return 0;
    double r = std::floor(x);
    if (x - r >= 0.5)   // exact: x and its floor share the exponent range
        r += 1.0;
    if (r >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

int32_t java_round_int(double x)
{
    int64_t l = java_round(x);
    return l > INT32_MAX ? INT32_MAX : l < INT32_MIN ? INT32_MIN : static_cast<int32_t>(l);
}

// Units in the last place between two doubles of one sign.
uint64_t ulps(double a, double b)
{
    uint64_t x = bits(a) & 0x7FFFFFFFFFFFFFFFull, y = bits(b) & 0x7FFFFFFFFFFFFFFFull;
    return x > y ? x - y : y - x;
}

}  // namespace

// Math.round inline: the store's nearest integer moved up for a tie taken downwards, against the
// language's definition; saturation and NaN through the recovery stub, the x87 stack empty after.
TEST(FloatOps, InlinedRoundTakesTiesUpwards)
{
    const double values[] = {0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994, 2.7, -2.7,
                             4503599627370497.0, -4503599627370497.0, 4503599627370496.5, 2147483646.5, 2147483647.5,
                             -2147483648.5, -2147483649.5, 4294967295.5, -4294967296.5, 9.2233720368547748e18,
                             -9.2233720368547758e18, 1e19, -1e19, std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1e-300, -1e-300, 0.0, -0.0, 1e15 + 0.5};
    static const char *gave_up;
    gave_up = nullptr;
    auto saved = gen_give_up;
    gen_give_up = [](INSTATTR *, const char *what) { gave_up = what; };
    for (int which = 0; which < 3; which++) {
        Frame f(2, 8);
        f.with_fixed_area = true;
        void *entry = f.emit(
            [&](INSTATTR *a, Ops &) {
                init_invalid_fop_exception(a->minfo);
                OPINFO s = dlocal(0), t = ilocal(4), tl = ilocal(6), th = ilocal(5);
                gen_F2I(a, CONV_ROUND, &t, &s, nullptr);
                gen_F2L(a, CONV_ROUND, &tl, &th, &s, nullptr);
                emit_stubs(a);
            },
            which == 0 ? 4 : which == 1 ? 6 : 5);
        ASSERT_EQ(gave_up, nullptr) << gave_up;
        for (double x : values) {
            int32_t got = call(entry, {hi(bits(x)), lo(bits(x))});
            uint64_t l = static_cast<uint64_t>(java_round(x));
            int32_t want = which == 0 ? java_round_int(x) : which == 1 ? lo(l) : hi(l);
            EXPECT_EQ(got, want) << "round " << x << (which == 0 ? " to int" : which == 1 ? " low" : " high");
            EXPECT_EQ(fpu_tags(), 0xFFFF);
        }
    }
    gen_give_up = saved;
}

// The conversions with every integer register holding a local not yet stored: the registers
// that the conversion and its correction take are freed (their locals stored) on the recovery
// stub's path as well as on the direct one, so that the locals keep their values whichever path
// a value takes (NaN and the values out of range take the stub's).
TEST(FloatOps, ConversionsUnderRegisterPressureKeepTheOtherLocals)
{
    const double values[] = {2.5, -2.7, 1e300, -1e300, std::nan(""), 3.0e9, -0.5};
    constexpr int kFirst = 8, kCount = 7, kMix = 15;
    static const char *gave_up;
    gave_up = nullptr;
    auto saved = gen_give_up;
    gen_give_up = [](INSTATTR *, const char *what) { gave_up = what; };
    for (int op : {CONV_ROUND, CONV_TO_LONG}) {
        for (bool to_long : {false, true}) {
            for (bool answer_mix : {false, true}) {
                Frame f(2, 16);
                f.with_fixed_area = true;
                void *entry = f.emit(
                    [&](INSTATTR *a, Ops &o) {
                        init_invalid_fop_exception(a->minfo);
                        for (int j = 0; j < kCount; j++) {
                            OPINFO t = o.L(kFirst + j), c = Ops::C(1000 * (j + 1));
                            gen_move_II(a, &t, &c, 1);
                            _TICK(a, nullptr, 3);
                        }
                        OPINFO s = dlocal(0), t = ilocal(4), tl = ilocal(6), th = ilocal(5);
                        if (to_long)
                            gen_F2L(a, op, &tl, &th, &s, nullptr);
                        else
                            gen_F2I(a, op == CONV_ROUND ? CONV_ROUND : CONV_TO_INT, &t, &s, nullptr);
                        _TICK(a, nullptr, 3);
                        OPINFO m = o.L(kMix), zero = Ops::C(0);
                        gen_move_II(a, &m, &zero, 1);
                        _TICK(a, nullptr, 3);
                        for (int j = 0; j < kCount; j++) {
                            OPINFO r = o.L(kMix), l = o.L(kFirst + j, true);
                            gen_op2_III(a, OPB_XOR, &r, &r, &l, nullptr);
                            _TICK(a, nullptr, 3);
                        }
                        emit_stubs(a);
                    },
                    answer_mix ? kMix : to_long ? 6 : 4);
                ASSERT_EQ(gave_up, nullptr) << gave_up;
                int32_t mix = 0;
                for (int j = 0; j < kCount; j++)
                    mix ^= 1000 * (j + 1);
                for (double x : values) {
                    int32_t want;
                    if (answer_mix)
                        want = mix;
                    else if (to_long)
                        want = lo(static_cast<uint64_t>(op == CONV_ROUND ? java_round(x) : java_d2l(x)));
                    else
                        want = op == CONV_ROUND ? java_round_int(x) : java_d2i(x);
                    EXPECT_EQ(call(entry, {hi(bits(x)), lo(bits(x))}), want)
                        << (op == CONV_ROUND ? "round " : "truncate ") << x << (to_long ? " to long" : " to int")
                        << (answer_mix ? ", the other locals" : "");
                    EXPECT_EQ(fpu_tags(), 0xFFFF);
                }
            }
        }
    }
    gen_give_up = saved;
}

// sin, cos and tan: the instruction within |x| <= pi/4, the library routine beyond it through the
// recovery stub; within one unit in the last place of the C library's value (the language's
// accuracy), the exact results of the signed zeros, NaN for NaN and the infinities, and the x87
// stack empty after each.
TEST(FloatOps, TrigonometricFunctionsInsideAndBeyondTheDirectRange)
{
    const double values[] = {0.0, -0.0, 1e-300, 0.1, -0.25, 0.5, 0.7853981633974483, -0.7853981633974483,
                             0.7853981633974484, 1.0, 2.0, 3.0, 3.141592653589793, 100.25, 1e10, 1e18, 1e19, 1e22,
                             1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity()};
    static const char *gave_up;
    gave_up = nullptr;
    auto saved = gen_give_up;
    gen_give_up = [](INSTATTR *, const char *what) { gave_up = what; };
    const size_t n = std::size(values);
    for (int op : {25, 26, 27}) {
        std::vector<uint32_t> words[2];
        for (int word = 0; word < 2; word++) {
            Frame f(2, 8);
            f.with_fixed_area = true;
            void *entry = f.emit(
                [&](INSTATTR *a, Ops &) {
                    init_invalid_fop_exception(a->minfo);
                    OPINFO s = dlocal(0), t = dlocal(2);
                    gen_op1_FF(a, op, &t, &s, nullptr);
                    x87_flush(a);
                    emit_stubs(a);
                },
                2 + word);
            ASSERT_EQ(gave_up, nullptr) << gave_up;
            for (size_t i = 0; i < n; i++) {
                words[word].push_back(static_cast<uint32_t>(call(entry, {hi(bits(values[i])), lo(bits(values[i]))})));
                EXPECT_EQ(fpu_tags(), 0xFFFF);
            }
        }
        for (size_t i = 0; i < n; i++) {
            double x = values[i];
            uint64_t b = (static_cast<uint64_t>(words[0][i]) << 32) | words[1][i];
            double got;
            std::memcpy(&got, &b, 8);
            double want = op == 25 ? std::sin(x) : op == 26 ? std::cos(x) : std::tan(x);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << op << " " << x;
            } else if (want == 0.0) {
                EXPECT_EQ(bits(got), bits(want)) << op << " " << x;
            } else {
                EXPECT_EQ(std::signbit(got), std::signbit(want)) << op << " " << x;
                EXPECT_LE(ulps(got, want), 1u) << op << " " << x << ": " << got << " against " << want;
            }
        }
    }
    gen_give_up = saved;
}

namespace {

double from_bits(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// Math.max and Math.min as the language defines them: NaN when either is NaN, +0.0 above -0.0.
double java_max(double a, double b)
{
    if (a != a)
        return a;
    if (b != b)
        return b;
    if (a == 0.0 && b == 0.0)
        return std::signbit(a) ? b : a;
    return a >= b ? a : b;
}

double java_min(double a, double b)
{
    if (a != a)
        return a;
    if (b != b)
        return b;
    if (a == 0.0 && b == 0.0)
        return std::signbit(a) ? a : b;
    return a <= b ? a : b;
}

}  // namespace

// Max and min of two doubles inline: ordered and different operands are chosen by the compare
// (a conditional move, or a jump over the exchange without one), equal and unordered ones by the
// helper; the results against the language's definition bit for bit (NaN, signed zeros,
// infinities), the x87 stack empty after each.
TEST(FloatOps, MaxAndMinFollowTheLanguageOnNaNAndSignedZeros)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1.0, -1.0, 2.5, -2.5, inf, -inf, std::nan(""), 4.9e-324, -4.9e-324,
                             1.7976931348623157e308};
    int saved_cmov = lumora_processor_cmov_support;
    for (int cmov : {1, 0}) {
        lumora_processor_cmov_support = cmov;
        for (int op : {OPB_MAX, OPB_MIN}) {
            SCOPED_TRACE(std::string(op == OPB_MAX ? "max" : "min") + (cmov ? " with fcmov" : " without"));
            void *entry[2];
            Frame f0(4, 8), f1(4, 8);
            Frame *f[2] = {&f0, &f1};
            for (int w = 0; w < 2; w++) {
                f[w]->with_fixed_area = true;
                entry[w] = f[w]->emit(
                    [&](INSTATTR *a, Ops &) {
                        OPINFO x = dlocal(0), y = dlocal(2), t = dlocal(4);
                        gen_op2_FFF(a, op, &t, &x, &y, nullptr);
                        x87_flush(a);
                    },
                    4 + w);
            }
            std::string d;
            for (auto &l : enc_test::objdump(static_cast<CODEPTR>(entry[0]), f[0]->written()))
                d += l.text + "\n";
            EXPECT_NE(d.find(cmov ? "fcomi" : "fcom "), std::string::npos) << d;
            EXPECT_NE(d.find(cmov ? (op == OPB_MAX ? "fcmovb" : "fcmovnb") : "fxch"), std::string::npos) << d;
            EXPECT_NE(d.find("call"), std::string::npos) << d;
            for (double x : values)
                for (double y : values) {
                    std::vector<int32_t> args = {hi(bits(x)), lo(bits(x)), hi(bits(y)), lo(bits(y))};
                    uint64_t got = (static_cast<uint64_t>(static_cast<uint32_t>(call(entry[0], args))) << 32) |
                                   static_cast<uint32_t>(call(entry[1], args));
                    double want = op == OPB_MAX ? java_max(x, y) : java_min(x, y);
                    if (want != want)
                        EXPECT_TRUE(std::isnan(from_bits(got))) << x << " " << y;
                    else
                        EXPECT_EQ(got, bits(want)) << x << " " << y;
                    EXPECT_EQ(fpu_tags(), 0xFFFF);
                }
        }
    }
    lumora_processor_cmov_support = saved_cmov;
}

TEST(FloatOps, ProductsByOneAndTwoAndQuotientsByOneLeaveTheirConstant)
{
    // t = x * 1.0, 1.0 * x, x / 1.0, x * 2.0, 2.0 * x with the constant a raw immediate, float
    // and double: the same bits as the host's IEEE arithmetic (NaN as any NaN), no fmul or fdiv
    // in the code, and fadd st, st for the doublings. 1.0 / x keeps its division.
    const double inf = std::numeric_limits<double>::infinity();
    const double dvalues[] = {0.0, -0.0, 1.0, -3.5, 0.1, inf, -inf, std::nan(""), 4.9e-324, 2.2250738585072014e-308,
                              1.7976931348623157e308, -1.7976931348623157e308, 1.0000000000000002};
    const float fvalues[] = {0.0f, -0.0f, 1.0f, -3.5f, 0.1f, static_cast<float>(inf), std::nanf(""), 1.4e-45f,
                             1.17549435e-38f, 3.40282347e38f, -3.40282347e38f, 1.00000012f};
    struct Case {
        const char *name;
        int op;
        int k;          // the constant
        bool k_first;   // k op x
        const char *wanted, *unwanted;
    } cases[] = {
        {"x * 1", OPB_MUL, 1, false, nullptr, "fmul|fdiv"},
        {"1 * x", OPB_MUL, 1, true, nullptr, "fmul|fdiv"},
        {"x / 1", OPB_DIV, 1, false, nullptr, "fmul|fdiv"},
        {"x * 2", OPB_MUL, 2, false, "fadd st,st(\\(0\\))?\n", "fmul|fdiv"},
        {"2 * x", OPB_MUL, 2, true, "fadd st,st(\\(0\\))?\n", "fmul|fdiv"},
        {"1 / x", OPB_DIV, 1, true, "fdiv", nullptr},
    };
    auto java = [](int op, double k, bool k_first, double x) {
        return op == OPB_MUL ? x * k : k_first ? k / x : x / k;
    };
    for (const Case &c : cases)
        for (bool dbl : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (dbl ? " double" : " float"));
            Frame f0(4, 8), f1(4, 8);
            Frame *fr[2] = {&f0, &f1};
            void *entry[2];
            for (int w = 0; w < 2; w++) {
                fr[w]->with_fixed_area = true;
                entry[w] = fr[w]->emit(
                    [&](INSTATTR *a, Ops &) {
                        OPINFO x{}, k{}, t{};
                        x.otype = t.otype = OPTYPE_LOCAL;
                        x.dtype = t.dtype = k.dtype = dbl ? DATA_DOUBLE : DATA_FLOAT;
                        x.data.offset = 0;
                        t.data.offset = 4;
                        k.otype = OPTYPE_RAWIMMEDIATE;
                        k.data.offset = c.k;
                        if (c.k_first)
                            gen_op2_FFF(a, c.op, &t, &k, &x, nullptr);
                        else
                            gen_op2_FFF(a, c.op, &t, &x, &k, nullptr);
                        x87_flush(a);
                    },
                    4 + w);
            }
            std::string d;
            for (auto &l : enc_test::objdump(static_cast<CODEPTR>(entry[0]), f0.written()))
                d += l.text + "\n";
            if (c.wanted != nullptr)
                EXPECT_TRUE(std::regex_search(d, std::regex(std::string("(^|\n)") + c.wanted))) << d;
            if (c.unwanted != nullptr)
                EXPECT_FALSE(std::regex_search(d, std::regex(std::string("(^|\n)(") + c.unwanted + ")"))) << d;
            if (dbl) {
                for (double x : dvalues) {
                    std::vector<int32_t> args = {hi(bits(x)), lo(bits(x)), 0, 0};
                    uint64_t got = (static_cast<uint64_t>(static_cast<uint32_t>(call(entry[0], args))) << 32) |
                                   static_cast<uint32_t>(call(entry[1], args));
                    double want = java(c.op, c.k, c.k_first, x);
                    if (want != want)
                        EXPECT_TRUE(std::isnan(from_bits(got))) << x;
                    else
                        EXPECT_EQ(got, bits(want)) << x;
                    EXPECT_EQ(fpu_tags(), 0xFFFF);
                }
            } else {
                for (float x : fvalues) {
                    std::vector<int32_t> args = {static_cast<int32_t>(bits(x)), 0, 0, 0};
                    uint32_t got = static_cast<uint32_t>(call(entry[0], args));
                    float want = static_cast<float>(java(c.op, c.k, c.k_first, x));
                    float g;
                    std::memcpy(&g, &got, 4);
                    if (want != want)
                        EXPECT_TRUE(std::isnan(g)) << x;
                    else
                        EXPECT_EQ(got, bits(want)) << x;
                    EXPECT_EQ(fpu_tags(), 0xFFFF);
                }
            }
        }
}

TEST(FloatOps, FloatSourcesOfDoubleOperationsAreReadAsFloats)
{
    // t = f op d and t = d op f (t and d doubles, f a float local, or a float constant of the
    // constant pool in f's place) for every binary operation: the float is read as its own four
    // bytes, widened exactly, so the results are the host's double arithmetic on (double) f.
    // The word after f holds a pattern that a read of eight bytes would take in.
    const double inf = std::numeric_limits<double>::infinity();
    const float fvalues[] = {1.5f, -0.1f, 3.40282347e38f, 1.4e-45f, -0.0f, static_cast<float>(inf), std::nanf("")};
    const double dvalues[] = {2.0, -0.3, 1e300, -0.0, 7.25e-3};
    static const float pool_constant = 0.1f;
    struct Op {
        int op;
        const char *name;
    } ops[] = {{OPB_ADD, "add"}, {OPB_SUB, "sub"}, {OPB_MUL, "mul"}, {OPB_DIV, "div"}, {54, "reversed sub"},
               {55, "reversed div"}, {OPB_REM, "rem"}, {OPB_MAX, "max"}, {OPB_MIN, "min"}};
    auto java = [](int op, double x, double y) {
        switch (op) {
        case OPB_ADD: return x + y;
        case OPB_SUB: return x - y;
        case OPB_MUL: return x * y;
        case OPB_DIV: return x / y;
        case 54: return y - x;
        case 55: return y / x;
        case OPB_REM: return std::fmod(x, y);
        case OPB_MAX: return java_max(x, y);
        default: return java_min(x, y);
        }
    };
    for (const Op &o : ops)
        for (bool float_first : {true, false})
            for (bool constant : {false, true}) {
                SCOPED_TRACE(testing::Message() << o.name << (float_first ? " float first" : " float second")
                                                << (constant ? " (pool constant)" : ""));
                Frame f0(4, 8), f1(4, 8);
                Frame *fr[2] = {&f0, &f1};
                void *entry[2];
                for (int w = 0; w < 2; w++) {
                    fr[w]->with_fixed_area = true;
                    entry[w] = fr[w]->emit(
                        [&](INSTATTR *a, Ops &) {
                            OPINFO fl{}, d = dlocal(2), t = dlocal(4);
                            fl.dtype = DATA_FLOAT;
                            if (constant) {
                                fl.otype = OPTYPE_MEMIMMEDIATE;
                                fl.data.offset = reinterpret_cast<intptr_t>(&pool_constant);
                            } else {
                                fl.otype = OPTYPE_LOCAL;
                                fl.data.offset = 0;
                            }
                            if (float_first)
                                gen_op2_FFF(a, o.op, &t, &fl, &d, nullptr);
                            else
                                gen_op2_FFF(a, o.op, &t, &d, &fl, nullptr);
                            x87_flush(a);
                        },
                        4 + w);
                }
                if (constant && o.op != OPB_REM && o.op != OPB_MAX && o.op != OPB_MIN) {
                    // The constant is the memory operand of the operation when it is its second
                    // operand (a reversed form swaps them), else it is loaded as a dword.
                    bool second = float_first == (o.op == 54 || o.op == 55);
                    std::string d;
                    for (auto &l : enc_test::objdump(static_cast<CODEPTR>(entry[0]), f0.written()))
                        d += l.text + "\n";
                    const char *form = second ? "(^|\n)f(add|sub|mul|div)r? +DWORD PTR ds:0x" : "(^|\n)fld +DWORD PTR ds:0x";
                    EXPECT_TRUE(std::regex_search(d, std::regex(form))) << d;
                    EXPECT_FALSE(std::regex_search(d, std::regex("QWORD PTR ds:"))) << d;
                }
                for (float x : constant ? std::vector<float>{pool_constant}
                                        : std::vector<float>(std::begin(fvalues), std::end(fvalues)))
                    for (double y : dvalues) {
                        std::vector<int32_t> args = {static_cast<int32_t>(bits(x)), 0x7FF00001, hi(bits(y)),
                                                     lo(bits(y))};
                        uint64_t got = (static_cast<uint64_t>(static_cast<uint32_t>(call(entry[0], args))) << 32) |
                                       static_cast<uint32_t>(call(entry[1], args));
                        double wx = static_cast<double>(x);
                        double want = float_first ? java(o.op, wx, y) : java(o.op, y, wx);
                        if (want != want)
                            EXPECT_TRUE(std::isnan(from_bits(got))) << x << " " << y;
                        else
                            EXPECT_EQ(got, bits(want)) << x << " " << y;
                        EXPECT_EQ(fpu_tags(), 0xFFFF);
                    }
            }
}

TEST(FloatOps, DoubleSourceOfAFloatOperationGivesUp)
{
    // A float operation would have to round a double operand first: no pass makes that shape,
    // and it is refused with its reason instead of reading half of the double.
    Frame f(4, 8);
    f.with_fixed_area = true;
    std::string why;
    static std::string *reason;
    static std::jmp_buf env;
    reason = &why;
    auto saved = gen_give_up;
    gen_give_up = [](INSTATTR *, const char *what) {
        *reason = what;
        std::longjmp(env, 1);
    };
    if (setjmp(env) == 0) {
        f.emit(
            [&](INSTATTR *a, Ops &) {
                OPINFO t{}, s{}, d = dlocal(2);
                t.otype = s.otype = OPTYPE_LOCAL;
                t.dtype = s.dtype = DATA_FLOAT;
                t.data.offset = 4;
                s.data.offset = 0;
                gen_op2_FFF(a, OPB_ADD, &t, &s, &d, nullptr);
            },
            4);
    }
    gen_give_up = saved;
    EXPECT_EQ(why, "a double source of a float operation");
}

TEST(FloatOps, ConstantsAreMemoryOperandsOfTheArithmetic)
{
    // t = x op K with K a constant of the constant pool (at its own address) or of the method's
    // data table (placed behind the code), float and double: one arithmetic instruction with the
    // constant as its memory operand, no load of the constant, the host's IEEE results.
    static const float kf = 0.3f;
    static const double kd = -1.0e-3;
    const double dvalues[] = {1.0, -2.5, 1e308, 0.1};
    const float fvalues[] = {1.0f, -2.5f, 3e38f, 0.1f};
    enc_test::Listings listings;
    for (int kind : {OPTYPE_MEMIMMEDIATE, OPTYPE_NEWIMMEDIATE})
        for (bool dbl : {true, false})
            for (int op : {int(OPB_ADD), int(OPB_SUB), int(OPB_MUL), int(OPB_DIV), 54, 55}) {
                std::string what = std::string(kind == OPTYPE_MEMIMMEDIATE ? "pool" : "table") +
                                   (dbl ? " double" : " float") + " op " + std::to_string(op);
                for (int word : {0, 1}) {
                    if (word == 1 && !dbl)
                        continue;
                    Frame f(2, 4);
                    f.with_fixed_area = true;
                    f.minfo.estimate_code_size = 0;
                    f.e.md.datatable_counted = 0;
                    f.e.size_pass();
                    init_gen_datatable(&f.minfo);
                    auto body = [&](INSTATTR *a, Ops &) {
                        OPINFO x{}, k{}, t{};
                        x.otype = t.otype = OPTYPE_LOCAL;
                        x.dtype = t.dtype = k.dtype = dbl ? DATA_DOUBLE : DATA_FLOAT;
                        x.data.offset = 0;
                        t.data.offset = 2;
                        k.otype = static_cast<OPTYPE>(kind);
                        k.data.offset = dbl ? reinterpret_cast<intptr_t>(&kd) : reinterpret_cast<intptr_t>(&kf);
                        gen_op2_FFF(a, op, &t, &x, &k, nullptr);
                        x87_flush(a);
                    };
                    f.pass(body, 2 + word);
                    gen_datatable(&f.e.ia);
                    uint32_t size = f.e.ia.native_code_size + f.minfo.estimate_code_size;
                    uint32_t spill = f.e.ia.status & (IS_FLOAT_SPILL_NEEDED | IS_DOUBLE_SPILL_NEEDED);
                    squeeze_local_variable_index(&f.e.ia);
                    f.e.write_pass();
                    f.e.ia.status |= spill;
                    f.start = f.e.ia.ccp;
                    init_gen_datatable(&f.minfo);
                    f.pass(body, 2 + word);
                    size_t code = f.written();
                    gen_datatable(&f.e.ia);
                    EXPECT_GE(size, f.written()) << what;
                    if (dbl) {
                        for (double x : dvalues) {
                            double want = op == OPB_ADD ? x + kd : op == OPB_SUB ? x - kd : op == OPB_MUL ? x * kd
                                        : op == OPB_DIV ? x / kd : op == 54 ? kd - x : kd / x;
                            uint32_t got = static_cast<uint32_t>(call(f.start, {hi(bits(x)), lo(bits(x))}));
                            EXPECT_EQ(got, static_cast<uint32_t>(word == 0 ? hi(bits(want)) : lo(bits(want))))
                                << what << " " << x;
                            EXPECT_EQ(fpu_tags(), 0xFFFF);
                        }
                    } else {
                        for (float x : fvalues) {
                            float want = op == OPB_ADD ? x + kf : op == OPB_SUB ? x - kf : op == OPB_MUL ? x * kf
                                       : op == OPB_DIV ? x / kf : op == 54 ? kf - x : kf / x;
                            uint32_t got = static_cast<uint32_t>(call(f.start, {static_cast<int32_t>(bits(x)), 0}));
                            EXPECT_EQ(got, bits(want)) << what << " " << x;
                            EXPECT_EQ(fpu_tags(), 0xFFFF);
                        }
                    }
                    if (word != 0)
                        continue;
                    // A reversed form (K - x, K / x) loads the constant and reads x from its
                    // frame slot instead: one load either way.
                    std::string size_word = dbl ? "QWORD" : "DWORD";
                    bool reversed = op == 54 || op == 55;
                    // The constant's address: its own in the pool, else one in the table behind
                    // the code.
                    uintptr_t own = dbl ? reinterpret_cast<uintptr_t>(&kd) : reinterpret_cast<uintptr_t>(&kf);
                    bool pool = kind == OPTYPE_MEMIMMEDIATE;
                    uintptr_t table_lo = reinterpret_cast<uintptr_t>(f.start) + code,
                              table_hi = reinterpret_cast<uintptr_t>(f.start) + f.written();
                    listings.add(f.start, code, what, [=](const std::vector<enc_test::DisasmLine> &l) {
                        std::string d = enc_test::text_of(l);
                        std::string form = reversed ? "(^|\n)fld +" : "(^|\n)f(add|sub|mul|div)r? +";
                        std::smatch m;
                        ASSERT_TRUE(std::regex_search(d, m, std::regex(form + size_word + " PTR ds:0x([0-9a-f]+)")))
                            << d;
                        uintptr_t at = std::stoul(m[m.size() - 1].str(), nullptr, 16);
                        if (pool)
                            EXPECT_EQ(at, own) << d;
                        else
                            EXPECT_TRUE(at >= table_lo && at < table_hi) << d;
                        if (reversed)
                            EXPECT_TRUE(std::regex_search(
                                d, std::regex("(^|\n)f(sub|div)r? +" + size_word + " PTR \\[esp")))
                                << d;
                        else
                            EXPECT_FALSE(std::regex_search(d, std::regex("(^|\n)fld +" + size_word + " PTR ds:")))
                                << d;
                    });
                }
            }
}

TEST(FloatOps, FloatResultsOfAFloatOnlyMethodAreRoundedOnceEach)
{
    // u = (a op1 b) op2 c in a method that computes with floats alone (no strictfp): every
    // result is a float as the language defines it, the subnormal products rounded once (a
    // 24-bit rounding before the subnormal one would give the neighbour), a product beyond the
    // float range infinite before the next operation, a tiny one zero, a sum of 2^24 and 1 even.
    // Expected bits from an exact rational model, printed alike by the host JDK and the
    // reference JVM.
    struct Case {
        const char *name;
        int op1, op2;
        uint32_t a, b, c, want;
    } cases[] = {
        {"subnormal product 1", OPB_MUL, OPB_ADD, 0x1f06a321, 0x1f1413b4, 0x00000000, 0x0009bc15},
        {"subnormal product 2", OPB_MUL, OPB_ADD, 0x2877dcf9, 0x1626bdc3, 0x00000000, 0x00142e21},
        {"subnormal product 3", OPB_MUL, OPB_ADD, 0x2176fb51, 0x1b925760, 0x00000000, 0x000234bf},
        {"subnormal product 4", OPB_MUL, OPB_ADD, 0x213b9c56, 0x1c746226, 0x00000000, 0x000598c7},
        {"overflow, then a tenth", OPB_MUL, OPB_MUL, 0x7f61b1e6, 0x41200000, 0x3dcccccd, 0x7f800000},
        {"underflow, then 1e30", OPB_MUL, OPB_MUL, 0x0da24260, 0x0da24260, 0x7149f2ca, 0x00000000},
        {"2^24 + 1 + 1", OPB_ADD, OPB_ADD, 0x4b800000, 0x3f800000, 0x3f800000, 0x4b800000},
        {"1 / 3 * 3", OPB_DIV, OPB_MUL, 0x3f800000, 0x40400000, 0x40400000, 0x3f800000},
        {"1e8 + 1 - 1e8", OPB_ADD, OPB_SUB, 0x4cbebc20, 0x3f800000, 0x4cbebc20, 0x00000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(3, 6);
        f.with_fixed_area = true;
        void *entry = f.emit(
            [&](INSTATTR *a, Ops &) {
                auto flocal = [](int i) {
                    OPINFO o{};
                    o.otype = OPTYPE_LOCAL;
                    o.dtype = DATA_FLOAT;
                    o.data.offset = i;
                    return o;
                };
                OPINFO la = flocal(0), lb = flocal(1), lc = flocal(2), t = flocal(3), u = flocal(4);
                gen_op2_FFF(a, c.op1, &t, &la, &lb, nullptr);
                gen_op2_FFF(a, c.op2, &u, &t, &lc, nullptr);
                x87_flush(a);
            },
            4);
        std::vector<int32_t> args = {static_cast<int32_t>(c.a), static_cast<int32_t>(c.b), static_cast<int32_t>(c.c)};
        EXPECT_EQ(static_cast<uint32_t>(call(entry, args)), c.want);
        EXPECT_EQ(fpu_tags(), 0xFFFF);
    }
}
