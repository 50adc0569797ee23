// Monitor enter and exit in compiled code.
//
// Lock word (the object's second word): bits 0-7 the object's flags, kept by every sequence;
// bits 8-15 the recursion count of a thin lock (0 = held once); bits 16-31 the lock id of the
// owning thread (0 = unlocked). The inline enter is a compare-exchange of the flags alone with
// the thread's lock id OR the flags; the inline exit clears owner and count when the word is
// the thread's id with count 0. Everything else (recursion, another owner, an inflated
// monitor) goes to a slow path after the method's last block: recursion is counted there in
// line, the rest goes to the virtual machine through the run time.
//
// Where the thread's lock id comes from: with the registration records of STACK_CUTTING,
// from the execution environment; under the default unwinding (no records in compiled
// frames), from the id word of the innermost registration record, the thread's entry into
// compiled code.
//
// The monitor of a synchronized method stays known to the unwinding: with registration
// records as a sync node (next, key) linked into the innermost record's chain, whose dispatch
// releases the nodes of the frames it leaves; under the default unwinding as the object in
// the frame's first nesting-level slot, just below the return address, which the run time
// reads for a frame it leaves (0 until the monitor is held). The monitor of an inlined
// synchronized method likewise: with registration records its node is the pair of locals that
// the inliner gave it, linked into the same chain above the nodes of the frames around it;
// under the default unwinding the object is in the slot of its nesting level.
#include "gen_monitor.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "gen_services.h"
#include "gen_throw.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_runtime.h"
#include "x87_stack.h"

namespace {

int bits_of(int reg) { return reg_bit[reg]; }

bool keeps_sync_nodes() { return jit_unwind_stack == 0; }

bool method_has_handlers(INSTATTR *ia) { return ia->minfo != nullptr && ia->minfo->n_exception_handler_entry > 0; }

bool multiprocessor() { return lumora_processor_num > 1; }

// ESP-relative displacement of a frame offset (entry offsets: 0 the return address).
int32_t frame_disp(INSTATTR *ia, int32_t frame_offset) { return frame_offset - ia->md->current_sp_offset; }

// The sync node of the method's own monitor (with registration records).
int32_t method_node_offset(INSTATTR *ia) { return method_has_handlers(ia) ? -28 : -8; }

// The nesting-level slot of the method's own monitor (default unwinding).
constexpr int32_t METHOD_MONITOR_SLOT = -4;

void patch_rel32(INSTATTR *ia, CODEPTR end, CODEPTR target)
{
    if (ia->pass != 2 || end == nullptr)
        return;
    int32_t rel = static_cast<int32_t>(target - end);
    std::memcpy(end - 4, &rel, 4);
}

void patch_rel8(INSTATTR *ia, CODEPTR end, CODEPTR target)
{
    if (ia->pass != 2 || end == nullptr)
        return;
    intptr_t rel = target - end;
    assert(rel >= -128 && rel <= 127 && "IS_IMM8(offset)");
    end[-1] = static_cast<uint8_t>(rel);
}

CODEPTR placeholder() { return reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)); }

// The code position after what was just emitted, for jumps patched later: in the size pass
// only lengths matter, so any position does.
CODEPTR here(INSTATTR *ia) { return ia->ccp; }

// A site takes EAX, EDX and ECX as its own: whatever the model caches in them is written back
// first, so that the slow path's calls may change them. x87 values never stay across a site.
void take_caller_saved(INSTATTR *ia)
{
    if (!x87_empty(ia))
        gen_give_up(ia, "x87 values held across a monitor");
    _flush_int_regs(ia, bits_of(EAX) | bits_of(EDX) | bits_of(ECX), 0, 1, 0, 0, ia->BB_tbl_idx);
}

// The registers of a site are scratch afterwards: vacant in the model.
void release_work(INSTATTR *ia, std::initializer_list<int> regs)
{
    for (int r : regs) {
        int idx = reg_index[r];
        _free_int_reg(ia, idx, 1, bits_of(r), 0);
    }
}

int alloc_fixed(INSTATTR *ia, int reg)
{
    int idx = _alloc_int_reg(ia, bits_of(reg), 0);
    assert(reg_num[idx] == reg && "the register of the sequence is free");
    return reg_num[idx];
}

// The class object that a static synchronized method locks; null when it has none yet.
HObject *class_lock(MethodBlock *mb)
{
    ClassClass *cb = mb != nullptr ? mb->member.clazz : nullptr;
    return cb != nullptr ? cb->mirrored_data.classobject : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Synchronized methods through the run-time helpers (option USE_MONLIB)

namespace {

// Entry helpers by index 60 T + 30 S + 15 M + shape (T: handlers with registration records,
// S: no sync nodes, M: multiprocessor); 0 where never used.
int entry_helper(int index)
{
    static const int base[8] = {68, 98, 144, 163, 83, 113, 0, 0};
    int group = index / 15, shape = index % 15;
    assert(index >= 0 && index < 120 && base[group] != 0 && "ofs_table");
    return base[group] + shape;
}

int exit_helper(int index)
{
    static const int base[8] = {128, 136, 159, 178, 132, 140, 0, 0};
    int group = index / 4, r = index % 4;
    assert(index >= 0 && index < 32 && base[group] != 0 && "ofs_table2");
    return base[group] + r;
}

int helper_variant(INSTATTR *ia, int per_m)
{
    int t = method_has_handlers(ia) && keeps_sync_nodes() ? 1 : 0;
    int s = keeps_sync_nodes() ? 0 : 1;
    int m = multiprocessor() ? 1 : 0;
    return 4 * per_m * t + 2 * per_m * s + per_m * m;
}

// EBP holds the frame base for the helper: the prolog must save it.
void frame_base_in_ebp(INSTATTR *ia)
{
    _gen_lea_gr_mm(ia, EBP, ESP, 0, 0, -ia->md->current_sp_offset);
    ia->md->used_regs |= reg_bit[EBP];
}

}  // namespace

int get_offset_in_table(INSTATTR *ia, MethodBlock *mb)
{
    (void)ia;
    int n_int = (mb->member.access & ACC_STATIC) ? 0 : 1;
    int n_fp = 0;
    const char *p = mb->member.signature != nullptr ? std::strchr(mb->member.signature, '(') : nullptr;
    assert(p != nullptr && "a method signature");
    for (p++; *p != ')'; p++) {
        switch (*p) {
        case 'B': case 'C': case 'I': case 'S': case 'Z':
            n_int++;
            break;
        case 'J':
            n_int += 2;
            break;
        case 'F': case 'D':
            n_fp++;
            break;
        case 'L':
            n_int++;
            while (*p != ';')
                p++;
            break;
        case '[':
            while (*p == '[')
                p++;
            if (*p == 'L')
                while (*p != ';')
                    p++;
            n_int++;
            break;
        default:
            assert(0 && "unknown signature character");
            std::abort();
        }
    }
    (void)n_fp;   // floating-point arguments never travel in registers
    int int_class = n_int <= 1 ? 0 : n_int == 2 ? 1 : 2;
    return int_class;
}

void gen_monitor_enter(INSTATTR *ia)
{
    MethodBlock *mb = ia->mb;
    bool is_static = (mb->member.access & ACC_STATIC) != 0;
    if (is_static) {
        HObject *lock = class_lock(mb);
        if (lock == nullptr)
            gen_give_up(ia, "a synchronized method of a class without its Class object");
        if (mb->args_size != 0)
            _gen_push(ia, EAX);
        _gen_move_gr_i4(ia, EAX, static_cast<int32_t>(reinterpret_cast<uintptr_t>(lock)));
    }
    frame_base_in_ebp(ia);
    int index = 60 * (method_has_handlers(ia) && keeps_sync_nodes() ? 1 : 0) + 30 * (keeps_sync_nodes() ? 0 : 1) +
                15 * (multiprocessor() ? 1 : 0) + get_offset_in_table(ia, mb);
    _gen_rt_regarg_call(ia, entry_helper(index), 0);
    if (is_static && mb->args_size != 0)
        _gen_pop(ia, EAX);
}

int get_offset_in_table2(int rettype)
{
    switch (rettype) {
    case 'V': return 0;
    case 'I': return 1;
    case 'J': return 2;
    case 'D': return 3;
    }
    assert(0 && "unknown return kind");
    std::abort();
}

void gen_monitor_exit(INSTATTR *ia, int rettype)
{
    frame_base_in_ebp(ia);
    _gen_rt_regarg_call(ia, exit_helper(helper_variant(ia, 4) + get_offset_in_table2(rettype)), 0);
}

// ---------------------------------------------------------------------------------------
// Inline thin locks

void init_slow_sync(INSTATTR *ia) { ia->md->slow_sync_list = nullptr; }

void register_slow_sync(INSTATTR *ia, int obj, int ee_reg, int locknflags, int tid_low8bit, CODEPTR cp_flc,
                        CODEPTR cp_goslow, CODEPTR cp_succ, int work_bit, int type)
{
    auto *p = static_cast<slow_sync *>(cg_wmem_alloc(ia, sizeof(slow_sync)));
    p->obj = static_cast<int16_t>(obj);
    p->ee_reg = static_cast<int16_t>(ee_reg);
    p->locknflags = locknflags;
    p->tid_low8bit = tid_low8bit;
    p->cp_flc = cp_flc;
    p->type = type;
    p->live_regs = save_register_info(ia);
    p->cp_goslow = cp_goslow;
    p->cp_succ = cp_succ;
    p->work_bit = work_bit;
    p->sp_offset = ia->md->current_sp_offset;
    p->bbidx = static_cast<int16_t>(ia->BB_tbl_idx);
    p->cattridx = static_cast<int16_t>(ia->codeattr_idx);
    p->next = ia->md->slow_sync_list;
    ia->md->slow_sync_list = p;
}

void gen_enter_code(INSTATTR *ia, int reg_obj, int wreg1, int wreg2)
{
    assert(wreg1 == EAX && "wreg1 == EAX");
    assert(reg_obj != EAX && wreg2 != EAX && wreg2 != reg_obj && "three registers");
    // The thread's lock id: from its environment, or from the innermost registration record.
    _gen_move_gr_fs(ia, wreg2, 0);
    if (keeps_sync_nodes())
        _gen_move_gr_mem(ia, wreg2, wreg2, 0, 0, SEHR_EE_OFFSET, 4, no_override);
    // A null object faults at the flags load: a registered exception site.
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
    _gen_movezx_gr_xmm(ia, EAX, reg_obj, 0, 0, MONITOR_LOCKWORD_OFFSET, 1);
    _gen_move_gr_mem(ia, wreg2, wreg2, 0, 0, keeps_sync_nodes() ? EE_LOCK_ID_OFFSET : SEHR_ID_OFFSET, 4,
                     no_override);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_or, wreg2, EAX, 4);
    if (multiprocessor())
        _gen_lock_prefix(ia);
    _gen_cmpxchg_mm_gr(ia, reg_obj, 0, 0, MONITOR_LOCKWORD_OFFSET, wreg2, 4);
    _gen_jmpcc(ia, JMP_NE, placeholder(), JMP_FORCE_LONG);
    CODEPTR goslow = here(ia);
    register_slow_sync(ia, reg_obj, -1, EAX, wreg2, nullptr, goslow, here(ia),
                       bits_of(reg_obj) | bits_of(EAX) | bits_of(wreg2), SLOW_SYNC_ENTER);
}

void gen_exit_code(INSTATTR *ia, int reg_obj, int reg_ee, int wreg, CODEPTR *cp_goslow, CODEPTR *cp_flc,
                   CODEPTR *cp_succ, int block_level)
{
    if (!keeps_sync_nodes())
        _gen_move_gr_fs(ia, reg_ee, 0);
    if (block_level && ia->pass == 2)
        jit_register_exception_site(ia->ccp);
    _gen_move_gr_mem(ia, wreg, reg_obj, 0, 0, MONITOR_LOCKWORD_OFFSET, 4, no_override);
    _gen_ARITHMETIC_gr_xmm(ia, gen_xor, wreg, reg_ee, 0, 0, keeps_sync_nodes() ? EE_LOCK_ID_OFFSET : SEHR_ID_OFFSET,
                           4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, wreg, 0xFF, 4);
    _gen_jmpcc(ia, JMP_AB, placeholder(), JMP_FORCE_LONG);
    *cp_goslow = here(ia);
    if (multiprocessor()) {
        _gen_lock_prefix(ia);
        _gen_ARITHMETIC_xmm_i4(ia, gen_and, reg_obj, 0, 0, MONITOR_LOCKWORD_OFFSET, 0xFF, 4);
    } else {
        _gen_move_mm_i4(ia, reg_obj, 0, 0, MONITOR_LOCKWORD_OFFSET + 2, 0, 2);
    }
    _gen_ARITHMETIC_xmm_i4(ia, gen_test, reg_obj, 0, 0, MONITOR_CONTENTION_BYTE, MONITOR_CONTENTION_BIT, 1);
    _gen_jmpcc(ia, JMP_NE, placeholder(), JMP_FORCE_LONG);
    *cp_flc = here(ia);
    *cp_succ = here(ia);
}

namespace {

bool is_method_lock(CattrT ca) { return ca->u.h.idx1 == 0; }

// The frame offset of the nesting-level slot of an inlined synchronized method's monitor under
// the default unwinding: level 1 is the compiled method's own monitor when it is synchronized,
// the next levels those of the inlined frames, counted from the outermost down to the frame
// of the monitor. The slot holds the object while the monitor is held, 0 otherwise, so that
// the run time releases exactly the monitors held in a frame it leaves.
int32_t inlined_monitor_slot(INSTATTR *ia, CattrT ca)
{
    SFsuppT *frame = inlined_frame_of_code(ia->minfo, ca);
    if (frame == nullptr || !frame->u.sync.syncentered || frame->u.sync.n_syncentered == 0)
        gen_give_up(ia, "monitor of an inlined method without its frame record");
    bool own = ia->mb != nullptr && (ia->mb->member.access & ACC_SYNCHRONIZED) != 0;
    int level = (own ? 1 : 0) + static_cast<int>(frame->u.sync.n_syncentered);
    if (level > ia->minfo->max_sync_nest_level)
        gen_give_up(ia, "monitor of an inlined method beyond the nesting levels");
    return -4 * level;
}

// The frame offset of the sync node of an inlined synchronized method's monitor (with
// registration records): the pair of locals that the monitor enter defines and the exit reads
// (`pair`), two adjacent words of the frame, the next node at the lower one and the key above.
int32_t inlined_node_offset(INSTATTR *ia, data_unit *pair)
{
    if (Get_memclass_dunit(pair) != MC_LOCAL)
        gen_give_up(ia, "monitor of an inlined method without its node");
    int n = static_cast<int>(pair->unit.d.data);
    int32_t a = local_disp(ia, n), b = local_disp(ia, n + 1);
    if (a - b != 4 && b - a != 4)
        gen_give_up(ia, "monitor of an inlined method whose node words lie apart");
    return (a < b ? a : b) + ia->md->current_sp_offset;
}

// Where a monitor enter or exit keeps its object: the frame offset of the sync node, or with
// no nodes the nesting-level slot.
int32_t monitor_place(INSTATTR *ia, CattrT ca, bool enter)
{
    if (is_method_lock(ca))
        return keeps_sync_nodes() ? method_node_offset(ia) : METHOD_MONITOR_SLOT;
    if (keeps_sync_nodes())
        return inlined_node_offset(ia, enter ? dest_cattr(ca) : src1_cattr(ca));
    return inlined_monitor_slot(ia, ca);
}

}  // namespace

void gen_syncenter(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    if (use_monitor_lib && is_method_lock(ca))
        return;   // the prolog's helper takes the monitor
    // The monitor of an inlined synchronized method keeps its object in its node or slot.
    int32_t place = monitor_place(ia, ca, true);
    take_caller_saved(ia);
    // The object goes to EDX: the receiver (a copy: the register changes below) or the class.
    int o;
    unsigned kind = (ca->attr >> 16) & 0xFu;
    if (kind == 1) {
        OPINFO obj{};
        set_ioperand(ia, slot, &obj, src1_cattr(ca));
        o = reg_num[_set_wt_int_oprnd(ia, &obj, bits_of(EDX), 0, 0, 1)];
        assert(o == EDX);
    } else {
        HObject *lock = class_lock(static_cast<MethodBlock *>(QUAD(ca).imm.ptr));
        if (lock == nullptr)
            gen_give_up(ia, "a synchronized method of a class without its Class object");
        o = alloc_fixed(ia, EDX);
        _gen_move_gr_i4(ia, o, static_cast<int32_t>(reinterpret_cast<uintptr_t>(lock)));
    }
    int eax = alloc_fixed(ia, EAX);
    int w = alloc_fixed(ia, ECX);
    gen_enter_code(ia, o, eax, w);
    if (keeps_sync_nodes()) {
        // The node (next, key) joins the chain of the innermost registration record: the
        // frame's own one when it has handlers (whose dispatch keeps it while one of them
        // catches), else the one its caller's frames made. An inlined method's node goes on
        // top of the nodes of the frames it is inlined into, as its monitor nests in theirs.
        int32_t node = place;
        _gen_move_gr_fs(ia, w, 0);
        _gen_move_mem_gr(ia, ESP, 0, 0, frame_disp(ia, node + 4), o, 4, no_override);
        _gen_move_gr_mem(ia, o, w, 0, 0, SEHR_SYNC_TOP_OFFSET, 4, no_override);
        _gen_lea_gr_mm(ia, EAX, ESP, 0, 0, frame_disp(ia, node));
        _gen_move_mem_gr(ia, ESP, 0, 0, frame_disp(ia, node), o, 4, no_override);
        _gen_move_mem_gr(ia, w, 0, 0, SEHR_SYNC_TOP_OFFSET, EAX, 4, no_override);
    } else {
        _gen_move_mem_gr(ia, ESP, 0, 0, frame_disp(ia, place), o, 4, no_override);
    }
    release_work(ia, {o, eax, w});
}

void gen_syncexit(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    if (use_monitor_lib && is_method_lock(ca))
        return;   // the return's helper releases the monitor
    bool inlined = !is_method_lock(ca);
    int32_t place = monitor_place(ia, ca, false);
    take_caller_saved(ia);
    int w0 = alloc_fixed(ia, EDX);
    int w1 = alloc_fixed(ia, ECX);
    int w2 = alloc_fixed(ia, EAX);
    if (keeps_sync_nodes()) {
        // The node leaves the chain before the release: it is the chain's head, the monitors
        // nested in it having been released before.
        int32_t node = place;
        _gen_move_gr_mem(ia, w0, ESP, 0, 0, frame_disp(ia, node + 4), 4, no_override);
        _gen_move_gr_fs(ia, w1, 0);
        _gen_move_gr_mem(ia, w2, ESP, 0, 0, frame_disp(ia, node), 4, no_override);
        _gen_move_mem_gr(ia, w1, 0, 0, SEHR_SYNC_TOP_OFFSET, w2, 4, no_override);
        _gen_move_gr_mem(ia, w1, w1, 0, 0, SEHR_EE_OFFSET, 4, no_override);
    } else {
        _gen_move_gr_mem(ia, w0, ESP, 0, 0, frame_disp(ia, place), 4, no_override);
    }
    CODEPTR goslow = nullptr, flc = nullptr, succ = nullptr;
    gen_exit_code(ia, w0, w1, w2, &goslow, &flc, &succ, 0);
    register_slow_sync(ia, w0, w1, -1, w2, flc, goslow, succ, bits_of(w0) | bits_of(w1) | bits_of(w2),
                       SLOW_SYNC_QUAD_EXIT);
    // An inlined method's monitor is no longer held: its slot says so to the unwinding (the
    // slow path resumes before this store). Its node has left the chain already.
    if (inlined && !keeps_sync_nodes())
        _gen_move_mm_i4(ia, ESP, 0, 0, frame_disp(ia, place), 0, 4);
    release_work(ia, {w0, w1, w2});
}

void gen_BBmonitor_enter(INSTATTR *ia, int reg_ref)
{
    assert((reg_ref == EAX || reg_ref == EDX || reg_ref == ECX) && "(reg_ref == EAX) || (reg_ref == EDX) || (reg_ref == ECX)");
    int work;
    if (reg_ref == EAX) {
        _gen_move_gr_gr(ia, EDX, EAX);
        reg_ref = EDX;
        work = ECX;
    } else {
        work = reg_ref == EDX ? ECX : EDX;
    }
    gen_enter_code(ia, reg_ref, EAX, work);
}

void gen_BBmonitor_exit(INSTATTR *ia, int reg_ref)
{
    assert((reg_ref == EAX || reg_ref == EDX || reg_ref == ECX) && "(reg_ref == EAX) || (reg_ref == EDX) || (reg_ref == ECX)");
    int ee = reg_ref == EDX ? EAX : EDX;
    int work = reg_ref == ECX ? EAX : ECX;
    if (keeps_sync_nodes())
        _gen_get_ee(ia, ee);
    CODEPTR goslow = nullptr, flc = nullptr, succ = nullptr;
    gen_exit_code(ia, reg_ref, ee, work, &goslow, &flc, &succ, 1);
    register_slow_sync(ia, reg_ref, ee, -1, work, flc, goslow, succ, bits_of(reg_ref) | bits_of(ee) | bits_of(work),
                       SLOW_SYNC_BLOCK_EXIT);
}

void gen_monitor(INSTATTR *ia, int kind, OPINFO *obj)
{
    // A constant object (null, whose flags load faults into NullPointerException) is loaded
    // like any other.
    if (!is_op_local(obj) && !is_op_stack(obj) && !is_op_immediate(obj))
        gen_give_up(ia, "monitor of an operand that is no value");
    take_caller_saved(ia);
    int o = reg_num[_set_wt_int_oprnd(ia, obj, bits_of(EDX), 0, 0, 1)];
    assert(o == EDX);
    int a = alloc_fixed(ia, EAX);
    int c = alloc_fixed(ia, ECX);
    if (kind == 0)
        gen_BBmonitor_enter(ia, o);
    else
        gen_BBmonitor_exit(ia, o);
    release_work(ia, {o, a, c});
}

// ---------------------------------------------------------------------------------------
// Slow paths

void gen_slow_sync_target(INSTATTR *ia)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    instgenattribute_md *md = ia->md;
    int16_t saved_sp = md->current_sp_offset;
    int saved_bb = ia->BB_tbl_idx, saved_ca = ia->codeattr_idx;
    for (slow_sync *p = md->slow_sync_list; p != nullptr; p = p->next) {
        if (md->current_sp_offset != p->sp_offset) {
            md->current_sp_offset = p->sp_offset;
            if (ia->pass == 2 && ia->minfo != nullptr)
                update_sp_offset_table(ia, p->sp_offset);
        }
        assert(current_sp_offset_ia_md(ia) <= 4 && "current_sp_offset_ia_md(inst_attr) <= 4");
        ia->BB_tbl_idx = p->bbidx;
        ia->codeattr_idx = p->cattridx;
        bool enter = p->type == SLOW_SYNC_ENTER;
        int r = p->obj, e = p->ee_reg, w = p->tid_low8bit;
        CODEPTR to_end = nullptr;
        if (!enter) {
            assert(p->ee_reg != -1 && "p->ee_reg != -1");
            assert(p->locknflags == -1 && "p->locknflags == -1");
            // Released in line with the contention bit set: the virtual machine wakes the
            // waiting threads.
            patch_rel32(ia, p->cp_flc, here(ia));
            restore_register_info(ia, p->live_regs);
            if (!keeps_sync_nodes())
                _gen_move_gr_mem(ia, e, e, 0, 0, SEHR_EE_OFFSET, 4, no_override);
            gen_move_pair_to_edx_eax(ia, e, r);
            _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 8, 4);
            _gen_call_(ia, reinterpret_cast<CODEPTR>(_jit_monitorFlatExit), ia->mb);
            _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 8, 4);
            _gen_jmpcc(ia, JMP_UNCOND, placeholder(), JMP_SHORT);
            to_end = here(ia);
        } else {
            assert(p->ee_reg == -1 && "p->ee_reg == -1");
        }
        // Recursion of a thin lock held by this thread, counted in line.
        patch_rel32(ia, p->cp_goslow, here(ia));
        restore_register_info(ia, p->live_regs);
        if (enter) {
            _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, EAX, w, 4);
            _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, EAX, 0xFF00, 4);
            _gen_jmpcc(ia, JMP_AE, placeholder(), JMP_SHORT);
        } else {
            _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, w, 0xFFFF, 4);
            _gen_jmpcc(ia, JMP_AB, placeholder(), JMP_SHORT);
        }
        CODEPTR to_call = here(ia);
        _gen_ARITHMETIC_xmm_i4(ia, enter ? gen_add : gen_sub, r, 0, 0, MONITOR_LOCKWORD_OFFSET, 0x100, 4);
        _gen_jmpcc(ia, JMP_UNCOND, p->cp_succ, JMP_FORCE_LONG);
        // The virtual machine: another owner, an inflated monitor, the count at its limit.
        patch_rel8(ia, to_call, here(ia));
        if (enter) {
            _gen_push(ia, r);
            if (r != EDX)
                _gen_move_gr_gr(ia, EDX, r);
            _gen_get_ee(ia, EAX);
            _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 8, 4);
            _gen_call_(ia, reinterpret_cast<CODEPTR>(_jit_monitorEnter), ia->mb);
            _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 8, 4);
            _gen_pop(ia, r);
        } else {
            if (!keeps_sync_nodes())
                _gen_move_gr_mem(ia, e, e, 0, 0, SEHR_EE_OFFSET, 4, no_override);
            // The environment stays on the stack for the test of the exit's exception.
            _gen_push(ia, e);
            gen_move_pair_to_edx_eax(ia, r, e);
            _gen_lea_gr_mm(ia, ECX, ESP, 0, 0, -20);
            _gen_push(ia, ECX);
            _gen_move_gr_gr(ia, ECX, EBP);
            _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 12, 4);
            _gen_call_(ia, reinterpret_cast<CODEPTR>(_jit_monitorExitQuicker), ia->mb);
            _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 16, 4);
            _gen_pop(ia, e);
            // A refused exit (the monitor not held) raises its exception here.
            _gen_move_gr_mem(ia, EAX, e, 0, 0, EE_EXCEPTION_KIND_OFFSET, 4, no_override);
            _gen_test_and_throw_exception(ia, JMP_NE, ZERO_TEST, EAX, 0, 0, 1, EXCEPTION_THROWN, 0, 0);
        }
        if (to_end != nullptr)
            patch_rel8(ia, to_end, here(ia));
        // Nothing the model holds changed on the way (the calls keep EBX, ESI, EDI and EBP;
        // EAX, EDX and ECX belong to the site).
        free_register_info(ia, p->live_regs);
        p->live_regs = nullptr;
        _gen_jmpcc(ia, JMP_UNCOND, p->cp_succ, JMP_FORCE_LONG);
    }
    md->slow_sync_list = nullptr;
    md->current_sp_offset = saved_sp;
    ia->BB_tbl_idx = saved_bb;
    ia->codeattr_idx = saved_ca;
}
