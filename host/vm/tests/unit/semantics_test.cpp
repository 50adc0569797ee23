// Java arithmetic and floating-point text as the interpreter and natives produce them.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "interp_ops.h"
#include "vm.h"

using namespace vm;

TEST(JavaArithmetic, ConversionsSaturateAndDivisionWraps) {
    EXPECT_EQ(java_f2i(NAN), 0);
    EXPECT_EQ(java_f2i(3e9f), INT32_MAX);
    EXPECT_EQ(java_f2i(-3e9f), INT32_MIN);
    EXPECT_EQ(java_d2l(1e300), INT64_MAX);
    EXPECT_EQ(java_d2l(-INFINITY), INT64_MIN);
    EXPECT_EQ(java_d2i(-2.9), -2);
    EXPECT_EQ(java_idiv(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(java_irem(INT32_MIN, -1), 0);
    EXPECT_EQ(java_ldiv(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(java_irem(-7, 3), -1);
    EXPECT_EQ(java_fcmp(NAN, 1.0f, -1), -1);
    EXPECT_EQ(java_fcmp(NAN, 1.0f, 1), 1);
    EXPECT_EQ(java_dcmp(-0.0, 0.0, 1), 0);
}

TEST(JavaText, DoubleAndFloatToString) {
    struct Case {
        double v;
        bool isFloat;
        const char *text;
    } cases[] = {
        {1e10, false, "1.0E10"},       {0.001, false, "0.001"},      {1e-4, false, "1.0E-4"},
        {NAN, false, "NaN"},           {-INFINITY, false, "-Infinity"}, {-0.0, false, "-0.0"},
        {100.0, false, "100.0"},       {1234567.0, false, "1234567.0"}, {1e7, false, "1.0E7"},
        {0.1 + 0.2, false, "0.30000000000000004"}, {1.0 / 3, false, "0.3333333333333333"},
        {double(0.1f), true, "0.1"},   {double(1e-5f), true, "1.0E-5"}, {double(3.4028235e38f), true, "3.4028235E38"},
        {4.9e-324, false, "4.9E-324"}, {double(305419896.0f), true, "3.05419904E8"},
        {double(2147483648.0f), true, "2.14748365E9"}, {-4611684918915760100.0, false, "-4.6116849189157601E18"},
        {double(1.4e-45f), true, "1.4E-45"}, {1.0E23, false, "9.999999999999999E22"}, {2.82879384806159E17, false, "2.82879384806159008E17"},
        {double(123456789.0f), true, "1.23456792E8"}, {double(0.1f + 0.2f), true, "0.3"}, {1e21, false, "1.0E21"}, {2.0e-3, false, "0.002"}, {123456.789, false, "123456.789"}, {-2.5, false, "-2.5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(java_fp_to_string(c.v, c.isFloat), c.text) << c.text;
    }
}

extern "C" {
double jpow(double, double), jrint(double), jremainder(double, double), jmod(double, double), jhypot(double, double),
    jsqrt(double), jsinh(double), jcosh(double);
}

// Java's special cases where C's pow differs, and the exactly rounded operations.
TEST(JavaMath, SpecialCasesAndExactOperations) {
    EXPECT_TRUE(std::isnan(jpow(1.0, NAN)));   // C: 1
    EXPECT_TRUE(std::isnan(jpow(-1.0, INFINITY))); // C: 1
    EXPECT_TRUE(std::isnan(jpow(1.0, -INFINITY)));
    EXPECT_EQ(jpow(NAN, 0.0), 1.0);
    EXPECT_EQ(jpow(2.0, 10.0), 1024.0);
    EXPECT_TRUE(std::isnan(jpow(-8.0, 1.0 / 3)));
    EXPECT_EQ(jrint(2.5), 2.0);
    EXPECT_EQ(jrint(-3.5), -4.0);
    EXPECT_EQ(jremainder(5.0, 3.0), -1.0);
    EXPECT_EQ(jmod(-5.0, 3.0), -2.0);
    EXPECT_EQ(jhypot(INFINITY, NAN), INFINITY);
    EXPECT_EQ(jsqrt(2.0), 1.4142135623730951);
    // near overflow: the correctly rounded value of e^710 / 2
    EXPECT_EQ(jsinh(710.0), 1.1169973830808555E308);
    EXPECT_EQ(jcosh(-710.0), jsinh(710.0));
    EXPECT_EQ(jsinh(-710.0), -jsinh(710.0));
}
