// The stack-register step on methods that the front end builds from javac-compiled classes
// loaded by the host virtual machine: the real front end, then method_regalloc with the real
// shuffle lowering, then quadruple generation.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "vm_host.h"
#include "jit_frontend.h"
#include "jit_quad.h"
#include "jit_stack.h"
#include "vm.h"

namespace {


struct StackE2E : VmHostTest<StackE2E> {
    static constexpr const char *classpath = STACKTAB_CLASSPATH;

    static MethodBlock *method(const char *cls, const char *name) { return vm_host_method(cls, name); }

    // A compilation's records around mb, as the compile loop and set-up leave them.
    struct Compilation : VmHostCompilation {
        explicit Compilation(MethodBlock *mb) : VmHostCompilation(mb, true, OPTLEVEL_quick_optimization) {}
    };
};

// What the driver does between the stack-register step and the quadruple optimizer: the
// method's greatest int and fp stack depths.
void stack_summary(MinfoT *m)
{
    int16_t mi = 0, mf = 0;
    for (int32_t b = 1; b < m->n_bb - 1; b++) {
        BBattrT *bb = m->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        mi = bb->max_int_stack_index > mi ? bb->max_int_stack_index : mi;
        mf = bb->max_fp_stack_index > mf ? bb->max_fp_stack_index : mf;
    }
    m->max_int_stack = (uint16_t)mi;
    m->max_fp_stack = (uint16_t)mf;
}

// The block whose first instruction starts at bytecode position pc.
BBattrT *block_at(MinfoT *m, int32_t pc)
{
    for (int32_t b = 1; b < m->n_bb - 1; b++) {
        BBattrT *bb = m->bb_table[b];
        if (bb->n_code > 0 && bb->ca_table[0]->q.uraquad.u1.s1.data19.pc == pc)
            return bb;
    }
    return nullptr;
}

TEST_F(StackE2E, stacktab_FrontEndStackRegistersLoweringAndQuadruples)
{
    struct { const char *cls, *name; } rows[] = {
        {"st/Flow", "loop"}, {"st/Flow", "distance"}, {"st/Flow", "first"}, {"st/Flow", "mixed"},
        {"st/Flow", "sum"}, {"st/Shuffles", "postInc"}, {"st/Shuffles", "storeLong"},
        {"st/Shuffles", "chain"}, {"st/Shuffles", "addInPlace"},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.name);
        MethodBlock *mb = method(r.cls, r.name);
        ASSERT_NE(mb, nullptr);
        Compilation c(mb);
        ASSERT_EQ(JITTraverseByteCode(&c.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        ASSERT_EQ(method_regalloc(&c.minfo), JIT_SUCCESS_RETURN);
        EXPECT_GE(c.minfo.nlocals, mb->nlocals);
        ASSERT_NE(c.minfo.bb_table[0]->BB_locals_tbl, nullptr);
        stack_summary(&c.minfo);
        ASSERT_EQ(generate_quadruple(&c.minfo), JIT_SUCCESS_RETURN);
    }
}

// The operand-stack words become locals of the quadruple form, and the code generator reads
// and marks the method-wide table entry of every local: the table covers them all, each entry
// naming its local, and the method's own entries keep what the tracing found.
TEST_F(StackE2E, stacktab_MethodLocalTableCoversTheLocalsOfTheQuadrupleForm)
{
    MethodBlock *mb = method("st/Flow", "deep");
    ASSERT_NE(mb, nullptr);
    Compilation c(mb);
    ASSERT_EQ(JITTraverseByteCode(&c.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
    ASSERT_EQ(method_regalloc(&c.minfo), JIT_SUCCESS_RETURN);
    stack_summary(&c.minfo);
    ASSERT_GE(c.minfo.max_int_stack, 10);
    ASSERT_EQ(generate_quadruple(&c.minfo), JIT_SUCCESS_RETURN);
    // Ten and more stack words behind one local: far past twice the method's own locals.
    ASSERT_GE(c.minfo.nlocals, 11);
    localvarinfo *mt = c.minfo.bb_table[0]->BB_locals_tbl;
    ASSERT_NE(mt, nullptr);
    EXPECT_TRUE(mt[0].attrib & LVAR_READ);
    for (uint32_t k = 0; k < c.minfo.nlocals; k++) {
        EXPECT_EQ(mt[k].index, k) << "entry " << k;
        if (k > 0) {
            EXPECT_EQ(mt[k].attrib, 0u) << "entry " << k;
        }
    }
}

TEST_F(StackE2E, stacktab_JoinsAndHandlersOfCompiledMethods)
{
    {
        // distance: a ? : join receives the value on the int stack
        MethodBlock *mb = method("st/Flow", "distance");
        ASSERT_NE(mb, nullptr);
        Compilation c(mb);
        ASSERT_EQ(JITTraverseByteCode(&c.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        ASSERT_EQ(method_regalloc(&c.minfo), JIT_SUCCESS_RETURN);
        // iload_0 iload_1 if_icmple L; iload_0 iload_1 isub goto R; L: iload_1 iload_0 isub; R: ireturn
        BBattrT *join = block_at(&c.minfo, 14);
        ASSERT_NE(join, nullptr);
        EXPECT_EQ(join->entry_trace_stack_index, 1);
        EXPECT_EQ(join->entry_int_stack_index, 1);
        EXPECT_GE(join->n_bwd_entry, 2);
        localvarinfo *mt = c.minfo.bb_table[0]->BB_locals_tbl;
        EXPECT_TRUE(mt[0].attrib & LVAR_READ);
        EXPECT_TRUE(mt[0].attrib & LVAR_NONBOOLEAN);
    }
    {
        // first: the handler of the try block starts with the caught exception
        MethodBlock *mb = method("st/Flow", "first");
        ASSERT_NE(mb, nullptr);
        Compilation c(mb);
        ASSERT_EQ(JITTraverseByteCode(&c.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        ASSERT_EQ(method_regalloc(&c.minfo), JIT_SUCCESS_RETURN);
        BBattrT *b0 = c.minfo.bb_table[0];
        ASSERT_GE(b0->n_fwd_entry, 2);
        int32_t h = b0->fwd_entry[1] < 0 ? -b0->fwd_entry[1] : b0->fwd_entry[1];
        BBattrT *hb = c.minfo.bb_table[h];
        EXPECT_EQ(hb->entry_trace_stack_index, 1);
        EXPECT_EQ(hb->entry_int_stack_index, 1);
        EXPECT_EQ(hb->entry_trace_stack[0].attrib, LREG_REF_TYPE);
    }
    {
        // mixed: an int and a float local, one double-free fp stack
        MethodBlock *mb = method("st/Flow", "mixed");
        ASSERT_NE(mb, nullptr);
        Compilation c(mb);
        ASSERT_EQ(JITTraverseByteCode(&c.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        ASSERT_EQ(method_regalloc(&c.minfo), JIT_SUCCESS_RETURN);
        ASSERT_NE(c.minfo.double_vector, nullptr);
        for (int k = 0; k < c.minfo.maxstack; k++)
            EXPECT_EQ(c.minfo.double_vector[k], 0) << k;
        ASSERT_NE(c.minfo.fptable, nullptr);
        EXPECT_EQ(c.minfo.fptable[1], 1);   // the float parameter keeps its number
    }
}

// ---- the driver around the stack-register step: entry depths of the blocks ----

struct Depths {
    int16_t i, f;
    bool operator==(const Depths &o) const { return i == o.i && f == o.f; }
};
std::ostream &operator<<(std::ostream &os, const Depths &d) { return os << d.i << "/" << d.f; }

std::vector<Depths> traced, summarized;
MinfoT *summarized_minfo;

std::vector<Depths> entry_depths(MinfoT *m)
{
    std::vector<Depths> v;
    for (int32_t b = 0; b < m->n_bb; b++)
        v.push_back({m->bb_table[b]->entry_int_stack_index, m->bb_table[b]->entry_fp_stack_index});
    return v;
}

// The stack-register step as the pipeline runs it, remembering the depths the trace gave.
int regalloc_and_remember(MinfoT *m, ExecEnv *)
{
    int r = method_regalloc(m);
    traced = entry_depths(m);
    return r;
}

// Stands for the quadruple optimizer: it looks at what the driver's summary left and ends
// the attempt.
int look_after_summary(MinfoT *m, ExecEnv *)
{
    summarized = entry_depths(m);
    summarized_minfo = m;
    struct { int32_t pc; Depths want; } joins[] = {
        {5, {0, 1}}, {9, {0, 1}}, {10, {0, 2}}, {21, {1, 0}}, {25, {1, 0}}, {26, {2, 0}},
    };
    for (auto &j : joins) {
        BBattrT *bb = block_at(m, j.pc);
        if (bb == nullptr) {
            ADD_FAILURE() << "no block at " << j.pc;
            continue;
        }
        EXPECT_EQ((Depths{bb->entry_int_stack_index, bb->entry_fp_stack_index}), j.want) << "pc " << j.pc;
    }
    BBattrT *b0 = m->bb_table[0];
    BBattrT *entry = m->bb_table[b0->fwd_entry[0]];
    // the method's entry block starts with the argument receipts: this, k, d, l, o
    EXPECT_EQ(entry->ca_table[0]->attr & 0xFF, (uint32_t)OPC_APARAM);
    EXPECT_EQ((Depths{entry->entry_int_stack_index, entry->entry_fp_stack_index}), (Depths{0, 0}));
    EXPECT_GE(b0->n_fwd_entry, 2);
    if (b0->n_fwd_entry >= 2) {
        // the handler starts with the caught exception on the int stack
        BBattrT *hb = m->bb_table[b0->fwd_entry[1] < 0 ? -b0->fwd_entry[1] : b0->fwd_entry[1]];
        EXPECT_EQ(hb->ca_table[0]->attr & 0xFF, (uint32_t)OPC_OBJECTLINK);
        EXPECT_EQ((Depths{hb->entry_int_stack_index, hb->entry_fp_stack_index}), (Depths{1, 0}));
    }
    EXPECT_EQ(m->max_int_stack, 3);   // an int under the long of (int) l
    EXPECT_EQ(m->max_fp_stack, 2);
    // the summary agrees with the depths the trace recorded for every reached block
    EXPECT_EQ(traced.size(), summarized.size());
    for (int32_t b = 1; b + 1 < m->n_bb && b < (int32_t)traced.size(); b++) {
        BBattrT *bb = m->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        EXPECT_EQ(summarized[b], traced[b]) << "block " << b;
    }
    return 1;
}

int pass_stage(MinfoT *, ExecEnv *) { return 0; }

TEST_F(StackE2E, stacktab_DriverEntryDepthsOfAMethodWithArgumentsAndAHandler)
{
    MethodBlock *mb = method("st/Flow", "entry");
    ASSERT_NE(mb, nullptr);
    Compilation c(mb);
    jit_stage_fn bc = jit_set_stage(JIT_STAGE_BYTECODE_OPT, pass_stage);
    jit_stage_fn sr = jit_set_stage(JIT_STAGE_STACK_REGALLOC, regalloc_and_remember);
    jit_stage_fn qo = jit_set_stage(JIT_STAGE_QUAD_OPT, look_after_summary);
    traced.clear();
    summarized.clear();
    summarized_minfo = nullptr;
    jmp_buf env;
    rec.p_env = &env;
    MinfoT *m = &c.minfo;
    intfast_t level = 2;
    volatile JIT_Result_type r = JIT_SUCCESS_RETURN;
    if (setjmp(env) == 0)
        r = JITGenNativeCode(mb, &m, &level, 0);
    else
        ADD_FAILURE() << "the attempt left through the exit point";
    rec.p_env = nullptr;
    jit_set_stage(JIT_STAGE_BYTECODE_OPT, bc);
    jit_set_stage(JIT_STAGE_STACK_REGALLOC, sr);
    jit_set_stage(JIT_STAGE_QUAD_OPT, qo);
    EXPECT_EQ(r, JIT_FAIL_RETURN);   // the stand-in optimizer ends it
    EXPECT_EQ(summarized_minfo, m);   // the summary was looked at
}

} // namespace
