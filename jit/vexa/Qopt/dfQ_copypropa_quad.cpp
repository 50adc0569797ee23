// Copy propagation at one quadruple, in both walks of the pass: the sources that read a local
// with a known value are rewritten (another local, an int literal, a constant of the constant
// table), the folding computes what became constant, and the table learns what the quadruple
// writes. The local walk also keeps the blocks' kill sets, counts field accesses and null
// checks and registers the lengths of new arrays; the final rewrite fuses a long compare with its
// branch and decides compares of a value with itself.
#include <cassert>
#include <cstring>

#include "dfQ_copypropa.h"

namespace copypropa {

namespace {

constexpr uint32_t OPCQ_FOLDABLE = 0x8000u;
constexpr uint32_t OPCQ_FIELD_ACCESS = OPCQ_GETFIELD | OPCQ_PUTFIELD | OPCQ_GETSTATIC | OPCQ_PUTSTATIC;

void mark_kill(Walk &w, int32_t l)
{
    if (w.mode == Mode::local && w.kill != nullptr && l >= 0 && l < w.g->all_nlocal)
        BV_SET(w.kill, l);
}

void widen_range(Walk &w, int32_t l)
{
    if (l < w.range_lo)
        w.range_lo = l;
    if (l > w.range_hi)
        w.range_hi = l;
}

// The local an operand names, its type bits kept.
void make_local(Walk &w, data_unit *du, uint32_t local, unsigned type)
{
    du->unit.tag = (uint16_t)((du->unit.tag & 0xFF00u) | MC_LOCAL | (type << 4));
    du->unit.d.data = (uint16_t)local;
    du->ref_chain.ref.pos = 0;
    w.rewritten = true;
}

void make_literal(Walk &w, data_unit *du, unsigned mc, unsigned type, uint16_t data)
{
    du->unit.tag = (uint16_t)((du->unit.tag & 0xFF00u) | mc | (type << 4));
    du->unit.d.data = data;
    du->ref_chain.ref.pos = 0;
    w.rewritten = true;
}

struct Desc {
    int tag = tag_nothing;
    intptr_t dat = 0;
};

// An int constant in place of a local source: a literal, or the quadruple's immediate when it is
// free; otherwise the local stays.
Desc int_constant_source(Walk &w, CattrT ca, data_unit *du, int32_t v, bool imm_free, bool *calc)
{
    const Desc keep{tag_local, (intptr_t)data_dunit(du)};
    if (v >= 0 && v <= 65535) {
        make_literal(w, du, MC_POS_LITERAL, TP_INT, (uint16_t)v);
    } else if (v < 0 && v >= -65535) {
        make_literal(w, du, MC_NEG_LITERAL, TP_INT, (uint16_t)-v);
    } else if (imm_free) {
        make_literal(w, du, MC_IdxLITERAL, TP_INT, DU_DATA_NONE);
        QUAD(ca).imm.imm32 = (uint32_t)v;
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    } else {
        return keep;
    }
    *calc = true;
    return Desc{tag_constant, v};
}

// A one-word read of the first local of a two-word constant: the first local holds a long's
// high word (its low word is in the second), so the read is of the constant's high word. Other
// two-word constants keep the local.
Desc high_word_constant(Walk &w, CattrT ca, data_unit *du, const LOCAL_COPY_TBL &e, bool imm_free, bool *calc)
{
    const Desc keep{tag_local, (intptr_t)data_dunit(du)};
    if (e.copy_attr != TP_LONG || Get_type_dunit(du) != TP_INT)
        return keep;
    const unsigned etype = e.type >> 4;
    switch (e.tag) {
    case tag_constant:   // an int literal widened to the long
        return int_constant_source(w, ca, du, (int32_t)(uint32_t)e.data < 0 ? -1 : 0, imm_free, calc);
    case tag_constant_addr: {
        if (etype != TP_LONG)
            return keep;
        int32_t words[2];
        std::memcpy(words, reinterpret_cast<const void *>(e.data), sizeof words);
        return int_constant_source(w, ca, du, words[1], imm_free, calc);
    }
    default:
        return keep;
    }
}

// The rewrite of a local source by its table entry; `imm_free`: the immediate may take a
// constant; `list`: an operand of an operand list.
Desc rewrite_local(Walk &w, CattrT ca, data_unit *du, bool imm_free, bool list, bool *calc)
{
    const uint32_t u = data_dunit(du);
    assert((int32_t)u < w.g->all_nlocal);
    const LOCAL_COPY_TBL &e = w.g->copy_tbl[u];
    const unsigned optype = Get_type_dunit(du), etype = e.type >> 4;
    Desc d{tag_local, (intptr_t)u};
    // A fact made by a one-word write covers the first word only: a two-word operand over that
    // local (a long whose halves were written one by one, as a folded division with remainder
    // writes its pair) keeps its local.
    if (two_word(optype) && !two_word(e.copy_attr))
        return d;
    if (!two_word(optype) && two_word(e.copy_attr) && e.tag != tag_local)
        return high_word_constant(w, ca, du, e, imm_free, calc);
    // Likewise a one-word read of the first local of a one-word local widened to two words (an
    // int made a long): that local holds the sign word, which no local of the source holds.
    if (!two_word(optype) && two_word(e.copy_attr) && e.tag == tag_local && !two_word(etype))
        return d;
    switch (e.tag) {
    case tag_local: {
        // A float widened to a double is a copy for the facts, but a double operand stays a
        // double: the code generator reads a double operation's operands at the operation's
        // width, so a float local in its place would be read as eight bytes.
        if (etype == TP_FLOAT && optype == TP_DOUBLE)
            return d;
        const uint32_t opc = Get_OPC(ca);
        bool copy_to_wide = IS_QUADRUPLE_SIMPLE_COPY(opc) && two_word(Get_type_dunit(dest_cattr(ca)));
        if (!two_word(etype) || two_word(optype))
            make_local(w, du, (uint32_t)e.data, etype);
        else if (list || !copy_to_wide)
            make_local(w, du, (uint32_t)e.data, etype == TP_LONG ? (unsigned)TP_INT : etype);
        else
            return d;
        d.dat = (intptr_t)e.data;
        return d;
    }
    case tag_constant: {
        const int32_t v = (int32_t)(uint32_t)e.data;
        // A dereferenced reference stays in its local: the code generator addresses objects
        // through registers only (a null there throws at run time as before).
        if (optype == TP_OBJECT && has_property(Get_OPC(ca), OPCQ_DEREFERENCE))
            return etype == optype ? Desc{tag_constant, v} : d;
        if (v >= 0 && v <= 65535) {
            make_literal(w, du, MC_POS_LITERAL, etype, (uint16_t)v);
        } else if (v < 0 && v >= -65535) {
            make_literal(w, du, MC_NEG_LITERAL, etype, (uint16_t)-v);
        } else if (imm_free) {
            make_literal(w, du, MC_IdxLITERAL, etype, DU_DATA_NONE);
            QUAD(ca).imm.imm32 = (uint32_t)v;
            QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
        } else {
            return etype == optype ? Desc{tag_constant, v} : d;
        }
        *calc = true;
        return Desc{tag_constant, v};
    }
    case tag_constant_addr:
    case tag_constant_addr_new:
        if (!imm_free)
            return etype == optype ? Desc{e.tag, (intptr_t)e.data} : d;
        make_literal(w, du, e.tag == tag_constant_addr ? MC_IdxLITERAL : MC_IdxLITERAL_NEW, etype, DU_DATA_NONE);
        QUAD(ca).imm.ptr = reinterpret_cast<void *>(e.data);
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
        *calc = true;
        return Desc{e.tag, (intptr_t)e.data};
    default:
        return d;
    }
}

// The descriptor of a source (step 2 of the rules), rewriting a local with a known value.
Desc source_desc(Walk &w, CattrT ca, data_unit *du, bool *calc)
{
    const bool imm_free = !(QUAD(ca).tag_opc2 & TAG_OPC2_IMM_OPERAND) || Get_UD_SINGLEOPRND(ca);
    switch (Get_memclass_dunit(du)) {
    case MC_LOCAL:
        if (w.g->copy_tbl[data_dunit(du)].tag != 0)
            return rewrite_local(w, ca, du, imm_free, false, calc);
        return Desc{tag_local, (intptr_t)data_dunit(du)};
    case MC_POS_LITERAL:
        *calc = true;
        return Desc{tag_constant, (intptr_t)data_dunit(du)};
    case MC_NEG_LITERAL:
        *calc = true;
        return Desc{tag_constant, -(intptr_t)data_dunit(du)};
    case MC_IdxLITERAL:
        *calc = true;
        if (Get_type_dunit(du) == TP_INT)
            return Desc{tag_constant, (intptr_t)(int32_t)QUAD(ca).imm.imm32};
        return Desc{tag_constant_addr, (intptr_t)QUAD(ca).imm.ptr};
    case MC_IdxLITERAL_NEW:
        *calc = true;
        return Desc{tag_constant_addr_new, (intptr_t)QUAD(ca).imm.ptr};
    default:
        return Desc{};
    }
}

// The length of a new array known from its allocation replaces a read of it.
bool rewrite_array_length(Walk &w, BBattrT *bb, int32_t k)
{
    CattrT ca = bb->ca_table[k];
    if (w.g->arraylen_local == nullptr || Get_OPC(ca) != OPC_ARRAYLENGTH)
        return false;
    if (k + 1 < (int32_t)bb->n_code) {
        uint32_t next = Get_OPC(bb->ca_table[k + 1]);
        if (next == OPC_SIZECHECK || next == OPC_SIZECHECK_RANGE)
            return false;
    }
    const int32_t L = w.g->arraylen_local[data_dunit(src1_cattr(ca))];
    if (L == 0)
        return false;
    const LOCAL_COPY_TBL &e = w.g->copy_tbl[L];
    data_unit *s1 = src1_cattr(ca);
    if (e.tag == tag_constant) {
        const int32_t v = (int32_t)(uint32_t)e.data;
        data_unit dest = *dest_cattr(ca);
        ca->attr = OPC_IMOVE;
        ca->e.ext_attr = 0;
        ca->ext_attr2 = 0;
        ca->u.index = 0;
        ca->u2.fb = nullptr;
        ca->info_offset = 0;
        Quadruple &q = QUAD(ca);
        q.mb = nullptr;
        q.destination = dest;
        q.imm.imm32 = (uint32_t)v;
        q.tag_opc2 = TAG_OPC2_IMM_OPERAND;
        q.tag_opc = TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND;
        q.source.s.second = data_unit{};
        q.source.s.second.unit.d.data = DU_DATA_NONE;
        q.source.s.second.ref_chain.list = reinterpret_cast<variable_reference_list *>(~uintptr_t{0});
        *s1 = data_unit{};
        if (v >= 0 && v <= 65535)
            s1->unit.tag = MC_POS_LITERAL | (TP_INT << 4), s1->unit.d.data = (uint16_t)v;
        else
            s1->unit.tag = MC_IdxLITERAL | (TP_INT << 4), s1->unit.d.data = DU_DATA_NONE;
        return true;
    }
    if (e.tag == tag_constant_addr || e.tag == tag_constant_addr_new) {
        ca->attr = (ca->attr & ~0xFFu) | OPC_IMOVE;
        *s1 = data_unit{};
        s1->unit.tag = (uint16_t)((e.tag == tag_constant_addr ? MC_IdxLITERAL : MC_IdxLITERAL_NEW) | e.type);
        s1->unit.d.data = DU_DATA_NONE;
        QUAD(ca).imm.ptr = reinterpret_cast<void *>(e.data);
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
        QUAD(ca).tag_opc = (uint16_t)((QUAD(ca).tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND);
        return true;
    }
    return false;
}

// Whether a copy between source local s and destination local d of the given widths overlaps.
bool overlaps(int32_t s, bool s_wide, int32_t d, bool d_wide)
{
    if (s == d)
        return true;
    if (!s_wide && d_wide)
        return s == d + 1;
    if (s_wide && !d_wide)
        return d == s + 1;
    if (s_wide && d_wide)
        return d == s + 1 || s == d + 1;
    return false;
}

// x = y directly followed by another write of x that does not read it: the copy is dead. A read
// of either word of a two-word x counts (the second half of a long x is an int local of its
// own: long x = y; long x = a[(int) x] reads it). Not in a try region when this write may
// throw, where the handler may still read x.
void drop_dead_previous_copy(Walk &w, BBattrT *bb, CattrT ca, int32_t d)
{
    CattrT p = w.before;
    if (p == nullptr || Get_UD_MULTIPLEOPRND(ca) || w.before_bbidx != w.bbidx)
        return;
    const bool d_wide = two_word(Get_type_dunit(dest_cattr(ca)));
    auto reads_d = [&](const data_unit *s) {
        return Get_memclass_dunit(s) == MC_LOCAL &&
               overlaps((int32_t)data_dunit(s), two_word(Get_type_dunit(s)), d, d_wide);
    };
    if ((!Get_UD_NOOPRND(ca) && reads_d(src1_cattr(ca))) || (Get_UD_DOUBLEOPRND(ca) && reads_d(src2_cattr(ca))))
        return;
    if (!IS_QUADRUPLE_SIMPLE_COPY(Get_OPC(p)) || !Get_UD_SINGLEOPRND(p) || GET_MEMCLASS_DEST(p) != MC_LOCAL ||
        GET_DEST(p) != d)
        return;
    if (Get_type_dunit(dest_cattr(p)) != Get_type_dunit(src1_cattr(p)) ||
        Get_type_dunit(dest_cattr(p)) != Get_type_dunit(dest_cattr(ca)))
        return;
    if (Is_intry_bbattr(bb) && !Get_ALL_EXCEPTION_FREE(ca))
        return;
    ChangeNOP(w.minfo, w.bbidx, w.before_idx);
}

// The kill rule of a write of local d.
void kill_destination(Walk &w, BBattrT *bb, CattrT ca, int32_t d)
{
    drop_dead_previous_copy(w, bb, ca, d);
    kill_local(w, d);
    if (w.g->arraylen_local != nullptr && w.g->arraylen_local[d] != 0)
        kill_local(w, w.g->arraylen_local[d]);
    if (two_word(Get_type_dunit(dest_cattr(ca))) && d + 1 < w.g->all_nlocal)
        kill_local(w, d + 1);
    const int32_t lo = d - 1;
    if (lo < 0 || lo >= w.g->all_nlocal)
        return;
    LOCAL_COPY_TBL *tbl = w.g->copy_tbl;
    for (DEST_LIST *n = w.g->src_tbl[lo]; n != nullptr; n = n->next)
        if (tbl[n->dest].tag == tag_local && tbl[n->dest].data == (uintptr_t)lo && two_word(tbl[n->dest].type >> 4))
            tbl[n->dest].tag = 0;
    if (two_word(tbl[lo].type >> 4) || two_word(tbl[lo].copy_attr))
        tbl[lo].tag = 0;
}

void set_entry(Walk &w, int32_t d, int tag, uintptr_t data, uint16_t type, uint16_t copy_attr, int32_t idx)
{
    LOCAL_COPY_TBL &e = w.g->copy_tbl[d];
    e.tag = tag;
    e.data = data;
    e.type = type;
    e.copy_attr = copy_attr;
    e.bbidx = (uint16_t)w.bbidx;
    e.idx = (uint16_t)idx;
    w.is_copy = true;
    widen_range(w, d);
}

// A copy from a short-lived temporary s into d made by the quadruple just before: that one
// computes into d, and this becomes s = d.
bool swap_with_temporary(Walk &w, CattrT ca, int32_t d, int32_t s, int32_t k)
{
    DFA_ATTR_TYPE *dfa = w.g->dfa_attr;
    CattrT p = w.before;
    if (!w.g->is_swap_dest_and_src1 || p == nullptr || w.before_bbidx != w.bbidx || dfa->short_lifetime_lvar == nullptr)
        return false;
    const int32_t n = dfa->nlocal_short_lifetime_lvar;
    if (lvar_set_has(dfa->short_lifetime_lvar, n, d) || !lvar_set_has(dfa->short_lifetime_lvar, n, s))
        return false;
    if (IS_QUADRUPLE_XLOCALCOPY(Get_OPC(p)) || (dest_cattr(p)->unit.tag & DU_TAG_SHARED_MEMOP) ||
        GET_MEMCLASS_DEST(p) != MC_LOCAL || GET_DEST(p) != s)
        return false;
    const unsigned t = Get_type_dunit(dest_cattr(p));
    if (t != Get_type_dunit(src1_cattr(ca)) || t != Get_type_dunit(dest_cattr(ca)))
        return false;
    dest_cattr(p)->unit.d.data = (uint16_t)d;
    dest_cattr(ca)->unit.d.data = (uint16_t)s;
    src1_cattr(ca)->unit.d.data = (uint16_t)d;
    w.rewritten = true;
    kill_local(w, s);
    record_local_copy(w, s, d, (uint16_t)(t << 4), (uint16_t)t, w.bbidx, k);
    return true;
}

// The recording rule: what local d holds after the quadruple at k.
void record_fact(Walk &w, CattrT ca, int32_t d, int32_t k)
{
    if (Get_UD_SHAPE(ca) != UD_SINGLEOPRND && Get_UD_SHAPE(ca) != UD_DOUBLEOPRND)
        return;
    const uint32_t opc = Get_OPC(ca);
    data_unit *s1 = src1_cattr(ca);
    const unsigned dtype = Get_type_dunit(dest_cattr(ca));
    const bool consts = (w.g->dfa_attr->dfa_attr & DFA_CONSTPROP) != 0;
    switch (Get_memclass_dunit(s1)) {
    case MC_LOCAL: {
        if (opc == OPC_L2I) {
            if (Get_type_dunit(s1) != TP_LONG)
                return;
            ca->attr = (ca->attr & ~0xFFu) | OPC_IMOVE;
            make_local(w, s1, data_dunit(s1) + 1u, TP_INT);
        } else if (!IS_QUADRUPLE_SIMPLE_COPY(opc) || Get_UD_SHAPE(ca) != UD_SINGLEOPRND) {
            return;
        }
        const int32_t s = data_dunit(s1);
        const unsigned stype = Get_type_dunit(s1);
        if (overlaps(s, two_word(stype), d, two_word(dtype)))
            return;
        if (opc != OPC_L2I && swap_with_temporary(w, ca, d, s, k))
            return;
        record_local_copy(w, d, s, (uint16_t)(stype << 4), (uint16_t)dtype, w.bbidx, k);
        return;
    }
    case MC_POS_LITERAL:
    case MC_NEG_LITERAL:
        if (consts && has_property(opc, OPCQ_COPY | OPCQ_VALUE_TRANSFER)) {
            int32_t v = Get_memclass_dunit(s1) == MC_POS_LITERAL ? data_dunit(s1) : -(int32_t)data_dunit(s1);
            set_entry(w, d, tag_constant, (uint32_t)v, (uint16_t)(s1->unit.tag & 0xF0u), (uint16_t)dtype, k);
        }
        return;
    case MC_IdxLITERAL:
        if (consts && has_property(opc, OPCQ_VALUE_TRANSFER)) {
            const bool is_int = Get_type_dunit(s1) == TP_INT;
            set_entry(w, d, is_int ? tag_constant : tag_constant_addr,
                      is_int ? (uintptr_t)QUAD(ca).imm.imm32 : (uintptr_t)QUAD(ca).imm.ptr,
                      (uint16_t)(s1->unit.tag & 0xF0u), (uint16_t)dtype, k);
        }
        return;
    case MC_IdxLITERAL_NEW:
        if (consts && has_property(opc, OPCQ_VALUE_TRANSFER))
            set_entry(w, d, tag_constant_addr_new, (uintptr_t)QUAD(ca).imm.ptr, (uint16_t)(s1->unit.tag & 0xF0u),
                      (uint16_t)dtype, k);
        return;
    case MC_ARGUMENT: {
        const int32_t a = s1->unit.d.data_pair.second;
        if (!consts || !IS_QUADRUPLE_XLOCALCOPY(opc) || a == d || a >= w.g->all_nlocal)
            return;
        const LOCAL_COPY_TBL e = w.g->copy_tbl[a];
        if (e.tag == tag_constant)
            set_entry(w, d, e.tag, e.data, e.type, e.copy_attr, k);
        return;
    }
    default:
        return;
    }
}

// A new array of a known length: an array-length local holds it.
void register_array_length(Walk &w, CattrT ca, int32_t d, int32_t k)
{
    const uint32_t opc = Get_OPC(ca);
    if ((opc != OPC_NEWARRAY && opc != OPC_ANEWARRAY) || !Get_UD_SINGLEOPRND(ca))
        return;
    const data_unit *len = src1_cattr(ca);
    int tag = tag_constant;
    uintptr_t value;
    switch (Get_memclass_dunit(len)) {
    case MC_POS_LITERAL: value = data_dunit(len); break;
    case MC_IdxLITERAL:
        if (Get_type_dunit(len) != TP_INT)
            return;
        value = QUAD(ca).imm.imm32;
        break;
    case MC_IdxLITERAL_NEW:
        if (Get_type_dunit(len) != TP_INT)
            return;
        tag = tag_constant_addr_new;
        value = (uintptr_t)QUAD(ca).imm.ptr;
        break;
    default: return;
    }
    if (w.next_arraylen >= w.g->all_nlocal)
        return;
    if (w.g->arraylen_local == nullptr) {
        size_t bytes = sizeof(int32_t) * (size_t)w.g->all_nlocal;
        w.g->arraylen_local = static_cast<int32_t *>(dfq_scratch(w.minfo, w.g->dfa_attr, bytes));
        memset(w.g->arraylen_local, 0, bytes);
    }
    const int32_t L = w.next_arraylen++;
    w.g->arraylen_local[d] = L;
    set_entry(w, L, tag, value, TP_INT << 4, TP_INT, k);
}

void count_accesses(Walk &w, BBattrT *bb, CattrT ca)
{
    const uint32_t opc = Get_OPC(ca);
    if (has_property(opc, OPCQ_FIELD_ACCESS))
        w.n_field_access++;
    else if (opc == OPC_NULLCHECK)
        w.n_nullcheck += Is_inloop_bbattr(bb) ? 10 : 1;
}

// Final rewrite: lcmp followed by a branch on its result becomes one compare-and-branch.
bool fuse_long_compare(Walk &w, BBattrT *bb, int32_t k)
{
    CattrT ca = bb->ca_table[k];
    if (Get_OPC(ca) != OPC_LCMP || k + 1 >= (int32_t)bb->n_code)
        return false;
    CattrT br = bb->ca_table[k + 1];
    if (Get_OPC(br) != OPC_ICMP1 || Get_REMOVED(br) || GET_MEMCLASS_DEST(ca) != MC_LOCAL ||
        GET_MEMCLASS_SRC1(br) != MC_LOCAL || GET_SRC1(br) != GET_DEST(ca))
        return false;
    Quadruple &q = QUAD(ca);
    q.destination.unit.tag = 0;
    q.destination.unit.d.data = DU_DATA_NONE;
    ca->u.h.idx1 = br->u.h.idx1;
    ca->e.ext_attr = br->e.ext_attr;
    const bool ints = Get_type_dunit(src1_cattr(ca)) == TP_INT && Get_type_dunit(src2_cattr(ca)) == TP_INT;
    ca->attr = (ca->attr & ~0xFFu) | (ints ? OPC_ICMP2 : OPC_LCMP_BRANCH);
    ChangeNOP(w.minfo, w.bbidx, k + 1);
    return true;
}

// Final rewrite: a compare-and-branch of a value with itself is decided.
void resolve_self_compare(Walk &w, BBattrT *bb, int32_t k)
{
    CattrT ca = bb->ca_table[k];
    uint32_t opc = Get_OPC(ca);
    if ((opc != OPC_LCMP_BRANCH && opc != OPC_ICMP2) || GET_MEMCLASS_DEST(ca) == MC_LOCAL || !Get_UD_DOUBLEOPRND(ca))
        return;
    if (opc == OPC_LCMP_BRANCH && Get_type_dunit(src1_cattr(ca)) == TP_INT && Get_type_dunit(src2_cattr(ca)) == TP_INT)
        ca->attr = (ca->attr & ~0xFFu) | OPC_ICMP2;
    const data_unit *a = src1_cattr(ca), *b = src2_cattr(ca);
    if ((a->unit.tag & 0xFFu) != (b->unit.tag & 0xFFu) || data_dunit(a) != data_dunit(b) || bb->n_fwd_entry != 2)
        return;
    const int32_t v = data_dunit(a);
    if (ResolveCompareConst(w.minfo, bb, &bb->ca_table[k], &v, &v)) {
        w.g->dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
        w.g->dfa_attr->dfs_list = nullptr;
    }
}

// The divisor of a division is a known nonzero constant: it cannot throw.
void mark_nonzero_divisor(Walk &w, CattrT ca)
{
    const data_unit *s2 = src2_cattr(ca);
    if (Get_memclass_dunit(s2) != MC_LOCAL)
        return;
    const LOCAL_COPY_TBL &e = w.g->copy_tbl[data_dunit(s2)];
    const uint32_t opc = Get_OPC(ca);
    bool nonzero = false;
    if (e.tag == tag_constant && (opc == OPC_IOP2 || opc == OPC_LOP2 || opc == OPC_IDIVREM))
        nonzero = (uint32_t)e.data != 0;
    else if ((e.tag == tag_constant_addr || e.tag == tag_constant_addr_new) && opc == OPC_LOP2) {
        int64_t v;
        memcpy(&v, reinterpret_cast<const void *>(e.data), 8);
        nonzero = v != 0;
    }
    if (nonzero)
        QUAD(ca).tag_opc |= TAG_OPC_EXCEPTION_FREE;
}

} // namespace

void *dfq_scratch(MinfoT *minfo, DFA_ATTR_TYPE *d, size_t bytes)
{
    void *p = jit_dataflow_room_alloc(minfo, d, bytes);
    return p ? p : jit_wmem_alloc(TRUE, minfo->wsid_dataflow, bytes);
}

DEST_LIST *AllocDestList(MinfoT *minfo, GLOBAL_INFO *g)
{
    if (g->free_dest_list == nullptr) {
        auto *nodes = static_cast<DEST_LIST *>(dfq_scratch(minfo, g->dfa_attr, 32 * sizeof(DEST_LIST)));
        for (int i = 0; i < 32; i++) {
            nodes[i].next = g->free_dest_list;
            g->free_dest_list = &nodes[i];
        }
    }
    DEST_LIST *n = g->free_dest_list;
    g->free_dest_list = n->next;
    return n;
}

void drop_copies_of(GLOBAL_INFO *g, int32_t l)
{
    DEST_LIST **head = &g->src_tbl[l];
    while (*head != nullptr) {
        DEST_LIST *n = *head;
        *head = n->next;
        LOCAL_COPY_TBL &e = g->copy_tbl[n->dest];
        if (e.tag == tag_local && e.data == (uintptr_t)l)
            e.tag = 0;
        n->next = g->free_dest_list;
        g->free_dest_list = n;
    }
}

void clear_tables(GLOBAL_INFO *g)
{
    for (int32_t l = 0; l < g->all_nlocal; l++)
        drop_copies_of(g, l);
    memset(g->copy_tbl, 0, sizeof(LOCAL_COPY_TBL) * (size_t)g->all_nlocal);
}

void kill_local(Walk &w, int32_t d)
{
    mark_kill(w, d);
    w.g->copy_tbl[d].tag = 0;
    drop_copies_of(w.g, d);
}

void record_local_copy(Walk &w, int32_t dest, int32_t src, uint16_t type, uint16_t copy_attr, int32_t bbidx,
                       int32_t idx)
{
    (void)bbidx;
    set_entry(w, dest, tag_local, (uintptr_t)src, type, copy_attr, idx);
    DEST_LIST *n = AllocDestList(w.minfo, w.g);
    n->dest = dest;
    n->next = w.g->src_tbl[src];
    w.g->src_tbl[src] = n;
    w.has_src_tbl_entry = true;
}

int32_t copypropa_quadruple(Walk &w, BBattrT *bb, int32_t k)
{
    CattrT ca = bb->ca_table[k];
    if (Get_REMOVED(ca))
        return k;
    if (w.mode == Mode::final && fuse_long_compare(w, bb, k))
        ca = bb->ca_table[k];
    uint32_t opc = Get_OPC(ca);
    if (Get_UD_MULTIPLEOPRND(ca)) {
        // The quadruple has one immediate: a constant placed there by an earlier operand of the
        // list takes it (a conditional move of two constants past the literal range).
        bool calc = false;
        for (oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
            if (Get_memclass_dunit(&l->source) == MC_LOCAL && w.g->copy_tbl[data_dunit(&l->source)].tag != 0)
                rewrite_local(w, ca, &l->source, !(QUAD(ca).tag_opc2 & TAG_OPC2_IMM_OPERAND), true, &calc);
        if (has_property(opc, OPCQ_FOLDABLE))
            CalculateConstOplist(w.minfo, w.g, bb, &bb->ca_table[k]);
    } else if (!Get_UD_NOOPRND(ca)) {
        bool calc = false;
        data_unit *s1 = src1_cattr(ca);
        Desc d1 = source_desc(w, ca, s1, &calc);
        if (w.mode == Mode::local && Get_memclass_dunit(s1) == MC_LOCAL && Get_type_dunit(s1) == TP_INT) {
            const int32_t u = data_dunit(s1);
            if (u - 1 >= 0 && u - 1 < w.g->all_nlocal) {
                const LOCAL_COPY_TBL &e = w.g->copy_tbl[u - 1];
                if (e.tag == tag_local && (e.type >> 4) == TP_LONG) {
                    make_local(w, s1, (uint32_t)e.data + 1u, TP_INT);
                    d1 = Desc{tag_local, (intptr_t)e.data + 1};
                }
            }
        }
        if (GET_MEMCLASS_DEST(ca) == MC_LOCAL && Get_memclass_dunit(s1) == MC_LOCAL) {
            if (GET_SRC1(ca) == GET_DEST(ca) && Get_type_dunit(s1) == Get_type_dunit(dest_cattr(ca)) &&
                IS_QUADRUPLE_SIMPLE_COPY(opc) && Get_UD_SINGLEOPRND(ca)) {
                ChangeNOP(w.minfo, w.bbidx, k);
                return k;
            }
            rewrite_array_length(w, bb, k);
        }
        Desc d2;
        if (Get_UD_DOUBLEOPRND(ca)) {
            mark_nonzero_divisor(w, ca);
            d2 = source_desc(w, ca, src2_cattr(ca), &calc);
        }
        if (calc && has_property(opc, OPCQ_FOLDABLE)) {
            int chg = 0;
            if (CalculateConst(w.minfo, w.g, bb, &bb->ca_table[k], d1.tag, d1.dat, d2.tag, d2.dat, &chg)) {
                k += chg;
                w.before = nullptr;
            }
            ca = bb->ca_table[k];
            opc = Get_OPC(ca);
        }
        if (w.mode == Mode::final)
            resolve_self_compare(w, bb, k);
        ca = bb->ca_table[k];
        opc = Get_OPC(ca);
    }
    if (Get_REMOVED(ca))
        return k;
    if (w.mode == Mode::local)
        count_accesses(w, bb, ca);
    if (opc == OPC_JSR) {
        clear_tables(w.g);
        for (int32_t l = 0; l < w.g->all_nlocal; l++)
            mark_kill(w, l);
    } else if (GET_MEMCLASS_DEST(ca) == MC_LOCAL) {
        const int32_t d = GET_DEST(ca);
        assert(d < w.g->all_nlocal);
        const bool own_argument = w.mode == Mode::local && IS_QUADRUPLE_XLOCALCOPY(opc) &&
                                  GET_MEMCLASS_SRC1(ca) == MC_ARGUMENT && src1_cattr(ca)->unit.d.data_pair.second == d;
        if (!own_argument)
            kill_destination(w, bb, ca, d);
        widen_range(w, d);
        record_fact(w, ca, d, k);
        if (w.mode == Mode::local)
            register_array_length(w, ca, d, k);
    }
    if (GET_MEMCLASS_DEST(ca) != MC_NOT_USE || !Get_UD_NOOPRND(ca)) {
        w.before = ca;
        w.before_bbidx = w.bbidx;
        w.before_idx = k;
    }
    return k;
}

} // namespace copypropa
