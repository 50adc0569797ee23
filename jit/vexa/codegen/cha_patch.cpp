// Class-hierarchy patch sites: a virtual call bound directly to the one method that its slot
// reaches among the loaded classes, with a patch record that turns it back into the dispatched
// call when a class that overrides the method is loaded. The jump is written over the site
// while other threads may be running through it.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gen_instattr.h"
#include "gen_native_code.h"
#include "inst_sched.h"
#include "jit_cha.h"
#include "jit_hist.h"

namespace {

// One-pass code generation, as the emission driver reads it.
bool onepass_codegen(void)
{
    static const bool on = getenv("LUMORA_ONEPASS_CODEGEN") != nullptr;
    return on;
}

constexpr uint8_t JMP_REL8 = 0xEB;
constexpr uint8_t FILLER = 0x90;
constexpr int JMP_SHORT_LENGTH = 2;

void store16(CODEPTR at, const uint8_t *bytes)
{
    uint16_t v;
    memcpy(&v, bytes, sizeof v);
    __atomic_store_n(reinterpret_cast<uint16_t *>(at), v, __ATOMIC_SEQ_CST);
}

// The scheduler must not move anything across a patch site: its window is closed around it.
bool close_scheduling_scope(INSTATTR *ia)
{
    if (is_no_scheduling(ia) || !is_CS_scope(ia))
        return false;
    ia->status &= ~IS_CS_SCOPE;
    ia->ccp = cs_bb_finalize(ia);
    return true;
}

void reopen_scheduling_scope(INSTATTR *ia, bool was_open)
{
    if (!was_open)
        return;
    ia->status |= IS_CS_SCOPE;
    cs_bb_initialize(ia, ia->ccp);
}

void history_direct_bound(INSTATTR *ia, MethodBlock *target)
{
    if (hist_fp == nullptr || ia->pass != 2)
        return;
    fprintf(hist_fp, "Direct-bound\t{%s}{%s} -> {%s}{%s}\n", ia->mb->member.clazz->name, ia->mb->member.name,
            target->member.clazz->name, target->member.name);
    fflush(hist_fp);
}

} // namespace

void CallBackInvalidateCode(CODEPTR codep, cha_patching_code_info *pinfo)
{
    assert((pinfo->len == 2 || pinfo->len == 5) && "a two- or five-byte jump");
    if (pinfo->len == 2) {
        memcpy(pinfo->backup, codep, 2);
        store16(codep, pinfo->code);
        return;
    }
    if (pinfo->len != 5)
        return;
    static const uint8_t self_jump[2] = {JMP_REL8, 0xFE};
    memcpy(pinfo->backup, codep, 5);
    // A thread that arrives while the five bytes are written spins on the self-jump.
    store16(codep, self_jump);
    memcpy(codep + 2, pinfo->code + 2, 3);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    store16(codep, pinfo->code);
}

// The one method a virtual call of callee's slot reaches for every receiver of recv_cb, when
// the call may be bound to it directly at a patch site; else null. Not in one-pass code
// generation, whose single pass cannot both lay out and arm a site.
MethodBlock *cha_direct_bind_target(INSTATTR *ia, ClassClass *recv_cb, MethodBlock *callee)
{
    if (onepass_codegen() || copt("NCHA"))
        return nullptr;
    return IsDirectBind(ia, recv_cb, callee);
}

// The direct-bound call of `target` in place of the dispatched call through the method block in
// register `mb_reg` (hardware number). The argument registers are loaded.
//
//   [nop]            one byte before or after the site, so that the site starts on an even
//   site: call [&target->CompiledCode]       address (its first two bytes are one 16-bit store)
//   [nop]
//         jmp done
//   rec:  the 11-byte patch record (never executed): len 2, EB rel8 to general, filler
//   general: call [mb_reg + CompiledCode]
//   done:
//
// In the write pass the site is armed (registered with the assumption set of the query that
// bound it); a site whose binding no longer holds is patched at once.
void gen_direct_bound_call(INSTATTR *ia, ClassClass *recv_cb, MethodBlock *callee, MethodBlock *target, int mb_reg)
{
    bool scope = close_scheduling_scope(ia);
    bool odd = ia->pass == 2 && (reinterpret_cast<uintptr_t>(ia->ccp) & 1u) != 0;
    if (odd)
        _gen_nop(ia, 1);
    CODEPTR site = ia->ccp;
    _gen_call_indirect_mm(ia, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&target->xe.jit_data.CompiledCode)));
    if (!odd)
        _gen_nop(ia, 1);
    // jmp over the record and the general path; its displacement is filled below.
    _gen_addr1(ia, JMP_REL8);
    _gen_addr1(ia, 0);
    CODEPTR jmp_end = ia->ccp;
    auto *rec = reinterpret_cast<cha_patching_code_info *>(ia->ccp);
    for (int i = 0; i < static_cast<int>(sizeof(cha_patching_code_info)); i++)
        _gen_addr1(ia, FILLER);
    CODEPTR general = ia->ccp;
    _gen_call_indirect(ia, mb_reg, static_cast<int32_t>(offsetof(MethodBlock, xe.jit_data.CompiledCode)));
    if (ia->pass != 2) {
        reopen_scheduling_scope(ia, scope);
        return;
    }
    jmp_end[-1] = static_cast<uint8_t>(ia->ccp - jmp_end);
    rec->len = JMP_SHORT_LENGTH;
    rec->code[0] = JMP_REL8;
    rec->code[1] = static_cast<uint8_t>(general - (site + JMP_SHORT_LENGTH));
    assert(general - (site + JMP_SHORT_LENGTH) < 128 && "the general path within a short jump");
    if (IsDirectBind(ia, recv_cb, callee) == target) {
        RegistMethodOverrideCodePtr(ia, recv_cb, target, site, rec, ia->mb, ia->md->code_area_top);
        history_direct_bound(ia, target);
    } else {
        CallBackInvalidateCode(site, rec);
    }
    reopen_scheduling_scope(ia, scope);
}
