// Commoning's rewriting: the walk over every block that decides, occurrence by occurrence, whether
// a value is read from its cache local, fed into it or computed anew at the end of the block; the
// commands of one block, their sort and their execution on its quadruples; and the table of
// expressions that later runs leave alone.
#include <cassert>
#include <cstring>
#include <initializer_list>

#include "dfQ_commoning.h"
#include "jit_bcopt.h"
#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_compile.h"

namespace commoning {

// ---------------------------------------------------------------------------------------
// Cache locals and commands

namespace {

int32_t AllocLVAR(MinfoT *minfo, GLOBAL_INFO *g, int bitnum)
{
    const int32_t v = (int32_t)minfo->nlocals + g->inc_nlocals;
    g->inc_nlocals += (g->exprtable[bitnum].expr_attr & EATTR_TWO_WORD) ? 2 : 1;
    assert(v + 1 < MAX_CACHE_LVAR);
    return v;
}

} // namespace

int32_t GetLVAR(MinfoT *minfo, GLOBAL_INFO *g, int bitnum)
{
    EXPRESSION *e = &g->exprtable[bitnum];
    if (e->cache_lvar < 0)
        e->cache_lvar = AllocLVAR(minfo, g, bitnum);
    return e->cache_lvar;
}

bool_t ADD_COMMONING_CMD(MinfoT *minfo, GLOBAL_INFO *g, int8_t command, int bitnum, uint8_t attr, int, int32_t idx)
{
    assert(command >= COMM_PUT_REPLACE && command <= COMM_PUT_INSERT);
    if (g->n_commcmd + 1 >= g->max_commcmd) {
        const int32_t cap = 2 * g->max_commcmd;
        auto *c = static_cast<COMMONING_CMD *>(room(minfo, g, sizeof(COMMONING_CMD) * (size_t)cap));
        memcpy(c, g->commcmd, sizeof(COMMONING_CMD) * (size_t)g->n_commcmd);
        g->commcmd = c;
        g->max_commcmd = cap;
    }
    if (g->n_commcmd > 0) {
        const COMMONING_CMD &last = g->commcmd[g->n_commcmd - 1];
        if (last.codeidx == idx && last.command == command && last.bitnum == bitnum)
            return TRUE;
    }
    g->commcmd[g->n_commcmd++] = COMMONING_CMD{(int16_t)bitnum, command, attr, idx};
    if (command == COMM_SETCACHE || command == COMM_PUT_INSERT)
        g->max_codeidx++;
    if (command != COMM_USECACHE)
        g->all_cmd_USECACHE = FALSE;
    return TRUE;
}

void SortCOMMONING_CMD(GLOBAL_INFO *g)
{
    COMMONING_CMD *c = g->commcmd;
    const int n = g->n_commcmd;
    auto before = [](const COMMONING_CMD &a, const COMMONING_CMD &b) {
        return a.codeidx < b.codeidx || (a.codeidx == b.codeidx && a.command < b.command);
    };
    for (int i = n - 2; i >= 0; i--) {
        const COMMONING_CMD x = c[i];
        int j = i;
        while (j + 1 < n && before(c[j + 1], x)) {
            c[j] = c[j + 1];
            j++;
        }
        c[j] = x;
    }
    const bool no_put = copt("NQCOMMONING_PUT");
    auto put_kind = [](const COMMONING_CMD &x) {
        return x.command == COMM_PUT_REPLACE || x.command == COMM_PUT_INSERT;
    };
    if (n > 0 && no_put && put_kind(c[0]))
        c[0].command = COMM_CANCELLED;
    for (int i = 1; i < n; i++) {
        COMMONING_CMD &p = c[i - 1], &q = c[i];
        if (p.codeidx == q.codeidx && p.bitnum == q.bitnum) {
            if (p.command == q.command)
                q.command = COMM_CANCELLED;
            else if (p.command == COMM_SETCACHE && q.command == COMM_PUT_INSERT)
                p.command = COMM_CANCELLED;
        }
        if (no_put && put_kind(q))
            q.command = COMM_CANCELLED;
    }
}

// ---------------------------------------------------------------------------------------
// Execution

namespace {

data_unit cache_operand(const GLOBAL_INFO *g, int bitnum)
{
    const EXPRESSION *e = &g->exprtable[bitnum];
    data_unit u{};
    u.unit.tag = (uint16_t)(MC_LOCAL | opc_table_type[(int)e->expr_opc_type].xqtype);
    u.unit.d.data = (uint16_t)e->cache_lvar;
    return u;
}

void clear_unit(data_unit *du)
{
    *du = data_unit{};
    du->unit.d.data = DU_DATA_NONE;
}

// The occurrence at `ca` (its destination a local) becomes a copy from the cache local.
void use_cache(GLOBAL_INFO *g, CattrT ca, int bitnum)
{
    const data_unit *d = dest_cattr(ca);
    assert(Get_memclass_dunit(d) == MC_LOCAL);
    const unsigned t = Get_type_dunit(d);
    Quadruple &q = QUAD(ca);
    ca->attr = opc_table_type[t].xmove;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    q.source.s.first = cache_operand(g, bitnum);
    clear_unit(&q.source.s.second);
    q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE & ~TAG_OPC_REMOVED) | UD_SINGLEOPRND | TAG_OPC_EXCEPTION_FREE);
    q.tag_opc2 = 0;
    g->dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
}

struct Rewrite {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    BBattrT *bb;
    int32_t n_old;
    int32_t next_old = 0;
    int32_t n_out = 0;

    void emit(CattrT ca) { g->codeattr_work[n_out++] = ca; }
    void copy_upto(int32_t p)
    {
        while (next_old <= p && next_old < n_old)
            emit(bb->ca_table[next_old++]);
    }
    CattrT fresh()
    {
        CattrT ca;
        if (next_old < n_old && Get_REMOVED(bb->ca_table[next_old])) {
            ca = bb->ca_table[next_old++];
        } else {
            ca = alloc_a_cattr_single(minfo);
            memset(ca, 0, sizeof *ca);
        }
        Quadruple &q = QUAD(ca);
        q.tag_opc = TAG_OPC_EXCEPTION_FREE;
        q.tag_opc2 = 0;
        for (data_unit *du : {&q.destination, &q.source.s.first, &q.source.s.second})
            *du = data_unit{};
        q.int_occupied_color = q.fp_occupied_color = 0;
        return ca;
    }
    // The index of the first quadruple of the trailing run of control transfers.
    int32_t tail_start() const
    {
        int32_t t = n_old;
        while (t > 0) {
            CattrT ca = bb->ca_table[t - 1];
            if (Get_REMOVED(ca) || (opc_info_quadruple[Get_OPC(ca)] & OPCQ_CONTROL_TRANSFER))
                t--;
            else
                break;
        }
        // Removed slots in front of the run stay before the insertion.
        while (t < n_old && Get_REMOVED(bb->ca_table[t]))
            t++;
        return t;
    }
};

// A new computation of the expression into its cache local, from the sample occurrence.
void build_computation(GLOBAL_INFO *g, CattrT ca, int bitnum)
{
    const EXPRESSION *e = &g->exprtable[bitnum];
    const int bc = ca->bc_pos;
    *ca = e->sample_cattr;
    ca->info_offset = 0;
    ca->bc_pos = ca->bc_pos != 0 ? ca->bc_pos : (uint16_t)bc;
    ca->attr &= ~CATTR_SPECIALIZED;
    Quadruple &q = QUAD(ca);
    const bool store_template = Get_memclass_dunit(&q.destination) != MC_LOCAL;
    const OPC_TABLE_TYPE &row = opc_table_type[(int)e->expr_opc_type];
    if (store_template) {
        switch (e->expr_type) {
        case EK_FIELD:
            ca->attr = (ca->attr & ~0xFFu) | row.xgetfield;
            clear_unit(&q.source.s.second);
            q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND);
            break;
        case EK_STATIC:
            ca->attr = (ca->attr & ~0xFFu) | row.xgetstatic;
            clear_unit(&q.source.s.first);
            q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_NOOPRND);
            break;
        case EK_ELEMENT: {
            oprnd_list *l = q.source.op_list;
            ca->attr = (ca->attr & ~0xFFu) | row.xaload;
            q.source.s.first = l->source;
            q.source.s.second = l->next->source;
            q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_DOUBLEOPRND);
            break;
        }
        default: break;
        }
    }
    if (Get_OPC(ca) == OPC_INSTANCEOF)
        ca->attr &= ~0x01C00000u;
    q.tag_opc &= (uint16_t)~TAG_OPC_REMOVED;
    q.destination = cache_operand(g, bitnum);
}

// The occurrence at `ca` computes into the cache local; a copy into its own destination
// follows it (in `copy`), unless it already writes the cache local.
bool feed_cache(GLOBAL_INFO *g, CattrT ca, CattrT copy, int bitnum)
{
    const data_unit cache = cache_operand(g, bitnum);
    data_unit *d = &QUAD(ca).destination;
    assert(Get_memclass_dunit(d) == MC_LOCAL);
    if ((d->unit.tag & 0xFF) == (cache.unit.tag & 0xFF) && data_dunit(d) == data_dunit(&cache))
        return false;
    Quadruple &q = QUAD(copy);
    copy->attr = opc_table_type[Get_type_dunit(d)].xmove;
    copy->bc_pos = ca->bc_pos;
    q.mb = QUAD(ca).mb;
    q.destination = data_unit{};
    q.destination.unit = d->unit;
    q.destination.unit.tag &= 0x00FF;
    q.source.s.first = cache;
    clear_unit(&q.source.s.second);
    q.tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
    d->unit = cache.unit;
    d->ref_chain = variable_reference_chain{};
    g->dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
    return true;
}

// After the store at `ca`, `copy` puts the stored value into the cache local, narrowed as the
// field holds it (byte, short and char fields), so that a later load may read the cache.
// `copy` may be `ca` itself when `ca` is a copy of the store's record.
void feed_cache_from_store(MinfoT *minfo, GLOBAL_INFO *g, CattrT ca, CattrT copy, int bitnum)
{
    const EXPRESSION *e = &g->exprtable[bitnum];
    const data_unit *v = stored_value(ca);
    Quadruple &q = QUAD(copy);
    copy->bc_pos = ca->bc_pos;
    copy->e.ext_attr = 0;
    copy->ext_attr2 = 0;
    copy->u.index = 0;
    copy->u2.fb = nullptr;
    q.mb = QUAD(ca).mb;
    q.destination = cache_operand(g, bitnum);
    q.source.s.first = data_unit{};
    q.source.s.first.unit = v->unit;
    clear_unit(&q.source.s.second);
    q.tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
    copy->attr = opc_table_type[(int)e->expr_opc_type].xmove;
    int op = 0;
    switch (e->opc2 & 0xF) {
    case 3: op = OPU_2B; break;
    case 4: op = OPU_2S; break;
    case 5: op = OPU_2C; break;
    default: break;
    }
    if (op != 0) {
        const int mc = Get_memclass_dunit(v);
        if (mc == MC_POS_LITERAL || mc == MC_NEG_LITERAL) {
            const int32_t x = mc == MC_POS_LITERAL ? (int32_t)data_dunit(v) : -(int32_t)data_dunit(v);
            int32_t r = 0;
            const bool folded = df_calc_op1(minfo, op, x, &r);
            assert(folded && r >= -65535 && r <= 65535);
            (void)folded;
            data_unit &s1 = q.source.s.first;
            s1 = data_unit{};
            s1.unit.tag = (uint16_t)((r < 0 ? MC_NEG_LITERAL : MC_POS_LITERAL) | (OPC_TYPE_I << 4));
            s1.unit.d.data = (uint16_t)(r < 0 ? -r : r);
        } else {
            copy->attr = OPC_IOP1;
            copy->u.h.idx1 = (uint16_t)op;
        }
    }
    g->dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
}

// The delayed store at `ca` only writes the cache local: it becomes the copy of its value.
void replace_store(MinfoT *minfo, GLOBAL_INFO *g, CattrT ca, int bitnum)
{
    assert(Get_memclass_dunit(dest_cattr(ca)) != MC_LOCAL);
    codeattribute store = *ca;
    QUAD(ca).tag_opc2 = 0;
    ca->attr = 0;
    feed_cache_from_store(minfo, g, &store, ca, bitnum);
    ca->info_offset = 0;
}

// A new store of the cache local into the expression's field, static or element, from the
// sample (for an element, a store of the same array and index that could not fail).
void build_store(MinfoT *minfo, GLOBAL_INFO *g, CattrT ca, int bitnum)
{
    const EXPRESSION *e = &g->exprtable[bitnum];
    const int bc = ca->bc_pos;
    *ca = e->sample_cattr;
    ca->info_offset = 0;
    ca->bc_pos = ca->bc_pos != 0 ? ca->bc_pos : (uint16_t)bc;
    ca->attr &= ~CATTR_SPECIALIZED;
    Quadruple &q = QUAD(ca);
    const OPC_TABLE_TYPE &row = opc_table_type[(int)e->expr_opc_type];
    switch (e->expr_type) {
    case EK_FIELD:
        ca->attr = (ca->attr & ~0xFFu) | row.xputfield;
        q.source.s.second = cache_operand(g, bitnum);
        q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_DOUBLEOPRND);
        break;
    case EK_STATIC:
        ca->attr = (ca->attr & ~0xFFu) | row.xputstatic;
        q.source.s.first = cache_operand(g, bitnum);
        clear_unit(&q.source.s.second);
        q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND);
        break;
    case EK_ELEMENT: {
        // The sample's operand list is shared with its store: the new store gets its own.
        const oprnd_list *from = q.source.op_list;
        assert(Get_UD_SHAPE(ca) == UD_MULTIPLEOPRND && from != nullptr && from->next != nullptr);
        auto *l = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, minfo->wsid, 3 * sizeof(oprnd_list)));
        l[0] = oprnd_list{};
        l[0].source.unit = from->source.unit;
        l[1] = oprnd_list{};
        l[1].source.unit = from->next->source.unit;
        l[2] = oprnd_list{};
        l[2].source = cache_operand(g, bitnum);
        l[0].next = &l[1];
        l[1].next = &l[2];
        l[2].next = nullptr;
        q.source.op_list = l;
        // It follows a store of the same element that could not fail.
        q.tag_opc |= TAG_OPC_EXCEPTION_FREE;
        clear_unit(&q.destination);
        q.tag_opc &= (uint16_t)~TAG_OPC_REMOVED;
        return;
    }
    default:
        assert(!"a delayed store of an expression that is no field, static or element");
        break;
    }
    q.tag_opc &= (uint16_t)~TAG_OPC_REMOVED;
    clear_unit(&q.destination);
    q.source.s.first.ref_chain = variable_reference_chain{};
    q.source.s.second.ref_chain = variable_reference_chain{};
}

// `t = x; store t` with the cache fed from t becomes `cache = x; t = cache; store t`, so that
// copy propagation can drop t. Only a plain copy into the cache qualifies (no narrowing). The
// output ends with the store; answers whether `copy` was placed.
bool reorder_compute_store(Rewrite &r, CattrT store, CattrT copy)
{
    CattrT *out = r.g->codeattr_work;
    if (r.n_out < 2 || out[r.n_out - 1] != store)
        return false;
    CattrT prev = out[r.n_out - 2];
    if (Get_REMOVED(prev) || Get_UD_SHAPE(prev) == UD_MULTIPLEOPRND)
        return false;
    const data_unit *v = &QUAD(copy).source.s.first;
    data_unit *d = &QUAD(prev).destination;
    const data_unit cache = QUAD(copy).destination;
    if (Get_memclass_dunit(v) != MC_LOCAL || Get_memclass_dunit(d) != MC_LOCAL ||
        (d->unit.tag & 0xFF) != (v->unit.tag & 0xFF) || data_dunit(d) != data_dunit(v) ||
        (cache.unit.tag & 0xFF) != (d->unit.tag & 0xFF))
        return false;
    const unsigned t = Get_type_dunit(d);
    if (t >= N_OPC_TABLE_TYPE || Get_OPC(copy) != opc_table_type[t].xmove)
        return false;
    const data_unit tdest = *d;
    d->unit = cache.unit;
    d->ref_chain = variable_reference_chain{};
    Quadruple &q = QUAD(copy);
    q.destination = data_unit{};
    q.destination.unit = tdest.unit;
    q.source.s.first = data_unit{};
    q.source.s.first.unit = cache.unit;
    out[r.n_out - 1] = copy;
    r.emit(store);
    return true;
}

void commit(MinfoT *minfo, BBattrT *bb, const Rewrite &r, CattrT *out)
{
    const int32_t n = r.n_out;
    // A table holds ca_table_size slots; not every maker leaves one spare behind them (a block
    // copied from an inlined callee has exactly its quadruples), so the end mark is written only
    // into a slot of the table.
    if (n > (int32_t)bb->n_code || n > (int32_t)bb->ca_table_size) {
        auto *t = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(CattrT) * (size_t)(n + 1)));
        memcpy(t, out, sizeof(CattrT) * (size_t)n);
        t[n] = nullptr;
        bb->ca_table = t;
        bb->ca_table_size = (uint32_t)n;
    } else {
        memcpy(bb->ca_table, out, sizeof(CattrT) * (size_t)n);
        if (n < (int32_t)bb->ca_table_size)
            bb->ca_table[n] = nullptr;
    }
    minfo->n_code += n - (int32_t)bb->n_code;
    bb->n_code = (uint32_t)n;
}

} // namespace

void RegistSpecializeInfo(MinfoT *minfo, CattrT *slot, const EXPRESSION *e)
{
    if (e->expr_type == EK_STATIC) {
        process_specialized_info_classvar(minfo, slot, 0, 2);
        return;
    }
    if (e->expr_type != EK_FIELD || (e->expr_attr & EATTR_CONST0) || minfo->n_bb < 2)
        return;
    BBattrT *first = minfo->bb_table[0];
    if (first->n_fwd_entry == 0)
        return;
    BBattrT *entry = minfo->bb_table[first->fwd_entry[0]];
    for (uint32_t k = 0; k < entry->n_code; k++) {
        CattrT ca = entry->ca_table[k];
        if (Get_REMOVED(ca) || !IS_QUADRUPLE_XLOCALCOPY(Get_OPC(ca)))
            continue;
        const data_unit *d = dest_cattr(ca);
        if (Get_memclass_dunit(d) == MC_LOCAL && (intptr_t)data_dunit(d) == e->src[0]) {
            process_specialized_info_classvar(minfo, slot, Get_Unified_Arg_Num(src1_cattr(ca)), 3);
            return;
        }
    }
}

namespace {

// A load that a COMM_SETCACHE command marked as reading the value of method entry is offered
// for specialisation, once.
void specialize(MinfoT *minfo, GLOBAL_INFO *g, const COMMONING_CMD &c, CattrT *slot)
{
    if (!(c.comm_attr & COMM_ATTR_SPECIALIZE) || ((*slot)->attr & CATTR_SPECIALIZED))
        return;
    (*slot)->attr |= CATTR_SPECIALIZED;
    RegistSpecializeInfo(minfo, slot, &g->exprtable[c.bitnum]);
}

} // namespace

bool_t ExecuteCOMMONING_CMD(MinfoT *minfo, GLOBAL_INFO *g, int bbidx)
{
    BBattrT *bb = minfo->bb_table[bbidx];
    if (g->all_cmd_USECACHE) {
        for (int i = 0; i < g->n_commcmd; i++) {
            const COMMONING_CMD &c = g->commcmd[i];
            if (c.command != COMM_USECACHE)
                continue;
            assert(c.codeidx >= 0 && c.codeidx < (int32_t)bb->n_code);
            use_cache(g, bb->ca_table[c.codeidx], c.bitnum);
        }
        return FALSE;
    }
    int32_t cap = g->max_codeattr_work;
    while (cap < g->max_codeidx + 1)
        cap *= 2;
    if (cap != g->max_codeattr_work) {
        g->codeattr_work = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid_local, sizeof(CattrT) * (size_t)cap));
        g->max_codeattr_work = cap;
    }
    Rewrite r{minfo, g, bb, (int32_t)bb->n_code};
    for (int i = 0; i < g->n_commcmd; i++) {
        const COMMONING_CMD &c = g->commcmd[i];
        switch (c.command) {
        case COMM_USECACHE:
            assert(c.codeidx >= 0 && c.codeidx < r.n_old);
            r.copy_upto(c.codeidx);
            use_cache(g, bb->ca_table[c.codeidx], c.bitnum);
            break;
        case COMM_SETCACHE:
            if (c.codeidx == CODEIDX_START) {
                CattrT ca = r.fresh();
                build_computation(g, ca, c.bitnum);
                r.emit(ca);
            } else if (c.codeidx == CODEIDX_END) {
                r.copy_upto(r.tail_start() - 1);
                CattrT ca = r.fresh();
                build_computation(g, ca, c.bitnum);
                specialize(minfo, g, c, &ca);
                r.emit(ca);
            } else {
                assert(c.codeidx >= 0 && c.codeidx < r.n_old);
                r.copy_upto(c.codeidx);
                CattrT occ = bb->ca_table[c.codeidx];
                CattrT copy = r.fresh();
                if (Get_memclass_dunit(dest_cattr(occ)) == MC_LOCAL)
                    specialize(minfo, g, c, &bb->ca_table[c.codeidx]);
                if (Get_memclass_dunit(dest_cattr(occ)) != MC_LOCAL) {
                    feed_cache_from_store(minfo, g, occ, copy, c.bitnum);
                    if (!reorder_compute_store(r, occ, copy))
                        r.emit(copy);
                } else if (feed_cache(g, occ, copy, c.bitnum))
                    r.emit(copy);
                else
                    QUAD(copy).tag_opc |= TAG_OPC_REMOVED;
            }
            break;
        case COMM_PUT_REPLACE:
            assert(c.codeidx >= 0 && c.codeidx < r.n_old);
            r.copy_upto(c.codeidx);
            replace_store(minfo, g, bb->ca_table[c.codeidx], c.bitnum);
            g->dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
            break;
        case COMM_PUT_INSERT: {
            if (c.codeidx == CODEIDX_END)
                r.copy_upto(r.tail_start() - 1);
            else if (c.codeidx != CODEIDX_START)
                r.copy_upto(c.codeidx);
            CattrT ca = r.fresh();
            build_store(minfo, g, ca, c.bitnum);
            r.emit(ca);
            break;
        }
        default:
            break;
        }
    }
    r.copy_upto(r.n_old - 1);
    commit(minfo, bb, r, g->codeattr_work);
    return FALSE;
}

// ---------------------------------------------------------------------------------------
// The rewriting walk

namespace {

// A read occurrence of `e` at `idx`: read the cache, feed it, or leave the occurrence pending.
void AddCommoningData(MinfoT *minfo, GLOBAL_INFO *g, int e, int bbidx, int32_t idx, int32_t *codeidx)
{
    DF_COMMONING &G = g->df_data[bbidx];
    const uint64_t b = bit(e);
    if (G.in_OPT & b) {
        GetLVAR(minfo, g, e);
        if (codeidx[e] >= 0) {
            ADD_COMMONING_CMD(minfo, g, COMM_SETCACHE, e, 0, bbidx, codeidx[e]);
            codeidx[e] = -1;
        }
        ADD_COMMONING_CMD(minfo, g, COMM_USECACHE, e, 0, bbidx, idx);
    } else if (!(G.kill_fwd & b) && (G.OPT & b)) {
        GetLVAR(minfo, g, e);
        ADD_COMMONING_CMD(minfo, g, COMM_SETCACHE, e, (G.out_spec & b) ? COMM_ATTR_SPECIALIZE : 0, bbidx, idx);
    } else {
        codeidx[e] = idx;
    }
}

void kill_walk(DF_COMMONING &G, uint64_t k, int32_t *codeidx, int n)
{
    if (k == 0)
        return;
    G.in_OPT &= ~k;
    G.in_spec &= ~k;
    for (int e = 0; e < n; e++)
        if (k & bit(e))
            codeidx[e] = -1;
}

} // namespace

namespace {

// The put-side state of the walk in one block.
struct PutWalk {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    int bbidx;
    uint64_t *pending;    // P.in_OPT: a write-back follows on every path before memory is seen
    uint64_t *owed;       // P.OPT: a write-back is due in this block
    uint64_t owed_entry;  // of those, the ones that may go to the block's start
    int32_t codeidx_put[MAX_EXPR];

    // Memory must hold e's value from here on: the delayed store is written back after the
    // block's last store of e, or at the block's start when the value came delayed from the
    // predecessors. A write-back due only after a later store of e in the block stays due.
    void flush(int e)
    {
        const uint64_t b = bit(e);
        if (*owed & b) {
            const int32_t s = codeidx_put[e];
            if (s >= 0) {
                GetLVAR(minfo, g, e);
                ADD_COMMONING_CMD(minfo, g, COMM_PUT_REPLACE, e, 0, bbidx, s);
                ADD_COMMONING_CMD(minfo, g, COMM_PUT_INSERT, e, 0, bbidx, s);
                *owed &= ~b;
            } else if (owed_entry & b) {
                GetLVAR(minfo, g, e);
                ADD_COMMONING_CMD(minfo, g, COMM_PUT_INSERT, e, 0, bbidx, CODEIDX_START);
                *owed &= ~b;
            }
        }
        *pending &= ~b;
        codeidx_put[e] = -1;
    }
    void flush(uint64_t k)
    {
        k &= g->put_mask;
        for (int e = g->n_exprtable - 1; e >= 0 && k != 0; e--)
            if (k & bit(e)) {
                flush(e);
                k &= ~bit(e);
            }
    }
    // A store of e at idx: the earlier delayed store of e in this block only feeds the cache;
    // this one too when a write-back follows on every path from here.
    void store(int e, int32_t idx, int32_t *codeidx)
    {
        const uint64_t b = bit(e);
        codeidx[e] = idx;
        int32_t r = codeidx_put[e];
        if (r == -2 && (*pending & b))
            r = idx;
        if (r >= 0) {
            GetLVAR(minfo, g, e);
            ADD_COMMONING_CMD(minfo, g, COMM_PUT_REPLACE, e, 0, bbidx, r);
            if (!(*pending & b))
                *owed |= b;
        }
        codeidx_put[e] = idx;
    }
};

// Whether every store insertion point of the put side is one the walk can honour: one at a
// block's start needs the value stored on every path to it; any other needs a store of the
// block. An expression that fails keeps its stores where they are.
void check_put_placement(GLOBAL_INFO *g)
{
    uint64_t bad = 0;
    for (int i = 0; i < g->ndfs; i++) {
        const DF_COMMONING &P = g->df_data_put[g->dfs_list[i]];
        const uint64_t at_entry = P.n_latest & ~P.n_isolated;
        const uint64_t at_store = P.x_latest & ~P.x_isolated & P.x_comp;
        bad |= P.OPT & ~((at_entry & P.nd_safe) | at_store);
    }
    if (bad == 0)
        return;
    g->put_mask &= ~bad;
    for (int i = 0; i < g->ndfs; i++) {
        DF_COMMONING &P = g->df_data_put[g->dfs_list[i]];
        P.OPT &= ~bad;
        P.in_OPT &= ~bad;
        P.out_OPT &= ~bad;
    }
}

} // namespace

bool_t Commoning_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int n = g->n_exprtable;
    int32_t codeidx[MAX_EXPR];
    bool_t result = FALSE;
    EscapeWalk walk;
    escape_walk_init(minfo, g, &walk);
    EscapeWalk *w = g->nescapeinfo != nullptr ? &walk : nullptr;
    if (g->all_put_OPT == 0) {
        for (int i = 0; i < g->ndfs; i++)
            g->df_data_put[g->dfs_list[i]].in_OPT = 0;
    } else {
        check_put_placement(g);
    }
    for (int i = 0; i < g->ndfs; i++) {
        const int b = g->dfs_list[i];
        BBattrT *bb = minfo->bb_table[b];
        if (bb->attr & BBATTR_UNREACHABLE_CODE)
            continue;
        // A block without quadruples still gets the computations and write-backs placed in it
        // (the pseudo entry and terminal blocks get none).
        if (bb->n_code == 0 &&
            (b == 0 || b == minfo->n_bb - 1 || (g->df_data[b].OPT == 0 && (g->df_data_put[b].OPT & g->put_mask) == 0)))
            continue;
        for (int e = 0; e < MAX_EXPR; e++)
            codeidx[e] = -2;
        g->n_commcmd = 0;
        g->max_codeidx = (int32_t)bb->n_code;
        g->all_cmd_USECACHE = TRUE;
        DF_COMMONING &G = g->df_data[b];
        DF_COMMONING &P = g->df_data_put[b];
        PutWalk pw{minfo, g, b, &P.in_OPT, &P.OPT, P.OPT & P.n_latest & ~P.n_isolated & P.nd_safe, {}};
        for (int e = 0; e < MAX_EXPR; e++)
            pw.codeidx_put[e] = -2;
        const int8_t *row = g->cached_bitnum[b];
        if (bb->attr & BBATTR_HANDLER_ENTRY_POINT) {
            kill_walk(G, ~0ull, codeidx, n);
            pw.flush(~0ull);
        }
        escape_enter(g, &walk, b, bb);
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT *slot = &bb->ca_table[k];
            if (Get_REMOVED(*slot))
                continue;
            const int eq = row[k];
            escape_uses(&walk, *slot);
            const Effects fx = quadruple_effects(minfo, g, bb, slot, eq, w);
            if (fx.reset)
                kill_walk(G, ~0ull, codeidx, n);
            if (fx.reset || fx.put_reset)
                pw.flush(~0ull);
            const bool put = put_occurrence(g, *slot, eq);
            pw.flush((fx.kill | fx.put) & ~(put ? bit(eq) : 0));
            kill_walk(G, fx.kill, codeidx, n);
            if (eq >= 0 && (G.in_spec & bit(eq)) && read_occurrence(*slot) &&
                (opc_info_quadruple[Get_OPC(*slot)] & (OPCQ_GETFIELD | OPCQ_GETSTATIC)) &&
                !((*slot)->attr & CATTR_SPECIALIZED)) {
                (*slot)->attr |= CATTR_SPECIALIZED;
                RegistSpecializeInfo(minfo, slot, &g->exprtable[eq]);
            }
            if (put) {
                pw.store(eq, (int32_t)k, codeidx);
                G.in_OPT |= bit(eq);
            } else if (eq >= 0 && (read_occurrence(*slot) || store_feeds(g, *slot, eq))) {
                // a load that reads memory (the cache holds nothing for it here) needs its
                // expression's delayed store written back first
                if (read_occurrence(*slot) && !(G.in_OPT & bit(eq)))
                    pw.flush(bit(eq));
                AddCommoningData(minfo, g, eq, b, (int32_t)k, codeidx);
                G.in_OPT |= bit(eq);
            }
            const uint64_t redef = redefinition_kill(minfo, g, *slot);
            pw.flush(redef);
            // An argument copy of the entry block gives the local the value the method was
            // entered with: fields read through it still hold their entry values.
            const uint64_t spec = G.in_spec;
            kill_walk(G, redef, codeidx, n);
            if (b == g->entry_bb && IS_QUADRUPLE_XLOCALCOPY(Get_OPC(*slot)))
                G.in_spec = spec;
            escape_defs(&walk, *slot);
        }
        // The loads added at the end of the block must see memory as the method left it.
        const uint64_t end_loads = G.OPT & ~G.in_OPT;
        if (end_loads & g->may_throw_mask)
            pw.flush(~0ull);
        else if (end_loads != 0)
            pw.flush(field_reads(g, end_loads));
        for (int e = n - 1; e >= 0; e--) {
            const uint64_t be = bit(e);
            bool changed = false;
            if ((G.OPT & be) && !(G.in_OPT & be)) {
                GetLVAR(minfo, g, e);
                ADD_COMMONING_CMD(minfo, g, COMM_SETCACHE, e, (G.out_spec & be) ? COMM_ATTR_SPECIALIZE : 0, b,
                                  CODEIDX_END);
            }
            if (codeidx[e] >= 0 && (G.kill_fwd & be) && (G.OPT & be)) {
                GetLVAR(minfo, g, e);
                ADD_COMMONING_CMD(minfo, g, COMM_SETCACHE, e, 0, b, codeidx[e]);
            }
            if (!(g->put_mask & be))
                continue;
            const int32_t s = pw.codeidx_put[e];
            if (s >= 0 && ((P.in_OPT | P.out_OPT) & be)) {
                GetLVAR(minfo, g, e);
                ADD_COMMONING_CMD(minfo, g, COMM_PUT_REPLACE, e, 0, b, s);
                changed = true;
            }
            if (P.OPT & be) {
                if (s >= 0) {
                    GetLVAR(minfo, g, e);
                    ADD_COMMONING_CMD(minfo, g, COMM_PUT_REPLACE, e, 0, b, s);
                    ADD_COMMONING_CMD(minfo, g, COMM_PUT_INSERT, e, 0, b, s);
                    changed = true;
                } else if (pw.owed_entry & be) {
                    GetLVAR(minfo, g, e);
                    ADD_COMMONING_CMD(minfo, g, COMM_PUT_INSERT, e, 0, b, CODEIDX_START);
                    changed = true;
                }
            }
            if (!changed && (g->all_put_OPT & be) && s >= 0) {
                GetLVAR(minfo, g, e);
                ADD_COMMONING_CMD(minfo, g, COMM_SETCACHE, e, 0, b, s);
            }
        }
        if (g->n_commcmd > 0) {
            SortCOMMONING_CMD(g);
            if (ExecuteCOMMONING_CMD(minfo, g, b))
                result = TRUE;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Exclusions: expressions of this run that got no cache local are left alone by later runs of
// the same compilation. The table and its records live in the data-flow pool, which lasts for
// the whole quadruple optimizer.

void AddExcludeTable(MinfoT *minfo, GLOBAL_INFO *g)
{
    if (g->n_exprtable == 0)
        return;
    DFA_ATTR_TYPE *d = g->dfa_attr;
    auto *table = static_cast<LIST_EXPRESSION *>(d->commoning_excludes);
    if (table == nullptr) {
        table = static_cast<LIST_EXPRESSION *>(jit_wmem_alloc(FALSE, minfo->wsid_dataflow, sizeof(LIST_EXPRESSION) * HASH_BUCKETS));
        if (table == nullptr)
            return;
        memset(table, 0, sizeof(LIST_EXPRESSION) * HASH_BUCKETS);
        d->commoning_excludes = table;
    }
    auto *nodes = static_cast<LIST_EXPRESSION *>(jit_wmem_alloc(TRUE, minfo->wsid_dataflow, sizeof(LIST_EXPRESSION) * (size_t)g->n_exprtable));
    auto *copies = static_cast<EXPRESSION *>(jit_wmem_alloc(TRUE, minfo->wsid_dataflow, sizeof(EXPRESSION) * (size_t)g->n_exprtable));
    int used = 0;
    for (int b = 0; b < HASH_BUCKETS; b++) {
        for (LIST_EXPRESSION *l = &g->hashtable[b]; l != nullptr && l->ref != nullptr; l = l->next) {
            const EXPRESSION *e = l->ref;
            if (e->cache_lvar >= 0 && minfo->n_jsr_entry <= 0)
                continue;
            if (e->put_count >= 2)
                continue;
            EXPRESSION *copy = &copies[used];
            *copy = *e;
            copy->pos = nullptr;
            LIST_EXPRESSION &head = table[b];
            if (head.ref == nullptr) {
                head.ref = copy;
            } else {
                LIST_EXPRESSION *node = &nodes[used];
                node->ref = copy;
                node->next = head.next;
                head.next = node;
            }
            used++;
        }
    }
}

} // namespace commoning
