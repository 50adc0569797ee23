// The passes that clean the value DAG up in single assignment form: dead nodes, readers of copies
// taken back to the copied value, and side-effect links cut between operations that cannot
// conflict. Small int programs are run by a reference interpreter of the quadruples before and
// after; the conflict rules are checked against side-effect words worked out by hand.
#include <algorithm>
#include <set>

#include "dopt.h"
#include "loop_graph.h"

namespace {

const char *sequence_options =
    "NALL;NQCLASSFLOW;NBCOPT{none}{none};NDOPT{none}{none};NSHRINKLVAR{none}{none};NDOPT_SIMPLIFY;NDOPT_INDUCTION;"
    "NDOPT_COMMON;NDOPT_VERSION;NDOPT_REFORM;NDOPT_TPREMOVE";

class dopt_passes : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
    }
    void with_options(LoopGraph &g, const std::string &extra = "")
    {
        std::string o = std::string(sequence_options) + extra;
        use_options(g, o.c_str());
        for (int bit : {41, 42, 43, 44})
            g.cr._compileOptionMask[bit / 32] |= 1u << (bit % 32);
    }
};

data_unit lv(uint16_t slot)
{
    data_unit d{};
    d.unit.tag = (uint16_t)(MC_LOCAL | (TP_INT << 4));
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

// Int quadruples put into the blocks of a hand-built graph, before a closing branch or return.
struct Prog {
    LoopGraph g;
    Prog(int n_real, uint16_t nlocals) : g(n_real) { g.m.nlocals = nlocals; }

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
    void put(int b, CattrT q)
    {
        BBattrT *bb = g.bb(b);
        CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, g.m.wsid, (bb->n_code + 2) * sizeof(CattrT)));
        uint32_t n = bb->n_code, keep_last = 0;
        if (n > 0) {
            uint32_t opc = Get_OPC(bb->ca_table[n - 1]);
            keep_last = (opc == OPC_ICMP1 || opc == OPC_GOTO || opc == OPC_IRETURN) ? 1 : 0;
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
    void move(int b, uint16_t dst, uint16_t src) { put(b, quad(OPC_IMOVE, lv(dst), {lv(src)})); }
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

// The reference interpreter of the int subset over the blocks as they stand; it also counts the
// quadruples of each opcode that the method holds.
struct Outcome {
    bool returned = false;
    int value = 0;
};

Outcome interpret(const MinfoT *m, int poison, const std::vector<int> &entry = {})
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
        if (d.unit.d.data < m->nlocals)
            locals[d.unit.d.data] = v;
        else
            ADD_FAILURE() << "slot " << d.unit.d.data << " past " << m->nlocals;
    };
    int b = m->bb_table[0]->fwd_entry[0];
    for (int steps = 0; steps < 20000;) {
        if (b <= 0 || b >= m->n_bb - 1)
            return out;
        const BBattrT *bb = m->bb_table[b];
        int next = bb->n_fwd_entry > 0 ? bb->fwd_entry[0] : -1;
        for (uint32_t i = 0; i < bb->n_code; i++, steps++) {
            CattrT q = bb->ca_table[i];
            if (QUAD(q).tag_opc & TAG_OPC_REMOVED)
                continue;
            const Quadruple &Q = QUAD(q);
            switch (Get_OPC(q)) {
            case OPC_ICONST:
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
            case OPC_ICMP1: {
                int x = val(Q.source.s.first), y = val(Q.source.s.second);
                bool taken = false;
                switch (q->u.h.idx1) {
                case JMP_LT: taken = x < y; break;
                case JMP_GE: taken = x >= y; break;
                case JMP_NE: taken = x != y; break;
                default: ADD_FAILURE() << "condition " << q->u.h.idx1;
                }
                next = taken ? bb->fwd_entry[1] : bb->fwd_entry[0];
                break;
            }
            case OPC_IRETURN:
                out.returned = true;
                out.value = val(Q.source.s.first);
                return out;
            default:
                break;
            }
        }
        b = next;
    }
    return out;
}

int count_quads(const MinfoT *m, uint32_t opc)
{
    int n = 0;
    for (int b = 1; b < m->n_bb - 1; b++)
        for (uint32_t i = 0; i < m->bb_table[b]->n_code; i++) {
            CattrT q = m->bb_table[b]->ca_table[i];
            if (Get_OPC(q) == opc && !(QUAD(q).tag_opc & TAG_OPC_REMOVED))
                n++;
        }
    return n;
}

void start(DoptT &d, MinfoT *m)
{
    init_dopt(&d, m);
    d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
    d.code_size_hint = 1024;
    ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
    ASSERT_TRUE(dopt_set_region_from_minfo(&d, m));
}

void finish(DoptT &d)
{
    dopt_free_temp(&d);
    dopt_free_perm(&d);
    dopt_free_eter(&d);
}

std::vector<DAGnodeT *> all_nodes(DoptT &d)
{
    std::vector<DAGnodeT *> v;
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        for (uint32_t k = 0; k < d.cfgn_rpo[i]->n_dagn; k++)
            v.push_back(d.cfgn_rpo[i]->dagn_rpo[k]);
    return v;
}

// The quadruple node of the given opcode whose operation code (idx1) is `opb`, n-th of its kind.
DAGnodeT *quad_node(DoptT &d, uint32_t opc, int nth = 0, int opb = -1)
{
    for (DAGnodeT *n : all_nodes(d))
        if (n->type == DAGN_TYPE_QUAD && n->cattr != nullptr && Get_OPC(*n->cattr) == opc &&
            (opb < 0 || (*n->cattr)->u.h.idx1 == opb) && nth-- == 0)
            return n;
    return nullptr;
}

// The node whose destination the source reads along its flow link.
DAGnodeT *definer(DAGargT *src)
{
    for (DAGlinkT *l = src->pred; l != nullptr; l = l->next)
        if (l->type == DAGL_TYPE_FLOW)
            return l->to->dagn;
    return nullptr;
}

int removed_nodes(DoptT &d)
{
    int n = 0;
    for (DAGnodeT *x : all_nodes(d))
        n += x->type == DAGN_TYPE_REMOVED;
    return n;
}

// The graph of a program in single assignment form, ready for the passes.
struct InSsa {
    DoptT d;
    bool ok = false;
    explicit InSsa(Prog &p)
    {
        start(d, &p.g.m);
        if (!dopt_quad_to_dag(&d) || (d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT)))
            return;
        if (!dopt_enssa_dag(&d) || (d.attr & DOPT_ATTR_SSA_REFUSED))
            return;
        set_opt_dopt(&d);
        ok = true;
    }
    // Out of single assignment and back to quadruples.
    bool write_back()
    {
        return dopt_dessa_dag(&d) && !(d.attr & DOPT_ATTR_SSA_REFUSED) && dopt_dag_to_quad(&d);
    }
    ~InSsa() { finish(d); }
};

// ---------------------------------------------------------------------------------------
// Dead nodes

// 1: a=3 b=4 t1=a+b t2=t1*2 u=a*b s=0 i=0
// 2: if i >= 3 goto 4
// 3: s=s+u w=w+1 i=i+1; goto 2        (w is carried around the loop and never read after it)
// 4: return s
void dead_program(Prog &p)
{
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE);
    g.go(3, 2);
    g.ret(4);
    g.finish();
    p.iconst(1, 0, 3);
    p.iconst(1, 1, 4);
    p.op(1, 2, lv(0), OPB_ADD, lv(1));
    p.op(1, 3, lv(2), OPB_MUL, lit(2));
    p.op(1, 4, lv(0), OPB_MUL, lv(1));
    p.iconst(1, 5, 0);
    p.iconst(1, 6, 0);
    p.iconst(1, 7, 0);
    p.compare(2, lv(6), lit(3));
    p.op(3, 5, lv(5), OPB_ADD, lv(4));
    p.op(3, 7, lv(7), OPB_ADD, lit(1));
    p.op(3, 6, lv(6), OPB_ADD, lit(1));
    p.returns(4, lv(5));
}

TEST_F(dopt_passes, DeadChainsGoInOneRunWhileLoopCarriedValuesStay)
{
    Prog p(4, 8);
    dead_program(p);
    ASSERT_EQ(interpret(&p.g.m, 0).value, 36);   // 3 * (3 * 4)
    InSsa s(p);
    ASSERT_TRUE(s.ok);
    DAGnodeT *t1 = quad_node(s.d, OPC_IOP2, 0, OPB_ADD), *t2 = quad_node(s.d, OPC_IOP2, 0, OPB_MUL);
    ASSERT_TRUE(t1 != nullptr && t2 != nullptr);
    ASSERT_EQ(definer(&t2->src[0]), t1);
    ASSERT_TRUE(dopt_eliminate_deadstore(&s.d));
    EXPECT_TRUE(s.d.attr & DOPT_ATTR_DEAD_REMOVED);
    // t1 and t2 only: w = w + 1 feeds the loop header over the back edge and survives
    EXPECT_EQ(t1->type, (uint16_t)DAGN_TYPE_REMOVED);
    EXPECT_EQ(t2->type, (uint16_t)DAGN_TYPE_REMOVED);
    EXPECT_EQ(removed_nodes(s.d), 2);
    // a second run finds nothing and leaves the flag as the first left it
    s.d.attr &= ~DOPT_ATTR_DEAD_REMOVED;
    ASSERT_TRUE(dopt_eliminate_deadstore(&s.d));
    EXPECT_FALSE(s.d.attr & DOPT_ATTR_DEAD_REMOVED);
    EXPECT_EQ(removed_nodes(s.d), 2);
    ASSERT_TRUE(s.write_back());
    EXPECT_EQ(count_quads(&p.g.m, OPC_IOP2), 6 - 2);
    Outcome after = interpret(&p.g.m, -77);
    EXPECT_TRUE(after.returned);
    EXPECT_EQ(after.value, 36);
}

TEST_F(dopt_passes, NodesWithSideEffectsBranchesAndHandlerReadsStay)
{
    // 1: a=5 b=a*3 (may raise: not exception-free) c=a+1 d=c*c; if a >= 2 goto 3
    // 2: r=a; return   3: return a
    Prog p(3, 6);
    LoopGraph &g = p.g;
    g.cond(1, 2, 3, JMP_GE);
    g.ret(2);
    g.ret(3);
    g.finish();
    p.iconst(1, 0, 5);
    CattrT risky = p.quad(OPC_IOP2, lv(1), {lv(0), lit(3)}, OPB_MUL);
    QUAD(risky).tag_opc = (uint16_t)(QUAD(risky).tag_opc & ~TAG_OPC_EXCEPTION_FREE);
    p.put(1, risky);
    p.op(1, 2, lv(0), OPB_ADD, lit(1));
    p.op(1, 3, lv(2), OPB_MUL, lv(2));
    p.compare(1, lv(0), lit(2));
    p.returns(2, lv(0));
    p.returns(3, lv(0));
    InSsa s(p);
    ASSERT_TRUE(s.ok);
    DAGnodeT *b = quad_node(s.d, OPC_IOP2, 0, OPB_MUL);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->se, nullptr);
    ASSERT_TRUE(dopt_eliminate_deadstore(&s.d));
    EXPECT_NE(b->type, (uint16_t)DAGN_TYPE_REMOVED);                      // side effect
    EXPECT_NE(quad_node(s.d, OPC_ICMP1), nullptr);                        // branch without destination
    EXPECT_EQ(removed_nodes(s.d), 2);                                     // c and d
    ASSERT_TRUE(s.write_back());
    EXPECT_EQ(interpret(&p.g.m, -77).value, 5);
}

// ---------------------------------------------------------------------------------------
// Copy juggling

// 1: x=a*b  t=x  y=t+1  [extra]  return y
void copy_program(Prog &p, bool second_copy)
{
    LoopGraph &g = p.g;
    g.ret(1);
    g.finish();
    p.iconst(1, 0, 6);
    p.iconst(1, 1, 7);
    p.op(1, 2, lv(0), OPB_MUL, lv(1));
    if (second_copy) {
        p.move(1, 5, 2);   // u = x
        p.move(1, 3, 5);   // t = u
    } else {
        p.move(1, 3, 2);   // t = x
    }
    p.op(1, 4, lv(3), OPB_ADD, lit(1));
    p.returns(1, lv(4));
}

TEST_F(dopt_passes, ReadersOfCopiesReadTheCopiedValueAndTheCopiesDie)
{
    for (bool two : {false, true}) {
        Prog p(1, 6);
        copy_program(p, two);
        ASSERT_EQ(interpret(&p.g.m, 0).value, 43);
        InSsa s(p);
        ASSERT_TRUE(s.ok);
        DAGnodeT *x = quad_node(s.d, OPC_IOP2, 0, OPB_MUL), *y = quad_node(s.d, OPC_IOP2, 0, OPB_ADD);
        ASSERT_TRUE(x != nullptr && y != nullptr);
        ASSERT_EQ(definer(&y->src[0])->type, (uint16_t)DAGN_TYPE_QUAD);
        ASSERT_EQ(Get_OPC(*definer(&y->src[0])->cattr), (uint32_t)OPC_IMOVE);
        ASSERT_TRUE(dopt_ban_juggling(&s.d));
        EXPECT_TRUE(s.d.attr & DOPT_ATTR_JUGGLED);
        EXPECT_TRUE(s.d.attr & DOPT_ATTR_REGENERATE);
        EXPECT_EQ(definer(&y->src[0]), x) << "two copies: " << two;
        EXPECT_EQ(y->src[0].info.idx, x->dst[0].info.idx);
        ASSERT_TRUE(dopt_eliminate_deadstore(&s.d));
        EXPECT_EQ(removed_nodes(s.d), two ? 2 : 1);
        ASSERT_TRUE(s.write_back());
        EXPECT_EQ(count_quads(&p.g.m, OPC_IMOVE), 0);
        EXPECT_EQ(interpret(&p.g.m, -77).value, 43);
    }
}

TEST_F(dopt_passes, CopiesReadElsewhereByBranchesOrOnRarePathsAreNotBypassed)
{
    enum { other_block, branch, rare, loop_value };
    for (int c : {other_block, branch, rare, loop_value}) {
        // 1: x=a*b (or the loop value i) t=x y=t+1; if [t|y] >= 40 goto 3
        // 2: return t + y (other block) or y     3: return y
        Prog p(3, 8);
        LoopGraph &g = p.g;
        g.cond(1, 2, 3, JMP_GE);
        g.ret(2);
        g.ret(3);
        g.finish();
        p.iconst(1, 0, 6);
        p.iconst(1, 1, 7);
        p.op(1, 2, lv(0), OPB_MUL, lv(1));
        p.move(1, 3, 2);
        p.op(1, 4, lv(3), OPB_ADD, lit(1));
        p.compare(1, c == branch ? lv(3) : lv(4), lit(40));
        if (c == other_block) {
            p.op(2, 5, lv(3), OPB_ADD, lv(4));
            p.returns(2, lv(5));
        } else {
            p.returns(2, lv(4));
        }
        p.returns(3, lv(4));
        if (c == rare)
            g.bb(1)->ext_attr |= BBEXT_RARE_PATH;
        if (c == loop_value)
            continue;   // covered by the swap loop below
        int expected = interpret(&p.g.m, 0).value;
        InSsa s(p);
        ASSERT_TRUE(s.ok);
        DAGnodeT *y = quad_node(s.d, OPC_IOP2, 0, OPB_ADD);
        ASSERT_NE(y, nullptr);
        DAGnodeT *copy = definer(&y->src[0]);
        ASSERT_TRUE(dopt_ban_juggling(&s.d));
        EXPECT_EQ(definer(&y->src[0]), copy) << c;
        EXPECT_FALSE(s.d.attr & DOPT_ATTR_JUGGLED) << c;
        ASSERT_TRUE(s.write_back());
        EXPECT_EQ(interpret(&p.g.m, -77).value, expected) << c;
    }
}

// Fibonacci with the swap through copies, as compiled code does it, and a dead computation:
//   1: x=0 y=1 i=0
//   2: if i >= 10 goto 4
//   3: t=x  x=y  s=t+x  c=s  e=c*1  y=e+0  d=s*s  i=i+1; goto 2
//   4: return x
void swap_program(Prog &p)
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
    p.compare(2, lv(2), lit(10));
    p.move(3, 3, 0);
    p.move(3, 0, 1);
    p.op(3, 4, lv(3), OPB_ADD, lv(0));
    p.move(3, 6, 4);
    p.op(3, 7, lv(6), OPB_MUL, lit(1));
    p.op(3, 1, lv(7), OPB_ADD, lit(0));
    p.op(3, 5, lv(4), OPB_MUL, lv(4));
    p.op(3, 2, lv(2), OPB_ADD, lit(1));
    p.returns(4, lv(0));
}

TEST_F(dopt_passes, InALoopOnlyCopiesOfValuesThatMeetNoOtherAreBypassed)
{
    Prog p(4, 8);
    swap_program(p);
    InSsa s(p);
    ASSERT_TRUE(s.ok);
    DAGnodeT *sum = quad_node(s.d, OPC_IOP2, 0, OPB_ADD), *e = quad_node(s.d, OPC_IOP2, 0, OPB_MUL);
    ASSERT_TRUE(sum != nullptr && e != nullptr);
    DAGnodeT *t = definer(&sum->src[0]), *x = definer(&sum->src[1]), *c = definer(&e->src[0]);
    ASSERT_TRUE(dopt_ban_juggling(&s.d));
    EXPECT_EQ(definer(&e->src[0]), sum);   // e = c * 1 reads s itself
    EXPECT_EQ(definer(&sum->src[0]), t);   // t copies the loop's x, which meets x = y at the header
    EXPECT_EQ(definer(&sum->src[1]), x);   // likewise x = y
    ASSERT_TRUE(dopt_eliminate_deadstore(&s.d));
    EXPECT_EQ(c->type, (uint16_t)DAGN_TYPE_REMOVED);
    EXPECT_EQ(removed_nodes(s.d), 2);      // c and d = s * s
    ASSERT_TRUE(s.write_back());
    EXPECT_EQ(interpret(&p.g.m, -77).value, 55);
}

TEST_F(dopt_passes, SwapsInLoopsKeepTheirResultsThroughTheWholeSequence)
{
    for (const char *extra : {"", ";NDOPT_DEADSTORE", ";NDOPT_JUGGLE", ";NDOPT_DEADSTORE;NDOPT_JUGGLE"}) {
        Prog p(4, 8);
        swap_program(p);
        ASSERT_EQ(interpret(&p.g.m, 0).value, 55);
        BBattrT **table = p.g.m.bb_table;
        with_options(p.g, extra);
        ASSERT_TRUE(dag_optimization_driver(&p.g.m)) << extra;
        EXPECT_NE(p.g.m.bb_table, table) << extra << ": the method was not rewritten";
        p.g.expect_consistent_graph();
        Outcome after = interpret(&p.g.m, -77);
        EXPECT_TRUE(after.returned) << extra;
        EXPECT_EQ(after.value, 55) << extra;
        // d = s * s is dead unless the dead-node pass is off
        bool dead_on = std::string(extra).find("DEADSTORE") == std::string::npos;
        EXPECT_EQ(count_quads(&p.g.m, OPC_IOP2), dead_on ? 4 : 5) << extra;
    }
}

TEST_F(dopt_passes, DeadProgramKeepsItsResultThroughTheWholeSequence)
{
    Prog p(4, 8);
    dead_program(p);
    with_options(p.g);
    ASSERT_TRUE(dag_optimization_driver(&p.g.m));
    EXPECT_EQ(count_quads(&p.g.m, OPC_IOP2), 4);
    EXPECT_EQ(interpret(&p.g.m, -77).value, 36);
}

// ---------------------------------------------------------------------------------------
// Side-effect ordering

// Side-effect words as the DAG generation makes them: class in bits 24-27 (2 field, 3 static,
// 4 array element), element type code in bits 28-31.
constexpr uint32_t word(uint32_t bits, uint32_t cls = 0, uint32_t type = 0) { return bits | (cls << 24) | (type << 28); }
constexpr uint32_t int_field_load = word(0x101, 2, 1);
constexpr uint32_t int_field_store = word(0x103, 2, 1);
constexpr uint32_t long_field_load = word(0x101, 2, 3);
constexpr uint32_t int_static_load = word(0x1, 3, 1);
constexpr uint32_t array_store = word(0x103, 4, 1);
constexpr uint32_t null_check = 0x40;
constexpr uint32_t bounds_check = 0x60;
constexpr uint32_t div_check = 0x48;

struct Fake {
    codeattribute q{};
    CattrT cattr = &q;
    DAGargT se{};
    DAGnodeT n{};
    explicit Fake(uint32_t w)
    {
        se.info.se_attr = w;
        se.attr = (uint16_t)(DARG_KIND_SE << DARG_KIND_SHIFT);
        se.dagn = &n;
        n.type = DAGN_TYPE_QUAD;
        n.se = &se;
        n.cattr = &cattr;
    }
};

struct Rule {
    const char *what;
    uint32_t earlier, later;
    bool conflict;   // worked by hand from the ten rules
};

const Rule rules[] = {
    {"1: a monitor operation against a load", 0xA00, int_static_load, true},
    {"2: a call against a load", 0x1FFFF, int_static_load, true},
    {"2: a load against a call", int_static_load, 0x1FFFF, true},
    {"3: two operations of opcode 160", word(0x401, 4), word(0x401, 4), true},
    {"4: two argument copies", 0x800, 0x800, true},
    {"5: a null check, then a load through a reference", null_check, int_field_load, true},
    {"5: a load through a reference, then a null check", int_field_load, null_check, false},
    {"6: a store, then a check", int_field_store, null_check, true},
    {"6: a value handlers read, then a check", 0x8000, null_check, true},
    {"7: a check, then a store", bounds_check, word(0x3, 3, 1), true},
    {"8: two bounds checks (the exception names the index of the earlier one)", bounds_check, bounds_check, true},
    {"8: two null checks", null_check, null_check, true},
    {"8: a bounds check, then a division check", bounds_check, div_check, true},
    {"8: two checks of the kind 0x80", 0xC0, 0xC0, true},
    {"9: two array stores", array_store, array_store, true},
    {"9: two stores of different classes", int_field_store, word(0x3, 3, 2), true},
    {"10: an int field store, then an int field load", int_field_store, int_field_load, true},
    {"10: an int field store, then a long field load", int_field_store, long_field_load, false},
    {"10: a static load, then an int field store", int_static_load, int_field_store, false},
    {"two loads", int_field_load, int_static_load, false},
    {"two field loads of one type", int_field_load, int_field_load, false},
};

TEST_F(dopt_passes, ConflictRulesTable)
{
    DoptT d{};
    for (const Rule &r : rules) {
        Fake a(r.earlier), b(r.later);
        bool_t conflict = !r.conflict;
        ASSERT_TRUE(dopt_se_may_conflict(&a.n, &b.n, &conflict, &d)) << r.what;
        EXPECT_EQ(conflict != FALSE, r.conflict) << r.what;
    }
}

// Side-effect chains built by hand inside PDG nodes.
struct Chain {
    DoptT d{};
    std::vector<DAGnodeT *> nodes;
    explicit Chain(MinfoT *m) { start(d, m); }
    ~Chain() { finish(d); }
    PDGnodeT *block(uint16_t opt)
    {
        PDGnodeT *P = dopt_new_pdgn(&d, PDGN_TYPE_BB, nullptr);
        P->opt = opt;
        PDGnodeT **rpo = static_cast<PDGnodeT **>(dopt_alloc_perm(&d, (d.n_cfgn + 1) * sizeof(PDGnodeT *)));
        for (uint32_t i = 0; i < d.n_cfgn; i++)
            rpo[i] = d.cfgn_rpo[i];
        rpo[d.n_cfgn++] = P;
        d.cfgn_rpo = rpo;
        return P;
    }
    DAGnodeT *node(PDGnodeT *P, uint32_t w, uint16_t type = DAGN_TYPE_QUAD)
    {
        static codeattribute q{};
        static CattrT cattr = &q;
        DAGnodeT *n = static_cast<DAGnodeT *>(dopt_alloc_perm(&d, sizeof(DAGnodeT)));
        n->id = d.n_dagn++;
        n->type = type;
        n->pdgn = P;
        n->cattr = &cattr;
        EXPECT_TRUE(dopt_create_se(n, &d));
        n->se->info.se_attr = w;
        EXPECT_TRUE(dopt_require_dagn_table_pdgn(P, P->n_dagn + 1, &d));
        P->dagn_rpo[P->n_dagn++] = n;
        nodes.push_back(n);
        return n;
    }
    void link(DAGnodeT *a, DAGnodeT *b, bool backward = false)
    {
        EXPECT_TRUE(dopt_connect_dag_link(a->se, b->se, DAGL_TYPE_SEFF, backward ? TRUE : FALSE, &d));
    }
    // The side-effect links as "from>to" by node index, "~" for a backward one, sorted.
    std::set<std::string> links()
    {
        std::set<std::string> s;
        auto index = [&](DAGnodeT *n) { return std::find(nodes.begin(), nodes.end(), n) - nodes.begin(); };
        for (DAGnodeT *n : nodes)
            for (DAGlinkT *l = n->se->succ; l != nullptr; l = l->next)
                if (l->type == DAGL_TYPE_SEFF)
                    s.insert(std::to_string(index(n)) + ((l->attr & DAGL_ATTR_BACKWARD) ? "~" : ">") +
                             std::to_string(index(l->to->dagn)));
        return s;
    }
};

TEST_F(dopt_passes, CutLinksAreRestatedWhereTheirEndsStillConflict)
{
    LoopGraph g(1);
    g.ret(1);
    g.finish();
    Chain c(&g.m);
    // relaxed block: 0 top (barrier), 1 int field store, 2 static load, 3 int field load
    PDGnodeT *P = c.block(0x08);
    DAGnodeT *top = c.node(P, DARG_SE_ATTR_BARRIER, DAGN_TYPE_SE_TOP);
    DAGnodeT *n1 = c.node(P, int_field_store), *n2 = c.node(P, int_static_load), *n3 = c.node(P, int_field_load);
    c.link(top, n1);
    c.link(n1, n2);
    c.link(n2, n3);
    c.link(n3, n1, true);   // loop-carried: never cut
    // a block neither it nor its interval marked: the same chain stays (nodes 4-6)
    PDGnodeT *Q = c.block(0x00);
    DAGnodeT *m1 = c.node(Q, int_field_store), *m2 = c.node(Q, int_static_load), *m3 = c.node(Q, int_field_load);
    c.link(m1, m2);
    c.link(m2, m3);
    // a link from the first block into the second crosses blocks: never cut
    c.link(n2, m2);
    ASSERT_TRUE(dopt_relax_ordering_constraint(&c.d));
    // worked by hand: 1>2 cut (a store and a load of another class) restating 0>2, 3~2 and 1>3;
    // 2>3 cut (two loads) restating 0>3 and 2~1; 1>3 kept (rule 10), 0>x kept (barrier),
    // restating 3~2 (through 3~1) and, when 2>3 goes, 2~1 (through 3~1); the loop-carried links
    // themselves are never examined
    std::set<std::string> expected = {"0>1", "0>2", "0>3", "1>3", "3~1", "3~2", "2~1", "4>5", "5>6", "2>5"};
    EXPECT_EQ(c.links(), expected);
    // a second run changes nothing
    ASSERT_TRUE(dopt_relax_ordering_constraint(&c.d));
    EXPECT_EQ(c.links(), expected);
}

TEST_F(dopt_passes, ABlockInAMarkedLoopIsRelaxed)
{
    LoopGraph g(1);
    g.ret(1);
    g.finish();
    Chain c(&g.m);
    PDGnodeT *P = c.block(0x00);
    PDGitvlT itvl{};
    itvl.opt = 0x08;
    P->itvl = &itvl;
    DAGnodeT *a = c.node(P, int_field_load), *b = c.node(P, int_static_load), *k = c.node(P, null_check);
    c.link(a, b);
    c.link(b, k);
    ASSERT_TRUE(dopt_relax_ordering_constraint(&c.d));
    // the two loads: cut, restated as the first before the check; a load that raises nothing
    // may move below a later check (rule 5 holds only the other way): both cut as well
    EXPECT_EQ(c.links(), (std::set<std::string>{}));
}

TEST_F(dopt_passes, TheOrderCheckFindsALinkAgainstTheBlockOrder)
{
    LoopGraph g(1);
    g.ret(1);
    g.finish();
    Chain c(&g.m);
    PDGnodeT *P = c.block(0x08);
    DAGnodeT *a = c.node(P, int_field_load), *b = c.node(P, int_static_load);
    DAGnodeT *h = c.node(P, 0, DAGN_TYPE_EHUSE);
    c.link(a, b);
    c.link(b, a, true);   // loop-carried
    c.link(b, h);         // into a handler use placed earlier: taken on the way in
    std::swap(P->dagn_rpo[0], P->dagn_rpo[2]);   // h, b, a
    std::swap(P->dagn_rpo[1], P->dagn_rpo[2]);   // h, a, b
    bool_t consistent = FALSE;
    ASSERT_TRUE(dopt_check_order(&c.d, &consistent));
    EXPECT_TRUE(consistent);
    std::swap(P->dagn_rpo[1], P->dagn_rpo[2]);   // h, b, a: a > b goes backwards
    ASSERT_TRUE(dopt_check_order(&c.d, &consistent));
    EXPECT_FALSE(consistent);
}

} // namespace
