// Int loads marked as memory operands (tag 0x2000 on the loaded local and on its consumer's
// source, as a use-definition pass marks a load whose one consumer may read it in place), fed
// into every consumer shape: operations with the loaded value first or second, unary
// operations, compares, operations that branch, range and size checks, conversions, returns
// and moves. The load is an instance field, a static, an int element or an array length. Every
// method runs over a table of values against the language's result worked out in the test, with
// the exceptions the language raises. Shapes that a careless marking makes (two marked loads
// before their consumers, the index changed between load and consumer, a second reader of the
// loaded value, a store between) must give the unfolded results.
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "quad_method.h"

using namespace qm_test;

namespace {

constexpr uint16_t MEMOP_MARK = 0x2000;

data_unit marked(data_unit u)
{
    u.unit.tag = static_cast<uint16_t>(u.unit.tag | MEMOP_MARK);
    return u;
}
void may_raise(codeattribute &ca) { ca.q.quadruple.tag_opc &= static_cast<uint16_t>(~TAG_OPC_EXCEPTION_FREE); }
data_unit dlocal(int i)
{
    data_unit u = local(i);
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_DOUBLE << 4));
    return u;
}
data_unit flocal(int i)
{
    data_unit u = local(i);
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_FLOAT << 4));
    return u;
}
data_unit llocal(int i)
{
    data_unit u = local(i);
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_LONG << 4));
    return u;
}

uint32_t addr(const void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// One block of memory that serves as the object (fields from +8) and as the int array (its
// length, the flags word, then the elements): field word k is element k.
struct Memory {
    uint32_t length;
    uint32_t flags = 0;
    int32_t e[64];
    explicit Memory(uint32_t n) : length(n)
    {
        for (int k = 0; k < 64; k++)
            e[k] = 1000 + 37 * k;
    }
};

// Where the marked load into local 3 reads: an instance field (word 9), a static, the element
// at the index argument (local 1), the array's length.
enum Source { FIELD, STATIC, ELEMENT, LENGTH };
const char *source_name(Source s)
{
    return s == FIELD ? "field" : s == STATIC ? "static" : s == ELEMENT ? "element" : "length";
}

int32_t statics[4];
FieldBlock field_block, static_block;

// int m(Memory o, int i, int v): local 3 := the load, marked.
codeattribute &add_load(QuadMethod &m, Source s, int into = 3)
{
    field_block = FieldBlock{};
    field_block.offset = 36;
    static_block = FieldBlock{};
    static_block.access = ACC_STATIC;
    static_block.nonshared_static = &statics[1];
    switch (s) {
    case FIELD: {
        codeattribute &g = m.quad(1, OPC_IGETFIELD, 0, marked(local(into)), local(0), none());
        g.u2.fb = &field_block;
        may_raise(g);
        return g;
    }
    case STATIC: {
        codeattribute &g = m.quad(1, OPC_IGETSTATIC, 0, marked(local(into)), none(), none());
        g.u2.fb = &static_block;
        return g;
    }
    case ELEMENT: {
        codeattribute &g = m.quad(1, OPC_IALOAD, 1, marked(local(into)), local(0), local(1));
        may_raise(g);
        return g;
    }
    case LENGTH:
        break;
    }
    codeattribute &g = m.quad(1, OPC_ARRAYLENGTH, 0, marked(local(into)), local(0), none());
    may_raise(g);
    return g;
}

// The memory and arguments of one run in which the load reads x.
struct Call {
    Memory mem{12};
    int32_t i = 4;
};
void place(Call &r, Source s, int32_t x)
{
    switch (s) {
    case FIELD: r.mem.e[9] = x; break;
    case STATIC: statics[1] = x; break;
    case ELEMENT: r.mem.e[r.i] = x; break;
    case LENGTH: r.mem.length = static_cast<uint32_t>(x); break;
    }
}

// The language's result of a method, or the name of the exception it raises.
struct Outcome {
    int32_t value = 0;
    const char *exception = nullptr;
};
Outcome value(int32_t v) { return Outcome{v, nullptr}; }
Outcome raises(const char *e) { return Outcome{0, e}; }

int32_t binary(int op, int32_t a, int32_t b)
{
    uint32_t x = static_cast<uint32_t>(a), y = static_cast<uint32_t>(b);
    switch (op) {
    case OPB_ADD: return static_cast<int32_t>(x + y);
    case OPB_SUB: return static_cast<int32_t>(x - y);
    case OPB_MUL: return static_cast<int32_t>(x * y);
    case OPB_AND: return a & b;
    case OPB_OR: return a | b;
    case OPB_XOR: return a ^ b;
    case OPB_SHL: return static_cast<int32_t>(x << (y & 31));
    case OPB_SHR: return a >> (y & 31);
    case OPB_USHR: return static_cast<int32_t>(x >> (y & 31));
    case OPB_DIV: return b == -1 ? static_cast<int32_t>(0u - x) : a / b;
    case OPB_REM: return b == -1 ? 0 : a % b;
    case OPB_MAX: return a > b ? a : b;
    case OPB_MIN: return a < b ? a : b;
    }
    ADD_FAILURE() << "op " << op;
    return 0;
}

int32_t unary(int op, int32_t a)
{
    switch (op) {
    case OPU_NEG: return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    case OPU_ABS: return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
    case OPU_NOT: return a == 0 ? 1 : 0;
    case OPU_BNOT: return a ^ 1;
    case OPU_2S: return static_cast<int16_t>(a);
    case OPU_2C: return static_cast<uint16_t>(a);
    case OPU_2B: return static_cast<int8_t>(a);
    case OPU_2Z: return a != 0 ? 1 : 0;
    }
    ADD_FAILURE() << "unary op " << op;
    return 0;
}

bool holds(int cond, int32_t a, int32_t b)
{
    switch (cond) {
    case JMP_EQ: return a == b;
    case JMP_NE: return a != b;
    case JMP_LT: return a < b;
    case JMP_LE: return a <= b;
    case JMP_GT: return a > b;
    case JMP_GE: return a >= b;
    case JMP_AB: return static_cast<uint32_t>(a) > static_cast<uint32_t>(b);
    case JMP_AE: return static_cast<uint32_t>(a) >= static_cast<uint32_t>(b);
    case JMP_BL: return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
    case JMP_BE: return static_cast<uint32_t>(a) <= static_cast<uint32_t>(b);
    case JMP_SIGN: return a - b < 0;
    case JMP_NSIGN: return a - b >= 0;
    }
    ADD_FAILURE() << "cond " << cond;
    return false;
}

// One consumer shape: it adds its quadruples after the load (block 1 falls into block 2, which
// returns 0, or branches to block 3, which returns 1; a shape that returns itself returns from
// block 1) and says the language's outcome for load value x, index i and argument v.
struct Shape {
    std::string name;
    std::function<void(QuadMethod &)> build;
    std::function<Outcome(int32_t x, int32_t i, int32_t v)> outcome;
    bool narrow_values = false;   // v from small values only (divisors, indexes)
    bool length_values = false;   // x an array length (never negative)
};

// Block 1 branches on `cond` to block 3 (1) or falls to block 2 (0).
void branch_ends(QuadMethod &m)
{
    m.edges(1, {2, 3});
    m.quad(2, OPC_IRETURN, 0, none(), konst(0), none());
    m.quad(3, OPC_IRETURN, 0, none(), konst(1), none());
}
void returns_local(QuadMethod &m, int l) { m.quad(1, OPC_IRETURN, 0, none(), local(l), none()); }

std::vector<Shape> shapes()
{
    std::vector<Shape> all;
    const int binary_ops[] = {OPB_ADD, OPB_SUB, OPB_MUL, OPB_AND, OPB_OR,  OPB_XOR, OPB_SHL,
                              OPB_SHR, OPB_USHR, OPB_DIV, OPB_REM, OPB_MAX, OPB_MIN};
    for (int op : binary_ops) {
        bool divides = op == OPB_DIV || op == OPB_REM;
        // t := x op v and t := v op x
        all.push_back({"iop2 " + std::to_string(op) + " loaded first",
                       [op](QuadMethod &m) {
                           m.quad(1, OPC_IOP2, op, local(4), marked(local(3, true)), local(2));
                           returns_local(m, 4);
                       },
                       [op](int32_t x, int32_t, int32_t v) { return value(binary(op, x, v)); }, divides});
        all.push_back({"iop2 " + std::to_string(op) + " loaded second",
                       [op](QuadMethod &m) {
                           m.quad(1, OPC_IOP2, op, local(4), local(2), marked(local(3, true)));
                           returns_local(m, 4);
                       },
                       [op](int32_t x, int32_t, int32_t v) { return value(binary(op, v, x)); }, divides});
        // the target is the other source: v := v op x, and a constant first source
        if (!divides) {
            all.push_back({"iop2 " + std::to_string(op) + " into the other source",
                           [op](QuadMethod &m) {
                               m.quad(1, OPC_IOP2, op, local(2), local(2), marked(local(3, true)));
                               returns_local(m, 2);
                           },
                           [op](int32_t x, int32_t, int32_t v) { return value(binary(op, v, x)); }});
            all.push_back({"iop2 " + std::to_string(op) + " constant first",
                           [op](QuadMethod &m) {
                               m.quad(1, OPC_IOP2, op, local(4), konst(6), marked(local(3, true)));
                               returns_local(m, 4);
                           },
                           [op](int32_t x, int32_t, int32_t) { return value(binary(op, 6, x)); }});
            all.push_back({"iop2 " + std::to_string(op) + " constant second",
                           [op](QuadMethod &m) {
                               m.quad(1, OPC_IOP2, op, local(4), marked(local(3, true)), konst(-5));
                               returns_local(m, 4);
                           },
                           [op](int32_t x, int32_t, int32_t) { return value(binary(op, x, -5)); }});
        }
    }
    for (int op : std::vector<int>{OPU_NEG, OPU_ABS, OPU_NOT, OPU_BNOT, OPU_2S, OPU_2C, OPU_2B, OPU_2Z})
        all.push_back({"iop1 " + std::to_string(op),
                       [op](QuadMethod &m) {
                           m.quad(1, OPC_IOP1, op, local(4), marked(local(3, true)), none());
                           returns_local(m, 4);
                       },
                       [op](int32_t x, int32_t, int32_t) { return value(unary(op, x)); }});
    for (int cond : {JMP_EQ, JMP_NE, JMP_LT, JMP_LE, JMP_GT, JMP_GE}) {
        all.push_back({"icmp2 " + std::to_string(cond) + " loaded first",
                       [cond](QuadMethod &m) {
                           m.quad(1, OPC_ICMP2, cond, none(), marked(local(3, true)), local(2), 3);
                           branch_ends(m);
                       },
                       [cond](int32_t x, int32_t, int32_t v) { return value(holds(cond, x, v)); }});
        all.push_back({"icmp2 " + std::to_string(cond) + " loaded second",
                       [cond](QuadMethod &m) {
                           m.quad(1, OPC_ICMP2, cond, none(), local(2), marked(local(3, true)), 3);
                           branch_ends(m);
                       },
                       [cond](int32_t x, int32_t, int32_t v) { return value(holds(cond, v, x)); }});
        all.push_back({"icmp2 " + std::to_string(cond) + " against a constant",
                       [cond](QuadMethod &m) {
                           m.quad(1, OPC_ICMP2, cond, none(), marked(local(3, true)), konst(7), 3);
                           branch_ends(m);
                       },
                       [cond](int32_t x, int32_t, int32_t) { return value(holds(cond, x, 7)); }});
        all.push_back({"icmp1 " + std::to_string(cond),
                       [cond](QuadMethod &m) {
                           m.quad(1, OPC_ICMP1, cond, none(), marked(local(3, true)), none(), 3);
                           branch_ends(m);
                       },
                       [cond](int32_t x, int32_t, int32_t) { return value(holds(cond, x, 0)); }});
        // operation and branch: the sign and zero of the wrapped x - v (the target is not the source),
        // x & v tested
        all.push_back({"sub and branch " + std::to_string(cond) + " loaded first",
                       [cond](QuadMethod &m) {
                           codeattribute &b = m.quad(1, 132, OPB_SUB, local(4), marked(local(3, true)), local(2), 3);
                           b.u.h.idx2 = static_cast<uint16_t>(cond);
                           branch_ends(m);
                       },
                       [cond](int32_t x, int32_t, int32_t v) { return value(holds(cond, binary(OPB_SUB, x, v), 0)); }});
        all.push_back({"sub and branch " + std::to_string(cond) + " loaded second",
                       [cond](QuadMethod &m) {
                           codeattribute &b = m.quad(1, 132, OPB_SUB, local(4), local(2), marked(local(3, true)), 3);
                           b.u.h.idx2 = static_cast<uint16_t>(cond);
                           branch_ends(m);
                       },
                       [cond](int32_t x, int32_t, int32_t v) { return value(holds(cond, binary(OPB_SUB, v, x), 0)); }});
    }
    for (int cond : {JMP_EQ, JMP_NE})
        all.push_back({"and and branch " + std::to_string(cond),
                       [cond](QuadMethod &m) {
                           codeattribute &b = m.quad(1, 132, OPB_AND, local(4), local(2), marked(local(3, true)), 3);
                           b.u.h.idx2 = static_cast<uint16_t>(cond);
                           branch_ends(m);
                       },
                       [cond](int32_t x, int32_t, int32_t v) { return value(holds(cond, v & x, 0)); }});
    all.push_back({"ireturn", [](QuadMethod &m) { m.quad(1, OPC_IRETURN, 0, none(), marked(local(3, true)), none()); },
                   [](int32_t x, int32_t, int32_t) { return value(x); }});
    all.push_back({"imove (no consumer in place)",
                   [](QuadMethod &m) {
                       m.quad(1, OPC_IMOVE, 0, local(4), marked(local(3, true)), none());
                       returns_local(m, 4);
                   },
                   [](int32_t x, int32_t, int32_t) { return value(x); }});
    // range checks: the loaded value as the index or as the length
    all.push_back({"sizecheck of the loaded index",
                   [](QuadMethod &m) {
                       may_raise(m.quad(1, OPC_SIZECHECK, 0, none(), marked(local(3, true)), local(2)));
                       m.quad(1, OPC_IRETURN, 0, none(), konst(1), none());
                   },
                   [](int32_t x, int32_t, int32_t v) {
                       return static_cast<uint32_t>(x) < static_cast<uint32_t>(v)
                                  ? value(1) : raises("java/lang/ArrayIndexOutOfBoundsException");
                   }});
    all.push_back({"sizecheck against the loaded length",
                   [](QuadMethod &m) {
                       may_raise(m.quad(1, OPC_SIZECHECK, 0, none(), local(2), marked(local(3, true))));
                       m.quad(1, OPC_IRETURN, 0, none(), konst(1), none());
                   },
                   [](int32_t x, int32_t, int32_t v) {
                       return static_cast<uint32_t>(v) < static_cast<uint32_t>(x)
                                  ? value(1) : raises("java/lang/ArrayIndexOutOfBoundsException");
                   }});
    all.push_back({"range check v-1 .. v+2 against the loaded length",
                   [](QuadMethod &m) {
                       codeattribute &c = m.quad(1, OPC_SIZECHECK_RANGE, 0, none(), local(2), marked(local(3, true)));
                       c.e.ext_attr = static_cast<uintptr_t>(static_cast<uint8_t>(-1) | (2u << 8));
                       may_raise(c);
                       m.quad(1, OPC_IRETURN, 0, none(), konst(1), none());
                   },
                   [](int32_t x, int32_t, int32_t v) {
                       int64_t lo = static_cast<int64_t>(v) - 1, hi = static_cast<int64_t>(v) + 2;
                       return lo >= 0 && hi < x ? value(1) : raises("java/lang/ArrayIndexOutOfBoundsException");
                   },
                   true, true});
    // conversions: back to int through the wider type
    all.push_back({"i2d",
                   [](QuadMethod &m) {
                       m.quad(1, OPC_I2D, 0, dlocal(4), marked(local(3, true)), none());
                       m.quad(1, OPC_D2I, 0, local(6), dlocal(4), none());
                       returns_local(m, 6);
                   },
                   [](int32_t x, int32_t, int32_t) { return value(x); }});
    all.push_back({"i2f",
                   [](QuadMethod &m) {
                       m.quad(1, OPC_I2F, 0, flocal(4), marked(local(3, true)), none());
                       m.quad(1, OPC_F2I, 0, local(6), flocal(4), none());
                       returns_local(m, 6);
                   },
                   [](int32_t x, int32_t, int32_t) {
                       float f = static_cast<float>(x);
                       return value(f >= 2147483648.0f ? INT32_MAX : static_cast<int32_t>(f));
                   }});
    all.push_back({"i2l",
                   [](QuadMethod &m) {
                       m.quad(1, OPC_I2L, 0, llocal(4), marked(local(3, true)), none());
                       m.quad(1, OPC_L2I, 0, local(6), llocal(4), none());
                       returns_local(m, 6);
                   },
                   [](int32_t x, int32_t, int32_t) { return value(x); }});
    return all;
}

const int32_t wide_values[] = {0, 1, -1, 7, 31, 33, -128, 0x12345, INT32_MIN, INT32_MAX};
const int32_t narrow_values[] = {1, 3, 7, 12, -7};

// Runs method m for load value x from source s with v and compares with the outcome.
void check_run(QuadMethod &m, Interp &in, Source s, int32_t x, int32_t v, const Outcome &want)
{
    Call r;
    place(r, s, x);
    int32_t result = -99;
    bool_t ok = in.invoke(&m.mb, {addr(&r.mem), static_cast<uint32_t>(r.i), static_cast<uint32_t>(v)}, &result);
    if (want.exception != nullptr) {
        ASSERT_FALSE(ok) << "x " << x << " v " << v << " returned " << result;
        FakeException *e = pending_exception();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, want.exception) << "x " << x << " v " << v;
        clear_exception();
        return;
    }
    ASSERT_TRUE(ok) << "x " << x << " v " << v << ": " << (pending_exception() ? pending_exception()->name : "");
    EXPECT_EQ(result, want.value) << "x " << x << " v " << v;
}

}  // namespace

// Every consumer shape of a marked int load, from each kind of load.
TEST(MarkedIntLoads, EveryConsumerShapeGivesTheLanguagesResult)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    for (Source s : {FIELD, STATIC, ELEMENT, LENGTH}) {
        for (const Shape &shape : shapes()) {
            SCOPED_TRACE(std::string(source_name(s)) + ": " + shape.name);
            QuadMethod m(3, 8, 3);
            m.minfo.wsid_local = jit_wmem_init(0, FALSE);   // the words of long operands
            add_load(m, s);
            shape.build(m);
            ASSERT_TRUE(m.install()) << m.given_up;
            bool lengths = s == LENGTH || shape.length_values;
            for (int32_t x : lengths ? std::vector<int32_t>{0, 3, 7, 12, 40}
                                     : std::vector<int32_t>(std::begin(wide_values), std::end(wide_values))) {
                for (int32_t v : shape.narrow_values ? std::vector<int32_t>(std::begin(narrow_values), std::end(narrow_values))
                                                     : std::vector<int32_t>(std::begin(wide_values), std::end(wide_values))) {
                    bool divides = shape.narrow_values && shape.name.rfind("iop2", 0) == 0;
                    bool loaded_divisor = divides && shape.name.find("loaded second") != std::string::npos;
                    if (divides && (loaded_divisor ? x : v) == 0)
                        continue;   // (no zero divisors: the quadruple is built exception-free)
                    check_run(m, in, s, x, v, shape.outcome(x, 4, v));
                }
            }
        }
    }
}

namespace {

// Two marked loads before their consumers: t3 := o.f; t4 := a[i] (or a.length); t5 := v - t3;
// t6 := t5 - t4.
void interleaved(QuadMethod &m, Source second)
{
    add_load(m, FIELD, 3);
    add_load(m, second, 4);
    m.quad(1, OPC_IOP2, OPB_SUB, local(5), local(2), marked(local(3, true)));
    m.quad(1, OPC_IOP2, OPB_SUB, local(6), local(5), marked(local(4, true)));
    returns_local(m, 6);
}

}  // namespace

// Shapes where folding the load into its marked consumer would read another value than the
// load did: each must give the result of the load at its own place.
TEST(MarkedIntLoads, LoadsThatMayNotMoveToTheirConsumer)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    for (Source second : {ELEMENT, LENGTH, STATIC}) {
        SCOPED_TRACE(std::string("interleaved with ") + source_name(second));
        QuadMethod m(3, 8, 1);
        interleaved(m, second);
        ASSERT_TRUE(m.install()) << m.given_up;
        for (int32_t v : {0, 100, -3}) {
            Call r;
            r.mem.e[9] = 5;
            r.mem.e[4] = 70;
            statics[1] = 900;
            int32_t loaded = second == ELEMENT ? 70 : second == LENGTH ? 12 : 900;
            int32_t result = 0;
            ASSERT_TRUE(in.invoke(&m.mb, {addr(&r.mem), 4u, static_cast<uint32_t>(v)}, &result));
            EXPECT_EQ(result, v - 5 - loaded);
        }
    }
    {
        SCOPED_TRACE("the index changed between the element load and its consumer");
        QuadMethod m(3, 8, 1);
        add_load(m, ELEMENT);
        m.quad(1, OPC_IOP2, OPB_ADD, local(1), local(1), konst(1));
        m.quad(1, OPC_IOP2, OPB_ADD, local(4), local(2), marked(local(3, true)));
        m.quad(1, OPC_IOP2, OPB_MUL, local(4), local(4), local(1));
        returns_local(m, 4);
        ASSERT_TRUE(m.install()) << m.given_up;
        Call r;
        r.mem.e[4] = 40;
        r.mem.e[5] = 50;
        int32_t result = 0;
        ASSERT_TRUE(in.invoke(&m.mb, {addr(&r.mem), 4u, 2u}, &result));
        EXPECT_EQ(result, (2 + 40) * 5);
    }
    {
        SCOPED_TRACE("the object changed between the field load and its consumer");
        QuadMethod m(4, 8, 1);   // local 3: the other object
        add_load(m, FIELD, 5);
        m.quad(1, OPC_AMOVE, 0, local(0), local(3), none());
        m.quad(1, OPC_IOP2, OPB_ADD, local(4), local(2), marked(local(5, true)));
        returns_local(m, 4);
        ASSERT_TRUE(m.install()) << m.given_up;
        Call r, other;
        r.mem.e[9] = 11;
        other.mem.e[9] = 99;
        int32_t result = 0;
        ASSERT_TRUE(in.invoke(&m.mb, {addr(&r.mem), 4u, 1u, addr(&other.mem)}, &result));
        EXPECT_EQ(result, 12);
    }
    for (bool field : {true, false}) {
        SCOPED_TRACE(std::string("a store between the ") + (field ? "field" : "static") + " load and its consumer");
        QuadMethod m(3, 8, 1);
        add_load(m, field ? FIELD : STATIC);
        codeattribute &put = field ? m.quad(1, OPC_IPUTFIELD, 0, none(), local(0), local(2))
                                   : m.quad(1, OPC_IPUTSTATIC, 0, none(), local(2), none());
        put.u2.fb = field ? &field_block : &static_block;
        if (field)
            may_raise(put);
        m.quad(1, OPC_IOP2, OPB_ADD, local(4), local(1), marked(local(3, true)));
        returns_local(m, 4);
        ASSERT_TRUE(m.install()) << m.given_up;
        Call r;
        r.mem.e[9] = 21;
        statics[1] = 21;
        int32_t result = 0;
        ASSERT_TRUE(in.invoke(&m.mb, {addr(&r.mem), 4u, 500u}, &result));
        EXPECT_EQ(result, 4 + 21);
        EXPECT_EQ(field ? r.mem.e[9] : statics[1], 500);
    }
    for (bool check_first : {false, true}) {
        SCOPED_TRACE(std::string("the length read by a subtract and by a range check") +
                     (check_first ? " (check first)" : " (subtract first)"));
        QuadMethod m(3, 8, 1);
        add_load(m, LENGTH);
        if (check_first)
            may_raise(m.quad(1, OPC_SIZECHECK, 0, none(), local(1), marked(local(3))));
        m.quad(1, OPC_IOP2, OPB_SUB, local(4), local(2), check_first ? local(3) : marked(local(3)));
        if (!check_first)
            may_raise(m.quad(1, OPC_SIZECHECK, 0, none(), local(1), local(3)));
        returns_local(m, 4);
        ASSERT_TRUE(m.install()) << m.given_up;
        for (uint32_t len : {3u, 4u, 5u, 12u}) {
            Call r;
            r.mem.length = len;
            int32_t result = 0;
            bool_t ok = in.invoke(&m.mb, {addr(&r.mem), 4u, 100u}, &result);
            if (len <= 4) {
                ASSERT_FALSE(ok) << len;
                ASSERT_NE(pending_exception(), nullptr);
                EXPECT_EQ(pending_exception()->name, "java/lang/ArrayIndexOutOfBoundsException");
                clear_exception();
            } else {
                ASSERT_TRUE(ok) << len;
                EXPECT_EQ(result, 100 - static_cast<int32_t>(len));
            }
        }
    }
}

// The consumer's result goes into a local the load's address is made of (the object or array,
// or the index, at its last use there): the address must be read before the result is made.
TEST(MarkedIntLoads, ConsumerWritesAnAddressLocal)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    struct Case {
        Source s;
        int into;   // 0: the object or array, 1: the index
        int op;     // an OPB_ code, or -1 for a negation
        bool loaded_first;
    };
    std::vector<Case> cases;
    for (Source s : {FIELD, ELEMENT, LENGTH})
        for (int into : {0, 1})
            for (int op : {int(OPB_SUB), int(OPB_ADD), int(OPB_XOR), -1})
                for (bool first : {true, false})
                    if ((into == 0 || s == ELEMENT) && (op != -1 || first))
                        cases.push_back({s, into, op, first});
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(source_name(c.s)) + " into local " + std::to_string(c.into) + " op " +
                     std::to_string(c.op) + (c.loaded_first ? " loaded first" : " loaded second"));
        QuadMethod m(3, 8, 1);
        codeattribute &load = add_load(m, c.s);
        // the address locals die at the load
        for (data_unit *a : {src1_cattr(&load), src2_cattr(&load)})
            if (Get_memclass_dunit(a) == MC_LOCAL)
                a->unit.tag = static_cast<uint16_t>(a->unit.tag | 0x100);
        data_unit x = marked(local(3, true));
        if (c.op == -1)
            m.quad(1, OPC_IOP1, OPU_NEG, local(c.into), x, none());
        else if (c.loaded_first)
            m.quad(1, OPC_IOP2, c.op, local(c.into), x, local(2));
        else
            m.quad(1, OPC_IOP2, c.op, local(c.into), local(2), x);
        returns_local(m, c.into);
        ASSERT_TRUE(m.install()) << m.given_up;
        for (int32_t x : {0, 5, 12, 40}) {
            for (int32_t v : {0, 9, -77}) {
                Call r;
                place(r, c.s, x);
                int32_t want = c.op == -1 ? unary(OPU_NEG, x) : c.loaded_first ? binary(c.op, x, v) : binary(c.op, v, x);
                int32_t result = 0;
                ASSERT_TRUE(in.invoke(&m.mb, {addr(&r.mem), static_cast<uint32_t>(r.i), static_cast<uint32_t>(v)}, &result))
                    << "x " << x << " v " << v;
                EXPECT_EQ(result, want) << "x " << x << " v " << v;
            }
        }
    }
}

// An operation and a branch on its wrapped result against 0 (quadruple 132), for every integer
// operation and every condition on the result's value: into another local (the result not read
// afterwards) and into its first source (the result read on both paths).
TEST(OperationAndBranch, EveryOperationAndCondition)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const int ops[] = {OPB_ADD, OPB_SUB, OPB_MUL, OPB_AND, OPB_OR,  OPB_XOR, OPB_SHL,
                       OPB_SHR, OPB_USHR, OPB_DIV, OPB_REM, OPB_MAX, OPB_MIN};
    const int conds[] = {JMP_EQ, JMP_NE, JMP_LT, JMP_LE, JMP_GT, JMP_GE, JMP_AB,
                         JMP_AE, JMP_BL, JMP_BE, JMP_SIGN, JMP_NSIGN};
    const int32_t values[] = {0, 1, -1, 5, -7, INT32_MIN, INT32_MAX, 0x40000000};
    for (int op : ops) {
        bool divides = op == OPB_DIV || op == OPB_REM;
        for (int cond : conds) {
            for (bool into_source : {false, true}) {
                SCOPED_TRACE("op " + std::to_string(op) + " cond " + std::to_string(cond) +
                             (into_source ? " into its source" : " into another local"));
                // int m(int a, int b): t := a op b; if (t cond 0) goto 3;
                // 2: return t (or 0); 3: return t ^ 0x5555 (or 1)
                QuadMethod m(2, 6, 3);
                int t = into_source ? 0 : 3;
                codeattribute &b = m.quad(1, 132, op, local(t), local(0), local(1), 3);
                b.u.h.idx2 = static_cast<uint16_t>(cond);
                m.edges(1, {2, 3});
                if (into_source) {
                    m.quad(2, OPC_IRETURN, 0, none(), local(0), none());
                    m.quad(3, OPC_IOP2, OPB_XOR, local(4), local(0), konst(0x5555));
                    m.quad(3, OPC_IRETURN, 0, none(), local(4), none());
                } else {
                    m.quad(2, OPC_IRETURN, 0, none(), konst(0), none());
                    m.quad(3, OPC_IRETURN, 0, none(), konst(1), none());
                }
                ASSERT_TRUE(m.install()) << m.given_up;
                for (int32_t a : values) {
                    for (int32_t v : values) {
                        if (divides && (v == 0 || v == -1))
                            continue;   // (the quadruple is built exception-free)
                        int32_t x = binary(op, a, v);
                        bool taken = holds(cond, x, 0);
                        int32_t want = into_source ? (taken ? x ^ 0x5555 : x) : taken ? 1 : 0;
                        int32_t result = 0;
                        ASSERT_TRUE(in.invoke(&m.mb, {static_cast<uint32_t>(a), static_cast<uint32_t>(v)}, &result));
                        EXPECT_EQ(result, want) << "a " << a << " b " << v;
                    }
                }
            }
        }
    }
}

// A length read through a field: the array loaded from the object, null-checked, its length
// (the array's last use) subtracted in place from the first operand, which the result replaces,
// and the branch on the difference: growth of a buffer whose capacity falls short.
TEST(MarkedIntLoads, LengthOfAFieldsArraySubtractedInPlace)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    for (bool scratch_between : {false, true}) {
        SCOPED_TRACE(scratch_between ? "a move between" : "adjacent");
        // int m(Memory o, int want): t5 := want; a6 := o.f; nullcheck a6; i6 := a6.length;
        // t5 := t5 - i6; if (t5 <= 0) return 1; return 0
        QuadMethod m(2, 8, 3);
        field_block = FieldBlock{};
        field_block.offset = 36;
        m.quad(1, OPC_IMOVE, 0, local(5), local(1), none());
        data_unit a6 = local(6);
        a6.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_OBJECT << 4));
        codeattribute &g = m.quad(1, OPC_AGETFIELD, 0, a6, local(0), none());
        g.u2.fb = &field_block;
        may_raise(g);
        may_raise(m.quad(1, OPC_NULLCHECK, 0, none(), a6, none()));
        data_unit a6_dies = a6;
        a6_dies.unit.tag = static_cast<uint16_t>(a6_dies.unit.tag | 0x100);
        m.quad(1, OPC_ARRAYLENGTH, 0, marked(local(7)), a6_dies, none());
        if (scratch_between)
            m.quad(1, OPC_IMOVE, 0, local(4), konst(3), none());
        m.quad(1, OPC_IOP2, OPB_SUB, local(5), local(5, true), marked(local(7, true)));
        m.quad(1, OPC_ICMP1, JMP_LE, none(), local(5, true), none(), 3);
        branch_ends(m);
        ASSERT_TRUE(m.install()) << m.given_up;
        for (uint32_t len : {0u, 3u, 16u, 40u}) {
            for (int32_t want : {0, 2, 16, 17, 100}) {
                Memory object(0), array(len);
                object.e[9] = static_cast<int32_t>(addr(&array));
                int32_t result = -1;
                ASSERT_TRUE(in.invoke(&m.mb, {addr(&object), static_cast<uint32_t>(want)}, &result));
                EXPECT_EQ(result, want - static_cast<int32_t>(len) <= 0 ? 1 : 0) << "len " << len << " want " << want;
            }
        }
    }
}

// The loaded local held something else just before the load: the array itself (the length
// load replaces its own address local, one slot serving both after colouring), or an older
// value still in a register. The consumer must read the loaded value.
TEST(MarkedIntLoads, LoadIntoALocalWithAnOlderValue)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    for (Source s : {FIELD, ELEMENT, LENGTH, STATIC}) {
        for (bool own_address : {true, false}) {
            if (own_address && s == STATIC)
                continue;
            SCOPED_TRACE(std::string(source_name(s)) + (own_address ? " into its own address local" : " over a cached value"));
            // own address: local 3 := o; local 3 := load through local 3; t4 := v - local 3
            // older value: local 3 := v + 1; t5 := local 3 * 2; local 3 := load; t4 := v - local 3 + t5
            QuadMethod m(3, 8, 1);
            if (own_address) {
                m.quad(1, OPC_AMOVE, 0, local(3), local(0), none());
                codeattribute &load = add_load(m, s);
                src1_cattr(&load)->unit.d.data = 3;
                src1_cattr(&load)->unit.tag = static_cast<uint16_t>(src1_cattr(&load)->unit.tag | 0x100);
                m.quad(1, OPC_IOP2, OPB_SUB, local(4), local(2), marked(local(3, true)));
            } else {
                m.quad(1, OPC_IOP2, OPB_ADD, local(3), local(2), konst(1));
                m.quad(1, OPC_IOP2, OPB_MUL, local(5), local(3), konst(2));
                add_load(m, s);
                m.quad(1, OPC_IOP2, OPB_SUB, local(4), local(2), marked(local(3, true)));
                m.quad(1, OPC_IOP2, OPB_ADD, local(4), local(4), local(5));
            }
            returns_local(m, 4);
            ASSERT_TRUE(m.install()) << m.given_up;
            for (int32_t x : {0, 7, 12}) {
                for (int32_t v : {0, 100, -3}) {
                    Call r;
                    place(r, s, x);
                    int32_t want = v - x + (own_address ? 0 : (v + 1) * 2);
                    int32_t result = 0;
                    ASSERT_TRUE(in.invoke(&m.mb, {addr(&r.mem), static_cast<uint32_t>(r.i), static_cast<uint32_t>(v)}, &result));
                    EXPECT_EQ(result, want) << "x " << x << " v " << v;
                }
            }
        }
    }
}
