// Long emitters over the register manager: every operation runs as machine code in register,
// memory (a full register file) and immediate shapes, into a fresh pair, into its first source
// and into pairs whose words are another pair's words, against a 64-bit model of the language's
// long arithmetic; the carry chain and the division guards are checked by objdump.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "codegen_fixture.h"
#include "gen_long_ops.h"
#include "jit_runtime.h"

using namespace cg_test;
using enc_test::objdump;

namespace {

const int64_t kValues[] = {0, 1, -1, 2, -7, 10, 0x7FFFFFFF, 0x80000000LL, -0x80000000LL, -0x80000001LL,
                           0xFFFFFFFFLL, 0x100000000LL, 0x100000001LL, -0x100000000LL, 0x123456789ABCDEFLL,
                           -0x123456789ABCDEFLL, LLONG_MAX, LLONG_MIN, LLONG_MIN + 1};

int64_t java_op(int op, int64_t a, int64_t b)
{
    uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    switch (op) {
    case OPB_ADD: return static_cast<int64_t>(ua + ub);
    case OPB_SUB: return static_cast<int64_t>(ua - ub);
    case OPB_MUL: return static_cast<int64_t>(ua * ub);
    case OPB_AND: return a & b;
    case OPB_OR: return a | b;
    case OPB_XOR: return a ^ b;
    case OPB_MAX: return a > b ? a : b;
    case OPB_MIN: return a < b ? a : b;
    case OPB_DIV: return b == -1 ? static_cast<int64_t>(0 - ua) : a / b;
    case OPB_REM: return b == -1 ? 0 : a % b;
    case OPB_SHL: return static_cast<int64_t>(ua << (b & 63));
    case OPB_SHR: return a >> (b & 63);
    case OPB_USHR: return static_cast<int64_t>(ua >> (b & 63));
    }
    ADD_FAILURE() << "op " << op;
    return 0;
}

const int kBinaryOps[] = {OPB_ADD, OPB_SUB, OPB_MUL, OPB_AND, OPB_OR, OPB_XOR, OPB_MAX, OPB_MIN, OPB_DIV, OPB_REM};

// A long local pair: the high word in local n, the low word in local n + 1 (as the compiler
// numbers the words of a long local).
struct Pair {
    OPINFO lo, hi;
};
Pair local_pair(Ops &o, int n, bool lastuse = false) { return {o.L(n + 1, lastuse), o.L(n, lastuse)}; }
Pair const_pair(int64_t v)
{
    return {Ops::C(static_cast<int32_t>(v)), Ops::C(static_cast<int32_t>(static_cast<uint64_t>(v) >> 32))};
}

// Where the result goes. a = locals 0 (high) and 1 (low), b = locals 2 and 3.
enum class Into { Fresh, FirstSource, LowOnSourceHigh, HighOnSourceLow, LowOnSecondHigh };

struct Shape {
    bool b_const;
    bool a_dies;
    Into into;
    bool pressure;   // six other locals held in registers first: sources are read from memory
};

const Shape kShapes[] = {
    {false, false, Into::Fresh, false},          {true, false, Into::Fresh, false},
    {false, true, Into::Fresh, false},           {false, false, Into::FirstSource, false},
    {true, false, Into::FirstSource, false},     {false, false, Into::Fresh, true},
    {true, false, Into::Fresh, true},            {false, false, Into::LowOnSourceHigh, false},
    {false, false, Into::HighOnSourceLow, false}, {false, false, Into::LowOnSecondHigh, true},
    {true, true, Into::LowOnSourceHigh, true},
};

std::string describe(int op, const Shape &s)
{
    return "op " + std::to_string(op) + (s.b_const ? " const" : "") + (s.a_dies ? " a-dies" : "") + " into " +
           std::to_string(static_cast<int>(s.into)) + (s.pressure ? " pressure" : "");
}

// The target pair's locals (high, low).
std::pair<int, int> target_locals(Into into)
{
    switch (into) {
    case Into::Fresh: return {4, 5};
    case Into::FirstSource: return {0, 1};
    case Into::LowOnSourceHigh: return {12, 0};    // low word over a's high word
    case Into::HighOnSourceLow: return {1, 12};    // high word over a's low word
    default: return {12, 2};                       // low word over b's high word
    }
}

void fill_registers(INSTATTR *a, Ops &o)
{
    for (int j = 0; j < 6; j++) {
        OPINFO t = o.L(6 + j), c = Ops::C(1000 * (j + 1));
        gen_move_II(a, &t, &c, 1);
        _TICK(a, nullptr, 3);
    }
}

// t = a op b over the shape; the pressure locals must keep their values (their sum is added
// to the result's low word by an int add after the operation).
typedef std::function<void(INSTATTR *, OPINFO *, OPINFO *, Pair &, Pair &)> LongBody;

Body shaped(const Shape &s, int64_t k, const LongBody &emit)
{
    return [=](INSTATTR *a, Ops &o) {
        // Records for the division's zero-divisor site (its stub is not emitted: the tests
        // divide by nonzero values only, the harness has no throw machinery).
        static test_and_throw sites[8];
        a->md->throw_next = sites;
        if (s.pressure)
            fill_registers(a, o);
        Pair x = local_pair(o, 0, s.a_dies);
        Pair y = s.b_const ? const_pair(k) : local_pair(o, 2);
        auto [th, tl] = target_locals(s.into);
        OPINFO t_lo = o.L(tl), t_hi = o.L(th);
        emit(a, &t_lo, &t_hi, x, y);
        _TICK(a, nullptr, 3);
        if (s.pressure) {
            for (int j = 0; j < 6; j++) {
                OPINFO r = o.L(tl), l = o.L(6 + j, true);
                gen_op2_III(a, OPB_ADD, &r, &r, &l, nullptr);
                _TICK(a, nullptr, 3);
            }
        }
    };
}

int32_t pressure_sum() { return 1000 + 2000 + 3000 + 4000 + 5000 + 6000; }

// Runs the body twice (result = the target's low word, then its high word) over every pair of
// values (or the given second values); stops at the first mismatch.
template <typename Want>
void check(const Shape &s, int64_t k, const LongBody &emit, Want want, const std::string &what,
           const int64_t *bs = nullptr, size_t nb = 0)
{
    auto [th, tl] = target_locals(s.into);
    Frame flo(4, 14), fhi(4, 14);
    void *lo_fn = flo.emit(shaped(s, k, emit), tl);
    void *hi_fn = fhi.emit(shaped(s, k, emit), th);
    ASSERT_GE(flo.size_pass_bytes, flo.written()) << what;
    for (int64_t x : kValues) {
        for (size_t i = 0; i < (s.b_const ? 1 : (bs != nullptr ? nb : std::size(kValues))); i++) {
            int64_t y = s.b_const ? k : (bs != nullptr ? bs[i] : kValues[i]);
            bool skip = false;
            int64_t w = want(x, y, &skip);
            if (skip)
                continue;
            std::vector<int32_t> args = {hi(x), lo(x), hi(y), lo(y)};
            int32_t got_lo = call(lo_fn, args), got_hi = call(hi_fn, args);
            int32_t want_lo = lo(w) + (s.pressure ? pressure_sum() : 0);
            ASSERT_EQ(got_lo, want_lo) << what << " x=" << x << " y=" << y;
            ASSERT_EQ(got_hi, hi(w)) << what << " x=" << x << " y=" << y;
        }
    }
}

std::string disasm(Frame &f)
{
    std::string s;
    for (auto &l : objdump(f.start, f.written()))
        s += l.text + "\n";
    return s;
}

}  // namespace

TEST(LongOps, BinaryOperationsMatchTheLanguage)
{
    for (int op : kBinaryOps) {
        for (const Shape &s : kShapes) {
            std::vector<int64_t> consts = {0};
            if (s.b_const)
                consts = {1, -1, 2, 3, -7, 10, 0x7FFFFFFF, -0x80000000LL, 0x100000000LL, 0xFFFFFFFFLL,
                          0x123456789LL, LLONG_MIN, LLONG_MAX, 0};
            for (int64_t k : consts) {
                if (k == 0 && s.b_const && (op == OPB_DIV || op == OPB_REM))
                    continue;
                check(
                    s, k,
                    [op](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &y) {
                        static codeattribute ca;
                        ca = codeattribute{};
                        gen_op2_LLL(a, op, tl, th, &x.lo, &x.hi, &y.lo, &y.hi, &ca);
                    },
                    [op](int64_t x, int64_t y, bool *skip) {
                        // A zero divisor faults; the harness has no fault handler.
                        *skip = (op == OPB_DIV || op == OPB_REM) && y == 0;
                        return *skip ? 0 : java_op(op, x, y);
                    },
                    describe(op, s) + " k=" + std::to_string(k));
            }
        }
    }
}

TEST(LongOps, ShiftsMaskTheCountToSixBits)
{
    const int64_t counts[] = {0, 1, 2, 31, 32, 33, 63, 64, 65, -1, -32, 127, INT_MIN};
    for (int op : {OPB_SHL, OPB_SHR, OPB_USHR}) {
        for (const Shape &s : kShapes) {
            std::vector<int64_t> consts = {0};
            if (s.b_const)
                consts.assign(std::begin(counts), std::end(counts));
            for (int64_t k : consts) {
                check(
                    s, k,
                    [op](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &y) {
                        gen_op15_LLI(a, op, tl, th, &x.lo, &x.hi, &y.lo, nullptr);   // count: b's low word
                    },
                    [op](int64_t x, int64_t y, bool *skip) {
                        *skip = false;
                        return java_op(op, x, static_cast<int32_t>(y));
                    },
                    describe(op, s) + " k=" + std::to_string(k), counts, std::size(counts));
            }
        }
    }
}

TEST(LongOps, NegationAbsoluteValueAndCompare)
{
    for (const Shape &s : kShapes) {
        if (s.b_const)
            continue;
        for (int op : {OPU_NEG, OPU_ABS}) {
            check(
                s, 0,
                [op](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &) { gen_op1_LL(a, op, tl, th, &x.lo, &x.hi, nullptr); },
                [op](int64_t x, int64_t, bool *skip) {
                    *skip = false;
                    uint64_t n = 0 - static_cast<uint64_t>(x);
                    return static_cast<int64_t>(op == OPU_NEG || x < 0 ? n : static_cast<uint64_t>(x));
                },
                describe(op, s));
        }
    }
    // lcmp: the int result in the target's low word; its high word stays what the model says.
    for (const Shape &s : kShapes) {
        for (int64_t k : s.b_const ? std::vector<int64_t>{0, -1, 0x80000000LL, 0x7FFFFFFF, LLONG_MIN}
                                   : std::vector<int64_t>{0}) {
            check(
                s, k,
                [](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &y) {
                    gen_cmp_ILL(a, tl, &x.lo, &x.hi, &y.lo, &y.hi);
                    OPINFO zero = Ops::C(0);
                    gen_move_II(a, th, &zero, 1);
                },
                [](int64_t x, int64_t y, bool *skip) {
                    *skip = false;
                    return static_cast<int64_t>(x < y ? -1 : x == y ? 0 : 1) & 0xFFFFFFFFLL;
                },
                "lcmp " + describe(0, s) + " k=" + std::to_string(k));
        }
    }
}

// A long divided by an int register (the divisor's high word is only its sign): the inline idiv
// is taken only where the quotient fits in 32 bits. The magnitude of 0x80000000 is 2^31, so a
// dividend high word of 0x40000000 or more must take the helper (Long.MAX_VALUE / MIN_VALUE).
TEST(LongOps, DivisionByAnIntRegisterGuardsTheQuotient)
{
    const int64_t divisors[] = {1, -1, 2, 3, -3, 7, 10, 0x7FFFFFFF, -0x80000000LL, -0x7FFFFFFF};
    const int64_t dividends[] = {LLONG_MAX, LLONG_MIN, 0x3FFFFFFFFFFFFFFFLL, 0x4000000000000000LL, 0x7FFFFFFF00000000LL,
                                 10, -10, 0, 0x80000000LL, 0x17FFFFFFFLL, -0x17FFFFFFFLL, 0x23456789ABCDEFLL};
    for (int op : {OPB_DIV, OPB_REM}) {
        for (bool pressure : {false, true}) {
            Shape s{false, false, Into::Fresh, pressure};
            auto emit = [op](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &y) {
                static codeattribute ca;
                ca = codeattribute{};
                gen_div_LLI(a, op, tl, th, &x.lo, &x.hi, &y.lo, &ca);
            };
            auto [th, tl] = target_locals(s.into);
            Frame flo(4, 14), fhi(4, 14);
            void *lo_fn = flo.emit(shaped(s, 0, emit), tl);
            void *hi_fn = fhi.emit(shaped(s, 0, emit), th);
            for (int64_t x : dividends) {
                for (int64_t d : divisors) {
                    int64_t w = java_op(op, x, d);
                    std::vector<int32_t> args = {hi(x), lo(x), d < 0 ? -1 : 0, lo(d)};
                    ASSERT_EQ(call(lo_fn, args), lo(w) + (pressure ? pressure_sum() : 0)) << op << " " << x << " / " << d;
                    ASSERT_EQ(call(hi_fn, args), hi(w)) << op << " " << x << " / " << d;
                }
            }
            if (!pressure) {
                EXPECT_NE(disasm(flo).find("shr"), std::string::npos) << "the guard halves the magnitude logically\n"
                                                                       << disasm(flo);
            }
        }
    }
}

// The carry chain survives the layer's identities: a constant whose low or high word is 0 still
// emits the add or sub of the low word and the adc or sbb of the high word, in registers and
// on a long local that no register holds (updated in its frame slots).
TEST(LongOps, AddAndSubtractKeepTheCarryChain)
{
    struct Row {
        int op;
        int64_t k;
        bool in_frame;
        const char *low, *high;
    } rows[] = {{OPB_ADD, 0x100000000LL, false, "add", "adc"},
                {OPB_ADD, 5, false, "add", "adc"},
                {OPB_SUB, 0x100000000LL, false, "sub", "sbb"},
                {OPB_SUB, 0xFFFFFFFFLL, false, "sub", "sbb"},
                {OPB_ADD, 0x100000000LL, true, "add DWORD PTR [esp", "adc DWORD PTR [esp"},
                {OPB_SUB, 7, true, "sub DWORD PTR [esp", "sbb DWORD PTR [esp"}};
    for (const Row &r : rows) {
        Shape s{true, false, r.in_frame ? Into::FirstSource : Into::Fresh, false};
        Frame f(4, 14);
        void *fn = f.emit(shaped(s, r.k,
                                 [&](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &y) {
                                     gen_op2_LLL(a, r.op, tl, th, &x.lo, &x.hi, &y.lo, &y.hi, nullptr);
                                 }),
                          target_locals(s.into).first);
        std::string text = disasm(f);
        size_t l = text.find(r.low);
        ASSERT_NE(l, std::string::npos) << text;
        EXPECT_NE(text.find(r.high, l), std::string::npos) << text;
        for (int64_t x : {0LL, -1LL, 0xFFFFFFFFLL, LLONG_MAX}) {
            std::vector<int32_t> args = {hi(x), lo(x), 0, 0};
            EXPECT_EQ(call(fn, args), hi(java_op(r.op, x, r.k))) << r.op << " " << r.k << " x=" << x;
        }
    }
}

// A second pair that lives in its frame slots only is read in place by the operation: the low
// word's add/sub/logic and the high word's adc/sbb/logic take [esp+...] as their source.
TEST(LongOps, SecondPairReadFromItsFrameSlots)
{
    struct Row {
        int op;
        const char *low, *high;
    } rows[] = {{OPB_ADD, "add", "adc"}, {OPB_SUB, "sub", "sbb"}, {OPB_AND, "and", "and"},
                {OPB_OR, "or", "or"}, {OPB_XOR, "xor", "xor"}};
    enc_test::Listings listings;
    for (const Row &r : rows) {
        Shape s{false, false, Into::Fresh, false};
        Frame f(4, 14);
        void *fn = f.emit(shaped(s, 0,
                                 [&](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &y) {
                                     gen_op2_LLL(a, r.op, tl, th, &x.lo, &x.hi, &y.lo, &y.hi, nullptr);
                                 }),
                          target_locals(s.into).second);
        // the low word's instruction, then the high word's, each with a frame slot as source
        listings.add(f.start, f.written(), r.low, [r](const std::vector<enc_test::DisasmLine> &lines) {
            int found = 0;
            for (auto &line : lines) {
                const char *want = found == 0 ? r.low : r.high;
                if (found < 2 && line.text.rfind(std::string(want) + " e", 0) == 0 &&
                    line.text.find(",DWORD PTR [esp+") != std::string::npos)
                    found++;
            }
            EXPECT_EQ(found, 2) << enc_test::text_of(lines);
        });
        for (int64_t x : kValues)
            for (int64_t y : {int64_t{1}, int64_t{-1}, int64_t{0xFFFFFFFF}, LLONG_MIN, int64_t{0x123456789}}) {
                std::vector<int32_t> args = {hi(x), lo(x), hi(y), lo(y)};
                EXPECT_EQ(call(fn, args), lo(java_op(r.op, x, y))) << r.op << " x=" << x << " y=" << y;
            }
    }
}

// Multiplication by a constant that fits in 32 bits (high word 0 or -1) stays inline; any other
// factor pair takes the run-time helper unless both high words are 0.
TEST(LongOps, MultiplicationByAnIntConstantCallsNoHelper)
{
    for (int64_t k : {10LL, 0xFFFFFFFFLL, -7LL, 0x100000000LL}) {
        Shape s{true, false, Into::Fresh, false};
        Frame f(4, 14);
        f.emit(shaped(s, k,
                      [&](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &y) {
                          gen_op2_LLL(a, OPB_MUL, tl, th, &x.lo, &x.hi, &y.lo, &y.hi, nullptr);
                      }),
               4);
        std::string text = disasm(f);
        bool fits = k == 10 || k == 0xFFFFFFFFLL || k == -7;
        EXPECT_EQ(text.find("call") == std::string::npos, fits) << k << "\n" << text;
    }
}

// A factor that is an int (its high word vacant), on either side: a factor of 0 .. 2^31-1
// multiplies inline, a negative one calls the run-time helper; two ints give the whole signed
// product with one imul.
TEST(LongOps, MultiplicationByAnIntFactor)
{
    const int64_t ints[] = {0, 1, -1, 2, -7, 10, 0x7FFFFFFF, -0x80000000LL, 0x12345, -0x12345};
    OPINFO vacant{};
    vacant.otype = OPTYPE_VACANT;
    for (const Shape &s : kShapes) {
        if (s.b_const)
            continue;
        for (int form = 0; form < 3; form++) {   // long * int, int * long, int * int
            check(
                s, 0,
                [form, vacant](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &y) mutable {
                    OPINFO *xh = form == 0 ? &x.hi : &vacant, *yh = form == 1 ? &y.hi : &vacant;
                    gen_op2_LLL(a, OPB_MUL, tl, th, &x.lo, xh, &y.lo, yh, nullptr);
                },
                [form](int64_t x, int64_t y, bool *skip) {
                    *skip = false;
                    int64_t a = form == 0 ? x : static_cast<int32_t>(x);
                    int64_t b = form == 1 ? y : static_cast<int32_t>(y);
                    return java_op(OPB_MUL, a, b);
                },
                "int factor form " + std::to_string(form) + " " + describe(OPB_MUL, s), form == 1 ? kValues : ints,
                form == 1 ? std::size(kValues) : std::size(ints));
        }
    }
    // The code: a sign test of the factor in front of the unsigned multiplies and the helper.
    Shape s{false, false, Into::Fresh, false};
    Frame f(4, 14);
    f.emit(shaped(s, 0,
                  [vacant](INSTATTR *a, OPINFO *tl, OPINFO *th, Pair &x, Pair &y) mutable {
                      gen_op2_LLL(a, OPB_MUL, tl, th, &x.lo, &x.hi, &y.lo, &vacant, nullptr);
                  }),
           4);
    std::string text = disasm(f);
    EXPECT_NE(text.find("jl "), std::string::npos) << text;
    EXPECT_NE(text.find("mul "), std::string::npos) << text;
    EXPECT_NE(text.find("call"), std::string::npos) << text;
}
