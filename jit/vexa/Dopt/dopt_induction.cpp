// Loop variables: the merges at a loop's header that carry a value around the loop, their cycle
// of definitions, initial value, stride and the exit test that counts them; facts about them as
// assertions; the number of times a loop's exit test runs; and the removal of an induction
// variable whose one use after the loop can be computed before it.
//
// Counts are only trusted where they are exact: a loop entered at more than one node, or whose
// header is reached from more than one place outside, has no initial value; a test that keeps the
// loop going while the variable equals its limit is not counted; and the removal needs the count
// proven to be at least one trip (see `count_is_proven`).
#include <cassert>
#include <cstring>

#include "dopt.h"
#include "dopt_expr.h"

namespace {

constexpr uint32_t ltbl = EXP_TBL_TYPE_LOCAL;

bool is_backward_flow(const DAGlinkT *l) { return l->type == DAGL_TYPE_FLOW && (l->attr & DAGL_ATTR_BACKWARD); }

bool has_backward_source(const DAGnodeT *n)
{
    for (uint32_t s = 0; s < n->n_src; s++)
        for (DAGlinkT *l = n->src[s].pred; l != nullptr; l = l->next)
            if (is_backward_flow(l))
                return true;
    return false;
}

uint32_t slot_of(const DAGargT *a)
{
    assert(a->num < 4);
    return a->dagn->id * 4u + a->num;
}

CattrT quad_of(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr)
        return nullptr;
    return *n->cattr;
}

bool is_barrier_quad(const DAGnodeT *n)
{
    CattrT q = quad_of(n);
    if (q == nullptr)
        return false;
    uint32_t opc = Get_OPC(q);
    if (opc == OPC_OTHER)
        return Get_OTHERS_OP(q) == OTHERS_OP_RETURN || Get_OTHERS_OP(q) == OTHERS_OP_RET;
    return (opc <= 211 && (dopt_opc_info(opc) & OPCQ_CONTROL_TRANSFER)) || opc == 213 || opc == 214;
}

bool local_with_def(const DAGargT *a) { return memclass_darg(a) == MC_LOCAL && a->pred != nullptr; }

// Whether the interval is a loop whose header is its only way in, from one place outside.
bool single_entry(const PDGitvlT *I)
{
    if ((I->attr & ITVL_ATTR_IRREDUCIBLE) || I->n_ent_pdgn != 1 || I->header == nullptr)
        return false;
    uint32_t outside = 0;
    for (PDGlinkT *l = I->header->cf_pred; l != nullptr; l = l->next)
        if (!(l->attr & PDGL_ATTR_BACKWARD))
            outside++;
    return outside == 1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Detection

bool_t dopt_detect_loop_variable_itvl(PDGitvlT *I, DoptT *d)
{
    I->n_lvinfo = 0;
    I->lvinfo = nullptr;
    if (d->n_cfgn == 0 || d->n_dagn == 0)
        return TRUE;
    dopt_clear_temp(d);
    uint32_t n_slots = 4 * d->n_dagn;
    DAGargT **stack = static_cast<DAGargT **>(dopt_alloc_temp(d, (size_t)n_slots * sizeof(DAGargT *)));
    DAGargT **out = static_cast<DAGargT **>(dopt_alloc_temp(d, (size_t)n_slots * sizeof(DAGargT *)));
    BitvecT fwd_reachable = dopt_alloc_bv_temp(d, d->n_dagn);
    BitvecT loopVar = dopt_alloc_bv_temp(d, n_slots);
    BitvecT worklist = dopt_alloc_bv_temp(d, n_slots);
    LVinfoT **table = static_cast<LVinfoT **>(dopt_alloc_temp(d, (size_t)d->n_dagn * sizeof(LVinfoT *)));
    if (stack == nullptr || out == nullptr || fwd_reachable == nullptr || loopVar == nullptr || worklist == nullptr ||
        table == nullptr)
        return FALSE;
    uint32_t n_table = 0;
    uint32_t bv_words = DOPT_BV_WORDS(n_slots);

    // values computed from loop-carried values, through values of one type
    for (uint32_t e = 0; e < I->n_ent_pdgn; e++) {
        PDGnodeT *p = I->ent_pdgn[e];
        for (uint32_t j = 0; j < p->n_dagn; j++) {
            DAGnodeT *n = p->dagn_rpo[j];
            if (n->type == DAGN_TYPE_MERGE && has_backward_source(n))
                DOPT_BV_SET(fwd_reachable, n->id);
        }
    }
    for (uint32_t i = 0; i < I->n_cfgn; i++) {
        PDGnodeT *p = I->cfgn_rpo[i];
        for (uint32_t j = 0; j < p->n_dagn; j++) {
            DAGnodeT *n = p->dagn_rpo[j];
            if (n->n_dst == 0 || DOPT_BV_TEST(fwd_reachable, n->id))
                continue;
            unsigned tp = type_darg(&n->dst[0]);
            bool marked = false;
            for (uint32_t s = 0; s < n->n_src && !marked; s++) {
                if (type_darg(&n->src[s]) != tp)
                    continue;
                for (DAGlinkT *l = n->src[s].pred; l != nullptr; l = l->next)
                    if (l->type == DAGL_TYPE_FLOW && !(l->attr & DAGL_ATTR_BACKWARD) && l->to != nullptr &&
                        DOPT_BV_TEST(fwd_reachable, l->to->dagn->id)) {
                        marked = true;
                        break;
                    }
            }
            if (marked)
                DOPT_BV_SET(fwd_reachable, n->id);
        }
    }

    PDGnodeT *H = I->header;
    for (uint32_t j = 0; H != nullptr && j < H->n_dagn; j++) {
        DAGnodeT *h = H->dagn_rpo[j];
        if (h->type != DAGN_TYPE_MERGE)
            continue;
        int cycle_type = -1;
        for (uint32_t s = 0; s < h->n_src && cycle_type < 0; s++)
            for (DAGlinkT *l = h->src[s].pred; l != nullptr; l = l->next)
                if (is_backward_flow(l)) {
                    cycle_type = (int)type_darg(&h->src[s]);
                    break;
                }
        if (cycle_type < 0)
            continue;
        memset(loopVar, 0, bv_words * sizeof(uint32_t));
        memset(worklist, 0, bv_words * sizeof(uint32_t));
        uint32_t sp = 0, n_out = 0;
        auto consider = [&](DAGargT *z) {
            if (z == nullptr || z->dagn == h || !DOPT_BV_TEST(fwd_reachable, z->dagn->id))
                return;
            uint32_t k = slot_of(z);
            if (DOPT_BV_TEST(loopVar, k) || DOPT_BV_TEST(worklist, k))
                return;
            DOPT_BV_SET(worklist, k);
            stack[sp++] = z;
        };
        for (uint32_t s = 0; s < h->n_src; s++)
            for (DAGlinkT *l = h->src[s].pred; l != nullptr; l = l->next)
                if (is_backward_flow(l))
                    consider(l->to);
        while (sp > 0) {
            DAGargT *y = stack[--sp];
            assert(get_kind_darg(y) == DARG_KIND_DST);
            out[n_out++] = y;
            DOPT_BV_SET(loopVar, slot_of(y));
            DOPT_BV_CLR(worklist, slot_of(y));
            DAGnodeT *yn = y->dagn;
            for (uint32_t s = 0; s < yn->n_src; s++)
                for (DAGlinkT *l = yn->src[s].pred; l != nullptr; l = l->next)
                    if (l->type == DAGL_TYPE_FLOW && !(l->attr & DAGL_ATTR_BACKWARD) && l->to != nullptr &&
                        (int)type_darg(l->to) == cycle_type)
                        consider(l->to);
        }
        if (n_out == 0)
            continue;
        for (uint32_t k = 0; k < h->n_dst; k++)
            if (!DOPT_BV_TEST(loopVar, slot_of(&h->dst[k]))) {
                DOPT_BV_SET(loopVar, slot_of(&h->dst[k]));
                out[n_out++] = &h->dst[k];
            }
        LVinfoT *lv = static_cast<LVinfoT *>(dopt_alloc_perm(d, sizeof(LVinfoT)));
        DAGargT **rpo = static_cast<DAGargT **>(dopt_alloc_perm(d, (size_t)n_out * sizeof(DAGargT *)));
        if (lv == nullptr || rpo == nullptr)
            return FALSE;
        lv->id = d->n_lvinfo++;
        lv->header = h;
        lv->itvl = I;
        for (uint32_t k = 0; k < n_out; k++) {
            rpo[k] = out[n_out - 1 - k];
            rpo[k]->dagn->attr |= DAGN_ATTR_LOOP_VARIABLE;
        }
        lv->darg_rpo = rpo;
        lv->n_darg = n_out;
        table[n_table++] = lv;
    }
    if (n_table > 0) {
        I->lvinfo = static_cast<LVinfoT **>(dopt_alloc_perm(d, (size_t)n_table * sizeof(LVinfoT *)));
        if (I->lvinfo == nullptr)
            return FALSE;
        memcpy(I->lvinfo, table, (size_t)n_table * sizeof(LVinfoT *));
    }
    I->n_lvinfo = n_table;
    dopt_clear_temp(d);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Analysis

namespace {

// The exit test of one exit node, when it compares a value derived from `lv` with a value the
// loop does not change. FALSE only when memory failed; *found tells whether it qualified.
bool_t exit_test(PDGnodeT *X, LVinfoT *lv, PDGitvlT *I, BitvecT in_itvl, bool *found, DAGexpT **lim, uint32_t *cmpop,
                 DAGnodeT **cmp, DoptT *d)
{
    *found = false;
    DAGnodeT *t = nullptr;
    for (uint32_t j = 0; j < X->n_dagn; j++)
        if (is_barrier_quad(X->dagn_rpo[j])) {
            t = X->dagn_rpo[j];
            break;
        }
    if (t == nullptr)
        return TRUE;
    CattrT q = quad_of(t);
    uint32_t opc = Get_OPC(q);
    DAGexpT *x = nullptr, *jx = nullptr;
    bool exchanged = false;
    if (opc == OPC_ICMP1) {
        if (t->n_src != 1 || !local_with_def(&t->src[0]))
            return TRUE;
        if (!dopt_darg_to_exp(&t->src[0], &x, ltbl, d))
            return FALSE;
        if (!dopt_is_derived_from_lvinfo_exp(x, lv, d))
            return TRUE;
        if (!dopt_zero_exp(&jx, ltbl, d))
            return FALSE;
    } else if (opc == OPC_ICMP2) {
        if (t->n_src < 2)
            return TRUE;
        // the variable on either side: n > i reads as i < n
        bool ok = false;
        for (uint32_t side = 0; side < 2 && !ok; side++) {
            if (!local_with_def(&t->src[side]))
                continue;
            if (!dopt_darg_to_exp(&t->src[side], &x, ltbl, d) || !dopt_darg_to_exp(&t->src[1 - side], &jx, ltbl, d))
                return FALSE;
            ok = dopt_is_derived_from_lvinfo_exp(x, lv, d) && dopt_is_invariant_exp(jx, I, d);
            exchanged = side == 1;
        }
        if (!ok)
            return TRUE;
    } else {
        return TRUE;
    }
    // lim = j - x + var, so that x op j reads var op lim; it must not change in the loop, which
    // also refuses a test on a value that is not the variable plus an invariant offset
    DAGexpT *t1 = nullptr, *l = nullptr;
    if (lv->var == nullptr)
        return TRUE;
    if (!dopt_subtract_exp(jx, x, &t1, ltbl, d) || !dopt_add_exp(t1, lv->var, &l, ltbl, d))
        return FALSE;
    if (!dopt_is_invariant_exp(l, I, d))
        return TRUE;
    PDGlinkT *exit = nullptr;
    for (PDGlinkT *s = X->cf_succ; s != nullptr; s = s->next)
        if (!DOPT_BV_TEST(in_itvl, s->to->id)) {
            exit = s;
            break;
        }
    if (exit == nullptr || exit->succ_idx > 1)
        return TRUE;
    uint32_t op = get_dopt_cmp_op_from_jmp_op(q->u.h.idx1);
    if (op == 0)
        return TRUE;
    if (exchanged)
        op = dopt_exchange_cmp_op(op);
    if (exit->succ_idx == 1)
        op = dopt_reverse_cmp_op(op);
    *found = true;
    *lim = l;
    *cmpop = op;
    *cmp = t;
    return TRUE;
}

bool tested_every_trip(const PDGitvlT *I, const PDGnodeT *X, const DoptT *d)
{
    if (X == nullptr || X->itvl != I || d->dom_tbl == nullptr || I->n_lat_pdgn == 0)
        return false;
    for (uint32_t k = 0; k < I->n_lat_pdgn; k++) {
        const PDGnodeT *L = I->lat_pdgn[k];
        if (d->dom_tbl[L->id] == nullptr || !DOPT_BV_TEST(d->dom_tbl[L->id], X->id))
            return false;
    }
    return true;
}

bool_t analyze_record(LVinfoT *lv, PDGitvlT *I, BitvecT in_itvl, DoptT *d)
{
    DAGnodeT *h = lv->header;
    assert(h->type == DAGN_TYPE_MERGE);
    if (h->n_dst == 1 && !dopt_darg_to_exp(&h->dst[0], &lv->var, ltbl, d))
        return FALSE;
    // the initial value: the one source that does not come around the loop
    DAGargT *ini_src = nullptr;
    uint32_t n_fwd = 0;
    for (uint32_t s = 0; s < h->n_src; s++) {
        bool backward = false;
        for (DAGlinkT *l = h->src[s].pred; l != nullptr; l = l->next)
            if (l->attr & DAGL_ATTR_BACKWARD)
                backward = true;
        if (!backward) {
            n_fwd++;
            ini_src = &h->src[s];
        }
    }
    if (n_fwd != 1 || ini_src->pred == nullptr || !single_entry(I))
        return TRUE;
    if (!dopt_darg_to_exp(ini_src, &lv->ini, ltbl, d))
        return FALSE;
    // the stride: the same invariant difference on every back edge
    DAGexpT *strd = nullptr;
    bool same = true;
    for (uint32_t k = 0; k < h->n_dst && same; k++) {
        DAGexpT *dk = nullptr;
        if (!dopt_darg_to_exp(&h->dst[k], &dk, ltbl, d))
            return FALSE;
        for (PDGlinkT *l = I->header->cf_pred; l != nullptr && same; l = l->next) {
            if (!(l->attr & PDGL_ATTR_BACKWARD))
                continue;
            uint32_t s = l->pred_idx * h->n_dst;
            if (s >= h->n_src) {
                same = false;
                break;
            }
            // the value that comes around: the definition the back edge brings (a use over a
            // back edge stands for itself)
            DAGlinkT *bl = h->src[s].pred;
            if (bl == nullptr || bl->type != DAGL_TYPE_FLOW || bl->to == nullptr) {
                same = false;
                break;
            }
            DAGexpT *bk = nullptr, *diff = nullptr;
            if (!dopt_darg_to_exp(bl->to, &bk, ltbl, d) || !dopt_subtract_exp(bk, dk, &diff, ltbl, d))
                return FALSE;
            if (!dopt_is_invariant_exp(diff, I, d) || (strd != nullptr && diff != strd))
                same = false;
            else
                strd = diff;
        }
    }
    if (!same || strd == nullptr)
        return TRUE;
    lv->strd = strd;
    lv->attr |= LVINFO_ATTR_INDUCTIVE | LVINFO_ATTR_LINEAR;

    uint32_t n_tests = 0;
    DAGexpT *lim = nullptr;
    uint32_t cmpop = 0;
    DAGnodeT *cmp = nullptr;
    for (uint32_t e = 0; e < I->n_exit_pdgn; e++) {
        bool found = false;
        DAGexpT *l = nullptr;
        uint32_t op = 0;
        DAGnodeT *c = nullptr;
        if (!exit_test(I->exit_pdgn[e], lv, I, in_itvl, &found, &l, &op, &c, d))
            return FALSE;
        if (found) {
            n_tests++;
            lim = l;
            cmpop = op;
            cmp = c;
        }
    }
    lv->cmp = cmp;
    if (n_tests == 1) {
        lv->attr |= LVINFO_ATTR_COUNTER;
        // the test decides the count only when every trip runs it exactly once: its node is on
        // the way to every latch and in no inner loop
        if (I->n_exit_pdgn == 1 && tested_every_trip(I, cmp->pdgn, d))
            lv->attr |= LVINFO_ATTR_SINGLE_EXIT;
        lv->lim = lim;
        lv->cmpop = (uint16_t)cmpop;
    }
    return TRUE;
}

// The value of a constant expression far enough from the ends of the int range that sums of it
// with a few units do not wrap, or false.
bool small_constant(const DAGexpT *e, int64_t *v, DoptT *d)
{
    if (e == nullptr || !is_constant_exp(e))
        return false;
    *v = get_constant_exp_value(e, d);
    return *v > -0x40000000LL && *v < 0x40000000LL;
}

// The offset c of the counter's exit test from the header value: the test reads var + c, its
// source *side. False when no side of the test is the header value plus a constant. FALSE only
// when memory failed.
bool_t test_offset(const LVinfoT *k, bool *found, int64_t *c, DAGargT **side, DoptT *d)
{
    *found = false;
    *side = nullptr;
    DAGnodeT *t = k->cmp;
    for (uint32_t s = 0; s < t->n_src && s < 2 && !*found; s++) {
        if (!local_with_def(&t->src[s]))
            continue;
        DAGexpT *x = nullptr, *off = nullptr;
        if (!dopt_darg_to_exp(&t->src[s], &x, ltbl, d) || !dopt_subtract_exp(x, k->var, &off, ltbl, d))
            return FALSE;
        *found = small_constant(off, c, d);
        if (*found)
            *side = &t->src[s];
    }
    return TRUE;
}

// The loop's way in from outside: the header's one predecessor that is not a back edge.
PDGnodeT *entry_predecessor(const PDGitvlT *I)
{
    PDGnodeT *p = nullptr;
    for (PDGlinkT *l = I->header->cf_pred; l != nullptr; l = l->next)
        if (!(l->attr & PDGL_ATTR_BACKWARD)) {
            if (p != nullptr)
                return nullptr;
            p = l->to;
        }
    return p;
}

// Whether the counter never wraps around: it steps by +1 (-1) and its exit test, run on every
// trip, reads var + c with a constant c >= 0 (var - c) against a strict bound j: var + c < j
// (var - c > j); a non-strict test against a constant that is not the end of the int range is
// the strict one against its neighbour. While the test holds, var + c < j <= INT_MAX, so the next
// value var + 1 is representable; var + c itself wraps only when it already did on the first
// trip, so the initial value must leave room for c: a constant with ini + c representable, or
// for c = 1 an initial value proved below the bound where the loop is entered (the entry test of
// a loop turned upside down, ini < j, leaves room for one). Where that is not proved (a do-loop),
// *need is that condition (with the start kept in the inner half of the range): the counter
// cannot wrap where it holds, which a test in front of the loop can establish. Where it cannot
// wrap, neither does the tested var + c (source *tested of the exit test): every header value
// leaves room for c. FALSE only when memory failed.
bool_t counter_cannot_wrap(LVinfoT *k, PDGitvlT *I, bool *steady, DAGexpT **need, DAGargT **tested, DoptT *d)
{
    *steady = false;
    *need = nullptr;
    *tested = nullptr;
    if (!(k->attr & LVINFO_ATTR_SINGLE_EXIT) || k->ini == nullptr || k->var == nullptr || k->cmp == nullptr ||
        k->lim == nullptr)
        return TRUE;
    DAGexpT *one = nullptr, *minus_one = nullptr;
    if (!dopt_integer_exp(1, &one, ltbl, d) || !dopt_signed_integer_exp(-1, &minus_one, ltbl, d))
        return FALSE;
    bool up = k->strd == one, down = k->strd == minus_one;
    if (!up && !down)
        return TRUE;
    bool found = false;
    int64_t c = 0;
    if (!test_offset(k, &found, &c, tested, d))
        return FALSE;
    if (!found || (up && c < 0) || (down && c > 0))
        return TRUE;
    // the bound as the test reads it: lim = j - c
    DAGexpT *off = nullptr, *j = nullptr;
    if (!dopt_signed_integer_exp((int32_t)c, &off, ltbl, d) || !dopt_add_exp(k->lim, off, &j, ltbl, d))
        return FALSE;
    uint32_t op = k->cmpop;
    if ((up && op == EXP_OP_LE) || (down && op == EXP_OP_GE)) {
        int64_t jv = 0;
        if (!small_constant(j, &jv, d))
            return TRUE;
        op = up ? EXP_OP_LT : EXP_OP_GT;
        if (!dopt_signed_integer_exp((int32_t)(up ? jv + 1 : jv - 1), &j, ltbl, d))
            return FALSE;
    }
    if ((up && op != EXP_OP_LT) || (down && op != EXP_OP_GT))
        return TRUE;
    uint64_t room = (uint64_t)(up ? c : -c);
    uint16_t room_attr = room == 0 ? 0 : up ? LVINFO_ATTR_ROOM_UP : LVINFO_ATTR_ROOM_DOWN;
    int64_t ini = 0;
    if (room == 0 || small_constant(k->ini, &ini, d)) {
        *steady = true;
        k->attr |= room_attr;
        return TRUE;
    }
    PDGnodeT *pre = entry_predecessor(I);
    if (room != 1 || pre == nullptr)
        return TRUE;
    DAGexpT *cond = nullptr, *guard = nullptr;
    bool_t hold = FALSE;
    if (!dopt_compare_exp(op, k->ini, j, &cond, ltbl, d) ||
        !dopt_confirm_condition(cond, &hold, pre, nullptr, nullptr, FALSE, &guard, d))
        return FALSE;
    *steady = hold && guard == nullptr;
    if (*steady)
        k->attr |= room_attr;
    if (*steady || is_constant_exp(cond) || !dopt_is_invariant_exp(cond, I, d))
        return TRUE;
    // The test in front of the loop is computed as the program computes, in 32 bits: keep the
    // start in the inner half of the range as well, where ini + 1 (the form the comparison takes)
    // and the other offsets of the guards do not wrap.
    DAGexpT *edge = nullptr, *inner = nullptr;
    if (!dopt_signed_integer_exp(up ? 0x3FFFFFFF : -0x3FFFFFFF, &edge, ltbl, d) ||
        !dopt_compare_exp(up ? EXP_OP_LE : EXP_OP_GE, k->ini, edge, &inner, ltbl, d) ||
        !dopt_cand_exp(inner, cond, need, ltbl, d))
        return FALSE;
    return TRUE;
}

// The initial value of `lv` as the machine computed it: `ini` when its sum cannot wrap, else the
// variable that the entering source's definition makes; null when there is none.
bool_t exact_initial_exp(LVinfoT *lv, DAGexpT **out, DoptT *d)
{
    *out = lv->ini;
    if (lv->ini == nullptr || dopt_is_wrap_free_exp(lv->ini, d))
        return TRUE;
    *out = nullptr;
    DAGnodeT *h = lv->header;
    for (uint32_t s = 0; s < h->n_src; s++) {
        DAGlinkT *l = h->src[s].pred;
        if (l != nullptr && l->next == nullptr && !(l->attr & DAGL_ATTR_BACKWARD))
            return dopt_exact_darg_exp(&h->src[s], out, ltbl, d);
    }
    return TRUE;
}

} // namespace

bool_t dopt_analyze_loop_variable_itvl(PDGitvlT *I, DoptT *d)
{
    if (d->n_pdgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    BitvecT in_itvl = dopt_alloc_bv_temp(d, d->n_pdgn);
    if (in_itvl == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < I->n_cfgn; i++)
        DOPT_BV_SET(in_itvl, I->cfgn_rpo[i]->id);
    LVinfoT *counter = nullptr;
    for (uint32_t k = 0; k < I->n_lvinfo; k++) {
        LVinfoT *lv = I->lvinfo[k];
        if (!analyze_record(lv, I, in_itvl, d))
            return FALSE;
        if (lv->attr & LVINFO_ATTR_COUNTER)
            counter = lv;
    }
    // facts: the variable stays on its side of the initial value, and a linear variable follows
    // the counter. They are stated only where the counter cannot wrap around: it is tested on
    // every trip against a bound it moves towards one step at a time, with room left at the start
    // (or where a condition tested in front of the loop leaves it).
    bool_t ok = TRUE;
    bool steady = false;
    DAGexpT *need = nullptr;
    DAGargT *tested = nullptr;
    if (counter != nullptr && !counter_cannot_wrap(counter, I, &steady, &need, &tested, d))
        return FALSE;
    // the exit test compared var + c exactly: its facts speak of the sum itself
    if ((steady || need != nullptr) && tested != nullptr &&
        !dopt_assoc_exact_branch_assertion(counter->cmp, tested, need, I, d))
        return FALSE;
    for (uint32_t k = 0; k < I->n_lvinfo && (steady || need != nullptr); k++) {
        LVinfoT *lv = I->lvinfo[k];
        DAGexpT *h = nullptr;
        if (lv->header->n_dst == 0 || !dopt_darg_to_exp(&lv->header->dst[0], &h, ltbl, d))
            return FALSE;
        if (h == nullptr || get_type_exp(h) != EXP_TYPE_VAR)
            continue;
        // the facts speak of the initial values the machine computed
        DAGexpT *ini = nullptr, *counter_ini = nullptr;
        if (!exact_initial_exp(lv, &ini, d) || !exact_initial_exp(counter, &counter_ini, d))
            return FALSE;
        if (ini == nullptr || counter_ini == nullptr)
            continue;
        if (lv == counter) {
            DAGexpT *c = nullptr;
            uint32_t op = get_type_exp(lv->strd) == EXP_TYPE_CONST ? EXP_OP_GE : EXP_OP_LE;
            ok = dopt_compare_exp(op, h, ini, &c, ltbl, d) && dopt_assoc_needing_assertion_to_def(h, c, need, I, d);
        } else if ((lv->attr & LVINFO_ATTR_LINEAR) && !(lv->attr & LVINFO_ATTR_COUNTER) && lv->var != nullptr &&
                   counter->var != nullptr) {
            DAGexpT *a = nullptr, *b = nullptr, *c = nullptr, *e = nullptr, *f = nullptr;
            ok = dopt_subtract_exp(counter->var, counter_ini, &a, ltbl, d) &&
                 dopt_divide_exp(a, counter->strd, &b, ltbl, d) && dopt_multiply_exp(b, lv->strd, &c, ltbl, d) &&
                 dopt_add_exp(c, ini, &e, ltbl, d) && dopt_compare_exp(EXP_OP_EQ, lv->var, e, &f, ltbl, d) &&
                 dopt_assoc_needing_assertion_to_def(h, f, need, I, d);
        }
        if (!ok)
            return FALSE;
    }
    dopt_clear_temp(d);
    return TRUE;
}

bool_t dopt_analyze_loop_variable(DoptT *d)
{
    // outer loops first: an inner loop starting at an outer counter plus one reads that sum as
    // exact once the outer counter is known to leave room for it
    for (uint32_t k = d->n_itvl_btmup; k-- > 0;) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (!(I->opt & 0x01))
            continue;
        if (!dopt_detect_loop_variable_itvl(I, d) || !dopt_analyze_loop_variable_itvl(I, d))
            return FALSE;
        // a counter now known to leave room makes var + 1 exact: the branches reading that sum
        // (the entry test i + 1 < n of an inner loop from i + 1) state their facts on it again
        bool room = false;
        for (uint32_t v = 0; v < I->n_lvinfo; v++)
            room = room || (I->lvinfo[v]->attr & (LVINFO_ATTR_ROOM_UP | LVINFO_ATTR_ROOM_DOWN)) != 0;
        if (room && k > 0 && !dopt_insert_assertion(d))
            return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Iteration count

bool_t dopt_count_number_of_iteration(PDGitvlT *I, DAGexpT **result, DoptT *d)
{
    DAGexpT *one = nullptr, *minus_one = nullptr;
    *result = nullptr;
    if (!dopt_integer_exp(1, &one, ltbl, d) || !dopt_signed_integer_exp(-1, &minus_one, ltbl, d))
        return FALSE;
    for (uint32_t k = 0; k < I->n_lvinfo; k++) {
        LVinfoT *lv = I->lvinfo[k];
        if (!(lv->attr & LVINFO_ATTR_SINGLE_EXIT) || lv->ini == nullptr || lv->lim == nullptr)
            continue;
        DAGexpT *a = nullptr, *b = nullptr, *c = nullptr;
        uint32_t add = 0;
        if (lv->strd == one && (lv->cmpop == EXP_OP_LT || lv->cmpop == EXP_OP_NE))
            a = lv->lim, b = lv->ini, add = 1;
        else if (lv->strd == one && lv->cmpop == EXP_OP_LE)
            a = lv->lim, b = lv->ini, add = 2;
        else if (lv->strd == minus_one && (lv->cmpop == EXP_OP_GT || lv->cmpop == EXP_OP_NE))
            a = lv->ini, b = lv->lim, add = 1;
        else if (lv->strd == minus_one && lv->cmpop == EXP_OP_GE)
            a = lv->ini, b = lv->lim, add = 2;
        else
            continue; // a loop that goes on while the variable equals its limit is not counted
        DAGexpT *k2 = nullptr;
        if (!dopt_subtract_exp(a, b, &c, ltbl, d) || !dopt_integer_exp(add, &k2, ltbl, d) ||
            !dopt_add_exp(c, k2, result, ltbl, d))
            return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Proven counts

namespace {

bool holds(uint32_t op, int32_t a, int32_t b)
{
    uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
    switch (op) {
    case EXP_OP_EQ: return a == b;
    case EXP_OP_NE: return a != b;
    case EXP_OP_LT: return a < b;
    case EXP_OP_LE: return a <= b;
    case EXP_OP_GT: return a > b;
    case EXP_OP_GE: return a >= b;
    case EXP_OP_AB: return ua > ub;
    case EXP_OP_BE: return ua <= ub;
    case EXP_OP_AE: return ua >= ub;
    case EXP_OP_BL: return ua < ub;
    default: return false;
    }
}

// The record whose count `dopt_count_number_of_iteration` takes: the last single-exit one the
// count table knows.
LVinfoT *counted_record(PDGitvlT *I, DAGexpT *one, DAGexpT *minus_one)
{
    LVinfoT *found = nullptr;
    for (uint32_t k = 0; k < I->n_lvinfo; k++) {
        LVinfoT *lv = I->lvinfo[k];
        if (!(lv->attr & LVINFO_ATTR_SINGLE_EXIT) || lv->ini == nullptr || lv->lim == nullptr)
            continue;
        bool up = lv->strd == one && (lv->cmpop == EXP_OP_LT || lv->cmpop == EXP_OP_NE || lv->cmpop == EXP_OP_LE);
        bool down =
            lv->strd == minus_one && (lv->cmpop == EXP_OP_GT || lv->cmpop == EXP_OP_NE || lv->cmpop == EXP_OP_GE);
        if (up || down)
            found = lv;
    }
    return found;
}

// Whether the loop is entered only with the limit on the variable's path: lim >= ini when it
// counts up while var < lim, ini >= lim when it counts down while var > lim. Then the test runs
// exactly lim - ini + 1 (ini - lim + 1) times, at least once. The tested value must be the
// variable itself or its stepped value, which stay between ini and the limit (the tested operand)
// on the way and so never wrap. Inclusive tests are left alone: one against the end of the range
// never ends.
bool_t entered_within_limit(PDGitvlT *I, LVinfoT *lv, DAGexpT *off, DAGexpT *one, bool *entered, DoptT *d)
{
    *entered = false;
    bool up = lv->strd == one;
    if ((up ? lv->cmpop != EXP_OP_LT : lv->cmpop != EXP_OP_GT) || I->header == nullptr)
        return TRUE;
    // entered at the header only: another way in would start the variable elsewhere
    if ((I->attr & ITVL_ATTR_IRREDUCIBLE) || I->n_ent_pdgn != 1)
        return TRUE;
    if (!is_constant_exp(off) || (get_constant_exp_value(off, d) != 0 && off != lv->strd))
        return TRUE;
    DAGexpT *cond = nullptr;
    if (!dopt_compare_exp(EXP_OP_GE, up ? lv->lim : lv->ini, up ? lv->ini : lv->lim, &cond, ltbl, d))
        return FALSE;
    uint32_t entries = 0;
    for (PDGlinkT *l = I->header->cf_pred; l != nullptr; l = l->next) {
        if (l->attr & PDGL_ATTR_BACKWARD)
            continue;
        // proved where the loop is entered, with no guard to test: in the block in front of the
        // header or in one that block's every path passes (the guards of a versioned loop stand
        // between the test in front of it and its header; the values compared are the same
        // wherever they are read)
        DAGexpT *guard = nullptr;
        bool_t hold = FALSE;
        uint32_t room = 8;
        for (PDGnodeT *p = l->to; p != nullptr && !hold && room > 0; p = p->dom_parent, room--)
            if (!dopt_confirm_condition(cond, &hold, p, nullptr, nullptr, FALSE, &guard, d))
                return FALSE;
        if (!hold || guard != nullptr)
            return TRUE;
        entries++;
    }
    *entered = entries > 0;
    return TRUE;
}

} // namespace

bool_t dopt_proven_trip_count(PDGitvlT *I, DAGexpT *count, uint32_t *n, bool_t *symbolic_ok, DoptT *d)
{
    *n = 0;
    *symbolic_ok = FALSE;
    if (count == nullptr)
        return TRUE;
    DAGexpT *one = nullptr, *minus_one = nullptr;
    if (!dopt_integer_exp(1, &one, ltbl, d) || !dopt_signed_integer_exp(-1, &minus_one, ltbl, d))
        return FALSE;
    LVinfoT *lv = counted_record(I, one, minus_one);
    if (lv == nullptr || lv->cmp == nullptr || lv->var == nullptr)
        return TRUE;
    // continuing while the variable differs from the limit, one step at a time, runs the test
    // (limit - initial) mod 2^32 + 1 times, which the count states modulo 2^32
    if (lv->cmpop == EXP_OP_NE)
        *symbolic_ok = TRUE;
    // the exact count of a test between constants, by running it
    DAGnodeT *t = lv->cmp;
    CattrT q = quad_of(t);
    if (q == nullptr || !((Get_OPC(q) == OPC_ICMP2 && t->n_src >= 2) || (Get_OPC(q) == OPC_ICMP1 && t->n_src == 1)))
        return TRUE;
    // the side the analysis took: the first local derived from the variable (against zero for a
    // one-operand test)
    DAGexpT *x = nullptr, *j = nullptr, *off = nullptr;
    bool found = false;
    if (Get_OPC(q) == OPC_ICMP1) {
        if (!local_with_def(&t->src[0]) || !dopt_darg_to_exp(&t->src[0], &x, ltbl, d) || !dopt_zero_exp(&j, ltbl, d))
            return !local_with_def(&t->src[0]) ? TRUE : FALSE;
        found = dopt_is_derived_from_lvinfo_exp(x, lv, d);
    }
    for (uint32_t side = 0; side < 2 && !found && Get_OPC(q) == OPC_ICMP2; side++) {
        if (!local_with_def(&t->src[side]))
            continue;
        if (!dopt_darg_to_exp(&t->src[side], &x, ltbl, d) || !dopt_darg_to_exp(&t->src[1 - side], &j, ltbl, d))
            return FALSE;
        found = dopt_is_derived_from_lvinfo_exp(x, lv, d) && dopt_is_invariant_exp(j, I, d);
    }
    if (!found)
        return TRUE;
    if (!dopt_subtract_exp(x, lv->var, &off, ltbl, d))
        return FALSE;
    if (!is_constant_exp(count) && lv->cmpop != EXP_OP_NE) {
        bool entered = false;
        if (!entered_within_limit(I, lv, off, one, &entered, d))
            return FALSE;
        if (entered)
            *symbolic_ok = TRUE;
    }
    if (!is_constant_exp(off) || !is_constant_exp(j) || !is_constant_exp(lv->ini) || !is_constant_exp(lv->strd) ||
        !is_constant_exp(count))
        return TRUE;
    int32_t o = get_constant_exp_value(off, d), jv = get_constant_exp_value(j, d);
    int32_t v = get_constant_exp_value(lv->ini, d), st = get_constant_exp_value(lv->strd, d);
    constexpr uint32_t cap = 1u << 16;
    for (uint32_t k = 1; k <= cap; k++) {
        int32_t xv = (int32_t)((uint32_t)v + (uint32_t)o);
        if (!holds(lv->cmpop, xv, jv)) {
            if ((uint32_t)get_constant_exp_value(count, d) == k)
                *n = k;
            return TRUE;
        }
        v = (int32_t)((uint32_t)v + (uint32_t)st);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Removal

namespace {

bool has_side_effect(const DAGnodeT *n)
{
    return n->se != nullptr && (n->se->info.se_attr & 0x00FFFFFFu) != 0;
}

bool inside(const PDGnodeT *p, const PDGitvlT *I)
{
    const PDGitvlT *J = p->itvl;
    return J != nullptr && (J == I || J->level < I->level);
}

bool encloses(const PDGitvlT *outer, const PDGitvlT *inner)
{
    for (const PDGitvlT *J = inner; J != nullptr; J = J->parent)
        if (J == outer)
            return true;
    return false;
}

uint32_t count_preds(const PDGnodeT *p)
{
    uint32_t n = 0;
    for (PDGlinkT *l = p->cf_pred; l != nullptr; l = l->next)
        n++;
    return n;
}

// One record of a counted loop: its cycle goes, and its one use after the loop reads the value
// computed before the loop. FALSE only when memory or a graph operation failed.
bool_t remove_record(LVinfoT *lv, PDGitvlT *I, DAGexpT *count, uint32_t n_dagn_at_entry, BitvecT cycle, DoptT *d)
{
    memset(cycle, 0, DOPT_BV_WORDS(n_dagn_at_entry) * sizeof(uint32_t));
    for (uint32_t k = 0; k < lv->n_darg; k++)
        DOPT_BV_SET(cycle, lv->darg_rpo[k]->dagn->id);
    // the cycle's nodes must be plain computations whose every value is on the cycle
    for (uint32_t k = 0; k < lv->n_darg; k++) {
        DAGnodeT *n = lv->darg_rpo[k]->dagn;
        if (n == lv->header)
            continue;
        if (n->type != DAGN_TYPE_QUAD || has_side_effect(n))
            return TRUE;
        for (uint32_t j = 0; j < n->n_dst; j++) {
            bool on = false;
            for (uint32_t m = 0; m < lv->n_darg && !on; m++)
                on = lv->darg_rpo[m] == &n->dst[j];
            if (!on)
                return TRUE;
        }
    }
    DAGargT *e = nullptr;
    DAGlinkT *e_use = nullptr;
    for (uint32_t k = 0; k < lv->n_darg; k++) {
        DAGargT *a = lv->darg_rpo[k];
        for (DAGlinkT *l = a->succ; l != nullptr; l = l->next) {
            if (l->type != DAGL_TYPE_FLOW || l->to == nullptr)
                continue;
            DAGnodeT *w = l->to->dagn;
            if (w->attr & 0x08)
                continue;
            if (w->pdgn != nullptr && inside(w->pdgn, I)) {
                if (w->id >= n_dagn_at_entry || !DOPT_BV_TEST(cycle, w->id))
                    return TRUE;
                continue;
            }
            // a handler's use sees the value where the exception left the loop
            if (e != nullptr || w->type == DAGN_TYPE_EHUSE || w->pdgn == nullptr)
                return TRUE;
            e = a;
            e_use = l;
        }
    }
    if (e == nullptr) {
        for (uint32_t k = 0; k < lv->n_darg; k++)
            if (lv->darg_rpo[k]->dagn->type != DAGN_TYPE_REMOVED && !dopt_remove_dagn(lv->darg_rpo[k]->dagn, d))
                return FALSE;
        d->attr |= DOPT_ATTR_INDUCTION_REMOVED | DOPT_ATTR_REGENERATE;
        return TRUE;
    }
    (void)e_use;
    // where the value goes: the one edge out of the loop, into a node it alone enters
    PDGnodeT *X = I->exit_pdgn[0], *T = nullptr;
    PDGlinkT *out = nullptr;
    uint32_t n_out = 0;
    for (PDGlinkT *l = X->cf_succ; l != nullptr; l = l->next)
        if (l->to->itvl == nullptr || !encloses(I, l->to->itvl)) {
            T = l->to;
            out = l;
            n_out++;
        }
    if (n_out != 1)
        return TRUE;
    PDGnodeT *entry = nullptr;
    for (PDGlinkT *l = I->header->cf_pred; l != nullptr; l = l->next)
        if (!(l->attr & PDGL_ATTR_BACKWARD))
            entry = l->to;
    if (entry == nullptr)
        return TRUE;
    // s = ini + strd * n - (strd - (x - var)): the exposed value after the last trip
    DAGexpT *x = nullptr, *off = nullptr, *gap = nullptr, *zero = nullptr, *t1 = nullptr, *s = nullptr;
    if (!dopt_darg_to_exp(e, &x, ltbl, d) || !dopt_subtract_exp(x, lv->var, &off, ltbl, d) ||
        !dopt_zero_exp(&zero, ltbl, d))
        return FALSE;
    if (!dopt_is_invariant_exp(off, I, d))
        return TRUE;
    if (!dopt_subtract_exp(lv->strd, off, &gap, ltbl, d) || !dopt_multiply_exp(lv->strd, count, &t1, ltbl, d) ||
        !dopt_add_exp(lv->ini, t1, &s, ltbl, d))
        return FALSE;
    if (gap != zero && !dopt_subtract_exp(s, gap, &s, ltbl, d))
        return FALSE;
    DAGargT *h0 = &lv->header->dst[0];
    DAGnodeT *move = nullptr, *list = nullptr;
    if (!dopt_create_move_dagn(h0, h0, &move, d))
        return FALSE;
    if (!dopt_exp_to_darg(s, &move->src[0], &list, d))
        return FALSE;
    while (e->succ != nullptr) {
        DAGlinkT *l = e->succ;
        while (l != nullptr && l->type != DAGL_TYPE_FLOW)
            l = l->next;
        if (l == nullptr)
            break;
        DAGargT *u = l->to;
        bool_t backward = (l->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE;
        if (!dopt_disconnect_dag_link(e, u, DAGL_TYPE_FLOW, d) ||
            !dopt_connect_dag_link(&move->dst[0], u, DAGL_TYPE_FLOW, backward, d))
            return FALSE;
        u->info = move->dst[0].info;
    }
    if (list != nullptr && !dopt_insert_dagn_backward_into_pdgn(list, entry, d))
        return FALSE;
    move->next = nullptr;
    if (count_preds(T) != 1) {
        PDGnodeT *pad = nullptr;
        if (!dopt_insert_pad_pdgn(X, T, out->id, &pad, d))
            return FALSE;
        T = pad;
    }
    if (!dopt_insert_dagn_forward_into_pdgn(move, T, d))
        return FALSE;
    for (uint32_t k = 0; k < lv->n_darg; k++)
        if (lv->darg_rpo[k]->dagn->type != DAGN_TYPE_REMOVED && !dopt_remove_dagn(lv->darg_rpo[k]->dagn, d))
            return FALSE;
    d->attr |= DOPT_ATTR_INDUCTION_REMOVED | DOPT_ATTR_REGENERATE;
    return TRUE;
}

} // namespace

bool_t dopt_remove_induction(DoptT *d)
{
    if (d->n_dagn == 0)
        return TRUE;
    dopt_clear_temp(d);
    uint32_t n_dagn_at_entry = d->n_dagn;
    // cycles are made of nodes that were there at entry
    BitvecT cycle = dopt_alloc_bv_perm(d, n_dagn_at_entry);
    if (cycle == nullptr)
        return FALSE;
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (!(I->opt & 0x01) || I->n_exit_pdgn != 1 || !single_entry(I))
            continue;
        DAGexpT *count = nullptr;
        if (!dopt_count_number_of_iteration(I, &count, d))
            return FALSE;
        uint32_t proven = 0;
        bool_t symbolic = FALSE;
        if (!dopt_proven_trip_count(I, count, &proven, &symbolic, d))
            return FALSE;
        // the closed form needs the number of trips, at least one, exactly
        if (count == nullptr || (proven == 0 && !symbolic))
            continue;
        if (d->exp_dagn_tbl != nullptr && !dopt_clear_hash_table(d->exp_dagn_tbl, d))
            return FALSE;
        for (uint32_t r = 0; r < I->n_lvinfo; r++) {
            LVinfoT *lv = I->lvinfo[r];
            if (!(lv->attr & LVINFO_ATTR_LINEAR) || lv->ini == nullptr || lv->var == nullptr)
                continue;
            if (!remove_record(lv, I, count, n_dagn_at_entry, cycle, d))
                return FALSE;
        }
    }
    dopt_clear_temp(d);
    return TRUE;
}
