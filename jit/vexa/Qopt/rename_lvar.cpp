// Renaming of the compiler's temporaries that carry objects in some places and other values in
// others: where such a local is also the object source of a copy, its object uses move to a new
// local, so that later analyses see one kind of value per local.
#include <cassert>
#include <cstring>

#include "dfQ_copypropa.h"
#include "jit_bcopt.h"
#include "jit_options.h"

namespace {

using copypropa::two_word;

constexpr int32_t MAX_RENAMED_LOCALS = 28;

struct CATTR_LIST {
    CattrT cattr;
    CATTR_LIST *next;
};

template <typename F>
void for_each_operand(CattrT ca, F f)
{
    f(dest_cattr(ca));
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND: f(src1_cattr(ca)); break;
    case UD_DOUBLEOPRND: f(src1_cattr(ca)); f(src2_cattr(ca)); break;
    case UD_MULTIPLEOPRND:
        for (oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
            f(&l->source);
        break;
    default: break;
    }
}

} // namespace

int rename_local_variables(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (minfo->nlocals >= MAX_RENAMED_LOCALS || (optionsSet.compile && (queryOption("NQCOPYPROPA") || queryOption("NRENAMING"))))
        return 0;
    const int32_t n = minfo->nlocals;
    const int32_t first = minfo->mb != nullptr ? minfo->mb->nlocals : 0;
    jit_dataflow_open_room(dfa_attr);
    const int32_t words = BV_NWORDS(n);
    auto *sets = static_cast<uint32_t *>(copypropa::dfq_scratch(minfo, dfa_attr, 16u * (size_t)words));
    memset(sets, 0, 16u * (size_t)words);
    uint32_t *obj_bv = sets, *other_bv = sets + words, *copy_bv = sets + 2 * words, *and_bv = sets + 3 * words;
    auto *obj_table = static_cast<CATTR_LIST **>(copypropa::dfq_scratch(minfo, dfa_attr, sizeof(CATTR_LIST *) * (size_t)n));
    memset(obj_table, 0, sizeof(CATTR_LIST *) * (size_t)n);
    for (int32_t b = minfo->n_bb - 2; b >= 1; b--) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        for (int32_t i = (int32_t)bb->n_code - 1; i >= 0; i--) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca))
                continue;
            for_each_operand(ca, [&](data_unit *du) {
                if (Get_memclass_dunit(du) != MC_LOCAL || data_dunit(du) < first || data_dunit(du) >= n)
                    return;
                const int32_t l = data_dunit(du);
                const unsigned t = Get_type_dunit(du);
                if (t == TP_OBJECT) {
                    BV_SET(obj_bv, l);
                    if (obj_table[l] == nullptr || obj_table[l]->cattr != ca) {
                        auto *node = static_cast<CATTR_LIST *>(copypropa::dfq_scratch(minfo, dfa_attr, sizeof(CATTR_LIST)));
                        node->cattr = ca;
                        node->next = obj_table[l];
                        obj_table[l] = node;
                    }
                } else {
                    BV_SET(other_bv, l);
                    if (two_word(t) && l + 1 < n)
                        BV_SET(other_bv, l + 1);
                }
            });
            const data_unit *s1 = src1_cattr(ca);
            if (IS_QUADRUPLE_SIMPLE_COPY(Get_OPC(ca)) && Get_UD_SINGLEOPRND(ca) && Get_memclass_dunit(s1) == MC_LOCAL &&
                Get_type_dunit(s1) == TP_OBJECT && data_dunit(s1) < n)
                BV_SET(copy_bv, data_dunit(s1));
        }
    }
    bool any = false;
    for (int32_t k = 0; k < words; k++) {
        and_bv[k] = obj_bv[k] & other_bv[k] & copy_bv[k];
        any = any || and_bv[k] != 0;
    }
    int32_t created = 0;
    for (int32_t l = first; any && l < n && n + created < MAX_RENAMED_LOCALS; l++) {
        if (!BV_IS_SET(and_bv, l))
            continue;
        const uint16_t fresh = (uint16_t)(n + created++);
        assert(obj_table[l] != nullptr);
        for (CATTR_LIST *c = obj_table[l]; c != nullptr; c = c->next) {
            assert(!Get_REMOVED(c->cattr));
            for_each_operand(c->cattr, [&](data_unit *du) {
                if (Get_memclass_dunit(du) == MC_LOCAL && Get_type_dunit(du) == TP_OBJECT && data_dunit(du) == l)
                    du->unit.d.data = fresh;
            });
        }
    }
    if (created > 0) {
        minfo->nlocals = jit_local_count(minfo, (uint32_t)(n + created), "renamed object locals");
        dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
    }
    jit_dataflow_close_room(dfa_attr);
    return created;
}
