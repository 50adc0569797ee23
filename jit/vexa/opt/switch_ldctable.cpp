// Switch to constant-table conversion. A switch whose every case only stores an int constant into
// one and the same place and then joins the others,
//     switch (k) { case 1: x = 7; break; case 2: x = -3; break; ... default: x = 0; }
// becomes a bounds test on the key and one load from a table of the constants:
//     cl = k - low; if (cl unsigned above high - low) x = 0; else x = table[cl];
// Without a default body (keys outside the cases store nothing) the keys the cases leave out
// get a sentinel value no case stores, and the table load is followed by a test against it.
// The idiom walk of the front end offers every block ending in a switch; the walk also relies
// on the side effect of every call, conversion or not: a target entered only through the
// switch's own edges is marked as a single-entry switch body.
#include <cassert>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "jit_bcopt.h"
#include "jit_jump_conditions.h"
#include "jit_quad.h"
#include "jit_vm.h"

namespace {

constexpr uint32_t PATTERN_LOCAL = 0x01;          // constant; local store
constexpr uint32_t PATTERN_STATIC = 0x04;         // constant; static store
constexpr uint32_t PATTERN_FIELD = 0x10;          // object load; constant; field store
constexpr uint32_t PATTERN_ARRAY_CONST = 0x40;    // array load; constant index; constant; element store
constexpr uint32_t PATTERN_ARRAY_LOCAL = 0x80;    // array load; index load; constant; element store
constexpr uint32_t PATTERN_ALL = PATTERN_LOCAL | PATTERN_STATIC | PATTERN_FIELD | PATTERN_ARRAY_CONST |
                                 PATTERN_ARRAY_LOCAL;

// The gates: dense, large switches only.
constexpr int32_t MIN_SUCCESSOR_ENTRIES = 10;   // the default and at least nine cases
constexpr int32_t MAX_RANGE = 1000;
constexpr int32_t MIN_DENSITY_PERCENT = 20;

int32_t be32(const void *p)
{
    const unsigned char *b = static_cast<const unsigned char *>(p);
    return (int32_t)(((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3]);
}

// The key of pair i (1-based) of a lookup switch: word 2i of its operands.
int32_t lookup_key(CattrT sw, int32_t i)
{
    return be32(reinterpret_cast<const unsigned char *>(sw->ext_attr2) + 8 * (size_t)i);
}

BBattrT *block(MinfoT *minfo, BBidxT i)
{
    return minfo->bb_table[i];
}

int32_t const_value(CattrT ca)
{
    return (int32_t)ca->q.uraquad.reserved3.imm32;
}

bool is_iconst(CattrT ca)
{
    return Get_OPC(ca) == OPC_ICONST && !Is_UnResolve(ca) && (ca->q.uraquad.reserved2 & TAG_OPC2_IMM_OPERAND);
}

bool is_goto(CattrT ca)
{
    return Get_OPC(ca) == OPC_GOTO;
}

// The instructions of a body that make its statement: all but a final jump.
uint32_t counted(const BBattrT *bb)
{
    return bb->n_code > 0 && is_goto(bb->ca_table[bb->n_code - 1]) ? bb->n_code - 1 : bb->n_code;
}

// The value kind a store takes: 'I', 'J', 'F', 'D', 'A', or 0 when the instruction is no store
// of a pattern. `kind_of_place` says which pattern family the store belongs to.
char store_kind(CattrT ca, uint32_t *family)
{
    const uint32_t opc = Get_OPC(ca);
    static const struct { uint32_t opc; char kind; uint32_t family; } stores[] = {
        {OPC_ISTORE, 'I', PATTERN_LOCAL}, {OPC_LSTORE, 'J', PATTERN_LOCAL}, {OPC_FSTORE, 'F', PATTERN_LOCAL},
        {OPC_DSTORE, 'D', PATTERN_LOCAL}, {OPC_ASTORE, 'A', PATTERN_LOCAL},
        {OPC_IPUTSTATIC, 'I', PATTERN_STATIC}, {OPC_LPUTSTATIC, 'J', PATTERN_STATIC},
        {OPC_FPUTSTATIC, 'F', PATTERN_STATIC}, {OPC_DPUTSTATIC, 'D', PATTERN_STATIC},
        {OPC_APUTSTATIC, 'A', PATTERN_STATIC},
        {OPC_IPUTFIELD, 'I', PATTERN_FIELD}, {OPC_LPUTFIELD, 'J', PATTERN_FIELD}, {OPC_FPUTFIELD, 'F', PATTERN_FIELD},
        {OPC_DPUTFIELD, 'D', PATTERN_FIELD}, {OPC_APUTFIELD, 'A', PATTERN_FIELD},
        {OPC_IASTORE, 'I', PATTERN_ARRAY_CONST | PATTERN_ARRAY_LOCAL},
        {OPC_LASTORE, 'J', PATTERN_ARRAY_CONST | PATTERN_ARRAY_LOCAL},
        {OPC_FASTORE, 'F', PATTERN_ARRAY_CONST | PATTERN_ARRAY_LOCAL},
        {OPC_DASTORE, 'D', PATTERN_ARRAY_CONST | PATTERN_ARRAY_LOCAL},
        {OPC_AASTORE, 'A', PATTERN_ARRAY_CONST | PATTERN_ARRAY_LOCAL},
    };
    for (const auto &s : stores)
        if (s.opc == opc) {
            *family = s.family;
            return s.kind;
        }
    *family = 0;
    return 0;
}

char const_kind(CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_ICONST: return 'I';
    case OPC_LCONST: return 'J';
    case OPC_FCONST: return 'F';
    case OPC_DCONST: return 'D';
    case OPC_ACONST: case OPC_SCONST: return 'A';
    default: return 0;
    }
}

// All-or-nothing work memory: every piece is taken before the first change.
template <typename T> T *take(MinfoT *minfo, size_t n)
{
    return static_cast<T *>(jit_wmem_alloc(FALSE, minfo->wsid, n * sizeof(T)));
}

// New instruction records made here; they keep no bytecode position.
struct RecordPool {
    codeattribute *records = nullptr;
    int32_t used = 0, size = 0;
    bool take_all(MinfoT *minfo, int32_t n)
    {
        records = take<codeattribute>(minfo, (size_t)n);
        size = n;
        return records != nullptr;
    }
    CattrT make(uint32_t opc, uint16_t idx1)
    {
        assert(used < size);
        CattrT ca = &records[used++];
        clear_cattr(ca, -1);
        ca->attr = opc;
        ca->u.h.idx1 = idx1;
        return ca;
    }
    CattrT iconst(int32_t value)
    {
        CattrT ca = make(OPC_ICONST, 0);
        ca->q.uraquad.reserved3.imm32 = (uint32_t)value;
        ca->q.uraquad.reserved2 |= TAG_OPC2_IMM_OPERAND;
        return ca;
    }
    CattrT compare(int32_t cond, BBidxT target)
    {
        CattrT ca = make(OPC_ICMP2, (uint16_t)cond);
        ca->e.ext_attr = (uintptr_t)target;
        return ca;
    }
    CattrT jump(BBidxT target)
    {
        CattrT ca = make(OPC_GOTO, 0);
        ca->e.ext_attr = (uintptr_t)target;
        return ca;
    }
    CattrT ldctable(const int32_t *values, int32_t n)
    {
        CattrT ca = make(OPC_LDCTABLE | ((uint32_t)T_INT << 16), (uint16_t)n);
        ca->e.ext_attr = (uintptr_t)values;
        return ca;
    }
    CattrT copy(CattrT src)
    {
        assert(used < size);
        CattrT ca = &records[used++];
        codeattr_ncopy(&ca, &src, 1);
        return ca;
    }
};

// A code table filled record by record; its size is fixed when it is taken.
struct CodeTable {
    CattrT *table = nullptr;
    uint32_t n = 0, size = 0;
    bool take_table(MinfoT *minfo, uint32_t n_entries)
    {
        table = take<CattrT>(minfo, (size_t)n_entries + 1);
        size = n_entries;
        return table != nullptr;
    }
    void add(CattrT ca)
    {
        assert(n < size);
        table[n++] = ca;
        table[n] = nullptr;
    }
};

// Gives a block its new code; the method's instruction count follows.
void set_code(MinfoT *minfo, BBattrT *bb, const CodeTable &code)
{
    minfo->n_code += (int32_t)code.n - (int32_t)bb->n_code;
    bb->ca_table = code.table;
    bb->ca_table_size = code.n;
    bb->n_code = code.n;
}

// What a conversion works with, fixed by the checks.
struct Conversion {
    MinfoT *minfo;
    BBattrT *sw_bb;
    CattrT sw;
    int32_t n_pre;        // the constant's position in a body
    int32_t min, max;
    int32_t range;        // max - min + 1
    BBidxT merge;         // the block every body leads to
};

// The body of a switch target: its constant.
int32_t body_constant(const Conversion &cv, BBidxT target)
{
    return const_value(block(cv.minfo, target)->ca_table[cv.n_pre]);
}

// Fills the value table: the constant of each key's body, `fill` for the keys that go to the
// block `fill_target` (the default target) and for the gaps between lookup keys.
void fill_values(const Conversion &cv, int32_t *values, BBidxT fill_target, int32_t fill)
{
    const BBattrT *bb = cv.sw_bb;
    for (int32_t i = 0; i < cv.range; i++)
        values[i] = fill;
    if (cv.sw->u.h.idx1 == SWITCH_OP_TABLE) {
        assert(bb->n_fwd_entry == cv.range + 1);
        for (int32_t i = 1; i < bb->n_fwd_entry; i++)
            if (bb->fwd_entry[i] != fill_target)
                values[i - 1] = body_constant(cv, bb->fwd_entry[i]);
    } else {
        const int32_t n_pairs = (int32_t)cv.sw->e.ext_attr;
        assert(lookup_key(cv.sw, n_pairs) == cv.max);
        for (int32_t i = 1; i <= n_pairs; i++)
            if (bb->fwd_entry[i] != fill_target)
                values[(uint32_t)lookup_key(cv.sw, i) - (uint32_t)cv.min] = body_constant(cv, bb->fwd_entry[i]);
    }
}

// The switch block's new code in place of the switch: the key (less the low key) into the cache
// local cl, then cl unsigned above max - min jumps to `out_of_range`. Answers cl.
uint16_t rebuild_switch_block(const Conversion &cv, RecordPool &rec, CodeTable &code, bool force_new_local,
                              BBidxT out_of_range, bool *new_local)
{
    BBattrT *bb = cv.sw_bb;
    const uint32_t before = bb->n_code - 1;   // the instructions before the switch
    uint32_t keep = before;
    uint16_t cl = cv.minfo->nlocals;
    *new_local = true;
    if (cv.min == 0 && !force_new_local && bb->n_code >= 3 && Get_OPC(bb->ca_table[before - 1]) == OPC_ILOAD) {
        cl = bb->ca_table[before - 1]->u.h.idx1;   // the key is that local: load it where needed
        keep = before - 1;
        *new_local = false;
    }
    for (uint32_t i = 0; i < keep; i++)
        code.add(bb->ca_table[i]);
    if (cv.min != 0) {
        code.add(rec.iconst(cv.min));
        code.add(rec.make(OPC_IOP2, OPB_SUB));
    }
    if (*new_local)
        code.add(rec.make(OPC_ISTORE, cl));
    code.add(rec.make(OPC_ILOAD, cl));
    code.add(rec.iconst((int32_t)((uint32_t)cv.max - (uint32_t)cv.min)));
    code.add(rec.compare(JMP_AB, out_of_range));
    return cl;
}

// A body's statement with the constant replaced: its leading instructions, `middle`, its
// trailing instructions (without a final jump); `copy` makes new records of the kept ones.
void body_code(const Conversion &cv, const BBattrT *body, RecordPool &rec, CodeTable &code,
               std::initializer_list<CattrT> middle, bool copy)
{
    const uint32_t n = counted(body);
    for (int32_t i = 0; i < cv.n_pre; i++)
        code.add(copy ? rec.copy(body->ca_table[i]) : body->ca_table[i]);
    for (CattrT ca : middle)
        code.add(ca);
    for (uint32_t i = (uint32_t)cv.n_pre + 1; i < n; i++)
        code.add(copy ? rec.copy(body->ca_table[i]) : body->ca_table[i]);
}

// Empties every target of the switch but `keep1` and `keep2` (which lose their code and
// predecessors only, to take new code): their code goes, they become unreachable, and the merge
// block loses the edge each of them gave it.
void empty_targets(const Conversion &cv, const BBidxT *targets, int32_t n_targets, BBidxT keep1, BBidxT keep2)
{
    MinfoT *minfo = cv.minfo;
    BBattrT *m = block(minfo, cv.merge);
    for (int32_t i = 0; i < n_targets; i++) {
        BBattrT *t = block(minfo, targets[i]);
        if (t->bb_id == cv.merge || t->n_code == 0 || Is_unreach_bbattr(t))
            continue;
        minfo->n_code -= (int32_t)t->n_code;
        t->n_code = 0;
        t->n_bwd_entry = 0;
        t->attr &= ~BBATTR_SWITCH_TARGET;
        assert(t->n_fwd_entry == 1 && t->fwd_entry[0] == cv.merge);
        m->n_bwd_entry -= 1;
        if (t->bb_id != keep1 && t->bb_id != keep2) {
            t->attr |= BBATTR_UNREACHABLE_CODE;
            t->n_fwd_entry = 0;
        }
    }
    assert(m->n_bwd_entry >= 0);
}

// The distinct targets of the switch, each once.
int32_t distinct_targets(const BBattrT *bb, BBidxT *out)
{
    int32_t n = 0;
    for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
        bool seen = false;
        for (int32_t j = 0; j < n && !seen; j++)
            seen = out[j] == bb->fwd_entry[i];
        if (!seen)
            out[n++] = bb->fwd_entry[i];
    }
    return n;
}

BBidxT lower(BBidxT a, BBidxT b)
{
    return a < b ? a : b;
}

BBidxT higher(BBidxT a, BBidxT b)
{
    return a < b ? b : a;
}

} // namespace

bool_t is_same_constant_store_statement_pattern(CattrT *code, int32_t n_counted, uint32_t allowed, uint32_t *pattern,
                                                int32_t *const_pos)
{
    if (n_counted < 2)
        return FALSE;
    uint32_t family = 0;
    const char kind = store_kind(code[n_counted - 1], &family);
    if (kind == 0 || !(family & allowed))
        return FALSE;
    uint32_t found = 0;
    int32_t pos = 0;
    switch (family) {
    case PATTERN_LOCAL:
    case PATTERN_STATIC:
        found = family;
        pos = 0;
        break;
    case PATTERN_FIELD:
        if (Get_OPC(code[0]) != OPC_ALOAD)
            return FALSE;
        found = family;
        pos = 1;
        break;
    default:   // an element store
        if (n_counted != 4 || Get_OPC(code[0]) != OPC_ALOAD)
            return FALSE;
        if (is_iconst(code[1]))
            found = PATTERN_ARRAY_CONST;
        else if (Get_OPC(code[1]) == OPC_ILOAD)
            found = PATTERN_ARRAY_LOCAL;
        else
            return FALSE;
        pos = 2;
        break;
    }
    // exactly the shape: the instructions before the constant, the constant, the store
    if (n_counted != pos + 2 || !(found & allowed) || const_kind(code[pos]) != kind)
        return FALSE;
    *pattern = found;
    *const_pos = pos;
    return TRUE;
}

bool_t is_same_constant_store_statement(CattrT *code1, CattrT *code2, int32_t const_pos, int32_t n_counted,
                                        uint32_t pattern)
{
    (void)const_pos;
    const CattrT st1 = code1[n_counted - 1], st2 = code2[n_counted - 1];
    if (Get_OPC(st1) != Get_OPC(st2) || Get_OTHERS_OP(st1) != Get_OTHERS_OP(st2))
        return FALSE;
    switch (pattern) {
    case PATTERN_LOCAL:
    case PATTERN_STATIC:
        return st1->u.h.idx1 == st2->u.h.idx1;
    case PATTERN_FIELD:
        return code1[0]->u.h.idx1 == code2[0]->u.h.idx1 && (st1->e.ext_attr & 0xFFFFu) == (st2->e.ext_attr & 0xFFFFu);
    case PATTERN_ARRAY_CONST:
        return code1[0]->u.h.idx1 == code2[0]->u.h.idx1 && const_value(code1[1]) == const_value(code2[1]);
    case PATTERN_ARRAY_LOCAL:
        return code1[0]->u.h.idx1 == code2[0]->u.h.idx1 && code1[1]->u.h.idx1 == code2[1]->u.h.idx1;
    default:
        return FALSE;
    }
}

bool_t is_suitable_for_constant_array_transformation(MinfoT *minfo, BBattrT *bbattr, int32_t *n_pre_cattr,
                                                     bool_t *is_default_case_existence)
{
    uint32_t allowed = PATTERN_ALL, pattern = 0;
    const BBattrT *first = nullptr;
    BBidxT merge = -1;
    *is_default_case_existence = TRUE;
    const BBattrT *dflt = block(minfo, bbattr->fwd_entry[0]);
    if (!(dflt->attr & BBATTR_SWITCH_TARGET))
        *is_default_case_existence = FALSE;
    for (int32_t i = 0; i < bbattr->n_fwd_entry; i++) {
        const BBattrT *t = block(minfo, bbattr->fwd_entry[i]);
        if (t->mb != bbattr->mb)
            return FALSE;
        if (t == dflt && !*is_default_case_existence)
            continue;   // the keys that take the default store nothing
        if (t->n_fwd_entry != 1 || t->n_code < 2 || t == bbattr)
            return FALSE;
        const int32_t n = (int32_t)counted(t);
        int32_t pos = 0;
        if (!is_same_constant_store_statement_pattern(t->ca_table, n, allowed, &pattern, &pos) ||
            !is_iconst(t->ca_table[pos]))
            return FALSE;
        for (int32_t k = 0; k < n; k++)
            if (Is_UnResolve(t->ca_table[k]))
                return FALSE;   // a reference still to resolve is not copied
        if (first == nullptr) {
            first = t;
            allowed = pattern;
            merge = t->fwd_entry[0];
            *n_pre_cattr = pos;
            continue;
        }
        if (n != (int32_t)counted(first) || t->fwd_entry[0] != merge ||
            !is_same_constant_store_statement(first->ca_table, t->ca_table, pos, n, pattern))
            return FALSE;
    }
    if (first == nullptr)
        return FALSE;
    // The merge block is none of the bodies and not the switch block; without a default body the
    // keys outside the cases go to it (else they would skip code the default target holds).
    const BBattrT *m = block(minfo, merge);
    if (m == bbattr || (m->attr & BBATTR_SWITCH_TARGET) || m->bb_id == minfo->n_bb - 1)
        return FALSE;
    for (int32_t i = 1; i < bbattr->n_fwd_entry; i++)
        if (bbattr->fwd_entry[i] == merge && *is_default_case_existence)
            return FALSE;
    if (!*is_default_case_existence && bbattr->fwd_entry[0] != merge)
        return FALSE;
    return TRUE;
}

bool_t do_constant_array_transformation_with_default(MinfoT *minfo, BBattrT *bbattr, int32_t n_pre_cattr,
                                                     int32_t max_case_value, int32_t min_case_value,
                                                     bool_t *is_optimized, int *get_cache_size)
{
    assert(bbattr->n_fwd_entry >= 4);
    const BBidxT dflt = bbattr->fwd_entry[0];
    BBidxT other = -1;
    for (int32_t i = 1; i < bbattr->n_fwd_entry && other < 0; i++)
        if (bbattr->fwd_entry[i] != dflt)
            other = bbattr->fwd_entry[i];
    if (other < 0)
        return TRUE;
    Conversion cv{minfo, bbattr, bbattr->ca_table[bbattr->n_code - 1], n_pre_cattr, min_case_value, max_case_value,
                  (int32_t)((uint32_t)max_case_value - (uint32_t)min_case_value + 1u), 0};
    BBattrT *bb1 = block(minfo, lower(dflt, other)), *bb2 = block(minfo, higher(dflt, other));
    cv.merge = bb1->fwd_entry[0];
    assert(bb2->n_fwd_entry == 1 && bb2->fwd_entry[0] == cv.merge);
    const uint32_t body_n = counted(bb1);

    // Everything is taken before the first change.
    RecordPool rec;
    CodeTable sw_code, in_code, out_code;
    int32_t *values = take<int32_t>(minfo, (size_t)cv.range);
    BBidxT *targets = take<BBidxT>(minfo, (size_t)bbattr->n_fwd_entry);
    if (values == nullptr || targets == nullptr || !rec.take_all(minfo, 8 + 2 + 1 + (int32_t)body_n + 1) ||
        !sw_code.take_table(minfo, bbattr->n_code + 5) || !in_code.take_table(minfo, body_n + 2) ||
        !out_code.take_table(minfo, body_n + 1))
        return FALSE;

    fill_values(cv, values, dflt, body_constant(cv, dflt));
    const int32_t default_constant = body_constant(cv, dflt);
    bool new_local = false;
    const uint16_t cl = rebuild_switch_block(cv, rec, sw_code, false, bb2->bb_id, &new_local);
    body_code(cv, bb1, rec, out_code, {rec.iconst(default_constant)}, true);
    out_code.add(rec.jump(cv.merge));
    body_code(cv, bb1, rec, in_code, {rec.make(OPC_ILOAD, cl), rec.ldctable(values, cv.range)}, false);
    in_code.add(rec.jump(cv.merge));

    const int32_t n_targets = distinct_targets(bbattr, targets);
    empty_targets(cv, targets, n_targets, bb1->bb_id, bb2->bb_id);
    set_code(minfo, bbattr, sw_code);
    bbattr->n_fwd_entry = 2;
    bbattr->fwd_entry[0] = bb1->bb_id;
    bbattr->fwd_entry[1] = bb2->bb_id;
    for (BBattrT *b : {bb1, bb2}) {
        b->attr &= ~BBATTR_SWITCH_TARGET;
        b->n_bwd_entry = 1;
    }
    set_code(minfo, bb1, in_code);
    set_code(minfo, bb2, out_code);
    block(minfo, cv.merge)->n_bwd_entry += 2;
    minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + 1u, "a switch turned into a table load");
    *is_optimized = TRUE;
    if (new_local && *get_cache_size == 0)
        *get_cache_size = 1;
    return TRUE;
}

bool_t do_constant_array_transformation_without_default(MinfoT *minfo, BBattrT *bbattr, int32_t n_pre_cattr,
                                                        int32_t max_case_value, int32_t min_case_value,
                                                        bool_t *is_optimized, int *get_cache_size)
{
    const BBidxT merge = bbattr->fwd_entry[0];
    BBidxT first = -1, second = -1;
    for (int32_t i = 1; i < bbattr->n_fwd_entry && second < 0; i++) {
        const BBidxT t = bbattr->fwd_entry[i];
        if (t == merge || t == first)
            continue;
        if (first < 0)
            first = t;
        else
            second = t;
    }
    if (second < 0)
        return TRUE;
    Conversion cv{minfo, bbattr, bbattr->ca_table[bbattr->n_code - 1], n_pre_cattr, min_case_value, max_case_value,
                  (int32_t)((uint32_t)max_case_value - (uint32_t)min_case_value + 1u), merge};
    BBattrT *bb1 = block(minfo, lower(first, second)), *bb2 = block(minfo, higher(first, second));
    assert(bb1->fwd_entry[0] == merge && bb2->fwd_entry[0] == merge);

    // A sentinel no case stores.
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int32_t i = 1; i < bbattr->n_fwd_entry; i++)
        if (bbattr->fwd_entry[i] != merge) {
            const int32_t v = body_constant(cv, bbattr->fwd_entry[i]);
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
    int32_t sentinel;
    if (lo < 0 && lo != INT32_MIN)
        sentinel = INT32_MIN;
    else if (hi < INT32_MAX)
        sentinel = INT32_MAX;
    else
        return TRUE;
    bool_t is_exist_default_case = FALSE;
    if (cv.sw->u.h.idx1 == SWITCH_OP_TABLE) {
        for (int32_t i = 1; i < bbattr->n_fwd_entry; i++)
            is_exist_default_case |= bbattr->fwd_entry[i] == merge;
    } else {
        is_exist_default_case = (int32_t)cv.sw->e.ext_attr != cv.range;   // gaps between the keys
        for (int32_t i = 1; i < bbattr->n_fwd_entry; i++)
            is_exist_default_case |= bbattr->fwd_entry[i] == merge;
    }
    const uint32_t body_n = counted(bb1);

    // Everything is taken before the first change.
    RecordPool rec;
    CodeTable sw_code, in_code, value_code;
    int32_t *values = take<int32_t>(minfo, (size_t)cv.range);
    BBidxT *targets = take<BBidxT>(minfo, (size_t)bbattr->n_fwd_entry);
    BBidxT *bb1_succ = is_exist_default_case ? take<BBidxT>(minfo, 2) : bb1->fwd_entry;
    if (values == nullptr || targets == nullptr || bb1_succ == nullptr ||
        !rec.take_all(minfo, 8 + 6 + 1 + (int32_t)body_n) || !sw_code.take_table(minfo, bbattr->n_code + 5) ||
        !in_code.take_table(minfo, is_exist_default_case ? 6 : body_n + 1) ||
        (is_exist_default_case && !value_code.take_table(minfo, body_n)))
        return FALSE;

    fill_values(cv, values, merge, sentinel);
    bool new_local = false;
    const uint16_t cl = rebuild_switch_block(cv, rec, sw_code, is_exist_default_case, merge, &new_local);
    if (is_exist_default_case) {
        // bb1 loads the table entry and leaves for the merge block on the sentinel; bb2 stores it
        in_code.add(rec.make(OPC_ILOAD, cl));
        in_code.add(rec.ldctable(values, cv.range));
        in_code.add(rec.make(OPC_ISTORE, cl));
        in_code.add(rec.make(OPC_ILOAD, cl));
        in_code.add(rec.iconst(sentinel));
        in_code.add(rec.compare(JMP_EQ, merge));
        body_code(cv, bb1, rec, value_code, {rec.make(OPC_ILOAD, cl)}, true);
    } else {
        body_code(cv, bb1, rec, in_code, {rec.make(OPC_ILOAD, cl), rec.ldctable(values, cv.range)}, false);
    }

    const int32_t n_targets = distinct_targets(bbattr, targets);
    int32_t edges_to_merge = 0;
    for (int32_t i = 0; i < bbattr->n_fwd_entry; i++)
        edges_to_merge += bbattr->fwd_entry[i] == merge;
    empty_targets(cv, targets, n_targets, bb1->bb_id, is_exist_default_case ? bb2->bb_id : bb1->bb_id);
    set_code(minfo, bbattr, sw_code);
    bbattr->n_fwd_entry = 2;
    bbattr->fwd_entry[0] = bb1->bb_id;
    bbattr->fwd_entry[1] = merge;
    BBattrT *m = block(minfo, merge);
    m->n_bwd_entry -= edges_to_merge;   // the switch's own edges to M go; its new one comes below
    bb1->attr &= ~BBATTR_SWITCH_TARGET;
    bb1->n_bwd_entry = 1;
    set_code(minfo, bb1, in_code);
    if (is_exist_default_case) {
        bb1_succ[0] = bb2->bb_id;
        bb1_succ[1] = merge;
        bb1->fwd_entry = bb1_succ;
        bb1->n_fwd_entry = 2;
        bb2->attr &= ~BBATTR_SWITCH_TARGET;
        bb2->n_bwd_entry = 1;
        set_code(minfo, bb2, value_code);
        m->n_bwd_entry += 3;   // from the switch block, bb1 and bb2
    } else {
        m->n_bwd_entry += 2;   // from the switch block and bb1
    }
    minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + 1u, "a switch turned into a table load");
    *is_optimized = TRUE;
    if (new_local && *get_cache_size == 0)
        *get_cache_size = 1;
    return TRUE;
}

bool_t switch_to_ldctable_conversion(MinfoT *minfo, BBattrT *bbattr, bool_t *is_optimized, int *get_cache_size)
{
    int32_t *edges = static_cast<int32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)minfo->n_bb * sizeof(int32_t)));
    if (edges == nullptr)
        return FALSE;
    memset(edges, 0, (size_t)minfo->n_bb * sizeof(int32_t));
    for (int32_t i = 0; i < bbattr->n_fwd_entry; i++) {
        assert(bbattr->fwd_entry[i] > 0 && bbattr->fwd_entry[i] < minfo->n_bb - 1);
        edges[bbattr->fwd_entry[i]] += 1;
    }
    const BBidxT dflt = bbattr->fwd_entry[0];
    bool canonical = !Is_intry_bbattr(bbattr);
    for (int32_t i = 0; i < bbattr->n_fwd_entry; i++) {
        BBattrT *t = block(minfo, bbattr->fwd_entry[i]);
        if (Is_intry_bbattr(t))
            canonical = false;
        if (t->n_bwd_entry == edges[t->bb_id])
            t->attr |= BBATTR_SWITCH_TARGET;
        else if (t->bb_id != dflt)
            canonical = false;
    }
    if (copt("NLDCTABLE") || !canonical || bbattr->n_fwd_entry < MIN_SUCCESSOR_ENTRIES)
        return TRUE;

    const CattrT sw = bbattr->ca_table[bbattr->n_code - 1];
    int32_t min_case_value, max_case_value;
    if (sw->u.h.idx1 == SWITCH_OP_TABLE) {
        min_case_value = sw->e.minval;
        max_case_value = (int32_t)sw->ext_attr2;
    } else {
        const int32_t n_pairs = (int32_t)sw->e.ext_attr;
        assert(n_pairs + 1 == bbattr->n_fwd_entry);
        min_case_value = lookup_key(sw, 1);
        max_case_value = lookup_key(sw, n_pairs);
    }
    assert(min_case_value <= max_case_value);
    const int32_t range = (int32_t)((uint32_t)max_case_value - (uint32_t)min_case_value + 1u);
    if (range <= 0 || range >= MAX_RANGE || bbattr->n_fwd_entry * 100 / range < MIN_DENSITY_PERCENT)
        return TRUE;

    int32_t n_pre_cattr = 0;
    bool_t has_default_body = TRUE;
    if (!is_suitable_for_constant_array_transformation(minfo, bbattr, &n_pre_cattr, &has_default_body))
        return TRUE;
    return has_default_body ? do_constant_array_transformation_with_default(minfo, bbattr, n_pre_cattr, max_case_value,
                                                                            min_case_value, is_optimized, get_cache_size)
                            : do_constant_array_transformation_without_default(
                                  minfo, bbattr, n_pre_cattr, max_case_value, min_case_value, is_optimized,
                                  get_cache_size);
}
