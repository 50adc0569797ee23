// Small methods for the DAG optimizer's tests: quadruples with operands put into the blocks of a
// hand-built graph (loop_graph.h), and the arenas of a run set up and freed around a test.
#pragma once

#include <cstring>
#include <vector>

#include "dopt.h"
#include "loop_graph.h"
#include "jit_jump_conditions.h"

inline data_unit lv(uint16_t slot, unsigned type = TP_INT)
{
    data_unit d{};
    d.unit.tag = (uint16_t)(MC_LOCAL | (type << 4));
    d.unit.d.data = slot;
    return d;
}

inline data_unit lit(int v)
{
    data_unit d{};
    d.unit.tag = (uint16_t)((v < 0 ? MC_NEG_LITERAL : MC_POS_LITERAL) | (TP_INT << 4));
    d.unit.d.data = (uint16_t)(v < 0 ? -v : v);
    return d;
}

// Quadruples with operands put into the blocks of a hand-built graph, before the block's last
// quadruple when that one branches or returns.
struct Prog {
    LoopGraph g;
    explicit Prog(int n_real, uint16_t nlocals) : g(n_real) { g.m.nlocals = nlocals; }

    CattrT quad(uint32_t opc, data_unit dst, std::vector<data_unit> src, uint16_t idx1 = 0)
    {
        CattrT q = static_cast<CattrT>(jit_wmem_alloc(TRUE, g.m.wsid, sizeof(codeattribute)));
        memset(q, 0, sizeof *q);
        q->attr = opc;
        q->u.h.idx1 = idx1;
        QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | src.size());
        QUAD(q).destination = dst;
        if (src.size() > 0)
            QUAD(q).source.s.first = src[0];
        if (src.size() > 1)
            QUAD(q).source.s.second = src[1];
        return q;
    }
    // Appends `q` to block b, before a closing branch or return.
    void put(int b, CattrT q)
    {
        BBattrT *bb = g.bb(b);
        CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, g.m.wsid, (bb->n_code + 2) * sizeof(CattrT)));
        uint32_t n = bb->n_code, keep_last = 0;
        if (n > 0) {
            uint32_t opc = Get_OPC(bb->ca_table[n - 1]);
            keep_last = (opc == OPC_ICMP1 || opc == OPC_ICMP2 || opc == OPC_ACMP1 || opc == OPC_GOTO || opc == OPC_IRETURN) ? 1 : 0;
        }
        uint32_t k = 0;
        for (uint32_t i = 0; i + keep_last < n; i++)
            table[k++] = bb->ca_table[i];
        table[k++] = q;
        if (keep_last)
            table[k++] = bb->ca_table[n - 1];
        bb->ca_table = table;
        bb->n_code = bb->ca_table_size = k;
        g.m.n_code++;
    }
    void iconst(int b, uint16_t slot, int v) { put(b, quad(OPC_ICONST, lv(slot), {lit(v)})); }
    void op(int b, uint16_t dst, data_unit x, int opb, data_unit y) { put(b, quad(OPC_IOP2, lv(dst), {x, y}, (uint16_t)opb)); }
    // The compare of block b (built by cond) reads x and y.
    void compare(int b, data_unit x, data_unit y)
    {
        BBattrT *bb = g.bb(b);
        CattrT q = bb->ca_table[bb->n_code - 1];
        QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_DOUBLEOPRND);
        QUAD(q).source.s.first = x;
        QUAD(q).source.s.second = y;
    }
    void returns(int b, data_unit x)
    {
        BBattrT *bb = g.bb(b);
        CattrT q = bb->ca_table[bb->n_code - 1];
        QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
        QUAD(q).source.s.first = x;
    }
};

inline void start(DoptT &d, MinfoT *m)
{
    init_dopt(&d, m);
    d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
    d.code_size_hint = 1024;
    d.term_stack_size_hint = 128;
    ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
    ASSERT_TRUE(dopt_set_region_from_minfo(&d, m));
}

inline void finish(DoptT &d)
{
    dopt_free_temp(&d);
    dopt_free_perm(&d);
    dopt_free_eter(&d);
}

// The reference interpreter of the int subset: constants, two-operand operations, compares
// with their condition codes, jumps, fall-throughs and returns, over the block table and the
// successor arrays as they stand. Locals start as `poison`; a read of a slot outside the
// method's count fails the test.
struct Outcome {
    bool returned = false;
    int value = 0;
    int steps = 0;
};

inline Outcome interpret(const MinfoT *m, int poison = 0x5a5a, const std::vector<int> &entry = {})
{
    Outcome out;
    std::vector<int> locals(m->nlocals, poison);
    for (size_t i = 0; i < entry.size() && i < locals.size(); i++)
        locals[i] = entry[i];
    auto val = [&](const data_unit &d) -> int {
        switch (Get_memclass_dunit(&d)) {
        case MC_LOCAL:
            EXPECT_LT(d.unit.d.data, m->nlocals);
            return d.unit.d.data < m->nlocals ? locals[d.unit.d.data] : poison;
        case MC_POS_LITERAL:
            return d.unit.d.data;
        case MC_NEG_LITERAL:
            return -(int)d.unit.d.data;
        default:
            ADD_FAILURE() << "operand class " << Get_memclass_dunit(&d);
            return 0;
        }
    };
    auto set = [&](const data_unit &d, int v) {
        EXPECT_EQ(Get_memclass_dunit(&d), (unsigned)MC_LOCAL);
        EXPECT_LT(d.unit.d.data, m->nlocals);
        if (d.unit.d.data < m->nlocals)
            locals[d.unit.d.data] = v;
    };
    int b = m->bb_table[0]->fwd_entry[0];
    while (out.steps < 10000) {
        if (b <= 0 || b >= m->n_bb - 1)
            return out;
        const BBattrT *bb = m->bb_table[b];
        int next = bb->n_fwd_entry > 0 ? bb->fwd_entry[0] : -1;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT q = bb->ca_table[i];
            out.steps++;
            if (QUAD(q).tag_opc & TAG_OPC_REMOVED)
                continue;
            const Quadruple &Q = QUAD(q);
            uint32_t shape = Q.tag_opc & 3;
            switch (Get_OPC(q)) {
            case OPC_ICONST:
                set(Q.destination, val(Q.source.s.first));
                break;
            case OPC_IMOVE:
                set(Q.destination, val(Q.source.s.first));
                break;
            case OPC_IOP2: {
                int x = val(Q.source.s.first), y = val(Q.source.s.second), r = 0;
                switch (q->u.h.idx1) {
                case OPB_ADD: r = x + y; break;
                case OPB_SUB: r = x - y; break;
                case OPB_MUL: r = x * y; break;
                default: ADD_FAILURE() << "operation " << q->u.h.idx1;
                }
                set(Q.destination, r);
                break;
            }
            case OPC_ICMP1:
            case OPC_ICMP2: {
                bool taken = false;
                if (shape == UD_DOUBLEOPRND) {
                    int x = val(Q.source.s.first), y = val(Q.source.s.second);
                    switch (q->u.h.idx1) {
                    case JMP_LT: taken = x < y; break;
                    case JMP_LE: taken = x <= y; break;
                    case JMP_GT: taken = x > y; break;
                    case JMP_GE: taken = x >= y; break;
                    case JMP_EQ: taken = x == y; break;
                    case JMP_NE: taken = x != y; break;
                    default: ADD_FAILURE() << "condition " << q->u.h.idx1;
                    }
                }
                next = taken ? bb->fwd_entry[1] : bb->fwd_entry[0];
                break;
            }
            case OPC_IRETURN:
                out.returned = true;
                out.value = shape == UD_SINGLEOPRND ? val(Q.source.s.first) : 0;
                return out;
            default:
                break;
            }
        }
        b = next;
    }
    return out;
}
