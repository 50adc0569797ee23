// The elementary functions of java/lang/Math and StrictMath that compiled code calls directly
// (rt_math.S gives them their x87 calling convention, and its own square root): the C
// library's, with the language's rules where the C library's differ. A NaN made from arguments
// that are not NaN is the processor's default NaN (sign bit set), as the x87's invalid
// operations make it; a NaN argument comes through as it is.
#include <cmath>
#include <cstdint>
#include <cstring>

#define RT_HIDDEN extern "C" __attribute__((visibility("hidden")))

namespace {

// Near the overflow threshold exp(|x|) overflows while sinh and cosh (exp(|x|) / 2 there) do
// not: exp(|x| - ln 2) in extended precision, rounded once.
double half_exp(double ax)
{
    long double r = expl(static_cast<long double>(ax) - 0.6931471805599453094172321214581766L);
    return static_cast<double>(r);
}

// The processor's default NaN where an invalid operation made a NaN of its own.
double invalid(double r, double x, double y = 0.0)
{
    if (!std::isnan(r) || std::isnan(x) || std::isnan(y))
        return r;
    const uint64_t indefinite = 0xFFF8000000000000ull;
    std::memcpy(&r, &indefinite, 8);
    return r;
}

}  // namespace

RT_HIDDEN double jit_math_sin(double x) { return invalid(std::sin(x), x); }
RT_HIDDEN double jit_math_cos(double x) { return invalid(std::cos(x), x); }
RT_HIDDEN double jit_math_tan(double x) { return invalid(std::tan(x), x); }
RT_HIDDEN double jit_math_asin(double x) { return invalid(std::asin(x), x); }
RT_HIDDEN double jit_math_acos(double x) { return invalid(std::acos(x), x); }
RT_HIDDEN double jit_math_atan(double x) { return invalid(std::atan(x), x); }
RT_HIDDEN double jit_math_exp(double x) { return invalid(std::exp(x), x); }
RT_HIDDEN double jit_math_log(double x) { return invalid(std::log(x), x); }
RT_HIDDEN double jit_math_log10(double x) { return invalid(std::log10(x), x); }
RT_HIDDEN double jit_math_abs(double x) { return std::fabs(x); }
RT_HIDDEN double jit_math_rint(double x) { return std::nearbyint(x); }   // ties to even
RT_HIDDEN double jit_math_floor(double x) { return std::floor(x); }
RT_HIDDEN double jit_math_ceil(double x) { return std::ceil(x); }
RT_HIDDEN double jit_math_tanh(double x) { return invalid(std::tanh(x), x); }

RT_HIDDEN double jit_math_sinh(double x)
{
    double ax = std::fabs(x);
    if (ax >= 709.0 && ax < INFINITY)
        return x < 0 ? -half_exp(ax) : half_exp(ax);
    return std::sinh(x);
}

RT_HIDDEN double jit_math_cosh(double x)
{
    double ax = std::fabs(x);
    if (ax >= 709.0 && ax < INFINITY)
        return half_exp(ax);
    return std::cosh(x);
}

// Any NaN exponent gives NaN (C: pow(1, NaN) = 1), and so does a base of magnitude 1 with an
// infinite exponent (C: 1): the language's NaN constant there.
RT_HIDDEN double jit_math_pow(double x, double y)
{
    if (std::isnan(y))
        return y;
    if (std::isinf(y) && std::fabs(x) == 1.0)
        return NAN;
    return invalid(std::pow(x, y), x, y);
}

RT_HIDDEN double jit_math_atan2(double y, double x) { return invalid(std::atan2(y, x), y, x); }
RT_HIDDEN double jit_math_IEEEremainder(double x, double y) { return invalid(std::remainder(x, y), x, y); }
RT_HIDDEN double jit_math_fmod(double x, double y) { return invalid(std::fmod(x, y), x, y); }

