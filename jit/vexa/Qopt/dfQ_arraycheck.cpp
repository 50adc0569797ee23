// Array bound-check elimination on quadruples. A table of what matters to bound checks (checks,
// facts known in bounds, barriers, kills, index changes, midpoints) in depth-first block order
// drives two flows over per-(index local, array local) offset ranges and per-array literal
// facts: availability, which removes covered checks and trims range checks, and anticipation,
// which widens an earlier check to cover later ones and places a check where every successor
// would perform it.
#include "dfQ_arraycheck.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "dfQ_util.h"
#include "jit_bcopt.h"
#include "jit_options.h"
#include "jit_qopt.h"

namespace arraycheck {

namespace {

constexpr uint32_t OPCQ_BARRIER_BITS = OPCQ_SIDE_EFFECT | OPCQ_XLOCALCOPY;
constexpr uint32_t CATTR_NONNEGATIVE_REMAINDER = 0x200000u;
constexpr uint32_t BBEXT_TRANSFER_PASSES = 0x100000u;
constexpr int32_t TABLE_LIMIT = 0x80000;
constexpr int32_t CONST_TOP = 0x7FFFFFFF;
constexpr uint64_t ALL = ~0ull;

inline int kind(const ARRAYINFO_TABLE &e) { return e.atable_attr & ATABLE_KIND_MASK; }
inline bool idx_const(const ARRAYINFO_TABLE &e) { return (e.atable_attr & ATABLE_ATTR_IDX_CONST) != 0; }
inline bool planned(const ARRAYINFO_TABLE &e) { return (e.atable_attr & ATABLE_ATTR_INSERTED) != 0; }
inline void set_kind(ARRAYINFO_TABLE &e, int k) { e.atable_attr = (uint16_t)((e.atable_attr & ~ATABLE_KIND_MASK) | k); }
inline uint64_t bit(int o) { return ABIT_llshr[o]; }

// A range moved by a step keeps only its part inside a signed byte; false when nothing is left.
inline bool move_range(int lo, int hi, int step, int8_t *nlo, int8_t *nhi)
{
    int l = std::max(lo + step, -128), h = std::min(hi + step, 127);
    if (l > h)
        return false;
    *nlo = (int8_t)l;
    *nhi = (int8_t)h;
    return true;
}

void *room(MinfoT *minfo, GLOBAL_INFO *g, size_t bytes)
{
    return dfq::scratch(minfo, g->dfa_attr, (size_t)dfq::round8((int32_t)bytes));
}

BBattrT *block(MinfoT *minfo, const ARRAYINFO_TABLE &e) { return minfo->bb_table[e.bbidx]; }
CattrT instr(MinfoT *minfo, const ARRAYINFO_TABLE &e) { return block(minfo, e)->ca_table[e.codeidx]; }

bool has_sets(const DF_ARRAY_CHECK &d) { return d.local != nullptr; }

// ---------------------------------------------------------------------------------------
// The table

struct TableBuilder {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    uint8_t *use_index = nullptr;   // one byte per local: index of a kept check
    uint8_t *use_size = nullptr;    // array of a kept check or fact
    CattrT add_cattr = nullptr;
    int32_t add_result = -1;

    ARRAYINFO_TABLE *append(int32_t b, int32_t dfsnum, int k, int32_t codeidx)
    {
        if (g->ainfonum >= g->ainfomax) {
            int32_t cap = g->ainfomax * 2;
            auto *t = static_cast<ARRAYINFO_TABLE *>(room(minfo, g, sizeof(ARRAYINFO_TABLE) * (size_t)cap));
            memcpy(t, g->ainfotable, sizeof(ARRAYINFO_TABLE) * (size_t)g->ainfonum);
            g->ainfotable = t;
            g->ainfomax = cap;
        }
        ARRAYINFO_TABLE *e = &g->ainfotable[g->ainfonum++];
        *e = ARRAYINFO_TABLE{};
        e->dfsnum = (uint16_t)dfsnum;
        e->bbidx = (uint16_t)b;
        e->atable_attr = (uint16_t)k;
        e->codeidx = codeidx;
        e->cattr = codeidx >= 0 ? &minfo->bb_table[b]->ca_table[codeidx] : nullptr;
        return e;
    }
    void forget_addition() { add_cattr = nullptr, add_result = -1; }
    // A new value of local d voids a remembered sum whose result or summand it is.
    void defined(int d, bool two_slot)
    {
        if (add_cattr == nullptr)
            return;
        auto hits = [&](int v) { return v == d || (two_slot && v == d + 1); };
        bool summand = false;
        for (const data_unit *s : {src1_cattr(add_cattr), src2_cattr(add_cattr)})
            if (Get_memclass_dunit(s) == MC_LOCAL && hits(data_dunit(s)))
                summand = true;
        if (hits(add_result) || summand)
            forget_addition();
    }
    static bool small_literal(const data_unit *s, int *c)
    {
        if (Get_memclass_dunit(s) == MC_POS_LITERAL && data_dunit(s) <= 127)
            return *c = data_dunit(s), true;
        if (Get_memclass_dunit(s) == MC_NEG_LITERAL && data_dunit(s) <= 127)
            return *c = -(int)data_dunit(s), true;
        return false;
    }

    void barrier(int32_t b, int32_t dfsnum, int32_t k)
    {
        if (g->ainfonum > 0) {
            ARRAYINFO_TABLE &last = g->ainfotable[g->ainfonum - 1];
            if (last.bbidx == b && kind(last) == ATABLE_KIND_BARRIER)
                g->ainfonum--;
        }
        append(b, dfsnum, ATABLE_KIND_BARRIER, k);
    }
    void annotate(BBattrT *bb, int32_t k)
    {
        CattrT ca = bb->ca_table[k];
        data_unit *dst = dest_cattr(ca);
        dst->unit.tag = (uint16_t)(MC_NOT_USE | (TP_OBJECT << 4));
        dst->unit.d.data = DU_DATA_NONE;
        CattrT *prev = k > 0 ? SkipNopBackward(&bb->ca_table[k - 1], &bb->ca_table[0]) : nullptr;
        if (prev == nullptr || Get_OPC(*prev) != OPC_ARRAYLENGTH)
            return;
        const data_unit *len = dest_cattr(*prev), *s2 = src2_cattr(ca);
        if (Get_memclass_dunit(len) == Get_memclass_dunit(s2) && data_dunit(len) == data_dunit(s2) &&
            GET_MEMCLASS_SRC1(*prev) == MC_LOCAL)
            dst->unit.d.data = GET_SRC1(*prev);
    }

    void definition(int32_t b, int32_t dfsnum, BBattrT *bb, int32_t k);
    void check(int32_t b, int32_t dfsnum, BBattrT *bb, int32_t k, bool in_try);
    bool build();
};

void TableBuilder::definition(int32_t b, int32_t dfsnum, BBattrT *bb, int32_t k)
{
    CattrT ca = bb->ca_table[k];
    const int d = GET_DEST(ca);
    const unsigned tp = Get_type_dunit(dest_cattr(ca));
    const bool two_slot = tp < N_OPC_TABLE_TYPE && opc_table_type[tp].two_word;
    const unsigned opc = Get_OPC(ca);
    bool kill = true;
    defined(d, two_slot);
    if (tp != TP_INT) {
        if (two_slot)
            append(b, dfsnum, ATABLE_KIND_KILL, k)->index = (uint16_t)(d + 1);
    } else if (opc == OPC_IOP2 && (ca->u.h.idx1 == OPB_ADD || ca->u.h.idx1 == OPB_SUB)) {
        int c;
        if (GET_MEMCLASS_SRC1(ca) == MC_LOCAL && GET_SRC1(ca) == d && small_literal(src2_cattr(ca), &c)) {
            ARRAYINFO_TABLE *e = append(b, dfsnum, ATABLE_KIND_INDEX_CHANGE, k);
            e->index = (uint16_t)d;
            e->minoff = (int8_t)(ca->u.h.idx1 == OPB_ADD ? c : -c);
            kill = false;
        } else {
            add_cattr = ca;
            add_result = d;
        }
    } else if (opc == OPC_IOP2 && ca->u.h.idx1 == OPB_DIV && GET_MEMCLASS_SRC2(ca) == MC_POS_LITERAL &&
               GET_SRC2(ca) == 2 && GET_MEMCLASS_SRC1(ca) == MC_LOCAL && add_cattr != nullptr &&
               GET_SRC1(ca) == add_result && add_cattr->u.h.idx1 == OPB_ADD && GET_MEMCLASS_SRC1(add_cattr) == MC_LOCAL &&
               GET_MEMCLASS_SRC2(add_cattr) == MC_LOCAL && GET_SRC1(add_cattr) <= 127 && GET_SRC2(add_cattr) <= 127) {
        ARRAYINFO_TABLE *e = append(b, dfsnum, ATABLE_KIND_MIDPOINT, k);
        e->index = (uint16_t)d;
        e->minoff = (int8_t)GET_SRC1(add_cattr);
        e->maxoff = (int8_t)GET_SRC2(add_cattr);
        kill = false;
    }
    if (kill)
        append(b, dfsnum, ATABLE_KIND_KILL, k)->index = (uint16_t)d;
    if ((opc == OPC_NEWARRAY || opc == OPC_ANEWARRAY || opc == OPC_MULTIANEWARRAY) && !Get_UD_MULTIPLEOPRND(ca) &&
        GET_MEMCLASS_SRC1(ca) == MC_POS_LITERAL && GET_SRC1(ca) > 0) {
        ARRAYINFO_TABLE *e = append(b, dfsnum, ATABLE_KIND_IN_BOUNDS | ATABLE_ATTR_IDX_CONST, k);
        e->index = (uint16_t)(GET_SRC1(ca) - 1);
        e->arraysize = (uint16_t)d;
        use_size[d] = 1;
    }
    // A remainder (of a dividend known not negative) by the length loaded right before it.
    if ((opc == OPC_IDIVREM || (opc == OPC_IOP2 && ca->u.h.idx1 == OPB_REM)) && (ca->attr & CATTR_NONNEGATIVE_REMAINDER) &&
        k > 0 && tp == TP_INT) {
        CattrT prev = bb->ca_table[k - 1];
        if (!Get_REMOVED(prev) && Get_OPC(prev) == OPC_ARRAYLENGTH && GET_MEMCLASS_SRC1(prev) == MC_LOCAL &&
            GET_MEMCLASS_DEST(prev) == MC_LOCAL && GET_MEMCLASS_SRC2(ca) == MC_LOCAL && GET_SRC2(ca) == GET_DEST(prev)) {
            const int a = GET_SRC1(prev);
            ARRAYINFO_TABLE *e = append(b, dfsnum, ATABLE_KIND_IN_BOUNDS, k);
            e->index = (uint16_t)d;
            e->arraysize = (uint16_t)a;
            use_size[a] = 1;
            if ((uint32_t)k + 1 < bb->n_code) {
                CattrT next = bb->ca_table[k + 1];
                if (!Get_REMOVED(next) && Get_OPC(next) == OPC_IMOVE && (src1_cattr(next)->unit.tag & 0xFF) == 0x11 &&
                    GET_SRC1(next) == d && GET_MEMCLASS_DEST(next) == MC_LOCAL) {
                    const int d2 = GET_DEST(next);
                    defined(d2, false);
                    append(b, dfsnum, ATABLE_KIND_KILL, k + 1)->index = (uint16_t)d2;
                    ARRAYINFO_TABLE *f = append(b, dfsnum, ATABLE_KIND_IN_BOUNDS, k + 1);
                    f->index = (uint16_t)d2;
                    f->arraysize = (uint16_t)a;
                }
            }
        }
    }
}

void TableBuilder::check(int32_t b, int32_t dfsnum, BBattrT *bb, int32_t k, bool in_try)
{
    CattrT ca = bb->ca_table[k];
    if (in_try)
        barrier(b, dfsnum, k);
    int lo = 0, hi = 0;
    if (Get_OPC(ca) == OPC_SIZECHECK_RANGE) {
        lo = (int8_t)(ca->e.ext_attr & 0xFF);
        hi = (int8_t)((ca->e.ext_attr >> 8) & 0xFF);
    }
    unsigned ikind = GET_MEMCLASS_SRC1(ca);
    int64_t index = GET_SRC1(ca);
    if (ikind == MC_POS_LITERAL && Get_OPC(ca) == OPC_SIZECHECK_RANGE) {
        // A literal index checks its worst offset only.
        const int64_t worst = index + lo < 0 ? index + lo : index + hi;
        if (worst > 0xFFFF) {
            ikind = MC_NOT_USE;   // kept as it is, and nothing learnt from it
        } else {
            ca->attr = (ca->attr & ~0xFFu) | OPC_SIZECHECK;
            ca->e.ext_attr &= ~(uintptr_t)0xFFFF;
            data_unit *s1 = src1_cattr(ca);
            if (worst < 0) {
                s1->unit.tag = (uint16_t)((s1->unit.tag & ~0xFu) | MC_NEG_LITERAL);
                s1->unit.d.data = (uint16_t)(-worst);
                ikind = MC_NEG_LITERAL;
            } else {
                s1->unit.d.data = (uint16_t)worst;
            }
            index = worst;
            lo = hi = 0;
        }
    }
    if (ikind == MC_LOCAL)
        g->array_local_count++;
    else if (ikind == MC_POS_LITERAL)
        g->array_const_count++;
    else
        return;
    const unsigned lkind = GET_MEMCLASS_SRC2(ca);
    const int array = GET_DEST(ca);
    bool entry = false;
    if (lkind == MC_POS_LITERAL) {
        if (ikind == MC_POS_LITERAL && index + lo >= 0 && index + hi < GET_SRC2(ca)) {
            ChangeNOP(minfo, b, k);
            entry = false;
        }
    } else if (lkind == MC_LOCAL) {
        entry = true;
    }
    if (entry && array != DU_DATA_NONE) {
        ARRAYINFO_TABLE *e = append(b, dfsnum, ATABLE_KIND_CHECK | (ikind == MC_POS_LITERAL ? ATABLE_ATTR_IDX_CONST : 0), k);
        e->index = (uint16_t)index;
        e->arraysize = (uint16_t)array;
        e->minoff = (int8_t)lo;
        e->maxoff = (int8_t)hi;
        if (ikind == MC_LOCAL)
            use_index[index] = 1;
        use_size[array] = 1;
        // The same check in terms of the summand of t = b + c.
        int c;
        if (ikind == MC_LOCAL && (int)index == add_result && add_cattr != nullptr) {
            CattrT s = add_cattr;
            int base = -1, step = 0;
            if (s->u.h.idx1 == OPB_ADD) {
                if (GET_MEMCLASS_SRC1(s) == MC_LOCAL && small_literal(src2_cattr(s), &c))
                    base = GET_SRC1(s), step = c;
                else if (GET_MEMCLASS_SRC2(s) == MC_LOCAL && small_literal(src1_cattr(s), &c))
                    base = GET_SRC2(s), step = c;
            } else if (s->u.h.idx1 == OPB_SUB && GET_MEMCLASS_SRC1(s) == MC_LOCAL && small_literal(src2_cattr(s), &c)) {
                base = GET_SRC1(s), step = -c;
            }
            int8_t nlo, nhi;
            if (base >= 0 && move_range(lo, hi, step, &nlo, &nhi)) {
                ARRAYINFO_TABLE *f = append(b, dfsnum, ATABLE_KIND_CHECK, k);
                f->index = (uint16_t)base;
                f->arraysize = (uint16_t)array;
                f->minoff = nlo;
                f->maxoff = nhi;
                use_index[base] = 1;
            }
        }
    }
    if (in_try)
        barrier(b, dfsnum, k);
}

bool TableBuilder::build()
{
    bool any = false;
    for (int32_t d = 0; d < g->ndfs && !any; d++)
        any = (minfo->bb_table[g->dfs_list[d]]->attr & BBATTR_HAS_ARRAY_ACCESS) != 0;
    if (!any)
        return false;
    const int32_t n = minfo->nlocals + 2;
    use_index = static_cast<uint8_t *>(room(minfo, g, (size_t)n));
    use_size = static_cast<uint8_t *>(room(minfo, g, (size_t)n));
    memset(use_index, 0, (size_t)n);
    memset(use_size, 0, (size_t)n);
    g->ainfomax = std::max<int32_t>(minfo->n_code, 16);
    if ((int64_t)g->ainfomax * (int64_t)sizeof(ARRAYINFO_TABLE) > TABLE_LIMIT)
        return false;
    g->ainfotable = static_cast<ARRAYINFO_TABLE *>(room(minfo, g, sizeof(ARRAYINFO_TABLE) * (size_t)g->ainfomax));
    for (int32_t d = 0; d < g->ndfs; d++) {
        const int32_t b = g->dfs_list[d];
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        forget_addition();
        const bool in_try = Is_intry_bbattr(bb);
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca))
                continue;
            const unsigned opc = Get_OPC(ca);
            const bool is_check = opc == OPC_SIZECHECK || opc == OPC_SIZECHECK_RANGE;
            if (!Get_ALL_EXCEPTION_FREE(ca) || (opc < N_OPC_QUADRUPLE && (opc_info_quadruple[opc] & OPCQ_BARRIER_BITS))) {
                if (is_check)
                    annotate(bb, (int32_t)k);
                else
                    barrier(b, d, (int32_t)k);
            }
            if (opc == OPC_JSR) {
                append(b, d, ATABLE_KIND_JSR, (int32_t)k);
                continue;
            }
            if (GET_MEMCLASS_DEST(ca) == MC_LOCAL) {
                definition(b, d, bb, (int32_t)k);
                if (Get_OPC(ca) == OPC_IDIVREM || Get_OPC(ca) == OPC_IOP2) {
                    // a consumed move after a remainder was handled with it
                    if (g->ainfonum > 0 && g->ainfotable[g->ainfonum - 1].codeidx == (int32_t)k + 1)
                        k++;
                }
            } else if (is_check) {
                check(b, d, bb, (int32_t)k, in_try);
            }
        }
    }
    return g->array_local_count + g->array_const_count > 0;
}

// Numbers the index and array locals of kept entries (at most 64 arrays) and compacts the table.
void number_and_compact(MinfoT *minfo, GLOBAL_INFO *g, const uint8_t *use_index, const uint8_t *use_size)
{
    const int32_t n = minfo->nlocals + 2;
    auto *maps = static_cast<int16_t *>(room(minfo, g, sizeof(int16_t) * (size_t)n * 4));
    g->aindex2bv = maps;
    g->size2bv = maps + n;
    g->bv2aindex = maps + 2 * n;
    g->bv2size = maps + 3 * n;
    for (int32_t k = 0; k < 4 * n; k++)
        maps[k] = -1;
    for (int32_t l = n - 1; l >= 0; l--) {
        if (use_index[l]) {
            g->bv2aindex[g->aindexnum] = (int16_t)l;
            g->aindex2bv[l] = g->aindexnum++;
        }
        if (use_size[l] && g->sizenum < BITVEC_BASEBITS) {
            g->bv2size[g->sizenum] = (int16_t)l;
            g->size2bv[l] = g->sizenum++;
        }
    }
    g->n_local_maps = n;
    int32_t out = 0;
    for (int32_t k = 0; k < g->ainfonum; k++) {
        const ARRAYINFO_TABLE &e = g->ainfotable[k];
        bool keep = true;
        switch (kind(e)) {
        case ATABLE_KIND_DEAD: keep = false; break;
        case ATABLE_KIND_CHECK:
        case ATABLE_KIND_IN_BOUNDS:
            keep = g->size2bv[e.arraysize] >= 0 && (idx_const(e) || g->aindex2bv[e.index] >= 0);
            break;
        case ATABLE_KIND_KILL:
        case ATABLE_KIND_INDEX_CHANGE:
        case ATABLE_KIND_MIDPOINT:
            keep = e.index < n && (g->aindex2bv[e.index] >= 0 || g->size2bv[e.index] >= 0);
            break;
        default: break;
        }
        if (keep)
            g->ainfotable[out++] = e;
    }
    g->ainfonum = out;
    g->aindex_with_offset = static_cast<uint8_t *>(room(minfo, g, (size_t)std::max<int>(g->aindexnum, 1)));
    memset(g->aindex_with_offset, 0, (size_t)std::max<int>(g->aindexnum, 1));
    for (int32_t k = 0; k < g->ainfonum; k++) {
        const ARRAYINFO_TABLE &e = g->ainfotable[k];
        if ((kind(e) == ATABLE_KIND_INDEX_CHANGE && g->aindex2bv[e.index] >= 0) ||
            (kind(e) == ATABLE_KIND_CHECK && !idx_const(e) && (e.minoff != 0 || e.maxoff != 0)))
            if (g->aindex2bv[e.index] >= 0)
                g->aindex_with_offset[g->aindex2bv[e.index]] = 1;
    }
}

bool alloc_blocks(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int32_t A = g->aindexnum, S = g->sizenum, cells = std::max(A * S, 1);
    int64_t total = (int64_t)minfo->n_bb * (int64_t)(sizeof(DF_ARRAY_CHECK) + sizeof(BB_INFO)) +
                    (int64_t)g->ndfs * ((int64_t)A * (int64_t)sizeof(LocalSet) + (int64_t)S * (int64_t)sizeof(ConstSet) +
                                        (int64_t)NRANGES * 2 * dfq::round8(cells) + dfq::round8(std::max(A, 1)));
    if (total > TABLE_LIMIT)
        return false;
    g->df_data = static_cast<DF_ARRAY_CHECK *>(room(minfo, g, sizeof(DF_ARRAY_CHECK) * (size_t)minfo->n_bb));
    memset(g->df_data, 0, sizeof(DF_ARRAY_CHECK) * (size_t)minfo->n_bb);
    for (int32_t d = 0; d < g->ndfs; d++) {
        const int32_t b = g->dfs_list[d];
        if (minfo->bb_table[b]->attr & BBATTR_UNREACHABLE_CODE)
            continue;
        DF_ARRAY_CHECK &df = g->df_data[b];
        df.local = static_cast<LocalSet *>(room(minfo, g, sizeof(LocalSet) * (size_t)std::max(A, 1)));
        memset(df.local, 0, sizeof(LocalSet) * (size_t)std::max(A, 1));
        df.iconst = static_cast<ConstSet *>(room(minfo, g, sizeof(ConstSet) * (size_t)std::max(S, 1)));
        for (int32_t o = 0; o < std::max(S, 1); o++)
            df.iconst[o] = ConstSet{-1, -1, -1, -1, false, false, -1, -1};
        auto *bytes = static_cast<int8_t *>(room(minfo, g, (size_t)(NRANGES * 2 * cells + std::max(A, 1))));
        memset(bytes, 0, (size_t)(NRANGES * 2 * cells + std::max(A, 1)));
        for (int r = 0; r < NRANGES; r++) {
            df.lo[r] = bytes + (2 * r) * cells;
            df.hi[r] = bytes + (2 * r + 1) * cells;
        }
        df.index_chg_val = bytes + NRANGES * 2 * cells;
    }
    return true;
}

void create_bb_info(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int32_t nbb = minfo->n_bb;
    g->BB = static_cast<BB_INFO *>(room(minfo, g, sizeof(BB_INFO) * (size_t)nbb));
    memset(g->BB, 0, sizeof(BB_INFO) * (size_t)nbb);
    for (int32_t b = 0; b < nbb; b++) {
        const BBattrT *bb = minfo->bb_table[b];
        if (b == nbb - 1 || bb->n_fwd_entry <= 0)
            continue;
        auto *s = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)bb->n_fwd_entry));
        int n = 0;
        for (int k = 0; k < bb->n_fwd_entry; k++) {
            int t = bb->fwd_entry[k] < 0 ? -bb->fwd_entry[k] : bb->fwd_entry[k];
            bool seen = false;
            for (int j = 0; j < n; j++)
                seen |= s[j] == t;
            if (!seen)
                s[n++] = t;
        }
        g->BB[b].fwd_entry = s;
        g->BB[b].n_fwd = (int16_t)n;
    }
    std::vector<int> count((size_t)nbb, 0);
    for (int32_t b = 0; b < nbb; b++)
        if (!(minfo->bb_table[b]->attr & BBATTR_UNREACHABLE_CODE))
            for (int k = 0; k < g->BB[b].n_fwd; k++)
                count[(size_t)g->BB[b].fwd_entry[k]]++;
    for (int32_t b = 0; b < nbb; b++)
        if (count[(size_t)b] > 0)
            g->BB[b].bwd_entry = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)count[(size_t)b]));
    for (int32_t b = 0; b < nbb; b++)
        if (!(minfo->bb_table[b]->attr & BBATTR_UNREACHABLE_CODE))
            for (int k = 0; k < g->BB[b].n_fwd; k++) {
                BB_INFO &t = g->BB[g->BB[b].fwd_entry[k]];
                t.bwd_entry[t.n_bwd++] = b;
            }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The forward side: availability and removal

namespace {

// The running state a transfer works on: the block's gen sets (block walk) or its in sets
// (final walk).
struct FwdView {
    GLOBAL_INFO *g;
    DF_ARRAY_CHECK *df;
    bool final;
    uint64_t &facts(int a) { return final ? df->local[a].in : df->local[a].gen_fwd; }
    int8_t &lo(int a, int o) { return df->lo[final ? R_IN : R_GEN_FWD][a * g->sizenum + o]; }
    int8_t &hi(int a, int o) { return df->hi[final ? R_IN : R_GEN_FWD][a * g->sizenum + o]; }
    int32_t &cval(int o) { return final ? df->iconst[o].in : df->iconst[o].gen_fwd; }
    void kill_index(int a)
    {
        facts(a) = 0;
        if (!final)
            df->local[a].kill_fwd = ALL;
    }
    void kill_array(int o)
    {
        cval(o) = -1;
        if (!final)
            df->iconst[o].kill_fwd = true;
        for (int a = 0; a < g->aindexnum; a++) {
            facts(a) &= ~bit(o);
            if (!final)
                df->local[a].kill_fwd |= bit(o);
        }
    }
};

struct FwdResult {
    bool removed = false;
    bool trimmed = false;
};

void remove_entry(MinfoT *minfo, GLOBAL_INFO *g, int32_t k, FwdResult &r)
{
    ARRAYINFO_TABLE &e = g->ainfotable[k];
    if (kind(e) == ATABLE_KIND_CHECK && !planned(e)) {
        CattrT ca = instr(minfo, e);
        if (!Get_REMOVED(ca)) {
            ChangeNOP(minfo, e.bbidx, e.codeidx);
            r.removed = true;
        }
        if (k > 0) {
            ARRAYINFO_TABLE &p = g->ainfotable[k - 1];
            if (p.bbidx == e.bbidx && p.codeidx == e.codeidx && kind(p) == ATABLE_KIND_CHECK && !planned(p))
                set_kind(p, ATABLE_KIND_DEAD);
        }
    }
    set_kind(e, ATABLE_KIND_DEAD);
}

// Whether the check of entry k has an instruction to rewrite.
bool writable(MinfoT *minfo, GLOBAL_INFO *g, int32_t k)
{
    const ARRAYINFO_TABLE &e = g->ainfotable[k];
    return !planned(e) && !Get_REMOVED(instr(minfo, e));
}

// After entry k rewrote its instruction, the other entry of the pair made for a check of
// t = b + c no longer describes it: it goes (the rewritten check covers at least what it said).
void forget_sibling(GLOBAL_INFO *g, int32_t k)
{
    const ARRAYINFO_TABLE &e = g->ainfotable[k];
    for (int32_t j : {k - 1, k + 1}) {
        if (j < 0 || j >= g->ainfonum)
            continue;
        ARRAYINFO_TABLE &f = g->ainfotable[j];
        if (f.bbidx == e.bbidx && f.codeidx == e.codeidx && kind(f) == ATABLE_KIND_CHECK && !planned(f))
            set_kind(f, ATABLE_KIND_DEAD);
    }
}

// Writes a trimmed range to the check's instruction.
void write_trim(MinfoT *minfo, const ARRAYINFO_TABLE &e)
{
    if (planned(e))
        return;
    CattrT ca = instr(minfo, e);
    if (Get_REMOVED(ca))
        return;
    assert(Get_OPC(ca) == OPC_SIZECHECK_RANGE || Get_OPC(ca) == OPC_SIZECHECK);
    src1_cattr(ca)->unit.tag = (uint16_t)(MC_LOCAL | (TP_INT << 4));
    src1_cattr(ca)->unit.d.data = e.index;
    if (e.minoff == 0 && e.maxoff == 0) {
        ca->attr = (ca->attr & ~0xFFu) | OPC_SIZECHECK;
        ca->e.ext_attr &= ~(SIZECHECK_RANGE_OFFSETS | SIZECHECK_ORDER);
    } else {
        ca->attr = (ca->attr & ~0xFFu) | OPC_SIZECHECK_RANGE;
        ca->e.ext_attr = (ca->e.ext_attr & ~(uintptr_t)0xFFFF) | (uint8_t)e.minoff | ((uintptr_t)(uint8_t)e.maxoff << 8);
    }
}

void fwd_transfer(MinfoT *minfo, GLOBAL_INFO *g, int32_t k, FwdView v, FwdResult &r)
{
    ARRAYINFO_TABLE &e = g->ainfotable[k];
    const int kd = kind(e);
    assert(kd <= ATABLE_KIND_IN_BOUNDS && "0");
    assert(!(e.atable_attr & ATABLE_ATTR_SIZE_CONST));
    switch (kd) {
    case ATABLE_KIND_CHECK:
    case ATABLE_KIND_IN_BOUNDS: {
        const int o = g->size2bv[e.arraysize];
        assert(o >= 0 && o < BITVEC_BASEBITS);
        if (idx_const(e)) {
            if (v.cval(o) < (int32_t)e.index)
                v.cval(o) = e.index;
            else if (kd == ATABLE_KIND_CHECK)
                remove_entry(minfo, g, k, r);
            return;
        }
        const int a = g->aindex2bv[e.index];
        assert(a >= 0);
        if (e.minoff != 0 || e.maxoff != 0)
            g->aindex_with_offset[a] = 1;
        if (!(v.facts(a) & bit(o))) {
            v.facts(a) |= bit(o);
            v.lo(a, o) = e.minoff;
            v.hi(a, o) = e.maxoff;
            v.cval(o) = std::max(v.cval(o), (int32_t)e.maxoff - e.minoff);
            return;
        }
        const int lo = v.lo(a, o), hi = v.hi(a, o);
        if (lo <= e.minoff && hi >= e.maxoff) {
            if (kd == ATABLE_KIND_CHECK)
                remove_entry(minfo, g, k, r);
            return;
        }
        const bool may_trim = v.final && kd == ATABLE_KIND_CHECK && (planned(e) || writable(minfo, g, k));
        if (may_trim && lo <= e.minoff && e.minoff <= hi && hi < e.maxoff) {
            e.minoff = (int8_t)(hi + 1);
            write_trim(minfo, e);
            forget_sibling(g, k);
            r.trimmed = true;
            return;
        }
        if (may_trim && e.minoff < lo && lo <= e.maxoff && e.maxoff <= hi) {
            e.maxoff = (int8_t)(lo - 1);
            write_trim(minfo, e);
            forget_sibling(g, k);
            r.trimmed = true;
            return;
        }
        v.lo(a, o) = (int8_t)std::min<int>(lo, e.minoff);
        v.hi(a, o) = (int8_t)std::max<int>(hi, e.maxoff);
        v.cval(o) = std::max(v.cval(o), (int32_t)v.hi(a, o) - v.lo(a, o));
        return;
    }
    case ATABLE_KIND_KILL:
    case ATABLE_KIND_MIDPOINT: {
        const int a = g->aindex2bv[e.index], o = g->size2bv[e.index];
        if (a >= 0)
            v.kill_index(a);
        if (o >= 0)
            v.kill_array(o);
        if (kd == ATABLE_KIND_MIDPOINT && a >= 0) {
            const int p = g->aindex2bv[(uint8_t)e.minoff], q = g->aindex2bv[(uint8_t)e.maxoff];
            if (p >= 0 && q >= 0 && p != a && q != a) {
                // (p + q) / 2 lies between p and q where both are proven themselves in bounds.
                for (int arr = 0; arr < g->sizenum; arr++) {
                    if (!(v.facts(p) & v.facts(q) & bit(arr)))
                        continue;
                    if (v.lo(p, arr) > 0 || v.hi(p, arr) < 0 || v.lo(q, arr) > 0 || v.hi(q, arr) < 0)
                        continue;
                    v.facts(a) |= bit(arr);
                    v.lo(a, arr) = v.hi(a, arr) = 0;
                }
            }
        }
        return;
    }
    case ATABLE_KIND_JSR:
        for (int a = 0; a < g->aindexnum; a++)
            v.kill_index(a);
        for (int o = 0; o < g->sizenum; o++) {
            v.cval(o) = -1;
            if (!v.final)
                v.df->iconst[o].kill_fwd = true;
        }
        return;
    case ATABLE_KIND_INDEX_CHANGE: {
        const int a = g->aindex2bv[e.index];
        if (a < 0)
            return;
        if (!v.final && g->first_func)
            v.df->index_chg_val[a] = (int8_t)std::clamp(v.df->index_chg_val[a] + e.minoff, -128, 127);
        for (int o = 0; o < g->sizenum; o++) {
            if (!(v.facts(a) & bit(o)))
                continue;
            int8_t nlo, nhi;
            if (!move_range(v.lo(a, o), v.hi(a, o), -e.minoff, &nlo, &nhi)) {
                v.facts(a) &= ~bit(o);
                continue;
            }
            v.lo(a, o) = nlo;
            v.hi(a, o) = nhi;
            if (nlo != 0 || nhi != 0)
                g->aindex_with_offset[a] = 1;
        }
        return;
    }
    default:
        return;
    }
}

} // namespace

bool_t Arraycheck_Fwd_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    FwdResult r;
    for (int32_t k = 0; k < g->ainfonum; k++) {
        DF_ARRAY_CHECK *df = &g->df_data[g->ainfotable[k].bbidx];
        if (has_sets(*df))
            fwd_transfer(minfo, g, k, FwdView{g, df, false}, r);
    }
    if (r.removed) {
        g->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
        g->fwd_changed = true;
    }
    g->first_func = false;
    return TRUE;
}

void initialize_fwd_info(MinfoT *minfo, GLOBAL_INFO *g)
{
    for (int32_t b = 0; b < minfo->n_bb; b++) {
        DF_ARRAY_CHECK &df = g->df_data[b];
        if (!has_sets(df))
            continue;
        for (int a = 0; a < g->aindexnum; a++)
            df.local[a].gen_fwd = df.local[a].kill_fwd = 0;
        for (int o = 0; o < g->sizenum; o++) {
            df.iconst[o].gen_fwd = -1;
            df.iconst[o].kill_fwd = false;
        }
    }
}

namespace {

// Meet of sets with ranges: `dst` = the intersection of the `srcs`, each fact with the
// intersection of the ranges (dropped when that is empty).
struct RangeSet {
    uint64_t set;
    const int8_t *lo;   // per array of this index local
    const int8_t *hi;
};

uint64_t meet(int S, const RangeSet *srcs, int n, int8_t *lo, int8_t *hi)
{
    uint64_t s = ALL;
    for (int k = 0; k < n; k++)
        s &= srcs[k].set;
    for (int o = 0; o < S; o++) {
        if (!(s & bit(o)))
            continue;
        int l = -128, h = 127;
        for (int k = 0; k < n; k++) {
            l = std::max<int>(l, srcs[k].lo[o]);
            h = std::min<int>(h, srcs[k].hi[o]);
        }
        if (l > h) {
            s &= ~bit(o);
            continue;
        }
        lo[o] = (int8_t)l;
        hi[o] = (int8_t)h;
    }
    return s;
}

// out = gen ∪ (in − kill), the passed-through ranges moved by `step`.
uint64_t transfer(int S, uint64_t in, const int8_t *inlo, const int8_t *inhi, int step, uint64_t gen,
                  const int8_t *glo, const int8_t *ghi, uint64_t kill, int8_t *lo, int8_t *hi)
{
    uint64_t out = 0;
    for (int o = 0; o < S; o++) {
        bool g_has = (gen & bit(o)) != 0;
        int8_t plo = 0, phi = 0;
        bool p_has = (in & ~kill & bit(o)) && move_range(inlo[o], inhi[o], step, &plo, &phi);
        if (!g_has && !p_has)
            continue;
        out |= bit(o);
        if (g_has && p_has) {
            lo[o] = std::min(plo, glo[o]);
            hi[o] = std::max(phi, ghi[o]);
        } else if (g_has) {
            lo[o] = glo[o];
            hi[o] = ghi[o];
        } else {
            lo[o] = plo;
            hi[o] = phi;
        }
    }
    return out;
}

bool transfer_only_pred(const BBattrT *bb)
{
    return (bb->ext_attr & (BBEXT_TRANSFER_GLUE_LAST | BBEXT_TRANSFER_PASSES)) == BBEXT_TRANSFER_GLUE_LAST;
}

struct Worklist {
    uint8_t *bits;
    Worklist(MinfoT *minfo, GLOBAL_INFO *g)
    {
        bits = static_cast<uint8_t *>(room(minfo, g, (size_t)minfo->n_bb));
        memset(bits, 1, (size_t)minfo->n_bb);
    }
};

// One forward availability solve. `placing`: the anticipation's forward step (OPT as gen).
void forward_solve(MinfoT *minfo, GLOBAL_INFO *g, bool placing)
{
    const int A = g->aindexnum, S = g->sizenum;
    const bool do_local = placing ? !g->is_no_opt_lvar : g->array_local_count >= 1;
    const bool do_const = placing ? !g->is_no_opt_const : g->array_const_count >= 1;
    for (int32_t b = minfo->n_bb - 2; b >= 1; b--) {
        DF_ARRAY_CHECK &df = g->df_data[b];
        if (!has_sets(df))
            continue;
        for (int a = 0; a < A; a++) {
            df.local[a].out = do_local ? ALL : 0;
            df.local[a].in = do_local ? ALL : 0;
            for (int o = 0; o < S; o++) {
                df.lo[R_OUT][a * S + o] = df.lo[R_IN][a * S + o] = -128;
                df.hi[R_OUT][a * S + o] = df.hi[R_IN][a * S + o] = 127;
            }
        }
        for (int o = 0; o < S; o++)
            df.iconst[o].out = df.iconst[o].in = do_const ? CONST_TOP : -1;
    }
    // Blocks with no predecessor (the pseudo entry among them) start from nothing.
    for (int32_t b = 0; b < minfo->n_bb - 1; b++) {
        DF_ARRAY_CHECK &df = g->df_data[b];
        if (!has_sets(df) || (b != 0 && g->BB[b].n_bwd > 0))
            continue;
        for (int a = 0; a < A; a++)
            df.local[a].in = df.local[a].out = 0;
        for (int o = 0; o < S; o++)
            df.iconst[o].in = df.iconst[o].out = -1;
    }
    Worklist w(minfo, g);
    RangeSet srcs[64];
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t d = 1; d < g->ndfs - 1; d++) {
            const int32_t b = g->dfs_list[d];
            assert(b != 0 && b != minfo->n_bb - 1);
            DF_ARRAY_CHECK &df = g->df_data[b];
            if (!has_sets(df) || !w.bits[b])
                continue;
            w.bits[b] = 0;
            const BB_INFO &bi = g->BB[b];
            // Predecessors that count: a transfer-glue block gives way to the other one.
            int32_t preds[3];
            const int32_t *plist = bi.bwd_entry;
            int np = bi.n_bwd;
            if (np == 2) {
                if (transfer_only_pred(minfo->bb_table[bi.bwd_entry[0]]))
                    preds[0] = bi.bwd_entry[1], plist = preds, np = 1;
                else if (transfer_only_pred(minfo->bb_table[bi.bwd_entry[1]]))
                    preds[0] = bi.bwd_entry[0], plist = preds, np = 1;
            }
            bool chg = false;
            if (do_local) {
                for (int a = 0; a < A; a++) {
                    LocalSet &ls = df.local[a];
                    const int c = df.index_chg_val[a];
                    int8_t *inlo = &df.lo[R_IN][a * S], *inhi = &df.hi[R_IN][a * S];
                    if (np > 0) {
                        RangeSet *rs = np <= 64 ? srcs : static_cast<RangeSet *>(room(minfo, g, sizeof(RangeSet) * (size_t)np));
                        int m = 0;
                        for (int k = 0; k < np; k++) {
                            DF_ARRAY_CHECK &p = g->df_data[plist[k]];
                            if (!has_sets(p))
                                continue;
                            rs[m++] = RangeSet{p.local[a].out, &p.lo[R_OUT][a * S], &p.hi[R_OUT][a * S]};
                        }
                        ls.in = m > 0 ? meet(S, rs, m, inlo, inhi) : 0;
                    }
                    uint64_t gen = placing ? ls.OPT : ls.gen_fwd;
                    const int8_t *glo = placing ? &df.lo[R_OPT][a * S] : &df.lo[R_GEN_FWD][a * S];
                    const int8_t *ghi = placing ? &df.hi[R_OPT][a * S] : &df.hi[R_GEN_FWD][a * S];
                    int8_t nlo[64], nhi[64];
                    uint64_t out = transfer(S, ls.in, inlo, inhi, -c, gen, glo, ghi, ls.kill_fwd, nlo, nhi);
                    int8_t *olo = &df.lo[R_OUT][a * S], *ohi = &df.hi[R_OUT][a * S];
                    for (int o = 0; o < S; o++) {
                        if (!(out & bit(o)))
                            continue;
                        if (!(ls.out & bit(o)) || olo[o] != nlo[o] || ohi[o] != nhi[o])
                            chg = true;
                        olo[o] = nlo[o];
                        ohi[o] = nhi[o];
                    }
                    if (out != ls.out)
                        chg = true;
                    ls.out = out;
                }
            }
            if (do_const) {
                for (int o = 0; o < S; o++) {
                    ConstSet &cs = df.iconst[o];
                    if (np > 0) {
                        int32_t v = CONST_TOP;
                        bool any = false;
                        for (int k = 0; k < np; k++) {
                            DF_ARRAY_CHECK &p = g->df_data[plist[k]];
                            if (has_sets(p))
                                v = std::min(v, p.iconst[o].out), any = true;
                        }
                        cs.in = any ? v : -1;
                    }
                    int32_t gen = placing ? cs.OPT : cs.gen_fwd;
                    int32_t out = std::max(gen, cs.kill_fwd ? -1 : cs.in);
                    if (out != cs.out)
                        cs.out = out, chg = true;
                }
            }
            if (chg) {
                changed = true;
                for (int k = 0; k < bi.n_fwd; k++)
                    w.bits[bi.fwd_entry[k]] = 1;
            }
        }
    }
}

} // namespace

void Arraycheck_Iter_REACH_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    forward_solve(minfo, g, false);
}

bool_t Arraycheck_Fwd_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    assert(!g->first_func);
    FwdResult r;
    for (int32_t k = 0; k < g->ainfonum; k++) {
        DF_ARRAY_CHECK *df = &g->df_data[g->ainfotable[k].bbidx];
        if (has_sets(*df))
            fwd_transfer(minfo, g, k, FwdView{g, df, true}, r);
    }
    if (r.removed)
        g->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
    g->fwd_changed = g->fwd_changed || r.removed || r.trimmed;
    return r.removed;
}

// ---------------------------------------------------------------------------------------
// The backward side: anticipation, widening and placement

namespace {

// Widens the instruction of a local-index check to [lo, hi] (it must be writable); lead is the
// offset of the access that the program reaches first, one of the two ends.
void widen(MinfoT *minfo, ARRAYINFO_TABLE &e, int lo, int hi, int lead)
{
    e.minoff = (int8_t)lo;
    e.maxoff = (int8_t)hi;
    write_trim(minfo, e);
    CattrT ca = instr(minfo, e);
    ca->e.ext_attr &= ~SIZECHECK_ORDER;
    if (lo != hi)
        ca->e.ext_attr |= lead == lo ? SIZECHECK_LOWER_FIRST : SIZECHECK_UPPER_FIRST;
}

// A failing check names the index of its own first access. A check may stand for later checks
// of the same index and array only when that still names the first failing access in program
// order: the block walk keeps, per anticipated check, the offset of the access reached first,
// which check instruction made it (numbered from the block's end, so that a check of another
// index or array in between shows) and whether the accesses it stands for are in an order a
// widened check reports exactly (its first access at one end, then the other end).
struct FactOrder {
    int32_t block = -1;
    int32_t seq = 0;
    int lead = 0;
    bool exact = false;
};

// The offset of a check's first access: its only offset, or the end its instruction names.
bool own_lead(MinfoT *minfo, const ARRAYINFO_TABLE &e, int *lead)
{
    if (e.minoff == e.maxoff) {
        *lead = e.minoff;
        return true;
    }
    if (planned(e))
        return false;
    const uintptr_t order = instr(minfo, e)->e.ext_attr & SIZECHECK_ORDER;
    if (order == SIZECHECK_LOWER_FIRST || order == SIZECHECK_UPPER_FIRST) {
        *lead = order == SIZECHECK_LOWER_FIRST ? e.minoff : e.maxoff;
        return true;
    }
    return false;
}

// Whether a check of the single offset lead, followed at once by the accesses of fact f with
// range [lo, hi], fails first where a check of the union reports: lead first, then the far end.
bool exact_union(int lead, const FactOrder &f, int lo, int hi, int32_t block, int32_t seq)
{
    if (f.block != block || !f.exact || (f.seq != seq && f.seq != seq - 1))
        return false;
    return (lead <= lo && f.lead == hi) || (lead >= hi && f.lead == lo);
}

// The walk's check of a local index (entry k, index number a, array number o) at instruction
// number seq of the block.
void bwd_local_check(MinfoT *minfo, GLOBAL_INFO *g, int32_t k, int a, int o, int32_t seq,
                     std::vector<FactOrder> &order)
{
    ARRAYINFO_TABLE &e = g->ainfotable[k];
    DF_ARRAY_CHECK &df = g->df_data[e.bbidx];
    const int S = g->sizenum;
    LocalSet &ls = df.local[a];
    int8_t &lo = df.lo[R_GEN_BWD][a * S + o], &hi = df.hi[R_GEN_BWD][a * S + o];
    FactOrder &f = order[(size_t)a * S + o];
    int lead = 0;
    const bool known = own_lead(minfo, e, &lead);
    if (!(ls.gen_bwd & bit(o))) {
        ls.gen_bwd |= bit(o);
        lo = e.minoff;
        hi = e.maxoff;
        f = FactOrder{e.bbidx, seq, lead, known};
        return;
    }
    const bool exact = known && e.minoff == e.maxoff && exact_union(lead, f, lo, hi, e.bbidx, seq);
    f = FactOrder{e.bbidx, seq, lead, exact};
    if (lo <= e.minoff && hi >= e.maxoff)
        return;
    lo = std::min(lo, e.minoff);
    hi = std::max(hi, e.maxoff);
    if (exact && writable(minfo, g, k)) {
        widen(minfo, e, lo, hi, lead);
        forget_sibling(g, k);
    }
}

void bwd_kill_all(GLOBAL_INFO *g, DF_ARRAY_CHECK &df)
{
    for (int a = 0; a < g->aindexnum; a++) {
        df.local[a].gen_bwd = 0;
        df.local[a].kill_bwd = ALL;
    }
    for (int o = 0; o < g->sizenum; o++) {
        df.iconst[o].gen_bwd = -1;
        df.iconst[o].kill_bwd = true;
    }
}

} // namespace

// The literal checks of one array met so far by the block walk (backward), when they form a run
// of check instructions one after another in one block whose literals step up by 0 or 1 in
// program order: low is the literal of the run's first check in program order.
struct LiteralRun {
    int32_t block = -1;
    int32_t seq = 0;
    int32_t low = 0;
    bool exact = false;
};

// The walk's check of literal index e.index of array number o (entry k) at instruction number
// seq of the block. A check of literal 0 that a run 0, 1, ..., v follows is raised to v: where
// the array is shorter, the first access to fail is the one at its length, which the raised check
// names; any other check is not raised to a larger literal that follows (it would name the later
// index instead of its own).
void bwd_literal_check(MinfoT *minfo, GLOBAL_INFO *g, int32_t k, int o, int32_t seq, std::vector<LiteralRun> &runs)
{
    ARRAYINFO_TABLE &e = g->ainfotable[k];
    int32_t &v = g->df_data[e.bbidx].iconst[o].gen_bwd;
    LiteralRun &r = runs[(size_t)o];
    const int32_t lit = (int32_t)e.index;
    if (v < 0) {
        r = LiteralRun{e.bbidx, seq, lit, true};
        v = lit;
        return;
    }
    const bool exact = r.exact && r.block == e.bbidx && (r.seq == seq || r.seq == seq - 1) &&
                       (lit == r.low || lit == r.low - 1);
    r = LiteralRun{e.bbidx, seq, std::min(r.low, lit), exact};
    if (v < lit) {
        v = lit;
        return;
    }
    if (!exact || lit != 0 || v == 0 || v > 0xFFFF || !writable(minfo, g, k))
        return;
    CattrT ca = instr(minfo, e);
    assert(Get_OPC(ca) == OPC_SIZECHECK && GET_SRC1(ca) == e.index);
    e.index = (uint16_t)v;
    src1_cattr(ca)->unit.d.data = (uint16_t)v;
    ca->e.ext_attr |= SIZECHECK_NAMES_LENGTH;
}

namespace {

// Whether entry e is a check of the same instruction as entry f.
bool same_check(const ARRAYINFO_TABLE &e, const ARRAYINFO_TABLE &f)
{
    return kind(e) == ATABLE_KIND_CHECK && kind(f) == ATABLE_KIND_CHECK && e.bbidx == f.bbidx &&
           e.codeidx == f.codeidx && !planned(e) && !planned(f);
}

// What a block anticipates at its start is its first check instruction and nothing past it: a
// check of a successor moved above another check would fail first where the program fails at
// that other access (or at a smaller offset of the same index) and name the wrong index. Only a
// check of one offset, or a literal check that still names its own literal, is anticipated;
// kills, index changes and barriers before it apply as in the block walk. The entries of one
// block are [first, last) of the table.
void anticipate_first_check(MinfoT *minfo, GLOBAL_INFO *g, int32_t first, int32_t last)
{
    int32_t fc = first;
    while (fc < last && kind(g->ainfotable[fc]) != ATABLE_KIND_CHECK)
        fc++;
    if (fc == last)
        return;
    const int A = g->aindexnum, S = g->sizenum;
    DF_ARRAY_CHECK &df = g->df_data[g->ainfotable[fc].bbidx];
    for (int a = 0; a < A; a++) {
        df.local[a].gen_bwd = 0;
        df.local[a].kill_bwd = ALL;
    }
    for (int o = 0; o < S; o++) {
        df.iconst[o].gen_bwd = -1;
        df.iconst[o].kill_bwd = true;
    }
    for (int32_t k = fc; k < last && same_check(g->ainfotable[k], g->ainfotable[fc]); k++) {
        const ARRAYINFO_TABLE &e = g->ainfotable[k];
        const int o = g->size2bv[e.arraysize];
        if (idx_const(e)) {
            if (!(instr(minfo, e)->e.ext_attr & SIZECHECK_NAMES_LENGTH))
                df.iconst[o].gen_bwd = e.index;
        } else if (e.minoff == e.maxoff) {
            const int a = g->aindex2bv[e.index];
            df.local[a].gen_bwd |= bit(o);
            df.lo[R_GEN_BWD][a * S + o] = df.hi[R_GEN_BWD][a * S + o] = e.minoff;
        }
    }
    for (int32_t k = fc - 1; k >= first; k--) {
        const ARRAYINFO_TABLE &e = g->ainfotable[k];
        switch (kind(e)) {
        case ATABLE_KIND_KILL:
        case ATABLE_KIND_MIDPOINT: {
            const int a = g->aindex2bv[e.index], o = g->size2bv[e.index];
            if (a >= 0)
                df.local[a].gen_bwd = 0;
            if (o >= 0) {
                df.iconst[o].gen_bwd = -1;
                for (int x = 0; x < A; x++)
                    df.local[x].gen_bwd &= ~bit(o);
            }
            break;
        }
        case ATABLE_KIND_JSR:
        case ATABLE_KIND_BARRIER:
            for (int a = 0; a < A; a++)
                df.local[a].gen_bwd = 0;
            for (int o = 0; o < S; o++)
                df.iconst[o].gen_bwd = -1;
            break;
        case ATABLE_KIND_INDEX_CHANGE: {
            const int a = g->aindex2bv[e.index];
            if (a < 0)
                break;
            for (int o = 0; o < S; o++) {
                if (!(df.local[a].gen_bwd & bit(o)))
                    continue;
                int8_t nlo, nhi;
                if (!move_range(df.lo[R_GEN_BWD][a * S + o], df.hi[R_GEN_BWD][a * S + o], e.minoff, &nlo, &nhi)) {
                    df.local[a].gen_bwd &= ~bit(o);
                    continue;
                }
                df.lo[R_GEN_BWD][a * S + o] = nlo;
                df.hi[R_GEN_BWD][a * S + o] = nhi;
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

bool_t Arraycheck_Bwd_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int S = g->sizenum;
    std::vector<FactOrder> order((size_t)g->aindexnum * S);
    std::vector<LiteralRun> runs((size_t)std::max(S, 1));
    int32_t seq = 0, seq_block = -1, seq_code = -1;   // the check instruction last counted
    for (int32_t k = g->ainfonum - 1; k >= 0; k--) {
        ARRAYINFO_TABLE &e = g->ainfotable[k];
        DF_ARRAY_CHECK &df = g->df_data[e.bbidx];
        if (!has_sets(df))
            continue;
        if (kind(e) == ATABLE_KIND_CHECK && (e.bbidx != seq_block || e.codeidx != seq_code || planned(e))) {
            seq++;
            seq_block = e.bbidx;
            seq_code = e.codeidx;
        }
        switch (kind(e)) {
        case ATABLE_KIND_CHECK: {
            const int o = g->size2bv[e.arraysize];
            if (idx_const(e)) {
                bwd_literal_check(minfo, g, k, o, seq, runs);
                break;
            }
            const int a = g->aindex2bv[e.index];
            if (e.minoff != 0 || e.maxoff != 0)
                g->aindex_with_offset[a] = 1;
            bwd_local_check(minfo, g, k, a, o, seq, order);
            break;
        }
        case ATABLE_KIND_KILL:
        case ATABLE_KIND_MIDPOINT: {
            const int a = g->aindex2bv[e.index], o = g->size2bv[e.index];
            if (a >= 0) {
                df.local[a].gen_bwd = 0;
                df.local[a].kill_bwd = ALL;
            }
            if (o >= 0) {
                df.iconst[o].gen_bwd = -1;
                df.iconst[o].kill_bwd = true;
                for (int x = 0; x < g->aindexnum; x++) {
                    df.local[x].gen_bwd &= ~bit(o);
                    df.local[x].kill_bwd |= bit(o);
                }
            }
            break;
        }
        case ATABLE_KIND_JSR:
        case ATABLE_KIND_BARRIER:
            bwd_kill_all(g, df);
            break;
        case ATABLE_KIND_INDEX_CHANGE: {
            const int a = g->aindex2bv[e.index];
            if (a < 0)
                break;
            if (g->first_func)
                df.index_chg_val[a] = (int8_t)std::clamp(df.index_chg_val[a] + e.minoff, -128, 127);
            for (int o = 0; o < S; o++) {
                if (!(df.local[a].gen_bwd & bit(o)))
                    continue;
                int8_t nlo, nhi;
                if (!move_range(df.lo[R_GEN_BWD][a * S + o], df.hi[R_GEN_BWD][a * S + o], e.minoff, &nlo, &nhi)) {
                    df.local[a].gen_bwd &= ~bit(o);
                    df.local[a].kill_bwd |= bit(o);
                    continue;
                }
                df.lo[R_GEN_BWD][a * S + o] = nlo;
                df.hi[R_GEN_BWD][a * S + o] = nhi;
                if (nlo != 0 || nhi != 0)
                    g->aindex_with_offset[a] = 1;
                FactOrder &f = order[(size_t)a * S + o];
                f.lead += e.minoff;
                f.exact = f.exact && (f.lead == nlo || f.lead == nhi);
            }
            break;
        }
        default:
            break;
        }
    }
    g->first_func = false;
    for (int32_t first = 0, last; first < g->ainfonum; first = last) {
        last = first + 1;
        while (last < g->ainfonum && g->ainfotable[last].bbidx == g->ainfotable[first].bbidx)
            last++;
        if (has_sets(g->df_data[g->ainfotable[first].bbidx]))
            anticipate_first_check(minfo, g, first, last);
    }
    g->is_no_opt_lvar = g->is_no_opt_const = true;
    for (int32_t b = 1; b < minfo->n_bb - 1; b++) {
        DF_ARRAY_CHECK &df = g->df_data[b];
        if (!has_sets(df))
            continue;
        for (int a = 0; a < g->aindexnum; a++)
            if (df.local[a].gen_bwd)
                g->is_no_opt_lvar = false;
        for (int o = 0; o < S; o++)
            if (df.iconst[o].gen_bwd >= 0)
                g->is_no_opt_const = false;
    }
    return TRUE;
}

void Arraycheck_Iter_OPT_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int A = g->aindexnum, S = g->sizenum;
    const int32_t nbb = minfo->n_bb;
    // Start: nothing anticipated anywhere (a least solution: a loop that may never reach a
    // check anticipates nothing).
    for (int32_t b = 0; b < nbb; b++) {
        DF_ARRAY_CHECK &df = g->df_data[b];
        if (!has_sets(df))
            continue;
        for (int a = 0; a < A; a++)
            df.local[a].in_earl = df.local[a].OPT = 0;
        for (int o = 0; o < S; o++)
            df.iconst[o].in_earl = df.iconst[o].OPT = -1;
    }
    {
        Worklist w(minfo, g);
        RangeSet srcs[64];
        bool changed = true;
        while (changed) {
            changed = false;
            for (int32_t d = g->ndfs - 2; d >= 1; d--) {
                const int32_t b = g->dfs_list[d];
                assert(b != 0 && b != nbb - 1);
                DF_ARRAY_CHECK &df = g->df_data[b];
                if (!has_sets(df) || !w.bits[b])
                    continue;
                w.bits[b] = 0;
                const BB_INFO &bi = g->BB[b];
                bool chg = false;
                if (!g->is_no_opt_lvar) {
                    for (int a = 0; a < A; a++) {
                        LocalSet &ls = df.local[a];
                        const int c = df.index_chg_val[a];
                        int8_t *olo = &df.lo[R_OPT][a * S], *ohi = &df.hi[R_OPT][a * S];
                        if (bi.n_fwd > 0) {
                            RangeSet *rs = bi.n_fwd <= 64 ? srcs : static_cast<RangeSet *>(room(minfo, g, sizeof(RangeSet) * (size_t)bi.n_fwd));
                            int m = 0;
                            bool exit_succ = false;
                            for (int k = 0; k < bi.n_fwd; k++) {
                                DF_ARRAY_CHECK &s = g->df_data[bi.fwd_entry[k]];
                                if (!has_sets(s)) {
                                    exit_succ = true;
                                    continue;
                                }
                                rs[m++] = RangeSet{s.local[a].in_earl, &s.lo[R_IN_EARL][a * S], &s.hi[R_IN_EARL][a * S]};
                            }
                            ls.OPT = exit_succ || m == 0 ? 0 : meet(S, rs, m, olo, ohi);
                        }
                        int8_t nlo[64], nhi[64];
                        uint64_t ie = transfer(S, ls.OPT, olo, ohi, c, ls.gen_bwd, &df.lo[R_GEN_BWD][a * S],
                                               &df.hi[R_GEN_BWD][a * S], ls.kill_bwd, nlo, nhi);
                        int8_t *ilo = &df.lo[R_IN_EARL][a * S], *ihi = &df.hi[R_IN_EARL][a * S];
                        for (int o = 0; o < S; o++) {
                            if (!(ie & bit(o)))
                                continue;
                            if (!(ls.in_earl & bit(o)) || ilo[o] != nlo[o] || ihi[o] != nhi[o])
                                chg = true;
                            ilo[o] = nlo[o];
                            ihi[o] = nhi[o];
                        }
                        if (ie != ls.in_earl)
                            chg = true;
                        ls.in_earl = ie;
                    }
                }
                if (!g->is_no_opt_const) {
                    for (int o = 0; o < S; o++) {
                        ConstSet &cs = df.iconst[o];
                        if (bi.n_fwd > 0) {
                            // every successor's first check of the array, the same literal (a
                            // smaller one placed here would name itself where a successor fails
                            // at its own larger literal)
                            int32_t v = CONST_TOP;
                            for (int k = 0; k < bi.n_fwd; k++) {
                                DF_ARRAY_CHECK &s = g->df_data[bi.fwd_entry[k]];
                                const int32_t w = has_sets(s) ? s.iconst[o].in_earl : -1;
                                v = v == CONST_TOP || v == w ? w : -1;
                            }
                            cs.OPT = v;
                        }
                        int32_t ie = std::max(cs.gen_bwd, cs.kill_bwd ? -1 : cs.OPT);
                        if (ie != cs.in_earl)
                            cs.in_earl = ie, chg = true;
                    }
                }
                if (chg) {
                    changed = true;
                    for (int k = 0; k < bi.n_bwd; k++)
                        w.bits[bi.bwd_entry[k]] = 1;
                }
            }
        }
    }
    // Availability with the checks placed at the ends of blocks.
    forward_solve(minfo, g, true);
    // Narrowing: keep what every successor anticipates and has available on entry.
    bool no_lvar = true, no_const = true;
    for (int32_t d = g->ndfs - 2; d >= 1; d--) {
        const int32_t b = g->dfs_list[d];
        DF_ARRAY_CHECK &df = g->df_data[b];
        if (!has_sets(df))
            continue;
        const BB_INFO &bi = g->BB[b];
        const bool no_place = Is_intry_bbattr(minfo->bb_table[b]);
        for (int a = 0; a < A && !g->is_no_opt_lvar; a++) {
            LocalSet &ls = df.local[a];
            if (!ls.OPT)
                continue;
            uint64_t X = ALL;
            for (int k = 0; k < bi.n_fwd; k++) {
                DF_ARRAY_CHECK &s = g->df_data[bi.fwd_entry[k]];
                X &= has_sets(s) ? (s.local[a].in & s.local[a].in_earl) : 0;
            }
            if (no_place)
                X = 0;
            for (int o = 0; o < S; o++) {
                if (!(X & ls.OPT & bit(o)))
                    continue;
                int lo = -128, hi = 127;
                for (int k = 0; k < bi.n_fwd; k++) {
                    DF_ARRAY_CHECK &s = g->df_data[bi.fwd_entry[k]];
                    lo = std::max({lo, (int)s.lo[R_IN][a * S + o], (int)s.lo[R_IN_EARL][a * S + o]});
                    hi = std::min({hi, (int)s.hi[R_IN][a * S + o], (int)s.hi[R_IN_EARL][a * S + o]});
                }
                lo = std::max<int>(lo, df.lo[R_OPT][a * S + o]);
                hi = std::min<int>(hi, df.hi[R_OPT][a * S + o]);
                if (lo > hi) {
                    X &= ~bit(o);
                    continue;
                }
                df.lo[R_OPT][a * S + o] = (int8_t)lo;
                df.hi[R_OPT][a * S + o] = (int8_t)hi;
            }
            ls.OPT &= X;
            ls.in_earl &= X | ls.gen_bwd;
            if (ls.OPT)
                no_lvar = false;
        }
        for (int o = 0; o < S && !g->is_no_opt_const; o++) {
            ConstSet &cs = df.iconst[o];
            if (cs.OPT < 0)
                continue;
            int32_t v = no_place ? -1 : cs.OPT;
            for (int k = 0; k < bi.n_fwd; k++) {
                DF_ARRAY_CHECK &s = g->df_data[bi.fwd_entry[k]];
                if (!has_sets(s) || s.iconst[o].in_earl != v || s.iconst[o].in < v)
                    v = -1;
            }
            cs.OPT = v;
            cs.in_earl = std::max(cs.gen_bwd, cs.kill_bwd ? -1 : cs.OPT);
            if (cs.OPT >= 0)
                no_const = false;
        }
    }
    // Pruning: a check every predecessor already places at its end is not placed again.
    if (!no_lvar || !no_const) {
        for (int32_t d = 1; d < g->ndfs - 1; d++) {
            const int32_t b = g->dfs_list[d];
            DF_ARRAY_CHECK &df = g->df_data[b];
            if (!has_sets(df))
                continue;
            const BB_INFO &bi = g->BB[b];
            for (int a = 0; a < A && !no_lvar; a++) {
                LocalSet &ls = df.local[a];
                if (!ls.OPT || g->aindex_with_offset[a])
                    continue;
                uint64_t Y = ALL;
                for (int k = 0; k < bi.n_bwd; k++) {
                    DF_ARRAY_CHECK &p = g->df_data[bi.bwd_entry[k]];
                    Y &= has_sets(p) ? p.local[a].OPT : 0;
                }
                if (bi.n_bwd == 0)
                    Y = 0;
                ls.OPT &= ~Y;
            }
            for (int o = 0; o < S && !no_const; o++) {
                ConstSet &cs = df.iconst[o];
                if (cs.OPT < 0 || bi.n_bwd == 0)
                    continue;
                bool smaller = false;
                for (int k = 0; k < bi.n_bwd; k++) {
                    DF_ARRAY_CHECK &p = g->df_data[bi.bwd_entry[k]];
                    if (!has_sets(p) || p.iconst[o].OPT < cs.OPT)
                        smaller = true;
                }
                if (!smaller)
                    cs.OPT = -1;
            }
        }
    }
    g->is_no_opt_lvar = no_lvar;
    g->is_no_opt_const = no_const;
}

namespace {

constexpr int32_t NO_PLACE = -2;

bool placeable_after(MinfoT *minfo, const ARRAYINFO_TABLE &e)
{
    if (e.codeidx < 0)
        return false;
    const unsigned opc = Get_OPC(instr(minfo, e));
    return opc >= N_OPC_QUADRUPLE || !(opc_info_quadruple[opc] & (OPCQ_CONTROL_TRANSFER | OPCQ_LEAVES_METHOD));
}

struct Planner {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    ARRAYINFO_TABLE *plans = nullptr;
    int32_t *plan_pos = nullptr;     // the table position each plan goes before
    int32_t nplans = 0, maxplans = 0;
    bool changed = false;

    void plan(int32_t pos, int32_t dfsnum, int32_t b, int32_t codeidx, int a_local, int array, int lo, int hi, bool literal)
    {
        if (pos == NO_PLACE)
            return;
        if (nplans >= maxplans) {
            int32_t cap = std::max(16, maxplans * 2);
            auto *p = static_cast<ARRAYINFO_TABLE *>(room(minfo, g, sizeof(ARRAYINFO_TABLE) * (size_t)cap));
            auto *q = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)cap));
            if (nplans > 0) {
                memcpy(p, plans, sizeof(ARRAYINFO_TABLE) * (size_t)nplans);
                memcpy(q, plan_pos, sizeof(int32_t) * (size_t)nplans);
            }
            plans = p, plan_pos = q, maxplans = cap;
        }
        ARRAYINFO_TABLE &e = plans[nplans];
        e = ARRAYINFO_TABLE{};
        e.dfsnum = (uint16_t)dfsnum;
        e.bbidx = (uint16_t)b;
        e.codeidx = codeidx;
        e.cattr = nullptr;
        e.atable_attr = (uint16_t)(ATABLE_KIND_CHECK | ATABLE_ATTR_INSERTED | (literal ? ATABLE_ATTR_IDX_CONST : 0));
        e.index = (uint16_t)a_local;
        e.arraysize = (uint16_t)array;
        e.minoff = (int8_t)lo;
        e.maxoff = (int8_t)hi;
        plan_pos[nplans++] = pos;
        changed = true;
    }
    // Plans the pending checks of index number a (all arrays in `mask`) at (pos, codeidx).
    void plan_index(DF_ARRAY_CHECK &df, uint64_t &pending, int a, uint64_t mask, int32_t pos, int32_t dfsnum,
                    int32_t b, int32_t codeidx)
    {
        const int S = g->sizenum;
        for (int o = 0; o < S; o++)
            if (pending & mask & bit(o))
                plan(pos, dfsnum, b, codeidx, g->bv2aindex[a], g->bv2size[o], df.lo[R_OPT][a * S + o],
                     df.hi[R_OPT][a * S + o], false);
        pending &= ~mask;
    }
    void plan_const(int32_t &pending, int o, int32_t pos, int32_t dfsnum, int32_t b, int32_t codeidx)
    {
        if (pending >= 0 && pending <= 0xFFFF)
            plan(pos, dfsnum, b, codeidx, pending, g->bv2size[o], 0, 0, true);
        pending = -1;
    }
};

} // namespace

bool_t Arraycheck_Bwd_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    assert(!g->first_func);
    const int A = g->aindexnum, S = g->sizenum;
    // Where each block's entries lie in the table.
    auto *first = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)g->ndfs));
    auto *last = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)g->ndfs));
    {
        int32_t k = 0;
        for (int32_t d = 0; d < g->ndfs; d++) {
            first[d] = k;
            while (k < g->ainfonum && g->ainfotable[k].dfsnum == d)
                k++;
            last[d] = k;
        }
    }
    Planner P{minfo, g};
    for (int32_t d = g->ndfs - 2; d >= 1; d--) {
        const int32_t b = g->dfs_list[d];
        DF_ARRAY_CHECK &df = g->df_data[b];
        if (!has_sets(df))
            continue;
        const BBattrT *bb = minfo->bb_table[b];
        // The pending checks (copies: the block's OPT stays for the record).
        uint64_t pend[64 * 4];
        uint64_t *pending = A <= 256 ? pend : static_cast<uint64_t *>(room(minfo, g, sizeof(uint64_t) * (size_t)A));
        int32_t cpend[64];
        for (int a = 0; a < A; a++)
            pending[a] = g->is_no_opt_lvar ? 0 : df.local[a].OPT;
        for (int o = 0; o < S; o++)
            cpend[o] = g->is_no_opt_const ? -1 : df.iconst[o].OPT;
        for (int32_t k = last[d] - 1; k >= first[d]; k--) {
            ARRAYINFO_TABLE &e = g->ainfotable[k];
            // Checks planned after an instruction that transfers control are not made.
            const int32_t after = placeable_after(minfo, e) ? k : NO_PLACE;
            switch (kind(e)) {
            case ATABLE_KIND_CHECK: {
                const int o = g->size2bv[e.arraysize];
                // Nothing pending moves above another check: what it stands for goes right
                // after it (the entries of one instruction are neighbours in the table).
                if (k + 1 == last[d] || !same_check(g->ainfotable[k + 1], e)) {
                    for (int a = 0; a < A; a++) {
                        uint64_t other = ALL;
                        for (int32_t j = k; j >= first[d] && same_check(g->ainfotable[j], e); j--)
                            if (!idx_const(g->ainfotable[j]) && g->aindex2bv[g->ainfotable[j].index] == a)
                                other &= ~bit(g->size2bv[g->ainfotable[j].arraysize]);
                        P.plan_index(df, pending[a], a, other, after, d, b, e.codeidx);
                    }
                    for (int x = 0; x < S; x++) {
                        bool own = false;
                        for (int32_t j = k; j >= first[d] && same_check(g->ainfotable[j], e); j--)
                            own |= idx_const(g->ainfotable[j]) && g->size2bv[g->ainfotable[j].arraysize] == x;
                        if (!own)
                            P.plan_const(cpend[x], x, after, d, b, e.codeidx);
                    }
                }
                if (idx_const(e)) {
                    // not raised to the successors' literal (it would name their index)
                    cpend[o] = -1;
                    break;
                }
                const int a = g->aindex2bv[e.index];
                if (!(pending[a] & bit(o)))
                    break;
                // The check covers what the successors perform when its range holds theirs. It is
                // not widened to theirs: a failing check would then name an index of theirs
                // where the program fails at its own access first, or at another access of the
                // successor taken; their checks stay.
                pending[a] &= ~bit(o);
                break;
            }
            case ATABLE_KIND_JSR:
            case ATABLE_KIND_BARRIER:
                for (int a = 0; a < A; a++)
                    P.plan_index(df, pending[a], a, ALL, after, d, b, e.codeidx);
                for (int o = 0; o < S; o++)
                    P.plan_const(cpend[o], o, after, d, b, e.codeidx);
                break;
            case ATABLE_KIND_KILL:
            case ATABLE_KIND_MIDPOINT: {
                const int a = g->aindex2bv[e.index], o = g->size2bv[e.index];
                if (a >= 0)
                    P.plan_index(df, pending[a], a, ALL, after, d, b, e.codeidx);
                if (o >= 0) {
                    P.plan_const(cpend[o], o, after, d, b, e.codeidx);
                    for (int x = 0; x < A; x++)
                        P.plan_index(df, pending[x], x, bit(o), after, d, b, e.codeidx);
                }
                break;
            }
            case ATABLE_KIND_INDEX_CHANGE: {
                const int a = g->aindex2bv[e.index];
                if (a < 0)
                    break;
                for (int o = 0; o < S; o++) {
                    if (!(pending[a] & bit(o)))
                        continue;
                    int8_t nlo, nhi;
                    if (!move_range(df.lo[R_OPT][a * S + o], df.hi[R_OPT][a * S + o], e.minoff, &nlo, &nhi)) {
                        pending[a] &= ~bit(o);
                        continue;
                    }
                    df.lo[R_OPT][a * S + o] = nlo;
                    df.hi[R_OPT][a * S + o] = nhi;
                    if (nlo != 0 || nhi != 0)
                        g->aindex_with_offset[a] = 1;
                }
                break;
            }
            default:
                break;
            }
        }
        // What is still pending goes to the block start, unless the block starts with what must
        // stay first (a handler, a transfer entry, a subroutine).
        const bool fixed_start = (bb->attr & (BBATTR_HANDLER_ENTRY_POINT | BBATTR_JSR_ENTRY_POINT)) ||
                                 Is_transfer_point_bbattr(bb) || Is_transfer_entry_point_bbattr(bb) || bb->n_code == 0;
        for (int a = 0; a < A; a++) {
            if (fixed_start)
                pending[a] = 0;
            P.plan_index(df, pending[a], a, ALL, -1, d, b, -1);
        }
        for (int o = 0; o < S; o++) {
            if (fixed_start)
                cpend[o] = -1;
            P.plan_const(cpend[o], o, -1, d, b, -1);
        }
    }
    if (P.nplans > 0) {
        // Into the table: a plan after its entry (or before its block's entries), in block order.
        struct Key {
            int32_t dfsnum, pos, plan, from;
        };
        const int32_t total = g->ainfonum + P.nplans;
        auto *keys = static_cast<Key *>(room(minfo, g, sizeof(Key) * (size_t)total));
        int32_t n = 0;
        for (int32_t k = 0; k < g->ainfonum; k++)
            keys[n++] = Key{g->ainfotable[k].dfsnum, k, 0, k};
        for (int32_t k = 0; k < P.nplans; k++)
            keys[n++] = Key{P.plans[k].dfsnum, P.plan_pos[k], 1, k};
        std::stable_sort(keys, keys + n, [](const Key &x, const Key &y) {
            if (x.dfsnum != y.dfsnum)
                return x.dfsnum < y.dfsnum;
            if (x.pos != y.pos)
                return x.pos < y.pos;
            return x.plan < y.plan;
        });
        auto *t = static_cast<ARRAYINFO_TABLE *>(room(minfo, g, sizeof(ARRAYINFO_TABLE) * (size_t)total));
        for (int32_t k = 0; k < n; k++)
            t[k] = keys[k].plan ? P.plans[keys[k].from] : g->ainfotable[keys[k].from];
        g->ainfotable = t;
        g->ainfonum = total;
        g->ainfomax = total;
    }
    return P.changed;
}

bool_t Insert_SIZECHECKs(MinfoT *minfo, GLOBAL_INFO *g)
{
    for (int32_t k = g->ainfonum - 1; k >= 0; k--) {
        const ARRAYINFO_TABLE &e = g->ainfotable[k];
        if (!planned(e) || kind(e) != ATABLE_KIND_CHECK)
            continue;
        int shift = 0, at;
        if (e.codeidx >= 0) {
            if (!InsertNOP_codeattr(minfo, e.bbidx, e.codeidx, 0, 2, &shift))
                jit_stage_exit(-16);
            at = e.codeidx + shift + 1;
        } else {
            if (!InsertNOP_codeattr(minfo, e.bbidx, 0, 2, 0, &shift))
                jit_stage_exit(-16);
            at = 0;
        }
        BBattrT *bb = minfo->bb_table[e.bbidx];
        CattrT len = bb->ca_table[at], chk = bb->ca_table[at + 1];
        assert(Get_REMOVED(len) && Get_REMOVED(chk));
        if (g->tmp_lvar < 0) {
            g->tmp_lvar = minfo->nlocals;
            minfo->nlocals = jit_local_count(minfo, minfo->nlocals + 1u, "the array checks' length local");
        }
        // The pair belongs to the frame and source position of the instruction it follows (or,
        // at the block start, of the first one).
        const CattrT near = bb->ca_table[e.codeidx >= 0 ? at - 1 : 2];
        for (CattrT c : {len, chk}) {
            c->attr = 0;
            c->e.ext_attr = 0;
            c->u.index = 0;
            c->bc_pos = near->bc_pos;
            QUAD(c).mb = QUAD(near).mb;
        }
        len->attr = (len->attr & ~0xFFu) | OPC_ARRAYLENGTH;
        QUAD(len).tag_opc = (uint16_t)((QUAD(len).tag_opc & ~(TAG_OPC_REMOVED | TAG_OPC_SHAPE)) | UD_SINGLEOPRND | TAG_OPC_EXCEPTION_FREE);
        QUAD(len).destination = data_unit{};
        QUAD(len).destination.unit.tag = (uint16_t)(MC_LOCAL | (TP_INT << 4));
        QUAD(len).destination.unit.d.data = (uint16_t)g->tmp_lvar;
        QUAD(len).source.s.first = data_unit{};
        QUAD(len).source.s.first.unit.tag = (uint16_t)(MC_LOCAL | (TP_OBJECT << 4));
        QUAD(len).source.s.first.unit.d.data = e.arraysize;
        QUAD(len).source.s.second = data_unit{};

        const bool range = e.minoff != 0 || e.maxoff != 0;
        chk->attr = (chk->attr & ~0xFFu) | (range ? OPC_SIZECHECK_RANGE : OPC_SIZECHECK);
        // the exception bits the front end gives a check
        QUAD(chk).tag_opc = (uint16_t)(((QUAD(chk).tag_opc & ~(TAG_OPC_REMOVED | TAG_OPC_SHAPE | TAG_OPC_EXCEPTION_FREE)) |
                                        UD_DOUBLEOPRND | 0x2000u));
        QUAD(chk).destination = data_unit{};
        QUAD(chk).destination.unit.tag = (uint16_t)(MC_NOT_USE | (TP_OBJECT << 4));
        QUAD(chk).destination.unit.d.data = e.arraysize;
        QUAD(chk).source.s.first = data_unit{};
        QUAD(chk).source.s.second = data_unit{};
        QUAD(chk).source.s.second.unit.tag = (uint16_t)(MC_LOCAL | (TP_INT << 4));
        QUAD(chk).source.s.second.unit.d.data = (uint16_t)g->tmp_lvar;
        if (idx_const(e)) {
            assert(!range);
            QUAD(chk).source.s.first.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
        } else {
            QUAD(chk).source.s.first.unit.tag = (uint16_t)(MC_LOCAL | (TP_INT << 4));
        }
        QUAD(chk).source.s.first.unit.d.data = e.index;
        chk->e.ext_attr = range ? ((uintptr_t)(uint8_t)e.minoff | ((uintptr_t)(uint8_t)e.maxoff << 8)) : 0;
        g->inserted = true;
    }
    if (g->inserted)
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
    return TRUE;
}

} // namespace arraycheck

using namespace arraycheck;

int dataflow_Q_arraycheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if ((optionsSet.compile && queryOption("NQARRAYCHECK")) || (minfo->method_attrib & MATTR_NO_QARRAYCHECK_WORK) ||
        !(minfo->method_attrib & MATTR_QUADRUPLE))
        return 0;
    assert(!Is_big_room_used_dfa_attr(dfa_attr));
    jit_dataflow_open_room(dfa_attr);
    GLOBAL_INFO g{};
    g.dfa_attr = dfa_attr;
    g.first_func = true;
    g.tmp_lvar = -1;
    g.ndfs = CreateDFSforDFQuadruple(minfo, dfa_attr, &g.dfs_list);
    TableBuilder tb{minfo, &g, nullptr, nullptr};
    if (!tb.build() || (number_and_compact(minfo, &g, tb.use_index, tb.use_size), g.ainfonum == 0)) {
        minfo->method_attrib |= MATTR_NO_QARRAYCHECK_WORK;
        jit_dataflow_close_room(dfa_attr);
        return 0;
    }
    assert(g.sizenum <= BITVEC_BASEBITS && "ginfo.sizenum <= BITVEC_BASEBITS");
    if (!alloc_blocks(minfo, &g)) {
        jit_dataflow_close_room(dfa_attr);
        return 0;
    }
    create_bb_info(minfo, &g);
    bool is_inserted = false, no_need_fwd = false;
    Arraycheck_Bwd_Init_Dataflow_B(minfo, &g);
    if (!g.is_no_opt_lvar || !g.is_no_opt_const) {
        Arraycheck_Fwd_Init_Dataflow_B(minfo, &g);
        no_need_fwd = true;
        Arraycheck_Iter_OPT_Dataflow_B(minfo, &g);
        if ((!g.is_no_opt_lvar || !g.is_no_opt_const) && Arraycheck_Bwd_Final_Dataflow_B(minfo, &g)) {
            is_inserted = true;
            dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
            no_need_fwd = false;
        }
        if (!no_need_fwd)
            initialize_fwd_info(minfo, &g);
    }
    if (!no_need_fwd)
        Arraycheck_Fwd_Init_Dataflow_B(minfo, &g);
    Arraycheck_Iter_REACH_Dataflow_B(minfo, &g);
    Arraycheck_Fwd_Final_Dataflow_B(minfo, &g);
    // Planned checks are made real whenever a check was removed or shortened, whatever it
    // relied on.
    if (is_inserted && g.fwd_changed)
        Insert_SIZECHECKs(minfo, &g);
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
