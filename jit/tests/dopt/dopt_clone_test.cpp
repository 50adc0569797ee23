// Copies of loops in the value DAG: the copy's nodes and links against the original's, fresh
// locals for the copy's own values, links from definitions before the loop, shared exits and
// handlers, clone lists, tests that never branch in front of the entries of a loop nest and
// their removal, and the move of an interpreter transfer entry into the copy.
#include <set>

#include "dopt.h"
#include "loop_graph.h"

namespace {

class dopt_clone : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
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

// Quadruples put into the blocks of a hand-built graph, before a closing branch or return.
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

void start(DoptT &d, MinfoT *m)
{
    init_dopt(&d, m);
    d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
    d.code_size_hint = 1024;
    d.term_stack_size_hint = 128;
    ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
    ASSERT_TRUE(dopt_set_region_from_minfo(&d, m));
}

void finish(DoptT &d)
{
    dopt_free_temp(&d);
    dopt_free_perm(&d);
    dopt_free_eter(&d);
}

// Sum of i for i < 10, the bound n defined before the loop, the sum used after it.
//   1: s=0 i=0 n=10     2: if i >= n goto 4     3: s=s+i i=i+1; goto 2     4: return s
void sum_loop(Prog &p)
{
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE);
    g.go(3, 2);
    g.ret(4);
    g.finish();
    p.iconst(1, 0, 0);
    p.iconst(1, 1, 0);
    p.iconst(1, 2, 10);
    p.compare(2, lv(1), lv(2));
    p.op(3, 0, lv(0), OPB_ADD, lv(1));
    p.op(3, 1, lv(1), OPB_ADD, lit(1));
    p.returns(4, lv(0));
}

// Nested loops: 1: s=0 i=0   2: if i >= 4 goto 6   3: j=0   4: if j >= 3 goto 5 (fall 7)
//   7: s=s+j j=j+1; goto 4   5: i=i+1; goto 2   6: return s
void nested(Prog &p)
{
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 6, JMP_GE);
    g.next(3, 4);
    g.cond(4, 7, 5, JMP_GE);
    g.go(5, 2);
    g.ret(6);
    g.go(7, 4);
    g.finish();
    p.iconst(1, 0, 0);
    p.iconst(1, 1, 0);
    p.compare(2, lv(1), lit(4));
    p.iconst(3, 2, 0);
    p.compare(4, lv(2), lit(3));
    p.op(7, 0, lv(0), OPB_ADD, lv(2));
    p.op(7, 2, lv(2), OPB_ADD, lit(1));
    p.op(5, 1, lv(1), OPB_ADD, lit(1));
    p.returns(6, lv(0));
}

PDGnodeT *node_of(DoptT &d, BBattrT *bb)
{
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        if (d.cfgn_rpo[i]->bbattr == bb)
            return d.cfgn_rpo[i];
    return nullptr;
}

PDGitvlT *itvl_with_header(DoptT &d, PDGnodeT *h)
{
    for (uint32_t k = 0; k < d.n_itvl_btmup; k++)
        if (d.itvl_btmup[k]->header == h)
            return d.itvl_btmup[k];
    return nullptr;
}

const PDGlinkT *link_to(const PDGlinkT *list, const PDGnodeT *to, uint32_t succ_idx)
{
    for (; list != nullptr; list = list->next)
        if (list->to == to && list->succ_idx == succ_idx)
            return list;
    return nullptr;
}

uint32_t count(const PDGlinkT *l)
{
    uint32_t k = 0;
    for (; l != nullptr; l = l->next)
        k++;
    return k;
}

std::set<const DAGargT *> preds(const DAGargT *a)
{
    std::set<const DAGargT *> r;
    for (const DAGlinkT *l = a->pred; l != nullptr; l = l->next)
        if (l->type == DAGL_TYPE_FLOW)
            r.insert(l->to);
    return r;
}

// Converts the program to the graph in single assignment form.
void to_ssa(DoptT &d, Prog &p)
{
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT | DOPT_ATTR_OUTSIDE_NUMBERING), 0u);
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
}

TEST_F(dopt_clone, CopyMirrorsTheLoopAndSharesItsExit)
{
    Prog p(4, 3);
    sum_loop(p);
    DoptT d;
    to_ssa(d, p);
    PDGnodeT *head = node_of(d, p.g.bb(2)), *body = node_of(d, p.g.bb(3)), *exit = node_of(d, p.g.bb(4));
    ASSERT_TRUE(head && body && exit);
    PDGitvlT *I = itvl_with_header(d, head);
    ASSERT_NE(I, nullptr);
    ASSERT_EQ(I->n_cfgn, 2u);
    // what the original looks like before
    const PDGlinkT *exit_link = link_to(head->cf_succ, exit, 1);
    ASSERT_NE(exit_link, nullptr);
    uint32_t exit_preds = count(exit->cf_pred);
    uint16_t nlocals = p.g.m.nlocals;
    std::map<const DAGargT *, std::set<const DAGargT *>> uses_after;
    for (uint32_t k = 0; k < exit->n_dagn; k++)
        for (uint32_t j = 0; j < exit->dagn_rpo[k]->n_src; j++)
            uses_after[&exit->dagn_rpo[k]->src[j]] = preds(&exit->dagn_rpo[k]->src[j]);

    ASSERT_TRUE(dopt_clone_itvl(I, TRUE, &d));

    PDGnodeT *H = head->clone, *B = body->clone;
    ASSERT_TRUE(H && B);
    EXPECT_EQ(H->orig, head);
    EXPECT_EQ(B->orig, body);
    EXPECT_TRUE(Is_rare_path_bbattr(H->bbattr) && Is_rare_path_bbattr(B->bbattr));
    EXPECT_FALSE(Is_rare_path_bbattr(head->bbattr));
    EXPECT_NE(p.g.m.method_attrib & MATTR_RARE_PATHS, 0u);
    // control flow: head -> body (0), body -> head (backward), head -> exit (1) with a new position
    const PDGlinkT *hb = link_to(H->cf_succ, B, 0), *bh = link_to(B->cf_succ, H, 0), *hx = link_to(H->cf_succ, exit, 1);
    ASSERT_TRUE(hb && bh && hx);
    const PDGlinkT *orig_bh = link_to(body->cf_succ, head, 0);
    ASSERT_NE(orig_bh, nullptr);
    EXPECT_EQ(bh->attr & PDGL_ATTR_BACKWARD, orig_bh->attr & PDGL_ATTR_BACKWARD);
    EXPECT_EQ(hx->pred_idx, exit_preds);
    EXPECT_EQ(count(exit->cf_pred), exit_preds + 1);
    EXPECT_EQ(count(H->cf_pred), 1u) << "only the copy's own back edge enters the copy";
    // the DAG nodes: same count and order, each in the original's clone list after it
    for (PDGnodeT *P : {head, body}) {
        PDGnodeT *C = P->clone;
        ASSERT_EQ(C->n_dagn, P->n_dagn);
        for (uint32_t k = 0; k < P->n_dagn; k++) {
            DAGnodeT *N = P->dagn_rpo[k], *M = C->dagn_rpo[k];
            EXPECT_EQ(M->pdgn, C);
            EXPECT_EQ(M->type, N->type);
            ASSERT_NE(N->clone, nullptr);
            EXPECT_EQ(N->clone->dagn, N);
            ASSERT_NE(N->clone->next, nullptr);
            EXPECT_EQ(N->clone->next->dagn, M);
            EXPECT_EQ(M->clone, N->clone);
            if (N->cattr != nullptr) {
                ASSERT_NE(M->cattr, nullptr);
                EXPECT_NE(*M->cattr, *N->cattr) << "the copy has a quadruple of its own";
                EXPECT_EQ(Get_OPC(*M->cattr), Get_OPC(*N->cattr));
            }
            // fresh locals for the copy's values
            for (uint32_t j = 0; j < M->n_dst; j++)
                if (is_local_var_darg(&M->dst[j])) {
                    EXPECT_GE(M->dst[j].info.idx, nlocals);
                }
            // every source read in the copy: from a copy when it was from the loop, otherwise from
            // the same definition as in the original
            for (uint32_t j = 0; j < N->n_src; j++) {
                std::set<const DAGargT *> from_orig = preds(&N->src[j]), from_copy = preds(&M->src[j]);
                EXPECT_EQ(from_orig.size(), from_copy.size());
                for (const DAGargT *def : from_orig) {
                    PDGnodeT *dp = def->dagn->pdgn;
                    if (dp == head || dp == body) {
                        DAGnodeT *twin = dp->clone->dagn_rpo[0];
                        for (uint32_t t = 0; t < dp->n_dagn; t++)
                            if (dp->dagn_rpo[t] == def->dagn)
                                twin = dp->clone->dagn_rpo[t];
                        EXPECT_TRUE(from_copy.count(&twin->dst[def->num])) << "loop value read from the copy's twin";
                        if (is_local_var_darg(&M->src[j])) {
                            EXPECT_EQ(M->src[j].info.idx, twin->dst[def->num].info.idx);
                        }
                    } else {
                        EXPECT_TRUE(from_copy.count(def)) << "a value from before the loop reaches the copy";
                    }
                }
            }
        }
    }
    // uses after the loop stay with the original definitions only
    for (auto &[use, before] : uses_after)
        EXPECT_EQ(preds(use), before);
    finish(d);
}

TEST_F(dopt_clone, DummyTestsGuardEveryEntryOfTheNestAndGoAway)
{
    Prog p(7, 3);
    nested(p);
    DoptT d;
    to_ssa(d, p);
    PDGnodeT *outer_h = node_of(d, p.g.bb(2)), *inner_h = node_of(d, p.g.bb(4)), *pre = node_of(d, p.g.bb(1)),
             *inner_pre = node_of(d, p.g.bb(3));
    ASSERT_TRUE(outer_h && inner_h && pre && inner_pre);
    PDGitvlT *outer = itvl_with_header(d, outer_h), *inner = itvl_with_header(d, inner_h);
    ASSERT_TRUE(outer && inner);
    ASSERT_EQ(inner->parent, outer);
    ASSERT_TRUE(dopt_clone_itvl(outer, TRUE, &d));
    ASSERT_NE(inner_h->clone, nullptr);
    ASSERT_TRUE(dopt_guard_itvl_by_dummy_test(outer, &d));

    // the outer header's only outside predecessor now reaches it through a test
    ASSERT_EQ(count(pre->cf_succ), 1u);
    PDGnodeT *T1 = pre->cf_succ->to;
    ASSERT_NE(T1, outer_h);
    ASSERT_EQ(T1->n_dagn, 1u);
    EXPECT_TRUE(dopt_is_dummy_test_dagn(T1->dagn_rpo[0]));
    EXPECT_NE(link_to(T1->cf_succ, outer_h, 0), nullptr);
    EXPECT_NE(link_to(T1->cf_succ, outer_h->clone, 1), nullptr);
    EXPECT_NE(T1->bbattr->ext_attr & BBEXT_VERSIONED_JUMP, 0u);
    EXPECT_NE(outer_h->clone->attr & PDGN_ATTR_GUARDED_CLONE_ENTRY, 0u);
    CattrT q = *T1->dagn_rpo[0]->cattr;
    EXPECT_EQ(Get_OPC(q), (uint32_t)OPC_ICMP1);
    EXPECT_EQ(q->u.h.idx1, JMP_EQ);
    // the inner header is entered from the outer body (block 3): that entry is tested too, and
    // leads to the inner header's copy inside the outer copy
    ASSERT_EQ(count(inner_pre->cf_succ), 1u);
    PDGnodeT *T2 = inner_pre->cf_succ->to;
    ASSERT_NE(T2, inner_h);
    EXPECT_NE(link_to(T2->cf_succ, inner_h, 0), nullptr);
    EXPECT_NE(link_to(T2->cf_succ, inner_h->clone, 1), nullptr);
    EXPECT_NE(inner_h->clone->attr & PDGN_ATTR_GUARDED_CLONE_ENTRY, 0u);
    // the back edges stay where they were
    EXPECT_NE(link_to(node_of(d, p.g.bb(5))->cf_succ, outer_h, 0), nullptr);
    EXPECT_NE(link_to(node_of(d, p.g.bb(7))->cf_succ, inner_h, 0), nullptr);

    // the order over the new nodes, then the removal: no test branches any more, the copies are
    // no longer reachable
    ASSERT_TRUE(dopt_generate_cfgn_rpo(&d));
    std::set<PDGnodeT *> reached(d.cfgn_rpo, d.cfgn_rpo + d.n_cfgn);
    EXPECT_TRUE(reached.count(outer_h->clone) && reached.count(inner_h->clone));
    d.attr &= ~DOPT_ATTR_REGENERATE;
    ASSERT_TRUE(dopt_remove_dummy_guard(&d));
    EXPECT_NE(d.attr & DOPT_ATTR_REGENERATE, 0u);
    for (PDGnodeT *T : {T1, T2}) {
        EXPECT_EQ(T->dagn_rpo[0]->type, DAGN_TYPE_REMOVED);
        ASSERT_EQ(count(T->cf_succ), 1u);
        EXPECT_EQ(T->cf_succ->succ_idx, 0u);
    }
    ASSERT_TRUE(dopt_generate_cfgn_rpo(&d));
    reached = std::set<PDGnodeT *>(d.cfgn_rpo, d.cfgn_rpo + d.n_cfgn);
    EXPECT_FALSE(reached.count(outer_h->clone) || reached.count(inner_h->clone));
    EXPECT_TRUE(reached.count(T1) && reached.count(T2) && reached.count(outer_h) && reached.count(inner_h));
    finish(d);
}

TEST_F(dopt_clone, ACompareOfZeroIsNotADummyTest)
{
    DAGnodeT n{};
    DAGargT src{};
    codeattribute q{};
    CattrT cell = &q;
    n.type = DAGN_TYPE_QUAD;
    n.cattr = &cell;
    n.src = &src;
    n.n_src = 1;
    q.attr = OPC_ICMP1;
    q.u.h.idx1 = JMP_EQ;
    src.tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
    src.info.idx = 0;
    EXPECT_FALSE(dopt_is_dummy_test_dagn(&n));
    src.info.idx = 7;
    EXPECT_TRUE(dopt_is_dummy_test_dagn(&n));
    q.u.h.idx1 = JMP_NE;
    EXPECT_FALSE(dopt_is_dummy_test_dagn(&n)) << "1 != 0 always branches";
}

// A loop whose header is the interpreter's transfer point, entered from the glue (block 5).
//   1: s=0 i=0 n=10   2: if i >= n goto 4   3: s=s+i i=i+1; goto 2   4: return s   5: glue -> 2
TEST_F(dopt_clone, TransferEntryMovesIntoTheRareCopy)
{
    Prog p(5, 3);
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE);
    g.go(3, 2);
    g.ret(4);
    g.transfer(5, 2, 3);
    g.finish();
    p.iconst(1, 0, 0);
    p.iconst(1, 1, 0);
    p.iconst(1, 2, 10);
    p.compare(2, lv(1), lv(2));
    p.op(3, 0, lv(0), OPB_ADD, lv(1));
    p.op(3, 1, lv(1), OPB_ADD, lit(1));
    p.returns(4, lv(0));
    DoptT d;
    to_ssa(d, p);
    PDGnodeT *head = node_of(d, g.bb(2)), *glue = node_of(d, g.bb(5)), *pre = node_of(d, g.bb(1));
    ASSERT_TRUE(head && glue && pre);
    ASSERT_TRUE(Is_transfer_point_bbattr(head->bbattr));
    PDGitvlT *I = itvl_with_header(d, head);
    ASSERT_NE(I, nullptr);
    set_opt_dopt(&d);
    ASSERT_NE(I->opt & 0x20, 0u);

    PDGnodeT *latch = node_of(d, g.bb(3));
    ASSERT_TRUE(dopt_move_transfer_point(&d));

    EXPECT_NE(d.attr & DOPT_ATTR_TP_MOVED, 0u);
    EXPECT_NE(d.attr & DOPT_ATTR_REGENERATE, 0u);
    ASSERT_EQ(count(glue->cf_succ), 1u);
    PDGnodeT *C = glue->cf_succ->to;
    EXPECT_EQ(C->orig, head) << "the glue enters the copy";
    EXPECT_EQ(glue->cf_succ->succ_idx, 0u);
    EXPECT_FALSE(Is_transfer_point_bbattr(head->bbattr));
    EXPECT_NE(glue->bbattr->ext_attr & BBEXT_TRANSFER_MOVED, 0u);
    EXPECT_NE(C->bbattr->ext_attr & BBEXT_TRANSFER_MOVED, 0u);
    EXPECT_TRUE(Is_rare_path_bbattr(C->bbattr));
    EXPECT_EQ(g.m.transfer_point_info.tp_table[0].tp_bbattr, C->bbattr);
    // the copy is entered from the glue alone: no test in front of the loop leads to it, and
    // no guard of the loop will take it for its rare copy
    ASSERT_EQ(count(C->cf_pred), 1u);
    EXPECT_EQ(C->cf_pred->to, glue);
    EXPECT_EQ(head->clone, nullptr);
    EXPECT_EQ(latch->clone, nullptr);
    // the normal entry and the copy's back edge meet in a new node in front of the header
    ASSERT_EQ(count(pre->cf_succ), 1u);
    PDGnodeT *J = pre->cf_succ->to;
    EXPECT_EQ(J->n_dagn, 0u);
    EXPECT_FALSE(Is_rare_path_bbattr(J->bbattr));
    ASSERT_EQ(count(J->cf_succ), 1u);
    EXPECT_EQ(J->cf_succ->to, head);
    std::set<PDGnodeT *> into_join;
    for (PDGlinkT *l = J->cf_pred; l != nullptr; l = l->next)
        into_join.insert(l->to);
    PDGnodeT *copy_latch = nullptr;
    for (PDGlinkT *l = J->cf_pred; l != nullptr; l = l->next)
        if (l->to != pre)
            copy_latch = l->to;
    ASSERT_NE(copy_latch, nullptr);
    EXPECT_EQ(copy_latch->orig, latch);
    EXPECT_EQ(into_join, (std::set<PDGnodeT *>{pre, copy_latch}));
    // the original header is entered only from that node and its own back edge
    std::set<PDGnodeT *> from;
    for (PDGlinkT *l = head->cf_pred; l != nullptr; l = l->next)
        from.insert(l->to);
    EXPECT_EQ(from, (std::set<PDGnodeT *>{J, latch}));
    // regenerated: the loop keeps one entry, its header one value from outside for each of s, i
    // and n (merged in front of it from the normal entry and the copy, which took n from the
    // interpreter), and the copy is no loop
    ASSERT_TRUE(dopt_regenerate_pdg(&d));
    PDGitvlT *L = itvl_with_header(d, head);
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(L->n_ent_pdgn, 1u);
    EXPECT_EQ(L->ent_pdgn[0], head);
    EXPECT_EQ(itvl_with_header(d, C), nullptr);
    EXPECT_EQ(d.n_itvl_btmup, 1u);
    uint32_t merges = 0;
    for (uint32_t k = 0; k < J->n_dagn; k++)
        if (J->dagn_rpo[k]->type == DAGN_TYPE_MERGE) {
            merges++;
            EXPECT_EQ(J->dagn_rpo[k]->n_src, 2u * J->dagn_rpo[k]->n_dst);
        }
    EXPECT_EQ(merges, 3u);
    finish(d);
}

// A nest whose inner loop is the transfer point (block 8 the glue):
//   1: i=0 n=10   2: if i >= n goto 6   3: j=0   4: if j >= n goto 5   7: j=j+1; goto 4
//   5: i=i+1; goto 2   6: return i   8: glue -> 4
// The outer loop is copied; the glue enters the copy's inner loop, which stays a loop, and the
// copy's outer back edge leads in front of the original outer header. No original node keeps a
// copy, so a guard of the original inner loop would make its own.
TEST_F(dopt_clone, TransferIntoAnInnerLoopRejoinsTheOuterLoop)
{
    Prog p(8, 3);
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 6, JMP_GE);
    g.next(3, 4);
    g.cond(4, 7, 5, JMP_GE);
    g.go(7, 4);
    g.go(5, 2);
    g.ret(6);
    g.transfer(8, 4, 7);
    g.finish();
    p.iconst(1, 0, 0);
    p.iconst(1, 2, 10);
    p.compare(2, lv(0), lv(2));
    p.iconst(3, 1, 0);
    p.compare(4, lv(1), lv(2));
    p.op(7, 1, lv(1), OPB_ADD, lit(1));
    p.op(5, 0, lv(0), OPB_ADD, lit(1));
    p.returns(6, lv(0));
    DoptT d;
    to_ssa(d, p);
    PDGnodeT *outer = node_of(d, g.bb(2)), *inner = node_of(d, g.bb(4)), *glue = node_of(d, g.bb(8));
    PDGnodeT *pre = node_of(d, g.bb(1)), *outer_latch = node_of(d, g.bb(5));
    ASSERT_TRUE(outer && inner && glue && pre && outer_latch);
    set_opt_dopt(&d);
    ASSERT_TRUE(dopt_move_transfer_point(&d));
    ASSERT_EQ(count(glue->cf_succ), 1u);
    PDGnodeT *C = glue->cf_succ->to;
    EXPECT_EQ(C->orig, inner);
    EXPECT_TRUE(Is_rare_path_bbattr(C->bbattr));
    EXPECT_EQ(g.m.transfer_point_info.tp_table[0].tp_bbattr, C->bbattr);
    for (int b : {2, 3, 4, 5, 7})
        EXPECT_EQ(node_of(d, g.bb(b))->clone, nullptr) << "block " << b;
    ASSERT_EQ(count(pre->cf_succ), 1u);
    PDGnodeT *J = pre->cf_succ->to;
    ASSERT_EQ(count(J->cf_succ), 1u);
    EXPECT_EQ(J->cf_succ->to, outer);
    ASSERT_EQ(count(J->cf_pred), 2u);
    PDGnodeT *from_copy = J->cf_pred->to == pre ? J->cf_pred->next->to : J->cf_pred->to;
    EXPECT_EQ(from_copy->orig, outer_latch);
    ASSERT_TRUE(dopt_regenerate_pdg(&d));
    // the outer and the inner loop, and the copy's inner loop entered from the glue
    PDGitvlT *O = itvl_with_header(d, outer), *I = itvl_with_header(d, inner), *CI = itvl_with_header(d, C);
    ASSERT_TRUE(O && I && CI);
    EXPECT_EQ(d.n_itvl_btmup, 3u);
    EXPECT_EQ(I->parent, O);
    EXPECT_EQ(CI->parent, nullptr);
    ASSERT_EQ(O->n_ent_pdgn, 1u);
    EXPECT_EQ(O->ent_pdgn[0], outer);
    EXPECT_EQ(O->attr & (ITVL_ATTR_IRREDUCIBLE | ITVL_ATTR_RARE_PATH), 0u);
    EXPECT_EQ(I->attr & (ITVL_ATTR_IRREDUCIBLE | ITVL_ATTR_RARE_PATH), 0u);
    finish(d);
}

TEST_F(dopt_clone, WithoutTransferPointsNothingMoves)
{
    Prog p(4, 3);
    sum_loop(p);
    DoptT d;
    to_ssa(d, p);
    set_opt_dopt(&d);
    uint32_t n_pdgn = d.n_pdgn;
    ASSERT_TRUE(dopt_move_transfer_point(&d));
    EXPECT_EQ(d.attr & (DOPT_ATTR_TP_MOVED | DOPT_ATTR_REGENERATE), 0u);
    EXPECT_EQ(d.n_pdgn, n_pdgn);
    finish(d);
}

} // namespace
