// The inlining analysis record of a compilation, the summaries it owns and the copies of call
// site lists made for a node of the call tree.
#include <cstring>

#include "jit_bytecode.h"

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
