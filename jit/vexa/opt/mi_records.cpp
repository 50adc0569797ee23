// The inlining analysis record of a compilation, the summaries it owns and the copies of call
// site lists made for a node of the call tree.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cattr_gen.h"
#include "jit_compile.h"
#include "jit_frontend.h"

// The record lives in the compilation's main pool and allocates there: it dies with the
// compilation, whatever way the compilation ends.
void *allocate_miainfo(MinfoT *minfo, ExecEnv *ee)
{
    MIainfoT *ai = static_cast<MIainfoT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(MIainfoT)));
    memset(ai, 0, sizeof *ai);
    ai->_wsid = minfo->wsid;
    ai->_method_info = minfo;
    ai->_crinfo_cache = minfo->_crinfo;
    ai->_ee = ee;
    ai->_total_nlocals = (uint16_t)minfo->nlocals;
    MIsinfoT *mis = static_cast<MIsinfoT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(MIsinfoT)));
    memset(mis, 0, sizeof *mis);
    mis->_mb = minfo->mb;
    ai->_misinfo = mis;
    ai->_mct_node._misinfo = mis;
    ai->_mct_node._stackframe_index = 0;
    ai->_mi2_control = mi2_control_global_flags;
    return ai;
}

MIainfoT *mi_ainfo(MinfoT *minfo)
{
    return minfo != nullptr ? static_cast<MIainfoT *>(minfo->miainfo) : nullptr;
}

namespace {

// Target slots of a record: one; three for a resolved virtual site, four for a resolved
// interface site. A site whose target is still a signature has one, whatever its call kind.
size_t milist_slots(const MIilistT *mp)
{
    if ((mp->_attr & MIIATTR_TARGET_KIND_MASK) == 0)
        return 1;
    if (Is_interface_milist(mp))
        return 4;
    return Is_specialized_milist(mp) ? 3 : 1;
}

size_t milist_size(const MIilistT *mp)
{
    return sizeof(MIilistT) + (milist_slots(mp) - 1) * sizeof(MImethodT);
}

template <typename T> T *copy_array(MEM_CTR_ID_T wsid, const T *src, size_t n)
{
    if (src == nullptr || n == 0)
        return nullptr;
    T *dst = static_cast<T *>(jit_wmem_alloc(TRUE, wsid, n * sizeof(T)));
    memcpy(dst, src, n * sizeof(T));
    return dst;
}

MIpinfoT *copy_param_info(const MIilistT *mp, MEM_CTR_ID_T wsid)
{
    const MIpinfoT *src = mp->_param_info;
    MIpinfoT *dst = static_cast<MIpinfoT *>(jit_wmem_alloc(TRUE, wsid, sizeof(MIpinfoT)));
    *dst = *src;
    dst->_parameter_attr = copy_array(wsid, src->_parameter_attr, src->_n_param);
    dst->_parameter_pos = copy_array(wsid, src->_parameter_pos, src->_n_param);
    if (src->_lvar_conv_table != nullptr) {
        MethodBlock *target = Get_target_mb_milist(mp);
        size_t n = target != nullptr ? (size_t)target->args_size + 1 : 1;
        dst->_lvar_conv_attr = copy_array(wsid, src->_lvar_conv_attr, n);
        dst->_lvar_conv_table = copy_array(wsid, src->_lvar_conv_table, n);
    }
    dst->_callee_list = nullptr;
    dst->_sf_suppl_index = SF_SUPPL_NOT_SET;
    return dst;
}

} // namespace

MIilistT *duplicate_milist(MIilistT *mp, MIilistT *end_mp, MCTnodeT *node, MIainfoT *miainfo)
{
    size_t total = 0;
    for (MIilistT *p = mp; p != nullptr && p != end_mp; p = p->_next)
        total += milist_size(p);
    if (total == 0)
        return nullptr;
    char *block = static_cast<char *>(jit_wmem_alloc(TRUE, miainfo->_wsid, total));
    MIilistT *first = nullptr, *last = nullptr;
    size_t used = 0;
    for (MIilistT *p = mp; p != nullptr && p != end_mp; p = p->_next) {
        size_t size = milist_size(p);
        MIilistT *copy = reinterpret_cast<MIilistT *>(block + used);
        used += size;
        memcpy(copy, p, size);
        copy->_next = nullptr;
        if (node != nullptr)
            copy->_caller_mct_node = node;
        if (p->_param_info != nullptr)
            copy->_param_info = copy_param_info(p, miainfo->_wsid);
        if (last != nullptr)
            last->_next = copy;
        else
            first = copy;
        last = copy;
    }
    return first;
}

MIilistT *duplicate_callee_list_to_milist(MIsinfoT *misinfo, MCTnodeT *node, MIainfoT *miainfo)
{
    return duplicate_milist(misinfo->_callee_list, nullptr, node, miainfo);
}

// ---------------------------------------------------------------------------------------
// The position of a call site once the front end has placed its instruction

void update_location_info_of_method_invocation_info(MIilistT *mp, codeposT *pc2bb_table, MinfoT *minfo)
{
    const codeposT &at = pc2bb_table[mp->_pos._pc];
    mp->_pos._cfg._bb_idx = (int16_t)at.bb_no;
    mp->_pos._cfg._ca_idx = (int16_t)at.offset;
    mp->_attr &= ~MIIATTR_POS_BY_PC;
    if (!Is_do_execution_milist(mp))
        return;
    MIpinfoT *pi = mp->_param_info;
    assert(pi != nullptr && "a site to carry out has its parameter information");
    if (pi == nullptr || pi->_parameter_pos == nullptr)
        return;
    // Each argument's load: its index when it lies in the call's block, -1 when it has no
    // offset or lies in an earlier block (blocks are numbered in bytecode order, and the load
    // comes before the call).
    for (int k = 0; k < pi->_n_param; k++) {
        MIposT *pp = &pi->_parameter_pos[k];
        pp->_cfg._bb_idx = (int16_t)at.bb_no;
        pp->_cfg._ca_idx = -1;
        if (pp->_pc < 0)
            continue;
        const codeposT &load = pc2bb_table[pp->_pc];
        assert(load.bb_no <= at.bb_no && "an argument is loaded before its call");
        if (load.bb_no == at.bb_no)
            pp->_cfg._ca_idx = (int16_t)load.offset;
    }
    // A dispatched site that can be guarded only by testing its receiver's class needs the
    // receiver's load beside the call: without class-hierarchy patches, or when its target is
    // decided half-way, a receiver loaded in another block leaves the call as it is.
    if (!Is_specialized_milist(mp) || pi->_n_param == 0)
        return;
    const bool_t no_patches = copt("NCHA") || cr_option(minfo->_crinfo, "NMI_CHAPATCH");
    if ((no_patches || Is_half_devirtualization_milist(mp)) && pi->_parameter_pos[0]._cfg._ca_idx == -1)
        mp->_attr &= ~(MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING);
}

// ---------------------------------------------------------------------------------------
// Summaries of analysed callees, their callers, call-tree nodes, new blocks, supplement indexes

void close_miainfo(MIainfoT *miainfo)
{
    // The record allocates in the compilation's main pool already: nothing to free. The
    // analysis queues end here; later users of the record allocate in the main pool.
    MinfoT *minfo = miainfo->_method_info;
    if (miainfo->_crinfo_cache != nullptr)
        miainfo->_crinfo_cache->_current_mccinfo = nullptr;
    miainfo->_unused_queue_head = miainfo->_mistack_queue_head = miainfo->_mistack_queue_tail = nullptr;
    miainfo->_wsid = minfo->wsid;
}

MIsinfoT *setup_misinfo_for_analyzed_invocation(MinfoT *minfo, MethodBlock *mb, MIsinfoT *caller)
{
    MIainfoT *ai = mi_ainfo(minfo);
    MIsinfoT *mis = static_cast<MIsinfoT *>(jit_wmem_alloc(FALSE, ai->_wsid, sizeof(MIsinfoT)));
    if (mis == nullptr)
        return nullptr;
    memset(mis, 0, sizeof *mis);
    mis->_mb = mb;
    if (caller != nullptr)
        add_a_misinfo_to_caller_list(minfo, caller, mis);
    return mis;
}

MIsinfoT *search_existing_misinfo(MinfoT *minfo, MethodBlock *mb)
{
    MIainfoT *ai = mi_ainfo(minfo);
    for (MIsinfoT *s = ai->_hash[mb->code_length & 7]; s != nullptr; s = s->_next_hash_entry)
        if (s->_mb == mb)
            return s;
    return nullptr;
}

void add_a_misinfo_to_caller_list(MinfoT *minfo, MIsinfoT *parent, MIsinfoT *child)
{
    for (MIslistT *l = child->_caller_list; l != nullptr; l = l->_next)
        if (l->_misinfo == parent)
            return;
    MIslistT *l = static_cast<MIslistT *>(jit_wmem_alloc(TRUE, mi_ainfo(minfo)->_wsid, sizeof(MIslistT)));
    l->_misinfo = parent;
    l->_next = child->_caller_list;
    child->_caller_list = l;
}

BBattrT *allocate_a_bbattr(MinfoT *minfo, int32_t bb_idx, MethodBlock *belonging_mb, uint32_t attr,
                           int32_t n_fwd_entry, int32_t n_code)
{
    // Every new block goes into the method's table at its index, which the table expansion
    // before the pass must have made room for.
    if (bb_idx < 0 || bb_idx >= minfo->bb_table_size)
        jit_table_full(minfo, "blocks");
    BBattrT *bb = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBattrT)));
    memset(bb, 0, sizeof *bb);
    bb->attr = attr & 0x3a203u;
    bb->bb_id = (BBidxT)bb_idx;
    bb->mb = belonging_mb;
    bb->n_bwd_entry = 1;
    bb->n_fwd_entry = n_fwd_entry;
    if (n_fwd_entry > 0)
        bb->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)n_fwd_entry * sizeof(BBidxT)));
    bb->n_code = (uint32_t)n_code;
    if (n_code > 0) {
        bb->ca_table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, ((size_t)n_code + 1) * sizeof(CattrT)));
        memset(bb->ca_table, 0, ((size_t)n_code + 1) * sizeof(CattrT));
        bb->ca_table_size = (uint32_t)n_code;
    }
    bb->try_region_no = -1;
    bb->cfinfo_idx = (uint32_t)-1;
    bb->rsfs_idx = SF_SUPPL_NOT_SET;
    return bb;
}

MCTnodeT *allocate_mct_node(MIilistT *mp, MIsinfoT *callee, MCTnodeT *caller, MIainfoT *miainfo)
{
    MCTnodeT *n = static_cast<MCTnodeT *>(jit_wmem_alloc(TRUE, miainfo->_wsid, sizeof(MCTnodeT)));
    memset(n, 0, sizeof *n);
    n->_stackframe_index = SF_SUPPL_NOT_SET;
    n->_depth = (int16_t)(caller->_depth + 1);
    n->_misinfo = callee;
    n->_maxstack = callee->_mb->maxstack;
    n->_nlocals = callee->_mb->nlocals;
    n->_calling_mp = mp;
    n->_caller_mct_node = caller;
    n->_next = caller->_callee_mctn_list;
    caller->_callee_mctn_list = n;
    if ((caller->_attr & MCTATTR_DISPATCHED) || Is_specialized_milist(mp))
        n->_attr |= MCTATTR_DISPATCHED;
    if (Is_in_try_milist(mp))
        n->_attr |= MCTATTR_IN_TRY;
    if (Is_within_loop_milist(mp))
        n->_attr |= MCTATTR_IN_LOOP;
    if ((caller->_attr & MCTATTR_SYNC) || (callee->_mb->member.access & ACC_SYNCHRONIZED))
        n->_attr |= MCTATTR_SYNC;
    return n;
}

void set_suppl_index_to_mp(MIilistT *mp, MIainfoT *miainfo)
{
    MIpinfoT *pi = mp->_param_info;
    MCTnodeT *caller = mp->_caller_mct_node;
    assert(pi != nullptr && pi->_sf_suppl_index == SF_SUPPL_NOT_SET);
    assert(caller != nullptr && caller->_stackframe_index >= 0 && miainfo->_n_sf_supplement_info < 65534);
    int16_t index = (int16_t)++miainfo->_n_sf_supplement_info;
    SFilistT *e = static_cast<SFilistT *>(jit_wmem_alloc(TRUE, miainfo->_wsid, sizeof(SFilistT)));
    e->_mb = target_mb_milist(mp);
    e->_sf_index = index;
    e->_caller_sf_index = caller->_stackframe_index;
    e->_call_pc = mp->_pos._pc;
    e->_next = miainfo->_sf_info_list;
    miainfo->_sf_info_list = e;
    pi->_sf_suppl_index = index;
    if (pi->_callee_list != nullptr && pi->_callee_list->_caller_mct_node != nullptr)
        pi->_callee_list->_caller_mct_node->_stackframe_index = index;
}

MIqueueT *alloc_miqueue(MIainfoT *miainfo)
{
    MIqueueT *q = miainfo->_unused_queue_head;
    if (q != nullptr)
        miainfo->_unused_queue_head = q->_next;
    else
        q = static_cast<MIqueueT *>(jit_wmem_alloc(TRUE, miainfo->_wsid, sizeof(MIqueueT)));
    memset(q, 0, sizeof *q);
    return q;
}

void free_miqueue(MIqueueT *q, MIainfoT *miainfo)
{
    q->_next = miainfo->_unused_queue_head;
    miainfo->_unused_queue_head = q;
}
