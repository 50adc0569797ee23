// x87 values cached in locals across block edges: the register manager turns the x87 stack of
// one edge into the one the target block expects (values kept from the bottom up, the rest
// popped with dirty locals stored, the missing ones loaded), run as machine code in a
// compiled-method frame; the stack is empty again after each call, objdump shows the forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "gen_cs_int.h"
#include "gen_native_code.h"
#include "x87_stack.h"

using namespace cg_test;

namespace {

// Double locals: the two arguments at 0-1 and 2-3, X at 4-5, Y at 6-7.
enum { D0 = 0, D1 = 2, X = 4, Y = 6 };

// One x87 position in a state: the value of local `from` bound to local `as`; a dead value
// when `as` < 0.
struct Pos {
    int from, as;
    bool dirty;
};

void bind(OPINFO *regs, STATUSWORD &s, int p, const Pos &v)
{
    uint8_t b = static_cast<uint8_t>(1u << (p & 7));
    OPINFO &e = regs[p & 7];
    e = OPINFO{};
    s.used |= b;
    s.in_use |= b;
    if (v.as < 0)
        return;
    e.otype = OPTYPE_LOCAL;
    e.dtype = DATA_DOUBLE;
    e.data.offset = v.as;
    s.valid |= b;
    if (v.dirty)
        s.dirty |= b;
}

// The state wanted by the target: the same record the register manager saves.
REGINFO wanted(INSTATTR *a, const std::vector<Pos> &w)
{
    REGINFO r{};
    std::memcpy(r.int_status, &a->curr_int_reg_status, sizeof r.int_status);
    std::memcpy(r.int_reg, a->curr_int_reg, sizeof r.int_reg);
    STATUSWORD s{};
    for (size_t p = 0; p < w.size(); p++)
        bind(r.fp_reg, s, static_cast<int>(p), w[p]);
    std::memcpy(r.fp_status, &s, sizeof r.fp_status);
    r.hw_fp_stack_bottom = 0;
    r.hw_fp_stack_top = static_cast<int>(w.size());
    return r;
}

struct Case {
    const char *name;
    std::vector<Pos> now, want;
    // After the change: the top is stored into this local (no pop) when >= 0.
    int store_top_into;
    // The values the four result words must have: X and Y from D0 or D1.
    int x_from, y_from;
    std::vector<std::string> forms;   // the change's instructions, in order (prefixes)
};

}  // namespace

TEST(X87Edges, TheTargetsStackIsReached)
{
    const Case cases[] = {
        {"equal states: nothing to do", {{D0, X, true}, {D1, Y, true}}, {{D0, X, true}, {D1, Y, true}}, -1, D0, D1, {}},
        {"a value the target does not keep is stored and popped",
         {{D0, X, true}, {D1, Y, true}},
         {{D0, X, true}},
         -1, D0, D1,
         {"fstp QWORD PTR [esp"}},
        {"a dead value is popped", {{D0, X, true}, {D1, -1, false}}, {{D0, X, true}}, -1, D0, -1, {"fstp st(0)"}},
        {"values in another order: exchanged into the target's order",
         {{D0, X, true}, {D1, Y, true}},
         {{D1, Y, true}, {D0, X, true}},
         -1, D0, D1,
         {"fxch st(1)"}},
        {"a value the target expects clean is written back and stays",
         {{D0, X, true}},
         {{D0, X, false}},
         -1, D0, -1,
         {"fst QWORD PTR [esp"}},
        {"a dead value under a kept one leaves by a store over it",
         {{D1, -1, false}, {D0, X, true}},
         {{D0, X, true}},
         -1, D0, -1,
         {"fstp st(1)"}},
        {"three values rotated by exchanges",
         {{D0, X, true}, {D1, Y, true}, {D1, D1, false}},
         {{D1, D1, false}, {D0, X, true}, {D1, Y, true}},
         -1, D0, D1,
         {"fxch st(2)", "fxch st(1)"}},
        {"a value the target expects is loaded", {{D0, X, true}}, {{D0, X, true}, {D1, D1, false}}, Y, D0, D1,
         {"fld QWORD PTR [esp"}},
        {"from an empty stack", {}, {{D1, D1, false}}, X, D1, -1, {"fld QWORD PTR [esp"}},
    };
    const double values[][2] = {{1.5, -2.25}, {1e300, -0.0}, {4.9e-324, 123456789.125}};
    enc_test::Listings listings;
    for (const Case &c : cases)
        for (bool through_block_end : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (through_block_end ? " (block end)" : ""));
            for (int word = 0; word < 4; word++) {
                int result = X + word;
                int from = word < 2 ? c.x_from : c.y_from;
                if (from < 0)
                    continue;   // that local is not written
                Frame f(4, 8);
                f.with_fixed_area = true;
                BBattrT target{};
                BBattrT *table[3] = {nullptr, &target, nullptr};
                CODEPTR change_start = nullptr, change_end = nullptr;
                REGINFO want{};
                void *entry = f.emit(
                    [&](INSTATTR *a, Ops &) {
                        for (size_t p = 0; p < c.now.size(); p++) {
                            int r = a->hw_fp_stack_top++;
                            gen_move_freg_local(a, r, c.now[p].from, 1);
                            bind(a->curr_fp_reg, a->curr_fp_reg_status, r, c.now[p]);
                        }
                        want = wanted(a, c.want);
                        change_start = a->ccp;
                        if (through_block_end) {
                            table[0] = &target;
                            a->BB_tbl = table;
                            target.reg_info = &want;
                            BB_reg_finalize(a, 0, 1, 1);
                        } else {
                            gen_change_registers(a, &want, 1, 0, 1, 0, 0);
                        }
                        change_end = a->ccp;
                        EXPECT_EQ(a->hw_fp_stack_top, static_cast<int>(c.want.size()));
                        if (c.store_top_into >= 0)
                            gen_move_local_freg_p(a, c.store_top_into, a->hw_fp_stack_top - 1, 1, 0);
                        _flush_fp_regs(a, 0xFF, 0, 0, 0, 0, -1);
                        EXPECT_EQ(a->hw_fp_stack_top, a->hw_fp_stack_bottom);
                        a->BB_tbl = nullptr;
                    },
                    result);
                EXPECT_GE(f.size_pass_bytes, f.written());
                for (auto &v : values) {
                    int32_t args[4] = {hi(bits(v[0])), lo(bits(v[0])), hi(bits(v[1])), lo(bits(v[1]))};
                    // call() passes local i = x[i]; a double local's low word is at the lower index
                    // of the pair in memory order: local k holds the high word, k + 1 the low one.
                    uint64_t want_bits = bits(from == D0 ? v[0] : v[1]);
                    int32_t expect = (word % 2 == 0) ? hi(want_bits) : lo(want_bits);
                    for (int rep = 0; rep < 3; rep++) {
                        ASSERT_EQ(call(entry, {args[0], args[1], args[2], args[3]}), expect)
                            << "word " << word << " of " << v[0] << ", " << v[1];
                        ASSERT_EQ(fpu_tags(), 0xFFFF) << "the x87 stack is empty after the call";
                    }
                }
                if (word != 0)
                    continue;
                // The change's own instructions.
                std::vector<std::string> forms = c.forms;
                listings.add(change_start, change_end > change_start ? change_end - change_start : 0,
                             std::string(c.name) + (through_block_end ? " (block end)" : ""),
                             [forms](const std::vector<enc_test::DisasmLine> &got) {
                                 std::string all = enc_test::text_of(got);
                                 ASSERT_EQ(got.size(), forms.size()) << all;
                                 for (size_t i = 0; i < got.size(); i++)
                                     EXPECT_EQ(got[i].text.rfind(forms[i], 0), 0u) << all;
                             });
            }
        }
}

// Random edges between x87 states of up to eight positions over eight double locals: values
// kept, dropped (dirty ones stored), loaded, dead values on both sides, dirty and clean locals.
// An edge must keep the value of every local, in its register or its frame slot. After the
// change every register is stored into its local (all marked dirty) and each local's words are
// read back: whatever the edge did, each local must end with the value it had before it, which
// the test knows from how it built the state (a dirty register holds another local's initial
// value, so a register left in the wrong place shows).
TEST(X87Edges, RandomStatesKeepEveryLocal)
{
    constexpr int kLocals = 8;
    auto initial = [](int k) { return 100.25 + 3.5 * k; };
    struct Now {
        int src, as;   // the register holds local src's initial value, bound to `as` (-1 dead)
        bool dirty;
    };
    struct Want {
        int as;
        bool dirty;
    };
    std::mt19937 rng(20261216);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 120; round++) {
        std::vector<int> order(kLocals);
        for (int k = 0; k < kLocals; k++)
            order[k] = k;
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<Now> now;
        int n_now = pick(9), used = 0;
        for (int p = 0; p < n_now; p++) {
            if (pick(4) == 0) {
                now.push_back({pick(kLocals), -1, false});
                continue;
            }
            int as = order[used++];
            bool dirty = pick(2) == 0;
            now.push_back({dirty ? pick(kLocals) : as, as, dirty});
        }
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<Want> want_list;
        int n_want = pick(9);
        for (int q = 0, next = 0; q < n_want; q++) {
            if (pick(4) == 0)
                want_list.push_back({-1, false});
            else
                want_list.push_back({order[next++], pick(2) == 0});
        }
        double expect[kLocals];
        for (int k = 0; k < kLocals; k++)
            expect[k] = initial(k);
        for (const Now &v : now)
            if (v.as >= 0)
                expect[v.as] = initial(v.src);
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << n_now << " values to " << n_want);
        for (int word = 0; word < 2 * kLocals; word++) {
            Frame f(0, 2 * kLocals);
            f.with_fixed_area = true;
            void *entry = f.emit(
                [&](INSTATTR *a, Ops &) {
                    for (int k = 0; k < kLocals; k++) {
                        uint64_t b = bits(initial(k));
                        int32_t d = fp_local_disp(a, 2 * k, 1);
                        gen_move_mm_i4(a, ESP, 0, 0, d, lo(b), 4, MEMCLASS_LOCAL_WRITE);
                        gen_move_mm_i4(a, ESP, 0, 0, d + 4, hi(b), 4, MEMCLASS_LOCAL_WRITE);
                    }
                    for (const Now &v : now) {
                        int r = a->hw_fp_stack_top++;
                        gen_move_freg_local(a, r, 2 * v.src, 1);
                        bind(a->curr_fp_reg, a->curr_fp_reg_status, r, {2 * v.src, v.as < 0 ? -1 : 2 * v.as, v.dirty});
                    }
                    std::vector<Pos> w;
                    for (const Want &v : want_list)
                        w.push_back({0, v.as < 0 ? -1 : 2 * v.as, v.dirty});
                    REGINFO want = wanted(a, w);
                    gen_change_registers(a, &want, 1, 0, 1, 0, 0);
                    EXPECT_EQ(a->hw_fp_stack_top - a->hw_fp_stack_bottom, n_want);
                    STATUSWORD &s = a->curr_fp_reg_status;
                    s.dirty = static_cast<uint8_t>(s.dirty | (s.in_use & s.valid));
                    _flush_fp_regs(a, 0xFF, 0, 0, 0, 0, -1);
                },
                word);
            uint64_t b = bits(expect[word / 2]);
            ASSERT_EQ(call(entry, {}), word % 2 == 0 ? hi(b) : lo(b)) << "word " << word;
            ASSERT_EQ(fpu_tags(), 0xFFFF) << "the x87 stack is empty after the call";
        }
    }
}

// An integer register newer than a word of a local that the target keeps in an x87 register (an
// int written into a slot that a double used before, the double dead since): the edge loads the
// local from a frame slot that already holds that word, so the register it binds clean agrees
// with its slot. The target's code, emitted for the state it keeps, stores the register where
// that state has it dirty: the word must stay the int's.
TEST(X87Edges, AWantedLocalIsLoadedAfterTheIntegerWordsOverIt)
{
    const double old_x = 100.25;
    const int32_t word_value = 7;
    for (int word : {static_cast<int>(X), X + 1})
        for (bool want_dirty : {false, true})
            for (int result = X; result <= X + 1; result++) {
                SCOPED_TRACE(testing::Message() << "the integer register holds local " << word << ", the target keeps X "
                                                << (want_dirty ? "dirty" : "clean") << ", local " << result);
                Frame f(4, 8);
                f.with_fixed_area = true;
                void *entry = f.emit(
                    [&](INSTATTR *a, Ops &o) {
                        uint64_t b = bits(old_x);
                        int32_t d = fp_local_disp(a, X, 1);
                        gen_move_mm_i4(a, ESP, 0, 0, d, lo(b), 4, MEMCLASS_LOCAL_WRITE);
                        gen_move_mm_i4(a, ESP, 0, 0, d + 4, hi(b), 4, MEMCLASS_LOCAL_WRITE);
                        OPINFO t = o.L(word), c = Ops::C(word_value);
                        gen_move_II(a, &t, &c, 1);   // the register newer than the slot
                        _TICK(a, nullptr, 3);
                        REGINFO want = wanted(a, {{0, X, want_dirty}});
                        std::memset(want.int_reg, 0, sizeof want.int_reg);   // no integer register kept
                        std::memset(want.int_status, 0, sizeof want.int_status);
                        gen_change_registers(a, &want, 1, 0, 1, 0, 0);
                        ASSERT_EQ(a->hw_fp_stack_top - a->hw_fp_stack_bottom, 1);
                        if (want_dirty)
                            a->curr_fp_reg_status.dirty |= static_cast<uint8_t>(1u << (a->hw_fp_stack_bottom & 7));
                        _flush_fp_regs(a, 0xFF, 0, 0, 0, 0, -1);
                    },
                    result);
                // local X holds the high word of X's value (the higher address), X + 1 the low one
                uint64_t b = bits(old_x);
                int32_t expect = result == word ? word_value : result == X ? hi(b) : lo(b);
                EXPECT_EQ(call(entry, {0, 0, 0, 0}), expect);
                EXPECT_EQ(fpu_tags(), 0xFFFF);
            }
}

// The debug check at a block edge: after the change, every value the target keeps in an x87
// register must be where the target's state says; the model is replaced by that state next, so
// a value left elsewhere would otherwise go unnoticed. Hand-corrupted models stop the program,
// the matching one passes.
TEST(X87EdgesDeathTest, AValueNotWhereTheTargetKeepsItStops)
{
    static INSTATTR a;
    static OPINFO int_regs[8], fp_regs[8];
    const std::vector<Pos> target = {{D0, X, true}, {D1, Y, false}};
    auto model = [](const std::vector<Pos> &now) {
        std::memset(static_cast<void *>(&a), 0, sizeof a);
        std::memset(static_cast<void *>(fp_regs), 0, sizeof fp_regs);
        a.curr_int_reg = int_regs;
        a.curr_fp_reg = fp_regs;
        for (size_t p = 0; p < now.size(); p++)
            bind(a.curr_fp_reg, a.curr_fp_reg_status, static_cast<int>(p), now[p]);
        a.hw_fp_stack_bottom = 0;
        a.hw_fp_stack_top = static_cast<int>(now.size());
    };
    model(target);
    REGINFO want = wanted(&a, target);
    check_fp_edge_state(&a, &want);   // the same state: no stop
    model({{D0, X, false}, {D1, Y, false}});
    check_fp_edge_state(&a, &want);   // clean where the target has it dirty: memory is current too
    struct Corruption {
        const char *name;
        std::vector<Pos> now;
        void (*touch)(INSTATTR *);
        const char *message;
    };
    const Corruption corruptions[] = {
        {"the two values exchanged", {{D1, Y, false}, {D0, X, true}}, nullptr, "not where the target's state keeps it"},
        {"another local at the top", {{D0, X, true}, {D1, D1, false}}, nullptr, "not where the target's state keeps it"},
        {"a dead value where the target has a local", {{D0, X, true}, {D1, -1, false}}, nullptr,
         "not where the target's state keeps it"},
        {"the local as a float", {{D0, X, true}, {D1, Y, false}},
         [](INSTATTR *m) { m->curr_fp_reg[1].dtype = DATA_FLOAT; }, "not where the target's state keeps it"},
        {"one value short", {{D0, X, true}}, nullptr, "x87 stack depth"},
        {"one value more", {{D0, X, true}, {D1, Y, false}, {D1, -1, false}}, nullptr, "x87 stack depth"},
        {"the same stack renumbered", {{D0, X, true}, {D1, Y, false}},
         [](INSTATTR *m) {
             m->hw_fp_stack_bottom = 1;
             m->hw_fp_stack_top = 3;
         },
         "x87 stack depth"},
        {"newer than the slot the target reads", {{D0, X, true}, {D1, Y, true}}, nullptr, "newer than the frame slot"},
        {"a position not in use", {{D0, X, true}, {D1, Y, false}},
         [](INSTATTR *m) { m->curr_fp_reg_status.in_use &= static_cast<uint8_t>(~2u); }, "empty where"},
    };
    for (const Corruption &c : corruptions) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                model(c.now);
                if (c.touch != nullptr)
                    c.touch(&a);
                check_fp_edge_state(&a, &want);
            },
            c.message);
    }
}
