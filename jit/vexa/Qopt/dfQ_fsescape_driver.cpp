// Escape analysis of a method in quadruple form: the gates, the pass's own pool, the numbering of
// allocation and load sites, the entry state, the fixed point over the blocks and the clean-up.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_fsescape.h"
#include "jit_frontend.h"
#include "jit_options.h"
#include "jit_qopt.h"
#include "jit_vm.h"
#include "jit_wmem.h"

namespace {

void oom()
{
    fprintf(stderr, "dfQ_fsescape ran out of memory!\n");
}

bool walked(const BBattrT *bb)
{
    return !Is_unreach_bbattr(bb) && !(fsea_ignore_rare_path && Is_rare_path_bbattr(bb));
}

ClassClass *class_of_new(CattrT ca)
{
    unsigned cp = ca->u.h.idx1;
    if (cp == 0)
        return reinterpret_cast<ClassClass *>(ca->e.ext_attr);
    MethodBlock *mb = QUAD(ca).mb;
    if (mb == nullptr || mb->member.clazz == nullptr)
        return nullptr;
    return mb->member.clazz->constantpool[cp].clazz;
}

bool dest_discarded(CattrT ca)
{
    return Get_memclass_dunit(dest_cattr(ca)) == MC_NOT_USE;
}

// Saved ext_attr2 words of the sites the numbering borrows, put back by the clean-up.
struct BorrowedCall {
    CattrT ca;
    uintptr_t old;
    BorrowedCall *next;
};
struct Borrowed {
    uintptr_t *ocs = nullptr;
    uintptr_t *load = nullptr;
    BorrowedCall *calls = nullptr;
};
Borrowed borrowed;

// Gives an invoke its call-site number (-1: no summary) in ext_attr2 for the transfer.
bool number_call(fsescape_analysis *fsea, CattrT ca, int number)
{
    auto *b = static_cast<BorrowedCall *>(jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(BorrowedCall)));
    if (b == nullptr)
        return false;
    *b = BorrowedCall{ca, ca->ext_attr2, borrowed.calls};
    borrowed.calls = b;
    ca->ext_attr2 = (uintptr_t)(intptr_t)number;
    return true;
}

bool interesting_opcode(CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_ICMOVE_L: case OPC_ICMOVE_F: case OPC_ICMOVE_D: case OPC_ICMOVE_S: case OPC_ICMOVE_I:
    case OPC_LCMOVE_I: case OPC_FCMOVE_I: case OPC_DCMOVE_I:
        return false;
    case OPC_OTHER:
        return false;
    default:
        break;
    }
    // Every quadruple with a reference or interior-address operand is looked at.
    auto ref = [](const data_unit *du) {
        unsigned tp = Get_type_dunit(du);
        return Get_memclass_dunit(du) != MC_NOT_USE && (tp == TP_OBJECT || tp == TP_EADDRESS);
    };
    if (ref(dest_cattr(ca)))
        return true;
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND: return ref(src1_cattr(ca));
    case UD_DOUBLEOPRND: return ref(src1_cattr(ca)) || ref(src2_cattr(ca));
    case UD_MULTIPLEOPRND: return true;
    default: break;
    }
    switch (Get_OPC(ca)) {
    case OPC_IINVOKE: case OPC_LINVOKE: case OPC_FINVOKE: case OPC_DINVOKE: case OPC_AINVOKE: case OPC_VINVOKE:
    case OPC_SYNCENTER: case OPC_SYNCEXIT: case OPC_CHECKCAST: case OPC_INSTANCEOF: case OPC_MONITOR:
        return true;
    default:
        return false;
    }
}

// Classifies an allocation quadruple: deletes a dead one, numbers a live one.
void allocation_site(fsescape_analysis *fsea, BBattrT *bb, CattrT ca, uint32_t *temp_heap_alloc)
{
    const unsigned op = Get_OPC(ca);
    bool heap = op == OPC_MULTIANEWARRAY;
    if (op == OPC_NEWARRAY || op == OPC_ANEWARRAY) {
        const data_unit *len = src1_cattr(ca);
        bool raw = Get_UD_SHAPE(ca) == UD_SINGLEOPRND && Get_memclass_dunit(len) == MC_POS_LITERAL;
        if (dest_discarded(ca) && raw && !(op == OPC_ANEWARRAY && Is_UnResolve(ca))) {
            fsea_delete_quad(ca);
            return;
        }
        // A length known to be a small constant, also through a variable set to one.
        const int known = fsea_known_length(fsea, ca);
        heap = !(raw ? isSmallConstant(ca) : known >= 0 && known <= 256);
    }
    if (op == OPC_NEW) {
        if (Is_UnResolve(ca)) {
            // Kept whatever its use: resolving it may load and initialise its class.
            ca->ext_attr2 = 0;
            fsea->is_complete = false;
            if (dest_discarded(ca))
                return;
            heap = true;
        } else {
            ClassClass *cb = class_of_new(ca);
            bool finalizer = cb == nullptr || (cb->attribute_flags & CCF_HAS_FINALIZER);
            if (dest_discarded(ca)) {
                if (finalizer) {
                    ca->ext_attr2 = 0;
                    return;
                }
                if (cb->access & (ACC_INTERFACE | ACC_ABSTRACT)) {
                    ca->ext_attr2 = 0;
                    fsea->is_complete = false;
                    return;
                }
                // A dead allocation goes, unless it is the first use of a class not yet
                // initialised (the allocation runs the class's initialiser).
                if (cbIsInitialized(cb)) {
                    fsea_delete_quad(ca);
                    return;
                }
                ca->ext_attr2 = 0;
                return;
            }
            heap = finalizer;
        }
    }
    if (fsea->nLocalOCSNodes >= FSEA_MAX_OCS) {
        ca->ext_attr2 = 0;
        fsea->is_complete = false;
        return;
    }
    int i = fsea->nLocalOCSNodes++;
    borrowed.ocs[i] = ca->ext_attr2;
    ca->ext_attr2 = (uintptr_t)i;
    fsea->ocsnodes_quads[i] = ca;
    if (heap || (bb->attr & BBATTR_WITHIN_LOOP))
        BV_SET(temp_heap_alloc, i);
}

MethodBlock *method_of_quad(MinfoT *minfo, const BBattrT *bb, CattrT ca)
{
    if (QUAD(ca).mb != nullptr)
        return QUAD(ca).mb;
    return bb != nullptr && bb->mb != nullptr ? bb->mb : minfo->mb;
}

// A call bound to one target before run time: its callee's summary (none for a dispatched call,
// whose target the analysis cannot know), numbered as a call site. Returns -1 when the method
// cannot be analysed.
int call_site(fsescape_analysis *fsea, MinfoT *minfo, BBattrT *bb, CattrT ca, int *callee_loads, int *callee_ocs)
{
    const int kind = (int)Get_INVOKE_OP(ca);
    const fsescape_summary *s = nullptr;
    const char *sig = nullptr;
    if (kind >= 1 && kind <= 5) {
        if (!Is_UnResolve(ca)) {
            MethodBlock *callee = invoked_method(minfo, bb, ca);
            if (callee != nullptr) {
                s = get_callee_summary_resolved(fsea, callee, minfo, 0);
                sig = callee->member.signature;
            }
        } else if (ca->u.h.idx1 != 0) {
            MethodBlock *own = method_of_quad(minfo, bb, ca);
            char *name = nullptr, *msig = nullptr, *clname = nullptr;
            if (own == nullptr || own->member.clazz == nullptr ||
                get_method_name_sig_and_clname(own->member.clazz, ca->u.h.idx1, minfo, FALSE, &name, &msig,
                                               &clname) == JIT_FAIL_RETURN)
                return -1;
            s = lookUpResultsInDatabase(minfo, clname, name, msig);
            sig = msig;
        }
    }
    if (s == nullptr || sig == nullptr || fsea->nCallSites >= fsea->maxCallSites) {
        fsea->is_complete = false;
        return number_call(fsea, ca, -1) ? 0 : 1;
    }
    const int i = fsea->nCallSites++;
    if (!number_call(fsea, ca, i))
        return 1;
    fsea->callsites_quads[i] = ca;
    fsea->callsites_summaries[i] = s;
    fsea->callsites_sigs[i] = sig;
    if (!s->isComplete)
        fsea->is_complete = false;
    *callee_loads += s->numOfLoadNodes;
    *callee_ocs += s->numOfOCSNodes;
    return 0;
}

bool is_load_site(CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_AALOAD: case OPC_AGETFIELD: return true;
    case OPC_EGETFIELD: return (ca->u.h.idx1 & 0x1Fu) == T_CLASS;
    case OPC_EALOAD: return ((ca->attr >> 16) & 0xFu) == 2;
    case OPC_MEMCOPY: {
        if (((ca->attr >> 16) & 0xFu) != 2 || !Get_UD_MULTIPLEOPRND(ca))
            return false;
        oprnd_list *l = oplist_cattr(ca);
        oprnd_list *l3 = l && l->next ? l->next->next : nullptr;
        return l3 != nullptr && Get_memclass_dunit(&l->source) == MC_LOCAL &&
               Get_memclass_dunit(&l3->source) == MC_LOCAL && data_dunit(&l->source) != data_dunit(&l3->source);
    }
    default: return false;
    }
}

} // namespace

int alloc_mappings(fsescape_analysis *fsea)
{
    MEM_CTR_ID_T p = fsea->wsid_local;
    fsea->ocsnodes_quads = static_cast<CattrT *>(jit_wmem_alloc(FALSE, p, sizeof(CattrT) * FSEA_MAX_OCS));
    fsea->loadnodes_quads = static_cast<CattrT *>(jit_wmem_alloc(FALSE, p, sizeof(CattrT) * FSEA_MAX_LOAD_SITES));
    int slots = fsea->mb ? fsea->mb->args_size : 0;
    fsea->params_nodes = slots ? static_cast<uint16_t *>(jit_wmem_alloc(FALSE, p, sizeof(uint16_t) * (size_t)slots))
                               : nullptr;
    borrowed.ocs = static_cast<uintptr_t *>(jit_wmem_alloc(FALSE, p, sizeof(uintptr_t) * (FSEA_MAX_OCS + 1)));
    borrowed.load = static_cast<uintptr_t *>(jit_wmem_alloc(FALSE, p, sizeof(uintptr_t) * FSEA_MAX_LOAD_SITES));
    if (fsea->ocsnodes_quads == nullptr || fsea->loadnodes_quads == nullptr || (slots && !fsea->params_nodes) ||
        borrowed.ocs == nullptr || borrowed.load == nullptr) {
        oom();
        return 1;
    }
    for (int s = 0; s < slots; s++)
        fsea->params_nodes[s] = FSEA_NOT_A_REFERENCE;
    // Call sites with a summary; calls beyond this many are taken as calls without one.
    fsea->maxCallSites = fsea->bcinfo.n_invoke > 16 ? fsea->bcinfo.n_invoke : 16;
    fsea->callsites_quads =
        static_cast<CattrT *>(jit_wmem_alloc(FALSE, p, sizeof(CattrT) * (size_t)fsea->maxCallSites));
    fsea->callsites_summaries = static_cast<const fsescape_summary **>(
        jit_wmem_alloc(FALSE, p, sizeof(fsescape_summary *) * (size_t)fsea->maxCallSites));
    fsea->callsites_sigs =
        static_cast<const char **>(jit_wmem_alloc(FALSE, p, sizeof(char *) * (size_t)fsea->maxCallSites));
    if (fsea->callsites_quads == nullptr || fsea->callsites_summaries == nullptr || fsea->callsites_sigs == nullptr) {
        oom();
        return 1;
    }
    return 0;
}

int fsea_callsite_of(const fsescape_analysis *fsea, CattrT inst)
{
    const auto i = (intptr_t)inst->ext_attr2;
    if (i < 0 || i >= fsea->nCallSites)
        return -1;
    assert(fsea->callsites_quads[i] == inst && "the invoke's call-site number");
    return fsea->callsites_quads[i] == inst ? (int)i : -1;
}

int prepass(fsescape_analysis *fsea, MinfoT *minfo, BBattrT **bb_table, int nbb)
{
    if (fsea->bcinfo.n_sync > FSEA_MAX_SYNCS)
        return -1;
    fsea->nLocalOCSNodes = fsea->nCallSites = fsea->nLocalLoadNodes = 0;
    fsea->is_complete = true;
    fsea->numOfRemovableQuads = 0;
    uint32_t temp_heap_alloc[BV_NWORDS(FSEA_MAX_OCS)] = {};
    int callee_loads = 0, callee_ocs = 0;
    BV *one = BV_alloc_array(fsea->wsid_local, nbb, 1);
    fsea->skip_bb = one[0];
    BV_CLEAR_ALL(fsea->skip_bb, nbb);
    for (int b = 1; b < nbb - 1; b++) {
        BBattrT *bb = bb_table[b];
        if (!walked(bb))
            continue;
        bool interesting = false;
        const bool in_try = Is_intry_bbattr(bb) && bb->try_region_no >= 0;
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (ca == nullptr || Get_REMOVED(ca))
                continue;
            const unsigned op = Get_OPC(ca);
            if (op == OPC_CHECKCAST || op == OPC_INSTANCEOF)
                QUAD(ca).tag_opc &= (uint16_t)~TAG_OPC_CAST_PROVEN;
            if (op == OPC_JSR || (op == OPC_OTHER && Get_OTHERS_OP(ca) == OTHERS_OP_RET) || op == OPC_ANYINVOKE)
                return -1;
            if (op == OPC_NEW || op == OPC_NEWARRAY || op == OPC_ANEWARRAY || op == OPC_MULTIANEWARRAY) {
                allocation_site(fsea, bb, ca, temp_heap_alloc);
                interesting = true;
                continue;
            }
            if (op >= OPC_IINVOKE && op <= OPC_VINVOKE) {
                if (int r = call_site(fsea, minfo, bb, ca, &callee_loads, &callee_ocs); r != 0) {
                    if (r == 1)
                        oom();
                    return r;
                }
                interesting = true;
                continue;
            }
            if (is_load_site(ca)) {
                if (fsea->nLocalLoadNodes >= FSEA_MAX_LOAD_SITES)
                    return -1;
                int n = fsea->nLocalLoadNodes++;
                fsea->loadnodes_quads[n] = ca;
                borrowed.load[n] = ca->ext_attr2;
                ca->ext_attr2 = (uintptr_t)(n + fsea->nParamNodes + 1);
                interesting = true;
                continue;
            }
            if (interesting_opcode(ca) || (in_try && !Get_ALL_EXCEPTION_FREE(ca)))
                interesting = true;
        }
        if (!interesting)
            BV_SET(fsea->skip_bb, b);
    }
    fsea->nOCSNodes = (node_ct)(fsea->nLocalOCSNodes + callee_ocs);
    fsea->nLoadNodes = (node_ct)(fsea->nLocalLoadNodes + callee_loads);
    if (fsea->nLocalOCSNodes + callee_ocs > FSEA_MAX_NODES || fsea->nLocalLoadNodes + callee_loads > FSEA_MAX_NODES)
        return -1;
    int nodes = fsea->nParamNodes + fsea->nLoadNodes + fsea->nOCSNodes + 1;
    if (nodes > FSEA_MAX_NODES)
        return -1;
    fsea->nNodes = (node_ct)nodes;
    if (fsea->nLoadNodes) {
        fsea->loadnodes_fields =
            static_cast<uint16_t *>(jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(uint16_t) * fsea->nLoadNodes));
        if (fsea->loadnodes_fields == nullptr) {
            oom();
            return 1;
        }
        // The load nodes reserved for call sites get their fields when a callee's load is mapped.
        for (int i = fsea->nLocalLoadNodes; i < fsea->nLoadNodes; i++)
            fsea->loadnodes_fields[i] = 0;
        for (int i = 0; i < fsea->nLocalLoadNodes; i++) {
            CattrT ca = fsea->loadnodes_quads[i];
            bool field = Get_OPC(ca) == OPC_AGETFIELD || Get_OPC(ca) == OPC_EGETFIELD;
            fsea->loadnodes_fields[i] = field ? getFieldIndex(fsea, nullptr, ca, 0) : getArrayIndex(0);
        }
    }
    fsea->heap_alloc = fsea_new_set(fsea);
    for (int i = 0; i < fsea->nLocalOCSNodes; i++) {
        CattrT ca = fsea->ocsnodes_quads[i];
        assert(ca->ext_attr2 == (uintptr_t)i);
        ca->ext_attr2 = (uintptr_t)fsea_ocs_node(fsea, i);
        if (BV_IS_SET(temp_heap_alloc, i))
            BV_SET(fsea->heap_alloc, fsea_ocs_node(fsea, i));
    }
    // An object made inside a callee never takes this method's frame.
    for (int n = fsea_ocs_node(fsea, fsea->nLocalOCSNodes); n < fsea->nNodes; n++)
        BV_SET(fsea->heap_alloc, n);
    if (fsea->nCallSites > 0) {
        MEM_CTR_ID_T p = fsea->wsid_local;
        fsea->mappedLoadNodeIndex =
            static_cast<uint16_t *>(jit_wmem_alloc(FALSE, p, sizeof(uint16_t) * (size_t)fsea->nCallSites));
        fsea->mappedOCSNodeIndex =
            static_cast<uint16_t *>(jit_wmem_alloc(FALSE, p, sizeof(uint16_t) * (size_t)fsea->nCallSites));
        if (fsea->mappedLoadNodeIndex == nullptr || fsea->mappedOCSNodeIndex == nullptr) {
            oom();
            return 1;
        }
        int loads = fsea->nLocalLoadNodes, ocs = fsea->nLocalOCSNodes;
        for (int i = 0; i < fsea->nCallSites; i++) {
            fsea->mappedLoadNodeIndex[i] = (uint16_t)loads;
            fsea->mappedOCSNodeIndex[i] = (uint16_t)ocs;
            loads += fsea->callsites_summaries[i]->numOfLoadNodes;
            ocs += fsea->callsites_summaries[i]->numOfOCSNodes;
        }
        assert(ocs == fsea->nOCSNodes && loads == fsea->nLoadNodes);
    }
    (void)minfo;
    return 0;
}

void init_entry_bb(fsescape_analysis *fsea, MinfoT *minfo, int nargs)
{
    fsescape_data &e = fsea->bb_in_sets[1];
    for (int s = 0; s < nargs && s < fsea->nLocalVars; s++) {
        uint16_t node = fsea->params_nodes[s];
        if (node == FSEA_NOT_A_REFERENCE)
            continue;
        BV_SET(e.locals[s], node);
        BV_SET(e.l_escape, node);
    }
    BV_SET(e.g_escape, 0);
    for (int n = fsea->nParamNodes + 1; n <= fsea->nParamNodes + fsea->nLocalLoadNodes; n++)
        BV_SET(e.l_escape, n);
    BV_SET(fsea->heap_alloc, 0);
    if (!(minfo->method_attrib & MATTR_TRANSFER_POINT))
        return;
    for (int i = 0; i < fsea->nLocalOCSNodes; i++)
        BV_SET(fsea->heap_alloc, fsea_ocs_node(fsea, i));
    const TPinfoT &tp = minfo->transfer_point_info;
    if (tp.n_tp_entry <= 0 || tp.tp_table == nullptr || tp.tp_table[0]._tp_entry_bbattr == nullptr)
        return;
    int b = tp.tp_table[0]._tp_entry_bbattr->bb_id;
    if (b <= 0 || b >= fsea->n_bb - 1 || fsea->bb_in_sets[b].g_escape == nullptr)
        return;
    BV_SET(fsea->skip_bb, b);
    // The interpreter enters here with objects the analysis has not seen.
    fsescape_data &t = fsea->bb_in_sets[b];
    BV_SET(t.g_escape, 0);
    for (int v = 0; v < fsea->nLocalVars; v++)
        BV_SET(t.locals[v], 0);
}

int union_with_successors(fsescape_analysis *fsea, fsescape_data *set, BBattrT *bb)
{
    for (int i = 0; i < bb->n_fwd_entry; i++) {
        int j = bb->fwd_entry[i];
        if (j == fsea->n_bb - 1)
            continue;
        if (j <= 0 || j >= fsea->n_bb - 1 || fsea->bb_in_sets[j].g_escape == nullptr)
            return -1;
        if (union_set(fsea, &fsea->bb_in_sets[j], set) != 0)
            return -1;
    }
    return union_with_exit_node(fsea, set, fsea->n_bb - 1);
}

void postpass(fsescape_analysis *fsea)
{
    for (BorrowedCall *b = borrowed.calls; b != nullptr; b = b->next)
        b->ca->ext_attr2 = b->old;
    for (int i = 0; i < fsea->nLocalLoadNodes; i++)
        fsea->loadnodes_quads[i]->ext_attr2 = borrowed.load[i];
    for (int i = 0; i < fsea->nLocalOCSNodes; i++) {
        CattrT ca = fsea->ocsnodes_quads[i];
        if (!Get_NOT_ESCAPED(ca))
            ca->ext_attr2 = borrowed.ocs[i];
    }
}

namespace {

// The blocks of one round: the depth-first order, then any analysed block it does not list.
int round_order(fsescape_analysis *fsea, MinfoT *minfo, int *order)
{
    int n = 0;
    BV *one = BV_alloc_array(fsea->wsid_local, fsea->n_bb, 1);
    BV seen = one[0];
    BV_CLEAR_ALL(seen, fsea->n_bb);
    for (int i = 0; i < minfo->n_dfs_list && minfo->dfs_list != nullptr; i++) {
        int b = minfo->dfs_list[i];
        if (b > 0 && b < fsea->n_bb - 1 && !BV_IS_SET(seen, b)) {
            BV_SET(seen, b);
            order[n++] = b;
        }
    }
    for (int b = 1; b < fsea->n_bb - 1; b++)
        if (!BV_IS_SET(seen, b))
            order[n++] = b;
    return n;
}

// Steps 3 to 8 inside the pool; 0 when analysed and rewritten, else the method stays as it is.
int analyse(fsescape_analysis *fsea, MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    fsea->mb = minfo->mb;
    fsea->nLocalVars = (local_ct)minfo->nlocals;
    fsea->n_bb = minfo->n_bb;
    fsea->bcinfo.n_invoke = minfo->n_invoke;
    fsea->bcinfo.n_jsr = minfo->n_jsr_entry;
    fsea->bcinfo.n_sync = minfo->n_syncpairs;
    fsea->bcinfo.n_loop = minfo->n_loops;
    fsea->elim_sync = !copt("NQFSEA_ELIM_SYNC");
    if (alloc_mappings(fsea) != 0)
        return -1;
    parseMethodSignature(fsea);
    fsea_find_known_indices(fsea, minfo);
    if (prepass(fsea, minfo, minfo->bb_table, minfo->n_bb) != 0)
        return -1;
    if (alloc_sets(fsea, minfo->bb_table) != 0)
        return -1;
    // Monitor objects are read at exits only after their enter has written them.
    for (int i = 0; i < fsea->bcinfo.n_sync; i++)
        BV_CLEAR_ALL(fsea->syncs_objs[i], fsea->nNodes);
    init_entry_bb(fsea, minfo, fsea->mb ? fsea->mb->args_size : 0);
    fsescape_data *temp = &fsea->bb_in_sets[0];
    int *order = static_cast<int *>(jit_wmem_alloc(TRUE, fsea->wsid_local, sizeof(int) * (size_t)fsea->n_bb));
    const int n_order = round_order(fsea, minfo, order);
    do {
        fsea->change = false;
        for (int i = 0; i < n_order; i++) {
            int b = order[i];
            BBattrT *bb = minfo->bb_table[b];
            assert(bb->bb_id == b);
            if (!walked(bb))
                continue;
            copy_set(fsea, temp, &fsea->bb_in_sets[b]);
            if (!BV_IS_SET(fsea->skip_bb, b) && fsescape_local(fsea, minfo, bb, temp, 0) != 0)
                return -1;
            if (union_with_successors(fsea, temp, bb) != 0)
                return -1;
            if (all_nodes_escaped(fsea, &fsea->bb_in_sets[fsea->n_bb - 1])) {
                all_escaping_final_pass(fsea);
                return -1;
            }
        }
    } while (fsea->change);
    final_pass(fsea, &fsea->bb_in_sets[fsea->n_bb - 1], minfo, dfa_attr);
    return 0;
}

} // namespace

int dataflow_Q_fsescape(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (method_option(minfo, CROPT_NQFSESCAPE) || copt("NQFSESCAPE") || !(minfo->method_attrib & MATTR_QUADRUPLE))
        return 0;
    if (!done_init)
        fsea_firsttime();
    if (minfo->nlocals == 0 || minfo->nlocals >= FSEA_MAX_LOCALS || minfo->mb == nullptr)
        return 0;
    MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
    if (pool == nullptr)
        return 1;
    auto *fsea = static_cast<fsescape_analysis *>(jit_wmem_alloc(FALSE, pool, sizeof(fsescape_analysis)));
    if (fsea == nullptr) {
        oom();
        jit_wmem_free(pool);
        return 0;
    }
    memset(fsea, 0, sizeof *fsea);
    fsea->wsid_local = pool;
    borrowed = Borrowed{};
    analyse(fsea, minfo, dfa_attr);
    if (borrowed.ocs != nullptr)
        postpass(fsea);
    borrowed = Borrowed{};
    jit_wmem_free(pool);
    return 0;
}
