// Live variables on quadruples: a backward union problem over the locals, the register-argument
// positions and the argument words, solved on the data-flow framework. The uses of exception
// handlers and subroutines come from a coarse first solution.
#include "jit_livevar.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "dfQ_util.h"
#include "jit_hist.h"
#include "jit_options.h"
#include "jit_quad.h"
#include "jit_wmem.h"

namespace {

using namespace dfq;

// ---------------------------------------------------------------------------------------
// Variables of an operand

// Up to four indexes: the slots of a local or register position, then the argument words.
struct Slots {
    int n = 0;
    int idx[4];
    int nreg = 0;   // how many of idx are local or register-position slots (the rest are words)
    void add(int i) { idx[n++] = i; }
};

bool is_int_register_type(unsigned tp)
{
    return tp == TP_INT || tp == TP_LONG || tp == TP_OBJECT || tp == TP_EADDRESS || tp == TP_SADDRESS;
}

bool is_two_word(unsigned tp)
{
    return tp < N_OPC_TABLE_TYPE && opc_table_type[tp].two_word != 0;
}

// The variables an operand covers; `with_words` adds an argument's words.
Slots slots_of(const MinfoT *minfo, const data_unit *du, bool with_words)
{
    Slots s;
    unsigned mc = Get_memclass_dunit(du), tp = Get_type_dunit(du);
    if (mc == MC_LOCAL) {
        s.add(data_dunit(du));
        if (is_two_word(tp))
            s.add(data_dunit(du) + 1);
        s.nreg = s.n;
    } else if (mc == MC_ARGUMENT) {
        int first = du->unit.d.data_pair.first;
        if (is_int_register_type(tp) && first < 3) {
            s.add(minfo->nlocals + first);
            if (tp == TP_LONG && first + 1 < 3)
                s.add(minfo->nlocals + first + 1);
        }
        s.nreg = s.n;
        if (with_words) {
            int word = minfo->nlocals + 3 + Get_Unified_Arg_Num(du);
            s.add(word);
            if (tp == TP_LONG)
                s.add(word + 1);
        }
    }
    return s;
}

bool is_ret(CattrT ca)
{
    return (ca->attr & 0xFFu) == OPC_OTHER && Get_OTHERS_OP(ca) == OTHERS_OP_RET;
}

bool is_jsr(CattrT ca)
{
    return (ca->attr & 0xFFu) == OPC_JSR;
}

// The handler uses of a throwing quad in a try region.
BitVec *handler_uses(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, const BBattrT *bb)
{
    assert(bb->try_region_no >= 0 && bb->try_region_no < minfo->n_try_region);
    if (dfa_attr->dfa_attr & DFA_BUILD_FULL_LIVEVAR)
        return &minfo->EH_Use_Table[bb->try_region_no];
    return &dfa_attr->EH_Use;
}

bool throws_in_try(const BBattrT *bb, CattrT ca)
{
    return Is_intry_bbattr(bb) && !Get_ALL_EXCEPTION_FREE(ca);
}

// A scratch set of the problem's form, cleared or full; FALSE when no memory.
bool scratch_set(MinfoT *minfo, DFA_ATTR_TYPE *d, BitVec &s, int nbits, bool all)
{
    if (nbits > BITVEC_BASEBITS) {
        s.v = static_cast<uint64_t *>(jit_dataflow_room_alloc(minfo, d, (size_t)NBASES_NBITS(nbits) * 8));
        if (!s.v)
            return false;
    }
    BITVEC_FILL(s, nbits, all);
    return true;
}

// ---------------------------------------------------------------------------------------
// Gen and kill

struct Census {
    int32_t n_invoke = 0;
    int32_t n_invokeinterf = 0;
    bool may_throw = false;
};

void census(BBattrT *bb, CattrT ca, Census &c)
{
    unsigned op = ca->attr & 0xFFu;
    if (!Get_ALL_EXCEPTION_FREE(ca))
        c.may_throw = true;
    if (op >= OPC_IINVOKE && op <= OPC_ANYINVOKE) {
        c.n_invoke++;
        unsigned kind = Get_INVOKE_OP(ca);
        if (kind == 10 || kind == 11)
            c.n_invokeinterf++;
    }
    if (NeedCall(&ca)) {
        bb->ext_attr |= BBEXT_HAS_CALL;
        if (op == OPC_DOP1 && (ca->u.h.idx1 == OPF_EXP || ca->u.h.idx1 == OPF_LOG))
            bb->ext_attr |= BBEXT_EXP_LOG_CALL;
    }
}

void def(DataFlow &f, int nbits, const Slots &s)
{
    for (int k = 0; k < s.n; k++) {
        assert(s.idx[k] < nbits);
        BITVEC_REMOVE(f.gen, nbits, s.idx[k]);
        BITVEC_ADD(f.kill, nbits, s.idx[k]);
    }
}

void use(DataFlow &f, int nbits, const Slots &s)
{
    for (int k = 0; k < s.n; k++) {
        assert(s.idx[k] < nbits);
        BITVEC_ADD(f.gen, nbits, s.idx[k]);
        BITVEC_REMOVE(f.kill, nbits, s.idx[k]);
    }
}

void gen_kill_of_quad(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, BBattrT *bb, DataFlow &f, int nbits, CattrT ca)
{
    if (is_jsr(ca))
        BITVEC_UPDATE(f.gen, nullptr, &dfa_attr->JSR_Use, nbits), BITVEC_UPDATE(f.kill, &dfa_attr->JSR_Use, nullptr, nbits);
    else if (is_ret(ca))
        BITVEC_FILL(f.gen, nbits, true), BITVEC_FILL(f.kill, nbits, false);
    if (present(dest_cattr(ca)))
        def(f, nbits, slots_of(minfo, dest_cattr(ca), true));
    for_each_source(ca, [&](data_unit *du) {
        if (present(du))
            use(f, nbits, slots_of(minfo, du, true));
    });
    if (throws_in_try(bb, ca)) {
        BitVec *h = handler_uses(minfo, dfa_attr, bb);
        BITVEC_UPDATE(f.gen, nullptr, h, nbits);
        BITVEC_UPDATE(f.kill, h, nullptr, nbits);
    }
}

void init_gen_kill(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, FlowEqn *eqn)
{
    int nbits = eqn->n_local;
    bool bbonly = (dfa_attr->dfa_attr & DFA_BBONLY) != 0;
    Census c;
    for_each_analysed_block(minfo, [&](int b, BBattrT *bb) {
        BITVEC_FILL(flow[b].in, nbits, false);
        for (int q = (int)bb->n_code - 1; q >= 0; q--) {
            CattrT ca = bb->ca_table[q];
            if (Get_REMOVED(ca))
                continue;
            if (!bbonly)
                census(bb, ca, c);
            gen_kill_of_quad(minfo, dfa_attr, bb, flow[b], nbits, ca);
        }
    });
    if (bbonly)
        return;
    minfo->n_invoke = c.n_invoke;
    minfo->n_invokeinterf = c.n_invokeinterf;
    if (c.may_throw && minfo->mb)
        minfo->mb->xe.jit_data.CompiledCodeFlags |= 0x1000000u;
}

// ---------------------------------------------------------------------------------------
// The final walk: marks, peak counts and live ranges

struct RangeTable {
    LrangeChainT **table = nullptr;   // per local: per block
};

LrangeListT *new_range(MinfoT *minfo, DFA_ATTR_TYPE *d, uint16_t def, uint16_t lastuse, LrangeListT *next)
{
    auto *r = static_cast<LrangeListT *>(jit_dataflow_perm_alloc(minfo, d, 8));
    r->def = def;
    r->lastuse = lastuse;
    r->next = next;
    return r;
}

RangeTable make_range_table(MinfoT *minfo, DFA_ATTR_TYPE *d)
{
    RangeTable t;
    t.table = static_cast<LrangeChainT **>(jit_dataflow_perm_alloc(minfo, d, dfq::round8(minfo->nlocals * 4)));
    for (int v = 0; v < minfo->nlocals; v++) {
        t.table[v] = static_cast<LrangeChainT *>(jit_dataflow_perm_alloc(minfo, d, dfq::round8((minfo->n_bb - 1) * 4)));
        memset(t.table[v], 0, (size_t)(minfo->n_bb - 1) * 4);
    }
    return t;
}

void set_mark(data_unit *du, uint16_t bit, bool on)
{
    if (on)
        du->unit.tag |= bit;
    else
        du->unit.tag &= (uint16_t)~bit;
}

struct Walk {
    MinfoT *minfo;
    DFA_ATTR_TYPE *d;
    int nbits;
    int b;
    BitVec used;
    BitVec r_used;
    RangeTable *ranges;   // null unless asked for

    LrangeChainT &entry(int v) { return ranges->table[v][b]; }

    void on_def(data_unit *du, int q)
    {
        Slots s = slots_of(minfo, du, false);
        if (s.nreg == 0)
            return;
        if (ranges && Get_memclass_dunit(du) == MC_LOCAL)
            for (int k = 0; k < s.n; k++)
                if (BITVEC_IS_SET(used, nbits, s.idx[k])) {
                    LrangeChainT &e = entry(s.idx[k]);
                    if (e.list == nullptr)
                        e.list = new_range(minfo, d, (uint16_t)q, LRANGE_OPEN, nullptr);
                    else
                        e.list->def = (uint16_t)q;
                }
        for (int k = 0; k < s.n; k++) {
            uint16_t bit = k == 0 ? DU_TAG_NOT_LIVE_AFTER : DU_TAG_NOT_LIVE_AFTER2;
            bool live = BITVEC_IS_SET(used, nbits, s.idx[k]);
            set_mark(du, bit, !live);
            if (live)
                BITVEC_REMOVE(used, nbits, s.idx[k]);
        }
    }

    void on_use(data_unit *du, int q)
    {
        Slots s = slots_of(minfo, du, false);
        if (s.nreg == 0)
            return;
        if (ranges && Get_memclass_dunit(du) == MC_LOCAL)
            for (int k = 0; k < s.n; k++)
                if (!BITVEC_IS_SET(used, nbits, s.idx[k]))
                    entry(s.idx[k]).list = new_range(minfo, d, LRANGE_OPEN, (uint16_t)q, entry(s.idx[k]).list);
        for (int k = 0; k < s.n; k++) {
            uint16_t bit = k == 0 ? DU_TAG_NOT_LIVE_AFTER : DU_TAG_NOT_LIVE_AFTER2;
            bool live = BITVEC_IS_SET(used, nbits, s.idx[k]);
            set_mark(du, bit, !live);
            if (!live)
                BITVEC_ADD(used, nbits, s.idx[k]);
        }
    }

    void on_handler_uses(BBattrT *bb, int q)
    {
        BitVec *h = handler_uses(minfo, d, bb);
        if (!ranges) {
            BITVEC_UPDATE(used, nullptr, h, nbits);
            return;
        }
        for (int v = 0; v < minfo->nlocals; v++)
            if (BITVEC_IS_SET(used, nbits, v))
                BITVEC_ADD(r_used, nbits, v);
            else
                BITVEC_REMOVE(r_used, nbits, v);
        BITVEC_UPDATE(used, nullptr, h, nbits);
        for (int v = 0; v < minfo->nlocals; v++)
            if (BITVEC_IS_SET(used, nbits, v) && !BITVEC_IS_SET(r_used, nbits, v))
                entry(v).list = new_range(minfo, d, LRANGE_OPEN, (uint16_t)q, entry(v).list);
    }
};

void walk_block(Walk &w, BBattrT *bb, DataFlow &f)
{
    int nbits = w.nbits;
    BITVEC_FILL(w.used, nbits, false);
    BITVEC_UPDATE(w.used, nullptr, &f.out, nbits);
    int nlives = BITVEC_COUNT(w.used, nbits);
    for (int q = (int)bb->n_code - 1; q >= 0; q--) {
        CattrT ca = bb->ca_table[q];
        if (Get_REMOVED(ca))
            continue;
        if (is_jsr(ca))
            BITVEC_UPDATE(w.used, nullptr, &w.d->JSR_Use, nbits);
        else if (is_ret(ca))
            BITVEC_FILL(w.used, nbits, true);
        if (present(dest_cattr(ca)))
            w.on_def(dest_cattr(ca), q);
        for_each_source(ca, [&](data_unit *du) {
            if (present(du))
                w.on_use(du, q);
        });
        if (throws_in_try(bb, ca))
            w.on_handler_uses(bb, q);
        int n = BITVEC_COUNT(w.used, nbits);
        if (n > nlives)
            nlives = n;
    }
    if (w.ranges)
        for (int v = 0; v < w.minfo->nlocals; v++)
            if (BITVEC_IS_SET(f.in, nbits, v)) {
                LrangeChainT &e = w.entry(v);
                if (e.list == nullptr)
                    e.through = LRANGE_THROUGH;
                else
                    e.list->def = LRANGE_OPEN;
            }
    bb->n_live_locals = (uint16_t)nlives;
}

void final_walk(MinfoT *minfo, DFA_ATTR_TYPE *d, DataFlow *flow, FlowEqn *eqn)
{
    assert(Is_big_room_used_dfa_attr(d));
    int nbits = eqn->n_local;
    bool bbonly = (d->dfa_attr & DFA_BBONLY) != 0;
    bool want_ranges = !bbonly && (d->dfa_attr & DFA_BUILD_LRANGE) != 0;
    RangeTable ranges;
    if (want_ranges)
        ranges = make_range_table(minfo, d);
    Walk w{minfo, d, nbits, 0, BitVec{}, BitVec{}, want_ranges ? &ranges : nullptr};
    if (!bbonly) {
        bool ok = scratch_set(minfo, d, w.used, nbits, false);
        ok = ok && (!want_ranges || scratch_set(minfo, d, w.r_used, nbits, false));
        assert(ok);
        (void)ok;
    }
    for_each_analysed_block(minfo, [&](int b, BBattrT *bb) {
        bb->entry_live_locals = jit_dataflow_perm_copy(minfo, d, flow[b].in, nbits);
        bb->exit_live_locals = jit_dataflow_perm_copy(minfo, d, flow[b].out, nbits);
        if (bbonly)
            return;
        w.b = b;
        walk_block(w, bb, flow[b]);
    });
    if (want_ranges)
        minfo->lrange_chain = ranges.table;
}

// ---------------------------------------------------------------------------------------
// Handler and subroutine uses

const compiledCatchFrame *region_frames(MinfoT *minfo, int r)
{
    const compiledCatchFrame *ccf = static_cast<const compiledCatchFrame *>(minfo->compiled_catch_frame);
    while (r > 0 && ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS)
        r--;
    return ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS ? nullptr : &ccf[r];
}

template <typename F>
void for_each_handler_block(MinfoT *minfo, int r, F f)
{
    const compiledCatchFrame *cf = region_frames(minfo, r);
    if (!cf)
        return;
    for (uint32_t k = 0; k < cf->n_catcher; k++)
        f(minfo->exception_handler_table[cf->entry_top[k].handler.cf_jit_index].handler_pc);
}

} // namespace

int LiveVar_Q_nbits(const MinfoT *minfo)
{
    int args = minfo->mb ? minfo->mb->args_size : 0;
    int widest = args > minfo->max_nargments ? args : minfo->max_nargments;
    return minfo->nlocals + 3 + (widest > 1 ? widest : 1);
}

void LiveVar_Q_Init_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    init_gen_kill(minfo, dfa_attr, flow, eqn);
}
void LiveVar_Q_Init_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    init_gen_kill(minfo, dfa_attr, flow, eqn);
}
void LiveVar_Q_Final_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    final_walk(minfo, dfa_attr, flow, eqn);
}
void LiveVar_Q_Final_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    final_walk(minfo, dfa_attr, flow, eqn);
}

bool_t CreateExceptionalUSEInfo(MinfoT *minfo, DFA_ATTR_TYPE *d, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    int nbits = eqn->n_local;
    bool handlers = minfo->n_exception_handler_entry != 0;
    bool full = handlers && (d->dfa_attr & DFA_BUILD_FULL_LIVEVAR) != 0;
    if (full) {
        auto *table = static_cast<BitVec *>(jit_wmem_alloc(FALSE, minfo->wsid, (size_t)minfo->n_try_region * 8 + 8));
        if (!table)
            return FALSE;
        memset(table, 0, (size_t)minfo->n_try_region * 8);
        minfo->EH_Use_Table = table;
        for (int r = 0; r < minfo->n_try_region; r++) {
            if (nbits > BITVEC_BASEBITS)
                table[r].v = static_cast<uint64_t *>(jit_dataflow_perm_alloc(minfo, d, dfq::round8(NBASES_NBITS(nbits) * 8)));
            BITVEC_FILL(table[r], nbits, false);
        }
    }
    if (handlers && !scratch_set(minfo, d, d->EH_Use, nbits, false))
        return FALSE;
    if (!scratch_set(minfo, d, d->JSR_Use, nbits, true))
        return FALSE;
    Init_DataFlow(minfo, d, flow, n_flow, eqn);
    Iter_DataFlow(minfo, d, flow, n_flow, eqn);

    BITVEC_FILL(d->JSR_Use, nbits, false);
    BBattrT *entry = minfo->bb_table[0];
    for (int i = entry->n_fwd_entry - 1; i >= 1; i--) {
        int e = entry->fwd_entry[i];
        int k = e < 0 ? -e : e;
        assert(0 < k && k < minfo->n_bb);
        if (e < 0)
            BITVEC_UPDATE(d->JSR_Use, nullptr, &flow[k].in, nbits);
        else if (handlers && (minfo->bb_table[k]->attr & 0x10000u))
            BITVEC_UPDATE(d->EH_Use, nullptr, &flow[k].in, nbits);
    }
    if (full)
        for (int r = 0; r < minfo->n_try_region; r++)
            for_each_handler_block(minfo, r, [&](int hb) {
                BITVEC_UPDATE(minfo->EH_Use_Table[r], nullptr, &flow[hb].in, nbits);
            });
    for (int o = 0; o < n_flow; o++)
        for (BitVec *s : {&flow[o].in, &flow[o].out, &flow[o].gen, &flow[o].kill})
            if (nbits <= BITVEC_BASEBITS || s->v)
                BITVEC_FILL(*s, nbits, false);
    if (handlers) {
        for (int i = entry->n_fwd_entry - 1; i >= 1; i--) {
            int e = entry->fwd_entry[i];
            if (e < 0 && Is_intry_bbattr(minfo->bb_table[-e])) {
                BITVEC_UPDATE(d->JSR_Use, nullptr, &d->EH_Use, nbits);
                break;
            }
        }
        minfo->EH_Use = jit_dataflow_perm_copy(minfo, d, d->EH_Use, nbits);
    }
    minfo->JSR_Use = jit_dataflow_perm_copy(minfo, d, d->JSR_Use, nbits);
    return TRUE;
}

int dataflow_Q_livevar(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    assert((minfo->method_attrib & MATTR_QUADRUPLE) && "Is_quadruple_minfo(minfo)");
    assert(!(minfo->method_attrib & MATTR_NO_LIVEVAR) && "!Is_no_livevar_minfo(minfo)");
    if (optionsSet.compile && queryOption("NDATAFLOW") && queryOption("NDOPT") && queryOption("NCOLORQUAD")) {
        minfo->method_attrib |= MATTR_NO_LIVEVAR;
        return 0;
    }
    DataFlow on_stack[64];
    DataFlow *flow = jit_dataflow_flow_records(minfo, on_stack);
    if (!flow)
        return 1;

    FlowEqn eqn{};
    eqn.n_local = LiveVar_Q_nbits(minfo);
    bool exception_visits = (dfa_attr->dfa_attr & DFA_BUILD_FULL_LIVEVAR) && minfo->n_exception_handler_entry != 0;
    eqn.fn.bv.b = {LiveVar_Q_Init_DataFlow_B, RDFS_Iter_DataFlow_B,
                   exception_visits ? Bwd_Visit_DataFlow_Exception_B : Bwd_Visit_DataFlow_B, LiveVar_Q_Final_DataFlow_B};
    eqn.fn.bv.v = {LiveVar_Q_Init_DataFlow_V, RDFS_Iter_DataFlow_V,
                   exception_visits ? Bwd_Visit_DataFlow_Exception_V : Bwd_Visit_DataFlow_V, LiveVar_Q_Final_DataFlow_V};

    jit_dataflow_open_room(dfa_attr);
    auto fail = [&]() {
        minfo->method_attrib |= MATTR_NO_LIVEVAR;
        jit_dataflow_close_room(dfa_attr);
        return 1;
    };
    if (!Alloc_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn)) {
        // The method's blocks times its locals pass what the sets may take: the compilation
        // fails, and the history says what the method holds.
        if (eqn.n_local > BITVEC_BASEBITS && (int64_t)NBASES_NBITS(eqn.n_local) * minfo->n_bb > DATAFLOW_MAX_BASES) {
            char what[120];
            std::snprintf(what, sizeof what, "live variables of %d blocks and %d locals, more than the data-flow sets hold",
                          minfo->n_bb, (int)minfo->nlocals);
            jit_history_gave_up(minfo->mb, what);
        }
        return fail();
    }
    if (minfo->n_exception_handler_entry != 0 || minfo->n_jsr_entry >= 1) {
        if (!CreateExceptionalUSEInfo(minfo, dfa_attr, flow, minfo->n_bb, &eqn))
            return fail();
        eqn.fn.bv.b.visit = Bwd_Visit_DataFlow_B;
        eqn.fn.bv.v.visit = Bwd_Visit_DataFlow_V;
    }
    Init_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Iter_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Final_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Free_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
