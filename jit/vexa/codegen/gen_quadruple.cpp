// Quadruple generation: one pass over the reachable blocks that rewrites every code attribute
// from the operand-stack form into explicit operands. Stack registers become quad variables
// after the locals (integer registers first, then the floating-point registers, widened so that
// every double-width register owns two numbers); locals that receive register arguments get
// numbers of their own after the stack registers. While it walks, the pass folds a store into
// the move that loaded its value and an operation into the load of its object or operand.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_options.h"
#include "jit_quad.h"

namespace {

// Low bytes of operand tags (memory class and type).
enum : unsigned {
    T_NONE = 0x00,
    T_I = 0x11, T_A = 0x21, T_L = 0x31, T_D = 0x41, T_F = 0x51, T_E = 0x61, T_S = 0x71,
    T_ILIT = 0x13, T_INEG = 0x14, T_IIDX = 0x15,
    T_ALIT = 0x23, T_AIDX = 0x25,
    T_LLIT = 0x33, T_LIDX = 0x35,
    T_DLIT = 0x43, T_DIDX = 0x45,
    T_FLIT = 0x53, T_FIDX = 0x55,
    T_SLIT = 0x73, T_SIDX = 0x75,
};

constexpr uint32_t CATTR_OBJECT_BASE_TESTED = 0x800000u;
constexpr uint32_t CATTR_CHECK_MARKS = 0x400000u | 0x800000u | 0x1000000u;
constexpr uint32_t CATTR_TRIVIAL_CALLEE = 0x1000000u;
constexpr uint32_t MATTR2_CLASS_INIT_CHECK = 0x1u;
constexpr uint32_t OPTMASK0_NTRIVINLINING = 0x80000000u;

struct walk_state {
    MinfoT *m;
    BBattrT *bb;
    int nlocals;
    int max_int_stack;
    int new_nlocals;
    unsigned n_expand_by_arg;
    bool have_double;
    int8_t *double_vector;
    uint32_t n_code;          // the block's count; fused compares shorten it
    uint32_t codeidx;
    int int_stack_in, int_stack_out, fp_stack_in, fp_stack_in_1, fp_stack_out;
};

// Set when an operand number does not fit its 16 bits; the walk then fails the generation
// rather than leave a wrapped number behind (the debug build stops at the assertion).
thread_local bool number_out_of_range;

inline uint16_t checked16(int v)
{
    assert(0 <= v && v <= 0xFFFF && "(0 <= (uintfast_t)(varidx)) && ((uintfast_t)(varidx) <= 0xFFFF)");
    if (v < 0 || v > 0xFFFF)
        number_out_of_range = true;
    return (uint16_t)v;
}

// Input that the earlier passes never produce (an opcode without a rule, an unknown kind): the
// debug build stops; otherwise the generation fails instead of leaving the attribute unconverted.
inline bool inconsistent()
{
    assert(!"0");
    return false;
}

// Sets the memory class and type of an operand (the high byte of its tag stays) and its data.
inline void put(data_unit *du, unsigned lowtag, int value)
{
    du->unit.tag = (uint16_t)((du->unit.tag & 0xFF00u) | lowtag);
    du->unit.d.data = checked16(value);
}

inline void put_none(data_unit *du)
{
    du->unit.tag = (uint16_t)(du->unit.tag & 0xFF00u);
    du->unit.d.data = DU_DATA_NONE;
}

inline void put_dedicated(data_unit *du, unsigned lowtag, int value, uint8_t color)
{
    put(du, lowtag, value);
    du->unit.tag |= DU_TAG_DEDICATED;
    du->color = color;
}

// The source form; the sources beyond it become absent (a list keeps its head).
inline void set_shape(CattrT ca, unsigned shape)
{
    Quadruple &q = QUAD(ca);
    q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | shape);
    if (shape == UD_NOOPRND) {
        put_none(&q.source.s.first);
        put_none(&q.source.s.second);
    } else if (shape == UD_SINGLEOPRND) {
        put_none(&q.source.s.second);
    }
}

inline void ef_set(CattrT ca) { QUAD(ca).tag_opc |= TAG_OPC_EXCEPTION_FREE; }
inline void ef_clear(CattrT ca) { QUAD(ca).tag_opc &= (uint16_t)~TAG_OPC_EXCEPTION_FREE; }
inline void ef_or(CattrT ca, unsigned bits) { QUAD(ca).tag_opc |= (uint16_t)bits; }
inline void set_opc(CattrT ca, unsigned opc) { ca->attr = (ca->attr & ~0xFFu) | opc; }
inline bool resolved(CattrT ca) { return !Is_UnResolve(ca); }

int fp_var(const walk_state &w, int reg)
{
    if (w.have_double && reg >= 0)
        return w.nlocals + w.max_int_stack + double_index(w.m, w.double_vector, reg);
    return w.nlocals + w.max_int_stack + reg;
}

int local_var(const walk_state &w, int idx)
{
    if (w.n_expand_by_arg != 0 && idx < (int)w.n_expand_by_arg - 1)
        return idx + w.new_nlocals;
    return idx;
}

// The operand as an earlier pass numbered it from the first stack register, rebased.
int rebase_int(const walk_state &w, const data_unit *du) { return w.nlocals + du->unit.d.data; }
int rebase_fp(const walk_state &w, const data_unit *du) { return fp_var(w, du->unit.d.data); }

CattrT prev_cattr(const walk_state &w)
{
    return w.codeidx > 0 ? w.bb->ca_table[w.codeidx - 1] : nullptr;
}

CattrT next_cattr(const walk_state &w)
{
    return w.codeidx + 1 < w.n_code ? w.bb->ca_table[w.codeidx + 1] : nullptr;
}

// A store that became a move from stack register r: when the previous attribute moved a local
// into r, the store takes that local and the previous move goes.
void fold_store_after_move(const walk_state &w, CattrT ca, unsigned move_opc)
{
    CattrT prev = prev_cattr(w);
    if (prev == nullptr || Get_OPC(prev) != move_opc || GET_MEMCLASS_SRC1(prev) != MC_LOCAL ||
        GET_DEST(prev) != GET_SRC1(ca))
        return;
    src1_cattr(ca)->unit.d.data = GET_SRC1(prev);
    remove_quadruple(prev);
}

// An operation whose first source the previous move loaded takes the move's source itself.
void fold_operation_after_load(const walk_state &w, CattrT ca, unsigned move_opc)
{
    CattrT prev = prev_cattr(w);
    if (prev == nullptr || Get_OPC(prev) != move_opc || GET_DEST(prev) != GET_SRC1(ca))
        return;
    assert(GET_DEST(ca) == GET_SRC1(ca) && "GET_DEST(cattr) == GET_SRC1(cattr)");
    if (QUAD(prev).tag_opc2 & TAG_OPC2_IMM_OPERAND) {
        QUAD(ca).imm = QUAD(prev).imm;
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
    *src1_cattr(ca) = *src1_cattr(prev);
    remove_quadruple(prev);
}

// dest <- src, shape 1, all exception-free bits.
void move1(CattrT ca, unsigned dtag, int dval, unsigned stag, int sval)
{
    put(dest_cattr(ca), dtag, dval);
    put(src1_cattr(ca), stag, sval);
    set_shape(ca, UD_SINGLEOPRND);
    ef_set(ca);
}

void op2(CattrT ca, unsigned dtag, int dval, unsigned s1tag, int s1val, unsigned s2tag, int s2val)
{
    if (dtag == T_NONE)
        put_none(dest_cattr(ca));
    else
        put(dest_cattr(ca), dtag, dval);
    put(src1_cattr(ca), s1tag, s1val);
    put(src2_cattr(ca), s2tag, s2val);
    set_shape(ca, UD_DOUBLEOPRND);
}

void op1(CattrT ca, unsigned dtag, int dval, unsigned s1tag, int s1val)
{
    if (dtag == T_NONE)
        put_none(dest_cattr(ca));
    else
        put(dest_cattr(ca), dtag, dval);
    put(src1_cattr(ca), s1tag, s1val);
    set_shape(ca, UD_SINGLEOPRND);
}

void op0(CattrT ca, unsigned dtag, int dval)
{
    if (dtag == T_NONE)
        put_none(dest_cattr(ca));
    else
        put(dest_cattr(ca), dtag, dval);
    set_shape(ca, UD_NOOPRND);
}

// The literal of an int value: small values in the operand, others in imm.
void int_literal(CattrT ca, data_unit *du, int32_t v)
{
    if (0 <= v && v <= 65535) {
        put(du, T_ILIT, v);
    } else if (-65535 <= v && v <= -1) {
        put(du, T_INEG, -v);
    } else {
        put(du, T_IIDX, DU_DATA_NONE);
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
}

void long_literal(CattrT ca, data_unit *du)
{
    uint32_t imm = QUAD(ca).imm.imm32;
    if (imm == 0) {
        put(du, T_ILIT, 0);
        return;
    }
    if (imm == 0xFFFFFFFFu) {
        put(du, T_ILIT, 1);
        return;
    }
    const uint32_t *words = static_cast<const uint32_t *>(QUAD(ca).imm.ptr);
    uint32_t low = words[0];
    int32_t high = (int32_t)words[1];
    int32_t slow = (int32_t)low;
    if (high == 0 && low <= 65535) {
        put(du, T_ILIT, (int)low);
    } else if (high == -1 && -65535 <= slow && slow <= -1) {
        put(du, T_INEG, -slow);
    } else {
        put(du, T_LIDX, DU_DATA_NONE);
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
}

void float_literal(CattrT ca, data_unit *du, bool dbl)
{
    int32_t code = (int32_t)QUAD(ca).imm.imm32;
    int max_code = dbl ? 1 : 2;
    if (code <= 0 && -code <= max_code) {
        put(du, dbl ? T_DLIT : T_FLIT, -code);
    } else {
        put(du, dbl ? T_DIDX : T_FIDX, DU_DATA_NONE);
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
}

// The literal zero of a field's type (putfields the lowering preset), by opcode.
unsigned zero_tag_of_putfield(unsigned opc)
{
    switch (opc) {
    case OPC_APUTFIELD: return T_ALIT;
    case OPC_IPUTFIELD: return T_ILIT;
    case OPC_LPUTFIELD: return T_LLIT;
    case OPC_FPUTFIELD: return T_FLIT;
    case OPC_DPUTFIELD: return T_DLIT;
    }
    assert(!"0");
    return T_NONE;
}

// The same by virtual-machine type code (2 class, 6 float, 7 double, 10 int, 11 long).
unsigned zero_tag_of_vmtype(unsigned t)
{
    switch (t) {
    case T_CLASS: return T_ALIT;
    case T_INT: return T_ILIT;
    case T_LONG: return T_LLIT;
    case T_FLOAT: return T_FLIT;
    case T_DOUBLE: return T_DLIT;
    }
    return T_NONE;
}

bool append(CattrT ca, MinfoT *m, unsigned tag, int value)
{
    return Set_OPRAND((unsigned short)tag, checked16(value), ca, m) == JIT_SUCCESS_RETURN;
}

bool append_colored(CattrT ca, MinfoT *m, unsigned tag, int value, uint8_t color)
{
    return Set_OPRAND_WITH_COLOR((unsigned short)tag, checked16(value), color, TRUE, ca, m) == JIT_SUCCESS_RETURN;
}

// The argument list of an invocation; false when a setter fails or a virtual call has no words.
bool invocation(walk_state &w, CattrT ca)
{
    MinfoT *m = w.m;
    unsigned opc = Get_OPC(ca);
    switch (opc) {
    case OPC_IINVOKE: put(dest_cattr(ca), T_I, w.int_stack_out); break;
    case OPC_LINVOKE: put(dest_cattr(ca), T_L, w.int_stack_out - 1); break;
    case OPC_FINVOKE: put(dest_cattr(ca), T_F, w.fp_stack_out); break;
    case OPC_DINVOKE: put(dest_cattr(ca), T_D, w.fp_stack_out); break;
    case OPC_AINVOKE: put(dest_cattr(ca), T_A, w.int_stack_out); break;
    default: put_none(dest_cattr(ca)); break;
    }
    if (Is_UnResolve(ca))
        m->method_attrib2 |= MATTR2_CLASS_INIT_CHECK;
    unsigned cnt = ca->u.h.idx2 & 0xFFu;
    unsigned kind = Get_INVOKE_OP(ca);
    bool is_virtual = kind >= INVOKE_OP_VIRTUAL && kind <= INVOKE_OP_VIRTUALOBJECT_QUICK;
    int method_table = w.nlocals + GET_SRC1(ca);
    const stackmap *map = reinterpret_cast<const stackmap *>(ca->e.ext_attr);
    QUAD(ca).source.op_list = nullptr;
    if (is_virtual) {
        if (!append(ca, m, T_S, method_table))
            return false;
        if (cnt == 0)
            return false;
    }
    if (!is_virtual && cnt == 0) {
        set_shape(ca, UD_NOOPRND);
    } else {
        assert(map != nullptr && map[0].u.n >= cnt);
        const stackmap *word = &map[map[0].u.n - cnt + 1];
        unsigned k = 0, l = 0;
        for (unsigned t = 0; t < cnt; t++) {
            unsigned type = word[t].type;
            JIT_Result_type r = JIT_SUCCESS_RETURN;
            if (type == LREG_INT_TYPE) {
                r = Set_OPRAND_ARG(0x10, (unsigned char)t, (unsigned char)k++, 0, FALSE, ca, m);
            } else if (type == LREG_REF_TYPE || type == (LREG_REF_TYPE | LREG_OBJ_TYPE) ||
                       type == (LREG_REF_TYPE | LREG_ARRAY_TYPE)) {
                r = Set_OPRAND_ARG(0x20, (unsigned char)t, (unsigned char)k++, 0, FALSE, ca, m);
            } else if (type == LREG_LONG1_TYPE) {
                assert(t + 1 < cnt && LREG_LONG2_TYPE == word[t + 1].type && "LREG_LONG2_TYPE == (ptr+1)->type");
                r = Set_OPRAND_ARG(0x30, (unsigned char)t, (unsigned char)k++, 0, FALSE, ca, m);
            } else if (type == LREG_LONG2_TYPE) {
                k++;
            } else if (type == LREG_FLOAT_TYPE) {
                r = Set_OPRAND_ARG(0x50, (unsigned char)t, (unsigned char)l++, 0, FALSE, ca, m);
            } else if (type == LREG_DOUBLE1_TYPE) {
                assert(t + 1 < cnt && LREG_DOUBLE2_TYPE == word[t + 1].type &&
                       "LREG_DOUBLE2_TYPE == (ptr+1)->type");
                r = Set_OPRAND_ARG(0x40, (unsigned char)t, (unsigned char)l++, 0, FALSE, ca, m);
            } else if (type == LREG_DOUBLE2_TYPE) {
                // the double's first word carried it
            } else {
                return inconsistent();
            }
            if (r != JIT_SUCCESS_RETURN)
                return false;
        }
        if (is_virtual) {
            if (k == 0)
                return inconsistent();
            QUAD(ca).source.op_list->source.color = k >= 3 ? 0x78 : k == 2 ? 0x7C : 0x7E;
        }
        QUAD(ca).tag_opc = (uint16_t)((QUAD(ca).tag_opc & ~TAG_OPC_SHAPE) | UD_MULTIPLEOPRND);
    }
    ef_or(ca, 0x2000 | 0x1000);
    const CRinfoT *cr = m->_crinfo;
    bool no_triv = cr != nullptr && (cr->_compileOptionMask[0] & OPTMASK0_NTRIVINLINING) != 0;
    if (!no_triv && (ca->attr & CATTR_TRIVIAL_CALLEE))
        w.codeidx += (uint32_t)trivGenerateQuadruple(m, ca, w.bb, w.new_nlocals, (unsigned short)w.n_expand_by_arg);
    return true;
}

void argument_copy(walk_state &w, CattrT ca, unsigned type_tag, bool fp)
{
    data_unit *d = dest_cattr(ca);
    unsigned ordinal = d->unit.d.data_pair.first;
    d->unit.tag = (uint16_t)((d->unit.tag & 0xFF00u) | type_tag | MC_ARGUMENT);
    int n = fp ? rebase_fp(w, src1_cattr(ca)) : rebase_int(w, src1_cattr(ca));
    put(src1_cattr(ca), type_tag | MC_LOCAL, n);
    if ((type_tag == 0x10 || type_tag == 0x20) && ordinal <= 2)
        put_dedicated(src1_cattr(ca), type_tag | MC_LOCAL, n, (uint8_t)(1u << ordinal));
    set_shape(ca, UD_SINGLEOPRND);
    ef_set(ca);
    unsigned type = type_tag >> 4;
    if (type == TP_FLOAT || type == TP_DOUBLE || type == TP_FIXEDPOINT || ordinal >= 3)
        w.m->method_attrib |= MATTR_ARG_IN_MEMORY;
}

void argument_receipt(walk_state &w, CattrT ca, unsigned tag, unsigned low_limit)
{
    int data = GET_DEST(ca);
    if (w.n_expand_by_arg != 0 && (unsigned)(data & 0xFF) < low_limit)
        put(dest_cattr(ca), tag, w.new_nlocals + data);
    else
        put(dest_cattr(ca), tag, data);
    set_shape(ca, UD_SINGLEOPRND);
    ef_clear(ca);
}

// Monitors of the synchronisation passes: 1 the lock object is a local, 2 a constant.
bool sync_operation(walk_state &w, CattrT ca)
{
    unsigned kind = (ca->attr >> 16) & 0xFu;
    if (kind != 1 && kind != 2)
        return inconsistent();
    int pair = local_var(w, ca->u.h.idx2);
    if (Get_OPC(ca) == OPC_SYNCENTER) {
        put(dest_cattr(ca), T_L, pair);
        if (kind == 1) {
            put(src1_cattr(ca), T_A, local_var(w, (int)ca->e.ext_attr));
        } else {
            put(src1_cattr(ca), T_SIDX, DU_DATA_NONE);
            QUAD(ca).imm.imm32 = (uint32_t)ca->e.ext_attr;
            QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
        }
        set_shape(ca, UD_SINGLEOPRND);
    } else {
        put_none(dest_cattr(ca));
        put(src1_cattr(ca), T_L, pair);
        if (kind == 1) {
            set_shape(ca, UD_SINGLEOPRND);
        } else {
            put(src2_cattr(ca), T_SIDX, DU_DATA_NONE);
            QUAD(ca).imm.imm32 = (uint32_t)ca->e.ext_attr;
            QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
            set_shape(ca, UD_DOUBLEOPRND);
        }
    }
    ef_clear(ca);
    return true;
}

void class_init_point(walk_state &w, CattrT ca)
{
    auto *cb = static_cast<ClassClass *>(QUAD(ca).imm.ptr);
    if (cb != nullptr && (cb->access & ACC_FINAL) && cb->name != nullptr && strcmp(cb->name, "java/lang/Integer") == 0)
        QUAD(ca).tag_opc2 |= TAG_OPC2_FINAL_INTEGER;
    op0(ca, T_NONE, 0);
    ef_clear(ca);
    w.m->method_attrib2 |= MATTR2_CLASS_INIT_CHECK;
}

// What a family of rules made of an attribute: its rule ran, failed, or the opcode is not one
// of the family's.
enum rule_result { RULE_FAILED, RULE_DONE, RULE_NOT_MINE };

inline rule_result rule_of(bool ok) { return ok ? RULE_DONE : RULE_FAILED; }

// The operands of a rule: the stack registers the instruction reads and writes.
#define RULE_OPERANDS                                                                                     \
    [[maybe_unused]] MinfoT *m = w.m;                                                                     \
    [[maybe_unused]] const int in = w.int_stack_in, out = w.int_stack_out;                               \
    [[maybe_unused]] const int fin = w.fp_stack_in, fin1 = w.fp_stack_in_1, fout = w.fp_stack_out;       \
    [[maybe_unused]] const unsigned opc = Get_OPC(ca);                                                    \
    [[maybe_unused]] const unsigned idx1 = ca->u.h.idx1;                                                  \
    [[maybe_unused]] const bool preset = (QUAD(ca).tag_opc2 & TAG_OPC2_PRESET) != 0

// Locals, constants and moves.
rule_result locals_and_moves(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_ILOAD: set_opc(ca, OPC_IMOVE); move1(ca, T_I, out, T_I, local_var(w, idx1)); break;
    case OPC_ALOAD: set_opc(ca, OPC_AMOVE); move1(ca, T_A, out, T_A, local_var(w, idx1)); break;
    case OPC_LLOAD: set_opc(ca, OPC_LMOVE); move1(ca, T_L, out - 1, T_L, local_var(w, idx1)); break;
    case OPC_FLOAD: set_opc(ca, OPC_FMOVE); move1(ca, T_F, fout, T_F, idx1); break;
    case OPC_DLOAD: set_opc(ca, OPC_DMOVE); move1(ca, T_D, fout, T_D, idx1); break;
    case OPC_ELOAD: set_opc(ca, OPC_EMOVE); move1(ca, T_E, out, T_E, ca->u.h.idx2); break;
    case OPC_ISTORE:
        set_opc(ca, OPC_IMOVE);
        move1(ca, T_I, local_var(w, idx1), T_I, in);
        fold_store_after_move(w, ca, OPC_IMOVE);
        break;
    case OPC_ASTORE:
        set_opc(ca, OPC_AMOVE);
        move1(ca, T_A, local_var(w, idx1), T_A, in);
        fold_store_after_move(w, ca, OPC_AMOVE);
        break;
    case OPC_LSTORE:
        set_opc(ca, OPC_LMOVE);
        move1(ca, T_L, local_var(w, idx1), T_L, in - 1);
        fold_store_after_move(w, ca, OPC_LMOVE);
        break;
    case OPC_FSTORE:
        set_opc(ca, OPC_FMOVE);
        move1(ca, T_F, idx1, T_F, fin);
        fold_store_after_move(w, ca, OPC_FMOVE);
        break;
    case OPC_DSTORE:
        set_opc(ca, OPC_DMOVE);
        move1(ca, T_D, idx1, T_D, fin);
        fold_store_after_move(w, ca, OPC_DMOVE);
        break;
    case OPC_ESTORE: set_opc(ca, OPC_EMOVE); move1(ca, T_E, ca->u.h.idx2, T_E, in); break;
    case OPC_IINC: {
        int v = local_var(w, idx1);
        int16_t inc = (int16_t)ca->u.h.idx2;
        set_opc(ca, OPC_IOP2);
        ca->u.h.idx1 = OPB_ADD;
        op2(ca, T_I, v, T_I, v, T_NONE, 0);
        int_literal(ca, src2_cattr(ca), inc);
        ef_set(ca);
        break;
    }
    case OPC_ICONST:
        set_opc(ca, OPC_IMOVE);
        op1(ca, T_I, out, T_NONE, 0);
        int_literal(ca, src1_cattr(ca), (int32_t)QUAD(ca).imm.imm32);
        ef_set(ca);
        break;
    case OPC_LCONST:
        set_opc(ca, OPC_LMOVE);
        op1(ca, T_L, out - 1, T_NONE, 0);
        long_literal(ca, src1_cattr(ca));
        ef_set(ca);
        break;
    case OPC_FCONST:
        set_opc(ca, OPC_FMOVE);
        op1(ca, T_F, fout, T_NONE, 0);
        float_literal(ca, src1_cattr(ca), false);
        ef_set(ca);
        break;
    case OPC_DCONST:
        set_opc(ca, OPC_DMOVE);
        op1(ca, T_D, fout, T_NONE, 0);
        float_literal(ca, src1_cattr(ca), true);
        ef_set(ca);
        break;
    case OPC_ACONST:
        if (idx1 == 0) {
            set_opc(ca, OPC_AMOVE);
            if (QUAD(ca).imm.imm32 == 0) {
                move1(ca, T_A, out, T_ALIT, 0);
            } else {
                move1(ca, T_A, out, T_AIDX, 0);
                QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
            }
        } else {
            int offset = ca->q.uraquad.u1.s1.data19.cfload.classfieldload_offset_for_aconst;
            set_opc(ca, OPC_CLASSFIELDLOAD);
            ca->u.h.idx1 = 4;
            op2(ca, T_A, out, T_SIDX, 0, T_ILIT, offset);
            QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
            ef_set(ca);
        }
        break;
    case OPC_SCONST:
        move1(ca, T_A, out, T_AIDX, DU_DATA_NONE);
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
        break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Arithmetic and conversions.
rule_result arithmetic(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_IOP2:
        op2(ca, T_I, out, T_I, in - 1, T_I, in);
        if (idx1 == OPB_DIV || idx1 == OPB_REM) ef_or(ca, 0x3000); else ef_set(ca);
        break;
    case OPC_LOP2:
        op2(ca, T_L, out - 1, T_L, in - 3, T_L, in - 1);
        if (idx1 == OPB_DIV || idx1 == OPB_REM) ef_or(ca, 0x3000); else ef_set(ca);
        break;
    case OPC_LSHIFT: op2(ca, T_L, out - 1, T_L, in - 2, T_I, in); ef_set(ca); break;
    case OPC_FOP2: op2(ca, T_F, fout, T_F, fin1, T_F, fin); ef_set(ca); break;
    case OPC_DOP2: op2(ca, T_D, fout, T_D, fin1, T_D, fin); ef_set(ca); break;
    case OPC_IOP1: {
        move1(ca, T_I, out, T_I, in);
        CattrT prev = prev_cattr(w), next = next_cattr(w);
        if (prev != nullptr && next != nullptr && Get_OPC(prev) == OPC_IMOVE && Get_OPC(next) == OPC_ISTORE) {
            const localvarinfo *local_var_tbl = m->bb_table[0]->BB_locals_tbl;
            assert(local_var_tbl != nullptr && "local_var_tbl != NULL");
            unsigned loaded = prev->u.h.idx1, stored = next->u.h.idx1;
            // Without the table no local is known to hold only 0 or 1.
            auto safe = [&](unsigned i) {
                return local_var_tbl != nullptr && (local_var_tbl[i].attrib & LVAR_NONBOOLEAN) == 0;
            };
            if (idx1 == OPU_2Z && loaded == stored && safe(loaded)) {
                remove_quadruple(prev);
                remove_quadruple(ca);
                remove_quadruple(next);
                break;
            }
            if (idx1 == OPU_NOT && safe(loaded) && (stored == loaded || safe(stored)))
                ca->u.h.idx1 = OPU_BNOT;
        }
        fold_operation_after_load(w, ca, OPC_IMOVE);
        break;
    }
    case OPC_LOP1: move1(ca, T_L, out - 1, T_L, in - 1); break;
    case OPC_FOP1: move1(ca, T_F, fout, T_F, fin); break;
    case OPC_DOP1: move1(ca, T_D, fout, T_D, fin); break;
    case OPC_I2L: move1(ca, T_L, out - 1, T_I, in); break;
    case OPC_I2F: move1(ca, T_F, fout, T_I, in); break;
    case OPC_I2D: move1(ca, T_D, fout, T_I, in); break;
    case OPC_L2I: move1(ca, T_I, out, T_L, in - 1); break;
    case OPC_L2F: move1(ca, T_F, fout, T_L, in - 1); break;
    case OPC_L2D: move1(ca, T_D, fout, T_L, in - 1); break;
    case OPC_F2I: move1(ca, T_I, out, T_F, fin); break;
    case OPC_F2L: move1(ca, T_L, out - 1, T_F, fin); break;
    case OPC_F2D: move1(ca, T_D, fout, T_F, fin); break;
    case OPC_D2I: move1(ca, T_I, out, T_D, fin); break;
    case OPC_D2L: move1(ca, T_L, out - 1, T_D, fin); break;
    case OPC_D2F: move1(ca, T_F, fout, T_D, fin); break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Compares and branches.
rule_result compares_and_branches(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_ICMP1: op1(ca, T_NONE, 0, T_I, in); ef_set(ca); break;
    case OPC_ACMP1: op1(ca, T_NONE, 0, T_A, in); ef_set(ca); break;
    case OPC_ICMP2: op2(ca, T_NONE, 0, T_I, in - 1, T_I, in); ef_set(ca); break;
    case OPC_ACMP2: op2(ca, T_NONE, 0, T_A, in - 1, T_A, in); ef_set(ca); break;
    case OPC_FCMP:
    case OPC_DCMP:
    case OPC_LCMP: {
        if (opc == OPC_FCMP) op2(ca, T_I, out, T_F, fin1, T_F, fin);
        else if (opc == OPC_DCMP) op2(ca, T_I, out, T_D, fin1, T_D, fin);
        else op2(ca, T_I, out, T_L, in - 3, T_L, in - 1);
        ef_set(ca);
        CattrT next = next_cattr(w);
        if (next != nullptr && Get_OPC(next) == OPC_ICMP1) {
            set_opc(ca, opc == OPC_FCMP ? OPC_FCMP_BRANCH : opc == OPC_DCMP ? OPC_DCMP_BRANCH : OPC_LCMP_BRANCH);
            if (opc != OPC_LCMP)
                ca->u.h.idx2 = (uint16_t)idx1;
            ca->u.h.idx1 = next->u.h.idx1;
            ca->e = next->e;
            put_none(dest_cattr(ca));
            assert(w.codeidx + 1 == w.n_code - 1 && "codeidx+1 == n_code-1");
            w.bb->n_code--;
            m->n_code--;
            w.n_code--;
        }
        break;
    }
    case OPC_SWITCH: op1(ca, T_NONE, 0, T_I, in); ef_set(ca); break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Fields and statics.
rule_result fields_and_statics(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_AGETFIELD:
    case OPC_IGETFIELD:
    case OPC_LGETFIELD:
    case OPC_FGETFIELD:
    case OPC_DGETFIELD:
        switch (opc) {
        case OPC_AGETFIELD: op1(ca, T_A, out, T_A, in); break;
        case OPC_IGETFIELD: op1(ca, T_I, out, T_A, in); break;
        case OPC_LGETFIELD: op1(ca, T_L, out - 1, T_A, in); break;
        case OPC_FGETFIELD: op1(ca, T_F, fout, T_A, in); break;
        default: op1(ca, T_D, fout, T_A, in); break;
        }
        if (resolved(ca)) ef_set(ca); else ef_clear(ca);
        if (opc == OPC_AGETFIELD || opc == OPC_IGETFIELD)
            fold_operation_after_load(w, ca, OPC_AMOVE);
        break;
    case OPC_APUTFIELD:
    case OPC_IPUTFIELD:
    case OPC_LPUTFIELD:
    case OPC_FPUTFIELD:
    case OPC_DPUTFIELD:
        if (preset) {
            int object = w.nlocals + GET_SRC1(ca);
            op2(ca, T_NONE, 0, T_A, object, zero_tag_of_putfield(opc), GET_SRC2(ca));
        } else {
            switch (opc) {
            case OPC_APUTFIELD: op2(ca, T_NONE, 0, T_A, in - 1, T_A, in); break;
            case OPC_IPUTFIELD: op2(ca, T_NONE, 0, T_A, in - 1, T_I, in); break;
            case OPC_LPUTFIELD: op2(ca, T_NONE, 0, T_A, in - 2, T_L, in - 1); break;
            case OPC_FPUTFIELD: op2(ca, T_NONE, 0, T_A, in, T_F, fin); break;
            default: op2(ca, T_NONE, 0, T_A, in, T_D, fin); break;
            }
        }
        if (resolved(ca)) ef_set(ca); else ef_clear(ca);
        break;
    case OPC_AGETSTATIC: case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC:
    case OPC_APUTSTATIC: case OPC_IPUTSTATIC: case OPC_LPUTSTATIC: case OPC_FPUTSTATIC: case OPC_DPUTSTATIC:
        switch (opc) {
        case OPC_AGETSTATIC: op0(ca, T_A, out); break;
        case OPC_IGETSTATIC: op0(ca, T_I, out); break;
        case OPC_LGETSTATIC: op0(ca, T_L, out - 1); break;
        case OPC_FGETSTATIC: op0(ca, T_F, fout); break;
        case OPC_DGETSTATIC: op0(ca, T_D, fout); break;
        case OPC_APUTSTATIC: op1(ca, T_NONE, 0, T_A, in); break;
        case OPC_IPUTSTATIC: op1(ca, T_NONE, 0, T_I, in); break;
        case OPC_LPUTSTATIC: op1(ca, T_NONE, 0, T_L, in - 1); break;
        case OPC_FPUTSTATIC: op1(ca, T_NONE, 0, T_F, fin); break;
        default: op1(ca, T_NONE, 0, T_D, fin); break;
        }
        if (resolved(ca)) {
            ef_set(ca);
        } else {
            ef_clear(ca);
            m->method_attrib2 |= MATTR2_CLASS_INIT_CHECK;
        }
        break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Arrays.
rule_result arrays(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_AALOAD: op2(ca, T_A, out, T_A, in - 1, T_I, in); ef_set(ca); break;
    case OPC_IALOAD: op2(ca, T_I, out, T_A, in - 1, T_I, in); ef_set(ca); break;
    case OPC_LALOAD: op2(ca, T_L, out - 1, T_A, in - 1, T_I, in); ef_set(ca); break;
    case OPC_FALOAD: op2(ca, T_F, fout, T_A, in - 1, T_I, in); ef_set(ca); break;
    case OPC_DALOAD: op2(ca, T_D, fout, T_A, in - 1, T_I, in); ef_set(ca); break;
    case OPC_AASTORE:
    case OPC_IASTORE:
    case OPC_LASTORE:
    case OPC_FASTORE:
    case OPC_DASTORE:
        if (preset && opc != OPC_AASTORE) {
            oprnd_list *head = QUAD(ca).source.op_list;
            assert(head != nullptr);
            head->source.unit.d.data = checked16(w.nlocals + head->source.unit.d.data);
        } else {
            QUAD(ca).source.op_list = nullptr;
            bool ok;
            switch (opc) {
            case OPC_AASTORE:
                ok = append(ca, m, T_A, in - 2) && append(ca, m, T_I, in - 1) && append(ca, m, T_A, in);
                break;
            case OPC_IASTORE:
                ok = append(ca, m, T_A, in - 2) && append(ca, m, T_I, in - 1) && append(ca, m, T_I, in);
                break;
            case OPC_LASTORE:
                ok = append(ca, m, T_A, in - 3) && append(ca, m, T_I, in - 2) && append(ca, m, T_L, in - 1);
                break;
            case OPC_FASTORE:
                ok = append(ca, m, T_A, in - 1) && append(ca, m, T_I, in) && append(ca, m, T_F, fin);
                break;
            default:
                ok = append(ca, m, T_A, in - 1) && append(ca, m, T_I, in) && append(ca, m, T_D, fin);
                break;
            }
            if (!ok)
                return RULE_FAILED;
        }
        put_none(dest_cattr(ca));
        set_shape(ca, UD_MULTIPLEOPRND);
        ef_set(ca);
        break;
    case OPC_ARRAYLENGTH:
        move1(ca, T_I, out, T_A, in);
        fold_operation_after_load(w, ca, OPC_AMOVE);
        break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Objects and type checks.
rule_result objects(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_NEW:
        op0(ca, T_A, out);
        if (resolved(ca)) {
            ClassClass *cb = idx1 != 0 ? ca->q.quadruple.mb->member.clazz->constantpool[idx1].clazz
                                       : reinterpret_cast<ClassClass *>(ca->e.ext_attr);
            if (cb->attribute_flags & CCF_HAS_FINALIZER) ef_clear(ca); else ef_set(ca);
            AddClass(cb, FALSE, TRUE, 1, FALSE);
        } else {
            ef_clear(ca);
            m->method_attrib2 |= MATTR2_CLASS_INIT_CHECK;
        }
        break;
    case OPC_NEWARRAY:
        if (QUAD(ca).tag_opc2 & TAG_OPC2_PRECEDING_LENGTH) {
            CattrT prev = prev_cattr(w);
            assert(prev != nullptr && QUAD(prev).imm.imm32 <= 0xFFFF);
            // A length that is not a small constant stays the stack register it was pushed to.
            if (prev != nullptr && QUAD(prev).imm.imm32 <= 0xFFFF)
                op1(ca, T_A, out, T_ILIT, (int)QUAD(prev).imm.imm32);
            else
                op1(ca, T_A, out, T_I, in);
        } else {
            op1(ca, T_A, out, T_I, in);
        }
        ef_or(ca, 0x3000);
        break;
    case OPC_ANEWARRAY:
        op1(ca, T_A, out, T_I, in);
        if (resolved(ca)) ef_or(ca, 0x3000); else ef_clear(ca);
        break;
    case OPC_MULTIANEWARRAY: {
        unsigned dims = ca->u.h.idx2;
        if (dims == 0) {
            op0(ca, T_A, out);
        } else if (dims == 1) {
            op1(ca, T_A, out, T_I, in);
        } else if (dims == 2) {
            op2(ca, T_A, out, T_I, in - 1, T_I, in);
        } else {
            put(dest_cattr(ca), T_A, out);
            QUAD(ca).source.op_list = nullptr;
            for (int i = in - (int)dims + 1; i <= in; i++)
                if (!append(ca, m, T_I, i))
                    return RULE_FAILED;
            set_shape(ca, UD_MULTIPLEOPRND);
        }
        if (resolved(ca)) ef_or(ca, 0x3000); else ef_clear(ca);
        break;
    }
    case OPC_CHECKCAST:
        op1(ca, T_NONE, 0, T_A, in);
        ef_or(ca, 0x1000);
        if (ca->attr & CATTR_OBJECT_BASE_TESTED)
            ef_or(ca, 0x2000);
        ca->attr &= ~CATTR_CHECK_MARKS;
        break;
    case OPC_INSTANCEOF:
        op1(ca, T_I, out, T_A, in);
        ca->attr &= ~CATTR_CHECK_MARKS;
        if (resolved(ca)) ef_set(ca); else ef_clear(ca);
        fold_operation_after_load(w, ca, OPC_AMOVE);
        break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Returns, throws, monitors and control.
rule_result returns_throws_monitors(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_IRETURN:
    case OPC_ARETURN: {
        unsigned type = opc == OPC_IRETURN ? 0x10 : 0x20;
        put(dest_cattr(ca), type | MC_RETURN, 0);
        put_dedicated(src1_cattr(ca), type | MC_LOCAL, in, 1);
        set_shape(ca, UD_SINGLEOPRND);
        ef_set(ca);
        break;
    }
    case OPC_LRETURN: move1(ca, 0x30 | MC_RETURN, 0, T_L, in - 1); break;
    case OPC_FRETURN: move1(ca, 0x50 | MC_RETURN, 0, T_F, fin); break;
    case OPC_DRETURN: move1(ca, 0x40 | MC_RETURN, 0, T_D, fin); break;
    case OPC_ATHROW:
    case OPC_MONITOR:
        op1(ca, T_NONE, 0, T_A, in);
        ef_or(ca, 0x3000);
        break;
    case OPC_JSR: op0(ca, T_A, in + 1); ef_set(ca); break;
    case OPC_GOTO: {
        unsigned kind = (ca->attr >> 16) & 0xFu;
        bool moves = (kind == FRETURN_GOTO || kind == DRETURN_GOTO) ? fin != fout : in != out;
        switch (kind) {
        case 0:
        case RETURN_GOTO: op0(ca, T_NONE, 0); break;
        case IRETURN_GOTO:
        case ARETURN_GOTO:
        case LRETURN_GOTO:
        case FRETURN_GOTO:
        case DRETURN_GOTO:
            if (!moves) {
                op0(ca, T_NONE, 0);
            } else if (kind == IRETURN_GOTO) {
                set_opc(ca, OPC_IMOVE); op1(ca, T_I, out, T_I, in);
            } else if (kind == ARETURN_GOTO) {
                set_opc(ca, OPC_AMOVE); op1(ca, T_A, out, T_A, in);
            } else if (kind == LRETURN_GOTO) {
                set_opc(ca, OPC_LMOVE); op1(ca, T_L, out - 1, T_L, in - 1);
            } else if (kind == FRETURN_GOTO) {
                set_opc(ca, OPC_FMOVE); op1(ca, T_F, fout, T_F, fin);
            } else {
                set_opc(ca, OPC_DMOVE); op1(ca, T_D, fout, T_D, fin);
            }
            break;
        default: return rule_of(inconsistent());
        }
        ef_set(ca);
        break;
    }
    case OPC_OTHER:
        switch (Get_OTHERS_OP(ca)) {
        case OTHERS_OP_RET: op1(ca, T_NONE, 0, T_A, local_var(w, idx1)); ef_set(ca); break;
        case OTHERS_OP_NOP: op0(ca, T_NONE, 0); ef_set(ca); QUAD(ca).tag_opc |= TAG_OPC_REMOVED; break;
        case OTHERS_OP_RETURN:
        case OTHERS_OP_BREAKPOINT: op0(ca, T_NONE, 0); ef_set(ca); break;
        case 3: {
            auto *target = reinterpret_cast<MethodBlock *>(ca->u.index);
            set_opc(ca, OPC_CLSINIT);
            ca->attr &= ~0xF0000u;
            QUAD(ca).imm.ptr = target->member.clazz;
            op0(ca, T_NONE, 0);
            ef_clear(ca);
            m->method_attrib2 |= MATTR2_CLASS_INIT_CHECK;
            break;
        }
        default: return rule_of(inconsistent());
        }
        break;
    case OPC_POP:
    case OPC_POP2:
        remove_quadruple(ca);
        op0(ca, T_NONE, 0);
        ef_set(ca);
        break;
    case OPC_POPN:
        assert(w.int_stack_out < w.int_stack_in);
        if (ca->attr & CATTR_OBJECT_BASE_TESTED) {
            remove_quadruple(ca);
            op0(ca, T_NONE, 0);
            ef_set(ca);
        } else {
            set_opc(ca, OPC_NULLCHECK);
            op1(ca, T_NONE, 0, T_A, in);
            QUAD(ca).tag_opc2 |= TAG_OPC2_NULLCHECK;
            ef_or(ca, 0x1000);
        }
        break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Invocations.
rule_result invocations(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_IINVOKE: case OPC_LINVOKE: case OPC_FINVOKE: case OPC_DINVOKE: case OPC_AINVOKE: case OPC_VINVOKE:
        return rule_of(invocation(w, ca));
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Argument copies and receipts.
rule_result argument_copies(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_IARGCOPY: argument_copy(w, ca, 0x10, false); break;
    case OPC_AARGCOPY: argument_copy(w, ca, 0x20, false); break;
    case OPC_LARGCOPY: argument_copy(w, ca, 0x30, false); break;
    case OPC_FARGCOPY: argument_copy(w, ca, 0x50, true); break;
    case OPC_DARGCOPY: argument_copy(w, ca, 0x40, true); break;
    case OPC_IPARAM: argument_receipt(w, ca, T_I, 3); break;
    case OPC_APARAM: argument_receipt(w, ca, T_A, 3); break;
    case OPC_LPARAM: argument_receipt(w, ca, T_L, 2); break;
    case OPC_FPARAM: put(dest_cattr(ca), T_F, GET_DEST(ca)); set_shape(ca, UD_SINGLEOPRND); ef_set(ca); break;
    case OPC_DPARAM: put(dest_cattr(ca), T_D, GET_DEST(ca)); set_shape(ca, UD_SINGLEOPRND); ef_set(ca); break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Operations whose operands an earlier pass set (numbered from the first stack register).
rule_result preset_operations(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_IMOVE: move1(ca, T_I, rebase_int(w, dest_cattr(ca)), T_I, rebase_int(w, src1_cattr(ca))); break;
    case OPC_AMOVE: move1(ca, T_A, rebase_int(w, dest_cattr(ca)), T_A, rebase_int(w, src1_cattr(ca))); break;
    case OPC_LMOVE: move1(ca, T_L, rebase_int(w, dest_cattr(ca)), T_L, rebase_int(w, src1_cattr(ca))); break;
    case OPC_FMOVE: move1(ca, T_F, rebase_fp(w, dest_cattr(ca)), T_F, rebase_fp(w, src1_cattr(ca))); break;
    case OPC_DMOVE: move1(ca, T_D, rebase_fp(w, dest_cattr(ca)), T_D, rebase_fp(w, src1_cattr(ca))); break;
    case OPC_NULLCHECK:
        op1(ca, T_NONE, 0, T_A, rebase_int(w, src1_cattr(ca)));
        QUAD(ca).tag_opc2 |= TAG_OPC2_NULLCHECK;
        ef_or(ca, 0x1000);
        break;
    case OPC_SIZELOAD:
        set_opc(ca, OPC_ARRAYLENGTH);
        move1(ca, T_I, rebase_int(w, dest_cattr(ca)), T_A, rebase_int(w, src1_cattr(ca)));
        break;
    case OPC_SIZECHECK:
    case OPC_SIZECHECK_RANGE:
        op2(ca, 0x20, DU_DATA_NONE, T_I, rebase_int(w, src1_cattr(ca)), T_I, rebase_int(w, src2_cattr(ca)));
        ef_or(ca, 0x2000);
        break;
    case OPC_ELEMCLASSLOAD:
        op2(ca, T_S, rebase_int(w, dest_cattr(ca)), T_A, rebase_int(w, src1_cattr(ca)), T_I,
            rebase_int(w, src2_cattr(ca)));
        ef_set(ca);
        break;
    case OPC_OBJECTLINK: op0(ca, T_A, in); ef_clear(ca); break;
    case OPC_AASTORE_INSTANCEOF:
        op2(ca, T_NONE, 0, T_S, rebase_int(w, src1_cattr(ca)), T_A, rebase_int(w, src2_cattr(ca)));
        ef_or(ca, 0x3000);
        ca->attr &= ~CATTR_CHECK_MARKS;
        break;
    case OPC_EADDR_STRIDE:
        if (!preset)
            break;
        [[fallthrough]];
    case OPC_EADDR:
        op2(ca, T_E, rebase_int(w, dest_cattr(ca)), T_A, rebase_int(w, src1_cattr(ca)), T_ILIT, GET_SRC2(ca));
        ef_set(ca);
        break;
    case OPC_SADDR_OFFSET:
        if (!preset)
            break;
        [[fallthrough]];
    case OPC_LOAD_METHODBLOCK:
        op2(ca, T_S, rebase_int(w, dest_cattr(ca)), T_S, rebase_int(w, src1_cattr(ca)), T_SLIT, GET_SRC2(ca));
        ef_set(ca);
        break;
    case OPC_LOAD_METHODTABLE:
        move1(ca, T_S, rebase_int(w, dest_cattr(ca)), T_A, rebase_int(w, src1_cattr(ca)));
        break;
    case OPC_METHODBLOCKCHECK:
    case OPC_MTADDRESSCHECK:
        op1(ca, T_NONE, 0, T_S, rebase_int(w, src1_cattr(ca)));
        ef_set(ca);
        break;
    case OPC_JVMPI_HOOK:
    case OPC_LAST_INDEX: op0(ca, T_NONE, 0); ef_set(ca); break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Field access through an effective address (virtual-machine type code in idx1).
rule_result effective_address_fields(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_EGETFIELD: {
        unsigned type = idx1 & 0x1Fu;
        switch (type) {
        case T_CLASS: put(dest_cattr(ca), T_A, out); break;
        case T_INT: put(dest_cattr(ca), T_I, out); break;
        case T_LONG: put(dest_cattr(ca), T_L, out - 1); break;
        case T_FLOAT: put(dest_cattr(ca), T_F, fout); break;
        case T_DOUBLE: put(dest_cattr(ca), T_D, fout); break;
        default: break;
        }
        put(src1_cattr(ca), T_E, in + 1);
        put(src2_cattr(ca), T_A, in);
        set_shape(ca, UD_DOUBLEOPRND);
        break;
    }
    case OPC_EPUTFIELD: {
        unsigned type = idx1 & 0x1Fu;
        bool ok;
        if (preset) {
            int v = w.nlocals + GET_SRC1(ca);
            unsigned zero = zero_tag_of_vmtype(type);
            if (zero == T_NONE)
                return rule_of(inconsistent());
            QUAD(ca).source.op_list = nullptr;
            ok = append(ca, m, T_E, v) && append(ca, m, zero, 0) && append(ca, m, T_A, v - 1);
        } else {
            QUAD(ca).source.op_list = nullptr;
            ok = append(ca, m, T_E, in + 1);
            switch (type) {
            case T_CLASS: ok = ok && append(ca, m, T_A, in) && append(ca, m, T_A, in - 1); break;
            case T_INT: ok = ok && append(ca, m, T_I, in) && append(ca, m, T_A, in - 1); break;
            case T_LONG: ok = ok && append(ca, m, T_L, in - 1) && append(ca, m, T_A, in - 2); break;
            case T_FLOAT: ok = ok && append(ca, m, T_F, fin) && append(ca, m, T_A, in); break;
            case T_DOUBLE: ok = ok && append(ca, m, T_D, fin) && append(ca, m, T_A, in); break;
            default: return rule_of(inconsistent());
            }
        }
        if (!ok)
            return RULE_FAILED;
        put_none(dest_cattr(ca));
        set_shape(ca, UD_MULTIPLEOPRND);
        break;
    }
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Typed local operations (virtual-machine type code in attr bits 16-19).
rule_result typed_local_operations(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_XSTORE: {
        unsigned type = (ca->attr >> 16) & 0xFu;
        int v = local_var(w, idx1);
        if (ca->u.h.idx2 & 1u) {
            assert(type == T_CLASS && "Get_STLD_TYPE(cattr) == T_CLASS");
            set_opc(ca, OPC_CSTORE);
            op1(ca, T_A, v, T_A, in);
            break;
        }
        switch (type) {
        case T_BYTE: case T_CHAR: case T_SHORT: case T_INT:
            set_opc(ca, OPC_IMOVE); move1(ca, T_I, v, T_I, in); break;
        case T_CLASS: set_opc(ca, OPC_AMOVE); move1(ca, T_A, v, T_A, in); break;
        case T_LONG: set_opc(ca, OPC_LMOVE); move1(ca, T_L, v, T_L, in - 1); break;
        case T_FLOAT: set_opc(ca, OPC_FMOVE); move1(ca, T_F, idx1, T_F, fin); break;
        case T_DOUBLE: set_opc(ca, OPC_DMOVE); move1(ca, T_D, idx1, T_D, fin); break;
        default: return rule_of(inconsistent());
        }
        break;
    }
    case OPC_LDCTABLE: {
        unsigned type = (ca->attr >> 16) & 0xFu;
        switch (type) {
        case T_INT: op1(ca, T_I, out, T_I, in); break;
        case T_LONG: op1(ca, T_L, out - 1, T_I, in); break;
        case T_FLOAT: op1(ca, T_F, fout, T_I, in); break;
        case T_DOUBLE: op1(ca, T_D, fout, T_I, in); break;
        default: return rule_of(inconsistent());
        }
        ef_set(ca);
        break;
    }
    case OPC_SYNCLINK: {
        QUAD(ca).source.op_list = nullptr;
        if (!(append(ca, m, T_A, in - 2) && append(ca, m, T_I, in - 1) && append(ca, m, T_I, in)))
            return RULE_FAILED;
        put_none(dest_cattr(ca));
        set_shape(ca, UD_MULTIPLEOPRND);
        bool both = (ca->attr & 0x200000u) && (ca->attr & 0x400000u);
        if (ca->attr & 0x800000u)
            ef_or(ca, both ? 0xF000 : 0x2000);
        else if (both)
            ef_or(ca, 0x1000);
        break;
    }
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Inlined array copy: source array, source position, destination array, destination.
rule_result inlined_array_copy(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    // position, length
    case OPC_MEMCOPY: {
        QUAD(ca).source.op_list = nullptr;
        bool ok = append_colored(ca, m, T_A, in - 4, 1) && append_colored(ca, m, T_I, in - 3, 2) &&
                  append(ca, m, T_A, in - 2) && append(ca, m, T_I, in - 1) && append_colored(ca, m, T_I, in, 4);
        if (!ok)
            return RULE_FAILED;
        put_none(dest_cattr(ca));
        set_shape(ca, UD_MULTIPLEOPRND);
        ef_clear(ca);
        break;
    }
    case OPC_SYNCENTER:
    case OPC_SYNCEXIT: return rule_of(sync_operation(w, ca));
    case OPC_CHA_PATCH:
        put_none(dest_cattr(ca));
        put_none(src2_cattr(ca));
        switch ((idx1 >> 12) & 3u) {
        case 1: op1(ca, T_NONE, 0, T_A, local_var(w, (int)ca->e.ext_attr)); break;
        case 2: op1(ca, T_NONE, 0, T_A, out - (int)(ca->e.ext_attr & 0xFFFFu)); break;
        default: op0(ca, T_NONE, 0); break;
        }
        ef_set(ca);
        break;
    case OPC_CLSINIT: class_init_point(w, ca); break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// Conditional moves: the two compared values, then the two selected between.
rule_result conditional_moves(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_ICMOVE_I: case OPC_ACMOVE_I: case OPC_ICMOVE_A: case OPC_ACMOVE_A:
    case OPC_LCMOVE_I: case OPC_FCMOVE_I: case OPC_DCMOVE_I: {
        QUAD(ca).source.op_list = nullptr;
        bool ok;
        switch (opc) {
        case OPC_ICMOVE_I:
            put(dest_cattr(ca), T_I, out);
            ok = append(ca, m, T_I, in - 3) && append(ca, m, T_I, in - 2) && append(ca, m, T_I, in - 1) &&
                 append(ca, m, T_I, in);
            break;
        case OPC_ACMOVE_I:
            put(dest_cattr(ca), T_A, out);
            ok = append(ca, m, T_I, in - 3) && append(ca, m, T_I, in - 2) && append(ca, m, T_A, in - 1) &&
                 append(ca, m, T_A, in);
            break;
        case OPC_ICMOVE_A:
            put(dest_cattr(ca), T_I, out);
            ok = append(ca, m, T_A, in - 3) && append(ca, m, T_A, in - 2) && append(ca, m, T_I, in - 1) &&
                 append(ca, m, T_I, in);
            break;
        case OPC_ACMOVE_A:
            put(dest_cattr(ca), T_A, out);
            ok = append(ca, m, T_A, in - 3) && append(ca, m, T_A, in - 2) && append(ca, m, T_A, in - 1) &&
                 append(ca, m, T_A, in);
            break;
        case OPC_LCMOVE_I:
            put(dest_cattr(ca), T_L, out - 1);
            ok = append(ca, m, T_I, in - 5) && append(ca, m, T_I, in - 4) && append(ca, m, T_L, in - 3) &&
                 append(ca, m, T_L, in - 1);
            break;
        case OPC_FCMOVE_I:
            put(dest_cattr(ca), T_F, fout);
            ok = append(ca, m, T_I, in - 1) && append(ca, m, T_I, in) && append(ca, m, T_F, fin1) &&
                 append(ca, m, T_F, fin);
            break;
        default:
            put(dest_cattr(ca), T_D, fout);
            ok = append(ca, m, T_I, in - 1) && append(ca, m, T_I, in) && append(ca, m, T_D, fin1) &&
                 append(ca, m, T_D, fin);
            break;
        }
        if (!ok)
            return RULE_FAILED;
        set_shape(ca, UD_MULTIPLEOPRND);
        ef_set(ca);
        break;
    }
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// A long made from two ints, then its words taken singly.
rule_result divide_and_remainder(walk_state &w, CattrT ca)
{
    RULE_OPERANDS;
    switch (opc) {
    case OPC_IDIVREM: op2(ca, T_L, in + 1, T_I, in - 1, T_I, in); ef_or(ca, 0x3000); break;
    case OPC_IDIVREM_REMAINDER: set_opc(ca, OPC_IMOVE); move1(ca, T_I, out, T_I, in + 1); break;
    case OPC_IDIVREM_QUOTIENT: set_opc(ca, OPC_IMOVE); move1(ca, T_I, out, T_I, in + 2); break;
    default:
        return RULE_NOT_MINE;
    }
    return RULE_DONE;
}

// The rule of one attribute, found in its family; false when generation must fail.
bool generate_one(walk_state &w, CattrT ca)
{
    using family = rule_result (*)(walk_state &, CattrT);
    static const family families[] = {
        locals_and_moves, arithmetic, compares_and_branches, fields_and_statics,
        arrays, objects, returns_throws_monitors, invocations,
        argument_copies, preset_operations, effective_address_fields, typed_local_operations,
        inlined_array_copy, conditional_moves, divide_and_remainder,
    };
    for (family f : families) {
        rule_result r = f(w, ca);
        if (r != RULE_NOT_MINE)
            return r == RULE_DONE;
    }
    // OPC_ANYINVOKE and the opcodes without a rule never reach this pass.
    return inconsistent();
}

// The method-wide local table for the locals of the quadruple form: the operand-stack words
// became locals behind the method's own, and the emitters read and mark their entries. The
// tracing's table has room for the method's own locals only (twice over, the second half
// holding its access marks), so the table is made anew with an entry for every local.
bool widen_method_local_table(MinfoT *m, uint32_t old_n)
{
    localvarinfo *ot = m->bb_table[0]->BB_locals_tbl;
    uint32_t n = m->nlocals;
    if (ot == nullptr || n <= old_n)
        return true;
    auto *nt = static_cast<localvarinfo *>(jit_wmem_zalloc(m->wsid, sizeof(localvarinfo) * n));
    if (nt == nullptr)
        return false;
    std::memcpy(nt, ot, sizeof(localvarinfo) * old_n);
    for (uint32_t k = old_n; k < n; k++)
        nt[k].index = k;
    m->bb_table[0]->BB_locals_tbl = nt;
    return true;
}

} // namespace

JIT_Result_type generate_quadruple(MinfoT *minfo)
{
    assert(minfo->n_expand_locals_by_arg <= 4 && "minfo->n_expand_locals_by_arg <= N_PASSED_INT_REG+N_PASSED_FP_REG+1");
    walk_state w{};
    w.m = minfo;
    w.n_expand_by_arg = minfo->n_expand_locals_by_arg;
    w.double_vector = minfo->double_vector;
    if (minfo->double_vector != nullptr) {
        int have = 0, count = 0;
        for (int i = 0; i < minfo->double_vector_index; i++) {
            have |= minfo->double_vector[i];
            count += minfo->double_vector[i] != 0;
        }
        minfo->max_fp_stack_orig = minfo->max_fp_stack;
        w.have_double = have != 0;
        if (w.have_double)
            minfo->max_fp_stack = (uint16_t)(minfo->max_fp_stack + count);
    }
    int n_expand_locals = minfo->max_fp_stack + minfo->max_int_stack;
    w.nlocals = minfo->nlocals;
    w.max_int_stack = minfo->max_int_stack;
    w.new_nlocals = n_expand_locals + minfo->nlocals;
    minfo->n_triv_sync_locals = 0;
    minfo->n_triv_locals = 0;
    // (the argument words of an expanded call follow the stack words; a trivial body's monitor
    // locals follow them, checked where they are made)
    if (!jit_locals_fit(minfo, (uint32_t)w.new_nlocals + w.n_expand_by_arg, "the operand-stack words"))
        return JIT_FAIL_RETURN;

    for (int b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        if (w.have_double) {
            int old_max = bb->max_fp_stack_index;
            bb->max_fp_stack_index = (int16_t)double_index_BB(minfo, w.double_vector, old_max);
            if (minfo->maxstack < bb->max_fp_stack_index)
                minfo->maxstack = jit_stack_depth(minfo, (uint32_t)(minfo->maxstack + bb->max_fp_stack_index - old_max),
                                                  "the doubles' stack words");
            assert(minfo->maxstack >= bb->max_fp_stack_index && "maxstack_result(minfo) >= BB->max_fp_stack_index");
        }
        w.bb = bb;
        w.n_code = bb->n_code;
        for (w.codeidx = 0; w.codeidx < w.n_code; w.codeidx++) {
            CattrT ca = bb->ca_table[w.codeidx];
            const UraQuad &u = ca->q.uraquad;
            int int_in_reg = u.d6.d6s.int_in_reg, int_out_reg = u.d6.d6s.int_out_reg;
            int fp_in_reg = u.u1.s1.d13.d13s.fp_in_reg, fp_out_reg = u.u1.s1.d13.d13s.fp_out_reg;
            w.int_stack_in = w.nlocals + int_in_reg;
            w.int_stack_out = w.nlocals + int_out_reg;
            w.fp_stack_in = fp_var(w, fp_in_reg);
            w.fp_stack_in_1 = fp_var(w, fp_in_reg - 1);
            w.fp_stack_out = fp_var(w, fp_out_reg);
            QUAD(ca).mb = bb->mb;
            number_out_of_range = false;
            if (!generate_one(w, ca) || number_out_of_range)
                return JIT_FAIL_RETURN;
        }
    }

    n_expand_locals += minfo->n_expand_locals_by_arg;
    minfo->nlocals_orig = minfo->nlocals;
    minfo->nlocals = jit_local_count(minfo,
                                     (uint32_t)minfo->nlocals + minfo->n_triv_locals + minfo->n_triv_sync_locals +
                                         (uint32_t)n_expand_locals,
                                     "the quadruple form (operand-stack words, inlined trivial bodies)");
    if (!widen_method_local_table(minfo, minfo->nlocals_orig))
        return JIT_FAIL_RETURN;
    minfo->method_attrib |= MATTR_QUADRUPLE;
#if defined(VEXA_DEBUG)
    jit_verify_quadruple(minfo);
#endif
    return JIT_SUCCESS_RETURN;
}
