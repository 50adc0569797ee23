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
