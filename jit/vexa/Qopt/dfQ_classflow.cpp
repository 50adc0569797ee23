// Class flow over quadruples: for every local holding an object reference, the set of classes
// the object may belong to at each quadruple, used to remove type checks, null checks and
// array-store checks, fold class and method guards and bind calls. This module holds the
// pass's entry with its gates and work areas, the commands made from quadruples (Init) and the
// effect of each quadruple on the class sets that both walks share. The final walk is in
// dfQ_classflow_final.cpp, the call rules in dfQ_classflow_bind.cpp.
#include <cassert>
#include <cstring>

#include "dfQ_classflow.h"
#include "jit_cha.h"
#include "jit_frontend.h"
#include "jit_options.h"

void ChangeNOP(MinfoT *minfo, int32_t bbidx, int32_t codeidx);

namespace qclassflow {

namespace {

constexpr uint32_t SIZE_GATE = 0x80000u;
constexpr uint32_t EXACT_NONNULL = CLATTR_EXACT | CLATTR_NONNULL;
constexpr uint32_t UNRESOLVED_NEW = CLATTR_UNRESOLVED | CLATTR_EXACT | CLATTR_NONNULL;
constexpr uint32_t TESTED = CLATTR_DECLARED | CLATTR_INSTANCEOF | CLATTR_NONNULL;
// The block graph changed after the chains were built (read by the later passes).
constexpr uint32_t DFA_BLOCKS_CHANGED = 0x00400000u;
constexpr int ICMP_EQ = 2, ICMP_NE = 3;

// Descriptors of the primitive arrays by newarray code (4 to 11).
const char *const PRIMITIVE_ARRAYS[8] = {"[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J"};

Name name_of(const ClassClass *cb)
{
    return {cb->name, (int)strlen(cb->name)};
}

int entry(Walk &w, ClassClass *cb, Name n, uint32_t clattr)
{
    return classflow::class_id(w.minfo, w.comm, cb, n, clattr);
}

int entry(Walk &w, ClassClass *cb, uint32_t clattr)
{
    return entry(w, cb, name_of(cb), clattr);
}

// A class name taken from a descriptor: "Lx;" is x, an array descriptor stays as it is.
Name declared_name(const char *sig)
{
    if (sig == nullptr || *sig == '\0')
        return {};
    if (*sig == 'L')
        sig++;
    int n = (int)strlen(sig);
    if (sig[0] != 'L' && sig[0] != '[' && n > 0 && sig[n - 1] == ';')
        n--;
    return {sig, n};
}

bool same_operand(const data_unit *a, const data_unit *b)
{
    return a->unit.tag == b->unit.tag && a->unit.d.data == b->unit.d.data;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Services of the walks

MethodBlock *origin_method(const Walk &w, CattrT ca)
{
    if (QUAD(ca).mb != nullptr)
        return QUAD(ca).mb;
    return w.bb->mb != nullptr ? w.bb->mb : w.minfo->mb;
}

ClassClass *pool_class(const Walk &w, CattrT ca, unsigned idx)
{
    return classflow::resolved_class(origin_method(w, ca)->member.clazz->constantpool, idx);
}

MethodBlock *call_target(const Walk &w, CattrT ca)
{
    if (Is_UnResolve(ca))
        return nullptr;
    if (ca->u.h.idx1 == 0)
        return static_cast<MethodBlock *>(QUAD(ca).imm.ptr);
    return invoked_method(w.minfo, w.bb, ca);
}

bool is_method(const MethodBlock *mb, const char *clazz, const char *name, const char *sig)
{
    return mb != nullptr && mb->member.clazz != nullptr && strcmp(mb->member.name, name) == 0 &&
           strcmp(mb->member.signature, sig) == 0 && strcmp(mb->member.clazz->name, clazz) == 0;
}

int receiver_move(const Walk &w, int idx)
{
    for (int k = idx - 1; k >= 0; k--) {
        CattrT ca = quad(w, k);
        if (Get_REMOVED(ca))
            continue;
        const data_unit *d = dest_cattr(ca);
        if (Get_memclass_dunit(d) == MC_ARGUMENT && Get_Unified_Arg_Num(d) == 0)
            return Get_type_dunit(d) == TP_OBJECT && Get_type_dunit(src1_cattr(ca)) == TP_OBJECT ? k : -1;
    }
    return -1;
}

bool object_call_receiver(const Walk &w, int idx, int *move, int *before_run)
{
    *move = -1;
    int k = idx - 1;
    for (; k >= 0; k--) {
        CattrT ca = quad(w, k);
        if (Get_memclass_dunit(dest_cattr(ca)) != MC_ARGUMENT || !(opc_info_quadruple[Get_OPC(ca)] & OPCQ_ARGCOPY))
            break;
        if (Get_Unified_Arg_Num(dest_cattr(ca)) == 0 && *move < 0)
            *move = k;
    }
    *before_run = k;
    return *move >= 0 && k >= 0 && object_local(src1_cattr(quad(w, *move)));
}

CLASSTABLE *entry_of(Walk &w, int local, bool strict, bool preexistence)
{
    if (local < 0 || local >= w.minfo->nlocals)
        return nullptr;
    return IsOnlyOneClass(w.minfo, w.comm, w.bbidx, local, strict ? TRUE : FALSE, preexistence ? TRUE : FALSE);
}

void remove_quad(Walk &w, int idx)
{
    ChangeNOP(w.minfo, w.bbidx, idx);
}

// ---------------------------------------------------------------------------------------
// Command lists

void ReallocFunc(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, DF_CLASSFLOW *this_df)
{
    assert(Is_big_room_used_dfa_attr(comm->dfa_attr));
    const uint32_t n = minfo->bb_table[bbidx]->n_code;
    int32_t size;
    if (this_df->func_size == 0)
        size = n > 1200 ? 128 : (int32_t)(n / 400) * 32 + 32;
    else
        size = this_df->func_size * (n > 1000 ? 4 : n > 200 ? 3 : 2);
    auto *f = static_cast<classflow_command *>(classflow::work_alloc(minfo, comm->dfa_attr, sizeof(classflow_command) * (size_t)size));
    if (this_df->func_pos > 0)
        memcpy(f, this_df->func, sizeof(classflow_command) * (size_t)this_df->func_pos);
    this_df->func = f;
    this_df->func_size = size;
}

void append_command(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, classflow_command c)
{
    DF_CLASSFLOW *df = &comm->df_data[bbidx];
    if (df->func_pos + 1 > df->func_size)
        ReallocFunc(minfo, comm, bbidx, df);
    df->func[df->func_pos++] = c;
}

// ---------------------------------------------------------------------------------------
// Facts

void fact_set(Walk &w, int local, int id)
{
    if (!w.applying) {
        int bv = classflow::bvnum_of(w.minfo, w.comm, local);
        append_command(w.minfo, w.comm, w.bbidx, classflow_command{cmd_set, (uint16_t)bv, (int16_t)id, 0});
        return;
    }
    int bv = w.comm->objref2bv[local];
    if (bv >= 0)
        classflow::current_set(w.comm, w.bbidx, bv) = ABIT_llshr[id];
}

void fact_copy(Walk &w, int dst, int src)
{
    if (dst == src)
        return;
    if (!w.applying) {
        int d = classflow::bvnum_of(w.minfo, w.comm, dst), s = classflow::bvnum_of(w.minfo, w.comm, src);
        append_command(w.minfo, w.comm, w.bbidx, classflow_command{cmd_copy, (uint16_t)d, (int16_t)s, 0});
        return;
    }
    int d = w.comm->objref2bv[dst], s = w.comm->objref2bv[src];
    if (d >= 0)
        classflow::current_set(w.comm, w.bbidx, d) = s >= 0 ? classflow::current_set(w.comm, w.bbidx, s) : ABIT_llshr[0];
}

void fact_element(Walk &w, int dst, int array)
{
    if (!w.applying) {
        int d = classflow::bvnum_of(w.minfo, w.comm, dst), s = classflow::bvnum_of(w.minfo, w.comm, array);
        append_command(w.minfo, w.comm, w.bbidx, classflow_command{cmd_element, (uint16_t)d, (int16_t)s, 0});
        return;
    }
    int d = w.comm->objref2bv[dst], s = w.comm->objref2bv[array];
    if (d < 0)
        return;
    // the element of a set of several array classes is what cmd_element makes of it: unknown
    // unless every array there has one element name
    CLASSSET a = s >= 0 ? classflow::current_set(w.comm, w.bbidx, s) : ABIT_llshr[0];
    classflow::current_set(w.comm, w.bbidx, d) = classflow::element_class_set(w.minfo, w.comm, a, 0);
}

void fact_all_unknown(Walk &w)
{
    if (!w.applying) {
        append_command(w.minfo, w.comm, w.bbidx, classflow_command{cmd_all_unknown, 0, 0, 0});
        return;
    }
    for (int v = 0; v < w.comm->objrefnum; v++)
        classflow::current_set(w.comm, w.bbidx, v) = ABIT_llshr[0];
}

void fact_edge(Walk &w, int local, int target_bb, int id)
{
    if (w.applying || id == 0)
        return;
    int bv = classflow::bvnum_of(w.minfo, w.comm, local);
    append_command(w.minfo, w.comm, w.bbidx, classflow_command{cmd_edge, (uint16_t)bv, (int16_t)target_bb, (int16_t)id});
}

// ---------------------------------------------------------------------------------------
// The effect of one quadruple on the class sets

void call_result(Walk &w, CattrT ca)
{
    const int dst = GET_DEST(ca);
    if (Get_INVOKE_OP(ca) == 12) {
        fact_set(w, dst, 0);
        return;
    }
    MethodBlock *target = call_target(w, ca);
    if (is_method(target, "com/varden/jvm/ExtendedSystem", "resizeArray", "(ILjava/lang/Object;II)Ljava/lang/Object;") &&
        (ca->u.h.idx2 & 0xFFu) == 4 && w.idx >= 2) {
        // the result has the class of the array passed in
        CattrT arg = quad(w, w.idx - 2);
        if (Get_OPC(arg) == OPC_AARGCOPY && object_local(src1_cattr(arg)) &&
            Get_memclass_dunit(dest_cattr(arg)) == MC_ARGUMENT && Get_Unified_Arg_Num(dest_cattr(arg)) == 1) {
            if (GET_SRC1(arg) != dst)
                fact_copy(w, dst, GET_SRC1(arg));
            else
                fact_set(w, dst, 0);
            return;
        }
    }
    const char *sig = target != nullptr ? target->member.signature : nullptr;
    const char *close = sig != nullptr ? strchr(sig, ')') : nullptr;
    Name n = declared_name(close != nullptr ? close + 1 : nullptr);
    fact_set(w, dst, n.empty() ? 0 : entry(w, nullptr, n, CLATTR_DECLARED));
}

void transfer(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    const data_unit *d = dest_cattr(ca);
    const bool dest_local = Get_memclass_dunit(d) == MC_LOCAL;
    const int dst = dest_local ? GET_DEST(ca) : -1;
    const unsigned opc = Get_OPC(ca);
    switch (opc) {
    case OPC_JSR:
        fact_all_unknown(w);
        return;
    case OPC_NEW:
        if (!dest_local)
            return;
        if (!Is_UnResolve(ca)) {
            ClassClass *cb = ca->u.h.idx1 != 0 ? pool_class(w, ca, ca->u.h.idx1) : reinterpret_cast<ClassClass *>(ca->e.ext_attr);
            if (cb != nullptr) {
                fact_set(w, dst, entry(w, cb, EXACT_NONNULL));
                return;
            }
        }
        // the class is not loaded yet: the object's class is not known here
        fact_set(w, dst, 0);
        return;
    case OPC_ANEWARRAY:
        if (!dest_local)
            return;
        if (ClassClass *e = Is_UnResolve(ca) ? nullptr : pool_class(w, ca, ca->u.h.idx1)) {
            Name a = classflow::array_name_of(w.minfo, w.comm->dfa_attr, e->name);
            fact_set(w, dst, entry(w, nullptr, a, EXACT_NONNULL));
        } else {
            fact_set(w, dst, 0);
        }
        return;
    case OPC_MULTIANEWARRAY:
        if (!dest_local)
            return;
        if (ClassClass *a = Is_UnResolve(ca) ? nullptr : pool_class(w, ca, ca->u.h.idx1))
            fact_set(w, dst, entry(w, a, EXACT_NONNULL));
        else
            fact_set(w, dst, 0);
        return;
    case OPC_NEWARRAY: {
        if (!dest_local)
            return;
        const unsigned code = ca->u.h.idx1;
        assert(code >= 4 && code <= 11);
        fact_set(w, dst, code >= 4 && code <= 11 ? entry(w, nullptr, Name{PRIMITIVE_ARRAYS[code - 4], 2}, EXACT_NONNULL) : 0);
        return;
    }
    case OPC_SCONST:
        if (!dest_local)
            return;
        assert(Get_type_dunit(d) == TP_OBJECT);
        if (lumora_classJavaLangString != nullptr && *lumora_classJavaLangString != nullptr)
            fact_set(w, dst, entry(w, *lumora_classJavaLangString, EXACT_NONNULL));
        else
            fact_set(w, dst, entry(w, nullptr, Name{"java/lang/String", 16}, EXACT_NONNULL));
        return;
    case OPC_AGETFIELD:
    case OPC_AGETSTATIC: {
        if (!dest_local)
            return;
        const char *sig = !Is_UnResolve(ca) && ca->u2.fb != nullptr ? ca->u2.fb->signature : nullptr;
        Name n = declared_name(sig);
        fact_set(w, dst, n.empty() ? 0 : entry(w, nullptr, n, CLATTR_DECLARED));
        return;
    }
    case OPC_AALOAD:
        if (!dest_local)
            return;
        if (object_local(src1_cattr(ca)))
            fact_element(w, dst, GET_SRC1(ca));
        else
            fact_set(w, dst, 0);
        return;
    case OPC_EADDR:
        if (dest_local && Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL)
            fact_copy(w, dst, GET_SRC1(ca));
        else if (dest_local && w.obj_locals[dst])
            fact_set(w, dst, 0);
        return;
    case OPC_CHECKCAST: {
        ClassClass *c = Is_UnResolve(ca) ? nullptr : pool_class(w, ca, ca->u.h.idx1);
        if (c != nullptr && object_local(src1_cattr(ca)))
            fact_set(w, GET_SRC1(ca), entry(w, c, CLATTR_DECLARED));
        return;
    }
    default:
        break;
    }
    if (!dest_local)
        return;
    if (Get_type_dunit(d) != TP_OBJECT) {
        // a local named elsewhere as an object local and written here with another type holds
        // no object of a known class afterwards
        if (w.obj_locals[dst])
            fact_set(w, dst, 0);
        return;
    }
    if (opc == OPC_AINVOKE) {
        call_result(w, ca);
        return;
    }
    if (IS_QUADRUPLE_SIMPLE_COPY(opc) && Get_type_dunit(src1_cattr(ca)) == TP_OBJECT) {
        const data_unit *s = src1_cattr(ca);
        if (Get_memclass_dunit(s) == MC_LOCAL) {
            fact_copy(w, dst, GET_SRC1(ca));
            return;
        }
        if (Get_memclass_dunit(s) == MC_ARGUMENT) {
            int from = Get_Unified_Arg_Num(s);
            if (from < w.minfo->nlocals)
                fact_copy(w, dst, from);
            else
                fact_set(w, dst, 0);
            return;
        }
    }
    fact_set(w, dst, 0);
}

// ---------------------------------------------------------------------------------------
// Init: commands and interest

namespace {

// The instanceof at idx: an edge fact for the successor where the test succeeded when the next
// quadruple tests its result. Answers whether that compare follows.
bool init_instanceof(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    ClassClass *c = Is_UnResolve(ca) ? nullptr : pool_class(w, ca, ca->u.h.idx1);
    if (c == nullptr || !object_local(src1_cattr(ca)))
        return false;
    w.interesting = true;
    if (idx + 1 >= (int)w.bb->n_code)
        return false;
    CattrT cmp = quad(w, idx + 1);
    if (Get_OPC(cmp) != OPC_ICMP1 || Get_REMOVED(cmp) || !same_operand(src1_cattr(cmp), dest_cattr(ca)))
        return false;
    if (w.bb->n_fwd_entry == 2 && w.bb->fwd_entry[0] != w.bb->fwd_entry[1]) {
        int target = -1;
        if (cmp->u.h.idx1 == ICMP_EQ)
            target = w.bb->fwd_entry[0];
        else if (cmp->u.h.idx1 == ICMP_NE)
            target = w.bb->fwd_entry[1];
        if (target > 0)
            fact_edge(w, GET_SRC1(ca), target, entry(w, c, TESTED));
    }
    return true;
}

void init_class_guard(Walk &w, int idx)
{
    CattrT g = quad(w, idx);
    if (idx < 1 || Get_memclass_dunit(src1_cattr(g)) != MC_LOCAL)
        return;
    CattrT mt = quad(w, idx - 1);
    if (Get_OPC(mt) != OPC_LOAD_METHODTABLE || !same_operand(dest_cattr(mt), src1_cattr(g)) ||
        !object_local(src1_cattr(mt)) || g->ext_attr2 == 0)
        return;
    ClassClass *c = reinterpret_cast<methodtable *>(g->ext_attr2)->classdescriptor;
    w.interesting = true;
    if (c == nullptr || w.bb->n_fwd_entry != 2 || w.bb->fwd_entry[0] == w.bb->fwd_entry[1])
        return;
    int target = g->u.h.idx1 == ICMP_EQ ? w.bb->fwd_entry[1] : g->u.h.idx1 == ICMP_NE ? w.bb->fwd_entry[0] : -1;
    if (target > 0)
        fact_edge(w, GET_SRC1(mt), target, entry(w, c, CLATTR_EXACT));
}

bool method_guard_pattern(const Walk &w, int idx)
{
    if (idx < 2)
        return false;
    CattrT g = quad(w, idx), mbl = quad(w, idx - 1), mt = quad(w, idx - 2);
    return Get_OPC(mbl) == OPC_LOAD_METHODBLOCK && Get_OPC(mt) == OPC_LOAD_METHODTABLE &&
           Get_memclass_dunit(src1_cattr(g)) == MC_LOCAL && same_operand(dest_cattr(mbl), src1_cattr(g)) &&
           same_operand(dest_cattr(mt), src1_cattr(mbl)) && object_local(src1_cattr(mt));
}

// The array-store check at idx: removed at once when the stored value is null.
void init_store_check(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    const data_unit *v = src2_cattr(ca);
    if (Get_memclass_dunit(v) == MC_POS_LITERAL && data_dunit(v) == 0) {
        w.comm->dfa_attr->dfa_attr |= DFA_DEADSTORE_WANTED;
        remove_quad(w, idx);
        return;
    }
    if (Get_memclass_dunit(v) == MC_LOCAL && idx >= 1 && Get_OPC(quad(w, idx - 1)) == OPC_ELEMCLASSLOAD &&
        Get_memclass_dunit(src1_cattr(quad(w, idx - 1))) == MC_LOCAL)
        w.interesting = true;
}

void init_call(Walk &w, int idx)
{
    CattrT ca = quad(w, idx);
    if (Is_UnResolve(ca))
        return;
    if ((is_arraycopy_call(w, ca) || is_resize_array_call(w, ca)) && !copt("NINLINE_ARRAYCOPY")) {
        w.interesting = true;
        return;
    }
    if (copt("NQCLASSFLOW_CHANGE_INVOKE"))
        return;
    switch (Get_INVOKE_OP(ca)) {
    case INVOKE_OP_VIRTUAL:
    case INVOKE_OP_VIRTUAL_QUICK_W:
    case INVOKE_OP_INTERFACE:
    case INVOKE_OP_INTERFACE_QUICK:
        if (receiver_move(w, idx) >= 0)
            w.interesting = true;
        break;
    case INVOKE_OP_VIRTUALOBJECT_QUICK: {
        int move, before;
        if (object_call_receiver(w, idx, &move, &before))
            w.interesting = true;
        break;
    }
    default:
        break;
    }
}

void mark_object_locals(MinfoT *minfo, uint8_t *marks)
{
    auto mark = [&](const data_unit *du) {
        if (object_local(du) && data_dunit(du) < minfo->nlocals)
            marks[data_dunit(du)] = 1;
    };
    for (int b = 1; b < minfo->n_bb; b++) {
        const BBattrT *bb = minfo->bb_table[b];
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            mark(dest_cattr(ca));
            if (Get_UD_MULTIPLEOPRND(ca)) {
                for (const oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
                    mark(&l->source);
            } else {
                mark(src1_cattr(ca));
                mark(src2_cattr(ca));
            }
        }
    }
}

} // namespace

bool_t Classflow_Q_Init_Dataflow(MinfoT *minfo, GLOBAL_INFO *ginfo, int *fail)
{
    CLASSFLOW_COMMON *comm = ginfo->comm_info;
    auto *marks = static_cast<uint8_t *>(classflow::work_alloc(minfo, comm->dfa_attr, (size_t)minfo->nlocals));
    memset(marks, 0, (size_t)minfo->nlocals);
    mark_object_locals(minfo, marks);
    Walk w{minfo, ginfo, comm, false, nullptr, 0, 0, false, marks, fail, false};
    bool is_gen = comm->df_data[0].func_pos > 0;
    const bool athrow_pass = (comm->dfa_attr->dfa_attr & DFA_LATE_CLASSFLOW) && !method_option(minfo, CROPT_NINLINE_ATHROW) &&
                             minfo->n_exception_handler_entry > 0;
    const bool spec = minfo->_crinfo != nullptr && minfo->_crinfo->_spec_info != nullptr && !copt("NSPECIALIZED_OPT");
    for (int k = 0; k < comm->ndfs; k++) {
        const int b = comm->dfsp[k];
        if (b <= 0 || b >= minfo->n_bb)
            continue;
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        w.bb = bb;
        w.bbidx = b;
        for (int i = 0; i < (int)bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca))
                continue;
            w.idx = i;
            const unsigned opc = Get_OPC(ca);
            bool skip_next = false;
            switch (opc) {
            case OPC_INSTANCEOF:
                skip_next = init_instanceof(w, i);
                break;
            case OPC_CHECKCAST:
                if (!Is_UnResolve(ca) && pool_class(w, ca, ca->u.h.idx1) != nullptr && object_local(src1_cattr(ca)))
                    w.interesting = true;
                break;
            case OPC_MTADDRESSCHECK:
                init_class_guard(w, i);
                break;
            case OPC_METHODBLOCKCHECK:
                if (method_guard_pattern(w, i))
                    w.interesting = true;
                break;
            case OPC_ACMP2:
                if (spec && Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL && Get_memclass_dunit(src2_cattr(ca)) == MC_LOCAL)
                    w.interesting = true;
                break;
            case OPC_CHA_PATCH:
                if (((ca->u.h.idx1 >> 4) & 0xFu) == 1 && Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL)
                    w.interesting = true;
                break;
            case OPC_AASTORE_INSTANCEOF:
                init_store_check(w, i);
                break;
            case OPC_NULLCHECK:
                // a check of an object made here or known not null goes in the final walk
                if (Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL)
                    w.interesting = true;
                break;
            case OPC_ATHROW:
                if (athrow_pass && object_local(src1_cattr(ca)))
                    w.interesting = true;
                break;
            default:
                if (opc >= OPC_IINVOKE && opc <= OPC_VINVOKE)
                    init_call(w, i);
                break;
            }
            if (!Get_REMOVED(ca))
                transfer(w, i);
            if ((opc_info_quadruple[opc] & (OPCQ_GETFIELD | OPCQ_PUTFIELD | OPCQ_GETSTATIC | OPCQ_PUTSTATIC)) &&
                ca->u2.fb != nullptr && !Is_UnResolve(ca))
                RegisterSig2Class(minfo, ca->u2.fb->clazz);
            if (skip_next)
                i++;
        }
        if (comm->df_data[b].func_pos > 0)
            is_gen = true;
    }
    return is_gen && w.interesting ? TRUE : FALSE;
}

} // namespace qclassflow

using namespace qclassflow;

// ---------------------------------------------------------------------------------------
// The pass

namespace {

bool gated_off(MinfoT *minfo, DFA_ATTR_TYPE *dfa)
{
    if (minfo->nlocals == 0)
        return true;
    if ((minfo->method_attrib & MATTR_NO_QCLASSFLOW_WORK) && !(dfa->dfa_attr & DFA_LATE_CLASSFLOW))
        return true;
    if (copt("NQCLASSFLOW"))
        return true;
    const uint32_t size = (uint32_t)(minfo->nlocals / 2) * (uint32_t)minfo->n_bb * 16u;
    return size > SIZE_GATE;
}

// The late run's monitor information for throws turned into jumps: 0, or 1 when it cannot be
// had (the run then fails).
bool throw_monitors_wanted(MinfoT *minfo, DFA_ATTR_TYPE *dfa)
{
    return !method_option(minfo, CROPT_NINLINE_ATHROW) && (dfa->dfa_attr & DFA_LATE_CLASSFLOW) &&
           minfo->n_syncpairs > 0 && minfo->n_exception_handler_entry != 0;
}

int prepare_throw_monitors(MinfoT *minfo, DFA_ATTR_TYPE *dfa, GLOBAL_INFO *ginfo)
{
    MEM_CTR_ID_T pool = jit_wmem_init(sizeof_sync_global_info(), FALSE);
    if (pool == nullptr)
        return 1;
    auto *g = static_cast<SYNC_GLOBAL_INFO *>(jit_wmem_alloc(FALSE, pool, sizeof_sync_global_info()));
    int count = -1;
    if (g == nullptr || init_sync_global_info(minfo, g, dfa, nullptr, 0) != 0 || (count = create_sync_table(minfo, g)) < 0 ||
        (count > 0 && init_bb_sync_info(minfo, g, dfa, pool, count) != 0)) {
        jit_wmem_free(pool);
        return 1;
    }
    ginfo->athrow2goto.sync_ginfo = g;
    ginfo->athrow2goto.wsid = pool;
    ginfo->athrow2goto.n_bb_sync = minfo->n_bb;
    return 0;
}

void resolve_classes(MinfoT *minfo, CLASSTABLE_INFO *ci)
{
    for (int id = ci->n_classtable - 1; id >= 1; id--) {
        CLASSTABLE *e = &ci->classtable[id];
        if (e->clazz == nullptr)
            e->clazz = SearchClass(minfo, e->sig, (size_t)e->sig_len);
    }
}

} // namespace

int dataflow_Q_classflow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    int failed = 0;
    if (gated_off(minfo, dfa_attr))
        return 0;
    assert(!Is_big_room_used_dfa_attr(dfa_attr));
    jit_dataflow_open_room(dfa_attr);

    CLASSFLOW_COMMON comm{};
    GLOBAL_INFO ginfo{};
    ginfo.comm_info = &comm;
    comm.dfa_attr = dfa_attr;
    CLASSTABLE_INFO classinfo{nullptr, 1, 0};
    comm.classinfo = &classinfo;
    comm.old_out = nullptr;

    const int n_bb = minfo->n_bb, nlocals = minfo->nlocals;
    DF_CLASSFLOW df_on_frame[64];
    auto *df = n_bb <= 64 ? df_on_frame
                          : static_cast<DF_CLASSFLOW *>(classflow::work_alloc(minfo, dfa_attr, sizeof(DF_CLASSFLOW) * (size_t)n_bb));
    auto *o2b = static_cast<int16_t *>(classflow::work_alloc(minfo, dfa_attr, sizeof(int16_t) * (size_t)nlocals));
    auto *b2o = static_cast<int16_t *>(classflow::work_alloc(minfo, dfa_attr, sizeof(int16_t) * (size_t)nlocals));
    if (df == nullptr || o2b == nullptr || b2o == nullptr) {
        jit_dataflow_close_room(dfa_attr);
        return 1;
    }
    const bool monitors = throw_monitors_wanted(minfo, dfa_attr);
    if (monitors && prepare_throw_monitors(minfo, dfa_attr, &ginfo) != 0) {
        jit_dataflow_close_room(dfa_attr);
        return 1;
    }
    memset(df, 0, sizeof(DF_CLASSFLOW) * (size_t)n_bb);
    memset(o2b, 0xFF, sizeof(int16_t) * (size_t)nlocals);
    memset(b2o, 0xFF, sizeof(int16_t) * (size_t)nlocals);
    comm.df_data = df;
    comm.objref2bv = o2b;
    comm.bv2objref = b2o;
    comm.ndfs = minfo->n_dfs_list;
    comm.dfsp = minfo->dfs_list;

    set_method_args_type(minfo, &comm);
    set_specialized_info(minfo, &comm);
    if (!Classflow_Q_Init_Dataflow(minfo, &ginfo, &failed) || failed) {
        minfo->method_attrib |= MATTR_NO_QCLASSFLOW_WORK;
    } else if (classinfo.max_classtable >= 1) {
        Classflow_Iter_Dataflow_B(minfo, &comm);
        resolve_classes(minfo, &classinfo);
        Classflow_Q_Final_Dataflow_B(minfo, &ginfo, &failed);
        if (!failed && !copt("NQCLASSFLOW_INLINING") && !copt("NQCLASSFLOW_CHANGE_INVOKE")) {
            transform_codeattr(minfo, &ginfo, dfa_attr);
            if (minfo->cins_list != nullptr) {
                bb_renumbering(minfo, FALSE);
                minfo->method_attrib |= MATTR_NO_UDCHAIN;
                dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
            }
        }
        if (!failed && ginfo.inc_nlocals > 0) {
            dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
            minfo->nlocals = jit_local_count(minfo, minfo->nlocals + (uint32_t)ginfo.inc_nlocals, "class flow's new locals");
        }
    }
    if (dfa_attr->dfa_attr & DFA_REGENERATE_DFS) {
        dfa_attr->dfa_attr |= DFA_BLOCKS_CHANGED | DFA_DEADSTORE_WANTED;
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        dfa_attr->dfa_attr &= ~DFA_REGENERATE_DFS;
        dfa_attr->ndfs = 0;
        dfa_attr->dfs_list = nullptr;
        regenerate_dfs_list(minfo);
    }
    jit_dataflow_close_room(dfa_attr);
    if (ginfo.athrow2goto.wsid != nullptr)
        jit_wmem_free(ginfo.athrow2goto.wsid);
    if (failed) {
        minfo->method_attrib |= 0x400u;
        return 1;
    }
    return 0;
}
