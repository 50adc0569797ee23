// Operand-stack tracing and local tables on methods made from bytecode sequences.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_options.h"
#include "stacktab_fixture.h"

namespace {

class StackTab : public ::testing::Test {
protected:
    void SetUp() override { stacktab_environment_up(); }
    void TearDown() override { stacktab_environment_down(); }
};

// ---------------------------------------------------------------------------------------
// The JVM's stack effect of each opcode, written from the opcode semantics: the operand types
// consumed (bottom to top) and produced. Types: I int-class, J long, F float, D double,
// A reference. An opcode reached through constant-pool data is given as a code attribute.

struct EffectRow {
    const char *name;
    std::vector<uint8_t> code;   // bytecode, or empty when `ins` gives the attribute
    const char *in;
    const char *out;
    Ins ins{OPC_OTHER};
};

int int_words(const std::string &t)
{
    int n = 0;
    for (char c : t)
        n += c == 'I' || c == 'A' ? 1 : c == 'J' ? 2 : 0;
    return n;
}
int fp_regs(const std::string &t)
{
    int n = 0;
    for (char c : t)
        n += c == 'F' || c == 'D';
    return n;
}
int words(const std::string &t)
{
    int n = 0;
    for (char c : t)
        n += c == 'J' || c == 'D' ? 2 : 1;
    return n;
}

// Instructions that push a value of each type.
Ins producer(char c)
{
    switch (c) {
    case 'I': return {OPC_ICONST, 0, 0, 0, 7};
    case 'J': return {OPC_LCONST, 0, 0, 0, 1};
    case 'F': return {OPC_FCONST, 0, 0, 0, 0x3F800000};
    case 'D': return {OPC_DCONST, 0, 0, 0, 0};
    default: return {OPC_ACONST};
    }
}

// Whether the trace entries from `e` on hold the values of `t`.
bool kinds_match(const stackinfo *e, const std::string &t)
{
    int k = 0;
    for (char c : t) {
        switch (c) {
        case 'I': if (e[k++].attrib != LREG_INT_TYPE) return false; break;
        case 'A': if (!(e[k++].attrib & LREG_REF_TYPE)) return false; break;
        case 'F': if (e[k++].attrib != LREG_FLOAT_TYPE) return false; break;
        case 'J':
            if (e[k].attrib != LREG_LONG1_TYPE || e[k + 1].attrib != LREG_LONG2_TYPE) return false;
            k += 2;
            break;
        case 'D':
            if (e[k].attrib != LREG_DOUBLE1_TYPE || e[k + 1].attrib != LREG_DOUBLE2_TYPE) return false;
            k += 2;
            break;
        }
    }
    return true;
}

Ins invoke(uint32_t opc, uint32_t nib, uint32_t nwords) { return {opc, nib, 1, nwords}; }

const std::vector<EffectRow> &effect_rows()
{
    static const std::vector<EffectRow> rows = {
        // constants
        {"aconst_null", {0x01}, "", "A"},
        {"iconst_m1", {0x02}, "", "I"},
        {"iconst_0", {0x03}, "", "I"},
        {"iconst_5", {0x08}, "", "I"},
        {"lconst_0", {0x09}, "", "J"},
        {"lconst_1", {0x0A}, "", "J"},
        {"fconst_0", {0x0B}, "", "F"},
        {"fconst_2", {0x0D}, "", "F"},
        {"dconst_0", {0x0E}, "", "D"},
        {"dconst_1", {0x0F}, "", "D"},
        {"bipush", {0x10, 0x80}, "", "I"},
        {"sipush", {0x11, 0x12, 0x34}, "", "I"},
        // loads
        {"iload", {0x15, 4}, "", "I"},
        {"lload", {0x16, 4}, "", "J"},
        {"fload", {0x17, 4}, "", "F"},
        {"dload", {0x18, 4}, "", "D"},
        {"aload", {0x19, 4}, "", "A"},
        {"iload_3", {0x1D}, "", "I"},
        {"lload_2", {0x20}, "", "J"},
        {"fload_1", {0x23}, "", "F"},
        {"dload_0", {0x26}, "", "D"},
        {"aload_2", {0x2C}, "", "A"},
        // stores
        {"istore", {0x36, 4}, "I", ""},
        {"lstore", {0x37, 4}, "J", ""},
        {"fstore", {0x38, 4}, "F", ""},
        {"dstore", {0x39, 4}, "D", ""},
        {"astore", {0x3A, 4}, "A", ""},
        {"istore_1", {0x3C}, "I", ""},
        {"lstore_2", {0x41}, "J", ""},
        {"fstore_3", {0x46}, "F", ""},
        {"dstore_0", {0x47}, "D", ""},
        {"astore_3", {0x4E}, "A", ""},
        // array loads and stores
        {"iaload", {0x2E}, "AI", "I"},
        {"laload", {0x2F}, "AI", "J"},
        {"faload", {0x30}, "AI", "F"},
        {"daload", {0x31}, "AI", "D"},
        {"aaload", {0x32}, "AI", "A"},
        {"baload", {0x33}, "AI", "I"},
        {"caload", {0x34}, "AI", "I"},
        {"saload", {0x35}, "AI", "I"},
        {"iastore", {0x4F}, "AII", ""},
        {"lastore", {0x50}, "AIJ", ""},
        {"fastore", {0x51}, "AIF", ""},
        {"dastore", {0x52}, "AID", ""},
        {"aastore", {0x53}, "AIA", ""},
        {"bastore", {0x54}, "AII", ""},
        {"castore", {0x55}, "AII", ""},
        {"sastore", {0x56}, "AII", ""},
        {"arraylength", {0xBE}, "A", "I"},
        // stack shuffles
        {"pop int", {0x57}, "I", ""},
        {"pop float", {0x57}, "F", ""},
        {"pop2 long", {0x58}, "J", ""},
        {"pop2 double", {0x58}, "D", ""},
        {"pop2 of two values", {0x58}, "IF", ""},
        {"dup", {0x59}, "I", "II"},
        {"dup float", {0x59}, "F", "FF"},
        {"dup_x1", {0x5A}, "FA", "AFA"},
        {"dup_x2", {0x5B}, "IFA", "AIFA"},
        {"dup_x2 over a long", {0x5B}, "JI", "IJI"},
        {"dup2", {0x5C}, "IF", "IFIF"},
        {"dup2 of a double", {0x5C}, "D", "DD"},
        {"dup2_x1", {0x5D}, "AFI", "FIAFI"},
        {"dup2_x1 of a long", {0x5D}, "FJ", "JFJ"},
        {"dup2_x2", {0x5E}, "IAFI", "FIIAFI"},
        {"dup2_x2 long over two", {0x5E}, "FIJ", "JFIJ"},
        {"dup2_x2 two over a double", {0x5E}, "DIA", "IADIA"},
        {"dup2_x2 double over a long", {0x5E}, "JD", "DJD"},
        {"swap", {0x5F}, "FA", "AF"},
        // arithmetic
        {"iadd", {0x60}, "II", "I"},
        {"ladd", {0x61}, "JJ", "J"},
        {"fadd", {0x62}, "FF", "F"},
        {"dadd", {0x63}, "DD", "D"},
        {"isub", {0x64}, "II", "I"},
        {"lsub", {0x65}, "JJ", "J"},
        {"fsub", {0x66}, "FF", "F"},
        {"dsub", {0x67}, "DD", "D"},
        {"imul", {0x68}, "II", "I"},
        {"lmul", {0x69}, "JJ", "J"},
        {"fmul", {0x6A}, "FF", "F"},
        {"dmul", {0x6B}, "DD", "D"},
        {"idiv", {0x6C}, "II", "I"},
        {"ldiv", {0x6D}, "JJ", "J"},
        {"fdiv", {0x6E}, "FF", "F"},
        {"ddiv", {0x6F}, "DD", "D"},
        {"irem", {0x70}, "II", "I"},
        {"lrem", {0x71}, "JJ", "J"},
        {"frem", {0x72}, "FF", "F"},
        {"drem", {0x73}, "DD", "D"},
        {"ineg", {0x74}, "I", "I"},
        {"lneg", {0x75}, "J", "J"},
        {"fneg", {0x76}, "F", "F"},
        {"dneg", {0x77}, "D", "D"},
        {"ishl", {0x78}, "II", "I"},
        {"lshl", {0x79}, "JI", "J"},
        {"ishr", {0x7A}, "II", "I"},
        {"lshr", {0x7B}, "JI", "J"},
        {"iushr", {0x7C}, "II", "I"},
        {"lushr", {0x7D}, "JI", "J"},
        {"iand", {0x7E}, "II", "I"},
        {"land", {0x7F}, "JJ", "J"},
        {"ior", {0x80}, "II", "I"},
        {"lor", {0x81}, "JJ", "J"},
        {"ixor", {0x82}, "II", "I"},
        {"lxor", {0x83}, "JJ", "J"},
        {"iinc", {0x84, 4, 1}, "", ""},
        // conversions
        {"i2l", {0x85}, "I", "J"},
        {"i2f", {0x86}, "I", "F"},
        {"i2d", {0x87}, "I", "D"},
        {"l2i", {0x88}, "J", "I"},
        {"l2f", {0x89}, "J", "F"},
        {"l2d", {0x8A}, "J", "D"},
        {"f2i", {0x8B}, "F", "I"},
        {"f2l", {0x8C}, "F", "J"},
        {"f2d", {0x8D}, "F", "D"},
        {"d2i", {0x8E}, "D", "I"},
        {"d2l", {0x8F}, "D", "J"},
        {"d2f", {0x90}, "D", "F"},
        {"i2b", {0x91}, "I", "I"},
        {"i2c", {0x92}, "I", "I"},
        {"i2s", {0x93}, "I", "I"},
        // compares and branches
        {"lcmp", {0x94}, "JJ", "I"},
        {"fcmpl", {0x95}, "FF", "I"},
        {"fcmpg", {0x96}, "FF", "I"},
        {"dcmpl", {0x97}, "DD", "I"},
        {"dcmpg", {0x98}, "DD", "I"},
        {"ifeq", {0x99, 0, 3}, "I", ""},
        {"iflt", {0x9B, 0, 3}, "I", ""},
        {"if_icmpeq", {0x9F, 0, 3}, "II", ""},
        {"if_icmpge", {0xA2, 0, 3}, "II", ""},
        {"if_acmpne", {0xA6, 0, 3}, "AA", ""},
        {"ifnull", {0xC6, 0, 3}, "A", ""},
        {"ifnonnull", {0xC7, 0, 3}, "A", ""},
        // objects
        {"newarray", {0xBC, 10}, "I", "A"},
        {"anewarray", {0xBD, 0, 1}, "I", "A"},
        {"checkcast", {0xC0, 0, 1}, "A", "A"},
        {"instanceof", {0xC1, 0, 1}, "A", "I"},
        {"monitorenter", {0xC2}, "A", ""},
        {"monitorexit", {0xC3}, "A", ""},
        {"new", {}, "", "A", {OPC_NEW, 0, 1}},
        {"multianewarray 2", {}, "II", "A", {OPC_MULTIANEWARRAY, 0, 1, 2}},
        {"getfield int", {}, "A", "I", {OPC_IGETFIELD}},
        {"getfield long", {}, "A", "J", {OPC_LGETFIELD}},
        {"getfield float", {}, "A", "F", {OPC_FGETFIELD}},
        {"getfield double", {}, "A", "D", {OPC_DGETFIELD}},
        {"getfield ref", {}, "A", "A", {OPC_AGETFIELD}},
        {"putfield int", {}, "AI", "", {OPC_IPUTFIELD}},
        {"putfield long", {}, "AJ", "", {OPC_LPUTFIELD}},
        {"putfield float", {}, "AF", "", {OPC_FPUTFIELD}},
        {"putfield double", {}, "AD", "", {OPC_DPUTFIELD}},
        {"putfield ref", {}, "AA", "", {OPC_APUTFIELD}},
        {"getstatic long", {}, "", "J", {OPC_LGETSTATIC, 0, 1}},
        {"getstatic float", {}, "", "F", {OPC_FGETSTATIC, 0, 1}},
        {"putstatic double", {}, "D", "", {OPC_DPUTSTATIC, 0, 1}},
        {"putstatic ref", {}, "A", "", {OPC_APUTSTATIC, 0, 1}},
        {"invokestatic (IJ)I", {}, "IJ", "I", invoke(OPC_IINVOKE, 1, 3)},
        {"invokestatic (DF)J", {}, "DF", "J", invoke(OPC_LINVOKE, 1, 3)},
        {"invokevirtual (I)F", {}, "AI", "F", invoke(OPC_FINVOKE, INVOKE_OP_VIRTUAL, 2)},
        {"invokespecial (J)D", {}, "AJ", "D", invoke(OPC_DINVOKE, INVOKE_OP_NONVIRTUAL_QUICK, 3)},
        {"invokeinterface ()Object", {}, "A", "A", invoke(OPC_AINVOKE, INVOKE_OP_INTERFACE, 1)},
        {"invokestatic (D)V", {}, "D", "", invoke(OPC_VINVOKE, 1, 2)},
    };
    return rows;
}

TEST_F(StackTab, stacktab_EffectOfEveryOpcodeAgreesWithTheJvm)
{
    EXPECT_GE(effect_rows().size(), 100u);
    for (const EffectRow &row : effect_rows()) {
        SCOPED_TRACE(row.name);
        std::string in = row.in, out = row.out;
        // A value below the operands shows that nothing else is touched.
        std::string below = "IF";
        Method m(16, 8, "()V", ACC_STATIC);
        std::vector<Ins> code;
        for (char c : below + in)
            code.push_back(producer(c));
        size_t at = code.size();
        std::vector<Ins> op = row.code.empty() ? std::vector<Ins>{row.ins} : from_bytecode(row.code);
        ASSERT_EQ(op.size(), 1u);
        code.push_back(op[0]);
        m.block(code);
        m.block({});
        m.finish();
        ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);

        std::string before = below + in, after = below + out;
        EXPECT_EQ(m.int_in(1, at), int_words(before) - 1);
        // the long unary operations read no fp register
        EXPECT_EQ(m.fp_in(1, at), op[0].opc == OPC_LOP1 ? -1 : fp_regs(before) - 1);
        EXPECT_EQ(m.int_out(1, at), int_words(after) - 1);
        EXPECT_EQ(m.fp_out(1, at), fp_regs(after) - 1);
        BBattrT *next = m.bb(2);
        EXPECT_EQ(next->entry_trace_stack_index, words(after));
        EXPECT_EQ(next->entry_int_stack_index, int_words(after));
        EXPECT_EQ(next->entry_fp_stack_index, fp_regs(after));
        EXPECT_TRUE(kinds_match(next->entry_trace_stack, after));
    }
}

// Returns and athrow end the block's stack; a return leaves its value as the only entry, in
// stack register 0 of its file.
TEST_F(StackTab, stacktab_ReturnsKeepOnlyTheirValue)
{
    struct R { uint8_t op; char t; } rows[] = {{0xAC, 'I'}, {0xAD, 'J'}, {0xAE, 'F'}, {0xAF, 'D'}, {0xB0, 'A'}};
    for (const R &r : rows) {
        SCOPED_TRACE((int)r.op);
        Method m(8, 2, "()V", ACC_STATIC);
        std::vector<Ins> code = {producer('D'), producer('I'), producer(r.t)};
        code.push_back(from_bytecode({r.op})[0]);
        m.block(code);
        m.finish();
        ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
        std::string t(1, r.t);
        EXPECT_EQ(m.int_out(1, 3), int_words(t) - 1);
        EXPECT_EQ(m.fp_out(1, 3), fp_regs(t) - 1);
    }
    Method m(8, 2, "()V", ACC_STATIC);
    m.block({producer('D'), producer('A'), {OPC_ATHROW}, });
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    EXPECT_EQ(m.int_out(1, 2), -1);
    EXPECT_EQ(m.fp_out(1, 2), -1);
}

// ---------------------------------------------------------------------------------------
// Stack-register numbers of a method and its double vector

TEST_F(StackTab, stacktab_RegisterNumbersOfAMixedMethod)
{
    // static double f(int a, double b) { return a * b; }
    Method m(4, 3, "(ID)D", ACC_STATIC);
    m.block(from_bytecode({0x1A, 0x87, 0x27, 0x6B, 0xAF}));
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    struct { int ii, io, fi, fo; } want[] = {
        {-1, 0, -1, -1},   // iload_0
        {0, -1, -1, 0},    // i2d
        {-1, -1, 0, 1},    // dload_1
        {-1, -1, 1, 0},    // dmul
        {-1, -1, 0, 0},    // dreturn
    };
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.int_in(1, i), want[i].ii);
        EXPECT_EQ(m.int_out(1, i), want[i].io);
        EXPECT_EQ(m.fp_in(1, i), want[i].fi);
        EXPECT_EQ(m.fp_out(1, i), want[i].fo);
    }
    ASSERT_NE(m.m.double_vector, nullptr);
    EXPECT_EQ(m.m.double_vector_index, 4);
    EXPECT_EQ(m.m.double_vector[0], 1);
    EXPECT_EQ(m.m.double_vector[1], 1);
    EXPECT_EQ(m.m.double_vector[2], 0);
    EXPECT_EQ(m.bb(1)->max_int_stack_index, 1);
    EXPECT_EQ(m.bb(1)->max_fp_stack_index, 2);
    EXPECT_EQ(m.bb(1)->min_trace_stack_index, 0);
}

// ---------------------------------------------------------------------------------------
// Shuffle kind words

struct ShuffleRow {
    uint8_t op;
    const char *in;
    uint32_t word;
};

TEST_F(StackTab, stacktab_ShuffleKindWords)
{
    const ShuffleRow rows[] = {
        {0x59, "I", 0x00010001}, {0x59, "A", 0x00050001}, {0x59, "F", 0x00020100},
        {0x5A, "II", 0x01010002}, {0x5A, "IA", 0x01050002}, {0x5A, "AI", 0x05010002}, {0x5A, "AA", 0x05050002},
        {0x5A, "FI", 0x02010101}, {0x5A, "FA", 0x02050101}, {0x5A, "IF", 0x01020101}, {0x5A, "AF", 0x05020101},
        {0x5A, "FF", 0x02020200},
        {0x5B, "FFA", 0x22050201}, {0x5B, "IFA", 0x12050102}, {0x5B, "DA", 0x44050101}, {0x5B, "JA", 0x33050003},
        {0x5B, "IIA", 0x11050003}, {0x5B, "AIF", 0x51020102}, {0x5B, "JF", 0x33020102},
        {0x5C, "J", 0x00330002}, {0x5C, "D", 0x00440100}, {0x5C, "IF", 0x00120101}, {0x5C, "AF", 0x00520101},
        {0x5C, "FF", 0x00220200}, {0x5C, "II", 0x00110002}, {0x5C, "IA", 0x00150002}, {0x5C, "AI", 0x00510002},
        {0x5C, "AA", 0x00550002}, {0x5C, "FI", 0x00210101}, {0x5C, "FA", 0x00250101},
        {0x5D, "IJ", 0x01330003}, {0x5D, "FD", 0x02440200}, {0x5D, "AFI", 0x05210102}, {0x5D, "IAA", 0x01550003},
        {0x5E, "JJ", 0x33330004}, {0x5E, "DD", 0x44440200}, {0x5E, "IIJ", 0x11330004}, {0x5E, "JIF", 0x33120103},
        {0x5E, "FAIF", 0x25120202}, {0x5E, "DIA", 0x44150102},
        {0x5F, "II", 0x00110000}, {0x5F, "IA", 0x00150000}, {0x5F, "AI", 0x00510000}, {0x5F, "AA", 0x00550000},
        {0x5F, "FF", 0x00220000}, {0x5F, "FI", 0x00210000}, {0x5F, "FA", 0x00250000}, {0x5F, "IF", 0x00120000},
        {0x5F, "AF", 0x00520000},
    };
    for (const ShuffleRow &r : rows) {
        SCOPED_TRACE(std::to_string(r.op) + " " + r.in);
        Method m(12, 2, "()V", ACC_STATIC);
        std::vector<Ins> code = {producer('I'), producer('F')};
        for (const char *p = r.in; *p; p++)
            code.push_back(producer(*p));
        size_t at = code.size();
        code.push_back(from_bytecode({r.op})[0]);
        m.block(code);
        m.finish();
        ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
        EXPECT_EQ(m.ca(1, at)->e.ext_attr, r.word) << std::hex << m.ca(1, at)->e.ext_attr;
    }
}

// Copies keep kind, origin and constant word of their source; references of plain kind lose
// their link to the local they came from; a copied double marks its new fp register.
TEST_F(StackTab, stacktab_ShuffleCopiesKeepTheirSource)
{
    Method m(8, 2, "(Ljava/lang/Object;D)V", ACC_STATIC);
    m.block(from_bytecode({0x2A, 0x05, 0x5A, 0x27, 0x5C}));   // aload_0 iconst_2 dup_x1 dload_1 dup2
    m.block({});
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    const stackinfo *s = m.bb(2)->entry_trace_stack;
    ASSERT_EQ(m.bb(2)->entry_trace_stack_index, 7);
    EXPECT_EQ(s[0].attrib, LREG_INT_TYPE);
    EXPECT_EQ(s[0].index, 2);
    EXPECT_EQ(s[0].org_pc, m.slot(1, 1));
    EXPECT_EQ(s[1].attrib, LREG_REF_TYPE);
    EXPECT_EQ(s[1].index, -1);   // link dropped by the shuffle
    EXPECT_EQ(s[1].org_pc, m.slot(1, 0));
    EXPECT_EQ(s[2].org_pc, m.slot(1, 1));
    EXPECT_EQ(s[5].attrib, LREG_DOUBLE1_TYPE);
    EXPECT_EQ(s[5].org_pc, m.slot(1, 3));
    EXPECT_EQ(m.m.double_vector[0], 1);
    EXPECT_EQ(m.m.double_vector[1], 1);
    EXPECT_EQ(m.int_out(1, 2), 2);
    EXPECT_EQ(m.fp_in(1, 4), 0);
    EXPECT_EQ(m.fp_out(1, 4), 1);
}

// A shuffle of a stack that does not have the shape it needs, or a push beyond maxstack, ends
// the compilation of the method.
TEST_F(StackTab, stacktab_InconsistentStacksFailTheMethod)
{
    struct { const char *what; std::vector<Ins> code; int maxstack; } rows[] = {
        {"dup of a long", {producer('J'), from_bytecode({0x59})[0]}, 4},
        {"swap with a double", {producer('D'), producer('I'), from_bytecode({0x5F})[0]}, 4},
        {"dup_x1 under half a long", {producer('J'), producer('I'), from_bytecode({0x5A})[0]}, 6},
        {"beyond maxstack", {producer('I'), producer('I')}, 1},
        {"pop of an empty stack", {from_bytecode({0x57})[0]}, 2},
        {"iadd of floats", {producer('F'), producer('F'), from_bytecode({0x60})[0]}, 2},
        {"astore of an int", {producer('I'), from_bytecode({0x4B})[0]}, 2},
        {"unknown opcode", {{0xB8}}, 2},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.what);
        Method m(r.maxstack, 2, "()V", ACC_STATIC);
        m.block(r.code);
        m.finish();
        EXPECT_EQ(m.trace(), JIT_FAIL_RETURN);
    }
}

// ---------------------------------------------------------------------------------------
// Local tables

TEST_F(StackTab, stacktab_LocalMarksAndNonBooleanTracking)
{
    // static void f(boolean z, int i, long j)
    Method m(4, 10, "(ZIJ)V", ACC_STATIC);
    m.block(from_bytecode({
        0x05, 0x3D,        // iconst_2 istore_2   -> non-boolean
        0x04, 0x3E,        // iconst_1 istore_3   -> boolean
        0x1B, 0x36, 5,     // iload_1 istore 5    -> copies a non-boolean parameter
        0x1A, 0x36, 6,     // iload_0 istore 6    -> copies the boolean parameter
        0x84, 7, 1,        // iinc 7 1            -> read and write, non-boolean
        0x15, 6, 0x36, 6,  // iload 6 istore 6    -> a copy of itself stays boolean
    }));
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    localvarinfo *mt = m.mtbl(), *bt = m.btbl(1);
    EXPECT_FALSE(mt[0].attrib & LVAR_NONBOOLEAN);
    EXPECT_TRUE(mt[1].attrib & LVAR_NONBOOLEAN);
    EXPECT_TRUE(mt[2].attrib & LVAR_NONBOOLEAN);   // parameter long, first slot
    EXPECT_TRUE(mt[3].attrib & LVAR_NONBOOLEAN);   // second slot (it is also stored with 1)
    EXPECT_TRUE(mt[5].attrib & LVAR_NONBOOLEAN);
    EXPECT_FALSE(mt[6].attrib & LVAR_NONBOOLEAN);
    EXPECT_TRUE(mt[7].attrib & LVAR_NONBOOLEAN);

    EXPECT_EQ(bt[1].attrib, LVAR_READ_FIRST | LVAR_READ | LREG_INT_TYPE);
    EXPECT_EQ(bt[2].attrib, LVAR_WRITTEN_FIRST | LVAR_WRITTEN | LREG_INT_TYPE);
    EXPECT_EQ(bt[6].attrib, LVAR_WRITTEN_FIRST | LVAR_WRITTEN | LVAR_READ | LREG_INT_TYPE);
    EXPECT_EQ(bt[7].attrib, 0x70000001u);
    EXPECT_EQ(mt[7].attrib, 0x30000201u);
    EXPECT_EQ(mt[2].attrib & ~LVAR_NONBOOLEAN, LVAR_WRITTEN | LREG_INT_TYPE);   // no first-access bits
    EXPECT_EQ(bt[8].attrib, 0u);
}

TEST_F(StackTab, stacktab_LongAndDoubleParametersMarkTwoLocals)
{
    Method m(2, 7, "(J[[Ljava/lang/String;ZD)V", ACC_STATIC);
    m.block(from_bytecode({0xB1}));
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    uint32_t want[7] = {1, 1, 1, 0, 1, 1, 0};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ((m.mtbl()[k].attrib & LVAR_NONBOOLEAN) != 0, want[k] != 0) << k;
}

TEST_F(StackTab, stacktab_ConstantTablesKeepFourEntries)
{
    Method m(8, 1, "()V", ACC_STATIC);
    m.block(from_bytecode({0x10, 10, 0x57, 0x10, 11, 0x57, 0x10, 12, 0x57, 0x10, 13, 0x57, 0x10, 14, 0x57,
                           0x10, 10, 0x57, 0x0A, 0x58}));
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    for (BBattrT *b : {m.bb(1), m.bb(0)}) {
        ASSERT_EQ(b->n_BB_const, 4);
        EXPECT_EQ(b->BB_const_tbl[0].value, 10);
        EXPECT_EQ(b->BB_const_tbl[0].count, 2);
        EXPECT_EQ(b->BB_const_tbl[0].attrib, 1u);
        EXPECT_EQ(b->BB_const_tbl[0].bbidx, 1);
        EXPECT_EQ(b->BB_const_tbl[3].value, 13);
        EXPECT_EQ(b->BB_const_tbl[3].count, 1);
    }
}

// ---------------------------------------------------------------------------------------
// Array and object check marks

TEST_F(StackTab, stacktab_CheckMarkAccessors)
{
    codeattribute c{};
    CattrT ca = &c;
    _Set_Object_Base_Tested(&ca);
    EXPECT_EQ(_Is_Array_Base_Tested(&ca), 0x800000u);
    c.attr = 0;
    _Set_Array_Base_Index_Tested(&ca);
    EXPECT_EQ(_Is_Array_Index_Tested(&ca), 0x1000000u);
    EXPECT_EQ(_Is_Object_Base_Tested(&ca), 0x800000u);
    uint32_t before = c.attr;
    _Set_Array_Base_Index_Tested(&ca);
    EXPECT_EQ(c.attr, before);
    _Set_Array_Base_Target(&ca);
    _Set_Array_Index_Target(&ca);
    _Set_Array_Type_Tested(&ca);
    EXPECT_EQ(c.attr, 0x3E00000u);
    EXPECT_EQ(_Is_Array_Type_Tested(&ca), 0x2000000u);
    EXPECT_EQ(_Is_Array_Base_Target(&ca), 0x200000u);
    EXPECT_EQ(_Is_Array_Index_Target(&ca), 0x400000u);
}

TEST_F(StackTab, stacktab_ArrayAccessesThroughALocal)
{
    // static void f(int[] a, int i) { a[i] = a[i] + 1; int x = a[2]; a.length; }
    Method m(6, 4, "([II)V", ACC_STATIC);
    m.block(from_bytecode({
        0x2A, 0x1B, 0x5C, 0x2E, 0x04, 0x60, 0x4F,   // aload_0 iload_1 dup2 iaload iconst_1 iadd iastore
        0x2A, 0x05, 0x2E, 0x3D,                     // aload_0 iconst_2 iaload istore_2
        0x2A, 0xBE, 0x57,                           // aload_0 arraylength pop
    }));
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    uint32_t marks = CATTR_ACCESSED_BASE | CATTR_ACCESSED_ARRAY;
    // dup2 copies the pair: the reference loses its local link, the producers stay targets
    EXPECT_EQ(m.ca(1, 0)->attr & (marks | CATTR_ARRAY_BASE_TARGET), CATTR_ARRAY_BASE_TARGET);
    EXPECT_TRUE(m.ca(1, 1)->attr & CATTR_ARRAY_INDEX_TARGET);
    EXPECT_FALSE(m.ca(1, 3)->attr & CATTR_BASE_TESTED);
    EXPECT_EQ(m.ca(1, 6)->attr & 0x1800000u, 0x1800000u);     // the store after the load of a[i]
    EXPECT_EQ(m.ca(1, 7)->attr & marks, marks);
    EXPECT_FALSE(m.ca(1, 9)->attr & CATTR_BASE_TESTED);       // first access through the local checks
    EXPECT_EQ(m.ca(1, 11)->attr & marks, CATTR_ACCESSED_BASE); // arraylength: no array bit
    EXPECT_TRUE(m.ca(1, 12)->attr & CATTR_BASE_TESTED);       // known non-null now
    for (localvarinfo *t : {m.btbl(1), m.mtbl()}) {
        EXPECT_TRUE(t[0].attrib & LVAR_ARRAY_ACCESS);
        EXPECT_EQ(t[4 + 0].attrib, LVAR_ARRAY_ACCESS);
        EXPECT_EQ(t[4 + 0].count, 2u);
        EXPECT_EQ(t[4 + 0].fpcount, 2u);
    }
    EXPECT_TRUE(m.btbl(1)[0].attrib & LVAR_NULLCHECKED);
    EXPECT_FALSE(m.mtbl()[0].attrib & LVAR_NULLCHECKED);
}

TEST_F(StackTab, stacktab_ReferencesFromAnotherBlockCarryNoLink)
{
    Method m(4, 2, "([I)V", ACC_STATIC);
    m.block(from_bytecode({0x2A}));         // aload_0
    m.block(from_bytecode({0x03, 0x2E}));   // iconst_0 iaload
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    EXPECT_FALSE(m.ca(1, 0)->attr & CATTR_ACCESSED_BASE);
    EXPECT_FALSE(m.btbl(2)[0].attrib & LVAR_ARRAY_ACCESS);
    EXPECT_EQ(m.mtbl()[2 + 0].count, 0u);
    EXPECT_FALSE(m.ca(1, 0)->attr & CATTR_ARRAY_BASE_TARGET);
}

TEST_F(StackTab, stacktab_ReceiverIsKnownNonNull)
{
    // int f() { return this.x + this.y; } with the second getfield after a call on this
    Method m(4, 1, "()I", 0);
    m.block({{OPC_ALOAD, 0, 0}, {OPC_IGETFIELD}, {OPC_ALOAD, 0, 0}, invoke(OPC_IINVOKE, INVOKE_OP_VIRTUAL, 1),
             {OPC_IOP2, 0, OPB_ADD}, {OPC_IRETURN}});
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    EXPECT_TRUE(m.ca(1, 1)->attr & CATTR_BASE_TESTED);
    EXPECT_TRUE(m.ca(1, 3)->attr & CATTR_BASE_TESTED);
    EXPECT_TRUE(m.ca(1, 2)->attr & CATTR_CALL_ARGUMENT);
    EXPECT_TRUE(m.ca(1, 0)->attr & CATTR_ACCESSED_BASE);
    EXPECT_EQ(m.btbl(1)[1 + 0].attrib, LVAR_OBJ_ACCESS);
    EXPECT_EQ(m.btbl(1)[1 + 0].count, 1u);
    EXPECT_EQ(m.m.n_invoke, 1);
    EXPECT_EQ(m.m.n_invoke_nonrare, 1);
}

// Where the bytecode stores into local 0 (the front end leaves the receiver untracked), local 0's
// mark reaches a block only as its single predecessor left it, and the first block has it only
// when nothing but the method's entry leads there; where nothing stores there, every block has it.
TEST_F(StackTab, stacktab_ReceiverMarkAfterStoresIntoLocalZero)
{
    const std::vector<Ins> null_store = from_bytecode({0x01, 0x4B});                   // aconst_null astore_0
    const std::vector<Ins> read = {{OPC_ALOAD, 0, 0}, {OPC_IGETFIELD}, {OPC_IRETURN}};  // aload_0 getfield ireturn
    std::vector<Ins> read_pop = {{OPC_ALOAD, 0, 0}, {OPC_IGETFIELD}};                 // ... and pop
    for (const Ins &i : from_bytecode({0x57}))
        read_pop.push_back(i);
    const std::vector<Ins> test_arg = from_bytecode({0x1B, 0x99, 0, 0});               // iload_1 ifeq
    const std::vector<Ins> leave = from_bytecode({0xB1});                              // return
    const struct {
        const char *shape;
        bool untracked;
        std::vector<std::vector<Ins>> blocks;
        std::vector<std::vector<int>> succ;
        int read_block;     // the block whose getfield (slot 1) is looked at
        bool tested;
    } cases[] = {
        // a null stored on one arm of a branch, the field read at the join
        {"join", true, {test_arg, null_store, read}, {{2, 3}, {3}, {-1}}, 3, false},
        {"join, nothing stored", false, {test_arg, from_bytecode({0x04, 0x57}), read}, {{2, 3}, {3}, {-1}}, 3, true},
        // a null stored, then a jump to the read
        {"straight", true, {null_store, read}, {{2}, {-1}}, 2, false},
        // the read at the head of a loop whose body stores a null
        {"loop at the entry", true, {read_pop, null_store, leave}, {{2, 3}, {1}, {-1}}, 1, false},
        // the first block reached from the entry alone, its successor from it alone
        {"entry", true, {read_pop, read}, {{2}, {-1}}, 1, true},
        {"after a read", true, {read_pop, read}, {{2}, {-1}}, 2, true},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.shape);
        Method m(4, 2, "(I)I", 0);
        if (tc.untracked)
            m.m.method_attrib |= MATTR_RECEIVER_UNTRACKED;
        for (const std::vector<Ins> &b : tc.blocks)
            m.block(b);
        m.finish(tc.succ);
        ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
        ASSERT_EQ(Get_OPC(m.ca(tc.read_block, 1)), (uint32_t)OPC_IGETFIELD);
        EXPECT_EQ((m.ca(tc.read_block, 1)->attr & CATTR_BASE_TESTED) != 0, tc.tested);
    }
}

TEST_F(StackTab, stacktab_NullCheckOfAKnownReferenceBecomesANoOp)
{
    Method m(4, 2, "(Ljava/lang/Object;Ljava/lang/Object;)V", ACC_STATIC);
    m.block({{OPC_ALOAD, 0, 0}, {OPC_POPN, 1, 1, 0, 0, CATTR_BASE_TESTED}, {OPC_ALOAD, 0, 1},
             {OPC_POPN, 1, 1}});
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    EXPECT_EQ(Get_OPC(m.ca(1, 0)), (uint32_t)OPC_OTHER);
    EXPECT_EQ(Get_OTHERS_OP(m.ca(1, 0)), (uint32_t)OTHERS_OP_NOP);
    EXPECT_EQ(Get_OPC(m.ca(1, 1)), (uint32_t)OPC_OTHER);
    EXPECT_EQ(Get_OTHERS_OP(m.ca(1, 1)), (uint32_t)OTHERS_OP_NOP);
    EXPECT_EQ(Get_OPC(m.ca(1, 3)), (uint32_t)OPC_POPN);   // not known: the check stays
    EXPECT_FALSE(m.ca(1, 3)->attr & CATTR_BASE_TESTED);
    EXPECT_TRUE(m.btbl(1)[0].attrib & LVAR_NULLCHECKED);
    EXPECT_TRUE(m.btbl(1)[1].attrib & LVAR_NULLCHECKED);  // checked from here on
    EXPECT_EQ(m.int_out(1, 3), -1);
}

// ---------------------------------------------------------------------------------------
// Stack maps

TEST_F(StackTab, stacktab_StackMapsOfCallsAndThrows)
{
    Method m(8, 2, "(I)V", ACC_STATIC);
    Ins range_load{OPC_ILOAD, 0, 0, 0, 0, 0x80000000u};
    m.block({{OPC_ICONST, 0, 0, 0, 5}, range_load, producer('F'), invoke(OPC_VINVOKE, 1, 2), producer('A'),
             {OPC_ATHROW}});
    m.finish();
    // the load knows its value lies in [-3, 9]
    m.ca(1, 1)->e.minval = -3;
    m.ca(1, 1)->u2.maxval = 9;
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    stackmapT map = reinterpret_cast<stackmapT>(m.ca(1, 3)->e.ext_attr);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map[0].u.n, 3u);
    EXPECT_EQ(map[1].type, LREG_INT_TYPE);
    EXPECT_EQ(map[1].cattr, m.slot(1, 0));
    ASSERT_NE(map[1].u.info, nullptr);
    EXPECT_EQ(map[1].u.info->tag, 3);
    EXPECT_EQ(map[1].u.info->u.minval, 5);
    EXPECT_EQ(map[1].u.info->u2.maxval, 5);
    ASSERT_NE(map[2].u.info, nullptr);
    EXPECT_EQ(map[2].u.info->u.minval, -3);
    EXPECT_EQ(map[2].u.info->u2.maxval, 9);
    EXPECT_EQ(map[3].type, LREG_FLOAT_TYPE);
    EXPECT_EQ(map[3].u.info, nullptr);
    stackmapT tmap = reinterpret_cast<stackmapT>(m.ca(1, 5)->e.ext_attr);
    ASSERT_NE(tmap, nullptr);
    ASSERT_EQ(tmap[0].u.n, 2u);
    EXPECT_EQ(tmap[2].type, LREG_REF_TYPE);
}

TEST_F(StackTab, stacktab_DebugCheckOfTraceStackKinds)
{
    const uint32_t valid[] = {LREG_INT_TYPE, LREG_REF_TYPE, LREG_REF_TYPE | LREG_OBJ_TYPE,
                              LREG_REF_TYPE | LREG_ARRAY_TYPE, LREG_LONG1_TYPE, LREG_LONG2_TYPE,
                              LREG_FLOAT_TYPE, LREG_DOUBLE1_TYPE, LREG_DOUBLE2_TYPE};
    std::vector<stackinfo> ts;
    for (uint32_t k : valid)
        ts.push_back({k, -1, NO_ORG_PC, {nullptr}});
    EXPECT_EQ(dump_trace_stack(nullptr, ts.data(), (int32_t)ts.size()), JIT_SUCCESS_RETURN);
    for (uint32_t bad : {0u, LREG_OBJ_TYPE, LREG_INT_TYPE | LREG_REF_TYPE, LREG_LONG1_TYPE | LREG_LONG2_TYPE, 0x2000u}) {
        SCOPED_TRACE(bad);
        std::vector<stackinfo> t = ts;
        t[4].attrib = bad;
        testing::internal::CaptureStderr();
        EXPECT_EQ(dump_trace_stack(nullptr, t.data(), (int32_t)t.size()), JIT_FAIL_RETURN);
        testing::internal::GetCapturedStderr();
        // entries above the traced depth are not looked at
        EXPECT_EQ(dump_trace_stack(nullptr, t.data(), 4), JIT_SUCCESS_RETURN);
    }
    // with the option a call's stack is checked and the trace is the same
    setDebugOptions("stack_regs");
    Method m(8, 2, "(I)V", ACC_STATIC);
    m.block({{OPC_ICONST, 0, 0, 0, 5}, producer('F'), invoke(OPC_VINVOKE, 1, 2)});
    m.finish();
    JIT_Result_type r = m.trace();
    jit_options_discard();
    ASSERT_EQ(r, JIT_SUCCESS_RETURN);
    stackmapT map = reinterpret_cast<stackmapT>(m.ca(1, 2)->e.ext_attr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[0].u.n, 2u);
}

TEST_F(StackTab, stacktab_WholeStackCallMapsFromTheTop)
{
    Method m(8, 1, "()V", ACC_STATIC);
    m.block({producer('I'), producer('D'), {OPC_ANYINVOKE}});
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    stackmapT map = reinterpret_cast<stackmapT>(m.ca(1, 2)->e.ext_attr);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map[0].u.n, 3u);
    EXPECT_EQ(map[1].type, LREG_DOUBLE2_TYPE);
    EXPECT_EQ(map[3].type, LREG_INT_TYPE);
    EXPECT_EQ(m.int_out(1, 2), -1);
    EXPECT_EQ(m.fp_out(1, 2), -1);
    EXPECT_EQ(m.m.n_invoke, 1);
}

// ---------------------------------------------------------------------------------------
// Control flow: joins, handlers, subroutines

TEST_F(StackTab, stacktab_JoinTakesTheLastTracedPredecessor)
{
    Method m(4, 3, "(I)V", ACC_STATIC);
    m.block(from_bytecode({0x1A, 0x1A, 0x99, 0, 0}));   // iload_0 iload_0 ifeq
    m.block(from_bytecode({0xA7, 0, 0}));               // goto
    m.block(from_bytecode({0x57, 0x04}));               // pop iconst_1
    m.block(from_bytecode({0x3C, 0xB1}));               // istore_1 return
    m.finish({{2, 3}, {4}, {4}, {-1}});
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    BBattrT *join = m.bb(4);
    EXPECT_EQ(join->entry_trace_stack_index, 1);
    EXPECT_EQ(join->entry_int_stack_index, 1);
    EXPECT_EQ(m.int_in(4, 0), 0);
    // the image is the one block 3 left (traced last) ...
    EXPECT_EQ(join->entry_trace_stack[0].org_pc, m.slot(3, 1));
    // ... but the join traces with kinds only: the stored value has no known origin, so the
    // local may hold more than 0 and 1
    EXPECT_TRUE(m.mtbl()[1].attrib & LVAR_NONBOOLEAN);
    // a block with one predecessor gets the entries whole
    EXPECT_EQ(m.bb(3)->entry_trace_stack[0].org_pc, m.slot(1, 0));
}

TEST_F(StackTab, stacktab_StoredConstantsOneAndZeroStayBoolean)
{
    Method m(4, 3, "()V", ACC_STATIC);
    m.block(from_bytecode({0x04, 0x3C, 0x03, 0x3D, 0xB1}));   // iconst_1 istore_1 iconst_0 istore_2 return
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    EXPECT_FALSE(m.mtbl()[1].attrib & LVAR_NONBOOLEAN);
    EXPECT_FALSE(m.mtbl()[2].attrib & LVAR_NONBOOLEAN);
}

TEST_F(StackTab, stacktab_HandlersStartWithTheException)
{
    Method m(4, 3, "()V", ACC_STATIC);
    m.block(from_bytecode({0x04, 0x3C, 0xB1}));   // iconst_1 istore_1 return
    m.block(from_bytecode({0x4D, 0xB1}));         // handler: astore_2 return
    m.block(from_bytecode({0xB1}));               // handler with an empty stack
    m.finish({{-1}, {-1}, {-1}}, {2, 3});
    m.bb(3)->ext_attr |= BBEXT_EMPTY_STACK_HANDLER;
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    EXPECT_EQ(m.bb(2)->entry_trace_stack_index, 1);
    EXPECT_EQ(m.bb(2)->entry_int_stack_index, 1);
    EXPECT_EQ(m.int_in(2, 0), 0);
    EXPECT_EQ(m.int_out(2, 0), -1);
    EXPECT_EQ(m.bb(3)->entry_trace_stack_index, 0);
    EXPECT_EQ(m.int_in(3, 0), -1);
}

TEST_F(StackTab, stacktab_SubroutineTracedOnceAndReused)
{
    // try { x = 1; } finally { ... } compiled with jsr: two calls of one body that stores its
    // return address and leaves an int
    Method m(4, 3, "()I", ACC_STATIC);
    m.block({{OPC_ICONST, 0, 0, 0, 1}, {OPC_ISTORE, 0, 0}, {OPC_JSR, 0, 0}});   // 1
    m.block({{OPC_IOP1, 0, OPU_NEG}, {OPC_ISTORE, 0, 0}, {OPC_JSR, 0, 0}});     // 2: after the first call
    m.block({{OPC_IRETURN}});                                                   // 3
    m.block({{OPC_ASTORE, 0, 1}, {OPC_ICONST, 0, 0, 0, 9}, {OPC_OTHER, OTHERS_OP_RET, 1}});   // 4: body
    int j = m.subroutine({4});
    m.finish({{2}, {3}, {-1}, {-1}}, {}, {1, 2, 3});
    ASSERT_EQ(j, 0);
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    jsrinformation &ji = m.m.jsr_entry[0];
    EXPECT_EQ(ji.visit_flag, 1);
    EXPECT_EQ(ji.jsr_trace_stack_index, 1);
    EXPECT_EQ(ji.jsr_int_stack_index, 1);
    EXPECT_EQ(ji.jsr_fp_stack_index, 0);
    EXPECT_EQ(ji.jsr_n_pop_trace, 1);
    ASSERT_NE(ji.return_stack_image, nullptr);
    EXPECT_EQ(ji.return_stack_image[0].attrib, LREG_INT_TYPE);
    // the body saw the return address as its only entry
    EXPECT_EQ(m.int_in(4, 0), 0);
    EXPECT_TRUE(m.btbl(4)[1].attrib & LREG_REF_TYPE);
    EXPECT_TRUE(m.btbl(4)[1].attrib & LVAR_READ);   // ret reads the address
    // both calls leave the body's int on the stack, made by the jsr
    EXPECT_EQ(m.int_out(1, 2), 0);
    EXPECT_EQ(m.int_in(2, 0), 0);
    EXPECT_EQ(m.int_out(2, 2), 0);
    EXPECT_EQ(m.bb(3)->entry_trace_stack[0].org_pc, m.slot(2, 2));
    EXPECT_EQ(m.int_in(3, 0), 0);
}

TEST_F(StackTab, stacktab_SubroutineCalledWithAnotherStackFails)
{
    Method m(4, 3, "()V", ACC_STATIC);
    m.block({{OPC_JSR, 0, 0}});                           // 1: empty stack
    m.block({{OPC_ICONST, 0, 0, 0, 1}, {OPC_JSR, 0, 0}}); // 2: one value below the address
    m.block({{OPC_OTHER, OTHERS_OP_RETURN}});             // 3
    m.block({{OPC_ASTORE, 0, 1}, {OPC_OTHER, OTHERS_OP_RET, 1}});   // 4: body
    m.subroutine({4});
    m.finish({{2}, {3}, {-1}, {-1}}, {}, {1, 2, 3});
    EXPECT_EQ(m.trace(), JIT_FAIL_RETURN);
}

// ---------------------------------------------------------------------------------------
// Class-initialisation test

TEST_F(StackTab, stacktab_ClassInitialisationTest)
{
    ClassClass inited{}, fresh{}, shared{}, mirror{};
    inited.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
    shared.shared_class_id = 3;
    mirror.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
    ClassClass *mirrors[4] = {nullptr, nullptr, nullptr, &mirror};
    ExecEnv *ee = fake_vm_ee();
    ClassClass **saved = ee->cl_thread_local.class_mirrors;
    ee->cl_thread_local.class_mirrors = mirrors;
    FieldBlock fb_fresh{};
    fb_fresh.clazz = &fresh;
    struct { const char *what; Ins ins; bool uninit; } rows[] = {
        {"new of an initialized class", {OPC_NEW, 0, 0, 0, 0, 0, (uintptr_t)&inited}, false},
        {"new of a class not initialized", {OPC_NEW, 0, 0, 0, 0, 0, (uintptr_t)&fresh}, true},
        {"new of a shared class through its mirror", {OPC_NEW, 0, 0, 0, 0, 0, (uintptr_t)&shared}, false},
        {"unresolved new", {OPC_NEW, 0, 0, 0, 0, CATTR_UNRESOLVED, (uintptr_t)&inited}, true},
        {"getstatic of a class not initialized", {OPC_IGETSTATIC, 0, 0, 0, 0, 0, 0, &fb_fresh}, true},
        {"unresolved getstatic", {OPC_IGETSTATIC, 0, 0, 0, 0, CATTR_UNRESOLVED, 0, &fb_fresh}, false},
        {"pseudo-operation 3", {OPC_OTHER, 3}, true},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.what);
        Method m(4, 1, "()V", ACC_STATIC);
        m.block({r.ins});
        m.finish();
        ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
        EXPECT_EQ((m.m.bytecode_types & 0x4) != 0, r.uninit);
    }
    ee->cl_thread_local.class_mirrors = saved;
}

// ---------------------------------------------------------------------------------------
// fp aliases

TEST_F(StackTab, stacktab_FloatAndIntUsesOfOneLocalGetTwoNumbers)
{
    Method m(4, 6, "()V", ACC_STATIC);
    m.block(from_bytecode({
        0x1B, 0x57,          // iload_1 pop
        0x23, 0x57,          // fload_1 pop
        0x0C, 0x44,          // fconst_1 fstore_1
        0x28, 0x58,          // dload_2 pop2
        0x1D, 0x57,          // iload_3 pop     (second slot of the double read as an int)
        0x17, 4, 0x57,       // fload 4 pop     (a float only local keeps its number)
        0xB1,
    }));
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    ASSERT_EQ(regenerate_locals_tbl(&m.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(m.m.nlocals, 9);
    ASSERT_NE(m.m.fptable, nullptr);
    uint16_t want[6] = {0, 6, 7, 8, 4, 5};
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(m.m.fptable[k], want[k]) << k;
    EXPECT_EQ(m.ca(1, 0)->u.h.idx1, 1);   // the int load keeps its local
    EXPECT_EQ(m.ca(1, 2)->u.h.idx1, 6);
    EXPECT_EQ(m.ca(1, 5)->u.h.idx1, 6);
    EXPECT_EQ(m.ca(1, 6)->u.h.idx1, 7);
    EXPECT_EQ(m.ca(1, 8)->u.h.idx1, 3);
    EXPECT_EQ(m.ca(1, 10)->u.h.idx1, 4);
    for (localvarinfo *t : {m.mtbl(), m.btbl(1)}) {
        EXPECT_EQ(t[1].attrib & LREG_FPCLASS_MASK, 0u);
        EXPECT_TRUE(t[1].attrib & LREG_INT_TYPE);
        EXPECT_EQ(t[6].attrib & LREG_INTCLASS_MASK, 0u);
        EXPECT_TRUE(t[6].attrib & LREG_FLOAT_TYPE);
        EXPECT_EQ(t[6].index, 1u);
        EXPECT_TRUE(t[7].attrib & LREG_DOUBLE1_TYPE);
        EXPECT_TRUE(t[8].attrib & LREG_DOUBLE2_TYPE);
        EXPECT_EQ(t[8].attrib & LREG_INTCLASS_MASK, 0u);
        EXPECT_TRUE(t[3].attrib & LREG_INT_TYPE);
        EXPECT_EQ(t[3].attrib & LREG_FPCLASS_MASK, 0u);
        EXPECT_TRUE(t[4].attrib & LREG_FLOAT_TYPE);
    }
    EXPECT_EQ(m.m.bb_table[0]->BB_locals_tbl, m.mtbl());
}

// javac gives a new double the slot that ended an older one (doubles at 1-2 and 2-3, slot 1
// also an int): each double's two words get consecutive aliases, all below the new count, so
// that no double reaches into the numbers that come after the locals.
TEST_F(StackTab, stacktab_DoublesSharingASlotStayInsideTheAliases)
{
    Method m(4, 5, "()V", ACC_STATIC);
    m.block(from_bytecode({
        0x1B, 0x57,   // iload_1 pop
        0x27, 0x58,   // dload_1 pop2
        0x28, 0x58,   // dload_2 pop2
        0xB1,
    }));
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    ASSERT_EQ(regenerate_locals_tbl(&m.m), JIT_SUCCESS_RETURN);
    ASSERT_NE(m.m.fptable, nullptr);
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        EXPECT_NE(m.m.fptable[k], k);
        EXPECT_EQ(m.m.fptable[k + 1], m.m.fptable[k] + 1);
        EXPECT_LT(m.m.fptable[k] + 1, m.m.nlocals);
    }
    EXPECT_EQ(m.ca(1, 2)->u.h.idx1, m.m.fptable[1]);
    EXPECT_EQ(m.ca(1, 4)->u.h.idx1, m.m.fptable[2]);
}

TEST_F(StackTab, stacktab_NoAliasesKeepTheTables)
{
    Method m(4, 3, "(F)V", ACC_STATIC);
    m.block(from_bytecode({0x22, 0x45, 0x24, 0x57, 0xB1}));   // fload_0 fstore_2 fload_2 pop return
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    localvarinfo *before = m.btbl(1);
    before[2].fpcount = 7;
    ASSERT_EQ(regenerate_locals_tbl(&m.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(m.m.nlocals, 3);
    ASSERT_NE(m.m.fptable, nullptr);
    EXPECT_EQ(m.m.fptable[2], 2);
    EXPECT_EQ(m.btbl(1), before);
    EXPECT_EQ(before[2].count, 7u);
}

// ---------------------------------------------------------------------------------------
// The driver

TEST_F(StackTab, stacktab_DriverWithAndWithoutOperandStack)
{
    {
        Method m(2, 0, "()V", ACC_STATIC);
        m.block(from_bytecode({0x04, 0x57, 0xB1}));
        m.finish();
        m.m.n_invoke = 99;
        m.m.fop_count_in_a_method = 5;
        ASSERT_EQ(method_regalloc(&m.m), JIT_SUCCESS_RETURN);
        EXPECT_EQ(m.m.nlocals, 1);
        EXPECT_EQ(m.m.n_invoke, 0);
        EXPECT_EQ(m.m.fop_count_in_a_method, 0);
        EXPECT_EQ(dup2copy_calls, 1);
        EXPECT_EQ(m.int_out(1, 0), 0);
    }
    {
        // synchronized instance method without an operand stack, calling nothing
        Method m(0, 2, "()V", ACC_SYNCHRONIZED);
        m.block({{OPC_OTHER, OTHERS_OP_RETURN}});
        m.finish();
        ASSERT_EQ(method_regalloc(&m.m), JIT_SUCCESS_RETURN);
        ASSERT_NE(m.mtbl(), nullptr);
        EXPECT_EQ(m.mtbl()[0].attrib, 0x10000002u);
        EXPECT_EQ(m.bb(0)->BB_const_tbl, nullptr);
        EXPECT_EQ(dup2copy_calls, 2);
    }
    {
        Method m(0, 1, "()V", ACC_STATIC);
        m.block({invoke(OPC_VINVOKE, 1, 0), invoke(OPC_VINVOKE, INVOKE_OP_INTERFACE, 0)});
        m.block({invoke(OPC_VINVOKE, 1, 0)});
        m.finish();
        m.bb(2)->ext_attr |= BBEXT_RARE_PATH;
        ASSERT_EQ(method_regalloc(&m.m), JIT_SUCCESS_RETURN);
        EXPECT_EQ(m.mtbl(), nullptr);
        EXPECT_EQ(m.m.n_invoke, 3);
        EXPECT_EQ(m.m.n_invokeinterf, 1);
        EXPECT_EQ(m.m.n_invoke_nonrare, 2);
        EXPECT_EQ(m.bb(1)->n_invoke, 2u);
    }
}

} // namespace

namespace {

// Whether every path from a block reaches a return without a join (the driver's summary of
// loops and tiles asks it of every block).
TEST_F(StackTab, stacktab_ReturnWithoutMerge)
{
    Method m(4, 2, "(I)I", ACC_STATIC);
    m.block(from_bytecode({0x1A, 0x99, 0, 0}));   // 1: iload_0 ifeq
    m.block(from_bytecode({0x1A, 0xAC}));         // 2: iload_0 ireturn
    m.block(from_bytecode({0x1A, 0x99, 0, 0}));   // 3: iload_0 ifeq
    m.block(from_bytecode({0xA7, 0, 0}));         // 4: goto 6
    m.block(from_bytecode({0x03, 0x57}));         // 5: iconst_0 pop, falls into 6
    m.block(from_bytecode({0x04, 0x57}));         // 6: iconst_1 pop (a join)
    m.block(from_bytecode({0x04, 0xAC}));         // 7: iconst_1 ireturn
    m.finish({{2, 3}, {-1}, {4, 5}, {6}, {6}, {7}, {-1}});
    EXPECT_TRUE(BB_return_without_merge(&m.m, 2, FALSE));
    EXPECT_FALSE(BB_return_without_merge(&m.m, 4, FALSE));   // reaches the join
    EXPECT_FALSE(BB_return_without_merge(&m.m, 3, FALSE));
    EXPECT_FALSE(BB_return_without_merge(&m.m, 1, FALSE));
    EXPECT_TRUE(m.bb(2)->ext_attr & 0x4000);
    EXPECT_FALSE(m.bb(1)->ext_attr & 0x4000);
    EXPECT_TRUE(m.bb(6)->attr & 0x20000000u);   // decided
    EXPECT_FALSE(BB_return_without_merge(&m.m, 6, TRUE));   // remembered: asked as a join first
    m.bb(6)->attr &= ~0x20000000u;
    EXPECT_TRUE(BB_return_without_merge(&m.m, 6, TRUE));
    EXPECT_TRUE(m.bb(7)->ext_attr & 0x4000);

    Method n(4, 2, "(I)I", ACC_STATIC);
    n.block(from_bytecode({0x1A, 0x99, 0, 0}));   // 1: iload_0 ifeq
    n.block(from_bytecode({0x1A, 0xAC}));         // 2: iload_0 ireturn
    n.block(from_bytecode({0x04, 0xAC}));         // 3: iconst_1 ireturn
    n.block(from_bytecode({0x01, 0xBF}));         // 4: aconst_null athrow (a handler)
    n.finish({{2, 3}, {-1}, {-1}, {-1}}, {4});
    EXPECT_TRUE(BB_return_without_merge(&n.m, 1, FALSE));
    EXPECT_FALSE(BB_return_without_merge(&n.m, 4, TRUE));   // throws
}

} // namespace

namespace {

// An inlined body inside a try region, entered with a value on the stack: its handler starts
// with that value below the exception, once.
TEST_F(StackTab, stacktab_InlinedTryRegionExtendsItsHandler)
{
    Method m(4, 2, "()V", ACC_STATIC);
    m.block(from_bytecode({0x08}));         // 1: iconst_5 (the caller's value)
    m.block(from_bytecode({0x03, 0x57}));   // 2: inlined body: iconst_0 pop
    m.block(from_bytecode({0x57, 0x57, 0xB1}));   // 3: handler: pop pop return
    m.finish({{2}, {-1}, {-1}}, {3});
    CFinfoT chunk{};
    chunk._start_offset = 0;
    chunk._end_offset = 0;
    CatchFrameJIT handler{};
    handler.handler_pc = 3;
    m.m.cf_chunk_info = &chunk;
    m.m.n_cf_chunk = 1;
    m.m.exception_handler_table = &handler;
    m.m.n_exception_handler_entry = 1;
    m.bb(2)->cfinfo_idx = 0;
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    BBattrT *h = m.bb(3);
    EXPECT_EQ(h->entry_trace_stack_index, 2);
    EXPECT_EQ(h->entry_int_stack_index, 2);
    EXPECT_EQ(h->entry_trace_stack[0].attrib, LREG_INT_TYPE);
    EXPECT_EQ(h->entry_trace_stack[1].attrib, LREG_REF_TYPE);
    EXPECT_EQ(m.int_in(3, 0), 1);
    EXPECT_EQ(m.int_out(3, 1), -1);
}

// The return of an inlined body goes back to the depths of its stack base and pushes the
// value; a class-hierarchy patch point counts only the int-class words of its arguments.
TEST_F(StackTab, stacktab_InlinedReturnAndPatchPoint)
{
    Method m(6, 1, "()V", ACC_STATIC);
    m.block(from_bytecode({0x08}));                     // 1: iconst_5
    m.block({producer('F'), producer('I'), {OPC_GOTO, 2, 2},   // 2: stack base: fconst iconst, return int
             producer('F'), {0x9B, 0, 0x2000, 0, 0, 0, 3}});    // then a patch point over 3 words
    m.finish();
    ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
    EXPECT_EQ(m.int_in(2, 2), 1);
    EXPECT_EQ(m.int_out(2, 2), 1);    // back to depth 1, then the int
    EXPECT_EQ(m.fp_out(2, 2), -1);
    EXPECT_EQ(m.ca(2, 4)->e.ext_attr, 2u);   // int, int, float: two int words
}

} // namespace
