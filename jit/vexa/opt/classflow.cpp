// Class flow over the bytecode-level IR: for every reference-holding local, the set of classes
// the object in it may belong to, block by block. This module holds the per-method class table,
// the class-set lattice with the command interpreter and its iteration to a fixed point, and the
// single-class query (the quadruple-level class flow uses them too). The walks that write the
// commands and use the results are in classflow_walk.cpp and classflow_final.cpp, the pass's
// entry with its gates and work areas in classflow_driver.cpp.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classflow_walk.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_dataflow.h"
#include "jit_options.h"

namespace classflow {

namespace {

const char STRING_NAME[] = "java/lang/String";
const char OBJECT_NAME[] = "java/lang/Object";
const char CLASS_NAME[] = "java/lang/Class";

constexpr size_t MAX_DISTRUSTED = 16;
constexpr uint32_t ATTR_SPECIALIZED_READ = 0x08000000u;

// Names the built-in final-class table lists although their loaded class is not final: the
// table's word is not taken for them again (process-wide, written under the compile lock).
char distrusted[MAX_DISTRUSTED][64];
size_t n_distrusted;

bool is_distrusted(Name n)
{
    for (size_t i = 0; i < n_distrusted; i++)
        if (n.equals(distrusted[i], (int)strlen(distrusted[i])))
            return true;
    return false;
}

void distrust(const char *name)
{
    if (n_distrusted < MAX_DISTRUSTED && strlen(name) < sizeof distrusted[0] && !is_distrusted({name, (int)strlen(name)}))
        strcpy(distrusted[n_distrusted++], name);
}

bool final_name(Name n)
{
    return Is_Final_Class(n.p, (size_t)n.len) && !is_distrusted(n);
}

} // namespace

// An array name whose elements are of a final type, or a final class name.
bool final_object(Name n)
{
    if (n.len == 0 || n.p[0] != '[')
        return final_name(n);
    if (!Is_Final_Object(n.p, (size_t)n.len))
        return false;
    int i = 0;
    while (i < n.len && n.p[i] == '[')
        i++;
    return n.p[i] != 'L' || !is_distrusted({n.p + i + 1, n.len - i - 2});
}

namespace {

bool is_array_name(Name n)
{
    return n.len > 0 && n.p[0] == '[';
}

// The consistency check of the built-in table against a class the pass meets.
void check_final_database(const CLASSTABLE *data)
{
    const ClassClass *cb = data->clazz;
    if (cb == nullptr || (cb->access & ACC_FINAL) || cb->name == nullptr)
        return;
    size_t len = strlen(cb->name);
    if (!Is_Final_Class(cb->name, len) || is_distrusted({cb->name, (int)len}))
        return;
    fprintf(stderr,
            "!!! FINAL_CLASS_DATABASE is incorrect!\n!!! Please remove the following class\n!!! from "
            "FINAL_CLASS_DATABASE(jit_classutil)\n!!! on this JDK version!\n\nincorrect class : \"%s\" is not a "
            "final class.\n",
            cb->name);
    distrust(cb->name);
}

ClassClass *vm_class(ClassClass **cell)
{
    return cell != nullptr ? *cell : nullptr;
}

bool canonical(CLASSTABLE *data)
{
    Name n{data->sig, data->sig_len};
    ClassClass *cb;
    const char *literal;
    if (n.is(STRING_NAME)) {
        cb = vm_class(lumora_classJavaLangString);
        literal = STRING_NAME;
        data->clattr = (data->clattr | CLATTR_EXACT) & ~CLATTR_DECLARED;
    } else if (n.is(OBJECT_NAME)) {
        cb = vm_class(lumora_classJavaLangObject);
        literal = OBJECT_NAME;
    } else if (n.is(CLASS_NAME)) {
        cb = vm_class(lumora_classJavaLangClass);
        literal = CLASS_NAME;
        data->clattr = (data->clattr | CLATTR_EXACT) & ~CLATTR_DECLARED;
    } else {
        return false;
    }
    assert(data->clazz == nullptr || data->clazz == cb);
    data->clazz = cb;
    data->sig = literal;
    return true;
}

void make_exact(uint32_t &clattr)
{
    clattr = (clattr | CLATTR_EXACT) & ~CLATTR_DECLARED;
}

int add_entry(MinfoT *minfo, CLASSTABLE_INFO *ci, const CLASSTABLE *data, DFA_ATTR_TYPE *dfa)
{
    if (ci->n_classtable >= ci->max_classtable) {
        if (ci->max_classtable != 0)
            return 0;   // full: the value is unknown
        auto *t = static_cast<CLASSTABLE *>(work_alloc(minfo, dfa, sizeof(CLASSTABLE) * CLASSTABLE_MAX));
        memset(t, 0, sizeof(CLASSTABLE) * CLASSTABLE_MAX);
        if (ci->n_classtable > 1)
            memcpy(t, ci->classtable, sizeof(CLASSTABLE) * (size_t)ci->n_classtable);
        ci->classtable = t;
        ci->max_classtable = CLASSTABLE_MAX;
    }
    int id = ci->n_classtable++;
    CLASSTABLE *e = &ci->classtable[id];
    *e = *data;
    e->rare_bb = nullptr;
    if (e->clazz != nullptr)
        RegisterSig2Class(minfo, e->clazz);
    return id;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Names and rooms

bool Name::equals(const char *s, int n) const
{
    if (p == nullptr || s == nullptr || len != n)
        return false;
    if (n == 0)
        return true;
    return p[n - 1] == s[n - 1] && memcmp(p, s, (size_t)n - 1) == 0;
}

bool Name::is(const char *literal) const
{
    return equals(literal, (int)strlen(literal));
}

Name entry_name(const CLASSTABLE *e)
{
    return {e->sig, e->sig_len};
}

Name descriptor_name(const char *s, bool bare)
{
    if (s == nullptr)
        return {};
    int n = (int)strlen(s);
    if (bare || n == 0 || s[0] != 'L')
        return {s, n};
    return {s + 1, s[n - 1] == ';' ? n - 2 : n - 1};
}

Name element_name(Name array, int level)
{
    if (array.empty() || level >= array.len || array.p[level] != '[')
        return {};
    const char *p = array.p + level + 1;
    int n = array.len - level - 1;
    if (n >= 2 && p[0] == 'L' && p[n - 1] == ';')
        return {p + 1, n - 2};
    return {p, n};
}

Name array_name_of(MinfoT *minfo, DFA_ATTR_TYPE *dfa, const char *name)
{
    size_t n = strlen(name);
    bool array = name[0] == '[';
    size_t len = array ? n + 1 : n + 3;
    auto *s = static_cast<char *>(perm_alloc(minfo, dfa, len + 1));
    if (array) {
        s[0] = '[';
        memcpy(s + 1, name, n);
    } else {
        s[0] = '[';
        s[1] = 'L';
        memcpy(s + 2, name, n);
        s[n + 2] = ';';
    }
    s[len] = '\0';
    return {s, (int)len};
}

void *work_alloc(MinfoT *minfo, DFA_ATTR_TYPE *dfa, size_t bytes)
{
    return jit_dataflow_room_alloc(minfo, dfa, bytes);
}

void *perm_alloc(MinfoT *minfo, DFA_ATTR_TYPE *dfa, size_t bytes)
{
    return jit_dataflow_perm_alloc(minfo, dfa, (int32_t)((bytes + 7) & ~size_t(7)));
}

// ---------------------------------------------------------------------------------------
// Sets, commands and tracked locals

bool all_entries_have(CLASSFLOW_COMMON *comm, CLASSSET set, uint32_t bits)
{
    if (set == 0 || (set & ABIT_llshr[0]))
        return false;
    const CLASSTABLE_INFO *ci = comm->classinfo;
    for (int id = 1; id < ci->n_classtable; id++)
        if ((set & ABIT_llshr[id]) && (ci->classtable[id].clattr & bits) != bits)
            return false;
    return true;
}

bool proves_nothing(const CLASSTABLE *e)
{
    if (e->clazz == nullptr || (e->clattr & (CLATTR_EXACT | CLATTR_INSTANCEOF)))
        return false;
    const ClassClass *base = e->clazz;
    while (base != nullptr && (base->attribute_flags & CCF_IS_ARRAY))
        base = base->component_class;
    return base != nullptr && (base->access & ACC_INTERFACE);
}

bool visible_from(const ClassClass *cls, const BBattrT *bb)
{
    return cls != nullptr && (cbLoader(cls) == nullptr || cbLoader(cls) == cbLoader(bb->mb->member.clazz));
}

int class_id(MinfoT *minfo, CLASSFLOW_COMMON *comm, ClassClass *clazz, Name name, uint32_t clattr)
{
    if (name.empty())
        return 0;
    CLASSTABLE data{clazz, name.p, name.len, clattr, nullptr};
    return GetID_ClassTable(minfo, comm->classinfo, &data, comm->dfa_attr);
}

CLASSSET element_class_set(MinfoT *minfo, CLASSFLOW_COMMON *comm, CLASSSET array, int level)
{
    const CLASSSET unknown = ABIT_llshr[0];
    if (array == 0 || (array & unknown))
        return unknown;
    const CLASSTABLE_INFO *ci = comm->classinfo;
    Name element;
    for (int id = 1; id < ci->n_classtable; id++) {
        if (!(array & ABIT_llshr[id]))
            continue;
        Name e = element_name(entry_name(&ci->classtable[id]), level);
        if (e.empty())
            return unknown;
        // a merge of differently typed arrays: no element class all of them share
        if (!element.empty() && !element.equals(e))
            return unknown;
        element = e;
    }
    if (element.empty())
        return unknown;
    return ABIT_llshr[class_id(minfo, comm, nullptr, element, CLATTR_DECLARED)];
}

int bvnum_of(MinfoT *minfo, CLASSFLOW_COMMON *comm, int local)
{
    assert(local >= 0 && local < minfo->nlocals);
    if (comm->objref2bv[local] < 0) {
        assert(comm->objrefnum < 0x7FFF);
        comm->bv2objref[comm->objrefnum] = (int16_t)local;
        comm->objref2bv[local] = comm->objrefnum++;
    }
    return comm->objref2bv[local];
}

void ReallocFunc(MinfoT *minfo, CLASSFLOW_COMMON *comm, DF_CLASSFLOW *this_df)
{
    int32_t size = this_df->func_size == 0 ? 16 : this_df->func_size * 2;
    auto *f = static_cast<COMMAND *>(work_alloc(minfo, comm->dfa_attr, sizeof(COMMAND) * (size_t)size));
    if (this_df->func_pos > 0)
        memcpy(f, this_df->func, sizeof(COMMAND) * (size_t)this_df->func_pos);
    this_df->func = f;
    this_df->func_size = size;
}

void append_command(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, COMMAND c)
{
    DF_CLASSFLOW *df = &comm->df_data[bbidx];
    if (df->func_pos >= df->func_size)
        ReallocFunc(minfo, comm, df);
    df->func[df->func_pos++] = c;
}

CLASSSET &current_set(CLASSFLOW_COMMON *comm, int bbidx, int bvnum)
{
    return comm->df_data[bbidx].local[bvnum].in;
}

namespace {

// One block's commands on out = in; `any` (optional) takes every set each local holds on the
// way, for the handlers of a try region.
bool_t execute_block(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, CONDITIONAL_EDGE *edge, CLASSSET *any)
{
    const int n = comm->objrefnum;
    if (comm->old_out == nullptr && n > 0)
        comm->old_out = static_cast<CLASSSET *>(work_alloc(minfo, comm->dfa_attr, sizeof(CLASSSET) * (size_t)n));
    DF_CLASSFLOW *df = &comm->df_data[bbidx];
    for (int i = 0; i < n; i++) {
        comm->old_out[i] = df->local[i].out;
        df->local[i].out = df->local[i].in;
        if (any != nullptr)
            any[i] = df->local[i].in;
    }
    edge->classbv = 0;
    for (int k = 0; k < df->func_pos; k++) {
        const COMMAND &c = df->func[k];
        switch (c.cmd) {
        case cmd_set:
            assert(c.s1 >= 0 && c.s1 < CLASSTABLE_MAX);
            df->local[c.lvar].out = ABIT_llshr[c.s1];
            break;
        case cmd_copy:
            df->local[c.lvar].out = df->local[c.s1].out;
            break;
        case cmd_element:
            df->local[c.lvar].out = element_class_set(minfo, comm, df->local[c.s1].out, c.s2);
            break;
        case cmd_edge:
            edge->lvar = c.lvar;
            edge->true_BB = (uint16_t)c.s1;
            edge->classbv = (uint8_t)c.s2;
            continue;
        case cmd_all_unknown:
            for (int i = 0; i < n; i++) {
                df->local[i].out = ABIT_llshr[0];
                if (any != nullptr)
                    any[i] |= ABIT_llshr[0];
            }
            continue;
        default:
            assert(0 && "unknown class-flow command");
            continue;
        }
        if (any != nullptr)
            any[c.lvar] |= df->local[c.lvar].out;
    }
    for (int i = 0; i < n; i++)
        if (df->local[i].out != comm->old_out[i])
            return TRUE;
    return FALSE;
}

bool in_try_region(const BBattrT *bb)
{
    return bb->try_region_no >= 0 || Is_intry_bbattr(bb);
}

} // namespace

} // namespace classflow

using namespace classflow;

// ---------------------------------------------------------------------------------------
// Class table

int GetID_ClassTable(MinfoT *minfo, CLASSTABLE_INFO *ci, CLASSTABLE *data, DFA_ATTR_TYPE *dfa)
{
    assert(Is_big_room_used_dfa_attr(dfa));
    check_final_database(data);
    Name n{data->sig, data->sig_len};
    if (!is_array_name(n) && canonical(data)) {
        for (int id = ci->n_classtable - 1; id >= 1; id--) {
            const CLASSTABLE *e = &ci->classtable[id];
            if (e->clazz == data->clazz && e->clattr == data->clattr && Name{e->sig, e->sig_len}.equals(data->sig, data->sig_len))
                return id;
        }
        return add_entry(minfo, ci, data, dfa);
    }
    if (data->sig_len >= 16 && (reinterpret_cast<uintptr_t>(data->sig) & 3u)) {
        auto *copy = static_cast<char *>(perm_alloc(minfo, dfa, (size_t)((data->sig_len + 8) & ~7)));
        memcpy(copy, data->sig, (size_t)data->sig_len);
        copy[data->sig_len] = '\0';
        data->sig = copy;
        n.p = copy;
    }
    const bool array = is_array_name(n);
    if (!(data->clattr & CLATTR_EXACT)) {
        // a class pointer decides by its own flag: the table's word does not count against it
        bool exact = array ? final_object(n) : data->clazz != nullptr ? (data->clazz->access & ACC_FINAL) != 0
                                                                        : final_name(n);
        if (exact)
            make_exact(data->clattr);
    }
    for (int id = ci->n_classtable - 1; id >= 1; id--) {
        CLASSTABLE *e = &ci->classtable[id];
        if (data->clazz != nullptr) {
            if (e->clazz == data->clazz) {
                if (e->clattr == data->clattr)
                    return id;
                continue;
            }
            // an entry of another class of the same name (another loader) is another class
            if (e->clazz != nullptr || !n.equals(e->sig, e->sig_len))
                continue;
            e->clazz = data->clazz;
            if (!array && (data->clazz->access & ACC_FINAL))
                make_exact(e->clattr);
            if (e->clattr == data->clattr)
                return id;
        } else if (n.equals(e->sig, e->sig_len)) {
            if (e->clazz != nullptr) {
                data->clazz = e->clazz;
                if (!array && (e->clazz->access & ACC_FINAL))
                    make_exact(data->clattr);
            }
            if (e->clattr == data->clattr)
                return id;
        }
    }
    return add_entry(minfo, ci, data, dfa);
}

int GetFirstBit(CLASSSET set)
{
    if (set == 0)
        return 0;
    for (int byte = 0; byte < 8; byte++) {
        unsigned b = (unsigned)(set >> (56 - 8 * byte)) & 0xFFu;
        if (b == 0)
            continue;
        for (int bit = 0; bit < 8; bit++)
            if (b & (0x80u >> bit))
                return 8 * byte + bit;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Iteration

bool_t ExecuteFlowFunc(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, CONDITIONAL_EDGE *edge_info)
{
    return execute_block(minfo, comm, bbidx, edge_info, nullptr);
}

namespace {

// The block's out sets go into the in sets of its successors (a subroutine entry named by the
// pseudo entry block starts unknown); a successor is queued once some block changed.
void pass_to_successors(MinfoT *minfo, CLASSFLOW_COMMON *comm, int b, bool_t change, uint32_t *worklist)
{
    BBattrT *bb = minfo->bb_table[b];
    const int n = comm->objrefnum;
    if ((bb->ext_attr & 0x102000u) == BBEXT_TRANSFER_GLUE_LAST)
        return;
    for (int i = bb->n_fwd_entry - 1; i >= 0; i--) {
        int s = bb->fwd_entry[i];
        if (s < 0) {
            for (int v = 0; v < n; v++)
                comm->df_data[-s].local[v].in = ABIT_llshr[0];
            continue;
        }
        if (change)
            BV_SET(worklist, s);
        for (int v = 0; v < n; v++)
            comm->df_data[s].local[v].in |= comm->df_data[b].local[v].out;
    }
}

// The class of an instanceof or guard edge: exactly it where the block is the only
// predecessor, else in addition.
void apply_edge(MinfoT *minfo, CLASSFLOW_COMMON *comm, const CONDITIONAL_EDGE &edge)
{
    CLASSSET &in = comm->df_data[edge.true_BB].local[edge.lvar].in;
    if (minfo->bb_table[edge.true_BB]->n_bwd_entry == 1)
        in = ABIT_llshr[edge.classbv];
    else
        in |= ABIT_llshr[edge.classbv];
}

// The handlers' entry sets take in `any`; TRUE when one of them grew (it is queued).
bool_t feed_handlers(MinfoT *minfo, CLASSFLOW_COMMON *comm, const CLASSSET *any, int n_handlers, uint32_t *worklist)
{
    BBattrT *bb0 = minfo->bb_table[0];
    bool_t grown_any = FALSE;
    for (int h = 1; h <= n_handlers && h < bb0->n_fwd_entry; h++) {
        int hb = bb0->fwd_entry[h];
        if (hb <= 0)
            continue;
        bool grown = false;
        for (int v = 0; v < comm->objrefnum; v++) {
            CLASSSET &in = comm->df_data[hb].local[v].in;
            if ((in | any[v]) != in) {
                in |= any[v];
                grown = true;
            }
        }
        if (grown) {
            BV_SET(worklist, hb);
            grown_any = TRUE;
        }
    }
    return grown_any;
}

} // namespace

// Forward iteration of the command lists to a fixed point. A handler's entry sets take in every
// set the locals of a try region hold anywhere in it (an exception may leave a block at any
// instruction), besides the method entry's.
void Classflow_Iter_Dataflow_B(MinfoT *minfo, CLASSFLOW_COMMON *comm)
{
    const int n_bb = minfo->n_bb, n = comm->objrefnum;
    DFA_ATTR_TYPE *dfa = comm->dfa_attr;
    _localset *sets = nullptr;
    if (n > 0) {
        size_t bytes = sizeof(_localset) * (size_t)n * (size_t)n_bb;
        sets = static_cast<_localset *>(work_alloc(minfo, dfa, bytes));
        memset(sets, 0, bytes);
    }
    for (int b = 0; b < n_bb; b++)
        comm->df_data[b].local = sets != nullptr ? sets + (size_t)b * (size_t)n : nullptr;
    auto *worklist = static_cast<uint32_t *>(work_alloc(minfo, dfa, BV_NWORDS(n_bb) * sizeof(uint32_t)));
    for (int w = 0; w < BV_NWORDS(n_bb); w++)
        worklist[w] = ~0u;
    const int n_handlers = minfo->exception_handler_table != nullptr ? minfo->n_exception_handler_entry : 0;
    CLASSSET *any = n_handlers > 0 && n > 0
                        ? static_cast<CLASSSET *>(work_alloc(minfo, dfa, sizeof(CLASSSET) * (size_t)n))
                        : nullptr;
    bool_t change;
    do {
        change = FALSE;
        for (int k = 0; k < comm->ndfs; k++) {
            const int b = comm->dfsp[k];
            if (b < 0 || b >= n_bb || !BV_IS_SET(worklist, b))
                continue;
            BV_RESET(worklist, b);
            const bool feeds = any != nullptr && b != 0 && in_try_region(minfo->bb_table[b]);
            CONDITIONAL_EDGE edge{};
            change = execute_block(minfo, comm, b, &edge, feeds ? any : nullptr) || change;
            pass_to_successors(minfo, comm, b, change, worklist);
            if (edge.classbv != 0)
                apply_edge(minfo, comm, edge);
            if (feeds && feed_handlers(minfo, comm, any, n_handlers, worklist))
                change = TRUE;
        }
    } while (change);
}

// ---------------------------------------------------------------------------------------
// Single-class query

int CheckReachableClass(MinfoT *minfo, CLASSTABLE *classtable, CLASSSET data, int start, int end,
                        bool_t strict_class, bool_t preexistence)
{
    if (preexistence && method_option(minfo, CROPT_NPREEXISTENCE))
        return -1;
    int rep = -1;
    for (int id = start; id < end && id < CLASSTABLE_MAX; id++) {
        if (!(data & ABIT_llshr[id]))
            continue;
        if (rep < 0) {
            rep = id;
            continue;
        }
        if (preexistence)
            return -1;
        const CLASSTABLE *r = &classtable[rep], *e = &classtable[id];
        if (!Name{e->sig, e->sig_len}.equals(r->sig, r->sig_len))
            return -1;
        // one name, two loaders: two classes
        if (r->clazz != nullptr && e->clazz != nullptr && r->clazz != e->clazz)
            return -1;
        if (strict_class && !((r->clattr & CLATTR_EXACT) && (e->clattr & CLATTR_EXACT)))
            return -1;
        const bool r_tested = (r->clattr & CLATTR_INSTANCEOF) != 0, e_tested = (e->clattr & CLATTR_INSTANCEOF) != 0;
        if (r_tested && e_tested)
            return -1;
        const bool r_exact = (r->clattr & CLATTR_EXACT) != 0, e_exact = (e->clattr & CLATTR_EXACT) != 0;
        if ((r_tested && !e_tested) || (!r_tested && !e_tested && r_exact && e_exact && e->clazz != nullptr) ||
            (!r_exact && e_exact) || (!r_exact && !e_exact && (r->clattr & CLATTR_NONNULL)))
            rep = id;
    }
    if (rep >= 0 && preexistence && !(classtable[rep].clattr & CLATTR_INIT_ARG))
        return -1;
    return rep;
}

CLASSTABLE *IsOnlyOneClass(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, int lvar_index, bool_t strict_class,
                           bool_t preexistence)
{
    assert(lvar_index >= 0 && lvar_index < minfo->nlocals);
    int bv = comm->objref2bv[lvar_index];
    if (bv < 0)
        return nullptr;
    CLASSSET set = current_set(comm, bbidx, bv);
    if (set == 0 || (set & ABIT_llshr[0]))
        return nullptr;
    int first = 0;
    while (((set >> (56 - 8 * first)) & 0xFFu) == 0)
        first++;
    const int start = 8 * first;
    const CLASSSET others = set & ~(0xFFull << (56 - 8 * first));
    const int end = others == 0 ? start + 8 : comm->classinfo->n_classtable;
    int id = CheckReachableClass(minfo, comm->classinfo->classtable, set, start, end, strict_class, preexistence);
    if (id <= 0)
        return nullptr;
    return &comm->classinfo->classtable[id];
}

void Dump_Init_Dataflow(MinfoT *, CLASSFLOW_COMMON *, int)
{
}

void Dump_Final_Dataflow(MinfoT *, CLASSFLOW_COMMON *, int)
{
}

// ---------------------------------------------------------------------------------------
// Early field specialisation

void Analyze_specialized_target_quickly(MinfoT *minfo)
{
    CRinfoT *cr = minfo->_crinfo;
    if (cr == nullptr || cr->_spec_info == nullptr || copt("NSPECIALIZED_OPT"))
        return;
    BBattrT *bb0 = minfo->bb_table[0];
    if (bb0->n_fwd_entry < 1 || bb0->fwd_entry[0] <= 0)
        return;
    BBattrT *bb = minfo->bb_table[bb0->fwd_entry[0]];
    if (bb->n_code == 0)
        return;
    auto known = [](CattrT ca) {
        return !Is_UnResolve(ca) && ca->u2.fb != nullptr && !(ca->u2.fb->access & ACC_VOLATILE);
    };
    CattrT first = bb->ca_table[0];
    if (Get_OPC(first) == OPC_ALOAD && bb->n_code >= 2) {
        CattrT read = bb->ca_table[1];
        if (Get_OPC(read) >= OPC_IGETFIELD && Get_OPC(read) <= OPC_AGETFIELD && known(read)) {
            read->attr |= ATTR_SPECIALIZED_READ;
            process_specialized_info_classvar(minfo, &bb->ca_table[1], first->u.h.idx1, 3);
        }
    } else if (Get_OPC(first) >= OPC_IGETSTATIC && Get_OPC(first) <= OPC_AGETSTATIC && known(first)) {
        first->attr |= ATTR_SPECIALIZED_READ;
        process_specialized_info_classvar(minfo, &bb->ca_table[0], 0, 2);
    }
}
