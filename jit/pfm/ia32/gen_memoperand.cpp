// Memory-operand folding (see gen_memoperand.h): whether a source operand of the instruction
// being emitted is the value of an earlier instruction of the block that the consumer takes
// from memory (or as a constant) instead of from a register, the memory operand of such a
// value, and the read-modify-write quadruples. Candidates are marked by the quadruple passes
// (tag bit 0x2000 on a local operand); the pair of defining and consuming opcodes decides.
#include "gen_memoperand.h"

#include <cassert>
#include <initializer_list>

#include "gen_array_ops.h"
#include "gen_cs_int.h"
#include "gen_field.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "gen_float_ops.h"
#include "inst_sched.h"
#include "jit_bytecode.h"
#include "jit_regmgr.h"
#include "jit_resolve.h"
#include "jit_runtime.h"
#include "x87_stack.h"

namespace {

constexpr uint16_t DU_TAG_MEMOP = 0x2000;
constexpr uint32_t OPCQ_NO_FOLD_UNRESOLVED = 0x7800;

// One defining opcode and the opcodes that may consume its value from memory (null: any).
struct memop_pair {
    int def_opc;
    const int *use_opcs;
};

const int int_use[] = {4, 5, 9, 8, 43, 85, 86, 88, 89, 122, 145, 141, 142, 148, 13, 44, 0};
const int address_use[] = {39, 38, 47, 138, 145, 0};
const int mtaddress_use[] = {166, 0};
const int mbaddress_use[] = {165, 0};
const int long_use[] = {148, 13, 44, 88, 89, 0};
const int float_use[] = {146, 22, 45, 90, 91, 92, 123, 147, 30, 46, 93, 94, 95, 125, 0};
const int double_use[] = {147, 30, 46, 93, 94, 95, 125, 0};

const memop_pair int_table[] = {{83, int_use}, {143, int_use}, {6, int_use}, {113, int_use},
                                {60, int_use}, {70, int_use}, {0, nullptr}};
const memop_pair address_table[] = {{40, address_use}, {113, address_use}, {64, address_use}, {74, address_use},
                                    {105, address_use}, {158, mtaddress_use}, {157, mbaddress_use}, {0, nullptr}};
const memop_pair long_table[] = {{16, long_use}, {113, long_use}, {61, long_use}, {71, long_use},
                                 {11, nullptr}, {0, nullptr}};
const memop_pair float_table[] = {{24, float_use}, {113, float_use}, {62, float_use}, {72, float_use},
                                  {20, nullptr}, {0, nullptr}};
const memop_pair double_table[] = {{32, double_use}, {113, double_use}, {63, double_use}, {73, double_use},
                                   {28, nullptr}, {92, nullptr}, {0, nullptr}};

const memop_pair *table_of(uint16_t tag)
{
    switch (tag & 0xF0u) {
    case 0x10: return int_table;
    case 0x20: case 0x60: case 0x70: return address_table;
    case 0x30: return long_table;
    case 0x40: return double_table;
    case 0x50: return float_table;
    }
    return nullptr;
}

bool is_candidate(const data_unit *du)
{
    return du != nullptr && (du->unit.tag & 0xFu) == MC_LOCAL && (du->unit.tag & DU_TAG_MEMOP) != 0;
}

// An element load of an int-like or reference element from an array (or base) operand held in
// a local (the null constant throws instead).
bool is_int_element_load(CattrT def)
{
    if (Get_memclass_dunit(src1_cattr(def)) != MC_LOCAL)
        return false;
    switch (Get_OPC(def)) {
    case OPC_IALOAD: case OPC_AALOAD: case OPC_ELEMCLASSLOAD:
        return true;
    case OPC_EALOAD:
        switch ((def->attr >> 16) & 0xFu) {
        case T_BYTE: case T_CHAR: case T_SHORT: case T_INT: case T_CLASS:
            return true;
        }
        return false;
    }
    return false;
}

// The definitions whose memory operand this code generator builds: resolved fields and
// statics, int-like, long, floating and reference array elements, array lengths.
// Constants need none (their users read them as operands).
bool has_builder(CattrT def)
{
    switch (Get_OPC(def)) {
    case OPC_IGETFIELD: case OPC_AGETFIELD: case OPC_IGETSTATIC: case OPC_AGETSTATIC:
    case OPC_LGETFIELD: case OPC_LGETSTATIC: case OPC_FGETFIELD: case OPC_FGETSTATIC:
    case OPC_DGETFIELD: case OPC_DGETSTATIC:
        return !Is_UnResolve(def) && def->u2.fb != nullptr;
    case OPC_IALOAD: case OPC_AALOAD: case OPC_ELEMCLASSLOAD: case OPC_EALOAD:
        return is_int_element_load(def);
    case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD:
        return Get_memclass_dunit(src1_cattr(def)) == MC_LOCAL;
    case OPC_ARRAYLENGTH:
        return Get_memclass_dunit(src1_cattr(def)) == MC_LOCAL;
    case OPC_LCONST: case OPC_FCONST: case OPC_DCONST: case OPC_F2D:
        return true;
    }
    return false;
}

bool is_mem_oprnd_supported(uint16_t tag, CattrT def, CattrT use)
{
    unsigned def_opc = Get_OPC(def);
    if (!has_builder(def))
        return false;   // the definition loads its value into a register
    if (Is_UnResolve(def) && (def_opc == OPC_SCONST || (opc_info_quadruple[def_opc] & OPCQ_NO_FOLD_UNRESOLVED)))
        return false;
    const memop_pair *t = table_of(tag);
    if (t == nullptr)
        return false;
    for (; t->def_opc != 0; t++) {
        if ((unsigned)t->def_opc != def_opc)
            continue;
        if (t->use_opcs == nullptr)
            return true;   // any consumer
        for (const int *u = t->use_opcs; *u != 0; u++)
            if ((unsigned)*u == Get_OPC(use))
                return true;
        return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Pairs of a marked definition and its consumer. The marks say which loads a consumer may read
// in place; the pair is taken only where that reads the value the load would have read: the
// consumer is the first quadruple after the load that reads its local, nothing between them
// writes memory, calls, or changes a local the address is made of, an exception the load may
// raise is not overtaken by another one between them, and no other quadruple of the block reads
// the loaded local afterwards (the load itself emits nothing). Definition and consumer both ask
// the same question, so both passes fold the same pairs.

// The locals of the operand stack: after the method's own locals, the int stack registers and
// then the floating ones. A value there is read once, by the quadruple that pops it (copies of
// it are moves that read it).
bool is_stack_local(const MinfoT *m, unsigned n)
{
    unsigned first = m->nlocals_orig;
    return n >= first && n < first + m->max_int_stack + m->max_fp_stack;
}

unsigned width_of(const data_unit *du)
{
    unsigned type = Get_type_dunit(du);
    return type == TP_LONG || type == TP_DOUBLE ? 2 : 1;
}

// Whether operand du is a local that shares a word with locals [n, n + w).
bool overlaps(const data_unit *du, unsigned n, unsigned w)
{
    if (du == nullptr || Get_memclass_dunit(du) != MC_LOCAL)
        return false;
    unsigned d = data_dunit(du);
    return d < n + w && n < d + width_of(du);
}

// Each source of ca, its operand list too.
template <typename F>
void for_each_source(CattrT ca, F f)
{
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND:
        f(src1_cattr(ca));
        break;
    case UD_DOUBLEOPRND:
        f(src1_cattr(ca));
        f(src2_cattr(ca));
        break;
    case UD_MULTIPLEOPRND:
        for (oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
            f(&l->source);
        break;
    }
}

bool floating_reads_in_place(CattrT use, const data_unit *src);

bool reads_words(CattrT ca, unsigned n, unsigned w)
{
    bool r = false;
    for_each_source(ca, [&](const data_unit *du) { r = r || overlaps(du, n, w); });
    return r;
}

bool writes_words(CattrT ca, unsigned n, unsigned w) { return overlaps(dest_cattr(ca), n, w); }

bool is_constant_definition(CattrT def)
{
    switch (Get_OPC(def)) {
    case OPC_LCONST: case OPC_FCONST: case OPC_DCONST:
        return true;
    }
    return false;
}

// Whether ca may stand between a load and the consumer that reads the load's memory: it writes
// no memory and calls nothing, and raises nothing (unless the load raises nothing either).
bool quiet_between(CattrT ca, bool def_may_raise)
{
    bool raises = !Get_ALL_EXCEPTION_FREE(ca);
    switch (Get_OPC(ca)) {
    case OPC_IMOVE: case OPC_AMOVE: case OPC_EMOVE: case OPC_LMOVE: case OPC_FMOVE: case OPC_DMOVE:
    case OPC_IOP1: case OPC_LOP1: case OPC_LSHIFT: case OPC_ICONST: case OPC_LCONST: case OPC_FCONST:
    case OPC_DCONST: case OPC_ACONST: case OPC_I2L: case OPC_I2F: case OPC_I2D: case OPC_L2I: case OPC_L2F:
    case OPC_L2D: case OPC_F2I: case OPC_F2L: case OPC_F2D: case OPC_D2I: case OPC_D2L: case OPC_D2F:
    case OPC_FOP1: case OPC_DOP1: case OPC_FCMP: case OPC_DCMP: case OPC_LCMP:
        return true;
    case OPC_IOP2: case OPC_LOP2: case OPC_FOP2: case OPC_DOP2:
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
    case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: case OPC_AGETSTATIC:
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD: case OPC_EALOAD:
    case OPC_ELEMCLASSLOAD: case OPC_ARRAYLENGTH:
        return !raises || !def_may_raise;
    case OPC_OTHER:
        return Get_OTHERS_OP(ca) == OTHERS_OP_NOP;
    }
    return false;
}

// The locals the address of def's memory operand is made of: its local sources and, for an
// index absorbed from an add or subtract of a constant, that operation's sources.
int address_units(BBattrT **table, int n_bb, CattrT def, const data_unit *out[4])
{
    int n = 0;
    for_each_source(def, [&](const data_unit *du) {
        if (Get_memclass_dunit(du) == MC_LOCAL && n < 4)
            out[n++] = du;
    });
    constexpr uint16_t SINGLE_DEFINITION = 0x800;
    if ((QUAD(def).tag_opc2 & TAG_OPC2_ABSORBED) && Get_UD_SHAPE(def) == UD_DOUBLEOPRND) {
        const data_unit *x = src2_cattr(def);
        if (x->unit.tag & SINGLE_DEFINITION) {
            variable_reference at = x->ref_chain.ref;
            if (at.r.bbidx > 0 && at.r.bbidx < n_bb && at.r.codeidx < table[at.r.bbidx]->n_code) {
                CattrT op = table[at.r.bbidx]->ca_table[at.r.codeidx];
                for_each_source(op, [&](const data_unit *du) {
                    if (Get_memclass_dunit(du) == MC_LOCAL && n < 4)
                        out[n++] = du;
                });
            }
        }
    }
    return n;
}

// Whether the value that def writes into local [n, n + w) is read by no quadruple after the
// consumer (at index use of block bbidx).
bool read_only_by(INSTATTR *ia, int bbidx, const data_unit *dst, uint32_t use)
{
    BBattrT *bb = ia->BB_tbl[bbidx];
    unsigned n = data_dunit(dst), w = width_of(dst);
    // A consumer that writes the local back (two-address form) ends the loaded value there.
    const data_unit *back = dest_cattr(bb->ca_table[use]);
    if (Get_memclass_dunit(back) == MC_LOCAL && data_dunit(back) <= n && data_dunit(back) + width_of(back) >= n + w)
        return true;
    for (uint32_t k = use + 1; k < bb->n_code; k++) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca))
            continue;
        if (reads_words(ca, n, w))
            return false;
        if (writes_words(ca, n, w))
            return true;
    }
    MinfoT *m = ia->minfo;
    if (is_stack_local(m, n) && is_stack_local(m, n + w - 1))
        return true;   // an operand-stack value is popped once
    constexpr uint16_t SINGLE_USE = 0x800;
    constexpr uint32_t NO_CHAINS = 0x800000u;
    if (!(m->method_attrib & NO_CHAINS)) {
        // The definition's recorded uses.
        if (dst->unit.tag & SINGLE_USE)
            return dst->ref_chain.ref.r.bbidx == bbidx && dst->ref_chain.ref.r.codeidx == use;
        if (dst->ref_chain.list != nullptr)
            return false;
    }
    return true;   // the mark says the consumer is the only one
}

// Whether a handler of the current block's try region may read a word of local du.
bool handler_reads(INSTATTR *ia, const data_unit *du)
{
    for (unsigned k = 0; k < width_of(du); k++)
        if (is_EH_Use(ia, static_cast<int>(data_dunit(du) + k)))
            return true;
    return false;
}

// The consumer of the marked definition in `defslot` that reads it in place, or null.
CattrT *folded_consumer(INSTATTR *ia, CattrT *defslot)
{
    CattrT def = *defslot;
    const data_unit *dst = dest_cattr(def);
    if (!is_candidate(dst) || Get_UD_SHAPE(def) == UD_MULTIPLEOPRND)
        return nullptr;
    int bbidx = ia->BB_tbl_idx;
    BBattrT *bb = ia->BB_tbl[bbidx];
    unsigned n = data_dunit(dst), w = width_of(dst);
    bool constant = is_constant_definition(def);
    bool may_raise = !Get_ALL_EXCEPTION_FREE(def);
    const data_unit *address[4];
    int n_address = constant ? 0 : address_units(ia->BB_tbl, ia->minfo->n_bb, def, address);
    // The load replaces a local its address is made of: only an operand-stack value, popped by
    // the load, may be the place (a folded load writes nothing; the register that held the
    // address goes when the consumer has read through it).
    const bool popped = is_stack_local(ia->minfo, n) && is_stack_local(ia->minfo, n + w - 1);
    for (int a = 0; a < n_address; a++)
        if (!popped && overlaps(dst, data_dunit(address[a]), width_of(address[a])))
            return nullptr;
    for (CattrT *p = defslot + 1; p < bb->ca_table + bb->n_code; p++) {
        CattrT ca = *p;
        if (Get_REMOVED(ca))
            continue;
        if (reads_words(ca, n, w)) {
            unsigned shape = Get_UD_SHAPE(ca);
            if (shape != UD_SINGLEOPRND && shape != UD_DOUBLEOPRND)
                return nullptr;
            bool all_marked = true;
            bool floating = !constant && ((dst->unit.tag & 0xF0u) == 0x40 || (dst->unit.tag & 0xF0u) == 0x50);
            for_each_source(ca, [&](const data_unit *du) {
                if (overlaps(du, n, w))
                    all_marked = all_marked && (du->unit.tag & DU_TAG_MEMOP) && data_dunit(du) == n &&
                                 (du->unit.tag & 0xF0u) == (dst->unit.tag & 0xF0u) &&
                                 // a floating value: an x87 operation applying it to its first
                                 // operand, the load faulting nowhere
                                 (!floating || (!may_raise && floating_reads_in_place(ca, du)));
            });
            if (!all_marked || (may_raise && ca->info_offset != def->info_offset))
                return nullptr;
            if (!read_only_by(ia, bbidx, dst, static_cast<uint32_t>(p - bb->ca_table)))
                return nullptr;
            return p;
        }
        if (writes_words(ca, n, w) || (!constant && !quiet_between(ca, may_raise)))
            return nullptr;
        // A handler would see a local written after the place where the load raises. (Which
        // locals a handler reads, not the numbers of the operand stack: the optimizers number
        // the method's own locals among those.)
        const data_unit *to = dest_cattr(ca);
        if (may_raise && Get_memclass_dunit(to) == MC_LOCAL && handler_reads(ia, to))
            return nullptr;
        for (int a = 0; a < n_address; a++)
            if (writes_words(ca, data_dunit(address[a]), width_of(address[a])))
                return nullptr;
    }
    return nullptr;
}

// Whether the quadruples strictly between from and to may stand between def's load and the
// consumer that reads its memory (the widened float of a conversion between them).
bool window_clear(INSTATTR *ia, CattrT *from, CattrT *to, CattrT def)
{
    bool may_raise = !Get_ALL_EXCEPTION_FREE(def);
    const data_unit *address[4];
    int n_address = address_units(ia->BB_tbl, ia->minfo->n_bb, def, address);
    for (CattrT *p = from + 1; p < to; p++) {
        if (Get_REMOVED(*p))
            continue;
        if (!quiet_between(*p, may_raise))
            return false;
        for (int a = 0; a < n_address; a++)
            if (writes_words(*p, data_dunit(address[a]), width_of(address[a])))
                return false;
    }
    return true;
}

// The nearest earlier quadruple of the block that writes the local of source du of slot.
CattrT *definition_before(struct bbattribute *bb, CattrT *slot, const data_unit *du)
{
    unsigned n = data_dunit(du), w = width_of(du);
    for (CattrT *p = slot; p > bb->ca_table;) {
        --p;
        if (!Get_REMOVED(*p) && writes_words(*p, n, w))
            return p;
    }
    return nullptr;
}

// The marked definition whose value source du of slot reads in place, or null.
CattrT *folded_definition(INSTATTR *ia, CattrT *slot, const data_unit *du)
{
    struct bbattribute *bb = ia->BB_tbl[ia->BB_tbl_idx];
    CattrT *def = definition_before(bb, slot, du);
    if (def == nullptr || !is_candidate(dest_cattr(*def)) || dest_cattr(*def)->unit.d.data != du->unit.d.data ||
        folded_consumer(ia, def) != slot)
        return nullptr;
    return def;
}

} // namespace

CattrT *memop_is_used(struct instgenattribute *inst_attr, OPINFO *operand, CattrT *cattr)
{
    const data_unit *du = operand->dunit;
    if (!is_candidate(du))
        return nullptr;
    CattrT *def = folded_definition(inst_attr, cattr, du);
    if (def == nullptr || !is_mem_oprnd_supported(du->unit.tag, *def, *cattr))
        return nullptr;
    if (Get_OPC(*def) == OPC_F2D) {
        // The widened float: the conversion emits nothing when the float load is its one marked
        // source read in place.
        const data_unit *source = src1_cattr(*def);
        if (!is_candidate(source))
            return nullptr;
        CattrT *fdef = folded_definition(inst_attr, def, source);
        if (fdef == nullptr || !is_mem_oprnd_supported(source->unit.tag, *fdef, *cattr) ||
            !window_clear(inst_attr, def, cattr, *fdef))
            return nullptr;
        return fdef;
    }
    return def;
}

// ---------------------------------------------------------------------------------------
// Definition side

namespace {

int idx_of(int reg) { return reg_index[reg]; }

// A field or static operand (of a folded load or a read-modify-write), not a frame slot.
bool is_folded(const MEMOP_REGS *m) { return m->opm_type == 'M' && m->breg != ESP && m->u.m.cattr != nullptr; }

}  // namespace

bool memop_is_defined(INSTATTR *ia, OPINFO *operand, CattrT *slot)
{
    if (Get_UD_SHAPE(*slot) == UD_MULTIPLEOPRND || operand->dunit == nullptr || !is_candidate(operand->dunit))
        return false;
    [[maybe_unused]] struct bbattribute *bb = ia->BB_tbl[ia->BB_tbl_idx];
    assert(slot >= bb->ca_table && slot < bb->ca_table + bb->n_code && "cattr == a_code_bbattr (BB_tbl, inst_attr->codeattr_idx)");
    CattrT *use = folded_consumer(ia, slot);
    if (use == nullptr || !is_mem_oprnd_supported(operand->dunit->unit.tag, *slot, *use))
        return false;
    if (Get_OPC(*slot) == OPC_F2D) {
        const data_unit *source = src1_cattr(*slot);
        if (!is_candidate(source))
            return false;
        CattrT *fdef = folded_definition(ia, slot, source);
        return fdef != nullptr && is_mem_oprnd_supported(source->unit.tag, *fdef, *use) &&
               window_clear(ia, slot, use, *fdef);
    }
    // The local takes a value that no register holds (its consumer reads it in place): a
    // register still holding the local's old value, or one of its words, must not be read or
    // stored as its value later.
    unsigned type = operand->dunit->unit.tag & 0xF0u;
    int v = static_cast<int>(operand->data.offset);
    if (type == 0x40 || type == 0x50) {
        x87_forget_local(ia, v, type == 0x40);
        forget_int_copies(ia, v, type == 0x40);
    } else if (type == 0x30) {
        forget_int_copies(ia, v, 1);
    } else if (type == 0x10 || type == 0x20 || type == 0x60 || type == 0x70) {
        _spillout_int_oprnd(ia, operand, 1, 0);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Use side

int memop_folded_size(INSTATTR *ia, OPINFO *soperand, CattrT *slot)
{
    if (slot == nullptr || !is_op_local(soperand))
        return 0;
    CattrT *def = memop_is_used(ia, soperand, slot);
    if (def == nullptr)
        return 0;
    switch (Get_OPC(*def)) {
    case OPC_IALOAD:
        switch ((*def)->u.h.idx1 & 0xFF) {
        case 3: return 1;
        case 4: case 5: return 2;
        }
        return 4;
    case OPC_EALOAD:
        switch (((*def)->attr >> 16) & 0xFu) {
        case T_BYTE: return 1;
        case T_CHAR: case T_SHORT: return 2;
        }
        return 4;
    }
    return 4;
}

MEMOP_REGS *_memop_getregs(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *soperand, CattrT *slot, int rbit1, int ebit1,
                           int rbit2, int ebit2)
{
    assert(memop && "memop_regs");
    *memop = MEMOP_REGS{};
    if (is_op_local(soperand) && soperand->dunit != nullptr)
        memop->tag = soperand->dunit->unit.tag;
    CattrT *def = memop_is_used(ia, soperand, slot);
    if (def != nullptr) {
        switch (Get_OPC(*def)) {
        case OPC_IGETFIELD:
        case OPC_AGETFIELD:
        case OPC_LGETFIELD:
        case OPC_FGETFIELD:
        case OPC_DGETFIELD: {
            OPINFO object{};
            set_ioperand(ia, def, &object, src1_cattr(*def));
            uint16_t tag = memop->tag;
            getregs_xgetfield(ia, memop, &object, nullptr, *def, rbit1, ebit1);
            memop->tag = tag;
            return memop;
        }
        case OPC_IGETSTATIC:
        case OPC_AGETSTATIC:
        case OPC_LGETSTATIC:
        case OPC_FGETSTATIC:
        case OPC_DGETSTATIC: {
            uint16_t tag = memop->tag;
            getregs_xgetstatic(ia, memop, nullptr, nullptr, *def, rbit1, ebit1);
            memop->tag = tag;
            return memop;
        }
        case OPC_IALOAD:
        case OPC_LALOAD:
        case OPC_FALOAD:
        case OPC_DALOAD:
        case OPC_AALOAD:
        case OPC_ELEMCLASSLOAD:
        case OPC_EALOAD: {
            OPINFO array{}, index{};
            set_ioperand(ia, def, &array, src1_cattr(*def));
            if (Get_OPC(*def) == OPC_EALOAD)
                index.otype = OPTYPE_VACANT;
            else
                set_ioperand(ia, def, &index, src2_cattr(*def));
            uint16_t tag = memop->tag;
            getregs_xaload(ia, memop, &array, &index, *def, rbit1, ebit1, rbit2, ebit2);
            memop->tag = tag;
            return memop;
        }
        case OPC_ARRAYLENGTH: {
            OPINFO array{};
            set_ioperand(ia, def, &array, src1_cattr(*def));
            uint16_t tag = memop->tag;
            getregs_sizeload(ia, memop, &array, nullptr, *def, rbit1, ebit1);
            memop->tag = tag;
            return memop;
        }
        default:
            break;   // constants: their users read them as operands
        }
    }
    if (is_op_local(soperand)) {
        memop->breg = ESP;
        memop->size = 4;
        memop->mem_class = MEMCLASS_LOCAL_READ;
        memop->opm_type = is_cached_int_oprnd(ia, soperand) ? 'R' : 'M';
        memop->u.l.operand_low = *soperand;
        memop->u.l.operand_high.otype = OPTYPE_VACANT;
    }
    return nullptr;
}

void _memop_assign_spill_offset(INSTATTR *ia, MEMOP_REGS *memop, int flag)
{
    if (memop->breg != ESP || (flag & 1) == 0)
        return;
    assert(memop->opm_type == 'M' && "is_opm_memory(memop_regs)");
    memop->offset = local_disp(ia, static_cast<int>(memop->u.l.operand_low.data.offset));
}

int memop_used_regbits(const MEMOP_REGS *memop)
{
    if (memop->opm_type != 'M' || memop->breg == ESP)
        return 0;
    int bits = memop->breg != REG_NONE ? 1 << idx_of(memop->breg) : 0;
    if (memop->scale != 0 && memop->ireg != REG_NONE)
        bits |= 1 << idx_of(memop->ireg);
    return bits;
}

void memop_freeregs(INSTATTR *ia, int rsv1, int rsv2, MEMOP_REGS *memop)
{
    if (memop->opm_type != 'M') {
        assert(memop->breg == ESP && "is_opm_local(memop_regs)");
        return;
    }
    if (memop->breg == ESP)
        return;
    for (int reg : {memop->breg, memop->scale != 0 ? memop->ireg : REG_NONE}) {
        if (reg == REG_NONE)
            continue;
        int idx = idx_of(reg);
        if (idx != rsv1 && idx != rsv2)
            _free_int_reg(ia, idx, 0, 0, 1);
    }
}

void memop_invalidate_if_lastuse(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, MEMOP_REGS *memop)
{
    if (!is_folded(memop))
        return;
    for (OPINFO *op : {&memop->u.m.src1op, &memop->u.m.src2op}) {
        if (!is_op_local(op))
            continue;
        if ((toperand1 != nullptr && is_same_op(op, toperand1)) || (toperand2 != nullptr && is_same_op(op, toperand2)))
            continue;
        invalidate_if_lastuse(ia, op);
    }
}

bool memop_may_fault(const MEMOP_REGS *memop) { return is_folded(memop) && (memop->mem_class & MEM_CAN_TRAP) != 0; }

bool memop_fault_site_begin(INSTATTR *ia, const MEMOP_REGS *memop)
{
    if (!memop_may_fault(memop))
        return false;
    bool closed = false;
    if (!is_no_scheduling(ia) && is_CS_scope(ia)) {
        ia->status &= ~IS_CS_SCOPE;
        ia->ccp = cs_bb_finalize(ia);
        closed = true;
    }
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
    return closed;
}

void memop_fault_site_end(INSTATTR *ia, bool closed)
{
    if (closed) {
        ia->status |= IS_CS_SCOPE;
        cs_bb_initialize(ia, ia->ccp);
    }
}

void gen_move_gr4_memop(INSTATTR *ia, int treg, MEMOP_REGS *memop)
{
    int32_t cls = memop->mem_class & ~1;
    switch (memop->size) {
    case 4:
    case 8:
        gen_move_gr_mem(ia, treg, memop->breg, memop->ireg, memop->scale, memop->offset, 4, cls);
        break;
    case 1:
    case 2:
        if (memop->signed_value) {
            gen_movesx_gr_xmm(ia, treg, memop->breg, memop->ireg, memop->scale, memop->offset, memop->size, cls);
        } else if (lumora_processor_type >= 4) {
            gen_movezx_gr_xmm(ia, treg, memop->breg, memop->ireg, memop->scale, memop->offset, memop->size, cls);
        } else {
            gen_move_gr_mem(ia, treg, memop->breg, memop->ireg, memop->scale, memop->offset, 4, cls);
            gen_arithmetic_gr_i4(ia, gen_and, treg, memop->size == 1 ? 0xFF : 0xFFFF);
        }
        break;
    default:
        assert(!"0");
    }
}

int _memop_alloc_move_to_reg(INSTATTR *ia, MEMOP_REGS *memop, int reg1_bit, int esc1_bit)
{
    int t;
    if (memop->breg == ESP) {
        t = _get_rd_int_oprnd(ia, &memop->u.l.operand_low, 0, -1);
    } else {
        assert(memop->opm_type == 'M' && "is_opm_memory(memop_regs)");
        int used = memop_used_regbits(memop);
        t = _alloc_int_reg(ia, reg1_bit & ~used & 0x7F, esc1_bit | used);
        bool closed = memop_fault_site_begin(ia, memop);
        gen_move_gr4_memop(ia, reg_num[t], memop);
        memop_fault_site_end(ia, closed);
        memop_freeregs(ia, t, -1, memop);
        memop_invalidate_if_lastuse(ia, nullptr, nullptr, memop);
    }
    memop->opm_type = 'R';
    memop->breg = reg_num[t];
    memop->ireg = REG_NONE;
    return t;
}

CattrT *memop_slot_of(INSTATTR *ia, CattrT cattr)
{
    if (cattr == nullptr || ia->BB_tbl == nullptr)
        return nullptr;
    BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    if (ia->codeattr_idx >= 0 && static_cast<uint32_t>(ia->codeattr_idx) < bb->n_code &&
        bb->ca_table[ia->codeattr_idx] == cattr)
        return &bb->ca_table[ia->codeattr_idx];
    for (uint32_t i = 0; i < bb->n_code; i++)
        if (bb->ca_table[i] == cattr)
            return &bb->ca_table[i];
    return nullptr;
}

bool memop_long_in_place(CattrT cattr, const data_unit *du)
{
    int opc = Get_OPC(cattr);
    if (Get_UD_SHAPE(cattr) != UD_DOUBLEOPRND || (du->unit.tag & 0xF0u) != 0x30)
        return false;
    const data_unit *s1 = src1_cattr(cattr), *s2 = src2_cattr(cattr);
    if (is_candidate(s1) && is_candidate(s2))
        return du == s2;   // one of them only: the first comes into registers
    if (opc == OPC_LCMP_BRANCH)
        return true;
    if (opc != OPC_LOP2)
        return false;
    switch (cattr->u.h.idx1) {
    case OPB_ADD: case OPB_AND: case OPB_OR: case OPB_XOR:
        return true;
    case OPB_SUB:
        return du == s2;
    }
    return false;
}

namespace {

bool was_unfolded(const INSTATTR *ia, const OPINFO *lo, const CattrT *slot)
{
    const instgenattribute_md *md = ia->md;
    return md->unfolded_slot == slot &&
           (md->unfolded_low[0] == lo->data.offset || md->unfolded_low[1] == lo->data.offset);
}

}  // namespace

void memop_begin_quadruple(INSTATTR *ia)
{
    ia->md->unfolded_slot = nullptr;
    ia->md->unfolded_low[0] = ia->md->unfolded_low[1] = -1;
}

bool memop_is_folded_pair(INSTATTR *ia, OPINFO *lo, CattrT *slot)
{
    return slot != nullptr && is_op_local(lo) && lo->dunit != nullptr && (lo->dunit->unit.tag & 0xF0u) == 0x30 &&
           !was_unfolded(ia, lo, slot) && memop_is_used(ia, lo, slot) != nullptr;
}

void memop_unfold_long(INSTATTR *ia, OPINFO *lo, OPINFO *hi, CattrT *slot)
{
    MEMOP_REGS m;
    if (_memop_getregs(ia, &m, lo, slot, 0x7F, 0, 0x7F, 0) == nullptr)
        return;
    assert(m.size == 8 && "memop->size == SZ_QWORD");
    int used = memop_used_regbits(&m);
    int rl = _alloc_int_reg(ia, 0x7F & ~used, used);
    int rh = _alloc_int_reg(ia, 0x7F & ~(used | 1 << rl), used | 1 << rl);
    int32_t cls = m.mem_class & ~1;
    bool closed = memop_fault_site_begin(ia, &m);
    gen_move_gr_mem(ia, reg_num[rl], m.breg, m.ireg, m.scale, m.offset, 4, cls);
    memop_fault_site_end(ia, closed);
    gen_move_gr_mem(ia, reg_num[rh], m.breg, m.ireg, m.scale, m.breg_ofs_high, 4, cls);
    memop_freeregs(ia, rl, rh, &m);
    memop_invalidate_if_lastuse(ia, nullptr, nullptr, &m);
    instgenattribute_md *md = ia->md;
    if (md->unfolded_slot != slot) {
        md->unfolded_slot = slot;
        md->unfolded_low[0] = md->unfolded_low[1] = -1;
    }
    md->unfolded_low[md->unfolded_low[0] < 0 ? 0 : 1] = static_cast<int32_t>(lo->data.offset);
    _assoc_int_oprnd(ia, lo, rl, 0, 0);
    if (is_op_local(hi))
        _assoc_int_oprnd(ia, hi, rh, 0, 0);
    else
        _free_int_reg(ia, rh, 0, 0, 1);
}

void memop_unfold_sources(INSTATTR *ia, CattrT *slot)
{
    unsigned shape = Get_UD_SHAPE(*slot);
    if (shape != UD_SINGLEOPRND && shape != UD_DOUBLEOPRND)
        return;
    data_unit *units[2] = {src1_cattr(*slot), shape == UD_DOUBLEOPRND ? src2_cattr(*slot) : nullptr};
    for (data_unit *du : units) {
        if (!is_candidate(du))
            continue;
        unsigned type = du->unit.tag & 0xF0u;
        if (type == 0x30) {
            if (memop_long_in_place(*slot, du))
                continue;
            OPINFO lo{}, hi{};
            set_loperand(ia, slot, &lo, &hi, du);
            if (memop_is_folded_pair(ia, &lo, slot))
                memop_unfold_long(ia, &lo, &hi, slot);
            continue;
        }
        if (type != 0x10 && type != 0x20 && type != 0x60 && type != 0x70)
            continue;
        OPINFO op{};
        set_ioperand(ia, slot, &op, du);
        MEMOP_REGS m;
        if (_memop_getregs(ia, &m, &op, slot, 0x7F, 0, 0x7F, 0) == nullptr)
            continue;
        int t = _memop_alloc_move_to_reg(ia, &m, 0x7F, 0);
        _assoc_int_oprnd(ia, &op, t, 0, 0);
    }
}

// ---------------------------------------------------------------------------------------
// Read-modify-write quadruples

namespace {

// Whether the layer emits nothing for [m] op imm (an identity): a faulting access must still
// touch its memory.
bool is_identity(int kind, int32_t imm)
{
    return (imm == 0 && (kind == gen_add || kind == gen_sub || kind == gen_or || kind == gen_xor)) ||
           (imm == -1 && kind == gen_and);
}

void release_reg(INSTATTR *ia, int idx) { _free_int_reg(ia, idx, 0, 0, 1); }

// A narrow field (its word holds the narrowed value): load, operate, narrow, store the word.
void rmw_narrow(INSTATTR *ia, int op, MEMOP_REGS *m, OPINFO *value)
{
    int used = memop_used_regbits(m);
    int w = _alloc_int_reg(ia, 0x7F & ~used, used);
    int32_t cls = m->mem_class | 0x81;
    bool closed = memop_fault_site_begin(ia, m);
    gen_move_gr_mem(ia, reg_num[w], m->breg, m->ireg, m->scale, m->offset, 4, m->mem_class & ~1);
    memop_fault_site_end(ia, closed);
    if (is_op_immediate(value)) {
        gen_op_gr_i4(ia, op, w, get_imm_int_op(value));
    } else {
        int s = _get_rd_int_oprnd(ia, value, 0, -1);
        gen_op_gr_gr(ia, op, w, s);
        if (s != w)
            release_reg(ia, s);
    }
    if (m->size == 2 && !m->signed_value)
        gen_arithmetic_gr_i4(ia, gen_and, reg_num[w], 0xFFFF);
    else if (lumora_processor_type >= 4 && (m->size == 2 || reg_num[w] <= EBX))
        gen_movesx_gr_gr(ia, reg_num[w], reg_num[w], m->size);
    else
        for (int k : {gen_shl, gen_shr})
            gen_shift_gr_i4(ia, k, reg_num[w], 32 - 8 * m->size);
    gen_move_mm_gr(ia, m->breg, m->ireg, m->scale, m->offset, reg_num[w], 4, cls);
    release_reg(ia, w);
}

// A packed element of 1 or 2 bytes: the operation on its own bytes (their result depends only
// on the low bytes of the operands); a register value takes AL, DL, CL or BL for a byte.
void rmw_packed(INSTATTR *ia, int op, MEMOP_REGS *m, OPINFO *value)
{
    int kind = op_kind(op);
    int32_t cls = m->mem_class | 0x81;
    if (is_op_immediate(value)) {
        int32_t imm = get_imm_int_op(value);
        int32_t narrow = m->size == 1 ? static_cast<int8_t>(imm) : static_cast<int16_t>(imm);
        bool closed = memop_fault_site_begin(ia, m);
        if (is_identity(kind, narrow) && memop_may_fault(m))
            gen_cmp_mm_imm(ia, m->breg, m->ireg, m->scale, m->offset, 0, m->size, m->mem_class & ~1);
        else
            gen_arithmetic_xmm_i4(ia, kind, m->breg, m->ireg, m->scale, m->offset, narrow, m->size, cls);
        memop_fault_site_end(ia, closed);
        return;
    }
    int used = memop_used_regbits(m);
    int allowed = (m->size == 1 ? 0x0F : 0x7F) & ~used;
    int r = _set_rd_int_oprnd(ia, value, allowed, used, 0);
    bool closed = memop_fault_site_begin(ia, m);
    gen_arithmetic_xmm_gr(ia, kind, m->breg, m->ireg, m->scale, m->offset, reg_num[r], m->size, cls);
    memop_fault_site_end(ia, closed);
    release_reg(ia, r);
}

// A long field: low word with add or sub, high word with adc or sbb (add or sub when the low
// word's operation was an identity that emits nothing and so sets no carry).
void rmw_long(INSTATTR *ia, int op, MEMOP_REGS *m, OPINFO *lo, OPINFO *hi)
{
    int kind = op_kind(op);
    int32_t cls = m->mem_class | 0x81;
    bool carries = op == OPB_ADD || op == OPB_SUB;
    if (is_op_immediate(lo) && (is_op_vacant(hi) || is_op_immediate(hi))) {
        int32_t l = get_imm_int_op(lo);
        int32_t h = is_op_vacant(hi) ? (l < 0 ? -1 : 0) : get_imm_int_op(hi);
        bool low_elided = is_identity(kind, l);
        int high_kind = carries && !low_elided ? (op == OPB_ADD ? gen_adc : gen_sbb) : kind;
        // (add2 and sub2: never inc or dec, which leave the carry alone)
        int low_kind = !carries ? kind : op == OPB_ADD ? gen_add2 : gen_sub2;
        bool closed = memop_fault_site_begin(ia, m);
        if (low_elided && memop_may_fault(m))
            gen_cmp_mm_imm(ia, m->breg, m->ireg, m->scale, m->offset, 0, 4, m->mem_class & ~1);
        else
            gen_arithmetic_xmm_i4(ia, low_kind, m->breg, m->ireg, m->scale, m->offset, l, 4, cls);
        memop_fault_site_end(ia, closed);
        gen_arithmetic_xmm_i4(ia, high_kind, m->breg, m->ireg, m->scale, m->breg_ofs_high, h, 4, cls);
        return;
    }
    int used = memop_used_regbits(m);
    int rl = _set_rd_int_oprnd(ia, lo, 0x7F & ~used, used, 0);
    int rh;
    if (is_op_vacant(hi)) {
        rh = _alloc_int_reg(ia, 0x7F & ~(used | 1 << rl), used | 1 << rl);
        gen_move_gr_gr(ia, reg_num[rh], reg_num[rl]);
        gen_shift_gr_i4(ia, gen_shr, reg_num[rh], 31);
    } else {
        rh = _set_rd_int_oprnd(ia, hi, 0x7F & ~(used | 1 << rl), used | 1 << rl, 0);
    }
    int high_kind = carries ? (op == OPB_ADD ? gen_adc : gen_sbb) : kind;
    bool closed = memop_fault_site_begin(ia, m);
    gen_arithmetic_xmm_gr(ia, kind, m->breg, m->ireg, m->scale, m->offset, reg_num[rl], 4, cls);
    memop_fault_site_end(ia, closed);
    gen_arithmetic_xmm_gr(ia, high_kind, m->breg, m->ireg, m->scale, m->breg_ofs_high, reg_num[rh], 4, cls);
    release_reg(ia, rl);
    if (rh != rl)
        release_reg(ia, rh);
}

}  // namespace

void gen_op2_memopX(INSTATTR *ia, int op, OPINFO *memsrc1, OPINFO *memsrc2, OPINFO *lo, OPINFO *hi, CattrT *slot)
{
    CattrT ca = *slot;
    assert(op_kind(op) >= 0 && "!no_memory_operand_op2(op) && !is_div_op(op) && !is_shift_op(op)");
    assert(is_op_int_kind(lo) && "is_op_int_kind(soperand1)");
    assert((is_op_local(lo) || is_op_immediate(lo)) && "is_op_local(soperand1) || is_op_immediate(soperand1)");
    int opc = Get_OPC(ca);
    assert((opc == OPC_MEMOP_FIELD || opc == OPC_MEMOP_STATIC || opc == OPC_MEMOP_ARRAY) && "0");
    if (opc != OPC_MEMOP_ARRAY && (Is_UnResolve(ca) || ca->u2.fb == nullptr)) {
        gen_unresolved_field_update(ia, ca, op, memsrc1, lo, hi);
        return;
    }
    MEMOP_REGS m;
    if (opc == OPC_MEMOP_ARRAY) {
        if (is_op_immediate(memsrc1)) {
            assert(get_imm_int_op(memsrc1) == 0 && "op_immval(soperand) == 0");
            gen_test_and_throw_exception(ia, JMP_UNCOND, CMP_NONE, 0, 0, 0, 0, EXCEPTION_NULL_POINTER, 0, 0);
            return;
        }
        getregs_xaload(ia, &m, memsrc1, memsrc2, ca, 0x7F, 0, 0x7F, 0);
    } else if (opc == OPC_MEMOP_FIELD) {
        if (is_op_immediate(memsrc1)) {
            assert(get_imm_int_op(memsrc1) == 0 && "op_immval(soperand) == 0");
            gen_test_and_throw_exception(ia, JMP_UNCOND, CMP_NONE, 0, 0, 0, 0, EXCEPTION_NULL_POINTER, 0, 0);
            return;
        }
        getregs_xgetfield(ia, &m, memsrc1, nullptr, ca, 0x7F, 0);
    } else {
        getregs_xgetstatic(ia, &m, nullptr, nullptr, ca, 0x7F, 0);
    }
    m.mem_class |= 1;
    if (m.size == 8) {
        rmw_long(ia, op, &m, lo, hi);
    } else if (m.size < 4 && opc == OPC_MEMOP_ARRAY) {
        assert(is_op_vacant(hi) && "is_op_vacant(soperand2)");
        rmw_packed(ia, op, &m, lo);
    } else if (m.size < 4) {
        assert(is_op_vacant(hi) && "is_op_vacant(soperand2)");
        rmw_narrow(ia, op, &m, lo);
    } else if (is_op_immediate(lo)) {
        assert(is_op_vacant(hi) && "is_op_vacant(soperand2)");
        int32_t imm = get_imm_int_op(lo);
        bool closed = memop_fault_site_begin(ia, &m);
        if (is_identity(op_kind(op), imm) && memop_may_fault(&m))
            gen_cmp_mm_imm(ia, m.breg, m.ireg, m.scale, m.offset, 0, 4, m.mem_class & ~1);   // only the null check
        else
            gen_op_memop_i4(ia, op, &m, imm);
        memop_fault_site_end(ia, closed);
    } else {
        assert(is_op_vacant(hi) && "is_op_vacant(soperand2)");
        int used = memop_used_regbits(&m);
        int r = _set_rd_int_oprnd(ia, lo, 0x7F & ~used, used, 0);
        bool closed = memop_fault_site_begin(ia, &m);
        gen_op_memop_gr4(ia, op, &m, reg_num[r]);
        memop_fault_site_end(ia, closed);
        release_reg(ia, r);
    }
    if (is_op_local(lo))
        invalidate_if_lastuse(ia, lo);
    if (is_op_local(hi))
        invalidate_if_lastuse(ia, hi);
    m.u.m.src1op = memsrc1 != nullptr ? *memsrc1 : m.u.m.src1op;
    memop_freeregs(ia, -1, -1, &m);
    memop_invalidate_if_lastuse(ia, nullptr, nullptr, &m);
}

// ---------------------------------------------------------------------------------------
// Candidate marking for methods whose quadruple passes left none

namespace {

// Whether quadruple ca reads a word of locals [n, n + w).
bool reads_locals(CattrT ca, unsigned n, unsigned w)
{
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND:
        return overlaps(src1_cattr(ca), n, w);
    case UD_DOUBLEOPRND:
        return overlaps(src1_cattr(ca), n, w) || overlaps(src2_cattr(ca), n, w);
    case UD_MULTIPLEOPRND:
        return true;   // (an operand list: not looked into)
    }
    return false;
}

// The type of the value the definition loads from memory at an address the consumer can
// rebuild (0 for none): a resolved, non-volatile long, float or double field or static, or such
// an element of an array held in a local. A floating load must not fault (its null and bound
// checks are quadruples of their own): the x87 operation that reads it keeps its registers.
unsigned memory_load_type(CattrT def)
{
    unsigned type = 0;
    switch (Get_OPC(def)) {
    case OPC_LGETFIELD: case OPC_LGETSTATIC: case OPC_LALOAD: type = TP_LONG; break;
    case OPC_FGETFIELD: case OPC_FGETSTATIC: case OPC_FALOAD: type = TP_FLOAT; break;
    case OPC_DGETFIELD: case OPC_DGETSTATIC: case OPC_DALOAD: type = TP_DOUBLE; break;
    default: return 0;
    }
    if (type != TP_LONG && !Get_ALL_EXCEPTION_FREE(def))
        return 0;
    switch (Get_OPC(def)) {
    case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD:
        return Get_memclass_dunit(src1_cattr(def)) == MC_LOCAL && Get_memclass_dunit(src2_cattr(def)) != MC_NOT_USE
                   ? type : 0;
    }
    return !Is_UnResolve(def) && def->u2.fb != nullptr && (def->u2.fb->access & ACC_VOLATILE) == 0 ? type : 0;
}

// Whether the floating consumer reads source src in place: an add, subtract, multiply or divide
// that applies it as its second operand to the first.
bool floating_reads_in_place(CattrT use, const data_unit *src)
{
    if ((Get_OPC(use) != OPC_FOP2 && Get_OPC(use) != OPC_DOP2) || src != src2_cattr(use))
        return false;
    switch (use->u.h.idx1) {
    case OPB_ADD: case OPB_SUB: case OPB_MUL: case OPB_DIV:
        return true;
    }
    return false;
}

// A quadruple that may stand between a folded definition and its consumer: a move into another
// operand-stack local that neither reads the value nor changes the address operands.
bool may_stand_between(const MinfoT *m, CattrT ca, CattrT def, unsigned n, unsigned w)
{
    switch (Get_OPC(ca)) {
    case OPC_IMOVE: case OPC_LMOVE: case OPC_AMOVE: case OPC_FMOVE: case OPC_DMOVE:
        break;
    default:
        return false;
    }
    const data_unit *dst = dest_cattr(ca);
    if (Get_UD_SHAPE(ca) != UD_SINGLEOPRND || Get_memclass_dunit(dst) != MC_LOCAL ||
        !is_stack_local(m, data_dunit(dst)) || overlaps(dst, n, w) || reads_locals(ca, n, w))
        return false;
    unsigned shape = Get_UD_SHAPE(def);
    for (const data_unit *a : {src1_cattr(def), src2_cattr(def)}) {
        if (shape == UD_NOOPRND || (a == src2_cattr(def) && shape != UD_DOUBLEOPRND))
            break;
        if (Get_memclass_dunit(a) == MC_LOCAL && overlaps(dst, data_dunit(a), width_of(a)))
            return false;
    }
    return true;
}

// The source of consumer use that reads the defined value, when exactly one does.
data_unit *consuming_source(CattrT use, const data_unit *value)
{
    unsigned shape = Get_UD_SHAPE(use);
    if (shape != UD_SINGLEOPRND && shape != UD_DOUBLEOPRND)
        return nullptr;
    unsigned n = data_dunit(value), w = width_of(value);
    data_unit *s1 = src1_cattr(use), *s2 = shape == UD_DOUBLEOPRND ? src2_cattr(use) : nullptr;
    bool r1 = overlaps(s1, n, w), r2 = s2 != nullptr && overlaps(s2, n, w);
    data_unit *s = r1 && !r2 ? s1 : r2 && !r1 ? s2 : nullptr;
    if (s == nullptr || s->unit.tag != value->unit.tag || data_dunit(s) != n)
        return nullptr;   // read twice, or not as the same value
    return s;
}

void mark_block(const MinfoT *m, BBattrT *bb)
{
    for (uint32_t k = 0; k < bb->n_code; k++) {
        CattrT def = bb->ca_table[k];
        data_unit *dst = dest_cattr(def);
        if (Get_REMOVED(def) || Get_memclass_dunit(dst) != MC_LOCAL || (dst->unit.tag & DU_TAG_MEMOP))
            continue;
        unsigned type = memory_load_type(def);
        unsigned n = data_dunit(dst), w = width_of(dst);
        if (type == 0 || Get_type_dunit(dst) != type || !is_stack_local(m, n) || !is_stack_local(m, n + w - 1))
            continue;
        for (uint32_t j = k + 1; j < bb->n_code; j++) {
            CattrT use = bb->ca_table[j];
            if (Get_REMOVED(use))
                continue;
            if (use->info_offset != def->info_offset)
                break;   // the consumer is another inlined frame's: a fault must name the load's line
            if (!reads_locals(use, n, w)) {
                if (may_stand_between(m, use, def, n, w))
                    continue;
                break;
            }
            data_unit *src = consuming_source(use, dst);
            if (src != nullptr && !(src->unit.tag & DU_TAG_MEMOP) && is_mem_oprnd_supported(dst->unit.tag, def, use) &&
                (type == TP_LONG || floating_reads_in_place(use, src))) {
                dst->unit.tag |= DU_TAG_MEMOP;
                src->unit.tag |= DU_TAG_MEMOP;
            }
            break;
        }
    }
}

}  // namespace

void memop_mark_candidates(MinfoT *m)
{
    for (int32_t b = 1; b < m->n_bb - 1; b++) {
        BBattrT *bb = m->bb_table[b];
        if (bb->n_code != 0 && !Is_unreach_bbattr(bb))
            mark_block(m, bb);
    }
}
