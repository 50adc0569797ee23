// The bytecode passes for the inliner, on javac-compiled methods of the host machine and on
// blocks built here: the producers of call arguments with their flags, the type a stretch of
// bytecode leaves and the stack effect of calls (expected values read off javap's listing of the
// fixture by the rules of the analysis), and the copies of blocks for an inlined body.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_vm.h"
#include "jit_frontend.h"
#include "vm.h"
#include "vm_host.h"

namespace {

struct bcpass : VmHostTest<bcpass> {
    static constexpr const char *classpath = BCPASS_CLASSPATH;
    static constexpr bool inlining_settings = false;
    static constexpr bool with_frame = false;

    // The machine runs the fixture once, so the entries the calls use are resolved.
    static void after_boot()
    {
        MethodBlock *driver = vm_host_method("bp/Params", "driver");
        uint64_t result = 0;
        EXPECT_TRUE(vm::call_method(vm::main_ee, driver, nullptr, &result));
    }

    // The summary of a method as the inliner has it before it asks for argument producers.
    struct Summary : VmHostCompilation {
        MIsinfoT *mis = nullptr;
        explicit Summary(MethodBlock *mb) : VmHostCompilation(mb)
        {
            mis = ai()->_misinfo;
            mb->xe.jit_data.CompiledCodeFlags = 0;
            EXPECT_EQ(analyze_root_method(mis, &minfo), JIT_SUCCESS_RETURN);
        }
    };
};

// The call at `pc` of mb: its target from the pool, a call record naming it and a parameter
// record with the two-word flag of each long or double parameter, as the inliner makes them.
struct CallSite {
    MIilistT mp{};
    MIpinfoT pinfo{};
    std::vector<uint16_t> attr;
    std::vector<MIposT> pos;
    MethodBlock *target = nullptr;
    CallSite(MethodBlock *mb, int32_t pc)
    {
        const unsigned char *c = mb->code + pc;
        bool short_quick = c[0] == opc_invokevirtual_quick || c[0] == opc_invokevirtualobject_quick;
        uint32_t idx = short_quick ? c[2] : (uint32_t)((c[1] << 8) | c[2]);
        cp_item_type *cp = mb->member.clazz->constantpool;
        EXPECT_TRUE(CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, idx)) << "the call at " << pc << " is resolved";
        target = cp[idx].mb;
        mp._pos._pc = pc;
        mp._attr = MIIATTR_TARGET_MB;
        mp._m[0]._mb = target;
        mp._param_info = &pinfo;
        if (!(target->member.access & ACC_STATIC))
            attr.push_back(0);
        for (const char *s = target->member.signature + 1; *s != ')'; s++) {
            attr.push_back(*s == 'J' || *s == 'D' ? MIPATTR_TWO_WORDS : 0);
            while (*s == '[')
                s++;
            if (*s == 'L')
                s = strchr(s, ';');
        }
        pos.assign(attr.size(), MIposT{12345, {0, 0}});
        pinfo._n_param = (uint16_t)attr.size();
        pinfo._param0_info._lvidx = -7;
        pinfo._parameter_attr = attr.data();
        pinfo._parameter_pos = pos.data();
    }
};

constexpr uint16_t LOCAL = MIPATTR_LOCAL_LOAD | MIPATTR_LOCAL_INTACT | MIPATTR_SAME_SLOT;
constexpr uint16_t W2 = MIPATTR_TWO_WORDS;

// Producers and flags of each parameter, by the rules, for the call sites of the fixture.
TEST_F(bcpass, ArgumentProducers)
{
    struct Case {
        const char *method;
        int32_t call_pc;
        std::vector<int32_t> pcs;
        std::vector<uint16_t> flags;
        int32_t param0_local;   // -7: not set
        bool no_single_producers;
    } cases[] = {
        // iload_0 lload_1 aload_3: every local in its own slot, untouched
        {"direct", 3, {0, 1, 2}, {LOCAL, W2 | LOCAL, LOCAL}, 0, false},
        // the receiver is the caller's own; the field read is just a producer
        {"viaThis", 6, {0, 1, 3}, {LOCAL | MIPATTR_CALLER_RECEIVER, LOCAL, 0}, 0, false},
        // iconst_5 is a constant, ldc2_w is not one of the listed pushes, aconst_null is an
        // argument (no receiver)
        {"consts", 5, {0, 1, 4}, {MIPATTR_CONSTANT, W2, MIPATTR_CONSTANT}, -7, false},
        // aconst_null; dup; astore_3: the dup produces the last argument
        {"shuffled", 5, {0, 1, 3}, {LOCAL, W2 | LOCAL, 0}, 0, false},
        // a = 2 between the load of a and the call: the load is no longer intact
        {"clobbered", 4, {0, 2}, {MIPATTR_LOCAL_LOAD, 0}, 0, false},
        // locals in other slots than their arguments
        {"moved", 4, {2, 3},
         {MIPATTR_LOCAL_LOAD | MIPATTR_LOCAL_INTACT, MIPATTR_LOCAL_LOAD | MIPATTR_LOCAL_INTACT}, 2, false},
        // the call starts a block: no producer is searched
        {"joined", 10, {-1, -1}, {0, 0}, -7, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.method);
        MethodBlock *mb = vm_host_method("bp/Params", k.method);
        ASSERT_NE(mb, nullptr);
        Summary s(mb);
        CallSite call(mb, k.call_pc);
        analysis_a_invocation_parameter_loader_on_bytecode(&call.mp, s.mis, s.ai());
        ASSERT_EQ(call.pos.size(), k.pcs.size());
        for (size_t i = 0; i < k.pcs.size(); i++) {
            EXPECT_EQ(call.pos[i]._pc, k.pcs[i]) << "parameter " << i;
            EXPECT_EQ(call.attr[i], k.flags[i]) << "parameter " << i;
        }
        EXPECT_EQ(call.pinfo._param0_info._lvidx, k.param0_local);
        EXPECT_EQ((call.mp._attr & MIIATTR_NO_SINGLE_PRODUCERS) != 0, k.no_single_producers);
    }
}

// With the callee's summary as target, a parameter the callee stores into loses "not updated";
// the call record of a string-building chain gets no producers at all.
TEST_F(bcpass, CalleeSummaryAndChainCalls)
{
    MethodBlock *mb = vm_host_method("bp/Params", "direct");
    Summary s(mb);
    CallSite call(mb, 3);
    MIsinfoT callee{};
    callee._mb = call.target;
    uint32_t updated = 1u << 0;   // the callee writes its first argument word
    callee._updated_args = &updated;
    call.mp._attr = MIIATTR_TARGET_MISINFO;
    call.mp._m[0]._misinfo = &callee;
    analysis_a_invocation_parameter_loader_on_bytecode(&call.mp, s.mis, s.ai());
    EXPECT_EQ(call.attr[0], LOCAL);
    EXPECT_EQ(call.attr[1], W2 | LOCAL | MIPATTR_NOT_UPDATED);
    EXPECT_EQ(call.attr[2], LOCAL | MIPATTR_NOT_UPDATED);

    MethodBlock *cmb = vm_host_method("bp/Params", "consts");
    Summary cs(cmb);
    CallSite consts(cmb, 5);
    MIsinfoT untouched{};
    untouched._mb = consts.target;
    uint32_t none = 0;
    untouched._updated_args = &none;
    consts.mp._attr = MIIATTR_TARGET_MISINFO;
    consts.mp._m[0]._misinfo = &untouched;
    analysis_a_invocation_parameter_loader_on_bytecode(&consts.mp, cs.mis, cs.ai());
    EXPECT_EQ(consts.attr[0], MIPATTR_CONSTANT | MIPATTR_NOT_UPDATED);
    EXPECT_EQ(consts.attr[1], W2);
    EXPECT_EQ(consts.attr[2], MIPATTR_CONSTANT | MIPATTR_NOT_UPDATED);

    CallSite chain(mb, 3);
    chain.mp._attr2 |= MIIATTR2_PSC;
    analysis_a_invocation_parameter_loader_on_bytecode(&chain.mp, s.mis, s.ai());
    for (const MIposT &p : chain.pos)
        EXPECT_EQ(p._pc, -1);
}

// The value a stretch leaves: one value of a known type, nothing, or no answer (two words,
// two values).
TEST_F(bcpass, TypeOfAStretch)
{
    MethodBlock *mb = vm_host_method("bp/Params", "stretches");
    Summary s(mb);
    struct Case {
        int32_t start, end;
        JIT_Result_type result;
        char type;   // 0: nothing stored
    } cases[] = {
        {0, 1, JIT_SUCCESS_RETURN, 'L'},    // aload_0
        {1, 4, JIT_SUCCESS_RETURN, 'I'},    // iload_1 iconst_2 iadd
        {4, 6, JIT_SUCCESS_RETURN, 'C'},    // iload_1 i2c
        {6, 7, JIT_FAIL_RETURN, 0},         // lload_2: two words
        {7, 11, JIT_SUCCESS_RETURN, 'I'},   // aload_0 invokevirtual length()I
        {11, 13, JIT_SUCCESS_RETURN, 'B'},  // iload_1 i2b
        {13, 18, JIT_SUCCESS_RETURN, 'Z'},  // aload 4 instanceof
        {0, 4, JIT_FAIL_RETURN, 0},         // two values
        {5, 5, JIT_SUCCESS_RETURN, 0},      // nothing
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.start);
        char type = 0;
        EXPECT_EQ(get_data_type_by_bytecode_traversal(s.mis, k.start, k.end, &type, &s.minfo, vm::main_ee), k.result);
        EXPECT_EQ(type, k.type);
    }
    // The calls' stack effects: length()I pops the receiver and pushes an int; all(...)V pops
    // its eight argument words and pushes nothing.
    cp_item_type *cp = mb->member.clazz->constantpool;
    unsigned char *tt = CONSTANT_POOL_TYPE_TABLE(cp);
    EXPECT_EQ(get_push_stack_size_for_variable_stack_size(mb->code + 8, cp, tt), 1);
    EXPECT_EQ(get_pop_stack_size_for_variable_stack_size(mb->code + 8, mb->code + 8, cp, tt), 1);
    EXPECT_EQ(get_push_stack_size_for_variable_stack_size(mb->code + 18, cp, tt), 0);
    EXPECT_EQ(get_pop_stack_size_for_variable_stack_size(mb->code + 18, mb->code + 18, cp, tt), 8);
}

} // namespace
