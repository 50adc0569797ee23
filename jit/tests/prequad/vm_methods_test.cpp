// javac-compiled methods loaded by the host virtual machine, through the front end and the
// stack-register allocation, whose last step is the prequad lowering: no shuffle is left, the
// entry receives the arguments, and checks, splits and moves stand where the methods need them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "vm_host.h"
#include "jit_frontend.h"
#include "jit_prequad.h"
#include "jit_quad.h"
#include "jit_stack.h"
#include "vm.h"

namespace {


struct prequad_vm : VmHostTest<prequad_vm> {
    static constexpr const char *classpath = PREQUAD_CLASSPATH;
    static constexpr bool inlining_settings = false;
    static constexpr bool with_frame = false;
    static MethodBlock *method(const char *cname, const char *name) { return vm_host_method(cname, name); }
};

// Opcodes of the lowered blocks, in block order, "|" between blocks.
std::vector<unsigned> lowered(MinfoT *m)
{
    std::vector<unsigned> ops;
    for (int32_t b = 1; b <= m->n_bb - 2; b++) {
        BBattrT *bb = m->bb_table[b];
        if (b > 1)
            ops.push_back(1000);
        for (uint32_t i = 0; i < bb->n_code; i++)
            ops.push_back(bb->ca_table[i]->attr & 0xFF);
    }
    return ops;
}

bool contains(const std::vector<unsigned> &ops, const std::vector<unsigned> &seq)
{
    return std::search(ops.begin(), ops.end(), seq.begin(), seq.end()) != ops.end();
}

TEST_F(prequad_vm, MethodsThroughTheFrontEndAndTheStackRegisters)
{
    struct Case {
        const char *name;
        std::vector<std::vector<unsigned>> runs;   // record sequences that must appear
    } cases[] = {
        // h.x++: the front end loads the object twice for the dup; the old value goes under the
        // object (a long over a reference), and each field access has its null check
        {"incField",
         {{OPC_AARGRECV, OPC_ALOAD, OPC_ALOAD, OPC_NULLCHECK, OPC_LGETFIELD, OPC_LMOVE, OPC_AMOVE, OPC_LMOVE,
           OPC_LCONST, OPC_LOP2, OPC_NULLCHECK, OPC_LPUTFIELD, OPC_LRETURN}}},
        {"incStatic", {{OPC_LGETSTATIC, OPC_LMOVE, OPC_LCONST}}},
        // a[i] += v: the array and index duplicated, the result put under them (a long over two words)
        {"arrayAdd",
         {{OPC_AARGRECV, OPC_IARGRECV, OPC_LARGRECV},
          {OPC_AMOVE, OPC_IMOVE, OPC_NULLCHECK, OPC_SIZELOAD, OPC_SIZECHECK, OPC_LALOAD}}},
        {"scale", {{OPC_DALOAD}, {OPC_DASTORE}}},
        {"divide", {{OPC_IDIVREM, OPC_IDIVREM_QUOTIENT}, {OPC_IDIVREM, OPC_IDIVREM_REMAINDER}}},
        {"nested", {{OPC_NEW}}},
        {"small", {{OPC_ICONST, OPC_NEWARRAY, OPC_IASTORE, OPC_IASTORE, OPC_IASTORE}}},
        {"locked", {{OPC_IARGRECV, OPC_SYNCENTER}, {OPC_SYNCEXIT, OPC_IRETURN}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        MethodBlock *mb = method("pq/Heavy", k.name);
        ASSERT_NE(mb, nullptr);
        VmHostCompilation c(mb, true, OPTLEVEL_normal_optimization);
        MinfoT &minfo = c.minfo;
        minfo.n_syncpairs = (mb->member.access & ACC_SYNCHRONIZED) ? 1 : 0;
        jit_preresolve_call_graph(mb, &c.unresolved, &c.crinfo, vm::main_ee);
        ASSERT_EQ(JITTraverseByteCode(&minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        auto block_sum = [&] {
            int n = 0;
            for (int32_t b = 1; b <= minfo.n_bb - 2; b++)
                n += (int)minfo.bb_table[b]->n_code;
            return n;
        };
        int n_code_before = minfo.n_code, sum_before = block_sum();
        ASSERT_EQ(method_regalloc(&minfo), 0);
        std::vector<unsigned> ops = lowered(&minfo);
        for (unsigned op : ops)
            EXPECT_FALSE(op >= OPC_DUP && op <= OPC_SWAP) << "a shuffle is left: " << op;
        for (const auto &run : k.runs)
            EXPECT_TRUE(contains(ops, run)) << ::testing::PrintToString(ops);
        if (getenv("PREQUAD_SHOW"))
            printf("%s %s\n", k.name, ::testing::PrintToString(ops).c_str());
        // quadruple generation takes the lowered form (the stack-register summary first)
        int16_t max_int = 0, max_fp = 0;
        for (int32_t b = 1; b <= minfo.n_bb - 2; b++) {
            max_int = std::max(max_int, minfo.bb_table[b]->max_int_stack_index);
            max_fp = std::max(max_fp, minfo.bb_table[b]->max_fp_stack_index);
        }
        minfo.max_int_stack = (uint16_t)max_int;
        minfo.max_fp_stack = (uint16_t)max_fp;
        EXPECT_EQ(generate_quadruple(&minfo), JIT_SUCCESS_RETURN);
        EXPECT_NE(minfo.method_attrib & MATTR_QUADRUPLE, 0u);
        // the IR checks of the quadruple form (they stop the program on an inconsistency)
        jit_verify_ncode(&minfo);
        for (int32_t b = 1; b <= minfo.n_bb - 2; b++)
            jit_verify_codeattr(&minfo, minfo.bb_table[b]);
        // the method's count grows with its blocks
        EXPECT_EQ(minfo.n_code - n_code_before, block_sum() - sum_before);
        EXPECT_GE(minfo.maxstack, minfo.bb_table[1]->max_int_stack_index);
    }
}

}  // namespace
