// Copies of blocks and code attributes. The inliner copies the blocks of a callee (a method
// specialised for a known receiver, a self-recursive call unfolded) into the method being
// compiled one block at a time, in ascending order: each copy gets its number, its successors,
// locals, subroutine indices, monitor pairs and inlined-frame indices moved by the caller's
// offsets, and, when the copy is an inlined body, the callee's returns become jumps to the block
// that receives control after the call. Beside it, the table helpers that the bytecode passes
// use to rewrite blocks in place.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"

namespace {

// The offsets of one block copy.
struct dup_offsets {
    int bb;
    int lvar;
    int jsrtbl;
    int syncid;
    int16_t sfsupp;
    int src_term_bb_index;
    BBattrT *return_bb;
};

// The call block's bits that pass to every copied block: its loop bits, unreachability, and
// whether it lies in a handler or a try region.
constexpr uint32_t INVOKE_BB_INHERITED =
    BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP | BBATTR_WITHIN_INNER_LOOP | BBATTR_UNREACHABLE_CODE |
    BBATTR_WITHIN_INNERMOST_LOOP | BBATTR_IN_HANDLER | BBATTR_IN_TRY;
static_assert(INVOKE_BB_INHERITED == 0x3a203u);

constexpr uint32_t NOP_ATTR = OPC_OTHER | ((uint32_t)OTHERS_OP_NOP << 16);
static_assert(NOP_ATTR == 0x50000u);

// Constant-table element kinds (attr bits 16-19 of OPC_LDCTABLE) and their entry sizes.
enum { LDCTABLE_FLOAT = 6, LDCTABLE_DOUBLE = 7, LDCTABLE_INT = 10, LDCTABLE_LONG = 11 };

void add16(uint16_t &field, int offset)
{
    field = (uint16_t)(field + offset);
}

bool in_sf_supplements(const MinfoT *minfo, int32_t idx)
{
    return (minfo->method_attrib & MATTR_SYNCHRONIZED_FRAMES) && idx >= 0 && idx < minfo->n_sf_supplement_info;
}

// Marks the block that a return jump names as its stack base. The blocks are copied in ascending
// order and the copy being built is not in the block table yet: a lower number is in the table,
// the copy's own number is the copy itself.
void mark_inline_stack_base(MinfoT *minfo, BBattrT *bbattr, int32_t bb_number)
{
    if (bb_number < id_bbattr(bbattr)) {
        minfo->bb_table[bb_number]->attr |= BBATTR_INLINE_STACK_BASE;
        return;
    }
    assert(bb_number == id_bbattr(bbattr) && "bb_offset+1 == id_bbattr (bbattr)");
    bbattr->attr |= BBATTR_INLINE_STACK_BASE;
}

// The callee's return becomes a jump of the given kind to the block that follows the call; its
// stack-base block is the copy of the callee's first block.
void make_return_jump(CattrT ca, uint32_t kind, const dup_offsets &o, BBattrT *bbattr, MinfoT *minfo)
{
    assert(kind <= 0x0f && "(uint32_t)(goto_op) <= 0x0f");
    clear_record_words(ca);
    ca->attr = OPC_GOTO | (kind << 16);
    ca->e.ext_attr = (uintptr_t)id_bbattr(o.return_bb);
    ca->u.sindex = o.bb + 1;
    mark_inline_stack_base(minfo, bbattr, o.bb + 1);
}

void copy_constant_table(CattrT ca, MinfoT *minfo)
{
    uint32_t kind = Get_OTHERS_OP(ca);
    size_t entry;
    if (kind == LDCTABLE_INT || kind == LDCTABLE_FLOAT)
        entry = 4;
    else if (kind == LDCTABLE_DOUBLE || kind == LDCTABLE_LONG)
        entry = 8;
    else {
        assert(!"a constant table of int, long, float or double entries");
        return;
    }
    size_t bytes = (size_t)ca->u.h.idx1 * entry;
    void *copy = jit_wmem_alloc(TRUE, minfo->wsid, bytes > 0 ? bytes : entry);
    if (bytes > 0)
        memcpy(copy, reinterpret_cast<const void *>(ca->e.ext_attr), bytes);
    ca->e.ext_attr = (uintptr_t)copy;
}

void adjust_goto(CattrT ca, const dup_offsets &o, BBattrT *bbattr, MinfoT *minfo)
{
    if ((int32_t)ca->e.ext_attr >= o.src_term_bb_index)
        return;   // a jump to the callee's terminal keeps its target
    ca->e.ext_attr = (uintptr_t)((int32_t)ca->e.ext_attr + o.bb);
    if (Get_OTHERS_OP(ca) != 0) {
        int32_t src_base = ca->u.sindex;
        ca->u.index += (uint32_t)(o.bb & 0xFFFF);
        mark_inline_stack_base(minfo, bbattr, src_base + o.bb);
    }
}

// Moves the numbers of one copied record by the offsets.
void adjust_record(CattrT ca, const dup_offsets &o, BBattrT *bbattr, MinfoT *minfo)
{
    uint32_t opc = Get_OPC(ca);
    switch (opc) {
    case OPC_ILOAD: case OPC_LLOAD: case OPC_FLOAD: case OPC_DLOAD: case OPC_ALOAD:
    case OPC_ISTORE: case OPC_LSTORE: case OPC_FSTORE: case OPC_DSTORE: case OPC_ASTORE:
    case OPC_IINC: case OPC_EALOAD: case OPC_EASTORE: case OPC_XSTORE:
        add16(ca->u.h.idx1, o.lvar);
        break;
    case OPC_ELOAD: case OPC_ESTORE:
        add16(ca->u.h.idx2, o.lvar);
        break;
    case OPC_SYNCENTER: case OPC_SYNCEXIT:
        add16(ca->u.h.idx1, o.syncid);
        add16(ca->u.h.idx2, o.lvar);
        if (Get_OTHERS_OP(ca) == 1)
            ca->e.ext_attr += (uintptr_t)o.lvar;
        break;
    case OPC_OTHER:
        if (Get_OTHERS_OP(ca) == OTHERS_OP_RET)
            add16(ca->u.h.idx1, o.lvar);
        else if (Get_OTHERS_OP(ca) == OTHERS_OP_RETURN && o.return_bb != nullptr)
            make_return_jump(ca, RETURN_GOTO, o, bbattr, minfo);
        break;
    case OPC_IRETURN: case OPC_LRETURN: case OPC_FRETURN: case OPC_DRETURN: case OPC_ARETURN:
        if (o.return_bb != nullptr)
            make_return_jump(ca, IRETURN_GOTO + (opc - OPC_IRETURN), o, bbattr, minfo);
        break;
    case OPC_ICMP1: case OPC_ICMP2: case OPC_ACMP1: case OPC_ACMP2:
        ca->e.ext_attr = (uintptr_t)((int32_t)ca->e.ext_attr + o.bb);
        break;
    case OPC_JSR:
        ca->u.sindex += o.jsrtbl;
        ca->e.ext_attr = (uintptr_t)((int32_t)ca->e.ext_attr + o.bb);
        break;
    case OPC_CHA_PATCH:
        add16(ca->u.h.idx2, o.bb);
        if ((ca->u.h.idx1 & 0x3000u) == 0x1000u)
            ca->e.ext_attr += (uintptr_t)o.lvar;
        break;
    case OPC_GOTO:
        adjust_goto(ca, o, bbattr, minfo);
        break;
    case OPC_LDCTABLE:
        copy_constant_table(ca, minfo);
        break;
    default:
        break;   // shares what it refers to; switch targets live in the successor array
    }
}

// The successor of the copy that stands for the source's terminal: the pseudo terminal of the
// method being compiled, or, for an inlined body whose block ends in a return, the return block.
int32_t terminal_successor(BBattrT *bb, BBattrT *src_bbattr, BBattrT *return_bb, BBattrT *dst_term_bb)
{
    if (return_bb != nullptr) {
        CattrT last = last_code_bbattr(src_bbattr);
        bool to_terminal = Get_OPC(last) == OPC_ATHROW;
        if (Get_OPC(last) == OPC_OTHER) {
            uint32_t op = Get_OTHERS_OP(last);
            assert((op == OTHERS_OP_RETURN || op == OTHERS_OP_RET) &&
                   "Get_OTHERS_OP (last_code_bbattr (src_bbattr)) == OTHERS_OP_RETURN");
            to_terminal = op == OTHERS_OP_RET;
        }
        if (!to_terminal) {
            return_bb->n_bwd_entry++;
            return id_bbattr(return_bb);
        }
    }
    dst_term_bb->fwd_entry[dst_term_bb->n_bwd_entry] = id_bbattr(bb);
    dst_term_bb->n_bwd_entry++;
    return id_bbattr(dst_term_bb);
}

// A new block as the front end starts its blocks, every stack index 0 and no method yet.
BBattrT *new_block(MinfoT *minfo, int bb_index)
{
    BBattrT *bb = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBattrT)));
    memset(bb, 0, sizeof *bb);
    bb->try_region_no = -1;
    bb->cfinfo_idx = (uint32_t)-1;
    bb->rsfs_idx = SF_SUPPL_NOT_SET;
    bb->bb_id = bb_index;
    return bb;
}

} // namespace

BBattrT *duplicate_a_bbattr_for_inlining(int bb_index, BBattrT *src_bbattr, int bb_offset, int lvar_offset,
                                         int jsrtbl_offset, int syncid_offset, int16_t sfsupp_offset,
                                         BBattrT *invoke_bb, BBattrT *return_bb, BBattrT *dst_term_bb,
                                         int src_term_bb_index, MinfoT *minfo)
{
    assert(lvar_offset >= 0 && "lvar_offset >= 0");
    BBattrT *bb = new_block(minfo, bb_index);
    bb->attr = (invoke_bb->attr & INVOKE_BB_INHERITED) | src_bbattr->attr;
    bb->ext_attr = src_bbattr->ext_attr;
    bb->nest_level = src_bbattr->nest_level;
    if (Is_unreach_bbattr(src_bbattr))
        return bb;

    assert(ncode_bbattr(src_bbattr) > 0 && "ncode_bbattr (src_bbattr) > 0");
    bb->n_code = bb->ca_table_size = src_bbattr->n_code;
    bb->ca_table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)bb->n_code * sizeof(CattrT)));
    bb->mb = src_bbattr->mb;
    assert(try_region_no_bbattr(src_bbattr) == -1 && "try_region_no_bbattr (src_bbattr) == -1");
    bb->try_region_no = src_bbattr->try_region_no;
    bb->rsfs_idx = src_bbattr->rsfs_idx;
    if (in_sf_supplements(minfo, src_bbattr->rsfs_idx))
        bb->rsfs_idx = (int16_t)(src_bbattr->rsfs_idx + sfsupp_offset);

    assert(nfwd_bbattr(src_bbattr) > 0 && "nfwd_bbattr (src_bbattr) > 0");
    bb->n_bwd_entry = src_bbattr->n_bwd_entry;
    bb->n_fwd_entry = src_bbattr->n_fwd_entry;
    bb->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)bb->n_fwd_entry * sizeof(BBidxT)));
    for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
        BBidxT s = src_bbattr->fwd_entry[i];
        bb->fwd_entry[i] = s != src_term_bb_index ? s + bb_offset
                                                  : terminal_successor(bb, src_bbattr, return_bb, dst_term_bb);
    }
    duplicate_codeattr_for_inlining(bb->ca_table, bb, src_bbattr->ca_table, src_bbattr->n_code, bb_offset,
                                    lvar_offset, jsrtbl_offset, src_bbattr, src_term_bb_index, return_bb,
                                    syncid_offset, sfsupp_offset, minfo);
    return bb;
}

void duplicate_codeattr_for_inlining(CattrT *cattr, BBattrT *bbattr, CattrT *src_cattr, uint32_t n_code,
                                     int bb_offset, int lvar_offset, int jsrtbl_offset, BBattrT *src_bbattr,
                                     int src_term_bb_index, BBattrT *src_return_bb, int syncid_offset,
                                     int16_t sfsupp_offset, MinfoT *minfo)
{
    (void)src_bbattr;
    const dup_offsets o = {bb_offset, lvar_offset, jsrtbl_offset, syncid_offset, sfsupp_offset,
                           src_term_bb_index, src_return_bb};
    for (uint32_t i = 0; i < n_code; i++) {
        CattrT ca = alloc_a_cattr_single(minfo);
        cattr[i] = ca;
        memcpy(ca, src_cattr[i], sizeof *ca);
        if (in_sf_supplements(minfo, ca->info_offset))
            ca->info_offset = (uint16_t)(ca->info_offset + sfsupp_offset);
        adjust_record(ca, o, bbattr, minfo);
    }
}

void fill_nop_in_bb(BBattrT *bbattr, int32_t start_idx, int32_t end_idx)
{
    for (int32_t i = start_idx; i <= end_idx; i++) {
        CattrT ca = bbattr->ca_table[i];
        clear_record_words(ca);
        ca->attr = NOP_ATTR;
    }
}

void codeattr_ncopy(CattrT *dst, CattrT *src, intptr_t size)
{
    if (size <= 0)
        return;
    if (src < dst && dst < src + size) {
        for (intptr_t i = size - 1; i >= 0; i--)
            memcpy(dst[i], src[i], sizeof(codeattribute));
    } else {
        for (intptr_t i = 0; i < size; i++)
            memcpy(dst[i], src[i], sizeof(codeattribute));
    }
}

void catbl_ncopy(CattrT *dst, CattrT *src, intptr_t size)
{
    if (size <= 0)
        return;
    if (src < dst && dst < src + size) {
        for (intptr_t i = size - 1; i >= 0; i--)
            dst[i] = src[i];
    } else {
        for (intptr_t i = 0; i < size; i++)
            dst[i] = src[i];
    }
}

void catbl_ncopy_with_allocation(CattrT *dst, CattrT *src, uint32_t n_code, MinfoT *minfo)
{
    if (n_code == 0)
        return;
    CattrT recs = static_cast<CattrT>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)n_code * sizeof(codeattribute)));
    for (uint32_t i = 0; i < n_code; i++) {
        dst[i] = &recs[i];
        memcpy(dst[i], src[i], sizeof(codeattribute));
    }
}
