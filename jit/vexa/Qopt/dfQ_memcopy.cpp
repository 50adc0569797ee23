// System.arraycopy in line: a call whose two arrays the chains show to have one known element
// type becomes one OPC_MEMCOPY quadruple (source array, source position, destination array,
// destination position, length; the element type in the kind nibble), which the code generator
// expands. Each OPC_MEMCOPY also records whether source and destination cannot overlap and which
// positions and length are non-negative literals, for the cheaper copies.
#include <cassert>
#include <cstring>

#include "dfQ_chain.h"
#include "jit_bytecode.h"
#include "jit_wmem.h"

using namespace dfq;

namespace {

constexpr int MEMCOPY_LENGTH_COLOR = 4;
constexpr uint32_t MEMCOPY_LITERAL_BITS[5] = {0, 0x200000u, 0, 0x400000u, 0x800000u};

// Element letters and their type codes (the newarray codes).
int element_code(char letter)
{
    switch (letter) {
    case 'Z': return 4;
    case 'C': return 5;
    case 'F': return 6;
    case 'D': return 7;
    case 'B': return 8;
    case 'S': return 9;
    case 'I': return 10;
    case 'J': return 11;
    default: return 0;
    }
}

char element_letter(int code)
{
    static const char letters[] = "ZCFDBSIJ";
    assert(code >= 4 && code <= 11);
    return letters[code - 4];
}

char *fresh_string(MinfoT *m, const char *from, size_t n)
{
    char *s = static_cast<char *>(jit_wmem_alloc(TRUE, m->wsid_local, n + 1));
    memcpy(s, from, n);
    s[n] = '\0';
    return s;
}

ClassClass *class_entry(MinfoT *m, const BBattrT *bb, CattrT ca, unsigned idx)
{
    if (idx == 0 || Is_UnResolve(ca))
        return nullptr;
    MethodBlock *mb = QUAD(ca).mb != nullptr ? QUAD(ca).mb : (bb != nullptr && bb->mb != nullptr ? bb->mb : m->mb);
    cp_item_type *cp = mb->member.clazz->constantpool;
    unsigned char t = CONSTANT_POOL_TYPE_TABLE(cp)[idx];
    if (!(t & CONSTANT_POOL_ENTRY_RESOLVED) || (t & CONSTANT_POOL_ENTRY_TYPEMASK) != CONSTANT_Class)
        return nullptr;
    return cp[idx].clazz;
}

// The descriptor of argument word `n` of the compiled method, a fresh string; null for `this`.
char *parameter_descriptor(MinfoT *m, int n)
{
    char **sigs = nullptr;
    init_arg_sigs(m, &sigs);
    if (n >= m->mb->args_size || sigs[n] == nullptr)
        return nullptr;
    return fresh_string(m, sigs[n], (size_t)(sigs[n + 1] - sigs[n]));
}

int32_t index_in(const BBattrT *bb, const CattrT *slot)
{
    return (int32_t)(slot - bb->ca_table);
}

variable_reference position_of(const BBattrT *bb, const CattrT *slot)
{
    return make_ref(bb->bb_id, index_in(bb, slot));
}

// What is known of one array operand of a copy.
struct array_side {
    variable_reference def{};   // its defining quadruple (zero: a parameter's entry value)
    char *sig = nullptr;
    bool_t from_new = FALSE;
    bool_t first_use = FALSE;
    bool single = false;
};

bool literal_ranges_apart(const data_unit *a, const data_unit *b, const data_unit *n)
{
    if (Get_memclass_dunit(a) != MC_POS_LITERAL || Get_memclass_dunit(b) != MC_POS_LITERAL ||
        Get_memclass_dunit(n) != MC_POS_LITERAL)
        return false;
    int32_t x = data_dunit(a), y = data_dunit(b), len = data_dunit(n);
    return x <= y - len || x >= y + len;
}

} // namespace

void init_arg_sigs(MinfoT *minfo, char ***p_arg_sigs)
{
    MethodBlock *mb = minfo->mb;
    int n = mb->args_size;
    char **t = static_cast<char **>(jit_wmem_alloc(TRUE, minfo->wsid_local, sizeof(char *) * (size_t)(n + 1)));
    *p_arg_sigs = t;
    char *p = mb->member.signature + 1;
    int k = 0;
    if (!(mb->member.access & ACC_STATIC) && n > 0)
        t[k++] = nullptr;
    while (k < n && *p != ')') {
        t[k] = p;
        switch (*p) {
        case 'B': case 'C': case 'I': case 'S': case 'Z': case 'F':
            p++;
            break;
        case 'J': case 'D':
            p++;
            if (k + 1 < n)
                t[++k] = p;
            break;
        case '[':
            while (*p == '[')
                p++;
            if (*p == 'L')
                p = strchr(p, ';') + 1;
            else
                p++;
            break;
        case 'L':
            p = strchr(p, ';') + 1;
            break;
        default:
            assert(!"descriptor letter");
            p++;
            break;
        }
        k++;
    }
    t[k < n ? k : n] = p;
}

bool_t CheckFirstUse(MinfoT *minfo, BBattrT *BB, CattrT *cattr, BBattrT *BB_use, CattrT *cattr_use)
{
    (void)minfo;
    data_unit *dst = dest_cattr(*cattr);
    variable_reference use = position_of(BB_use, cattr_use);
    if (!chain_empty(dst) && is_single(dst))
        return dst->ref_chain.ref.pos == use.pos;
    if (BB_use != BB || chain_empty(dst))
        return FALSE;
    int32_t first = -1;
    for_each_ref(dst, [&](variable_reference &u) {
        if (u.r.bbidx == BB->bb_id && (first < 0 || u.r.codeidx < first))
            first = u.r.codeidx;
    });
    assert(first >= 0);
    return first == index_in(BB_use, cattr_use);
}

char *GetSignatureFromCattr(MinfoT *minfo, BBattrT *BB, CattrT *cattr, BBattrT *BB_use, CattrT *cattr_use,
                            bool_t *from_new, bool_t *is_first_use)
{
    *from_new = FALSE;
    *is_first_use = FALSE;
    CattrT ca = *cattr;
    char *sig = nullptr;
    switch (Get_OPC(ca)) {
    case OPC_EGETFIELD: case OPC_AGETFIELD: case OPC_AGETSTATIC:
        sig = ca->u2.fb != nullptr ? ca->u2.fb->signature : nullptr;
        break;
    case OPC_NEWARRAY:
        if (!Is_UnResolve(ca)) {
            char s[2] = {'[', element_letter(ca->u.h.idx1)};
            sig = fresh_string(minfo, s, 2);
            *from_new = TRUE;
        }
        break;
    case OPC_ANEWARRAY:
        if (ClassClass *e = class_entry(minfo, BB, ca, ca->u.h.idx1)) {
            size_t n = strlen(e->name);
            sig = static_cast<char *>(jit_wmem_alloc(TRUE, minfo->wsid_local, n + 4));
            sig[0] = '[';
            sig[1] = 'L';
            memcpy(sig + 2, e->name, n);
            sig[n + 2] = ';';
            sig[n + 3] = '\0';
            *from_new = TRUE;
        }
        break;
    case OPC_MULTIANEWARRAY:
        if (ClassClass *a = class_entry(minfo, BB, ca, ca->u.h.idx1)) {
            sig = a->name;
            *from_new = TRUE;
        }
        break;
    case OPC_AINVOKE:
        if (MethodBlock *callee = invoked_method(minfo, BB, ca)) {
            char *close = strchr(callee->member.signature, ')');
            sig = close != nullptr ? close + 1 : nullptr;
        }
        break;
    case OPC_APARAM: {
        int n = Get_Unified_Arg_Num(src1_cattr(ca));
        sig = n < minfo->mb->args_size ? parameter_descriptor(minfo, n) : nullptr;
        break;
    }
    default:
        break;
    }
    if (*from_new)
        *is_first_use = CheckFirstUse(minfo, BB, cattr, BB_use, cattr_use);
    return sig;
}

namespace {

// An array operand of a copy: a parameter's entry value, or the quadruple that made it.
bool describe_side(MinfoT *m, data_unit *x, bool follow, BBattrT *use_bb, CattrT *use_slot, array_side &s)
{
    s.single = !chain_empty(x) && is_single(x);
    variable_reference d;
    if (chain_empty(x))
        return false;
    d = is_single(x) ? x->ref_chain.ref : x->ref_chain.list->ref;
    if (d.r.bbidx == 0) {
        if (d.r.codeidx != PSEUDO_PARAMETER || Get_memclass_dunit(x) != MC_LOCAL || data_dunit(x) >= m->mb->args_size)
            return false;
        s.sig = parameter_descriptor(m, data_dunit(x));
        return true;
    }
    if (follow) {
        for (;;) {
            CattrT ca = quad_at(m, d);
            data_unit *src = src1_cattr(ca);
            if (!IS_QUADRUPLE_SIMPLE_COPY(Get_OPC(ca)) || chain_empty(src) || !is_single(src) ||
                src->ref_chain.ref.r.bbidx == 0)
                break;
            d = src->ref_chain.ref;
        }
    }
    s.def = d;
    BBattrT *bb = m->bb_table[d.r.bbidx];
    s.sig = GetSignatureFromCattr(m, bb, &bb->ca_table[d.r.codeidx], use_bb, use_slot, &s.from_new, &s.first_use);
    return true;
}

} // namespace

void TransformMEMCOPY(MinfoT *minfo, BBattrT *BB, CattrT *cattr)
{
    CattrT call = *cattr;
    variable_reference S[5];
    int n = 0;
    for (oprnd_list *l = oplist_cattr(call); l != nullptr; l = l->next, n++) {
        if (n == 5 || chain_empty(&l->source) || !is_single(&l->source) || l->source.ref_chain.ref.r.bbidx == 0)
            return;
        S[n] = l->source.ref_chain.ref;
        int mc = Get_memclass_dunit(src1_cattr(quad_at(minfo, S[n])));
        if ((n == 1 || n == 3 || n == 4) && mc != MC_LOCAL && mc != MC_POS_LITERAL)
            return;
    }
    if (n != 5)
        return;
    int lo = S[0].r.codeidx, hi = S[0].r.codeidx;
    for (const variable_reference &s : S) {
        if (s.r.bbidx != S[0].r.bbidx)
            return;
        lo = s.r.codeidx < lo ? s.r.codeidx : lo;
        hi = s.r.codeidx > hi ? s.r.codeidx : hi;
    }
    if (hi - lo != 4)
        return;
    BBattrT *argbb = minfo->bb_table[S[0].r.bbidx];
    array_side side[2];
    for (int k = 0; k < 2; k++) {
        int a = k * 2;
        data_unit *x = src1_cattr(quad_at(minfo, S[a]));
        if (chain_empty(x) || !is_single(x))
            return;
        if (!describe_side(minfo, x, true, argbb, &argbb->ca_table[S[a].r.codeidx], side[k]))
            return;
    }
    array_side &src = side[0], &dst = side[1];
    if (src.sig == nullptr || dst.sig == nullptr || src.sig[0] == '\0' || dst.sig[0] == '\0' ||
        src.sig[0] != dst.sig[0] || src.sig[1] != dst.sig[1] || src.sig[0] != '[')
        return;
    int code = element_code(src.sig[1]);
    if (src.sig[1] == 'L' || src.sig[1] == '[') {
        if (!dst.from_new || strcmp(src.sig, dst.sig) != 0)
            return;
        code = 2;
    }
    if (code == 0)
        return;
    const data_unit *a = src1_cattr(quad_at(minfo, S[1])), *b = src1_cattr(quad_at(minfo, S[3])),
                    *len = src1_cattr(quad_at(minfo, S[4]));
    bool apart = (src.from_new && dst.from_new && src.def.pos != dst.def.pos) ||
                 (src.from_new && !dst.from_new && (dst.def.pos == 0 || src.first_use)) ||
                 (!src.from_new && dst.from_new && (src.def.pos == 0 || dst.first_use)) ||
                 literal_ranges_apart(a, b, len);
    variable_reference at = position_of(BB, cattr);
    oprnd_list *next = nullptr;
    for (int i = 4; i >= 0; i--) {
        auto *node = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(oprnd_list)));
        node->source = *src1_cattr(quad_at(minfo, S[i]));
        node->next = next;
        if (Get_memclass_dunit(&node->source) == MC_LOCAL)
            MoveUDChainEntry(minfo, &node->source.ref_chain, is_single(&node->source), S[i].r.bbidx, S[i].r.codeidx,
                             at.r.bbidx, at.r.codeidx);
        ChangeNOP(minfo, S[i].r.bbidx, S[i].r.codeidx);
        // The registers of the call's argument passing mean nothing to the copy.
        node->source.color = i == 4 ? MEMCOPY_LENGTH_COLOR : 0;
        node->source.color_aux = 0;
        if (i == 4)
            node->source.unit.tag |= DU_TAG_DEDICATED;
        else
            node->source.unit.tag &= (uint16_t)~DU_TAG_DEDICATED;
        next = node;
    }
    call->attr = (call->attr & ~0xFFu & ~0xF0000u & ~0xE00000u) | OPC_MEMCOPY | ((uint32_t)code << 16);
    QUAD(call).tag_opc = (uint16_t)((QUAD(call).tag_opc & ~TAG_OPC_SHAPE) | UD_MULTIPLEOPRND);
    QUAD(call).source.op_list = next;
    call->u.h.idx1 = apart ? 1 : 0;
    AnalyzeMEMCOPY_ArgsPositive(minfo, BB, cattr);
}

void AnalyzeMEMCOPY_ArgsDifferent(MinfoT *minfo, BBattrT *BB, CattrT *cattr)
{
    CattrT ca = *cattr;
    assert(Get_OPC(ca) == OPC_MEMCOPY);
    if (Is_intry_bbattr(BB) || ca->u.h.idx1 != 0)
        return;
    oprnd_list *ops[5] = {};
    oprnd_list *l = oplist_cattr(ca);
    for (int k = 0; k < 5 && l != nullptr; k++, l = l->next)
        ops[k] = l;
    assert(ops[0] != nullptr && ops[2] != nullptr);
    if (ops[4] == nullptr)
        return;
    array_side side[2];
    for (int k = 0; k < 2; k++)
        if (!describe_side(minfo, &ops[k * 2]->source, false, BB, cattr, side[k]))
            return;
    array_side &src = side[0], &dst = side[1];
    bool same = src.def.pos != 0 && src.def.pos == dst.def.pos;
    bool apart = (src.from_new && src.single && dst.from_new && dst.single && src.def.pos != dst.def.pos) ||
                 (src.from_new && src.single && dst.def.pos == 0 && dst.single) ||
                 (src.from_new && src.single && src.first_use && !same) ||
                 (dst.from_new && dst.single && src.def.pos == 0 && src.single) ||
                 (dst.from_new && dst.single && dst.first_use && !same) ||
                 literal_ranges_apart(&ops[1]->source, &ops[3]->source, &ops[4]->source);
    if (apart)
        ca->u.h.idx1 = 1;
}

void AnalyzeMEMCOPY_ArgsPositive(MinfoT *, BBattrT *, CattrT *cattr)
{
    CattrT ca = *cattr;
    oprnd_list *l = oplist_cattr(ca);
    for (int k = 0; k < 5 && l != nullptr; k++, l = l->next)
        if (MEMCOPY_LITERAL_BITS[k] != 0 && Get_memclass_dunit(&l->source) == MC_POS_LITERAL)
            ca->attr |= MEMCOPY_LITERAL_BITS[k];
    assert(l == nullptr);
}
