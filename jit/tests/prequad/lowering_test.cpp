// The lowerings other than the shuffles, on hand-built methods in the form the operand-stack
// tracing leaves them: argument receipt at the entry, invocations with their copies and checks,
// returns, guards, division, field, static and array checks, pops of several values and the
// separate initialisation of small allocations.
#include <gtest/gtest.h>

#include "jit_frontend.h"
#include "jit_options.h"
#include "prequad_fixture.h"

namespace {

unsigned subop_of(CattrT ca) { return (ca->attr >> 16) & 0xFu; }
uint16_t tag2(CattrT ca) { return ca->q.quadruple.tag_opc2; }

std::vector<unsigned> opcodes(const std::vector<CattrT> &v)
{
    std::vector<unsigned> r;
    for (CattrT ca : v)
        r.push_back(opc_of(ca));
    return r;
}

struct prequad_lowering : public ::testing::Test {
    void SetUp() override
    {
        fake_vm_start_compiler();
        jit_jvmpi_internal_flags = 0;
    }
    void TearDown() override
    {
        jit_jvmpi_internal_flags = 0;
        jit_options_discard();
    }
};

// ---- method entry ----------------------------------------------------------------------------

struct Receipt {
    unsigned opc, local, first, second, dtag, stag;
};

void expect_receipts(const std::vector<CattrT> &out, const std::vector<Receipt> &want)
{
    ASSERT_GE(out.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        CattrT r = out[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(opc_of(r), want[i].opc);
        EXPECT_EQ(dst_of(r), want[i].local);
        EXPECT_EQ(r->q.quadruple.source.s.first.unit.d.data_pair.first, want[i].first);
        EXPECT_EQ(r->q.quadruple.source.s.first.unit.d.data_pair.second, want[i].second);
        EXPECT_EQ(r->q.quadruple.destination.unit.tag, want[i].dtag);
        EXPECT_EQ(r->q.quadruple.source.s.first.unit.tag, want[i].stag);
    }
}

TEST_F(prequad_lowering, EntryReceivesTheArguments)
{
    {
        HandMethod m(1, "(IJDLjava/lang/Object;)V", ACC_STATIC, 6);
        CattrT first = m.attr(OPC_LCONST, -1, 1, -1, -1);
        m.set_block(1, {first}, 2, 0);
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        ASSERT_EQ(out.size(), 5u);
        expect_receipts(out, {{OPC_IARGRECV, 0, 0, 0, 0x11, 0x12},
                              {OPC_LARGRECV, 1, 1, 1, 0x31, 0x32},
                              {OPC_DARGRECV, 3, 0, 3, 0x41, 0x42},
                              {OPC_AARGRECV, 5, 3, 5, 0x21, 0x22}});
        EXPECT_EQ(out[4], first);
        // the receipts leave both stacks as the method starts: empty
        for (int i = 0; i < 4; i++) {
            const UraQuad &q = out[i]->q.uraquad;
            EXPECT_EQ(q.d6.d6s.int_in_reg, -1) << i;
            EXPECT_EQ(q.d6.d6s.int_out_reg, -1) << i;
            EXPECT_EQ(q.u1.s1.d13.d13s.fp_in_reg, -1) << i;
            EXPECT_EQ(q.u1.s1.d13.d13s.fp_out_reg, -1) << i;
        }
        // the first attribute keeps the register of the long it pushes
        EXPECT_EQ(first->q.uraquad.d6.d6s.int_out_reg, 1);
        EXPECT_EQ(m.minfo.n_expand_locals_by_arg, 0);
        EXPECT_EQ(m.minfo.n_code, 5);
    }
    {
        HandMethod m(1, "(IJDLjava/lang/Object;)V", 0, 7);
        m.set_block(1, {m.attr(OPC_ILOAD, -1, 0, -1, -1)}, 1, 0);
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        ASSERT_EQ(out.size(), 6u);
        expect_receipts(out, {{OPC_AARGRECV, 0, 0, 0, 0x21, 0x22},
                              {OPC_IARGRECV, 1, 1, 1, 0x11, 0x12},
                              {OPC_LARGRECV, 2, 2, 2, 0x31, 0x32},
                              {OPC_DARGRECV, 4, 0, 4, 0x41, 0x42},
                              {OPC_AARGRECV, 6, 4, 6, 0x21, 0x22}});
    }
    {
        HandMethod m(1, "(I)V", 0, 2);
        m.set_block(1, {m.attr(OPC_ILOAD, -1, 0, -1, -1)}, 1, 0);
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        EXPECT_EQ(m.out(1).size(), 3u);
        EXPECT_EQ(m.minfo.n_expand_locals_by_arg, 3);
    }
    {
        HandMethod m(1, "(IF[[Ljava/lang/String;)V", 0, 4);
        m.set_block(1, {m.attr(OPC_ILOAD, -1, 0, -1, -1)}, 1, 0);
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        expect_receipts(out, {{OPC_AARGRECV, 0, 0, 0, 0x21, 0x22},
                              {OPC_IARGRECV, 1, 1, 1, 0x11, 0x12},
                              {OPC_FARGRECV, 2, 0, 2, 0x51, 0x52},
                              {OPC_AARGRECV, 3, 2, 3, 0x21, 0x22}});
        EXPECT_EQ(m.minfo.n_expand_locals_by_arg, 0);   // a float argument
    }
    {
        // no receipts at all: the block is lowered in place
        HandMethod m(1, "()V", ACC_STATIC, 0);
        m.set_block(1, {m.attr(OPC_ICONST, -1, 0, -1, -1), m.attr(OPC_POP, 0, -1, -1, -1)}, 1, 0);
        CattrT *before = m.blocks[1].ca_table;
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        EXPECT_EQ(m.blocks[1].ca_table, before);
        EXPECT_EQ(m.blocks[1].n_code, 2u);
        EXPECT_EQ(m.minfo.n_code, 2);
    }
}

TEST_F(prequad_lowering, SynchronizedEntryAndReturns)
{
    jit_jvmpi_internal_flags = 1;
    for (uint16_t stat : {(uint16_t)ACC_STATIC, (uint16_t)0}) {
        HandMethod m(2, "()V", (uint16_t)(ACC_SYNCHRONIZED | stat), stat ? 0 : 1);
        m.minfo.nlocals = 5;
        CattrT ret = m.attr(OPC_OTHER, -1, -1, -1, -1);
        ret->attr |= OTHERS_OP_RETURN << 16;
        CattrT iret = m.attr(OPC_IRETURN, 0, -1, -1, -1);
        CattrT ret2 = m.attr(OPC_OTHER, -1, -1, -1, -1);
        ret2->attr |= OTHERS_OP_RET << 16;
        m.set_block(1, {m.attr(OPC_ICONST, -1, 0, -1, -1), iret});
        m.set_block(2, {ret2, ret});
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto b1 = m.out(1);
        std::vector<unsigned> head = {OPC_JVMPI_HOOK, OPC_SYNCENTER, OPC_ICONST};
        if (!stat)
            head.insert(head.begin(), OPC_AARGRECV);
        head.insert(head.end(), {OPC_JVMPI_HOOK, OPC_SYNCEXIT, OPC_IRETURN});
        EXPECT_EQ(opcodes(b1), head);
        CattrT enter = b1[stat ? 1 : 2];
        EXPECT_EQ(subop_of(enter), stat ? 2u : 1u);
        EXPECT_EQ(enter->e.ext_attr, stat ? (uintptr_t)&m.mb : 0u);
        EXPECT_EQ(enter->u.h.idx2, 5);
        EXPECT_EQ(m.minfo.nlocals, 7);
        CattrT exit_ = b1[b1.size() - 2];
        EXPECT_EQ(subop_of(exit_), stat ? 2u : 1u);
        EXPECT_EQ(exit_->u.h.idx2, 5);
        CattrT hook = b1[b1.size() - 3];
        EXPECT_EQ(hook->u.h.idx2, 1);
        // a subroutine return passes unchanged
        EXPECT_EQ(opcodes(m.out(2)), (std::vector<unsigned>{OPC_OTHER, OPC_JVMPI_HOOK, OPC_SYNCEXIT, OPC_OTHER}));
        EXPECT_EQ(m.out(2)[0], ret2);
    }
}

TEST_F(prequad_lowering, HandlerEntryBindsTheThrownObject)
{
    HandMethod m(2, "()V", ACC_STATIC, 0);
    m.blocks[2].attr |= BBATTR_HANDLER_ENTRY_POINT;
    m.blocks[1].attr |= BBATTR_UNREACHABLE_CODE;
    CattrT unreachable = m.attr(OPC_DUP, 0, 1, -1, -1);
    unreachable->e.ext_attr = 0xDEAD;   // never looked at
    m.set_block(1, {unreachable});
    m.fwd0[0] = 2;
    CattrT first = m.attr(OPC_ASTORE, 0, -1, 2, 2);
    m.set_block(2, {first});
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    auto out = m.out(2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(opc_of(out[0]), (unsigned)OPC_OBJECTLINK);
    EXPECT_EQ(out[0]->info_offset, 0);
    EXPECT_EQ(out[0]->q.uraquad.d6.d6s.int_in_reg, 0);
    EXPECT_EQ(out[0]->q.uraquad.d6.d6s.int_out_reg, 0);
    EXPECT_EQ(out[0]->q.uraquad.u1.s1.d13.d13s.fp_in_reg, 2);
    EXPECT_EQ(out[1], first);
    EXPECT_EQ(m.out(1)[0], unreachable);
    EXPECT_EQ(opc_of(unreachable), (unsigned)OPC_DUP);
}

// ---- invocations ---------------------------------------------------------------------------

struct Callee {
    ClassClass cls{};
    MethodBlock mb{};
    Callee(const char *cname, const char *name, const char *sig, uint16_t class_access = 0, uint32_t state = MIRRORED_INITIALIZED)
    {
        cls.name = const_cast<char *>(cname);
        cls.access = class_access;
        cls.mirrored_data.mirrored_state = state;
        mb.member.clazz = &cls;
        mb.member.name = const_cast<char *>(name);
        mb.member.signature = const_cast<char *>(sig);
        mb.member.offset = 7;
    }
};

CattrT invocation(HandMethod &m, unsigned opc, unsigned kind, int int_in, int fp_in, unsigned n, stackmap *map, Callee &c)
{
    CattrT inv = m.attr(opc, int_in, int_in, fp_in, fp_in);
    inv->attr |= kind << 16;
    inv->u.h.idx2 = (uint16_t)n;
    inv->e.ext_attr = (uintptr_t)map;
    inv->q.quadruple.imm.ptr = &c.mb;
    return inv;
}

TEST_F(prequad_lowering, VirtualCallCopiesItsArgumentsAndLoadsTheMethod)
{
    HandMethod m(1);
    Callee c("C", "f", "(IJD)V");
    // two ints below the call; receiver, int, long, double (top)
    stackmap map[9] = {};
    map[0].u.n = 8;
    unsigned types[] = {LREG_INT_TYPE, LREG_INT_TYPE, LREG_REF_TYPE | LREG_OBJ_TYPE, LREG_INT_TYPE, LREG_LONG1_TYPE,
                        LREG_LONG2_TYPE, LREG_DOUBLE1_TYPE, LREG_DOUBLE2_TYPE};
    for (int i = 0; i < 8; i++)
        map[i + 1].type = types[i];
    int int_in = 5, fp_in = 0;
    CattrT inv = invocation(m, OPC_VINVOKE, INVOKE_OP_VIRTUAL_QUICK, int_in, fp_in, 6, map, c);
    m.set_block(1, {inv}, 6, 1);
    m.minfo.maxstack = 6;
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    auto out = m.out(1);
    ASSERT_EQ(opcodes(out), (std::vector<unsigned>{OPC_NULLCHECK, OPC_LOAD_METHODTABLE, OPC_LOAD_METHODBLOCK, OPC_OTHER,
                                                   OPC_DARGCOPY, OPC_OTHER, OPC_LARGCOPY, OPC_IARGCOPY, OPC_AARGCOPY,
                                                   OPC_VINVOKE}));
    int recv = int_in - 3;
    EXPECT_EQ(src1_of(out[0]), (unsigned)recv);
    EXPECT_EQ(tag2(out[0]) & 1, 0);   // implicit: the method-table load faults
    EXPECT_EQ(src1_of(out[1]), (unsigned)recv);
    EXPECT_EQ(dst_of(out[1]), (unsigned)int_in + 1);
    EXPECT_EQ(src1_of(out[2]), (unsigned)int_in + 1);
    EXPECT_EQ(src2_of(out[2]), 7u);
    EXPECT_EQ(dst_of(out[2]), (unsigned)int_in + 2);
    EXPECT_EQ(subop_of(out[3]), 5u);
    struct A {
        unsigned src, index, position;
    } args[] = {{(unsigned)fp_in, 0, 4}, {0, 0, 0}, {(unsigned)int_in - 1, 2, 2}, {(unsigned)int_in - 2, 1, 1},
                {(unsigned)int_in - 3, 0, 0}};
    for (int i : {0, 2, 3, 4}) {
        CattrT r = out[4 + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(src1_of(r), args[i].src);
        EXPECT_EQ(r->q.quadruple.destination.unit.d.data_pair.first, args[i].index);
        EXPECT_EQ(r->q.quadruple.destination.unit.d.data_pair.second, args[i].position);
        EXPECT_EQ(r->q.uraquad.u1.s1.data19.argnum_for_argcopy, 6);
    }
    EXPECT_EQ(subop_of(out[5]), 5u);
    EXPECT_EQ(out[9], inv);
    EXPECT_EQ(src1_of(inv), (unsigned)int_in + 2);
    EXPECT_EQ(m.blocks[1].max_int_stack_index, int_in + 3);
    EXPECT_EQ(m.minfo.maxstack, int_in + 3);
    EXPECT_EQ(m.minfo.n_invoke, 1);
    EXPECT_EQ(m.minfo.max_nargments, 6);
    // the argument entries of the map name their copies; the upper halves keep theirs
    EXPECT_EQ(map[7].cattr, &m.blocks[1].ca_table[4]);
    EXPECT_EQ(map[8].cattr, nullptr);
    EXPECT_EQ(map[2].cattr, nullptr);
}

TEST_F(prequad_lowering, CallChecksByKind)
{
    struct Case {
        unsigned kind;
        bool unresolved, tested;
        uint32_t state;
        std::vector<unsigned> head;   // records before the argument copy
        int raised;                   // highest scratch register + 1, 0 for none
    };
    const Case cases[] = {
        {1, false, false, MIRRORED_INITIALIZED, {}, 0},
        {1, false, false, 0, {OPC_CLSINIT}, 0},
        {2, true, false, 0, {}, 0},
        {3, false, false, 0, {OPC_NULLCHECK}, 0},
        {4, false, true, 0, {}, 0},
        {5, false, false, 0, {OPC_NULLCHECK}, 0},
        {6, true, false, 0, {OPC_NULLCHECK, OPC_LOAD_METHODTABLE}, 2},
        {6, false, true, 0, {OPC_LOAD_METHODTABLE, OPC_LOAD_METHODBLOCK}, 3},
        {9, false, false, 0, {OPC_NULLCHECK, OPC_LOAD_METHODTABLE}, 2},
        {10, false, false, 0, {OPC_NULLCHECK}, 0},
        {12, false, false, 0, {}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.kind);
        HandMethod m(1);
        Callee c("C", "f", "()V", 0, k.state);
        stackmap map[2] = {};
        map[0].u.n = 1;
        map[1].type = LREG_REF_TYPE;
        CattrT inv = invocation(m, OPC_IINVOKE, k.kind, 0, -1, 1, map, c);
        if (k.unresolved)
            inv->attr |= CATTR_UNRESOLVED;
        if (k.tested)
            inv->attr |= 0x800000u;
        m.set_block(1, {inv}, 1, 0);
        m.minfo.maxstack = 1;
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        std::vector<unsigned> want = k.head;
        want.push_back(OPC_AARGCOPY);
        want.push_back(OPC_IINVOKE);
        EXPECT_EQ(opcodes(out), want);
        if (!k.head.empty() && k.head[0] == OPC_NULLCHECK) {
            EXPECT_EQ(tag2(out[0]) & 1, k.kind == 3 || k.kind == 4 ? 1 : 0);
        }
        if (!k.head.empty() && k.head[0] == OPC_CLSINIT) {
            EXPECT_EQ(out[0]->q.quadruple.imm.ptr, &c.cls);
        }
        EXPECT_EQ(m.blocks[1].max_int_stack_index, k.raised ? k.raised : 1);
    }
}

TEST_F(prequad_lowering, StringMethodsAreFlagged)
{
    struct Case {
        const char *cls, *name, *sig;
        uint16_t access;
        bool flagged;
    } cases[] = {
        {"java/lang/String", "indexOf", "(I)I", ACC_FINAL, true},
        {"java/lang/StringBuffer", "toString", "()Ljava/lang/String;", ACC_FINAL, true},
        {"java/lang/String", "<init>", "(Ljava/lang/StringBuffer;)V", ACC_FINAL, true},
        {"java/lang/String", "<init>", "([C)V", ACC_FINAL, false},
        {"java/lang/Strin", "indexOf", "(I)I", ACC_FINAL, false},
        {"java/lang/String", "indexOf", "(I)I", 0, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.cls) + "." + k.name + k.sig);
        HandMethod m(1);
        Callee c(k.cls, k.name, k.sig, k.access);
        stackmap map[2] = {};
        map[0].u.n = 1;
        map[1].type = LREG_REF_TYPE;
        CattrT inv = invocation(m, OPC_IINVOKE, INVOKE_OP_NONVIRTUAL_QUICK, 0, -1, 1, map, c);
        m.set_block(1, {inv}, 1, 0);
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ((tag2(inv) & 4) != 0, k.flagged);
        EXPECT_EQ(tag2(out[0]) & 4, 0);   // not on the copies
        EXPECT_EQ(tag2(out[1]) & 4, 0);
    }
}

// ---- guards, division, null checks -----------------------------------------------------

TEST_F(prequad_lowering, DivisionIsSplitUnlessAsked)
{
    for (unsigned op : {(unsigned)OPB_DIV, (unsigned)OPB_REM, (unsigned)OPB_ADD}) {
        HandMethod m(1);
        CattrT div = m.attr(OPC_IOP2, 7, 6, -1, -1);
        div->u.h.idx1 = (uint16_t)op;
        m.set_block(1, {div}, 8, 0);
        m.minfo.maxstack = 9;
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        if (op == OPB_ADD) {
            EXPECT_EQ(opcodes(out), std::vector<unsigned>{OPC_IOP2});
            EXPECT_EQ(m.minfo.maxstack, 9);
            continue;
        }
        EXPECT_EQ(opcodes(out), (std::vector<unsigned>{OPC_IDIVREM, op == OPB_DIV ? (unsigned)OPC_IDIVREM_QUOTIENT
                                                                                 : (unsigned)OPC_IDIVREM_REMAINDER}));
        EXPECT_EQ(out[1], div);
        EXPECT_EQ(out[0]->q.uraquad.d6.d6s.int_in_reg, 7);
        EXPECT_EQ(m.blocks[1].max_int_stack_index, 10);
        EXPECT_EQ(m.minfo.maxstack, 11);
    }
    setCompileOptions("NDIV_REM");
    HandMethod m(1);
    CattrT div = m.attr(OPC_IOP2, 7, 6, -1, -1);
    div->u.h.idx1 = OPB_DIV;
    m.set_block(1, {div}, 8, 0);
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    EXPECT_EQ(opcodes(m.out(1)), std::vector<unsigned>{OPC_IOP2});
}

TEST_F(prequad_lowering, GuardsAndReferenceChecks)
{
    HandMethod m(1);
    CattrT cls_guard = m.attr(OPC_ACMP1, 2, 1, -1, -1);
    cls_guard->attr |= 2u << 16;
    CattrT mb_guard = m.attr(OPC_ACMP1, 4, 3, -1, -1);
    mb_guard->attr |= 1u << 16;
    mb_guard->q.uraquad.u1.s1.data19.mtoffset_for_acmp1 = 12;
    CattrT plain = m.attr(OPC_ACMP1, 1, 0, -1, -1);
    CattrT thr = m.attr(OPC_ATHROW, 3, 2, -1, -1);
    CattrT mon = m.attr(OPC_MONITOR, 3, 2, -1, -1);
    CattrT len = m.attr(OPC_ARRAYLENGTH, 3, 3, -1, -1);
    len->attr |= 0x800000u;
    m.set_block(1, {cls_guard, mb_guard, plain, thr, mon, len}, 5, 0);
    m.minfo.maxstack = 5;
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    auto out = m.out(1);
    ASSERT_EQ(opcodes(out), (std::vector<unsigned>{OPC_NULLCHECK, OPC_LOAD_METHODTABLE, OPC_MTADDRESSCHECK, OPC_NULLCHECK,
                                                   OPC_LOAD_METHODTABLE, OPC_LOAD_METHODBLOCK, OPC_METHODBLOCKCHECK,
                                                   OPC_ACMP1, OPC_NULLCHECK, OPC_ATHROW, OPC_NULLCHECK, OPC_MONITOR,
                                                   OPC_ARRAYLENGTH}));
    EXPECT_EQ(src1_of(out[0]), 2u);
    EXPECT_EQ(dst_of(out[1]), 3u);
    EXPECT_EQ(out[2], cls_guard);
    EXPECT_EQ(src1_of(cls_guard), 3u);
    EXPECT_EQ(src2_of(out[5]), 12u);
    EXPECT_EQ(dst_of(out[5]), 6u);
    EXPECT_EQ(src1_of(mb_guard), 6u);
    EXPECT_EQ(m.blocks[1].max_int_stack_index, 7);
    EXPECT_EQ(tag2(out[8]) & 1, 1);    // athrow: explicit
    EXPECT_EQ(tag2(out[10]) & 1, 0);   // monitor: implicit
    EXPECT_EQ(out[12], len);
}

TEST_F(prequad_lowering, StringConstantInitialisesStringOnce)
{
    ClassClass str{};
    ClassClass *cell = &str;
    ClassClass **saved = lumora_classJavaLangString;
    lumora_classJavaLangString = &cell;
    for (uint32_t state : {0u, (uint32_t)MIRRORED_INITIALIZED}) {
        str.mirrored_data.mirrored_state = state;
        HandMethod m(1);
        CattrT sc = m.attr(OPC_SCONST, -1, 0, -1, -1);
        CattrT unres = m.attr(OPC_SCONST, 0, 1, -1, -1);
        unres->attr |= CATTR_UNRESOLVED;
        m.set_block(1, {sc, unres}, 2, 0);
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        if (state == 0) {
            ASSERT_EQ(opcodes(out), (std::vector<unsigned>{OPC_CLSINIT, OPC_SCONST, OPC_SCONST}));
            EXPECT_EQ(out[0]->q.quadruple.imm.ptr, &str);
        } else {
            EXPECT_EQ(opcodes(out), (std::vector<unsigned>{OPC_SCONST, OPC_SCONST}));
        }
    }
    lumora_classJavaLangString = saved;
}

// ---- fields and statics ------------------------------------------------------------------

TEST_F(prequad_lowering, FieldAccessChecks)
{
    HandMethod m(1);
    FieldBlock near_fb{}, far_fb{};
    near_fb.offset = 3991;
    far_fb.offset = 3992;
    CattrT put = m.attr(OPC_IPUTFIELD, 4, 2, -1, -1);
    put->u2.fb = &near_fb;
    CattrT lput = m.attr(OPC_LPUTFIELD, 4, 1, -1, -1);
    lput->u2.fb = &far_fb;
    CattrT dput = m.attr(OPC_DPUTFIELD, 4, 3, 0, -1);
    dput->u2.fb = &near_fb;
    CattrT get = m.attr(OPC_AGETFIELD, 4, 4, -1, -1);
    get->u2.fb = &far_fb;
    get->attr |= 0x800000u;
    CattrT unres = m.attr(OPC_IGETFIELD, 4, 4, -1, -1);
    unres->attr |= CATTR_UNRESOLVED;
    unres->e.ext_attr = 9;
    m.set_block(1, {put, lput, dput, get, unres}, 6, 1);
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    auto out = m.out(1);
    ASSERT_EQ(opcodes(out), (std::vector<unsigned>{OPC_NULLCHECK, OPC_IPUTFIELD, OPC_NULLCHECK, OPC_LPUTFIELD,
                                                   OPC_NULLCHECK, OPC_DPUTFIELD, OPC_AGETFIELD, OPC_NULLCHECK,
                                                   OPC_IGETFIELD}));
    EXPECT_EQ(src1_of(out[0]), 3u);
    EXPECT_EQ(tag2(out[0]) & 1, 0);
    EXPECT_EQ(tag2(put) & 1, 0);
    EXPECT_EQ(src1_of(out[2]), 2u);
    EXPECT_EQ(tag2(out[2]) & 1, 1);
    EXPECT_EQ(tag2(lput) & 1, 1);
    EXPECT_EQ(src1_of(out[4]), 4u);
    EXPECT_EQ(tag2(get) & 1, 1);
    EXPECT_EQ(tag2(out[7]) & 1, 0);
    EXPECT_EQ(tag2(unres) & 1, 0);
}

TEST_F(prequad_lowering, StaticAccessInitialisesItsClass)
{
    ClassClass ready{}, pending{}, shared{}, mirror{};
    ready.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
    shared.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;   // its own state is not the one that counts
    shared.shared_class_id = 3;
    ClassClass *mirrors[4] = {nullptr, nullptr, nullptr, &mirror};
    ExecEnv *ee = fake_vm_ee();
    ClassClass **saved = ee->cl_thread_local.class_mirrors;
    ee->cl_thread_local.class_mirrors = mirrors;
    FieldBlock f_ready{}, f_pending{}, f_shared{};
    f_ready.clazz = &ready;
    f_pending.clazz = &pending;
    f_shared.clazz = &shared;
    HandMethod m(1);
    CattrT a = m.attr(OPC_IGETSTATIC, -1, 0, -1, -1);
    a->u2.fb = &f_ready;
    CattrT b = m.attr(OPC_DPUTSTATIC, -1, -1, 0, -1);
    b->u2.fb = &f_pending;
    CattrT c = m.attr(OPC_AGETSTATIC, 0, 1, -1, -1);
    c->u2.fb = &f_shared;
    CattrT d = m.attr(OPC_LGETSTATIC, 1, 3, -1, -1);
    d->attr |= CATTR_UNRESOLVED;
    d->u.h.idx1 = 4;
    m.set_block(1, {a, b, c, d}, 4, 1);
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    ee->cl_thread_local.class_mirrors = saved;
    auto out = m.out(1);
    ASSERT_EQ(opcodes(out), (std::vector<unsigned>{OPC_IGETSTATIC, OPC_CLSINIT, OPC_DPUTSTATIC, OPC_CLSINIT,
                                                   OPC_AGETSTATIC, OPC_LGETSTATIC}));
    EXPECT_EQ(out[1]->q.quadruple.imm.ptr, &pending);
    EXPECT_EQ(out[3]->q.quadruple.imm.ptr, &shared);   // the class itself, not its mirror
}

TEST_F(prequad_lowering, PopOfSeveralValues)
{
    for (bool check : {false, true}) {
        HandMethod m(1);
        CattrT popn = m.attr(OPC_POPN, 7, 4, 3, 1);
        popn->u.h.idx1 = 5;
        if (check)
            popn->attr |= 1u << 16;
        CattrT none = m.attr(OPC_POPN, 4, 4, 1, 1);
        m.set_block(1, {popn, none}, 8, 4);
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        struct R {
            unsigned opc;
            int a, b;
        };
        std::vector<R> want = {{OPC_POP, 3, 2}, {OPC_POP, 2, 1}, {OPC_POP, 7, 6}, {OPC_POP, 6, 5}};
        want.push_back(check ? R{OPC_POPN, 5, 4} : R{OPC_POP, 5, 4});
        ASSERT_EQ(out.size(), want.size() + 1);
        for (size_t i = 0; i < want.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(opc_of(out[i]), want[i].opc);
            bool fp = i < 2;
            EXPECT_EQ(fp ? out[i]->q.uraquad.u1.s1.d13.d13s.fp_in_reg : out[i]->q.uraquad.d6.d6s.int_in_reg, want[i].a);
            EXPECT_EQ(fp ? out[i]->q.uraquad.u1.s1.d13.d13s.fp_out_reg : out[i]->q.uraquad.d6.d6s.int_out_reg, want[i].b);
        }
        EXPECT_EQ(out[4] == popn, check);
        EXPECT_EQ(out[5], none);
        EXPECT_EQ(opc_of(none), (unsigned)OPC_OTHER);
        EXPECT_EQ(subop_of(none), 5u);
    }
}

// ---- arrays ------------------------------------------------------------------------------

TEST_F(prequad_lowering, ArrayAccessChecks)
{
    HandMethod m(1);
    CattrT lstore = m.attr(OPC_LASTORE, 4, 0, -1, -1);
    CattrT astore = m.attr(OPC_AASTORE, 3, 0, -1, -1);
    astore->attr |= 0x800000u | 0x1000000u;
    CattrT dstore = m.attr(OPC_DASTORE, 2, 0, 0, -1);
    dstore->attr |= 0x1000000u;
    CattrT iload = m.attr(OPC_IALOAD, 2, 1, -1, -1);
    iload->attr |= 0x800000u | 0x1000000u;
    CattrT eaddr = m.attr(110, 2, 1, -1, -1);
    eaddr->attr |= 0x800000u;
    eaddr->e.ext_attr = 0x03FF;   // lower offset -1, upper 3
    m.set_block(1, {lstore, astore, dstore, iload, eaddr}, 5, 1);
    m.minfo.maxstack = 5;
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    auto out = m.out(1);
    ASSERT_EQ(opcodes(out), (std::vector<unsigned>{OPC_NULLCHECK, OPC_SIZELOAD, OPC_SIZECHECK, OPC_LASTORE,
                                                   OPC_SIZELOAD, OPC_ELEMCLASSLOAD, OPC_AASTORE_INSTANCEOF, OPC_AASTORE,
                                                   OPC_NULLCHECK, OPC_DASTORE, OPC_IALOAD, OPC_SIZELOAD,
                                                   OPC_SIZECHECK_RANGE, 110}));
    EXPECT_EQ(src1_of(out[0]), 1u);
    EXPECT_EQ(dst_of(out[1]), 5u);
    EXPECT_EQ(src1_of(out[1]), 1u);
    EXPECT_EQ(src1_of(out[2]), 2u);
    EXPECT_EQ(src2_of(out[2]), 5u);
    EXPECT_EQ(src1_of(out[4]), 1u);
    EXPECT_EQ(dst_of(out[5]), 4u);
    EXPECT_EQ(src2_of(out[5]), 4u);
    EXPECT_EQ(src1_of(out[6]), 4u);
    EXPECT_EQ(src2_of(out[6]), 3u);
    EXPECT_EQ(src1_of(out[8]), 1u);
    EXPECT_EQ(out[10], iload);
    EXPECT_EQ(src1_of(out[12]), 2u);
    EXPECT_EQ(out[12]->e.ext_attr, 0x03FFu);
    // the scratch register of the long store lies above the block's count: both counts grow
    EXPECT_EQ(m.blocks[1].max_int_stack_index, 6);
    EXPECT_EQ(m.minfo.maxstack, 6);
}

// ---- separate initialisation ---------------------------------------------------------------

TEST_F(prequad_lowering, SmallAllocationsAreSplitFromTheirZeroing)
{
    ClassClass super{}, cls{};
    FieldBlock sf[2] = {}, cf[3] = {};
    sf[0].signature = const_cast<char *>("B");
    sf[1].signature = const_cast<char *>("Ljava/lang/Object;");
    sf[1].access = ACC_STATIC;   // static fields never count
    cf[0].signature = const_cast<char *>("I");
    cf[1].signature = const_cast<char *>("[I");
    cf[1].access = ACC_STATIC;
    cf[2].signature = const_cast<char *>("D");
    super.fields = sf;
    super.fields_count = 2;
    cls.fields = cf;
    cls.fields_count = 3;
    cls.superclass = &super;
    cls.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
    for (OPTlevelT level : {OPTLEVEL_normal_optimization, OPTLEVEL_quick_optimization}) {
        HandMethod m(1);
        m.cr._opt_level = level;
        CattrT nw = m.attr(OPC_NEW, -1, 0, -1, -1);
        nw->e.ext_attr = (uintptr_t)&cls;
        CattrT len = m.attr(OPC_ICONST, 0, 1, -1, -1);
        len->q.quadruple.imm.imm32 = 3;
        CattrT na = m.attr(OPC_NEWARRAY, 1, 1, -1, -1);
        na->u.h.idx1 = T_LONG;
        CattrT len9 = m.attr(OPC_ICONST, 1, 2, -1, -1);
        len9->q.quadruple.imm.imm32 = 9;
        CattrT nb = m.attr(OPC_NEWARRAY, 2, 2, -1, -1);
        nb->u.h.idx1 = T_BYTE;
        m.set_block(1, {nw, len, na, len9, nb}, 3, 0);
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        if (level == OPTLEVEL_quick_optimization) {
            EXPECT_EQ(out.size(), 5u);
            EXPECT_EQ(tag2(nw) & 0x100, 0);
            continue;
        }
        ASSERT_EQ(opcodes(out), (std::vector<unsigned>{OPC_NEW, OPC_IPUTFIELD, OPC_DPUTFIELD, OPC_IPUTFIELD, OPC_ICONST,
                                                       OPC_NEWARRAY, OPC_LASTORE, OPC_LASTORE, OPC_LASTORE,
                                                       OPC_ICONST, OPC_NEWARRAY}));
        EXPECT_EQ(tag2(nw) & 0x100, 0x100);
        FieldBlock *order[] = {&cf[0], &cf[2], &sf[0]};
        for (int i = 0; i < 3; i++) {
            CattrT s = out[1 + i];
            EXPECT_EQ(s->u2.fb, order[i]);
            EXPECT_EQ(s->e.ext_attr, 0u);
            EXPECT_EQ(src1_of(s), 0u);
            EXPECT_EQ(src2_of(s), 0u);
            EXPECT_EQ(tag2(s) & 0x180, 0x180);
        }
        EXPECT_EQ(tag2(na) & 0x100, 0x100);
        for (int i = 0; i < 3; i++) {
            CattrT s = out[6 + i];
            EXPECT_EQ(tag2(s) & 0x180, 0x180);
            oprnd_list *l = s->q.quadruple.source.op_list;
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->source.unit.tag, 0x21);
            EXPECT_EQ(l->source.unit.d.data, 1);
            ASSERT_NE(l->next, nullptr);
            EXPECT_EQ(l->next->source.unit.tag, 0x13);
            EXPECT_EQ(l->next->source.unit.d.data, i);
            ASSERT_NE(l->next->next, nullptr);
            EXPECT_EQ(l->next->next->source.unit.tag, 0x33);
            EXPECT_EQ(l->next->next->source.unit.d.data, 0);
            EXPECT_EQ(l->next->next->next, nullptr);
        }
        EXPECT_EQ(tag2(nb) & 0x100, 0);   // nine elements: not split
    }
}

TEST_F(prequad_lowering, AllocationOfAClassNotYetInitialised)
{
    ClassClass cls{};
    FieldBlock f{};
    f.signature = const_cast<char *>("I");
    cls.fields = &f;
    cls.fields_count = 1;
    HandMethod m(1);
    CattrT nw = m.attr(OPC_NEW, -1, 0, -1, -1);
    nw->e.ext_attr = (uintptr_t)&cls;
    CattrT unres = m.attr(OPC_NEW, 0, 1, -1, -1);
    unres->attr |= CATTR_UNRESOLVED;
    m.set_block(1, {nw, unres}, 2, 0);
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    auto out = m.out(1);
    ASSERT_EQ(opcodes(out), (std::vector<unsigned>{OPC_CLSINIT, OPC_NEW, OPC_NEW}));
    EXPECT_EQ(out[0]->q.quadruple.imm.ptr, &cls);
    EXPECT_EQ(tag2(nw) & 0x100, 0);
}

// ---- the driver ----------------------------------------------------------------------------

TEST_F(prequad_lowering, PoolChunksLeaveTheirLastRecord)
{
    HandMethod m(1);
    alloc_codeattr(&m.minfo, -50);
    CattrT first = alloc_codeattr(&m.minfo, 1);
    CattrT prev = first;
    for (int i = 2; i <= 49; i++) {
        CattrT r = alloc_codeattr(&m.minfo, 1);
        EXPECT_EQ(r, prev + 1);
        prev = r;
    }
    CattrT fiftieth = alloc_codeattr(&m.minfo, 1);
    EXPECT_NE(fiftieth, prev + 1);
    EXPECT_EQ(alloc_codeattr(&m.minfo, 1), fiftieth + 1);
    EXPECT_EQ(alloc_codeattr(&m.minfo, 0), nullptr);
}

TEST_F(prequad_lowering, BlocksGrowAndTotalsAreStored)
{
    HandMethod m(2);
    std::vector<CattrT> b1, b2;
    for (int i = 0; i < 10; i++)
        b1.push_back(m.attr(OPC_ICONST, -1, 0, -1, -1));
    CattrT dup = m.attr(OPC_DUP, 0, 1, -1, -1);
    dup->e.ext_attr = 0x00010001;
    b1.insert(b1.begin() + 3, dup);
    for (int i = 0; i < 3; i++) {
        CattrT d = m.attr(OPC_DUP_X1, 1, 2, -1, -1);
        d->e.ext_attr = 0x01010002;
        b2.push_back(d);
    }
    m.set_block(1, b1, 2, 0);
    m.set_block(2, b2, 3, 0);
    int code_before = m.minfo.n_code;
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    EXPECT_EQ(m.blocks[1].n_code, 11u);
    EXPECT_EQ(m.blocks[1].ca_table_size, 11u);
    EXPECT_EQ(opc_of(m.out(1)[3]), (unsigned)OPC_IMOVE);
    EXPECT_EQ(m.blocks[2].n_code, 9u);
    EXPECT_EQ(m.minfo.n_code, code_before + 6);
    EXPECT_EQ(m.minfo.n_invoke, 0);
    EXPECT_EQ(m.minfo.max_nargments, 0);
}

TEST_F(prequad_lowering, OnlyPseudoBlocks)
{
    HandMethod m(0);
    m.minfo.n_invoke = 5;
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    EXPECT_EQ(m.minfo.n_invoke, 0);
    EXPECT_EQ(m.minfo.max_nargments, 0);
}

}  // namespace

namespace {

TEST_F(prequad_lowering, HandlerFindsItsInlinedFrame)
{
    HandMethod m(2, "()V", ACC_STATIC, 0);
    m.blocks[2].attr |= BBATTR_HANDLER_ENTRY_POINT;
    // catch table: entry 0 handled by block 1, entries 1 and 2 by block 2
    CatchFrameJIT table[3] = {};
    table[0].handler_pc = 1;
    table[1].handler_pc = 2;
    table[2].handler_pc = 2;
    // region 0 repeats nothing of its own, region 1 names entry 0, region 2 entries 2 and 1
    compiledCatchFrameTbl r1[1] = {}, r2[2] = {};
    r1[0].handler.cf_jit_index = 0;
    r2[0].handler.cf_jit_index = 2;
    r2[1].handler.cf_jit_index = 1;
    compiledCatchFrame ccf[4] = {{0, nullptr}, {1, r1}, {CCF_SAME_AS_PREVIOUS, r1}, {2, r2}};
    CFinfoT chunks[2] = {};
    chunks[0]._start_offset = 0;
    chunks[0]._end_offset = 1;
    chunks[0]._rsfs_idx = 0;
    chunks[1]._start_offset = 2;
    chunks[1]._end_offset = 2;
    chunks[1]._rsfs_idx = 3;
    m.minfo.exception_handler_table = table;
    m.minfo.compiled_catch_frame = ccf;
    m.minfo.n_try_region = 4;
    m.minfo.cf_chunk_info = chunks;
    m.minfo.n_cf_chunk = 2;
    m.minfo.n_sf_supplement_info = 4;
    m.set_block(1, {m.attr(OPC_ICONST, -1, 0, -1, -1)});
    m.set_block(2, {m.attr(OPC_ASTORE, 0, -1, -1, -1)});
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    auto out = m.out(2);
    ASSERT_EQ(opc_of(out[0]), (unsigned)OPC_OBJECTLINK);
    // the first catcher found in region order names entry 2, which lies in the second chunk
    EXPECT_EQ(out[0]->info_offset, 3);
}

TEST_F(prequad_lowering, SwapCoversItsTemporary)
{
    struct Case {
        uint32_t word;
        int16_t block_max, fp_max;
        uint16_t maxstack;
        int16_t want_block, want_fp;
        uint16_t want_maxstack;
        std::vector<unsigned> ops;
    } cases[] = {
        {0x00110000, 4, 2, 4, 5, 2, 5, {OPC_IMOVE, OPC_IMOVE, OPC_IMOVE}},
        {0x00510000, 6, 2, 6, 6, 2, 6, {OPC_IMOVE, OPC_AMOVE, OPC_IMOVE}},
        {0x00220000, 4, 2, 2, 4, 3, 3, {OPC_FMOVE, OPC_FMOVE, OPC_FMOVE}},
        {0xAB250000, 4, 2, 4, 4, 2, 4, {OPC_OTHER}},   // other bytes are not looked at
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.word);
        HandMethod m(1);
        CattrT sw = m.attr(OPC_SWAP, 3, 3, 1, 1);
        sw->e.ext_attr = k.word;
        m.set_block(1, {sw}, k.block_max, k.fp_max);
        m.minfo.maxstack = k.maxstack;
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        EXPECT_EQ(opcodes(out), k.ops);
        EXPECT_NE(out[0], sw);
        EXPECT_EQ(m.blocks[1].max_int_stack_index, k.want_block);
        EXPECT_EQ(m.blocks[1].max_fp_stack_index, k.want_fp);
        EXPECT_EQ(m.minfo.maxstack, k.want_maxstack);
        if (k.ops.size() == 3) {
            unsigned t = k.word == 0x00220000 ? 1 : 3;
            EXPECT_EQ(dst_of(out[0]), t + 1);
            EXPECT_EQ(src1_of(out[0]), t);
            EXPECT_EQ(dst_of(out[2]), t - 1);
            EXPECT_EQ(src1_of(out[2]), t + 1);
        }
    }
}

TEST_F(prequad_lowering, NewLocalForADuplicatedReference)
{
    struct Case {
        OPTlevelT level;
        uint16_t nlocals;
        bool dup_store, dup_x1_store;   // the second decision sees the local the first one added
    } cases[] = {
        {OPTLEVEL_normal_optimization, 10, true, true},
        {OPTLEVEL_quick_optimization, 57, true, false},    // maxstack + nlocals 61, then 62
        {OPTLEVEL_quick_optimization, 58, false, false},   // 62
        {OPTLEVEL_quick_optimization, 60, false, false},   // 64
        {OPTLEVEL_quick_optimization, 61, true, true},     // 65, then 66
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.nlocals);
        HandMethod m(1);
        m.cr._opt_level = k.level;
        m.minfo.nlocals = k.nlocals;
        CattrT dup = m.attr(OPC_DUP, 1, 2, -1, -1);
        dup->e.ext_attr = 0x00050001;
        CattrT dupx1 = m.attr(OPC_DUP_X1, 1, 2, -1, -1);
        dupx1->e.ext_attr = 0x05010002;
        m.set_block(1, {dup, dupx1}, 4, 0);
        m.minfo.maxstack = 4;
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        std::vector<unsigned> want;
        if (k.dup_store)
            want.push_back(OPC_XSTORE);
        want.push_back(OPC_AMOVE);
        if (k.dup_x1_store)
            want.push_back(OPC_XSTORE);
        want.insert(want.end(), {OPC_IMOVE, OPC_AMOVE, OPC_IMOVE});
        ASSERT_EQ(opcodes(out), want);
        EXPECT_EQ(out.back(), dupx1);   // the last move is the shuffle's own record
        EXPECT_EQ(m.minfo.nlocals, k.nlocals + k.dup_store + k.dup_x1_store);
        if (k.dup_store) {
            EXPECT_EQ(out[0]->u.h.idx1, k.nlocals);
            EXPECT_EQ(subop_of(out[0]), (unsigned)T_CLASS);
            EXPECT_EQ(out[0]->q.uraquad.d6.d6s.int_in_reg, 1);
        }
        if (k.dup_x1_store) {
            CattrT st = out[k.dup_store ? 2 : 1];
            EXPECT_EQ(st->u.h.idx1, k.nlocals + k.dup_store);
            EXPECT_EQ(subop_of(st), (unsigned)T_INT);
        }
    }
    // after 64 added locals, never
    HandMethod m(1);
    std::vector<CattrT> dups;
    for (int i = 0; i < 66; i++) {
        CattrT d = m.attr(OPC_DUP, 1, 2, -1, -1);
        d->e.ext_attr = 0x00050001;
        dups.push_back(d);
    }
    m.set_block(1, dups, 4, 0);
    ASSERT_EQ(dup2copy(&m.minfo), FALSE);
    EXPECT_EQ(m.out(1).size(), 66u + 64u);
}

TEST_F(prequad_lowering, TrivialCalleesGetRoomForTheirExpansion)
{
    struct Case {
        unsigned kind;
        uint32_t triv;
        uint16_t access;
        int placeholders;
    } cases[] = {
        {1, 4, ACC_SYNCHRONIZED, 3}, {2, 4, 0, 1}, {4, 2, ACC_SYNCHRONIZED, 2}, {4, 6, 0, 0}, {1, 1, ACC_SYNCHRONIZED, 1},
        {10, 4, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.kind * 100 + k.triv);
        HandMethod m(1);
        Callee c("C", "f", "()V");
        c.mb.xe.jit_data.CompiledCodeFlags = k.triv << 4;
        c.mb.member.access = k.access;
        stackmap map[2] = {};
        map[0].u.n = 1;
        map[1].type = LREG_INT_TYPE;
        CattrT inv = invocation(m, OPC_VINVOKE, k.kind, 0, -1, 1, map, c);
        inv->attr |= 0x1000000u | 0x800000u;
        m.set_block(1, {inv}, 1, 0);
        ASSERT_EQ(dup2copy(&m.minfo), FALSE);
        auto out = m.out(1);
        ASSERT_EQ(out.size(), 2u + k.placeholders);
        EXPECT_EQ(out[1], inv);
        for (int i = 0; i < k.placeholders; i++) {
            CattrT p = out[2 + i];
            EXPECT_EQ(p->attr, 0x00050000u);
            EXPECT_EQ(p->u.index, 0u);
            EXPECT_EQ(p->q.uraquad.u1.s1.data19.pc, -1);
        }
    }
}

}  // namespace
