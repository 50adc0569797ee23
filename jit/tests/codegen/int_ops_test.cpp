// Integer emitters over the register manager: every operation, operand shape and register
// situation runs as machine code and is compared with the language's integer semantics; the
// division sequences are checked by objdump; the size pass bounds the write pass everywhere.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "codegen_fixture.h"

using namespace cg_test;
using enc_test::objdump;

namespace {

const int32_t kValues[] = {0, 1, -1, 2, -2, 3, -3, 7, -7, 8, -8, 9, -9, 31, 32, 33, 100, -100, 12345, -12345,
                           0x7FFF, 0xFFFF, 0x10000, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 0x55555555};
const int32_t kDivisors[] = {1, -1, 2, -2, 3, -3, 4, 5, -5, 6, 7, -7, 8, 10, 16, 1 << 30, 12345, -12345,
                             INT_MAX, INT_MIN, 0x55555555, 641, 1000000007};

int32_t java_op(int op, int32_t a, int32_t b)
{
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case OPB_ADD: return static_cast<int32_t>(ua + ub);
    case OPB_SUB: return static_cast<int32_t>(ua - ub);
    case OPB_MUL: return static_cast<int32_t>(ua * ub);
    case OPB_AND: return a & b;
    case OPB_OR: return a | b;
    case OPB_XOR: return a ^ b;
    case OPB_MAX: return a > b ? a : b;
    case OPB_MIN: return a < b ? a : b;
    case OPB_DIV: return (a == INT_MIN && b == -1) ? INT_MIN : a / b;
    case OPB_REM: return (a == INT_MIN && b == -1) ? 0 : a % b;
    case OPB_SHL: return static_cast<int32_t>(ua << (b & 31));
    case OPB_SHR: return a >> (b & 31);
    case OPB_USHR: return static_cast<int32_t>(ua >> (b & 31));
    }
    ADD_FAILURE() << "op " << op;
    return 0;
}

const int kBinaryOps[] = {OPB_ADD, OPB_SUB, OPB_MUL, OPB_AND, OPB_OR, OPB_XOR, OPB_MAX,
                          OPB_MIN, OPB_DIV, OPB_REM, OPB_SHL, OPB_SHR, OPB_USHR};

// Shapes of t = s1 op s2 over locals 0 (x) and 1 (y); the result goes to local 2, or to
// local 0 itself. `pressure` first fills six locals (3..8) with dirty register copies that
// must survive, and folds them into the result.
struct Shape {
    bool s2_const;
    bool s1_dies;
    bool s2_dies;
    bool into_s1;
    bool pressure;
    bool s1_const = false;
};

const Shape kShapes[] = {
    {false, false, false, false, false}, {false, true, true, false, false}, {false, false, false, true, false},
    {true, false, false, false, false},  {true, true, false, false, false}, {true, false, false, true, false},
    {false, false, false, false, true},  {true, false, false, false, true}, {false, true, false, true, true},
    {false, false, false, false, false, true},
};

std::string describe(int op, const Shape &s, int32_t k)
{
    return "op " + std::to_string(op) + (s.s1_const ? " const-s1" : "") + (s.s2_const ? " const " + std::to_string(k) : "") +
           (s.s1_dies ? " s1-dies" : "") + (s.s2_dies ? " s2-dies" : "") + (s.into_s1 ? " into-s1" : "") +
           (s.pressure ? " pressure" : "");
}

Body binary_body(int op, const Shape &s, int32_t k, int32_t k1)
{
    return [=](INSTATTR *a, Ops &o) {
        if (s.pressure) {
            for (int j = 0; j < 6; j++) {
                OPINFO t = o.L(3 + j), c = Ops::C(1000 * (j + 1));
                gen_move_II(a, &t, &c, 1);
                _TICK(a, nullptr, 3);
            }
            // x and y cached too
            OPINFO t = o.L(9), x = o.L(0), y = o.L(1);
            gen_op2_III(a, OPB_ADD, &t, &x, &y, nullptr);
            _TICK(a, nullptr, 3);
        }
        OPINFO t = s.into_s1 ? o.L(0) : o.L(2);
        OPINFO s1 = s.s1_const ? Ops::C(k1) : o.L(0, s.s1_dies && !s.into_s1);
        OPINFO s2 = s.s2_const ? Ops::C(k) : o.L(1, s.s2_dies);
        gen_op2_III(a, op, &t, &s1, &s2, nullptr);
        _TICK(a, nullptr, 3);
        if (s.pressure) {
            for (int j = 0; j < 6; j++) {
                OPINFO r = s.into_s1 ? o.L(0) : o.L(2), l = o.L(3 + j, true);
                gen_op2_III(a, OPB_XOR, &r, &r, &l, nullptr);
                _TICK(a, nullptr, 3);
            }
        }
    };
}

int32_t pressure_mix(int32_t v)
{
    for (int j = 0; j < 6; j++)
        v ^= 1000 * (j + 1);
    return v;
}

// The hardware division faults for these; the run time's fault handler turns them into the
// language's results (not present in this harness).
bool faults(int op, int32_t a, int32_t b, bool const_divisor)
{
    if (op != OPB_DIV && op != OPB_REM)
        return false;
    return b == 0 || (!const_divisor && a == INT_MIN && b == -1);
}

}  // namespace

TEST(Magic, ReciprocalsOfTheTable)
{
    struct {
        int32_t d;
        uint32_t m;
        int s;
    } rows[] = {{3, 0x55555556, 0},  {5, 0x66666667, 1},  {6, 0x2AAAAAAB, 0},  {7, 0x92492493, 2},
                {10, 0x66666667, 2}, {-2, 0x7FFFFFFF, 0}, {-3, 0x55555555, 1}, {-5, 0x99999999, 1},
                {-7, 0x6DB6DB6D, 2}, {12345, 0xA9E0EF8F, 13}, {0x7FFFFFFF, 0x40000001, 29}};
    for (auto &r : rows) {
        int s = -1;
        EXPECT_EQ(static_cast<uint32_t>(magic4(r.d, &s)), r.m) << r.d;
        EXPECT_EQ(s, r.s) << r.d;
    }
    EXPECT_EQ(PowerOfTwo(1), 0);
    EXPECT_EQ(PowerOfTwo(1 << 30), 30);
    EXPECT_EQ(PowerOfTwo(6), -1);
    EXPECT_EQ(PowerOfTwo(0), -1);
    EXPECT_EQ(PowerOfTwo(INT_MIN), -1);
    int pos[32];
    ASSERT_EQ(count_bit_pos(pos, 10), 2);
    EXPECT_EQ(pos[0], 1);
    EXPECT_EQ(pos[1], 3);
    EXPECT_EQ(count_bit_pos(pos, 1), 0);
}

// Every binary operation, with variable and constant right operands, dying and living sources,
// the two-address form and a full register file, over edge values.
TEST(IntOps, BinaryOperationsMatchTheLanguage)
{
    for (int proc : {3, 4, 5}) {
        enc_test::ProcessorType pt(proc, 1, proc != 3);
        for (int op : kBinaryOps) {
            for (const Shape &s : kShapes) {
                std::vector<int32_t> consts;
                if (s.s2_const) {
                    if (op == OPB_DIV || op == OPB_REM)
                        consts.assign(std::begin(kDivisors), std::end(kDivisors));
                    else
                        consts = {0, 1, -1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15, 31, 32, 33, 128, -128, INT_MIN, 0x7FFFFFFF, -6, -3};
                } else {
                    consts = {0};
                }
                for (int32_t k : consts) {
                    int32_t k1 = 77777;
                    Frame f(2, 10);
                    void *fn = f.emit(binary_body(op, s, k, k1), s.into_s1 ? 0 : 2);
                    ASSERT_GE(f.size_pass_bytes, f.written()) << describe(op, s, k);
                    for (int32_t x : kValues) {
                        for (int32_t y : s.s2_const ? std::vector<int32_t>{k} : std::vector<int32_t>(std::begin(kValues), std::end(kValues))) {
                            int32_t lhs = s.s1_const ? k1 : x;
                            if (faults(op, lhs, y, s.s2_const))
                                continue;
                            int32_t want = java_op(op, lhs, y);
                            if (s.pressure)
                                want = pressure_mix(want);
                            int32_t got = call(fn, {x, y});
                            ASSERT_EQ(got, want) << describe(op, s, k) << " proc " << proc << " x=" << x << " y=" << y;
                        }
                    }
                }
            }
        }
    }
}

// A living source keeps its value after the operation.
TEST(IntOps, LivingSourcesKeepTheirValues)
{
    for (int op : kBinaryOps) {
        for (bool c : {false, true}) {
            Frame f(2, 4);
            void *fn = f.emit(
                [&](INSTATTR *a, Ops &o) {
                    OPINFO t = o.L(2), x = o.L(0), y = c ? Ops::C(7) : o.L(1);
                    gen_op2_III(a, op, &t, &x, &y, nullptr);
                    _TICK(a, nullptr, 3);
                    OPINFO t2 = o.L(3);
                    gen_op2_III(a, OPB_ADD, &t2, &x, &y, nullptr);   // reads x (and y) again
                },
                3);
            for (int32_t x : {5, -9, INT_MIN})
                EXPECT_EQ(call(fn, {x, 3}), java_op(OPB_ADD, x, c ? 7 : 3)) << op;
        }
    }
}

TEST(IntOps, UnaryOperationsMatchTheLanguage)
{
    auto model = [](int op, int32_t v) -> int32_t {
        switch (op) {
        case OPU_NEG: return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
        case OPU_ABS: return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
        case OPU_NOT: return v == 0;
        case OPU_BNOT: return v ^ 1;
        case OPU_2S: return static_cast<int16_t>(v);
        case OPU_2C: return static_cast<uint16_t>(v);
        case OPU_2B: return static_cast<int8_t>(v);
        case OPU_2Z: return v != 0;
        }
        return 0;
    };
    for (int proc : {3, 4}) {
        enc_test::ProcessorType pt(proc);
        for (int op : std::vector<int>{OPU_NEG, OPU_ABS, OPU_NOT, OPU_BNOT, OPU_2S, OPU_2C, OPU_2B, OPU_2Z}) {
            for (int variant = 0; variant < 3; variant++) {
                Frame f(1, 10);
                void *fn = f.emit(
                    [&](INSTATTR *a, Ops &o) {
                        if (variant == 2) {   // the value sits in ESI: byte forms need the shifts
                            for (int j = 0; j < 4; j++) {
                                OPINFO t = o.L(3 + j), c = Ops::C(j);
                                gen_move_II(a, &t, &c, 1);
                                _TICK(a, nullptr, 3);
                            }
                        }
                        OPINFO t = variant == 1 ? o.L(0) : o.L(1), s = o.L(0);
                        gen_op1_II(a, op, nullptr, nullptr, &t, &s);
                    },
                    variant == 1 ? 0 : 1);
                for (int32_t v : kValues)
                    ASSERT_EQ(call(fn, {v}), model(op, v)) << "op " << op << " v " << v << " variant " << variant;
            }
        }
    }
}

namespace {
std::string disasm(Frame &f)
{
    std::string s;
    for (auto &l : objdump(f.start, f.written()))
        s += l.text + "\n";
    return s;
}
void expect_in_order(const std::string &text, const std::vector<std::string> &lines)
{
    size_t at = 0;
    for (auto &l : lines) {
        size_t p = text.find(l, at);
        ASSERT_NE(p, std::string::npos) << "missing '" << l << "' after offset " << at << " in\n" << text;
        at = p + l.size();
    }
}
Body divide(int op, int32_t d, bool nonneg = false)
{
    return [=](INSTATTR *a, Ops &o) {
        static codeattribute ca;
        ca = codeattribute{};
        if (nonneg)
            ca.attr |= 0x200000u;
        OPINFO t = o.L(1), x = o.L(0), k = Ops::C(d);
        gen_op2_III(a, op, &t, &x, &k, &ca);
    };
}
}  // namespace

TEST(IntOps, DivisionByConstantsEmitsTheReciprocalSequences)
{
    // (the sequences are read together, by one objdump run, at the end)
    enc_test::Listings listings;
    auto text_check = [](std::function<void(const std::string &)> check) {
        return [check](const std::vector<enc_test::DisasmLine> &l) { check(enc_test::text_of(l)); };
    };
    Frame seven(1, 2);
    seven.emit(divide(OPB_DIV, 7), 1);
    listings.add(seven.start, seven.written(), "div 7", text_check([](const std::string &d) {
        expect_in_order(d, {"mov edx,0x92492493", "imul edx", "add edx,", "sar edx,0x2", "mov eax,edx",
                            "add edx,0x80000000", "adc eax,0x0"});
        EXPECT_EQ(d.find("idiv"), std::string::npos);
    }));

    Frame three(1, 2);
    three.emit(divide(OPB_DIV, 3), 1);
    listings.add(three.start, three.written(), "div 3", text_check([](const std::string &d) {
        expect_in_order(d, {"mov edx,0x55555556", "imul edx", "mov eax,edx", "add edx,0x80000000", "adc eax,0x0"});
        EXPECT_EQ(d.find("sar edx"), std::string::npos) << "shift 0 emits nothing";
    }));

    Frame rem7(1, 2);
    rem7.emit(divide(OPB_REM, 7), 1);
    listings.add(rem7.start, rem7.written(), "rem 7", text_check([](const std::string &d) {
        expect_in_order(d, {"imul edx", "imul", ",0x7", "sub"});
    }));

    Frame four(1, 2);
    four.emit(divide(OPB_DIV, 4), 1);
    listings.add(four.start, four.written(), "div 4", text_check([](const std::string &d) {
        expect_in_order(d, {"test", "jge", "add", ",0x3", "sar", ",0x2"});
    }));

    Frame two(1, 2);
    two.emit(divide(OPB_DIV, 2), 1);
    listings.add(two.start, two.written(), "div 2", text_check([](const std::string &d) {
        expect_in_order(d, {"shr", ",0x1f", "add", "sar"});
    }));

    Frame eight_nonneg(1, 2);
    eight_nonneg.emit(divide(OPB_REM, 8, true), 1);
    listings.add(eight_nonneg.start, eight_nonneg.written(), "rem 8 of a non-negative", text_check([](const std::string &d) {
        expect_in_order(d, {"and", ",0x7"});
        EXPECT_EQ(d.find("cmp"), std::string::npos);
    }));

    Frame var(2, 3);
    var.emit(
        [](INSTATTR *a, Ops &o) {
            OPINFO t = o.L(2), x = o.L(0), y = o.L(1);
            gen_op2_III(a, OPB_DIV, &t, &x, &y, nullptr);
        },
        2);
    std::string v = disasm(var);
    expect_in_order(v, {"cdq", "idiv"});
    for (const char *bad : {"idiv eax", "idiv edx"})
        EXPECT_EQ(v.find(bad), std::string::npos) << v;
}

namespace {
// Where the quotient and the remainder of one division by a constant go: nowhere, into the
// dividend's own local (which dies there), or into a local of their own.
enum class Goes { Nowhere, IntoDividend, Own };

struct DivRemShape {
    Goes q, r;
    bool dirty;   // the dividend was just computed: its register holds it, its frame slot does not
};

const DivRemShape kDivRemShapes[] = {
    {Goes::Own, Goes::Own, false},          {Goes::Own, Goes::Own, true},
    {Goes::IntoDividend, Goes::Own, false}, {Goes::IntoDividend, Goes::Own, true},
    {Goes::Own, Goes::IntoDividend, false}, {Goes::Own, Goes::IntoDividend, true},
    {Goes::IntoDividend, Goes::Nowhere, true}, {Goes::Nowhere, Goes::IntoDividend, true},
    {Goes::Own, Goes::Nowhere, true},       {Goes::Nowhere, Goes::Own, true},
};

// Local 0 is the argument; the dividend is local 1 (a copy of it, dirty or stored); the
// quotient's own local is 2, the remainder's 3. The body answers `answer` (quotient or
// remainder) in local 4.
Body divrem_body(const DivRemShape &s, int32_t d, bool answer_quotient)
{
    return [=](INSTATTR *a, Ops &o) {
        static codeattribute ca;
        ca = codeattribute{};
        OPINFO x = o.L(1), arg = o.L(0, true);
        gen_move_II(a, &x, &arg, 1);
        _TICK(a, nullptr, 3);
        if (!s.dirty)
            BB_reg_finalize(a, 1, -1, 1);   // stores the copy, as at the end of a block
        auto target = [&](Goes g, int own) {
            if (g == Goes::Own)
                return o.L(own);
            if (g == Goes::IntoDividend)
                return o.L(1);
            OPINFO v{};
            v.otype = OPTYPE_VACANT;
            v.dtype = DATA_INT;
            v.data.offset = -1;
            return v;
        };
        OPINFO q = target(s.q, 2), r = target(s.r, 3), src = o.L(1, true), k = Ops::C(d);
        gen_div_rem_LII(a, &q, &r, &src, &k, &ca);
        _TICK(a, nullptr, 3);
        Goes g = answer_quotient ? s.q : s.r;
        OPINFO res = o.L(4), from = o.L(g == Goes::IntoDividend ? 1 : (answer_quotient ? 2 : 3), true);
        gen_move_II(a, &res, &from, 1);
    };
}
}  // namespace

// One division yields the quotient and the remainder into any of the shapes of targets; each
// wanted result is the language's, the dividend dying in the division (its register taken
// over by a result or not), whether or not its frame slot holds it.
TEST(IntOps, QuotientAndRemainderOfOneDivisionReachTheirTargets)
{
    for (const DivRemShape &s : kDivRemShapes) {
        for (int32_t d : kDivisors) {
            for (bool want_q : {true, false}) {
                if ((want_q ? s.q : s.r) == Goes::Nowhere)
                    continue;
                Frame f(1, 5);
                void *fn = f.emit(divrem_body(s, d, want_q), 4);
                for (int32_t v : kValues)
                    ASSERT_EQ(call(fn, {v}), java_op(want_q ? OPB_DIV : OPB_REM, v, d))
                        << (want_q ? "quotient" : "remainder") << " of " << v << " / " << d << ", shape q "
                        << static_cast<int>(s.q) << " r " << static_cast<int>(s.r) << (s.dirty ? " dirty" : "");
            }
        }
    }
}

TEST(IntOps, DivisionByNonNegativeDividendSkipsTheCorrections)
{
    Frame f(1, 2);
    void *fn = f.emit(divide(OPB_DIV, -3, true), 1);
    EXPECT_EQ(call(fn, {7}), -2);
    expect_in_order(disasm(f), {"adc eax,0x0"});   // the correction stays for a negative divisor
    Frame g(1, 2);
    void *gn = g.emit(divide(OPB_DIV, 7, true), 1);
    EXPECT_EQ(call(gn, {0x7FFFFFFF}), 306783378);
    EXPECT_EQ(disasm(g).find("adc"), std::string::npos);
}

TEST(IntOps, MultiplicationByConstantsUsesShiftsAndLea)
{
    struct {
        int proc;
        int32_t k;
        std::vector<std::string> seq;
    } rows[] = {
        {3, 10, {"mov", "add", "shl", ",0x3", "add"}},
        {4, 10, {"imul", ",0xa"}},
        {3, 9, {"lea", "*8]"}},
        {3, -3, {"mov", "add", "add", "neg"}},
        {3, 15, {"imul", ",0xf"}},
    };
    for (auto &r : rows) {
        enc_test::ProcessorType pt(r.proc);
        Frame f(1, 2);
        void *fn = f.emit(
            [&](INSTATTR *a, Ops &o) {
                OPINFO t = o.L(0), k = Ops::C(r.k);
                gen_op2_III(a, OPB_MUL, &t, &t, &k, nullptr);
            },
            0);
        expect_in_order(disasm(f), r.seq);
        EXPECT_EQ(call(fn, {1234567}), static_cast<int32_t>(1234567u * static_cast<uint32_t>(r.k)));
    }
}

TEST(Moves, OperandStackStoresPushOrAdjustTheStackPointer)
{
    Frame f(1, 3);
    f.emit(
        [](INSTATTR *a, Ops &) {
            int slot0 = C_Style_stack(a, 0, acc32Bit) - a->md->current_sp_offset;
            if (a->pass == 2) {
                EXPECT_EQ(slot0, -4) << "the bottom slot lies just below the frame";
            }
            gen_move_stack_ival(a, 0, 11);   // push
            gen_move_stack_ival(a, 2, 22);   // sub esp, 8 then mov [esp]
            gen_move_stack_ival(a, 1, 33);   // above esp: plain mov
            gen_arithmetic_gr_i4(a, gen_add, ESP, 12);
        },
        0);
    expect_in_order(disasm(f), {"push 0xb", "sub esp,0x8", "mov DWORD PTR [esp],0x16", "mov DWORD PTR [esp+0x4],0x21"});
}

TEST(Moves, LocalsWithoutAccessGetNoSlot)
{
    Frame f(2, 6);
    void *fn = f.emit(
        [](INSTATTR *a, Ops &o) {
            // locals 2 and 4 are never touched: 3 and 5 move up in the write pass
            OPINFO l3 = o.L(3), l5 = o.L(5), x = o.L(0), y = o.L(1);
            gen_move_II(a, &l3, &x, 0);
            _TICK(a, nullptr, 3);
            gen_move_II(a, &l5, &y, 0);
            _TICK(a, nullptr, 3);
            BB_reg_finalize(a, 1, -1, 1);
            OPINFO r = o.L(5);
            OPINFO s = o.L(3);
            gen_op2_III(a, OPB_SUB, &r, &r, &s, nullptr);
        },
        5);
    EXPECT_EQ(f.e.ia.n_spilled_locals, 4);
    EXPECT_EQ(f.spill[3].spill_ofst, 2);
    EXPECT_EQ(f.spill[5].spill_ofst, 3);
    EXPECT_EQ(call(fn, {10, 3}), -7);
}

TEST(Moves, LocalCopiedIntoOperandStackSlots)
{
    // slot 0 from a local not in a register: one push of the frame slot; slot 1 from a cached
    // local: its register is stored; the values read back from the slots.
    Frame f(2, 3);
    void *fn = f.emit(
        [](INSTATTR *a, Ops &o) {
            OPINFO x = o.L(0), y = o.L(1);
            gen_move_stack_local(a, 0, &x);
            int r = _get_rd_int_oprnd(a, &y, 0, -1);
            _free_int_reg(a, r, 0, 0, 1);
            gen_move_stack_local(a, 1, &y);
            _TICK(a, nullptr, 3);
            int w = _alloc_int_reg(a, 0x7F, 0);
            gen_pop_ireg(a, w);                      // slot 1
            OPINFO t = o.L(2);
            _assoc_int_oprnd(a, &t, w, 0, 0);
            _TICK(a, nullptr, 3);
            int v = _alloc_int_reg(a, 0x7F, 0);
            gen_pop_ireg(a, v);                      // slot 0
            OPINFO t2 = o.L(2);
            int tr = _get_rd_int_oprnd(a, &t2, 0, -1);
            gen_arithmetic_gr_gr(a, gen_sub, reg_num[tr], reg_num[v]);
            _free_int_reg(a, v, 0, 0, 1);
            _assoc_int_oprnd(a, &t2, tr, 0, 1);
            a->curr_int_reg_status.dirty |= static_cast<uint8_t>(1u << tr);
        },
        2);
    EXPECT_EQ(call(fn, {10, 3}), 3 - 10);
    std::string d = disasm(f);
    EXPECT_NE(d.find("push DWORD PTR [esp"), std::string::npos) << d;
}
