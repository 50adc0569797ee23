// The class-based transformations of class flow's final walk, made with the sets that describe
// the locals at each instruction: checkcasts that cannot fail go, the others are marked when
// their operand is known to be or not to be an array; instanceof becomes a constant or a null
// test and branches on constants are decided; the class and method compares of guards are
// resolved; array stores that need no store check are marked; patch guards whose receiver class
// is proven (exactly or by pre-existence) go; and for the inliner every call records the
// classes its arguments may have in its stack map.
#include <cassert>
#include <cstring>

#include "classflow_walk.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_dataflow.h"
#include "jit_options.h"

// The quadruple optimizer's removal of a quadruple with its chain entries.
void ChangeNOP(MinfoT *minfo, int32_t bbidx, int32_t codeidx);

namespace classflow {

namespace {

constexpr uint32_t CHECKCAST_NOT_ARRAY = 0x00400000u;
constexpr uint32_t CHECKCAST_ARRAY = 0x01000000u;
constexpr uint16_t TAG2_CONST = 0x0008u;
constexpr uint32_t GUARD_METHOD_CHECK = 1, GUARD_CLASS_CHECK = 2;
constexpr int NULL_TEST = 2;
constexpr uint8_t STMINFO_EXACT = 0x01, STMINFO_PARAM = 0x02, STMINFO_RARE = 0x04;
constexpr uint8_t STMINFO_TAG_CLASS = 0, STMINFO_TAG_NAME = 2;

CLASSTABLE *q(Walk &w, int local)
{
    return IsOnlyOneClass(w.minfo, w.comm, w.bbidx, local, FALSE, FALSE);
}

CLASSTABLE *qs(Walk &w, int local)
{
    return IsOnlyOneClass(w.minfo, w.comm, w.bbidx, local, TRUE, FALSE);
}

CLASSTABLE *qp(Walk &w, int local)
{
    return IsOnlyOneClass(w.minfo, w.comm, w.bbidx, local, FALSE, TRUE);
}

bool exact(const CLASSTABLE *e)
{
    return (e->clattr & CLATTR_EXACT) != 0;
}

bool resolved(const CLASSTABLE *e)
{
    return (e->clattr & CLATTR_UNRESOLVED) == 0;
}

Name name_of(const ClassClass *cb)
{
    return {cb->name, (int)strlen(cb->name)};
}

ClassClass *object_class()
{
    return lumora_classJavaLangObject != nullptr ? *lumora_classJavaLangObject : nullptr;
}

bool is_subclass(ClassClass *cb, ClassClass *super)
{
    return cb == super || lumora_is_subclass_of(cb, super, lumora_EE());
}

// The class an entry proves for code of the current block: its class pointer when that is the
// class its name denotes there (a declared interface proves only java/lang/Object); null when
// it proves nothing usable.
ClassClass *proven_class(Walk &w, const CLASSTABLE *e)
{
    if (e == nullptr || e->clazz == nullptr || !visible_from(e->clazz, w.bb))
        return nullptr;
    return proves_nothing(e) ? object_class() : e->clazz;
}

CattrT at(const Walk &w, int i)
{
    return w.bb->ca_table[i];
}

bool named_array(Name n)
{
    return n.len > 0 && n.p[0] == '[';
}

// An array of a primitive type: no loader names it differently and a value declared so is
// exactly of that type.
bool primitive_array_name(Name n)
{
    int i = 0;
    while (i < n.len && n.p[i] == '[')
        i++;
    return i > 0 && i == n.len - 1 && strchr("BCDFIJSZ", n.p[i]) != nullptr;
}

void mark_checkcast(CattrT ca, bool array)
{
    if (array)
        ca->attr = (ca->attr | CHECKCAST_ARRAY) & ~CHECKCAST_NOT_ARRAY;
    else
        ca->attr = (ca->attr | CHECKCAST_NOT_ARRAY) & ~CHECKCAST_ARRAY;
}

void regenerate_dfs(Walk &w)
{
    w.comm->dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Type tests

void final_checkcast(Walk &w, int idx, const Popped &d, ClassClass *T)
{
    CattrT ca = at(w, idx);
    bool removable = false;
    const CLASSTABLE *e = nullptr;
    if (d && d->itag == ti_lvar) {
        e = q(w, (int)d->ival);
        ClassClass *cb = proven_class(w, e);
        removable = cb != nullptr && is_subclass(cb, T);
    } else if (d && d->itag == ti_newarray) {
        const char *name = reinterpret_cast<const char *>(d->ival);
        removable = name_of(T).equals(name, (int)strlen(name));
    }
    if (!removable && e != nullptr && !entry_name(e).empty() &&
        (e->clazz == nullptr || !is_subclass(e->clazz, T))) {
        Name n = entry_name(e);
        if (named_array(n))
            mark_checkcast(ca, true);
        else if (!n.is("java/lang/Object") && !n.is("java/lang/Cloneable") && !n.is("java/io/Serializable") &&
                 !proves_nothing(e))
            mark_checkcast(ca, false);
    }
    if (removable)
        make_nop(w.bb, idx);
    Push(w.ccb, idx, ti_checkcast, reinterpret_cast<intptr_t>(T));
}

bool final_instanceof(Walk &w, int idx, const Popped &d)
{
    CattrT ca = at(w, idx);
    ClassClass *T = resolved_class(block_constant_pool(w.bb), ca->u.h.idx1);
    if (T == nullptr)
        return false;
    const int local = (int)d->ival;
    const CLASSTABLE *e = q(w, local);
    ClassClass *cb = proven_class(w, e);
    int result = -1;
    if (cb != nullptr && !named_array(entry_name(e)) && T->name[0] != '[') {
        if (is_subclass(cb, T)) {
            // not null only when every entry of the set says so
            int bv = w.comm->objref2bv[local];
            bool nonnull = bv >= 0 && all_entries_have(w.comm, current_set(w.comm, w.bbidx, bv), CLATTR_NONNULL);
            result = nonnull ? 1 : NULL_TEST;
        } else if (exact(e) && qs(w, local) != nullptr) {
            result = 0;
        }
    }
    if (result == 0 || result == 1) {
        if (!(d->tosattr & TOS_USED) && d->bbidx == w.bbidx && Get_OPC(at(w, d->codeidx)) == OPC_ALOAD) {
            make_nop(w.bb, d->codeidx);
            make_nop(w.bb, idx);
            ca->attr = OPC_ICONST;
            ca->q.uraquad.reserved3.imm32 = (uint32_t)result;
            ca->q.uraquad.reserved2 |= TAG2_CONST;
            Push(w.ccb, idx, ti_const, result);
            return true;
        }
        if (result == 0)
            return false;
        result = NULL_TEST;
    }
    if (result != NULL_TEST || idx + 1 >= (int)w.bb->n_code)
        return false;
    // x instanceof T is x != null: a branch on it on zero becomes a branch on null
    CattrT next = at(w, idx + 1);
    if (Get_OPC(next) != OPC_ICMP1 || (next->u.h.idx1 != JMP_EQ && next->u.h.idx1 != JMP_NE))
        return false;
    make_nop(w.bb, idx);
    next->attr = (next->attr & ~0xFFu) | OPC_ACMP1;
    PushItem(w.ccb, d.item);
    return true;
}

// ---------------------------------------------------------------------------------------
// Branches decided by class flow

namespace {

// Whether a compare of v with zero under `rel` branches; -1 for a relation that is not folded.
int decide(unsigned rel, int32_t v)
{
    switch (rel) {
    case JMP_EQ: return v == 0;
    case JMP_NE: return v != 0;
    case JMP_LT: return v < 0;
    case JMP_LE: return v <= 0;
    case JMP_GT: return v > 0;
    case JMP_GE: return v >= 0;
    case JMP_AB: return v != 0;
    case JMP_BL: return 0;
    default: return -1;
    }
}

} // namespace

void final_icmp1(Walk &w, int idx, const Popped &v)
{
    if (!v || v->itag != ti_const || (v->tosattr & TOS_USED) || v->bbidx != w.bbidx)
        return;
    CattrT k = at(w, v->codeidx), br = at(w, idx);
    if (Get_OPC(k) != OPC_ICONST)
        return;
    int taken = decide(br->u.h.idx1, (int32_t)v->ival);
    BBattrT *bb = w.bb;
    assert(bb->n_fwd_entry == 2);
    if (taken < 0 || bb->n_fwd_entry != 2)
        return;
    make_nop(bb, v->codeidx);
    const uintptr_t target = br->e.ext_attr;
    const int target_slot = bb->fwd_entry[1] == (BBidxT)target ? 1 : 0;
    make_nop(bb, idx);
    if (taken) {
        br->attr = OPC_GOTO;
        br->e.ext_attr = target;
    }
    keep_one_successor(w.minfo, bb, taken ? target_slot : 1 - target_slot);
    regenerate_dfs(w);
}

void final_acmp1(Walk &w, int idx, const Popped &v)
{
    CattrT ca = at(w, idx);
    const uint32_t guard = Get_OTHERS_OP(ca);
    if (guard != GUARD_METHOD_CHECK && guard != GUARD_CLASS_CHECK)
        return;
    if (!v || v->itag != ti_lvar || (v->tosattr & TOS_USED))
        return;
    const CLASSTABLE *e = qs(w, (int)v->ival);
    if (e == nullptr || !exact(e) || !resolved(e) || e->clazz == nullptr || !visible_from(e->clazz, w.bb))
        return;
    bool outcome;
    if (guard == GUARD_CLASS_CHECK) {
        outcome = *reinterpret_cast<ClassClass **>(ca->ext_attr2) == e->clazz;
    } else {
        unsigned slot = ca->q.uraquad.u1.s1.data19.mtoffset_for_acmp1;
        assert(e->clazz->methodtable != nullptr && slot < e->clazz->methodtable_size);
        if (e->clazz->methodtable == nullptr || slot >= e->clazz->methodtable_size)
            return;
        outcome = reinterpret_cast<MethodBlock *>(ca->ext_attr2) == e->clazz->methodtable->methods[slot];
    }
    bool taken;
    if (ca->u.h.idx1 == JMP_EQ) {
        taken = outcome;
    } else if (ca->u.h.idx1 == JMP_NE) {
        taken = !outcome;
    } else {
        assert(0 && "a guard compares for equality");
        w.stop = true;
        return;
    }
    if (ResolveACMP1(w.minfo, w.bb, &w.bb->ca_table[idx], v->bbidx, v->codeidx, taken))
        regenerate_dfs(w);
}

// ---------------------------------------------------------------------------------------
// Array stores

namespace {

struct Described {
    Name name;
    ClassClass *cls = nullptr;
    bool exact = false;
};

// What the stored value is.
bool describe_value(Walk &w, const TosItem &v, Described *out)
{
    switch (v.itag) {
    case ti_lvar: {
        const CLASSTABLE *e = q(w, (int)v.ival);
        if (e == nullptr)
            return false;
        out->cls = proven_class(w, e);
        out->name = proves_nothing(e) ? Name{"java/lang/Object", 16} : entry_name(e);
        return true;
    }
    case ti_aaload: {
        const CLASSTABLE *e = q(w, (int)v.ival);
        if (e != nullptr)
            out->name = element_name(entry_name(e), (int)(v.tosattr & TOS_LEVELS));
        return true;
    }
    case ti_new:
    case ti_checkcast: {
        out->cls = reinterpret_cast<ClassClass *>(v.ival);
        out->name = name_of(out->cls);
        return true;
    }
    case ti_newarray: {
        const char *s = reinterpret_cast<const char *>(v.ival);
        out->name = {s, (int)strlen(s)};
        if (out->name.is("java/lang/String"))
            out->cls = lumora_classJavaLangString != nullptr ? *lumora_classJavaLangString : nullptr;
        else if (out->name.is("java/lang/Class"))
            out->cls = lumora_classJavaLangClass != nullptr ? *lumora_classJavaLangClass : nullptr;
        return true;
    }
    case ti_anewarray:
        out->name = array_name_of(w.minfo, w.comm->dfa_attr, reinterpret_cast<ClassClass *>(v.ival)->name);
        return true;
    case ti_aaloadsig:
    case ti_ainvoke:
        out->name = descriptor_name(reinterpret_cast<const char *>(v.ival), (v.tosattr & TOS_BARE_NAME) != 0);
        return true;
    case ti_class: {
        const char *s = reinterpret_cast<FieldBlock *>(v.ival)->signature;
        out->name = {s, (int)strlen(s)};
        return true;
    }
    default:
        return false;
    }
}

// What the elements of the array are.
bool describe_element(Walk &w, const TosItem &a, Described *out)
{
    switch (a.itag) {
    case ti_lvar: {
        const CLASSTABLE *e = q(w, (int)a.ival);
        if (e == nullptr)
            return false;
        if (proves_nothing(e)) {   // an array of a declared interface may be any reference array
            out->name = {"java/lang/Object", 16};
            return true;
        }
        out->name = element_name(entry_name(e), 0);
        out->exact = exact(e) && qs(w, (int)a.ival) != nullptr;
        return !out->name.empty();
    }
    case ti_aaload: {
        const CLASSTABLE *e = q(w, (int)a.ival);
        if (e != nullptr)
            out->name = element_name(entry_name(e), (int)(a.tosattr & TOS_LEVELS) + 1);
        return !out->name.empty();
    }
    case ti_anewarray:
        out->cls = reinterpret_cast<ClassClass *>(a.ival);
        out->name = name_of(out->cls);
        out->exact = true;
        return true;
    case ti_class: {
        const char *s = reinterpret_cast<FieldBlock *>(a.ival)->signature;
        assert(s[0] == '[');
        out->name = element_name({s, (int)strlen(s)}, 0);
        return !out->name.empty();
    }
    case ti_aaloadsig: {
        Name n = descriptor_name(reinterpret_cast<const char *>(a.ival), (a.tosattr & TOS_BARE_NAME) != 0);
        out->name = element_name(n, 0);
        return !out->name.empty();
    }
    default:
        return false;
    }
}

} // namespace

void EliminateClassTypeCheckForAASTORE(MinfoT *minfo, GLOBAL_INFO *ginfo, int bbidx, int idx, CattrT cattr)
{
    Ccb *c = ginfo->ccb;
    Popped v = PopSingle(c, idx);
    PopSingle(c, idx);
    Popped a = PopSingle(c, idx);
    BBattrT *bb = minfo->bb_table[bbidx];
    CattrT *slot = &bb->ca_table[idx];
    (void)cattr;
    if (!v || _Is_Array_Type_Tested(slot))
        return;
    if (v->itag == ti_const) {
        if (v->ival == 0)
            _Set_Array_Type_Tested(slot);   // null goes into any array
        return;
    }
    Walk w{minfo, ginfo, ginfo->comm_info, c, true, bb, bbidx, FALSE, nullptr, nullptr, false};
    Described value, element;
    if (!describe_value(w, v.item, &value) || !a || !describe_element(w, a.item, &element))
        return;
    if (element.name.is("java/lang/Object")) {
        if (element.exact)
            _Set_Array_Type_Tested(slot);
        return;
    }
    if (value.name.empty() || element.name.empty())
        return;
    if (!element.exact && !final_object(element.name))
        return;
    // equal names prove the type only where no loader can name it differently
    if (value.name.equals(element.name) && primitive_array_name(value.name)) {
        _Set_Array_Type_Tested(slot);
        return;
    }
    ClassClass *vcls = value.cls != nullptr ? value.cls : SearchClass(minfo, value.name.p, (size_t)value.name.len);
    ClassClass *ecls = element.cls != nullptr ? element.cls : SearchClass(minfo, element.name.p, (size_t)element.name.len);
    if (vcls != nullptr && ecls != nullptr && visible_from(vcls, bb) && visible_from(ecls, bb) &&
        is_subclass(vcls, ecls))
        _Set_Array_Type_Tested(slot);
}

// A byte-element store whose array the flow names byte[] or boolean[] is marked with that type:
// the store then needs no test of the array's element type.
void final_byte_store(Walk &w, int idx)
{
    Ccb *c = w.ccb;
    PopSingle(c, idx);
    PopSingle(c, idx);
    Popped a = PopSingle(c, idx);
    CattrT ca = at(w, idx);
    Described array;
    if (ca->u.h.idx1 != 3 || !a || !describe_value(w, a.item, &array))
        return;
    if (array.name.is("[B"))
        Set_BYTE_STORE_ARRAY(ca, T_BYTE);
    else if (array.name.is("[Z"))
        Set_BYTE_STORE_ARRAY(ca, T_BOOLEAN);
}

// ---------------------------------------------------------------------------------------
// Patch guards

namespace {

bool slot_within(const ClassClass *cb, const MethodBlock *mb)
{
    return cb->methodtable != nullptr && !(cb->access & ACC_INTERFACE) && mb->member.offset < cb->methodtable_size;
}

} // namespace

void final_cha_patch(Walk &w, int idx)
{
    CattrT ca = at(w, idx);
    const unsigned op = ca->u.h.idx1;
    if (((op >> 4) & 0xFu) != 1 || ((op >> 12) & 0x3u) != 1)
        return;
    const int receiver = (int)ca->e.ext_attr;
    MethodBlock *mb = Get_CHAPATCH_MB(ca);
    if (receiver < 0 || receiver >= w.minfo->nlocals || mb == nullptr)
        return;
    const CLASSTABLE *e = qs(w, receiver);
    if (e != nullptr && exact(e) && resolved(e) && e->clazz != nullptr && visible_from(e->clazz, w.bb)) {
        if (slot_within(e->clazz, mb))
            Delete_CHAPATCH(w.minfo, w.comm, w.bb, idx, e->clazz, mb);
        return;
    }
    if (method_option(w.minfo, CROPT_NPREEXISTENCE))
        return;
    e = qp(w, receiver);
    if (e != nullptr && resolved(e) && e->clazz != nullptr && !proves_nothing(e) && visible_from(e->clazz, w.bb) &&
        slot_within(e->clazz, mb) && Delete_CHAPATCH(w.minfo, w.comm, w.bb, idx, e->clazz, mb))
        regist_preexistence_method(w.minfo, mb, e->clazz);
}

// ---------------------------------------------------------------------------------------
// Stack maps of calls and throws

namespace {

stackmap_info *new_record(MinfoT *minfo, CLASSFLOW_COMMON *comm)
{
    auto *r = static_cast<stackmap_info *>(perm_alloc(minfo, comm->dfa_attr, sizeof(stackmap_info)));
    memset(r, 0, sizeof *r);
    return r;
}

// One record for a class known by name: its class when the compilation knows one, else the name.
stackmap_info *record_for_name(MinfoT *minfo, CLASSFLOW_COMMON *comm, Name n, bool is_exact)
{
    if (n.empty())
        return nullptr;
    stackmap_info *r = new_record(minfo, comm);
    r->stminfo_attr = is_exact ? STMINFO_EXACT : 0;
    if (ClassClass *cb = SearchClass(minfo, n.p, (size_t)n.len)) {
        r->tag = STMINFO_TAG_CLASS;
        r->u.ptr = cb;
    } else {
        r->tag = STMINFO_TAG_NAME;
        r->u.ptr = const_cast<char *>(n.p);
        r->other_info1 = (uint16_t)n.len;
    }
    return r;
}

stackmap_info *record_for_class(MinfoT *minfo, CLASSFLOW_COMMON *comm, ClassClass *cb, bool is_exact)
{
    assert(cb != nullptr);
    if (cb == nullptr)
        return nullptr;
    stackmap_info *r = new_record(minfo, comm);
    r->stminfo_attr = is_exact ? STMINFO_EXACT : 0;
    r->tag = STMINFO_TAG_CLASS;
    r->u.ptr = cb;
    return r;
}

// One record per class of a local's set, the lowest id first.
stackmap_info *records_for_local(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, int local)
{
    int bv = comm->objref2bv[local];
    if (bv < 0)
        return nullptr;
    CLASSSET set = current_set(comm, bbidx, bv);
    if (set == 0 || (set & ABIT_llshr[0]))
        return nullptr;
    stackmap_info *list = nullptr;
    int n = 0;
    const CLASSTABLE *last = nullptr;
    const CLASSTABLE_INFO *ci = comm->classinfo;
    for (int id = ci->n_classtable - 1; id >= 1; id--) {
        if (!(set & ABIT_llshr[id]))
            continue;
        const CLASSTABLE *e = &ci->classtable[id];
        stackmap_info *r = new_record(minfo, comm);
        r->stminfo_attr = exact(e) ? STMINFO_EXACT : 0;
        if (e->clattr & CLATTR_RARE) {
            r->stminfo_attr |= STMINFO_RARE;
            r->u3.bblist = append_bblist(nullptr, e->rare_bb, minfo->wsid_dataflow);
        }
        if (e->clazz != nullptr) {
            r->tag = STMINFO_TAG_CLASS;
            r->u.ptr = e->clazz;
        } else {
            r->tag = STMINFO_TAG_NAME;
            r->u.ptr = const_cast<char *>(e->sig);
            r->other_info1 = (uint16_t)e->sig_len;
        }
        r->u2.next = list;
        list = r;
        last = e;
        n++;
    }
    if (n == 1 && (last->clattr & CLATTR_INIT_ARG)) {
        list->stminfo_attr |= STMINFO_PARAM;
        list->other_info2 = (uint16_t)(last->clattr & CLATTR_ARG_SLOT);
    }
    return list;
}

stackmap_info *records_for(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, const TosItem &t)
{
    switch (t.itag) {
    case ti_lvar:
        return records_for_local(minfo, comm, bbidx, (int)t.ival);
    case ti_new:
    case ti_multianewarray:
        return record_for_class(minfo, comm, reinterpret_cast<ClassClass *>(t.ival), true);
    case ti_checkcast:
        return record_for_class(minfo, comm, reinterpret_cast<ClassClass *>(t.ival), false);
    case ti_anewarray:
        return record_for_name(minfo, comm,
                               array_name_of(minfo, comm->dfa_attr, reinterpret_cast<ClassClass *>(t.ival)->name),
                               true);
    case ti_newarray: {
        const char *s = reinterpret_cast<const char *>(t.ival);
        return record_for_name(minfo, comm, {s, (int)strlen(s)}, true);
    }
    case ti_ainvoke:
    case ti_aaloadsig:
        return record_for_name(minfo, comm,
                               descriptor_name(reinterpret_cast<const char *>(t.ival), (t.tosattr & TOS_BARE_NAME) != 0),
                               false);
    case ti_class:
        return record_for_name(minfo, comm, descriptor_name(reinterpret_cast<FieldBlock *>(t.ival)->signature, false),
                               false);
    case ti_aaload: {
        int bv = comm->objref2bv[t.ival];
        if (bv < 0)
            return nullptr;
        CLASSSET elements = element_class_set(minfo, comm, current_set(comm, bbidx, bv), (int)(t.tosattr & TOS_LEVELS));
        int id = GetFirstBit(elements);
        if (id == 0)
            return nullptr;
        return record_for_name(minfo, comm, entry_name(&comm->classinfo->classtable[id]), false);
    }
    default:
        return nullptr;
    }
}

} // namespace

void SetInvokeArgsType(MinfoT *minfo, CLASSFLOW_COMMON *comm, CattrT *cattr, Ccb *ccb, int idx, int n)
{
    (void)idx;
    if (n < 1)
        return;
    if (ccb->tostop < n) {
        ccb->tostop = 0;
        return;
    }
    const int items = ccb->tostop;
    auto *map = reinterpret_cast<stackmap *>((*cattr)->e.ext_attr);
    if (map == nullptr || map[0].u.n < (unsigned)items)
        map = static_cast<stackmap *>(perm_alloc(minfo, comm->dfa_attr, sizeof(stackmap) * (size_t)(items + 1)));
    memset(map, 0, sizeof(stackmap) * (size_t)(items + 1));
    map[0].u.n = (unsigned)items;
    (*cattr)->e.ext_attr = reinterpret_cast<uintptr_t>(map);
    for (int pos = items - n + 1; pos <= items; pos++) {
        const TosItem &t = ccb->tos[pos - 1];
        if (t.itype == tt_double) {
            assert(pos < items && ccb->tos[pos].itype == tt_double);
            pos++;
            continue;
        }
        map[pos].u.info = records_for(minfo, comm, ccb->cur_bbidx, t);
    }
    ccb->tostop = items - n;
}

} // namespace classflow

using namespace classflow;

bool_t Delete_CHAPATCH(MinfoT *minfo, CLASSFLOW_COMMON *comm, BBattrT *BB, int idx, ClassClass *clazz, MethodBlock *mb)
{
    if (copt("NCLASSFLOW_DELETE_CHA"))
        return FALSE;
    CattrT ca = BB->ca_table[idx];
    const uint32_t slot = mb->member.offset;
    const bool result =
        clazz->methodtable != nullptr && slot < clazz->methodtable_size && clazz->methodtable->methods[slot] == mb;
    int keep;
    switch (Get_CHAPATCH_OP(ca)) {
    case CHAPATCH_OP_FALL_PATH: keep = result ? 0 : 1; break;
    case CHAPATCH_OP_JUMP_PATH: keep = result ? 1 : 0; break;
    default: return FALSE;
    }
    assert(BB->n_fwd_entry == 2);
    if (minfo->method_attrib & MATTR_QUADRUPLE)
        ChangeNOP(minfo, BB->bb_id, idx);
    else
        make_nop(BB, idx);
    const BBidxT other = BB->fwd_entry[1 - keep];
    BB->fwd_entry[0] = BB->fwd_entry[keep];
    BB->n_fwd_entry--;
    BB->ext_attr &= ~(BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH);
    BB->attr &= ~BBATTR_PRIOR_JUMP_PATH;
    if (!result)
        BB->ext_attr |= BBEXT_GUARD_TO_PATCH;
    minfo->bb_table[BB->fwd_entry[0]]->ext_attr &= ~(BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2);
    delete_loop_exit_edge(minfo, BB, other);
    DecrementBackward(minfo, BB->bb_id, other);
    DFA_ATTR_TYPE *dfa = comm != nullptr ? comm->dfa_attr : minfo->dfa_attr;
    dfa->dfa_attr |= DFA_REGENERATE_DFS;
    return TRUE;
}
