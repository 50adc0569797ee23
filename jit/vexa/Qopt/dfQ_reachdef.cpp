// Reaching definitions on quadruples and the use-definition chains built from them: which
// definitions of each local and each outgoing argument slot reach each use. The sets are sorted
// reference lists per variable (the reference-list flavour of the data-flow engine); the result
// is stored on the quadruples, a UD chain on every use operand and a DU chain on every defining
// destination, and the method's chain-invalid flag is cleared.
//
// Variables: locals 0 .. nlocals - 1, then the outgoing argument slots. Pseudo-definitions
// (block index 0) stand for the parameters at entry, the values brought by a transfer from the
// interpreter, whatever a handler entry or a subroutine call leaves in a local.
#include <cassert>
#include <cstring>

#include "dfQ_chain.h"
#include "dfQ_util.h"
#include "jit_bytecode.h"
#include "jit_frontend.h"
#include "jit_options.h"
#include "jit_wmem.h"

using namespace dfq;

namespace {

// State of the one run (compilations are serialised by the compiler's lock).
struct reachdef_run {
    int n_var = 0;               // nlocals + max_nargments
    BitvectorT any_def = nullptr;  // locals some quadruple defines (methods with handlers or jsr)
    bool eh_all = false;         // the handlers' locals are not known: every local counts
    bool jsr_all = false;
};
reachdef_run run;

bool has_handlers_or_jsr(const MinfoT *m)
{
    return m->n_jsr_entry > 0 || m->n_exception_handler_entry != 0;
}

bool any_def_has(int v)
{
    return run.any_def != nullptr && (run.any_def[v >> 5] & (1u << (v & 31))) != 0;
}

// The variable of a local or argument operand, -1 for any other operand.
int variable_of(const MinfoT *m, const data_unit *du)
{
    switch (Get_memclass_dunit(du)) {
    case MC_LOCAL: return data_dunit(du);
    case MC_ARGUMENT: return m->nlocals + Get_Unified_Arg_Num(du);
    default: return -1;
    }
}

bool two_word(const data_unit *du)
{
    return opc_table_type[Get_type_dunit(du)].two_word != 0;
}

void set_one(MinfoT *m, DFA_ATTR_TYPE *d, variable_reference_list **heads, int v, int bb, int code)
{
    assert(v >= 0 && v < run.n_var);
    heads[v] = nullptr;
    ADD_VARREF(m, d, heads, v, bb, code);
}

// Membership in the locals that a method's handlers (or subroutines) read. Where no pass has
// left that set, every local counts as read there.
bool in_use_set(const DFA_ATTR_TYPE *d, const BitVec &set, bool all, int v)
{
    if (all)
        return true;
    int n = d->last_nlocals;
    if (v >= n)
        return false;
    return n <= 64 ? (set.b & ABIT_llshr[v]) != 0 : (set.v[v >> 6] & ABIT_llshr[v & 63]) != 0;
}

void build_any_def(MinfoT *m)
{
    int words = (run.n_var + 31) / 32;
    run.any_def = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, m->wsid_local, sizeof(uint32_t) * (size_t)(words + 1)));
    memset(run.any_def, 0, sizeof(uint32_t) * (size_t)(words + 1));
    for (int b = 1; b < m->n_bb - 1; b++) {
        BBattrT *bb = m->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca) || GET_MEMCLASS_DEST(ca) != MC_LOCAL || IS_QUADRUPLE_XLOCALCOPY(Get_OPC(ca)))
                continue;
            int v = GET_DEST(ca);
            assert(v < run.n_var);
            run.any_def[v >> 5] |= 1u << (v & 31);
        }
    }
}

void reset_chains(CattrT ca)
{
    auto reset = [](data_unit *du) {
        du->unit.tag &= (uint16_t)~DU_TAG_SINGLE_CHAIN;
        du->ref_chain.ref.pos = 0;
    };
    for_each_use_operand(ca, reset);
    reset(dest_cattr(ca));
}

// GEN of one block: the last definition of each variable in it.
void local_sets(MinfoT *m, DFA_ATTR_TYPE *d, DataFlow &f, int b, BBattrT *bb)
{
    variable_reference_list **gen = f.gen.r;
    for (uint32_t i = 0; i < bb->n_code; i++) {
        CattrT ca = bb->ca_table[i];
        if (Get_REMOVED(ca))
            continue;
        reset_chains(ca);
        data_unit *dst = dest_cattr(ca);
        if (Get_memclass_dunit(dst) == MC_LOCAL && Get_OPC(ca) == OPC_JSR) {
            assert(run.any_def != nullptr);
            for (int v = 0; v < run.n_var; v++)
                if (any_def_has(v))
                    set_one(m, d, gen, v, 0, PSEUDO_JSR);
        } else if (Get_memclass_dunit(dst) == MC_LOCAL) {
            set_one(m, d, gen, data_dunit(dst), b, (int)i);
            if (two_word(dst))
                set_one(m, d, gen, data_dunit(dst) + 1, b, (int)i);
        } else if (Get_memclass_dunit(dst) == MC_ARGUMENT) {
            set_one(m, d, gen, variable_of(m, dst), b, (int)i);
        }
    }
    for (int v = 0; v < run.n_var; v++)
        if (gen[v] != nullptr)
            f.out.r[v] = gen[v];
}

// IN of a block seeded before the iteration. The seeded block counts as reached: what its
// predecessors bring is merged into the seed, never put in its place.
void seed(MinfoT *m, DFA_ATTR_TYPE *d, DataFlow &f, uint16_t pseudo, bool every)
{
    for (int v = 0; v < run.n_var; v++)
        if (every || any_def_has(v))
            set_one(m, d, f.in.r, v, 0, pseudo);
    f.visited = TRUE;
}

} // namespace

int Get_NArgs(MinfoT *minfo)
{
    MethodBlock *mb = minfo->mb;
    if (mb->args_size != 0)
        return mb->args_size;
    return get_method_args_size(minfo, mb->member.signature) + ((mb->member.access & ACC_STATIC) ? 0 : 1);
}

void ReachDef_Q_Init_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    run.n_var = eqn->n_local;
    run.any_def = nullptr;
    if (has_handlers_or_jsr(minfo))
        build_any_def(minfo);
    for_each_analysed_block(minfo, [&](int b, BBattrT *bb) {
        if ((bb->attr & BBATTR_HANDLER_ENTRY_POINT) && run.n_var > 0)
            seed(minfo, dfa_attr, flow[b], PSEUDO_HANDLER, false);
        local_sets(minfo, dfa_attr, flow[b], b, bb);
    });
    if (minfo->n_bb > 2) {
        int nargs = Get_NArgs(minfo);
        for (int v = 0; v < nargs && v < run.n_var; v++)
            set_one(minfo, dfa_attr, flow[1].in.r, v, 0, PSEUDO_PARAMETER);
        flow[1].visited = TRUE;
    }
    if (minfo->method_attrib & MATTR_TRANSFER_POINT) {
        TPentryT *tp = minfo->transfer_point_info.tp_table;
        BBattrT *glue = tp != nullptr ? tp->_tp_glue_last_bbattr : nullptr;
        bool unmoved = glue != nullptr && (glue->ext_attr & BBEXT_TRANSFER_GLUE_LAST) && !(glue->ext_attr & 0x100000u);
        if (tp != nullptr && tp->_tp_entry_bbattr != nullptr && !unmoved)
            seed(minfo, dfa_attr, flow[tp->_tp_entry_bbattr->bb_id], PSEUDO_TRANSFER, true);
    }
}

bool_t ReachDef_Q_Fwd_Visit_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx, FlowEqn *eqn)
{
    const int n = eqn->n_local;
    DataFlow &f = flow[ndx];
    variable_reference_list **old = flow[0].out.r;
    for (int v = 0; v < n; v++)
        old[v] = f.out.r[v];
    for (int v = 0; v < n; v++)
        if (f.gen.r[v] == nullptr)
            f.out.r[v] = f.in.r[v];
    bool_t changed = FALSE;
    BBattrT *bb = minfo->bb_table[ndx];
    for (int e = 0; e < bb->n_fwd_entry; e++) {
        int s = bb->fwd_entry[e] < 0 ? -bb->fwd_entry[e] : bb->fwd_entry[e];
        DataFlow &succ = flow[s];
        if (!succ.visited) {
            succ.visited = TRUE;
            DUP_VARREF(minfo, dfa_attr, succ.in.r, f.out.r, n);
            changed = TRUE;
        } else if (MERGE_VARREF(minfo, dfa_attr, succ.in.r, f.out.r, n)) {
            changed = TRUE;
        }
    }
    if (!SAME_VARREF(f.out.r, old, n))
        changed = TRUE;
    return changed;
}

// ---------------------------------------------------------------------------------------
// The final walk

namespace {

variable_reference_list *chain_node(MinfoT *m, DFA_ATTR_TYPE *d, uint32_t pos, variable_reference_list *next)
{
    auto *n = static_cast<variable_reference_list *>(jit_dataflow_perm_alloc(m, d, sizeof(variable_reference_list)));
    n->ref.pos = pos;
    n->next = next;
    return n;
}

// Use `u` into the DU chain of the definition at `def`.
void Add_DUCHAIN(MinfoT *m, DFA_ATTR_TYPE *d, variable_reference def, variable_reference u)
{
    data_unit *dst = dest_cattr(quad_at(m, def));
    assert(Get_memclass_dunit(dst) != MC_NOT_USE);
    if (chain_empty(dst)) {
        dst->ref_chain.ref = u;
        dst->unit.tag |= DU_TAG_SINGLE_CHAIN;
        return;
    }
    if (is_single(dst)) {
        uint32_t e = dst->ref_chain.ref.pos;
        variable_reference_list *second = chain_node(m, d, u.pos <= e ? e : u.pos, nullptr);
        dst->ref_chain.list = chain_node(m, d, u.pos <= e ? u.pos : e, second);
        dst->unit.tag &= (uint16_t)~DU_TAG_SINGLE_CHAIN;
        return;
    }
    variable_reference_list *p = dst->ref_chain.list;
    for (;;) {
        if (p->ref.pos == u.pos)
            return;
        if (p->next == nullptr || p->next->ref.pos > u.pos)
            break;
        p = p->next;
    }
    p->next = chain_node(m, d, u.pos, p->next);
}

void Set_DUCHAIN(MinfoT *m, DFA_ATTR_TYPE *d, const variable_reference_list *defs, int use_bb, int use_code)
{
    for (; defs != nullptr; defs = defs->next)
        if (defs->ref.r.bbidx != 0)
            Add_DUCHAIN(m, d, defs->ref, make_ref(use_bb, use_code));
}

// The UD chain of a use operand: the definitions reaching it.
void set_udchain(MinfoT *m, DFA_ATTR_TYPE *d, data_unit *du, const variable_reference_list *defs)
{
    if (defs == nullptr) {
        du->ref_chain.ref.pos = 0;
        du->unit.tag &= (uint16_t)~DU_TAG_SINGLE_CHAIN;
    } else if (defs->next == nullptr) {
        du->ref_chain.ref = defs->ref;
        du->unit.tag |= DU_TAG_SINGLE_CHAIN;
    } else {
        variable_reference_list *head = nullptr, **tail = &head;
        for (; defs != nullptr; defs = defs->next) {
            *tail = chain_node(m, d, defs->ref.pos, nullptr);
            tail = &(*tail)->next;
        }
        du->ref_chain.list = head;
        du->unit.tag &= (uint16_t)~DU_TAG_SINGLE_CHAIN;
    }
}

// The definitions reaching a two-word use: those of either word. They are the same list where
// one two-word write made both; where the words were written one by one (a division with
// remainder folded into two int constants, say), the second word's writes count too.
const variable_reference_list *both_words(MinfoT *m, DFA_ATTR_TYPE *d, const variable_reference_list *first,
                                          const variable_reference_list *second)
{
    if (SAME_VARREF0(first, second))
        return first;
    variable_reference_list *head = nullptr, **tail = &head;
    while (first != nullptr || second != nullptr) {
        uint32_t pos;
        if (second == nullptr || (first != nullptr && first->ref.pos < second->ref.pos)) {
            pos = first->ref.pos;
            first = first->next;
        } else {
            pos = second->ref.pos;
            if (first != nullptr && first->ref.pos == pos)
                first = first->next;
            second = second->next;
        }
        *tail = chain_node(m, d, pos, nullptr);
        tail = &(*tail)->next;
    }
    return head;
}

void uses_of(MinfoT *m, DFA_ATTR_TYPE *d, variable_reference_list **def_r, CattrT ca, int b, int i)
{
    if (Get_OPC(ca) == OPC_JSR) {
        for (int v = 0; v < m->nlocals && v < run.n_var; v++)
            if (in_use_set(d, d->JSR_Use, run.jsr_all, v))
                Set_DUCHAIN(m, d, def_r[v], b, i);
        return;
    }
    auto use = [&](data_unit *du, bool arguments) {
        int mc = Get_memclass_dunit(du);
        if (mc != MC_LOCAL && !(arguments && mc == MC_ARGUMENT))
            return;
        int v = variable_of(m, du);
        assert(v >= 0 && v < run.n_var);
        const variable_reference_list *defs = def_r[v];
        if (mc == MC_LOCAL && two_word(du) && v + 1 < run.n_var)
            defs = both_words(m, d, def_r[v], def_r[v + 1]);
        set_udchain(m, d, du, defs);
        Set_DUCHAIN(m, d, defs, b, i);
    };
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND:
        use(src1_cattr(ca), false);
        break;
    case UD_DOUBLEOPRND:
        use(src1_cattr(ca), false);
        use(src2_cattr(ca), false);
        break;
    case UD_MULTIPLEOPRND:
        for (oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
            use(&l->source, true);
        break;
    default:
        break;
    }
}

void definitions_of(MinfoT *m, DFA_ATTR_TYPE *d, variable_reference_list **def_r, CattrT ca, int b, int i)
{
    data_unit *dst = dest_cattr(ca);
    switch (Get_memclass_dunit(dst)) {
    case MC_LOCAL:
        if (Get_OPC(ca) == OPC_JSR) {
            for (int v = 0; v < run.n_var; v++)
                set_one(m, d, def_r, v, 0, PSEUDO_JSR);
            return;
        }
        set_one(m, d, def_r, data_dunit(dst), b, i);
        if (two_word(dst))
            set_one(m, d, def_r, data_dunit(dst) + 1, b, i);
        return;
    case MC_ARGUMENT:
        set_one(m, d, def_r, variable_of(m, dst), b, i);
        return;
    default:
        return;
    }
}

} // namespace

void ReachDef_Q_Final_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    const int n = eqn->n_local;
    auto **def_r = static_cast<variable_reference_list **>(scratch(minfo, dfa_attr, sizeof(void *) * (size_t)(n + 1)));
    run.eh_all = minfo->n_exception_handler_entry != 0 && dfa_attr->last_nlocals == 0;
    run.jsr_all = minfo->n_jsr_entry > 0 && dfa_attr->last_nlocals == 0;
    for_each_analysed_block(minfo, [&](int b, BBattrT *bb) {
        for (int v = 0; v < n; v++)
            def_r[v] = flow[b].in.r[v];
        bool in_try = Is_intry_bbattr(bb);
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca))
                continue;
            uses_of(minfo, dfa_attr, def_r, ca, b, (int)i);
            if (in_try && !Get_ALL_EXCEPTION_FREE(ca))
                for (int v = 0; v < minfo->nlocals && v < n; v++)
                    if (in_use_set(dfa_attr, dfa_attr->EH_Use, run.eh_all, v))
                        Set_DUCHAIN(minfo, dfa_attr, def_r[v], b, (int)i);
            definitions_of(minfo, dfa_attr, def_r, ca, b, (int)i);
        }
    });
}

// ---------------------------------------------------------------------------------------
// Entry

int dataflow_Q_reachdef(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (!(minfo->method_attrib & MATTR_QUADRUPLE) || method_option(minfo, CROPT_NQREACHDEF))
        return 0;
    int64_t weight = has_handlers_or_jsr(minfo) ? 4 * (int64_t)minfo->n_code : minfo->n_code;
    if (minfo->maxstack == 0 || minfo->n_bb > 65535 || weight > 10000) {
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        return 0;
    }
    DataFlow on_stack[64];
    DataFlow *flow = jit_dataflow_flow_records(minfo, on_stack);
    if (flow == nullptr) {
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        return 1;
    }
    FlowEqn eqn{};
    eqn.n_local = minfo->nlocals + minfo->max_nargments;
    eqn.fn.r = FlowFns{ReachDef_Q_Init_DataFlow_R, DFS_Iter_DataFlow_R, ReachDef_Q_Fwd_Visit_DataFlow_R,
                       ReachDef_Q_Final_DataFlow_R};
    jit_dataflow_open_room(dfa_attr);
    if (!Alloc_DataFlow_R(minfo, dfa_attr, flow, minfo->n_bb, &eqn)) {
        minfo->method_attrib |= MATTR_NO_UDCHAIN;
        jit_dataflow_close_room(dfa_attr);
        return 1;
    }
    Init_DataFlow_R(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Iter_DataFlow_R(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Final_DataFlow_R(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Free_DataFlow_R(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    jit_dataflow_close_room(dfa_attr);
    run = reachdef_run{};
    minfo->method_attrib &= ~MATTR_NO_UDCHAIN;
    return 0;
}
