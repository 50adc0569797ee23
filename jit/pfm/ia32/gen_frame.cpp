// Frames and calls of compiled methods: the calling convention, the interpreter glue in front
// of a method, the prolog and the returns, and calls of run-time helpers and of methods.
//
// Calling convention. The caller stores every argument word in its slot above the return
// address (word i of n at entry offset 4 * (n - i): the first argument highest) and passes
// the first three integer words (the receiver first; both words of a long count; float and
// double words never) in EAX, EDX and ECX as well. The words of a long or double are
// numbered high word first, so that the value lies in natural order at its second word's
// slot (the interpreter keeps the low word first: the invoker and the gate swap them). The caller removes the arguments. Results
// come back in EAX, EDX:EAX or st(0); EBX, EBP, ESI and EDI are kept.
//
// Method layout: [padding] glue for calls from the interpreter (loads the register words
// from their slots), a 10-byte header, then the entry for compiled callers at a 16-byte
// boundary. The header is a no-op whose 32-bit operand is the distance from the glue to the
// entry, so the invoker finds the glue from the entry.
//
// Frame, by entry offset (0 = the return address): the synchronisation and unwind area (8
// bytes for a synchronized method, plus 20 with exception handlers: the registration record
// at -16..-4 with the execution environment at -20 and the sync node below it), the float
// spill slot, the callee-saved registers, then the local object area and the locals.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gen_float_ops.h"
#include "gen_frame.h"
#include "gen_invoke.h"
#include "gen_monitor.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "gen_services.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_execenv.h"
#include "jit_mem.h"
#include "jit_mmi2jit.h"
#include "jit_qopt.h"
#include "jit_regmgr.h"
#include "jit_runtime.h"

uint8_t bit_int_regpass;

int init_regcall(void)
{
    bit_int_regpass = (uint8_t)(reg_bit[EAX] | reg_bit[EDX] | reg_bit[ECX]);
    return bit_int_regpass;
}

int jit_regcall_args(const char *signature, bool_t has_receiver, uint8_t *regs, int max_words)
{
    static const uint8_t order[3] = {EAX, EDX, ECX};
    int n = 0, used = 0;
    auto put = [&](bool integer) {
        if (n < max_words)
            regs[n] = integer && used < 3 ? order[used] : 0;
        if (integer && used < 3)
            used++;
        n++;
    };
    if (has_receiver)
        put(true);
    const char *p = signature != nullptr ? strchr(signature, '(') : nullptr;
    if (p == nullptr)
        return n;
    for (p++; *p != '\0' && *p != ')'; p++) {
        switch (*p) {
        case 'J':
            put(true);
            put(true);
            break;
        case 'D':
            put(false);
            put(false);
            break;
        case 'F':
            put(false);
            break;
        case 'L':
            put(true);
            while (*p != '\0' && *p != ';')
                p++;
            break;
        case '[':
            while (*p == '[')
                p++;
            if (*p == 'L')
                while (*p != '\0' && *p != ';')
                    p++;
            put(true);
            break;
        default:
            put(true);
            break;
        }
    }
    return n;
}

void jit_swap_wide_words(MethodBlock *mb, uint32_t *words)
{
    int i = (mb->member.access & ACC_STATIC) == 0 ? 1 : 0;
    const char *p = mb->member.signature != nullptr ? strchr(mb->member.signature, '(') : nullptr;
    if (p == nullptr)
        return;
    for (p++; *p != '\0' && *p != ')'; p++) {
        if (*p == 'J' || *p == 'D') {
            uint32_t t = words[i];
            words[i] = words[i + 1];
            words[i + 1] = t;
            i += 2;
            continue;
        }
        while (*p == '[')
            p++;
        if (*p == 'L')
            while (*p != '\0' && *p != ';')
                p++;
        i++;
    }
}

static int method_regcall_args(MethodBlock *mb, uint8_t *regs, int max_words)
{
    return jit_regcall_args(mb->member.signature, (mb->member.access & ACC_STATIC) == 0, regs, max_words);
}

// ---------------------------------------------------------------------------------------
// Glue and header

int gen_glue4interpreter(INSTATTR *ia, int size)
{
    MethodBlock *mb = ia->mb;
    uint8_t regs[256];
    int n = method_regcall_args(mb, regs, 256);
    assert(n <= 256);
    int length = 0;
    for (int i = 0; i < n; i++)
        if (regs[i] != 0)
            length += _gen_move_gr_mem(ia, regs[i], ESP, 0, 0, 4 * (n - i), 4, no_override);
    if (size > 0) {
        assert(length <= size && "glue longer than its size");
        length += _gen_nop(ia, size - length);
    }
    return length;
}

// nopl [eax + distance] ; nopl [eax]: executed as no-ops when the glue falls through.
void gen_method_pre_header(INSTATTR *ia, struct methodinformation *minfo, int glue_size)
{
    (void)minfo;
    _gen_addr1(ia, 0x0F);
    _gen_addr1(ia, 0x1F);
    _gen_addr1(ia, 0x80);
    _gen_addr(ia, (uint32_t)(glue_size + GLUE_HEADER_SIZE));
    _gen_addr1(ia, 0x0F);
    _gen_addr1(ia, 0x1F);
    _gen_addr1(ia, 0x00);
}

void adjust_method_entry_point(INSTATTR *ia, MethodBlock *mb, int glue_size)
{
    (void)mb;
    _make_code_align(ia, glue_size + GLUE_HEADER_SIZE, 16);
}

// ---------------------------------------------------------------------------------------
// Frame geometry

static const int callee_saved[4] = {EBX, EBP, ESI, EDI};
#define CALLEE_SAVED_MASK 0x78

static bool has_handlers(INSTATTR *ia)
{
    return ia->minfo != nullptr && ia->minfo->n_exception_handler_entry > 0;
}

static bool is_synchronized(INSTATTR *ia)
{
    return ia->mb != nullptr && (ia->mb->member.access & ACC_SYNCHRONIZED) != 0;
}

static int count_bits(uint8_t v)
{
    return __builtin_popcount(v);
}

void init_use_regs(INSTATTR *ia)
{
    instgenattribute_md *md = ia->md;
    if (ia->pass == 1) {
        md->saved_regs = CALLEE_SAVED_MASK;
        md->n_saved_regs = 4;
        return;
    }
    assert(ia->pass == 2 && "inst_attr->pass == 2");
    // A frame with handlers keeps all four: an exception that reaches one of its handlers
    // leaves the frames below without their epilogs, and this frame's epilog then gives its
    // caller back every callee-saved register those frames may have changed.
    if (has_handlers(ia))
        md->saved_regs = CALLEE_SAVED_MASK;
    else
        md->saved_regs = md->used_regs & CALLEE_SAVED_MASK;
    md->n_saved_regs = (uint8_t)count_bits(md->saved_regs);
    // The write pass records its own uses, which saved_regs_cover_uses checks against these.
    md->used_regs = 0;
}

bool saved_regs_cover_uses(INSTATTR *ia)
{
    const instgenattribute_md *md = ia->md;
    return (md->used_regs & CALLEE_SAVED_MASK & ~md->saved_regs) == 0;
}

constexpr uint32_t METHOD_NO_LIVENESS = 0x40000u;

void init_search_reg(INSTATTR *ia)
{
    instgenattribute_md *md = ia->md;
    md->search_reg_pos = 0;
    md->search_reg_flag = 1;
    MinfoT *m = ia->minfo;
    if (m == nullptr || ia->BB_tbl == nullptr || (m->method_attrib & METHOD_NO_LIVENESS))
        return;   // the marks come with the flow analyses
    const BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    // A block bound for a call outside any loop has little to gain from searching for a
    // register; one bound for a throw always searches.
    if ((bb->ext_attr & BBEXT_ALWAYS_REACHES_CALL) && !(bb->attr & BBATTR_WITHIN_LOOP) &&
        !(bb->ext_attr & BBEXT_ALWAYS_THROWS))
        md->search_reg_flag = 0;
}

int n_this_callee_saved_regs(INSTATTR *ia)
{
    assert((ia->pass == 1 || ia->pass == 2) && "inst_attr->pass == 1 || inst_attr->pass == 2");
    return ia->pass == 1 ? 4 : ia->md->n_saved_regs;
}

// The synchronisation and unwind area at the top of the frame.
static int sync_unwind_area(INSTATTR *ia)
{
    if (jit_unwind_stack)
        return 4 * (ia->minfo != nullptr ? ia->minfo->max_sync_nest_level : 0);
    return (is_synchronized(ia) ? 8 : 0) + (has_handlers(ia) ? 20 : 0);
}

static int float_spill_area(INSTATTR *ia)
{
    if (ia->pass == 1 || (ia->status & ONE_PASS_CODEGEN))
        return 8;
    if (ia->status & IS_DOUBLE_SPILL_NEEDED)
        return 8;
    return (ia->status & IS_FLOAT_SPILL_NEEDED) ? 4 : 0;
}

// The word that keeps the caller's x87 control word while the method runs under its own.
static int control_word_area(INSTATTR *ia) { return (ia->status & SAVES_CONTROL_WORD) ? 4 : 0; }

// The frame's top area: the synchronisation or unwind area, the caller's control word and the
// float spill slot, from the top down; the callee-saved registers are pushed below it.
static int top_area(INSTATTR *ia) { return sync_unwind_area(ia) + control_word_area(ia) + float_spill_area(ia); }

int getFrameSizeWithoutLocals(INSTATTR *ia) { return top_area(ia) + 4 * n_this_callee_saved_regs(ia); }

int32_t caller_control_word_disp(INSTATTR *ia)
{
    assert((ia->status & SAVES_CONTROL_WORD) && "the frame keeps the caller's control word");
    return -(sync_unwind_area(ia) + 4) - ia->md->current_sp_offset;
}

// Bytes of the local object area and of the locals that are not arguments: every local in the
// size pass, the squeezed ones (those with a frame slot) in the write pass.
static int locals_area(INSTATTR *ia)
{
    if (ia->minfo == nullptr)
        return 0;
    MinfoT *m = ia->minfo;
    int bytes = m->local_object_size + 4 * ((int)m->nlocals - (int)ia->mb->args_size);
    if (ia->pass == 2 || (ia->status & ONE_PASS_CODEGEN))
        bytes -= 4 * ((int)m->nlocals - ia->n_spilled_locals);
    return bytes > 0 ? bytes : 0;
}

// ESP-relative displacement of an entry offset.
static int32_t frame_disp(INSTATTR *ia, int entry_offset)
{
    return entry_offset - ia->md->current_sp_offset;
}

// ---------------------------------------------------------------------------------------
// Prolog

void gen_method_prolog(INSTATTR *ia, int *glue_size)
{
    instgenattribute_md *md = ia->md;
    md->current_sp_offset = 0;
    int n = gen_glue4interpreter(ia, *glue_size);
    if (*glue_size == 0)
        *glue_size = n;
    gen_method_pre_header(ia, ia->minfo, *glue_size);

    int top = top_area(ia);
    if (top > 0)
        _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, top, 4);
    // Saving a register is no use of it: the size pass's pushes of all four would otherwise
    // make every method save all four.
    uint8_t used = md->used_regs;
    for (int r : callee_saved)
        if (md->saved_regs & reg_bit[r])
            _gen_push(ia, r);
    md->used_regs = used;

    if (has_handlers(ia) && !jit_unwind_stack) {
        // The frame's registration record; EBX is saved and free here (the argument
        // registers are not touched).
        _gen_move_gr_fs(ia, EBX, 0);
        _gen_move_mem_gr(ia, ESP, 0, 0, frame_disp(ia, -16), EBX, 4, no_override);   // prev
        _gen_move_gr_mem(ia, EBX, EBX, 0, 0, -4, 4, no_override);
        _gen_move_mem_gr(ia, ESP, 0, 0, frame_disp(ia, -20), EBX, 4, no_override);   // ee
        _gen_move_mm_i4(ia, ESP, 0, 0, frame_disp(ia, -12), (int32_t)JIT_PLACEHOLDER, 4);   // handler
        md->exc_stub_slot = ia->ccp - 4;
        _gen_move_mm_i4(ia, ESP, 0, 0, frame_disp(ia, -8), 0, 4);    // sync_top
        _gen_move_mm_i4(ia, ESP, 0, 0, frame_disp(ia, -4), -1, 4);   // no try region yet
        _gen_lea_gr_mm(ia, EBX, ESP, 0, 0, frame_disp(ia, -16));
        _gen_move_fs_gr(ia, EBX);
    }
    if (jit_unwind_stack) {
        // The monitor slots hold 0 until their monitors are taken: an exception before that
        // (the stack check below) leaves nothing to release.
        int levels = ia->minfo != nullptr ? ia->minfo->max_sync_nest_level : 0;
        for (int k = 1; k <= levels; k++)
            _gen_move_mm_i4(ia, ESP, 0, 0, frame_disp(ia, -4 * k), 0, 4);
    }
    int locals = locals_area(ia);
    if (locals > 0)
        _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, locals, 4);
    gen_stack_limit_check(ia);
    // With the monitor library, the run-time helper takes a synchronized method's monitor
    // while the arguments are still in their registers.
    if (use_monitor_lib && is_synchronized(ia))
        gen_monitor_enter(ia);
    x87_enter_method_word(ia);
}

// ---------------------------------------------------------------------------------------
// Returns

// Unlinks the frame's record, restores the callee-saved registers and returns; the result
// registers are left alone. The emission continues with the frame's offset (code after a
// return belongs to the same frame), recorded for the frame walker: without the entry the
// code behind the return would be looked up with the offset the epilog left.
static void gen_epilog(INSTATTR *ia)
{
    instgenattribute_md *md = ia->md;
    int16_t body_offset = md->current_sp_offset;
    x87_restore_caller_word(ia);
    if (has_handlers(ia) && !jit_unwind_stack) {
        _gen_move_gr_mem(ia, EBX, ESP, 0, 0, frame_disp(ia, -16), 4, no_override);
        _gen_move_fs_gr(ia, EBX);
    }
    int top = top_area(ia);
    int saved_base = -top - 4 * md->n_saved_regs;   // entry offset of the last pushed register
    int drop = saved_base - md->current_sp_offset;
    if (drop > 0)
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, drop, 4);
    uint8_t used = md->used_regs;
    for (int i = 3; i >= 0; i--)
        if (md->saved_regs & reg_bit[callee_saved[i]])
            _gen_pop(ia, callee_saved[i]);
    md->used_regs = used;
    if (top > 0)
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, top, 4);
    _gen_ret(ia);
    if (md->current_sp_offset != body_offset && ia->pass == 2 && ia->minfo != nullptr)
        update_sp_offset_table(ia, body_offset);
    md->current_sp_offset = body_offset;
    // The code behind the return (another block, a handler, a subroutine) runs with the
    // body's stack pointer: the frame walker's table says so from here on.
    if (is_EMIT_GENINST(ia) && ia->minfo != nullptr)
        update_sp_offset_table(ia, body_offset);
}

// With the monitor library, a synchronized method's monitor goes through the helper of the
// return kind, which keeps the result registers.
static void release_method_monitor(INSTATTR *ia, int rettype)
{
    if (use_monitor_lib && is_synchronized(ia))
        gen_monitor_exit(ia, rettype);
}

void gen_method_return(INSTATTR *ia)
{
    release_method_monitor(ia, 'V');
    gen_epilog(ia);
}

void gen_method_ireturn(INSTATTR *ia, int reg)
{
    if (reg != EAX)
        _gen_move_gr_gr(ia, EAX, reg);
    release_method_monitor(ia, 'I');
    gen_epilog(ia);
}

void gen_move_pair_to_edx_eax(INSTATTR *ia, int reg_lo, int reg_hi)
{
    assert(reg_lo != reg_hi);
    if (reg_lo == EDX && reg_hi == EAX) {
        _gen_xchg_gr_gr(ia, EAX, EDX);
    } else if (reg_lo == EDX) {
        _gen_move_gr_gr(ia, EAX, EDX);
        if (reg_hi != EDX)
            _gen_move_gr_gr(ia, EDX, reg_hi);
    } else {
        if (reg_hi != EDX)
            _gen_move_gr_gr(ia, EDX, reg_hi);
        if (reg_lo != EAX)
            _gen_move_gr_gr(ia, EAX, reg_lo);
    }
}

void gen_method_lreturn(INSTATTR *ia, int reg_lo, int reg_hi)
{
    gen_move_pair_to_edx_eax(ia, reg_lo, reg_hi);
    release_method_monitor(ia, 'J');
    gen_epilog(ia);
}

void gen_method_freturn(INSTATTR *ia)
{
    release_method_monitor(ia, 'D');
    gen_epilog(ia);
}

// ---------------------------------------------------------------------------------------
// Calls

void _gen_rt_regarg_call(INSTATTR *ia, int helper, int jit_last_frame_flag)
{
    (void)jit_last_frame_flag;
    _gen_call(ia, helper);
}

void gen_call_method_entry(INSTATTR *ia, MethodBlock *callee)
{
    _gen_call_indirect_mm(ia, (uint32_t)(uintptr_t)&callee->xe.jit_data.CompiledCode);
}

void gen_invoke_virtual(INSTATTR *ia, MethodBlock *callee, int scratch)
{
    assert(scratch != EAX && scratch != EDX && scratch != ECX && scratch != ESP && "scratch not an argument register");
    int n = callee->args_size;
    // The receiver (word 0, highest), its method table (a null receiver faults here: an
    // exception site), the method block in the callee's slot, the call through its entry.
    _gen_move_gr_mem(ia, scratch, ESP, 0, 0, 4 * (n - 1), 4, no_override);
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
    _gen_move_gr_mem(ia, scratch, scratch, 0, 0, 0, 4, no_override);
    _gen_move_gr_mem(ia, scratch, scratch, 0, 0, 4 * (int32_t)callee->member.offset + 4, 4, no_override);
    gen_load_argument_registers(ia, callee);
    _gen_call_indirect(ia, scratch, (int32_t)offsetof(MethodBlock, xe.jit_data.CompiledCode));
}

extern "C" __attribute__((visibility("hidden"))) void jit_interface_lookup(void);

void gen_invoke_interface(INSTATTR *ia, MethodBlock *callee, int scratch)
{
    assert(scratch != EAX && scratch != EDX && scratch != ECX && scratch != ESP && "scratch not an argument register");
    int n = callee->args_size;
    _gen_push_imm(ia, (int32_t)(uintptr_t)callee);
    _gen_push_mem(ia, ESP, 4 * (n - 1) + 4, no_override);   // the receiver
    _gen_call_(ia, reinterpret_cast<CODEPTR>(jit_interface_lookup), ia->mb);
    _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 8, 4);
    _gen_move_gr_gr(ia, scratch, EAX);
    gen_load_argument_registers(ia, callee);
    _gen_call_indirect(ia, scratch, (int32_t)offsetof(MethodBlock, xe.jit_data.CompiledCode));
}

void gen_load_argument_registers(INSTATTR *ia, MethodBlock *callee)
{
    uint8_t regs[256];
    int n = method_regcall_args(callee, regs, 256);
    for (int i = 0; i < n; i++)
        if (regs[i] != 0)
            _gen_move_gr_mem(ia, regs[i], ESP, 0, 0, 4 * (n - 1 - i), 4, no_override);
}

void gen_change_execmode(INSTATTR *ia, int mode)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    _gen_get_ee(ia, ESI);
    _gen_move_mm_i4(ia, ESI, 0, 0, (int32_t)offsetof(ExecEnv, jit_execenv), mode, 4);
}

// ---------------------------------------------------------------------------------------
// Stack-pointer offsets and bytecode positions for the frame walker

struct sp_table* update_sp_offset_table(INSTATTR* inst_attr, int sp_offset)
{
    instgenattribute_md* md = inst_attr->md;
    auto* e = static_cast<sp_table*>(cg_wmem_alloc(inst_attr, sizeof(sp_table)));
    e->code_offset = static_cast<int32_t>(inst_attr->ccp - md->code_area_top);
    e->sp_offset = sp_offset;
    e->next = md->sp_table_list;
    md->sp_table_list = e;
    return e;
}

void fix_sp_table_after_cs(INSTATTR* inst_attr, struct sp_table* entry, CODEPTR cp)
{
    entry->code_offset = static_cast<int32_t>(cp - inst_attr->md->code_area_top);
}

void register_bytecode_position(INSTATTR* inst_attr, int32_t bcpos, CODEPTR cp)
{
    if (inst_attr->pass != 2)
        return;
    instgenattribute_md* md = inst_attr->md;
    uint32_t off = static_cast<uint32_t>(cp - md->code_area_top);
    cp2bcpos* top = md->bcpos_list;
    if (top != nullptr && top->code_offset == off) {
        top->bcpos = bcpos;   // the later registration at one position names its instruction
        return;
    }
    auto* n = static_cast<cp2bcpos*>(cg_wmem_alloc(inst_attr, sizeof(cp2bcpos)));
    n->next = top;
    n->code_offset = off;
    n->bcpos = bcpos;
    md->bcpos_list = n;
}

namespace {

int width_unsigned(uint32_t max)
{
    return max <= 0xFF ? 1 : max <= 0xFFFF ? 2 : 4;
}

int width_signed(int32_t lo, int32_t hi)
{
    if (lo >= INT8_MIN && hi <= INT8_MAX)
        return 1;
    if (lo >= INT16_MIN && hi <= INT16_MAX)
        return 2;
    return 4;
}

template <typename Node>
std::vector<Node*> oldest_first(Node* newest)
{
    std::vector<Node*> v;
    for (Node* p = newest; p != nullptr; p = p->next)
        v.push_back(p);
    std::reverse(v.begin(), v.end());
    // The scheduler may have moved entries; the order of emission decides between equals.
    std::stable_sort(v.begin(), v.end(), [](const Node* a, const Node* b) {
        return static_cast<uint32_t>(a->code_offset) < static_cast<uint32_t>(b->code_offset);
    });
    return v;
}

}  // namespace

void create_sp_offset_info(INSTATTR* inst_attr, MinfoT* minfo, uint32_t length)
{
    (void)length;
    instgenattribute_md* md = inst_attr->md;
    // (code offset, words) from the entry on: the offset is 0 there; an entry holds until the
    // next one, and of several at one position the last emitted holds.
    std::vector<std::pair<uint32_t, int32_t>> t{{0u, 0}};
    for (sp_table* e : oldest_first(md->sp_table_list)) {
        assert(e->sp_offset % 4 == 0 && "stack-pointer offsets in whole words");
        uint32_t c = static_cast<uint32_t>(e->code_offset);
        int32_t w = e->sp_offset / 4;
        if (t.back().first == c)
            t.back().second = w;
        else if (t.back().second != w)
            t.emplace_back(c, w);
        if (t.size() >= 2 && t[t.size() - 2].second == t.back().second)
            t.pop_back();
    }
    int32_t lo = 0, hi = 0;
    for (auto& [c, w] : t) {
        lo = std::min(lo, w);
        hi = std::max(hi, w);
    }
    int cw = width_unsigned(t.back().first), sw = width_signed(lo, hi);

    std::vector<uint32_t> offsets, positions;
    for (cp2bcpos* b : oldest_first(md->bcpos_list)) {
        if (!offsets.empty() && offsets.back() == b->code_offset) {
            positions.back() = static_cast<uint32_t>(b->bcpos);
            continue;
        }
        offsets.push_back(b->code_offset);
        positions.push_back(static_cast<uint32_t>(b->bcpos));
    }

    size_t size = sizeof(method_sp_offset_info) + t.size() * static_cast<size_t>(cw + sw);
    void* mem = nullptr;
    jit_code_mem_alloc(&mem, &minfo->m_block_list, size);
    method_sp_offset_info* info = static_cast<method_sp_offset_info*>(mem);
    if (info != nullptr) {
        info->info.offset_type.code = cw;
        info->info.offset_type.sp = sw;
        info->info.dummy = static_cast<int32_t>(t.size()) - 1;
        uint8_t* p = reinterpret_cast<uint8_t*>(info + 1);
        info->info.sp_offset_table = p;
        for (auto& [c, w] : t) {
            std::memcpy(p, &c, cw);
            std::memcpy(p + cw, &w, sw);   // little-endian: the low bytes keep the sign
            p += cw + sw;
        }
        info->bcpos_info = jit_make_code_position_map(minfo, offsets.data(), positions.data(),
                                                      static_cast<uint32_t>(offsets.size()));
    }
    if (lumora_EE == nullptr || lumora_EE() == nullptr)
        return;
    jit_ee_tmp_ext_t* rec = jit_tmp_ext(lumora_EE());
    if (rec == nullptr)
        return;
    // Without a table the walker stops at the method's frames rather than read a wrong one.
    rec->spo_info = info;
    if (minfo->dfs_list != nullptr && minfo->n_dfs_list > 1 && minfo->bb_table != nullptr) {
        BBattrT* first = minfo->bb_table[minfo->dfs_list[1]];
        if (first != nullptr && first->sp_offset_initialized)
            rec->init_spo = first->initial_sp_offset;
    }
}

// ---------------------------------------------------------------------------------------
// Handler entries and try regions (frames with a registration record)

// ---------------------------------------------------------------------------------------
// The run-time record of a transfer point

// The word (up from ESP at the transfer entry) of the compiled local `c`, or RMMI_NO_COPY
// when the code gives it no frame slot.
static int16_t local_word(INSTATTR *ia, int frame, int c)
{
    int args = ia->mb->args_size;
    if (c < 0 || c >= ia->minfo->nlocals)
        return RMMI_NO_COPY;
    if (c >= args && ia->local_spill_offset[c].spill_count == 0)
        return RMMI_NO_COPY;
    int word = (frame + C_Style_local(ia, c, acc32Bit)) / 4;
    return word >= 0 && word <= 0x7FFF ? static_cast<int16_t>(word) : RMMI_NO_COPY;
}

void set_rmmi_info(INSTATTR *ia)
{
    MinfoT *m = ia->minfo;
    MethodBlock *mb = ia->mb;
    assert(ia->pass == 2 && "after the write pass");
    if (m->transfer_point_info.n_tp_entry < 1 || m->transfer_point_info.tp_table == nullptr)
        return;
    TPentryT *tp = &m->transfer_point_info.tp_table[0];
    if (tp->entry_code_address == nullptr || mb->code == nullptr)
        return;
    auto *bwdj = static_cast<unsigned char *>(tp->bwd_jump_address);
    if (bwdj < mb->code || bwdj >= mb->code + mb->code_length)
        return;
    int n = mb->nlocals;
    std::vector<uint8_t> kinds(n > 0 ? n : 1, JIT_LOCAL_UNSET);
    if (jit_local_kinds_at(mb, static_cast<uint32_t>(bwdj - mb->code), kinds.data()) != 0)
        return;

    void *mem = nullptr;
    jit_code_mem_alloc(&mem, &m->m_block_list, sizeof(runtime_mmi_info) + sizeof(int16_t) * (n > 0 ? n : 1));
    if (mem == nullptr)
        return;
    auto *r = static_cast<runtime_mmi_info *>(mem);
    instgenattribute_md *md = ia->md;
    int frame = getFrameSizeWithoutLocals(ia) + locals_area(ia);
    int top = top_area(ia);
    r->bwdj_addr_tpentry = tp->bwd_jump_address;
    r->entry_code_address = tp->entry_code_address;
    r->frame_size = frame;
    r->args_size = mb->args_size;
    r->nlocals = n;
    // The prolog pushes the saved registers in this order below the top area.
    r->ebp_slot = -1;
    int k = 0;
    for (int reg : callee_saved) {
        if (!(md->saved_regs & reg_bit[reg]))
            continue;
        k++;
        if (reg == EBP)
            r->ebp_slot = (frame - top - 4 * k) / 4;
    }
    r->record_slot = -1;
    r->handler = nullptr;
    if (has_handlers(ia) && !jit_unwind_stack) {
        uint32_t handler = 0;
        if (md->exc_stub_slot != nullptr)
            std::memcpy(&handler, md->exc_stub_slot, 4);
        if (handler == 0 || handler == JIT_PLACEHOLDER)
            return;
        r->record_slot = (frame - 16) / 4;
        r->handler = reinterpret_cast<void *>(static_cast<uintptr_t>(handler));
    }

    // Interpreter local i goes to the compiled local of the same number (through the shrink
    // table when the locals were renumbered); a long or double keeps its low word in the
    // interpreter's first slot and in the compiled frame's second one.
    const int32_t *shrink = m->shrink_table;
    // After slot colouring a slot may hold several interpreter locals: only the ones in the
    // transfer's copy set are copied, so a dead one never overwrites a live one.
    bool coloured = shrink != nullptr && m->lrange_chain != nullptr;
    std::vector<uint16_t> spill_counts;
    std::vector<int16_t> map;
    if (coloured) {
        for (int c = 0; c < m->nlocals; c++)
            spill_counts.push_back(ia->local_spill_offset[c].spill_count);
        map.assign(n > 0 ? n : 1, RMMI_NO_COPY);
    }
    for (int i = 0; i < n; i++) {
        int c = i;
        if (kinds[i] == JIT_LOCAL_WIDE_LOW && i + 1 < n && kinds[i + 1] == JIT_LOCAL_WIDE_HIGH)
            c = i + 1;
        else if (kinds[i] == JIT_LOCAL_WIDE_HIGH && i > 0 && kinds[i - 1] == JIT_LOCAL_WIDE_LOW)
            c = i - 1;
        if (coloured && i >= mb->args_size) {
            bool copied = c < n && set_rmmi_locals_map_with_coloring(ia, m, &m->transfer_point_info, map.data(),
                                                                     spill_counts.data(), c);
            r->locals_map[i] = copied ? local_word(ia, frame, map[c]) : RMMI_NO_COPY;
            continue;
        }
        const int orig = c;
        if (shrink != nullptr)
            c = c < m->nlocals_before_first_shrink ? shrink[c] : -1;
        int16_t w = local_word(ia, frame, c);
        // A local the code keeps only in its floating-point twin goes there directly (the
        // entry copies a local to its twin only when both have slots). The twin table counts
        // in the numbering before renumbering.
        if (w == RMMI_NO_COPY && m->fptable != nullptr && orig < n && m->fptable[orig] != orig) {
            int twin = m->fptable[orig];
            if (shrink != nullptr)
                twin = twin < m->nlocals_before_first_shrink ? shrink[twin] : -1;
            w = local_word(ia, frame, twin);
        }
        r->locals_map[i] = w;
    }
    if (lumora_EE != nullptr && lumora_EE() != nullptr)
        if (jit_ee_tmp_ext_t *rec = jit_tmp_ext(lumora_EE()))
            rec->rmmi_info = r;
}

void gen_init_try_region(INSTATTR *ia)
{
    // The try-region word is the record's last word, just below the frame's entry.
    int32_t region = ia->BB_tbl != nullptr ? ia->BB_tbl[ia->BB_tbl_idx]->try_region_no : -1;
    _gen_move_mm_i4(ia, ESP, 0, 0, frame_disp(ia, -4), region, 4);
}

void gen_load_exception_object(INSTATTR *ia, OPINFO *target)
{
    // The frame's exception dispatch enters a handler with the caught object in EAX, which
    // is register index 0 of the register manager; the block starts with every register free.
    if (ia->curr_int_reg_status.in_use & 1u)
        gen_give_up(ia, "handler entry with EAX taken");
    _assoc_int_oprnd(ia, target, 0, 0, 0);
}
