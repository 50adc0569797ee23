// The emission driver over methods in quadruple form built here block by block: both passes,
// code memory, jumps between blocks with their short/long decision and back-patching. The
// installed code runs and gives the language's results; objdump shows the loop's branches.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "codegen_fixture.h"
#include "jit_cha.h"
#include "jit_dataflow.h"
#include "fake_vm.h"
#include "jit_mem.h"
#include "jit_wmem.h"
#include "jump_model.h"
#include "quad_method.h"

using namespace cg_test;

namespace {

// The methods of these tests count their blocks' entries as the front end does: a block with
// one entry takes the moves of its edge at its head.
struct QuadMethod : qm_test::QuadMethod {
    QuadMethod(int args, int nlocals, int n_real_blocks) : qm_test::QuadMethod(args, nlocals, n_real_blocks)
    {
        count_entries = true;
    }
};
using qm_test::konst;
using qm_test::local;
using qm_test::none;

void start_vm()
{
    static bool done = false;
    if (!done) {
        fake_vm_install();
        fake_vm_start_compiler();
        // Compiled code runs on a thread with its block: the entry checks the stack limit of
        // the environment there.
        ASSERT_NE(jit_thread_block(lumora_EE()), nullptr);
        done = true;
    }
}

// The compile request of the emitted methods: whether the write pass is scheduled. Without a
// request the driver keeps the order of emission; the scheduled build of these tests emits
// every method with a request that leaves scheduling on.
enum class Schedule { by_build, off, on };
CRinfoT request_of(Schedule s)
{
    CRinfoT cr{};
    if (s == Schedule::off)
        for (int i = 0; i < CR_SAVE_OPTIONS; i++)
            if (std::strcmp(crSaveOptions[i], "NSCHEDULE") == 0)
                cr._compileOptionMask[i / 32] |= 1u << (i % 32);
    return cr;
}

// Emits the method; answers its entry (null when the emission was given up).
std::string given_up;
void *emit(QuadMethod &m, Schedule sched = Schedule::by_build)
{
    start_vm();
    static CRinfoT request;
#ifdef CODEGEN_SCHEDULED
    if (sched == Schedule::by_build)
        sched = Schedule::on;
#endif
    request = request_of(sched);
    bool emitted = m.emit(sched == Schedule::by_build ? nullptr : &request);
    given_up = m.given_up;
    if (!emitted)
        return nullptr;
    EXPECT_EQ(m.result, JIT_SUCCESS_RETURN);
    if (gen_onepass_codegen() && !jit_emission_measured()) {
        // A type check's class-cache miss stub has its own share; a switch's share grows with its
        // keys (a compare and a jump, or a jump-table slot, at the least 4 bytes a key).
        uint32_t type_checks = 0, switch_keys = 0;
        for (auto &block : m.code)
            for (auto &q : block) {
                type_checks += Get_OPC(q.get()) == OPC_CHECKCAST || Get_OPC(q.get()) == OPC_INSTANCEOF;
                if (Get_OPC(q.get()) == OPC_SWITCH)
                    switch_keys += q->u.h.idx1 == SWITCH_OP_TABLE
                                       ? static_cast<uint32_t>(static_cast<int32_t>(q->ext_attr2) - q->e.minval + 1)
                                       : static_cast<uint32_t>(q->e.ext_attr);
            }
        uint32_t base = 45u * static_cast<uint32_t>(m.minfo.n_code) + 256u + 192u * type_checks;
        if (switch_keys == 0)
            EXPECT_EQ(m.minfo.estimate_code_size, base);
        else
            EXPECT_GE(m.minfo.estimate_code_size, base + 4u * switch_keys);
    }
    return gen_last_emitted.entry;
}

// The emitted method's code as objdump lists it (offsets from the body's start), all of it; kept
// for the bytes last listed, which a case often asks for in both forms below.
const std::vector<enc_test::DisasmLine> &method_lines()
{
    static std::vector<uint8_t> bytes;
    static std::vector<enc_test::DisasmLine> lines;
    std::vector<uint8_t> now(gen_last_emitted.body, gen_last_emitted.code_end);
    if (now != bytes || lines.empty()) {
        bytes = now;
        lines = enc_test::objdump(now.data(), now.size());
    }
    return lines;
}

// The instructions without the trailer behind them (four int3 bytes and the method block's
// address, which objdump would decode as instructions that differ from run to run).
std::vector<enc_test::DisasmLine> without_trailer(std::vector<enc_test::DisasmLine> l)
{
    for (size_t i = 0; i + 3 < l.size(); i++)
        if (l[i].text == "int3" && l[i + 1].text == "int3" && l[i + 2].text == "int3" && l[i + 3].text == "int3") {
            l.resize(i);
            break;
        }
    return l;
}

// The method's instructions as objdump lists them, without the trailer.
std::vector<enc_test::DisasmLine> listing()
{
    return without_trailer(method_lines());
}

// The target offset of a jump line ("jne 0x3a"), or -1.
long jump_target(const std::string &text)
{
    if (text.empty() || text[0] != 'j')
        return -1;
    size_t x = text.find(" 0x");
    return x == std::string::npos ? -1 : std::stol(text.substr(x + 3), nullptr, 16);
}

// A store into the frame ("mov DWORD PTR [esp+0x8],eax").
bool is_store(const std::string &text)
{
    size_t ptr = text.find("PTR [");
    size_t comma = text.find(',');
    return ptr != std::string::npos && comma != std::string::npos && ptr < comma && text.rfind("cmp", 0) != 0 &&
           text.rfind("test", 0) != 0;
}
bool is_load(const std::string &text)
{
    size_t ptr = text.find("PTR [");
    size_t comma = text.find(',');
    return ptr != std::string::npos && comma != std::string::npos && ptr > comma;
}

size_t index_at(const std::vector<enc_test::DisasmLine> &l, long offset)
{
    for (size_t i = 0; i < l.size(); i++)
        if (static_cast<long>(l[i].offset) == offset)
            return i;
    return l.size();
}

std::string disasm_method()
{
    return enc_test::text_of(method_lines());
}

// int f(int n, int k) { int s = 0; for (int i = 0; i < n; i++) s += (i * k) % 7 + i / 3; return s; }
QuadMethod *counted_loop()
{
    auto *m = new QuadMethod(2, 6, 4);
    // B1: s = 0; i = 0
    m->quad(1, OPC_IMOVE, 0, local(2), konst(0), none());
    m->quad(1, OPC_IMOVE, 0, local(3), konst(0), none());
    m->edges(1, {2});
    // B2: if (i >= n) goto B4
    m->quad(2, OPC_ICMP2, JMP_GE, none(), local(3), local(0), 4);
    m->edges(2, {3, 4});
    // B3: t = i * k; t = t % 7; s = s + t; t = i / 3; s = s + t; i = i + 1; goto B2
    m->quad(3, OPC_IOP2, OPB_MUL, local(4), local(3), local(1));
    m->quad(3, OPC_IOP2, OPB_REM, local(4), local(4), konst(7));
    m->quad(3, OPC_IOP2, OPB_ADD, local(2), local(2), local(4, true));
    m->quad(3, OPC_IOP2, OPB_DIV, local(5), local(3), konst(3));
    m->quad(3, OPC_IOP2, OPB_ADD, local(2), local(2), local(5, true));
    m->quad(3, OPC_IOP2, OPB_ADD, local(3), local(3), konst(1));
    m->quad(3, OPC_GOTO, 0, none(), none(), none(), 2);
    m->edges(3, {2});
    // B4: return s
    m->quad(4, OPC_IRETURN, 0, none(), local(2), none());
    return m;
}

int32_t counted_loop_model(int32_t n, int32_t k)
{
    int32_t s = 0;
    for (int32_t i = 0; i < n; i++)
        s = static_cast<int32_t>(static_cast<uint32_t>(s) +
                                 static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(k)) % 7) +
                                 static_cast<uint32_t>(i / 3));
    return s;
}

}  // namespace

TEST(Driver, CountedLoopRunsAndBranchesAreBackPatched)
{
    std::unique_ptr<QuadMethod> m(counted_loop());
    void *entry = emit(*m);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t n : {0, 1, 2, 10, 100})
        for (int32_t k : {0, 1, -3, 1000003, INT_MIN})
            ASSERT_EQ(call(entry, {n, k}), counted_loop_model(n, k)) << n << " " << k;
    std::string d = disasm_method();
    // the loop test jumps out with jge; the loop's goto jumps back; both fit the 2-byte form
    EXPECT_NE(d.find("cmp"), std::string::npos) << d;
    EXPECT_NE(d.find("jge"), std::string::npos) << d;
    EXPECT_NE(d.find("jmp"), std::string::npos) << d;
    EXPECT_EQ(d.find("0xcafebabe"), std::string::npos) << "every placeholder patched\n" << d;
    EXPECT_EQ(d.find("idiv"), std::string::npos) << d;
    size_t tail = d.rfind("int3");
    EXPECT_NE(tail, std::string::npos) << "trailer 0xCCCCCCCC\n" << d;
}

// The callee-saved registers a method's code writes, read off objdump's listing: the
// destination of every instruction but the prolog's pushes and the epilog's pops.
static std::set<std::string> callee_saved_written(const std::vector<enc_test::DisasmLine> &lines)
{
    static const std::map<std::string, std::string> owner = {
        {"ebx", "ebx"}, {"bx", "ebx"}, {"bl", "ebx"}, {"bh", "ebx"}, {"esi", "esi"}, {"si", "esi"},
        {"edi", "edi"}, {"di", "edi"},  {"ebp", "ebp"}, {"bp", "ebp"}};
    std::set<std::string> written;
    for (auto &l : lines) {
        std::string t = l.text;
        size_t sp = t.find(' ');
        if (sp == std::string::npos)
            continue;
        std::string op = t.substr(0, sp);
        if (op == "push" || op == "pop" || op == "cmp" || op == "test" || op.rfind("j", 0) == 0 || op == "call")
            continue;
        std::string dst = t.substr(sp + 1, t.find(',') == std::string::npos ? std::string::npos : t.find(',') - sp - 1);
        dst.erase(0, dst.find_first_not_of(' '));
        if (auto it = owner.find(dst); it != owner.end())
            written.insert(it->second);
    }
    return written;
}

// The registers the prolog pushes ahead of its first other instruction.
static std::set<std::string> prolog_pushes(const std::vector<enc_test::DisasmLine> &lines)
{
    std::set<std::string> pushed;
    bool past_header = false;
    for (auto &l : lines) {
        if (l.text.rfind("nop", 0) == 0) {
            past_header = true;
            continue;
        }
        if (!past_header)
            continue;   // the glue
        if (l.text.rfind("sub esp", 0) == 0 && pushed.empty())
            continue;   // the frame's top area comes first
        if (l.text.rfind("push ", 0) != 0)
            break;
        pushed.insert(l.text.substr(5));
    }
    return pushed;
}

// The prolog saves the callee-saved registers the method's code writes, and no others: a method
// that writes none of them saves none (the size pass's own pushes once made every method save
// all four), one that needs more registers saves those it writes; both keep the caller's
// registers (the C caller here holds its own values in them) and compute what the host does.
TEST(Driver, PrologSavesTheCalleeSavedRegistersItsCodeWrites)
{
    // int f(int a, int b) { return (a ^ b) + 1; }
    QuadMethod small(2, 3, 1);
    small.quad(1, OPC_IOP2, OPB_XOR, local(2), local(0), local(1));
    small.quad(1, OPC_IOP2, OPB_ADD, local(2), local(2), konst(1));
    small.quad(1, OPC_IRETURN, 0, none(), local(2), none());
    void *entry = emit(small);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t a : {0, 1, -1, 0x1234567, INT_MIN})
        for (int32_t b : {0, 7, -9, INT_MAX})
            ASSERT_EQ(call(entry, {a, b}), static_cast<int32_t>(static_cast<uint32_t>(a ^ b) + 1u)) << a << " " << b;
    auto lines = listing();
    EXPECT_TRUE(callee_saved_written(lines).empty()) << disasm_method();
    // Without a size pass nobody knows the registers ahead of the body: all four are saved.
    if (!gen_onepass_codegen())
        EXPECT_TRUE(prolog_pushes(lines).empty()) << disasm_method();

    std::unique_ptr<QuadMethod> loop(counted_loop());
    entry = emit(*loop);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t n : {0, 1, 10, 100})
        for (int32_t k : {0, -3, 1000003})
            ASSERT_EQ(call(entry, {n, k}), counted_loop_model(n, k)) << n << " " << k;
    lines = listing();
    std::set<std::string> written = callee_saved_written(lines), pushed = prolog_pushes(lines);
    for (const std::string &r : written)
        EXPECT_TRUE(pushed.count(r)) << r << " written, not saved\n" << disasm_method();
    for (const std::string &r : pushed)
        EXPECT_TRUE(gen_onepass_codegen() || written.count(r)) << r << " saved, never written\n" << disasm_method();
}

// A branch to the next block is inverted once and the write pass agrees with the size pass.
TEST(Driver, BranchToTheNextBlockIsInverted)
{
    // int f(int a, int b) { if (a < b) return b - a; return a - b; } with the taken branch to B2.
    QuadMethod m(2, 3, 3);
    m.quad(1, OPC_ICMP2, JMP_LT, none(), local(0), local(1), 2);
    m.edges(1, {3, 2});
    m.quad(2, OPC_IOP2, OPB_SUB, local(2), local(1), local(0));
    m.quad(2, OPC_IRETURN, 0, none(), local(2), none());
    m.quad(3, OPC_IOP2, OPB_SUB, local(2), local(0), local(1));
    m.quad(3, OPC_IRETURN, 0, none(), local(2), none());
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    EXPECT_TRUE(m.code[1][0]->attr & CATTR_BRANCH_INVERTED);
    EXPECT_EQ(m.table[1]->fwd_entry[0], 2);
    for (int32_t a : {-5, 0, 7, INT_MAX})
        for (int32_t b : {-5, 3, INT_MIN})
            EXPECT_EQ(call(entry, {a, b}), a < b ? static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a))
                                                 : static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
}

// A compare-and-branch into the next block on each condition of an int compare: the branch is
// inverted (flag conditions included) and the method answers what the processor's flags say.
TEST(Driver, EveryConditionBranchingToTheNextBlock)
{
    for (int cond = JMP_EQ; cond <= JMP_NO; cond++) {
        if (cond >= JMP_LLT && cond <= JMP_LGE)
            continue;   // the long compare's conditions
        // int f(int a, int b) { if (a cond b) return 1; return 2; }, the taken branch to B2.
        QuadMethod m(2, 3, 3);
        m.quad(1, OPC_ICMP2, cond, none(), local(0), local(1), 2);
        m.edges(1, {3, 2});
        m.quad(2, OPC_IMOVE, 0, local(2), konst(1), none());
        m.quad(2, OPC_IRETURN, 0, none(), local(2), none());
        m.quad(3, OPC_IMOVE, 0, local(2), konst(2), none());
        m.quad(3, OPC_IRETURN, 0, none(), local(2), none());
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << cond << ": " << given_up;
        EXPECT_TRUE(m.code[1][0]->attr & CATTR_BRANCH_INVERTED) << cond;
        for (auto &p : jump_operand_pairs(true)) {
            int32_t a = static_cast<int32_t>(p.first), b = static_cast<int32_t>(p.second);
            ASSERT_EQ(call(entry, {a, b}), jump_taken(cond, a, b) ? 1 : 2) << "condition " << cond << ", " << a << ", " << b;
        }
    }
}

// An operation and a branch on its result into the next block, for each operation and condition:
// the size pass turns the branch around and the write pass emits the turned branch as the size
// pass counted it (a subtraction on less or greater-or-equal is a compare and a jump on the
// sign, whose inverse the quadruple once kept as its condition: the write pass took that for a
// condition of its own and emitted the subtraction and a test of its result, longer than the
// size pass had counted); the method answers what the result's relation to 0 says.
TEST(Driver, OperationAndBranchIntoTheNextBlock)
{
    const struct {
        int op;
        uint32_t (*apply)(uint32_t, uint32_t);
    } ops[] = {
        {OPB_SUB, [](uint32_t a, uint32_t b) { return a - b; }},
        {OPB_AND, [](uint32_t a, uint32_t b) { return a & b; }},
        {OPB_ADD, [](uint32_t a, uint32_t b) { return a + b; }},
    };
    for (const auto &o : ops) {
        for (int cond : {JMP_EQ, JMP_NE, JMP_LT, JMP_GE, JMP_GT, JMP_LE}) {
            SCOPED_TRACE("operation " + std::to_string(o.op) + ", condition " + std::to_string(cond));
            // int f(int a, int b) { int x = a op b; if (x cond 0) return 1; return 2; }, the taken
            // branch to B2, the block that follows.
            QuadMethod m(2, 3, 3);
            m.quad(1, OPC_IOP2_BRANCH, o.op, local(2), local(0), local(1), 2).u.h.idx2 = static_cast<uint16_t>(cond);
            m.edges(1, {3, 2});
            m.quad(2, OPC_IMOVE, 0, local(2), konst(1), none());
            m.quad(2, OPC_IRETURN, 0, none(), local(2), none());
            m.quad(3, OPC_IMOVE, 0, local(2), konst(2), none());
            m.quad(3, OPC_IRETURN, 0, none(), local(2), none());
            void *entry = emit(m);
            ASSERT_NE(entry, nullptr) << given_up;
            EXPECT_TRUE(m.code[1][0]->attr & CATTR_BRANCH_INVERTED);
            // The quadruple keeps its condition on the result's relation to 0, turned around.
            int32_t inverse = 0;
            ASSERT_TRUE(jump_cond_inverse(cond, &inverse));
            EXPECT_EQ(m.code[1][0]->u.h.idx2, inverse);
            if (o.op == OPB_SUB && (cond == JMP_LT || cond == JMP_GE)) {
                // What the size pass counted: a compare of the operands and a jump on the sign;
                // no subtraction, and no test of its result.
                bool compare = false, sign_jump = false, subtract = false, test = false;
                for (const auto &l : method_lines()) {
                    compare |= std::regex_search(l.text, std::regex("^cmp e[a-d]x,"));
                    sign_jump |= std::regex_search(l.text, std::regex("^jn?s "));
                    subtract |= std::regex_search(l.text, std::regex("^sub e[a-d]x,"));
                    test |= std::regex_search(l.text, std::regex("^test "));
                }
                EXPECT_TRUE(compare && sign_jump && !subtract && !test);
            }
            for (auto &p : jump_operand_pairs(true)) {
                int32_t a = static_cast<int32_t>(p.first), b = static_cast<int32_t>(p.second);
                int32_t x = static_cast<int32_t>(o.apply(static_cast<uint32_t>(a), static_cast<uint32_t>(b)));
                ASSERT_EQ(call(entry, {a, b}), jump_taken(cond, x, 0) ? 1 : 2) << a << ", " << b;
            }
        }
    }
}

// Compares with constants on either side, operation-and-branch, division by variables.
TEST(Driver, ComparesAgainstConstantsAndVariableDivision)
{
    // int f(int a, int b) { int q = 0; if (5 < a) q = a / b; if ((a & 3) != 0) q = q + 100; return q; }
    QuadMethod m(2, 4, 5);
    m.quad(1, OPC_IMOVE, 0, local(2), konst(0), none());
    m.quad(1, OPC_ICMP2, JMP_GE, none(), konst(5), local(0), 3);   // 5 >= a: skip the division
    m.edges(1, {2, 3});
    m.quad(2, OPC_IOP2, OPB_DIV, local(2), local(0), local(1));
    m.edges(2, {3});
    m.quad(3, OPC_IOP2_BRANCH, OPB_AND, local(3), local(0), konst(3), 5).u.h.idx2 = JMP_EQ;
    m.edges(3, {4, 5});
    m.quad(4, OPC_IOP2, OPB_ADD, local(2), local(2), konst(100));
    m.edges(4, {5});
    m.quad(5, OPC_IRETURN, 0, none(), local(2), none());
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t a : {-9, 0, 5, 6, 7, 8, 1000, INT_MAX})
        for (int32_t b : {1, -1, 3, -7, 1000}) {
            int32_t q = 5 < a ? a / b : 0;
            if ((a & 3) != 0)
                q += 100;
            ASSERT_EQ(call(entry, {a, b}), q) << a << " " << b;
        }
}

// A quadruple whose emitter is not built gives the compilation up: nothing is installed.
TEST(Driver, UnbuiltQuadrupleGivesUp)
{
    QuadMethod m(1, 2, 1);
    m.quad(1, OPC_ANYINVOKE, 0, none(), local(1), local(0));
    m.quad(1, OPC_IRETURN, 0, none(), local(0), none());
    EXPECT_EQ(emit(m), nullptr);
    EXPECT_EQ(given_up, "quadruple 59");
}

// The emitters' work records come from the method pool, and from a throwaway pool during the
// size pass: with the pools gone after each compilation, ten thousand compilations of one
// method leave the heap where it was (the memory manager's work chunks come from the heap).
TEST(Driver, RepeatedCompilationKeepsTheHeapFlat)
{
    start_vm();
    std::unique_ptr<QuadMethod> m(counted_loop());
    auto compile_once = [&m] {
        jit_wmem_free(m->minfo.wsid);   // the compilation's method pool, new for each
        m->minfo.wsid = jit_wmem_init(0, FALSE);
        void *entry = emit(*m);
        // The method's code goes (everything of its list but the first record) as at unloading.
        code_list *head = m->minfo.m_block_list;
        for (code_list *b = head->_next, *next; b != nullptr; b = next) {
            next = b->_next;
            jit_mem_free(b);
        }
        head->_next = nullptr;
        return entry != nullptr;
    };
    for (int i = 0; i < 100; i++)   // the chunk lists settle
        ASSERT_TRUE(compile_once()) << given_up;
    size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 10000; i++)
        ASSERT_TRUE(compile_once()) << given_up;
    size_t after = mallinfo2().uordblks;
    EXPECT_LE(after, before + 16384) << "heap in use grew from " << before << " to " << after;
    void *entry = emit(*m);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(call(entry, {100, 7}), counted_loop_model(100, 7));
}

// Work memory that cannot be had fails the compilation, the reason in the compile history and
// nothing on standard error (the program's own output), and the process goes on; the same method
// compiles once memory is there.
TEST(Driver, OutOfMemoryFailsTheCompilation)
{
    start_vm();
    std::unique_ptr<QuadMethod> m(counted_loop());
    m->finish();
    MEM_CTR_ID_T pool = m->minfo.wsid;
    m->minfo.wsid = nullptr;   // the method pool gives nothing
    testing::internal::CaptureStderr();
    void *entry = emit(*m);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(entry, nullptr);
    // (which request finds the pool empty first depends on the scheduler)
    EXPECT_EQ(given_up.rfind("out of work memory (", 0), 0u) << given_up;
    EXPECT_EQ(err, "");
    m->minfo.wsid = pool;
    entry = emit(*m);
    ASSERT_NE(entry, nullptr) << given_up;
    EXPECT_EQ(call(entry, {10, 3}), counted_loop_model(10, 3));
}

// Long loops need the 4-byte displacement; short ones take the 2-byte form.
TEST(Driver, FarBranchesUseTheLongForm)
{
    // int f(int n) { int s = 0; while (n != 0) { s += n * 37 (60 times); n = n - 1; } return s; }
    QuadMethod m(1, 3, 4);
    m.quad(1, OPC_IMOVE, 0, local(1), konst(0), none());
    m.edges(1, {2});
    m.quad(2, OPC_ICMP1, JMP_EQ, none(), local(0), none(), 4);
    m.edges(2, {3, 4});
    for (int j = 0; j < 60; j++) {
        m.quad(3, OPC_IOP2, OPB_MUL, local(2), local(0), konst(37 + j));
        m.quad(3, OPC_IOP2, OPB_ADD, local(1), local(1), local(2, true));
    }
    m.quad(3, OPC_IOP2, OPB_SUB, local(0), local(0), konst(1));
    m.quad(3, OPC_GOTO, 0, none(), none(), none(), 2);
    m.edges(3, {2});
    m.quad(4, OPC_IRETURN, 0, none(), local(1), none());
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    int32_t want = 0;
    for (int32_t n = 5; n != 0; n--)
        for (int j = 0; j < 60; j++)
            want += n * (37 + j);
    EXPECT_EQ(call(entry, {5}), want);
    std::string d = disasm_method();
    EXPECT_NE(d.find("je 0x"), std::string::npos) << d;
}

TEST(Driver, QuadruplesThatCallOut)
{
    QuadMethod m(1, 2, 1);
    struct {
        int opc, idx1, calls;
    } rows[] = {{OPC_NEW, 0, 1},  {53, 0, 1},        {58, 0, 1},       {OPC_NEWARRAY, 0, 1}, {OPC_CLSINIT, 0, 1},
                {OPC_IOP2, 3, 0}, {OPC_FOP2, 11, 1}, {OPC_DOP2, 1, 0}, {OPC_DOP1, 31, 1},    {OPC_FOP1, 30, 0}};
    for (auto &r : rows) {
        codeattribute &ca = m.quad(1, r.opc, r.idx1, none(), none(), none());
        CattrT slot = &ca;
        EXPECT_EQ(NeedCall(&slot), r.calls) << r.opc << "/" << r.idx1;
    }
}

TEST(Driver, ConditionReversal)
{
    const int pairs[][2] = {{JMP_EQ, JMP_NE}, {JMP_LT, JMP_GE}, {JMP_LE, JMP_GT}, {JMP_AB, JMP_BE},
                            {JMP_AE, JMP_BL}, {JMP_C, JMP_NC},  {JMP_SIGN, JMP_NSIGN}, {JMP_O, JMP_NO}};
    for (auto &p : pairs) {
        EXPECT_EQ(reverse_jump_cond(p[0]), p[1]);
        EXPECT_EQ(reverse_jump_cond(p[1]), p[0]);
    }
    // swapped operands: a < b is b > a
    const int swaps[][2] = {{JMP_EQ, JMP_EQ}, {JMP_NE, JMP_NE}, {JMP_LT, JMP_GT}, {JMP_LE, JMP_GE},
                            {JMP_AB, JMP_BL}, {JMP_AE, JMP_BE}, {JMP_O, JMP_NO}};
    for (auto &p : swaps) {
        EXPECT_EQ(reverse_jump_cond_for_operand(p[0]), p[1]);
        EXPECT_EQ(reverse_jump_cond_for_operand(p[1]), p[0]);
    }
}

// The short/long decision between the passes: -128 and 127 are short, 128 and -129 near.
TEST(Driver, ShortFormDecisionAtTheLimits)
{
    BBattrT blocks[2] = {};
    BBattrT *tbl[2] = {&blocks[0], &blocks[1]};
    MinfoT minfo{};
    minfo.n_bb = 2;
    INSTATTR ia{};
    ia.minfo = &minfo;
    ia.BB_tbl = tbl;
    blocks[1].n_native_code = 1000;
    BpatchT bp[4] = {};
    const intptr_t bases[4] = {1000 + 128, 1000 - 127, 1000 - 128, 1000 + 129};
    const short want[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; i++) {
        bp[i].destbb = 1;
        bp[i].relative_base = reinterpret_cast<CODEPTR>(bases[i]);
    }
    ia.bpNext = bp + 4;
    JITbackPatch0(&ia, bp);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(bp[i].short_jmp, want[i]) << "distance " << 1000 - bases[i];
}

// int f(int n) { int s = 0, i = 0; while (i < n) { s = s + i; i = i + 1; } return s; }
// s and i stay in registers around the loop: its body stores nothing and loads only n.
TEST(Driver, LoopCarriesLocalsInRegistersAcrossTheBackEdge)
{
    QuadMethod m(1, 3, 4);
    m.quad(1, OPC_IMOVE, 0, local(1), konst(0), none());
    m.quad(1, OPC_IMOVE, 0, local(2), konst(0), none());
    m.edges(1, {2});
    m.quad(2, OPC_ICMP2, JMP_GE, none(), local(2), local(0), 4);
    m.edges(2, {3, 4});
    m.quad(3, OPC_IOP2, OPB_ADD, local(1), local(1), local(2));
    m.quad(3, OPC_IOP2, OPB_ADD, local(2), local(2), konst(1));
    m.quad(3, OPC_GOTO, 0, none(), none(), none(), 2);
    m.edges(3, {2});
    m.quad(4, OPC_IRETURN, 0, none(), local(1), none());
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t n : {-1, 0, 1, 2, 7, 1000, 70000}) {
        int32_t want = 0;
        for (int32_t i = 0; i < n; i++)
            want = static_cast<int32_t>(static_cast<uint32_t>(want) + static_cast<uint32_t>(i));
        ASSERT_EQ(call(entry, {n}), want) << n;
    }
    auto l = listing();
    std::string d = disasm_method();
    size_t back = l.size();
    for (size_t i = 0; i < l.size(); i++)
        if (l[i].text.rfind("jmp", 0) == 0 && jump_target(l[i].text) >= 0 &&
            jump_target(l[i].text) < static_cast<long>(l[i].offset))
            back = i;
    ASSERT_LT(back, l.size()) << "a jump back to the loop head\n" << d;
    size_t head = index_at(l, jump_target(l[back].text));
    ASSERT_LT(head, back) << d;
    int loads = 0;
    for (size_t i = head; i <= back; i++) {
        EXPECT_FALSE(is_store(l[i].text)) << "the loop keeps s and i in registers: " << l[i].text << "\n" << d;
        loads += is_load(l[i].text) || (l[i].text.find("PTR [") != std::string::npos && !is_store(l[i].text));
    }
    EXPECT_LE(loads, 1) << "only n is read from the frame\n" << d;
}

// A diamond whose arms leave different registers at the join: each edge brings the state the
// join expects; a conditional branch that needs moves goes through a stub placed out of line
// (its moves, then a jump to the join), and a second branch from the same state shares it.
//   int f(int a) { int x = a + 10; if (a == 0) goto J; int z = a * 3; x = x + z;
//                  if (a == 1) goto J; if (a == 2) goto J; x = x - 1; J: return x + a; }
TEST(Driver, JoinWithDifferentStatesGoesThroughAReconciliationStub)
{
    QuadMethod m(1, 3, 5);
    m.quad(1, OPC_IOP2, OPB_ADD, local(1), local(0), konst(10));
    m.quad(1, OPC_ICMP1, JMP_EQ, none(), local(0), none(), 5);
    m.edges(1, {2, 5});
    m.quad(2, OPC_IOP2, OPB_MUL, local(2), local(0), konst(3));
    m.quad(2, OPC_IOP2, OPB_ADD, local(1), local(1), local(2));
    m.quad(2, OPC_ICMP2, JMP_EQ, none(), local(0), konst(1), 5);
    m.edges(2, {3, 5});
    m.quad(3, OPC_ICMP2, JMP_EQ, none(), local(0), konst(2), 5);
    m.edges(3, {4, 5});
    m.quad(4, OPC_IOP2, OPB_SUB, local(1), local(1), konst(1));
    m.edges(4, {5});
    m.quad(5, OPC_IOP2, OPB_ADD, local(1), local(1), local(0));
    m.quad(5, OPC_IRETURN, 0, none(), local(1), none());
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t a : {0, 1, 2, 3, -1, 100, INT_MAX, INT_MIN}) {
        uint32_t x = static_cast<uint32_t>(a) + 10u;
        if (a != 0) {
            x += static_cast<uint32_t>(a) * 3u;
            if (a != 1 && a != 2)
                x -= 1u;
        }
        ASSERT_EQ(call(entry, {a}), static_cast<int32_t>(x + static_cast<uint32_t>(a))) << a;
    }
    auto l = listing();
    std::string d = disasm_method();
    size_t ret = l.size();
    for (size_t i = 0; i < l.size() && ret == l.size(); i++)
        if (l[i].text == "ret")
            ret = i;
    ASSERT_LT(ret, l.size()) << d;
    // The branches of B2 and B3 (a == 1, a == 2) go to one stub behind the return.
    std::vector<long> to_stub;
    for (size_t i = 0; i < ret; i++) {
        long t = jump_target(l[i].text);
        if (l[i].text.rfind("je", 0) == 0 && t > static_cast<long>(l[ret].offset))
            to_stub.push_back(t);
    }
    ASSERT_EQ(to_stub.size(), 2u) << "two branches into the stub\n" << d;
    EXPECT_EQ(to_stub[0], to_stub[1]) << "one shared stub\n" << d;
    size_t stub = index_at(l, to_stub[0]);
    ASSERT_LT(stub, l.size()) << d;
    // The stub: at least one move (z written back), then a jump back to the join.
    size_t j = stub;
    while (j < l.size() && l[j].text.rfind("jmp", 0) != 0)
        j++;
    ASSERT_LT(j, l.size()) << d;
    EXPECT_GT(j, stub) << "the stub has moves\n" << d;
    EXPECT_LT(jump_target(l[j].text), static_cast<long>(l[ret].offset)) << "the stub jumps to the join\n" << d;
    for (size_t k = stub; k < j; k++)
        EXPECT_TRUE(l[k].text.rfind("mov", 0) == 0 || l[k].text.rfind("xchg", 0) == 0) << l[k].text << "\n" << d;
    // B1's branch needs no moves: it goes straight to the join.
    long first = -1;
    for (size_t i = 0; i < ret && first < 0; i++)
        if (l[i].text.rfind("je", 0) == 0)
            first = jump_target(l[i].text);
    EXPECT_LT(first, static_cast<long>(l[ret].offset)) << "B1 branches to the join itself\n" << d;
}

// do { s = s + i * 3; i = i - 1; } while (i != 0): the bottom test branches back to the aligned
// loop head. The body leaves t cached, which the head does not expect: a short branch with the
// negated condition skips the store that gives the head its state, then a jump goes back.
TEST(Driver, LoopBackEdgeCarriesItsReconciliationInline)
{
    QuadMethod m(1, 4, 3);
    m.quad(1, OPC_IMOVE, 0, local(1), konst(0), none());
    m.quad(1, OPC_IMOVE, 0, local(2), local(0), none());
    m.edges(1, {2});
    m.quad(2, OPC_IOP2, OPB_MUL, local(3), local(2), konst(3));
    m.quad(2, OPC_IOP2, OPB_ADD, local(1), local(1), local(3));
    m.quad(2, OPC_IOP2, OPB_SUB, local(2), local(2), konst(1));
    m.quad(2, OPC_ICMP1, JMP_NE, none(), local(2), none(), 2);
    m.edges(2, {3, 2});
    m.quad(3, OPC_IRETURN, 0, none(), local(1), none());
    BBattrT *head = m.table[2];
    head->attr |= 1u | 0x8000u | 0x400000u;
    head->loop_id = 1;
    head->nest_level = 1;
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t n : {1, 2, 5, 100, 65537}) {
        uint32_t s = 0;
        for (int32_t i = n; i != 0; i--)
            s += static_cast<uint32_t>(i) * 3u;
        ASSERT_EQ(call(entry, {n}), static_cast<int32_t>(s)) << n;
    }
    if (gen_onepass_codegen())
        return;   // one pass: the back edge goes through a stub
    auto l = listing();
    std::string d = disasm_method();
    size_t back = l.size();
    for (size_t i = 0; i < l.size(); i++)
        if (l[i].text.rfind("jmp", 0) == 0 && jump_target(l[i].text) >= 0 &&
            jump_target(l[i].text) < static_cast<long>(l[i].offset))
            back = i;
    ASSERT_LT(back, l.size()) << d;
    // je over the moves, the moves, jmp to the head.
    size_t skip = back;
    while (skip > 0 && l[skip].text.rfind("je ", 0) != 0)
        skip--;
    ASSERT_EQ(l[skip].text.rfind("je ", 0), 0u) << d;
    EXPECT_EQ(jump_target(l[skip].text), static_cast<long>(l[back + 1].offset)) << "je skips to after the jmp\n" << d;
    EXPECT_EQ(l[skip + 1].offset - l[skip].offset, 2u) << "the skip is a 2-byte branch\n" << d;
    ASSERT_LT(skip + 1, back) << "moves between the skip and the jump\n" << d;
    for (size_t k = skip + 1; k < back; k++)
        EXPECT_TRUE(is_store(l[k].text) || l[k].text.rfind("mov", 0) == 0) << l[k].text << "\n" << d;
}

// int gcd(int a, int b) { while (b != 0) { int t = a % b; a = b; b = t; } return a; }
// The locals exchange their values around the loop: the back edge must bring each of them to
// the register (or the memory) the head expects, whatever the moves' order.
TEST(Driver, LoopExchangingLocalsKeepsEveryValue)
{
    QuadMethod m(2, 3, 4);
    m.edges(1, {2});
    m.quad(1, OPC_GOTO, 0, none(), none(), none(), 2);
    m.quad(2, OPC_ICMP1, JMP_EQ, none(), local(1), none(), 4);
    m.edges(2, {3, 4});
    m.quad(3, OPC_IOP2, OPB_REM, local(2), local(0), local(1));
    m.quad(3, OPC_IMOVE, 0, local(0), local(1), none());
    m.quad(3, OPC_IMOVE, 0, local(1), local(2, true), none());
    m.quad(3, OPC_GOTO, 0, none(), none(), none(), 2);
    m.edges(3, {2});
    m.quad(4, OPC_IRETURN, 0, none(), local(0), none());
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    auto gcd = [](int32_t a, int32_t b) {
        while (b != 0) {
            int32_t t = (a == INT_MIN && b == -1) ? 0 : a % b;
            a = b;
            b = t;
        }
        return a;
    };
    for (int32_t a : {12, 18, 7, 1, 0, -36, 1000000007})
        for (int32_t b : {18, 12, 1, 7, 0, -8, 65536})
            ASSERT_EQ(call(entry, {a, b}), gcd(a, b)) << a << " " << b << "\n" << disasm_method();
}

namespace {

// The lines from `from` up to (not including) the first line at or after offset `end`.
std::vector<std::string> lines_between(const std::vector<enc_test::DisasmLine> &l, long from, long end)
{
    std::vector<std::string> out;
    for (auto &x : l)
        if (static_cast<long>(x.offset) >= from && static_cast<long>(x.offset) < end)
            out.push_back(x.text);
    return out;
}

int stores_in(const std::vector<std::string> &lines)
{
    int n = 0;
    for (auto &t : lines)
        n += is_store(t);
    return n;
}

}  // namespace

// Paths that end in a return read only some locals: the others are forgotten on the way, not
// written back.
//   int f(int a) { int x = a * 7, y = a + 1;
//                  if (a == 0) goto G;          // G: goto R
//                  x = x + y; if (a == 1) goto R;
//                  y = x - a;                   // falls into R
//                  R: return y; }
// x is never stored: every jump toward R forgets it (through the goto block too); only the
// return writes y back.
TEST(Driver, PathsToAReturnForgetTheLocalsTheyDoNotRead)
{
    QuadMethod m(1, 3, 5);
    m.quad(1, OPC_IOP2, OPB_MUL, local(1), local(0), konst(7));
    m.quad(1, OPC_IOP2, OPB_ADD, local(2), local(0), konst(1));
    m.quad(1, OPC_ICMP1, JMP_EQ, none(), local(0), none(), 4);
    m.edges(1, {2, 4});
    m.quad(2, OPC_IOP2, OPB_ADD, local(1), local(1), local(2));
    m.quad(2, OPC_ICMP2, JMP_EQ, none(), local(0), konst(1), 5);
    m.edges(2, {3, 5});
    m.quad(3, OPC_IOP2, OPB_SUB, local(2), local(1), local(0));
    m.edges(3, {5});
    m.quad(4, OPC_GOTO, 0, none(), none(), none(), 5);
    m.edges(4, {5});
    m.quad(5, OPC_IRETURN, 0, none(), local(2), none());
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t a : {0, 1, 2, -1, 1000, INT_MAX, INT_MIN}) {
        uint32_t x = static_cast<uint32_t>(a) * 7u, y = static_cast<uint32_t>(a) + 1u;
        if (a != 0) {
            x += y;
            if (a != 1)
                y = x - static_cast<uint32_t>(a);
        }
        ASSERT_EQ(call(entry, {a}), static_cast<int32_t>(y)) << a << "\n" << disasm_method();
    }
    auto l = listing();
    std::vector<std::string> all;
    for (auto &x : l)
        all.push_back(x.text);
    EXPECT_EQ(stores_in(all), 1) << "only y is written back, once\n" << disasm_method();
}

// A loop entered from outside: the cached values the loop does not use are written back at the
// entry and leave their registers to the loop; with liveness, a local dead at the exit of the
// block before is forgotten there instead.
//   int f(int a) { int x = a * 3, s = x, i = a; if (a <= 0) goto R;
//                  L: s = s + i; i = i - 1; if (i > 0) goto L;     // the innermost loop
//                  R: return s; }
TEST(Driver, LoopEntryWritesBackWhatTheLoopDoesNotUse)
{
    struct Case {
        bool loop_marked, liveness;
        int stores_before_the_loop;
    } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}, {false, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "loop marked " << c.loop_marked << ", liveness " << c.liveness);
        QuadMethod m(1, 4, 3);
        m.quad(1, OPC_IOP2, OPB_MUL, local(1), local(0), konst(3));
        m.quad(1, OPC_IMOVE, 0, local(2), local(1), none());
        m.quad(1, OPC_IMOVE, 0, local(3), local(0), none());
        m.quad(1, OPC_ICMP1, JMP_LE, none(), local(0), none(), 3);
        m.edges(1, {2, 3});
        m.quad(2, OPC_IOP2, OPB_ADD, local(2), local(2), local(3));
        m.quad(2, OPC_IOP2, OPB_SUB, local(3), local(3), konst(1));
        m.quad(2, OPC_ICMP1, JMP_GT, none(), local(3), none(), 2);
        m.edges(2, {3, 2});
        m.quad(3, OPC_IRETURN, 0, none(), local(2), none());
        if (c.loop_marked) {
            m.table[2]->attr |= BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INNERMOST_LOOP;
            m.table[2]->loop_id = 1;
            m.table[2]->nest_level = 1;
        }
        if (c.liveness) {
            // Live at the exits: s and i (locals 2, 3); x and a are dead after B1.
            m.minfo.method_attrib &= ~MATTR_NO_LIVEVAR;
            m.table[1]->exit_live_locals.b = ABIT_llshr[2] | ABIT_llshr[3];
            m.table[2]->exit_live_locals.b = ABIT_llshr[2] | ABIT_llshr[3];
            // Live at the entries: s and i at the loop's, s at the return's.
            m.table[2]->entry_live_locals.b = ABIT_llshr[2] | ABIT_llshr[3];
            m.table[3]->entry_live_locals.b = ABIT_llshr[2];
        }
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << given_up;
        for (int32_t a : {-5, 0, 1, 2, 10, 1000}) {
            uint32_t s = static_cast<uint32_t>(a) * 3u;
            for (int32_t i = a; a > 0 && i > 0; i--)
                s += static_cast<uint32_t>(i);
            ASSERT_EQ(call(entry, {a}), static_cast<int32_t>(s)) << a << "\n" << disasm_method();
        }
        // The loop: from the target of the backward branch to that branch.
        auto l = listing();
        std::string d = disasm_method();
        size_t back = l.size();
        for (size_t i = 0; i < l.size(); i++)
            if (l[i].text[0] == 'j' && jump_target(l[i].text) >= 0 &&
                jump_target(l[i].text) < static_cast<long>(l[i].offset))
                back = i;
        if (back == l.size()) {   // the back edge goes through a stub: find the stub's jump
            ADD_FAILURE() << "no backward jump\n" << d;
            continue;
        }
        long head = jump_target(l[back].text);
        EXPECT_EQ(stores_in(lines_between(l, 0, head)), c.stores_before_the_loop) << d;
        EXPECT_EQ(stores_in(lines_between(l, head, static_cast<long>(l[back].offset) + 1)), 0)
            << "the loop keeps s and i in registers\n" << d;
    }
}

// A local dirty in a register where a branch leaves is not written back, nor loaded again,
// for a target where it is dead, though the fall-through still reads it:
//   int f(int a) { int x = a * 3; if (a <= 0) goto R; a = x + a; R: return a + 5; }
TEST(Driver, EdgesCarryNoLocalDeadAtTheirTarget)
{
    QuadMethod m(1, 3, 3);
    m.quad(1, OPC_IOP2, OPB_MUL, local(1), local(0), konst(3));
    m.quad(1, OPC_ICMP1, JMP_LE, none(), local(0), none(), 3);
    m.edges(1, {2, 3});
    m.quad(2, OPC_IOP2, OPB_ADD, local(0), local(1), local(0));
    m.edges(2, {3});
    m.quad(3, OPC_IOP2, OPB_ADD, local(2), local(0), konst(5));
    m.quad(3, OPC_IRETURN, 0, none(), local(2), none());
    // a (local 0) is live throughout; x (local 1) only between its product and the sum.
    m.minfo.method_attrib &= ~MATTR_NO_LIVEVAR;
    m.table[1]->entry_live_locals.b = ABIT_llshr[0];
    m.table[1]->exit_live_locals.b = ABIT_llshr[0] | ABIT_llshr[1];
    m.table[2]->entry_live_locals.b = ABIT_llshr[0] | ABIT_llshr[1];
    m.table[2]->exit_live_locals.b = ABIT_llshr[0];
    m.table[3]->entry_live_locals.b = ABIT_llshr[0];
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t a : {-7, 0, 1, 2, 1000})
        ASSERT_EQ(call(entry, {a}), a <= 0 ? a + 5 : a * 3 + a + 5) << a << "\n" << disasm_method();
    // x is the product a * 3 (lea r,[r+r*2]); no store writes its register until the register
    // gets another value.
    auto l = listing();
    size_t i = 0;
    while (i < l.size() && l[i].text.find("*2]") == std::string::npos)
        i++;
    ASSERT_LT(i, l.size()) << "no product by three\n" << disasm_method();
    std::string reg = l[i].text.substr(4, l[i].text.find(',') - 4);
    for (size_t k = i + 1; k < l.size(); k++) {
        const std::string &t = l[k].text;
        size_t sp = t.find(' ');
        if (is_store(t) && t.size() > reg.size() && t.compare(t.size() - reg.size() - 1, std::string::npos, "," + reg) == 0)
            ADD_FAILURE() << "x is written back: " << t << "\n" << disasm_method();
        if (!is_store(t) && sp != std::string::npos && t.compare(sp + 1, reg.size() + 1, reg + ",") == 0 &&
            t.rfind("cmp", 0) != 0 && t.rfind("test", 0) != 0 && t.find("*2]") == std::string::npos)
            break;   // the register's next value
    }
}

// A compare whose block prefers its fall-through successor: the registers reach the state that
// successor expects between the compare and the branch (moves only: the flags survive), and
// the loads it needs are deferred. A branch to a return path leaves them for the fall-through
// (they follow the branch); a branch to an ordinary block gets them loaded before it.
//   int f(int a, int c, int d) { int s;
//     if (a == 0) goto B3;
//     s = d + 1; goto B4;                          // B4's state first comes from here: d cached
//     B3: s = 5; if (c == 7) goto B5;             // prefers B4
//     B4: return s + d;
//     B5: return 9;  |  B5: s = 9 + a; goto B4;   // the two kinds of branch target
TEST(Driver, ReconciliationBeforeTheBranchDefersItsLoads)
{
    for (bool to_return : {true, false}) {
        SCOPED_TRACE(to_return ? "branch to a return" : "branch to a join");
        QuadMethod m(3, 4, 5);
        m.quad(1, OPC_ICMP1, JMP_EQ, none(), local(0), none(), 3);
        m.edges(1, {2, 3});
        m.quad(2, OPC_IOP2, OPB_ADD, local(3), local(2), konst(1));
        m.quad(2, OPC_GOTO, 0, none(), none(), none(), 4);
        m.edges(2, {4});
        m.quad(3, OPC_IMOVE, 0, local(3), konst(5), none());
        m.quad(3, OPC_ICMP2, JMP_EQ, none(), local(1), konst(7), 5);
        m.edges(3, {4, 5});
        m.table[3]->ext_attr |= BBEXT_PRIOR_FALL_PATH;
        m.quad(4, OPC_IOP2, OPB_ADD, local(3), local(3), local(2));
        m.quad(4, OPC_IRETURN, 0, none(), local(3), none());
        if (to_return) {
            m.quad(5, OPC_IRETURN, 0, none(), konst(9), none());
        } else {
            m.quad(5, OPC_IOP2, OPB_ADD, local(3), local(0), konst(9));
            m.quad(5, OPC_GOTO, 0, none(), none(), none(), 4);
            m.edges(5, {4});
        }
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << given_up;
        for (int32_t a : {0, 1, -3})
            for (int32_t c : {7, 8, INT_MIN})
                for (int32_t d : {0, 41, -1, INT_MAX}) {
                    uint32_t s;
                    if (a != 0)
                        s = static_cast<uint32_t>(d) + 1u + static_cast<uint32_t>(d);
                    else if (c != 7)
                        s = 5u + static_cast<uint32_t>(d);
                    else if (to_return)
                        s = 9u;
                    else
                        s = static_cast<uint32_t>(a) + 9u + static_cast<uint32_t>(d);
                    ASSERT_EQ(call(entry, {a, c, d}), static_cast<int32_t>(s))
                        << a << " " << c << " " << d << "\n" << disasm_method();
                }
        // B3: the compare with 7, then only moves up to its branch; d's load is on the side the
        // case wants.
        auto l = listing();
        std::string d = disasm_method();
        size_t cmp = l.size();
        for (size_t i = 0; i < l.size() && cmp == l.size(); i++)
            if (l[i].text.rfind("cmp", 0) == 0 && l[i].text.find(",0x7") != std::string::npos)
                cmp = i;
        ASSERT_LT(cmp, l.size()) << d;
        size_t br = cmp + 1;
        while (br < l.size() && l[br].text[0] != 'j')
            br++;
        ASSERT_LT(br, l.size()) << d;
        int loads_before = 0;
        for (size_t k = cmp + 1; k < br; k++) {
            EXPECT_TRUE(l[k].text.rfind("mov", 0) == 0 || l[k].text.rfind("xchg", 0) == 0)
                << "only moves between the compare and its branch: " << l[k].text << "\n" << d;
            loads_before += is_load(l[k].text);
        }
        int loads_after = 0;
        for (size_t k = br + 1; k < l.size() && l[k].text.rfind("ret", 0) != 0 && l[k].text[0] != 'j'; k++)
            loads_after += is_load(l[k].text);
        if (to_return) {
            EXPECT_EQ(loads_before, 0) << "the branch to the return does not pay for d's load\n" << d;
            EXPECT_GE(loads_after, 1) << "d is loaded on the fall-through\n" << d;
        } else {
            EXPECT_GE(loads_before, 1) << "both successors see d loaded\n" << d;
        }
    }
}

// int f(int a, int b, int c, int d) { int x = a * b; int y = c + d; int z = d - a; x = x ^ y;
//                                      x = x + z * 5; return x / 3; }
QuadMethod *independent_work()
{
    auto *m = new QuadMethod(4, 7, 1);
    m->quad(1, OPC_IOP2, OPB_MUL, local(4), local(0), local(1));
    m->quad(1, OPC_IOP2, OPB_ADD, local(5), local(2), local(3));
    m->quad(1, OPC_IOP2, OPB_SUB, local(6), local(3), local(0));
    m->quad(1, OPC_IOP2, OPB_XOR, local(4), local(4), local(5, true));
    m->quad(1, OPC_IOP2, OPB_MUL, local(6), local(6), konst(5));
    m->quad(1, OPC_IOP2, OPB_ADD, local(4), local(4), local(6, true));
    m->quad(1, OPC_IOP2, OPB_DIV, local(4), local(4), konst(3));
    m->quad(1, OPC_IRETURN, 0, none(), local(4), none());
    return m;
}

int32_t independent_work_model(int32_t a, int32_t b, int32_t c, int32_t d)
{
    auto w = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    int32_t x = w(int64_t{a} * b), y = w(int64_t{c} + d), z = w(int64_t{d} - a);
    x = x ^ y;
    x = w(int64_t{x} + w(int64_t{z} * 5));
    return x / 3;
}

// The write pass through the instruction scheduler, for each processor model of the
// scheduler (pairing, decoders, three slots): a method emitted in order and scheduled has the
// same instructions at the same block offsets, some of them in another order, and both run
// with the language's results.
TEST(Driver, ScheduledWritePassReordersWithinBlocks)
{
    for (int type : {3, 4, 5}) {
        SCOPED_TRACE("processor type " + std::to_string(type));
        enc_test::ProcessorType model(type);
        std::vector<enc_test::DisasmLine> in_order, scheduled;
        for (Schedule s : {Schedule::off, Schedule::on}) {
            std::unique_ptr<QuadMethod> m(independent_work());
            void *entry = emit(*m, s);
            ASSERT_NE(entry, nullptr) << given_up;
            for (int32_t a : {0, 1, -3, 1000003, INT_MIN, INT_MAX})
                for (int32_t d : {0, 7, -1, INT_MIN})
                    ASSERT_EQ(call(entry, {a, a ^ 0x55, d - 9, d}), independent_work_model(a, a ^ 0x55, d - 9, d))
                        << a << " " << d;
            (s == Schedule::off ? in_order : scheduled) = listing();
        }
        std::string a, b;
        for (auto &l : in_order)
            a += std::to_string(l.offset) + "\t" + l.text + "\n";
        for (auto &l : scheduled)
            b += std::to_string(l.offset) + "\t" + l.text + "\n";
        ASSERT_FALSE(in_order.empty());
        // The instructions up to the trailer (calls go to the run time relative to the code).
        auto texts = [](const std::vector<enc_test::DisasmLine> &l) {
            std::vector<std::string> t;
            for (auto &x : l) {
                if (x.text == "int3")
                    break;
                if (x.text.rfind("call", 0) != 0)
                    t.push_back(x.text);
            }
            return t;
        };
        std::vector<std::string> ta = texts(in_order), tb = texts(scheduled);
        ASSERT_EQ(ta.size(), tb.size()) << a << "\n" << b;
        EXPECT_NE(ta, tb) << "the scheduler moved nothing\n" << a;
        // Jumps end every window: they keep their offsets; between them the same instructions.
        for (auto &l : in_order)
            if (l.text[0] == 'j') {
                size_t i = index_at(scheduled, static_cast<long>(l.offset));
                ASSERT_LT(i, scheduled.size()) << l.text << "\n" << a << "\n" << b;
                EXPECT_EQ(scheduled[i].text, l.text) << a << "\n" << b;
            }
        std::sort(ta.begin(), ta.end());
        std::sort(tb.begin(), tb.end());
        EXPECT_EQ(ta, tb) << a << "\n" << b;
    }
}

// ---------------------------------------------------------------------------------------
// Switches

namespace {

// int f(int k) { switch (k) { case keys[i]: return 100 + target[i]; default: return -1; } }
// as a tableswitch (consecutive keys) or a lookupswitch whose pairs lie in `pairs` as the
// bytecode holds them. Cases may share a target (`same[i]`: the case whose block it takes).
struct SwitchMethod {
    std::vector<int32_t> keys;
    bool table;
    std::vector<uint8_t> pairs;
    std::unique_ptr<QuadMethod> m;

    static void put_be32(std::vector<uint8_t> &v, int32_t x)
    {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> s));
    }

    SwitchMethod(std::vector<int32_t> k, bool as_table, int shared_every = 0) : keys(std::move(k)), table(as_table)
    {
        int n = static_cast<int>(keys.size());
        m = std::make_unique<QuadMethod>(1, 1, n + 2);
        codeattribute &sw = m->quad(1, OPC_SWITCH, table ? SWITCH_OP_TABLE : SWITCH_OP_LOOKUP, none(), local(0), none());
        if (table) {
            sw.e.minval = keys.front();
            sw.ext_attr2 = static_cast<uintptr_t>(static_cast<uint32_t>(keys.back()));
        } else {
            put_be32(pairs, 0);
            put_be32(pairs, n);
            for (int32_t key : keys) {
                put_be32(pairs, key);
                put_be32(pairs, 0);
            }
            sw.e.ext_attr = static_cast<uintptr_t>(n);
            sw.ext_attr2 = reinterpret_cast<uintptr_t>(pairs.data());
        }
        // Block 2 the default, block 3 + i case i (or the block of an earlier case).
        std::vector<BBidxT> succ = {2};
        for (int i = 0; i < n; i++)
            succ.push_back(static_cast<BBidxT>(target_block(i, shared_every)));
        m->edges(1, succ);
        m->quad(2, OPC_IRETURN, 0, none(), konst(-1), none());
        for (int i = 0; i < n; i++)
            if (target_block(i, shared_every) == 3 + i)   // a block no case takes stays empty
                m->quad(3 + i, OPC_IRETURN, 0, none(), konst(100 + i), none());
        m->minfo.n_jmp_table = 2 * (n + 1) + (n + 1) / 4 + 4;
    }
    // shared_every < 0: every case takes case 0's block.
    static int target_block(int i, int shared_every)
    {
        return 3 + (shared_every < 0 ? 0 : shared_every > 0 && i % shared_every == 1 ? i - 1 : i);
    }
    int32_t model(int32_t k, int shared_every) const
    {
        for (size_t i = 0; i < keys.size(); i++)
            if (keys[i] == k)
                return 100 + target_block(static_cast<int>(i), shared_every) - 3;
        return -1;
    }
};

std::vector<int32_t> consecutive(int32_t low, int n)
{
    std::vector<int32_t> v;
    for (int i = 0; i < n; i++)
        v.push_back(static_cast<int32_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(i)));
    return v;
}

// Sparse keys in ascending order, both ends of the int range among them.
std::vector<int32_t> spread(int n, uint32_t seed)
{
    std::vector<int32_t> v = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    while (static_cast<int>(v.size()) < n) {
        seed = seed * 1103515245u + 12345u;
        int32_t k = static_cast<int32_t>(seed ^ (seed >> 7));
        if (std::find(v.begin(), v.end(), k) == v.end())
            v.push_back(k);
    }
    std::sort(v.begin(), v.end());
    return v;
}

bool has(const std::string &d, const std::string &what) { return d.find(what) != std::string::npos; }
// The table address of an indexed jump, `mov reg,[reg*4+0x...]` followed by `jmp reg`. objdump
// prints an absolute displacement of 2 GB or more as a negative one (`[reg*4-0x...]`), as it is
// where the code lies high.
bool scaled_table_address(const std::string &d, uint32_t &table) {
    for (size_t line = 0; line < d.size();) {
        size_t end = d.find('\n', line);
        if (end == std::string::npos)
            end = d.size();
        std::string text = d.substr(line, end - line);
        line = end + 1;
        if (text.rfind("mov ", 0) != 0 || line >= d.size() || d.compare(line, 4, "jmp ") != 0)
            continue;
        for (const char *form : {"*4+0x", "*4-0x"}) {
            size_t at = text.find(form);
            if (at == std::string::npos)
                continue;
            uint32_t v = static_cast<uint32_t>(std::stoul(text.substr(at + 5), nullptr, 16));
            table = form[2] == '-' ? 0u - v : v;
            return true;
        }
    }
    return false;
}
int count_of(const std::string &d, const std::string &what)
{
    int n = 0;
    for (size_t at = d.find(what); at != std::string::npos; at = d.find(what, at + 1))
        n++;
    return n;
}

}  // namespace

// Each form of the dispatch: the code objdump shows, and every case key, its neighbours and both
// ends of the int range reaching the target a model of the switch names.
TEST(Driver, SwitchFormsDispatchEveryKey)
{
    std::vector<int32_t> dense10of14 = {-7, -6, -4, -3, -2, 0, 1, 3, 5, 6};
    std::vector<int32_t> sparse10of15 = {0, 1, 2, 3, 4, 5, 6, 9, 12, 14};
    struct {
        const char *what;
        std::vector<int32_t> keys;
        bool table;
        int shared_every;
        bool jump_table, tree, helper;
        int compares;   // cmp instructions of a compare chain (-1: not counted)
    } rows[] = {
        {"tableswitch 10..14", consecutive(10, 5), true, 0, true, false, false, -1},
        {"tableswitch 10..13", consecutive(10, 4), true, 0, false, false, false, 4},
        {"tableswitch at the lowest keys", consecutive(INT_MIN, 6), true, 2, true, false, false, -1},
        {"tableswitch at the highest keys", consecutive(INT_MAX - 5, 6), true, 0, true, false, false, -1},
        {"tableswitch of one key", consecutive(-1, 1), true, 0, false, false, false, 1},
        {"lookupswitch of 8 pairs", spread(8, 3), false, 0, false, false, false, 8},
        {"lookupswitch 1..9", consecutive(1, 9), false, 3, true, false, false, -1},
        {"lookupswitch 10 of 14", dense10of14, false, 0, true, false, false, -1},
        {"lookupswitch 10 of 15", sparse10of15, false, 0, false, true, false, -1},
        {"lookupswitch of 40 pairs", spread(40, 11), false, 4, false, true, false, -1},
        {"lookupswitch of 99 pairs", spread(99, 5), false, 0, false, true, false, -1},
        {"lookupswitch of 99 pairs into one block", spread(99, 6), false, -1, false, true, false, -1},
        {"lookupswitch of 150 pairs", spread(150, 7), false, 5, false, false, true, -1},
    };
    enc_test::Listings listings;
    for (auto &r : rows) {
        SCOPED_TRACE(r.what);
        SwitchMethod s(r.keys, r.table, r.shared_every);
        void *entry = emit(*s.m);
        ASSERT_NE(entry, nullptr) << given_up;
        uintptr_t body = reinterpret_cast<uintptr_t>(gen_last_emitted.body);
        uintptr_t first_pair = reinterpret_cast<uintptr_t>(s.pairs.data() + 8);
        listings.add(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body, r.what,
                     [r, body, first_pair](const std::vector<enc_test::DisasmLine> &l) {
                         std::string d = enc_test::text_of(l);
                         EXPECT_FALSE(has(d, "0xcafebabe")) << "every placeholder patched\n" << d;
                         uint32_t table = 0;
                         bool indexed = scaled_table_address(d, table);
                         EXPECT_EQ(indexed, r.jump_table) << d;
                         // The instructions in front of the data that follows them (the jump table,
                         // whose addresses objdump decodes as instructions too, and the trailer).
                         uintptr_t data_at = indexed ? table : UINTPTR_MAX;
                         std::string code;
                         for (auto &x : without_trailer(l))
                             if (body + x.offset < data_at)
                                 code += x.text + "\n";
                         // (the helper's address slots follow its call: objdump decodes them as instructions)
                         if (!r.helper) {
                             EXPECT_EQ(has(code, "jg "), r.tree) << d;
                         }
                         if (r.compares >= 0) {   // the prolog compares the stack pointer with the thread's limit
                             // (counted in front of the trailer, whose method-block address may decode as a cmp)
                             std::string code = d.substr(0, d.find("int3\nint3\nint3\nint3"));
                             EXPECT_EQ(count_of(code, "cmp ") - count_of(code, "cmp esp,"), r.compares) << d;
                         }
                         if (r.jump_table) {
                             // lea w,[k-low] (or mov w,k); cmp w,high-low; ja default; mov w,[w*4+table]; jmp w
                             uint32_t span = static_cast<uint32_t>(r.keys.back()) - static_cast<uint32_t>(r.keys.front());
                             char cmp[32];
                             std::snprintf(cmp, sizeof cmp, ",0x%x\n", span);
                             EXPECT_TRUE(has(d, cmp)) << d;
                             EXPECT_TRUE(has(d, "ja ")) << d;
                             ASSERT_TRUE(indexed) << d;
                             EXPECT_EQ(table % 32, 0u) << "the table area starts on a 32-byte boundary";
                             EXPECT_GT(table, body);
                         }
                         if (r.helper) {
                             // ECX the key, EAX the first pair, EDX the last pair's index
                             char last[32];
                             std::snprintf(last, sizeof last, "mov edx,0x%x", static_cast<unsigned>(r.keys.size() - 1));
                             EXPECT_TRUE(has(d, last)) << d;
                             char first[32];
                             std::snprintf(first, sizeof first, "mov eax,0x%x", static_cast<unsigned>(first_pair));
                             EXPECT_TRUE(has(d, first)) << d;
                             EXPECT_TRUE(has(d, "ecx")) << d;
                         }
                     });
        std::vector<int32_t> probe = {INT_MIN, INT_MIN + 1, INT_MIN + 2, -2, -1, 0, 1, 2, INT_MAX - 1, INT_MAX};
        for (int32_t k : r.keys)
            for (int32_t dk : {-1, 0, 1})
                probe.push_back(static_cast<int32_t>(static_cast<uint32_t>(k) + static_cast<uint32_t>(dk)));
        for (int32_t k : probe)
            ASSERT_EQ(call(entry, {k}), s.model(k, r.shared_every)) << "key " << k << "\n" << disasm_method();
    }
}

// A constant-table load: the index selects a word of the table placed after the code.
TEST(Driver, ConstantTableLoadReadsTheTableAfterTheCode)
{
    // int f(int k) { return TABLE[k]; } for k in 0 … 6, then the loaded value plus k
    static const int32_t values[] = {7, -1, INT_MIN, 0, INT_MAX, 12345, -99};
    const int n = 7;
    QuadMethod m(1, 3, 1);
    codeattribute &ld = m.quad(1, OPC_LDCTABLE, n, local(1), local(0), none());
    ld.attr |= static_cast<uint32_t>(T_INT) << 16;
    ld.e.ext_attr = reinterpret_cast<uintptr_t>(values);
    m.quad(1, OPC_IOP2, OPB_ADD, local(2), local(1), local(0));
    m.quad(1, OPC_IRETURN, 0, none(), local(2), none());
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    std::string d = disasm_method();
    EXPECT_FALSE(has(d, "0xcafebabe")) << d;
    EXPECT_TRUE(has(d, "*4]")) << d;
    for (int k = 0; k < n; k++)
        EXPECT_EQ(call(entry, {k}), static_cast<int32_t>(static_cast<uint32_t>(values[k]) + static_cast<uint32_t>(k)))
            << k << "\n" << d;
}

// Five lookupswitches of 99 sparse keys in a row, each case returning from one block per switch
// and each default going on to the next switch: few blocks, many jumps. The method's count of
// switch jumps is stale (the optimizers that rebuild blocks leave it so); the emission counts the
// branch-patch records it needs itself, and every key reaches its target.
TEST(Driver, ChainOfLargeSwitchesIntoFewBlocks)
{
    const int n_switch = 5, n = 99;
    QuadMethod m(1, 1, 2 * n_switch + 1);
    std::vector<std::vector<uint8_t>> pairs(n_switch);
    std::vector<std::vector<int32_t>> keys;
    for (int s = 0; s < n_switch; s++) {
        keys.push_back(spread(n, 17 + s));
        for (int32_t word : {0, n})
            SwitchMethod::put_be32(pairs[s], word);
        for (int32_t key : keys[s]) {
            SwitchMethod::put_be32(pairs[s], key);
            SwitchMethod::put_be32(pairs[s], 0);
        }
        // block 1 + s the switch, block 1 + n_switch + s its cases' return, the last block the
        // last default's return
        int b = 1 + s;
        codeattribute &sw = m.quad(b, OPC_SWITCH, SWITCH_OP_LOOKUP, none(), local(0), none());
        sw.e.ext_attr = static_cast<uintptr_t>(n);
        sw.ext_attr2 = reinterpret_cast<uintptr_t>(pairs[s].data());
        std::vector<BBidxT> succ = {static_cast<BBidxT>(b + 1 == 1 + n_switch ? 1 + 2 * n_switch : b + 1)};
        for (int i = 0; i < n; i++)
            succ.push_back(static_cast<BBidxT>(1 + n_switch + s));
        m.edges(b, succ);
        m.quad(1 + n_switch + s, OPC_IRETURN, 0, none(), konst(100 + s), none());
    }
    m.quad(1 + 2 * n_switch, OPC_IRETURN, 0, none(), konst(-1), none());
    m.minfo.n_jmp_table = 0;
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    auto model = [&](int32_t k) {
        for (int s = 0; s < n_switch; s++)
            if (std::find(keys[s].begin(), keys[s].end(), k) != keys[s].end())
                return 100 + s;
        return -1;
    };
    for (int s = 0; s < n_switch; s++)
        for (int32_t k : keys[s])
            for (int32_t dk : {-1, 0, 1}) {
                int32_t key = static_cast<int32_t>(static_cast<uint32_t>(k) + static_cast<uint32_t>(dk));
                ASSERT_EQ(call(entry, {key}), model(key)) << "key " << key;
            }
}

// A one-pass emission whose estimate falls short (here the method's quadruple count says one)
// stops before its code passes the memory and asks for the method to be measured: its next
// attempt, with a size pass, compiles it. Two passes never ask.
TEST(Driver, OnePassEstimateThatFallsShortIsMeasuredAgain)
{
    // int f(int a) { int b = a; b += a; ... (120 times); return b; }: 121 a
    auto method = [] {
        auto m = std::make_unique<QuadMethod>(1, 2, 1);
        m->quad(1, OPC_IOP2, OPB_ADD, local(1), local(0), konst(0));
        for (int i = 0; i < 120; i++)
            m->quad(1, OPC_IOP2, OPB_ADD, local(1), local(1), local(0));
        m->quad(1, OPC_IRETURN, 0, none(), local(1), none());
        m->finish();
        m->minfo.n_code = 1;
        return m;
    };
    static std::jmp_buf env;
    static uint32_t needed;
    static uint32_t estimate;
    needed = estimate = 0;
    auto saved = gen_measure_again;
    auto saved_give_up = gen_give_up;   // the emission's own hook, which the jump below passes by
    gen_measure_again = [](INSTATTR *ia, uint32_t n) {
        needed = n;
        estimate = ia->minfo->estimate_code_size;
        std::longjmp(env, 1);
    };
    std::unique_ptr<QuadMethod> first = method();
    void *entry = nullptr;
    if (setjmp(env) == 0)
        entry = emit(*first);
    gen_measure_again = saved;
    gen_give_up = saved_give_up;
    if (!gen_onepass_codegen()) {
        ASSERT_NE(entry, nullptr) << given_up;
        EXPECT_EQ(needed, 0u);
        EXPECT_EQ(call(entry, {3}), 3 * 121);
        return;
    }
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(estimate, 45u + 256u);
    EXPECT_GT(needed, estimate);
    // The attempt that measures its code: the compile record says so.
    jit_ee_tmp_ext_t rec{};
    rec.measure_code = 1;
    JITEE *jee = EE2JITEE(lumora_EE());
    rec.save = jee->privateInfo;
    jee->privateInfo = &rec;
    std::unique_ptr<QuadMethod> second = method();
    entry = emit(*second);
    jee->privateInfo = rec.save;
    ASSERT_NE(entry, nullptr) << given_up;
    EXPECT_EQ(call(entry, {3}), 3 * 121);
    EXPECT_EQ(call(entry, {-5}), -5 * 121);
}

// A jump table far larger than the code of its few targets: two passes place it after the code,
// and a one-pass emission counts the table in its estimate.
TEST(Driver, LargeJumpTableOfFewTargets)
{
    // int f(int k) { switch (k) { case 0 … 3999: return k even ? 100 : 101; default: return -1; } }
    const int n = 4000;
    QuadMethod m(1, 1, 4);
    codeattribute &sw = m.quad(1, OPC_SWITCH, SWITCH_OP_TABLE, none(), local(0), none());
    sw.e.minval = 0;
    sw.ext_attr2 = n - 1;
    std::vector<BBidxT> succ = {2};
    for (int i = 0; i < n; i++)
        succ.push_back(static_cast<BBidxT>(3 + (i & 1)));
    m.edges(1, succ);
    m.quad(2, OPC_IRETURN, 0, none(), konst(-1), none());
    m.quad(3, OPC_IRETURN, 0, none(), konst(100), none());
    m.quad(4, OPC_IRETURN, 0, none(), konst(101), none());
    m.minfo.n_jmp_table = 2 * (n + 1) + (n + 1) / 4 + 4;
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int32_t k : {INT_MIN, -1, 0, 1, 2, 1999, 3998, 3999, 4000, INT_MAX})
        ASSERT_EQ(call(entry, {k}), k < 0 || k >= n ? -1 : 100 + (k & 1)) << k;
}

// The long local whose high word is local n and low word local n + 1.
static data_unit long_local(int n)
{
    data_unit u{};
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_LONG << 4));
    u.unit.d.data = static_cast<uint16_t>(n);
    return u;
}

// The words of long operands are described in the method's local pool.
struct LongWords {
    std::unique_ptr<w_pool_ctrl, void (*)(MEM_CTR_ID_T)> pool{nullptr, jit_wmem_free};
    explicit LongWords(QuadMethod &m)
    {
        start_vm();
        pool.reset(jit_wmem_init(0, FALSE));
        m.minfo.wsid_local = pool.get();
    }
};

// Tables of long, float and double elements (the switch conversion makes only int ones): the
// element's bits, signalling NaN and negative zero included, reach the target unchanged.
//     long f(int k)  { L1:2 = ldctable<long>[k]; return L1:2 }
//     int f(int k)   { L1 = ldctable<float>[k]; return L1 as int bits }
//     int f(int k)   { L1:2 = ldctable<double>[k]; return word w of L1:2 }   (w = high, low)
// A table of a type the tables do not have (here a byte table, type 8) still gives up.
static data_unit typed_local(int i, int tp)
{
    data_unit u = local(i);
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (tp << 4));
    return u;
}

TEST(Driver, ConstantTablesOfLongFloatAndDoubleElements)
{
    static const int64_t longs[] = {1, -1, LLONG_MIN, LLONG_MAX, 0x123456789ALL, -0x100000000LL, 0};
    {
        QuadMethod m(1, 3, 1);
        codeattribute &ld = m.quad(1, OPC_LDCTABLE, 7, long_local(1), local(0), none());
        ld.attr |= static_cast<uint32_t>(T_LONG) << 16;
        ld.e.ext_attr = reinterpret_cast<uintptr_t>(longs);
        m.quad(1, OPC_LRETURN, 0, none(), long_local(1), none());
        LongWords words(m);
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << given_up;
        for (int k = 0; k < 7; k++)
            EXPECT_EQ(reinterpret_cast<int64_t (*)(int32_t)>(entry)(k), longs[k]) << k;
    }
    // Only the low word wanted (an int target): that word alone, the high word not read.
    //     int f(int k)   { L1 = ldctable<long>[k] as its low word; return L1 }
    {
        QuadMethod m(1, 3, 1);
        codeattribute &ld = m.quad(1, OPC_LDCTABLE, 7, local(1), local(0), none());
        ld.attr |= static_cast<uint32_t>(T_LONG) << 16;
        ld.e.ext_attr = reinterpret_cast<uintptr_t>(longs);
        m.quad(1, OPC_IRETURN, 0, none(), local(1), none());
        LongWords words(m);
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << given_up;
        for (int k = 0; k < 7; k++)
            EXPECT_EQ(static_cast<uint32_t>(call(entry, {k})), static_cast<uint32_t>(longs[k] & 0xFFFFFFFF)) << k;
        std::string d;
        for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
            d += l.text + "\n";
        EXPECT_EQ(d.find("*8+0x4]"), std::string::npos) << d;   // no read of a high word
    }
    static const uint32_t floats[] = {0x3F800000u, 0x80000000u, 0x7F800001u, 0x00000001u, 0xFFC00000u, 0x7F7FFFFFu};
    {
        QuadMethod m(1, 2, 1);
        codeattribute &ld = m.quad(1, OPC_LDCTABLE, 6, typed_local(1, TP_FLOAT), local(0), none());
        ld.attr |= static_cast<uint32_t>(T_FLOAT) << 16;
        ld.e.ext_attr = reinterpret_cast<uintptr_t>(floats);
        m.quad(1, OPC_IRETURN, 0, none(), local(1), none());
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << given_up;
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(static_cast<uint32_t>(call(entry, {k})), floats[k]) << k;
    }
    // Doubles as their words, low word first in memory.
    static const uint64_t doubles[] = {0x3FF0000000000000ull, 0x8000000000000000ull, 0x7FF0000000000001ull,
                                       0x0000000000000001ull, 0x400921FB54442D18ull};
    for (int high : {1, 0}) {
        QuadMethod m(1, 3, 1);
        codeattribute &ld = m.quad(1, OPC_LDCTABLE, 5, typed_local(1, TP_DOUBLE), local(0), none());
        ld.attr |= static_cast<uint32_t>(T_DOUBLE) << 16;
        ld.e.ext_attr = reinterpret_cast<uintptr_t>(doubles);
        m.quad(1, OPC_IRETURN, 0, none(), local(high ? 1 : 2), none());
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << given_up;
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(static_cast<uint32_t>(call(entry, {k})),
                      static_cast<uint32_t>(high ? doubles[k] >> 32 : doubles[k]))
                << k << (high ? " high word" : " low word");
    }
    {
        static const int32_t bytes[] = {0, 0};
        QuadMethod m(1, 3, 1);
        codeattribute &ld = m.quad(1, OPC_LDCTABLE, 2, local(1), local(0), none());
        ld.attr |= static_cast<uint32_t>(T_BYTE) << 16;
        ld.e.ext_attr = reinterpret_cast<uintptr_t>(bytes);
        m.quad(1, OPC_IRETURN, 0, none(), local(0), none());
        EXPECT_EQ(emit(m), nullptr);
        EXPECT_EQ(given_up, "a constant table of type 8");
    }
}

// A table of reference elements: one word per element, the address of its constant object
// (two strings, a class's Class object, the null constant), placed after the code like the
// other tables and read into a reference local.
//     Object f(int k) { A1 = ldctable<reference>[k]; return A1 }
// The expected words are the objects' own addresses; the table is found through the immediate
// of the instruction that loads its address.
TEST(Driver, ConstantTableOfReferenceElements)
{
    // Constant objects as the heap lays them out: a header of two words, then the fields.
    alignas(8) static uint32_t hello[4] = {0x11, 0, 5, 0};
    alignas(8) static uint32_t world[4] = {0x11, 0, 5, 0};
    alignas(8) static uint32_t class_object[4] = {0x22, 0, 0, 0};
    const uint32_t objects[] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hello)),
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(world)),
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(class_object)), 0u};
    static uint32_t refs[6];
    const int picks[6] = {0, 2, 1, 3, 0, 2};   // repeated objects keep their own elements
    for (int k = 0; k < 6; k++)
        refs[k] = objects[picks[k]];
    QuadMethod m(1, 2, 1);
    codeattribute &ld = m.quad(1, OPC_LDCTABLE, 6, typed_local(1, TP_OBJECT), local(0), none());
    ld.attr |= static_cast<uint32_t>(T_CLASS) << 16;
    ld.e.ext_attr = reinterpret_cast<uintptr_t>(refs);
    m.quad(1, OPC_ARETURN, 0, none(), typed_local(1, TP_OBJECT), none());
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(static_cast<uint32_t>(call(entry, {k})), objects[picks[k]]) << k << "\n" << disasm_method();
    // The table's words: the mov of a 32-bit immediate that names an address past the
    // instruction itself, on a 32-byte boundary, where the six object addresses lie in order.
    std::string d = disasm_method();
    EXPECT_FALSE(has(d, "0xcafebabe")) << d;
    EXPECT_TRUE(has(d, "*4]")) << d;
    auto body = reinterpret_cast<uintptr_t>(gen_last_emitted.body);
    const uint32_t *table = nullptr;
    for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body)) {
        size_t at = l.text.find(",0x");
        if (l.text.rfind("mov ", 0) != 0 || at == std::string::npos || l.text.find('[') != std::string::npos)
            continue;
        uintptr_t imm = std::strtoul(l.text.c_str() + at + 1, nullptr, 16);
        if (imm > body + l.offset && imm < body + 0x10000)
            table = reinterpret_cast<const uint32_t *>(imm);
    }
    ASSERT_NE(table, nullptr) << d;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % 32, 0u) << d;
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(table[k], objects[picks[k]]) << k;
}

// A long compare-and-branch compares the words themselves (no three-way result): equality the
// low words first with two jumps, orderings the high words signed and then the low words
// unsigned with three; the second jump to the target reaches it through the same linkage code.
// Every condition, taken to the block laid out next (reversed) or to the other one, against a
// variable pair and a constant.
TEST(Driver, LongCompareAndBranchSplitsIntoWordJumps)
{
    const int64_t values[] = {0, 1, -1, 5, 0x7FFFFFFF, 0x80000000LL, -0x80000000LL, 0xFFFFFFFFLL, 0x100000001LL,
                              -0x100000000LL, LLONG_MIN, LLONG_MAX};
    auto holds = [](int cond, int64_t a, int64_t b) {
        switch (cond) {
        case JMP_EQ: return a == b;
        case JMP_NE: return a != b;
        case JMP_LT: return a < b;
        case JMP_LE: return a <= b;
        case JMP_GT: return a > b;
        }
        return a >= b;
    };
    enc_test::Listings listings;
    for (int cond : {JMP_EQ, JMP_NE, JMP_LT, JMP_LE, JMP_GT, JMP_GE}) {
        for (bool to_next : {false, true}) {
            for (int k : {0, 5, -1, 1000}) {   // 1000: the second pair is the variable b
                // int f(long a, long b) { if (a cond b) return 1; return 0; }, args a.hi a.lo b.hi b.lo
                QuadMethod m(4, 4, 3);
                int target = to_next ? 2 : 3;
                m.quad(1, OPC_LCMP_BRANCH, cond, none(), long_local(0), k == 1000 ? long_local(2) : konst(k), target);
                m.edges(1, to_next ? std::vector<BBidxT>{3, 2} : std::vector<BBidxT>{2, 3});
                m.quad(2, OPC_IRETURN, 0, none(), konst(to_next ? 1 : 0), none());
                m.quad(3, OPC_IRETURN, 0, none(), konst(to_next ? 0 : 1), none());
                LongWords words(m);
                void *entry = emit(m);
                ASSERT_NE(entry, nullptr) << given_up;
                std::string what = "cond " + std::to_string(cond) + " next " + std::to_string(to_next) + " k " +
                                   std::to_string(k);
                listings.add(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body, what,
                             [cond](const std::vector<enc_test::DisasmLine> &all) {
                                 std::string d = enc_test::text_of(all);
                                 int conditional = -1;   // the prolog's stack-limit check
                                 for (auto &l : without_trailer(all))
                                     conditional += l.text[0] == 'j' && l.text.rfind("jmp", 0) != 0;
                                 EXPECT_EQ(conditional, cond == JMP_EQ || cond == JMP_NE ? 2 : 3) << cond << "\n" << d;
                                 EXPECT_EQ(d.find("set"), std::string::npos) << d;
                                 EXPECT_EQ(d.find("0xcafebabe"), std::string::npos) << d;
                             });
                for (int64_t a : values)
                    for (int64_t b : k == 1000 ? std::vector<int64_t>(std::begin(values), std::end(values))
                                               : std::vector<int64_t>{k}) {
                        std::vector<int32_t> args = {static_cast<int32_t>(static_cast<uint64_t>(a) >> 32),
                                                     static_cast<int32_t>(a),
                                                     static_cast<int32_t>(static_cast<uint64_t>(b) >> 32),
                                                     static_cast<int32_t>(b)};
                        ASSERT_EQ(call(entry, args), holds(cond, a, b) ? 1 : 0)
                            << "cond " << cond << " next " << to_next << " a=" << a << " b=" << b << "\n"
                            << disasm_method();
                    }
            }
        }
    }
}

// A long move from an int and a long return of an int: the high word is the int's sign word.
TEST(Driver, LongMoveAndReturnOfAnIntWiden)
{
    for (bool through_move : {true, false}) {
        // long f(int a) { long w = a; return w; }  /  long f(int a) { return a; }
        QuadMethod m(1, 3, 1);
        if (through_move) {
            m.quad(1, OPC_LMOVE, 0, long_local(1), local(0), none());
            m.quad(1, OPC_LRETURN, 0, none(), long_local(1), none());
        } else {
            m.quad(1, OPC_LRETURN, 0, none(), local(0), none());
        }
        LongWords words(m);
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << given_up;
        for (int32_t a : {0, 1, -1, 7, -0x12345, INT_MAX, INT_MIN})
            EXPECT_EQ(reinterpret_cast<int64_t (*)(int32_t)>(entry)(a), static_cast<int64_t>(a)) << through_move << " " << a;
    }
}

// A long product of two ints (the form `(long) a * b` takes once its widenings are folded into
// the multiply) is the whole signed 64-bit product, of two locals and of a local by itself, into
// a fresh long and into the long whose words are the factors' locals; in emission order and
// through the scheduler, which once lost the multiply and left the factor in EDX:EAX.
//     long f(int a, int b) { L = a * b; return L }   (L = L2:3, or L0:1 over a and b)
TEST(Driver, LongProductOfTwoIntsIsTheWholeProduct)
{
    const int32_t values[] = {0, 1, -1, 2, 46341, -46341, 65536, 0x12345, INT_MAX, INT_MIN};
    for (Schedule s : {Schedule::off, Schedule::on}) {
        for (bool square : {false, true}) {
            for (bool over_factors : {false, true}) {
                QuadMethod m(2, 4, 1);
                int t = over_factors ? 0 : 2;
                m.quad(1, OPC_LOP2, OPB_MUL, long_local(t), local(0, over_factors),
                       local(square ? 0 : 1, over_factors));
                m.quad(1, OPC_LRETURN, 0, none(), long_local(t), none());
                LongWords words(m);
                void *entry = emit(m, s);
                ASSERT_NE(entry, nullptr) << given_up;
                auto f = reinterpret_cast<int64_t (*)(int32_t, int32_t)>(entry);   // (local 1, local 0)
                for (int32_t a : values)
                    for (int32_t b : values) {
                        int64_t want = static_cast<int64_t>(a) * (square ? a : b);
                        ASSERT_EQ(f(b, a), want) << "scheduled " << (s == Schedule::on) << " square " << square
                                                 << " over the factors " << over_factors << " a=" << a
                                                 << " b=" << b << "\n"
                                                 << disasm_method();
                    }
            }
        }
    }
}

// The inline class cache of instanceof and checkcast: the miss stub's superclass walk stores
// the target in the cache word of a class that passed (and for instanceof in the negative word
// of one that failed), and later tests of that class are answered from it; null passes checkcast
// and is no instance. With and without conditional moves.
TEST(Driver, ClassCacheRemembersTheClassesThatPassed)
{
    static char name_t[] = "vj/T", name_s[] = "vj/S", name_u[] = "vj/U";
    int saved_cmov = lumora_processor_cmov_support;
    for (int variant = 0; variant < 4; variant++) {
        bool checkcast = variant & 1;
        lumora_processor_cmov_support = variant >> 1;
        ClassClass t{}, s{}, u{};
        t.name = name_t;
        s.name = name_s;
        u.name = name_u;
        s.superclass = &t;
        methodtable mt_s{&s, {}}, mt_u{&u, {}};
        HObject obj_s{&mt_s, 0}, obj_u{&mt_u, 0};
        // int f(Object o) { return o instanceof T ? 1 : 0; }  /  { T x = (T) o; return 1; }
        QuadMethod m(1, 2, 1);
        m.cp_types[3] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
        m.cp[3].clazz = &t;
        if (checkcast) {
            m.quad(1, OPC_CHECKCAST, 3, none(), local(0), none());
            m.quad(1, OPC_IRETURN, 0, none(), konst(1), none());
        } else {
            m.quad(1, OPC_INSTANCEOF, 3, local(1), local(0), none());
            m.quad(1, OPC_IRETURN, 0, none(), local(1), none());
        }
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << given_up;
        auto ref = [](HObject *o) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(o)); };
        ClassClass **passed = checkcast ? &s.last_checkcast_subclass_of : &s.last_instanceof_true_subclass_of;
        for (int round = 0; round < 2; round++) {
            EXPECT_EQ(call(entry, {ref(&obj_s)}), 1) << checkcast << " round " << round;
            EXPECT_EQ(*passed, &t) << checkcast;
            EXPECT_EQ(call(entry, {0}), checkcast ? 1 : 0) << checkcast;
            if (!checkcast) {
                EXPECT_EQ(call(entry, {ref(&obj_u)}), 0) << round;
                EXPECT_EQ(u.last_instanceof_false_subclass_of, &t);
                EXPECT_EQ(u.last_instanceof_true_subclass_of, nullptr);
            }
        }
        // A class whose cache word names the target is taken as passing without the walk: the
        // word is what the inline test reads (with conditional moves) or the stub's first answer.
        std::string d = disasm_method();
        EXPECT_NE(d.find(checkcast ? "+0xe8]" : "+0xe4]"), std::string::npos) << d;
        EXPECT_EQ(d.find("cmovne") != std::string::npos, lumora_processor_cmov_support != 0) << d;
    }
    lumora_processor_cmov_support = saved_cmov;
}

// The guards of a call bound under an assumption, as the quadruple generation leaves them: the
// receiver's method table (and the method block in one of its slots) compared with the guard's
// expected method block, or with the method table of that block's class (cmp r, imm32), and a
// branch on the guard's condition, taken to the next block (reversed) or to the other one.
TEST(Driver, MethodBlockAndMethodTableGuardsCompareWithTheExpectedOne)
{
    static char name_a[] = "vj/A", name_b[] = "vj/B";
    ClassClass a{}, b{};
    a.name = name_a;
    b.name = name_b;
    MethodBlock mb_a{}, mb_b{};
    mb_a.member.clazz = &a;
    mb_b.member.clazz = &b;
    struct Table {
        ClassClass *cls;
        MethodBlock *slots[2];
    } table_a{&a, {nullptr, &mb_a}}, table_b{&b, {nullptr, &mb_b}}, table_c{&b, {nullptr, &mb_a}};
    a.methodtable = reinterpret_cast<methodtable *>(&table_a);
    b.methodtable = reinterpret_cast<methodtable *>(&table_b);
    HObject obj_a{reinterpret_cast<methodtable *>(&table_a), 0}, obj_b{reinterpret_cast<methodtable *>(&table_b), 0},
        obj_c{reinterpret_cast<methodtable *>(&table_c), 0};   // class B, slot 1 inherited from A
    enc_test::Listings listings;
    for (bool block_guard : {true, false})
        for (int cond : {JMP_EQ, JMP_NE})
            for (bool to_next : {false, true}) {
                std::string what = std::string(block_guard ? "method block" : "method table") + " cond " +
                                   std::to_string(cond) + (to_next ? " to next" : "");
                SCOPED_TRACE(what);
                // int f(Object o) { return guard(o) holds ? 1 : 0; }
                QuadMethod m(1, 3, 3);
                m.quad(1, OPC_LOAD_METHODTABLE, 0, local(1), local(0, true), none());
                if (block_guard)
                    m.quad(1, OPC_LOAD_METHODBLOCK, 0, local(2), local(1, true), konst(1));
                int target = to_next ? 2 : 3;
                codeattribute &guard = m.quad(1, block_guard ? OPC_METHODBLOCKCHECK : OPC_MTADDRESSCHECK, cond, none(),
                                              local(block_guard ? 2 : 1, true), none(), target);
                guard.q.quadruple.tag_opc = static_cast<uint16_t>(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
                guard.q.uraquad.u1.s2.data20.mb_for_acmp1 = &mb_a;
                guard.ext_attr2 = reinterpret_cast<uintptr_t>(block_guard ? nullptr : &table_a);
                m.edges(1, to_next ? std::vector<BBidxT>{3, 2} : std::vector<BBidxT>{2, 3});
                m.quad(2, OPC_IRETURN, 0, none(), konst(to_next ? 1 : 0), none());
                m.quad(3, OPC_IRETURN, 0, none(), konst(to_next ? 0 : 1), none());
                void *entry = emit(m);
                ASSERT_NE(entry, nullptr) << given_up;
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, ",0x%x",
                              static_cast<unsigned>(block_guard ? reinterpret_cast<uintptr_t>(&mb_a)
                                                                : reinterpret_cast<uintptr_t>(&table_a)));
                std::string imm = buffer;
                listings.add(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body, what,
                             [imm](const std::vector<enc_test::DisasmLine> &l) {
                                 std::string d = enc_test::text_of(l);
                                 EXPECT_NE(d.find(imm), std::string::npos) << d;
                             });
                for (HObject *o : {&obj_a, &obj_b, &obj_c}) {
                    bool same = block_guard ? o != &obj_b : o == &obj_a;
                    bool holds = cond == JMP_EQ ? same : !same;
                    int32_t arg = static_cast<int32_t>(reinterpret_cast<uintptr_t>(o));
                    EXPECT_EQ(call(entry, {arg}), holds ? 1 : 0)
                        << (o == &obj_a ? "A" : o == &obj_b ? "B" : "C") << "\n" << disasm_method();
                }
            }
}

// ---------------------------------------------------------------------------------------
// Class-hierarchy guards: the fast path runs while the guard's call has one target among the
// loaded classes; loading a class that overrides it writes the jump to the general path over
// the site, while other threads may be running through it.

namespace {

// A class whose method table has one method, `area` in slot 1; a subclass made with `over`
// overrides it.
struct GuardClass {
    ClassClass cb{};
    MethodBlock area{};
    alignas(methodtable) unsigned char mt[sizeof(methodtable) + 2 * sizeof(MethodBlock *)] = {};
    std::string name;
    GuardClass(const char *n, GuardClass *super) : name(n)
    {
        cb.name = const_cast<char *>(name.c_str());
        cb.superclass = super != nullptr ? &super->cb : nullptr;
        cb.shared_state = CCS_LINKED;
        area.member.clazz = &cb;
        area.member.name = const_cast<char *>("area");
        area.member.signature = const_cast<char *>("()I");
        area.member.offset = 1;
        cb.methods = &area;
        cb.methods_count = 1;
        auto *t = reinterpret_cast<methodtable *>(mt);
        t->classdescriptor = &cb;
        t->methods[1] = &area;
        cb.methodtable = t;
        cb.methodtable_size = 2;
    }
};

bool_t guard_subclass_of(ClassClass *cb, ClassClass *super, ExecEnv *)
{
    for (; cb != nullptr; cb = cb->superclass)
        if (cb == super)
            return TRUE;
    return FALSE;
}

// The classes live as long as the database that records them.
GuardClass *load_class(const char *name, GuardClass *super)
{
    start_vm();
    static bool started = false;
    if (!started) {
        started = true;
        lumora_is_subclass_of = guard_subclass_of;
        EXPECT_EQ(jit_init_cha(), 0);
    }
    auto *c = new GuardClass(name, super);
    EXPECT_EQ(AddClass(&c->cb, TRUE, FALSE, 0, FALSE), JIT_SUCCESS_RETURN);
    return c;
}

// int f(int a) { int x = a + 100; guard(recv.area()): x + 1 (fast path, block 2; behind a
// second guard with the same patch target when `chained`) or x + 2 (general path, block 3) }
// A fast path `far` adds 1000 to x 40 times first: its end is out of a short jump's reach.
std::unique_ptr<QuadMethod> guarded_method(GuardClass *recv, int op, bool chained, bool far = false)
{
    int fast = chained ? 4 : 2;
    auto m = std::make_unique<QuadMethod>(1, 3, chained ? 4 : 3);
    m->quad(1, OPC_IOP2, OPB_ADD, local(1), local(0, true), konst(100));
    auto guard = [&](int b, int next) {
        codeattribute &g = m->quad(b, OPC_CHA_PATCH, op, none(), none(), none());
        g.q.quadruple.tag_opc = static_cast<uint16_t>(TAG_OPC_EXCEPTION_FREE | UD_NOOPRND);
        g.ext_attr2 = reinterpret_cast<uintptr_t>(&recv->area);
        g.u2.cb = &recv->cb;
        g.u.h.idx2 = 3;
        m->edges(b, op == CHAPATCH_OP_FALL_PATH ? std::vector<BBidxT>{next, 3} : std::vector<BBidxT>{3, next});
    };
    guard(1, chained ? 2 : fast);
    if (chained)
        guard(2, fast);
    m->table[fast]->ext_attr |= BBEXT_CHA_PATCH;
    for (int i = 0; far && i < 40; i++)
        m->quad(fast, OPC_IOP2, OPB_ADD, local(1), local(1), konst(1000));
    m->quad(fast, OPC_IOP2, OPB_ADD, local(2), local(1, true), konst(1));
    m->quad(fast, OPC_IRETURN, 0, none(), local(2, true), none());
    m->quad(3, OPC_IOP2, OPB_ADD, local(2), local(1, true), konst(2));
    m->quad(3, OPC_IRETURN, 0, none(), local(2, true), none());
    if (chained)
        m->dfs = {0, 1, 2, 4, 3, 5};
    return m;
}

// The no-op that goes in front of a fast path whose first instruction is shorter than the jump
// (two or five bytes).
bool is_site_nop(const std::string &text)
{
    return text == "xchg ax,ax" || text.rfind("nop DWORD PTR [eax+eax*1+0x0]", 0) == 0;
}

// The offset of the first call: the stack check's throw stub (these methods call nothing),
// behind which come the patch records (whose saved bytes change when a site is patched).
long first_call(const std::vector<enc_test::DisasmLine> &l)
{
    for (const auto &line : l)
        if (line.text.rfind("call ", 0) == 0)
            return static_cast<long>(line.offset);
    return static_cast<long>(l.empty() ? 0 : l.back().offset);
}

int site_nops(const std::vector<enc_test::DisasmLine> &l)
{
    int n = 0;
    long end = first_call(l);
    for (const auto &line : l)
        n += static_cast<long>(line.offset) < end && is_site_nop(line.text);
    return n;
}

std::vector<uint8_t> body_bytes()
{
    return {gen_last_emitted.body, gen_last_emitted.code_end};
}

// The offset of the site: the first byte in front of the first call of `l` (the listing before)
// that a withdrawal changed between the bytes `before` and `after`, or -1. `count` takes the
// number of separate runs of changed bytes there, `length` the first run's length.
long site_offset(const std::vector<enc_test::DisasmLine> &l, const std::vector<uint8_t> &before,
                 const std::vector<uint8_t> &after, int *count = nullptr, long *length = nullptr)
{
    long end = std::min<long>(first_call(l), static_cast<long>(std::min(before.size(), after.size())));
    long first = -1;
    int runs = 0;
    for (long i = 0; i < end; i++) {
        if (before[static_cast<size_t>(i)] == after[static_cast<size_t>(i)])
            continue;
        if (i == 0 || before[static_cast<size_t>(i - 1)] == after[static_cast<size_t>(i - 1)])
            runs++;
        if (first < 0)
            first = i;
        if (runs == 1 && length != nullptr)
            *length = i - first + 1;
    }
    if (count != nullptr)
        *count = runs;
    return first;
}

std::string text_at(const std::vector<enc_test::DisasmLine> &l, long offset)
{
    size_t i = index_at(l, offset);
    return i < l.size() ? l[i].text : std::string("(no instruction there)");
}

}  // namespace

// Armed while the callee has one implementation; loading an overriding class patches the site,
// and the method takes the general path from then on. The fast path begins with a one-byte
// instruction (x + 1), so the site is a no-op in front of it exactly as long as the jump written
// over it (no instruction boundary inside the jump's bytes, where a running thread could stand),
// one jump to the general path's code after; the bytes behind the jump are as they were.
TEST(ChaGuard, ArmedSiteIsPatchedWhenAnOverridingClassLoads)
{
    for (int op : {CHAPATCH_OP_FALL_PATH, CHAPATCH_OP_JUMP_PATH}) {
        SCOPED_TRACE(op);
        GuardClass *shape = load_class("Shape", nullptr);
        std::unique_ptr<QuadMethod> m = guarded_method(shape, op, false);
        ASSERT_TRUE(m->install()) << m->given_up;
        void *entry = gen_last_emitted.entry;
        auto before = listing();
        std::vector<uint8_t> before_bytes = body_bytes();
        EXPECT_EQ(site_nops(before), 1) << disasm_method();
        for (int32_t a : {0, 5, -100, INT_MAX - 100})
            EXPECT_EQ(call(entry, {a}), a + 101) << a << "\n" << disasm_method();
        load_class("Square", shape);
        auto after = listing();
        long changed = 0;
        long site = site_offset(before, before_bytes, body_bytes(), nullptr, &changed);
        ASSERT_GE(site, 0) << disasm_method();
        ASSERT_LT(index_at(before, site), before.size()) << "the site starts an instruction";
        EXPECT_TRUE(is_site_nop(text_at(before, site))) << disasm_method();
        std::string jump = text_at(after, site);
        long target = jump_target(jump);
        EXPECT_EQ(jump.rfind("jmp ", 0), 0u) << jump << "\n" << disasm_method();
        EXPECT_GT(target, site) << "the general path lies behind the fast path here";
        EXPECT_LT(static_cast<size_t>(target), before.back().offset);
        for (int32_t a : {0, 5, -100, INT_MAX - 100})
            EXPECT_EQ(call(entry, {a}), a + 102) << a << "\n" << disasm_method();
        // Only the jump's bytes changed, and they covered exactly the site's one instruction.
        size_t k = index_at(after, site);
        ASSERT_LT(k + 1, after.size());
        EXPECT_LE(changed, static_cast<long>(after[k + 1].offset) - site);
        size_t j = index_at(before, site);
        ASSERT_LT(j + 1, before.size());
        EXPECT_EQ(before[j + 1].offset, after[k + 1].offset) << disasm_method();
    }
}

// A general path within a signed byte of the site gets the two-byte jump, one further away the
// five-byte jump (in one-pass emission always the five-byte one: nothing is sized in advance).
TEST(ChaGuard, ShortAndLongPatches)
{
    bool one_pass = gen_onepass_codegen();
    for (bool far : {false, true}) {
        SCOPED_TRACE(far);
        GuardClass *shape = load_class("Shape", nullptr);
        std::unique_ptr<QuadMethod> m = guarded_method(shape, CHAPATCH_OP_FALL_PATH, false, far);
        ASSERT_TRUE(m->install()) << m->given_up;
        int32_t extra = far ? 40000 : 0;
        auto before = listing();
        std::vector<uint8_t> before_bytes = body_bytes();
        // The far fast path begins with x + 1000 (five bytes): no no-op in front of it.
        EXPECT_EQ(site_nops(before), far ? 0 : 1) << disasm_method();
        bool short_site = !far && !one_pass;
        EXPECT_EQ(call(gen_last_emitted.entry, {3}), 104 + extra);
        load_class("Square", shape);
        auto after = listing();
        long site = site_offset(before, before_bytes, body_bytes());
        ASSERT_GE(site, 0) << disasm_method();
        size_t k = index_at(after, site);
        ASSERT_LT(k + 1, after.size());
        EXPECT_EQ(after[k + 1].offset - site, short_site ? 2u : 5u) << disasm_method();
        EXPECT_EQ(after[k].text.rfind("jmp ", 0), 0u) << disasm_method();
        size_t j = index_at(before, site);
        ASSERT_LT(j + 1, before.size());
        EXPECT_EQ(is_site_nop(before[j].text), !far) << disasm_method();
        if (far)
            EXPECT_GE(before[j + 1].offset - site, short_site ? 2u : 5u) << "one instruction under the jump\n"
                                                                          << disasm_method();
        else
            EXPECT_EQ(before[j + 1].offset - site, short_site ? 2u : 5u) << "one instruction under the jump\n"
                                                                          << disasm_method();
        EXPECT_EQ(call(gen_last_emitted.entry, {3}), 105);
    }
}

// A guard whose call can no longer be bound when the code is written is patched before the code
// runs: the general path from the first call on.
TEST(ChaGuard, GuardThatNoLongerHoldsIsPatchedAtOnce)
{
    GuardClass *shape = load_class("Shape", nullptr);
    load_class("Square", shape);
    std::unique_ptr<QuadMethod> m = guarded_method(shape, CHAPATCH_OP_FALL_PATH, false);
    ASSERT_TRUE(m->install()) << m->given_up;
    auto l = listing();
    EXPECT_EQ(site_nops(l), 0) << "the site's no-op is overwritten\n" << disasm_method();
    for (int32_t a : {0, 5, -100})
        EXPECT_EQ(call(gen_last_emitted.entry, {a}), a + 102) << disasm_method();
}

// Two guards in a row with the same patch target: one site at the second one's fast path, two
// records; the first withdrawal writes the jump, the second writes the same jump.
TEST(ChaGuard, ChainedGuardsShareOneSite)
{
    GuardClass *shape = load_class("Shape", nullptr);
    std::unique_ptr<QuadMethod> m = guarded_method(shape, CHAPATCH_OP_FALL_PATH, true);
    ASSERT_TRUE(m->install()) << m->given_up;
    auto before = listing();
    std::vector<uint8_t> before_bytes = body_bytes();
    EXPECT_EQ(site_nops(before), 1) << disasm_method();
    EXPECT_EQ(call(gen_last_emitted.entry, {1}), 102);
    load_class("Square", shape);
    int sites = 0;
    long site = site_offset(before, before_bytes, body_bytes(), &sites);
    ASSERT_GE(site, 0) << disasm_method();
    EXPECT_EQ(sites, 1) << disasm_method();
    EXPECT_EQ(text_at(listing(), site).rfind("jmp ", 0), 0u) << disasm_method();
    EXPECT_EQ(call(gen_last_emitted.entry, {1}), 103);
}

// Another thread keeps running the method while the overriding class loads: every answer is
// the fast path's or the general path's, and once it has seen the general path it never sees
// the fast path again.
TEST(ChaGuard, PatchWhileAnotherThreadRunsThroughTheSite)
{
    GuardClass *shape = load_class("Shape", nullptr);
    std::unique_ptr<QuadMethod> m = guarded_method(shape, CHAPATCH_OP_FALL_PATH, false);
    ASSERT_TRUE(m->install()) << m->given_up;
    void *entry = gen_last_emitted.entry;
    std::atomic<long> calls{0};
    std::atomic<bool> patched{false}, bad{false};
    std::thread runner([&] {
        if (jit_thread_block(lumora_EE()) == nullptr) {
            bad = true;
            return;
        }
        bool general = false;
        for (int32_t a = 0;; a = (a + 1) & 0xFFFF) {
            int32_t v = call(entry, {a});
            calls++;
            if (v == a + 102)
                general = true;
            else if (v != a + 101 || general)
                bad = true;
            if (bad || (general && patched))
                return;
        }
    });
    while (calls < 1000 && !bad)
        std::this_thread::yield();
    load_class("Square", shape);
    patched = true;
    runner.join();
    EXPECT_FALSE(bad);
    EXPECT_EQ(call(entry, {7}), 109);
}

namespace {

uint32_t switch_request;
int switch_calls;

// The machine's thread switch as compiled code meets it: counts the calls and leaves the
// caller-saved registers and the x87 unit as any C function may (the helper must keep them).
void count_switch()
{
    switch_calls++;
    __asm__ volatile("fninit\n\tmovl $0x11111111, %%eax\n\tmovl $0x22222222, %%ecx\n\tmovl $0x33333333, %%edx" ::
                         : "eax", "ecx", "edx", "memory");
}

// s = a + b; i = 0; while (i < a) { s += b; i++; } return s;
std::unique_ptr<QuadMethod> counting_loop()
{
    auto m = std::make_unique<QuadMethod>(2, 4, 4);
    m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(0), local(1));
    m->quad(1, OPC_IMOVE, 0, local(3), konst(0), none());
    m->edges(1, {2});
    m->quad(2, OPC_ICMP2, JMP_GE, none(), local(3), local(0), 4);
    m->edges(2, {3, 4});
    m->quad(3, OPC_IOP2, OPB_ADD, local(2), local(2), local(1));
    m->quad(3, OPC_IOP2, OPB_ADD, local(3), local(3), konst(1));
    m->quad(3, OPC_GOTO, 0, none(), none(), none(), 2);
    m->edges(3, {2});
    m->quad(4, OPC_IRETURN, 0, none(), local(2), none());
    m->edges(0, {1});
    return m;
}

// s = a < 0 ? a - 1 : a + 1; return s + b; with the block of a < 0 laid out last: the join
// meets a predecessor emitted after it, and still heads no loop.
std::unique_ptr<QuadMethod> join_after_late_block()
{
    auto m = std::make_unique<QuadMethod>(2, 3, 4);
    m->quad(1, OPC_ICMP2, JMP_LT, none(), local(0), konst(0), 3);
    m->edges(1, {2, 3});
    m->quad(2, OPC_IOP2, OPB_ADD, local(2), local(0), konst(1));
    m->quad(2, OPC_GOTO, 0, none(), none(), none(), 4);
    m->edges(2, {4});
    m->quad(3, OPC_IOP2, OPB_SUB, local(2), local(0), konst(1));
    m->quad(3, OPC_GOTO, 0, none(), none(), none(), 4);
    m->edges(3, {4});
    m->quad(4, OPC_IOP2, OPB_ADD, local(2), local(2), local(1));
    m->quad(4, OPC_IRETURN, 0, none(), local(2), none());
    m->edges(0, {1});
    m->dfs = {0, 1, 2, 4, 3, 5};
    return m;
}

// Installs m with the machine's request word at switch_request and count_switch as its helper.
bool install_with_switches(QuadMethod &m, const volatile uint32_t *&saved_request, void (*&saved_point)(void))
{
    start_vm();
    saved_request = lumora_threadSwitchRequest;
    saved_point = lumora_threadSwitchPoint;
    lumora_threadSwitchRequest = &switch_request;
    lumora_threadSwitchPoint = count_switch;
    bool installed = m.install();
    lumora_threadSwitchRequest = saved_request;   // the code holds the word's address
    if (!installed)
        lumora_threadSwitchPoint = saved_point;
    return installed;
}

}  // namespace

// A join reached from a block laid out after it (out-of-line code) is no loop head: with the
// request word set the method never calls the thread switch, on either path. Expected values
// from the expression evaluated here.
TEST(ThreadSwitch, JoinAfterALateBlockHasNoSwitch)
{
    const volatile uint32_t *saved_request = nullptr;
    void (*saved_point)(void) = nullptr;
    std::unique_ptr<QuadMethod> m = join_after_late_block();
    ASSERT_TRUE(install_with_switches(*m, saved_request, saved_point)) << m->given_up;
    switch_request = 1;
    for (int32_t a : {5, 0, -1, -77}) {
        switch_calls = 0;
        int32_t want = (a < 0 ? a - 1 : a + 1) + 9;
        EXPECT_EQ(call(gen_last_emitted.entry, {a, 9}), want) << a << "\n" << disasm_method();
        EXPECT_EQ(switch_calls, 0) << a << "\n" << disasm_method();
    }
    switch_request = 0;
    lumora_threadSwitchPoint = saved_point;
}

// With the machine's request word set, the loop's head calls the thread switch once per entry
// (the first entry and every turn), and the loop's values survive the calls; with the word
// clear it never calls. Expected sums and counts come from the loop run here in C++.
TEST(ThreadSwitch, LoopHeadCallsTheSwitchWhileTheMachineAsks)
{
    start_vm();
    const volatile uint32_t *saved_request = lumora_threadSwitchRequest;
    void (*saved_point)(void) = lumora_threadSwitchPoint;
    lumora_threadSwitchRequest = &switch_request;
    lumora_threadSwitchPoint = count_switch;
    std::unique_ptr<QuadMethod> m = counting_loop();
    bool installed = m->install();
    lumora_threadSwitchRequest = saved_request;   // the code holds the word's address
    if (!installed)
        lumora_threadSwitchPoint = saved_point;
    ASSERT_TRUE(installed) << m->given_up;
    void *entry = gen_last_emitted.entry;
    struct Case {
        int32_t a, b;
    } cases[] = {{0, 5}, {1, 7}, {10, 3}, {37, -11}, {-4, 9}, {1000, 123457}};
    for (uint32_t request : {0u, 1u}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "request " << request << " a " << c.a << " b " << c.b);
            uint32_t s = static_cast<uint32_t>(c.a) + static_cast<uint32_t>(c.b);
            int turns = 0;
            for (int32_t i = 0; i < c.a; i++, turns++)
                s += static_cast<uint32_t>(c.b);
            switch_request = request;
            switch_calls = 0;
            EXPECT_EQ(call(entry, {c.a, c.b}), static_cast<int32_t>(s)) << disasm_method();
            if (request == 0)
                EXPECT_EQ(switch_calls, 0);
            else
                EXPECT_EQ(switch_calls, turns + 1) << disasm_method();
        }
    }
    switch_request = 0;
    lumora_threadSwitchPoint = saved_point;
}
