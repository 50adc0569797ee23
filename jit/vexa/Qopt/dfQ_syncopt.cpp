// Monitor regions on quadruples: the sync table of a method (the enters and exits of every sync
// id and the object each locks), the removal of regions on thread-local objects and of regions
// nested inside another on the same object, dense renumbering of the ids, and the monitors held
// at a throw point (inner first) for the class flow that turns throws into jumps.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "bv.h"
#include "jit_bcopt.h"
#include "jit_dataflow.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_qopt.h"
#include "jit_quad.h"
#include "jit_syncopt.h"
#include "jit_wmem.h"
#include "dfQ_util.h"
#include "genlinfo.h"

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

bool has_enter(const SYNC_TABLE &e)
{
    return enter_single(e) || e.enter.list != nullptr;
}
bool has_exit(const SYNC_TABLE &e)
{
    return exit_single(e) || e.exit.list != nullptr;
}

// Removes a region, every enter and exit of it (a loop's copies give one region several): the
// inlined frame's monitor count goes down once, the quadruples become NOPs, the entry is marked
// removed.
void remove_region(MinfoT *minfo, SYNC_TABLE &e)
{
    std::vector<int> frames;   // the inlined frames whose count went down
    for_each_position(e.enter, enter_single(e), [&](variable_reference pos) {
        CattrT enter = quad_at(minfo, pos);
        assert(Get_OPC(enter) == OPC_SYNCENTER);
        int k = enter->info_offset;
        assert(!(minfo->method_attrib & MATTR_SYNCHRONIZED_FRAMES) || (k >= 0 && k < minfo->n_sf_supplement_info));
        if ((minfo->method_attrib & MATTR_SYNCHRONIZED_FRAMES) && k >= 1 &&
            std::find(frames.begin(), frames.end(), k) == frames.end()) {
            SFsuppT &sf = minfo->sf_supplement_info[k];
            assert(sf.u.sync.syncentered == 1 && sf.u.sync.n_syncentered != 0);
            sf.u.sync.syncentered = 0;
            sf.u.sync.n_syncentered--;
            frames.push_back(k);
        }
        ChangeNOP(minfo, pos.r.bbidx, pos.r.codeidx);
    });
    for_each_position(e.exit, exit_single(e), [&](variable_reference pos) {
        assert(Get_OPC(quad_at(minfo, pos)) == OPC_SYNCEXIT);
        ChangeNOP(minfo, pos.r.bbidx, pos.r.codeidx);
    });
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

// The object an enter locks: a local slot, or for a literal 0 (the null literal) or the word of an
// indexed immediate, `literal` set.
intptr_t enter_object(CattrT ca, bool &literal)
{
    const data_unit *src = src1_cattr(ca);
    switch (Get_memclass_dunit(src)) {
    case MC_LOCAL:
        literal = false;
        return data_dunit(src);
    case MC_POS_LITERAL:
        literal = true;
        return 0;
    default:
        assert(Is_MC_IDXIMMEDIATE_dunit(src));
        literal = true;
        return (intptr_t)QUAD(ca).imm.imm32;
    }
}

void record_object(SYNC_TABLE &e, CattrT ca, bool &tl_seen)
{
    bool literal;
    e.object = enter_object(ca, literal);
    if (literal)
        e.sync_attr |= SYNC_ATTR_LITERAL;
    else if (QUAD(ca).tag_opc2 & TAG2_SYNC_THREAD_LOCAL) {
        e.sync_attr |= SYNC_ATTR_THREAD_LOCAL;
        tl_seen = true;
    }
    assert(Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL);
    e.sync_dest = data_dunit(dest_cattr(ca));
}

// Whether every enter of `e2` locks the object of the single enter of `e1`: the same literal, or
// the same local with the same definitions reaching both operands.
bool same_object(MinfoT *minfo, const SYNC_TABLE &e1, const SYNC_TABLE &e2)
{
    if (e1.object != e2.object || (e1.sync_attr & SYNC_ATTR_LITERAL) != (e2.sync_attr & SYNC_ATTR_LITERAL))
        return false;
    bool literal = (e1.sync_attr & SYNC_ATTR_LITERAL) != 0;
    if (!literal && (minfo->method_attrib & MATTR_NO_UDCHAIN))
        return false;
    const data_unit *a = src1_cattr(quad_at(minfo, e1.enter.ref));
    bool same = true;
    for_each_position(e2.enter, enter_single(e2), [&](variable_reference pos) {
        CattrT ca = quad_at(minfo, pos);
        bool lit;
        if (!same || enter_object(ca, lit) != e1.object || lit != literal)
            same = false;
        else if (!literal) {
            const data_unit *b = src1_cattr(ca);
            same = SAME_CHAIN(a->ref_chain, b->ref_chain, (a->unit.tag & DU_TAG_SINGLE_CHAIN) != 0,
                              (b->unit.tag & DU_TAG_SINGLE_CHAIN) != 0) != FALSE;
        }
    });
    return same;
}

bool dominates(BitvectorT *dom, int a, int b)
{
    return BV_IS_SET(dom[b], a) != 0;
}

// Whether the region of `inner` lies inside that of `outer` (one enter, one exit): its enters
// dominated by the outer enter, its exits post-dominated by the outer exit; `enter_ok` tells
// whether the enter half held.
bool region_inside(SYNC_GLOBAL_INFO *g, const SYNC_TABLE &outer, const SYNC_TABLE &inner, bool &enter_ok)
{
    variable_reference eo = outer.enter.ref, xo = outer.exit.ref;
    enter_ok = true;
    for_each_position(inner.enter, enter_single(inner), [&](variable_reference ei) {
        enter_ok = enter_ok && (eo.r.bbidx == ei.r.bbidx ? eo.r.codeidx < ei.r.codeidx
                                                         : dominates(g->dom, eo.r.bbidx, ei.r.bbidx));
    });
    if (!enter_ok)
        return false;
    bool exit_ok = true;
    for_each_position(inner.exit, exit_single(inner), [&](variable_reference xi) {
        exit_ok = exit_ok && (xo.r.bbidx == xi.r.bbidx ? xi.r.codeidx < xo.r.codeidx
                                                       : dominates(g->pdom, xo.r.bbidx, xi.r.bbidx));
    });
    return exit_ok;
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
                remove_region(minfo, e);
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
            // The inner region may have several enters and exits: the copies of a loop that the
            // DAG optimizer versioned each keep one of each.
            SYNC_TABLE &e2 = t[j];
            if (!has_enter(e2) || !has_exit(e2) || (e2.sync_attr & SYNC_ATTR_REMOVED))
                continue;
            if (!same_object(minfo, e1, e2))
                continue;
            if (i == 0) {
                remove_region(minfo, e2);
                continue;
            }
            bool enter_ok = false;
            if (region_inside(g, e1, e2, enter_ok)) {
                remove_region(minfo, e2);
                continue;
            }
            if (enter_ok || !enter_single(e2) || !exit_single(e2))
                continue;
            if (region_inside(g, e2, e1, enter_ok)) {
                remove_region(minfo, e1);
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

// ---------------------------------------------------------------------------------------
// Monitor regions widened over loops (one processor only): regions on one object merged inside
// an iteration, a region taken out of a loop whose every iteration enters and leaves it with
// nothing harmful in between, and rare blocks of that loop patched to release it around their
// harmful code. Sync ids below 64 take part (the sets are single words).

namespace {

constexpr int LOOP_SYNC_IDS = 64;
constexpr uint32_t INVOKE_INTEGER_INIT = 0x04000000u;   // attr of an inlined Integer(int) constructor call
constexpr uint16_t TAG2_CLSINIT_INTEGER = 0x0004u;      // tag_opc2 of java/lang/Integer's initialisation

// The state of one loop level: the blocks of its stretch of the depth-first order, and the
// first block number made by this run (pads are numbered from there).
struct LoopLevel {
    MinfoT *minfo;
    SYNC_GLOBAL_INFO *g;
    int n;                 // ids taking part
    const int32_t *stretch;
    int len;
    uint8_t *in_stretch;   // per block
    // The edges of the stretch that go back in its order, other than the level's own back edge
    // (the loops of inner levels): positions in the stretch of their sources and targets.
    std::vector<std::pair<int, int>> inner_back_edges;
};

inline uint64_t id_bit(int i)
{
    return ABIT_llshr[i];
}

int highest_id(uint64_t set, int n)
{
    for (int i = n - 1; i >= 0; i--)
        if (set & id_bit(i))
            return i;
    return -1;
}

uint32_t opc_props(CattrT ca)
{
    return opc_info_quadruple[Get_OPC(ca)];
}

template <typename F>
void for_each_successor(MinfoT *minfo, BBattrT *bb, F f)
{
    int n = bb->bb_id == 0 ? (bb->n_fwd_entry > 0 ? 1 : 0) : bb->n_fwd_entry;
    for (int e = 0; e < n; e++) {
        int s = bb->fwd_entry[e] < 0 ? -bb->fwd_entry[e] : bb->fwd_entry[e];
        if (s > 0 && s < minfo->n_bb)
            f(s);
    }
}

// Rules on locals: writing the object's local, or reading or writing the saved lock state,
// ends what is known of a region.
void harm_locals(const LoopLevel &r, CattrT ca, uint64_t &cur)
{
    if (cur == 0)
        return;
    auto drop = [&](const data_unit *du, bool write) {
        int slots[2];
        int k = dfq::local_slots(du, slots);
        if (k == 0)
            return;
        int lv = slots[0], lv2 = k == 2 ? slots[1] : -2;
        for (int id = 0; id < r.n; id++) {
            if (!(cur & id_bit(id)))
                continue;
            const SYNC_TABLE &e = r.g->sync_table[id];
            bool hit = e.sync_dest == lv || e.sync_dest == lv2 || e.sync_dest + 1 == lv || e.sync_dest + 1 == lv2;
            if (write && !(e.sync_attr & SYNC_ATTR_LITERAL))
                hit = hit || e.object == lv || e.object == lv2;
            if (hit)
                cur &= ~id_bit(id);
        }
    };
    drop(dest_cattr(ca), true);
    dfq::for_each_source(ca, [&](data_unit *du) { drop(du, false); });
}

bool unsafe_field_store(CattrT ca)
{
    const FieldBlock *fb = ca->u2.fb;
    return fb == nullptr || (fb->access & ACC_VOLATILE) != 0;
}

// Whether a quadruple ends what is known of every region (calls, loads of fields and statics,
// stores to unresolved or volatile ones).
bool harmful(MinfoT *minfo, BBattrT *bb, CattrT *slot, bool backward)
{
    CattrT ca = *slot;
    uint32_t p = opc_props(ca);
    if (p & OPCQ_INVOKE) {
        if (!backward)
            return true;
        if (Get_OPC(ca) == OPC_CLSINIT && (QUAD(ca).tag_opc2 & TAG2_CLSINIT_INTEGER))
            return false;
        if ((ca->attr & INVOKE_INTEGER_INIT) && CheckThisFromNew(minfo, bb, slot))
            return false;
        return true;
    }
    if (p & (OPCQ_GETFIELD | OPCQ_GETSTATIC))
        return true;
    if (p & (OPCQ_PUTFIELD | OPCQ_PUTSTATIC))
        return unsafe_field_store(ca);
    return false;
}

void apply_harm(const LoopLevel &r, BBattrT *bb, uint64_t &cur)
{
    if (Is_rare_path_bbattr(bb))
        r.g->patch[bb->bb_id].b |= cur;
    else
        cur = 0;
}

bool holds_live(BBattrT *bb, int opc)
{
    for (uint32_t k = 0; k < bb->n_code; k++)
        if (!Get_REMOVED(bb->ca_table[k]) && (int)Get_OPC(bb->ca_table[k]) == opc)
            return true;
    return false;
}

bool listed_block(SYNC_LIST *lst, BBattrT *bb)
{
    for (; lst != nullptr; lst = lst->next)
        if (lst->BB == bb)
            return true;
    return false;
}

BitVec *block_sets(MinfoT *minfo, BitVec *&sets, uint64_t init)
{
    if (sets == nullptr) {
        sets = static_cast<BitVec *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(BitVec) * (size_t)minfo->n_bb));
        if (sets != nullptr)
            for (int b = 0; b < minfo->n_bb; b++)
                sets[b].b = init;
    }
    return sets;
}

// The monitor nesting level of a quadruple's inlined frame (the slot its monitor uses).
int frame_level(MinfoT *minfo, CattrT ca)
{
    if (!(minfo->method_attrib & MATTR_SYNCHRONIZED_FRAMES) || minfo->sf_supplement_info == nullptr)
        return 0;
    int k = ca->info_offset;
    return k < minfo->n_sf_supplement_info ? (int)minfo->sf_supplement_info[k].u.sync.n_syncentered : -1;
}

bool before_in_flow(SYNC_GLOBAL_INFO *g, variable_reference first, variable_reference later, int first_new_bb)
{
    int fb = first.r.bbidx, lb = later.r.bbidx;
    if (fb == lb)
        return first.r.codeidx < later.r.codeidx;
    if (fb >= first_new_bb || lb >= first_new_bb)
        return false;   // blocks made by this run have no dominator sets
    return dominates(g->dom, fb, lb) && dominates(g->pdom, lb, fb);
}

// Region i (entered at `enter`) continues region o: i's exits take o's id and lock-state
// operand; i's enter and o's exit go.
void merge_regions(MinfoT *minfo, SYNC_GLOBAL_INFO *g, int o, int i)
{
    SYNC_TABLE &so = g->sync_table[o];
    SYNC_TABLE &si = g->sync_table[i];
    CattrT oexit = quad_at(minfo, so.exit.ref);
    assert(Get_OPC(oexit) == OPC_SYNCEXIT && sync_id(oexit) == o);
    data_unit state = *src1_cattr(oexit);
    for_each_position(si.exit, exit_single(si), [&](variable_reference pos) {
        CattrT x = quad_at(minfo, pos);
        assert(Get_OPC(x) == OPC_SYNCEXIT && sync_id(x) == i);
        *src1_cattr(x) = state;
        x->u.h.idx1 = (uint16_t)o;
    });
    ChangeNOP(minfo, si.enter.ref.r.bbidx, si.enter.ref.r.codeidx);
    ChangeNOP(minfo, so.exit.ref.r.bbidx, so.exit.ref.r.codeidx);
    so.sync_attr = (so.sync_attr & ~SYNC_ATTR_EXIT_SINGLE) | (si.sync_attr & SYNC_ATTR_EXIT_SINGLE);
    so.exit = si.exit;
    si.sync_attr |= SYNC_ATTR_REMOVED;
    si.object = -1;
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
}

// An enter of id i meets the ids whose exits reach it: the latest region on the same object
// whose single exit comes before i's single enter on every path is continued by region i.
void coarsen_at_enter(const LoopLevel &r, int i, uint64_t cur, int first_new_bb)
{
    SYNC_GLOBAL_INFO *g = r.g;
    SYNC_TABLE &si = g->sync_table[i];
    if (!enter_single(si) || (si.sync_attr & SYNC_ATTR_REMOVED))
        return;
    for (int o = r.n - 1; o >= 0; o--) {
        if (!(cur & id_bit(o)) || o == i)
            continue;
        SYNC_TABLE &so = g->sync_table[o];
        if ((so.sync_attr & SYNC_ATTR_REMOVED) || !exit_single(so) || so.object != si.object ||
            (so.sync_attr & SYNC_ATTR_LITERAL) != (si.sync_attr & SYNC_ATTR_LITERAL))
            continue;
        if (!before_in_flow(g, so.exit.ref, si.enter.ref, first_new_bb))
            continue;
        // The exits of i release the slot of their own frame: it must be the one o's enter takes.
        CattrT oexit = quad_at(r.minfo, so.exit.ref);
        bool same_level = true;
        for_each_position(si.exit, exit_single(si), [&](variable_reference pos) {
            same_level = same_level && frame_level(r.minfo, quad_at(r.minfo, pos)) == frame_level(r.minfo, oexit);
        });
        if (!same_level || frame_level(r.minfo, oexit) < 0)
            continue;
        merge_regions(r.minfo, g, o, i);
        return;
    }
}

// Forward: for each block of the stretch, the ids whose exit reaches its end on every path
// from the loop's start with nothing harmful after it; regions are merged on the way.
int forward_sync(LoopLevel &r, SYNC_LIST *lst, int first_new_bb)
{
    MinfoT *minfo = r.minfo;
    SYNC_GLOBAL_INFO *g = r.g;
    if (g->dom == nullptr)
        g->dom = create_dominator_bv(minfo, g->dfa_attr);
    if (g->pdom == nullptr)
        g->pdom = create_post_dominator_bv(minfo, g->dfa_attr);
    if (g->dom == nullptr || g->pdom == nullptr || !block_sets(minfo, g->patch, 0) ||
        !block_sets(minfo, g->exit_reach, ~0ull))
        return 1;
    BitVec *reach = g->exit_reach;
    reach[r.stretch[0]].b = 0;
    int k = 0;
    for (; k < r.len; k++) {
        BBattrT *bb = block_of(minfo, r.stretch[k]);
        if (listed_block(lst, bb) && holds_live(bb, OPC_SYNCEXIT))
            break;
        for_each_successor(minfo, bb, [&](int s) { reach[s].b = 0; });
    }
    // The blocks before the first exit know nothing. An inner loop's edge back into a block
    // that the pass walks after them would bring a state the pass has not seen yet: then nothing
    // is known at the bottom either.
    for (const auto &e : r.inner_back_edges)
        if (e.second >= k) {
            for (int j = 0; j < r.len; j++)
                reach[r.stretch[j]].b = 0;
            return 0;
        }
    for (; k < r.len; k++) {
        int b = r.stretch[k];
        BBattrT *bb = block_of(minfo, b);
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        uint64_t &cur = reach[b].b;
        for (uint32_t q = 0; q < bb->n_code; q++) {
            CattrT ca = bb->ca_table[q];
            if (Get_REMOVED(ca))
                continue;
            int opc = (int)Get_OPC(ca);
            if (opc == OPC_SYNCENTER) {
                int i = sync_id(ca);
                if (cur != 0 && i < r.n && !(cur & id_bit(i)))
                    coarsen_at_enter(r, i, cur, first_new_bb);
                cur = 0;
            } else if (opc == OPC_SYNCEXIT) {
                int i = sync_id(ca);
                cur = i < r.n ? id_bit(i) : 0;
            } else {
                harm_locals(r, ca, cur);
                if (harmful(minfo, bb, &bb->ca_table[q], false))
                    apply_harm(r, bb, cur);
            }
        }
        uint64_t out = cur;
        for_each_successor(minfo, bb, [&](int s) { reach[s].b &= out; });
    }
    return 0;
}

bool chain_holds(const variable_reference_chain &c, uint32_t attr, variable_reference pos)
{
    if (attr & SYNC_ATTR_NULLCHECK_SINGLE)
        return c.ref.pos == pos.pos;
    for (variable_reference_list *l = c.list; l != nullptr; l = l->next)
        if (l->ref.pos == pos.pos)
            return true;
    return false;
}

// Backward: for each block of the stretch, the ids whose enter is reached from its start on
// every path to the loop's bottom with nothing harmful before it; null checks of a locked
// local above the enter are recorded.
int backward_sync(LoopLevel &r, SYNC_LIST *lst)
{
    MinfoT *minfo = r.minfo;
    SYNC_GLOBAL_INFO *g = r.g;
    if (!block_sets(minfo, g->patch, 0) || !block_sets(minfo, g->enter_reach, ~0ull))
        return 1;
    BitVec *reach = g->enter_reach;
    int k = r.len - 1;
    for (; k >= 0; k--) {
        BBattrT *bb = block_of(minfo, r.stretch[k]);
        if (listed_block(lst, bb) && holds_live(bb, OPC_SYNCENTER))
            break;
        reach[r.stretch[k]].b = 0;
    }
    // The same from the other end: an inner loop's edge from a block that the pass walks
    // (at or before the last enter) would read a successor not walked yet; then no enter is
    // known to be anticipated at the header.
    for (const auto &e : r.inner_back_edges)
        if (e.first <= k) {
            for (int j = 0; j < r.len; j++)
                reach[r.stretch[j]].b = 0;
            return 0;
        }
    for (; k >= 0; k--) {
        int b = r.stretch[k];
        BBattrT *bb = block_of(minfo, b);
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        uint64_t cur = ~0ull;
        for_each_successor(minfo, bb, [&](int s) { cur &= reach[s].b; });
        for (int q = (int)bb->n_code - 1; q >= 0; q--) {
            CattrT ca = bb->ca_table[q];
            if (Get_REMOVED(ca))
                continue;
            int opc = (int)Get_OPC(ca);
            harm_locals(r, ca, cur);
            if (opc_props(ca) & (OPCQ_INVOKE | OPCQ_GETFIELD | OPCQ_GETSTATIC | OPCQ_PUTFIELD | OPCQ_PUTSTATIC)) {
                if (harmful(minfo, bb, &bb->ca_table[q], true))
                    apply_harm(r, bb, cur);
            } else if (opc == OPC_SYNCEXIT) {
                cur = 0;
            } else if (opc == OPC_SYNCENTER) {
                int i = sync_id(ca);
                cur = i < r.n ? id_bit(i) : 0;
            } else if (opc == OPC_NULLCHECK && Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL) {
                int v = data_dunit(src1_cattr(ca));
                for (int id = 0; id < r.n; id++) {
                    SYNC_TABLE &e = g->sync_table[id];
                    if ((e.sync_attr & (SYNC_ATTR_LITERAL | SYNC_ATTR_REMOVED)) || e.object != v)
                        continue;
                    if (Is_intry_bbattr(bb)) {
                        cur &= ~id_bit(id);
                    } else if ((cur & id_bit(id)) && !chain_holds(e.nullcheck, e.sync_attr, make_pos(b, q))) {
                        add_position(minfo, g->dfa_attr, e.nullcheck, e.sync_attr, SYNC_ATTR_NULLCHECK_SINGLE,
                                     make_pos(b, q));
                        e.sync_attr |= SYNC_ATTR_HAS_NULLCHECK;
                    }
                }
            }
        }
        reach[b].b &= cur;
    }
    return 0;
}

// Positions held in the table for block b at code index `from` or later move up by `by`.
void shift_positions(SYNC_GLOBAL_INFO *g, int b, int from, int by)
{
    auto shift = [&](variable_reference_chain &c, bool single) {
        auto one = [&](variable_reference &p) {
            if (p.r.bbidx == b && p.r.codeidx >= from)
                p.r.codeidx = (uint16_t)(p.r.codeidx + by);
        };
        if (single) {
            one(c.ref);
            return;
        }
        for (variable_reference_list *l = c.list; l != nullptr; l = l->next)
            one(l->ref);
    };
    for (int id = 0; id < g->n_sync_table; id++) {
        SYNC_TABLE &e = g->sync_table[id];
        if (e.sync_attr & SYNC_ATTR_REMOVED)
            continue;
        shift(e.enter, enter_single(e));
        shift(e.exit, exit_single(e));
        if (e.sync_attr & SYNC_ATTR_HAS_NULLCHECK)
            shift(e.nullcheck, (e.sync_attr & SYNC_ATTR_NULLCHECK_SINGLE) != 0);
    }
}

// Where new quadruples go in a block: after its last quadruple that does not end the block.
int insertion_point(BBattrT *bb)
{
    int p = (int)bb->n_code;
    while (p > 0 && (opc_props(bb->ca_table[p - 1]) & OPCQ_CONTROL_TRANSFER))
        p--;
    return p;
}

void copy_quad(CattrT dst, CattrT src)
{
    CattrT d[1] = {dst}, s[1] = {src};
    codeattr_ncopy(d, s, 1);
}

void note_in_loop(MinfoT *minfo, SYNC_LIST **&lists, int slot, BBattrT *bb, int k, SYNC_TABLE *e)
{
    // The lists only tell later levels where monitors lie; a node that cannot be had is left out.
    if (slot >= 0 && slot < minfo->n_loops)
        (void)push_loop_node(minfo, lists, slot, bb, &bb->ca_table[k], e);
}

// The exit pad on the edge from the back-edge block to the loop's exit: a block with one
// placeholder quadruple, numbered before the pseudo-terminal block and placed by the block
// renumbering at the end of the run; -1 when the level's shape does not allow it.
int insert_exit_pad(MinfoT *minfo, SYNC_GLOBAL_INFO *g, LinfoT *linfo, LattrT *a, int back)
{
    BBattrT *bb = block_of(minfo, back);
    if (a->bot_index != back || bb->n_fwd_entry != 2)
        return -1;
    int exit_edge = -1;
    for (int e = 0; e < 2; e++)
        if (bb->fwd_entry[e] > back)
            exit_edge = exit_edge < 0 ? e : 2;
    if (exit_edge != 0)
        return -1;
    int old_n_bb = minfo->n_bb;
    // Room for the pad in the block table and the level tables; the method's own block order
    // stays as it is (the renumbering at the end of the run maps it).
    bool_t regen = FALSE;
    int32_t *kept_order = minfo->dfs_list;
    linfo->n_inc_bb = 1;
    table_expansion(minfo, 1, 0, 0, 0, 0, 0, TRUE, &regen);
    linfo->n_inc_bb = 0;
    minfo->dfs_list = kept_order;
    auto *order = static_cast<int32_t *>(
        jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(int32_t) * (size_t)(g->ndfs + 1)));
    if (order == nullptr)
        return -1;
    int peculiar = 0;
    if (!deploy_exit_pad(minfo, linfo, a, back, &peculiar) || minfo->n_bb != old_n_bb + 1)
        return -1;
    int x = old_n_bb - 1;
    assert(block_of(minfo, x)->n_code == 1 && a->bot_index == x);
    int n = 0;
    for (int k = 0; k < g->ndfs; k++) {
        order[n++] = g->dfs_list[k];
        if (g->dfs_list[k] == back)
            order[n++] = x;
    }
    g->ndfs = n;
    g->dfs_list = order;
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
    return x;
}

// Takes region `id` out of level `nest` of the loop: the memory first, then the exit pad
// (nothing moves when it cannot be made), then the enter to the end of the entry pad and the
// exit into the pad. 0 when moved, 1 without memory, -1 when the shape does not allow it.
int move_sync_outer_loop(MinfoT *minfo, SYNC_GLOBAL_INFO *g, LinfoT *linfo, int nest, int back, int id)
{
    SYNC_TABLE &s = g->sync_table[id];
    if (!enter_single(s) || !exit_single(s) || (s.sync_attr & SYNC_ATTR_REMOVED))
        return -1;
    LattrT *a = linfo->inner[nest];
    int P = a->ent_index;
    BBattrT *pbb = block_of(minfo, P);
    int n = (int)pbb->n_code;
    auto *table = static_cast<CattrT *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(CattrT) * (size_t)(n + 1)));
    auto *rec = static_cast<CattrT>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(codeattribute)));
    if (table == nullptr || rec == nullptr)
        return 1;
    // Loop construction may have left an exit pad already: the level's bottom block, entered
    // only from the back-edge block's exit edge and going on to one block. The exit goes at its
    // start; otherwise a new pad is made.
    BBattrT *bot = block_of(minfo, a->bot_index);
    BBattrT *bbb = block_of(minfo, back);
    bool reuse = a->bot_index != back && bot->n_bwd_entry == 1 && bot->n_fwd_entry == 1 && bot->n_code >= 1 &&
                 bbb->n_fwd_entry == 2 && bbb->fwd_entry[0] == a->bot_index && bbb->fwd_entry[1] <= back &&
                 !Is_rare_path_bbattr(bot) && bot->try_region_no == bbb->try_region_no;
    CattrT *xtable = nullptr;
    CattrT xrec = nullptr;
    if (reuse) {
        xtable = static_cast<CattrT *>(
            jit_wmem_alloc(FALSE, minfo->wsid, sizeof(CattrT) * (size_t)(bot->n_code + 1)));
        xrec = static_cast<CattrT>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(codeattribute)));
        if (xtable == nullptr || xrec == nullptr)
            return 1;
    }
    int x = reuse ? a->bot_index : insert_exit_pad(minfo, g, linfo, a, back);
    if (x < 0)
        return -1;
    // The exit goes into the pad.
    BBattrT *xbb = block_of(minfo, x);
    variable_reference old_exit = s.exit.ref;
    if (reuse) {
        shift_positions(g, x, 0, 1);
        xtable[0] = xrec;
        for (uint32_t k = 0; k < xbb->n_code; k++)
            xtable[k + 1] = xbb->ca_table[k];
        xbb->ca_table = xtable;
        xbb->n_code += 1;
        xbb->ca_table_size = xbb->n_code;
        minfo->n_code += 1;
    }
    copy_quad(xbb->ca_table[0], quad_at(minfo, old_exit));
    ChangeNOP(minfo, old_exit.r.bbidx, old_exit.r.codeidx);
    s.exit.ref = make_pos(x, 0);
    note_in_loop(minfo, g->exit_lst, linfo->loop_id, xbb, 0, &s);
    // The enter goes to the end of the entry pad, before the quadruples that end it.
    int p = insertion_point(pbb);
    variable_reference old_enter = s.enter.ref;
    copy_quad(rec, quad_at(minfo, old_enter));
    for (int k = 0; k < p; k++)
        table[k] = pbb->ca_table[k];
    table[p] = rec;
    for (int k = p; k < n; k++)
        table[k + 1] = pbb->ca_table[k];
    shift_positions(g, P, p, 1);
    if (old_enter.r.bbidx == P && old_enter.r.codeidx >= p)
        old_enter.r.codeidx++;
    pbb->ca_table = table;
    pbb->ca_table_size = (uint32_t)(n + 1);
    pbb->n_code = (uint32_t)(n + 1);
    minfo->n_code += 1;
    if (s.sync_attr & SYNC_ATTR_HAS_NULLCHECK) {
        QUAD(rec).tag_opc2 |= TAG_OPC2_NULLCHECK;
        for_each_position(s.nullcheck, (s.sync_attr & SYNC_ATTR_NULLCHECK_SINGLE) != 0, [&](variable_reference r) {
            CattrT c = quad_at(minfo, r);
            assert(Get_OPC(c) == OPC_NULLCHECK);
            QUAD(c).tag_opc2 |= TAG_OPC2_NULLCHECK;
        });
    }
    ChangeNOP(minfo, old_enter.r.bbidx, old_enter.r.codeidx);
    s.enter.ref = make_pos(P, p);
    note_in_loop(minfo, g->enter_lst, linfo->loop_id, pbb, p, &s);
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
    return 0;
}

// A rare block of the loop whose harmful code ran while region `id` was released: the region
// is released at the block's start and taken again at its end. 0, or 1 without memory.
int insert_sync_patch(MinfoT *minfo, SYNC_GLOBAL_INFO *g, int R, int id)
{
    BBattrT *bb = block_of(minfo, R);
    assert(Is_rare_path_bbattr(bb));
    SYNC_TABLE &s = g->sync_table[id];
    assert(enter_single(s) && exit_single(s));
    int n = (int)bb->n_code;
    int p = insertion_point(bb);
    auto *table = static_cast<CattrT *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(CattrT) * (size_t)(n + 2)));
    auto *recs = static_cast<CattrT>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(codeattribute) * 2));
    if (table == nullptr || recs == nullptr)
        return 1;
    copy_quad(&recs[0], quad_at(minfo, s.exit.ref));
    copy_quad(&recs[1], quad_at(minfo, s.enter.ref));
    recs[1].q.quadruple.tag_opc2 &= (uint16_t)~TAG_OPC2_NULLCHECK;
    table[0] = &recs[0];
    for (int k = 0; k < p; k++)
        table[k + 1] = bb->ca_table[k];
    table[p + 1] = &recs[1];
    for (int k = p; k < n; k++)
        table[k + 2] = bb->ca_table[k];
    shift_positions(g, R, p, 1);
    shift_positions(g, R, 0, 1);
    bb->ca_table = table;
    bb->ca_table_size = (uint32_t)(n + 2);
    bb->n_code = (uint32_t)(n + 2);
    minfo->n_code += 2;
    add_position(minfo, g->dfa_attr, s.exit, s.sync_attr, SYNC_ATTR_EXIT_SINGLE, make_pos(R, 0));
    add_position(minfo, g->dfa_attr, s.enter, s.sync_attr, SYNC_ATTR_ENTER_SINGLE, make_pos(R, p + 1));
    if (bb->loop_id >= 0) {
        note_in_loop(minfo, g->exit_lst, bb->loop_id, bb, 0, &s);
        note_in_loop(minfo, g->enter_lst, bb->loop_id, bb, p + 1, &s);
    }
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
    return 0;
}

// The stretch of the depth-first order that a level covers: from its entry pad (or its header
// when the pad is not next to it) to its bottom block; false when there is none. The edges that
// go back in the stretch's order other than the bottom's to the header (inner loops) are listed:
// the analyses take one pass, which stays exact only where such an edge carries nothing (into
// the blocks before the first exit, out of the blocks after the last enter).
bool level_stretch(MinfoT *minfo, SYNC_GLOBAL_INFO *g, LattrT *a, int back, LoopLevel &r)
{
    int first = -1, last = -1;
    for (int k = 0; k < g->ndfs; k++) {
        if (g->dfs_list[k] == a->ent_index && first < 0)
            first = k;
        if (g->dfs_list[k] == a->bot_index && first >= 0) {
            last = k;
            break;
        }
    }
    if (first < 0 || last < first)
        return false;
    if (first + 1 <= last && g->dfs_list[first + 1] != a->bwd_entry)
        return false;
    r.stretch = g->dfs_list + first;
    r.len = last - first + 1;
    r.in_stretch = static_cast<uint8_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)minfo->n_bb));
    if (r.in_stretch == nullptr)
        return false;
    memset(r.in_stretch, 0, (size_t)minfo->n_bb);
    std::vector<int> order((size_t)minfo->n_bb, -1);
    for (int k = 0; k < r.len; k++) {
        r.in_stretch[r.stretch[k]] = 1;
        order[(size_t)r.stretch[k]] = k;
    }
    r.inner_back_edges.clear();
    for (int k = 0; k < r.len; k++) {
        int b = r.stretch[k];
        for_each_successor(minfo, block_of(minfo, b), [&](int s) {
            if (r.in_stretch[s] && order[(size_t)s] <= k && !(b == back && s == a->bwd_entry))
                r.inner_back_edges.emplace_back(k, order[(size_t)s]);
        });
    }
    return true;
}

// The back-edge block of a level: of the blocks listed as entering its header, the one that lies
// in the level, when it is the only such one and some block enters from outside; -1 otherwise.
int back_edge_block(LattrT *a)
{
    int back = -1, inside = 0, all = 0;
    for (BBlistT *e = a->pre_entry; e != nullptr; e = e->next) {
        all++;
        int b = e->bbattr->bb_id;
        if (b >= a->top_index && b <= a->bot_index) {
            back = b;
            inside++;
        }
    }
    return inside == 1 && all >= 2 ? back : -1;
}

// counted[k]: level k of the loop is a counting loop that ends on its own (asked of the chains
// before any region moved: moving monitors changes neither the loops nor their counters, but it
// leaves the chains to be rebuilt).
int linfo_optimize_sync_B(MinfoT *minfo, SYNC_GLOBAL_INFO *g, LinfoT *linfo, int first_new_bb,
                          const std::vector<bool> &counted)
{
    int l = linfo->loop_id;
    if (l < 0 || l >= minfo->n_loops || g->enter_lst[l] == nullptr || g->exit_lst[l] == nullptr ||
        (linfo->attr & (LINFO_INVALID_LOOP | LINFO_RARE_PATH | LINFO_IN_TRY)) || linfo->inner == nullptr)
        return 0;
    for (int k = 0; k < linfo->nest_level; k++) {
        LattrT *a = linfo->inner[k];
        int P = a->ent_index, H = a->bwd_entry;
        if (a->n_loop_exit_bb != 1 || P != a->entry_pad || P <= 0 || P >= minfo->n_bb - 1)
            return 0;
        BBattrT *pbb = block_of(minfo, P);
        if (pbb->n_fwd_entry != 1 || pbb->fwd_entry[0] != H)
            return 0;
        int back = back_edge_block(a);
        if (back < 0)
            return 0;
        LoopLevel r{minfo, g, g->n_sync_table < LOOP_SYNC_IDS ? g->n_sync_table : LOOP_SYNC_IDS, nullptr, 0, nullptr, {}};
        if (!level_stretch(minfo, g, a, back, r))
            return 0;
        if (forward_sync(r, g->exit_lst[l], first_new_bb) != 0 || backward_sync(r, g->enter_lst[l]) != 0)
            return 1;
        uint64_t result = g->exit_reach[back].b & g->enter_reach[H].b;
        if (result == 0 || k >= (int)counted.size() || !counted[(size_t)k])
            return 0;
        int id = highest_id(result, r.n);
        int moved = move_sync_outer_loop(minfo, g, linfo, k, back, id);
        if (moved != 0)
            return moved > 0 ? 1 : 0;
        // Rare blocks patched for the region moved only (their positions were taken before the
        // pad and the enter came in, which change no block of the stretch but the entry pad).
        for (int j = 0; j < r.len; j++) {
            int b = r.stretch[j];
            if (b == P || !(g->patch[b].b & id_bit(id)))
                continue;
            if (insert_sync_patch(minfo, g, b, id) != 0)
                return 1;
        }
        // The next level starts afresh. The dominator sets stay: the pad on an exit edge
        // changes no relation between the blocks they were built for, and blocks made by this
        // run are never asked about.
        g->enter_reach = g->exit_reach = g->patch = nullptr;
    }
    return 0;
}

} // namespace

int loop_optimize_sync(MinfoT *minfo, SYNC_GLOBAL_INFO *g)
{
    if (g->enter_lst == nullptr || g->exit_lst == nullptr)
        return 0;
    int first_new_bb = minfo->n_bb - 1;
    std::vector<std::vector<bool>> counted((size_t)minfo->n_loops);
    for (int i = 0; i < minfo->n_loops; i++) {
        LinfoT *linfo = minfo->loop_table[i];
        if (linfo == nullptr || linfo->loop_id < 0 || linfo->loop_id >= minfo->n_loops)
            continue;
        for (int k = 0; k < linfo->nest_level; k++)
            counted[(size_t)i].push_back(CheckDeleteLoopQuad(minfo, linfo->loop_id, k) != FALSE);
    }
    for (int i = minfo->n_loops - 1; i >= 0; i--)
        if (linfo_optimize_sync_B(minfo, g, minfo->loop_table[i], first_new_bb, counted[(size_t)i]) != 0)
            return 1;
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
        result = 0;
    }
    // Exit pads made before a failure are placed too: the method stays consistent.
    if (minfo->cins_list != nullptr) {
        bb_renumbering(minfo, TRUE);
        dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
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
