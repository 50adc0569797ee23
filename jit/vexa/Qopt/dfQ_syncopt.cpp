// Monitor regions on quadruples: the sync table of a method (the enters and exits of every sync
// id and the object each locks), the removal of regions on thread-local objects and of regions
// nested inside another on the same object, dense renumbering of the ids, and the monitors held
// at a throw point (inner first) for the class flow that turns throws into jumps.
#include <cassert>
#include <cstring>

#include "bv.h"
#include "jit_bcopt.h"
#include "jit_dataflow.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_qopt.h"
#include "jit_quad.h"
#include "jit_syncopt.h"
#include "jit_wmem.h"

namespace {

constexpr int LOCAL_SYNC_TABLE = 128;

inline BBattrT *block_of(MinfoT *minfo, int b)
{
    return minfo->bb_table[b];
}

inline CattrT quad_at(MinfoT *minfo, variable_reference r)
{
    BBattrT *bb = block_of(minfo, r.r.bbidx);
    assert(r.r.codeidx < bb->n_code);
    return bb->ca_table[r.r.codeidx];
}

inline int sync_id(CattrT ca)
{
    return ca->u.h.idx1;
}

variable_reference make_pos(int b, int k)
{
    variable_reference r;
    r.r.bbidx = (uint16_t)b;
    r.r.codeidx = (uint16_t)k;
    return r;
}

// Adds a position to a chain of the table: inline when empty, a sorted pair from a single one,
// otherwise after the first node before the first greater one (the first node stays first).
void add_position(MinfoT *minfo, DFA_ATTR_TYPE *dfa, variable_reference_chain &chain, uint32_t &attr,
                  uint32_t single_bit, variable_reference pos)
{
    auto node = [&](variable_reference r) {
        auto *n = static_cast<variable_reference_list *>(
            jit_dataflow_perm_alloc(minfo, dfa, (int32_t)sizeof(variable_reference_list)));
        n->ref = r;
        n->next = nullptr;
        return n;
    };
    if (chain.list == nullptr && !(attr & single_bit)) {
        chain.ref = pos;
        attr |= single_bit;
        return;
    }
    if (attr & single_bit) {
        variable_reference old = chain.ref;
        assert(old.pos != pos.pos);
        variable_reference lo = old.pos < pos.pos ? old : pos;
        variable_reference hi = old.pos < pos.pos ? pos : old;
        variable_reference_list *a = node(lo);
        a->next = node(hi);
        chain.list = a;
        attr &= ~single_bit;
        return;
    }
    variable_reference_list *prev = chain.list;
    assert(prev->ref.pos != pos.pos);
    while (prev->next != nullptr && prev->next->ref.pos < pos.pos)
        prev = prev->next;
    assert(prev->next == nullptr || prev->next->ref.pos != pos.pos);
    variable_reference_list *n = node(pos);
    n->next = prev->next;
    prev->next = n;
}

// Calls f(position) for every position of a chain.
template <typename F>
void for_each_position(const variable_reference_chain &chain, bool single, F f)
{
    if (single) {
        f(chain.ref);
        return;
    }
    for (variable_reference_list *l = chain.list; l != nullptr; l = l->next)
        f(l->ref);
}

bool enter_single(const SYNC_TABLE &e)
{
    return (e.sync_attr & SYNC_ATTR_ENTER_SINGLE) != 0;
}
bool exit_single(const SYNC_TABLE &e)
{
    return (e.sync_attr & SYNC_ATTR_EXIT_SINGLE) != 0;
}

// Removes a region of one enter and one exit: the inlined frame's monitor count goes down, both
// quadruples become NOPs, the entry is marked removed.
void remove_pair(MinfoT *minfo, SYNC_TABLE &e)
{
    assert(enter_single(e) && exit_single(e));
    CattrT enter = quad_at(minfo, e.enter.ref);
    CattrT exit = quad_at(minfo, e.exit.ref);
    assert(Get_OPC(enter) == OPC_SYNCENTER && Get_OPC(exit) == OPC_SYNCEXIT);
    (void)exit;
    if (minfo->method_attrib & MATTR_SYNCHRONIZED_FRAMES) {
        int k = enter->info_offset;
        assert(k >= 0 && k < minfo->n_sf_supplement_info);
        if (k >= 1) {
            SFsuppT &sf = minfo->sf_supplement_info[k];
            assert(sf.u.sync.syncentered == 1 && sf.u.sync.n_syncentered != 0);
            sf.u.sync.syncentered = 0;
            sf.u.sync.n_syncentered--;
        }
    }
    ChangeNOP(minfo, e.enter.ref.r.bbidx, e.enter.ref.r.codeidx);
    ChangeNOP(minfo, e.exit.ref.r.bbidx, e.exit.ref.r.codeidx);
    e.sync_attr |= SYNC_ATTR_REMOVED;
    e.object = -1;
}

// The loop slot of a block: its loop when it lies in a proper loop at the innermost level.
int loop_slot(MinfoT *minfo, BBattrT *bb)
{
    if (!(bb->attr & BBATTR_WITHIN_LOOP) || bb->nest_level != 0 || bb->loop_id < 0 ||
        bb->loop_id >= minfo->n_loops)
        return -1;
    LinfoT *l = minfo->loop_table[bb->loop_id];
    if (l == nullptr || (l->attr & LINFO_INVALID_LOOP))
        return -1;
    return bb->loop_id;
}

bool push_loop_node(MinfoT *minfo, SYNC_LIST **&lists, int slot, BBattrT *bb, CattrT *cattr, SYNC_TABLE *e)
{
    if (lists == nullptr) {
        lists = static_cast<SYNC_LIST **>(
            jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(SYNC_LIST *) * (size_t)minfo->n_loops));
        if (lists == nullptr)
            return false;
        memset(lists, 0, sizeof(SYNC_LIST *) * (size_t)minfo->n_loops);
    }
    auto *n = static_cast<SYNC_LIST *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(SYNC_LIST)));
    if (n == nullptr)
        return false;
    n->BB = bb;
    n->cattr = cattr;
    n->syncp = e;
    n->next = lists[slot];
    lists[slot] = n;
    return true;
}

// The object of an enter by its operand's memory class; false for a form the table cannot name.
void record_object(SYNC_TABLE &e, CattrT ca, bool &tl_seen)
{
    const data_unit *src = src1_cattr(ca);
    switch (Get_memclass_dunit(src)) {
    case MC_LOCAL:
        e.object = data_dunit(src);
        if (QUAD(ca).tag_opc2 & TAG2_SYNC_THREAD_LOCAL) {
            e.sync_attr |= SYNC_ATTR_THREAD_LOCAL;
            tl_seen = true;
        }
        break;
    case MC_POS_LITERAL:
        e.sync_attr |= SYNC_ATTR_LITERAL;
        e.object = 0;
        break;
    default:
        assert(Is_MC_IDXIMMEDIATE_dunit(src));
        e.sync_attr |= SYNC_ATTR_LITERAL;
        e.object = (intptr_t)QUAD(ca).imm.imm32;
        break;
    }
    assert(Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL);
    e.sync_dest = data_dunit(dest_cattr(ca));
}

bool same_object(MinfoT *minfo, const SYNC_TABLE &e1, const SYNC_TABLE &e2)
{
    if (e1.object != e2.object || (e1.sync_attr & SYNC_ATTR_LITERAL) != (e2.sync_attr & SYNC_ATTR_LITERAL))
        return false;
    if (e1.sync_attr & SYNC_ATTR_LITERAL)
        return true;
    if (minfo->method_attrib & MATTR_NO_UDCHAIN)
        return false;
    const data_unit *a = src1_cattr(quad_at(minfo, e1.enter.ref));
    const data_unit *b = src1_cattr(quad_at(minfo, e2.enter.ref));
    return SAME_CHAIN(a->ref_chain, b->ref_chain, (a->unit.tag & DU_TAG_SINGLE_CHAIN) != 0,
                      (b->unit.tag & DU_TAG_SINGLE_CHAIN) != 0) != FALSE;
}

bool dominates(BitvectorT *dom, int a, int b)
{
    return BV_IS_SET(dom[b], a) != 0;
}

// Whether the region of `inner` lies inside that of `outer` by dominance of enters and
// post-dominance of exits; `enter_ok` tells whether the enter half held.
bool region_inside(SYNC_GLOBAL_INFO *g, const SYNC_TABLE &outer, const SYNC_TABLE &inner, bool &enter_ok)
{
    variable_reference eo = outer.enter.ref, ei = inner.enter.ref;
    variable_reference xo = outer.exit.ref, xi = inner.exit.ref;
    enter_ok = eo.r.bbidx == ei.r.bbidx ? eo.r.codeidx < ei.r.codeidx : dominates(g->dom, eo.r.bbidx, ei.r.bbidx);
    if (!enter_ok)
        return false;
    return xo.r.bbidx == xi.r.bbidx ? xi.r.codeidx < xo.r.codeidx : dominates(g->pdom, xo.r.bbidx, xi.r.bbidx);
}

} // namespace

size_t sizeof_sync_global_info(void)
{
    return sizeof(SYNC_GLOBAL_INFO);
}

size_t get_n_sync_table(SYNC_GLOBAL_INFO *ginfo)
{
    return (size_t)ginfo->n_sync_table;
}

int init_sync_global_info(MinfoT *minfo, SYNC_GLOBAL_INFO *ginfo, DFA_ATTR_TYPE *dfa_attr,
                          SYNC_TABLE *local_sync_table, int nlocal_mem)
{
    memset(ginfo, 0, sizeof *ginfo);
    ginfo->dfa_attr = dfa_attr;
    ginfo->n_sync_table = minfo->n_syncpairs;
    SYNC_TABLE *t = local_sync_table;
    if (ginfo->n_sync_table > nlocal_mem || t == nullptr) {
        t = static_cast<SYNC_TABLE *>(
            jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(SYNC_TABLE) * (size_t)(ginfo->n_sync_table + 1)));
        if (t == nullptr)
            return 1;
    }
    memset(t, 0, sizeof(SYNC_TABLE) * (size_t)ginfo->n_sync_table);
    ginfo->sync_table = t;
    ginfo->ndfs = CreateDFSforDFQuadruple(minfo, dfa_attr, &ginfo->dfs_list);
    return 0;
}

int create_sync_table(MinfoT *minfo, SYNC_GLOBAL_INFO *g)
{
    int count = 0;
    bool tl_seen = false;
    for (int k = 0; k < g->ndfs; k++) {
        int b = g->dfs_list[k];
        BBattrT *bb = block_of(minfo, b);
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        int slot = loop_slot(minfo, bb);
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca))
                continue;
            int opc = (int)Get_OPC(ca);
            if (opc != OPC_SYNCENTER && opc != OPC_SYNCEXIT)
                continue;
            int id = sync_id(ca);
            assert(id < g->n_sync_table);
            SYNC_TABLE &e = g->sync_table[id];
            if (opc == OPC_SYNCENTER) {
                count++;
                add_position(minfo, g->dfa_attr, e.enter, e.sync_attr, SYNC_ATTR_ENTER_SINGLE, make_pos(b, (int)i));
                record_object(e, ca, tl_seen);
                if (slot >= 0 && !push_loop_node(minfo, g->enter_lst, slot, bb, &bb->ca_table[i], &e))
                    return SYNC_TABLE_NO_MEMORY;
            } else {
                add_position(minfo, g->dfa_attr, e.exit, e.sync_attr, SYNC_ATTR_EXIT_SINGLE, make_pos(b, (int)i));
                if (slot >= 0 && !push_loop_node(minfo, g->exit_lst, slot, bb, &bb->ca_table[i], &e))
                    return SYNC_TABLE_NO_MEMORY;
            }
        }
    }
    if (tl_seen) {
        const uint32_t all = SYNC_ATTR_ENTER_SINGLE | SYNC_ATTR_EXIT_SINGLE | SYNC_ATTR_THREAD_LOCAL;
        for (int id = 0; id < g->n_sync_table; id++) {
            SYNC_TABLE &e = g->sync_table[id];
            if ((e.sync_attr & all) == all && !(e.sync_attr & SYNC_ATTR_REMOVED)) {
                remove_pair(minfo, e);
                count--;
            }
        }
    }
    return count;
}

int remove_nested_sync(MinfoT *minfo, SYNC_GLOBAL_INFO *g)
{
    if ((minfo->method_attrib & MATTR_SETUP) || g->n_sync_table < 2)
        return 0;
    if (g->dom == nullptr)
        g->dom = create_dominator_bv(minfo, g->dfa_attr);
    if (g->pdom == nullptr)
        g->pdom = create_post_dominator_bv(minfo, g->dfa_attr);
    if (g->dom == nullptr || g->pdom == nullptr)
        return 1;
    SYNC_TABLE *t = g->sync_table;
    for (int i = 0; i < g->n_sync_table - 1; i++) {
        SYNC_TABLE &e1 = t[i];
        if (!enter_single(e1) || (e1.sync_attr & SYNC_ATTR_REMOVED))
            continue;
        if (i != 0 && !exit_single(e1))
            continue;
        CattrT en1 = quad_at(minfo, e1.enter.ref);
        if (Get_OPC(en1) != OPC_SYNCENTER || sync_id(en1) != i || !Get_UD_SINGLEOPRND(en1))
            continue;
        for (int j = i + 1; j < g->n_sync_table; j++) {
            SYNC_TABLE &e2 = t[j];
            if (!enter_single(e2) || !exit_single(e2) || (e2.sync_attr & SYNC_ATTR_REMOVED))
                continue;
            if (!same_object(minfo, e1, e2))
                continue;
            if (i == 0) {
                remove_pair(minfo, e2);
                continue;
            }
            bool enter_ok = false;
            if (region_inside(g, e1, e2, enter_ok)) {
                remove_pair(minfo, e2);
                continue;
            }
            if (enter_ok)
                continue;
            if (region_inside(g, e2, e1, enter_ok)) {
                remove_pair(minfo, e1);
                break;
            }
        }
    }
    reinit_n_syncentered(minfo);
    return 0;
}

int renumber_sync(MinfoT *minfo, SYNC_GLOBAL_INFO *g)
{
    int new_id = 0;
    for (int i = 0; i < g->n_sync_table; i++) {
        SYNC_TABLE &e = g->sync_table[i];
        if (e.sync_attr & SYNC_ATTR_REMOVED)
            continue;
        if (new_id != i) {
            auto renumber = [&](int opc) {
                return [&, opc](variable_reference r) {
                    CattrT ca = quad_at(minfo, r);
                    assert((int)Get_OPC(ca) == opc && sync_id(ca) == i);
                    (void)opc;
                    ca->u.h.idx1 = (uint16_t)new_id;
                };
            };
            if (e.enter.list != nullptr || enter_single(e))
                for_each_position(e.enter, enter_single(e), renumber(OPC_SYNCENTER));
            if (e.exit.list != nullptr || exit_single(e))
                for_each_position(e.exit, exit_single(e), renumber(OPC_SYNCEXIT));
        }
        new_id++;
    }
    g->n_sync_table = new_id;
    minfo->n_syncpairs = new_id;
    minfo->n_syncpairs_exact = new_id;
    return 0;
}

// Hoisting regions out of loops is not done here: every region stays where it is.
int loop_optimize_sync(MinfoT *, SYNC_GLOBAL_INFO *)
{
    return 0;
}

int dataflow_Q_syncopt(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (minfo->n_syncpairs < 1 || minfo->n_code > 65535 || method_option(minfo, CROPT_NQSYNCOPT) ||
        copt("NQSYNCOPT"))
        return 0;
    assert(!Is_big_room_used_dfa_attr(dfa_attr));
    jit_dataflow_open_room(dfa_attr);
    SYNC_GLOBAL_INFO g;
    SYNC_TABLE local[LOCAL_SYNC_TABLE];
    int result = 1;
    if (init_sync_global_info(minfo, &g, dfa_attr, local, LOCAL_SYNC_TABLE) == 0 &&
        create_sync_table(minfo, &g) != SYNC_TABLE_NO_MEMORY && remove_nested_sync(minfo, &g) == 0 &&
        (lumora_processor_num != 1 || loop_optimize_sync(minfo, &g) == 0)) {
        renumber_sync(minfo, &g);
        if (minfo->cins_list != nullptr) {
            bb_renumbering(minfo, TRUE);
            dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
            minfo->method_attrib |= MATTR_NO_UDCHAIN;
        }
        result = 0;
    }
    jit_dataflow_close_room(dfa_attr);
    return result;
}

// ---------------------------------------------------------------------------------------
// Monitors held at a throw point

namespace {

struct SyncWalk {
    MinfoT *minfo;
    SYNC_GLOBAL_INFO *g;
    int words;
    uint32_t *arrive;
    uint32_t *work;
    int32_t *next;
    int n_next;
    uint32_t *queued;   // blocks already appended in this sweep
};

int search_for_syncenter(SYNC_GLOBAL_INFO *g, int b, int k)
{
    for (int j = 0; j < g->n_syncenter; j++)
        if (g->syncenters[j].bbidx == b && g->syncenters[j].caidx == k)
            return j;
    return -1;
}

int search_for_syncenter_by_id(MinfoT *minfo, SYNC_GLOBAL_INFO *g, const uint32_t *curr_lock, int id)
{
    for (int j = 0; j < g->n_syncenter; j++) {
        BBattrT *bb = block_of(minfo, g->syncenters[j].bbidx);
        assert(g->syncenters[j].caidx < bb->n_code);
        CattrT ca = bb->ca_table[g->syncenters[j].caidx];
        assert(Get_OPC(ca) == OPC_SYNCENTER && !Get_REMOVED(ca));
        if (sync_id(ca) == id && BV_IS_SET(curr_lock, j))
            return j;
    }
    return -1;
}

void propagate_sync_info(SyncWalk &w, int s)
{
    if (s == w.minfo->n_bb - 1 || BV_IS_SET(w.arrive, s))
        return;
    memcpy(w.g->lock_root[s], w.work, sizeof(uint32_t) * (size_t)w.words);
    if (BV_IS_SET(w.queued, s))
        return;
    BV_SET(w.queued, s);
    w.next[w.n_next++] = s;
}

void propagate_to_handlers(SyncWalk &w, int s)
{
    MinfoT *minfo = w.minfo;
    BBattrT *sb = block_of(minfo, s);
    if (sb->try_region_no < 0 || minfo->compiled_catch_frame == nullptr)
        return;
    const auto *ccf = static_cast<const compiledCatchFrame *>(minfo->compiled_catch_frame);
    int r = sb->try_region_no;
    while (r > 0 && ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS)
        r--;
    if (ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS)
        return;
    for (uint32_t k = 0; k < ccf[r].n_catcher; k++) {
        uint32_t index = ccf[r].entry_top[k].handler.cf_jit_index;
        propagate_sync_info(w, minfo->exception_handler_table[index].handler_pc);
    }
}

void set_and_propagate_sync_info(SyncWalk &w, int b)
{
    MinfoT *minfo = w.minfo;
    SYNC_GLOBAL_INFO *g = w.g;
    if (BV_IS_SET(w.arrive, b))
        return;
    BV_SET(w.arrive, b);
    BBattrT *bb = block_of(minfo, b);
    if (Is_transfer_point_bbattr(bb) && (minfo->mb->member.access & ACC_SYNCHRONIZED) && g->n_syncenter > 0)
        BV_SET(g->lock_root[b], 0);
    memcpy(w.work, g->lock_root[b], sizeof(uint32_t) * (size_t)w.words);
    for (uint32_t k = 0; k < bb->n_code; k++) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca))
            continue;
        switch (Get_OPC(ca)) {
        case OPC_SYNCENTER: {
            int j = search_for_syncenter(g, b, (int)k);
            assert(j >= 0);
            if (j < 0)
                break;
            BV_SET(g->lock_root[b], j);
            BV_SET(w.work, j);
            break;
        }
        case OPC_SYNCEXIT: {
            int j = search_for_syncenter_by_id(minfo, g, w.work, sync_id(ca));
            assert(j >= 0);
            if (j < 0)
                break;
            BV_SET(g->unlock_root[b], j);
            BV_RESET(w.work, j);
            break;
        }
        case OPC_JSR:
            propagate_sync_info(w, (int)ca->e.ext_attr);
            break;
        default:
            break;
        }
    }
    int n = b == 0 ? (bb->n_fwd_entry > 0 ? 1 : 0) : bb->n_fwd_entry;
    for (int e = n - 1; e >= 0; e--) {
        int s = bb->fwd_entry[e] < 0 ? -bb->fwd_entry[e] : bb->fwd_entry[e];
        propagate_sync_info(w, s);
        BBattrT *sb = block_of(minfo, s);
        if (sb->try_region_no >= 0 && sb->try_region_no != bb->try_region_no && !BV_IS_SET(w.arrive, s))
            propagate_to_handlers(w, s);
    }
}

void sweep_from(SyncWalk &w, int start, int32_t *list_a, int32_t *list_b)
{
    int32_t *cur = list_a;
    int n_cur = 1;
    cur[0] = start;
    w.next = list_b;
    while (n_cur > 0) {
        w.n_next = 0;
        memset(w.queued, 0, sizeof(uint32_t) * (size_t)BV_NWORDS(w.minfo->n_bb));
        for (int i = 0; i < n_cur; i++)
            set_and_propagate_sync_info(w, cur[i]);
        int32_t *t = cur;
        cur = w.next;
        w.next = t;
        n_cur = w.n_next;
    }
}

void insertSyncenterToUnexitArray(MinfoT *minfo, SYNC_GLOBAL_INFO *g, dominance *array, int j, int count)
{
    dominance pos = g->syncenters[j];
    int id = sync_id(block_of(minfo, pos.bbidx)->ca_table[pos.caidx]);
    int at = 0;
    for (; at < count; at++) {
        const uint32_t *held = g->lock_root[array[at].bbidx];
        bool holds = false;
        for (int k = 0; k < g->n_syncenter && !holds; k++)
            if (BV_IS_SET(held, k) &&
                sync_id(block_of(minfo, g->syncenters[k].bbidx)->ca_table[g->syncenters[k].caidx]) == id)
                holds = true;
        if (!holds)
            break;
    }
    memmove(&array[at + 1], &array[at], sizeof(dominance) * (size_t)(count - at));
    array[at] = pos;
}

} // namespace

int init_bb_sync_info(MinfoT *minfo, SYNC_GLOBAL_INFO *g, DFA_ATTR_TYPE *, MEM_CTR_ID_T wsid, int n_syncenter)
{
    if (n_syncenter < 1)
        return 0;
    int n_bb = minfo->n_bb;
    int words = BV_NWORDS(n_syncenter);
    auto take = [&](size_t bytes) { return jit_wmem_alloc(FALSE, wsid, bytes); };
    auto *map = static_cast<dominance *>(take(sizeof(dominance) * (size_t)n_syncenter));
    auto *lock = static_cast<BitvectorT *>(take(sizeof(BitvectorT) * (size_t)n_bb));
    auto *unlock = static_cast<BitvectorT *>(take(sizeof(BitvectorT) * (size_t)n_bb));
    auto *sets = static_cast<uint32_t *>(take(sizeof(uint32_t) * (size_t)words * 2 * (size_t)n_bb));
    auto *arrive = static_cast<uint32_t *>(take(sizeof(uint32_t) * (size_t)BV_NWORDS(n_bb)));
    auto *queued = static_cast<uint32_t *>(take(sizeof(uint32_t) * (size_t)BV_NWORDS(n_bb)));
    auto *work = static_cast<uint32_t *>(take(sizeof(uint32_t) * (size_t)words));
    auto *list_a = static_cast<int32_t *>(take(sizeof(int32_t) * (size_t)n_bb));
    auto *list_b = static_cast<int32_t *>(take(sizeof(int32_t) * (size_t)n_bb));
    if (!map || !lock || !unlock || !sets || !arrive || !queued || !work || !list_a || !list_b)
        return 1;
    int n = 0;
    for (int id = 0; id < g->n_sync_table; id++) {
        const SYNC_TABLE &e = g->sync_table[id];
        if ((e.sync_attr & SYNC_ATTR_REMOVED) || (e.enter.list == nullptr && !enter_single(e)))
            continue;
        for_each_position(e.enter, enter_single(e), [&](variable_reference r) {
            assert(n < n_syncenter);
            if (n < n_syncenter)
                map[n++] = dominance{r.r.bbidx, r.r.codeidx};
        });
    }
    assert(n == n_syncenter);
    g->n_syncenter = n;
    g->syncenters = map;
    memset(sets, 0, sizeof(uint32_t) * (size_t)words * 2 * (size_t)n_bb);
    for (int b = 0; b < n_bb; b++) {
        lock[b] = sets + (size_t)words * 2 * (size_t)b;
        unlock[b] = lock[b] + words;
    }
    g->lock_root = lock;
    g->unlock_root = unlock;
    memset(arrive, 0, sizeof(uint32_t) * (size_t)BV_NWORDS(n_bb));
    SyncWalk w{minfo, g, words, arrive, work, nullptr, 0, queued};
    sweep_from(w, g->ndfs > 0 ? g->dfs_list[0] : 0, list_a, list_b);
    if ((minfo->method_attrib & MATTR_TRANSFER_POINT) && minfo->transfer_point_info.tp_table != nullptr &&
        minfo->transfer_point_info.tp_table[0]._tp_entry_bbattr != nullptr)
        sweep_from(w, minfo->transfer_point_info.tp_table[0]._tp_entry_bbattr->bb_id, list_a, list_b);
    return 0;
}

int search_for_unexited_syncenter(MinfoT *minfo, SYNC_GLOBAL_INFO *g, uint16_t cidx_throw, uint16_t bidx_throw,
                                  dominance *syncenter_array)
{
    int count = 0;
    if (g->n_syncenter < 1 || g->lock_root == nullptr)
        return 0;
    const uint32_t *held = g->lock_root[bidx_throw];
    const uint32_t *released = g->unlock_root[bidx_throw];
    for (int j = 0; j < g->n_syncenter; j++) {
        if (!BV_IS_SET(held, j) || BV_IS_SET(released, j))
            continue;
        const dominance &p = g->syncenters[j];
        if (p.bbidx == bidx_throw && p.caidx >= cidx_throw)
            continue;
        insertSyncenterToUnexitArray(minfo, g, syncenter_array, j, count);
        count++;
    }
    return count;
}
