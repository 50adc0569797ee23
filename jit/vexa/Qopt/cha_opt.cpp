// Class-hierarchy guards at the quadruple level: interface patches made useless by class flow go,
// the remaining guards get their branch-likelihood marks; and the rare-path propagation, which
// marks rare every block that lies only on rare paths (patch targets, versioned sides, paths out
// of rare blocks).
#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_qopt.h"
#include "jit_wmem.h"

namespace {

CattrT last_patch(const BBattrT *bb)
{
    if (bb->n_code == 0)
        return nullptr;
    CattrT ca = bb->ca_table[bb->n_code - 1];
    return Get_OPC(ca) == OPC_CHA_PATCH ? ca : nullptr;
}

bool reachable(const BBattrT *bb)
{
    return !(bb->attr & BBATTR_UNREACHABLE_CODE);
}

int assumption_index(CattrT patch)
{
    int op = Get_CHAPATCH_OP(patch);
    assert(op == CHAPATCH_OP_FALL_PATH || op == CHAPATCH_OP_JUMP_PATH);
    return op == CHAPATCH_OP_FALL_PATH ? 0 : 1;
}

bool quad_removed(CattrT ca)
{
    return (ca->q.quadruple.tag_opc & TAG_OPC_REMOVED) != 0;
}

// An interface patch whose assumption path had its own patch removed by class flow guards
// nothing any more: it becomes a no-operation leading straight to its patch target.
bool remove_redundant_cha_patch_for_invoke_interface(MinfoT *minfo)
{
    bool changed = false;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        CattrT p = reachable(bb) ? last_patch(bb) : nullptr;
        if (p == nullptr || (p->u.h.idx1 & CHAPATCH_KIND_MASK) != CHAPATCH_KIND_INTERFACE || quad_removed(p) ||
            bb->n_fwd_entry != 2)
            continue;
        int a = assumption_index(p);
        BBattrT *F = minfo->bb_table[bb->fwd_entry[a]];
        BBattrT *S = minfo->bb_table[bb->fwd_entry[1 - a]];
        if (!(F->ext_attr & BBEXT_GUARD_TO_PATCH))
            continue;
        ChangeNOP(minfo, b, (int32_t)bb->n_code - 1);
        bb->fwd_entry[0] = S->bb_id;
        bb->n_fwd_entry = 1;
        bb->ext_attr &= ~(BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH);
        bb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
        S->ext_attr &= ~(BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2);
        // The block no longer enters F.
        delete_loop_exit_edge(minfo, bb, F->bb_id);
        if (F->n_bwd_entry > 0)
            F->n_bwd_entry--;
        changed = true;
    }
    return changed;
}

// The likely successor of every remaining guard: its assumption path.
void set_prioritized_flag(MinfoT *minfo)
{
    for (int32_t i = 0; i < minfo->n_dfs_list; i++) {
        BBattrT *bb = minfo->bb_table[minfo->dfs_list[i]];
        CattrT p = reachable(bb) ? last_patch(bb) : nullptr;
        if (p == nullptr || quad_removed(p))
            continue;
        if (Get_CHAPATCH_OP(p) == CHAPATCH_OP_FALL_PATH)
            bb->ext_attr |= BBEXT_PRIOR_FALL_PATH;
        else
            bb->attr |= BBATTR_PRIOR_JUMP_PATH;
    }
}

// ---------------------------------------------------------------------------------------
// Rare paths

bool visited(const uint32_t *set, int32_t b)
{
    return (set[b >> 5] >> (b & 31)) & 1u;
}

void visit(uint32_t *set, int32_t b)
{
    set[b >> 5] |= 1u << (b & 31);
}

bool in_other_loop(MinfoT *minfo, const BBattrT *bb, int32_t x)
{
    const BBattrT *X = minfo->bb_table[x];
    return !(X->attr & BBATTR_WITHIN_LOOP) || X->loop_id != bb->loop_id;
}

// The next successor of a block to visit, exits and unlikely successors first (path 1), then the
// others (path 2). FALSE when none is left.
bool dfs_search_next_path(MinfoT *minfo, const uint32_t *set, int32_t b, int32_t *index, int32_t *path)
{
    const BBattrT *bb = minfo->bb_table[b];
    int32_t term = minfo->n_bb - 1;
    if (*path == 1) {
        for (int32_t i = *index - 1; i >= 0; i--) {
            int32_t x = bb->fwd_entry[i];
            assert(x > 0 && x < minfo->n_bb);
            if (visited(set, x))
                continue;
            const BBattrT *X = minfo->bb_table[x];
            bool exit_loop = (bb->attr & BBATTR_WITHIN_LOOP) && in_other_loop(minfo, bb, x);
            bool unlikely = Is_taken_bbattr(bb) ? i == 0 : (X->n_fwd_entry > 0 && X->fwd_entry[0] == term);
            if (exit_loop || unlikely) {
                *index = i;
                return true;
            }
        }
        *path = 2;
        *index = bb->n_fwd_entry;
    }
    for (int32_t i = *index - 1; i >= 0; i--) {
        if (!visited(set, bb->fwd_entry[i])) {
            *index = i;
            return true;
        }
    }
    return false;
}

// Whether the search goes on into `b` entered from `q` over successor index `j`, clearing the
// rare mark of `b` where the edge is not a rare one.
bool continue_into(MinfoT *minfo, int32_t q, int32_t j, int32_t b)
{
    BBattrT *Q = minfo->bb_table[q];
    BBattrT *B = minfo->bb_table[b];
    if ((Q->ext_attr & BBEXT_RARE_PATH) || ((Q->attr & BBATTR_IN_HANDLER) && !(B->attr & BBATTR_IN_HANDLER)))
        return false;
    if (Q->n_code > 0) {
        CattrT p = last_patch(Q);
        if (p != nullptr) {
            if (j != assumption_index(p))
                return false;
        } else if ((Q->ext_attr & BBEXT_VERSIONED_FALL) || (Q->ext_attr & BBEXT_VERSIONED_JUMP)) {
            int versioned = (Q->ext_attr & BBEXT_VERSIONED_FALL) ? 0 : 1;
            if (j == versioned)
                return false;
        }
    }
    B->ext_attr &= ~BBEXT_RARE_PATH;
    return true;
}

void search_from(MinfoT *minfo, int32_t start, uint32_t *set, dfs_search_stack_t *stack)
{
    int32_t depth = 0;
    int32_t term = minfo->n_bb - 1;
    int32_t b = start;
    visit(set, b);
    minfo->bb_table[b]->attr &= ~BBATTR_UNREACHABLE_CODE;
    bool go_on = true;
    for (;;) {
        int32_t index = minfo->bb_table[b]->n_fwd_entry, path = 1;
        if (go_on && b != term && dfs_search_next_path(minfo, set, b, &index, &path)) {
            assert(depth < minfo->n_bb);
            stack[depth++] = {b, index, path};
        } else {
            // Back up to a block with a successor left.
            bool found = false;
            while (depth > 0) {
                dfs_search_stack_t &top = stack[depth - 1];
                int32_t i = top.jmp_idx, p = top.path;
                if (dfs_search_next_path(minfo, set, top.bb, &i, &p)) {
                    top.jmp_idx = i;
                    top.path = p;
                    found = true;
                    break;
                }
                depth--;
            }
            if (!found)
                return;
        }
        const dfs_search_stack_t &top = stack[depth - 1];
        int32_t x = minfo->bb_table[top.bb]->fwd_entry[top.jmp_idx];
        visit(set, x);
        minfo->bb_table[x]->attr &= ~BBATTR_UNREACHABLE_CODE;
        go_on = continue_into(minfo, top.bb, top.jmp_idx, x);
        b = x;
    }
}

// ---------------------------------------------------------------------------------------
// Guard-chain merging. After two guarded calls in a row, the slow path of the first joins the
// fast path again in front of the second guard. The code at the join is copied onto the slow
// path, which then runs straight into the second call's slow path, and the hot path becomes an
// unbroken chain of guards and inlined bodies.

constexpr int32_t EFFECTIVE_WORDS = 7;

// Opcodes that count as work worth keeping on an unbroken hot path: element, field and static
// accesses.
struct EffectiveInstr {
    uint32_t bits[EFFECTIVE_WORDS];
};

EffectiveInstr set_effective_instr()
{
    EffectiveInstr e{};
    auto set = [&](uint32_t opc) { e.bits[opc >> 5] |= 1u << (opc & 31); };
    for (uint32_t opc : {OPC_IALOAD, OPC_IASTORE, OPC_LALOAD, OPC_LASTORE, OPC_FALOAD, OPC_FASTORE, OPC_DALOAD,
                         OPC_DASTORE, OPC_AALOAD, OPC_AASTORE, OPC_EALOAD, OPC_EASTORE, OPC_EGETFIELD, OPC_EPUTFIELD})
        set(opc);
    for (uint32_t opc = OPC_IGETFIELD; opc <= OPC_APUTSTATIC; opc++)
        set(opc);
    return e;
}

bool effective_opcode(const EffectiveInstr &e, uint32_t opc)
{
    assert(opc <= OPC_LAST_INDEX);
    return (e.bits[opc >> 5] >> (opc & 31)) & 1u;
}

bool mergeable_patch(const BBattrT *bb, CattrT *out = nullptr)
{
    CattrT p = last_patch(bb);
    if (p == nullptr || quad_removed(p) || (p->u.h.idx1 & CHAPATCH_NOT_MERGEABLE))
        return false;
    if (out != nullptr)
        *out = p;
    return true;
}

int32_t assumption_succ(const BBattrT *bb, CattrT patch)
{
    return bb->fwd_entry[assumption_index(patch)];
}

int32_t target_succ(const BBattrT *bb, CattrT patch)
{
    return bb->fwd_entry[1 - assumption_index(patch)];
}

bool ends_method_path(const BBattrT *bb)
{
    if (bb->n_code == 0)
        return false;
    CattrT last = bb->ca_table[bb->n_code - 1];
    uint32_t opc = Get_OPC(last);
    return (opc >= OPC_IRETURN && opc <= OPC_ARETURN) || opc == OPC_ATHROW ||
           (opc == OPC_OTHER && Get_OTHERS_OP(last) == OTHERS_OP_RET);
}

bool is_if_code(uint32_t opc)
{
    switch (opc) {
    case OPC_ICMP1: case OPC_ICMP2: case OPC_ACMP1: case OPC_ACMP2: case OPC_FCMP_BRANCH: case OPC_DCMP_BRANCH:
    case OPC_LCMP_BRANCH: case 164: case OPC_METHODBLOCKCHECK: case OPC_MTADDRESSCHECK: case 206:
        return true;
    default:
        return false;
    }
}

bool is_visited(const BBattrT *bb)
{
    return (bb->attr & BBATTR_PHASE_MARK) != 0;
}

void clear_visited(MinfoT *minfo)
{
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++)
        minfo->bb_table[b]->attr &= ~BBATTR_PHASE_MARK;
}

struct CandCha {
    BBattrT *prev_cha;            // the earlier guard
    BBattrT *cand_cha;            // the later guard, where the earlier one's slow path joins
    BBattrT *prev_cand_cha_fast;  // enters cand_cha from the earlier fast path
    BBattrT *prev_cand_cha_slow;  // enters cand_cha from the earlier slow path
    CandCha *next;
};

struct FastPathEntry {
    BBattrT *bb;
    int32_t nest_id;
    FastPathEntry *next;
};

// The first join block met depth-first from the patch target T, and the block before it on the
// path.
bool dfs_search_cha_merge_along_slow_path(MinfoT *minfo, int32_t T, BBattrT **M, BBattrT **PS)
{
    std::vector<std::pair<int32_t, int32_t>> stack; // block, next successor index
    int32_t term = minfo->n_bb - 1;
    BBattrT *t = minfo->bb_table[T];
    t->attr |= BBATTR_PHASE_MARK;
    if (t->ext_attr & BBEXT_JOIN_AFTER_GUARD)
        return false;
    stack.push_back({T, 0});
    while (!stack.empty()) {
        auto &[b, i] = stack.back();
        BBattrT *bb = minfo->bb_table[b];
        if (b == term || i >= bb->n_fwd_entry) {
            stack.pop_back();
            continue;
        }
        int32_t x = bb->fwd_entry[i++];
        if (x <= 0 || x >= term)
            continue;
        BBattrT *X = minfo->bb_table[x];
        if (is_visited(X))
            continue;
        X->attr |= BBATTR_PHASE_MARK;
        if (X->ext_attr & BBEXT_JOIN_AFTER_GUARD) {
            *M = X;
            *PS = bb;
            return true;
        }
        stack.push_back({x, 0});
    }
    return false;
}

// Depth-first from the assumption path A for the join M; the fast-path list (newest first) with
// the guard nesting depth of each block, and the block from which M is entered.
bool generate_fast_path_list_with_dfs_search(MinfoT *minfo, int32_t A, const BBattrT *M, MEM_CTR_ID_T pool,
                                             FastPathEntry **list, BBattrT **PF)
{
    struct Frame {
        int32_t b, i, depth;
    };
    std::vector<Frame> stack;
    int32_t term = minfo->n_bb - 1;
    auto push_list = [&](BBattrT *bb, int32_t depth) {
        auto *e = static_cast<FastPathEntry *>(jit_wmem_alloc(TRUE, pool, sizeof(FastPathEntry)));
        *e = {bb, depth, *list};
        *list = e;
    };
    // Enter x from `from` (null: the start) at `depth`; answers whether M was reached.
    auto enter = [&](BBattrT *from, int32_t x, int32_t depth) -> bool {
        BBattrT *X = minfo->bb_table[x];
        X->attr |= BBATTR_PHASE_MARK;
        if (X == M) {
            *PF = from;
            return true;
        }
        if (X->ext_attr & BBEXT_JOIN_AFTER_GUARD)
            depth--;
        push_list(X, depth);
        if (ends_method_path(X))
            return false;
        CattrT p = last_patch(X);
        if (p != nullptr) {
            CattrT fp = from != nullptr ? last_patch(from) : nullptr;
            bool same = fp != nullptr && Get_CHAPATCH_PATCH_TARGET(fp) == Get_CHAPATCH_PATCH_TARGET(p);
            // Only the assumption path is followed.
            stack.push_back({x, assumption_index(p), same ? depth : depth + 1});
            stack.back().i = -1 - assumption_index(p);
        } else {
            stack.push_back({x, 0, depth});
        }
        return false;
    };
    if (enter(nullptr, A, 0))
        return true;
    while (!stack.empty()) {
        Frame &f = stack.back();
        BBattrT *bb = minfo->bb_table[f.b];
        int32_t x;
        if (f.i < 0) {
            // A guard block: its assumption path once.
            x = bb->fwd_entry[-1 - f.i];
            f.i = bb->n_fwd_entry;
        } else if (f.b != term && f.i < bb->n_fwd_entry) {
            x = bb->fwd_entry[f.i++];
        } else {
            stack.pop_back();
            continue;
        }
        if (x <= 0 || x >= term || is_visited(minfo->bb_table[x]))
            continue;
        int32_t depth = f.depth;
        if (enter(bb, x, depth))
            return true;
    }
    return false;
}

bool check_effective_instr(const EffectiveInstr &e, const FastPathEntry *list)
{
    for (const FastPathEntry *f = list; f != nullptr; f = f->next) {
        if (f->nest_id > 1)
            break;
        if (f->bb->n_code == 0 || f->bb->attr == BBATTR_UNREACHABLE_CODE)
            continue;
        for (uint32_t k = 0; k < f->bb->n_code; k++)
            if (effective_opcode(e, Get_OPC(f->bb->ca_table[k])))
                return true;
    }
    return false;
}

bool is_invoke(uint32_t opc)
{
    return opc >= OPC_IINVOKE && opc <= OPC_ANYINVOKE;
}

// The first n codes of H can be copied onto another path. A call is copied whole (each path
// makes it once). So is a monitor enter or exit: the copy keeps its sync id, its inlined frame
// (`info_offset`) and its block's `rsfs_idx`, so it is one more position of the same region,
// on a path of its own. Nothing counts a region's positions: the sync table is built from the
// code, with a list where an id has more than one enter or exit (and a region is then neither
// removed as nested or thread-local nor hoisted, since those want one of each); the frame
// records count monitors by nesting level, which a copy on another path shares; the code
// generator keeps an inlined monitor's object in its level's slot or node, which the run time
// reads when an exception leaves the frame, whichever copy took it; a block-level monitor is
// given back by its own handler, whose try region the copies keep. A subroutine jump ends its
// block, so it is never among the codes ahead of a block's last one.
bool join_codes_copyable(const BBattrT *H, uint32_t n)
{
    for (uint32_t k = 0; k < n; k++)
        if (Get_OPC(H->ca_table[k]) == OPC_JSR)
            return false;
    return true;
}

// A block holding copies of `like`'s codes calls when a copy is a call: it then keeps the call
// records of `like`.
void mark_invocations(BBattrT *X, const BBattrT *like)
{
    X->attr &= ~BBATTR_HAS_INVOCATIONS;
    X->invocation_info = nullptr;
    for (uint32_t k = 0; k < X->n_code; k++) {
        if (is_invoke(Get_OPC(X->ca_table[k]))) {
            X->attr |= BBATTR_HAS_INVOCATIONS;
            X->invocation_info = like->invocation_info;
            return;
        }
    }
}

// Whether b lies where `like` does: the same level of the same loop (an irreducible region
// never), the same try region and handler. A block made after `like` then belongs where b does.
bool same_region(const BBattrT *b, const BBattrT *like)
{
    constexpr uint32_t LOOP_BITS = BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP;
    constexpr uint32_t TRY_BITS = BBATTR_IN_TRY | BBATTR_IN_HANDLER;
    if ((b->attr & LOOP_BITS) != (like->attr & LOOP_BITS) || (b->attr & BBATTR_WITHIN_INVALID_LOOP))
        return false;
    if ((b->attr & BBATTR_WITHIN_LOOP) && (b->loop_id != like->loop_id || b->nest_level != like->nest_level))
        return false;
    return (b->attr & TRY_BITS) == (like->attr & TRY_BITS) && b->try_region_no == like->try_region_no;
}

// Whether level k of loop l holds block b.
bool level_holds(const LinfoT *l, int32_t k, const BBattrT *b)
{
    return (b->attr & BBATTR_WITHIN_LOOP) && !(b->attr & BBATTR_WITHIN_INVALID_LOOP) && b->loop_id == l->loop_id &&
           b->nest_level <= k;
}

bool valid_loop_block(MinfoT *minfo, const BBattrT *b)
{
    return (b->attr & BBATTR_WITHIN_LOOP) && !(b->attr & BBATTR_WITHIN_INVALID_LOOP) && b->loop_id >= 0 &&
           b->loop_id < minfo->n_loops && !(minfo->loop_table[b->loop_id]->attr & LINFO_INVALID_LOOP) &&
           minfo->loop_table[b->loop_id]->inner != nullptr;
}

// Whether an edge from a block lying where `from` does to s would enter a level of s's loop
// at its entry block from inside that level: a backward edge, which a copy must not add.
bool closes_a_loop(MinfoT *minfo, const BBattrT *from, int32_t s)
{
    const BBattrT *S = minfo->bb_table[s];
    if (!valid_loop_block(minfo, S))
        return false;
    const LinfoT *l = minfo->loop_table[S->loop_id];
    for (int32_t k = S->nest_level; k < l->nest_level; k++)
        if (l->inner[k]->ent_index == s && level_holds(l, k, from))
            return true;
    return false;
}

// A new block made where `like` lies, its successors set, joins the loop tables as `like`'s
// twin: it is listed by every level that holds `like`, its edges out of a level count as that
// level's exits (the outermost level lists them), and it enters the pre-entry list of every
// level it enters from outside (only at a level's entry block, as `like` does).
void enter_loop_tables(MinfoT *minfo, BBattrT *X, const BBattrT *like)
{
    X->attr &= ~(BBATTR_LOOP_EXIT_POINT | BBATTR_LOOP_INNER_EXIT_POINT | BBATTR_LOOP_INNERMOST_EXIT_POINT);
    if (valid_loop_block(minfo, X)) {
        LinfoT *l = minfo->loop_table[X->loop_id];
        for (int32_t k = X->nest_level; k < l->nest_level; k++) {
            LattrT *a = l->inner[k];
            if (a->n_bb >= a->bb_table_size) {
                int32_t size = a->bb_table_size * 2 + 4;
                auto **t = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)size * sizeof(BBattrT *)));
                for (int32_t i = 0; i < a->n_bb; i++)
                    t[i] = a->bb_table[i];
                a->bb_table = t;
                a->bb_table_size = size;
            }
            a->bb_table[a->n_bb++] = X;
            bool outermost = k == l->nest_level - 1;
            for (int32_t i = 0; i < X->n_fwd_entry; i++) {
                if (level_holds(l, k, minfo->bb_table[X->fwd_entry[i]]))
                    continue;
                a->n_loop_exit_bb++;
                if (outermost) {
                    auto **t = static_cast<BBattrT **>(
                        jit_wmem_alloc(TRUE, minfo->wsid, (size_t)a->n_loop_exit_bb * sizeof(BBattrT *)));
                    for (int32_t j = 0; j + 1 < a->n_loop_exit_bb; j++)
                        t[j] = a->loop_exit_bb[j];
                    t[a->n_loop_exit_bb - 1] = X;
                    a->loop_exit_bb = t;
                    X->attr |= BBATTR_LOOP_EXIT_POINT;
                } else {
                    X->attr |= like->attr & (BBATTR_LOOP_INNER_EXIT_POINT | BBATTR_LOOP_INNERMOST_EXIT_POINT);
                }
            }
        }
        if (X->attr & BBATTR_HAS_INVOCATIONS)
            l->attr |= LINFO_HAS_INVOCATIONS;
    }
    for (int32_t i = 0; i < X->n_fwd_entry; i++) {
        BBattrT *S = minfo->bb_table[X->fwd_entry[i]];
        if (!valid_loop_block(minfo, S))
            continue;
        LinfoT *l = minfo->loop_table[S->loop_id];
        for (int32_t k = S->nest_level; k < l->nest_level; k++) {
            LattrT *a = l->inner[k];
            if (!level_holds(l, k, X) && a->ent_index == S->bb_id)
                a->pre_entry = append_a_bbattr_to_bblist(a->pre_entry, X, minfo->wsid);
        }
    }
}

// Whether the merge of the chain link G -> H (entered from PF and PS) is one the rearrangement
// handles: both sides enter H over their only edge, nothing lies in a loop or a try region.
bool candidate_fits(MinfoT *minfo, const BBattrT *G, const BBattrT *H, const BBattrT *PF, const BBattrT *PS,
                    CattrT hp)
{
    if (PF == nullptr || PS == nullptr || PF == PS || H == G)
        return false;
    if (Is_intry_bbattr(G) != Is_intry_bbattr(H) ||
        (Is_intry_bbattr(G) && G->try_region_no != H->try_region_no))
        return false;
    if (H->bb_id > 1) {
        const BBattrT *below = minfo->bb_table[H->bb_id - 1];
        if (below->attr & (BBATTR_LOOP_ENTRY_POINT | BBATTR_LOOP_INNERMOST_ENTRY_POINT))
            return false;
    }
    if (H->n_bwd_entry >= 3 || H->n_bwd_entry < 2)
        return false;
    const BBattrT *T2 = minfo->bb_table[target_succ(H, hp)];
    if (T2->bb_id != Get_CHAPATCH_PATCH_TARGET(hp))
        return false;
    // The new blocks lie where H does: in its loop level and try region, as the blocks around do.
    for (const BBattrT *b : {G, PF, PS, T2})
        if (!same_region(b, H))
            return false;
    if (!same_region(H, H) || (H->attr & (BBATTR_LOOP_ENTRY_POINT | BBATTR_LOOP_INNER_ENTRY_POINT |
                                          BBATTR_LOOP_INNERMOST_ENTRY_POINT)) ||
        closes_a_loop(minfo, H, H->bb_id) || closes_a_loop(minfo, H, T2->bb_id))
        return false;
    if (PF->n_fwd_entry != 1 || PS->n_fwd_entry != 1 || PF->fwd_entry[0] != H->bb_id || PS->fwd_entry[0] != H->bb_id)
        return false;
    if (!(PS->ext_attr & BBEXT_RARE_PATH) || !(T2->ext_attr & BBEXT_RARE_PATH))
        return false;
    if ((PF->ext_attr & BBEXT_RARE_PATH) && !(G->ext_attr & BBEXT_RARE_PATH))
        return false;
    return join_codes_copyable(H, H->n_code - 1);
}

struct ChainSearch {
    CandCha *list = nullptr;
    BBattrT *M = nullptr;
    BBattrT *P = nullptr;
    bool merge_at_if = false;
};

// The chain of guards from D: every later guard at which the earlier one's slow path joins.
// FALSE when a guard's slow path never joins the fast path again.
bool search_cand_cha_for_optimization(MinfoT *minfo, const EffectiveInstr &e, MEM_CTR_ID_T pool, BBattrT *D,
                                      ChainSearch *out)
{
    CandCha **tail = &out->list;
    BBattrT *G = D;
    // A chain that comes round to an earlier guard (a loop) ends after as many links as blocks.
    for (int32_t links = 0; links < minfo->n_bb; links++) {
        clear_visited(minfo);
        CattrT gp = last_patch(G);
        int32_t T = target_succ(G, gp);
        int32_t A = assumption_succ(G, gp);
        BBattrT *Ab = minfo->bb_table[A];
        CattrT ap = last_patch(Ab);
        if (ap != nullptr && Ab->n_fwd_entry == 2 && target_succ(Ab, ap) == T)
            A = assumption_succ(Ab, ap);
        BBattrT *M = nullptr, *PS = nullptr;
        if (!dfs_search_cha_merge_along_slow_path(minfo, T, &M, &PS))
            return false;
        clear_visited(minfo);
        FastPathEntry *fast = nullptr;
        BBattrT *PF = nullptr;
        bool reached = generate_fast_path_list_with_dfs_search(minfo, A, M, pool, &fast, &PF);
        bool effective = reached && check_effective_instr(e, fast);
        out->M = M;
        out->P = G;
        out->merge_at_if = false;
        CattrT hp = nullptr;
        if (!mergeable_patch(M, &hp) || M == G) {
            out->merge_at_if = M->n_code > 0 && is_if_code(Get_OPC(M->ca_table[M->n_code - 1])) && effective &&
                               M->bb_id > 1 &&
                               !(minfo->bb_table[M->bb_id - 1]->attr &
                                 (BBATTR_LOOP_ENTRY_POINT | BBATTR_LOOP_INNERMOST_ENTRY_POINT));
            break;
        }
        if (effective && candidate_fits(minfo, G, M, PF, PS, hp)) {
            auto *c = static_cast<CandCha *>(jit_wmem_alloc(TRUE, pool, sizeof(CandCha)));
            *c = {G, M, PF, PS, nullptr};
            *tail = c;
            tail = &c->next;
        }
        G = M;
    }
    clear_visited(minfo);
    return true;
}

// A new block at the end of the table (the terminal block moves up), shaped after `tmpl`.
BBattrT *new_merge_block(MinfoT *minfo, const BBattrT *tmpl, int32_t n_fwd, int32_t n_code)
{
    int idx = 0;
    BBattrT *room = create_new_bb(minfo, const_cast<BBattrT *>(tmpl), &idx, 1);
    if (room == nullptr)
        return nullptr;
    BBattrT *bb = allocate_a_bbattr(minfo, idx, tmpl->mb, 0, n_fwd, n_code);
    bb->attr = tmpl->attr & ~(BBATTR_LOOP_ENTRY_POINT | BBATTR_LOOP_EXIT_POINT | BBATTR_LOOP_REGION_TOP |
                              BBATTR_LOOP_REGION_BOTTOM | BBATTR_LOOP_INNER_ENTRY_POINT |
                              BBATTR_LOOP_INNER_EXIT_POINT | BBATTR_LOOP_INNERMOST_ENTRY_POINT |
                              BBATTR_LOOP_INNERMOST_EXIT_POINT | BBATTR_HANDLER_ENTRY_POINT | BBATTR_TRY_START |
                              BBATTR_SET_TRY_REGION_NO | BBATTR_JSR_ENTRY_POINT | BBATTR_HAS_INVOCATIONS |
                              BBATTR_PRIOR_JUMP_PATH | BBATTR_SWITCH_TARGET | BBATTR_ALIGN_BLOCK |
                              BBATTR_ENTRY_CHECKED | BBATTR_PHASE_MARK);
    bb->nest_level = tmpl->nest_level;
    bb->loop_id = tmpl->loop_id;
    bb->try_region_no = tmpl->try_region_no;
    bb->rsfs_idx = tmpl->rsfs_idx;
    bb->n_bwd_entry = 1;
    minfo->bb_table[idx] = bb;
    return bb;
}

// The first n codes of src copied whole into dst's slots; with `own_lists` a copy that takes an
// operand list gets its own list.
void copy_code_for_new_bb(MinfoT *minfo, uint32_t n, const BBattrT *src, BBattrT *dst, bool own_lists)
{
    for (uint32_t k = 0; k < n; k++) {
        CattrT ca = alloc_a_cattr_single(minfo);
        memcpy(ca, src->ca_table[k], sizeof *ca);
        if (own_lists && is_invoke(Get_OPC(ca))) {
            // One more call site in the method.
            minfo->n_invoke++;
            if (Get_INVOKE_OP(ca) == INVOKE_OP_INTERFACE || Get_INVOKE_OP(ca) == INVOKE_OP_INTERFACE_QUICK)
                minfo->n_invokeinterf++;
        }
        if (own_lists && Get_UD_MULTIPLEOPRND(ca)) {
            oprnd_list **link = &QUAD(ca).source.op_list;
            for (const oprnd_list *o = oplist_cattr(src->ca_table[k]); o != nullptr; o = o->next) {
                auto *c = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(oprnd_list)));
                memset(c, 0, sizeof *c);
                c->source.unit = o->source.unit;
                c->source.color = o->source.color;
                *link = c;
                link = &c->next;
            }
            *link = nullptr;
        }
        dst->ca_table[k] = ca;
    }
    dst->n_code = n;
    minfo->n_code += (int32_t)n;
}

// Points the edge of `from` that leads to old_b at new_b, a goto at its end too.
void retarget(BBattrT *from, int32_t old_b, int32_t new_b)
{
    for (int32_t i = 0; i < from->n_fwd_entry; i++)
        if (from->fwd_entry[i] == old_b)
            from->fwd_entry[i] = new_b;
    if (from->n_code > 0) {
        CattrT last = from->ca_table[from->n_code - 1];
        if (Get_OPC(last) == OPC_GOTO && (int32_t)last->e.ext_attr == old_b)
            last->e.ext_attr = (uintptr_t)new_b;
    }
}

CattrT goto_code(MinfoT *minfo, int32_t target)
{
    CattrT jump = alloc_a_cattr_single(minfo);
    memset(jump, 0, sizeof *jump);
    jump->attr = OPC_GOTO;
    jump->e.ext_attr = (uintptr_t)target;
    QUAD(jump).tag_opc = TAG_OPC_EXCEPTION_FREE | UD_NOOPRND;
    return jump;
}

// Turns a code into a removed no-operation: no operands, nothing left to read.
void make_removed_nop(CattrT ca)
{
    uint16_t bc_pos = ca->bc_pos;
    memset(ca, 0, sizeof *ca);
    ca->attr = OPC_OTHER | ((uint32_t)OTHERS_OP_NOP << 16);
    QUAD(ca).tag_opc = TAG_OPC_REMOVED | TAG_OPC_EXCEPTION_FREE;
    ca->bc_pos = bc_pos;
}

// Merges each chain link {P, H, PF, PS}: the codes of H ahead of its patch go onto both paths,
// the slow path runs into H's patch target, and H's patch gets a patch-target block of its own.
bool rearrange_code_for_cha_optimization(MinfoT *minfo, const CandCha *list)
{
    for (const CandCha *c = list; c != nullptr; c = c->next) {
        BBattrT *H = c->cand_cha, *PF = c->prev_cand_cha_fast, *PS = c->prev_cand_cha_slow;
        CattrT hp = last_patch(H);
        assert(hp != nullptr);
        int32_t t2 = target_succ(H, hp);
        uint32_t k = H->n_code - 1;
        if (k == 0) {
            retarget(PS, H->bb_id, t2);
        } else {
            BBattrT *F = new_merge_block(minfo, H, 1, (int32_t)k);
            BBattrT *S = new_merge_block(minfo, H, 1, (int32_t)k);
            if (F == nullptr || S == nullptr)
                return false;
            copy_code_for_new_bb(minfo, k, H, F, false);
            mark_invocations(F, H);
            F->ext_attr = H->ext_attr & ~(BBEXT_JOIN_AFTER_GUARD | BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH |
                                          BBEXT_GUARD_TO_PATCH);
            F->fwd_entry[0] = H->bb_id;
            retarget(PF, H->bb_id, F->bb_id);
            if (!gen_cins_info(minfo, PF->bb_id, F->bb_id, F->bb_id, FALSE))
                return false;
            copy_code_for_new_bb(minfo, k, H, S, true);
            mark_invocations(S, H);
            S->ext_attr = BBEXT_RARE_PATH;
            S->fwd_entry[0] = t2;
            retarget(PS, H->bb_id, S->bb_id);
            if (!gen_cins_info(minfo, PS->bb_id, S->bb_id, S->bb_id, FALSE))
                return false;
            for (uint32_t i = 0; i < k; i++)
                make_removed_nop(H->ca_table[i]);
            enter_loop_tables(minfo, F, H);
            enter_loop_tables(minfo, S, H);
        }
        H->n_bwd_entry--;
        minfo->bb_table[t2]->n_bwd_entry++;
        // The patch's private target.
        BBattrT *G2 = new_merge_block(minfo, minfo->bb_table[t2], 1, 1);
        if (G2 == nullptr)
            return false;
        G2->ca_table[0] = goto_code(minfo, t2);
        minfo->n_code += 1;
        G2->ext_attr = BBEXT_RARE_PATH;
        G2->fwd_entry[0] = t2;
        H->fwd_entry[1 - assumption_index(hp)] = G2->bb_id;
        hp->u.h.idx2 = (uint16_t)G2->bb_id;
        enter_loop_tables(minfo, G2, minfo->bb_table[t2]);
        if (!gen_cins_info(minfo, t2, G2->bb_id, G2->bb_id, TRUE))
            return false;
    }
    return true;
}

// The slow path of guard P ends at a join that ends in an `if` whose successors are guards: the
// join code is copied onto the slow path (block NM), whose branch then leads straight into the
// slow path of each such guard (through a copy of the guard block's own codes ahead of its
// patch), so the slow path passes no guard. Each merged guard gets a patch-target block of its
// own. Answers whether anything changed; -1 on failure.
int rearrange_code_for_merge_if(MinfoT *minfo, BBattrT *P, BBattrT *M)
{
    constexpr uint32_t MAX_COPIED_CODES = 20;
    if (M->n_code == 0 || !is_if_code(Get_OPC(M->ca_table[M->n_code - 1])) || M->n_fwd_entry != 2)
        return 0;
    // The copies lie where M does: in its loop level and try region.
    if (M->n_bwd_entry >= 3 || !same_region(M, M) || !same_region(P, M) ||
        (M->attr & (BBATTR_LOOP_ENTRY_POINT | BBATTR_LOOP_INNER_ENTRY_POINT | BBATTR_LOOP_INNERMOST_ENTRY_POINT)) ||
        (M->ext_attr & BBEXT_TRANSFER_GLUE_LAST))
        return 0;
    if (M->bb_id > 1 && (minfo->bb_table[M->bb_id - 1]->attr & BBATTR_LOOP_ENTRY_POINT))
        return 0;
    if (!join_codes_copyable(M, M->n_code))
        return 0;
    CattrT branch = M->ca_table[M->n_code - 1];
    // Which successors qualify.
    bool merged[2] = {false, false};
    CattrT patch[2] = {nullptr, nullptr};
    int32_t target[2] = {-1, -1};
    for (int i = 0; i < 2; i++) {
        BBattrT *C = minfo->bb_table[M->fwd_entry[i]];
        if (C == M || C == P || !mergeable_patch(C, &patch[i]) || C->n_fwd_entry != 2)
            continue;
        target[i] = target_succ(C, patch[i]);
        const BBattrT *T = minfo->bb_table[target[i]];
        if (Is_intry_bbattr(C) != Is_intry_bbattr(M) || C->n_bwd_entry > 1 ||
            M->n_code + (C->n_code - 1) > MAX_COPIED_CODES || !same_region(C, M) || !same_region(T, M) ||
            !(T->ext_attr & BBEXT_RARE_PATH) || closes_a_loop(minfo, M, target[i]) ||
            T->bb_id != Get_CHAPATCH_PATCH_TARGET(patch[i]) || !join_codes_copyable(C, C->n_code - 1))
            continue;
        merged[i] = true;
    }
    if (merged[0] && merged[1] && M->fwd_entry[0] == M->fwd_entry[1])
        merged[1] = false;
    if (!merged[0] && !merged[1])
        return 0;
    // P's slow path, searched again for the join.
    clear_visited(minfo);
    CattrT pp = last_patch(P);
    BBattrT *J = nullptr, *PS = nullptr;
    bool found = dfs_search_cha_merge_along_slow_path(minfo, target_succ(P, pp), &J, &PS);
    clear_visited(minfo);
    if (!found || J != M || PS->n_fwd_entry != 1 || PS->fwd_entry[0] != M->bb_id || !(PS->ext_attr & BBEXT_RARE_PATH) ||
        !same_region(PS, M))
        return 0;
    for (int i = 0; i < 2; i++)
        if (!merged[i] && closes_a_loop(minfo, M, M->fwd_entry[i]))
            return 0;

    BBattrT *NM = new_merge_block(minfo, M, 2, (int32_t)M->n_code);
    if (NM == nullptr)
        return -1;
    copy_code_for_new_bb(minfo, M->n_code, M, NM, true);
    NM->ext_attr = BBEXT_RARE_PATH | BBEXT_JOIN_AFTER_GUARD;
    mark_invocations(NM, M);
    retarget(PS, M->bb_id, NM->bb_id);
    M->n_bwd_entry--;
    CattrT nbranch = NM->ca_table[NM->n_code - 1];
    int32_t first = NM->bb_id, last = NM->bb_id;
    for (int i = 0; i < 2; i++) {
        int32_t to = M->fwd_entry[i];
        if (merged[i]) {
            BBattrT *C = minfo->bb_table[to];
            to = target[i];
            if (C->n_code > 1) {
                BBattrT *NC = new_merge_block(minfo, C, 1, (int32_t)C->n_code - 1);
                if (NC == nullptr)
                    return -1;
                copy_code_for_new_bb(minfo, C->n_code - 1, C, NC, true);
                NC->ext_attr = BBEXT_RARE_PATH;
                mark_invocations(NC, C);
                NC->fwd_entry[0] = target[i];
                enter_loop_tables(minfo, NC, C);
                last = NC->bb_id;
                to = NC->bb_id;
            }
            minfo->bb_table[target[i]]->n_bwd_entry++;
        } else {
            minfo->bb_table[to]->n_bwd_entry++;
        }
        NM->fwd_entry[i] = to;
        if (i == 1 && (int32_t)branch->e.ext_attr == M->fwd_entry[1])
            nbranch->e.ext_attr = (uintptr_t)to;
    }
    enter_loop_tables(minfo, NM, M);
    if (!gen_cins_info(minfo, PS->bb_id, first, last, FALSE))
        return -1;
    // Each merged guard's patch target: a block of its own.
    for (int i = 0; i < 2; i++) {
        if (!merged[i])
            continue;
        BBattrT *C = minfo->bb_table[M->fwd_entry[i]];
        BBattrT *G2 = new_merge_block(minfo, minfo->bb_table[target[i]], 1, 1);
        if (G2 == nullptr)
            return -1;
        G2->ca_table[0] = goto_code(minfo, target[i]);
        minfo->n_code += 1;
        G2->ext_attr = BBEXT_RARE_PATH;
        G2->attr &= ~BBATTR_HAS_INVOCATIONS;
        G2->fwd_entry[0] = target[i];
        C->fwd_entry[1 - assumption_index(patch[i])] = G2->bb_id;
        patch[i]->u.h.idx2 = (uint16_t)G2->bb_id;
        enter_loop_tables(minfo, G2, minfo->bb_table[target[i]]);
        if (!gen_cins_info(minfo, target[i], G2->bb_id, G2->bb_id, TRUE))
            return -1;
    }
    return 1;
}

// Merges every chain of guards; answers whether the blocks changed, -1 on failure.
int merge_guard_chains(MinfoT *minfo)
{
    MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
    if (pool == nullptr)
        return -1;
    EffectiveInstr e = set_effective_instr();
    int32_t n = minfo->n_dfs_list;
    std::vector<int32_t> order(minfo->dfs_list, minfo->dfs_list + n);
    int changed = 0;
    int32_t last_target = -1;
    for (int32_t i = 0; i < n; i++) {
        BBattrT *D = minfo->bb_table[order[i]];
        CattrT p = nullptr;
        if (D->n_code == 0 || !reachable(D) || D->n_fwd_entry != 2 || !mergeable_patch(D, &p))
            continue;
        int32_t t = Get_CHAPATCH_PATCH_TARGET(p);
        if ((D->ext_attr & BBEXT_JOIN_AFTER_GUARD) || t == last_target) {
            last_target = t;
            continue;
        }
        last_target = t;
        ChainSearch cs;
        if (!search_cand_cha_for_optimization(minfo, e, pool, D, &cs)) {
            // A slow path that never joins the fast path again: nothing to merge here.
            continue;
        }
        if (cs.list != nullptr) {
            if (!rearrange_code_for_cha_optimization(minfo, cs.list)) {
                jit_wmem_free(pool);
                return -1;
            }
            changed = 1;
        }
        if (cs.merge_at_if) {
            int r = rearrange_code_for_merge_if(minfo, cs.P, cs.M);
            if (r < 0) {
                jit_wmem_free(pool);
                return -1;
            }
            changed |= r;
        }
    }
    jit_wmem_free(pool);
    return changed;
}

} // namespace

bool_t propagate_non_rare_path_with_dfs_search(MinfoT *minfo)
{
    if (copt("NSEPARATE_RARE_PATH"))
        return FALSE;
    MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
    if (pool == nullptr)
        return TRUE;
    BBattrT *entry = minfo->bb_table[0];
    assert(entry->n_fwd_entry >= 1);
    int32_t n_entries = entry->n_fwd_entry;
    auto *saved = static_cast<bool *>(jit_wmem_alloc(FALSE, pool, (size_t)n_entries * sizeof(bool)));
    auto *stack = static_cast<dfs_search_stack_t *>(
        jit_wmem_alloc(FALSE, pool, (size_t)minfo->n_bb * sizeof(dfs_search_stack_t)));
    size_t words = ((size_t)minfo->n_bb + 31) / 32;
    auto *set = static_cast<uint32_t *>(jit_wmem_alloc(FALSE, pool, words * sizeof(uint32_t)));
    if (saved == nullptr || stack == nullptr || set == nullptr) {
        jit_wmem_free(pool);
        return TRUE;
    }
    auto entry_block = [&](int32_t i) { return entry->fwd_entry[i] < 0 ? -entry->fwd_entry[i] : entry->fwd_entry[i]; };
    for (int32_t i = 0; i < n_entries; i++)
        saved[i] = (minfo->bb_table[entry_block(i)]->ext_attr & BBEXT_RARE_PATH) != 0;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++)
        minfo->bb_table[b]->ext_attr |= BBEXT_RARE_PATH;
    for (int32_t i = 0; i < n_entries; i++) {
        BBattrT *e = minfo->bb_table[entry_block(i)];
        e->ext_attr = saved[i] ? (e->ext_attr | BBEXT_RARE_PATH) : (e->ext_attr & ~BBEXT_RARE_PATH);
    }
    for (int32_t i = 0; i < n_entries; i++) {
        memset(set, 0, words * sizeof(uint32_t));
        search_from(minfo, entry_block(i), set, stack);
    }
    jit_wmem_free(pool);
    return FALSE;
}

bool_t cha_opt(MinfoT *minfo)
{
    if (method_option(minfo, CROPT_NCHAOPT) || copt("NCHAOPT"))
        return FALSE;
    remove_nop(minfo);
    bool regen = remove_redundant_cha_patch_for_invoke_interface(minfo);
    if (regen && !regenerate_dfs_list(minfo))
        return TRUE;
    int merged = merge_guard_chains(minfo);
    if (merged < 0)
        return TRUE;
    if (merged > 0) {
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        regen = true;
    }
    if (regen) {
        if (!bb_renumbering(minfo, FALSE))
            return TRUE;
        remove_nop(minfo);
        if (!regenerate_dfs_list(minfo))
            return TRUE;
#if defined(VEXA_DEBUG)
        // Blocks made inside loops are in the loop tables.
        if (merged > 0 && minfo->n_loops > 0)
            jit_verify_loop_table(minfo, FALSE);
#endif
    }
    set_prioritized_flag(minfo);
    return FALSE;
}
