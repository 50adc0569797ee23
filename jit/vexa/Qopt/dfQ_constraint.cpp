// Colour constraints: register requirements of integer locals carried backwards through the
// method. A colour is a byte per local: bits 0-6 the registers it may occupy (EAX, EDX, ECX, EBX,
// EBP, ESI, EDI), bit 7 a reservation by a fixed requirement further on. Calls destroy EAX, EDX
// and ECX; a division whose dividend is pinned needs EDX; a memory copy uses ECX, ESI and EDI.
// Results: each integer local operand's colour, each quad's occupied registers, and each join
// block's entry colours.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "dfQ_util.h"
#include "jit_frontend.h"
#include "jit_livevar.h"
#include "jit_quad.h"
#include "jit_wmem.h"

using namespace dfq;

namespace {

constexpr uint8_t RESERVED = 0x80;
constexpr uint8_t ANY_REG = 0x7F;
constexpr uint8_t CALL_CLOBBERED = 0x07;     // EAX, EDX, ECX
constexpr uint8_t DIVISION_EDX = 0x02;
constexpr uint8_t MEMCOPY_REGS = 0x64;       // ECX, ESI, EDI
constexpr uint8_t CALL_PRESERVED = 0x78;     // EBX, EBP, ESI, EDI
constexpr uint16_t FIXED_REQUIREMENT = 0x1000;
constexpr uint16_t LAST_USE = DU_TAG_NOT_LIVE_AFTER;
constexpr uint16_t LAST_USE2 = DU_TAG_NOT_LIVE_AFTER2;

bool reserved(uint8_t c) { return (c & RESERVED) != 0; }

bool int_register_type(unsigned tp)
{
    return tp == TP_INT || tp == TP_OBJECT || tp == TP_LONG || tp == TP_EADDRESS || tp == TP_SADDRESS;
}

// An integer-register local operand.
bool int_local(const data_unit *du)
{
    return Get_memclass_dunit(du) == MC_LOCAL && int_register_type(Get_type_dunit(du));
}

bool is_long(const data_unit *du) { return Get_type_dunit(du) == TP_LONG; }

unsigned opcode(CattrT ca) { return ca->attr & 0xFFu; }

bool in_valid_loop(const BBattrT *bb)
{
    return (bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP;
}

bool reachable(const BBattrT *bb) { return (bb->attr & BBATTR_UNREACHABLE_CODE) == 0; }

// The state of the backward walk through one block.
struct Walk {
    MinfoT *minfo;
    uint8_t *T;          // colour of every local at the current point
    uint8_t reserved;    // OR of the reserved colours
    int nlocals;

    void release(int s)
    {
        if (::reserved(T[s]))
            reserved &= (uint8_t)~(T[s] & ANY_REG);
    }
    void remove(uint8_t r) { set_complement_regbit_in_color_array(minfo, r, &reserved, T); }

    // One source slot s with its colour field: a fixed requirement reserves its registers,
    // otherwise the slot takes the colour wanted below, or every register not reserved.
    void source_slot(data_unit *du, uint8_t &field, int s, bool no_edx)
    {
        if (du->unit.tag & FIXED_REQUIREMENT) {
            uint8_t k = field;
            remove(k);
            release(s);
            T[s] = k | RESERVED;
            reserved |= k | RESERVED;
            field |= RESERVED;
        } else if (T[s] != 0) {
            field = T[s];
        } else {
            T[s] = field = (uint8_t)(~(reserved | (no_edx ? DIVISION_EDX : 0)) & ANY_REG);
        }
    }
    void source(data_unit *du, bool no_edx = false)
    {
        if (!int_local(du))
            return;
        int v = data_dunit(du);
        source_slot(du, du->color, v, no_edx);
        if (is_long(du)) {
            assert(v + 1 < nlocals);
            source_slot(du, du->color_aux, v + 1, no_edx);
        }
    }
    void destination(CattrT ca);
    void sources(CattrT ca);
};

// A copy whose source dies at it: source and destination can share a register.
bool single_operand_use_same_register(CattrT ca)
{
    switch (opcode(ca)) {
    case 1: case 3: case 5: case 10: case 12: case 15: case 19: case 21: case 27: case 29: case 35: case 37:
    case 134: case 135: case 136: case 137: case 167:
        break;
    default:
        return false;
    }
    const data_unit *s = src1_cattr(ca);
    uint16_t need = is_long(s) ? (LAST_USE | LAST_USE2) : LAST_USE;
    return (s->unit.tag & need) == need;
}

bool is_local(const data_unit *du, int v)
{
    return Get_memclass_dunit(du) == MC_LOCAL && data_dunit(du) == v;
}

// Whether the quad also reads the local it writes.
bool local_var_contiguously_live(int v, CattrT ca)
{
    switch (Get_UD_SHAPE(ca)) {
    case UD_NOOPRND:
        return false;
    case UD_SINGLEOPRND:
        return opcode(ca) != 23 && opcode(ca) != 31 && is_local(src1_cattr(ca), v);
    case UD_DOUBLEOPRND:
        return is_local(src1_cattr(ca), v) || is_local(src2_cattr(ca), v);
    default:
        for (oprnd_list *l = oplist_cattr(ca); l; l = l->next)
            if (is_local(&l->source, v))
                return true;
        return false;
    }
}

void Walk::destination(CattrT ca)
{
    data_unit *d = dest_cattr(ca);
    if (!int_local(d))
        return;
    int v = data_dunit(d);
    bool pair = is_long(d);
    int w = v + 1;
    data_unit *s = src1_cattr(ca);
    if (single_operand_use_same_register(ca)) {
        if (pair && Get_memclass_dunit(s) == MC_LOCAL && is_long(s)) {
            int u = data_dunit(s);
            T[u] = T[v];
            T[u + 1] = T[w];
            d->color = s->color = T[v];
            d->color_aux = s->color_aux = T[w];
        } else if (Get_memclass_dunit(s) == MC_LOCAL && Get_type_dunit(s) == Get_type_dunit(d)) {
            T[data_dunit(s)] = T[v];
            d->color = s->color = T[v];
        }
    } else if (local_var_contiguously_live(v, ca)) {
        d->color = T[v];
        if (pair)
            d->color_aux = T[w];
    } else {
        release(v);
        d->color = T[v];
        T[v] = 0;
        if (pair) {
            release(w);
            d->color_aux = T[w];
            T[w] = 0;
        }
    }
}

void Walk::sources(CattrT ca)
{
    switch (Get_UD_SHAPE(ca)) {
    case UD_NOOPRND:
        break;
    case UD_SINGLEOPRND: {
        data_unit *s = src1_cattr(ca);
        source(s);
        if ((opcode(ca) == OPC_NEWARRAY || opcode(ca) == OPC_ANEWARRAY) && !is_long(s) && int_local(s)) {
            int u = data_dunit(s);
            release(u);
            T[u] = CALL_PRESERVED;
            s->color = CALL_PRESERVED;
        }
        break;
    }
    case UD_DOUBLEOPRND: {
        data_unit *s1 = src1_cattr(ca);
        bool division = !is_long(s1) && (s1->unit.tag & FIXED_REQUIREMENT) &&
                        ((opcode(ca) == OPC_IOP2 && (ca->u.h.idx1 == OPB_DIV || ca->u.h.idx1 == OPB_REM)) ||
                         opcode(ca) == OPC_IDIVREM);
        source(s1);
        if (division)
            remove(DIVISION_EDX);
        source(src2_cattr(ca), division);
        break;
    }
    default:
        for (oprnd_list *l = oplist_cattr(ca); l; l = l->next)
            source(&l->source);
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Exit colours of a block from its successors' entry colours

struct Arrays {
    uint8_t **entry;   // per block, null for unreachable blocks
    uint8_t *exit;     // the block being processed
    uint8_t *flags;    // per local: R, U, N of the general merge
};

enum : uint8_t { SOME_RESERVED = 1, SOME_UNRESERVED = 2, SOME_NONZERO = 4 };

uint8_t colour_at(const Arrays &a, int succ, int v)
{
    const uint8_t *e = a.entry[succ];
    return e ? e[v] : 0;
}

int successor(const BBattrT *bb, int k)
{
    int s = bb->fwd_entry[k];
    return s < 0 ? -s : s;
}

void copy_entry(const Arrays &a, int succ, int nlocals)
{
    for (int v = 0; v < nlocals; v++)
        a.exit[v] = colour_at(a, succ, v);
}

void merge_two(MinfoT *minfo, const Arrays &a, const BBattrT *bb, int nlocals)
{
    int s0 = successor(bb, 0), s1 = successor(bb, 1);
    if (Is_prior_jump_path_bbattr(bb))
        return copy_entry(a, s1, nlocals);
    if (Is_prior_fall_path_bbattr(bb))
        return copy_entry(a, s0, nlocals);
    if (Is_rare_path_bbattr(minfo->bb_table[s0]))
        return copy_entry(a, s1, nlocals);
    if (Is_rare_path_bbattr(minfo->bb_table[s1]))
        return copy_entry(a, s0, nlocals);
    for (int v = 0; v < nlocals; v++) {
        uint8_t x = colour_at(a, s0, v), y = colour_at(a, s1, v);
        if (reserved(x) && reserved(y))
            a.exit[v] = x | y;
        else if (reserved(x) || reserved(y))
            a.exit[v] = (uint8_t)((x | y) & ~RESERVED);
        else if (x != 0 && y != 0)
            a.exit[v] = x & y;
        else
            a.exit[v] = x | y;
    }
}

void merge_many(MinfoT *minfo, const Arrays &a, const BBattrT *bb, int nlocals)
{
    int n = bb->n_fwd_entry;
    for (int v = 0; v < nlocals; v++) {
        uint8_t f = 0;
        for (int k = 0; k < n; k++) {
            uint8_t c = colour_at(a, successor(bb, k), v);
            if (reserved(c))
                f |= SOME_RESERVED;
            else if (c != 0)
                f |= SOME_UNRESERVED;
            if (c != 0)
                f |= SOME_NONZERO;
        }
        a.flags[v] = f;
        uint8_t r = (f & SOME_RESERVED) ? 0 : ANY_REG;
        for (int k = 0; k < n; k++) {
            if (!(f & SOME_NONZERO)) {
                r = 0;
                break;
            }
            int s = successor(bb, k);
            if (Is_rare_path_bbattr(minfo->bb_table[s]))
                continue;
            uint8_t c = colour_at(a, s, v);
            if (c == 0)
                continue;
            if (f & SOME_RESERVED) {
                r |= c;
                if (f & SOME_UNRESERVED)
                    r &= (uint8_t)~RESERVED;
            } else {
                r &= c;
            }
        }
        a.exit[v] = r;
    }
}

void merge_exit(MinfoT *minfo, const Arrays &a, const BBattrT *bb, int nlocals)
{
    switch (bb->n_fwd_entry) {
    case 1:
        copy_entry(a, successor(bb, 0), nlocals);
        break;
    case 2:
        merge_two(minfo, a, bb, nlocals);
        break;
    default:
        merge_many(minfo, a, bb, nlocals);
        break;
    }
}

int sweeps_of(MinfoT *minfo)
{
    int deepest = 0;
    for (int b = 0; b < minfo->n_bb; b++) {
        const BBattrT *bb = minfo->bb_table[b];
        if (reachable(bb) && in_valid_loop(bb) && bb->nest_level + 1 > deepest)
            deepest = bb->nest_level + 1;
    }
    return deepest + 1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The colour-array services

uint8_t get_reserved_regs_from_color_array(MinfoT *minfo, const uint8_t *T)
{
    uint8_t r = 0;
    for (int i = 0; i < minfo->nlocals; i++)
        if (reserved(T[i]))
            r |= T[i];
    return r;
}

void set_complement_regbit_in_color_array(MinfoT *minfo, uint8_t r, uint8_t *reserved_regs, uint8_t *T)
{
    uint8_t gone = r | RESERVED;
    for (int i = 0; i < minfo->nlocals; i++) {
        if (!reserved(T[i])) {
            T[i] &= (uint8_t)~gone;
            continue;
        }
        *reserved_regs &= (uint8_t)~(T[i] & ANY_REG);
        T[i] &= (uint8_t)~gone;
        if (T[i] == 0) {
            T[i] = (uint8_t)~(*reserved_regs | gone);
        } else {
            *reserved_regs |= T[i];
            T[i] |= RESERVED;
        }
    }
}

void clear_occupied_color_cattr(MinfoT *minfo)
{
    for (int b = 0; b < minfo->n_bb; b++) {
        BBattrT *bb = minfo->bb_table[b];
        for (uint32_t q = 0; q < bb->n_code; q++) {
            QUAD(bb->ca_table[q]).int_occupied_color = 0;
            QUAD(bb->ca_table[q]).fp_occupied_color = 0;
        }
    }
}

// Backward transfer of block b: T (entry) from X (exit); writes the operand and occupied colours.
void local_flow_int(MinfoT *minfo, BBattrT *bb, uint8_t *T, const uint8_t *X)
{
    Walk w{minfo, T, get_reserved_regs_from_color_array(minfo, X), minfo->nlocals};
    memcpy(T, X, (size_t)minfo->nlocals);
    for (int q = (int)bb->n_code - 1; q >= 0; q--) {
        CattrT ca = bb->ca_table[q];
        if (Get_REMOVED(ca))
            continue;
        QUAD(ca).int_occupied_color = w.reserved & ANY_REG;
        w.destination(ca);
        if (NeedCall(&ca))
            w.remove(CALL_CLOBBERED);
        w.sources(ca);
        if (opcode(ca) == OPC_MEMCOPY)
            w.remove(MEMCOPY_REGS);
    }
}

// ---------------------------------------------------------------------------------------
// Driver

int dataflow_Q_constraint_back_propa(MinfoT *minfo, DFA_ATTR_TYPE *)
{
    if (method_option(minfo, CROPT_NQCONSTRAINTPROPA) || !(minfo->method_attrib & MATTR_QUADRUPLE)) {
        clear_occupied_color_cattr(minfo);
        return 0;
    }
    int n_bb = minfo->n_bb, nlocals = minfo->nlocals;
    if (n_bb == 0 || nlocals == 0)
        return 0;
    MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
    if (pool == nullptr)
        return 1;
    Arrays a{};
    a.entry = static_cast<uint8_t **>(jit_wmem_alloc(FALSE, pool, sizeof(uint8_t *) * (size_t)n_bb));
    a.exit = static_cast<uint8_t *>(jit_wmem_alloc(FALSE, pool, (size_t)nlocals));
    a.flags = static_cast<uint8_t *>(jit_wmem_alloc(FALSE, pool, (size_t)nlocals));
    bool ok = a.entry && a.exit && a.flags;
    for (int b = 0; ok && b < n_bb; b++) {
        a.entry[b] = nullptr;
        if (!reachable(minfo->bb_table[b]))
            continue;
        a.entry[b] = static_cast<uint8_t *>(jit_wmem_alloc(FALSE, pool, (size_t)nlocals));
        ok = a.entry[b] != nullptr;
        if (ok)
            memset(a.entry[b], 0, (size_t)nlocals);
    }
    if (!ok) {
        fputs("not enough memory for setting up constraint propa\n", stderr);
        jit_wmem_free(pool);
        return 1;
    }
    for (int sweep = sweeps_of(minfo); sweep > 0; sweep--) {
        for (int i = minfo->n_dfs_list - 1; i >= 0; i--) {
            int b = minfo->dfs_list[i];
            BBattrT *bb = minfo->bb_table[b];
            if (b == 0 || b == n_bb - 1 || !reachable(bb))
                continue;
            merge_exit(minfo, a, bb, nlocals);
            local_flow_int(minfo, bb, a.entry[b], a.exit);
        }
    }
    for (int b = 1; b < n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!reachable(bb) || bb->n_bwd_entry < 2)
            continue;
        auto *copy = static_cast<uint8_t *>(jit_wmem_alloc(FALSE, minfo->wsid, (size_t)nlocals));
        if (copy == nullptr) {
            fputs("not enough memory for copying color array\n", stderr);
            jit_wmem_free(pool);
            return 1;
        }
        memcpy(copy, a.entry[b], (size_t)nlocals);
        bb->entry_color_locals = copy;
    }
    jit_wmem_free(pool);
    return 0;
}
