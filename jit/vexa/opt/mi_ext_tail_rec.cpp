// Extended tail recursion: an int method whose one recursive call is combined with a value before
// its result is returned (n * f(n - 1), f(n - 1) + k, (x - f(...)) * ... ) becomes a loop. The call
// stores its new arguments and folds the combination into accumulator locals; the block after the
// call becomes the block that sets the accumulators when the method is entered; the base case
// applies them to its value before it returns.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_loop.h"

namespace {

constexpr uint16_t TAG2_CONST = 0x0008;

bool_t is_combining_op(CattrT ca)
{
    if (Get_OPC(ca) != OPC_IOP2)
        return FALSE;
    uint32_t op = ca->u.h.idx1;
    return op == OPB_ADD || op == OPB_SUB || op == OPB_MUL;
}

bool_t ends_with_goto(const BBattrT *bb)
{
    return bb->n_fwd_entry == 1 && bb->n_code > 0 && Get_OPC(bb->ca_table[bb->n_code - 1]) == OPC_GOTO;
}

// Writes the records of one block's new table.
struct writer {
    MinfoT *minfo;
    CattrT *slots;
    uint32_t size;
    uint32_t n = 0;
    int32_t pc;

    CattrT fresh(uint32_t opc, uint32_t idx1)
    {
        assert(n < size);
        CattrT ca = alloc_a_cattr_single(minfo);
        clear_cattr(ca, pc);
        ca->attr = opc;
        ca->u.h.idx1 = (uint16_t)idx1;
        slots[n++] = ca;
        return ca;
    }
    void load(int32_t local) { fresh(OPC_ILOAD, (uint32_t)local); }
    void store(int32_t local) { fresh(OPC_ISTORE, (uint32_t)local); }
    void op2(uint32_t op) { fresh(OPC_IOP2, op); }
    void constant(int32_t value)
    {
        CattrT ca = fresh(OPC_ICONST, 0);
        ca->q.uraquad.reserved3.imm32 = (uint32_t)value;
        ca->q.uraquad.reserved2 |= TAG2_CONST;
    }
    void negate(int32_t local)
    {
        load(local);
        fresh(OPC_IOP1, OPU_NEG);
        store(local);
    }
    // Each record of `from` copied into a new record.
    void copy(CattrT *from, uint32_t count)
    {
        assert(n + count <= size);
        catbl_ncopy_with_allocation(&slots[n], from, count, minfo);
        n += count;
    }
    void take(CattrT ca)
    {
        assert(n < size);
        slots[n++] = ca;
    }
};

writer new_table(MinfoT *minfo, uint32_t size, int32_t pc)
{
    CattrT *slots = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, ((size_t)size + 1) * sizeof(CattrT)));
    memset(slots, 0, ((size_t)size + 1) * sizeof(CattrT));
    return writer{minfo, slots, size, 0, pc};
}

void install(BBattrT *bb, writer &w)
{
    bb->ca_table = w.slots;
    bb->ca_table_size = w.size;
    bb->n_code = w.n;
}

int32_t new_local(EtrT *r)
{
    return r->lvar_offset + r->n_works++;
}

// The outer level of the loop that holds `bb`, or null outside loops.
LattrT *outer_level(MinfoT *minfo, const BBattrT *bb)
{
    if (!Is_inloop_bbattr(bb) || minfo->loop_table == nullptr || bb->loop_id < 0 || bb->loop_id >= minfo->n_loops)
        return nullptr;
    return minfo->loop_table[bb->loop_id]->outer;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Applicability

bool_t is_good_code_sequence_for_extended_tail_recursion(BBattrT *return_bb)
{
    uint32_t n = return_bb->n_code;
    if (n < 2 || n > 4)
        return FALSE;
    CattrT *c = return_bb->ca_table;
    if (Get_OPC(c[n - 1]) != OPC_IRETURN || !is_combining_op(c[n - 2]))
        return FALSE;
    uint32_t last_op = c[n - 2]->u.h.idx1;
    if (n == 3)
        return Get_OPC(c[0]) == OPC_ILOAD;
    if (n == 4) {
        if (!is_combining_op(c[0]) || Get_OPC(c[1]) != OPC_ILOAD)
            return FALSE;
        uint32_t first_op = c[0]->u.h.idx1;
        return last_op == OPB_MUL ? first_op == OPB_MUL : first_op != OPB_MUL;
    }
    return TRUE;
}

MIilistT *get_mp_if_applicable_for_extended_tail_recursion(MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    MethodBlock *mb = minfo->mb;
    const char *ret = strchr(mb->member.signature, ')');
    if (ret == nullptr || ret[1] != 'I' || mb->exception_table_length > 0 || minfo->n_exception_handler_entry > 0 ||
        ai->_misinfo->_n_jsr != 0 || minfo->n_jsr_entry > 0)
        return nullptr;
    MIilistT *mp = nullptr;
    int32_t candidates = 0;
    for (MImplistT *c = ai->_recursive_unfolding_cache._head; c != nullptr; c = c->_next) {
        if (Get_classify_milist(c->_mp) == MI_CLASSIFY_UNFOLD) {
            mp = c->_mp;
            candidates++;
        }
    }
    if (candidates != 1 || !Is_pos_by_cfg_milist(mp) || mp->_pos._cfg._bb_idx <= 0 ||
        mp->_pos._cfg._bb_idx >= minfo->n_bb - 1)
        return nullptr;
    BBattrT *term = minfo->bb_table[minfo->n_bb - 1];
    if (term->n_bwd_entry != 2)
        return nullptr;
    for (int32_t i = 0; i < 2; i++) {
        BBattrT *p = minfo->bb_table[term->fwd_entry[i]];
        if (p->n_code == 0 || !is_method_return(p->ca_table[p->n_code - 1]))
            return nullptr;
    }
    BBattrT *B = minfo->bb_table[mp->_pos._cfg._bb_idx];
    if (B->n_fwd_entry != 1 || Is_inloop_bbattr(B) || B->n_code == 0 ||
        (uint32_t)mp->_pos._cfg._ca_idx != B->n_code - 1)
        return nullptr;
    BBattrT *R = minfo->bb_table[B->fwd_entry[0]];
    if (R->n_bwd_entry != 1 || !is_good_code_sequence_for_extended_tail_recursion(R))
        return nullptr;
    // The body starts with a block of its own code, which the loop can repeat: neither the call
    // block nor one that leaves the method.
    BBattrT *top = minfo->bb_table[minfo->bb_table[0]->fwd_entry[0]];
    if (top == B || top == R || Is_inloop_bbattr(top))
        return nullptr;
    for (int32_t i = 0; i < top->n_fwd_entry; i++)
        if (top->fwd_entry[i] == term->bb_id)
            return nullptr;
    // The base case must be reached without the call: a loop must be able to end.
    return has_return_avoiding_blocks(minfo, &B, 1) ? mp : nullptr;
}

// ---------------------------------------------------------------------------------------
// The three rewritten blocks

void modify_invoke_bb(MinfoT *minfo, EtrT *r, MIilistT *mp)
{
    BBattrT *B = r->invoke_bb, *top = r->top_bb;
    // A first block that holds no more than a jump to the rest of the body is entered as it is
    // (its code runs once per round); any other is repeated at the end of the call block.
    bool_t repeat_top = !ends_with_goto(top);
    uint32_t n_top = repeat_top ? top->n_code : 0;
    bool_t arg_local = r->succ_lvar >= 0 && (uint32_t)r->succ_lvar < r->args_size;
    uint32_t ncode = (B->n_code - 1) + (arg_local ? 2 : 0) + n_top;
    if (r->pred_work >= 0)
        ncode += r->pred_op == OPB_SUB ? 8 : 3;
    if (r->succ_work >= 0)
        ncode += 4 + (r->succ_op_work >= 0 ? 2 : 0) + (r->pred_op == OPB_SUB ? 3 : 0);
    writer w = new_table(minfo, ncode + r->args_size + 3, mp->_pos._pc);
    for (uint32_t i = 0; i + 1 < B->n_code; i++)
        w.take(B->ca_table[i]);
    if (arg_local) {
        // The value must survive the stores of the new arguments.
        w.load(r->succ_lvar);
        w.store(r->lvar_offset);
        r->succ_lvar = r->lvar_offset++;
    }
    if (r->args_size > 0)
        w.n += (uint32_t)gen_self_call_arguments(minfo, mp, &w.slots[w.n], 0, TRUE, 0);
    uint32_t combine = r->is_multiplier ? OPB_MUL : OPB_ADD;
    if (r->pred_work >= 0) {   // the value x is on top of the stack
        if (r->pred_op == OPB_SUB) {
            w.load(r->pred_op_work);
            w.op2(OPB_MUL);
        }
        w.load(r->pred_work);
        w.op2(combine);
        w.store(r->pred_work);
        if (r->pred_op == OPB_SUB)
            w.negate(r->pred_op_work);
    }
    if (r->succ_work >= 0) {
        w.load(r->succ_lvar);
        if (r->succ_op_work >= 0) {
            w.load(r->succ_op_work);
            w.op2(OPB_MUL);
        }
        w.load(r->succ_work);
        w.op2(combine);
        w.store(r->succ_work);
        if (r->pred_op == OPB_SUB)
            w.negate(r->succ_op_work);
    }
    if (repeat_top)
        w.copy(top->ca_table, top->n_code);
    assert(w.n <= ncode + r->args_size + 2);
    install(B, w);
    if (!repeat_top)
        return;
    // The copy of the first block's last instruction chooses among its successors: the fall-through
    // one through the trampoline, the others directly.
    if (top->n_fwd_entry > B->n_fwd_entry) {
        BBidxT *s = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)top->n_fwd_entry * sizeof(BBidxT)));
        s[0] = B->fwd_entry[0];
        B->fwd_entry = s;
    }
    B->n_fwd_entry = top->n_fwd_entry;
    for (int32_t i = 1; i < top->n_fwd_entry; i++) {
        B->fwd_entry[i] = top->fwd_entry[i];
        BBattrT *succ = minfo->bb_table[top->fwd_entry[i]];
        if (LattrT *outer = outer_level(minfo, succ)) {
            for (BBlistT *l = outer->pre_entry; l != nullptr; l = l->next)
                if (l->bbattr == top)
                    l->bbattr = B;
        }
    }
}

void setup_ini_bb(MinfoT *minfo, EtrT *r)
{
    BBattrT *ini = r->ini_bb, *top = r->top_bb;
    writer w = new_table(minfo, (uint32_t)(2 * r->n_works) + top->n_code, -1);
    int32_t neutral = r->is_multiplier ? 1 : 0;
    if (r->pred_work >= 0) {
        w.constant(neutral);
        w.store(r->pred_work);
    }
    if (r->pred_op_work >= 0) {
        w.constant(1);
        w.store(r->pred_op_work);
    }
    if (r->succ_work >= 0) {
        w.constant(neutral);
        w.store(r->succ_work);
    }
    if (r->succ_op_work >= 0) {
        assert(r->succ_op == OPB_SUB || r->succ_op == OPB_ADD);
        w.constant(r->succ_op == OPB_SUB ? -1 : 1);
        w.store(r->succ_op_work);
    }
    w.copy(top->ca_table, top->n_code);
    install(ini, w);
    ini->n_fwd_entry = top->n_fwd_entry;
    ini->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)top->n_fwd_entry * sizeof(BBidxT)));
    memcpy(ini->fwd_entry, top->fwd_entry, (size_t)top->n_fwd_entry * sizeof(BBidxT));
    ini->n_bwd_entry = 1;
    ini->attr = top->attr & ~BBATTR_UNREACHABLE_CODE;
    ini->mb = top->mb;
    for (int32_t i = 0; i < top->n_fwd_entry; i++) {
        if (LattrT *outer = outer_level(minfo, minfo->bb_table[top->fwd_entry[i]])) {
            BBlistT *l = static_cast<BBlistT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBlistT)));
            l->bbattr = ini;
            l->next = outer->pre_entry;
            outer->pre_entry = l;
        }
    }
}

void modify_another_return_bb(MinfoT *minfo, EtrT *r)
{
    BBattrT *bb = r->another_return_bb;
    uint32_t n = bb->n_code + (r->pred_work >= 0 ? 2 : 0) + (r->pred_op_work >= 0 ? 2 : 0) +
                 (r->succ_work >= 0 ? 2 : 0);
    CattrT last = bb->ca_table[bb->n_code - 1];
    writer w = new_table(minfo, n, last->q.uraquad.u1.s1.data19.pc);
    uint32_t combine = r->is_multiplier ? OPB_MUL : OPB_ADD;
    if (r->pred_work >= 0) {
        w.load(r->pred_work);
        if (r->pred_op == OPB_SUB)
            w.load(r->pred_op_work);
    }
    for (uint32_t i = 0; i + 1 < bb->n_code; i++)
        w.take(bb->ca_table[i]);
    if (r->pred_work >= 0) {
        if (r->pred_op == OPB_SUB)
            w.op2(OPB_MUL);
        w.op2(combine);
    }
    if (r->succ_work >= 0) {
        w.load(r->succ_work);
        w.op2(combine);
    }
    w.fresh(OPC_IRETURN, 0);
    install(bb, w);
}

// ---------------------------------------------------------------------------------------
// The transformation

void do_extended_tail_recursion(MIilistT *mp, MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    BBattrT **t = minfo->bb_table;
    EtrT r{};
    // The loop tables are built after the inliner, so no exit count has to follow the edges
    // this rewrite removes and adds.
    assert(minfo->n_loops == 0);
    r.invoke_bb = t[mp->_pos._cfg._bb_idx];
    assert(r.invoke_bb->n_fwd_entry == 1 && !Is_inloop_bbattr(r.invoke_bb));
    r.return_bb = t[r.invoke_bb->fwd_entry[0]];
    r.terminal_bb = ai->_terminal_bb;
    r.ini_bb = r.return_bb;
    r.args_size = minfo->mb->args_size;
    r.lvar_offset = minfo->nlocals;
    r.pred_work = r.pred_op = r.pred_op_work = r.succ_lvar = r.succ_work = r.succ_op = r.succ_op_work = -1;
    CattrT *rc = r.return_bb->ca_table;
    assert(r.return_bb->n_code >= 2 && r.return_bb->n_code <= 4);
    r.pattern_no = (int32_t)r.return_bb->n_code - 1;
    switch (r.pattern_no) {
    case 1:
        r.pred_work = new_local(&r);
        r.pred_op = rc[0]->u.h.idx1;
        if (r.pred_op == OPB_SUB)
            r.pred_op_work = new_local(&r);
        r.is_multiplier = r.pred_op == OPB_MUL;
        break;
    case 2:
        r.succ_lvar = rc[0]->u.h.idx1;
        r.succ_work = new_local(&r);
        r.succ_op = rc[1]->u.h.idx1;
        if (r.succ_op == OPB_SUB)
            r.succ_op_work = new_local(&r);
        r.is_multiplier = r.succ_op == OPB_MUL;
        break;
    default:
        r.pred_work = new_local(&r);
        r.pred_op = rc[0]->u.h.idx1;
        if (r.pred_op == OPB_SUB)
            r.pred_op_work = new_local(&r);
        r.succ_lvar = rc[1]->u.h.idx1;
        r.succ_work = new_local(&r);
        r.succ_op = rc[2]->u.h.idx1;
        if (r.pred_op == OPB_SUB || r.succ_op == OPB_SUB)
            r.succ_op_work = new_local(&r);
        r.is_multiplier = r.succ_op == OPB_MUL;
        break;
    }
    r.op_return = (int32_t)Get_OPC(rc[r.return_bb->n_code - 1]);
    r.lvar_offset += r.n_works;

    // A first block that is also entered from inside the body gets a block in front of it that
    // only the entry reaches.
    BBattrT *entry = t[0];
    if (t[entry->fwd_entry[0]]->n_bwd_entry > 1) {
        int32_t first = entry->fwd_entry[0];
        BBattrT *T = allocate_a_bbattr(minfo, minfo->n_bb, minfo->mb, 0, 1, 1);
        CattrT jump = alloc_a_cattr_single(minfo);
        clear_cattr(jump, -1);
        jump->attr = OPC_GOTO;
        jump->e.ext_attr = (uintptr_t)first;
        T->ca_table[0] = jump;
        T->fwd_entry[0] = first;
        T->entry_fp_stack_index = t[first]->entry_fp_stack_index;
        T->max_fp_stack_index = t[first]->max_fp_stack_index;
        t[minfo->n_bb] = T;
        entry->fwd_entry[0] = T->bb_id;
        minfo->n_bb++;
        minfo->n_code++;
    }
    r.top_bb = t[entry->fwd_entry[0]];
    BBattrT *term = r.terminal_bb;
    assert(term->n_bwd_entry == 2);
    r.another_return_bb = t[term->fwd_entry[0] == r.return_bb->bb_id ? term->fwd_entry[1] : term->fwd_entry[0]];

    // The initialisation block takes the first block's place; the first block takes return_bb's.
    BBidxT top_id = r.top_bb->bb_id;
    r.top_bb->bb_id = r.ini_bb->bb_id;
    r.ini_bb->bb_id = top_id;

    int32_t n_before = (int32_t)(r.invoke_bb->n_code + r.top_bb->n_code + r.ini_bb->n_code + r.another_return_bb->n_code);
    modify_invoke_bb(minfo, &r, mp);
    setup_ini_bb(minfo, &r);
    modify_another_return_bb(minfo, &r);

    bool_t base_copied = FALSE;
    BBattrT *top = r.top_bb;
    if (!ends_with_goto(top)) {
        r.goto_bb = top;
        int32_t fall = top->fwd_entry[0];
        if (fall == r.another_return_bb->bb_id) {
            BBattrT *base = r.another_return_bb;
            writer w = new_table(minfo, base->n_code, -1);
            w.copy(base->ca_table, base->n_code);
            install(top, w);
            top->fwd_entry[0] = term->bb_id;
            base_copied = TRUE;
        } else {
            writer w = new_table(minfo, 1, -1);
            CattrT jump = w.fresh(OPC_GOTO, 0);
            jump->e.ext_attr = (uintptr_t)fall;
            install(top, w);
        }
        top->n_fwd_entry = 1;
    }
    top->n_bwd_entry = 1;
    // Each successor of the first block is now also reached from the call block (directly or
    // through the trampoline), except a base case that the trampoline repeats.
    for (int32_t i = 0; i < r.ini_bb->n_fwd_entry; i++)
        if (!(base_copied && i == 0))
            t[r.ini_bb->fwd_entry[i]]->n_bwd_entry++;

    t[r.ini_bb->bb_id] = r.ini_bb;
    t[top->bb_id] = top;
    r.ini_bb->BB_locals_tbl = nullptr;

    term->fwd_entry[0] = r.another_return_bb->bb_id;
    if (base_copied) {
        term->fwd_entry[1] = top->bb_id;
        term->n_bwd_entry = 2;
    } else {
        term->n_bwd_entry = 1;
    }
    minfo->n_code += (int32_t)(r.invoke_bb->n_code + top->n_code + r.ini_bb->n_code + r.another_return_bb->n_code) -
                     n_before;
    minfo->nlocals = jit_local_count(minfo, (uint32_t)r.lvar_offset, "the tail recursion's accumulators");
    minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + 2u, "the tail recursion's accumulators");
    mp->_attr |= MIIATTR_HAS_BEEN_INLINED;
    note_self_call_transformation("Accumulated", minfo, mp->_pos._pc);
}
