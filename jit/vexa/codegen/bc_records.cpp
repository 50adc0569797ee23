// Blocks and code attributes of a compilation, the per-opcode tables, and the guarded read of
// bytecode that the interpreter may be rewriting meanwhile.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <sched.h>

#include "jit_bytecode.h"

// ---------------------------------------------------------------------------------------
// Opcode tables

static constexpr uint8_t length_of(int op)
{
    if (op <= 15)
        return 1;
    if (op == 16 || op == 18)
        return 2;
    if (op == 17 || op == 19 || op == 20)
        return 3;
    if (op >= 21 && op <= 25)
        return 2;
    if (op >= 26 && op <= 53)
        return 1;
    if (op >= 54 && op <= 58)
        return 2;
    if (op >= 59 && op <= 131)
        return 1;
    if (op == 132)
        return 3;
    if (op >= 133 && op <= 152)
        return 1;
    if (op >= 153 && op <= 168)
        return 3;
    if (op == 169)
        return 2;
    if (op == 170 || op == 171)
        return 0;
    if (op >= 172 && op <= 177)
        return 1;
    if (op >= 178 && op <= 184)
        return 3;
    if (op == 185 || op == 186)
        return 5;
    if (op == 187)
        return 3;
    if (op == 188)
        return 2;
    if (op == 189)
        return 3;
    if (op == 190 || op == 191)
        return 1;
    if (op == 192 || op == 193)
        return 3;
    if (op == 194 || op == 195)
        return 1;
    if (op == 196)
        return 0;
    if (op == 197)
        return 4;
    if (op == 198 || op == 199)
        return 3;
    if (op == 200 || op == 201)
        return 5;
    if (op == opc_breakpoint)
        return 1;
    if (op == opc_ldc_quick)
        return 2;
    if (op == opc_invokeinterface_quick)
        return 5;
    if (op == opc_multianewarray_quick)
        return 4;
    if (op == opc_nonnull_quick)
        return 1;
    if (op >= opc_ldc_w_quick && op <= opc_putfield_quick_w)
        return 3;
    if (op >= opc_ifeq_quick && op <= opc_if_acmpne_quick)
        return 3;
    if (op == opc_tableswitch_quick || op == opc_lookupswitch_quick)
        return 0;
    return 1;   // 248-255
}

static constexpr int8_t weight_of(int op)
{
    switch (op) {
    case opc_invokevirtual: case opc_invokespecial: case opc_invokestatic: case opc_invokeinterface:
    case opc_invokevirtual_quick: case opc_invokenonvirtual_quick: case opc_invokesuper_quick:
    case opc_invokestatic_quick: case opc_invokeinterface_quick: case opc_invokevirtualobject_quick:
    case opc_invokevirtual_quick_w:
        return 2;
    case opc_aastore: case opc_i2f: case opc_i2d: case opc_jsr: case opc_ret: case opc_tableswitch:
    case opc_lookupswitch: case opc_xxxunusedxxx: case opc_new: case opc_newarray: case opc_anewarray:
    case opc_arraylength: case opc_checkcast: case opc_instanceof: case opc_monitorenter:
    case opc_monitorexit: case opc_multianewarray: case opc_jsr_w: case opc_new_quick:
    case opc_anewarray_quick: case opc_multianewarray_quick: case opc_checkcast_quick:
    case opc_instanceof_quick: case opc_tableswitch_quick: case opc_lookupswitch_quick:
        return -1;
    default:
        break;
    }
    if (op >= 248 && op <= 253)
        return -1;
    if (op == opc_nop || (op >= opc_aconst_null && op <= opc_ldc2_w) || (op >= opc_iload && op <= opc_aload_3) ||
        (op >= opc_istore && op <= opc_astore_3) || (op >= 87 && op <= 95) || (op >= opc_ireturn && op <= opc_return) ||
        op == opc_wide || op == opc_goto_w || op == opc_breakpoint || op == opc_ldc_quick || op == opc_ldc_w_quick ||
        op == opc_ldc2_w_quick || op == 254 || op == 255)
        return 0;
    return 1;
}

struct stack_effect {
    int8_t pop, push;
};

// Operand-stack words popped and pushed by each opcode; -1 where the operands decide.
static constexpr stack_effect effect_of(int op)
{
    constexpr int8_t V = -1;
    if (op == opc_nop || op == opc_iinc || op == opc_goto || op == opc_ret || op == opc_return ||
        op == opc_goto_w || op == opc_breakpoint)
        return {0, 0};
    if (op == opc_aconst_null || (op >= 0x02 && op <= 0x08) || (op >= 0x0B && op <= 0x0D) || op == opc_bipush ||
        op == opc_sipush || op == opc_ldc || op == opc_ldc_w || op == opc_ldc_quick || op == opc_ldc_w_quick)
        return {0, 1};
    if (op == 0x09 || op == 0x0A || op == 0x0E || op == 0x0F || op == opc_ldc2_w || op == opc_ldc2_w_quick)
        return {0, 2};
    if (op >= opc_iload && op <= opc_aload)
        return {0, (int8_t)(op == opc_lload || op == opc_dload ? 2 : 1)};
    if (op >= opc_iload_0 && op <= opc_aload_3) {
        int kind = (op - opc_iload_0) / 4;   // i l f d a
        return {0, (int8_t)(kind == 1 || kind == 3 ? 2 : 1)};
    }
    if (op >= opc_iaload && op <= opc_saload)
        return {2, (int8_t)(op == 0x2F || op == 0x31 ? 2 : 1)};
    if (op >= opc_istore && op <= opc_astore)
        return {(int8_t)(op == opc_lstore || op == opc_dstore ? 2 : 1), 0};
    if (op >= opc_istore_0 && op <= opc_astore_3) {
        int kind = (op - opc_istore_0) / 4;
        return {(int8_t)(kind == 1 || kind == 3 ? 2 : 1), 0};
    }
    if (op >= opc_iastore && op <= opc_sastore)
        return {(int8_t)(op == 0x50 || op == 0x52 ? 4 : 3), 0};
    switch (op) {
    case 0x57: return {1, 0};
    case 0x58: return {2, 0};
    case 0x59: return {1, 2};
    case 0x5A: return {2, 3};
    case 0x5B: return {3, 4};
    case 0x5C: return {2, 4};
    case 0x5D: return {3, 5};
    case 0x5E: return {4, 6};
    case 0x5F: return {2, 2};
    default: break;
    }
    if (op >= 0x60 && op <= 0x73)   // add, sub, mul, div, rem: i l f d in turn
        return ((op - 0x60) % 2) ? stack_effect{4, 2} : stack_effect{2, 1};
    if (op >= 0x74 && op <= 0x77)
        return ((op - 0x74) % 2) ? stack_effect{2, 2} : stack_effect{1, 1};
    if (op >= 0x78 && op <= 0x7D)   // shifts: a long shifted by an int
        return ((op - 0x78) % 2) ? stack_effect{3, 2} : stack_effect{2, 1};
    if (op >= 0x7E && op <= 0x83)
        return ((op - 0x7E) % 2) ? stack_effect{4, 2} : stack_effect{2, 1};
    if (op >= 0x85 && op <= 0x93) {
        constexpr int8_t from[15] = {1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1};
        constexpr int8_t to[15] = {2, 1, 2, 1, 1, 2, 1, 2, 2, 1, 2, 1, 1, 1, 1};
        return {from[op - 0x85], to[op - 0x85]};
    }
    if (op == 0x94 || op == 0x97 || op == 0x98)
        return {4, 1};
    if (op == 0x95 || op == 0x96)
        return {2, 1};
    if ((op >= opc_ifeq && op <= opc_ifeq + 5) || op == opc_ifnull || op == opc_ifnonnull ||
        (op >= opc_ifeq_quick && op <= opc_ifeq_quick + 5) || op == opc_ifeq_quick + 12 || op == opc_ifeq_quick + 13)
        return {1, 0};
    if ((op >= 0x9F && op <= opc_if_acmpne) || (op >= opc_ifeq_quick + 6 && op <= opc_ifeq_quick + 11) ||
        op == opc_ifeq_quick + 14 || op == opc_ifeq_quick + 15)
        return {2, 0};
    switch (op) {
    case opc_jsr: case opc_jsr_w: return {0, V};
    case opc_tableswitch: case opc_lookupswitch: case opc_tableswitch_quick: case opc_lookupswitch_quick:
        return {1, 0};
    case opc_ireturn: case 0xAE: case opc_areturn: return {1, 0};
    case 0xAD: case 0xAF: return {2, 0};
    case opc_getstatic: return {0, V};
    case opc_putstatic: return {V, 0};
    case opc_getfield: case opc_getfield_quick_w: return {1, V};
    case opc_putfield: case opc_putfield_quick_w: return {V, 0};
    case opc_new: case opc_new_quick: return {0, 1};
    case opc_newarray: case opc_anewarray: case opc_anewarray_quick: case opc_arraylength: case opc_checkcast:
    case opc_instanceof: case opc_checkcast_quick: case opc_instanceof_quick:
        return {1, 1};
    case opc_athrow: case opc_monitorenter: case opc_monitorexit: case opc_nonnull_quick: return {1, 0};
    case opc_multianewarray: case opc_multianewarray_quick: return {V, 1};
    case opc_getfield_quick: return {1, 1};
    case opc_putfield_quick: return {2, 0};
    case opc_getfield2_quick: return {1, 2};
    case opc_putfield2_quick: return {3, 0};
    case opc_getstatic_quick: return {0, 1};
    case opc_putstatic_quick: return {1, 0};
    case opc_getstatic2_quick: return {0, 2};
    case opc_putstatic2_quick: return {2, 0};
    case opc_invokeignored_quick: return {V, 0};
    case opc_hardware: return {0, 1};
    default: break;
    }
    return {V, V};   // the invokes, wide, 0xBA and 0xF8-0xFE
}

struct opcode_tables {
    uint8_t length[256];
    int8_t spec[256][3];
    constexpr opcode_tables() : length(), spec()
    {
        for (int op = 0; op < 256; op++) {
            length[op] = length_of(op);
            spec[op][0] = effect_of(op).pop;
            spec[op][1] = effect_of(op).push;
            spec[op][2] = weight_of(op);
        }
    }
};
static constexpr opcode_tables tables;

const uint8_t opcode_length[256] = {
#define L(i) tables.length[i]
#define L8(i) L(i), L(i + 1), L(i + 2), L(i + 3), L(i + 4), L(i + 5), L(i + 6), L(i + 7)
#define L64(i) L8(i), L8(i + 8), L8(i + 16), L8(i + 24), L8(i + 32), L8(i + 40), L8(i + 48), L8(i + 56)
    L64(0), L64(64), L64(128), L64(192)
#undef L64
#undef L8
#undef L
};

const int8_t jit_opc_spec[256][3] = {
#define S(i) {tables.spec[i][0], tables.spec[i][1], tables.spec[i][2]}
#define S8(i) S(i), S(i + 1), S(i + 2), S(i + 3), S(i + 4), S(i + 5), S(i + 6), S(i + 7)
#define S64(i) S8(i), S8(i + 8), S8(i + 16), S8(i + 24), S8(i + 32), S8(i + 40), S8(i + 48), S8(i + 56)
    S64(0), S64(64), S64(128), S64(192)
#undef S64
#undef S8
#undef S
};

static int32_t be32(const unsigned char *p)
{
    return (int32_t)(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]);
}

uint32_t bytecode_length_at(const unsigned char *code, uint32_t code_length, uint32_t pc)
{
    if (pc >= code_length)
        return 0;
    int op = code[pc];
    switch (op) {
    case opc_wide:
        if (pc + 1 >= code_length)
            return 0;
        return code[pc + 1] == opc_iinc ? 6 : 4;
    case opc_tableswitch:
    case opc_tableswitch_quick: {
        uintptr_t t = ((uintptr_t)(code + pc + 1) + 3) & ~(uintptr_t)3;
        uint32_t off = (uint32_t)(t - (uintptr_t)code);
        if (off + 12 > code_length)
            return 0;
        int32_t low = be32(code + off + 4), high = be32(code + off + 8);
        if (high < low || (int64_t)high - low + 1 > (int64_t)(code_length - off - 12) / 4)
            return 0;
        return off + 12 + 4 * (uint32_t)(high - low + 1) - pc;
    }
    case opc_lookupswitch:
    case opc_lookupswitch_quick: {
        uintptr_t t = ((uintptr_t)(code + pc + 1) + 3) & ~(uintptr_t)3;
        uint32_t off = (uint32_t)(t - (uintptr_t)code);
        if (off + 8 > code_length)
            return 0;
        int32_t npairs = be32(code + off + 4);
        if (npairs < 0 || (int64_t)npairs > (int64_t)(code_length - off - 8) / 8)
            return 0;
        return off + 8 + 8 * (uint32_t)npairs - pc;
    }
    default:
        return opcode_length[op];
    }
}

uint32_t fetch_bytecode_word(ExecEnv *ee, const unsigned char *code, uint32_t code_length, uint32_t pc)
{
    for (;;) {
        const volatile unsigned char *p = code + pc;
        uint32_t avail = code_length - pc < 4 ? code_length - pc : 4;
        auto read = [&]() {
            if (avail == 4) {
                // one load: the interpreter writes the operands of a rewritten instruction before
                // its opcode, so a byte-by-byte read could pair an old opcode with new operands
                typedef uint32_t __attribute__((aligned(1))) unaligned_word;
                uint32_t v = *reinterpret_cast<const volatile unaligned_word *>(p);
                return __builtin_bswap32(v);
            }
            uint32_t v = 0;
            for (uint32_t i = 0; i < 4; i++)
                v = (v << 8) | (i < avail ? p[i] : 0u);   // bytes past the code read as 0
            return v;
        };
        uint32_t w = read();
        int op = (int)(w >> 24);
        if (op >= opc_getfield && op <= opc_invokestatic && lumora_processor_num > 1 &&
            ((uintptr_t)p & 31) + 2 >= 32 && lumora_globalMonitorEnter != nullptr && ee != nullptr) {
            lumora_globalMonitorEnter(ee, lumora_code_lock, 1);
            w = read();
            lumora_globalMonitorExit(ee, lumora_code_lock);
            op = (int)(w >> 24);
        }
        if (op != OPC_BEING_REWRITTEN)
            return w;
        sched_yield();   // the interpreter is rewriting the instruction: give way and read again
    }
}

// ---------------------------------------------------------------------------------------
// Code attributes

void clear_cattr(CattrT ca, int32_t pc)
{
    ca->attr = 0;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    ca->info_offset = 0;
    ca->bc_pos = pc >= 0 && pc < 0xFFFF ? (uint16_t)(pc + 1) : 0;
    UraQuad *q = &ca->q.uraquad;
    memset(q, 0, sizeof *q);
    q->reserved1 = 0xF000;
    q->u1.s1.data19.pc = pc;
}

void clear_record_words(CattrT ca)
{
    ca->attr = 0;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    ca->q.uraquad.reserved9 = 0;
    ca->info_offset = 0;
    ca->q.uraquad.u1.s1.data19.pc = -1;
}

CattrT alloc_a_cattr_single(MinfoT *minfo)
{
    CattrT ca = static_cast<CattrT>(minfo->top_free_cattr_single);
    if (ca != nullptr) {
        minfo->top_free_cattr_single = *reinterpret_cast<void **>(ca);
        return ca;
    }
    return static_cast<CattrT>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(codeattribute)));
}

void free_a_cattr_single(MinfoT *minfo, CattrT ca)
{
    *reinterpret_cast<void **>(ca) = minfo->top_free_cattr_single;
    minfo->top_free_cattr_single = ca;
}

void alloc_cattr_table(MinfoT *minfo, BBattrT *bb, uint32_t size)
{
    codeattribute *recs = static_cast<codeattribute *>(jit_wmem_alloc(TRUE, minfo->wsid, size * sizeof(codeattribute)));
    CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size + 1) * sizeof(CattrT)));
    for (uint32_t i = 0; i < size; i++)
        table[i] = &recs[i];
    table[size] = nullptr;
    bb->ca_table = table;
    bb->ca_table_size = size;
    bb->n_code = 0;
}

// ---------------------------------------------------------------------------------------
// Blocks

void create_bb_table(MinfoT *minfo, int32_t n_reachable)
{
    int32_t n = n_reachable + 2 + ((minfo->method_attrib & MATTR_TRANSFER_POINT) ? 1 : 0);
    minfo->n_bb = minfo->bb_table_size = n;
    minfo->bb_table = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, minfo->wsid, n * sizeof(BBattrT *)));
    minfo->dfs_list = static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid, n * sizeof(int32_t)));
    BBattrT *recs = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, n * sizeof(BBattrT)));
    assert(minfo->bb_table != nullptr && "bbtbl_minfo (minfo) != NULL");
    for (int32_t i = 0; i < n; i++) {
        BBattrT *bb = &recs[i];
        minfo->bb_table[i] = bb;
        bb->attr = bb->ext_attr = 0;
        bb->n_bwd_entry = bb->n_fwd_entry = 0;
        bb->fwd_entry = nullptr;
        bb->n_code = bb->n_native_code = bb->n_linkage_native_code = 0;
        bb->ca_table_size = 0;
        bb->ca_table = nullptr;
        bb->BB_locals_tbl = nullptr;
        bb->BB_lvattr_tbl = nullptr;
        bb->BB_meantime_tbl = nullptr;
        bb->tile_id = 0;
        bb->BB_const_tbl = nullptr;
        bb->n_BB_const = 0;
        bb->entry_trace_stack = nullptr;
        bb->entry_trace_stack_index = 0;
        bb->entry_int_stack_index = 0;
        bb->min_trace_stack_index = 0;
        bb->max_int_stack_index = 0;
        bb->reg_info = nullptr;
        bb->n_invoke = 0;
        bb->invocation_info = nullptr;
        bb->chapatch_info = nullptr;
        bb->n_live_locals = 0;
        bb->native_code_size = 0;
        bb->try_region_no = -1;
        bb->cfinfo_idx = 0xFFFFFFFFu;
        bb->rsfs_idx = SF_SUPPL_NOT_SET;
        bb->bb_id = i;
        bb->mb = minfo->mb;
        // A method whose locals or stack pass the room of these fields gets no inlining, the one
        // reader of its blocks' local offsets; the count of its locals and stack words, which
        // takes the largest of its own and the blocks', keeps its own then.
        bb->entry_fp_stack_index = (int16_t)std::min<int32_t>(minfo->nlocals, JIT_BLOCK_INDEX_ROOM);
        bb->max_fp_stack_index = (int16_t)std::min<int32_t>(minfo->maxstack, JIT_BLOCK_INDEX_ROOM);
    }
}
