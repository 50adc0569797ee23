// Memory operands of driver-emitted methods: a field or static load marked as folded into its
// one consumer (as the quadruple passes mark it) is read by the consumer's own instruction, and
// the read-modify-write quadruples update a field or static in place. Each method runs over a
// table of values against a model in the test, the words around the field stay untouched, a
// null object raises NullPointerException, and objdump shows the folded instruction forms.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "quad_method.h"

using namespace qm_test;

namespace {

constexpr uint32_t CANARY = 0xA5A5A5A5u;
constexpr uint16_t MEMOP_MARK = 0x2000;

// An object of the fixture: two header words, then 64 field words.
struct FixtureObject {
    uintptr_t *methods = nullptr;
    uint32_t lockword = 0;
    uint32_t words[64];
    FixtureObject()
    {
        for (uint32_t &w : words)
            w = CANARY;
    }
};

uint32_t addr(const void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

data_unit marked(data_unit u)
{
    u.unit.tag = static_cast<uint16_t>(u.unit.tag | MEMOP_MARK);
    return u;
}
data_unit pair(int i)
{
    data_unit u = local(i);
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_LONG << 4));
    return u;
}
void may_raise(codeattribute &ca) { ca.q.quadruple.tag_opc &= static_cast<uint16_t>(~TAG_OPC_EXCEPTION_FREE); }

// Queues the last installed method's code; `check` gets its listing (one instruction a line) when
// the case's listings are checked, all from one objdump run.
void check_listing(enc_test::Listings &listings, const std::string &what, std::function<void(const std::string &)> check)
{
    listings.add(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body, what,
                 [check](const std::vector<enc_test::DisasmLine> &l) { check(enc_test::text_of(l)); });
}

// Whether some instruction of the listing starts with `mnemonic` and contains every part.
bool has_instruction(const std::string &d, const std::string &mnemonic, std::vector<std::string> parts)
{
    size_t at = 0;
    while (at < d.size()) {
        size_t end = d.find('\n', at);
        std::string line = d.substr(at, end - at);
        at = end == std::string::npos ? d.size() : end + 1;
        if (line.rfind(mnemonic + " ", 0) != 0)
            continue;
        bool all = true;
        for (auto &p : parts)
            all = all && line.find(p) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

int32_t model(int op, int32_t a, int32_t b)
{
    uint32_t x = static_cast<uint32_t>(a), y = static_cast<uint32_t>(b);
    switch (op) {
    case OPB_ADD: return static_cast<int32_t>(x + y);
    case OPB_SUB: return static_cast<int32_t>(x - y);
    case OPB_MUL: return static_cast<int32_t>(x * y);
    case OPB_AND: return static_cast<int32_t>(x & y);
    case OPB_OR: return static_cast<int32_t>(x | y);
    case OPB_XOR: return static_cast<int32_t>(x ^ y);
    }
    ADD_FAILURE() << "op " << op;
    return 0;
}

const int32_t values[] = {0, 1, -1, 127, 128, -128, 0x7FFF, 0x12345678, INT32_MIN, INT32_MAX};

}  // namespace

// int m(Object o, int v) { return field_first ? o.f op v : v op o.f; } with the field load
// folded into the operation, and the same with a static.
TEST(MemoryOperands, FoldedFieldAndStaticLoadsAsOperationSources)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[3];
    enc_test::Listings listings;
    for (bool is_static : {false, true}) {
        for (int op : {OPB_ADD, OPB_SUB, OPB_AND, OPB_OR, OPB_XOR, OPB_MUL}) {
            for (bool field_first : {false, true}) {
                std::string what = std::string(is_static ? "static" : "field") + " op " + std::to_string(op) +
                                   (field_first ? " field first" : " field second");
                SCOPED_TRACE(what);
                FieldBlock fb{};
                fb.access = is_static ? ACC_STATIC : 0;
                if (is_static)
                    fb.nonshared_static = &statics[1];   // (one word of the field block)
                else
                    fb.offset = 36;
                QuadMethod m(2, 4, 1);
                codeattribute &get = is_static ? m.quad(1, OPC_IGETSTATIC, 0, marked(local(2)), none(), none())
                                               : m.quad(1, OPC_IGETFIELD, 0, marked(local(2)), local(0), none());
                get.u2.fb = &fb;
                if (!is_static)
                    may_raise(get);
                if (field_first)
                    m.quad(1, OPC_IOP2, op, local(3), marked(local(2, true)), local(1));
                else
                    m.quad(1, OPC_IOP2, op, local(3), local(1), marked(local(2, true)));
                m.quad(1, OPC_IRETURN, 0, none(), local(3), none());
                ASSERT_TRUE(m.install()) << m.given_up;
                if (op != OPB_MUL && (!field_first || op != OPB_SUB)) {
                    const char *mn = op == OPB_ADD ? "add" : op == OPB_SUB ? "sub" : op == OPB_AND ? "and"
                                     : op == OPB_OR ? "or" : "xor";
                    check_listing(listings, what, [=](const std::string &d) {
                        EXPECT_TRUE(has_instruction(d, mn, {"DWORD PTR", is_static ? "ds:0x" : "+0x2c]"})) << d;
                    });
                }
                for (int32_t f : values)
                    for (int32_t v : {0, 5, -77, INT32_MIN}) {
                        FixtureObject o;
                        o.words[9] = static_cast<uint32_t>(f);
                        statics[1] = static_cast<uint32_t>(f);
                        int32_t result = 0;
                        ASSERT_TRUE(in.invoke(&m.mb, {addr(&o), static_cast<uint32_t>(v)}, &result));
                        EXPECT_EQ(result, field_first ? model(op, f, v) : model(op, v, f)) << f << " " << v;
                        EXPECT_EQ(o.words[9], static_cast<uint32_t>(f));
                    }
            }
        }
    }
}

// int m(Object o, int v) { return o.f cond v ? 1 : 0; } (and o.f cond 0, v cond o.f) with the
// load folded into the compare: cmp [m], imm / cmp [m], reg / cmp reg, [m].
TEST(MemoryOperands, FoldedLoadsCompared)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[1];
    enum Shape { FIELD_VS_VALUE, VALUE_VS_FIELD, FIELD_VS_CONSTANT };
    enc_test::Listings listings;
    for (bool is_static : {false, true}) {
        for (Shape shape : {FIELD_VS_VALUE, VALUE_VS_FIELD, FIELD_VS_CONSTANT}) {
            for (int cond : {JMP_EQ, JMP_NE, JMP_LT, JMP_GE, JMP_LE, JMP_GT}) {
                std::string what = std::string(is_static ? "static" : "field") + " shape " + std::to_string(shape) +
                                   " cond " + std::to_string(cond);
                SCOPED_TRACE(what);
                FieldBlock fb{};
                fb.access = is_static ? ACC_STATIC : 0;
                if (is_static)
                    fb.nonshared_static = &statics[0];   // (one word of the field block)
                else
                    fb.offset = 4;
                QuadMethod m(2, 4, 3);
                codeattribute &get = is_static ? m.quad(1, OPC_IGETSTATIC, 0, marked(local(2)), none(), none())
                                               : m.quad(1, OPC_IGETFIELD, 0, marked(local(2)), local(0), none());
                get.u2.fb = &fb;
                if (!is_static)
                    may_raise(get);
                data_unit a = marked(local(2, true)), b = local(1);
                if (shape == VALUE_VS_FIELD)
                    std::swap(a, b);
                if (shape == FIELD_VS_CONSTANT)
                    b = konst(-3);
                m.quad(1, OPC_ICMP2, cond, none(), a, b, 3);
                m.edges(1, {2, 3});
                m.quad(2, OPC_IRETURN, 0, none(), konst(0), none());
                m.quad(3, OPC_IRETURN, 0, none(), konst(1), none());
                ASSERT_TRUE(m.install()) << m.given_up;
                check_listing(listings, what, [=](const std::string &d) {
                    EXPECT_TRUE(has_instruction(d, "cmp", {"DWORD PTR", is_static ? "ds:0x" : "+0xc]"})) << d;
                });
                for (int32_t f : {-3, 0, 4, INT32_MIN, INT32_MAX})
                    for (int32_t v : {-3, 4, INT32_MAX}) {
                        FixtureObject o;
                        o.words[1] = static_cast<uint32_t>(f);
                        statics[0] = static_cast<uint32_t>(f);
                        int32_t x = shape == VALUE_VS_FIELD ? v : f;
                        int32_t y = shape == VALUE_VS_FIELD ? f : shape == FIELD_VS_CONSTANT ? -3 : v;
                        bool taken = cond == JMP_EQ ? x == y : cond == JMP_NE ? x != y : cond == JMP_LT ? x < y
                                     : cond == JMP_GE ? x >= y : cond == JMP_LE ? x <= y : x > y;
                        int32_t result = -1;
                        ASSERT_TRUE(in.invoke(&m.mb, {addr(&o), static_cast<uint32_t>(v)}, &result));
                        EXPECT_EQ(result, taken ? 1 : 0) << x << " vs " << y;
                    }
            }
        }
    }
}

// A folded field whose consumer reads operands only in registers (a return) is loaded there.
TEST(MemoryOperands, FoldedLoadReturned)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    FieldBlock fb{};
    fb.offset = 200;
    QuadMethod m(1, 3, 1);
    codeattribute &get = m.quad(1, OPC_IGETFIELD, 0, marked(local(1)), local(0), none());
    get.u2.fb = &fb;
    may_raise(get);
    m.quad(1, OPC_IRETURN, 0, none(), marked(local(1, true)), none());
    ASSERT_TRUE(m.install()) << m.given_up;
    FixtureObject o;
    o.words[50] = 0xCAFEF00Du;
    int32_t result = 0;
    ASSERT_TRUE(in.invoke(&m.mb, {addr(&o)}, &result));
    EXPECT_EQ(static_cast<uint32_t>(result), 0xCAFEF00Du);
}

namespace {

// Read-modify-write of a field (149) or static (150) of type code `type`: [m] op= value, then
// the method answers 0. The value is local 1 (an argument) or the immediate.
std::unique_ptr<QuadMethod> rmw_method(FieldBlock *fb, bool is_static, int op, int type, bool immediate, int32_t imm,
                                       int32_t imm_high = 0, bool high_given = false)
{
    auto m = std::make_unique<QuadMethod>(3, 4, 1);
    m->minfo.wsid_local = jit_wmem_init(0, FALSE);
    data_unit value = immediate ? konst(imm) : (type == 11 ? pair(1) : local(1));
    if (immediate && type == 11 && high_given) {
        // a long literal held in the quadruple: low and high word
        value.unit.tag = static_cast<uint16_t>(MC_IdxLITERAL | (TP_LONG << 4));
    }
    codeattribute &ca = is_static ? m->quad(1, OPC_MEMOP_STATIC, op, none(), value, none())
                                  : m->quad(1, OPC_MEMOP_FIELD, op, none(), local(0), value);
    ca.attr |= static_cast<uint32_t>(type) << 16;
    ca.u2.fb = fb;
    if (immediate && type == 11 && high_given) {
        static thread_local uint32_t words[2];
        words[0] = static_cast<uint32_t>(imm);
        words[1] = static_cast<uint32_t>(imm_high);
        ca.q.quadruple.imm.ptr = words;
    }
    if (!is_static)
        may_raise(ca);
    m->quad(1, OPC_IRETURN, 0, none(), konst(0), none());
    return m;
}

int32_t narrow(int type, int32_t v)
{
    switch (type) {
    case 5: return static_cast<uint16_t>(v);
    case 8: return static_cast<int8_t>(v);
    case 9: return static_cast<int16_t>(v);
    }
    return v;
}

}  // namespace

// o.f op= v and o.f op= imm for int, byte, char and short fields and statics: the word holds
// the (narrowed) result, its neighbours are untouched; the int forms operate on memory.
TEST(MemoryOperands, ReadModifyWriteOfIntAndNarrowFields)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[3];
    enc_test::Listings listings;
    for (bool is_static : {false, true}) {
        for (int type : {10, 8, 5, 9}) {
            for (int op : {OPB_ADD, OPB_SUB, OPB_AND, OPB_OR, OPB_XOR}) {
                for (bool immediate : {false, true}) {
                    for (int32_t imm : {0, 1, 128, -129, 0x7654}) {
                        if (!immediate && imm != 0)
                            continue;
                        std::string what = std::string(is_static ? "static" : "field") + " type " +
                                           std::to_string(type) + " op " + std::to_string(op) +
                                           (immediate ? " imm " + std::to_string(imm) : " reg");
                        SCOPED_TRACE(what);
                        FieldBlock fb{};
                        fb.access = is_static ? ACC_STATIC : 0;
                        if (is_static)
                            fb.nonshared_static = &statics[1];   // (one word of the field block)
                        else
                            fb.offset = 20;
                        auto m = rmw_method(&fb, is_static, op, type, immediate, imm);
                        ASSERT_TRUE(m->install()) << m->given_up;
                        if (type == 10 && (!immediate || imm == 0x7654)) {
                            const char *mn = op == OPB_ADD ? "add" : op == OPB_SUB ? "sub" : op == OPB_AND ? "and"
                                             : op == OPB_OR ? "or" : "xor";
                            std::string where = is_static ? "ds:0x" : "+0x1c]";
                            check_listing(listings, what, [=](const std::string &d) {
                                EXPECT_TRUE(has_instruction(d, mn, {"DWORD PTR", where, immediate ? ",0x7654" : ",e"}))
                                    << d;
                            });
                        }
                        for (int32_t f : {0, 1, -1, 100, -32768, 0x7FFF, INT32_MIN, INT32_MAX}) {
                            for (int32_t v : {3, -1, 0x10000}) {
                                int32_t field = narrow(type, f);
                                FixtureObject o;
                                o.words[5] = static_cast<uint32_t>(field);
                                statics[0] = statics[2] = CANARY;
                                statics[1] = static_cast<uint32_t>(field);
                                int32_t result = -1;
                                ASSERT_TRUE(in.invoke(&m->mb, {addr(&o), static_cast<uint32_t>(v), 0u}, &result));
                                uint32_t want = static_cast<uint32_t>(narrow(type, model(op, field, immediate ? imm : v)));
                                EXPECT_EQ(is_static ? statics[1] : o.words[5], want) << field << " " << v;
                                EXPECT_EQ(o.words[4], CANARY);
                                EXPECT_EQ(o.words[6], CANARY);
                                EXPECT_EQ(o.words[5], is_static ? static_cast<uint32_t>(field) : want);
                                EXPECT_EQ(statics[0], CANARY);
                                EXPECT_EQ(statics[2], CANARY);
                                if (immediate)
                                    break;
                            }
                        }
                    }
                }
            }
        }
    }
}

// Long fields: add and sub carry into the high word (adc, sbb), logic works word by word; the
// value a long argument, a small literal (high word its sign) or a literal of two words.
TEST(MemoryOperands, ReadModifyWriteOfLongFields)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[4];
    auto model64 = [](int op, uint64_t a, uint64_t b) -> uint64_t {
        switch (op) {
        case OPB_ADD: return a + b;
        case OPB_SUB: return a - b;
        case OPB_AND: return a & b;
        case OPB_OR: return a | b;
        default: return a ^ b;
        }
    };
    const uint64_t fields[] = {0, 1, 0xFFFFFFFFull, 0x100000000ull, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull,
                               0xFFFFFFFFFFFFFFFFull};
    enum Kind { ARGUMENT, SMALL, WIDE };
    for (bool is_static : {false, true}) {
        for (int op : {OPB_ADD, OPB_SUB, OPB_AND, OPB_OR, OPB_XOR}) {
            for (Kind kind : {ARGUMENT, SMALL, WIDE}) {
                for (int64_t lit : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{0x100000001}}) {
                    if (kind == ARGUMENT && lit != 0)
                        continue;
                    if (kind == SMALL && lit == 0x100000001)
                        continue;
                    SCOPED_TRACE(std::string(is_static ? "static" : "field") + " op " + std::to_string(op) +
                                 " kind " + std::to_string(kind) + " literal " + std::to_string(lit));
                    FieldBlock fb{};
                    fb.access = is_static ? ACC_STATIC : 0;
                    if (is_static)
                        fb.nonshared_static = &statics[1];   // (one word of the field block)
                    else
                        fb.offset = 8;
                    auto m = rmw_method(&fb, is_static, op, 11, kind != ARGUMENT, static_cast<int32_t>(lit),
                                        static_cast<int32_t>(lit >> 32), kind == WIDE);
                    ASSERT_TRUE(m->install()) << m->given_up;
                    for (uint64_t f : fields) {
                        for (uint64_t v : {uint64_t{1}, uint64_t{0xFFFFFFFFull}, uint64_t{0xFFFFFFFFFFFFFFFFull},
                                           uint64_t{0x123456789ull}}) {
                            FixtureObject o;
                            o.words[2] = static_cast<uint32_t>(f);
                            o.words[3] = static_cast<uint32_t>(f >> 32);
                            statics[0] = statics[3] = CANARY;
                            statics[1] = static_cast<uint32_t>(f);
                            statics[2] = static_cast<uint32_t>(f >> 32);
                            int32_t result = -1;
                            // a long argument: local 1 the high word, local 2 the low word
                            ASSERT_TRUE(in.invoke(&m->mb,
                                                  {addr(&o), static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)},
                                                  &result));
                            uint64_t operand = kind == ARGUMENT ? v : static_cast<uint64_t>(lit);
                            uint64_t want = model64(op, f, operand);
                            uint32_t lo = is_static ? statics[1] : o.words[2], hi = is_static ? statics[2] : o.words[3];
                            EXPECT_EQ((static_cast<uint64_t>(hi) << 32) | lo, want) << std::hex << f << " " << operand;
                            EXPECT_EQ(o.words[1], CANARY);
                            EXPECT_EQ(o.words[4], CANARY);
                            EXPECT_EQ(statics[0], CANARY);
                            EXPECT_EQ(statics[3], CANARY);
                            if (kind != ARGUMENT)
                                break;
                        }
                    }
                }
            }
        }
    }
}

// A null object: the folded load and the read-modify-write fault on their access and raise
// NullPointerException, also where the update is an identity (add 0) that changes nothing.
TEST(MemoryOperands, NullObjectRaisesNullPointerException)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    FieldBlock fb{};
    fb.offset = 12;
    for (int shape = 0; shape < 3; shape++) {
        SCOPED_TRACE("shape " + std::to_string(shape));
        std::unique_ptr<QuadMethod> m;
        if (shape == 0) {
            m = std::make_unique<QuadMethod>(2, 4, 1);
            codeattribute &get = m->quad(1, OPC_IGETFIELD, 0, marked(local(2)), local(0), none());
            get.u2.fb = &fb;
            may_raise(get);
            m->quad(1, OPC_IOP2, OPB_ADD, local(3), local(1), marked(local(2, true)));
            m->quad(1, OPC_IRETURN, 0, none(), local(3), none());
        } else {
            m = rmw_method(&fb, false, OPB_ADD, 10, true, shape == 1 ? 5 : 0);
        }
        ASSERT_TRUE(m->install()) << m->given_up;
        int32_t result = 0;
        ASSERT_FALSE(in.invoke(&m->mb, {0u, 1u, 0u}, &result));
        FakeException *e = pending_exception();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, "java/lang/NullPointerException");
        clear_exception();
    }
}

// Reference fields and statics compared in place with null (cmp [m], 0) and with a reference
// argument (cmp [m], reg).
TEST(MemoryOperands, FoldedReferencesCompared)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[1];
    auto ref = [](int i, bool lastuse = false) {
        data_unit u = local(i, lastuse);
        u.unit.tag = static_cast<uint16_t>((u.unit.tag & ~0xF0) | (TP_OBJECT << 4));
        return u;
    };
    enc_test::Listings listings;
    for (bool is_static : {false, true}) {
        for (bool with_null : {true, false}) {
            std::string what = std::string(is_static ? "static" : "field") + (with_null ? " vs null" : " vs argument");
            SCOPED_TRACE(what);
            FieldBlock fb{};
            fb.access = is_static ? ACC_STATIC : 0;
            if (is_static)
                fb.nonshared_static = &statics[0];
            else
                fb.offset = 16;
            QuadMethod m(2, 4, 3);
            codeattribute &get = is_static ? m.quad(1, OPC_AGETSTATIC, 0, marked(ref(2)), none(), none())
                                           : m.quad(1, OPC_AGETFIELD, 0, marked(ref(2)), ref(0), none());
            get.u2.fb = &fb;
            if (!is_static)
                may_raise(get);
            if (with_null)
                m.quad(1, OPC_ACMP1, JMP_EQ, none(), marked(ref(2, true)), none(), 3);
            else
                m.quad(1, OPC_ACMP2, JMP_EQ, none(), marked(ref(2, true)), ref(1), 3);
            m.edges(1, {2, 3});
            m.quad(2, OPC_IRETURN, 0, none(), konst(0), none());
            m.quad(3, OPC_IRETURN, 0, none(), konst(1), none());
            ASSERT_TRUE(m.install()) << m.given_up;
            // (against an absolute address the layer compares with a register holding the constant)
            std::string other_side = with_null && !is_static ? ",0x0" : ",e";
            check_listing(listings, what, [=](const std::string &d) {
                EXPECT_TRUE(has_instruction(d, "cmp", {"DWORD PTR", is_static ? "ds:0x" : "+0x18]", other_side})) << d;
            });
            FixtureObject o, other;
            for (uint32_t v : {0u, addr(&o), addr(&other)}) {
                o.words[4] = v;
                statics[0] = v;
                int32_t result = -1;
                ASSERT_TRUE(in.invoke(&m.mb, {addr(&o), addr(&other)}, &result));
                EXPECT_EQ(result, (with_null ? v == 0 : v == addr(&other)) ? 1 : 0) << v;
            }
        }
    }
}

// (byte), (char) and (short) of a folded field or static: one movsx or movzx of its low bytes;
// negation of one: loaded, then negated.
TEST(MemoryOperands, FoldedLoadsNarrowedByTheirLoad)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[1];
    enc_test::Listings listings;
    for (bool is_static : {false, true}) {
        for (int op : {OPU_2B, OPU_2C, OPU_2S, OPU_NEG}) {
            std::string what = std::string(is_static ? "static" : "field") + " op " + std::to_string(op);
            SCOPED_TRACE(what);
            FieldBlock fb{};
            fb.access = is_static ? ACC_STATIC : 0;
            if (is_static)
                fb.nonshared_static = &statics[0];
            else
                fb.offset = 0;
            QuadMethod m(1, 3, 1);
            codeattribute &get = is_static ? m.quad(1, OPC_IGETSTATIC, 0, marked(local(1)), none(), none())
                                           : m.quad(1, OPC_IGETFIELD, 0, marked(local(1)), local(0), none());
            get.u2.fb = &fb;
            if (!is_static)
                may_raise(get);
            m.quad(1, OPC_IOP1, op, local(2), marked(local(1, true)), none());
            m.quad(1, OPC_IRETURN, 0, none(), local(2), none());
            ASSERT_TRUE(m.install()) << m.given_up;
            if (op != OPU_NEG) {
                const char *width = op == OPU_2B ? "BYTE PTR" : "WORD PTR";
                check_listing(listings, what, [=](const std::string &d) {
                    EXPECT_TRUE(
                        has_instruction(d, op == OPU_2C ? "movzx" : "movsx", {width, is_static ? "ds:0x" : "+0x8]"}))
                        << d;
                });
            }
            for (int32_t f : {0, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0x12345678, -1, INT32_MIN}) {
                FixtureObject o;
                o.words[0] = static_cast<uint32_t>(f);
                statics[0] = static_cast<uint32_t>(f);
                int32_t want = op == OPU_2B ? static_cast<int8_t>(f) : op == OPU_2C ? static_cast<uint16_t>(f)
                               : op == OPU_2S ? static_cast<int16_t>(f) : static_cast<int32_t>(0u - static_cast<uint32_t>(f));
                int32_t result = 0;
                ASSERT_TRUE(in.invoke(&m.mb, {addr(&o)}, &result));
                EXPECT_EQ(result, want) << f;
            }
        }
    }
}

namespace {

data_unit pair_at(int i, bool lastuse)
{
    data_unit u = pair(i);
    if (lastuse)
        u.unit.tag = static_cast<uint16_t>(u.unit.tag | 0x100);
    return u;
}

const uint64_t long_values[] = {0, 1, 0xFFFFFFFFull, 0x80000000ull, 0x7FFFFFFFull, 0x100000000ull, 0x100000001ull,
                                0xFFFFFFFF80000000ull, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull,
                                0xFFFFFFFFFFFFFFFFull};

// long m(Object o, long v): a long field (offset 8: words[2..3] of the object, the low word
// first) or a static (statics[1], statics[2]) of the fixture, loaded into the pair of locals 3
// and 4 and marked as folded.
struct LongFieldMethod {
    FieldBlock fb{};
    std::unique_ptr<QuadMethod> m;
    LongFieldMethod(bool is_static, uint32_t *statics, int n_real_blocks, bool long_result)
    {
        fb.access = is_static ? ACC_STATIC : 0;
        if (is_static)
            fb.nonshared_static = &statics[1];
        else
            fb.offset = 8;
        m = std::make_unique<QuadMethod>(3, 7, n_real_blocks);
        m->minfo.wsid_local = jit_wmem_init(0, FALSE);
        // The argument v a long: the invoker takes it from the operand stack low word first.
        m->sig = long_result ? "(IJ)J" : "(IJ)I";
        m->mb.member.signature = const_cast<char *>(m->sig.c_str());
        codeattribute &get = is_static ? m->quad(1, OPC_LGETSTATIC, 0, marked(pair(3)), none(), none())
                                       : m->quad(1, OPC_LGETFIELD, 0, marked(pair(3)), local(0), none());
        get.u2.fb = &fb;
        if (!is_static)
            may_raise(get);
    }
};

void store_long(FixtureObject &o, uint32_t *statics, uint64_t f)
{
    o.words[2] = static_cast<uint32_t>(f);
    o.words[3] = static_cast<uint32_t>(f >> 32);
    statics[1] = static_cast<uint32_t>(f);
    statics[2] = static_cast<uint32_t>(f >> 32);
}

}  // namespace

// long m(Object o, long v) { return field_first ? o.f op v : v op o.f; } with the long field or
// static load folded into the operation: op lo, [m] and adc/sbb/op hi, [m+4] for add, sub and
// the logic operations; the others (and sub with the field first) load the pair first.
TEST(MemoryOperands, FoldedLongFieldsAsOperationSources)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[4];
    auto model64 = [](int op, uint64_t a, uint64_t b) -> uint64_t {
        switch (op) {
        case OPB_ADD: return a + b;
        case OPB_SUB: return a - b;
        case OPB_MUL: return a * b;
        case OPB_AND: return a & b;
        case OPB_OR: return a | b;
        case OPB_XOR: return a ^ b;
        case OPB_MAX: return static_cast<int64_t>(a) > static_cast<int64_t>(b) ? a : b;
        }
        return static_cast<int64_t>(a) < static_cast<int64_t>(b) ? a : b;
    };
    enc_test::Listings listings;
    for (bool is_static : {false, true}) {
        for (int op : {OPB_ADD, OPB_SUB, OPB_AND, OPB_OR, OPB_XOR, OPB_MUL, OPB_MAX, OPB_MIN}) {
            for (bool field_first : {false, true}) {
                std::string what = std::string(is_static ? "static" : "field") + " op " + std::to_string(op) +
                                   (field_first ? " field first" : " field second");
                SCOPED_TRACE(what);
                LongFieldMethod lm(is_static, statics, 1, true);
                QuadMethod &m = *lm.m;
                if (field_first)
                    m.quad(1, OPC_LOP2, op, pair(5), marked(pair_at(3, true)), pair(1));
                else
                    m.quad(1, OPC_LOP2, op, pair(5), pair(1), marked(pair_at(3, true)));
                m.quad(1, OPC_LRETURN, 0, none(), pair_at(5, true), none());
                ASSERT_TRUE(m.install()) << m.given_up;
                bool in_place = op == OPB_ADD || op == OPB_AND || op == OPB_OR || op == OPB_XOR ||
                                (op == OPB_SUB && !field_first);
                if (in_place) {
                    const char *low = op == OPB_ADD ? "add" : op == OPB_SUB ? "sub" : op == OPB_AND ? "and"
                                      : op == OPB_OR ? "or" : "xor";
                    const char *high = op == OPB_ADD ? "adc" : op == OPB_SUB ? "sbb" : low;
                    check_listing(listings, what, [=](const std::string &d) {
                        EXPECT_TRUE(has_instruction(d, low, {"DWORD PTR", is_static ? "ds:0x" : "+0x10]"})) << d;
                        EXPECT_TRUE(has_instruction(d, high, {"DWORD PTR", is_static ? "ds:0x" : "+0x14]"})) << d;
                    });
                }
                for (uint64_t f : long_values)
                    for (uint64_t v : {uint64_t{0}, uint64_t{1}, uint64_t{0xFFFFFFFFull}, uint64_t{0x8000000000000000ull},
                                       uint64_t{0xFFFFFFFFFFFFFFFFull}, uint64_t{0x123456789ull}}) {
                        FixtureObject o;
                        store_long(o, statics, f);
                        uint32_t words[2] = {};   // low word first
                        ASSERT_TRUE(in.invoke(&m.mb, {addr(&o), static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)},
                                              words));
                        uint64_t want = field_first ? model64(op, f, v) : model64(op, v, f);
                        EXPECT_EQ((uint64_t{words[1]} << 32) | words[0], want) << std::hex << f << " " << v;
                        EXPECT_EQ(o.words[1], CANARY);
                        EXPECT_EQ(o.words[4], CANARY);
                    }
            }
        }
    }
}

// int m(Object o, long v) { return o.f cond v ? 1 : 0; } (and v cond o.f, o.f cond constant)
// with the long field or static folded into the compare-and-branch: the words are compared in
// memory (cmp [m+4], reg / cmp [m], imm), the high words signed, the low words unsigned.
TEST(MemoryOperands, FoldedLongFieldsCompared)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[4];
    enum Shape { FIELD_VS_VALUE, VALUE_VS_FIELD, FIELD_VS_CONSTANT, CONSTANT_VS_FIELD };
    const int32_t k = -2;
    enc_test::Listings listings;
    for (bool is_static : {false, true}) {
        for (Shape shape : {FIELD_VS_VALUE, VALUE_VS_FIELD, FIELD_VS_CONSTANT, CONSTANT_VS_FIELD}) {
            for (int cond : {JMP_EQ, JMP_NE, JMP_LT, JMP_GE, JMP_LE, JMP_GT}) {
                std::string what = std::string(is_static ? "static" : "field") + " shape " + std::to_string(shape) +
                                   " cond " + std::to_string(cond);
                SCOPED_TRACE(what);
                LongFieldMethod lm(is_static, statics, 3, false);
                QuadMethod &m = *lm.m;
                data_unit a = marked(pair_at(3, true)), b = pair(1);
                if (shape == FIELD_VS_CONSTANT || shape == CONSTANT_VS_FIELD)
                    b = konst(k);
                if (shape == VALUE_VS_FIELD || shape == CONSTANT_VS_FIELD)
                    std::swap(a, b);
                m.quad(1, OPC_LCMP_BRANCH, cond, none(), a, b, 3);
                m.edges(1, {2, 3});
                m.quad(2, OPC_IRETURN, 0, none(), konst(0), none());
                m.quad(3, OPC_IRETURN, 0, none(), konst(1), none());
                ASSERT_TRUE(m.install()) << m.given_up;
                bool constant = shape == FIELD_VS_CONSTANT || shape == CONSTANT_VS_FIELD;
                check_listing(listings, what, [=](const std::string &d) {
                    EXPECT_TRUE(has_instruction(d, "cmp", {"DWORD PTR", is_static ? "ds:0x" : "+0x10]"})) << d;
                    if (!is_static) {
                        EXPECT_TRUE(has_instruction(d, "cmp", {"DWORD PTR", "+0x14]", constant ? ",0x" : ",e"})) << d;
                    }
                });
                for (uint64_t f : long_values)
                    for (uint64_t v : {uint64_t{0}, uint64_t{0xFFFFFFFFull}, uint64_t{0x100000000ull},
                                       uint64_t{0x8000000000000000ull}, uint64_t{0xFFFFFFFFFFFFFFFEull}}) {
                        FixtureObject o;
                        store_long(o, statics, f);
                        int64_t fv = static_cast<int64_t>(f);
                        int64_t other = constant ? k : static_cast<int64_t>(v);
                        bool swapped = shape == VALUE_VS_FIELD || shape == CONSTANT_VS_FIELD;
                        int64_t x = swapped ? other : fv, y = swapped ? fv : other;
                        bool taken = cond == JMP_EQ ? x == y : cond == JMP_NE ? x != y : cond == JMP_LT ? x < y
                                     : cond == JMP_GE ? x >= y : cond == JMP_LE ? x <= y : x > y;
                        int32_t result = -1;
                        ASSERT_TRUE(in.invoke(&m.mb, {addr(&o), static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)},
                                              &result));
                        EXPECT_EQ(result, taken ? 1 : 0) << std::hex << x << " vs " << y;
                    }
            }
        }
    }
}

// A null object under a folded long field: the operation and the compare raise
// NullPointerException at their first access of the field.
TEST(MemoryOperands, FoldedLongFieldOfNullRaisesNullPointerException)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[4];
    for (bool compare : {false, true}) {
        SCOPED_TRACE(compare ? "compare" : "add");
        LongFieldMethod lm(false, statics, compare ? 3 : 1, !compare);
        QuadMethod &m = *lm.m;
        if (compare) {
            m.quad(1, OPC_LCMP_BRANCH, JMP_LT, none(), marked(pair_at(3, true)), pair(1), 3);
            m.edges(1, {2, 3});
            m.quad(2, OPC_IRETURN, 0, none(), konst(0), none());
            m.quad(3, OPC_IRETURN, 0, none(), konst(1), none());
        } else {
            m.quad(1, OPC_LOP2, OPB_ADD, pair(5), pair(1), marked(pair_at(3, true)));
            m.quad(1, OPC_LRETURN, 0, none(), pair_at(5, true), none());
        }
        ASSERT_TRUE(m.install()) << m.given_up;
        int64_t result = 0;
        ASSERT_FALSE(in.invoke(&m.mb, {0u, 1u, 2u}, &result));
        FakeException *e = pending_exception();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, "java/lang/NullPointerException");
        clear_exception();
    }
}
