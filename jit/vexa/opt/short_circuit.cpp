// Short-circuit condition merging: `if (a != 0 || b != 0 || ...)` over int locals compiles to a
// chain of blocks, each loading one local and branching to the then-block when it is non-zero,
// the last one branching to the else-block when its local is zero. The chain becomes one block
// that loads and ORs all the locals and branches once.
#include <cassert>
#include <vector>

#include "jit_bcopt.h"
#include "jit_jump_conditions.h"

namespace {

bool is_load_and_compare(const BBattrT *bb, uint32_t at)
{
    return Get_OPC(bb->ca_table[at]) == OPC_ILOAD && Get_OPC(bb->ca_table[at + 1]) == OPC_ICMP1;
}

// A block of exactly a load and a compare with zero, entered from one block only.
bool is_link_block(const BBattrT *bb)
{
    return bb->n_code == 2 && bb->n_bwd_entry == 1 && bb->n_fwd_entry == 2 && is_load_and_compare(bb, 0);
}

bool same_loop(const BBattrT *a, const BBattrT *b)
{
    if (Is_inloop_bbattr(a))
        return Is_inloop_bbattr(b) && a->loop_id == b->loop_id;
    return !Is_inloop_bbattr(b);
}

CattrT new_instruction(MinfoT *minfo, uint32_t opc, uint16_t idx1)
{
    CattrT ca = static_cast<CattrT>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(codeattribute)));
    clear_cattr(ca, -1);
    ca->attr = opc;
    ca->u.h.idx1 = idx1;
    return ca;
}

uint16_t local_of(const BBattrT *bb) { return bb->ca_table[bb->n_code - 2]->u.h.idx1; }

} // namespace

bool_t check_and_transform_short_circuit_evaluation(MinfoT *minfo, BBattrT *t)
{
    if (t->n_code < 2 || t->n_fwd_entry != 2 || !is_load_and_compare(t, t->n_code - 2))
        return FALSE;
    const CattrT tc = t->ca_table[t->n_code - 1];
    if (tc->u.h.idx1 != JMP_NE)
        return FALSE;
    const BBidxT then_block = t->fwd_entry[1];
    std::vector<BBattrT *> chain;   // the blocks after T, the last one L
    for (BBattrT *f = minfo->bb_table[t->fwd_entry[0]];; f = minfo->bb_table[f->fwd_entry[0]]) {
        if (!is_link_block(f) || !same_loop(t, f))
            return FALSE;
        const CattrT fc = f->ca_table[1];
        chain.push_back(f);
        if (fc->u.h.idx1 == JMP_EQ && f->fwd_entry[0] == then_block)
            break;
        if (!(fc->u.h.idx1 == JMP_NE && f->fwd_entry[1] == then_block))
            return FALSE;
        if (chain.size() > (size_t)minfo->n_bb)
            return FALSE;
    }
    BBattrT *last = chain.back();
    const int32_t k = (int32_t)chain.size() - 1;
    assert(last->bb_id == t->bb_id + k + 1);
    BBattrT *then_bb = minfo->bb_table[then_block];
    assert(last->n_fwd_entry == 2 && then_bb->n_bwd_entry >= k + 2);

    // L's new code: the locals of T and of every chain block, ORed, then one compare.
    const int32_t n_new = 2 * k + 4;
    CattrT *code = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)(n_new + 1) * sizeof(CattrT)));
    int32_t n = 0;
    code[n++] = new_instruction(minfo, OPC_ILOAD, local_of(t));
    for (size_t i = 0; i < chain.size(); i++) {
        code[n++] = new_instruction(minfo, OPC_ILOAD, local_of(chain[i]));
        code[n++] = new_instruction(minfo, OPC_IOP2, OPB_OR);
    }
    CattrT cmp = new_instruction(minfo, OPC_ICMP1, JMP_EQ);
    cmp->e.ext_attr = (uintptr_t)last->fwd_entry[1];
    code[n++] = cmp;
    code[n] = nullptr;
    assert(n == n_new);

    if (t->n_code > 2) {
        t->n_code -= 2;
    } else {
        CattrT *one = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, 2 * sizeof(CattrT)));
        one[0] = new_instruction(minfo, OPC_OTHER | ((uint32_t)OTHERS_OP_NOP << 16), 0);
        one[1] = nullptr;
        t->ca_table = one;
        t->ca_table_size = 1;
        t->n_code = 1;
        minfo->n_code += 1;
    }
    for (int32_t i = 0; i < k; i++) {
        chain[(size_t)i]->attr |= BBATTR_UNREACHABLE_CODE;
        chain[(size_t)i]->n_fwd_entry = 0;
        chain[(size_t)i]->n_code = 0;
    }
    t->n_fwd_entry = 1;
    t->fwd_entry[0] = last->bb_id;
    delete_loop_exit_edge(minfo, t, then_block);   // T's edge to the then-block may have left a loop
    then_bb->n_bwd_entry -= k + 1;
    last->ca_table = code;
    last->ca_table_size = (uint32_t)n_new;
    last->n_code = (uint32_t)n_new;
    if (minfo->maxstack == minfo->mb->maxstack)
        minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + 1u, "a short-circuit condition");
    return TRUE;
}
