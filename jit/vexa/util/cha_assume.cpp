// Assumption sets: for each assumption that compiled code relies on (no loaded class below a
// receiver class overrides a method), the code records that depend on it. A class that breaks
// the assumption withdraws the set: patch sites get their jump to the general path, methods
// compiled under a pre-existence assumption go back to the compile gate. Also the revocation
// of an unloaded class's code.
#include <cassert>
#include <cstring>

#include <csetjmp>

#include "committed_code.h"
#include "jit_target.h"
#include "jit_cha.h"
#include "jit_execenv.h"
#include "jit_hist.h"
#include "jit_mem.h"

namespace {

constexpr uint32_t FIRST_CODEINFO_ROOM = 8;
constexpr int JVMPI_EVENT_COMPILED_METHOD_UNLOAD = 8;
constexpr uint32_t JVMPI_COMPILED_METHOD_UNLOAD_ON = 0x100;

uint32_t grown_capacity(uint32_t cap)
{
    return (cap == 0 ? FIRST_CODEINFO_ROOM : cap) * 3 / 2;
}

bool same_method(const MethodBlock *a, const MethodBlock *b)
{
    return strcmp(a->member.name, b->member.name) == 0 && strcmp(a->member.signature, b->member.signature) == 0;
}

void history_withdrawn(const applies2set_t *ap, const char *why)
{
    if (hist_fp == nullptr)
        return;
    fprintf(hist_fp, "Withdrawn\t{%s}{%s}%s receiver %s (%s)\n", ap->mb->member.clazz->name, ap->mb->member.name,
            ap->mb->member.signature, ap->result_cb != nullptr ? ap->result_cb->name : "any", why);
    fflush(hist_fp);
}

void history_acted(const char *what, const MethodBlock *mb)
{
    if (hist_fp == nullptr)
        return;
    fprintf(hist_fp, "%s\t{%s}{%s}\n", what, mb->member.clazz->name, mb->member.name);
    fflush(hist_fp);
}

// The committed code that holds `pc`, when it still belongs to `mb` and starts at `start`.
bool code_still_there(void *pc, MethodBlock *mb, CODEPTR start)
{
    if (pc == nullptr)
        return false;
    committed_code *cc = search_committed_code0(pc);
    return cc != nullptr && cc->mb == mb && cc->start == start;
}

// Records of compilations that have not committed yet: registered, not cancelled, no code start.
uint32_t pending_records(const codeinfo *a, uint32_t n)
{
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; i++)
        if (a[i].codemb != nullptr && a[i].mbstart == nullptr)
            k++;
    return k;
}

} // namespace

applies2set_p alloc_applies2set_t(INSTATTR *inst_attr, MethodBlock *mb, ClassClass *result_cb, bool_t r)
{
    (void)inst_attr;
    auto *ap = static_cast<applies2set_p>(jit_mem_alloc(sizeof(applies2set_t), CHA));
    if (ap == nullptr)
        return nullptr;
    ap->codeinfo = static_cast<codeinfo_p>(jit_mem_alloc(sizeof(codeinfo) * FIRST_CODEINFO_ROOM, CHA));
    if (ap->codeinfo == nullptr) {
        jit_mem_free(ap);
        return nullptr;
    }
    ap->next = nullptr;
    ap->result = r;
    ap->result_cb = result_cb;
    ap->mb = mb;
    ap->n_codeinfo = 0;
    ap->max_codeinfo = FIRST_CODEINFO_ROOM;
    cha_p cp = search_cha_t(mb->member.clazz);
    if (cp == nullptr) {
        jit_mem_free(ap->codeinfo);
        jit_mem_free(ap);
        return nullptr;
    }
    cha_lock();
    ap->next = cp->applies2set;
    cp->applies2set = ap;
    cha_unlock();
    return ap;
}

applies2set_p search_applies2set_t(MethodBlock *mb, ClassClass *recv_cb)
{
    cha_p cp = search_cha_t(mb->member.clazz);
    if (cp == nullptr)
        return nullptr;
    cha_lock();
    applies2set_p found = nullptr;
    for (applies2set_p ap = cp->applies2set; ap != nullptr; ap = ap->next) {
        if (ap->result_cb == recv_cb && same_method(ap->mb, mb)) {
            found = ap;
            break;
        }
    }
    if (found != nullptr && cp->has_other_loader)
        found->result = FALSE;
    cha_unlock();
    return found;
}

uint32_t fix_codeinfo_table(MinfoT *minfo, codeinfo *old_codeinfo, uint32_t n_old_codeinfo, codeinfo *new_codeinfo)
{
    uint32_t fixed = 0;
    for (uint32_t i = 0; i < minfo->n_codeinfo_table; i++) {
        codeinfo *p = minfo->codeinfo_table[i];
        if (p >= old_codeinfo && p < old_codeinfo + n_old_codeinfo) {
            minfo->codeinfo_table[i] = new_codeinfo + (p - old_codeinfo);
            fixed++;
        }
    }
    return fixed;
}

JIT_Result_type add_codeinfo_table(MinfoT *minfo, codeinfo *ci)
{
    if (minfo == nullptr)
        return JIT_SUCCESS_RETURN;
    if (minfo->n_codeinfo_table >= minfo->codeinfo_table_size) {
        uint32_t grown = grown_capacity(minfo->codeinfo_table_size);
        auto **t = static_cast<codeinfo **>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(codeinfo *) * grown));
        if (t == nullptr)
            return JIT_FAIL_RETURN;
        if (minfo->n_codeinfo_table > 0)
            memcpy(t, minfo->codeinfo_table, sizeof(codeinfo *) * minfo->n_codeinfo_table);
        minfo->codeinfo_table = t;
        minfo->codeinfo_table_size = grown;
    }
    minfo->codeinfo_table[minfo->n_codeinfo_table++] = ci;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type add_applies2set_codeinfo(MinfoT *minfo, applies2set_p ap, CODEPTR cp, CHA_BACKPATCH_INFO code,
                                         MethodBlock *mb, CODEPTR mbstart)
{
    cha_lock();
    if (ap->n_codeinfo >= ap->max_codeinfo) {
        uint32_t grown = grown_capacity(ap->max_codeinfo);
        auto *a = static_cast<codeinfo_p>(jit_mem_alloc(sizeof(codeinfo) * grown, CHA));
        if (a == nullptr) {
            cha_unlock();
            return JIT_FAIL_RETURN;
        }
        memcpy(a, ap->codeinfo, sizeof(codeinfo) * ap->n_codeinfo);
        uint32_t fixed = minfo != nullptr ? fix_codeinfo_table(minfo, ap->codeinfo, ap->n_codeinfo, a) : 0;
        // Records of compilations still running (other than this one) point into the old array:
        // it stays.
        if (pending_records(ap->codeinfo, ap->n_codeinfo) == fixed)
            jit_mem_free(ap->codeinfo);
        ap->codeinfo = a;
        ap->max_codeinfo = grown;
    }
    codeinfo *ci = &ap->codeinfo[ap->n_codeinfo];
    ci->codeptr = cp;
    ci->code = code;
    ci->codemb = mb;
    ci->mbstart = mbstart;
    add_codeinfo_table(minfo, ci);
    ap->n_codeinfo++;
    cha_unlock();
    return JIT_SUCCESS_RETURN;
}

void RegistMethodOverrideCodePtr(INSTATTR *inst_attr, ClassClass *recv_cb, MethodBlock *mb, CODEPTR cp,
                                 CHA_BACKPATCH_INFO code, MethodBlock *codemb, CODEPTR mbstart)
{
    MinfoT *minfo = inst_attr != nullptr ? gen_method_info(inst_attr) : nullptr;
    if (cha_disabled())
        return;
    applies2set_p ap = search_applies2set_t(mb, recv_cb);
    assert(ap != nullptr && "the query that bound the call recorded the set");
    assert(cp != nullptr && mbstart != nullptr);
    if (ap == nullptr || add_applies2set_codeinfo(minfo, ap, cp, code, codemb, mbstart) != JIT_SUCCESS_RETURN) {
        jit_ee_tmp_ext_t *rec = jit_tmp_ext(lumora_EE());
        longjmp(*rec->c_env, -101);
    }
}

JIT_Result_type RegistMethodPreexistence(MinfoT *minfo, ClassClass *recv_cb, MethodBlock *mb, MethodBlock *codemb)
{
    if (cha_disabled())
        return JIT_SUCCESS_RETURN;
    applies2set_p ap = search_applies2set_t(mb, recv_cb);
    if (ap == nullptr) {
        if ((ap = alloc_applies2set_t(nullptr, mb, recv_cb, TRUE)) == nullptr)
            return JIT_FAIL_RETURN;
    } else if (!ap->result) {
        return JIT_FAIL_RETURN;
    }
    return add_applies2set_codeinfo(minfo, ap, nullptr, nullptr, codemb, nullptr);
}

void Prolog_RegistCodeInfo(MinfoT *minfo)
{
    if (cha_disabled() || minfo->n_codeinfo_table == 0)
        return;
    cha_lock();
    for (uint32_t i = 0; i < minfo->n_codeinfo_table; i++) {
        codeinfo *ci = minfo->codeinfo_table[i];
        if (ci->mbstart == nullptr)
            ci->mbstart = static_cast<CODEPTR>(minfo->codebuf_memtop);
    }
    minfo->codeinfo_table = nullptr;
    minfo->n_codeinfo_table = 0;
    minfo->codeinfo_table_size = 0;
    cha_unlock();
}

void UnRegistCodeInfo(MinfoT *minfo)
{
    if (cha_disabled())
        return;
    cha_lock();
    for (uint32_t i = 0; i < minfo->n_codeinfo_table; i++)
        minfo->codeinfo_table[i]->codemb = nullptr;
    minfo->codeinfo_table = nullptr;
    minfo->n_codeinfo_table = 0;
    minfo->codeinfo_table_size = 0;
    cha_unlock();
}

void invalidate_applies2set_codeinfo(applies2set_p ap)
{
    uint32_t pending = pending_records(ap->codeinfo, ap->n_codeinfo);
    for (uint32_t i = 0; i < ap->n_codeinfo; i++) {
        codeinfo *ci = &ap->codeinfo[i];
        MethodBlock *mb = ci->codemb;
        if (mb == nullptr)
            continue;
        if (ci->codeptr == nullptr) {
            assert(!(ap->mb->member.access & (ACC_PRIVATE | ACC_FINAL)) && !cbIsFinal(ap->mb->member.clazz) &&
                   strcmp(ap->mb->member.name, "<init>") != 0 && "a method that can be overridden");
            if (code_still_there(mb->xe.jit_data.CompiledCode, mb, ci->mbstart)) {
                recompile_mb_invoker(nullptr, mb);
                history_acted("Recompile", mb);
            }
        } else if (code_still_there(ci->codeptr, mb, ci->mbstart)) {
            CallBackInvalidateCode(ci->codeptr, ci->code);
            history_acted("Patched", mb);
            // Threads in the code go on through the general path; the method itself is compiled
            // again, with the dispatched call the hierarchy now asks for.
            if ((mb->member.access & ACC_MACHINE_COMPILED) &&
                code_still_there(mb->xe.jit_data.CompiledCode, mb, ci->mbstart)) {
                recompile_mb_invoker(nullptr, mb);
                history_acted("Recompile", mb);
            }
        }
        ci->codemb = nullptr;
    }
    // A compilation still running holds pointers to its records here (it fills in the code start
    // when it commits, or cancels them when it fails): the array stays while any is pending.
    if (pending > 0)
        return;
    jit_mem_free(ap->codeinfo);
    ap->codeinfo = nullptr;
    ap->n_codeinfo = 0;
    ap->max_codeinfo = 0;
}

applies2set_p invalidate_applies2set(ClassClass *cb, applies2set_p target_ap)
{
    cha_p cp = search_cha_t(cb);
    if (cp == nullptr || cp->applies2set == nullptr)
        return nullptr;
    cha_lock();
    applies2set_p prev = nullptr;
    applies2set_p ap = cp->applies2set;
    while (ap != nullptr && ap != target_ap) {
        prev = ap;
        ap = ap->next;
    }
    assert(ap != nullptr && "the set hangs from the class's record");
    if (ap == nullptr) {
        cha_unlock();
        return nullptr;
    }
    applies2set_p following = ap->next;
    if (prev == nullptr)
        cp->applies2set = following;
    else
        prev->next = following;
    history_withdrawn(ap, "broken");
    invalidate_applies2set_codeinfo(ap);
    jit_mem_free(ap);
    cha_unlock();
    return following;
}

void check_applies2set(cha_p curr_cp, ClassClass *super_cb)
{
    cha_p super_cp = search_cha_t(super_cb);
    if (super_cp == nullptr)
        return;
    ClassClass *c = curr_cp->cb;
    ExecEnv *ee = lumora_EE();
    applies2set_p ap = super_cp->applies2set;
    while (ap != nullptr) {
        uint32_t offset = ap->mb->member.offset;
        assert(offset > 0 && offset < c->methodtable_size && "slot of the set's method within the class");
        bool breaks = cha_overrides(curr_cp, offset) &&
                      (ap->result_cb == nullptr || lumora_is_subclass_of(c, ap->result_cb, ee));
        ap = breaks ? invalidate_applies2set(super_cb, ap) : ap->next;
    }
}

void free_applies2sets(cha_p cp)
{
    cha_lock();
    applies2set_p ap = cp->applies2set;
    while (ap != nullptr) {
        applies2set_p next = ap->next;
        if (ap->codeinfo != nullptr)
            jit_mem_free(ap->codeinfo);
        jit_mem_free(ap);
        ap = next;
    }
    cp->applies2set = nullptr;
    cha_unlock();
}

// ---------------------------------------------------------------------------------------
// Class unloading

void jit_init_class_unloading(void)
{
}

// The class's compiled code goes to the delayed free, which is then committed: the memory
// manager releases it once no thread can still be running it.
void revoke_committed_codes(ClassClass *cb)
{
    int n_mtd = cb->methods_count;
    void *np = n_mtd > 0 ? cb->methods[0].xe.jit_data.CompiledCodeInfo : nullptr;
    if (n_mtd > 0) {
        jit_cc_read_lock();
        jvmpi_info_t *pi = lumora_jvmpi_info != nullptr ? lumora_jvmpi_info() : nullptr;
        bool report = pi != nullptr && pi->flags != 0 && (pi->flags & JVMPI_COMPILED_METHOD_UNLOAD_ON) != 0;
        for (int i = 0; i < n_mtd; i++) {
            MethodBlock *mb = &cb->methods[i];
            if (!(mb->member.access & ACC_MACHINE_COMPILED) || !(mb->xe.jit_data.CompiledCodeFlags & CCF_HAS_CODE))
                continue;
            if (report && lumora_jvmpi_generic_event != nullptr)
                lumora_jvmpi_generic_event(JVMPI_EVENT_COMPILED_METHOD_UNLOAD, mb);
            free_pdata(mb);
            jit_mem_delayed_free1(mb->xe.jit_data.CompiledCode);
        }
        if (np != nullptr)
            jit_mem_delayed_free2(np);
        jit_cc_read_unlock();
    }
    jit_commit_delayed_free();
}
