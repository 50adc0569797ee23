// Bytecode prescan: one pass over a method's reachable bytecode that leaves its summary (block
// boundaries, counts, exits, overwritten arguments, loops, effects, unresolved references),
// registers every call site with the inlining analysis, and writes the method's verdict bits
// (useless, tiny, leaf, no return, rejected) into its compiler flags.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_frontend.h"

namespace {

struct prescan_state {
    MinfoT *minfo;
    MIsinfoT *mis;
    ExecEnv *ee;
    MethodBlock *mb;
    ClassClass *cb;
    cp_item_type *cp;
    uint32_t cp_count;
    uint32_t args_size;
    int32_t nlocals;
    const unsigned char *code;
    uint32_t len;
    int32_t n_new = 0;
    int32_t n_invoke = 0;
    bool_t valid = FALSE;
    bool_t has_loops = FALSE;
    bool_t exist_return = FALSE;
    PSCchainT chain{-1, -1, {0, 0, 0}, 0, FALSE};
};

enum outcome { GO_ON, REJECT, GIVE_UP };

int16_t be16(const unsigned char *p)
{
    return (int16_t)(((uint16_t)p[0] << 8) | p[1]);
}

int32_t be32(const unsigned char *p)
{
    return (int32_t)(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]);
}

uint16_t u16(const unsigned char *p)
{
    return (uint16_t)((p[0] << 8) | p[1]);
}

// A local access: the index (and the one after it for two-word values) must be a local of the
// method; a store below the argument words marks the argument as overwritten.
outcome local_access(prescan_state &s, uint32_t index, bool_t two_words, bool_t store)
{
    if ((int64_t)index + (two_words ? 1 : 0) >= s.nlocals)
        return REJECT;
    if (store && index < s.args_size)
        BV_SET(s.mis->_updated_args, index);
    return GO_ON;
}

// Constant-pool index check; answers the tag or -1.
int cp_tag(prescan_state &s, uint32_t index)
{
    if (index == 0 || index >= s.cp_count)
        return -1;
    return CONSTANT_POOL_TYPE_TABLE_GET_TYPE(s.cp, index);
}

bool_t cp_resolved(prescan_state &s, uint32_t index)
{
    return CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(s.cp, index);
}

void unresolved(prescan_state &s)
{
    s.mis->_attr |= MISATTR_UNRESOLVED | MISATTR_NEEDS_RESOLUTION;
}

outcome field_access(prescan_state &s, uint32_t index, bool_t pool_checks, bool_t is_static, bool_t stores)
{
    s.valid = TRUE;
    if (pool_checks && cp_tag(s, index) != CONSTANT_Fieldref)
        return REJECT;
    if (!cp_resolved(s, index)) {
        if (get_field_signature(s.cb, index, s.minfo, TRUE) == nullptr)
            return GIVE_UP;
        unresolved(s);
    } else {
        FieldBlock *fb = s.cp[index].fb;
        if (fb == nullptr || ((fb->access & ACC_STATIC) != 0) != is_static ||
            ((fb->access & ACC_FINAL) && fb->clazz != s.cb && stores))
            unresolved(s);
    }
    s.mis->_attr |= MISATTR_SIDE_EFFECTS;
    return GO_ON;
}

bool_t is_return(int op)
{
    return op >= opc_ireturn && op <= opc_return;
}

outcome call(prescan_state &s, int op, uint32_t pc, uint32_t bcode_len, uint32_t index, bool_t quick)
{
    MethodBlock *target = nullptr;
    bool_t resolved = FALSE;
    MIsigT sig = {nullptr, nullptr, nullptr};
    if (!quick) {
        assert(s.len - pc >= 4);
        if (!is_method_entry_for(op, cp_tag(s, index)))
            return REJECT;
        if (cp_resolved(s, index)) {
            target = s.cp[index].mb;
            resolved = TRUE;
        } else {
            if (get_method_name_sig_and_clname(s.cb, index, s.minfo, TRUE, &sig._mb_name, &sig._signature,
                                               &sig._cb_name) != JIT_SUCCESS_RETURN)
                return GIVE_UP;
            uint32_t i = index;
            target = get_mb_under_java_lang(s.cb, &i, sig._cb_name, sig._mb_name, sig._signature, s.ee);
            resolved = target != nullptr;
        }
    } else if (op == opc_invokesuper_quick) {
        target = s.cb->superclass->methodtable->methods[index];
        resolved = TRUE;
    } else {
        assert(index > 0 && index < s.cp_count && cp_resolved(s, index));
        target = s.cp[index].mb;
        resolved = TRUE;
    }
    if (target != nullptr && (!quick ? cp_resolved(s, index) : TRUE)) {
        // the string-building chain of the block
        if (op == opc_invokespecial || op == opc_invokenonvirtual_quick)
            psc_chain_constructor(&s.chain, target, (intfast_t)pc);
        else if (op == opc_invokevirtual || op == opc_invokevirtual_quick_w || op == opc_invokevirtual_quick)
            psc_chain_virtual(&s.chain, target, (intfast_t)pc);
    }
    s.n_invoke++;
    // A call has an effect (the method that makes it is not one without effect) unless its
    // callee is known to have none.
    s.valid = target == nullptr || !(target->xe.jit_data.CompiledCodeFlags & CCF_USELESS);
    if (target != nullptr) {
        sig._cb_name = target->member.clazz->name;
        sig._mb_name = target->member.name;
        sig._signature = target->member.signature;
    }
    int32_t method_index = 0;
    int32_t kind = get_invoke_op(op, &resolved, s.mb, &target, &method_index);
    if (!resolved || target == nullptr)
        unresolved(s);
    else
        sig._cb_name = target->member.clazz->name;
    bool_t is_psc = FALSE;
    PSCchainT &ch = s.chain;
    if (ch.is_pcs_pattern) {
        MethodBlock *ctor = psc_pattern_matching(s.mis, ch.pc_new, ch.pc_sbinit, ch.pc_append, ch.n_append,
                                                 (intfast_t)pc, s.ee, s.minfo);
        if (ctor != nullptr) {
            is_psc = TRUE;
            target = ctor;
            sig._cb_name = ctor->member.clazz->name;
            sig._mb_name = ctor->member.name;
            sig._signature = ctor->member.signature;
        } else {
            psc_chain_reset(&ch);
        }
    }
    uint32_t next = pc + bcode_len;
    bool_t is_last_call = next < s.len && is_return(s.code[next]);
    MIilistT *mp = check_and_register_invocation_common_info(s.minfo, s.mis, resolved && target != nullptr, target,
                                                             &sig, kind, (int32_t)pc, is_last_call, quick, is_psc);
    if (is_psc) {
        register_psc_info_to_misinfo(s.mis, mp, ch.pc_new, ch.pc_sbinit, ch.pc_append, ch.n_append, (intfast_t)pc,
                                     s.minfo);
        psc_chain_reset(&ch);
    }
    s.mis->_attr |= MISATTR_SIDE_EFFECTS;
    return GO_ON;
}

void subroutine_call(prescan_state &s, uint32_t pc, uint32_t bcode_len, int32_t offset)
{
    MIsinfoT *m = s.mis;
    s.valid = TRUE;
    m->_n_jsr++;
    if (m->_n_jsr == 1) {
        int64_t entry = (int64_t)pc + offset;
        int op = entry >= 0 && entry < s.len ? s.code[entry] : -1;
        if (op == opc_astore || (op >= opc_astore_0 && op <= opc_astore_3)) {
            if (m->_attr & MISATTR_WANT_SINGLE_JSR)
                m->_attr |= MISATTR_SINGLE_JSR;
            m->_jsr_info._s._jsr_entry_pc = (int32_t)entry;
            m->_jsr_info._s._jsr_ret_pc = (int32_t)(pc + bcode_len);
        } else {
            m->_jsr_info._s._jsr_ret_pc = -1;
            m->_jsr_info._n_jsr_body = 1;
        }
        return;
    }
    if (m->_attr & MISATTR_SINGLE_JSR) {
        m->_attr &= ~MISATTR_SINGLE_JSR;
        m->_jsr_info._n_jsr_body = 1;
    }
    m->_jsr_info._n_jsr_body++;
}

// The action of one instruction; sets bcode_len for the variable forms.
outcome act(prescan_state &s, uint32_t pc, uint32_t w, uint32_t &bcode_len)
{
    const unsigned char *p = s.code + pc;
    int op = (int)(w >> 24);
    uint32_t idx8 = (w >> 16) & 0xFF;
    uint32_t idx16 = (w >> 8) & 0xFFFF;
    MIsinfoT *m = s.mis;
    switch (op) {
    case 255:
        bcode_len = 1;
        return GO_ON;
    case opc_iload: case opc_fload: case opc_aload:
        return local_access(s, idx8, FALSE, FALSE);
    case opc_lload: case opc_dload:
        return local_access(s, idx8, TRUE, FALSE);
    case opc_istore: case opc_fstore: case opc_astore:
        return local_access(s, idx8, FALSE, TRUE);
    case opc_iinc:
        return local_access(s, idx8, FALSE, TRUE);
    case opc_lstore: case opc_dstore:
        return local_access(s, idx8, TRUE, TRUE);
    case opc_wide: {
        if (s.len - pc < 4)
            return REJECT;
        int wop = p[1];
        uint32_t index = u16(p + 2);
        bcode_len = 4;
        switch (wop) {
        case opc_iload: case opc_fload: case opc_aload:
            return local_access(s, index, FALSE, FALSE);
        case opc_lload: case opc_dload:
            return local_access(s, index, TRUE, FALSE);
        case opc_istore: case opc_fstore: case opc_astore:
            return local_access(s, index, FALSE, TRUE);
        case opc_lstore: case opc_dstore:
            return local_access(s, index, TRUE, TRUE);
        case opc_iinc:
            bcode_len = 6;
            return local_access(s, index, FALSE, TRUE);
        case opc_ret:
            s.valid = TRUE;
            m->_n_terminal_link++;
            return local_access(s, index, FALSE, FALSE);
        default:
            return REJECT;
        }
    }
    case opc_ret:
        s.valid = TRUE;
        m->_n_terminal_link++;
        return local_access(s, idx8, FALSE, FALSE);
    case opc_idiv: case opc_irem: case opc_ldiv: case opc_lrem: case opc_arraylength: case opc_nonnull_quick:
    case opc_checkcast_quick:
        s.valid = TRUE;
        m->_attr |= MISATTR_SIDE_EFFECTS;
        return GO_ON;
    case opc_monitorenter: case opc_monitorexit:
        s.valid = TRUE;
        m->_attr |= MISATTR_SIDE_EFFECTS | MISATTR_MONITOR;
        return GO_ON;
    case opc_xxxunusedxxx:
        s.valid = TRUE;
        m->_attr |= MISATTR_SIDE_EFFECTS | MISATTR_DYNAMIC_CALL;
        return GO_ON;
    case opc_invokeignored_quick:
        if (((w >> 8) & 0xFF) == 1) {
            s.valid = TRUE;
            m->_attr |= MISATTR_SIDE_EFFECTS;
        }
        return GO_ON;
    case opc_ldc: case opc_ldc_quick: case opc_ldc_w: case opc_ldc_w_quick: {
        bool_t wide = op == opc_ldc_w || op == opc_ldc_w_quick;
        uint32_t index = wide ? idx16 : idx8;
        if (wide)
            s.valid = TRUE;
        int tag = cp_tag(s, index);
        if (tag == CONSTANT_Integer || tag == CONSTANT_Float)
            return GO_ON;
        if (tag == CONSTANT_String) {
            if (!cp_resolved(s, index))
                m->_attr |= MISATTR_UNRESOLVED;
            return GO_ON;
        }
        if (tag == CONSTANT_Class) {
            // A class literal is settled at run time until its class has its Class object.
            if (!cp_resolved(s, index) || s.cp[index].clazz->mirrored_data.classobject == nullptr)
                m->_attr |= MISATTR_UNRESOLVED;
            return GO_ON;
        }
        return REJECT;
    }
    case opc_ldc2_w: case opc_ldc2_w_quick: {
        int tag = cp_tag(s, idx16);
        return tag == CONSTANT_Long || tag == CONSTANT_Double ? GO_ON : REJECT;
    }
    case opc_checkcast:
        s.valid = TRUE;
        if (cp_tag(s, idx16) != CONSTANT_Class)
            return REJECT;
        if (!cp_resolved(s, idx16))
            unresolved(s);
        m->_attr |= MISATTR_SIDE_EFFECTS;
        return GO_ON;
    case opc_instanceof:
        if (cp_tag(s, idx16) != CONSTANT_Class)
            return REJECT;
        if (!cp_resolved(s, idx16))
            unresolved(s);
        return GO_ON;
    case opc_new: {
        s.valid = TRUE;
        s.n_new++;
        if (cp_tag(s, idx16) != CONSTANT_Class)
            return REJECT;
        ClassClass *c = cp_resolved(s, idx16) ? s.cp[idx16].clazz : nullptr;
        if (c == nullptr || !(c->shared_state & CCS_LINKED))
            unresolved(s);
        else if ((c->access & (ACC_INTERFACE | ACC_ABSTRACT)) ||
                 (lumora_VerifyClassAccess != nullptr && !lumora_VerifyClassAccess(s.cb, c, FALSE)))
            unresolved(s);
        else
            psc_chain_new(&s.chain, c, (intfast_t)pc);
        m->_attr |= MISATTR_SIDE_EFFECTS;
        return GO_ON;
    }
    case opc_new_quick:
        if (idx16 > 0 && idx16 < s.cp_count && cp_resolved(s, idx16))
            psc_chain_new(&s.chain, s.cp[idx16].clazz, (intfast_t)pc);
        [[fallthrough]];
    case opc_newarray: case opc_anewarray_quick: case opc_multianewarray_quick:
        s.valid = TRUE;
        s.n_new++;
        m->_attr |= MISATTR_SIDE_EFFECTS;
        return GO_ON;
    case opc_anewarray: case opc_multianewarray:
        s.valid = TRUE;
        s.n_new++;
        if (cp_tag(s, idx16) != CONSTANT_Class)
            return REJECT;
        if (!cp_resolved(s, idx16))
            unresolved(s);
        m->_attr |= MISATTR_SIDE_EFFECTS;
        return GO_ON;
    case opc_getfield: case opc_getfield_quick_w:
        return field_access(s, idx16, TRUE, FALSE, FALSE);
    case opc_putfield: case opc_putfield_quick_w:
        return field_access(s, idx16, TRUE, FALSE, TRUE);
    case opc_getfield_quick: case opc_getfield2_quick:
        return field_access(s, (w >> 8) & 0xFF, FALSE, FALSE, FALSE);
    case opc_putfield_quick: case opc_putfield2_quick:
        return field_access(s, (w >> 8) & 0xFF, FALSE, FALSE, TRUE);
    case opc_getstatic: case opc_getstatic_quick: case opc_getstatic2_quick:
        return field_access(s, idx16, TRUE, TRUE, FALSE);
    case opc_putstatic: case opc_putstatic_quick: case opc_putstatic2_quick:
        return field_access(s, idx16, TRUE, TRUE, TRUE);
    case opc_invokevirtual: case opc_invokespecial: case opc_invokestatic: case opc_invokeinterface:
        return call(s, op, pc, bcode_len, idx16, FALSE);
    case opc_invokestatic_quick: case opc_invokenonvirtual_quick: case opc_invokevirtual_quick_w:
    case opc_invokeinterface_quick: case opc_invokesuper_quick:
        return call(s, op, pc, bcode_len, idx16, TRUE);
    case opc_invokevirtual_quick: case opc_invokevirtualobject_quick:
        return call(s, op, pc, bcode_len, (w >> 8) & 0xFF, TRUE);
    case opc_jsr:
        subroutine_call(s, pc, bcode_len, be16(p + 1));
        return GO_ON;
    case opc_jsr_w:
        subroutine_call(s, pc, bcode_len, be32(p + 1));
        return GO_ON;
    case opc_goto:
        if (be16(p + 1) <= 0) {
            s.has_loops = TRUE;
            s.valid = TRUE;
        }
        return GO_ON;
    case opc_goto_w:
        if (be32(p + 1) <= 0) {
            s.has_loops = TRUE;
            s.valid = TRUE;
        }
        return GO_ON;
    case opc_tableswitch: case opc_tableswitch_quick: case opc_lookupswitch: case opc_lookupswitch_quick: {
        bcode_len = bytecode_length_at(s.code, s.len, pc);
        if (bcode_len == 0)
            return REJECT;
        const unsigned char *t =
            reinterpret_cast<const unsigned char *>(((uintptr_t)(p + 1) + 3) & ~(uintptr_t)3);
        bool_t table = op == opc_tableswitch || op == opc_tableswitch_quick;
        int32_t n = table ? be32(t + 8) - be32(t + 4) + 1 : be32(t + 4);
        bool_t back = be32(t) <= 0;
        for (int32_t i = 0; i < n && !back; i++)
            back = be32(t + 12 + (size_t)i * (table ? 4 : 8)) <= 0;
        if (back) {
            s.has_loops = TRUE;
            s.valid = TRUE;
        }
        return GO_ON;
    }
    case opc_athrow:
        s.valid = TRUE;
        m->_n_terminal_link++;
        m->_attr |= MISATTR_SIDE_EFFECTS;
        return GO_ON;
    case opc_return:
        m->_n_terminal_link++;
        s.exist_return = TRUE;
        return GO_ON;
    default:
        break;
    }
    if (op >= opc_iload_0 && op <= opc_aload_3) {
        int kind = (op - opc_iload_0) / 4;   // i l f d a
        return local_access(s, (uint32_t)(op - opc_iload_0) % 4, kind == 1 || kind == 3, FALSE);
    }
    if (op >= opc_istore_0 && op <= opc_astore_3) {
        int kind = (op - opc_istore_0) / 4;
        return local_access(s, (uint32_t)(op - opc_istore_0) % 4, kind == 1 || kind == 3, TRUE);
    }
    if ((op >= opc_iaload && op <= opc_saload) || (op >= opc_iastore && op <= opc_sastore)) {
        s.valid = TRUE;
        m->_attr |= MISATTR_SIDE_EFFECTS;
        return GO_ON;
    }
    if ((op >= opc_ifeq && op <= opc_if_acmpne) || op == opc_ifnull || op == opc_ifnonnull ||
        (op >= opc_ifeq_quick && op <= opc_if_acmpne_quick)) {
        if (be16(p + 1) <= 0) {
            s.has_loops = TRUE;
            s.valid = TRUE;
        }
        return GO_ON;
    }
    if (op >= opc_ireturn && op <= opc_areturn) {
        s.valid = TRUE;
        m->_n_terminal_link++;
        s.exist_return = TRUE;
        return GO_ON;
    }
    assert(bcode_len >= 1 && bcode_len <= 98);
    return bcode_len >= 1 && bcode_len <= 98 ? GO_ON : REJECT;
}

} // namespace

JIT_Result_type prescan_bytecode(MinfoT *minfo, MIsinfoT *misinfo, ExecEnv *ee, const char **why)
{
    static char why_text[96];
    auto refused = [&](const char *what, uint32_t pc, int op) {
        if (why != nullptr) {
            std::snprintf(why_text, sizeof why_text, "front end: %s (opcode %d at pc %u)", what, op, (unsigned)pc);
            *why = why_text;
        }
    };
    initialize_misinfo(minfo, misinfo);
    prescan_state s;
    s.minfo = minfo;
    s.mis = misinfo;
    s.ee = ee;
    s.mb = misinfo->_mb;
    s.cb = s.mb->member.clazz;
    s.cp = s.cb->constantpool;
    s.cp_count = s.cb->constantpool_count;
    s.args_size = s.mb->args_size;
    s.nlocals = s.mb->nlocals;
    s.code = s.mb->code;
    s.len = s.mb->code_length;
    if (s.cp == nullptr || CONSTANT_POOL_TYPE_TABLE(s.cp) == nullptr || s.code == nullptr)
        return JIT_FAIL_RETURN;
    uint32_t &flags = s.mb->xe.jit_data.CompiledCodeFlags;
    auto reject = [&]() {
        flags |= CCF_PRESCAN_REJECTED | CCF_PRESCAN_REJECTED_B;
        return JIT_FAIL_RETURN;
    };

    uint32_t len_p1 = s.len + 1;
    MIainfoT *ai = mi_ainfo(minfo);
    MEM_CTR_ID_T pool = ai != nullptr ? ai->_wsid : minfo->wsid;
    uint32_t words = (len_p1 + 31) / 32;
    BitvectorT working;
    int32_t *stack;
    if (ai != nullptr && ai->_n_working_bits >= (int32_t)len_p1) {
        working = ai->_working_bitvector;
    } else {
        working = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, pool, words * 4));
        if (ai != nullptr) {
            ai->_working_bitvector = working;
            ai->_n_working_bits = (int32_t)(words * 32);
        }
    }
    memset(working, 0, words * 4);
    if (ai != nullptr && ai->_n_working_buf >= (int32_t)(4 * len_p1)) {
        stack = ai->_working_buf;
    } else {
        stack = static_cast<int32_t *>(jit_wmem_alloc(TRUE, pool, 4 * len_p1));
        if (ai != nullptr) {
            ai->_working_buf = stack;
            ai->_n_working_buf = (int32_t)(4 * len_p1);
        }
    }
    if (analyze_reachable_bb(s.mb, len_p1, misinfo->_bb_boundaries, misinfo->_reachable_bb_boundaries,
                             misinfo->_bc_boundaries, working, stack) != JIT_SUCCESS_RETURN) {
        refused("the blocks of the code cannot be traced", 0, s.len > 0 ? s.code[0] : -1);
        return reject();
    }

    int32_t count = 0;
    int32_t ecode = 0;
    bool_t valid_method = FALSE;
    bool_t heavy = FALSE;
    for (uint32_t pc = 0; pc < s.len;) {
        s.valid = FALSE;
        if (BV_IS_SET(misinfo->_bb_boundaries, pc) && !BV_IS_SET(misinfo->_reachable_bb_boundaries, pc)) {
            do
                pc++;
            while (pc < s.len && !BV_IS_SET(misinfo->_reachable_bb_boundaries, pc));
            continue;
        }
        if (BV_IS_SET(misinfo->_bb_boundaries, pc))
            psc_chain_reset(&s.chain);   // a chain lies within one block
        uint32_t w = fetch_bytecode_word(ee, s.code, s.len, pc);
        int op = (int)(w >> 24);
        uint32_t bcode_len = opcode_length[op];
        if (!heavy) {
            int wop = op == opc_wide && pc + 1 < s.len ? s.code[pc + 1] : op;
            int weight = jit_opc_spec[wop][2];
            if (weight < 0)
                heavy = TRUE;
            else
                ecode += weight;
        }
        switch (act(s, pc, w, bcode_len)) {
        case REJECT:
            refused("an operand or constant-pool entry the instruction cannot have", pc, op);
            return reject();
        case GIVE_UP:
            refused("a member reference whose name or signature cannot be read", pc, op);
            return JIT_FAIL_RETURN;
        case GO_ON:
            break;
        }
        if (bcode_len > 1) {
            if (pc + bcode_len > s.len) {
                refused("an instruction running past the end of the code", pc, op);
                return reject();
            }
            for (uint32_t i = 1; i < bcode_len; i++)
                if (BV_IS_SET(misinfo->_bc_boundaries, pc + i)) {
                    refused("a jump into the middle of an instruction", pc, op);
                    return JIT_FAIL_RETURN;
                }
        }
        pc += bcode_len > 1 ? bcode_len : 1;
        if (s.valid)
            valid_method = TRUE;
        count++;
    }

    // End of the scan: counts, verdicts and the call list in pc order.
    int32_t n_bb = 0;
    for (uint32_t i = 0; i < s.len / 32; i++)
        n_bb += __builtin_popcount(misinfo->_reachable_bb_boundaries[i]);
    for (uint32_t i = s.len & ~31u; i < s.len; i++)
        n_bb += BV_IS_SET(misinfo->_reachable_bb_boundaries, i);
    misinfo->_n_bb = n_bb;
    misinfo->_n_code = count;
    misinfo->_n_new = s.n_new;
    misinfo->_n_invoke = s.n_invoke;
    if (misinfo->_callee_list == nullptr && !(misinfo->_attr & (MISATTR_UNRESOLVED | MISATTR_SIDE_EFFECTS)) &&
        s.n_invoke == 0 && !(s.mb->member.access & ACC_SYNCHRONIZED) && s.mb->exception_table_length == 0)
        flags |= CCF_LEAF;
    MIilistT *rev = nullptr;
    for (MIilistT *mp = misinfo->_callee_list; mp != nullptr;) {
        MIilistT *next = mp->_next;
        mp->_next = rev;
        rev = mp;
        mp = next;
    }
    misinfo->_callee_list = rev;
    if (!valid_method)
        flags |= CCF_USELESS;
    if (s.has_loops)
        misinfo->_attr |= MISATTR_HAS_LOOPS;
    if (s.args_size > 0 && !(s.mb->member.access & ACC_STATIC) && BV_IS_SET(misinfo->_updated_args, 0))
        misinfo->_attr |= MISATTR_UPDATES_RECEIVER;
    if (!s.exist_return)
        flags |= CCF_NO_RETURN;
    if (!heavy && ((flags & CCF_TINY) || ecode <= micntr_info.mi_ncode_of_tyny_method))
        flags |= CCF_TINY;
    misinfo->_return_signature = get_method_return_signature(s.mb->member.signature);
    return JIT_SUCCESS_RETURN;
}
