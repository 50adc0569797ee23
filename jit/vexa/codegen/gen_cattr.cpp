// Code attributes of one basic block, read from the live bytecode of its method: one record per
// instruction (constants, locals, arithmetic, arrays, fields, objects, stack shuffles), with the
// invocations and control transfers handed to their own translators. Each instruction is taken
// from one 4-byte snapshot, so both the plain and the quick form of every instruction are read.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"
#include "jit_cattr_gen.h"
#include "jit_hist.h"

namespace {

constexpr uint16_t TAG2_CONST = 0x0008;
constexpr uint32_t ATTR_LCONST_SMALL = 0x200000u;
constexpr uint32_t ATTR_INDEX_TESTED = 0x1000000u;
constexpr uint32_t ATTR_BASE_TESTED = 0x800000u;
constexpr uint32_t BB_HAS_ARRAY_ACCESS = 0x800000u;
constexpr uint32_t MISATTR_JSR_INLINE = 0x1u;

int16_t s16(uint32_t hi, uint32_t lo)
{
    return (int16_t)((hi << 8) | lo);
}

uint32_t u16(uint32_t hi, uint32_t lo)
{
    return (hi << 8) | lo;
}

void set_imm(CattrT ca, uint32_t v)
{
    ca->q.uraquad.reserved3.imm32 = v;
}

void set_imm_ptr(CattrT ca, const void *p)
{
    ca->q.uraquad.reserved3.ptr = const_cast<void *>(p);
}

void set_opc(CattrT ca, uint32_t opc)
{
    ca->attr = (ca->attr & ~0xFFu) | opc;
}

void set_sub_op(CattrT ca, uint32_t op)
{
    ca->attr = (ca->attr & ~0xF0000u) | ((op & 0xFu) << 16);
}

void make_const(CattrT ca, uint32_t opc, uint32_t imm)
{
    set_opc(ca, opc);
    set_imm(ca, imm);
    ca->q.uraquad.reserved2 |= TAG2_CONST;
    ca->u.h.idx1 = 0;
}

bool_t is_resolved(CattrGenT *g, uint32_t idx)
{
    return (g->type_table[idx] & CONSTANT_POOL_ENTRY_RESOLVED) != 0;
}

int tag_of(CattrGenT *g, uint32_t idx)
{
    return g->type_table[idx] & CONSTANT_POOL_ENTRY_TYPEMASK;
}

// The constants of aconst_null .. sipush; any other opcode gives the int constant -1.
void const_of_bytecode(const unsigned char *bc, uint32_t *opc, uint32_t *imm)
{
    int op = bc[0];
    if (op == opc_aconst_null) {
        *opc = OPC_ACONST;
        *imm = 0;
    } else if (op >= 0x02 && op <= 0x08) {
        *opc = OPC_ICONST;
        *imm = (uint32_t)(op - opc_iconst_0);
    } else if (op == 0x09 || op == 0x0A) {
        *opc = OPC_LCONST;
        *imm = (uint32_t)-(op - 0x09);
    } else if (op >= 0x0B && op <= 0x0D) {
        *opc = OPC_FCONST;
        *imm = (uint32_t)-(op - 0x0B);
    } else if (op == 0x0E || op == 0x0F) {
        *opc = OPC_DCONST;
        *imm = (uint32_t)-(op - 0x0E);
    } else if (op == opc_bipush) {
        *opc = OPC_ICONST;
        *imm = (uint32_t)(int32_t)(int8_t)bc[1];
    } else if (op == opc_sipush) {
        *opc = OPC_ICONST;
        *imm = (uint32_t)(int32_t)s16(bc[1], bc[2]);
    } else {
        *opc = OPC_ICONST;
        *imm = (uint32_t)-1;
    }
}

// ---- constants ----

// ldc of a class: its Class object, a constant when the class is resolved and has its object
// now; else a site that resolves the entry and makes the object at its first execution, then
// loads the object through the class record of the pool slot (made like a string's site, the
// pool entry telling the two apart).
static void gen_class_literal(CattrGenT *g, CattrT ca, uint32_t idx)
{
    cp_item_type *cp = g->constant_pool;
    HObject *object = is_resolved(g, idx) ? cp[idx].clazz->mirrored_data.classobject : nullptr;
    if (object != nullptr) {
        make_const(ca, OPC_ACONST, 0);
        set_imm_ptr(ca, object);
        return;
    }
    make_const(ca, OPC_SCONST, 0);
    set_imm_ptr(ca, &cp[idx]);
    ca->e.ext_attr = idx;
    set_cattr_unresolved(g, ca);
}

JIT_Result_type gen_ldc(CattrGenT *g, CattrT ca, uint32_t idx, bool_t two_words)
{
    cp_item_type *cp = g->constant_pool;
    int tag = tag_of(g, idx);
    if (!two_words) {
        if (tag == CONSTANT_Integer) {
            make_const(ca, OPC_ICONST, cp[idx].u);
        } else if (tag == CONSTANT_Float) {
            make_const(ca, OPC_FCONST, 0);
            set_imm_ptr(ca, &cp[idx]);
        } else if (tag == CONSTANT_String) {
            make_const(ca, OPC_SCONST, 0);
            set_imm_ptr(ca, &cp[idx]);
            ca->e.ext_attr = idx;
            if (!is_resolved(g, idx))
                set_cattr_unresolved(g, ca);
            set_resolved_fbinfo(g->minfo, ca, cp, (int)idx);
        } else if (tag == CONSTANT_Class) {
            gen_class_literal(g, ca, idx);
        } else {
            // Method handles and types, dynamic constants: the method stays interpreted.
            return JIT_FAIL_RETURN;
        }
        return JIT_SUCCESS_RETURN;
    }
    if (tag == CONSTANT_Long) {
        make_const(ca, OPC_LCONST, 0);
        set_imm_ptr(ca, &cp[idx]);
        int64_t v = (int64_t)(((uint64_t)cp[idx + 1].u << 32) | cp[idx].u);
        if (v >= INT32_MIN && v <= INT32_MAX)
            ca->attr |= ATTR_LCONST_SMALL;
    } else if (tag == CONSTANT_Double) {
        make_const(ca, OPC_DCONST, 0);
        set_imm_ptr(ca, &cp[idx]);
    } else {
        return JIT_FAIL_RETURN;   // a two-word dynamic constant
    }
    return JIT_SUCCESS_RETURN;
}

// ---- locals ----

void gen_load(CattrGenT *g, CattrT ca, uint32_t opc, int32_t v)
{
    if (g->is_inline_mode && v < g->args_size && (g->lvar_conv_attr[v] & 0x2)) {
        CattrT k = g->lvar_conv_table[v]._xconst_cattr;
        set_opc(ca, Get_OPC(k));
        ca->q.uraquad.reserved3 = k->q.uraquad.reserved3;
        ca->q.uraquad.reserved2 |= TAG2_CONST;
        return;
    }
    set_opc(ca, opc);
    ca->u.h.idx1 = (uint16_t)map_cattr_local(g, v);
}

void gen_store(CattrGenT *g, CattrT ca, uint32_t opc, int32_t v)
{
    set_opc(ca, opc);
    ca->u.h.idx1 = (uint16_t)map_cattr_local(g, v);
}

bool_t is_jsr_return_address_store(CattrGenT *g)
{
    return (g->misinfo->_attr & MISATTR_JSR_INLINE) && (int32_t)g->pc == g->misinfo->_jsr_info._s._jsr_entry_pc;
}

// Loads and stores of one local, opcode op with local v (plain, short or widened form).
JIT_Result_type gen_local_access(CattrGenT *g, CattrT ca, int op, int32_t v)
{
    switch (op) {
    case opc_iload: gen_load(g, ca, OPC_ILOAD, v); break;
    case opc_lload: gen_load(g, ca, OPC_LLOAD, v); break;
    case opc_fload: gen_load(g, ca, OPC_FLOAD, v); break;
    case opc_dload: gen_load(g, ca, OPC_DLOAD, v); break;
    case opc_aload: gen_load(g, ca, OPC_ALOAD, v); break;
    case opc_istore: gen_store(g, ca, OPC_ISTORE, v); break;
    case opc_lstore: gen_store(g, ca, OPC_LSTORE, v); break;
    case opc_fstore: gen_store(g, ca, OPC_FSTORE, v); break;
    case opc_dstore: gen_store(g, ca, OPC_DSTORE, v); break;
    case opc_astore:
        if (is_jsr_return_address_store(g)) {
            set_opc(ca, OPC_OTHER);
            set_sub_op(ca, OTHERS_OP_NOP);
        } else {
            gen_store(g, ca, OPC_ASTORE, v);
        }
        break;
    default:
        assert(0 && "0");
        return JIT_FAIL_RETURN;
    }
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type gen_wide(CattrGenT *g, CattrT ca)
{
    int inner = g->opcode_cache[1];
    int32_t v = (int32_t)u16(g->opcode_cache[2], g->word & 0xFF);
    ca->q.uraquad.u1.s1.data19.pc = (int32_t)g->pc + 1;
    g->bcode_len = inner == opc_iinc ? 6 : 4;
    if (inner == opc_iinc) {
        set_opc(ca, OPC_IINC);
        ca->u.h.idx1 = (uint16_t)map_cattr_local(g, v);
        ca->u.h.idx2 = (uint16_t)s16(g->opcode[4], g->opcode[5]);
        return JIT_SUCCESS_RETURN;
    }
    if (inner == opc_ret)
        return gen_ctrl_cattr(g);
    if ((inner >= opc_iload && inner <= opc_aload) || (inner >= opc_istore && inner <= opc_astore))
        return gen_local_access(g, ca, inner, v);
    assert(0 && "0");
    return JIT_FAIL_RETURN;
}

// ---- fields ----

uint32_t field_opc(char type, uint32_t base)
{
    // base is the reference form; the others follow the order A, L, F, D, I below it
    switch (type) {
    case '[':
    case 'L': return base;
    case 'J': return base - 3;
    case 'F': return base - 2;
    case 'D': return base - 1;
    default: return base - 4;
    }
}

// The value of an initialised final static int, or false when the class is not initialised.
bool_t final_static_value(FieldBlock *fb, int32_t *value)
{
    ClassClass *cb = fb->clazz;
    if (cb->shared_class_id != 0) {
        ExecEnv *ee = lumora_EE();
        ClassLoaderThreadLocal *tl = &ee->cl_thread_local;
        const MirroredClassData *md = &tl->class_mirrors[cb->shared_class_id]->mirrored_data;
        if (!(md->mirrored_state & MIRRORED_INITIALIZED))
            return FALSE;
        const char *storage = static_cast<const char *>(tl->static_variable_mirrors[fb->shared_class_id]);
        memcpy(value, storage + fb->shared_static_offset, sizeof *value);
        return TRUE;
    }
    if (!(cb->mirrored_data.mirrored_state & MIRRORED_INITIALIZED))
        return FALSE;
    memcpy(value, fb->nonshared_static, sizeof *value);
    return TRUE;
}

// Whether every value of a field or element of type `from` is already one of type `to`.
static bool_t narrow_within(char from, char to)
{
    if (from == to || from == 'Z')
        return TRUE;
    return from == 'B' && to == 'S';
}

// Whether the record just before the put leaves on the stack's top a value the field of type
// `type` holds unchanged: a constant in its range, the same narrowing, or a load of a field or
// element of a type within it.
static bool_t value_already_narrow(CattrGenT *g, char type)
{
    if (g->code_index == 0)
        return FALSE;
    CattrT prev = g->ca_table[g->code_index - 1];
    switch (Get_OPC(prev)) {
    case OPC_ICONST: {
        if (!(prev->q.uraquad.reserved2 & TAG2_CONST))
            return FALSE;
        int32_t v = (int32_t)prev->q.uraquad.reserved3.imm32;
        switch (type) {
        case 'Z': return v == 0 || v == 1;
        case 'B': return v >= -128 && v <= 127;
        case 'C': return v >= 0 && v <= 65535;
        default: return v >= -32768 && v <= 32767;
        }
    }
    case OPC_IOP1:
        switch (prev->u.h.idx1) {
        case OPU_2B: return narrow_within('B', type);
        case OPU_2C: return narrow_within('C', type);
        case OPU_2S: return narrow_within('S', type);
        default: return FALSE;
        }
    case OPC_IGETFIELD:
    case OPC_IGETSTATIC:
        return prev->u2.fb != nullptr && narrow_within(prev->u2.fb->signature[0], type);
    case OPC_IALOAD:
        // kind 3 reads byte[] and boolean[] alike: within a byte, not within a boolean
        switch (prev->u.h.idx1) {
        case 3: return narrow_within('B', type);
        case 4: return narrow_within('S', type);
        case 5: return narrow_within('C', type);
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

// A put into a boolean, byte, char or short field stores the value as the field's type has it;
// the records narrowing it go into `ca` and the slots after it, and the put's record returns.
static CattrT narrow_put_value(CattrGenT *g, CattrT ca, char type)
{
    uint32_t n;
    if (type == 'Z') {
        make_const(ca, OPC_ICONST, 1);
        CattrT mask = g->ca_table[g->code_index + 1];
        clear_cattr(mask, (int32_t)g->pc);
        set_opc(mask, OPC_IOP2);
        mask->u.h.idx1 = OPB_AND;
        n = 2;
        if (*g->n_inc_maxstack < 1)
            *g->n_inc_maxstack = 1;
    } else {
        set_opc(ca, OPC_IOP1);
        ca->u.h.idx1 = type == 'B' ? OPU_2B : type == 'C' ? OPU_2C : OPU_2S;
        n = 1;
    }
    update_pc2bb_table(g->pc2bb_table, g->bbattr->bb_id, g->pc, (int32_t)n, g->misinfo);
    g->code_index += n;
    assert(g->code_index < g->ca_table_size && "room for the narrowing of a field's value");
    CattrT put = g->ca_table[g->code_index];
    clear_cattr(put, (int32_t)g->pc);
    g->cattr = put;
    return put;
}

JIT_Result_type gen_field(CattrGenT *g, CattrT ca, int op)
{
    bool_t is_static = op == opc_getstatic || op == opc_putstatic || (op >= opc_getstatic_quick && op <= opc_putstatic2_quick);
    bool_t is_put = op == opc_putfield || op == opc_putstatic || op == opc_putfield_quick || op == opc_putfield2_quick ||
                    op == opc_putfield_quick_w || op == opc_putstatic_quick || op == opc_putstatic2_quick;
    uint32_t idx = (op == opc_getfield_quick || op == opc_getfield2_quick || op == opc_putfield_quick ||
                    op == opc_putfield2_quick)
                       ? g->opcode_cache[2]
                       : u16(g->opcode_cache[1], g->opcode_cache[2]);
    assert(g->mb->code_length - g->pc > 3 && "code_length_mb(mb) - pc > 3");
    FieldBlock *fb = nullptr;
    bool_t unresolved = !is_resolved(g, idx);
    if (!unresolved) {
        fb = g->constant_pool[idx].fb;
        bool_t static_field = (fb->access & ACC_STATIC) != 0;
        if (static_field != is_static)
            unresolved = TRUE;
        else if (is_put && (fb->access & ACC_FINAL) && fb->clazz != g->classdscr)
            unresolved = TRUE;
    }
    char type;
    if (unresolved) {
        type = get_field_signature_type(g->classdscr, idx, g->minfo, FALSE);
        assert(type != 0);
    } else {
        type = fb->signature[0];
    }
    if (is_put && is_narrow_int_type(type) && !value_already_narrow(g, type))
        ca = narrow_put_value(g, ca, type);
    uint32_t base = is_static ? (is_put ? OPC_APUTSTATIC : OPC_AGETSTATIC) : (is_put ? OPC_APUTFIELD : OPC_AGETFIELD);
    set_opc(ca, field_opc(type, base));
    if (is_static) {
        ca->u.h.idx1 = (uint16_t)(unresolved ? idx : 0);
        ca->u.h.idx2 = 0;
    } else {
        ca->e.ext_attr = unresolved ? idx : 0;
        ca->u.h.idx2 = 0;
    }
    ca->u2.fb = unresolved ? nullptr : fb;
    if (unresolved) {
        set_cattr_unresolved(g, ca);
        set_cattr_frame_index_unresolved(g, ca);
        return JIT_SUCCESS_RETURN;
    }
    if (!is_static) {
        set_cattr_frame_index(g, ca);
        return JIT_SUCCESS_RETURN;
    }
    int32_t value;
    if (Get_OPC(ca) == OPC_IGETSTATIC && (fb->access & ACC_FINAL) && final_static_value(fb, &value)) {
        ca->u2.fb = nullptr;
        make_const(ca, OPC_ICONST, (uint32_t)value);
    }
    return JIT_SUCCESS_RETURN;
}

// ---- objects ----

bool_t class_not_ready(ClassClass *cb)
{
    return !(cb->shared_state & CCS_LINKED);
}

void gen_new(CattrGenT *g, CattrT ca, int op, PSCinfoT **pscinfo)
{
    set_opc(ca, OPC_NEW);
    if (pscinfo != nullptr && *pscinfo != nullptr && (*pscinfo)->pc_new == g->pc) {
        ca->u.h.idx1 = 0;
        ca->e.ext_attr = (uintptr_t)*lumora_classJavaLangString;
        *pscinfo = (*pscinfo)->next;
        set_resolved_cbinfo(g->minfo, ca, g->constant_pool, 0);
        set_cattr_frame_index(g, ca);
        return;
    }
    uint32_t idx = u16(g->opcode_cache[1], g->opcode_cache[2]);
    ca->u.h.idx1 = (uint16_t)idx;
    bool_t unresolved;
    if (op == opc_new) {
        unresolved = !is_resolved(g, idx);
        if (!unresolved) {
            ClassClass *cb = g->constant_pool[idx].clazz;
            unresolved = class_not_ready(cb) || (cb->access & (ACC_INTERFACE | ACC_ABSTRACT)) ||
                         !lumora_VerifyClassAccess(g->classdscr, cb, FALSE);
        }
    } else {
        unresolved = class_not_ready(g->constant_pool[idx].clazz);
    }
    if (unresolved)
        set_cattr_unresolved(g, ca);
    set_resolved_cbinfo(g->minfo, ca, g->constant_pool, (int)idx);
    if (unresolved)
        set_cattr_frame_index_unresolved(g, ca);
    else
        set_cattr_frame_index(g, ca);
}

// checkcast, instanceof, anewarray, multianewarray in their plain and quick forms.
void gen_class_op(CattrGenT *g, CattrT ca, int op)
{
    uint32_t idx = u16(g->opcode_cache[1], g->opcode_cache[2]);
    ca->u.h.idx1 = (uint16_t)idx;
    bool_t plain = op == opc_checkcast || op == opc_instanceof || op == opc_anewarray || op == opc_multianewarray;
    bool_t unresolved = plain && !is_resolved(g, idx);
    bool_t class_setter = FALSE;
    switch (op) {
    case opc_checkcast:
    case opc_checkcast_quick:
        set_opc(ca, OPC_CHECKCAST);
        g->minfo->n_checkcast++;
        g->minfo->n_objcache++;
        break;
    case opc_instanceof:
    case opc_instanceof_quick:
        set_opc(ca, OPC_INSTANCEOF);
        g->minfo->n_instanceof++;
        g->minfo->n_objcache++;
        break;
    case opc_anewarray:
    case opc_anewarray_quick:
        set_opc(ca, OPC_ANEWARRAY);
        class_setter = TRUE;
        break;
    default:
        set_opc(ca, OPC_MULTIANEWARRAY);
        ca->u.h.idx2 = (uint16_t)(g->word & 0xFF);
        if (!unresolved && class_not_ready(g->constant_pool[idx].clazz))
            unresolved = TRUE;
        class_setter = TRUE;
        break;
    }
    if (unresolved)
        set_cattr_unresolved(g, ca);
    if (class_setter)
        set_resolved_cbinfo(g->minfo, ca, g->constant_pool, (int)idx);
    if (unresolved)
        set_cattr_frame_index_unresolved(g, ca);
    else
        set_cattr_frame_index(g, ca);
}

// ---- arithmetic and arrays ----

struct op_row {
    uint8_t opc;
    uint8_t idx1;
};

// Records of the one-byte operations 0x2E..0x98 that need no operand: arithmetic, conversions,
// compares and the array accesses. opc 0 marks an opcode handled elsewhere.
constexpr op_row one_byte_op(int op)
{
    switch (op) {
    case 0x2E: return {OPC_IALOAD, 1};
    case 0x2F: return {OPC_LALOAD, 0};
    case 0x30: return {OPC_FALOAD, 0};
    case 0x31: return {OPC_DALOAD, 0};
    case 0x32: return {OPC_AALOAD, 2};
    case 0x33: return {OPC_IALOAD, 3};
    case 0x34: return {OPC_IALOAD, 5};
    case 0x35: return {OPC_IALOAD, 4};
    case 0x4F: return {OPC_IASTORE, 1};
    case 0x50: return {OPC_LASTORE, 0};
    case 0x51: return {OPC_FASTORE, 0};
    case 0x52: return {OPC_DASTORE, 0};
    case 0x53: return {OPC_AASTORE, 2};
    case 0x54: return {OPC_IASTORE, 3};
    case 0x55: return {OPC_IASTORE, 5};
    case 0x56: return {OPC_IASTORE, 4};
    case 0x60: return {OPC_IOP2, OPB_ADD};
    case 0x61: return {OPC_LOP2, OPB_ADD};
    case 0x62: return {OPC_FOP2, OPB_ADD};
    case 0x63: return {OPC_DOP2, OPB_ADD};
    case 0x64: return {OPC_IOP2, OPB_SUB};
    case 0x65: return {OPC_LOP2, OPB_SUB};
    case 0x66: return {OPC_FOP2, OPB_SUB};
    case 0x67: return {OPC_DOP2, OPB_SUB};
    case 0x68: return {OPC_IOP2, OPB_MUL};
    case 0x69: return {OPC_LOP2, OPB_MUL};
    case 0x6A: return {OPC_FOP2, OPB_MUL};
    case 0x6B: return {OPC_DOP2, OPB_MUL};
    case 0x6C: return {OPC_IOP2, OPB_DIV};
    case 0x6D: return {OPC_LOP2, OPB_DIV};
    case 0x6E: return {OPC_FOP2, OPB_DIV};
    case 0x6F: return {OPC_DOP2, OPB_DIV};
    case 0x70: return {OPC_IOP2, OPB_REM};
    case 0x71: return {OPC_LOP2, OPB_REM};
    case 0x72: return {OPC_FOP2, OPB_REM};
    case 0x73: return {OPC_DOP2, OPB_REM};
    case 0x74: return {OPC_IOP1, OPU_NEG};
    case 0x75: return {OPC_LOP1, OPU_NEG};
    case 0x76: return {OPC_FOP1, OPU_NEG};
    case 0x77: return {OPC_DOP1, OPU_NEG};
    case 0x78: return {OPC_IOP2, OPB_SHL};
    case 0x79: return {OPC_LSHIFT, OPB_SHL};
    case 0x7A: return {OPC_IOP2, OPB_SHR};
    case 0x7B: return {OPC_LSHIFT, OPB_SHR};
    case 0x7C: return {OPC_IOP2, OPB_USHR};
    case 0x7D: return {OPC_LSHIFT, OPB_USHR};
    case 0x7E: return {OPC_IOP2, OPB_AND};
    case 0x7F: return {OPC_LOP2, OPB_AND};
    case 0x80: return {OPC_IOP2, OPB_OR};
    case 0x81: return {OPC_LOP2, OPB_OR};
    case 0x82: return {OPC_IOP2, OPB_XOR};
    case 0x83: return {OPC_LOP2, OPB_XOR};
    case 0x85: return {OPC_I2L, 47};
    case 0x86: return {OPC_I2F, 48};
    case 0x87: return {OPC_I2D, 49};
    case 0x88: return {OPC_L2I, 40};
    case 0x89: return {OPC_L2F, 48};
    case 0x8A: return {OPC_L2D, 49};
    case 0x8B: return {OPC_F2I, 40};
    case 0x8C: return {OPC_F2L, 47};
    case 0x8D: return {OPC_F2D, 49};
    case 0x8E: return {OPC_D2I, 40};
    case 0x8F: return {OPC_D2L, 47};
    case 0x90: return {OPC_D2F, 48};
    case 0x91: return {OPC_IOP1, OPU_2B};
    case 0x92: return {OPC_IOP1, OPU_2C};
    case 0x93: return {OPC_IOP1, OPU_2S};
    case 0x94: return {OPC_LCMP, 0};
    case 0x95: return {OPC_FCMP, JMP_LT};
    case 0x96: return {OPC_FCMP, JMP_GT};
    case 0x97: return {OPC_DCMP, JMP_LT};
    case 0x98: return {OPC_DCMP, JMP_GT};
    default: return {0, 0};
    }
}

bool_t is_array_load(uint32_t opc)
{
    return opc == OPC_IALOAD || opc == OPC_LALOAD || opc == OPC_FALOAD || opc == OPC_DALOAD || opc == OPC_AALOAD;
}

bool_t is_array_store(uint32_t opc)
{
    return opc == OPC_IASTORE || opc == OPC_LASTORE || opc == OPC_FASTORE || opc == OPC_DASTORE || opc == OPC_AASTORE;
}

// Returns 1 when the hook of the idioms translated the instruction itself, -1 on failure.
int gen_one_byte_op(CattrGenT *g, CattrT ca, int op)
{
    op_row row = one_byte_op(op);
    if (row.opc == OPC_IOP2) {
        const unsigned char *next = g->opcode + g->bcode_len;
        if (bytecode_pattern_matching(g->mb, row.idx1, ca, &g->code_index, g->n_code, next, &g->bcode_len) > 0)
            return 1;
    }
    set_opc(ca, row.opc);
    ca->u.h.idx1 = row.idx1;
    if (op == 0x54)
        Set_BYTE_STORE_ARRAY(ca, 0);   // byte[] or boolean[]: tested where it is stored
    if (is_array_load(row.opc) || is_array_store(row.opc)) {
        if (is_array_load(row.opc))
            ca->u.h.idx2 = 0;
        g->bbattr->attr |= BB_HAS_ARRAY_ACCESS;
        if (row.opc == OPC_AASTORE)
            g->minfo->n_objcache++;
        if ((op == 0x34 || op == 0x55) && strcmp(g->classdscr->name, "java/lang/String") == 0)
            ca->attr |= ATTR_INDEX_TESTED | ATTR_BASE_TESTED;
        set_cattr_frame_index(g, ca);
    }
    if ((row.opc == OPC_IOP2 || row.opc == OPC_LOP2) && (row.idx1 == OPB_DIV || row.idx1 == OPB_REM))
        set_cattr_frame_index(g, ca);
    if ((row.opc == OPC_FOP1 || row.opc == OPC_FOP2 || row.opc == OPC_DOP1 || row.opc == OPC_DOP2) &&
        (g->mb->member.access & ACC_STRICT))
        ca->attr |= CATTR_STRICT;
    return 0;
}

// dup after a constant or a load is a copy of that record.
void gen_dup(CattrGenT *g, CattrT ca)
{
    if (g->code_index > 0) {
        CattrT prev = g->ca_table[g->code_index - 1];
        uint32_t p = Get_OPC(prev);
        if (p == OPC_ICONST || p == OPC_ACONST || p == OPC_ILOAD || p == OPC_FLOAD || p == OPC_ALOAD) {
            *ca = *prev;
            return;
        }
    }
    set_opc(ca, OPC_DUP);
}

bool_t is_invoke(int op)
{
    return (op >= opc_invokevirtual && op <= opc_invokeinterface) ||
           (op >= opc_invokevirtual_quick && op <= opc_invokevirtualobject_quick) || op == opc_invokevirtual_quick_w;
}

bool_t is_control_transfer(int op)
{
    return (op >= opc_ifeq && op <= opc_return) || op == opc_ifnull || op == opc_ifnonnull || op == opc_goto_w ||
           op == opc_jsr_w || (op >= opc_ifeq_quick && op <= opc_lookupswitch_quick);
}

// One instruction at g->pc into g->cattr.
JIT_Result_type translate(CattrGenT *g, PSCinfoT **pscinfo)
{
    CattrT ca = g->cattr;
    int op = g->opcode_cache[0];
    const uint8_t *c = g->opcode_cache;
    if (op == opc_hardware) {
        op = opc_aload_0;
        g->bcode_len = 1;
    }
    if (op >= 0x01 && op <= 0x11) {
        uint32_t opc, imm;
        unsigned char bytes[3] = {c[0], c[1], c[2]};
        const_of_bytecode(bytes, &opc, &imm);
        make_const(ca, opc, imm);
        if (opc == OPC_LCONST)
            ca->attr |= ATTR_LCONST_SMALL;
        return JIT_SUCCESS_RETURN;
    }
    if (op == opc_ldc || op == opc_ldc_quick)
        return gen_ldc(g, ca, c[1], FALSE);
    if (op == opc_ldc_w || op == opc_ldc_w_quick)
        return gen_ldc(g, ca, u16(c[1], c[2]), FALSE);
    if (op == opc_ldc2_w || op == opc_ldc2_w_quick)
        return gen_ldc(g, ca, u16(c[1], c[2]), TRUE);
    if (op >= opc_iload && op <= opc_aload)
        return gen_local_access(g, ca, op, c[1]);
    if (op >= opc_iload_0 && op <= opc_aload_3)
        return gen_local_access(g, ca, opc_iload + (op - opc_iload_0) / 4, (op - opc_iload_0) % 4);
    if (op >= opc_istore && op <= opc_astore)
        return gen_local_access(g, ca, op, c[1]);
    if (op >= opc_istore_0 && op <= opc_astore_3)
        return gen_local_access(g, ca, opc_istore + (op - opc_istore_0) / 4, (op - opc_istore_0) % 4);
    if (op == opc_iinc) {
        set_opc(ca, OPC_IINC);
        ca->u.h.idx1 = (uint16_t)map_cattr_local(g, c[1]);
        ca->u.h.idx2 = (uint16_t)(int16_t)(int8_t)c[2];
        return JIT_SUCCESS_RETURN;
    }
    if (op == opc_wide)
        return gen_wide(g, ca);
    if (one_byte_op(op).opc != 0) {
        int r = gen_one_byte_op(g, ca, op);
        return r < 0 ? JIT_FAIL_RETURN : JIT_SUCCESS_RETURN;
    }
    if (is_control_transfer(op) || op == opc_athrow)
        return gen_ctrl_cattr(g);
    if (is_invoke(op))
        return gen_invoke_cattr(g);
    switch (op) {
    case opc_nop:
        set_sub_op(ca, OTHERS_OP_NOP);
        return JIT_SUCCESS_RETURN;
    case opc_breakpoint:
        set_sub_op(ca, OTHERS_OP_BREAKPOINT);
        return JIT_SUCCESS_RETURN;
    case 0x57: set_opc(ca, OPC_POP); return JIT_SUCCESS_RETURN;
    case 0x58: set_opc(ca, OPC_POP2); return JIT_SUCCESS_RETURN;
    case 0x59: gen_dup(g, ca); return JIT_SUCCESS_RETURN;
    case 0x5A: set_opc(ca, OPC_DUP_X1); return JIT_SUCCESS_RETURN;
    case 0x5B: set_opc(ca, OPC_DUP_X2); return JIT_SUCCESS_RETURN;
    case 0x5C: set_opc(ca, OPC_DUP2); return JIT_SUCCESS_RETURN;
    case 0x5D: set_opc(ca, OPC_DUP2_X1); return JIT_SUCCESS_RETURN;
    case 0x5E: set_opc(ca, OPC_DUP2_X2); return JIT_SUCCESS_RETURN;
    case 0x5F: set_opc(ca, OPC_SWAP); return JIT_SUCCESS_RETURN;
    case opc_getfield: case opc_putfield: case opc_getstatic: case opc_putstatic:
    case opc_getfield_quick: case opc_putfield_quick: case opc_getfield2_quick: case opc_putfield2_quick:
    case opc_getstatic_quick: case opc_putstatic_quick: case opc_getstatic2_quick: case opc_putstatic2_quick:
    case opc_getfield_quick_w: case opc_putfield_quick_w:
        return gen_field(g, ca, op);
    case opc_new:
    case opc_new_quick:
        gen_new(g, ca, op, pscinfo);
        return JIT_SUCCESS_RETURN;
    case opc_checkcast: case opc_checkcast_quick: case opc_instanceof: case opc_instanceof_quick:
    case opc_anewarray: case opc_anewarray_quick: case opc_multianewarray: case opc_multianewarray_quick:
        gen_class_op(g, ca, op);
        return JIT_SUCCESS_RETURN;
    case opc_newarray:
        set_opc(ca, OPC_NEWARRAY);
        ca->u.h.idx1 = c[1];
        set_cattr_frame_index(g, ca);
        return JIT_SUCCESS_RETURN;
    case opc_arraylength:
        set_opc(ca, OPC_ARRAYLENGTH);
        ca->u.h.idx2 = 0;
        set_cattr_frame_index(g, ca);
        return JIT_SUCCESS_RETURN;
    case opc_monitorenter:
    case opc_monitorexit:
        set_opc(ca, OPC_MONITOR);
        ca->u.h.idx1 = op == opc_monitorexit ? 1 : 0;
        set_cattr_frame_index(g, ca);
        return JIT_SUCCESS_RETURN;
    case opc_invokeignored_quick:
        set_opc(ca, OPC_POPN);
        ca->u.h.idx1 = c[1];
        if (c[2] == 1) {
            set_sub_op(ca, 1);
            set_cattr_frame_index(g, ca);
        }
        return JIT_SUCCESS_RETURN;
    case opc_nonnull_quick:
        set_opc(ca, OPC_POPN);
        ca->u.h.idx1 = 1;
        set_sub_op(ca, 1);
        set_cattr_frame_index(g, ca);
        return JIT_SUCCESS_RETURN;
    case opc_xxxunusedxxx:
        // A dynamic call site (lambdas, string concatenation): not compiled, the method stays
        // interpreted, and the history says why.
        jit_history_gave_up(g->minfo->mb, "a dynamic call site (invokedynamic): the method stays interpreted");
        return JIT_FAIL_RETURN;
    default:
        assert(0 && "0");
        return JIT_FAIL_RETURN;
    }
}

// The 4-byte snapshot of the instruction at pc.
void fetch(CattrGenT *g)
{
    g->opcode = g->mb->code + g->pc;
    g->word = fetch_bytecode_word(g->ee, g->mb->code, g->mb->code_length, g->pc);
    g->opcode_cache[0] = (uint8_t)(g->word >> 24);
    g->opcode_cache[1] = (uint8_t)(g->word >> 16);
    g->opcode_cache[2] = (uint8_t)(g->word >> 8);
}

uint32_t instruction_length(CattrGenT *g)
{
    int op = g->opcode_cache[0];
    if (op == opc_tableswitch || op == opc_lookupswitch || op == opc_tableswitch_quick ||
        op == opc_lookupswitch_quick || op == opc_wide)
        return 0;   // measured by the translation from the operands
    return opcode_length[op];
}

} // namespace

// ---------------------------------------------------------------------------------------

void set_cattr_unresolved(CattrGenT *g, CattrT ca)
{
    ca->attr |= CATTR_UNRESOLVED;
    g->minfo->method_attrib |= MATTR_UNRESOLVED;
}

static int32_t n_frame_supplements(CattrGenT *g)
{
    MIainfoT *ai = mi_ainfo(g->minfo);
    return ai != nullptr ? ai->_n_sf_supplement_info : 0;
}

void set_cattr_frame_index(CattrGenT *g, CattrT ca)
{
    if (g->rsfs_info_index > 0) {
        assert(n_frame_supplements(g) > 0 && "n_sf_supplement_info_miainfo (miainfo_minfo (minfo)) > 0");
        ca->info_offset = (uint16_t)g->rsfs_info_index;
    }
}

void set_cattr_frame_index_unresolved(CattrGenT *g, CattrT ca)
{
    if (n_frame_supplements(g) > 0 && g->rsfs_info_index >= 0)
        ca->info_offset = (uint16_t)g->rsfs_info_index;
    else
        set_cattr_frame_index(g, ca);
}

int32_t map_cattr_local(CattrGenT *g, int32_t v)
{
    if (!g->is_inline_mode)
        return v;
    const MIconvT *t = g->lvar_conv_table;
    if (v < g->args_size) {
        if (t[v]._lvidx >= 0)
            return t[v]._lvidx;
        return g->lvar_offset + v + t[v]._lvidx + 1;
    }
    return g->lvar_offset + v + t[g->args_size]._lvidx + 1;
}

void set_cattr_successors(CattrGenT *g, int32_t n, const int32_t *succ)
{
    BBattrT *bb = g->bbattr;
    bb->n_fwd_entry = n;
    bb->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, g->minfo->wsid, (size_t)n * sizeof(BBidxT)));
    assert(bb->fwd_entry != nullptr && "fwdentry_bbattr (bbattr) != NULL");
    for (int32_t i = 0; i < n; i++) {
        bb->fwd_entry[i] = succ[i];
        g->minfo->bb_table[succ[i]]->n_bwd_entry++;
    }
}

JIT_Result_type generate_xconst_from_bytecode(CattrT *cattr, const unsigned char *bytecode, MinfoT *minfo)
{
    CattrT ca = alloc_a_cattr_single(minfo);
    clear_record_words(ca);
    uint32_t opc, imm;
    const_of_bytecode(bytecode, &opc, &imm);
    set_opc(ca, opc);
    set_imm(ca, imm);
    ca->q.uraquad.reserved2 |= TAG2_CONST;
    ca->u.h.idx1 = 0;
    if (opc == OPC_LCONST)
        ca->attr |= ATTR_LCONST_SMALL;
    *cattr = ca;
    return JIT_SUCCESS_RETURN;
}

int32_t get_xload_index(const unsigned char *bytecode)
{
    int op = bytecode[0];
    if (op >= opc_iload && op <= opc_aload)
        return bytecode[1];
    if (op >= opc_iload_0 && op <= opc_aload_3)
        return (op - opc_iload_0) % 4;
    if (op == opc_wide) {
        assert(bytecode[1] >= opc_iload && bytecode[1] <= opc_aload);
        return (int32_t)u16(bytecode[2], bytecode[3]);
    }
    assert(0 && "0");
    return -1;
}

int32_t bytecode_pattern_matching(MethodBlock *, int32_t, CattrT, uint32_t *, int32_t, const unsigned char *,
                                  uint32_t *)
{
    return 0;
}

JIT_Result_type gen_bb_cattr_from_bytecode(MinfoT *minfo, MIsinfoT *misinfo, BBattrT *bbattr, uint32_t ca_table_size,
                                           CattrT *ca_table, int32_t n_code, codeposT *pc2bb_table,
                                           int32_t *jsr_body_entry_table, int32_t *n_jsr_body_entry,
                                           int32_t *terminal_link_table, int32_t *n_terminal_link,
                                           int32_t term_bb_index, uint32_t start_pc, bool_t is_inline_mode,
                                           int32_t return_bb_index, int32_t stackbase_bb_index, int32_t lvar_offset,
                                           int32_t jsr_index_offset, MIilistT *callee_mp, MIilistT **mp,
                                           MethodBlock *caller_mb, int16_t rsfs_info_index, int32_t *n_inc_maxstack,
                                           PSCinfoT **pscinfo, int32_t merge_lvar_index)
{
    CattrGenT g{};
    g.minfo = minfo;
    g.misinfo = misinfo;
    g.bbattr = bbattr;
    g.ca_table_size = ca_table_size;
    g.ca_table = ca_table;
    g.n_code = n_code;
    g.pc2bb_table = pc2bb_table;
    g.jsr_body_entry_table = jsr_body_entry_table;
    g.n_jsr_body_entry = n_jsr_body_entry;
    g.terminal_link_table = terminal_link_table;
    g.n_terminal_link = n_terminal_link;
    g.term_bb_index = term_bb_index;
    g.is_inline_mode = is_inline_mode;
    g.return_bb_index = return_bb_index;
    g.stackbase_bb_index = stackbase_bb_index;
    g.lvar_offset = lvar_offset;
    g.jsr_index_offset = jsr_index_offset;
    g.callee_mp = callee_mp;
    g.mp = mp;
    g.caller_mb = caller_mb;
    g.rsfs_info_index = rsfs_info_index;
    g.n_inc_maxstack = n_inc_maxstack;
    g.merge_lvar_index = merge_lvar_index;

    g.mb = misinfo->_mb;
    g.args_size = g.mb->args_size;
    g.classdscr = g.mb->member.clazz;
    g.constant_pool = g.classdscr->constantpool;
    if (g.constant_pool == nullptr)
        return JIT_FAIL_RETURN;
    g.type_table = CONSTANT_POOL_TYPE_TABLE(g.constant_pool);
    if (g.type_table == nullptr)
        return JIT_FAIL_RETURN;
    MIainfoT *ai = mi_ainfo(minfo);
    g.ee = ai != nullptr && ai->_ee != nullptr ? ai->_ee : lumora_EE();
    if (is_inline_mode) {
        assert(callee_mp != nullptr && callee_mp->_param_info != nullptr);
        g.lvar_conv_attr = callee_mp->_param_info->_lvar_conv_attr;
        g.lvar_conv_table = callee_mp->_param_info->_lvar_conv_table;
        assert(g.lvar_conv_attr != nullptr && g.lvar_conv_table != nullptr);
    }

    const uint32_t code_length = g.mb->code_length;
    g.pc = start_pc;
    g.code_index = 0;
    for (g.cindex = 0; g.cindex < n_code; g.cindex++) {
        if (BV_IS_SET(misinfo->_bb_boundaries, g.pc) && !BV_IS_SET(misinfo->_reachable_bb_boundaries, g.pc)) {
            while (g.pc < code_length &&
                   !(BV_IS_SET(misinfo->_bb_boundaries, g.pc) && BV_IS_SET(misinfo->_reachable_bb_boundaries, g.pc)))
                g.pc++;
            if (g.pc >= code_length)
                break;
        }
        bbattr->rsfs_idx = rsfs_info_index;
        g.cattr = ca_table[g.code_index];
        clear_cattr(g.cattr, (int32_t)g.pc);
        fetch(&g);
        g.bcode_len = instruction_length(&g);
        if (translate(&g, pscinfo) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        g.code_index++;
        g.pc += g.bcode_len;
    }

    bbattr->n_code = g.code_index;
    bbattr->ca_table_size = ca_table_size;
    bbattr->ca_table = ca_table;
    if (bbattr->n_fwd_entry == 0) {
        int32_t next = bbattr->bb_id + 1;
        set_cattr_successors(&g, 1, &next);
    }
    return JIT_SUCCESS_RETURN;
}
