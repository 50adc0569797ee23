// The quadruple optimizer's own passes on methods built by hand in quadruple form: NOP slots,
// the early and late IA-32 transforms with the constant splitter, the colour hints, the
// every-path-throws and last-call marks, the delayed index update and compare fusion, the
// classification of locals and the receiver test of calls. Expected code is written as dump
// lines worked out by hand from the rules; the constant splitter is checked against the sums
// its terms make.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jit_qopt.h"
#include "jit_stack.h"
#include "jit_wmem.h"
#include "quad_fixture.h"

namespace {

// ---------------------------------------------------------------------------------------
// Operands

data_unit unit(unsigned mc, unsigned type, int data)
{
    data_unit u{};
    u.unit.tag = (uint16_t)(mc | (type << 4));
    u.unit.d.data = (uint16_t)data;
    return u;
}
data_unit I(int v) { return unit(MC_LOCAL, TP_INT, v); }
data_unit Iu(int v) { data_unit u = I(v); u.unit.tag |= 0x100; return u; }   // last use
data_unit Lg(int v) { return unit(MC_LOCAL, TP_LONG, v); }
data_unit F(int v) { return unit(MC_LOCAL, TP_FLOAT, v); }
data_unit A(int v) { return unit(MC_LOCAL, TP_OBJECT, v); }
data_unit K(int v) { return v < 0 ? unit(MC_NEG_LITERAL, TP_INT, -v) : unit(MC_POS_LITERAL, TP_INT, v); }
data_unit IMM() { return unit(MC_IdxLITERAL, TP_INT, DU_DATA_NONE); }
data_unit ARG(unsigned type, int ordinal, int word)
{
    data_unit u = unit(MC_ARGUMENT, type, 0);
    u.unit.d.data_pair.first = (uint8_t)ordinal;
    u.unit.d.data_pair.second = (uint8_t)word;
    return u;
}
data_unit NONE() { return data_unit{}; }

// ---------------------------------------------------------------------------------------
// A method in quadruple form: blocks 1..n of quadruples between the pseudo entry and terminal.

struct QMethod {
    MinfoT m{};
    DFA_ATTR_TYPE dfa{};
    ClassClass cb{};
    MethodBlock mb{};
    CRinfoT cr{};
    std::vector<BBattrT *> table;
    std::vector<std::vector<CattrT>> code;
    std::vector<std::vector<BBidxT>> succ;
    std::vector<int32_t> dfs;
    std::vector<BBidxT> terminal_preds;

    QMethod(int n_real, int nlocals)
    {
        m.wsid = jit_wmem_init(0, FALSE);
        m.wsid_local = jit_wmem_init(0, FALSE);
        m.nlocals = m.nlocals_orig = (uint16_t)nlocals;
        cb.name = const_cast<char *>("Q");
        mb.member.clazz = &cb;
        mb.member.name = const_cast<char *>("m");
        mb.member.signature = const_cast<char *>("()V");
        mb.nlocals = (uint16_t)nlocals;
        m.mb = &mb;
        m.dfa_attr = &dfa;
        m._crinfo = &cr;
        m.method_attrib = MATTR_QUADRUPLE | MATTR_NO_UDCHAIN;
        int n = n_real + 2;
        code.resize(n);
        succ.resize(n);
        for (int b = 0; b < n; b++) {
            auto *bb = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, m.wsid, sizeof(BBattrT)));
            *bb = BBattrT{};
            bb->bb_id = b;
            bb->try_region_no = -1;
            table.push_back(bb);
            dfs.push_back(b);
        }
        succ[0] = {1};
    }
    CattrT add(int b, int opc, int idx1, data_unit d, data_unit s1, data_unit s2, unsigned shape, uint16_t ef = 0xF)
    {
        auto *ca = static_cast<CattrT>(jit_wmem_alloc(TRUE, m.wsid, sizeof(codeattribute)));
        *ca = codeattribute{};
        ca->attr = (uint32_t)opc;
        ca->u.h.idx1 = (uint16_t)idx1;
        QUAD(ca).tag_opc = (uint16_t)((ef << 12) | shape);
        QUAD(ca).destination = d;
        QUAD(ca).source.s.first = s1;
        QUAD(ca).source.s.second = s2;
        code[b].push_back(ca);
        return ca;
    }
    CattrT q2(int b, int opc, int op, data_unit d, data_unit s1, data_unit s2, uint16_t ef = 0xF)
    {
        return add(b, opc, op, d, s1, s2, UD_DOUBLEOPRND, ef);
    }
    CattrT q1(int b, int opc, int op, data_unit d, data_unit s1, uint16_t ef = 0xF)
    {
        return add(b, opc, op, d, s1, NONE(), UD_SINGLEOPRND, ef);
    }
    CattrT q0(int b, int opc, int op = 0) { return add(b, opc, op, NONE(), NONE(), NONE(), UD_NOOPRND); }
    CattrT list(int b, int opc, int op, data_unit d, std::vector<data_unit> sources)
    {
        CattrT ca = add(b, opc, op, d, NONE(), NONE(), UD_MULTIPLEOPRND);
        oprnd_list **link = &QUAD(ca).source.op_list;
        *link = nullptr;
        for (const data_unit &u : sources) {
            auto *node = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, m.wsid, sizeof(oprnd_list)));
            node->source = u;
            node->next = nullptr;
            *link = node;
            link = &node->next;
        }
        return ca;
    }
    void edges(int b, std::vector<BBidxT> s) { succ[b] = std::move(s); }

    // The tables as the front end leaves them: successor arcs counted on their targets, a
    // straight chain where no edges were given, the terminal listing the blocks that end there.
    void finish()
    {
        int n = (int)table.size();
        m.n_bb = m.bb_table_size = n;
        m.bb_table = table.data();
        m.n_code = 0;
        for (int b = 0; b < n; b++) {
            BBattrT *bb = table[b];
            if (b > 0 && b < n - 1 && succ[b].empty())
                succ[b] = {(BBidxT)(b + 1)};
            auto *t = static_cast<CattrT *>(jit_wmem_alloc(TRUE, m.wsid, sizeof(CattrT) * (code[b].size() + 1)));
            for (size_t k = 0; k < code[b].size(); k++)
                t[k] = code[b][k];
            t[code[b].size()] = nullptr;
            bb->ca_table = t;
            bb->n_code = bb->ca_table_size = (uint32_t)code[b].size();
            m.n_code += (int32_t)code[b].size();
            if (b == n - 1)
                continue;
            auto *f = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, m.wsid, sizeof(BBidxT) * (succ[b].size() + 1)));
            for (size_t k = 0; k < succ[b].size(); k++) {
                f[k] = succ[b][k];
                table[succ[b][k]]->n_bwd_entry++;
                if (succ[b][k] == n - 1)
                    terminal_preds.push_back(b);
            }
            bb->fwd_entry = f;
            bb->n_fwd_entry = (int32_t)succ[b].size();
        }
        table[n - 1]->fwd_entry = terminal_preds.data();
        m.n_dfs_list = n;
        m.dfs_list = dfs.data();
    }
    std::vector<std::string> lines(int b) const
    {
        std::vector<std::string> out;
        const BBattrT *bb = m.bb_table[b];
        for (uint32_t k = 0; k < bb->n_code; k++)
            out.push_back(dump_line(bb->ca_table[k]));
        return out;
    }
};

using Lines = std::vector<std::string>;

class QPasses : public QuadTest {
protected:
    int saved_type = 0;
    void SetUp() override
    {
        QuadTest::SetUp();
        saved_type = lumora_processor_type;
    }
    void TearDown() override
    {
        lumora_processor_type = saved_type;
        QuadTest::TearDown();
    }
};

// ---------------------------------------------------------------------------------------
// The constant splitter

TEST_F(QPasses, SplitShiftAndAddWorkedExamples)
{
    struct Case {
        uint32_t val;
        std::vector<int> terms;   // +p as p, -p as -(p + 1)
    };
    auto term = [](char pos, char sign) { return sign ? -(pos + 1) : (int)pos; };
    const Case cases[] = {
        {3, {0, 1}}, {7, {-1, 3}}, {10, {1, 3}}, {23, {-1, 3, 4}}, {0xFFFFFFFFu, {-1}},
        {0xE0000001u, {-30, 0}}, {0, {}}, {8, {3}}, {1, {0}}, {0xFFFFFFF8u, {-4}},
    };
    for (const Case &c : cases) {
        char pos[64], sign[64];
        int n = split_shift_and_add(pos, sign, c.val);
        std::vector<int> got;
        for (int k = 0; k < n; k++)
            got.push_back(term(pos[k], sign[k]));
        EXPECT_EQ(got, c.terms) << std::hex << c.val;
    }
}

// Every split sums to its value modulo 2^32, and its last term is an addition whenever one is.
TEST_F(QPasses, SplitShiftAndAddSumsToTheValue)
{
    std::vector<uint32_t> values = {0x80000000u, 0x7FFFFFFFu, 0x55555555u, 0xAAAAAAAAu, 65535, 65536, 0xFFFF0000u};
    for (uint32_t v = 0; v < 5000; v++)
        values.push_back(v);
    for (uint32_t v = 0; v < 2000; v++)
        values.push_back(0u - v);
    for (uint32_t x = 12345; values.size() < 20000; x = x * 1103515245u + 12345u)
        values.push_back(x);
    for (uint32_t v : values) {
        char pos[64], sign[64];
        int n = split_shift_and_add(pos, sign, v);
        uint32_t sum = 0;
        bool any_add = false;
        for (int k = 0; k < n; k++) {
            ASSERT_GE(pos[k], 0);
            ASSERT_LT(pos[k], 32);
            sum += sign[k] ? 0u - (1u << pos[k]) : (1u << pos[k]);
            any_add = any_add || sign[k] == 0;
        }
        ASSERT_EQ(sum, v) << std::hex << v;
        if (any_add)
            ASSERT_EQ(sign[n - 1], 0) << std::hex << v;
    }
}

// ---------------------------------------------------------------------------------------
// NOP slots

TEST_F(QPasses, InsertNopSlots)
{
    struct Case {
        int tgt, before, after;
        Lines expected;
        int offset;
    };
    const Case cases[] = {
        {0, 2, 0, {"removed", "removed", "IMOVE I0 <- I#0  ef=F", "IMOVE I1 <- I#1  ef=F", "IMOVE I2 <- I#2  ef=F"}, 2},
        {2, 0, 1, {"IMOVE I0 <- I#0  ef=F", "IMOVE I1 <- I#1  ef=F", "IMOVE I2 <- I#2  ef=F", "removed"}, 0},
        {1, 1, 2,
         {"IMOVE I0 <- I#0  ef=F", "removed", "IMOVE I1 <- I#1  ef=F", "removed", "removed", "IMOVE I2 <- I#2  ef=F"},
         1},
        {7, 0, 0, {"IMOVE I0 <- I#0  ef=F", "IMOVE I1 <- I#1  ef=F", "IMOVE I2 <- I#2  ef=F"}, 0},
    };
    for (const Case &c : cases) {
        QMethod q(1, 4);
        for (int i = 0; i < 3; i++)
            q.q1(1, OPC_IMOVE, 0, I(i), K(i));
        q.finish();
        int offset = -1;
        ASSERT_TRUE(InsertNOP_codeattr(&q.m, 1, c.tgt, c.before, c.after, &offset));
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(q.lines(1), c.expected);
        EXPECT_EQ(q.m.n_code, 3 + c.before + c.after);
        for (uint32_t k = 0; k < q.m.bb_table[1]->n_code; k++) {
            CattrT ca = q.m.bb_table[1]->ca_table[k];
            if (Get_REMOVED(ca)) {
                EXPECT_EQ(Get_OPC(ca), 0u);
                EXPECT_EQ(QUAD(ca).tag_opc, 0xF100);
            }
        }
    }
}

TEST_F(QPasses, SingleNopSlotComesFromTheFreeList)
{
    QMethod q(1, 2);
    q.q1(1, OPC_IMOVE, 0, I(0), K(0));
    q.finish();
    codeattribute spare[2]{};
    *reinterpret_cast<void **>(&spare[0]) = &spare[1];
    *reinterpret_cast<void **>(&spare[1]) = nullptr;
    q.m.top_free_cattr_single = &spare[0];
    int offset = -1;
    ASSERT_TRUE(InsertNOP_codeattr(&q.m, 1, 0, 1, 0, &offset));
    EXPECT_EQ(q.m.bb_table[1]->ca_table[0], &spare[0]);
    EXPECT_EQ(q.m.top_free_cattr_single, &spare[1]);
}

} // namespace
