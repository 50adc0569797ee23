// Nested do-loop reform: a loop whose header takes several back edges from latches that lie one
// inside the other becomes a nest of loops with one back edge each. The first latch keeps the
// header; every further latch gets an empty pad node as the header of the next enclosing loop,
// and the loop's entry now comes in at the outermost pad. Only control-flow links change; the
// driver rebuilds the analyses and the DAG afterwards.
#include <cassert>

#include "dopt.h"

namespace {

uint32_t count_links(const PDGlinkT *l)
{
    uint32_t n = 0;
    for (; l != nullptr; l = l->next)
        n++;
    return n;
}

PDGlinkT *single_backward_succ(const PDGnodeT *n)
{
    PDGlinkT *found = nullptr;
    uint32_t k = 0;
    for (PDGlinkT *l = n->cf_succ; l != nullptr; l = l->next)
        if (l->attr & PDGL_ATTR_BACKWARD) {
            found = l;
            k++;
        }
    return k == 1 ? found : nullptr;
}

bool qualifies(const PDGitvlT *I, const DoptT *d)
{
    if ((I->attr & ITVL_ATTR_IRREDUCIBLE) || I->opt == 0 || I->n_lat_pdgn < 2 || I->header == nullptr)
        return false;
    uint32_t n_pred = count_links(I->header->cf_pred);
    for (uint32_t k = 0; k < I->n_lat_pdgn; k++) {
        const PDGnodeT *L = I->lat_pdgn[k];
        if (k > 0) {
            const PDGnodeT *prev = I->lat_pdgn[k - 1];
            if (d->dom_tbl == nullptr || d->dom_tbl[L->id] == nullptr || !DOPT_BV_TEST(d->dom_tbl[L->id], prev->id))
                return false;
        }
        PDGlinkT *b = single_backward_succ(L);
        if (b == nullptr || b->to != I->header)
            return false;
    }
    return n_pred == I->n_lat_pdgn + 1;
}

bool_t rewrite(PDGitvlT *I, DoptT *d)
{
    PDGnodeT *H = I->header;
    PDGlinkT *entry_pred = nullptr;
    for (PDGlinkT *l = H->cf_pred; l != nullptr; l = l->next)
        if (!(l->attr & PDGL_ATTR_BACKWARD)) {
            entry_pred = l;
            break;
        }
    assert(entry_pred != nullptr);
    PDGnodeT *E = entry_pred->to;
    // the record of the entry link in E's successor list
    PDGlinkT *entry = nullptr;
    for (PDGlinkT *l = E->cf_succ; l != nullptr; l = l->next)
        if (l->id == entry_pred->id) {
            entry = l;
            break;
        }
    assert(entry != nullptr);
    uint32_t entry_succ_idx = entry->succ_idx;
    dopt_disconnect_cfg_link(entry, d);
    PDGnodeT *prev = H;
    for (uint32_t k = 1; k < I->n_lat_pdgn; k++) {
        PDGnodeT *L = I->lat_pdgn[k];
        PDGlinkT *b = single_backward_succ(L);
        assert(b != nullptr && b->to == H);
        uint32_t succ_idx = b->succ_idx;
        dopt_disconnect_cfg_link(b, d);
        PDGnodeT *P = nullptr;
        if (!dopt_create_pdgn(&P, d))
            return FALSE;
        dopt_inherit_region_attribute_pdgn(H, P, d);
        if (!dopt_connect_cfg_link(L, P, succ_idx, 0, TRUE, d) || !dopt_connect_cfg_link(P, prev, 0, 1, FALSE, d))
            return FALSE;
        prev = P;
    }
    if (!dopt_connect_cfg_link(E, prev, entry_succ_idx, 1, FALSE, d))
        return FALSE;
    d->attr |= DOPT_ATTR_REGENERATE;
    return TRUE;
}

} // namespace

bool_t dopt_reform_nested_do_loop(DoptT *d)
{
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (qualifies(I, d))
            I->attr |= ITVL_ATTR_REFORM;
    }
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if ((I->attr & ITVL_ATTR_REFORM) && !rewrite(I, d))
            return FALSE;
    }
    return TRUE;
}
