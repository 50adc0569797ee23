// The run-time helpers, each called the way compiled code calls it (a near call made by the
// encoder from the helper table) with its inputs in the registers and on the stacks its
// contract names; the registers the contract keeps are checked after the call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "rt_fixture.h"

extern void (*lumora_ExecuteStaticInitializers)(ClassClass *cb);
extern HObject *(*lumora_AllocObject)(ExecEnv *ee, ClassClass *cb);
extern HObject *(*lumora_AllocArray)(ExecEnv *ee, int type, int32_t length);
extern bool_t (*lumora_is_instance_of)(HObject *o, ClassClass *cb, ExecEnv *ee);
extern bool_t (*lumora_ResolveClassConstant2)(cp_item_type *cp, unsigned idx, ExecEnv *ee, unsigned mask, bool_t init);
extern bool_t (*lumora_ResolveClassConstantFromClass2)(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned mask,
                                                        bool_t init);

using namespace rt_test;
using enc_test::Emission;

namespace {

const Regs SENTINEL = {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555, 0x66666666, 0x77777777};

uint32_t bswap(uint32_t v)
{
    return __builtin_bswap32(v);
}

TEST(Helpers, TablesHoldEveryNumberedHelperAndTheConstants)
{
    uint32_t *t = _GET_DECODE_TABLE_BASE();
    const uint32_t missing = t[6];   // a number no Part uses
    std::vector<int> numbered = {0, 1, 2, 3, 4, 5, 10, 11, 12, 14, 15, 16, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 186, 187, 188, 189, 196};
    for (int i = 68; i <= 181; i++)
        numbered.push_back(i);
    for (int n : numbered)
        EXPECT_NE(t[n], missing) << "helper " << n;
    // One entry routine per variant serves all fifteen shapes; the variants differ.
    EXPECT_EQ(t[68], t[82]);
    EXPECT_NE(t[68], t[98]);
    EXPECT_NE(t[68], t[83]);
    EXPECT_NE(t[144], t[163]);
    EXPECT_NE(t[128], t[131]);

    const uint16_t *cw = _GET_FCONTROL_WORD_BASE();
    EXPECT_EQ(cw[0], 0x027F);
    EXPECT_EQ(cw[1], 0x0E7F);
    EXPECT_EQ(cw[2], 0x007F);
    EXPECT_EQ(cw[3], 0x0C7F);
    const auto *c = reinterpret_cast<const uint8_t *>(_GET_FCONST_BASE());
    float f[3];
    double d[2];
    memcpy(f, c, 12);
    memcpy(&d[0], c + 12, 8);
    memcpy(&d[1], c + 20, 8);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_FALSE(std::signbit(f[0]));
    EXPECT_EQ(f[1], 1.0f);
    EXPECT_EQ(f[2], 2.0f);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 1.0);
}

TEST(Helpers, TheEncoderCallsAHelperThroughTheTable)
{
    Emission e;
    CODEPTR at = e.ia.ccp;
    _gen_call(&e.ia, 26);
    auto lines = enc_test::objdump(at, 5);
    ASSERT_EQ(lines.size(), 1u);
    char want[32];
    snprintf(want, sizeof want, "call 0x%x", _GET_DECODE_TABLE_BASE()[26] - (uint32_t)(uintptr_t)at);
    EXPECT_EQ(lines[0].text, want);
}

// ---------------------------------------------------------------------------------------
// __lookupswitch

struct Switch {
    Emission e;
    HarnessFn fn;
    std::vector<uint32_t> pairs;   // as the bytecode holds them: big-endian key, offset
};

// The call is followed by npairs + 1 slots; target k (slot k) sets EDX = k and joins the end.
void build_switch(Switch &s, const std::vector<int32_t> &keys)
{
    for (int32_t k : keys) {
        s.pairs.push_back(bswap((uint32_t)k));
        s.pairs.push_back(0xDEADBEEF);
    }
    size_t n = keys.size();
    s.fn = emit_harness(s.e, [&](INSTATTR *a) {
        _gen_call(a, 1);
        CODEPTR slots = a->ccp;
        a->ccp += 4 * (n + 1);
        std::vector<CODEPTR> joins;
        for (size_t k = 0; k <= n; k++) {
            uint32_t target = (uint32_t)(uintptr_t)a->ccp;
            memcpy(slots + 4 * k, &target, 4);
            _gen_move_gr_i4(a, EDX, (int32_t)k);
            emit_bytes(a, {0xE9});
            joins.push_back(a->ccp);
            a->ccp += 4;
        }
        for (CODEPTR j : joins) {
            int32_t rel = (int32_t)(a->ccp - (j + 4));
            memcpy(j, &rel, 4);
        }
    });
}

TEST(Helpers, LookupswitchFindsEveryKeyAndTheDefault)
{
    std::vector<int32_t> keys;
    std::mt19937 rng(7);
    keys.push_back(INT32_MIN);
    keys.push_back(-1);
    keys.push_back(0);
    keys.push_back(INT32_MAX);
    while (keys.size() < 150) {
        int32_t k = (int32_t)rng();
        if (std::find(keys.begin(), keys.end(), k) == keys.end())
            keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    Switch s;
    build_switch(s, keys);
    auto call = [&](int32_t key) {
        Regs in = SENTINEL, out{};
        in.ecx = (uint32_t)key;
        in.eax = (uint32_t)(uintptr_t)s.pairs.data();
        in.edx = (uint32_t)(keys.size() - 1);
        s.fn(&in, &out);
        EXPECT_EQ(out.eax, in.eax);
        EXPECT_EQ(out.ecx, in.ecx);
        EXPECT_EQ(out.ebx, in.ebx);
        EXPECT_EQ(out.ebp, in.ebp);
        EXPECT_EQ(out.esi, in.esi);
        EXPECT_EQ(out.edi, in.edi);
        return out.edx;
    };
    for (size_t i = 0; i < keys.size(); i++)
        ASSERT_EQ(call(keys[i]), i + 1) << "key " << keys[i];
    // Keys between neighbours, and next to the ends.
    for (size_t i = 0; i + 1 < keys.size(); i += 7) {
        if (keys[i] + 1 != keys[i + 1]) {
            EXPECT_EQ(call(keys[i] + 1), 0u);
        }
    }
    Switch one;
    build_switch(one, {42});
    Regs in = SENTINEL, out{};
    in.eax = (uint32_t)(uintptr_t)one.pairs.data();
    in.edx = 0;
    for (int32_t key : {41, 42, 43}) {
        in.ecx = (uint32_t)key;
        one.fn(&in, &out);
        EXPECT_EQ(out.edx, key == 42 ? 1u : 0u) << key;
    }
}

// ---------------------------------------------------------------------------------------
// Long arithmetic

const int64_t long_values[] = {0, 1, -1, 2, -2, 3, 7, -7, 10, 0x7FFFFFFF, (int64_t)0x80000000LL, -(int64_t)0x80000000LL,
                               0x100000000LL, 0x123456789ABCDEFLL, -0x123456789ABCDEFLL, INT64_MAX, INT64_MIN,
                               INT64_MIN + 1, 1000000007LL, -4294967296LL};

int64_t wrap_mul(int64_t a, int64_t b)
{
    return (int64_t)((uint64_t)a * (uint64_t)b);
}
int64_t java_div(int64_t a, int64_t b)
{
    return b == -1 ? (int64_t)(0 - (uint64_t)a) : a / b;
}
int64_t java_rem(int64_t a, int64_t b)
{
    return b == -1 ? 0 : a % b;
}

// Four stack words, a.lo lowest, then call and pop them.
HarnessFn emit_ll(Emission &e, int helper, int64_t **ab)
{
    static int64_t operands[2];
    *ab = operands;
    return emit_harness(e, [&](INSTATTR *a) {
        auto *w = reinterpret_cast<uint32_t *>(operands);
        for (int i = 3; i >= 0; i--) {
            emit_bytes(a, {0xFF, 0x35});   // push dword [abs]
            emit_dword(a, (uint32_t)(uintptr_t)&w[i]);
        }
        _gen_call(a, helper);
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 16, 4);
    });
}

TEST(Helpers, LongMultiplyDivideRemainderOnTheStack)
{
    struct Case {
        int helper;
        int64_t (*model)(int64_t, int64_t);
    } cases[] = {{26, wrap_mul}, {27, java_div}, {28, java_rem}};
    for (auto &c : cases) {
        Emission e;
        int64_t *ab;
        HarnessFn fn = emit_ll(e, c.helper, &ab);
        for (int64_t x : long_values)
            for (int64_t y : long_values) {
                if (c.helper != 26 && y == 0)
                    continue;
                ab[0] = x;
                ab[1] = y;
                Regs in = SENTINEL, out{};
                fn(&in, &out);
                int64_t got = (int64_t)(((uint64_t)out.edx << 32) | out.eax);
                ASSERT_EQ(got, c.model(x, y)) << "helper " << c.helper << " " << x << " " << y;
                ASSERT_EQ(out.ebx, in.ebx);
                ASSERT_EQ(out.ecx, in.ecx);
                ASSERT_EQ(out.esi, in.esi);
                ASSERT_EQ(out.edi, in.edi);
                ASSERT_EQ(out.ebp, in.ebp);
            }
    }
}

TEST(Helpers, LongByIntDivideAndRemainder)
{
    const int32_t divisors[] = {1, -1, 2, -2, 3, 7, -7, 10, INT32_MAX, INT32_MIN, 65536};
    for (int helper : {29, 30}) {
        Emission e;
        HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
            _gen_push(a, ESI);   // the divisor, one stack word
            _gen_call(a, helper);
            _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4, 4);
        });
        for (int64_t x : long_values)
            for (int32_t d : divisors) {
                Regs in = SENTINEL, out{};
                in.eax = (uint32_t)x;
                in.edx = (uint32_t)((uint64_t)x >> 32);
                in.esi = (uint32_t)d;
                fn(&in, &out);
                int64_t got = (int64_t)(((uint64_t)out.edx << 32) | out.eax);
                int64_t want = helper == 29 ? java_div(x, d) : java_rem(x, d);
                ASSERT_EQ(got, want) << helper << ": " << x << " by " << d;
                ASSERT_EQ(out.ebx, in.ebx);
                ASSERT_EQ(out.ecx, in.ecx);
                ASSERT_EQ(out.edi, in.edi);
                ASSERT_EQ(out.esi, in.esi);
            }
    }
}

// ---------------------------------------------------------------------------------------
// x87 helpers

double max_java(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return NAN;
    if (a == 0 && b == 0)
        return std::signbit(a) ? b : a;
    return a > b ? a : b;
}
double min_java(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return NAN;
    if (a == 0 && b == 0)
        return std::signbit(a) ? a : b;
    return a < b ? a : b;
}

bool same_double(double x, double y)
{
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y);
    return memcmp(&x, &y, 8) == 0;
}

TEST(Helpers, MaxAndMinOfEqualOrUnorderedOperands)
{
    static double a, b, r;
    for (int helper : {34, 35}) {
        Emission e;
        HarnessFn fn = emit_harness(e, [&](INSTATTR *x) {
            emit_fld64(x, &a);
            emit_fld64(x, &b);
            emit_bytes(x, {0xD8, 0xD1, 0xDF, 0xE0, 0x9E});   // fcom st(1); fnstsw ax; sahf
            _gen_call(x, helper);
            emit_bytes(x, {0xDD, 0xD8});                     // fstp st(0)
            emit_fstp64(x, &r);
        });
        const double pairs[][2] = {{0.0, -0.0}, {-0.0, 0.0}, {-0.0, -0.0}, {0.0, 0.0}, {NAN, 1.0},
                                   {1.0, NAN},  {NAN, NAN}, {2.5, 2.5},   {-INFINITY, -INFINITY}};
        for (auto &p : pairs) {
            a = p[0];
            b = p[1];
            Regs in = SENTINEL, out{};
            fn(&in, &out);
            double want = helper == 34 ? max_java(a, b) : min_java(a, b);
            EXPECT_TRUE(same_double(r, want)) << helper << ": " << a << ", " << b << " gave " << r;
            EXPECT_EQ(out.ecx, in.ecx);
            EXPECT_EQ(out.edx, in.edx);
            EXPECT_EQ(out.ebx, in.ebx);
        }
    }
}

TEST(Helpers, FloorAndCeilingKeepTheControlWord)
{
    static double v, r;
    static uint16_t cw_after;
    const double values[] = {2.5, -2.5, 0.5, -0.5, -0.0, 0.0, 3.0, -3.0, 1e300, -1e-300, INFINITY, -INFINITY, NAN,
                             4503599627370495.5};
    struct Case {
        int helper;
        bool floor;
        bool keeps_eax;
    } cases[] = {{36, true, false}, {37, true, true}, {38, false, false}, {39, false, true}};
    for (auto &c : cases) {
        Emission e;
        HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
            emit_fld64(a, &v);
            _gen_call(a, c.helper);
            emit_fstp64(a, &r);
            emit_bytes(a, {0xD9, 0x3D});   // fnstcw [abs]
            emit_dword(a, (uint32_t)(uintptr_t)&cw_after);
        });
        for (double x : values) {
            v = x;
            Regs in = SENTINEL, out{};
            uint16_t cw_before;
            __asm__ volatile("fnstcw %0" : "=m"(cw_before));
            fn(&in, &out);
            double want = c.floor ? std::floor(x) : std::ceil(x);
            EXPECT_TRUE(same_double(r, want)) << c.helper << ": " << x << " gave " << r;
            EXPECT_EQ(cw_after, cw_before);
            if (c.keeps_eax) {
                EXPECT_EQ(out.eax, in.eax);
            }
            EXPECT_EQ(out.ecx, in.ecx);
            EXPECT_EQ(out.edx, in.edx);
        }
    }
}

TEST(Helpers, CorrectionOfAnInvalidConversionByClass)
{
    static double v, back;
    static uint16_t sw;
    static uint32_t flags_before, flags_after;
    Emission e;
    HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
        emit_fld64(a, &v);
        emit_bytes(a, {0xDB, 0x1D});   // fistp dword [abs] -> sets the invalid flag for out-of-range values
        emit_dword(a, (uint32_t)(uintptr_t)&flags_before);
        emit_fld64(a, &v);
        emit_bytes(a, {0xDB, 0x15});   // fist dword [abs] (no pop)
        emit_dword(a, (uint32_t)(uintptr_t)&flags_before);
        emit_bytes(a, {0x9C, 0x8F, 0x05});   // pushfd; pop dword [abs]
        emit_dword(a, (uint32_t)(uintptr_t)&flags_before);
        _gen_call(a, 40);
        emit_bytes(a, {0x9C, 0x8F, 0x05});
        emit_dword(a, (uint32_t)(uintptr_t)&flags_after);
        emit_bytes(a, {0xDD, 0x3D});   // fnstsw [abs]
        emit_dword(a, (uint32_t)(uintptr_t)&sw);
        emit_fstp64(a, &back);
    });
    struct Case {
        double v;
        uint32_t eax, edx;
    } cases[] = {{NAN, 0, 0},
                 {INFINITY, 0x7FFFFFFF, 0xFFFFFFFF},
                 {-INFINITY, 0x80000000, 0},
                 {3e9, 0x7FFFFFFF, 0xFFFFFFFF},
                 {-3e9, 0x80000000, 0},
                 {1e19, 0x7FFFFFFF, 0xFFFFFFFF},
                 {-1e19, 0x80000000, 0},
                 {5.0, 0x7FFFFFFF, 0xFFFFFFFF},
                 {-0.0, 0x80000000, 0}};
    for (auto &c : cases) {
        v = c.v;
        Regs in = SENTINEL, out{};
        fn(&in, &out);
        EXPECT_EQ(out.eax, c.eax) << c.v;
        EXPECT_EQ(out.edx, c.edx) << c.v;
        EXPECT_EQ(out.ecx, in.ecx);
        EXPECT_EQ(out.ebx, in.ebx);
        EXPECT_EQ(flags_after & 0x8D5, flags_before & 0x8D5) << "flags changed";
        EXPECT_EQ(sw & 0x3F, 0) << "exception flags left set";
        EXPECT_TRUE(same_double(back, c.v));
    }
}

// pow, exp, asin, acos with six more values live on the x87 stack.
TEST(Helpers, LibraryRoutinesOnTheX87StackKeepTheValuesBelow)
{
    static double x, y, r, below[6];
    static const double marks[6] = {1.5, -2.25, 3.125, 1e10, -1e-10, 7.0};
    struct Case {
        int helper;
        int nargs;
        double (*model)(double, double);
    } cases[] = {
        {31, 2, [](double a, double b) {
             if (std::isnan(b) || (std::isinf(b) && std::fabs(a) == 1.0))
                 return (double)NAN;
             return std::pow(a, b);
         }},
        {33, 1, [](double a, double) { return std::exp(a); }},
        {41, 1, [](double a, double) { return std::asin(a); }},
        {42, 1, [](double a, double) { return std::acos(a); }},
    };
    const double args[][2] = {{2.0, 10.0}, {0.5, 0.5}, {-1.0, INFINITY}, {1.0, NAN}, {NAN, 0.0}, {-8.0, 1.0 / 3},
                              {0.0, -1.0}, {1.5, -0.0}, {-0.5, 3.0}};
    for (auto &c : cases) {
        Emission e;
        HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
            for (const double &m : marks)
                emit_fld64(a, &m);
            emit_fld64(a, &x);
            if (c.nargs == 2)
                emit_fld64(a, &y);
            _gen_call(a, c.helper);
            emit_fstp64(a, &r);
            for (int i = 5; i >= 0; i--)
                emit_fstp64(a, &below[i]);
        });
        for (auto &p : args) {
            x = p[0];
            y = p[1];
            Regs in = SENTINEL, out{};
            fn(&in, &out);
            EXPECT_EQ(out.eax, 1u);
            EXPECT_TRUE(same_double(r, c.model(x, y))) << c.helper << "(" << x << ", " << y << ") gave " << r;
            for (int i = 0; i < 6; i++)
                EXPECT_EQ(below[i], marks[i]);
            EXPECT_EQ(out.ecx, in.ecx);
            EXPECT_EQ(out.edx, in.edx);
            EXPECT_EQ(out.ebx, in.ebx);
            EXPECT_EQ(out.esi, in.esi);
            EXPECT_EQ(out.edi, in.edi);
            EXPECT_EQ(out.ebp, in.ebp);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Backward array copy

TEST(Helpers, BackwardCopyMovesOverlappingElementsLikeMemmove)
{
    for (int size : {1, 2, 4, 8}) {
        Emission e;
        HarnessFn fn = emit_harness(e, [&](INSTATTR *a) { _gen_call(a, 186 + (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)); });
        for (int shift : {0, 1, 3}) {
            for (int count : {0, 1, 5, 13}) {
                uint8_t buf[256], want[256];
                for (int i = 0; i < 256; i++)
                    buf[i] = want[i] = (uint8_t)(i * 7 + 1);
                uint8_t *src = buf + 16, *dst = buf + 16 + shift * size;
                memmove(want + 16 + shift * size, want + 16, (size_t)count * size);
                Regs in = SENTINEL, out{};
                in.esi = (uint32_t)(uintptr_t)(src + count * size);
                in.edi = (uint32_t)(uintptr_t)(dst + count * size);
                in.ebx = (uint32_t)count;
                fn(&in, &out);
                EXPECT_EQ(memcmp(buf, want, sizeof buf), 0) << size << " " << shift << " " << count;
                EXPECT_EQ(out.ebx, in.ebx);
                EXPECT_EQ(out.ecx, in.ecx);
                EXPECT_EQ(out.eax, in.eax);
                EXPECT_EQ(out.edx, in.edx);
                uint32_t flags;
                __asm__ volatile("pushfl; popl %0" : "=r"(flags));
                EXPECT_EQ(flags & 0x400, 0u) << "direction flag left set";
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Synchronized methods

struct SyncFrame {
    uint32_t words[16];
    uint32_t *base() { return &words[12]; }   // the frame base: [base-4] .. [base-28] below
};

struct alignas(8) FakeObject {
    uint32_t heap_header;
    HObject h;
};

// Calls entry `helper_in` then exit `helper_out` with the frame base in EBP.
struct SyncCall {
    Emission e;
    HarnessFn enter, leave;
    SyncCall(int helper_in, int helper_out)
    {
        enter = emit_harness(e, [&](INSTATTR *a) { _gen_call(a, helper_in); });
        leave = emit_harness(e, [&](INSTATTR *a) { _gen_call(a, helper_out); });
    }
};

TEST(Helpers, SynchronizedMethodEntryAndExitTakeAndReleaseTheThinLock)
{
    ExecEnv *ee = rt_setup();
    lumora_thread_block *tb = jit_current_thread_block();
    ASSERT_NE(tb, nullptr);
    struct Variant {
        int enter, exit;
        int node, key;
    } variants[] = {
        {68, 128, -8, -4},    {98, 136, -8, -4},    {83, 132, -28, -24},
        {113, 140, -28, -24}, {144, 159, 0, -4},    {163, 178, 0, -4},
    };
    for (auto &v : variants) {
        SyncCall c(v.enter, v.exit + 1);   // exit of an int-returning method
        SyncFrame f{};
        FakeObject o{};
        o.h.lockword = 0x5A;   // flags only
        monitor_calls = MonitorCalls();
        Regs in = SENTINEL, out{};
        in.eax = (uint32_t)(uintptr_t)&o.h;
        in.ebp = (uint32_t)(uintptr_t)f.base();
        void *outer_top = tb->top->sync_top;
        c.enter(&in, &out);
        EXPECT_EQ(o.h.lockword, ee->lock_id | 0x5A) << v.enter;
        EXPECT_EQ(f.base()[v.key / 4], in.eax);
        if (v.node != 0) {
            EXPECT_EQ(tb->top->sync_top, &f.base()[v.node / 4]);
            EXPECT_EQ((void *)(uintptr_t)f.base()[v.node / 4], outer_top);
        } else {
            EXPECT_EQ(tb->top->sync_top, outer_top);
        }
        EXPECT_EQ(memcmp(&in, &out, sizeof in), 0) << "entry changed a register";
        Regs ret = SENTINEL;
        ret.eax = 0x12345678;   // the return value
        ret.ebp = in.ebp;
        c.leave(&ret, &out);
        EXPECT_EQ(o.h.lockword, 0x5Au);
        EXPECT_EQ(tb->top->sync_top, outer_top);
        EXPECT_EQ(memcmp(&ret, &out, sizeof ret), 0) << "exit changed a register";
        EXPECT_EQ(monitor_calls.enter + monitor_calls.exit + monitor_calls.flat_exit, 0);
    }
}

TEST(Helpers, SynchronizedMethodsGoToTheVirtualMachineBeyondTheThinLock)
{
    ExecEnv *ee = rt_setup();
    SyncCall c(68, 131);   // plain entry; exit of a method returning a double
    SyncFrame f{};
    FakeObject o{};
    // Held already by this thread: the recursion goes through the virtual machine.
    o.h.lockword = ee->lock_id | 0x02;
    monitor_calls = MonitorCalls();
    Regs in = SENTINEL, out{};
    in.eax = (uint32_t)(uintptr_t)&o.h;
    in.ebp = (uint32_t)(uintptr_t)f.base();
    c.enter(&in, &out);
    EXPECT_EQ(monitor_calls.enter, 1);
    EXPECT_EQ(o.h.lockword, ee->lock_id | 0x102);
    // The exit of the recursive hold: the virtual machine again; st(0) survives it.
    static double value = 6.5, result;
    Emission e;
    HarnessFn leave_fp = emit_harness(e, [&](INSTATTR *a) {
        emit_fld64(a, &value);
        _gen_call(a, 131);
        emit_fstp64(a, &result);
    });
    leave_fp(&in, &out);
    EXPECT_EQ(monitor_calls.exit, 1);
    EXPECT_EQ(result, 6.5);
    EXPECT_EQ(o.h.lockword, ee->lock_id | 0x02);
    // The last hold, released in line with the contention bit set: waiters are woken.
    o.heap_header = 0x40u << 24;
    leave_fp(&in, &out);
    EXPECT_EQ(o.h.lockword, 0x02u);
    EXPECT_EQ(monitor_calls.flat_exit, 1);
    EXPECT_EQ(result, 6.5);
}

TEST(Helpers, TheMonitorExitStubsCallPathReleasesThroughTheVirtualMachine)
{
    ExecEnv *ee = rt_setup();
    uint32_t other = ee->lock_id + (1u << LOCK_OWNER_SHIFT);
    struct Case {
        uint32_t lockword;    // before the exit
        uint32_t after;
        const char *exception;
    } cases[] = {
        {ee->lock_id | 0x42, 0x42, nullptr},                            // held once: released
        {ee->lock_id | LOCK_RECURSION_ONE | 0x42, ee->lock_id | 0x42, nullptr},   // one hold less
        {other | 0x42, other | 0x42, "java/lang/IllegalMonitorStateException"},   // not ours
        {0x42, 0x42, "java/lang/IllegalMonitorStateException"},        // not held at all
    };
    // The call path as the stubs emit it.
    Emission e;
    HarnessFn exit = emit_harness(e, [&](INSTATTR *a) {
        _gen_lea_gr_mm(a, ECX, ESP, 0, 0, -20);
        _gen_push(a, ECX);
        _gen_move_gr_gr(a, ECX, EBP);
        _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, 12, 4);
        _gen_call_(a, reinterpret_cast<CODEPTR>(_jit_monitorExitQuicker), nullptr);
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 16, 4);
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lockword);
        FakeObject o{};
        o.h.lockword = c.lockword;
        monitor_calls = MonitorCalls();
        Regs in = SENTINEL, out{};
        in.eax = (uint32_t)(uintptr_t)&o.h;
        in.edx = (uint32_t)(uintptr_t)ee;
        exit(&in, &out);
        EXPECT_EQ(o.h.lockword, c.after);
        EXPECT_EQ(monitor_calls.exit, 1);
        EXPECT_EQ(out.ebx, in.ebx);
        EXPECT_EQ(out.esi, in.esi);
        EXPECT_EQ(out.edi, in.edi);
        EXPECT_EQ(out.ebp, in.ebp);
        FakeException *x = pending_exception();
        if (c.exception == nullptr) {
            EXPECT_EQ(x, nullptr);
        } else {
            ASSERT_NE(x, nullptr) << "left pending for the caller's test";
            EXPECT_EQ(x->name, c.exception);
        }
        clear_exception();
    }
}

// ---------------------------------------------------------------------------------------
// Static-initializer sites

int initializer_runs;
void run_initializer(ClassClass *cb)
{
    initializer_runs++;
    cb->mirrored_data.mirrored_state |= MIRRORED_INITIALIZED;
}

TEST(Helpers, AStaticInitializerSiteRunsTheInitializerOnceAndBecomesANoOp)
{
    rt_setup();
    lumora_ExecuteStaticInitializers = run_initializer;
    static ClassClass cb{};
    static double live = 1.5, after;
    Emission e;
    CODEPTR site = nullptr;
    HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
        emit_fld64(a, &live);   // an x87 value live across the site
        site = a->ccp;
        emit_bytes(a, {0xE8});
        CODEPTR rel = a->ccp;
        a->ccp += 4;
        emit_bytes(a, {0x90});
        emit_fstp64(a, &after);
        emit_bytes(a, {0xEB, 0x00});   // jmp over the stub
        CODEPTR over = a->ccp;
        int32_t d = (int32_t)(a->ccp - (rel + 4));
        memcpy(rel, &d, 4);
        // The stub: push eax; push ecx; mov eax, class; mov ecx, status; call; pop ecx; pop eax; ret
        emit_bytes(a, {0x50, 0x51, 0xB8});
        emit_dword(a, (uint32_t)(uintptr_t)&cb);
        emit_bytes(a, {0xB9});
        emit_dword(a, 0x01000101);
        _gen_call(a, 196);
        emit_bytes(a, {0x59, 0x58, 0xC3});
        over[-1] = (uint8_t)(a->ccp - over);
    });
    for (int run = 0; run < 2; run++) {
        Regs in = SENTINEL, out{};
        after = 0;
        fn(&in, &out);
        EXPECT_EQ(memcmp(&in, &out, sizeof in), 0) << "run " << run;
        EXPECT_EQ(after, 1.5);
        EXPECT_EQ(initializer_runs, 1);
        EXPECT_EQ(enc_test::hex(std::vector<uint8_t>(site, site + 6)), "8D 80 00 00 00 00");
    }
}

// ---------------------------------------------------------------------------------------
// Allocation and type tests

// Two classes, B extends A, with method tables, in a constant pool (index 1: B, 2: A).
struct Classes {
    ClassClass a{}, b{};
    methodtable mt_a{}, mt_b{};
    cp_item_type cp[3]{};
    unsigned char types[3] = {0, CONSTANT_Class, CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED};
    MethodBlock caller{};
    Classes()
    {
        a.name = const_cast<char *>("t/A");
        b.name = const_cast<char *>("t/B");
        b.superclass = &a;
        mt_a.classdescriptor = &a;
        mt_b.classdescriptor = &b;
        a.methodtable = &mt_a;
        b.methodtable = &mt_b;
        a.instance_size = 8;
        b.instance_size = 12;
        a.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
        cp[0].type = types;
        cp[2].clazz = &a;
        b.constantpool = cp;
        caller.member.clazz = &b;
    }
};
Classes *classes;
int resolutions, allocations;

HObject *fake_alloc(ExecEnv *, ClassClass *cb)
{
    allocations++;
    auto *mem = static_cast<uint32_t *>(calloc(1, 8 + cb->instance_size + 4));
    auto *o = reinterpret_cast<HObject *>(mem + 1);
    o->methods = cb->methodtable;
    return o;
}
HObject *fake_alloc_array(ExecEnv *, int type, int32_t length)
{
    auto *mem = static_cast<uint32_t *>(calloc(1, 12 + 8 * (size_t)length));
    auto *a = reinterpret_cast<HArray *>(mem + 1);
    a->length = length;
    a->lockword = ((uint32_t)type << OBJ_ARRAY_TYPE_SHIFT) | OBJ_FLAG_ARRAY;
    return reinterpret_cast<HObject *>(a);
}
bool_t fake_instance(HObject *o, ClassClass *cb, ExecEnv *)
{
    for (ClassClass *c = o->methods->classdescriptor; c != nullptr; c = c->superclass)
        if (c == cb)
            return TRUE;
    return FALSE;
}
bool_t fake_resolve(ClassClass *cb, unsigned idx, ExecEnv *, unsigned, bool_t)
{
    resolutions++;
    cb->constantpool[idx].clazz = &classes->b;
    cb->constantpool[0].type[idx] |= CONSTANT_POOL_ENTRY_RESOLVED;
    return TRUE;
}

void use_fake_allocation(Classes &c)
{
    classes = &c;
    lumora_AllocObject = fake_alloc;
    lumora_AllocArray = fake_alloc_array;
    lumora_is_instance_of = fake_instance;
    lumora_ResolveClassConstantFromClass2 = fake_resolve;
    lumora_ExecuteStaticInitializers = run_initializer;
}

void expect_callee_saved(const Regs &in, const Regs &out)
{
    EXPECT_EQ(out.ebx, in.ebx);
    EXPECT_EQ(out.ebp, in.ebp);
    EXPECT_EQ(out.esi, in.esi);
    EXPECT_EQ(out.edi, in.edi);
}

TEST(Helpers, AllocationHelpersMakeObjectsAndArrays)
{
    ExecEnv *ee = rt_setup();
    Classes c;
    use_fake_allocation(c);
    initializer_runs = 0;
    Emission e;
    HarnessFn object = emit_harness(e, [&](INSTATTR *a) { _gen_call(a, 20); });
    HarnessFn array = emit_harness(e, [&](INSTATTR *a) {
        _gen_push(a, ESI);
        _gen_call(a, 21);
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4, 4);
    });
    Regs in = SENTINEL, out{};
    in.eax = (uint32_t)(uintptr_t)&c.b;   // not initialized yet
    object(&in, &out);
    ASSERT_NE(out.eax, 0u);
    EXPECT_EQ(reinterpret_cast<HObject *>(out.eax)->methods, &c.mt_b);
    EXPECT_EQ(initializer_runs, 1);
    expect_callee_saved(in, out);
    object(&in, &out);
    EXPECT_EQ(initializer_runs, 1);

    in = SENTINEL;
    in.eax = T_INT;
    in.edx = 5;
    array(&in, &out);
    ASSERT_NE(out.eax, 0u);
    EXPECT_EQ(reinterpret_cast<HArray *>(out.eax)->length, 5);
    expect_callee_saved(in, out);
    in.edx = (uint32_t)-1;
    array(&in, &out);
    EXPECT_EQ(out.eax, 0u);
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(pending_exception()->name, "java/lang/NegativeArraySizeException");
    EXPECT_EQ(pending_exception()->detail, "-1");
    clear_exception();
    (void)ee;
}

TEST(Helpers, UnresolvedNewResolvesOnceAndRepointsItsCall)
{
    rt_setup();
    Classes c;
    use_fake_allocation(c);
    resolutions = allocations = 0;
    c.types[1] = CONSTANT_Class;   // index 1 unresolved
    c.b.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
    Emission e;
    CODEPTR call_end = nullptr;
    HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
        _gen_call(a, 10);
        call_end = a->ccp;
    });
    for (int run = 0; run < 2; run++) {
        Regs in = SENTINEL, out{};
        in.eax = 1;
        in.edx = (uint32_t)(uintptr_t)&c.caller;
        in.ecx = (uint32_t)(uintptr_t)c.cp;
        fn(&in, &out);
        ASSERT_NE(out.eax, 0u);
        EXPECT_EQ(reinterpret_cast<HObject *>(out.eax)->methods, &c.mt_b);
        int32_t rel;
        memcpy(&rel, call_end - 4, 4);
        EXPECT_EQ((uint32_t)(uintptr_t)call_end + (uint32_t)rel, _GET_DECODE_TABLE_BASE()[14]) << run;
        expect_callee_saved(in, out);
    }
    EXPECT_EQ(resolutions, 1);
    EXPECT_EQ(allocations, 2);
}

TEST(Helpers, TypeTestsAndCastFailures)
{
    ExecEnv *ee = rt_setup();
    Classes c;
    use_fake_allocation(c);
    c.cp[1].clazz = &c.b;
    c.types[1] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
    HObject *an_a = fake_alloc(ee, &c.a), *a_b = fake_alloc(ee, &c.b);
    Emission e;
    HarnessFn instanceof = emit_harness(e, [&](INSTATTR *a) { _gen_call(a, 16); });
    HarnessFn checkcast = emit_harness(e, [&](INSTATTR *a) { _gen_call(a, 15); });
    HarnessFn jit_checkcast = emit_harness(e, [&](INSTATTR *a) {
        _gen_push(a, EDI);   // the fourth argument, above a home area of three
        _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, 12, 4);
        _gen_call(a, 19);
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 16, 4);
    });
    struct Case {
        HObject *o;
        int32_t index;
        uint32_t is;
    } cases[] = {{a_b, 1, 1}, {a_b, 2, 1}, {an_a, 2, 1}, {an_a, 1, 0}, {nullptr, 1, 0}};
    for (auto &k : cases) {
        Regs in = SENTINEL, out{};
        in.eax = (uint32_t)(uintptr_t)k.o;
        in.edx = (uint32_t)k.index;
        in.ecx = (uint32_t)(uintptr_t)c.cp;
        instanceof(&in, &out);
        EXPECT_EQ(out.eax, k.is);
        EXPECT_EQ(out.ecx, in.ecx);
        EXPECT_EQ(out.edx, in.edx);
        expect_callee_saved(in, out);
        if (k.is || k.o == nullptr) {
            checkcast(&in, &out);
            EXPECT_EQ(memcmp(&in, &out, sizeof in), 0) << "checkcast changed a register";
        }
        in.edx = (uint32_t)(uintptr_t)c.cp[k.index].clazz;
        jit_checkcast(&in, &out);
        EXPECT_EQ(out.eax, k.o == nullptr ? 1u : k.is);
        expect_callee_saved(in, out);
        if (out.eax == 0) {
            ASSERT_NE(pending_exception(), nullptr);
            EXPECT_EQ(pending_exception()->name, "java/lang/ClassCastException");
            EXPECT_EQ(pending_exception()->detail, "t.A cannot be cast to t.B");
            clear_exception();
        }
    }
    // A failing quick checkcast throws: under an entry record the exception comes back.
    Regs in = SENTINEL, out{};
    in.eax = (uint32_t)(uintptr_t)an_a;
    in.edx = 1;
    in.ecx = (uint32_t)(uintptr_t)c.cp;
    uint32_t args[2] = {(uint32_t)(uintptr_t)&out, (uint32_t)(uintptr_t)&in};   // the last word lowest
    int64_t r;
    EXPECT_EQ(jit_enter_compiled(ee, reinterpret_cast<void *>(checkcast), args, 2, 0, nullptr, &r), 1);
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(pending_exception()->detail, "t.A cannot be cast to t.B");
    clear_exception();
}

// ---------------------------------------------------------------------------------------
// The compiled caller of a helper that runs Java code

// What the innermost compiled-frame link held when the virtual machine ran Java code for a
// helper (a static initializer, or the making of the exception it raises).
struct SeenLink {
    int times = 0;
    uintptr_t slot = 0;       // the linked return-address slot (0: no compiled link)
    uint32_t ra = 0;          // the word in it
};
SeenLink seen;
void (*plain_signal_error)(ExecEnv *, const char *, const char *);

void note_link(void)
{
    seen.times++;
    jit_last_frame *l = EE2JITEE(lumora_EE())->last_frame;
    if (l != nullptr && (l->jitf & 1)) {
        seen.slot = l->jitf & ~(uintptr_t)1;
        seen.ra = *reinterpret_cast<uint32_t *>(seen.slot);
    } else {
        seen.slot = 0;
        seen.ra = 0;
    }
}
// Resolution of a class entry through the pool: always class B.
bool_t fake_resolve_in_pool(cp_item_type *cp, unsigned idx, ExecEnv *, unsigned, bool_t)
{
    resolutions++;
    cp[idx].clazz = &classes->b;
    cp[0].type[idx] |= CONSTANT_POOL_ENTRY_RESOLVED;
    return TRUE;
}
void initializer_noting_link(ClassClass *cb)
{
    note_link();
    cb->mirrored_data.mirrored_state |= MIRRORED_INITIALIZED;
}
void signal_noting_link(ExecEnv *ee, const char *name, const char *detail)
{
    note_link();
    plain_signal_error(ee, name, detail);
}

// A 6-byte site (call to its stub, one filler byte) whose stub pushes the two words of the
// static-initializer and field stubs (three with the method block) and calls `helper`.
CODEPTR emit_site_with_stub(INSTATTR *a, int helper, std::initializer_list<uint8_t> stub_head,
                            std::initializer_list<uint8_t> stub_tail)
{
    CODEPTR site = a->ccp;
    emit_bytes(a, {0xE8});
    CODEPTR rel = a->ccp;
    a->ccp += 4;
    emit_bytes(a, {0x90});
    emit_bytes(a, {0xE9});
    CODEPTR over = a->ccp;
    a->ccp += 4;
    int32_t d = (int32_t)(a->ccp - (rel + 4));
    memcpy(rel, &d, 4);
    emit_bytes(a, stub_head);
    _gen_call(a, helper);
    emit_bytes(a, stub_tail);
    d = (int32_t)(a->ccp - (over + 4));
    memcpy(over, &d, 4);
    return site;
}

TEST(Helpers, HelpersRunningJavaCodeLinkTheirCompiledCallersReturnAddress)
{
    ExecEnv *ee = rt_setup();
    Classes c;
    use_fake_allocation(c);
    lumora_ExecuteStaticInitializers = initializer_noting_link;
    if (plain_signal_error == nullptr)
        plain_signal_error = lumora_SignalError;
    lumora_SignalError = signal_noting_link;
    auto plain_resolve = lumora_ResolveClassConstant2;
    lumora_ResolveClassConstant2 = fake_resolve_in_pool;
    HObject *an_a = fake_alloc(ee, &c.a);
    static fieldblock fstatic{};
    static int32_t static_storage = 0;
    static ClassClass field_class{};
    static cp_item_type field_cp[2];
    static unsigned char field_types[2];
    static MethodBlock field_user{};
    fstatic.clazz = &field_class;
    fstatic.signature = const_cast<char *>("I");
    fstatic.access = ACC_STATIC;
    fstatic.nonshared_static = &static_storage;
    field_cp[0].type = field_types;
    field_cp[1].fb = &fstatic;
    field_types[1] = CONSTANT_Fieldref | CONSTANT_POOL_ENTRY_RESOLVED;
    field_class.constantpool = field_cp;
    field_user.member.clazz = &field_class;
    static int32_t sizes[2];

    struct Case {
        const char *what;
        std::function<void(Regs &)> inputs;                    // besides the sentinels
        std::function<CODEPTR(INSTATTR *)> emit;               // answers the return address linked
        bool throws;
        const char *exception;
    } cases[] = {
        {"static initializer site", [&](Regs &) { c.b.mirrored_data.mirrored_state = 0; },
         [&](INSTATTR *a) {
             uint32_t cb = (uint32_t)(uintptr_t)&c.b;
             return emit_site_with_stub(a, 196,
                                        {0x50, 0x51, 0xB8, (uint8_t)cb, (uint8_t)(cb >> 8), (uint8_t)(cb >> 16),
                                         (uint8_t)(cb >> 24), 0xB9, 0, 0, 0, 0},
                                        {0x59, 0x58, 0xC3}) +
                    5;
         }, false, nullptr},
        {"object allocation of a class to initialize",
         [&](Regs &r) {
             c.b.mirrored_data.mirrored_state = 0;
             r.eax = (uint32_t)(uintptr_t)&c.b;
         },
         [&](INSTATTR *a) {
             _gen_call(a, 20);
             return a->ccp;
         }, false, nullptr},
        {"quick new of a class to initialize",
         [&](Regs &r) {
             c.b.mirrored_data.mirrored_state = 0;
             c.cp[1].clazz = &c.b;
             c.types[1] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
             r.eax = 1;
             r.edx = (uint32_t)(uintptr_t)&c.caller;
             r.ecx = (uint32_t)(uintptr_t)c.cp;
         },
         [&](INSTATTR *a) {
             _gen_call(a, 14);
             return a->ccp;
         }, false, nullptr},
        {"unresolved new of a class to initialize",
         [&](Regs &r) {
             c.b.mirrored_data.mirrored_state = 0;
             c.types[1] = CONSTANT_Class;
             r.eax = 1;
             r.edx = (uint32_t)(uintptr_t)&c.caller;
             r.ecx = (uint32_t)(uintptr_t)c.cp;
         },
         [&](INSTATTR *a) {
             _gen_call(a, 10);
             return a->ccp;
         }, false, nullptr},
        {"static field of a class to initialize", [&](Regs &) { field_class.mirrored_data.mirrored_state = 0; },
         [&](INSTATTR *a) {
             uint32_t mb = (uint32_t)(uintptr_t)&field_user;
             CODEPTR site = emit_site_with_stub(
                 a, 2,
                 {0x50, 0x51, 0x53, 0xB8, 1, 0, 0, 0, 0xB9, 0, 0, 0, 0, 0xBB, (uint8_t)mb, (uint8_t)(mb >> 8),
                  (uint8_t)(mb >> 16), (uint8_t)(mb >> 24)},
                 {0x5B, 0x59, 0x58, 0xC3, 0x8B, 0x15, 0xEF, 0xBE, 0xAD, 0xDE});
             return site + 5;
         }, false, nullptr},
        {"negative array size",
         [&](Regs &r) {
             r.eax = T_INT;
             r.edx = (uint32_t)-3;
         },
         [&](INSTATTR *a) {
             _gen_push(a, ESI);
             _gen_call(a, 21);
             CODEPTR ra = a->ccp;
             _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4, 4);
             return ra;
         }, false, "java/lang/NegativeArraySizeException"},
        {"negative reference array size",
         [&](Regs &r) {
             r.eax = 2;
             r.edx = (uint32_t)-1;
             r.ecx = (uint32_t)(uintptr_t)c.cp;
         },
         [&](INSTATTR *a) {
             _gen_call(a, 23);
             return a->ccp;
         }, false, "java/lang/NegativeArraySizeException"},
        {"negative size of a multi-dimensional array",
         [&](Regs &r) {
             c.cp[1].clazz = &c.b;
             c.types[1] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
             sizes[0] = -4;
             sizes[1] = 2;
             r.eax = 1;
             r.edx = 2;
             r.ecx = (uint32_t)(uintptr_t)c.cp;
             r.edi = (uint32_t)(uintptr_t)sizes;
         },
         [&](INSTATTR *a) {
             _gen_push(a, EDI);   // the fourth argument, above a home area of three
             _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, 12, 4);
             _gen_call(a, 25);
             CODEPTR ra = a->ccp;
             _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 16, 4);
             return ra;
         }, false, "java/lang/NegativeArraySizeException"},
        {"failing checkcast with the class given",
         [&](Regs &r) {
             r.eax = (uint32_t)(uintptr_t)an_a;
             r.edx = (uint32_t)(uintptr_t)&c.b;
         },
         [&](INSTATTR *a) {
             _gen_push(a, EDI);
             _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, 12, 4);
             _gen_call(a, 19);
             CODEPTR ra = a->ccp;
             _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 16, 4);
             return ra;
         }, false, "java/lang/ClassCastException"},
        {"failing quick checkcast",
         [&](Regs &r) {
             c.cp[1].clazz = &c.b;
             c.types[1] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
             r.eax = (uint32_t)(uintptr_t)an_a;
             r.edx = 1;
             r.ecx = (uint32_t)(uintptr_t)c.cp;
         },
         [&](INSTATTR *a) {
             _gen_call(a, 15);
             return a->ccp;
         }, true, "java/lang/ClassCastException"},
        {"failing unresolved checkcast",
         [&](Regs &r) {
             c.types[1] = CONSTANT_Class;   // resolved to B by the fake
             r.eax = (uint32_t)(uintptr_t)an_a;
             r.edx = 1;
             r.ecx = (uint32_t)(uintptr_t)c.cp;
         },
         [&](INSTATTR *a) {
             _gen_call(a, 11);
             return a->ccp;
         }, true, "java/lang/ClassCastException"},
    };
    for (auto &k : cases) {
        SCOPED_TRACE(k.what);
        Emission e;
        CODEPTR ra = nullptr;
        HarnessFn fn = emit_harness(e, [&](INSTATTR *a) { ra = k.emit(a); });
        Regs in = SENTINEL, out{};
        k.inputs(in);
        seen = SeenLink{};
        jit_last_frame *before = EE2JITEE(ee)->last_frame;
        if (k.throws) {
            uint32_t args[2] = {(uint32_t)(uintptr_t)&out, (uint32_t)(uintptr_t)&in};
            int64_t r;
            EXPECT_EQ(jit_enter_compiled(ee, reinterpret_cast<void *>(fn), args, 2, 0, nullptr, &r), 1);
        } else {
            fn(&in, &out);
        }
        EXPECT_EQ(seen.times, 1);
        EXPECT_NE(seen.slot, 0u) << "no compiled caller linked";
        EXPECT_EQ(seen.ra, (uint32_t)(uintptr_t)ra) << "the linked slot does not hold the caller's return address";
        EXPECT_EQ(EE2JITEE(ee)->last_frame, before) << "the link was not taken down";
        if (k.exception != nullptr) {
            ASSERT_NE(pending_exception(), nullptr);
            EXPECT_EQ(pending_exception()->name, k.exception);
        } else {
            EXPECT_EQ(pending_exception(), nullptr);
        }
        clear_exception();
    }
    lumora_SignalError = plain_signal_error;
    lumora_ResolveClassConstant2 = plain_resolve;
    lumora_ExecuteStaticInitializers = run_initializer;
}

// ---------------------------------------------------------------------------------------
// Field resolution sites

fieldblock *field_to_resolve;
int field_resolutions;
bool_t fake_resolve_field(ClassClass *cb, unsigned idx, ExecEnv *, unsigned, bool_t)
{
    field_resolutions++;
    cb->constantpool[idx].fb = field_to_resolve;
    cb->constantpool[0].type[idx] |= CONSTANT_POOL_ENTRY_RESOLVED;
    return TRUE;
}

// A site of `site_len` bytes calling a stub (index with flags, helper) followed by `tmpl`.
HarnessFn emit_field_site(Emission &e, MethodBlock *mb, uint32_t index, int helper, int site_len,
                          std::vector<uint8_t> tmpl, CODEPTR *site)
{
    return emit_harness(e, [=](INSTATTR *a) {
        *site = a->ccp;
        emit_bytes(a, {0xE8});
        CODEPTR rel = a->ccp;
        a->ccp += 4;
        _gen_nop(a, site_len - 5);
        emit_bytes(a, {0xE9});
        CODEPTR over = a->ccp;
        a->ccp += 4;
        int32_t d = (int32_t)(a->ccp - (rel + 4));
        memcpy(rel, &d, 4);
        emit_bytes(a, {0x50, 0x51, 0x53, 0xB8});
        emit_dword(a, index);
        emit_bytes(a, {0xB9});
        emit_dword(a, 0);
        emit_bytes(a, {0xBB});
        emit_dword(a, (uint32_t)(uintptr_t)mb);
        _gen_call(a, helper);
        emit_bytes(a, {0x5B, 0x59, 0x58, 0xC3});
        for (uint8_t b : tmpl)
            emit_bytes(a, {b});
        d = (int32_t)(a->ccp - (over + 4));
        memcpy(over, &d, 4);
    });
}

TEST(Helpers, FieldSitesAreResolvedAndRewrittenFromTheirTemplates)
{
    rt_setup();
    lumora_ResolveClassConstantFromClass2 = fake_resolve_field;
    lumora_ExecuteStaticInitializers = run_initializer;
    static ClassClass cb{};
    static cp_item_type cp[4];
    static unsigned char types[4];
    cp[0].type = types;
    cb.constantpool = cp;
    static MethodBlock mb{};
    mb.member.clazz = &cb;
    static fieldblock fint{}, flong{}, fstatic{};
    fint.clazz = flong.clazz = fstatic.clazz = &cb;
    fint.signature = const_cast<char *>("I");
    fint.offset = 4;
    flong.signature = const_cast<char *>("J");
    flong.offset = 8;
    fstatic.signature = const_cast<char *>("I");
    fstatic.access = ACC_STATIC;
    static int32_t static_storage = 0;
    fstatic.nonshared_static = &static_storage;
    cb.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
    int32_t object[6] = {0, 0, 11, 22, 0x33, 0x44};   // fields from +8: int at +4, long at +8
    struct Case {
        const char *what;
        fieldblock *fb;
        uint32_t index;
        int helper, site_len;
        std::vector<uint8_t> tmpl;
        std::string rewritten;
    } cases[] = {
        {"int getfield", &fint, 1, 4, 6, {0x8B, 0x90, 0xEF, 0xBE, 0xAD, 0xDE}, "8B 90 0C 00 00 00"},
        {"long getfield", &flong, 2, 4, 12, {0x8B, 0x90, 0xEF, 0xBE, 0xAD, 0xDE, 0x8B, 0x88, 0xEF, 0xBE, 0xAD, 0xDE},
         "8B 90 10 00 00 00 8B 88 14 00 00 00"},
        {"dead getfield", &fint, 1 | 0x80000000u, 4, 6, {}, "8D 80 00 00 00 00"},
        {"putstatic", &fstatic, 3, 3, 6, {0x89, 0x1D, 0xEF, 0xBE, 0xAD, 0xDE}, ""},
    };
    for (auto &c : cases) {
        memset(types, CONSTANT_Fieldref, sizeof types);
        field_to_resolve = c.fb;
        field_resolutions = 0;
        Emission e;
        CODEPTR site;
        HarnessFn fn = emit_field_site(e, &mb, c.index, c.helper, c.site_len, c.tmpl, &site);
        for (int run = 0; run < 2; run++) {
            Regs in = SENTINEL, out{};
            in.eax = (uint32_t)(uintptr_t)object;
            in.ebx = 0x1234;
            fn(&in, &out);
            if (c.fb == &fint && c.tmpl.size() > 0) {
                EXPECT_EQ(out.edx, 22u) << c.what;
            } else if (c.fb == &flong) {
                EXPECT_EQ(out.edx, 0x33u);
                EXPECT_EQ(out.ecx, 0x44u);
            } else if (c.fb == &fstatic) {
                EXPECT_EQ(static_storage, 0x1234);
            } else {
                EXPECT_EQ(out.edx, in.edx);
            }
            EXPECT_EQ(out.eax, in.eax) << c.what;
            EXPECT_EQ(out.esi, in.esi);
            EXPECT_EQ(out.edi, in.edi);
        }
        EXPECT_EQ(field_resolutions, 1) << c.what;
        std::string want = c.rewritten;
        if (want.empty()) {
            uint32_t addr = (uint32_t)(uintptr_t)&static_storage;
            char buf[64];
            snprintf(buf, sizeof buf, "89 1D %02X %02X %02X %02X", addr & 0xFF, (addr >> 8) & 0xFF, (addr >> 16) & 0xFF,
                     addr >> 24);
            want = buf;
        }
        EXPECT_EQ(enc_test::hex(std::vector<uint8_t>(site, site + want.size() / 3 + 1)), want) << c.what;
    }
}

// An unresolved ldc: the string is resolved once, then the leading short jump skips the call.
int string_resolutions;
HObject the_string;
bool_t fake_resolve_string(ClassClass *cb, unsigned idx, ExecEnv *, unsigned, bool_t)
{
    string_resolutions++;
    cb->constantpool[idx].p = &the_string;
    cb->constantpool[0].type[idx] |= CONSTANT_POOL_ENTRY_RESOLVED;
    return TRUE;
}

TEST(Helpers, AnUnresolvedLdcResolvesOnceAndSkipsItsCallAfterwards)
{
    rt_setup();
    lumora_ResolveClassConstantFromClass2 = fake_resolve_string;
    static ClassClass cb{};
    static cp_item_type cp[3];
    static unsigned char types[3] = {0, CONSTANT_Utf8, CONSTANT_String};
    cp[0].type = types;
    cb.constantpool = cp;
    static MethodBlock mb{};
    mb.member.clazz = &cb;
    Emission e;
    CODEPTR jump = nullptr;
    HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
        jump = a->ccp;
        emit_bytes(a, {0xEB, 0x00, 0x50, 0x51, 0x53, 0xB8});
        emit_dword(a, 2);
        emit_bytes(a, {0xB9});
        emit_dword(a, 0);
        emit_bytes(a, {0xBB});
        emit_dword(a, (uint32_t)(uintptr_t)&mb);
        _gen_call(a, 0);
        emit_bytes(a, {0x5B, 0x59, 0x58});
        _gen_move_gr_mem(a, EDX, 0, 0, 0, (int32_t)(uintptr_t)&cp[2], 4, no_override);
    });
    for (int run = 0; run < 3; run++) {
        Regs in = SENTINEL, out{};
        fn(&in, &out);
        EXPECT_EQ(out.edx, (uint32_t)(uintptr_t)&the_string);
        EXPECT_EQ(out.eax, in.eax);
        EXPECT_EQ(out.ecx, in.ecx);
        EXPECT_EQ(out.ebx, in.ebx);
        EXPECT_EQ(jump[1], 0x1A);
    }
    EXPECT_EQ(string_resolutions, 1);
}

// Unresolved type tests resolve through the pool once and repoint their calls; reference
// arrays carry their component class behind the last element.
TEST(Helpers, UnresolvedTypeTestsAndReferenceArrays)
{
    ExecEnv *ee = rt_setup();
    Classes c;
    use_fake_allocation(c);
    lumora_ResolveClassConstant2 = fake_resolve_in_pool;
    HObject *a_b = fake_alloc(ee, &c.b), *an_a = fake_alloc(ee, &c.a);
    for (int helper : {11, 12}) {
        c.types[1] = CONSTANT_Class;
        resolutions = 0;
        Emission e;
        CODEPTR end = nullptr;
        HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
            _gen_call(a, helper);
            end = a->ccp;
        });
        for (int run = 0; run < 2; run++) {
            Regs in = SENTINEL, out{};
            in.eax = (uint32_t)(uintptr_t)a_b;
            in.edx = 1;
            in.ecx = (uint32_t)(uintptr_t)c.cp;
            fn(&in, &out);
            EXPECT_EQ(out.eax, helper == 12 ? 1u : in.eax);
            EXPECT_EQ(out.ecx, in.ecx);
            EXPECT_EQ(out.edx, in.edx);
            int32_t rel;
            memcpy(&rel, end - 4, 4);
            EXPECT_EQ((uint32_t)(uintptr_t)end + (uint32_t)rel, _GET_DECODE_TABLE_BASE()[helper + 4]);
        }
        EXPECT_EQ(resolutions, 1);
    }
    // instanceof of an A against B through the quick form it now calls.
    Emission e;
    HarnessFn inst = emit_harness(e, [&](INSTATTR *a) { _gen_call(a, 12); });
    Regs in = SENTINEL, out{};
    in.eax = (uint32_t)(uintptr_t)an_a;
    in.edx = 1;
    in.ecx = (uint32_t)(uintptr_t)c.cp;
    inst(&in, &out);
    EXPECT_EQ(out.eax, 0u);

    HarnessFn arr = emit_harness(e, [&](INSTATTR *a) {
        _gen_push(a, EBP);
        _gen_push(a, EDI);
        _gen_call(a, 23);
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 8, 4);
    });
    in = SENTINEL;
    in.eax = 2;   // element class A
    in.edx = 3;
    in.ecx = (uint32_t)(uintptr_t)c.cp;
    arr(&in, &out);
    ASSERT_NE(out.eax, 0u);
    auto *words = reinterpret_cast<uint32_t *>(out.eax);
    EXPECT_EQ(words[0], 3u);
    EXPECT_EQ(words[2 + 3], (uint32_t)(uintptr_t)&c.a);
    expect_callee_saved(in, out);
}

// new int[2][3]: the sizes pushed outermost first, the home-area convention.
TEST(Helpers, MultiDimensionalArrays)
{
    ExecEnv *ee = rt_setup();
    Classes c;
    use_fake_allocation(c);
    static ClassClass ints{}, ints2{};
    ints.name = const_cast<char *>("[I");
    ints.element_type = T_INT;
    ints2.name = const_cast<char *>("[[I");
    ints2.element_type = T_CLASS;
    ints2.component_class = &ints;
    c.cp[1].clazz = &ints2;
    c.types[1] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
    Emission e;
    HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
        _gen_push(a, ESI);   // outer size
        _gen_push(a, EDI);   // inner size
        _gen_move_gr_gr(a, EBX, ESP);
        _gen_push(a, EBX);   // fourth argument: the sizes
        _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, 12, 4);
        _gen_call(a, 25);
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 24, 4);
    });
    Regs in = SENTINEL, out{};
    in.eax = 1;
    in.edx = 2;
    in.ecx = (uint32_t)(uintptr_t)c.cp;
    in.esi = 2;
    in.edi = 3;
    fn(&in, &out);
    ASSERT_NE(out.eax, 0u);
    auto *outer = reinterpret_cast<uint32_t *>(out.eax);
    EXPECT_EQ(outer[0], 2u);
    EXPECT_EQ(outer[2 + 2], (uint32_t)(uintptr_t)&ints);
    for (int i = 0; i < 2; i++) {
        auto *inner = reinterpret_cast<HArray *>(outer[2 + i]);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->length, 3);
        EXPECT_EQ((inner->lockword & OBJ_ARRAY_TYPE_MASK) >> OBJ_ARRAY_TYPE_SHIFT, (uint32_t)T_INT);
    }
    in.edi = (uint32_t)-4;
    fn(&in, &out);
    EXPECT_EQ(out.eax, 0u);
    ASSERT_NE(pending_exception(), nullptr);
    EXPECT_EQ(pending_exception()->name, "java/lang/NegativeArraySizeException");
    EXPECT_EQ(pending_exception()->detail, "-4");
    clear_exception();
    (void)ee;
}

}  // namespace
