// The loop forest of a method: its blocks as nodes and links in the order of the depth-first list,
// every edge classified (back edge, edge between regions, into the terminal, into a
// devirtualised or rare path), and the loops found by collapsing strongly connected components,
// each potential header taken in reverse list order so that inner loops are collapsed first.
// Loops headed in exception-handler code and in transfer-point regions are kept in lists of their
// own.
#include <cassert>
#include <cstring>

#include "genlinfo.h"

// ---------------------------------------------------------------------------------------
// Lists

NODELIST *allocate_nodelist(MinfoT *minfo, NODET *node)
{
    NODELIST *e = static_cast<NODELIST *>(jit_lwcalloc_genlinfo(minfo, sizeof(NODELIST)));
    e->node = node;
    return e;
}

NODELIST *add_node_to_nodelist(MinfoT *minfo, NODELIST *list, NODET *node)
{
    NODELIST *e = allocate_nodelist(minfo, node);
    e->next = list;
    return e;
}

NODELIST *remove_an_element(NODELIST *list)
{
    return list != nullptr ? list->next : nullptr;
}

NODELIST *merge_nodelist(NODELIST *first, NODELIST *second)
{
    if (first == nullptr)
        return second;
    NODELIST *last = first;
    while (last->next != nullptr)
        last = last->next;
    last->next = second;
    return first;
}

NODET *get_ancient(NODET *node)
{
    while (node->parent != nullptr)
        node = node->parent;
    return node;
}

LINKT *get_income(LINKT *outgoing)
{
    for (LINKT *l = outgoing->node->pred; l != nullptr; l = l->next)
        if (l->id == outgoing->id)
            return l;
    return nullptr;
}

void set_attr_link(LINKT *outgoing, uint16_t bits)
{
    outgoing->attr |= bits;
    LINKT *in = get_income(outgoing);
    assert(in != nullptr && "every link has its mirror");
    if (in != nullptr)
        in->attr |= bits;
}

LDlattrT *sort_lattr(LDlattrT *list)
{
    for (bool swapped = true; swapped;) {
        swapped = false;
        LDlattrT **at = &list;
        while (*at != nullptr && (*at)->next != nullptr) {
            LDlattrT *a = *at, *b = a->next;
            if (a->header->dfsindex > b->header->dfsindex) {
                a->next = b->next;
                b->next = a;
                *at = b;
                swapped = true;
            }
            at = &(*at)->next;
        }
    }
    return list;
}

// ---------------------------------------------------------------------------------------
// The node graph

namespace {

bool is_rare(const BBattrT *bb) { return Is_rare_path_bbattr(bb); }

// One link pair per successor of the node, pushed at the heads of the two lists. A successor
// off the depth-first list is left unlinked: a subroutine's body is listed apart (its own list)
// and stays outside the forest, also where a handler of the subroutine flows back into it.
void link_successors(MinfoT *minfo, NODET **table, BitvectorT listed, NODET *n, int32_t *edge_id)
{
    BBattrT *bb = n->bbattr;
    if (bb->n_fwd_entry <= 0)
        return;
    LINKT *links = static_cast<LINKT *>(jit_lwcalloc_genlinfo(minfo, 2 * (size_t)bb->n_fwd_entry * sizeof(LINKT)));
    for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
        int32_t s = bb->fwd_entry[i] < 0 ? -bb->fwd_entry[i] : bb->fwd_entry[i];
        assert(s > 0 && s < minfo->n_bb && table[s] != nullptr && "a successor of a reachable block is reachable");
        if (s <= 0 || s >= minfo->n_bb || table[s] == nullptr || !BV_IS_SET(listed, s))
            continue;
        NODET *t = table[s];
        LINKT *out = &links[2 * i], *in = &links[2 * i + 1];
        out->node = t;
        out->id = *edge_id;
        out->next = n->succ;
        n->succ = out;
        in->node = n;
        in->id = *edge_id;
        in->next = t->pred;
        t->pred = in;
        ++*edge_id;
    }
}

// The bits of one outgoing link; answers whether it is a back edge.
bool classify(MinfoT *minfo, NODET *n, LINKT *l)
{
    NODET *s = l->node;
    BBattrT *bb = n->bbattr, *sb = s->bbattr;
    uint16_t bits = 0;
    if (s->dfsindex == minfo->n_dfs_list - 1)
        bits |= LINK_TO_TERMINAL;
    if (!Is_cha_patch_bbattr(bb) && Is_cha_patch_bbattr(sb))
        bits |= LINK_INTO_DEVIRT;
    if (!is_rare(bb) && is_rare(sb))
        bits |= LINK_INTO_RARE;
    bool back = false;
    if (n->pathid >= 0 && s->pathid >= 0 && n->pathid != s->pathid) {
        bits |= LINK_CROSS_REGION;
    } else if (n->pathid == -1 && s->pathid != -1) {
        bits |= LINK_OUT_OF_TP;
    } else if (s->dfsindex <= n->dfsindex) {
        bits |= LINK_BACK_EDGE;
        back = true;
    }
    set_attr_link(l, bits);
    return back;
}

} // namespace

int32_t init_node_and_link(MinfoT *minfo, NODET ***node_table, bool_t regen_dfs)
{
    int32_t n_bb = minfo->n_bb;
    if (*node_table == nullptr) {
        NODET *nodes = static_cast<NODET *>(jit_lwcalloc_genlinfo(minfo, (size_t)n_bb * sizeof(NODET)));
        NODET **table = static_cast<NODET **>(jit_lwcalloc_genlinfo(minfo, (size_t)n_bb * sizeof(NODET *)));
        for (int32_t b = 0; b < n_bb; b++)
            if (!Is_unreach_bbattr(minfo->bb_table[b]))
                table[b] = &nodes[b];
        *node_table = table;
    }
    if (regen_dfs && !generate_dfs_list(minfo))
        return -1;
    NODET **table = *node_table;

    BitvectorT listed = static_cast<BitvectorT>(jit_lwcalloc_genlinfo(minfo, BV_NWORDS(n_bb) * sizeof(uint32_t)));
    for (int32_t p = 0; p < minfo->n_dfs_list; p++)
        BV_SET(listed, minfo->dfs_list[p]);

    int32_t region = 0, edge_id = 0;
    for (int32_t p = 0; p < minfo->n_dfs_list; p++) {
        int32_t b = minfo->dfs_list[p];
        if (b == 0)
            continue;
        BBattrT *bb = minfo->bb_table[b];
        NODET *n = table[b];
        assert(n != nullptr && "a block of the depth-first list is reachable");
        if (n == nullptr)
            continue;
        if (bb->attr & (BBATTR_HANDLER_ENTRY_POINT | BBATTR_JSR_ENTRY_POINT))
            region++;
        if (Is_transfer_entry_point_bbattr(bb))
            region = -1;
        n->bbattr = bb;
        n->id = b;
        n->dfsindex = p;
        n->pathid = region;
        if (Is_transfer_point_bbattr(bb))
            n->attr |= NODE_TRANSFER_POINT;
        link_successors(minfo, table, listed, n, &edge_id);
    }

    int32_t n_back = 0;
    for (int32_t p = 0; p < minfo->n_dfs_list; p++) {
        int32_t b = minfo->dfs_list[p];
        if (b == 0 || table[b] == nullptr)
            continue;
        // the links were pushed at the head: walk them in successor order
        NODET *n = table[b];
        LINKT *order[8];
        LINKT **links = order;
        int32_t count = 0;
        for (LINKT *l = n->succ; l != nullptr; l = l->next)
            count++;
        if (count > 8)
            links = static_cast<LINKT **>(jit_lwcalloc_genlinfo(minfo, (size_t)count * sizeof(LINKT *)));
        int32_t k = count;
        for (LINKT *l = n->succ; l != nullptr; l = l->next)
            links[--k] = l;
        for (int32_t i = 0; i < count; i++)
            if (classify(minfo, n, links[i]))
                n_back++;
    }
    return n_back;
}

// ---------------------------------------------------------------------------------------
// The forest

namespace {

struct scc_search {
    MinfoT *minfo;
    NODET **table;
    LDlattrT *records;
    BitvectorT marks;
    NODET *h;               // the potential header
    NODELIST *work;
    NODELIST *some_headers; // other entries of the region h is about to head
};

bool marked(scc_search &s, NODET *n) { return BV_IS_SET(s.marks, n->id) != 0; }
void mark(scc_search &s, NODET *n) { BV_SET(s.marks, n->id); }

void append_some_header(scc_search &s, NODET *n)
{
    s.some_headers = merge_nodelist(s.some_headers, allocate_nodelist(s.minfo, n));
}

// The other entries of an irreducible region that x heads join the region h is about to head.
void traverse_multi_header(scc_search &s, NODET *x)
{
    if (!(x->attr & NODE_LOOP_HEADER) || x->lattr == nullptr || !(x->lattr->attr & LD_SEVERAL_HEADERS))
        return;
    for (NODELIST *e = x->lattr->SomeHeaders; e != nullptr; e = e->next) {
        NODET *r = get_ancient(e->node);
        if (marked(s, r))
            continue;
        if (r->dfsindex < s.h->dfsindex) {
            append_some_header(s, r);
        } else {
            mark(s, r);
            s.work = add_node_to_nodelist(s.minfo, s.work, r);
        }
    }
}

void traverse_backward(scc_search &s, NODET *n)
{
    n = get_ancient(n);
    for (LINKT *l = n->pred; l != nullptr; l = l->next) {
        if (l->attr & LINK_BACK_EDGE)
            continue;
        if (l->attr & LINK_CROSS_REGION) {
            s.h->attr |= NODE_CROSS_ENTRY;
            continue;
        }
        if (l->attr & LINK_OUT_OF_TP)
            continue;
        BBattrT *pb = l->node->bbattr;
        if (Is_intry_bbattr(pb))
            s.h->attr |= NODE_IN_TRY;
        if (Has_invocations_bbattr(pb))
            s.h->attr |= NODE_INVOCATIONS;
        NODET *p = get_ancient(l->node);
        if (p == n)
            continue;
        traverse_multi_header(s, p);
        if (marked(s, p))
            continue;
        if (p->dfsindex < s.h->dfsindex) {
            append_some_header(s, p);
            s.h->attr |= NODE_IRREDUCIBLE;
            continue;
        }
        mark(s, p);
        s.work = add_node_to_nodelist(s.minfo, s.work, p);
    }
}

// Sorts a loop's child list by header position and records what its body holds.
void collapse(scc_search &s, NODELIST *body, int32_t loopid)
{
    NODET *h = s.h;
    LDlattrT *rec = &s.records[loopid];
    h->attr |= NODE_IN_LOOP;
    h->loopid = loopid;
    rec->attr = LD_OUTERMOST_LOOP;
    bool transfer = (h->attr & (NODE_TRANSFER_POINT | NODE_TP_LOOP)) != 0;
    NODELIST *kept = nullptr, **tail = &kept;
    int32_t count = 0;
    for (NODELIST *e = body, *next; e != nullptr; e = next) {
        next = e->next;
        NODET *n = e->node;
        n->parent = h;
        if (Is_intry_bbattr(n->bbattr) || (n->attr & NODE_IN_TRY))
            h->attr |= NODE_IN_TRY;
        h->attr |= n->attr & (NODE_IRREDUCIBLE | NODE_INVOCATIONS);
        if (n->attr & (NODE_TRANSFER_POINT | NODE_TP_LOOP))
            transfer = true;
        if (n->attr & NODE_LOOP_HEADER) {
            LDlattrT *inner = n->lattr;
            assert(inner != nullptr && (inner->attr & LD_OUTERMOST_LOOP) && "an inner loop is collapsed once");
            if (rec->child != nullptr)
                rec->attr |= LD_SEVERAL_CHILDREN;
            inner->attr &= ~LD_OUTERMOST_LOOP;
            inner->next = rec->child;
            rec->child = inner;
            continue;
        }
        n->loopid = loopid;
        n->attr |= NODE_IN_LOOP;
        count++;
        e->next = nullptr;
        *tail = e;
        tail = &e->next;
    }
    rec->child = sort_lattr(rec->child);
    rec->header = h;
    rec->body = kept;
    rec->nbody = count;
    rec->loopid = loopid;
    rec->SomeHeaders = s.some_headers;
    if (transfer) {
        rec->attr |= LD_TRANSFER_POINT;
        h->attr |= NODE_TP_LOOP;
    }
    if (h->attr & NODE_CROSS_ENTRY)
        rec->attr |= LD_CROSS_ENTRY;
    if (Is_intry_bbattr(h->bbattr))
        h->attr |= NODE_IN_TRY;
    if (h->attr & NODE_IN_TRY)
        rec->attr |= LD_IN_TRY;
    if (h->attr & NODE_IRREDUCIBLE)
        rec->attr |= LD_SEVERAL_HEADERS;
    if (h->attr & NODE_INVOCATIONS)
        rec->attr |= LD_INVOCATIONS;
    h->attr |= NODE_LOOP_HEADER;
    h->lattr = rec;
}

// The loop that h heads, if any; answers whether it made one.
bool detect_a_scc(scc_search &s, NODET *h, int32_t loopid)
{
    BV_CLEAR_ALL(s.marks, s.minfo->n_bb);
    s.h = h;
    s.work = nullptr;
    s.some_headers = nullptr;
    mark(s, h);
    bool back = false;
    for (LINKT *l = h->pred; l != nullptr; l = l->next) {
        if (!(l->attr & LINK_BACK_EDGE))
            continue;
        back = true;
        NODET *r = get_ancient(l->node);
        if (r != h && !marked(s, r)) {
            s.work = add_node_to_nodelist(s.minfo, s.work, r);
            mark(s, r);
        }
    }
    if (!back)
        return false;
    for (LINKT *l = h->pred; l != nullptr; l = l->next)
        if (l->attr & LINK_BACK_EDGE)
            traverse_multi_header(s, get_ancient(l->node));
    NODELIST *body = nullptr;
    while (s.work != nullptr) {
        NODELIST *e = s.work;
        s.work = remove_an_element(s.work);
        e->next = body;
        body = e;
        traverse_backward(s, e->node);
    }
    collapse(s, body, loopid);
    return true;
}

// Loops left over an edge into a devirtualised path.
void put_attribute_on_lattr(MinfoT *minfo, NODET **table)
{
    for (int32_t p = 1; p < minfo->n_dfs_list - 1; p++) {
        NODET *n = table[minfo->dfs_list[p]];
        if (n == nullptr)
            continue;
        for (LINKT *l = n->succ; l != nullptr; l = l->next) {
            NODET *t = l->node;
            bool leaves = (t->loopid > n->loopid && n->loopid != 0) || (t->loopid == 0 && n->loopid > 0);
            if (leaves && (l->attr & LINK_INTO_DEVIRT) && n->parent != nullptr && n->parent->lattr != nullptr)
                n->parent->lattr->attr |= LD_INTO_DEVIRT;
        }
    }
}

} // namespace

LDlattrT *detect_scc(MinfoT *minfo, NODET **table, int32_t n_back, LDinfoT *ldinfo)
{
    int32_t base = minfo->bb_table[0]->n_fwd_entry;
    int32_t n_records = n_back + base + 1;
    LDlattrT *records = static_cast<LDlattrT *>(jit_lwcalloc_genlinfo(minfo, (size_t)n_records * sizeof(LDlattrT)));
    scc_search s{};
    s.minfo = minfo;
    s.table = table;
    s.records = records;
    s.marks = static_cast<BitvectorT>(jit_lwcalloc_genlinfo(minfo, BV_NWORDS(minfo->n_bb) * sizeof(uint32_t)));

    int32_t next_id = base;
    for (int32_t p = minfo->n_dfs_list - 2; p >= 1; p--) {
        NODET *h = table[minfo->dfs_list[p]];
        if (h == nullptr)
            continue;
        assert(next_id < n_records && "one loop per back edge at most");
        if (detect_a_scc(s, h, next_id))
            next_id++;
    }
    put_attribute_on_lattr(minfo, table);

    LDlattrT *main_list = nullptr, *handler_list = nullptr, *tp_list = nullptr;
    for (int32_t p = 1; p < minfo->n_dfs_list - 1; p++) {
        NODET *h = table[minfo->dfs_list[p]];
        if (h == nullptr || !(h->attr & NODE_LOOP_HEADER) || !(h->lattr->attr & LD_OUTERMOST_LOOP))
            continue;
        LDlattrT *l = h->lattr;
        LDlattrT **list = &main_list;
        if (h->pathid == -1)
            list = &tp_list;
        else if (h->bbattr->attr & (BBATTR_HANDLER_ENTRY_POINT | BBATTR_IN_HANDLER))
            list = &handler_list;
        l->next = *list;
        *list = l;
    }
    LDlattrT *root = &records[0];
    root->child = main_list;
    root->attr |= LD_ROOT;
    ldinfo->lattr = root;
    ldinfo->handler_lattr = sort_lattr(handler_list);
    ldinfo->tp_lattr = tp_list;
    ldinfo->maxloopid = next_id;
    return records;
}
