// Constant folding of quadruples: what copy propagation found constant is computed with Java's
// int, long, float and double semantics (wrap-around, masked shift counts, saturating
// conversions; NaN, infinities, denormals and -0.0 are left to run time), neutral and absorbing
// constants simplify, checks that cannot fail go, decided branches and switches become gotos,
// and the binary operations take their canonical operand order.
//
// The floating-point folds of this file run on SSE2 in IEEE single and double precision, never in
// the x87's extended precision, so each result is rounded exactly once as the run time rounds it.
#include <cassert>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "dfQ_copypropa.h"
#include "jit_bcopt.h"

#pragma GCC target("sse2", "fpmath=sse")

// The run time's elementary functions (what compiled code calls for the Math operations).
extern "C" {
double jit_math_sin(double), jit_math_cos(double), jit_math_tan(double), jit_math_asin(double),
    jit_math_acos(double), jit_math_atan(double), jit_math_exp(double), jit_math_log(double),
    jit_math_ceil(double), jit_math_floor(double);
}

namespace {

using copypropa::GLOBAL_INFO;
using copypropa::load;
using copypropa::usable;

constexpr uint32_t ATTR_1STP = 0x200000u;   // per-operand flags that move with their operands
constexpr uint32_t ATTR_2NDP = 0x800000u;
constexpr int CONST_FLOAT = 4, CONST_LONG = 5, CONST_DOUBLE = 6;   // constant-pool tags
constexpr int OPB_SHIFT_ADD = 19;
constexpr int OPC_ACMP_OTHER = 164;
constexpr int F2I_TRUNCATE_OK = 40;

bool is_table(int tag) { return tag == tag_constant_addr || tag == tag_constant_addr_new; }

// The value of a float-typed (or double-typed) operand descriptor.
template <typename T>
bool fp_value(const data_unit *du, unsigned type, int tag, intptr_t dat, T *out)
{
    if (tag == tag_constant)
        *out = static_cast<T>(static_cast<int32_t>(dat));
    else if (is_table(tag) && Get_type_dunit(du) == type)
        *out = load<T>(dat);
    else
        return false;
    return usable(*out);
}

bool long_value(int tag, intptr_t dat, int64_t *out)
{
    if (tag == tag_constant)
        *out = static_cast<int32_t>(dat);
    else if (is_table(tag))
        *out = load<int64_t>(dat);
    else
        return false;
    return true;
}

bool is_local(const data_unit *du) { return Get_memclass_dunit(du) == MC_LOCAL; }

data_unit cleared_operand()
{
    data_unit u{};
    u.unit.d.data = DU_DATA_NONE;
    return u;
}

// The quadruple rebuilt from zero as `opc` with one source, keeping its destination.
void rebuild(CattrT ca, uint32_t opc)
{
    data_unit dest = QUAD(ca).destination;
    ca->attr = opc;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.fb = nullptr;
    ca->info_offset = 0;
    Quadruple &q = QUAD(ca);
    q.tag_opc = TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND;
    q.tag_opc2 = 0;
    q.imm.imm32 = 0;
    q.mb = nullptr;
    q.int_occupied_color = q.fp_occupied_color = 0;
    q.destination = dest;
    q.source.s.first = cleared_operand();
    q.source.s.second = cleared_operand();
    q.source.s.second.ref_chain.list = reinterpret_cast<variable_reference_list *>(~uintptr_t{0});
}

void set_operand(data_unit *du, unsigned mc, unsigned type, uint16_t data)
{
    du->unit.tag = (uint16_t)(mc | (type << 4));
    du->unit.d.data = data;
    du->color = du->color_aux = 0;
    du->ref_chain.ref.pos = 0;
}

// Only one source is left: the second goes, the quadruple cannot throw.
void one_source(CattrT ca)
{
    Quadruple &q = QUAD(ca);
    q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND | TAG_OPC_EXCEPTION_FREE);
    q.source.s.second.unit.tag = 0;
    q.source.s.second.unit.d.data = DU_DATA_NONE;
}

void swap_sources(CattrT ca)
{
    std::swap(QUAD(ca).source.s.first, QUAD(ca).source.s.second);
    uint32_t a = ca->attr;
    ca->attr = (a & ~(ATTR_1STP | ATTR_2NDP)) | ((a & ATTR_1STP) ? ATTR_2NDP : 0) | ((a & ATTR_2NDP) ? ATTR_1STP : 0);
}

// The address of a float, long or double value in the constant table: the class constant pools'
// set when it holds the value (class 5), else the compiler's own set (class 6).
uint32_t *table_address(MinfoT *minfo, int cp_tag, const void *value, unsigned *mc)
{
    const uint32_t *words = static_cast<const uint32_t *>(value);
    uint32_t *at = SearchConstTable(minfo, &minfo->const_table.cp, cp_tag, words);
    *mc = MC_IdxLITERAL;
    if (at == nullptr) {
        at = AddConstTable(minfo, &minfo->const_table.new_, cp_tag, words);
        *mc = MC_IdxLITERAL_NEW;
    }
    assert(at != nullptr);
    return at;
}

// A constant source operand of type `type` through the table, with the immediate set.
void table_operand(MinfoT *minfo, CattrT ca, data_unit *du, unsigned type, int cp_tag, const void *value)
{
    unsigned mc;
    uint32_t *at = table_address(minfo, cp_tag, value, &mc);
    set_operand(du, mc, type, DU_DATA_NONE);
    QUAD(ca).imm.ptr = at;
    QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
}

// The immediate of the quadruple is free for a new constant operand in place of `du`.
bool immediate_free(CattrT ca, const data_unit *du)
{
    return !(QUAD(ca).tag_opc2 & TAG_OPC2_IMM_OPERAND) || Is_MC_IDXIMMEDIATE_dunit(du);
}

// ---------------------------------------------------------------------------------------
// A folded value and its writing

enum class Kind { none, i, l, f, d };

struct Folded {
    Kind kind = Kind::none;
    int64_t l = 0;
    float f = 0;
    double d = 0;
    void set_int(int32_t v) { kind = Kind::i, l = v; }
    void set_long(int64_t v) { kind = Kind::l, l = v; }
    void set_float(float v) { kind = Kind::f, f = v; }
    void set_double(double v) { kind = Kind::d, d = v; }
};

void write_int(CattrT ca, int32_t v)
{
    rebuild(ca, OPC_IMOVE);
    Quadruple &q = QUAD(ca);
    q.imm.imm32 = (uint32_t)v;
    q.tag_opc2 = TAG_OPC2_IMM_OPERAND;
    if (v >= 0 && v <= 65535)
        set_operand(&q.source.s.first, MC_POS_LITERAL, TP_INT, (uint16_t)v);
    else if (v < 0 && v >= -65535)
        set_operand(&q.source.s.first, MC_NEG_LITERAL, TP_INT, (uint16_t)-v);
    else
        set_operand(&q.source.s.first, MC_IdxLITERAL, TP_INT, DU_DATA_NONE);
}

void write_long(MinfoT *minfo, CattrT ca, int64_t v)
{
    rebuild(ca, OPC_LMOVE);
    Quadruple &q = QUAD(ca);
    if (v >= 0 && v <= 65535)
        set_operand(&q.source.s.first, MC_POS_LITERAL, TP_INT, (uint16_t)v);
    else if (v < 0 && v >= -65535)
        set_operand(&q.source.s.first, MC_NEG_LITERAL, TP_INT, (uint16_t)-v);
    else
        table_operand(minfo, ca, &q.source.s.first, TP_LONG, CONST_LONG, &v);
}

void write_float(MinfoT *minfo, CattrT ca, float v)
{
    rebuild(ca, OPC_FMOVE);
    Quadruple &q = QUAD(ca);
    if (v == 1.0f || v == 2.0f) {
        set_operand(&q.source.s.first, MC_POS_LITERAL, TP_FLOAT, (uint16_t)v);
        q.imm.imm32 = (uint32_t)v;
        q.tag_opc2 = TAG_OPC2_IMM_OPERAND;
    } else {
        table_operand(minfo, ca, &q.source.s.first, TP_FLOAT, CONST_FLOAT, &v);
    }
}

void write_double(MinfoT *minfo, CattrT ca, double v)
{
    rebuild(ca, OPC_DMOVE);
    Quadruple &q = QUAD(ca);
    if (v == 1.0) {
        set_operand(&q.source.s.first, MC_POS_LITERAL, TP_DOUBLE, 1);
        q.imm.imm32 = 1;
        q.tag_opc2 = TAG_OPC2_IMM_OPERAND;
    } else {
        table_operand(minfo, ca, &q.source.s.first, TP_DOUBLE, CONST_DOUBLE, &v);
    }
}

// Writes a folded value by the destination's type; false when the types do not meet.
bool write_result(MinfoT *minfo, CattrT ca, const Folded &r)
{
    switch (Get_type_dunit(dest_cattr(ca))) {
    case TP_INT:
        if (r.kind != Kind::i && r.kind != Kind::l)
            return false;
        write_int(ca, (int32_t)(uint32_t)(uint64_t)r.l);
        return true;
    case TP_LONG:
        if (r.kind != Kind::i && r.kind != Kind::l)
            return false;
        write_long(minfo, ca, r.l);
        return true;
    case TP_FLOAT:
        if (r.kind != Kind::f)
            return false;
        write_float(minfo, ca, r.f);
        return true;
    case TP_DOUBLE:
        if (r.kind != Kind::d)
            return false;
        write_double(minfo, ca, r.d);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Branches and switches

void mark_block_order(GLOBAL_INFO *g)
{
    if (g == nullptr || g->dfa_attr == nullptr)
        return;
    g->dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
    g->dfa_attr->dfs_list = nullptr;
}

// The quadruple deleted and rebuilt as a goto to `target`.
void make_goto(MinfoT *minfo, BBattrT *bb, CattrT *slot, int32_t target)
{
    ChangeNOP(minfo, bb->bb_id, (int32_t)(slot - bb->ca_table));
    CattrT ca = *slot;
    rebuild(ca, OPC_GOTO);
    Quadruple &q = QUAD(ca);
    q.tag_opc = TAG_OPC_EXCEPTION_FREE;
    q.source.s.first = cleared_operand();
    q.destination = cleared_operand();
    ca->e.ext_attr = (uintptr_t)target;
}

uint32_t be32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// The successor a switch on the constant `a` takes (0 the default, case i at i + 1); -1 when the
// switch kind is not known.
int32_t switch_successor(CattrT ca, int32_t a)
{
    if (ca->u.h.idx1 == SWITCH_OP_TABLE) {
        int32_t low = ca->e.minval, high = (int32_t)(uint32_t)ca->ext_attr2;
        return a >= low && a <= high ? (int32_t)((int64_t)a - low + 1) : 0;
    }
    if (ca->u.h.idx1 != SWITCH_OP_LOOKUP)
        return -1;
    const int32_t npairs = (int32_t)ca->e.ext_attr;
    const uint8_t *pairs = reinterpret_cast<const uint8_t *>(ca->ext_attr2) + 8;
    if (npairs <= 0 || a < (int32_t)be32(pairs) || a > (int32_t)be32(pairs + 8 * (npairs - 1)))
        return 0;
    for (int32_t k = 0; k < npairs; k++) {
        int32_t match = (int32_t)be32(pairs + 8 * k);
        if (match == a)
            return k + 1;
        if (match > a)
            break;
    }
    return 0;
}

bool fold_switch(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *bb, CattrT *slot, int32_t a)
{
    int32_t chosen = switch_successor(*slot, a);
    if (chosen < 0)
        return false;
    assert(chosen < bb->n_fwd_entry);
    const int32_t target = bb->fwd_entry[chosen], first = bb->fwd_entry[0], n = bb->n_fwd_entry;
    bb->fwd_entry[0] = target;
    bb->n_fwd_entry = 1;
    // (the entries past the first stay where they were)
    for (int32_t i = 0; i < n; i++) {
        if (i == chosen)
            continue;
        const int32_t removed = i == 0 ? first : bb->fwd_entry[i];
        delete_loop_exit_edge(minfo, bb, removed);
        DecrementBackward(minfo, bb->bb_id, removed);
    }
    if (!Is_rare_path_bbattr(bb))
        ClearRarePath(minfo, target);
    make_goto(minfo, bb, slot, target);
    mark_block_order(g);
    return true;
}

bool is_cmp_branch2(int opc)
{
    return opc == OPC_LCMP_BRANCH || opc == OPC_ICMP2 || opc == OPC_ACMP2 || opc == OPC_ACMP_OTHER;
}

int32_t three_way(int64_t a, int64_t b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

bool is_conversion(int opc)
{
    return opc >= OPC_I2L && opc <= OPC_D2F;
}

// A conversion of the int literal a.
bool convert_literal(int opc, int32_t a, Folded &r)
{
    switch (opc) {
    case OPC_F2I: case OPC_D2I: case OPC_L2I: r.set_int(a); return true;
    case OPC_F2L: case OPC_D2L: case OPC_I2L: r.set_long(a); return true;
    case OPC_D2F: case OPC_L2F: case OPC_I2F: {
        int mode = std::fegetround();
        std::fesetround(FE_TONEAREST);
        r.set_float((float)a);
        std::fesetround(mode);
        return true;
    }
    case OPC_F2D: case OPC_L2D: case OPC_I2D: r.set_double(a); return true;
    default: return false;
    }
}

// A conversion of a table constant, by the type of the first operand.
bool convert_table(CattrT ca, intptr_t addr, Folded &r)
{
    const int opc = (int)Get_OPC(ca);
    switch (Get_type_dunit(src1_cattr(ca))) {
    case TP_LONG: {
        int64_t v = load<int64_t>(addr);
        int mode = std::fegetround();
        std::fesetround(FE_TONEAREST);
        bool ok = true;
        if (opc == OPC_L2I)
            r.set_int((int32_t)(uint32_t)(uint64_t)v);
        else if (opc == OPC_L2F)
            r.set_float((float)v);
        else if (opc == OPC_L2D)
            r.set_double((double)v);
        else
            ok = false;
        std::fesetround(mode);
        return ok;
    }
    case TP_FLOAT: {
        float v = load<float>(addr);
        if (!usable(v))
            return false;
        if (opc == OPC_F2D) {
            r.set_double(v);
            return true;
        }
        if (opc != OPC_F2I)
            return false;
        bool saturated = v >= 2147483648.0f || v < -2147483648.0f;
        if (!saturated && ca->u.h.idx1 != F2I_TRUNCATE_OK)
            return false;
        r.set_int(java_d2i(v));
        return true;
    }
    case TP_DOUBLE: {
        double v = load<double>(addr);
        if (!usable(v))
            return false;
        if (opc == OPC_D2I)
            r.set_int(java_d2i(v));
        else if (opc == OPC_D2F)
            r.set_float((float)v);
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}

// Both sources int literals.
bool fold_two_literals(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *bb, CattrT *slot, int32_t a, int32_t b, Folded &r,
                       bool *done)
{
    CattrT ca = *slot;
    const int32_t idx = (int32_t)(slot - bb->ca_table);
    switch (Get_OPC(ca)) {
    case OPC_SIZECHECK:
        if (a >= 0 && a < b)
            ChangeNOP(minfo, bb->bb_id, idx), *done = true;
        return false;
    case OPC_SIZECHECK_RANGE: {
        int lo = (int8_t)(ca->e.ext_attr & 0xFF), hi = (int8_t)((ca->e.ext_attr >> 8) & 0xFF);
        if ((int64_t)a + lo >= 0 && (int64_t)a + hi < b)
            ChangeNOP(minfo, bb->bb_id, idx), *done = true;
        return false;
    }
    case OPC_IOP2: {
        int32_t v;
        if (ca->u.h.idx1 == OPB_SHIFT_ADD) {
            r.set_int((int32_t)(((uint32_t)a << (ca->ext_attr2 & 31)) + (uint32_t)b));
            return true;
        }
        if (df_calc_op2(minfo, ca->u.h.idx1, a, b, &v)) {
            r.set_int(v);
            return true;
        }
        return false;
    }
    case OPC_LCMP:
        r.set_int(three_way(a, b));
        return true;
    default:
        if (is_cmp_branch2((int)Get_OPC(ca)) && ResolveCompareConst(minfo, bb, slot, &a, &b)) {
            mark_block_order(g);
            *done = true;
        }
        return false;
    }
}

// The int division with remainder of two literals: the quotient into the pair's second local,
// the remainder, in a slot opened behind it, into the first.
bool fold_divrem(MinfoT *minfo, BBattrT *bb, CattrT *slot, int32_t a, int32_t b, int *chg_offset)
{
    CattrT ca = *slot;
    const data_unit *d = dest_cattr(ca);
    int32_t quo, rem;
    if (b == 0 || !is_local(d) || Get_type_dunit(d) != TP_LONG)
        return false;
    if (!df_calc_op2(minfo, OPB_DIV, a, b, &quo) || !df_calc_op2(minfo, OPB_REM, a, b, &rem))
        return false;
    const int32_t idx = (int32_t)(slot - bb->ca_table);
    if (!InsertNOP_codeattr(minfo, bb->bb_id, idx, 0, 1, chg_offset))
        return false;
    const int32_t at = idx + *chg_offset;
    CattrT q = bb->ca_table[at], n = bb->ca_table[at + 1];
    const uint16_t pair = data_dunit(dest_cattr(q));
    *n = *q;
    QUAD(n).tag_opc &= (uint16_t)~TAG_OPC_REMOVED;
    set_operand(&QUAD(q).destination, MC_LOCAL, TP_INT, (uint16_t)(pair + 1));
    write_int(q, quo);
    set_operand(&QUAD(n).destination, MC_LOCAL, TP_INT, pair);
    write_int(n, rem);
    return true;
}

// First source an int literal, the second not.
bool fold_first_literal(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *bb, CattrT *slot, int32_t a, Folded &r, bool *same,
                        bool *survivor_second, bool *done)
{
    CattrT ca = *slot;
    const int opc = (int)Get_OPC(ca);
    int32_t v;
    bool_t same_result = FALSE;
    switch (opc) {
    case OPC_IOP1:
        if (df_calc_op1(minfo, ca->u.h.idx1, a, &v)) {
            r.set_int(v);
            return true;
        }
        return false;
    case OPC_IOP2:
        if (df_calc_op2_const1(minfo, ca->u.h.idx1, &same_result, &a, nullptr, &v)) {
            r.set_int(v);
            return true;
        }
        *same = same_result;
        *survivor_second = true;
        return false;
    case OPC_ICMP1:
    case OPC_ACMP1:
        if (ResolveCompareConst(minfo, bb, slot, &a, nullptr)) {
            mark_block_order(g);
            *done = true;
        }
        return false;
    case OPC_SWITCH:
        *done = fold_switch(minfo, g, bb, slot, a);
        return false;
    case OPC_CHECKCAST:
        if (a == 0 && !Is_UnResolve(ca)) {
            ChangeNOP(minfo, bb->bb_id, (int32_t)(slot - bb->ca_table));
            *done = true;
        }
        return false;
    case OPC_INSTANCEOF:
        if (a == 0 && !Is_UnResolve(ca)) {
            r.set_int(0);
            return true;
        }
        return false;
    default:
        return is_conversion(opc) && convert_literal(opc, a, r);
    }
}

// Second source an int literal, the first not.
bool fold_second_literal(MinfoT *minfo, BBattrT *bb, CattrT *slot, int32_t b, Folded &r, bool *same, bool *done)
{
    CattrT ca = *slot;
    int32_t v;
    bool_t same_result = FALSE;
    switch (Get_OPC(ca)) {
    case OPC_IOP2:
        if (df_calc_op2_const1(minfo, ca->u.h.idx1, &same_result, nullptr, &b, &v)) {
            r.set_int(v);
            return true;
        }
        *same = same_result;
        return false;
    case OPC_AASTORE_INSTANCEOF:
        if (b == 0) {
            ChangeNOP(minfo, bb->bb_id, (int32_t)(slot - bb->ca_table));
            *done = true;
        }
        return false;
    case OPC_ACMP2:
    case OPC_ICMP2:
        if (b == 0) {
            const uint32_t one = Get_OPC(ca) == OPC_ACMP2 ? OPC_ACMP1 : OPC_ICMP1;
            ca->attr = (ca->attr & ~0xF00FFu) | one;
            Quadruple &q = QUAD(ca);
            q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND);
            q.source.s.second.unit.tag = 0;
            q.source.s.second.unit.d.data = DU_DATA_NONE;
        }
        return false;
    default:
        return false;
    }
}

// Constants behind table addresses, the long, float and double operations and the compares.
bool fold_typed(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *bb, CattrT *slot, int t1, intptr_t d1, int t2, intptr_t d2,
                Folded &r, bool *done)
{
    CattrT ca = *slot;
    const int opc = (int)Get_OPC(ca);
    int32_t i;
    int64_t l;
    float f;
    double d;
    switch (opc) {
    case OPC_IOP1:
        if (is_table(t1) && df_calc_op1(minfo, ca->u.h.idx1, load<int32_t>(d1), &i)) {
            r.set_int(i);
            return true;
        }
        return false;
    case OPC_LSHIFT:
        return df_calc_lop15(minfo, ca, t1, d1, t2, d2, &l) && (r.set_long(l), true);
    case OPC_LOP2:
        return df_calc_lop2(minfo, ca, t1, d1, t2, d2, &l) && (r.set_long(l), true);
    case OPC_LOP1:
        return df_calc_lop1(minfo, ca, t1, d1, &l) && (r.set_long(l), true);
    case OPC_FOP2:
        return df_calc_fop2(minfo, ca, t1, d1, t2, d2, &f) && (r.set_float(f), true);
    case OPC_DOP2:
        return df_calc_dop2(minfo, ca, t1, d1, t2, d2, &d) && (r.set_double(d), true);
    case OPC_FOP1:
        return df_calc_fop1(minfo, ca, t1, d1, &f) && (r.set_float(f), true);
    case OPC_DOP1:
        return df_calc_dop1(minfo, ca, t1, d1, &d) && (r.set_double(d), true);
    case OPC_FCMP_BRANCH:
    case OPC_DCMP_BRANCH:
    case OPC_LCMP_BRANCH:
        if (t1 != tag_local && t2 != tag_local && ResolveCompareConstAddr(minfo, bb, slot, t1, d1, t2, d2)) {
            mark_block_order(g);
            *done = true;
        }
        return false;
    case OPC_LCMP:
    case OPC_FCMP:
    case OPC_DCMP: {
        if (t1 == tag_local || t2 == tag_local)
            return false;
        bool ok = opc == OPC_LCMP   ? df_calc_lcmp2(minfo, ca, t1, d1, t2, d2, &i)
                  : opc == OPC_FCMP ? df_calc_fcmp2(minfo, ca, t1, d1, t2, d2, &i)
                                    : df_calc_dcmp2(minfo, ca, t1, d1, t2, d2, &i);
        return ok && (r.set_int(i), true);
    }
    default:
        return is_conversion(opc) && is_table(t1) && convert_table(ca, d1, r);
    }
}

// The canonical forms of the binary operations when nothing folded.
void canonical_form(CattrT ca)
{
    const int opc = (int)Get_OPC(ca);
    if (Get_UD_SHAPE(ca) != UD_DOUBLEOPRND)
        return;
    data_unit *s2 = src2_cattr(ca);
    if (opc == OPC_IOP2 && ca->u.h.idx1 == OPB_SUB && Is_MC_RAWIMMEDIATE_dunit(s2)) {
        ca->u.h.idx1 = OPB_ADD;
        if (Get_memclass_dunit(s2) == MC_POS_LITERAL) {
            s2->unit.tag = (uint16_t)((s2->unit.tag & ~0xFu) | MC_NEG_LITERAL);
            ca->attr &= ~ATTR_2NDP;
        } else {
            s2->unit.tag = (uint16_t)((s2->unit.tag & ~0xFu) | MC_POS_LITERAL);
            ca->attr |= ATTR_2NDP;
        }
    }
    if (opc != OPC_IOP2 && opc != OPC_FOP2 && opc != OPC_DOP2 && opc != OPC_LOP2)
        return;
    const int op = ca->u.h.idx1;
    const bool commutative = op == OPB_ADD || op == OPB_MUL || op == OPB_AND || op == OPB_OR || op == OPB_XOR ||
                             op == OPB_MAX || op == OPB_MIN;
    const data_unit *s1 = src1_cattr(ca);
    if (commutative && is_local(s2) && (!is_local(s1) || data_dunit(s1) > data_dunit(s2)))
        swap_sources(ca);
}

// The quadruple becomes the move of its destination's type of the surviving source.
void same_as_source(CattrT ca, bool survivor_second)
{
    if (survivor_second)
        QUAD(ca).source.s.first = QUAD(ca).source.s.second;
    ca->attr = (ca->attr & ~0xFFu) | opc_table_type[Get_type_dunit(dest_cattr(ca))].xmove;
    ca->u.h.idx1 = 0;
    one_source(ca);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Helpers

uint32_t F2HEX(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return bits;
}

int32_t java_d2i(double d)
{
    if (d >= 2147483648.0)
        return INT32_MAX;
    if (d < -2147483648.0)
        return INT32_MIN;
    return (int32_t)d;
}

bool_t df_calc_op2_const1(MinfoT *, int xop2, bool_t *same_result, const int32_t *data1, const int32_t *data2,
                          int32_t *result)
{
    assert((data1 == nullptr) != (data2 == nullptr));
    const int32_t k = data1 ? *data1 : *data2;
    *same_result = FALSE;
    switch (xop2) {
    case OPB_ADD:
        *same_result = k == 0;
        return FALSE;
    case OPB_SUB:
        *same_result = data2 != nullptr && k == 0;
        return FALSE;
    case OPB_MUL:
        if (k == 0)
            return *result = 0, TRUE;
        *same_result = k == 1;
        return FALSE;
    case OPB_AND:
        if (k == 0)
            return *result = 0, TRUE;
        *same_result = k == -1;
        return FALSE;
    case OPB_OR:
        if (k == -1)
            return *result = -1, TRUE;
        *same_result = k == 0;
        return FALSE;
    case OPB_DIV:
        *same_result = data2 != nullptr && k == 1;
        return FALSE;
    case OPB_REM:
        if (data2 != nullptr && k == 1)
            return *result = 0, TRUE;
        return FALSE;
    case OPB_SHL:
    case OPB_SHR:
    case OPB_USHR:
    case OPB_SHL2:
        *same_result = data2 != nullptr && (k & 31) == 0;
        return FALSE;
    default:
        return FALSE;
    }
}

namespace {

template <typename T>
bool fp_binary(int op, T a, T b, T *out)
{
    T r;
    switch (op) {
    case OPB_ADD: r = a + b; break;
    case OPB_SUB: r = a - b; break;
    case OPB_MUL: r = a * b; break;
    case OPB_DIV: r = a / b; break;
    case OPB_MAX: r = a > b ? a : b; break;
    case OPB_MIN: r = a < b ? a : b; break;
    default: return false;
    }
    if (!usable(r))
        return false;
    *out = r;
    return true;
}

struct FpKind {
    unsigned type;
    int cp_tag;
    uint32_t move, neg_op;
    bool two_literal;   // 2.0 has a literal form
};

// x / k by a power of two becomes x * (1 / k); then x * 1, x * -1 and x * 2 become a move, a
// negation and an addition. The quadruple is rewritten in place; nothing is folded.
template <typename T>
void fp_rewrite_one_constant(MinfoT *minfo, CattrT ca, const FpKind &fk, int t1, intptr_t d1, int t2, intptr_t d2)
{
    const bool first_const = t1 != tag_local;
    data_unit *kdu = first_const ? src1_cattr(ca) : src2_cattr(ca);
    T k;
    if (!fp_value<T>(kdu, fk.type, first_const ? t1 : t2, first_const ? d1 : d2, &k))
        return;
    int op = ca->u.h.idx1;
    if (op == OPB_DIV && !first_const && immediate_free(ca, kdu)) {
        int exp;
        T mant = std::frexp(k, &exp);
        T recip = (T)1 / k;
        if (k != 0 && std::fabs(mant) == (T)0.5 && usable(recip)) {
            ca->u.h.idx1 = OPB_MUL;
            op = OPB_MUL;
            k = recip;
            if (recip == (T)1 || (fk.two_literal && recip == (T)2)) {
                set_operand(kdu, MC_POS_LITERAL, fk.type, (uint16_t)recip);
                QUAD(ca).imm.imm32 = (uint32_t)recip;
            } else {
                table_operand(minfo, ca, kdu, fk.type, fk.cp_tag, &recip);
            }
        }
    }
    if (op != OPB_MUL)
        return;
    if (first_const)
        swap_sources(ca);   // the local first
    if (k == (T)1) {
        ca->attr = (ca->attr & ~0xFFu) | fk.move;
        ca->u.h.idx1 = 0;
        one_source(ca);
    } else if (k == (T)-1) {
        ca->attr = (ca->attr & ~0xFFu) | fk.neg_op;
        ca->u.h.idx1 = OPU_NEG;
        one_source(ca);
    } else if (k == (T)2) {
        ca->u.h.idx1 = OPB_ADD;
        QUAD(ca).source.s.second = QUAD(ca).source.s.first;
    }
}

template <typename T>
bool fp_op2(MinfoT *minfo, CattrT ca, const FpKind &fk, int t1, intptr_t d1, int t2, intptr_t d2, T *result)
{
    T a = 0, b = 0;
    const bool c1 = fp_value<T>(src1_cattr(ca), fk.type, t1, d1, &a);
    const bool c2 = fp_value<T>(src2_cattr(ca), fk.type, t2, d2, &b);
    if (c1 && c2)
        return fp_binary<T>(ca->u.h.idx1, a, b, result);
    if ((t1 == tag_local && (t2 == tag_constant || is_table(t2))) ||
        (t2 == tag_local && (t1 == tag_constant || is_table(t1))))
        fp_rewrite_one_constant<T>(minfo, ca, fk, t1, d1, t2, d2);
    return false;
}

const FpKind FLOAT_KIND{TP_FLOAT, CONST_FLOAT, OPC_FMOVE, OPC_FOP1, true};
const FpKind DOUBLE_KIND{TP_DOUBLE, CONST_DOUBLE, OPC_DMOVE, OPC_DOP1, false};

template <typename T>
bool fp_op1(CattrT ca, unsigned type, int t1, intptr_t d1, bool abs_takes_negative_zero, T *result)
{
    T a = 0;
    if (!fp_value<T>(src1_cattr(ca), type, t1, d1, &a)) {
        if (!abs_takes_negative_zero || ca->u.h.idx1 != OPU_ABS || !is_table(t1) || Get_type_dunit(src1_cattr(ca)) != type)
            return false;
        a = load<T>(d1);
        if (!(a == 0 && std::signbit(a)))
            return false;
    }
    T r;
    switch (ca->u.h.idx1) {
    case OPU_NEG: r = -a; break;
    case OPU_ABS: r = a == 0 ? (T)0 : a < 0 ? -a : a; break;
    default: return false;
    }
    if (!usable(r))
        return false;
    *result = r;
    return true;
}

template <typename T>
bool fp_cmp(CattrT ca, unsigned type, int t1, intptr_t d1, int t2, intptr_t d2, int32_t *result)
{
    T a = 0, b = 0;
    if (!fp_value<T>(src1_cattr(ca), type, t1, d1, &a) || !fp_value<T>(src2_cattr(ca), type, t2, d2, &b))
        return false;
    *result = a < b ? -1 : a > b ? 1 : 0;
    return true;
}

} // namespace

bool_t df_calc_fop2(MinfoT *minfo, CattrT cattr, int t1, intptr_t d1, int t2, intptr_t d2, float *result)
{
    return fp_op2<float>(minfo, cattr, FLOAT_KIND, t1, d1, t2, d2, result);
}

bool_t df_calc_dop2(MinfoT *minfo, CattrT cattr, int t1, intptr_t d1, int t2, intptr_t d2, double *result)
{
    return fp_op2<double>(minfo, cattr, DOUBLE_KIND, t1, d1, t2, d2, result);
}

bool_t df_calc_fop1(MinfoT *, CattrT cattr, int t1, intptr_t d1, float *result)
{
    return fp_op1<float>(cattr, TP_FLOAT, t1, d1, false, result);
}

bool_t df_calc_dop1(MinfoT *, CattrT cattr, int t1, intptr_t d1, double *result)
{
    const int op = cattr->u.h.idx1;
    if (op == OPU_NEG || op == OPU_ABS)
        return fp_op1<double>(cattr, TP_DOUBLE, t1, d1, true, result);
    double a;
    if (!fp_value<double>(src1_cattr(cattr), TP_DOUBLE, t1, d1, &a))
        return FALSE;
    double r;
    switch (op) {
    case 25: r = jit_math_sin(a); break;
    case 26: r = jit_math_cos(a); break;
    case 27: r = jit_math_tan(a); break;
    case 28: r = jit_math_asin(a); break;
    case 29: r = jit_math_acos(a); break;
    case 30: r = jit_math_atan(a); break;
    case 31: r = jit_math_exp(a); break;
    case 32: r = jit_math_log(a); break;
    case 33: r = std::sqrt(a); break;
    case 34: r = jit_math_ceil(a); break;
    case 35: r = jit_math_floor(a); break;
    default: return FALSE;
    }
    if (!usable(r))
        return FALSE;
    *result = r;
    return TRUE;
}

bool_t df_calc_fcmp2(MinfoT *, CattrT cattr, int t1, intptr_t d1, int t2, intptr_t d2, int32_t *result)
{
    return fp_cmp<float>(cattr, TP_FLOAT, t1, d1, t2, d2, result);
}

bool_t df_calc_dcmp2(MinfoT *, CattrT cattr, int t1, intptr_t d1, int t2, intptr_t d2, int32_t *result)
{
    return fp_cmp<double>(cattr, TP_DOUBLE, t1, d1, t2, d2, result);
}

bool_t df_calc_lop2(MinfoT *, CattrT cattr, int t1, intptr_t d1, int t2, intptr_t d2, int64_t *result)
{
    int64_t a, b;
    if (!long_value(t1, d1, &a) || !long_value(t2, d2, &b))
        return FALSE;
    const uint64_t ua = (uint64_t)a, ub = (uint64_t)b;
    int64_t r;
    switch (cattr->u.h.idx1) {
    case OPB_ADD: r = (int64_t)(ua + ub); break;
    case OPB_SUB: r = (int64_t)(ua - ub); break;
    case OPB_MUL: r = (int64_t)(ua * ub); break;
    case OPB_AND: r = a & b; break;
    case OPB_OR: r = a | b; break;
    case OPB_XOR: r = a ^ b; break;
    case OPB_MAX: r = a > b ? a : b; break;
    case OPB_MIN: r = a < b ? a : b; break;
    case OPB_DIV:
    case OPB_REM:
        if (b == 0)
            return FALSE;
        if (b == -1) {   // the minimum divided by -1 wraps to itself, remainder 0
            r = cattr->u.h.idx1 == OPB_DIV ? (int64_t)(0 - ua) : 0;
            break;
        }
        r = cattr->u.h.idx1 == OPB_DIV ? a / b : a % b;
        break;
    default:
        return FALSE;
    }
    *result = r;
    return TRUE;
}

bool_t df_calc_lop15(MinfoT *, CattrT cattr, int t1, intptr_t d1, int t2, intptr_t d2, int64_t *result)
{
    int64_t a;
    if (t2 != tag_constant || !long_value(t1, d1, &a))
        return FALSE;
    const unsigned s = (unsigned)d2 & 63u;
    const uint64_t ua = (uint64_t)a;
    switch (cattr->u.h.idx1) {
    case OPB_SHL:
    case OPB_SHL2: *result = (int64_t)(ua << s); return TRUE;
    case OPB_SHR: *result = s == 0 ? a : (int64_t)((ua >> s) | (a < 0 ? ~(~0ull >> s) : 0)); return TRUE;
    case OPB_USHR: *result = (int64_t)(ua >> s); return TRUE;
    default: return FALSE;
    }
}

bool_t df_calc_lop1(MinfoT *, CattrT cattr, int t1, intptr_t d1, int64_t *result)
{
    int64_t a;
    if (!long_value(t1, d1, &a))
        return FALSE;
    switch (cattr->u.h.idx1) {
    case OPU_NEG: *result = (int64_t)(0 - (uint64_t)a); return TRUE;
    case OPU_ABS: *result = a < 0 ? (int64_t)(0 - (uint64_t)a) : a; return TRUE;
    default: return FALSE;
    }
}

bool_t df_calc_lcmp2(MinfoT *, CattrT, int t1, intptr_t d1, int t2, intptr_t d2, int32_t *result)
{
    int64_t a, b;
    if (!long_value(t1, d1, &a) || !long_value(t2, d2, &b))
        return FALSE;
    *result = three_way(a, b);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// The entries

bool_t CalculateConst(MinfoT *minfo, GLOBAL_INFO *ginfo, BBattrT *BB, CattrT *cattr, int t1, intptr_t d1, int t2,
                      intptr_t d2, int *chg_offset)
{
    *chg_offset = 0;
    CattrT ca = *cattr;
    copypropa::read_disable_switches();
    if (Get_UD_NOOPRND(ca) || copypropa::disable_calc_const != 0)
        return FALSE;
    const int opc = (int)Get_OPC(ca);
    Folded r;
    bool done = false, same = false, survivor_second = false, folded = false;
    if (t1 == tag_constant && t2 == tag_constant) {
        if (opc == OPC_IDIVREM)
            return fold_divrem(minfo, BB, cattr, (int32_t)d1, (int32_t)d2, chg_offset);
        folded = fold_two_literals(minfo, ginfo, BB, cattr, (int32_t)d1, (int32_t)d2, r, &done);
    } else if (t1 == tag_constant) {
        folded = fold_first_literal(minfo, ginfo, BB, cattr, (int32_t)d1, r, &same, &survivor_second, &done);
    } else if (t2 == tag_constant) {
        folded = fold_second_literal(minfo, BB, cattr, (int32_t)d2, r, &same, &done);
    } else if (t1 == t2 && t1 != tag_nothing && d1 == d2) {
        const int32_t v = (int32_t)d1;
        if (is_cmp_branch2(opc) && ResolveCompareConst(minfo, BB, cattr, &v, &v)) {
            mark_block_order(ginfo);
            done = true;
        } else if (opc == OPC_LCMP) {
            r.set_int(0);
            folded = true;
        }
    }
    if (done)
        return FALSE;
    if (!folded && !same && !(t1 == tag_local && t2 == tag_local))
        folded = fold_typed(minfo, ginfo, BB, cattr, t1, d1, t2, d2, r, &done);
    if (done)
        return FALSE;
    ca = *cattr;
    if (Get_OPC(ca) == OPC_IOP2 && t2 == tag_constant && (int32_t)d2 != 0)
        QUAD(ca).tag_opc |= TAG_OPC_EXCEPTION_FREE;
    if (folded && write_result(minfo, ca, r))
        return FALSE;
    if (same) {
        same_as_source(ca, survivor_second);
        return FALSE;
    }
    if (!folded)
        canonical_form(ca);
    return FALSE;
}

void CalculateConstOplist(MinfoT *, GLOBAL_INFO *, BBattrT *, CattrT *cattr)
{
    CattrT ca = *cattr;
    const int opc = (int)Get_OPC(ca);
    copypropa::read_disable_switches();
    if (!Get_UD_MULTIPLEOPRND(ca) || copypropa::disable_calc_const != 0)
        return;
    if (opc != OPC_ICMOVE_A && opc != OPC_ACMOVE_A && opc != OPC_ICMOVE_S && opc != OPC_ACMOVE_I &&
        opc != OPC_ICMOVE_I && opc != OPC_LCMOVE_I && opc != OPC_FCMOVE_I && opc != OPC_DCMOVE_I)
        return;
    data_unit *ops[4];
    oprnd_list *l = oplist_cattr(ca);
    for (int k = 0; k < 4; k++, l = l->next) {
        assert(l != nullptr);
        ops[k] = &l->source;
    }
    auto constant = [&](const data_unit *du, int64_t *v) {
        switch (Get_memclass_dunit(du)) {
        case MC_POS_LITERAL: *v = data_dunit(du); return true;
        case MC_NEG_LITERAL: *v = -(int64_t)data_dunit(du); return true;
        case MC_IdxLITERAL: *v = (int32_t)QUAD(ca).imm.imm32; return true;
        default: return false;
        }
    };
    const data_unit *chosen = nullptr;
    int64_t a, b;
    bool decided = false;
    if (constant(ops[0], &a) && constant(ops[1], &b)) {
        bool holds = compare_holds(ca->u.h.idx1, a, b, (uint32_t)a, (uint32_t)b, &decided);
        if (decided)
            chosen = holds ? ops[2] : ops[3];
    }
    if (!decided && ops[2]->unit.tag == ops[3]->unit.tag && data_dunit(ops[2]) == data_dunit(ops[3]))
        chosen = ops[2];
    if (chosen == nullptr)
        return;
    data_unit src = *chosen;
    src.ref_chain.ref.pos = 0;
    ca->attr = (ca->attr & ~0xFFu) | opc_table_type[Get_type_dunit(dest_cattr(ca))].xmove;
    ca->u.h.idx1 = 0;
    QUAD(ca).source.s.first = src;
    QUAD(ca).source.s.second = cleared_operand();
    QUAD(ca).tag_opc = (uint16_t)((QUAD(ca).tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND | TAG_OPC_EXCEPTION_FREE);
}
