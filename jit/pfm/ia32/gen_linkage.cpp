// Jumps between blocks, linkage code and back-patching.
//
// Locals stay cached in registers across blocks: each block expects the register state of the
// first edge that reached it, and every other edge is reconciled to it. An unconditional jump
// reconciles in place; a conditional branch goes through a linkage stub (the moves and a jump
// to the target) placed between blocks, at the target's head, or, for a loop's back edge,
// inline behind a short branch over the moves. A stub without moves is dropped and the branch
// goes straight to its target.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "gen_cs_int.h"
#include "gen_driver_local.h"
#include "gen_frame.h"
#include "gen_native_code.h"
#include "inst_sched.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_quad.h"
#include "jit_resolve.h"

using namespace gen_driver_local;

namespace {

CODEPTR placeholder() { return reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)); }

// The next branch-patch record. The driver sizes the table from the method's blocks and switches;
// a method that asks for more fails its compilation rather than writing past it.
BpatchT *next_record(INSTATTR *ia)
{
    if (ia->md->bp_end != nullptr && ia->bpNext >= ia->md->bp_end) {
        gen_give_up(ia, "more branches than the code generator's table of branch patches holds");
        static BpatchT spare;   // only a test's give-up hook comes back here
        spare = BpatchT{};
        return &spare;
    }
    return ia->bpNext++;
}

// Emits a jump whose displacement is patched later, into record bp.
void emit_patched_jump(INSTATTR *ia, BpatchT *bp, int cond)
{
    if (ia->pass == 1) {
        gen_jmp(ia, cond, placeholder());
        bp->relative_base = reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(ia->native_code_size));
    } else {
        if (bp->short_jmp)
            gen_jmp_short(ia, cond, placeholder());
        else
            gen_jmp(ia, cond, placeholder());
        bp->cp = bp->relative_base = ia->ccp;
    }
}

bool in_valid_innermost_loop(const BBattrT *bb)
{
    return in_valid_loop(bb) && (bb->attr & BBATTR_WITHIN_INNERMOST_LOOP) != 0;
}

// Cached locals that a path ending in a return does not read are forgotten, not written back.
void invalidate_for_return_path(INSTATTR *ia, int m)
{
    _invalidate_int_cache_regs(ia, used_int_cache_regs(ia, m));
    _invalidate_fp_cache_regs(ia, used_fp_cache_regs(ia, m));
}

// Unconditional jump to a block (nothing when it falls through).
void jump_uncond(INSTATTR *ia, int target, int curr_bb, int next_bb, int end_of_bb)
{
    reconcile_for_jump(ia, target, curr_bb, end_of_bb);
    if (target == next_bb && end_of_bb)
        return;
    jump_to_block(ia, target);
}

// A conditional back edge to the aligned head of its own loop: a short branch with the negated
// condition over the moves that give the head its state, then the jump to the head.
bool inline_back_edge(INSTATTR *ia, int cond, int target, int curr_bb)
{
    BBattrT *cb = BB(ia, curr_bb), *tb = BB(ia, target);
    if ((ia->status & ONE_PASS_CODEGEN) || !(tb->attr & BBATTR_ALIGN_BLOCK) || !in_valid_loop(cb) ||
        !in_valid_loop(tb) || cb->loop_id != tb->loop_id || tb->nest_level < cb->nest_level)
        return false;
    int opc = Get_OPC(cb->ca_table[ia->codeattr_idx + ia->n_codeattr - 1]);
    if (opc == OPC_FCMP_BRANCH || opc == OPC_DCMP_BRANCH || opc == OPC_LCMP_BRANCH)
        return false;
    assert(((curr_bb == target) || (tb->attr & BBATTR_EMITTED)) &&
           "(curr_bb == target_bb) || is_BB_VISIT(BB_tbl[target_bb]->attr)");
    assert(ia->BB_link[curr_bb].reg_info == nullptr && "reg_info == 0");
    assert(tb->reg_info != nullptr && "REG_INFO(target_bb)");
    BpatchT *bp = next_record(ia);
    REGINFO *saved = save_register_info(ia);
    if (ia->pass == 1) {
        gen_jmp(ia, cond, placeholder());
        uintptr_t before = code_pos(ia);
        BB_change_register_info(ia, curr_bb, target, 0);
        bp->linkage_code = code_pos(ia) != before ? 1 : 0;
        if (bp->linkage_code)
            gen_jmp_short(ia, cond, placeholder());
        bp->relative_base = reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(ia->native_code_size));
    } else {
        CODEPTR skip = nullptr;
        if (bp->linkage_code) {
            gen_jmp_short(ia, reverse_jump_cond(cond), placeholder());
            skip = ia->ccp;
            BB_change_register_info(ia, curr_bb, target, 0);
            cond = JMP_UNCOND;
        }
        if (bp->short_jmp)
            gen_jmp_short(ia, cond, placeholder());
        else
            gen_jmp(ia, cond, placeholder());
        if (skip != nullptr) {
            assert(skip[-1] == static_cast<unsigned char>(JIT_PLACEHOLDER) && "the skip's placeholder");
            skip[-1] = static_cast<unsigned char>(ia->ccp - skip);
        }
        bp->cp = bp->relative_base = ia->ccp;
    }
    bp->destbb = target;
    restore_register_info(ia, saved);
    free_register_info(ia, saved);
    return true;
}

void jump_cond_edge(INSTATTR *ia, int cond, int target, int curr_bb);

}  // namespace

namespace gen_driver_local {

namespace {

// Depth-first walk from `root` over the successors: every block an edge reaches while it is on
// the walk's stack (a retreating edge, a block's edge to itself included) is a loop head. Every
// cycle of the graph holds such an edge, whatever the loop table says of irreducible regions.
void mark_retreating_targets(const MinfoT *m, int root, std::vector<char> &state, std::vector<char> &head)
{
    enum : char { UNSEEN = 0, ON_STACK = 1, DONE = 2 };
    std::vector<std::pair<int, int>> stack;   // block, next successor to follow
    state[static_cast<size_t>(root)] = ON_STACK;
    stack.emplace_back(root, 0);
    int n = m->n_bb;
    while (!stack.empty()) {
        auto &top = stack.back();
        const BBattrT *bb = m->bb_table[top.first];
        if (top.second >= bb->n_fwd_entry) {
            state[static_cast<size_t>(top.first)] = DONE;
            stack.pop_back();
            continue;
        }
        int s = bb->fwd_entry[top.second++];
        if (s < 0 || s >= n)
            continue;
        if (state[static_cast<size_t>(s)] == ON_STACK) {
            head[static_cast<size_t>(s)] = 1;
        } else if (state[static_cast<size_t>(s)] == UNSEEN) {
            state[static_cast<size_t>(s)] = ON_STACK;
            stack.emplace_back(s, 0);
        }
    }
}

}  // namespace

SwitchHeads find_switch_heads(INSTATTR *ia)
{
    SwitchHeads h;
    if (lumora_threadSwitchRequest == nullptr)
        return h;
    const MinfoT *m = ia->minfo;
    int n = m->n_bb;
    h.at.assign(static_cast<size_t>(n), 0);
    std::vector<char> state(static_cast<size_t>(n), 0);
    // From the method's first block (the pseudo entry block may also list the handlers).
    const BBattrT *entry = m->bb_table[0];
    int first = entry->n_fwd_entry > 0 ? entry->fwd_entry[0] : 1;
    if (first > 0 && first < n)
        mark_retreating_targets(m, first, state, h.at);
    std::vector<char> from_entry(state);
    // Blocks entered only through exceptions (handlers and what they reach): their own loops,
    // and each edge of theirs back into the method's normal flow, which closes a cycle through
    // a throw.
    for (int b = 1; b < n; b++) {
        if (state[static_cast<size_t>(b)] == 0)
            mark_retreating_targets(m, b, state, h.at);
    }
    for (int p = 1; p < n; p++) {
        if (from_entry[static_cast<size_t>(p)])
            continue;
        const BBattrT *bb = m->bb_table[p];
        for (int k = 0; k < bb->n_fwd_entry; k++) {
            int s = bb->fwd_entry[k];
            if (s > 0 && s < n && from_entry[static_cast<size_t>(s)])
                h.at[static_cast<size_t>(s)] = 1;
        }
    }
    return h;
}

void gen_thread_switch_at_head(INSTATTR *ia, const SwitchHeads &heads, int b)
{
    if (heads.at.empty() || !heads.at[static_cast<size_t>(b)])
        return;
    // cmp dword [request], 0; je over the call; call the helper.
    close_window(ia);
    uint32_t request = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lumora_threadSwitchRequest));
    _gen_ARITHMETIC_xmm_i4(ia, gen_cmp, 0, 0, 0, static_cast<int32_t>(request), 0, SZ_DWORD);
    _gen_jmpcc(ia, JMP_EQ, ia->ccp + 2 + 5, JMP_SHORT);
    _gen_call(ia, RT_HELPER_THREAD_SWITCH);
    check_onepass_room(ia);
}

// The registers brought into the state the target of an unconditional jump expects.
void reconcile_for_jump(INSTATTR *ia, int target, int curr_bb, int end_of_bb)
{
    int m = invalidate_target_bb(ia, target);
    if (m >= 0)
        invalidate_for_return_path(ia, m);
    if (curr_bb < ia->minfo->n_bb) {
        if (!in_valid_innermost_loop(BB(ia, curr_bb)) && in_valid_innermost_loop(BB(ia, target)))
            flush_cache_innermost_loop(ia, curr_bb, target);
        BB_reg_finalize(ia, curr_bb, target, end_of_bb);
    }
    BBattrT *t = BB(ia, target);
    t->sp_offset_initialized = 1;
    t->initial_sp_offset = ia->md->current_sp_offset;
}

// The jump itself, from a state the target expects.
void jump_to_block(INSTATTR *ia, int target)
{
    if (BB(ia, target)->attr & BBATTR_EMITTED) {
        gen_jmp(ia, JMP_UNCOND, ia->bb2code[target]);
        return;
    }
    BpatchT *bp = next_record(ia);
    bp->destbb = target;
    emit_patched_jump(ia, bp, JMP_UNCOND);
}

// Conditional jump (the flags are set): through the source block's linkage stub, whose moves
// bring the registers into the state the target expects.
void jump_cond(INSTATTR *ia, int cond, int target, int curr_bb)
{
    BBattrT *t = BB(ia, target);
    assert((!t->sp_offset_initialized || t->initial_sp_offset == ia->md->current_sp_offset) &&
           "sp offset at the branch");
    if (!(ia->minfo->method_attrib & MATTR_NO_LIVEVAR))
        _exit_invalidate_dead_cache_regs(ia, 0);
    // A branch to a return path: the state at the branch is kept for the other successor.
    REGINFO *before_return_path = nullptr;
    int m = invalidate_target_bb(ia, target);
    if (m < 0) {
        _load_lazy_registers(ia, 0, 0);
    } else {
        before_return_path = save_register_info(ia);
        invalidate_for_return_path(ia, m);
    }
    BB_set_register_info(ia, curr_bb, target, 0);
    t->sp_offset_initialized = 1;
    t->initial_sp_offset = ia->md->current_sp_offset;
    jump_cond_edge(ia, cond, target, curr_bb);
    if (before_return_path != nullptr) {
        restore_register_info(ia, before_return_path);
        free_register_info(ia, before_return_path);
    }
}

}  // namespace gen_driver_local

namespace {

// The conditional branch itself: inline back edge or through the linkage stub.
void jump_cond_edge(INSTATTR *ia, int cond, int target, int curr_bb)
{
    if (inline_back_edge(ia, cond, target, curr_bb))
        return;
    bblink &l = ia->BB_link[curr_bb];
    assert(l.reg_info == nullptr && "inst_attr->BB_link[curr_bb].reg_info == 0");
    l.reg_info = save_register_info(ia);
    l.target_bb = target;
    l.bpNext = ia->bpNext;
    l.bpNext1 = nullptr;
    ia->BB_link[target].src_bb = curr_bb;
    assert((!l.sp_offset_initialized || l.initial_sp_offset == ia->md->current_sp_offset) &&
           "the link's sp offset");
    l.sp_offset_initialized = 1;
    l.initial_sp_offset = ia->md->current_sp_offset;
    BpatchT *bp = next_record(ia);
    bp->destbb = ia->minfo->n_bb + curr_bb;
    emit_patched_jump(ia, bp, cond);
}

}  // namespace

void gen_driver_local::gen_single_bb_linkage(INSTATTR *ia, int src_bb, int dest_bb, int delete_linkage)
{
    if (src_bb == 0)
        return;
    bblink &l = ia->BB_link[src_bb];
    if (l.sp_offset_initialized)
        set_sp_offset(ia, l.initial_sp_offset);
    if (l.reg_info != nullptr && l.target_bb == dest_bb) {
        if (ia->pass == 1)
            BB(ia, src_bb)->n_linkage_native_code = ia->native_code_size;
        ia->bb2code[ia->minfo->n_bb + src_bb] = ia->ccp;
        restore_register_info(ia, l.reg_info);
        free_register_info(ia, l.reg_info);
        l.reg_info = nullptr;
        BB_change_register_info(ia, src_bb, dest_bb, 1);
        if (delete_linkage) {
            if (l.bpNext != nullptr)
                l.bpNext->destbb = dest_bb;
            if (l.bpNext1 != nullptr)
                l.bpNext1->destbb = dest_bb;
        }
    }
    if (l.sp_offset_initialized) {
        BB(ia, dest_bb)->sp_offset_initialized = 1;
        BB(ia, dest_bb)->initial_sp_offset = ia->md->current_sp_offset;
    }
}

// ---------------------------------------------------------------------------------------
// Conditions

int reverse_jump_cond(int cond) { return reverse_jump_cond_common(cond); }

int reverse_jump_cond_for_operand(int cond)
{
    switch (cond) {
    case JMP_EQ:
    case JMP_NE: return cond;
    case JMP_LT: return JMP_GT;
    case JMP_GT: return JMP_LT;
    case JMP_LE: return JMP_GE;
    case JMP_GE: return JMP_LE;
    case JMP_AB: return JMP_BL;
    case JMP_BL: return JMP_AB;
    case JMP_AE: return JMP_BE;   // the swapped operands need the mirrored condition
    case JMP_BE: return JMP_AE;
    case JMP_O: return JMP_NO;
    case JMP_NO: return JMP_O;
    }
    assert(0 && "0");
    return cond;
}

int reverse_jump(INSTATTR *ia, int cond, int curr_bb, int next_bb)
{
    BBattrT *bb = BB(ia, curr_bb);
    CattrT q = bb->ca_table[ia->codeattr_idx_jmp];
    // The quadruple keeps its own condition (on its operands as it names them; an operation and
    // branch: on the result's relation to 0), from which each pass derives the flag condition
    // `cond` alike: the turned branch keeps the inverse of its own condition, whose flag
    // condition in the write pass is the inverse of `cond`.
    uint16_t &own = Get_OPC(q) == OPC_IOP2_BRANCH ? q->u.h.idx2 : q->u.h.idx1;
    int32_t inverse, own_inverse;
    if ((q->attr & CATTR_BRANCH_INVERTED) || !jump_cond_inverse(cond, &inverse) || !jump_cond_inverse(own, &own_inverse))
        return cond;   // no inverse: the branch stays as it is
    assert(bb->fwd_entry[1] == next_bb && "BB_tbl[curr_bb]->fwd_entry[1] == next_bb");
    bb->fwd_entry[1] = bb->fwd_entry[0];
    bb->fwd_entry[0] = next_bb;
    if (bb->attr & BBATTR_PRIOR_JUMP_PATH) {
        bb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
        bb->ext_attr |= BBEXT_PRIOR_FALL_PATH;
    } else if (bb->ext_attr & BBEXT_PRIOR_FALL_PATH) {
        bb->ext_attr &= ~BBEXT_PRIOR_FALL_PATH;
        bb->attr |= BBATTR_PRIOR_JUMP_PATH;
    }
    own = static_cast<uint16_t>(own_inverse);
    q->e.ext_attr = static_cast<uintptr_t>(bb->fwd_entry[1]);
    q->attr |= CATTR_BRANCH_INVERTED;
    return inverse;
}

// ---------------------------------------------------------------------------------------
// Jumps of the dispatch and the switches, linkage and back-patching

void gen_jmp_and_patch(INSTATTR *ia, int cond, int target_bb, int curr_bb, int next_bb, int end_of_bb)
{
    if (cond == JMP_UNCOND)
        jump_uncond(ia, target_bb, curr_bb, next_bb, end_of_bb);
    else
        jump_cond(ia, cond, target_bb, curr_bb);
}

void gen_jmp_to_block_linkage(INSTATTR *ia, int cond, int curr_bb)
{
    bblink &l = ia->BB_link[curr_bb];
    assert(l.reg_info != nullptr && l.bpNext1 == nullptr && "the block's branch went through its linkage");
    BpatchT *bp = next_record(ia);
    bp->destbb = ia->minfo->n_bb + curr_bb;
    emit_patched_jump(ia, bp, cond);
    l.bpNext1 = bp;
}

bool gen_switch_target_entry(INSTATTR *ia, int target_bb, int curr_bb)
{
    uintptr_t before = code_pos(ia);
    reconcile_for_jump(ia, target_bb, curr_bb, 1);
    if (code_pos(ia) == before)
        return false;
    jump_to_block(ia, target_bb);
    return true;
}

void gen_switch_and_patch(INSTATTR *ia, uintptr_t end, int target_bb, bool absolute)
{
    BpatchT *bp = next_record(ia);
    bp->destbb = target_bb;
    bp->short_jmp = 0;
    bp->linkage_code = 0;
    bp->cp = reinterpret_cast<CODEPTR>(end);
    // The displacement of a jump counts from its end; a slot takes the address itself.
    bp->relative_base = absolute ? bp->cp - 4 : bp->cp;
}

void gen_bb_linkage(INSTATTR *ia, int end_of_method)
{
    int n_bb = ia->minfo->n_bb;
    for (int i = 1; i <= n_bb - 2; i++) {
        bblink &l = ia->BB_link[i];
        if (l.reg_info == nullptr)
            continue;
        if (ia->pass == 1)
            BB(ia, i)->n_linkage_native_code = ia->native_code_size;
        int t = l.target_bb;
        BBattrT *tb = BB(ia, t);
        if (tb->attr & BBATTR_SWITCH_TARGET) {
            if (end_of_method) {
                free_register_info(ia, l.reg_info);
                l.reg_info = nullptr;
            }
            continue;
        }
        // A target with this single entry takes the moves at its head.
        if (!end_of_method && tb->n_bwd_entry == 1 && !(tb->attr & BBATTR_EMITTED))
            continue;
        REGINFO *at_branch = l.reg_info;
        l.reg_info = nullptr;
        restore_register_info(ia, at_branch);
        ia->bb2code[n_bb + i] = ia->ccp;
        assert(l.sp_offset_initialized && "the link's sp offset");
        set_sp_offset(ia, l.initial_sp_offset);
        assert(tb->reg_info != nullptr && "REG_INFO(target_bb)");
        uintptr_t before = code_pos(ia);
        BB_change_register_info(ia, i, t, 1);
        if (code_pos(ia) == before) {
            // No move needed: the branch goes straight to its target.
            if (l.bpNext != nullptr) {
                l.bpNext->destbb = t;
                if (l.bpNext1 != nullptr)
                    l.bpNext1->destbb = t;
            } else {
                ia->bb2code[n_bb + i] = nullptr;
            }
            free_register_info(ia, at_branch);
            continue;
        }
        gen_jmp_and_patch(ia, JMP_UNCOND, t, n_bb + i, -1, 1);
        check_onepass_room(ia);
        // Later branches to the same target from the same state share the stub. (Compared
        // with the state the stub starts from: its moves are right only for that state.)
        for (int j = i + 1; j <= n_bb - 2; j++) {
            bblink &lj = ia->BB_link[j];
            if (lj.reg_info == nullptr)
                continue;
            if (lj.target_bb != t || lj.initial_sp_offset != l.initial_sp_offset)
                break;
            REGINFO *now = save_register_info(ia);
            restore_register_info(ia, at_branch);
            int same = is_same_register_info(ia, lj.reg_info);
            restore_register_info(ia, now);
            free_register_info(ia, now);
            if (!same)
                break;
            free_register_info(ia, lj.reg_info);
            lj.reg_info = nullptr;
            ia->bb2code[n_bb + j] = ia->bb2code[n_bb + i];
            if (ia->pass == 1)
                BB(ia, j)->n_linkage_native_code = BB(ia, i)->n_linkage_native_code;
        }
        free_register_info(ia, at_branch);
    }
}

void JITbackPatch0(INSTATTR *ia, BpatchT *bpBase)
{
    for (BpatchT *p = ia->bpNext - 1; p >= bpBase; p--) {
        int n_bb = ia->minfo->n_bb;
        intptr_t target = p->destbb < n_bb ? BB(ia, p->destbb)->n_native_code
                                           : BB(ia, p->destbb - n_bb)->n_linkage_native_code;
        intptr_t distance = target - reinterpret_cast<intptr_t>(p->relative_base);
        p->short_jmp = (distance >= -128 && distance <= 127) ? 1 : 0;
    }
}

void JITbackPatch(BpatchT *bpBase, BpatchT *bpNext, CODEPTR *bb2code)
{
    for (BpatchT *p = bpNext - 1; p >= bpBase; p--) {
        CODEPTR target = bb2code[p->destbb];
        assert(target != nullptr && "the destination block was emitted");
        intptr_t value = p->relative_base == p->cp ? target - p->relative_base : reinterpret_cast<intptr_t>(target);
        if (p->short_jmp) {
            assert(value >= -128 && value <= 127 && "IS_IMM8(tmp)");
            assert(p->cp[-1] == static_cast<unsigned char>(JIT_PLACEHOLDER) && "patch[-1] == (unsigned char)dummy_offs");
            p->cp[-1] = static_cast<unsigned char>(value);
        } else {
            uint32_t old;
            std::memcpy(&old, p->cp - 4, 4);
            assert(old == JIT_PLACEHOLDER && "((long *)patch)[-1] == dummy_offs");
            (void)old;
            int32_t v = static_cast<int32_t>(value);
            std::memcpy(p->cp - 4, &v, 4);
        }
    }
}
