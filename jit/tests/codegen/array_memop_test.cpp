// Array elements and lengths as memory operands of driver-emitted methods: element and length
// loads marked as folded into their one consumer (as the quadruple passes mark them) are read by
// the consumer's own instruction, an index that is an add or subtract of a constant goes to the
// displacement, elements are updated in place (read-modify-write), a range of indexes is checked
// at once, and raw typed loads and stores address base plus scaled index. Every method runs over
// a table of values against a model in the test; neighbouring elements stay untouched; null
// arrays and bad indexes raise the Java exceptions; objdump shows the folded forms.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "quad_method.h"

using namespace qm_test;

namespace {

constexpr uint16_t MEMOP_MARK = 0x2000;
constexpr uint16_t SINGLE_DEFINITION = 0x800;
constexpr uint16_t ABSORBED = 0x200;

// An array as compiled code addresses it: the length, the flags word, then the elements, and
// canary bytes behind them.
struct FixtureArray {
    uint32_t length = 0;
    uint32_t flags = 0;
    union {
        uint8_t b[256];
        uint64_t d[32];
    } e;
    FixtureArray(uint32_t n)
    {
        length = n;
        for (int k = 0; k < 256; k++)
            e.b[k] = static_cast<uint8_t>(0x5A ^ (k * 37));
    }
    int64_t element(int kind_size, bool is_signed, int i) const
    {
        const uint8_t *p = e.b + i * kind_size;
        switch (kind_size) {
        case 1: return is_signed ? static_cast<int8_t>(*p) : *p;
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return is_signed ? static_cast<int16_t>(v) : v;
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return is_signed ? static_cast<int32_t>(v) : v;
        }
        }
        uint64_t v;
        std::memcpy(&v, p, 8);
        return static_cast<int64_t>(v);
    }
    void set(int size, int i, uint64_t v) { std::memcpy(e.b + i * size, &v, size); }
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
// An index operand whose one definition is quadruple `code` of block 1.
data_unit defined_at(data_unit u, int code)
{
    u.unit.tag = static_cast<uint16_t>(u.unit.tag | SINGLE_DEFINITION);
    u.ref_chain.ref.r.bbidx = 1;
    u.ref_chain.ref.r.codeidx = static_cast<uint16_t>(code);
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
const char *mnemonic(int op)
{
    return op == OPB_ADD ? "add" : op == OPB_SUB ? "sub" : op == OPB_AND ? "and" : op == OPB_OR ? "or" : "xor";
}

// The int-like element kinds of the element load quadruple: kind, size, signedness.
struct Kind {
    int kind, size;
    bool is_signed;
};
const Kind kinds[] = {{1, 4, true}, {2, 4, false}, {3, 1, true}, {4, 2, true}, {5, 2, false}};

// How the element's index is given: a local, a constant, or a local plus or minus a constant
// whose add is absorbed into the access.
enum IndexShape { INDEX_LOCAL, INDEX_CONSTANT, INDEX_PLUS_3, INDEX_MINUS_2 };
const IndexShape shapes[] = {INDEX_LOCAL, INDEX_CONSTANT, INDEX_PLUS_3, INDEX_MINUS_2};
int32_t index_of(IndexShape s, int32_t i)
{
    switch (s) {
    case INDEX_CONSTANT: return 5;
    case INDEX_PLUS_3: return i + 3;
    case INDEX_MINUS_2: return i - 2;
    default: return i;
    }
}

// Adds the index of an access in shape `s` (local 1 the index argument; a scratch local
// `scratch` for the absorbed add) and answers the index operand and whether the access absorbs.
data_unit add_index(QuadMethod &m, IndexShape s, int scratch, bool *absorbs)
{
    *absorbs = s == INDEX_PLUS_3 || s == INDEX_MINUS_2;
    if (s == INDEX_CONSTANT)
        return konst(5);
    if (!*absorbs)
        return local(1);
    int code = static_cast<int>(m.code[1].size());
    codeattribute &op = m.quad(1, OPC_IOP2, s == INDEX_PLUS_3 ? OPB_ADD : OPB_SUB, local(scratch), local(1),
                               konst(s == INDEX_PLUS_3 ? 3 : 2));
    op.q.quadruple.tag_opc2 |= ABSORBED;
    return defined_at(local(scratch, true), code);
}

}  // namespace

namespace {

// int m(int[] a, int i, int v) { return v op a[i]; } (or a[i] op v) with the element load
// folded into the operation, for every int-like element kind and index shape.
void folded_element_sources(bool element_first)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    enc_test::Listings listings;
    for (const Kind &k : kinds) {
        for (IndexShape s : shapes) {
            for (int op : {OPB_ADD, OPB_SUB, OPB_XOR, OPB_MUL}) {
                {
                    std::string what = "kind " + std::to_string(k.kind) + " shape " + std::to_string(s) + " op " +
                                       std::to_string(op) + (element_first ? " element first" : " element second");
                    SCOPED_TRACE(what);
                    QuadMethod m(3, 6, 1);
                    bool absorbs = false;
                    data_unit index = add_index(m, s, 5, &absorbs);
                    codeattribute &load = m.quad(1, OPC_IALOAD, k.kind, marked(local(3)), local(0), index);
                    may_raise(load);
                    if (absorbs)
                        load.q.quadruple.tag_opc2 |= ABSORBED;
                    data_unit e = marked(local(3, true));
                    m.quad(1, OPC_IOP2, op, local(4), element_first ? e : local(2), element_first ? local(2) : e);
                    m.quad(1, OPC_IRETURN, 0, none(), local(4), none());
                    ASSERT_TRUE(m.install()) << m.given_up;
                    if (k.size == 4 && op != OPB_MUL && !(element_first && op == OPB_SUB)) {
                        std::string disp = s == INDEX_CONSTANT ? "+0x1c]" : s == INDEX_PLUS_3 ? "*4+0x14]"
                                           : s == INDEX_MINUS_2 ? "*4" : "*4+0x8]";
                        check_listing(listings, what, [=](const std::string &d) {
                            EXPECT_TRUE(has_instruction(d, mnemonic(op), {"DWORD PTR [", disp})) << d;
                        });
                    }
                    for (int32_t i : {2, 3, 7, 12}) {
                        for (int32_t v : {0, 5, -77, INT32_MIN}) {
                            FixtureArray a(20);
                            a.set(4, 9, 0x80000001u);
                            a.set(2, 5, 0xFFFFu);
                            int32_t x = static_cast<int32_t>(a.element(k.size, k.is_signed, index_of(s, i)));
                            int32_t result = 0;
                            ASSERT_TRUE(in.invoke(&m.mb, {addr(&a), static_cast<uint32_t>(i), static_cast<uint32_t>(v)},
                                                  &result));
                            EXPECT_EQ(result, element_first ? model(op, x, v) : model(op, v, x)) << i << " " << v;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

TEST(ArrayOperands, FoldedElementLoadsAsSecondOperationSources) { folded_element_sources(false); }
TEST(ArrayOperands, FoldedElementLoadsAsFirstOperationSources) { folded_element_sources(true); }

// int m(int[] a, int i, int v) { return a[i] cond v ? 1 : 0; } and the length against v, with
// the load folded into the compare; a null array raises NullPointerException at the compare.
TEST(ArrayOperands, FoldedElementAndLengthCompared)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    enc_test::Listings listings;
    for (bool length : {false, true}) {
        for (const Kind &k : kinds) {
            if (length && k.kind != 1)
                continue;
            for (int cond : {JMP_EQ, JMP_LT, JMP_GE, JMP_GT}) {
                for (bool constant : {false, true}) {
                    std::string what = std::string(length ? "length" : "element") + " kind " + std::to_string(k.kind) +
                                       " cond " + std::to_string(cond) + (constant ? " against -3" : " against v");
                    SCOPED_TRACE(what);
                    QuadMethod m(3, 5, 3);
                    codeattribute &load = length ? m.quad(1, OPC_ARRAYLENGTH, 0, marked(local(3)), local(0), none())
                                                 : m.quad(1, OPC_IALOAD, k.kind, marked(local(3)), local(0), local(1));
                    may_raise(load);
                    m.quad(1, OPC_ICMP2, cond, none(), marked(local(3, true)), constant ? konst(-3) : local(2), 3);
                    m.edges(1, {2, 3});
                    m.quad(2, OPC_IRETURN, 0, none(), konst(0), none());
                    m.quad(3, OPC_IRETURN, 0, none(), konst(1), none());
                    ASSERT_TRUE(m.install()) << m.given_up;
                    if (k.size == 4) {
                        check_listing(listings, what, [=](const std::string &d) {
                            EXPECT_TRUE(has_instruction(d, "cmp", {"DWORD PTR [", length ? "]," : "*4+0x8]"})) << d;
                        });
                    }
                    for (int32_t i : {0, 4, 6}) {
                        for (int32_t v : {-3, 0, 7, 100000}) {
                            FixtureArray a(7);
                            a.set(k.size, 4, static_cast<uint64_t>(-3));
                            a.set(k.size, 6, 7);
                            int32_t x = length ? 7 : static_cast<int32_t>(a.element(k.size, k.is_signed, i));
                            int32_t y = constant ? -3 : v;
                            bool taken = cond == JMP_EQ ? x == y : cond == JMP_LT ? x < y : cond == JMP_GE ? x >= y : x > y;
                            int32_t result = -1;
                            ASSERT_TRUE(in.invoke(&m.mb, {addr(&a), static_cast<uint32_t>(i), static_cast<uint32_t>(v)},
                                                  &result));
                            EXPECT_EQ(result, taken ? 1 : 0) << x << " vs " << y;
                        }
                    }
                    int32_t result = 0;
                    ASSERT_FALSE(in.invoke(&m.mb, {0u, 0u, 0u}, &result));
                    FakeException *e = pending_exception();
                    ASSERT_NE(e, nullptr);
                    EXPECT_EQ(e->name, "java/lang/NullPointerException");
                    clear_exception();
                }
            }
        }
    }
}

namespace {

// Element type codes of the read-modify-write and raw quadruples with their sizes.
struct Type {
    int code, size;
    bool is_signed;
};
const Type rmw_types[] = {{T_INT, 4, true}, {T_BYTE, 1, true}, {T_SHORT, 2, true}, {T_CHAR, 2, false},
                          {T_LONG, 8, false}};

}  // namespace

// a[i] op= v and a[i] op= imm (151) for int, byte, short, char and long elements: the element
// holds the (narrowed) result, the bytes around it are untouched, the int forms operate on
// memory; a long add or sub carries into the high word.
TEST(ArrayOperands, ReadModifyWriteOfElements)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    enc_test::Listings listings;
    for (const Type &t : rmw_types) {
        for (int op : {OPB_ADD, OPB_SUB, OPB_AND, OPB_OR, OPB_XOR}) {
            for (IndexShape s : shapes) {
                for (bool immediate : {false, true}) {
                    for (int32_t imm : {0, 1, 128, -129, 0x7654, -1}) {
                        if (!immediate && imm != 0)
                            continue;
                        if (s != INDEX_LOCAL && imm != 0x7654 && imm != 0)
                            continue;
                        std::string what = "type " + std::to_string(t.code) + " op " + std::to_string(op) + " shape " +
                                           std::to_string(s) + (immediate ? " imm " + std::to_string(imm) : " reg");
                        SCOPED_TRACE(what);
                        // int m(int[] a, int i, int v | long v): a[index] op= value; return 0
                        QuadMethod m(4, 7, 1);
                        m.minfo.wsid_local = jit_wmem_init(0, FALSE);   // the words of long operands
                        bool absorbs = false;
                        data_unit index = add_index(m, s, 6, &absorbs);
                        data_unit value = immediate ? konst(imm) : t.code == T_LONG ? pair(2) : local(2);
                        std::vector<data_unit> list{local(0), index, value};   // a long value: its pair
                        codeattribute &ca = m.quad_list(1, OPC_MEMOP_ARRAY, op, none(), list);
                        ca.attr |= static_cast<uint32_t>(t.code) << 16;
                        may_raise(ca);
                        if (absorbs)
                            ca.q.quadruple.tag_opc2 |= ABSORBED;
                        m.quad(1, OPC_IRETURN, 0, none(), konst(0), none());
                        ASSERT_TRUE(m.install()) << m.given_up;
                        if (t.code == T_INT && (!immediate || imm == 0x7654)) {
                            check_listing(listings, what, [=](const std::string &d) {
                                EXPECT_TRUE(has_instruction(d, mnemonic(op), {"DWORD PTR [", immediate ? ",0x7654" : ",e"}))
                                    << d;
                            });
                        }
                        for (int32_t i : {2, 5}) {
                            for (uint64_t v : {uint64_t{3}, uint64_t{0xFFFFFFFFull}, ~uint64_t{0}, uint64_t{0x1FFFF0000ull}}) {
                                for (uint64_t before : {uint64_t{0}, uint64_t{0xFFFFFFFFull}, uint64_t{0x7FFFFFFFFFFFFFFFull},
                                                        uint64_t{0x8000000080000000ull}}) {
                                    FixtureArray a(30), reference(30);
                                    int at = index_of(s, i);
                                    a.set(t.size, at, before);
                                    reference.set(t.size, at, before);
                                    uint64_t operand = immediate ? static_cast<uint64_t>(static_cast<int64_t>(imm)) : v;
                                    uint64_t after;
                                    switch (op) {
                                    case OPB_ADD: after = before + operand; break;
                                    case OPB_SUB: after = before - operand; break;
                                    case OPB_AND: after = before & operand; break;
                                    case OPB_OR: after = before | operand; break;
                                    default: after = before ^ operand; break;
                                    }
                                    reference.set(t.size, at, after);
                                    int32_t result = -1;
                                    // a long value: local 2 its high word, local 3 its low word
                                    std::vector<uint32_t> args{addr(&a), static_cast<uint32_t>(i),
                                                               t.code == T_LONG ? static_cast<uint32_t>(v >> 32)
                                                                                : static_cast<uint32_t>(v),
                                                               static_cast<uint32_t>(v)};
                                    ASSERT_TRUE(in.invoke(&m.mb, args, &result));
                                    EXPECT_EQ(std::memcmp(&a, &reference, sizeof a), 0)
                                        << std::hex << "before " << before << " operand " << operand << " element "
                                        << a.element(t.size, false, at) << " want " << reference.element(t.size, false, at);
                                    if (immediate)
                                        break;
                                }
                                if (immediate)
                                    break;
                            }
                        }
                    }
                }
            }
        }
    }
    // A null array: the update faults (also an identity that changes nothing).
    for (int32_t imm : {5, 0}) {
        QuadMethod m(3, 5, 1);
        codeattribute &ca = m.quad_list(1, OPC_MEMOP_ARRAY, OPB_ADD, none(), {local(0), local(1), konst(imm)});
        ca.attr |= static_cast<uint32_t>(T_INT) << 16;
        may_raise(ca);
        m.quad(1, OPC_IRETURN, 0, none(), konst(0), none());
        ASSERT_TRUE(m.install()) << m.given_up;
        int32_t result = 0;
        ASSERT_FALSE(in.invoke(&m.mb, {0u, 1u, 0u}, &result));
        FakeException *e = pending_exception();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, "java/lang/NullPointerException");
        clear_exception();
    }
}

// One check of i+lofs .. i+uofs against the length (142): the method answers i afterwards (the
// index keeps its value), or ArrayIndexOutOfBoundsException reports the first failing test's
// index, as a brute-force walk over the range decides.
TEST(ArrayOperands, RangeChecks)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const std::pair<int, int> ranges[] = {{0, 0}, {2, 2}, {-1, 2}, {0, 1}, {-3, 0}, {-128, 127}};
    const int32_t indexes[] = {-200, -4, -1, 0, 1, 2, 3, 5, 6, 9, 130, INT32_MAX, INT32_MAX - 1, INT32_MIN};
    for (auto [lofs, uofs] : ranges) {
        for (bool constant_length : {false, true}) {
            for (bool constant_index : {false, true}) {
                for (int32_t ci : constant_index ? std::vector<int32_t>{-1, 0, 3, 6, 200} : std::vector<int32_t>{0}) {
                    for (int32_t cl : constant_length ? std::vector<int32_t>{0, 1, 7} : std::vector<int32_t>{0}) {
                        if (constant_length && constant_index && ci == 200)
                            continue;
                        SCOPED_TRACE("range " + std::to_string(lofs) + ".." + std::to_string(uofs) +
                                     (constant_length ? " length " + std::to_string(cl) : " length reg") +
                                     (constant_index ? " index " + std::to_string(ci) : " index reg"));
                        // int m(int i, int n) { check i+lofs..i+uofs against n; return i; }
                        QuadMethod m(2, 3, 1);
                        codeattribute &ca = m.quad(1, OPC_SIZECHECK_RANGE, 0, none(),
                                                   constant_index ? konst(ci) : local(0),
                                                   constant_length ? konst(cl) : local(1));
                        ca.e.ext_attr = static_cast<uint8_t>(lofs) | static_cast<uint32_t>(static_cast<uint8_t>(uofs)) << 8;
                        may_raise(ca);
                        m.quad(1, OPC_IRETURN, 0, none(), local(0), none());
                        ASSERT_TRUE(m.install()) << m.given_up;
                        for (int32_t i : constant_index ? std::vector<int32_t>{ci} : std::vector<int32_t>(std::begin(indexes), std::end(indexes))) {
                            for (int32_t n : constant_length ? std::vector<int32_t>{cl} : std::vector<int32_t>{0, 1, 3, 7, 200}) {
                                int64_t bad = INT64_MIN;
                                for (int64_t k = static_cast<int64_t>(i) + lofs; k <= static_cast<int64_t>(i) + uofs; k++)
                                    if (k < 0 || k >= n)
                                        bad = k;
                                int32_t result = 0;
                                bool ok = in.invoke(&m.mb, {static_cast<uint32_t>(i), static_cast<uint32_t>(n)}, &result);
                                EXPECT_EQ(ok, bad == INT64_MIN) << "i " << i << " n " << n;
                                if (ok) {
                                    EXPECT_EQ(result, i);
                                    continue;
                                }
                                FakeException *e = pending_exception();
                                ASSERT_NE(e, nullptr);
                                EXPECT_EQ(e->name, "java/lang/ArrayIndexOutOfBoundsException");
                                EXPECT_NE(e->detail.find("out of bounds for length " + std::to_string(n)), std::string::npos)
                                    << e->detail;
                                clear_exception();
                            }
                        }
                    }
                }
            }
        }
    }
}

// Raw typed loads and stores (113, 114) through an element address (110): p = &a[i];
// b-element p[2] is read and stored to p[j] as raw accesses, for every width; lea forms the
// address.
TEST(ArrayOperands, ElementAddressAndRawAccesses)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const Type types[] = {{T_INT, 4, true}, {T_BYTE, 1, true}, {T_SHORT, 2, true}, {T_CHAR, 2, false},
                          {T_CLASS, 4, false}, {T_LONG, 8, false}};
    enc_test::Listings listings;
    for (const Type &t : types) {
        for (bool constant_j : {false, true}) {
            std::string what = "type " + std::to_string(t.code) + (constant_j ? " constant j" : " j local");
            SCOPED_TRACE(what);
            // int m(T[] a, int i, int j) { T *p = &a[i]; T x = p[2]; p[j] = x; return (int) x; }
            QuadMethod m(3, 8, 1);
            m.minfo.wsid_local = jit_wmem_init(0, FALSE);   // the words of long operands
            codeattribute &ea = m.quad(1, 110, 0, local(3), local(0), local(1));
            ea.attr |= static_cast<uint32_t>(t.code) << 16;
            data_unit x = t.code == T_LONG ? pair(4) : local(4);
            codeattribute &ld = m.quad(1, OPC_EALOAD, 0, x, local(3), none());
            ld.attr |= static_cast<uint32_t>(t.code) << 16;
            ld.u.h.idx2 = 2;
            std::vector<data_unit> list{local(3), constant_j ? konst(-1) : local(2), x};   // a long value: its pair
            codeattribute &st = m.quad_list(1, OPC_EASTORE, 0, none(), list);
            st.attr |= static_cast<uint32_t>(t.code) << 16;
            m.quad(1, OPC_IRETURN, 0, none(), t.code == T_LONG ? local(5) : local(4), none());
            ASSERT_TRUE(m.install()) << m.given_up;
            int scale = t.size;
            check_listing(listings, what, [=](const std::string &d) {
                EXPECT_TRUE(has_instruction(d, "lea", {"*" + std::to_string(scale) + "+0x8]"})) << d;
            });
            for (int32_t i : {0, 3, 10}) {
                for (int32_t j : {-1, 0, 4}) {
                    if (constant_j && j != -1)
                        continue;
                    FixtureArray a(20), reference(20);
                    uint64_t x_value = reference.element(t.size, false, i + 2);
                    reference.set(t.size, i + j, x_value);
                    int32_t result = 0;
                    ASSERT_TRUE(in.invoke(&m.mb, {addr(&a), static_cast<uint32_t>(i), static_cast<uint32_t>(j)}, &result));
                    EXPECT_EQ(std::memcmp(&a, &reference, sizeof a), 0) << i << " " << j;
                    int32_t want = static_cast<int32_t>(t.size == 8 ? x_value : reference.element(t.size, t.is_signed, i + 2));
                    EXPECT_EQ(result, want) << i << " " << j;
                }
            }
        }
    }
}

// Element loads and stores whose index is an absorbed add or subtract of a constant: the add
// emits nothing and the element at i+3 (i-2) is read and written.
TEST(ArrayOperands, AbsorbedIndexOfLoadsAndStores)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    enc_test::Listings listings;
    for (const Kind &k : kinds) {
        for (IndexShape s : {INDEX_PLUS_3, INDEX_MINUS_2}) {
            std::string what = "kind " + std::to_string(k.kind) + " shape " + std::to_string(s);
            SCOPED_TRACE(what);
            // int m(int[] a, int i, int v) { int x = a[i+c]; a[i+c] = v; return x; }
            QuadMethod m(3, 7, 1);
            bool absorbs = false;
            data_unit index = add_index(m, s, 5, &absorbs);
            codeattribute &ld = m.quad(1, OPC_IALOAD, k.kind, local(3), local(0), index);
            ld.q.quadruple.tag_opc2 |= ABSORBED;
            may_raise(ld);
            codeattribute &st = m.quad_list(1, OPC_IASTORE, k.kind, none(), {local(0), index, local(2)});
            st.q.quadruple.tag_opc2 |= ABSORBED;
            may_raise(st);
            m.quad(1, OPC_IRETURN, 0, none(), local(3), none());
            ASSERT_TRUE(m.install()) << m.given_up;
            // the element at [a + i*size + 8 + c*size]: the add is in the displacement
            int disp = 8 + (s == INDEX_PLUS_3 ? 3 : -2) * k.size;
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "*%d+0x%x]", k.size, disp);
            std::string want_disp = buffer;
            int size = k.size;
            check_listing(listings, what, [=](const std::string &d) {
                bool found = d.find(want_disp) != std::string::npos;
                if (disp == 0)   // a zero displacement may be left out
                    found = found || d.find("*" + std::to_string(size) + "]") != std::string::npos;
                EXPECT_TRUE(found) << want_disp << "\n" << d;
            });
            for (int32_t i : {2, 4, 9}) {
                FixtureArray a(20), reference(20);
                int at = index_of(s, i);
                int32_t want = static_cast<int32_t>(reference.element(k.size, k.is_signed, at));
                reference.set(k.size, at, 0x13579BDFu);
                int32_t result = 0;
                ASSERT_TRUE(in.invoke(&m.mb, {addr(&a), static_cast<uint32_t>(i), 0x13579BDFu}, &result));
                EXPECT_EQ(result, want);
                EXPECT_EQ(std::memcmp(&a, &reference, sizeof a), 0) << i;
            }
        }
    }
}
