// Bytecode idioms. Java compilers spell small one-line operations as branching shapes of blocks:
// x != 0 ? 0 : 1, a < b ? b : a, v < 0 ? -v : v, c ? x : y. A depth-first walk over the blocks
// finds the diamonds of these shapes and replaces each by straight-line code with one operation
// the code generator emits without branches (NOT, MAX and MIN, ABS, the conditional moves). The
// walk also offers each block to two block rewrites of the bytecode optimizer: a switch that
// only stores constants becomes a table load, a chain of or-ed zero tests becomes one test.
//
// MAX, MIN and ABS are made for int and long values only: for float and double the branching
// form and the single operation differ on NaN operands and on the sign of zero, so those shapes
// stay branches.
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "jit_frontend.h"
#include "jit_loop.h"

void check_and_replace_ideom_pattern_by_dfs_search(MinfoT *minfo, int32_t bb_index, BitvectorT visited_bitvector,
                                                   int *get_cache_size, dfs_search_stack_t *search_stack);
bool_t try_to_gen_extend_bytecode(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                                  BBattrT *merge_bbattr);
bool_t is_opc_not_sequence(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                           BBattrT *merge_bbattr);
bool_t is_opc_maxmin_sequence(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                              BBattrT *merge_bbattr);
bool_t is_opc_abs_sequence(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                           BBattrT *merge_bbattr);
bool_t is_opc_xcmove_sequence(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                              BBattrT *merge_bbattr);
void gen_not_without_bbfusion(BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                              BBattrT *merge_bbattr, CattrT *cattr_tb);
JIT_Result_type generate_xcmovei(MinfoT *minfo, BBattrT *top_bbattr, CattrT *cmp, CattrT *ld1, CattrT *ld2,
                                 CattrT *st, CattrT *gt);

namespace {

constexpr uint32_t ATTR_FUSED_NOT = 0x4000000u;   // the top block got a fused NOT
constexpr uint16_t TAG2_CONST = 0x0008;           // the literal is in the immediate

bool usable_loop(const BBattrT *bb)
{
    return (bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP;
}

bool try_compatible(const BBattrT *x, const BBattrT *y)
{
    if (!Is_intry_bbattr(x) && !Is_intry_bbattr(y))
        return true;
    return Is_intry_bbattr(x) && Is_intry_bbattr(y) && x->try_region_no == y->try_region_no;
}

BBattrT *block(MinfoT *minfo, int32_t i)
{
    return minfo->bb_table[i];
}

CattrT code(const BBattrT *bb, int32_t i)
{
    return bb->ca_table[i];
}

bool is_opc(CattrT ca, uint32_t opc)
{
    return Get_OPC(ca) == opc;
}

uint32_t imm(CattrT ca)
{
    return ca->q.uraquad.reserved3.imm32;
}

// A record made by this pass: the words a rewrite sets are cleared, the pc word -1; it keeps
// the source position of the instruction it stands for.
CattrT made_record(MinfoT *minfo, uint32_t opc, uint16_t idx1, CattrT source)
{
    CattrT ca = static_cast<CattrT>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(codeattribute)));
    clear_cattr(ca, -1);
    ca->q.uraquad.reserved9 = 0;
    ca->nvinfo = nullptr;
    ca->attr = opc;
    ca->u.h.idx1 = idx1;
    ca->bc_pos = source != nullptr ? source->bc_pos : 0;
    return ca;
}

// A new record holding a byte copy of `src`.
CattrT copied_record(MinfoT *minfo, CattrT src)
{
    CattrT ca = static_cast<CattrT>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(codeattribute)));
    codeattr_ncopy(&ca, &src, 1);
    return ca;
}

// The new code of a top block, built up record by record.
struct new_code {
    CattrT *table;
    uint32_t n = 0;
    uint32_t size;
    new_code(MinfoT *minfo, uint32_t size_) : size(size_)
    {
        table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)(size_ + 1) * sizeof(CattrT)));
    }
    void add(CattrT ca)
    {
        assert(n < size);
        table[n++] = ca;
    }
    void add_copies(MinfoT *minfo, const BBattrT *bb, uint32_t count)
    {
        for (uint32_t i = 0; i < count; i++)
            add(copied_record(minfo, code(bb, (int32_t)i)));
    }
};

bool fusion_allowed(const BBattrT *top, const BBattrT *merge)
{
    return merge->n_bwd_entry == 2 && try_compatible(top, merge);
}

void clear_branch_profile(BBattrT *top)
{
    top->attr &= ~BBATTR_PRIOR_JUMP_PATH;
    top->ext_attr &= ~BBEXT_PRIOR_FALL_PATH;
}

void install(BBattrT *top, const new_code &c)
{
    top->ca_table = c.table;
    top->ca_table_size = c.size;
    top->n_code = c.n;
}

// Ends the top block's branch with the rewritten code: fused with the merge block (whose
// records `c` already holds) or falling into it.
void end_branch(MinfoT *minfo, BBattrT *top, BBattrT *n1, BBattrT *n2, BBattrT *merge, const new_code &c, bool fuse)
{
    clear_branch_profile(top);
    install(top, c);
    if (fuse) {
        bbattr_merge(minfo, top, merge);
        set_unreachable(merge);
    } else {
        top->n_fwd_entry = 1;
        top->fwd_entry[0] = merge->bb_id;
        merge->n_bwd_entry--;
    }
    set_unreachable(n1);
    set_unreachable(n2);
}

// Two records stand for the same value: the same opcode and local, or the same literal word.
bool same_value(CattrT x, CattrT y)
{
    if (Get_OPC(x) != Get_OPC(y))
        return false;
    switch (Get_OPC(x)) {
    case OPC_ILOAD: case OPC_LLOAD: case OPC_FLOAD: case OPC_DLOAD: case OPC_ALOAD:
        return x->u.h.idx1 == y->u.h.idx1;
    case OPC_ICONST: case OPC_LCONST: case OPC_FCONST: case OPC_DCONST: case OPC_ACONST: case OPC_SCONST:
        return imm(x) == imm(y);
    default:
        return false;
    }
}

bool is_load_or_const(CattrT ca, uint32_t load, uint32_t konst)
{
    return is_opc(ca, load) || is_opc(ca, konst);
}

// The typed opcodes of one MAX/MIN or ABS form.
struct typed_ops {
    uint32_t op2;
    uint32_t op1;
    uint32_t load;
    uint32_t konst;
    uint32_t store;
};
constexpr typed_ops INT_OPS = {OPC_IOP2, OPC_IOP1, OPC_ILOAD, OPC_ICONST, OPC_ISTORE};
constexpr typed_ops LONG_OPS = {OPC_LOP2, OPC_LOP1, OPC_LLOAD, OPC_LCONST, OPC_LSTORE};

// The arms of a MAX/MIN: value form {x, goto} / {x}, or store form {x, store, goto} / {x, store}.
bool maxmin_arms(const BBattrT *n1, const BBattrT *n2, bool *store_form)
{
    if (n1->n_code == 2 && n2->n_code == 1)
        *store_form = false;
    else if (n1->n_code == 3 && n2->n_code == 2)
        *store_form = true;
    else
        return false;
    return is_opc(code(n1, (int32_t)n1->n_code - 1), OPC_GOTO);
}

bool is_cmp_branch(CattrT ca)
{
    uint32_t o = Get_OPC(ca);
    return o == OPC_ICMP1 || o == OPC_ICMP2 || o == OPC_ACMP1 || o == OPC_ACMP2;
}

bool is_value_record(CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_ICONST: case OPC_LCONST: case OPC_FCONST: case OPC_DCONST: case OPC_ACONST: case OPC_SCONST:
    case OPC_ILOAD: case OPC_LLOAD: case OPC_FLOAD: case OPC_DLOAD: case OPC_ALOAD:
        return true;
    default:
        return false;
    }
}

bool is_store(CattrT ca)
{
    uint32_t o = Get_OPC(ca);
    return o == OPC_ISTORE || o == OPC_LSTORE || o == OPC_FSTORE || o == OPC_DSTORE || o == OPC_ASTORE;
}

// An arm's value for a conditional move: a constant or a load; an unresolved constant only when
// the arm comes from a method of the top block's class.
bool movable_value(CattrT x, const BBattrT *arm, const BBattrT *top)
{
    if (!is_value_record(x))
        return false;
    if (Is_UnResolve(x))
        return arm->mb != nullptr && top->mb != nullptr && clazz_bbattr(arm) == clazz_bbattr(top);
    return true;
}

bool same_goto(CattrT g, CattrT gt)
{
    return is_opc(g, OPC_GOTO) && Get_OTHERS_OP(g) == Get_OTHERS_OP(gt) && g->u.sindex == gt->u.sindex;
}

bool same_store(CattrT s, CattrT st)
{
    return Get_OPC(s) == Get_OPC(st) && s->u.h.idx1 == st->u.h.idx1;
}

// The block rewrites of one visited block.
void rewrite_block(MinfoT *minfo, BBattrT *b, int *get_cache_size, BitvectorT visited)
{
    if (!copt("NPSEUDOOP") && !(minfo->method_attrib & MATTR_SKIP_OPT)) {
        if (b->n_fwd_entry >= 2 && b->n_code > 0 && is_opc(last_code_bbattr(b), OPC_SWITCH)) {
            bool_t is_optimized = FALSE;
            bool_t ok = switch_to_ldctable_conversion(minfo, b, &is_optimized, get_cache_size);
            assert(ok);
            (void)ok;
        }
        while (b->n_fwd_entry == 2) {
            BBattrT *n1 = block(minfo, b->fwd_entry[0]);
            BBattrT *n2 = block(minfo, b->fwd_entry[1]);
            if (n1 == n2 || n1 == b || n2 == b || n1->n_fwd_entry != 1 || n1->n_bwd_entry != 1)
                break;
            BBattrT *m = block(minfo, n1->fwd_entry[0]);
            if (m->bb_id == minfo->n_bb - 1 || m == b)
                break;
            if (m != n2 && (n2->n_bwd_entry != 1 || n2->n_fwd_entry != 1 || n2->fwd_entry[0] != m->bb_id))
                break;
            if (!try_compatible(b, n1) || !try_compatible(b, n2))
                break;
            // The arms have only the top block before them: the walk has not been there yet.
            if (BV_IS_SET(visited, n1->bb_id) || (n2 != m && BV_IS_SET(visited, n2->bb_id)))
                break;
            if (!try_to_gen_extend_bytecode(minfo, b, n1, n2, m))
                break;
        }
    }
    if (!copt("NSCEVAL") && b->n_fwd_entry == 2) {
        assert(b->fwd_entry[0] >= 1 && b->fwd_entry[0] < minfo->n_bb);
        assert(b->fwd_entry[1] >= 1 && b->fwd_entry[1] < minfo->n_bb);
        BBattrT *s = block(minfo, b->fwd_entry[0]);
        if (s->n_fwd_entry == 2 && (s->fwd_entry[0] == b->fwd_entry[1] || s->fwd_entry[1] == b->fwd_entry[1]) &&
            try_compatible(b, s)) {
            if (check_and_transform_short_circuit_evaluation(minfo, b))
                assert(b->n_fwd_entry == 1);
        }
    }
}

} // namespace

// The walk takes successors in the order of the front end's depth-first search
// (dfs_search_next_path): loop exits and unlikely arms first.
void check_and_replace_ideom_pattern(MinfoT *minfo)
{
    const int32_t n_bb = minfo->n_bb;
    assert(minfo->bb_table[n_bb - 1]->n_fwd_entry == 0);
    size_t words = ((size_t)n_bb + 31) / 32;
    BitvectorT visited = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, minfo->wsid_local, words * sizeof(uint32_t)));
    dfs_search_stack_t *stack = static_cast<dfs_search_stack_t *>(
        jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)n_bb * sizeof(dfs_search_stack_t)));
    memset(visited, 0, words * sizeof(uint32_t));
    BV_SET(visited, 0);
    BV_SET(visited, n_bb - 1);
    int get_cache_size = 0;
    BBattrT *entry = minfo->bb_table[0];
    for (int32_t i = 0; i < entry->n_fwd_entry; i++) {
        int32_t s = std::abs(entry->fwd_entry[i]);
        if (!BV_IS_SET(visited, s))
            check_and_replace_ideom_pattern_by_dfs_search(minfo, s, visited, &get_cache_size, stack);
    }
    if (get_cache_size > 0)
        minfo->nlocals = jit_local_count(minfo, minfo->nlocals + (uint32_t)get_cache_size, "the idioms' caches");
}

void check_and_replace_ideom_pattern_by_dfs_search(MinfoT *minfo, int32_t bb_index, BitvectorT visited_bitvector,
                                                   int *get_cache_size, dfs_search_stack_t *search_stack)
{
    int32_t sp = 0;
    bool_t proceed = TRUE;
    int32_t current = bb_index;
    while (sp > 0 || proceed) {
        int32_t idx = 0, path = 0, next = 0;
        if (proceed) {
            assert(current > 0 && current < minfo->n_bb - 1);
            BV_SET(visited_bitvector, current);
            BBattrT *b = minfo->bb_table[current];
            rewrite_block(minfo, b, get_cache_size, visited_bitvector);
            proceed = dfs_search_next_path(minfo, visited_bitvector, current, b->n_fwd_entry, 1, &next, &idx, &path);
        } else {
            sp--;
            current = search_stack[sp].bb;
            proceed = dfs_search_next_path(minfo, visited_bitvector, current, search_stack[sp].jmp_idx,
                                           search_stack[sp].path, &next, &idx, &path);
        }
        if (proceed) {
            search_stack[sp] = {current, idx, path};
            sp++;
            assert(sp <= minfo->n_bb);
            current = next;
        }
    }
}

bool_t try_to_gen_extend_bytecode(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                                  BBattrT *merge_bbattr)
{
    assert(top_bbattr->n_fwd_entry == 2 && next1_bbattr->n_fwd_entry == 1 && merge_bbattr->n_bwd_entry >= 2);
    if (next1_bbattr->fwd_entry[0] == next2_bbattr->bb_id)
        return FALSE;   // a triangle
    assert(next2_bbattr->n_fwd_entry == 1 && next2_bbattr->fwd_entry[0] == next1_bbattr->fwd_entry[0]);
    int32_t before = (int32_t)(top_bbattr->n_code + next1_bbattr->n_code + next2_bbattr->n_code + merge_bbattr->n_code);
    bool_t done = is_opc_not_sequence(minfo, top_bbattr, next1_bbattr, next2_bbattr, merge_bbattr) ||
                  is_opc_maxmin_sequence(minfo, top_bbattr, next1_bbattr, next2_bbattr, merge_bbattr) ||
                  is_opc_abs_sequence(minfo, top_bbattr, next1_bbattr, next2_bbattr, merge_bbattr) ||
                  is_opc_xcmove_sequence(minfo, top_bbattr, next1_bbattr, next2_bbattr, merge_bbattr);
    if (!done)
        return FALSE;
    assert(!Is_unreach_bbattr(top_bbattr));
    int32_t after = (int32_t)top_bbattr->n_code;
    for (BBattrT *x : {next1_bbattr, next2_bbattr, merge_bbattr})
        if (!Is_unreach_bbattr(x))
            after += (int32_t)x->n_code;
    minfo->n_code += after - before;
    return TRUE;
}

bool_t is_opc_not_sequence(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                           BBattrT *merge_bbattr)
{
    BBattrT *b = top_bbattr, *n1 = next1_bbattr, *n2 = next2_bbattr, *m = merge_bbattr;
    if (b->n_code < 1)
        return FALSE;
    CattrT cmp = last_code_bbattr(b);
    if (!is_opc(cmp, OPC_ICMP1) || cmp->u.h.idx1 != JMP_EQ)
        return FALSE;
    if (n1->n_code != 2 || !is_opc(code(n1, 0), OPC_ICONST) || imm(code(n1, 0)) != 0 ||
        !is_opc(code(n1, 1), OPC_GOTO))
        return FALSE;
    if (n2->n_code != 1 || !is_opc(code(n2, 0), OPC_ICONST) || imm(code(n2, 0)) != 1)
        return FALSE;
    if (!fusion_allowed(b, m)) {
        gen_not_without_bbfusion(b, n1, n2, m, &b->ca_table[b->n_code - 1]);
        return TRUE;
    }
    new_code c(minfo, b->n_code + m->n_code);
    c.add_copies(minfo, b, b->n_code - 1);
    c.add(made_record(minfo, OPC_IOP1, OPU_NOT, cmp));
    c.add_copies(minfo, m, m->n_code);
    end_branch(minfo, b, n1, n2, m, c, true);
    b->attr |= ATTR_FUSED_NOT;
    return TRUE;
}

void gen_not_without_bbfusion(BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                              BBattrT *merge_bbattr, CattrT *cattr_tb)
{
    CattrT cmp = *cattr_tb;
    cmp->attr = (cmp->attr & ~0xFFu) | OPC_IOP1;
    cmp->u.h.idx1 = OPU_NOT;
    top_bbattr->n_fwd_entry = 1;
    fill_nop_in_bb(next1_bbattr, 0, (int32_t)next1_bbattr->n_code - 1);
    fill_nop_in_bb(next2_bbattr, 0, (int32_t)next2_bbattr->n_code - 1);
    assert(next1_bbattr->n_fwd_entry == 1);
    next1_bbattr->fwd_entry[0] = next2_bbattr->bb_id;
    merge_bbattr->n_bwd_entry--;
}

bool_t is_opc_maxmin_sequence(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                              BBattrT *merge_bbattr)
{
    BBattrT *b = top_bbattr, *n1 = next1_bbattr, *n2 = next2_bbattr, *m = merge_bbattr;
    bool store_form = false;
    if (b->n_code < 2 || !maxmin_arms(n1, n2, &store_form))
        return FALSE;
    const int32_t n = (int32_t)b->n_code;
    CattrT last = code(b, n - 1);
    uint32_t cond = last->u.h.idx1;
    if (cond < JMP_LT || cond > JMP_GE)
        return FALSE;
    typed_ops t;
    CattrT a, bv;
    uint32_t prefix;
    if (is_opc(last, OPC_ICMP2)) {
        if (n < 3)
            return FALSE;
        t = INT_OPS;
        a = code(b, n - 3);
        bv = code(b, n - 2);
        prefix = (uint32_t)n - 1;
    } else if (is_opc(last, OPC_ICMP1)) {
        CattrT d = code(b, n - 2);
        // Only the long three-way compare: the float and double ones decide NaN operands and
        // signed zeros otherwise than a MAX or MIN does.
        if (is_opc(d, OPC_ILOAD) || n < 4 || !is_opc(d, OPC_LCMP))
            return FALSE;
        t = LONG_OPS;
        a = code(b, n - 4);
        bv = code(b, n - 3);
        prefix = (uint32_t)n - 2;
    } else {
        return FALSE;
    }
    if (!is_load_or_const(a, t.load, t.konst) || !is_load_or_const(bv, t.load, t.konst))
        return FALSE;
    CattrT x1 = code(n1, 0), x2 = code(n2, 0);
    bool low = cond == JMP_LT || cond == JMP_LE;
    uint16_t op;
    if (same_value(x2, a) && same_value(x1, bv))
        op = low ? OPB_MIN : OPB_MAX;
    else if (same_value(x1, a) && same_value(x2, bv))
        op = low ? OPB_MAX : OPB_MIN;
    else
        return FALSE;
    CattrT st = nullptr;
    if (store_form) {
        st = code(n1, 1);
        CattrT st2 = code(n2, 1);
        if (!is_opc(st, t.store) || !is_opc(st2, t.store) || st->u.h.idx1 != st2->u.h.idx1)
            return FALSE;
    }
    bool fuse = fusion_allowed(b, m);
    new_code c(minfo, prefix + 1 + (st != nullptr ? 1 : 0) + (fuse ? m->n_code : 0));
    c.add_copies(minfo, b, prefix);
    c.add(made_record(minfo, t.op2, op, last));
    if (st != nullptr)
        c.add(made_record(minfo, t.store, st->u.h.idx1, st));
    if (fuse)
        c.add_copies(minfo, m, m->n_code);
    end_branch(minfo, b, n1, n2, m, c, fuse);
    return TRUE;
}

bool_t is_opc_abs_sequence(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                           BBattrT *merge_bbattr)
{
    BBattrT *b = top_bbattr, *n1 = next1_bbattr, *n2 = next2_bbattr, *m = merge_bbattr;
    const int32_t n = (int32_t)b->n_code;
    if (n < 2)
        return FALSE;
    CattrT last = code(b, n - 1);
    if (!is_opc(last, OPC_ICMP1))
        return FALSE;
    CattrT d = code(b, n - 2);
    typed_ops t;
    uint16_t v;
    bool pos = true;
    uint32_t prefix;
    if (is_opc(d, OPC_ILOAD)) {
        t = INT_OPS;
        v = d->u.h.idx1;
        prefix = (uint32_t)n - 1;
    } else if (is_opc(d, OPC_LCMP)) {
        // Only long: a float or double ABS would turn -0.0 into +0.0 where the branch keeps it.
        t = LONG_OPS;
        if (n < 4)
            return FALSE;
        CattrT p = code(b, n - 4), q = code(b, n - 3);
        if (is_opc(q, t.konst)) {
            if (imm(q) != 0 || !is_opc(p, t.load))
                return FALSE;
            v = p->u.h.idx1;
        } else if (is_opc(p, t.konst)) {
            if (imm(p) != 0 || !is_opc(q, t.load))
                return FALSE;
            v = q->u.h.idx1;
            pos = false;
        } else {
            return FALSE;
        }
        prefix = (uint32_t)n - 3;
    } else {
        return FALSE;
    }
    uint32_t cond = last->u.h.idx1;
    if (cond == JMP_LT || cond == JMP_LE)
        pos = !pos;
    else if (cond != JMP_GT && cond != JMP_GE)
        return FALSE;
    // pos: the branch to the second arm is taken for non-negative v.
    auto load_v = [&](CattrT x) { return is_opc(x, t.load) && x->u.h.idx1 == v; };
    auto neg = [&](CattrT x) { return is_opc(x, t.op1) && x->u.h.idx1 == OPU_NEG; };
    if (n1->n_code < 1 || n2->n_code < 1 || !load_v(code(n1, 0)) || !load_v(code(n2, 0)))
        return FALSE;
    bool arms_fit = pos ? (n1->n_code == 3 && neg(code(n1, 1)) && is_opc(code(n1, 2), OPC_GOTO) && n2->n_code == 1)
                        : (n1->n_code == 2 && is_opc(code(n1, 1), OPC_GOTO) && n2->n_code == 2 && neg(code(n2, 1)));
    if (!arms_fit)
        return FALSE;
    if (t.load != OPC_ILOAD && is_opc(code(b, n - 4), t.konst)) {
        // The constant came first: it becomes the load, so the kept code ends with one load of v.
        CattrT p = code(b, n - 4);
        p->attr = (p->attr & ~0xFFu) | t.load;
        p->u.h.idx1 = v;
        p->q.uraquad.u1.s1.data19.pc = -1;
    }
    bool fuse = fusion_allowed(b, m);
    new_code c(minfo, prefix + 1 + (fuse ? m->n_code : 0));
    c.add_copies(minfo, b, prefix);
    c.add(made_record(minfo, t.op1, OPU_ABS, last));
    if (fuse)
        c.add_copies(minfo, m, m->n_code);
    end_branch(minfo, b, n1, n2, m, c, fuse);
    return TRUE;
}

bool_t is_opc_xcmove_sequence(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *next1_bbattr, BBattrT *next2_bbattr,
                              BBattrT *merge_bbattr)
{
    BBattrT *b = top_bbattr, *n1 = next1_bbattr, *n2 = next2_bbattr, *m = merge_bbattr;
    assert(n1->n_code >= 1 && n2->n_code >= 1);
    if (n1->n_code < 2 || n1->n_code > 3 || n2->n_code > 3)
        return FALSE;
    CattrT *x1 = &n1->ca_table[0], *x2 = &n2->ca_table[0];
    if (!movable_value(*x1, n1, b) || !movable_value(*x2, n2, b))
        return FALSE;
    CattrT *gt = &n1->ca_table[n1->n_code - 1];
    CattrT *st = nullptr;
    if (!is_opc(*gt, OPC_GOTO))
        return FALSE;
    if (n1->n_code == 3) {
        st = &n1->ca_table[1];
        if (!is_store(*st))
            return FALSE;
    }
    if (n2->n_code == 1) {
        if (st != nullptr)
            return FALSE;
    } else if (n2->n_code == 2) {
        CattrT y = code(n2, 1);
        if (st != nullptr ? !same_store(y, *st) : !same_goto(y, *gt))
            return FALSE;
    } else {
        if (st == nullptr || !same_store(code(n2, 1), *st) || !same_goto(code(n2, 2), *gt))
            return FALSE;
    }
    const int32_t n = (int32_t)b->n_code;
    if (n >= 2) {
        uint32_t before = Get_OPC(code(b, n - 2));
        if (before == OPC_LCMP || before == OPC_FCMP || before == OPC_DCMP)
            return FALSE;
    }
    if (n < 1 || !is_cmp_branch(code(b, n - 1)))
        return FALSE;
    if (generate_xcmovei(minfo, b, &b->ca_table[n - 1], x1, x2, st, gt) != JIT_SUCCESS_RETURN)
        return FALSE;
    clear_branch_profile(b);
    b->n_fwd_entry = 1;
    b->fwd_entry[0] = m->bb_id;
    m->n_bwd_entry--;
    set_unreachable(n1);
    set_unreachable(n2);
    return TRUE;
}

JIT_Result_type generate_xcmovei(MinfoT *minfo, BBattrT *top_bbattr, CattrT *cmp, CattrT *ld1, CattrT *ld2,
                                 CattrT *st, CattrT *gt)
{
    switch (Get_OPC(*ld1)) {
    case OPC_LCONST: case OPC_LLOAD: case OPC_FCONST: case OPC_FLOAD: case OPC_DCONST: case OPC_DLOAD:
        return JIT_FAIL_RETURN;   // only int and reference values are moved
    default:
        break;
    }
    BBattrT *b = top_bbattr;
    const uint32_t old_n = b->n_code;
    new_code c(minfo, old_n + 6);
    for (uint32_t i = 0; i + 1 < old_n; i++)
        c.add(code(b, (int32_t)i));
    CattrT compare = *cmp;
    bool ref_compare = false;
    int32_t growth = 0;
    switch (Get_OPC(compare)) {
    case OPC_ICMP2:
        break;
    case OPC_ACMP2:
        ref_compare = true;
        break;
    case OPC_ICMP1:
    case OPC_ACMP1: {
        ref_compare = is_opc(compare, OPC_ACMP1);
        CattrT zero = made_record(minfo, ref_compare ? OPC_ACONST : OPC_ICONST, 0, compare);
        zero->q.uraquad.reserved3.imm32 = 0;
        zero->q.uraquad.reserved2 |= TAG2_CONST;
        c.add(zero);
        growth = 1;
        break;
    }
    default:
        assert(!"a compare-and-branch");
        return JIT_FAIL_RETURN;
    }
    c.add(*ld2);
    c.add(*ld1);
    bool int_value = is_opc(*ld1, OPC_ICONST) || is_opc(*ld1, OPC_ILOAD);
    uint32_t move = int_value ? (ref_compare ? OPC_ICMOVE_A : OPC_ICMOVE_I)
                              : (ref_compare ? OPC_ACMOVE_A : OPC_ACMOVE_I);
    uint16_t cond = compare->u.h.idx1;
    assert(cond == JMP_EQ || cond == JMP_NE || cond == JMP_LT || cond == JMP_GE || cond == JMP_LE ||
           cond == JMP_GT || cond == JMP_LLT || cond == JMP_LGE || cond == JMP_LLE || cond == JMP_LGT ||
           cond == JMP_AB || cond == JMP_AE || cond == JMP_BL || cond == JMP_BE || cond == JMP_O || cond == JMP_NO);
    c.add(made_record(minfo, move, cond, compare));
    growth += 2;
    if (st != nullptr)
        c.add(*st);
    assert(gt != nullptr && *gt != nullptr);
    c.add(*gt);
    install(b, c);
    minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + (uint32_t)growth, "the idioms' conditional moves");
    return JIT_SUCCESS_RETURN;
}

void bbattr_merge(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *merge_bbattr)
{
    BBattrT *b = top_bbattr, *m = merge_bbattr;
    assert(!usable_loop(b) || (m->nest_level == b->nest_level && m->loop_id == b->loop_id));
    assert(b->mb == nullptr || m->mb == nullptr || clazz_bbattr(b) == clazz_bbattr(m));
    b->attr |= m->attr;
    b->attr &= ~BBATTR_UNREACHABLE_CODE;
    b->n_fwd_entry = m->n_fwd_entry;
    b->fwd_entry = m->fwd_entry;
    const int32_t term = minfo->n_bb - 1;
    for (int32_t i = 0; i < b->n_fwd_entry; i++) {
        if (b->fwd_entry[i] != term)
            continue;
        BBattrT *t = minfo->bb_table[term];
        for (int32_t k = 0; k < t->n_bwd_entry; k++)
            if (t->fwd_entry[k] == m->bb_id)
                t->fwd_entry[k] = b->bb_id;
        break;
    }
    m->fwd_entry = nullptr;
    if (!Is_inloop_bbattr(m) || minfo->loop_table == nullptr || m->loop_id < 0 || m->loop_id >= minfo->n_loops)
        return;
    LinfoT *l = minfo->loop_table[m->loop_id];
    if (usable_loop(m)) {
        LattrT *outer = l->outer;
        for (int32_t i = 0; i < outer->n_loop_exit_bb; i++) {
            if (outer->loop_exit_bb[i] == m) {
                outer->loop_exit_bb[i] = b;
                break;
            }
        }
        for (int32_t k = m->nest_level - 1; k >= 0 && l->inner != nullptr; k--)
            for (BBlistT *node = l->inner[k]->pre_entry; node != nullptr; node = node->next)
                if (node->bbattr == m)
                    node->bbattr = b;
        for (int32_t k = m->nest_level; k < l->nest_level && l->inner != nullptr; k++)
            if (l->inner[k]->bot_index == m->bb_id)
                l->inner[k]->bot_index = b->bb_id;
    } else if (l->outer != nullptr && l->outer->bot_index == m->bb_id) {
        l->outer->bot_index = b->bb_id;
    }
}

void set_unreachable(BBattrT *bbattr)
{
    bbattr->attr |= BBATTR_UNREACHABLE_CODE;
    bbattr->n_bwd_entry = 0;
    bbattr->n_fwd_entry = 0;
    bbattr->fwd_entry = nullptr;
    bbattr->n_code = 0;
    bbattr->n_native_code = 0;
    bbattr->n_linkage_native_code = 0;
}
