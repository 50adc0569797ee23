// What copy propagation starts from: the parameters a specialised compilation knows, and the
// classification of the locals into those of the method's bytecode and the compiler's
// short-lived temporaries, in the current numbering of the locals.
#include <cassert>
#include <cstring>

#include "jit_bcopt.h"
#include "jit_options.h"
#include "jit_qopt.h"

namespace {

// A cleared set of n locals from the method's pool; null for none.
BitvectorT new_local_set(MinfoT *minfo, int32_t n)
{
    if (n <= 0)
        return nullptr;
    size_t bytes = sizeof(uint32_t) * (size_t)BV_NWORDS(n);
    auto *set = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, minfo->wsid, bytes));
    memset(set, 0, bytes);
    return set;
}

// The locals have been renumbered by shrinking, and the shrink table describes it.
bool renumbered(const MinfoT *minfo, const DFA_ATTR_TYPE *dfa_attr, int32_t count)
{
    return (dfa_attr->dfa_attr & DFA_LOCALS_RENAMED) && minfo->nlocals_before_first_shrink >= count &&
           minfo->shrink_table != nullptr && !method_option(minfo, CROPT_NSHRINKLVAR);
}

// Calls f(local) for every argument load of the method's first block that fills a local from an
// argument word of the bytecode's own.
template <typename F>
void for_each_argument_local(MinfoT *minfo, F f)
{
    if (minfo->n_bb <= 2 || minfo->mb == nullptr)
        return;
    const BBattrT *bb = minfo->bb_table[1];
    for (uint32_t k = 0; k < bb->n_code; k++) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca) || !IS_QUADRUPLE_XLOCALCOPY(Get_OPC(ca)))
            continue;
        if (GET_MEMCLASS_DEST(ca) == MC_LOCAL && src1_cattr(ca)->unit.d.data_pair.second < minfo->mb->nlocals)
            f((int32_t)GET_DEST(ca));
    }
}

} // namespace

bool lvar_set_has(const BitvectorT set, int32_t n, int32_t v)
{
    return set != nullptr && v >= 0 && v < n && BV_IS_SET(set, v);
}

void Initialize_lvar_orig_bytecode(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    const int32_t cur = minfo->nlocals;
    dfa_attr->nlocal_lvar_orig_bytecode = cur;
    dfa_attr->lvar_orig_bytecode = new_local_set(minfo, cur);
    BitvectorT set = dfa_attr->lvar_orig_bytecode;
    if (set == nullptr)
        return;
    const int32_t bytecode_locals = minfo->mb != nullptr ? minfo->mb->nlocals : 0;
    if (renumbered(minfo, dfa_attr, bytecode_locals)) {
        for (int32_t e = 0; e < bytecode_locals; e++) {
            int32_t v = minfo->shrink_table[e];
            if (v >= 0 && v < cur)
                BV_SET(set, v);
        }
    } else {
        for (int32_t v = 0; v < bytecode_locals && v < cur; v++)
            BV_SET(set, v);
    }
    for_each_argument_local(minfo, [&](int32_t v) {
        if (v < cur)
            BV_SET(set, v);
    });
}

void Initialize_short_lifetime_lvar(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    const int32_t cur = minfo->nlocals;
    BitvectorT set = new_local_set(minfo, cur);
    if (set != nullptr) {
        if (renumbered(minfo, dfa_attr, cur)) {
            // The marks of the previous classification, carried through the shrink table.
            const BitvectorT old = dfa_attr->short_lifetime_lvar;
            const int32_t old_n = dfa_attr->nlocal_short_lifetime_lvar;
            for (int32_t i = 0; i < cur; i++) {
                int32_t j = minfo->shrink_table[i];
                if (j >= 0 && j < cur && lvar_set_has(old, old_n, j))
                    BV_SET(set, j);
            }
        } else {
            for (int32_t v = minfo->nlocals_orig; v < cur; v++)
                BV_SET(set, v);
        }
        for_each_argument_local(minfo, [&](int32_t v) {
            if (v < cur)
                BV_RESET(set, v);
        });
    }
    dfa_attr->nlocal_short_lifetime_lvar = cur;
    dfa_attr->short_lifetime_lvar = set;
}

void Initialize_lvar_characteristics(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    Initialize_lvar_orig_bytecode(minfo, dfa_attr);
    Initialize_short_lifetime_lvar(minfo, dfa_attr);
}

// ---------------------------------------------------------------------------------------
// Specialised parameters

namespace {

// The type code of a parameter by the first character of its descriptor (0: not used).
unsigned param_type(char c)
{
    switch (c) {
    case 'C': case 'B': case 'S': case 'Z': case 'I': return TP_INT;
    case 'F': return TP_FLOAT;
    case 'D': return TP_DOUBLE;
    case 'J': return TP_LONG;
    case 'L': case '[': return TP_OBJECT;
    }
    return 0;
}


} // namespace

bool_t IncludeSpecializedData(MinfoT *minfo, void *, LOCAL_COPY_TBL *copy_tbl)
{
    if (optionsSet.compile && queryOption("NSPECIALIZED_OPT"))
        return FALSE;
    const CRinfoT *cr = minfo->_crinfo;
    assert(cr != nullptr);
    if (cr == nullptr || minfo->n_bb <= 2)
        return FALSE;
    const uint16_t bbidx = (uint16_t)minfo->bb_table[0]->fwd_entry[0];
    const int32_t all_nlocal = minfo->nlocals;
    bool_t written = FALSE;
    for (const specinfoT *s = cr->_spec_info; s != nullptr; s = s->_next) {
        if ((s->_spec_attr & SPEC_ATTR_UNUSED) || s->_location_type != LOC_param)
            continue;
        int32_t param = s->_location_data._param_index;
        assert(cr->_param_sig_table != nullptr && param >= 0 && param < all_nlocal);
        // (the signature table has one entry per argument word)
        if (cr->_param_sig_table == nullptr || param < 0 || param >= all_nlocal ||
            (minfo->mb != nullptr && param >= minfo->mb->args_size) || cr->_param_sig_table[param] == nullptr)
            continue;
        unsigned type = param_type(cr->_param_sig_table[param][0]);
        if (type == 0)
            continue;
        LOCAL_COPY_TBL &e = copy_tbl[param];
        if (s->_spec_type & (SPEC_zero | SPEC_null)) {
            e.tag = tag_constant;
            e.data = 0;
        } else if (s->_spec_type & SPEC_value) {
            if (type == TP_INT) {
                e.tag = tag_constant;
                e.data = (uintptr_t)(uint32_t)s->_spec_data._i;
            } else if (type == TP_OBJECT) {
                continue;
            } else {
                int32_t cp_tag = type == TP_FLOAT ? 4 : type == TP_DOUBLE ? 6 : 5;
                const uint32_t *value = reinterpret_cast<const uint32_t *>(&s->_spec_data);
                uint32_t *at = SearchConstTable(minfo, &minfo->const_table.cp, cp_tag, value);
                if (at != nullptr) {
                    e.tag = tag_constant_addr;
                } else {
                    at = AddConstTable(minfo, &minfo->const_table.new_, cp_tag, value);
                    e.tag = tag_constant_addr_new;
                }
                e.data = (uintptr_t)at;
            }
        } else {
            continue;
        }
        e.bbidx = bbidx;
        e.idx = 0xFFFF;
        e.type = opc_table_type[type].xqtype;
        e.copy_attr = (uint16_t)type;
        written = TRUE;
    }
    return written;
}
