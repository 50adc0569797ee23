// Class-hierarchy patch sites: a virtual call bound directly to the one method that its slot
// reaches among the loaded classes, with a patch record that turns it back into the dispatched
// call when a class that overrides the method is loaded. The jump is written over the site
// while other threads may be running through it.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gen_driver.h"
#include "gen_instattr.h"
#include "gen_int_ops.h"
#include "gen_native_code.h"
#include "inst_sched.h"
#include "jit_cha.h"
#include "jit_hist.h"
#include "jit_runtime.h"

namespace {

constexpr uint8_t JMP_REL8 = 0xEB;
constexpr uint8_t FILLER = 0x90;
constexpr int JMP_SHORT_LENGTH = 2;

void store16(CODEPTR at, const uint8_t *bytes)
{
    uint16_t v;
    memcpy(&v, bytes, sizeof v);
    __atomic_store_n(reinterpret_cast<uint16_t *>(at), v, __ATOMIC_SEQ_CST);
}

constexpr uint8_t JMP_REL32 = 0xE9;
constexpr int JMP_LONG_LENGTH = 5;

// A guard's site is the fast path's own first instruction when that is at least as long as the
// jump written over it; else a no-op of the jump's length goes in front of the fast path. A
// thread running through the site is then either in front of it or past the jump's bytes when
// they are written, never at an instruction boundary inside them (the fast path may begin with
// several short instructions, or a call whose return point lies inside). The first two bytes
// are written with one 16-bit store, so they may not straddle a cache line.
constexpr uint8_t NOP2[JMP_SHORT_LENGTH] = {0x66, 0x90};                    // xchg ax, ax
constexpr uint8_t NOP5[JMP_LONG_LENGTH] = {0x0F, 0x1F, 0x44, 0x00, 0x00};   // nop [eax+eax*1+0]
constexpr uintptr_t CACHE_LINE = 64;
// What the size pass reserves for a site: a byte that keeps its head in one cache line, and the
// no-op of the longer jump.
constexpr int SITE_RESERVE = 1 + JMP_LONG_LENGTH;
// Bytes of a short jump's reach left for the alignment byte and the site's own length, which
// the size pass does not know yet.
constexpr int SHORT_REACH_MARGIN = 8;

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
    if (gen_onepass_codegen() || copt("NCHA"))
        return nullptr;
    return IsDirectBind(ia, recv_cb, callee);
}

// The interface method's one implementation among the loaded classes, when an interface call
// may be bound to it directly at a patch site; else null.
MethodBlock *cha_direct_bind_interface_target(INSTATTR *ia, MethodBlock *intf_mb)
{
    if (gen_onepass_codegen() || copt("NCHA"))
        return nullptr;
    int n_impl = 0;
    MethodBlock *impl = nullptr;
    MethodBlock *answer = IsDirectBindIntf(ia, intf_mb, nullptr, &n_impl, &impl);
    return answer != nullptr && answer == impl && n_impl == 1 ? answer : nullptr;
}

// A direct-bound call of `target` with the dispatched call behind it (the argument registers
// loaded):
//
//   [nop]            one byte before or after the site, so that the site starts on an even
//   site: call [&target->CompiledCode]       address (its first two bytes are one 16-bit store)
//   [nop]
//         jmp done
//   rec:  the 11-byte patch record (never executed): len 2, EB rel8 to general, filler
//   general: the dispatched call, emitted by the caller between open and close
//   done:
namespace {

// The site, the jump over its record and the record (the scheduling scope closed).
void emit_direct_bound_site(INSTATTR *ia, MethodBlock *target, direct_bound_site *s)
{
    bool odd = ia->pass == 2 && (reinterpret_cast<uintptr_t>(ia->ccp) & 1u) != 0;
    if (odd)
        _gen_nop(ia, 1);
    s->site = ia->ccp;
    _gen_call_indirect_mm(ia, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&target->xe.jit_data.CompiledCode)));
    if (!odd)
        _gen_nop(ia, 1);
    // jmp over the record and the general path; its displacement is filled by close.
    _gen_addr1(ia, JMP_REL8);
    _gen_addr1(ia, 0);
    s->jmp_end = ia->ccp;
    s->rec = reinterpret_cast<cha_patching_code_info *>(ia->ccp);
    for (int i = 0; i < static_cast<int>(sizeof(cha_patching_code_info)); i++)
        _gen_addr1(ia, FILLER);
    s->general = ia->ccp;
}

constexpr uint8_t JNE_REL8 = 0x75;

} // namespace

void open_direct_bound_site(INSTATTR *ia, MethodBlock *target, direct_bound_site *s)
{
    s->scope = close_scheduling_scope(ia);
    emit_direct_bound_site(ia, target, s);
}

// A direct-bound interface call. The interface's one loaded implementor says nothing of the
// receiver, whose class the verifier does not check against an interface: the site is taken for
// a receiver of the implementation's own class only, whose method table is in register mt_reg
// (hardware number); any other receiver (one whose class does not implement the interface among
// them) takes the dispatched call, which raises the error that receiver is due:
//
//         cmp  mt, <the implementation's class's method table>
//         jne  general
//         the site, as open_direct_bound_site lays it out
void open_direct_bound_interface_site(INSTATTR *ia, MethodBlock *target, int mt_reg, direct_bound_site *s)
{
    s->scope = close_scheduling_scope(ia);
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, mt_reg,
                           static_cast<int32_t>(reinterpret_cast<uintptr_t>(cbMethodTable(target->member.clazz))), 4);
    _gen_addr1(ia, JNE_REL8);
    _gen_addr1(ia, 0);
    CODEPTR jne_end = ia->ccp;
    emit_direct_bound_site(ia, target, s);
    if (ia->pass != 2)
        return;
    ptrdiff_t d = s->general - jne_end;
    if (d > 127)
        gen_give_up(ia, "a dispatched call out of a short jump's reach");
    jne_end[-1] = static_cast<uint8_t>(d);
}

// In the write pass the site is armed (registered with the assumption sets of the query that
// bound it: for an interface call the interface's, broken by a second implementor, and the
// implementation's, broken by a class below it that overrides it); a site whose binding no
// longer holds is patched at once.
void close_direct_bound_site(INSTATTR *ia, direct_bound_site *s, ClassClass *recv_cb, MethodBlock *callee,
                             MethodBlock *target, bool is_interface)
{
    if (ia->pass != 2) {
        reopen_scheduling_scope(ia, s->scope);
        return;
    }
    if (ia->ccp - s->jmp_end > 127 || s->general - (s->site + JMP_SHORT_LENGTH) > 127)
        gen_give_up(ia, "a dispatched call out of a short jump's reach");
    s->jmp_end[-1] = static_cast<uint8_t>(ia->ccp - s->jmp_end);
    cha_patching_code_info *rec = s->rec;
    rec->len = JMP_SHORT_LENGTH;
    rec->code[0] = JMP_REL8;
    rec->code[1] = static_cast<uint8_t>(s->general - (s->site + JMP_SHORT_LENGTH));
    bool armed;
    if (is_interface) {
        armed = cha_direct_bind_interface_target(ia, callee) == target;
        if (armed) {
            RegistMethodOverrideCodePtr(ia, nullptr, callee, s->site, rec, ia->mb, ia->md->code_area_top);
            RegistMethodOverrideCodePtr(ia, nullptr, target, s->site, rec, ia->mb, ia->md->code_area_top);
        }
    } else {
        armed = IsDirectBind(ia, recv_cb, callee) == target;
        if (armed)
            RegistMethodOverrideCodePtr(ia, recv_cb, target, s->site, rec, ia->mb, ia->md->code_area_top);
    }
    if (armed)
        history_direct_bound(ia, target);
    else
        CallBackInvalidateCode(s->site, rec);
    reopen_scheduling_scope(ia, s->scope);
}

// The direct-bound call of `target` in place of the dispatched call through the method block in
// register `mb_reg` (hardware number). The argument registers are loaded.
void gen_direct_bound_call(INSTATTR *ia, ClassClass *recv_cb, MethodBlock *callee, MethodBlock *target, int mb_reg)
{
    direct_bound_site s;
    open_direct_bound_site(ia, target, &s);
    _gen_call_indirect(ia, mb_reg, static_cast<int32_t>(offsetof(MethodBlock, xe.jit_data.CompiledCode)));
    close_direct_bound_site(ia, &s, recv_cb, callee, target, false);
}

// ---------------------------------------------------------------------------------------
// Guards left in the IR: the patch site is the first instruction of the fast path.

namespace {

bool writing_pass(INSTATTR *ia)
{
    return ia->pass == 2 || (ia->status & ONE_PASS_CODEGEN) != 0;
}

int fast_successor(BBattrT *guard_bb, CattrT guard)
{
    return guard_bb->fwd_entry[Get_CHAPATCH_OP(guard) == CHAPATCH_OP_FALL_PATH ? 0 : 1];
}

int patch_target_successor(BBattrT *guard_bb, CattrT guard)
{
    return guard_bb->fwd_entry[Get_CHAPATCH_OP(guard) == CHAPATCH_OP_FALL_PATH ? 1 : 0];
}

// The guard ending block bb, or null.
CattrT guard_of(BBattrT *bb)
{
    if (bb->n_code == 0)
        return nullptr;
    CattrT last = bb->ca_table[bb->n_code - 1];
    return Get_OPC(last) == OPC_CHA_PATCH ? last : nullptr;
}

bool well_formed_guard(MinfoT *minfo, BBattrT *bb, CattrT guard)
{
    int op = Get_CHAPATCH_OP(guard);
    if (bb->n_fwd_entry != 2 || (op != CHAPATCH_OP_FALL_PATH && op != CHAPATCH_OP_JUMP_PATH) ||
        Get_CHAPATCH_MB(guard) == nullptr)
        return false;
    int target = patch_target_successor(bb, guard);
    int fast = fast_successor(bb, guard);
    return target > 0 && target < minfo->n_bb - 1 && fast > 0 && fast < minfo->n_bb - 1 &&
           minfo->bb_table[target]->bb_id == Get_CHAPATCH_PATCH_TARGET(guard);
}

void history_guard(INSTATTR *ia, const cha_patch *p, bool armed)
{
    if (hist_fp == nullptr)
        return;
    fprintf(hist_fp, "%s\t{%s}{%s} guard of {%s}{%s}\n", armed ? "Guarded" : "Guard-patched", ia->mb->member.clazz->name,
            ia->mb->member.name, p->callee_mb->member.clazz->name, p->callee_mb->member.name);
    fflush(hist_fp);
}

// Whether the guard's call may still be bound: the site is then registered with the assumption
// set of the query.
bool arm_site(INSTATTR *ia, cha_patch *p, cha_patching_code_info *rec, CODEPTR code_top)
{
    if (p->is_interface) {
        int n_impl = 0;
        MethodBlock *impl = nullptr;
        MethodBlock *answer = IsDirectBindIntf(ia, p->callee_mb, nullptr, &n_impl, &impl);
        if (answer == nullptr || answer != impl || n_impl != 1)
            return false;
        RegistMethodOverrideCodePtr(ia, nullptr, p->callee_mb, p->codep, rec, ia->mb, code_top);
        RegistMethodOverrideCodePtr(ia, nullptr, impl, p->codep, rec, ia->mb, code_top);
        return true;
    }
    if (IsDirectBind(ia, p->callee_cb, p->callee_mb) != p->callee_mb)
        return false;
    RegistMethodOverrideCodePtr(ia, p->callee_cb, p->callee_mb, p->codep, rec, ia->mb, code_top);
    return true;
}

// The patch record of p at the current position: its length, the jump to the linkage of the
// guard's edge to the patch target (or to the target itself), filler.
cha_patching_code_info *emit_patch_record(INSTATTR *ia, cha_patch *p)
{
    MinfoT *m = ia->minfo;
    CODEPTR target = ia->bb2code[m->n_bb + p->src_bb];
    if (target == nullptr)
        target = ia->bb2code[p->target_bb];
    if (target == nullptr)
        gen_give_up(ia, "a class-hierarchy patch target without code");
    int len = p->is_short ? JMP_SHORT_LENGTH : JMP_LONG_LENGTH;
    int32_t dist = static_cast<int32_t>(target - (p->codep + len));
    if (p->is_short && (dist < -128 || dist > 127))
        gen_give_up(ia, "a class-hierarchy patch target out of a short jump's reach");
    auto *rec = reinterpret_cast<cha_patching_code_info *>(ia->ccp);
    _gen_addr1(ia, static_cast<uint8_t>(len));
    if (p->is_short) {
        _gen_addr1(ia, JMP_REL8);
        _gen_addr1(ia, static_cast<uint8_t>(dist));
    } else {
        _gen_addr1(ia, JMP_REL32);
        _gen_addr(ia, static_cast<uint32_t>(dist));
    }
    for (int i = 1 + len; i < static_cast<int>(sizeof(cha_patching_code_info)); i++)
        _gen_addr1(ia, FILLER);
    return rec;
}

// Size pass: the short jump when the patch target's estimated position is within its reach.
void size_patch_record(INSTATTR *ia, cha_patch *p)
{
    MinfoT *m = ia->minfo;
    BBattrT *src = m->bb_table[p->src_bb];
    size_t estimate = ia->bb2code[m->n_bb + p->src_bb] != nullptr ? src->n_linkage_native_code
                                                                   : m->bb_table[p->target_bb]->cumulative_native_code_size;
    long d = static_cast<long>(estimate) - static_cast<long>(p->cumulative_code_size);
    p->is_short = -128 + SHORT_REACH_MARGIN <= d && d < 128 - SHORT_REACH_MARGIN;
    _gen_nop(ia, static_cast<int>(sizeof(cha_patching_code_info)));
}

cha_patch *new_record(INSTATTR *ia, CattrT guard, int src_bb, int next_bb)
{
    auto *p = static_cast<cha_patch *>(jit_wmem_alloc(FALSE, static_cast<MEM_CTR_ID_T>(ia->md->cha_patch_pool), sizeof(cha_patch)));
    if (p == nullptr)
        gen_give_up(ia, "out of memory for a class-hierarchy patch site");
    *p = cha_patch{};
    p->callee_mb = Get_CHAPATCH_MB(guard);
    p->callee_cb = Get_CHAPATCH_CB(guard);
    p->target_bb = Get_CHAPATCH_PATCH_TARGET(guard);
    p->src_bb = src_bb;
    p->next_bb = next_bb;
    p->cumulative_code_size = ia->native_code_size;
    p->is_interface = Is_CHAPATCH_INTERFACE(guard);
    auto *last = static_cast<cha_patch *>(ia->md->cha_patch_cursor);
    if (last == nullptr)
        ia->md->cha_patch_list = p;
    else
        last->next = p;
    ia->md->cha_patch_cursor = p;
    return p;
}

} // namespace

JIT_Result_type register_chapatch_info_to_patched_bb(MinfoT *minfo)
{
    for (int b = 0; b < minfo->n_bb; b++)
        minfo->bb_table[b]->chapatch_info = nullptr;   // links of an earlier emission of the method
    for (int b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        CattrT guard = bb->attr & BBATTR_UNREACHABLE_CODE ? nullptr : guard_of(bb);
        if (guard == nullptr)
            continue;
        if (!well_formed_guard(minfo, bb, guard))
            return JIT_FAIL_RETURN;
        int target = patch_target_successor(bb, guard);
        int patched = fast_successor(bb, guard);
        // A chain of guards with the same patch target: the site is in front of the last one's
        // fast path.
        for (int steps = 0; steps < minfo->n_bb; steps++) {
            BBattrT *pb = minfo->bb_table[patched];
            CattrT next_guard = pb->n_code == 1 ? guard_of(pb) : nullptr;
            if (next_guard == nullptr || Get_CHAPATCH_PATCH_TARGET(next_guard) != Get_CHAPATCH_PATCH_TARGET(guard))
                break;
            if (!well_formed_guard(minfo, pb, next_guard) || patch_target_successor(pb, next_guard) != target)
                return JIT_FAIL_RETURN;
            patched = fast_successor(pb, next_guard);
        }
        BBattrT *pb = minfo->bb_table[patched];
        if (!Is_cha_patch_bbattr(pb))
            return JIT_FAIL_RETURN;
        auto *head = static_cast<CHAPinfoT *>(pb->chapatch_info);
        if (head != nullptr && Get_CHAPATCH_PATCH_TARGET(head->_cattr) != Get_CHAPATCH_PATCH_TARGET(guard))
            return JIT_FAIL_RETURN;   // one site jumps to one place
        auto *link = static_cast<CHAPinfoT *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(CHAPinfoT)));
        if (link == nullptr)
            return JIT_FAIL_RETURN;
        link->_next = head;
        link->_cattr = guard;
        link->_bbattr = bb;
        pb->chapatch_info = link;
    }
    return JIT_SUCCESS_RETURN;
}

void init_cha_patch(INSTATTR *ia)
{
    if (!writing_pass(ia) || (ia->status & ONE_PASS_CODEGEN)) {
        ia->md->cha_patch_list = nullptr;
        ia->md->cha_patch_cursor = nullptr;
        return;
    }
    ia->md->cha_patch_cursor = ia->md->cha_patch_list;
}

bool_t is_chained_cha_patch_target(INSTATTR *ia, int bbidx)
{
    auto *head = static_cast<CHAPinfoT *>(ia->BB_tbl[bbidx]->chapatch_info);
    return head != nullptr && head->_next != nullptr;
}

// The site: in the size pass its reserve; in the write pass the block's first byte (the records
// take the length of the jump the size pass chose, the longer one when the guards disagree).
// The scheduling window stays closed there: the block's first instruction goes straight to the
// code, and cha_site_first_instruction puts the no-op in front of it when it is too short. The
// rule dispatcher opens the window again once the site is settled.
void register_cha_patch_list(INSTATTR *ia, BBattrT **BB_tbl, int bbidx)
{
    BBattrT *bb = BB_tbl[bbidx];
    auto *links = static_cast<CHAPinfoT *>(bb->chapatch_info);
    ia->md->cha_site_end = nullptr;
    ia->md->cha_site_first = nullptr;
    if (links == nullptr)
        return;
    bool scope = close_scheduling_scope(ia);
    bool one_pass = (ia->status & ONE_PASS_CODEGEN) != 0;
    if (!writing_pass(ia)) {
        _gen_nop(ia, SITE_RESERVE);
        for (CHAPinfoT *l = links; l != nullptr; l = l->_next)
            new_record(ia, l->_cattr, l->_bbattr->bb_id, bbidx);
        reopen_scheduling_scope(ia, scope);
        return;
    }
    if ((reinterpret_cast<uintptr_t>(ia->ccp) & (CACHE_LINE - 1)) == CACHE_LINE - 1)
        _gen_nop(ia, 1);
    CODEPTR site = ia->ccp;
    // The records of this site follow one another in the list; they all take the site's jump length.
    cha_patch *first = nullptr;
    int n = 0;
    bool is_short = !one_pass;
    for (CHAPinfoT *l = links; l != nullptr; l = l->_next, n++) {
        cha_patch *p;
        if (one_pass) {
            p = new_record(ia, l->_cattr, l->_bbattr->bb_id, bbidx);
        } else {
            p = static_cast<cha_patch *>(ia->md->cha_patch_cursor);
            if (p == nullptr || p->callee_mb != Get_CHAPATCH_MB(l->_cattr) || p->next_bb != bbidx)
                gen_give_up(ia, "class-hierarchy patch sites met in another order");
            ia->md->cha_patch_cursor = p->next;
        }
        if (first == nullptr)
            first = p;
        p->codep = site;
        is_short = is_short && p->is_short;
    }
    cha_patch *p = first;
    for (int i = 0; i < n; i++, p = p->next)
        p->is_short = is_short;
    ia->md->cha_site_end = site + (is_short ? JMP_SHORT_LENGTH : JMP_LONG_LENGTH);
    ia->md->cha_site_first = site;
}

// The first instruction of a patched block, `length` bytes (0: none, the block ends), is about
// to be written at its site: a no-op of the jump's length goes first when it is shorter.
void cha_site_first_instruction(INSTATTR *ia, int length)
{
    CODEPTR site = ia->md->cha_site_first;
    ia->md->cha_site_first = nullptr;
    if (ia->ccp != site)
        gen_give_up(ia, "code written over a class-hierarchy patch site");
    int len = static_cast<int>(ia->md->cha_site_end - site);
    if (length >= len)
        return;
    // A fault site noted for the instruction (an access that may take a processor fault) goes
    // with it behind the no-op.
    bool fault_site = writing_pass(ia) && jit_is_exception_site(site);
    const uint8_t *nop = len == JMP_SHORT_LENGTH ? NOP2 : NOP5;
    for (int i = 0; i < len; i++)
        _gen_addr1(ia, nop[i]);
    if (fault_site) {
        jit_unregister_exception_sites(site, site + 1);
        jit_register_exception_site(ia->ccp);
    }
}

// At the end of a patched block (the scheduling window closed): padding up to the end of its
// site, so that the jump written there never covers the code that follows.
void end_cha_patch_site(INSTATTR *ia)
{
    if (ia->md->cha_site_first != nullptr)
        cha_site_first_instruction(ia, 0);
    CODEPTR end = ia->md->cha_site_end;
    ia->md->cha_site_end = nullptr;
    if (end != nullptr && ia->ccp < end)
        _gen_nop(ia, static_cast<int>(end - ia->ccp));
}

// Before a self-patching site of the block being emitted: padding up to the end of the block's
// class-hierarchy patch site when the position is inside it, so that the two never overlap.
void _gen_nop_if_chapatch_target(INSTATTR *ia)
{
    if (ia->BB_tbl_idx <= 0 || ia->BB_tbl[ia->BB_tbl_idx]->chapatch_info == nullptr)
        return;
    bool scope = close_scheduling_scope(ia);
    if (!writing_pass(ia)) {
        _gen_nop(ia, JMP_LONG_LENGTH);
    } else if (ia->md->cha_site_first != nullptr) {
        cha_site_first_instruction(ia, 0);
    } else {
        CODEPTR end = ia->md->cha_site_end;
        if (end != nullptr && ia->ccp < end)
            _gen_nop(ia, static_cast<int>(end - ia->ccp));
    }
    reopen_scheduling_scope(ia, scope);
}

// The patch records behind the method's code (after its blocks, stubs and data table); in the
// write pass each site is armed, or patched at once when its call can no longer be bound.
void gen_cha_patch(INSTATTR *ia, CODEPTR code_top)
{
    bool scope = close_scheduling_scope(ia);
    for (auto *p = static_cast<cha_patch *>(ia->md->cha_patch_list); p != nullptr; p = p->next) {
        if (!writing_pass(ia)) {
            size_patch_record(ia, p);
            continue;
        }
        cha_patching_code_info *rec = emit_patch_record(ia, p);
        bool armed = arm_site(ia, p, rec, code_top);
        if (!armed)
            CallBackInvalidateCode(p->codep, rec);
        history_guard(ia, p, armed);
    }
    reopen_scheduling_scope(ia, scope);
}
