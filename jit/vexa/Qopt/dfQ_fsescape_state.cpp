// Escape analysis: the state of one analysis, its node sets, the variable and field operations,
// the escape closures, the joins at block boundaries, monitors and reachability.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jit_fsescape.h"
#include "jit_frontend.h"
#include "jit_vm.h"
#include "jit_wmem.h"

int done_init = 0;
bool fsea_ignore_rare_path = false;

namespace {

constexpr int W = FSEA_SET_WORDS;

void oom()
{
    fprintf(stderr, "dfQ_fsescape ran out of memory!\n");
}

void set_clear(uint32_t *s, int n)
{
    for (int w = 0; w < n; w++)
        s[w] = 0;
}

void set_copy(uint32_t *d, const uint32_t *s, int n)
{
    for (int w = 0; w < n; w++)
        d[w] = s[w];
}

// d |= s; whether d grew.
bool set_union(uint32_t *d, const uint32_t *s, int n)
{
    bool grew = false;
    for (int w = 0; w < n; w++) {
        uint32_t v = d[w] | s[w];
        grew |= v != d[w];
        d[w] = v;
    }
    return grew;
}

bool set_meets(const uint32_t *a, const uint32_t *b, int n)
{
    for (int w = 0; w < n; w++)
        if (a[w] & b[w])
            return true;
    return false;
}

void check_var(const fsescape_analysis *fsea, int v)
{
    (void)fsea;
    (void)v;
    assert(v >= 0 && v < fsea->nLocalVars && "variable index out of range");
}

// The inside-edge successors of the nodes of s (node 0 has none).
void successors(const fsescape_analysis *fsea, const uint32_t *s, uint32_t *out)
{
    int n = fsea_words(fsea);
    set_clear(out, n);
    BV_FOR_EACH(s, fsea->nNodes, [&](int node) {
        if (node == 0)
            return;
        for (int f = 0; f < fsea->nFields[node]; f++)
            set_union(out, fsea->nodes[node][f], n);
    });
}

// The worklist closure: members of the successors of what is new, not in `stop` nor in `into`,
// join `into`; `seed` joins first (less `stop`).
void close_over_edges(const fsescape_analysis *fsea, uint32_t *into, const uint32_t *stop, const uint32_t *seed)
{
    int n = fsea_words(fsea);
    uint32_t work[W], fresh[W];
    set_copy(work, seed, n);
    for (;;) {
        bool any = false;
        for (int w = 0; w < n; w++) {
            fresh[w] = work[w] & ~into[w] & ~(stop ? stop[w] : 0u);
            any |= fresh[w] != 0;
        }
        if (!any)
            return;
        set_union(into, fresh, n);
        successors(fsea, fresh, work);
    }
}

} // namespace

BV fsea_new_set(fsescape_analysis *fsea)
{
    BV *a = BV_alloc_array(fsea->wsid_local, fsea->nNodes, 1);
    BV s = a[0];
    set_clear(s, fsea_words(fsea));
    return s;
}

// ---------------------------------------------------------------------------------------
// Allocation

int alloc_sets(fsescape_analysis *fsea, BBattrT **bb_table)
{
    const int n = fsea_words(fsea), nn = fsea->nNodes;
    fsea->bb_in_sets = static_cast<fsescape_data *>(
        jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(fsescape_data) * (size_t)fsea->n_bb));
    if (fsea->bb_in_sets == nullptr) {
        oom();
        return 1;
    }
    memset(fsea->bb_in_sets, 0, sizeof(fsescape_data) * (size_t)fsea->n_bb);
    for (int b = 0; b < fsea->n_bb; b++) {
        if (bb_table != nullptr && (bb_table[b]->attr & BBATTR_UNREACHABLE_CODE)) {
            assert(b != 0 && b != fsea->n_bb - 1);
            continue;
        }
        fsescape_data &d = fsea->bb_in_sets[b];
        BV *two = BV_alloc_array(fsea->wsid_local, nn, 2);
        d.g_escape = two[0];
        d.l_escape = two[1];
        set_clear(d.g_escape, n);
        set_clear(d.l_escape, n);
        d.locals = fsea->nLocalVars > 0 ? BV_alloc_array(fsea->wsid_local, nn, fsea->nLocalVars) : nullptr;
        for (int v = 0; v < fsea->nLocalVars; v++)
            set_clear(d.locals[v], n);
        d.args = nullptr;
        d.nargs = 0;
    }
    if (fsea->nLoadNodes != 0) {
        int outside = fsea->nParamNodes + fsea->nLoadNodes;
        fsea->outnodes_outedges = BV_alloc_array(fsea->wsid_local, nn, outside);
        for (int i = 0; i < outside; i++)
            set_clear(fsea->outnodes_outedges[i], n);
    }
    fsea->require_ref = fsea_new_set(fsea);
    fsea->ret = fsea_new_set(fsea);
    fsea->syncs = 0;
    fsea->syncs_objs = fsea->bcinfo.n_sync > 0 ? BV_alloc_array(fsea->wsid_local, nn, fsea->bcinfo.n_sync) : nullptr;
    fsea->allInterestingNodes = fsea_new_set(fsea);
    for (int i = 1; i <= fsea->nParamNodes; i++)
        BV_SET(fsea->allInterestingNodes, i);
    for (int i = fsea_ocs_start(fsea); i < nn; i++)
        BV_SET(fsea->allInterestingNodes, i);
    fsea->allNonNullNodes = fsea_new_set(fsea);
    if (fsea->mb != nullptr && !(fsea->mb->member.access & ACC_STATIC) && fsea->nParamNodes >= 1)
        BV_SET(fsea->allNonNullNodes, 1);
    for (int i = fsea_ocs_start(fsea); i < nn; i++)
        BV_SET(fsea->allNonNullNodes, i);
    fsea->nFields = static_cast<uint16_t *>(jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(uint16_t) * (size_t)nn));
    fsea->nodes = static_cast<BV **>(jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(BV *) * (size_t)nn));
    if (fsea->nFields == nullptr || fsea->nodes == nullptr) {
        oom();
        return 1;
    }
    memset(fsea->nFields, 0, sizeof(uint16_t) * (size_t)nn);
    memset(fsea->nodes, 0, sizeof(BV *) * (size_t)nn);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Variables

void clear_local_var(fsescape_analysis *fsea, fsescape_data *set, local_ct index)
{
    check_var(fsea, index);
    set_clear(set->locals[index], fsea_words(fsea));
    BV_SET(set->locals[index], 0);
}

void load_const_null(fsescape_analysis *fsea, fsescape_data *set, local_ct index)
{
    check_var(fsea, index);
    set_clear(set->locals[index], fsea_words(fsea));
}

void new_object(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, node_ct ind)
{
    check_var(fsea, dest);
    assert((ind == 0 || (ind >= fsea_ocs_start(fsea) && ind < fsea->nNodes)) && "allocation-site node");
    set_clear(set->locals[dest], fsea_words(fsea));
    BV_SET(set->locals[dest], ind);
}

void load_escaped(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, node_ct rootNode)
{
    check_var(fsea, dest);
    assert(rootNode < fsea_param_end(fsea) && "rootNode < paramNodeEnd");
    set_clear(set->locals[dest], fsea_words(fsea));
    BV_SET(set->locals[dest], rootNode);
}

void copy_local_var(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, local_ct src)
{
    check_var(fsea, dest);
    check_var(fsea, src);
    if (dest != src)
        set_copy(set->locals[dest], set->locals[src], fsea_words(fsea));
}

void swap_local_var(fsescape_analysis *fsea, fsescape_data *set, local_ct src1, local_ct src2)
{
    check_var(fsea, src1);
    check_var(fsea, src2);
    uint32_t t[W];
    int n = fsea_words(fsea);
    set_copy(t, set->locals[src1], n);
    set_copy(set->locals[src1], set->locals[src2], n);
    set_copy(set->locals[src2], t, n);
}

void merge_local_var(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, local_ct src1, local_ct src2)
{
    check_var(fsea, dest);
    check_var(fsea, src1);
    check_var(fsea, src2);
    int n = fsea_words(fsea);
    uint32_t t[W];
    for (int w = 0; w < n; w++)
        t[w] = set->locals[src1][w] | set->locals[src2][w];
    set_copy(set->locals[dest], t, n);
}

void store_global_escaped(fsescape_analysis *fsea, fsescape_data *set, local_ct src)
{
    check_var(fsea, src);
    uint32_t t[W];
    set_copy(t, set->locals[src], fsea_words(fsea));
    propagate_global_escaped(fsea, set, t);
}

// ---------------------------------------------------------------------------------------
// Fields

void load(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, local_ct obj, field_ct field,
          node_ct outsideNodeIndex)
{
    check_var(fsea, dest);
    check_var(fsea, obj);
    const int n = fsea_words(fsea);
    uint32_t o[W], r[W];
    set_copy(o, set->locals[obj], n);
    set_clear(r, n);
    if (set_meets(o, set->g_escape, n))
        BV_SET(r, 0);
    uint32_t ol[W];
    bool local_escaping = false;
    for (int w = 0; w < n; w++) {
        ol[w] = o[w] & set->l_escape[w];
        local_escaping |= ol[w] != 0;
    }
    if (local_escaping) {
        BV_SET(r, outsideNodeIndex);
        if (outsideNodeIndex != 0) {
            const int outside = fsea->nParamNodes + fsea->nLoadNodes;
            BV_FOR_EACH(ol, fsea->nNodes, [&](int node) {
                if (node >= 1 && node <= outside && fsea->outnodes_outedges != nullptr)
                    BV_SET(fsea->outnodes_outedges[node - 1], outsideNodeIndex);
            });
        }
    }
    for (int w = 0; w < n; w++)
        o[w] &= ~set->g_escape[w];
    BV_FOR_EACH(o, fsea->nNodes, [&](int node) {
        if (node >= 1 && field < fsea->nFields[node])
            set_union(r, fsea->nodes[node][field], n);
    });
    set_copy(set->locals[dest], r, n);
}

int store(fsescape_analysis *fsea, fsescape_data *set, local_ct obj, field_ct field, local_ct src)
{
    check_var(fsea, obj);
    check_var(fsea, src);
    const int n = fsea_words(fsea);
    uint32_t o[W], v[W];
    set_copy(o, set->locals[obj], n);
    set_copy(v, set->locals[src], n);
    if (set_meets(o, set->l_escape, n))
        propagate_local_escaped(fsea, set, v);
    if (set_meets(o, set->g_escape, n))
        propagate_global_escaped(fsea, set, v);
    for (int w = 0; w < n; w++)
        o[w] &= ~set->g_escape[w];
    int rc = 0;
    BV_FOR_EACH(o, fsea->nNodes, [&](int node) {
        if (node >= 1 && rc == 0 && add_edges(fsea, set, (node_ct)node, field, v) != 0)
            rc = -1;
    });
    return rc;
}

int insure_size(fsescape_analysis *fsea, fsescape_data *, node_ct fromnode, field_ct field)
{
    assert(field < NUM_FIELDS && "field index below NUM_FIELDS");
    if (field < fsea->nFields[fromnode])
        return 0;
    const int n = fsea_words(fsea);
    BV *grown = BV_alloc_array(fsea->wsid_local, fsea->nNodes, field + 1);
    for (int f = 0; f <= field; f++) {
        if (f < fsea->nFields[fromnode])
            set_copy(grown[f], fsea->nodes[fromnode][f], n);
        else
            set_clear(grown[f], n);
    }
    fsea->nodes[fromnode] = grown;
    fsea->nFields[fromnode] = (uint16_t)(field + 1);
    return 0;
}

int add_edge(fsescape_analysis *fsea, fsescape_data *set, node_ct fromnode, field_ct field, node_ct tonode)
{
    if (insure_size(fsea, set, fromnode, field) != 0)
        return -1;
    assert(!BV_IS_SET(set->g_escape, fromnode) && "source of an edge escapes globally");
    BV s = fsea->nodes[fromnode][field];
    if (!fsea->change && !BV_IS_SET(s, tonode))
        fsea->change = true;
    BV_SET(s, tonode);
    return 0;
}

int add_edges(fsescape_analysis *fsea, fsescape_data *set, node_ct fromnode, field_ct field, const uint32_t *to)
{
    if (insure_size(fsea, set, fromnode, field) != 0)
        return -1;
    if (set_union(fsea->nodes[fromnode][field], to, fsea_words(fsea)))
        fsea->change = true;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Closures

void propagate_global_escaped(fsescape_analysis *fsea, fsescape_data *set, const uint32_t *toadd)
{
    close_over_edges(fsea, set->g_escape, nullptr, toadd);
}

void propagate_local_escaped(fsescape_analysis *fsea, fsescape_data *set, const uint32_t *toadd)
{
    close_over_edges(fsea, set->l_escape, set->g_escape, toadd);
}

namespace {

// N = successors of N less (g_escape | target), repeated into the target.
void close_requirement(fsescape_analysis *fsea, fsescape_data *set, BV target)
{
    const int n = fsea_words(fsea);
    uint32_t frontier[W], next[W];
    set_copy(frontier, target, n);
    for (;;) {
        successors(fsea, frontier, next);
        bool any = false;
        for (int w = 0; w < n; w++) {
            next[w] &= ~(set->g_escape[w] | target[w]);
            any |= next[w] != 0;
        }
        if (!any)
            return;
        set_union(target, next, n);
        set_copy(frontier, next, n);
    }
}

} // namespace

void propagate_heap_alloc(fsescape_analysis *fsea, fsescape_data *set)
{
    close_requirement(fsea, set, fsea->heap_alloc);
}

void propagate_require_ref(fsescape_analysis *fsea, fsescape_data *set)
{
    close_requirement(fsea, set, fsea->require_ref);
}

// ---------------------------------------------------------------------------------------
// Joins

int union_set(fsescape_analysis *fsea, fsescape_data *dest, const fsescape_data *source)
{
    const int n = fsea_words(fsea);
    bool grew = set_union(dest->g_escape, source->g_escape, n);
    grew |= set_union(dest->l_escape, source->l_escape, n);
    // The sets of the locals lie one after the other (alloc_sets): one pass over all their words.
    if (fsea->nLocalVars > 0)
        grew |= set_union(dest->locals[0], source->locals[0], n * fsea->nLocalVars);
    if (source->nargs > 0 && dest->nargs == 0) {
        dest->args = BV_alloc_array(fsea->wsid_local, fsea->nNodes, source->nargs);
        for (int a = 0; a < source->nargs; a++)
            set_clear(dest->args[a], n);
        dest->nargs = source->nargs;
        grew = true;
    }
    if (source->nargs > 0 && dest->nargs == source->nargs)
        for (int a = 0; a < source->nargs; a++)
            grew |= set_union(dest->args[a], source->args[a], n);
    if (grew)
        fsea->change = true;
    return 0;
}

int union_with_exit_node(fsescape_analysis *fsea, const fsescape_data *source, int index)
{
    const int n = fsea_words(fsea);
    fsescape_data &d = fsea->bb_in_sets[index];
    set_union(d.g_escape, source->g_escape, n);
    set_union(d.l_escape, source->l_escape, n);
    return 0;
}

int union_with_ex_handlers(fsescape_analysis *fsea, MinfoT *minfo, const fsescape_data *set, int try_range_num)
{
    assert(try_range_num >= 0 && try_range_num < minfo->n_try_region);
    const compiledCatchFrame *ccf = static_cast<const compiledCatchFrame *>(minfo->compiled_catch_frame);
    int r = try_range_num;
    while (r > 0 && ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS)
        r--;
    if (ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS)
        return -1;
    for (uint32_t i = 0; i < ccf[r].n_catcher; i++) {
        int h = minfo->exception_handler_table[ccf[r].entry_top[i].handler.cf_jit_index].handler_pc;
        if (h <= 0 || h >= fsea->n_bb - 1 || fsea->bb_in_sets[h].g_escape == nullptr)
            return -1;
        if (union_set(fsea, &fsea->bb_in_sets[h], set) != 0)
            return -1;
    }
    return 0;
}

int copy_set(fsescape_analysis *fsea, fsescape_data *dest, const fsescape_data *sour)
{
    const int n = fsea_words(fsea);
    set_copy(dest->g_escape, sour->g_escape, n);
    set_copy(dest->l_escape, sour->l_escape, n);
    if (fsea->nLocalVars > 0)
        memcpy(dest->locals[0], sour->locals[0], sizeof(uint32_t) * (size_t)n * (size_t)fsea->nLocalVars);
    if (sour->nargs == 0 || sour->args == nullptr) {
        dest->args = nullptr;
        dest->nargs = 0;
        return 0;
    }
    if (dest->nargs != sour->nargs || dest->args == nullptr) {
        dest->args = BV_alloc_array(fsea->wsid_local, fsea->nNodes, sour->nargs);
        dest->nargs = sour->nargs;
    }
    for (int a = 0; a < sour->nargs; a++)
        set_copy(dest->args[a], sour->args[a], n);
    return 0;
}

bool all_nodes_escaped(const fsescape_analysis *fsea, const fsescape_data *set)
{
    for (int w = 0; w < fsea_words(fsea); w++)
        if (fsea->allInterestingNodes[w] & ~set->g_escape[w])
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Monitors

void sync_enter(fsescape_analysis *fsea, fsescape_data *set, local_ct src, int id)
{
    assert(id >= 0 && id < BV_BASEBITS && "sync id below 32");
    check_var(fsea, src);
    if (fsea->syncs & (1u << id))
        return;
    const int n = fsea_words(fsea);
    const uint32_t *o = set->locals[src];
    for (int w = 0; w < n; w++) {
        if (o[w] & (set->g_escape[w] | set->l_escape[w])) {
            fsea->syncs |= 1u << id;
            return;
        }
    }
    assert(fsea->syncs_objs != nullptr && id < fsea->bcinfo.n_sync);
    set_copy(fsea->syncs_objs[id], o, n);
}

void sync_exit(fsescape_analysis *fsea, fsescape_data *set, int id)
{
    assert(id >= 0 && id < BV_BASEBITS && "sync id below 32");
    if (fsea->syncs & (1u << id))
        return;
    const int n = fsea_words(fsea);
    const uint32_t *o = fsea->syncs_objs[id];
    for (int w = 0; w < n; w++)
        if (o[w] & (set->g_escape[w] | set->l_escape[w]))
            fsea->syncs |= 1u << id;
}

// ---------------------------------------------------------------------------------------
// Reachability

void find_reachable_local_escape_nodes(fsescape_analysis *fsea, fsescape_data *, BV *result)
{
    const int n = fsea_words(fsea);
    uint32_t r[W], w_[W];
    set_copy(r, fsea->ret, n);
    for (int i = 1; i <= fsea->nParamNodes; i++)
        BV_SET(r, i);
    const int outside = fsea->nParamNodes + fsea->nLoadNodes;
    for (;;) {
        successors(fsea, r, w_);
        if (fsea->nLoadNodes != 0 && fsea->outnodes_outedges != nullptr)
            BV_FOR_EACH(r, fsea->nNodes, [&](int node) {
                if (node >= 1 && node <= outside)
                    set_union(w_, fsea->outnodes_outedges[node - 1], n);
            });
        if (!set_union(r, w_, n))
            break;
    }
    set_copy(*result, r, n);
}

// ---------------------------------------------------------------------------------------
// Instruction queries

int isSmallConstant(CattrT inst)
{
    const data_unit *s = src1_cattr(inst);
    return Get_memclass_dunit(s) == MC_POS_LITERAL && data_dunit(s) <= 256;
}

node_ct getOCSNodeIndex(CattrT inst)
{
    unsigned op = Get_OPC(inst);
    (void)op;
    assert((op == OPC_NEW || op == OPC_NEWARRAY || op == OPC_ANEWARRAY || op == OPC_MULTIANEWARRAY) &&
           "allocation quadruple");
    return (node_ct)(inst->ext_attr2 & 0xFFFFu);
}

node_ct getOutsideNodeIndex(CattrT inst)
{
    unsigned op = Get_OPC(inst);
    (void)op;
    assert((op == OPC_AALOAD || op == OPC_AGETFIELD || op == OPC_EALOAD || op == OPC_EGETFIELD ||
            op == OPC_MEMCOPY) &&
           "load quadruple");
    return (node_ct)(inst->ext_attr2 & 0xFFFFu);
}

void parseMethodSignature(fsescape_analysis *fsea)
{
    const char *p = fsea->mb->member.signature;
    assert(p != nullptr && *p == '(');
    int s = 0, k = 0;
    const int slots = fsea->mb->args_size;
    if (!(fsea->mb->member.access & ACC_STATIC)) {
        if (slots > 0)
            fsea->params_nodes[0] = 1;
        s = 1;
        k = 1;
    }
    for (p++; *p && *p != ')'; p++) {
        switch (*p) {
        case 'J': case 'D':
            if (s + 1 < slots) {
                fsea->params_nodes[s] = FSEA_NOT_A_REFERENCE;
                fsea->params_nodes[s + 1] = FSEA_NOT_A_REFERENCE;
            }
            s += 2;
            break;
        case 'B': case 'C': case 'F': case 'I': case 'S': case 'Z':
            if (s < slots)
                fsea->params_nodes[s] = FSEA_NOT_A_REFERENCE;
            s++;
            break;
        case 'L': case '[':
            while (*p == '[')
                p++;
            if (*p == 'L')
                while (*p && *p != ';')
                    p++;
            if (s < slots)
                fsea->params_nodes[s] = (uint16_t)++k;
            s++;
            break;
        default:
            assert(false && "descriptor character");
            break;
        }
    }
    assert(s == slots && "signature slots equal args_size");
    fsea->nParamNodes = (node_ct)k;
}

int fsea_firsttime(void)
{
    done_init = 1;
    fsea_ignore_rare_path = getenv("FSEA_IGNORE_RARE_PATH") != nullptr;
    return 0;
}
