// x87 values cached in locals across block edges: the register manager turns the x87 stack of
// one edge into the one the target block expects (values kept from the bottom up, the rest
// popped with dirty locals stored, the missing ones loaded), run as machine code in a
// compiled-method frame; the stack is empty again after each call, objdump shows the forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "gen_cs_int.h"
#include "gen_native_code.h"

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
        {"values in another order: stored, then loaded in the target's order",
         {{D0, X, true}, {D1, Y, true}},
         {{D1, Y, true}, {D0, X, true}},
         -1, D0, D1,
         {"fstp QWORD PTR [esp", "fstp QWORD PTR [esp", "fld QWORD PTR [esp", "fld QWORD PTR [esp"}},
        {"a value the target expects clean is written back",
         {{D0, X, true}},
         {{D0, X, false}},
         -1, D0, -1,
         {"fstp QWORD PTR [esp", "fld QWORD PTR [esp"}},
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
