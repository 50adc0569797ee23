// Dead-store elimination on quadruples: liveness of the local slots, backwards, and the work
// that feeds a store nobody reads goes (the quadruple, or only its destination, or all but the
// exception check it implies). A local walk is exact along straight chains of blocks; where it is
// not, the liveness is solved over the block order and a final walk deletes with the solution.
// One algorithm serves both set forms: one 64-bit word per set up to 64 slots, word vectors
// beyond. With compaction asked for, the slots still mentioned are renumbered densely.
#include <cassert>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "dfQ_copypropa.h"
#include "jit_bcopt.h"
#include "jit_mmi2jit.h"
#include "jit_options.h"

namespace {

constexpr uint32_t OPCQ_NOT_DELETABLE = 0x80078u;
constexpr uint32_t OPCQ_SIDE_EFFECT_FREE_CALL = 0x4u;   // tag_opc2: a call whose only effect is its result

struct DF_DEADSTORE {
    BitVec gen;
    BitVec kill;
    BitVec in;
    BitVec out;
};

struct GlobalInfo {
    DFA_ATTR_TYPE *dfa_attr;
    DF_DEADSTORE *df_data;
    int32_t all_nlocal;
    int32_t ndfs;
    int32_t *dfs_list;
    bool_t is_shrink_lvar;
    BitVec all_use;
    int32_t new_nlocal;
    int32_t *map;
    // The set form: one inline word (`_B`) or vectors of `words` words (`_V`).
    int32_t words;
    uint64_t *w(BitVec &s) const { return all_nlocal <= 64 ? &s.b : s.v; }
};

struct Set {
    uint64_t *p;
    int n;
    bool has(int i) const { return (p[i >> 6] & ABIT_llshr[i & 63]) != 0; }
    void add(int i) { p[i >> 6] |= ABIT_llshr[i & 63]; }
    void remove(int i) { p[i >> 6] &= ~ABIT_llshr[i & 63]; }
    void fill(uint64_t v) { for (int k = 0; k < n; k++) p[k] = v; }
    void unite(const uint64_t *o) { for (int k = 0; k < n; k++) p[k] |= o[k]; }
    void copy(const uint64_t *o) { memcpy(p, o, 8u * (size_t)n); }
};

enum class WalkKind { local, final };

int slots_of(const data_unit *du, int s[2])
{
    if (Get_memclass_dunit(du) != MC_LOCAL)
        return 0;
    const unsigned t = Get_type_dunit(du);
    s[0] = data_dunit(du);
    s[1] = s[0] + 1;
    return t < N_OPC_TABLE_TYPE && opc_table_type[t].two_word ? 2 : 1;
}

template <typename F>
void for_each_source(CattrT ca, F f)
{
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

using copypropa::has_property;

void clear_operand(data_unit *du)
{
    du->unit.tag = 0;
    du->unit.d.data = DU_DATA_NONE;
}

// The class an allocation or a static read needs initialised.
ClassClass *class_of(CattrT ca)
{
    const uint32_t opc = Get_OPC(ca);
    const uint16_t cpx = ca->u.h.idx1;
    MethodBlock *mb = QUAD(ca).mb;
    if (opc == OPC_NEW) {
        if (cpx == 0)
            return ca->u2.cb;
        return mb != nullptr ? cbConstantPool(mb->member.clazz)[cpx].clazz : nullptr;
    }
    FieldBlock *fb = cpx == 0 ? ca->u2.fb : mb != nullptr ? cbConstantPool(mb->member.clazz)[cpx].fb : nullptr;
    return fb != nullptr ? fb->clazz : nullptr;
}

// The method a call invokes, when the quadruple names it directly or through its constant pool.
MethodBlock *invoked_method(CattrT ca)
{
    if (ca->u.h.idx1 == 0)
        return static_cast<MethodBlock *>(QUAD(ca).imm.ptr);
    MethodBlock *mb = QUAD(ca).mb;
    if (mb == nullptr || Get_INVOKE_OP(ca) == INVOKE_OP_SUPER_QUICK)
        return nullptr;
    return cbConstantPool(mb->member.clazz)[ca->u.h.idx1].mb;
}

bool is_string_index_of(const MethodBlock *m)
{
    return m != nullptr && strcmp(m->member.name, "indexOf") == 0 &&
           strcmp(m->member.clazz->name, "java/lang/String") == 0 &&
           strncmp(m->member.signature, "(Ljava/lang/String;", 19) == 0;
}

// The quadruple at `ca` becomes a null check of `src` that stands alone.
void make_null_check(CattrT ca, const data_unit &src)
{
    ca->attr = (ca->attr & ~0xFFu & ~0xF0000u) | OPC_NULLCHECK;
    Quadruple &q = QUAD(ca);
    q.tag_opc = 0xD001;
    q.tag_opc2 = TAG_OPC2_NULLCHECK;
    for (data_unit *du : {&q.destination, &q.source.s.second}) {
        du->unit.tag = 0;
        du->color = du->color_aux = 0;
        du->ref_chain.ref.pos = 0;
    }
    q.mb = nullptr;
    q.int_occupied_color = q.fp_occupied_color = 0;
    q.source.s.first = src;
    q.source.s.first.ref_chain.ref.pos = 0;
    q.source.s.first.unit.tag &= (uint16_t)~DU_TAG_SINGLE_CHAIN;
}

// The argument copy of argument `word` of the call at index i, searched backwards in the block.
int32_t argument_copy(BBattrT *bb, int32_t i, int word)
{
    for (int32_t j = i - 1; j >= 0; j--) {
        CattrT p = bb->ca_table[j];
        if (Get_REMOVED(p))
            continue;
        if (GET_MEMCLASS_DEST(p) == MC_ARGUMENT && Get_Unified_Arg_Num(dest_cattr(p)) == word)
            return j;
        if (IS_QUADRUPLE_INVOKE(Get_OPC(p)))
            break;
    }
    return -1;
}

class DeadStores {
public:
    DeadStores(MinfoT *m, GlobalInfo *g) : minfo(m), g(g) {}
    bool walk(WalkKind kind, bool modify);
    void iterate();
    void exceptional_uses();
    void build_map();
    void create_shrink_table();

private:
    MinfoT *minfo;
    GlobalInfo *g;
    WalkKind kind = WalkKind::local;
    bool modify = false;
    Set live{};
    Set gen{}, kill{};

    Set set(BitVec &s) { return Set{g->w(s), g->words}; }
    bool local() const { return kind == WalkKind::local; }
    void define(BBattrT *bb, int32_t i);
    void dead_store(BBattrT *bb, int32_t i);
    void dead_call(BBattrT *bb, int32_t i);
    void use(BBattrT *bb, CattrT ca, uint32_t opc0);
    void use_slot(data_unit *du);
};

void DeadStores::use_slot(data_unit *du)
{
    int s[2];
    const int n = slots_of(du, s);
    for (int k = 0; k < n; k++) {
        assert(s[k] <= g->all_nlocal);
        if (s[k] >= g->all_nlocal)
            continue;
        live.add(s[k]);
        if (local()) {
            gen.add(s[k]);
            if (g->is_shrink_lvar)
                set(g->all_use).add(s[k]);
        }
    }
    if (!local() && g->is_shrink_lvar && g->map != nullptr && n > 0)
        du->unit.d.data = (uint16_t)g->map[s[0]];
}

// A dead call of a String method that only answers a value: the call goes, its receiver's null
// check stays (and the String argument's for indexOf), and so do its argument copies' sources.
void DeadStores::dead_call(BBattrT *bb, int32_t i)
{
    CattrT ca = bb->ca_table[i];
    const uint32_t opc = Get_OPC(ca);
    const int32_t recv = argument_copy(bb, i, 0);
    if (opc != OPC_IINVOKE && opc != OPC_AINVOKE)
        return;
    MethodBlock *m = invoked_method(ca);
    const bool index_of = opc == OPC_IINVOKE && is_string_index_of(m);
    if (recv < 0 || (opc == OPC_IINVOKE && !index_of))
        return;
    const int32_t arg = index_of ? argument_copy(bb, i, 1) : -1;
    if (index_of && arg < 0)
        return;
    make_null_check(ca, *src1_cattr(bb->ca_table[recv]));
    if (arg >= 0) {
        data_unit s = *src1_cattr(bb->ca_table[arg]);
        make_null_check(bb->ca_table[arg], s);
    }
    for (int32_t j = i - 1; j >= 0; j--) {
        CattrT p = bb->ca_table[j];
        if (Get_REMOVED(p))
            continue;
        if (IS_QUADRUPLE_INVOKE(Get_OPC(p)))
            break;
        if (GET_MEMCLASS_DEST(p) == MC_ARGUMENT && has_property(Get_OPC(p), OPCQ_ARGCOPY))
            ChangeNOP(minfo, bb->bb_id, j);
    }
}

void DeadStores::dead_store(BBattrT *bb, int32_t i)
{
    CattrT ca = bb->ca_table[i];
    const uint32_t opc = Get_OPC(ca);
    Quadruple &q = QUAD(ca);
    // A dead copy of an incoming argument: the code generator copies arguments into locals only,
    // so the copy goes rather than stay without its destination; the receipts of a method with a
    // transfer entry stay whole (the slot colouring also reads them, one per argument word).
    if (IS_QUADRUPLE_XLOCALCOPY(opc) && GET_MEMCLASS_SRC1(ca) == MC_ARGUMENT) {
        if (!is_transfer_receipt(minfo, ca))
            ChangeNOP(minfo, bb->bb_id, i);
        return;
    }
    if (!has_property(opc, OPCQ_NOT_DELETABLE) && Get_ALL_EXCEPTION_FREE(ca)) {
        if (has_property(opc, OPCQ_DEREFERENCE) && i > 0) {
            CattrT p = bb->ca_table[i - 1];
            if (Get_OPC(p) == OPC_NULLCHECK && !Get_REMOVED(p) &&
                Get_memclass_dunit(src1_cattr(p)) == Get_memclass_dunit(src1_cattr(ca)) && GET_SRC1(p) == GET_SRC1(ca))
                QUAD(p).tag_opc2 |= TAG_OPC2_NULLCHECK;
        }
        if (opc == OPC_NEW || (opc >= OPC_IGETSTATIC && opc <= OPC_AGETSTATIC)) {
            ClassClass *cb = class_of(ca);
            if (cb == nullptr)
                return;
            if (cbIsInitialized(cb)) {
                ChangeNOP(minfo, bb->bb_id, i);
                return;
            }
            ca->attr = (ca->attr & ~0xFFu) | OPC_CLSINIT;
            q.imm.ptr = cb;
            for (data_unit *du : {&q.destination, &q.source.s.first}) {
                du->unit.tag = 0;
                du->unit.d.data = DU_DATA_NONE;
            }
            q.tag_opc = (uint16_t)(q.tag_opc & ~(TAG_OPC_SHAPE | TAG_OPC_EXCEPTION_FREE));
            return;
        }
        ChangeNOP(minfo, bb->bb_id, i);
        return;
    }
    if (opc == OPC_SYNCENTER)
        return;
    if (q.tag_opc2 & OPCQ_SIDE_EFFECT_FREE_CALL) {
        dead_call(bb, i);
        return;
    }
    clear_operand(&q.destination);
    if (opc == OPC_LOAD_METHODTABLE) {
        ca->attr = (ca->attr & ~0xFFu) | OPC_NULLCHECK;
        q.tag_opc2 |= TAG_OPC2_NULLCHECK;
    } else if (opc == OPC_NEWARRAY || opc == OPC_ANEWARRAY) {
        const data_unit *len = src1_cattr(ca);
        if (Get_type_dunit(len) != TP_INT || Is_UnResolve(ca) || Is_intry_bbattr(bb))
            return;
        bool small = false;
        if (Get_memclass_dunit(len) == MC_POS_LITERAL) {
            small = true;
        } else if (Is_MC_IDXIMMEDIATE_dunit(len) && !Is_inloop_bbattr(bb)) {
            uint32_t v = Get_memclass_dunit(len) == MC_IdxLITERAL ? q.imm.imm32 : *static_cast<const uint32_t *>(q.imm.ptr);
            small = v < 0x20000000u;
        }
        if (small)
            ChangeNOP(minfo, bb->bb_id, i);
    } else if ((opc == OPC_IOP2 || opc == OPC_LOP2) && (ca->u.h.idx1 == OPB_DIV || ca->u.h.idx1 == OPB_REM)) {
        data_unit *s1 = src1_cattr(ca);
        s1->unit.tag = (uint16_t)((s1->unit.tag & 0xFF00u) | MC_POS_LITERAL | (TP_INT << 4));
        s1->unit.d.data = 0;
    }
}

void DeadStores::define(BBattrT *bb, int32_t i)
{
    CattrT ca = bb->ca_table[i];
    int s[2];
    const int n = slots_of(dest_cattr(ca), s);
    if (n == 0)
        return;
    if (local())
        for (int k = 0; k < n; k++)
            if (s[k] < g->all_nlocal)
                gen.remove(s[k]), kill.add(s[k]);
    bool is_live = false;
    for (int k = 0; k < n; k++)
        is_live = is_live || (s[k] < g->all_nlocal && live.has(s[k]));
    if (is_live) {
        for (int k = 0; k < n; k++)
            if (s[k] < g->all_nlocal)
                live.remove(s[k]);
        return;
    }
    const uint32_t opc = Get_OPC(ca);
    if (!modify || opc == OPC_JSR || opc == OPC_CSTORE)
        return;
    dead_store(bb, i);
}

void DeadStores::use(BBattrT *bb, CattrT ca, uint32_t opc0)
{
    DFA_ATTR_TYPE *d = g->dfa_attr;
    if (opc0 == OPC_JSR) {
        live.unite(g->w(d->JSR_Use));
        if (local())
            gen.unite(g->w(d->JSR_Use));
    }
    if (Get_OPC(ca) == OPC_OTHER && Get_OTHERS_OP(ca) == OTHERS_OP_RET && !Get_REMOVED(ca)) {
        live.fill(~0ull);
        if (local())
            gen.fill(~0ull);
    }
    if (Is_intry_bbattr(bb) && !Get_ALL_EXCEPTION_FREE(ca) && !Get_REMOVED(ca)) {
        live.unite(g->w(d->EH_Use));
        if (local())
            gen.unite(g->w(d->EH_Use));
    }
    if (Get_REMOVED(ca))
        return;
    for_each_source(ca, [&](data_unit *du) { use_slot(du); });
    int s[2];
    const int n = slots_of(dest_cattr(ca), s);
    if (n == 0 || !g->is_shrink_lvar)
        return;
    if (local()) {
        for (int k = 0; k < n; k++)
            if (s[k] < g->all_nlocal)
                set(g->all_use).add(s[k]);
    } else if (g->map != nullptr) {
        dest_cattr(ca)->unit.d.data = (uint16_t)g->map[s[0]];
    }
}

bool DeadStores::walk(WalkKind k, bool mod)
{
    kind = k;
    modify = mod;
    live = Set{static_cast<uint64_t *>(copypropa::dfq_scratch(minfo, g->dfa_attr, 8u * (size_t)g->words)), g->words};
    live.fill(0);   // nothing is live after the exit
    bool restarted = false;
    int32_t prev = g->dfs_list[g->ndfs - 1];
    for (int32_t p = g->ndfs - 1; p >= 0; p--) {
        const int32_t b = g->dfs_list[p];
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        DF_DEADSTORE &f = g->df_data[b];
        gen = set(f.gen);
        kill = set(f.kill);
        if (Is_intry_bbattr(bb) || bb->n_fwd_entry != 1 || bb->fwd_entry[0] != prev) {
            if (local())
                live.fill(~0ull);
            else
                live.copy(g->w(f.out));
            restarted = true;
        }
        prev = b;
        for (int32_t i = (int32_t)bb->n_code - 1; i >= 0; i--) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca))
                continue;
            const uint32_t opc0 = Get_OPC(ca);
            define(bb, i);
            use(bb, bb->ca_table[i], opc0);
        }
    }
    return restarted;
}

void DeadStores::iterate()
{
    assert(g->dfs_list[0] == 0);
    std::vector<uint64_t> tmp((size_t)g->words);
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t p = g->ndfs - 1; p >= 1; p--) {
            const int32_t b = g->dfs_list[p];
            BBattrT *bb = minfo->bb_table[b];
            DF_DEADSTORE &f = g->df_data[b];
            Set out = set(f.out), in = set(f.in);
            if (b != minfo->n_bb - 1 && bb->n_fwd_entry > 0) {
                out.fill(0);
                for (int32_t s = 0; s < bb->n_fwd_entry; s++) {
                    int32_t t = bb->fwd_entry[s];
                    out.unite(g->w(g->df_data[t < 0 ? -t : t].in));
                }
            }
            const uint64_t *gn = g->w(f.gen), *kl = g->w(f.kill);
            for (int k = 0; k < g->words; k++) {
                uint64_t v = gn[k] | (out.p[k] & ~kl[k]);
                changed = changed || v != in.p[k];
                in.p[k] = v;
            }
        }
    }
}

void DeadStores::exceptional_uses()
{
    DFA_ATTR_TYPE *d = g->dfa_attr;
    if (g->all_nlocal > 64) {
        d->EH_Use.v = static_cast<uint64_t *>(jit_dataflow_perm_alloc(minfo, d, 8 * g->words));
        d->JSR_Use.v = static_cast<uint64_t *>(jit_dataflow_perm_alloc(minfo, d, 8 * g->words));
    }
    Set eh = set(d->EH_Use), jsr = set(d->JSR_Use);
    eh.fill(0);
    jsr.fill(~0ull);
    walk(WalkKind::local, false);
    iterate();
    eh.fill(0);
    jsr.fill(0);
    BBattrT *entry = minfo->bb_table[0];
    for (int32_t s = entry->n_fwd_entry - 1; s >= 1; s--) {
        const int32_t h = entry->fwd_entry[s];
        if (h > 0 && !Is_transfer_entry_point_bbattr(minfo->bb_table[h]))
            eh.unite(g->w(g->df_data[h].in));
        else if (h <= 0)
            jsr.unite(g->w(g->df_data[-h].in));
    }
}

void DeadStores::build_map()
{
    g->map = static_cast<int32_t *>(copypropa::dfq_scratch(minfo, g->dfa_attr, 4u * (size_t)g->all_nlocal));
    Set use = set(g->all_use);
    int32_t n = 0;
    for (int32_t i = 0; i < g->all_nlocal; i++)
        g->map[i] = use.has(i) ? n++ : -1;
    g->new_nlocal = n;
}

void DeadStores::create_shrink_table()
{
    if (minfo->shrink_table != nullptr && minfo->nlocals_before_first_shrink != 0) {
        if (g->map == nullptr)
            return;
        for (int32_t i = minfo->nlocals_before_first_shrink - 1; i >= 0; i--) {
            int32_t e = minfo->shrink_table[i];
            if (e >= 0) {
                assert(e < g->all_nlocal);
                minfo->shrink_table[i] = g->map[e];
            }
        }
        return;
    }
    auto *t = static_cast<int32_t *>(jit_dataflow_perm_alloc(minfo, g->dfa_attr, 4 * g->all_nlocal));
    for (int32_t i = 0; i < g->all_nlocal; i++)
        t[i] = g->map != nullptr ? g->map[i] : i;
    minfo->shrink_table = t;
    minfo->nlocals_before_first_shrink = (uint16_t)g->all_nlocal;
}

} // namespace

int dataflow_Q_deadstore(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, bool_t is_shrink)
{
    if (optionsSet.compile && queryOption("NQDEADSTORE"))
        return 0;
    if (!(minfo->method_attrib & MATTR_QUADRUPLE) || minfo->nlocals == 0)
        return 0;
    GlobalInfo g{};
    g.all_nlocal = g.new_nlocal = minfo->nlocals;
    g.dfa_attr = dfa_attr;
    g.is_shrink_lvar = is_shrink;
    g.words = NBASES_NBITS(g.all_nlocal);
    DF_DEADSTORE frame[256];
    if (minfo->n_bb <= 256) {
        g.df_data = frame;
    } else {
        g.df_data = static_cast<DF_DEADSTORE *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(DF_DEADSTORE) * (size_t)minfo->n_bb));
        if (g.df_data == nullptr)
            return 1;
    }
    memset(g.df_data, 0, sizeof(DF_DEADSTORE) * (size_t)minfo->n_bb);
    g.ndfs = CreateDFSforDFQuadruple(minfo, dfa_attr, &g.dfs_list);
    jit_dataflow_open_room(dfa_attr);
    uint64_t *area = nullptr;
    size_t area_bytes = 0;
    if (g.all_nlocal > 64) {
        area_bytes = (size_t)minfo->n_bb * 4 * (size_t)g.words * 8;
        area = static_cast<uint64_t *>(copypropa::dfq_scratch(minfo, dfa_attr, area_bytes));
        if (area == nullptr) {
            jit_dataflow_close_room(dfa_attr);
            return 1;
        }
        uint64_t *p = area;
        for (int32_t b = minfo->n_bb - 1; b >= 0; b--)
            for (BitVec *s : {&g.df_data[b].gen, &g.df_data[b].kill, &g.df_data[b].in, &g.df_data[b].out}) {
                s->v = p;
                p += g.words;
            }
        g.all_use.v = static_cast<uint64_t *>(copypropa::dfq_scratch(minfo, dfa_attr, 8u * (size_t)g.words));
    }
    auto zero_sets = [&] {
        if (area != nullptr)
            memset(area, 0, area_bytes);
        else
            for (int32_t b = 0; b < minfo->n_bb; b++)
                g.df_data[b] = DF_DEADSTORE{};
    };
    zero_sets();
    Set{g.w(g.all_use), g.words}.fill(0);
    DeadStores ds(minfo, &g);
    if (minfo->n_exception_handler_entry > 0 || minfo->n_jsr_entry > 0) {
        ds.exceptional_uses();
        zero_sets();
    }
    if (is_shrink) {
        Set use{g.w(g.all_use), g.words};
        const int32_t args = minfo->mb != nullptr ? minfo->mb->args_size : 0;
        for (int32_t i = 0; i < args && i < g.all_nlocal; i++)
            use.add(i);
    }
    if (ds.walk(WalkKind::local, true)) {
        ds.iterate();
        if (is_shrink)
            ds.build_map();
        ds.walk(WalkKind::final, true);
    }
    if (is_shrink) {
        ds.create_shrink_table();
        minfo->nlocals = (uint16_t)g.new_nlocal;
    }
    jit_dataflow_close_room(dfa_attr);
    dfa_attr->last_nlocals = minfo->nlocals;
    dfa_attr->dfa_attr &= ~DFA_DEADSTORE_WANTED;
    return 0;
}
