// The transformations the use-definition chains allow, in sweeps of two walks over the code.
// The first walk (backwards over the depth-first order) rewrites single quadruples whose
// operands the chains explain (a specialised array length, a constant move forwarded into its
// one use, a compare-select feeding a zero test, redundant store and cast checks, a dead string
// built from a fresh buffer, a narrowing before a narrow store, calls of System.arraycopy) and
// marks live every quadruple that can throw or has an effect, with what it depends on. The
// second walk deletes what is not live, finds innermost loops whose code has no effect outside
// them, and leaves the code generator's memory-operand marks and fusions. After a loop is
// bypassed the block order is rebuilt and another sweep runs.
#include <cassert>
#include <cstring>
#include <initializer_list>

#include "dfQ_chain.h"
#include "dfQ_util.h"
#include "jit_bcopt.h"
#include "jit_jump_conditions.h"
#include "jit_loop.h"
#include "jit_mmi2jit.h"
#include "jit_options.h"
#include "lumora_services.h"
#include "jit_cha.h"

using namespace dfq;

namespace {

constexpr uint32_t OPCQ_EFFECT = 0x80078u;       // store, leave, branch, argument copy, others
constexpr uint32_t OPCQ_LOOP_EFFECT = 0x80058u;  // the same but branches
constexpr int OPC_ALWAYS_LIVE = OPC_CSTORE;      // 154
constexpr int OPU_01 = 46;                      // an operation that leaves 0 and 1 as they are

struct ud_du_run {
    MinfoT *m;
    DFA_ATTR_TYPE *d;
    bool_t is_specialize;
    bool is_exceptional;
    LIVEINFO **live_info;
    LIVEINFO *live_bytes;        // the slices of live_info, one area
    int32_t n_live_bytes;
    uint64_t *is_loop_delete;
    int32_t n_order;
    int32_t *order;
};

// ---------------------------------------------------------------------------------------
// Definitions through the chains

// The real definition of an operand with a single chain, or a zero position.
variable_reference def_ref(const data_unit *du)
{
    variable_reference r = single_ref(du);
    if (r.r.bbidx == 0)
        r.pos = 0;
    return r;
}

CattrT def_of(MinfoT *m, const data_unit *du)
{
    variable_reference r = def_ref(du);
    return r.pos == 0 ? nullptr : quad_at(m, r);
}

// From a definition through copies of single-chain values to the quadruple that made the value.
variable_reference follow_copies(MinfoT *m, variable_reference r)
{
    while (r.pos != 0) {
        CattrT ca = quad_at(m, r);
        if (!IS_QUADRUPLE_SIMPLE_COPY(Get_OPC(ca)))
            break;
        variable_reference next = def_ref(src1_cattr(ca));
        if (next.pos == 0)
            break;
        r = next;
    }
    return r;
}

CattrT def_after_copies(MinfoT *m, const data_unit *du)
{
    variable_reference r = follow_copies(m, def_ref(du));
    return r.pos == 0 ? nullptr : quad_at(m, r);
}

// ---------------------------------------------------------------------------------------
// Classes, fields and methods named by quadruples

MethodBlock *method_of(MinfoT *m, const BBattrT *bb, CattrT ca)
{
    if (QUAD(ca).mb != nullptr)
        return QUAD(ca).mb;
    return bb != nullptr && bb->mb != nullptr ? bb->mb : m->mb;
}

cp_item_type *pool_of(MinfoT *m, const BBattrT *bb, CattrT ca)
{
    return method_of(m, bb, ca)->member.clazz->constantpool;
}

bool resolved_entry(cp_item_type *cp, unsigned idx, int type)
{
    unsigned char t = CONSTANT_POOL_TYPE_TABLE(cp)[idx];
    return (t & CONSTANT_POOL_ENTRY_RESOLVED) && (t & CONSTANT_POOL_ENTRY_TYPEMASK) == type;
}

// The class at constant-pool entry `idx` of the quadruple's method, when resolved.
ClassClass *class_at(MinfoT *m, const BBattrT *bb, CattrT ca, unsigned idx)
{
    if (idx == 0 || Is_UnResolve(ca))
        return nullptr;
    cp_item_type *cp = pool_of(m, bb, ca);
    return resolved_entry(cp, idx, CONSTANT_Class) ? cp[idx].clazz : nullptr;
}

// The class an OPC_NEW allocates.
ClassClass *new_class(MinfoT *m, const BBattrT *bb, CattrT ca)
{
    if (Is_UnResolve(ca))
        return nullptr;
    if (ca->u.h.idx1 == 0)
        return reinterpret_cast<ClassClass *>(ca->e.ext_attr);
    return class_at(m, bb, ca, ca->u.h.idx1);
}

} // namespace

// The method an invocation quadruple calls, or null.
MethodBlock *invoked_method(MinfoT *m, const BBattrT *bb, CattrT ca)
{
    if (Is_UnResolve(ca))
        return nullptr;
    unsigned idx = ca->u.h.idx1;
    if (idx == 0)
        return static_cast<MethodBlock *>(QUAD(ca).imm.ptr);
    ClassClass *own = method_of(m, bb, ca)->member.clazz;
    if (Get_INVOKE_OP(ca) == INVOKE_OP_SUPER_QUICK)
        return own->superclass != nullptr ? own->superclass->methodtable->methods[idx] : nullptr;
    cp_item_type *cp = own->constantpool;
    if (resolved_entry(cp, idx, CONSTANT_Methodref) || resolved_entry(cp, idx, CONSTANT_InterfaceMethodref))
        return cp[idx].mb;
    return nullptr;
}

namespace {

// ---------------------------------------------------------------------------------------
// R1, R2: constants

bool spec_matches(MinfoT *m, const specinfoT *p, CattrT D)
{
    switch (p->_location_type) {
    case LOC_staticfield:
        return Get_OPC(D) == OPC_AGETSTATIC && D->u2.fb == p->_location_data._static_field && (D->attr & 0x08000000u);
    case LOC_instancefield: {
        const LOCinstanceT *L = p->_location_data._instance_field;
        if (Get_OPC(D) != OPC_AGETFIELD || D->u2.fb != L->_field || !(D->attr & 0x08000000u) ||
            GET_MEMCLASS_SRC1(D) != MC_LOCAL)
            return false;
        CattrT F = def_of(m, src1_cattr(D));
        return F != nullptr && Get_OPC(F) == OPC_APARAM &&
               Get_Unified_Arg_Num(src1_cattr(F)) == L->_base._param_index;
    }
    case LOC_param:
        return Get_OPC(D) == OPC_APARAM && Get_Unified_Arg_Num(src1_cattr(D)) == p->_location_data._param_index;
    default:
        return false;
    }
}

bool constant_forwarding(ud_du_run &r, int b, int i);

void specialized_arraylength(ud_du_run &r, int b, int i)
{
    CattrT Q = r.m->bb_table[b]->ca_table[i];
    CRinfoT *cr = r.m->_crinfo;
    if (cr == nullptr || GET_MEMCLASS_SRC1(Q) != MC_LOCAL)
        return;
    CattrT D = def_of(r.m, src1_cattr(Q));
    if (D == nullptr)
        return;
    for (const specinfoT *p = cr->_spec_info; p != nullptr; p = p->_next) {
        if (!(p->_spec_type & SPEC_arraylength) || (p->_spec_attr & SPEC_ATTR_UNUSED) || !spec_matches(r.m, p, D))
            continue;
        int32_t v = p->_spec_data._i;
        assert(v >= 0);
        data_unit *s = src1_cattr(Q);
        if (v <= 65535) {
            s->unit.tag = (uint16_t)((s->unit.tag & 0xFF00u) | 0x13u);
            s->unit.d.data = (uint16_t)v;
        } else {
            s->unit.tag = (uint16_t)((s->unit.tag & 0xFF00u) | 0x15u);
            s->unit.d.data = DU_DATA_NONE;
            QUAD(Q).imm.imm32 = (uint32_t)v;
            QUAD(Q).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
        }
        src2_cattr(Q)->unit.tag &= 0xFF00u;
        src2_cattr(Q)->unit.d.data = DU_DATA_NONE;
        Q->attr = (Q->attr & ~0xFFu) | OPC_IMOVE;
        QUAD(Q).tag_opc = (uint16_t)((QUAD(Q).tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND | TAG_OPC_EXCEPTION_FREE);
        constant_forwarding(r, b, i);
        return;
    }
}

bool constant_forwarding(ud_du_run &r, int b, int i)
{
    CattrT Q = r.m->bb_table[b]->ca_table[i];
    data_unit *dst = dest_cattr(Q);
    if (!Is_MC_RAWIMMEDIATE_dunit(src1_cattr(Q)) || Get_memclass_dunit(dst) != MC_LOCAL || chain_empty(dst) ||
        !is_single(dst) || dst->ref_chain.ref.r.bbidx == 0)
        return false;
    CattrT U = quad_at(r.m, dst->ref_chain.ref);
    bool replaced = false;
    for_each_use_operand(U, [&](data_unit *du) {
        if (is_single(du) && !chain_empty(du) && Get_memclass_dunit(du) == MC_LOCAL && data_dunit(du) == data_dunit(dst)) {
            *du = *src1_cattr(Q);
            replaced = true;
        }
    });
    if (replaced)
        ChangeNOP(r.m, b, i);
    return replaced;
}

// ---------------------------------------------------------------------------------------
// R3, R4: compare-selects

bool literal_01(const data_unit *du, uint16_t *value)
{
    if (Get_memclass_dunit(du) != MC_POS_LITERAL)
        return false;
    *value = data_dunit(du);
    return true;
}

oprnd_list *operand_n(CattrT ca, int n)
{
    oprnd_list *l = Get_UD_MULTIPLEOPRND(ca) ? oplist_cattr(ca) : nullptr;
    for (; l != nullptr && n > 0; n--)
        l = l->next;
    return l;
}

void select_branch_fusion(ud_du_run &r, int b, int i)
{
    BBattrT *bb = r.m->bb_table[b];
    CattrT Q = bb->ca_table[i];
    data_unit *dst = dest_cattr(Q);
    if (chain_empty(dst) || !is_single(dst))
        return;
    variable_reference u = dst->ref_chain.ref;
    int kb = -1, ki = -1;
    if (u.r.bbidx == b && u.r.codeidx == i + 1) {
        kb = b, ki = i + 1;
    } else if (i == (int)bb->n_code - 1 && u.r.codeidx == 0 && bb->n_fwd_entry > 0) {
        int s = bb->fwd_entry[0] < 0 ? -bb->fwd_entry[0] : bb->fwd_entry[0];
        if (r.m->bb_table[s]->n_bwd_entry == 1 && s == u.r.bbidx)
            kb = s, ki = 0;
    }
    if (kb < 0)
        return;
    CattrT K = r.m->bb_table[kb]->ca_table[ki];
    if (Get_REMOVED(K) || Get_OPC(K) != OPC_ICMP1 || (K->u.h.idx1 != JMP_EQ && K->u.h.idx1 != JMP_NE))
        return;
    oprnd_list *a = operand_n(Q, 0), *bo = operand_n(Q, 1), *v1 = operand_n(Q, 2), *v2 = operand_n(Q, 3);
    uint16_t x1, x2;
    if (v2 == nullptr || !literal_01(&v1->source, &x1) || !literal_01(&v2->source, &x2) || ((x1 == 0) == (x2 == 0)))
        return;
    int n = (x1 != 0 ? 1 : 0) + (K->u.h.idx1 == JMP_NE ? 1 : 0);
    int cond = (n % 2 == 0) ? Q->u.h.idx1 : reverse_jump_cond_common(Q->u.h.idx1);
    K->attr = (K->attr & ~0xFFu) | (Get_OPC(Q) == OPC_ICMOVE_I ? OPC_ICMP2 : OPC_ACMP2);
    K->u.h.idx1 = (uint16_t)cond;
    *src1_cattr(K) = a->source;
    *src2_cattr(K) = bo->source;
    QUAD(K).tag_opc = (uint16_t)((QUAD(K).tag_opc & ~TAG_OPC_SHAPE) | UD_DOUBLEOPRND);
    QUAD(K).imm = QUAD(Q).imm;
    QUAD(K).tag_opc2 |= (uint16_t)(QUAD(Q).tag_opc2 & TAG_OPC2_IMM_OPERAND);
    for (data_unit *s : {src1_cattr(K), src2_cattr(K)})
        if (Get_memclass_dunit(s) == MC_LOCAL)
            MoveUDChainEntry(r.m, &s->ref_chain, is_single(s), b, i, kb, ki);
    ChangeNOP(r.m, b, i);
}

bool is_compare_select(int opc)
{
    return opc == OPC_ICMOVE_I || (opc >= OPC_ICMOVE_A && opc <= OPC_ICMOVE_D);
}

void redundant_01(ud_du_run &r, CattrT Q)
{
    if (Q->u.h.idx1 != OPU_01 || GET_MEMCLASS_SRC1(Q) != MC_LOCAL)
        return;
    CattrT D = def_of(r.m, src1_cattr(Q));
    if (D == nullptr || !is_compare_select(Get_OPC(D)))
        return;
    oprnd_list *v1 = operand_n(D, 2), *v2 = operand_n(D, 3);
    uint16_t x1, x2;
    if (v2 == nullptr || !literal_01(&v1->source, &x1) || !literal_01(&v2->source, &x2) || x1 > 1 || x2 > 1)
        return;
    Q->attr = (Q->attr & ~0xFFu) | OPC_IMOVE;
}

// ---------------------------------------------------------------------------------------
// R5, R6: type checks

// What a definition tells of the class of the object it leaves: the class, or only its name.
struct object_class {
    ClassClass *cb = nullptr;
    const char *name = nullptr;
};

object_class class_of_value(ud_du_run &r, CattrT O, char *buf, size_t size)
{
    object_class c;
    BBattrT *bb = nullptr;
    switch (Get_OPC(O)) {
    case OPC_SCONST:
        c.cb = lumora_classJavaLangString != nullptr ? *lumora_classJavaLangString : nullptr;
        c.name = "java/lang/String";
        break;
    case OPC_NEW:
        c.cb = new_class(r.m, bb, O);
        c.name = c.cb != nullptr ? c.cb->name : nullptr;
        break;
    case OPC_ANEWARRAY: {
        ClassClass *e = class_at(r.m, bb, O, O->u.h.idx1);
        if (e != nullptr && snprintf(buf, size, "[L%s;", e->name) < (int)size)
            c.name = buf;
        break;
    }
    default:
        // A field's declared type does not bind the object it holds: nothing is known.
        break;
    }
    return c;
}

bool is_subclass(ClassClass *cb, ClassClass *super)
{
    if (cb == nullptr || super == nullptr)
        return false;
    if (cb == super)
        return true;
    return lumora_is_subclass_of != nullptr && lumora_EE != nullptr && lumora_is_subclass_of(cb, super, lumora_EE());
}

bool store_check_redundant(ud_du_run &r, CattrT Q)
{
    data_unit *elem = src1_cattr(Q), *obj = src2_cattr(Q);
    if (Get_memclass_dunit(obj) == MC_POS_LITERAL && data_dunit(obj) == 0)
        return true;
    if (Get_memclass_dunit(obj) != MC_LOCAL || !is_single(elem) || !is_single(obj) || chain_empty(elem) || chain_empty(obj))
        return false;
    CattrT T = def_of(r.m, elem);
    CattrT O = def_after_copies(r.m, obj);
    if (T == nullptr || O == nullptr)
        return false;
    bool T_elemclass = Get_OPC(T) == OPC_ELEMCLASSLOAD && GET_MEMCLASS_SRC1(T) == MC_LOCAL;
    bool T_eaload1 = Get_OPC(T) == OPC_EALOAD && Get_OTHERS_OP(T) == 1;
    if (!T_elemclass && !T_eaload1)
        return false;
    data_unit *array = T_elemclass ? src1_cattr(T) : (operand_n(T, 2) ? &operand_n(T, 2)->source : nullptr);
    if (array == nullptr)
        return false;
    if (!Is_UnResolve(O) && is_single(array) && !chain_empty(array)) {
        CattrT A = def_after_copies(r.m, array);
        if (A != nullptr && Get_OPC(A) == OPC_ANEWARRAY && !Is_UnResolve(A)) {
            ClassClass *C = class_at(r.m, nullptr, A, A->u.h.idx1);
            if (C == nullptr)
                return false;
            if (strcmp(C->name, "java/lang/Object") == 0)
                return true;
            char buf[128];
            object_class oc = class_of_value(r, O, buf, sizeof buf);
            if (oc.name != nullptr && strcmp(oc.name, C->name) == 0)
                return true;
            return is_subclass(oc.cb, C);
        }
    }
    if (!Is_UnResolve(O) && !chain_empty(array) && !is_single(array) && array->ref_chain.list->next != nullptr &&
        array->ref_chain.list->next->next == nullptr) {
        variable_reference a1 = array->ref_chain.list->ref, a2 = array->ref_chain.list->next->ref;
        if (a1.r.bbidx != 0 && a2.r.bbidx != 0) {
            CattrT A1 = quad_at(r.m, follow_copies(r.m, a1)), A2 = quad_at(r.m, follow_copies(r.m, a2));
            ClassClass *C1 = Get_OPC(A1) == OPC_ANEWARRAY ? class_at(r.m, nullptr, A1, A1->u.h.idx1) : nullptr;
            ClassClass *C2 = Get_OPC(A2) == OPC_ANEWARRAY ? class_at(r.m, nullptr, A2, A2->u.h.idx1) : nullptr;
            if (C1 != nullptr && C2 != nullptr && strcmp(C1->name, C2->name) == 0 && Get_OPC(O) == OPC_AALOAD) {
                CattrT F = GET_MEMCLASS_SRC1(O) == MC_LOCAL ? def_of(r.m, src1_cattr(O)) : nullptr;
                // The object comes from an array the field declares as an array of exactly C.
                if (F != nullptr && Get_OPC(F) == OPC_AGETFIELD && F->u2.fb != nullptr) {
                    const char *sig = F->u2.fb->signature;
                    size_t n = strlen(C1->name);
                    if (strncmp(sig, "[L", 2) == 0 && strncmp(sig + 2, C1->name, n) == 0 && strcmp(sig + 2 + n, ";") == 0)
                        return true;
                }
            }
        }
    }
    if (Get_OPC(O) == OPC_EALOAD && Get_OTHERS_OP(O) == 2 && T_eaload1) {
        oprnd_list *o3 = operand_n(O, 2), *t3 = operand_n(T, 2);
        if (o3 != nullptr && t3 != nullptr && Get_memclass_dunit(&o3->source) == MC_LOCAL &&
            Get_memclass_dunit(&t3->source) == MC_LOCAL && data_dunit(&o3->source) == data_dunit(&t3->source) &&
            SAME_CHAIN(o3->source.ref_chain, t3->source.ref_chain, is_single(&o3->source), is_single(&t3->source)))
            return true;
    }
    if (T_elemclass && Get_OPC(O) == OPC_EALOAD) {
        oprnd_list *o1 = operand_n(O, 0);
        CattrT L = o1 != nullptr ? def_of(r.m, &o1->source) : nullptr;
        if (L != nullptr && (Get_OPC(L) == OPC_AALOAD || Get_OPC(L) == OPC_ELEMENT_ADDRESS) &&
            GET_MEMCLASS_SRC1(L) == MC_LOCAL && GET_SRC1(L) == GET_SRC1(T) &&
            SAME_CHAIN(src1_cattr(L)->ref_chain, src1_cattr(T)->ref_chain, is_single(src1_cattr(L)), is_single(src1_cattr(T))))
            return true;
    }
    return false;
}

bool cast_redundant(ud_du_run &r, CattrT Q)
{
    data_unit *s = src1_cattr(Q);
    if (Get_memclass_dunit(s) == MC_POS_LITERAL && data_dunit(s) == 0)
        return true;
    if (Is_UnResolve(Q) || Get_memclass_dunit(s) != MC_LOCAL || def_ref(s).pos == 0)
        return false;
    ClassClass *C = class_at(r.m, nullptr, Q, Q->u.h.idx1);
    if (C == nullptr)
        return false;
    if (strcmp(C->name, "java/lang/Object") == 0)
        return true;
    CattrT O = def_after_copies(r.m, s);
    if (O == nullptr || (Get_OPC(O) != OPC_SCONST && (Get_OPC(O) != OPC_NEW || Is_UnResolve(O))))
        return false;
    char buf[8];
    object_class oc = class_of_value(r, O, buf, sizeof buf);
    return (oc.name != nullptr && strcmp(oc.name, C->name) == 0) || is_subclass(oc.cb, C);
}

// A check leaves no value behind: deleting it takes nothing from its readers.
void delete_check(ud_du_run &r, int b, int i, bool redundant)
{
    CattrT Q = r.m->bb_table[b]->ca_table[i];
    if (redundant && GET_MEMCLASS_DEST(Q) == MC_NOT_USE)
        ChangeNOP(r.m, b, i);
}

// ---------------------------------------------------------------------------------------
// R8: invocations

// From an argument copy through copies to the quadruple that made the value.
CattrT origin_of_argument(MinfoT *m, CattrT A)
{
    CattrT X = A;
    for (;;) {
        data_unit *s = src1_cattr(X);
        if (Get_memclass_dunit(s) != MC_LOCAL || chain_empty(s) || !is_single(s))
            return nullptr;
        CattrT D = def_of(m, s);
        if (D == nullptr)
            return nullptr;
        X = D;
        if (!IS_QUADRUPLE_SIMPLE_COPY(Get_OPC(X)))
            return X;
    }
}

void string_from_fresh_buffer(ud_du_run &r, int b, int i)
{
    CattrT Q = r.m->bb_table[b]->ca_table[i];
    oprnd_list *a0 = operand_n(Q, 0), *a1 = operand_n(Q, 1);
    if (a1 == nullptr)
        return;
    variable_reference r0 = def_ref(&a0->source), r1 = def_ref(&a1->source);
    if (r0.pos == 0 || r1.pos == 0)
        return;
    CattrT A0 = quad_at(r.m, r0), A1 = quad_at(r.m, r1);
    if (Get_OPC(A0) != OPC_AARGCOPY || Get_OPC(A1) != OPC_AARGCOPY)
        return;
    CattrT S = origin_of_argument(r.m, A0), B = origin_of_argument(r.m, A1);
    if (S == nullptr || B == nullptr || Get_OPC(S) != OPC_NEW || Get_OPC(B) != OPC_NEW)
        return;
    data_unit *sd = dest_cattr(S);
    if (chain_empty(sd) || !is_single(sd))
        return;
    variable_reference rs = follow_copies(r.m, def_ref(src1_cattr(A0)));
    ChangeNOP(r.m, b, i);
    ChangeNOP(r.m, r0.r.bbidx, r0.r.codeidx);
    ChangeNOP(r.m, r1.r.bbidx, r1.r.codeidx);
    if (rs.pos != 0 && quad_at(r.m, rs) == S)
        ChangeNOP(r.m, rs.r.bbidx, rs.r.codeidx);
}

bool is_arraycopy(MethodBlock *mb)
{
    return mb != nullptr && strcmp(mb->member.name, "arraycopy") == 0 &&
           strcmp(mb->member.clazz->name, "java/lang/System") == 0 &&
           strcmp(mb->member.signature, "(Ljava/lang/Object;ILjava/lang/Object;II)V") == 0;
}

void invocation(ud_du_run &r, int b, int i)
{
    BBattrT *bb = r.m->bb_table[b];
    CattrT Q = bb->ca_table[i];
    unsigned words = Q->u.h.idx2 & 0xFFu;
    if (words == 5) {
        if (is_arraycopy(invoked_method(r.m, bb, Q)) && !copt("NINLINE_ARRAYCOPY"))
            TransformMEMCOPY(r.m, bb, &bb->ca_table[i]);
    } else if (words == 2 && (QUAD(Q).tag_opc2 & TAG_OPC2_FINAL_INTEGER)) {
        string_from_fresh_buffer(r, b, i);
    }
}

// ---------------------------------------------------------------------------------------
// R9: narrowing before a narrow store

int expected_narrowing(CattrT Q)
{
    if (Get_OPC(Q) == OPC_IASTORE) {
        switch (Q->u.h.idx1) {
        case 3: return OPU_2B;
        case 4: return OPU_2S;
        case 5: return OPU_2C;
        }
        return 0;
    }
    switch (Get_OTHERS_OP(Q)) {
    case 8: case 12: return OPU_2B;
    case 9: return OPU_2S;
    case 5: return OPU_2C;
    }
    return 0;
}

void narrow_store(ud_du_run &r, int b, int i)
{
    CattrT Q = r.m->bb_table[b]->ca_table[i];
    int op = expected_narrowing(Q);
    oprnd_list *v = operand_n(Q, 2);
    if (op == 0 || v == nullptr)
        return;
    variable_reference rd = def_ref(&v->source);
    if (rd.pos == 0)
        return;
    CattrT D = quad_at(r.m, rd);
    data_unit *dd = dest_cattr(D);
    if (chain_empty(dd) || !is_single(dd) || Get_OPC(D) != OPC_IOP1 || D->u.h.idx1 != op)
        return;
    data_unit *ds = src1_cattr(D);
    bool adjacent = rd.r.bbidx == b && rd.r.codeidx + 1 == i;
    bool in_place = data_dunit(ds) == data_dunit(dd) && (ds->unit.tag & 0xFFu) == (dd->unit.tag & 0xFFu);
    if (adjacent || in_place) {
        v->source = *ds;
        if (Get_memclass_dunit(ds) == MC_LOCAL)
            MoveUDChainEntry(r.m, &v->source.ref_chain, is_single(&v->source), rd.r.bbidx, rd.r.codeidx, b, i);
        ChangeNOP(r.m, rd.r.bbidx, rd.r.codeidx);
    } else {
        D->attr = (D->attr & ~0xFFu) | OPC_IMOVE;
    }
}

// ---------------------------------------------------------------------------------------
// The first walk

void rewrite(ud_du_run &r, int b, int i)
{
    BBattrT *bb = r.m->bb_table[b];
    CattrT Q = bb->ca_table[i];
    switch (Get_OPC(Q)) {
    case OPC_ARRAYLENGTH: specialized_arraylength(r, b, i); break;
    case OPC_IMOVE: constant_forwarding(r, b, i); break;
    case OPC_ICMOVE_I: case OPC_ICMOVE_A: select_branch_fusion(r, b, i); break;
    case OPC_IOP1: redundant_01(r, Q); break;
    case OPC_AASTORE_INSTANCEOF:
        if (GET_MEMCLASS_SRC1(Q) == MC_LOCAL)
            delete_check(r, b, i, store_check_redundant(r, Q));
        break;
    case OPC_CHECKCAST: delete_check(r, b, i, cast_redundant(r, Q)); break;
    case OPC_MEMCOPY:
        AnalyzeMEMCOPY_ArgsDifferent(r.m, bb, &bb->ca_table[i]);
        AnalyzeMEMCOPY_ArgsPositive(r.m, bb, &bb->ca_table[i]);
        break;
    case OPC_VINVOKE: invocation(r, b, i); break;
    case OPC_IASTORE:
        if (Q->u.h.idx1 >= 3 && Q->u.h.idx1 <= 5)
            narrow_store(r, b, i);
        break;
    case OPC_EASTORE: narrow_store(r, b, i); break;
    default: break;
    }
}

// A liveness root: what may throw or has an effect, what leaves no local value behind (it
// exists for its effect alone), and an argument's receipt that a transfer entry performs too.
bool is_root(const ud_du_run &r, CattrT ca)
{
    unsigned opc = Get_OPC(ca);
    return r.is_exceptional || !Get_ALL_EXCEPTION_FREE(ca) || (opc_info_quadruple[opc] & OPCQ_EFFECT) ||
           opc == (unsigned)OPC_ALWAYS_LIVE || GET_MEMCLASS_DEST(ca) != MC_LOCAL || is_transfer_receipt(r.m, ca);
}

void first_walk(ud_du_run &r)
{
    for (int32_t k = r.n_order - 1; k >= 0; k--) {
        int b = r.order[k];
        if (b <= 0 || b >= r.m->n_bb || r.live_info[b] == nullptr)
            continue;
        BBattrT *bb = r.m->bb_table[b];
        for (int i = (int)bb->n_code - 1; i >= 0; i--) {
            if (Get_REMOVED(bb->ca_table[i]))
                continue;
            rewrite(r, b, i);
            CattrT ca = bb->ca_table[i];
            if (!Get_REMOVED(ca) && r.live_info[b][i] == DEAD && is_root(r, ca))
                PropagateLiveInfo(r.m, r.live_info, b, i, 1);
        }
    }
}

// ---------------------------------------------------------------------------------------
// The second walk

constexpr uint64_t level_bit(int nest)
{
    return 1ull << (63 - nest);
}

// Whether a use at block `u` lies outside level `nest` of loop `loop`.
bool outside_level(MinfoT *m, int32_t u, int loop, int nest)
{
    BBattrT *ub = m->bb_table[u];
    return !(ub->attr & BBATTR_WITHIN_LOOP) || ub->loop_id != loop || ub->nest_level > nest;
}

// The loop bookkeeping of a live quadruple: its level may go only when nothing it does reaches
// outside the level.
void loop_effects(ud_du_run &r, int b, int i, int loop, int nest)
{
    CattrT ca = r.m->bb_table[b]->ca_table[i];
    uint64_t &word = r.is_loop_delete[loop];
    unsigned props = opc_info_quadruple[Get_OPC(ca)];
    data_unit *dst = dest_cattr(ca);
    if (!Get_ALL_EXCEPTION_FREE(ca) || (props & OPCQ_LOOP_EFFECT) ||
        (Get_memclass_dunit(dst) != MC_LOCAL && !(props & OPCQ_CONTROL_TRANSFER))) {
        word &= ~level_bit(nest);
        return;
    }
    if (Get_memclass_dunit(dst) != MC_LOCAL || chain_empty(dst))
        return;
    if (is_single(dst)) {
        int32_t u = dst->ref_chain.ref.r.bbidx;
        if (Is_unreach_bbattr(r.m->bb_table[u])) {
            if (props & OPCQ_CONTROL_TRANSFER) {
                dst->unit.tag &= 0xFF00u;
                dst->unit.d.data = DU_DATA_NONE;
            } else {
                ChangeNOP(r.m, b, i);
            }
        } else if (outside_level(r.m, u, loop, nest)) {
            word &= ~level_bit(nest);
        }
        return;
    }
    for (variable_reference_list **p = &dst->ref_chain.list; *p != nullptr;) {
        int32_t u = (*p)->ref.r.bbidx;
        if (Is_unreach_bbattr(r.m->bb_table[u])) {
            *p = (*p)->next;
            continue;
        }
        if (outside_level(r.m, u, loop, nest)) {
            word &= ~level_bit(nest);
            return;
        }
        p = &(*p)->next;
    }
}

void second_walk(ud_du_run &r)
{
    for (int32_t b = r.m->n_bb - 1; b >= 0; b--) {
        if (r.live_info[b] == nullptr)
            continue;
        BBattrT *bb = r.m->bb_table[b];
        bool in_loop = (bb->attr & BBATTR_WITHIN_LOOP) != 0;
        int loop = in_loop ? bb->loop_id : -1, nest = in_loop ? bb->nest_level : -1;
        for (int i = (int)bb->n_code - 1; i >= 0; i--) {
            if (i >= (int)bb->n_code || Get_REMOVED(bb->ca_table[i]))
                continue;
            if (r.live_info[b][i] == DEAD) {
                ChangeNOP(r.m, b, i);
                continue;
            }
            if (loop >= 0 && loop < r.m->n_loops && nest >= 0 && nest < 64 && r.is_loop_delete != nullptr &&
                (r.is_loop_delete[loop] & level_bit(nest)))
                loop_effects(r, b, i, loop, nest);
            if (!Get_REMOVED(bb->ca_table[i]))
                memop_second_walk_step(r.m, b, &bb->ca_table[i], r.is_specialize);
        }
    }
}

// Bypasses the first empty innermost loop found; TRUE when one went.
bool delete_a_loop(ud_du_run &r)
{
    for (int32_t l = r.m->n_loops - 1; l >= 0; l--) {
        LinfoT *loop = r.m->loop_table[l];
        if (loop == nullptr || !(r.is_loop_delete[l] & level_bit(0)))
            continue;
        bool holds_tp = (loop->attr & LINFO_W_MMI_TP) != 0;
        if (holds_tp && !(loop->attr & LINFO_MOVABLE_MMI_TP))
            continue;
        if (!CheckDeleteLoopQuad(r.m, l, 0))
            continue;
        if (holds_tp || (loop->attr & LINFO_MMI_TP_FROM_OUTER))
            move_mmi_tp_to_succeeding_bb(r.m, loop, r.m->transfer_point_info.tp_table);
        DeleteLoopQuad(r.m, l, 0);
        r.d->dfa_attr &= ~DFA_REGENERATE_DFS;
        r.d->ndfs = 0;
        r.d->dfs_list = nullptr;
        regenerate_dfs_list(r.m);
        return true;
    }
    return false;
}

void set_up(ud_du_run &r)
{
    MinfoT *m = r.m;
    r.is_exceptional = m->n_exception_handler_entry > 0 || m->n_jsr_entry > 0;
    r.live_info = static_cast<LIVEINFO **>(scratch(m, r.d, sizeof(LIVEINFO *) * (size_t)m->n_bb));
    memset(r.live_info, 0, sizeof(LIVEINFO *) * (size_t)m->n_bb);
    // One entry per instruction of the blocks walked, counted here rather than taken from the
    // method's running instruction count, which the passes that edit blocks keep by hand.
    int32_t total = 0;
    for (int32_t b = 0; b < m->n_bb; b++) {
        BBattrT *bb = m->bb_table[b];
        if (bb->n_code != 0 && !Is_unreach_bbattr(bb))
            total += (int32_t)bb->n_code;
    }
    auto *bytes = static_cast<LIVEINFO *>(scratch(m, r.d, (size_t)total + 1));
    int32_t used = 0;
    for (int32_t b = m->n_bb - 1; b >= 0; b--) {
        BBattrT *bb = m->bb_table[b];
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        r.live_info[b] = bytes + used;
        used += (int32_t)bb->n_code;
    }
    assert(used == total);
    r.is_loop_delete = nullptr;
    if (m->n_loops > 0)
        r.is_loop_delete = static_cast<uint64_t *>(scratch(m, r.d, sizeof(uint64_t) * (size_t)m->n_loops));
    int32_t *order = nullptr;
    r.n_order = CreateDFSforDFQuadruple(m, r.d, &order);
    r.order = static_cast<int32_t *>(scratch(m, r.d, sizeof(int32_t) * (size_t)(r.n_order + 1)));
    memcpy(r.order, order, sizeof(int32_t) * (size_t)r.n_order);
    r.live_bytes = bytes;
    r.n_live_bytes = used;
}

} // namespace

int dataflow_Q_UD_DU(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, bool_t is_specialize)
{
    if (copt("NQUD_DU") || (minfo->method_attrib & MATTR_NO_UDCHAIN))
        return 0;
    jit_dataflow_open_room(dfa_attr);
    ud_du_run r{};
    r.m = minfo;
    r.d = dfa_attr;
    r.is_specialize = is_specialize;
    set_up(r);
    for (;;) {
        memset(r.live_bytes, 0, (size_t)r.n_live_bytes);
        first_walk(r);
        for (int32_t l = 0; l < minfo->n_loops && r.is_loop_delete != nullptr; l++) {
            LinfoT *loop = minfo->loop_table[l];
            r.is_loop_delete[l] = (loop == nullptr || (loop->attr & LINFO_INVALID_LOOP)) ? 0 : ~0ull;
        }
        second_walk(r);
        if (r.is_loop_delete == nullptr || !delete_a_loop(r))
            break;
    }
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
