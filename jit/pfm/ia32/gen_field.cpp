// Field and static access (see gen_field.h). A floating field is loaded onto the x87 stack and
// bound to its target; a stored value comes from its x87 register when one holds it, else word
// by word through an integer register from its frame slot (or a constant's bits).
#include "gen_field.h"

#include <cassert>
#include <cstdint>
#include <utility>

#include "gen_cs_int.h"
#include "gen_float_ops.h"
#include "gen_int_ops.h"
#include "gen_memoperand.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"
#include "jit_resolve.h"
#include "jit_runtime.h"
#include "jit_vm.h"
#include "lumora_services.h"
#include "x87_stack.h"

namespace {

// What a field quadruple does.
struct FieldAccess {
    bool get;
    bool is_static;
    int words;       // 1, or 2 for long and double
    bool floating;   // float or double
};

FieldAccess describe(int opc)
{
    int base = opc >= OPC_IGETSTATIC ? OPC_IGETSTATIC : OPC_IGETFIELD;
    int k = opc - base;                       // 0..4 get, 5..9 put
    int type = k % 5;                         // int, long, float, double, reference
    FieldAccess a{};
    a.get = k < 5;
    a.is_static = base == OPC_IGETSTATIC;
    a.words = type == 1 || type == 3 ? 2 : 1;
    a.floating = type == 2 || type == 3;
    return a;
}

// The quadruple kind of a site whose field is moved through integer registers: a float as an
// int, a double as a long.
int integer_kind(int opc)
{
    int base = opc >= OPC_IGETSTATIC ? OPC_IGETSTATIC : OPC_IGETFIELD;
    int k = opc - base;
    int type = k % 5;
    if (type == 2)
        return opc - 2;   // float: as int
    if (type == 3)
        return opc - 2;   // double: as long
    return opc;
}

bool may_fault(CattrT ca) { return !Get_ALL_EXCEPTION_FREE(ca); }

void note_fault_site(INSTATTR *ia)
{
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
}

void throw_null_pointer(INSTATTR *ia)
{
    gen_test_and_throw_exception(ia, JMP_UNCOND, CMP_NONE, 0, 0, 0, 0, EXCEPTION_NULL_POINTER, 0, 0);
}

void release(INSTATTR *ia, int idx) { _free_int_reg(ia, idx, 0, 0, 1); }

// The address of a static: its storage, or for a field of a shared class the compiling
// thread's mirror of the class's statics plus the field's offset there.
uint32_t static_address(FieldBlock *fb)
{
    if (fb->shared_class_id == 0)
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fb->nonshared_static));
    ExecEnv *ee = lumora_EE();
    auto *mirror = static_cast<uint8_t *>(ee->cl_thread_local.static_variable_mirrors[fb->shared_class_id]);
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mirror)) + fb->shared_static_offset;
}

// Where the field words lie: base register (REG_NONE for a static) and displacement.
struct Place {
    int base_idx;   // register-manager index of the object, -1 for a static
    int base;       // encoder register number, REG_NONE for a static
    int32_t disp;
};

// The operands of one field quadruple: the object, the value (get: the target) and the high
// word of a long.
struct FieldOperands {
    OPINFO obj{};
    OPINFO val{};
    OPINFO hi{};
};

FieldOperands operands_of(INSTATTR *ia, CattrT *slot, const FieldAccess &a)
{
    CattrT ca = *slot;
    FieldOperands o;
    if (!a.is_static)
        set_ioperand(ia, slot, &o.obj, src1_cattr(ca));
    data_unit *v = a.get ? dest_cattr(ca) : (a.is_static ? src1_cattr(ca) : src2_cattr(ca));
    if (a.floating)
        set_foperand(ia, slot, &o.val, v);
    else if (a.words == 2)
        set_loperand(ia, slot, &o.val, &o.hi, v);
    else
        set_ioperand(ia, slot, &o.val, v);
    if (a.words == 1 || a.floating)
        o.hi.otype = OPTYPE_VACANT;
    return o;
}

// A floating value's frame slot displacement; gives up for a value held elsewhere.
int32_t floating_slot(INSTATTR *ia, OPINFO *op, int is_double)
{
    if (!is_op_local(op))
        gen_give_up(ia, "a floating field value outside a local");
    return fp_local_disp(ia, static_cast<int>(op->data.offset), is_double);
}

// ---------------------------------------------------------------------------------------
// Loads

// A field's fld (or fst/fstp): its place, width and whether it registers a fault site.
struct FieldSite {
    const Place *p;
    int is_double;
    bool faults;
};

void fld_field(INSTATTR *ia, const void *arg)
{
    const auto &f = *static_cast<const FieldSite *>(arg);
    if (f.faults)
        note_fault_site(ia);
    if (f.is_double)
        _gen_move_fr8_mm(ia, f.p->base, REG_NONE, 0, f.p->disp);
    else
        _gen_move_fr_mm(ia, f.p->base, REG_NONE, 0, f.p->disp);
}

void fst_field(INSTATTR *ia, const void *arg, int pop)
{
    const auto &f = *static_cast<const FieldSite *>(arg);
    if (f.faults)
        note_fault_site(ia);
    if (f.is_double)
        _gen_move_mm_fr8(ia, f.p->base, REG_NONE, 0, f.p->disp, pop);
    else
        _gen_move_mm_fr(ia, f.p->base, REG_NONE, 0, f.p->disp, pop);
}

void load_words(INSTATTR *ia, const Place &p, const FieldAccess &a, FieldOperands &o, bool faults)
{
    if (a.floating && !is_op_vacant(&o.val)) {
        // Onto the x87 stack, bound to the target.
        FieldSite f{&p, a.words == 2, faults};
        if (!is_op_local(&o.val))
            gen_give_up(ia, "a floating field value outside a local");
        x87_load_bound(ia, &o.val, f.is_double, fld_field, &f);
        return;
    }
    if (is_op_vacant(&o.val)) {
        // Only the null check is left: a load into a scratch register.
        int keep = p.base_idx >= 0 ? 1 << p.base_idx : 0;
        int w = _alloc_int_reg(ia, 0x7F & ~keep, keep);
        if (faults)
            note_fault_site(ia);
        _gen_move_gr_mem(ia, reg_num[w], p.base, 0, 0, p.disp, 4, no_override);
        release(ia, w);
        return;
    }
    int lo = _get_rd_int_oprnd(ia, &o.val, 1, -1);
    int hi = a.words == 2 && !is_op_vacant(&o.hi) ? _get_rd_int_oprnd(ia, &o.hi, 1, -1) : -1;
    // The word whose register holds the object is loaded last.
    bool high_first = hi >= 0 && lo == p.base_idx;
    int order[2] = {high_first ? hi : lo, high_first ? lo : hi};
    int32_t disp[2] = {high_first ? p.disp + 4 : p.disp, high_first ? p.disp : p.disp + 4};
    for (int i = 0; i < 2 && order[i] >= 0; i++) {
        if (i == 0 && faults)
            note_fault_site(ia);
        _gen_move_gr_mem(ia, reg_num[order[i]], p.base, 0, 0, disp[i], 4, no_override);
    }
    if (p.base_idx >= 0)
        release(ia, p.base_idx);
    _assoc_int_oprnd(ia, &o.val, lo, 0, 0);
    if (hi >= 0)
        _assoc_int_oprnd(ia, &o.hi, hi, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Stores

// Card marking behind a reference store into an object: the card of the object's address.
void mark_card(INSTATTR *ia, int base_idx)
{
    int w = _alloc_int_reg(ia, 0x7F & ~(1 << base_idx), 1 << base_idx);
    _gen_move_gr_gr(ia, reg_num[w], reg_num[base_idx]);
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, reg_num[w], static_cast<int32_t>(wb_heap_addr_mask), 4);
    _gen_SHIFT_gr_i4(ia, gen_ushr, reg_num[w], 9);
    _gen_move_mm_i4(ia, reg_num[w], 0, 0, static_cast<int32_t>(reinterpret_cast<uintptr_t>(wb_card_table_start)), 1,
                    1);
    release(ia, w);
}

void store_words(INSTATTR *ia, const Place &p, const FieldAccess &a, FieldOperands &o, bool faults)
{
    if (a.floating) {
        int is_double = a.words == 2;
        FieldSite f{&p, is_double, faults};
        if (x87_store_cached(ia, &o.val, is_double, fst_field, &f))
            return;   // from the value's x87 register
        uint32_t w[2] = {0, 0};
        bool constant = !is_op_local(&o.val);
        if (constant) {
            if (!is_op_rawimmediate(&o.val) && !is_op_memimmediate(&o.val))
                gen_give_up(ia, "a floating field value of this kind");
            constant_words(&o.val, is_double, w);
        }
        int keep = p.base_idx >= 0 ? 1 << p.base_idx : 0;
        int r = constant ? -1 : _alloc_int_reg(ia, 0x7F & ~keep, keep);
        for (int i = 0; i < a.words; i++) {
            if (!constant)
                _gen_move_gr_mem(ia, reg_num[r], ESP, 0, 0, floating_slot(ia, &o.val, is_double) + 4 * i, 4,
                                 no_override);
            if (i == 0 && faults)
                note_fault_site(ia);
            if (constant)
                _gen_move_mm_i4(ia, p.base, 0, 0, p.disp + 4 * i, static_cast<int32_t>(w[i]), 4);
            else
                _gen_move_mem_gr(ia, p.base, 0, 0, p.disp + 4 * i, reg_num[r], 4, no_override);
        }
        if (r >= 0)
            release(ia, r);
        return;
    }
    OPINFO *word[2] = {&o.val, &o.hi};
    int held[2] = {-1, -1};
    for (int i = 0; i < a.words; i++) {
        OPINFO *op = word[i];
        if (is_op_vacant(op)) {
            // The high word of an int widened in place: the sign of the low word.
            int keep = (p.base_idx >= 0 ? 1 << p.base_idx : 0) | (1 << held[0]);
            held[1] = _alloc_int_reg(ia, 0x7F & ~keep, keep);
            _gen_move_gr_gr(ia, reg_num[held[1]], reg_num[held[0]]);
            _gen_SHIFT_gr_i4(ia, gen_shr, reg_num[held[1]], 31);
        } else if (!is_op_immediate(op)) {
            held[i] = !a.is_static && is_same_op(op, &o.obj) ? p.base_idx : _get_rd_int_oprnd(ia, op, 0, -1);
        } else if (i == 0 && a.words == 2 && is_op_vacant(&o.hi)) {
            held[0] = _get_wt_int_oprnd(ia, op, 0, 1);   // its sign word is made from it
        }
    }
    for (int i = 0; i < a.words; i++) {
        if (i == 0 && faults)
            note_fault_site(ia);
        if (held[i] >= 0)
            _gen_move_mem_gr(ia, p.base, 0, 0, p.disp + 4 * i, reg_num[held[i]], 4, no_override);
        else
            _gen_move_mm_i4(ia, p.base, 0, 0, p.disp + 4 * i, get_imm_int_op(word[i]), 4);
    }
    for (int i = 0; i < a.words; i++)
        if (held[i] >= 0 && held[i] != p.base_idx)
            release(ia, held[i]);
}

// ---------------------------------------------------------------------------------------
// Sites of fields settled at their first execution

// Registers of a site's template: the encoder's numbers. The resolved access reads or writes
// them without the encoder seeing them: they count as used by the method.
int site_reg(INSTATTR *ia, int idx)
{
    ia->md->used_regs |= reg_bit[reg_num[idx]];
    return reg_num[idx];
}

// Filler behind a site's call so that it is as long as the access: 6 bytes per register
// access (5 with EAX and an absolute address), 10 per stored immediate.
int access_length(bool is_static, bool immediate, int reg)
{
    if (immediate)
        return 10;
    return is_static && reg == EAX ? 5 : 6;
}

void unresolved_access(INSTATTR *ia, CattrT ca, const FieldAccess &a, FieldOperands &o, int base_idx)
{
    int opc = integer_kind(Get_OPC(ca));
    int32_t index = a.is_static ? ca->u.h.idx1 : static_cast<int32_t>(ca->e.ext_attr & 0xFFFF);
    bool faults = !a.is_static;
    int base = base_idx >= 0 ? site_reg(ia, base_idx) : REG_NONE;
    int keep = base_idx >= 0 ? 1 << base_idx : 0;
    if (a.get) {
        if (is_op_vacant(&o.val) && (a.is_static || !may_fault(ca))) {
            // Only the resolution (and a static's class initialization) is left.
            gen_resolve_field_site(ia, opc, index, RESOLVE_FIELD_TARGET_VACANT, base, -1, -1, 1, false);
            if (base_idx >= 0)
                release(ia, base_idx);
            return;
        }
        int n = a.floating ? a.words : (a.words == 2 && !is_op_vacant(&o.hi) ? 2 : 1);
        int r[2] = {-1, -1};
        if (a.floating || is_op_vacant(&o.val)) {
            if (a.floating && !is_op_vacant(&o.val)) {
                x87_forget_local(ia, static_cast<int>(o.val.data.offset), a.words == 2);
                forget_int_copies(ia, static_cast<int>(o.val.data.offset), a.words == 2);
            }
            for (int i = 0; i < n; i++) {
                r[i] = _alloc_int_reg(ia, 0x7F & ~keep, keep);
                keep |= 1 << r[i];
            }
        } else {
            r[0] = _get_rd_int_oprnd(ia, &o.val, 1, -1);
            if (n == 2)
                r[1] = _get_rd_int_oprnd(ia, &o.hi, 1, -1);
        }
        if (n == 2 && r[0] == base_idx)
            std::swap(r[0], r[1]);   // the object's register takes the high word, loaded last
        int filler = 0;
        for (int i = 0; i < n; i++)
            filler += access_length(a.is_static, false, reg_num[r[i]]);
        filler -= 5;
        int32_t flags = n == 1 && a.words == 2 && !a.floating ? RESOLVE_FIELD_HIGH_VACANT : 0;
        gen_resolve_field_site(ia, opc, index, flags, base, site_reg(ia, r[0]), n == 2 ? site_reg(ia, r[1]) : -1,
                               filler, faults);
        if (a.floating) {
            if (!is_op_vacant(&o.val))
                for (int i = 0; i < n; i++)
                    _gen_move_mem_gr(ia, ESP, 0, 0, floating_slot(ia, &o.val, a.words == 2) + 4 * i, reg_num[r[i]], 4,
                                     no_override);
            for (int i = 0; i < n; i++)
                release(ia, r[i]);
            if (base_idx >= 0)
                release(ia, base_idx);
            return;
        }
        if (is_op_vacant(&o.val)) {
            release(ia, r[0]);
            if (base_idx >= 0)
                release(ia, base_idx);
            return;
        }
        if (base_idx >= 0)
            release(ia, base_idx);
        _assoc_int_oprnd(ia, &o.val, r[0], 0, 0);
        if (n == 2)
            _assoc_int_oprnd(ia, &o.hi, r[1], 0, 0);
        return;
    }
    // Stores: the value in registers, or immediates.
    int v[2] = {-1, -1};
    int32_t imm[2] = {0, 0};
    bool immediate = false;
    if (a.floating) {
        if (is_op_local(&o.val)) {
            x87_write_back_local(ia, &o.val);
            for (int i = 0; i < a.words; i++) {
                v[i] = _alloc_int_reg(ia, 0x7F & ~keep, keep);
                keep |= 1 << v[i];
                _gen_move_gr_mem(ia, reg_num[v[i]], ESP, 0, 0, floating_slot(ia, &o.val, a.words == 2) + 4 * i, 4,
                                 no_override);
            }
        } else {
            if (!is_op_rawimmediate(&o.val) && !is_op_memimmediate(&o.val))
                gen_give_up(ia, "a floating field value of this kind");
            uint32_t w[2];
            constant_words(&o.val, a.words == 2, w);
            imm[0] = static_cast<int32_t>(w[0]);
            imm[1] = static_cast<int32_t>(w[1]);
            immediate = true;
        }
    } else if (is_op_immediate(&o.val) && (a.words == 1 || is_op_immediate(&o.hi) || is_op_vacant(&o.hi))) {
        immediate = true;
        imm[0] = get_imm_int_op(&o.val);
        imm[1] = a.words == 2 ? (is_op_vacant(&o.hi) ? (imm[0] < 0 ? -1 : 0) : get_imm_int_op(&o.hi)) : 0;
    } else {
        OPINFO *word[2] = {&o.val, &o.hi};
        for (int i = 0; i < a.words; i++) {
            if (is_op_vacant(word[i])) {
                v[1] = _alloc_int_reg(ia, 0x7F & ~keep, keep);
                _gen_move_gr_gr(ia, reg_num[v[1]], reg_num[v[0]]);
                _gen_SHIFT_gr_i4(ia, gen_shr, reg_num[v[1]], 31);
            } else if (!a.is_static && is_same_op(word[i], &o.obj)) {
                v[i] = base_idx;
            } else if (is_op_immediate(word[i])) {
                v[i] = _get_wt_int_oprnd(ia, word[i], 0, 1);
            } else {
                v[i] = _get_rd_int_oprnd(ia, word[i], 0, -1);
            }
            keep |= 1 << v[i];
        }
    }
    int filler = -5;
    for (int i = 0; i < a.words; i++)
        filler += access_length(a.is_static, immediate, immediate ? 0 : reg_num[v[i]]);
    int32_t breg = a.is_static ? (immediate ? 1 : 0) : (base | (immediate ? static_cast<int32_t>(0x80000000u) : 0));
    gen_resolve_field_site(ia, opc, index, 0, breg, immediate ? imm[0] : site_reg(ia, v[0]),
                           a.words == 2 ? (immediate ? imm[1] : site_reg(ia, v[1])) : -1, filler, faults);
    for (int i = 0; i < a.words; i++)
        if (v[i] >= 0 && v[i] != base_idx)
            release(ia, v[i]);
    if (Get_OPC(ca) == OPC_APUTFIELD && PUTFIELD_WB_REQUIRED)
        mark_card(ia, base_idx);
    if (base_idx >= 0)
        release(ia, base_idx);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Memory operands of folded loads and of read-modify-write quadruples

namespace {

// Width and extension of a field word by the quadruple's type code (attr bits 16-19): char
// 2 bytes unsigned, byte 1 and short 2 signed, int 4, long 8; none: a whole word (a long or
// double load: two).
void size_by_type(CattrT cattr, MEMOP_REGS *memop)
{
    unsigned code = (cattr->attr >> 16) & 0xFu;
    int op = Get_OPC(cattr);
    memop->signed_value = 1;
    if (op == OPC_LGETFIELD || op == OPC_LGETSTATIC || op == OPC_DGETFIELD || op == OPC_DGETSTATIC) {
        memop->size = 8;
    } else if (op != OPC_MEMOP_FIELD && op != OPC_MEMOP_STATIC) {
        memop->size = 4;
    } else {
        switch (code) {
        case 5: memop->size = 2; memop->signed_value = 0; break;
        case 8: memop->size = 1; break;
        case 9: memop->size = 2; break;
        case 10: memop->size = 4; break;
        case 11: memop->size = 8; break;
        default: assert(!"0"); memop->size = 4;
        }
        memop->mem_class |= 0x100000;
    }
    if (memop->size == 8)
        memop->breg_ofs_high = memop->offset + 4;
}

}  // namespace

MEMOP_REGS *getregs_xgetfield(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *soperand, OPINFO *dummy, CattrT cattr,
                              int rbit, int ebit)
{
    assert(memop && "memop_regs");
    assert((dummy == nullptr || is_op_vacant(dummy)) && "dummy == NULL || is_op_vacant(dummy)");
    assert(!Is_UnResolve(cattr) && "!Is_UnResolve(cattr)");
    assert(is_op_local(soperand) && "is_op_local(soperand)");
    int idx = rbit != 0x7F || ebit != 0 ? _set_rd_int_oprnd(ia, soperand, rbit, ebit, 0)
                                        : _get_rd_int_oprnd(ia, soperand, 0, -1);
    *memop = MEMOP_REGS{};
    memop->breg = reg_num[idx];
    memop->offset = static_cast<int32_t>(cattr->u2.fb->offset + OBJ_HEADER_SIZE);
    memop->mem_class = MEMCLASS_CONST_READ | (may_fault(cattr) ? 0x400000 : 0);
    size_by_type(cattr, memop);
    memop->opm_type = 'M';
    memop->u.m.cattr = cattr;
    memop->u.m.src1op = *soperand;
    memop->u.m.src2op.otype = OPTYPE_VACANT;
    memop->u.m.src2op.data.offset = -1;
    return memop;
}

MEMOP_REGS *getregs_xgetstatic(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *dummy1, OPINFO *dummy2, CattrT cattr, int,
                               int)
{
    (void)ia;
    assert(memop && "memop_regs");
    assert((dummy1 == nullptr || is_op_vacant(dummy1)) && (dummy2 == nullptr || is_op_vacant(dummy2)));
    assert(!Is_UnResolve(cattr) && "!Is_UnResolve(cattr)");
    *memop = MEMOP_REGS{};
    memop->breg = REG_NONE;
    memop->offset = static_cast<int32_t>(static_address(cattr->u2.fb));
    memop->mem_class = MEMCLASS_CONST_READ;
    size_by_type(cattr, memop);
    memop->opm_type = 'M';
    memop->u.m.cattr = cattr;
    memop->u.m.src1op.otype = OPTYPE_VACANT;
    memop->u.m.src1op.data.offset = -1;
    memop->u.m.src2op = memop->u.m.src1op;
    return memop;
}

void gen_field_access(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    FieldAccess a = describe(opc);
    FieldOperands o = operands_of(ia, slot, a);
    bool unresolved = Is_UnResolve(ca);
    if (!a.is_static && is_op_immediate(&o.obj)) {
        assert(get_imm_int_op(&o.obj) == 0 && "op_immval(soperand) == 0");
        throw_null_pointer(ia);
        return;
    }
    if (a.get && is_op_vacant(&o.val) && !unresolved && (a.is_static || !may_fault(ca))) {
        if (!a.is_static)
            invalidate_if_lastuse(ia, &o.obj);
        return;
    }
    if (!unresolved && ca->u2.fb == nullptr)
        gen_give_up(ia, "a field access without its field");
    if (a.get && !unresolved && memop_is_defined(ia, &o.val, slot))
        return;   // the consumer reads the field in place
    int base_idx = a.is_static ? -1 : _get_rd_int_oprnd(ia, &o.obj, 0, -1);
    if (unresolved) {
        unresolved_access(ia, ca, a, o, base_idx);
    } else {
        FieldBlock *fb = ca->u2.fb;
        Place p{base_idx, base_idx >= 0 ? reg_num[base_idx] : REG_NONE,
                a.is_static ? static_cast<int32_t>(static_address(fb))
                            : static_cast<int32_t>(fb->offset + OBJ_HEADER_SIZE)};
        bool faults = !a.is_static && may_fault(ca);
        if (a.get) {
            load_words(ia, p, a, o, faults);
        } else {
            store_words(ia, p, a, o, faults);
            if (opc == OPC_APUTFIELD && PUTFIELD_WB_REQUIRED)
                mark_card(ia, base_idx);
            if (base_idx >= 0)
                release(ia, base_idx);
        }
        if (a.get && (a.floating || is_op_vacant(&o.val)) && base_idx >= 0)
            release(ia, base_idx);
    }
    if (!a.is_static) {
        bool int_target = a.get && !a.floating;
        invalidate_source_if_lastuse(ia, &o.obj, int_target ? &o.val : nullptr, int_target ? &o.hi : nullptr);
    }
    if (!a.get) {
        if (is_op_local(&o.val) && !a.floating)
            invalidate_if_lastuse(ia, &o.val);
        if (a.words == 2 && !a.floating && is_op_local(&o.hi))
            invalidate_if_lastuse(ia, &o.hi);
    }
}

void gen_card_mark(INSTATTR *ia, int base_idx) { mark_card(ia, base_idx); }

// ---------------------------------------------------------------------------------------
// Read-modify-write of a field settled at its first execution

namespace {

// r = r op value (register-manager indices) for one word; the carry kinds of a long's high word.
void update_word(INSTATTR *ia, int kind, int r, OPINFO *value, int keep)
{
    if (is_op_immediate(value)) {
        gen_arithmetic_gr_i4(ia, kind, reg_num[r], get_imm_int_op(value));
        return;
    }
    int s = _set_rd_int_oprnd(ia, value, 0x7F & ~keep, keep, 0);
    gen_arithmetic_gr_gr(ia, kind, reg_num[r], reg_num[s]);
    release(ia, s);
}

// A narrow field's word holds its narrowed value.
void narrow_word(INSTATTR *ia, int r, unsigned type)
{
    switch (type) {
    case T_CHAR:
        gen_arithmetic_gr_i4(ia, gen_and, reg_num[r], 0xFFFF);
        break;
    case T_BYTE:
    case T_SHORT:
        for (int k : {gen_shl, gen_shr})
            gen_shift_gr_i4(ia, k, reg_num[r], type == T_BYTE ? 24 : 16);
        break;
    case T_BOOLEAN:
        gen_arithmetic_gr_i4(ia, gen_and, reg_num[r], 1);
        break;
    }
}

}  // namespace

void gen_unresolved_field_update(INSTATTR *ia, CattrT ca, int op, OPINFO *obj, OPINFO *lo, OPINFO *hi)
{
    bool is_static = Get_OPC(ca) == OPC_MEMOP_STATIC;
    unsigned type = (ca->attr >> 16) & 0xFu;
    bool is_long = type == T_LONG;
    int get = is_static ? (is_long ? OPC_LGETSTATIC : OPC_IGETSTATIC) : (is_long ? OPC_LGETFIELD : OPC_IGETFIELD);
    int put = get + (OPC_IPUTFIELD - OPC_IGETFIELD);
    int32_t index = static_cast<int32_t>(ca->e.ext_attr & 0xFFFF);
    if (!is_static && is_op_immediate(obj)) {
        assert(get_imm_int_op(obj) == 0 && "op_immval(soperand) == 0");
        throw_null_pointer(ia);
        return;
    }
    int base_idx = is_static ? -1 : _get_rd_int_oprnd(ia, obj, 0, -1);
    int base = base_idx >= 0 ? site_reg(ia, base_idx) : REG_NONE;
    int keep = base_idx >= 0 ? 1 << base_idx : 0;
    int words = is_long ? 2 : 1;
    int r[2] = {-1, -1};
    int filler = -5;
    for (int i = 0; i < words; i++) {
        r[i] = _alloc_int_reg(ia, 0x7F & ~keep, keep);
        keep |= 1 << r[i];
        filler += access_length(is_static, false, reg_num[r[i]]);
    }
    gen_resolve_field_site(ia, get, index, 0, base, site_reg(ia, r[0]), is_long ? site_reg(ia, r[1]) : -1, filler,
                           !is_static);
    int kind = op_kind(op);
    if (!is_long) {
        update_word(ia, kind, r[0], lo, keep);
        narrow_word(ia, r[0], type);
    } else {
        bool carries = op == OPB_ADD || op == OPB_SUB;
        OPINFO sign{};
        int sign_reg = -1;
        if (is_op_vacant(hi) && !is_op_immediate(lo)) {
            // an int widened in place: the high word is the sign of the low word
            sign_reg = _alloc_int_reg(ia, 0x7F & ~keep, keep);
            int s = _set_rd_int_oprnd(ia, lo, 0x7F & ~(keep | 1 << sign_reg), keep | 1 << sign_reg, 0);
            gen_move_gr_gr(ia, reg_num[sign_reg], reg_num[s]);
            gen_shift_gr_i4(ia, gen_shr, reg_num[sign_reg], 31);
            release(ia, s);
        }
        bool low_elided = is_op_immediate(lo) &&
                          ((get_imm_int_op(lo) == 0 && kind != gen_and) || (get_imm_int_op(lo) == -1 && kind == gen_and));
        // add and sub never become inc or dec (which leave the carry alone); an elided low word
        // sets no carry, so its high word takes the plain operation
        if (!low_elided)
            update_word(ia, !carries ? kind : op == OPB_ADD ? gen_add2 : gen_sub2, r[0], lo, keep);
        int high_kind = carries && !low_elided ? (op == OPB_ADD ? gen_adc : gen_sbb) : kind;
        if (sign_reg >= 0) {
            gen_arithmetic_gr_gr(ia, high_kind, reg_num[r[1]], reg_num[sign_reg]);
            release(ia, sign_reg);
        } else if (is_op_vacant(hi)) {
            sign.otype = OPTYPE_RAWIMMEDIATE;
            sign.dtype = DATA_INT;
            sign.data.offset = get_imm_int_op(lo) < 0 ? -1 : 0;
            if (high_kind == gen_adc || high_kind == gen_sbb)
                _gen_ARITHMETIC_xgr_i4(ia, high_kind, reg_num[r[1]], static_cast<int32_t>(sign.data.offset), 4);
            else
                update_word(ia, high_kind, r[1], &sign, keep);
        } else if (is_op_immediate(hi) && (high_kind == gen_adc || high_kind == gen_sbb)) {
            _gen_ARITHMETIC_xgr_i4(ia, high_kind, reg_num[r[1]], get_imm_int_op(hi), 4);
        } else {
            update_word(ia, high_kind, r[1], hi, keep);
        }
    }
    filler = -5;
    for (int i = 0; i < words; i++)
        filler += access_length(is_static, false, reg_num[r[i]]);
    gen_resolve_field_site(ia, put, index, 0, is_static ? 0 : base, site_reg(ia, r[0]),
                           is_long ? site_reg(ia, r[1]) : -1, filler, !is_static);
    for (int i = 0; i < words; i++)
        release(ia, r[i]);
    if (base_idx >= 0)
        release(ia, base_idx);
    if (!is_static)
        invalidate_if_lastuse(ia, obj);
    if (is_op_local(lo))
        invalidate_if_lastuse(ia, lo);
    if (is_op_local(hi))
        invalidate_if_lastuse(ia, hi);
}

void gen_classfieldload(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2)
{
    assert(is_op_immediate(soperand1) && "is_op_immediate(soperand1)");
    assert(is_op_immediate(soperand2) && "is_op_immediate(soperand2)");
    if (is_op_vacant(toperand))
        return;
    int32_t address = get_imm_int_op(soperand1) + get_imm_int_op(soperand2);
    int t = _get_rd_int_oprnd(ia, toperand, 1, -1);
    _gen_move_gr_mem(ia, reg_num[t], REG_NONE, 0, 0, address, 4, no_override);
    _assoc_int_oprnd(ia, toperand, t, 0, 0);
}
