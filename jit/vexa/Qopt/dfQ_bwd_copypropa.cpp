// Backward copy propagation: t = expression followed by x = t, t read no more, becomes
// x = expression followed by t = x, so that dead-store elimination can drop the copy. One backward
// walk; the pending copies live only along straight chains of blocks.
#include <cassert>
#include <cstring>

#include "dfQ_copypropa.h"
#include "jit_bcopt.h"
#include "jit_options.h"

namespace {

using copypropa::two_word;

using copypropa::DEST_LIST;
using copypropa::GLOBAL_INFO;

class Backward {
public:
    Backward(MinfoT *m, GLOBAL_INFO *g) : minfo(m), g(g) {}
    bool run();

private:
    MinfoT *minfo;
    GLOBAL_INFO *g;
    uint32_t *local_use = nullptr;

    void cancel_one(int32_t l);
    void cancel(int32_t l, bool wide);
    void cancel_all();
    bool rewrite(CattrT q);
    void effects(CattrT q, bool *first_source_seen_before);
    void record(BBattrT *bb, int32_t b, int32_t i, CattrT q, bool seen_before);
};

// The pending copy of l and every pending copy into l go.
void Backward::cancel_one(int32_t l)
{
    if (l < 0 || l >= g->all_nlocal)
        return;
    g->copy_tbl[l].tag = 0;
    DEST_LIST **head = &g->src_tbl[l];
    while (*head != nullptr) {
        DEST_LIST *n = *head;
        *head = n->next;
        LOCAL_COPY_TBL &e = g->copy_tbl[n->dest];
        if (e.tag == tag_local && e.data == (uintptr_t)l)
            e.tag = 0;
        n->next = g->free_dest_list;
        g->free_dest_list = n;
    }
}

// A touch of l (and l + 1 for a two-word value); the pair that ends in l goes as well.
void Backward::cancel(int32_t l, bool wide)
{
    cancel_one(l);
    cancel_one(l - 1);
    if (wide)
        cancel_one(l + 1);
}

void Backward::cancel_all()
{
    copypropa::clear_tables(g);
}

// The destination of q has a pending copy x = d: q computes x, the copy becomes d = x.
bool Backward::rewrite(CattrT q)
{
    if (GET_MEMCLASS_DEST(q) != MC_LOCAL)
        return false;
    const int32_t d = GET_DEST(q);
    const LOCAL_COPY_TBL e = g->copy_tbl[d];
    if (e.tag != tag_local)
        return false;
    const uint32_t opc = Get_OPC(q);
    if (IS_QUADRUPLE_XLOCALCOPY(opc)) {
        const data_unit *a = src1_cattr(q);
        const unsigned t = Get_type_dunit(a);
        if ((minfo->method_attrib & MATTR_TRANSFER_POINT) || t == TP_FLOAT || t == TP_DOUBLE || t == TP_FIXEDPOINT ||
            a->unit.d.data_pair.first >= (t == TP_LONG ? 2 : 3))
            return false;
    }
    CattrT k = minfo->bb_table[e.bbidx]->ca_table[e.idx];
    const unsigned type = Get_type_dunit(dest_cattr(q));
    if (type != Get_type_dunit(src1_cattr(k)) || type != Get_type_dunit(dest_cattr(k)))
        return false;
    const uint16_t x = (uint16_t)e.data;
    data_unit *qd = dest_cattr(q);
    qd->unit.tag = (uint16_t)((qd->unit.tag & 0xFF00u) | MC_LOCAL | e.type);
    qd->unit.d.data = x;
    src1_cattr(k)->unit.d.data = x;
    dest_cattr(k)->unit.d.data = (uint16_t)d;
    return true;
}

void Backward::effects(CattrT q, bool *first_source_seen_before)
{
    if (GET_MEMCLASS_DEST(q) == MC_LOCAL) {
        const int32_t d = GET_DEST(q);
        const bool wide = two_word(Get_type_dunit(dest_cattr(q)));
        cancel(d, wide);
        BV_RESET(local_use, d);
        if (wide && d + 1 < g->all_nlocal)
            BV_RESET(local_use, d + 1);
    }
    bool first = true;
    auto read = [&](data_unit *du) {
        if (Get_memclass_dunit(du) != MC_LOCAL)
            return;
        const int32_t s = data_dunit(du);
        const bool wide = two_word(Get_type_dunit(du));
        cancel(s, wide);
        const int32_t probe = wide && s + 1 < g->all_nlocal ? s + 1 : s;
        bool before = BV_IS_SET(local_use, probe) != 0;
        BV_SET(local_use, s);
        if (wide && s + 1 < g->all_nlocal)
            BV_SET(local_use, s + 1);
        if (first)
            *first_source_seen_before = before;
        first = false;
    };
    switch (Get_UD_SHAPE(q)) {
    case UD_SINGLEOPRND: read(src1_cattr(q)); break;
    case UD_DOUBLEOPRND: read(src1_cattr(q)); read(src2_cattr(q)); break;
    case UD_MULTIPLEOPRND:
        for (oprnd_list *l = oplist_cattr(q); l != nullptr; l = l->next)
            read(&l->source);
        break;
    default: break;
    }
}

void Backward::record(BBattrT *, int32_t b, int32_t i, CattrT q, bool seen_before)
{
    if (!Get_UD_SINGLEOPRND(q) || seen_before || !IS_QUADRUPLE_SIMPLE_COPY(Get_OPC(q)))
        return;
    const data_unit *s = src1_cattr(q), *d = dest_cattr(q);
    if (Get_memclass_dunit(s) != MC_LOCAL || Get_memclass_dunit(d) != MC_LOCAL || Get_type_dunit(s) != Get_type_dunit(d))
        return;
    const int32_t t = data_dunit(s), x = data_dunit(d);
    if (t == x || (two_word(Get_type_dunit(s)) && (x == t - 1 || x == t + 1)))
        return;
    LOCAL_COPY_TBL &e = g->copy_tbl[t];
    e.tag = tag_local;
    e.data = (uintptr_t)x;
    e.bbidx = (uint16_t)b;
    e.idx = (uint16_t)i;
    e.type = (uint16_t)(Get_type_dunit(d) << 4);
    e.copy_attr = 0;
    DEST_LIST *n = copypropa::AllocDestList(minfo, g);
    n->dest = t;
    n->next = g->src_tbl[x];
    g->src_tbl[x] = n;
}

bool Backward::run()
{
    const int32_t words = BV_NWORDS(g->all_nlocal);
    uint32_t frame[16];
    local_use = g->all_nlocal <= 512 ? frame
                                     : static_cast<uint32_t *>(jit_wmem_alloc(TRUE, minfo->wsid_local, 4u * (size_t)words));
    BV_CLEAR_ALL(local_use, g->all_nlocal);
    cancel_all();
    DFA_ATTR_TYPE *dfa = g->dfa_attr;
    bool changed = false;
    int32_t prev = -1;
    for (int32_t p = g->ndfs - 1; p >= 0; p--) {
        const int32_t b = g->dfs_list[p];
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        const bool keep = prev >= 0 && bb->n_fwd_entry == 1 && bb->fwd_entry[0] == prev &&
                          minfo->bb_table[prev]->n_bwd_entry == 1;
        if (!keep) {
            cancel_all();
            BV_CLEAR_ALL(local_use, g->all_nlocal);
        }
        prev = b;
        for (int32_t i = (int32_t)bb->n_code - 1; i >= 0; i--) {
            CattrT q = bb->ca_table[i];
            if (Get_REMOVED(q))
                continue;
            if (rewrite(q))
                changed = true;
            bool seen_before = true;
            if (Get_OPC(q) == OPC_JSR || (Is_intry_bbattr(bb) && !Get_ALL_EXCEPTION_FREE(q))) {
                cancel_all();
                effects(q, &seen_before);
                continue;
            }
            effects(q, &seen_before);
            record(bb, b, i, q, seen_before);
        }
        if (Is_transfer_point_bbattr(bb))
            for (int32_t l = 0; l < g->all_nlocal; l++)
                if (!lvar_set_has(dfa->lvar_orig_bytecode, dfa->nlocal_lvar_orig_bytecode, l))
                    cancel_one(l);
    }
    return changed;
}

} // namespace

bool_t Bwd_Copypropa_Init_Dataflow(MinfoT *minfo, GLOBAL_INFO *ginfo)
{
    return Backward(minfo, ginfo).run();
}

int dataflow_Q_bwd_copypropa(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if ((optionsSet.compile && queryOption("NQCOPYPROPA")) || !(minfo->method_attrib & MATTR_QUADRUPLE) ||
        minfo->nlocals == 0)
        return 0;
    GLOBAL_INFO g{};
    jit_dataflow_open_room(dfa_attr);
    g.all_nlocal = minfo->nlocals;
    g.dfa_attr = dfa_attr;
    g.copy_tbl_size = 16 * g.all_nlocal;
    g.src_tbl_size = 4 * g.all_nlocal;
    LOCAL_COPY_TBL copy_frame[64];
    DEST_LIST *src_frame[64];
    if (g.all_nlocal <= 64) {
        g.copy_tbl = copy_frame;
        g.src_tbl = src_frame;
    } else {
        g.copy_tbl = static_cast<LOCAL_COPY_TBL *>(copypropa::dfq_scratch(minfo, dfa_attr, sizeof(LOCAL_COPY_TBL) * (size_t)g.all_nlocal));
        g.src_tbl = static_cast<DEST_LIST **>(copypropa::dfq_scratch(minfo, dfa_attr, sizeof(DEST_LIST *) * (size_t)g.all_nlocal));
    }
    memset(g.copy_tbl, 0, sizeof(LOCAL_COPY_TBL) * (size_t)g.all_nlocal);
    memset(g.src_tbl, 0, sizeof(DEST_LIST *) * (size_t)g.all_nlocal);
    g.ndfs = CreateDFSforDFQuadruple(minfo, dfa_attr, &g.dfs_list);
    if (Bwd_Copypropa_Init_Dataflow(minfo, &g))
        dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
