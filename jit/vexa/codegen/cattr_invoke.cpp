// Code attributes of invocations. The inliner has made one call record per call site, in pc
// order; the translation walks them with the cursor it is given, carries out the replacements
// decided for the site (eliminated calls, Math methods, the caller's class loader, trivial and
// empty callees, the reflective calls rewritten into their longer forms) and otherwise makes one
// invocation record whose opcode gives the result type and whose sub-operation the call kind.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"
#include "jit_cattr_gen.h"

namespace {

constexpr uint32_t MI_KIND = MIIATTR_INVOKE_OP_MASK;
constexpr uint32_t MI_CLASS_MASK = MIIATTR_CLASSIFY_MASK;
constexpr uint32_t MI_CALL_DECIDED = 0x60u;
constexpr uint32_t MI_TARGET_MASK = MIIATTR_TARGET_KIND_MASK;
constexpr uint32_t MI_TARGET_MB = MIIATTR_TARGET_MB;
constexpr uint32_t MI_TARGET_MISINFO = MIIATTR_TARGET_MISINFO;
constexpr uint32_t MI_DO_EXECUTION = MIIATTR_DO_EXECUTION;
constexpr uint32_t MI_ENABLE_INLINING = MIIATTR_ENABLE_INLINING;
constexpr uint32_t MI_EMPTY = MIIATTR_EMPTY;
constexpr uint32_t MI_TRIVIAL = MIIATTR_TRIVIAL;
constexpr uint32_t MI_RECEIVER = MIIATTR_CALL_KIND_MASK;
constexpr uint32_t MI_SPECIALIZED = MIIATTR_SPECIALIZED;
constexpr uint32_t MI_INLINED = MIIATTR_HAS_BEEN_INLINED;

constexpr uint32_t MI2_MATH = MIIATTR2_MATH_MASK;
constexpr uint32_t MI2_FORNAME = MIIATTR2_FORNAME;
constexpr uint32_t MI2_NEWINSTANCE = MIIATTR2_NEWINSTANCE;
constexpr uint32_t MI2_CALLER_LOADER = MIIATTR2_CALLER_CLASSLOADER;
constexpr uint32_t MI2_TARGET_DECIDED = MIIATTR2_DECIDE_TARGET_METHOD;
constexpr uint32_t MI2_CALL_TARGET = 0x400000u;
constexpr uint32_t MI2_ELIMINATED = 0x800000u;
constexpr uint32_t MI2_TRIVIAL_IN_PLACE = 0x40000000u;

constexpr uint32_t ATTR_TRIVIAL_CALLEE = 0x1000000u;
constexpr uint32_t ATTR_RARE_CALL = 0x8000000u;
constexpr uint16_t TAG2_CONST = 0x0008;
constexpr uint32_t UNRESOLVED_WORD = 0xDEADBEEFu;

void set_opc(CattrT ca, uint32_t opc)
{
    ca->attr = (ca->attr & ~0xFFu) | opc;
}

void set_sub_op(CattrT ca, uint32_t op)
{
    ca->attr = (ca->attr & ~0xF0000u) | ((op & 0xFu) << 16);
}

// A constant that pushes the class loader of cb: the constant is the class, the value the word
// at byte 8 of its record.
void class_loader_const(CattrT ca, ClassClass *cb)
{
    set_opc(ca, OPC_ACONST);
    ca->q.uraquad.reserved3.ptr = cb;
    ca->q.uraquad.reserved2 |= TAG2_CONST;
    ca->u.h.idx1 = 1;
    ca->q.uraquad.u1.s1.data19.cfload.classfieldload_offset_for_aconst = 8;
}

MethodBlock *decided_target(MIilistT *rec)
{
    switch (rec->_attr & MI_TARGET_MASK) {
    case MI_TARGET_MB: return rec->_m[0]._mb;
    case MI_TARGET_MISINFO: return rec->_m[0]._misinfo != nullptr ? rec->_m[0]._misinfo->_mb : nullptr;
    default: return nullptr;
    }
}

bool_t is_system_arraycopy(MethodBlock *imb)
{
    const char *cn = imb->member.clazz->name, *mn = imb->member.name;
    if (cn[0] != 'j' || strlen(cn) <= 10 || cn[10] != 'S' || mn[0] != 'a' || strlen(mn) <= 5 || mn[5] != 'c')
        return FALSE;
    return strcmp(cn, "java/lang/System") == 0 && strcmp(mn, "arraycopy") == 0 &&
           strcmp(imb->member.signature, "(Ljava/lang/Object;ILjava/lang/Object;II)V") == 0;
}

void append_unsolved_call(CattrGenT *g, MIilistT *rec)
{
    MIainfoT *ai = mi_ainfo(g->minfo);
    MIfcT *cache = &ai->_unsolved_vinvoke_cache;
    MImplistT *node = ai->_unused_mplist;
    if (node != nullptr)
        ai->_unused_mplist = node->_next;
    else
        node = static_cast<MImplistT *>(jit_wmem_alloc(TRUE, ai->_wsid, sizeof(MImplistT)));
    node->_next = nullptr;
    node->_mp = rec;
    node->_attr = (uint16_t)(1 - (cache->_attr & 0x1));
    if (cache->_head == nullptr) {
        assert(cache->_tail == nullptr);
        cache->_head = cache->_tail = node;
    } else {
        assert(cache->_tail != nullptr);
        cache->_tail->_next = node;
        cache->_tail = node;
    }
}

// The invocation record of a call of imb (null: compiled unresolved, by the signature's names).
JIT_Result_type make_invocation(CattrGenT *g, CattrT ca, MIilistT *rec, MethodBlock *imb, uint32_t cp_idx,
                                const char *clname, const char *name, const char *sig)
{
    BBattrT *bb = g->bbattr;
    MinfoT *minfo = g->minfo;
    if (bb->invocation_info == nullptr) {
        assert(!Has_invocations_bbattr(bb));
        bb->attr |= BBATTR_HAS_INVOCATIONS;
        bb->invocation_info = rec;
    } else {
        assert(Has_invocations_bbattr(bb));
    }
    bool_t resolved = imb != nullptr;
    if (resolved) {
        sig = imb->member.signature;
    }
    uint32_t kind = rec->_attr & MI_KIND;
    uint32_t a = resolved ? imb->args_size
                          : (uint32_t)get_method_args_size(minfo, sig) + ((rec->_attr & MI_RECEIVER) ? 1u : 0u);
    set_sub_op(ca, kind);
    if (rec->_attr & MI_TRIVIAL)
        ca->attr |= ATTR_TRIVIAL_CALLEE;
    if (resolved) {
        ca->q.uraquad.reserved3.ptr = imb;
        ca->u2.cb = imb->member.clazz;
    } else {
        ca->attr |= CATTR_UNRESOLVED;
        check_unresolved_method_invocation(ca, clname, name, sig);
        ca->q.uraquad.reserved3.imm32 = UNRESOLVED_WORD;
        ca->u2.fb = reinterpret_cast<FieldBlock *>((uintptr_t)UNRESOLVED_WORD);
    }
    switch (get_method_return_type(sig)) {
    case 'V': set_opc(ca, OPC_VINVOKE); break;
    case 'B': case 'C': case 'I': case 'S': case 'Z': set_opc(ca, OPC_IINVOKE); break;
    case '[': case 'L': set_opc(ca, OPC_AINVOKE); break;
    case 'J': set_opc(ca, OPC_LINVOKE); break;
    case 'F': set_opc(ca, OPC_FINVOKE); break;
    case 'D': set_opc(ca, OPC_DINVOKE); break;
    default:
        assert(0 && "0");
        return JIT_FAIL_RETURN;
    }
    ca->q.uraquad.u1.s1.data19.pc = (int32_t)g->pc;
    ca->u.h.idx1 = (uint16_t)cp_idx;
    uint32_t high = (kind == INVOKE_OP_INTERFACE || kind == INVOKE_OP_INTERFACE_QUICK) ? g->opcode[4] : 0u;
    ca->u.h.idx2 = (uint16_t)((a & 0xFFu) | (high << 8));
    if (bb->ext_attr & BBEXT_RARE_PATH)
        ca->attr |= ATTR_RARE_CALL;
    minfo->n_invoke++;
    if (a > minfo->max_nargments)
        minfo->max_nargments = (uint16_t)a;
    if (!resolved)
        minfo->method_attrib |= MATTR_UNRESOLVED;
    if (resolved && is_system_arraycopy(imb))
        minfo->call_System_arraycopy = TRUE;
    set_cattr_frame_index(g, ca);
    return JIT_SUCCESS_RETURN;
}

void shift_positions(CattrGenT *g, uint32_t before)
{
    int32_t d = (int32_t)(g->code_index - before);
    if (d != 0)
        update_pc2bb_table(g->pc2bb_table, g->bbattr->bb_id, g->pc, d, g->misinfo);
}

} // namespace

JIT_Result_type gen_invoke_cattr(CattrGenT *g)
{
    MinfoT *minfo = g->minfo;
    CattrT ca = g->cattr;
    const int op = g->opcode_cache[0];
    const uint8_t *c = g->opcode_cache;
    cp_item_type *cp = g->constant_pool;
    assert(g->mb->code_length - g->pc > 3 && "mbByteCodeLength(mb) - pc > 3");

    uint32_t cp_idx;
    MethodBlock *imb = nullptr;
    char *clname = nullptr, *name = nullptr, *sig = nullptr;
    switch (op) {
    case opc_invokevirtual:
    case opc_invokespecial:
    case opc_invokestatic:
    case opc_invokeinterface:
        cp_idx = ((uint32_t)c[1] << 8) | c[2];
        if (g->type_table[cp_idx] & CONSTANT_POOL_ENTRY_RESOLVED) {
            imb = cp[cp_idx].mb;
        } else {
            JIT_Result_type r = get_method_name_sig_and_clname(g->classdscr, cp_idx, minfo, FALSE, &name, &sig, &clname);
            assert(r == JIT_SUCCESS_RETURN);
            if (r != JIT_SUCCESS_RETURN)
                return JIT_FAIL_RETURN;
            imb = get_mb_under_java_lang(g->classdscr, &cp_idx, clname, name, sig, g->ee);
        }
        break;
    case opc_invokesuper_quick:
        cp_idx = ((uint32_t)c[1] << 8) | c[2];
        imb = g->classdscr->superclass->methodtable->methods[cp_idx];
        break;
    case opc_invokevirtual_quick:
    case opc_invokevirtualobject_quick:
        cp_idx = c[2];
        assert(g->type_table[cp_idx] & CONSTANT_POOL_ENTRY_RESOLVED);
        imb = cp[cp_idx].mb;
        break;
    default:   // invokestatic_quick, invokenonvirtual_quick, invokevirtual_quick_w, invokeinterface_quick
        cp_idx = ((uint32_t)c[1] << 8) | c[2];
        assert(g->type_table[cp_idx] & CONSTANT_POOL_ENTRY_RESOLVED);
        imb = cp[cp_idx].mb;
        if (op == opc_invokevirtual_quick_w && (imb->member.clazz->access & ACC_INTERFACE)) {
            // An interface method reached through a class: no method-table slot to call
            // through, so the call goes as an unresolved one (see get_invoke_op).
            JIT_Result_type r = get_method_name_sig_and_clname(g->classdscr, cp_idx, minfo, FALSE, &name, &sig, &clname);
            if (r != JIT_SUCCESS_RETURN)
                return JIT_FAIL_RETURN;
            imb = nullptr;
        }
        break;
    }
    if (imb != nullptr) {
        clname = imb->member.clazz->name;
        name = imb->member.name;
        sig = imb->member.signature;
    }

    MIilistT *rec = *g->mp;
    assert(rec != nullptr && rec->_pos._pc <= (int32_t)g->pc);
    while (rec != nullptr && rec->_pos._pc < (int32_t)g->pc) {
        rec->_attr &= ~(MI_DO_EXECUTION | MI_ENABLE_INLINING);
        rec = rec->_next;
    }
    assert(rec != nullptr && rec->_pos._pc == (int32_t)g->pc);
    if (rec == nullptr || rec->_pos._pc != (int32_t)g->pc)
        return JIT_FAIL_RETURN;
    *g->mp = rec->_next;
    assert(g->pc2bb_table[g->pc].bb_no == (uint32_t)g->bbattr->bb_id && g->pc2bb_table[g->pc].offset == g->code_index);
    update_location_info_of_method_invocation_info(rec, g->pc2bb_table, minfo);

    const bool_t specialized = (rec->_attr & MI_SPECIALIZED) != 0;
    if (rec->_attr2 & MI2_ELIMINATED) {
        set_opc(ca, OPC_OTHER);
        set_sub_op(ca, OTHERS_OP_NOP);
        return JIT_SUCCESS_RETURN;
    }
    if (rec->_attr2 & MI2_MATH) {
        int32_t math = (int32_t)(rec->_attr2 & MI2_MATH);
        if (set_cattr_as_Math_class_method_invocation(ca, math) == nullptr)
            return JIT_FAIL_RETURN;
        // exp and log work with one more double on the stack than their argument
        if ((math == MI_MATH_ID_exp_D_D || math == MI_MATH_ID_log_D_D) && *g->n_inc_maxstack < 2)
            *g->n_inc_maxstack = 2;
        rec->_attr |= MI_INLINED;
        set_cattr_frame_index(g, ca);
        return JIT_SUCCESS_RETURN;
    }
    if (g->caller_mb != nullptr && (rec->_attr2 & MI2_CALLER_LOADER)) {
        class_loader_const(ca, g->caller_mb->member.clazz);
        rec->_attr |= MI_INLINED;
        set_cattr_frame_index(g, ca);
        return JIT_SUCCESS_RETURN;
    }
    if ((rec->_attr2 & MI2_TRIVIAL_IN_PLACE) && !specialized &&
        is_bytecode_inlinable_triv_method(rec, mi_ainfo(minfo))) {
        uint32_t before = g->code_index;
        if (set_cattr_as_trivial_method(rec, &g->ca_table[g->code_index], &g->code_index, g->n_inc_maxstack, minfo) !=
            JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        rec->_attr |= MI_INLINED;
        shift_positions(g, before);
        return JIT_SUCCESS_RETURN;
    }
    if ((rec->_attr & MI_EMPTY) && (rec->_attr & MI_ENABLE_INLINING) && !specialized) {
        uint32_t before = g->code_index;
        if (set_cattr_as_empty_method(rec, &g->ca_table[g->code_index], &g->code_index, minfo) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        rec->_attr |= MI_INLINED;
        shift_positions(g, before);
        return JIT_SUCCESS_RETURN;
    }
    if (rec->_attr2 & (MI2_FORNAME | MI2_NEWINSTANCE)) {
        bool_t forname = (rec->_attr2 & MI2_FORNAME) != 0;
        MethodBlock *longer = forname ? get_forName0() : get_newInstance1();
        if (longer == nullptr || g->code_index + 2 >= g->ca_table_size)
            return JIT_FAIL_RETURN;
        if (forname) {
            set_opc(ca, OPC_ICONST);
            ca->q.uraquad.reserved3.imm32 = 1;
        } else {
            set_opc(ca, OPC_ACONST);
            ca->q.uraquad.reserved3.ptr = g->classdscr;
        }
        ca->q.uraquad.reserved2 |= TAG2_CONST;
        ca->u.h.idx1 = 0;
        set_cattr_frame_index(g, ca);
        CattrT loader = g->ca_table[g->code_index + 1];
        clear_cattr(loader, (int32_t)g->pc);
        class_loader_const(loader, g->classdscr);
        set_cattr_frame_index(g, loader);
        CattrT call = g->ca_table[g->code_index + 2];
        clear_cattr(call, (int32_t)g->pc);
        rec->_attr |= MI_INLINED;
        update_pc2bb_table(g->pc2bb_table, g->bbattr->bb_id, g->pc, 2, g->misinfo);
        g->code_index += 2;
        if (*g->n_inc_maxstack < 2)
            *g->n_inc_maxstack = 2;
        return make_invocation(g, call, rec, longer, 0, nullptr, nullptr, nullptr);
    }

    if ((rec->_attr & MI_DO_EXECUTION) && !(rec->_attr2 & MI2_TARGET_DECIDED))
        append_unsolved_call(g, rec);
    // A super call goes through its slot in the superclass of the method's own class, and what
    // it calls is the method that class has there (the quickened form names that one already).
    if ((op == opc_invokespecial || op == opc_invokesuper_quick) && (rec->_attr & MI_KIND) == INVOKE_OP_SUPER_QUICK &&
        imb != nullptr) {
        cp_idx = imb->member.offset;
        if (op == opc_invokespecial)
            imb = JIT_quickSelectionSuperMethod(g->mb, imb);
    }
    if (imb != nullptr && (rec->_attr & MI_TARGET_MASK) == 0) {
        assert(rec->_m[0]._sig == nullptr || strcmp(rec->_m[0]._sig->_signature, imb->member.signature) == 0);
        imb = nullptr;
    } else {
        MethodBlock *t = decided_target(rec);
        if (t != nullptr && t != imb && !specialized && (rec->_attr & MI_CLASS_MASK) == MI_CALL_DECIDED) {
            imb = t;
            cp_idx = 0;
        } else if (t != nullptr && (rec->_attr2 & MI2_CALL_TARGET)) {
            imb = t;
            cp_idx = 0;
        }
    }
    return make_invocation(g, ca, rec, imb, cp_idx, clname, name, sig);
}
