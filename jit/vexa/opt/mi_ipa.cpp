// Store summaries of called methods, made on demand once per method and compilation: the callee's
// bytecode is scanned for field, static and array-element stores, throws and calls, and the
// summaries of the callees it reaches without dispatch are added. A dispatched call, a method that
// cannot be scanned, a cycle of calls, and code after which other threads' stores may show (a
// monitor, a volatile field, a class initialisation) give the conservative answer: every kind.
#include "jit_ipa.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_compile.h"
#include "jit_options.h"

namespace {

// Static calls are followed this deep; a deeper callee counts as storing every kind.
constexpr int IPA_MAX_DEPTH = 16;

enum : uint8_t { IPA_EXAMINED = 0x80 };

// Per bytecode: a negative second byte marks the bytecodes the scan examines.
struct opc_action_table {
    int8_t a[256][2];
    constexpr opc_action_table() : a{}
    {
        const int examined[] = {
            // array stores
            79, 80, 81, 82, 83, 84, 85, 86,
            // field and static stores, plain and quick
            opc_putfield, opc_putstatic, opc_putfield_quick, opc_putfield2_quick, opc_putstatic_quick,
            opc_putstatic2_quick, opc_putfield_quick_w,
            // field and static loads (volatile fields, class initialisation), plain and quick
            opc_getfield, opc_getstatic, opc_getfield_quick, opc_getfield2_quick, opc_getstatic_quick,
            opc_getstatic2_quick, opc_getfield_quick_w,
            // calls
            opc_invokevirtual, opc_invokespecial, opc_invokestatic, opc_invokeinterface, opc_invokevirtual_quick,
            opc_invokenonvirtual_quick, opc_invokesuper_quick, opc_invokestatic_quick, opc_invokeinterface_quick,
            opc_invokevirtualobject_quick, opc_invokevirtual_quick_w,
            // allocation (class initialisation), monitors, throws
            opc_new, opc_new_quick, opc_monitorenter, opc_monitorexit, opc_athrow,
            // lengths only
            opc_tableswitch, opc_lookupswitch, opc_tableswitch_quick, opc_lookupswitch_quick, opc_wide,
            // reserved: never in a method that can be scanned
            opc_xxxunusedxxx, opc_breakpoint, 248, 249, 250, 251, 252, 253, 254, 255,
        };
        for (int op : examined)
            a[op][1] = -1;
    }
};
constexpr opc_action_table ipa_opc_action;

// What one scanned instruction asks of the summary.
uint32_t store_kind(int32_t place, const char *sig)
{
    int32_t type = sig != nullptr ? ipa_signature_type(sig[0]) : -1;
    return type < 0 ? IPAst_ALL_KINDS : IPAst_KIND(place, type);
}

uint32_t be32(const unsigned char *p) { return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]; }

MethodBlock *method_of(const IPAminfoT *mip) { return mip->misinfo->_mb; }

// The class's initialised state as the compiling thread sees it.
bool_t class_initialised(ClassClass *cb)
{
    if (cb->shared_class_id != 0)
        return (lumora_EE()->cl_thread_local.class_mirrors[cb->shared_class_id]->mirrored_data.mirrored_state &
                MIRRORED_INITIALIZED) != 0;
    return (cb->mirrored_data.mirrored_state & MIRRORED_INITIALIZED) != 0;
}

void *class_loader(ClassClass *cb)
{
    if (cb->shared_class_id != 0)
        return lumora_EE()->cl_thread_local.class_mirrors[cb->shared_class_id]->mirrored_data.loader;
    return cb->mirrored_data.loader;
}

bool_t is_bootstrap_arraycopy(MethodBlock *mb)
{
    ClassClass *cb = mb->member.clazz;
    return class_loader(cb) == nullptr && strcmp(cb->name, "java/lang/System") == 0 &&
           strcmp(mb->member.name, "arraycopy") == 0 &&
           strcmp(mb->member.signature, "(Ljava/lang/Object;ILjava/lang/Object;II)V") == 0;
}

// A field access after which the callee's effects are not its stores alone: a volatile field, or
// one whose class may be initialised by the access (a static of a class not initialised yet), or
// one not resolved yet.
bool_t field_needs_everything(IPAminfoT *mip, uint32_t cpindex, bool_t is_static)
{
    cp_item_type *e = ipa_get_resolved(mip, (int32_t)cpindex, CONSTANT_Fieldref);
    if (e == nullptr)
        return TRUE;
    FieldBlock *fb = e->fb;
    if (fb->access & ACC_VOLATILE)
        return TRUE;
    return is_static && fb->clazz != method_of(mip)->member.clazz && !class_initialised(fb->clazz);
}

// The store a put instruction makes, every kind when its field cannot be told.
uint32_t put_kind(IPAminfoT *mip, uint32_t cpindex, bool_t is_static)
{
    ClassClass *cb = method_of(mip)->member.clazz;
    if (cpindex == 0 || cpindex >= cb->constantpool_count ||
        CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, cpindex) != CONSTANT_Fieldref)
        return IPAst_EVERYTHING;
    const char *sig = get_field_signature(cb, cpindex, mip->root_minfo, FALSE);
    if (sig == nullptr)
        return IPAst_EVERYTHING;
    return store_kind(is_static ? IPAst_PLACE_STATIC : IPAst_PLACE_FIELD, sig);
}

// The length of a switch at pc (opcode included).
uint32_t switch_length(const unsigned char *code, uint32_t pc, bool_t table)
{
    uint32_t at = (pc + 4) & ~3u;
    if (table) {
        int32_t low = (int32_t)be32(code + at + 4), high = (int32_t)be32(code + at + 8);
        return at + 16 + 4 * (uint32_t)(high - low) - pc;
    }
    return at + 8 + 8 * be32(code + at + 4) - pc;
}

bool_t is_interface_invoke(int32_t op)
{
    return op == opc_invokeinterface || op == opc_invokeinterface_quick;
}

// Records one call of the scan; FALSE when the scan cannot go on.
bool_t scan_call(IPAminfoT *mip, int32_t op, uint32_t pc, uint32_t w, bool_t in_athrow_block, uint32_t *local)
{
    MethodBlock *mb = method_of(mip);
    ClassClass *cb = mb->member.clazz;
    uint32_t index = (op == opc_invokevirtual_quick || op == opc_invokevirtualobject_quick) ? ((w >> 8) & 0xFFu)
                                                                                           : ((w >> 8) & 0xFFFFu);
    MethodBlock *target = nullptr;
    if (op == opc_invokesuper_quick) {
        ClassClass *super = cb->superclass;
        if (super != nullptr && super->methodtable != nullptr && index < super->methodtable_size)
            target = super->methodtable->methods[index];
    } else {
        if (index == 0 || index >= cb->constantpool_count)
            return FALSE;
        uint8_t type = CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, index);
        if (type != CONSTANT_Methodref && type != CONSTANT_InterfaceMethodref)
            return FALSE;
        char *name = nullptr, *sig = nullptr, *cname = nullptr;
        if (get_method_name_sig_and_clname(cb, index, mip->root_minfo, FALSE, &name, &sig, &cname) != JIT_SUCCESS_RETURN ||
            sig == nullptr)
            return FALSE;
        assert(sig[0] == '(');
        cp_item_type *e = ipa_get_resolved(mip, (int32_t)index, type);
        target = e != nullptr ? e->mb : nullptr;
        if (target != nullptr && op == opc_invokespecial)
            target = super_call_target(cb, target);
    }
    if (!in_athrow_block) {
        if (ipa_is_polymorphic(mip, op, target))
            *local = IPAst_EVERYTHING;
        else if (op == opc_invokestatic && target != nullptr && target->member.clazz != cb &&
                 !class_initialised(target->member.clazz))
            *local = IPAst_EVERYTHING;   // the call may initialise the callee's class
    }
    return ipa_newnode(mip, IPA_NODE_CALL, (int32_t)pc, (uint16_t)index, target, FALSE) >= 0;
}

} // namespace

int32_t ipa_signature_type(char c)
{
    switch (c) {
    case 'J': return 0;
    case 'I': return 1;
    case 'Z': return 2;
    case 'B': return 3;
    case 'S': return 4;
    case 'C': return 5;
    case 'F': return 6;
    case 'D': return 7;
    case 'L': return 8;
    case '[': return 9;
    default: return -1;
    }
}

// ---------------------------------------------------------------------------------------
// Queries

IPAstinfoT ipa_check_stored(MinfoT *root_minfo, ExecEnv *ee, MethodBlock *target_mb, IPAstinfoT st_mask,
                            uint32_t flags)
{
    CRinfoT *cr = root_minfo->_crinfo;
    if (cr_option(cr, "NIPA") || (optionsSet.compile && queryOption("NIPA_ST")))
        return st_mask;
    IPAstinfoT stinfo = ipa_get_stinfo(root_minfo, target_mb, nullptr, ee, 0);
    assert(stinfo & IPAst_Is_VALID);
    if ((flags & IPA_FLAG_IN_TRY) && (stinfo & IPAst_MAY_THROW))
        stinfo = IPAst_EVERYTHING;
    return st_mask & stinfo;
}

IPAstinfoT ipa_get_stinfo(MinfoT *root_minfo, MethodBlock *mb, MIsinfoT *caller_misinfo, ExecEnv *ee, int adepth)
{
    auto valid_summary = [&]() -> IPAsummaryT * {
        MIsinfoT *s = mb != nullptr ? search_existing_misinfo(root_minfo, mb) : nullptr;
        IPAsummaryT *ipa = s != nullptr ? static_cast<IPAsummaryT *>(s->_ipa_info) : nullptr;
        return ipa != nullptr && (ipa->stinfo & IPAst_Is_VALID) ? ipa : nullptr;
    };
    if (IPAsummaryT *ipa = valid_summary())
        return ipa->stinfo;
    if (adepth <= IPA_MAX_DEPTH) {
        ipa_analyze_a_method(root_minfo, mb, caller_misinfo, ee, adepth);
        if (IPAsummaryT *ipa = valid_summary())
            return ipa->stinfo;
    }
    if (mb != nullptr && is_bootstrap_arraycopy(mb))
        return IPAst_ALL_ELEMENTS | IPAst_MAY_THROW | IPAst_Is_VALID;
    return 0xffffffffu;
}

IPAescsummT ipa_analyze_a_method(MinfoT *root_minfo, MethodBlock *mb, MIsinfoT *caller_misinfo, ExecEnv *ee,
                                 int adepth)
{
    if (mb == nullptr)
        return 0;
    if (mb->member.access & (ACC_NATIVE | ACC_ABSTRACT))
        return IPAesc_STARTED;
    MIainfoT *ai = mi_ainfo(root_minfo);
    MIsinfoT *s = search_existing_misinfo(root_minfo, mb);
    if (s == nullptr)
        s = mi_traverse_a_method(root_minfo, mb, caller_misinfo, ee, adepth);
    if (s == nullptr)
        return 0;
    assert(s->_n_invoke >= 0 && s->_bb_boundaries != nullptr && s->_bc_boundaries != nullptr && s->_mb == mb);
    IPAsummaryT *ipa = static_cast<IPAsummaryT *>(s->_ipa_info);
    if (ipa == nullptr) {
        ipa = static_cast<IPAsummaryT *>(jit_wmem_alloc(FALSE, ai->_wsid, sizeof(IPAsummaryT)));
        if (ipa == nullptr)
            return 0;
        memset(ipa, 0, sizeof *ipa);
        ipa->misinfo = s;
        s->_ipa_info = ipa;
    }
    if (ipa->escsumm & IPAesc_STARTED)
        return ipa->escsumm;
    MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
    IPAminfoT *mip = static_cast<IPAminfoT *>(jit_wmem_alloc(TRUE, pool, sizeof(IPAminfoT)));
    memset(mip, 0, sizeof *mip);
    mip->root_minfo = root_minfo;
    mip->misinfo = s;
    mip->wsid = pool;
    IPAescsummT result = 0;
    ipa->escsumm = IPAesc_STARTED;
    if (ipa_mip_init(mip, pool, adepth) == JIT_SUCCESS_RETURN) {
        ipa_mark_objarg(mip);
        if (ipa_scancode(mip, ee) == JIT_SUCCESS_RETURN && ipa_summarize_stinfo(mip, ee, adepth) == JIT_SUCCESS_RETURN)
            result = ipa->escsumm | IPAesc_STARTED;
    }
    jit_wmem_free(pool);
    return result;
}

// ---------------------------------------------------------------------------------------
// The analysis of one method

JIT_Result_type ipa_mip_init(IPAminfoT *mip, MEM_CTR_ID_T wsid, int adepth)
{
    (void)adepth;
    MethodBlock *mb = method_of(mip);
    assert(mb->args_size <= mb->nlocals || mb->nlocals == 0);
    int32_t nlocals = mb->nlocals > mb->args_size ? mb->nlocals : mb->args_size;
    mip->ipa_nnodes = nlocals + ipa_calc_ninvnodes(mip) + 4;
    mip->ipa_nodes = static_cast<IPAnodeT *>(jit_wmem_alloc(FALSE, wsid, (size_t)mip->ipa_nnodes * sizeof(IPAnodeT)));
    if (mip->ipa_nodes == nullptr)
        return JIT_FAIL_RETURN;
    memset(mip->ipa_nodes, 0, (size_t)mip->ipa_nnodes * sizeof(IPAnodeT));
    mip->ipa_nextnew = mip->ipa_nextinv = nlocals + 4;
    mip->ipa_sp = 0;
    return JIT_SUCCESS_RETURN;
}

int32_t ipa_mark_objarg(IPAminfoT *mip)
{
    MethodBlock *mb = method_of(mip);
    const char *p = mb->member.signature;
    assert(p[0] == '(');
    int32_t n = 0, slot = 0;
    auto mark = [&](int32_t node) {
        if (node < mip->ipa_nnodes)
            mip->ipa_nodes[node].info = IPA_NODE_OBJECT;
        n++;
    };
    if (!(mb->member.access & ACC_STATIC))
        mark(4 + slot++);
    for (p++; *p != ')' && *p != '\0'; p++) {
        char c = *p;
        if (c == 'L' || c == '[') {
            mark(4 + slot++);
            while (*p == '[')
                p++;
            if (*p == 'L')
                while (*p != ';' && *p != '\0')
                    p++;
        } else {
            slot += (c == 'J' || c == 'D') ? 2 : 1;
        }
    }
    if (*p == ')' && (p[1] == 'L' || p[1] == '['))
        mark(3);
    return n;
}

int32_t ipa_newnode(IPAminfoT *mip, int16_t info, int32_t pc, uint16_t cpindex, void *target, bool_t isesc)
{
    (void)isesc;
    assert(info == IPA_NODE_CALL);
    if (mip->ipa_nextinv >= mip->ipa_nnodes)
        return -1;
    int32_t k = mip->ipa_nextinv++;
    IPAnodeT *n = &mip->ipa_nodes[k];
    n->info = info;
    n->pc = pc;
    n->cpindex = cpindex;
    n->target = target;
    return k;
}

cp_item_type *ipa_get_resolved(IPAminfoT *mip, int32_t cpindex, int32_t resolve_type)
{
    ClassClass *cb = method_of(mip)->member.clazz;
    if (cpindex <= 0 || cpindex >= cb->constantpool_count)
        return nullptr;
    cp_item_type *cp = cb->constantpool;
    uint8_t type = CONSTANT_POOL_TYPE_TABLE(cp)[cpindex];
    if ((type & CONSTANT_POOL_ENTRY_TYPEMASK) != resolve_type || !(type & CONSTANT_POOL_ENTRY_RESOLVED))
        return nullptr;
    return &cp[cpindex];
}

bool_t ipa_is_polymorphic(IPAminfoT *mip, int32_t opc, MethodBlock *imb)
{
    (void)mip;
    if (imb == nullptr || is_interface_invoke(opc))
        return TRUE;
    if (opc == opc_invokevirtual || opc == opc_invokevirtual_quick || opc == opc_invokevirtualobject_quick ||
        opc == opc_invokevirtual_quick_w)
        return !cbIsFinal(imb->member.clazz) && !(imb->member.access & (ACC_PRIVATE | ACC_FINAL));
    return FALSE;
}

bool_t ipa_in_try_region(IPAminfoT *mip, int32_t pc)
{
    MethodBlock *mb = method_of(mip);
    for (int i = 0; i < mb->exception_table_length; i++) {
        const CatchFrame *cf = &mb->exception_table[i];
        if ((int32_t)cf->start_pc <= pc && pc < (int32_t)cf->end_pc)
            return TRUE;
    }
    return FALSE;
}

bool_t ipa_in_uncaught_athrow(IPAminfoT *mip, int32_t pc)
{
    if (ipa_in_try_region(mip, pc))
        return FALSE;
    MethodBlock *mb = method_of(mip);
    const MIsinfoT *s = mip->misinfo;
    uint32_t len = mb->code_length;
    uint32_t end = (uint32_t)pc + 1;
    while (end < len && !BV_IS_SET(s->_bb_boundaries, end))
        end++;
    uint32_t last = end - 1;
    return BV_IS_SET(s->_bc_boundaries, last) && mb->code[last] == opc_athrow;
}

int32_t ipa_calc_ninvnodes(IPAminfoT *mip)
{
    return mip->misinfo->_n_invoke;
}

JIT_Result_type ipa_scancode(IPAminfoT *mip, ExecEnv *ee)
{
    MethodBlock *mb = method_of(mip);
    const MIsinfoT *s = mip->misinfo;
    const unsigned char *code = mb->code;
    uint32_t len = mb->code_length;
    // A synchronized method lets other threads' stores show at its monitor.
    uint32_t local = (mb->member.access & ACC_SYNCHRONIZED) ? IPAst_ALL_KINDS : 0;
    bool_t reachable = TRUE, athrow_block = FALSE;
    for (uint32_t pc = 0; pc < len;) {
        if (pc == 0 || BV_IS_SET(s->_bb_boundaries, pc)) {
            reachable = pc == 0 || BV_IS_SET(s->_reachable_bb_boundaries, pc);
            athrow_block = reachable && ipa_in_uncaught_athrow(mip, (int32_t)pc);
        }
        uint32_t w = len - pc >= 4 ? fetch_bytecode_word(ee, code, len, pc) : (uint32_t)code[pc] << 24;
        int32_t op = (int32_t)(w >> 24);
        uint32_t length = opcode_length[op];
        if (ipa_opc_action.a[op][1] < 0) {
            bool_t room = len - pc >= 4;
            switch (op) {
            case 79: case 80: case 81: case 82: case 83: case 84: case 85: case 86:
                if (reachable && !athrow_block) {
                    static const char elem[] = {'I', 'J', 'F', 'D', 0, 0, 'C', 'S'};
                    if (op == 83)
                        local |= IPAst_KIND(IPAst_PLACE_ELEMENT, 8) | IPAst_KIND(IPAst_PLACE_ELEMENT, 9);
                    else if (op == 84)
                        local |= IPAst_KIND(IPAst_PLACE_ELEMENT, 2) | IPAst_KIND(IPAst_PLACE_ELEMENT, 3);
                    else
                        local |= store_kind(IPAst_PLACE_ELEMENT, &elem[op - 79]);
                }
                break;
            case opc_putfield: case opc_putfield_quick_w: case opc_putfield_quick: case opc_putfield2_quick:
            case opc_putstatic: case opc_putstatic_quick: case opc_putstatic2_quick: {
                if (!reachable || athrow_block || !room)
                    break;
                bool_t quick = op == opc_putfield_quick || op == opc_putfield2_quick;
                bool_t is_static = op == opc_putstatic || op == opc_putstatic_quick || op == opc_putstatic2_quick;
                uint32_t index = quick ? ((w >> 8) & 0xFFu) : ((w >> 8) & 0xFFFFu);
                uint32_t kind = put_kind(mip, index, is_static);
                if (kind == IPAst_EVERYTHING)
                    return JIT_FAIL_RETURN;   // the field's signature cannot be had
                local |= kind;
                if (field_needs_everything(mip, index, is_static))
                    local |= IPAst_ALL_KINDS;
                break;
            }
            case opc_getfield: case opc_getfield_quick_w: case opc_getfield_quick: case opc_getfield2_quick:
            case opc_getstatic: case opc_getstatic_quick: case opc_getstatic2_quick: {
                if (!reachable || athrow_block)
                    break;
                bool_t quick = op == opc_getfield_quick || op == opc_getfield2_quick;
                bool_t is_static = op == opc_getstatic || op == opc_getstatic_quick || op == opc_getstatic2_quick;
                uint32_t index = quick ? ((w >> 8) & 0xFFu) : ((w >> 8) & 0xFFFFu);
                if (!room || field_needs_everything(mip, index, is_static))
                    local |= IPAst_ALL_KINDS;
                break;
            }
            case opc_new: case opc_new_quick: {
                if (!reachable || athrow_block)
                    break;
                cp_item_type *e = room ? ipa_get_resolved(mip, (int32_t)((w >> 8) & 0xFFFFu), CONSTANT_Class) : nullptr;
                if (e == nullptr || (e->clazz != mb->member.clazz && !class_initialised(e->clazz)))
                    local |= IPAst_ALL_KINDS;
                break;
            }
            case opc_monitorenter: case opc_monitorexit:
                if (reachable && !athrow_block)
                    local |= IPAst_ALL_KINDS;
                break;
            case opc_athrow:
                if (reachable)
                    local |= IPAst_MAY_THROW;
                mip->ipa_sp = 0;
                break;
            case opc_invokevirtual: case opc_invokespecial: case opc_invokestatic: case opc_invokeinterface:
            case opc_invokevirtual_quick: case opc_invokenonvirtual_quick: case opc_invokesuper_quick:
            case opc_invokestatic_quick: case opc_invokeinterface_quick: case opc_invokevirtualobject_quick:
            case opc_invokevirtual_quick_w:
                if (reachable && room && !scan_call(mip, op, pc, w, athrow_block, &local))
                    return JIT_FAIL_RETURN;
                break;
            case opc_tableswitch: case opc_tableswitch_quick:
                length = switch_length(code, pc, TRUE);
                break;
            case opc_lookupswitch: case opc_lookupswitch_quick:
                length = switch_length(code, pc, FALSE);
                break;
            case opc_wide:
                length = pc + 1 < len && code[pc + 1] == opc_iinc ? 6 : 4;
                break;
            case opc_xxxunusedxxx: case 255:
                length = 1;
                break;
            default:
                fprintf(stderr, "ipa_scancode: unlisted code %d at %d\n", op, (int)pc);
                return JIT_FAIL_RETURN;
            }
        }
        if (length == 0 || pc + length > len)
            return JIT_FAIL_RETURN;
        pc += length;
    }
    static_cast<IPAsummaryT *>(mip->misinfo->_ipa_info)->stinfo_local = local | IPAst_Is_VALID;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type ipa_summarize_stinfo(IPAminfoT *mip, ExecEnv *ee, int adepth)
{
    IPAsummaryT *ipa = static_cast<IPAsummaryT *>(mip->misinfo->_ipa_info);
    assert(ipa->stinfo_local & IPAst_Is_VALID);
    IPAstinfoT stinfo = ipa->stinfo_local & ~IPAst_Is_VALID;
    [[maybe_unused]] MethodBlock *mb = method_of(mip);
    for (int32_t k = mip->ipa_nextnew; k < mip->ipa_nextinv && (stinfo & IPAst_EVERYTHING) != IPAst_EVERYTHING; k++) {
        const IPAnodeT *n = &mip->ipa_nodes[k];
        assert(n->info == IPA_NODE_CALL && n->pc >= 0 && (uint32_t)n->pc < mb->code_length);
        if (ipa_in_uncaught_athrow(mip, n->pc))
            continue;
        if (n->target == nullptr)
            return JIT_FAIL_RETURN;
        IPAstinfoT callee = ipa_get_stinfo(mip->root_minfo, static_cast<MethodBlock *>(n->target), mip->misinfo, ee,
                                           adepth + 1);
        stinfo |= callee & IPAst_EVERYTHING;
        if ((callee & IPAst_MAY_THROW) && ipa_in_try_region(mip, n->pc))
            stinfo = IPAst_EVERYTHING;
    }
    ipa->stinfo = stinfo | IPAst_Is_VALID;
    return JIT_SUCCESS_RETURN;
}
