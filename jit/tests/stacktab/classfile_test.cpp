// Stack tracing of the code of javac-compiled and assembled methods (straight-line, read from
// their class files): shuffle kind words in order, stack depths and the returned value's register.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "stacktab_fixture.h"

namespace {

class ClassFiles : public ::testing::Test {
protected:
    void SetUp() override { stacktab_environment_up(); }
    void TearDown() override { stacktab_environment_down(); }
};

struct Code {
    bool found = false;
    int max_stack = 0, max_locals = 0;
    std::vector<uint8_t> bytes;
};

// The Code attribute of method `name` with descriptor `desc` in a class file.
Code read_code(const std::string &path, const std::string &name, const std::string &desc)
{
    Code out;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return out;
    std::vector<uint8_t> b;
    int c;
    while ((c = fgetc(f)) != EOF)
        b.push_back((uint8_t)c);
    fclose(f);
    size_t p = 8;
    auto u1 = [&]() { return p < b.size() ? b[p++] : 0; };
    auto u2 = [&]() { int v = u1() << 8; return v | u1(); };
    auto u4 = [&]() { uint32_t v = (uint32_t)u2() << 16; return v | (uint32_t)u2(); };
    int ncp = u2();
    std::vector<std::string> utf8((size_t)ncp);
    for (int i = 1; i < ncp; i++) {
        int tag = u1();
        switch (tag) {
        case 1: {
            int len = u2();
            utf8[(size_t)i].assign(reinterpret_cast<const char *>(&b[p]), (size_t)len);
            p += (size_t)len;
            break;
        }
        case 3: case 4: case 9: case 10: case 11: case 12: case 17: case 18: p += 4; break;
        case 5: case 6: p += 8; i++; break;
        case 7: case 8: case 16: case 19: case 20: p += 2; break;
        case 15: p += 3; break;
        default: return out;
        }
    }
    p += 6;   // access, this, super
    p += 2 * (size_t)u2();
    for (int fields = u2(); fields > 0; fields--) {
        p += 6;
        for (int a = u2(); a > 0; a--) {
            p += 2;
            p += u4();
        }
    }
    for (int methods = u2(); methods > 0; methods--) {
        p += 2;
        std::string mname = utf8[(size_t)u2()], mdesc = utf8[(size_t)u2()];
        for (int a = u2(); a > 0; a--) {
            std::string aname = utf8[(size_t)u2()];
            uint32_t len = u4();
            size_t next = p + len;
            if (aname == "Code" && mname == name && mdesc == desc) {
                out.max_stack = u2();
                out.max_locals = u2();
                uint32_t n = u4();
                out.bytes.assign(b.begin() + (long)p, b.begin() + (long)p + n);
                out.found = true;
            }
            p = next;
        }
    }
    return out;
}

struct Row {
    const char *cls;      // javac/st/Shuffles.class or jasmin/st/StAsm.class
    const char *name;
    const char *desc;
    std::vector<uint32_t> words;   // kind words of the shuffles, in order
    int max_int, max_fp;           // greatest int and fp stack depths of the block
    char ret;                      // type of the returned value
};

TEST_F(ClassFiles, stacktab_ShufflesOfCompiledAndAssembledMethods)
{
    const Row rows[] = {
        {"javac/st/Shuffles.class", "postInc", "([II)I", {0x00510002, 0x51010003}, 5, 0, 'I'},
        {"javac/st/Shuffles.class", "storeLong", "([JIJ)J", {0x51330004}, 6, 0, 'J'},
        {"javac/st/Shuffles.class", "chain", "([DD)D", {0x51440102, 0x51440102}, 4, 2, 'D'},
        {"javac/st/Shuffles.class", "addInPlace", "([FF)F", {0x00510002, 0x51020102}, 4, 2, 'F'},
        {"jasmin/st/StAsm.class", "dupX1FloatOverInt", "(IF)F", {0x01020101, 0x00120000}, 1, 3, 'F'},
        {"jasmin/st/StAsm.class", "dupX2RefOverLong", "(Ljava/lang/Object;J)J", {0x33050003, 0x05330003}, 5, 0, 'J'},
        {"jasmin/st/StAsm.class", "dup2X2LongOverDouble", "(DIJ)D", {0x44330102, 0x33440102}, 4, 2, 'D'},
        {"jasmin/st/StAsm.class", "dup2X2Ints", "(IIII)I", {0x11110004}, 6, 0, 'I'},
        {"jasmin/st/StAsm.class", "dup2X2LongOverInts", "(IIJ)J", {0x11330004}, 6, 0, 'J'},
        {"jasmin/st/StAsm.class", "dup2X2PairOverLong", "(JFI)I", {0x33210103}, 5, 3, 'I'},
        {"jasmin/st/StAsm.class", "dup2RefFloat", "(Ljava/lang/Object;F)F", {0x00520101, 0x00250000}, 2, 2, 'F'},
        {"jasmin/st/StAsm.class", "pop2Double", "(D)D", {0x00440100}, 0, 2, 'D'},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Code code = read_code(std::string(STACKTAB_CLASSES) + "/" + r.cls, r.name, r.desc);
        ASSERT_TRUE(code.found);
        std::vector<Ins> ins = from_bytecode(code.bytes);
        Method m(code.max_stack, code.max_locals, r.desc, ACC_STATIC, "st/T");
        m.block(ins);
        m.finish();
        ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);
        std::vector<uint32_t> words;
        for (size_t i = 0; i < ins.size(); i++)
            if (ins[i].opc >= OPC_DUP && ins[i].opc <= OPC_SWAP)
                words.push_back((uint32_t)m.ca(1, (int)i)->e.ext_attr);
        EXPECT_EQ(words, r.words);
        EXPECT_EQ(m.bb(1)->max_int_stack_index, r.max_int);
        EXPECT_EQ(m.bb(1)->max_fp_stack_index, r.max_fp);
        EXPECT_EQ(m.bb(1)->min_trace_stack_index, 0);
        // the returned value is the only entry, in register 0 of its file
        int last = (int)ins.size() - 1;
        bool fp = r.ret == 'F' || r.ret == 'D';
        EXPECT_EQ(m.int_out(1, last), fp ? -1 : r.ret == 'J' ? 1 : 0);
        EXPECT_EQ(m.fp_out(1, last), fp ? 0 : -1);

        // the whole step, handing the traced method to the shuffle lowering
        Method whole(code.max_stack, code.max_locals, r.desc, ACC_STATIC, "st/T");
        whole.block(ins);
        whole.finish();
        dup2copy_real = true;
        EXPECT_EQ(method_regalloc(&whole.m), JIT_SUCCESS_RETURN);
        dup2copy_real = false;
        int shuffles_left = 0;
        for (uint32_t i = 0; i < whole.bb(1)->n_code; i++) {
            uint32_t opc = Get_OPC(whole.ca(1, (int)i));
            shuffles_left += opc >= OPC_DUP && opc <= OPC_SWAP;
        }
        EXPECT_EQ(shuffles_left, 0);   // every shuffle was lowered from its kind word
    }
}

} // namespace
