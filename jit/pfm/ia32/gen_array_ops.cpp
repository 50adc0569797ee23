// Array length, bound checks, element loads and stores (see gen_array_ops.h).
//
// An element lies at [array + index*size + 8] (a constant index folds into the displacement),
// the length at [array]. A null array faults at its first access (the length load in front of
// the bound check, or the access itself), which the run time turns into NullPointerException:
// every access is registered as an exception site. A floating element is loaded onto the x87
// stack and bound to its target; a stored value comes from its x87 register when one holds it,
// else word by word through an integer register from its frame slot or a constant's bits.
#include "gen_array_ops.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gen_cs_int.h"
#include "gen_field.h"
#include "gen_memoperand.h"
#include "gen_float_ops.h"
#include "gen_int_ops.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"
#include "jit_runtime.h"
#include "jit_vm.h"
#include "inst_sched.h"
#include "x87_stack.h"

extern bool_t (*lumora_is_instance_of)(HObject *o, ClassClass *cb, ExecEnv *ee);

namespace {

constexpr int32_t ELEMENTS = OBJ_HEADER_SIZE;   // displacement of element 0

// Element kinds of the int-like quadruples (idx1; bit 8 marks a raw store).
enum { KIND_INT = 1, KIND_REF = 2, KIND_BYTE = 3, KIND_SHORT = 4, KIND_CHAR = 5 };

struct Element {
    int size;        // bytes
    bool is_signed;  // 1- and 2-byte loads sign-extend
    bool floating;   // float or double: through the x87 stack
};

// The element type code of the raw accesses and the element read-modify-write (attr bits 16
// to 19).
int type_code(CattrT ca) { return static_cast<int>((ca->attr >> 16) & 0xFu); }

Element element_by_type(int type)
{
    switch (type) {
    case T_BYTE: return {1, true, false};
    case T_CHAR: return {2, false, false};
    case T_SHORT: return {2, true, false};
    case T_CLASS: return {4, false, false};
    case T_INT: return {4, true, false};
    case T_LONG: return {8, false, false};
    case T_FLOAT: return {4, false, true};
    case T_DOUBLE: return {8, false, true};
    }
    assert(0 && "unknown element type");
    return {4, false, false};
}

Element element_of(CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_EALOAD:
    case OPC_EASTORE:
    case OPC_MEMOP_ARRAY:
        return element_by_type(type_code(ca));
    case OPC_IALOAD:
    case OPC_IASTORE:
        switch (ca->u.h.idx1 & 0xFF) {
        case KIND_INT: return {4, true, false};
        case KIND_REF: return {4, false, false};
        case KIND_BYTE: return {1, true, false};
        case KIND_SHORT: return {2, true, false};
        case KIND_CHAR: return {2, false, false};
        }
        break;
    case OPC_AALOAD:
    case OPC_AASTORE:
    case OPC_ELEMCLASSLOAD:
        return {4, false, false};
    case OPC_LALOAD:
    case OPC_LASTORE:
        return {8, false, false};
    case OPC_FALOAD:
    case OPC_FASTORE:
        return {4, false, true};
    case OPC_DALOAD:
    case OPC_DASTORE:
        return {8, false, true};
    }
    assert(0 && "unknown array element");
    return {4, false, false};
}

bool exception_free(CattrT ca) { return Get_ALL_EXCEPTION_FREE(ca); }

// A raw access (base plus scaled index, no header) is never an exception site.
bool is_raw(CattrT ca) { return Get_OPC(ca) == OPC_EALOAD || Get_OPC(ca) == OPC_EASTORE; }

// The index operand of an element access (the second of its operand list for the list forms).
const data_unit *index_unit(CattrT ca)
{
    if (Get_UD_SHAPE(ca) == UD_MULTIPLEOPRND) {
        const oprnd_list *l = QUAD(ca).source.op_list;
        return l != nullptr && l->next != nullptr ? &l->next->source : nullptr;
    }
    return src2_cattr(ca);
}

// The index of an element access whose index is an add or subtract of a constant absorbed into
// the displacement (tag_opc2 0x200): `x` becomes that operation's other source; answers the
// constant in elements. The operation emitted nothing, so its source must not be given up as
// dead here.
int32_t folded_index(INSTATTR *ia, CattrT ca, OPINFO *x, bool *folded)
{
    *folded = false;
    if (is_raw(ca) || !(QUAD(ca).tag_opc2 & TAG_OPC2_ABSORBED) || is_op_immediate(x))
        return 0;
    *folded = true;
    return get_index_and_extra_offset(ia, index_unit(ca), x);
}

void note_fault_site(INSTATTR *ia)
{
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
}

void release(INSTATTR *ia, int idx) { _free_int_reg(ia, idx, 0, 0, 1); }

int scratch(INSTATTR *ia, int keep, int allowed = 0x7F) { return _alloc_int_reg(ia, allowed & ~keep, keep); }

// An access of the null constant: the unconditional throw of NullPointerException.
void throw_null_pointer(INSTATTR *ia)
{
    gen_test_and_throw_exception(ia, JMP_UNCOND, CMP_NONE, 0, 0, 0, 0, EXCEPTION_NULL_POINTER, 0, 0);
}

// The element's place: the array's register, the index's register (-1 for a constant index,
// folded into the displacement), the displacement.
struct Place {
    int base_idx;
    int index_idx;
    int32_t disp;
    int scale;
    int keep;   // register bits of both
    int breg() const { return reg_num[base_idx]; }
    int ireg() const { return index_idx >= 0 ? reg_num[index_idx] : REG_NONE; }
};

Place place_of(INSTATTR *ia, OPINFO *array, OPINFO *index, int size, int32_t extra = 0, bool raw = false)
{
    Place p{};
    int32_t header = raw ? 0 : ELEMENTS;
    p.base_idx = _get_rd_int_oprnd(ia, array, 0, -1);
    p.keep = 1 << p.base_idx;
    if (is_op_immediate(index)) {
        p.index_idx = -1;
        p.scale = 0;
        p.disp = static_cast<int32_t>(header + (static_cast<int64_t>(get_imm_int_op(index)) + extra) * size);
    } else {
        p.index_idx = _get_rd_int_oprnd(ia, index, 0, -1);
        p.keep |= 1 << p.index_idx;
        p.scale = size;
        p.disp = static_cast<int32_t>(header + static_cast<int64_t>(extra) * size);
    }
    return p;
}

OPINFO immediate_index(int32_t value)
{
    OPINFO x{};
    x.otype = OPTYPE_RAWIMMEDIATE;
    x.dtype = DATA_INT;
    x.data.offset = value;
    return x;
}

void release_place(INSTATTR *ia, const Place &p)
{
    release(ia, p.base_idx);
    if (p.index_idx >= 0 && p.index_idx != p.base_idx)
        release(ia, p.index_idx);
}

// A floating value's frame slot displacement; gives up for a value held elsewhere.
int32_t floating_slot(INSTATTR *ia, OPINFO *op, int is_double)
{
    if (!is_op_local(op))
        gen_give_up(ia, "a floating array value outside a local");
    return fp_local_disp(ia, static_cast<int>(op->data.offset), is_double);
}

// mov r, element (sign- or zero-extended by the element).
void load_word(INSTATTR *ia, int r, const Place &p, int32_t disp, int size, bool is_signed)
{
    if (size == 4)
        _gen_move_gr_mem(ia, r, p.breg(), p.ireg(), p.scale, disp, 4, no_override);
    else if (is_signed)
        _gen_movesx_gr_xmm(ia, r, p.breg(), p.ireg(), p.scale, disp, size);
    else
        _gen_movezx_gr_xmm(ia, r, p.breg(), p.ireg(), p.scale, disp, size);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Length and bound checks

void gen_arraylength(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    OPINFO t{}, a{};
    set_3ioperands(ia, slot, &t, &a, nullptr);
    if (is_op_immediate(&a)) {
        assert(get_imm_int_op(&a) == 0 && "op_immval(soperand1) == 0");
        throw_null_pointer(ia);
        return;
    }
    if (is_op_vacant(&t) && exception_free(ca)) {
        invalidate_if_lastuse(ia, &a);
        return;
    }
    if (!is_op_vacant(&t) && memop_is_defined(ia, &t, slot))
        return;   // the consumer reads the length in place
    int base = _get_rd_int_oprnd(ia, &a, 0, -1);
    int r = is_op_vacant(&t) ? scratch(ia, 1 << base) : _get_rd_int_oprnd(ia, &t, 1, -1);
    note_fault_site(ia);
    _gen_move_gr_mem(ia, reg_num[r], reg_num[base], 0, 0, offsetof(HArray, length), 4, no_override);
    if (r != base)
        release(ia, base);
    if (is_op_vacant(&t))
        release(ia, r);
    else
        _assoc_int_oprnd(ia, &t, r, 0, 0);
    if (!is_same_op(&a, &t))
        invalidate_if_lastuse(ia, &a);
}

void gen_sizecheck(INSTATTR *ia, CattrT *slot)
{
    OPINFO index{}, length{};
    set_3ioperands(ia, slot, nullptr, &index, &length);
    // The stub reports both values: each a register it names or a constant.
    int i = is_op_immediate(&index) ? -1 : _get_rd_int_oprnd(ia, &index, 0, -1);
    int l = is_op_immediate(&length) ? -1 : _get_rd_int_oprnd(ia, &length, 0, -1);
    uint32_t p1 = i >= 0 ? static_cast<uint32_t>(reg_num[i]) : static_cast<uint32_t>(get_imm_int_op(&index));
    uint32_t p2 = l >= 0 ? static_cast<uint32_t>(reg_num[l]) : static_cast<uint32_t>(get_imm_int_op(&length));
    int regs = 4 | (i >= 0 ? 1 : 0) | (l >= 0 ? 2 : 0);
    // a literal check standing for the accesses 0 .. index in ascending order names the length
    if (i < 0 && ((*slot)->e.ext_attr & SIZECHECK_NAMES_LENGTH)) {
        p1 = p2;
        regs |= l >= 0 ? 1 : 0;
    }
    bool thrown = true;
    if (i < 0 && l < 0) {
        // Both known: the check is decided now.
        if (static_cast<uint32_t>(get_imm_int_op(&index)) >= static_cast<uint32_t>(get_imm_int_op(&length)))
            gen_test_and_throw_exception(ia, JMP_UNCOND, CMP_NONE, 0, 0, 0, 0, EXCEPTION_ARRAY_OUTOFBOUNDS, p1, p2);
        else
            thrown = false;
    } else if (l < 0) {
        gen_test_and_throw_exception(ia, JMP_AE, CMP_GR_I4, reg_num[i], 0, get_imm_int_op(&length), 4,
                                     EXCEPTION_ARRAY_OUTOFBOUNDS, p1, p2);
    } else if (i < 0) {
        gen_test_and_throw_exception(ia, JMP_BE, CMP_GR_I4, reg_num[l], 0, get_imm_int_op(&index), 4,
                                     EXCEPTION_ARRAY_OUTOFBOUNDS, p1, p2);
    } else {
        gen_test_and_throw_exception(ia, JMP_AE, CMP_GR_GR, reg_num[i], reg_num[l], 0, 4,
                                     EXCEPTION_ARRAY_OUTOFBOUNDS, p1, p2);
    }
    if (thrown)
        mark_throw_site_registers(ia, regs);
    if (i >= 0)
        release(ia, i);
    if (l >= 0 && l != i)
        release(ia, l);
    if (i >= 0)
        invalidate_if_lastuse(ia, &index);
    if (l >= 0 && !is_same_op(&index, &length))
        invalidate_if_lastuse(ia, &length);
}

namespace {

// Throws the out-of-bounds exception for the index in register sreg unless it lies in
// [0, length) (one unsigned compare against the length register l, or the constant length).
void range_end_test(INSTATTR *ia, int sreg, int l, OPINFO *length, uint32_t p2, int length_reg)
{
    if (l < 0)
        gen_test_and_throw_exception(ia, JMP_AE, CMP_GR_I4, sreg, 0, get_imm_int_op(length), 4,
                                     EXCEPTION_ARRAY_OUTOFBOUNDS, static_cast<uint32_t>(sreg), p2);
    else
        gen_test_and_throw_exception(ia, JMP_AE, CMP_GR_GR, sreg, reg_num[l], 0, 4, EXCEPTION_ARRAY_OUTOFBOUNDS,
                                     static_cast<uint32_t>(sreg), p2);
    mark_throw_site_registers(ia, 4 | 1 | length_reg);
}

// The range check of a constant index: decided now against a constant length, compared with a
// length register otherwise. The end whose access comes first is tested first.
void sizecheck_range_constant(INSTATTR *ia, int32_t index, int lofs, int uofs, bool lower_first, int l,
                              OPINFO *length, uint32_t p2, int length_reg)
{
    const int64_t first = static_cast<int64_t>(index) + lofs;
    const int64_t last = static_cast<int64_t>(index) + uofs;
    auto always = [&](int64_t bad) {
        gen_test_and_throw_exception(ia, JMP_UNCOND, CMP_NONE, 0, 0, 0, 0, EXCEPTION_ARRAY_OUTOFBOUNDS,
                                     static_cast<uint32_t>(bad), p2);
        mark_throw_site_registers(ia, 4 | length_reg);
    };
    auto below_length = [&](int64_t v) {   // v in [0, INT32_MAX]; false when it surely fails
        if (l < 0) {
            if (v < get_imm_int_op(length))
                return true;
            always(v);
            return false;
        }
        gen_test_and_throw_exception(ia, JMP_BE, CMP_GR_I4, reg_num[l], 0, static_cast<int32_t>(v), 4,
                                     EXCEPTION_ARRAY_OUTOFBOUNDS, static_cast<uint32_t>(v), p2);
        mark_throw_site_registers(ia, 4 | length_reg);
        return true;
    };
    if (lower_first) {
        if (first < 0)
            always(first);
        else if (below_length(first) && last != first)
            last > INT32_MAX ? always(last) : (void)below_length(last);
    } else if (first < 0 || last > INT32_MAX) {
        always(first < 0 ? first : last);
    } else {
        below_length(last);
    }
}

}  // namespace

// One check of index+lofs .. index+uofs. A constant index is decided against a constant
// length now and compared with a length register otherwise; an index register is copied to a
// scratch register that is offset and tested, so that a cached index keeps its value on every
// path (the scratch register holds the index that the exception reports).
void gen_sizecheck_range(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    OPINFO index{}, length{};
    set_3ioperands(ia, slot, nullptr, &index, &length);
    int lofs = static_cast<int8_t>(ca->e.ext_attr & 0xFFu), uofs = static_cast<int8_t>((ca->e.ext_attr >> 8) & 0xFFu);
    assert(lofs <= uofs && "lofs <= uofs");
    int l = is_op_immediate(&length) ? -1 : _get_rd_int_oprnd(ia, &length, 0, -1);
    uint32_t p2 = l >= 0 ? static_cast<uint32_t>(reg_num[l]) : static_cast<uint32_t>(get_imm_int_op(&length));
    int length_reg = l >= 0 ? 2 : 0;
    const bool lower_first = (ca->e.ext_attr & SIZECHECK_LOWER_FIRST) != 0;
    int i = -1;
    if (is_op_immediate(&index)) {
        sizecheck_range_constant(ia, get_imm_int_op(&index), lofs, uofs, lower_first, l, &length, p2, length_reg);
    } else {
        i = _get_rd_int_oprnd(ia, &index, 0, -1);
        int s = scratch(ia, (1 << i) | (l >= 0 ? 1 << l : 0));
        int sreg = reg_num[s];
        if (lower_first) {
            // The lowest offset's access comes first: it is tested first, then the highest one's
            // (beyond index+lofs in [0, length), index+uofs fails only past the end).
            gen_lea_gr_mm(ia, sreg, reg_num[i], REG_NONE, 0, lofs);
            range_end_test(ia, sreg, l, &length, p2, length_reg);
            if (lofs != uofs) {
                gen_arithmetic_gr_i4(ia, gen_add, sreg, uofs - lofs);
                range_end_test(ia, sreg, l, &length, p2, length_reg);
            }
        } else {
            gen_lea_gr_mm(ia, sreg, reg_num[i], REG_NONE, 0, uofs);
            range_end_test(ia, sreg, l, &length, p2, length_reg);
            if (lofs != uofs) {
                // index+uofs is within [0, length): index+lofs is below 0 exactly when its sign says so
                gen_arithmetic_gr_i4(ia, gen_add, sreg, lofs - uofs);
                gen_test_and_throw_exception(ia, JMP_LT, CMP_GR_I4, sreg, 0, 0, 4, EXCEPTION_ARRAY_OUTOFBOUNDS,
                                             static_cast<uint32_t>(sreg), p2);
                mark_throw_site_registers(ia, 4 | 1 | length_reg);
            }
        }
        release(ia, s);
    }
    if (i >= 0)
        release(ia, i);
    if (l >= 0 && l != i)
        release(ia, l);
    if (i >= 0)
        invalidate_if_lastuse(ia, &index);
    if (l >= 0 && !is_same_op(&index, &length))
        invalidate_if_lastuse(ia, &length);
}

// ---------------------------------------------------------------------------------------
// Memory operands of the element and length loads

int32_t get_index_and_extra_offset(INSTATTR *ia, const data_unit *index_unit, OPINFO *index)
{
    constexpr uint16_t SINGLE_DEFINITION = 0x800;
    if (index_unit == nullptr || !(index_unit->unit.tag & SINGLE_DEFINITION))
        gen_give_up(ia, "an absorbed index without its one definition");
    variable_reference at = index_unit->ref_chain.ref;
    if (at.r.bbidx == 0 || at.r.bbidx >= ia->minfo->n_bb || at.r.codeidx >= ia->BB_tbl[at.r.bbidx]->n_code)
        gen_give_up(ia, "an absorbed index without its one definition");
    CattrT *dslot = &ia->BB_tbl[at.r.bbidx]->ca_table[at.r.codeidx];
    CattrT def = *dslot;
    int op = def->u.h.idx1;
    if (Get_OPC(def) != OPC_IOP2 || (op != OPB_ADD && op != OPB_SUB))
        gen_give_up(ia, "an absorbed index that is no add or subtract of a constant");
    OPINFO first{}, c{};
    set_3ioperands(ia, dslot, nullptr, &first, &c);
    if (op == OPB_ADD && is_op_immediate(&first) && !is_op_immediate(&c))
        std::swap(first, c);
    if (!is_op_immediate(&c) || is_op_immediate(&first))
        gen_give_up(ia, "an absorbed index that is no add or subtract of a constant");
    *index = first;
    int32_t k = get_imm_int_op(&c);
    return op == OPB_SUB ? static_cast<int32_t>(0u - static_cast<uint32_t>(k)) : k;
}

namespace {

int read_reg(INSTATTR *ia, OPINFO *op, int rbit, int ebit)
{
    return rbit != 0x7F || ebit != 0 ? _set_rd_int_oprnd(ia, op, rbit, ebit, 0) : _get_rd_int_oprnd(ia, op, 0, -1);
}

void no_operand(OPINFO *op)
{
    *op = OPINFO{};
    op->otype = OPTYPE_VACANT;
    op->data.offset = -1;
}

}  // namespace

MEMOP_REGS *getregs_sizeload(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *array, OPINFO *dummy, CattrT cattr, int rbit,
                             int ebit)
{
    assert(memop && "memop_regs");
    assert((dummy == nullptr || is_op_vacant(dummy)) && "dummy == NULL || is_op_vacant(dummy)");
    assert(is_op_local(array) && "is_op_local(soperand)");
    int b = read_reg(ia, array, rbit, ebit);
    *memop = MEMOP_REGS{};
    memop->breg = reg_num[b];
    memop->ireg = REG_NONE;
    memop->offset = static_cast<int32_t>(offsetof(HArray, length));
    memop->size = 4;
    memop->mem_class = 0x400020;
    memop->signed_value = 1;
    memop->opm_type = 'M';
    memop->u.m.cattr = cattr;
    memop->u.m.src1op = *array;
    no_operand(&memop->u.m.src2op);
    return memop;
}

MEMOP_REGS *getregs_xaload(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *array, OPINFO *index, CattrT cattr, int rbit1,
                           int ebit1, int rbit2, int ebit2)
{
    assert(memop && "memop_regs");
    assert(is_op_local(array) && "is_op_local(soperand1)");
    Element e = element_of(cattr);
    bool raw = is_raw(cattr);
    OPINFO x = raw || index == nullptr ? immediate_index(raw ? static_cast<int16_t>(cattr->u.h.idx2) : 0) : *index;
    bool folded = false;
    int32_t extra = folded_index(ia, cattr, &x, &folded);
    bool index_reg = !is_op_immediate(&x);
    int b = -1, i = -1;
    if (!raw && index_reg && !is_cached_int_oprnd(ia, array) && is_cached_int_oprnd(ia, &x)) {
        // the index first, so that reading the array cannot evict it
        i = read_reg(ia, &x, rbit2, ebit2);
        b = read_reg(ia, array, rbit1, ebit1 | (1 << i));
    } else {
        b = read_reg(ia, array, rbit1, ebit1);
        if (index_reg)
            i = read_reg(ia, &x, rbit2, ebit2 | (1 << b));
    }
    int32_t header = raw ? 0 : ELEMENTS;
    *memop = MEMOP_REGS{};
    memop->breg = reg_num[b];
    if (i >= 0) {
        memop->ireg = reg_num[i];
        memop->scale = e.size;
        memop->offset = static_cast<int32_t>(header + static_cast<int64_t>(extra) * e.size);
    } else {
        memop->ireg = REG_NONE;
        memop->offset = static_cast<int32_t>(header + (static_cast<int64_t>(get_imm_int_op(&x)) + extra) * e.size);
    }
    memop->size = e.size;
    memop->signed_value = e.is_signed ? 1 : 0;
    memop->mem_class = MEM_ARRAY | (!raw && !exception_free(cattr) ? MEM_CAN_TRAP : 0);
    memop->breg_ofs_high = e.size == 8 ? memop->offset + 4 : 0;
    memop->opm_type = 'M';
    memop->u.m.cattr = cattr;
    memop->u.m.src1op = *array;
    // A folded index's operand is left alone: the absorbed operation emitted nothing, and its
    // source may serve other accesses.
    if (i >= 0 && !folded)
        memop->u.m.src2op = x;
    else
        no_operand(&memop->u.m.src2op);
    return memop;
}

// ---------------------------------------------------------------------------------------
// Element address

void gen_eaddr(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    OPINFO t{}, a{}, x{};
    set_3ioperands(ia, slot, &t, &a, &x);
    if (is_op_vacant(&t)) {
        if (is_op_local(&a))
            invalidate_if_lastuse(ia, &a);
        if (is_op_local(&x))
            invalidate_if_lastuse(ia, &x);
        return;
    }
    int type = type_code(ca);
    int scale;
    switch (type) {
    case T_BYTE: scale = 1; break;
    case T_SHORT: case T_CHAR: scale = 2; break;
    case T_INT: case T_CLASS: case T_FLOAT: scale = 4; break;
    case T_LONG: case T_DOUBLE: scale = 8; break;
    default:
        std::fprintf(stderr, "Unknown TYPE found in gen_eaddr (type=%d)\n", type);
        std::exit(-1);
    }
    Place p = place_of(ia, &a, &x, scale);
    int r = _get_rd_int_oprnd(ia, &t, 1, -1);
    gen_lea_gr_mm(ia, reg_num[r], p.breg(), p.ireg(), p.scale, p.disp);
    release_place(ia, p);
    _assoc_int_oprnd(ia, &t, r, 0, 0);
    if (!is_same_op(&a, &t))
        invalidate_if_lastuse(ia, &a);
    if (is_op_local(&x) && !is_same_op(&x, &t))
        invalidate_if_lastuse(ia, &x);
}

// ---------------------------------------------------------------------------------------
// Loads

namespace {

// A load whose value is dropped: into a scratch register, for its fault.
void probe(INSTATTR *ia, const Place &p)
{
    int w = scratch(ia, p.keep);
    note_fault_site(ia);
    _gen_move_gr_mem(ia, reg_num[w], p.breg(), p.ireg(), p.scale, p.disp, 4, no_override);
    release(ia, w);
}

// An element's fld (or fst/fstp): its place, width and whether it registers a fault site.
struct ElementAccess {
    const Place *p;
    int is_double;
    bool can_fault;
};

void fld_element(INSTATTR *ia, const void *arg)
{
    const auto &a = *static_cast<const ElementAccess *>(arg);
    if (a.can_fault)
        note_fault_site(ia);
    if (a.is_double)
        _gen_move_fr8_mm(ia, a.p->breg(), a.p->ireg(), a.p->scale, a.p->disp);
    else
        _gen_move_fr_mm(ia, a.p->breg(), a.p->ireg(), a.p->scale, a.p->disp);
}

void fst_element(INSTATTR *ia, const void *arg, int pop)
{
    const auto &a = *static_cast<const ElementAccess *>(arg);
    if (a.can_fault)
        note_fault_site(ia);
    if (a.is_double)
        _gen_move_mm_fr8(ia, a.p->breg(), a.p->ireg(), a.p->scale, a.p->disp, pop);
    else
        _gen_move_mm_fr(ia, a.p->breg(), a.p->ireg(), a.p->scale, a.p->disp, pop);
}

// The element is loaded onto the x87 stack and bound to the target (see x87_load_bound).
void load_floating(INSTATTR *ia, const Place &p, OPINFO *t, int is_double, bool can_fault)
{
    if (!is_op_local(t))
        gen_give_up(ia, "a floating array value outside a local");
    ElementAccess a{&p, is_double, can_fault};
    x87_load_bound(ia, t, is_double, fld_element, &a);
}

}  // namespace

void gen_array_load(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    Element e = element_of(ca);
    OPINFO t{}, hi{}, a{}, x{};
    bool raw = is_raw(ca);
    bool is_long = e.size == 8 && !e.floating;
    if (is_long)
        set_loperand(ia, slot, &t, &hi, dest_cattr(ca));
    else if (e.floating)
        set_foperand(ia, slot, &t, dest_cattr(ca));
    else
        set_ioperand(ia, slot, &t, dest_cattr(ca));
    if (!is_long)
        hi.otype = OPTYPE_VACANT;
    set_ioperand(ia, slot, &a, src1_cattr(ca));
    if (raw)
        x = immediate_index(static_cast<int16_t>(ca->u.h.idx2));   // a constant element index
    else
        set_ioperand(ia, slot, &x, src2_cattr(ca));
    if (is_op_immediate(&a) && !raw) {   // (a raw base may be a constant address)
        assert(get_imm_int_op(&a) == 0 && "op_immval(soperand1) == 0");
        throw_null_pointer(ia);
        return;
    }
    bool folded = false;
    int32_t extra = folded_index(ia, ca, &x, &folded);
    if (is_op_vacant(&t) && (exception_free(ca) || raw)) {
        invalidate_if_lastuse(ia, &a);
        if (is_op_local(&x) && !folded)
            invalidate_if_lastuse(ia, &x);
        return;
    }
    if (!is_op_vacant(&t) && memop_is_defined(ia, &t, slot))
        return;   // the consumer reads the element in place
    Place p = place_of(ia, &a, &x, e.size, extra, raw);
    int lo = -1, high = -1;
    if (is_op_vacant(&t)) {
        probe(ia, p);
    } else if (e.floating) {
        load_floating(ia, p, &t, e.size == 8, !raw);
    } else if (e.size == 8) {
        lo = _get_rd_int_oprnd(ia, &t, 1, -1);
        high = is_op_vacant(&hi) ? -1 : _get_rd_int_oprnd(ia, &hi, 1, -1);
        // The target's registers may be those of the array and the index (which die here): a
        // word whose register addresses the element is loaded last, through a scratch register
        // when both words' registers do.
        bool lo_clash = (p.keep & (1 << lo)) != 0;
        bool high_clash = high >= 0 && (p.keep & (1 << high)) != 0;
        if (!raw)
            note_fault_site(ia);
        if (lo_clash && high_clash) {
            int w = scratch(ia, p.keep);
            _gen_move_gr_mem(ia, reg_num[w], p.breg(), p.ireg(), p.scale, p.disp + 4, 4, no_override);
            _gen_move_gr_mem(ia, reg_num[lo], p.breg(), p.ireg(), p.scale, p.disp, 4, no_override);
            _gen_move_gr_gr(ia, reg_num[high], reg_num[w]);
            release(ia, w);
        } else if (lo_clash && high >= 0) {
            _gen_move_gr_mem(ia, reg_num[high], p.breg(), p.ireg(), p.scale, p.disp + 4, 4, no_override);
            _gen_move_gr_mem(ia, reg_num[lo], p.breg(), p.ireg(), p.scale, p.disp, 4, no_override);
        } else {
            _gen_move_gr_mem(ia, reg_num[lo], p.breg(), p.ireg(), p.scale, p.disp, 4, no_override);
            if (high >= 0)
                _gen_move_gr_mem(ia, reg_num[high], p.breg(), p.ireg(), p.scale, p.disp + 4, 4, no_override);
        }
    } else {
        lo = _get_rd_int_oprnd(ia, &t, 1, -1);
        if (!raw)
            note_fault_site(ia);
        load_word(ia, reg_num[lo], p, p.disp, e.size, e.is_signed);
    }
    release_place(ia, p);
    if (lo >= 0)
        _assoc_int_oprnd(ia, &t, lo, 0, 0);
    if (high >= 0)
        _assoc_int_oprnd(ia, &hi, high, 0, 0);
    bool int_target = !e.floating && !is_op_vacant(&t);
    invalidate_source_if_lastuse(ia, &a, int_target ? &t : nullptr, int_target ? &hi : nullptr);
    if (!folded)
        invalidate_source_if_lastuse(ia, &x, int_target ? &t : nullptr, int_target ? &hi : nullptr);
}

// ---------------------------------------------------------------------------------------
// Stores

namespace {

// The value of a store: registers (-1: none) or immediate words.
struct Value {
    int reg[2] = {-1, -1};
    int32_t imm[2] = {0, 0};
    bool immediate = false;
    bool owned[2] = {false, false};   // scratch registers of this store
};

Value floating_value(INSTATTR *ia, OPINFO *v, int is_double, int keep)
{
    Value val;
    if (is_op_local(v)) {
        int32_t slot_disp = floating_slot(ia, v, is_double);
        for (int k = 0; k < (is_double ? 2 : 1); k++) {
            val.reg[k] = scratch(ia, keep);
            val.owned[k] = true;
            keep |= 1 << val.reg[k];
            _gen_move_gr_mem(ia, reg_num[val.reg[k]], ESP, 0, 0, slot_disp + 4 * k, 4, no_override);
        }
        return val;
    }
    if (!is_op_rawimmediate(v) && !is_op_memimmediate(v))
        gen_give_up(ia, "a floating array value of this kind");
    uint32_t w[2];
    constant_words(v, is_double, w);
    val.imm[0] = static_cast<int32_t>(w[0]);
    val.imm[1] = static_cast<int32_t>(w[1]);
    val.immediate = true;
    return val;
}

Value long_value(INSTATTR *ia, OPINFO *lo, OPINFO *hi, int keep)
{
    Value val;
    if (is_op_immediate(lo) && (is_op_immediate(hi) || is_op_vacant(hi))) {
        val.immediate = true;
        val.imm[0] = get_imm_int_op(lo);
        val.imm[1] = is_op_vacant(hi) ? (val.imm[0] < 0 ? -1 : 0) : get_imm_int_op(hi);
        return val;
    }
    val.reg[0] = is_op_immediate(lo) ? _get_wt_int_oprnd(ia, lo, 0, 1) : _get_rd_int_oprnd(ia, lo, 0, -1);
    keep |= 1 << val.reg[0];
    if (is_op_vacant(hi)) {
        // An int widened in place: the high word is the sign of the low word.
        val.reg[1] = scratch(ia, keep);
        val.owned[1] = true;
        _gen_move_gr_gr(ia, reg_num[val.reg[1]], reg_num[val.reg[0]]);
        _gen_SHIFT_gr_i4(ia, gen_shr, reg_num[val.reg[1]], 31);
    } else {
        val.reg[1] = is_op_immediate(hi) ? _get_wt_int_oprnd(ia, hi, 0, 1) : _get_rd_int_oprnd(ia, hi, 0, -1);
    }
    return val;
}

Value int_value(INSTATTR *ia, OPINFO *v, int size, int keep)
{
    Value val;
    if (is_op_immediate(v)) {
        val.immediate = true;
        val.imm[0] = get_imm_int_op(v);
        return val;
    }
    val.reg[0] = _get_rd_int_oprnd(ia, v, 0, -1);
    if (size == 1 && (1 << val.reg[0]) & ~0x0F) {
        // A byte store takes AL, DL, CL or BL. The value's own register may be the index's
        // (b[i] = (byte) i): the place releases that one.
        int b = scratch(ia, keep | (1 << val.reg[0]), 0x0F);
        _gen_move_gr_gr(ia, reg_num[b], reg_num[val.reg[0]]);
        if (!(keep & (1 << val.reg[0])))
            release(ia, val.reg[0]);
        val.reg[0] = b;
        val.owned[0] = true;
    }
    return val;
}

void release_value(INSTATTR *ia, const Value &val, const Place &p)
{
    for (int k = 0; k < 2; k++)
        if (val.reg[k] >= 0 && (val.owned[k] || !(p.keep & (1 << val.reg[k]))))
            release(ia, val.reg[k]);
}

// The flags byte of an array's lock word holds its element type (bits 3-7); of the two types a
// byte store may meet, only boolean sets this bit.
constexpr int32_t BOOLEAN_ARRAY_BIT = T_BOOLEAN << OBJ_ARRAY_TYPE_SHIFT;
static_assert((BOOLEAN_ARRAY_BIT & (T_BYTE << OBJ_ARRAY_TYPE_SHIFT)) == 0 && BOOLEAN_ARRAY_BIT <= 0xFF);

// A byte element store into an array that is not known to be a byte[]: a boolean[] keeps only
// the value's low bit.
//          mov s, v                        (a byte register; a constant: mov s, c)
//          test byte [a+4], BOOLEAN_ARRAY_BIT;  je STORE
//          and s, 1
//   STORE: mov byte [element], s
// A known boolean[] (`known_boolean`) needs no test; a constant that is its own low bit, or
// known stored into a boolean[], is stored as an immediate.
Value store_byte_element(INSTATTR *ia, const Place &p, OPINFO *v, bool known_boolean)
{
    Value val = int_value(ia, v, 1, p.keep);
    if (val.immediate) {
        int32_t c = val.imm[0];
        if ((c & 0xFF) == (c & 1) || known_boolean) {
            note_fault_site(ia);
            _gen_move_mm_i4(ia, p.breg(), p.ireg(), p.scale, p.disp, known_boolean ? c & 1 : c, 1);
            return val;
        }
        val.immediate = false;
        val.reg[0] = scratch(ia, p.keep, 0x0F);
        val.owned[0] = true;
        _gen_move_gr_i4(ia, reg_num[val.reg[0]], c);
    } else if (!val.owned[0]) {
        // the value's own register lives on: the mask works on a copy
        int s = scratch(ia, p.keep | (1 << val.reg[0]), 0x0F);
        _gen_move_gr_gr(ia, reg_num[s], reg_num[val.reg[0]]);
        if (!(p.keep & (1 << val.reg[0])))
            release(ia, val.reg[0]);
        val.reg[0] = s;
        val.owned[0] = true;
    }
    int s = reg_num[val.reg[0]];
    CODEPTR byte_array = nullptr;
    if (!known_boolean) {
        note_fault_site(ia);
        _gen_ARITHMETIC_xmm_i4(ia, gen_test, p.breg(), REG_NONE, 0, offsetof(HObject, lockword), BOOLEAN_ARRAY_BIT,
                               1);
        byte_array = jump_forward(ia, JMP_EQ);
    }
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, s, 1, 4);
    land(ia, byte_array);
    note_fault_site(ia);
    _gen_move_mem_gr(ia, p.breg(), p.ireg(), p.scale, p.disp, s, 1, no_override);
    return val;
}

}  // namespace

void gen_array_store(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    Element e = element_of(ca);
    bool raw = is_raw(ca);
    bool is_long = opc == OPC_LASTORE || (raw && e.size == 8 && !e.floating);
    OPINFO ops[4]{};
    set_operand_list(ia, slot, ops, is_long ? 4 : 3);
    OPINFO *a = &ops[0], *x = &ops[1], *v = &ops[2], *vhi = &ops[3];
    if (!is_long)
        vhi->otype = OPTYPE_VACANT;
    if (is_op_immediate(a) && !raw) {   // (a raw base may be a constant address)
        assert(get_imm_int_op(a) == 0 && "op_immval(soperand1) == 0");
        throw_null_pointer(ia);
        return;
    }
    bool folded = false;
    int32_t extra = folded_index(ia, ca, x, &folded);
    Place p = place_of(ia, a, x, e.size, extra, raw);
    ElementAccess fa{&p, e.size == 8, !raw};
    if (e.floating && x87_store_cached(ia, v, e.size == 8, fst_element, &fa)) {
        // the value's x87 register was stored
        release_place(ia, p);
        invalidate_if_lastuse(ia, a);
        if (is_op_local(x) && !folded)
            invalidate_if_lastuse(ia, x);
        return;
    }
    const int known_array = opc == OPC_IASTORE ? static_cast<int>(Get_BYTE_STORE_ARRAY(ca)) : 0;
    const bool may_be_boolean = opc == OPC_IASTORE && !raw && e.size == 1 && known_array != T_BYTE;
    Value val = may_be_boolean ? store_byte_element(ia, p, v, known_array == T_BOOLEAN)
                : e.floating   ? floating_value(ia, v, e.size == 8, p.keep)
                : is_long      ? long_value(ia, v, vhi, p.keep)
                               : int_value(ia, v, e.size, p.keep);
    int words = may_be_boolean ? 0 : e.size == 8 ? 2 : 1;
    int size = e.size == 8 ? 4 : e.size;
    for (int k = 0; k < words; k++) {
        if (k == 0 && !raw)
            note_fault_site(ia);
        if (val.immediate)
            _gen_move_mm_i4(ia, p.breg(), p.ireg(), p.scale, p.disp + 4 * k, val.imm[k], size);
        else
            _gen_move_mem_gr(ia, p.breg(), p.ireg(), p.scale, p.disp + 4 * k, reg_num[val.reg[k]], size, no_override);
    }
    release_value(ia, val, p);
    if (opc == OPC_AASTORE && AASTORE_WB_REQUIRED)
        gen_card_mark(ia, p.base_idx);
    release_place(ia, p);
    invalidate_if_lastuse(ia, a);
    if (is_op_local(x) && !folded)
        invalidate_if_lastuse(ia, x);
    if (is_op_local(v) && !e.floating)
        invalidate_if_lastuse(ia, v);
    if (is_long && is_op_local(vhi))
        invalidate_if_lastuse(ia, vhi);
}

// ---------------------------------------------------------------------------------------
// Element type check of a reference store
//
//          test v, v;  je DONE                 null is stored in any array
//          test byte [v+4], 2;  jne TEST       an array: the full test
//          mov s, [v];  mov s, [s];  cmp s, c;  je DONE      the component class itself
//          cmp c, Object;  je DONE
//   TEST:  the virtual machine's instance test (EAX, EDX, ECX kept); je ArrayStoreException
//   DONE:

CODEPTR jump_forward(INSTATTR *ia, int cond)
{
    _gen_jmpcc(ia, cond, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_FORCE_LONG);
    return ia->ccp;
}

void land(INSTATTR *ia, CODEPTR after)
{
    if (ia->pass != 2 || after == nullptr)
        return;
    int32_t rel = static_cast<int32_t>(ia->ccp - after);
    std::memcpy(after - 4, &rel, 4);
}

namespace {

int32_t imm(const void *p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

// The call of the virtual machine's instance test (object v, class c, environment) with its
// arguments in EAX, EDX, ECX and in their home area; EAX, EDX and ECX are kept, the zero flag
// set when the object is no instance.
void instance_test_call(INSTATTR *ia, int v, int c)
{
    _gen_push(ia, EAX);
    _gen_push(ia, EDX);
    _gen_push(ia, ECX);
    _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 12, 4);
    _gen_move_mem_gr(ia, ESP, 0, 0, 0, v, 4, no_override);
    _gen_move_mem_gr(ia, ESP, 0, 0, 4, c, 4, no_override);
    _gen_get_ee(ia, ECX);
    _gen_move_mem_gr(ia, ESP, 0, 0, 8, ECX, 4, no_override);
    _gen_move_gr_mem(ia, EAX, ESP, 0, 0, 0, 4, no_override);
    _gen_move_gr_mem(ia, EDX, ESP, 0, 0, 4, 4, no_override);
    _gen_call_(ia, reinterpret_cast<CODEPTR>(lumora_is_instance_of), ia->mb);
    _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 12, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_test, EAX, 0xFF, 4);   // a one-byte boolean
    _gen_pop(ia, ECX);
    _gen_pop(ia, EDX);
    _gen_pop(ia, EAX);
}

}  // namespace

void gen_classtypecheck(INSTATTR *ia, CattrT *slot)
{
    OPINFO c{}, v{};
    set_3ioperands(ia, slot, nullptr, &c, &v);
    if (is_op_immediate(&v)) {
        assert(get_imm_int_op(&v) == 0 && "is_op_rawimmediate(soperand2) && op_immval(soperand2) == 0");
        invalidate_if_lastuse(ia, &c);
        return;
    }
    int cr = _get_rd_int_oprnd(ia, &c, 0, -1);
    int vr = _get_rd_int_oprnd(ia, &v, 0, -1);
    int keep = (1 << cr) | (1 << vr);
    int s = scratch(ia, keep);
    int creg = reg_num[cr], vreg = reg_num[vr], sreg = reg_num[s];
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, vreg, vreg, 4);
    CODEPTR null_done = jump_forward(ia, JMP_EQ);
    _gen_ARITHMETIC_xmm_i4(ia, gen_test, vreg, 0, 0, offsetof(HObject, lockword), OBJ_FLAG_ARRAY, 1);
    CODEPTR to_test = jump_forward(ia, JMP_NE);
    _gen_move_gr_mem(ia, sreg, vreg, 0, 0, 0, 4, no_override);
    _gen_move_gr_mem(ia, sreg, sreg, 0, 0, 0, 4, no_override);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, sreg, creg, 4);
    CODEPTR exact = jump_forward(ia, JMP_EQ);
    ClassClass *object_class = lumora_classJavaLangObject != nullptr ? *lumora_classJavaLangObject : nullptr;
    CODEPTR to_object = nullptr;
    if (object_class != nullptr) {
        _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, creg, imm(object_class), 4);
        to_object = jump_forward(ia, JMP_EQ);
    }
    land(ia, to_test);
    instance_test_call(ia, vreg, creg);
    _gen_test_and_throw_exception(ia, JMP_EQ, NO_TEST, vreg, 0, 0, 4, EXCEPTION_ARRAYSTORE,
                                  static_cast<uint32_t>(vreg), 0);
    mark_throw_site_registers(ia, 4 | 1);
    land(ia, null_done);
    land(ia, exact);
    if (to_object != nullptr)
        land(ia, to_object);
    release(ia, s);
    release(ia, vr);
    if (cr != vr)
        release(ia, cr);
    invalidate_if_lastuse(ia, &c);
    if (!is_same_op(&c, &v))
        invalidate_if_lastuse(ia, &v);
}
