// NOP slots in a block's quadruple array: removed quadruples opened before and after one
// position, for a pass to overwrite with the quadruples it builds there.
#include <cassert>
#include <cstring>
#include <initializer_list>

#include "jit_frontend.h"
#include "jit_qopt.h"

void init_nop_codeattr(CattrT ca)
{
    ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    Quadruple &q = QUAD(ca);
    q.tag_opc = TAG_OPC_EXCEPTION_FREE | TAG_OPC_REMOVED;
    q.tag_opc2 = 0;
    q.imm.imm32 = 0;
    for (data_unit *du : {&q.destination, &q.source.s.first, &q.source.s.second}) {
        du->unit.tag = 0;
        du->unit.d.data = 0;
        du->color = du->color_aux = 0;
        du->meantime = 0;
        du->ref_chain.ref.pos = 0;
    }
    q.mb = nullptr;
    q.int_occupied_color = q.fp_occupied_color = 0;
    ca->info_offset = 0;
    ca->nvinfo = nullptr;
    ca->bc_pos = 0;
}

bool_t InsertNOP_codeattr(MinfoT *minfo, int bbidx, int tgtidx, int before_nop, int after_nop, int *chg_offset)
{
    assert(before_nop >= 0 && after_nop >= 0);
    *chg_offset = 0;
    BBattrT *bb = minfo->bb_table[bbidx];
    const int ncode = (int)bb->n_code;
    const int added = before_nop + after_nop;
    if (added <= 0)
        return TRUE;
    assert(tgtidx >= 0 && tgtidx < ncode);
    const int ncode_new = ncode + added;
    auto *table = static_cast<CattrT *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(CattrT) * (size_t)ncode_new));
    if (table == nullptr)
        return FALSE;
    CattrT run = nullptr;
    if (added == 1 && minfo->top_free_cattr_single != nullptr) {
        run = static_cast<CattrT>(minfo->top_free_cattr_single);
        minfo->top_free_cattr_single = *reinterpret_cast<void **>(run);
    } else {
        run = static_cast<CattrT>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(codeattribute) * (size_t)added));
        if (run == nullptr)
            return FALSE;
    }
    CattrT *old = bb->ca_table;
    *chg_offset = before_nop;
    bb->n_code = (uint32_t)ncode_new;
    minfo->n_code += added;
    bb->ca_table_size = (uint32_t)ncode_new;
    bb->ca_table = table;

    // From the end: the entries behind the target, the slots after it (the last slot takes the
    // run's first record), the target, the slots before it, the entries in front of it.
    int behind = ncode - tgtidx - 1;
    if (behind > 0)
        catbl_ncopy(&table[tgtidx + added + 1], &old[tgtidx + 1], behind);
    int next = 0;
    for (int k = tgtidx + before_nop + after_nop; k > tgtidx + before_nop; k--) {
        table[k] = &run[next++];
        init_nop_codeattr(table[k]);
    }
    table[tgtidx + before_nop] = old[tgtidx];
    for (int k = tgtidx + before_nop - 1; k >= tgtidx; k--) {
        table[k] = &run[next++];
        init_nop_codeattr(table[k]);
    }
    if (tgtidx >= 1)
        catbl_ncopy(table, old, tgtidx);
    return TRUE;
}
