// Front-end driver: the block table from the prescan's boundaries, the pc-to-block table, the
// code attributes of every block (through the per-block generator), the subroutine table, the
// compiler's exception table with its catch frames, and the removal of unreachable blocks; with
// the services that graft an inlined callee's handlers and subroutines into the caller and the
// analysis of subroutines that never return.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"
#include "jit_hist.h"

jit_gen_bb_cattr_fn jit_gen_bb_cattr = gen_bb_cattr_from_bytecode;

namespace {

bool_t is_bb_start(MIsinfoT *mis, uint32_t pc) { return BV_IS_SET(mis->_bb_boundaries, pc); }
bool_t is_reachable_start(MIsinfoT *mis, uint32_t pc) { return BV_IS_SET(mis->_reachable_bb_boundaries, pc); }
bool_t is_inst_start(MIsinfoT *mis, uint32_t pc) { return BV_IS_SET(mis->_bc_boundaries, pc); }

// The first reachable block start after `pc`, or `len`.
uint32_t next_reachable_start(MIsinfoT *mis, uint32_t pc, uint32_t len)
{
    do
        pc++;
    while (pc < len && !is_reachable_start(mis, pc));
    return pc;
}

// The first block start (reachable or not) after `pc`, or `len`.
uint32_t next_bb_start(MIsinfoT *mis, uint32_t pc, uint32_t len)
{
    do
        pc++;
    while (pc < len && !is_bb_start(mis, pc));
    return pc;
}

// Block number of a bytecode position, checked against the 16 bits of the exception table.
uint16_t bb_of_pc(codeposT *pc2BBtbl, uint32_t pc)
{
    uint32_t bb = pc2BBtbl[pc].bb_no;
    assert(bb > 0 && bb < 65536 && "pc2BBtbl[pc].bb_no > 0 && pc2BBtbl[pc].bb_no < 65536");
    return (uint16_t)bb;
}

// Translates one bytecode exception entry into `dst` (block numbers) and records the handler as
// successor `slot` of the pseudo entry.
void translate_entry(MinfoT *minfo, const CatchFrame *src, CatchFrameJIT *dst, uint32_t code_length,
                     codeposT *pc2BBtbl, int32_t slot)
{
    uint32_t start = src->start_pc < code_length ? src->start_pc : code_length - 1;
    uint32_t end = src->end_pc < code_length ? src->end_pc : code_length;
    uint32_t hpc = src->handler_pc < code_length ? src->handler_pc : code_length - 1;
    dst->start_pc = bb_of_pc(pc2BBtbl, start);
    dst->end_pc = bb_of_pc(pc2BBtbl, end);
    dst->handler_pc = bb_of_pc(pc2BBtbl, hpc);
    dst->reserved = 0;
    dst->catchType = src->catchType;
    dst->reserved2 = 0;
    BBattrT **tbl = minfo->bb_table;
    tbl[dst->start_pc]->attr |= BBATTR_TRY_START;
    BBattrT *bb0 = tbl[0];
    bb0->fwd_entry[slot] = dst->handler_pc;
    tbl[dst->handler_pc]->n_bwd_entry++;
}

// Sets BBATTR_IN_TRY on the blocks of an entry's range; the range never runs past `limit`, the
// block after the last one of the code it belongs to (for the method's own code the pseudo
// terminal: a range to the end of the code ends there).
void mark_in_try(MinfoT *minfo, const CatchFrameJIT *cf, int32_t region, int32_t limit)
{
    for (int32_t b = cf->start_pc; b < cf->end_pc && b < limit; b++) {
        minfo->bb_table[b]->attr |= BBATTR_IN_TRY;
        if (region >= 0)
            minfo->bb_table[b]->try_region_no = region;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// pc-to-block table

codeposT *generate_pc2bb_table(MinfoT *minfo, MIsinfoT *misinfo, int32_t bb_start_index, MEM_CTR_ID_T wsid)
{
    (void)minfo;
    uint32_t len = misinfo->_mb->code_length;
    codeposT *tbl = static_cast<codeposT *>(jit_wmem_alloc(TRUE, wsid, (len + 1) * sizeof(codeposT)));
    assert(tbl != nullptr && "pc2bb_table != NULL");
    memset(tbl, 0, len * sizeof(codeposT));
    int32_t bb_index = bb_start_index - 1;
    assert(len == 0 || is_bb_start(misinfo, 0));
    uint32_t counter = 0;
    codeposT cur = {0, 0};
    uint32_t pc = 0;
    while (pc < len) {
        if (is_bb_start(misinfo, pc)) {
            if (!is_reachable_start(misinfo, pc)) {
                // Unreachable code takes the number of the reachable block that follows it.
                uint32_t next = next_reachable_start(misinfo, pc, len);
                for (; pc < next; pc++)
                    tbl[pc] = {(uint32_t)(bb_index + 1), 0};
                continue;
            }
            bb_index++;
            counter = 0;
        }
        if (is_inst_start(misinfo, pc))
            cur = {(uint32_t)bb_index, counter++};
        tbl[pc] = cur;
        pc++;
    }
    assert(pc == len);
    tbl[len] = {(uint32_t)(bb_index + 1), 0};
    return tbl;
}

void update_pc2bb_table(codeposT *pc2bb_table, int32_t bb_index, uint32_t pc, int32_t n_ext_code, MIsinfoT *misinfo)
{
    uint32_t len = misinfo->_mb->code_length;
    pc2bb_table[pc].offset += (uint32_t)n_ext_code;
    for (uint32_t p = pc + 1; p < len && !is_bb_start(misinfo, p); p++) {
        if (!is_inst_start(misinfo, p))
            continue;
        assert(pc2bb_table[p].bb_no == (uint32_t)bb_index);
        pc2bb_table[p].offset += (uint32_t)n_ext_code;
    }
}

// ---------------------------------------------------------------------------------------
// Code attributes of one method's blocks

// The records a put into a boolean, byte, char or short field may add before it to narrow the
// value (at most a constant and a mask); any field put counts, its type unread.
int32_t narrowing_room(MethodBlock *mb, uint32_t pc)
{
    uint32_t op = fetch_bytecode_word(lumora_EE(), mb->code, mb->code_length, pc) >> 24;
    switch (op) {
    case opc_putfield: case opc_putstatic: case opc_putfield_quick: case opc_putfield_quick_w:
    case opc_putstatic_quick:
        return 2;
    default:
        return 0;
    }
}

JIT_Result_type generate_cattr_from_bytecode(MinfoT *minfo, MIsinfoT *misinfo, int32_t start_bb_index,
                                             int32_t *jsr_body_entry_table, int32_t *n_jsr_body_entry,
                                             int32_t *terminal_link_table, int32_t *n_terminal_link,
                                             int32_t term_bb_index, bool_t is_inlining_mode,
                                             int32_t return_bb_index, int32_t stackbase_bb_index,
                                             codeposT *pc2BBtbl, int32_t lvar_offset, int32_t jsr_index_offset,
                                             MIilistT *invoke_mp, MIilistT *callee_list, MethodBlock *caller_mb,
                                             int16_t rsfs_info_index, int32_t *n_inc_maxstack,
                                             int32_t merge_lvar_index)
{
    uint32_t len = misinfo->_mb->code_length;
    int32_t bb_index = start_bb_index - 1;
    PSCinfoT *psc = misinfo->_psc_info;
    if (psc != nullptr)
        minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + 3u, "a string-building pattern");
    MIilistT *mp = callee_list;
    uint32_t psc_end = 0;
    bool_t psc_open = FALSE;
    *n_inc_maxstack = 0;
    for (uint32_t pc = 0; pc < len;) {
        if (!is_reachable_start(misinfo, pc)) {
            assert(is_bb_start(misinfo, pc));
            pc = next_reachable_start(misinfo, pc, len);
            continue;
        }
        BBattrT *bb = minfo->bb_table[++bb_index];
        uint32_t next = next_bb_start(misinfo, pc, len);
        int32_t n_inst = 0, n_narrowing = 0;
        for (uint32_t p = pc; p < next; p++) {
            if (!is_inst_start(misinfo, p))
                continue;
            n_inst++;
            n_narrowing += narrowing_room(misinfo->_mb, p);
        }
        alloc_cattr_table(minfo, bb, (uint32_t)(n_inst + n_narrowing + misinfo->_n_code_extentions));
        assert(bb->ca_table != nullptr && "ca_table != NULL");
        // A string-building pattern open over this block needs three more stack slots.
        for (PSCinfoT *s = psc; s != nullptr && s->pc_new <= next; s = s->next) {
            if (s->pc_for_psc >= pc) {
                psc_open = TRUE;
                if (s->pc_for_psc > psc_end)
                    psc_end = s->pc_for_psc;
            }
        }
        if (psc_open && psc_end >= pc)
            bb->max_fp_stack_index = jit_block_index(minfo, bb->max_fp_stack_index + 3, "a string-building pattern");
        int32_t inc = 0;
        if (jit_gen_bb_cattr(minfo, misinfo, bb, bb->ca_table_size, bb->ca_table, n_inst, pc2BBtbl,
                             jsr_body_entry_table, n_jsr_body_entry, terminal_link_table, n_terminal_link,
                             term_bb_index, pc, is_inlining_mode, return_bb_index, stackbase_bb_index, lvar_offset,
                             jsr_index_offset, invoke_mp, &mp, caller_mb, rsfs_info_index, &inc, &psc,
                             merge_lvar_index) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        bb->max_fp_stack_index = jit_block_index(minfo, bb->max_fp_stack_index + inc, "the stack of rewritten idioms");
        if (inc > *n_inc_maxstack)
            *n_inc_maxstack = inc;
        minfo->n_code += (int32_t)bb->n_code;
        pc = next;
    }
    update_maxstack_and_nlocals(minfo, 0);
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Exception table and subroutines

void translate_exception_table(MinfoT *minfo, codeposT *pc2BBtbl, const CatchFrame *table, int32_t n)
{
    MethodBlock *mb = minfo->mb;
    setBBTryRegionNo(minfo, minfo->bb_table, minfo->n_bb, pc2BBtbl, table, n, mb);
    setBBSetTryRegionNo(minfo, minfo->bb_table, minfo->n_bb, n, minfo->n_jsr_entry);
    CatchFrameJIT *cf =
        static_cast<CatchFrameJIT *>(jit_code_table(minfo, (size_t)n * sizeof(CatchFrameJIT), "an exception table"));
    minfo->exception_handler_table = cf;
    minfo->n_exception_handler_entry = minfo->exception_handler_table_size = minfo->n_try_region = n;
    for (int32_t i = 0; i < n; i++) {
        cf[i].compiled_CatchFrame = nullptr;
        translate_entry(minfo, &table[i], &cf[i], mb->code_length, pc2BBtbl, i + 1);
        mark_in_try(minfo, &cf[i], -1, minfo->n_bb - 1);
    }
}

int32_t add_exception_handler_table(MinfoT *minfo, MethodBlock *imb, int32_t try_id, codeposT *pc2BBtbl,
                                    int32_t rsfs_index)
{
    int32_t n_added = imb->exception_table_length;
    int32_t neh = minfo->n_exception_handler_entry;
    assert(neh + n_added <= minfo->exception_handler_table_size);
    BBattrT *bb0 = minfo->bb_table[0];
    // Move the subroutine entries and the transfer entry up to make room after the handlers.
    for (int32_t i = bb0->n_fwd_entry - 1; i > neh; i--)
        bb0->fwd_entry[i + n_added] = bb0->fwd_entry[i];
    if (minfo->n_cf_chunk == 0 && neh > 0) {
        minfo->cf_chunk_info[0] = {minfo->mb, 0, neh - 1, -1, -1, 0};
        minfo->n_cf_chunk = 1;
    }
    assert(rsfs_index >= 0 && minfo->n_cf_chunk < minfo->cf_chunk_size);
    int32_t chunk = minfo->n_cf_chunk++;
    minfo->cf_chunk_info[chunk] = {imb, neh, neh + n_added - 1, try_id, -1, rsfs_index};
    CatchFrameJIT *cf = minfo->exception_handler_table;
    for (int32_t j = 0; j < n_added; j++) {
        cf[neh + j].compiled_CatchFrame = nullptr;
        translate_entry(minfo, &imb->exception_table[j], &cf[neh + j], imb->code_length, pc2BBtbl, neh + 1 + j);
    }
    // The callee's blocks are not yet counted in n_bb: its ranges end at the block after its
    // last one. Its handlers are entered by exceptions only, like the method's own.
    int32_t limit = (int32_t)pc2BBtbl[imb->code_length].bb_no;
    for (int32_t j = n_added - 1; j >= 0; j--) {
        mark_in_try(minfo, &cf[neh + j], neh + j, limit);
        minfo->bb_table[cf[neh + j].handler_pc]->attr |= BBATTR_HANDLER_ENTRY_POINT;
    }
    bb0->n_fwd_entry += n_added;
    minfo->n_exception_handler_entry += n_added;
    return chunk;
}

void add_jsr_entry(MinfoT *minfo, int32_t *jsr_entry, int32_t n_jsr_entry)
{
    BBattrT *bb0 = minfo->bb_table[0];
    bool_t tp = (minfo->method_attrib & MATTR_TRANSFER_POINT) != 0;
    int32_t tp_entry = 0;
    if (tp) {
        tp_entry = bb0->fwd_entry[--bb0->n_fwd_entry];
        assert(tp_entry >= 1 && tp_entry <= minfo->n_bb - 2);
    }
    for (int32_t i = 0; i < n_jsr_entry; i++)
        bb0->fwd_entry[bb0->n_fwd_entry + i] = jsr_entry[i];
    int32_t base = minfo->n_jsr_entry;
    assert(base + n_jsr_entry <= minfo->jsr_entry_size);
    for (int32_t i = 0; i < n_jsr_entry; i++) {
        memset(&minfo->jsr_entry[base + i], 0, sizeof(jsrinformation));
        minfo->jsr_entry[base + i].parent_jindex = -1;
    }
    bb0->n_fwd_entry += n_jsr_entry;
    minfo->n_jsr_entry += n_jsr_entry;
    if (tp)
        bb0->fwd_entry[bb0->n_fwd_entry++] = tp_entry;
}

// ---------------------------------------------------------------------------------------
// Subroutines that never return

bool_t check_ret_for_jsr(MinfoT *minfo, BBattrT *bbattr, BitvectorT visit_status)
{
    assert(!BV_IS_SET(visit_status, (uint32_t)bbattr->bb_id));
    BV_SET(visit_status, (uint32_t)bbattr->bb_id);
    if (bbattr->n_code > 0) {
        CattrT last = last_code_bbattr(bbattr);
        if (Get_OPC(last) == OPC_OTHER && Get_OTHERS_OP(last) == OTHERS_OP_RET)
            return TRUE;
    }
    for (int32_t i = 0; i < bbattr->n_fwd_entry; i++) {
        int32_t s = bbattr->fwd_entry[i];
        if (s <= 0 || s >= minfo->n_bb - 1 || BV_IS_SET(visit_status, (uint32_t)s))
            continue;
        if (check_ret_for_jsr(minfo, minfo->bb_table[s], visit_status))
            return TRUE;
    }
    return FALSE;
}

void change_noret_jsr_forward_entry(MinfoT *minfo)
{
    BBattrT *term = minfo->bb_table[minfo->n_bb - 1];
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0) {
            assert(Is_unreach_bbattr(bb) || b == minfo->n_bb - 2);
            continue;
        }
        if (Is_unreach_bbattr(bb))
            continue;
        CattrT last = last_code_bbattr(bb);
        if (Get_OPC(last) != OPC_JSR)
            continue;
        assert(last->e.ext_attr >= 1 && (int32_t)last->e.ext_attr <= minfo->n_bb - 1);
        int32_t j = last->u.sindex;
        if (!(minfo->jsr_entry[j].attr & JSRATTR_NO_RETURN) || bb->fwd_entry[0] == minfo->n_bb - 1)
            continue;
        minfo->bb_table[bb->fwd_entry[0]]->n_bwd_entry--;
        bb->fwd_entry[0] = minfo->n_bb - 1;
        jit_add_terminal_pred(minfo, term->fwd_entry, &term->n_bwd_entry, b);
    }
}

void analyze_noret_jsr(MinfoT *minfo, BitvectorT visited_bitvector)
{
    assert(minfo->n_jsr_entry > 0);
    BBattrT *bb0 = minfo->bb_table[0];
    int32_t first = 1 + (minfo->exception_handler_table != nullptr ? minfo->n_exception_handler_entry : 0);
    uint32_t words = ((uint32_t)minfo->n_bb + 31) / 32;
    bool_t any = FALSE;
    for (int32_t j = 0; j < minfo->n_jsr_entry; j++) {
        int32_t e = bb0->fwd_entry[first + j];
        assert(e <= 0 && -e < minfo->n_bb);
        minfo->jsr_entry[j].attr = 0;
        memset(visited_bitvector, 0, words * 4);
        if (!check_ret_for_jsr(minfo, minfo->bb_table[-e], visited_bitvector)) {
            minfo->jsr_entry[j].attr |= JSRATTR_NO_RETURN;
            any = TRUE;
        }
    }
    if (any)
        change_noret_jsr_forward_entry(minfo);
}

// ---------------------------------------------------------------------------------------
// Transfer point

void set_mmi2jit_transfer_point(MinfoT *minfo, BBattrT *tp_entry_bb, codeposT *pc2BBtbl)
{
    TPentryT *e = &minfo->transfer_point_info.tp_table[0];
    uint32_t pc = (uint32_t)(static_cast<unsigned char *>(e->bwd_jump_address) - minfo->mb->code);
    assert(pc < minfo->mb->code_length);
    BBattrT *bwdj = minfo->bb_table[pc2BBtbl[pc].bb_no];
    assert(bwdj->n_fwd_entry == 1 || bwdj->n_fwd_entry == 2);
    BBattrT *tp = minfo->bb_table[bwdj->fwd_entry[bwdj->n_fwd_entry - 1]];

    BBattrT *bb0 = minfo->bb_table[0];
    bb0->fwd_entry[bb0->n_fwd_entry++] = tp_entry_bb->bb_id;
    tp_entry_bb->n_bwd_entry = 1;
    tp_entry_bb->n_fwd_entry = 1;
    tp_entry_bb->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBidxT)));
    tp_entry_bb->fwd_entry[0] = tp->bb_id;
    tp->n_bwd_entry++;
    tp_entry_bb->ext_attr |= BBEXT_RARE_PATH;
    // One jump to the loop head.
    alloc_cattr_table(minfo, tp_entry_bb, 1);
    CattrT ca = tp_entry_bb->ca_table[0];
    clear_cattr(ca, -1);
    ca->attr = OPC_GOTO;
    ca->e.ext_attr = (uintptr_t)tp->bb_id;
    tp_entry_bb->n_code = 1;
    minfo->n_code += 1;

    tp_entry_bb->try_region_no = tp->try_region_no;
    if (tp->try_region_no != -1)
        tp_entry_bb->attr |= BBATTR_IN_TRY | BBATTR_TRY_START;

    e->_tp_entry_bbattr = tp_entry_bb;
    e->_tp_glue_last_bbattr = tp_entry_bb;
    e->bwdj_bbattr = bwdj;
    e->tp_bbattr = tp;
    e->entry_code_address = nullptr;
    e->try_region_no = tp->try_region_no;

    bwdj->ext_attr |= BBEXT_TRANSFER_BWDJ;
    tp->ext_attr |= BBEXT_TRANSFER_POINT;
    tp_entry_bb->ext_attr |= BBEXT_TRANSFER_ENTRY_POINT | BBEXT_TRANSFER_GLUE_LAST;
}

// ---------------------------------------------------------------------------------------
// The driver

JIT_Result_type JITTraverseByteCode(MinfoT *minfo, ExecEnv *ee, int32_t inline_analysis_depth)
{
    (void)ee;
    assert(inline_analysis_depth >= 0);
    MIainfoT *ai = mi_ainfo(minfo);
    MIsinfoT *misinfo = ai->_misinfo;
    if (analyze_root_method(misinfo, minfo) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    // A method that stores into local 0 may hold anything there, null included: no pass may
    // take local 0 for the non-null receiver.
    if (misinfo->_attr & MISATTR_UPDATES_RECEIVER)
        minfo->method_attrib |= MATTR_RECEIVER_UNTRACKED;
    bool_t tp = (minfo->method_attrib & MATTR_TRANSFER_POINT) != 0;
    assert(!tp || (minfo->transfer_point_info.n_tp_entry == 1 && minfo->transfer_point_info.tp_table != nullptr));
    MethodBlock *mb = minfo->mb;
    // Handler ranges that overlap without nesting are cut into pieces that nest (the try regions
    // of the blocks assume it); the table then has more entries than the method's.
    const CatchFrame *table = mb->exception_table;
    int32_t etl = mb->exception_table_length;
    if (!exception_ranges_nest(table, etl)) {
        int32_t n = cut_exception_table(table, etl, nullptr);
        auto *cut = static_cast<CatchFrame *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)n * sizeof(CatchFrame)));
        assert(cut != nullptr && "cut exception table");
        cut_exception_table(table, etl, cut);
        table = cut;
        etl = n;
    }
    minfo->n_code = 0;
    minfo->n_exception_handler_entry = etl;
    create_bb_table(minfo, misinfo->_n_bb);
    int32_t n_bb = minfo->n_bb;
    BBattrT *bb0 = minfo->bb_table[0];
    BBattrT *term = minfo->bb_table[n_bb - 1];

    bb0->fwd_entry = static_cast<BBidxT *>(
        jit_wmem_alloc(TRUE, minfo->wsid, (size_t)(etl + 1 + misinfo->_n_jsr + tp) * sizeof(BBidxT)));
    assert(bb0->fwd_entry != nullptr && "fwdentry_bbattr (bb0) != NULL");
    bb0->fwd_entry[0] = 1;
    minfo->bb_table[1]->n_bwd_entry = 1;
    bb0->n_fwd_entry = etl + 1;

    int32_t n_links = misinfo->_n_jsr + misinfo->_n_terminal_link + tp;
    int32_t *terminal_link_table = nullptr;
    if (n_links > 0) {
        terminal_link_table = static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)n_links * 4));
        assert(terminal_link_table != nullptr && "terminal_link_table != NULL");
    }
    term->fwd_entry = terminal_link_table;
    minfo->terminal_pred_size = n_links;

    codeposT *pc2bb = generate_pc2bb_table(minfo, misinfo, 1, ai->_wsid);
    int32_t n_jsr_body = 0, n_term = 0, n_inc_maxstack = 0;
    MIilistT *callees = ai->_mct_node._callee_list != nullptr ? ai->_mct_node._callee_list : misinfo->_callee_list;
    if (generate_cattr_from_bytecode(minfo, misinfo, 1, &bb0->fwd_entry[etl + 1], &n_jsr_body, terminal_link_table,
                                     &n_term, n_bb - 1, FALSE, 0, 0, pc2bb, 0, 0, nullptr, callees, nullptr, 0,
                                     &n_inc_maxstack, -1) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    assert(n_jsr_body <= misinfo->_n_jsr && n_term <= n_links);
    minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + (uint32_t)n_inc_maxstack, "the stack of rewritten idioms");
    term->n_bwd_entry = n_term;

    if (n_jsr_body > 0) {
        minfo->jsr_entry_size = minfo->n_jsr_entry = n_jsr_body;
        minfo->jsr_entry = static_cast<jsrinformation *>(
            jit_wmem_alloc(TRUE, minfo->wsid, (size_t)n_jsr_body * sizeof(jsrinformation)));
        assert(minfo->jsr_entry != nullptr && "jsr_info != NULL");
        memset(minfo->jsr_entry, 0, (size_t)n_jsr_body * sizeof(jsrinformation));
        for (int32_t j = 0; j < n_jsr_body; j++)
            minfo->jsr_entry[j].parent_jindex = -1;
        bb0->n_fwd_entry += n_jsr_body;
    } else {
        minfo->jsr_entry_size = minfo->n_jsr_entry = 0;
        minfo->jsr_entry = nullptr;
    }

    if (etl > 0) {
        translate_exception_table(minfo, pc2bb, table, etl);
        if (generate_ccf(minfo) != 0)
            return JIT_FAIL_RETURN;
    } else {
        minfo->n_exception_handler_entry = 0;
        minfo->exception_handler_table = nullptr;
        minfo->exception_handler_table_size = 0;
        minfo->n_try_region = 0;
    }

    if (tp) {
        set_mmi2jit_transfer_point(minfo, minfo->bb_table[n_bb - 2], pc2bb);
        if (transfer_point_in_subroutine(minfo)) {
            jit_history_gave_up(mb, "a loop inside a subroutine (jsr): the transfer is refused, the method stays "
                                    "interpreted");
            minfo->method_attrib |= MATTR_NO_RETRY;
            return JIT_FAIL_RETURN;
        }
        if (!generate_dfs_list(minfo)) {
            minfo->method_attrib |= MATTR_NO_RETRY;
            return JIT_FAIL_RETURN;
        }
    }

    minfo->n_loops = minfo->loop_table_size = 0;
    minfo->n_dfs_list = 0;
    eliminate_unreachable_bb_by_dfs_search(minfo);
    // A builder without work memory builds nothing; later stages need the list.
    if (minfo->n_dfs_list < 2)
        return JIT_FAIL_RETURN;
    jit_wmem_reset(minfo->wsid_local);
    return JIT_SUCCESS_RETURN;
}
