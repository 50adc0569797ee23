// Class flow over quadruples, the final walk: with the class sets valid before each quadruple
// it folds instanceof tests, removes casts, null checks and array-store checks that cannot
// fail, folds class, method and class-hierarchy guards whose object's class is known, and
// hands calls to the call rules of dfQ_classflow_bind.cpp.
#include <cassert>
#include <cstring>

#include "dfQ_classflow.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_frontend.h"
#include "jit_options.h"

namespace qclassflow {

namespace {

constexpr int ICMP_EQ = 2, ICMP_NE = 3;

Name entry_name(const CLASSTABLE *e)
{
    return {e->sig, e->sig_len};
}

bool array_name(Name n)
{
    return n.len > 0 && n.p[0] == '[';
}

ClassClass *object_class()
{
    return lumora_classJavaLangObject != nullptr ? *lumora_classJavaLangObject : nullptr;
}

bool exact(const CLASSTABLE *e)
{
    return (e->clattr & CLATTR_EXACT) && !(e->clattr & CLATTR_UNRESOLVED);
}

// The class an entry proves for the code of the current block: its class pointer when that is
// the class its name denotes there; a declared interface type proves nothing (the verifier
// lets any object through it).
ClassClass *proven_class(const Walk &w, const CLASSTABLE *e)
{
    if (e == nullptr || e->clazz == nullptr || !classflow::visible_from(e->clazz, w.bb))
        return nullptr;
    return classflow::proves_nothing(e) ? nullptr : e->clazz;
}

// The class or a subclass of it, or an implementor of the interface (the machine's own test
// does not read the interface table).
bool is_subclass(ClassClass *cb, ClassClass *super)
{
    if (cb == super || lumora_is_subclass_of(cb, super, lumora_EE()))
        return true;
    if (!(super->access & ACC_INTERFACE) || cb->imethodtable == nullptr)
        return false;
    for (int i = 0; i < cb->imethodtable->icount; i++)
        if (cb->imethodtable->itable[i].classdescriptor == super)
            return true;
    return false;
}

void chains_stale(Walk &w)
{
    w.minfo->method_attrib |= MATTR_NO_UDCHAIN;
}

// The quadruple becomes a move of the int literal v into its destination.
void to_literal(Walk &w, CattrT ca, int v)
{
    ca->attr = OPC_IMOVE;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    ca->info_offset = 0;
    QUAD(ca).mb = nullptr;
    QUAD(ca).source.s.second.ref_chain.ref.pos = 0xFFFFFFFFu;
    QUAD(ca).imm.imm32 = (uint32_t)v;
    QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    QUAD(ca).tag_opc = (uint16_t)((QUAD(ca).tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND | TAG_OPC_EXCEPTION_FREE);
    data_unit lit{};
    lit.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
    lit.unit.d.data = (uint16_t)v;
    QUAD(ca).source.s.first = lit;
    chains_stale(w);
}

// Branch folding of the guard ending the block: the branch is always taken (is_jmp) or never.
void fold_branch(Walk &w, int idx, bool is_jmp)
{
    BBattrT *bb = w.bb;
    const BBidxT kept = bb->fwd_entry[is_jmp ? 1 : 0], dropped = bb->fwd_entry[is_jmp ? 0 : 1];
    remove_quad(w, idx);
    bb->fwd_entry[0] = kept;
    bb->n_fwd_entry--;
    bb->ext_attr &= ~(BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH);
    bb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
    delete_loop_exit_edge(w.minfo, bb, dropped);
    DecrementBackward(w.minfo, bb->bb_id, dropped);
    w.comm->dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
}

// A guard of the given truth under its compare condition.
void fold_guard(Walk &w, int idx, bool holds)
{
    CattrT g = quad(w, idx);
    if (idx != (int)w.bb->n_code - 1 || w.bb->n_fwd_entry != 2)
        return;
    if (g->u.h.idx1 == ICMP_EQ)
        fold_branch(w, idx, holds);
    else if (g->u.h.idx1 == ICMP_NE)
        fold_branch(w, idx, !holds);
}

bool same_operand(const data_unit *a, const data_unit *b)
{
    return a->unit.tag == b->unit.tag && a->unit.d.data == b->unit.d.data;
}

// ---------------------------------------------------------------------------------------
// Type tests, casts, checks

void final_instanceof(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    ClassClass *c = Is_UnResolve(ca) ? nullptr : pool_class(w, ca, ca->u.h.idx1);
    if (c == nullptr || !object_local(src1_cattr(ca)))
        return;
    w.interesting = true;
    const int x = GET_SRC1(ca);
    CLASSTABLE *e = entry_of(w, x, false);
    const bool nonnull = (ca->attr & ATTR_OPERAND_CHECKED) || (e != nullptr && (e->clattr & CLATTR_NONNULL));
    int result = -1;
    bool null_test = false;
    if (c == object_class()) {
        if (nonnull)
            result = 1;
        else
            null_test = true;
    } else if (ClassClass *cls = proven_class(w, e)) {
        Name cn{c->name, (int)strlen(c->name)};
        if (!array_name(entry_name(e)) && !array_name(cn)) {
            if (is_subclass(cls, c)) {
                if (nonnull)
                    result = 1;
                else
                    null_test = true;
            } else if (exact(e) && entry_of(w, x, true) != nullptr) {
                result = 0;
            }
        }
    }
    if (result >= 0) {
        to_literal(w, ca, result);
        return;
    }
    if (null_test && idx + 1 < (int)w.bb->n_code && GET_DEST(ca) != x && Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL) {
        CattrT cmp = quad(w, idx + 1);
        if (Get_OPC(cmp) == OPC_ICMP1 && !Get_REMOVED(cmp) && same_operand(src1_cattr(cmp), dest_cattr(ca))) {
            cmp->attr = (cmp->attr & ~0xFFu) | OPC_ACMP1;
            QUAD(cmp).source.s.first = *src1_cattr(ca);
            QUAD(cmp).source.s.first.ref_chain.ref.pos = 0;
            w.comm->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
            chains_stale(w);
            return;
        }
    }
    set_array_hints(ca, e);
}

// Answers whether the cast was removed.
bool final_checkcast(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    ClassClass *c = Is_UnResolve(ca) ? nullptr : pool_class(w, ca, ca->u.h.idx1);
    if (c == nullptr || !object_local(src1_cattr(ca)))
        return false;
    w.interesting = true;
    ca->attr &= ~(HINT_ARRAY | HINT_NOT_ARRAY);
    const int x = GET_SRC1(ca);
    CLASSTABLE *e = entry_of(w, x, false);
    bool proven = c == object_class();
    if (!proven && e != nullptr) {
        ClassClass *cls = proven_class(w, e);
        if (cls != nullptr && is_subclass(cls, c))
            proven = true;
        // a name is enough when the entry is exact (an allocation of a class not loaded yet)
        else if (exact(e) && entry_name(e).equals(c->name, (int)strlen(c->name)))
            proven = true;
    }
    if (proven) {
        // the operand still holds the cast class or a subclass once the cast is gone
        const int id = classflow::class_id(w.minfo, w.comm, c, Name{c->name, (int)strlen(c->name)}, CLATTR_DECLARED);
        remove_quad(w, idx);
        fact_set(w, x, id);
        return true;
    }
    set_array_hints(ca, e);
    return false;
}

void final_nullcheck(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    if (Get_memclass_dunit(src1_cattr(ca)) != MC_LOCAL)
        return;
    CLASSTABLE *e = entry_of(w, GET_SRC1(ca), true);
    if (e != nullptr && (e->clattr & CLATTR_NONNULL))
        remove_quad(w, idx);
}

// The array of the store check at idx, through the element-class load before it; -1.
int stored_array(const Walk &w, int idx)
{
    CattrT chk = quad(w, idx);
    if (idx < 1)
        return -1;
    CattrT ecl = quad(w, idx - 1);
    if (Get_OPC(ecl) != OPC_ELEMCLASSLOAD || Get_memclass_dunit(src1_cattr(ecl)) != MC_LOCAL ||
        !same_operand(dest_cattr(ecl), src1_cattr(chk)))
        return -1;
    if (Get_type_dunit(src1_cattr(ecl)) == TP_OBJECT)
        return GET_SRC1(ecl);
    for (int k = idx - 2; k >= 0; k--) {
        CattrT ca = quad(w, k);
        if (Get_OPC(ca) == OPC_EADDR && !Get_REMOVED(ca) && same_operand(dest_cattr(ca), src1_cattr(ecl)))
            return object_local(src1_cattr(ca)) ? GET_SRC1(ca) : -1;
    }
    return -1;
}

void final_store_check(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    const data_unit *v = src2_cattr(ca);
    if (Get_memclass_dunit(v) == MC_POS_LITERAL && data_dunit(v) == 0) {
        w.comm->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
        remove_quad(w, idx);
        return;
    }
    const int array = stored_array(w, idx);
    if (array < 0 || Get_memclass_dunit(v) != MC_LOCAL)
        return;
    w.interesting = true;
    CLASSTABLE *a = entry_of(w, array, false);
    if (a == nullptr || !array_name(entry_name(a)))
        return;
    bool a_exact = exact(a) && entry_of(w, array, true) != nullptr;
    Name elem = classflow::element_name(entry_name(a), 0);
    if (elem.empty())
        return;
    if (elem.is("java/lang/Object")) {
        if (a_exact) {
            w.comm->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
            remove_quad(w, idx);
        }
        return;
    }
    CLASSTABLE *val = entry_of(w, GET_SRC2(ca), false);
    if (!a_exact)
        a_exact = Is_Final_Object(elem.p, (size_t)elem.len);
    if (a_exact && val != nullptr) {
        bool ok = false;
        ClassClass *vc = proven_class(w, val);
        if (vc != nullptr && entry_name(val).equals(elem))
            ok = true;
        else if (vc != nullptr) {
            ClassClass *ec = SearchClass(w.minfo, elem.p, (size_t)elem.len);
            ok = ec != nullptr && classflow::visible_from(ec, w.bb) && is_subclass(vc, ec);
        }
        if (ok) {
            w.comm->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
            remove_quad(w, idx);
            return;
        }
    }
    set_array_hints(ca, val);
}

// ---------------------------------------------------------------------------------------
// Guards

void final_class_guard(Walk &w, int idx)
{
    CattrT g = quad(w, idx);
    if (idx < 1 || Get_memclass_dunit(src1_cattr(g)) != MC_LOCAL || g->ext_attr2 == 0)
        return;
    CattrT mt = quad(w, idx - 1);
    if (Get_OPC(mt) != OPC_LOAD_METHODTABLE || !same_operand(dest_cattr(mt), src1_cattr(g)) || !object_local(src1_cattr(mt)))
        return;
    w.interesting = true;
    CLASSTABLE *e = entry_of(w, GET_SRC1(mt), true);
    if (e == nullptr || !exact(e) || e->clazz == nullptr || !classflow::visible_from(e->clazz, w.bb))
        return;
    fold_guard(w, idx, reinterpret_cast<methodtable *>(g->ext_attr2)->classdescriptor == e->clazz);
}

void final_method_guard(Walk &w, int idx)
{
    if (idx < 2)
        return;
    CattrT g = quad(w, idx), mbl = quad(w, idx - 1), mt = quad(w, idx - 2);
    if (Get_OPC(mbl) != OPC_LOAD_METHODBLOCK || Get_OPC(mt) != OPC_LOAD_METHODTABLE ||
        Get_memclass_dunit(src1_cattr(g)) != MC_LOCAL || !same_operand(dest_cattr(mbl), src1_cattr(g)) ||
        !same_operand(dest_cattr(mt), src1_cattr(mbl)) || !object_local(src1_cattr(mt)) ||
        Get_memclass_dunit(src2_cattr(mbl)) != MC_POS_LITERAL)
        return;
    w.interesting = true;
    CLASSTABLE *e = entry_of(w, GET_SRC1(mt), true);
    if (e == nullptr || !exact(e) || e->clazz == nullptr || !classflow::visible_from(e->clazz, w.bb) ||
        e->clazz->methodtable == nullptr)
        return;
    const unsigned slot = GET_SRC2(mbl);
    if (slot >= e->clazz->methodtable_size)
        return;
    fold_guard(w, idx, e->clazz->methodtable->methods[slot] == reinterpret_cast<MethodBlock *>(g->ext_attr2));
}

void final_cha_patch(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    if (((ca->u.h.idx1 >> 4) & 0xFu) != 1 || Get_memclass_dunit(src1_cattr(ca)) != MC_LOCAL)
        return;
    w.interesting = true;
    MethodBlock *mb = Get_CHAPATCH_MB(ca);
    if (mb == nullptr || idx != (int)w.bb->n_code - 1 || w.bb->n_fwd_entry != 2)
        return;
    const int x = GET_SRC1(ca);
    auto usable = [&](const CLASSTABLE *e) {
        return e != nullptr && e->clazz != nullptr && !(e->clattr & CLATTR_UNRESOLVED) &&
               classflow::visible_from(e->clazz, w.bb) && !classflow::proves_nothing(e) &&
               e->clazz->methodtable != nullptr && !(e->clazz->access & ACC_INTERFACE);
    };
    CLASSTABLE *e = entry_of(w, x, true);
    if (usable(e) && exact(e)) {
        if (mb->member.offset < e->clazz->methodtable_size)
            Delete_CHAPATCH(w.minfo, w.comm, w.bb, idx, e->clazz, mb);
        return;
    }
    if (method_option(w.minfo, CROPT_NPREEXISTENCE))
        return;
    e = entry_of(w, x, false, true);
    if (usable(e) && mb->member.offset < e->clazz->methodtable_size &&
        Delete_CHAPATCH(w.minfo, w.comm, w.bb, idx, e->clazz, mb))
        regist_preexistence_method(w.minfo, mb, e->clazz);
}

// A compare of two incoming arguments that the compile request specialised on being the same
// object (or, reversed, different objects) folds to the branch that the assumption decides.
void final_acmp2(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    CRinfoT *cr = w.minfo->_crinfo;
    if (cr == nullptr || cr->_spec_info == nullptr || copt("NSPECIALIZED_OPT") || !object_local(src1_cattr(ca)) ||
        !object_local(src2_cattr(ca)))
        return;
    w.interesting = true;
    const CLASSTABLE *e1 = entry_of(w, GET_SRC1(ca), false, true), *e2 = entry_of(w, GET_SRC2(ca), false, true);
    if (e1 == nullptr || e2 == nullptr)
        return;
    const int a1 = (int)(e1->clattr & CLATTR_ARG_SLOT), a2 = (int)(e2->clattr & CLATTR_ARG_SLOT);
    for (const specinfoT *p = cr->_spec_info; p != nullptr; p = p->_next) {
        if ((p->_spec_attr & SPEC_ATTR_UNUSED) || p->_location_type != LOC_param_pair || !(p->_spec_type & SPEC_obj_equal))
            continue;
        const int f = p->_location_data._pair._first, g = p->_location_data._pair._second;
        if (!((f == a1 && g == a2) || (f == a2 && g == a1)))
            continue;
        if (idx != (int)w.bb->n_code - 1 || w.bb->n_fwd_entry != 2 ||
            (ca->u.h.idx1 != ICMP_EQ && ca->u.h.idx1 != ICMP_NE))
            return;
        fold_guard(w, idx, !(p->_spec_attr & SPEC_ATTR_REVERSED));
        w.comm->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
        return;
    }
}

// A throw of an object whose class is known and which cannot be null (a null would raise
// a NullPointerException instead) becomes a jump when a handler of this method certainly
// catches it.
void final_athrow(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    if (!(w.comm->dfa_attr->dfa_attr & DFA_LATE_CLASSFLOW) || method_option(w.minfo, CROPT_NINLINE_ATHROW) ||
        w.minfo->n_exception_handler_entry <= 0 || !object_local(src1_cattr(ca)) || idx != (int)w.bb->n_code - 1)
        return;
    w.interesting = true;
    CLASSTABLE *e = entry_of(w, GET_SRC1(ca), false);
    if (e == nullptr || e->sig_len <= 0 || !(e->clattr & CLATTR_NONNULL) || (e->clattr & CLATTR_UNRESOLVED))
        return;
    ClassClass *c = proven_class(w, e);
    if (c == nullptr || (c->access & ACC_INTERFACE))
        return;
    TransformATHROW2GOTO(w.minfo, w.ginfo, w.bb, &w.bb->ca_table[idx], c);
}

} // namespace

void set_array_hints(CattrT ca, const CLASSTABLE *e)
{
    ca->attr &= ~(HINT_ARRAY | HINT_NOT_ARRAY);
    if (e == nullptr || e->sig_len <= 0)
        return;
    Name n = entry_name(e);
    if (array_name(n)) {
        ca->attr |= HINT_ARRAY;
        return;
    }
    if (n.is("java/lang/Object") || n.is("java/lang/Cloneable") || n.is("java/io/Serializable"))
        return;
    ca->attr |= HINT_NOT_ARRAY;
}

bool_t Classflow_Q_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo, int *fail)
{
    CLASSFLOW_COMMON *comm = ginfo->comm_info;
    auto *marks = static_cast<uint8_t *>(classflow::work_alloc(minfo, comm->dfa_attr, (size_t)minfo->nlocals));
    memset(marks, 0, (size_t)minfo->nlocals);
    // the same marks as Init's: a local is tracked only when Init named it
    for (int v = 0; v < comm->objrefnum; v++)
        if (comm->bv2objref[v] >= 0)
            marks[comm->bv2objref[v]] = 1;
    Walk w{minfo, ginfo, comm, true, nullptr, 0, 0, false, marks, fail, false};
    const int ndfs = comm->ndfs;
    // blocks that the rewrites add (at and above the terminal's index at the start) have no
    // class-flow records and are not walked
    const int first_new = minfo->n_bb - 1;
    for (int k = 0; k < ndfs && !w.stop; k++) {
        const int b = comm->dfsp[k];
        if (b <= 0 || b >= first_new)
            continue;
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE) || comm->df_data[b].local == nullptr)
            continue;
        w.bb = bb;
        w.bbidx = b;
        for (int i = 0; i < (int)bb->n_code && !w.stop; i++) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca))
                continue;
            w.idx = i;
            const unsigned opc = Get_OPC(ca);
            switch (opc) {
            case OPC_INSTANCEOF:
                final_instanceof(w, i);
                break;
            case OPC_CHECKCAST:
                final_checkcast(w, i);
                break;
            case OPC_NULLCHECK:
                final_nullcheck(w, i);
                break;
            case OPC_AASTORE_INSTANCEOF:
                final_store_check(w, i);
                break;
            case OPC_MTADDRESSCHECK:
                final_class_guard(w, i);
                break;
            case OPC_METHODBLOCKCHECK:
                final_method_guard(w, i);
                break;
            case OPC_CHA_PATCH:
                final_cha_patch(w, i);
                break;
            case OPC_ATHROW:
                final_athrow(w, i);
                break;
            case OPC_ACMP2:
                final_acmp2(w, i);
                break;
            default:
                if (opc >= OPC_IINVOKE && opc <= OPC_VINVOKE && !final_call(w))
                    return FALSE;
                break;
            }
            // a rule may have opened slots in front of the quadruple
            i = w.idx;
            // re-read: the rules above may have rewritten or removed the quadruple
            CattrT now = bb->ca_table[i];
            if (!Get_REMOVED(now) && Get_OPC(now) != 0)
                transfer(w, i);
        }
    }
    return w.interesting ? TRUE : FALSE;
}

} // namespace qclassflow
