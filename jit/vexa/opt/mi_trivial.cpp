// Expansion of calls of trivial callees in the caller's IR: the call's slot and the slots reserved
// after it receive the few instructions that do the callee's work (its arguments dropped, the
// receiver checked for null, the callee's class initialised when it may not be, the monitor of a
// synchronized callee entered and left, the result left on the stack). No block is made and no
// callee bytecode copied; the constant-pool and field references of the callee travel as the
// resolved entries themselves, since its indexes mean nothing in the caller's pool.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cattr_gen.h"
#include "jit_compile.h"
#include "jit_frontend.h"

namespace {

enum : uint32_t {
    KIND_EMPTY = 1, KIND_RETURN2 = 2, KIND_RETURN3 = 3, KIND_GETXSTATIC = 4, KIND_PUTXSTATIC = 5,
    KIND_GETAFIELD = 6, KIND_PUTAFIELD = 7,
};

constexpr uint32_t SUB_CLASS_INIT = 3;
constexpr uint32_t SYNC_OBJECT = 1, SYNC_CLASS = 2;
constexpr uint16_t TAG2_CONST = 0x0008;
constexpr uint32_t MATTR_NESTED_SYNC_PASSED = 0x20000000u;
constexpr uint16_t PARAM_LOADED_BY_CONST = 0x1000;

// Java opcodes of the trivial shapes.
enum : unsigned char {
    J_ACONST_NULL = 0x01, J_ICONST_0 = 0x03, J_ICONST_1 = 0x04, J_ICONST_2 = 0x05, J_LDC = 0x12,
    J_ILOAD_0 = 0x1A, J_ILOAD_1 = 0x1B, J_LLOAD_0 = 0x1E, J_LLOAD_1 = 0x1F, J_FLOAD_0 = 0x22, J_FLOAD_1 = 0x23,
    J_DLOAD_0 = 0x26, J_DLOAD_1 = 0x27, J_ALOAD_0 = 0x2A, J_ALOAD_1 = 0x2B,
    J_GETSTATIC = 178, J_PUTSTATIC = 179, J_GETFIELD = 180, J_PUTFIELD = 181,
};

uint32_t trivial_kind_of(MethodBlock *mb)
{
    return (mb->xe.jit_data.CompiledCodeFlags & CCF_TRIVIAL_KIND_MASK) >> 4;
}

bool has_receiver(MIilistT *mp)
{
    return (mp->_attr & MIIATTR_CALL_KIND_MASK) != 0;
}

// The class's initialised state as the compiling thread sees it.
bool class_initialised(ClassClass *cb)
{
    if (cb->shared_class_id != 0)
        return (lumora_EE()->cl_thread_local.class_mirrors[cb->shared_class_id]->mirrored_data.mirrored_state &
                MIRRORED_INITIALIZED) != 0;
    return (cb->mirrored_data.mirrored_state & MIRRORED_INITIALIZED) != 0;
}

bool needs_class_init(MethodBlock *target, MinfoT *minfo)
{
    return (target->member.access & ACC_STATIC) && target->member.clazz != minfo->mb->member.clazz &&
           !class_initialised(target->member.clazz);
}

// The IR type family of a field signature: 0 int, 1 long, 2 float, 3 double, 4 reference.
int field_family(const FieldBlock *fb)
{
    switch (fb->signature[0]) {
    case 'L': case '[': return 4;
    case 'J': return 1;
    case 'F': return 2;
    case 'D': return 3;
    default: return 0;
    }
}

constexpr uint32_t get_field_opc[5] = {OPC_IGETFIELD, OPC_LGETFIELD, OPC_FGETFIELD, OPC_DGETFIELD, OPC_AGETFIELD};
constexpr uint32_t put_field_opc[5] = {OPC_IPUTFIELD, OPC_LPUTFIELD, OPC_FPUTFIELD, OPC_DPUTFIELD, OPC_APUTFIELD};
constexpr uint32_t get_static_opc[5] = {OPC_IGETSTATIC, OPC_LGETSTATIC, OPC_FGETSTATIC, OPC_DGETSTATIC,
                                        OPC_AGETSTATIC};
constexpr uint32_t put_static_opc[5] = {OPC_IPUTSTATIC, OPC_LPUTSTATIC, OPC_FPUTSTATIC, OPC_DPUTSTATIC,
                                        OPC_APUTSTATIC};

// The field of the getfield or putfield at byte `at` of the callee, read as the virtual machine
// may be rewriting it into a quick form at this moment.
FieldBlock *field_of_instruction(MethodBlock *target, uint32_t at, bool put, MIainfoT *miainfo)
{
    const unsigned char *code = target->code;
    unsigned char plain = put ? J_PUTFIELD : J_GETFIELD;
    unsigned char wide = put ? opc_putfield_quick_w : opc_getfield_quick_w;
    if (code[at] == plain || code[at] == wide)
        return resolved_field_of(target, ((uint32_t)code[at + 1] << 8) | code[at + 2]);
    ExecEnv *ee = miainfo != nullptr && miainfo->_ee != nullptr ? miainfo->_ee : lumora_EE();
    uint32_t w = fetch_bytecode_word(ee, code, target->code_length, at);
    uint32_t op = w >> 24;
    if (op == plain || op == wide)
        return resolved_field_of(target, (w >> 8) & 0xFFFFu);
    bool quick = put ? (op == opc_putfield_quick || op == opc_putfield2_quick)
                     : (op == opc_getfield_quick || op == opc_getfield2_quick);
    return quick ? resolved_field_of(target, (w >> 8) & 0xFFu) : nullptr;
}

// The monitor of an inlined synchronized callee.
struct monitor_pair {
    uint16_t id;
    uint32_t op;
    uintptr_t value;   // the caller local holding the object, or the callee's method block
    uint16_t work;     // the first of the two monitor work locals
    uint16_t suppl;    // frame supplement of the inlined frame, 0 for none
};

// Writes the instructions of one trivial body into the call's slot and those after it.
struct triv_writer {
    MIilistT *mp;
    MinfoT *minfo;
    CattrT *slots;
    MethodBlock *target;
    BBattrT *bb;
    int32_t pc;
    int32_t count = 0;
    int32_t n_args;
    bool sync;
    bool receiver;
    monitor_pair mon{};

    CattrT next(uint32_t opc, uint32_t sub = 0)
    {
        CattrT ca = slots[count++];
        clear_cattr(ca, pc);
        ca->q.uraquad.u1.s1.data19.pc = -1;
        ca->attr = opc | ((sub & 0xFu) << 16);
        return ca;
    }

    void pop(int32_t words, bool null_check)
    {
        CattrT ca = next(OPC_POPN, null_check ? 1 : 0);
        ca->u.h.idx1 = (uint16_t)words;
    }

    void store_and_keep(uintptr_t local)
    {
        CattrT ca = next(OPC_XSTORE, T_CLASS);
        ca->u.h.idx1 = (uint16_t)local;
        ca->u.h.idx2 &= ~1u;
    }

    void constant(uint32_t opc, uint32_t value)
    {
        CattrT ca = next(opc);
        ca->q.uraquad.reserved3.imm32 = value;
        ca->q.uraquad.reserved2 |= TAG2_CONST;
        ca->u.h.idx1 = 0;
    }

    void pool_constant(uint32_t opc, cp_item_type *entry)
    {
        CattrT ca = next(opc);
        ca->q.uraquad.reserved3.ptr = entry;
        ca->q.uraquad.reserved2 |= TAG2_CONST;
        ca->u.h.idx1 = 0;
    }

    void local(uint32_t opc, uint32_t index)
    {
        CattrT ca = next(opc);
        ca->u.h.idx1 = (uint16_t)index;
    }

    void class_init()
    {
        if (needs_class_init(target, minfo)) {
            CattrT ca = next(OPC_OTHER, SUB_CLASS_INIT);
            ca->u.index = (uintptr_t)target;
        }
    }

    void monitor(uint32_t opc)
    {
        CattrT ca = next(opc, mon.op);
        ca->u.h.idx1 = mon.id;
        ca->u.h.idx2 = mon.work;
        ca->e.ext_attr = mon.value;
        if (opc == OPC_SYNCENTER || mon.suppl != 0)
            ca->info_offset = mon.suppl;
    }

    void enter()
    {
        if (!sync)
            return;
        monitor(OPC_SYNCENTER);
        MCTnodeT *node = mp->_caller_mct_node;
        if (node != nullptr && (node->_attr & MCTATTR_SYNC))
            minfo->method_attrib &= ~MATTR_NESTED_SYNC_PASSED;
    }

    void leave()
    {
        if (sync)
            monitor(OPC_SYNCEXIT);
    }

    // The receiver, the deepest argument word, checked for null and dropped; a synchronized
    // callee keeps it in the monitor local first.
    void drop_receiver()
    {
        if (sync)
            store_and_keep(mon.value);
        pop(1, true);
    }

    // The receiver checked for null and left on the stack (it is the callee's result or object).
    void keep_receiver(int32_t *n_inc_maxstack)
    {
        if (sync)
            store_and_keep(mon.value);
        next(OPC_DUP);
        pop(1, true);
        if (n_inc_maxstack != nullptr)
            *n_inc_maxstack += 1;
    }

    void standard_disposal()
    {
        if (!sync || !receiver) {
            if (n_args > 0)
                pop(n_args, receiver);
            return;
        }
        if (n_args - 1 > 0)
            pop(n_args - 1, false);
        drop_receiver();
    }
};

// Monitor number, object and work locals of the synchronized callee at the site.
monitor_pair prepare_synchronized_trivial_method_inlining(MIilistT *mp, MinfoT *minfo, MethodBlock *target,
                                                          BBattrT *bb)
{
    monitor_pair m{};
    int32_t base = bb->entry_fp_stack_index, inc = 0;
    m.id = (uint16_t)(minfo->n_syncpairs != 0 ? minfo->n_syncpairs : 1);
    minfo->n_syncpairs_exact += 1;
    minfo->n_syncpairs = minfo->n_syncpairs == 0 ? 2 : minfo->n_syncpairs + 1;
    m.op = has_receiver(mp) ? SYNC_OBJECT : SYNC_CLASS;
    assert(m.op <= 0xF);
    MIpinfoT *pi = mp->_param_info;
    if (!has_receiver(mp)) {
        m.value = (uintptr_t)target;
    } else {
        int32_t v = -1;
        if (pi != nullptr && pi->_lvar_conv_table != nullptr) {
            assert(Is_const_param0_milist(mp) || pi->_parameter_attr == nullptr ||
                   !(pi->_parameter_attr[0] & PARAM_LOADED_BY_CONST));
            v = Is_const_param0_milist(mp) ? -1 : pi->_param0_info._lvidx;
        }
        if (v == -1)
            v = base + inc++;
        m.value = (uintptr_t)v;
    }
    m.work = (uint16_t)(base + inc);
    inc += 2;
    if (pi != nullptr) {
        if (pi->_sf_suppl_index <= 0)
            set_suppl_index_to_mp(mp, mi_ainfo(minfo));
        m.suppl = (uint16_t)(pi->_sf_suppl_index > 0 ? pi->_sf_suppl_index : 0);
    }
    if (bb->entry_int_stack_index < inc)
        bb->entry_int_stack_index = (int16_t)inc;
    return m;
}

// ---------------------------------------------------------------------------------------
// Bodies by kind

JIT_Result_type body_return2(triv_writer &w, int32_t *n_inc_maxstack)
{
    switch (w.target->code[0]) {
    case J_ICONST_0: case J_ICONST_1: case J_ICONST_2:
        w.standard_disposal();
        w.class_init();
        w.enter();
        w.constant(OPC_ICONST, (uint32_t)(w.target->code[0] - J_ICONST_0));
        break;
    case J_ACONST_NULL:
        w.standard_disposal();
        w.class_init();
        w.enter();
        w.constant(OPC_ACONST, 0);
        break;
    case J_ALOAD_0:
        assert(w.n_args - 1 >= 0);
        if (w.n_args - 1 > 0)
            w.pop(w.n_args - 1, false);
        if (w.receiver)
            w.keep_receiver(n_inc_maxstack);
        w.class_init();
        w.enter();
        break;
    case J_ALOAD_1:
        assert(w.n_args - 2 >= 0);
        if (w.n_args - 2 > 0)
            w.pop(w.n_args - 2, false);
        w.next(OPC_SWAP);
        if (w.receiver)
            w.drop_receiver();
        else
            w.pop(1, false);
        w.class_init();
        w.enter();
        break;
    default:
        return JIT_FAIL_RETURN;
    }
    w.leave();
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type body_return3(triv_writer &w)
{
    ClassClass *cb = w.target->member.clazz;
    cp_item_type *cp = cb->constantpool;
    uint32_t index = w.target->code[1];
    if (cp == nullptr || index == 0 || index >= cb->constantpool_count)
        return JIT_FAIL_RETURN;
    unsigned char type = CONSTANT_POOL_TYPE_TABLE(cp)[index];
    uint32_t tag = type & CONSTANT_POOL_ENTRY_TYPEMASK;
    if (tag != CONSTANT_Integer && tag != CONSTANT_Float &&
        !(tag == CONSTANT_String && (type & CONSTANT_POOL_ENTRY_RESOLVED)))
        return JIT_FAIL_RETURN;
    w.standard_disposal();
    w.class_init();
    w.enter();
    if (tag == CONSTANT_Integer) {
        w.constant(OPC_ICONST, cp[index].u);
    } else if (tag == CONSTANT_Float) {
        w.pool_constant(OPC_FCONST, &cp[index]);
    } else {
        w.pool_constant(OPC_SCONST, &cp[index]);
        CattrT ca = w.slots[w.count - 1];
        ca->e.ext_attr = index;
        ca->u2.fb = cp[index].fb;   // the resolved string
    }
    w.leave();
    return JIT_SUCCESS_RETURN;
}

// The current value of a final static int of an initialised class, read from its storage.
bool final_static_int(FieldBlock *fb, int32_t *value)
{
    if (field_family(fb) != 0 || !(fb->access & ACC_FINAL) || !class_initialised(fb->clazz))
        return false;
    const char *storage;
    if (fb->clazz->shared_class_id != 0)
        storage = static_cast<const char *>(lumora_EE()->cl_thread_local.static_variable_mirrors[fb->shared_class_id]) +
                  fb->shared_static_offset;
    else
        storage = static_cast<const char *>(fb->nonshared_static);
    std::memcpy(value, storage, sizeof *value);
    return true;
}

JIT_Result_type body_getXstatic(triv_writer &w)
{
    FieldBlock *fb = resolved_field_of(w.target, ((uint32_t)w.target->code[1] << 8) | w.target->code[2]);
    if (fb == nullptr)
        return JIT_FAIL_RETURN;
    w.standard_disposal();
    w.class_init();
    w.enter();
    int32_t value;
    if (final_static_int(fb, &value)) {
        w.constant(OPC_ICONST, (uint32_t)value);
    } else {
        CattrT ca = w.next(get_static_opc[field_family(fb)]);
        ca->u2.fb = fb;
    }
    w.leave();
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type body_putXstatic(triv_writer &w, int32_t *n_inc_maxstack)
{
    const unsigned char *code = w.target->code;
    int32_t drop;
    bool value_is_receiver = false;
    uint32_t generated = 0;   // the opcode of a generated value, 0 for an argument
    uint32_t generated_value = 0;
    switch (code[0]) {
    case J_ALOAD_0: case J_ILOAD_0: case J_FLOAD_0:
        drop = w.n_args - 1;
        value_is_receiver = w.receiver;
        break;
    case J_LLOAD_0: case J_DLOAD_0:
        if (w.receiver)
            return JIT_FAIL_RETURN;
        drop = w.n_args - 2;
        break;
    case J_ACONST_NULL: generated = OPC_ACONST; drop = w.receiver ? w.n_args - 1 : w.n_args; break;
    case J_ICONST_0: generated = OPC_ICONST; drop = w.receiver ? w.n_args - 1 : w.n_args; break;
    case J_ICONST_1:
        generated = OPC_ICONST;
        generated_value = 1;
        drop = w.receiver ? w.n_args - 1 : w.n_args;
        break;
    default:
        return JIT_FAIL_RETURN;
    }
    unsigned char op = code[1];
    if (op != J_PUTSTATIC && op != opc_putstatic_quick && op != opc_putstatic2_quick)
        return JIT_FAIL_RETURN;
    FieldBlock *fb = resolved_field_of(w.target, ((uint32_t)code[2] << 8) | code[3]);
    if (fb == nullptr || drop < 0)
        return JIT_FAIL_RETURN;
    if (drop > 0)
        w.pop(drop, false);
    if (w.receiver) {
        if (w.sync)
            w.store_and_keep(w.mon.value);
        if (value_is_receiver) {
            w.next(OPC_DUP);
            *n_inc_maxstack += 1;
        }
        w.pop(1, true);
    }
    w.class_init();
    w.enter();
    if (generated != 0)
        w.constant(generated, generated_value);
    CattrT ca = w.next(put_static_opc[field_family(fb)]);
    ca->u2.fb = fb;
    ca->u.h.idx1 = 0;
    w.leave();
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type body_getAfield(triv_writer &w, int32_t *n_inc_maxstack, MIainfoT *miainfo)
{
    if (w.target->code_length != 5)
        return JIT_FAIL_RETURN;
    FieldBlock *fb = field_of_instruction(w.target, 1, false, miainfo);
    if (fb == nullptr)
        return JIT_FAIL_RETURN;
    if (w.n_args - 1 > 0)
        w.pop(w.n_args - 1, false);
    if (w.receiver)
        w.keep_receiver(n_inc_maxstack);
    w.class_init();
    w.enter();
    CattrT ca = w.next(get_field_opc[field_family(fb)]);
    ca->u2.fb = fb;
    w.leave();
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type body_putAfield(triv_writer &w, int32_t *n_inc_maxstack, MIainfoT *miainfo)
{
    const unsigned char *code = w.target->code;
    if (code[0] != J_ALOAD_0 || w.target->code_length != 6)
        return JIT_FAIL_RETURN;
    uint32_t store = 0, load = 0, generated = 0, generated_value = 0;
    int32_t words = 1;
    switch (code[1]) {
    case J_ALOAD_1: store = OPC_ASTORE; load = OPC_ALOAD; break;
    case J_ILOAD_1: store = OPC_ISTORE; load = OPC_ILOAD; break;
    case J_FLOAD_1: store = OPC_FSTORE; load = OPC_FLOAD; break;
    case J_LLOAD_1: store = OPC_LSTORE; load = OPC_LLOAD; words = 2; break;
    case J_DLOAD_1: store = OPC_DSTORE; load = OPC_DLOAD; words = 2; break;
    case J_ACONST_NULL: generated = OPC_ACONST; words = 0; break;
    case J_ICONST_0: generated = OPC_ICONST; words = 0; break;
    case J_ICONST_1: generated = OPC_ICONST; generated_value = 1; words = 0; break;
    default: return JIT_FAIL_RETURN;
    }
    FieldBlock *fb = field_of_instruction(w.target, 2, true, miainfo);
    if (fb == nullptr)
        return JIT_FAIL_RETURN;
    int32_t drop = w.n_args - 1 - words;
    if (drop < 0)
        return JIT_FAIL_RETURN;
    if (drop > 0)
        w.pop(drop, false);
    if (w.receiver) {
        uint32_t work = 0;
        if (words > 0) {
            work = w.sync ? (uint32_t)w.mon.work + 2 : (uint32_t)w.bb->entry_fp_stack_index;
            w.local(store, work);
            w.bb->entry_int_stack_index = (int16_t)(w.bb->entry_int_stack_index + words);
        }
        w.keep_receiver(n_inc_maxstack);
        if (words > 0)
            w.local(load, work);
    }
    w.class_init();
    w.enter();
    if (generated != 0) {
        w.constant(generated, generated_value);
        *n_inc_maxstack += 1;
    }
    CattrT ca = w.next(put_field_opc[field_family(fb)]);
    ca->u2.fb = fb;
    w.leave();
    return JIT_SUCCESS_RETURN;
}

// Steps the caller's cursor to the last slot written.
JIT_Result_type finish(triv_writer &w, CattrT *cattr, uint32_t *code_index, JIT_Result_type r)
{
    if (r != JIT_SUCCESS_RETURN)
        return r;
    if (w.count == 0)
        w.next(OPC_OTHER, OTHERS_OP_NOP);
    assert(w.count <= ncode_for_triv_method(w.target, w.minfo));
    (void)cattr;
    *code_index += (uint32_t)(w.count - 1);
    return JIT_SUCCESS_RETURN;
}

triv_writer writer_for(MIilistT *mp, CattrT *cattr, MinfoT *minfo)
{
    MethodBlock *target = Get_target_mb_milist(mp);
    if (target == nullptr && Is_misinfo_milist(mp) && mp->_m[0]._misinfo != nullptr)
        target = mp->_m[0]._misinfo->_mb;
    assert(target != nullptr);
    triv_writer w{};
    w.mp = mp;
    w.minfo = minfo;
    w.slots = cattr;
    w.target = target;
    w.bb = minfo->bb_table[mp->_pos._cfg._bb_idx];
    w.pc = mp->_pos._pc;
    w.n_args = target->args_size;
    w.sync = Is_sync_milist(mp);
    w.receiver = has_receiver(mp);
    if (w.sync)
        w.mon = prepare_synchronized_trivial_method_inlining(mp, minfo, target, w.bb);
    return w;
}

} // namespace

int32_t ncode_for_triv_method(MethodBlock *mb, MinfoT *minfo)
{
    bool sync = (mb->member.access & ACC_SYNCHRONIZED) != 0;
    bool is_static = (mb->member.access & ACC_STATIC) != 0;
    int32_t n;
    switch (trivial_kind_of(mb)) {
    case KIND_RETURN2: n = !sync ? 3 : is_static ? 5 : 6; break;
    case KIND_RETURN3: n = !sync ? 2 : is_static ? 4 : 6; break;
    case KIND_GETXSTATIC: n = !sync ? 3 : is_static ? 4 : 6; break;
    case KIND_PUTXSTATIC: n = !sync ? (is_static ? 3 : 5) : is_static ? 5 : 7; break;
    case KIND_GETAFIELD: n = !sync ? (is_static ? 2 : 4) : is_static ? 4 : 7; break;
    case KIND_PUTAFIELD: n = !sync ? (is_static ? 3 : 7) : is_static ? 5 : 10; break;
    default: n = !sync ? 1 : is_static ? 3 : 5; break;   // empty, or a method without effect
    }
    if (minfo != nullptr && minfo->mb != nullptr && needs_class_init(mb, minfo))
        n += 1;
    return n;
}

bool_t can_inline_as_triv_method_by_cattr(MethodBlock *mb, MinfoT *minfo)
{
    (void)mb;
    (void)minfo;
    return TRUE;
}

bool_t is_bytecode_inlinable_triv_method(MIilistT *mp, MIainfoT *miainfo)
{
    if (!Is_fin_cs_mb_check_milist(mp)) {
        MCTnodeT *node = mp->_caller_mct_node;
        MIsinfoT *caller = node != nullptr ? node->_misinfo : miainfo->_misinfo;
        assert(caller != nullptr);
        set_a_context_specific_info_of_invocation_using_mb(mp, Get_target_mb_milist(mp), caller, miainfo);
    }
    return Is_trivial_milist(mp);
}

JIT_Result_type set_cattr_as_empty_method(MIilistT *mp, CattrT *cattr, uint32_t *code_index, MinfoT *minfo)
{
    triv_writer w = writer_for(mp, cattr, minfo);
    w.standard_disposal();
    w.class_init();
    w.enter();
    w.leave();
    return finish(w, cattr, code_index, JIT_SUCCESS_RETURN);
}

JIT_Result_type set_cattr_as_trivial_method(MIilistT *mp, CattrT *cattr, uint32_t *code_index,
                                            int32_t *n_inc_maxstack, MinfoT *minfo)
{
    triv_writer w = writer_for(mp, cattr, minfo);
    MIainfoT *miainfo = mi_ainfo(minfo);
    JIT_Result_type r;
    switch (trivial_kind_of(w.target)) {
    case KIND_EMPTY:
        w.standard_disposal();
        w.class_init();
        w.enter();
        w.leave();
        r = JIT_SUCCESS_RETURN;
        break;
    case KIND_RETURN2: r = body_return2(w, n_inc_maxstack); break;
    case KIND_RETURN3: r = body_return3(w); break;
    case KIND_GETXSTATIC: r = body_getXstatic(w); break;
    case KIND_PUTXSTATIC: r = body_putXstatic(w, n_inc_maxstack); break;
    case KIND_GETAFIELD: r = body_getAfield(w, n_inc_maxstack, miainfo); break;
    case KIND_PUTAFIELD: r = body_putAfield(w, n_inc_maxstack, miainfo); break;
    default:
        assert(Is_empty_milist(mp));
        if (!Is_empty_milist(mp))
            return JIT_FAIL_RETURN;
        w.standard_disposal();
        w.class_init();
        w.enter();
        w.leave();
        r = JIT_SUCCESS_RETURN;
        break;
    }
    return finish(w, cattr, code_index, r);
}
