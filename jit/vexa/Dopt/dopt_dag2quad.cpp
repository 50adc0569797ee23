// From the graph back to quadruples: the blocks renumbered in the graph's reverse post-order,
// their successor arrays and code tables rebuilt from the links and node orders, the operands
// written from the DAG arguments, branch, patch and subroutine targets renumbered, the catch
// table's handler blocks and the method's block table replaced.
#include <cassert>
#include <cstring>

#include "dopt.h"
#include "jit_cha.h"

namespace {

uint32_t count_list(const PDGlinkT *l)
{
    uint32_t k = 0;
    for (; l != nullptr; l = l->next)
        k++;
    return k;
}

bool is_quad_node(const DAGnodeT *n) { return n->type == DAGN_TYPE_QUAD && n->cattr != nullptr; }

// How many argument positions the operand written from argument `a` takes.
uint32_t step_of(const DAGargT *a)
{
    unsigned mc = memclass_darg(a);
    // only locals and outgoing arguments were made two arguments for a long
    if ((mc == MC_LOCAL || mc == MC_ARGUMENT) && type_darg(a) == TP_LONG && opc_table_type[TP_LONG].two_word != 0)
        return 2;
    return 1;
}

CattrT new_filler(DoptT *d)
{
    CattrT q = static_cast<CattrT>(dopt_alloc_code(d, sizeof(codeattribute)));
    if (q == nullptr)
        return nullptr;
    memset(q, 0, sizeof(codeattribute));
    q->attr = OPC_OTHER | ((uint32_t)OTHERS_OP_NOP << 16);
    QUAD(q).tag_opc = TAG_OPC_EXCEPTION_FREE;
    return q;
}

} // namespace

bool_t dopt_alloc_new_bbidx(DoptT *d)
{
    MinfoT *m = d->minfo;
    if (d->n_pdgn == 0 || d->n_cfgn == 0 || m->n_bb == 0)
        return TRUE;
    d->new_bbidx_pdgn = static_cast<uint32_t *>(dopt_alloc_perm(d, (size_t)d->n_pdgn * 4u));
    d->new_bbidx_bb = static_cast<uint32_t *>(dopt_alloc_perm(d, (size_t)m->n_bb * 4u));
    if (d->new_bbidx_pdgn == nullptr || d->new_bbidx_bb == nullptr)
        return FALSE;
    d->new_bbidx_bb[0] = 0;
    uint32_t counter = 1;
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        if (d->cfgn_rpo[i]->bbattr != nullptr)
            d->new_bbidx_pdgn[d->cfgn_rpo[i]->id] = counter++;
    d->new_bbidx_bb[m->n_bb - 1] = counter;
    d->new_nbb = counter + 1;
    return TRUE;
}

bool_t dopt_generate_bbattr(DoptT *d)
{
    MinfoT *m = d->minfo;
    if (d->n_cfgn == 0)
        return TRUE;
    m->n_jmp_table = 0;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        BBattrT *b = n->bbattr;
        if (b == nullptr)
            continue;
        uint32_t k = count_list(n->cf_succ);
        if (k > 0) {
            BBidxT *succ = static_cast<BBidxT *>(dopt_alloc_code(d, (size_t)k * sizeof(BBidxT)));
            if (succ == nullptr)
                return FALSE;
            for (PDGlinkT *l = n->cf_succ; l != nullptr; l = l->next) {
                assert(l->succ_idx < k);
                if (l->succ_idx >= k)
                    continue;
                if (l->type == PDGL_TYPE_INTERNAL) {
                    succ[l->succ_idx] = (BBidxT)d->new_bbidx_pdgn[l->to->id];
                } else {
                    assert(l->type == PDGL_TYPE_EXTERNAL);
                    succ[l->succ_idx] =
                        l->bbattr != nullptr && l->bbattr->bb_id >= 0 && l->bbattr->bb_id < m->n_bb
                            ? (BBidxT)d->new_bbidx_bb[l->bbattr->bb_id]
                            : 0;
                }
            }
            b->fwd_entry = succ;
        } else {
            b->fwd_entry = nullptr;
        }
        b->n_fwd_entry = (int32_t)k;
        b->n_bwd_entry = (int32_t)(count_list(n->cf_pred) + count_list(n->subr_pred));
        bool has_switch = false, may_raise = false;
        for (uint32_t c = 0; c < n->n_dagn; c++) {
            DAGnodeT *dn = n->dagn_rpo[c];
            if (!is_quad_node(dn))
                continue;
            if (Get_OPC(*dn->cattr) == OPC_SWITCH)
                has_switch = true;
            if (dn->se != nullptr && (dn->se->info.se_attr & DARG_SE_ATTR_EXCP))
                may_raise = true;
        }
        if (has_switch) {
            for (PDGlinkT *l = n->cf_succ; l != nullptr; l = l->next) {
                BBattrT *t = l->to->bbattr;
                assert(t != nullptr);
                if (t == nullptr)
                    continue;
                t->attr &= ~BBATTR_SWITCH_TARGET;
                bool only = true;
                for (PDGlinkT *p = l->to->cf_pred; p != nullptr; p = p->next)
                    if (p->to != n)
                        only = false;
                if (only)
                    t->attr |= BBATTR_SWITCH_TARGET;
            }
            m->n_jmp_table += b->n_fwd_entry;
        }
        if (Is_intry_bbattr(b) && !may_raise) {
            b->try_region_no = -1;
            b->attr &= ~BBATTR_IN_TRY;
        }
    }
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        BBattrT *b = n->bbattr;
        if (b == nullptr)
            continue;
        uint32_t l = 0;
        for (uint32_t c = 0; c < n->n_dagn; c++)
            if (is_quad_node(n->dagn_rpo[c]))
                l++;
        uint32_t size = l > 0 ? l : 1;
        // one pointer slot more than records, as the block tables are made elsewhere
        CattrT *table = static_cast<CattrT *>(dopt_alloc_code(d, (size_t)(size + 1) * sizeof(CattrT)));
        if (table == nullptr)
            return FALSE;
        if (l > 0) {
            uint32_t k = 0;
            for (uint32_t c = 0; c < n->n_dagn; c++)
                if (is_quad_node(n->dagn_rpo[c]))
                    table[k++] = *n->dagn_rpo[c]->cattr;
        } else {
            if ((table[0] = new_filler(d)) == nullptr)
                return FALSE;
        }
        // the nodes now reach their quadruples through the new table
        uint32_t k = 0;
        for (uint32_t c = 0; c < n->n_dagn && l > 0; c++)
            if (is_quad_node(n->dagn_rpo[c]))
                n->dagn_rpo[c]->cattr = &table[k++];
        b->ca_table = table;
        b->ca_table_size = size;
        b->n_code = size;
    }
    return TRUE;
}

void dopt_generate_quadruple(data_unit *du, const DAGargT *a, DoptT *)
{
    du->unit.tag = a->tag;
    if (memclass_darg(a) == MC_ARGUMENT) {
        du->unit.d.data_pair.first = (uint8_t)a->info.aidx.sidx;
        du->unit.d.data_pair.second = (uint8_t)a->info.aidx.uidx;
    } else {
        du->unit.d.data = (uint16_t)a->info.idx;
    }
}

bool_t dopt_generate_cattr(DoptT *d)
{
    if (d->n_cfgn == 0)
        return TRUE;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        BBattrT *b = n->bbattr;
        if (b == nullptr)
            continue;
        for (uint32_t c = 0; c < n->n_dagn; c++) {
            DAGnodeT *dn = n->dagn_rpo[c];
            if (!is_quad_node(dn))
                continue;
            CattrT q = *dn->cattr;
            assert(q != nullptr && "cattr");
            Quadruple &Q = QUAD(q);
            uint32_t opc = Get_OPC(q);
            if (dn->n_dst > 0) {
                for (uint32_t k = 0; k < dn->n_dst; k++) {
                    const DAGargT *a = &dn->dst[k];
                    if (type_darg(a) == TP_LONG && (a->attr & DARG_ATTR_AUX) && is_variable_darg(a))
                        continue;
                    dopt_generate_quadruple(&Q.destination, a, d);
                }
            } else {
                Q.destination.unit.tag &= (uint16_t)~0xFFu;
            }
            // the operands as they were, so that what the arguments do not carry stays
            uint32_t form = Q.tag_opc & TAG_OPC_SHAPE;
            oprnd_list *old_list = form == UD_MULTIPLEOPRND ? Q.source.op_list : nullptr;
            data_unit old2[2] = {Q.source.s.first, Q.source.s.second};
            uint32_t n_old2 = form == UD_MULTIPLEOPRND ? 0 : form;
            uint32_t m = 0;
            for (uint32_t k = 0; k < dn->n_src; k += step_of(&dn->src[k]))
                m++;
            auto fill = [&](data_unit *du, uint32_t pos, uint32_t arg) {
                oprnd_list *o = old_list;
                for (uint32_t k = 0; o != nullptr && k < pos; k++)
                    o = o->next;
                if (o != nullptr)
                    *du = o->source;
                else if (pos < n_old2)
                    *du = old2[pos];
                else
                    memset(du, 0, sizeof(*du));
                dopt_generate_quadruple(du, &dn->src[arg], d);
            };
            bool invoke = (dopt_opc_info(opc) & OPCQ_INVOKE) != 0;
            Q.tag_opc &= (uint16_t)~TAG_OPC_SHAPE;
            if (m == 0) {
                Q.source.s.first.unit.tag &= (uint16_t)~0xFu;
                Q.source.s.second.unit.tag &= (uint16_t)~0xFu;
            } else if (m == 1 && !invoke) {
                fill(&Q.source.s.first, 0, 0);
                Q.source.s.second.unit.tag &= (uint16_t)~0xFu;
                Q.tag_opc |= UD_SINGLEOPRND;
            } else if (m == 2 && !invoke && opc != 160) {
                uint32_t second = step_of(&dn->src[0]);
                fill(&Q.source.s.first, 0, 0);
                fill(&Q.source.s.second, 1, second);
                Q.tag_opc |= UD_DOUBLEOPRND;
            } else {
                oprnd_list *chain = static_cast<oprnd_list *>(dopt_alloc_code(d, (size_t)m * sizeof(oprnd_list)));
                if (chain == nullptr)
                    return FALSE;
                uint32_t arg = 0;
                for (uint32_t k = 0; k < m; k++) {
                    fill(&chain[k].source, k, arg);
                    arg += step_of(&dn->src[arg]);
                    chain[k].next = k + 1 < m ? &chain[k + 1] : nullptr;
                }
                Q.source.op_list = chain;
                Q.tag_opc |= UD_MULTIPLEOPRND;
            }
            switch (opc) {
            case OPC_ICMP1: case OPC_ICMP2: case OPC_ACMP1: case OPC_ACMP2:
            case 146: case 147: case 148: case 164: case 165: case 166: case 206:
                assert(b->n_fwd_entry == 2);
                if (b->n_fwd_entry == 2)
                    q->e.ext_attr = (uintptr_t)b->fwd_entry[1];
                break;
            case OPC_GOTO:
                assert(b->n_fwd_entry == 1);
                q->u.index = 0;
                if (b->n_fwd_entry >= 1)
                    q->e.ext_attr = (uintptr_t)b->fwd_entry[0];
                break;
            case OPC_JSR:
                assert(b->n_fwd_entry == 1 && n->subr_succ != nullptr);
                if (n->subr_succ != nullptr)
                    q->e.ext_attr = (uintptr_t)d->new_bbidx_pdgn[n->subr_succ->to->id];
                break;
            case OPC_CHA_PATCH:
                assert(b->n_fwd_entry == 2);
                if (b->n_fwd_entry == 2) {
                    if (Get_CHAPATCH_OP(q) == CHAPATCH_OP_FALL_PATH)
                        q->u.h.idx2 = (uint16_t)b->fwd_entry[1];
                    else if (Get_CHAPATCH_OP(q) == CHAPATCH_OP_JUMP_PATH)
                        q->u.h.idx2 = (uint16_t)b->fwd_entry[0];
                }
                break;
            default:
                break;
            }
        }
    }
    return TRUE;
}

bool_t dopt_generate_info(DoptT *d)
{
    MinfoT *m = d->minfo;
    if (d->n_cfgn == 0 || d->new_nbb == 0)
        return TRUE;
    BBattrT **old = m->bb_table;
    BBattrT *entry = old[0], *term = old[m->n_bb - 1];
    BBattrT **table = static_cast<BBattrT **>(dopt_alloc_code(d, (size_t)d->new_nbb * sizeof(BBattrT *)));
    if (table == nullptr)
        return FALSE;
    table[0] = entry;
    int32_t n_code = 0;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        BBattrT *b = n->bbattr;
        if (b == nullptr)
            continue;
        assert(n->id < d->n_pdgn);
        table[d->new_bbidx_pdgn[n->id]] = b;
        b->attr &= 0x3fbf7000u;
        b->attr &= ~0x40000u;
        n_code += (int32_t)b->n_code;
    }
    table[d->new_nbb - 1] = term;
    for (uint32_t i = 0; i < d->new_nbb; i++)
        table[i]->bb_id = (BBidxT)i;

    PDGnodeT *top = d->top_pdgn;
    uint32_t k = count_list(top->cf_succ);
    assert(k > 0);
    BBidxT *succ = static_cast<BBidxT *>(dopt_alloc_code(d, (size_t)(k > 0 ? k : 1) * sizeof(BBidxT)));
    if (succ == nullptr)
        return FALSE;
    for (PDGlinkT *l = top->cf_succ; l != nullptr; l = l->next) {
        if (l->succ_idx >= k || l->to->bbattr == nullptr)
            continue;
        BBidxT idx = (BBidxT)d->new_bbidx_pdgn[l->to->id];
        succ[l->succ_idx] = (l->to->bbattr->attr & BBATTR_JSR_ENTRY_POINT) ? (BBidxT)-idx : idx;
    }
    entry->fwd_entry = succ;
    entry->n_fwd_entry = (int32_t)k;
    entry->n_bwd_entry = 0;

    uint32_t j = count_list(d->bottom_pdgn->cf_pred);
    if (j > 0) {
        BBidxT *preds = static_cast<BBidxT *>(dopt_alloc_code(d, (size_t)j * sizeof(BBidxT)));
        if (preds == nullptr)
            return FALSE;
        uint32_t p = 0;
        for (PDGlinkT *l = d->bottom_pdgn->cf_pred; l != nullptr; l = l->next)
            preds[p++] = (BBidxT)d->new_bbidx_pdgn[l->to->id];
        term->fwd_entry = preds;
    } else {
        term->fwd_entry = nullptr;
    }
    term->n_bwd_entry = (int32_t)j;
    m->terminal_pred_size = (int32_t)j;
    term->n_fwd_entry = 0;

    m->n_loops = 0;
    m->loop_table_size = 0;
    m->loop_table = nullptr;
    for (PDGlinkT *l = top->cf_succ; l != nullptr; l = l->next) {
        BBattrT *t = l->to->bbattr;
        if (t == nullptr)
            continue;
        for (EHinfoT *e = l->to->ehinfo; e != nullptr; e = e->next)
            e->cfjit->handler_pc = (uint16_t)t->bb_id;
        if ((t->attr & BBATTR_JSR_ENTRY_POINT) && l->to->jsrinfo != nullptr) {
            l->to->jsrinfo->n_dfs_list = 0;
            l->to->jsrinfo->dfs_list = nullptr;
        }
    }
    m->bb_table = table;
    m->n_bb = m->bb_table_size = (int32_t)d->new_nbb;
    m->n_code = n_code;
    m->dfs_list = static_cast<BBidxT *>(dopt_alloc_code(d, (size_t)d->new_nbb * sizeof(BBidxT)));
    if (m->dfs_list == nullptr)
        return FALSE;
    m->n_dfs_list = 0;
    d->attr |= DOPT_ATTR_REWRITTEN;
    return TRUE;
}

bool_t dopt_dag_to_quad(DoptT *d)
{
    return dopt_alloc_new_bbidx(d) && dopt_generate_bbattr(d) && dopt_generate_cattr(d) && dopt_generate_info(d)
               ? TRUE
               : FALSE;
}
