// The opcode property words and the typed-opcode table as listed for the quadruple form, the
// widened numbering of floating-point stack registers and the three operand-list setters.
#include "quad_fixture.h"

#include <sstream>

namespace {

using quad_tables = QuadTest;

// Each property bit with the opcodes that have it, in the list form of the form's description.
const struct {
    uint32_t bit;
    const char *opcodes;
} property_lists[] = {
    {0x1, "1, 3, 10, 12, 19, 21, 27, 29, 35, 37, 84, 92, 111, 112, 115, 126-130, 133-137, 167"},
    {0x2, "1, 2, 3, 10, 11, 12, 19, 20, 21, 27, 28, 29, 36, 84, 92, 134-137"},
    {0x4, "1-5, 9-13, 15, 18-23, 26-31, 34, 36, 84-95, 122-125, 134-138, 146-148"},
    {0x8, "7, 17, 25, 33, 41, 53-58, 65-69, 75-79, 114, 117, 149, 150, 151, 153, 159, 172, 189-193, 197, 205"},
    {0x10, "43-47, 106"},
    {0x20, "0, 8, 9, 38, 39, 43-48, 106, 107, 109, 146, 147, 148, 155, 164, 165, 166, 203, 206, 209"},
    {0x40, "122-125, 138"},
    {0x80, "6, 7, 16, 17, 24, 25, 32, 33, 40, 41, 52-58, 60-69, 83, 108, 113, 114, 131, 139, 140, 158, 159, 168, "
           "196, 197"},
    {0x100, "6, 11, 16, 20, 24, 28, 32, 40, 60-64, 70-74, 83, 105, 113, 135, 136, 137, 140, 143, 157, 158, 196"},
    {0x200, "1, 3, 4, 5, 8, 9, 10, 12, 13, 15, 18, 19, 21, 22, 23, 26, 27, 29, 30, 31, 34, 35, 37, 38, 39, 43-48, "
            "84-95, 106, 111, 112, 115, 122-125, 133-138, 141, 142, 145-148, 165, 166, 167"},
    {0x400, "53-59, 172"},
    {0x800, "60-64, 131"},
    {0x1000, "65-69, 159"},
    {0x2000, "70-74"},
    {0x4000, "75-79"},
    {0x8000, "4, 5, 8, 9, 13, 14, 15, 18, 22, 23, 26, 30, 31, 34, 38, 39, 48, 50, 51, 84-95, 141, 142, 145-148, 173, "
             "177-183, 200"},
    {0x10000, "126-130"},
    {0x20000, "6, 16, 24, 32, 40, 113, 196"},
    {0x40000, "7, 17, 25, 33, 41, 114, 197"},
    {0x80000, "107, 119, 120, 152, 161, 162, 163, 210, 211"},
    {0x400000, "126, 128, 130"},
};

bool listed(const char *list, int opc)
{
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        int lo = 0, hi = 0;
        if (sscanf(item.c_str(), " %d-%d", &lo, &hi) == 2) {
            if (lo <= opc && opc <= hi)
                return true;
        } else if (sscanf(item.c_str(), " %d", &lo) == 1 && lo == opc) {
            return true;
        }
    }
    return false;
}

TEST_F(quad_tables, PropertyWordOfEveryOpcode)
{
    for (int opc = 0; opc < N_OPC_QUADRUPLE; opc++) {
        uint32_t expected = 0;
        for (auto &row : property_lists)
            if (listed(row.opcodes, opc))
                expected |= row.bit;
        EXPECT_EQ(opc_info_quadruple[opc], expected) << "opcode " << opc;
    }
}

TEST_F(quad_tables, ReferenceWords)
{
    const struct { int opc; uint32_t word; } rows[] = {
        {OPC_ILOAD, 0x207}, {OPC_ICONST, 0x6}, {OPC_IOP2, 0x8204}, {OPC_IALOAD, 0x20180},
        {OPC_IASTORE, 0x40088}, {OPC_IINVOKE, 0x488}, {OPC_AGETFIELD, 0x980}, {OPC_APUTFIELD, 0x1088},
        {OPC_FMOVE, 0x307}, {OPC_JSR, 0x80020}, {OPC_LAST_INDEX, 0x80000}, {OPC_OTHER, 0x20},
    };
    for (auto &r : rows)
        EXPECT_EQ(opc_info_quadruple[r.opc], r.word) << "opcode " << r.opc;
    EXPECT_TRUE(IS_QUADRUPLE_INVOKE(OPC_CLSINIT));
    EXPECT_TRUE(IS_QUADRUPLE_GETFIELD(OPC_EGETFIELD));
    EXPECT_TRUE(IS_QUADRUPLE_GETSTATIC(OPC_AGETSTATIC));
    EXPECT_FALSE(IS_QUADRUPLE_GETSTATIC(OPC_APUTSTATIC));
}

TEST_F(quad_tables, InitialisationIsRepeatable)
{
    opc_info_quadruple[5] = 0xDEAD;
    jit_quadruple_initialize();
    EXPECT_EQ(opc_info_quadruple[5], 0x8204u);
    EXPECT_EQ(opc_info_quadruple[OPC_LAST_INDEX], 0x80000u);
}

TEST_F(quad_tables, TypedOpcodeTable)
{
    const uint8_t rows[N_OPC_TABLE_TYPE][10] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0},
        {134, 60, 65, 70, 75, 2, 6, 7, 0x10, 0},
        {167, 64, 69, 74, 79, 36, 40, 41, 0x20, 0},
        {136, 61, 66, 71, 76, 11, 16, 17, 0x30, 1},
        {137, 63, 68, 73, 78, 28, 32, 33, 0x40, 1},
        {135, 62, 67, 72, 77, 20, 24, 25, 0x50, 0},
        {133, 0, 0, 0, 0, 0, 113, 114, 0x60, 0},
        {167, 0, 0, 0, 0, 0, 113, 114, 0x70, 0},
        {134, 0, 0, 0, 0, 0, 0, 0, 0x80, 0},
    };
    for (int t = 0; t < N_OPC_TABLE_TYPE; t++) {
        const OPC_TABLE_TYPE &e = opc_table_type[t];
        const uint8_t got[10] = {e.xmove, e.xgetfield, e.xputfield, e.xgetstatic, e.xputstatic, e.xconst,
                                 e.xaload, e.xastore, (uint8_t)e.xqtype, e.two_word};
        for (int c = 0; c < 10; c++)
            EXPECT_EQ(got[c], rows[t][c]) << "type " << t << " column " << c;
        EXPECT_EQ(e.xqtype >> 8, 0);
        EXPECT_EQ(e.padding1, 0);
        EXPECT_EQ(e.padding2, 0u);
    }
    EXPECT_EQ(opc_table_type[OPC_TYPE_L].xqtype >> 4, TP_LONG);
    EXPECT_EQ(opc_table_type[OPC_TYPE_F].xqtype >> 4, TP_FLOAT);
}

TEST_F(quad_tables, OpcodeNamesAreReserved)
{
    for (int i = 0; i < N_OPC_QUADRUPLE; i++)
        EXPECT_EQ(OPC_names[i], nullptr);
}

TEST_F(quad_tables, WidenedFloatingPointNumbers)
{
    MinfoT m{};
    m.max_fp_stack_orig = 4;
    m.maxstack = 8;
    const int8_t vector[3] = {0, 1, 0};
    const int expected[4] = {0, 1, 3, 4};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(double_index(&m, vector, k), expected[k]) << k;
    const int8_t all[3] = {1, 1, 1};
    EXPECT_EQ(double_index(&m, all, 0), 0);
    EXPECT_EQ(double_index(&m, all, -1), -1);
    EXPECT_EQ(double_index_BB(&m, all, 3), 6);
}

TEST_F(quad_tables, OperandListsInCallOrder)
{
    QuadMethod q(4, 2, 0);
    int b = q.block();
    CattrT ca = q.add(b, OPC_IASTORE, -1, -1);
    ca->q.quadruple.source.op_list = nullptr;
    ASSERT_EQ(Set_OPRAND(0x21, 7, ca, &q.m), JIT_SUCCESS_RETURN);
    ASSERT_EQ(Set_OPRAND_WITH_COLOR(0x11, 0x12345, 4, TRUE, ca, &q.m), JIT_SUCCESS_RETURN);
    ASSERT_EQ(Set_OPRAND_ARG(0x10, 3, 1, 2, FALSE, ca, &q.m), JIT_SUCCESS_RETURN);
    ASSERT_EQ(Set_OPRAND_ARG(0x10, 5, 2, 0, TRUE, ca, &q.m), JIT_SUCCESS_RETURN);
    oprnd_list *p = ca->q.quadruple.source.op_list;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->source.unit.tag, 0x21);
    EXPECT_EQ(p->source.unit.d.data, 7);
    EXPECT_EQ(p->source.color, 0);
    EXPECT_EQ(p->source.ref_chain.ref.pos, 0u);
    p = p->next;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->source.unit.tag, 0x1011);
    EXPECT_EQ(p->source.unit.d.data, 0x2345);   // the low 16 bits
    EXPECT_EQ(p->source.color, 4);
    p = p->next;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->source.unit.tag, 0x12);
    EXPECT_EQ(p->source.unit.d.data_pair.first, 1);    // ordinal within the class
    EXPECT_EQ(p->source.unit.d.data_pair.second, 3);   // word position
    EXPECT_EQ(p->source.color, 2);
    p = p->next;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->source.unit.tag, 0x1012);
    EXPECT_EQ(p->next, nullptr);
}

TEST_F(quad_tables, OperandSetterWithoutMemoryReportsIt)
{
    QuadMethod q(4, 2, 0);
    int b = q.block();
    CattrT ca = q.add(b, OPC_IASTORE, -1, -1);
    ca->q.quadruple.source.op_list = nullptr;
    q.m.wsid = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Set_OPRAND(0x21, 7, ca, &q.m), JIT_FAIL_RETURN);
    EXPECT_EQ(Set_OPRAND_ARG(0x20, 0, 0, 0, FALSE, ca, &q.m), JIT_FAIL_RETURN);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "not enough memory for making quadruple\nnot enough memory for making quadruple\n");
    EXPECT_EQ(ca->q.quadruple.source.op_list, nullptr);
}

TEST_F(quad_tables, RecordLayouts)
{
    EXPECT_EQ(sizeof(codeattribute), 80u);
    EXPECT_EQ(offsetof(codeattribute, q) + offsetof(Quadruple, destination) + offsetof(data_unit, ref_chain),
              offsetof(codeattribute, q) + offsetof(UraQuad, d6));
    EXPECT_EQ(offsetof(Quadruple, source) + offsetof(data_unit, ref_chain), offsetof(UraQuad, u1.s1.d13));
    EXPECT_EQ(offsetof(Quadruple, source) + sizeof(data_unit) + offsetof(data_unit, ref_chain),
              offsetof(UraQuad, u1.s1.data19));
    EXPECT_EQ(offsetof(Quadruple, mb), offsetof(UraQuad, reserved9));
}

} // namespace
