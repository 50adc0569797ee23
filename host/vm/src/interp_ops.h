// Java arithmetic with the exact semantics of the language (no undefined C++ behaviour), and
// the instructions' big-endian operands.
#pragma once
#include <cmath>
#include <cstdint>

namespace vm {

inline int16_t s2(const unsigned char *p) { return int16_t((p[0] << 8) | p[1]); }
inline uint16_t u2(const unsigned char *p) { return uint16_t((p[0] << 8) | p[1]); }
inline int32_t s4(const unsigned char *p) { return int32_t((uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]); }

inline int32_t java_f2i(float f) {
    if (f != f) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return int32_t(f);
}
inline int64_t java_f2l(float f) {
    if (f != f) return 0;
    if (f >= 9223372036854775808.0f) return INT64_MAX;
    if (f <= -9223372036854775808.0f) return INT64_MIN;
    return int64_t(f);
}
inline int32_t java_d2i(double d) {
    if (d != d) return 0;
    if (d >= 2147483648.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return int32_t(d);
}
inline int64_t java_d2l(double d) {
    if (d != d) return 0;
    if (d >= 9223372036854775808.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(d);
}
inline int32_t java_idiv(int32_t a, int32_t b) { return (a == INT32_MIN && b == -1) ? INT32_MIN : a / b; }
inline int32_t java_irem(int32_t a, int32_t b) { return (b == -1) ? 0 : a % b; }
inline int64_t java_ldiv(int64_t a, int64_t b) { return (a == INT64_MIN && b == -1) ? INT64_MIN : a / b; }
inline int64_t java_lrem(int64_t a, int64_t b) { return (b == -1) ? 0 : a % b; }
inline int32_t java_fcmp(float a, float b, int nan) { return a > b ? 1 : a < b ? -1 : a == b ? 0 : nan; }
inline int32_t java_dcmp(double a, double b, int nan) { return a > b ? 1 : a < b ? -1 : a == b ? 0 : nan; }

} // namespace vm
