// Assertions: facts about the values of variables that the rest of the loop passes may use
// where they hold. Three kinds are collected after every (re)construction of the DAG:
//  - facts of a definition, true wherever its value is used (an and with a non-negative literal
//    bounds the result, a fresh object or int array is not null);
//  - facts of a dereference, true in the PDG nodes its node dominates (the object is not null);
//  - facts of a conditional branch, true along one of its two control-dependence labels.
// The facts live in the assertion table, bucketed by the address of their variable.
#include <cassert>
#include <vector>

#include "dopt.h"
#include "dopt_expr.h"
#include "jit_jump_conditions.h"

namespace {

constexpr uint32_t ltbl = EXP_TBL_TYPE_LOCAL;

bool has_flow_def(const DAGargT *a)
{
    return memclass_darg(a) == MC_LOCAL && a->pred != nullptr && a->pred->type == DAGL_TYPE_FLOW;
}

CattrT quad_of(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr)
        return nullptr;
    return *n->cattr;
}

// The variables of an expression, in term order, depth first; a repeated one twice.
void enum_interesting_dest_trav(DAGexpT *jexp, DAGexpT **var_int, uint32_t *n_var_int, uint32_t room)
{
    if (jexp == nullptr)
        return;
    switch (get_type_exp(jexp)) {
    case EXP_TYPE_VAR:
        if (*n_var_int < room)
            var_int[(*n_var_int)++] = jexp;
        break;
    case EXP_TYPE_OPR:
        for (uint32_t i = 0; i < jexp->info.opr.n_term; i++)
            enum_interesting_dest_trav(jexp->info.opr.terms[i], var_int, n_var_int, room);
        break;
    default:
        break;
    }
}

bool_t assoc_assertion(DAGexpT *var, DAGexpT *cond, PDGlinkT *cd_pred, PDGnodeT *dom, DAGexpT *need,
                       PDGitvlT *need_itvl, DoptT *d);

bool_t normalized_compare(uint32_t op, DAGexpT *a, DAGexpT *b, DAGexpT **out, DoptT *d)
{
    DAGexpT *c = nullptr;
    if (!dopt_compare_exp(op, a, b, &c, ltbl, d))
        return FALSE;
    return dopt_normalize_compare_exp(c, out, ltbl, d);
}

// An operand of a compare as the branch sees it: the machine's value, where an operand computed
// by arithmetic that may wrap stands as the variable it defines; `exact` (when it is this
// operand) is known not to wrap and is taken at its value over the integers.
bool_t operand_exp(DAGargT *src, const DAGargT *exact, DAGexpT **out, DoptT *d)
{
    return src == exact ? dopt_darg_to_exp(src, out, ltbl, d) : dopt_exact_darg_exp(src, out, ltbl, d);
}

// The fact a compare-and-branch states on its taken branch, and the variables it is about. The
// branch compares the operands' machine values: an operand computed by arithmetic that may wrap
// stands as the variable it defines (the sum over the integers may lie on the other side), unless
// it is `exact`.
bool_t is_interesting_conditional_dagn(DAGnodeT *dagn, const DAGargT *exact, DAGexpT **var_int, uint32_t *n_var_int,
                                       uint32_t room, DAGexpT **note_int, DoptT *d)
{
    *n_var_int = 0;
    *note_int = nullptr;
    CattrT q = quad_of(dagn);
    if (q == nullptr)
        return FALSE;
    uint32_t opc = Get_OPC(q);
    uint32_t op = get_dopt_cmp_op_from_jmp_op(q->u.h.idx1);
    if (op == 0)
        return FALSE;
    DAGexpT *e1 = nullptr, *e2 = nullptr, *fact = nullptr;
    bool other_side = false; // source 1 is a value of the method too
    if (opc == OPC_ICMP1 || opc == OPC_ACMP1) {
        // one operand against zero (or null); a compare carrying two operands is not of this form
        if (dagn->n_src != 1 || !has_flow_def(&dagn->src[0]))
            return FALSE;
        if (!operand_exp(&dagn->src[0], exact, &e1, d) || !dopt_zero_exp(&e2, ltbl, d))
            return FALSE;
    } else if (opc == OPC_ICMP2) {
        if (dagn->n_src < 2)
            return FALSE;
        if (has_flow_def(&dagn->src[0])) {
            other_side = has_flow_def(&dagn->src[1]);
            if (!operand_exp(&dagn->src[0], exact, &e1, d) || !operand_exp(&dagn->src[1], exact, &e2, d))
                return FALSE;
        } else if (has_flow_def(&dagn->src[1])) {
            if (!operand_exp(&dagn->src[1], exact, &e1, d) || !operand_exp(&dagn->src[0], exact, &e2, d))
                return FALSE;
            op = dopt_exchange_cmp_op(op);
        } else {
            return FALSE;
        }
    } else {
        return FALSE;
    }
    if (!normalized_compare(op, e1, e2, &fact, d))
        return FALSE;
    enum_interesting_dest_trav(e1, var_int, n_var_int, room);
    // A test of a loop-invariant value against one that varies in the loop (n > i + 1) is a fact
    // about the varying side as well: list its variables too.
    PDGitvlT *I = dagn->pdgn != nullptr ? dagn->pdgn->itvl : nullptr;
    if (other_side && I != nullptr && dopt_is_invariant_exp(e1, I, d) && !dopt_is_invariant_exp(e2, I, d))
        enum_interesting_dest_trav(e2, var_int, n_var_int, room);
    *note_int = fact;
    return TRUE;
}

bool used_in_marked_node(const DAGnodeT *dagn)
{
    for (uint32_t k = 0; k < dagn->n_dst; k++)
        for (DAGlinkT *l = dagn->dst[k].succ; l != nullptr; l = l->next) {
            if (l->type != DAGL_TYPE_FLOW || l->to == nullptr)
                continue;
            const PDGnodeT *p = l->to->dagn != nullptr ? l->to->dagn->pdgn : nullptr;
            if (p != nullptr && (p->opt & 0x01))
                return true;
        }
    return false;
}

// The fact a definition guarantees wherever its value is used inside an eligible loop.
bool_t is_interesting_assignment_dagn(DAGnodeT *dagn, DAGexpT **var_int, uint32_t *n_var_int, uint32_t room,
                                      DAGexpT **note_int, DoptT *d)
{
    *n_var_int = 0;
    *note_int = nullptr;
    CattrT q = quad_of(dagn);
    if (q == nullptr || dagn->n_dst == 0 || !used_in_marked_node(dagn))
        return FALSE;
    uint32_t opc = Get_OPC(q);
    DAGexpT *v = nullptr, *fact = nullptr;
    if (opc == OPC_IOP2 && q->u.h.idx1 == OPB_AND) {
        if (dagn->n_src < 2)
            return FALSE;
        const DAGargT *k_arg = nullptr;
        if (has_flow_def(&dagn->src[0]) && memclass_darg(&dagn->src[1]) == MC_POS_LITERAL)
            k_arg = &dagn->src[1];
        else if (has_flow_def(&dagn->src[1]) && memclass_darg(&dagn->src[0]) == MC_POS_LITERAL)
            k_arg = &dagn->src[0];
        else
            return FALSE;
        DAGexpT *k = nullptr, *zero = nullptr, *upper = nullptr, *lower = nullptr;
        if (!dopt_darg_to_exp(const_cast<DAGargT *>(k_arg), &k, ltbl, d) ||
            !dopt_darg_to_exp(&dagn->dst[0], &v, ltbl, d) || !dopt_zero_exp(&zero, ltbl, d))
            return FALSE;
        if (!normalized_compare(EXP_OP_LE, v, k, &upper, d) || !normalized_compare(EXP_OP_GE, v, zero, &lower, d) ||
            !dopt_logand_exp(upper, lower, &fact, ltbl, d))
            return FALSE;
    } else if (opc == OPC_NEW || opc == OPC_NEWARRAY) {
        DAGexpT *zero = nullptr;
        if (!dopt_darg_to_exp(&dagn->dst[0], &v, ltbl, d) || !dopt_zero_exp(&zero, ltbl, d) ||
            !normalized_compare(EXP_OP_NE, v, zero, &fact, d))
            return FALSE;
    } else {
        return FALSE;
    }
    if (v == nullptr || get_type_exp(v) != EXP_TYPE_VAR || room == 0)
        return FALSE;
    var_int[0] = v;
    *n_var_int = 1;
    *note_int = fact;
    return TRUE;
}

bool is_compare_candidate(const DAGnodeT *n)
{
    CattrT q = quad_of(n);
    if (q == nullptr)
        return false;
    uint32_t opc = Get_OPC(q);
    return (opc <= 211 && (dopt_opc_info(opc) & OPCQ_CONTROL_TRANSFER)) || opc == 213 || opc == 214;
}

// Definition and dereference facts of one node. FALSE only when memory failed.
bool_t definition_facts(DAGnodeT *n, DAGexpT **vars, uint32_t room, DoptT *d)
{
    uint32_t nv = 0;
    DAGexpT *fact = nullptr;
    if (is_interesting_assignment_dagn(n, vars, &nv, room, &fact, d) && nv > 0) {
        for (uint32_t i = 0; i < nv; i++)
            if (!dopt_assoc_assertion_to_def(vars[i], fact, nullptr, nullptr, d))
                return FALSE;
        return TRUE;
    }
    for (uint32_t k = 0; k < n->n_dst; k++) {
        DAGargT *dst = &n->dst[k];
        if (memclass_darg(dst) != MC_LOCAL || type_darg(dst) != TP_OBJECT)
            continue;
        DAGexpT *obj = nullptr;
        if (!dopt_darg_to_exp(dst, &obj, ltbl, d))
            return FALSE;
        if (obj == nullptr || get_type_exp(obj) != EXP_TYPE_VAR)
            continue;
        for (DAGlinkT *l = dst->succ; l != nullptr; l = l->next) {
            if (l->type != DAGL_TYPE_FLOW || l->to == nullptr || l->to->dagn == nullptr)
                continue;
            DAGnodeT *user = l->to->dagn;
            CattrT q = quad_of(user);
            if (q == nullptr || !(dopt_opc_info(Get_OPC(q)) & OPCQ_DEREFERENCE))
                continue;
            DAGexpT *zero = nullptr, *nn = nullptr;
            if (!dopt_zero_exp(&zero, ltbl, d) || !normalized_compare(EXP_OP_NE, obj, zero, &nn, d))
                return FALSE;
            if (!dopt_assoc_assertion_to_def(obj, nn, nullptr, user->pdgn, d))
                return FALSE;
        }
    }
    return TRUE;
}

uint32_t count_links(const PDGlinkT *l)
{
    uint32_t n = 0;
    for (; l != nullptr; l = l->next)
        n++;
    return n;
}

// The facts of compare `n` along each of the control-dependence links its node `p` labels, with
// `exact` taken at its value and the facts needing `need` in front of loop `I` (when not null).
// *found when `n` yields a fact.
bool_t compare_facts(PDGnodeT *p, DAGnodeT *n, const DAGargT *exact, DAGexpT *need, PDGitvlT *I, DAGexpT **vars,
                     uint32_t room, bool *found, DoptT *d)
{
    uint32_t nv = 0;
    DAGexpT *fact = nullptr;
    *found = is_interesting_conditional_dagn(n, exact, vars, &nv, room, &fact, d);
    if (!*found)
        return TRUE;
    DAGexpT *negated = nullptr;
    for (uint32_t v = 0; v < nv; v++)
        for (PDGlinkT *L = p->cd_succ; L != nullptr; L = L->next) {
            PDGlinkT *rec = nullptr;
            for (PDGlinkT *r = L->to->cd_pred; r != nullptr; r = r->next)
                if (r->id == L->id) {
                    rec = r;
                    break;
                }
            if (rec == nullptr || rec->succ_idx > 1)
                continue;
            if (rec->succ_idx == 0 && negated == nullptr) {
                DAGexpT *inv = nullptr;
                if (!dopt_lognot_exp(fact, &inv, ltbl, d) || !dopt_normalize_compare_exp(inv, &negated, ltbl, d))
                    return FALSE;
            }
            if (!assoc_assertion(vars[v], rec->succ_idx == 1 ? fact : negated, rec, nullptr, need, I, d))
                return FALSE;
        }
    return TRUE;
}

// The facts of the first compare of a controlling node that yields one, along each of the
// control-dependence links it labels.
bool_t branch_facts(PDGnodeT *p, DAGexpT **vars, uint32_t room, DoptT *d)
{
    for (uint32_t j = 0; j < p->n_dagn; j++) {
        DAGnodeT *n = p->dagn_rpo[j];
        if (!is_compare_candidate(n))
            continue;
        bool found = false;
        if (!compare_facts(p, n, nullptr, nullptr, nullptr, vars, room, &found, d))
            return FALSE;
        if (found)
            return TRUE;
    }
    return TRUE;
}

} // namespace

uint32_t get_dopt_cmp_op_from_jmp_op(uint32_t op)
{
    switch (op) {
    case JMP_EQ: return EXP_OP_EQ;
    case JMP_NE: return EXP_OP_NE;
    case JMP_LT: return EXP_OP_LT;
    case JMP_LE: return EXP_OP_LE;
    case JMP_GT: return EXP_OP_GT;
    case JMP_GE: return EXP_OP_GE;
    case JMP_AB: case JMP_LGT: return EXP_OP_AB;
    case JMP_BE: case JMP_LLE: return EXP_OP_BE;
    case JMP_AE: case JMP_LGE: return EXP_OP_AE;
    case JMP_BL: case JMP_LLT: return EXP_OP_BL;
    case JMP_O: return EXP_OP_O;
    case JMP_NO: return EXP_OP_NO;
    default: return 0;
    }
}

namespace {

// Records a fact unless an equivalent one is recorded: the same variable and condition, along the
// same branch outcome or below the same dereference when those are given, and needing nothing
// or the same condition in front of the same loop. A fact that needs nothing is not covered by
// one that needs a condition.
bool_t assoc_assertion(DAGexpT *var, DAGexpT *cond, PDGlinkT *cd_pred, PDGnodeT *dom, DAGexpT *need,
                       PDGitvlT *need_itvl, DoptT *d)
{
    assert(get_type_exp(var) == EXP_TYPE_VAR);
    HashtblT *t = d->asrt_tbl;
    if (t == nullptr || t->size == 0)
        return TRUE;
    uint32_t b = (uint32_t)(uintptr_t)var % t->size;
    for (HashitemT *it = t->items[b]; it != nullptr; it = it->next) {
        const DAGasrtT *a = static_cast<const DAGasrtT *>(it->entry);
        if (a->var != var || a->cond != cond)
            continue;
        if (cd_pred != nullptr) {
            if (a->cd_pred == nullptr || a->cd_pred->to != cd_pred->to || a->cd_pred->succ_idx != cd_pred->succ_idx ||
                (a->cd_pred->attr & 1u) != (cd_pred->attr & 1u))
                continue;
        }
        if (dom != nullptr && a->dom != dom)
            continue;
        if (a->need != nullptr && (a->need != need || a->need_itvl != need_itvl))
            continue;
        return TRUE;
    }
    DAGasrtT *a = static_cast<DAGasrtT *>(dopt_alloc_perm(d, sizeof(DAGasrtT)));
    HashitemT *it = static_cast<HashitemT *>(dopt_alloc_perm(d, sizeof(HashitemT)));
    if (a == nullptr || it == nullptr)
        return FALSE;
    a->var = var;
    a->cond = cond;
    a->cd_pred = cd_pred;
    a->dom = dom;
    a->need = need;
    a->need_itvl = need != nullptr ? need_itvl : nullptr;
    it->entry = a;
    it->next = t->items[b];
    t->items[b] = it;
    return TRUE;
}

} // namespace

bool_t dopt_assoc_assertion_to_def(DAGexpT *var, DAGexpT *cond, PDGlinkT *cd_pred, PDGnodeT *dom, DoptT *d)
{
    return assoc_assertion(var, cond, cd_pred, dom, nullptr, nullptr, d);
}

bool_t dopt_assoc_needing_assertion_to_def(DAGexpT *var, DAGexpT *cond, DAGexpT *need, PDGitvlT *itvl, DoptT *d)
{
    return assoc_assertion(var, cond, nullptr, nullptr, need, itvl, d);
}

bool_t dopt_assoc_exact_branch_assertion(DAGnodeT *cmp, const DAGargT *exact, DAGexpT *need, PDGitvlT *itvl,
                                         DoptT *d)
{
    if (cmp == nullptr || cmp->pdgn == nullptr || !is_compare_candidate(cmp))
        return TRUE;
    std::vector<DAGexpT *> vars(2 * (size_t)d->n_dagn + 2);
    bool found = false;
    return compare_facts(cmp->pdgn, cmp, exact, need, itvl, vars.data(), (uint32_t)vars.size(), &found, d);
}

bool_t dopt_insert_assertion(DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_cfgn == 0 || d->n_dagn == 0)
        return TRUE;
    dopt_clear_temp(d);
    BitvecT controller = dopt_alloc_bv_temp(d, d->n_pdgn);
    uint32_t room = 2 * d->n_dagn;
    DAGexpT **vars = static_cast<DAGexpT **>(dopt_alloc_temp(d, (size_t)room * sizeof(DAGexpT *)));
    if (controller == nullptr || vars == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *p = d->cfgn_rpo[i];
        if (!(p->opt & 0x01))
            continue;
        for (PDGlinkT *l = p->cd_pred; l != nullptr; l = l->next)
            DOPT_BV_SET(controller, l->to->id);
    }
    DAGexpT *zero = nullptr;
    if (!dopt_zero_exp(&zero, ltbl, d))
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *p = d->cfgn_rpo[i];
        for (uint32_t j = 0; j < p->n_dagn; j++)
            if (!definition_facts(p->dagn_rpo[j], vars, room, d))
                return FALSE;
    }
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *p = d->cfgn_rpo[i];
        if (!DOPT_BV_TEST(controller, p->id) || count_links(p->cf_succ) == 1)
            continue;
        if (!branch_facts(p, vars, room, d))
            return FALSE;
    }
    dopt_clear_temp(d);
    return TRUE;
}
