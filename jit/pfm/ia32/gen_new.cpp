// Allocation of objects and one-dimensional arrays (see gen_new.h).
//
// EAX, EDX and ECX are written back before anything else (a variable length is first moved to
// a callee-saved register l), so every path below finds no value of a local in them:
//
//          test l, l;  jl NEGATIVE                              a variable length
//          test l, 0xF0000000;  jne SLOW                        (2^28 and more: the helper)
//          lea eax, [l*es + 19 (+4)];  and eax, -8;  cmp eax, 512;  jae SLOW
//          push size;  mov ecx, lock-and-flags;  mov edx, first word;  mov eax, ee
//          sub esp, 12;  call [cache allocator];  add esp, 16
//          test eax, eax;  je SLOW
//          mov dword [eax + len*4 + 8], component class          reference arrays
//          jmp DONE
//   SLOW:  the run time's helper (object 20, primitive array 21, reference array 22 or 23)
//          test eax, eax;  je THROWN                            its exception is pending
//   DONE:  the object in EAX
//
// That is the shape of a variable length. A site whose size is a constant keeps only the cache
// allocator's call in line: its null result jumps to a stub after the last block, which calls
// the helper and jumps back (the allocation slow-path records):
//
//          push size; mov ecx, ...; mov edx, ...; mov eax, ee; sub esp, 12; call [cache allocator]
//          add esp, 16;  test eax, eax;  je STUB
//   BACK:  (mov dword [eax + len*4 + 8], component class)       reference arrays
//   ...
//   STUB:  the helper call;  test eax, eax;  je THROWN;  jmp BACK
//
// The chunk the cache allocator takes is (body + 19) & ~7 bytes: the collector's header word,
// the two header words of the object and the body, rounded up to 8. The cache is used only for
// chunks below 512 bytes, for classes without finalizer that are initialized when the method is
// compiled, and unless "NINLINENEW" is in force.
#include "gen_new.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "gen_array_ops.h"
#include "gen_conv_ops.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_link.h"
#include "jit_regmgr.h"
#include "jit_runtime.h"
#include "jit_vm.h"

extern GCLinkVector *lumora_GCLinkVector;

namespace {

enum : int {
    HELPER_NEW = 10,
    HELPER_NEW_OBJECT = 20,
    HELPER_NEW_ARRAY = 21,
    HELPER_NEW_REF_ARRAY = 22,
    HELPER_NEW_REF_ARRAY_QUICK = 23,
};

constexpr uint32_t CACHE_LIMIT = 0x200;         // chunks the cache allocator is asked for
constexpr uint32_t LENGTH_LIMIT_MASK = 0xF0000000u;

int32_t imm(const void *p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

MethodBlock *pool_method(INSTATTR *ia, CattrT ca) { return QUAD(ca).mb != nullptr ? QUAD(ca).mb : ia->mb; }

// One allocation site.
struct Site {
    enum Kind { OBJECT, ARRAY, REF_ARRAY } kind;
    ClassClass *cb = nullptr;        // object: its class; reference array: the component class (resolved)
    int type = 0;                    // array: the element type code (T_CLASS for references)
    int32_t index = 0;               // reference array: constant-pool index of the component class
    cp_item_type *cp = nullptr;
    bool unresolved = false;
    bool length_imm = true;
    int32_t length = 0;              // a constant length
    int length_reg = REG_NONE;       // or the callee-saved register holding it
    bool split = false;              // object: later quadruples write every field
};

int element_size(int type) { return type == T_CLASS ? 4 : 1 << (type & 3); }

uint32_t lock_and_flags(const Site &s)
{
    return s.kind == Site::OBJECT ? 0 : ((static_cast<uint32_t>(s.type) & 0x1Fu) << OBJ_ARRAY_TYPE_SHIFT) | OBJ_FLAG_ARRAY;
}

bool cache_allowed(const Site &s)
{
    if (lumora_GCLinkVector == nullptr || lumora_GCLinkVector->p_cacheAllocWithInitialization == nullptr ||
        copt("NINLINENEW"))
        return false;
    if (s.kind == Site::OBJECT)
        return s.cb->finalizer == nullptr && !(s.cb->attribute_flags & 0x80u) && cbIsInitialized(s.cb) &&
               ((s.cb->instance_size + 19) & ~7u) < CACHE_LIMIT;
    if (s.kind == Site::REF_ARRAY && (s.unresolved || s.cb == nullptr || s.cb->finalizer != nullptr))
        return false;
    if (!s.length_imm)
        return true;
    if (static_cast<uint32_t>(s.length) & LENGTH_LIMIT_MASK)
        return false;
    uint64_t body = static_cast<uint64_t>(s.length) * element_size(s.type) + (s.kind == Site::REF_ARRAY ? 4 : 0);
    return ((body + 19) & ~uint64_t(7)) < CACHE_LIMIT;
}

// EDX := the length.
void length_to_edx(INSTATTR *ia, const Site &s)
{
    if (s.length_imm)
        _gen_move_gr_i4(ia, EDX, s.length);
    else
        _gen_move_gr_gr(ia, EDX, s.length_reg);
}

// The run time's allocation helper; a null result rethrows the exception it left pending.
void gen_call_slow_path(INSTATTR *ia, const Site &s)
{
    switch (s.kind) {
    case Site::OBJECT:
        _gen_lea_gr_mm(ia, ECX, ESP, 0, 0, -16);
        _gen_move_gr_gr(ia, EDX, EBP);
        _gen_move_gr_i4(ia, EAX, imm(s.cb));
        _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 12, 4);
        _gen_call(ia, HELPER_NEW_OBJECT);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 12, 4);
        break;
    case Site::ARRAY:
        _gen_lea_gr_mm(ia, ECX, ESP, 0, 0, -20);
        _gen_push(ia, ECX);
        _gen_move_gr_gr(ia, ECX, EBP);
        length_to_edx(ia, s);
        _gen_move_gr_i4(ia, EAX, s.type);
        _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 12, 4);
        _gen_call(ia, HELPER_NEW_ARRAY);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 16, 4);
        break;
    case Site::REF_ARRAY:
        _gen_lea_gr_mm(ia, ECX, ESP, 0, 0, -24);
        _gen_push(ia, ECX);
        _gen_push(ia, EBP);
        _gen_move_gr_i4(ia, ECX, imm(s.cp));
        length_to_edx(ia, s);
        _gen_move_gr_i4(ia, EAX, s.index);
        _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 12, 4);
        _gen_call(ia, s.unresolved ? HELPER_NEW_REF_ARRAY : HELPER_NEW_REF_ARRAY_QUICK);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 20, 4);
        break;
    }
    _gen_test_and_throw_exception(ia, JMP_EQ, ZERO_TEST, EAX, 0, 0, 4, EXCEPTION_THROWN, 0, 0);
}

// One cache-allocation site with a constant size whose helper call lies out of line: the
// record of its stub, emitted after the last block.
struct allocation_slow_path {
    allocation_slow_path *next;   // the next (older) record
    CODEPTR cp_patch;             // end of the je rel32 after the cache call; where the stub resumes
    REGINFO *saved_reg_info;      // the register model right after the cache call
    Site bag;                     // the site
    int16_t sp_offset;            // stack-pointer offset at the site
    int16_t bbidx;
    int16_t cattridx;
};

// Links the record of the site whose je rel32 ends at cp_patch.
void register_allocation_slow_path(INSTATTR *ia, CODEPTR cp_patch, REGINFO *saved, const Site &s)
{
    auto *p = static_cast<allocation_slow_path *>(cg_wmem_alloc(ia, sizeof(allocation_slow_path)));
    p->cp_patch = cp_patch;
    p->saved_reg_info = saved;
    p->bag = s;
    p->sp_offset = ia->md->current_sp_offset;
    p->bbidx = static_cast<int16_t>(ia->BB_tbl_idx);
    p->cattridx = static_cast<int16_t>(ia->codeattr_idx);
    p->next = static_cast<allocation_slow_path *>(ia->minfo->allocation_slow_path_anchor);
    ia->minfo->allocation_slow_path_anchor = p;
}

// The cache allocator's call: the chunk size pushed (constant, or in EAX), the lock-and-flags
// word in ECX, the first word in EDX (constant, or in the length register), the environment
// in EAX. An object whose fields later quadruples write is taken from the allocator that leaves
// its body as it finds it, when the collector has one.
void gen_call_cacheAlloc(INSTATTR *ia, const Site &s, uint32_t size)
{
    bool split = s.split && lumora_GCLinkVector->p_cacheAllocWithoutInitialization != nullptr;
    assert((!split || (s.kind == Site::OBJECT && s.length_imm)) && "p->is_size_imm && p->is_mptr_imm");
    if (s.length_imm)
        _gen_push_imm(ia, static_cast<int32_t>(size));
    else
        _gen_push(ia, EAX);
    _gen_move_gr_i4(ia, ECX, static_cast<int32_t>(lock_and_flags(s)));
    if (s.kind == Site::OBJECT)
        _gen_move_gr_i4(ia, EDX, imm(s.cb->methodtable));
    else
        length_to_edx(ia, s);
    _gen_get_ee(ia, EAX);
    _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 12, 4);
    _gen_call_indirect_mm(ia, static_cast<uint32_t>(split ? imm(&lumora_GCLinkVector->p_cacheAllocWithoutInitialization)
                                                          : imm(&lumora_GCLinkVector->p_cacheAllocWithInitialization)));
    _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 16, 4);
}

// The card of the new array in EAX, through EDX.
void mark_new_array(INSTATTR *ia)
{
    _gen_move_gr_gr(ia, EDX, EAX);
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, EDX, static_cast<int32_t>(wb_heap_addr_mask), 4);
    _gen_SHIFT_gr_i4(ia, gen_ushr, EDX, 9);
    _gen_move_mm_i4(ia, EDX, 0, 0, imm(wb_card_table_start), 1, 1);
}

// The whole allocation, the object left in EAX; EAX, EDX and ECX hold nothing of the model.
void allocate(INSTATTR *ia, const Site &s)
{
    if (!cache_allowed(s)) {
        gen_call_slow_path(ia, s);
        return;
    }
    CODEPTR slow[3] = {nullptr, nullptr, nullptr};
    uint32_t size = 0;
    bool ref = s.kind == Site::REF_ARRAY;
    if (s.kind == Site::OBJECT) {
        size = (s.cb->instance_size + 19) & ~7u;
    } else if (s.length_imm) {
        size = static_cast<uint32_t>((static_cast<uint64_t>(s.length) * element_size(s.type) + (ref ? 4 : 0) + 19) &
                                     ~uint64_t(7));
    } else {
        int l = s.length_reg, es = element_size(s.type);
        int32_t extra = 19 + (ref ? 4 : 0);
        _gen_ARITHMETIC_xgr_i4(ia, gen_test, l, static_cast<int32_t>(LENGTH_LIMIT_MASK), 4);
        slow[0] = jump_forward(ia, JMP_NE);
        if (es == 1)
            _gen_lea_gr_mm(ia, EAX, l, 0, 0, extra);
        else if (es == 2)
            _gen_lea_gr_mm(ia, EAX, l, l, 1, extra);
        else
            _gen_lea_gr_mm(ia, EAX, REG_NONE, l, es, extra);
        _gen_ARITHMETIC_xgr_i4(ia, gen_and, EAX, -8, 4);
        _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, EAX, static_cast<int32_t>(CACHE_LIMIT), 4);
        slow[1] = jump_forward(ia, JMP_AE);
    }
    gen_call_cacheAlloc(ia, s, size);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EAX, EAX, 4);
    if (s.kind == Site::OBJECT || s.length_imm) {
        // A constant size: the helper's call goes out of line.
        CODEPTR stub = jump_forward(ia, JMP_EQ);
        register_allocation_slow_path(ia, stub, save_register_info(ia), s);
        if (ref) {
            _gen_move_mm_i4(ia, EAX, 0, 0, OBJ_HEADER_SIZE + 4 * s.length, imm(s.cb), 4);
            if (ANEWARRAY_WB_REQUIRED)
                mark_new_array(ia);
        }
        return;
    }
    CODEPTR done = nullptr;
    if (ref) {
        slow[2] = jump_forward(ia, JMP_EQ);
        if (s.length_imm)
            _gen_move_mm_i4(ia, EAX, 0, 0, OBJ_HEADER_SIZE + 4 * s.length, imm(s.cb), 4);
        else
            _gen_move_mm_i4(ia, EAX, s.length_reg, 4, OBJ_HEADER_SIZE, imm(s.cb), 4);
        if (ANEWARRAY_WB_REQUIRED)
            mark_new_array(ia);
        done = jump_forward(ia, JMP_UNCOND);
    } else {
        done = jump_forward(ia, JMP_NE);
    }
    for (CODEPTR j : slow)
        land(ia, j);
    gen_call_slow_path(ia, s);
    land(ia, done);
}

// Claims EAX, which holds the new object, for the target.
void take_result(INSTATTR *ia, OPINFO *t)
{
    int r = _alloc_int_reg(ia, 1 << reg_index[EAX], 0);
    if (is_op_vacant(t))
        _free_int_reg(ia, r, 0, 0, 1);
    else
        _assoc_int_oprnd(ia, t, r, 0, 0);
}

void write_back_scratch_registers(INSTATTR *ia, int keep)
{
    _flush_int_regs(ia, 0x07, keep, 1, 0, 0, ia->BB_tbl_idx);
}

// NegativeArraySizeException reporting the length: a constant, or the register holding it.
void throw_negative(INSTATTR *ia, int cond, int cmp_kind, int reg, uint32_t param, int regs)
{
    gen_test_and_throw_exception(ia, cond, cmp_kind, reg, 0, 0, 4, EXCEPTION_NEGATIVE_ARRAYSIZE, param, 0);
    mark_throw_site_registers(ia, 4 | regs);
}

// new of a class not resolved at compile time: helper 10 resolves it, allocates, and points
// its call (whose displacement is 4-byte aligned) at the quick helper 14.
void resolve_new(INSTATTR *ia, CattrT ca, OPINFO *t)
{
    MethodBlock *mb = pool_method(ia, ca);
    write_back_scratch_registers(ia, 0);
    _gen_move_gr_i4(ia, EAX, ca->u.h.idx1);
    _gen_move_gr_i4(ia, EDX, imm(mb));
    _gen_move_gr_i4(ia, ECX, imm(mb->member.clazz->constantpool));
    _make_code_align(ia, 1, 4);
    _gen_call(ia, HELPER_NEW);
    _gen_test_and_throw_exception(ia, JMP_EQ, ZERO_TEST, EAX, 0, 0, 4, EXCEPTION_THROWN, 0, 0);
    take_result(ia, t);
}

// The allocation is split from its initialisation: later quadruples write every field.
constexpr uint16_t SPLIT_INITIALISATION = 0x0100u;

bool on_stack(INSTATTR *ia, CattrT ca) { return Get_NOT_ESCAPED(ca) && ia->minfo->local_object_size != 0; }

// An object that does not escape, laid out at its offset (ext_attr2) in the frame's local object
// area: the collector's header word 0, the first word (method table, or the constant length),
// the lock-and-flags word, the body zeroed word by word unless later quadruples write it, and
// the component class behind a reference array's elements.
void gen_stack_allocation(INSTATTR *ia, CattrT ca, OPINFO *t, const Site &s)
{
    assert(s.kind == Site::OBJECT || s.length_imm);
    uint32_t body = s.kind == Site::OBJECT ? s.cb->instance_size
                                           : static_cast<uint32_t>(s.length) * element_size(s.type);
    body = (body + 3) & ~3u;
    int32_t first = s.kind == Site::OBJECT ? imm(s.cb->methodtable) : s.length;
    int32_t area = -(ia->minfo->local_object_size + getFrameSizeWithoutLocals(ia));
    int32_t off = static_cast<int32_t>(ca->ext_attr2) + 4 + area - ia->md->current_sp_offset;
    if (static_cast<uint32_t>(ca->ext_attr2) + 12 + body + (s.kind == Site::REF_ARRAY ? 4 : 0) >
        ia->minfo->local_object_size)
        gen_give_up(ia, "a stack object beyond the local object area");
    bool closed = close_fp_scope(ia);
    int r = _alloc_int_reg(ia, 0x7F, 0);
    int z = _alloc_int_reg(ia, 0x7F & ~(1 << r), 1 << r);
    int tr = reg_num[r], zr = reg_num[z];
    _gen_lea_gr_mm(ia, tr, ESP, 0, 0, off);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, zr, zr, 4);
    _gen_move_mem_gr(ia, tr, 0, 0, -4, zr, 4, no_override);
    _gen_move_mm_i4(ia, tr, 0, 0, 0, first, 4);
    uint32_t flags = lock_and_flags(s);
    if (flags == 0)
        _gen_move_mem_gr(ia, tr, 0, 0, 4, zr, 4, no_override);
    else
        _gen_move_mm_i4(ia, tr, 0, 0, 4, static_cast<int32_t>(flags), 4);
    // On an array the mark says only that the length was a constant: its elements are zeroed.
    if (!(QUAD(ca).tag_opc2 & SPLIT_INITIALISATION) || s.kind != Site::OBJECT)
        for (uint32_t i = 0; i < body / 4; i++)
            _gen_move_mem_gr(ia, tr, 0, 0, static_cast<int32_t>(OBJ_HEADER_SIZE + 4 * i), zr, 4, no_override);
    if (s.kind == Site::REF_ARRAY)
        _gen_move_mm_i4(ia, tr, 0, 0, static_cast<int32_t>(OBJ_HEADER_SIZE + 4 * s.length), imm(s.cb), 4);
    reopen_fp_scope(ia, closed);
    _free_int_reg(ia, z, 0, 0, 1);
    if (is_op_vacant(t))
        _free_int_reg(ia, r, 0, 0, 1);
    else
        _assoc_int_oprnd(ia, t, r, 0, 0);
}

}  // namespace

void gen_new(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    OPINFO t{};
    set_ioperand(ia, slot, &t, dest_cattr(ca));
    if (!Is_UnResolve(ca) && on_stack(ia, ca)) {
        Site s{Site::OBJECT};
        s.cb = ca->u.h.idx1 != 0 ? pool_method(ia, ca)->member.clazz->constantpool[ca->u.h.idx1].clazz
                                 : reinterpret_cast<ClassClass *>(ca->e.ext_attr);
        gen_stack_allocation(ia, ca, &t, s);
        return;
    }
    if (Is_UnResolve(ca)) {
        resolve_new(ia, ca, &t);
        return;
    }
    Site s{Site::OBJECT};
    s.cb = ca->u.h.idx1 != 0 ? pool_method(ia, ca)->member.clazz->constantpool[ca->u.h.idx1].clazz
                             : reinterpret_cast<ClassClass *>(ca->e.ext_attr);
    if (is_op_vacant(&t) && s.cb->finalizer == nullptr && cbIsInitialized(s.cb))
        return;   // nothing to see of an object nobody keeps
    s.split = (QUAD(ca).tag_opc2 & SPLIT_INITIALISATION) != 0;
    write_back_scratch_registers(ia, 0);
    allocate(ia, s);
    take_result(ia, &t);
}

void gen_newarray(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    OPINFO t{}, len{};
    set_3ioperands(ia, slot, &t, &len, nullptr);
    Site s{Get_OPC(ca) == OPC_ANEWARRAY ? Site::REF_ARRAY : Site::ARRAY};
    if (s.kind == Site::REF_ARRAY) {
        s.type = T_CLASS;
        s.index = ca->u.h.idx1;
        s.cp = pool_method(ia, ca)->member.clazz->constantpool;
        s.unresolved = Is_UnResolve(ca);
        s.cb = s.unresolved ? nullptr : s.cp[s.index].clazz;
    } else {
        s.type = ca->u.h.idx1;
        if (s.type < T_BOOLEAN || s.type > T_LONG)
            gen_give_up(ia, "newarray of an unknown element type");
    }
    int l = -1;
    if (is_op_immediate(&len) && get_imm_int_op(&len) >= 0 && on_stack(ia, ca) && !s.unresolved) {
        s.length = get_imm_int_op(&len);
        gen_stack_allocation(ia, ca, &t, s);
        return;
    }
    if (is_op_immediate(&len)) {
        s.length = get_imm_int_op(&len);
        if (s.length < 0) {
            throw_negative(ia, JMP_UNCOND, CMP_NONE, 0, static_cast<uint32_t>(s.length), 0);
            return;
        }
        write_back_scratch_registers(ia, 0);
    } else {
        // The length survives the cache allocator's call in a callee-saved register; the
        // scratch registers are written back before the first test that can reach the helper.
        l = _set_rd_int_oprnd(ia, &len, 0x78, 0, 0);
        s.length_imm = false;
        s.length_reg = reg_num[l];
        write_back_scratch_registers(ia, 1 << l);
        throw_negative(ia, JMP_LT, ZERO_TEST, s.length_reg, static_cast<uint32_t>(s.length_reg), 1);
    }
    bool dead = is_op_vacant(&t) && !s.unresolved && (s.length_imm ? s.length < 0x0FFFFFFF : true) &&
                (s.kind == Site::ARRAY || (s.cb != nullptr && cbIsInitialized(s.cb)));
    if (dead && !s.length_imm) {
        // A huge variable length still goes to the helper, which reports the error.
        _gen_ARITHMETIC_xgr_i4(ia, gen_test, s.length_reg, static_cast<int32_t>(LENGTH_LIMIT_MASK), 4);
        CODEPTR fits = jump_forward(ia, JMP_EQ);
        gen_call_slow_path(ia, s);
        land(ia, fits);
    } else if (!dead) {
        allocate(ia, s);
    }
    if (l >= 0) {
        _free_int_reg(ia, l, 0, 0, 1);
        if (!is_same_op(&len, &t))
            invalidate_if_lastuse(ia, &len);
    }
    if (!dead)
        take_result(ia, &t);
}

void init_allocation_slow_path_anchor(MinfoT *mip) { mip->allocation_slow_path_anchor = nullptr; }

void gen_call_allocation_slow_path(INSTATTR *ia)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    MinfoT *mip = ia->minfo;
    if (mip == nullptr)
        return;
    instgenattribute_md *md = ia->md;
    int16_t saved_sp = md->current_sp_offset;
    int saved_bb = ia->BB_tbl_idx, saved_ca = ia->codeattr_idx;
    for (auto *p = static_cast<allocation_slow_path *>(mip->allocation_slow_path_anchor); p != nullptr; p = p->next) {
        land(ia, p->cp_patch);
        if (md->current_sp_offset != p->sp_offset) {
            md->current_sp_offset = p->sp_offset;
            if (ia->pass == 2)
                update_sp_offset_table(ia, p->sp_offset);
        }
        ia->BB_tbl_idx = p->bbidx;
        ia->codeattr_idx = p->cattridx;
        note_inlined_frame(ia, inlined_frame_of_code(mip, current_site_code(ia)));
        restore_register_info(ia, p->saved_reg_info);
        // The cache call left EAX, EDX and ECX free; the helper takes them and answers in EAX.
        gen_call_slow_path(ia, p->bag);
        free_register_info(ia, p->saved_reg_info);
        p->saved_reg_info = nullptr;
        _gen_jmpcc(ia, JMP_UNCOND, p->cp_patch, JMP_FORCE_LONG);
    }
    mip->allocation_slow_path_anchor = nullptr;
    md->current_sp_offset = saved_sp;
    ia->BB_tbl_idx = saved_bb;
    ia->codeattr_idx = saved_ca;
}
