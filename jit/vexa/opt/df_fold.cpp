// Services of the flow analyses of both IR levels: the 32-bit folding of the int operations (so
// that every level folds alike), the bookkeeping after an edge has gone or a block has become
// reachable along a frequent path, and the deletion of a local load or increment together with
// its entries in the bytecode-level reference chains.
#include <cassert>
#include <cstdint>
#include <vector>

#include "jit_bcopt.h"

// ---------------------------------------------------------------------------------------
// Int folding

namespace {

constexpr int32_t INT_MIN32 = INT32_MIN;

// Arithmetic in unsigned words wraps as the Java int operations do.
int32_t wrap(uint32_t v)
{
    return static_cast<int32_t>(v);
}

} // namespace

bool_t df_calc_op2(MinfoT *minfo, int xop2, int32_t iconst1, int32_t iconst2, int32_t *ret_iconst)
{
    (void)minfo;
    const uint32_t a = static_cast<uint32_t>(iconst1), b = static_cast<uint32_t>(iconst2);
    const uint32_t s = b & 31u;
    int32_t r;
    switch (xop2) {
    case OPB_ADD: r = wrap(a + b); break;
    case OPB_SUB: r = wrap(a - b); break;
    case OPB_MUL: r = wrap(a * b); break;
    case OPB_AND: r = wrap(a & b); break;
    case OPB_OR: r = wrap(a | b); break;
    case OPB_XOR: r = wrap(a ^ b); break;
    case OPB_MAX: r = iconst2 < iconst1 ? iconst1 : iconst2; break;
    case OPB_MIN: r = iconst2 > iconst1 ? iconst1 : iconst2; break;
    case OPB_SHL:
    case OPB_SHL2: r = wrap(a << s); break;
    case OPB_SHR:
        r = wrap(a >> s);
        if (iconst1 < 0 && s != 0)
            r = wrap(static_cast<uint32_t>(r) | ~(0xFFFFFFFFu >> s));
        break;
    case OPB_USHR: r = wrap(a >> s); break;
    case OPB_DIV:
    case OPB_REM:
        if (iconst2 == 0 || iconst1 == INT_MIN32 || iconst2 == INT_MIN32)
            return FALSE;
        r = xop2 == OPB_DIV ? iconst1 / iconst2 : iconst1 - (iconst1 / iconst2) * iconst2;
        break;
    default:
        return FALSE;   // the rotations and every code not listed
    }
    *ret_iconst = r;
    return TRUE;
}

bool_t df_calc_op1(MinfoT *minfo, int xop1, int32_t iconst1, int32_t *ret_iconst)
{
    (void)minfo;
    const uint32_t x = static_cast<uint32_t>(iconst1);
    int32_t r;
    switch (xop1) {
    case OPU_NEG: r = wrap(0u - x); break;
    case OPU_ABS: r = iconst1 >= 0 ? iconst1 : wrap(0u - x); break;
    case OPU_NOT:
    case OPU_BNOT: r = iconst1 == 0 ? 1 : 0; break;
    case OPU_2Z: r = iconst1 == 0 ? 0 : 1; break;
    case OPU_2S: r = static_cast<int16_t>(x & 0xFFFFu); break;
    case OPU_2C: r = static_cast<int32_t>(x & 0xFFFFu); break;
    case OPU_2B: r = static_cast<int8_t>(x & 0xFFu); break;
    default:
        return FALSE;   // SIN, COS and every code not listed
    }
    *ret_iconst = r;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Edge bookkeeping

void DecrementBackward(MinfoT *minfo, int32_t from_bb, int32_t dec_bb)
{
    (void)from_bb;
    BBattrT *bb = minfo->bb_table[dec_bb];
    if (bb->n_bwd_entry == 0 || Is_unreach_bbattr(bb))
        return;
    bb->n_bwd_entry--;
    assert(bb->n_bwd_entry >= 0 && "BB->n_bwd_entry >= 0");
}

// The blocks reachable from `bbidx` through rare blocks lose the mark; a mark is cleared before
// the successors are looked at, so a loop ends the walk. (An explicit stack: the walk may be
// as long as the method.)
void ClearRarePath(MinfoT *minfo, int32_t bbidx)
{
    std::vector<int32_t> pending{bbidx};
    while (!pending.empty()) {
        int32_t b = pending.back();
        pending.pop_back();
        if (b <= 0 || b >= minfo->n_bb)
            continue;
        BBattrT *bb = minfo->bb_table[b];
        if (!Is_rare_path_bbattr(bb))
            continue;
        bb->ext_attr &= ~BBEXT_RARE_PATH;
        for (int32_t i = 0; i < bb->n_fwd_entry; i++)
            pending.push_back(bb->fwd_entry[i]);
    }
}

void keep_one_successor(MinfoT *minfo, BBattrT *bb, int32_t keep)
{
    assert(bb->n_fwd_entry == 2 && (keep == 0 || keep == 1));
    int32_t removed = bb->fwd_entry[1 - keep];
    bb->fwd_entry[0] = bb->fwd_entry[keep];
    bb->n_fwd_entry = 1;
    bb->ext_attr &= ~(BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH);
    bb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
    if (!Is_rare_path_bbattr(bb))
        ClearRarePath(minfo, bb->fwd_entry[0]);
    delete_loop_exit_edge(minfo, bb, removed);
    DecrementBackward(minfo, bb->bb_id, removed);
}

// ---------------------------------------------------------------------------------------
// Reference chains

namespace {

constexpr uint32_t CHAIN_SINGLE = 0x02000000u;   // attr: the d6 chain is one reference

variable_reference_chain *d6_chain(CattrT ca)
{
    return reinterpret_cast<variable_reference_chain *>(&ca->q.uraquad.d6);
}

variable_reference_chain *d13_chain(CattrT ca)
{
    return reinterpret_cast<variable_reference_chain *>(&ca->q.uraquad.u1.s1.d13);
}

uint32_t kind_field(CattrT ca)
{
    return (ca->attr >> 16) & 0xFu;
}

[[maybe_unused]] bool is_local_load(uint32_t opc)
{
    return opc == OPC_ILOAD || opc == OPC_ALOAD || opc == OPC_FLOAD || opc == OPC_LLOAD || opc == OPC_DLOAD;
}

[[maybe_unused]] bool is_local_store(uint32_t opc)
{
    return opc == OPC_ISTORE || opc == OPC_ASTORE || opc == OPC_FSTORE || opc == OPC_LSTORE || opc == OPC_DSTORE ||
           opc == OPC_XSTORE;
}

// Calls `f` with every reference of a chain (the single one, or each list entry) whose block is
// not the method entry.
template <typename F>
void for_each_ref(const variable_reference_chain *chain, bool single, F f)
{
    if (single) {
        if (chain->ref.r.bbidx != 0)
            f(chain->ref);
        return;
    }
    for (variable_reference_list *n = chain->list; n != nullptr; n = n->next)
        if (n->ref.r.bbidx != 0)
            f(n->ref);
}

CattrT instruction_at(MinfoT *minfo, variable_reference ref)
{
    BBattrT *bb = minfo->bb_table[ref.r.bbidx];
    assert(ref.r.codeidx < bb->n_code);
    return bb->ca_table[ref.r.codeidx];
}

// The definition-use chain of `def` loses the use `self`.
void drop_use(CattrT def, variable_reference self)
{
    if (Get_OPC(def) == OPC_IINC) {
        variable_reference_chain *c = d13_chain(def);
        if (kind_field(def) != 0) {
            c->list = nullptr;
        } else if (delete_ref_from_refchain(c, self)) {
            def->attr = (def->attr & ~0xF0000u) | 0x10000u;
        }
        return;
    }
    assert(is_local_store(Get_OPC(def)));
    variable_reference_chain *c = d6_chain(def);
    if (def->attr & CHAIN_SINGLE)
        c->list = nullptr;
    else if (delete_ref_from_refchain(c, self))
        def->attr |= CHAIN_SINGLE;
}

// The use-definition chain of `use` (a load or an increment) loses the definition `self`.
void drop_definition(CattrT use, variable_reference self)
{
    variable_reference_chain *c = d6_chain(use);
    if (use->attr & CHAIN_SINGLE)
        c->list = nullptr;
    else if (delete_ref_from_refchain(c, self))
        use->attr |= CHAIN_SINGLE;
}

variable_reference position(int32_t bbidx, int32_t codeidx)
{
    variable_reference r;
    r.r.bbidx = static_cast<uint16_t>(bbidx);
    r.r.codeidx = static_cast<uint16_t>(codeidx);
    return r;
}

bool chains_maintained(const MinfoT *minfo)
{
    return (minfo->method_attrib & MATTR_NO_BC_DEADSTORE) == 0;
}

} // namespace

bool_t delete_ref_from_refchain(variable_reference_chain *chain, variable_reference ref)
{
    variable_reference_list **link = &chain->list;
    while (*link != nullptr && (*link)->ref.pos != ref.pos)
        link = &(*link)->next;
    if (*link != nullptr)
        *link = (*link)->next;
    variable_reference_list *first = chain->list;
    if (first == nullptr || first->next != nullptr)
        return FALSE;
    chain->ref = first->ref;
    return TRUE;
}

void Delete_Load(MinfoT *minfo, int32_t bbidx, int32_t codeidx, bool_t change_nop)
{
    BBattrT *bb = minfo->bb_table[bbidx];
    CattrT self = bb->ca_table[codeidx];
    assert(is_local_load(Get_OPC(self)) && "Get_OPC(delete) == OPC_ILOAD || Get_OPC(delete) == OPC_ALOAD || "
                                          "Get_OPC(delete) == OPC_FLOAD || Get_OPC(delete) == OPC_LLOAD || "
                                          "Get_OPC(delete) == OPC_DLOAD");
    if (chains_maintained(minfo)) {
        variable_reference me = position(bbidx, codeidx);
        for_each_ref(d6_chain(self), (self->attr & CHAIN_SINGLE) != 0,
                     [&](variable_reference def) { drop_use(instruction_at(minfo, def), me); });
    }
    if (change_nop)
        fill_nop_in_bb(bb, codeidx, codeidx);
}

void Delete_IINC(MinfoT *minfo, int32_t bbidx, int32_t codeidx, bool_t change_nop)
{
    BBattrT *bb = minfo->bb_table[bbidx];
    CattrT self = bb->ca_table[codeidx];
    assert(Get_OPC(self) == OPC_IINC && "Get_OPC(delete) == OPC_IINC");
    if (chains_maintained(minfo)) {
        variable_reference me = position(bbidx, codeidx);
        for_each_ref(d6_chain(self), (self->attr & CHAIN_SINGLE) != 0,
                     [&](variable_reference def) { drop_use(instruction_at(minfo, def), me); });
        for_each_ref(d13_chain(self), kind_field(self) != 0,
                     [&](variable_reference use) { drop_definition(instruction_at(minfo, use), me); });
    }
    if (change_nop)
        fill_nop_in_bb(bb, codeidx, codeidx);
}
