// Methods built in quadruple form, rewritten by the quadruple optimizer's late passes (the IA-32
// transforms with multiplication and division by constants, compare fusion), then emitted and
// run: their results against the language's arithmetic computed here, on each processor class
// the transforms tell apart, and a sample method's IR dump and code as objdump lists it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "fake_vm.h"
#include "jit_qopt.h"
#include "quad_method.h"

using namespace cg_test;

namespace {

using qm_test::konst;
using qm_test::local;
using qm_test::none;

void start_vm()
{
    static bool done = false;
    if (!done) {
        fake_vm_install();
        fake_vm_start_compiler();
        jit_quadruple_initialize();   // the opcode tables the transforms read
        ASSERT_NE(jit_thread_block(lumora_EE()), nullptr);
        done = true;
    }
}

struct QuadMethod : qm_test::QuadMethod {
    DFA_ATTR_TYPE dfa{};
    QuadMethod(int args, int nlocals, int n_real_blocks) : qm_test::QuadMethod(args, nlocals, n_real_blocks)
    {
        start_vm();
        count_entries = true;
        minfo.dfa_attr = &dfa;
        minfo.method_attrib |= MATTR_NO_UDCHAIN;   // no chains: ChangeNOP without them
    }
};

std::string given_up;
void *emit(QuadMethod &m)
{
    start_vm();
    bool emitted = m.emit(nullptr);
    given_up = m.given_up;
    if (!emitted)
        return nullptr;
    EXPECT_EQ(m.result, JIT_SUCCESS_RETURN);
    return gen_last_emitted.entry;
}

std::string disasm_method()
{
    std::string s;
    for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
        s += l.text + "\n";
    return s;
}

std::string ir_dump(QuadMethod &m)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    jit_dump_blocks(fp, &m.minfo);
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    return s;
}

// The opcodes and operations of the method's live quadruples.
bool has_quadruple(QuadMethod &m, int opc, int op)
{
    for (int32_t b = 1; b < m.minfo.n_bb - 1; b++) {
        BBattrT *bb = m.minfo.bb_table[b];
        for (uint32_t k = 0; k < bb->n_code; k++)
            if (!Get_REMOVED(bb->ca_table[k]) && (int)Get_OPC(bb->ca_table[k]) == opc && bb->ca_table[k]->u.h.idx1 == op)
                return true;
    }
    return false;
}

int32_t wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

class ProcessorType : public ::testing::Test {
protected:
    int saved = 0;
    void SetUp() override { saved = lumora_processor_type; }
    void TearDown() override { lumora_processor_type = saved; }
};

const int32_t operands[] = {0, 1, -1, 2, 3, 7, 100, -100, 12345, -54321, 65535, INT_MAX, INT_MIN,
                            0x40000000, -0x40000000, 0x12345678, INT_MAX - 1, INT_MIN + 1};

// int f(int x) { return x * k; } (and k * x), rewritten for processor types 3, 4 and 5.
TEST_F(ProcessorType, MultiplicationByConstantsRunsAsTheLanguageComputes)
{
    const int32_t constants[] = {0, 1, -1, 3, 7, 10, 23, 2, 8, 1024, 32768, -8, -7, -10, 65535, -65535, 6, 9};
    for (int type : {3, 4, 5}) {
        for (int32_t k : constants) {
            for (bool literal_first : {false, true}) {
                SCOPED_TRACE("type " + std::to_string(type) + " k " + std::to_string(k) + (literal_first ? " k*x" : " x*k"));
                lumora_processor_type = type;
                QuadMethod m(1, 2, 1);
                if (literal_first)
                    m.quad(1, OPC_IOP2, OPB_MUL, local(1), konst(k), local(0));
                else
                    m.quad(1, OPC_IOP2, OPB_MUL, local(1), local(0), konst(k));
                m.quad(1, OPC_IRETURN, 0, none(), local(1), none());
                m.finish();
                ASSERT_EQ(TransformForArchitecture_last(&m.minfo, &m.dfa), JIT_SUCCESS_RETURN);
                char pos[64], sign[64];
                int terms = k != 0 ? split_shift_and_add(pos, sign, static_cast<uint32_t>(k)) : 0;
                bool rewritten = type != 4 && k != 0 && (terms == 1 || (terms == 2 && sign[1] == 0));
                EXPECT_EQ(has_quadruple(m, OPC_IOP2, OPB_MUL), !rewritten);
                void *entry = emit(m);
                ASSERT_NE(entry, nullptr) << given_up;
                for (int32_t x : operands)
                    ASSERT_EQ(call(entry, {x}), wrap_mul(x, k)) << x;
            }
        }
    }
}

// int f(int x) { return x / k; } with x known non-negative (the quadruple's mark).
TEST_F(ProcessorType, DivisionOfANonNegativeLocalByPowersOfTwo)
{
    const int32_t nonnegative[] = {0, 1, 2, 7, 8, 9, 100, 12345, 65536, INT_MAX - 1, INT_MAX};
    for (int32_t k : {1, -1, 2, 8, -8, 1024, 32768, -32768, 6, 7, -3}) {
        SCOPED_TRACE("k " + std::to_string(k));
        lumora_processor_type = 3;
        QuadMethod m(1, 2, 1);
        m.quad(1, OPC_IOP2, OPB_DIV, local(1), local(0), konst(k)).attr |= 0x200000u;
        m.quad(1, OPC_IRETURN, 0, none(), local(1), none());
        m.finish();
        ASSERT_EQ(TransformForArchitecture_last(&m.minfo, &m.dfa), JIT_SUCCESS_RETURN);
        bool power = (k & (k - 1)) == 0 || ((-k) & (-k - 1)) == 0;
        EXPECT_EQ(has_quadruple(m, OPC_IOP2, OPB_DIV), !power);
        void *entry = emit(m);
        ASSERT_NE(entry, nullptr) << given_up;
        for (int32_t x : nonnegative)
            ASSERT_EQ(call(entry, {x}), x / k) << x;
    }
}

// int f(int a, int b) { x = a op b; return x cond 0 ? 1 : 0; } with the compare fused into the
// operation: x a third local that dies at the branch, or a itself. The branch follows the
// wrapped result, overflow included.
struct FusionCase {
    int op;
    bool in_place;
};

int32_t model(int op, int32_t a, int32_t b)
{
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case OPB_ADD: return static_cast<int32_t>(ua + ub);
    case OPB_SUB: return static_cast<int32_t>(ua - ub);
    case OPB_AND: return a & b;
    case OPB_OR: return a | b;
    case OPB_XOR: return a ^ b;
    case OPB_SHL: return static_cast<int32_t>(ua << (b & 31));
    case OPB_SHR: return a >> (b & 31);
    case OPB_USHR: return static_cast<int32_t>(ua >> (b & 31));
    }
    return 0;
}

bool holds(int cond, int32_t v)
{
    switch (cond) {
    case JMP_EQ: return v == 0;
    case JMP_NE: return v != 0;
    case JMP_LT: return v < 0;
    case JMP_LE: return v <= 0;
    case JMP_GT: return v > 0;
    case JMP_GE: return v >= 0;
    }
    return false;
}

TEST(Fusion, FusedCompareBranchesOnTheWrappedResult)
{
    const FusionCase cases[] = {
        {OPB_SUB, false}, {OPB_AND, false}, {OPB_SUB, true}, {OPB_ADD, true}, {OPB_AND, true},
        {OPB_OR, true},   {OPB_XOR, true},  {OPB_SHL, true}, {OPB_SHR, true}, {OPB_USHR, true},
    };
    const int32_t values[] = {0, 1, -1, 5, -5, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 0x40000000};
    for (const FusionCase &c : cases) {
        bool shift = c.op == OPB_SHL || c.op == OPB_SHR || c.op == OPB_USHR;
        for (int cond : {JMP_EQ, JMP_NE, JMP_LT, JMP_LE, JMP_GT, JMP_GE}) {
            SCOPED_TRACE("op " + std::to_string(c.op) + (c.in_place ? " in place" : " into a dying local") +
                         " cond " + std::to_string(cond));
            // B1: x = a op b (a shift by 3); if (x cond 0) goto B3; B2: return 0; B3: return 1
            QuadMethod m(2, 4, 3);
            int x = c.in_place ? 0 : 2;
            m.quad(1, OPC_IOP2, c.op, local(x), local(0), shift ? konst(3) : local(1));
            m.quad(1, OPC_ICMP1, cond, none(), local(x, true), none(), 3).q.quadruple.tag_opc =
                TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND;
            m.edges(1, {2, 3});
            m.quad(2, OPC_IMOVE, 0, local(3), konst(0), none());
            m.quad(2, OPC_IRETURN, 0, none(), local(3), none());
            m.edges(2, {4});
            m.quad(3, OPC_IMOVE, 0, local(3), konst(1), none());
            m.quad(3, OPC_IRETURN, 0, none(), local(3), none());
            m.finish();
            m.minfo.method_attrib &= ~MATTR_NO_UDCHAIN;   // as after the chains are built
            ASSERT_EQ(dataflow_Q_delayed_index(&m.minfo), 0);
            ASSERT_EQ(m.minfo.bb_table[1]->n_code, 1u);
            ASSERT_EQ(Get_OPC(m.minfo.bb_table[1]->ca_table[0]), (uint32_t)OPC_IOP2_BRANCH);
            void *entry = emit(m);
            ASSERT_NE(entry, nullptr) << given_up;
            for (int32_t a : values)
                for (int32_t b : values)
                    ASSERT_EQ(call(entry, {a, b}), holds(cond, model(c.op, a, shift ? 3 : b)) ? 1 : 0) << a << " " << b;
        }
    }
}

// A sample method through the late passes: int f(int x, int y, int z) { int r = x * 10;
// if (y - z < 0) r = r + 1; return r; } The IR dump shows the shifts, the two-address form and
// the fused compare; objdump shows shifts without a multiplication and the branch on the sign.
TEST_F(ProcessorType, SampleMethodDumpAndCode)
{
    lumora_processor_type = 3;
    QuadMethod m(3, 6, 3);
    m.quad(1, OPC_IOP2, OPB_MUL, local(3), local(0), konst(10));
    m.quad(1, OPC_IOP2, OPB_SUB, local(4), local(1), local(2));
    m.quad(1, OPC_ICMP1, JMP_GE, none(), local(4, true), none(), 3).q.quadruple.tag_opc =
        TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND;
    m.edges(1, {2, 3});
    m.quad(2, OPC_IOP2, OPB_ADD, local(3), local(3), konst(1));
    m.edges(2, {3});
    m.quad(3, OPC_IRETURN, 0, none(), local(3), none());
    m.finish();
    ASSERT_EQ(TransformForArchitecture_last(&m.minfo, &m.dfa), JIT_SUCCESS_RETURN);
    remove_nop(&m.minfo);
    m.minfo.method_attrib &= ~MATTR_NO_UDCHAIN;
    dataflow_Q_delayed_index(&m.minfo);
    m.minfo.method_attrib |= MATTR_QUADRUPLE;   // the dump lists quadruples
    std::string ir = ir_dump(m);
    EXPECT_NE(ir.find("IMOVE I3 <- I0  ef=F\n"), std::string::npos) << ir;
    EXPECT_NE(ir.find("IOP2/14 I3 <- I3, I#3  ef=F\n"), std::string::npos) << ir;
    EXPECT_NE(ir.find("IOP2/14 I6 <- I6, I#1  ef=F\n"), std::string::npos) << ir;
    EXPECT_NE(ir.find("IOP2/1 I3 <- I3, I6  ef=F\n"), std::string::npos) << ir;
    EXPECT_NE(ir.find("IOP2_BRANCH/2 if7 I4 <- I1, I2"), std::string::npos) << ir;
    EXPECT_EQ(ir.find("IOP2/3"), std::string::npos) << ir;
    void *entry = emit(m);
    ASSERT_NE(entry, nullptr) << given_up;
    std::string code = disasm_method();
    EXPECT_NE(code.find("shl"), std::string::npos) << code;
    EXPECT_EQ(code.find("imul"), std::string::npos) << code;
    EXPECT_TRUE(code.find("js ") != std::string::npos || code.find("jns ") != std::string::npos) << code;
    for (int32_t x : {0, 3, -7, INT_MAX})
        for (int32_t y : {0, INT_MIN, 5})
            for (int32_t z : {1, -1, 5}) {
                int32_t r = wrap_mul(x, 10);
                if (static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(z)) < 0)
                    r = static_cast<int32_t>(static_cast<uint32_t>(r) + 1u);
                ASSERT_EQ(call(entry, {x, y, z}), r) << x << " " << y << " " << z;
            }
}

}  // namespace
