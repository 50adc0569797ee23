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
#include "x87_stack.h"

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
                x87_pop_top(a);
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

// The x87 module's own moves between registers (a copy of a cached local pushed, an exchange
// with the top, a full stack made room for, a clean value below the top dropped): every value
// ends where the model says, each local found either in the register the model names or in its
// frame slot.
TEST(X87Moves, CopiesExchangesAndTheEvictionsOfAFullStack)
{
    // in[k] for double local k (locals 2k and 2k + 1); out[k] what the model says holds it,
    // out[8 + i] the i-th work value from the bottom
    static double in[8], out[10];
    static const double zero = 0.0;
    for (int k = 0; k < 8; k++)
        in[k] = 1.0 + k * 0.25;
    auto local = [](int k) {
        OPINFO o{};
        o.otype = OPTYPE_LOCAL;
        o.dtype = DATA_DOUBLE;
        o.data.offset = 2 * k;
        return o;
    };
    auto fill_slot = [](INSTATTR *a, int k, const double *from) {
        int p = next_freg(a);
        gen_move_freg_idximmediate(a, p, from, 1);
        gen_move_local_freg(a, 2 * k, p, 1);
        a->hw_fp_stack_top--;
    };
    // local k loaded into a new register, cached dirty or, stored to its frame slot first, clean
    auto load_local = [](INSTATTR *a, int k, bool dirty) {
        int p = next_freg(a);
        gen_move_freg_idximmediate(a, p, &in[k], 1);
        if (!dirty)
            gen_move_local_freg_p(a, 2 * k, p, 1, 0);
        x87_bind_position(a, p, 2 * k, 1, dirty);
    };
    auto store = [](INSTATTR *a, int p, double *to) {
        gen_move_mm_fr8(a, REG_NONE, REG_NONE, 0, static_cast<int32_t>(reinterpret_cast<uintptr_t>(to)), p,
                        MEMCLASS_LOCAL_WRITE, 1);
    };
    auto observe = [&](INSTATTR *a) {
        bool seen[8] = {};
        int works = 0;
        for (int p = a->hw_fp_stack_bottom; p < a->hw_fp_stack_top; p++)
            works += !(x87_is_local(x87_entry(a, p)) && x87_holds_value(a, p));
        while (!x87_empty(a)) {
            int t = a->hw_fp_stack_top - 1;
            const OPINFO &e = x87_entry(a, t);
            if (x87_is_local(e) && x87_holds_value(a, t)) {
                int k = static_cast<int>(e.data.offset) / 2;
                seen[k] = true;
                store(a, t, &out[k]);
            } else {
                store(a, t, &out[8 + --works]);
            }
            x87_drop_top(a);
        }
        for (int k = 0; k < 8; k++) {
            if (seen[k])
                continue;
            int p = next_freg(a);
            gen_move_freg_local(a, p, 2 * k, 1);
            store(a, p, &out[k]);
            a->hw_fp_stack_top--;
        }
    };
    {
        // locals 0 and 1 cached; a copy of local 0 pushed and exchanged with local 0, then a copy
        // of local 1 pushed: the stack is copy of 0, local 1, local 0, copy of 1
        Frame f(0, 16);
        f.emit(
            [&](INSTATTR *a, Ops &) {
                for (int k = 0; k < 8; k++)
                    fill_slot(a, k, &in[k]);
                load_local(a, 0, true);
                load_local(a, 1, false);
                OPINFO l0 = local(0), l1 = local(1);
                int c = x87_push_value(a, &l0, 1);
                x87_exchange_with_top(a, a->hw_fp_stack_bottom);
                EXPECT_EQ(x87_position_of(a, &l0), c);
                EXPECT_EQ(x87_position_of(a, &l1), a->hw_fp_stack_bottom + 1);
                x87_push_value(a, &l1, 1);
                EXPECT_EQ(x87_depth(a), 4);
                observe(a);
            },
            0);
        std::memset(out, 0, sizeof out);
        call(f.start, {});
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(out[k], in[k]) << k;
        EXPECT_EQ(out[8], in[0]);
        EXPECT_EQ(out[9], in[1]);
        std::string d = disasm(f);
        EXPECT_NE(d.find("fld st(1)\nfxch st(2)\n"), std::string::npos) << d;
    }
    for (bool bottom_dirty : {true, false}) {
        // eight locals fill the stack (local 0 dirty or clean, then the even ones dirty and the
        // odd ones clean): room for one evicts the bottom (stored when dirty, the top taking its
        // place), then the clean local 5 below the top is dropped, the top taking its place
        Frame f(0, 16);
        f.emit(
            [&](INSTATTR *a, Ops &) {
                for (int k = 0; k < 8; k++)   // the slots hold 0.0 first
                    fill_slot(a, k, &zero);
                for (int k = 0; k < 8; k++)
                    load_local(a, k, k == 0 ? bottom_dirty : k % 2 == 0);
                OPINFO l0 = local(0), l5 = local(5), l6 = local(6), l7 = local(7);
                x87_make_room(a, 1, nullptr, nullptr);
                EXPECT_EQ(x87_depth(a), 7);
                EXPECT_EQ(x87_position_of(a, &l0), -1);
                EXPECT_EQ(x87_position_of(a, &l7), a->hw_fp_stack_bottom);
                int p5 = x87_position_of(a, &l5);
                x87_evict(a, p5);
                EXPECT_EQ(x87_depth(a), 6);
                EXPECT_EQ(x87_position_of(a, &l5), -1);
                EXPECT_EQ(x87_position_of(a, &l6), p5);
                observe(a);
            },
            0);
        std::memset(out, 0, sizeof out);
        call(f.start, {});
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(out[k], in[k]) << k << (bottom_dirty ? ", the bottom dirty" : ", the bottom clean");
        std::string d = disasm(f);
        EXPECT_NE(d.find(bottom_dirty ? "fxch st(7)\nfstp QWORD PTR" : "fstp st(7)\n"), std::string::npos) << d;
        EXPECT_NE(d.find("fstp st(1)\n"), std::string::npos) << d;
    }
}
