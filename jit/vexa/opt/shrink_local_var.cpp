// Local-variable shrinking: the parameters keep their numbers, every other local still
// referenced by the quadruples gets a dense new number ranked by use (least used first, the two
// slots of a long or double together), unreferenced locals disappear; the quadruples, the
// method's recorded mapping and the local tables follow the new numbering.
#include <cassert>
#include <cstring>
#include <vector>

#include "jit_bytecode.h"
#include "jit_qopt.h"
#include "jit_stack.h"

// Services of the quadruple optimizer's chains.
void MoveUDChainEntry(MinfoT *minfo, variable_reference_chain *chain, bool_t single, int32_t from_bb,
                      int32_t from_idx, int32_t to_bb, int32_t to_idx);
void MoveDUChainEntry(MinfoT *minfo, variable_reference_chain *chain, bool_t single, int32_t from_bb,
                      int32_t from_idx, int32_t to_bb, int32_t to_idx);

#define MATTR_NO_SHRINK 0x08000000u
#define OPC_LOCAL_USE 121

namespace {

bool first_slot(uint32_t a) { return (a & (LREG_LONG1_TYPE | LREG_DOUBLE1_TYPE)) != 0; }
bool second_slot(uint32_t a) { return (a & (LREG_LONG2_TYPE | LREG_DOUBLE2_TYPE)) != 0; }

} // namespace

// One referenced local in the sort: its method-table entry and old number; `second` marks the
// later entries of a long or double group.
struct lvarp_entry {
    localvarinfo *lv;
    int32_t old;
    bool second;
};

static bool is_DWORD2_TYPE(const std::vector<lvarp_entry> &t, int32_t i) { return t[(size_t)i].second; }

static int32_t group_size(const std::vector<lvarp_entry> &t, int32_t i)
{
    int32_t n = 1;
    while ((size_t)(i + n) < t.size() && t[(size_t)(i + n)].second)
        n++;
    return n;
}

static uint64_t group_key(const std::vector<lvarp_entry> &t, int32_t i)
{
    int32_t n = group_size(t, i);
    uint64_t sum = 0;
    for (int32_t k = 0; k < n; k++)
        sum += t[(size_t)(i + k)].lv->count;
    return sum / (uint64_t)n;
}

static int SwapLvarTbl(std::vector<lvarp_entry> &t, int32_t left, int32_t right, int32_t *leftsize,
                       int32_t *rightsize)
{
    assert(!is_DWORD2_TYPE(t, left) && !is_DWORD2_TYPE(t, right));
    int32_t ls = group_size(t, left), rs = group_size(t, right);
    assert((ls > 0) && (rs > 0));
    *leftsize = ls;
    *rightsize = rs;
    if (left == right)
        return 0;
    std::vector<lvarp_entry> tmp;
    tmp.insert(tmp.end(), t.begin() + right, t.begin() + right + rs);
    tmp.insert(tmp.end(), t.begin() + left + ls, t.begin() + right);
    tmp.insert(tmp.end(), t.begin() + left, t.begin() + left + ls);
    std::copy(tmp.begin(), tmp.end(), t.begin() + left);
    return 0;
}

static int QuickSortLvarTbl(MinfoT *minfo, std::vector<lvarp_entry> &t, int32_t lo, int32_t hi)
{
    // (lo may lie past the table when the range is empty: nothing is read there)
    if (lo >= hi)
        return 0;
    assert(!is_DWORD2_TYPE(t, lo));
    if (lo + group_size(t, lo) - 1 >= hi)
        return 0;
    int32_t mid = (lo + hi) / 2;
    while (mid > lo && is_DWORD2_TYPE(t, mid))
        mid--;
    int32_t ls, rs;
    if (SwapLvarTbl(t, lo, mid, &ls, &rs) != 0)
        return 1;
    uint64_t p = group_key(t, lo);
    int32_t last = lo;
    int32_t g = lo + group_size(t, lo);
    while (g <= hi) {
        int32_t next = g + group_size(t, g);
        if (group_key(t, g) < p) {
            assert(last != hi);
            last += group_size(t, last);
            if (last != g && SwapLvarTbl(t, last, g, &ls, &rs) != 0)
                return 1;
        }
        g = next;
    }
    if (SwapLvarTbl(t, lo, last, &ls, &rs) != 0)
        return 1;
    if (last != lo)
        last += rs - ls;
    if (QuickSortLvarTbl(minfo, t, lo, last - 1) != 0)
        return 1;
    return QuickSortLvarTbl(minfo, t, last + group_size(t, last), hi);
}

// ---------------------------------------------------------------------------------------
// Rewriting the quadruples

static void renumber(data_unit *du, const int32_t *shrink_table)
{
    if (Get_memclass_dunit(du) != MC_LOCAL)
        return;
    int32_t local_index = du->unit.d.data;
    assert(shrink_table[local_index] != -1);
    assert((uint32_t)(shrink_table[local_index]) <= 0xFFFF || shrink_table[local_index] == -1);
    if (shrink_table[local_index] >= 0)
        du->unit.d.data = (uint16_t)shrink_table[local_index];
}

// A use of a local that no longer exists: the quadruple becomes empty.
static void make_empty(CattrT ca)
{
    Quadruple *q = &QUAD(ca);
    ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    q->imm.imm32 = 0;
    q->mb = nullptr;
    for (data_unit *du : {&q->destination, &q->source.s.first, &q->source.s.second}) {
        du->unit.tag &= 0xFF00;
        du->unit.d.data = DU_DATA_NONE;
    }
    q->tag_opc = (uint16_t)((q->tag_opc & ~TAG_OPC_SHAPE) | TAG_OPC_REMOVED | TAG_OPC_EXCEPTION_FREE);
}

static bool is_move(uint32_t opc)
{
    return (opc >= OPC_EMOVE && opc <= OPC_DMOVE) || opc == OPC_AMOVE;
}

void rewrite_quadruple_a_region(MinfoT *minfo, int32_t bbidx, CattrT *ca_table, uint32_t n_code,
                                int32_t *shrink_table)
{
    for (uint32_t i = 0; i < n_code; i++) {
        CattrT ca = ca_table[i];
        Quadruple *q = &QUAD(ca);
        if (q->tag_opc & TAG_OPC_REMOVED)
            continue;
        unsigned form = q->tag_opc & TAG_OPC_SHAPE;
        switch (form) {
        case UD_NOOPRND:
            break;
        case UD_SINGLEOPRND:
            if (Get_OPC(ca) == OPC_LOCAL_USE && Get_memclass_dunit(&q->source.s.first) == MC_LOCAL &&
                shrink_table[q->source.s.first.unit.d.data] == -1) {
                make_empty(ca);
                continue;
            }
            renumber(&q->source.s.first, shrink_table);
            break;
        case UD_DOUBLEOPRND:
            renumber(&q->source.s.first, shrink_table);
            renumber(&q->source.s.second, shrink_table);
            break;
        default:
            for (oprnd_list *l = q->source.op_list; l != nullptr; l = l->next)
                renumber(&l->source, shrink_table);
            break;
        }
        renumber(&q->destination, shrink_table);

        data_unit *d = &q->destination, *s = &q->source.s.first;
        if (!is_move(Get_OPC(ca)) || form == UD_NOOPRND || form == UD_MULTIPLEOPRND ||
            Get_memclass_dunit(d) != MC_LOCAL || Get_memclass_dunit(s) != MC_LOCAL ||
            Get_type_dunit(d) != Get_type_dunit(s) || d->unit.d.data != s->unit.d.data)
            continue;
        // a copy of a local into itself
        if (minfo->method_attrib & MATTR_NO_UDCHAIN) {
            ChangeNOP(minfo, bbidx, (int32_t)i);
        } else if ((s->unit.tag & DU_TAG_SINGLE_CHAIN) && (d->unit.tag & DU_TAG_SINGLE_CHAIN)) {
            variable_reference sref = s->ref_chain.ref, dref = d->ref_chain.ref;
            if (sref.r.bbidx == 0 || dref.r.bbidx == 0)
                continue;
            MoveUDChainEntry(minfo, &s->ref_chain, TRUE, bbidx, (int32_t)i, dref.r.bbidx, dref.r.codeidx);
            MoveDUChainEntry(minfo, &d->ref_chain, TRUE, bbidx, (int32_t)i, sref.r.bbidx, sref.r.codeidx);
            ChangeNOP(minfo, bbidx, (int32_t)i);
        } else if (s->ref_chain.list == nullptr) {
            ChangeNOP(minfo, bbidx, (int32_t)i);
        }
    }
}

void rewrite_quadruple_for_shrinking(MinfoT *minfo, int32_t *shrink_table, bool_t do_room)
{
    (void)do_room;
    if (shrink_table == nullptr)
        return;
    for (int32_t b = 1; b < minfo->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        rewrite_quadruple_a_region(minfo, b, bb->ca_table, bb->n_code, shrink_table);
    }
}

// ---------------------------------------------------------------------------------------
// Shrinking

JIT_Result_type do_shrinking_and_sorting_lvar_tbl(MinfoT *minfo)
{
    // Without this squeeze the locals keep the numbering the dead-store pass may already have
    // given them: its table stays, since a transfer entry maps the interpreter's locals by it.
    if (copt("NSHRINKLVAR") || minfo->nlocals < 1 || (minfo->method_attrib & MATTR_NO_SHRINK))
        return JIT_SUCCESS_RETURN;
    uint32_t nlocals = minfo->nlocals;
    uint32_t a = minfo->mb->args_size;
    if (a > nlocals)
        a = nlocals;
    localvarinfo *mt = minfo->bb_table[0]->BB_locals_tbl;
    if (mt == nullptr)
        return JIT_SUCCESS_RETURN;
    int32_t *shrink_table = static_cast<int32_t *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(int32_t) * nlocals));
    if (shrink_table == nullptr)
        return JIT_FAIL_RETURN;
    for (uint32_t k = 0; k < nlocals; k++)
        shrink_table[k] = k < a ? (int32_t)k : -1;

    std::vector<lvarp_entry> lvarp_tbl;
    bool open = false;
    for (uint32_t k = a; k < nlocals; k++) {
        if (mt[k].count == 0)
            continue;
        uint32_t at = mt[k].attrib;
        bool second = open && second_slot(at);
        if (second)
            open = true;
        else
            open = first_slot(at);
        lvarp_tbl.push_back({&mt[k], (int32_t)k, second});
    }
    int32_t n = (int32_t)lvarp_tbl.size();
    if (n == 0)
        return JIT_SUCCESS_RETURN;
    if (n >= 2 && QuickSortLvarTbl(minfo, lvarp_tbl, 0, n - 1) != 0)
        return JIT_FAIL_RETURN;
    for (int32_t r = 0; r < n; r++)
        shrink_table[lvarp_tbl[(size_t)r].old] = (int32_t)a + r;

    rewrite_quadruple_for_shrinking(minfo, shrink_table, TRUE);
    uint32_t new_n = a + (uint32_t)n;
    minfo->nlocals = (uint16_t)new_n;

    if (minfo->shrink_table != nullptr)
        for (uint32_t t = a; t < minfo->nlocals_before_first_shrink; t++) {
            int32_t e = minfo->shrink_table[t];
            if (e != -1)
                minfo->shrink_table[t] = e >= 0 && (uint32_t)e < nlocals ? shrink_table[e] : -1;
        }

    std::vector<localvarinfo> ranked((size_t)n);
    for (int32_t r = 0; r < n; r++)
        ranked[(size_t)r] = *lvarp_tbl[(size_t)r].lv;
    for (int32_t r = 0; r < n; r++)
        mt[a + (uint32_t)r] = ranked[(size_t)r];
    for (uint32_t k = new_n; k < nlocals; k++)
        mt[k] = localvarinfo{};

    MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
    if (pool == nullptr)
        return JIT_FAIL_RETURN;
    for (int32_t b = 1; b < minfo->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        localvarinfo *nt = static_cast<localvarinfo *>(jit_wmem_alloc(FALSE, pool, sizeof(localvarinfo) * new_n));
        if (nt == nullptr) {
            jit_wmem_free(pool);
            return JIT_FAIL_RETURN;
        }
        memset(nt, 0, sizeof(localvarinfo) * new_n);
        localvarinfo *ot = bb->BB_locals_tbl;
        bool has_code = bb->n_code != 0;
        bool reachable = !(bb->attr & BBATTR_UNREACHABLE_CODE);
        if (ot != nullptr && (has_code || reachable)) {
            for (uint32_t i = 0; i < nlocals; i++) {
                if (shrink_table[i] == -1)
                    continue;
                assert((uint32_t)shrink_table[i] < new_n);
                nt[shrink_table[i]] = ot[i];
            }
        }
        bb->BB_locals_tbl = nt;
    }
    if (minfo->wsid_localtbl != nullptr)
        jit_wmem_free(minfo->wsid_localtbl);
    minfo->wsid_localtbl = pool;
    return JIT_SUCCESS_RETURN;
}
