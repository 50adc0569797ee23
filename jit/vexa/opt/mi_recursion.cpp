// Calls of the compiled method to itself: a call whose result is returned at once becomes the
// stores of its arguments into the parameter locals and a jump back to the method's first block;
// any other becomes the entry of a private copy of the whole body, one level deep, whose returns
// continue after the call. The frame supplement records of duplicated code are copied so that the
// run time still sees every Java frame.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_hist.h"
#include "jit_mem.h"
#include "jit_options.h"

namespace {

constexpr uint32_t TRANSFER_EXT_BITS = BBEXT_TRANSFER_ENTRY_POINT | BBEXT_TRANSFER_GLUE_LAST |
                                       BBEXT_TRANSFER_POINT | BBEXT_TRANSFER_BWDJ;
static_assert(TRANSFER_EXT_BITS == 0x300cu);

void set_op(CattrT ca, uint32_t opc, uint32_t sub)
{
    ca->attr = (ca->attr & ~0xF00FFu) | opc | ((sub & 0xFu) << 16);
}

bool_t is_invoke(CattrT ca)
{
    uint32_t opc = Get_OPC(ca);
    return opc >= OPC_IINVOKE && opc <= OPC_ANYINVOKE;
}

// The block that ends with the site's call, or null when the call is not where the site says.
BBattrT *call_block(const MIilistT *mp, MinfoT *minfo)
{
    if (!Is_pos_by_cfg_milist(mp) || mp->_pos._cfg._bb_idx <= 0 || mp->_pos._cfg._bb_idx >= minfo->n_bb)
        return nullptr;
    BBattrT *bb = minfo->bb_table[mp->_pos._cfg._bb_idx];
    if (Is_unreach_bbattr(bb) || bb->n_code == 0 || (uint32_t)mp->_pos._cfg._ca_idx != bb->n_code - 1 ||
        !is_invoke(bb->ca_table[bb->n_code - 1]) || bb->n_fwd_entry != 1)
        return nullptr;
    return bb;
}

bool_t site_qualifies(const MIilistT *mp, int32_t classification, MIainfoT *ai)
{
    if (Has_been_inlined_milist(mp) || Get_classify_milist(mp) != classification || !Is_do_execution_milist(mp) ||
        !Is_enable_inlining_milist(mp))
        return FALSE;
    if (!Is_specialized_milist(mp))
        return TRUE;
    return (ai->_attr & MIAATTR_specialization_prepared) && receiver_is_root_this(mp, ai);
}

// The frame (supplement index) of the call that ends `bb`.
int32_t call_frame(MinfoT *minfo, const BBattrT *bb)
{
    int32_t k = bb->ca_table[bb->n_code - 1]->info_offset;
    return k < minfo->n_sf_supplement_info ? k : 0;
}

int32_t call_position(const BBattrT *bb)
{
    CattrT ca = bb->ca_table[bb->n_code - 1];
    return ca->bc_pos != 0 ? (int32_t)ca->bc_pos - 1 : ca->q.uraquad.u1.s1.data19.pc;
}

// The table of a method that has inlined nothing: the method's own record, with no call position.
bool_t ensure_supplement_table(MinfoT *minfo)
{
    if (minfo->method_attrib & MATTR_SYNCHRONIZED_FRAMES)
        return TRUE;
    size_t bytes = sizeof(int32_t) + sizeof(SFsuppT);
    void *p = nullptr;
    jit_code_mem_alloc(&p, &minfo->m_block_list, bytes);
    if (p == nullptr)
        return FALSE;
    jit_code_mem_partial_free(p, static_cast<char *>(p) + bytes);
    int32_t *call_pc = static_cast<int32_t *>(p);
    SFsuppT *t = reinterpret_cast<SFsuppT *>(call_pc + 1);
    call_pc[0] = -1;
    t[0] = {minfo->mb, nullptr, {0}};
    minfo->sf_supplement_info = t;
    minfo->n_sf_supplement_info = minfo->size_of_sf_supplement_info_table = 1;
    minfo->method_attrib |= MATTR_SYNCHRONIZED_FRAMES;
    return TRUE;
}

bool_t needs_receiver_check(const MIilistT *mp)
{
    const MIpinfoT *pi = mp->_param_info;
    return Get_call_kind_milist(mp) != MICALL_STATIC && pi->_n_param > 0 &&
           !(pi->_parameter_attr[0] & MIPATTR_CALLER_RECEIVER);
}

void give_up(MIilistT *mp)
{
    Set_classify_milist(mp, MI_CLASSIFY_NONE);
    mp->_attr &= ~(MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING);
}

} // namespace

bool_t is_method_return(CattrT ca)
{
    uint32_t opc = Get_OPC(ca);
    return (opc >= OPC_IRETURN && opc <= OPC_ARETURN) ||
           (opc == OPC_OTHER && Get_OTHERS_OP(ca) == OTHERS_OP_RETURN);
}

void note_self_call_transformation(const char *what, MinfoT *minfo, int32_t pc)
{
    if (hist_fp == nullptr)
        return;
    const MethodBlock *mb = minfo->mb;
    bool_t with_sig = querySubOptionMatch("COMPILING", "SIGNATURE");
    fprintf(hist_fp, "%s\t{%s}{%s%s} at pc %d\n", what, mb->member.clazz->name, mb->member.name,
            with_sig ? mb->member.signature : "", pc);
    fflush(hist_fp);
}

int32_t gen_self_call_arguments(MinfoT *minfo, MIilistT *mp, CattrT *slot, int32_t lvar_offset, bool_t aliasing,
                                int16_t sf_index)
{
    int32_t n = gen_bytecode_for_method_arglist_core(minfo, mp, slot, lvar_offset, FALSE, aliasing, nullptr, sf_index);
    if (!needs_receiver_check(mp))
        return n;
    // The arguments are stored from the last; the receiver's store comes last, with the receiver
    // alone on the stack: it is checked there, where no local's earlier check can stand for it.
    int32_t r = mp->_param_info->_n_param - 1;
    assert(r == n - 1);
    CattrT store = slot[r];
    CattrT dup = alloc_a_cattr_single(minfo);
    clear_cattr(dup, mp->_pos._pc);
    set_op(dup, OPC_DUP, 0);
    CattrT check = alloc_a_cattr_single(minfo);
    clear_cattr(check, mp->_pos._pc);
    set_op(check, OPC_POPN, 1);
    check->u.h.idx1 = 1;
    if (sf_index >= 1)
        check->info_offset = (uint16_t)sf_index;
    slot[r] = dup;
    slot[r + 1] = check;
    slot[r + 2] = store;
    return n + 2;
}

// ---------------------------------------------------------------------------------------
// Tail recursion

void do_a_tail_recursion_method_invocation_optimization(MIilistT *mp, MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    // The loop tables are built after the inliner, so no exit count has to follow the edges
    // this rewrite removes and adds.
    assert(minfo->n_loops == 0);
    BBattrT *B = call_block(mp, minfo);
    if (B == nullptr)
        return;
    BBattrT *R = minfo->bb_table[B->fwd_entry[0]];
    if (R->n_code != 1 || !is_method_return(R->ca_table[0]))
        return;
    int32_t e = minfo->bb_table[0]->fwd_entry[0];
    BBattrT *E = minfo->bb_table[e];
    const MIpinfoT *pi = mp->_param_info;
    int32_t pc = mp->_pos._pc;

    BBattrT *A = allocate_a_bbattr(minfo, minfo->n_bb, B->mb, B->attr, 1, pi->_n_param + 3);
    A->fwd_entry[0] = e;
    A->rsfs_idx = B->rsfs_idx;
    A->entry_fp_stack_index = B->entry_fp_stack_index;
    A->max_fp_stack_index = B->max_fp_stack_index;
    E->n_bwd_entry++;
    minfo->bb_table[minfo->n_bb] = A;
    int32_t n = gen_self_call_arguments(minfo, mp, A->ca_table, 0, TRUE, (int16_t)call_frame(minfo, B));
    CattrT jump = alloc_a_cattr_single(minfo);
    clear_cattr(jump, pc);
    // A jump that leaves the stack as the first block starts: empty.
    set_op(jump, OPC_GOTO, RETURN_GOTO);
    jump->e.ext_attr = (uintptr_t)e;
    jump->u.sindex = e;
    A->ca_table[n++] = jump;
    assert((uint32_t)n <= A->ca_table_size);
    A->n_code = (uint32_t)n;
    E->attr |= BBATTR_INLINE_STACK_BASE;
    minfo->n_bb++;

    if (B->n_code > 1) {
        B->n_code--;
    } else {
        CattrT ca = B->ca_table[0];
        clear_cattr(ca, pc);
        set_op(ca, OPC_OTHER, OTHERS_OP_NOP);
    }
    B->fwd_entry[0] = A->bb_id;
    mp->_attr |= MIIATTR_HAS_BEEN_INLINED;

    if (--R->n_bwd_entry == 0) {
        R->attr |= BBATTR_UNREACHABLE_CODE;
        BBattrT *T = ai->_terminal_bb;
        for (int32_t i = 0; i < T->n_bwd_entry; i++) {
            if (T->fwd_entry[i] == R->bb_id) {
                T->fwd_entry[i] = T->fwd_entry[--T->n_bwd_entry];
                break;
            }
        }
        R->n_fwd_entry = 0;
    }
    note_self_call_transformation("Tail-recursion", minfo, pc);
}

void do_tail_recursion_method_invocation_optimization(MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    bool_t sync_instance = (minfo->mb->member.access & (ACC_SYNCHRONIZED | ACC_STATIC)) == ACC_SYNCHRONIZED;
    for (MImplistT *c = ai->_tail_recursion_cache._head; c != nullptr; c = c->_next) {
        MIilistT *mp = c->_mp;
        if (!site_qualifies(mp, MI_CLASSIFY_TAILREC, ai) || (sync_instance && !receiver_is_root_this(mp, ai)))
            continue;
        do_a_tail_recursion_method_invocation_optimization(mp, ai);
    }
    minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + (uint32_t)minfo->mb->args_size, "tail calls made jumps");
}

// ---------------------------------------------------------------------------------------
// Frame supplement records of copied code

bool_t replicate_supplement_info(MinfoT *minfo, int32_t n, int32_t from, int32_t to, BBattrT **call_bbs)
{
    if (!(minfo->method_attrib & MATTR_SYNCHRONIZED_FRAMES) || n == 0)
        return TRUE;
    int32_t old_n = minfo->n_sf_supplement_info;
    assert(0 <= from && from <= to && to <= old_n - 1);
    int32_t size = to - from + 1;
    int64_t total = (int64_t)old_n + (int64_t)n * size;
    if (total > RSFS_INFO_MAX)
        return FALSE;
    int32_t new_n = (int32_t)total;
    size_t bytes = (size_t)new_n * (sizeof(int32_t) + sizeof(SFsuppT));
    void *p = nullptr;
    jit_code_mem_alloc(&p, &minfo->m_block_list, bytes);
    if (p == nullptr)
        return FALSE;
    jit_code_mem_partial_free(p, static_cast<char *>(p) + bytes);
    // In front of the records, last record first, the call position of each in its parent.
    int32_t *pcs = static_cast<int32_t *>(p);
    SFsuppT *t = reinterpret_cast<SFsuppT *>(pcs + new_n);
    const SFsuppT *old = minfo->sf_supplement_info;
    const int32_t *old_pcs = reinterpret_cast<const int32_t *>(old) - old_n;
    auto pc_of = [&](int32_t i) -> int32_t & { return pcs[new_n - 1 - i]; };
    for (int32_t i = 0; i < old_n; i++) {
        t[i] = old[i];
        if (old[i].parent != nullptr)
            t[i].parent = t + (old[i].parent - old);
        pc_of(i) = old_pcs[old_n - 1 - i];
    }
    for (int32_t c = 0; c < n; c++) {
        int32_t dest = old_n + c * size;
        for (int32_t j = 0; j < size; j++) {
            int32_t s = from + j, d = dest + j;
            t[d] = t[s];
            pc_of(d) = pc_of(s);
            if (j == 0) {
                if (call_bbs != nullptr) {
                    int32_t k = call_frame(minfo, call_bbs[c]);
                    assert(k >= 0 && k < old_n);
                    t[d].parent = &t[k];
                    pc_of(d) = call_position(call_bbs[c]);
                }
            } else if (t[s].parent >= &t[from] && t[s].parent <= &t[to]) {
                t[d].parent = t[s].parent + (dest - from);
            }
        }
    }
    minfo->sf_supplement_info = t;
    minfo->n_sf_supplement_info = minfo->size_of_sf_supplement_info_table = new_n;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Unfolding

void do_a_self_recursive_method_unfolding(MIilistT *mp, int32_t last_bb, int32_t site_no, MIainfoT *ai,
                                          int32_t *n_pred_before, int32_t *n_pred_after, int32_t sf_table_size)
{
    MinfoT *minfo = ai->_method_info;
    BBattrT *B = minfo->bb_table[mp->_pos._cfg._bb_idx];
    BBattrT *R = minfo->bb_table[B->fwd_entry[0]];
    BBattrT *T = ai->_terminal_bb;
    assert(B->try_region_no == -1 && B->n_fwd_entry == 1);
    int32_t bb_offset = minfo->n_bb;
    int32_t lvar_offset = minfo->nlocals;
    int32_t jsr_offset = minfo->n_jsr_entry;
    int32_t sync_offset = minfo->n_syncpairs;
    int16_t sf_offset = (int16_t)((site_no + 1) * sf_table_size);
    int32_t before = R->n_bwd_entry;

    // The argument block: the call's arguments into the copy's own parameter locals.
    BBattrT *A = allocate_a_bbattr(minfo, bb_offset, minfo->mb, 0, 1, mp->_param_info->_n_param + 2);
    A->try_region_no = B->try_region_no;
    A->rsfs_idx = B->rsfs_idx;
    A->entry_fp_stack_index = jit_block_index(minfo, B->entry_fp_stack_index + lvar_offset, "a copy's local offset");
    A->max_fp_stack_index = B->max_fp_stack_index;
    A->fwd_entry[0] = bb_offset + 1;
    minfo->bb_table[bb_offset] = A;
    int32_t n = gen_self_call_arguments(minfo, mp, A->ca_table, lvar_offset, FALSE, (int16_t)call_frame(minfo, B));
    assert((uint32_t)n <= A->ca_table_size);
    A->n_code = (uint32_t)n;

    bool_t transfer = (minfo->method_attrib & MATTR_TRANSFER_POINT) != 0;
    if (bb_offset + last_bb >= minfo->bb_table_size)
        jit_table_full(minfo, "blocks");
    for (int32_t k = 1; k <= last_bb; k++) {
        BBattrT *copy = duplicate_a_bbattr_for_inlining(bb_offset + k, minfo->bb_table[k], bb_offset, lvar_offset,
                                                        jsr_offset, sync_offset, sf_offset, B, R, T, T->bb_id, minfo);
        if (transfer)
            copy->ext_attr &= ~TRANSFER_EXT_BITS;
        minfo->bb_table[bb_offset + k] = copy;
    }
    minfo->bb_table[bb_offset + R->bb_id]->n_bwd_entry = before;
    *n_pred_before = before;
    *n_pred_after = R->n_bwd_entry;
    R->n_bwd_entry = before;
    minfo->n_bb = bb_offset + last_bb + 1;
}

void do_self_recursive_method_unfolding(MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    if (minfo->bb_table[0]->fwd_entry[0] != 1)
        return;   // the body must start at block 1 for its copies
    const int32_t last_bb = minfo->n_bb - 1;
    const int32_t n_jmp_table = minfo->n_jmp_table, n_syncpairs = minfo->n_syncpairs,
                  n_syncpairs_exact = minfo->n_syncpairs_exact, n_jsr_entry = minfo->n_jsr_entry,
                  n_invoke = minfo->n_invoke, n_objcache = minfo->n_objcache,
                  n_handlers = minfo->n_exception_handler_entry;

    // The sites that will be copied: each copy adds the argument block and blocks 1 to last_bb,
    // and none starts once the method has passed half of its block budget. A copy's locals and
    // stack go above the method's own, so the counts double and must keep within the room of
    // the blocks' local offsets and stack bases.
    const bool_t room = 2 * (int32_t)minfo->nlocals <= JIT_BLOCK_INDEX_ROOM &&
                        2 * (int32_t)minfo->maxstack <= JIT_BLOCK_INDEX_ROOM;
    int32_t n_sites = 0;
    for (MImplistT *c = ai->_recursive_unfolding_cache._head; c != nullptr; c = c->_next)
        n_sites++;
    MEM_CTR_ID_T pool = minfo->wsid_local != nullptr ? minfo->wsid_local : minfo->wsid;
    MIilistT **sites = static_cast<MIilistT **>(jit_wmem_alloc(TRUE, pool, (size_t)n_sites * sizeof(MIilistT *)));
    BBattrT **call_bbs = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, pool, (size_t)n_sites * sizeof(BBattrT *)));
    int32_t *first = static_cast<int32_t *>(jit_wmem_alloc(TRUE, pool, (size_t)n_sites * sizeof(int32_t)));
    int32_t *pred_before = static_cast<int32_t *>(jit_wmem_alloc(TRUE, pool, (size_t)n_sites * sizeof(int32_t)));
    int32_t *pred_after = static_cast<int32_t *>(jit_wmem_alloc(TRUE, pool, (size_t)n_sites * sizeof(int32_t)));
    int32_t n_copies = 0, n_bb = minfo->n_bb;
    for (MImplistT *c = ai->_recursive_unfolding_cache._head; c != nullptr; c = c->_next) {
        MIilistT *mp = c->_mp;
        if (!site_qualifies(mp, MI_CLASSIFY_UNFOLD, ai))
            continue;
        BBattrT *B = call_block(mp, minfo);
        if (B == nullptr || B->try_region_no != -1 || n_bb > ai->_n_bb_maximum / 2 || !room) {
            give_up(mp);
            continue;
        }
        sites[n_copies] = mp;
        call_bbs[n_copies++] = B;
        n_bb += last_bb + 1;
    }
    if (n_copies == 0)
        return;
    // The copies' frames are recorded before any block is copied: a table that would pass its
    // limit, or code memory that is short, leaves every call as it is.
    int32_t sf_size = 0;
    if (!ensure_supplement_table(minfo) ||
        (sf_size = minfo->n_sf_supplement_info,
         !replicate_supplement_info(minfo, n_copies, 0, sf_size - 1, call_bbs))) {
        for (int32_t i = 0; i < n_copies; i++)
            give_up(sites[i]);
        return;
    }
    for (int32_t i = 0; i < n_copies; i++) {
        MIilistT *mp = sites[i];
        if (Is_specialized_milist(mp)) {
            CattrT call = call_bbs[i]->ca_table[call_bbs[i]->n_code - 1];
            uint32_t op = Get_INVOKE_OP(call);
            assert(op == INVOKE_OP_VIRTUAL || op == INVOKE_OP_VIRTUAL_QUICK || op == INVOKE_OP_VIRTUAL_QUICK_W);
            (void)op;
            set_op(call, Get_OPC(call), INVOKE_OP_NONVIRTUAL_QUICK);
        }
    }
    for (int32_t i = 0; i < n_copies; i++) {
        first[i] = minfo->n_bb;
        do_a_self_recursive_method_unfolding(sites[i], last_bb, i, ai, &pred_before[i], &pred_after[i], sf_size);
        minfo->n_jmp_table += n_jmp_table;
        minfo->n_syncpairs += n_syncpairs;
        minfo->n_syncpairs_exact += n_syncpairs_exact;
        minfo->n_jsr_entry += n_jsr_entry;
        minfo->n_invoke += n_invoke;
        minfo->n_objcache += n_objcache;
        minfo->n_exception_handler_entry += n_handlers;
    }
    minfo->nlocals = jit_local_count(minfo, 2u * minfo->nlocals, "copies of the method's body");
    minfo->maxstack = jit_stack_depth(minfo, 2u * minfo->maxstack, "copies of the method's body");
    for (int32_t i = 0; i < n_copies; i++) {
        BBattrT *B = call_bbs[i];
        CattrT call = B->ca_table[B->n_code - 1];
        int32_t pc = sites[i]->_pos._pc;
        clear_cattr(call, pc);
        set_op(call, OPC_GOTO, 0);
        call->e.ext_attr = (uintptr_t)first[i];
        BBattrT *R = minfo->bb_table[B->fwd_entry[0]];
        assert(pred_after[i] - pred_before[i] >= 1);
        R->n_bwd_entry += pred_after[i] - pred_before[i] - 1;
        B->fwd_entry[0] = first[i];
        sites[i]->_attr |= MIIATTR_HAS_BEEN_INLINED;
        note_self_call_transformation("Unfolded", minfo, pc);
    }
}
