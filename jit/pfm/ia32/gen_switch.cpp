// Multi-way branches, constant tables and subroutine calls.
#include "gen_switch.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gen_driver.h"
#include "gen_native_code.h"
#include "gen_services.h"
#include "jit_regmgr.h"

void gen_jsr(INSTATTR *ia, OPINFO *toperand, int skip)
{
    assert(!is_op_vacant(toperand) && "!is_op_vacant(toperand)");
    int r = dynamic_reg_propa_if(ia, _get_rd_int_oprnd(ia, toperand, 1, -1), toperand);
    // mov r, imm32 in its 5-byte form: the immediate becomes the return address below.
    _gen_move_gr_i4(ia, reg_num[r], static_cast<int32_t>(JIT_PLACEHOLDER));
    CODEPTR imm = ia->ccp - 4;
    _assoc_int_oprnd(ia, toperand, r, 0, 0);
    gen_jmp_and_patch(ia, JMP_UNCOND, skip, ia->BB_tbl_idx, -1, 1);
    if (ia->pass == 2) {
        uint32_t ret = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ia->ccp));
        std::memcpy(imm, &ret, 4);
    }
}

// ---------------------------------------------------------------------------------------
// Data tables

void init_gen_datatable(MinfoT *mip) { mip->datatable_anchor = nullptr; }

void register_datatable(INSTATTR *ia, CattrT *cattr, uint8_t *addr, int data_type, int32_t val1, int32_t val2,
                        int size)
{
    if (ia->pass != 2) {
        ia->minfo->estimate_code_size += static_cast<uint32_t>(size);
        if (!ia->md->datatable_counted) {
            ia->minfo->estimate_code_size += 32;   // the table area's alignment
            ia->md->datatable_counted = 1;
        }
        return;
    }
    auto *d = static_cast<datatable_data *>(cg_wmem_alloc(ia, sizeof(datatable_data)));
    d->patch_table = addr;
    d->cattr = cattr;
    d->bbidx = val1;
    d->relative_base = reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(static_cast<uint32_t>(val2)));
    d->data_type = static_cast<char>(data_type);
    d->next = static_cast<datatable_data *>(ia->minfo->datatable_anchor);
    ia->minfo->datatable_anchor = d;
}

bool is_same_data(INSTATTR *ia, const datatable_data *a, const datatable_data *b)
{
    (void)ia;
    if (a->data_type != b->data_type)
        return false;
    if (a->data_type == DATATABLE_FLOAT)
        return a->bbidx == b->bbidx;
    if (a->data_type == DATATABLE_DOUBLE)
        return a->bbidx == b->bbidx && a->relative_base == b->relative_base;
    return false;
}

namespace {

void patch_address(INSTATTR *ia, const datatable_data *d)
{
    uint32_t here = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ia->ccp));
    if (ia->pass == 2 && d->patch_table != nullptr)
        std::memcpy(d->patch_table, &here, 4);
}

// The records of `type` in list order; each one followed directly by equal constants shares
// their entry (they are unlinked from the list).
void emit_constants(INSTATTR *ia, char type)
{
    auto **link = reinterpret_cast<datatable_data **>(&ia->minfo->datatable_anchor);
    while (*link != nullptr) {
        datatable_data *d = *link;
        if (d->data_type != type) {
            link = &d->next;
            continue;
        }
        patch_address(ia, d);
        while (d->next != nullptr && is_same_data(ia, d, d->next)) {
            patch_address(ia, d->next);
            d->next = d->next->next;
        }
        _gen_addr(ia, static_cast<uint32_t>(d->bbidx));
        if (type == DATATABLE_DOUBLE)
            _gen_addr(ia, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->relative_base)));
        link = &d->next;
    }
}

}  // namespace

void gen_datatable(INSTATTR *ia)
{
    auto *first = static_cast<datatable_data *>(ia->minfo->datatable_anchor);
    if (first == nullptr)
        return;
    _make_code_align(ia, 0, 32);
    emit_constants(ia, DATATABLE_DOUBLE);
    emit_constants(ia, DATATABLE_FLOAT);
    for (datatable_data *d = first; d != nullptr; d = d->next) {
        // Jump and constant tables belong to the switch and table-load emitters, which are
        // not part of this code generator yet: nothing registers them.
        assert((d->data_type == DATATABLE_DOUBLE || d->data_type == DATATABLE_FLOAT) && "a constant");
    }
}
