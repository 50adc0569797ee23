// Class-hierarchy database: one record per registered class or interface, linked under its
// superclass and the interfaces it names, with a bit per method-table slot telling whether the
// class supplies its own concrete method there, and an implementor count for interfaces.
// Registering a class withdraws the assumptions it breaks (cha_assume.cpp).
#include <cassert>
#include <cstring>

#include "jit_cha.h"
#include "jit_mem.h"
#include "jit_options.h"

sys_mon_t *lumora_cha_lock;

namespace {

constexpr uint32_t FIRST_SUBCLASS_ROOM = 4;

void *ee_sys_thr(void)
{
    return lumora_EE()->sys_thr;
}

// The interface named by entry k of the class's implements list (null when unresolved).
ClassClass *implemented_interface(ClassClass *cb, int k)
{
    uint16_t idx = cb->implements[k];
    return cb->constantpool[idx].clazz;
}

// Appends sub_cp to cp's list, growing it to capacity * 3 / 2 when full.
JIT_Result_type append_subcp(cha_p cp, cha_p sub_cp)
{
    if (cp->n_subclass >= cp->max_subclass) {
        uint32_t grown = (cp->max_subclass == 0 ? FIRST_SUBCLASS_ROOM : cp->max_subclass) * 3 / 2;
        auto *a = static_cast<cha_p *>(jit_mem_alloc(sizeof(cha_p) * grown, CHA));
        if (a == nullptr)
            return JIT_FAIL_RETURN;
        if (cp->n_subclass > 0)
            memcpy(a, cp->subcp, sizeof(cha_p) * cp->n_subclass);
        if (cp->subcp != nullptr)
            jit_mem_free(cp->subcp);
        cp->subcp = a;
        cp->max_subclass = grown;
    }
    cp->subcp[cp->n_subclass++] = sub_cp;
    return JIT_SUCCESS_RETURN;
}

// Removes cp from list's entries [0, limit): the last entry moves into its place.
bool remove_subcp(cha_p list, cha_p cp, uint32_t limit)
{
    for (uint32_t i = 0; i < limit; i++) {
        if (list->subcp[i] == cp) {
            list->subcp[i] = list->subcp[list->n_subclass - 1];
            list->n_subclass--;
            return true;
        }
    }
    return false;
}

// Override bits of a class with superclass `super`: inherited slots whose method the class
// replaced by a concrete one of its own, and every slot it introduces unless abstract.
void compute_override_bits(ClassClass *cb, cha_p cp, ClassClass *super, cha_p super_cp)
{
    uint32_t n = cb->methodtable_size;
    uint32_t n_super = super->methodtable_size;
    assert(n_super <= n && "superclass table not larger than the subclass's");
    methodtable *mt = cb->methodtable;
    methodtable *smt = super->methodtable;
    if (mt == nullptr || cp->mtable == nullptr)
        return;
    for (uint32_t i = 1; i < n; i++) {
        MethodBlock *m = mt->methods[i];
        bool set;
        if (i < n_super)
            set = super_cp->is_instanciated && smt != nullptr && m != smt->methods[i] && m != nullptr &&
                  !(m->member.access & ACC_ABSTRACT);
        else
            set = m == nullptr || !(m->member.access & ACC_ABSTRACT);
        assert(i / 32 < cp->n_mtable && "slot within the override bits");
        if (set)
            cp->mtable[i / 32] |= 0x80000000u >> (i % 32);
    }
}

} // namespace

bool_t cha_disabled(void)
{
    return queryOption("NCHA");
}

void cha_lock(void)
{
    lumora_sysMonitorEnter(ee_sys_thr(), lumora_cha_lock);
}

void cha_unlock(void)
{
    lumora_sysMonitorExit(ee_sys_thr(), lumora_cha_lock);
}

bool_t cha_overrides(const cha_t *cp, uint32_t slot)
{
    if (cp->mtable == nullptr || slot / 32 >= cp->n_mtable)
        return FALSE;
    return (cp->mtable[slot / 32] & (0x80000000u >> (slot % 32))) != 0;
}

int jit_init_cha(void)
{
    lumora_cha_lock = static_cast<sys_mon_t *>(lumora_malloc(lumora_sysMonitorSizeof()));
    if (lumora_cha_lock == nullptr)
        return -1;
    lumora_sysMonitorInit(lumora_cha_lock);
    return 0;
}

cha_p search_cha_t(ClassClass *cb)
{
    return static_cast<cha_p>(cb->xe.jit_data.cha);
}

cha_p alloc_cha_t(ClassClass *cb)
{
    auto *cp = static_cast<cha_p>(jit_mem_alloc(sizeof(cha_t), CHA));
    if (cp == nullptr)
        return nullptr;
    memset(cp, 0, sizeof *cp);
    cp->cb = cb;
    cp->max_subclass = FIRST_SUBCLASS_ROOM;
    cp->subcp = static_cast<cha_p *>(jit_mem_alloc(sizeof(cha_p) * FIRST_SUBCLASS_ROOM, CHA));
    if (cp->subcp == nullptr) {
        jit_mem_free(cp);
        return nullptr;
    }
    cb->xe.jit_data.cha = cp;
    return cp;
}

JIT_Result_type set_cha_t(cha_p cp, ClassClass *cb)
{
    cp->n_mtable = (cb->methodtable_size + 31u) / 32u;
    if (cp->n_mtable == 0)
        return JIT_SUCCESS_RETURN;
    cp->mtable = static_cast<uint32_t *>(jit_mem_alloc(sizeof(uint32_t) * cp->n_mtable, CHA));
    if (cp->mtable == nullptr)
        return JIT_FAIL_RETURN;
    memset(cp->mtable, 0, sizeof(uint32_t) * cp->n_mtable);
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type add_subcp(cha_p cp, cha_p sub_cp)
{
    return append_subcp(cp, sub_cp);
}

// The interfaces a class names are normally registered before it; one that is not gets a
// placeholder, like a superclass, rather than leaving the class out of its list.
JIT_Result_type add_implcp(cha_p impl_cp)
{
    ClassClass *cb = impl_cp->cb;
    for (int k = 0; k < cb->implements_count; k++) {
        ClassClass *icb = implemented_interface(cb, k);
        if (icb == nullptr)
            continue;
        cha_p icp = search_cha_t(icb);
        if (icp == nullptr && (icp = alloc_cha_t(icb)) == nullptr)
            return JIT_FAIL_RETURN;
        if (append_subcp(icp, impl_cp) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
    }
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type AllocateClass(ClassClass *cb)
{
    cha_p cp = search_cha_t(cb);
    if (cp == nullptr) {
        if ((cp = alloc_cha_t(cb)) == nullptr)
            return JIT_FAIL_RETURN;
    } else if (cp->is_instanciated) {
        return JIT_SUCCESS_RETURN;
    }
    if (set_cha_t(cp, cb) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    // Interfaces, like java/lang/Object, may have no superclass here.
    ClassClass *super = cb->superclass;
    if (super != nullptr) {
        cha_p super_cp = search_cha_t(super);
        if (super_cp == nullptr && (super_cp = alloc_cha_t(super)) == nullptr)
            return JIT_FAIL_RETURN;
        if (!cbIsInterface(cb) && add_subcp(super_cp, cp) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
    }
    return add_implcp(cp);
}

void check_implcp(cha_p impl_cp)
{
    ClassClass *cb = impl_cp->cb;
    imethodtable *imt = cb->imethodtable;
    if (imt == nullptr)
        return;
    for (int i = 0; i < imt->icount; i++) {
        ClassClass *icb = imt->itable[i].classdescriptor;
        if (icb == cb || icb == nullptr)
            continue;
        cha_p icp = search_cha_t(icb);
        if (icp == nullptr && (icp = alloc_cha_t(icb)) == nullptr)
            continue;
        icp->n_implements++;
        if (icp->n_implements > 1) {
            applies2set_p ap = icp->applies2set;
            while (ap != nullptr)
                ap = invalidate_applies2set(icb, ap);
        }
    }
}

bool_t FindLoadedClassName(ClassClass *cb, bool_t invalidate)
{
    (void)invalidate;
    return lumora_jvm_mode(lumora_EE()) != 0 && cb->shared_class_id == 0;
}

JIT_Result_type RegistClass(ClassClass *cb)
{
    cha_p cp = search_cha_t(cb);
    assert(cp != nullptr && "a record for the class");
    if (cp->is_instanciated)
        return JIT_SUCCESS_RETURN;
    cp->is_instanciated = TRUE;
    check_implcp(cp);
    ClassClass *super = cb->superclass;
    if (super != nullptr && !cbIsInterface(cb)) {
        cha_p super_cp = search_cha_t(super);
        assert(super_cp != nullptr && "a record for the superclass");
        compute_override_bits(cb, cp, super, super_cp);
        for (ClassClass *s = super; s != nullptr; s = s->superclass)
            check_applies2set(cp, s);
    }
    if (FindLoadedClassName(cb, TRUE))
        cp->has_other_loader = TRUE;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type Locked_AddClass(ClassClass *cb, bool_t alloc, bool_t regist, int isInitializeLoadedClasses)
{
    (void)alloc;
    (void)regist;
    (void)isInitializeLoadedClasses;
    if (AllocateClass(cb) == JIT_FAIL_RETURN)
        return JIT_FAIL_RETURN;
    return RegistClass(cb);
}

JIT_Result_type AddClass(ClassClass *cb, bool_t alloc, bool_t regist, int isInitializeLoadedClasses,
                         bool_t hasBinClassLock)
{
    ExecEnv *ee = lumora_EE();
    if (cha_disabled())
        return JIT_SUCCESS_RETURN;
    if (isInitializeLoadedClasses != 0 && !(cb->shared_state & CCS_LINKED))
        return JIT_SUCCESS_RETURN;
    sys_mon_t *bin = lumora_binclass_lock != nullptr ? *lumora_binclass_lock : nullptr;
    if (!hasBinClassLock && bin != nullptr)
        lumora_sysMonitorEnter(ee->sys_thr, bin);
    lumora_sysMonitorEnter(ee->sys_thr, lumora_cha_lock);
    JIT_Result_type r = Locked_AddClass(cb, alloc, regist, isInitializeLoadedClasses);
    lumora_sysMonitorExit(ee->sys_thr, lumora_cha_lock);
    if (!hasBinClassLock && bin != nullptr)
        lumora_sysMonitorExit(ee->sys_thr, bin);
    return r;
}

void Locked_DeleteClass(ClassClass *cb)
{
    if (cha_disabled())
        return;
    cha_p cp = search_cha_t(cb);
    if (cp == nullptr)
        return;
    cha_lock();
    free_applies2sets(cp);
    ClassClass *super = cb->superclass;
    cha_p super_cp = super != nullptr ? search_cha_t(super) : nullptr;
    if (!cbIsInterface(cb) && super_cp != nullptr) {
        assert(super_cp->n_subclass > 0 && "the superclass lists the class");
        // Not among the first entries: it is the last one, and the decrement removes it.
        if (!remove_subcp(super_cp, cp, super_cp->n_subclass - 1))
            super_cp->n_subclass--;
    }
    for (int k = 0; k < cb->implements_count; k++) {
        ClassClass *icb = implemented_interface(cb, k);
        cha_p icp = icb != nullptr ? search_cha_t(icb) : nullptr;
        if (icp != nullptr)
            remove_subcp(icp, cp, icp->n_subclass);
    }
    jit_mem_free(cp->subcp);
    if (cp->mtable != nullptr)
        jit_mem_free(cp->mtable);
    jit_mem_free(cp);
    cb->xe.jit_data.cha = nullptr;
    cha_unlock();
}

void DeleteClass(ClassClass *cb)
{
    bool_t off = cha_disabled();
    if (!off)
        cha_lock();
    Locked_DeleteClass(cb);
    if (!off)
        cha_unlock();
}
