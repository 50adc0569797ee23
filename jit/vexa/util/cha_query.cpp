// Class-hierarchy queries: whether a virtual or interface call has one target among the loaded
// classes (each positive answer records the assumption it relied on), the chain of overriding
// methods below a method, and the concrete targets of a virtual call.
#include <cassert>

#include "jit_cha.h"

namespace {

MethodBlock *slot_method(ClassClass *cb, uint32_t slot)
{
    methodtable *mt = cb->methodtable;
    if (mt == nullptr || slot >= cb->methodtable_size)
        return nullptr;
    return mt->methods[slot];
}

// Nodes from the caller's array (from its end towards its start), then from the pool.
CHTravIntf *take_node(MEM_CTR_ID_T wsid, CHTravIntf *cht_array, int *index)
{
    CHTravIntf *n;
    if (*index >= 0) {
        n = &cht_array[(*index)--];
    } else {
        assert(wsid != nullptr && "a pool for further nodes");
        n = static_cast<CHTravIntf *>(jit_wmem_alloc(FALSE, wsid, sizeof(CHTravIntf)));
        if (n == nullptr)
            return nullptr;
    }
    n->mb = nullptr;
    n->sibling = nullptr;
    n->child = nullptr;
    return n;
}

// The list starts at the first node made; every later node becomes that node's child, in place
// of the one before (with one overriding method below the queried one the list is exact).
bool create_list_hierarchy(CHTravIntf **cht, MEM_CTR_ID_T wsid, CHTravIntf *cht_array, int *n_cht_array, cha_p cp,
                           uint32_t offset)
{
    if (cp->has_other_loader)
        return false;
    cha_p overriding = nullptr;
    for (uint32_t i = 0; i < cp->n_subclass; i++) {
        if (cha_overrides(cp->subcp[i], offset)) {
            if (overriding != nullptr)
                return false;
            overriding = cp->subcp[i];
        }
    }
    if (overriding != nullptr) {
        CHTravIntf *n = take_node(wsid, cht_array, n_cht_array);
        if (n == nullptr)
            return false;
        n->mb = slot_method(overriding->cb, offset);
        if (*cht == nullptr)
            *cht = n;
        else
            (*cht)->child = n;
    }
    for (uint32_t i = 0; i < cp->n_subclass; i++) {
        if (!create_list_hierarchy(cht, wsid, cht_array, n_cht_array, cp->subcp[i], offset))
            return false;
    }
    return true;
}

void get_vcall_target_methods(cha_p cp, uint32_t offset, int32_t *n, MethodBlock **buf, int32_t max)
{
    if (*n < 0)
        return;
    if (cp->has_other_loader) {
        *n = -1;
        return;
    }
    if (cha_overrides(cp, offset)) {
        if (*n < max)
            buf[*n] = slot_method(cp->cb, offset);
        (*n)++;
    }
    for (uint32_t i = 0; i < cp->n_subclass && *n >= 0; i++)
        get_vcall_target_methods(cp->subcp[i], offset, n, buf, max);
}

// The implementation of the interface method in the one class that implements the interface
// (through sub-interfaces with one implementor each), or null.
MethodBlock *search_implemetation_method(cha_p cp, MethodBlock *intf_mb, int *offset, int *n_implements)
{
    for (;;) {
        cha_p cls = nullptr;
        cha_p sub_intf = nullptr;
        for (uint32_t i = 0; i < cp->n_subclass; i++) {
            cha_p e = cp->subcp[i];
            if (!cbIsInterface(e->cb)) {
                cls = e;
                break;
            }
            if (e->n_implements == 0)
                continue;
            if (e->n_implements > 1) {
                *n_implements = 2;
                return nullptr;
            }
            sub_intf = e;
        }
        if (cls == nullptr) {
            if (sub_intf == nullptr) {
                *n_implements = 0;
                return nullptr;
            }
            cp = sub_intf;
            continue;
        }
        imethodtable *imt = cls->cb->imethodtable;
        if (imt == nullptr) {
            *n_implements = 0;
            return nullptr;
        }
        for (int k = imt->icount - 1; k >= 0; k--) {
            if (imt->itable[k].classdescriptor == intf_mb->member.clazz) {
                *offset = static_cast<int>(imt->itable[k].offsets[*offset]);
                *n_implements = 1;
                return slot_method(cls->cb, static_cast<uint32_t>(*offset));
            }
        }
        *n_implements = 0;
        return nullptr;
    }
}

} // namespace

MethodBlock *search_override_method(INSTATTR *inst_attr, cha_p cp, int offset, cha_p instance_cp)
{
    (void)instance_cp;
    if (cp->has_other_loader)
        return nullptr;
    for (uint32_t i = 0; i < cp->n_subclass; i++) {
        cha_p sub = cp->subcp[i];
        if (cha_overrides(sub, static_cast<uint32_t>(offset)))
            return nullptr;
        if (search_override_method(inst_attr, sub, offset, nullptr) == nullptr)
            return nullptr;
    }
    return slot_method(cp->cb, static_cast<uint32_t>(offset));
}

MethodBlock *IsDirectBind(INSTATTR *inst_attr, ClassClass *recv_cb, MethodBlock *query_mb)
{
    assert(recv_cb != nullptr && query_mb != nullptr);
    if (cha_disabled())
        return nullptr;
    uint32_t offset = query_mb->member.offset;
    MethodBlock *mb = slot_method(recv_cb, offset);
    if (mb == nullptr)
        return nullptr;
    applies2set_p ap = search_applies2set_t(mb, recv_cb);
    if (ap != nullptr)
        return ap->result ? mb : nullptr;
    cha_p cp = search_cha_t(recv_cb);
    if (cp == nullptr)
        return nullptr;
    cha_lock();
    MethodBlock *imb = search_override_method(inst_attr, cp, static_cast<int>(offset), nullptr);
    cha_unlock();
    if (imb == nullptr)
        return nullptr;
    if (alloc_applies2set_t(inst_attr, imb, recv_cb, TRUE) == nullptr)
        return nullptr;
    return imb;
}

MethodBlock *IsDirectBindIntf(INSTATTR *inst_attr, MethodBlock *intf_mb, ClassClass *recv_cb, int *n_implements,
                              MethodBlock **implementation_mb)
{
    assert(recv_cb == nullptr && "interface queries have no receiver class");
    *implementation_mb = nullptr;
    if (cha_disabled()) {
        *n_implements = 2;
        return nullptr;
    }
    int intf_offset = static_cast<int>(intf_mb->member.offset);
    cha_p intf_cp = search_cha_t(intf_mb->member.clazz);
    if (intf_cp == nullptr || !cbIsInterface(intf_cp->cb)) {
        *n_implements = 0;
        return nullptr;
    }
    cha_lock();
    *n_implements = static_cast<int>(intf_cp->n_implements);
    if (*n_implements != 1) {
        cha_unlock();
        return nullptr;
    }
    *implementation_mb = search_implemetation_method(intf_cp, intf_mb, &intf_offset, n_implements);
    cha_unlock();
    if (*implementation_mb == nullptr)
        return nullptr;
    cha_p impl_cp = search_cha_t((*implementation_mb)->member.clazz);
    MethodBlock *imb = nullptr;
    if (impl_cp != nullptr) {
        cha_lock();
        imb = search_override_method(inst_attr, impl_cp, intf_offset, nullptr);
        cha_unlock();
    }
    applies2set_p impl_ap = nullptr;
    if (imb != nullptr) {
        impl_ap = search_applies2set_t(imb, nullptr);
        if (impl_ap == nullptr && (impl_ap = alloc_applies2set_t(inst_attr, imb, nullptr, TRUE)) == nullptr)
            return nullptr;
    }
    if (search_applies2set_t(intf_mb, nullptr) == nullptr &&
        alloc_applies2set_t(inst_attr, intf_mb, nullptr, TRUE) == nullptr) {
        if (impl_ap != nullptr)
            impl_ap->result = FALSE;
        return nullptr;
    }
    return imb;
}

CHTravIntf *CHTravInit(MethodBlock *mb, MEM_CTR_ID_T wsid, int n_cht_array, CHTravIntf *cht_array, int kind,
                       bool_t *result)
{
    *result = FALSE;
    if (cha_disabled())
        return nullptr;
    uint32_t offset = mb->member.offset;
    cha_p cp = search_cha_t(mb->member.clazz);
    assert(cp != nullptr && "a record for the method's class");
    if (cp == nullptr || kind != 0) {
        assert(kind == 0 && "only kind 0 exists");
        return nullptr;
    }
    CHTravIntf *cht = nullptr;
    CHTravIntf *answer = nullptr;
    int index = n_cht_array - 1;
    cha_lock();
    if (create_list_hierarchy(&cht, wsid, cht_array, &index, cp, offset)) {
        *result = TRUE;
        if (cht != nullptr) {
            answer = take_node(wsid, cht_array, &index);
            if (answer != nullptr) {
                answer->mb = slot_method(cp->cb, offset);
                answer->child = cht;
            } else {
                *result = FALSE;
            }
        }
    }
    cha_unlock();
    return answer;
}

int32_t GetVCallTargetMethods(MethodBlock *mb, MethodBlock **buf, int32_t max)
{
    int32_t n = 0;
    if (cha_disabled())
        return 0;
    cha_p cp = search_cha_t(mb->member.clazz);
    assert(cp != nullptr && "a record for the method's class");
    if (cp == nullptr)
        return -1;
    cha_lock();
    get_vcall_target_methods(cp, mb->member.offset, &n, buf, max);
    cha_unlock();
    return n;
}
