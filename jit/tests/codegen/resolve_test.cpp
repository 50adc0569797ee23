// Resolution sites of driver-emitted methods, called by the interpreter's invoker: a call whose
// target is resolved when it first runs, and the check that a callee's class is initialized.
// The bytes of each site are read before and after its first execution.
#include <cstdint>
#include <vector>

#include "jit_resolve.h"
#include "quad_method.h"

extern void (*lumora_ExecuteStaticInitializers)(ClassClass *cb);

using namespace qm_test;

namespace {

constexpr int CALL_CP_INDEX = 3;

data_unit argument(int word)
{
    data_unit u{};
    u.unit.tag = static_cast<uint16_t>(MC_ARGUMENT | (TP_INT << 4));
    u.unit.d.data_pair.first = static_cast<uint8_t>(word);
    u.unit.d.data_pair.second = static_cast<uint8_t>(word);
    return u;
}

// int callee(int x) { return 3 * x + 1; }
std::unique_ptr<QuadMethod> callee_method()
{
    auto m = std::make_unique<QuadMethod>(1, 2, 1);
    m->name = "callee";
    m->mb.member.name = const_cast<char *>(m->name.c_str());
    m->quad(1, OPC_IOP2, OPB_MUL, local(1), local(0), konst(3));
    m->quad(1, OPC_IOP2, OPB_ADD, local(1), local(1), konst(1));
    m->quad(1, OPC_IRETURN, 0, none(), local(1), none());
    return m;
}

// int caller(int x) { [class check of `checked`;] return callee(x + 5) - 2; } with the call
// through constant-pool entry 3 of the caller's class; `unresolved`: the call's target was not
// known when the caller was compiled.
std::unique_ptr<QuadMethod> caller_method(MethodBlock *callee, bool unresolved, ClassClass *checked)
{
    auto m = std::make_unique<QuadMethod>(1, 3, 1);
    m->minfo.wsid = jit_wmem_init(0, FALSE);   // the records of its sites
    m->cp_types[CALL_CP_INDEX] = CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED;
    m->cp[CALL_CP_INDEX].mb = callee;
    if (checked != nullptr)
        m->quad(1, OPC_CLSINIT, 0, none(), none(), none()).q.quadruple.imm.ptr = checked;
    m->quad(1, OPC_IOP2, OPB_ADD, local(1), local(0), konst(5));
    m->quad(1, OPC_IARGCOPY, 0, argument(0), local(1), none());
    codeattribute &call = m->quad(1, OPC_IINVOKE, CALL_CP_INDEX, local(2), none(), none());
    call.attr |= 1u << 16;   // a static call
    if (unresolved)
        call.attr |= CATTR_UNRESOLVED;
    else
        call.q.quadruple.imm.ptr = callee;
    call.u.h.idx2 = 1;   // one argument word
    m->quad(1, OPC_IOP2, OPB_SUB, local(2), local(2), konst(2));
    m->quad(1, OPC_IRETURN, 0, none(), local(2), none());
    return m;
}

// The sites of a method's code: `call rel32` into the method's own code at a stub, which
// begins with push eax (50) push ecx (51).
std::vector<uint8_t *> sites_of(uint8_t *start, uint8_t *end)
{
    std::vector<uint8_t *> sites;
    for (uint8_t *p = start; p + 5 <= end; p++) {
        if (p[0] != 0xE8)
            continue;
        int32_t rel;
        std::memcpy(&rel, p + 1, 4);
        uint8_t *target = p + 5 + rel;
        if (target >= start && target + 2 <= end && target > p && target[0] == 0x50 && target[1] == 0x51)
            sites.push_back(p);
    }
    return sites;
}

int init_calls;
bool init_completes;
void count_init(ClassClass *cb)
{
    init_calls++;
    if (init_completes)
        cb->mirrored_data.mirrored_state |= MIRRORED_INITIALIZED;
}

bool_t no_such_method(ClassClass *, unsigned, ExecEnv *ee, unsigned, bool_t)
{
    lumora_SignalError(ee, "java/lang/NoSuchMethodError", "'int C.callee(int)'");
    return FALSE;
}

}  // namespace

// A call whose target is resolved at its first execution: the site (call rel32 and one filler
// byte) becomes call [entry word of the target] (FF 15 disp32) and every call returns the
// callee's result; an entry that does not resolve leaves the site as it is and raises the
// resolution's error at the call, every time.
TEST(Resolve, CallSiteIsPatchedToADirectCallAtItsFirstExecution)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    std::unique_ptr<QuadMethod> callee = callee_method();
    ASSERT_TRUE(callee->install()) << callee->given_up;
    callee->clazz.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;

    for (bool resolvable : {true, false}) {
        SCOPED_TRACE(resolvable ? "resolvable" : "not resolvable");
        std::unique_ptr<QuadMethod> caller = caller_method(&callee->mb, true, nullptr);
        ASSERT_TRUE(caller->install()) << caller->given_up;
        if (!resolvable)
            caller->cp_types[CALL_CP_INDEX] = CONSTANT_Methodref;   // not resolved: the VM is asked
        auto saved_resolve = lumora_ResolveClassConstantFromClass2;
        std::vector<uint8_t *> sites = sites_of(gen_last_emitted.code_start, gen_last_emitted.code_end);
        ASSERT_EQ(sites.size(), 1u);
        uint8_t *site = sites[0];
        EXPECT_EQ(site[5], 0x90) << "one filler byte: the site is as long as call [disp32]";

        lumora_ResolveClassConstantFromClass2 = no_such_method;
        for (int32_t x : {0, 7, -12, 1000, INT_MAX}) {
            int32_t result = 0;
            bool_t ok = in.invoke(&caller->mb, {static_cast<uint32_t>(x)}, &result);
            if (resolvable) {
                ASSERT_TRUE(ok);
                EXPECT_EQ(result, wrap_add(wrap_add(wrap_mul(wrap_add(x, 5), 3), 1), -2)) << x;
                uint8_t expected[6] = {0xFF, 0x15};
                uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&callee->mb.xe.jit_data.CompiledCode));
                std::memcpy(expected + 2, &word, 4);
                EXPECT_EQ(std::memcmp(site, expected, 6), 0) << "call [entry word of the target]";
            } else {
                ASSERT_FALSE(ok);
                FakeException *e = pending_exception();
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->name, "java/lang/NoSuchMethodError");
                EXPECT_EQ(e->detail, "'int C.callee(int)'");
                clear_exception();
                EXPECT_EQ(site[0], 0xE8) << "an unresolved site stays a call of its stub";
            }
        }
        lumora_ResolveClassConstantFromClass2 = saved_resolve;
    }
}

// The check that the callee's class is initialized: its initializer runs at the first call
// only, and the site becomes the 6-byte no-op (8D 80 00 00 00 00); while the initializer has
// not completed (it is still running on this thread), the site is left for the next call.
TEST(Resolve, ClassCheckRunsTheInitializerOnceThenBecomesANoOp)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    std::unique_ptr<QuadMethod> callee = callee_method();
    ASSERT_TRUE(callee->install()) << callee->given_up;
    auto saved_init = lumora_ExecuteStaticInitializers;
    lumora_ExecuteStaticInitializers = count_init;
    for (bool completes : {true, false}) {
        SCOPED_TRACE(completes ? "initializer completes" : "initializer in progress");
        callee->clazz.mirrored_data.mirrored_state = 0;
        std::unique_ptr<QuadMethod> caller = caller_method(&callee->mb, false, &callee->clazz);
        ASSERT_TRUE(caller->install()) << caller->given_up;
        std::vector<uint8_t *> sites = sites_of(gen_last_emitted.code_start, gen_last_emitted.code_end);
        ASSERT_EQ(sites.size(), 1u) << "the call's own check is the quadruple's";
        uint8_t *site = sites[0];
        init_calls = 0;
        init_completes = completes;
        for (int32_t x : {1, 2, 3}) {
            int32_t result = 0;
            ASSERT_TRUE(in.invoke(&caller->mb, {static_cast<uint32_t>(x)}, &result));
            EXPECT_EQ(result, (x + 5) * 3 + 1 - 2);
        }
        if (completes) {
            EXPECT_EQ(init_calls, 1);
            static const uint8_t nop6[6] = {0x8D, 0x80, 0x00, 0x00, 0x00, 0x00};
            EXPECT_EQ(std::memcmp(site, nop6, 6), 0);
        } else {
            EXPECT_EQ(init_calls, 3);
            EXPECT_EQ(site[0], 0xE8);
        }
    }
    lumora_ExecuteStaticInitializers = saved_init;
}

namespace {

// An object of the fixture: its method table first.
struct FixtureObject {
    uintptr_t *methods;
    uint32_t lockword;
};

constexpr int VIRTUAL_SLOT = 2;

// int f(int x) of a receiver class: (this, x) -> 3 * x + 1 + bias.
std::unique_ptr<QuadMethod> instance_method(int32_t bias)
{
    auto m = std::make_unique<QuadMethod>(2, 3, 1);
    m->name = "f";
    m->sig = "(I)I";
    m->mb.member.name = const_cast<char *>(m->name.c_str());
    m->mb.member.signature = const_cast<char *>(m->sig.c_str());
    m->mb.member.access = ACC_PUBLIC;
    m->quad(1, OPC_IOP2, OPB_MUL, local(2), local(1), konst(3));
    m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(2), konst(1 + bias));
    m->quad(1, OPC_IRETURN, 0, none(), local(2), none());
    return m;
}

// int caller(Object o, int x) { return o.f(x + 5) - 2; }: a virtual call through constant-pool
// entry 3, not resolved when the caller is compiled, with the explicit null check of the
// receiver and the method-table load in front of it, as the front end lowers it. The call's
// operand list names the loaded method table.
struct VirtualCaller {
    std::unique_ptr<QuadMethod> m;
    std::unique_ptr<oprnd_list> method_table = std::make_unique<oprnd_list>();
};

VirtualCaller virtual_caller(MethodBlock *declared)
{
    VirtualCaller vc;
    vc.m = std::make_unique<QuadMethod>(2, 5, 1);
    QuadMethod *m = vc.m.get();
    m->minfo.wsid = jit_wmem_init(0, FALSE);
    m->cp_types[CALL_CP_INDEX] = CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED;
    m->cp[CALL_CP_INDEX].mb = declared;
    m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(1), konst(5));
    m->quad(1, OPC_NULLCHECK, 0, none(), local(0), none()).q.quadruple.tag_opc2 |= 1u;
    m->quad(1, OPC_LOAD_METHODTABLE, 0, local(3), local(0), none());
    m->quad(1, OPC_IARGCOPY, 0, argument(0), local(0), none());
    m->quad(1, OPC_IARGCOPY, 0, argument(1), local(2), none());
    codeattribute &call = m->quad(1, OPC_IINVOKE, CALL_CP_INDEX, local(2), none(), none());
    call.attr |= static_cast<uint32_t>(INVOKE_OP_VIRTUAL) << 16 | CATTR_UNRESOLVED;
    call.u.h.idx2 = 2;   // two argument words
    vc.method_table->source = local(3);
    call.q.quadruple.source.op_list = vc.method_table.get();
    m->quad(1, OPC_IOP2, OPB_SUB, local(2), local(2), konst(2));
    m->quad(1, OPC_IRETURN, 0, none(), local(2), none());
    return vc;
}

}  // namespace

// A virtual call whose method is settled at its first execution. In front of the null check a
// site only resolves (then it is the 6-byte no-op); the call's own site becomes the load of the
// method block from the method-table slot of the resolved method, into the register that held
// the method table and that the call goes through (mov r, [r + 4 * slot + 4]; call [r + entry]).
// Receivers of two classes alternate at the site, before and after it is settled; a null
// receiver raises NullPointerException, once the method is resolved.
TEST(Resolve, VirtualCallSiteBecomesTheLoadOfItsMethodTableSlot)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    std::unique_ptr<QuadMethod> fa = instance_method(0), fb = instance_method(100);
    ASSERT_TRUE(fa->install()) << fa->given_up;
    ASSERT_TRUE(fb->install()) << fb->given_up;
    ClassClass root{}, base{}, class_a{}, class_b{};
    base.superclass = &root;
    class_a.superclass = class_b.superclass = &base;
    MethodBlock declared{};
    declared.member.clazz = &base;
    declared.member.name = const_cast<char *>("f");
    declared.member.signature = const_cast<char *>("(I)I");
    declared.member.offset = VIRTUAL_SLOT;
    declared.args_size = 2;
    uintptr_t table_a[1 + VIRTUAL_SLOT + 1] = {reinterpret_cast<uintptr_t>(&class_a), 0, 0,
                                               reinterpret_cast<uintptr_t>(&fa->mb)};
    uintptr_t table_b[1 + VIRTUAL_SLOT + 1] = {reinterpret_cast<uintptr_t>(&class_b), 0, 0,
                                               reinterpret_cast<uintptr_t>(&fb->mb)};
    FixtureObject a{table_a, 0}, b{table_b, 0};

    VirtualCaller vc = virtual_caller(&declared);
    QuadMethod *caller = vc.m.get();
    ASSERT_TRUE(caller->install()) << caller->given_up;
    std::vector<uint8_t *> sites = sites_of(gen_last_emitted.code_start, gen_last_emitted.code_end);
    ASSERT_EQ(sites.size(), 2u) << "the null check's site and the call's";
    uint8_t *resolving = sites[0], *site = sites[1];
    for (uint8_t *s : sites)
        EXPECT_EQ(s[5], 0x90) << "one filler byte: 6 bytes";
    // Behind the call's site: call [r + entry] through the register the site will load.
    ASSERT_EQ(site[6], 0xFF);
    int reg = site[7] & 7;
    EXPECT_EQ(site[7] & 0x38, 0x10) << "call r/m32";
    EXPECT_NE(reg, 0) << "not EAX (the receiver)";
    EXPECT_NE(reg, 2) << "not EDX (the argument)";
    EXPECT_NE(reg, 4);

    struct Case {
        FixtureObject *receiver;
        int32_t x;
    };
    const Case cases[] = {{&a, 0}, {&b, 7}, {&a, -12}, {&b, 1000}, {&b, INT_MAX}, {&a, 3}, {&b, -1}};
    for (int round = 0; round < 2; round++) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.x);
            int32_t result = 0;
            ASSERT_TRUE(in.invoke(&caller->mb, {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(c.receiver)),
                                                static_cast<uint32_t>(c.x)},
                                  &result));
            int32_t bias = c.receiver == &a ? 0 : 100;
            EXPECT_EQ(result, wrap_add(wrap_add(wrap_mul(wrap_add(c.x, 5), 3), 1 + bias), -2));
            static const uint8_t nop6[6] = {0x8D, 0x80, 0x00, 0x00, 0x00, 0x00};
            EXPECT_EQ(std::memcmp(resolving, nop6, 6), 0);
            uint8_t load[6] = {0x8B, static_cast<uint8_t>(0x80 | reg << 3 | reg), 4 * VIRTUAL_SLOT + 4, 0, 0, 0};
            EXPECT_EQ(std::memcmp(site, load, 6), 0) << "mov r, [r + 4 * slot + 4]";
        }
    }
    int32_t result = 0;
    ASSERT_FALSE(in.invoke(&caller->mb, {0u, 1u}, &result));
    FakeException *e = pending_exception();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "java/lang/NullPointerException");
    clear_exception();
}

// A virtual call whose entry does not resolve: the site in front of the null check raises the
// resolution's error, also for a null receiver, and every site stays a call of its stub.
TEST(Resolve, UnresolvableVirtualCallRaisesItsErrorBeforeTheNullCheck)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    ClassClass root{}, base{};
    base.superclass = &root;
    MethodBlock declared{};
    declared.member.clazz = &base;
    declared.member.name = const_cast<char *>("f");
    declared.member.signature = const_cast<char *>("(I)I");
    declared.member.offset = VIRTUAL_SLOT;
    declared.args_size = 2;
    VirtualCaller vc = virtual_caller(&declared);
    QuadMethod *caller = vc.m.get();
    ASSERT_TRUE(caller->install()) << caller->given_up;
    caller->cp_types[CALL_CP_INDEX] = CONSTANT_Methodref;   // not resolved: the VM is asked
    std::vector<uint8_t *> sites = sites_of(gen_last_emitted.code_start, gen_last_emitted.code_end);
    ASSERT_EQ(sites.size(), 2u);
    auto saved_resolve = lumora_ResolveClassConstantFromClass2;
    lumora_ResolveClassConstantFromClass2 = no_such_method;
    FixtureObject nobody{nullptr, 0};
    for (uint32_t receiver : {0u, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&nobody)), 0u}) {
        int32_t result = 0;
        ASSERT_FALSE(in.invoke(&caller->mb, {receiver, 1u}, &result));
        FakeException *e = pending_exception();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, "java/lang/NoSuchMethodError") << receiver;
        clear_exception();
        for (uint8_t *s : sites)
            EXPECT_EQ(s[0], 0xE8);
    }
    lumora_ResolveClassConstantFromClass2 = saved_resolve;
}

namespace {

constexpr int LITERAL_CP_INDEX = 3;

// A class literal's class and its Class object (an object of the fixture).
ClassClass literal_class;
FixtureObject literal_object;
int literal_resolutions;
bool literal_resolves;

// The virtual machine's resolution of the literal's entry: the class, with its Class object
// made now; or NoClassDefFoundError.
bool_t resolve_literal(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned, bool_t)
{
    literal_resolutions++;
    if (!literal_resolves) {
        lumora_SignalError(ee, "java/lang/NoClassDefFoundError", "Lit");
        return FALSE;
    }
    cb->constantpool[idx].clazz = &literal_class;
    cb->constantpool[0].type[idx] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
    literal_class.mirrored_data.classobject = reinterpret_cast<HObject *>(&literal_object);
    return TRUE;
}

// int lit(int x) { return (int) Lit.class; } with the literal at constant-pool entry 3 settled
// at run time (the front end's string-constant quadruple, the pool entry a class).
std::unique_ptr<QuadMethod> literal_method()
{
    auto m = std::make_unique<QuadMethod>(1, 2, 1);
    m->minfo.wsid = jit_wmem_init(0, FALSE);
    codeattribute &lit = m->quad(1, OPC_SCONST, 0, local(1), none(), none(), LITERAL_CP_INDEX);
    lit.attr |= CATTR_UNRESOLVED;
    lit.q.quadruple.tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    m->quad(1, OPC_IRETURN, 0, none(), local(1), none());
    return m;
}

// The site: EB 00 push eax, push ecx, push ebx.
std::vector<uint8_t *> literal_sites(uint8_t *start, uint8_t *end)
{
    std::vector<uint8_t *> sites;
    for (uint8_t *p = start; p + 5 <= end; p++)
        if (p[0] == 0xEB && (p[1] == 0x00 || p[1] == 26) && p[2] == 0x50 && p[3] == 0x51 && p[4] == 0x53)
            sites.push_back(p);
    return sites;
}

}  // namespace

// A class literal settled at its first execution: the entry resolved (or only its Class object
// missing) is resolved once, the site's jump then goes over the resolution (EB 00 -> EB 1A), and
// every execution loads the Class object through the class record of the pool slot. An entry
// that does not resolve raises the resolution's error at every execution and leaves the site.
TEST(Resolve, ClassLiteralSiteResolvesOnceThenLoadsTheClassObject)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    auto saved_resolve = lumora_ResolveClassConstantFromClass2;
    lumora_ResolveClassConstantFromClass2 = resolve_literal;
    enum { UNRESOLVED, WITHOUT_OBJECT, NOT_RESOLVABLE };
    for (int kind : {UNRESOLVED, WITHOUT_OBJECT, NOT_RESOLVABLE}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<QuadMethod> m = literal_method();
        literal_class.mirrored_data.classobject = nullptr;
        if (kind == WITHOUT_OBJECT) {
            m->cp_types[LITERAL_CP_INDEX] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
            m->cp[LITERAL_CP_INDEX].clazz = &literal_class;
        } else {
            m->cp_types[LITERAL_CP_INDEX] = CONSTANT_Class;
        }
        ASSERT_TRUE(m->install()) << m->given_up;
        std::vector<uint8_t *> sites = literal_sites(gen_last_emitted.code_start, gen_last_emitted.code_end);
        ASSERT_EQ(sites.size(), 1u);
        uint8_t *site = sites[0];
        EXPECT_EQ(site[1], 0x00);
        literal_resolutions = 0;
        literal_resolves = kind != NOT_RESOLVABLE;
        for (int i = 0; i < 3; i++) {
            int32_t result = 0;
            bool_t ok = in.invoke(&m->mb, {0u}, &result);
            if (kind == NOT_RESOLVABLE) {
                ASSERT_FALSE(ok);
                FakeException *e = pending_exception();
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->name, "java/lang/NoClassDefFoundError");
                clear_exception();
                EXPECT_EQ(site[1], 0x00) << "an unresolved site stays";
            } else {
                ASSERT_TRUE(ok);
                EXPECT_EQ(result, static_cast<int32_t>(reinterpret_cast<uintptr_t>(&literal_object)));
                EXPECT_EQ(site[1], 26) << "the jump goes over the resolution onto the load";
            }
        }
        EXPECT_EQ(literal_resolutions, kind == NOT_RESOLVABLE ? 3 : 1);
    }
    lumora_ResolveClassConstantFromClass2 = saved_resolve;
}
