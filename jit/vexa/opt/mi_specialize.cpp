// Specialization of the compiled method by the class of `this`: a copy of the body taken before
// inlining becomes the general version, entered from a guard at the method entry when `this` is
// not of the expected class; the compiled body, inlined as if it were, is the specialized one.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_mem.h"

namespace {

constexpr uint32_t MISATTR_GUARD_BY_PATCH = 0x800000u;
constexpr uint32_t ACMP1_COMPARE_METHOD = 1;
constexpr uint16_t JUMP_WHEN_NOT_EQUAL = 3;

CattrT fresh_code(MinfoT *minfo, uint32_t opc, uint32_t sub)
{
    CattrT ca = alloc_a_cattr_single(minfo);
    clear_cattr(ca, -1);
    ca->attr = (ca->attr & ~0xF00FFu) | opc | ((sub & 0xFu) << 16);
    return ca;
}

// A block of the version body: the attributes, successors and codes of the source block, each
// code record copied.
BBattrT *copy_block(MinfoT *minfo, const BBattrT *src, bool terminal)
{
    auto *bb = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBattrT)));
    memset(bb, 0, sizeof *bb);
    bb->try_region_no = -1;
    bb->cfinfo_idx = (uint32_t)-1;
    bb->rsfs_idx = SF_SUPPL_NOT_SET;
    bb->attr = src->attr;
    bb->ext_attr = src->ext_attr;
    bb->nest_level = src->nest_level;
    bb->loop_id = src->loop_id;
    bb->bb_id = src->bb_id;
    bb->n_bwd_entry = src->n_bwd_entry;
    bb->mb = src->mb;
    bb->try_region_no = src->try_region_no;
    bb->n_fwd_entry = src->n_fwd_entry;
    int32_t links = terminal ? src->n_bwd_entry : src->n_fwd_entry;
    if (links > 0 && src->fwd_entry != nullptr) {
        bb->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)links * sizeof(BBidxT)));
        memcpy(bb->fwd_entry, src->fwd_entry, (size_t)links * sizeof(BBidxT));
    }
    bb->n_code = src->n_code;
    bb->ca_table_size = src->n_code;
    if (src->n_code > 0) {
        bb->ca_table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)(src->n_code + 1) * sizeof(CattrT)));
        memset(bb->ca_table, 0, (size_t)(src->n_code + 1) * sizeof(CattrT));
        for (uint32_t i = 0; i < src->n_code; i++) {
            bb->ca_table[i] = alloc_a_cattr_single(minfo);
            codeattr_ncopy(&bb->ca_table[i], const_cast<CattrT *>(&src->ca_table[i]), 1);
        }
    }
    bb->entry_int_stack_index = src->entry_int_stack_index;
    bb->entry_fp_stack_index = src->entry_fp_stack_index;
    bb->max_int_stack_index = src->max_int_stack_index;
    bb->max_fp_stack_index = src->max_fp_stack_index;
    bb->rsfs_idx = src->rsfs_idx;
    return bb;
}

bool_t patch_form_possible(MIainfoT *ai)
{
    MethodBlock *root = ai->_method_info->mb;
    return !copt("NCHA") && !cr_option(ai->_crinfo_cache, "NMI_CHAPATCH") &&
           IsDirectBind(nullptr, root->member.clazz, root) == root;
}

} // namespace

JIT_Result_type prepare_method_specialization_by_this(MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    MinfoT *o = ai->_original_method_info;
    // The version is copied before inlining: a method with inlined frames already, or with a
    // transfer point (which would have to live in exactly one version), is not specialized.
    if (o == nullptr || (minfo->method_attrib & MATTR_TRANSFER_POINT) || ai->_n_sf_supplement_info != 0 ||
        minfo->n_jsr_entry != 0 || minfo->n_exception_handler_entry != 0 || (minfo->mb->member.access & ACC_STATIC) ||
        minfo->n_bb < 3 || minfo->bb_table[0]->n_fwd_entry < 1 || minfo->bb_table[0]->fwd_entry[0] != 1)
        return JIT_FAIL_RETURN;
    if (patch_form_possible(ai))
        ai->_misinfo->_attr |= MISATTR_GUARD_BY_PATCH;
    else
        ai->_misinfo->_attr &= ~MISATTR_GUARD_BY_PATCH;
    memset(o, 0, sizeof *o);
    o->wsid = minfo->wsid;
    o->wsid_local = minfo->wsid_local;
    o->_crinfo = minfo->_crinfo;
    o->mb = minfo->mb;
    o->method_attrib = 0;
    o->n_code = minfo->n_code;
    o->n_invoke = minfo->n_invoke;
    o->n_syncpairs = minfo->n_syncpairs;
    o->n_syncpairs_exact = minfo->n_syncpairs_exact;
    o->n_objcache = minfo->n_objcache;
    o->n_jmp_table = minfo->n_jmp_table;
    o->n_bb = minfo->n_bb;
    o->bb_table_size = minfo->n_bb;
    o->bb_table = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)minfo->n_bb * sizeof(BBattrT *)));
    for (int32_t b = 0; b < minfo->n_bb; b++)
        o->bb_table[b] = copy_block(minfo, minfo->bb_table[b], b == minfo->n_bb - 1);
    return JIT_SUCCESS_RETURN;
}

void execute_method_specialization_by_this(MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    MinfoT *o = ai->_original_method_info;
    MethodBlock *root = minfo->mb;
    const int32_t b = minfo->n_bb;
    const bool patch = (ai->_misinfo->_attr & MISATTR_GUARD_BY_PATCH) != 0;
    BBattrT *T = ai->_terminal_bb;
    BBattrT *entry = minfo->bb_table[0];
    assert(o != nullptr && o->n_jsr_entry == 0);
    if (minfo->bb_table_size < b + o->n_bb)
        jit_table_full(minfo, "blocks");

    // The guard at the entry: the specialized version on the fall path, the general one (b + 1)
    // on the other.
    BBattrT *G = allocate_a_bbattr(minfo, b, root, 0, 2, 2);
    if (patch) {
        CattrT p = fresh_code(minfo, OPC_CHA_PATCH, 0);
        p->u.h.idx1 = (uint16_t)(CHAPATCH_OP_FALL_PATH | CHAPATCH_KIND_VIRTUAL | CHAPATCH_NOT_MERGEABLE |
                                 CHAPATCH_RECEIVER_LOCAL);
        p->e.ext_attr = 0;
        p->u.h.idx2 = (uint16_t)(b + 1);
        p->ext_attr2 = reinterpret_cast<uintptr_t>(root);
        p->u2.cb = root->member.clazz;
        G->ca_table[0] = p;
        G->n_code = 1;
    } else {
        assert(root->member.offset > 0);
        CattrT ld = fresh_code(minfo, OPC_ALOAD, 0);
        ld->u.h.idx1 = 0;
        CattrT cmp = fresh_code(minfo, OPC_ACMP1, ACMP1_COMPARE_METHOD);
        cmp->u.h.idx1 = JUMP_WHEN_NOT_EQUAL;
        cmp->e.ext_attr = (uintptr_t)(b + 1);
        cmp->ext_attr2 = reinterpret_cast<uintptr_t>(root);
        cmp->u2.cb = root->member.clazz;
        cmp->q.uraquad.u1.s1.data19.mtoffset_for_acmp1 = (uint16_t)root->member.offset;
        G->ca_table[0] = ld;
        G->ca_table[1] = cmp;
        G->n_code = 2;
    }
    G->ext_attr = BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH;
    G->n_bwd_entry = 1;
    G->n_fwd_entry = 2;
    G->fwd_entry[0] = entry->fwd_entry[0];
    G->fwd_entry[1] = (BBidxT)(b + 1);
    entry->fwd_entry[0] = (BBidxT)b;
    minfo->bb_table[b] = G;

    if (patch) {
        for (int32_t k = 1; k < b; k++)
            minfo->bb_table[k]->ext_attr |= BBEXT_CHA_PATCH;
        for (int32_t k = 0; k < T->n_bwd_entry && T->fwd_entry != nullptr; k++)
            minfo->bb_table[T->fwd_entry[k]]->ext_attr |= BBEXT_CHA_PATCH_2;
    }

    // The general version after the guard, its blocks numbered from b + 1.
    const int32_t jsr_offset = minfo->n_jsr_entry, sync_offset = minfo->n_syncpairs;
    int32_t next = b + 1;
    for (int32_t k = 1; k <= o->n_bb - 2; k++, next++) {
        BBattrT *copy = duplicate_a_bbattr_for_inlining(next, o->bb_table[k], b, 0, jsr_offset, sync_offset, 0, G,
                                                        nullptr, T, o->n_bb - 1, minfo);
        copy->try_region_no = o->bb_table[k]->try_region_no;
        minfo->bb_table[next] = copy;
    }
    minfo->n_bb = next;
    minfo->n_syncpairs += o->n_syncpairs;
    minfo->n_syncpairs_exact += o->n_syncpairs_exact;
    minfo->n_invoke += o->n_invoke;
    minfo->n_objcache += o->n_objcache;
    minfo->n_jmp_table += o->n_jmp_table;
    for (int32_t k = b + 1; k < next; k++)
        minfo->bb_table[k]->ext_attr |= BBEXT_RARE_PATH;
    minfo->method_attrib |= MATTR_RARE_PATHS;
}
