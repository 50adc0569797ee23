// Class flow over quadruples, the rewrite of calls after the final walk: a call bound to an
// equals method that only compares its receiver with its argument (java/lang/Object's, or one
// compiled the same way) becomes a conditional move of 1 or 0 on the comparison of the two
// references. The receiver's dereference that the call made stays as an explicit null check.
#include <cassert>
#include <cstring>

#include "dfQ_classflow.h"
#include "jit_frontend.h"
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
    oprnd_list *ops = nullptr;
    if (used) {
        const data_unit units[4] = {operand(recv_mc, TP_OBJECT, (unsigned)recv), operand(arg_mc, TP_OBJECT, (unsigned)arg),
                                    operand(MC_POS_LITERAL, TP_INT, 1), operand(MC_POS_LITERAL, TP_INT, 0)};
        ops = list_of(minfo, units, 4);
    }
    to_nop(m1);
    to_null_check(m0, (unsigned)recv);
    if (!used) {
        to_nop(call);
        return true;
    }
    const data_unit dst = operand(MC_LOCAL, TP_INT, GET_DEST(call));
    call->attr = OPC_ICMOVE_A;
    call->u.h.idx1 = CMOVE_EQUAL;
    call->u.h.idx2 = 0;
    call->ext_attr2 = 0;
    call->u2.cb = nullptr;
    QUAD(call).imm.ptr = nullptr;
    QUAD(call).destination = dst;
    QUAD(call).source.op_list = ops;
    QUAD(call).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_MULTIPLEOPRND);
    QUAD(call).tag_opc2 = 0;
    return true;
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

bool_t transform_codeattr(MinfoT *minfo, GLOBAL_INFO *, DFA_ATTR_TYPE *dfa_attr)
{
    const int n_bb = minfo->n_bb;
    bool changed = false;
    for (int b = n_bb - 1; b >= 1; b--) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        for (int i = (int)bb->n_code - 1; i >= 0; i--) {
            CattrT ca = bb->ca_table[i];
            const unsigned opc = Get_OPC(ca);
            if (Get_REMOVED(ca) || opc < OPC_IINVOKE || opc > OPC_VINVOKE || Is_UnResolve(ca))
                continue;
            if (Get_INVOKE_OP(ca) != INVOKE_OP_NONVIRTUAL_QUICK)
                continue;
            MethodBlock *callee = ca->u.h.idx1 == 0 ? static_cast<MethodBlock *>(QUAD(ca).imm.ptr) : invoked_method(minfo, bb, ca);
            if (!identity_equals(callee))
                continue;
            if (rewrite_direct_equals(minfo, bb, i))
                changed = true;
        }
    }
    if (changed) {
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
    }
    return TRUE;
}

} // namespace qclassflow
