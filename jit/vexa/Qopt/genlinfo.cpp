// The method's loop table from its current block graph: the loop forest of the component search,
// with the loops of handlers and transfer points merged in, nests that cannot stay perfect nests
// flattened into invalid loops, and for every loop its nesting depth, block range, entry,
// pre-entries and exits; one loop record per nest with one level record per depth, and the loop
// bits and fields of every block.
#include <cassert>
#include <cstring>

#include "genlinfo.h"
#include "jit_mmi2jit.h"

void *jit_lwcalloc_genlinfo(MinfoT *minfo, size_t size)
{
    size_t n = size > 0 ? size : 4;
    void *p = jit_wmem_alloc(TRUE, minfo->wsid_local, n);
    memset(p, 0, n);
    return p;
}

void *jit_wcalloc_genlinfo(MinfoT *minfo, size_t size)
{
    size_t n = size > 0 ? size : 4;
    void *p = jit_wmem_alloc(TRUE, minfo->wsid, n);
    memset(p, 0, n);
    return p;
}

namespace {

// ---------------------------------------------------------------------------------------
// Shrinking

bool is_root(const LDlattrT *l) { return (l->attr & LD_ROOT) != 0; }

void rewrite_as_member(NODET *n, LDlattrT *dst)
{
    n->parent = dst->header;
    n->loopid = dst->loopid;
}

// The source loop's header and body become ordinary nodes of the destination; the source's
// children become children of the destination.
void merge_loop(LDlattrT *dst, LDlattrT *src, MinfoT *minfo)
{
    NODET *hs = src->header;
    rewrite_as_member(hs, dst);
    hs->lattr = nullptr;
    hs->attr &= ~NODE_LOOP_HEADER;
    for (NODELIST *e = src->body; e != nullptr; e = e->next)
        rewrite_as_member(e->node, dst);
    NODELIST *moved = merge_nodelist(allocate_nodelist(minfo, hs), src->body);
    dst->body = merge_nodelist(dst->body, moved);
    dst->nbody += src->nbody + 1;
    src->nbody = 0;
    src->body = nullptr;
    LDlattrT **at = &dst->child;
    while (*at != nullptr && *at != src)
        at = &(*at)->next;
    assert(*at == src && "the merged loop is a child of the destination");
    if (*at == src)
        *at = src->next;
    src->next = nullptr;
    LDlattrT **end = &dst->child;
    while (*end != nullptr)
        end = &(*end)->next;
    *end = src->child;
    src->child = nullptr;
}

// 1 when the subtree is a clean chain of single loops, 0 when it holds something complex (which
// every loop above it down to the root absorbs).
int shrink_loop_forest(LDlattrT *l, MinfoT *minfo)
{
    if (l == nullptr)
        return 1;
    if (l->attr & LD_COMPLEX) {
        LDlattrT *prev = nullptr;
        for (LDlattrT *c = l->child; c != nullptr;) {
            if (shrink_loop_forest(c, minfo) == 0 && !is_root(l)) {
                merge_loop(l, c, minfo);
                c = prev != nullptr ? prev->next : l->child;
                continue;
            }
            prev = c;
            c = c->next;
        }
        return 0;
    }
    LDlattrT *child = l->child;
    if (shrink_loop_forest(child, minfo) == 1)
        return 1;
    merge_loop(l, child, minfo);
    l->attr |= LD_SEVERAL_CHILDREN;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Collecting

struct collect_state {
    MinfoT *minfo;
    int32_t depth;
    int32_t count;
};

// Every level's body also holds the blocks of the levels inside it.
void copy_loop(MinfoT *minfo, LDlattrT *l, LDlattrT *child)
{
    NODELIST *copy = allocate_nodelist(minfo, child->header), **tail = &copy->next;
    for (NODELIST *e = child->body; e != nullptr; e = e->next) {
        *tail = allocate_nodelist(minfo, e->node);
        tail = &(*tail)->next;
    }
    l->body = merge_nodelist(l->body, copy);
    l->nbody += child->nbody + 1;
}

void collect_linfo_traverser(collect_state &st, LDlattrT *l)
{
    if (is_root(l)) {
        for (LDlattrT *c = l->child; c != nullptr; c = c->next) {
            collect_linfo_traverser(st, c);
            if (!(c->attr & LD_INVALID_CANDIDATE)) {
                c->attr |= LD_REGISTERED;
                st.count++;
            }
        }
        return;
    }
    if (l->attr & LD_INVALID_CANDIDATE) {
        for (LDlattrT *c = l->child; c != nullptr; c = c->next) {
            collect_linfo_traverser(st, c);
            c->attr |= LD_REGISTERED;
            st.count++;
        }
        l->attr |= LD_REGISTERED;
        st.count++;
        return;
    }
    if (l->child != nullptr)
        collect_linfo_traverser(st, l->child);
    else
        st.depth = 0;
    l->nest = st.depth++;
    if (l->child != nullptr)
        copy_loop(st.minfo, l, l->child);
}

template <typename F> void for_each_loop(LDlattrT *l, F f)
{
    for (LDlattrT *c = l->child; c != nullptr; c = c->next) {
        f(c);
        for_each_loop(c, f);
    }
}

void detect_top_bot(LDlattrT *l)
{
    int32_t top = l->header->id, bot = top;
    for (NODELIST *e = l->body; e != nullptr; e = e->next) {
        top = e->node->id < top ? e->node->id : top;
        bot = e->node->id > bot ? e->node->id : bot;
    }
    assert(top > 0 && top <= bot);
    l->top = top;
    l->bot = bot;
}

void append_preent(MinfoT *minfo, LDlattrT *l, NODELIST **tail, NODET *n)
{
    (void)l;
    *tail = allocate_nodelist(minfo, n);
}

void detect_ent_preent_bwd(MinfoT *minfo, LDlattrT *l)
{
    NODELIST *list = nullptr, **tail = &list;
    auto add = [&](NODET *n) {
        append_preent(minfo, l, tail, n);
        tail = &(*tail)->next;
    };
    for (NODELIST *e = l->body; e != nullptr; e = e->next) {
        NODET *n = e->node;
        if (n->attr & NODE_LOOP_HEADER)
            continue;
        for (LINKT *k = n->pred; k != nullptr; k = k->next) {
            if (k->attr & (LINK_BACK_EDGE | LINK_CROSS_REGION))
                continue;
            if (k->node->loopid == 0 || k->node->loopid > l->loopid)
                add(k->node);
        }
    }
    NODET *h = l->header;
    for (LINKT *k = h->pred; k != nullptr; k = k->next) {
        if (!(k->attr & LINK_BACK_EDGE))
            add(k->node);
        else if (k->node->loopid != l->loopid && k->node->parent != h)
            add(k->node);
    }
    l->preent = list;
    l->bwd = h->id;
    l->entry = h->id;
}

// Whether the header t lies inside the loop l: one of the headers its parents lead to is l's.
bool heads_loop_inside(const NODET *t, const LDlattrT *l)
{
    for (const NODET *p = t->parent; p != nullptr; p = p->parent)
        if (p == l->header)
            return true;
    return false;
}

// Whether t heads a loop that lies wholly after l. A loop nested in l is never one: an invalid
// loop's range covers only its own blocks, so a nest it encloses may lie beyond its bottom (a
// loop whose body is two loops in a row, the second one's test jumping back to the head).
bool is_next_loop_entry(const NODET *t, const LDlattrT *l)
{
    return (t->attr & NODE_LOOP_HEADER) && t->lattr != nullptr && t->lattr->top > l->bot && !heads_loop_inside(t, l);
}

// The exit edges of a loop: the links that leave it, and the edges into blocks the node graph
// does not hold (a subroutine's body, which a loop of a handler nested in the subroutine leaves
// into): each one an exit of its source.
void detect_exits(MinfoT *minfo, LDlattrT *l)
{
    auto exit_from = [&](NODET *n) {
        l->exit = add_node_to_nodelist(minfo, l->exit, n);
        l->nexit++;
    };
    auto scan = [&](NODET *n) {
        int32_t linked = 0;
        for (LINKT *k = n->succ; k != nullptr; k = k->next, linked++) {
            NODET *t = k->node;
            if (t->loopid == 0 || t->loopid > l->loopid || is_next_loop_entry(t, l))
                exit_from(n);
        }
        for (int32_t i = linked; i < n->bbattr->n_fwd_entry; i++)
            exit_from(n);
    };
    for (NODELIST *e = l->body; e != nullptr; e = e->next)
        scan(e->node);
    scan(l->header);
}

int32_t collect_linfo(MinfoT *minfo, LDinfoT *ldinfo)
{
    collect_state st{minfo, 0, 0};
    LDlattrT *root = ldinfo->lattr;
    collect_linfo_traverser(st, root);
    for_each_loop(root, [](LDlattrT *l) { detect_top_bot(l); });
    for_each_loop(root, [&](LDlattrT *l) { detect_ent_preent_bwd(minfo, l); });
    for_each_loop(root, [&](LDlattrT *l) { detect_exits(minfo, l); });
    return st.count;
}

// ---------------------------------------------------------------------------------------
// Registering

bool is_innermost_kind(NESTINFO k) { return k == INNERMOST || k == SINGLENEST; }
bool is_inner_kind(NESTINFO k) { return k == INNER || k == INNERMOST; }

uint32_t kind_bits(NESTINFO k, uint32_t every, uint32_t innermost, uint32_t inner)
{
    if (k == OUT_OF_LOOP)
        return 0;
    return every | (is_innermost_kind(k) ? innermost : 0) | (is_inner_kind(k) ? inner : 0);
}

void construct_an_linfo(MinfoT *minfo, LDinfoT *ldinfo, LDlattrT *l, bool is_invalid)
{
    LinfoT *rec = minfo->loop_table[ldinfo->index];
    rec->loop_id = ldinfo->index;
    rec->nest_level = (int16_t)(l->nest + 1 >= 1 ? l->nest + 1 : 1);
    LattrT *levels = static_cast<LattrT *>(jit_wcalloc_genlinfo(minfo, (size_t)rec->nest_level * sizeof(LattrT)));
    rec->inner = static_cast<LattrT **>(jit_wcalloc_genlinfo(minfo, (size_t)rec->nest_level * sizeof(LattrT *)));
    for (int32_t k = 0; k < rec->nest_level; k++)
        rec->inner[k] = &levels[k];
    rec->outer = rec->inner[rec->nest_level - 1];
    rec->outside_linfo = is_invalid ? nullptr : ldinfo->outside;
    if (is_invalid)
        rec->attr |= LINFO_INVALID_LOOP;
    if (l->attr & LD_IN_TRY)
        rec->attr |= LINFO_IN_TRY;
    if (l->attr & LD_INVOCATIONS)
        rec->attr |= LINFO_HAS_INVOCATIONS;
    if (l->attr & LD_TRANSFER_POINT) {
        rec->attr |= LINFO_W_MMI_TP;
        const TPinfoT &tpi = minfo->transfer_point_info;
        BBattrT *bwdj = tpi.n_tp_entry > 0 && tpi.tp_table != nullptr ? tpi.tp_table[0].bwdj_bbattr : nullptr;
        if (bwdj != nullptr && bwdj->bb_id < l->top)
            rec->attr |= LINFO_MMI_TP_FROM_OUTER;
        else
            rec->attr &= ~LINFO_MMI_TP_FROM_OUTER;
    }
    ldinfo->current = rec;
}

void construct_an_lattr(MinfoT *minfo, LDinfoT *ldinfo, LDlattrT *l, NESTINFO kind, bool is_invalid)
{
    LinfoT *rec = ldinfo->current;
    BBattrT **bbt = minfo->bb_table;
    LattrT *a = rec->inner[is_invalid ? 0 : l->nest];
    a->nest = (int16_t)l->nest;
    a->n_loop_exit_bb = l->nexit;
    uint32_t exit_bits = kind_bits(kind, BBATTR_LOOP_EXIT_POINT, BBATTR_LOOP_INNERMOST_EXIT_POINT,
                                   BBATTR_LOOP_INNER_EXIT_POINT);
    BBattrT **exits = nullptr;
    if (kind == OUTERMOST || kind == SINGLENEST)
        exits = static_cast<BBattrT **>(jit_wcalloc_genlinfo(minfo, (size_t)l->nexit * sizeof(BBattrT *)));
    int32_t k = 0;
    for (NODELIST *e = l->exit; e != nullptr; e = e->next, k++) {
        e->node->bbattr->attr |= exit_bits;
        if (exits != nullptr)
            exits[k] = e->node->bbattr;
    }
    a->loop_exit_bb = exits;

    a->n_bb = a->bb_table_size = l->nbody + 1;
    a->bb_table = static_cast<BBattrT **>(jit_wcalloc_genlinfo(minfo, (size_t)a->n_bb * sizeof(BBattrT *)));
    uint32_t within = is_invalid ? (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)
                                 : kind_bits(kind, BBATTR_WITHIN_LOOP, BBATTR_WITHIN_INNERMOST_LOOP,
                                             BBATTR_WITHIN_INNER_LOOP);
    k = 0;
    auto list = [&](BBattrT *bb) {
        a->bb_table[k++] = bb;
        bb->nest_level = a->nest;
        bb->loop_id = (int16_t)rec->loop_id;
        bb->attr |= within;
    };
    for (NODELIST *e = l->body; e != nullptr; e = e->next)
        list(e->node->bbattr);
    list(l->header->bbattr);

    BBattrT *h = l->header->bbattr;
    a->ent_index = h->bb_id;
    h->attr |= kind_bits(kind, BBATTR_LOOP_ENTRY_POINT, BBATTR_LOOP_INNERMOST_ENTRY_POINT,
                         BBATTR_LOOP_INNER_ENTRY_POINT);
    a->bwd_entry = h->bb_id;
    h->attr |= BBATTR_ALIGN_BLOCK;
    a->top_index = l->top;
    a->bot_index = l->bot;
    if (kind == OUTERMOST || kind == SINGLENEST) {
        bbt[a->top_index]->attr |= BBATTR_LOOP_REGION_TOP;
        bbt[a->bot_index]->attr |= BBATTR_LOOP_REGION_BOTTOM;
    }
    a->entry_pad = 0;

    BBlistT *pre = nullptr, **tail = &pre;
    auto push = [&](BBattrT *bb) {
        *tail = static_cast<BBlistT *>(jit_wcalloc_genlinfo(minfo, sizeof(BBlistT)));
        (*tail)->bbattr = bb;
        tail = &(*tail)->next;
    };
    for (NODELIST *e = l->preent; e != nullptr; e = e->next)
        push(e->node->bbattr);
    if (bbt[0]->n_fwd_entry > 0 && bbt[0]->fwd_entry[0] == a->ent_index)
        push(bbt[0]);
    a->pre_entry = pre;
}

void register_linfo_traverser(MinfoT *minfo, LDinfoT *ldinfo, LDlattrT *l)
{
    if (is_root(l)) {
        for (LDlattrT *c = l->child; c != nullptr; c = c->next)
            register_linfo_traverser(minfo, ldinfo, c);
        return;
    }
    if (l->attr & LD_INVALID_CANDIDATE) {
        construct_an_linfo(minfo, ldinfo, l, true);
        construct_an_lattr(minfo, ldinfo, l, SINGLENEST, true);
        LinfoT *rec = ldinfo->current;
        rec->inner = nullptr;
        ldinfo->outside = rec;
        ldinfo->index++;
        for (LDlattrT *c = l->child; c != nullptr; c = c->next)
            register_linfo_traverser(minfo, ldinfo, c);
        ldinfo->outside = nullptr;
        return;
    }
    if (l->attr & LD_REGISTERED) {
        construct_an_linfo(minfo, ldinfo, l, false);
        construct_an_lattr(minfo, ldinfo, l, l->nest == 0 ? SINGLENEST : OUTERMOST, false);
        if (l->child != nullptr)
            register_linfo_traverser(minfo, ldinfo, l->child);
        ldinfo->index++;
        return;
    }
    construct_an_lattr(minfo, ldinfo, l, l->nest == 0 ? INNERMOST : INNER, false);
    if (l->child != nullptr)
        register_linfo_traverser(minfo, ldinfo, l->child);
}

void register_linfo(MinfoT *minfo, LDinfoT *ldinfo, int32_t count)
{
    bool_t regen = FALSE;
    if (count > 0)
        table_expansion(minfo, 0, 0, count, 0, 0, 0, FALSE, &regen);
    ldinfo->index = 0;
    register_linfo_traverser(minfo, ldinfo, ldinfo->lattr);
    assert(ldinfo->index == count && "one record per counted loop");
    minfo->n_loops = count;
}

void detect_loops_within_rare_path(MinfoT *minfo)
{
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *l = minfo->loop_table[i];
        LattrT *o = l->outer;
        BBattrT *bb = minfo->bb_table[(l->attr & LINFO_INVALID_LOOP) ? o->bot_index : o->ent_index];
        if (Is_rare_path_bbattr(bb))
            l->attr |= LINFO_RARE_PATH;
    }
}

// Appends a region list at the end of the root's children.
void merge_region_list(LDlattrT *root, LDlattrT *list)
{
    LDlattrT **end = &root->child;
    while (*end != nullptr)
        end = &(*end)->next;
    *end = list;
}

} // namespace

bool_t construct_loop_structure(MinfoT *minfo)
{
    LDinfoT *ldinfo = static_cast<LDinfoT *>(jit_lwcalloc_genlinfo(minfo, sizeof(LDinfoT)));
    NODET **table = nullptr;
    int32_t n_back = init_node_and_link(minfo, &table, TRUE);
    if (n_back == -1)
        return FALSE;
    detect_scc(minfo, table, n_back, ldinfo);
    merge_region_list(ldinfo->lattr, ldinfo->handler_lattr);   // merge_loop_with_ehandler
    merge_region_list(ldinfo->lattr, ldinfo->tp_lattr);        // merge_loop_with_tp
    shrink_loop_forest(ldinfo->lattr, minfo);
    int32_t count = collect_linfo(minfo, ldinfo);
    register_linfo(minfo, ldinfo, count);
    detect_loops_within_rare_path(minfo);
    return TRUE;
}
