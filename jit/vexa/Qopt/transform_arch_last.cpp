// The late IA-32 transforms of the quadruples, just before the local tables, liveness and the
// colour hints are built: every binary operation put into the two-address form of IA-32
// (d = d op s) with moves and, where needed, temporaries; integer multiplication and division
// by constants made of shifts, additions, subtractions and negations; a temporary that keeps
// the destination intact when an operation in a try region throws; int locals widened where a
// long argument is expected; moves of a local onto itself removed; switch targets given jump
// blocks of their own.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "jit_frontend.h"
#include "jit_qopt.h"

namespace {

constexpr uint32_t QATTR_SRC1_NONNEG = 0x200000u;
constexpr uint32_t QATTR_SRC2_NONNEG = 0x800000u;
constexpr uint16_t OPC_I2L_LONG_RESULT = 47;   // idx1 of an int-to-long conversion

bool is_local(const data_unit *du) { return Get_memclass_dunit(du) == MC_LOCAL; }
bool same_local(const data_unit *a, const data_unit *b)
{
    return is_local(a) && is_local(b) && data_dunit(a) == data_dunit(b);
}
bool is_literal(const data_unit *du) { return Is_MC_RAWIMMEDIATE_dunit(du); }
int32_t literal_value(const data_unit *du)
{
    int32_t v = data_dunit(du);
    return Get_memclass_dunit(du) == MC_NEG_LITERAL ? -v : v;
}
bool two_word(unsigned type) { return type < N_OPC_TABLE_TYPE && opc_table_type[type].two_word != 0; }
bool is_commutative(uint16_t op) { return op == OPB_ADD || (op >= OPB_MUL && op <= OPB_MIN); }
bool marked_by_pass(CattrT ca) { return (QUAD(ca).tag_opc & 0xF000u) == 0xF000u; }
bool shares_memop(const data_unit *du) { return (du->unit.tag & DU_TAG_SHARED_MEMOP) != 0; }

data_unit local_unit(int32_t number, unsigned type)
{
    data_unit u{};
    u.unit.tag = (uint16_t)(MC_LOCAL | (type << 4));
    u.unit.d.data = (uint16_t)number;
    return u;
}
data_unit int_literal(int32_t v)
{
    data_unit u{};
    u.unit.tag = (uint16_t)((v < 0 ? MC_NEG_LITERAL : MC_POS_LITERAL) | (TP_INT << 4));
    u.unit.d.data = (uint16_t)(v < 0 ? -v : v);
    return u;
}

// The operation type of a binary opcode (0: none of them).
unsigned binary_type(uint32_t opc)
{
    switch (opc) {
    case OPC_IOP2: return TP_INT;
    case OPC_LOP2: return TP_LONG;
    case OPC_FOP2: return TP_FLOAT;
    case OPC_DOP2: return TP_DOUBLE;
    case OPC_EADDR_STRIDE: return TP_EADDRESS;
    }
    return 0;
}

// The pass record: the temporaries (one per type, two more ints for multiplication), the
// current block and the index of the quadruple being rewritten.
struct LastPass {
    MinfoT *minfo;
    DFA_ATTR_TYPE *dfa_attr;
    int32_t tmp_lvar[N_OPC_TABLE_TYPE];
    int32_t tmp_lvar2[2];
    // Long temporaries for the second and later widened arguments of one call (the first one
    // takes the long temporary of tmp_lvar).
    std::vector<int32_t> arg_longs;
    int32_t inc_nlocals = 0;
    bool changed = false;
    bool failed = false;
    int b = 0;
    int idx = 0;

    LastPass(MinfoT *m, DFA_ATTR_TYPE *d) : minfo(m), dfa_attr(d)
    {
        for (int32_t &t : tmp_lvar)
            t = -1;
        tmp_lvar2[0] = tmp_lvar2[1] = -1;
    }
    BBattrT *bb() const { return minfo->bb_table[b]; }
    int n_code() const { return (int)bb()->n_code; }
    CattrT at(int i) const { return bb()->ca_table[i]; }
    CattrT cur() const { return at(idx); }
    bool nop_at(int i) const { return i >= 0 && i < n_code() && Get_REMOVED(at(i)); }
    void exchange(int i, int j)
    {
        CattrT t = bb()->ca_table[i];
        bb()->ca_table[i] = bb()->ca_table[j];
        bb()->ca_table[j] = t;
    }
    // Opens slots around the current quadruple, which keeps its place in idx.
    bool open(int before, int after)
    {
        int offset = 0;
        if (!InsertNOP_codeattr(minfo, b, idx, before, after, &offset)) {
            failed = true;
            return false;
        }
        idx += offset;
        return true;
    }
    // A new local of `type` (its number), or -1 when the numbers of locals would run out.
    int32_t new_local(unsigned type)
    {
        int32_t width = two_word(type) ? 2 : 1;
        if ((uint32_t)minfo->nlocals + (uint32_t)width > JIT_LOCALS_ROOM)
            return -1;
        int32_t v = minfo->nlocals;
        minfo->nlocals = jit_local_count(minfo, minfo->nlocals + (uint32_t)width, "the late transforms' temporaries");
        inc_nlocals += width;
        return v;
    }
    int32_t temp(unsigned type)
    {
        if (tmp_lvar[type] < 0)
            tmp_lvar[type] = new_local(type);
        return tmp_lvar[type];
    }
    int32_t temp2(int k)
    {
        if (tmp_lvar2[k] < 0)
            tmp_lvar2[k] = new_local(TP_INT);
        return tmp_lvar2[k];
    }
    // The long temporary of the k-th widened argument of one call.
    int32_t argument_long(size_t k)
    {
        if (k == 0)
            return temp(TP_LONG);
        while (arg_longs.size() < k) {
            int32_t l = new_local(TP_LONG);
            if (l < 0)
                return -1;
            arg_longs.push_back(l);
        }
        return arg_longs[k - 1];
    }
    bool is_argument_long(int32_t l) const
    {
        return l == tmp_lvar[TP_LONG] || std::find(arg_longs.begin(), arg_longs.end(), l) != arg_longs.end();
    }
};

// A quadruple built in the removed slot `slot` from the one it stands for (`like`): the same
// bytecode position and inlined frame, marked as built by this pass.
CattrT build(CattrT slot, CattrT like, uint32_t opc, unsigned shape)
{
    init_nop_codeattr(slot);
    slot->attr = opc;
    slot->info_offset = like->info_offset;
    slot->bc_pos = like->bc_pos;
    QUAD(slot).tag_opc = (uint16_t)(0xF000u | shape);
    return slot;
}

// dst = src with the type's move; an index literal takes the quadruple's immediate along.
void build_move(CattrT slot, CattrT like, unsigned type, const data_unit &dst, const data_unit &src)
{
    build(slot, like, opc_table_type[type].xmove, UD_SINGLEOPRND);
    QUAD(slot).destination = dst;
    QUAD(slot).source.s.first = src;
    if (Is_MC_IDXIMMEDIATE_dunit(&src)) {
        QUAD(slot).source.s.first.unit.d.data = DU_DATA_NONE;
        QUAD(slot).imm = QUAD(like).imm;
        QUAD(slot).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
}

void swap_sources(CattrT ca, bool with_marks)
{
    data_unit t = QUAD(ca).source.s.first;
    QUAD(ca).source.s.first = QUAD(ca).source.s.second;
    QUAD(ca).source.s.second = t;
    if (!with_marks)
        return;
    uint32_t a = ca->attr;
    ca->attr = (a & ~(QATTR_SRC1_NONNEG | QATTR_SRC2_NONNEG)) | ((a & QATTR_SRC1_NONNEG) ? QATTR_SRC2_NONNEG : 0) |
               ((a & QATTR_SRC2_NONNEG) ? QATTR_SRC1_NONNEG : 0);
}

// The quadruple becomes the unary operation or move of x (the rules end there).
void make_unary(CattrT ca, bool negate, const data_unit &x)
{
    if (negate) {
        ca->attr = (ca->attr & ~0xFFu) | OPC_IOP1;
        ca->u.h.idx1 = OPU_NEG;
    } else {
        ca->attr = (ca->attr & ~0xFFu) | OPC_IMOVE;
        ca->u.h.idx1 = 0;
    }
    ca->attr &= ~(QATTR_SRC1_NONNEG | QATTR_SRC2_NONNEG);
    QUAD(ca).source.s.first = x;
    QUAD(ca).source.s.second = data_unit{};
    QUAD(ca).tag_opc = (uint16_t)((QUAD(ca).tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND);
}

// The quadruple becomes d = x shl (or shr) k.
void make_shift(CattrT ca, uint16_t op, const data_unit &x, int k)
{
    ca->u.h.idx1 = op;
    ca->attr &= ~QATTR_SRC2_NONNEG;
    QUAD(ca).source.s.first = x;
    QUAD(ca).source.s.second = int_literal(k);
}

// A slot after the current quadruple holding d = -d.
bool negate_after(LastPass &p)
{
    if (!p.open(0, 1))
        return false;
    CattrT q = p.cur();
    CattrT n = build(p.at(p.idx + 1), q, OPC_IOP1, UD_SINGLEOPRND);
    n->u.h.idx1 = OPU_NEG;
    QUAD(n).destination = QUAD(q).destination;
    QUAD(n).source.s.first = QUAD(q).destination;
    return true;
}

enum class Next { END, CONTINUE, FAIL };

// x / 2^k with x known non-negative: a shift (and a negation for a negative divisor).
Next divide_by_power_of_two(LastPass &p)
{
    CattrT q = p.cur();
    const data_unit x = QUAD(q).source.s.first, c = QUAD(q).source.s.second;
    if (q->u.h.idx1 != OPB_DIV || !is_local(&x) || !(q->attr & QATTR_SRC1_NONNEG) || !is_literal(&c))
        return Next::CONTINUE;
    int32_t v = literal_value(&c);
    char pos[64], sign[64];
    if (v == 0 || split_shift_and_add(pos, sign, (uint32_t)v) != 1)
        return Next::CONTINUE;
    if (pos[0] == 0) {
        make_unary(q, sign[0] != 0, x);
        p.changed = true;
        return Next::END;
    }
    make_shift(q, OPB_SHR, x, pos[0]);
    p.changed = true;
    if (sign[0] && !negate_after(p))
        return Next::FAIL;
    return Next::CONTINUE;
}

Next multiply_by_two_terms(LastPass &p, const data_unit &x, const char *pos, const char *sign);

// x * k0 for a literal k0: shifts, an addition or subtraction, a negation.
Next multiply_by_constant(LastPass &p)
{
    CattrT q = p.cur();
    if (q->u.h.idx1 != OPB_MUL || lumora_processor_type == 4)
        return Next::CONTINUE;
    const data_unit s1 = QUAD(q).source.s.first, s2 = QUAD(q).source.s.second;
    const data_unit *x, *c;
    if (is_local(&s1) && is_literal(&s2)) {
        x = &s1;
        c = &s2;
    } else if (is_literal(&s1) && is_local(&s2)) {
        x = &s2;
        c = &s1;
    } else {
        return Next::CONTINUE;
    }
    int32_t k0 = literal_value(c);
    char pos[64], sign[64];
    int n = k0 != 0 ? split_shift_and_add(pos, sign, (uint32_t)k0) : 0;
    if (n == 2 && sign[1] == 0)
        return multiply_by_two_terms(p, *x, pos, sign);
    if (n != 1)
        return Next::CONTINUE;
    p.changed = true;
    if (pos[0] == 0) {
        make_unary(q, sign[0] != 0, *x);
        return Next::END;
    }
    make_shift(q, OPB_SHL, *x, pos[0]);
    q->attr &= ~QATTR_SRC1_NONNEG;
    if (sign[0] && !negate_after(p))
        return Next::FAIL;
    return Next::CONTINUE;
}

// x * (±2^a + 2^b) = first ± second with first = x shl b, second = x shl a (no shift by 0).
Next multiply_by_two_terms(LastPass &p, const data_unit &x, const char *pos, const char *sign)
{
    CattrT q = p.cur();
    const data_unit d = QUAD(q).destination;
    const bool shift_first = pos[1] != 0, shift_second = pos[0] != 0;
    const bool d_free = !same_local(&d, &x) && !two_word(Get_type_dunit(&d));
    data_unit first = x, second = x;
    bool d_taken = false;
    int next_temp = 0;
    auto place = [&](data_unit *value) -> bool {
        if (d_free && !d_taken) {
            *value = d;
            d_taken = true;
            return true;
        }
        int32_t t = p.temp2(next_temp++);
        if (t < 0)
            return false;
        *value = local_unit(t, TP_INT);
        return true;
    };
    if ((shift_first && !place(&first)) || (shift_second && !place(&second)))
        return Next::CONTINUE;   // no numbers left for temporaries: the multiplication stays
    const int built = (shift_first ? 1 : 0) + (shift_second ? 1 : 0);
    if (!p.open(0, built))
        return Next::FAIL;
    q = p.cur();
    // The quadruple's record ends last as the addition or subtraction; the shifts go before it.
    int slot = p.idx;
    for (int k = 0; k < built; k++)
        p.exchange(p.idx + k, p.idx + k + 1);
    auto shift = [&](const data_unit &to, int k) {
        CattrT s = build(p.at(slot++), q, OPC_IOP2, UD_DOUBLEOPRND);
        s->u.h.idx1 = OPB_SHL;
        QUAD(s).destination = to;
        QUAD(s).source.s.first = x;
        QUAD(s).source.s.second = int_literal(k);
    };
    if (shift_first)
        shift(first, pos[1]);
    if (shift_second)
        shift(second, pos[0]);
    p.idx += built;
    q->u.h.idx1 = sign[0] ? OPB_SUB : OPB_ADD;
    q->attr &= ~(QATTR_SRC1_NONNEG | QATTR_SRC2_NONNEG);
    QUAD(q).source.s.first = first;
    QUAD(q).source.s.second = second;
    QUAD(q).tag_opc2 &= (uint16_t)~TAG_OPC2_IMM_OPERAND;
    p.changed = true;
    return Next::CONTINUE;
}

// Inside a try region d = s1 op s2 computes into a temporary that a move after it gives d:
// d keeps its old value when the operation throws.
Next protect_destination_in_try(LastPass &p, unsigned type)
{
    CattrT q = p.cur();
    const data_unit d = QUAD(q).destination;
    if (!Is_intry_bbattr(p.bb()) || same_local(&d, src1_cattr(q)) || marked_by_pass(q))
        return Next::CONTINUE;
    int32_t t = p.temp(type);
    if (t < 0)
        return Next::END;   // no number left for the temporary: the operation stays as it is
    if (!p.nop_at(p.idx + 1) && !p.open(0, 1))
        return Next::FAIL;
    q = p.cur();
    data_unit tu = local_unit(t, Get_type_dunit(&d));
    build_move(p.at(p.idx + 1), q, type, d, tu);
    QUAD(q).destination = tu;
    p.changed = true;
    return Next::CONTINUE;
}

Next two_address_state2(LastPass &p, unsigned type);
Next two_address_state3(LastPass &p, unsigned type);

// Whether the operand field of s2 meets the local numbers of d (for two-word operands their
// second numbers too), whatever s2's class.
bool overlaps_destination(const data_unit *s2, const data_unit *d)
{
    int32_t s = data_dunit(s2), v = data_dunit(d);
    bool s_two = two_word(Get_type_dunit(s2)), d_two = two_word(Get_type_dunit(d));
    if (s_two && d_two)
        return s == v || s == v + 1 || v == s + 1;
    if (s_two)
        return s == v || v == s + 1;
    if (d_two)
        return s == v || s == v + 1;
    return false;
}

// The binary rules in their order on the current quadruple d = s1 op s2 of `type`.
Next binary_rules(LastPass &p, unsigned type)
{
    CattrT q = p.cur();
    if (Get_UD_SHAPE(q) != UD_DOUBLEOPRND)
        return Next::END;
    Next r = Next::CONTINUE;
    if (Get_OPC(q) == OPC_IOP2) {
        r = divide_by_power_of_two(p);
        if (r == Next::CONTINUE)
            r = multiply_by_constant(p);
        if (r != Next::CONTINUE)
            return r;
        q = p.cur();
        uint16_t op = q->u.h.idx1;
        if (lumora_processor_type >= 4 &&
            (op == OPB_ADD || (op == OPB_SUB && is_local(src1_cattr(q)) && is_literal(src2_cattr(q)))))
            return Next::END;
    }
    r = protect_destination_in_try(p, type);
    if (r != Next::CONTINUE)
        return r;
    q = p.cur();
    const uint16_t op = q->u.h.idx1;
    const data_unit *d = dest_cattr(q), *s1 = src1_cattr(q), *s2 = src2_cattr(q);
    const bool floating = Get_OPC(q) == OPC_FOP2 || Get_OPC(q) == OPC_DOP2;
    if (same_local(s1, d))
        return Next::END;
    if (same_local(s2, d)) {
        if (floating && (op == OPB_SUB || op == OPB_DIV))
            return Next::END;
        if (is_commutative(op)) {
            swap_sources(q, Get_OPC(q) == OPC_IOP2);
            p.changed = true;
            return Next::END;
        }
        return two_address_state3(p, type);
    }
    if (overlaps_destination(s2, d))
        return two_address_state3(p, type);
    return two_address_state2(p, type);
}

// Whether quadruple `ca` may throw to a handler of the current block's try region, which may
// read a local written before it.
bool throws_to_handler(const LastPass &p, CattrT ca)
{
    return Is_intry_bbattr(p.bb()) && !Get_ALL_EXCEPTION_FREE(ca);
}

// Whether quadruple `ca` reads local d (or overlaps it, two-word values included).
bool reads_local(CattrT ca, const data_unit *d)
{
    int32_t v = data_dunit(d);
    int32_t w = two_word(Get_type_dunit(d)) ? 2 : 1;
    auto hits = [&](const data_unit *s) {
        if (!is_local(s))
            return false;
        int32_t a = data_dunit(s), n = two_word(Get_type_dunit(s)) ? 2 : 1;
        return a < v + w && v < a + n;
    };
    switch (Get_UD_SHAPE(ca)) {
    case UD_NOOPRND: return false;
    case UD_SINGLEOPRND: return hits(src1_cattr(ca));
    case UD_DOUBLEOPRND: return hits(src1_cattr(ca)) || hits(src2_cattr(ca));
    }
    for (oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
        if (hits(&l->source))
            return true;
    return false;
}

} // namespace

namespace {

// State 2: d = s1 op s2 with neither source d becomes d = s1; d = d op s2.
Next two_address_state2(LastPass &p, unsigned type)
{
    CattrT q = p.cur();
    data_unit *d = dest_cattr(q);
    if (is_commutative(q->u.h.idx1) && is_local(src2_cattr(q)) && !two_word(Get_type_dunit(d)) &&
        !two_word(Get_type_dunit(src1_cattr(q))) && !two_word(Get_type_dunit(src2_cattr(q))) &&
        (!is_local(src1_cattr(q)) || GET_SRC2(q) > GET_SRC1(q)))
        swap_sources(q, Get_OPC(q) == OPC_IOP2);
    // The move's slot: the previous one if removed; else the quadruple moves down into a
    // removed next slot; else a slot is opened before it.
    if (!p.nop_at(p.idx - 1)) {
        if (p.nop_at(p.idx + 1)) {
            p.exchange(p.idx, p.idx + 1);
            p.idx++;
        } else if (!p.open(1, 0)) {
            return Next::FAIL;
        }
    }
    q = p.cur();
    d = dest_cattr(q);
    int slot = p.idx - 1;
    data_unit *s1 = src1_cattr(q);
    const bool s1_local = is_local(s1);
    bool mark_to_move = false;
    CattrT *begin = &p.bb()->ca_table[0];
    CattrT *pp = slot > 0 ? SkipNopBackward(&p.bb()->ca_table[slot - 1], begin) : nullptr;
    if (pp != nullptr && shares_memop(dest_cattr(*pp))) {
        CattrT P = *pp;
        if (same_local(s1, dest_cattr(P))) {
            mark_to_move = shares_memop(s1);
            s1->unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
        } else if (reads_local(P, d)) {
            dest_cattr(P)->unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
            s1->unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
            src2_cattr(q)->unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
        } else if (!throws_to_handler(p, P)) {
            // P stays next to the quadruple; its old slot takes the move.
            int from = (int)(pp - begin);
            p.exchange(from, slot);
            slot = from;
        }
        // A P that may throw to a handler of this block stays in front of the move: d keeps
        // its old value until P has run. The code generator reads P's value in place only
        // where no handler reads d.
    }
    CattrT move = p.at(slot);
    build_move(move, q, type, *d, *s1);
    if (mark_to_move)
        QUAD(move).source.s.first.unit.tag |= DU_TAG_SHARED_MEMOP;
    data_unit old_s1 = *s1;
    *s1 = *d;
    QUAD(q).source.s.first.unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
    p.changed = true;

    // A short-lived first source computed just before: t = f(...); d = t; d = d op y becomes
    // d = f(...); t = d; d = d op y.
    CattrT P = slot > 0 ? p.at(slot - 1) : nullptr;
    if (P == nullptr || Get_REMOVED(P) || !s1_local)
        return Next::END;
    uint32_t popc = Get_OPC(P);
    if (popc == OPC_IOP2 || popc == OPC_LOP2 || popc == OPC_FOP2 || popc == OPC_DOP2 || IS_QUADRUPLE_XLOCALCOPY(popc))
        return Next::END;
    const DFA_ATTR_TYPE *da = p.dfa_attr;
    data_unit *pd = dest_cattr(P);
    if (!lvar_set_has(da->short_lifetime_lvar, da->nlocal_short_lifetime_lvar, data_dunit(&old_s1)) ||
        lvar_set_has(da->short_lifetime_lvar, da->nlocal_short_lifetime_lvar, data_dunit(d)) ||
        !same_local(pd, &old_s1) || (pd->unit.tag & 0xFFu) != (old_s1.unit.tag & 0xFFu) || shares_memop(pd))
        return Next::END;
    // The producer writes d directly only when d has its type: an int read by a long operation
    // (which widens it) must not be produced into the long's slots.
    if (Get_type_dunit(d) != Get_type_dunit(&old_s1))
        return Next::END;
    pd->unit = d->unit;
    QUAD(move).destination = old_s1;
    QUAD(move).source.s.first = *d;
    return Next::END;
}

// The two work slots just before the current quadruple (their indices), opened or found.
bool two_work_slots(LastPass &p, int *w0)
{
    if (p.nop_at(p.idx - 2) && p.nop_at(p.idx - 1)) {
        *w0 = p.idx - 2;
        return true;
    }
    if (p.nop_at(p.idx + 1)) {
        if (p.nop_at(p.idx - 1)) {
            p.exchange(p.idx, p.idx + 1);
            p.idx += 1;
            *w0 = p.idx - 2;
            return true;
        }
        if (p.nop_at(p.idx + 2)) {
            p.exchange(p.idx, p.idx + 2);
            p.idx += 2;
            *w0 = p.idx - 2;
            return true;
        }
    }
    if (!p.open(2, 0))
        return false;
    *w0 = p.idx - 2;
    return true;
}

// State 3: d = s1 op d (or s2 overlapping d) becomes t = s2; d = s1; d = d op t.
Next two_address_state3(LastPass &p, unsigned type)
{
    CattrT q = p.cur();
    int32_t t = p.temp(type);
    if (t < 0)
        return Next::END;   // no number left for the temporary: the operation stays as it is
    int w0 = 0;
    if (!two_work_slots(p, &w0))
        return Next::FAIL;
    q = p.cur();
    const data_unit d = QUAD(q).destination;
    data_unit s1 = QUAD(q).source.s.first, s2 = QUAD(q).source.s.second;
    const data_unit tu = local_unit(t, Get_type_dunit(&d));
    CattrT before = w0 > 0 ? p.at(w0 - 1) : nullptr;
    if (shares_memop(&s2) && before != nullptr && !Get_REMOVED(before) && shares_memop(dest_cattr(before))) {
        // The quadruple that computes s2 for this one writes the temporary itself.
        data_unit *bd = dest_cattr(before);
        bd->unit.tag = (uint16_t)((bd->unit.tag & ~0xFFu) | (tu.unit.tag & 0xFFu));
        bd->unit.d.data = tu.unit.d.data;
        s2.unit.tag = (uint16_t)((s2.unit.tag & ~0xFFu) | (tu.unit.tag & 0xFFu));
        s2.unit.d.data = tu.unit.d.data;
        QUAD(q).source.s.second = s2;
    } else {
        data_unit src = s2;
        src.unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
        build_move(p.at(w0), q, type, tu, src);
        if (shares_memop(&s2))
            QUAD(p.at(w0)).source.s.first.unit.tag |= DU_TAG_SHARED_MEMOP;
        QUAD(q).source.s.second = tu;
    }
    data_unit src1 = s1;
    src1.unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
    build_move(p.at(w0 + 1), q, type, d, src1);
    if (shares_memop(&s1))
        QUAD(p.at(w0 + 1)).source.s.first.unit.tag |= DU_TAG_SHARED_MEMOP;
    QUAD(q).source.s.first = d;
    QUAD(q).source.s.first.unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
    p.changed = true;
    return Next::END;
}

// x = abs(x) reads a copy: t = x; x = abs(t).
Next abs_in_place(LastPass &p)
{
    CattrT q = p.cur();
    if (Get_UD_SHAPE(q) != UD_SINGLEOPRND || !same_local(src1_cattr(q), dest_cattr(q)))
        return Next::END;
    int32_t t = p.temp(TP_INT);
    if (t < 0)
        return Next::END;
    if (!p.open(1, 0))
        return Next::FAIL;
    q = p.cur();
    data_unit tu = local_unit(t, TP_INT);
    build_move(p.at(p.idx - 1), q, TP_INT, tu, QUAD(q).source.s.first);
    QUAD(q).source.s.first = tu;
    p.changed = true;
    return Next::END;
}

// The first live argument copy of the run that the copy at `idx` stands in: the code generator
// takes a call's argument copies from the run right in front of the call.
int first_of_argument_run(const LastPass &p, int idx)
{
    int first = idx;
    for (int i = idx - 1; i >= 0; i--) {
        CattrT ca = p.at(i);
        if (Get_REMOVED(ca))
            continue;
        if (!IS_QUADRUPLE_ARGCOPY(Get_OPC(ca)))
            break;
        first = i;
    }
    return first;
}

// Whether the quadruple is a widening that this pass put in front of a run of argument copies.
bool is_argument_widening(const LastPass &p, CattrT ca)
{
    return Get_OPC(ca) == OPC_I2L && marked_by_pass(ca) && ca->u.h.idx1 == OPC_I2L_LONG_RESULT &&
           is_local(dest_cattr(ca)) && p.is_argument_long(data_dunit(dest_cattr(ca)));
}

// An int local passed where a long argument is expected is widened into a long temporary, in
// front of the call's run of argument copies, which must stay whole. The widenings of one call
// stand together there, each into a temporary of its own.
Next widen_long_argument(LastPass &p)
{
    CattrT q = p.cur();
    const data_unit *d = dest_cattr(q), *s = src1_cattr(q);
    if (Get_memclass_dunit(d) != MC_ARGUMENT || Get_type_dunit(d) != TP_LONG || Get_UD_SHAPE(q) != UD_SINGLEOPRND ||
        !is_local(s) || Get_type_dunit(s) != TP_INT)
        return Next::END;
    int first = first_of_argument_run(p, p.idx);
    size_t placed = 0;
    for (int i = first - 1; i >= 0; i--) {
        CattrT ca = p.at(i);
        if (Get_REMOVED(ca))
            continue;
        if (!is_argument_widening(p, ca))
            break;
        placed++;
    }
    int32_t l = p.argument_long(placed);
    if (l < 0)
        return Next::END;
    if (!p.open(1, 0))
        return Next::FAIL;
    q = p.cur();
    // The slot opened right before the copy moves to the front of the run (the copies in
    // between keep their order, one place further on).
    CattrT *table = p.bb()->ca_table;
    CattrT slot = table[p.idx - 1];
    memmove(&table[first + 1], &table[first], sizeof(CattrT) * (size_t)(p.idx - 1 - first));
    table[first] = slot;
    CattrT w = build(slot, q, OPC_I2L, UD_SINGLEOPRND);
    w->u.h.idx1 = OPC_I2L_LONG_RESULT;
    QUAD(w).destination = local_unit(l, TP_LONG);
    QUAD(w).source.s.first = *src1_cattr(q);
    QUAD(q).source.s.first = local_unit(l, TP_LONG);
    p.changed = true;
    return Next::END;
}

// The rules of one quadruple; false when slots could not be opened.
bool rewrite_quadruple(LastPass &p)
{
    CattrT q = p.cur();
    uint32_t opc = Get_OPC(q);
    if ((opc >= OPC_IPARAM && opc <= OPC_APARAM) || opc == OPC_OBJECTLINK || opc == OPC_SYNCEXIT)
        QUAD(q).tag_opc |= 0xF000u;
    if (opc == OPC_SWITCH)
        rewrite_switch_body_all_single_entry(p.minfo, p.bb(), (uint32_t)p.idx);
    Next r = Next::END;
    if (GET_MEMCLASS_DEST(q) == MC_LOCAL) {
        unsigned type = binary_type(opc);
        if (opc == OPC_I2L || opc == OPC_L2I)
            r = Next::END;
        else if (opc == OPC_IOP1 && q->u.h.idx1 == OPU_ABS)
            r = abs_in_place(p);
        else if (type != 0)
            r = binary_rules(p, type);
        else if (IS_QUADRUPLE_SIMPLE_COPY(opc) && Get_UD_SHAPE(q) == UD_SINGLEOPRND &&
                 (dest_cattr(q)->unit.tag & 0xFFu) == (src1_cattr(q)->unit.tag & 0xFFu) && GET_DEST(q) == GET_SRC1(q)) {
            ChangeNOP(p.minfo, p.b, p.idx);
            p.changed = true;
        }
    } else if (GET_MEMCLASS_DEST(q) == MC_ARGUMENT) {
        r = widen_long_argument(p);
    }
    return r != Next::FAIL && !p.failed;
}

} // namespace

JIT_Result_type TransformForArchitecture_last(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    LastPass p(minfo, dfa_attr);
    // The rewrites do not keep the chains: they count as absent while the pass runs, and stay
    // valid only when nothing changed.
    const bool had_chains = !(minfo->method_attrib & MATTR_NO_UDCHAIN);
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
    for (p.b = minfo->n_bb - 1; p.b >= 0; p.b--) {
        if (p.n_code() == 0 || Is_unreach_bbattr(p.bb()))
            continue;
        for (p.idx = p.n_code() - 1; p.idx >= 0; p.idx--) {
            if (Get_REMOVED(p.cur()))
                continue;
            if (!rewrite_quadruple(p))
                return JIT_FAIL_RETURN;
        }
    }
    if (minfo->cins_list != nullptr) {
        bb_renumbering(minfo, FALSE);
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
        p.changed = true;
    }
    if (dfa_attr->dfa_attr & DFA_REGENERATE_DFS) {
        dfa_attr->dfa_attr &= ~DFA_REGENERATE_DFS;
        dfa_attr->ndfs = 0;
        dfa_attr->dfs_list = nullptr;
        regenerate_dfs_list(minfo);
    }
    if (!p.changed && had_chains)
        minfo->method_attrib &= ~MATTR_NO_UDCHAIN;
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Helpers

int split_shift_and_add(char *pos, char *sign, uint32_t val)
{
    int n = 0, start = -1, run = -1;   // run: ones after the first of the current run (-1: none)
    for (int p = 0; p < 32; p++) {
        if ((val >> p) & 1u) {
            if (run < 0) {
                start = n;
                pos[n] = (char)p;
                sign[n++] = 0;
                run = 0;
            } else {
                run++;
            }
            continue;
        }
        if (run >= 2) {
            sign[start] = 1;
            pos[n] = (char)p;
            sign[n++] = 0;
        } else if (run == 1) {
            pos[n] = (char)(p - 1);
            sign[n++] = 0;
        }
        run = -1;
    }
    if (run == 1) {
        pos[n] = 31;
        sign[n++] = 0;
    } else if (run >= 2) {
        sign[start] = 1;   // the term 2^32 vanishes
        if (sign[n - 1]) {
            for (int k = n - 2; k >= 0; k--) {
                if (sign[k] == 0) {
                    char tp = pos[k];
                    pos[k] = pos[n - 1];
                    sign[k] = 1;
                    pos[n - 1] = tp;
                    sign[n - 1] = 0;
                    break;
                }
            }
        }
    }
    return n;
}

CattrT *SkipNopForward(CattrT *first, CattrT *last)
{
    for (CattrT *p = first; p <= last; p++)
        if (!Get_REMOVED(*p))
            return p;
    return nullptr;
}

CattrT *SkipNopBackward(CattrT *p, CattrT *begin)
{
    for (; p >= begin; p--)
        if (!Get_REMOVED(*p))
            return p;
    return nullptr;
}
