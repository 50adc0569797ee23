// Local-slot colouring: usage, interference, the merging rounds of one register class, the dense
// renumbering and the transfer point's copy set and locals map.
#include "coloring_quad.h"

#include <cassert>
#include <cstring>

#include "dfQ_util.h"
#include "jit_livevar.h"
#include "jit_stack.h"

namespace {

bool has(const BitVec &s, int n, int j)
{
    return BITVEC_IS_SET(s, n, j);
}

// An empty set of n members from the scratch room (inline up to 64 members).
bool new_set(MinfoT *minfo, DFA_ATTR_TYPE *d, BitVec &s, int n)
{
    s.b = 0;
    if (n <= BITVEC_BASEBITS)
        return true;
    s.v = static_cast<uint64_t *>(jit_dataflow_room_alloc(minfo, d, (size_t)dfq::round8(NBASES_NBITS(n) * 8)));
    if (s.v == nullptr)
        return false;
    BITVEC_FILL(s, n, false);
    return true;
}

void set_union(BitVec &dst, BitVec &src, int n)
{
    BITVEC_UPDATE(dst, nullptr, &src, n);
}

void set_clear(BitVec &s, int n)
{
    BITVEC_FILL(s, n, false);
}

// A double rounded through memory: the x87 unit keeps more precision in its registers.
double to_double(double x)
{
    volatile double r = x;
    return r;
}

bool scanned(const BBattrT *bb)
{
    return bb->n_code != 0 && !Is_unreach_bbattr(bb);
}

template <typename F>
void for_each_local_operand(CattrT ca, F f)
{
    dfq::for_each_source(ca, [&](data_unit *du) {
        if (Get_memclass_dunit(du) == MC_LOCAL)
            f(du);
    });
    if (Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL)
        f(dest_cattr(ca));
}

void note_usage(const data_unit *du, BitVec &int_used, BitVec &fp_used, uint16_t *lvattr, int n)
{
    int v = data_dunit(du);
    unsigned tp = Get_type_dunit(du);
    auto mark = [&](int slot, uint16_t bits, BitVec &used) {
        assert(slot < n && "a local operand inside the method's locals");
        lvattr[slot] |= bits;
        BITVEC_ADD(used, n, slot);
    };
    switch (tp) {
    case 0: break;
    case TP_INT: mark(v, LVATTR_INT, int_used); break;
    case TP_OBJECT:
    case TP_EADDRESS:
    case TP_SADDRESS: mark(v, LVATTR_OBJECT, int_used); break;
    case TP_LONG:
        mark(v, LVATTR_LONG_FIRST, int_used);
        mark(v + 1, LVATTR_LONG_SECOND, int_used);
        break;
    case TP_FLOAT: mark(v, LVATTR_FLOAT, fp_used); break;
    case TP_DOUBLE:
        mark(v, LVATTR_DOUBLE_FIRST, fp_used);
        mark(v + 1, LVATTR_DOUBLE_SECOND, fp_used);
        break;
    default: assert(!"a local operand of a type that has no register class"); break;
    }
}

void add_edge(BitVec *ig, int n, int a, int b)
{
    assert(ig != nullptr && "the graph of the class exists");
    BITVEC_ADD(ig[a], n, b);
    BITVEC_ADD(ig[b], n, a);
}

void interfere(MinfoT *minfo, BitVec *int_ig, BitVec *fp_ig, int d, int t, const uint16_t *lvattr, int n)
{
    if ((lvattr[d] & LVATTR_INT_CLASS) && (lvattr[t] & LVATTR_INT_CLASS)) {
        add_edge(int_ig, n, d, t);
        if ((lvattr[d] & LVATTR_LONG_FIRST) && d + 1 < n && d + 1 != t)
            add_edge(int_ig, n, d + 1, t);
    } else if ((lvattr[d] & LVATTR_FP_CLASS) && (lvattr[t] & LVATTR_FP_CLASS)) {
        add_edge(fp_ig, n, d, t);
        if ((lvattr[d] & LVATTR_DOUBLE_FIRST) && d + 1 < n && d + 1 != t)
            add_edge(fp_ig, n, d + 1, t);
    }
    (void)minfo;
}

// The receipts of argument words that arrive in registers: the leading quadruples of the
// method's first block, one per such word (two words for a long), in order; f(opcode, local).
template <typename F>
void for_each_argument_receipt(MinfoT *minfo, F f)
{
    BBattrT *first = minfo->n_bb > 1 && minfo->bb_table[0]->n_fwd_entry >= 1
                         ? minfo->bb_table[minfo->bb_table[0]->fwd_entry[0]]
                         : nullptr;
    int args = minfo->mb != nullptr ? minfo->mb->args_size : 0;
    uint32_t at = 0;
    for (int w = 0; first != nullptr && w < args && w < minfo->n_expand_locals_by_arg; w++, at++) {
        if (at >= first->n_code)
            break;
        CattrT ca = first->ca_table[at];
        unsigned opc = Get_OPC(ca);
        assert(!Get_REMOVED(ca) && (opc == OPC_IPARAM || opc == OPC_APARAM || opc == OPC_LPARAM));
        if (Get_REMOVED(ca) || Get_memclass_dunit(dest_cattr(ca)) != MC_LOCAL ||
            (opc != OPC_IPARAM && opc != OPC_APARAM && opc != OPC_LPARAM))
            break;
        f(opc, (int)data_dunit(dest_cattr(ca)));
        if (opc == OPC_LPARAM)
            w++;
    }
}

} // namespace

int count_set_bits(const BitVec &bitvec, int nbits)
{
    return BITVEC_COUNT(bitvec, nbits);
}

bool_t create_preliminary_info_for_coloring(MinfoT *minfo, DFA_ATTR_TYPE *d, BitVec *int_used_p, BitVec *fp_used_p,
                                            uint16_t **lvattr_p)
{
    int n = minfo->nlocals;
    assert(n > 0);
    auto *lvattr = static_cast<uint16_t *>(jit_dataflow_room_alloc(minfo, d, (size_t)dfq::round8(n * 2)));
    if (lvattr == nullptr || !new_set(minfo, d, *int_used_p, n) || !new_set(minfo, d, *fp_used_p, n))
        return 1;
    memset(lvattr, 0, (size_t)n * 2);
    for (int b = 1; b < minfo->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!scanned(bb))
            continue;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca))
                continue;
            for_each_local_operand(ca, [&](data_unit *du) { note_usage(du, *int_used_p, *fp_used_p, lvattr, n); });
        }
    }
    *lvattr_p = lvattr;
    return 0;
}

// The local d defined at position p of block b (-1: on entry) interferes with every other local
// live across that point.
void set_interference_bit(MinfoT *minfo, BitVec *int_ig, BitVec *fp_ig, int def_lvidx, const uint16_t *lvattr,
                          int nlocals, LrangeChainT **lrange_chain, int bbidx, int def_codeidx)
{
    assert(def_codeidx >= -1 && def_codeidx < (int)minfo->bb_table[bbidx]->n_code);
    for (int t = 0; t < nlocals; t++) {
        if (t == def_lvidx)
            continue;
        LrangeChainT e = lrange_chain[t][bbidx];
        if (e.through == 0)
            continue;
        bool hit = e.through == LRANGE_THROUGH;
        for (live_range_list *r = hit ? nullptr : e.list; r != nullptr && !hit; r = r->next) {
            if (def_codeidx == -1)
                hit = r->def == LRANGE_OPEN;
            else
                hit = (int16_t)r->def < def_codeidx && (r->lastuse > def_codeidx || r->lastuse == LRANGE_OPEN);
        }
        if (hit)
            interfere(minfo, int_ig, fp_ig, def_lvidx, t, lvattr, nlocals);
    }
}

// The destination of a monitor entry keeps what the matching exit needs: it shares no slot.
void set_interference_bit_FORCEALL(MinfoT *minfo, BitVec *int_ig, BitVec *fp_ig, int def_lvidx,
                                   const uint16_t *lvattr, int nlocals)
{
    for (int t = 0; t < nlocals; t++)
        if (t != def_lvidx)
            interfere(minfo, int_ig, fp_ig, def_lvidx, t, lvattr, nlocals);
}

bool_t create_interference_graph(MinfoT *minfo, DFA_ATTR_TYPE *d, BitVec **int_ig_p, BitVec **fp_ig_p,
                                 const BitVec &int_used, const BitVec &fp_used, const uint16_t *lvattr)
{
    int n = minfo->nlocals;
    auto make = [&](const BitVec &used) -> BitVec * {
        if (count_set_bits(used, n) == 0)
            return nullptr;
        auto *g = static_cast<BitVec *>(jit_dataflow_room_alloc(minfo, d, (size_t)dfq::round8(n * 8)));
        if (g == nullptr)
            return reinterpret_cast<BitVec *>(-1);
        for (int i = 0; i < n; i++)
            if (!new_set(minfo, d, g[i], n))
                return reinterpret_cast<BitVec *>(-1);
        return g;
    };
    BitVec *fail = reinterpret_cast<BitVec *>(-1);
    BitVec *int_ig = make(int_used), *fp_ig = make(fp_used);
    if (int_ig == fail || fp_ig == fail)
        return 1;
    auto **ranges = static_cast<LrangeChainT **>(minfo->lrange_chain);
    int nlive = LiveVar_Q_nbits(minfo);
    for (int b = 1; b < minfo->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!scanned(bb))
            continue;
        if ((bb->attr & BBATTR_HANDLER_ENTRY_POINT) || Is_transfer_entry_point_bbattr(bb))
            for (int v = 0; v < n; v++)
                if (BITVEC_IS_SET(bb->entry_live_locals, nlive, v))
                    set_interference_bit(minfo, int_ig, fp_ig, v, lvattr, n, ranges, b, -1);
        // The transfer entry also stores every register argument into its receipt local, live
        // or not (the interpreter hands the arguments over in their stack slots): a receipt
        // that is dead there must not share a slot with a local that is live there.
        if (Is_transfer_entry_point_bbattr(bb))
            for_each_argument_receipt(minfo, [&](unsigned, int v) {
                if (v < n && !BITVEC_IS_SET(bb->entry_live_locals, nlive, v))
                    set_interference_bit(minfo, int_ig, fp_ig, v, lvattr, n, ranges, b, -1);
            });
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca) || Get_memclass_dunit(dest_cattr(ca)) != MC_LOCAL)
                continue;
            int v = data_dunit(dest_cattr(ca));
            if (Get_OPC(ca) == OPC_SYNCENTER)
                set_interference_bit_FORCEALL(minfo, int_ig, fp_ig, v, lvattr, n);
            else
                set_interference_bit(minfo, int_ig, fp_ig, v, lvattr, n, ranges, b, (int)i);
        }
    }
    *int_ig_p = int_ig;
    *fp_ig_p = fp_ig;
    return 0;
}

bool_t allocate_bin_info(MinfoT *minfo, DFA_ATTR_TYPE *d, BitVec **bin_p, BitVec *used_bin_p)
{
    int n = minfo->nlocals;
    auto *bin = static_cast<BitVec *>(jit_dataflow_room_alloc(minfo, d, (size_t)dfq::round8(n * 8)));
    if (bin == nullptr)
        return 1;
    for (int i = 0; i < n; i++)
        if (!new_set(minfo, d, bin[i], n))
            return 1;
    if (!new_set(minfo, d, *used_bin_p, n))
        return 1;
    *bin_p = bin;
    return 0;
}

double compute_pair_score(BitVec *ig, int tgtidx, int srcidx, BitVec &common_adj, int nlocals)
{
    BITVEC_FILL(common_adj, nlocals, false);
    set_union(common_adj, ig[tgtidx], nlocals);
    uint64_t *c = bitvec_bases(common_adj, nlocals);
    const uint64_t *s = bitvec_bases(ig[srcidx], nlocals);
    for (int k = 0; k < bitvec_nbases(nlocals); k++)
        c[k] &= s[k];
    int nt = count_set_bits(ig[tgtidx], nlocals), ns = count_set_bits(ig[srcidx], nlocals);
    int nk = count_set_bits(common_adj, nlocals);
    if (ns > nt)
        return nt == 0 ? 1.0 : to_double((double)nk / (double)nt);
    return ns == 0 ? 1.0 : to_double((double)nk / (double)ns);
}

void merge_interference_graph(MinfoT *, BitVec *ig, BitVec *bin, BitVec *used_bin_p, BitVec *used_p,
                              BitVec *inserted_bin_p, int tgtidx, int srcidx, int merge_end, int n, uint16_t *lvattr)
{
    for (int k = 0; srcidx + k <= merge_end; k++) {
        int s = srcidx + k, t = tgtidx + k;
        if (has(*used_bin_p, n, s)) {
            set_union(bin[t], bin[s], n);
            set_clear(bin[s], n);
            BITVEC_REMOVE(*used_bin_p, n, s);
        }
        if (!has(*used_bin_p, n, t)) {
            BITVEC_ADD(*used_bin_p, n, t);
            if (has(*used_p, n, t)) {
                BITVEC_ADD(bin[t], n, t);
                BITVEC_ADD(*inserted_bin_p, n, t);
            } else {
                BITVEC_ADD(*used_p, n, t);
            }
        }
        if (!has(*inserted_bin_p, n, s)) {
            BITVEC_ADD(bin[t], n, s);
            BITVEC_ADD(*inserted_bin_p, n, s);
        }
        BITVEC_REMOVE(*used_p, n, s);
        set_union(ig[t], ig[s], n);
        set_clear(ig[s], n);
        for (int l = 0; l < n; l++)
            if (has(*used_p, n, l) && has(ig[l], n, s)) {
                BITVEC_ADD(ig[l], n, t);
                BITVEC_REMOVE(ig[l], n, s);
            }
        lvattr[t] |= lvattr[s];
        lvattr[s] = 0;
    }
}

namespace {

// The next source candidate at or after i that is not the second slot of a pair.
int skip_successors(int i, int n, const uint16_t *lvattr)
{
    while (i < n && is_DWORD_SUC_TYPE(lvattr[i]))
        i++;
    return i;
}

} // namespace

bool_t coloring_quadruple(MinfoT *minfo, DFA_ATTR_TYPE *d, BitVec *ig, BitVec *used_p, uint16_t *lvattr, int nworkregs,
                          BitVec *bin, BitVec *used_bin_p, bool_t *effective)
{
    int n = minfo->nlocals;
    int args = minfo->mb != nullptr ? minfo->mb->args_size : 0;
    BitVec common_adj, inserted_bin;
    if (!new_set(minfo, d, common_adj, n) || !new_set(minfo, d, inserted_bin, n))
        return 1;
    int nlives = count_set_bits(*used_p, n);
    const int old_nlives = nlives;
    volatile double standard = 1.0;
    bool done = false;
    while (standard > 0.0 && !done) {
        for (int tgt = args; tgt < n && !done; tgt++) {
            if (!has(*used_p, n, tgt))
                continue;
            int src = skip_successors(tgt + 1, n, lvattr);
            while (src < n) {
                if (nlives <= nworkregs) {
                    done = true;
                    break;
                }
                if (!has(*used_p, n, src)) {
                    src = skip_successors(src + 1, n, lvattr);
                    continue;
                }
                int merge_end = src, check_end = src;
                bool reject = false;
                if (lvattr[src] & LVATTR_FIRST_OF_PAIR) {
                    merge_end = src + 1;
                    while (merge_end < n && (lvattr[merge_end] & LVATTR_FIRST_OF_PAIR) &&
                           is_DWORD_SUC_TYPE(lvattr[merge_end]))
                        merge_end++;
                    assert(merge_end < n && is_DWORD_SUC_TYPE(lvattr[merge_end]) && "a pair ends in a second slot");
                    check_end = merge_end < 2 * src - tgt - 1 ? merge_end : 2 * src - tgt - 1;
                    for (int k = 0; src + k <= check_end && !reject; k++) {
                        assert(has(*used_p, n, src + k));
                        reject = !has(*used_p, n, tgt + k) || has(ig[tgt + k], n, src + k) ||
                                 compute_pair_score(ig, tgt + k, src + k, common_adj, n) < standard;
                    }
                } else {
                    reject = has(ig[tgt], n, src) || compute_pair_score(ig, tgt, src, common_adj, n) < standard;
                }
                if (!reject) {
                    merge_interference_graph(minfo, ig, bin, used_bin_p, used_p, &inserted_bin, tgt, src, merge_end, n,
                                             lvattr);
                    nlives -= check_end - src + 1;
                }
                src = merge_end + 1;
            }
        }
        standard = standard - 0.1;
    }
    if (nlives < old_nlives)
        *effective = TRUE;
    return 0;
}

bool_t shrink_quadruple_with_coloring(MinfoT *minfo, DFA_ATTR_TYPE *d, const BitVec &int_used, const BitVec &fp_used,
                                      BitVec *bin, const BitVec &used_bin)
{
    int n = minfo->nlocals;
    int args = minfo->mb != nullptr ? minfo->mb->args_size : 0;
    if (args > n)
        args = n;
    auto *table = static_cast<int32_t *>(jit_dataflow_perm_alloc(minfo, d, dfq::round8(n * 4)));
    if (table == nullptr)
        return 1;
    for (int i = 0; i < n; i++)
        table[i] = i < args ? i : -1;
    int target = args;
    for (int lv = args; lv < n; lv++) {
        if (!has(int_used, n, lv) && !has(fp_used, n, lv))
            continue;
        if (has(used_bin, n, lv)) {
            for (int m = 0; m < n; m++)
                if (has(bin[lv], n, m)) {
                    assert(m >= lv && "a bin holds no local below its leader");
                    table[m] = target;
                }
        } else {
            table[lv] = target;
        }
        target++;
    }
    rewrite_quadruple_for_shrinking(minfo, table, TRUE);
    minfo->nlocals = (uint16_t)target;
    if (minfo->shrink_table == nullptr || minfo->nlocals_before_first_shrink == 0) {
        minfo->shrink_table = table;
        minfo->nlocals_before_first_shrink = (uint16_t)n;
        return 0;
    }
    for (int i = args; i < minfo->nlocals_before_first_shrink; i++) {
        int32_t e = minfo->shrink_table[i];
        if (e != -1)
            minfo->shrink_table[i] = e < n ? table[e] : -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Transfer point

namespace {

TPentryT *transfer_entry(MinfoT *minfo)
{
    TPinfoT &tp = minfo->transfer_point_info;
    return tp.n_tp_entry >= 1 ? tp.tp_table : nullptr;
}

int before_first_shrink(const MinfoT *minfo)
{
    return minfo->shrink_table != nullptr && minfo->nlocals_before_first_shrink != 0 ? minfo->nlocals_before_first_shrink
                                                                                      : minfo->nlocals;
}

bool perm_set(MinfoT *minfo, DFA_ATTR_TYPE *d, BitVec &s, int n, bool all)
{
    s.b = 0;
    if (n > BITVEC_BASEBITS) {
        s.v = static_cast<uint64_t *>(jit_dataflow_perm_alloc(minfo, d, dfq::round8(NBASES_NBITS(n) * 8)));
        if (s.v == nullptr)
            return false;
    }
    BITVEC_FILL(s, n, all);
    return true;
}

// Removes the lowest interpreter local that now lives in current local `cur`.
void remove_first_mapped_to(MinfoT *minfo, BitVec &set, int nbfs, int cur)
{
    for (int i = 0; i < nbfs; i++)
        if (minfo->shrink_table[i] == cur) {
            BITVEC_REMOVE(set, nbfs, i);
            return;
        }
}

} // namespace

bool_t set_tpentry_copy_all(MinfoT *minfo, DFA_ATTR_TYPE *d)
{
    TPentryT *tp = transfer_entry(minfo);
    if (tp == nullptr)
        return 0;
    BitVec all;
    if (!perm_set(minfo, d, all, before_first_shrink(minfo), true))
        return 1;
    tp->require_copy = all;
    return 0;
}

bool_t set_tpentry_coloring_info(MinfoT *minfo, DFA_ATTR_TYPE *d)
{
    TPentryT *tp = transfer_entry(minfo);
    if (tp == nullptr)
        return 0;
    if (tp->bwd_jump_address == nullptr || tp->_tp_entry_bbattr == nullptr || minfo->shrink_table == nullptr) {
        tp->require_copy.b = 0;
        return 0;
    }
    const int nbfs = before_first_shrink(minfo);
    const int nlive = LiveVar_Q_nbits(minfo);
    BitVec proto, copy;
    if (!perm_set(minfo, d, proto, nbfs, false) || !perm_set(minfo, d, copy, nbfs, false))
        return 1;
    {
        uint64_t *dst = bitvec_bases(proto, nbfs);
        const uint64_t *src = bitvec_bases(tp->_tp_entry_bbattr->entry_live_locals, nlive);
        int words = bitvec_nbases(nbfs) < bitvec_nbases(nlive) ? bitvec_nbases(nbfs) : bitvec_nbases(nlive);
        for (int k = 0; k < words; k++)
            dst[k] = src[k];
        for (int j = nlive; j < nbfs; j++)
            BITVEC_REMOVE(proto, nbfs, j);
    }
    for (int i = nbfs - 1; i >= 0; i--) {
        int32_t cur = minfo->shrink_table[i];
        assert(cur <= (int32_t)minfo->nlocals);
        if (cur != -1 && cur < nbfs && BITVEC_IS_SET(proto, nbfs, cur))
            BITVEC_ADD(copy, nbfs, i);
    }
    // Argument words that arrive in registers are stored by the first block's leading
    // instructions; the transfer does not copy them.
    for_each_argument_receipt(minfo, [&](unsigned opc, int dst) {
        remove_first_mapped_to(minfo, copy, nbfs, dst);
        if (opc == OPC_LPARAM)
            remove_first_mapped_to(minfo, copy, nbfs, dst + 1);
    });
    tp->require_copy = copy;
    return 0;
}

bool_t set_rmmi_locals_map_with_coloring(void *, MinfoT *minfo, TPinfoT *tpinfo, int16_t *locals_map,
                                         const uint16_t *spill_counts, int lvidx)
{
    if (tpinfo == nullptr || tpinfo->n_tp_entry < 1 || minfo->shrink_table == nullptr)
        return FALSE;
    const int nbfs = before_first_shrink(minfo);
    if (lvidx < 0 || lvidx >= nbfs)
        return FALSE;
    const BitVec &copy = tpinfo->tp_table[0].require_copy;
    const uint16_t *fpt = minfo->fptable;
    bool twin = false;
    if (fpt != nullptr && fpt[lvidx] != lvidx && fpt[lvidx] < nbfs) {
        if (BITVEC_IS_SET(copy, nbfs, fpt[lvidx]))
            twin = true;
        else if (!BITVEC_IS_SET(copy, nbfs, lvidx))
            return FALSE;
    } else if (!BITVEC_IS_SET(copy, nbfs, lvidx)) {
        return FALSE;
    }
    int32_t cur = minfo->shrink_table[lvidx];
    if (!twin && cur != -1) {
        if (cur >= minfo->nlocals || spill_counts[cur] == 0)
            return FALSE;
        locals_map[lvidx] = (int16_t)cur;
        return TRUE;
    }
    if (fpt == nullptr || fpt[lvidx] == lvidx || fpt[lvidx] >= nbfs)
        return FALSE;
    cur = minfo->shrink_table[fpt[lvidx]];
    if (cur == -1 || cur >= minfo->nlocals || spill_counts[cur] == 0)
        return FALSE;
    locals_map[lvidx] = (int16_t)cur;
    return TRUE;
}
