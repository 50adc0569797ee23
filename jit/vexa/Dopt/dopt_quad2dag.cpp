// From quadruples to the program dependence graph: the control-flow graph with its top and
// bottom nodes, the two reverse post-orders (the forward one loop-aware once intervals exist),
// reachability, dominators and post-dominators, control dependence, intervals, dominance-frontier
// domains, one DAG node per quadruple with its side-effect word, and the node orders.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "dopt.h"
#include "jit_cha.h"

namespace {

uint32_t bv_words(const DoptT *d) { return DOPT_BV_WORDS(d->n_pdgn) > 0 ? DOPT_BV_WORDS(d->n_pdgn) : 1; }

bool is_rare_node(const PDGnodeT *n) { return n->bbattr != nullptr && Is_rare_path_bbattr(n->bbattr); }

// Whether interval `outer` is `inner` or one of its ancestors.
bool itvl_encloses(const PDGitvlT *outer, const PDGitvlT *inner)
{
    for (const PDGitvlT *i = inner; i != nullptr; i = i->parent)
        if (i == outer)
            return true;
    return false;
}

// The rank of two links by the ordering rules; 0 when the rules do not tell them apart.
int rank_links(const PDGlinkT *l1, const PDGlinkT *l2)
{
    if (l1->type == PDGL_TYPE_TP || l2->type == PDGL_TYPE_TP) {
        if (l1->type == l2->type)
            return 0;
        return l2->type == PDGL_TYPE_TP ? -1 : 1;
    }
    if (l1->type == PDGL_TYPE_EXCP || l2->type == PDGL_TYPE_EXCP) {
        if (l1->type == l2->type)
            return 0;
        return l2->type == PDGL_TYPE_EXCP ? -1 : 1;
    }
    const PDGnodeT *t1 = l1->to, *t2 = l2->to;
    bool r1 = is_rare_node(t1), r2 = is_rare_node(t2);
    if (r1 != r2)
        return r1 ? -1 : 1;
    if (t1->itvl == nullptr || t2->itvl == nullptr)
        return 0;
    uint32_t L = t1->itvl->level > t2->itvl->level ? t1->itvl->level : t2->itvl->level;
    const PDGitvlT *a = t1->itvl, *b = t2->itvl;
    while (a != nullptr && a->level < L)
        a = a->parent;
    while (b != nullptr && b->level < L)
        b = b->parent;
    while (a != nullptr && b != nullptr && a != b) {
        a = a->parent;
        b = b->parent;
    }
    if (a == nullptr || b == nullptr || t1 == t2)
        return 0;
    if (t1 == a->header)
        return -1;
    if (t2 == a->header)
        return 1;
    return 0;
}

// Sorts link records; equal ranks keep list order (a list holds its links newest first).
void sort_links(PDGlinkT **v, uint32_t n)
{
    if (n > 1)
        qsort(v, n, sizeof(PDGlinkT *), dopt_pdgl_rpo_compare);
}

PDGlinkT **collect_list(DoptT *d, PDGlinkT *list, uint32_t *n)
{
    uint32_t k = 0;
    for (PDGlinkT *l = list; l != nullptr; l = l->next)
        k++;
    *n = k;
    PDGlinkT **v = static_cast<PDGlinkT **>(dopt_alloc_temp(d, (size_t)(k > 0 ? k : 1) * sizeof(PDGlinkT *)));
    if (v == nullptr)
        return nullptr;
    k = 0;
    for (PDGlinkT *l = list; l != nullptr; l = l->next)
        v[k++] = l;
    return v;
}

void mark_backward(DoptT *d, PDGlinkT *succ)
{
    succ->attr |= PDGL_ATTR_BACKWARD;
    for (PDGlinkT *p = succ->to->cf_pred; p != nullptr; p = p->next) {
        if (p->id == succ->id && p->to == succ->from) {
            p->attr |= PDGL_ATTR_BACKWARD;
            break;
        }
    }
    d->n_bwd_link++;
}

// ---------------------------------------------------------------------------------------
// Forward traversal on an explicit stack

struct fwd_frame {
    uint32_t state;   // 0 intervals, 1 successors
    PDGnodeT *pdgn;
    PDGitvlT **itvl_sorted;
    uint32_t n_itvl, i;
    PDGlinkT **exit_sorted;
    uint32_t n_exit, j;
    bool exits_ready;
    PDGlinkT **succ_sorted;
    uint32_t n_succ, k;
    bool succ_ready;
};

struct fwd_walk {
    DoptT *d;
    BitvecT visited, visiting;
    PDGnodeT **po;
    uint32_t n_po;
    fwd_frame *stack;
    uint32_t sp, sp_max;
};

bool push_fwd(fwd_walk &w, PDGnodeT *n)
{
    if (DOPT_BV_TEST(w.visited, n->id))
        return true;
    assert(w.sp < w.sp_max && "(sp) < (sp_max)");
    DOPT_BV_SET(w.visited, n->id);
    DOPT_BV_SET(w.visiting, n->id);
    for (PDGlinkT *l = n->cf_pred; l != nullptr; l = l->next)
        l->attr &= ~PDGL_ATTR_BACKWARD;
    for (PDGlinkT *l = n->cf_succ; l != nullptr; l = l->next)
        l->attr &= ~PDGL_ATTR_BACKWARD;
    fwd_frame &f = w.stack[w.sp++];
    f = fwd_frame{};
    f.pdgn = n;
    if (n->itvl != nullptr && (n->attr & PDGN_ATTR_ITVL_ENTRY)) {
        uint32_t k = 0;
        for (PDGitvlT *i = n->itvl; i != nullptr; i = i->parent)
            k++;
        f.itvl_sorted = static_cast<PDGitvlT **>(dopt_alloc_temp(w.d, (size_t)k * sizeof(PDGitvlT *)));
        if (f.itvl_sorted == nullptr)
            return false;
        f.n_itvl = k;
        for (PDGitvlT *i = n->itvl; i != nullptr; i = i->parent)
            f.itvl_sorted[--k] = i;
    }
    f.state = f.n_itvl > 0 ? 0 : 1;
    return true;
}

bool collect_exits(fwd_walk &w, fwd_frame &f)
{
    PDGitvlT *I = f.itvl_sorted[f.i];
    uint32_t n = 0;
    for (uint32_t e = 0; e < I->n_exit_pdgn; e++)
        for (PDGlinkT *l = I->exit_pdgn[e]->cf_succ; l != nullptr; l = l->next)
            n++;
    f.exit_sorted = static_cast<PDGlinkT **>(dopt_alloc_temp(w.d, (size_t)(n > 0 ? n : 1) * sizeof(PDGlinkT *)));
    if (f.exit_sorted == nullptr)
        return false;
    f.n_exit = 0;
    for (uint32_t e = 0; e < I->n_exit_pdgn; e++)
        for (PDGlinkT *l = I->exit_pdgn[e]->cf_succ; l != nullptr; l = l->next)
            if (l->to->itvl == nullptr || !itvl_encloses(I, l->to->itvl))
                f.exit_sorted[f.n_exit++] = l;
    sort_links(f.exit_sorted, f.n_exit);
    f.j = 0;
    f.exits_ready = true;
    return true;
}

// One step of the top frame: follows at most one link (pushing its target) or finishes the node.
bool step_fwd(fwd_walk &w)
{
    fwd_frame &f = w.stack[w.sp - 1];
    if (f.state == 0) {
        if (f.i >= f.n_itvl) {
            f.state = 1;
            return true;
        }
        if (!f.exits_ready && !collect_exits(w, f))
            return false;
        if (f.j < f.n_exit) {
            PDGlinkT *l = f.exit_sorted[f.j++];
            if (DOPT_BV_TEST(w.visiting, l->to->id))
                mark_backward(w.d, l);
            return push_fwd(w, l->to);
        }
        PDGnodeT *h = f.itvl_sorted[f.i]->header;
        f.i++;
        f.exits_ready = false;
        return push_fwd(w, h);
    }
    if (!f.succ_ready) {
        f.succ_sorted = collect_list(w.d, f.pdgn->cf_succ, &f.n_succ);
        if (f.succ_sorted == nullptr)
            return false;
        sort_links(f.succ_sorted, f.n_succ);
        f.succ_ready = true;
    }
    if (f.k < f.n_succ) {
        PDGlinkT *l = f.succ_sorted[f.k++];
        if (DOPT_BV_TEST(w.visiting, l->to->id))
            mark_backward(w.d, l);
        return push_fwd(w, l->to);
    }
    w.po[w.n_po++] = f.pdgn;
    DOPT_BV_CLR(w.visiting, f.pdgn->id);
    w.sp--;
    return true;
}

// ---------------------------------------------------------------------------------------
// Reverse traversal

struct rev_frame {
    PDGnodeT *pdgn;
    PDGlinkT **pred_sorted;
    uint32_t i, n_pred;
};

// ---------------------------------------------------------------------------------------
// Dominators

// Nearest common ancestor of a and b in the tree given by `parent` (indexed by node id).
PDGnodeT *common_ancestor(PDGnodeT *a, PDGnodeT *b, PDGnodeT **parent)
{
    auto depth = [&](PDGnodeT *x) {
        uint32_t k = 0;
        for (PDGnodeT *y = parent[x->id]; y != nullptr; y = parent[y->id])
            k++;
        return k;
    };
    uint32_t da = depth(a), db = depth(b);
    while (da > db) {
        a = parent[a->id];
        da--;
    }
    while (db > da) {
        b = parent[b->id];
        db--;
    }
    while (a != nullptr && b != nullptr && a != b) {
        a = parent[a->id];
        b = parent[b->id];
    }
    assert(a != nullptr && b != nullptr && "idom_cand && idom_pred");
    return a;
}

// The iterative dominator computation over `order` (root first), with predecessors taken from
// the `pred` lists (cf_pred for dominators, cf_succ for post-dominators). `alt` (may be null)
// is the second table that skips the links out of the last block of transfer-point glue.
bool dominators(DoptT *d, PDGnodeT **order, uint32_t n_order, bool forward, BitvecT *tbl, BitvecT *alt,
                PDGnodeT **idom)
{
    uint32_t W = bv_words(d);
    BitvecT work = dopt_alloc_bv_temp(d, d->n_pdgn);
    if (work == nullptr)
        return false;
    PDGnodeT *root = order[0];
    for (uint32_t o = 0; o < n_order; o++) {
        PDGnodeT *v = order[o];
        for (uint32_t w = 0; w < W; w++) {
            tbl[v->id][w] = v == root ? 0 : ~0u;
            if (alt != nullptr)
                alt[v->id][w] = v == root ? 0 : ~0u;
        }
        if (v == root) {
            DOPT_BV_SET(tbl[v->id], v->id);
            if (alt != nullptr)
                DOPT_BV_SET(alt[v->id], v->id);
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (uint32_t o = 1; o < n_order; o++) {
            PDGnodeT *v = order[o];
            PDGlinkT *preds = forward ? v->cf_pred : v->cf_succ;
            for (int t = 0; t < (alt != nullptr ? 2 : 1); t++) {
                BitvecT vec = t == 0 ? tbl[v->id] : alt[v->id];
                memcpy(work, vec, W * 4u);
                for (uint32_t w = 0; w < W; w++)
                    vec[w] = ~0u;
                for (PDGlinkT *l = preds; l != nullptr; l = l->next) {
                    if (t == 1 && l->to->bbattr != nullptr && Is_transfer_glue_last_bbattr(l->to->bbattr))
                        continue;
                    for (uint32_t w = 0; w < W; w++)
                        vec[w] &= tbl == nullptr ? 0 : (t == 0 ? tbl : alt)[l->to->id][w];
                }
                DOPT_BV_SET(vec, v->id);
                if (memcmp(work, vec, W * 4u) != 0)
                    changed = true;
            }
            PDGnodeT *cand = nullptr;
            for (PDGlinkT *l = preds; l != nullptr; l = l->next) {
                PDGnodeT *p = l->to;
                if (p != root && idom[p->id] == nullptr)
                    continue;
                cand = cand == nullptr ? p : common_ancestor(cand, p, idom);
            }
            if (cand != nullptr)
                idom[v->id] = cand;
        }
    }
    return true;
}

BitvecT *alloc_table(DoptT *d)
{
    BitvecT *t = static_cast<BitvecT *>(dopt_alloc_perm(d, (size_t)d->n_pdgn * sizeof(BitvecT)));
    if (t == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < d->n_pdgn; i++)
        if ((t[i] = dopt_alloc_bv_perm(d, d->n_pdgn)) == nullptr)
            return nullptr;
    return t;
}

// ---------------------------------------------------------------------------------------
// Control dependence

void cdg_mark_backward(PDGlinkT *succ)
{
    succ->attr |= PDGL_ATTR_BACKWARD;
    for (PDGlinkT *p = succ->to->cd_pred; p != nullptr; p = p->next) {
        if (p->id == succ->id) {
            assert(p->to == succ->from && p->succ_idx == succ->succ_idx);
            p->attr |= PDGL_ATTR_BACKWARD;
            return;
        }
    }
    assert(!"FALSE");
}

void cdg_trav(PDGnodeT *n, BitvecT visited, BitvecT visiting)
{
    if (DOPT_BV_TEST(visited, n->id))
        return;
    DOPT_BV_SET(visited, n->id);
    DOPT_BV_SET(visiting, n->id);
    for (PDGlinkT *L = n->cd_succ; L != nullptr; L = L->next) {
        if (DOPT_BV_TEST(visiting, L->to->id)) {
            cdg_mark_backward(L);
            for (PDGlinkT *M = n->cd_succ; M != nullptr; M = M->next)
                if (M->succ_idx == L->succ_idx && !(M->attr & PDGL_ATTR_BACKWARD))
                    cdg_mark_backward(M);
        }
        cdg_trav(L->to, visited, visiting);
    }
    DOPT_BV_CLR(visiting, n->id);
}

// ---------------------------------------------------------------------------------------
// Intervals

void qsort_pdgn(int32_t from, int32_t to, PDGnodeT **v, const uint32_t *pos)
{
    while (from < to) {
        PDGnodeT *pivot = v[(from + to) / 2];
        int32_t i = from, j = to;
        while (i <= j) {
            while (pos[v[i]->id] < pos[pivot->id])
                i++;
            while (pos[v[j]->id] > pos[pivot->id])
                j--;
            if (i <= j) {
                PDGnodeT *t = v[i];
                v[i++] = v[j];
                v[j--] = t;
            }
        }
        if (j - from < to - i) {
            qsort_pdgn(from, j, v, pos);
            from = i;
        } else {
            qsort_pdgn(i, to, v, pos);
            to = j;
        }
    }
}

PDGnodeT **copy_nodes(DoptT *d, PDGnodeT **v, uint32_t n)
{
    if (n == 0)
        return nullptr;
    PDGnodeT **r = static_cast<PDGnodeT **>(dopt_alloc_perm(d, (size_t)n * sizeof(PDGnodeT *)));
    if (r != nullptr)
        memcpy(r, v, (size_t)n * sizeof(PDGnodeT *));
    return r;
}

bool build_interval(DoptT *d, PDGnodeT *r, BitvecT loopBody, BitvecT loopEntry, BitvecT worklist, PDGnodeT **Work,
                    PDGnodeT **ents, PDGnodeT **lats, PDGnodeT **exits, PDGitvlT **kids)
{
    uint32_t W = bv_words(d);
    PDGnodeT **nodes = static_cast<PDGnodeT **>(dopt_alloc_perm(d, (size_t)d->n_cfgn * sizeof(PDGnodeT *)));
    if (nodes == nullptr)
        return false;
    memset(loopBody, 0, W * 4u);
    memset(loopEntry, 0, W * 4u);
    memset(worklist, 0, W * 4u);
    uint32_t n_nodes = 0, n_ent = 0, sp = 0;
    bool irreducible = false;
    ents[n_ent++] = r;
    DOPT_BV_SET(loopEntry, r->id);
    for (PDGlinkT *l = r->cf_pred; l != nullptr; l = l->next) {
        if ((l->attr & PDGL_ATTR_BACKWARD) && l->to != r && !DOPT_BV_TEST(worklist, l->to->id)) {
            Work[sp++] = l->to;
            DOPT_BV_SET(worklist, l->to->id);
        }
    }
    while (sp > 0) {
        PDGnodeT *y = Work[--sp];
        nodes[n_nodes++] = y;
        DOPT_BV_SET(loopBody, y->id);
        DOPT_BV_CLR(worklist, y->id);
        for (PDGlinkT *l = y->cf_pred; l != nullptr; l = l->next) {
            PDGnodeT *z = l->to;
            if (z == r)
                continue;
            if (DOPT_BV_TEST(d->fwd_reach_tbl[z->id], r->id)) {
                if (!DOPT_BV_TEST(loopBody, z->id) && !DOPT_BV_TEST(worklist, z->id)) {
                    Work[sp++] = z;
                    DOPT_BV_SET(worklist, z->id);
                }
            } else {
                irreducible = true;
                if (!DOPT_BV_TEST(loopEntry, y->id)) {
                    ents[n_ent++] = y;
                    DOPT_BV_SET(loopEntry, y->id);
                }
            }
        }
    }
    nodes[n_nodes++] = r;
    DOPT_BV_SET(loopBody, r->id);

    PDGitvlT *I = static_cast<PDGitvlT *>(dopt_alloc_perm(d, sizeof(PDGitvlT)));
    if (I == nullptr)
        return false;
    I->attr = irreducible ? ITVL_ATTR_IRREDUCIBLE : 0;
    I->id = d->n_itvl++;
    I->header = r;
    I->cfgn_rpo = nodes;
    I->n_cfgn = n_nodes;
    r->attr |= PDGN_ATTR_ITVL_HEADER;
    assert(d->n_itvl_btmup < d->n_bwd_link && "n_itvl_btmup <= n_bwd_link");
    d->itvl_btmup[d->n_itvl_btmup++] = I;

    uint32_t n_kids = 0;
    for (uint32_t k = 0; k < n_nodes; k++) {
        PDGnodeT *u = nodes[k];
        if (u->itvl == nullptr) {
            u->itvl = I;
        } else if (u->itvl != I) {
            PDGitvlT *J = u->itvl;
            if (I->level < J->level + 1)
                I->level = J->level + 1;
            if (J->parent == nullptr) {
                J->parent = I;
                kids[n_kids++] = J;
            }
        }
    }
    I->ent_pdgn = copy_nodes(d, ents, n_ent);
    I->n_ent_pdgn = n_ent;
    for (uint32_t k = 0; k < n_ent; k++)
        ents[k]->attr |= PDGN_ATTR_ITVL_ENTRY;
    uint32_t n_lat = 0, n_exit = 0;
    for (uint32_t k = 0; k < n_nodes; k++) {
        PDGnodeT *u = nodes[k];
        bool latch = false, exit = false;
        for (PDGlinkT *l = u->cf_succ; l != nullptr; l = l->next) {
            if (l->to == r)
                latch = true;
            if (!DOPT_BV_TEST(loopBody, l->to->id))
                exit = true;
        }
        if (latch) {
            lats[n_lat++] = u;
            u->attr |= PDGN_ATTR_ITVL_LATCH;
        }
        if (exit) {
            exits[n_exit++] = u;
            u->attr |= PDGN_ATTR_ITVL_EXIT;
        }
    }
    assert(n_lat > 0 && "n_lat_pdgn > 0");
    I->lat_pdgn = copy_nodes(d, lats, n_lat);
    I->n_lat_pdgn = n_lat;
    I->exit_pdgn = copy_nodes(d, exits, n_exit);
    I->n_exit_pdgn = n_exit;
    if (n_kids > 0) {
        I->children = static_cast<PDGitvlT **>(dopt_alloc_perm(d, (size_t)n_kids * sizeof(PDGitvlT *)));
        if (I->children == nullptr)
            return false;
        memcpy(I->children, kids, (size_t)n_kids * sizeof(PDGitvlT *));
        I->n_children = n_kids;
    }
    if ((n_lat > 0 && I->lat_pdgn == nullptr) || I->ent_pdgn == nullptr || (n_exit > 0 && I->exit_pdgn == nullptr))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// DAG nodes

// Element type codes of the typed memory opcodes and of the sub-codes of the others.
uint32_t element_type_code(CattrT q, uint32_t opc)
{
    switch (opc) {
    case 60: case 65: case 70: case 75: case 185: case 190:
        return 5;
    case 16: case 17: case 61: case 66: case 71: case 76: case 186: case 191:
        return 6;
    case 24: case 25: case 62: case 67: case 72: case 77: case 187: case 192:
        return 7;
    case 32: case 33: case 63: case 68: case 73: case 78: case 188: case 193:
        return 8;
    case 40: case 41: case 64: case 69: case 74: case 79: case 184: case 189:
        return 9;
    case 171: case 208: case 160:
        return 10;
    case 6: case 7:
        switch (q->u.h.idx1) {
        case 1: return 5;
        case 3: return 1;
        case 4: return 4;
        case 5: return 3;
        case 6: return 2;
        default: return 0;
        }
    case 113: case 114: case 153:
        switch ((q->attr >> 16) & 0xFu) {
        case 10: return 5;
        case 8: return 1;
        case 9: return 4;
        case 5: return 3;
        case 12: return 2;
        case 11: return 6;
        case 2: return 9;
        case 1: return 10;
        case 6: return 7;
        case 7: return 8;
        case 4: return 11;
        default: return 0;
        }
    case 131: case 159:
        switch (q->u.h.idx1 & 0x1Fu) {
        case 10: return 5;
        case 11: return 6;
        case 2: return 9;
        case 6: return 7;
        case 7: return 8;
        default: return 0;
        }
    default:
        return 0;
    }
}

bool two_word_long(const data_unit *du)
{
    unsigned mc = Get_memclass_dunit(du);
    return (mc == MC_LOCAL || mc == MC_ARGUMENT) && Get_type_dunit(du) == TP_LONG &&
           opc_table_type[TP_LONG].two_word != 0;
}

uint32_t args_of(const data_unit *du) { return two_word_long(du) ? 2u : 1u; }

// Whether an operand names a variable outside the method's numbering.
bool outside_numbering(const data_unit *du, const DoptT *d)
{
    unsigned mc = Get_memclass_dunit(du);
    uint32_t words = two_word_long(du) ? 2u : 1u;
    switch (mc) {
    case 7:
    case 13:
        return true;
    case MC_LOCAL:
        return (uint32_t)du->unit.d.data + words > d->n_locals;
    case MC_ARGUMENT:
        return (uint32_t)du->unit.d.data_pair.second + words > d->max_nargs;
    default:
        return false;
    }
}

bool is_filler(CattrT q) { return Get_OPC(q) == OPC_OTHER && Get_OTHERS_OP(q) == OTHERS_OP_NOP; }

} // namespace

// ---------------------------------------------------------------------------------------
// The control-flow graph

bool_t dopt_generate_cfg(DoptT *d)
{
    MinfoT *m = d->minfo;
    assert(m->n_bb > 0 && "n_bb > 0");
    dopt_clear_temp(d);
    int32_t n_bb = m->n_bb;
    uint32_t *nbwd = static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)n_bb * 4u));
    PDGnodeT **pdgn_bb = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)n_bb * sizeof(PDGnodeT *)));
    if (nbwd == nullptr || pdgn_bb == nullptr)
        return FALSE;
    if ((d->top_pdgn = dopt_new_pdgn(d, PDGN_TYPE_TOP, nullptr)) == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_bb_in; i++) {
        BBattrT *bb = d->bb_in[i];
        int32_t b = bb->bb_id;
        if (Is_unreach_bbattr(bb) || b == 0 || b == n_bb - 1 || pdgn_bb[b] != nullptr)
            continue;
        if ((pdgn_bb[b] = dopt_new_pdgn(d, PDGN_TYPE_BB, bb)) == nullptr)
            return FALSE;
    }
    if ((d->bottom_pdgn = dopt_new_pdgn(d, PDGN_TYPE_BOTTOM, nullptr)) == nullptr)
        return FALSE;
    memset(nbwd, 0, (size_t)n_bb * 4u);

    BBattrT *bb0 = m->bb_table[0];
    int32_t neh = m->n_exception_handler_entry, njsr = m->n_jsr_entry;
    uint32_t made = 0;
    for (int32_t k = 0; k < bb0->n_fwd_entry; k++) {
        int32_t b = abs(bb0->fwd_entry[k]);
        PDGnodeT *t = b < n_bb ? pdgn_bb[b] : nullptr;
        if (t == nullptr)
            continue;
        if (!dopt_connect_ext_cfg_link(d->top_pdgn, t, bb0, made++, nbwd[b]++, d))
            return FALSE;
        // (a handler that no try block reaches any more has lost its entry mark but keeps its
        // place among the entries, and its table entry must follow the block's new number)
        if ((t->bbattr->attr & BBATTR_HANDLER_ENTRY_POINT) || (k >= 1 && k <= neh)) {
            assert(k >= 1 && k <= neh);
            if (k >= 1 && k <= neh) {
                EHinfoT *e = static_cast<EHinfoT *>(dopt_alloc_perm(d, sizeof(EHinfoT)));
                if (e == nullptr)
                    return FALSE;
                e->cfjit = &m->exception_handler_table[k - 1];
                e->cfjit_id = (uint32_t)(k - 1);
                e->next = t->ehinfo;
                t->ehinfo = e;
            }
        } else if (t->bbattr->attr & BBATTR_JSR_ENTRY_POINT) {
            int32_t j = k - neh - 1;
            assert(j >= 0 && j < njsr);
            if (j >= 0 && j < njsr) {
                t->jsrinfo = &m->jsr_entry[j];
                t->jsr_id = (uint32_t)j;
            }
        }
    }
    for (int32_t b = 0; b < n_bb; b++) {
        PDGnodeT *n = pdgn_bb[b];
        if (n == nullptr)
            continue;
        BBattrT *bb = n->bbattr;
        for (int32_t h = 0; h < bb->n_fwd_entry; h++) {
            int32_t s = bb->fwd_entry[h];
            PDGnodeT *t = s >= 0 && s < n_bb ? pdgn_bb[s] : nullptr;
            bool ok = t != nullptr ? dopt_connect_cfg_link(n, t, (uint32_t)h, nbwd[s]++, FALSE, d)
                                   : dopt_connect_ext_cfg_link(n, d->bottom_pdgn, m->bb_table[s], (uint32_t)h,
                                                               nbwd[s]++, d);
            if (!ok)
                return FALSE;
        }
        if (bb->n_code > 0) {
            CattrT last = bb->ca_table[bb->n_code - 1];
            if (Get_OPC(last) == OPC_JSR) {
                int32_t s = (int32_t)last->e.ext_attr;
                // a subroutine without a node: the call gives the method up anyway
                PDGnodeT *t = s >= 0 && s < n_bb ? pdgn_bb[s] : nullptr;
                if (t != nullptr && !dopt_connect_subr_link(n, t, d))
                    return FALSE;
            }
        }
        if (Is_intry_bbattr(bb) && bb->try_region_no >= 0 && bb->try_region_no < m->n_try_region) {
            const compiledCatchFrame *cf =
                &static_cast<const compiledCatchFrame *>(m->compiled_catch_frame)[bb->try_region_no];
            for (uint32_t c = 0; c < cf->n_catcher && cf->n_catcher != CCF_SAME_AS_PREVIOUS; c++) {
                uint32_t e = cf->entry_top[c].handler.cf_jit_index;
                if ((int32_t)e >= m->n_exception_handler_entry)
                    continue;
                int32_t hb = m->exception_handler_table[e].handler_pc;
                // a handler whose block was found unreachable has no node: no link
                PDGnodeT *t = hb < n_bb ? pdgn_bb[hb] : nullptr;
                if (t != nullptr && !dopt_connect_excp_link(n, t, d))
                    return FALSE;
            }
        }
    }
    dopt_clear_temp(d);
    return TRUE;
}

int dopt_pdgl_rpo_compare(const void *item1, const void *item2)
{
    const PDGlinkT *l1 = *static_cast<PDGlinkT *const *>(item1);
    const PDGlinkT *l2 = *static_cast<PDGlinkT *const *>(item2);
    int r = rank_links(l1, l2);
    if (r != 0 || l1 == l2)
        return r;
    // equal ranks: list order, which holds the newer (higher) id first
    return l1->id > l2->id ? -1 : (l1->id < l2->id ? 1 : 0);
}

bool_t dopt_generate_cfgn_rpo(DoptT *d)
{
    if (d->n_pdgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    fwd_walk w{};
    w.d = d;
    w.visited = dopt_alloc_bv_temp(d, d->n_pdgn);
    w.visiting = dopt_alloc_bv_temp(d, d->n_pdgn);
    w.po = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(PDGnodeT *)));
    w.stack = static_cast<fwd_frame *>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(fwd_frame)));
    w.sp_max = d->n_pdgn;
    if (w.visited == nullptr || w.visiting == nullptr || w.po == nullptr || w.stack == nullptr)
        return FALSE;
    d->n_bwd_link = 0;
    if (!push_fwd(w, d->top_pdgn))
        return FALSE;
    while (w.sp > 0)
        if (!step_fwd(w))
            return FALSE;
    PDGnodeT **rpo = static_cast<PDGnodeT **>(dopt_alloc_perm(d, (size_t)(w.n_po > 0 ? w.n_po : 1) * sizeof(PDGnodeT *)));
    if (rpo == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < w.n_po; i++)
        rpo[i] = w.po[w.n_po - 1 - i];
    d->cfgn_rpo = rpo;
    d->n_cfgn = w.n_po;
    assert(d->n_cfgn > 0 && "n_cfgn > 0");
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = rpo[i];
        for (PDGlinkT *p = n->cf_pred; p != nullptr;) {
            PDGlinkT *next = p->next;
            if (!DOPT_BV_TEST(w.visited, p->to->id)) {
                for (PDGlinkT *s = p->to->cf_succ; s != nullptr; s = s->next) {
                    if (s->id == p->id && s->to == n) {
                        dopt_disconnect_cfg_link(s, d);
                        break;
                    }
                }
            }
            p = next;
        }
    }
    dopt_clear_temp(d);
    return TRUE;
}

bool_t dopt_generate_rcfgn_rpo(DoptT *d)
{
    if (d->n_pdgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    BitvecT visited = dopt_alloc_bv_temp(d, d->n_pdgn);
    PDGnodeT **po = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(PDGnodeT *)));
    rev_frame *stack = static_cast<rev_frame *>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(rev_frame)));
    if (visited == nullptr || po == nullptr || stack == nullptr)
        return FALSE;
    uint32_t sp = 0, n_po = 0;
    auto push = [&](PDGnodeT *n) -> bool {
        if (DOPT_BV_TEST(visited, n->id))
            return true;
        assert(sp < d->n_pdgn && "(sp) < (sp_max)");
        DOPT_BV_SET(visited, n->id);
        rev_frame &f = stack[sp++];
        f = rev_frame{};
        f.pdgn = n;
        f.pred_sorted = collect_list(d, n->cf_pred, &f.n_pred);
        if (f.pred_sorted == nullptr)
            return false;
        sort_links(f.pred_sorted, f.n_pred);
        return true;
    };
    if (!push(d->bottom_pdgn))
        return FALSE;
    while (sp > 0) {
        rev_frame &f = stack[sp - 1];
        if (f.i < f.n_pred) {
            if (!push(f.pred_sorted[f.i++]->to))
                return FALSE;
            continue;
        }
        po[n_po++] = f.pdgn;
        sp--;
    }
    PDGnodeT **rpo = static_cast<PDGnodeT **>(dopt_alloc_perm(d, (size_t)n_po * sizeof(PDGnodeT *)));
    if (rpo == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < n_po; i++)
        rpo[i] = po[n_po - 1 - i];
    d->rcfgn_rpo = rpo;
    d->n_rcfgn = n_po;
    dopt_clear_temp(d);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Reachability, dominators, post-dominators

bool_t dopt_generate_fwd_reach_table(DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_cfgn == 0)
        return TRUE;
    BitvecT *t = alloc_table(d);
    if (t == nullptr)
        return FALSE;
    uint32_t W = bv_words(d);
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *y = d->cfgn_rpo[i];
        for (PDGlinkT *l = y->cf_pred; l != nullptr; l = l->next)
            for (uint32_t w = 0; w < W; w++)
                t[y->id][w] |= t[l->to->id][w];
        DOPT_BV_SET(t[y->id], y->id);
    }
    d->fwd_reach_tbl = t;
    return TRUE;
}

bool_t dopt_generate_dom_table(DoptT *d)
{
    assert(d->cfgn_rpo != nullptr && "cfgn_rpo_dopt (dopt)");
    if (d->n_pdgn == 0 || d->n_cfgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    BitvecT *dom = alloc_table(d), *entry = alloc_table(d);
    PDGnodeT **idom = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(PDGnodeT *)));
    if (dom == nullptr || entry == nullptr || idom == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        d->cfgn_rpo[i]->dom_children = nullptr, d->cfgn_rpo[i]->dom_parent = nullptr;
    if (!dominators(d, d->cfgn_rpo, d->n_cfgn, true, dom, entry, idom))
        return FALSE;
    d->dom_tbl = dom;
    d->entry_dom_tbl = entry;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *v = d->cfgn_rpo[i];
        if (idom[v->id] != nullptr && !dopt_connect_dom_link(idom[v->id], v, d))
            return FALSE;
    }
    dopt_clear_temp(d);
    return TRUE;
}

bool_t dopt_generate_pdom_table(DoptT *d)
{
    assert(d->rcfgn_rpo != nullptr && "rcfgn_rpo_dopt (dopt)");
    if (d->n_pdgn == 0 || d->n_rcfgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    BitvecT *pdom = alloc_table(d);
    PDGnodeT **ipdom = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(PDGnodeT *)));
    if (pdom == nullptr || ipdom == nullptr)
        return FALSE;
    // a node that no longer reaches the bottom keeps no tree link of an earlier run
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        d->cfgn_rpo[i]->pdom_children = nullptr, d->cfgn_rpo[i]->pdom_parent = nullptr;
    for (uint32_t i = 0; i < d->n_rcfgn; i++)
        d->rcfgn_rpo[i]->pdom_children = nullptr, d->rcfgn_rpo[i]->pdom_parent = nullptr;
    if (!dominators(d, d->rcfgn_rpo, d->n_rcfgn, false, pdom, nullptr, ipdom))
        return FALSE;
    d->pdom_tbl = pdom;
    for (uint32_t i = 0; i < d->n_rcfgn; i++) {
        PDGnodeT *v = d->rcfgn_rpo[i];
        if (ipdom[v->id] != nullptr && !dopt_connect_pdom_link(ipdom[v->id], v, d))
            return FALSE;
    }
    dopt_clear_temp(d);
    return TRUE;
}

bool_t dopt_generate_cdg(DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_cfgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    BitvecT visited = dopt_alloc_bv_temp(d, d->n_pdgn), visiting = dopt_alloc_bv_temp(d, d->n_pdgn);
    if (visited == nullptr || visiting == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        d->cfgn_rpo[i]->cd_pred = d->cfgn_rpo[i]->cd_succ = nullptr;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *q = d->cfgn_rpo[i];
        for (PDGlinkT *r = q->cf_succ; r != nullptr; r = r->next) {
            for (PDGnodeT *s = r->to; s != nullptr && s != q->pdom_parent; s = s->pdom_parent)
                if (!dopt_connect_cdg_link(q, s, r->succ_idx, FALSE, d))
                    return FALSE;
        }
    }
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        cdg_trav(d->cfgn_rpo[i], visited, visiting);
    dopt_clear_temp(d);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Intervals and domains

bool_t dopt_generate_interval(DoptT *d)
{
    assert(d->cfgn_rpo != nullptr && "cfgn_rpo_dopt (dopt)");
    d->n_itvl_btmup = 0;
    if (d->n_pdgn == 0 || d->n_cfgn == 0 || d->n_bwd_link == 0)
        return TRUE;
    dopt_clear_temp(d);
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        d->cfgn_rpo[i]->itvl = nullptr;
    d->itvl_btmup = static_cast<PDGitvlT **>(dopt_alloc_perm(d, (size_t)d->n_bwd_link * sizeof(PDGitvlT *)));
    BitvecT body = dopt_alloc_bv_temp(d, d->n_pdgn), entry = dopt_alloc_bv_temp(d, d->n_pdgn),
            work = dopt_alloc_bv_temp(d, d->n_pdgn);
    PDGnodeT **Work = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)d->n_cfgn * sizeof(PDGnodeT *)));
    PDGnodeT **ents = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(PDGnodeT *)));
    PDGnodeT **lats = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(PDGnodeT *)));
    PDGnodeT **exits = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(PDGnodeT *)));
    PDGitvlT **kids = static_cast<PDGitvlT **>(dopt_alloc_temp(d, (size_t)d->n_bwd_link * sizeof(PDGitvlT *)));
    if (d->itvl_btmup == nullptr || body == nullptr || entry == nullptr || work == nullptr || Work == nullptr ||
        ents == nullptr || lats == nullptr || exits == nullptr || kids == nullptr)
        return FALSE;
    for (uint32_t i = d->n_cfgn; i-- > 0;) {
        PDGnodeT *r = d->cfgn_rpo[i];
        bool header = false;
        for (PDGlinkT *l = r->cf_pred; l != nullptr; l = l->next)
            if (l->attr & PDGL_ATTR_BACKWARD)
                header = true;
        if (header && !build_interval(d, r, body, entry, work, Work, ents, lats, exits, kids))
            return FALSE;
    }
    dopt_clear_temp(d);
    return TRUE;
}

bool_t dopt_sort_pdgn_in_itvl(DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_itvl_btmup == 0)
        return TRUE;
    dopt_clear_temp(d);
    uint32_t *pos = static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)d->n_pdgn * 4u));
    BitvecT *member = static_cast<BitvecT *>(dopt_alloc_temp(d, (size_t)d->n_itvl_btmup * sizeof(BitvecT)));
    if (pos == nullptr || member == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        pos[d->cfgn_rpo[i]->id] = i;
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if ((member[k] = dopt_alloc_bv_temp(d, d->n_pdgn)) == nullptr)
            return FALSE;
        for (uint32_t j = 0; j < I->n_cfgn; j++)
            DOPT_BV_SET(member[k], I->cfgn_rpo[j]->id);
        I->n_cfgn = 0;
    }
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        for (uint32_t k = 0; k < d->n_itvl_btmup; k++)
            if (DOPT_BV_TEST(member[k], n->id))
                d->itvl_btmup[k]->cfgn_rpo[d->itvl_btmup[k]->n_cfgn++] = n;
    }
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (I->n_lat_pdgn >= 2)
            qsort_pdgn(0, (int32_t)I->n_lat_pdgn - 1, I->lat_pdgn, pos);
    }
    dopt_clear_temp(d);
    return TRUE;
}

bool_t dopt_generate_fwd_itvl_list(DoptT *d)
{
    d->n_itvl_fwd = 0;
    if (d->n_cfgn == 0 || d->n_itvl_btmup == 0)
        return TRUE;
    dopt_clear_temp(d);
    d->itvl_fwd = static_cast<PDGitvlT **>(dopt_alloc_perm(d, (size_t)d->n_itvl_btmup * sizeof(PDGitvlT *)));
    BitvecT listed = dopt_alloc_bv_temp(d, d->n_itvl);
    PDGitvlT **chain = static_cast<PDGitvlT **>(dopt_alloc_temp(d, (size_t)d->n_itvl_btmup * sizeof(PDGitvlT *)));
    if (d->itvl_fwd == nullptr || listed == nullptr || chain == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        uint32_t k = 0;
        for (PDGitvlT *I = d->cfgn_rpo[i]->itvl; I != nullptr && k < d->n_itvl_btmup; I = I->parent)
            chain[k++] = I;
        while (k-- > 0) {
            if (!DOPT_BV_TEST(listed, chain[k]->id)) {
                DOPT_BV_SET(listed, chain[k]->id);
                d->itvl_fwd[d->n_itvl_fwd++] = chain[k];
            }
        }
    }
    assert(d->n_itvl_fwd == d->n_itvl_btmup && "every interval listed");
    dopt_clear_temp(d);
    return TRUE;
}

void dopt_set_itvl_contain_info(PDGitvlT *I, DoptT *)
{
    uint16_t bits = 0;
    for (uint32_t k = 0; k < I->n_cfgn; k++) {
        PDGnodeT *n = I->cfgn_rpo[k];
        if (is_rare_node(n))
            bits |= ITVL_ATTR_RARE_PATH;
        if (n->attr & PDGN_ATTR_HAS_JSR)
            bits |= ITVL_ATTR_JSR;
        if (n->attr & PDGN_ATTR_SPECIAL_QUAD)
            bits |= ITVL_ATTR_SPECIAL_QUAD;
        if (n->attr & PDGN_ATTR_HAS_DAGN)
            bits |= ITVL_ATTR_HAS_DAGN;
    }
    I->attr = (uint16_t)((I->attr & ~(ITVL_ATTR_RARE_PATH | ITVL_ATTR_JSR | ITVL_ATTR_SPECIAL_QUAD | ITVL_ATTR_HAS_DAGN)) |
                         bits);
}

bool_t dopt_generate_df_domain(DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_itvl == 0 || d->n_itvl_btmup == 0)
        return TRUE;
    assert(d->itvl_fwd != nullptr && "itvl_fwd_dopt (dopt)");
    dopt_clear_temp(d);
    uint32_t W = bv_words(d);
    BitvecT *body = static_cast<BitvecT *>(dopt_alloc_temp(d, (size_t)d->n_itvl * sizeof(BitvecT)));
    BitvecT *dom = static_cast<BitvecT *>(dopt_alloc_temp(d, (size_t)d->n_itvl * sizeof(BitvecT)));
    uint32_t *rpo_num = static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)d->n_pdgn * 4u));
    if (body == nullptr || dom == nullptr || rpo_num == nullptr)
        return FALSE;
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if ((body[I->id] = dopt_alloc_bv_temp(d, d->n_pdgn)) == nullptr ||
            (dom[I->id] = dopt_alloc_bv_temp(d, d->n_pdgn)) == nullptr)
            return FALSE;
        for (uint32_t j = 0; j < I->n_cfgn; j++)
            DOPT_BV_SET(body[I->id], I->cfgn_rpo[j]->id);
    }
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        rpo_num[d->cfgn_rpo[i]->id] = i;
    auto depth = [](PDGnodeT *x) {
        uint32_t k = 0;
        for (; x != nullptr; x = x->dom_parent)
            k++;
        return k;
    };
    for (uint32_t f = 0; f < d->n_itvl_fwd; f++) {
        PDGitvlT *L = d->itvl_fwd[f];
        PDGnodeT *cand = L->ent_pdgn[0];
        for (uint32_t e = 1; e < L->n_ent_pdgn; e++) {
            PDGnodeT *x = L->ent_pdgn[e];
            uint32_t dc = depth(cand), dx = depth(x);
            while (dc > dx) {
                cand = cand->dom_parent;
                dc--;
            }
            while (dx > dc) {
                x = x->dom_parent;
                dx--;
            }
            while (cand != nullptr && x != nullptr && cand != x) {
                cand = cand->dom_parent;
                x = x->dom_parent;
            }
            assert(cand != nullptr && x != nullptr);
            if (cand == nullptr)
                cand = d->top_pdgn;
        }
        L->ent_dom = cand;
        PDGnodeT **arr = static_cast<PDGnodeT **>(dopt_alloc_perm(d, (size_t)d->n_cfgn * sizeof(PDGnodeT *)));
        if (arr == nullptr)
            return FALSE;
        uint32_t n = 0;
        BitvecT Ld = dom[L->id];
        memcpy(Ld, body[L->id], W * 4u);
        for (uint32_t j = 0; j < L->n_cfgn; j++)
            arr[n++] = L->cfgn_rpo[j];
        uint32_t maxnum = rpo_num[cand->id];
        for (uint32_t e = 0; e < L->n_ent_pdgn; e++)
            if (rpo_num[L->ent_pdgn[e]->id] > maxnum)
                maxnum = rpo_num[L->ent_pdgn[e]->id];
        for (uint32_t j = rpo_num[cand->id]; j <= maxnum && j < d->n_cfgn; j++) {
            PDGnodeT *p = d->cfgn_rpo[j];
            if (p == cand || DOPT_BV_TEST(Ld, p->id) || !DOPT_BV_TEST(d->fwd_reach_tbl[p->id], cand->id))
                continue;
            bool take = false;
            for (uint32_t e = 0; e < L->n_ent_pdgn; e++) {
                PDGnodeT *en = L->ent_pdgn[e];
                if (p == en)
                    break;
                if (DOPT_BV_TEST(d->fwd_reach_tbl[en->id], p->id)) {
                    take = true;
                    break;
                }
            }
            if (!take)
                continue;
            DOPT_BV_SET(Ld, p->id);
            arr[n++] = p;
            for (PDGitvlT *S = p->itvl; S != nullptr && S != L && !DOPT_BV_TEST(body[S->id], cand->id);
                 S = S->parent) {
                if (S->df_domain == nullptr)
                    continue;
                for (uint32_t k = 0; k < S->n_df_domain; k++) {
                    PDGnodeT *x = S->df_domain[k];
                    if (!DOPT_BV_TEST(Ld, x->id) && n < d->n_cfgn) {
                        arr[n++] = x;
                        DOPT_BV_SET(Ld, x->id);
                    }
                }
                for (uint32_t w = 0; w < W; w++)
                    Ld[w] |= dom[S->id][w];
            }
        }
        L->df_domain = arr;
        L->n_df_domain = n;
    }
    dopt_clear_temp(d);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// DAG nodes

uint32_t dopt_opc_info(uint32_t opc) { return opc < N_OPC_QUADRUPLE ? opc_info_quadruple[opc] : 0u; }

void dopt_init_darg(data_unit *du, DAGargT *a, DAGnodeT *n, uint32_t num)
{
    unsigned mc = Get_memclass_dunit(du);
    a->dagn = n;
    a->num = num;
    a->tag = du->unit.tag;
    switch (mc) {
    case MC_LOCAL:
        a->info.idx = du->unit.d.data;
        break;
    case MC_ARGUMENT:
        a->info.aidx.sidx = du->unit.d.data_pair.first;
        a->info.aidx.uidx = du->unit.d.data_pair.second;
        break;
    case 13:
        a->info.idx = du->unit.d.data_pair.first;
        break;
    default:
        a->info.idx = du->unit.d.data;
        return;
    }
    if (two_word_long(du)) {
        DAGargT *b = a + 1;
        b->dagn = n;
        b->num = num + 1;
        b->tag = du->unit.tag;
        b->info = a->info;
        if (mc == MC_ARGUMENT)
            b->info.aidx.uidx = (uint16_t)(a->info.aidx.uidx + 1);
        else
            b->info.idx = a->info.idx + 1;
        b->attr = (uint16_t)(b->attr | DARG_ATTR_AUX);
    } else if (mc == 13) {
        DAGargT *b = a + 1;
        b->dagn = n;
        b->num = num + 1;
        b->tag = du->unit.tag;
        b->info.idx = du->unit.d.data_pair.second;
    }
}

bool_t dopt_set_se_dagn(DAGnodeT *n, DoptT *d)
{
    if (n->cattr == nullptr || *n->cattr == nullptr)
        return TRUE;
    CattrT q = *n->cattr;
    if (QUAD(q).tag_opc & TAG_OPC_REMOVED)
        return TRUE;
    uint32_t opc = Get_OPC(q), p = dopt_opc_info(opc);
    uint32_t w = 0, s = 0, t = 0;
    const uint32_t field_props = 0x800u | 0x1000u, static_props = 0x2000u | 0x4000u;
    if (p & 0x8u)
        w |= 0x2u;
    if (n->type == DAGN_TYPE_QUAD && ((opc <= 211 && (p & 0x20u)) || opc == 213 || opc == 214)) {
        uint32_t sub = Get_OTHERS_OP(q);
        if (!(opc == OPC_OTHER && sub != OTHERS_OP_RETURN && sub != OTHERS_OP_RET))
            w |= 0x4u;
    }
    if (p & OPCQ_INVOKE)
        w |= DARG_SE_ATTR_BARRIER;
    if (opc == 49 || opc == 50 || opc == 51 || opc == 80 || opc == 81 || opc == 82 || opc == 145 || opc == 210)
        w |= DARG_SE_ATTR_BARRIER;
    else if (opc == 106)
        w |= 0xF8u;
    else if (opc == 52 || opc == 168 || opc == 169) {
        w |= 0xA00u;
        if (opc == 169 || (opc == 52 && q->u.index == 1))
            w |= 0x80u;
    }
    if (p & 0x40u)
        w |= 0x800u;
    if (opc == 211 || opc == 119 || opc == 120 || opc == 152 || opc == 161 || opc == 162 || opc == 163)
        w |= 0x800u;
    if ((p & (field_props | static_props)) && Is_UnResolve(q))
        w |= DARG_SE_ATTR_BARRIER;
    if ((p & (0x20000u | 0x40000u)) || opc == 153)
        w |= 1u, s = 1;
    if (p & field_props)
        w |= 1u, s = 2;
    if (p & static_props)
        w |= 1u, s = 3;
    if (opc == 171 || (opc >= 184 && opc <= 193) || opc == 208)
        w |= 1u, s = 4;
    if (opc == 160)
        w |= 0x401u, s = 4;
    if (s != 0)
        t = element_type_code(q, opc);
    if ((QUAD(q).tag_opc & TAG_OPC_EXCEPTION_FREE) != TAG_OPC_EXCEPTION_FREE && !(QUAD(q).tag_opc & 0x2000u))
        w |= 0x40u;
    if (opc == OPC_OBJECTLINK)
        w &= ~0x40u;
    bool all_free = (QUAD(q).tag_opc & TAG_OPC_EXCEPTION_FREE) == TAG_OPC_EXCEPTION_FREE;
    switch (opc) {
    case 4:
    case 13:
        if ((q->u.h.idx1 == 12 || q->u.h.idx1 == 13) && !all_free)
            w |= 0x8u;
        break;
    case 200:
        if (!all_free)
            w |= 0x8u;
        break;
    case 141:
    case 142:
        w |= 0x20u;
        break;
    case 153:
        w |= 0x70u;
        break;
    case 83: case 158: case 143: case 60: case 61: case 62: case 63: case 64: case 131:
    case 6: case 16: case 24: case 32: case 40: case 113: case 196:
    case 7: case 17: case 25: case 33: case 41: case 114: case 197:
    case 65: case 66: case 67: case 68: case 69: case 159: case 171: case 208:
    case 184: case 185: case 186: case 187: case 188: case 189: case 190: case 191: case 192: case 193:
    case 160:
        w |= DARG_SE_ATTR_CAUSE_ACCV;
        break;
    default:
        break;
    }
    if (w == 0)
        return TRUE;
    if (!dopt_create_se(n, d))
        return FALSE;
    n->se->info.se_attr = (w & 0x00FFFFFFu) | (s << 24) | (t << 28);
    return TRUE;
}

uint32_t dopt_get_unified_idx_darg(const DAGargT *a, const DoptT *d)
{
    uint32_t uidx = a->info.aidx.uidx;
    switch (memclass_darg(a)) {
    case MC_LOCAL:
        return a->info.idx;
    case MC_ARGUMENT:
        return d->n_locals + uidx;
    case 13:
        return d->n_locals + d->max_nargs + uidx;
    case MC_RETURN:
        return d->n_locals + d->max_nargs + uidx;
    case 7:
        return d->n_locals + d->max_nargs + 2 + uidx;
    default:
        assert(!"FALSE");
        return 0;
    }
}

uint16_t dopt_get_memclass_from_uidx(uint32_t u, const DoptT *d)
{
    if (u < d->n_locals)
        return MC_LOCAL;
    u -= d->n_locals;
    if (u < d->max_nargs)
        return MC_ARGUMENT;
    u -= d->max_nargs;
    if (u < 2)
        return MC_RETURN;
    return 0;
}

uint32_t dopt_get_separated_idx_from_uidx(uint32_t u, const DoptT *d)
{
    if (u < d->n_locals)
        return u;
    u -= d->n_locals;
    if (u < d->max_nargs)
        return u;
    u -= d->max_nargs;
    if (u < 2)
        return u;
    return 0;
}

void dopt_set_pdgn_contain_info(PDGnodeT *pdgn, DoptT *)
{
    pdgn->attr &= (uint16_t) ~(PDGN_ATTR_HAS_INVOKE | PDGN_ATTR_HAS_JSR | PDGN_ATTR_HAS_DAGN | 0x400u);
    for (uint32_t k = 0; k < pdgn->n_dagn; k++) {
        DAGnodeT *n = pdgn->dagn_rpo[k];
        pdgn->attr |= PDGN_ATTR_HAS_DAGN;
        if (n->cattr == nullptr || *n->cattr == nullptr)
            continue;
        uint32_t opc = Get_OPC(*n->cattr);
        if (dopt_opc_info(opc) & OPCQ_INVOKE)
            pdgn->attr |= PDGN_ATTR_HAS_INVOKE;
        if (opc == OPC_JSR)
            pdgn->attr |= PDGN_ATTR_HAS_JSR;
        if (n->type == DAGN_TYPE_QUAD &&
            (opc == 48 || opc == 49 || opc == 50 || opc == 51 || opc == 52 || opc == 80 || opc == 81 || opc == 82 ||
             opc == 116 || opc == 153 || opc == 168 || opc == 169))
            pdgn->attr |= PDGN_ATTR_SPECIAL_QUAD;
    }
}

bool_t dopt_generate_dag_nodes_from_cattr(DoptT *d)
{
    assert(d->cfgn_rpo != nullptr && "cfgn_rpo_dopt (dopt)");
    MinfoT *m = d->minfo;
    d->n_locals = m->nlocals;
    uint32_t args = m->mb != nullptr ? m->mb->args_size : 0;
    d->max_nargs = args > m->max_nargments ? args : m->max_nargments;
    d->n_variables = d->n_locals + d->max_nargs + 2;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *pn = d->cfgn_rpo[i];
        BBattrT *bb = pn->bbattr;
        if (bb == nullptr)
            continue;
        uint32_t n_code = bb->n_code;
        if (n_code > 0 && !dopt_require_dagn_table_pdgn(pn, n_code, d))
            return FALSE;
        for (uint32_t c = 0; c < n_code; c++) {
            CattrT q = bb->ca_table[c];
            DAGnodeT *n = static_cast<DAGnodeT *>(dopt_alloc_perm(d, sizeof(DAGnodeT)));
            if (n == nullptr)
                return FALSE;
            n->type = DAGN_TYPE_QUAD;
            n->id = d->n_dagn++;
            n->cattr = &bb->ca_table[c];
            n->pdgn = pn;
            bool removed = (QUAD(q).tag_opc & TAG_OPC_REMOVED) != 0;
            uint32_t form = QUAD(q).tag_opc & TAG_OPC_SHAPE;
            if (form != UD_NOOPRND && !removed) {
                data_unit *ops[2] = {&QUAD(q).source.s.first, &QUAD(q).source.s.second};
                uint32_t count = 0;
                if (form == UD_MULTIPLEOPRND) {
                    for (oprnd_list *o = QUAD(q).source.op_list; o != nullptr; o = o->next)
                        count += args_of(&o->source);
                } else {
                    for (uint32_t k = 0; k < form; k++)
                        count += args_of(ops[k]);
                }
                if (count > 0) {
                    n->src = static_cast<DAGargT *>(dopt_alloc_perm(d, (size_t)count * sizeof(DAGargT)));
                    if (n->src == nullptr)
                        return FALSE;
                    n->n_src = count;
                    uint32_t at = 0;
                    auto put = [&](data_unit *du) {
                        if (outside_numbering(du, d))
                            d->attr |= DOPT_ATTR_OUTSIDE_NUMBERING;
                        // a source of class 13 takes one position; its second index is not kept
                        if (Get_memclass_dunit(du) == 13) {
                            n->src[at].dagn = n;
                            n->src[at].num = at;
                            n->src[at].tag = du->unit.tag;
                            n->src[at].info.idx = du->unit.d.data;
                            at++;
                            return;
                        }
                        dopt_init_darg(du, &n->src[at], n, at);
                        at += args_of(du);
                    };
                    if (form == UD_MULTIPLEOPRND) {
                        for (oprnd_list *o = QUAD(q).source.op_list; o != nullptr; o = o->next)
                            put(&o->source);
                    } else {
                        for (uint32_t k = 0; k < form; k++)
                            put(ops[k]);
                    }
                    for (uint32_t k = 0; k < count; k++)
                        n->src[k].attr = (uint16_t)((n->src[k].attr & ~DARG_KIND_MASK) | (DARG_KIND_SRC << DARG_KIND_SHIFT));
                }
            }
            data_unit *dst = &QUAD(q).destination;
            if (Get_memclass_dunit(dst) != MC_NOT_USE && !removed) {
                uint32_t count = (Get_memclass_dunit(dst) == 13 || two_word_long(dst)) ? 2u : 1u;
                n->dst = static_cast<DAGargT *>(dopt_alloc_perm(d, (size_t)count * sizeof(DAGargT)));
                if (n->dst == nullptr)
                    return FALSE;
                n->n_dst = count;
                if (outside_numbering(dst, d))
                    d->attr |= DOPT_ATTR_OUTSIDE_NUMBERING;
                dopt_init_darg(dst, n->dst, n, 0);
                for (uint32_t k = 0; k < count; k++)
                    n->dst[k].attr = (uint16_t)((n->dst[k].attr & ~DARG_KIND_MASK) | (DARG_KIND_DST << DARG_KIND_SHIFT));
            }
            if (!dopt_set_se_dagn(n, d))
                return FALSE;
            pn->dagn_rpo[c] = n;
            if (Get_OPC(q) == OPC_JSR) {
                d->attr |= DOPT_ATTR_HAS_JSR;
                pn->n_dagn = c + 1;
                return TRUE;
            }
        }
        pn->n_dagn = n_code;
    }
    return TRUE;
}

namespace {

// The first forward order drops the links from unreached predecessors, which leaves gaps in the
// incoming positions of their targets; a merge node holds one source group per incoming link,
// indexed by that position, so the positions left are closed up, in their order, before the
// first DAG is built.
void set_pred_idx(PDGlinkT *pred, uint32_t k)
{
    pred->pred_idx = k;
    for (PDGlinkT *s = pred->to->cf_succ; s != nullptr; s = s->next)
        if (s->id == pred->id) {
            s->pred_idx = k;
            break;
        }
}

bool close_pred_idx_gaps(DoptT *d)
{
    dopt_clear_temp(d);
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        if (n->bbattr == nullptr)
            continue;
        uint32_t count = 0;
        bool gap = false;
        for (PDGlinkT *p = n->cf_pred; p != nullptr; p = p->next)
            count++;
        for (PDGlinkT *p = n->cf_pred; p != nullptr; p = p->next)
            gap = gap || p->pred_idx >= count;
        if (!gap)
            continue;
        uint32_t *rank = static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)count * sizeof(uint32_t)));
        if (rank == nullptr)
            return false;
        uint32_t k = 0;
        for (PDGlinkT *p = n->cf_pred; p != nullptr; p = p->next, k++) {
            rank[k] = 0;
            for (PDGlinkT *q = n->cf_pred; q != nullptr; q = q->next)
                rank[k] += q->pred_idx < p->pred_idx ? 1u : 0u;
        }
        k = 0;
        for (PDGlinkT *p = n->cf_pred; p != nullptr; p = p->next, k++)
            set_pred_idx(p, rank[k]);
    }
    dopt_clear_temp(d);
    return true;
}

} // namespace

bool_t dopt_quad_to_dag(DoptT *d)
{
    if (!dopt_generate_cfg(d) || !dopt_generate_cfgn_rpo(d) || !dopt_generate_rcfgn_rpo(d) ||
        !dopt_generate_fwd_reach_table(d) || !dopt_generate_dom_table(d) || !dopt_generate_pdom_table(d) ||
        !dopt_generate_cdg(d) || !dopt_generate_interval(d) || !dopt_generate_cfgn_rpo(d) ||
        !dopt_sort_pdgn_in_itvl(d) || !dopt_generate_fwd_itvl_list(d) || !dopt_generate_df_domain(d) ||
        !dopt_generate_dag_nodes_from_cattr(d))
        return FALSE;
    if (d->attr & DOPT_ATTR_HAS_JSR)
        return TRUE;
    if (!close_pred_idx_gaps(d))
        return FALSE;
    return dopt_generate_dag(d);
}
