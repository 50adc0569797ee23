// Conditional-move quadruples: every shape of values (locals, constants, the target itself,
// none) under every integer condition, with and without the processor's cmov, emitted by the
// driver and run against a model; the constant pairs' setcc sequences checked by objdump.
#include "quad_method.h"

using namespace qm_test;

namespace {

bool holds(int cond, int32_t a, int32_t b)
{
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (cond) {
    case JMP_EQ: return a == b;
    case JMP_NE: return a != b;
    case JMP_LT: return a < b;
    case JMP_LE: return a <= b;
    case JMP_GT: return a > b;
    case JMP_GE: return a >= b;
    case JMP_AB: return ua > ub;
    case JMP_AE: return ua >= ub;
    case JMP_BL: return ua < ub;
    case JMP_BE: return ua <= ub;
    }
    ADD_FAILURE() << "condition " << cond;
    return false;
}

// A value of the quadruple: local i, a constant, the target itself or none (both: keep).
struct Value {
    enum Kind { LOCAL, CONST, TARGET, NONE } kind;
    int32_t v;   // local index or constant
};

constexpr int32_t TARGET_BEFORE = 77;

struct Shape {
    bool target_is_first;   // the target is the first compared operand (local 0)
    bool second_const;      // the second compared operand is the constant 3, else local 1
    Value when_true, when_false;
};

// int m(int a, int b, int c, int d) { int t = 77; t = (x cmp y) ? v1 : v2; return t; }
// with x = a, y = b or 3, the target local 4 or a itself.
std::unique_ptr<QuadMethod> cmove_method(const Shape &s, int cond, int opc)
{
    auto m = std::make_unique<QuadMethod>(4, 5, 1);
    data_unit t = s.target_is_first ? local(0) : local(4);
    auto unit = [&](const Value &v) {
        switch (v.kind) {
        case Value::LOCAL: return local(v.v);
        case Value::CONST: return konst(v.v);
        case Value::TARGET: return t;
        default: return none();
        }
    };
    m->quad(1, OPC_IMOVE, 0, local(4), konst(TARGET_BEFORE), none());
    m->quad_list(1, opc, cond, t, {local(0), s.second_const ? konst(3) : local(1), unit(s.when_true), unit(s.when_false)});
    m->quad(1, OPC_IRETURN, 0, none(), t, none());
    return m;
}

int32_t model(const Shape &s, int cond, int32_t a, int32_t b, int32_t c, int32_t d)
{
    int32_t before = s.target_is_first ? a : TARGET_BEFORE;
    auto value = [&](const Value &v) {
        switch (v.kind) {
        case Value::LOCAL: return v.v == 2 ? c : d;
        case Value::CONST: return v.v;
        default: return before;
        }
    };
    return holds(cond, a, s.second_const ? 3 : b) ? value(s.when_true) : value(s.when_false);
}

const int32_t inputs[][2] = {{-5, 3}, {3, 3}, {3, -5}, {INT_MIN, 3}, {INT_MAX, -5}, {0, 0}, {4, INT_MIN}, {-1, 0}};


void check(const Shape &s, int opc, const char *what)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    for (int cond = JMP_EQ; cond <= JMP_BE; cond++) {
        std::unique_ptr<QuadMethod> m = cmove_method(s, cond, opc);
        ASSERT_TRUE(m->install()) << m->given_up;
        for (auto &x : inputs) {
            int32_t c = 1000, d = -2000, r = 0;
            ASSERT_TRUE(in.invoke(&m->mb, {static_cast<uint32_t>(x[0]), static_cast<uint32_t>(x[1]),
                                           static_cast<uint32_t>(c), static_cast<uint32_t>(d)}, &r));
            ASSERT_EQ(r, model(s, cond, x[0], x[1], c, d))
                << what << " cond " << cond << " a " << x[0] << " b " << x[1] << " cmov "
                << lumora_processor_cmov_support << " target_is_first " << s.target_is_first << " second_const "
                << s.second_const;
        }
    }
}

struct CmovSetting {
    int saved = lumora_processor_cmov_support;
    explicit CmovSetting(int on) { lumora_processor_cmov_support = on; }
    ~CmovSetting() { lumora_processor_cmov_support = saved; }
};

}  // namespace

TEST(CondMoves, ValuesOfEveryKindUnderEveryCondition)
{
    const Value L2{Value::LOCAL, 2}, L3{Value::LOCAL, 3}, T{Value::TARGET, 0}, N{Value::NONE, 0};
    const Value K{Value::CONST, 12}, Z{Value::CONST, 0}, M{Value::CONST, -1};
    const std::pair<Value, Value> values[] = {
        {L2, L3}, {L2, K}, {K, L3}, {Z, L2}, {L3, M}, {L2, N}, {N, L3}, {L2, T}, {T, L3}, {T, K}, {K, N}, {N, N}, {L2, L2},
    };
    for (int cmov : {1, 0}) {
        CmovSetting setting(cmov);
        for (auto &v : values)
            for (bool target_is_first : {false, true})
                for (bool second_const : {false, true})
                    for (int opc : {OPC_ICMOVE_I, OPC_ACMOVE_A}) {
                        Shape s{target_is_first, second_const, v.first, v.second};
                        check(s, opc, "values");
                        if (HasFatalFailure())
                            return;
                    }
    }
}

// Two constants: setcc and arithmetic for every kind of difference, including wrap-around.
TEST(CondMoves, ConstantPairsUnderEveryCondition)
{
    const int32_t pairs[][2] = {{1, 0},   {0, 1},   {6, 5},   {2, 0},   {0, 2},   {9, 7},   {7, 9},
                                {12, 8},  {-3, -7}, {3, 0},   {0, 3},   {10, 5},  {5, 10},  {13, 4},
                                {4, 13},  {3, 10},  {10, 3},  {0, -1},  {-1, 0},  {32767, -32767},
                                {-32767, 32767}, {100, 100}, {0, 9}, {-8, 0}};
    for (int cmov : {1, 0}) {
        CmovSetting setting(cmov);
        for (auto &p : pairs)
            for (bool target_is_first : {false, true}) {
                Shape s{target_is_first, false, {Value::CONST, p[0]}, {Value::CONST, p[1]}};
                check(s, OPC_ICMOVE_A, "constants");
                if (HasFatalFailure())
                    return;
            }
    }
}

// The sequences of the constant pairs and of the jump-over forms.
TEST(CondMoves, SequencesDisassemble)
{
    rt_setup();
    struct Case {
        int cmov;
        int cond;
        Value v1, v2;
        std::vector<std::string> want;   // in this order, after the compare
    } cases[] = {
        {1, JMP_LT, {Value::CONST, 5}, {Value::CONST, 3}, {"cmp ", "setl ", "lea ", "*2+0x3]"}},
        {1, JMP_LT, {Value::CONST, 3}, {Value::CONST, 10}, {"cmp ", "setl ", "dec ", "and ", "0x7", "add ", "0x3"}},
        {1, JMP_EQ, {Value::CONST, 0}, {Value::CONST, 1}, {"cmp ", "setne ", "mov DWORD PTR"}},
        {1, JMP_GT, {Value::LOCAL, 2}, {Value::LOCAL, 3}, {"cmp ", "cmovg ", "cmovle "}},
        {0, JMP_GT, {Value::LOCAL, 2}, {Value::LOCAL, 3}, {"cmp ", "jle ", "mov ", "jmp ", "mov "}},
    };
    for (auto &c : cases) {
        CmovSetting setting(c.cmov);
        std::unique_ptr<QuadMethod> m = cmove_method({false, false, c.v1, c.v2}, c.cond, OPC_ICMOVE_I);
        ASSERT_TRUE(m->install()) << m->given_up;
        std::string d;
        for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
            d += l.text + "\n";
        size_t at = d.find("xor ");   // the result register cleared before the compare
        if (c.v1.kind == Value::CONST) {
            ASSERT_NE(at, std::string::npos) << d;
        }
        at = 0;
        for (const std::string &w : c.want) {
            size_t next = d.find(w, at);
            ASSERT_NE(next, std::string::npos) << w << " after " << at << "\n" << d;
            at = next + w.size();
        }
        EXPECT_EQ(d.find("0xcafebabe"), std::string::npos) << d;
    }
}

// A reference constant among the values (the quadruple's address literal) is moved by value.
TEST(CondMoves, AReferenceConstantValue)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const int32_t ref = 0x13572468;
    for (int cmov : {1, 0})
        for (bool constant_first : {true, false}) {
            CmovSetting setting(cmov);
            QuadMethod m(4, 5, 1);
            data_unit addr{};
            addr.unit.tag = static_cast<uint16_t>(MC_IdxLITERAL | (TP_OBJECT << 4));
            m.quad(1, OPC_IMOVE, 0, local(4), konst(TARGET_BEFORE), none());
            codeattribute &ca = m.quad_list(1, OPC_ACMOVE_A, JMP_LT, local(4),
                                            {local(0), local(1), constant_first ? addr : local(2), constant_first ? local(2) : addr});
            ca.q.quadruple.imm.imm32 = ref;
            m.quad(1, OPC_IRETURN, 0, none(), local(4), none());
            ASSERT_TRUE(m.install()) << m.given_up;
            for (auto &x : inputs) {
                int32_t r = 0;
                ASSERT_TRUE(in.invoke(&m.mb, {static_cast<uint32_t>(x[0]), static_cast<uint32_t>(x[1]), 1000u, 0u}, &r));
                bool lt = x[0] < x[1];
                EXPECT_EQ(r, (lt == constant_first) ? ref : 1000) << x[0] << " " << x[1] << " cmov " << cmov;
            }
        }
}
