// Calls of a method to itself and the store summaries of callees, on methods of real classes
// loaded by the host virtual machine: the treatment the inliner gives each self-call (a loop, a
// loop with accumulators, a copy of the body, or a call kept) and the calls left in the IR
// afterwards; the frame records that copies of code get; how the guard of a devirtualized call
// reaches its receiver; the kinds of locations a callee may store into, against the layout of the
// summaries (10 x place + type, bit 30 may throw).
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_cattr_gen.h"
#include "jit_frontend.h"
#include "jit_ipa.h"
#include "jit_loop.h"
#include "jit_options.h"
#include "jit_quad.h"
#include "vm.h"
#include "vm_host.h"

namespace {

struct Inlrec : VmHostTest<Inlrec> {
    static constexpr const char *classpath = INLREC_CLASSPATH;
    static void after_boot()
    {
        jit_quadruple_initialize();
        vm_host_run_static(vm_host_method("ir/Self", "warm"), 3);
        vm_host_run_static(vm_host_method("ir/Stores", "warm"), 2);
        vm_host_run_static(vm_host_method("ir/Held", "warm"), 3);
    }
    void TearDown() override
    {
        if (booted)
            jit_options_discard();
        VmHostTest<Inlrec>::TearDown();
    }
};

// A compilation of mb set up as compile control does it.
struct Compilation {
    MinfoT minfo{};
    MIuresT unresolved{};
    CRinfoT crinfo{};
    Compilation(MethodBlock *mb, const char *options)
    {
        vm_host_use_options(options, mb, &crinfo);
        vm_host_driver_setup(mb, &minfo, &unresolved, &crinfo);
    }
    ~Compilation() { jit_wmem_free_all(); }
    MIainfoT *ai() { return mi_ainfo(&minfo); }

    // The front end, then the inliner; FALSE when either fails or leaves the compilation.
    bool inline_calls()
    {
        if (JITTraverseByteCode(&minfo, vm::main_ee, 0) != JIT_SUCCESS_RETURN)
            return false;
        jit_ee_tmp_ext_t *rec = jit_tmp_ext(vm::main_ee);
        jmp_buf env;
        rec->p_env = &env;
        volatile JIT_Result_type r = JIT_FAIL_RETURN;
        if (setjmp(env) == 0)
            r = mi2_driver(&minfo);
        rec->p_env = nullptr;
        return r == JIT_SUCCESS_RETURN;
    }
};

constexpr const char *INLINING = "NALL;NBCOPT{none}{none};NINLINING{none}{none};NMI_CLASSFLOW";

uint32_t u2(const unsigned char *p) { return ((uint32_t)p[0] << 8) | p[1]; }

// The self-calls of the compiled method in pc order, each as its classification, '*' when it was
// carried out and 'E' for the one turned into a loop with accumulators.
std::string self_calls(Compilation &c)
{
    MethodBlock *mb = c.minfo.mb;
    std::vector<std::pair<int32_t, std::string>> v;
    for (MIilistT *mp = c.ai()->_mct_node._callee_list; mp != nullptr; mp = mp->_next) {
        if (target_mb_milist(mp) != mb)
            continue;
        std::string s = std::to_string(Get_classify_milist(mp));
        if (c.ai()->_ext_tail_recursion_mp == mp)
            s += 'E';
        if (Has_been_inlined_milist(mp))
            s += '*';
        v.emplace_back(mp->_pos._pc, s);
    }
    std::sort(v.begin(), v.end());
    std::string out;
    for (auto &e : v)
        out += (out.empty() ? "" : " ") + e.second;
    return out;
}

// Calls of the compiled method left in the reachable blocks: invoke records naming its method
// reference (the constant-pool index of its own calls in the bytecode).
int calls_of_itself(Compilation &c)
{
    MethodBlock *mb = c.minfo.mb;
    std::vector<uint32_t> refs;
    for (MIilistT *mp = c.ai()->_mct_node._callee_list; mp != nullptr; mp = mp->_next)
        if (target_mb_milist(mp) == mb)
            refs.push_back(u2(mb->code + mp->_pos._pc + 1));
    int n = 0;
    for (int32_t b = 1; b < c.minfo.n_bb - 1; b++) {
        BBattrT *bb = c.minfo.bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            if (Get_OPC(ca) >= OPC_IINVOKE && Get_OPC(ca) <= OPC_ANYINVOKE &&
                std::find(refs.begin(), refs.end(), ca->u.h.idx1) != refs.end())
                n++;
        }
    }
    return n;
}

// ---------------------------------------------------------------------------------------
// Self-calls

TEST_F(Inlrec, SelfCallsAndWhatBecomesOfThem)
{
    struct Case {
        const char *method;
        const char *extra;   // options added to the inlining ones
        const char *want;    // classifications (4 loop, 3 copy, 5 devirtualized, 6 none)
        int calls_left;
    } cases[] = {
        {"tail", "", "4*", 0},
        // n * f(n - 1): a loop with an accumulator; without that transformation, a copy whose
        // own call stays.
        {"combined", "", "3E*", 0},
        {"combined", ";NMI_EXTTAILREC", "3*", 1},
        {"scaled", "", "3*", 1},
        // two calls: two copies of the body, each with both calls
        {"two", "", "3* 3*", 4},
        {"two", ";NMI_RECUNFOLD", "6 6", 2},
        // a loop for the tail call, then a copy (with the loop) for the other
        {"both", "", "4* 3*", 1},
        {"tail", ";NMI_TAILREC", "3*", 1},
        // no return but through the call: as a loop it would never end
        {"endless", "", "6", 1},
        // a call in a try region; a tail call after one; a call used after one (handlers: no copy)
        {"inTry", "", "6", 1},
        {"afterTry", "", "4*", 0},
        {"usedAfterTry", "", "6", 1},
        // synchronized on `this`: copied and looped when the call is on `this`, kept otherwise
        {"syncThis", "", "3*", 1},
        {"syncTail", "", "4*", 0},
        {"syncOther", "", "6", 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.method) + k.extra);
        MethodBlock *mb = vm_host_method("ir/Self", k.method);
        ASSERT_NE(mb, nullptr);
        Compilation c(mb, (std::string(INLINING) + k.extra).c_str());
        ASSERT_TRUE(c.inline_calls());
        EXPECT_EQ(self_calls(c), k.want);
        EXPECT_EQ(calls_of_itself(c), k.calls_left);
    }
}

// Copies whose number of instructions passes the total code budget are given up.
TEST_F(Inlrec, CopiesWithinTheCodeBudget)
{
    MethodBlock *mb = vm_host_method("ir/Self", "two");
    int32_t saved = micntr_info.mi_ncode_result;
    for (int32_t budget : {4096, 20}) {
        SCOPED_TRACE(budget);
        micntr_info.mi_ncode_result = budget;
        Compilation c(mb, INLINING);
        ASSERT_TRUE(c.inline_calls());
        // three bodies of some 15 instructions each
        EXPECT_EQ(self_calls(c), budget == 4096 ? "3* 3*" : "6 6");
    }
    micntr_info.mi_ncode_result = saved;
}

// ---------------------------------------------------------------------------------------
// Frame records of copied code

struct Table {
    MinfoT minfo{};
    MethodBlock mbs[3] = {};
    Table(int32_t n, const std::vector<int32_t> &parents, const std::vector<int32_t> &pcs)
    {
        minfo.wsid = jit_wmem_init(0, FALSE);
        void *cc = nullptr;   // the first block of a method's code list is its committed code
        jit_code_mem_alloc(&cc, &minfo.m_block_list, sizeof(committed_code));
        size_t bytes = (size_t)n * (sizeof(int32_t) + sizeof(SFsuppT));
        void *p = nullptr;
        jit_code_mem_alloc(&p, &minfo.m_block_list, bytes);
        int32_t *pc = static_cast<int32_t *>(p);
        SFsuppT *t = reinterpret_cast<SFsuppT *>(pc + n);
        for (int32_t i = 0; i < n; i++) {
            t[i].mb = &mbs[i % 3];
            t[i].parent = i < (int32_t)parents.size() && parents[i] >= 0 ? &t[parents[i]] : nullptr;
            t[i].u.attr = 0;
            pc[n - 1 - i] = i < (int32_t)pcs.size() ? pcs[i] : -1;
        }
        minfo.sf_supplement_info = t;
        minfo.n_sf_supplement_info = minfo.size_of_sf_supplement_info_table = n;
        minfo.method_attrib |= MATTR_SYNCHRONIZED_FRAMES;
    }
    SFsuppT *t() { return minfo.sf_supplement_info; }
    int32_t index(const SFsuppT *r) { return r == nullptr ? -1 : (int32_t)(r - t()); }
};

// A block that ends with a call made in frame `frame` at bytecode position `pc`.
struct CallBlock {
    codeattribute rec{};
    CattrT table[1] = {&rec};
    BBattrT bb{};
    CallBlock(uint16_t frame, int32_t pc)
    {
        clear_cattr(&rec, pc);
        rec.attr = OPC_IINVOKE;
        rec.info_offset = frame;
        bb.ca_table = table;
        bb.n_code = 1;
    }
};

TEST_F(Inlrec, FrameRecordsOfCopies)
{
    // root, a inlined at pc 5 of root, b inlined at pc 7 of a
    Table tab(3, {-1, 0, 1}, {-1, 5, 7});
    CallBlock first(2, 9), second(0, 12);
    BBattrT *calls[2] = {&first.bb, &second.bb};
    ASSERT_TRUE(replicate_supplement_info(&tab.minfo, 2, 0, 2, calls));
    ASSERT_EQ(tab.minfo.n_sf_supplement_info, 9);
    EXPECT_EQ(tab.minfo.size_of_sf_supplement_info_table, 9);
    SFsuppT *t = tab.t();
    // the records kept, then each copy: its first record called from the call's frame at the
    // call's position, the others linked inside the copy with their own positions
    const int32_t parent[9] = {-1, 0, 1, 2, 3, 4, 0, 6, 7};
    const int32_t pos[9] = {-1, 5, 7, 9, 5, 7, 12, 5, 7};
    for (int32_t i = 0; i < 9; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tab.index(t[i].parent), parent[i]);
        EXPECT_EQ(t[i].mb, &tab.mbs[i % 3]);
        EXPECT_EQ(sf_call_position(&t[i]), pos[i]);
    }
    // Without call blocks (specialization's use) the first copied record keeps its parent.
    ASSERT_TRUE(replicate_supplement_info(&tab.minfo, 1, 1, 2, nullptr));
    t = tab.t();
    ASSERT_EQ(tab.minfo.n_sf_supplement_info, 11);
    EXPECT_EQ(tab.index(t[9].parent), 0);
    EXPECT_EQ(tab.index(t[10].parent), 9);
    EXPECT_EQ(sf_call_position(&t[9]), 5);
    EXPECT_EQ(sf_call_position(&t[10]), 7);
    // Nothing for no copies or no table.
    SFsuppT *before = tab.t();
    EXPECT_TRUE(replicate_supplement_info(&tab.minfo, 0, 0, 2, nullptr));
    EXPECT_EQ(tab.t(), before);
}

// A copy that would take the table past 32767 records is refused, the table left as it was.
TEST_F(Inlrec, FrameRecordLimit)
{
    for (int32_t n : {16383, 16384}) {
        SCOPED_TRACE(n);
        Table tab(n, {-1}, {-1});
        SFsuppT *before = tab.t();
        bool_t ok = replicate_supplement_info(&tab.minfo, 1, 0, n - 1, nullptr);
        EXPECT_EQ(ok, n == 16383);
        EXPECT_EQ(tab.minfo.n_sf_supplement_info, n == 16383 ? 2 * n : n);
        EXPECT_EQ(tab.t() == before, n != 16383);
    }
}

// The class-hierarchy patches of a guard's blocks, in the reachable ones only.
TEST_F(Inlrec, PatchesOfAnInterlockingGuard)
{
    std::vector<codeattribute> recs(6);
    std::vector<CattrT> ptr(6);
    for (int i = 0; i < 6; i++) {
        clear_cattr(&recs[i], i);
        recs[i].attr = i == 2 ? OPC_GOTO : OPC_CHA_PATCH;
        ptr[i] = &recs[i];
    }
    BBattrT b1{}, b2{}, b3{};
    b1.ca_table = &ptr[0];
    b1.n_code = 3;   // two patches and a jump
    b2.ca_table = &ptr[3];
    b2.n_code = 2;
    b2.attr = BBATTR_UNREACHABLE_CODE;
    b3.ca_table = &ptr[5];
    b3.n_code = 1;
    BBlistT l3{&b3, nullptr}, l2{&b2, &l3}, l1{&b1, &l2};
    ILGinfoT ilg{nullptr, &l1};
    std::vector<char> raw(sizeof(MIilistT) + 2 * sizeof(MImethodT), 0);
    MIilistT *mp = reinterpret_cast<MIilistT *>(raw.data());
    mp->_attr2 = MIIATTR2_INTERLOCKING_GUARD;
    mp->_m[2]._ilg_info = &ilg;
    EXPECT_EQ(calc_num_of_interlock_cha(mp, nullptr), 3);
}

// ---------------------------------------------------------------------------------------
// The position of a call site once its instruction exists

// A site at pc 10, the call's instruction 5 of block 3; its receiver loaded at `receiver_pc` and
// one more argument at pc 9. The bytecode-offset map, worked by hand: pcs 0-4 lie in block 2
// (instructions 0-4), pcs 5-12 in block 3 (instructions 0-7).
struct PlacedSite {
    codeposT pc2bb[13];
    MIposT pos[2];
    uint16_t attrs[2] = {};
    MIpinfoT pi{};
    std::vector<char> raw = std::vector<char>(sizeof(MIilistT) + 2 * sizeof(MImethodT), 0);
    MIilistT *mp = reinterpret_cast<MIilistT *>(raw.data());
    PlacedSite(uint32_t attr, int32_t receiver_pc)
    {
        for (uint32_t pc = 0; pc < 13; pc++)
            pc2bb[pc] = pc < 5 ? codeposT{2, pc} : codeposT{3, pc - 5};
        pos[0] = MIposT{receiver_pc, {7, 7}};
        pos[1] = MIposT{9, {7, 7}};
        pi._n_param = 2;
        pi._parameter_attr = attrs;
        pi._parameter_pos = pos;
        mp->_attr = attr | MIIATTR_POS_BY_PC;
        mp->_pos._pc = 10;
        mp->_param_info = &pi;
    }
};

// Block and instruction of the site and of each argument's load; a site not to be carried out
// keeps its argument positions as they were.
TEST_F(Inlrec, CallPositionAndArgumentLoads)
{
    constexpr uint32_t CARRY_OUT = MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING;
    struct Case {
        uint32_t attr;
        int32_t receiver_pc;
        int16_t receiver_index, argument_index;   // -2: left as it was (7)
    } cases[] = {
        {CARRY_OUT, 7, 2, 4},    // both loads in the call's block
        {CARRY_OUT, 3, -1, 4},   // the receiver in an earlier block
        {CARRY_OUT, -1, -1, 4},  // the receiver has no load of its own
        {0, 7, -2, -2},          // not carried out
    };
    MinfoT minfo{};
    CRinfoT crinfo{};
    minfo._crinfo = &crinfo;
    for (const Case &k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << k.attr << std::dec << " receiver at " << k.receiver_pc);
        PlacedSite s(k.attr, k.receiver_pc);
        update_location_info_of_method_invocation_info(s.mp, s.pc2bb, &minfo);
        EXPECT_EQ(s.mp->_pos._cfg._bb_idx, 3);
        EXPECT_EQ(s.mp->_pos._cfg._ca_idx, 5);
        EXPECT_EQ(s.mp->_attr, k.attr);   // only the by-offset bit goes
        EXPECT_EQ(s.pos[0]._cfg._ca_idx, k.receiver_index == -2 ? 7 : k.receiver_index);
        EXPECT_EQ(s.pos[1]._cfg._ca_idx, k.argument_index == -2 ? 7 : k.argument_index);
        if (k.receiver_index != -2) {
            EXPECT_EQ(s.pos[0]._cfg._bb_idx, 3);
            EXPECT_EQ(s.pos[1]._cfg._bb_idx, 3);
        }
    }
}

// A dispatched site whose guard can only test the receiver's class (no class-hierarchy patches:
// option NCHA, or NMI_CHAPATCH for the method; or a target decided half-way) is not carried out
// when its receiver is loaded outside the call's block. Expected bits worked by hand.
TEST_F(Inlrec, DispatchedSiteWithoutItsReceiverInTheBlock)
{
    MethodBlock *mb = vm_host_method("ir/Self", "two");
    ASSERT_NE(mb, nullptr);
    constexpr uint32_t CARRY_OUT = MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING;
    constexpr uint32_t VIRTUAL = 3u << MIIATTR_CALL_KIND_SHIFT, INTERFACE = 7u << MIIATTR_CALL_KIND_SHIFT;
    constexpr uint32_t NONVIRTUAL = 1u << MIIATTR_CALL_KIND_SHIFT, HALF = MIIATTR_HALF_DEVIRTUALIZATION;
    struct Case {
        const char *options;
        uint32_t attr;
        int32_t receiver_pc;   // 3: earlier block, 7: the call's block, -1: no load
        bool carried_out;
    } cases[] = {
        {"", VIRTUAL, 3, true},                  // patches guard it
        {"NCHA", VIRTUAL, 3, false},
        {"NMI_CHAPATCH", VIRTUAL, 3, false},
        {"NMI_CHAPATCH", INTERFACE, 3, false},
        {"", VIRTUAL | HALF, 3, false},
        {"", INTERFACE | HALF, -1, false},
        {"NCHA", VIRTUAL | HALF, 7, true},       // the receiver beside the call
        {"NCHA", NONVIRTUAL, 3, true},           // not dispatched
        {"NCHA", HALF, 3, true},                 // static
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(::testing::Message() << "options \"" << k.options << "\" attr " << std::hex << k.attr
                                          << std::dec << " receiver at " << k.receiver_pc);
        MinfoT minfo{};
        CRinfoT crinfo{};
        vm_host_use_options(k.options, mb, &crinfo);
        minfo._crinfo = &crinfo;
        PlacedSite s(k.attr | CARRY_OUT, k.receiver_pc);
        update_location_info_of_method_invocation_info(s.mp, s.pc2bb, &minfo);
        EXPECT_EQ(s.mp->_attr, k.attr | (k.carried_out ? CARRY_OUT : 0u));
        jit_options_discard();
    }
}

// ---------------------------------------------------------------------------------------
// Receivers of guarded calls

// How each guard of the compiled method reaches its receiver, in block order: "copy <opcode> <local>"
// when the call block copies the value made by <opcode> into <local> (the local the patch names)
// right after making it and stores no argument before the patch; "spill <local>" when the
// arguments are stored before the patch, the receiver last into <local>; "local <local>" when the
// patch names a local that the call block does not write.
std::vector<std::string> guard_receivers(Compilation &c)
{
    std::vector<std::string> out;
    for (int32_t b = 1; b < c.minfo.n_bb - 1; b++) {
        BBattrT *bb = c.minfo.bb_table[b];
        if (bb == nullptr || bb->n_code == 0 || Get_OPC(bb->ca_table[bb->n_code - 1]) != OPC_CHA_PATCH)
            continue;
        CattrT patch = bb->ca_table[bb->n_code - 1];
        if ((patch->u.h.idx1 & 0x3000) != 0x1000) {
            out.push_back("no receiver");
            continue;
        }
        const uint32_t local = (uint32_t)patch->e.ext_attr;
        std::string d = "local " + std::to_string(local);
        for (uint32_t i = 1; i + 1 < bb->n_code; i++)
            if (Get_OPC(bb->ca_table[i]) == OPC_XSTORE && bb->ca_table[i]->u.h.idx1 == local)
                d = "copy " + std::to_string(Get_OPC(bb->ca_table[i - 1])) + " " + std::to_string(local);
        if (bb->n_code >= 2) {
            CattrT before = bb->ca_table[bb->n_code - 2];
            if (Get_OPC(before) == OPC_ASTORE && before->u.h.idx1 == local)
                d = (d.rfind("local", 0) == 0 ? "spill " : "spill after " + d + " ") + std::to_string(local);
        }
        out.push_back(d);
    }
    return out;
}

// Worked from the bytecode, a local offset being the method's own number of locals: a receiver
// made in the call block by an array element load (AALOAD, opcode 40), a field load (AGETFIELD,
// 64) or a load of a local that the arguments then assign (ALOAD, 35) is copied into the new
// local right after it is made, the arguments staying on the stack; a receiver in a local left
// alone is read there; in nested the inner call (h.cell.mix) is guarded first and splits the
// block, so the outer receiver, made before the split, is stored with the arguments, and so is
// viaGet's receiver of mix, the result of get's guarded call.
TEST_F(Inlrec, ReceiversOfGuardedCalls)
{
    struct Case {
        const char *cls;
        const char *method;
        std::vector<std::string> want;
    } cases[] = {
        {"ir/Held", "elem", {"copy 40 2"}},
        {"ir/Held", "field", {"copy 64 2"}},
        {"ir/Held$Holder", "via", {"copy 64 2"}},
        {"ir/Held", "reassign", {"copy 35 3"}},
        {"ir/Held", "local", {"local 0"}},
        {"ir/Held", "nested", {"copy 64 3", "spill 3"}},
        // get's receiver is the local h; its result reaches mix's call block from get's join
        {"ir/Held", "viaGet", {"local 0", "spill 2"}},
    };
    std::string options = INLREC_DEVIRT_OPTIONS;
    std::replace(options.begin(), options.end(), ',', ';');
    for (const Case &k : cases) {
        SCOPED_TRACE(k.method);
        MethodBlock *mb = vm_host_method(k.cls, k.method);
        ASSERT_NE(mb, nullptr);
        Compilation c(mb, options.c_str());
        ASSERT_TRUE(c.inline_calls());
        std::vector<std::string> got = guard_receivers(c);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, k.want);
    }
}

// ---------------------------------------------------------------------------------------
// Store summaries

// The layout, from its rule: bit 10 x place + type, type by signature character.
constexpr const char *TYPES = "JIZBSCFDL[";
uint32_t kind(int place, char c) { return 1u << (10 * place + (int)(strchr(TYPES, c) - TYPES)); }
uint32_t F(char c) { return kind(0, c); }
uint32_t S(char c) { return kind(1, c); }
uint32_t E(char c) { return kind(2, c); }
constexpr uint32_t THROWS = 1u << 30;
constexpr uint32_t ALL = 0x3fffffffu;
// No compile options: NALL would switch the summaries off (NIPA, NIPA_ST).
constexpr const char *NO_OPTIONS = "";

struct Summaries : Inlrec {
    IPAstinfoT check(Compilation &c, const char *cls, const char *name, IPAstinfoT mask, uint32_t flags = 0)
    {
        MethodBlock *target = vm_host_method(cls, name);
        EXPECT_NE(target, nullptr);
        return ipa_check_stored(&c.minfo, vm::main_ee, target, mask, flags);
    }
};

TEST_F(Summaries, KindsStoredByCallees)
{
    uint32_t elements = 0;
    for (const char *p = TYPES; *p; p++)
        elements |= E(*p);
    struct Case {
        const char *name;
        IPAstinfoT mask;
        uint32_t flags;
        IPAstinfoT want;
    } cases[] = {
        {"intField", ALL | THROWS, 0, F('I')},
        // a caller that keeps no int field: nothing of its values is killed
        {"intField", ALL & ~F('I'), 0, 0},
        {"longField", ALL | THROWS, 0, F('J')},
        {"staticInt", ALL | THROWS, 0, S('I')},
        {"arrays", ALL | THROWS, 0, E('I') | E('Z') | E('B') | E('L') | E('[')},
        {"loadsOnly", ALL | THROWS, 0, 0},
        {"throwOnly", ALL | THROWS, 0, THROWS},
        // the store before an uncaught throw is not counted, unless the call is in a try region
        {"storeThenThrow", ALL | THROWS, 0, THROWS},
        {"storeThenThrow", ALL | THROWS, IPA_FLAG_IN_TRY, ALL | THROWS},
        {"guardedThrow", ALL | THROWS, 0, F('I') | THROWS},
        // a call that dispatches: everything; a final method's: its own stores
        {"virtualCall", ALL | THROWS, 0, ALL | THROWS},
        {"finalCall", ALL | THROWS, 0, F('J')},
        {"calls", ALL | THROWS, 0, F('I') | S('I')},
        // two static methods calling each other: both everything
        {"cycleA", ALL | THROWS, 0, ALL | THROWS},
        {"cycleB", ALL | THROWS, 0, ALL | THROWS},
        // System.arraycopy: any array element, may throw
        {"copy", ALL | THROWS, 0, elements | THROWS},
        // a monitor, a volatile field, a synchronized method: other threads' stores show there
        {"monitor", ALL | THROWS, 0, ALL | THROWS},
        {"volatileStore", ALL | THROWS, 0, ALL},
        {"volatileLoad", ALL | THROWS, 0, ALL},
        {"syncMethod", ALL | THROWS, 0, ALL},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.name) + (k.flags ? " in try" : ""));
        Compilation c(vm_host_method("ir/Stores", "warm"), NO_OPTIONS);
        EXPECT_EQ(check(c, "ir/Stores", k.name, k.mask, k.flags), k.want);
    }
    {
        // A super call naming the grandparent's method runs the parent's, which stores the long
        // field: the caller's summary is the parent's.
        // The classes' entries resolved, the call itself not rewritten by the interpreter.
        SCOPED_TRACE("superStore");
        for (const char *name : {"ir/SupBase", "ir/SupMid", "ir/SupLeaf"}) {
            ClassClass *cb = vm_host_class(name);
            ASSERT_NE(cb, nullptr);
            for (unsigned k = 1; k < cb->constantpool_count; k++) {
                int type = CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, k);
                if (type == CONSTANT_Methodref || type == CONSTANT_Fieldref) {
                    ASSERT_TRUE(vm_host_resolve(cb, k, vm::main_ee, 0, FALSE));
                }
            }
        }
        Compilation c(vm_host_method("ir/Stores", "warm"), NO_OPTIONS);
        EXPECT_EQ(check(c, "ir/SupLeaf", "superStore", ALL | THROWS), F('J'));
    }
    // The summary is made once per compilation and kept.
    Compilation c(vm_host_method("ir/Stores", "warm"), NO_OPTIONS);
    EXPECT_EQ(check(c, "ir/Stores", "calls", ALL), F('I') | S('I'));
    MIsinfoT *s = search_existing_misinfo(&c.minfo, vm_host_method("ir/Stores", "intField"));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->_ipa_info, nullptr);
    EXPECT_EQ(static_cast<IPAsummaryT *>(s->_ipa_info)->stinfo, F('I') | IPAst_Is_VALID);
    // The method itself: any element, may throw.
    EXPECT_EQ(check(c, "java/lang/System", "arraycopy", ALL | THROWS), elements | THROWS);
}

// A static store into a class not initialised yet may run its initialiser: everything, until the
// class is initialised. (Before its field is resolved, the callee is not summarised at all.)
TEST_F(Summaries, ClassInitialisation)
{
    {
        Compilation c(vm_host_method("ir/Stores", "warm"), NO_OPTIONS);
        EXPECT_EQ(check(c, "ir/Stores", "initOther", ALL | THROWS), ALL | THROWS);
    }
    // The field resolved, its class loaded but not initialised.
    ClassClass *cb = vm_host_class("ir/Stores");
    int32_t ref = -1;
    for (int32_t i = 1; i < cb->constantpool_count; i++) {
        if (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, i) != CONSTANT_Fieldref)
            continue;
        char *cname = nullptr, *name = nullptr, *sig = nullptr;
        vm_host_member_names(cb->constantpool, (uint16_t)i, &cname, &name, &sig);
        if (strcmp(cname, "ir/Other") == 0 && strcmp(name, "x") == 0)
            ref = i;
    }
    ASSERT_GT(ref, 0);
    ASSERT_TRUE(vm_host_resolve(cb, (unsigned)ref, vm::main_ee, 0, FALSE));
    ASSERT_FALSE(cbIsInitialized(vm_host_class("ir/Other")));
    {
        Compilation c(vm_host_method("ir/Stores", "warm"), NO_OPTIONS);
        EXPECT_EQ(check(c, "ir/Stores", "initOther", ALL | THROWS), ALL);
    }
    vm_host_run_static(vm_host_method("ir/Stores", "warmOther"), 1);
    Compilation c(vm_host_method("ir/Stores", "warm"), NO_OPTIONS);
    EXPECT_EQ(check(c, "ir/Stores", "initOther", ALL | THROWS), S('I'));
}

// NIPA for the compiled method, or NIPA_ST for all, leave every kind to the caller.
TEST_F(Summaries, SwitchedOff)
{
    for (const char *off : {"NIPA", "NIPA_ST"}) {
        SCOPED_TRACE(off);
        Compilation c(vm_host_method("ir/Stores", "warm"), off);
        EXPECT_EQ(check(c, "ir/Stores", "intField", 0x12345u), 0x12345u);
        EXPECT_EQ(check(c, "ir/Stores", "loadsOnly", ALL), ALL);
    }
}

} // namespace
