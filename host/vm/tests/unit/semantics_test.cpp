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
        {4.9e-324, false, "4.9E-324"}, {123456.789, false, "123456.789"}, {-2.5, false, "-2.5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(java_fp_to_string(c.v, c.isFloat), c.text) << c.text;
    }
}
