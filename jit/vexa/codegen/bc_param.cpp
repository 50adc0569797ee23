// Bytecode-level analyses that simulate only the height of the operand stack, without code
// attributes: which instruction put each argument of a call on the stack (and whether it is an
// intact local, a constant or the caller's receiver), for the inliner; the type of the one value
// a stretch of bytecode leaves, for the string-concatenation matcher; and the stack effect of the
// instructions whose operands decide it.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"

namespace {

uint16_t u16(const unsigned char *p)
{
    return (uint16_t)((p[0] << 8) | p[1]);
}

void snapshot(uint32_t word, unsigned char cache[4])
{
    cache[0] = (unsigned char)(word >> 24);
    cache[1] = (unsigned char)(word >> 16);
    cache[2] = (unsigned char)(word >> 8);
    cache[3] = (unsigned char)word;
}

bool resolved(const unsigned char *type_table, uint32_t idx)
{
    return (type_table[idx] & CONSTANT_POOL_ENTRY_RESOLVED) != 0;
}

// Words of a value by its type letter; -1 for a letter that is not a field or return type.
int32_t words_of_letter(char c, bool void_ok)
{
    switch (c) {
    case 'V': return void_ok ? 0 : -1;
    case 'B': case 'C': case 'I': case 'S': case 'Z': case '[': case 'F': case 'L': return 1;
    case 'J': case 'D': return 2;
    default: return -1;
    }
}

bool is_invoke(int op)
{
    switch (op) {
    case opc_invokevirtual: case opc_invokespecial: case opc_invokestatic: case opc_invokeinterface:
    case opc_invokenonvirtual_quick: case opc_invokesuper_quick: case opc_invokestatic_quick:
    case opc_invokeinterface_quick: case opc_invokevirtual_quick_w: case opc_invokevirtual_quick:
    case opc_invokevirtualobject_quick:
        return true;
    default:
        return false;
    }
}

// The pool entry of an invoke: byte 2 for the two short virtual quick forms, else the 2-byte
// index. invokesuper_quick names a method-table slot, not a pool entry.
uint32_t invoke_index(const unsigned char *c)
{
    int op = c[0];
    if (op == opc_invokevirtual_quick || op == opc_invokevirtualobject_quick)
        return c[2];
    return u16(c + 1);
}

MethodBlock *resolved_invoke_target(const unsigned char *c, cp_item_type *cp, unsigned char *type_table)
{
    if (c[0] == opc_invokesuper_quick)
        return nullptr;
    uint32_t idx = invoke_index(c);
    return resolved(type_table, idx) ? cp[idx].mb : nullptr;
}

// The pool entry of a field instruction: byte 2 for the four short quick forms.
uint32_t field_index(const unsigned char *c)
{
    int op = c[0];
    if (op == opc_getfield_quick || op == opc_getfield2_quick || op == opc_putfield_quick ||
        op == opc_putfield2_quick)
        return c[2];
    return u16(c + 1);
}

int32_t resolved_field_words(const unsigned char *c, cp_item_type *cp, unsigned char *type_table)
{
    uint32_t idx = field_index(c);
    if (!resolved(type_table, idx) || cp[idx].fb == nullptr)
        return -1;
    return words_of_letter(cp[idx].fb->signature[0], false);
}

int32_t fixed_or_variable_push(const unsigned char *c, cp_item_type *cp, unsigned char *type_table)
{
    int32_t n = jit_opc_spec[c[0]][JIT_OPC_NPUSH];
    return n >= 0 ? n : get_push_stack_size_for_variable_stack_size(c, cp, type_table);
}

int32_t fixed_or_variable_pop(const unsigned char *c, const unsigned char *code, cp_item_type *cp,
                              unsigned char *type_table)
{
    int32_t n = jit_opc_spec[c[0]][JIT_OPC_NPOP];
    return n >= 0 ? n : get_pop_stack_size_for_variable_stack_size(c, code, cp, type_table);
}

// Length of the instruction at pc as the walks step: wide 6 for iinc, else 4.
uint32_t step_length(const unsigned char *c, const unsigned char *code, uint32_t code_length, uint32_t pc)
{
    if (c[0] == opc_wide)
        return c[1] == opc_iinc ? 6 : 4;
    return bytecode_length_at(code, code_length, pc);
}

// ---- the producers of a call's arguments ----

// A load of a local: its index and word count, or false.
bool local_load(const unsigned char *c, uint32_t *local, int *words)
{
    int op = c[0];
    if (op == opc_wide) {
        op = c[1];
        if (op < opc_iload || op > opc_aload)
            return false;
        *local = u16(c + 2);
    } else if (op >= opc_iload && op <= opc_aload) {
        *local = c[1];
    } else if (op >= opc_iload_0 && op <= opc_aload_3) {
        *local = (uint32_t)((op - opc_iload_0) % 4);
        op = opc_iload + (op - opc_iload_0) / 4;
    } else {
        return false;
    }
    *words = op == opc_lload || op == opc_dload ? 2 : 1;
    return true;
}

// A store (or iinc) to a local: its index and word count, or false.
bool local_store(const unsigned char *c, uint32_t *local, int *words)
{
    int op = c[0];
    bool wide = op == opc_wide;
    if (wide)
        op = c[1];
    if (op == opc_iinc) {
        *local = wide ? u16(c + 2) : c[1];
        *words = 1;
        return true;
    }
    if (op >= opc_istore && op <= opc_astore) {
        *local = wide ? u16(c + 2) : c[1];
    } else if (!wide && op >= opc_istore_0 && op <= opc_astore_3) {
        *local = (uint32_t)((op - opc_istore_0) % 4);
        op = opc_istore + (op - opc_istore_0) / 4;
    } else {
        return false;
    }
    *words = op == opc_lstore || op == opc_dstore ? 2 : 1;
    return true;
}

bool is_constant_push(int op)
{
    return (op >= opc_aconst_null && op <= 0x0F) || op == opc_bipush || op == opc_sipush;
}

struct param_walk {
    MIpinfoT *pinfo;
    MIsinfoT *callee;          // the callee's summary, when the record has one
    MIsinfoT *caller;
    bool has_receiver;
    bool caller_static;
    BitvectorT stored;
    uint32_t nlocals;
};

int param_words(const param_walk &w, int32_t k)
{
    return (w.pinfo->_parameter_attr[k] & MIPATTR_TWO_WORDS) ? 2 : 1;
}

// The callee leaves the argument words [slot, slot + words) alone.
bool callee_keeps(const param_walk &w, int32_t slot, int words)
{
    if (w.callee == nullptr || w.callee->_updated_args == nullptr)
        return false;
    for (int i = 0; i < words; i++)
        if (BV_IS_SET(w.callee->_updated_args, slot + i))
            return false;
    return true;
}

bool local_intact(const param_walk &w, uint32_t local, int words)
{
    for (int i = 0; i < words; i++)
        if (local + (uint32_t)i >= w.nlocals || BV_IS_SET(w.stored, (int)(local + (uint32_t)i)))
            return false;
    return true;
}

// Classifies the single producer of parameter k, whose argument words start at `slot`.
void classify_producer(param_walk &w, int32_t k, int32_t slot, const unsigned char *c)
{
    uint16_t &attr = w.pinfo->_parameter_attr[k];
    int words = param_words(w, k);
    uint32_t local;
    int load_words;
    if (local_load(c, &local, &load_words)) {
        attr |= MIPATTR_LOCAL_LOAD;
        if (k == 0 && local == 0 && c[0] != opc_wide && (c[0] == opc_aload_0 || c[0] == opc_aload) &&
            !w.caller_static && w.has_receiver && !(w.caller->_attr & MISATTR_UPDATES_RECEIVER))
            attr |= MIPATTR_CALLER_RECEIVER;
        if (k == 0 && load_words == 1)
            w.pinfo->_param0_info._lvidx = (int32_t)local;
        if (local_intact(w, local, load_words)) {
            attr |= MIPATTR_LOCAL_INTACT;
            if ((int32_t)local == slot)
                attr |= MIPATTR_SAME_SLOT;
            if (callee_keeps(w, slot, words))
                attr |= MIPATTR_NOT_UPDATED;
        }
        return;
    }
    if (is_constant_push(c[0])) {
        if (c[0] == opc_aconst_null && k == 0 && w.has_receiver)
            return;
        if (callee_keeps(w, slot, words))
            attr |= MIPATTR_NOT_UPDATED;
        attr |= MIPATTR_CONSTANT;
    }
}

MethodBlock *call_target(MIilistT *mp, MIsinfoT **callee)
{
    *callee = nullptr;
    switch (mp->_attr & MIIATTR_TARGET_KIND_MASK) {
    case MIIATTR_TARGET_MB:
        return mp->_m[0]._mb;
    case MIIATTR_TARGET_MISINFO:
        *callee = mp->_m[0]._misinfo;
        return *callee != nullptr ? (*callee)->_mb : nullptr;
    default:
        return nullptr;
    }
}

// The inliner's working bit vector for the caller's locals, cleared.
BitvectorT stored_locals_set(MIainfoT *miainfo, uint32_t nlocals)
{
    int32_t bits = (int32_t)nlocals + 1;
    if (miainfo->_working_bitvector == nullptr || miainfo->_n_working_bits < bits) {
        miainfo->_working_bitvector = static_cast<BitvectorT>(
            jit_wmem_alloc(TRUE, miainfo->_wsid, (size_t)BV_NWORDS(bits) * sizeof(uint32_t)));
        miainfo->_n_working_bits = bits;
    }
    BV_CLEAR_ALL(miainfo->_working_bitvector, bits);
    return miainfo->_working_bitvector;
}

int32_t previous_instruction(const MIsinfoT *caller, int32_t pc)
{
    for (int32_t p = pc - 1; p >= 0; p--)
        if (BV_IS_SET(caller->_bc_boundaries, p))
            return p;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Stack effects

int32_t get_push_stack_size_for_variable_stack_size(const unsigned char *opcode_cache, cp_item_type *constant_pool,
                                                    unsigned char *type_table)
{
    const unsigned char *c = opcode_cache;
    int op = c[0];
    assert(jit_opc_spec[op][JIT_OPC_NPUSH] == -1);
    if (op == opc_wide) {
        int32_t n = jit_opc_spec[c[1]][JIT_OPC_NPUSH];
        assert(n >= 0);
        return n;
    }
    if (op == opc_getstatic || op == opc_getfield || op == opc_getfield_quick_w)
        return resolved_field_words(c, constant_pool, type_table);
    if (is_invoke(op)) {
        MethodBlock *mb = resolved_invoke_target(c, constant_pool, type_table);
        return mb != nullptr ? words_of_letter(get_method_return_type(mb->member.signature), true) : -1;
    }
    return -1;
}

int32_t get_pop_stack_size_for_variable_stack_size(const unsigned char *opcode_cache, const unsigned char *opcode,
                                                   cp_item_type *constant_pool, unsigned char *type_table)
{
    const unsigned char *c = opcode_cache;
    int op = c[0];
    assert(jit_opc_spec[op][JIT_OPC_NPOP] == -1);
    (void)opcode;
    switch (op) {
    case opc_wide:
        return jit_opc_spec[c[1]][JIT_OPC_NPOP];
    case opc_putfield:
    case opc_putfield_quick_w: {
        int32_t n = resolved_field_words(c, constant_pool, type_table);
        return n < 0 ? -1 : 1 + n;
    }
    case opc_putstatic:
        return resolved_field_words(c, constant_pool, type_table);
    case opc_invokeignored_quick:
        return c[1];
    case opc_multianewarray:
    case opc_multianewarray_quick:
        return c[3];
    default:
        if (is_invoke(op)) {
            MethodBlock *mb = resolved_invoke_target(c, constant_pool, type_table);
            return mb != nullptr ? (int32_t)mb->args_size : -1;
        }
        return -1;
    }
}

// ---------------------------------------------------------------------------------------
// Value types

namespace {

char arithmetic_type(int op)
{
    static const char by_kind[4] = {'I', 'J', 'F', 'D'};
    if (op >= 96 && op <= 119)   // iadd .. dneg: four typed forms per operation
        return by_kind[(op - 96) % 4];
    if (op >= 120 && op <= 131)  // ishl .. lxor: int and long forms alternate
        return (op - 120) % 2 == 0 ? 'I' : 'J';
    switch (op) {
    case 133: case 140: case 143: return 'J';             // i2l f2l d2l
    case 134: case 137: case 144: return 'F';             // i2f l2f d2f
    case 135: case 138: case 141: return 'D';             // i2d l2d f2d
    case 136: case 139: case 142: return 'I';             // l2i f2i d2i
    case 145: return 'B';                                 // i2b
    case 146: return 'C';                                 // i2c
    case 147: return 'S';                                 // i2s
    case 148: case 149: case 150: case 151: case 152: return 'I';   // the compares
    default: return 0;
    }
}

char load_type(int op)
{
    if (op >= opc_iload && op <= opc_aload)
        return "IJFDL"[op - opc_iload];
    if (op >= opc_iload_0 && op <= opc_aload_3)
        return "IJFDL"[(op - opc_iload_0) / 4];
    if (op >= opc_iaload && op <= opc_saload)
        return "IJFDLBCS"[op - opc_iaload];
    return 0;
}

char ldc_type(int op, uint32_t idx, unsigned char *type_table)
{
    int tag = type_table[idx] & CONSTANT_POOL_ENTRY_TYPEMASK;
    if (op == opc_ldc2_w || op == opc_ldc2_w_quick)
        return tag == CONSTANT_Long ? 'J' : tag == CONSTANT_Double ? 'D' : 0;
    return tag == CONSTANT_Integer ? 'I' : tag == CONSTANT_Float ? 'F' : tag == CONSTANT_String ? 'L' : 0;
}

char field_read_type(const unsigned char *c, cp_item_type *cp, unsigned char *type_table, ClassClass *caller_cb,
                     MinfoT *minfo)
{
    uint32_t idx = field_index(c);
    if (resolved(type_table, idx) && cp[idx].fb != nullptr)
        return cp[idx].fb->signature[0];
    return get_field_signature_type(caller_cb, idx, minfo, FALSE);
}

char invoke_type(const unsigned char *c, cp_item_type *cp, unsigned char *type_table, ClassClass *caller_cb,
                 MinfoT *minfo)
{
    int op = c[0];
    MethodBlock *mb = nullptr;
    if (op == opc_invokesuper_quick) {
        mb = caller_cb->superclass->methodtable->methods[u16(c + 1)];
    } else {
        uint32_t idx = invoke_index(c);
        if (resolved(type_table, idx)) {
            mb = cp[idx].mb;
        } else {
            assert(op <= opc_invokeinterface && "a quick invoke is resolved");
            char *name = nullptr, *sig = nullptr, *cls = nullptr;
            if (get_method_name_sig_and_clname(caller_cb, idx, minfo, FALSE, &name, &sig, &cls) != JIT_SUCCESS_RETURN ||
                sig == nullptr)
                return 0;
            return get_method_return_type(sig);
        }
    }
    return mb != nullptr ? get_method_return_type(mb->member.signature) : 0;
}

} // namespace

char get_data_type_of_bytecode(const unsigned char *opcode_cache, cp_item_type *constant_pool,
                               unsigned char *type_table, ClassClass *caller_cb, char data_type, MinfoT *minfo)
{
    const unsigned char *c = opcode_cache;
    int op = c[0];
    if (op >= 2 && op <= 8) return 'I';
    if (op == 9 || op == 10) return 'J';
    if (op >= 11 && op <= 13) return 'F';
    if (op == 14 || op == 15) return 'D';
    if (char t = load_type(op))
        return t;
    if (char t = arithmetic_type(op))
        return t;
    switch (op) {
    case opc_bipush: case opc_sipush: case opc_arraylength:
        return 'I';
    case opc_aconst_null: case 0xFF: case opc_checkcast: case opc_checkcast_quick: case opc_new:
    case opc_new_quick: case opc_newarray: case opc_anewarray: case opc_anewarray_quick:
    case opc_multianewarray: case opc_multianewarray_quick:
        return 'L';
    case opc_instanceof: case opc_instanceof_quick:
        return 'Z';
    case opc_ldc: case opc_ldc_quick:
        return ldc_type(op, c[1], type_table);
    case opc_ldc_w: case opc_ldc_w_quick: case opc_ldc2_w: case opc_ldc2_w_quick:
        return ldc_type(op, u16(c + 1), type_table);
    case opc_getstatic: case opc_getfield: case opc_getfield_quick_w: case opc_getfield_quick:
    case opc_getfield2_quick: case opc_getstatic_quick: case opc_getstatic2_quick:
        return field_read_type(c, constant_pool, type_table, caller_cb, minfo);
    case opc_wide:
        return load_type(c[1]);
    case 89:   // dup: the value it copies
        return data_type;
    default:
        return is_invoke(op) ? invoke_type(c, constant_pool, type_table, caller_cb, minfo) : 0;
    }
}

JIT_Result_type get_data_type_by_bytecode_traversal(MIsinfoT *caller_misinfo, int32_t start_pc, int32_t end_pc,
                                                    char *data_type_return, MinfoT *minfo, ExecEnv *ee)
{
    MethodBlock *mb = caller_misinfo->_mb;
    ClassClass *cb = mb->member.clazz;
    cp_item_type *cp = cb->constantpool;
    unsigned char *type_table = CONSTANT_POOL_TYPE_TABLE(cp);
    const unsigned char *code = mb->code;
    char type = 0;
    bool valid = true;
    int32_t height = 0;
    for (int32_t pc = start_pc; pc < end_pc;) {
        assert(BV_IS_SET(caller_misinfo->_bc_boundaries, pc));
        unsigned char c[4];
        snapshot(fetch_bytecode_word(ee, code, mb->code_length, (uint32_t)pc), c);
        int32_t pops = fixed_or_variable_pop(c, code + pc, cp, type_table);
        if (pops < 0)
            return JIT_FAIL_RETURN;
        height -= pops;
        if (height < 0)
            return JIT_FAIL_RETURN;
        int32_t pushes = fixed_or_variable_push(c, cp, type_table);
        if (pushes < 0)
            return JIT_FAIL_RETURN;
        if (height == 0 && pushes == 1) {
            type = get_data_type_of_bytecode(c, cp, type_table, cb, type, minfo);
            valid = type > 0;
        } else if (height == 0 && pushes == 2) {
            if (c[0] != 89) {
                type = 0;
                valid = false;
            }
        } else if (height == 0 && pushes > 2) {
            return JIT_FAIL_RETURN;
        }
        height += pushes;
        uint32_t len = step_length(c, code, mb->code_length, (uint32_t)pc);
        if (len == 0 || len == 99) {
            // step one byte, then on to the next instruction start
            pc++;
            while (pc < end_pc && !BV_IS_SET(caller_misinfo->_bc_boundaries, pc))
                pc++;
        } else {
            pc += (int32_t)len;
        }
    }
    if (height == 0)
        return JIT_SUCCESS_RETURN;
    if (height == 1 && valid) {
        *data_type_return = type;
        return JIT_SUCCESS_RETURN;
    }
    return JIT_FAIL_RETURN;
}

// ---------------------------------------------------------------------------------------
// The producers of a call's arguments

void analysis_a_invocation_parameter_loader_on_bytecode(MIilistT *mp, MIsinfoT *caller_misinfo, MIainfoT *miainfo)
{
    param_walk w{};
    MethodBlock *imb = call_target(mp, &w.callee);
    assert(imb != nullptr);
    MIpinfoT *pinfo = mp->_param_info;
    assert(pinfo != nullptr);
    if (imb == nullptr || pinfo == nullptr)
        return;
    int32_t args = imb->args_size;
    assert(args >= 1 && args <= 256);
    MethodBlock *caller = caller_misinfo->_mb;
    w.pinfo = pinfo;
    w.caller = caller_misinfo;
    w.has_receiver = (imb->member.access & ACC_STATIC) == 0;
    w.caller_static = (caller->member.access & ACC_STATIC) != 0;
    w.nlocals = caller->nlocals;
    w.stored = stored_locals_set(miainfo, w.nlocals);

    const int32_t n = pinfo->_n_param;
    for (int32_t i = 0; i < n; i++)
        pinfo->_parameter_pos[i]._pc = -1;
    const int32_t call_pc = mp->_pos._pc;
    if (n == 0 || BV_IS_SET(caller_misinfo->_bb_boundaries, call_pc) || (mp->_attr2 & MIIATTR2_PSC))
        return;

    cp_item_type *cp = caller->member.clazz->constantpool;
    unsigned char *type_table = CONSTANT_POOL_TYPE_TABLE(cp);
    int32_t k = n - 1;
    int32_t height = args;
    int32_t slot = height - param_words(w, k);
    for (int32_t pc = previous_instruction(caller_misinfo, call_pc); pc >= 0 && k >= 0;
         pc = previous_instruction(caller_misinfo, pc)) {
        unsigned char c[4];
        snapshot(fetch_bytecode_word(miainfo->_ee, caller->code, caller->code_length, (uint32_t)pc), c);
        int32_t pushes = fixed_or_variable_push(c, cp, type_table);
        if (pushes < 0)
            return;
        height -= pushes;
        if (height <= slot) {
            pinfo->_parameter_pos[k]._pc = pc;
            if (pushes > 2 || c[0] == 89 || c[0] == 95) {   // dup, swap and the wide shuffles
                // Every parameter whose words lie in what the instruction pushed has it as producer.
                const int32_t low = height > 0 ? height : 0;
                while (k >= 0 && slot >= low) {
                    pinfo->_parameter_pos[k]._pc = pc;
                    k--;
                    if (k >= 0)
                        slot -= param_words(w, k);
                }
                if (k >= 0 && slot + param_words(w, k) != low) {
                    mp->_attr |= MIIATTR_NO_SINGLE_PRODUCERS;
                    return;
                }
            } else {
                classify_producer(w, k, slot, c);
                k--;
            }
            if (k >= 0)
                slot = height - param_words(w, k);
        }
        uint32_t local;
        int words;
        if (local_store(c, &local, &words)) {
            for (int i = 0; i < words; i++)
                if (local + (uint32_t)i < w.nlocals)
                    BV_SET(w.stored, (int)(local + (uint32_t)i));
        }
        int32_t pops = fixed_or_variable_pop(c, caller->code + pc, cp, type_table);
        if (pops < 0)
            return;
        height += pops;
        if (BV_IS_SET(caller_misinfo->_bb_boundaries, pc))
            return;
    }
}
