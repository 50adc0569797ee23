// The front end over real classes of the host virtual machine: javac-compiled and Jasmin-made
// methods become block tables, pc-to-block tables, exception, subroutine and catcher tables
// and depth-first orders. The per-block code-attribute generator is a small fixture here that
// makes one record per instruction and the successor lists from the bytecode.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_vm.h"
#include "vm_host.h"
#include "jit_frontend.h"
#include "jit_hist.h"
#include "jit_mem.h"
#include "jit_loop.h"
#include "jit_quad.h"
#include "vm.h"

// A work pool that cannot be made when asked (the catcher builder's temporary pool).
static int fail_next_pool_init;
extern "C" MEM_CTR_ID_T __real__Z13jit_wmem_initji(size_t size, bool_t make_clean);
extern "C" MEM_CTR_ID_T __wrap__Z13jit_wmem_initji(size_t size, bool_t make_clean)
{
    if (fail_next_pool_init > 0 && --fail_next_pool_init == 0)
        return nullptr;
    return __real__Z13jit_wmem_initji(size, make_clean);
}

namespace {

int &resolve_calls = vm_host_resolve_calls;
bool &throw_thread_death = vm_host_throw_thread_death;   // the next resolution throws ThreadDeath
std::vector<MethodBlock *> &frames_seen = vm_host_frames_seen;  // innermost compiled frame's method per resolution

struct frontend : VmHostTest<frontend> {
    static constexpr const char *classpath = FRONTEND_CLASSPATH;
    // Resolutions counted, then the machine's.
    static void after_boot() { lumora_ResolveClassConstantFromClass2 = vm_host_counting_resolve; }

    static ClassClass *cls(const char *name) { return vm_host_class(name); }
    static MethodBlock *method(ClassClass *cb, const char *name) { return vm_host_method(cb, name); }
    static int32_t run_static(MethodBlock *mb, int32_t arg) { return vm_host_run_static(mb, arg); }

    // A compilation's records around mb, as the compile loop and set-up leave them.
    struct Compilation : VmHostCompilation {
        explicit Compilation(MethodBlock *mb) : VmHostCompilation(mb, true) {}
    };
};

// ---- the fixture generator: one record per instruction, successors from the bytecode ----

int32_t be16(const unsigned char *p) { return (int16_t)((p[0] << 8) | p[1]); }
int32_t be32(const unsigned char *p) { return (int32_t)(((uint32_t)p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]); }

JIT_Result_type fixture_gen(MinfoT *minfo, MIsinfoT *misinfo, BBattrT *bb, uint32_t ca_table_size, CattrT *ca_table,
                            int32_t n_code, codeposT *pc2bb, int32_t *jsr_body_entry_table, int32_t *n_jsr_body_entry,
                            int32_t *terminal_link_table, int32_t *n_terminal_link, int32_t term_bb_index,
                            uint32_t start_pc, bool_t, int32_t, int32_t, int32_t, int32_t, MIilistT *, MIilistT **,
                            MethodBlock *, int16_t, int32_t *n_inc_maxstack, PSCinfoT **, int32_t)
{
    MethodBlock *mb = misinfo->_mb;
    const unsigned char *code = mb->code;
    uint32_t pc = start_pc, last_pc = start_pc;
    EXPECT_LE((uint32_t)n_code, ca_table_size);
    for (int32_t i = 0; i < n_code; i++) {
        CattrT ca = ca_table[i];
        clear_cattr(ca, (int32_t)pc);
        ca->ext_attr2 = code[pc];   // the bytecode, for the dumps
        last_pc = pc;
        pc += bytecode_length_at(code, mb->code_length, pc);
    }
    bb->n_code = (uint32_t)n_code;
    bb->ca_table_size = ca_table_size;
    bb->ca_table = ca_table;
    CattrT last = ca_table[n_code - 1];
    int op = code[last_pc];
    std::vector<int32_t> succ;
    auto block_at = [&](int32_t target) { return (int32_t)pc2bb[target].bb_no; };
    auto link_terminal = [&]() {
        succ.push_back(term_bb_index);
        terminal_link_table[(*n_terminal_link)++] = bb->bb_id;
    };
    if ((op >= opc_ifeq && op <= opc_if_acmpne) || op == opc_ifnull || op == opc_ifnonnull) {
        last->attr = OPC_ICMP1;
        succ = {block_at((int32_t)pc), block_at((int32_t)last_pc + be16(code + last_pc + 1))};
    } else if (op == opc_goto || op == opc_goto_w) {
        last->attr = OPC_GOTO;
        int32_t off = op == opc_goto ? be16(code + last_pc + 1) : be32(code + last_pc + 1);
        succ = {block_at((int32_t)last_pc + off)};
        last->e.ext_attr = (uintptr_t)succ[0];
    } else if (op == opc_jsr || op == opc_jsr_w) {
        int32_t off = op == opc_jsr ? be16(code + last_pc + 1) : be32(code + last_pc + 1);
        int32_t head = block_at((int32_t)last_pc + off);
        int32_t idx = 0;
        while (idx < *n_jsr_body_entry && jsr_body_entry_table[idx] != -head)
            idx++;
        if (idx == *n_jsr_body_entry)
            jsr_body_entry_table[(*n_jsr_body_entry)++] = -head;
        last->attr = OPC_JSR;
        last->e.ext_attr = (uintptr_t)head;
        last->u.sindex = idx;
        succ = {block_at((int32_t)pc)};
    } else if (op == opc_ret) {
        last->attr = OPC_OTHER | (OTHERS_OP_RET << 16);
        link_terminal();
    } else if ((op >= opc_ireturn && op <= opc_return) || op == opc_athrow) {
        last->attr = op == opc_athrow ? OPC_ATHROW : OPC_OTHER | (OTHERS_OP_RETURN << 16);
        link_terminal();
    } else if (op == opc_tableswitch || op == opc_lookupswitch) {
        last->attr = OPC_SWITCH;
        uint32_t t = (last_pc + 4) & ~3u;
        succ.push_back(block_at((int32_t)last_pc + be32(code + t)));
        if (op == opc_tableswitch) {
            int32_t lo = be32(code + t + 4), hi = be32(code + t + 8);
            for (int32_t k = 0; k <= hi - lo; k++)
                succ.push_back(block_at((int32_t)last_pc + be32(code + t + 12 + 4 * k)));
        } else {
            int32_t n = be32(code + t + 4);
            for (int32_t k = 0; k < n; k++)
                succ.push_back(block_at((int32_t)last_pc + be32(code + t + 12 + 8 * k)));
        }
    } else {
        succ = {block_at((int32_t)pc)};
    }
    bb->n_fwd_entry = (int32_t)succ.size();
    bb->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, succ.size() * sizeof(BBidxT)));
    for (size_t i = 0; i < succ.size(); i++) {
        bb->fwd_entry[i] = succ[i];
        if (succ[i] != term_bb_index)
            minfo->bb_table[succ[i]]->n_bwd_entry++;
    }
    *n_inc_maxstack = 0;
    return JIT_SUCCESS_RETURN;
}

struct UseFixtureGenerator {
    jit_gen_bb_cattr_fn saved = jit_gen_bb_cattr;
    UseFixtureGenerator() { jit_gen_bb_cattr = fixture_gen; }
    ~UseFixtureGenerator() { jit_gen_bb_cattr = saved; }
};

// ---- readable forms of the tables ----

std::string ints(const int32_t *v, int32_t n)
{
    std::string s;
    for (int32_t i = 0; i < n; i++)
        s += (i ? " " : "") + std::to_string(v[i]);
    return s;
}

// "succ" of every block 0..n_bb-2, '|' between blocks, 'x' for an unreachable block.
std::string succs(MinfoT *m)
{
    std::string s;
    for (int32_t b = 0; b < m->n_bb - 1; b++) {
        BBattrT *bb = m->bb_table[b];
        s += (b ? "|" : "") + std::string(Is_unreach_bbattr(bb) ? "x" : "") + ints(bb->fwd_entry, bb->n_fwd_entry);
    }
    return s;
}

std::string dfs(MinfoT *m) { return ints(m->dfs_list, m->n_dfs_list); }

std::string links(MinfoT *m)
{
    BBattrT *t = m->bb_table[m->n_bb - 1];
    std::vector<int32_t> v(t->fwd_entry, t->fwd_entry + t->n_bwd_entry);
    std::sort(v.begin(), v.end());
    return ints(v.data(), (int32_t)v.size());
}

// "start-end>handler" per entry.
std::string eh(MinfoT *m)
{
    std::string s;
    for (int32_t i = 0; m->exception_handler_table != nullptr && i < m->n_exception_handler_entry; i++) {
        CatchFrameJIT *c = &m->exception_handler_table[i];
        s += (i ? " " : "") + std::to_string(c->start_pc) + "-" + std::to_string(c->end_pc) + ">" +
             std::to_string(c->handler_pc);
    }
    return s;
}

// Catcher lists: entry indices per entry, '=' for an entry sharing the previous one's.
std::string catchers(MinfoT *m)
{
    compiledCatchFrame *f = static_cast<compiledCatchFrame *>(m->compiled_catch_frame);
    std::string s;
    for (int32_t i = 0; f != nullptr && i < m->n_exception_handler_entry; i++) {
        s += i ? " " : "";
        if (f[i].n_catcher == CCF_SAME_AS_PREVIOUS) {
            s += "=";
            continue;
        }
        s += "{";
        for (uint32_t c = 0; c < f[i].n_catcher; c++)
            s += (c ? "," : "") + std::to_string(f[i].entry_top[c].handler.cf_jit_index);
        s += "}";
    }
    return s;
}

// pc:block.offset for every instruction start, and the entry at code_length.
std::string pc2bb(codeposT *t, MethodBlock *mb)
{
    std::string s;
    for (uint32_t pc = 0; pc < mb->code_length; pc++)
        if (pc == 0 || t[pc].bb_no != t[pc - 1].bb_no || t[pc].offset != t[pc - 1].offset)
            s += std::to_string(pc) + ":" + std::to_string(t[pc].bb_no) + "." + std::to_string(t[pc].offset) + " ";
    return s + "end:" + std::to_string(t[mb->code_length].bb_no) + "." + std::to_string(t[mb->code_length].offset);
}

// ---- tests ----

struct TableCase {
    const char *cls, *name;
    const char *pc2bb, *succs, *links, *eh, *catchers, *dfs;
};

bool run_front_end(frontend::Compilation &c, JIT_Result_type expect = JIT_SUCCESS_RETURN)
{
    JIT_Result_type r = JITTraverseByteCode(&c.minfo, vm::main_ee, 0);
    EXPECT_EQ(r, expect) << "prescan flags " << std::hex << c.minfo.mb->xe.jit_data.CompiledCodeFlags;
    return r == expect;
}

TEST_F(frontend, TablesOfTheCorpus)
{
    UseFixtureGenerator gen;
    const TableCase cases[] = {
        // cls, name, pc2bb, successors, terminal links, exception table, catchers, depth-first list
        {"fe/Shapes", "straight", "0:1.0 1:1.1 2:1.2 3:1.3 end:2.0", "1|2", "1", "", "", "0 1 2"},
        {"fe/Shapes", "diamond", "0:1.0 1:1.1 4:2.0 5:2.1 6:2.2 9:3.0 10:3.1 11:4.0 12:4.1 end:5.0", "1|2 3|4|4|5", "4", "", "", "0 1 2 3 4 5"},
        {"fe/Shapes", "loopRet", "0:1.0 1:1.1 2:1.2 3:1.3 4:2.0 5:2.1 6:2.2 9:3.0 10:3.1 12:3.2 15:4.0 16:4.1 17:5.0 18:5.1 19:5.2 20:5.3 21:5.4 24:5.5 27:6.0 28:6.1 end:7.0", "1|2|3 6|4 5|7|2|7", "4 6", "", "", "0 1 2 3 5 4 6 7"},
        {"fe/Shapes", "nested", "0:1.0 2:1.1 3:1.2 4:1.3 5:2.0 8:3.0 9:3.1 10:3.2 11:4.0 14:5.0 15:5.1 16:5.2 17:6.0 18:6.1 end:7.0", "1 3 5|2|4|4|6|6|7", "6", "1-2>3 1-4>5", "{0,1} {1}", "0 1 2 4 6 3 5 7"},
        {"fe/Shapes", "sw", "0:1.0 1:1.1 28:2.0 30:2.1 31:3.0 33:3.1 34:4.0 35:4.1 end:5.0", "1|4 2 3|5|5|5", "2 3 4", "", "", "0 1 4 2 3 5"},
        {"fe/FeAsm", "toEnd", "0:1.0 1:1.1 4:2.0 5:2.1 6:3.0 7:3.1 8:4.0 9:4.1 10:4.2 end:5.0", "1 4|2 3|5|5|5", "2 3 4", "1-5>4", "{0}", "0 1 2 3 4 5"},
        {"fe/FeAsm", "fin", "0:1.0 1:1.1 2:1.2 3:1.3 4:2.0 7:3.0 8:3.1 9:4.0 10:4.1 13:5.0 14:5.1 15:6.0 16:6.1 19:6.2 end:7.0", "1 4 -6|2|3|7|5|7|7", "3 5 6", "1-2>4", "{0}", "0 1 2 3 4 5 7"},
        {"fe/FeAsm", "dead", "0:1.0 1:1.1 4:2.0 7:2.1 8:3.0 9:3.1 10:3.2 end:4.0", "1 3|2|4|4", "2 3", "2-2>3", "{0}", "0 1 2 3 4"},
        {"fe/FeAsm", "sharedHandler", "0:1.0 1:1.1 2:1.2 5:2.0 6:2.1 7:2.2 8:2.3 9:2.4 10:3.0 11:3.1 12:3.2 end:4.0", "1 3|2 3|4|4", "2 3", "1-3>3", "{0}", "0 1 2 3 4"},
        {"fe/FeAsm", "dup", "0:1.0 1:1.1 2:1.2 3:1.3 4:2.0 5:2.1 6:2.2 7:3.0 8:3.1 9:3.2 end:4.0", "1 2 2 3|4|4|4", "1 2 3", "1-2>2 1-2>2 1-3>3", "{0,1,2} = {2}", "0 1 2 3 4"},
    };
    for (const TableCase &tc : cases) {
        SCOPED_TRACE(std::string(tc.cls) + "." + tc.name);
        MethodBlock *mb = method(cls(tc.cls), tc.name);
        Compilation c(mb);
        if (!run_front_end(c))
            continue;
        MIsinfoT *mis = mi_ainfo(&c.minfo)->_misinfo;
        codeposT *t = generate_pc2bb_table(&c.minfo, mis, 1, c.minfo.wsid);
        if (getenv("FE_DUMP")) {
            printf("{\"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\"},\n", tc.cls, tc.name,
                   pc2bb(t, mb).c_str(), succs(&c.minfo).c_str(), links(&c.minfo).c_str(), eh(&c.minfo).c_str(),
                   catchers(&c.minfo).c_str(), dfs(&c.minfo).c_str());
            jit_dump_ir(stdout, &c.minfo, "front end");
            ADD_FAILURE() << "FE_DUMP set: tables printed, a dump run never passes";
        }
        EXPECT_EQ(pc2bb(t, mb), tc.pc2bb);
        EXPECT_EQ(succs(&c.minfo), tc.succs);
        EXPECT_EQ(links(&c.minfo), tc.links);
        EXPECT_EQ(eh(&c.minfo), tc.eh);
        EXPECT_EQ(catchers(&c.minfo), tc.catchers);
        EXPECT_EQ(dfs(&c.minfo), tc.dfs);
    }
}


// A method whose bytecode stores into local 0, in any form, leaves the receiver untracked: local
// 0 may hold null or another value, and no later pass may take it for the receiver.
TEST_F(frontend, StoresIntoLocalZeroLeaveTheReceiverUntracked)
{
    const struct {
        const char *name;
        bool untracked;
    } cases[] = {
        {"selfNull", true},      // astore_0
        {"selfIndexed", true},   // astore 0
        {"selfWide", true},      // wide astore 0 (widened below)
        {"selfInt", true},       // istore_0, iinc 0
        {"selfLong", true},      // lstore_0 over locals 0 and 1
        {"selfRead", false},     // stores into local 1 only
        {"staticStore", false},  // local 0 of a static method is an argument like the others
    };
    ClassClass *cb = cls("fe/FeAsm");
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        MethodBlock *mb = method(cb, tc.name);
        if (strcmp(tc.name, "selfWide") == 0) {
            static const unsigned char wide_astore_0[] = {opc_wide, opc_astore, 0, 0};
            ASSERT_EQ(memcmp(mb->code + 1, "\x4b\x00\x00\x00", 4), 0);
            memcpy(mb->code + 1, wide_astore_0, sizeof wide_astore_0);
        }
        Compilation c(mb);
        if (!run_front_end(c))
            continue;
        EXPECT_EQ((c.minfo.method_attrib & MATTR_RECEIVER_UNTRACKED) != 0, tc.untracked);
    }
}

// The unlikely arm of a two-way branch is searched first and so laid out after the likely one.
TEST_F(frontend, DepthFirstOrderPlacesTheUnlikelyArmLast)
{
    UseFixtureGenerator gen;
    Compilation c(method(cls("fe/Shapes"), "diamond"));
    ASSERT_TRUE(run_front_end(c));
    // 1: if a <= 0 -> 3 | 2: r = 1 -> 4 | 3: r = 2 | 4: return
    struct Case {
        uint32_t attr, ext;
        const char *dfs;
    } cases[] = {
        {0, 0, "0 1 2 3 4 5"},
        {BBATTR_PRIOR_JUMP_PATH, 0, "0 1 3 2 4 5"},   // the fall-through (2) is unlikely
        {0, BBEXT_PRIOR_FALL_PATH, "0 1 2 3 4 5"},
    };
    for (const Case &k : cases) {
        c.bb(1)->attr = (c.bb(1)->attr & ~BBATTR_PRIOR_JUMP_PATH) | k.attr;
        c.bb(1)->ext_attr = (c.bb(1)->ext_attr & ~BBEXT_PRIOR_FALL_PATH) | k.ext;
        ASSERT_TRUE(generate_dfs_list(&c.minfo));
        EXPECT_EQ(dfs(&c.minfo), k.dfs);
    }
    // A block inside a valid loop searches its loop exit first.
    Compilation l(method(cls("fe/Shapes"), "loopRet"));
    ASSERT_TRUE(run_front_end(l));
    for (int32_t b : {2, 3, 5}) {
        l.bb(b)->attr |= BBATTR_WITHIN_LOOP;
        l.bb(b)->loop_id = 0;
    }
    ASSERT_TRUE(generate_dfs_list(&l.minfo));
    EXPECT_EQ(dfs(&l.minfo), "0 1 2 3 5 4 6 7");
}

// The exception-precise order: handler regions after the body in nesting order, a handler also
// reached by ordinary flow refused, handlers and subroutines nothing reaches removed.
TEST_F(frontend, PreciseOrderNestsHandlersAndRemovesUnreachedOnes)
{
    UseFixtureGenerator gen;
    {
        Compilation c(method(cls("fe/Shapes"), "nested"));
        ASSERT_TRUE(run_front_end(c));
        ASSERT_TRUE(generate_dfs_list(&c.minfo));
        EXPECT_EQ(dfs(&c.minfo), "0 1 2 4 6 3 5 7");
        EXPECT_TRUE(c.bb(3)->attr & BBATTR_HANDLER_ENTRY_POINT);
        EXPECT_TRUE(c.bb(5)->attr & BBATTR_IN_HANDLER);
        EXPECT_FALSE(c.bb(1)->attr & BBATTR_IN_HANDLER);
    }
    {
        // A try inside a handler, listed first in the exception table: the plain order takes
        // the handlers in table order, the precise one puts the inner handler after the
        // handler that holds its range.
        Compilation c(method(cls("fe/FeAsm"), "nestOrder"));
        ASSERT_TRUE(run_front_end(c));
        EXPECT_EQ(eh(&c.minfo), "4-5>6 1-2>3");
        EXPECT_EQ(dfs(&c.minfo), "0 1 2 6 3 4 5 7");
        ASSERT_TRUE(generate_dfs_list(&c.minfo));
        EXPECT_EQ(dfs(&c.minfo), "0 1 2 3 4 5 6 7");
        EXPECT_EQ(succs(&c.minfo), "1 6 3|2|7|4|5|7|7");   // block 0's list keeps table order
    }
    {
        // A handler inside its own range, reached only by an exception, after the body.
        Compilation c(method(cls("fe/FeAsm"), "toEnd"));
        ASSERT_TRUE(run_front_end(c));
        ASSERT_TRUE(generate_dfs_list(&c.minfo));
        EXPECT_EQ(dfs(&c.minfo), "0 1 2 3 4 5");
        EXPECT_EQ(c.bb(4)->attr & (BBATTR_HANDLER_ENTRY_POINT | BBATTR_IN_HANDLER),
                  BBATTR_HANDLER_ENTRY_POINT | BBATTR_IN_HANDLER);
        EXPECT_EQ(c.bb(5)->attr & BBATTR_IN_TRY, 0u);   // the range ends at the terminal
    }
    {
        // The jump of the body to the handler: no precise order; the plain one accepts it.
        Compilation c(method(cls("fe/FeAsm"), "sharedHandler"));
        ASSERT_TRUE(run_front_end(c));
        EXPECT_FALSE(generate_dfs_list(&c.minfo));
        EXPECT_TRUE(generate_dfs_list_without_care_of_exception(&c.minfo));
        EXPECT_EQ(dfs(&c.minfo), "0 1 2 3 4");
    }
    {
        // The handler of a range over dead code goes with its entry and catch frame.
        Compilation c(method(cls("fe/FeAsm"), "dead"));
        ASSERT_TRUE(run_front_end(c));
        int32_t n_code = c.minfo.n_code;
        ASSERT_TRUE(generate_dfs_list(&c.minfo));
        EXPECT_EQ(dfs(&c.minfo), "0 1 2 4");
        EXPECT_EQ(succs(&c.minfo), "1|2|4|x4");
        EXPECT_EQ(links(&c.minfo), "2");
        EXPECT_EQ(c.minfo.n_exception_handler_entry, 0);
        EXPECT_EQ(c.minfo.exception_handler_table, nullptr);
        EXPECT_EQ(c.minfo.n_code, n_code - 3);
        EXPECT_EQ(c.bb(3)->n_code, 0u);
    }
    {
        // A subroutine called only from that kind of handler goes with it.
        Compilation c(method(cls("fe/FeAsm"), "deadFin"));
        ASSERT_TRUE(run_front_end(c));
        EXPECT_EQ(succs(&c.minfo), "1 3 -5|2|6|4|6|6");
        EXPECT_EQ(c.minfo.n_jsr_entry, 1);
        ASSERT_TRUE(generate_dfs_list(&c.minfo));
        EXPECT_EQ(dfs(&c.minfo), "0 1 2 6");
        EXPECT_EQ(succs(&c.minfo), "1|2|6|x4|x6|x6");
        EXPECT_EQ(c.minfo.n_jsr_entry, 0);
        EXPECT_EQ(c.minfo.n_exception_handler_entry, 0);
        EXPECT_EQ(links(&c.minfo), "2");
    }
    {
        // A finally: the subroutine is called from the body and from the handler.
        Compilation c(method(cls("fe/FeAsm"), "fin"));
        ASSERT_TRUE(run_front_end(c));
        ASSERT_TRUE(generate_dfs_list(&c.minfo));
        EXPECT_EQ(dfs(&c.minfo), "0 1 2 3 4 5 7");
        ASSERT_EQ(c.minfo.n_jsr_entry, 1);
        EXPECT_EQ(ints(c.minfo.jsr_entry[0].dfs_list, c.minfo.jsr_entry[0].n_dfs_list), "6");
        EXPECT_TRUE(c.bb(6)->attr & BBATTR_JSR_ENTRY_POINT);
        EXPECT_EQ(c.minfo.jsr_entry[0].parent_jindex, -1);
        // A subroutine body reached by ordinary flow first keeps an empty list of its own.
        {
            Compilation d(method(cls("fe/FeAsm"), "fin"));
            ASSERT_TRUE(run_front_end(d));
            d.bb(3)->fwd_entry[0] = 6;   // block 3 now falls into the body instead of returning
            d.bb(6)->n_bwd_entry++;
            ASSERT_TRUE(generate_dfs_list_without_care_of_exception(&d.minfo));
            EXPECT_EQ(d.minfo.jsr_entry[0].attr, JSRATTR_BODY_REACHED);
            EXPECT_EQ(d.minfo.jsr_entry[0].n_dfs_list, 0);
            EXPECT_EQ(dfs(&d.minfo), "0 1 2 3 6 4 5 7");
        }
        // The subroutine returns; a body that loses its ret makes every caller end the method.
        std::vector<uint32_t> visited(1);
        analyze_noret_jsr(&c.minfo, visited.data());
        EXPECT_EQ(c.minfo.jsr_entry[0].attr, 0);
        last_code_bbattr(c.bb(6))->attr = OPC_ATHROW;
        analyze_noret_jsr(&c.minfo, visited.data());
        EXPECT_EQ(c.minfo.jsr_entry[0].attr, JSRATTR_NO_RETURN);
        // the calls in blocks 2 and 4 now end the method; 3 and 5 lose their predecessor
        EXPECT_EQ(succs(&c.minfo), "1 4 -6|2|7|7|7|7|7");
        EXPECT_EQ(links(&c.minfo), "2 3 4 5 6");
        EXPECT_EQ(c.bb(3)->n_bwd_entry, 0);
        EXPECT_EQ(c.bb(5)->n_bwd_entry, 0);
    }
}

// The older builder of option NNEWDFS: ordinary blocks, then the handler blocks (the handler
// searched last first), subroutines in their own lists, unreached blocks detached.
TEST_F(frontend, TraditionalOrder)
{
    UseFixtureGenerator gen;
    struct Case {
        const char *cls, *name;
        const char *dfs, *jsr, *succs;
    } cases[] = {
        {"fe/Shapes", "loopRet", "0 1 2 3 5 4 6 7", "", "1|2|3 6|4 5|7|2|7"},
        {"fe/Shapes", "nested", "0 1 2 4 6 5 3 7", "", "1 3 5|2|4|4|6|6|7"},
        {"fe/FeAsm", "fin", "0 1 2 3 4 5 7", "6", "1 4 -6|2|3|7|5|7|7"},
        {"fe/FeAsm", "nestOrder", "0 1 2 3 4 5 6 7", "", "1 6 3|2|7|4|5|7|7"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.cls) + "." + k.name);
        Compilation c(method(cls(k.cls), k.name));
        ASSERT_TRUE(run_front_end(c));
        ASSERT_TRUE(generate_dfs_list_traditional(&c.minfo));
        EXPECT_EQ(dfs(&c.minfo), k.dfs);
        std::string j;
        for (int32_t i = 0; i < c.minfo.n_jsr_entry; i++)
            j += ints(c.minfo.jsr_entry[i].dfs_list, c.minfo.jsr_entry[i].n_dfs_list);
        EXPECT_EQ(j, k.jsr);
        EXPECT_EQ(succs(&c.minfo), k.succs);
    }
    // A block nothing reaches loses its successors, and its successor a predecessor.
    Compilation c(method(cls("fe/Shapes"), "diamond"));
    ASSERT_TRUE(run_front_end(c));
    c.bb(1)->fwd_entry[1] = 2;   // both arms of block 1 lead to 2: block 3 is left alone
    c.bb(2)->n_bwd_entry++;
    int32_t n_code = c.minfo.n_code;
    ASSERT_TRUE(generate_dfs_list_traditional(&c.minfo));
    EXPECT_EQ(dfs(&c.minfo), "0 1 2 4 5");
    EXPECT_EQ(succs(&c.minfo), "1|2 2|4|x|5");
    EXPECT_EQ(c.bb(4)->n_bwd_entry, 1);
    EXPECT_EQ(c.minfo.n_code, n_code - 2);
}

// The depth-first builder cannot have its work memory: the front end fails instead of leaving
// the later stages without a block order.
TEST_F(frontend, FrontEndFailsWithoutWorkMemoryForTheOrder)
{
    UseFixtureGenerator gen;
    Compilation c(method(cls("fe/Shapes"), "diamond"));
    MEM_CTR_ID_T local = c.minfo.wsid_local;
    fail_next_pool_init = 1;
    EXPECT_TRUE(run_front_end(c, JIT_FAIL_RETURN));
    EXPECT_EQ(fail_next_pool_init, 0);
    EXPECT_EQ(c.minfo.wsid_local, local);
}

// Extra code attributes of one instruction move the later instructions of its block.
TEST_F(frontend, PcToBlockTableFollowsExtraAttributes)
{
    UseFixtureGenerator gen;
    MethodBlock *mb = method(cls("fe/Shapes"), "diamond");
    Compilation c(mb);
    ASSERT_TRUE(run_front_end(c));
    MIsinfoT *mis = mi_ainfo(&c.minfo)->_misinfo;
    codeposT *t = generate_pc2bb_table(&c.minfo, mis, 1, c.minfo.wsid);
    // istore_1 at 5 in block 2 (iconst_1 4, istore_1 5, goto 6) gets two more; the operand
    // bytes of the goto keep their entry
    update_pc2bb_table(t, 2, 5, 2, mis);
    EXPECT_EQ(pc2bb(t, mb), "0:1.0 1:1.1 4:2.0 5:2.3 6:2.4 7:2.2 9:3.0 10:3.1 11:4.0 12:4.1 end:5.0");
    // Inlining numbers a callee's blocks from a later block.
    codeposT *u = generate_pc2bb_table(&c.minfo, mis, 7, c.minfo.wsid);
    EXPECT_EQ(pc2bb(u, mb), "0:7.0 1:7.1 4:8.0 5:8.1 6:8.2 9:9.0 10:9.1 11:10.0 12:10.1 end:11.0");
}

// Exception tables laid by hand over FeAsm.regions: blocks 1-5 in a row, each branching to the
// next, and the one-block handlers 6-9 outside every range.
struct HandEntry {
    int32_t start, end, handler;
    uint16_t type;
};

// Lays the table, the handler entries of block 0 and the blocks' try regions (the first listed
// entry covering a block); only the first `listed` entries get catcher lists, as when the
// entries of an inlined body are added after the lists were built.
void lay_table(frontend::Compilation &c, const std::vector<HandEntry> &t, int32_t listed)
{
    MinfoT *m = &c.minfo;
    int32_t n = (int32_t)t.size();
    CatchFrameJIT *cf = static_cast<CatchFrameJIT *>(jit_wmem_alloc(TRUE, m->wsid, (size_t)n * sizeof(CatchFrameJIT)));
    memset(cf, 0, (size_t)n * sizeof(CatchFrameJIT));
    BBattrT *b0 = c.bb(0);
    b0->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, m->wsid, (size_t)(n + 1) * sizeof(BBidxT)));
    b0->fwd_entry[0] = 1;
    b0->n_fwd_entry = n + 1;
    for (int32_t b = 1; b <= 9; b++) {
        c.bb(b)->try_region_no = -1;
        c.bb(b)->attr &= ~(BBATTR_IN_TRY | BBATTR_HANDLER_ENTRY_POINT | BBATTR_SET_TRY_REGION_NO);
    }
    for (int32_t i = n - 1; i >= 0; i--) {
        cf[i].start_pc = (uint16_t)t[i].start;
        cf[i].end_pc = (uint16_t)t[i].end;
        cf[i].handler_pc = (uint16_t)t[i].handler;
        cf[i].catchType = t[i].type;
        b0->fwd_entry[1 + i] = t[i].handler;
        for (int32_t b = t[i].start; b < t[i].end; b++) {
            c.bb(b)->try_region_no = i;
            c.bb(b)->attr |= BBATTR_IN_TRY;
        }
        c.bb(t[i].handler)->attr |= BBATTR_HANDLER_ENTRY_POINT;
    }
    m->exception_handler_table = cf;
    m->exception_handler_table_size = n;
    m->n_cf_chunk = 0;
    m->n_exception_handler_entry = m->n_try_region = listed;
    ASSERT_EQ(generate_ccf(m), 0);
    m->n_exception_handler_entry = n;
}

// Block `from` jumps over the blocks up to `to` (both successors), which nothing else reaches.
void jump_over(frontend::Compilation &c, int32_t from, int32_t to)
{
    BBattrT *b = c.bb(from);
    c.bb(b->fwd_entry[0])->n_bwd_entry -= 2;
    b->fwd_entry[0] = b->fwd_entry[1] = to;
    c.bb(to)->n_bwd_entry += 2;
}

// (handler block, catch type) of every catcher of the region block b lies in, in order.
std::vector<std::pair<int32_t, uint16_t>> catchers_of(MinfoT *m, int32_t b)
{
    std::vector<std::pair<int32_t, uint16_t>> v;
    BBattrT *bb = m->bb_table[b];
    if (bb->try_region_no < 0)
        return v;
    compiledCatchFrame *f = static_cast<compiledCatchFrame *>(m->compiled_catch_frame);
    int32_t r = bb->try_region_no;
    while (r > 0 && f[r].n_catcher == CCF_SAME_AS_PREVIOUS)
        r--;
    for (uint32_t k = 0; k < f[r].n_catcher; k++) {
        const CatchFrameJIT &e = m->exception_handler_table[f[r].entry_top[k].handler.cf_jit_index];
        v.push_back({e.handler_pc, e.catchType});
    }
    return v;
}

// Handlers that go with their unreachable blocks leave every reachable block in the region whose
// catchers are exactly the entries covering it, in table order (the virtual machine's search
// order), checked against that search over random tables of nested, disjoint and repeated
// ranges, the inner ones listed first; catcher lists that miss the latest entries keep every
// handler.
TEST_F(frontend, HandlerRemovalKeepsEveryBlocksCatchers)
{
    UseFixtureGenerator gen;
    {
        Compilation c(method(cls("fe/FeAsm"), "regions"));
        ASSERT_TRUE(run_front_end(c));
        ASSERT_EQ(succs(&c.minfo), "1 6 7 8 9|2 2|3 3|4 4|5 5|10|10|10|10|10");
    }
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int32_t removals = 0, stale_cases = 0;
    for (int round = 0; round < 150; round++) {
        // Nested or disjoint ranges over blocks 1-5, sometimes an entry repeated.
        std::vector<HandEntry> t;
        int32_t want = 1 + (int32_t)rnd(5);
        for (int tries = 0; tries < 40 && (int32_t)t.size() < want; tries++) {
            int32_t s = 1 + (int32_t)rnd(5), e = s + 1 + (int32_t)rnd((uint32_t)(6 - s));
            bool laminar = true;
            for (const HandEntry &o : t)
                laminar &= e <= o.start || o.end <= s || (o.start <= s && e <= o.end) || (s <= o.start && o.end <= e);
            if (!laminar)
                continue;
            HandEntry h{s, e, 6 + (int32_t)rnd(4), (uint16_t)(rnd(3) * 4)};
            t.push_back(h);
            if (rnd(4) == 0)
                t.push_back(h);
        }
        std::stable_sort(t.begin(), t.end(), [](const HandEntry &a, const HandEntry &b) {
            return a.end - a.start != b.end - b.start ? a.end - a.start < b.end - b.start : a.start < b.start;
        });
        int32_t n = (int32_t)t.size();
        int32_t listed = rnd(3) == 0 ? 1 + (int32_t)rnd((uint32_t)n) : n;
        Compilation c(method(cls("fe/FeAsm"), "regions"));
        ASSERT_TRUE(run_front_end(c));
        lay_table(c, t, listed);
        int32_t from = 1 + (int32_t)rnd(4), to = from + 1 + (int32_t)rnd((uint32_t)(5 - from));
        if (to > from + 1)
            jump_over(c, from, to);
        auto live = [&](int32_t b) { return b <= from || b >= to; };
        std::string what = "round " + std::to_string(round);
        ASSERT_TRUE(generate_dfs_list(&c.minfo)) << what;
        if (listed < n) {
            // Entries without catcher lists: the lists are built now, as the inliner does, and
            // no handler a reachable block needs may have gone meanwhile.
            stale_cases++;
            c.minfo.n_try_region = c.minfo.n_exception_handler_entry;
            ASSERT_EQ(generate_ccf(&c.minfo), 0);
        }
        removals += n - c.minfo.n_exception_handler_entry;
        for (int32_t b = 1; b <= 5; b++) {
            if (!live(b)) {
                EXPECT_TRUE(Is_unreach_bbattr(c.bb(b))) << what << " block " << b;
                continue;
            }
            std::vector<std::pair<int32_t, uint16_t>> expect;
            for (const HandEntry &e : t)
                if (e.start <= b && b < e.end)
                    expect.push_back({e.handler, e.type});
            EXPECT_EQ(catchers_of(&c.minfo, b), expect) << what << " block " << b;
            EXPECT_EQ(Is_intry_bbattr(c.bb(b)), !expect.empty()) << what << " block " << b;
            EXPECT_LT(c.bb(b)->try_region_no, std::max(c.minfo.n_exception_handler_entry, 0)) << what;
        }
    }
    EXPECT_GT(removals, 20);   // the rounds did remove handlers
    EXPECT_GT(stale_cases, 10);
}

// A region whose catcher list no longer names its own entry: its blocks move to the region of
// the catchers that remain when that entry's handler goes.
TEST_F(frontend, BlocksOfARemovedHandlersRegionMoveToTheRemainingCatchers)
{
    UseFixtureGenerator gen;
    Compilation c(method(cls("fe/FeAsm"), "regions"));
    ASSERT_TRUE(run_front_end(c));
    // entry 0 covers block 2 (handler 6), entry 1 block 5 (handler 8), entry 2 blocks 1-4
    // (handler 7)
    lay_table(c, {{2, 3, 6, 0}, {5, 6, 8, 0}, {1, 5, 7, 0}}, 3);
    ASSERT_EQ(catchers(&c.minfo), "{0,2} {1} {2}");
    compiledCatchFrame *f = static_cast<compiledCatchFrame *>(c.minfo.compiled_catch_frame);
    f[0].entry_top[0] = f[0].entry_top[1];   // region 0 names only entry 2 now
    f[0].n_catcher = 1;
    ASSERT_TRUE(generate_dfs_list(&c.minfo));
    EXPECT_EQ(eh(&c.minfo), "5-6>8 1-5>7");
    EXPECT_EQ(catchers(&c.minfo), "{0} {1}");
    for (int32_t b = 1; b <= 4; b++)
        EXPECT_EQ(c.bb(b)->try_region_no, 1) << b;
    EXPECT_EQ(c.bb(5)->try_region_no, 0);
    EXPECT_TRUE(Is_unreach_bbattr(c.bb(6)));
}

// Catchers of an inlined callee's entries: its own enclosing entries first, then every catcher
// of the caller's entry around the call site; a builder that cannot work fails the compilation.
TEST_F(frontend, CatchersOfInlinedEntriesAndTheBuildersFailure)
{
    UseFixtureGenerator gen;
    Compilation c(method(cls("fe/Shapes"), "nested"));
    ASSERT_TRUE(run_front_end(c));
    ASSERT_EQ(eh(&c.minfo), "1-2>3 1-4>5");
    // Entry 0 stands for a callee inlined at a call inside entry 1's range: chunk 0 the method
    // (entry 1), chunk 1 the callee (entry 0) called from within entry 1.
    CatchFrameJIT saved[2] = {c.minfo.exception_handler_table[0], c.minfo.exception_handler_table[1]};
    c.minfo.exception_handler_table[0] = saved[1];
    c.minfo.exception_handler_table[1] = saved[0];
    CFinfoT chunks[3] = {{c.minfo.mb, 0, 0, -1, 7, 0}, {c.minfo.mb, 1, 1, 0, 7, 1}};
    c.minfo.cf_chunk_info = chunks;
    c.minfo.n_cf_chunk = 2;
    c.minfo.cf_chunk_size = 3;
    ASSERT_EQ(generate_ccf(&c.minfo), 0);
    EXPECT_EQ(chunks[0]._caller_chunk, -1);
    EXPECT_EQ(chunks[1]._caller_chunk, 0);
    EXPECT_EQ(catchers(&c.minfo), "{0} {1,0}");
    fail_next_pool_init = 1;
    EXPECT_EQ(generate_ccf(&c.minfo), 1);
    EXPECT_EQ(fail_next_pool_init, 0);
}

// Relocation of the catcher tables into the code area with the code addresses of the handler
// blocks; try regions recorded during emission, with a full table doubling.
TEST_F(frontend, CatchFramesRelocatedWithTryRegions)
{
    UseFixtureGenerator gen;
    Compilation c(method(cls("fe/FeAsm"), "dup"));
    ASSERT_TRUE(run_front_end(c));
    ASSERT_EQ(c.minfo.n_try_region, 3);
    init_try_region(&c.minfo);
    char code[64];
    regist_try_region(&c.minfo, code + 0, 0);
    regist_try_region(&c.minfo, code + 2, 0);    // same region still open: nothing
    regist_try_region(&c.minfo, code + 4, 2);    // switch: closes region 0
    regist_try_region(&c.minfo, code + 6, -1);
    regist_try_region(&c.minfo, code + 8, 1);
    regist_try_region(&c.minfo, code + 10, 2);   // the fourth record: the table doubles
    regist_try_region(&c.minfo, code + 12, -1);
    compiledCatchRegion *r = static_cast<compiledCatchRegion *>(c.minfo.compiled_catch_region);
    ASSERT_EQ(r->n_region, 6u);
    EXPECT_EQ(c.minfo.compiled_catch_region_idx, 4);
    void *bb2code[5] = {nullptr, code + 20, code + 30, code + 40, code + 50};
    ASSERT_EQ(JITsetCatchFrame(&c.minfo, bb2code), 0);
    compiledCatchRegion *h = static_cast<compiledCatchRegion *>(c.minfo.exception_handler_table[0].compiled_CatchFrame);
    ASSERT_EQ(h->n_region, 4u);
    EXPECT_EQ(h->region_top[0].try_no, 0u);
    EXPECT_EQ(h->region_top[0].start, code + 0);
    EXPECT_EQ(h->region_top[0].end, code + 4);
    EXPECT_EQ(h->region_top[1].end, code + 6);
    EXPECT_EQ(h->region_top[3].start, code + 10);
    EXPECT_EQ(h->region_top[3].end, code + 12);
    compiledCatchFrame *f = reinterpret_cast<compiledCatchFrame *>(h->region_top + 4);
    EXPECT_EQ(f, c.minfo.compiled_catch_frame);
    ASSERT_EQ(f[0].n_catcher, 3u);
    EXPECT_EQ(f[0].entry_top[0].handler.code_ptr, code + 30);   // block 2
    EXPECT_EQ(f[0].entry_top[2].handler.code_ptr, code + 40);   // block 3
    EXPECT_EQ(f[0].entry_top[0].use_object, 1);
    EXPECT_EQ(f[1].n_catcher, CCF_SAME_AS_PREVIOUS);
    EXPECT_EQ(f[2].entry_top, f[0].entry_top + 3);
}



// The catch clauses of one try and nested try regions: each entry's catcher list is the next
// entry's with itself in front, so the lists share their tails in one run of records (a method of
// d nested regions keeps d records, not d(d+1)/2); a region beside the inner ones, whose list
// has the same tail, keeps a copy of its own. Relocation completes every record once.
TEST_F(frontend, CatchersOfManyClausesAndDeepNestingShareTheirTails)
{
    UseFixtureGenerator gen;
    Compilation c(method(cls("fe/FeAsm"), "regions"));
    ASSERT_TRUE(run_front_end(c));
    // 200 clauses over block 2, one over block 3, 200 over blocks 1-4 (inner entries first, as
    // javac lists them); handlers 6-9 in turn, every entry its own catch type.
    const int32_t inner = 200, outer = 200, n = inner + 1 + outer;
    std::vector<HandEntry> t;
    for (int32_t i = 0; i < n; i++) {
        int32_t start = i < inner ? 2 : i == inner ? 3 : 1, end = i < inner ? 3 : i == inner ? 4 : 5;
        t.push_back({start, end, 6 + i % 4, (uint16_t)(i + 1)});
    }
    lay_table(c, t, n);
    compiledCatchFrame *f = static_cast<compiledCatchFrame *>(c.minfo.compiled_catch_frame);
    auto expected = [&](int32_t i) {
        std::vector<uint32_t> v;
        for (int32_t j = i; j < n; j++)
            if (t[j].start <= t[i].start && t[i].end <= t[j].end)
                v.push_back((uint32_t)j);
        return v;
    };
    for (int32_t i = 0; i < n; i++) {
        std::vector<uint32_t> got;
        for (uint32_t k = 0; k < f[i].n_catcher; k++)
            got.push_back(f[i].entry_top[k].handler.cf_jit_index);
        ASSERT_EQ(got, expected(i)) << "entry " << i;
    }
    for (int32_t i = 0; i < inner; i++)
        EXPECT_EQ(f[i].entry_top, f[0].entry_top + i) << i;
    for (int32_t k = 0; k < outer; k++)
        EXPECT_EQ(f[inner + 1 + k].entry_top, f[0].entry_top + inner + k) << k;
    EXPECT_TRUE(f[inner].entry_top < f[0].entry_top || f[inner].entry_top >= f[0].entry_top + inner + outer)
        << "the region beside the inner ones has a list of its own";
    char code[100];
    void *bb2code[10] = {};
    for (int32_t b = 0; b < 10; b++)
        bb2code[b] = code + 10 * b;
    ASSERT_EQ(JITsetCatchFrame(&c.minfo, bb2code), 0);
    f = static_cast<compiledCatchFrame *>(c.minfo.compiled_catch_frame);
    for (int32_t i = 0; i < n; i++) {
        std::vector<uint32_t> want = expected(i);
        ASSERT_EQ(f[i].n_catcher, want.size());
        for (uint32_t k = 0; k < f[i].n_catcher; k++) {
            EXPECT_EQ(f[i].entry_top[k].handler.code_ptr, bb2code[t[want[k]].handler]) << i << " " << k;
            EXPECT_EQ(f[i].entry_top[k].cpx, t[want[k]].type) << i << " " << k;
        }
    }
}

// Catcher lists that one block of code memory cannot hold fail the compilation (the reason in
// the compile history) instead of writing through a null block.
TEST_F(frontend, CatchListsBeyondABlockOfCodeMemoryFailTheCompilation)
{
    UseFixtureGenerator gen;
    Compilation c(method(cls("fe/FeAsm"), "regions"));
    ASSERT_TRUE(run_front_end(c));
    // 200 catch clauses of one try: 200 records, 3 200 bytes, for code chunks of 2 KiB.
    std::vector<HandEntry> t;
    for (int32_t i = 0; i < 200; i++)
        t.push_back({1, 5, 6 + i % 4, (uint16_t)(i + 1)});
    lay_table(c, t, 200);
    uint32_t unit = globalAnchor.jit_code_chunk_unit;
    globalAnchor.jit_code_chunk_unit = 2048;
    jit_history_attempt_begins();
    int rc = generate_ccf(&c.minfo);
    globalAnchor.jit_code_chunk_unit = unit;
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(jit_history_reason_given());
}

// Nested handlers: the inner entry's catchers end with the outer handler's, each catcher is
// relocated to its own handler block's code, the catch types stay, and a synchronized method's
// handlers hold its monitor.
TEST_F(frontend, NestedCatchersRelocated)
{
    UseFixtureGenerator gen;
    MethodBlock *mb = method(cls("fe/Shapes"), "nested");
    Compilation c(mb);
    ASSERT_TRUE(run_front_end(c));
    ASSERT_EQ(eh(&c.minfo), "1-2>3 1-4>5");
    uint16_t inner_type = c.minfo.exception_handler_table[0].catchType;
    uint16_t outer_type = c.minfo.exception_handler_table[1].catchType;
    ASSERT_NE(inner_type, 0);
    ASSERT_NE(outer_type, 0);
    ASSERT_NE(inner_type, outer_type);
    char code[80];
    void *bb2code[7] = {nullptr, code + 10, code + 20, code + 30, code + 40, code + 50, code + 60};
    uint16_t access = mb->member.access;
    mb->member.access |= ACC_SYNCHRONIZED;
    ASSERT_EQ(JITsetCatchFrame(&c.minfo, bb2code), 0);
    mb->member.access = access;
    compiledCatchFrame *f = static_cast<compiledCatchFrame *>(c.minfo.exception_handler_table[0].compiled_CatchFrame);
    EXPECT_EQ(f, c.minfo.compiled_catch_frame);
    ASSERT_EQ(f[0].n_catcher, 2u);
    ASSERT_EQ(f[1].n_catcher, 1u);
    EXPECT_EQ(f[1].entry_top, f[0].entry_top + 1);   // the inner list's tail is the outer list
    struct {
        compiledCatchFrameTbl *t;
        void *code;
        uint16_t type;
    } rows[] = {{&f[0].entry_top[0], code + 30, inner_type},
                {&f[0].entry_top[1], code + 50, outer_type},
                {&f[1].entry_top[0], code + 50, outer_type}};
    for (auto &r : rows) {
        EXPECT_EQ(r.t->handler.code_ptr, r.code);
        EXPECT_EQ(r.t->cpx, r.type);
        EXPECT_EQ(r.t->n_sync, 1u);
        EXPECT_EQ(r.t->use_object, 1);
    }
}

// A method with inlined frames: a handler inside an inlined synchronized method (two deep)
// holds those monitors too, on top of the method's own; one in the root holds only its own.
TEST_F(frontend, HandlersOfInlinedFramesHoldTheirMonitors)
{
    UseFixtureGenerator gen;
    MethodBlock *mb = method(cls("fe/Shapes"), "nested");
    Compilation c(mb);
    ASSERT_TRUE(run_front_end(c));
    ASSERT_EQ(eh(&c.minfo), "1-2>3 1-4>5");
    // root <- A (synchronized) <- B (synchronized) <- C (not synchronized)
    SFsuppT frames[4] = {};
    frames[0].mb = mb;
    for (int i = 1; i < 4; i++) {
        frames[i].mb = mb;
        frames[i].parent = &frames[i - 1];
    }
    frames[1].u.sync.syncentered = 1;
    frames[1].u.sync.n_syncentered = 1;
    frames[2].u.sync.syncentered = 1;
    frames[2].u.sync.n_syncentered = 2;
    frames[3].u.sync.n_syncentered = 2;
    c.minfo.sf_supplement_info = frames;
    c.minfo.n_sf_supplement_info = 4;
    c.minfo.method_attrib |= MATTR_SYNCHRONIZED_FRAMES;
    struct Case {
        bool synchronized;
        uint16_t inner_frame, outer_frame;   // the frames of the two handlers' first instructions
        uint32_t inner_sync, outer_sync;
    } cases[] = {
        {false, 3, 0, 2, 0},
        {true, 3, 0, 3, 1},
        {true, 1, 2, 2, 3},
        {false, 0, 0, 0, 0},
    };
    uint16_t access = mb->member.access;
    for (const Case &k : cases) {
        c.minfo.bb_table[3]->ca_table[0]->info_offset = k.inner_frame;
        c.minfo.bb_table[5]->ca_table[0]->info_offset = k.outer_frame;
        char code[80];
        void *bb2code[7] = {nullptr, code + 10, code + 20, code + 30, code + 40, code + 50, code + 60};
        mb->member.access = k.synchronized ? (uint16_t)(access | ACC_SYNCHRONIZED) : access;
        c.minfo.compiled_catch_frame = nullptr;
        ASSERT_EQ(generate_ccf(&c.minfo), 0);
        ASSERT_EQ(JITsetCatchFrame(&c.minfo, bb2code), 0);
        mb->member.access = access;
        compiledCatchFrame *f = static_cast<compiledCatchFrame *>(c.minfo.exception_handler_table[0].compiled_CatchFrame);
        ASSERT_EQ(f[0].n_catcher, 2u);
        EXPECT_EQ(f[0].entry_top[0].n_sync, k.inner_sync);
        EXPECT_EQ(f[0].entry_top[1].n_sync, k.outer_sync);
        EXPECT_EQ(f[1].entry_top[0].n_sync, k.outer_sync);
    }
}

// A handler is told it may drop the exception object only when, in quadruple form, its first
// instruction is an object link whose destination was taken away.
TEST_F(frontend, HandlersThatDropTheExceptionObject)
{
    UseFixtureGenerator gen;
    // dup: three entries over handler blocks 2, 2 and 3; entry 0's catchers {0,1,2}.
    struct Case {
        const char *what;
        bool quadruple;
        uint32_t opc;
        unsigned dest_class;
        bool empty;
        int expect;
    } cases[] = {
        {"object link without destination", true, OPC_OBJECTLINK, MC_NOT_USE, false, 0},
        {"object link into the stack top", true, OPC_OBJECTLINK, MC_STACKTOP, false, 1},
        {"object link into a local", true, OPC_OBJECTLINK, MC_LOCAL, false, 1},
        {"other first instruction", true, OPC_ASTORE, MC_NOT_USE, false, 1},
        {"empty handler block", true, OPC_OBJECTLINK, MC_NOT_USE, true, 1},
        {"records not yet quadruples", false, OPC_OBJECTLINK, MC_NOT_USE, false, 1},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        Compilation c(method(cls("fe/FeAsm"), "dup"));
        ASSERT_TRUE(run_front_end(c));
        BBattrT *h = c.bb(2);
        CattrT first = h->ca_table[0];
        first->attr = tc.opc;
        memset(&first->q.quadruple, 0, sizeof first->q.quadruple);
        first->q.quadruple.destination.unit.tag = (uint16_t)(TP_OBJECT << 4 | tc.dest_class);
        if (tc.empty)
            h->n_code = 0;
        if (tc.quadruple)
            c.minfo.method_attrib |= MATTR_QUADRUPLE;
        char code[64];
        void *bb2code[5] = {nullptr, code + 20, code + 30, code + 40, code + 50};
        ASSERT_EQ(JITsetCatchFrame(&c.minfo, bb2code), 0);
        compiledCatchFrame *f = static_cast<compiledCatchFrame *>(c.minfo.compiled_catch_frame);
        ASSERT_EQ(f[0].n_catcher, 3u);
        EXPECT_EQ(f[0].entry_top[0].handler.code_ptr, code + 30);
        EXPECT_EQ(f[0].entry_top[0].use_object, tc.expect);
        EXPECT_EQ(f[0].entry_top[1].use_object, tc.expect);   // the duplicate entry, same block
        EXPECT_EQ(f[0].entry_top[2].use_object, 1);           // block 3 untouched
    }
}

// Grafting a callee's handlers and subroutines as inlining does: the callee's entries follow
// the caller's, its blocks take the innermost new entry, and its catchers end with the
// catchers of the caller's entry around the call site.
TEST_F(frontend, InlinedHandlersAndSubroutinesJoinTheTables)
{
    UseFixtureGenerator gen;
    MethodBlock *mb = method(cls("fe/Shapes"), "nested");
    Compilation c(mb);
    ASSERT_TRUE(run_front_end(c));
    MinfoT *m = &c.minfo;
    bool_t regen = FALSE;
    table_expansion(m, 0, 2, 0, 0, 0, 0, FALSE, &regen);
    // The "callee" is the method itself, its blocks standing where the caller's are, called
    // from inside the caller's entry 1.
    codeposT *t = generate_pc2bb_table(m, mi_ainfo(m)->_misinfo, 1, m->wsid);
    EXPECT_EQ(add_exception_handler_table(m, mb, 1, t, 1), 1);
    EXPECT_EQ(eh(m), "1-2>3 1-4>5 1-2>3 1-4>5");
    EXPECT_EQ(succs(m).substr(0, 9), "1 3 5 3 5");
    ASSERT_EQ(m->n_cf_chunk, 2);
    EXPECT_EQ(m->cf_chunk_info[0]._end_offset, 1);
    EXPECT_EQ(m->cf_chunk_info[1]._start_offset, 2);
    EXPECT_EQ(m->cf_chunk_info[1]._end_offset, 3);
    EXPECT_EQ(c.bb(1)->try_region_no, 2);
    EXPECT_EQ(c.bb(2)->try_region_no, 3);
    EXPECT_EQ(c.bb(3)->try_region_no, 3);
    ASSERT_EQ(generate_ccf(m), 0);
    EXPECT_EQ(catchers(m), "{0,1} {1} {2,3,1} {3,1}");
    EXPECT_EQ(m->cf_chunk_info[1]._caller_chunk, 0);

    // A subroutine of a callee joins block 0's list after the handlers.
    Compilation f(method(cls("fe/FeAsm"), "fin"));
    ASSERT_TRUE(run_front_end(f));
    table_expansion(&f.minfo, 0, 0, 0, 0, 1, 0, FALSE, &regen);
    int32_t entry[1] = {-2};
    add_jsr_entry(&f.minfo, entry, 1);
    EXPECT_EQ(succs(&f.minfo).substr(0, 10), "1 4 -6 -2|");
    ASSERT_EQ(f.minfo.n_jsr_entry, 2);
    EXPECT_EQ(f.minfo.jsr_entry[1].parent_jindex, -1);
    EXPECT_EQ(f.minfo.jsr_entry[1].n_dfs_list, 0);
}


// A compilation entered from the interpreter at a loop: the transfer entry block jumps to the
// loop head, comes last in block 0's list and in the order, and takes the loop head's region.
uint32_t backward_goto_pc(MethodBlock *mb)
{
    for (uint32_t pc = 0; pc < mb->code_length; pc += bytecode_length_at(mb->code, mb->code_length, pc))
        if (mb->code[pc] == opc_goto && be16(mb->code + pc + 1) < 0)
            return pc;
    ADD_FAILURE() << "no backward goto";
    return 0;
}

TEST_F(frontend, TransferPointEntryBlock)
{
    UseFixtureGenerator gen;
    struct Case {
        const char *name;
        const char *succs, *dfs;
        int32_t bwdj, head, try_no;
    } cases[] = {
        {"loopRet", "1 7|2|3 6|4 5|8|2|8|2", "0 1 2 3 5 4 6 7 8", 5, 2, -1},
        // 2: try starts | 3: i < n ? | 4: body, back to 3 | 5: leaves the try | 6: handler
        {"loopTry", "1 6 8|2|3|4 5|3|7|7|9|3", "0 1 2 3 4 5 7 6 8 9", 4, 3, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        MethodBlock *mb = method(cls("fe/Shapes"), k.name);
        Compilation c(mb);
        TPentryT e;
        memset(&e, 0, sizeof e);
        e.bwd_jump_address = mb->code + backward_goto_pc(mb);
        c.minfo.transfer_point_info.n_tp_entry = 1;
        c.minfo.transfer_point_info.tp_table = &e;
        c.minfo.method_attrib |= MATTR_TRANSFER_POINT;
        ASSERT_TRUE(run_front_end(c));
        MinfoT *m = &c.minfo;
        int32_t entry = m->n_bb - 2;
        if (getenv("FE_DUMP")) {
            jit_dump_ir(stdout, m, "transfer point");
            ADD_FAILURE() << "FE_DUMP set: tables printed, a dump run never passes";
        }
        EXPECT_EQ(succs(m), k.succs);
        EXPECT_EQ(dfs(m), k.dfs);
        EXPECT_EQ(e._tp_entry_bbattr, c.bb(entry));
        EXPECT_EQ(e._tp_glue_last_bbattr, c.bb(entry));
        EXPECT_EQ(e.bwdj_bbattr, c.bb(k.bwdj));
        EXPECT_EQ(e.tp_bbattr, c.bb(k.head));
        EXPECT_EQ(e.try_region_no, k.try_no);
        EXPECT_EQ(c.bb(entry)->try_region_no, k.try_no);
        EXPECT_EQ((c.bb(entry)->attr & BBATTR_IN_TRY) != 0, k.try_no >= 0);
        EXPECT_EQ(c.bb(entry)->ext_attr & (BBEXT_RARE_PATH | BBEXT_TRANSFER_ENTRY_POINT | BBEXT_TRANSFER_GLUE_LAST),
                  BBEXT_RARE_PATH | BBEXT_TRANSFER_ENTRY_POINT | BBEXT_TRANSFER_GLUE_LAST);
        EXPECT_TRUE(Is_transfer_bwdj_bbattr(c.bb(k.bwdj)));
        EXPECT_TRUE(Is_transfer_point_bbattr(c.bb(k.head)));
        ASSERT_EQ(c.bb(entry)->n_code, 1u);
        EXPECT_EQ(Get_OPC(c.bb(entry)->ca_table[0]), (uint32_t)OPC_GOTO);
        EXPECT_EQ(c.bb(entry)->ca_table[0]->e.ext_attr, (uintptr_t)k.head);
    }
}

// ---- loop tables ----

// A loop over blocks of a compiled method: levels innermost first, each holding the blocks of
// the levels inside it.
LinfoT *make_loop(MinfoT *m, int32_t id, std::vector<std::vector<int32_t>> levels, bool invalid = false)
{
    LinfoT *l = static_cast<LinfoT *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LinfoT)));
    memset(l, 0, sizeof *l);
    l->loop_id = id;
    l->attr = invalid ? LINFO_INVALID_LOOP : 0;
    l->nest_level = (int16_t)levels.size();
    if (!invalid)
        l->inner = static_cast<LattrT **>(jit_wmem_alloc(TRUE, m->wsid, levels.size() * sizeof(LattrT *)));
    for (size_t k = 0; k < levels.size(); k++) {
        LattrT *a = static_cast<LattrT *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LattrT)));
        memset(a, 0, sizeof *a);
        a->n_bb = a->bb_table_size = (int32_t)levels[k].size();
        a->bb_table = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, m->wsid, levels[k].size() * sizeof(BBattrT *)));
        a->top_index = a->ent_index = *std::min_element(levels[k].begin(), levels[k].end());
        a->bot_index = *std::max_element(levels[k].begin(), levels[k].end());
        a->nest = (int16_t)k;
        for (size_t i = 0; i < levels[k].size(); i++) {
            BBattrT *bb = m->bb_table[levels[k][i]];
            a->bb_table[i] = bb;
            if (!(bb->attr & BBATTR_WITHIN_LOOP) || bb->loop_id != id) {
                bb->attr |= BBATTR_WITHIN_LOOP | (invalid ? BBATTR_WITHIN_INVALID_LOOP : 0);
                bb->loop_id = (int16_t)id;
                bb->nest_level = (int16_t)k;
            }
        }
        m->bb_table[a->top_index]->attr |= BBATTR_LOOP_REGION_TOP;
        if (!invalid)
            l->inner[k] = a;
        l->outer = a;
    }
    return l;
}

void set_loops(MinfoT *m, std::vector<LinfoT *> loops)
{
    m->loop_table = static_cast<LinfoT **>(jit_wmem_alloc(TRUE, m->wsid, loops.size() * sizeof(LinfoT *)));
    for (size_t i = 0; i < loops.size(); i++)
        m->loop_table[i] = loops[i];
    m->n_loops = m->loop_table_size = (int32_t)loops.size();
}

std::string level_blocks(LattrT *a)
{
    std::vector<int32_t> v;
    for (int32_t k = 0; k < a->n_bb; k++)
        v.push_back(a->bb_table[k]->bb_id);
    std::sort(v.begin(), v.end());
    return ints(v.data(), (int32_t)v.size());
}

TEST_F(frontend, LoopTablesSortedAndCleanedWhenBlocksGo)
{
    UseFixtureGenerator gen;
    // loopRet: 1 | 2: i < n ? | 3: s > 100 ? | 4: return -1 | 5: s += i, back to 2 | 6: return s
    Compilation c(method(cls("fe/Shapes"), "loopRet"));
    ASSERT_TRUE(run_front_end(c));
    MinfoT *m = &c.minfo;
    LinfoT *a = make_loop(m, 0, {{3, 5}, {2, 3, 5}});
    LinfoT *b = make_loop(m, 1, {{6}}, true);
    LinfoT *d = make_loop(m, 2, {{4}});
    set_loops(m, {a, b, d});
    for (int32_t i = 1; i <= 6; i++)
        c.bb(i)->tile_id = 7;
    // Sorted by the first block of each loop: a (2), d (4), b (6); the blocks follow their loop.
    jit_sort_loop_table(m);
    EXPECT_EQ(m->loop_table[0], a);
    EXPECT_EQ(m->loop_table[1], d);
    EXPECT_EQ(m->loop_table[2], b);
    EXPECT_EQ(c.bb(4)->loop_id, 1);
    EXPECT_EQ(c.bb(6)->loop_id, 2);
    EXPECT_EQ(c.bb(2)->tile_id, 0);
    EXPECT_EQ(c.bb(6)->tile_id, 0);
    EXPECT_EQ(c.bb(1)->tile_id, 7);   // outside every loop
    // Deleting the first loop moves the last into its place with its blocks.
    LinfoT saved = *a;
    delete_loop_from_loop_table(m, a);
    EXPECT_EQ(m->n_loops, 2);
    EXPECT_EQ(m->loop_table[0], b);
    EXPECT_EQ(b->loop_id, 0);
    EXPECT_EQ(c.bb(6)->loop_id, 0);
    *a = saved;
    set_loops(m, {a, d, b});
    a->loop_id = 0, d->loop_id = 1, b->loop_id = 2;
    c.bb(6)->loop_id = 2;
    // Deleting the top block of a level passes the region-top mark to the next one.
    delete_bb_from_bb_table_a_nest(a->outer, c.bb(2));
    EXPECT_EQ(a->outer->top_index, 3);
    EXPECT_TRUE(c.bb(3)->attr & BBATTR_LOOP_REGION_TOP);
    a->outer->bb_table[a->outer->n_bb++] = c.bb(2);
    a->outer->top_index = 2;
    // Block 3 now jumps past the inner level: 4 and 5 go; the inner level of loop a is left
    // empty but for block 3, loop d (block 4 only) goes, block 5 leaves both levels of a.
    c.bb(3)->fwd_entry[1] = 4;   // was {4 5}: both arms to 4
    c.bb(3)->fwd_entry[0] = 6;
    c.bb(6)->n_bwd_entry++;
    c.bb(5)->n_bwd_entry--;
    c.bb(4)->n_bwd_entry--;
    c.bb(3)->fwd_entry[1] = 6;
    c.bb(6)->n_bwd_entry++;
    ASSERT_TRUE(generate_dfs_list(m));
    EXPECT_EQ(dfs(m), "0 1 2 3 6 7");
    EXPECT_EQ(m->n_loops, 2);
    EXPECT_EQ(m->loop_table[1], b);   // d went, b took its slot
    EXPECT_EQ(b->loop_id, 1);
    EXPECT_EQ(c.bb(6)->loop_id, 1);
    EXPECT_EQ(level_blocks(a->outer), "2 3");
    EXPECT_EQ(level_blocks(a->inner[0]), "3");
    EXPECT_EQ(a->nest_level, 2);
}

// The levels of a loop, innermost first, each with its blocks, its number where it differs from
// its place and its exit count (the outermost level's exit blocks in brackets); then each
// reachable loop block's nesting level.
std::string levels_and_nests(MinfoT *m, LinfoT *l)
{
    std::string s;
    for (int32_t k = 0; k < l->nest_level; k++) {
        LattrT *a = l->inner[k];
        s += (k > 0 ? " / {" : "{") + level_blocks(a) + "}";
        if (a->nest != k)
            s += " nest" + std::to_string(a->nest);
        s += " x" + std::to_string(a->n_loop_exit_bb);
        if (k == l->nest_level - 1 && a->loop_exit_bb != nullptr) {
            std::vector<int32_t> v;
            for (int32_t i = 0; i < a->n_loop_exit_bb; i++)
                v.push_back(a->loop_exit_bb[i]->bb_id);
            std::sort(v.begin(), v.end());
            s += " [" + ints(v.data(), (int32_t)v.size()) + "]";
        }
    }
    s += " |";
    for (int32_t b = 1; b < m->n_bb - 1; b++)
        if (Is_inloop_bbattr(m->bb_table[b]) && !Is_unreach_bbattr(m->bb_table[b]))
            s += " " + std::to_string(b) + ":" + std::to_string(m->bb_table[b]->nest_level);
    return s;
}

// A branch folded away leaves blocks unreached; the rebuilt block order takes them out of the loop
// tables one at a time: a level left empty goes, the levels around it move in and take their new
// numbers, the blocks the number of their innermost level, and each level counts the exits of the
// blocks it keeps (per edge, as the loop build counts them).
TEST_F(frontend, NestingLevelLeftEmptyIsDropped)
{
    UseFixtureGenerator gen;
    // loopRet: 1 | 2: i < n ? (3, 6) | 3: s > 100 ? (4, 5) | 4: return -1 | 5: back to 2 | 6: return s
    // Each level's exits as the loop build counts them before the fold (per edge: {5} 5->2;
    // {3 5} 3->4 and 5->2; {2 3 5} 2->6 and 3->4, from blocks 2 and 3).
    struct Case {
        const char *what;
        std::vector<std::vector<int32_t>> levels;
        std::vector<int32_t> exits;
        std::vector<int32_t> outer_exits;
        int32_t from, to;   // block `from` loses its edge to block `to`
        const char *expect;
    } cases[] = {
        {"inner of two levels", {{5}, {2, 3, 5}}, {1, 2}, {2, 3}, 3, 5, "{2 3} x2 [2 3] | 2:0 3:0"},
        {"innermost of three levels", {{5}, {3, 5}, {2, 3, 5}}, {1, 2, 2}, {2, 3}, 3, 5,
         "{3} x1 / {2 3} x2 [2 3] | 2:1 3:0"},
        {"two inner levels of three", {{5}, {3, 5}, {2, 3, 5}}, {1, 2, 2}, {2, 3}, 2, 3, "{2} x1 [2] | 2:0"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        Compilation c(method(cls("fe/Shapes"), "loopRet"));
        ASSERT_TRUE(run_front_end(c));
        MinfoT *m = &c.minfo;
        LinfoT *a = make_loop(m, 0, tc.levels);
        set_loops(m, {a});
        for (int32_t k = 0; k < a->nest_level; k++)
            a->inner[k]->n_loop_exit_bb = tc.exits[(size_t)k];
        a->outer->loop_exit_bb =
            static_cast<BBattrT **>(jit_wmem_alloc(TRUE, m->wsid, tc.outer_exits.size() * sizeof(BBattrT *)));
        for (size_t k = 0; k < tc.outer_exits.size(); k++)
            a->outer->loop_exit_bb[k] = c.bb(tc.outer_exits[k]);
        BBattrT *from = c.bb(tc.from);
        ASSERT_EQ(from->n_fwd_entry, 2);
        int32_t i = from->fwd_entry[0] == tc.to ? 0 : 1;
        ASSERT_EQ(from->fwd_entry[i], tc.to);
        from->fwd_entry[0] = from->fwd_entry[1 - i];
        from->n_fwd_entry = 1;
        c.bb(tc.to)->n_bwd_entry--;
        ASSERT_TRUE(generate_dfs_list(m));
        EXPECT_TRUE(c.bb(5)->attr & BBATTR_UNREACHABLE_CODE);
        EXPECT_EQ(levels_and_nests(m, a), tc.expect);
        EXPECT_EQ(a->inner[a->nest_level - 1], a->outer);
    }
}

// One loop's levels after the clean-up: blocks, region, entry and exits per level (the outer
// level's exit blocks in brackets), then each remaining block's nesting level.
std::string loop_state(MinfoT *m, LinfoT *l)
{
    std::string s;
    int32_t n = (l->attr & LINFO_INVALID_LOOP) ? 1 : l->nest_level;
    for (int32_t k = 0; k < n; k++) {
        LattrT *a = (l->attr & LINFO_INVALID_LOOP) ? l->outer : l->inner[k];
        if (k > 0)
            s += " / ";
        s += "{" + level_blocks(a) + "} " + std::to_string(a->top_index) + "-" + std::to_string(a->bot_index) +
             " e" + std::to_string(a->ent_index) + " x" + std::to_string(a->n_loop_exit_bb);
        if (!(l->attr & LINFO_INVALID_LOOP) && a->nest != k)
            s += " nest" + std::to_string(a->nest);
        if (a == l->outer && a->loop_exit_bb != nullptr) {
            std::vector<int32_t> v;
            for (int32_t i = 0; i < a->n_loop_exit_bb; i++)
                v.push_back(a->loop_exit_bb[i]->bb_id);
            std::sort(v.begin(), v.end());
            s += " [" + ints(v.data(), (int32_t)v.size()) + "]";
        }
    }
    s += " |";
    for (int32_t b = 1; b < m->n_bb - 1; b++)
        if (Is_inloop_bbattr(m->bb_table[b]) && !Is_unreach_bbattr(m->bb_table[b]))
            s += " " + std::to_string(b) + ":" + std::to_string(m->bb_table[b]->nest_level);
    return s;
}

// A pass left blocks unreachable (marked, still in the loop tables): the clean-up takes them
// out, renews each level's region, entry and exits, and drops the inner levels left empty.
TEST_F(frontend, UnreachableBlocksLeaveTheLoopTables)
{
    UseFixtureGenerator gen;
    // loopRet: 1 | 2: i < n ? (3, 6) | 3: s > 100 ? (4, 5) | 4: return -1 | 5: back to 2 | 6: return s
    // Exits are counted per edge, as the loop build and the loop-table check count them: the
    // blocks are only marked, so an edge into a dropped block leaves the level, and block 3 of
    // level {3} leaves it twice (to 4 and to 5); the outermost list names a block once per edge.
    struct Case {
        const char *what;
        std::vector<std::vector<int32_t>> levels;
        bool invalid;
        std::vector<int32_t> unreachable;
        int32_t loop_id;
        const char *expect;
    } cases[] = {
        {"inner level keeps a block", {{3, 5}, {2, 3, 5}}, false, {5}, 0,
         "{3} 3-3 e3 x2 / {2 3} 2-3 e2 x3 [2 3 3] | 2:1 3:0"},
        {"inner level emptied", {{5}, {2, 3, 5}}, false, {5}, 0, "{2 3} 2-3 e2 x3 [2 3 3] | 2:0 3:0"},
        {"middle of three levels survives", {{5}, {3, 5}, {2, 3, 5}}, false, {5}, 0,
         "{3} 3-3 e3 x2 / {2 3} 2-3 e2 x3 [2 3 3] | 2:1 3:0"},
        {"two inner levels emptied", {{5}, {3, 5}, {2, 3, 5}}, false, {3, 5}, 0, "{2} 2-2 e2 x2 [2 2] | 2:0"},
        {"entry unreachable", {{2, 3, 5}}, false, {2}, 0, "{3 5} 3-5 e5 x2 [3 5] | 3:0 5:0"},
        {"whole loop unreachable", {{2, 3, 5}}, false, {2, 3, 5}, 0, "{} 2-5 e2 x0 |"},
        {"invalid loop", {{3, 4, 5}}, true, {4}, 0, "{3 5} 3-5 e3 x0 | 3:0 5:0"},
        {"loop ids beyond the small set", {{3, 5}, {2, 3, 5}}, false, {5}, 300,
         "{3} 3-3 e3 x2 / {2 3} 2-3 e2 x3 [2 3 3] | 2:1 3:0"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        Compilation c(method(cls("fe/Shapes"), "loopRet"));
        ASSERT_TRUE(run_front_end(c));
        MinfoT *m = &c.minfo;
        LinfoT *l = make_loop(m, tc.loop_id, tc.levels, tc.invalid);
        std::vector<LinfoT *> loops((size_t)tc.loop_id + 1, nullptr);
        loops[(size_t)tc.loop_id] = l;
        set_loops(m, loops);
        for (int32_t b : tc.unreachable)
            c.bb(b)->attr |= BBATTR_UNREACHABLE_CODE;
        ASSERT_TRUE(eliminate_unreachable_bb_from_loop_table(m));
        EXPECT_EQ(loop_state(m, l), tc.expect);
        for (int32_t b : tc.unreachable)
            EXPECT_TRUE(c.bb(b)->attr & BBATTR_REMOVED_FROM_LOOP) << b;
        if (!tc.invalid) {
            EXPECT_EQ(l->inner[l->nest_level - 1], l->outer);
        }
        // A second clean-up finds nothing left to do.
        ASSERT_TRUE(eliminate_unreachable_bb_from_loop_table(m));
        EXPECT_EQ(loop_state(m, l), tc.expect);
    }
}

// A pass turned instructions into no-operations: each reachable block moves its other records
// to the front, keeps one record when nothing else is left, and the freed records go to the
// method's free list.
TEST_F(frontend, NoOperationsRemovedFromReachableBlocks)
{
    UseFixtureGenerator gen;
    // loopRet: block 1 pcs 0 1 2 3 | 4: 15 16 | 5: 17 18 19 20 21 24 | 6: 27 28
    Compilation c(method(cls("fe/Shapes"), "loopRet"));
    ASSERT_TRUE(run_front_end(c));
    MinfoT *m = &c.minfo;
    auto pcs = [&](int32_t b) {
        std::string s;
        for (uint32_t k = 0; k < c.bb(b)->n_code; k++)
            s += (k ? " " : "") + std::to_string(c.bb(b)->ca_table[k]->q.uraquad.u1.s1.data19.pc) +
                 (c.bb(b)->ca_table[k]->attr == (uint32_t)OTHERS_OP_NOP << 16 ? "n" : "");
        return s;
    };
    auto make_nop = [&](int32_t b, uint32_t k) {
        CattrT ca = c.bb(b)->ca_table[k];
        clear_cattr(ca, ca->q.uraquad.u1.s1.data19.pc);
        ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    };
    ASSERT_EQ(pcs(1), "0 1 2 3");
    ASSERT_EQ(pcs(5), "17 18 19 20 21 24");
    make_nop(1, 1), make_nop(1, 3);
    make_nop(4, 0), make_nop(4, 1);
    make_nop(5, 0), make_nop(5, 2);
    make_nop(6, 0);
    c.bb(6)->attr |= BBATTR_UNREACHABLE_CODE;   // left as it is
    codeattribute last5 = *c.bb(5)->ca_table[5];
    std::set<CattrT> freed = {c.bb(1)->ca_table[2], c.bb(1)->ca_table[3], c.bb(4)->ca_table[1],
                              c.bb(5)->ca_table[4], c.bb(5)->ca_table[5]};
    int32_t n_code = m->n_code;
    m->top_free_cattr_single = nullptr;
    remove_nop(m);
    EXPECT_EQ(pcs(1), "0 2");
    EXPECT_EQ(pcs(4), "15n");
    EXPECT_EQ(pcs(5), "18 20 21 24");
    EXPECT_EQ(pcs(6), "27n 28");
    EXPECT_EQ(m->n_code, n_code - 5);
    EXPECT_EQ(memcmp(c.bb(5)->ca_table[3], &last5, sizeof last5), 0);   // the whole record moved
    EXPECT_EQ(c.bb(5)->ca_table[4], nullptr);
    std::set<CattrT> listed;
    for (void *p = m->top_free_cattr_single; p != nullptr; p = *static_cast<void **>(p))
        listed.insert(static_cast<CattrT>(p));
    EXPECT_EQ(listed, freed);
    // The free list hands them out again.
    EXPECT_TRUE(freed.count(alloc_a_cattr_single(m)));
}

TEST_F(frontend, TablesGrowForNewBlocksHandlersSubroutinesAndLoops)
{
    UseFixtureGenerator gen;
    Compilation c(method(cls("fe/FeAsm"), "fin"));
    ASSERT_TRUE(run_front_end(c));
    MinfoT *m = &c.minfo;
    ASSERT_TRUE(generate_dfs_list(m));
    m->jsr_entry[0].attr = JSRATTR_NO_RETURN;
    m->jsr_entry[0].n_bwd_entry = 2;
    BBidxT *jsr_list = m->jsr_entry[0].dfs_list;
    int32_t n_bb = m->n_bb;
    bool_t regen = FALSE;
    table_expansion(m, 2, 1, 1, 1, 1, 0, FALSE, &regen);
    EXPECT_TRUE(regen);
    EXPECT_EQ(m->bb_table_size, n_bb + 2);
    EXPECT_EQ(m->n_bb, n_bb);   // counts are the callers'
    EXPECT_EQ(m->jsr_entry_size, 2);
    EXPECT_EQ(m->jsr_entry[0].attr, 0);   // only the list survives
    EXPECT_EQ(m->jsr_entry[0].n_bwd_entry, 0);
    EXPECT_EQ(m->jsr_entry[0].dfs_list, jsr_list);
    EXPECT_EQ(m->jsr_entry[1].parent_jindex, -1);
    EXPECT_EQ(m->exception_handler_table_size, 2);
    EXPECT_EQ(eh(m), "1-2>4");
    EXPECT_EQ(m->cf_chunk_size, 2);
    ASSERT_EQ(m->loop_table_size, 1);
    EXPECT_EQ(m->loop_table[0]->loop_id, 0);
    EXPECT_EQ(m->loop_table[0]->attr, 0x80000000u);
    EXPECT_EQ(succs(m), "1 4 -6|2|3|7|5|7|7");   // block 0's list kept in its larger array
    // Growth that fits changes nothing.
    regen = FALSE;
    BBattrT **t = m->bb_table;
    table_expansion(m, 1, 0, 0, 0, 0, 0, FALSE, &regen);
    EXPECT_FALSE(regen);
    EXPECT_EQ(m->bb_table, t);
    // The terminal moves to a new index; the blocks linked to it follow.
    BBattrT *term = m->bb_table[n_bb - 1];
    relink_terminal_link(m, term, n_bb + 1);
    EXPECT_EQ(term->bb_id, n_bb + 1);
    EXPECT_EQ(m->bb_table[n_bb + 1], term);
    EXPECT_EQ(c.bb(3)->fwd_entry[0], n_bb + 1);
    EXPECT_EQ(c.bb(6)->fwd_entry[0], n_bb + 1);
}

} // namespace
