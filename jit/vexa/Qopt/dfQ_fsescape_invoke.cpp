// Escape analysis at a call: without a summary of the callee every reference argument escapes;
// with one, the callee's effects are applied to the caller's objects.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_fsescape.h"
#include "jit_wmem.h"

void escape_all_args(fsescape_analysis *fsea, fsescape_data *set, int mopc, const char *sig, BV *args)
{
    if (args == nullptr)
        return;   // no reference was copied into an argument of this call
    const int nargs = set->nargs;
    if (sig == nullptr) {
        // Only reference arguments have argument sets: every slot written escapes.
        for (int i = 0; i < nargs; i++)
            propagate_global_escaped(fsea, set, args[i]);
        return;
    }
    int i = 0;
    if (mopc != 1 && mopc != 2) {
        if (nargs > 0)
            propagate_global_escaped(fsea, set, args[0]);
        i = 1;
    }
    assert(*sig == '(');
    for (const char *p = sig + 1; *p && *p != ')'; p++) {
        switch (*p) {
        case 'J': case 'D': i += 2; break;
        case 'I': case 'F': case 'C': case 'S': case 'B': case 'Z': i += 1; break;
        case 'L': case '[':
            while (*p == '[')
                p++;
            if (*p == 'L')
                while (*p && *p != ';')
                    p++;
            if (i < nargs)
                propagate_global_escaped(fsea, set, args[i]);
            i++;
            break;
        default: assert(false && "descriptor character"); return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// A call with the callee's summary: every callee node is mapped to the caller nodes it may stand
// for, from the arguments, through what the callee reads from them (its outside edges, the
// caller's own field edges and the load nodes reserved for the call site) and the allocation
// nodes reserved for the site; then the callee's field writes, escapes, heap requirements and
// result are applied to the caller through that mapping.

namespace {

constexpr int W = FSEA_SET_WORDS;

// The caller nodes of argument set `a`: itself, or with its globally escaping nodes folded
// into node 0.
void map_arg(const fsescape_analysis *fsea, const fsescape_data *set, const uint32_t *a, uint32_t *out)
{
    const int n = fsea_words(fsea);
    bool meets = false;
    for (int w = 0; w < n; w++) {
        out[w] = a != nullptr ? a[w] & ~set->g_escape[w] : 0;
        meets |= a != nullptr && (a[w] & set->g_escape[w]) != 0;
    }
    if (meets)
        BV_SET(out, 0);
}

bool meets(const uint32_t *a, const uint32_t *b, int n)
{
    for (int w = 0; w < n; w++)
        if (a[w] & b[w])
            return true;
    return false;
}

bool empty(const uint32_t *a, int n)
{
    for (int w = 0; w < n; w++)
        if (a[w] != 0)
            return false;
    return true;
}

bool grow(uint32_t *d, const uint32_t *s, int n)
{
    bool g = false;
    for (int w = 0; w < n; w++) {
        uint32_t v = d[w] | s[w];
        g |= v != d[w];
        d[w] = v;
    }
    return g;
}

// The next parameter of a descriptor from `p`: 'L' for a reference, 'J' for a two-slot value,
// 'I' for any other one-slot value, ')' at the end, 0 for a character no descriptor has.
char next_param(const char *&p)
{
    switch (*p) {
    case ')': case '\0': return ')';
    case 'J': case 'D': p++; return 'J';
    case 'I': case 'F': case 'C': case 'S': case 'B': case 'Z': p++; return 'I';
    case 'L': case '[':
        while (*p == '[')
            p++;
        if (*p == 'L') {
            while (*p && *p != ';')
                p++;
        }
        if (*p)
            p++;
        return 'L';
    default: return 0;
    }
}

} // namespace

int invoke(fsescape_analysis *fsea, MinfoT *, fsescape_data *set, local_ct dest, int opc, int mopc, const char *sig,
           const fsescape_summary *S, callsite_ct cs, BV *args)
{
    const int P = S->numOfParamNodes, L = S->numOfLoadNodes, O = S->numOfOCSNodes;
    const int total = P + L + O + 1, n = fsea_words(fsea), N = fsea->nNodes;
    const uint32_t *E = set->g_escape;
    BV *mapping = BV_alloc_array(fsea->wsid_local, N, total);
    for (int k = 0; k < total; k++)
        memset(mapping[k], 0, sizeof(uint32_t) * (size_t)n);
    auto arg = [&](int w) -> const uint32_t * { return args != nullptr && w < set->nargs ? args[w] : nullptr; };
    // 1, 2: the global node and the parameters.
    BV_SET(mapping[0], 0);
    int v = 1, w = 0;
    if (mopc != 1 && mopc != 2 && P >= 1) {
        map_arg(fsea, set, arg(0), mapping[1]);
        v = 2;
        w = 1;
    } else if (mopc != 1 && mopc != 2) {
        w = 1;
    }
    const char *p = sig != nullptr ? sig + 1 : ")";
    while (v <= P) {
        switch (next_param(p)) {
        case ')': return -1;
        case 'L': map_arg(fsea, set, arg(w), mapping[v]); v++; w++; break;
        case 'J': w += 2; break;
        case 'I': w += 1; break;
        default: assert(false && "descriptor character"); return -1;
        }
    }
    // 3: what the callee reads from its outside nodes. The queue holds every node whose mapping
    // grew since it was last looked at; a node already waiting is not queued twice.
    const int qcap = P + L + 1;
    auto *queue = static_cast<uint16_t *>(jit_wmem_alloc(FALSE, fsea->wsid_local, sizeof(uint16_t) * (size_t)qcap));
    auto *waiting = static_cast<uint8_t *>(jit_wmem_alloc(TRUE, fsea->wsid_local, (size_t)total));
    if (queue == nullptr || waiting == nullptr) {
        fprintf(stderr, "dfQ_fsescape ran out of memory!\n");
        return 1;
    }
    memset(waiting, 0, (size_t)total);
    int head = 0, count = 0;
    auto push = [&](int node) {
        if (waiting[node])
            return;
        assert(count < qcap);
        waiting[node] = 1;
        queue[(head + count) % qcap] = (uint16_t)node;
        count++;
    };
    for (int i = 1; i <= P; i++)
        push(i);
    const int outside = fsea->nParamNodes + fsea->nLoadNodes;
    while (count > 0) {
        const int pn = queue[head];
        head = (head + 1) % qcap;
        count--;
        waiting[pn] = 0;
        if (L == 0 || S->outsideEdges == nullptr)
            continue;
        BV_FOR_EACH(S->outsideEdges[pn - 1], total, [&](int d) {
            if (d <= P || d > P + L || empty(mapping[pn], n))
                return;   // nothing the callee reads through p
            const int f = S->loadNodeFields[d - P - 1];
            bool changed = false;
            if (BV_IS_SET(mapping[pn], 0)) {
                if (!BV_IS_SET(mapping[d], 0)) {
                    BV_SET(mapping[d], 0);
                    changed = true;
                }
            } else {
                uint32_t B[W];
                bool some = false;
                for (int k = 0; k < n; k++) {
                    B[k] = mapping[pn][k] & set->l_escape[k];
                    some |= B[k] != 0;
                }
                if (some) {
                    const int c = fsea->nParamNodes + 1 + fsea->mappedLoadNodeIndex[cs] + (d - P - 1);
                    assert(c - fsea->nParamNodes - 1 >= fsea->nLocalLoadNodes &&
                           c - fsea->nParamNodes - 1 < fsea->nLoadNodes && "a load node reserved for the call");
                    // The reserved node stands for what the callee reads from outside objects;
                    // the caller's own objects among those p stands for are followed below
                    // whatever happens to it.
                    if (BV_IS_SET(E, c)) {
                        if (!BV_IS_SET(mapping[d], 0)) {
                            BV_SET(mapping[d], 0);
                            changed = true;
                        }
                    } else if (!BV_IS_SET(mapping[d], c)) {
                        BV_SET(mapping[d], c);
                        BV_SET(set->l_escape, c);
                        fsea->loadnodes_fields[c - fsea->nParamNodes - 1] = (uint16_t)f;
                        changed = true;
                        BV_FOR_EACH(B, N, [&](int o) {
                            if (o >= 1 && o <= outside && fsea->outnodes_outedges != nullptr)
                                BV_SET(fsea->outnodes_outedges[o - 1], c);
                        });
                    }
                }
            }
            // The caller's own field edges out of the objects p stands for.
            BV_FOR_EACH(mapping[pn], N, [&](int h) {
                if (h < 1 || f >= fsea->nFields[h])
                    return;
                uint32_t T[W];
                const uint32_t *t = fsea->nodes[h][f];
                bool esc = false;
                for (int k = 0; k < n; k++) {
                    T[k] = t[k] & ~E[k];
                    esc |= (t[k] & E[k]) != 0;
                }
                if (esc)
                    BV_SET(T, 0);
                changed |= grow(mapping[d], T, n);
            });
            if (changed) {
                grow(fsea->require_ref, mapping[d], n);
                push(d);
            }
        });
    }
    // 4: the callee's allocation sites.
    for (int c = 0; c < O; c++) {
        const int k = fsea_ocs_start(fsea) + fsea->mappedOCSNodeIndex[cs] + c;
        BV_SET(mapping[P + L + 1 + c], BV_IS_SET(E, k) ? 0 : k);
    }
    // 5: the callee's field writes.
    if (S->succNodes != nullptr) {
        for (int d = 1; d < total; d++) {
            if (empty(mapping[d], n) || S->succNodes[d] == nullptr)
                continue;
            const bool dest_escapes = meets(mapping[d], E, n) || BV_IS_SET(mapping[d], 0);
            for (int f = 0; f < S->nFields[d]; f++) {
                BV_FOR_EACH(S->succNodes[d][f], total, [&](int k) {
                    if (empty(mapping[k], n))
                        return;
                    if (dest_escapes) {
                        propagate_global_escaped(fsea, set, mapping[k]);
                        return;
                    }
                    BV_FOR_EACH(mapping[d], N, [&](int g) {
                        if (BV_IS_SET(E, g))
                            return;
                        BV_FOR_EACH(mapping[k], N, [&](int x) { add_edge(fsea, set, (node_ct)g, (field_ct)f, (node_ct)x); });
                    });
                });
            }
        }
    }
    // 6: escapes and heap requirements.
    for (int d = 1; d < total; d++) {
        if (BV_IS_SET(S->escape, d))
            propagate_global_escaped(fsea, set, mapping[d]);
        if (BV_IS_SET(S->heapalloc, d))
            grow(fsea->heap_alloc, mapping[d], n);
    }
    // 7: the result.
    if (opc == OPC_AINVOKE) {
        assert(dest >= 0 && dest < fsea->nLocalVars && "result variable");
        if (dest >= 0 && dest < fsea->nLocalVars) {
            BV r = set->locals[dest];
            memset(r, 0, sizeof(uint32_t) * (size_t)n);
            BV_FOR_EACH(S->r, total, [&](int k) { grow(r, mapping[k], n); });
        }
    }
    return 0;
}
