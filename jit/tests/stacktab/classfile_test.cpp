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
        ClassFileCode code = read_code(std::string(STACKTAB_CLASSES) + "/" + r.cls, r.name, r.desc);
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
