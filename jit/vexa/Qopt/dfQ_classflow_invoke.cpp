// Class flow over quadruples, the rewrite of calls after the final walk: a call bound to an
// equals method that only compares its receiver with its argument (java/lang/Object's, or one
// compiled the same way) becomes a conditional move of 1 or 0 on the comparison of the two
// references. The receiver's dereference that the call made stays as an explicit null check.
#include <cassert>
#include <cstring>

#include "dfQ_classflow.h"
#include "jit_cha.h"
#include "jit_frontend.h"
#include "jit_options.h"
#include "jit_wmem.h"

MethodBlock *invoked_method(MinfoT *m, const BBattrT *bb, CattrT ca);

namespace qclassflow {

namespace {

constexpr int CMOVE_EQUAL = 2;

// The identity comparisons of an equals(Object) body: if_acmpeq / if_acmpne forms.
const unsigned char EQUALS1[] = {0x2A, 0x2B, 0xA5, 0x00, 0x07, 0x03, 0xA7, 0x00, 0x04, 0x04, 0xAC};
const unsigned char EQUALS2[] = {0x2A, 0x2B, 0xA6, 0x00, 0x07, 0x04, 0xA7, 0x00, 0x04, 0x03, 0xAC};
const unsigned char EQUALS3[] = {0x2A, 0x2B, 0xA5, 0x00, 0x05, 0x03, 0xAC, 0x04, 0xAC};

data_unit operand(unsigned mc, unsigned type, unsigned data)
{
    data_unit u{};
    u.unit.tag = (uint16_t)(mc | (type << 4));
    u.unit.d.data = (uint16_t)data;
    return u;
}

bool identity_equals(const MethodBlock *mb)
{
    if (mb == nullptr || mb->member.clazz == nullptr)
        return false;
    if (mb->member.clazz->package_owner == nullptr && mb->code_length == 11 && strcmp(mb->member.name, "equals") == 0 &&
        strcmp(mb->member.clazz->name, "java/lang/Object") == 0 &&
        strcmp(mb->member.signature, "(Ljava/lang/Object;)Z") == 0)
        return true;
    return check_java_lang_Object_equals(mb) != FALSE;
}

// The record becomes the removed no-operation a deletion leaves (chains are stale already).
void to_nop(CattrT ca)
{
    ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    ca->info_offset = 0;
    QUAD(ca).mb = nullptr;
    QUAD(ca).source.s.second.ref_chain.list = reinterpret_cast<variable_reference_list *>(~uintptr_t{0});
    QUAD(ca).tag_opc = (uint16_t)((QUAD(ca).tag_opc & ~TAG_OPC_SHAPE) | TAG_OPC_REMOVED);
}

// The record becomes an explicit null check of object local `local`.
void to_null_check(CattrT ca, unsigned local)
{
    const uint16_t bc_pos = ca->bc_pos;
    const uint16_t info = ca->info_offset;
    clear_to_blank(ca);
    ca->bc_pos = bc_pos;
    ca->info_offset = info;
    ca->attr = OPC_NULLCHECK;
    QUAD(ca).source.s.first = operand(MC_LOCAL, TP_OBJECT, local);
    QUAD(ca).destination = operand(MC_NOT_USE, TP_NOTYPE, DU_DATA_NONE);
    QUAD(ca).source.s.second = operand(MC_NOT_USE, TP_NOTYPE, DU_DATA_NONE);
    QUAD(ca).tag_opc = (uint16_t)(0x1000u | UD_SINGLEOPRND);
    QUAD(ca).tag_opc2 |= TAG_OPC2_EXPLICIT_NULLCHECK;
}

oprnd_list *list_of(MinfoT *minfo, const data_unit *units, int n)
{
    auto *nodes = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(oprnd_list) * (size_t)n));
    for (int i = 0; i < n; i++) {
        nodes[i].source = units[i];
        nodes[i].next = i + 1 < n ? &nodes[i + 1] : nullptr;
    }
    return nodes;
}

bool argument_move(CattrT ca, int pos)
{
    return Get_memclass_dunit(dest_cattr(ca)) == MC_ARGUMENT && Get_Unified_Arg_Num(dest_cattr(ca)) == pos &&
           Get_type_dunit(dest_cattr(ca)) == TP_OBJECT && Get_type_dunit(src1_cattr(ca)) == TP_OBJECT && !Get_REMOVED(ca);
}

// The four operands of the identity compare: receiver, argument, 1 (same), 0 (different).
oprnd_list *compare_operands(MinfoT *minfo, unsigned recv_mc, int recv, unsigned arg_mc, int arg)
{
    const data_unit units[4] = {operand(recv_mc, TP_OBJECT, (unsigned)recv), operand(arg_mc, TP_OBJECT, (unsigned)arg),
                                operand(MC_POS_LITERAL, TP_INT, 1), operand(MC_POS_LITERAL, TP_INT, 0)};
    return list_of(minfo, units, 4);
}

// The record becomes the conditional move of 1 or 0 into int local `dst` on the compare.
void to_compare(CattrT ca, unsigned dst, oprnd_list *ops)
{
    ca->attr = OPC_ICMOVE_A;
    ca->u.h.idx1 = CMOVE_EQUAL;
    ca->u.h.idx2 = 0;
    ca->ext_attr2 = 0;
    ca->u2.cb = nullptr;
    QUAD(ca).imm.ptr = nullptr;
    QUAD(ca).destination = operand(MC_LOCAL, TP_INT, dst);
    QUAD(ca).source.op_list = ops;
    QUAD(ca).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_MULTIPLEOPRND);
    QUAD(ca).tag_opc2 = 0;
}

// A call of an identity equals, bound directly, at slot idx of bb.
bool rewrite_direct_equals(MinfoT *minfo, BBattrT *bb, int idx)
{
    CattrT call = bb->ca_table[idx];
    if (Get_OPC(call) != OPC_IINVOKE || idx < 2)
        return false;
    unsigned recv_mc = 0, arg_mc = 0;
    const int recv = get_index_arg(bb->ca_table, idx, 0, TP_OBJECT << 4, &recv_mc);
    const int arg = get_index_arg(bb->ca_table, idx, 1, TP_OBJECT << 4, &arg_mc);
    if (recv < 0 || arg < 0 || recv_mc != MC_LOCAL)
        return false;
    CattrT m0 = bb->ca_table[idx - 1], m1 = bb->ca_table[idx - 2];
    if (!argument_move(m0, 0) || !argument_move(m1, 1))
        return false;
    const bool used = Get_memclass_dunit(dest_cattr(call)) != MC_NOT_USE;
    if (used && (Get_memclass_dunit(dest_cattr(call)) != MC_LOCAL || Get_type_dunit(dest_cattr(call)) != TP_INT))
        return false;
    // every operand is made before anything changes
    oprnd_list *ops = used ? compare_operands(minfo, recv_mc, recv, arg_mc, arg) : nullptr;
    to_nop(m1);
    to_null_check(m0, (unsigned)recv);
    if (!used) {
        to_nop(call);
        return true;
    }
    to_compare(call, (unsigned)GET_DEST(call), ops);
    return true;
}

bool saddress_local(const data_unit *u)
{
    return Get_memclass_dunit(u) == MC_LOCAL && Get_type_dunit(u) == TP_SADDRESS;
}

// The method-table load at idx - 4 and the method-block load at idx - 3 compute the target of
// the call at idx.
bool target_loads(CattrT *t, int idx)
{
    if (idx < 4 || Get_OPC(t[idx - 3]) != OPC_LOAD_METHODBLOCK || Get_OPC(t[idx - 4]) != OPC_LOAD_METHODTABLE ||
        Get_REMOVED(t[idx - 3]) || Get_REMOVED(t[idx - 4]))
        return false;
    CattrT call = t[idx], mbl = t[idx - 3], mt = t[idx - 4];
    if (Get_UD_SHAPE(call) != UD_MULTIPLEOPRND || Get_UD_SHAPE(mbl) != UD_DOUBLEOPRND || Get_UD_SHAPE(mt) != UD_SINGLEOPRND ||
        oplist_cattr(call) == nullptr)
        return false;
    const data_unit *method = &oplist_cattr(call)->source;
    return saddress_local(method) && saddress_local(dest_cattr(mbl)) && saddress_local(src1_cattr(mbl)) &&
           saddress_local(dest_cattr(mt)) && data_dunit(dest_cattr(mbl)) == data_dunit(method) &&
           data_dunit(dest_cattr(mt)) == data_dunit(src1_cattr(mbl));
}

// An explicit null check of object local `local` before slot idx of the table, with no write
// of the local after it.
bool checked_before(CattrT *t, int idx, int local)
{
    for (int k = idx - 1; k >= 0; k--) {
        CattrT ca = t[k];
        if (Get_REMOVED(ca))
            continue;
        if (Get_OPC(ca) == OPC_NULLCHECK && (QUAD(ca).tag_opc2 & TAG_OPC2_EXPLICIT_NULLCHECK) &&
            Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL && data_dunit(src1_cattr(ca)) == local)
            return true;
        if (Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL && data_dunit(dest_cattr(ca)) == local)
            return false;
    }
    return false;
}

CattrT copy_of(MinfoT *minfo, CattrT ca)
{
    CattrT c = blank_instruction(minfo);
    *c = *ca;
    return c;
}

// A dispatched call at slot idx of bb of an identity equals that the class hierarchy binds for
// every receiver of its receiver class: a patchable guard in bb falls through into an inline
// block holding the receiver's null check and the compare, and once patched (a class that
// overrides the method was loaded) jumps to an invoke block that makes the call; both continue
// in the after block with what followed the call. Answers the blocks made (0 or 3); -1 when an
// operand could not be made.
int rewrite_guarded_equals(MinfoT *minfo, GLOBAL_INFO *ginfo, DFA_ATTR_TYPE *dfa_attr, BBattrT *bb, int idx,
                           MethodBlock *callee)
{
    CattrT call = bb->ca_table[idx];
    if (Get_OPC(call) != OPC_IINVOKE || (call->attr & ATTR_CALL_UNBOUND) || idx < 2 || call->u2.cb == nullptr)
        return 0;
    unsigned recv_mc = 0, arg_mc = 0;
    const int recv = get_index_arg(bb->ca_table, idx, 0, TP_OBJECT << 4, &recv_mc);
    const int arg = get_index_arg(bb->ca_table, idx, 1, TP_OBJECT << 4, &arg_mc);
    if (recv < 0 || arg < 0 || recv_mc != MC_LOCAL)
        return 0;
    if (IsDirectBind(nullptr, call->u2.cb, callee) != callee)
        return 0;
    if (Get_memclass_dunit(dest_cattr(call)) != MC_LOCAL || Get_type_dunit(dest_cattr(call)) != TP_INT)
        return 0;
    if (!argument_move(bb->ca_table[idx - 1], 0) || !argument_move(bb->ca_table[idx - 2], 1))
        return 0;
    // every operand and record is made before the graph changes
    const bool loads = target_loads(bb->ca_table, idx);
    oprnd_list *ops = compare_operands(minfo, recv_mc, recv, arg_mc, arg);
    CattrT guard = blank_instruction(minfo);
    CattrT check = blank_instruction(minfo);
    CattrT compare = blank_instruction(minfo);
    if (ops == nullptr || guard == nullptr || check == nullptr || compare == nullptr)
        return -1;
    CattrT mt = loads ? bb->ca_table[idx - 4] : nullptr, mbl = loads ? bb->ca_table[idx - 3] : nullptr;
    CattrT invoke_loads[2] = {loads ? copy_of(minfo, mt) : nullptr, loads ? copy_of(minfo, mbl) : nullptr};

    int made = 0;
    BBattrT *merge = nullptr;
    BBattrT *inl = inline_if_then_else(minfo, ginfo, bb, idx - 2, loads ? 2 : 0, 3, 0, 0, true, true, &made, &merge);
    if (inl == nullptr)
        return -1;
    BBattrT *invoke = inl + 1;

    guard->bc_pos = call->bc_pos;
    guard->info_offset = call->info_offset;
    guard->attr = OPC_CHA_PATCH;
    QUAD(guard).mb = QUAD(call).mb;
    QUAD(guard).destination = operand(MC_NOT_USE, TP_NOTYPE, DU_DATA_NONE);
    QUAD(guard).source.s.first = operand(MC_LOCAL, TP_OBJECT, (unsigned)recv);
    QUAD(guard).source.s.second = operand(MC_NOT_USE, TP_NOTYPE, DU_DATA_NONE);
    QUAD(guard).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
    guard->ext_attr2 = reinterpret_cast<uintptr_t>(callee);
    guard->u2.cb = call->u2.cb;
    guard->u.h.idx1 = (uint16_t)(CHAPATCH_OP_FALL_PATH | CHAPATCH_KIND_VIRTUAL | CHAPATCH_RECEIVER_LOCAL);
    guard->u.h.idx2 = (uint16_t)invoke->bb_id;
    guard->e.ext_attr = (uintptr_t)recv;
    bb->ca_table[idx - 2] = guard;
    minfo->n_code++;

    bb->ext_attr |= BBEXT_PRIOR_FALL_PATH;
    invoke->ext_attr |= BBEXT_RARE_PATH;
    minfo->method_attrib |= MATTR_RARE_PATHS;
    inl->ext_attr |= BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2;
    merge->ext_attr |= BBEXT_JOIN_AFTER_GUARD;

    // the inline path: the receiver's null check (the call dereferenced it) unless an explicit
    // one went before, and the compare
    const bool checked = checked_before(bb->ca_table, idx - 2, recv);
    to_null_check(check, (unsigned)recv);
    check->bc_pos = call->bc_pos;
    check->info_offset = call->info_offset;
    QUAD(check).mb = QUAD(call).mb;
    compare->bc_pos = call->bc_pos;
    compare->info_offset = call->info_offset;
    QUAD(compare).mb = QUAD(call).mb;
    to_compare(compare, (unsigned)GET_DEST(call), ops);
    auto *it = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(CattrT) * 2));
    int n_inline = 0;
    if (!checked)
        it[n_inline++] = check;
    it[n_inline++] = compare;
    inl->ca_table = it;
    inl->n_code = inl->ca_table_size = (uint32_t)n_inline;
    minfo->n_code += n_inline;

    if (loads) {
        invoke->ca_table[0] = invoke_loads[0];
        invoke->ca_table[1] = invoke_loads[1];
        minfo->n_code += 2;
        to_nop(mt);
        to_nop(mbl);
        dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
    }
    return made;
}

} // namespace

bool_t check_java_lang_Object_equals(const MethodBlock *mb)
{
    if (mb == nullptr || mb->code == nullptr || strcmp(mb->member.name, "equals") != 0 ||
        strcmp(mb->member.signature, "(Ljava/lang/Object;)Z") != 0)
        return FALSE;
    struct Body {
        const unsigned char *code;
        size_t length;
    };
    const Body bodies[] = {{EQUALS1, sizeof EQUALS1}, {EQUALS2, sizeof EQUALS2}, {EQUALS3, sizeof EQUALS3}};
    for (const Body &body : bodies)
        if (mb->code_length == body.length && memcmp(mb->code, body.code, body.length) == 0)
            return TRUE;
    return FALSE;
}

int check_java_lang_String_hash(const MethodBlock *, FieldBlock **)
{
    return -1;
}

int get_index_arg(CattrT *table, int idx, int pos, unsigned tp, unsigned *memclass)
{
    for (int k = idx - 1; k >= 0; k--) {
        CattrT ca = table[k];
        if (Get_memclass_dunit(dest_cattr(ca)) != MC_ARGUMENT || Get_Unified_Arg_Num(dest_cattr(ca)) != pos ||
            Get_REMOVED(ca))
            continue;
        if ((Get_type_dunit(dest_cattr(ca)) << 4) != tp || (Get_type_dunit(src1_cattr(ca)) << 4) != tp) {
            *memclass = 0;
            return -1;
        }
        *memclass = Get_memclass_dunit(src1_cattr(ca));
        return data_dunit(src1_cattr(ca));
    }
    *memclass = 0;
    return -1;
}

bool_t transform_codeattr(MinfoT *minfo, GLOBAL_INFO *ginfo, DFA_ATTR_TYPE *dfa_attr)
{
    const int n_bb = minfo->n_bb;
    const bool guards = !copt("NCHA") && !copt("NCHAPATCH");
    bool changed = false;
    for (int b = n_bb - 1; b >= 1; b--) {
        BBattrT *bb = minfo->bb_table[b];
        if (b >= minfo->n_bb - 1 || bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        int made = 0;
        for (int i = (int)bb->n_code - 1; i >= 0; i--) {
            if (i >= (int)bb->n_code)
                continue;   // the block was split behind this slot
            CattrT ca = bb->ca_table[i];
            const unsigned opc = Get_OPC(ca);
            if (Get_REMOVED(ca) || opc < OPC_IINVOKE || opc > OPC_VINVOKE || Is_UnResolve(ca))
                continue;
            const unsigned kind = Get_INVOKE_OP(ca);
            if (kind != INVOKE_OP_NONVIRTUAL_QUICK && !(guards && (kind == INVOKE_OP_VIRTUAL || kind == INVOKE_OP_VIRTUAL_QUICK_W)))
                continue;
            MethodBlock *callee = ca->u.h.idx1 == 0 ? static_cast<MethodBlock *>(QUAD(ca).imm.ptr) : invoked_method(minfo, bb, ca);
            if (!identity_equals(callee))
                continue;
            if (kind == INVOKE_OP_NONVIRTUAL_QUICK) {
                if (rewrite_direct_equals(minfo, bb, i))
                    changed = true;
                continue;
            }
            const int k = rewrite_guarded_equals(minfo, ginfo, dfa_attr, bb, i, callee);
            if (k < 0)
                return FALSE;
            if (k > 0) {
                made += k;
                changed = true;
            }
        }
        if (made > 0 && !gen_cins_info(minfo, b, minfo->n_bb - 1 - made, minfo->n_bb - 2, FALSE))
            return FALSE;
    }
    if (changed) {
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
    }
    return TRUE;
}

} // namespace qclassflow
