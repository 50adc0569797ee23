// Escape summaries: what a method does with the objects it receives and returns, kept with the
// method (its private data record of type PDID_FSEA) for the analyses of its callers; the
// summaries built into the compiler for a few class-library methods, found by method name, class
// name and descriptor; and the lookup of a callee's summary at a call.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_cha.h"
#include "jit_fsescape.h"
#include "jit_mem.h"
#include "jit_vm.h"
#include "jit_wmem.h"

// ---------------------------------------------------------------------------------------
// The built-in summaries

namespace {

constexpr uint32_t key_of(const char *c, uint32_t len)
{
    auto ch = [](char x) { return (uint32_t)(int32_t)(signed char)x; };
    return (len << 21) ^ (ch(c[len / 3]) << 14) ^ (ch(c[2 * len / 3]) << 7) ^ ch(c[len - 1]);
}

constexpr uint32_t const_len(const char *s)
{
    uint32_t n = 0;
    while (s[n] != '\0')
        n++;
    return n;
}

// One-word sets shared by the built-in summaries; never written.
uint32_t set_0[1] = {0x1u};
uint32_t set_1[1] = {0x2u};
uint32_t set_2[1] = {0x4u};
uint32_t set_3[1] = {0x8u};
uint32_t set_empty[1] = {0x0u};
uint32_t set_0123[1] = {0xFu};

uint16_t no_fields[4] = {0, 0, 0, 0};
// elementAt and removeElementAt: the receiver (1) gives the array (load node 2, field index 1),
// the array gives the element (load node 3, field index 0).
BV vector_outside_edges[3] = {set_2, set_3, set_empty};
uint16_t vector_load_fields[2] = {1, 0};
// removeElementAt: the array read from the receiver keeps pointing to the elements read from it.
BV array_field_0[1] = {set_3};
BV *remove_succ[4] = {nullptr, nullptr, array_field_0, nullptr};
uint16_t remove_nfields[4] = {0, 0, 1, 0};

fsescape_summary make(BV r, BV heap, uint16_t params, uint16_t loads = 0, BV **succ = nullptr,
                      uint16_t *nfields = no_fields, BV *outside = nullptr, uint16_t *load_fields = nullptr)
{
    fsescape_summary s{};
    s.r = r;
    s.escape = set_0;
    s.heapalloc = heap;
    s.succNodes = succ;
    s.nFields = nfields;
    s.outsideEdges = outside;
    s.loadNodeFields = load_fields;
    s.numOfParamNodes = params;
    s.numOfLoadNodes = loads;
    s.isComplete = true;
    return s;
}

const fsescape_summary _ea_summary_noparam_noret = make(set_empty, set_empty, 0);
const fsescape_summary _ea_summary_1param_noret = make(set_empty, set_empty, 1);
const fsescape_summary _ea_summary_1param_heapalloc_noret = make(set_empty, set_1, 1);
const fsescape_summary _ea_summary_2param_noret = make(set_empty, set_empty, 2);
const fsescape_summary _ea_summary_noparam_escret = make(set_0, set_empty, 0);
// fillInStackTrace answers its receiver: what happens to the result happens to the receiver.
const fsescape_summary _ea_summary_1param_retparam = make(set_1, set_empty, 1);
const fsescape_summary _ea_summary_elementAt =
    make(set_3, set_0123, 1, 2, nullptr, no_fields, vector_outside_edges, vector_load_fields);
const fsescape_summary _ea_summary_removeElementAt =
    make(set_empty, set_0123, 1, 2, remove_succ, remove_nfields, vector_outside_edges, vector_load_fields);

const fsescape_summary *const builtins[] = {
    &_ea_summary_noparam_noret, &_ea_summary_1param_noret,   &_ea_summary_1param_heapalloc_noret,
    &_ea_summary_2param_noret,  &_ea_summary_noparam_escret, &_ea_summary_1param_retparam,
    &_ea_summary_elementAt,     &_ea_summary_removeElementAt,
};

#define SIG(d, s) {const_len(d), d, &s}
#define ENTRY(n, table) {key_of(n, const_len(n)), const_len(n), n, 1, table}

const fsescape_sig_database_entry sig_read[] = {SIG("()I", _ea_summary_1param_noret)};
const fsescape_sig_database_entry sig_equals[] = {SIG("(Ljava/lang/Object;)Z", _ea_summary_2param_noret)};
const fsescape_sig_database_entry sig_hashCode[] = {SIG("()I", _ea_summary_1param_heapalloc_noret)};
const fsescape_sig_database_entry sig_elementAt[] = {SIG("(I)Ljava/lang/Object;", _ea_summary_elementAt)};
const fsescape_sig_database_entry sig_currentThread[] = {SIG("()Ljava/lang/Thread;", _ea_summary_noparam_escret)};
const fsescape_sig_database_entry sig_removeElementAt[] = {SIG("(I)V", _ea_summary_removeElementAt)};
const fsescape_sig_database_entry sig_printStackTrace0[] = {SIG("(Ljava/lang/Object;)V", _ea_summary_1param_noret)};
const fsescape_sig_database_entry sig_doubleToLongBits[] = {SIG("(D)J", _ea_summary_noparam_noret)};
const fsescape_sig_database_entry sig_longBitsToDouble[] = {SIG("(J)D", _ea_summary_noparam_noret)};
const fsescape_sig_database_entry sig_fillInStackTrace[] = {SIG("()Ljava/lang/Throwable;", _ea_summary_1param_retparam)};
const fsescape_sig_database_entry sig_currentTimeMillis[] = {SIG("()J", _ea_summary_noparam_noret)};

const fsescape_class_database_entry cls_read[] = {ENTRY("java/io/InputStream", sig_read)};
const fsescape_class_database_entry cls_equals[] = {ENTRY("java/lang/String", sig_equals)};
const fsescape_class_database_entry cls_hashCode[] = {ENTRY("java/lang/Object", sig_hashCode)};
const fsescape_class_database_entry cls_elementAt[] = {ENTRY("java/util/Vector", sig_elementAt)};
const fsescape_class_database_entry cls_currentThread[] = {ENTRY("java/lang/Thread", sig_currentThread)};
const fsescape_class_database_entry cls_removeElementAt[] = {ENTRY("java/util/Vector", sig_removeElementAt)};
const fsescape_class_database_entry cls_printStackTrace0[] = {ENTRY("java/lang/Throwable", sig_printStackTrace0)};
const fsescape_class_database_entry cls_doubleToLongBits[] = {ENTRY("java/lang/Double", sig_doubleToLongBits)};
const fsescape_class_database_entry cls_longBitsToDouble[] = {ENTRY("java/lang/Double", sig_longBitsToDouble)};
const fsescape_class_database_entry cls_fillInStackTrace[] = {ENTRY("java/lang/Throwable", sig_fillInStackTrace)};
const fsescape_class_database_entry cls_currentTimeMillis[] = {ENTRY("java/lang/System", sig_currentTimeMillis)};

constexpr fsescape_database_entry ea_database[] = {
    ENTRY("read", cls_read),
    ENTRY("equals", cls_equals),
    ENTRY("hashCode", cls_hashCode),
    ENTRY("elementAt", cls_elementAt),
    ENTRY("currentThread", cls_currentThread),
    ENTRY("removeElementAt", cls_removeElementAt),
    ENTRY("printStackTrace0", cls_printStackTrace0),
    ENTRY("doubleToLongBits", cls_doubleToLongBits),
    ENTRY("longBitsToDouble", cls_longBitsToDouble),
    ENTRY("fillInStackTrace", cls_fillInStackTrace),
    ENTRY("currentTimeMillis", cls_currentTimeMillis),
};
constexpr uint32_t ea_database_size = sizeof ea_database / sizeof ea_database[0];

constexpr bool keys_ascend()
{
    for (uint32_t i = 1; i < ea_database_size; i++)
        if (ea_database[i - 1].key >= ea_database[i].key)
            return false;
    return true;
}
static_assert(keys_ascend(), "the method table is sorted by key");

#undef SIG
#undef ENTRY

void oom()
{
    fprintf(stderr, "dfQ_fsescape ran out of memory!\n");
}

} // namespace

uint32_t fsea_database_key(const char *name, uint32_t len)
{
    return key_of(name, len);
}

bool fsea_is_builtin_summary(const fsescape_summary *s)
{
    for (const fsescape_summary *b : builtins)
        if (b == s)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// The keyed search

const fsescape_summary *lookUpResultsInDatabase_linear(uint32_t ntable_m1, const fsescape_sig_database_entry *table,
                                                       const char *descname)
{
    for (uint32_t i = 0; i <= ntable_m1; i++)
        if (strcmp(table[i].descname, descname) == 0)
            return table[i].data;
    return nullptr;
}

const fsescape_summary *lookUpResultsInDatabase_hash(uint32_t ntable_m1, const fsescape_database_entry *table,
                                                     const char *methodname, const char *classname,
                                                     const char *descname, int which)
{
    const char *name = which == 1 ? methodname : classname;
    if (name == nullptr || descname == nullptr || (which == 1 && classname == nullptr))
        return nullptr;
    const uint32_t length = (uint32_t)strlen(name);
    const uint32_t min_len = table[0].len, max_len = table[ntable_m1].len;
    if (length < min_len || length > max_len)
        return nullptr;
    const uint32_t key = key_of(name, length);
    int32_t mid = min_len == max_len ? (int32_t)(ntable_m1 >> 1)
                                     : (int32_t)(ntable_m1 * (length - min_len) / (max_len - min_len));
    assert(mid >= 0 && mid <= (int32_t)ntable_m1 && "the first probe lies inside the table");
    int32_t lo = 0, hi = (int32_t)ntable_m1;
    while (lo <= hi) {
        const fsescape_database_entry &e = table[mid];
        if (e.key > key || (e.key == key && strncmp(name, e.name, length) < 0))
            hi = mid - 1;
        else
            lo = mid + 1;
        mid = (lo + hi) >> 1;
    }
    if (hi < 0)
        return nullptr;
    const fsescape_database_entry &e = table[hi];
    if (e.key != key || e.len != length || strncmp(name, e.name, length) != 0)
        return nullptr;
    if (e.size == 0)
        return nullptr;
    if (which == 1)
        return lookUpResultsInDatabase_hash(e.size - 1, static_cast<const fsescape_class_database_entry *>(e.data),
                                            methodname, classname, descname, 2);
    return lookUpResultsInDatabase_linear(e.size - 1, static_cast<const fsescape_sig_database_entry *>(e.data),
                                          descname);
}

const fsescape_summary *lookUpResultsInDatabase(MinfoT *, const char *classname, const char *methodname,
                                                const char *methodsig)
{
    if (copt("NQFSEA_DB"))
        return nullptr;
    return lookUpResultsInDatabase_hash(ea_database_size - 1, ea_database, methodname, classname, methodsig, 1);
}

// ---------------------------------------------------------------------------------------
// Records on the method

bool fsea_summary_record(MethodBlock *mb, const fsescape_summary **out)
{
    PDataHeader *h = mb != nullptr ? _getPdata_ll(mb, PDID_FSEA) : nullptr;
    if (h == nullptr)
        return false;
    const fsescape_summary *s;
    memcpy(&s, h + 1, sizeof s);
    *out = s;
    return true;
}

bool fsea_attach_summary(MethodBlock *mb, const fsescape_summary *s)
{
    PDataHeader *h = _addPdata_ll(mb, PDID_FSEA, sizeof(fsescape_summary *));
    if (h == nullptr)
        return false;
    memcpy(h + 1, &s, sizeof s);
    return true;
}

void fsea_pdata_free(fsescape_summary *s)
{
    if (s == nullptr || fsea_is_builtin_summary(s))
        return;
    const int total = fsea_summary_nodes(s);
    auto release = [](void *p) {
        if (p != nullptr)
            jit_mem_delayed_free2(p);
    };
    release(s->r);
    release(s->escape);
    release(s->heapalloc);
    if (s->succNodes != nullptr) {
        for (int n = 0; n < total; n++)
            release(s->succNodes[n]);
        release(s->succNodes);
    }
    release(s->loadNodeLocs);
    release(s->ocsNodeLocs);
    release(s->capturedNodeLocs);
    release(s->removableOpLocs);
    release(s->nFields);
    if (s->numOfLoadNodes != 0) {
        release(s->outsideEdges);
        release(s->loadNodeFields);
    }
    assert(s->removableOpNodes == nullptr && "no removable operations in a summary");
    release(s);
}

// ---------------------------------------------------------------------------------------
// Callee summaries

const fsescape_summary *get_callee_summary_resolved(fsescape_analysis *fsea, MethodBlock *mb, MinfoT *minfo,
                                                    int adepth)
{
    if (mb == nullptr)
        return nullptr;
    const fsescape_summary *s = nullptr;
    if (fsea_summary_record(mb, &s))
        return s;
    // A callee without a record yet is analysed on its bytecode now, when that is asked for.
    dataflow_bc_fsescape(fsea != nullptr ? fsea->wsid_local : nullptr, minfo, mb, nullptr, adepth + 1);
    if (fsea_summary_record(mb, &s))
        return s;
    if (mb->member.clazz == nullptr)
        return nullptr;
    s = lookUpResultsInDatabase(minfo, mb->member.clazz->name, mb->member.name, mb->member.signature);
    if (s != nullptr)
        fsea_attach_summary(mb, s);
    return s;
}

const fsescape_summary *get_callee_summary_unresolved(ClassClass *cb, unsigned cp_index, MinfoT *minfo)
{
    char *name = nullptr, *sig = nullptr, *clname = nullptr;
    if (cb == nullptr ||
        get_method_name_sig_and_clname(cb, cp_index, minfo, FALSE, &name, &sig, &clname) == JIT_FAIL_RETURN)
        return nullptr;
    return lookUpResultsInDatabase(minfo, clname, name, sig);
}

// ---------------------------------------------------------------------------------------
// Building a summary

void fsescape_summarize(fsescape_analysis *fsea, fsescape_data *set, BV reachable_nodes, bool, MinfoT *)
{
    propagate_heap_alloc(fsea, set);
    propagate_require_ref(fsea, set);
    find_reachable_local_escape_nodes(fsea, set, &reachable_nodes);
}

int all_escaping_final_pass(fsescape_analysis *fsea)
{
    if (fsea->mb != nullptr)
        fsea_attach_summary(fsea->mb, nullptr);
    return 0;
}

namespace {

template <typename T> T *perm(size_t n, int code)
{
    void *p = jit_mem_alloc(n * sizeof(T), PDATA);
    if (p == nullptr)
        jit_stage_exit(code);
    memset(p, 0, n * sizeof(T));
    return static_cast<T *>(p);
}

} // namespace

namespace {
int generate_summary_built(fsescape_analysis *fsea, fsescape_data *set, const uint32_t *reachable);
} // namespace

int generate_summary(fsescape_analysis *fsea, fsescape_data *set, const uint32_t *reachable, MinfoT *minfo)
{
    if (copt("NQFSEA_SAVE") || fsea->mb == nullptr)
        return 0;
    // (No method information: a callee analysed on its bytecode, which covers every caller.)
    if (minfo == nullptr)
        return generate_summary_built(fsea, set, reachable);
    if (minfo->preexistence_p != nullptr && minfo->preexistence_p->n_preexistence_info != 0)
        return 0;
    // Code entered from the interpreter in its middle sees objects it did not follow from the
    // entry, and code specialised for some values of its arguments or fields covers only those:
    // neither says what the method does for every caller.
    if (minfo->method_attrib & MATTR_TRANSFER_POINT)
        return 0;
    const CRinfoT *cr = minfo->_crinfo;
    if (cr != nullptr && (cr->_cmp_policy == CMPPOLICY_specialized_code || cr->_n_spec_info > 0 ||
                          (cr->_cmp_attr & CMPATTR_mmi2jit_transfer_point)))
        return 0;
    return generate_summary_built(fsea, set, reachable);
}

namespace {

int generate_summary_built(fsescape_analysis *fsea, fsescape_data *set, const uint32_t *reachable)
{
    // A load through a field the analysis could not resolve has no index a caller could follow.
    for (int q = 0; q < fsea->nLoadNodes; q++)
        if (BV_IS_SET(reachable, fsea->nParamNodes + 1 + q) && fsea->loadnodes_fields[q] >= NUM_FIELDS)
            return 0;
    const int nn = fsea->nNodes;
    auto *map = static_cast<uint16_t *>(jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(uint16_t) * (size_t)nn));
    if (map == nullptr) {
        oom();
        return 1;
    }
    for (int n = 0; n < nn; n++)
        map[n] = n <= fsea->nParamNodes ? (uint16_t)n : 0xFFFF;
    const int P = fsea->nParamNodes, first_load = P + 1, first_ocs = fsea_ocs_start(fsea);
    int c = 0;
    for (int n = first_ocs; n < nn; n++)
        if (BV_IS_SET(reachable, n))
            map[n] = (uint16_t)c++;
    auto *s = perm<fsescape_summary>(1, -603);
    s->isComplete = fsea->is_complete;
    s->numOfParamNodes = (uint16_t)P;
    int l = 0;
    for (int n = first_load; n < first_ocs; n++)
        if (BV_IS_SET(reachable, n))
            map[n] = (uint16_t)(P + 1 + l++);
    s->numOfLoadNodes = (uint16_t)l;
    s->numOfOCSNodes = (uint16_t)c;
    const int total = fsea_summary_nodes(s), words = BV_NWORDS(total);
    s->r = perm<uint32_t>((size_t)words, -609);
    s->escape = perm<uint32_t>((size_t)words, -609);
    s->heapalloc = perm<uint32_t>((size_t)words, -610);
    s->nFields = perm<uint16_t>((size_t)total, -603);
    for (int n = first_ocs; n < nn; n++)
        if (map[n] != 0xFFFF)
            map[n] = (uint16_t)(map[n] + P + l + 1);
    for (int n = 0; n < nn; n++) {
        if (map[n] == 0xFFFF)
            continue;
        const int m = map[n];
        assert(m < total);
        if (BV_IS_SET(fsea->ret, n))
            BV_SET(s->r, m);
        if (BV_IS_SET(set->g_escape, n))
            BV_SET(s->escape, m);
        else if (BV_IS_SET(fsea->heap_alloc, n))
            BV_SET(s->heapalloc, m);
    }
    BV_SET(s->escape, 0);
    // The return value may also be an object without summary number: one that escapes.
    BV_FOR_EACH(fsea->ret, nn, [&](int n) {
        if (map[n] == 0xFFFF)
            BV_SET(s->r, 0);
    });
    s->succNodes = perm<BV *>((size_t)total, -603);
    bool any_edge = false;
    for (int n = 1; n < nn; n++) {
        if (map[n] == 0xFFFF)
            continue;
        const int m = map[n];
        assert(m >= 1 && m < total && "summary numbers lie above the global node");
        if (BV_IS_SET(s->escape, m) || fsea->nFields[n] == 0)
            continue;
        s->nFields[m] = fsea->nFields[n];
        BV *fields = BV_perm_alloc_array(total, fsea->nFields[n]);
        if (fields == nullptr)
            jit_stage_exit(-607);
        s->succNodes[m] = fields;
        for (int f = 0; f < fsea->nFields[n]; f++) {
            BV_CLEAR_ALL(fields[f], total);
            BV_FOR_EACH(fsea->nodes[n][f], nn, [&](int k) {
                // An object the caller cannot see is in the summary as the global node: it escapes.
                BV_SET(fields[f], map[k] != 0xFFFF ? map[k] : 0);
                any_edge = true;
            });
        }
    }
    if (!any_edge) {
        for (int m = 0; m < total; m++)
            if (s->succNodes[m] != nullptr)
                jit_mem_free(s->succNodes[m]);
        jit_mem_free(s->succNodes);
        s->succNodes = nullptr;
    }
    if (l != 0) {
        BV *out = BV_perm_alloc_array(total, P + l);
        if (out == nullptr)
            jit_stage_exit(-606);
        for (int i = 0; i < P + l; i++)
            BV_CLEAR_ALL(out[i], total);
        for (int n = 1; n < first_ocs; n++) {
            if (map[n] == 0xFFFF || fsea->outnodes_outedges == nullptr)
                continue;
            BV_FOR_EACH(fsea->outnodes_outedges[n - 1], nn, [&](int q) {
                if (q >= first_load && q < first_ocs && map[q] != 0xFFFF)
                    BV_SET(out[map[n] - 1], map[q]);
            });
        }
        s->outsideEdges = out;
        s->loadNodeFields = perm<uint16_t>((size_t)l, -603);
        for (int q = first_load; q < first_ocs; q++)
            if (map[q] != 0xFFFF)
                s->loadNodeFields[map[q] - P - 1] = fsea->loadnodes_fields[q - first_load];
    }
    const fsescape_summary *earlier = nullptr;
    if (fsea_summary_record(fsea->mb, &earlier) || !fsea_attach_summary(fsea->mb, s))
        fsea_pdata_free(s);
    return 0;
}

} // namespace
