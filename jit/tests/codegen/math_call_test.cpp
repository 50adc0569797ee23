// Calls of the library routines of the elementary functions (gen_special_JNI_math_call): the
// arguments loaded from [esp] and [esp+8] onto the x87 stack, a direct call, the result in
// st(0). The emitted calls run over a table of edge values whose results the reference machine
// printed (Math and StrictMath, raw bits), and objdump shows the emitted instructions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "gen_float_ops.h"
#include "gen_native_code.h"

using namespace cg_test;

namespace {

// double f(double a0, double a1): a0 at [esp], a1 at [esp+8], then the library call.
struct MathCall {
    enc_test::Emission e;
    CODEPTR start = nullptr, call_start = nullptr, call_end = nullptr;
    int emitted = 0;

    MathCall(const char *clname, const char *name, const char *sig)
    {
        INSTATTR *a = &e.ia;
        start = a->ccp;
        _gen_push(a, EBP);
        _gen_move_gr_gr(a, EBP, ESP);
        _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, 16, 4);
        _gen_move_fr8_mm(a, EBP, 0, 0, 8);
        _gen_move_mm_fr8(a, ESP, 0, 0, 0, 1);
        _gen_move_fr8_mm(a, EBP, 0, 0, 16);
        _gen_move_mm_fr8(a, ESP, 0, 0, 8, 1);
        call_start = a->ccp;
        emitted = gen_special_JNI_math_call(a, clname, name, sig);
        call_end = a->ccp;
        _gen_move_gr_gr(a, ESP, EBP);
        _gen_pop(a, EBP);
        _gen_ret(a);
    }
    double operator()(double a0, double a1) const
    {
        return reinterpret_cast<double (*)(double, double)>(start)(a0, a1);
    }
    std::string listing() const
    {
        std::string d;
        for (auto &l : enc_test::objdump(call_start, call_end - call_start))
            d += l.text + "\n";
        return d;
    }
};

uint64_t bits_of(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

double double_of(uint64_t u)
{
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// One line of the reference table.
struct Row {
    std::string name;
    std::vector<uint64_t> args;
    uint64_t math = 0, strict = 0;
};

std::vector<Row> reference_table()
{
    std::vector<Row> rows;
    std::ifstream in(MATH_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Row r;
        std::vector<uint64_t> words;
        std::string w;
        s >> r.name;
        while (s >> w)
            words.push_back(std::stoull(w, nullptr, 16));
        if (words.size() < 3)
            continue;
        r.strict = words.back();
        words.pop_back();
        r.math = words.back();
        words.pop_back();
        r.args = words;
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

// The emitted form: fld qword [esp], for two arguments fld qword [esp+8], then a direct call;
// nothing for the methods without a routine (toDegrees, toRadians, max, min, other
// descriptors), in both classes.
TEST(MathCalls, EmitsTheLoadsAndADirectCallOnlyForTheMethodsWithARoutine)
{
    struct Case {
        const char *clname, *name, *sig;
        const char *want;   // objdump text, "" when nothing is emitted
    };
    const Case cases[] = {
        {"java/lang/Math", "sin", "(D)D", "fld QWORD PTR [esp]\ncall "},
        {"java/lang/StrictMath", "sqrt", "(D)D", "fld QWORD PTR [esp]\ncall "},
        {"java/lang/Math", "pow", "(DD)D", "fld QWORD PTR [esp]\nfld QWORD PTR [esp+0x8]\ncall "},
        {"java/lang/StrictMath", "IEEEremainder", "(DD)D", "fld QWORD PTR [esp]\nfld QWORD PTR [esp+0x8]\ncall "},
        {"java/lang/Math", "fmod", "(DD)D", "fld QWORD PTR [esp]\nfld QWORD PTR [esp+0x8]\ncall "},
        {"java/lang/Math", "toDegrees", "(D)D", ""},
        {"java/lang/Math", "toRadians", "(D)D", ""},
        {"java/lang/Math", "max", "(DD)D", ""},
        {"java/lang/StrictMath", "min", "(DD)D", ""},
        {"java/lang/Math", "abs", "(F)F", ""},
        {"java/lang/Math", "round", "(D)J", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.clname) + "." + c.name + c.sig);
        MathCall m(c.clname, c.name, c.sig);
        EXPECT_EQ(m.emitted, c.want[0] != 0 ? 1 : 0);
        std::string d = m.listing();
        if (c.want[0] == 0) {
            EXPECT_EQ(m.call_end, m.call_start) << d;
            continue;
        }
        EXPECT_EQ(d.rfind(c.want, 0), 0u) << d;
        // The call reaches the routine directly (E8 rel32, the last instruction).
        ASSERT_GE(m.call_end - m.call_start, 5);
        EXPECT_EQ(m.call_end[-5], 0xE8);
    }
}

// Every routine over the reference machine's table (a0 = [esp] the second argument, a1 =
// [esp+8] the first). The functions whose result the language defines exactly (square root,
// abs, rint, floor, ceil, IEEEremainder and the remainder of %) give the reference's bits; so
// does every NaN, including the sign of the default NaN of an invalid operation. The others
// stay within one unit in the last place of the reference's Math; the rows where the last bit
// differs from the reference's Math (the C library's rounding against the reference's) are
// printed, not hidden.
TEST(MathCalls, RoutinesGiveTheReferenceResultsOverTheEdgeValues)
{
    const std::vector<std::string> exact = {"sqrt", "abs", "rint", "floor", "ceil", "IEEEremainder", "fmod"};
    std::vector<Row> rows = reference_table();
    ASSERT_GT(rows.size(), 0u) << "no reference table at " << MATH_TABLE;
    std::map<std::string, std::unique_ptr<MathCall>> calls;
    std::string last_bit;
    for (const Row &r : rows) {
        std::unique_ptr<MathCall> &call = calls[r.name];
        if (!call) {
            call = std::make_unique<MathCall>("java/lang/Math", r.name.c_str(), r.args.size() == 1 ? "(D)D" : "(DD)D");
            ASSERT_EQ(call->emitted, 1) << r.name;
        }
        double first = double_of(r.args[0]);
        double result = r.args.size() == 1 ? (*call)(first, 0.0) : (*call)(double_of(r.args[1]), first);
        uint64_t got = bits_of(result);
        char text[160];
        std::snprintf(text, sizeof text, "%s %016llx %016llx: got %016llx, Math %016llx, StrictMath %016llx",
                      r.name.c_str(), static_cast<unsigned long long>(r.args[0]),
                      static_cast<unsigned long long>(r.args.size() > 1 ? r.args[1] : 0),
                      static_cast<unsigned long long>(got), static_cast<unsigned long long>(r.math),
                      static_cast<unsigned long long>(r.strict));
        bool is_exact = std::find(exact.begin(), exact.end(), r.name) != exact.end();
        if (is_exact || std::isnan(double_of(r.math)) || std::isnan(result)) {
            EXPECT_EQ(got, r.math) << text;
            continue;
        }
        // Same sign, at most one unit in the last place apart.
        uint64_t distance = got > r.math ? got - r.math : r.math - got;
        EXPECT_LE(distance, 1u) << text;
        EXPECT_EQ(got >> 63, r.math >> 63) << text;
        if (got != r.math)
            last_bit += std::string(text) + "\n";
    }
    if (!last_bit.empty())
        std::printf("Last bit different from the reference's Math:\n%s", last_bit.c_str());
}
