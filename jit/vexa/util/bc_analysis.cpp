// Control flow straight from the bytecode: block boundaries from a walk of the instructions,
// successor and predecessor lists in one edge array, try regions (one per distinct nesting of
// catch frames), return edges of subroutines, and the operand-stack depth at every block's
// entry. Standard and quick opcodes alike; an instruction being rewritten by the interpreter is
// waited for.
#include "jit_bc_analysis.h"

#include <cassert>
#include <cstring>
#include <initializer_list>
#include <sched.h>
#include <vector>

#include "bv.h"
#include "jit_bytecode.h"
#include "jit_mem.h"
#include "jit_wmem.h"

#define V BC_DEPTH_BY_OPERANDS
const int8_t java_operand_stack_depth_change[256] = {
    0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 2, 2,                      // 0   nop .. dconst_1
    1, 1, 1, 1, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 2, 2,                      // 16  bipush .. lload_1
    2, 2, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, -1, 0,                     // 32  lload_2 .. laload
    -1, 0, -1, -1, -1, -1, -1, -2, -1, -2, -1, -1, -1, -1, -1, -2,       // 48  faload .. lstore_0
    -2, -2, -2, -1, -1, -1, -1, -2, -2, -2, -2, -1, -1, -1, -1, -3,      // 64  lstore_1 .. iastore
    -4, -3, -4, -3, -3, -3, -3, -1, -2, 1, 1, 1, 2, 2, 2, 0,             // 80  lastore .. swap
    -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2,      // 96  iadd .. ddiv
    -1, -2, -1, -2, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -2,          // 112 irem .. land
    -1, -2, -1, -2, 0, 1, 0, 1, -1, -1, 0, 0, 1, 1, -1, 0,               // 128 ior .. d2l
    -1, 0, 0, 0, -3, -1, -1, -3, -3, -1, -1, -1, -1, -1, -1, -2,         // 144 d2f .. if_icmpeq
    -2, -2, -2, -2, -2, -2, -2, 0, 1, 0, -1, -1, -1, -2, -1, -2,         // 160 if_icmpne .. dreturn
    -1, 0, V, V, V, V, V, V, V, V, V, 1, 0, 0, 0, -1,                    // 176 areturn .. athrow
    0, 0, -1, -1, V, V, -1, -1, 0, 1,                                    // 192 checkcast .. jsr_w
    0, 1, 1, 2, 0, -2, 1, -3, 1, -1, 2, -2,                              // 202 breakpoint .. putstatic2_quick
    V, V, V, V, V, V, V, 1, 0, V, 0, 0, V, V, V, -1,                     // 214 invoke quicks .. nonnull_quick
    -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -2, -2, -1, -1, -2, -2,      // 230 quick branches
    -1, -1,                                                              // 246 quick switches
    V, V, V, V, V, V, V, V,                                              // 248 ..
};
#undef V
static_assert(sizeof java_operand_stack_depth_change == 256);

namespace {

constexpr int VARIABLE_LENGTH = 99;

int settled_opcode(const unsigned char *code, bc_index_t pc)
{
    int op;
    while ((op = ((const volatile unsigned char *)code)[pc]) == opc_software)
        sched_yield();
    return op;
}

int32_t s16(const unsigned char *p) { return (int16_t)((p[0] << 8) | p[1]); }
int32_t s32(const unsigned char *p) { return (int32_t)(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]); }

bool conditional(int op)
{
    return (op >= opc_ifeq && op <= opc_if_acmpne) || op == opc_ifnull || op == opc_ifnonnull ||
           (op >= opc_ifeq_quick && op <= opc_if_acmpne_quick);
}
bool returns(int op) { return (op >= opc_ireturn && op <= opc_return) || op == opc_athrow; }
bool is_jsr(int op) { return op == opc_jsr || op == opc_jsr_w; }
bool is_goto(int op) { return op == opc_goto || op == opc_goto_w; }
bool is_switch(int op) { return op == opc_tableswitch || op == opc_lookupswitch; }

// Opcodes with no rule of their own: the quick switches and the undefined ones.
bool unmeasurable(int op) { return op == opc_xxxunusedxxx || (op >= opc_tableswitch_quick && op < opc_software); }

// A switch's operands: the default and the targets (relative to the instruction).
struct Switch {
    int32_t dflt = 0;
    int64_t n = 0;            // number of cases
    const unsigned char *table = nullptr;
    int64_t length = 0;
    bool lookup = false;
    int32_t target(int64_t k) const { return lookup ? s32(table + 8 * k + 4) : s32(table + 4 * k); }
};

// False when the operands are malformed or run past `limit` (one past the last usable byte).
bool parse_switch(const unsigned char *code, bc_index_t pc, int op, int64_t limit, Switch &s)
{
    int pad = (int)((4 - ((pc + 1) & 3)) & 3);
    int64_t ops = (int64_t)pc + 1 + pad;
    s.lookup = op == opc_lookupswitch;
    if (ops + (s.lookup ? 8 : 12) > limit)
        return false;
    s.dflt = s32(code + ops);
    if (s.lookup) {
        int32_t npairs = s32(code + ops + 4);
        if (npairs < 0)
            return false;
        s.n = npairs;
        s.table = code + ops + 8;
        s.length = pad + 8 + 8 * s.n + 1;
    } else {
        int32_t low = s32(code + ops + 4), high = s32(code + ops + 8);
        if (high < low)
            return false;
        s.n = (int64_t)high - low + 1;
        s.table = code + ops + 12;
        s.length = pad + 12 + 4 * s.n + 1;
    }
    return (int64_t)pc + s.length <= limit;
}

struct Counts {
    intfast_t n_invoke = 0, n_jsr = 0, n_new = 0, n_objload = 0;
    void note(int op)
    {
        if (op == opc_new || op == opc_newarray || op == opc_anewarray || op == opc_multianewarray ||
            op == opc_new_quick || op == opc_anewarray_quick || op == opc_multianewarray_quick)
            n_new++;
        if (op == 50 || op == opc_getfield || op == opc_getfield_quick || op == opc_getfield2_quick ||
            op == opc_getfield_quick_w)
            n_objload++;
        if ((op >= opc_invokevirtual && op <= opc_invokeinterface) ||
            (op >= opc_invokevirtual_quick && op <= opc_invokevirtualobject_quick) || op == opc_invokevirtual_quick_w)
            n_invoke++;
        if (is_jsr(op))
            n_jsr++;
    }
};

// ---------------------------------------------------------------------------------------
// Block boundaries

struct Boundaries {
    BV bb_start;          // offsets that begin a block (code_length: the end of the code)
    BV branch_locations;  // offsets of instructions that end a block
    int extra_edges = 0;
    Counts counts;
};

bool mark_target(Boundaries &b, int64_t target, uint32_t code_length)
{
    if (target < 0 || target >= code_length)
        return false;
    BV_SET(b.bb_start, (int)target);
    return true;
}

bool mark_exception_table(const MethodBlock *mb, Boundaries &b)
{
    for (int i = 0; i < mb->exception_table_length; i++) {
        const CatchFrame &cf = mb->exception_table[i];
        if (cf.start_pc >= mb->code_length || cf.end_pc > mb->code_length || cf.handler_pc >= mb->code_length)
            return false;
        BV_SET(b.bb_start, cf.start_pc);
        BV_SET(b.bb_start, cf.end_pc);
        BV_SET(b.bb_start, cf.handler_pc);
    }
    return true;
}

// One instruction of the boundary walk; its length in *len. False on malformed bytecode.
bool boundary_step(const MethodBlock *mb, Boundaries &b, bc_index_t pc, int *len)
{
    const unsigned char *code = mb->code;
    uint32_t n = mb->code_length;
    int op = settled_opcode(code, pc);
    if (unmeasurable(op))
        return false;
    int64_t l = opcode_length[op];
    bool ends_block = false;
    if (is_switch(op)) {
        Switch s;
        if (!parse_switch(code, pc, op, n, s))
            return false;
        l = s.length;
        b.extra_edges += (int)s.n;
        if (!mark_target(b, (int64_t)pc + s.dflt, n))
            return false;
        for (int64_t k = 0; k < s.n; k++)
            if (!mark_target(b, (int64_t)pc + s.target(k), n))
                return false;
        ends_block = true;
    } else if (op == opc_wide) {
        if (pc + 1 >= (int64_t)n)
            return false;
        int modified = settled_opcode(code, pc + 1);
        l = modified == opc_iinc ? 6 : 4;
        ends_block = modified == opc_ret;
    } else {
        assert((l > 0) || (op == opc_software));
        assert((l < VARIABLE_LENGTH) || (op == opc_tableswitch) || (op == opc_lookupswitch));
    }
    if ((int64_t)pc + l > n)
        return false;
    if (is_goto(op) || is_jsr(op)) {
        int32_t off = (op == opc_goto || op == opc_jsr) ? s16(code + pc + 1) : s32(code + pc + 1);
        if (!mark_target(b, (int64_t)pc + off, n))
            return false;
        ends_block = true;
    } else if (conditional(op)) {
        if (!mark_target(b, (int64_t)pc + s16(code + pc + 1), n))
            return false;
        b.extra_edges++;
        ends_block = true;
    } else if (op == opc_ret || returns(op)) {
        ends_block = true;
    }
    if (ends_block) {
        BV_SET(b.branch_locations, pc);
        BV_SET(b.bb_start, (int)(pc + l));
    }
    b.counts.note(op);
    *len = (int)l;
    return true;
}

// False (the walk's own 1) on malformed bytecode.
bool compute_bb_boundaries(const MethodBlock *mb, Boundaries &b)
{
    BV_SET(b.bb_start, 0);
    for (bc_index_t pc = 0; pc < (bc_index_t)mb->code_length;) {
        int len;
        if (!boundary_step(mb, b, pc, &len))
            return false;
        pc += len;
    }
    if (!BV_IS_SET(b.bb_start, (int)mb->code_length)) {
        BV_SET(b.bb_start, (int)mb->code_length);
        b.extra_edges--;
    }
    return mark_exception_table(mb, b);
}

// ---------------------------------------------------------------------------------------
// Blocks and edges

struct EdgeArray {
    bb_index_t *next;
    bb_index_t *end;
    bb_index_t *take(int n)
    {
        bb_index_t *p = next;
        next += n;
        assert(next <= end);
        return p;
    }
};

bool make_blocks(const MethodBlock *mb, const Boundaries &b, bc_cfg *cfg)
{
    int n_bb = BV_COUNT(b.bb_start, (int)mb->code_length + 1) + 1;
    cfg->n_bb = n_bb;
    cfg->bb = static_cast<bc_basicblock *>(jit_mem_alloc(sizeof(bc_basicblock) * (size_t)n_bb, Work1));
    if (cfg->bb == nullptr)
        return false;
    memset(cfg->bb, 0, sizeof(bc_basicblock) * (size_t)n_bb);
    for (int i = 0; i < n_bb; i++) {
        bc_basicblock &bb = cfg->bb[i];
        bb.id = i;
        bb.start = bb.end = -1;
        bb.try_id = -1;
        bb.n_succ = 1;
    }
    cfg->bb[BC_BB_EXIT].n_succ = 0;
    cfg->bb[BC_BB_FIRST].n_pred = 1;
    int k = BC_BB_FIRST;
    BV_FOR_EACH(b.bb_start, (int)mb->code_length + 1, [&](int off) {
        if (off == (int)mb->code_length)
            return;
        if (k > BC_BB_FIRST)
            cfg->bb[k - 1].end = off - 1;
        cfg->bb[k].start = off;
        k++;
    });
    cfg->bb[n_bb - 1].end = (bc_index_t)mb->code_length - 1;
    return true;
}

bb_index_t block_at(const bc_cfg *cfg, int64_t off)
{
    return find_basic_block_index(cfg->bb, cfg->n_bb, (bc_index_t)off, TRUE);
}

// The successors of block `cur`, which ends with the branch-type instruction at pc.
void branch_successors(const MethodBlock *mb, bc_cfg *cfg, EdgeArray &edges, bb_index_t cur, bc_index_t pc)
{
    const unsigned char *code = mb->code;
    bc_basicblock &bb = cfg->bb[cur];
    int op = settled_opcode(code, pc);
    auto set = [&](std::initializer_list<bb_index_t> s) {
        bb.n_succ = (int)s.size();
        bb.succ = edges.take(bb.n_succ);
        int i = 0;
        for (bb_index_t t : s)
            bb.succ[i++] = t;
    };
    if (is_jsr(op) || is_goto(op)) {
        int32_t off = (op == opc_goto || op == opc_jsr) ? s16(code + pc + 1) : s32(code + pc + 1);
        bb_index_t t = block_at(cfg, (int64_t)pc + off);
        set({t});
        if (is_jsr(op)) {
            bb.flags |= BC_BB_ENDS_JSR;
            cfg->bb[t].flags |= BC_BB_JSR_ENTRY;
        }
    } else if (op == opc_ret || op == opc_wide) {
        assert(op == opc_ret || code[pc + 1] == opc_ret);
        bb.n_succ = 0;
        bb.succ = nullptr;
        bb.flags |= BC_BB_ENDS_RET;
    } else if (returns(op)) {
        set({BC_BB_EXIT});
    } else if (conditional(op)) {
        set({cur + 1, block_at(cfg, (int64_t)pc + s16(code + pc + 1))});
    } else {
        assert(is_switch(op));
        Switch s;
        bool ok = parse_switch(code, pc, op, mb->code_length, s);
        assert(ok);
        (void)ok;
        bb.n_succ = (int)s.n + 1;
        bb.succ = edges.take(bb.n_succ);
        bb.succ[0] = block_at(cfg, (int64_t)pc + s.dflt);
        for (int64_t k = 0; k < s.n; k++)
            bb.succ[k + 1] = block_at(cfg, (int64_t)pc + s.target(k));
    }
}

bool make_edges(const MethodBlock *mb, const Boundaries &b, bc_cfg *cfg)
{
    int n_bb = cfg->n_bb;
    int n_edges = 2 * (n_bb + b.extra_edges - 1);
    auto *all = static_cast<bb_index_t *>(jit_mem_alloc(sizeof(bb_index_t) * (size_t)(n_edges > 0 ? n_edges : 1), Work1));
    if (all == nullptr)
        return false;
    EdgeArray edges{all, all + n_edges};
    cfg->bb[BC_BB_ENTRY].succ = edges.take(1);
    cfg->bb[BC_BB_ENTRY].succ[0] = BC_BB_FIRST;
    bb_index_t cur = BC_BB_FIRST;
    auto fall_through = [&](bb_index_t blk) {
        cfg->bb[blk].n_succ = 1;
        cfg->bb[blk].succ = edges.take(1);
        cfg->bb[blk].succ[0] = blk + 1;
    };
    BV_FOR_EACH(b.branch_locations, (int)mb->code_length + 1, [&](int pc) {
        while (cfg->bb[cur].end < pc)
            fall_through(cur++);
        branch_successors(mb, cfg, edges, cur++, pc);
    });
    while (cur < n_bb - 1)
        fall_through(cur++);
    if (cur == n_bb - 1) {
        // the code's last instruction does not end its block: it falls off the end
        cfg->bb[cur].n_succ = 0;
        cfg->bb[cur].succ = nullptr;
    }
    // Predecessors: laid out after the successors, filled in block and successor order.
    for (int i = 0; i < n_bb; i++)
        cfg->bb[i].n_pred = 0;
    for (int i = 0; i < n_bb; i++)
        for (int k = 0; k < cfg->bb[i].n_succ; k++)
            cfg->bb[cfg->bb[i].succ[k]].n_pred++;
    for (int i = 0; i < n_bb; i++) {
        cfg->bb[i].pred = cfg->bb[i].n_pred ? edges.take(cfg->bb[i].n_pred) : nullptr;
        cfg->bb[i].n_pred = 0;
    }
    for (int i = 0; i < n_bb; i++)
        for (int k = 0; k < cfg->bb[i].n_succ; k++) {
            bc_basicblock &t = cfg->bb[cfg->bb[i].succ[k]];
            t.pred[t.n_pred++] = i;
        }
    return true;
}

// ---------------------------------------------------------------------------------------
// Try regions

// 0, or 2 * factor when the regions or their lists do not fit.
int internal_compute_try_regions(const MethodBlock *mb, bc_cfg *cfg, int factor)
{
    int n_cf = mb->exception_table_length;
    for (int i = 0; i < cfg->n_bb; i++)
        cfg->bb[i].try_id = -1;
    cfg->n_cf = n_cf;
    if (n_cf == 0) {
        cfg->cf = nullptr;
        cfg->try_region = nullptr;
        cfg->size_try_region = nullptr;
        cfg->n_try_region = 0;
        return 0;
    }
    int64_t max_regions = ((int64_t)1 << (factor + 1)) * n_cf - 1;
    int64_t buffer_size = 1;
    for (int f = 0; f <= factor; f++)
        buffer_size *= n_cf;
    if (buffer_size > max_regions * n_cf)
        buffer_size = max_regions * n_cf;   // more could never be used
    auto *buffer = static_cast<cf_index_t *>(jit_mem_alloc(sizeof(cf_index_t) * (size_t)(buffer_size + 1), Work1));
    auto **lists = static_cast<cf_index_t **>(jit_mem_alloc(sizeof(cf_index_t *) * (size_t)(max_regions + 1), Work1));
    auto *sizes = static_cast<uint16_t *>(jit_mem_alloc(sizeof(uint16_t) * (size_t)(max_regions + 1), Work1));
    auto *cf = static_cast<bc_catchframe *>(jit_mem_alloc(sizeof(bc_catchframe) * (size_t)n_cf, Work1));
    assert(buffer != nullptr && "try_region_buffer_ptr != 0");
    if (!buffer || !lists || !sizes || !cf)
        return 2 * factor;
    int64_t used = 0;
    try_index_t n_regions = 0;
    // A new region: the list of `old` (none for -1) followed by catch frame i; -1 when full.
    auto new_region = [&](try_index_t old, cf_index_t i) -> try_index_t {
        int len = old < 0 ? 0 : sizes[old];
        if (n_regions >= max_regions || used + len + 1 > buffer_size)
            return -1;
        cf_index_t *l = buffer + used;
        if (len)
            memcpy(l, lists[old], sizeof(cf_index_t) * (size_t)len);
        l[len] = i;
        used += len + 1;
        lists[n_regions] = l;
        sizes[n_regions] = (uint16_t)(len + 1);
        return n_regions++;
    };
    for (int i = n_cf - 1; i >= 0; i--) {
        const CatchFrame &e = mb->exception_table[i];
        bb_index_t first = block_at(cfg, e.start_pc);
        bb_index_t stop = e.end_pc < mb->code_length ? block_at(cfg, e.end_pc) : cfg->n_bb;
        cf[i] = {i, first, first, block_at(cfg, e.handler_pc), e.catchType};
        cfg->bb[cf[i].handler].flags |= BC_BB_HANDLER;
        try_index_t last_old = cfg->bb[first].try_id;
        try_index_t last_new = new_region(last_old, i);
        if (last_new < 0)
            return 2 * factor;
        cfg->bb[first].try_id = last_new;
        for (bb_index_t k = first + 1; k < stop; k++) {
            assert(k < cfg->n_bb && "bbi < n_bb");
            try_index_t old = cfg->bb[k].try_id;
            if (old != last_old) {
                last_old = old;
                last_new = new_region(old, i);
                if (last_new < 0)
                    return 2 * factor;
            }
            cfg->bb[k].try_id = last_new;
            cf[i].end = k;
        }
    }
    cfg->cf = n_cf ? cf : nullptr;
    cfg->try_region = n_cf ? lists : nullptr;
    cfg->size_try_region = n_cf ? sizes : nullptr;
    cfg->n_try_region = n_regions;
    return 0;
}

bool compute_try_regions(const MethodBlock *mb, bc_cfg *cfg)
{
    for (int factor = 1; factor <= 4; factor++)
        if (internal_compute_try_regions(mb, cfg, factor) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// The instruction step of the depth walks

// Stack effect of an invocation from its signature; false when the signature is missing or
// malformed.
bool invocation_effect(const char *sig, bool is_static, int *effect)
{
    if (sig == nullptr || *sig != '(')
        return false;
    int e = is_static ? 0 : -1;
    const char *p = sig + 1;
    for (;;) {
        char c = *p;
        if (c == '\0' || c == 'V')
            return false;
        if (c == ')')
            break;
        while (c == '[')
            c = *++p;
        bool array = p > sig + 1 && p[-1] == '[';
        if (c == 'L') {
            while (*p && *p != ';')
                p++;
            if (*p != ';')
                return false;
        } else if (c == '\0') {
            return false;
        }
        e -= (!array && (c == 'J' || c == 'D')) ? 2 : 1;
        p++;
    }
    char r = p[1];
    if (r == '\0')
        return false;
    e += (r == 'J' || r == 'D') ? 2 : r == 'V' ? 0 : 1;
    *effect = e;
    return true;
}

bool wide_value(const char *sig) { return sig && (sig[0] == 'J' || sig[0] == 'D'); }

struct StepResult {
    int len;
    int effect;
};

// One instruction of a block ending at `end`, at depth `depth` with bound `bound`.
bool instruction_step(MethodBlock *mb, bc_index_t pc, bc_index_t end, int depth, int bound, StepResult *r)
{
    const unsigned char *code = mb->code;
    ClassClass *cb = mb->member.clazz;
    int op = settled_opcode(code, pc);
    if (unmeasurable(op))
        return false;
    int64_t len = opcode_length[op];
    int effect = java_operand_stack_depth_change[op];
    if (!is_switch(op) && op != opc_wide && (int64_t)pc + len - 1 > end)
        return false;
    if (effect != BC_DEPTH_BY_OPERANDS && (depth + effect > bound || depth + effect < 0))
        return false;
    switch (op) {
    case opc_hardware:
        effect = java_operand_stack_depth_change[opc_aload];
        break;
    case opc_getstatic: case opc_getstatic_quick: case opc_getstatic2_quick:
    case opc_putstatic: case opc_putstatic_quick: case opc_putstatic2_quick:
    case opc_getfield: case opc_getfield_quick_w: case opc_getfield_quick: case opc_getfield2_quick:
    case opc_putfield: case opc_putfield_quick_w: case opc_putfield_quick: case opc_putfield2_quick: {
        const char *sig = getFieldSignature(cb, code + pc);
        if (sig == nullptr)
            return false;
        bool w = wide_value(sig);
        bool load = op == opc_getstatic || op == opc_getstatic_quick || op == opc_getstatic2_quick ||
                    op == opc_getfield || op == opc_getfield_quick_w || op == opc_getfield_quick ||
                    op == opc_getfield2_quick;
        bool is_static = op == opc_getstatic || op == opc_getstatic_quick || op == opc_getstatic2_quick ||
                         op == opc_putstatic || op == opc_putstatic_quick || op == opc_putstatic2_quick;
        effect = (load ? (w ? 2 : 1) : (w ? -2 : -1)) - (is_static ? 0 : 1);
        break;
    }
    case opc_invokevirtual: case opc_invokespecial: case opc_invokestatic: case opc_invokeinterface:
    case opc_invokevirtual_quick: case opc_invokenonvirtual_quick: case opc_invokesuper_quick:
    case opc_invokestatic_quick: case opc_invokeinterface_quick: case opc_invokevirtualobject_quick:
    case opc_invokevirtual_quick_w:
        if (!invocation_effect(getMethodSignature(cb, code + pc), op == opc_invokestatic || op == opc_invokestatic_quick,
                               &effect))
            return false;
        break;
    case opc_invokeignored_quick:
        effect = -code[pc + 1];
        break;
    case opc_multianewarray: case opc_multianewarray_quick:
        if (code[pc + 3] == 0)
            return false;
        effect = 1 - code[pc + 3];
        break;
    case opc_tableswitch: case opc_lookupswitch: {
        Switch s;
        if (!parse_switch(code, pc, op, (int64_t)end + 1, s))
            return false;
        len = s.length;
        break;
    }
    case opc_wide: {
        if (pc + 1 > end)
            return false;
        int modified = settled_opcode(code, pc + 1);
        len = modified == opc_iinc ? 6 : 4;
        if ((int64_t)pc + len - 1 > end)
            return false;
        effect = java_operand_stack_depth_change[modified];
        if (effect == BC_DEPTH_BY_OPERANDS)
            return false;
        break;
    }
    default:
        assert((len > 0) || (op == opc_software));
        assert((len < VARIABLE_LENGTH) || (op == opc_tableswitch) || (op == opc_lookupswitch));
        break;
    }
    if (depth + effect > bound || depth + effect < 0)
        return false;
    r->len = (int)len;
    r->effect = effect;
    return true;
}

// ---------------------------------------------------------------------------------------
// Subroutines: which slots and locals hold return addresses, and the return edges

struct JsrState {
    int *locals;
    int *stack;       // 2 * max_stack + 1 slots
    int stack_ptr;    // the top slot
};

struct JsrWalk {
    MethodBlock *mb;
    MEM_CTR_ID_T wsid;
    bc_cfg *cfg;
    int max_stack, nlocals;
    BV visited;
    bb_index_t *sub_entry, *sub_exit;
    int n_subs = 0, max_subs;
    bb_index_t *wl_block;
    JsrState **wl_state;
    int wl_low = 0, wl_high = 0;

    JsrState *copy(const JsrState *s)
    {
        auto *c = static_cast<JsrState *>(jit_wmem_alloc(TRUE, wsid, sizeof(JsrState)));
        c->locals = static_cast<int *>(jit_wmem_alloc(TRUE, wsid, sizeof(int) * (size_t)(nlocals + 1)));
        c->stack = static_cast<int *>(jit_wmem_alloc(TRUE, wsid, sizeof(int) * (size_t)(2 * max_stack + 1)));
        if (s) {
            memcpy(c->locals, s->locals, sizeof(int) * (size_t)nlocals);
            memcpy(c->stack, s->stack, sizeof(int) * (size_t)(2 * max_stack + 1));
            c->stack_ptr = s->stack_ptr;
        } else {
            for (int i = 0; i < nlocals; i++)
                c->locals[i] = -1;
            for (int i = 0; i < 2 * max_stack + 1; i++)
                c->stack[i] = -1;
            c->stack_ptr = max_stack;
        }
        return c;
    }
    void add_to_worklist(bb_index_t b, JsrState *s)
    {
        assert(wl_high < cfg->n_bb && "wl_high < cfg->n_bb");
        wl_block[wl_high] = b;
        wl_state[wl_high++] = s;
    }
    int number_of(bb_index_t entry)
    {
        for (int j = 0; j < n_subs; j++)
            if (sub_entry[j] == entry)
                return j;
        return -1;
    }
    // A newly found subroutine: numbered, and listed with `state` (its return address on top).
    int start_subroutine(bb_index_t entry, const JsrState *state)
    {
        assert(n_subs < max_subs && "current_jsr_sub+1 < numOfJsrSubroutines");
        int j = n_subs++;
        sub_entry[j] = entry;
        sub_exit[j] = -1;
        BV_SET(visited, entry);
        JsrState *s = copy(state);
        if (state)
            s->stack_ptr++;
        s->stack[s->stack_ptr] = j;
        add_to_worklist(entry, s);
        return j;
    }
    bool local_index(bc_index_t pc, bool wide, int op, int *idx)
    {
        const unsigned char *code = mb->code;
        *idx = op >= opc_astore_0 && op <= opc_astore_3 ? op - opc_astore_0
             : wide ? ((code[pc + 2] << 8) | code[pc + 3]) : code[pc + 1];
        return *idx < nlocals;
    }
    bool stack_moves(int op, JsrState *s);
    bool walk_block(bb_index_t b, JsrState *s);
    bool run();
};

// dup, dup_x1, dup_x2, dup2, dup2_x1, dup2_x2 and swap: the return-address tags move with the
// values. False when there are too few slots.
bool JsrWalk::stack_moves(int op, JsrState *s)
{
    static const struct {
        int op, need, taken;
        int order[6];   // new words, bottom first, as indexes into the taken words (0 = deepest)
        int n_out;
    } moves[] = {
        {89, 1, 1, {0, 0}, 2},           {90, 2, 2, {1, 0, 1}, 3},          {91, 3, 3, {2, 0, 1, 2}, 4},
        {92, 2, 2, {0, 1, 0, 1}, 4},     {93, 3, 3, {1, 2, 0, 1, 2}, 5},   {94, 4, 4, {2, 3, 0, 1, 2, 3}, 6},
        {95, 1, 2, {1, 0}, 2},
    };
    for (const auto &m : moves) {
        if (m.op != op)
            continue;
        if (s->stack_ptr < m.need)
            return false;
        int base = s->stack_ptr - m.taken + 1;
        int taken[4];
        for (int k = 0; k < m.taken; k++)
            taken[k] = s->stack[base + k];
        for (int k = 0; k < m.n_out; k++)
            s->stack[base + k] = taken[m.order[k]];
        s->stack_ptr += m.n_out - m.taken;
        return true;
    }
    return true;
}

bool JsrWalk::walk_block(bb_index_t b, JsrState *s)
{
    bc_basicblock &bb = cfg->bb[b];
    const unsigned char *code = mb->code;
    for (bc_index_t pc = bb.start; pc <= bb.end;) {
        StepResult r;
        if (!instruction_step(mb, pc, bb.end, s->stack_ptr, 2 * max_stack, &r))
            return false;
        int op = settled_opcode(code, pc);
        bool wide = op == opc_wide;
        if (wide)
            op = code[pc + 1];
        int idx;
        if (op == opc_astore || (op >= opc_astore_0 && op <= opc_astore_3)) {
            if (!local_index(pc, wide, op, &idx))
                return false;
            s->locals[idx] = s->stack[s->stack_ptr];
        } else if (op >= 89 && op <= 95) {
            if (!stack_moves(op, s))
                return false;
            pc += r.len;
            continue;
        } else if (is_jsr(op)) {
            assert(bb.n_succ == 1 && "bb->n_succ == 1");
            bb_index_t target = bb.succ[0];
            if (!BV_IS_SET(visited, target))
                start_subroutine(target, s);
            return true;   // the code after the jsr is reached through the return edge
        } else if (op == opc_ret) {
            if (!local_index(pc, wide, op, &idx))
                return false;
            assert(bb.n_succ == 0 && "bb->n_succ == 0");
            int j = s->locals[idx] >= 0 ? s->locals[idx] : n_subs - 1;
            if (j >= 0)
                sub_exit[j] = b;
        }
        for (int k = 1; k <= r.effect; k++)
            s->stack[s->stack_ptr + k] = -1;
        s->stack_ptr += r.effect;
        pc += r.len;
    }
    for (int k = 0; k < bb.n_succ; k++) {
        bb_index_t t = bb.succ[k];
        if (t == BC_BB_EXIT || BV_IS_SET(visited, t))
            continue;
        BV_SET(visited, t);
        add_to_worklist(t, copy(s));
    }
    return true;
}

bool JsrWalk::run()
{
    for (bb_index_t b = BC_BB_FIRST; b < cfg->n_bb; b++) {
        if (!(cfg->bb[b].flags & BC_BB_JSR_ENTRY) || BV_IS_SET(visited, b))
            continue;
        start_subroutine(b, nullptr);
        while (wl_low < wl_high) {
            assert(wl_low <= wl_high && "wl_low <= wl_high");
            bb_index_t bbi = wl_block[wl_low];
            JsrState *s = wl_state[wl_low++];
            assert(bbi >= 2 && bbi < cfg->n_bb && "bbi >= 2 && bbi < cfg->n_bb");
            if (!walk_block(bbi, s))
                return false;
        }
    }
    return true;
}

// The return edge from a subroutine's exit to the block after one of its calls.
bool add_return_edge(bc_cfg *cfg, bb_index_t exit, bb_index_t entry, bb_index_t ret_point)
{
    bc_basicblock &x = cfg->bb[exit];
    if (x.succ == nullptr) {
        int room = cfg->bb[entry].n_pred > 0 ? cfg->bb[entry].n_pred : 1;
        x.succ = static_cast<bb_index_t *>(jit_mem_alloc(sizeof(bb_index_t) * (size_t)room, Work1));
        if (x.succ == nullptr)
            return false;
        x.flags |= BC_BB_OWN_SUCC;
    }
    assert(x.n_succ < cfg->bb[entry].n_pred && "ret_bb->n_succ <= jsr_bb->n_pred");
    x.succ[x.n_succ++] = ret_point;
    bc_basicblock &r = cfg->bb[ret_point];
    auto *pred = static_cast<bb_index_t *>(jit_mem_alloc(sizeof(bb_index_t) * (size_t)(r.n_pred + 1), Work1));
    if (pred == nullptr)
        return false;
    if (r.n_pred)
        memcpy(pred, r.pred, sizeof(bb_index_t) * (size_t)r.n_pred);
    // A list an earlier return edge made goes; the first list lies in the shared edge array.
    if (r.flags & BC_BB_OWN_PRED)
        jit_mem_free(r.pred);
    pred[r.n_pred++] = exit;
    r.pred = pred;
    r.flags |= BC_BB_OWN_PRED;
    return true;
}

bool add_ret_edges(MethodBlock *mb, MEM_CTR_ID_T wsid, bc_cfg *cfg, int n_jsr)
{
    int n_bb = cfg->n_bb;
    JsrWalk w{};
    w.mb = mb;
    w.wsid = wsid;
    w.cfg = cfg;
    w.max_stack = mb->maxstack;
    w.nlocals = mb->nlocals;
    w.max_subs = n_jsr + 1;
    w.visited = static_cast<BV>(jit_wmem_alloc(TRUE, wsid, sizeof(uint32_t) * (size_t)BV_NWORDS(n_bb)));
    BV_CLEAR_ALL(w.visited, n_bb);
    w.sub_entry = static_cast<bb_index_t *>(jit_wmem_alloc(TRUE, wsid, sizeof(bb_index_t) * (size_t)w.max_subs));
    w.sub_exit = static_cast<bb_index_t *>(jit_wmem_alloc(TRUE, wsid, sizeof(bb_index_t) * (size_t)w.max_subs));
    w.wl_block = static_cast<bb_index_t *>(jit_wmem_alloc(TRUE, wsid, sizeof(bb_index_t) * (size_t)n_bb));
    w.wl_state = static_cast<JsrState **>(jit_wmem_alloc(TRUE, wsid, sizeof(JsrState *) * (size_t)n_bb));
    if (!w.run())
        return false;
    for (bb_index_t b = BC_BB_FIRST; b < n_bb; b++) {
        if (!(cfg->bb[b].flags & BC_BB_ENDS_JSR))
            continue;
        bb_index_t entry = cfg->bb[b].succ[0];
        assert((cfg->bb[entry].flags & BC_BB_JSR_ENTRY) && "is_jsr_subroutine_start(*jsr_bb)");
        int j = w.number_of(entry);
        assert(j >= 0 && "j <= current_jsr_sub");
        if (j < 0 || w.sub_exit[j] < 0)
            continue;
        if (b + 1 >= n_bb)
            return false;
        if (!add_return_edge(cfg, w.sub_exit[j], entry, b + 1))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Stack depths

bool compute_stack_depths(MethodBlock *mb, MEM_CTR_ID_T wsid, bc_cfg *cfg)
{
    int n_bb = cfg->n_bb;
    BV visited = static_cast<BV>(jit_wmem_alloc(TRUE, wsid, sizeof(uint32_t) * (size_t)BV_NWORDS(n_bb)));
    auto *list = static_cast<bb_index_t *>(jit_wmem_alloc(TRUE, wsid, sizeof(bb_index_t) * (size_t)n_bb));
    BV_CLEAR_ALL(visited, n_bb);
    int low = 0, high = 0;
    for (int b = 0; b <= BC_BB_FIRST && b < n_bb; b++)
        cfg->bb[b].stackDepth = 0;
    BV_SET(visited, BC_BB_FIRST);
    list[high++] = BC_BB_FIRST;
    for (int i = 0; i < cfg->n_cf; i++) {
        bb_index_t h = cfg->cf[i].handler;
        if (BV_IS_SET(visited, h))
            continue;
        cfg->bb[h].stackDepth = 1;
        BV_SET(visited, h);
        list[high++] = h;
    }
    while (low < high) {
        bc_basicblock &bb = cfg->bb[list[low++]];
        int depth = bb.stackDepth;
        for (bc_index_t pc = bb.start; pc <= bb.end;) {
            StepResult r;
            if (!instruction_step(mb, pc, bb.end, depth, mb->maxstack, &r))
                return false;
            depth += r.effect;
            pc += r.len;
        }
        for (int k = 0; k < bb.n_succ; k++) {
            bc_basicblock &t = cfg->bb[bb.succ[k]];
            if (t.id == BC_BB_EXIT)
                continue;
            if (!BV_IS_SET(visited, t.id)) {
                t.stackDepth = (uint16_t)depth;
                BV_SET(visited, t.id);
                list[high++] = t.id;
            } else if (t.stackDepth != depth) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Constant-pool questions about one instruction

namespace {

unsigned cp_index_of(const unsigned char *pc)
{
    int op = pc[0];
    if (op == opc_invokevirtual_quick || op == opc_invokevirtualobject_quick ||
        (op >= opc_getfield_quick && op <= opc_putfield2_quick))
        return pc[2];
    return (unsigned)((pc[1] << 8) | pc[2]);
}

bool entry_is(const ClassClass *cb, unsigned idx, int tag)
{
    return idx != 0 && idx < cb->constantpool_count && CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, idx) == tag;
}

bool resolved(const ClassClass *cb, unsigned idx)
{
    return CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, idx);
}

// The UTF-8 string at idx, or null.
char *utf8(const ClassClass *cb, unsigned idx)
{
    return entry_is(cb, idx, CONSTANT_Utf8) ? cb->constantpool[idx].cp : nullptr;
}

// The descriptor of a name-and-type entry (its name too when `name` is asked), or null.
char *descriptor_of(const ClassClass *cb, unsigned nat, bool check_name)
{
    if (!entry_is(cb, nat, CONSTANT_NameAndType))
        return nullptr;
    uint32_t u = cb->constantpool[nat].u;
    if (check_name && utf8(cb, u >> 16) == nullptr)
        return nullptr;
    return utf8(cb, u & 0xFFFFu);
}

[[maybe_unused]] bool method_opcode(int op)
{
    return (op >= opc_invokevirtual && op <= opc_invokeinterface) ||
           (op >= opc_invokevirtual_quick && op <= opc_invokeignored_quick) || op == opc_invokevirtual_quick_w;
}
[[maybe_unused]] bool field_opcode(int op)
{
    return (op >= opc_getstatic && op <= opc_putfield) || (op >= opc_getfield_quick && op <= opc_putstatic2_quick) ||
           op == opc_getfield_quick_w || op == opc_putfield_quick_w;
}
[[maybe_unused]] bool type_opcode(int op)
{
    return op == opc_new || op == opc_anewarray || op == opc_checkcast || op == opc_instanceof ||
           op == opc_multianewarray || (op >= opc_new_quick && op <= opc_instanceof_quick);
}

bool method_entry(const ClassClass *cb, unsigned idx)
{
    return entry_is(cb, idx, CONSTANT_Methodref) || entry_is(cb, idx, CONSTANT_InterfaceMethodref);
}

MethodBlock *super_method(ClassClass *cb, unsigned slot)
{
    ClassClass *super = cbSuperclass(cb);
    if (super == nullptr || cbMethodTable(super) == nullptr || slot >= super->methodtable_size)
        return nullptr;
    return cbMethodTable(super)->methods[slot];
}

} // namespace

MethodBlock *getMethodBlock(ClassClass *cb, const unsigned char *pc)
{
    int op = pc[0];
    assert(method_opcode(op) && "opc is an invocation");
    unsigned idx = cp_index_of(pc);
    if (op == opc_invokesuper_quick)
        return super_method(cb, idx);
    if (!method_entry(cb, idx) || !resolved(cb, idx))
        return nullptr;
    MethodBlock *mb = cb->constantpool[idx].mb;
    return op == opc_invokespecial && mb != nullptr ? super_call_target(cb, mb) : mb;
}

char *getMethodSignature(ClassClass *cb, const unsigned char *pc)
{
    int op = pc[0];
    assert(method_opcode(op) && "opc is an invocation");
    unsigned idx = cp_index_of(pc);
    if (op == opc_invokesuper_quick) {
        MethodBlock *mb = super_method(cb, idx);
        return mb ? mb->member.signature : nullptr;
    }
    if (!method_entry(cb, idx))
        return nullptr;
    if (resolved(cb, idx))
        return cb->constantpool[idx].mb ? cb->constantpool[idx].mb->member.signature : nullptr;
    uint32_t u = cb->constantpool[idx].u;
    if (!entry_is(cb, u >> 16, CONSTANT_Class))
        return nullptr;
    return descriptor_of(cb, u & 0xFFFFu, true);
}

FieldBlock *getFieldBlock(ClassClass *cb, const unsigned char *pc)
{
    assert(field_opcode(pc[0]) && "opc is a field access");
    unsigned idx = cp_index_of(pc);
    if (!entry_is(cb, idx, CONSTANT_Fieldref) || !resolved(cb, idx))
        return nullptr;
    return cb->constantpool[idx].fb;
}

char *getFieldSignature(ClassClass *cb, const unsigned char *pc)
{
    assert(field_opcode(pc[0]) && "opc is a field access");
    unsigned idx = cp_index_of(pc);
    if (!entry_is(cb, idx, CONSTANT_Fieldref))
        return nullptr;
    if (resolved(cb, idx))
        return cb->constantpool[idx].fb ? cb->constantpool[idx].fb->signature : nullptr;
    return descriptor_of(cb, cb->constantpool[idx].u & 0xFFFFu, false);
}

ClassClass *getTypeBlock(ClassClass *cb, const unsigned char *pc)
{
    assert(type_opcode(pc[0]) &&
           "opc == opc_new || opc == opc_anewarray || opc == opc_checkcast || opc == opc_instanceof || "
           "opc == opc_multianewarray || opc == opc_new_quick || opc == opc_anewarray_quick || "
           "opc == opc_multianewarray_quick || opc == opc_checkcast_quick || opc == opc_instanceof_quick");
    unsigned idx = cp_index_of(pc);
    if (!entry_is(cb, idx, CONSTANT_Class) || !resolved(cb, idx))
        return nullptr;
    return cb->constantpool[idx].clazz;
}

char *getTypeSignature(ClassClass *cb, const unsigned char *pc)
{
    assert(type_opcode(pc[0]));
    unsigned idx = cp_index_of(pc);
    if (!entry_is(cb, idx, CONSTANT_Class))
        return nullptr;
    if (resolved(cb, idx))
        return cb->constantpool[idx].clazz ? cb->constantpool[idx].clazz->name : nullptr;
    return utf8(cb, cb->constantpool[idx].u);
}

// ---------------------------------------------------------------------------------------
// Public entry points

bb_index_t find_basic_block_index(const bc_basicblock *bb_table, bb_index_t n_bb, bc_index_t index,
                                  bool_t start_or_end)
{
    bb_index_t lo = BC_BB_FIRST, hi = n_bb - 1;
    while (lo <= hi) {
        bb_index_t mid = (lo + hi) / 2;
        assert(0 <= mid && mid <= n_bb - 1 && "0 <= mid && mid <= n_bb-1");
        assert(bb_table[mid].id == mid && "bb_table[mid].id == mid");
        bc_index_t key = start_or_end ? bb_table[mid].start : bb_table[mid].end;
        if (key == index)
            return mid;
        if (index < key)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    assert(!"*((bc_index_t*)(((char*)&bb_table[mid])+offset)) == index");
    return -1;
}

int compute_bc_cfg(MethodBlock *mb, bc_cfg *cfg, bc_info *info)
{
    memset(cfg, 0, sizeof *cfg);
    if (mb->code == nullptr || mb->code_length == 0)
        return 1;
    int nbits = (int)mb->code_length + 1;
    std::vector<uint32_t> starts((size_t)BV_NWORDS(nbits)), branches((size_t)BV_NWORDS(nbits));
    Boundaries b;
    b.bb_start = starts.data();
    b.branch_locations = branches.data();
    if (!compute_bb_boundaries(mb, b))
        return 1;
    if (info) {
        info->n_invoke = b.counts.n_invoke;
        info->n_jsr = b.counts.n_jsr;
        info->n_new = b.counts.n_new;
        info->n_objload = b.counts.n_objload;
    }
    if (!make_blocks(mb, b, cfg) || !make_edges(mb, b, cfg) || !compute_try_regions(mb, cfg))
        return 1;
    MEM_CTR_ID_T wsid = jit_wmem_init(0, FALSE);
    if (wsid == nullptr)
        return 1;
    bool ok = (b.counts.n_jsr == 0 || add_ret_edges(mb, wsid, cfg, (int)b.counts.n_jsr)) &&
              compute_stack_depths(mb, wsid, cfg);
    jit_wmem_free(wsid);
    return ok ? 0 : 1;
}

bool bc_instruction_step(MethodBlock *mb, bc_index_t pc, bc_index_t end, int depth, int bound, int *len, int *effect)
{
    StepResult r{};
    if (!instruction_step(mb, pc, end, depth, bound, &r))
        return false;
    *len = r.len;
    *effect = r.effect;
    return true;
}

void free_bc_cfg(bc_cfg *cfg)
{
    if (cfg->bb != nullptr) {
        // The successor and predecessor lists share one array, whose first list is the entry's;
        // the lists that return edges made are blocks of their own.
        for (bb_index_t b = 0; b < cfg->n_bb; b++) {
            if ((cfg->bb[b].flags & BC_BB_OWN_SUCC) && cfg->bb[b].succ != nullptr)
                jit_mem_free(cfg->bb[b].succ);
            if ((cfg->bb[b].flags & BC_BB_OWN_PRED) && cfg->bb[b].pred != nullptr)
                jit_mem_free(cfg->bb[b].pred);
        }
        if (cfg->bb[BC_BB_ENTRY].succ != nullptr)
            jit_mem_free(cfg->bb[BC_BB_ENTRY].succ);
        jit_mem_free(cfg->bb);
    }
    if (cfg->try_region != nullptr) {
        if (cfg->n_try_region > 0)
            jit_mem_free(cfg->try_region[0]);
        jit_mem_free(cfg->try_region);
    }
    if (cfg->size_try_region != nullptr)
        jit_mem_free(cfg->size_try_region);
    if (cfg->cf != nullptr)
        jit_mem_free(cfg->cf);
    memset(cfg, 0, sizeof *cfg);
}
