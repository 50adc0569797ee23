// Reachability of bytecode (block starts, reachable blocks, instruction starts), the summary's
// bit vectors, the call kind of an invocation, and the pre-resolution walk over the call graph
// that resolves constant-pool entries before the compilation takes the global lock.
#include <cassert>
#include <cstring>
#include <sched.h>

#include "jit_bytecode.h"
#include "jit_options.h"
#include "jit_runtime.h"

static int16_t be16(const unsigned char *p)
{
    return (int16_t)(((uint16_t)p[0] << 8) | p[1]);
}

static int32_t be32(const unsigned char *p)
{
    return (int32_t)(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]);
}

static bool_t is_conditional_branch(int op)
{
    return (op >= opc_ifeq && op <= opc_if_acmpne) || op == opc_ifnull || op == opc_ifnonnull ||
           (op >= opc_ifeq_quick && op <= opc_if_acmpne_quick);
}

// The opcode at pc once no rewrite is in progress.
static int settled_opcode(const unsigned char *code, uint32_t pc)
{
    int op;
    while ((op = ((const volatile unsigned char *)code)[pc]) == OPC_BEING_REWRITTEN)
        sched_yield();
    return op;
}

JIT_Result_type analyze_reachable_bb(MethodBlock *imb, uint32_t n_bitvec, BitvectorT bv_bbstart,
                                     BitvectorT bv_reachable, BitvectorT bv_cattr, BitvectorT bv_working,
                                     int32_t *pc_stack)
{
    const unsigned char *code = imb->code;
    uint32_t len = imb->code_length;
    if (code == nullptr || len == 0 || n_bitvec < len + 1)
        return JIT_FAIL_RETURN;
    int32_t sp = 0;
    auto push = [&](uint32_t pos) {
        BV_SET(bv_bbstart, pos);
        if (!BV_IS_SET(bv_working, pos)) {
            BV_SET(bv_working, pos);
            pc_stack[sp++] = (int32_t)pos;
        }
    };
    for (int i = 0; i < imb->exception_table_length; i++) {
        uint32_t h = imb->exception_table[i].handler_pc;
        if (h >= len)
            return JIT_FAIL_RETURN;
        push(h);
    }
    push(0);

    while (sp > 0) {
        uint32_t pc = (uint32_t)pc_stack[--sp];
        if (BV_IS_SET(bv_reachable, pc))
            continue;
        BV_SET(bv_reachable, pc);
        for (;;) {
            BV_SET(bv_cattr, pc);
            int op = settled_opcode(code, pc);
            uint32_t ilen = bytecode_length_at(code, len, pc);
            if (ilen == 0 || pc + ilen > len)
                return JIT_FAIL_RETURN;
            int64_t target = 0;
            bool_t has_target = FALSE;
            bool_t stop = FALSE;
            if (is_conditional_branch(op)) {
                int32_t off = be16(code + pc + 1);
                if (pc + ilen >= len)
                    return JIT_FAIL_RETURN;
                if (off != (int32_t)ilen) {
                    push(pc + ilen);
                    target = (int64_t)pc + off;
                    has_target = TRUE;
                }
            } else if (op == opc_goto || op == opc_goto_w) {
                BV_SET(bv_bbstart, pc + ilen);
                target = (int64_t)pc + (op == opc_goto ? be16(code + pc + 1) : be32(code + pc + 1));
                has_target = TRUE;
            } else if (op == opc_jsr || op == opc_jsr_w) {
                if (pc + ilen >= len)
                    return JIT_FAIL_RETURN;
                push(pc + ilen);
                target = (int64_t)pc + (op == opc_jsr ? be16(code + pc + 1) : be32(code + pc + 1));
                has_target = TRUE;
            } else if (op == opc_ret || (op >= opc_ireturn && op <= opc_return) || op == opc_athrow ||
                       (op == opc_wide && code[pc + 1] == opc_ret)) {
                BV_SET(bv_bbstart, pc + ilen);
                stop = TRUE;
            } else if (op == opc_tableswitch || op == opc_tableswitch_quick || op == opc_lookupswitch ||
                       op == opc_lookupswitch_quick) {
                BV_SET(bv_bbstart, pc + ilen);
                uintptr_t t = ((uintptr_t)(code + pc + 1) + 3) & ~(uintptr_t)3;
                const unsigned char *tab = reinterpret_cast<const unsigned char *>(t);
                bool_t table = op == opc_tableswitch || op == opc_tableswitch_quick;
                int32_t n = table ? be32(tab + 8) - be32(tab + 4) + 1 : be32(tab + 4);
                int64_t d = (int64_t)pc + be32(tab);
                if (d < 0 || d >= len)
                    return JIT_FAIL_RETURN;
                push((uint32_t)d);
                for (int32_t i = 0; i < n; i++) {
                    int64_t c = (int64_t)pc + be32(tab + 12 + (size_t)i * (table ? 4 : 8));
                    if (c < 0 || c >= len)
                        return JIT_FAIL_RETURN;
                    push((uint32_t)c);
                }
                stop = TRUE;
            }
            if (has_target) {
                if (target < 0 || target >= len)
                    return JIT_FAIL_RETURN;
                push((uint32_t)target);
                break;
            }
            if (stop)
                break;
            pc += ilen;
            if (pc >= len)
                return JIT_FAIL_RETURN;
            if (BV_IS_SET(bv_bbstart, pc)) {
                if (BV_IS_SET(bv_reachable, pc))
                    break;
                BV_SET(bv_reachable, pc);
            }
        }
    }

    for (int i = 0; i < imb->exception_table_length; i++) {
        const CatchFrame *cf = &imb->exception_table[i];
        uint32_t s = cf->start_pc < len ? cf->start_pc : len - 1;
        while (s < len && !BV_IS_SET(bv_cattr, s))
            s++;
        if (s < len) {
            BV_SET(bv_bbstart, s);
            BV_SET(bv_reachable, s);
        }
        uint32_t e = cf->end_pc < len ? cf->end_pc : len;
        while (e < len && !BV_IS_SET(bv_cattr, e))
            e++;
        BV_SET(bv_bbstart, e);
        BV_SET(bv_reachable, e);
    }
    return JIT_SUCCESS_RETURN;
}

void initialize_misinfo(MinfoT *minfo, MIsinfoT *misinfo)
{
    MethodBlock *mb = misinfo->_mb;
    uint32_t words = (mb->code_length + 32) / 32;
    uint32_t arg_words = ((uint32_t)mb->args_size + 31) / 32;
    MIainfoT *ai = mi_ainfo(minfo);
    MEM_CTR_ID_T pool = ai != nullptr ? ai->_wsid : minfo->wsid;
    size_t bytes = (3 * words + arg_words) * sizeof(uint32_t);
    uint32_t *v = static_cast<uint32_t *>(jit_wmem_alloc(TRUE, pool, bytes > 0 ? bytes : 4));
    memset(v, 0, bytes);
    misinfo->_bb_boundaries = v;
    misinfo->_reachable_bb_boundaries = v + words;
    misinfo->_bc_boundaries = v + 2 * words;
    misinfo->_updated_args = v + 3 * words;
}

// ---------------------------------------------------------------------------------------
// Call kinds

static bool_t in_interface(MethodBlock *m)
{
    return (m->member.clazz->access & ACC_INTERFACE) != 0;
}

static bool_t in_object(MethodBlock *m)
{
    return lumora_classJavaLangObject != nullptr && m->member.clazz == *lumora_classJavaLangObject;
}

MethodBlock *super_call_target(ClassClass *cb, MethodBlock *imb)
{
    if (lumora_isSpecialSuperCall != nullptr && lumora_isSpecialSuperCall(cb, imb) && cb->superclass != nullptr &&
        cb->superclass->methodtable != nullptr && imb->member.offset < cb->superclass->methodtable_size)
        return cb->superclass->methodtable->methods[imb->member.offset];
    return imb;
}

MethodBlock *JIT_quickSelectionSuperMethod(MethodBlock *curr_mb, MethodBlock *imb)
{
    return super_call_target(curr_mb->member.clazz, imb);
}

int32_t get_invoke_op(int opc, bool_t *resolve_status, MethodBlock *caller_mb, MethodBlock **imb,
                      int32_t *method_index)
{
    MethodBlock *t = *imb;
    auto clear = [&]() {
        *imb = nullptr;
        *resolve_status = FALSE;
        t = nullptr;
    };
    int32_t kind = 0;
    switch (opc) {
    case opc_invokestatic:
        kind = 1;
        if (t != nullptr && (!(t->member.access & ACC_STATIC) || (t->member.access & ACC_ABSTRACT) || in_interface(t)))
            clear();
        return kind;
    case opc_invokestatic_quick:
        assert(t != nullptr && (t->member.access & ACC_STATIC));
        return 2;
    case opc_invokespecial: {
        if (t == nullptr)
            return 3;
        if ((t->member.access & (ACC_STATIC | ACC_ABSTRACT)) || in_interface(t)) {
            clear();
            return 3;
        }
        MethodBlock *s = JIT_quickSelectionSuperMethod(caller_mb, t);
        if (s == t)
            return INVOKE_OP_NONVIRTUAL_QUICK;
        if (method_index != nullptr)
            *method_index = (int32_t)t->member.offset;
        *imb = s;
        return INVOKE_OP_SUPER_QUICK;
    }
    case opc_invokenonvirtual_quick:
        return INVOKE_OP_NONVIRTUAL_QUICK;
    case opc_invokesuper_quick:
        return INVOKE_OP_SUPER_QUICK;
    case opc_invokevirtual:
        kind = INVOKE_OP_VIRTUAL;
        if (t != nullptr && ((t->member.access & ACC_STATIC) || in_interface(t)))
            clear();
        break;
    case opc_invokevirtual_quick:
    case opc_invokevirtual_quick_w:
        // A class that takes an interface method without declaring it names the interface's
        // method, whose number counts within the interface, not in the class's method table:
        // the call is compiled as the unquickened one, resolved and dispatched at run time.
        if (t != nullptr && in_interface(t)) {
            clear();
            return INVOKE_OP_VIRTUAL;
        }
        kind = t != nullptr && in_object(t) ? INVOKE_OP_VIRTUALOBJECT_QUICK : INVOKE_OP_VIRTUAL_QUICK_W;
        break;
    case opc_invokevirtualobject_quick:
        assert(t == nullptr || in_object(t));
        kind = INVOKE_OP_VIRTUALOBJECT_QUICK;
        break;
    case opc_invokeinterface:
        kind = *resolve_status ? INVOKE_OP_INTERFACE_QUICK : INVOKE_OP_INTERFACE;
        if (t != nullptr && !in_interface(t))
            clear();
        return kind;
    case opc_invokeinterface_quick:
        assert(t == nullptr || in_interface(t));
        return INVOKE_OP_INTERFACE_QUICK;
    default:
        assert(!"not an invocation");
        return 0;
    }
    // The virtual kinds with a target left: direct when it cannot be overridden.
    if (t != nullptr) {
        if ((t->member.clazz->access & ACC_FINAL) || (t->member.access & (ACC_FINAL | ACC_PRIVATE)))
            return INVOKE_OP_NONVIRTUAL_QUICK;
        if (in_object(t))
            return INVOKE_OP_VIRTUALOBJECT_QUICK;
    }
    return kind;
}

void set_resolved_fbinfo(MinfoT *, CattrT ca, cp_item_type *cp, int ix)
{
    if (!Is_UnResolve(ca))
        ca->u2.fb = cp[ix].fb;
}

void set_resolved_cbinfo(MinfoT *, CattrT ca, cp_item_type *cp, int ix)
{
    if (!Is_UnResolve(ca))
        ca->u2.cb = ix < 1 ? *lumora_classJavaLangString : cp[ix].clazz;
}

// ---------------------------------------------------------------------------------------
// Calls inside loops

void set_invoke_within_loop(MIilistT *mp, MIilistT *end_mp)
{
    for (; mp != nullptr && mp != end_mp; mp = mp->_next)
        mp->_attr |= MIIATTR_WITHIN_LOOP;
}

void detect_invocations_within_loop(MIsinfoT *misinfo, MIainfoT *miainfo)
{
    MethodBlock *mb = misinfo->_mb;
    uint32_t len = mb->code_length;
    MIilistT **map = static_cast<MIilistT **>(jit_wmem_alloc(TRUE, miainfo->_wsid, (len + 1) * sizeof(MIilistT *)));
    memset(map, 0, (len + 1) * sizeof(MIilistT *));
    MIilistT *cur = misinfo->_callee_list;
    const unsigned char *code = mb->code;
    uint32_t block_start = 0;
    for (uint32_t pc = 0; pc < len;) {
        if (BV_IS_SET(misinfo->_bb_boundaries, pc)) {
            if (!BV_IS_SET(misinfo->_reachable_bb_boundaries, pc)) {
                pc++;
                continue;
            }
            block_start = pc;
            while (cur != nullptr && cur->_pos._pc < (int32_t)pc)
                cur = cur->_next;
            map[pc] = cur;
        }
        if (!BV_IS_SET(misinfo->_bc_boundaries, pc)) {
            pc++;
            continue;
        }
        if (pc != block_start && cur != nullptr && cur->_pos._pc == (int32_t)pc)
            cur = cur->_next;
        uint32_t ilen = bytecode_length_at(code, len, pc);
        if (ilen == 0)
            return;
        uint32_t next = pc + ilen;
        if (next >= len || BV_IS_SET(misinfo->_bb_boundaries, next)) {
            int op = code[pc];
            auto backward = [&](int64_t target) {
                if (target < 0 || target > (int64_t)pc || target >= len)
                    return;
                MIilistT *tm = map[target];
                if (tm != cur) {
                    misinfo->_attr |= MISATTR_HAS_LOOPS;
                    set_invoke_within_loop(tm, cur);
                }
            };
            if (is_conditional_branch(op) || op == opc_goto)
                backward((int64_t)pc + be16(code + pc + 1));
            else if (op == opc_goto_w)
                backward((int64_t)pc + be32(code + pc + 1));
            else if (op == opc_tableswitch || op == opc_tableswitch_quick || op == opc_lookupswitch ||
                     op == opc_lookupswitch_quick) {
                const unsigned char *tab =
                    reinterpret_cast<const unsigned char *>(((uintptr_t)(code + pc + 1) + 3) & ~(uintptr_t)3);
                backward((int64_t)pc + be32(tab));
                bool_t table = op == opc_tableswitch || op == opc_tableswitch_quick;
                int32_t n = table ? be32(tab + 8) - be32(tab + 4) + 1 : be32(tab + 4);
                for (int32_t i = 0; i < n; i++)
                    backward((int64_t)pc + be32(tab + 12 + (size_t)i * (table ? 4 : 8)));
            }
        }
        pc = next;
    }
}

// ---------------------------------------------------------------------------------------
// Pre-resolution

#define RESOLVE_STACK_SIZE 11

typedef struct methodinvocation_list_t {
    MethodBlock *_mb;
    bool_t _is_virtual_invocation;
    struct methodinvocation_list_t *_next;
} methodinvocation_list_t, MImblistT;

typedef struct resolve_stack_t {
    MImblistT *_callee_mb;
    MethodBlock *_mb;
    int32_t _analysis_depth;
    bool_t _is_within_virtual_call;
    committed_code *dummy_cc;
    jit_last_frame dummy_jlf;
    jitframe dummy_jf;
    dummy_sp_offset_info dummy_spoi;
} resolve_stack_t, MIresolveT;

typedef struct resolve_traversal_info_t {
    MEM_CTR_ID_T wsid;
    ExecEnv *ee;
    MIuresT *murinfo;
    MIresolveT *sp;
    MIresolveT sp_top[RESOLVE_STACK_SIZE];
    MImblistT *resolved_mb;
    size_t buffer_size;
    BitvectorT bv_bbstart, bv_reachable, bv_cattr, bv_working;
    int32_t *pc_stack;
    bool_t can_be_inline;
    CRinfoT *crinfo;
    bool_t resolusion;
    jmp_buf *exit;          // taken when the private pool runs out
} resolve_traversal_info_t, MIrestraT;

static void *walk_alloc(MIrestraT *ri, size_t size)
{
    void *p = jit_wmem_alloc(FALSE, ri->wsid, size);
    if (p == nullptr)
        longjmp(*ri->exit, 1);
    return p;
}

static bool_t is_thread_death(HObject *exc)
{
    if (exc == nullptr || exc->methods == nullptr)
        return FALSE;
    for (ClassClass *c = exc->methods->classdescriptor; c != nullptr; c = c->superclass)
        if (strcmp(c->name, "java/lang/ThreadDeath") == 0)
            return TRUE;
    return FALSE;
}

// Rule R: is the entry resolved (resolving it when allowed)?
static bool_t resolve_entry(MIrestraT *ri, ClassClass *cb, int index, unsigned mask)
{
    cp_item_type *cp = cb->constantpool;
    int type = CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, index);
    if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, index)) {
        if (type != CONSTANT_Class)
            return TRUE;
        if ((cp[index].clazz->shared_state & (CCS_LINKED | CCS_LOADED)) == (CCS_LINKED | CCS_LOADED))
            return TRUE;
    }
    ExecEnv *ee = ri->ee;
    if (ee->exceptionKind != EXCKIND_NONE || !ri->resolusion || lumora_ResolveClassConstantFromClass2 == nullptr)
        return FALSE;
    bool_t ok = lumora_ResolveClassConstantFromClass2(cb, (unsigned)index, ee, mask, 0);
    if (ee->exceptionKind != EXCKIND_NONE) {
        if (!is_thread_death(ee->exception)) {
            ee->exception = nullptr;
            ee->exceptionKind = EXCKIND_NONE;
        }
        return FALSE;
    }
    if (!ok || !CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, index))
        return FALSE;
    if (type == CONSTANT_Class)
        return (cp[index].clazz->shared_state & (CCS_LINKED | CCS_LOADED)) == (CCS_LINKED | CCS_LOADED);
    return TRUE;
}

static bool_t on_list(MImblistT *l, MethodBlock *mb)
{
    for (; l != nullptr; l = l->_next)
        if (l->_mb == mb)
            return TRUE;
    return FALSE;
}

static bool_t request_ninlining(CRinfoT *crinfo)
{
    return crinfo != nullptr && (crinfo->_compileOptionMask[0] & 1u) != 0;
}

static void resolve_a_method(MIresolveT *top, MIrestraT *ri)
{
    MethodBlock *mb = top->_mb;
    ClassClass *cb = mb->member.clazz;
    cp_item_type *cp = cb->constantpool;
    if (cp == nullptr || CONSTANT_POOL_TYPE_TABLE(cp) == nullptr)
        return;
    uint32_t len = mb->code_length;
    size_t words = (len + 1 + 31) / 32;
    memset(ri->bv_bbstart, 0, words * 4);
    memset(ri->bv_reachable, 0, words * 4);
    memset(ri->bv_cattr, 0, words * 4);
    memset(ri->bv_working, 0, words * 4);
    if (analyze_reachable_bb(mb, len + 1, ri->bv_bbstart, ri->bv_reachable, ri->bv_cattr, ri->bv_working,
                             ri->pc_stack) != JIT_SUCCESS_RETURN)
        return;
    uint32_t count = cb->constantpool_count;
    for (int i = 0; i < mb->exception_table_length; i++) {
        unsigned ct = mb->exception_table[i].catchType;
        if (ct > 0 && ct < count && CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, ct) == CONSTANT_Class)
            resolve_entry(ri, cb, (int)ct, 0x80);
    }
    const unsigned char *code = mb->code;
    for (uint32_t pc = 0; pc < len;) {
        if (BV_IS_SET(ri->bv_bbstart, pc) && !BV_IS_SET(ri->bv_reachable, pc)) {
            do
                pc++;
            while (pc < len && !BV_IS_SET(ri->bv_reachable, pc));
            continue;
        }
        uint32_t w = fetch_bytecode_word(ri->ee, code, len, pc);
        int op = (int)(w >> 24);
        uint32_t ilen = bytecode_length_at(code, len, pc);
        // Switches are measured from their operands and may be long; other instructions are short.
        assert(ilen >= 1 && (ilen <= 98 || op == opc_tableswitch || op == opc_lookupswitch ||
                             op == opc_tableswitch_quick || op == opc_lookupswitch_quick));
        if (ilen == 0)
            return;
        unsigned idx2 = (w >> 8) & 0xFFFF;
        unsigned idx1 = (w >> 16) & 0xFF;
        auto valid = [&](unsigned i, int type) {
            return i > 0 && i < count && CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, i) == type;
        };
        MethodBlock *target = nullptr;
        bool_t resolved = FALSE;
        bool_t is_call = FALSE;
        switch (op) {
        case opc_ldc:
        case opc_ldc_w: {
            unsigned i = op == opc_ldc ? idx1 : idx2;
            if (valid(i, CONSTANT_String))
                resolve_entry(ri, cb, (int)i, 0x100);
            break;
        }
        case opc_checkcast:
        case opc_instanceof:
        case opc_anewarray:
        case opc_multianewarray:
        case opc_anewarray_quick:
        case opc_multianewarray_quick:
            if (valid(idx2, CONSTANT_Class))
                resolve_entry(ri, cb, (int)idx2, 0x80);
            break;
        case opc_new:
        case opc_new_quick:
            if (valid(idx2, CONSTANT_Class))
                resolve_entry(ri, cb, (int)idx2, 0x80);
            break;
        case opc_getstatic:
        case opc_putstatic:
        case opc_getfield:
        case opc_putfield:
            if (valid(idx2, CONSTANT_Fieldref) && !resolve_entry(ri, cb, (int)idx2, 0x200)) {
                char *c, *n, *s;
                register_unresolved_field_signature_information(cb, ri->ee, (int)idx2, ri->murinfo, &c, &n, &s);
            }
            break;
        case opc_invokevirtual:
        case opc_invokespecial:
        case opc_invokestatic:
        case opc_invokeinterface: {
            if (idx2 == 0 || idx2 >= count || !is_method_entry_for(op, CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, idx2)))
                break;
            is_call = TRUE;
            if (resolve_entry(ri, cb, (int)idx2, op == opc_invokeinterface ? 0x800 : 0x400)) {
                resolved = TRUE;
                target = cp[idx2].mb;
            } else {
                char *c = nullptr, *n = nullptr, *s = nullptr;
                register_unresolved_method_signature_information(cb, ri->ee, (int)idx2, ri->murinfo, &c, &n, &s);
                uint32_t i = idx2;
                target = get_mb_under_java_lang(cb, &i, c, n, s, ri->ee);
                resolved = target != nullptr;
            }
            break;
        }
        case opc_invokenonvirtual_quick:
        case opc_invokestatic_quick:
        case opc_invokeinterface_quick:
        case opc_invokevirtual_quick_w:
            assert(CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, idx2));
            is_call = TRUE;
            resolved = TRUE;
            target = cp[idx2].mb;
            break;
        case opc_invokesuper_quick:
            is_call = TRUE;
            resolved = TRUE;
            target = cb->superclass->methodtable->methods[idx2];
            break;
        case opc_invokevirtual_quick:
        case opc_invokevirtualobject_quick: {
            unsigned i = (w >> 8) & 0xFF;   // second operand byte
            assert(CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, i));
            is_call = TRUE;
            resolved = TRUE;
            target = cp[i].mb;
            break;
        }
        default:
            break;
        }
        if (is_call && target != nullptr && ri->can_be_inline && !request_ninlining(ri->crinfo)) {
            int32_t mindex = 0;
            int32_t kind = get_invoke_op(op, &resolved, mb, &target, &mindex);
            MethodBlock *root = ri->sp_top[0]._mb;
            bool_t is_virtual = FALSE;
            if (resolved && target != nullptr &&
                (top->_analysis_depth < 4 ||
                 (target->code_length < (uint32_t)micntr_info.mi_nbyte_of_tyny_method && top->_analysis_depth < 10)) &&
                target != mb && target != root &&
                is_inlinable_method_invocation(mb, &target, (int32_t)pc, kind, top->_is_within_virtual_call,
                                               &is_virtual, ri->wsid, ri->crinfo) &&
                target != nullptr && target->code_length < ri->buffer_size && !on_list(ri->resolved_mb, target) &&
                !on_list(top->_callee_mb, target)) {
                MImblistT *n = static_cast<MImblistT *>(walk_alloc(ri, sizeof(MImblistT)));
                n->_mb = target;
                n->_is_virtual_invocation = is_virtual;
                n->_next = top->_callee_mb;
                top->_callee_mb = n;
            }
        }
        pc += ilen;
    }
}

static void push_placeholder_frame(MIrestraT *ri, MIresolveT *e)
{
    ExecEnv *ee = ri->ee;
    JITEE *jee = EE2JITEE(ee);
    jit_last_frame *cur = jee->last_frame;
    assert(cur != nullptr && (cur->jitf & 1));
    e->dummy_jf.lastpc = e->_mb;
    dummy_sp_offset_info *s = &e->dummy_spoi;
    init_dummy_sp_offset_info(s, cur != nullptr ? (int32_t)(((intptr_t)(cur->jitf & ~(uintptr_t)1) - (intptr_t)s) / 4) : 0);
    if (jee->privateInfo != nullptr)
        jee->privateInfo->spo_info = s;
    memset(e->dummy_cc, 0, sizeof *e->dummy_cc);
    register_committed_code0(e->dummy_cc, e->_mb, e->_mb, e->_mb, nullptr, nullptr, nullptr, 0, nullptr);
    if (jee->privateInfo != nullptr)
        jee->privateInfo->spo_info = nullptr;   // the placeholder's record has its copy
    e->dummy_jlf.prv = cur;
    e->dummy_jlf.ebp_value = cur != nullptr ? cur->ebp_value : 0;
    e->dummy_jlf.diff = 0;
    e->dummy_jlf.jitf = (uintptr_t)&e->dummy_jf | 1;
    jee->last_frame = &e->dummy_jlf;
}

static void pop_placeholder_frame(MIrestraT *ri, MIresolveT *e)
{
    JITEE *jee = EE2JITEE(ri->ee);
    jee->last_frame = reinterpret_cast<jit_last_frame *>((uintptr_t)e->dummy_jlf.prv & ~(uintptr_t)3);
    committed_code *t[1] = {e->dummy_cc};
    deregister_committed_code(t, 1);
}

void jit_preresolve_call_graph(MethodBlock *mb, method_unresolved_info *info, CRinfoT *crinfo, ExecEnv *ee)
{
    MIrestraT ri;
    memset(&ri, 0, sizeof ri);
    ri.ee = ee;
    ri.murinfo = info;
    ri.crinfo = crinfo;
    ri.resolusion = crinfo != nullptr && (crinfo->_cmp_attr & CMPATTR_enable_resolution) != 0;
    ri.can_be_inline = !request_ninlining(crinfo);
    size_t limit = (size_t)micntr_info.mi_bytecode_length_of_target_method;
    ri.buffer_size = (limit > mb->code_length ? limit : mb->code_length) + 1;
    size_t words = (ri.buffer_size + 31) / 32;
    ri.wsid = jit_wmem_init(4 * words * 4 + ri.buffer_size * 4 + 1024, FALSE);
    if (ri.wsid == nullptr)
        return;
    jmp_buf env;
    ri.exit = &env;
    if (setjmp(env) != 0) {
        // The pool ran out: take the placeholder frames off the thread, free the pool and leave
        // through the compilation's exit point.
        for (MIresolveT *e = ri.sp; e > ri.sp_top; e--)
            if (ri.resolusion)
                pop_placeholder_frame(&ri, e);
        jit_wmem_free(ri.wsid);
        jit_ee_tmp_ext_t *rec = jit_tmp_ext(ee);
        if (rec != nullptr && rec->p_env != nullptr)
            jit_stage_exit(JIT_WMEM_NOMEM);
        return;
    }
    ri.bv_bbstart = static_cast<BitvectorT>(walk_alloc(&ri, words * 4));
    ri.bv_reachable = static_cast<BitvectorT>(walk_alloc(&ri, words * 4));
    ri.bv_cattr = static_cast<BitvectorT>(walk_alloc(&ri, words * 4));
    ri.bv_working = static_cast<BitvectorT>(walk_alloc(&ri, words * 4));
    ri.pc_stack = static_cast<int32_t *>(walk_alloc(&ri, ri.buffer_size * 4));
    if (ri.resolusion)
        for (int i = 0; i < RESOLVE_STACK_SIZE; i++)
            ri.sp_top[i].dummy_cc = static_cast<committed_code *>(walk_alloc(&ri, sizeof(committed_code)));

    MIresolveT *top = &ri.sp_top[0];
    top->_callee_mb = nullptr;
    top->_mb = mb;
    top->_analysis_depth = 0;
    top->_is_within_virtual_call = FALSE;
    ri.sp = top;
    MImblistT *self = static_cast<MImblistT *>(walk_alloc(&ri, sizeof(MImblistT)));
    self->_mb = mb;
    self->_is_virtual_invocation = FALSE;
    self->_next = nullptr;
    ri.resolved_mb = self;
    resolve_a_method(top, &ri);
    while (ri.can_be_inline && ri.sp >= ri.sp_top) {
        MIresolveT *e = ri.sp;
        if (e->_callee_mb != nullptr && e + 1 < ri.sp_top + RESOLVE_STACK_SIZE) {
            MImblistT *c = e->_callee_mb;
            e->_callee_mb = c->_next;
            c->_next = ri.resolved_mb;
            ri.resolved_mb = c;
            MIresolveT *n = e + 1;
            n->_callee_mb = nullptr;
            n->_mb = c->_mb;
            n->_analysis_depth = e->_analysis_depth + 1;
            n->_is_within_virtual_call = e->_is_within_virtual_call || c->_is_virtual_invocation;
            assert(c->_mb->code_length < ri.buffer_size);
            ri.sp = n;
            if (ri.resolusion)
                push_placeholder_frame(&ri, n);
            resolve_a_method(n, &ri);
        } else {
            if (e != ri.sp_top && ri.resolusion)
                pop_placeholder_frame(&ri, e);
            ri.sp = e - 1;
        }
    }
    jit_wmem_free(ri.wsid);
}
