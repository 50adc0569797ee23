// The elementary functions of Math and StrictMath (the j<name> functions the compiler also uses to
// fold constant calls): the C library's libm, with Java's rules where C's differ.
#include <cmath>

extern "C" {

double jsin(double x) { return std::sin(x); }
double jcos(double x) { return std::cos(x); }
double jtan(double x) { return std::tan(x); }
double jasin(double x) { return std::asin(x); }
double jacos(double x) { return std::acos(x); }
double jatan(double x) { return std::atan(x); }
double jatan2(double y, double x) { return std::atan2(y, x); }
double jexp(double x) { return std::exp(x); }
double jlog(double x) { return std::log(x); }
double jlog10(double x) { return std::log10(x); }
double jsqrt(double x) { return std::sqrt(x); }
double jcbrt(double x) { return std::cbrt(x); }
double jceil(double x) { return std::ceil(x); }
double jfloor(double x) { return std::floor(x); }
double jrint(double x) { return std::nearbyint(x); } // ties to even in the default rounding mode
double jfabs(double x) { return std::fabs(x); }
double jmod(double x, double y) { return std::fmod(x, y); }
double jremainder(double x, double y) { return std::remainder(x, y); }
// Near the overflow threshold exp(|x|) itself overflows while sinh and cosh (= exp(|x|)/2 there)
// do not: compute exp(|x| - ln 2) in extended precision and round once.
static double half_exp_squared(double ax) {
    long double r = expl(static_cast<long double>(ax) - 0.6931471805599453094172321214581766L);
    return static_cast<double>(r);
}
double jsinh(double x) {
    double ax = std::fabs(x);
    if (ax >= 709.0 && ax < INFINITY) {
        double r = half_exp_squared(ax);
        return x < 0 ? -r : r;
    }
    return std::sinh(x);
}
double jcosh(double x) {
    double ax = std::fabs(x);
    if (ax >= 709.0 && ax < INFINITY) {
        return half_exp_squared(ax);
    }
    return std::cosh(x);
}
double jtanh(double x) { return std::tanh(x); }
double jexpm1(double x) { return std::expm1(x); }
double jlog1p(double x) { return std::log1p(x); }

// Java: any NaN exponent gives NaN (C gives 1 for pow(1, NaN)), and a base of magnitude 1 with
// an infinite exponent gives NaN (C gives 1).
double jpow(double x, double y) {
    if (y != y) {
        return y;
    }
    if (std::isinf(y) && std::fabs(x) == 1.0) {
        return NAN;
    }
    return std::pow(x, y);
}

// Java: an infinite argument gives +Infinity even when the other is NaN (as C's hypot does).
double jhypot(double x, double y) { return std::hypot(x, y); }

} // extern "C"
