// Expressions from DAG arguments: the value an argument defines or reads, read backwards through
// copies, integer addition, subtraction, negation, multiplication and left shift by constants,
// scaled address arithmetic and array lengths. Everything else, and values of loops the reader
// must not look into, is a variable of its defining argument.
#include <cassert>

#include "dopt_expr.h"

static_assert(OPC_NEWARRAY == 80 && OPC_ANEWARRAY == 81 && OPC_ARRAYLENGTH == 83, "opcode numbering");

namespace {

const unsigned OPC_WIDE_CONST = 134u; // also the int copy
const unsigned OPC_OBJ_COPY = 167u;
const unsigned XOP_SCALED_INDEX = 19u;

CattrT cattr_of(const DAGnodeT *n) { return n->cattr != nullptr ? *n->cattr : nullptr; }

// Pushes `e`, or its interned negation when `negative`.
bool_t push_signed(DAGexpT *e, bool_t negative, unsigned tbl_type, DoptT *d)
{
    return dopt_push_term(e, d) && (!negative || dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d));
}

// Pushes the terms of a sum (or the expression itself), each signed.
bool_t push_terms_signed(DAGexpT *e, bool_t negative, unsigned tbl_type, DoptT *d)
{
    if (is_opr_exp(e) && op_exp(e) == EXP_OP_ADD) {
        for (unsigned k = 0; k < nterm_exp(e); k++)
            if (!push_signed(a_term_exp(e, k), negative, tbl_type, d))
                return FALSE;
        return TRUE;
    }
    return push_signed(e, negative, tbl_type, d);
}

// The value nobody looks into: the variable of `darg` (a definition, or a use that stands for
// itself).
bool_t push_opaque(DAGargT *darg, bool_t negative, unsigned tbl_type, DoptT *d)
{
    if (!dopt_intern_variable(darg, tbl_type, d))
        return FALSE;
    return !negative || dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d);
}

// The definition of a variable use: the argument at the other end of its one flow link, or
// null. A loop-carried (backward) link gives the definition with *carried set.
DAGargT *reaching_def(DAGargT *use, bool *carried)
{
    DAGargT *def = nullptr;
    unsigned n = 0;
    for (DAGlinkT *l = use->pred; l != nullptr; l = l->next)
        if (l->type == DAGL_TYPE_FLOW) {
            def = l->to;
            *carried = (l->attr & DAGL_ATTR_BACKWARD) != 0;
            n++;
        }
    return n == 1 && get_kind_darg(def) == DARG_KIND_DST ? def : nullptr;
}

// The value of a literal source, as a constant expression.
bool_t push_literal(DAGargT *src, bool_t negative, unsigned tbl_type, DoptT *d)
{
    unsigned mc = memclass_darg(src);
    uint32_t mag;
    if (mc == MC_POS_LITERAL || mc == MC_NEG_LITERAL) {
        mag = (uint32_t)src->info.val;
        if (mc == MC_NEG_LITERAL)
            negative = !negative;
    } else {
        assert(mc == MC_IdxLITERAL || mc == MC_IdxLITERAL_NEW);
        CattrT q = cattr_of(src->dagn);
        int32_t v = q != nullptr ? (int32_t)q->q.quadruple.imm.imm32 : 0;
        mag = (uint32_t)v;
        if (v < 0) {
            mag = 0u - mag;
            negative = !negative;
        }
    }
    if ((int32_t)mag < 0 && mag != 0x80000000u) { // not a magnitude: take the value as it is
        mag = 0u - mag;
        negative = !negative;
    }
    if (!dopt_intern_constant((int32_t)mag, tbl_type, d))
        return FALSE;
    return !negative || dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d);
}

// Pushes `e` in the form of the mode: its terms in sum mode, itself as one factor in product
// mode; signed.
bool_t push_in_mode(DAGexpT *e, bool_t negative, trav_t mode, unsigned tbl_type, DoptT *d)
{
    return mode == trav_add ? push_terms_signed(e, negative, tbl_type, d) : push_signed(e, negative, tbl_type, d);
}

bool_t walk_quad(DAGargT *darg, bool_t negative, trav_t mode, unsigned tbl_type, DoptT *d)
{
    DAGnodeT *n = darg->dagn;
    CattrT q = cattr_of(n);
    assert(q != nullptr && "cattr_dagn (dagn)");
    if (q == nullptr)
        return push_opaque(darg, negative, tbl_type, d);
    unsigned opc = Get_OPC(q), xop = q->u.h.idx1;
    auto has_src = [n](unsigned k) { return k < n->n_src; };
    switch (opc) {
    case OPC_ILOAD: case OPC_ICONST: case OPC_ISTORE: case OPC_WIDE_CONST: case OPC_OBJ_COPY:
        if (!has_src(0))
            break;
        return dopt_darg_to_exp_trav(&n->src[0], negative, mode, tbl_type, d);
    case OPC_IOP1:
        if (xop != OPU_NEG || !has_src(0))
            break;
        return dopt_darg_to_exp_trav(&n->src[0], !negative, mode, tbl_type, d);
    case OPC_EADDR_STRIDE:
    case OPC_IOP2: {
        if (!has_src(1) || n->n_dst == 0)
            break;
        if (opc == OPC_EADDR_STRIDE && xop == XOP_SCALED_INDEX) {
            DAGexpT *i, *b, *scale, *t;
            if (!dopt_darg_to_exp(&n->src[0], &i, tbl_type, d) || !dopt_darg_to_exp(&n->src[1], &b, tbl_type, d) ||
                !dopt_integer_exp(1u << (q->ext_attr2 & 31u), &scale, tbl_type, d) ||
                !dopt_multiply_exp(i, scale, &t, tbl_type, d) || !dopt_add_exp(b, t, &t, tbl_type, d))
                return FALSE;
            return push_in_mode(t, negative, mode, tbl_type, d);
        }
        if (xop == OPB_ADD || (opc == OPC_IOP2 && xop == OPB_SUB)) {
            if (mode == trav_mul) {
                DAGexpT *v;
                return dopt_darg_to_exp(&n->dst[0], &v, tbl_type, d) && push_signed(v, negative, tbl_type, d);
            }
            return dopt_darg_to_exp_trav(&n->src[0], negative, mode, tbl_type, d) &&
                   dopt_darg_to_exp_trav(&n->src[1], xop == OPB_SUB ? !negative : negative, mode, tbl_type, d);
        }
        if (opc != OPC_IOP2)
            break;
        if (xop == OPB_SHL) {
            DAGexpT *c;
            if (!dopt_darg_to_exp(&n->src[1], &c, tbl_type, d))
                return FALSE;
            if (!is_constant_exp(c))
                break;
            if (mode == trav_add) {
                DAGexpT *m;
                return dopt_darg_to_mul_exp(&n->dst[0], &m, tbl_type, d) && push_signed(m, negative, tbl_type, d);
            }
            DAGexpT *pow;
            uint32_t v = (uint32_t)get_constant_exp_value(c, d);
            return dopt_darg_to_exp_trav(&n->src[0], negative, mode, tbl_type, d) &&
                   dopt_integer_exp(1u << (v & 31u), &pow, tbl_type, d) && dopt_push_term(pow, d);
        }
        if (xop == OPB_MUL) {
            if (mode == trav_mul) // the sign goes on exactly one factor
                return dopt_darg_to_exp_trav(&n->src[0], negative, mode, tbl_type, d) &&
                       dopt_darg_to_exp_trav(&n->src[1], FALSE, mode, tbl_type, d);
            DAGexpT *a, *b;
            if (!dopt_darg_to_exp(&n->src[0], &a, tbl_type, d) || !dopt_darg_to_exp(&n->src[1], &b, tbl_type, d))
                return FALSE;
            if (!is_constant_exp(a) && !is_constant_exp(b))
                break;
            DAGexpT *m;
            return dopt_darg_to_mul_exp(&n->dst[0], &m, tbl_type, d) && push_terms_signed(m, negative, tbl_type, d);
        }
        break;
    }
    case OPC_ARRAYLENGTH: {
        if (!has_src(0))
            break;
        DAGexpT *o, *len;
        if (!dopt_darg_to_exp(&n->src[0], &o, tbl_type, d))
            return FALSE;
        DAGnodeT *alloc = is_newarray_var_exp(o) ? def_exp(o)->dagn : nullptr;
        assert(alloc == nullptr || alloc->n_src == 1);
        if (alloc != nullptr && alloc->n_src == 1) {
            if (!dopt_darg_to_exp(&alloc->src[0], &len, tbl_type, d))
                return FALSE;
        } else {
            if (!dopt_push_term(o, d) || !dopt_intern_operation(EXP_OP_ARRAYLENGTH, 1, tbl_type, d))
                return FALSE;
            len = dopt_pop_term(d);
        }
        return push_signed(len, negative, tbl_type, d);
    }
    default:
        break;
    }
    return push_opaque(darg, negative, tbl_type, d);
}

// Walks `darg` and reduces what it pushed to one expression by `op`.
bool_t darg_to_exp_by(DAGargT *darg, trav_t mode, unsigned op, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    uint32_t top_orig = term_stack_top_dopt(d);
    if (!dopt_darg_to_exp_trav(darg, FALSE, mode, tbl_type, d))
        return FALSE;
    uint32_t n = term_stack_top_dopt(d) - top_orig;
    assert(n >= 1);
    if (n >= 2 && !dopt_intern_operation(op, n, tbl_type, d))
        return FALSE;
    *result = dopt_pop_term(d);
    assert(term_stack_top_dopt(d) == top_orig);
    return TRUE;
}

} // namespace

bool_t is_newarray_var_exp(const DAGexpT *e)
{
    if (get_type_exp(e) != EXP_TYPE_VAR || def_exp(e) == nullptr)
        return FALSE;
    const DAGnodeT *n = def_exp(e)->dagn;
    if (n == nullptr || n->type != DAGN_TYPE_QUAD)
        return FALSE;
    CattrT q = cattr_of(n);
    return q != nullptr && (Get_OPC(q) == OPC_NEWARRAY || Get_OPC(q) == OPC_ANEWARRAY);
}

bool_t dopt_darg_to_exp_trav(DAGargT *darg, bool_t negative, trav_t mode, unsigned tbl_type, DoptT *d)
{
    unsigned kind = get_kind_darg(darg);
    assert(kind == DARG_KIND_DST || kind == DARG_KIND_SRC);
    bool expand = true;
    if (kind == DARG_KIND_SRC) {
        if (!is_variable_darg(darg))
            return push_literal(darg, negative, tbl_type, d);
        bool carried = false;
        DAGargT *def = reaching_def(darg, &carried);
        assert(def != nullptr && "is_single_predecessor_darg (use)");
        // A loop-carried input of a merge is the value on the back edge: its definition read at
        // the end of the trip that just ended (i + 1 for a counter i), which is what the facts
        // along that edge speak about. Any other use reading the previous trip's value, or a use
        // without one definition, stands for itself.
        bool merge_input = darg->dagn != nullptr && darg->dagn->type == DAGN_TYPE_MERGE;
        if (def == nullptr || (carried && !merge_input))
            return push_opaque(darg, negative, tbl_type, d);
        PDGitvlT *u = darg->dagn != nullptr && darg->dagn->pdgn != nullptr ? darg->dagn->pdgn->itvl : nullptr;
        PDGitvlT *dv = def->dagn != nullptr && def->dagn->pdgn != nullptr ? def->dagn->pdgn->itvl : nullptr;
        if (u != nullptr && dv != nullptr && dv != u && u->level >= dv->level)
            expand = false;
        darg = def;
    } else if (kind != DARG_KIND_DST) {
        return push_opaque(darg, negative, tbl_type, d);
    }
    if (!expand || darg->dagn == nullptr || darg->dagn->type != DAGN_TYPE_QUAD)
        return push_opaque(darg, negative, tbl_type, d);
    return walk_quad(darg, negative, mode, tbl_type, d);
}

bool_t dopt_darg_to_exp(DAGargT *darg, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    return darg_to_exp_by(darg, trav_add, EXP_OP_ADD, result, tbl_type, d);
}

bool_t dopt_darg_to_mul_exp(DAGargT *darg, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    return darg_to_exp_by(darg, trav_mul, EXP_OP_MUL, result, tbl_type, d);
}
