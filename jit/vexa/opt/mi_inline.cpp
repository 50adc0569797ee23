// Normal call inlining: one round splices the bodies of the selected callees into the caller's
// blocks, walking the sites of the inlined bodies in turn. A body gets blocks of its own after a
// call block whose call became the argument stores; its returns lead to the block after the
// call, through a merge block that holds the monitor exit of a synchronized callee and the load
// of a reference result.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cattr_gen.h"
#include "jit_compile.h"
#include "jit_frontend.h"

namespace {

constexpr uint32_t INHERITED_BB_ATTR = 0x3a203u;
constexpr uint32_t CLASS_STATE_INITIALIZED = 0x4u;

void set_op(CattrT ca, uint32_t opc, uint32_t sub)
{
    ca->attr = (ca->attr & ~0xF00FFu) | opc | ((sub & 0xFu) << 16);
}

CattrT fresh_cattr(MinfoT *minfo)
{
    CattrT ca = alloc_a_cattr_single(minfo);
    clear_cattr(ca, -1);
    return ca;
}

MethodBlock *site_callee(const MIilistT *mp)
{
    assert(Is_misinfo_milist(mp));
    return mp->_m[0]._misinfo->_mb;
}

int16_t supplement_of(const MIilistT *mp)
{
    return mp->_param_info != nullptr ? mp->_param_info->_sf_suppl_index : (int16_t)SF_SUPPL_NOT_SET;
}

// The monitor enter or exit of an inlined synchronized callee.
CattrT monitor_code(MinfoT *minfo, uint32_t opc, uint32_t kind, int32_t sync_id, uintptr_t value, int32_t local,
                    int16_t sf)
{
    CattrT ca = fresh_cattr(minfo);
    set_op(ca, opc, kind);
    ca->u.h.idx1 = (uint16_t)sync_id;
    ca->u.h.idx2 = (uint16_t)local;
    ca->e.ext_attr = value;
    if (sf > 0)
        ca->info_offset = (uint16_t)sf;
    return ca;
}

// Whether a static callee's class still needs its initialisation checked at the call.
bool_t needs_class_init(MethodBlock *callee, MinfoT *minfo)
{
    if (!(callee->member.access & ACC_STATIC))
        return FALSE;
    ClassClass *cb = callee->member.clazz;
    return cb != minfo->mb->member.clazz && !(cb->shared_state & CLASS_STATE_INITIALIZED);
}

// Whether the site's callee can go in at its block with the block fields of 16 bits keeping
// within their room: above the block's local offset, the locals a guard spills the arguments
// into, the merge and the two monitor locals and the callee's own; above its stack base, the
// callee's operand stack, a guard's word and a string-building pattern's three.
bool_t within_block_room(const MIilistT *mp, const BBattrT *B)
{
    const MethodBlock *imb = target_mb_milist(mp);
    if (imb == nullptr || B->entry_fp_stack_index < 0 || B->max_fp_stack_index < 0)
        return FALSE;
    int32_t own = imb->nlocals > imb->args_size ? imb->nlocals : imb->args_size;
    int32_t locals = B->entry_fp_stack_index + B->entry_int_stack_index + imb->args_size + 3 + own;
    int32_t stack = B->max_fp_stack_index + B->max_int_stack_index + imb->maxstack + 4;
    return locals <= JIT_BLOCK_INDEX_ROOM && stack <= JIT_BLOCK_INDEX_ROOM;
}

} // namespace

JIT_Result_type do_normal_method_inlining_without_devirtualization(MIilistT *mp, MCTnodeT *caller, MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    MIsinfoT *callee = mp->_m[0]._misinfo;
    MethodBlock *imb = site_callee(mp);
    MIpinfoT *pi = mp->_param_info;
    int16_t sf = supplement_of(mp);
    BBattrT *B = minfo->bb_table[mp->_pos._cfg._bb_idx];
    assert(B->n_fwd_entry == 1);
    BBattrT *R = minfo->bb_table[B->fwd_entry[0]];
    int32_t lvar_offset = B->entry_fp_stack_index;
    int32_t stack_base = B->max_fp_stack_index;
    int32_t bb_index = minfo->n_bb;
    int32_t jsr_index_offset = minfo->n_jsr_entry;
    int32_t extra = 0;
    bool_t sync = (imb->member.access & ACC_SYNCHRONIZED) != 0;

    int32_t merge_local = -1;
    if (Is_ainvoke_milist(mp)) {
        merge_local = lvar_offset;
        lvar_offset++;
        extra++;
    }
    R->n_bwd_entry--;

    // The merge block.
    int32_t return_bb = R->bb_id;
    CattrT enter = nullptr;
    if (sync || R->n_bwd_entry > 0 || merge_local >= 0) {
        int32_t n_code = sync ? 2 : 1;
        BBattrT *M = allocate_a_bbattr(minfo, bb_index, imb, B->attr, 1, n_code);
        M->n_bwd_entry = 0;
        M->attr |= B->attr & INHERITED_BB_ATTR;
        M->rsfs_idx = sf;
        M->try_region_no = B->try_region_no;
        M->entry_fp_stack_index = B->entry_fp_stack_index;
        M->max_fp_stack_index = jit_block_index(minfo, stack_base, "an inlined body's stack base");
        M->fwd_entry[0] = R->bb_id;
        R->n_bwd_entry++;
        minfo->bb_table[bb_index] = M;
        int32_t k = 0;
        if (sync) {
            int32_t monitor_local = lvar_offset;
            lvar_offset += 2;
            extra += 2;
            uint32_t kind = Get_call_kind_milist(mp) != MICALL_STATIC ? 1 : 2;
            uintptr_t value;
            if (kind == 2) {
                value = (uintptr_t)imb;
            } else if (pi->_lvar_conv_table != nullptr) {
                int32_t r = Is_const_param0_milist(mp) ? -1 : pi->_param0_info._lvidx;
                // The receiver was stored into the body's local 0 (arguments are not aliased).
                (void)r;
                value = (uintptr_t)lvar_offset;
            } else {
                value = (uintptr_t)lvar_offset;
            }
            int32_t sync_id = minfo->n_syncpairs != 0 ? minfo->n_syncpairs : 1;
            minfo->n_syncpairs_exact++;
            minfo->n_syncpairs = minfo->n_syncpairs != 0 ? minfo->n_syncpairs + 1 : 2;
            M->ca_table[k++] = monitor_code(minfo, OPC_SYNCEXIT, kind, sync_id, value, monitor_local, sf);
            enter = monitor_code(minfo, OPC_SYNCENTER, kind, sync_id, value, monitor_local, sf);
            if (caller->_attr & MCTATTR_SYNC)
                minfo->method_attrib &= ~MATTR_SETUP;
        }
        CattrT tail = fresh_cattr(minfo);
        if (merge_local >= 0) {
            set_op(tail, OPC_ALOAD, 0);
            tail->u.h.idx1 = (uint16_t)merge_local;
        } else {
            set_op(tail, OPC_OTHER, OTHERS_OP_NOP);
        }
        M->ca_table[k++] = tail;
        M->n_code = (uint32_t)k;
        return_bb = bb_index;
        bb_index++;
    }
    B->fwd_entry[0] = bb_index;

    // The call becomes the argument stores (and the monitor enter).
    MethodBlock *clinit = needs_class_init(imb, minfo) ? imb : nullptr;
    int32_t at = mp->_pos._cfg._ca_idx;
    size_t slots = (size_t)pi->_n_param + (size_t)at + 3 + (clinit != nullptr ? 1 : 0) + 1;
    CattrT *tbl = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (slots + 1) * sizeof(CattrT)));
    memset(tbl, 0, (slots + 1) * sizeof(CattrT));
    for (int32_t i = 0; i < at; i++)
        tbl[i] = B->ca_table[i];
    // The stores go into the body's own locals, which start above the merge and monitor locals.
    int32_t body_offset = lvar_offset;
    int32_t n = at + gen_bytecode_for_method_arglist_core(minfo, mp, &tbl[at], body_offset, TRUE, TRUE, clinit,
                                                          caller->_stackframe_index);
    if (enter != nullptr) {
        // The monitor value of an instance callee is its receiver's local.
        if (Get_call_kind_milist(mp) != MICALL_STATIC)
            enter->e.ext_attr = (uintptr_t)(body_offset + pi->_lvar_conv_table[0]._lvidx + 1);
        tbl[n++] = enter;
        CattrT *mt = minfo->bb_table[return_bb]->ca_table;
        if (Get_call_kind_milist(mp) != MICALL_STATIC)
            mt[0]->e.ext_attr = enter->e.ext_attr;
    }
    assert(n > 0 && (size_t)n <= slots);
    B->ca_table = tbl;
    B->ca_table_size = (uint32_t)slots;
    B->n_code = (uint32_t)n;

    // The callee's blocks.
    int32_t bb_start = bb_index;
    int32_t e = pi->_lvar_conv_table[imb->args_size]._lvidx;
    int32_t own = (imb->nlocals > imb->args_size ? imb->nlocals : imb->args_size) + e + 1;
    assert(e < 0 && e >= -0x8000 && own >= 0);
    if (bb_start + callee->_n_bb > minfo->bb_table_size)
        jit_table_full(minfo, "blocks");
    BBattrT *blocks = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)callee->_n_bb * sizeof(BBattrT)));
    memset(blocks, 0, (size_t)callee->_n_bb * sizeof(BBattrT));
    for (int32_t i = 0; i < callee->_n_bb; i++) {
        BBattrT *b = &blocks[i];
        b->try_region_no = B->try_region_no;
        b->cfinfo_idx = (uint32_t)-1;
        b->attr = B->attr & INHERITED_BB_ATTR;
        b->mb = imb;
        b->rsfs_idx = sf;
        b->bb_id = (BBidxT)(bb_start + i);
        b->entry_fp_stack_index = jit_block_index(minfo, body_offset + own, "an inlined body's local offset");
        b->max_fp_stack_index = jit_block_index(minfo, stack_base + imb->maxstack, "an inlined body's stack base");
        minfo->bb_table[bb_start + i] = b;
    }
    blocks[0].n_bwd_entry = 1;

    if (pi->_callee_list != nullptr) {
        pi->_lvar_offset = jit_block_index(minfo, body_offset, "an inlined body's local offset");
        update_convtbl_for_inlining(pi->_callee_list, mp, body_offset, imb->args_size);
    }
    codeposT *pc2bb = generate_pc2bb_table(minfo, callee, bb_start, ai->_wsid);
    if (imb->exception_table_length > 0)
        blocks[0].cfinfo_idx = (uint32_t)add_exception_handler_table(minfo, imb, B->try_region_no, pc2bb, sf);
    BBattrT *term = ai->_terminal_bb;
    int32_t inc = 0;
    if (generate_cattr_from_bytecode(minfo, callee, bb_start, ai->_jsr_body_entry_table, &ai->_n_jsr_body_entry_table,
                                     term->fwd_entry, &term->n_bwd_entry, term->bb_id, TRUE, return_bb, bb_start,
                                     pc2bb, body_offset, jsr_index_offset, mp, pi->_callee_list, caller->_misinfo->_mb,
                                     sf, &inc, merge_local) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    extra += own;
    if (B->entry_int_stack_index < extra)
        B->entry_int_stack_index = jit_block_index(minfo, extra, "an inlined body's locals");
    minfo->n_bb = bb_start + callee->_n_bb;
    if (ai->_n_inc_maxstack < inc)
        ai->_n_inc_maxstack = inc;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type do_normal_method_inlining_without_bb_generation(MIilistT *mp, MCTnodeT *caller, MIainfoT *ai)
{
    (void)caller;
    assert(Is_trivial_milist(mp) || Is_empty_milist(mp));
    MinfoT *minfo = ai->_method_info;
    BBattrT *B = minfo->bb_table[mp->_pos._cfg._bb_idx];
    MethodBlock *target = target_mb_milist(mp);
    int32_t n_alloc = ncode_for_triv_method(target, minfo) - 1;
    assert(n_alloc >= 0);
    if (n_alloc > 0) {
        uint32_t size = B->n_code + (uint32_t)n_alloc;
        CattrT *tbl = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, ((size_t)size + 1) * sizeof(CattrT)));
        memset(tbl, 0, ((size_t)size + 1) * sizeof(CattrT));
        memcpy(tbl, B->ca_table, B->n_code * sizeof(CattrT));
        for (uint32_t i = B->n_code; i < size; i++)
            tbl[i] = fresh_cattr(minfo);
        B->ca_table = tbl;
        B->ca_table_size = size;
    }
    uint32_t last = B->n_code - 1;
    int32_t inc = 0;
    if (set_cattr_as_trivial_method(mp, &B->ca_table[last], &last, &inc, minfo) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    B->n_code = last;
    B->max_int_stack_index = jit_block_index(minfo, B->max_int_stack_index + inc, "a trivial body's stack");
    if (ai->_n_inc_maxstack < B->max_int_stack_index)
        ai->_n_inc_maxstack = B->max_int_stack_index;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type do_a_normal_invocation_inlining(MIilistT *mp, MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    assert(Is_pos_by_cfg_milist(mp) && mp->_pos._cfg._bb_idx < minfo->n_bb);
    assert((uint32_t)mp->_pos._cfg._ca_idx == minfo->bb_table[mp->_pos._cfg._bb_idx]->n_code - 1);
    if (!Is_pos_by_cfg_milist(mp) || mp->_pos._cfg._bb_idx >= minfo->n_bb ||
        (uint32_t)mp->_pos._cfg._ca_idx != minfo->bb_table[mp->_pos._cfg._bb_idx]->n_code - 1)
        return JIT_FAIL_RETURN;
    // A callee past the room stays a call, not inlined (nor its own calls).
    if (!within_block_room(mp, minfo->bb_table[mp->_pos._cfg._bb_idx]))
        return JIT_SUCCESS_RETURN;
    // Every inlined body gets a frame of its own, a leaf one too: it can still raise an
    // exception, whose stack trace names it.
    bool_t body = Is_enable_inlining_milist(mp) || Is_triv_inline_by_cattr_milist(mp) || Is_empty_milist(mp);
    if (mp->_param_info != nullptr && mp->_param_info->_sf_suppl_index == SF_SUPPL_NOT_SET && body &&
        Is_enable_inlining_milist(mp) && !Is_triv_inline_by_cattr_milist(mp) && !Is_empty_milist(mp))
        set_suppl_index_to_mp(mp, ai);
    MCTnodeT *caller = mp->_caller_mct_node;
    JIT_Result_type r;
    if (Is_specialized_milist(mp)) {
        if (Is_empty_milist(mp)) {
            do_empty_method_inlining_with_devirtualization(mp, caller, ai);
            r = JIT_SUCCESS_RETURN;
        } else if (Is_enable_inlining_milist(mp) && Is_misinfo_milist(mp) && !Is_triv_inline_by_cattr_milist(mp)) {
            r = do_normal_method_inlining_with_devirtualization(mp, caller, ai);
        } else {
            r = do_invocation_devirtualization(mp, caller, ai);
        }
    } else if (Is_triv_inline_by_cattr_milist(mp) || Is_empty_milist(mp)) {
        r = do_normal_method_inlining_without_bb_generation(mp, caller, ai);
    } else {
        assert(Is_enable_inlining_milist(mp) && Is_misinfo_milist(mp));
        r = do_normal_method_inlining_without_devirtualization(mp, caller, ai);
    }
    if (r == JIT_SUCCESS_RETURN)
        mp->_attr |= MIIATTR_HAS_BEEN_INLINED;
    return r;
}

JIT_Result_type do_normal_invocation_inlining(MIainfoT *ai)
{
    assert(ai->_mct_node._callee_list != nullptr);
    MinfoT *minfo = ai->_method_info;
    ai->_mistack_queue_head = ai->_mistack_queue_tail = nullptr;
    MIqueueT *top = alloc_miqueue(ai);
    top->_next_invocation = ai->_mct_node._callee_list;
    while (top != nullptr) {
        MIilistT *mp = top->_next_invocation;
        if (mp == nullptr) {
            MIqueueT *next = top->_next;
            free_miqueue(top, ai);
            top = next;
            continue;
        }
        top->_next_invocation = mp->_next;
        if (Is_do_execution_milist(mp)) {
            if (Get_call_kind_milist(mp) != MICALL_STATIC && Is_const_param0_milist(mp) &&
                mp->_param_info->_param0_info._xconst_cattr != nullptr &&
                Get_OPC(mp->_param_info->_param0_info._xconst_cattr) == OPC_ACONST &&
                mp->_param_info->_param0_info._xconst_cattr->q.uraquad.reserved3.ptr == nullptr) {
                mp->_attr &= ~(MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING);
                Set_classify_milist(mp, MI_CLASSIFY_NONE);
            } else if (!Has_been_inlined_milist(mp)) {
                int32_t c = Get_classify_milist(mp);
                bool_t go = c == MI_CLASSIFY_INLINE || c == MI_CLASSIFY_DEVIRTUALIZE;
                if (c == MI_CLASSIFY_TINY)
                    go = Is_pos_by_cfg_milist(mp) && mp->_pos._cfg._bb_idx >= 0 &&
                         (uint32_t)mp->_pos._cfg._ca_idx == minfo->bb_table[mp->_pos._cfg._bb_idx]->n_code - 1;
                if (!go)
                    continue;
                if (do_a_normal_invocation_inlining(mp, ai) != JIT_SUCCESS_RETURN)
                    return JIT_FAIL_RETURN;
            }
        }
        if (Has_been_inlined_milist(mp) && Is_enable_inlining_milist(mp) && mp->_param_info != nullptr &&
            mp->_param_info->_callee_list != nullptr) {
            MIqueueT *q = alloc_miqueue(ai);
            q->_m = mp;
            q->_next_invocation = mp->_param_info->_callee_list;
            q->_next = top;
            top = q;
        }
    }
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type do_devirtualization_of_front_cache(MIfcT *fc, MIainfoT *ai)
{
    for (MImplistT *c = fc->_head; c != nullptr; c = c->_next) {
        MIilistT *mp = c->_mp;
        assert(Get_classify_milist(mp) == MI_CLASSIFY_DEVIRTUALIZE && !Is_enable_inlining_milist(mp) &&
               Is_specialized_milist(mp));
        if (Is_do_execution_milist(mp) && do_a_normal_invocation_inlining(mp, ai) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
    }
    return JIT_SUCCESS_RETURN;
}

void terminate_fwd_link_for_no_returned_invoke(MIainfoT *ai, BBattrT *bb, MIilistT *mp)
{
    (void)mp;
    MinfoT *minfo = ai->_method_info;
    const char *ret = ai->_misinfo->_return_signature;
    char c = ret != nullptr ? ret[0] : 'V';
    uint32_t konst = OPC_ICONST, retop = OPC_IRETURN;
    switch (c) {
    case 'V': konst = 0; break;
    case '[': case 'L': konst = OPC_ACONST; retop = 47; break;
    case 'J': konst = OPC_LCONST; retop = 44; break;
    case 'F': konst = OPC_FCONST; retop = 45; break;
    case 'D': konst = OPC_DCONST; retop = 46; break;
    default: break;
    }
    uint32_t n = bb->n_code + (konst != 0 ? 2 : 1);
    CattrT *tbl = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, ((size_t)n + 1) * sizeof(CattrT)));
    memset(tbl, 0, ((size_t)n + 1) * sizeof(CattrT));
    memcpy(tbl, bb->ca_table, bb->n_code * sizeof(CattrT));
    uint32_t k = bb->n_code;
    if (konst != 0) {
        CattrT z = fresh_cattr(minfo);
        set_op(z, konst, 0);
        z->q.uraquad.reserved2 |= 0x8;
        tbl[k++] = z;
        CattrT r = fresh_cattr(minfo);
        set_op(r, retop, 0);
        tbl[k++] = r;
    } else {
        CattrT r = fresh_cattr(minfo);
        set_op(r, OPC_OTHER, OTHERS_OP_RETURN);
        tbl[k++] = r;
    }
    bb->ca_table = tbl;
    bb->ca_table_size = n;
    bb->n_code = k;
    assert(bb->n_fwd_entry == 1);
    minfo->bb_table[bb->fwd_entry[0]]->n_bwd_entry--;
    BBattrT *term = ai->_terminal_bb;
    bb->fwd_entry[0] = term->bb_id;
    jit_add_terminal_pred(minfo, term->fwd_entry, &term->n_bwd_entry, bb->bb_id);
}
