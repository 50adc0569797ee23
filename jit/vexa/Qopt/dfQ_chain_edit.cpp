// Editing the use-definition chains while passes change the quadruples: deleting a quadruple
// (unlinked from the chains of what it reads and of what reads it, then a removed no-operation
// in its place), one entry out of one quadruple's chains with the dead stores that leaves,
// positions of moved quadruples, the live marks that follow the chains back, and the bypass of
// an empty counting loop.
#include <cassert>
#include <initializer_list>

#include "dfQ_chain.h"
#include "jit_bcopt.h"
#include "jit_jump_conditions.h"
#include "jit_loop.h"
#include "jit_wmem.h"

using namespace dfq;

namespace {

bool chains_valid(const MinfoT *m)
{
    return (m->method_attrib & MATTR_NO_UDCHAIN) == 0;
}

// Whether a position may be looked up by the delete services.
bool editable(MinfoT *m, const variable_reference *t)
{
    if (!chains_valid(m) || t->r.bbidx == 0)
        return false;
    assert(t->r.bbidx < m->n_bb);
    BBattrT *bb = m->bb_table[t->r.bbidx];
    if (Is_unreach_bbattr(bb))
        return false;
    assert(t->r.codeidx < bb->n_code);
    return true;
}

// Removes the first entry equal to `e` from the chain of `du`; a list left with one entry
// becomes inline. TRUE when an entry went.
bool unlink_entry(data_unit *du, variable_reference e)
{
    if (chain_empty(du))
        return false;
    if (is_single(du)) {
        if (du->ref_chain.ref.pos != e.pos)
            return false;
        du->ref_chain.ref.pos = 0;
        return true;
    }
    variable_reference_list **p = &du->ref_chain.list;
    while (*p != nullptr && (*p)->ref.pos != e.pos)
        p = &(*p)->next;
    if (*p == nullptr)
        return false;
    *p = (*p)->next;
    variable_reference_list *head = du->ref_chain.list;
    if (head != nullptr && head->next == nullptr) {
        du->ref_chain.ref = head->ref;
        du->unit.tag |= DU_TAG_SINGLE_CHAIN;
    }
    return true;
}

// Entries equal to `from` become `to`.
void rewrite_entries(data_unit *du, variable_reference from, variable_reference to)
{
    for_each_ref(du, [&](variable_reference &r) {
        if (r.pos == from.pos)
            r = to;
    });
}

constexpr uint32_t OPCQ_NO_DEAD_STORE = 0x8u | 0x10u | 0x20u | 0x40u | 0x80000u;

// A store into a local that nothing reads any more, that has no effect and cannot throw, and
// whose result was consumed as a memory operand.
bool removable_dead_store(CattrT ca)
{
    const data_unit *dst = dest_cattr(ca);
    return chain_empty(dst) && Get_memclass_dunit(dst) == MC_LOCAL && (dst->unit.tag & DU_TAG_SHARED_MEMOP) &&
           !(opc_info_quadruple[Get_OPC(ca)] & OPCQ_NO_DEAD_STORE) && Get_ALL_EXCEPTION_FREE(ca);
}

} // namespace

void DeleteEntryFromDUoprnd(MinfoT *minfo, variable_reference *target, variable_reference *delete_entry)
{
    if (!editable(minfo, target))
        return;
    CattrT ca = quad_at(minfo, *target);
    unlink_entry(dest_cattr(ca), *delete_entry);
    if (removable_dead_store(ca))
        ChangeNOP(minfo, target->r.bbidx, target->r.codeidx);
}

void DeleteEntryFromUDoprnd(MinfoT *minfo, variable_reference *target, variable_reference *delete_entry)
{
    if (!editable(minfo, target))
        return;
    for_each_use_operand(quad_at(minfo, *target), [&](data_unit *du) { unlink_entry(du, *delete_entry); });
}

void ChangeNOP(MinfoT *minfo, int32_t bbidx, int32_t codeidx)
{
    assert(bbidx > 0 && bbidx < minfo->n_bb);
    BBattrT *bb = minfo->bb_table[bbidx];
    if (codeidx < 0 || codeidx >= (int32_t)bb->n_code)
        return;
    CattrT ca = bb->ca_table[codeidx];
    if (chains_valid(minfo)) {
        variable_reference e = make_ref(bbidx, codeidx);
        for_each_ref(dest_cattr(ca), [&](variable_reference &u) {
            variable_reference use = u;
            DeleteEntryFromUDoprnd(minfo, &use, &e);
        });
        for_each_use_operand(ca, [&](data_unit *du) {
            for_each_ref(du, [&](variable_reference &d) {
                variable_reference def = d;
                DeleteEntryFromDUoprnd(minfo, &def, &e);
            });
        });
    }
    ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    ca->info_offset = 0;
    Quadruple &q = QUAD(ca);
    q.mb = nullptr;
    q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | TAG_OPC_REMOVED);
    for (data_unit *du : {&q.destination, &q.source.s.first, &q.source.s.second}) {
        du->unit.tag &= 0xFF00u;
        du->unit.d.data = DU_DATA_NONE;
    }
    // Nothing reads a removed quadruple's result: a second deletion finds no uses to unlink.
    q.destination.ref_chain.ref.pos = 0;
    q.source.s.second.ref_chain.list = reinterpret_cast<variable_reference_list *>(~uintptr_t{0});
}

void MoveUDChainEntry(MinfoT *minfo, variable_reference_chain *chain, bool_t single, int32_t from_bb,
                      int32_t from_cidx, int32_t to_bb, int32_t to_cidx)
{
    assert(chain != nullptr && from_bb > 0);
    if (chain->ref.pos == 0)
        return;
    variable_reference from = make_ref(from_bb, from_cidx), to = make_ref(to_bb, to_cidx);
    auto move = [&](variable_reference def) {
        if (def.r.bbidx == 0)
            return;
        data_unit *dst = dest_cattr(quad_at(minfo, def));
        assert(!is_single(dst) || chain_empty(dst) || dst->ref_chain.ref.pos == from.pos);
        rewrite_entries(dst, from, to);
    };
    if (single) {
        move(chain->ref);
        return;
    }
    for (variable_reference_list *l = chain->list; l != nullptr; l = l->next)
        move(l->ref);
}

void MoveDUChainEntry(MinfoT *minfo, variable_reference_chain *chain, bool_t single, int32_t from_bb,
                      int32_t from_cidx, int32_t to_bb, int32_t to_cidx)
{
    assert(chain != nullptr && from_bb > 0);
    if (chain->ref.pos == 0)
        return;
    variable_reference from = make_ref(from_bb, from_cidx), to = make_ref(to_bb, to_cidx);
    // Every use of the moved definition names its new place. A use that does not read it
    // through an operand (an implicit use of a handler or a subroutine) has nothing to rewrite
    // and the uses after it are still rewritten.
    auto move = [&](variable_reference u) {
        if (u.r.bbidx == 0)
            return;
        CattrT use = quad_at(minfo, u);
        assert(!Get_UD_NOOPRND(use) || Is_intry_bbattr(minfo->bb_table[u.r.bbidx]) || Get_OPC(use) == OPC_JSR);
        for_each_use_operand(use, [&](data_unit *du) { rewrite_entries(du, from, to); });
    };
    if (single) {
        move(chain->ref);
        return;
    }
    for (variable_reference_list *l = chain->list; l != nullptr; l = l->next)
        move(l->ref);
}

// ---------------------------------------------------------------------------------------
// Live marks

void PropagateLiveInfo(MinfoT *minfo, LIVEINFO **live_info, int32_t bbidx, int32_t idx, LIVEINFO info)
{
    assert(info != DEAD && bbidx >= 0 && bbidx < minfo->n_bb);
    // An explicit stack instead of the recursion: chains may be as long as the method.
    int32_t cap = 64, top = 0;
    auto *stack = static_cast<variable_reference *>(jit_wmem_alloc(TRUE, minfo->wsid_local, sizeof(variable_reference) * 64));
    auto push = [&](variable_reference r) {
        if (top == cap) {
            auto *grown = static_cast<variable_reference *>(
                jit_wmem_alloc(TRUE, minfo->wsid_local, sizeof(variable_reference) * (size_t)cap * 2));
            for (int32_t k = 0; k < top; k++)
                grown[k] = stack[k];
            stack = grown;
            cap *= 2;
        }
        stack[top++] = r;
    };
    push(make_ref(bbidx, idx));
    while (top > 0) {
        variable_reference r = stack[--top];
        if (r.r.bbidx == 0)
            continue;
        LIVEINFO *marks = live_info[r.r.bbidx];
        if (marks == nullptr || marks[r.r.codeidx] != DEAD)
            continue;
        CattrT ca = quad_at(minfo, r);
        if (Get_REMOVED(ca))
            continue;
        marks[r.r.codeidx] = info;
        for_each_use_operand(ca, [&](data_unit *du) { for_each_ref(du, [&](variable_reference &d) { push(d); }); });
    }
}

// ---------------------------------------------------------------------------------------
// Empty counting loops

namespace {

struct loop_shape {
    LattrT *L = nullptr;
    BBattrT *pred = nullptr;    // the one block entering the loop from outside
    BBattrT *back = nullptr;    // a block inside the loop jumping to its entry
    int32_t exit = -1;          // the exit target
};

int32_t succ_of(const BBattrT *bb, int e)
{
    return bb->fwd_entry[e] < 0 ? -bb->fwd_entry[e] : bb->fwd_entry[e];
}

bool inside(const LattrT *L, int32_t b)
{
    return b >= L->top_index && b <= L->bot_index;
}

LattrT *level_of(MinfoT *m, int32_t loopid, int32_t nestid)
{
    if (loopid < 0 || loopid >= m->n_loops)
        return nullptr;
    LinfoT *loop = m->loop_table[loopid];
    if (loop == nullptr || (loop->attr & LINFO_INVALID_LOOP) || loop->inner == nullptr || nestid < 0 ||
        nestid >= loop->nest_level)
        return nullptr;
    return loop->inner[nestid];
}

int32_t exit_target(MinfoT *m, const LattrT *L)
{
    const BBattrT *bot = m->bb_table[L->bot_index];
    for (int e = bot->n_fwd_entry - 1; e >= 0; e--)
        if (!inside(L, succ_of(bot, e)))
            return succ_of(bot, e);
    return -1;
}

bool find_shape(MinfoT *m, int32_t loopid, int32_t nestid, loop_shape &s)
{
    if (!chains_valid(m))
        return false;
    s.L = level_of(m, loopid, nestid);
    if (s.L == nullptr)
        return false;
    int outside = 0;
    for (BBlistT *p = s.L->pre_entry; p != nullptr; p = p->next) {
        if (inside(s.L, p->bbattr->bb_id)) {
            s.back = p->bbattr;
        } else {
            outside++;
            if (s.pred == nullptr)
                s.pred = p->bbattr;
        }
    }
    s.exit = exit_target(m, s.L);
    return s.pred != nullptr;
}

bool literal_one(const data_unit *du, int *sign)
{
    int mc = Get_memclass_dunit(du);
    if ((mc != MC_POS_LITERAL && mc != MC_NEG_LITERAL) || data_dunit(du) != 1)
        return false;
    *sign = mc == MC_POS_LITERAL ? 1 : -1;
    return true;
}

// The step of the counter: +1 or -1 when the step adds or subtracts one, else 0.
int counter_step(CattrT step)
{
    int sign = 0;
    if (!literal_one(src2_cattr(step), &sign))
        return 0;
    switch (step->u.h.idx1) {
    case OPB_ADD: return sign;
    case OPB_SUB: return -sign;
    default: return 0;
    }
}

// Whether a counter moving by `step` ends the loop that the compare K keeps going: a compare
// with zero ends it whichever way the counter moves one at a time; against a bound, the counter
// must move towards the bound (up while it stays below it, down while it stays above).
bool step_ends_loop(MinfoT *m, const LattrT *L, CattrT K, int step)
{
    if (step == 0)
        return false;
    if (Get_OPC(K) == OPC_ICMP1)
        return true;
    int cond = K->u.h.idx1;
    int32_t taken = (int32_t)K->e.ext_attr;
    if (taken <= 0 || taken >= m->n_bb || !inside(L, taken))
        cond = reverse_jump_cond_common(cond);   // the loop goes on when the branch is not taken
    return (cond == JMP_LT && step > 0) || (cond == JMP_GT && step < 0);
}

} // namespace

bool_t CheckDeleteLoopQuad(MinfoT *minfo, int32_t loopid, int32_t nestid)
{
    loop_shape s;
    if (!find_shape(minfo, loopid, nestid, s) || s.back == nullptr)
        return FALSE;
    LattrT *L = s.L;
    if (L->n_loop_exit_bb != 1)
        return FALSE;
    int outside = 0;
    for (BBlistT *p = L->pre_entry; p != nullptr; p = p->next)
        outside += inside(L, p->bbattr->bb_id) ? 0 : 1;
    if (outside != 1 || s.exit <= 0)
        return FALSE;
    BBattrT *B = s.back;
    if (B->n_code < 2)
        return FALSE;
    int32_t kidx = (int32_t)B->n_code - 1;
    CattrT K = B->ca_table[kidx];
    if (Get_REMOVED(K))
        return FALSE;
    CattrT S = nullptr;
    for (int32_t k = 0; k <= kidx && S == nullptr; k++)
        if (!Get_REMOVED(B->ca_table[k]) && Get_OPC(B->ca_table[k]) == OPC_IOP2)
            S = B->ca_table[k];
    if (S == nullptr || GET_MEMCLASS_DEST(S) != MC_LOCAL || GET_MEMCLASS_SRC1(S) != MC_LOCAL ||
        GET_DEST(S) != GET_SRC1(S))
        return FALSE;
    int step = counter_step(S);
    uint16_t counter = GET_DEST(S);
    if (Get_OPC(K) == OPC_ICMP2) {
        if (K->u.h.idx1 != JMP_LT && K->u.h.idx1 != JMP_GT)
            return FALSE;
    } else if (Get_OPC(K) != OPC_ICMP1) {
        return FALSE;
    }
    if (!step_ends_loop(minfo, L, K, step))
        return FALSE;
    data_unit *i = src1_cattr(S);
    if (chain_empty(i) || is_single(i))
        return FALSE;
    int32_t from = minfo->bb_table[L->bwd_entry]->bb_id;
    for (variable_reference_list *l = i->ref_chain.list; l != nullptr; l = l->next) {
        int32_t b = l->ref.r.bbidx;
        if (!(b < from || b > L->bot_index || b == B->bb_id))
            return FALSE;
    }
    if (GET_MEMCLASS_SRC1(K) != MC_LOCAL || GET_SRC1(K) != counter)
        return FALSE;
    for (int e = 0; e < s.pred->n_fwd_entry; e++)
        if (succ_of(s.pred, e) == L->ent_index)
            return TRUE;
    return FALSE;
}

namespace {

// The edge pred -> to is gone: `to` has one predecessor fewer.
void decrement_backward(MinfoT *m, int32_t to)
{
    BBattrT *bb = m->bb_table[to];
    if (bb->n_bwd_entry > 0 && !Is_unreach_bbattr(bb))
        bb->n_bwd_entry--;
    assert(bb->n_bwd_entry >= 0);
}

} // namespace

bool_t DeleteLoopQuad(MinfoT *minfo, int32_t loopid, int32_t nestid)
{
    loop_shape s;
    if (!find_shape(minfo, loopid, nestid, s))
        return FALSE;
    LattrT *L = s.L;
    BBattrT *P = s.pred, *X = minfo->bb_table[s.exit];
    assert(s.exit > 0);
    for (int e = P->n_fwd_entry - 1; e >= 0; e--) {
        if (P->fwd_entry[e] == L->ent_index) {
            P->fwd_entry[e] = (BBidxT)s.exit;
            X->n_bwd_entry++;
            decrement_backward(minfo, L->ent_index);
            break;
        }
    }
    CattrT last = P->n_code > 0 ? P->ca_table[P->n_code - 1] : nullptr;
    if (P->n_fwd_entry == 2 && P->fwd_entry[0] == s.exit && P->fwd_entry[1] == s.exit) {
        assert(last != nullptr && (Get_OPC(last) == OPC_ICMP1 || Get_OPC(last) == OPC_ICMP2));
        ChangeNOP(minfo, P->bb_id, (int32_t)P->n_code - 1);
        P->n_fwd_entry = 1;
        X->n_bwd_entry--;
    } else if (P->n_fwd_entry == 1 && last != nullptr && Get_OPC(last) == OPC_GOTO) {
        last->e.ext_attr = (uintptr_t)s.exit;
    }
    return TRUE;
}
