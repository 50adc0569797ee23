// Parameters of call sites: their types, the local each callee argument slot takes in the caller
// once the body is inlined, the renumbering of sites nested in an inlined body, and the code that
// passes the stacked arguments into the inlined body's locals.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_frontend.h"

namespace {

// Parameter type classes (low byte) and their two-word flag.
constexpr uint16_t PTYPE_REF = 0x00, PTYPE_INT = 0x11, PTYPE_FLOAT = 0x22, PTYPE_LONG = 0x53, PTYPE_DOUBLE = 0x64;

constexpr uint8_t xstore_table[5] = {OPC_ASTORE, OPC_ISTORE, OPC_FSTORE, OPC_LSTORE, OPC_DSTORE};

uint16_t type_class(char c)
{
    switch (c) {
    case 'B': case 'C': case 'I': case 'S': case 'Z': return PTYPE_INT;
    case 'F': return PTYPE_FLOAT;
    case 'J': return PTYPE_LONG;
    case 'D': return PTYPE_DOUBLE;
    default: return PTYPE_REF;
    }
}

int32_t param_words(uint16_t attr) { return (attr & MIPATTR_TWO_WORDS) ? 2 : 1; }

// The signature elements of `sig` ("(...)R"), one type class each, into `out` (when given);
// the count.
int32_t signature_params(const char *sig, uint16_t *out)
{
    int32_t n = 0;
    assert(sig[0] == '(');
    for (const char *p = sig + 1; *p != ')' && *p != '\0'; p++) {
        char c = *p;
        while (*p == '[')
            p++;
        if (*p == 'L')
            while (*p != ';' && *p != '\0')
                p++;
        if (out != nullptr)
            out[n] = c == '[' ? PTYPE_REF : type_class(c);
        n++;
    }
    return n;
}

// A new record of the call at bytecode position `pc` of the calling method.
CattrT fresh_cattr(MinfoT *minfo, int32_t pc)
{
    CattrT ca = alloc_a_cattr_single(minfo);
    clear_cattr(ca, pc);
    return ca;
}

void set_op(CattrT ca, uint32_t opc, uint32_t sub)
{
    ca->attr = (ca->attr & ~0xF00FFu) | opc | ((sub & 0xFu) << 16);
}

} // namespace

void analyze_an_invocation_parameter_type(MIilistT *mp, MIainfoT *miainfo)
{
    MethodBlock *target = target_mb_milist(mp);
    assert(target != nullptr && target->member.signature[0] == '(');
    MIpinfoT *pi = static_cast<MIpinfoT *>(jit_wmem_alloc(TRUE, miainfo->_wsid, sizeof(MIpinfoT)));
    memset(pi, 0, sizeof *pi);
    pi->_lvar_offset = -1;
    pi->_param0_info._lvidx = -1;
    pi->_sf_suppl_index = SF_SUPPL_NOT_SET;
    mp->_param_info = pi;
    if (target->args_size == 0) {
        pi->_lvar_conv_attr = static_cast<uint8_t *>(jit_wmem_alloc(TRUE, miainfo->_wsid, 1));
        pi->_lvar_conv_attr[0] = 0;
        pi->_lvar_conv_table = static_cast<MIconvT *>(jit_wmem_alloc(TRUE, miainfo->_wsid, sizeof(MIconvT)));
        pi->_lvar_conv_table[0]._lvidx = -1;
        return;
    }
    bool_t receiver = Get_call_kind_milist(mp) != MICALL_STATIC;
    int32_t n = signature_params(target->member.signature, nullptr) + (receiver ? 1 : 0);
    assert(n <= target->args_size);
    pi->_n_param = (uint16_t)n;
    pi->_parameter_attr = static_cast<uint16_t *>(jit_wmem_alloc(TRUE, miainfo->_wsid, (size_t)n * sizeof(uint16_t)));
    pi->_parameter_pos = static_cast<MIposT *>(jit_wmem_alloc(TRUE, miainfo->_wsid, (size_t)n * sizeof(MIposT)));
    memset(pi->_parameter_pos, 0, (size_t)n * sizeof(MIposT));
    if (receiver)
        pi->_parameter_attr[0] = PTYPE_REF;
    signature_params(target->member.signature, pi->_parameter_attr + (receiver ? 1 : 0));
    for (int32_t i = 0; i < n; i++)
        if ((pi->_parameter_attr[i] & 0x7) >= 3)
            pi->_parameter_attr[i] |= MIPATTR_TWO_WORDS;
}

void parameter_analysis_on_bytecode_for_common_information(MIsinfoT *misinfo, MIainfoT *miainfo)
{
    assert(misinfo->_callee_list != nullptr);
    CRinfoT *cr = miainfo->_crinfo_cache;
    bool_t contexts = cr != nullptr && cr->_mccinfo != nullptr;
    for (MIilistT *mp = misinfo->_callee_list; mp != nullptr; mp = mp->_next) {
        bool_t has_target = target_mb_milist(mp) != nullptr;
        if (!has_target || !((contexts) || Is_do_execution_milist(mp) ||
                             Get_invoke_op_milist(mp) == INVOKE_OP_VIRTUALOBJECT_QUICK))
            continue;
        if (mp->_param_info == nullptr)
            analyze_an_invocation_parameter_type(mp, miainfo);
        if (mp->_param_info->_n_param > 0) {
            analysis_a_invocation_parameter_loader_on_bytecode(mp, misinfo, miainfo);
            if (Get_invoke_op_milist(mp) == INVOKE_OP_VIRTUALOBJECT_QUICK)
                analyze_invokevirtualobject(mp, misinfo);
        }
    }
}

// A call of a method of Object on the caller's own receiver: the receiver's class is the
// caller's, so unless that is Object itself the call is an ordinary virtual one.
void analyze_invokevirtualobject(MIilistT *mp, const MIsinfoT *caller)
{
    assert(Get_invoke_op_milist(mp) == INVOKE_OP_VIRTUALOBJECT_QUICK);
    const MIpinfoT *pi = mp->_param_info;
    const MethodBlock *cmb = caller->_mb;
    if (pi == nullptr || pi->_n_param == 0 || cmb == nullptr)
        return;
    uint16_t a = pi->_parameter_attr[0];
    if (!(a & MIPATTR_LOCAL_LOAD) || (a & MIPATTR_CONSTANT) || pi->_param0_info._lvidx != 0)
        return;
    // local 0 holds the receiver only while the caller never stores into it
    if (cmb->args_size == 0 || (cmb->member.access & ACC_STATIC) || (caller->_attr & MISATTR_UPDATES_RECEIVER))
        return;
    if (strcmp(cmb->member.clazz->name, "java/lang/Object") == 0)
        return;
    mp->_attr = (mp->_attr & ~MIIATTR_INVOKE_OP_MASK) | INVOKE_OP_VIRTUAL_QUICK_W;
}

void analysis_read_only_argument(MIilistT *mp, MIainfoT *miainfo)
{
    (void)miainfo;
    assert(Is_misinfo_milist(mp));
    MIpinfoT *pi = mp->_param_info;
    const MIsinfoT *callee = mp->_m[0]._misinfo;
    int32_t slot = 0;
    for (int32_t i = 0; i < pi->_n_param; i++) {
        uint16_t &a = pi->_parameter_attr[i];
        int32_t w = param_words(a);
        bool_t written = callee->_updated_args != nullptr &&
                         (BV_IS_SET(callee->_updated_args, (uint32_t)slot) ||
                          (w == 2 && BV_IS_SET(callee->_updated_args, (uint32_t)slot + 1)));
        if ((a & (MIPATTR_LOCAL_LOAD | MIPATTR_CONSTANT)) && !Is_rec_milist(mp) && !written)
            a |= MIPATTR_NOT_UPDATED;
        else
            a &= ~MIPATTR_NOT_UPDATED;
        slot += w;
    }
}

// Every argument gets a local of its own: the slots keep their order above the body's local
// offset, and the callee's other locals follow them unshifted.
void generate_lvar_index_convert_table_on_bytecode(MIilistT *mp, MIsinfoT *caller, MIainfoT *miainfo)
{
    (void)caller;
    assert(Is_enable_inlining_milist(mp) || Is_specialized_milist(mp));
    MIpinfoT *pi = mp->_param_info;
    MethodBlock *target = target_mb_milist(mp);
    size_t n = (size_t)target->args_size + 1;
    pi->_lvar_conv_attr = static_cast<uint8_t *>(jit_wmem_alloc(TRUE, miainfo->_wsid, n));
    pi->_lvar_conv_table = static_cast<MIconvT *>(jit_wmem_alloc(TRUE, miainfo->_wsid, n * sizeof(MIconvT)));
    int32_t shift = -1, slot = 0;
    for (int32_t i = 0; i < pi->_n_param; i++) {
        uint16_t &a = pi->_parameter_attr[i];
        a &= ~MIPATTR_CONSTANT;
        for (int32_t w = 0; w < param_words(a); w++, slot++) {
            pi->_lvar_conv_attr[slot] = CONVTBL_own;
            pi->_lvar_conv_table[slot]._lvidx = shift;
        }
    }
    assert(slot == target->args_size);
    pi->_lvar_conv_attr[slot] = CONVTBL_own;
    pi->_lvar_conv_table[slot]._lvidx = shift;
}

void parameter_analysis_for_lvar_table(MIilistT *mp, MIsinfoT *caller, MIainfoT *miainfo)
{
    assert(Is_misinfo_milist(mp));
    if (mp->_param_info == nullptr)
        analyze_an_invocation_parameter_type(mp, miainfo);
    if (mp->_param_info->_n_param > 0)
        analysis_read_only_argument(mp, miainfo);
    if (!Is_rec_milist(mp) &&
        (Is_specialized_milist(mp) || (Is_enable_inlining_milist(mp) && !Is_empty_milist(mp) && !Is_trivial_milist(mp))))
        generate_lvar_index_convert_table_on_bytecode(mp, caller, miainfo);
    mp->_attr2 |= MIIATTR2_PARAM_ANALYSED;
}

void update_a_convtbl_for_inlining(MIilistT *mp, MIilistT *inlined, int32_t lvar_offset, int32_t args_size,
                                   const uint8_t *conv_attr, const MIconvT *conv_table, bool_t skip_receiver)
{
    (void)inlined;
    assert(conv_table != nullptr && Is_do_execution_milist(mp) && !Is_lvctbl_updated_milist(mp));
    // Callee local L of the inlined body as a caller local; -1 for a slot replaced by a constant.
    auto map = [&](int32_t l) -> int32_t {
        if (l < args_size) {
            if (conv_attr[l] & CONVTBL_xconst)
                return -1;
            int32_t e = conv_table[l]._lvidx;
            return e < 0 ? lvar_offset + l + e + 1 : e;
        }
        return lvar_offset + l + conv_table[args_size]._lvidx + 1;
    };
    MIpinfoT *pi = mp->_param_info;
    if (pi != nullptr) {
        if (!skip_receiver && pi->_param0_info._lvidx >= 0) {
            int32_t r = pi->_param0_info._lvidx;
            int32_t m = map(r);
            if (m < 0) {
                pi->_param0_info._xconst_cattr = conv_table[r]._xconst_cattr;
                mp->_attr2 |= MIIATTR2_CONST_PARAM0;
            } else {
                pi->_param0_info._lvidx = m;
            }
        }
        MethodBlock *t = target_mb_milist(mp);
        if (pi->_lvar_conv_table != nullptr && t != nullptr) {
            for (int32_t s = 0; s < t->args_size; s++) {
                if (pi->_lvar_conv_attr[s] != CONVTBL_alias || pi->_lvar_conv_table[s]._lvidx < 0)
                    continue;
                int32_t l = pi->_lvar_conv_table[s]._lvidx;
                if (l < args_size && (conv_attr[l] & CONVTBL_xconst)) {
                    pi->_lvar_conv_attr[s] = CONVTBL_xconst;
                    pi->_lvar_conv_table[s]._xconst_cattr = conv_table[l]._xconst_cattr;
                } else {
                    pi->_lvar_conv_table[s]._lvidx = map(l);
                    assert(pi->_lvar_conv_table[s]._lvidx >= 0);
                }
            }
        }
    }
    mp->_attr2 |= MIIATTR2_LVCTBL_UPDATED;
}

void update_convtbl_for_inlining(MIilistT *list, MIilistT *inlined, int32_t lvar_offset, int32_t args_size)
{
    const MIpinfoT *ipi = inlined->_param_info;
    for (MIilistT *mp = list; mp != nullptr; mp = mp->_next)
        if (Is_do_execution_milist(mp) && !Is_lvctbl_updated_milist(mp) && !Is_const_param0_milist(mp))
            update_a_convtbl_for_inlining(mp, inlined, lvar_offset, args_size, ipi->_lvar_conv_attr,
                                          ipi->_lvar_conv_table, FALSE);
}

int32_t gen_bytecode_for_method_arglist_core(MinfoT *minfo, MIilistT *mp, CattrT *slot, int32_t lvar_offset,
                                             bool_t null_check, bool_t aliasing, MethodBlock *clinit_mb,
                                             int16_t sf_index)
{
    assert(lvar_offset >= 0);
    const MIpinfoT *pi = mp->_param_info;
    MethodBlock *target = target_mb_milist(mp);
    bool_t conv = pi->_lvar_conv_table != nullptr && aliasing;
    int32_t n = 0;
    int32_t s = target->args_size - 1;
    for (int32_t i = pi->_n_param - 1; i >= 0; i--) {
        uint16_t a = pi->_parameter_attr[i];
        int32_t w = param_words(a);
        s -= w - 1;   // the first slot of the value
        CattrT ca = fresh_cattr(minfo, mp->_pos._pc);
        bool_t aliased = conv && (a & MIPATTR_NOT_UPDATED) && (a & (MIPATTR_LOCAL_INTACT | MIPATTR_CONSTANT)) &&
                         pi->_lvar_conv_attr[s] != CONVTBL_own;
        if (!aliasing || ((lvar_offset != 0 || !(a & MIPATTR_SAME_SLOT)) && !aliased)) {
            int32_t local = lvar_offset + s;
            if (conv && aliasing)
                local += pi->_lvar_conv_table[s]._lvidx + 1;
            assert(local >= lvar_offset);
            set_op(ca, xstore_table[a & 0x7], 0);
            ca->u.h.idx1 = (uint16_t)local;
        } else {
            set_op(ca, w == 2 ? 97 : 96, 0);
        }
        slot[n++] = ca;
        s--;
    }
    assert(s == -1);
    if (Get_call_kind_milist(mp) != MICALL_STATIC && null_check && pi->_n_param > 0 &&
        !(pi->_parameter_attr[0] & MIPATTR_TWO_WORDS)) {
        CattrT ld = fresh_cattr(minfo, mp->_pos._pc);
        if (pi->_lvar_conv_attr != nullptr && pi->_lvar_conv_attr[0] == CONVTBL_xconst) {
            CattrT k = pi->_lvar_conv_table[0]._xconst_cattr;
            *ld = *k;
            ld->q.uraquad.reserved2 |= 0x8;
        } else {
            set_op(ld, OPC_ALOAD, 0);
            // The receiver was just stored into the body's local 0 (no argument is aliased).
            int32_t r = 0;
            if (lvar_offset != 0)
                r = lvar_offset + (conv ? pi->_lvar_conv_table[0]._lvidx + 1 : 0);
            ld->u.h.idx1 = (uint16_t)r;
        }
        slot[n++] = ld;
        CattrT pop = fresh_cattr(minfo, mp->_pos._pc);
        set_op(pop, OPC_POPN, 1);
        pop->u.h.idx1 = 1;
        if (sf_index >= 1)
            pop->info_offset = (uint16_t)sf_index;
        slot[n++] = pop;
    }
    if (Get_call_kind_milist(mp) == MICALL_STATIC && clinit_mb != nullptr) {
        CattrT ci = fresh_cattr(minfo, mp->_pos._pc);
        set_op(ci, OPC_OTHER, 3);
        ci->e.ext_attr = (uintptr_t)clinit_mb;
        if (sf_index >= 1)
            ci->info_offset = (uint16_t)sf_index;
        slot[n++] = ci;
    }
    if (n == 0) {
        CattrT nop = fresh_cattr(minfo, mp->_pos._pc);
        set_op(nop, OPC_OTHER, OTHERS_OP_NOP);
        slot[n++] = nop;
    }
    return n;
}
