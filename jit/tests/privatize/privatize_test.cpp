// Field caching at method entry and field privatization: the hash key and the renumbering of new
// locals worked by hand, the sort order of the field table, and both passes on methods that the
// real front end builds from javac-compiled classes (pv/Fields), with loops built by the loop
// pass. Expected shapes come from the sources: which fields are read where, and which are stored.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_dataflow.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_options.h"
#include "jit_privatize.h"
#include "jit_quad.h"
#include "vm.h"
#include "vm_host.h"

namespace {

// ---------------------------------------------------------------------------------------
// Worked examples

TEST(PrivatizeKeys, HashKeyOfAnInstanceAndAStaticField)
{
    FieldBlock fb{};
    char name[] = "count", sig[] = "I";
    fb.name = name;
    fb.signature = sig;
    fb.offset = 12;
    // 'c'-'A' = 34, 'o'-'A' = 46, 'I'-'A' = 8, '\0'-'A' = 191 as a byte, 12 >> 2 = 3:
    // 0x88000000 ^ 0x02E00000 ^ 0x00020000 ^ 0x0000BF00 ^ 3.
    EXPECT_EQ(GETHASHKEY(&fb, 1, 0), 0x8AE2BF03u);
    // The same field reached through another local has the same key (the alias test).
    EXPECT_EQ(GETHASHKEY(&fb, 4, 7), 0x8AE2BF03u);
    // A static takes the field block's address instead of the offset.
    const uint32_t addr = (uint32_t)(uintptr_t)&fb;
    EXPECT_EQ(GETHASHKEY(&fb, STATIC_OBJREF, 0), 0x8AE2BF00u ^ (addr >> 2));
    // Names of one character: the second character is the terminator.
    char x[] = "x", arr[] = "[I";
    fb.name = x;
    fb.signature = arr;
    fb.offset = 0;
    // 'x'-'A' = 55, 191, '['-'A' = 26, 'I'-'A' = 8.
    EXPECT_EQ(GETHASHKEY(&fb, 0, 0), (55u << 26) ^ (191u << 20) ^ (26u << 14) ^ (8u << 8));
}

TEST(PrivatizeKeys, NewLocalsFollowTheMethodsOwnAndEarlierOnesMoveUp)
{
    // 5 own locals, 2 added by an earlier pass (5, 6); new locals for a one-word field (7) and a
    // two-word field (8, 9): the new ones become 5, 6 and 7, the earlier ones 8 and 9.
    const int O = 5, N = 7, A = 3;
    const int before[] = {0, 4, 5, 6, 7, 8, 9};
    const int after[] = {0, 4, 8, 9, 5, 6, 7};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(shift_privatized_local(before[k], O, N, A), after[k]) << before[k];
}

TEST(PrivatizeKeys, TableOrderIsEvalDescendingThenObject)
{
    FIELDTABLE t[5] = {};
    const int evals[5] = {2, 10005, INT32_MIN, 2, 2};
    const int16_t objrefs[5] = {3, 1, 2, STATIC_OBJREF, 1};
    for (int k = 0; k < 5; k++) {
        t[k].eval = evals[k];
        t[k].objref = objrefs[k];
    }
    qsort(t, 5, sizeof(FIELDTABLE), comp_field);
    const int want_eval[5] = {10005, 2, 2, 2, INT32_MIN};
    const int16_t want_obj[5] = {1, STATIC_OBJREF, 1, 3, 2};
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(t[k].eval, want_eval[k]) << k;
        EXPECT_EQ(t[k].objref, want_obj[k]) << k;
    }
}

// ---------------------------------------------------------------------------------------
// On real methods

struct PrivatizeTest : VmHostTest<PrivatizeTest> {
    static constexpr const char *classpath = PRIVATIZE_CLASSPATH;
    static void after_boot()
    {
        jit_quadruple_initialize();
        ClassClass *cb = vm_host_class("pv/Fields");
        ASSERT_NE(cb, nullptr);
        for (unsigned i = 1; i < cb->constantpool_count; i++) {
            int tag = CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, i);
            if (tag == CONSTANT_Long || tag == CONSTANT_Double) {
                i++;
                continue;
            }
            if ((tag == CONSTANT_Class || tag == CONSTANT_Fieldref) &&
                !CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, i) &&
                !vm_host_resolve(cb, i, vm::main_ee, 0, FALSE))
                vm::exception_clear(vm::main_ee);
        }
    }
};

enum Pass : unsigned { CACHING = 1, PRIVATIZATION = 2 };

struct Compiled {
    MinfoT minfo{};
    MIuresT unresolved{};
    CRinfoT crinfo{};
    int exit_value = 0;
    bool_t result = TRUE;
    uint16_t nlocals_before = 0;

    Compiled(MethodBlock *mb, unsigned pass)
    {
        mb->xe.jit_data.CompiledCodeFlags = 0;
        jit_options_discard();
        initialize_method_unresolved_info(&unresolved);
        minfo.unresolved_info = &unresolved;
        crinfo._mb = mb;
        crinfo._opt_level = OPTLEVEL_quick_optimization;
        minfo._crinfo = &crinfo;
        jit_preresolve_call_graph(mb, &unresolved, &crinfo, vm::main_ee);
        void *cc = nullptr;
        jit_code_mem_alloc(&cc, &minfo.m_block_list, sizeof(committed_code));
        MinfoT *mip = &minfo;
        EXPECT_EQ(gencode_driver_setup(&mip, mb, nullptr, vm::main_ee), 0);
        minfo.dfa_attr = static_cast<DFA_ATTR_TYPE *>(jit_wmem_alloc(TRUE, minfo.wsid_dataflow, sizeof(DFA_ATTR_TYPE)));
        memset(minfo.dfa_attr, 0, sizeof(DFA_ATTR_TYPE));
        minfo.method_attrib |= MATTR_SKIP_OPT;
        EXPECT_EQ(JITTraverseByteCode(&minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        jit_ee_tmp_ext_t *rec = jit_tmp_ext(vm::main_ee);
        jmp_buf env;
        rec->p_env = &env;
        volatile int v = setjmp(env);
        if (v == 0) {
            EXPECT_EQ(construct_loops(&minfo), 0u);
            nlocals_before = minfo.nlocals;
            if (pass == CACHING) {
                bool_t regen = FALSE;
                result = do_field_privatization(&minfo, &regen);
                if (regen)
                    generate_dfs_list(&minfo);
            } else {
                DFA_ATTR_TYPE *dfa = minfo.dfa_attr;
                dfa->dfa_attr |= DFA_NULLCHECK | DFA_PRIVATIZE;
                dfa->old_nlocals = minfo.nlocals;
                minfo.method_attrib &= ~MATTR_NO_NULLCHECKED;
                EXPECT_EQ(dataflow_nullcheck(&minfo, dfa), 0);
                EXPECT_EQ(dataflow_privatize(&minfo, dfa), 0);
                if (dfa->dfa_attr & DFA_REMOVE_NOP)
                    remove_nop(&minfo);
            }
        }
        exit_value = v;
        rec->p_env = nullptr;
    }
    ~Compiled()
    {
        jit_wmem_free_all();
        jit_options_discard();
    }

    struct At {
        int b;
        CattrT ca;
    };
    std::vector<At> code() const
    {
        std::vector<At> all;
        for (int32_t b = 1; b < minfo.n_bb - 1; b++) {
            BBattrT *bb = minfo.bb_table[b];
            if (Is_unreach_bbattr(bb))
                continue;
            for (uint32_t i = 0; i < bb->n_code; i++)
                all.push_back({b, bb->ca_table[i]});
        }
        return all;
    }
    // Field instructions naming the field, by opcode.
    std::vector<At> field_ops(unsigned opc, const char *field) const
    {
        std::vector<At> found;
        for (const At &a : code()) {
            if (Get_OPC(a.ca) != opc)
                continue;
            const bool st = opc >= OPC_IGETSTATIC && opc <= OPC_APUTSTATIC;
            const unsigned cp = st ? a.ca->u.h.idx1 : (unsigned)(a.ca->e.ext_attr & 0xFFFF);
            FieldBlock *fb = cp == 0 ? a.ca->u2.fb : resolved_field_of(minfo.bb_table[a.b]->mb, cp);
            if (fb != nullptr && strcmp(fb->name, field) == 0)
                found.push_back(a);
        }
        return found;
    }
    std::vector<At> local_ops(unsigned opc, int local) const
    {
        std::vector<At> found;
        for (const At &a : code())
            if (Get_OPC(a.ca) == opc && a.ca->u.h.idx1 == local)
                found.push_back(a);
        return found;
    }
    bool in_loop(int b) const { return Is_inloop_bbattr(minfo.bb_table[b]); }
};

MethodBlock *method(const char *name) { return vm_host_method("pv/Fields", name); }

struct CachingCase {
    const char *method;
    const char *field;
    unsigned read_opc;
    bool cached;
};

// A field of `this` is cached when read three times, or once in a loop, and never stored; a
// volatile field never; a method taking a monitor keeps its reads.
TEST_F(PrivatizeTest, CachingChoosesReadOnlyFieldsReadThriceOrInALoop)
{
    const CachingCase rows[] = {
        {"readThrice", "a", OPC_IGETFIELD, true},
        {"readTwice", "a", OPC_IGETFIELD, false},
        {"readTwice", "b", OPC_IGETFIELD, false},
        {"readInLoop", "c", OPC_IGETFIELD, true},
        {"storedSomewhere", "stored", OPC_IGETFIELD, false},
        {"volatileRead", "v", OPC_IGETFIELD, false},
        {"underLock", "a", OPC_IGETFIELD, false},
    };
    for (const CachingCase &r : rows) {
        SCOPED_TRACE(std::string(r.method) + "." + r.field);
        Compiled c(method(r.method), CACHING);
        ASSERT_EQ(c.exit_value, 0);
        ASSERT_TRUE(c.result);
        ASSERT_GT(c.minfo.n_loops, 0);
        auto reads = c.field_ops(r.read_opc, r.field);
        if (!r.cached) {
            EXPECT_EQ(c.minfo.nlocals, c.nlocals_before);
            EXPECT_FALSE(reads.empty());
            continue;
        }
        // One read left, in the block the pseudo entry now leads to; it goes into a new local,
        // and the loop reads that local.
        ASSERT_EQ(reads.size(), 1u);
        const int cache = c.minfo.bb_table[0]->fwd_entry[0];
        EXPECT_EQ(reads[0].b, cache);
        EXPECT_FALSE(c.in_loop(cache));
        BBattrT *cb = c.minfo.bb_table[cache];
        int local = -1;
        for (uint32_t i = 0; i + 1 < cb->n_code; i++)
            if (cb->ca_table[i] == reads[0].ca && Get_OPC(cb->ca_table[i + 1]) == OPC_ISTORE)
                local = cb->ca_table[i + 1]->u.h.idx1;
        ASSERT_GE(local, c.nlocals_before);
        EXPECT_LT(local, c.minfo.nlocals);
        EXPECT_FALSE(c.local_ops(OPC_ILOAD, local).empty());
    }
}

// A static read in a loop is cached once its class is initialised; before, the read stays where
// the program makes it, so that the initializer runs at the program's own time.
TEST_F(PrivatizeTest, CachingTakesAStaticOnlyOfAnInitialisedClass)
{
    ClassClass *cb = vm_host_class("pv/Fields");
    ASSERT_FALSE(class_initialized(cb));
    {
        Compiled c(method("readInLoop"), CACHING);
        ASSERT_EQ(c.exit_value, 0);
        auto reads = c.field_ops(OPC_IGETSTATIC, "s");
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_TRUE(c.in_loop(reads[0].b));
        EXPECT_EQ(c.field_ops(OPC_IGETFIELD, "c").size(), 1u);   // c is cached all the same
        EXPECT_EQ(c.minfo.nlocals, c.nlocals_before + 1);
    }
    EXPECT_EQ(vm_host_run_static(method("touch"), 5), 5);
    ASSERT_TRUE(class_initialized(cb));
    Compiled c(method("readInLoop"), CACHING);
    ASSERT_EQ(c.exit_value, 0);
    auto reads = c.field_ops(OPC_IGETSTATIC, "s");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_FALSE(c.in_loop(reads[0].b));
    EXPECT_EQ(reads[0].b, c.minfo.bb_table[0]->fwd_entry[0]);
    EXPECT_EQ(c.minfo.nlocals, c.nlocals_before + 2);
}

// A long field takes two slots; the next cache local follows both.
TEST_F(PrivatizeTest, CachingGivesALongFieldTwoSlots)
{
    Compiled c(method("wideAndNarrow"), CACHING);
    ASSERT_EQ(c.exit_value, 0);
    EXPECT_EQ(c.minfo.nlocals, c.nlocals_before + 3);
    auto lstores = c.code();
    int wide = -1, narrow = -1;
    const int cache = c.minfo.bb_table[0]->fwd_entry[0];
    for (const auto &a : lstores) {
        if (a.b != cache)
            continue;
        if (Get_OPC(a.ca) == OPC_LSTORE)
            wide = a.ca->u.h.idx1;
        if (Get_OPC(a.ca) == OPC_ISTORE)
            narrow = a.ca->u.h.idx1;
    }
    ASSERT_GE(wide, c.nlocals_before);
    ASSERT_GE(narrow, c.nlocals_before);
    EXPECT_TRUE(narrow == wide + 2 || wide == narrow + 1) << wide << " " << narrow;
    EXPECT_TRUE(c.field_ops(OPC_LGETFIELD, "wide").size() == 1u);
}

// Privatization of a field read before a loop and read and written in it: the load before the
// loop, no access of the field inside it, and the write-back on the way out.
TEST_F(PrivatizeTest, LoopFieldIsLoadedBeforeAndWrittenBackAfter)
{
    EXPECT_EQ(vm_host_run_static(method("touch"), 0), vm_host_run_static(method("touch"), 0));
    for (const char *m : {"countUp", "staticUp"}) {
        SCOPED_TRACE(m);
        const bool st = strcmp(m, "staticUp") == 0;
        const char *field = st ? "t" : "a";
        Compiled c(method(m), PRIVATIZATION);
        ASSERT_EQ(c.exit_value, 0);
        ASSERT_GT(c.minfo.n_loops, 0);
        auto loads = c.field_ops(st ? OPC_IGETSTATIC : OPC_IGETFIELD, field);
        auto writes = c.field_ops(st ? OPC_IPUTSTATIC : OPC_IPUTFIELD, field);
        ASSERT_FALSE(loads.empty());
        ASSERT_FALSE(writes.empty());
        for (const auto &a : loads)
            EXPECT_FALSE(c.in_loop(a.b)) << "a load in block " << a.b;
        for (const auto &a : writes)
            EXPECT_FALSE(c.in_loop(a.b)) << "a write in block " << a.b;
        EXPECT_GT(c.minfo.nlocals, c.nlocals_before);
        const int local = c.nlocals_before;   // the one new local
        bool loop_reads = false, loop_writes = false;
        for (const auto &a : c.local_ops(OPC_ILOAD, local))
            loop_reads = loop_reads || c.in_loop(a.b);
        for (const auto &a : c.local_ops(OPC_ISTORE, local))
            loop_writes = loop_writes || c.in_loop(a.b);
        EXPECT_TRUE(loop_reads);
        EXPECT_TRUE(loop_writes);
    }
}

// Float fields are never kept in locals (the same shape as countUp, whose int field is).
TEST_F(PrivatizeTest, FloatFieldsStayInMemory)
{
    Compiled c(method("floatsOnly"), PRIVATIZATION);
    ASSERT_EQ(c.exit_value, 0);
    EXPECT_EQ(c.minfo.nlocals, c.nlocals_before);
    bool in_loop = false;
    for (const auto &a : c.field_ops(OPC_FPUTFIELD, "f"))
        in_loop = in_loop || c.in_loop(a.b);
    EXPECT_TRUE(in_loop);
}

} // namespace
