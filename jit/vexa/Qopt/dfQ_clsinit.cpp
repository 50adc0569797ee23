// Class-initialisation check elimination: a forward must-flow over (class, constant-pool index)
// facts. A class-initialisation quadruple is removed where its class is initialised on every
// path that reaches it; an unresolved instruction is marked where its constant-pool entry is
// already resolved, or the class it needs initialised already is, on every path.
#include <cassert>
#include <cstring>
#include <vector>

#include "dfQ_util.h"
#include "jit_bcopt.h"
#include "jit_options.h"
#include "jit_qopt.h"
#include "jit_vm.h"

namespace {

constexpr int MAX_CLASSINFO = 128;
constexpr int FIRST_CLASSINFO = 64;
constexpr int CLSINIT_HASH = 101;
constexpr uint32_t MATTR2_CLASS_INIT_CHECK = 0x1u;
constexpr uint32_t BBEXT_ENTERED_BY_TRANSFER = 0x2000u;
constexpr uint32_t BBEXT_TRANSFER_PASSES = 0x100000u;

struct CLASSINFO {
    ClassClass *clazz;
    int32_t cpindex;     // -1: a class known by pointer
    uint16_t count;      // lookups that may find the fact known, minus the checks removed
    int16_t bitnum;
    uint32_t reserved;
};

struct HASH {
    HASH *next;
    CLASSINFO *classinfo;
};

// Sets of facts: two 64-bit words (room for all 128), fact n at bit 63 - (n mod 64) of word n / 64.
struct FactSet {
    uint64_t w[2];
    bool has(int n) const { return (w[n >> 6] & ABIT_llshr[n & 63]) != 0; }
    void add(int n) { w[n >> 6] |= ABIT_llshr[n & 63]; }
    bool empty() const { return w[0] == 0 && w[1] == 0; }
    bool operator!=(const FactSet &o) const { return w[0] != o.w[0] || w[1] != o.w[1]; }
};

struct DF_CLSINIT {
    FactSet gen, in, out;
};

struct GLOBAL_INFO {
    DFA_ATTR_TYPE *dfa_attr;
    DF_CLSINIT *df_data;
    CLASSINFO *classtable;
    int n_classtable;
    int max_classtable;
    HASH **hashtable;
    int32_t ndfs;
    int32_t *dfs_list;
};

void *room(MinfoT *minfo, GLOBAL_INFO *g, size_t bytes)
{
    return dfq::scratch(minfo, g->dfa_attr, (size_t)dfq::round8((int32_t)bytes));
}

} // namespace

// The number of fact (clazz, cpindex), made when new; -1 once 128 facts exist.
int GetID_CLASSINFO(MinfoT *minfo, GLOBAL_INFO *g, ClassClass *clazz, int32_t cpindex, bool add_count)
{
    unsigned bucket = ((uint32_t)(uintptr_t)clazz ^ (uint32_t)cpindex) % CLSINIT_HASH;
    for (HASH *h = g->hashtable[bucket]; h != nullptr; h = h->next)
        if (h->classinfo->clazz == clazz && h->classinfo->cpindex == cpindex) {
            if (add_count)
                h->classinfo->count++;
            return h->classinfo->bitnum;
        }
    if (g->n_classtable >= g->max_classtable) {
        assert(g->max_classtable > 0);
        if (g->max_classtable >= MAX_CLASSINFO)
            return -1;
        int grown = g->max_classtable * 2 > MAX_CLASSINFO ? MAX_CLASSINFO : g->max_classtable * 2;
        auto *t = static_cast<CLASSINFO *>(room(minfo, g, sizeof(CLASSINFO) * (size_t)grown));
        memcpy(t, g->classtable, sizeof(CLASSINFO) * (size_t)g->n_classtable);
        for (int b = 0; b < CLSINIT_HASH; b++)
            for (HASH *h = g->hashtable[b]; h != nullptr; h = h->next) {
                CLASSINFO *moved = &t[h->classinfo->bitnum];
                assert(h->classinfo->bitnum == moved->bitnum);
                h->classinfo = moved;
            }
        g->classtable = t;
        g->max_classtable = grown;
    }
    int n = g->n_classtable++;
    g->classtable[n] = CLASSINFO{clazz, cpindex, 1, (int16_t)n, 0};
    auto *node = static_cast<HASH *>(room(minfo, g, sizeof(HASH)));
    node->classinfo = &g->classtable[n];
    node->next = g->hashtable[bucket];
    g->hashtable[bucket] = node;
    return n;
}

namespace {

// The constant-pool index an unresolved instruction refers to, -1 for none.
int32_t unresolved_cp_index(CattrT ca)
{
    unsigned opc = Get_OPC(ca);
    uint32_t prop = opc < N_OPC_QUADRUPLE ? opc_info_quadruple[opc] : 0;
    if (prop & (OPCQ_GETFIELD | OPCQ_PUTFIELD))
        return (int32_t)(ca->e.ext_attr & 0xFFFFu);
    if (prop & (OPCQ_GETSTATIC | OPCQ_PUTSTATIC | OPCQ_INVOKE))
        return (int32_t)ca->u.h.idx1;
    if (opc == OPC_NEW)
        return (int32_t)ca->u.h.idx1;
    return -1;
}

// The key of "the class that entry `i` of M's pool needs initialised": the class pointer when
// the class is loaded, else (M, its class entry). False when no such class can be named (an
// interface, which a call through it does not initialise).
bool init_key(CattrT ca, ClassClass *M, int32_t i, ClassClass **clazz, int32_t *cpindex)
{
    cp_item_type *cp = M->constantpool;
    if (cp == nullptr || i <= 0 || i >= M->constantpool_count)
        return false;
    unsigned kind = Get_INVOKE_OP(ca);
    bool interface_call = IS_QUADRUPLE_INVOKE(Get_OPC(ca)) && Get_OPC(ca) != OPC_CLSINIT &&
                          (kind == INVOKE_OP_INTERFACE || kind == INVOKE_OP_INTERFACE_QUICK);
    if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, i)) {
        ClassClass *owner = nullptr;
        if (opc_info_quadruple[Get_OPC(ca)] & (OPCQ_GETFIELD | OPCQ_PUTFIELD | OPCQ_GETSTATIC | OPCQ_PUTSTATIC)) {
            owner = cp[i].fb != nullptr ? cp[i].fb->clazz : nullptr;
        } else {
            assert(IS_QUADRUPLE_INVOKE(Get_OPC(ca)));
            owner = cp[i].mb != nullptr ? cp[i].mb->member.clazz : nullptr;
        }
        if (owner == nullptr || interface_call || cbIsInterface(owner))
            return false;
        *clazz = owner;
        *cpindex = -1;
        return true;
    }
    if (interface_call)
        return false;
    int32_t k = (int32_t)(cp[i].u >> 16);
    if (k <= 0 || k >= M->constantpool_count)
        return false;
    if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, k)) {
        if (cp[k].clazz == nullptr || cbIsInterface(cp[k].clazz))
            return false;
        *clazz = cp[k].clazz;
        *cpindex = -1;
    } else {
        *clazz = M;
        *cpindex = k;
    }
    return true;
}

// One walk over a block's quadruples on the running set `checked`. `local`: the first walk
// (lookups counted, marks asserted clear); else the final one.
void clsinit_block(MinfoT *minfo, GLOBAL_INFO *g, int32_t b, FactSet &checked, bool local)
{
    BBattrT *bb = minfo->bb_table[b];
    for (uint32_t k = 0; k < bb->n_code; k++) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca))
            continue;
        auto known = [&](int n) {
            if (n < 0)
                return false;
            if (checked.has(n)) {
                g->classtable[n].count--;
                return true;
            }
            checked.add(n);
            return false;
        };
        if (Get_OPC(ca) == OPC_CLSINIT) {
            auto *cb = static_cast<ClassClass *>(QUAD(ca).imm.ptr);
            if (known(GetID_CLASSINFO(minfo, g, cb, -1, local)))
                ChangeNOP(minfo, b, (int32_t)k);
            continue;
        }
        if (!Is_UnResolve(ca))
            continue;
        int32_t i = unresolved_cp_index(ca);
        if (i < 0)
            continue;
        MethodBlock *qmb = QUAD(ca).mb != nullptr ? QUAD(ca).mb : minfo->mb;
        ClassClass *M = qmb != nullptr ? qmb->member.clazz : nullptr;
        assert(M != nullptr && "clazz != NULL");
        if (M == nullptr)
            continue;
        if (local)
            assert(!Is_Resolve_Checked(ca) && !Is_ClsInit_Checked(ca));
        if (!Is_Resolve_Checked(ca) && known(GetID_CLASSINFO(minfo, g, M, i, local)))
            ca->attr |= CATTR_RESOLVE_CHECKED;
        if (Get_OPC(ca) == OPC_NEW) {
            if (Is_Resolve_Checked(ca))
                ca->attr |= CATTR_CLSINIT_CHECKED;
            continue;
        }
        if (Is_ClsInit_Checked(ca))
            continue;
        ClassClass *clazz;
        int32_t cpindex;
        if (init_key(ca, M, i, &clazz, &cpindex) && known(GetID_CLASSINFO(minfo, g, clazz, cpindex, local)))
            ca->attr |= CATTR_CLSINIT_CHECKED;
    }
}

// Whether block b continues the straight line of block `before` (its only predecessor, reached
// through one of that block's first two successors).
bool continues(MinfoT *minfo, int32_t b, int32_t before)
{
    const BBattrT *bb = minfo->bb_table[b], *prev = minfo->bb_table[before];
    if (bb->n_bwd_entry != 1)
        return false;
    for (int s = 0; s < prev->n_fwd_entry && s < 2; s++) {
        int t = prev->fwd_entry[s];
        if ((t < 0 ? -t : t) == b)
            return true;
    }
    return false;
}

bool processed(const BBattrT *bb)
{
    return bb->n_code != 0 && !(bb->attr & BBATTR_UNREACHABLE_CODE);
}

} // namespace

bool_t Clsinit_Init_Dataflow(MinfoT *minfo, GLOBAL_INFO *g)
{
    ClassClass *self = minfo->mb != nullptr ? minfo->mb->member.clazz : nullptr;
    int bitnum_this = GetID_CLASSINFO(minfo, g, self, -1, false);
    assert(0 <= bitnum_this && bitnum_this < MAX_CLASSINFO);
    FactSet checked{};
    int32_t before = 0;
    bool need_iter = false;
    for (int32_t d = 0; d < g->ndfs; d++) {
        int32_t b = g->dfs_list[d];
        BBattrT *bb = minfo->bb_table[b];
        if (!processed(bb))
            continue;
        if (!continues(minfo, b, before)) {
            need_iter = true;
            checked = FactSet{};
        }
        before = b;
        checked.add(bitnum_this);
        clsinit_block(minfo, g, b, checked, true);
        g->df_data[b].gen = checked;
    }
    return need_iter;
}

void Clsinit_Iter_Dataflow(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int32_t nbb = minfo->n_bb;
    std::vector<char> work((size_t)nbb, 1);
    for (int32_t d = 1; d < g->ndfs; d++)
        g->df_data[g->dfs_list[d]].in = FactSet{{~0ull, ~0ull}};
    bool change = true;
    while (change) {
        change = false;
        for (int32_t d = 0; d < g->ndfs; d++) {
            int32_t b = g->dfs_list[d];
            if (!work[(size_t)b])
                continue;
            work[(size_t)b] = 0;
            DF_CLSINIT &f = g->df_data[b];
            FactSet nv{{f.in.w[0] | f.gen.w[0], f.in.w[1] | f.gen.w[1]}};
            if (nv != f.out) {
                f.out = nv;
                change = true;
            }
            const BBattrT *bb = minfo->bb_table[b];
            if ((bb->ext_attr & (BBEXT_ENTERED_BY_TRANSFER | BBEXT_TRANSFER_PASSES)) == BBEXT_ENTERED_BY_TRANSFER)
                continue;
            for (int e = bb->n_fwd_entry - 1; e >= 0; e--) {
                int s = bb->fwd_entry[e] < 0 ? -bb->fwd_entry[e] : bb->fwd_entry[e];
                assert(0 <= s && s < nbb);
                DF_CLSINIT &t = g->df_data[s];
                FactSet narrowed{{t.in.w[0] & f.out.w[0], t.in.w[1] & f.out.w[1]}};
                if (narrowed != t.in) {
                    t.in = narrowed;
                    change = true;
                }
                if (change)
                    work[(size_t)s] = 1;
            }
        }
    }
}

bool_t Clsinit_Final_Dataflow(MinfoT *minfo, GLOBAL_INFO *g)
{
    ClassClass *self = minfo->mb != nullptr ? minfo->mb->member.clazz : nullptr;
    int bitnum_this = GetID_CLASSINFO(minfo, g, self, -1, false);
    FactSet checked = g->df_data[0].in;
    int32_t before = 0;
    for (int32_t d = 0; d < g->ndfs; d++) {
        int32_t b = g->dfs_list[d];
        BBattrT *bb = minfo->bb_table[b];
        if (!processed(bb) || g->df_data[b].gen.empty())
            continue;
        if (!continues(minfo, b, before))
            checked = g->df_data[b].in;
        before = b;
        checked.add(bitnum_this);
        clsinit_block(minfo, g, b, checked, false);
    }
    return TRUE;
}

int dataflow_Q_clsinitialize(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (!(minfo->method_attrib2 & MATTR2_CLASS_INIT_CHECK) || method_option(minfo, CROPT_NQCLSINIT) ||
        (optionsSet.compile && queryOption("NQCLSINIT")))
        return 0;
    assert(!Is_big_room_used_dfa_attr(dfa_attr));
    jit_dataflow_open_room(dfa_attr);
    GLOBAL_INFO g{};
    g.dfa_attr = dfa_attr;
    g.df_data = static_cast<DF_CLSINIT *>(room(minfo, &g, sizeof(DF_CLSINIT) * (size_t)minfo->n_bb));
    memset(g.df_data, 0, sizeof(DF_CLSINIT) * (size_t)minfo->n_bb);
    g.classtable = static_cast<CLASSINFO *>(room(minfo, &g, sizeof(CLASSINFO) * FIRST_CLASSINFO));
    g.max_classtable = FIRST_CLASSINFO;
    g.hashtable = static_cast<HASH **>(room(minfo, &g, sizeof(HASH *) * CLSINIT_HASH));
    memset(g.hashtable, 0, sizeof(HASH *) * CLSINIT_HASH);
    g.ndfs = CreateDFSforDFQuadruple(minfo, dfa_attr, &g.dfs_list);
    if (Clsinit_Init_Dataflow(minfo, &g)) {
        bool repeated = false;
        for (int n = g.n_classtable - 1; n >= 0 && !repeated; n--)
            repeated = g.classtable[n].count >= 2;
        if (repeated) {
            Clsinit_Iter_Dataflow(minfo, &g);
            Clsinit_Final_Dataflow(minfo, &g);
        }
    }
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
