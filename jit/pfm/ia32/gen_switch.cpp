// Multi-way branches, constant tables and subroutine calls.
#include "gen_switch.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gen_driver.h"
#include "gen_float_ops.h"
#include "gen_int_ops.h"
#include "gen_native_code.h"
#include "gen_services.h"
#include "jit_regmgr.h"
#include "x87_stack.h"

// ---------------------------------------------------------------------------------------
// Switches
//
// The dispatch (compares, a jump table or the run-time search) jumps to an entry per target:
// the target block itself when the register state at the dispatch is the one it expects,
// else a few moves after the dispatch that bring the registers into that state and jump on.
// The fields that receive an entry's address are settled once all entries are known.

namespace {

constexpr int CHAIN_TABLESWITCH = 4;    // at most this many cases: compares
constexpr int CHAIN_LOOKUPSWITCH = 8;
constexpr int BISECT_LOOKUPSWITCH = 100;   // below: a compare tree; from here: the run-time search
constexpr int BISECT_LEAF = 10;
constexpr int HELPER_LOOKUPSWITCH = 1;

// How a switch dispatches (a constant key takes one jump to its target whatever the form).
enum class dispatch { chain, tree, table, helper };

dispatch tableswitch_dispatch(int64_t cnt) { return cnt <= CHAIN_TABLESWITCH ? dispatch::chain : dispatch::table; }

dispatch lookupswitch_dispatch(int npairs, int32_t low, int32_t high)
{
    if (npairs <= CHAIN_LOOKUPSWITCH)
        return dispatch::chain;
    int64_t range = int64_t{high} - low + 1;
    if (int64_t{npairs} * 100 / range >= 67)
        return dispatch::table;
    return npairs < BISECT_LOOKUPSWITCH ? dispatch::tree : dispatch::helper;
}

// The fields a dispatch over `count` keys leaves for its targets' entries: a jump per compare
// and the default's after each run of compares, the range test of a jump table, a slot per
// target after the run-time search's call.
int dispatch_fields(dispatch d, int count)
{
    switch (d) {
    case dispatch::chain:
    case dispatch::tree: return 2 * count + 4;
    case dispatch::table: return 1;
    case dispatch::helper: return count + 1;
    }
    return 1;
}

CODEPTR placeholder() { return reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)); }

// The emission position: the size pass counts, the write pass writes.
uintptr_t here(INSTATTR *ia)
{
    return ia->pass == 1 ? ia->native_code_size : reinterpret_cast<uintptr_t>(ia->ccp);
}

int32_t load_be32(const uint8_t *p)
{
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

// A 32-bit field (a jump's displacement or an address slot) waiting for the entry of target idx.
struct pending_field {
    uintptr_t end;   // just after the field
    int idx;
    bool absolute;
};

struct switch_emission {
    INSTATTR *ia;
    int b;              // the switch's block
    int n;              // targets: 0 the default, then the cases
    pending_field *fields;
    int n_fields;
    int max_fields;
};

// Zeroed work memory (cg_wmem_alloc gives the compilation up when there is none).
void *pool_alloc(INSTATTR *ia, size_t size)
{
    void *p = cg_wmem_alloc(ia, size);
    std::memset(p, 0, size);
    return p;
}

switch_emission start_switch(INSTATTR *ia, int max_fields)
{
    switch_emission s{};
    s.ia = ia;
    s.b = ia->BB_tbl_idx;
    s.n = static_cast<int>(ia->BB_tbl[s.b]->n_fwd_entry);
    s.max_fields = max_fields;
    s.fields = static_cast<pending_field *>(pool_alloc(ia, sizeof(pending_field) * static_cast<size_t>(max_fields)));
    return s;
}

void add_field(switch_emission &s, int idx, bool absolute)
{
    assert(s.n_fields < s.max_fields && idx >= 0 && idx < s.n && "a switch field");
    s.fields[s.n_fields++] = pending_field{here(s.ia), idx, absolute};
}

// A jump (rel32 form) to the entry of target idx.
void jump_to(switch_emission &s, int cond, int idx)
{
    _gen_jmpcc(s.ia, cond, placeholder(), JMP_LONG);
    add_field(s, idx, false);
}

// A forward jump within the dispatch, bound by `bind_here`.
uintptr_t jump_forward(INSTATTR *ia, int cond)
{
    _gen_jmpcc(ia, cond, placeholder(), JMP_LONG);
    return here(ia);
}

void bind_here(INSTATTR *ia, uintptr_t end)
{
    if (ia->pass != 2)
        return;
    auto *field = reinterpret_cast<uint8_t *>(end);
    int32_t rel = static_cast<int32_t>(ia->ccp - field);
    std::memcpy(field - 4, &rel, 4);
}

void compare_key(INSTATTR *ia, int reg, int32_t key) { _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, reg, key, 4); }

// After the dispatch: the entries of the targets, each from the state at the dispatch, then
// the waiting fields. Answers the entry addresses (write pass; null: the block itself).
CODEPTR *finish_switch(switch_emission &s, REGINFO *at_dispatch)
{
    INSTATTR *ia = s.ia;
    const int32_t *fwd = ia->BB_tbl[s.b]->fwd_entry;
    auto *entry = static_cast<CODEPTR *>(pool_alloc(ia, sizeof(CODEPTR) * static_cast<size_t>(s.n)));
    auto *moves = static_cast<bool *>(pool_alloc(ia, sizeof(bool) * static_cast<size_t>(s.n)));
    for (int i = 0; i < s.n; i++) {
        int first = 0;
        while (fwd[first] != fwd[i])
            first++;
        if (first < i) {
            entry[i] = entry[first];
            moves[i] = moves[first];
            continue;
        }
        restore_register_info(ia, at_dispatch);
        CODEPTR start = ia->ccp;
        moves[i] = gen_switch_target_entry(ia, fwd[i], s.b);
        entry[i] = moves[i] && ia->pass == 2 ? start : nullptr;
    }
    restore_register_info(ia, at_dispatch);
    free_register_info(ia, at_dispatch);
    for (int k = 0; k < s.n_fields; k++) {
        const pending_field &f = s.fields[k];
        if (!moves[f.idx]) {
            gen_switch_and_patch(ia, f.end, fwd[f.idx], f.absolute);
        } else if (ia->pass == 2) {
            auto *field = reinterpret_cast<uint8_t *>(f.end);
            int32_t v = f.absolute ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(entry[f.idx]))
                                   : static_cast<int32_t>(entry[f.idx] - field);
            std::memcpy(field - 4, &v, 4);
        }
    }
    return entry;
}

// The key in a register of its own for the dispatch; released (with the key's last use)
// before the state at the dispatch is taken.
void release_key(INSTATTR *ia, OPINFO *key, int r)
{
    _free_int_reg(ia, r, 0, 0, 0);
    invalidate_if_lastuse(ia, key);
}

// The keys of a switch in order, with their targets (1 … n).
struct switch_keys {
    int count;
    const uint8_t *pairs;   // lookupswitch: the (key, offset) pairs in the bytecode
    int32_t low;            // tableswitch: the first key
    int32_t key(int k) const { return pairs != nullptr ? load_be32(pairs + 8 * k) : static_cast<int32_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(k)); }
};

int target_of(const switch_keys &keys, int32_t v)
{
    for (int k = 0; k < keys.count; k++)
        if (keys.key(k) == v)
            return k + 1;
    return 0;
}

// cmp r, key; je target for keys lo … hi.
void compare_chain(switch_emission &s, int reg, const switch_keys &keys, int lo, int hi)
{
    for (int k = lo; k <= hi; k++) {
        compare_key(s.ia, reg, keys.key(k));
        jump_to(s, JMP_EQ, k + 1);
    }
}

// A compare tree over keys lo … hi: halves split at a middle key, each half of fewer than
// BISECT_LEAF keys a compare chain ending at the default.
void bisect(switch_emission &s, int reg, const switch_keys &keys, int lo, int hi)
{
    int m = (lo + hi) / 2;
    compare_key(s.ia, reg, keys.key(m));
    uintptr_t above = jump_forward(s.ia, JMP_GT);
    if (m - lo >= BISECT_LEAF) {
        bisect(s, reg, keys, lo, m);
        bind_here(s.ia, above);
        bisect(s, reg, keys, m + 1, hi);
        return;
    }
    compare_chain(s, reg, keys, lo, m);
    jump_to(s, JMP_UNCOND, 0);
    bind_here(s.ia, above);
    compare_chain(s, reg, keys, m + 1, hi);
    jump_to(s, JMP_UNCOND, 0);
}

// A constant key: the one jump to its target.
void switch_on_constant(INSTATTR *ia, OPINFO *key, const switch_keys &keys)
{
    int idx = target_of(keys, get_imm_int_op(key));
    switch_emission s = start_switch(ia, 1);
    REGINFO *at_dispatch = save_register_info(ia);
    jump_to(s, JMP_UNCOND, idx);
    finish_switch(s, at_dispatch);
}

void switch_by_compares(INSTATTR *ia, OPINFO *key, const switch_keys &keys, bool tree)
{
    int r = _get_rd_int_oprnd(ia, key, 0, -1);
    int reg = reg_num[r];
    release_key(ia, key, r);
    REGINFO *at_dispatch = save_register_info(ia);
    switch_emission s = start_switch(ia, dispatch_fields(tree ? dispatch::tree : dispatch::chain, keys.count));
    if (tree) {
        bisect(s, reg, keys, 0, keys.count - 1);
    } else {
        compare_chain(s, reg, keys, 0, keys.count - 1);
        jump_to(s, JMP_UNCOND, 0);
    }
    finish_switch(s, at_dispatch);
}

// sub w, low; cmp w, high - low; ja default; mov w, [w*4 + table]; jmp w. The table follows
// the method's code, one slot per key value from low to high.
void switch_by_table(INSTATTR *ia, OPINFO *key, CattrT *cattr, int32_t low, int32_t high, int data_type)
{
    int r = _get_rd_int_oprnd(ia, key, 0, -1);
    int w = _alloc_int_reg(ia, 0x7F & ~(1 << r), 0);
    int R = reg_num[r], W = reg_num[w];
    uint32_t span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low);
    if (low != 0)
        _gen_lea_gr_mm(ia, W, R, REG_NONE, 0, static_cast<int32_t>(0u - static_cast<uint32_t>(low)));
    else
        _gen_move_gr_gr(ia, W, R);
    _free_int_reg(ia, w, 0, 0, 0);
    release_key(ia, key, r);
    REGINFO *at_dispatch = save_register_info(ia);
    switch_emission s = start_switch(ia, dispatch_fields(dispatch::table, 0));
    compare_key(ia, W, static_cast<int32_t>(span));
    jump_to(s, JMP_AB, 0);
    _gen_move_gr_mem(ia, W, REG_NONE, W, 4, static_cast<int32_t>(JIT_PLACEHOLDER), 4, no_override);
    auto *table_field = reinterpret_cast<uint8_t *>(here(ia) - 4);
    _gen_jmp_gr(ia, JMP_UNCOND, 0, W);
    CODEPTR *entry = finish_switch(s, at_dispatch);
    int size = 4 * static_cast<int>(span + 1) + (data_type == DATATABLE_LOOKUPSWITCH ? 32 : 0);
    register_datatable(ia, cattr, ia->pass == 2 ? table_field : nullptr, data_type, ia->BB_tbl_idx,
                       static_cast<int32_t>(reinterpret_cast<uintptr_t>(entry)), size);
}

// The run-time search: ECX the key, EAX the pairs, EDX the last pair's index; the call is
// followed by the address slots of the targets (the default first).
void switch_by_helper(INSTATTR *ia, OPINFO *key, const switch_keys &keys)
{
    assert(!is_op_immediate(key) && "!is_op_immediate(soperand)");
    int k = _set_rd_int_oprnd(ia, key, 1 << reg_index[ECX], 0, 0);
    int a = _alloc_int_reg(ia, 1 << reg_index[EAX], 0);
    int d = _alloc_int_reg(ia, 1 << reg_index[EDX], 0);
    _gen_move_gr_i4(ia, EAX, static_cast<int32_t>(reinterpret_cast<uintptr_t>(keys.pairs)));
    _gen_move_gr_i4(ia, EDX, keys.count - 1);
    _free_int_reg(ia, a, 0, 0, 0);
    _free_int_reg(ia, d, 0, 0, 0);
    release_key(ia, key, k);
    REGINFO *at_dispatch = save_register_info(ia);
    switch_emission s = start_switch(ia, dispatch_fields(dispatch::helper, keys.count));
    _gen_call(ia, HELPER_LOOKUPSWITCH);
    for (int i = 0; i <= keys.count; i++) {
        _gen_addr(ia, JIT_PLACEHOLDER);
        add_field(s, i, true);
    }
    finish_switch(s, at_dispatch);
}

}  // namespace

int gen_tableswitch(INSTATTR *ia, OPINFO *soperand, CattrT *cattr, int next_dfs)
{
    (void)next_dfs;
    CattrT ca = *cattr;
    int32_t low = ca->e.minval, high = static_cast<int32_t>(static_cast<uint32_t>(ca->ext_attr2));
    int64_t cnt = int64_t{high} - low + 1;
    switch_keys keys{static_cast<int>(cnt), nullptr, low};
    if (is_op_immediate(soperand))
        switch_on_constant(ia, soperand, keys);
    else if (tableswitch_dispatch(cnt) == dispatch::chain)
        switch_by_compares(ia, soperand, keys, false);
    else
        switch_by_table(ia, soperand, cattr, low, high, DATATABLE_TABLESWITCH);
    return 0;
}

int gen_lookupswitch(INSTATTR *ia, OPINFO *soperand, CattrT *cattr, int next_dfs)
{
    (void)next_dfs;
    CattrT ca = *cattr;
    int npairs = static_cast<int>(ca->e.ext_attr);
    switch_keys keys{npairs, reinterpret_cast<const uint8_t *>(ca->ext_attr2) + 8, 0};
    if (is_op_immediate(soperand)) {
        switch_on_constant(ia, soperand, keys);
        return 0;
    }
    int32_t low = npairs > 0 ? keys.key(0) : 0, high = npairs > 0 ? keys.key(npairs - 1) : 0;
    switch (lookupswitch_dispatch(npairs, low, high)) {
    case dispatch::chain: switch_by_compares(ia, soperand, keys, false); break;
    case dispatch::table: switch_by_table(ia, soperand, cattr, low, high, DATATABLE_LOOKUPSWITCH); break;
    case dispatch::tree: switch_by_compares(ia, soperand, keys, true); break;
    case dispatch::helper: switch_by_helper(ia, soperand, keys); break;
    }
    return 0;
}

namespace {

// A switch quadruple's dispatch and its key count (a tableswitch's cases, a lookupswitch's pairs).
dispatch quad_dispatch(CattrT ca, int64_t *count)
{
    if (ca->u.h.idx1 == SWITCH_OP_TABLE) {
        *count = int64_t{static_cast<int32_t>(static_cast<uint32_t>(ca->ext_attr2))} - ca->e.minval + 1;
        return tableswitch_dispatch(*count);
    }
    int npairs = static_cast<int>(ca->e.ext_attr);
    const uint8_t *pairs = reinterpret_cast<const uint8_t *>(ca->ext_attr2) + 8;
    *count = npairs;
    return lookupswitch_dispatch(npairs, npairs > 0 ? load_be32(pairs) : 0,
                                 npairs > 0 ? load_be32(pairs + 8 * (npairs - 1)) : 0);
}

// Bytes of a switch's jump table behind the method's code (what the size pass counts for it).
uint32_t jump_table_bytes(CattrT ca, int64_t count)
{
    if (ca->u.h.idx1 == SWITCH_OP_TABLE)
        return 4u * static_cast<uint32_t>(count + 1);
    const uint8_t *pairs = reinterpret_cast<const uint8_t *>(ca->ext_attr2) + 8;
    int npairs = static_cast<int>(ca->e.ext_attr);
    uint32_t span = static_cast<uint32_t>(load_be32(pairs + 8 * (npairs - 1))) - static_cast<uint32_t>(load_be32(pairs));
    return 4u * (span + 1u) + 32u;
}

}  // namespace

int gen_switch_patch_records(CattrT ca, int n_targets)
{
    int64_t count = 0;
    dispatch d = quad_dispatch(ca, &count);
    return dispatch_fields(d, d == dispatch::table ? 0 : static_cast<int>(count)) + n_targets;
}

uint32_t gen_switch_code_bound(CattrT ca, int n_targets)
{
    // The key into a register (a load with a 32-bit displacement) and a target's entry: the
    // moves of a state change (a few registers) and the jump on.
    constexpr uint32_t KEY = 8, ENTRY = 40;
    // cmp r, imm32 and jcc rel32; a tree adds a compare and a jump per node and a jump to the
    // default per leaf.
    constexpr uint32_t COMPARE = 12, JUMP = 5, TREE_KEY = 2 * COMPARE + 2 * JUMP;
    int64_t count = 0;
    dispatch d = quad_dispatch(ca, &count);
    uint32_t n = static_cast<uint32_t>(count);
    uint32_t bytes = KEY + ENTRY * static_cast<uint32_t>(n_targets);
    switch (d) {
    case dispatch::chain: return bytes + COMPARE * n + JUMP;
    case dispatch::tree: return bytes + TREE_KEY * n + 2 * JUMP;
    case dispatch::table: return bytes + 32 + jump_table_bytes(ca, count);
    case dispatch::helper: return bytes + 15 + 4 * (n + 1);
    }
    return bytes;
}

namespace {

// Bytes of one element of a constant table of `type` (0 for a type the tables do not have).
// A reference element is the address of its constant object (a string or a class object),
// which the non-moving heap keeps in place while its pool keeps it alive.
int const_table_entry_size(int type)
{
    switch (type) {
    case T_INT: case T_CLASS: case T_FLOAT: return 4;
    case T_LONG: case T_DOUBLE: return 8;
    default: return 0;
    }
}

int const_table_type(CattrT ca) { return static_cast<int>((ca->attr >> 16) & 0xFu); }

// Int targets of an element: a work register per wanted word k loaded from [b + i*size + 4k],
// then given to its target (the index register may be a target's own); a vacant target's word
// is not read.
void load_table_words(INSTATTR *ia, int b, int i, int size, OPINFO *const *targets, int words)
{
    int taken = (1 << i) | (1 << b);
    int w[2] = {-1, -1};
    for (int k = 0; k < words; k++) {
        if (is_op_vacant(targets[k]))
            continue;
        w[k] = _alloc_int_reg(ia, 0x7F & ~taken, 0);
        taken |= 1 << w[k];
        _gen_move_gr_mem(ia, reg_num[w[k]], reg_num[b], reg_num[i], size, 4 * k, 4, no_override);
    }
    for (int k = 0; k < words; k++)
        if (w[k] >= 0)
            _assoc_int_oprnd(ia, targets[k], w[k], 0, 0);
}

}  // namespace

void gen_ldctable(INSTATTR *ia, int type, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand, CattrT *cattr)
{
    int size = const_table_entry_size(type);
    if (size == 0) {
        char what[48];
        std::snprintf(what, sizeof what, "a constant table of type %d", type);
        gen_give_up(ia, what);
        return;
    }
    bool floating = type == T_FLOAT || type == T_DOUBLE;
    if (is_op_vacant(toperand1) && (type != T_LONG || is_op_vacant(toperand2)))
        return;
    if (floating && !is_op_local(toperand1)) {
        gen_give_up(ia, "a floating result into a non-local");
        return;
    }
    CattrT ca = *cattr;
    int count = ca->u.h.idx1;
    // mov b, table; then the element's words from [b + i*size]
    int i = _get_rd_int_oprnd(ia, soperand, 0, -1);
    int b = _alloc_int_reg(ia, 0x7F & ~(1 << i), 0);
    _gen_move_gr_i4(ia, reg_num[b], static_cast<int32_t>(JIT_PLACEHOLDER));
    auto *table_field = reinterpret_cast<uint8_t *>(here(ia) - 4);
    if (type == T_INT || type == T_CLASS) {
        int t = dynamic_reg_propa_if(ia, _get_rd_int_oprnd(ia, toperand1, 1, -1), toperand1);
        _gen_move_gr_mem(ia, reg_num[t], reg_num[b], reg_num[i], 4, 0, 4, no_override);
        if (i != t)
            _free_int_reg(ia, i, 0, 0, 0);
        _assoc_int_oprnd(ia, toperand1, t, 0, 0);
    } else if (type == T_LONG) {
        OPINFO *targets[2] = {toperand1, toperand2};
        load_table_words(ia, b, i, size, targets, 2);
        _free_int_reg(ia, i, 0, 0, 0);
    } else {
        // The element's bits, word by word, into the target's frame slot, which then holds the
        // local's value (no x87 register or int register caches an older one).
        int is_double = type == T_DOUBLE;
        int v = static_cast<int>(toperand1->data.offset);
        x87_forget_local(ia, v, is_double);
        forget_int_copies(ia, v, is_double);
        int32_t to = fp_local_disp(ia, v, is_double);
        int w = _alloc_int_reg(ia, 0x7F & ~((1 << i) | (1 << b)), 0);
        for (int k = 0; k < size / 4; k++) {
            _gen_move_gr_mem(ia, reg_num[w], reg_num[b], reg_num[i], size, 4 * k, 4, no_override);
            _gen_move_mem_gr(ia, ESP, 0, 0, to + 4 * k, reg_num[w], 4, no_override);
        }
        _free_int_reg(ia, w, 0, 0, 1);
        _free_int_reg(ia, i, 0, 0, 0);
    }
    _free_int_reg(ia, b, 0, 0, 0);
    if (!is_same_op(soperand, toperand1) && !(type == T_LONG && is_same_op(soperand, toperand2)))
        invalidate_if_lastuse(ia, soperand);
    register_datatable(ia, cattr, ia->pass == 2 ? table_field : nullptr, DATATABLE_CONST_TABLE, ia->BB_tbl_idx, -1,
                       size * count);
}

void gen_jsr(INSTATTR *ia, OPINFO *toperand, int skip, int return_bb)
{
    assert(!is_op_vacant(toperand) && "!is_op_vacant(toperand)");
    int r = dynamic_reg_propa_if(ia, _get_rd_int_oprnd(ia, toperand, 1, -1), toperand);
    // mov r, imm32 in its 5-byte form: the immediate becomes the return address. It is the
    // return point's own code, patched like a table slot: out-of-line code that waited for an
    // unconditional jump (a call's slow path) may stand between this jump and that block.
    _gen_move_gr_i4(ia, reg_num[r], static_cast<int32_t>(JIT_PLACEHOLDER));
    CODEPTR imm = ia->ccp - 4;
    if (return_bb >= 0)
        gen_switch_and_patch(ia, here(ia), return_bb, true);
    _assoc_int_oprnd(ia, toperand, r, 0, 0);
    gen_jmp_and_patch(ia, JMP_UNCOND, skip, ia->BB_tbl_idx, -1, 1);
    if (return_bb < 0 && ia->pass == 2) {
        // a subroutine that never returns: the address is only stored
        uint32_t ret = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ia->ccp));
        std::memcpy(imm, &ret, 4);
    }
}

// ---------------------------------------------------------------------------------------
// Data tables

void init_gen_datatable(MinfoT *mip) { mip->datatable_anchor = nullptr; }

void register_datatable(INSTATTR *ia, CattrT *cattr, uint8_t *addr, int data_type, int32_t val1, int32_t val2,
                        int size)
{
    if (ia->pass != 2) {
        ia->minfo->estimate_code_size += static_cast<uint32_t>(size);
        if (!ia->md->datatable_counted) {
            ia->minfo->estimate_code_size += 32;   // the table area's alignment
            ia->md->datatable_counted = 1;
        }
        return;
    }
    auto *d = static_cast<datatable_data *>(cg_wmem_alloc(ia, sizeof(datatable_data)));
    d->patch_table = addr;
    d->cattr = cattr;
    d->bbidx = val1;
    d->relative_base = reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(static_cast<uint32_t>(val2)));
    d->data_type = static_cast<char>(data_type);
    d->next = static_cast<datatable_data *>(ia->minfo->datatable_anchor);
    ia->minfo->datatable_anchor = d;
}

bool is_same_data(INSTATTR *ia, const datatable_data *a, const datatable_data *b)
{
    (void)ia;
    if (a->data_type != b->data_type)
        return false;
    if (a->data_type == DATATABLE_FLOAT)
        return a->bbidx == b->bbidx;
    if (a->data_type == DATATABLE_DOUBLE)
        return a->bbidx == b->bbidx && a->relative_base == b->relative_base;
    return false;
}

namespace {

void patch_address(INSTATTR *ia, const datatable_data *d)
{
    uint32_t here = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ia->ccp));
    if (ia->pass == 2 && d->patch_table != nullptr)
        std::memcpy(d->patch_table, &here, 4);
}

// The records of `type` in list order; each one followed directly by equal constants shares
// their entry (they are unlinked from the list).
void emit_constants(INSTATTR *ia, char type)
{
    auto **link = reinterpret_cast<datatable_data **>(&ia->minfo->datatable_anchor);
    while (*link != nullptr) {
        datatable_data *d = *link;
        if (d->data_type != type) {
            link = &d->next;
            continue;
        }
        patch_address(ia, d);
        while (d->next != nullptr && is_same_data(ia, d, d->next)) {
            patch_address(ia, d->next);
            d->next = d->next->next;
        }
        _gen_addr(ia, static_cast<uint32_t>(d->bbidx));
        if (type == DATATABLE_DOUBLE)
            _gen_addr(ia, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->relative_base)));
        link = &d->next;
    }
}

}  // namespace

namespace {

// The address of target idx of a switch's jump table.
uint32_t table_entry(INSTATTR *ia, const datatable_data *d, int idx)
{
    auto *entry = reinterpret_cast<CODEPTR *>(d->relative_base);
    CODEPTR at = entry != nullptr ? entry[idx] : nullptr;
    if (at == nullptr)
        at = ia->bb2code[ia->BB_tbl[d->bbidx]->fwd_entry[idx]];
    assert(at != nullptr && "the target was emitted");
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at));
}

void emit_jump_table(INSTATTR *ia, const datatable_data *d)
{
    patch_address(ia, d);
    CattrT ca = *d->cattr;
    if (d->data_type == DATATABLE_TABLESWITCH) {
        int64_t cnt = int64_t{static_cast<int32_t>(static_cast<uint32_t>(ca->ext_attr2))} - ca->e.minval + 1;
        for (int64_t i = 1; i <= cnt; i++)
            _gen_addr(ia, table_entry(ia, d, static_cast<int>(i)));
        return;
    }
    // lookupswitch: a slot per value of the key range, the default where no pair has it.
    int npairs = static_cast<int>(ca->e.ext_attr);
    const uint8_t *pairs = reinterpret_cast<const uint8_t *>(ca->ext_attr2) + 8;
    int32_t low = load_be32(pairs), high = load_be32(pairs + 8 * (npairs - 1));
    int k = 0;
    for (int64_t v = low; v <= high; v++) {
        int idx = 0;
        if (k < npairs && load_be32(pairs + 8 * k) == v)
            idx = ++k;
        _gen_addr(ia, table_entry(ia, d, idx));
    }
}

}  // namespace

namespace {

uint32_t datatable_bytes(const datatable_data *d)
{
    CattrT ca = d->cattr != nullptr ? *d->cattr : nullptr;
    switch (d->data_type) {
    case DATATABLE_DOUBLE: return 8;
    case DATATABLE_FLOAT: return 4;
    case DATATABLE_CONST_TABLE: return static_cast<uint32_t>(const_table_entry_size(const_table_type(ca))) * ca->u.h.idx1;
    case DATATABLE_TABLESWITCH:
        return 4u * (static_cast<uint32_t>(ca->ext_attr2) - static_cast<uint32_t>(ca->e.minval) + 1u);
    default: {
        const uint8_t *pairs = reinterpret_cast<const uint8_t *>(ca->ext_attr2) + 8;
        int npairs = static_cast<int>(ca->e.ext_attr);
        return 4u * (static_cast<uint32_t>(load_be32(pairs + 8 * (npairs - 1))) - static_cast<uint32_t>(load_be32(pairs)) + 1u);
    }
    }
}

}  // namespace

void gen_datatable(INSTATTR *ia)
{
    auto *first = static_cast<datatable_data *>(ia->minfo->datatable_anchor);
    if (first == nullptr)
        return;
    // A one-pass emission sized its memory by an estimate: tables beyond it are not written (the
    // method is measured again).
    uint32_t bytes = 32 + 8 + 4;   // the alignment, and the trailer behind the tables
    for (const datatable_data *d = first; d != nullptr; d = d->next)
        bytes += datatable_bytes(d);
    if (!gen_onepass_room(ia, bytes))
        return;
    _make_code_align(ia, 0, 32);
    emit_constants(ia, DATATABLE_DOUBLE);
    emit_constants(ia, DATATABLE_FLOAT);
    for (datatable_data *d = first; d != nullptr; d = d->next) {
        if (d->data_type == DATATABLE_TABLESWITCH || d->data_type == DATATABLE_LOOKUPSWITCH) {
            emit_jump_table(ia, d);
        } else if (d->data_type == DATATABLE_CONST_TABLE) {
            patch_address(ia, d);
            CattrT ca = *d->cattr;
            const auto *values = reinterpret_cast<const uint32_t *>(ca->e.ext_attr);
            int words = ca->u.h.idx1 * (const_table_entry_size(const_table_type(ca)) / 4);
            for (int i = 0; i < words; i++)
                _gen_addr(ia, values[i]);
        } else
            assert((d->data_type == DATATABLE_DOUBLE || d->data_type == DATATABLE_FLOAT) && "a constant");
    }
}
