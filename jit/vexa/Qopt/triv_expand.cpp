// Expansion of calls of trivial methods during quadruple generation: a call whose callee only
// returns a constant or an argument, reads or writes a static or a field of its receiver, or
// does nothing, is replaced in place by that work, built in the call's slot and the free slots
// that the stack-shuffle lowering reserved after it; the argument copies before the call become
// no-operations. A synchronized callee gets the work between a monitor enter and exit.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_quad.h"

namespace {

constexpr unsigned CALL_STATIC = 1, CALL_STATIC_QUICK = 2;
constexpr unsigned LOCK_RECEIVER = 1, LOCK_CALLEE = 2;
constexpr unsigned TAG_OPC_EF = 0xF000;

enum : unsigned {
    KIND_NULL_METHOD = 1, KIND_RETURN2 = 2, KIND_RETURN3 = 3, KIND_GETXSTATIC = 4, KIND_PUTXSTATIC = 5,
    KIND_GETAFIELD = 6, KIND_PUTAFIELD = 7,
};

// Java opcodes the recognised shapes hold.
enum : unsigned char {
    J_ACONST_NULL = 0x01, J_ICONST_0 = 0x03, J_ICONST_1 = 0x04, J_ICONST_2 = 0x05,
    J_ILOAD_0 = 0x1A, J_LLOAD_0 = 0x1E, J_FLOAD_0 = 0x22, J_DLOAD_0 = 0x26, J_ALOAD_0 = 0x2A, J_ALOAD_1 = 0x2B,
    J_GETFIELD = 180, J_PUTFIELD = 181, J_GETFIELD_QUICK_W = 227, J_PUTFIELD_QUICK_W = 228,
};

struct call_site {
    MinfoT *m;
    BBattrT *bb;
    uint32_t at;              // the call's slot in its block
    CattrT call;
    MethodBlock *callee;
    unsigned nargs;           // argument copies before the call
    data_unit result;         // the stored destination of the call
    int new_nlocals;
    unsigned n_expand_by_arg;
};

CattrT slot(const call_site &c, int k) { return c.bb->ca_table[(int)c.at + k]; }

// The argument copy of the callee's local i stands i + 1 slots before the call; its source is
// the caller's value (without the copy's register constraint).
data_unit arg_source(const call_site &c, unsigned local)
{
    const data_unit *src = src1_cattr(slot(c, -1 - (int)local));
    data_unit du;
    memset(&du, 0, sizeof du);
    du.unit.tag = (uint16_t)(src->unit.tag & ~DU_TAG_DEDICATED);
    du.unit.d.data = src->unit.d.data;
    return du;
}

void set_none(data_unit *du)
{
    memset(du, 0, sizeof *du);
    du->unit.d.data = DU_DATA_NONE;
}

void set_operand(data_unit *du, unsigned tag, unsigned data)
{
    memset(du, 0, sizeof *du);
    du->unit.tag = (uint16_t)tag;
    du->unit.d.data = (uint16_t)data;
}

// A slot cleared for a new quadruple: its opcode, no operands, every exception-free bit; the
// shape follows from the operands the caller sets.
void fresh(CattrT ca, unsigned opc, MethodBlock *mb)
{
    ca->attr = opc;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    ca->info_offset = 0;
    Quadruple &q = QUAD(ca);
    memset(&q, 0, sizeof q);
    set_none(&q.destination);
    set_none(&q.source.s.first);
    set_none(&q.source.s.second);
    q.tag_opc = TAG_OPC_EF;
    q.mb = mb;
}

void shape(CattrT ca, unsigned s) { QUAD(ca).tag_opc = (uint16_t)((QUAD(ca).tag_opc & ~TAG_OPC_SHAPE) | s); }

// A no-operation slot, removed.
void make_nop(CattrT ca)
{
    fresh(ca, OPC_OTHER, nullptr);
    ca->attr = 0x00050000u;
    QUAD(ca).tag_opc |= TAG_OPC_REMOVED;
}

void replace_nop_with_argcopy(const call_site &c)
{
    for (unsigned i = 1; i <= c.nargs; i++)
        make_nop(slot(c, -(int)i));
}

// The int literal forms: positive, negative, or the value held in imm.
void int_literal(CattrT ca, data_unit *du, int32_t v)
{
    if (0 <= v && v <= 0xFFFF) {
        set_operand(du, 0x13, (unsigned)v);
    } else if (-0xFFFF <= v && v <= -1) {
        set_operand(du, 0x14, (unsigned)-v);
    } else {
        set_operand(du, 0x15, DU_DATA_NONE);
        QUAD(ca).imm.imm32 = (uint32_t)v;
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
}

unsigned type_letter_index(char sig)
{
    switch (sig) {
    case 'J': return 1;
    case 'F': return 2;
    case 'D': return 3;
    case 'L': case '[': return 4;
    default: return 0;
    }
}

// Local operand tag of a value of the field's type.
unsigned local_tag(unsigned index)
{
    static const unsigned tags[] = {0x11, 0x31, 0x51, 0x41, 0x21};
    return tags[index];
}

// The class-initialisation check of a field of another class than the callee's.
void class_init_check(CattrT ca, MethodBlock *callee, FieldBlock *fb)
{
    fresh(ca, OPC_CLSINIT, callee);
    ClassClass *k = fb->clazz;
    QUAD(ca).imm.ptr = k;
    ca->u2.fb = fb;
    if ((k->access & ACC_FINAL) && k->name != nullptr && strcmp(k->name, "java/lang/Integer") == 0)
        QUAD(ca).tag_opc2 |= TAG_OPC2_FINAL_INTEGER;
    shape(ca, UD_NOOPRND);
}

unsigned u16_at(const unsigned char *code, int i) { return ((unsigned)code[i] << 8) | code[i + 1]; }

// The index of a field instruction at byte `at`, read with its opcode in one 32-bit load: the
// machine may rewrite the instruction into a quick form meanwhile.
unsigned field_index(const unsigned char *code, int at, unsigned plain, unsigned quick_w)
{
    uint32_t word;
    memcpy(&word, code + at, sizeof word);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(&word);
    if (b[0] == plain || b[0] == quick_w)
        return ((unsigned)b[1] << 8) | b[2];
    return b[2];
}

// Static access (kinds 4 and 5) in s0 and the slot after it: the check first when the field's
// class is another, then the access; otherwise the access, then an empty slot.
void static_access(const call_site &c, int s0, bool store)
{
    MethodBlock *callee = c.callee;
    ClassClass *own = callee->member.clazz;
    const unsigned char *code = callee->code;
    unsigned index = store ? u16_at(code, 2) : u16_at(code, 1);
    FieldBlock *fb = own->constantpool[index].fb;
    int at = s0;
    if (fb->clazz != own) {
        class_init_check(slot(c, at), callee, fb);
        at++;
    } else {
        make_nop(slot(c, s0 + 1));   // the slot reserved for the check stays empty
    }
    CattrT ca = slot(c, at);
    unsigned ti = type_letter_index(get_field_signature_type(own, index, c.m, FALSE));
    if (!store) {
        fresh(ca, OPC_IGETSTATIC + ti, callee);
        ca->u2.fb = fb;
        QUAD(ca).destination = c.result;
        shape(ca, UD_NOOPRND);
        bool initialised = (fb->clazz->mirrored_data.mirrored_state & MIRRORED_INITIALIZED) != 0;
        if (ti == 0 && (fb->access & ACC_FINAL) && initialised && fb->shared_class_id == 0 &&
            fb->nonshared_static != nullptr) {
            // The value of a final int static of an initialised class is known.
            int32_t v;
            memcpy(&v, fb->nonshared_static, sizeof v);
            ca->attr = OPC_IMOVE;
            ca->u2.fb = nullptr;
            int_literal(ca, &QUAD(ca).source.s.first, v);
            shape(ca, UD_SINGLEOPRND);
        }
        return;
    }
    fresh(ca, OPC_IPUTSTATIC + ti, callee);
    ca->u2.fb = fb;
    data_unit *value = &QUAD(ca).source.s.first;
    switch (code[0]) {
    case J_ICONST_0: set_operand(value, 0x13, 0); break;
    case J_ICONST_1: set_operand(value, 0x13, 1); break;
    case J_ACONST_NULL: set_operand(value, 0x23, 0); break;
    default:
        *value = arg_source(c, 0);
        value->unit.tag = (uint16_t)((value->unit.tag & 0xFF00u) | local_tag(ti));
        break;
    }
    shape(ca, UD_SINGLEOPRND);
}

// The body of a kind in slot s0 (and the slot after it for the static kinds).
void body(const call_site &c, unsigned kind, int s0)
{
    MethodBlock *callee = c.callee;
    const unsigned char *code = callee->code;
    CattrT ca = slot(c, s0);
    switch (kind) {
    case KIND_NULL_METHOD:
        make_nop(ca);
        break;
    case KIND_RETURN2:
        switch (code[0]) {
        case J_ICONST_0: case J_ICONST_1: case J_ICONST_2: {
            unsigned v = code[0] - J_ICONST_0;
            fresh(ca, OPC_IMOVE, callee);
            set_operand(&QUAD(ca).source.s.first, 0x13, v);
            QUAD(ca).imm.imm32 = v;
            QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
            break;
        }
        case J_ACONST_NULL:
            fresh(ca, OPC_AMOVE, callee);
            set_operand(&QUAD(ca).source.s.first, 0x23, 0);
            break;
        default: {   // aload_0 or aload_1: the argument itself
            unsigned local = code[0] == J_ALOAD_1 ? 1 : 0;
            data_unit src = arg_source(c, local);
            fresh(ca, OPC_AMOVE, callee);
            ca->u.h.idx1 = (uint16_t)local;
            QUAD(ca).source.s.first = src;
            break;
        }
        }
        QUAD(ca).destination = c.result;
        shape(ca, UD_SINGLEOPRND);
        break;
    case KIND_RETURN3: {
        unsigned index = code[1];
        cp_item_type *cp = callee->member.clazz->constantpool;
        switch (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, index)) {
        case CONSTANT_Integer:
            fresh(ca, OPC_IMOVE, callee);
            int_literal(ca, &QUAD(ca).source.s.first, (int32_t)cp[index].u);
            break;
        case CONSTANT_Float:
            fresh(ca, OPC_FMOVE, callee);
            set_operand(&QUAD(ca).source.s.first, 0x55, DU_DATA_NONE);
            QUAD(ca).imm.ptr = &cp[index];
            QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
            break;
        default: {   // a resolved String
            bool resolved = !Is_UnResolve(c.call);
            fresh(ca, OPC_SCONST, callee);
            set_operand(&QUAD(ca).source.s.first, 0x25, DU_DATA_NONE);
            QUAD(ca).imm.ptr = &cp[index];
            QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
            ca->e.ext_attr = index;
            if (resolved)
                ca->u2.cb = reinterpret_cast<ClassClass *>(cp[index].p);
            break;
        }
        }
        QUAD(ca).destination = c.result;
        shape(ca, UD_SINGLEOPRND);
        break;
    }
    case KIND_GETXSTATIC:
        static_access(c, s0, false);
        break;
    case KIND_PUTXSTATIC:
        static_access(c, s0, true);
        break;
    case KIND_GETAFIELD: {
        ClassClass *own = callee->member.clazz;
        unsigned index = field_index(code, 1, J_GETFIELD, J_GETFIELD_QUICK_W);
        unsigned ti = type_letter_index(get_field_signature_type(own, index, c.m, FALSE));
        data_unit receiver = arg_source(c, 0);
        fresh(ca, OPC_IGETFIELD + ti, callee);
        ca->u2.fb = own->constantpool[index].fb;   // a resolved access: its field block, index 0
        QUAD(ca).destination = c.result;
        QUAD(ca).source.s.first = receiver;
        shape(ca, UD_SINGLEOPRND);
        break;
    }
    case KIND_PUTAFIELD: {
        ClassClass *own = callee->member.clazz;
        unsigned index = field_index(code, 2, J_PUTFIELD, J_PUTFIELD_QUICK_W);
        unsigned ti = type_letter_index(get_field_signature_type(own, index, c.m, FALSE));
        data_unit receiver = arg_source(c, 0);
        data_unit value;
        switch (code[1]) {
        case J_ICONST_0: set_operand(&value, 0x13, 0); break;
        case J_ICONST_1: set_operand(&value, 0x13, 1); break;
        case J_ACONST_NULL: set_operand(&value, 0x23, 0); break;
        default:
            value = arg_source(c, 1);
            value.unit.tag = (uint16_t)((value.unit.tag & 0xFF00u) | local_tag(ti));
            break;
        }
        fresh(ca, OPC_IPUTFIELD + ti, callee);
        ca->u2.fb = own->constantpool[index].fb;
        QUAD(ca).source.s.first = receiver;
        QUAD(ca).source.s.second = value;
        shape(ca, UD_DOUBLEOPRND);
        break;
    }
    default:
        assert(!"0");
        break;
    }
}

// Slots after the call that a kind uses (the lowering reserved exactly these).
int margin(unsigned kind, bool sync)
{
    switch (kind) {
    case KIND_NULL_METHOD: return sync ? 1 : 0;
    case KIND_RETURN2: case KIND_RETURN3: case KIND_GETAFIELD: case KIND_PUTAFIELD: return sync ? 2 : 0;
    case KIND_GETXSTATIC: case KIND_PUTXSTATIC: return sync ? 3 : 1;
    default: return 0;
    }
}

int expand(const call_site &c, unsigned kind)
{
    body(c, kind, 0);
    replace_nop_with_argcopy(c);
    return margin(kind, false);
}

// The monitor operand of a synchronized callee: the receiver, or the callee's method block.
void lock_operand(const call_site &c, CattrT ca, data_unit *du, unsigned lock)
{
    if (lock == LOCK_RECEIVER) {
        *du = arg_source(c, 0);
        int v = du->unit.d.data;
        if (c.n_expand_by_arg != 0 && v < (int)c.n_expand_by_arg - 1)
            du->unit.d.data = (uint16_t)(v + c.new_nlocals);
        du->unit.tag = (uint16_t)((du->unit.tag & 0xFF00u) | 0x21);
    } else {
        set_operand(du, 0x75, DU_DATA_NONE);
        QUAD(ca).imm.ptr = c.callee;
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
}

int expand_synchronized(const call_site &c, unsigned kind, unsigned lock)
{
    MinfoT *m = c.m;
    int pair = m->n_syncpairs != 0 ? m->n_syncpairs : 1;
    m->n_syncpairs_exact++;
    m->n_syncpairs = m->n_syncpairs != 0 ? m->n_syncpairs + 1 : 2;
    if (m->n_triv_sync_locals < 2)
        m->n_triv_sync_locals = 2;
    unsigned monitor = (unsigned)(c.new_nlocals + (int)c.n_expand_by_arg);
    jit_local_count(m, monitor + 2, "the monitor of a trivial callee's body");
    int used = margin(kind, true);

    // The operands the body and the monitors read come from the argument copies and the call:
    // take them before the slots are rewritten.
    data_unit lock_du;
    CattrT enter = slot(c, 0);
    lock_operand(c, enter, &lock_du, lock);
    void *callee_imm = c.callee;

    body(c, kind, 1);
    fresh(enter, OPC_SYNCENTER, c.callee);
    enter->attr |= lock << 16;
    enter->u.h.idx1 = (uint16_t)pair;
    set_operand(&QUAD(enter).destination, 0x31, monitor);
    QUAD(enter).source.s.first = lock_du;
    if (lock == LOCK_CALLEE) {
        QUAD(enter).imm.ptr = callee_imm;
        QUAD(enter).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
    shape(enter, UD_SINGLEOPRND);

    CattrT exit = slot(c, used);
    fresh(exit, OPC_SYNCEXIT, c.callee);
    exit->attr |= lock << 16;
    exit->u.h.idx1 = (uint16_t)pair;
    set_operand(&QUAD(exit).source.s.first, 0x31, monitor);
    if (lock == LOCK_CALLEE) {
        set_operand(&QUAD(exit).source.s.second, 0x75, DU_DATA_NONE);
        QUAD(exit).imm.ptr = callee_imm;
        QUAD(exit).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
        shape(exit, UD_DOUBLEOPRND);
    } else {
        shape(exit, UD_SINGLEOPRND);
    }
    replace_nop_with_argcopy(c);
    return used;
}

// Whether a put of kind 5 or 7 stores into a boolean, byte, char or short field: the value is
// stored as the field's type has it, a narrowing the expansion leaves out, so the call stays.
bool narrowing_put(const call_site &c, unsigned kind)
{
    if (kind != KIND_PUTXSTATIC && kind != KIND_PUTAFIELD)
        return false;
    ClassClass *own = c.callee->member.clazz;
    const unsigned char *code = c.callee->code;
    unsigned index = kind == KIND_PUTXSTATIC ? u16_at(code, 2) : field_index(code, 2, J_PUTFIELD, J_PUTFIELD_QUICK_W);
    return is_narrow_int_type(get_field_signature_type(own, index, c.m, FALSE));
}

} // namespace

int trivGenerateQuadruple(MinfoT *minfo, CattrT cattr, struct bbattribute *BB, int new_nlocals,
                          unsigned short n_expand_locals_by_arg)
{
    unsigned call_kind = Get_INVOKE_OP(cattr);
    unsigned lock;
    if (call_kind == CALL_STATIC || call_kind == CALL_STATIC_QUICK)
        lock = LOCK_CALLEE;
    else if (call_kind == INVOKE_OP_NONVIRTUAL_QUICK || call_kind == INVOKE_OP_SUPER_QUICK)
        lock = LOCK_RECEIVER;
    else
        return 0;
    MethodBlock *callee = invoked_method(minfo, BB, cattr);
    if (callee == nullptr)
        return 0;
    unsigned kind = (callee->xe.jit_data.CompiledCodeFlags & CCF_TRIVIAL_KIND_MASK) >> 4;
    if (kind < KIND_NULL_METHOD || kind > KIND_PUTAFIELD)
        return 0;
    call_site c{};
    c.m = minfo;
    c.bb = BB;
    c.call = cattr;
    c.callee = callee;
    c.nargs = cattr->u.h.idx2 & 0xFFu;
    c.result = QUAD(cattr).destination;
    c.new_nlocals = new_nlocals;
    c.n_expand_by_arg = n_expand_locals_by_arg;
    if (narrowing_put(c, kind))
        return 0;
    while (c.at < BB->n_code && BB->ca_table[c.at] != cattr)
        c.at++;
    bool sync = (callee->member.access & ACC_SYNCHRONIZED) != 0;
    // The copies before the call and the reserved slots after it must all be in the block.
    if (c.at >= BB->n_code || c.nargs > c.at || c.at + (uint32_t)margin(kind, sync) >= BB->n_code)
        return 0;
    return sync ? expand_synchronized(c, kind, lock) : expand(c, kind);
}
