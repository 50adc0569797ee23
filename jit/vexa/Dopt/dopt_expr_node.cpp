// Expressions written back as DAG nodes: a value computed into a fresh local by a chain of new
// quadruple nodes, or a condition as compare-and-branch nodes that all fall through exactly
// when it holds, optionally spread over new PDG nodes that each end in one branch. A value
// already materialised (recorded in the run's table) is read from its first local again.
#include <cassert>

#include "dopt_expr.h"

namespace {

const unsigned OPC_WIDE_CONST = 134u;
const unsigned OPC_EADDR_ARITH = 118u;

// Argument writers.
void set_local(DAGargT *a, unsigned type, uint32_t idx)
{
    a->tag = (uint16_t)((a->tag & ~0xFFu) | MC_LOCAL | (type << 4));
    a->info.idx = idx;
}

void set_literal(DAGargT *a, int32_t m)
{
    a->tag = (uint16_t)((a->tag & ~0xFFu) | (m < 0 ? MC_NEG_LITERAL : MC_POS_LITERAL) | (TP_INT << 4));
    a->info.val = m < 0 ? -m : m;
}

void set_type(DAGargT *a, unsigned type) { a->tag = (uint16_t)((a->tag & ~0xF0u) | (type << 4)); }

// `result` reads the variable that `dst` defines.
bool_t fill_from_dst(DAGargT *result, DAGargT *dst, DoptT *d)
{
    result->tag = (uint16_t)((result->tag & ~0xFFu) | (dst->tag & 0xFFu));
    result->info = dst->info;
    return dopt_connect_dag_link(dst, result, DAGL_TYPE_FLOW, FALSE, d);
}

// A new quadruple node with opcode and sub-operation set; the caller appends it to the list
// once its operands are there.
bool_t new_quad(unsigned n_dst, unsigned n_src, bool_t se, unsigned opc, unsigned xop, DAGnodeT **out, DoptT *d)
{
    DAGnodeT *n;
    if (!dopt_create_quad_dagn(n_dst, n_src, se, &n, d))
        return FALSE;
    CattrT q = *n->cattr;
    q->attr = (q->attr & ~0xFFu) | opc;
    q->u.h.idx1 = (uint16_t)xop;
    *out = n;
    return TRUE;
}

void append(DAGnodeT **list, DAGnodeT *n) { *list = dopt_concat_dag_node(*list, n); }

// Gives the node's destination 0 a new local of `type`, appends the node, records the local as
// the value of `e` (unless `e` is null), and lets `result` read it.
bool_t deliver(DAGexpT *e, DAGnodeT *n, unsigned type, DAGargT *result, DAGnodeT **list, DoptT *d)
{
    set_local(&n->dst[0], type, dopt_alloc_local_variable(type << 4, d));
    append(list, n);
    if (e != nullptr && !dopt_exp_to_darg_enter_hash(e, &n->dst[0], d))
        return FALSE;
    assert(result && "result");
    return result == nullptr || fill_from_dst(result, &n->dst[0], d);
}

bool is_address_type(unsigned t) { return t == TP_EADDRESS || t == TP_OBJECT; }

bool_t cmp_opcodes(unsigned type, unsigned *value_opc, unsigned *branch_opc)
{
    switch (type) {
    case TP_INT: *value_opc = OPC_ICMOVE_I; *branch_opc = OPC_ICMP2; return TRUE;
    case TP_LONG: *value_opc = OPC_ICMOVE_L; *branch_opc = OPC_LCMP_BRANCH; return TRUE;
    case TP_OBJECT:
    case TP_EADDRESS: *value_opc = OPC_ICMOVE_A; *branch_opc = OPC_ACMP2; return TRUE;
    case TP_FLOAT: *value_opc = OPC_ICMOVE_F; *branch_opc = OPC_FCMP_BRANCH; return TRUE;
    case TP_DOUBLE: *value_opc = OPC_ICMOVE_D; *branch_opc = OPC_DCMP_BRANCH; return TRUE;
    default: assert(!"FALSE"); return FALSE;
    }
}

bool_t materialize_constant(DAGexpT *e, int32_t m, DAGargT *result, DAGnodeT **list, DoptT *d)
{
    DAGnodeT *n;
    if (result == nullptr) { // a branch on the constant
        if (!new_quad(0, 1, FALSE, OPC_ICMP1, JMP_EQ, &n, d))
            return FALSE;
        n->src[0].tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
        n->src[0].info.val = m;
        append(list, n);
        return TRUE;
    }
    if (m >= -65535 && m <= 65535) {
        set_literal(result, m);
        return TRUE;
    }
    if (!new_quad(1, 1, FALSE, OPC_WIDE_CONST, 0, &n, d))
        return FALSE;
    n->src[0].tag = (uint16_t)(MC_IdxLITERAL | (TP_INT << 4));
    n->src[0].info.val = m;
    CattrT q = *n->cattr;
    q->q.quadruple.imm.imm32 = (uint32_t)m;
    q->q.quadruple.tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    return deliver(e, n, TP_INT, result, list, d);
}

// A chain of two-operand nodes over the terms, starting at terms[start] and wrapping around;
// for sums and differences a negated second operand flips the node between add and subtract.
bool_t materialize_chain(DAGexpT *e, unsigned start, unsigned opc, unsigned type, DAGargT *result,
                         DAGnodeT **list, bool_t negative, DoptT *d)
{
    unsigned op = op_exp(e), k = nterm_exp(e);
    bool additive = op == EXP_OP_ADD || op == EXP_OP_SUB;
    DAGnodeT *prev = nullptr;
    for (unsigned s = 1; s < k; s++) {
        DAGexpT *second = a_term_exp(e, (start + s) % k);
        unsigned xop = op;
        if (additive && is_negative_operation_exp(second)) {
            second = a_term_exp(second, 0);
            xop = 3 - op;
        }
        DAGnodeT *n;
        if (!new_quad(1, 2, FALSE, opc, xop, &n, d))
            return FALSE;
        if (prev == nullptr) {
            if (!dopt_exp_to_darg_trav(a_term_exp(e, start), &n->src[0], list, negative, d))
                return FALSE;
        } else {
            set_local(&n->src[0], type, prev->dst[0].info.idx);
            if (!dopt_connect_dag_link(&prev->dst[0], &n->src[0], DAGL_TYPE_FLOW, FALSE, d))
                return FALSE;
        }
        if (!dopt_exp_to_darg_trav(second, &n->src[1], list, negative, d))
            return FALSE;
        set_local(&n->dst[0], type, dopt_alloc_local_variable(type << 4, d));
        append(list, n);
        prev = n;
    }
    if (!dopt_exp_to_darg_enter_hash(e, &prev->dst[0], d))
        return FALSE;
    assert(result && "result");
    return result == nullptr || fill_from_dst(result, &prev->dst[0], d);
}

bool_t materialize_sum(DAGexpT *e, DAGargT *result, DAGnodeT **list, bool_t negative, DoptT *d)
{
    unsigned k = nterm_exp(e);
    assert(k > 1 && "nterm_exp (exp) > 1");
    if (op_exp(e) == EXP_OP_SUB)
        return materialize_chain(e, 0, OPC_IOP2, TP_INT, result, list, negative, d);
    unsigned n_addr = 0, idx_addr = 0;
    for (unsigned t = 0; t < k; t++)
        if (is_address_type(get_dtype_exp(a_term_exp(e, t)))) {
            n_addr++;
            idx_addr = t;
        }
    if (n_addr == 1) {
        assert(!is_negative_operation_exp(a_term_exp(e, idx_addr)));
        return materialize_chain(e, idx_addr, OPC_EADDR_ARITH, TP_EADDRESS, result, list, negative, d);
    }
    unsigned start = 0;
    while (start < k && is_negative_operation_exp(a_term_exp(e, start)))
        start++;
    return materialize_chain(e, start == k ? 0 : start, OPC_IOP2, TP_INT, result, list, negative, d);
}

// A comparison: a conditional move of 1 or 0 into a local (value context), or a compare-and-
// branch taken when the comparison fails (`negative` FALSE) or holds (`negative` TRUE).
bool_t materialize_compare(DAGexpT *e, DAGargT *result, DAGnodeT **list, bool_t negative, DoptT *d)
{
    assert(nterm_exp(e) == 2 && "nterm_exp (exp) == 2");
    unsigned op = op_exp(e);
    bool value = result != nullptr;
    DAGnodeT *n;
    if (!new_quad(value ? 1 : 0, value ? 4 : 2, TRUE, 0, 0, &n, d))
        return FALSE;
    bool_t sub_negative = value ? negative : FALSE;
    if (!dopt_exp_to_darg_trav(a_term_exp(e, 0), &n->src[0], list, sub_negative, d) ||
        !dopt_exp_to_darg_trav(a_term_exp(e, 1), &n->src[1], list, sub_negative, d))
        return FALSE;
    unsigned type = TP_INT;
    if (type_darg(&n->src[0]) != TP_INT)
        type = type_darg(&n->src[0]);
    else if (type_darg(&n->src[1]) != TP_INT)
        type = type_darg(&n->src[1]);
    set_type(&n->src[0], type);
    set_type(&n->src[1], type);
    unsigned value_opc, branch_opc;
    if (!cmp_opcodes(type, &value_opc, &branch_opc))
        return TRUE;
    CattrT q = *n->cattr;
    if (value) {
        q->attr = (q->attr & ~0xFFu) | value_opc;
        q->u.h.idx1 = (uint16_t)get_dopt_jmp_op_from_cmp_op(op);
        set_literal(&n->src[2], 1);
        set_literal(&n->src[3], 0);
        set_local(&n->dst[0], TP_INT, dopt_alloc_local_variable(TP_INT << 4, d));
        set_type(&n->dst[0], type);
        append(list, n);
        if (!dopt_exp_to_darg_enter_hash(e, &n->dst[0], d))
            return FALSE;
        if (!fill_from_dst(result, &n->dst[0], d))
            return FALSE;
        set_type(result, TP_INT);
        return TRUE;
    }
    q->attr = (q->attr & ~0xFFu) | branch_opc;
    n->se->info.se_attr |= DARG_SE_ATTR_CONTROL;
    if (negative) {
        q->u.h.idx1 = (uint16_t)get_dopt_jmp_op_from_cmp_op(op);
        n->attr |= 0x2u;
    } else {
        q->u.h.idx1 = (uint16_t)get_dopt_jmp_op_from_cmp_op(dopt_reverse_cmp_op(op));
        n->attr |= 0x4u;
    }
    append(list, n);
    return TRUE;
}

// Whether the quadruple of `n` ends its block.
bool ends_block(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return false;
    CattrT q = *n->cattr;
    uint32_t opc = Get_OPC(q);
    if (opc == OPC_OTHER) {
        uint32_t sub = Get_OTHERS_OP(q);
        if (sub != 1 && sub != 2)
            return false;
    }
    return (opc <= 211 && (dopt_opc_info(opc) & OPCQ_CONTROL_TRANSFER) != 0) || opc == 213 || opc == 214;
}

} // namespace

bool_t dopt_exp_to_darg_enter_hash(DAGexpT *e, DAGargT *dst, DoptT *d)
{
    HashtblT *t = d->exp_dagn_tbl;
    assert(t != nullptr && t->size > 0);
    uint32_t b = (uint32_t)(uintptr_t)e % t->size;
    for (HashitemT *it = t->items[b]; it != nullptr; it = it->next)
        if (it->entry == e) {
            it->pair = dst;
            return TRUE;
        }
    HashitemT *it = static_cast<HashitemT *>(dopt_alloc_perm(d, sizeof(HashitemT)));
    if (it == nullptr)
        return FALSE;
    it->entry = e;
    it->pair = dst;
    it->next = t->items[b];
    t->items[b] = it;
    return TRUE;
}

bool_t dopt_exp_to_darg_trav(DAGexpT *e, DAGargT *result, DAGnodeT **list, bool_t negative, DoptT *d)
{
    // a value materialised before (a condition is always branched on anew)
    HashtblT *t = d->exp_dagn_tbl;
    for (HashitemT *it = t->items[(uint32_t)(uintptr_t)e % t->size]; result != nullptr && it != nullptr; it = it->next)
        if (it->entry == e) {
            DAGargT *dst = static_cast<DAGargT *>(it->pair);
            result->tag = (uint16_t)((result->tag & ~0xFFu) | (dst->tag & 0xFFu));
            result->info = dst->info;
            return !is_variable_darg(dst) || dopt_connect_dag_link(dst, result, DAGL_TYPE_FLOW, FALSE, d);
        }
    switch (get_type_exp(e)) {
    case EXP_TYPE_CONST:
        return materialize_constant(e, e->info.val, result, list, d);
    case EXP_TYPE_VAR: {
        DAGargT *def = def_exp(e);
        assert(def && "def_exp (exp)");
        assert(result && "result");
        if (def == nullptr || result == nullptr)
            return TRUE;
        unsigned type = type_darg(def);
        if (type == TP_LONG && opc_table_type[TP_LONG].two_word)
            type = TP_INT;
        result->tag = (uint16_t)((result->tag & ~0xFFu) | MC_LOCAL | (type << 4));
        result->info = def->info;
        return dopt_connect_dag_link(def, result, DAGL_TYPE_FLOW, FALSE, d);
    }
    case EXP_TYPE_OPR:
        break;
    default:
        assert(!"FALSE");
        return TRUE;
    }
    unsigned op = op_exp(e);
    switch (op) {
    case EXP_OP_NEG: {
        assert(nterm_exp(e) == 1 && "nterm_exp (exp) == 1");
        assert(result && "result");
        DAGexpT *x = a_term_exp(e, 0);
        if (result == nullptr) // a branch on a negated value: on the value itself
            return dopt_exp_to_darg_trav(x, nullptr, list, negative, d);
        if (get_type_exp(x) == EXP_TYPE_CONST && x->info.val >= 1 && x->info.val <= 65535) {
            set_literal(result, -x->info.val);
            return TRUE;
        }
        DAGnodeT *n;
        if (!new_quad(1, 1, FALSE, OPC_IOP1, OPU_NEG, &n, d) || !dopt_exp_to_darg_trav(x, &n->src[0], list, negative, d))
            return FALSE;
        return deliver(e, n, TP_INT, result, list, d);
    }
    case EXP_OP_ADD:
    case EXP_OP_SUB:
        return materialize_sum(e, result, list, negative, d);
    case EXP_OP_MUL:
    case EXP_OP_DIV:
        assert(nterm_exp(e) > 1);
        return materialize_chain(e, 0, OPC_IOP2, TP_INT, result, list, negative, d);
    case EXP_OP_SHL: {
        DAGnodeT *n;
        if (!new_quad(1, 2, FALSE, OPC_IOP2, OPB_SHL, &n, d) ||
            !dopt_exp_to_darg_trav(a_term_exp(e, 0), &n->src[0], list, negative, d) ||
            !dopt_exp_to_darg_trav(a_term_exp(e, 1), &n->src[1], list, negative, d))
            return FALSE;
        return deliver(e, n, TP_INT, result, list, d);
    }
    case EXP_OP_ARRAYLENGTH: {
        DAGnodeT *n;
        if (!new_quad(1, 1, FALSE, OPC_ARRAYLENGTH, 0, &n, d) ||
            !dopt_exp_to_darg_trav(a_term_exp(e, 0), &n->src[0], list, negative, d))
            return FALSE;
        return deliver(nullptr, n, TP_INT, result, list, d);
    }
    case EXP_OP_LOGNOT:
        return dopt_exp_to_darg_trav(a_term_exp(e, 0), nullptr, list, !negative, d);
    case EXP_OP_LOGAND:
    case EXP_OP_CAND:
        for (unsigned k = 0; k < nterm_exp(e); k++)
            if (!dopt_exp_to_darg_trav(a_term_exp(e, k), nullptr, list, negative, d))
                return FALSE;
        return TRUE;
    default:
        if (op >= EXP_OP_EQ && op <= EXP_OP_BL)
            return materialize_compare(e, result, list, negative, d);
        assert(!"FALSE");
        return TRUE;
    }
}

bool_t dopt_exp_to_darg(DAGexpT *e, DAGargT *result, DAGnodeT **dagn_list, DoptT *d)
{
    *dagn_list = nullptr;
    return dopt_exp_to_darg_trav(e, result, dagn_list, FALSE, d);
}

bool_t dopt_conditional_exp_to_pdgn(DAGexpT *e, PDGnodeT *pdgn_true, PDGnodeT *pdgn_false, PDGnodeT **pdgn_list,
                                    DoptT *d)
{
    (void)pdgn_true; // the last fall-through is the caller's
    assert(pdgn_list && "pdgn_list");
    DAGnodeT *list = nullptr;
    if (!dopt_exp_to_darg(e, nullptr, &list, d))
        return FALSE;
    uint32_t n = 0;
    for (DAGnodeT *k = list; k != nullptr; k = k->next)
        n++;
    *pdgn_list = nullptr;
    PDGnodeT *p;
    if (!dopt_create_pdgn(&p, d) || !dopt_require_dagn_table_pdgn(p, n, d))
        return FALSE;
    PDGnodeT **tail = pdgn_list;
    for (DAGnodeT *k = list, *next; k != nullptr; k = next) {
        next = k->next;
        p->dagn_rpo[p->n_dagn++] = k;
        k->pdgn = p;
        if (!ends_block(k))
            continue;
        uint32_t j = 0;
        for (PDGlinkT *l = pdgn_false->cf_pred; l != nullptr; l = l->next)
            j++;
        if (!dopt_connect_cfg_link(p, pdgn_false, 1, j, FALSE, d))
            return FALSE;
        p->bbattr->ext_attr |= 0x40000u;
        *tail = p;
        tail = &p->next;
        if (next != nullptr) {
            PDGnodeT *q;
            if (!dopt_create_pdgn(&q, d) || !dopt_require_dagn_table_pdgn(q, n, d) ||
                !dopt_connect_cfg_link(p, q, 0, 0, FALSE, d))
                return FALSE;
            p = q;
        }
    }
    return TRUE;
}
