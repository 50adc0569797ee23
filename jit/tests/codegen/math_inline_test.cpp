// Math calls computed inline by the emission driver: a method whose quadruples copy two double
// or float arguments and invoke Math.max or Math.min (or StrictMath's) gets the compare and its
// choice in place of the call, with the language's results for NaN and the signed zeros.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "encoder_test_support.h"
#include "quad_method.h"

using namespace qm_test;

namespace {

data_unit typed(data_unit u, int type)
{
    u.unit.tag = static_cast<uint16_t>((u.unit.tag & ~0xF0) | (type << 4));
    return u;
}

data_unit argument(int word, int type)
{
    data_unit u{};
    u.unit.tag = static_cast<uint16_t>(MC_ARGUMENT | (type << 4));
    u.unit.d.data_pair.first = static_cast<uint8_t>(word);
    u.unit.d.data_pair.second = static_cast<uint8_t>(word);
    return u;
}

std::string listing()
{
    std::string d;
    for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
        d += l.text + "\n";
    return d;
}

// The language's Math.max and Math.min.
double java_max(double a, double b)
{
    if (a != a || b != b)
        return a != a ? a : b;
    if (a == 0.0 && b == 0.0)
        return std::signbit(a) ? b : a;
    return a >= b ? a : b;
}
double java_min(double a, double b)
{
    if (a != a || b != b)
        return a != a ? a : b;
    if (a == 0.0 && b == 0.0)
        return std::signbit(a) ? a : b;
    return a <= b ? a : b;
}

uint64_t dbits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
uint32_t fbits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

}  // namespace

// double m(double a, double b) { return Math.max(a, b); } and min, float and double, Math and
// StrictMath: no call of the method, and the results bit for bit over NaN, the signed zeros and
// the infinities.
TEST(MathInline, MaxAndMinOfTwoArgumentsReplaceTheCall)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1.0, -1.5, inf, -inf, std::nan(""), 3.4028234663852886e38, 1e-45};
    for (const char *cl : {"java/lang/Math", "java/lang/StrictMath"})
        for (bool is_double : {true, false})
            for (bool max : {true, false}) {
                SCOPED_TRACE(std::string(cl) + (is_double ? " double " : " float ") + (max ? "max" : "min"));
                static char name_max[] = "max", name_min[] = "min", sig_d[] = "(DD)D", sig_f[] = "(FF)F";
                ClassClass math{};
                math.name = const_cast<char *>(cl);
                MethodBlock callee{};
                callee.member.clazz = &math;
                callee.member.name = max ? name_max : name_min;
                callee.member.signature = is_double ? sig_d : sig_f;
                callee.member.access = ACC_STATIC;
                int type = is_double ? TP_DOUBLE : TP_FLOAT, words = is_double ? 2 : 1;
                QuadMethod m(2 * words, 3 * words, 1);
                m.sig = is_double ? "(DD)D" : "(FF)F";
                m.mb.member.signature = const_cast<char *>(m.sig.c_str());
                m.quad(1, is_double ? OPC_DARGCOPY : OPC_FARGCOPY, 0, argument(0, type), typed(local(0), type), none());
                m.quad(1, is_double ? OPC_DARGCOPY : OPC_FARGCOPY, 0, argument(words, type), typed(local(words), type),
                       none());
                codeattribute &call =
                    m.quad(1, is_double ? OPC_DINVOKE : OPC_FINVOKE, 0, typed(local(2 * words), type), none(), none());
                call.attr |= 1u << 16;   // a static call
                call.q.quadruple.imm.ptr = &callee;
                call.u.h.idx2 = static_cast<uint16_t>(2 * words);
                m.quad(1, is_double ? OPC_DRETURN : OPC_FRETURN, 0, none(), typed(local(2 * words, true), type), none());
                ASSERT_TRUE(m.install()) << m.given_up;
                std::string d = listing();
                EXPECT_TRUE(d.find("fcomi") != std::string::npos || d.find("fcom ") != std::string::npos) << d;
                for (double a : values)
                    for (double b : values) {
                        uint32_t r[2] = {};
                        if (is_double) {
                            // the operand stack holds a double low word first
                            uint64_t x = dbits(a), y = dbits(b);
                            ASSERT_TRUE(in.invoke(&m.mb,
                                                  {static_cast<uint32_t>(x), static_cast<uint32_t>(x >> 32),
                                                   static_cast<uint32_t>(y), static_cast<uint32_t>(y >> 32)},
                                                  r));
                            double want = max ? java_max(a, b) : java_min(a, b);
                            uint64_t got = (uint64_t{r[1]} << 32) | r[0];
                            if (want != want)
                                EXPECT_EQ(got & 0x7FF0000000000000ull, 0x7FF0000000000000ull) << a << " " << b;
                            else
                                EXPECT_EQ(got, dbits(want)) << a << " " << b;
                        } else {
                            float fa = static_cast<float>(a), fb = static_cast<float>(b);
                            ASSERT_TRUE(in.invoke(&m.mb, {fbits(fa), fbits(fb)}, r));
                            float want = static_cast<float>(max ? java_max(fa, fb) : java_min(fa, fb));
                            if (want != want)
                                EXPECT_TRUE(std::isnan(*reinterpret_cast<float *>(&r[0]))) << a << " " << b;
                            else
                                EXPECT_EQ(r[0], fbits(want)) << a << " " << b;
                        }
                    }
            }
}
