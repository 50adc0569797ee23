// Escape analysis: objects dissolved into locals. An object that never escapes, whose reference
// is never needed as such, and whose every field read follows a write of that field since its
// allocation, becomes one new local per word of its fields: the allocation goes, its field
// stores and loads become moves between locals, and copies of its reference go. A small array of
// constant length is dissolved the same way when every element access has a constant index
// within its bounds (a raw immediate, or a variable set to a constant earlier in its block): one
// local per element (two for long and double), element accesses become moves (stores into byte,
// short and char elements narrow the value), its length a constant, and the bounds checks of
// constant indices go. An element no write reaches reads its type's zero (positive zero for
// float and double). A store into a reference array comes with a load of the array's element
// class and a store check: the array's exact class is its allocation's, so both go with the
// array when the stored value is null or of a class assignable to the element class; otherwise
// the array stays whole and the check throws as before.
//
// The choice is checked on the fixed-point states before anything is rewritten: a candidate is
// dropped when any quadruple uses its reference in a way the rewrite does not cover, when a field
// access could meet null or an unknown field, when a field is read that may not have been written
// since the allocation, when another instance of the same site may still be in use at the
// allocation (a variable holding it stays live, or a field was given it), and the checks run
// again until no candidate is dropped.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_frontend.h"
#include "dfQ_util.h"
#include "jit_fsescape.h"
#include "jit_quad.h"
#include "jit_vm.h"
#include "jit_wmem.h"
#include "lumora_services.h"

namespace {

// Objects of more words of fields stay whole (one bit per word in the written-fields masks).
constexpr int FSEA_SCALAR_MAX_WORDS = 64;

bool walked(const BBattrT *bb)
{
    return !Is_unreach_bbattr(bb) && !(fsea_ignore_rare_path && Is_rare_path_bbattr(bb));
}

// An operand that may carry a reference (a variable's slot is reused for values of other types,
// and its points-to set is not cleared by them).
bool carries_ref(const data_unit *du)
{
    unsigned t = Get_type_dunit(du);
    return t != TP_INT && t != TP_LONG && t != TP_FLOAT && t != TP_DOUBLE;
}

// The variable of an operand that may carry a reference, or -1.
int ref_var_of(const fsescape_analysis *fsea, const data_unit *du)
{
    return du != nullptr && carries_ref(du) ? fsea_var_of(fsea, du) : -1;
}

// The local allocation site of a node, or -1.
int site_of(const fsescape_analysis *fsea, int node)
{
    int i = node - fsea_ocs_start(fsea);
    return i >= 0 && i < fsea->nLocalOCSNodes ? i : -1;
}

ClassClass *class_of_site(CattrT ca)
{
    if (Is_UnResolve(ca))
        return nullptr;
    unsigned cp = ca->u.h.idx1;
    if (cp == 0)
        return reinterpret_cast<ClassClass *>(ca->e.ext_attr);
    MethodBlock *mb = QUAD(ca).mb;
    if (mb == nullptr || mb->member.clazz == nullptr)
        return nullptr;
    return mb->member.clazz->constantpool[cp].clazz;
}

bool is_field_load(unsigned op)
{
    return op == OPC_IGETFIELD || op == OPC_LGETFIELD || op == OPC_FGETFIELD || op == OPC_DGETFIELD ||
           op == OPC_AGETFIELD;
}

bool is_field_store(unsigned op)
{
    return op == OPC_IPUTFIELD || op == OPC_LPUTFIELD || op == OPC_FPUTFIELD || op == OPC_DPUTFIELD ||
           op == OPC_APUTFIELD;
}

bool is_copy(unsigned op)
{
    return op == OPC_AMOVE || op == OPC_ALOAD || op == OPC_ASTORE;
}

// The type of a field access's value and its words: int and reference fields one, long and
// double two; byte, char, short and boolean fields (stored narrowed) are not followed.
bool field_kind(CattrT ca, unsigned *type, int *words)
{
    const FieldBlock *fb = ca->u2.fb;
    if (fb == nullptr || fb->signature == nullptr)
        return false;
    switch (Get_OPC(ca)) {
    case OPC_IGETFIELD: case OPC_IPUTFIELD:
        if (fb->signature[0] != 'I')
            return false;
        *type = TP_INT, *words = 1;
        return true;
    case OPC_LGETFIELD: case OPC_LPUTFIELD:
        *type = TP_LONG, *words = 2;
        return fb->signature[0] == 'J';
    case OPC_FGETFIELD: case OPC_FPUTFIELD:
        *type = TP_FLOAT, *words = 1;
        return fb->signature[0] == 'F';
    case OPC_DGETFIELD: case OPC_DPUTFIELD:
        *type = TP_DOUBLE, *words = 2;
        return fb->signature[0] == 'D';
    case OPC_AGETFIELD: case OPC_APUTFIELD:
        *type = TP_OBJECT, *words = 1;
        return fb->signature[0] == 'L' || fb->signature[0] == '[';
    default:
        return false;
    }
}

uint64_t word_bits(int w, int words)
{
    uint64_t b = 1ull << w;
    return words == 2 ? b | (b << 1) : b;
}

bool is_array_site(CattrT ca)
{
    return Get_OPC(ca) == OPC_NEWARRAY || Get_OPC(ca) == OPC_ANEWARRAY;
}


bool is_element_load(unsigned op)
{
    return op == OPC_IALOAD || op == OPC_LALOAD || op == OPC_FALOAD || op == OPC_DALOAD || op == OPC_AALOAD;
}

bool is_element_store(unsigned op)
{
    return op == OPC_IASTORE || op == OPC_LASTORE || op == OPC_FASTORE || op == OPC_DASTORE || op == OPC_AASTORE;
}

// The operands of an element load (double form) or store (operand list, or double form without
// a value): array, index and stored value; false for other forms.
struct ElementAccess {
    const data_unit *array = nullptr, *index = nullptr, *value = nullptr;
    bool load = false;
};

bool element_access(CattrT ca, ElementAccess *e)
{
    const unsigned op = Get_OPC(ca);
    if (is_element_load(op) && Get_UD_DOUBLEOPRND(ca)) {
        *e = ElementAccess{src1_cattr(ca), src2_cattr(ca), nullptr, true};
        return true;
    }
    if (!is_element_store(op) || !Get_UD_MULTIPLEOPRND(ca))
        return false;
    const oprnd_list *l = oplist_cattr(ca);
    if (l == nullptr || l->next == nullptr || l->next->next == nullptr)
        return false;
    *e = ElementAccess{&l->source, &l->next->source, &l->next->next->source, false};
    return true;
}

// The narrowing of a store into a boolean[]: the value's low bit.
constexpr unsigned NARROW_LOW_BIT = 0x100;
static_assert(OPU_2B < NARROW_LOW_BIT && OPU_2S < NARROW_LOW_BIT && OPU_2C < NARROW_LOW_BIT);

// How an element access of array site `site` is made of locals: the type of its local, its
// words, and for int elements the narrowing of a store (OPU_2B, OPU_2S, OPU_2C, NARROW_LOW_BIT)
// or the masking of an unsigned byte load. False when the access does not fit the array's
// element type.
bool element_kind(CattrT ca, const fsescape_analysis::array_site &site, unsigned *type, int *words, unsigned *narrow,
                  bool *low_byte)
{
    const unsigned op = Get_OPC(ca);
    const unsigned kind = ca->u.h.idx1;
    *narrow = 0;
    *low_byte = false;
    *words = 1;
    if (site.opc == OPC_ANEWARRAY) {
        *type = TP_OBJECT;
        return op == OPC_AALOAD || op == OPC_AASTORE;
    }
    if (site.opc != OPC_NEWARRAY)
        return false;
    const unsigned elem = site.elem;
    switch (op) {
    case OPC_LALOAD: case OPC_LASTORE:
        *type = TP_LONG, *words = 2;
        return elem == T_LONG;
    case OPC_DALOAD: case OPC_DASTORE:
        *type = TP_DOUBLE, *words = 2;
        return elem == T_DOUBLE;
    case OPC_FALOAD: case OPC_FASTORE:
        *type = TP_FLOAT;
        return elem == T_FLOAT;
    case OPC_IALOAD: case OPC_IASTORE:
        *type = TP_INT;
        break;
    default:
        return false;
    }
    const bool store = op == OPC_IASTORE;
    switch (kind) {
    case 1: return elem == T_INT;
    case 3:
        *narrow = !store ? 0 : elem == T_BOOLEAN ? NARROW_LOW_BIT : OPU_2B;
        return elem == T_BYTE || elem == T_BOOLEAN;
    case 4: *narrow = store ? OPU_2S : 0; return elem == T_SHORT;
    case 5: *narrow = store ? OPU_2C : 0; return elem == T_CHAR;
    case 6: *low_byte = true; return !store && (elem == T_BYTE || elem == T_BOOLEAN);
    default: return false;
    }
}

// Variables of one block known to hold an int constant: set by a move of a raw immediate or of
// another such variable, forgotten at any other write.
struct KnownInts {
    int32_t *val = nullptr;
    uint8_t *known = nullptr;
    int n = 0;

    bool init(MEM_CTR_ID_T pool, int nvars)
    {
        n = nvars;
        val = static_cast<int32_t *>(jit_wmem_alloc(FALSE, pool, sizeof(int32_t) * (size_t)(n + 1)));
        known = static_cast<uint8_t *>(jit_wmem_alloc(FALSE, pool, (size_t)(n + 1)));
        return val != nullptr && known != nullptr;
    }
    void reset() { memset(known, 0, (size_t)(n + 1)); }
    bool value(const data_unit *du, int32_t *v) const
    {
        if (du == nullptr)
            return false;
        switch (Get_memclass_dunit(du)) {
        case MC_POS_LITERAL: *v = data_dunit(du); return true;
        case MC_NEG_LITERAL: *v = -(int32_t)data_dunit(du); return true;
        case MC_LOCAL:
            if (Get_type_dunit(du) != TP_INT || data_dunit(du) >= n || !known[data_dunit(du)])
                return false;
            *v = val[data_dunit(du)];
            return true;
        default:
            return false;
        }
    }
    void step(CattrT ca)
    {
        const data_unit *d = dest_cattr(ca);
        if (Get_memclass_dunit(d) != MC_LOCAL)
            return;
        const int v = data_dunit(d);
        const unsigned t = Get_type_dunit(d);
        int32_t c = 0;
        const bool k = Get_OPC(ca) == OPC_IMOVE && Get_UD_SINGLEOPRND(ca) && t == TP_INT && value(src1_cattr(ca), &c);
        if (v < n) {
            known[v] = k;
            val[v] = c;
        }
        if ((t == TP_LONG || t == TP_DOUBLE) && v + 1 < n)
            known[v + 1] = 0;
    }
};

// A string constant: the constant-pool entry of the quadruple is a string (the same quadruple
// also loads a class literal whose object is not made yet).
bool is_string_constant(CattrT ca)
{
    const MethodBlock *mb = QUAD(ca).mb;
    const ClassClass *cb = mb != nullptr ? mb->member.clazz : nullptr;
    const uintptr_t idx = ca->e.ext_attr;
    if (cb == nullptr || cb->constantpool == nullptr || idx == 0 || idx >= cb->constantpool_count ||
        CONSTANT_POOL_TYPE_TABLE(cb->constantpool) == nullptr)
        return false;
    return CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, idx) == CONSTANT_String;
}

// What one block knows of the reference each variable holds: null, a string constant, or an
// object of a known class (made by an allocation of the block); set by those and by copies,
// forgotten at any other write.
struct KnownRefs {
    enum Kind : uint8_t { UNKNOWN, NUL, STRING, OBJECT };
    uint8_t *kind = nullptr;
    ClassClass **cls = nullptr;
    int n = 0;

    bool init(MEM_CTR_ID_T pool, int nvars)
    {
        n = nvars;
        kind = static_cast<uint8_t *>(jit_wmem_alloc(FALSE, pool, (size_t)(n + 1)));
        cls = static_cast<ClassClass **>(jit_wmem_alloc(FALSE, pool, sizeof(ClassClass *) * (size_t)(n + 1)));
        return kind != nullptr && cls != nullptr;
    }
    void reset() { memset(kind, UNKNOWN, (size_t)(n + 1)); }
    Kind of(const data_unit *du, ClassClass **c) const
    {
        *c = nullptr;
        if (du == nullptr)
            return UNKNOWN;
        if (Get_memclass_dunit(du) == MC_POS_LITERAL && data_dunit(du) == 0)
            return NUL;
        if (Get_memclass_dunit(du) != MC_LOCAL || Get_type_dunit(du) != TP_OBJECT || data_dunit(du) >= n)
            return UNKNOWN;
        *c = cls[data_dunit(du)];
        return static_cast<Kind>(kind[data_dunit(du)]);
    }
    void step(CattrT ca)
    {
        const data_unit *d = dest_cattr(ca);
        if (Get_memclass_dunit(d) != MC_LOCAL)
            return;
        const int v = data_dunit(d);
        const unsigned t = Get_type_dunit(d);
        const unsigned op = Get_OPC(ca);
        Kind k = UNKNOWN;
        ClassClass *c = nullptr;
        if (t == TP_OBJECT) {
            if ((op == OPC_AMOVE || op == OPC_ALOAD || op == OPC_ASTORE) && Get_UD_SINGLEOPRND(ca))
                k = of(src1_cattr(ca), &c);
            else if (op == OPC_SCONST && is_string_constant(ca))
                k = STRING;
            else if (op == OPC_NEW && (c = class_of_site(ca)) != nullptr)
                k = OBJECT;
        }
        if (v < n) {
            kind[v] = k;
            cls[v] = c;
        }
        if ((t == TP_LONG || t == TP_DOUBLE) && v + 1 < n)
            kind[v + 1] = UNKNOWN;
    }
};

// The scalar-replacement walk: the fixed-point state of each block advanced quadruple by
// quadruple, the fields written since each candidate's allocation, and the candidates found
// wrong.
struct Walk {
    fsescape_analysis *fsea;
    MinfoT *minfo;
    int nsites;
    uint64_t *written;      // per site: the words written since its allocation (this point)
    uint64_t **written_in;  // per block and site: the same at the block's entry
    uint64_t *maybe;        // per site: the words some path may have written since its allocation
    uint64_t **maybe_in;    // per block and site: the same at the block's entry
    CattrT *zero_loads;     // loads no write reaches, found in this walk
    int n_zero, cap_zero;
    bool *handler;          // per block: entered by an exception
    BV *live_in;            // per block: variables live at entry
    BV live_handlers;       // variables live at the entry of any handler
    BV nonnull;             // variables known to hold an object, not null (this point)
    BV *nonnull_in;         // per block: the same at the block's entry
    BV bad;                 // candidates found wrong in this walk
    bool changed;           // a mask at a block entry shrank
    KnownRefs refs;         // what the block knows of the references its variables hold
    fsescape_analysis::proven_store_check *checks;   // store checks that cannot fail, found in this walk
    int n_checks;
};

bool in_sr(const Walk &w, int node) { return BV_IS_SET(w.fsea->scalar_replace, node) != 0; }

void drop(Walk &w, int node)
{
    if (node > 0 && in_sr(w, node))
        BV_SET(w.bad, node);
}

void drop_var(Walk &w, const fsescape_data *set, int v)
{
    if (v < 0)
        return;
    BV_FOR_EACH(set->locals[v], w.fsea->nNodes, [&](int n) { drop(w, n); });
}

// The node a variable points to when it is exactly one candidate, else -1.
int sole_candidate(const Walk &w, const fsescape_data *set, int v)
{
    if (v < 0 || BV_IS_SET(set->locals[v], 0) || !BV_ONLY_ONE_BIT_SET(set->locals[v], w.fsea->nNodes))
        return -1;
    int n = -1;
    BV_FOR_EACH(set->locals[v], w.fsea->nNodes, [&](int x) { n = x; });
    return in_sr(w, n) ? n : -1;
}

bool meets_sr(const Walk &w, const fsescape_data *set, int v)
{
    if (v < 0)
        return false;
    for (int i = 0; i < fsea_words(w.fsea); i++)
        if (set->locals[v][i] & w.fsea->scalar_replace[i])
            return true;
    return false;
}

bool only_sr(const Walk &w, const fsescape_data *set, int v)
{
    bool any = false;
    for (int i = 0; i < fsea_words(w.fsea); i++) {
        if (set->locals[v][i] & ~w.fsea->scalar_replace[i])
            return false;
        any = any || set->locals[v][i] != 0;
    }
    return any;
}

// ---------------------------------------------------------------------------------------
// Liveness of the analysed variables as references (over-approximated: a destination kills only
// its own variable, and every variable live at a handler is live throughout a try block).

void step_back(const fsescape_analysis *fsea, CattrT ca, BV live)
{
    int d = fsea_var_of(fsea, dest_cattr(ca));
    if (d >= 0)
        BV_RESET(live, d);
    dfq::for_each_source(ca, [&](const data_unit *du) {
        int v = ref_var_of(fsea, du);
        if (v >= 0)
            BV_SET(live, v);
    });
}

template <typename F>
void for_each_handler(MinfoT *minfo, int try_region, F f)
{
    if (try_region < 0 || try_region >= minfo->n_try_region || minfo->compiled_catch_frame == nullptr)
        return;
    const auto *ccf = static_cast<const compiledCatchFrame *>(minfo->compiled_catch_frame);
    int r = try_region;
    while (r > 0 && ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS)
        r--;
    if (ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS)
        return;
    for (uint32_t i = 0; i < ccf[r].n_catcher; i++)
        f(minfo->exception_handler_table[ccf[r].entry_top[i].handler.cf_jit_index].handler_pc);
}

// Variables live at the end of block b.
void live_out(const Walk &w, int b, BV live)
{
    const fsescape_analysis *fsea = w.fsea;
    BBattrT *bb = w.minfo->bb_table[b];
    const int words = BV_NWORDS(fsea->nLocalVars);
    memset(live, 0, sizeof(uint32_t) * (size_t)words);
    for (int i = 0; i < bb->n_fwd_entry; i++) {
        int s = bb->fwd_entry[i];
        if (s > 0 && s < fsea->n_bb - 1)
            for (int x = 0; x < words; x++)
                live[x] |= w.live_in[s][x];
    }
    if (Is_intry_bbattr(bb))
        for (int x = 0; x < words; x++)
            live[x] |= w.live_handlers[x];
}

// Steps `live` back over quadruples from..to-1 of block b (last first).
void scan_back(const Walk &w, int b, uint32_t from, BV live)
{
    BBattrT *bb = w.minfo->bb_table[b];
    const int words = BV_NWORDS(w.fsea->nLocalVars);
    const bool in_try = Is_intry_bbattr(bb);
    for (uint32_t j = bb->n_code; j-- > from;) {
        CattrT ca = bb->ca_table[j];
        if (ca == nullptr || Get_REMOVED(ca))
            continue;
        step_back(w.fsea, ca, live);
        if (in_try)
            for (int x = 0; x < words; x++)
                live[x] |= w.live_handlers[x];
    }
}

// Variables live after quadruple k of block b.
void live_after(const Walk &w, int b, uint32_t k, BV live)
{
    live_out(w, b, live);
    scan_back(w, b, k + 1, live);
}

void compute_liveness(Walk &w)
{
    fsescape_analysis *fsea = w.fsea;
    const int words = BV_NWORDS(fsea->nLocalVars);
    w.live_in = BV_alloc_array(fsea->wsid_local, fsea->nLocalVars, fsea->n_bb);
    w.live_handlers = BV_alloc_array(fsea->wsid_local, fsea->nLocalVars, 1)[0];
    for (int b = 0; b < fsea->n_bb; b++)
        memset(w.live_in[b], 0, sizeof(uint32_t) * (size_t)words);
    memset(w.live_handlers, 0, sizeof(uint32_t) * (size_t)words);
    BV live = BV_alloc_array(fsea->wsid_local, fsea->nLocalVars, 1)[0];
    bool again = true;
    while (again) {
        again = false;
        for (int b = fsea->n_bb - 2; b >= 1; b--) {
            live_out(w, b, live);
            scan_back(w, b, 0, live);
            for (int x = 0; x < words; x++) {
                if (live[x] & ~w.live_in[b][x]) {
                    w.live_in[b][x] |= live[x];
                    again = true;
                }
                if (w.handler[b] && (live[x] & ~w.live_handlers[x])) {
                    w.live_handlers[x] |= live[x];
                    again = true;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// The check of one quadruple (before its transfer), in the state before it.

bool field_access_ok(Walk &w, CattrT ca, int obj, int node)
{
    int i = site_of(w.fsea, node);
    unsigned type;
    int words;
    // The access must be known to be made on an object: a null there raises an exception a move
    // would not.
    if (i < 0 || Is_UnResolve(ca) || !BV_IS_SET(w.nonnull, obj) || !field_kind(ca, &type, &words))
        return false;
    int need = try_scalar_replacement(w.fsea, i);
    uint32_t off = ca->u2.fb->offset;
    return off % 4 == 0 && (int)(off / 4) + words <= need;
}

// An element access that can become a move: made on an array known not to be null, at a known
// constant index within its bounds, of its element type, and a narrowed store's value a
// variable or a raw immediate. Its first word among the array's locals in *word.
bool element_access_ok(Walk &w, CattrT ca, const ElementAccess &e, int arr, int node, int *word, int *words)
{
    int i = site_of(w.fsea, node);
    if (i < 0 || !BV_IS_SET(w.nonnull, arr))
        return false;
    const fsescape_analysis::array_site &site = w.fsea->array_sites[i];
    int len = site.length;
    int idx = fsea_known_index(w.fsea, e.index);
    unsigned type, narrow;
    bool low_byte;
    if (len < 0 || idx < 0 || idx >= len || !element_kind(ca, site, &type, words, &narrow, &low_byte))
        return false;
    if (narrow != 0) {
        unsigned mc = Get_memclass_dunit(e.value);
        if (mc != MC_LOCAL && mc != MC_POS_LITERAL && mc != MC_NEG_LITERAL)
            return false;
    }
    *word = idx * *words;
    return *word + *words <= try_scalar_replacement(w.fsea, i);
}

// Whether the scalar-replacement check found that no write reaches load ca.
bool reads_zero(const fsescape_analysis *fsea, CattrT ca)
{
    return fsea->n_zero_loads > 0 &&
           std::binary_search(fsea->zero_loads, fsea->zero_loads + fsea->n_zero_loads, ca, std::less<CattrT>());
}

void note_store(Walk &w, int i, uint64_t bits)
{
    w.written[i] |= bits;
    w.maybe[i] |= bits;
}

// A load of words `bits` of site i: it reads its locals when every path has written them since
// the allocation; an array element no path has written reads the type's zero; otherwise the
// object stays whole.
void check_load(Walk &w, CattrT ca, int node, int i, uint64_t bits, unsigned type)
{
    if ((w.written[i] & bits) == bits)
        return;
    const unsigned opc = w.fsea->array_sites[i].opc;
    const bool zero = (opc == OPC_NEWARRAY || opc == OPC_ANEWARRAY) &&
                      (type == TP_INT || type == TP_OBJECT || type == TP_LONG || type == TP_FLOAT ||
                       type == TP_DOUBLE);
    if ((w.maybe[i] & bits) != 0 || !zero || w.n_zero >= w.cap_zero) {
        drop(w, node);
        return;
    }
    w.zero_loads[w.n_zero++] = ca;
}

void check_new(Walk &w, CattrT ca)
{
    fsescape_analysis *fsea = w.fsea;
    int node = getOCSNodeIndex(ca);
    int i = site_of(fsea, node);
    if (i < 0)
        return;
    w.written[i] = 0;
    w.maybe[i] = 0;
    if (in_sr(w, node) && fsea_var_of(fsea, dest_cattr(ca)) < 0)
        drop(w, node);
}

// Whether block b can be reached again from itself (through jumps or exceptions).
bool in_cycle(const Walk &w, int b)
{
    fsescape_analysis *fsea = w.fsea;
    auto *seen = static_cast<bool *>(jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(bool) * (size_t)fsea->n_bb));
    auto *stack = static_cast<int *>(jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(int) * (size_t)fsea->n_bb));
    if (seen == nullptr || stack == nullptr)
        return true;
    memset(seen, 0, sizeof(bool) * (size_t)fsea->n_bb);
    int top = 0;
    bool found = false;
    auto push_succ = [&](int x) {
        auto visit = [&](int t) {
            if (t == b)
                found = true;
            if (t > 0 && t < fsea->n_bb - 1 && !seen[t]) {
                seen[t] = true;
                stack[top++] = t;
            }
        };
        BBattrT *bb = w.minfo->bb_table[x];
        for (int i = 0; i < bb->n_fwd_entry; i++)
            visit(bb->fwd_entry[i]);
        if (Is_intry_bbattr(bb))
            for_each_handler(w.minfo, bb->try_region_no, visit);
    };
    push_succ(b);
    while (top > 0 && !found)
        push_succ(stack[--top]);
    return found;
}

// At an allocation in a loop: an earlier object of the same site may still be used (a variable
// other than the destination holds it and stays live, or a field was given it). Such a site
// cannot share one set of locals, nor one place in the frame, between its objects.
void check_reuse(Walk &w, const fsescape_data *set, int b, uint32_t k, CattrT ca, BV overlap)
{
    fsescape_analysis *fsea = w.fsea;
    int node = getOCSNodeIndex(ca);
    if (site_of(fsea, node) < 0 || BV_IS_SET(overlap, node) || !in_cycle(w, b))
        return;
    int d = fsea_var_of(fsea, dest_cattr(ca));
    BV live = BV_alloc_array(fsea->wsid_local, fsea->nLocalVars, 1)[0];
    live_after(w, b, k, live);
    for (int v = 0; v < fsea->nLocalVars; v++)
        if (v != d && BV_IS_SET(set->locals[v], node) && BV_IS_SET(live, v))
            BV_SET(overlap, node);
    for (int m = 1; m < fsea->nNodes; m++)
        for (int f = 0; f < fsea->nFields[m]; f++)
            if (fsea->nodes[m] != nullptr && fsea->nodes[m][f] != nullptr && BV_IS_SET(fsea->nodes[m][f], node))
                BV_SET(overlap, node);
}

bool assignable(ClassClass *cls, ClassClass *to)
{
    if (cls == nullptr || to == nullptr)
        return false;
    return cls == to || (lumora_is_subclass_of != nullptr && lumora_EE != nullptr &&
                         lumora_is_subclass_of(cls, to, lumora_EE()));
}

bool named(const ClassClass *cb, const char *name)
{
    return cb != nullptr && cb->name != nullptr && strcmp(cb->name, name) == 0;
}

// Whether store check `chk` (element class, value) of a value into an array whose exact element
// class is `elem` cannot fail: the value is null, or of a class assignable to `elem` (known in
// the block, or every object it may be is made here of such a class).
bool store_cannot_fail(const Walk &w, const fsescape_data *set, CattrT chk, ClassClass *elem)
{
    if (named(elem, "java/lang/Object"))
        return true;
    const data_unit *value = src2_cattr(chk);
    ClassClass *c;
    switch (w.refs.of(value, &c)) {
    case KnownRefs::NUL: return true;
    case KnownRefs::STRING: return named(elem, "java/lang/String");
    case KnownRefs::OBJECT: return assignable(c, elem);
    default: break;
    }
    int v = fsea_var_of(w.fsea, value);
    if (v < 0 || Get_type_dunit(value) != TP_OBJECT || BV_IS_ZERO(set->locals[v], w.fsea->nNodes))
        return false;
    bool ok = true;
    BV_FOR_EACH(set->locals[v], w.fsea->nNodes, [&](int n) {
        int i = site_of(w.fsea, n);
        CattrT site = i < 0 ? nullptr : w.fsea->ocsnodes_quads[i];
        ok = ok && site != nullptr && Get_OPC(site) == OPC_NEW && assignable(class_of_site(site), elem);
    });
    return ok;
}

// The element-class load at quadruple k of block b, made for the store check right after it:
// on a candidate array both go with the array when the array's exact class is known from its
// allocation here and the check cannot fail; otherwise the array stays whole (the check must
// throw on a real array).
void check_element_class(Walk &w, const fsescape_data *set, int b, uint32_t k)
{
    fsescape_analysis *fsea = w.fsea;
    BBattrT *bb = w.minfo->bb_table[b];
    CattrT ca = bb->ca_table[k];
    int arr = fsea_var_of(fsea, src1_cattr(ca));
    if (!meets_sr(w, set, arr))
        return;
    int node = sole_candidate(w, set, arr);
    int i = node < 0 ? -1 : site_of(fsea, node);
    uint32_t kc = k + 1;
    while (kc < bb->n_code && (bb->ca_table[kc] == nullptr || Get_REMOVED(bb->ca_table[kc])))
        kc++;
    CattrT chk = kc < bb->n_code ? bb->ca_table[kc] : nullptr;
    const int d = fsea_var_of(fsea, dest_cattr(ca));
    bool ok = i >= 0 && d >= 0 && Get_type_dunit(src1_cattr(ca)) == TP_OBJECT && BV_IS_SET(w.nonnull, arr) &&
              fsea->array_sites[i].opc == OPC_ANEWARRAY && chk != nullptr &&
              Get_OPC(chk) == OPC_AASTORE_INSTANCEOF && Get_UD_DOUBLEOPRND(chk) &&
              fsea_var_of(fsea, src1_cattr(chk)) == d && fsea_var_of(fsea, src2_cattr(chk)) != d &&
              store_cannot_fail(w, set, chk, class_of_site(fsea->ocsnodes_quads[i])) && w.n_checks < w.cap_zero;
    if (ok) {
        // The element class is read by the check alone.
        BV live = BV_alloc_array(fsea->wsid_local, fsea->nLocalVars, 1)[0];
        live_after(w, b, kc, live);
        ok = !BV_IS_SET(live, d);
    }
    if (!ok) {
        drop_var(w, set, arr);
        return;
    }
    w.checks[w.n_checks++] = fsescape_analysis::proven_store_check{chk, node};
}

void check_quad(Walk &w, const fsescape_data *set, CattrT ca)
{
    fsescape_analysis *fsea = w.fsea;
    const unsigned op = Get_OPC(ca);
    if (op == OPC_NEW || op == OPC_NEWARRAY || op == OPC_ANEWARRAY || op == OPC_MULTIANEWARRAY) {
        check_new(w, ca);
        return;
    }
    if (is_copy(op) && Get_UD_SINGLEOPRND(ca)) {
        int s = fsea_var_of(fsea, src1_cattr(ca));
        if (meets_sr(w, set, s) && (!only_sr(w, set, s) || fsea_var_of(fsea, dest_cattr(ca)) < 0))
            drop_var(w, set, s);
        return;
    }
    if ((is_field_load(op) && Get_UD_SINGLEOPRND(ca)) || (is_field_store(op) && Get_UD_DOUBLEOPRND(ca))) {
        int obj = fsea_var_of(fsea, src1_cattr(ca));
        if (is_field_store(op))
            drop_var(w, set, ref_var_of(fsea, src2_cattr(ca)));   // a candidate stored anywhere
        if (!meets_sr(w, set, obj))
            return;
        int node = sole_candidate(w, set, obj);
        if (node < 0 || !field_access_ok(w, ca, obj, node)) {
            drop_var(w, set, obj);
            return;
        }
        unsigned type;
        int words;
        field_kind(ca, &type, &words);
        int i = site_of(fsea, node);
        uint64_t bits = word_bits((int)(ca->u2.fb->offset / 4), words);
        if (is_field_store(op))
            note_store(w, i, bits);
        else
            check_load(w, ca, node, i, bits, type);
        return;
    }
    ElementAccess e;
    if (element_access(ca, &e)) {
        drop_var(w, set, ref_var_of(fsea, e.value));   // a candidate stored anywhere
        int arr = fsea_var_of(fsea, e.array);
        if (!meets_sr(w, set, arr))
            return;
        int node = sole_candidate(w, set, arr);
        int word = -1, words = 0;
        if (node < 0 || !element_access_ok(w, ca, e, arr, node, &word, &words)) {
            drop_var(w, set, arr);
            return;
        }
        int i = site_of(fsea, node);
        uint64_t bits = word_bits(word, words);
        if (!e.load) {
            note_store(w, i, bits);
        } else {
            unsigned type, narrow;
            int n_words;
            bool low_byte;
            element_kind(ca, fsea->array_sites[i], &type, &n_words, &narrow, &low_byte);
            check_load(w, ca, node, i, bits, type);
        }
        return;
    }
    if (op == OPC_ARRAYLENGTH && Get_UD_SINGLEOPRND(ca)) {
        // A constant when made on a dissolved array known not to be null.
        int v = fsea_var_of(fsea, src1_cattr(ca));
        if (!meets_sr(w, set, v))
            return;
        int node = sole_candidate(w, set, v);
        int i = node < 0 ? -1 : site_of(fsea, node);
        if (i < 0 || !BV_IS_SET(w.nonnull, v) || fsea->array_sites[i].length < 0)
            drop_var(w, set, v);
        return;
    }
    if (op == OPC_ELEMCLASSLOAD)
        return;   // check_element_class
    if (op == OPC_AASTORE_INSTANCEOF && Get_UD_DOUBLEOPRND(ca)) {
        // Its first operand is the element class, not a reference; a candidate stored keeps
        // its reference.
        drop_var(w, set, ref_var_of(fsea, src2_cattr(ca)));
        return;
    }
    if (op == OPC_NULLCHECK && Get_UD_SINGLEOPRND(ca)) {
        // Goes with the object when it checks what is already known to be an object.
        int v = fsea_var_of(fsea, src1_cattr(ca));
        if (meets_sr(w, set, v) && (!only_sr(w, set, v) || !BV_IS_SET(w.nonnull, v)))
            drop_var(w, set, v);
        return;
    }
    if ((op == OPC_SYNCENTER || op == OPC_SYNCEXIT) && !Get_UD_MULTIPLEOPRND(ca)) {
        int id = ca->u.h.idx1;
        bool goes = fsea->locks_go && id < FSEA_MAX_SYNCS && !(fsea->syncs & (1u << id));
        if (!goes)
            dfq::for_each_source(ca, [&](const data_unit *du) { drop_var(w, set, ref_var_of(fsea, du)); });
        return;
    }
    // Any other use of a candidate's reference keeps it whole.
    dfq::for_each_source(ca, [&](const data_unit *du) { drop_var(w, set, ref_var_of(fsea, du)); });
}

// The variables known to hold an object after quadruple ca: an allocation's result, a copy of
// one, a variable an explicit null check has passed; any other write forgets.
void step_nonnull(Walk &w, CattrT ca)
{
    const fsescape_analysis *fsea = w.fsea;
    const unsigned op = Get_OPC(ca);
    if (op == OPC_NULLCHECK && Get_UD_SINGLEOPRND(ca) && (QUAD(ca).tag_opc2 & TAG_OPC2_NULLCHECK)) {
        int v = fsea_var_of(fsea, src1_cattr(ca));
        if (v >= 0)
            BV_SET(w.nonnull, v);
    }
    const data_unit *dest = dest_cattr(ca);
    int d = fsea_var_of(fsea, dest);
    if (d < 0)
        return;
    bool known = op == OPC_NEW || op == OPC_NEWARRAY || op == OPC_ANEWARRAY || op == OPC_MULTIANEWARRAY;
    if (is_copy(op) && Get_UD_SINGLEOPRND(ca)) {
        int s = fsea_var_of(fsea, src1_cattr(ca));
        known = s >= 0 && BV_IS_SET(w.nonnull, s);
    }
    if (known)
        BV_SET(w.nonnull, d);
    else
        BV_RESET(w.nonnull, d);
    unsigned t = Get_type_dunit(dest);
    if ((t == TP_LONG || t == TP_DOUBLE) && d + 1 < fsea->nLocalVars)
        BV_RESET(w.nonnull, d + 1);
}

// One walk over the blocks on their fixed-point states; the candidates found wrong are in w.bad.
int check_walk(Walk &w)
{
    fsescape_analysis *fsea = w.fsea;
    fsescape_data *temp = &fsea->bb_in_sets[0];
    for (int b = 1; b < fsea->n_bb - 1; b++) {
        BBattrT *bb = w.minfo->bb_table[b];
        if (!walked(bb))
            continue;
        copy_set(fsea, temp, &fsea->bb_in_sets[b]);
        memcpy(w.written, w.written_in[b], sizeof(uint64_t) * (size_t)w.nsites);
        memcpy(w.maybe, w.maybe_in[b], sizeof(uint64_t) * (size_t)w.nsites);
        const int vwords = BV_NWORDS(fsea->nLocalVars);
        memcpy(w.nonnull, w.nonnull_in[b], sizeof(uint32_t) * (size_t)vwords);
        w.refs.reset();
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (ca == nullptr || Get_REMOVED(ca))
                continue;
            check_quad(w, temp, ca);
            if (Get_OPC(ca) == OPC_ELEMCLASSLOAD)
                check_element_class(w, temp, b, k);
            step_nonnull(w, ca);
            w.refs.step(ca);
            if (fsescape_local_quad(fsea, w.minfo, temp, ca, 4) != 0)
                return -1;
        }
        for (int s = 0; s < bb->n_fwd_entry; s++) {
            int t = bb->fwd_entry[s];
            if (t <= 0 || t >= fsea->n_bb - 1 || w.handler[t])
                continue;
            for (int x = 0; x < vwords; x++) {
                uint32_t y = w.nonnull_in[t][x] & w.nonnull[x];
                if (y != w.nonnull_in[t][x]) {
                    w.nonnull_in[t][x] = y;
                    w.changed = true;
                }
            }
            for (int i = 0; i < w.nsites; i++) {
                uint64_t x = w.written_in[t][i] & w.written[i];
                if (x != w.written_in[t][i]) {
                    w.written_in[t][i] = x;
                    w.changed = true;
                }
                uint64_t y = w.maybe_in[t][i] | w.maybe[i];
                if (y != w.maybe_in[t][i]) {
                    w.maybe_in[t][i] = y;
                    w.changed = true;
                }
            }
        }
    }
    return 0;
}

// Rewrites a quadruple in place into a move (or, with `narrow`, a one-operand int operation).
void make_move(CattrT ca, unsigned opc, const data_unit &dest, const data_unit &src)
{
    Quadruple &q = QUAD(ca);
    const bool imm_operand = (q.tag_opc2 & TAG_OPC2_IMM_OPERAND) != 0 && Is_MC_IDXIMMEDIATE_dunit(&src);
    data_unit d = dest, s = src;
    for (data_unit *u : {&d, &s}) {
        u->unit.tag &= 0x00FFu;
        u->color = u->color_aux = 0;
        u->meantime = 0;
        u->ref_chain.list = nullptr;
    }
    ca->attr = (ca->attr & ~0xFFu) | opc;
    q.tag_opc2 = imm_operand ? TAG_OPC2_IMM_OPERAND : 0;
    q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND | TAG_OPC_EXCEPTION_FREE);
    q.destination = d;
    q.source.s.first = s;
    q.source.s.second = data_unit{};
    q.source.s.second.unit.d.data = DU_DATA_NONE;
    q.source.s.second.ref_chain.list = reinterpret_cast<variable_reference_list *>(~uintptr_t{0});
    q.mb = nullptr;
    q.int_occupied_color = q.fp_occupied_color = 0;
}

unsigned move_opcode(unsigned type)
{
    switch (type) {
    case TP_LONG: return OPC_LMOVE;
    case TP_DOUBLE: return OPC_DMOVE;
    case TP_FLOAT: return OPC_FMOVE;
    case TP_OBJECT: return OPC_AMOVE;
    default: return OPC_IMOVE;
    }
}

data_unit local_unit(int v, unsigned type)
{
    data_unit u{};
    assert(v >= 0 && v <= 0xFFFF && "a scalar local fits 16 bits");
    u.unit.tag = (uint16_t)(MC_LOCAL | (type << 4));
    u.unit.d.data = (uint16_t)v;
    return u;
}

} // namespace

int try_scalar_replacement(fsescape_analysis *fsea, int index)
{
    CattrT ca = fsea->ocsnodes_quads[index];
    if (is_array_site(ca)) {
        // Dropping the allocation of an array of an unresolved class would drop its resolution.
        int len = fsea_known_length(fsea, ca);
        if (len < 0 || (Get_OPC(ca) == OPC_ANEWARRAY && Is_UnResolve(ca)))
            return -1;
        const unsigned elem = ca->u.h.idx1;
        if (Get_OPC(ca) == OPC_NEWARRAY && (elem < T_BOOLEAN || elem > T_LONG))
            return -1;
        int words = Get_OPC(ca) == OPC_NEWARRAY && (elem == T_LONG || elem == T_DOUBLE) ? 2 * len : len;
        return words <= FSEA_SCALAR_MAX_WORDS ? words : -1;
    }
    if (Get_OPC(ca) != OPC_NEW)
        return -1;
    ClassClass *cb = class_of_site(ca);
    // Dropping the allocation must not drop a class initialisation or a finalizer.
    if (cb == nullptr || !cbIsInitialized(cb) || cb->finalizer != nullptr || (cb->attribute_flags & CCF_HAS_FINALIZER))
        return -1;
    if (cb->instance_size % 4 != 0 || cb->instance_size / 4 > (uint32_t)FSEA_SCALAR_MAX_WORDS)
        return -1;
    return (int)(cb->instance_size / 4);
}

namespace {

// The handler blocks and the liveness the walks need; false without memory.
bool setup_walk(Walk &w, fsescape_analysis *fsea, MinfoT *minfo)
{
    w.fsea = fsea;
    w.minfo = minfo;
    w.nsites = fsea->nLocalOCSNodes;
    auto alloc = [&](size_t bytes) { return jit_wmem_alloc(FALSE, fsea->wsid_local, bytes); };
    w.written = static_cast<uint64_t *>(alloc(sizeof(uint64_t) * (size_t)(w.nsites + 1)));
    w.written_in = static_cast<uint64_t **>(alloc(sizeof(uint64_t *) * (size_t)fsea->n_bb));
    w.maybe = static_cast<uint64_t *>(alloc(sizeof(uint64_t) * (size_t)(w.nsites + 1)));
    w.maybe_in = static_cast<uint64_t **>(alloc(sizeof(uint64_t *) * (size_t)fsea->n_bb));
    w.handler = static_cast<bool *>(alloc(sizeof(bool) * (size_t)fsea->n_bb));
    w.bad = fsea_new_set(fsea);
    if (w.written == nullptr || w.written_in == nullptr || w.maybe == nullptr || w.maybe_in == nullptr ||
        w.handler == nullptr || w.bad == nullptr)
        return false;
    w.cap_zero = 0;
    for (int b = 1; b < fsea->n_bb - 1; b++)
        w.cap_zero += (int)minfo->bb_table[b]->n_code;
    w.zero_loads = static_cast<CattrT *>(alloc(sizeof(CattrT) * (size_t)(w.cap_zero + 1)));
    w.checks = static_cast<fsescape_analysis::proven_store_check *>(
        alloc(sizeof(fsescape_analysis::proven_store_check) * (size_t)(w.cap_zero + 1)));
    if (w.zero_loads == nullptr || w.checks == nullptr || !w.refs.init(fsea->wsid_local, fsea->nLocalVars))
        return false;
    memset(w.handler, 0, sizeof(bool) * (size_t)fsea->n_bb);
    for (int b = 1; b < fsea->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_intry_bbattr(bb))
            for_each_handler(minfo, bb->try_region_no, [&](int h) {
                if (h > 0 && h < fsea->n_bb)
                    w.handler[h] = true;
            });
    }
    for (int b = 0; b < fsea->n_bb; b++) {
        w.written_in[b] = static_cast<uint64_t *>(alloc(sizeof(uint64_t) * (size_t)(w.nsites + 1)));
        if (w.written_in[b] == nullptr)
            return false;
        // Nothing is known written at a handler; elsewhere the walk narrows from everything.
        memset(w.written_in[b], w.handler[b] ? 0 : 0xFF, sizeof(uint64_t) * (size_t)(w.nsites + 1));
        // Anything may have been written at a handler; elsewhere the walk widens from nothing.
        w.maybe_in[b] = static_cast<uint64_t *>(alloc(sizeof(uint64_t) * (size_t)(w.nsites + 1)));
        if (w.maybe_in[b] == nullptr)
            return false;
        memset(w.maybe_in[b], w.handler[b] ? 0xFF : 0, sizeof(uint64_t) * (size_t)(w.nsites + 1));
    }
    // Nothing is known to hold an object at the entry and at a handler.
    w.nonnull = BV_alloc_array(fsea->wsid_local, fsea->nLocalVars, 1)[0];
    w.nonnull_in = BV_alloc_array(fsea->wsid_local, fsea->nLocalVars, fsea->n_bb);
    const int vwords = BV_NWORDS(fsea->nLocalVars);
    for (int b = 0; b < fsea->n_bb; b++)
        memset(w.nonnull_in[b], b <= 1 || w.handler[b] ? 0 : 0xFF, sizeof(uint32_t) * (size_t)vwords);
    compute_liveness(w);
    return true;
}

} // namespace

int fsea_find_reused_sites(fsescape_analysis *fsea, MinfoT *minfo)
{
    fsea->reused = fsea_new_set(fsea);
    if (fsea->nLocalOCSNodes == 0)
        return 0;
    Walk w{};
    if (!setup_walk(w, fsea, minfo)) {
        for (int i = 0; i < fsea->nLocalOCSNodes; i++)
            BV_SET(fsea->reused, fsea_ocs_node(fsea, i));
        return -1;
    }
    fsescape_data *temp = &fsea->bb_in_sets[0];
    for (int b = 1; b < fsea->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!walked(bb))
            continue;
        copy_set(fsea, temp, &fsea->bb_in_sets[b]);
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (ca == nullptr || Get_REMOVED(ca))
                continue;
            const unsigned op = Get_OPC(ca);
            if (op == OPC_NEW || op == OPC_NEWARRAY || op == OPC_ANEWARRAY || op == OPC_MULTIANEWARRAY)
                check_reuse(w, temp, b, k, ca, fsea->reused);
            if (fsescape_local_quad(fsea, minfo, temp, ca, 4) != 0) {
                for (int i = 0; i < fsea->nLocalOCSNodes; i++)
                    BV_SET(fsea->reused, fsea_ocs_node(fsea, i));
                return -1;
            }
        }
    }
    return 0;
}

int prove_instanceofs(fsescape_analysis *fsea, MinfoT *minfo)
{
    bool any = false;
    for (int b = 1; b < fsea->n_bb - 1 && !any; b++) {
        BBattrT *bb = minfo->bb_table[b];
        for (uint32_t k = 0; k < bb->n_code && !any; k++)
            any = bb->ca_table[k] != nullptr && !Get_REMOVED(bb->ca_table[k]) &&
                  Get_OPC(bb->ca_table[k]) == OPC_INSTANCEOF;
    }
    if (!any)
        return 0;
    Walk w{};
    if (!setup_walk(w, fsea, minfo))
        return 0;
    fsescape_data *temp = &fsea->bb_in_sets[0];
    const int vwords = BV_NWORDS(fsea->nLocalVars);
    int proven = 0;
    // Known objects reach their fixed point first; the last walk rewrites.
    for (bool last = false;;) {
        w.changed = false;
        for (int b = 1; b < fsea->n_bb - 1; b++) {
            BBattrT *bb = minfo->bb_table[b];
            if (!walked(bb))
                continue;
            copy_set(fsea, temp, &fsea->bb_in_sets[b]);
            memcpy(w.nonnull, w.nonnull_in[b], sizeof(uint32_t) * (size_t)vwords);
            for (uint32_t k = 0; k < bb->n_code; k++) {
                CattrT ca = bb->ca_table[k];
                if (ca == nullptr || Get_REMOVED(ca))
                    continue;
                if (last && Get_OPC(ca) == OPC_INSTANCEOF && Get_UD_SINGLEOPRND(ca)) {
                    // A type test succeeds only on an object: null gives 0.
                    int v = fsea_var_of(fsea, src1_cattr(ca));
                    if (v >= 0 && BV_IS_SET(w.nonnull, v) && checkcast_always_successful(fsea, ca, temp->locals[v])) {
                        data_unit one{};
                        one.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
                        one.unit.d.data = 1;
                        make_move(ca, OPC_IMOVE, *dest_cattr(ca), one);
                        proven++;
                    }
                }
                step_nonnull(w, ca);
                if (fsescape_local_quad(fsea, minfo, temp, ca, 4) != 0)
                    return proven;
            }
            for (int s = 0; s < bb->n_fwd_entry; s++) {
                int t = bb->fwd_entry[s];
                if (t <= 0 || t >= fsea->n_bb - 1 || w.handler[t])
                    continue;
                for (int x = 0; x < vwords; x++) {
                    uint32_t y = w.nonnull_in[t][x] & w.nonnull[x];
                    if (y != w.nonnull_in[t][x]) {
                        w.nonnull_in[t][x] = y;
                        w.changed = true;
                    }
                }
            }
        }
        if (last)
            break;
        last = !w.changed;
    }
    return proven;
}

int scalar_replacement(fsescape_analysis *fsea, MinfoT *minfo, const uint32_t *escaped)
{
    const int words = fsea_words(fsea);
    const int nsites = fsea->nLocalOCSNodes;
    if (nsites == 0)
        return 0;
    fsea->scalar_replace = fsea_new_set(fsea);
    fsea->array_sites = static_cast<fsescape_analysis::array_site *>(
        jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(fsescape_analysis::array_site) * (size_t)nsites));
    if (fsea->array_sites == nullptr)
        return 0;
    for (int i = 0; i < nsites; i++) {
        CattrT ca = fsea->ocsnodes_quads[i];
        fsea->array_sites[i] = {fsea_known_length(fsea, ca), (uint16_t)Get_OPC(ca), ca->u.h.idx1};
    }
    bool any = false;
    for (int i = 0; i < nsites; i++) {
        int n = fsea_ocs_node(fsea, i);
        if (BV_IS_SET(escaped, n) || BV_IS_SET(fsea->require_ref, n) || Get_REMOVED(fsea->ocsnodes_quads[i]) ||
            (fsea->reused != nullptr && BV_IS_SET(fsea->reused, n)))
            continue;
        if (try_scalar_replacement(fsea, i) < 0)
            continue;
        BV_SET(fsea->scalar_replace, n);
        any = true;
    }
    if (!any)
        return 0;
    Walk w{};
    if (!setup_walk(w, fsea, minfo)) {
        BV_CLEAR_ALL(fsea->scalar_replace, fsea->nNodes);
        return 0;
    }
    auto alloc = [&](size_t bytes) { return jit_wmem_alloc(FALSE, fsea->wsid_local, bytes); };

    // Drop candidates until a whole walk finds none wrong on stable written-field masks.
    for (;;) {
        BV_CLEAR_ALL(w.bad, fsea->nNodes);
        w.changed = false;
        w.n_zero = 0;
        w.n_checks = 0;
        if (check_walk(w) != 0) {
            BV_CLEAR_ALL(fsea->scalar_replace, fsea->nNodes);
            return 0;
        }
        bool dropped = false;
        for (int x = 0; x < words; x++) {
            if (fsea->scalar_replace[x] & w.bad[x])
                dropped = true;
            fsea->scalar_replace[x] &= ~w.bad[x];
        }
        if (BV_IS_ZERO(fsea->scalar_replace, fsea->nNodes))
            return 0;
        if (!dropped && !w.changed)
            break;
    }

    // The loads found reading zero in the last walk, on stable masks.
    std::sort(w.zero_loads, w.zero_loads + w.n_zero, std::less<CattrT>());
    fsea->zero_loads = w.zero_loads;
    fsea->n_zero_loads = w.n_zero;
    using Check = fsescape_analysis::proven_store_check;
    std::sort(w.checks, w.checks + w.n_checks,
              [](const Check &a, const Check &b) { return std::less<CattrT>()(a.check, b.check); });
    fsea->proven_checks = w.checks;
    fsea->n_proven_checks = w.n_checks;

    fsea->regOffset = static_cast<int *>(alloc(sizeof(int) * (size_t)nsites));
    if (fsea->regOffset == nullptr) {
        BV_CLEAR_ALL(fsea->scalar_replace, fsea->nNodes);
        return 0;
    }
    int replaced = 0;
    for (int i = 0; i < nsites; i++) {
        fsea->regOffset[i] = -1;
        int n = fsea_ocs_node(fsea, i);
        if (!BV_IS_SET(fsea->scalar_replace, n))
            continue;
        int k = try_scalar_replacement(fsea, i);
        if (k < 0 || (uint32_t)minfo->nlocals + (uint32_t)k > JIT_LOCALS_ROOM) {
            BV_RESET(fsea->scalar_replace, n);
            continue;
        }
        fsea->regOffset[i] = minfo->nlocals;
        minfo->nlocals = jit_local_count(minfo, minfo->nlocals + (uint32_t)k, "objects dissolved into locals");
        replaced++;
    }
    return replaced > 0 ? 1 : 0;
}

// The rewrite of one quadruple in scalar-replacement mode, before its transfer (which still sees
// the quadruple as it was): decides what it becomes. `apply_scalar_rewrite` carries it out.
fsea_sr_rewrite plan_scalar_rewrite(fsescape_analysis *fsea, const fsescape_data *set, CattrT ca)
{
    fsea_sr_rewrite r{};
    if (fsea->scalar_replace == nullptr || fsea->regOffset == nullptr || fsea->array_sites == nullptr)
        return r;
    const unsigned op = Get_OPC(ca);
    auto sole = [&](int v) {
        if (v < 0 || BV_IS_SET(set->locals[v], 0) || !BV_ONLY_ONE_BIT_SET(set->locals[v], fsea->nNodes))
            return -1;
        int n = -1;
        BV_FOR_EACH(set->locals[v], fsea->nNodes, [&](int x) { n = x; });
        return BV_IS_SET(fsea->scalar_replace, n) ? n : -1;
    };
    if (op == OPC_NEW || op == OPC_NEWARRAY || op == OPC_ANEWARRAY) {
        int n = getOCSNodeIndex(ca);
        if (n > 0 && n < fsea->nNodes && BV_IS_SET(fsea->scalar_replace, n))
            r.kind = fsea_sr_rewrite::DELETE;
        return r;
    }
    if (is_copy(op) && Get_UD_SINGLEOPRND(ca)) {
        // A copy of a reference to dissolved objects only.
        int s = fsea_var_of(fsea, src1_cattr(ca));
        if (s < 0 || fsea_var_of(fsea, dest_cattr(ca)) < 0)
            return r;
        bool any = false, other = false;
        BV_FOR_EACH(set->locals[s], fsea->nNodes, [&](int x) {
            any = true;
            other = other || !BV_IS_SET(fsea->scalar_replace, x);
        });
        if (any && !other)
            r.kind = fsea_sr_rewrite::DELETE;
        return r;
    }
    if (op == OPC_NULLCHECK && Get_UD_SINGLEOPRND(ca)) {
        int v = fsea_var_of(fsea, src1_cattr(ca));
        if (v < 0)
            return r;
        bool any = false, other = false;
        BV_FOR_EACH(set->locals[v], fsea->nNodes, [&](int x) {
            any = true;
            other = other || !BV_IS_SET(fsea->scalar_replace, x);
        });
        if (any && !other)
            r.kind = fsea_sr_rewrite::DELETE;
        return r;
    }
    auto site_index = [&](int n) {
        int i = n < 0 ? -1 : n - fsea_ocs_start(fsea);
        return i >= 0 && i < fsea->nLocalOCSNodes && fsea->regOffset[i] >= 0 ? i : -1;
    };
    if (op == OPC_ELEMCLASSLOAD) {
        // Only its store check reads it, and that goes too (the scalar-replacement check).
        if (site_index(sole(fsea_var_of(fsea, src1_cattr(ca)))) >= 0)
            r.kind = fsea_sr_rewrite::DELETE;
        return r;
    }
    if (op == OPC_AASTORE_INSTANCEOF) {
        using Check = fsescape_analysis::proven_store_check;
        const Check *end = fsea->proven_checks + fsea->n_proven_checks;
        const Check *c = std::lower_bound(static_cast<const Check *>(fsea->proven_checks), end, ca,
                                          [](const Check &a, CattrT x) { return std::less<CattrT>()(a.check, x); });
        if (c != end && c->check == ca && site_index(BV_IS_SET(fsea->scalar_replace, c->node) ? c->node : -1) >= 0)
            r.kind = fsea_sr_rewrite::DELETE;
        return r;
    }
    ElementAccess e;
    if (element_access(ca, &e)) {
        int i = site_index(sole(fsea_var_of(fsea, e.array)));
        if (i < 0)
            return r;
        const fsescape_analysis::array_site &site = fsea->array_sites[i];
        int idx = fsea_known_index(fsea, e.index), words;
        if (idx < 0 || idx >= site.length ||
            !element_kind(ca, site, &r.type, &words, &r.narrow, &r.low_byte))
            return fsea_sr_rewrite{};
        r.kind = e.load ? (reads_zero(fsea, ca) ? fsea_sr_rewrite::ZERO : fsea_sr_rewrite::LOAD)
                        : fsea_sr_rewrite::STORE;
        r.local = fsea->regOffset[i] + idx * words;
        return r;
    }
    if (op == OPC_ARRAYLENGTH && Get_UD_SINGLEOPRND(ca)) {
        int i = site_index(sole(fsea_var_of(fsea, src1_cattr(ca))));
        if (i >= 0 && fsea->array_sites[i].length >= 0) {
            r.kind = fsea_sr_rewrite::LENGTH;
            r.length = fsea->array_sites[i].length;
        }
        return r;
    }
    const bool load = is_field_load(op) && Get_UD_SINGLEOPRND(ca);
    const bool store = is_field_store(op) && Get_UD_DOUBLEOPRND(ca);
    if (!load && !store)
        return r;
    int n = sole(fsea_var_of(fsea, src1_cattr(ca)));
    if (n < 0)
        return r;
    int i = n - fsea_ocs_start(fsea);
    unsigned type;
    int words;
    if (i < 0 || i >= fsea->nLocalOCSNodes || fsea->regOffset[i] < 0 || !field_kind(ca, &type, &words))
        return r;
    r.kind = !load ? fsea_sr_rewrite::STORE : reads_zero(fsea, ca) ? fsea_sr_rewrite::ZERO : fsea_sr_rewrite::LOAD;
    r.local = fsea->regOffset[i] + (int)(ca->u2.fb->offset / 4);
    r.type = type;
    return r;
}

void apply_scalar_rewrite(MinfoT *minfo, const fsea_sr_rewrite &r, CattrT ca)
{
    switch (r.kind) {
    case fsea_sr_rewrite::DELETE:
        fsea_delete_quad(ca);
        break;
    case fsea_sr_rewrite::LOAD: {
        data_unit d = *dest_cattr(ca);
        if (Get_memclass_dunit(&d) == MC_NOT_USE) {
            fsea_delete_quad(ca);
            break;
        }
        make_move(ca, move_opcode(r.type), d, local_unit(r.local, r.type));
        if (r.low_byte) {
            // The element read as an unsigned byte: local & 255.
            Quadruple &q = QUAD(ca);
            ca->attr = (ca->attr & ~0xFFu) | OPC_IOP2;
            ca->u.h.idx1 = OPB_AND;
            q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_DOUBLEOPRND);
            q.source.s.second = data_unit{};
            q.source.s.second.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
            q.source.s.second.unit.d.data = 255;
        }
        break;
    }
    case fsea_sr_rewrite::STORE: {
        // A field store's value is its second source, an element store's the third operand.
        data_unit v = Get_UD_MULTIPLEOPRND(ca) ? oplist_cattr(ca)->next->next->source : *src2_cattr(ca);
        if (Get_OPC(ca) == OPC_IASTORE)
            Set_BYTE_STORE_ARRAY(ca, 0);   // (no mark on the move it becomes)
        if (r.narrow == 0) {
            make_move(ca, move_opcode(r.type), local_unit(r.local, r.type), v);
        } else if (Get_memclass_dunit(&v) == MC_LOCAL && r.narrow == NARROW_LOW_BIT) {
            // local & 1
            make_move(ca, OPC_IMOVE, local_unit(r.local, TP_INT), v);
            Quadruple &q = QUAD(ca);
            ca->attr = (ca->attr & ~0xFFu) | OPC_IOP2;
            ca->u.h.idx1 = OPB_AND;
            q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_DOUBLEOPRND);
            q.source.s.second = data_unit{};
            q.source.s.second.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
            q.source.s.second.unit.d.data = 1;
        } else if (Get_memclass_dunit(&v) == MC_LOCAL) {
            make_move(ca, OPC_IOP1, local_unit(r.local, TP_INT), v);
            ca->u.h.idx1 = (uint16_t)r.narrow;
        } else {
            // A constant is narrowed here.
            int32_t c = Get_memclass_dunit(&v) == MC_NEG_LITERAL ? -(int32_t)data_dunit(&v) : (int32_t)data_dunit(&v);
            c = r.narrow == NARROW_LOW_BIT ? c & 1
                : r.narrow == OPU_2B       ? (int32_t)(int8_t)c
                : r.narrow == OPU_2S       ? (int32_t)(int16_t)c
                                           : (int32_t)(uint16_t)c;
            data_unit k{};
            k.unit.tag = (uint16_t)((c < 0 ? MC_NEG_LITERAL : MC_POS_LITERAL) | (TP_INT << 4));
            k.unit.d.data = (uint16_t)(c < 0 ? -c : c);
            make_move(ca, OPC_IMOVE, local_unit(r.local, TP_INT), k);
        }
        break;
    }
    case fsea_sr_rewrite::ZERO: {
        // A field or element no write has reached: a move of the type's zero.
        data_unit d = *dest_cattr(ca);
        if (Get_memclass_dunit(&d) == MC_NOT_USE) {
            fsea_delete_quad(ca);
            break;
        }
        data_unit k{};
        k.unit.tag = (uint16_t)(MC_POS_LITERAL | (r.type << 4));
        k.unit.d.data = 0;
        if (r.type == TP_FLOAT || r.type == TP_DOUBLE) {
            // Positive zero, from the constant table.
            const uint32_t zero[2] = {0, 0};
            const int32_t cp_tag = r.type == TP_FLOAT ? CONSTANT_Float : CONSTANT_Double;
            unsigned mc = MC_IdxLITERAL;
            uint32_t *at = SearchConstTable(minfo, &minfo->const_table.cp, cp_tag, zero);
            if (at == nullptr) {
                at = AddConstTable(minfo, &minfo->const_table.new_, cp_tag, zero);
                mc = MC_IdxLITERAL_NEW;
            }
            k.unit.tag = (uint16_t)(mc | (r.type << 4));
            k.unit.d.data = DU_DATA_NONE;
            make_move(ca, move_opcode(r.type), d, k);
            QUAD(ca).imm.ptr = at;
            QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
            break;
        }
        make_move(ca, move_opcode(r.type), d, k);
        break;
    }
    case fsea_sr_rewrite::LENGTH: {
        data_unit d = *dest_cattr(ca);
        if (Get_memclass_dunit(&d) == MC_NOT_USE) {
            fsea_delete_quad(ca);
            break;
        }
        data_unit k{};
        k.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
        k.unit.d.data = (uint16_t)r.length;
        make_move(ca, OPC_IMOVE, d, k);
        break;
    }
    default:
        break;
    }
}

void fsea_find_known_indices(fsescape_analysis *fsea, MinfoT *minfo)
{
    fsea->n_known_index = 0;
    int cap = 0;
    for (int b = 1; b < fsea->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        for (uint32_t k = 0; k < bb->n_code; k++) {
            ElementAccess e;
            CattrT ca = bb->ca_table[k];
            if (ca != nullptr && !Get_REMOVED(ca) && (element_access(ca, &e) || is_array_site(ca)))
                cap++;
        }
    }
    if (cap == 0)
        return;
    using Entry = fsescape_analysis::known_index_entry;
    KnownInts known;
    auto *entries = static_cast<Entry *>(jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(Entry) * (size_t)cap));
    if (entries == nullptr || !known.init(fsea->wsid_local, fsea->nLocalVars))
        return;
    int n = 0;
    for (int b = 1; b < fsea->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        known.reset();
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (ca == nullptr || Get_REMOVED(ca))
                continue;
            ElementAccess e;
            int32_t v;
            if (element_access(ca, &e) && Get_memclass_dunit(e.index) == MC_LOCAL && known.value(e.index, &v) &&
                n < cap)
                entries[n++] = Entry{e.index, v};
            // An array length set the same way.
            if (is_array_site(ca) && Get_UD_SINGLEOPRND(ca) && Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL &&
                known.value(src1_cattr(ca), &v) && n < cap)
                entries[n++] = Entry{src1_cattr(ca), v};
            known.step(ca);
        }
    }
    std::sort(entries, entries + n,
              [](const Entry &a, const Entry &b) { return std::less<const data_unit *>()(a.op, b.op); });
    fsea->known_index = entries;
    fsea->n_known_index = n;
}

int fsea_known_index(const fsescape_analysis *fsea, const data_unit *du)
{
    if (du == nullptr)
        return -1;
    if (Get_memclass_dunit(du) == MC_POS_LITERAL)
        return data_dunit(du);
    if (Get_memclass_dunit(du) != MC_LOCAL || fsea->n_known_index == 0)
        return -1;
    using Entry = fsescape_analysis::known_index_entry;
    const Entry *end = fsea->known_index + fsea->n_known_index;
    const Entry *e = std::lower_bound(static_cast<const Entry *>(fsea->known_index), end, du, [](const Entry &a, const data_unit *op) {
        return std::less<const data_unit *>()(a.op, op);
    });
    return e != end && e->op == du && e->value >= 0 ? e->value : -1;
}

int fsea_known_length(const fsescape_analysis *fsea, CattrT site)
{
    if (!is_array_site(site) || !Get_UD_SINGLEOPRND(site))
        return -1;
    return fsea_known_index(fsea, src1_cattr(site));
}

int fsea_remove_constant_checks(fsescape_analysis *fsea, MinfoT *minfo)
{
    KnownInts known;
    if (!known.init(fsea->wsid_local, fsea->nLocalVars))
        return 0;
    int removed = 0;
    for (int b = 1; b < fsea->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!walked(bb))
            continue;
        known.reset();
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (ca == nullptr || Get_REMOVED(ca))
                continue;
            int32_t index, length;
            if (Get_OPC(ca) == OPC_SIZECHECK && Get_UD_DOUBLEOPRND(ca) && known.value(src1_cattr(ca), &index) &&
                known.value(src2_cattr(ca), &length) && index >= 0 && index < length) {
                fsea_delete_quad(ca);
                removed++;
                continue;
            }
            known.step(ca);
        }
    }
    return removed;
}
