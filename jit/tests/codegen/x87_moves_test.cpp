// x87 moves of the register manager between x87 registers and locals, operand-stack slots,
// constants and other x87 registers, run as machine code in a compiled-method frame and
// compared with the values (bit patterns) the language gives; objdump shows the stack forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "gen_cs_int.h"
#include "gen_native_code.h"

using namespace cg_test;

namespace {

// A value being loaded is counted in the model's stack first, then loaded into the top.
int next_freg(INSTATTR *a) { return a->hw_fp_stack_top++; }

std::string disasm(Frame &f)
{
    std::string s;
    for (auto &l : enc_test::objdump(f.start, f.written()))
        s += l.text + "\n";
    return s;
}

const double doubles[] = {0.0, -0.0, 1.5, -3.25e-300, 4.9e-324, 1e308, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), 123456789.125};
const float floats[] = {0.0f, -0.0f, 1.5f, -3.25e-30f, 1.4e-45f, 3e38f, -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN(), 16777217.0f};

}  // namespace

// Doubles and floats through x87 registers between argument locals, non-argument locals and
// operand-stack slots (stored below ESP and reloaded, releasing the slot) keep their bits.
TEST(X87Moves, LocalsAndStackSlotsKeepTheBits)
{
    for (bool via_stack : {false, true})
        for (int word : {2, 3}) {
            // double m(double d): locals 0-1 the argument, 2-3 a double local.
            Frame f(2, 4);
            void *entry = f.emit(
                [&](INSTATTR *a, Ops &) {
                    int r = next_freg(a);
                    gen_move_freg_local(a, r, 0, 1);
                    if (via_stack) {
                        gen_move_stack_freg(a, 0, r, 1);
                        gen_move_freg_stack(a, r, 0, 1);
                    }
                    gen_move_local_freg(a, 2, r, 1);
                    a->hw_fp_stack_top--;
                },
                word);
            for (double d : doubles) {
                uint64_t u = bits(d);
                EXPECT_EQ(call(entry, {hi(u), lo(u)}), word == 2 ? hi(u) : lo(u)) << d << " word " << word;
            }
            EXPECT_GE(f.size_pass_bytes, f.written());
            if (via_stack && word == 2) {
                std::string d = disasm(f);
                size_t at = d.find("sub esp,0x8\nfstp QWORD PTR [esp]\nfld QWORD PTR [esp]\nadd esp,0x8\n");
                EXPECT_NE(at, std::string::npos) << d;
            }
        }
    for (bool via_stack : {false, true}) {
        Frame f(1, 2);
        void *entry = f.emit(
            [&](INSTATTR *a, Ops &) {
                int r = next_freg(a);
                gen_move_freg_local(a, r, 0, 0);
                if (via_stack) {
                    gen_move_stack_freg0(a, 0, r, 0, 1);
                    gen_move_freg_stack(a, r, 0, 0);
                }
                gen_move_local_freg_p(a, 1, r, 0, 0);   // fst, then the register is dropped
                gen_pop_freg(a);
            },
            1);
        for (float x : floats)
            EXPECT_EQ(static_cast<uint32_t>(call(entry, {static_cast<int32_t>(bits(x))})), bits(x)) << x;
    }
}

// Integer loads (fild) from locals and constant memory, and the constants 0, 1 and the run
// time's table value, give the language's conversions.
TEST(X87Moves, IntegerLoadsAndConstants)
{
    {
        // float m(int x) = (float) x
        Frame f(1, 2);
        void *entry = f.emit(
            [](INSTATTR *a, Ops &) {
                int r = next_freg(a);
                gen_move_fregi_local(a, r, 0, 0);
                gen_move_local_freg(a, 1, r, 0);
                a->hw_fp_stack_top--;
            },
            1);
        for (int32_t x : {0, 1, -1, 16777217, INT32_MAX, INT32_MIN, 123456789})
            EXPECT_EQ(static_cast<uint32_t>(call(entry, {x})), bits(static_cast<float>(x))) << x;
    }
    for (int word : {2, 3}) {
        // double m(long x) = (double) x
        Frame f(2, 4);
        void *entry = f.emit(
            [](INSTATTR *a, Ops &) {
                int r = next_freg(a);
                gen_move_fregi_local(a, r, 1, 1);   // the word at the lower address
                gen_move_local_freg(a, 2, r, 1);
                a->hw_fp_stack_top--;
            },
            word);
        for (int64_t x : {int64_t{0}, int64_t{-1}, int64_t{1} << 53 | 1, INT64_MAX, INT64_MIN, int64_t{-123456789012345}}) {
            uint64_t want = bits(static_cast<double>(x));
            int32_t got = call(entry, {hi(static_cast<uint64_t>(x)), lo(static_cast<uint64_t>(x))});
            EXPECT_EQ(got, word == 2 ? hi(want) : lo(want)) << x;
        }
    }
    static const int32_t int_const = -77;
    static const int64_t long_const = INT64_C(-9007199254740993);
    static const float float_const = 2.75f;
    static const double double_const = -1.0e-200;
    struct Case {
        const char *what;
        std::function<void(INSTATTR *, int)> load;
        uint32_t want;
    } cases[] = {
        {"fldz", [](INSTATTR *a, int r) { gen_move_freg_rawimmediate(a, r, 0, 0); }, bits(0.0f)},
        {"fld1", [](INSTATTR *a, int r) { gen_move_freg_rawimmediate(a, r, 1, 0); }, bits(1.0f)},
        {"table", [](INSTATTR *a, int r) { gen_move_freg_rawimmediate(a, r, 2, 0); }, bits(_GET_FCONST_BASE()[2])},
        {"fild int", [](INSTATTR *a, int r) { gen_move_fregi_memimmediate(a, r, &int_const, 0); }, bits(-77.0f)},
        {"fild long", [](INSTATTR *a, int r) { gen_move_fregi_memimmediate(a, r, &long_const, 1); },
         bits(static_cast<float>(static_cast<double>(long_const)))},
        {"fld float", [](INSTATTR *a, int r) { gen_move_freg_idximmediate(a, r, &float_const, 0); }, bits(2.75f)},
        {"fld double", [](INSTATTR *a, int r) { gen_move_freg_idximmediate(a, r, &double_const, 1); },
         bits(static_cast<float>(double_const))},
    };
    for (auto &c : cases) {
        Frame f(0, 1);
        void *entry = f.emit(
            [&](INSTATTR *a, Ops &) {
                int r = next_freg(a);
                c.load(a, r);
                gen_move_local_freg(a, 0, r, 0);
                a->hw_fp_stack_top--;
            },
            0);
        EXPECT_EQ(static_cast<uint32_t>(call(entry, {})), c.want) << c.what;
    }
}

// Copies and exchanges between x87 registers, and the spill of the bottom register of a full
// x87 stack to the operand stack: every value ends where the register manager's numbers say.
TEST(X87Moves, CopiesExchangesAndTheSpillOfAFullStack)
{
    static double in[8], out[8];
    for (int k = 0; k < 8; k++)
        in[k] = 1.0 + k * 0.25;
    auto store_all = [](INSTATTR *a) {
        while (a->hw_fp_stack_top > a->hw_fp_stack_bottom) {
            int t = a->hw_fp_stack_top - 1;
            gen_move_mm_fr8(a, REG_NONE, REG_NONE, 0, static_cast<int32_t>(reinterpret_cast<uintptr_t>(&out[t])), t,
                            MEMCLASS_LOCAL_WRITE, 1);
            a->hw_fp_stack_top--;
        }
    };
    {
        // s0 = a, s1 = b; s2 = copy of s0; swap s0, s1; s3 = c; s1 = copy of the top
        Frame f(0, 1);
        f.emit(
            [&](INSTATTR *a, Ops &) {
                a->hw_fp_stack_top = a->hw_fp_stack_bottom = 0;
                gen_move_freg_idximmediate(a, next_freg(a), &in[0], 1);
                gen_move_freg_idximmediate(a, next_freg(a), &in[1], 1);
                gen_push_freg(a);   // a slot opened and dropped again
                gen_pop_freg(a);
                gen_move_freg_freg(a, next_freg(a), 0);
                gen_swap_freg_freg(a, 0, 1);
                gen_move_freg_idximmediate(a, next_freg(a), &in[2], 1);
                gen_move_freg_freg(a, 1, 3);
                store_all(a);
            },
            0);
        std::memset(out, 0, sizeof out);
        call(f.start, {});
        EXPECT_EQ(out[0], in[1]);
        EXPECT_EQ(out[1], in[2]);
        EXPECT_EQ(out[2], in[0]);
        EXPECT_EQ(out[3], in[2]);
    }
    {
        // eight values, the bottom one spilled to operand-stack slot 0 and reloaded on top
        Frame f(0, 1);
        f.emit(
            [&](INSTATTR *a, Ops &) {
                a->hw_fp_stack_top = a->hw_fp_stack_bottom = 0;
                for (int k = 0; k < 8; k++)
                    gen_move_freg_idximmediate(a, next_freg(a), &in[k], 1);
                const int vindex[1] = {0}, reg[1] = {0}, is_double[1] = {1};
                gen_spillout_stack_freg(a, 1, vindex, reg, is_double);
                EXPECT_EQ(a->hw_fp_stack_bottom, 1);
                store_all(a);   // registers 7 .. 1
                a->hw_fp_stack_top = a->hw_fp_stack_bottom = 0;
                int r = next_freg(a);
                gen_move_freg_stack(a, r, 0, 1);
                store_all(a);   // register 0
            },
            0);
        std::memset(out, 0, sizeof out);
        call(f.start, {});
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(out[k], in[k]) << k;
        std::string d = disasm(f);
        EXPECT_NE(d.find("fxch st(7)\nsub esp,0x8\nfstp QWORD PTR [esp]\nfstp st(7)\n"), std::string::npos) << d;
    }
}
