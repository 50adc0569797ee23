// Float and double arithmetic and conversions run as machine code in a compiled-method frame:
// a long chain of operations over more double locals than the x87 stack has registers keeps
// the model's stack equal to the processor's (empty between quadruples, the tag word all empty
// after the call), against a model computed here on exact integer values; the conversions to
// int and long take the inline path and the out-of-line recovery stub, against the language's
// rules written out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "codegen_fixture.h"
#include "gen_conv_ops.h"
#include "gen_cs_int.h"
#include "gen_float_ops.h"
#include "gen_native_code.h"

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

}  // namespace

// Double locals: the arguments at 0-1 and 2-3, then V(k) = 4 + 2k for k = 0..11.
TEST(FloatOps, DeepChainKeepsTheX87StackEmptyBetweenQuadruples)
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
        bool empty_between = true;
        void *entry = f.emit(
            [&](INSTATTR *a, Ops &) {
                for (const Step &s : steps) {
                    OPINFO t = dlocal(loc(s.t)), x = dlocal(loc(s.s1)), y = dlocal(loc(s.s2));
                    gen_op2_FFF(a, s.op, &t, &x, &y, nullptr);
                    empty_between = empty_between && a->hw_fp_stack_top == a->hw_fp_stack_bottom;
                }
            },
            V(0) + word);
        EXPECT_TRUE(empty_between);
        for (auto args : {std::vector<double>{3.0, -5.0}, std::vector<double>{7.0, 2.0}, std::vector<double>{-1.0, 4.0}}) {
            double m = model(args[0], args[1]);
            uint64_t want = bits(m);
            int32_t got = call(entry, {hi(bits(args[0])), lo(bits(args[0])), hi(bits(args[1])), lo(bits(args[1]))});
            if (std::isnan(m)) {
                // A remainder by zero on the way: any NaN (its sign and payload are the processor's).
                if (word == 0)
                    EXPECT_EQ(got & 0x7FF00000, 0x7FF00000) << args[0] << ", " << args[1];
            } else {
                EXPECT_EQ(got, word == 0 ? hi(want) : lo(want)) << args[0] << ", " << args[1] << " word " << word;
            }
            EXPECT_EQ(fpu_tags(), 0xFFFF) << "the x87 stack is empty after the call";
        }
    }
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
