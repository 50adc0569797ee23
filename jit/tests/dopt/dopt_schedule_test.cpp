// Heights and widths of blocks, the list scheduler's comparison rule by rule, block orders after
// scheduling, array-length loads folded into their users and split again, operands kept out of
// registers through the write-back, and random int programs run by a reference interpreter of
// the quadruples before and after the optimizer with scheduling on.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "dopt.h"
#include "loop_graph.h"

namespace {

const char *schedule_options =
    "NALL;NQCLASSFLOW;NBCOPT{none}{none};NDOPT{none}{none};NSHRINKLVAR{none}{none};NDOPT_SIMPLIFY;NDOPT_INDUCTION;"
    "NDOPT_COMMON;NDOPT_VERSION;NDOPT_REFORM;NDOPT_TPREMOVE";

class dopt_schedule : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
    }
    void with_schedule_options(LoopGraph &g)
    {
        use_options(g, schedule_options);
        for (int bit : {41, 42, 43, 44})
            g.cr._compileOptionMask[bit / 32] |= 1u << (bit % 32);
    }
};

data_unit lv(uint16_t slot, unsigned type = TP_INT)
{
    data_unit d{};
    d.unit.tag = (uint16_t)(MC_LOCAL | (type << 4));
    d.unit.d.data = slot;
    return d;
}

data_unit lit(int v)
{
    data_unit d{};
    d.unit.tag = (uint16_t)((v < 0 ? MC_NEG_LITERAL : MC_POS_LITERAL) | (TP_INT << 4));
    d.unit.d.data = (uint16_t)(v < 0 ? -v : v);
    return d;
}

data_unit arg(unsigned type, uint8_t ordinal, uint8_t word)
{
    data_unit d{};
    d.unit.tag = (uint16_t)(MC_ARGUMENT | (type << 4));
    d.unit.d.data_pair.first = ordinal;
    d.unit.d.data_pair.second = word;
    return d;
}

// Quadruples put into the blocks of a hand-built graph, before a closing branch or return.
struct Prog {
    LoopGraph g;
    explicit Prog(int n_real, uint16_t nlocals) : g(n_real) { g.m.nlocals = nlocals; }

    CattrT quad(uint32_t opc, data_unit dst, std::vector<data_unit> src, uint16_t idx1 = 0, bool exception_free = true)
    {
        CattrT q = static_cast<CattrT>(jit_wmem_alloc(TRUE, g.m.wsid, sizeof(codeattribute)));
        memset(q, 0, sizeof *q);
        q->attr = opc;
        q->u.h.idx1 = idx1;
        QUAD(q).tag_opc = (uint16_t)((exception_free ? TAG_OPC_EXCEPTION_FREE : 0) | src.size());
        QUAD(q).destination = dst;
        if (src.size() > 0)
            QUAD(q).source.s.first = src[0];
        if (src.size() > 1)
            QUAD(q).source.s.second = src[1];
        return q;
    }
    static bool closing(CattrT q)
    {
        uint32_t opc = Get_OPC(q);
        return opc == OPC_ICMP1 || opc == OPC_ICMP2 || opc == OPC_GOTO || opc == OPC_IRETURN;
    }
    void put(int b, CattrT q)
    {
        BBattrT *bb = g.bb(b);
        CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, g.m.wsid, (bb->n_code + 2) * sizeof(CattrT)));
        uint32_t n = bb->n_code, keep_last = n > 0 && closing(bb->ca_table[n - 1]) ? 1 : 0;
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
    CattrT last(int b) { return g.bb(b)->ca_table[g.bb(b)->n_code - 1]; }
    void compare(int b, data_unit x, data_unit y)
    {
        CattrT q = last(b);
        QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_DOUBLEOPRND);
        QUAD(q).source.s.first = x;
        QUAD(q).source.s.second = y;
    }
    void returns(int b, data_unit x)
    {
        CattrT q = last(b);
        QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
        QUAD(q).source.s.first = x;
    }
};

// The reference interpreter of the int subset (constants, two-operand operations, compares,
// jumps, fall-throughs, returns). Locals start as `poison`.
struct Outcome {
    bool returned = false;
    int value = 0;
    bool operator==(const Outcome &o) const { return returned == o.returned && (!returned || value == o.value); }
};

Outcome interpret(const MinfoT *m, int poison = 0x5a5a)
{
    Outcome out;
    std::vector<int> locals(m->nlocals, poison);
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
        if (d.unit.d.data < m->nlocals)
            locals[d.unit.d.data] = v;
    };
    int b = m->bb_table[0]->fwd_entry[0], steps = 0;
    while (steps < 20000) {
        if (b <= 0 || b >= m->n_bb - 1)
            return out;
        const BBattrT *bb = m->bb_table[b];
        int next = bb->n_fwd_entry > 0 ? bb->fwd_entry[0] : -1;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT q = bb->ca_table[i];
            steps++;
            if (QUAD(q).tag_opc & TAG_OPC_REMOVED)
                continue;
            const Quadruple &Q = QUAD(q);
            uint32_t shape = Q.tag_opc & 3;
            switch (Get_OPC(q)) {
            case OPC_ICONST:
            case OPC_IMOVE:
                set(Q.destination, val(Q.source.s.first));
                break;
            case OPC_IOP2: {
                int x = val(Q.source.s.first), y = val(Q.source.s.second), r = 0;
                switch (q->u.h.idx1) {
                case OPB_ADD: r = (int)((unsigned)x + (unsigned)y); break;
                case OPB_SUB: r = (int)((unsigned)x - (unsigned)y); break;
                case OPB_MUL: r = (int)((unsigned)x * (unsigned)y); break;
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
                    case JMP_GE: taken = x >= y; break;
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

void start(DoptT &d, MinfoT *m)
{
    init_dopt(&d, m);
    d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
    d.code_size_hint = 1024;
    d.n_physical_int_reg = d.n_physical_fp_reg = 7;
    ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
    ASSERT_TRUE(dopt_set_region_from_minfo(&d, m));
}

void finish(DoptT &d)
{
    dopt_free_temp(&d);
    dopt_free_perm(&d);
    dopt_free_eter(&d);
}

// Into the graph and single assignment, measured, and out of it again, as the sequence does
// before scheduling.
void to_scheduling_point(DoptT &d, MinfoT *m)
{
    start(d, m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT | DOPT_ATTR_OUTSIDE_NUMBERING |
                        DOPT_ATTR_HAS_JSR), 0u);
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
    set_opt_dopt(&d);
    ASSERT_TRUE(dopt_calc_path_dag(&d));
    ASSERT_TRUE(dopt_dessa_dag(&d));
}

PDGnodeT *pdgn_of(DoptT &d, BBattrT *bb)
{
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        if (d.cfgn_rpo[i]->bbattr == bb)
            return d.cfgn_rpo[i];
    return nullptr;
}

DAGnodeT *node_of(PDGnodeT *P, CattrT q)
{
    for (uint32_t i = 0; i < P->n_dagn; i++)
        if (P->dagn_rpo[i]->cattr != nullptr && *P->dagn_rpo[i]->cattr == q)
            return P->dagn_rpo[i];
    return nullptr;
}

uint32_t opc_of(const DAGnodeT *n) { return Get_OPC(*n->cattr); }

// ---------------------------------------------------------------------------------------
// Heights and widths

TEST_F(dopt_schedule, HeightsOfAChainOfThreeQuadruples)
{
    // 1: (load) a = 1; b = a + 1; c = b * 2        2: return c
    Prog p(2, 3);
    p.g.next(1, 2);
    p.g.ret(2);
    p.g.finish();
    CattrT q1 = p.quad(OPC_ICONST, lv(0), {lit(1)});
    CattrT q2 = p.quad(OPC_IOP2, lv(1), {lv(0), lit(1)}, OPB_ADD);
    CattrT q3 = p.quad(OPC_IOP2, lv(2), {lv(1), lit(2)}, OPB_MUL);
    for (CattrT q : {q1, q2, q3})
        p.put(1, q);
    p.returns(2, lv(2));
    DoptT d;
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_TRUE(dopt_enssa_dag(&d));
    PDGnodeT *P = pdgn_of(d, p.g.bb(1));
    ASSERT_NE(P, nullptr);
    dopt_calc_height_pdgn(P, &d);
    DAGnodeT *n[3] = {node_of(P, q1), node_of(P, q2), node_of(P, q3)};
    for (int i = 0; i < 3; i++)
        ASSERT_NE(n[i], nullptr);
    // worked by hand: latency 1 each, so heights 2, 1, 0 and depths 0, 1, 2
    EXPECT_EQ(n[0]->cp_bot, 2);
    EXPECT_EQ(n[1]->cp_bot, 1);
    EXPECT_EQ(n[2]->cp_bot, 0);
    EXPECT_EQ(n[0]->cp_top, 0);
    EXPECT_EQ(n[1]->cp_top, 1);
    EXPECT_EQ(n[2]->cp_top, 2);
    EXPECT_EQ(n[2]->ord_top, 2u);
    for (DAGnodeT *x : n)
        EXPECT_EQ(x->slackness, 0);
    EXPECT_EQ(P->cp_length, 2u);
    // the chain and the block's leading load, one each
    EXPECT_EQ(P->work_total, 4u);
    EXPECT_FLOAT_EQ(P->ilp_avg, 2.0f);
    finish(d);
}

TEST_F(dopt_schedule, WidthsCountTheSlotsFreedInTheBlock)
{
    // 1: a = 5; x = (long) a; y = (double) a; r = (int) x; s = (int) y; t = r + s    2: return t
    // Handing out pooled slots in this order (worked by hand): a's record is reused by r and s
    // takes a new one; at the end a's int record, x's long record and y's double record are free.
    Prog p(2, 12);
    p.g.next(1, 2);
    p.g.ret(2);
    p.g.finish();
    p.iconst(1, 0, 5);
    p.put(1, p.quad(OPC_I2L, lv(2, TP_LONG), {lv(0)}));
    p.put(1, p.quad(OPC_I2D, lv(4, TP_DOUBLE), {lv(0)}));
    p.put(1, p.quad(OPC_L2I, lv(6), {lv(2, TP_LONG)}));
    p.put(1, p.quad(OPC_D2I, lv(7), {lv(4, TP_DOUBLE)}));
    p.op(1, 8, lv(6), OPB_ADD, lv(7));
    p.returns(2, lv(8));
    DoptT d;
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT), 0u);
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
    uint16_t before = p.g.m.nlocals;
    ASSERT_TRUE(dopt_calc_path_dag(&d));
    PDGnodeT *P = pdgn_of(d, p.g.bb(1));
    ASSERT_NE(P, nullptr);
    uint32_t long_words = opc_table_type[TP_LONG].two_word ? 2u : 1u;
    EXPECT_EQ(P->int_width, 1u + long_words);
    EXPECT_EQ(P->fp_width, 1u);
    // the four records made new slots
    EXPECT_GT(p.g.m.nlocals, before);
    // the returned value crosses into block 2 and is not counted there either
    PDGnodeT *P2 = pdgn_of(d, p.g.bb(2));
    EXPECT_EQ(P2->int_width + P2->fp_width, 0u);
    finish(d);
}

// ---------------------------------------------------------------------------------------
// The comparison, rule by rule

struct Shape {
    uint32_t opc = OPC_IOP2;   // opcode with sub-operation bits; ~0u: a merge node
    uint16_t dst_uidx = 0, src_uidx = 0;
    bool loop_var = false, fp_dst = false;
    int inc_int = 0, inc_fp = 0;
    uint16_t int_dist = 0, fp_dist = 0, cp_bot = 0, slack = 0;
};

struct Built {
    codeattribute q{};
    CattrT cell = nullptr;
    DAGargT dst{}, src{};
    DAGnodeT n{};
};

void build(Built &b, const Shape &s)
{
    b.q.attr = s.opc;
    b.cell = &b.q;
    b.n.type = s.opc == ~0u ? DAGN_TYPE_MERGE : DAGN_TYPE_QUAD;
    b.n.cattr = s.opc == ~0u ? nullptr : &b.cell;
    b.dst.tag = (uint16_t)(MC_LOCAL | ((s.fp_dst ? TP_DOUBLE : TP_INT) << 4));
    b.dst.info.aidx.uidx = s.dst_uidx;
    b.src.tag = (uint16_t)(MC_ARGUMENT | (TP_INT << 4));
    b.src.info.aidx.uidx = s.src_uidx;
    b.n.dst = &b.dst;
    b.n.n_dst = 1;
    b.n.src = &b.src;
    b.n.n_src = 1;
    b.n.attr = s.loop_var ? DAGN_ATTR_LOOP_VARIABLE : 0;
    b.n.inc_int_reg = (int8_t)s.inc_int;
    b.n.inc_fp_reg = (int8_t)s.inc_fp;
    b.n.int_dist = s.int_dist;
    b.n.fp_dist = s.fp_dist;
    b.n.cp_bot = s.cp_bot;
    b.n.slackness = s.slack;
}

Shape op(uint32_t opc)
{
    Shape s;
    s.opc = opc;
    return s;
}

TEST_F(dopt_schedule, ComparisonRulesInOrder)
{
    const uint32_t merge = ~0u, nop = OPC_OTHER | (OTHERS_OP_NOP << 16), ret = OPC_OTHER | (OTHERS_OP_RETURN << 16);
    auto with = [](Shape s, auto f) {
        f(s);
        return s;
    };
    struct Case {
        const char *rule;
        Shape one, two;
        int fp_free, int_free, expected;   // > 0: the second goes first
    };
    const Case cases[] = {
        {"1 a merge is never ordered", op(merge), op(OPC_GOTO), 7, 7, 0},
        {"1 either side", op(OPC_IOP2), op(merge), 7, 7, 0},
        {"2 last index first", op(OPC_LAST_INDEX), op(OPC_IINVOKE), 7, 7, -1},
        {"2 last index first, second", op(OPC_IARGCOPY), op(OPC_LAST_INDEX), 7, 7, 1},
        {"3 barrier last", op(OPC_GOTO), op(OPC_IARGCOPY), 7, 7, 1},
        {"3 a return is a barrier", op(OPC_IOP2), op(ret), 7, 7, -1},
        {"3 a folded compare is a barrier", op(DOPT_OPC_ICMP2_LENGTH1), op(OPC_IOP2), 7, 7, 1},
        {"3 a filler is not", op(nop), op(OPC_IARGCOPY), 7, 7, -1},
        {"4 argument copies by larger slot", with(op(OPC_IARGCOPY), [](Shape &s) { s.dst_uidx = 1; }),
         with(op(OPC_LARGCOPY), [](Shape &s) { s.dst_uidx = 3; }), 7, 7, 1},
        {"4 larger slot on the first", with(op(OPC_AARGCOPY), [](Shape &s) { s.dst_uidx = 4; }),
         with(op(OPC_IARGCOPY), [](Shape &s) { s.dst_uidx = 2; }), 7, 7, -1},
        {"4 equal slots", op(OPC_IARGCOPY), op(OPC_FARGCOPY), 7, 7, 0},
        {"4 argument copies after others", op(OPC_IARGCOPY), op(OPC_IINVOKE), 7, 7, 1},
        {"5 local copies by smaller source slot", with(op(OPC_IPARAM), [](Shape &s) { s.src_uidx = 2; }),
         with(op(OPC_APARAM), [](Shape &s) { s.src_uidx = 1; }), 7, 7, 1},
        {"5 smaller on the first", with(op(OPC_IPARAM), [](Shape &s) { s.src_uidx = 0; }),
         with(op(OPC_DPARAM), [](Shape &s) { s.src_uidx = 5; }), 7, 7, -1},
        {"5 local copies before others", op(OPC_IINVOKE), op(OPC_LPARAM), 7, 7, 1},
        {"6 object link first", op(OPC_IINVOKE), op(OPC_OBJECTLINK), 7, 7, 1},
        {"6 on the first", op(OPC_OBJECTLINK), op(OPC_IINVOKE), 7, 7, -1},
        {"7 invocation first", with(op(OPC_IOP2), [](Shape &s) { s.inc_int = -3; }), op(OPC_VINVOKE), 7, 7, 1},
        {"8 int loop variable later", op(OPC_IOP2), with(op(OPC_IOP2), [](Shape &s) {
             s.loop_var = true;
             s.inc_int = -1;
         }), 7, 7, -1},
        {"8 on the first", with(op(OPC_IOP2), [](Shape &s) { s.loop_var = true; }), op(OPC_IOP2), 7, 7, 1},
        {"8 a floating loop variable is not held back", op(OPC_IOP2), with(op(OPC_DOP2), [](Shape &s) {
             s.loop_var = true;
             s.fp_dst = true;
             s.cp_bot = 5;
         }), 7, 7, 1},
        {"9 fewer int registers free: smaller int delta", with(op(OPC_IOP2), [](Shape &s) { s.inc_int = 1; }),
         with(op(OPC_IOP2), [](Shape &s) { s.inc_int = -1; }), 5, 2, 1},
        {"9 equal free counts: fp delta before int delta", with(op(OPC_IOP2), [](Shape &s) {
             s.inc_int = -1;
             s.inc_fp = 0;
         }),
         with(op(OPC_IOP2), [](Shape &s) {
             s.inc_int = 1;
             s.inc_fp = -1;
         }), 7, 7, 1},
        {"9 primary distance, larger first", with(op(OPC_IOP2), [](Shape &s) { s.int_dist = 1; }),
         with(op(OPC_IOP2), [](Shape &s) { s.int_dist = 3; }), 6, 1, 1},
        {"9 secondary delta", with(op(OPC_IOP2), [](Shape &s) { s.inc_int = -1; }),
         with(op(OPC_IOP2), [](Shape &s) { s.inc_int = 0; }), 7, 7, -1},
        {"9 secondary distance", with(op(OPC_IOP2), [](Shape &s) {
             s.fp_dist = 1;
             s.cp_bot = 9;
         }),
         with(op(OPC_IOP2), [](Shape &s) { s.fp_dist = 2; }), 7, 3, 1},
        {"10 larger height plus half the slack", with(op(OPC_IOP2), [](Shape &s) { s.cp_bot = 4; }),
         with(op(OPC_IOP2), [](Shape &s) {
             s.cp_bot = 3;
             s.slack = 4;
         }), 7, 7, 1},
        {"10 on the first", with(op(OPC_IOP2), [](Shape &s) { s.cp_bot = 2; s.slack = 1; }),
         with(op(OPC_IOP2), [](Shape &s) { s.cp_bot = 2; }), 7, 7, -1},
        {"11 equal priority: smaller slack", with(op(OPC_IOP2), [](Shape &s) {
             s.cp_bot = 4;
             s.slack = 2;
         }),
         with(op(OPC_IOP2), [](Shape &s) { s.cp_bot = 5; }), 7, 7, 1},
        {"12 nothing decides", with(op(OPC_IOP2), [](Shape &s) { s.cp_bot = 1; }),
         with(op(OPC_ICONST), [](Shape &s) { s.cp_bot = 1; }), 7, 7, 0},
    };
    for (const Case &c : cases) {
        Built b1, b2;
        build(b1, c.one);
        build(b2, c.two);
        int r = dopt_min_reg_use_compare(&b1.n, &b2.n, c.fp_free, c.int_free, nullptr, nullptr);
        int sign = r > 0 ? 1 : r < 0 ? -1 : 0;
        EXPECT_EQ(sign, c.expected) << "rule " << c.rule;
    }
}

// ---------------------------------------------------------------------------------------
// Block orders

std::vector<DAGnodeT *> order(PDGnodeT *P) { return std::vector<DAGnodeT *>(P->dagn_rpo, P->dagn_rpo + P->n_dagn); }

bool is_leader(const DAGnodeT *n)
{
    return n->type == DAGN_TYPE_MERGE || n->type == DAGN_TYPE_SE_TOP || n->type == DAGN_TYPE_EHUSE ||
           n->type == DAGN_TYPE_EXTDEF;
}

// The quadruple nodes of every block by opcode.
std::map<std::pair<uint32_t, uint32_t>, int> quad_kinds(DoptT &d)
{
    std::map<std::pair<uint32_t, uint32_t>, int> k;
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        for (DAGnodeT *n : order(d.cfgn_rpo[i]))
            if (n->type == DAGN_TYPE_QUAD && !(QUAD(*n->cattr).tag_opc & TAG_OPC_REMOVED))
                k[{d.cfgn_rpo[i]->id, opc_of(n)}]++;
    return k;
}

// Every forward link between two nodes of a block goes forwards in its order.
void expect_links_forward(DoptT &d)
{
    for (uint32_t i = 0; i < d.n_cfgn; i++) {
        PDGnodeT *P = d.cfgn_rpo[i];
        std::map<const DAGnodeT *, uint32_t> at;
        for (uint32_t k = 0; k < P->n_dagn; k++)
            at[P->dagn_rpo[k]] = k;
        for (DAGnodeT *n : order(P)) {
            auto check = [&](DAGargT *a) {
                for (DAGlinkT *l = a->succ; l != nullptr; l = l->next) {
                    DAGnodeT *m = l->to->dagn;
                    if ((l->attr & DAGL_ATTR_BACKWARD) || m->pdgn != P || m == n)
                        continue;
                    ASSERT_TRUE(at.count(m)) << "a linked node left the block's order";
                    EXPECT_LT(at[n], at[m]);
                }
            };
            for (uint32_t k = 0; k < n->n_dst; k++)
                check(&n->dst[k]);
            for (uint32_t k = 0; k < n->n_src; k++)
                check(&n->src[k]);
            if (n->se != nullptr)
                check(n->se);
        }
    }
}

// Fibonacci by a swap in a loop (see the renaming tests): merges at the loop header, a closing
// compare and a closing jump.
void fib(Prog &p)
{
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE);
    g.go(3, 2);
    g.ret(4);
    g.finish();
    p.iconst(1, 0, 0);
    p.iconst(1, 1, 1);
    p.iconst(1, 2, 0);
    p.iconst(1, 3, 10);
    p.compare(2, lv(2), lv(3));
    p.op(3, 4, lv(0), OPB_ADD, lv(1));
    p.op(3, 0, lv(1), OPB_ADD, lit(0));
    p.op(3, 1, lv(4), OPB_ADD, lit(0));
    p.op(3, 2, lv(2), OPB_ADD, lit(1));
    p.returns(4, lv(0));
}

TEST_F(dopt_schedule, LeadersFirstAndTheClosingBranchLast)
{
    Prog p(4, 5);
    fib(p);
    DoptT d;
    to_scheduling_point(d, &p.g.m);
    auto before = quad_kinds(d);
    ASSERT_TRUE(dopt_schedule_dag(&d));
    EXPECT_TRUE(d.attr & DOPT_ATTR_SCHEDULED);
    EXPECT_EQ(quad_kinds(d), before);
    expect_links_forward(d);
    int merges = 0;
    for (uint32_t i = 0; i < d.n_cfgn; i++) {
        std::vector<DAGnodeT *> o = order(d.cfgn_rpo[i]);
        size_t k = 0;
        while (k < o.size() && is_leader(o[k]))
            k++;
        for (size_t j = 0; j < k; j++)
            merges += o[j]->type == DAGN_TYPE_MERGE;
        for (size_t j = k; j < o.size(); j++) {
            EXPECT_FALSE(is_leader(o[j])) << "a leading node after a quadruple";
            uint32_t opc = o[j]->type == DAGN_TYPE_QUAD ? opc_of(o[j]) : 0u;
            if (opc == OPC_GOTO || opc == OPC_ICMP1 || opc == OPC_IRETURN)
                EXPECT_EQ(j, o.size() - 1) << "the closing branch is not last";
        }
    }
    EXPECT_GT(merges, 0);
    ASSERT_TRUE(dopt_dag_to_quad(&d));
    finish(d);
    EXPECT_EQ(interpret(&p.g.m).value, 55);
}

TEST_F(dopt_schedule, EqualNodesKeepTheirOrderAndALastUseGoesBeforeANewValue)
{
    // 1: x = 3; y = 4         2: q = 5; p = x + y; r = q + p       3: return r
    // In block 2, p (the last uses of x and y: one int register less) and q (one more) are both
    // ready; p goes first. Block 1's two constants compare equal and keep their order.
    Prog p(3, 6);
    p.g.next(1, 2);
    p.g.next(2, 3);
    p.g.ret(3);
    p.g.finish();
    CattrT x = p.quad(OPC_ICONST, lv(0), {lit(3)}), y = p.quad(OPC_ICONST, lv(1), {lit(4)});
    p.put(1, x);
    p.put(1, y);
    CattrT q = p.quad(OPC_ICONST, lv(2), {lit(5)}), s = p.quad(OPC_IOP2, lv(3), {lv(0), lv(1)}, OPB_ADD);
    p.put(2, q);
    p.put(2, s);
    p.op(2, 4, lv(2), OPB_ADD, lv(3));
    p.returns(3, lv(4));
    DoptT d;
    to_scheduling_point(d, &p.g.m);
    ASSERT_TRUE(dopt_schedule_dag(&d));
    auto position = [&](int b, CattrT c) {
        std::vector<DAGnodeT *> o = order(pdgn_of(d, p.g.bb(b)));
        for (size_t i = 0; i < o.size(); i++)
            if (o[i]->cattr != nullptr && *o[i]->cattr == c)
                return (int)i;
        return -1;
    };
    EXPECT_LT(position(1, x), position(1, y));
    EXPECT_GE(position(2, q), 0);
    EXPECT_LT(position(2, s), position(2, q));
    ASSERT_TRUE(dopt_dag_to_quad(&d));
    finish(d);
    EXPECT_EQ(interpret(&p.g.m).value, 12);
}

TEST_F(dopt_schedule, RemovedNodesLeaveAndANodeReadingAnExternalDefinitionStays)
{
    // A transfer entry (block 4) defines the locals from outside the graph and jumps into the
    // loop; a quadruple placed in it reads such a definition, another is removed beforehand.
    //   1: i = 0        2: if i >= 5 goto 5     3: i = i + 1; goto 2     4: (entry) t = i + 7; goto 2
    //   5: return i
    Prog p(5, 3);
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 5, JMP_GE);
    g.go(3, 2);
    g.transfer(4, 2, 3);
    g.ret(5);
    g.finish();
    p.iconst(1, 0, 0);
    p.compare(2, lv(0), lit(5));
    p.op(3, 0, lv(0), OPB_ADD, lit(1));
    CattrT reader = p.quad(OPC_IOP2, lv(1), {lv(0), lit(7)}, OPB_ADD);
    CattrT dropped = p.quad(OPC_ICONST, lv(2), {lit(9)});
    p.put(4, dropped);
    p.put(4, reader);
    p.returns(5, lv(0));
    DoptT d;
    to_scheduling_point(d, &p.g.m);
    PDGnodeT *E = pdgn_of(d, g.bb(4));
    ASSERT_NE(E, nullptr);
    bool has_extdef = false;
    for (DAGnodeT *n : order(E))
        has_extdef = has_extdef || n->type == DAGN_TYPE_EXTDEF;
    ASSERT_TRUE(has_extdef);
    DAGnodeT *R = node_of(E, reader), *X = node_of(E, dropped);
    ASSERT_NE(R, nullptr);
    ASSERT_NE(X, nullptr);
    ASSERT_TRUE(dopt_remove_dagn(X, &d));
    // the entry is on a rare path: select it for scheduling as the driver selects others
    E->opt |= 0x08;
    ASSERT_TRUE(dopt_schedule_dag(&d));
    std::vector<DAGnodeT *> o = order(E);
    EXPECT_EQ(std::count(o.begin(), o.end(), X), 0) << "the emptied node is still in the order";
    ASSERT_EQ(std::count(o.begin(), o.end(), R), 1) << "the reader of an external definition was dropped";
    size_t k = 0;
    while (k < o.size() && is_leader(o[k]))
        k++;
    for (size_t j = k; j < o.size(); j++)
        EXPECT_NE(o[j]->type, DAGN_TYPE_EXTDEF);
    expect_links_forward(d);
    finish(d);
}

TEST_F(dopt_schedule, ArgumentCopiesStayRightInFrontOfTheirCall)
{
    // A loop body that passes its variable i to a call and then steps it:
    //   1: i = 4; k = 9     2: if i >= 20 goto 4
    //   3: I@1 <- i; A@0 <- a; call(A@0, I@1); i = i + 1; k = k + i; goto 2     4: return i + k
    // Once the copy of i is placed, the step of i (which must wait for that read) is ready beside
    // the copy of a, and it takes fewer registers; but it must not come between the copies and
    // their call: the code generator takes a call's copies from the run right in front of it.
    Prog p(4, 6);
    LoopGraph &g = p.g;
    g.m.max_nargments = 2;
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE);
    g.go(3, 2);
    g.ret(4);
    g.finish();
    p.iconst(1, 0, 4);
    p.iconst(1, 2, 9);
    p.compare(2, lv(0), lit(20));
    data_unit a0 = arg(TP_OBJECT, 0, 0), a1 = arg(TP_INT, 1, 1);
    CattrT ci = p.quad(OPC_IARGCOPY, a1, {lv(0)}), ca = p.quad(OPC_AARGCOPY, a0, {lv(1, TP_OBJECT)});
    CattrT call = p.quad(OPC_VINVOKE, data_unit{}, {}, 0, false);
    QUAD(call).tag_opc = (uint16_t)UD_MULTIPLEOPRND;
    oprnd_list *second = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, g.m.wsid, sizeof(oprnd_list)));
    oprnd_list *first = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, g.m.wsid, sizeof(oprnd_list)));
    *second = oprnd_list{};
    second->source = a1;
    *first = oprnd_list{};
    first->source = a0;
    first->next = second;
    QUAD(call).source.op_list = first;
    CattrT step = p.quad(OPC_IOP2, lv(0), {lv(0), lit(1)}, OPB_ADD);
    p.put(3, ci);
    p.put(3, ca);
    p.put(3, call);
    p.put(3, step);
    p.op(3, 2, lv(2), OPB_ADD, lv(0));
    p.op(4, 3, lv(0), OPB_ADD, lv(2));
    p.returns(4, lv(3));
    DoptT d;
    to_scheduling_point(d, &g.m);
    PDGnodeT *P = pdgn_of(d, g.bb(3));
    ASSERT_NE(P, nullptr);
    DAGnodeT *CI = node_of(P, ci), *CA = node_of(P, ca), *CALL = node_of(P, call);
    ASSERT_TRUE(CI != nullptr && CA != nullptr && CALL != nullptr);
    ASSERT_TRUE(dopt_schedule_dag(&d));
    std::vector<DAGnodeT *> o = order(P);
    auto at = [&](DAGnodeT *n) { return std::find(o.begin(), o.end(), n) - o.begin(); };
    ASSERT_LT(at(CALL), (long)o.size());
    ASSERT_GE(at(CALL), 2);
    std::set<DAGnodeT *> run = {o[at(CALL) - 1], o[at(CALL) - 2]};
    EXPECT_EQ(run, (std::set<DAGnodeT *>{CI, CA})) << "a node came between the argument copies and their call";
    expect_links_forward(d);
    ASSERT_TRUE(dopt_dag_to_quad(&d));
    BBattrT *bb = g.bb(3);
    std::vector<CattrT> q;
    for (uint32_t i = 0; i < bb->n_code; i++)
        if (!(QUAD(bb->ca_table[i]).tag_opc & TAG_OPC_REMOVED))
            q.push_back(bb->ca_table[i]);
    auto c = std::find(q.begin(), q.end(), call);
    ASSERT_NE(c, q.end());
    ASSERT_GE(c - q.begin(), 2);
    EXPECT_EQ((std::set<CattrT>{*(c - 1), *(c - 2)}), (std::set<CattrT>{ci, ca}));
    finish(d);
}

// ---------------------------------------------------------------------------------------
// Memory operands

struct LengthCase {
    const char *name;
    bool in_compare;       // the length feeds the closing int compare, else a size check
    int use;               // operand number of the use
    bool twice;            // a second use by an operation
    bool argument_array;   // the array is an outgoing argument slot, else local 0
    int folded;            // the folded opcode expected, 0 when not folded
};

TEST_F(dopt_schedule, LengthLoadsFoldIntoTheirOnlyUserAndSplitAgain)
{
    const LengthCase cases[] = {
        {"compare, second operand", true, 1, false, false, 214},
        {"compare, first operand", true, 0, false, false, 213},
        {"size check bound", false, 1, false, false, 212},
        {"size check index", false, 0, false, false, 0},
        {"used twice", false, 1, true, false, 0},
        {"an argument array keeps its slot pair", true, 1, false, true, 214},
    };
    for (const LengthCase &c : cases) {
        // 1: (load) n = a.length; [m = n + 1;] compare or check i against n     2, 3: return
        Prog p(c.in_compare ? 3 : 2, 6);
        LoopGraph &g = p.g;
        g.m.max_nargments = 4;
        if (c.in_compare)
            g.cond(1, 2, 3, JMP_LT, false, OPC_ICMP2);
        else
            g.next(1, 2);
        g.ret(2);
        if (c.in_compare)
            g.ret(3);
        g.finish();
        data_unit array = c.argument_array ? arg(TP_OBJECT, 1, 2) : lv(0, TP_OBJECT);
        CattrT len = p.quad(OPC_ARRAYLENGTH, lv(1), {array}, 0, false);
        p.iconst(1, 2, 3);
        if (c.argument_array)
            p.put(1, p.quad(OPC_AARGCOPY, array, {lv(0, TP_OBJECT)}));
        p.put(1, len);
        std::vector<data_unit> two = c.use == 1 ? std::vector<data_unit>{lv(2), lv(1)} : std::vector<data_unit>{lv(1), lv(2)};
        CattrT user = nullptr;
        if (c.in_compare) {
            p.compare(1, two[0], two[1]);
            user = p.last(1);
        } else {
            user = p.quad(OPC_SIZECHECK, data_unit{}, two, 0, false);
            p.put(1, user);
        }
        if (c.twice)
            p.op(1, 3, lv(1), OPB_ADD, lit(1));
        p.returns(2, lv(2));
        if (c.in_compare)
            p.returns(3, lv(2));
        DoptT d;
        to_scheduling_point(d, &g.m);
        PDGnodeT *P = pdgn_of(d, g.bb(1));
        DAGnodeT *L = node_of(P, len), *U = node_of(P, user);
        ASSERT_NE(L, nullptr) << c.name;
        ASSERT_NE(U, nullptr) << c.name;
        DAGargT *array_arg = &L->src[0];
        uint16_t array_tag = array_arg->tag;
        auto array_info = array_arg->info;
        DAGargT *array_def = array_arg->pred != nullptr ? array_arg->pred->to : nullptr;
        uint16_t nlocals = g.m.nlocals;
        ASSERT_TRUE(dopt_do_memory_operand(&d)) << c.name;
        if (c.folded == 0) {
            EXPECT_EQ(L->type, DAGN_TYPE_QUAD) << c.name;
            EXPECT_EQ(opc_of(U), c.in_compare ? (uint32_t)OPC_ICMP2 : (uint32_t)OPC_SIZECHECK) << c.name;
            finish(d);
            continue;
        }
        EXPECT_EQ(L->type, DAGN_TYPE_REMOVED) << c.name;
        EXPECT_EQ(opc_of(U), (uint32_t)c.folded) << c.name;
        DAGargT *s = &U->src[c.use];
        EXPECT_EQ(s->tag & 0xFF, array_tag & 0xFF) << c.name;
        EXPECT_EQ(s->info.idx, array_info.idx) << c.name;
        if (array_def != nullptr) {
            ASSERT_NE(s->pred, nullptr) << c.name;
            EXPECT_EQ(s->pred->to, array_def) << c.name;
        }
        ASSERT_TRUE(dopt_schedule_dag(&d)) << c.name;
        std::vector<DAGnodeT *> o = order(P);
        EXPECT_EQ(std::count(o.begin(), o.end(), L), 0) << c.name;
        ASSERT_TRUE(dopt_undo_memory_operand(&d)) << c.name;
        EXPECT_EQ(opc_of(U), c.in_compare ? (uint32_t)OPC_ICMP2 : (uint32_t)OPC_SIZECHECK) << c.name;
        o = order(P);
        auto at = std::find(o.begin(), o.end(), U);
        ASSERT_NE(at, o.end()) << c.name;
        ASSERT_NE(at, o.begin()) << c.name;
        DAGnodeT *N = *(at - 1);
        ASSERT_EQ(N->type, DAGN_TYPE_QUAD) << c.name;
        EXPECT_EQ(opc_of(N), (uint32_t)OPC_ARRAYLENGTH) << c.name;
        EXPECT_EQ(N->src[0].tag & 0xFF, array_tag & 0xFF) << c.name;
        EXPECT_EQ(N->src[0].info.idx, array_info.idx) << c.name;
        EXPECT_EQ(memclass_darg(s), (unsigned)MC_LOCAL) << c.name;
        EXPECT_EQ(type_darg(s), (unsigned)TP_INT) << c.name;
        EXPECT_GE(s->info.idx, nlocals) << c.name << ": the length goes to a new temporary";
        EXPECT_EQ(N->dst[0].info.idx, s->info.idx) << c.name;
        ASSERT_NE(s->pred, nullptr) << c.name;
        EXPECT_EQ(s->pred->to, &N->dst[0]) << c.name;
        // back in quadruples: the new load reads the array as it was and keeps its checks
        ASSERT_TRUE(dopt_dag_to_quad(&d)) << c.name;
        CattrT nq = *N->cattr;
        EXPECT_NE(nq, len) << c.name;
        EXPECT_EQ(QUAD(nq).tag_opc & TAG_OPC_EXCEPTION_FREE, 0) << c.name;
        const data_unit &a = QUAD(nq).source.s.first;
        EXPECT_EQ(a.unit.tag & 0xFF, array.unit.tag & 0xFF) << c.name;
        EXPECT_EQ(a.unit.d.data, c.argument_array ? array.unit.d.data : (uint16_t)array_info.idx) << c.name;
        const data_unit &u = c.use == 1 ? QUAD(user).source.s.second : QUAD(user).source.s.first;
        EXPECT_EQ(u.unit.d.data, QUAD(nq).destination.unit.d.data) << c.name;
        finish(d);
    }
}

TEST_F(dopt_schedule, ALengthWithItsUseInAnotherBlockIsNotFolded)
{
    // 1: n = a.length        2: if i < n ...
    Prog p(4, 4);
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_LT, false, OPC_ICMP2);
    g.ret(3);
    g.ret(4);
    g.finish();
    CattrT len = p.quad(OPC_ARRAYLENGTH, lv(1), {lv(0, TP_OBJECT)}, 0, false);
    p.put(1, len);
    p.iconst(1, 2, 0);
    p.compare(2, lv(2), lv(1));
    p.returns(3, lv(2));
    p.returns(4, lv(2));
    DoptT d;
    to_scheduling_point(d, &g.m);
    ASSERT_TRUE(dopt_do_memory_operand(&d));
    EXPECT_EQ(node_of(pdgn_of(d, g.bb(1)), len)->type, DAGN_TYPE_QUAD);
    EXPECT_EQ(Get_OPC(p.last(2)), (uint32_t)OPC_ICMP2);
    finish(d);
}

// ---------------------------------------------------------------------------------------
// Operands kept out of registers

TEST_F(dopt_schedule, UncachedOperandsSurviveTheWriteBack)
{
    Prog p(2, 4);
    p.g.next(1, 2);
    p.g.ret(2);
    p.g.finish();
    p.iconst(1, 0, 2);
    CattrT q = p.quad(OPC_IOP2, lv(1), {lv(0), lit(5)}, OPB_ADD);
    p.put(1, q);
    QUAD(q).source.s.first.color = 0x0c;
    QUAD(q).destination.color = 0x03;
    p.returns(2, lv(1));
    DoptT d;
    to_scheduling_point(d, &p.g.m);
    DAGnodeT *n = node_of(pdgn_of(d, p.g.bb(1)), q);
    ASSERT_NE(n, nullptr);
    dopt_mark_uncached_darg(&n->src[0], &d);
    dopt_mark_uncached_darg(&n->dst[0], &d);
    ASSERT_TRUE(dopt_dag_to_quad(&d));
    finish(d);
    for (const data_unit *u : {&QUAD(q).source.s.first, &QUAD(q).destination}) {
        EXPECT_TRUE(u->unit.tag & DU_TAG_DEDICATED);
        EXPECT_EQ(u->color, 0);
        EXPECT_EQ(Get_memclass_dunit(u), (unsigned)MC_LOCAL);
    }
    EXPECT_FALSE(QUAD(q).source.s.second.unit.tag & DU_TAG_DEDICATED);
    EXPECT_EQ(interpret(&p.g.m).value, 7);
}

TEST_F(dopt_schedule, LoopVariablesOfAFullLoopAreMarkedUncached)
{
    // 1: i=0 n=10 a=1 b=2 c=3 [d=4] s=0     2: if i >= n goto 4 (int compare of two operands)
    // 3: t=a+b t=t+c [t=t+d] s=s+t i=i+1; goto 2                 4: return s
    // Carried into the header: i and s (2); defined before and read in the loop: n, a, b, c and
    // d (5), together 7, as many as the int registers; without d 6, and nothing is marked.
    for (bool full : {true, false}) {
        Prog p(4, 8);
        LoopGraph &g = p.g;
        g.next(1, 2);
        g.cond(2, 3, 4, JMP_GE, false, OPC_ICMP2);
        g.go(3, 2);
        g.ret(4);
        g.finish();
        int v[] = {0, 10, 1, 2, 3, 4, 0};
        for (uint16_t k = 0; k < 7; k++)
            if (full || k != 5)
                p.iconst(1, k, v[k]);
        p.compare(2, lv(0), lv(1));
        p.op(3, 7, lv(2), OPB_ADD, lv(3));
        p.op(3, 7, lv(7), OPB_ADD, lv(4));
        if (full)
            p.op(3, 7, lv(7), OPB_ADD, lv(5));
        p.op(3, 6, lv(6), OPB_ADD, lv(7));
        CattrT inc = p.quad(OPC_IOP2, lv(0), {lv(0), lit(1)}, OPB_ADD);
        p.put(3, inc);
        p.returns(4, lv(6));
        int expected = 10 * (full ? 10 : 6);
        ASSERT_EQ(interpret(&g.m).value, expected);
        CattrT cmp = p.last(2);
        DoptT d;
        to_scheduling_point(d, &g.m);
        // the loop variable i as the induction analysis records it: the header's merge and the
        // increment, the merge first
        PDGnodeT *H = pdgn_of(d, g.bb(2));
        DAGnodeT *I = node_of(pdgn_of(d, g.bb(3)), inc);
        ASSERT_NE(I, nullptr);
        ASSERT_NE(I->src[0].pred, nullptr);
        DAGnodeT *M = I->src[0].pred->to->dagn;
        ASSERT_EQ(M->type, DAGN_TYPE_MERGE);
        ASSERT_EQ(M->pdgn, H);
        ASSERT_NE(H->itvl, nullptr);
        LVinfoT lvi{};
        DAGargT *cycle[2] = {&M->dst[0], &I->dst[0]};
        LVinfoT *list[1] = {&lvi};
        lvi.header = M;
        lvi.itvl = H->itvl;
        lvi.darg_rpo = cycle;
        lvi.n_darg = 2;
        H->itvl->lvinfo = list;
        H->itvl->n_lvinfo = 1;
        ASSERT_TRUE(dopt_schedule_dag(&d));
        ASSERT_TRUE(dopt_dag_to_quad(&d));
        finish(d);
        auto marked = [](const data_unit &u) { return (u.unit.tag & DU_TAG_DEDICATED) != 0 && u.color == 0; };
        EXPECT_EQ(marked(QUAD(cmp).source.s.first), full);
        EXPECT_FALSE(marked(QUAD(cmp).source.s.second));
        EXPECT_EQ(marked(QUAD(inc).source.s.first), full);
        EXPECT_EQ(marked(QUAD(inc).destination), full);
        for (int32_t b = 0; b < g.m.n_bb; b++)
            for (uint32_t k = 0; k < g.m.bb_table[b]->n_code; k++) {
                CattrT q = g.m.bb_table[b]->ca_table[k];
                if (q != inc && Get_OPC(q) == OPC_IOP2)
                    EXPECT_FALSE(marked(QUAD(q).destination) || marked(QUAD(q).source.s.first));
            }
        EXPECT_EQ(interpret(&g.m, -77).value, expected);
    }
}

// ---------------------------------------------------------------------------------------
// Random programs

// A random int program over `n` blocks and `k` locals: block 1 sets every local, the others
// compute and branch on them; every return gives local 0.
void random_program(Prog &p, int n, int k, std::mt19937 &rng)
{
    LoopGraph &g = p.g;
    std::uniform_int_distribution<int> to(2, n), kind(0, 9), slot(0, k - 1), val(-9, 9), ops(0, 4), opb(0, 2);
    std::vector<int> ends(n + 1, 0);
    g.next(1, n >= 2 ? 2 : 1);
    for (int b = 2; b <= n; b++) {
        int x = kind(rng);
        if (b == n || x == 0)
            g.ret(b), ends[b] = 3;
        else if (x <= 2)
            g.next(b, to(rng));
        else if (x <= 3)
            g.go(b, to(rng));
        else
            g.cond(b, to(rng), to(rng), x % 2 ? JMP_LT : JMP_GE), ends[b] = 2;
    }
    g.finish();
    for (int s = 0; s < k; s++)
        p.iconst(1, (uint16_t)s, val(rng));
    const int opbs[] = {OPB_ADD, OPB_SUB, OPB_MUL};
    for (int b = 2; b <= n; b++) {
        if (g.bb(b)->n_code == 0)   // unreachable: emptied when the graph was finished
            continue;
        int m = ops(rng);
        for (int i = 0; i < m; i++) {
            data_unit y = kind(rng) < 4 ? lit(val(rng)) : lv((uint16_t)slot(rng));
            p.op(b, (uint16_t)slot(rng), lv((uint16_t)slot(rng)), opbs[opb(rng)], y);
        }
        if (ends[b] == 2)
            p.compare(b, lv((uint16_t)slot(rng)), lv((uint16_t)slot(rng)));
        else if (ends[b] == 3)
            p.returns(b, lv(0));
    }
}

TEST_F(dopt_schedule, RandomProgramsKeepTheirQuadruplesAndResults)
{
    std::mt19937 rng(150);
    int scheduled = 0, reordered = 0, rounds = 0;
    for (int round = 0; round < 80; round++) {
        int n = 3 + round % 7, k = 2 + round % 5;
        Prog p(n, (uint16_t)k);
        random_program(p, n, k, rng);
        Outcome before = interpret(&p.g.m);
        DoptT d;
        start(d, &p.g.m);
        ASSERT_TRUE(dopt_quad_to_dag(&d));
        if (d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT)) {
            finish(d);
            continue;
        }
        ASSERT_TRUE(dopt_enssa_dag(&d));
        if (d.attr & DOPT_ATTR_SSA_REFUSED) {
            finish(d);
            continue;
        }
        rounds++;
        set_opt_dopt(&d);
        ASSERT_TRUE(dopt_calc_path_dag(&d));
        ASSERT_TRUE(dopt_dessa_dag(&d));
        auto kinds = quad_kinds(d);
        std::map<uint32_t, std::vector<DAGnodeT *>> orders;
        for (uint32_t i = 0; i < d.n_cfgn; i++)
            orders[d.cfgn_rpo[i]->id] = order(d.cfgn_rpo[i]);
        ASSERT_TRUE(dopt_do_memory_operand(&d));
        ASSERT_TRUE(dopt_schedule_dag(&d));
        ASSERT_TRUE(dopt_undo_memory_operand(&d));
        EXPECT_EQ(quad_kinds(d), kinds) << "round " << round;
        expect_links_forward(d);
        scheduled += (d.attr & DOPT_ATTR_SCHEDULED) != 0;
        for (uint32_t i = 0; i < d.n_cfgn; i++)
            reordered += order(d.cfgn_rpo[i]) != orders[d.cfgn_rpo[i]->id];
        ASSERT_TRUE(dopt_shrink_dag(&d, TRUE, TRUE));
        ASSERT_TRUE(dopt_dag_to_quad(&d));
        finish(d);
        p.g.expect_consistent_graph();
        EXPECT_EQ(interpret(&p.g.m, -77), before) << "round " << round;
    }
    EXPECT_GT(rounds, 40);
    EXPECT_EQ(scheduled, rounds);
    EXPECT_GT(reordered, 10);
}

TEST_F(dopt_schedule, ResultsAreKeptThroughTheWholeDriverWithScheduling)
{
    std::mt19937 rng(151);
    int rewritten = 0;
    for (int round = 0; round < 40; round++) {
        int n = 3 + round % 6, k = 2 + round % 4;
        Prog p(n, (uint16_t)k);
        random_program(p, n, k, rng);
        Outcome before = interpret(&p.g.m);
        BBattrT **table = p.g.m.bb_table;
        with_schedule_options(p.g);
        ASSERT_TRUE(dag_optimization_driver(&p.g.m)) << round;
        rewritten += p.g.m.bb_table != table;
        p.g.expect_consistent_graph();
        EXPECT_EQ(interpret(&p.g.m, -77), before) << "round " << round;
    }
    EXPECT_GT(rewritten, 20);
}

} // namespace
