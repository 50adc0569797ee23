// Forward copy propagation on quadruples: the pass entry, the local walk over regions of blocks
// (runs of blocks each entered only from the one before), the global copy table of the facts that
// outlive their region with the blocks' generate and kill sets, then the must-availability of
// those copies at every block and the final rewrite that seeds each region with them.
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "dfQ_copypropa.h"
#include "jit_bcopt.h"
#include "jit_options.h"

namespace copypropa {

int disable_calc_const = -1;
int disable_propagate_between_bb = -1;
int disable_copypropa_final = -1;

namespace {

constexpr uint32_t DFA_CONSTPROPA = DFA_CONSTPROP;
constexpr uint32_t DFA_FIELD_ACCESSES = 0x400u;
constexpr uint32_t DFA_DFS_REGENERATED = 0x400000u;
constexpr uint32_t DFA_LOCALS_RENUMBERED = 0x2000000u;
constexpr uint32_t BBEXT_NO_ENTRY_COPIES = 0x100000u;

void read_switch(int &value, const char *name)
{
    if (value != -1)
        return;
    const char *text = getenv(name);
    value = text != nullptr ? atoi(text) : 0;
}

bool walked(const BBattrT *bb)
{
    return bb->n_code != 0 && !Is_unreach_bbattr(bb) && bb->n_bwd_entry != 0;
}

// The locals a transfer point forgets facts about: the compiler's own, or all once the numbering
// no longer matches the bytecode.
bool forgotten_at_transfer(const DFA_ATTR_TYPE *d, int32_t l, bool all)
{
    return all || !lvar_set_has(d->lvar_orig_bytecode, d->nlocal_lvar_orig_bytecode, l);
}

// ---------------------------------------------------------------------------------------
// Sets over the global copies: one 64-bit word up to 64 copies, vectors beyond.

struct Sets {
    int nbits;
    int words;
    uint64_t *w(BitVec &s) const { return nbits <= 64 ? &s.b : s.v; }
    bool has(BitVec &s, int i) const { return (w(s)[i >> 6] & ABIT_llshr[i & 63]) != 0; }
    void add(BitVec &s, int i) const { w(s)[i >> 6] |= ABIT_llshr[i & 63]; }
    void fill(BitVec &s, uint64_t v) const
    {
        for (int k = 0; k < words; k++)
            w(s)[k] = v;
    }
};

// The block sets over the global copies.
bool build_sets(MinfoT *minfo, GLOBAL_INFO *g, BitvectorT *kill)
{
    const int n = g->num_gcopy_tbl;
    const Sets S{n, NBASES_NBITS(n)};
    auto *df = static_cast<DF_COPYPROPA *>(dfq_scratch(minfo, g->dfa_attr, sizeof(DF_COPYPROPA) * (size_t)minfo->n_bb));
    memset(df, 0, sizeof(DF_COPYPROPA) * (size_t)minfo->n_bb);
    if (n > 64) {
        const size_t bytes = 4 * (size_t)minfo->n_bb * (size_t)S.words * 8;
        auto *area = static_cast<uint64_t *>(dfq_scratch(minfo, g->dfa_attr, bytes));
        memset(area, 0, bytes);
        for (int32_t b = 0; b < minfo->n_bb; b++)
            for (BitVec *s : {&df[b].gen, &df[b].kill, &df[b].in, &df[b].out}) {
                s->v = area;
                area += S.words;
            }
    }
    const GLOBAL_COPY_TBL *t = g->gcopy_tbl;
    if (n <= 64) {
        // Equivalence groups: the same copy made in several blocks counts as made in each. A copy
        // and its reverse (x = y, y = x) state one equality only when neither converts: a float
        // widened into a double local (D58 <- F45) says nothing of the float local of the other
        // number (F58), whose slot the double's write took.
        auto plain = [](const GLOBAL_COPY_TBL &c) { return c.tag == tag_local && (c.type >> 4) == c.copy_attr; };
        uint64_t grouped = 0, group[64] = {};
        for (int i = n - 1; i >= 1; i--) {
            if (grouped & ABIT_llshr[i])
                continue;
            uint64_t members = ABIT_llshr[i];
            for (int j = i - 1; j >= 0; j--) {
                if (grouped & ABIT_llshr[j])
                    continue;
                bool same = t[j].dest == t[i].dest && t[j].src == t[i].src && t[j].type == t[i].type &&
                            t[j].copy_attr == t[i].copy_attr && t[j].tag == t[i].tag;
                bool reversed = !g->is_first && plain(t[i]) && plain(t[j]) && t[j].src == t[i].dest &&
                                t[j].dest == t[i].src && t[j].type == t[i].type;
                if (same || reversed)
                    members |= ABIT_llshr[j];
            }
            if (members != ABIT_llshr[i]) {
                grouped |= members;
                for (int j = 0; j < n; j++)
                    if (members & ABIT_llshr[j])
                        group[j] = members;
            }
        }
        for (int i = n - 1; i >= 0; i--)
            df[t[i].bbidx].gen.b |= group[i] ? group[i] : ABIT_llshr[i];
    } else {
        for (int i = n - 1; i >= 0; i--)
            S.add(df[t[i].bbidx].gen, i);
    }
    for (int32_t k = minfo->n_bb - 2; k >= 1; k--) {
        const uint32_t *ks = kill[k];
        for (int i = 0; i < n; i++) {
            const GLOBAL_COPY_TBL &c = t[i];
            bool killed = BV_IS_SET(ks, c.dest) || (two_word(c.copy_attr) && c.dest + 1 < g->all_nlocal && BV_IS_SET(ks, c.dest + 1));
            if (c.tag == tag_local)
                killed = killed || BV_IS_SET(ks, (int)c.src) ||
                         (two_word(c.type >> 4) && (int)c.src + 1 < g->all_nlocal && BV_IS_SET(ks, (int)c.src + 1));
            if (killed)
                S.add(df[k].kill, i);
        }
    }
    g->df_data = df;
    return true;
}

bool grow_gcopy(MinfoT *minfo, GLOBAL_INFO *g, size_t kill_bytes)
{
    int32_t cap;
    if (g->max_gcopy_tbl == 0) {
        int32_t mag = (int32_t)(((size_t)minfo->n_code / 2 + kill_bytes) / 2048);
        cap = mag == 0 ? 256 : mag <= 2 ? 512 : 1024;
    } else {
        cap = g->max_gcopy_tbl * 2;
    }
    auto *t = static_cast<GLOBAL_COPY_TBL *>(dfq_scratch(minfo, g->dfa_attr, sizeof(GLOBAL_COPY_TBL) * (size_t)cap));
    if (t == nullptr)
        return false;
    if (g->num_gcopy_tbl > 0)
        memcpy(t, g->gcopy_tbl, sizeof(GLOBAL_COPY_TBL) * (size_t)g->num_gcopy_tbl);
    g->gcopy_tbl = t;
    g->max_gcopy_tbl = cap;
    return true;
}

// The facts made in block b and still valid at its end become global copies.
bool publish_block_facts(MinfoT *minfo, GLOBAL_INFO *g, Walk &w, int32_t b, size_t kill_bytes)
{
    if (!w.is_copy)
        return true;
    const int32_t hi = w.range_hi < g->all_nlocal ? w.range_hi : g->all_nlocal - 1;
    for (int32_t d = w.range_lo < 0 ? 0 : w.range_lo; d <= hi; d++) {
        const LOCAL_COPY_TBL &e = g->copy_tbl[d];
        if (e.tag == 0 || e.bbidx != b)
            continue;
        if (g->num_gcopy_tbl >= g->max_gcopy_tbl && !grow_gcopy(minfo, g, kill_bytes))
            return false;
        GLOBAL_COPY_TBL &c = g->gcopy_tbl[g->num_gcopy_tbl++];
        c.tag = (uint16_t)e.tag;
        c.dest = (uint16_t)d;
        c.src = e.data;
        c.bbidx = (uint16_t)b;
        c.idx = 0;
        c.type = e.type;
        c.copy_attr = e.copy_attr;
    }
    return true;
}

// A transfer point: facts about the locals the interpreter's frame does not carry go.
void forget_at_transfer(Walk &w, bool all)
{
    DFA_ATTR_TYPE *d = w.g->dfa_attr;
    for (int32_t l = 0; l < w.g->all_nlocal; l++) {
        if (!forgotten_at_transfer(d, l, all))
            continue;
        if (w.mode == Mode::local && w.kill != nullptr)
            BV_SET(w.kill, l);
        drop_copies_of(w.g, l);
    }
}

// Seeds the table at a region start with the global copies available on entry to b.
void seed(Walk &w, const Sets &S, BitVec &in, int32_t b)
{
    GLOBAL_INFO *g = w.g;
    for (int i = g->num_gcopy_tbl - 1; i >= 0; i--) {
        if (!S.has(in, i))
            continue;
        const GLOBAL_COPY_TBL &c = g->gcopy_tbl[i];
        assert(c.tag >= tag_local && c.tag <= tag_constant_addr_new);
        if (c.tag == tag_local) {
            assert(c.dest < g->all_nlocal && (int32_t)c.src < g->all_nlocal);
            record_local_copy(w, c.dest, (int32_t)c.src, c.type, c.copy_attr, b, i);
        } else {
            LOCAL_COPY_TBL &e = g->copy_tbl[c.dest];
            e.tag = c.tag;
            e.data = c.src;
            e.type = c.type;
            e.copy_attr = c.copy_attr;
            e.idx = (uint16_t)i;
            w.is_copy = true;
        }
        g->copy_tbl[c.dest].bbidx = (uint16_t)b;
    }
}

// The global copies the glue of a transfer point does not vouch for: copies into a local of the
// bytecode (every local once the numbering no longer matches it). The glue passes on what the
// loop's other entries bring, as the interpreter ran the same code; but dead-store elimination
// may have dropped a write in the loop that the interpreter made (d4 = z2 with d4 read nowhere
// in the loop), and a copy d3 = d4 from before the loop then seems to hold at the loop's head:
// a read of d3 rewritten into d4 would read what the interpreter last wrote into d4. A constant
// stays: a read of the local it replaces saw the same writes before the dead ones went.
std::vector<uint64_t> unsure_at_transfer(const GLOBAL_INFO *g, int words)
{
    const DFA_ATTR_TYPE *d = g->dfa_attr;
    const bool all = (d->dfa_attr & DFA_LOCALS_RENUMBERED) != 0;
    std::vector<uint64_t> unsure((size_t)words, 0);
    for (int i = 0; i < g->num_gcopy_tbl; i++) {
        const GLOBAL_COPY_TBL &c = g->gcopy_tbl[i];
        if (c.tag == tag_local && (all || !forgotten_at_transfer(d, c.dest, false)))
            unsure[(size_t)(i >> 6)] |= ABIT_llshr[i & 63];
    }
    return unsure;
}

template <bool VECTOR>
bool iterate(MinfoT *minfo, GLOBAL_INFO *g)
{
    const Sets S{g->num_gcopy_tbl, VECTOR ? NBASES_NBITS(g->num_gcopy_tbl) : 1};
    DF_COPYPROPA *df = g->df_data;
    const int32_t n_bb = minfo->n_bb;
    uint32_t frame[16];
    uint32_t *pending = n_bb <= 512 ? frame : static_cast<uint32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, 4u * BV_NWORDS(n_bb)));
    if (pending == nullptr)
        return FALSE;
    memset(pending, 0xFF, 4u * BV_NWORDS(n_bb));
    for (int32_t k = 1; k < g->ndfs; k++)
        S.fill(df[g->dfs_list[k]].in, ~0ull);
    const std::vector<uint64_t> unsure = unsure_at_transfer(g, S.words);
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t k = 0; k < g->ndfs; k++) {
            const int32_t b = g->dfs_list[k];
            if (!BV_IS_SET(pending, b))
                continue;
            BV_RESET(pending, b);
            BBattrT *bb = minfo->bb_table[b];
            DF_COPYPROPA &f = df[b];
            if (Is_transfer_point_bbattr(bb) && (bb->ext_attr & BBEXT_NO_ENTRY_COPIES))
                S.fill(f.in, 0);
            uint64_t *out = S.w(f.out), *in = S.w(f.in), *gen = S.w(f.gen), *kill = S.w(f.kill);
            if (Is_transfer_glue_last_bbattr(bb) && !(bb->ext_attr & BBEXT_NO_ENTRY_COPIES)) {
                for (int j = 0; j < S.words; j++)
                    out[j] = ~kill[j] & ~unsure[j];
            } else {
                for (int j = 0; j < S.words; j++) {
                    uint64_t v = gen[j] | (in[j] & ~kill[j]);
                    changed = changed || v != out[j];
                    out[j] = v;
                }
            }
            for (int32_t s = bb->n_fwd_entry - 1; s >= 0; s--) {
                int32_t t = bb->fwd_entry[s];
                t = t < 0 ? -t : t;
                assert(t < n_bb);
                uint64_t *tin = S.w(df[t].in);
                for (int j = 0; j < S.words; j++) {
                    uint64_t v = tin[j] & out[j];
                    changed = changed || v != tin[j];
                    tin[j] = v;
                }
                if (changed)
                    BV_SET(pending, t);
            }
        }
    }
    return TRUE;
}

template <bool VECTOR>
void final_rewrite(MinfoT *minfo, GLOBAL_INFO *g)
{
    if (disable_copypropa_final != 0)
        return;
    const Sets S{g->num_gcopy_tbl, VECTOR ? NBASES_NBITS(g->num_gcopy_tbl) : 1};
    clear_tables(g);
    Walk w{};
    w.minfo = minfo;
    w.g = g;
    w.mode = Mode::final;
    w.range_lo = 0x7fffffff;
    w.range_hi = -100;
    bool dirty = true;
    int32_t prev = 0;
    const bool all_at_transfer = false;
    for (int32_t k = 0; k < g->ndfs; k++) {
        const int32_t b = g->dfs_list[k];
        BBattrT *bb = minfo->bb_table[b];
        if (!walked(bb))
            continue;
        const bool cont = continues_region(minfo, prev, bb);
        w.bbidx = b;
        if (cont) {
            if (minfo->bb_table[prev]->n_fwd_entry != 1)
                w.before = nullptr;
        } else {
            w.before = nullptr;
            w.bbidx = b;
            if (dirty) {
                dirty = false;
                w.is_copy = false;
                clear_tables(g);
                seed(w, S, g->df_data[b].in, b);
                dirty = w.is_copy;
            }
        }
        prev = b;
        if (Is_transfer_point_bbattr(bb))
            forget_at_transfer(w, all_at_transfer);
        if (in_debug_range(g, b))
            continue;
        w.is_copy = false;
        for (int32_t i = 0; i < (int32_t)bb->n_code; i++)
            i = copypropa_quadruple(w, bb, i);
        dirty = dirty || w.is_copy;
    }
    if (w.rewritten)
        g->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
}

} // namespace

int32_t arraylen_locals(int32_t n)
{
    int32_t extra = n >> 5;
    if (extra < 4)
        extra = 4;
    if (n < 64 && n + extra > 64)
        extra = 64 - n;
    // Local numbers are 16-bit data in operands and copy records.
    if ((uint32_t)(n + extra) > JIT_LOCALS_ROOM)
        extra = (uint32_t)n < JIT_LOCALS_ROOM ? (int32_t)JIT_LOCALS_ROOM - n : 0;
    return extra;
}

bool continues_region(MinfoT *minfo, int32_t prev, const BBattrT *bb)
{
    if (disable_propagate_between_bb != 0 || bb->n_bwd_entry != 1)
        return false;
    const BBattrT *p = minfo->bb_table[prev];
    return (p->n_fwd_entry >= 1 && p->fwd_entry[0] == bb->bb_id) ||
           (p->n_fwd_entry >= 2 && p->fwd_entry[1] == bb->bb_id);
}

void read_debug_range(GLOBAL_INFO *g)
{
    int from, to;
    g->has_debug_range = optionsSet.compile && querySubOptionInt("NQCOPYPROPA_FROM_BB", &from) &&
                         querySubOptionInt("NQCOPYPROPA_TO_BB", &to);
    g->debug_from_bb = g->has_debug_range ? from : 0;
    g->debug_to_bb = g->has_debug_range ? to : -1;
}

bool in_debug_range(const GLOBAL_INFO *g, int32_t b)
{
    return g->has_debug_range && g->debug_from_bb <= b && b <= g->debug_to_bb;
}

void read_disable_switches()
{
    read_switch(disable_calc_const, "DISABLE_CALC_CONST");
    read_switch(disable_propagate_between_bb, "DISABLE_PROPAGATE_BETWEEN_BB");
    read_switch(disable_copypropa_final, "DISABLE_COPYPROPA_FINAL");
}

bool_t Copypropa_Init_Dataflow(MinfoT *minfo, GLOBAL_INFO *g)
{
    DFA_ATTR_TYPE *dfa = g->dfa_attr;
    const int32_t n_bb = minfo->n_bb, words = BV_NWORDS(g->all_nlocal);
    const size_t kill_bytes = 4u * (size_t)n_bb + 4u * (size_t)words * (size_t)n_bb;
    auto *kill = static_cast<BitvectorT *>(dfq_scratch(minfo, dfa, kill_bytes));
    auto *words_area = reinterpret_cast<uint32_t *>(kill + n_bb);
    memset(words_area, 0, 4u * (size_t)words * (size_t)n_bb);
    for (int32_t b = n_bb - 1; b >= 0; b--)
        kill[b] = words_area + (size_t)(n_bb - 1 - b) * (size_t)words;
    clear_tables(g);
    dfa->dfa_attr &= ~(DFA_FIELD_ACCESSES | DFA_QNULLCHECK_WANTED);
    Walk w{};
    w.minfo = minfo;
    w.g = g;
    w.mode = Mode::local;
    w.next_arraylen = minfo->nlocals;
    const int32_t entry = minfo->bb_table[0]->n_fwd_entry > 0 ? minfo->bb_table[0]->fwd_entry[0] : -1;
    const bool all_at_transfer = (dfa->dfa_attr & DFA_LOCALS_RENUMBERED) != 0;
    bool need_iter = false;
    int32_t prev = 0;
    for (int32_t k = 0; k < g->ndfs; k++) {
        const int32_t b = g->dfs_list[k];
        BBattrT *bb = minfo->bb_table[b];
        if (!walked(bb))
            continue;
        if (continues_region(minfo, prev, bb)) {
            if (minfo->bb_table[prev]->n_fwd_entry != 1)
                w.before = nullptr;
        } else {
            w.before = nullptr;
            if (w.is_copy) {
                need_iter = true;
                clear_tables(g);
                w.is_copy = false;
            }
        }
        prev = b;
        w.bbidx = b;
        w.kill = kill[b];
        if (Is_transfer_point_bbattr(bb))
            forget_at_transfer(w, all_at_transfer);
        w.range_lo = 0x7fffffff;
        w.range_hi = -100;
        if (b == entry && (dfa->dfa_attr & DFA_CONSTPROPA)) {
            if (IncludeSpecializedData(minfo, g, g->copy_tbl) || w.is_copy) {
                w.is_copy = true;
                w.range_lo = 0;
                w.range_hi = minfo->nlocals;
                for (int32_t l = 0; l < minfo->nlocals; l++)
                    if (g->copy_tbl[l].tag != 0)
                        g->copy_tbl[l].bbidx = (uint16_t)b;
            }
        }
        if (!in_debug_range(g, b))
            for (int32_t i = 0; i < (int32_t)bb->n_code; i++)
                i = copypropa_quadruple(w, bb, i);
        if (!publish_block_facts(minfo, g, w, b, kill_bytes))
            return FALSE;
    }
    need_iter = need_iter && g->num_gcopy_tbl > 0;
    if (need_iter)
        build_sets(minfo, g, kill);
    if (w.n_field_access > 1)
        dfa->dfa_attr |= DFA_FIELD_ACCESSES;
    if (w.n_nullcheck > 0)
        dfa->dfa_attr |= DFA_QNULLCHECK_WANTED;
    if (w.rewritten)
        dfa->dfa_attr |= DFA_DEADSTORE_WANTED;
    return need_iter;
}

bool_t Copypropa_Iter_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g) { return iterate<false>(minfo, g); }
bool_t Copypropa_Iter_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *g) { return iterate<true>(minfo, g); }
void Copypropa_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g) { final_rewrite<false>(minfo, g); }
void Copypropa_Final_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *g) { final_rewrite<true>(minfo, g); }

} // namespace copypropa

int dataflow_Q_copypropa(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, bool_t is_first)
{
    using namespace copypropa;
    read_disable_switches();
    if (optionsSet.compile && queryOption("NQCOPYPROPA"))
        return 0;
    const int32_t n = minfo->nlocals;
    if (n == 0)
        return 0;
    const int32_t extra = arraylen_locals(n);
    GLOBAL_INFO g{};
    jit_dataflow_open_room(dfa_attr);
    g.dfa_attr = dfa_attr;
    g.all_nlocal = n + extra;
    g.copy_tbl_size = (int32_t)sizeof(LOCAL_COPY_TBL) * g.all_nlocal;
    g.src_tbl_size = (int32_t)sizeof(DEST_LIST *) * g.all_nlocal;
    g.is_swap_dest_and_src1 = TRUE;
    g.is_first = is_first;
    LOCAL_COPY_TBL copy_frame[64];
    DEST_LIST *src_frame[64];
    if (g.all_nlocal <= 64) {
        g.copy_tbl = copy_frame;
        g.src_tbl = src_frame;
    } else {
        g.copy_tbl = static_cast<LOCAL_COPY_TBL *>(dfq_scratch(minfo, dfa_attr, (size_t)g.copy_tbl_size));
        g.src_tbl = static_cast<DEST_LIST **>(dfq_scratch(minfo, dfa_attr, (size_t)g.src_tbl_size));
    }
    memset(g.copy_tbl, 0, (size_t)g.copy_tbl_size);
    memset(g.src_tbl, 0, (size_t)g.src_tbl_size);
    g.arraylen_nlocals = extra;
    g.ndfs = CreateDFSforDFQuadruple(minfo, dfa_attr, &g.dfs_list);
    read_debug_range(&g);
    if (Copypropa_Init_Dataflow(minfo, &g)) {
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        assert(g.num_gcopy_tbl > 0);
        if (g.num_gcopy_tbl <= 64) {
            if (Copypropa_Iter_Dataflow_B(minfo, &g))
                Copypropa_Final_Dataflow_B(minfo, &g);
        } else if (Copypropa_Iter_Dataflow_V(minfo, &g)) {
            Copypropa_Final_Dataflow_V(minfo, &g);
        }
    }
    if (dfa_attr->dfa_attr & DFA_REGENERATE_DFS) {
        dfa_attr->dfa_attr |= DFA_DFS_REGENERATED;
        dfa_attr->dfa_attr &= ~DFA_REGENERATE_DFS;
        dfa_attr->ndfs = 0;
        dfa_attr->dfs_list = nullptr;
        regenerate_dfs_list(minfo);
    }
    jit_dataflow_close_room(dfa_attr);
    dfa_attr->dfa_attr &= ~DFA_COPYPROPA_WANTED;
    return 0;
}
