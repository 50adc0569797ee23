// The compiler's bytecode reading over real classes of the host virtual machine: prescan summaries
// and verdicts, pre-resolution through the machine's resolver, and the interpreter's profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <thread>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "vm_host.h"
#include "jit_bytecode.h"
#include "vm.h"

namespace {

int &resolve_calls = vm_host_resolve_calls;
bool &throw_thread_death = vm_host_throw_thread_death;   // the next resolution throws ThreadDeath
std::vector<MethodBlock *> &frames_seen = vm_host_frames_seen;  // innermost compiled frame's method per resolution

struct Machine : VmHostTest<Machine> {
    static constexpr const char *classpath = BCREAD_CLASSPATH;
    // Resolutions counted, then the machine's.
    static void after_boot() { lumora_ResolveClassConstantFromClass2 = vm_host_counting_resolve; }

    static ClassClass *cls(const char *name) { return vm_host_class(name); }
    static MethodBlock *method(ClassClass *cb, const char *name) { return vm_host_method(cb, name); }
    static int32_t run_static(MethodBlock *mb, int32_t arg) { return vm_host_run_static(mb, arg); }

    // A compilation's records around mb.
    struct Compilation : VmHostCompilation {
        explicit Compilation(MethodBlock *mb) : VmHostCompilation(mb) {}
        MIsinfoT *summary() { return ai()->_misinfo; }
    };
};

// ---- prescan ----

struct PrescanCase {
    const char *cls, *name;
    int32_t run_with;        // run this many times in the interpreter first (quick forms)
    JIT_Result_type result;
    int32_t n_bb, n_code, n_invoke, n_terminal_link, n_jsr, n_new;
    uint32_t attr;           // summary bits checked (mask below)
    uint32_t flags;          // CompiledCodeFlags verdict bits
    const char *calls;       // "pc:kind[:q]" of each call record in order, space separated
};

const uint32_t ATTR_MASK = MISATTR_SINGLE_JSR | MISATTR_HAS_LOOPS | MISATTR_UNRESOLVED | MISATTR_NEEDS_RESOLUTION |
                           MISATTR_UPDATES_RECEIVER | MISATTR_SIDE_EFFECTS | MISATTR_MONITOR;
const uint32_t FLAG_MASK = CCF_USELESS | CCF_TINY | CCF_NO_RETURN | CCF_LEAF | CCF_PRESCAN_REJECTED | CCF_PRESCAN_REJECTED_B;

std::string call_list(MIsinfoT *mis)
{
    std::string s;
    for (MIilistT *mp = mis->_callee_list; mp != nullptr; mp = mp->_next) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(mp->_pos._pc) + ":" + std::to_string(mp->_attr & MIIATTR_INVOKE_OP_MASK);
        if (mp->_attr2 & MIIATTR2_QUICK)
            s += ":q";
        if (!(mp->_attr2 & MIIATTR2_RESOLVED))
            s += ":u";
    }
    return s;
}

TEST_F(Machine, PrescanSummariesOfTheCorpus)
{
    const uint32_t U = MISATTR_UNRESOLVED | MISATTR_NEEDS_RESOLUTION, E = MISATTR_SIDE_EFFECTS;
    const PrescanCase cases[] = {
        // cls, name, runs, result, n_bb, n_code, n_invoke, n_term, n_jsr, n_new, attr, flags, calls
        {"bc/Corpus", "id", 0, 0, 1, 2, 0, 1, 0, 0, 0, CCF_TINY | CCF_LEAF, ""},
        {"bc/Corpus", "nothing", 0, 0, 1, 1, 0, 1, 0, 0, 0, CCF_USELESS | CCF_TINY | CCF_LEAF, ""},
        {"bc/Corpus", "longId", 0, 0, 1, 2, 0, 1, 0, 0, 0, CCF_TINY | CCF_LEAF, ""},
        // four weighted instructions (if_icmpge, iadd, iinc, goto): still tiny; a backward goto
        {"bc/Corpus", "loop", 0, 0, 4, 15, 0, 1, 0, 0, MISATTR_HAS_LOOPS, CCF_TINY | CCF_LEAF, ""},
        {"bc/Corpus", "branchy", 0, 0, 5, 13, 0, 3, 0, 0, 0, CCF_TINY | CCF_LEAF, ""},
        // switches are heavy: never tiny
        {"bc/Corpus", "sw", 0, 0, 5, 10, 0, 4, 0, 0, 0, CCF_LEAF, ""},
        {"bc/Corpus", "lsw", 0, 0, 5, 10, 0, 4, 0, 0, 0, CCF_LEAF, ""},
        // three static calls, unresolved before the method ran, quick and resolved after
        {"bc/Corpus", "calls", 0, 0, 1, 11, 3, 1, 0, 0, U | E, 0, "1:1:u 7:1:u 12:1:u"},
        {"bc/Corpus", "calls", 2, 0, 1, 11, 3, 1, 0, 0, E, 0, "1:2:q 7:2:q 12:2:q"},
        // an exception table keeps the method from being a leaf
        {"bc/Corpus", "handler", 0, 0, 3, 7, 0, 2, 0, 0, E, CCF_TINY, ""},
        // the constructor of java/lang/Object is found by name: a resolved direct call
        {"bc/Corpus", "alloc", 0, 0, 1, 4, 1, 1, 0, 1, U | E, 0, "4:4"},
        {"bc/Corpus", "sync", 0, 0, 1, 3, 0, 1, 0, 0, U | E, CCF_TINY, ""},
        // an unresolved string only marks 0x10000 (and so is no leaf)
        {"bc/Corpus", "str", 0, 0, 1, 2, 0, 1, 0, 0, MISATTR_UNRESOLVED, CCF_TINY, ""},
        // Object.hashCode: a dispatched call whose target lies in java/lang/Object
        {"bc/Corpus", "virt", 0, 0, 1, 6, 1, 1, 0, 0, U | E, CCF_TINY, "1:9"},
        // Object.<init> and Object.hashCode; after runs invokenonvirtual_quick and
        // invokevirtualobject_quick (pool index in the second operand byte)
        {"bc/Corpus", "hashOf", 0, 0, 4, 10, 2, 1, 0, 1, U | E, 0, "4:4 7:9"},
        {"bc/Corpus", "hashOf", 2, 0, 4, 10, 2, 1, 0, 1, E, 0, "4:4:q 7:9:q"},
        {"bc/Asm", "subr", 0, 0, 3, 6, 0, 2, 1, 0, 0, CCF_LEAF, ""},
        {"bc/Asm", "subr2", 0, 0, 4, 7, 0, 2, 2, 0, 0, CCF_LEAF, ""},
        {"bc/Asm", "selfStore", 0, 0, 1, 3, 0, 1, 0, 0, MISATTR_UPDATES_RECEIVER, CCF_USELESS | CCF_TINY | CCF_LEAF, ""},
        {"bc/Asm", "wideLocal", 0, 0, 1, 5, 0, 1, 0, 0, 0, CCF_TINY | CCF_LEAF, ""},
        {"bc/Asm", "thrower", 0, 0, 1, 4, 1, 1, 0, 1, U | E, CCF_NO_RETURN, "4:3:u"},
        {"bc/Asm", "callsGone", 0, 0, 1, 2, 1, 1, 0, 0, U | E, CCF_TINY, "0:1:u"},
    };
    for (const PrescanCase &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.name + (c.run_with ? " (after runs)" : ""));
        ClassClass *cb = cls(c.cls);
        MethodBlock *mb = method(cb, c.name);
        for (int i = 0; i < c.run_with; i++)
            run_static(mb, 3);
        mb->xe.jit_data.CompiledCodeFlags = 0;
        Compilation comp(mb);
        MIsinfoT *mis = comp.summary();
        // As compile control does: pre-resolution first (here not allowed to resolve, so it only
        // records the names of the unresolved references).
        jit_preresolve_call_graph(mb, &comp.unresolved, &comp.crinfo, vm::main_ee);
        JIT_Result_type r = prescan_bytecode(&comp.minfo, mis, vm::main_ee);
        EXPECT_EQ(r, c.result);
        if (r != c.result)
            continue;
        EXPECT_EQ(mb->xe.jit_data.CompiledCodeFlags & FLAG_MASK, c.flags);
        if (getenv("BCREAD_DUMP")) {
            printf("{\"%s\", \"%s\", %d, %d, %d, %d, %d, %d, %d, %d, 0x%x, 0x%x, \"%s\"},\n", c.cls, c.name,
                   c.run_with, 0, mis->_n_bb, mis->_n_code, mis->_n_invoke, mis->_n_terminal_link, mis->_n_jsr,
                   mis->_n_new, mis->_attr & ATTR_MASK, mb->xe.jit_data.CompiledCodeFlags & FLAG_MASK,
                   call_list(mis).c_str());
            ADD_FAILURE() << "BCREAD_DUMP set: counts printed, a dump run never passes";
        }
        if (c.result != 0)
            continue;
        EXPECT_EQ(mis->_n_bb, c.n_bb);
        EXPECT_EQ(mis->_n_code, c.n_code);
        EXPECT_EQ(mis->_n_invoke, c.n_invoke);
        EXPECT_EQ(mis->_n_terminal_link, c.n_terminal_link);
        EXPECT_EQ(mis->_n_jsr, c.n_jsr);
        EXPECT_EQ(mis->_n_new, c.n_new);
        EXPECT_EQ(mis->_attr & ATTR_MASK, c.attr);
        EXPECT_EQ(call_list(mis), c.calls);
    }
}

TEST_F(Machine, PrescanRejectsLocalsBeyondTheMethod)
{
    // Copies of loaded methods with fewer locals than their bytecode uses.
    struct Case {
        const char *cls, *name;
        uint16_t nlocals;
        JIT_Result_type result;
        const char *refused;   // the refused instruction as the reason names it
    } cases[] = {
        {"bc/Corpus", "id", 0, JIT_FAIL_RETURN, "(opcode 26 at pc 0)"},       // iload_0
        {"bc/Corpus", "longId", 1, JIT_FAIL_RETURN, "(opcode 30 at pc 0)"},   // lload_0 needs locals 0 and 1
        {"bc/Corpus", "longId", 2, JIT_SUCCESS_RETURN, ""},
        {"bc/Asm", "wideLocal", 299, JIT_FAIL_RETURN, "(opcode 196 at pc 1)"},  // wide istore 299 with 299 locals
        {"bc/Asm", "wideLocal", 300, JIT_SUCCESS_RETURN, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.nlocals) + " locals");
        MethodBlock copy = *method(cls(c.cls), c.name);
        copy.nlocals = c.nlocals;
        copy.xe.jit_data.CompiledCodeFlags = 0;
        Compilation comp(&copy);
        const char *why = nullptr;
        EXPECT_EQ(prescan_bytecode(&comp.minfo, comp.summary(), vm::main_ee, &why), c.result);
        EXPECT_EQ(copy.xe.jit_data.CompiledCodeFlags & (CCF_PRESCAN_REJECTED | CCF_PRESCAN_REJECTED_B),
                  c.result == JIT_SUCCESS_RETURN ? 0u : CCF_PRESCAN_REJECTED | CCF_PRESCAN_REJECTED_B);
        // A refusal says which instruction it refused (the first load or store of a local).
        EXPECT_EQ(why == nullptr, c.result == JIT_SUCCESS_RETURN);
        if (why != nullptr) {
            EXPECT_NE(std::string(why).find(c.refused), std::string::npos) << why;
        }
    }
}

TEST_F(Machine, PrescanTakesInterfaceMethodsOfSpecialAndStaticCalls)
{
    // Defaults.who: aload_0; invokespecial DefaultsLeft.who (an interface method, the
    // Interface.super form); invokestatic DefaultsLeft.two (a static method of an interface);
    // iadd; ireturn. Both calls are taken.
    ClassClass *cb = cls("bc/Defaults");
    MethodBlock *mb = method(cb, "who");
    mb->xe.jit_data.CompiledCodeFlags = 0;
    Compilation comp(mb);
    // As compile control does: pre-resolution first (which records the names of the calls).
    jit_preresolve_call_graph(mb, &comp.unresolved, &comp.crinfo, vm::main_ee);
    const char *why = nullptr;
    ASSERT_EQ(prescan_bytecode(&comp.minfo, comp.summary(), vm::main_ee, &why), JIT_SUCCESS_RETURN) << why;
    EXPECT_EQ(comp.summary()->_n_invoke, 2);
    EXPECT_EQ(comp.summary()->_n_code, 5);
    EXPECT_EQ(mb->xe.jit_data.CompiledCodeFlags & (CCF_PRESCAN_REJECTED | CCF_PRESCAN_REJECTED_B), 0u);
}

TEST_F(Machine, PrescanBlockBoundariesAndSubroutineForm)
{
    ClassClass *cb = cls("bc/Asm");
    MethodBlock *mb = method(cb, "subr");
    Compilation comp(mb);
    MIsinfoT *mis = comp.summary();
    mis->_attr |= MISATTR_WANT_SINGLE_JSR;
    ASSERT_EQ(prescan_bytecode(&comp.minfo, mis, vm::main_ee), JIT_SUCCESS_RETURN);
    // jsr Sub (0) | iload_0 ireturn (3) | Sub: astore_1 iinc ret (5)
    std::string starts, instrs;
    for (uint32_t pc = 0; pc <= mb->code_length; pc++) {
        if (BV_IS_SET(mis->_reachable_bb_boundaries, pc))
            starts += std::to_string(pc) + " ";
        if (BV_IS_SET(mis->_bc_boundaries, pc))
            instrs += std::to_string(pc) + " ";
    }
    EXPECT_EQ(starts, "0 3 5 ");
    EXPECT_EQ(instrs, "0 3 4 5 6 9 ");
    EXPECT_TRUE(mis->_attr & MISATTR_SINGLE_JSR);
    EXPECT_EQ(mis->_jsr_info._s._jsr_entry_pc, 5);
    EXPECT_EQ(mis->_jsr_info._s._jsr_ret_pc, 3);
    EXPECT_STREQ(mis->_return_signature, "I");
}

TEST_F(Machine, RootAnalysisMarksCallsInLoopsAndKeepsTheSummary)
{
    ClassClass *cb = cls("bc/Corpus");
    MethodBlock *mb = method(cb, "loopCalls");
    mb->xe.jit_data.CompiledCodeFlags = 0;
    Compilation comp(mb);
    jit_preresolve_call_graph(mb, &comp.unresolved, &comp.crinfo, vm::main_ee);
    MIsinfoT *mis = comp.summary();
    ASSERT_EQ(analyze_root_method(mis, &comp.minfo), JIT_SUCCESS_RETURN);
    std::string marks;
    for (MIilistT *mp = mis->_callee_list; mp != nullptr; mp = mp->_next)
        marks += (mp->_attr & MIIATTR_WITHIN_LOOP) ? 'L' : '-';
    EXPECT_EQ(marks, "-L-");   // only the call inside the loop
    EXPECT_TRUE(mis->_attr & MISATTR_ANALYSED);
    MIainfoT *ai = mi_ainfo(&comp.minfo);
    EXPECT_EQ(ai->_n_code_orig, mis->_n_code);
    EXPECT_EQ(ai->_n_bb_orig, mis->_n_bb);
    EXPECT_EQ(ai->_n_nlocals_orig, mb->nlocals);
    ASSERT_NE(comp.minfo._updated_args, nullptr);
    EXPECT_EQ(comp.minfo._updated_args[0], 0u);   // n is only read

    // The block table the front end makes from the summary: entry, blocks, terminal.
    create_bb_table(&comp.minfo, mis->_n_bb);
    ASSERT_EQ(comp.minfo.n_bb, mis->_n_bb + 2);
    for (int32_t i = 0; i < comp.minfo.n_bb; i++) {
        BBattrT *bb = comp.minfo.bb_table[i];
        EXPECT_EQ(bb->bb_id, i);
        EXPECT_EQ(bb->try_region_no, -1);
        EXPECT_EQ(bb->cfinfo_idx, 0xFFFFFFFFu);
        EXPECT_EQ(bb->rsfs_idx, SF_SUPPL_NOT_SET);
        EXPECT_EQ(bb->entry_fp_stack_index, (int16_t)mb->nlocals);
        EXPECT_EQ(bb->max_fp_stack_index, (int16_t)mb->maxstack);
        EXPECT_EQ(bb->mb, mb);
    }
}

// ---- reachability ----

TEST_F(Machine, ReachabilityWaitsForAnInstructionBeingRewritten)
{
    ClassClass *cb = cls("bc/Corpus");
    MethodBlock *mb = method(cb, "branchy");
    uint32_t n = mb->code_length + 1;
    std::vector<uint32_t> a((n + 31) / 32), b(a.size()), c(a.size()), w(a.size()), a2(a.size()), b2(a.size()),
        c2(a.size()), w2(a.size());
    std::vector<int32_t> stack(n);
    ASSERT_EQ(analyze_reachable_bb(mb, n, a.data(), b.data(), c.data(), w.data(), stack.data()), JIT_SUCCESS_RETURN);
    // The first branch (after iload_0 bipush 10) is being rewritten while another thread reads.
    unsigned char saved = mb->code[3];
    mb->code[3] = OPC_BEING_REWRITTEN;
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mb->code[3] = saved;
    });
    JIT_Result_type r = analyze_reachable_bb(mb, n, a2.data(), b2.data(), c2.data(), w2.data(), stack.data());
    writer.join();
    ASSERT_EQ(r, JIT_SUCCESS_RETURN);
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(c2, c);
}

// ---- pre-resolution ----

TEST_F(Machine, PreresolutionResolvesTheCallGraphWithPlaceholderFrames)
{
    ClassClass *cb = cls("bc/Corpus");
    MethodBlock *mb = method(cb, "calls");
    ClassClass *helper = cls("bc/Helper");
    MethodBlock *twice = method(helper, "twice");
    Compilation comp(mb);
    comp.crinfo._cmp_attr = CMPATTR_enable_resolution;
    frames_seen.clear();
    resolve_calls = 0;
    jit_preresolve_call_graph(mb, &comp.unresolved, &comp.crinfo, vm::main_ee);
    EXPECT_FALSE(vm::exception_pending(vm::main_ee));
    EXPECT_GT(resolve_calls, 0);
    // The three calls of `calls` are resolved now; the walk went into Helper.twice (and on into
    // Helper.inner), resolving there with the callee's placeholder frame innermost.
    const unsigned char *code = mb->code;
    for (uint32_t pc : {1u, 7u, 12u}) {
        unsigned idx = (code[pc + 1] << 8) | code[pc + 2];
        EXPECT_TRUE(CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, idx)) << pc;
    }
    bool in_twice = false;
    for (MethodBlock *m : frames_seen)
        in_twice |= m == twice;
    EXPECT_TRUE(in_twice);
    EXPECT_EQ(frames_seen.front(), nullptr);   // the root's own resolutions: the caller's frame
    // Placeholder frames and their registry ranges are gone.
    EXPECT_EQ(EE2JITEE(vm::main_ee)->last_frame, &jlf);
    EXPECT_EQ(search_committed_code0(twice), nullptr);
    EXPECT_EQ(search_committed_code0(method(helper, "inner")), nullptr);
}

TEST_F(Machine, PreresolutionWalksPastLongSwitches)
{
    ClassClass *cb = cls("bc/Corpus");
    MethodBlock *mb = method(cb, "bigSwitch");
    ASSERT_GT(bytecode_length_at(mb->code, mb->code_length, 1), 98u);
    Compilation comp(mb);
    comp.crinfo._cmp_attr = CMPATTR_enable_resolution;
    jit_preresolve_call_graph(mb, &comp.unresolved, &comp.crinfo, vm::main_ee);
    // The call of id after the switch instruction was reached and resolved.
    uint32_t pc = 1 + bytecode_length_at(mb->code, mb->code_length, 1);
    ASSERT_EQ(mb->code[pc + 1], opc_invokestatic);
    unsigned idx = (mb->code[pc + 2] << 8) | mb->code[pc + 3];
    EXPECT_TRUE(CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, idx));
}

TEST_F(Machine, PreresolutionClearsFailuresAndRegistersUnresolvedNames)
{
    ClassClass *cb = cls("bc/Asm");
    MethodBlock *mb = method(cb, "fieldGone");
    Compilation comp(mb);
    comp.crinfo._cmp_attr = CMPATTR_enable_resolution;
    jit_preresolve_call_graph(mb, &comp.unresolved, &comp.crinfo, vm::main_ee);
    EXPECT_FALSE(vm::exception_pending(vm::main_ee));   // NoClassDefFoundError cleared
    unsigned fidx = (mb->code[1] << 8) | mb->code[2];
    EXPECT_FALSE(CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, fidx));
    char *n, *s, *c;
    ASSERT_EQ(get_field_name_sig_and_clname(cb, fidx, &comp.minfo, FALSE, &n, &s, &c), JIT_SUCCESS_RETURN);
    EXPECT_STREQ(n, "g");
    EXPECT_STREQ(s, "I");
    EXPECT_STREQ(c, "nowhere/Gone");
    EXPECT_EQ(get_field_signature_type(cb, fidx, &comp.minfo, FALSE), 'I');
    // The resolvable call after the failure was still resolved.
    unsigned midx = (mb->code[5] << 8) | mb->code[6];
    EXPECT_TRUE(CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, midx));

    // The prescan reads the unresolved field's signature from the table.
    mb->xe.jit_data.CompiledCodeFlags = 0;
    ASSERT_EQ(prescan_bytecode(&comp.minfo, comp.summary(), vm::main_ee), JIT_SUCCESS_RETURN);
    EXPECT_EQ(comp.summary()->_attr & (MISATTR_UNRESOLVED | MISATTR_NEEDS_RESOLUTION),
              MISATTR_UNRESOLVED | MISATTR_NEEDS_RESOLUTION);

    // A field reference that nobody registered answers 0 / null.
    Compilation other(mb);
    EXPECT_EQ(get_field_signature_type(cb, fidx, &other.minfo, FALSE), 0);
    EXPECT_EQ(get_field_name_sig_and_clname(cb, fidx, &other.minfo, FALSE, &n, &s, &c), JIT_FAIL_RETURN);
    EXPECT_EQ(n, nullptr);
    // Without a table entry the prescan cannot read the signature: it gives up unmarked.
    mb->xe.jit_data.CompiledCodeFlags = 0;
    EXPECT_EQ(prescan_bytecode(&other.minfo, other.summary(), vm::main_ee), JIT_FAIL_RETURN);
    EXPECT_EQ(mb->xe.jit_data.CompiledCodeFlags, 0u);
}

TEST_F(Machine, PreresolutionKeepsThreadDeathAndStopsResolving)
{
    ClassClass *cb = cls("bc/Asm");
    MethodBlock *mb = method(cb, "thrower");
    Compilation comp(mb);
    comp.crinfo._cmp_attr = CMPATTR_enable_resolution;
    throw_thread_death = true;
    resolve_calls = 0;
    jit_preresolve_call_graph(mb, &comp.unresolved, &comp.crinfo, vm::main_ee);
    ASSERT_TRUE(vm::exception_pending(vm::main_ee));
    EXPECT_STREQ(vm::object_class(vm::main_ee->exception)->name, "java/lang/ThreadDeath");
    EXPECT_EQ(resolve_calls, 1);   // nothing after the ThreadDeath
    unsigned midx = (mb->code[5] << 8) | mb->code[6];
    EXPECT_FALSE(CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, midx));
    char *n, *s, *c;
    ASSERT_EQ(get_method_name_sig_and_clname(cb, midx, &comp.minfo, FALSE, &n, &s, &c), JIT_SUCCESS_RETURN);
    EXPECT_STREQ(n, "<init>");
    EXPECT_STREQ(c, "java/lang/RuntimeException");
    vm::exception_clear(vm::main_ee);
}

TEST_F(Machine, PreresolutionWithoutPermissionResolvesNothing)
{
    ClassClass *cb = cls("bc/Asm");
    MethodBlock *mb = method(cb, "callsGone");
    Compilation comp(mb);
    resolve_calls = 0;
    jit_preresolve_call_graph(mb, &comp.unresolved, &comp.crinfo, vm::main_ee);
    EXPECT_EQ(resolve_calls, 0);
    char *n, *s, *c;
    unsigned midx = (mb->code[1] << 8) | mb->code[2];
    ASSERT_EQ(get_method_name_sig_and_clname(cb, midx, &comp.minfo, FALSE, &n, &s, &c), JIT_SUCCESS_RETURN);
    EXPECT_STREQ(c, "nowhere/Gone");
    EXPECT_STREQ(s, "()I");
}

// ---- profile ----

const unsigned char *first_branch(MethodBlock *mb)
{
    for (uint32_t pc = 0; pc < mb->code_length; pc += bytecode_length_at(mb->code, mb->code_length, pc)) {
        int op = mb->code[pc];
        if ((op >= opc_ifeq && op <= opc_if_acmpne) || (op >= opc_ifeq_quick && op <= opc_if_acmpne_quick))
            return mb->code + pc;
    }
    return nullptr;
}

TEST_F(Machine, ProfileOfABranchyMethodAsTheInterpreterWroteIt)
{
    ClassClass *cb = cls("bc/Corpus");
    MethodBlock *mb = method(cb, "branchy");
    // if (x > 10) compiles to if_icmple: taken for x <= 10.
    for (int x : {20, 5, 30, 40, 7})
        run_static(mb, x);
    const unsigned char *br = first_branch(mb);
    ASSERT_NE(br, nullptr);
    ASSERT_LT(*br, opc_ifeq_quick);
    int32_t taken, nottaken;
    decodeMmiTrace_nonquick(br, mb, &taken, &nottaken);
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(nottaken, 3);
    // Eight more outcomes complete the history: the interpreter rewrites the branch to its quick
    // form, whose register then holds the last eight outcomes.
    for (int x : {1, 1, 1, 50, 50, 1, 1, 1})
        run_static(mb, x);
    br = first_branch(mb);
    ASSERT_GE(*br, opc_ifeq_quick);
    for (int x : {1, 50})
        run_static(mb, x);
    decodeMmiTrace_quick(br, mb, &taken, &nottaken);
    EXPECT_EQ(taken + nottaken, 8);
    EXPECT_GE(taken, 4);
}

TEST_F(Machine, ProfileOfSwitchesAsTheInterpreterWroteIt)
{
    ClassClass *cb = cls("bc/Corpus");
    MethodBlock *sw = method(cb, "sw");
    const unsigned char *op = sw->code + 1;   // iload_0 tableswitch
    ASSERT_TRUE(*op == opc_tableswitch || *op == opc_tableswitch_quick);
    EXPECT_EQ(countMmiTrace_switch(sw, op, 3), 0u);   // never executed
    for (int x : {1, 1, 3, 9})
        run_static(sw, x);
    op = sw->code + 1;
    uint32_t def = 0;
    EXPECT_EQ(totalCountMmiTrace_switch(sw, op, 3, &def), 4u);
    EXPECT_EQ(def, 1u);
    EXPECT_EQ(countMmiTrace_switch(sw, op, 3), 3u);
    uint16_t counts[4];
    int32_t keys[4], executed;
    uint32_t total, dflt;
    decodeMmiTrace_switch(sw, op, 3, &executed, &total, &dflt, counts, keys);
    EXPECT_EQ(executed, 3);
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(dflt, 1u);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(counts[3], 1);
    EXPECT_EQ(keys[1], 1);
    EXPECT_EQ(keys[3], 3);

    // A key without a pair counts where it fell: below the first key (index 0), or between
    // key i and the next, above the last for i = 3 (index -i).
    MethodBlock *lsw = method(cb, "lsw");
    const int run_keys[] = {100, 1000, 1000, 5, -3, 50, 2000, 1};
    for (int x : run_keys)
        run_static(lsw, x);
    op = lsw->code + 1;
    ASSERT_TRUE(*op == opc_lookupswitch || *op == opc_lookupswitch_quick);
    uint16_t lcounts[7];
    int32_t lkeys[7];
    decodeMmiTrace_switch(lsw, op, 3, &executed, &total, &dflt, lcounts + 3, lkeys + 3);
    const int pairs[] = {1, 100, 1000};
    int model[7] = {};
    for (int x : run_keys) {
        int below = 0;
        while (below < 3 && pairs[below] < x)
            below++;
        if (below < 3 && pairs[below] == x)
            model[3 + below + 1]++;
        else
            model[3 - below]++;
    }
    for (int i = -3; i <= 3; i++)
        EXPECT_EQ(lcounts[3 + i], model[3 + i]) << i;
    EXPECT_EQ(lkeys[3 + 3], 1000);
    EXPECT_EQ(total, 8u);
    EXPECT_EQ(dflt, 4u);
    uint32_t ldef = 0;
    EXPECT_EQ(totalCountMmiTrace_switch(lsw, op, 3, &ldef), 8u);
    EXPECT_EQ(ldef, 4u);
}

TEST(Reachability, BranchShapes)
{
    struct Case {
        std::vector<unsigned char> code;
        JIT_Result_type result;
        const char *reachable_starts;
    } cases[] = {
        {{3, 0x99, 0, 3, 0xB1}, JIT_SUCCESS_RETURN, "0 "},                 // ifeq to the next instruction
        {{3, 0x99, 0, 4, 0x00, 0xB1}, JIT_SUCCESS_RETURN, "0 4 5 "},       // ifeq over a nop
        {{3, 0x99, 0xFF, 0xFF}, JIT_FAIL_RETURN, ""},                      // falls off the end
        {{0xA7, 0, 10, 0xB1}, JIT_FAIL_RETURN, ""},                        // goto outside the code
        {{0xA7, 0, 4, 0x00, 0xB1}, JIT_SUCCESS_RETURN, "0 4 "},            // the nop is unreachable
    };
    for (const Case &c : cases) {
        MethodBlock mb{};
        std::vector<unsigned char> code = c.code;
        mb.code = code.data();
        mb.code_length = (uint32_t)code.size();
        uint32_t n = mb.code_length + 1;
        std::vector<uint32_t> a(2), b(2), d(2), w(2);
        std::vector<int32_t> stack(n);
        EXPECT_EQ(analyze_reachable_bb(&mb, n, a.data(), b.data(), d.data(), w.data(), stack.data()), c.result);
        if (c.result != JIT_SUCCESS_RETURN)
            continue;
        std::string starts;
        for (uint32_t pc = 0; pc < mb.code_length; pc++)
            if (BV_IS_SET(b.data(), pc))
                starts += std::to_string(pc) + " ";
        EXPECT_EQ(starts, c.reachable_starts);
    }
}

TEST(ProfileRegisters, LayoutOfNarrowRegisters)
{
    // u = 1: two bits per word; pc 13 (word 3) uses bits 6-7 of the byte below the code, pc 16
    // (word 4) bits 0-1 of the second byte below.
    unsigned char area[8 + 20] = {};
    MethodBlock mb{};
    mb.code = area + 8;
    mb.code_length = 20;
    int32_t saved_u = lumora_mmiProfileTraceRegistryUnit, saved_l = lumora_mmiProfileTraceHistoryLength;
    lumora_mmiProfileTraceRegistryUnit = 1;
    lumora_mmiProfileTraceHistoryLength = 2;
    area[7] = 0xC0;   // word 3: both outcomes taken
    area[6] = 0x01;   // word 4: marker only
    int32_t t, nt;
    decodeMmiTrace_quick(mb.code + 13, &mb, &t, &nt);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(nt, 0);
    decodeMmiTrace_nonquick(mb.code + 16, &mb, &t, &nt);
    EXPECT_EQ(t + nt, 1);
    lumora_mmiProfileTraceRegistryUnit = 3;
    lumora_mmiProfileTraceHistoryLength = 8;
    area[7] = 0xB4;   // 0b10110100: marker bit 2, outcomes 1 0 1 1 0
    decodeMmiTrace_nonquick(mb.code, &mb, &t, &nt);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(nt, 2);
    decodeMmiTrace_quick(mb.code, &mb, &t, &nt);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(nt, 4);
    area[7] = 0;
    decodeMmiTrace_nonquick(mb.code, &mb, &t, &nt);
    EXPECT_EQ(t + nt, 0);
    lumora_mmiProfileTraceRegistryUnit = saved_u;
    lumora_mmiProfileTraceHistoryLength = saved_l;
}

TEST(Signatures, ArgumentWordsAndReturnTypes)
{
    EXPECT_EQ(get_method_args_size(nullptr, "(JD[JLjava/lang/String;I)V"), 7);
    EXPECT_EQ(get_method_args_size(nullptr, "()V"), 0);
    EXPECT_EQ(get_method_args_size(nullptr, "([[Ljava/lang/Object;[IZ)I"), 3);
    char sig[] = "([I)[I";
    EXPECT_EQ(get_method_return_type(sig), '[');
    EXPECT_STREQ(get_method_return_signature(sig), "[I");
}

} // namespace
