// Class flow over quadruples, the call rules of the final walk: virtual and interface calls on
// receivers of an exactly known class become direct calls, calls of java/lang/Object methods on
// receivers known not to be arrays are bound when the target cannot be overridden, and the
// bodies of Integer.hashCode and String.toString replace their calls. A rewrite that drops the
// receiver's dereference (the method-table load of a dispatched call, or the call itself) is
// made only when the receiver is known not to be null, so that no null check is lost.
#include <cassert>
#include <cstring>

#include "dfQ_classflow.h"
#include "jit_cha.h"
#include "jit_options.h"
#include "jit_qopt.h"

namespace qclassflow {

namespace {

constexpr uint32_t KIND_MASK = 0xF0000u;

void set_kind(CattrT ca, unsigned kind)
{
    ca->attr = (ca->attr & ~KIND_MASK) | (kind << 16);
}

bool usable_class(const Walk &w, const CLASSTABLE *e)
{
    return e != nullptr && e->clazz != nullptr && !(e->clattr & CLATTR_UNRESOLVED) &&
           classflow::visible_from(e->clazz, w.bb) && !classflow::proves_nothing(e) && e->clazz->methodtable != nullptr;
}

bool nonnull(const CLASSTABLE *e)
{
    return e != nullptr && (e->clattr & CLATTR_NONNULL);
}

// The method operand of a dispatched call goes; false (and nothing changed) for a shape that
// has none.
bool drop_method_operand(CattrT ca)
{
    Quadruple &q = QUAD(ca);
    data_unit none{};
    none.unit.d.data = DU_DATA_NONE;
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND:
        if (Get_type_dunit(&q.source.s.first) != TP_SADDRESS)
            return false;
        q.source.s.first = none;
        q.tag_opc = (uint16_t)(q.tag_opc & ~TAG_OPC_SHAPE);
        return true;
    case UD_DOUBLEOPRND:
        if (Get_type_dunit(&q.source.s.first) != TP_SADDRESS)
            return false;
        q.source.s.first = q.source.s.second;
        q.source.s.second = none;
        q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND);
        return true;
    case UD_MULTIPLEOPRND:
        if (q.source.op_list == nullptr || Get_type_dunit(&q.source.op_list->source) != TP_SADDRESS)
            return false;
        q.source.op_list = q.source.op_list->next;
        return true;
    default:
        return false;
    }
}

void bind(Walk &w, CattrT ca, MethodBlock *target)
{
    ca->u.h.idx1 = 0;
    QUAD(ca).imm.ptr = target;
    set_kind(ca, INVOKE_OP_NONVIRTUAL_QUICK);
    ca->attr &= ~ATTR_CALL_UNBOUND;
    w.minfo->method_attrib |= MATTR_NO_UDCHAIN;
}

// Kinds 6 and 8; false when the method table of an exact class lacks the called slot.
bool bind_virtual(Walk &w, CattrT ca)
{
    const int move = receiver_move(w, w.idx);
    if (move < 0 || !object_local(src1_cattr(quad(w, move))))
        return true;
    CLASSTABLE *e = entry_of(w, GET_SRC1(quad(w, move)), true);
    if (!usable_class(w, e) || !(e->clattr & CLATTR_EXACT))
        return true;
    ca->u2.cb = e->clazz;
    MethodBlock *called = call_target(w, ca);
    if (called == nullptr || called->member.offset >= e->clazz->methodtable_size)
        return true;
    MethodBlock *target = e->clazz->methodtable->methods[called->member.offset];
    if (target == nullptr) {
        *w.fail = 1;
        return false;
    }
    if (strcmp(target->member.signature, called->member.signature) != 0 || !nonnull(e))
        return true;
    if (!drop_method_operand(ca))
        return true;
    bind(w, ca, target);
    w.comm->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
    return true;
}

// Kinds 10 and 11.
void bind_interface(Walk &w, CattrT ca)
{
    const int move = receiver_move(w, w.idx);
    if (move < 0 || !object_local(src1_cattr(quad(w, move))))
        return;
    const int recv = GET_SRC1(quad(w, move));
    CLASSTABLE *e = entry_of(w, recv, false);
    if (!usable_class(w, e))
        return;
    ca->u2.cb = e->clazz;
    e = entry_of(w, recv, true);
    if (!usable_class(w, e) || !(e->clattr & CLATTR_EXACT) || !nonnull(e))
        return;
    MethodBlock *called = call_target(w, ca);
    if (called == nullptr)
        return;
    MethodBlock *target = get_interface_invocation_target_method(called, (intfast_t)((ca->u.h.idx2 >> 8) & 0xFFu), e->clazz);
    if (target == nullptr || (target->member.access & (ACC_STATIC | ACC_ABSTRACT)) ||
        strcmp(target->member.signature, called->member.signature) != 0)
        return;
    bind(w, ca, target);
}

// The quadruple becomes the removed no-operation that a deletion leaves.
void to_removed_nop(CattrT ca)
{
    Quadruple keep_colours = QUAD(ca);
    memset(ca, 0, offsetof(codeattribute, nvinfo));
    QUAD(ca).int_occupied_color = keep_colours.int_occupied_color;
    QUAD(ca).fp_occupied_color = keep_colours.fp_occupied_color;
    ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    QUAD(ca).tag_opc = TAG_OPC_REMOVED;
}

// The receiver operand of an argument move, as an ordinary local operand (the register that
// argument passing asked for means nothing to the quadruple that now reads it).
data_unit receiver_operand(CattrT move)
{
    data_unit u = *src1_cattr(move);
    u.color = 0;
    u.color_aux = 0;
    u.unit.tag = (uint16_t)(u.unit.tag & ~DU_TAG_DEDICATED);
    u.ref_chain.ref.pos = 0;
    return u;
}

bool own_library_class(const ClassClass *cb)
{
    return cb->package_owner == nullptr;
}

FieldBlock *value_field(ClassClass *cb)
{
    for (int i = 0; i < cb->fields_count; i++) {
        FieldBlock *f = &cb->fields[i];
        if (!(f->access & ACC_STATIC) && strcmp(f->name, "value") == 0 && f->offset == 0)
            return f;
    }
    return nullptr;
}

// The method operand of a dispatched call: where the call reads the method table or method
// block it calls through; null for a shape without one or an operand that is no such local.
data_unit *method_operand(CattrT ca)
{
    Quadruple &q = QUAD(ca);
    data_unit *u = nullptr;
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND:
    case UD_DOUBLEOPRND:
        u = &q.source.s.first;
        break;
    case UD_MULTIPLEOPRND:
        u = q.source.op_list != nullptr ? &q.source.op_list->source : nullptr;
        break;
    default:
        break;
    }
    if (u == nullptr || Get_memclass_dunit(u) != MC_LOCAL || Get_type_dunit(u) != TP_SADDRESS)
        return nullptr;
    return u;
}

// A call of a java/lang/Object method on a receiver known not to be an array, whose class a
// subclass may override the method in: a new local takes the method block from the slot of the
// receiver's method table (a quadruple in front of the argument moves) and the call dispatches
// through it as an ordinary virtual call, which the later rewrites may bind under a class-
// hierarchy guard. The method-table load that dereferences the receiver stays.
void dispatch_through_slot(Walk &w, CattrT ca, int before_run, MethodBlock *target)
{
    data_unit *op = method_operand(ca);
    const int32_t m = (int32_t)w.minfo->nlocals + w.ginfo->inc_nlocals;
    if (op == nullptr || m >= 0xFFFF || target->member.offset > 0xFFFF)
        return;
    const data_unit table_local = *op;
    int shift = 0;
    if (!InsertNOP_codeattr(w.minfo, w.bbidx, before_run + 1, 1, 0, &shift))
        return;
    w.idx += shift;
    w.ginfo->inc_nlocals++;
    assert(data_dunit(&table_local) < m && m < (int32_t)w.minfo->nlocals + w.ginfo->inc_nlocals);
    CattrT ld = quad(w, before_run + 1);
    clear_to_blank(ld);
    ld->bc_pos = ca->bc_pos;
    ld->info_offset = ca->info_offset;
    ld->attr = OPC_LOAD_METHODBLOCK;
    QUAD(ld).mb = QUAD(ca).mb;
    data_unit block{};
    block.unit.tag = (uint16_t)(MC_LOCAL | (TP_SADDRESS << 4));
    block.unit.d.data = (uint16_t)m;
    data_unit slot{};
    slot.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_SADDRESS << 4));
    slot.unit.d.data = (uint16_t)target->member.offset;
    data_unit table = table_local;
    table.ref_chain.ref.pos = 0;
    QUAD(ld).destination = block;
    QUAD(ld).source.s.first = table;
    QUAD(ld).source.s.second = slot;
    QUAD(ld).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_DOUBLEOPRND);
    *op = block;
    ca->u.h.idx1 = 0;
    QUAD(ca).imm.ptr = target;
    set_kind(ca, INVOKE_OP_VIRTUAL_QUICK_W);
    w.minfo->method_attrib |= MATTR_NO_UDCHAIN;
}

// Kind 9: a java/lang/Object method on a receiver whose class is known.
void bind_object_method(Walk &w, CattrT ca)
{
    int move, before;
    if (!object_call_receiver(w, w.idx, &move, &before))
        return;
    CattrT mv = quad(w, move);
    const int recv = GET_SRC1(mv);
    CLASSTABLE *e = entry_of(w, recv, false);
    if (e == nullptr || e->clazz == nullptr || !classflow::visible_from(e->clazz, w.bb))
        return;
    ca->u2.cb = e->clazz;
    set_array_hints(ca, e);
    if (!usable_class(w, e) || (e->clazz->access & ACC_INTERFACE))
        return;
    MethodBlock *called = call_target(w, ca);
    ClassClass *cb = e->clazz;
    if (called == nullptr || called->member.offset >= cb->methodtable_size)
        return;
    MethodBlock *target = cb->methodtable->methods[called->member.offset];
    if (target == nullptr || strcmp(target->member.name, called->member.name) != 0 ||
        strcmp(target->member.signature, called->member.signature) != 0)
        return;
    if (ca->attr & HINT_ARRAY) {
        if (nonnull(e) && drop_method_operand(ca))
            bind(w, ca, target);
        return;
    }
    if (!(ca->attr & HINT_NOT_ARRAY))
        return;
    CLASSTABLE *strict = entry_of(w, recv, true);
    const bool is_final = (cb->access & ACC_FINAL) || (target->member.access & ACC_FINAL) ||
                          (strict != nullptr && (strict->clattr & CLATTR_EXACT) && !(strict->clattr & CLATTR_UNRESOLVED));
    if (!is_final) {
        dispatch_through_slot(w, ca, before, target);
        return;
    }
    if (!nonnull(e))
        return;
    const bool library = own_library_class(cb) && own_library_class(target->member.clazz);
    if (library && is_method(target, "java/lang/Integer", "hashCode", "()I") && target->code_length == 5 &&
        Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL && Get_type_dunit(dest_cattr(ca)) == TP_INT) {
        if (FieldBlock *f = value_field(cb)) {
            const data_unit obj = receiver_operand(mv);
            const data_unit dst = *dest_cattr(ca);
            to_removed_nop(mv);
            to_removed_nop(ca);
            ca->attr = OPC_IGETFIELD;
            QUAD(ca).destination = dst;
            QUAD(ca).source.s.first = obj;
            QUAD(ca).destination.ref_chain.ref.pos = 0;
            QUAD(ca).tag_opc = (uint16_t)(UD_SINGLEOPRND | TAG_OPC_EXCEPTION_FREE);
            ca->u2.fb = f;
            w.minfo->method_attrib |= MATTR_NO_UDCHAIN;
            return;
        }
    }
    if (library && is_method(target, "java/lang/String", "toString", "()Ljava/lang/String;") && target->code_length == 2) {
        const data_unit obj = receiver_operand(mv);
        to_removed_nop(mv);
        if (Get_memclass_dunit(dest_cattr(ca)) == MC_NOT_USE) {
            to_removed_nop(ca);
        } else if (object_local(dest_cattr(ca))) {
            const data_unit dst = *dest_cattr(ca);
            to_removed_nop(ca);
            ca->attr = OPC_AMOVE;
            QUAD(ca).destination = dst;
            QUAD(ca).destination.ref_chain.ref.pos = 0;
            QUAD(ca).source.s.first = obj;
            QUAD(ca).tag_opc = (uint16_t)(UD_SINGLEOPRND | TAG_OPC_EXCEPTION_FREE);
        }
        w.minfo->method_attrib |= MATTR_NO_UDCHAIN;
        return;
    }
    if (Get_UD_SHAPE(ca) != UD_SINGLEOPRND && drop_method_operand(ca))
        bind(w, ca, target);
}

} // namespace

bool is_arraycopy_call(const Walk &w, CattrT ca)
{
    if (Get_OPC(ca) != OPC_VINVOKE || Is_UnResolve(ca) || (ca->u.h.idx2 & 0xFFu) != 5)
        return false;
    MethodBlock *target = call_target(w, ca);
    return is_method(target, "java/lang/System", "arraycopy", "(Ljava/lang/Object;ILjava/lang/Object;II)V") &&
           (target->member.access & ACC_NATIVE);
}

bool final_call(Walk &w)
{
    CattrT ca = quad(w, w.idx);
    if (is_arraycopy_call(w, ca) && !copt("NINLINE_ARRAYCOPY")) {
        TransformMEMCOPY(w.minfo, w.comm, w.bb, &w.bb->ca_table[w.idx]);
        return true;
    }
    if (is_resize_array_call(w, ca) && !copt("NINLINE_ARRAYCOPY")) {
        int offset = 0;
        if (TransformRESIZEARRAY(w.minfo, w.comm, w.ginfo, w.bb, &w.bb->ca_table[w.idx], &offset)) {
            // the walk goes on at the allocation; the call's result is the new array's
            w.idx += offset;
            return true;
        }
        w.interesting = true;
    }
    if (Is_UnResolve(ca) || copt("NQCLASSFLOW_CHANGE_INVOKE"))
        return true;
    switch (Get_INVOKE_OP(ca)) {
    case INVOKE_OP_VIRTUAL:
    case INVOKE_OP_VIRTUAL_QUICK_W:
        w.interesting = true;
        return bind_virtual(w, ca);
    case INVOKE_OP_INTERFACE:
    case INVOKE_OP_INTERFACE_QUICK:
        w.interesting = true;
        bind_interface(w, ca);
        return true;
    case INVOKE_OP_VIRTUALOBJECT_QUICK:
        w.interesting = true;
        bind_object_method(w, ca);
        return true;
    default:
        return true;
    }
}

} // namespace qclassflow
