// Field and static access of driver-emitted methods, called by the interpreter's invoker: the
// words they write and read in a fixture object and a fixture static (every field takes a
// 32-bit word whatever its declared width), null objects, and the sites of fields settled at
// their first execution, whose bytes are read before and after, also with two threads
// reaching one site at once.
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

#include "jit_resolve.h"
#include "quad_method.h"

extern bool_t (*lumora_ResolveClassConstantFromClass2)(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned mask,
                                                        bool_t init);

using namespace qm_test;

namespace {

constexpr int FIELD_CP_INDEX = 3;
constexpr uint32_t CANARY = 0xA5A5A5A5u;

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

data_unit pair(int i)
{
    data_unit u = local(i);
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_LONG << 4));
    return u;
}

// A quadruple that may raise (a null object faults on its access).
void may_raise(codeattribute &ca) { ca.q.quadruple.tag_opc &= static_cast<uint16_t>(~TAG_OPC_EXCEPTION_FREE); }

enum Shape { IN_REGISTER, IN_MEMORY, IMMEDIATE };
const char *shape_name(Shape s) { return s == IN_REGISTER ? "register" : s == IN_MEMORY ? "memory" : "immediate"; }

// int m(Object o, int v) { o.f = <v in its shape>; return o.f; } or the same with a static f.
std::unique_ptr<QuadMethod> put_then_get(FieldBlock *fb, bool is_static, Shape shape, int32_t imm)
{
    auto m = std::make_unique<QuadMethod>(2, 4, 1);
    data_unit value = local(1);
    if (shape == IN_REGISTER) {
        m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(1), konst(0));   // the value in a register
        m->quad(1, OPC_IOP2, OPB_OR, local(2), local(2), local(2));
        value = local(2);
    } else if (shape == IMMEDIATE) {
        value = konst(imm);
    }
    codeattribute &put = is_static ? m->quad(1, OPC_IPUTSTATIC, 0, none(), value, none())
                                   : m->quad(1, OPC_IPUTFIELD, 0, none(), local(0), value);
    put.u2.fb = fb;
    codeattribute &get = is_static ? m->quad(1, OPC_IGETSTATIC, 0, local(3), none(), none())
                                   : m->quad(1, OPC_IGETFIELD, 0, local(3), local(0), none());
    get.u2.fb = fb;
    if (!is_static) {
        may_raise(put);
        may_raise(get);
    }
    m->quad(1, OPC_IRETURN, 0, none(), local(3), none());
    return m;
}

}  // namespace

// Every field width in every shape of the stored value, into a field near the object's start
// (8-bit displacement) and one far into it (32-bit displacement), and into a static: the
// field's word holds the value, the words around it are untouched, and the load gives it back.
TEST(Fields, WordsOfEveryWidthInRegisterMemoryAndImmediateShapes)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static uint32_t statics[3];
    struct Width {
        const char *name;
        int32_t value;
    };
    FixtureObject other;
    const Width widths[] = {
        {"byte", -128}, {"byte", 127}, {"char", 0xFFFF}, {"short", -32768}, {"short", 32767}, {"int", 12345},
        {"int", -65535}, {"boolean", 1}, {"boolean", 0}, {"reference", 0},
    };
    const int32_t big[] = {INT_MIN, INT_MAX, static_cast<int32_t>(reinterpret_cast<uintptr_t>(&other))};
    for (bool is_static : {false, true}) {
        for (uint32_t offset : {0u, 4u, 200u}) {
            if (is_static && offset != 0)
                continue;
            for (Shape shape : {IN_REGISTER, IN_MEMORY, IMMEDIATE}) {
                std::vector<Width> cases(std::begin(widths), std::end(widths));
                if (shape != IMMEDIATE)
                    for (int32_t v : big)
                        cases.push_back({"int or reference", v});
                for (const Width &w : cases) {
                    SCOPED_TRACE(std::string(is_static ? "static " : "field ") + w.name + " at " +
                                 std::to_string(offset) + " in " + shape_name(shape) + ": " + std::to_string(w.value));
                    FieldBlock fb{};
                    fb.access = is_static ? ACC_STATIC : 0;
                    if (is_static) {
                        statics[0] = statics[2] = CANARY;
                        statics[1] = CANARY;
                        fb.nonshared_static = &statics[1];
                    } else {
                        fb.offset = offset;
                    }
                    std::unique_ptr<QuadMethod> m = put_then_get(&fb, is_static, shape, w.value);
                    ASSERT_TRUE(m->install()) << m->given_up;
                    FixtureObject o;
                    int32_t result = 0;
                    ASSERT_TRUE(in.invoke(&m->mb,
                                          {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&o)),
                                           static_cast<uint32_t>(w.value)},
                                          &result));
                    EXPECT_EQ(result, w.value);
                    if (is_static) {
                        EXPECT_EQ(statics[1], static_cast<uint32_t>(w.value));
                        EXPECT_EQ(statics[0], CANARY);
                        EXPECT_EQ(statics[2], CANARY);
                    } else {
                        for (uint32_t i = 0; i < 64; i++)
                            EXPECT_EQ(o.words[i], i == offset / 4 ? static_cast<uint32_t>(w.value) : CANARY) << i;
                        EXPECT_EQ(o.lockword, 0u);
                    }
                }
            }
        }
    }
}

// A long field copied to another through a long local: both words, each in its place.
TEST(Fields, LongWordsCopiedBetweenFields)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    FieldBlock from{}, to{};
    from.offset = 8;
    to.offset = 120;
    auto m = std::make_unique<QuadMethod>(1, 4, 1);
    m->minfo.wsid_local = jit_wmem_init(0, FALSE);   // the word copies of the long operands
    codeattribute &get = m->quad(1, OPC_LGETFIELD, 0, pair(1), local(0), none());
    get.u2.fb = &from;
    codeattribute &put = m->quad(1, OPC_LPUTFIELD, 0, none(), local(0), pair(1));
    put.u2.fb = &to;
    m->quad(1, OPC_IRETURN, 0, none(), konst(0), none());
    ASSERT_TRUE(m->install()) << m->given_up;
    for (uint64_t v : {0x0123456789ABCDEFull, 0xFFFFFFFF00000000ull, 0x80000000FFFFFFFFull}) {
        FixtureObject o;
        o.words[2] = static_cast<uint32_t>(v);
        o.words[3] = static_cast<uint32_t>(v >> 32);
        int32_t result = -1;
        ASSERT_TRUE(in.invoke(&m->mb, {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&o))}, &result));
        EXPECT_EQ(o.words[30], static_cast<uint32_t>(v));
        EXPECT_EQ(o.words[31], static_cast<uint32_t>(v >> 32));
        EXPECT_EQ(o.words[29], CANARY);
        EXPECT_EQ(o.words[32], CANARY);
    }
}

// A null object: the access faults and raises NullPointerException, for loads and stores; a
// quadruple whose object is the null constant throws without an access.
TEST(Fields, NullObjectRaisesNullPointerException)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    FieldBlock fb{};
    fb.offset = 12;
    for (int opc : {OPC_IGETFIELD, OPC_IPUTFIELD}) {
        for (bool constant : {false, true}) {
            SCOPED_TRACE(std::to_string(opc) + (constant ? " null constant" : " null argument"));
            auto m = std::make_unique<QuadMethod>(1, 3, 1);
            data_unit object = constant ? konst(0) : local(0);
            codeattribute &ca = opc == OPC_IGETFIELD ? m->quad(1, opc, 0, local(1), object, none())
                                                     : m->quad(1, opc, 0, none(), object, konst(7));
            ca.u2.fb = &fb;
            may_raise(ca);
            m->quad(1, OPC_IRETURN, 0, none(), konst(1), none());
            ASSERT_TRUE(m->install()) << m->given_up;
            int32_t result = 0;
            ASSERT_FALSE(in.invoke(&m->mb, {0u}, &result));
            FakeException *e = pending_exception();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->name, "java/lang/NullPointerException");
            clear_exception();
        }
    }
}

namespace {

std::atomic<int> resolutions;
FieldBlock *resolvable_field;
std::atomic<int> waiting_for;   // resolutions that wait until this many have begun

bool_t count_resolution(ClassClass *cb, unsigned idx, ExecEnv *, unsigned, bool_t)
{
    int n = ++resolutions;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (n < waiting_for.load() && resolutions.load() < waiting_for.load() &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    cb->constantpool[idx].fb = resolvable_field;
    cb->constantpool[0].type[idx] = CONSTANT_Fieldref | CONSTANT_POOL_ENTRY_RESOLVED;
    return TRUE;
}

// The call of the method's first field site: E8 to a stub that begins with push eax; push ecx.
uint8_t *first_site(uint8_t *start, uint8_t *end)
{
    for (uint8_t *p = start; p + 5 <= end; p++) {
        if (p[0] != 0xE8)
            continue;
        int32_t rel;
        std::memcpy(&rel, p + 1, 4);
        uint8_t *target = p + 5 + rel;
        if (target > p && target + 2 <= end && target[0] == 0x50 && target[1] == 0x51)
            return p;
    }
    return nullptr;
}

// int m(Object o, int v) { o.f += v; return o.f; } through constant-pool entry 3, not resolved
// when compiled: a getfield site, a putfield site, a second getfield site.
std::unique_ptr<QuadMethod> unresolved_method()
{
    auto m = std::make_unique<QuadMethod>(2, 4, 1);
    m->minfo.wsid = jit_wmem_init(0, FALSE);
    m->cp_types[FIELD_CP_INDEX] = CONSTANT_Fieldref;
    for (int opc : {OPC_IGETFIELD, OPC_IPUTFIELD, OPC_IGETFIELD}) {
        codeattribute &ca = opc == OPC_IGETFIELD ? m->quad(1, opc, 0, local(2), local(0), none())
                                                 : m->quad(1, opc, 0, none(), local(0), local(2));
        ca.attr |= CATTR_UNRESOLVED;
        ca.e.ext_attr = FIELD_CP_INDEX;
        may_raise(ca);
        if (opc == OPC_IGETFIELD && &ca == m->code[1].front().get())
            m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(2), local(1));
    }
    m->quad(1, OPC_IRETURN, 0, none(), local(2), none());
    return m;
}

}  // namespace

// A field settled at its first execution: the site (call rel32 and one filler byte) runs once
// through the resolver and is then mov r, [object + offset + 8] (8B, ModRM with a 32-bit
// displacement); later calls do not resolve again and every call gives the right sum.
TEST(Fields, UnresolvedSiteIsPatchedIntoTheDirectAccessOnce)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    FieldBlock fb{};
    fb.signature = const_cast<char *>("I");
    fb.offset = 36;
    resolvable_field = &fb;
    std::unique_ptr<QuadMethod> m = unresolved_method();
    ASSERT_TRUE(m->install()) << m->given_up;
    uint8_t *site = first_site(gen_last_emitted.code_start, gen_last_emitted.code_end);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site[5], 0x90) << "one filler byte: as long as the 6-byte load";
    auto saved = lumora_ResolveClassConstantFromClass2;
    lumora_ResolveClassConstantFromClass2 = count_resolution;
    resolutions = 0;
    waiting_for = 0;
    FixtureObject o;
    o.words[9] = 100;
    int32_t expect = 100;
    for (int32_t v : {5, -7, 1000}) {
        int32_t result = 0;
        ASSERT_TRUE(in.invoke(&m->mb, {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&o)),
                                       static_cast<uint32_t>(v)},
                              &result));
        expect += v;
        EXPECT_EQ(result, expect);
        EXPECT_EQ(o.words[9], static_cast<uint32_t>(expect));
        EXPECT_EQ(site[0], 0x8B) << "mov r32, r/m32";
        EXPECT_EQ(site[1] & 0xC0, 0x80) << "a 32-bit displacement";
        int32_t disp;
        std::memcpy(&disp, site + 2, 4);
        EXPECT_EQ(disp, 36 + 8);
    }
    EXPECT_EQ(resolutions.load(), 1) << "the entry is resolved once, at the first site";
    EXPECT_EQ(first_site(gen_last_emitted.code_start, gen_last_emitted.code_end), nullptr)
        << "all three sites are patched";
    lumora_ResolveClassConstantFromClass2 = saved;
}

// Eight-byte fields settled at their first execution, read into a local and written back into
// another field: a double (moved as its two words) and a long, each site rewritten into both
// of its word moves.
TEST(Fields, UnresolvedEightByteSitesMoveBothWords)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    struct Case {
        const char *sig;
        int get, put;
        uint16_t local_type;
    };
    for (const Case &c : {Case{"D", OPC_DGETFIELD, OPC_DPUTFIELD, TP_DOUBLE}, Case{"J", OPC_LGETFIELD, OPC_LPUTFIELD, TP_LONG}}) {
        SCOPED_TRACE(c.sig);
        FieldBlock fb{};
        fb.signature = const_cast<char *>(c.sig);
        fb.offset = 16;
        resolvable_field = &fb;
        auto m = std::make_unique<QuadMethod>(1, 4, 1);
        m->minfo.wsid = jit_wmem_init(0, FALSE);
        m->minfo.wsid_local = jit_wmem_init(0, FALSE);
        m->cp_types[FIELD_CP_INDEX] = CONSTANT_Fieldref;
        data_unit value = local(1);
        value.unit.tag = static_cast<uint16_t>(MC_LOCAL | (c.local_type << 4));
        codeattribute &get = m->quad(1, c.get, 0, value, local(0), none());
        codeattribute &put = m->quad(1, c.put, 0, none(), local(0), value);
        for (codeattribute *ca : {&get, &put}) {
            ca->attr |= CATTR_UNRESOLVED;
            ca->e.ext_attr = FIELD_CP_INDEX;
            may_raise(*ca);
        }
        // The put goes to the same field: shifted by the words the test moves in between.
        m->quad(1, OPC_IRETURN, 0, none(), konst(0), none());
        ASSERT_TRUE(m->install()) << m->given_up;
        auto saved = lumora_ResolveClassConstantFromClass2;
        lumora_ResolveClassConstantFromClass2 = count_resolution;
        resolutions = 0;
        waiting_for = 0;
        for (uint64_t v : {0x400921FB54442D18ull, 0xFFF0000000000001ull, 0x0000000100000002ull}) {
            FixtureObject o;
            o.words[4] = static_cast<uint32_t>(v);
            o.words[5] = static_cast<uint32_t>(v >> 32);
            int32_t result = -1;
            ASSERT_TRUE(in.invoke(&m->mb, {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&o))}, &result));
            EXPECT_EQ(o.words[4], static_cast<uint32_t>(v));
            EXPECT_EQ(o.words[5], static_cast<uint32_t>(v >> 32));
            EXPECT_EQ(o.words[3], CANARY);
            EXPECT_EQ(o.words[6], CANARY);
        }
        EXPECT_EQ(resolutions.load(), 1);
        EXPECT_EQ(first_site(gen_last_emitted.code_start, gen_last_emitted.code_end), nullptr);
        lumora_ResolveClassConstantFromClass2 = saved;
    }
}

// Two threads reach the unresolved sites at once (both resolutions begin before either ends):
// each gets its right result, and the sites end as the direct accesses.
TEST(Fields, TwoThreadsAtOneUnresolvedSite)
{
    rt_setup();
    FieldBlock fb{};
    fb.signature = const_cast<char *>("I");
    fb.offset = 0;
    resolvable_field = &fb;
    std::unique_ptr<QuadMethod> m = unresolved_method();
    ASSERT_TRUE(m->install()) << m->given_up;
    uint8_t *site = first_site(gen_last_emitted.code_start, gen_last_emitted.code_end);
    ASSERT_NE(site, nullptr);
    auto saved = lumora_ResolveClassConstantFromClass2;
    lumora_ResolveClassConstantFromClass2 = count_resolution;
    resolutions = 0;
    waiting_for = 2;
    struct Work {
        MethodBlock *mb;
        FixtureObject o;
        int32_t v;
        int32_t result = 0;
        bool ok = false;
    };
    Work work[2] = {{&m->mb, {}, 3}, {&m->mb, {}, 40}};
    work[0].o.words[0] = 10;
    work[1].o.words[0] = 20;
    std::vector<std::thread> threads;
    for (Work &w : work)
        threads.emplace_back([&w] {
            ExecEnv *ee = rt_setup();
            Interp in(ee);
            w.ok = in.invoke(w.mb, {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&w.o)),
                                    static_cast<uint32_t>(w.v)},
                             &w.result);
        });
    for (std::thread &t : threads)
        t.join();
    for (Work &w : work) {
        EXPECT_TRUE(w.ok);
        EXPECT_EQ(w.result, static_cast<int32_t>(w.o.words[0]));
    }
    EXPECT_EQ(work[0].result, 13);
    EXPECT_EQ(work[1].result, 60);
    EXPECT_EQ(resolutions.load(), 2) << "both threads were inside the resolution together";
    EXPECT_EQ(site[0], 0x8B);
    int32_t disp;
    std::memcpy(&disp, site + 2, 4);
    EXPECT_EQ(disp, 8);
    lumora_ResolveClassConstantFromClass2 = saved;
}

// o.f op= value (read-modify-write 149) on a field not resolved when compiled: a load site and a
// store site around the operation, both settled at their first execution; every width (a narrow
// field's word holds its narrowed value), a long carrying into its high word, the value a local
// or an immediate; the words around the field stay untouched; a null object raises
// NullPointerException.
TEST(Fields, UnresolvedReadModifyWrite)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    struct Type {
        int code;
        const char *sig;
    };
    auto narrow = [](int code, uint64_t v) -> uint64_t {
        switch (code) {
        case T_CHAR: return static_cast<uint32_t>(static_cast<uint16_t>(v));
        case T_BYTE: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)));
        case T_SHORT: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)));
        case T_INT: return static_cast<uint32_t>(v);
        }
        return v;
    };
    for (Type t : {Type{T_INT, "I"}, Type{T_BYTE, "B"}, Type{T_CHAR, "C"}, Type{T_SHORT, "S"}, Type{T_LONG, "J"}}) {
        for (int op : {OPB_ADD, OPB_SUB, OPB_AND, OPB_OR, OPB_XOR}) {
            for (bool immediate : {false, true}) {
                SCOPED_TRACE(std::string(t.sig) + " op " + std::to_string(op) + (immediate ? " immediate" : " local"));
                FieldBlock fb{};
                fb.signature = const_cast<char *>(t.sig);
                fb.offset = 16;
                resolvable_field = &fb;
                // int m(Object o, long-or-int v) { o.f op= v (or -32767); return 0; }
                auto m = std::make_unique<QuadMethod>(3, 4, 1);
                m->minfo.wsid = jit_wmem_init(0, FALSE);
                m->minfo.wsid_local = jit_wmem_init(0, FALSE);
                m->cp_types[FIELD_CP_INDEX] = CONSTANT_Fieldref;
                data_unit value = immediate ? konst(-32767) : t.code == T_LONG ? pair(1) : local(1);
                codeattribute &ca = m->quad(1, OPC_MEMOP_FIELD, op, none(), local(0), value);
                ca.attr |= CATTR_UNRESOLVED | static_cast<uint32_t>(t.code) << 16;
                ca.e.ext_attr = FIELD_CP_INDEX;
                may_raise(ca);
                m->quad(1, OPC_IRETURN, 0, none(), konst(0), none());
                ASSERT_TRUE(m->install()) << m->given_up;
                auto saved = lumora_ResolveClassConstantFromClass2;
                lumora_ResolveClassConstantFromClass2 = count_resolution;
                resolutions = 0;
                waiting_for = 0;
                int32_t result = -1;
                ASSERT_FALSE(in.invoke(&m->mb, {0u, 1u, 2u}, &result));
                FakeException *e = pending_exception();
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->name, "java/lang/NullPointerException");
                clear_exception();
                for (uint64_t f : {uint64_t{0}, uint64_t{0xFFFFFFFFull}, uint64_t{0x7FFFFFFFFFFFFFFFull},
                                   uint64_t{0x80000000000000FFull}}) {
                    for (uint64_t v : {uint64_t{1}, uint64_t{0xFFFFFFFFFFFFFFFFull}, uint64_t{0x00000001FFFF8000ull}}) {
                        FixtureObject o;
                        uint64_t before = narrow(t.code, f);
                        o.words[4] = static_cast<uint32_t>(before);
                        if (t.code == T_LONG)
                            o.words[5] = static_cast<uint32_t>(before >> 32);
                        uint64_t operand = immediate ? static_cast<uint64_t>(int64_t{-32767}) : t.code == T_LONG ? v : static_cast<uint32_t>(v);
                        uint64_t after = op == OPB_ADD ? before + operand : op == OPB_SUB ? before - operand
                                         : op == OPB_AND ? before & operand : op == OPB_OR ? before | operand
                                                                            : before ^ operand;
                        after = narrow(t.code, after);
                        // a long value: local 1 its high word, local 2 its low word
                        std::vector<uint32_t> args{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&o)),
                                                   t.code == T_LONG ? static_cast<uint32_t>(v >> 32) : static_cast<uint32_t>(v),
                                                   static_cast<uint32_t>(v)};
                        ASSERT_TRUE(in.invoke(&m->mb, args, &result));
                        EXPECT_EQ(o.words[4], static_cast<uint32_t>(after)) << std::hex << before << " " << operand;
                        EXPECT_EQ(o.words[5], t.code == T_LONG ? static_cast<uint32_t>(after >> 32) : CANARY);
                        EXPECT_EQ(o.words[3], CANARY);
                        EXPECT_EQ(o.words[6], CANARY);
                    }
                }
                EXPECT_EQ(resolutions.load(), 1) << "the entry is resolved once, at the first site";
                EXPECT_EQ(first_site(gen_last_emitted.code_start, gen_last_emitted.code_end), nullptr);
                lumora_ResolveClassConstantFromClass2 = saved;
            }
        }
    }
}
