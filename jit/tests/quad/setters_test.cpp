// The operand setters of the instruction rules: data_unit operands into OPINFO records, the
// per-word copies of long locals, the folds of constants defined earlier in the block, and the
// exit of the compilation when the copies cannot be had.
#include "quad_fixture.h"

#include "gen_instattr.h"

namespace {

using quad_setters = QuadTest;

data_unit unit(uint16_t tag, uint16_t data, uint8_t color = 0, uint8_t color_aux = 0)
{
    data_unit du{};
    du.unit.tag = tag;
    du.unit.d.data = data;
    du.color = color;
    du.color_aux = color_aux;
    return du;
}

struct Emission {
    instgenattribute ia{};
    QuadMethod q{20, 4, 2};
    int b = q.block();
    Emission() { ia.minfo = &q.m; ia.BB_tbl = q.table; ia.BB_tbl_idx = b; }
    CattrT *slot(int i) { return &q.slots[b][i]; }
};

void expect_op(const OPINFO &op, char otype, char dtype, intptr_t value, const data_unit *dunit, const char *what)
{
    EXPECT_EQ(op.otype, otype) << what;
    EXPECT_EQ(op.dtype, dtype) << what;
    EXPECT_EQ(op.data.offset, value) << what;
    EXPECT_EQ(op.dunit, dunit) << what;
}

TEST_F(quad_setters, IntegerWords)
{
    Emission e;
    CattrT ca = e.q.add(e.b, OPC_IOP2, -1, -1);
    OPINFO op{};
    struct { data_unit du; uint32_t imm; char otype; intptr_t value; bool keeps_unit; } rows[] = {
        {unit(0x00, 0xFFFF), 0, 0, -1, false},
        {unit(0x11, 9), 0, 'L', 9, true},
        {unit(0x31, 10), 0, 'L', 11, true},          // a long's low word
        {unit(0x71, 3), 0, 'L', 3, true},
        {unit(0x13, 12), 0, 'C', 12, false},
        {unit(0x14, 12), 0, 'C', -12, false},
        {unit(0x03, 1), 0, 'C', 1, false},
        {unit(0x15, 0xFFFF), 70000, 'C', 70000, false},
        {unit(0x25, 0), 0x1000, 'A', 0x1000, false},
    };
    for (auto &r : rows) {
        ca->q.quadruple.imm.imm32 = r.imm;
        set_ioperand(&e.ia, e.slot(0), &op, &r.du);
        expect_op(op, r.otype, 'I', r.value, r.keeps_unit ? &r.du : nullptr, "row");
    }
    data_unit arg = unit(0x12, 0);
    arg.unit.d.data_pair.first = 2;
    arg.unit.d.data_pair.second = 5;
    set_ioperand(&e.ia, e.slot(0), &op, &arg);
    expect_op(op, 'S', 'I', 2, &arg, "argument");
    EXPECT_EQ(op.uoffset, 5);
    static const int32_t word = -5;
    ca->q.quadruple.imm.ptr = const_cast<int32_t *>(&word);
    data_unit fresh = unit(0x16, 0);
    set_ioperand(&e.ia, e.slot(0), &op, &fresh);
    expect_op(op, 'C', 'I', -5, nullptr, "indexed literal made by a later pass");
}

TEST_F(quad_setters, LongLocalIsSplitIntoWordCopies)
{
    Emission e;
    e.q.add(e.b, OPC_LOP2, -1, -1);
    data_unit du = unit(0x31 | 0x200, 10, 0x05, 0x02);
    OPINFO low{}, high{};
    set_loperand(&e.ia, e.slot(0), &low, &high, &du);
    EXPECT_EQ(low.otype, 'L');
    EXPECT_EQ(low.data.offset, 11);
    EXPECT_EQ(high.otype, 'L');
    EXPECT_EQ(high.data.offset, 10);
    ASSERT_NE(low.dunit, nullptr);
    ASSERT_NE(high.dunit, nullptr);
    EXPECT_NE(low.dunit, &du);
    EXPECT_EQ(low.dunit->color, 0x02);    // the auxiliary colour belongs to n + 1
    EXPECT_EQ(high.dunit->color, 0x05);
    EXPECT_EQ(low.dunit->unit.tag & 0x100, 0x100);   // bit 0x200 of the operand marks that word
    EXPECT_EQ(high.dunit->unit.tag, du.unit.tag);
    EXPECT_EQ(low.dtype, 'I');
    EXPECT_EQ(high.dtype, 'I');
}

TEST_F(quad_setters, LongLiteralsAndArguments)
{
    Emission e;
    CattrT ca = e.q.add(e.b, OPC_LOP2, -1, -1);
    OPINFO low{}, high{};
    data_unit neg = unit(0x34, 5);
    set_loperand(&e.ia, e.slot(0), &low, &high, &neg);
    expect_op(low, 'C', 'I', -5, nullptr, "negative low");
    expect_op(high, 'C', 'I', -1, nullptr, "negative high");
    data_unit pos = unit(0x13, 7);
    set_loperand(&e.ia, e.slot(0), &low, &high, &pos);
    expect_op(high, 'C', 'I', 0, nullptr, "positive high");
    ca->q.quadruple.imm.imm32 = (uint32_t)-7;
    data_unit small = unit(0x15, 0xFFFF);
    set_loperand(&e.ia, e.slot(0), &low, &high, &small);
    expect_op(low, 'C', 'I', -7, nullptr, "int constant as long, low");
    expect_op(high, 'C', 'I', -1, nullptr, "int constant as long, high");
    static uint32_t words[2] = {0x89ABCDEFu, 0x01234567u};
    ca->q.quadruple.imm.ptr = words;
    data_unit pooled = unit(0x35, 0xFFFF);
    set_loperand(&e.ia, e.slot(0), &low, &high, &pooled);
    expect_op(low, 'X', 'I', (intptr_t)&words[0], nullptr, "pool constant low");
    expect_op(high, 'X', 'I', (intptr_t)&words[1], nullptr, "pool constant high");
    data_unit made = unit(0x36, 0);
    set_loperand(&e.ia, e.slot(0), &low, &high, &made);
    expect_op(low, 'C', 'I', (intptr_t)(int32_t)0x89ABCDEF, nullptr, "made constant low");
    expect_op(high, 'C', 'I', 0x01234567, nullptr, "made constant high");
    data_unit arg = unit(0x32, 0);
    arg.unit.d.data_pair.first = 1;
    arg.unit.d.data_pair.second = 2;
    set_loperand(&e.ia, e.slot(0), &low, &high, &arg);
    expect_op(low, 'S', 'I', 2, &arg, "argument low");
    EXPECT_EQ(low.uoffset, 3);
    expect_op(high, 'S', 'I', 1, &arg, "argument high");
    EXPECT_EQ(high.uoffset, 2);
    data_unit none = unit(0, 0xFFFF);
    set_loperand(&e.ia, e.slot(0), &low, &high, &none);
    expect_op(low, 0, 0, -1, nullptr, "absent low");
    expect_op(high, 0, 0, -1, nullptr, "absent high");
    data_unit int_local = unit(0x11, 4);
    set_loperand(&e.ia, e.slot(0), &low, &high, &int_local);
    expect_op(low, 'L', 'I', 4, &int_local, "int local");
    expect_op(high, 0, 0, -1, nullptr, "int local, no high word");
}

TEST_F(quad_setters, LongDestinationWordsThatNeedNoStore)
{
    struct { uint16_t bits; bool low_vacant, high_vacant; } rows[] = {
        {0x000, false, false}, {0x200, true, false}, {0x100, false, true}, {0x300, true, true},
    };
    for (auto &r : rows) {
        Emission e;
        CattrT ca = e.q.add(e.b, OPC_LOP2, -1, -1);
        *dest_cattr(ca) = unit((uint16_t)(0x31 | r.bits), 8);
        *src1_cattr(ca) = unit(0x31, 10);
        *src2_cattr(ca) = unit(0x13, 1);
        OPINFO dl{}, dh{}, s1l{}, s1h{}, s2l{}, s2h{};
        set_3loperands(&e.ia, e.slot(0), &dl, &dh, &s1l, &s1h, &s2l, &s2h);
        EXPECT_EQ(dl.otype == 0, r.low_vacant) << r.bits;
        EXPECT_EQ(dh.otype == 0, r.high_vacant) << r.bits;
        EXPECT_EQ(s1l.data.offset, 11);
        EXPECT_EQ(s1h.data.offset, 10);
        EXPECT_EQ(s2l.data.offset, 1);
        EXPECT_EQ(s2h.data.offset, 0);
    }
}

TEST_F(quad_setters, FloatingOperandsAndStrictConstants)
{
    Emission e;
    CattrT ca = e.q.add(e.b, OPC_DOP2, -1, -1);
    OPINFO op{};
    data_unit two = unit(0x53, 2);
    set_foperand(&e.ia, e.slot(0), &op, &two);
    expect_op(op, 'C', 'F', 2, nullptr, "float code");
    data_unit local = unit(0x41, 12);
    set_foperand(&e.ia, e.slot(0), &op, &local);
    expect_op(op, 'L', 'D', 12, &local, "double local");
    data_unit arg = unit(0x52, 0);
    arg.unit.d.data_pair.first = 1;
    arg.unit.d.data_pair.second = 4;
    set_foperand(&e.ia, e.slot(0), &op, &arg);
    expect_op(op, 'S', 'F', 1, nullptr, "float argument");
    EXPECT_EQ(op.uoffset, 4);
    data_unit none = unit(0x40, 0xFFFF);
    set_foperand(&e.ia, e.slot(0), &op, &none);
    expect_op(op, 0, 0, -1, nullptr, "absent");

    struct { uint32_t lo, hi; bool is_double; bool strict; } constants[] = {
        {0, 0x7FF00000u, true, true},           // positive infinity
        {0, 0xFFF00000u, true, true},           // negative infinity
        {0, 0x3FF80000u, true, false},          // 1.5
        {0xFFFFFFFFu, 0x7FEFFFFFu, true, true},  // the largest double
        {0x00000001u, 0, true, true},           // the smallest denormal
        {0x7F800000u, 0, false, true},
        {0x3FC00000u, 0, false, false},         // 1.5f
        {0x00000001u, 0, false, true},
    };
    for (auto &c : constants) {
        uint32_t words[2] = {c.lo, c.hi};
        ca->attr = OPC_DOP2;
        ca->q.quadruple.imm.ptr = words;
        data_unit k = unit(c.is_double ? 0x45 : 0x55, 0xFFFF);
        set_foperand(&e.ia, e.slot(0), &op, &k);
        expect_op(op, 'X', c.is_double ? 'D' : 'F', (intptr_t)words, nullptr, "pool constant");
        EXPECT_EQ((ca->attr & CATTR_STRICT) != 0, c.strict) << std::hex << c.hi << ":" << c.lo;
        data_unit made = unit(c.is_double ? 0x46 : 0x56, 0);
        ca->attr = OPC_DOP2;
        set_foperand(&e.ia, e.slot(0), &op, &made);
        EXPECT_EQ(op.otype, 'Y');
        EXPECT_EQ(ca->attr & CATTR_STRICT, 0u);
    }
}

TEST_F(quad_setters, OperandLists)
{
    Emission e;
    CattrT ca = e.q.add(e.b, OPC_MEMCOPY, -1, -1);
    ca->q.quadruple.source.op_list = nullptr;
    ASSERT_EQ(Set_OPRAND(0x11, 3, ca, &e.q.m), JIT_SUCCESS_RETURN);
    ASSERT_EQ(Set_OPRAND(0x31, 6, ca, &e.q.m), JIT_SUCCESS_RETURN);
    OPINFO ops[3];
    memset(ops, 0x55, sizeof ops);
    set_operand_list(&e.ia, e.slot(0), ops, 3);
    EXPECT_EQ(ops[0].data.offset, 3);
    expect_op(ops[1], 'L', 'I', 7, ops[1].dunit, "long low word");
    expect_op(ops[2], 'L', 'I', 6, ops[2].dunit, "long high word");

    CattrT cb = e.q.add(e.b, OPC_MEMCOPY, -1, -1);
    cb->q.quadruple.source.op_list = nullptr;
    ASSERT_EQ(Set_OPRAND(0x31, 6, cb, &e.q.m), JIT_SUCCESS_RETURN);
    ASSERT_EQ(Set_OPRAND(0x11, 3, cb, &e.q.m), JIT_SUCCESS_RETURN);
    memset(ops, 0x55, sizeof ops);
    set_operand_list(&e.ia, e.slot(1), ops, 3);
    expect_op(ops[0], 'L', 'I', 7, ops[0].dunit, "a long not last is one word");
    expect_op(ops[1], 'L', 'I', 3, ops[1].dunit, "int");
    expect_op(ops[2], 0, 0, -1, nullptr, "rest vacant");

    ASSERT_EQ(Set_OPRAND(0x51, 14, cb, &e.q.m), JIT_SUCCESS_RETURN);
    memset(ops, 0x55, sizeof ops);
    set_operand_list(&e.ia, e.slot(1), ops, 2);   // the list is cut at two
    EXPECT_EQ(ops[1].data.offset, 3);
}

TEST_F(quad_setters, ConstantsDefinedEarlierInTheBlockBecomeTheOperand)
{
    Emission e;
    // (the operand forms: the fold pairs a definition with the quadruple that reads it)
    CattrT def = e.q.add(e.b, OPC_FCONST, -1, -1);
    def->q.quadruple.tag_opc |= UD_SINGLEOPRND;
    *dest_cattr(def) = unit(0x51 | 0x2000, 24);
    *src1_cattr(def) = unit(0x53, 2);
    CattrT use = e.q.add(e.b, OPC_FOP2, -1, -1);
    use->q.quadruple.tag_opc |= UD_DOUBLEOPRND;
    *dest_cattr(use) = unit(0x51, 25);
    *src1_cattr(use) = unit(0x51 | 0x2000, 24);
    *src2_cattr(use) = unit(0x51, 26);
    OPINFO d{}, s1{}, s2{};
    set_3foperands(&e.ia, e.slot(1), &d, &s1, &s2);
    expect_op(s1, 'C', 'F', 2, nullptr, "folded constant");
    expect_op(s2, 'L', 'F', 26, src2_cattr(use), "plain local");
    expect_op(d, 'L', 'F', 25, dest_cattr(use), "destination");

    // Not a candidate: the operand stays the local.
    src1_cattr(use)->unit.tag = 0x51;
    set_3foperands(&e.ia, e.slot(1), nullptr, &s1, nullptr);
    expect_op(s1, 'L', 'F', 24, src1_cattr(use), "unmarked");

    CattrT ldef = e.q.add(e.b, OPC_LCONST, -1, -1);
    ldef->q.quadruple.tag_opc |= UD_SINGLEOPRND;
    *dest_cattr(ldef) = unit(0x31 | 0x2000, 20);
    *src1_cattr(ldef) = unit(0x14, 9);
    CattrT luse = e.q.add(e.b, OPC_LOP2, -1, -1);
    luse->q.quadruple.tag_opc |= UD_DOUBLEOPRND;
    *dest_cattr(luse) = unit(0x31, 16);
    *src1_cattr(luse) = unit(0x31, 16);
    *src2_cattr(luse) = unit(0x31 | 0x2000, 20);
    OPINFO dl{}, dh{}, s1l{}, s1h{}, s2l{}, s2h{};
    set_3loperands(&e.ia, e.slot(3), &dl, &dh, &s1l, &s1h, &s2l, &s2h);
    expect_op(s2l, 'C', 'I', -9, nullptr, "folded long low");
    expect_op(s2h, 'C', 'I', -1, nullptr, "folded long high");
    EXPECT_EQ(s1l.data.offset, 17);
}

TEST_F(quad_setters, MissingWordCopiesEndTheCompilation)
{
    Emission e;
    e.q.add(e.b, OPC_LOP2, -1, -1);
    e.q.m.wsid_local = nullptr;   // the pool gives nothing
    data_unit du = unit(0x31, 10);
    OPINFO low{}, high{};
    ::testing::internal::CaptureStderr();
    volatile int reached = 0;
    int value = setjmp(env);
    if (value == 0) {
        set_loperand(&e.ia, e.slot(0), &low, &high, &du);
        reached = 1;
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(value, JIT_WMEM_NOMEM);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(err, "this should not occur\n");
}

} // namespace
