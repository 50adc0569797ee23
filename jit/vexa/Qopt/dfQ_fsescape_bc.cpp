// Escape analysis of a callee on its bytecode, for a caller that finds no summary attached to it:
// the callee's control-flow graph, the numbering of its allocation, load and call sites, the
// simulation of every block on the points-to state until nothing changes, and the summary made
// from the state at its exit. Callees of the callee are analysed the same way, three calls deep.
//
// Variables: Java local l is variable l, operand-stack slot k (0 at the bottom) is variable
// nlocals + k. Only references are followed; a slot holding a primitive keeps its old set.
#include <cassert>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sched.h>
#include <utility>

#include "jit_bc_analysis.h"
#include "jit_bytecode.h"
#include "jit_fsescape.h"
#include "jit_mem.h"
#include "jit_vm.h"
#include "jit_wmem.h"

namespace {

constexpr int BC_MAX_ADEPTH = 3;
constexpr int BC_LOOKUP_ONLY = 99;   // a depth that never starts an analysis

void oom()
{
    fprintf(stderr, " dfQ_fsescape ran out of memory!\n");
}

// The opcode at bci once the machine has finished rewriting it.
int settled(const unsigned char *code, int bci)
{
    int op;
    while ((op = ((const volatile unsigned char *)code)[bci]) == opc_software)
        sched_yield();
    return op;
}

bool is_invoke(int op)
{
    return (op >= opc_invokevirtual && op <= opc_invokeinterface) ||
           (op >= opc_invokevirtual_quick && op <= opc_invokevirtualobject_quick) || op == opc_invokevirtual_quick_w;
}
bool is_static_invoke(int op) { return op == opc_invokestatic || op == opc_invokestatic_quick; }
// Calls whose target the instruction names.
bool is_bound_invoke(int op)
{
    return is_static_invoke(op) || op == opc_invokespecial || op == opc_invokenonvirtual_quick ||
           op == opc_invokesuper_quick;
}
bool is_getfield(int op)
{
    return op == opc_getfield || op == opc_getfield_quick_w || op == opc_getfield_quick || op == opc_getfield2_quick;
}
bool is_putfield(int op)
{
    return op == opc_putfield || op == opc_putfield_quick_w || op == opc_putfield_quick || op == opc_putfield2_quick;
}
bool is_getstatic(int op)
{
    return op == opc_getstatic || op == opc_getstatic_quick || op == opc_getstatic2_quick;
}
bool is_putstatic(int op)
{
    return op == opc_putstatic || op == opc_putstatic_quick || op == opc_putstatic2_quick;
}
bool is_array_new(int op)
{
    return op == opc_newarray || op == opc_anewarray || op == opc_anewarray_quick || op == opc_multianewarray ||
           op == opc_multianewarray_quick;
}
bool is_new(int op) { return op == opc_new || op == opc_new_quick || is_array_new(op); }
bool reference_sig(const char *sig) { return sig != nullptr && (sig[0] == 'L' || sig[0] == '['); }

// Opcodes the walk refuses: a breakpoint hides the real instruction, and the VM-private and
// undefined ones have no rule; subroutines are not followed.
bool refused(int op)
{
    return op == opc_xxxunusedxxx || op == opc_breakpoint || op == opc_nonnull_quick ||
           (op >= opc_tableswitch_quick && op <= opc_hardware) || op == opc_jsr || op == opc_jsr_w ||
           op == opc_ret;
}

ClassClass *class_of(const fsescape_analysis *fsea) { return fsea->mb->member.clazz; }

int local2reg(const fsescape_analysis *fsea, int l) { return l >= 0 && l < fsea->mb->nlocals ? l : -1; }
int stack2reg(const fsescape_analysis *fsea, int k)
{
    int v = fsea->mb->nlocals + k;
    return k >= 0 && v < fsea->nLocalVars ? v : -1;
}

int getID_bc(const int32_t *table, int n, int bci)
{
    for (int i = 0; i < n; i++)
        if (table[i] == bci)
            return i;
    return -1;
}
node_ct getNEWID_bc(const fsescape_analysis *fsea, int bci)
{
    int i = getID_bc(fsea->ocsnodes_instr, fsea->nLocalOCSNodes, bci);
    return i < 0 ? 0 : (node_ct)fsea_ocs_node(fsea, i);
}
node_ct getLOADID_bc(const fsescape_analysis *fsea, int bci)
{
    int i = getID_bc(fsea->loadnodes_instr, fsea->nLocalLoadNodes, bci);
    return i < 0 ? 0 : (node_ct)(fsea->nParamNodes + 1 + i);
}
field_ct getFieldIndex_bc(const FieldBlock *fb) { return (field_ct)((fb->value >> 2) & 0xFu); }

// The callee's summary at a call (null: none), analysing the callee first when adepth allows.
const fsescape_summary *prepass_visit_invoke(fsescape_analysis *fsea, MinfoT *minfo, const unsigned char *pc,
                                             int adepth)
{
    ClassClass *cb = class_of(fsea);
    MethodBlock *imb = getMethodBlock(cb, pc);
    if (imb != nullptr)
        return get_callee_summary_resolved(fsea, imb, minfo, adepth);
    const int op = pc[0];
    if (op != opc_invokevirtual && op != opc_invokespecial && op != opc_invokestatic && op != opc_invokeinterface)
        return nullptr;
    return get_callee_summary_unresolved(cb, (unsigned)((pc[1] << 8) | pc[2]), minfo);
}

// A static call that neither takes nor returns a reference.
bool without_references(int op, const char *sig)
{
    return is_static_invoke(op) && sig != nullptr && strchr(sig, 'L') == nullptr && strchr(sig, '[') == nullptr;
}

// ---------------------------------------------------------------------------------------
// Numbering of the sites

struct Sites {
    int callee_loads = 0, callee_ocs = 0;
};

int register_site(int32_t *table, node_ct *count, int limit, int bci)
{
    if (*count >= limit)
        return 1;
    table[(*count)++] = bci;
    return 0;
}

// One instruction of the prepass; 1 for bytecode it cannot follow, -1 when not analysable.
int prepass_insn(fsescape_analysis *fsea, MinfoT *minfo, int bci, int op, int adepth, Sites &s)
{
    const unsigned char *pc = fsea->mb->code + bci;
    ClassClass *cb = class_of(fsea);
    if (op == 50 /* aaload */)
        return register_site(fsea->loadnodes_instr, &fsea->nLocalLoadNodes, fsea->bcinfo.n_objload, bci);
    if (is_getfield(op)) {
        FieldBlock *fb = getFieldBlock(cb, pc);
        if (fb == nullptr) {
            fsea->is_complete = false;
            return 0;
        }
        if (reference_sig(fb->signature))
            return register_site(fsea->loadnodes_instr, &fsea->nLocalLoadNodes, fsea->bcinfo.n_objload, bci);
        return 0;
    }
    if (is_invoke(op)) {
        if (without_references(op, getMethodSignature(cb, pc)))
            return 0;
        const fsescape_summary *sum = prepass_visit_invoke(fsea, minfo, pc, adepth);
        if (sum == nullptr) {
            fsea->is_complete = false;
            return 0;
        }
        if (fsea->nCallSites >= fsea->bcinfo.n_invoke)
            return 1;
        const int i = fsea->nCallSites++;
        fsea->callsites_instr[i] = bci;
        fsea->callsites_summaries[i] = sum;
        if (!sum->isComplete)
            fsea->is_complete = false;
        s.callee_loads += sum->numOfLoadNodes;
        s.callee_ocs += sum->numOfOCSNodes;
        return 0;
    }
    if (op == opc_invokeignored_quick)
        fsea->is_complete = false;
    if (op == opc_newarray)
        return register_site(fsea->ocsnodes_instr, &fsea->nLocalOCSNodes, fsea->bcinfo.n_new, bci);
    if (is_new(op)) {
        if (getTypeBlock(cb, pc) == nullptr) {
            fsea->is_complete = false;
            return 0;
        }
        return register_site(fsea->ocsnodes_instr, &fsea->nLocalOCSNodes, fsea->bcinfo.n_new, bci);
    }
    return 0;
}

// Calls f(bci, op, depth_before, len, delta) for every instruction of block b; false for bytecode
// the walk cannot follow or when f says so.
template <typename F>
int walk_block(fsescape_analysis *fsea, const bc_cfg *cfg, int b, F f)
{
    const bc_basicblock &bb = cfg->bb[b];
    MethodBlock *mb = fsea->mb;
    int depth = bb.stackDepth;
    for (int bci = bb.start; bci <= bb.end;) {
        const int op = settled(mb->code, bci);
        if (refused(op))
            return 1;
        int len = 0, delta = 0;
        if (!bc_instruction_step(mb, bci, bb.end, depth, mb->maxstack, &len, &delta) || len <= 0)
            return 1;
        if (int r = f(bci, op, depth, delta); r != 0)
            return r;
        bci += len;
        depth += delta;
    }
    return 0;
}

int alloc_mappings_bc(fsescape_analysis *fsea)
{
    MEM_CTR_ID_T p = fsea->wsid_local;
    auto table = [&](int n) -> int32_t * {
        return n > 0 ? static_cast<int32_t *>(jit_wmem_alloc(FALSE, p, sizeof(int32_t) * (size_t)n)) : nullptr;
    };
    fsea->ocsnodes_instr = table(fsea->bcinfo.n_new);
    fsea->loadnodes_instr = table(fsea->bcinfo.n_objload);
    fsea->callsites_instr = table(fsea->bcinfo.n_invoke);
    const int slots = fsea->mb->args_size;
    fsea->params_nodes = slots ? static_cast<uint16_t *>(jit_wmem_alloc(FALSE, p, sizeof(uint16_t) * (size_t)slots))
                               : nullptr;
    fsea->callsites_summaries = fsea->bcinfo.n_invoke > 0
        ? static_cast<const fsescape_summary **>(
              jit_wmem_alloc(FALSE, p, sizeof(fsescape_summary *) * (size_t)fsea->bcinfo.n_invoke))
        : nullptr;
    if ((fsea->bcinfo.n_new && !fsea->ocsnodes_instr) || (fsea->bcinfo.n_objload && !fsea->loadnodes_instr) ||
        (fsea->bcinfo.n_invoke && (!fsea->callsites_instr || !fsea->callsites_summaries)) ||
        (slots && !fsea->params_nodes)) {
        oom();
        return 1;
    }
    for (int s = 0; s < slots; s++)
        fsea->params_nodes[s] = FSEA_NOT_A_REFERENCE;
    return 0;
}

int prepass_bc(fsescape_analysis *fsea, const bc_cfg *cfg, MinfoT *minfo, int adepth)
{
    if (fsea->bcinfo.n_sync > FSEA_MAX_SYNCS)
        return -1;
    fsea->nLocalOCSNodes = fsea->nCallSites = fsea->nLocalLoadNodes = 0;
    fsea->is_complete = true;
    fsea->numOfRemovableQuads = 0;
    Sites s;
    for (int b = BC_BB_FIRST; b < cfg->n_bb; b++) {
        int r = walk_block(fsea, cfg, b, [&](int bci, int op, int, int) {
            return prepass_insn(fsea, minfo, bci, op, adepth, s);
        });
        if (r != 0)
            return r;
    }
    const int ocs = fsea->nLocalOCSNodes + s.callee_ocs, loads = fsea->nLocalLoadNodes + s.callee_loads;
    const int nodes = fsea->nParamNodes + ocs + loads + 1;
    if (nodes > FSEA_MAX_NODES)
        return -1;
    fsea->nOCSNodes = (node_ct)ocs;
    fsea->nLoadNodes = (node_ct)loads;
    fsea->nNodes = (node_ct)nodes;
    MEM_CTR_ID_T p = fsea->wsid_local;
    if (fsea->nCallSites > 0) {
        fsea->mappedLoadNodeIndex =
            static_cast<uint16_t *>(jit_wmem_alloc(FALSE, p, sizeof(uint16_t) * (size_t)fsea->nCallSites));
        fsea->mappedOCSNodeIndex =
            static_cast<uint16_t *>(jit_wmem_alloc(FALSE, p, sizeof(uint16_t) * (size_t)fsea->nCallSites));
        if (!fsea->mappedLoadNodeIndex || !fsea->mappedOCSNodeIndex) {
            oom();
            return 1;
        }
        int l = fsea->nLocalLoadNodes, o = fsea->nLocalOCSNodes;
        for (int i = 0; i < fsea->nCallSites; i++) {
            fsea->mappedLoadNodeIndex[i] = (uint16_t)l;
            fsea->mappedOCSNodeIndex[i] = (uint16_t)o;
            l += fsea->callsites_summaries[i]->numOfLoadNodes;
            o += fsea->callsites_summaries[i]->numOfOCSNodes;
        }
        assert(o == fsea->nOCSNodes && "temp2 == nCalleeOCSNodes");
    }
    fsea->heap_alloc = fsea_new_set(fsea);
    if (fsea->nLoadNodes) {
        fsea->loadnodes_fields = static_cast<uint16_t *>(jit_wmem_alloc(FALSE, p, sizeof(uint16_t) * fsea->nLoadNodes));
        if (fsea->loadnodes_fields == nullptr) {
            oom();
            return 1;
        }
        memset(fsea->loadnodes_fields, 0, sizeof(uint16_t) * fsea->nLoadNodes);
    }
    ClassClass *cb = class_of(fsea);
    for (int i = 0; i < fsea->nLocalLoadNodes; i++) {
        const unsigned char *pc = fsea->mb->code + fsea->loadnodes_instr[i];
        if (settled(fsea->mb->code, fsea->loadnodes_instr[i]) != 50) {
            FieldBlock *fb = getFieldBlock(cb, pc);
            assert(fb && "fb");
            fsea->loadnodes_fields[i] = fb ? getFieldIndex_bc(fb) : FSEA_NO_FIELD;
        }
    }
    for (int i = 0; i < fsea->nLocalOCSNodes; i++) {
        const unsigned char *pc = fsea->mb->code + fsea->ocsnodes_instr[i];
        bool heap = is_array_new(settled(fsea->mb->code, fsea->ocsnodes_instr[i]));
        if (!heap) {
            ClassClass *c = getTypeBlock(cb, pc);
            assert(c != nullptr && "newcb != NULL");
            heap = c == nullptr || (c->attribute_flags & CCF_HAS_FINALIZER);
        }
        if (heap)
            BV_SET(fsea->heap_alloc, fsea_ocs_node(fsea, i));
    }
    for (int n = fsea_ocs_node(fsea, fsea->nLocalOCSNodes); n < fsea->nNodes; n++)
        BV_SET(fsea->heap_alloc, n);
    return 0;
}

void init_entry_bb_bc(fsescape_analysis *fsea, int nargs)
{
    fsescape_data &e = fsea->bb_in_sets[BC_BB_FIRST];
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
    // A synchronized method locks its receiver: the lock must be on the heap.
    if ((fsea->mb->member.access & ACC_SYNCHRONIZED) && !(fsea->mb->member.access & ACC_STATIC) &&
        fsea->nParamNodes >= 1)
        BV_SET(fsea->heap_alloc, 1);
}

int union_with_successors_bc(fsescape_analysis *fsea, const fsescape_data *set, const bc_basicblock &bb)
{
    for (int k = 0; k < bb.n_succ; k++) {
        const int j = bb.succ[k];
        if (j == BC_BB_EXIT)
            continue;
        assert((j >= 2) && (j < fsea->n_bb));
        if (j < BC_BB_FIRST || j >= fsea->n_bb || union_set(fsea, &fsea->bb_in_sets[j], set) != 0)
            return -1;
    }
    return union_with_exit_node(fsea, set, BC_BB_EXIT);
}

// The state at any point of a block inside a try range reaches the handlers of that range.
int union_with_handlers_bc(fsescape_analysis *fsea, const bc_cfg *cfg, int b, const fsescape_data *set)
{
    const int t = cfg->bb[b].try_id;
    if (t < 0)
        return 0;
    for (int k = 0; k < cfg->size_try_region[t]; k++) {
        const int h = cfg->cf[cfg->try_region[t][k]].handler;
        if (h < BC_BB_FIRST || h >= fsea->n_bb || union_set(fsea, &fsea->bb_in_sets[h], set) != 0)
            return -1;
    }
    return 0;
}

void final_pass_bc(fsescape_analysis *fsea, fsescape_data *exit_state)
{
    BV reachable = fsea_new_set(fsea);
    fsescape_summarize(fsea, exit_state, reachable, false, nullptr);
    generate_summary(fsea, exit_state, reachable, nullptr);
}

// ---------------------------------------------------------------------------------------
// The simulation of one block

struct Sim {
    fsescape_analysis *fsea;
    MinfoT *minfo;
    fsescape_data *set;
    int s;   // stack depth before the instruction
    int slot(int k) const { return stack2reg(fsea, k); }
};

// dest <- src over stack slots (k indices); -1 when one cannot be mapped.
int move(Sim &m, int dk, int sk)
{
    int d = m.slot(dk), s = m.slot(sk);
    if (d < 0 || s < 0)
        return -1;
    copy_local_var(m.fsea, m.set, (local_ct)d, (local_ct)s);
    return 0;
}

// Copies of the stack slots named in `moves` (pairs dest, src), each read before any is written.
int permute(Sim &m, std::initializer_list<std::pair<int, int>> moves)
{
    for (auto [d, s] : moves)
        if (move(m, d, s) != 0)
            return -1;
    return 0;
}

int visit_invoke(Sim &m, const bc_cfg *, int bci, int op)
{
    fsescape_analysis *fsea = m.fsea;
    ClassClass *cb = class_of(fsea);
    const unsigned char *pc = fsea->mb->code + bci;
    const char *sig = getMethodSignature(cb, pc);
    if (sig == nullptr)
        return 1;
    if (without_references(op, sig))
        return 0;
    int nargs = is_static_invoke(op) ? 0 : 1;
    const char *p = sig + 1;
    for (; *p && *p != ')'; p++) {
        if (*p == 'J' || *p == 'D') {
            nargs += 2;
            continue;
        }
        while (*p == '[')
            p++;
        if (*p == 'L')
            while (*p && *p != ';')
                p++;
        if (*p == '\0' || *p == 'V')
            return 1;
        nargs++;
    }
    if (*p != ')' || p[1] == '\0')
        return 1;
    const char ret = p[1];
    const int base = m.s - nargs;
    if (base < 0)
        return 1;
    BV *args = nargs > 0 ? BV_alloc_array(fsea->wsid_local, fsea->nNodes, nargs) : nullptr;
    for (int k = 0; k < nargs; k++) {
        int v = m.slot(base + k);
        if (v < 0)
            return -1;
        memcpy(args[k], m.set->locals[v], sizeof(uint32_t) * (size_t)fsea_words(fsea));
    }
    const int mopc = is_static_invoke(op) ? 1 : 6;
    const int dest = m.slot(base);
    // A call not bound by the instruction is trusted only on `this` of this method and a target
    // that no subclass can override.
    bool trusted = is_bound_invoke(op);
    if (!trusted && op != opc_invokeinterface && op != opc_invokeinterface_quick && nargs > 0 &&
        !(fsea->mb->member.access & ACC_STATIC)) {
        MethodBlock *imb = getMethodBlock(cb, pc);
        bool this_only = true;
        BV_FOR_EACH(args[0], fsea->nNodes, [&](int n) { this_only = this_only && n == 1; });
        trusted = imb != nullptr && this_only && imb->member.clazz == cb &&
                  ((imb->member.access & (ACC_FINAL | ACC_PRIVATE)) || (cb->access & ACC_FINAL));
    }
    int cs;
    cs = trusted ? getID_bc(fsea->callsites_instr, fsea->nCallSites, bci) : -1;
    const fsescape_summary *summary = cs >= 0 ? fsea->callsites_summaries[cs] : nullptr;
    m.set->args = args;
    m.set->nargs = (int16_t)nargs;
    int r = 0;
    if (summary != nullptr) {
        const int opc = reference_sig(&ret) ? OPC_AINVOKE : OPC_VINVOKE;
        if (opc == OPC_AINVOKE && dest < 0)
            r = -1;
        else if (invoke(fsea, m.minfo, m.set, (local_ct)dest, opc, mopc, sig, summary, (callsite_ct)cs, args) != 0)
            r = -1;
    } else {
        escape_all_args(fsea, m.set, mopc, sig, args);
        if (reference_sig(&ret)) {
            if (dest < 0)
                r = -1;
            else
                load_escaped(fsea, m.set, (local_ct)dest, 0);
        }
    }
    m.set->args = nullptr;
    m.set->nargs = 0;
    return r;
}

// One instruction: its effect on the state. 0, 1 (cannot follow) or -1.
int visit(Sim &m, const bc_cfg *cfg, int bci, int op)
{
    fsescape_analysis *fsea = m.fsea;
    fsescape_data *set = m.set;
    const unsigned char *pc = fsea->mb->code + bci;
    ClassClass *cb = class_of(fsea);
    const int s = m.s;
    auto local = [&](int l) { return local2reg(fsea, l); };
    auto need = [&](std::initializer_list<int> ks) {
        for (int k : ks)
            if (m.slot(k) < 0)
                return false;
        return true;
    };
    switch (op) {
    case opc_aconst_null:
        if (!need({s}))
            return -1;
        load_const_null(fsea, set, (local_ct)m.slot(s));
        return 0;
    case opc_ldc: case opc_ldc_w: case opc_ldc_quick: case opc_ldc_w_quick:
        if (!need({s}))
            return -1;
        load_escaped(fsea, set, (local_ct)m.slot(s), 0);
        return 0;
    case opc_aload: case 42: case 43: case 44: case 45: {
        const int l = op == opc_aload ? pc[1] : op - opc_aload_0;
        if (!need({s}) || local(l) < 0)
            return -1;
        copy_local_var(fsea, set, (local_ct)m.slot(s), (local_ct)local(l));
        return 0;
    }
    case opc_astore: case 75: case 76: case 77: case 78: {
        const int l = op == opc_astore ? pc[1] : op - opc_astore_0;
        if (!need({s - 1}) || local(l) < 0)
            return -1;
        copy_local_var(fsea, set, (local_ct)local(l), (local_ct)m.slot(s - 1));
        return 0;
    }
    case opc_wide: {
        const int inner = settled(fsea->mb->code, bci + 1), l = (pc[2] << 8) | pc[3];
        if (inner == opc_aload) {
            if (!need({s}) || local(l) < 0)
                return -1;
            copy_local_var(fsea, set, (local_ct)m.slot(s), (local_ct)local(l));
        } else if (inner == opc_astore) {
            if (!need({s - 1}) || local(l) < 0)
                return -1;
            copy_local_var(fsea, set, (local_ct)local(l), (local_ct)m.slot(s - 1));
        }
        return 0;
    }
    case 50: /* aaload */
        if (!need({s - 1, s - 2}))
            return -1;
        load(fsea, set, (local_ct)m.slot(s - 2), (local_ct)m.slot(s - 2), 0, getLOADID_bc(fsea, bci));
        return 0;
    case opc_aastore:
        if (!need({s - 1, s - 2, s - 3}))
            return -1;
        return store(fsea, set, (local_ct)m.slot(s - 3), 0, (local_ct)m.slot(s - 1)) < 0 ? -1 : 0;
    case 89: /* dup */ return permute(m, {{s, s - 1}});
    case 90: /* dup_x1 */ return permute(m, {{s, s - 1}, {s - 1, s - 2}, {s - 2, s}});
    case 91: /* dup_x2 */ return permute(m, {{s, s - 1}, {s - 1, s - 2}, {s - 2, s - 3}, {s - 3, s}});
    case 92: /* dup2 */ return permute(m, {{s + 1, s - 1}, {s, s - 2}});
    case 93: /* dup2_x1 */
        return permute(m, {{s + 1, s - 1}, {s, s - 2}, {s - 1, s - 3}, {s - 2, s + 1}, {s - 3, s}});
    case 94: /* dup2_x2 */
        return permute(m, {{s + 1, s - 1}, {s, s - 2}, {s - 1, s - 3}, {s - 2, s - 4}, {s - 3, s + 1}, {s - 4, s}});
    case 95: /* swap */
        if (!need({s - 1, s - 2}))
            return -1;
        swap_local_var(fsea, set, (local_ct)m.slot(s - 1), (local_ct)m.slot(s - 2));
        return 0;
    case opc_areturn: {
        if (!need({s - 1}))
            return -1;
        const uint32_t *r = set->locals[m.slot(s - 1)];
        for (int w = 0; w < fsea_words(fsea); w++)
            fsea->ret[w] |= r[w];
        propagate_local_escaped(fsea, set, r);
        return 0;
    }
    case opc_athrow:
        if (!need({s - 1}))
            return -1;
        store_global_escaped(fsea, set, (local_ct)m.slot(s - 1));
        return 0;
    case opc_monitorenter:
        // An object locked here must stay on the heap.
        if (!need({s - 1}))
            return -1;
        for (int w = 0; w < fsea_words(fsea); w++)
            fsea->heap_alloc[w] |= set->locals[m.slot(s - 1)][w];
        return 0;
    case opc_new: case opc_new_quick:
        if (!need({s}))
            return -1;
        new_object(fsea, set, (local_ct)m.slot(s), getNEWID_bc(fsea, bci));
        return 0;
    case opc_newarray: case opc_anewarray: case opc_anewarray_quick:
        if (!need({s - 1}))
            return -1;
        new_object(fsea, set, (local_ct)m.slot(s - 1), getNEWID_bc(fsea, bci));
        return 0;
    case opc_multianewarray: case opc_multianewarray_quick: {
        const int top = s - pc[3];
        if (pc[3] == 0)
            return 1;
        if (!need({top}))
            return -1;
        new_object(fsea, set, (local_ct)m.slot(top), getNEWID_bc(fsea, bci));
        return store(fsea, set, (local_ct)m.slot(top), 0, (local_ct)m.slot(top)) < 0 ? -1 : 0;
    }
    case opc_invokeignored_quick:
        // Its words are handed to code the analysis does not see.
        for (int k = s - pc[1]; k < s; k++) {
            if (!need({k}))
                return -1;
            store_global_escaped(fsea, set, (local_ct)m.slot(k));
        }
        return 0;
    default:
        break;
    }
    if (is_getstatic(op)) {
        const char *sig = getFieldSignature(cb, pc);
        if (sig == nullptr)
            return 1;
        if (!need({s}))
            return -1;
        load_escaped(fsea, set, (local_ct)m.slot(s), 0);
        return 0;
    }
    if (is_putstatic(op)) {
        const char *sig = getFieldSignature(cb, pc);
        if (sig == nullptr)
            return 1;
        if (reference_sig(sig)) {
            if (!need({s - 1}))
                return -1;
            store_global_escaped(fsea, set, (local_ct)m.slot(s - 1));
        }
        return 0;
    }
    if (is_getfield(op)) {
        if (!need({s - 1}))
            return -1;
        FieldBlock *fb = getFieldBlock(cb, pc);
        const char *sig = fb != nullptr ? fb->signature : getFieldSignature(cb, pc);
        if (!reference_sig(sig))
            return 0;
        const int v = m.slot(s - 1);
        if (fb == nullptr)
            load_escaped(fsea, set, (local_ct)v, 0);
        else
            load(fsea, set, (local_ct)v, (local_ct)v, getFieldIndex_bc(fb), getLOADID_bc(fsea, bci));
        return 0;
    }
    if (is_putfield(op)) {
        FieldBlock *fb = getFieldBlock(cb, pc);
        const char *sig = fb != nullptr ? fb->signature : getFieldSignature(cb, pc);
        if (!reference_sig(sig))
            return 0;
        if (!need({s - 1, s - 2}))
            return -1;
        if (fb == nullptr) {
            store_global_escaped(fsea, set, (local_ct)m.slot(s - 1));
            return 0;
        }
        return store(fsea, set, (local_ct)m.slot(s - 2), getFieldIndex_bc(fb), (local_ct)m.slot(s - 1)) < 0 ? -1 : 0;
    }
    if (is_invoke(op))
        return visit_invoke(m, cfg, bci, op);
    return 0;
}

} // namespace

int fsescape_local_bc(fsescape_analysis *fsea, MinfoT *minfo, const bc_cfg *cfg, int b, fsescape_data *set, int)
{
    Sim m{fsea, minfo, set, 0};
    if ((cfg->bb[b].flags & BC_BB_HANDLER) && cfg->bb[b].stackDepth >= 1) {
        // The caught exception: anything thrown, by this method or by code it calls.
        int v = m.slot(0);
        if (v < 0)
            return -1;
        load_escaped(fsea, set, (local_ct)v, 0);
    }
    if (union_with_handlers_bc(fsea, cfg, b, set) != 0)
        return -1;
    return walk_block(fsea, cfg, b, [&](int bci, int op, int depth, int) {
        m.s = depth;
        int r = visit(m, cfg, bci, op);
        if (r == 0 && union_with_handlers_bc(fsea, cfg, b, set) != 0)
            r = -1;
        return r;
    });
}

namespace {

// Steps 4 to 8 of the analysis, the graph made; nothing is attached when it gives up.
void analyse_bc(fsescape_analysis *fsea, MinfoT *minfo, const bc_cfg *cfg, int adepth)
{
    if (alloc_mappings_bc(fsea) != 0)
        return;
    parseMethodSignature(fsea);
    if (prepass_bc(fsea, cfg, minfo, adepth) != 0)
        return;
    if (alloc_sets(fsea, nullptr) != 0)
        return;
    init_entry_bb_bc(fsea, fsea->mb->args_size);
    fsescape_data *scratch = &fsea->bb_in_sets[BC_BB_ENTRY];
    do {
        fsea->change = false;
        for (int b = BC_BB_FIRST; b < fsea->n_bb; b++) {
            if (copy_set(fsea, scratch, &fsea->bb_in_sets[b]) != 0)
                return;
            if (fsescape_local_bc(fsea, minfo, cfg, b, scratch, adepth) != 0)
                return;
            if (union_with_successors_bc(fsea, scratch, cfg->bb[b]) != 0)
                return;
            if (all_nodes_escaped(fsea, &fsea->bb_in_sets[BC_BB_EXIT])) {
                all_escaping_final_pass(fsea);
                return;
            }
        }
    } while (fsea->change);
    final_pass_bc(fsea, &fsea->bb_in_sets[BC_BB_EXIT]);
}

} // namespace

int dataflow_bc_fsescape(MEM_CTR_ID_T my_wsid, MinfoT *minfo, MethodBlock *mb, void *, int adepth)
{
    if (!copt("QFSEA_IPA") || adepth > BC_MAX_ADEPTH)
        return 0;
    const fsescape_summary *had = nullptr;
    if (mb == nullptr || mb->code == nullptr || mb->code_length == 0 || mb->member.clazz == nullptr ||
        fsea_summary_record(mb, &had))
        return 0;
    const int vars = mb->maxstack + mb->nlocals;
    if (vars == 0 || vars >= FSEA_MAX_LOCALS)
        return 0;
    MEM_CTR_ID_T own = nullptr;
    if (my_wsid == nullptr && (my_wsid = own = jit_wmem_init(0, FALSE)) == nullptr)
        return 0;
    auto *fsea = static_cast<fsescape_analysis *>(jit_wmem_alloc(FALSE, my_wsid, sizeof(fsescape_analysis)));
    if (fsea == nullptr) {
        oom();
    } else {
        memset(fsea, 0, sizeof *fsea);
        bc_cfg cfg{};
        bc_info info{};
        if (compute_bc_cfg(mb, &cfg, &info) == 0 && info.n_jsr == 0) {
            fsea->wsid_local = my_wsid;
            fsea->mb = mb;
            fsea->nLocalVars = (local_ct)vars;
            fsea->n_bb = cfg.n_bb;
            fsea->bcinfo = info;
            fsea->bcinfo.n_sync = fsea->bcinfo.n_loop = 0;
            analyse_bc(fsea, minfo, &cfg, adepth);
        }
        free_bc_cfg(&cfg);
    }
    if (own != nullptr)
        jit_wmem_free(own);
    return 0;
}
