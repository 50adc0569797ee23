// Commoning's table of candidate expressions: the scan of the blocks that records every
// occurrence under its key (and removes null checks already known to hold and pure quadruples
// whose result is dropped), the loop weights of blocks, the valuation, the sort and the cut to
// 64, the kill masks and the lists the later steps use. Also the receiver test that commoning
// and the monitor optimisation share: a call whose receiver was made by `new` earlier in its
// block.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "dfQ_commoning.h"
#include "jit_options.h"

namespace commoning {

void *room(MinfoT *minfo, GLOBAL_INFO *g, size_t bytes)
{
    bytes = (bytes + 7) & ~(size_t)7;
    void *p = jit_dataflow_room_alloc(minfo, g->dfa_attr, bytes);
    if (p == nullptr)
        p = jit_wmem_alloc(TRUE, minfo->wsid_dataflow, bytes);
    return p;
}

// ---------------------------------------------------------------------------------------
// Block weights

void InitMagnitudeBB(int16_t *mag_bb, int size)
{
    memset(mag_bb, 0xFF, (size_t)size);
}

int GetMagnitudeBB(MinfoT *minfo, int16_t *mag_bb, BBattrT *BB)
{
    if (mag_bb[BB->bb_id] >= 0)
        return mag_bb[BB->bb_id];
    int64_t w = 1;
    if (BB->attr & BBATTR_WITHIN_LOOP) {
        LinfoT *l = (BB->loop_id >= 0 && BB->loop_id < minfo->n_loops) ? minfo->loop_table[BB->loop_id] : nullptr;
        if (l == nullptr || (l->attr & LINFO_INVALID_LOOP) || l->inner == nullptr) {
            w = 7;
        } else {
            int d = l->nest_level - BB->nest_level;
            LattrT *level = (BB->nest_level >= 0 && BB->nest_level < l->nest_level) ? l->inner[BB->nest_level] : nullptr;
            if (level != nullptr) {
                if (level->entry_pad == BB->bb_id) {
                    d--;
                } else if (BB->n_fwd_entry == 1 && level->loop_exit_bb != nullptr) {
                    for (int k = 0; k < level->n_loop_exit_bb; k++)
                        if (level->loop_exit_bb[k] == BB) {
                            d--;
                            break;
                        }
                }
            }
            if (d > 9)
                d = 9;
            for (int k = 0; k < d; k++)
                w *= 7;
            if (search_outer_invalid_loop_id(minfo, BB->bb_id) != nullptr)
                w *= 7;
        }
    }
    if (BB->ext_attr & BBEXT_RARE_PATH)
        w /= 7;
    if (w > 16807)
        w = 16807;
    mag_bb[BB->bb_id] = (int16_t)w;
    return (int)w;
}

// ---------------------------------------------------------------------------------------
// Keys

int field_sub_kind(char c)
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

namespace {

int32_t string_hash(const char *s)
{
    int32_t h = 0;
    for (;;) {
        int c0 = (signed char)s[0];
        if (c0 == 0)
            break;
        int c1 = (signed char)s[1];
        h = (int32_t)((uint32_t)h + (uint32_t)(c0 * 128 + c1));
        if (c1 == 0)
            break;
        s += 2;
    }
    return h ^ (h >> 5);
}

} // namespace

uint16_t field_key(const FieldBlock *fb)
{
    uint32_t n = (uint32_t)string_hash(fb->name), g = (uint32_t)string_hash(fb->signature);
    uint32_t k = (n >> 16) ^ n ^ g ^ (g >> 16);
    int sub = field_sub_kind(fb->signature[0]);
    return (uint16_t)((k & ~0xFu) | (uint32_t)(sub < 0 ? 0 : sub));
}

bool_t IS_FINAL_FB(const FieldBlock *fb)
{
    if (!(fb->access & ACC_FINAL))
        return FALSE;
    if (!(fb->access & ACC_STATIC))
        return TRUE;
    const ClassClass *cb = fb->clazz;
    if (cb != nullptr && cb->name != nullptr && strcmp(cb->name, "java/lang/System") == 0 && cbIsFinal(cb) &&
        (strcmp(fb->name, "in") == 0 || strcmp(fb->name, "out") == 0 || strcmp(fb->name, "err") == 0))
        return FALSE;
    return TRUE;
}

FieldBlock *access_field(MinfoT *minfo, CattrT ca)
{
    if (Is_UnResolve(ca))
        return nullptr;
    unsigned idx = ca->u.h.idx1;
    if (idx == 0)
        return ca->u2.fb;
    MethodBlock *mb = QUAD(ca).mb != nullptr ? QUAD(ca).mb : minfo->mb;
    if (mb == nullptr || mb->member.clazz == nullptr)
        return ca->u2.fb;
    cp_item_type *cp = mb->member.clazz->constantpool;
    unsigned char t = CONSTANT_POOL_TYPE_TABLE(cp)[idx];
    if (!(t & CONSTANT_POOL_ENTRY_RESOLVED) || (t & CONSTANT_POOL_ENTRY_TYPEMASK) != CONSTANT_Fieldref)
        return ca->u2.fb;
    return cp[idx].fb;
}

uint32_t expression_hash(const EXPRESSION *e)
{
    uint32_t k = ((uint32_t)(int32_t)e->opc << 20) | (uint32_t)(int32_t)e->expr_type | ((uint32_t)(int32_t)e->opc2 << 4);
    return k ^ ((uint32_t)e->expr_attr << 16) ^ (uint32_t)e->src[1] ^ (uint32_t)e->src[0];
}

bool same_expression(const EXPRESSION *a, const EXPRESSION *b)
{
    return a->hash_key == b->hash_key && a->opc == b->opc && a->expr_attr == b->expr_attr && a->src[0] == b->src[0] &&
           a->src[1] == b->src[1] && a->opc2 == b->opc2 && a->expr_type == b->expr_type;
}

void Add_expression_info(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *BB, EXPRESSION *data, CattrT cattr,
                         bool_t updata_sample_cattr)
{
    data->hash_key = expression_hash(data);
    const bool put = (opc_info_quadruple[Get_OPC(cattr)] & (OPCQ_PUTFIELD | OPCQ_PUTSTATIC)) != 0;
    auto *excludes = static_cast<LIST_EXPRESSION *>(g->dfa_attr->commoning_excludes);
    if (excludes != nullptr) {
        for (LIST_EXPRESSION *l = &excludes[data->hash_key % HASH_BUCKETS]; l != nullptr && l->ref != nullptr; l = l->next)
            if (same_expression(l->ref, data))
                return;
    }
    const int add = GetMagnitudeBB(minfo, g->mag_bb, BB);
    Occurrence *o = static_cast<Occurrence *>(room(minfo, g, sizeof(Occurrence)));
    o->bb = data->pos->bb;
    o->idx = data->pos->idx;
    for (int i = 0; i < g->n_exprtable; i++) {
        EXPRESSION *e = &g->exprtable[i];
        if (!same_expression(e, data))
            continue;
        o->next = e->pos;
        e->pos = o;
        if (put)
            e->put_count += add;
        else
            e->count += add;
        if (updata_sample_cattr)
            e->sample_cattr = *cattr;
        return;
    }
    if (g->n_exprtable == g->max_exprtable) {
        int32_t cap = g->max_exprtable == 0 ? 128 : 2 * g->max_exprtable;
        auto *t = static_cast<EXPRESSION *>(jit_wmem_alloc(TRUE, minfo->wsid_local, sizeof(EXPRESSION) * (size_t)cap));
        if (g->n_exprtable > 0)
            memcpy(t, g->exprtable, sizeof(EXPRESSION) * (size_t)g->n_exprtable);
        g->exprtable = t;
        g->max_exprtable = cap;
    }
    EXPRESSION *e = &g->exprtable[g->n_exprtable++];
    *e = *data;
    o->next = nullptr;
    e->pos = o;
    e->count = put ? 0 : add;
    e->put_count = put ? add : 0;
    e->cache_lvar = -1;
    e->sample_cattr = *cattr;
}

// ---------------------------------------------------------------------------------------
// Valuation, sort, masks

void value_expressions(GLOBAL_INFO *g)
{
    for (int i = 0; i < g->n_exprtable; i++) {
        EXPRESSION *e = &g->exprtable[i];
        volatile double v = (double)e->count + (double)e->put_count;
        if (v >= 2.0) {
            if (e->expr_type == EK_ARITH) {
                switch (e->opc2 & 0xFF) {
                case 3: case 7: case 8: case 9: case 10: case 11: case 12: case 13: v = v * 2; break;
                default: break;
                }
            }
            if (e->opc == OPC_INSTANCEOF) {
                v = v * 3;
                v = v * 0.5;
            }
            if (!(e->expr_attr & (EATTR_CONST0 | EATTR_CONST1))) {
                v = v * 9;
                v = v * 0.125;
            }
            if (e->expr_opc_type == OPC_TYPE_A || e->expr_opc_type == OPC_TYPE_E) {
                v = v * 4;
                v = v / 3;
            } else if (e->expr_opc_type == OPC_TYPE_I) {
                v = v * 6;
                v = v / 5;
            }
            if (e->expr_type == EK_ARITH) {
                if (e->expr_opc_type == OPC_TYPE_L && e->opc != OPC_IDIVREM) {
                    v = v * 4;
                    v = v / 5;
                }
                v = v * 4;
                v = v / 5;
            }
        }
        uint32_t u = (uint32_t)(int64_t)v;
        if (!g->is_specialize && (e->expr_type == EK_FIELD || e->expr_type == EK_STATIC) &&
            (e->expr_opc_type == OPC_TYPE_I || e->expr_opc_type == OPC_TYPE_A) &&
            u < (uint32_t)g->min_cache_count[e->expr_opc_type])
            u = 0;
        e->eval = (int32_t)u;
    }
}

int comp_expr(const void *a, const void *b)
{
    const auto *x = static_cast<const EXPRESSION *>(a);
    const auto *y = static_cast<const EXPRESSION *>(b);
    if (x->eval != y->eval)
        return x->eval > y->eval ? -1 : 1;
    if (x->src[0] != y->src[0])
        return x->src[0] < y->src[0] ? -1 : 1;
    return 0;
}

IPAstinfoT CreateOneExpressionMask(EXPRESSION *p)
{
    IPAstinfoT m = 0;
    switch (p->expr_type) {
    case EK_FIELD: m = 1u << (p->opc2 & 0xF); break;
    case EK_STATIC: m = 1u << (10 + (p->opc2 & 0xF)); break;
    case EK_ELEMENT:
        if (p->opc == OPC_ELEMCLASSLOAD)
            break;
        switch (p->opc2) {
        case 2: case 3: m = (1u << 22) | (1u << 23); break;
        case 8: case 9: m = (1u << 28) | (1u << 29); break;
        case EXPR_SUB_TYPE_UB: m = 1u << 23; break;
        default: m = 1u << (20 + p->opc2); break;
        }
        break;
    default: break;
    }
    p->expr_mask = m;
    return m;
}

IPAstinfoT CreateExpressionMask(MinfoT *, GLOBAL_INFO *g)
{
    IPAstinfoT all = 0;
    for (int i = 0; i < g->n_exprtable; i++)
        all |= CreateOneExpressionMask(&g->exprtable[i]);
    return all;
}

uint64_t CreateMovableMaskFallthrough(MinfoT *, GLOBAL_INFO *g)
{
    uint64_t m = 0;
    for (int i = 0; i < g->n_exprtable; i++) {
        const EXPRESSION *e = &g->exprtable[i];
        if (!(opc_info_quadruple[(uint8_t)e->opc] & (OPCQ_DEREFERENCE | OPCQ_GETFIELD | OPCQ_ARRAY_LOAD)) &&
            Get_ALL_EXCEPTION_FREE(&e->sample_cattr))
            m |= bit(i);
    }
    return m;
}

// ---------------------------------------------------------------------------------------
// The scan

namespace {

// Operand decoding of a candidate: a local, or a literal (value into `v`, `lit` set).
bool decode(const data_unit *du, CattrT ca, intptr_t &v, bool &lit)
{
    switch (Get_memclass_dunit(du)) {
    case MC_LOCAL: v = data_dunit(du); lit = false; return true;
    case MC_POS_LITERAL: v = data_dunit(du); lit = true; return true;
    case MC_NEG_LITERAL: v = -(intptr_t)data_dunit(du); lit = true; return true;
    case MC_IdxLITERAL:
        if (Get_type_dunit(du) != TP_INT)
            return false;
        v = (intptr_t)(int32_t)QUAD(ca).imm.imm32;
        lit = true;
        return true;
    default: return false;
    }
}

bool two_word(const data_unit *du)
{
    unsigned t = Get_type_dunit(du);
    return t < N_OPC_TABLE_TYPE && opc_table_type[t].two_word;
}

bool is_local(const data_unit *du)
{
    return Get_memclass_dunit(du) == MC_LOCAL;
}

struct Scan {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    int words;            // of a null-check set
    uint64_t *init_nullchk;
    uint64_t *nullchk;
    bool nqnullcheck;

    bool checked(int v) const { return v < 64 * words && (nullchk[v >> 6] & ABIT_llshr[v & 63]) != 0; }
    void check(int v)
    {
        if (v < 64 * words)
            nullchk[v >> 6] |= ABIT_llshr[v & 63];
    }
    void uncheck(int v)
    {
        if (v < 64 * words)
            nullchk[v >> 6] &= ~ABIT_llshr[v & 63];
    }
};

// Identity fields of a binary or one-operand computation; false when no candidate.
bool decode_operands(CattrT ca, EXPRESSION &d, bool second)
{
    bool lit0 = false, lit1 = false;
    if (!decode(src1_cattr(ca), ca, d.src[0], lit0))
        return false;
    if (lit0)
        d.expr_attr |= EATTR_CONST0;
    else if (two_word(src1_cattr(ca)))
        d.expr_attr |= EATTR_SRC0_WIDE;
    if (second) {
        if (!decode(src2_cattr(ca), ca, d.src[1], lit1))
            return false;
        if (lit1)
            d.expr_attr |= EATTR_CONST1;
        else if (two_word(src2_cattr(ca)))
            d.expr_attr |= EATTR_SRC1_WIDE;
    }
    if (two_word(dest_cattr(ca)))
        d.expr_attr |= EATTR_TWO_WORD;
    return true;
}

int array_sub_kind_load(CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_IALOAD: return ca->u.h.idx1 == 6 ? EXPR_SUB_TYPE_UB : ca->u.h.idx1;
    case OPC_LALOAD: return 0;
    case OPC_FALOAD: return 6;
    case OPC_DALOAD: return 7;
    case OPC_AALOAD: return 9;
    case OPC_ELEMCLASSLOAD: return 4;
    default: return -1;
    }
}

int8_t array_type(int opc)
{
    switch (opc) {
    case OPC_IALOAD: case OPC_IASTORE: return OPC_TYPE_I;
    case OPC_LALOAD: case OPC_LASTORE: return OPC_TYPE_L;
    case OPC_FALOAD: case OPC_FASTORE: return OPC_TYPE_F;
    case OPC_DALOAD: case OPC_DASTORE: return OPC_TYPE_D;
    case OPC_AALOAD: case OPC_AASTORE: return OPC_TYPE_A;
    case OPC_ELEMCLASSLOAD: return OPC_TYPE_S;
    default: return 0;
    }
}

const int8_t field_family_type[5] = {OPC_TYPE_I, OPC_TYPE_L, OPC_TYPE_F, OPC_TYPE_D, OPC_TYPE_A};

int8_t conversion_type(int opc)
{
    switch (opc) {
    case OPC_I2L: case OPC_F2L: case OPC_D2L: return OPC_TYPE_L;
    case OPC_I2F: case OPC_L2F: case OPC_D2F: return OPC_TYPE_F;
    case OPC_I2D: case OPC_L2D: case OPC_F2D: return OPC_TYPE_D;
    default: return OPC_TYPE_I;
    }
}

// A pure quadruple whose result is not kept goes.
void drop_dead(MinfoT *minfo, int bbidx, int k, CattrT ca)
{
    if (!(opc_info_quadruple[Get_OPC(ca)] & 0x80078u) && Get_ALL_EXCEPTION_FREE(ca))
        ChangeNOP(minfo, bbidx, k);
}

// Builds the identity of the candidate at `ca`, or answers false. Removes dead pure results.
// Field and static loads and stores (a store is recorded under the load of its type).
bool field_candidate(MinfoT *minfo, CattrT ca, EXPRESSION &d, bool &update)
{
    const int opc = (int)Get_OPC(ca);
    const bool dest_local = is_local(dest_cattr(ca));
    switch (opc) {
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
    case OPC_IPUTFIELD: case OPC_LPUTFIELD: case OPC_FPUTFIELD: case OPC_DPUTFIELD: case OPC_APUTFIELD: {
        const bool store = opc >= OPC_IPUTFIELD;
        if ((!store && !dest_local) || Is_UnResolve(ca) || !is_local(src1_cattr(ca)))
            return false;
        FieldBlock *fb = access_field(minfo, ca);
        if (fb == nullptr || (fb->access & ACC_VOLATILE))
            return false;
        const int8_t type = field_family_type[store ? opc - OPC_IPUTFIELD : opc - OPC_IGETFIELD];
        d.opc = (int16_t)opc_table_type[type].xgetfield;
        d.src[0] = data_dunit(src1_cattr(ca));
        d.src[1] = (intptr_t)fb->value;
        d.opc2 = (int16_t)field_key(fb);
        d.expr_attr = (uint16_t)(EATTR_CONST1 | (opc_table_type[type].two_word ? EATTR_TWO_WORD : 0) |
                                 (IS_FINAL_FB(fb) ? EATTR_FINAL : 0));
        d.expr_type = EK_FIELD;
        d.expr_opc_type = type;
        update = !store;
        return true;
    }
    case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: case OPC_AGETSTATIC:
    case OPC_IPUTSTATIC: case OPC_LPUTSTATIC: case OPC_FPUTSTATIC: case OPC_DPUTSTATIC: case OPC_APUTSTATIC: {
        const bool store = opc >= OPC_IPUTSTATIC;
        if ((!store && !dest_local) || Is_UnResolve(ca))
            return false;
        FieldBlock *fb = access_field(minfo, ca);
        if (fb == nullptr || (fb->access & ACC_VOLATILE))
            return false;
        const int8_t type = field_family_type[store ? opc - OPC_IPUTSTATIC : opc - OPC_IGETSTATIC];
        d.opc = (int16_t)opc_table_type[type].xgetstatic;
        d.src[0] = 0;
        d.src[1] = (intptr_t)fb;
        d.opc2 = (int16_t)field_key(fb);
        d.expr_attr = (uint16_t)(EATTR_CONST0 | EATTR_CONST1 | (opc_table_type[type].two_word ? EATTR_TWO_WORD : 0) |
                                 (IS_FINAL_FB(fb) ? EATTR_FINAL : 0));
        d.expr_type = EK_STATIC;
        d.expr_opc_type = type;
        update = !store;
        return true;
    }
    default:
        return false;
    }
}

// Element loads and stores.
bool element_candidate(MinfoT *minfo, int bbidx, int k, CattrT ca, EXPRESSION &d, bool &update)
{
    const int opc = (int)Get_OPC(ca);
    const bool dest_local = is_local(dest_cattr(ca));
    switch (opc) {
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD: case OPC_ELEMCLASSLOAD:
        if (!dest_local) {
            drop_dead(minfo, bbidx, k, ca);
            return false;
        }
        if (Get_UD_SHAPE(ca) != UD_DOUBLEOPRND || !is_local(src1_cattr(ca)) || !decode_operands(ca, d, true))
            return false;
        d.expr_type = EK_ELEMENT;
        d.expr_opc_type = array_type(opc);
        d.opc2 = (int16_t)array_sub_kind_load(ca);
        return true;
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE: case OPC_AASTORE: {
        if (Get_UD_SHAPE(ca) != UD_MULTIPLEOPRND)
            return false;
        oprnd_list *l = oplist_cattr(ca);
        if (l == nullptr || l->next == nullptr || !is_local(&l->source))
            return false;
        const data_unit *ix = &l->next->source;
        if (is_local(ix)) {
            d.src[1] = data_dunit(ix);
        } else if (Get_memclass_dunit(ix) == MC_POS_LITERAL) {
            d.src[1] = data_dunit(ix);
            d.expr_attr |= EATTR_CONST1;
        } else {
            return false;
        }
        const int8_t type = array_type(opc);
        d.src[0] = data_dunit(&l->source);
        if (opc_table_type[type].two_word)
            d.expr_attr |= EATTR_TWO_WORD;
        d.opc = (int16_t)opc_table_type[type].xaload;
        d.expr_type = EK_ELEMENT;
        d.expr_opc_type = type;
        switch (opc) {
        case OPC_LASTORE: d.opc2 = 0; break;
        case OPC_FASTORE: d.opc2 = 6; break;
        case OPC_DASTORE: d.opc2 = 7; break;
        case OPC_AASTORE: d.opc2 = 9; break;
        default: d.opc2 = (int16_t)ca->u.h.idx1; break;
        }
        update = false;
        return true;
    }
    default:
        return false;
    }
}

bool candidate(Scan &s, int bbidx, int k, CattrT ca, EXPRESSION &d, bool &update)
{
    MinfoT *minfo = s.minfo;
    const int opc = (int)Get_OPC(ca);
    const bool dest_local = is_local(dest_cattr(ca));
    d.src[0] = d.src[1] = -1;
    update = true;
    // Raw addresses (method tables, method blocks, element addresses) are not kept in a local
    // across the code between their uses: what the frame maps say of such a local is not kept
    // up by later passes.
    const unsigned dt = Get_type_dunit(dest_cattr(ca));
    if (dest_local && (dt == TP_EADDRESS || dt == TP_SADDRESS))
        return false;
    switch (opc) {
    case OPC_IOP1:
        if (!dest_local || !is_local(src1_cattr(ca)) || !decode_operands(ca, d, false))
            return false;
        d.expr_type = EK_UNARY;
        d.opc2 = (int16_t)ca->u.h.idx1;
        d.expr_opc_type = OPC_TYPE_I;
        return true;
    case OPC_I2L: case OPC_I2F: case OPC_I2D: case OPC_L2I: case OPC_L2F: case OPC_L2D:
    case OPC_F2I: case OPC_F2L: case OPC_F2D: case OPC_D2I: case OPC_D2L: case OPC_D2F:
    case OPC_LOAD_METHODTABLE:
        if (!dest_local || !is_local(src1_cattr(ca)) || !decode_operands(ca, d, false))
            return false;
        d.expr_type = EK_UNARY;
        // A conversion's kind tells a rounding one (Math.round in line) from the truncating one
        // of the same types: the two are different values of one source.
        d.opc2 = opc == OPC_LOAD_METHODTABLE ? 0 : (int16_t)ca->u.h.idx1;
        d.expr_opc_type = opc == OPC_LOAD_METHODTABLE ? (int8_t)Get_type_dunit(dest_cattr(ca)) : conversion_type(opc);
        return true;
    case OPC_INSTANCEOF: {
        if (!Get_ALL_EXCEPTION_FREE(ca) || Is_UnResolve(ca) || !dest_local || !is_local(src1_cattr(ca)))
            return false;
        MethodBlock *mb = QUAD(ca).mb != nullptr ? QUAD(ca).mb : minfo->mb;
        unsigned idx = ca->u.h.idx1;
        if (mb == nullptr || idx == 0)
            return false;
        cp_item_type *cp = mb->member.clazz->constantpool;
        unsigned char t = CONSTANT_POOL_TYPE_TABLE(cp)[idx];
        if (!(t & CONSTANT_POOL_ENTRY_RESOLVED) || (t & CONSTANT_POOL_ENTRY_TYPEMASK) != CONSTANT_Class)
            return false;
        d.src[0] = data_dunit(src1_cattr(ca));
        d.src[1] = (intptr_t)cp[idx].clazz;
        d.expr_attr = EATTR_CONST1;
        d.expr_type = EK_CLASS;
        d.opc2 = 0;
        d.expr_opc_type = OPC_TYPE_I;
        return true;
    }
    case OPC_EADDR: case OPC_LOAD_METHODBLOCK:
        if (!dest_local) {
            drop_dead(minfo, bbidx, k, ca);
            return false;
        }
        if (!is_local(src1_cattr(ca)) || !decode_operands(ca, d, true))
            return false;
        d.expr_type = EK_CLASS;
        d.opc2 = 0;
        d.expr_opc_type = (int8_t)Get_type_dunit(dest_cattr(ca));
        return true;
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
    case OPC_IPUTFIELD: case OPC_LPUTFIELD: case OPC_FPUTFIELD: case OPC_DPUTFIELD: case OPC_APUTFIELD:
    case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: case OPC_AGETSTATIC:
    case OPC_IPUTSTATIC: case OPC_LPUTSTATIC: case OPC_FPUTSTATIC: case OPC_DPUTSTATIC: case OPC_APUTSTATIC:
        return field_candidate(minfo, ca, d, update);
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD: case OPC_ELEMCLASSLOAD:
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE: case OPC_AASTORE:
        return element_candidate(minfo, bbidx, k, ca, d, update);
    case OPC_IOP2: case OPC_LOP2: case OPC_FOP2: case OPC_DOP2: case OPC_SADDR_OFFSET: case OPC_EADDR_STRIDE:
    case OPC_IDIVREM: {
        if (!dest_local) {
            drop_dead(minfo, bbidx, k, ca);
            return false;
        }
        if (Get_UD_SHAPE(ca) != UD_DOUBLEOPRND || !decode_operands(ca, d, true))
            return false;
        d.expr_type = EK_ARITH;
        if (opc == OPC_IDIVREM) {
            d.opc2 = 12;
            d.expr_opc_type = OPC_TYPE_L;
            return true;
        }
        int op = ca->u.h.idx1 & 0xFF;
        d.opc2 = (int16_t)(op == 19 ? op + (int)((ca->ext_attr2 & 0xFF) << 8) : op);
        switch (opc) {
        case OPC_IOP2: d.expr_opc_type = OPC_TYPE_I; break;
        case OPC_LOP2: d.expr_opc_type = OPC_TYPE_L; break;
        case OPC_FOP2: d.expr_opc_type = OPC_TYPE_F; break;
        case OPC_DOP2: d.expr_opc_type = OPC_TYPE_D; break;
        case OPC_SADDR_OFFSET: d.expr_opc_type = OPC_TYPE_S; break;
        default: d.expr_opc_type = OPC_TYPE_E; break;
        }
        return true;
    }
    default:
        return false;
    }
}

// Whether the method may write local 0 (then the receiver is not known to be non-null).
bool writes_local0(MinfoT *minfo, const GLOBAL_INFO *g)
{
    for (int i = 0; i < g->ndfs; i++) {
        BBattrT *bb = minfo->bb_table[g->dfs_list[i]];
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (!Get_REMOVED(ca) && is_local(dest_cattr(ca)) && data_dunit(dest_cattr(ca)) == 0)
                return true;
        }
    }
    return false;
}

void scan_block(Scan &s, int bbidx, BBattrT *bb)
{
    GLOBAL_INFO *g = s.g;
    for (uint32_t k = 0; k < bb->n_code; k++) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca))
            continue;
        const int opc = (int)Get_OPC(ca);
        assert(opc != OPC_SIZELOAD);
        const data_unit *dst = dest_cattr(ca);
        if (is_local(dst)) {
            const int d = data_dunit(dst);
            if (IS_QUADRUPLE_SIMPLE_COPY(opc) && Get_UD_SHAPE(ca) != UD_MULTIPLEOPRND && is_local(src1_cattr(ca))) {
                if (s.checked(data_dunit(src1_cattr(ca))))
                    s.check(d);
                else
                    s.uncheck(d);
            } else {
                s.uncheck(d);
            }
        }
        switch (opc) {
        case OPC_NEW: case OPC_NEWARRAY: case OPC_ANEWARRAY: case OPC_MULTIANEWARRAY:
            if (is_local(dst))
                s.check(data_dunit(dst));
            break;
        case OPC_NULLCHECK:
            if (is_local(src1_cattr(ca))) {
                const int v = data_dunit(src1_cattr(ca));
                if (s.checked(v) && !s.nqnullcheck)
                    ChangeNOP(s.minfo, bbidx, (int32_t)k);
                else
                    s.check(v);
            }
            break;
        default: {
            EXPRESSION d{};
            d.opc = (int16_t)opc;
            bool update = true;
            if (candidate(s, bbidx, (int)k, ca, d, update) && !Get_REMOVED(ca)) {
                Occurrence at{bbidx, (int32_t)k, nullptr};
                d.pos = &at;
                Add_expression_info(s.minfo, g, bb, &d, ca, update ? TRUE : FALSE);
            }
            break;
        }
        }
        if ((opc_info_quadruple[opc] & OPCQ_DEREFERENCE) && Get_UD_SHAPE(ca) != UD_MULTIPLEOPRND &&
            (src1_cattr(ca)->unit.tag & 0xFF) == (MC_LOCAL | (TP_OBJECT << 4)) && !Get_REMOVED(ca)) {
            s.check(data_dunit(src1_cattr(ca)));
            if (is_local(dst))
                s.uncheck(data_dunit(dst));
        }
    }
}

void insert_list(MinfoT *minfo, GLOBAL_INFO *g, LIST_EXPRESSION *head, EXPRESSION *e)
{
    if (head->ref == nullptr) {
        head->ref = e;
        return;
    }
    if (g->n_list_pool == 0) {
        g->list_pool = static_cast<LIST_EXPRESSION *>(room(minfo, g, sizeof(LIST_EXPRESSION) * 64));
        g->n_list_pool = 64;
    }
    LIST_EXPRESSION *n = &g->list_pool[--g->n_list_pool];
    n->ref = e;
    n->next = head->next;
    head->next = n;
}

} // namespace

int Commoning_Create_Table(MinfoT *minfo, GLOBAL_INFO *g)
{
    // Position map, one entry per instruction of the blocks walked, counted here: the method's
    // running instruction count is kept by every pass that edits blocks and is only an estimate.
    int32_t n_code = 0;
    for (int b = 0; b < minfo->n_bb; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code != 0 && !(bb->attr & BBATTR_UNREACHABLE_CODE))
            n_code += (int32_t)bb->n_code;
    }
    g->size_cached = n_code > 0 ? n_code : 1;
    g->top_cached = static_cast<int8_t *>(room(minfo, g, (size_t)g->size_cached));
    g->cached_bitnum = static_cast<int8_t **>(room(minfo, g, sizeof(int8_t *) * (size_t)minfo->n_bb));
    int8_t *next = g->top_cached;
    for (int b = 0; b < minfo->n_bb; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE)) {
            g->cached_bitnum[b] = nullptr;
            continue;
        }
        g->cached_bitnum[b] = next;
        next += bb->n_code;
    }
    assert(next <= g->top_cached + g->size_cached);

    // Null-check sets.
    Scan s{};
    s.minfo = minfo;
    s.g = g;
    s.words = (minfo->nlocals + 63) / 64;
    if (s.words == 0)
        s.words = 1;
    s.init_nullchk = static_cast<uint64_t *>(room(minfo, g, 8u * (size_t)s.words));
    s.nullchk = static_cast<uint64_t *>(room(minfo, g, 8u * (size_t)s.words));
    memset(s.init_nullchk, 0, 8u * (size_t)s.words);
    s.nqnullcheck = copt("NQNULLCHECK");
    const bool is_static = minfo->mb != nullptr && (minfo->mb->member.access & ACC_STATIC);
    if (!is_static && !(minfo->method_attrib & MATTR_RECEIVER_UNTRACKED) && minfo->nlocals > 0 &&
        !writes_local0(minfo, g))
        s.init_nullchk[0] |= ABIT_llshr[0];
    memcpy(s.nullchk, s.init_nullchk, 8u * (size_t)s.words);

    // Walk.
    int prev = -1;
    for (int i = 0; i < g->ndfs; i++) {
        const int b = g->dfs_list[i];
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        bool keep = false;
        if (bb->n_bwd_entry == 1 && prev >= 0 && !(bb->attr & BBATTR_HANDLER_ENTRY_POINT)) {
            BBattrT *p = minfo->bb_table[prev];
            keep = (p->n_fwd_entry >= 1 && p->fwd_entry[0] == b) || (p->n_fwd_entry >= 2 && p->fwd_entry[1] == b);
        }
        if (!keep)
            memcpy(s.nullchk, s.init_nullchk, 8u * (size_t)s.words);
        scan_block(s, b, bb);
        prev = b;
    }
    g->max_nbb = g->nbb;

    // Valuation, sort and cut.
    value_expressions(g);
    if (g->n_exprtable > 1)
        qsort(g->exprtable, (size_t)g->n_exprtable, sizeof(EXPRESSION), comp_expr);
    const int32_t floor = g->is_specialize ? 1 : 2;
    while (g->n_exprtable > 0 && g->exprtable[g->n_exprtable - 1].eval < floor)
        g->n_exprtable--;
    if (g->n_exprtable > MAX_EXPR)
        g->n_exprtable = MAX_EXPR;

    // Masks.
    g->all_expr_mask = CreateExpressionMask(minfo, g);
    g->movable_mask_fallthrough = CreateMovableMaskFallthrough(minfo, g);
    g->may_throw_mask = 0;
    for (int i = 0; i < g->n_exprtable; i++)
        if (!Get_ALL_EXCEPTION_FREE(&g->exprtable[i].sample_cattr))
            g->may_throw_mask |= bit(i);
    if (g->n_exprtable == 0)
        return 0;

    // Position map and lists.
    memset(g->top_cached, 0xFF, (size_t)g->size_cached);
    for (int i = g->n_exprtable - 1; i >= 0; i--)
        for (Occurrence *o = g->exprtable[i].pos; o != nullptr; o = o->next) {
            assert(g->cached_bitnum[o->bb] != nullptr);
            g->cached_bitnum[o->bb][o->idx] = (int8_t)i;
        }
    g->srctable = static_cast<LIST_EXPRESSION *>(room(minfo, g, sizeof(LIST_EXPRESSION) * (size_t)(minfo->nlocals + 1)));
    memset(g->srctable, 0, sizeof(LIST_EXPRESSION) * (size_t)(minfo->nlocals + 1));
    memset(g->hashtable, 0, sizeof g->hashtable);
    const int pool = g->n_exprtable * 2 > 64 ? g->n_exprtable * 2 : 64;
    g->list_pool = static_cast<LIST_EXPRESSION *>(room(minfo, g, sizeof(LIST_EXPRESSION) * (size_t)pool));
    g->n_list_pool = pool;
    for (int i = 0; i < g->n_exprtable; i++) {
        EXPRESSION *e = &g->exprtable[i];
        insert_list(minfo, g, &g->hashtable[e->hash_key % HASH_BUCKETS], e);
        auto add_local = [&](intptr_t v) {
            if (v >= 0 && v < minfo->nlocals)
                insert_list(minfo, g, &g->srctable[v], e);
        };
        if (!(e->expr_attr & EATTR_CONST0) && e->src[0] >= 0) {
            add_local(e->src[0]);
            if (e->expr_attr & EATTR_SRC0_WIDE)
                add_local(e->src[0] + 1);
        }
        if (!(e->expr_attr & EATTR_CONST1) && e->src[1] >= 0) {
            add_local(e->src[1]);
            if (e->expr_attr & EATTR_SRC1_WIDE)
                add_local(e->src[1] + 1);
        }
    }
    return g->n_exprtable;
}

// The receiver local of the call at `cattr` when the last assignment to it earlier in the block
// was an OPC_NEW, else -1.
int32_t receiver_from_new(BBattrT *BB, CattrT *cattr)
{
    CattrT *begin = BB->ca_table;
    for (CattrT *p = cattr - 1; p >= begin; p--) {
        CattrT ca = *p;
        if (Get_REMOVED(ca) || Get_OPC(ca) != OPC_AARGCOPY)
            continue;
        const data_unit *d = dest_cattr(ca);
        if (Get_memclass_dunit(d) != MC_ARGUMENT || data_dunit(d) != 0)
            continue;
        const data_unit *r = src1_cattr(ca);
        if (Get_memclass_dunit(r) != MC_LOCAL)
            return -1;
        for (CattrT *q = p - 1; q >= begin; q--) {
            if (Get_REMOVED(*q))
                continue;
            const data_unit *w = dest_cattr(*q);
            if (Get_memclass_dunit(w) == MC_LOCAL && data_dunit(w) == data_dunit(r))
                return Get_OPC(*q) == OPC_NEW ? data_dunit(r) : -1;
        }
        return -1;
    }
    return -1;
}

} // namespace commoning

int CheckThisFromNew(MinfoT *, BBattrT *BB, CattrT *cattr)
{
    return commoning::receiver_from_new(BB, cattr) >= 0 ? 1 : 0;
}
