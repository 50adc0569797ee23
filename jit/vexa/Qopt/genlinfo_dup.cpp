// Loop-controller duplication and loop pads. Every valid loop nest is given a canonical shape,
// level by level from the outermost inwards: a while-style level (its entry tests and leaves, its
// bottom jumps back) becomes a guarded do-while level, the test blocks at its top copied behind
// the bottom with the inverted condition; every transformed level gets an entry pad in front of
// its top, through which all entries from outside pass, and an exit pad behind its bottom for the
// exits to the bottom's fall-through destination. The loop table is kept exact throughout; new
// blocks take the pseudo terminal's slot (the terminal moves up) and their place in the layout is
// requested through cins_list, applied by one renumbering at the end.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

#include "genlinfo.h"
#include "jit_bcopt.h"
#include "jit_mmi2jit.h"

namespace {

// ---------------------------------------------------------------------------------------
// Kinds and bits

LattrT *level_at(LinfoT *l, int32_t k) { return l->inner != nullptr ? l->inner[k] : l->outer; }

bool is_outermost(const LinfoT *l, const LattrT *a) { return a->nest == l->nest_level - 1; }

NESTINFO level_kind(const LinfoT *l, const LattrT *a)
{
    bool outermost = is_outermost(l, a), innermost = a->nest == 0;
    if (outermost && innermost)
        return SINGLENEST;
    if (outermost)
        return OUTERMOST;
    return innermost ? INNERMOST : INNER;
}

bool innermost_kind(NESTINFO k) { return k == INNERMOST || k == SINGLENEST; }
bool inner_kind(NESTINFO k) { return k == INNER || k == INNERMOST; }

uint32_t within_bits(NESTINFO k)
{
    if (k == OUT_OF_LOOP)
        return 0;
    return BBATTR_WITHIN_LOOP | (innermost_kind(k) ? BBATTR_WITHIN_INNERMOST_LOOP : 0) |
           (inner_kind(k) ? BBATTR_WITHIN_INNER_LOOP : 0);
}

uint32_t entry_bits(NESTINFO k)
{
    if (k == OUT_OF_LOOP)
        return 0;
    return BBATTR_LOOP_ENTRY_POINT | (innermost_kind(k) ? BBATTR_LOOP_INNERMOST_ENTRY_POINT : 0) |
           (inner_kind(k) ? BBATTR_LOOP_INNER_ENTRY_POINT : 0);
}

uint32_t exit_bits(NESTINFO k)
{
    if (k == OUT_OF_LOOP)
        return 0;
    return BBATTR_LOOP_EXIT_POINT | (innermost_kind(k) ? BBATTR_LOOP_INNERMOST_EXIT_POINT : 0) |
           (inner_kind(k) ? BBATTR_LOOP_INNER_EXIT_POINT : 0);
}

constexpr uint32_t ENTRY_BITS_ALL = 0x488u;      // 0x8, 0x80, 0x400
constexpr uint32_t EXIT_BITS_ALL = 0x910u;       // 0x10, 0x100, 0x800
constexpr uint32_t WITHIN_BITS_ALL = 0x8201u;    // 0x1, 0x200, 0x8000
constexpr uint32_t PAD_CLEARED = 0x408dd8u;      // entry, exit, region-bottom, innermost and backward-entry bits
constexpr uint32_t LINFO_OTHER_0x40 = 0x40u;     // set by other passes: the nest keeps its shape
constexpr uint32_t LINFO_OTHER_0x100 = 0x100u;   // set by other passes, read with LINFO_W_MMI_TP

bool is_rare_nest(const LinfoT *l) { return (l->attr & LINFO_RARE_PATH) != 0; }

bool is_valid_loop_entry(const BBattrT *bb)
{
    return (bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP &&
           (bb->attr & ENTRY_BITS_ALL) != 0;
}

bool in_range(int32_t b, const LattrT *a) { return a->top_index <= b && b <= a->bot_index; }

bool is_cmp_branch(uint32_t opc)
{
    switch (opc) {
    case OPC_ICMP1: case OPC_ICMP2: case OPC_ACMP1: case OPC_ACMP2: case OPC_FCMP:
    case OPC_FCMP_BRANCH: case OPC_DCMP_BRANCH: case OPC_LCMP_BRANCH:
        return true;
    default:
        return false;
    }
}

bool is_invertible_compare(const BBattrT *bb)
{
    if (bb->n_code == 0)
        return false;
    CattrT q = bb->ca_table[bb->n_code - 1];
    uint32_t opc = Get_OPC(q);
    // a value compare whose condition has an inverse; a flag test (carry, sign, parity) is not
    // copied
    const int32_t cond = q->u.h.idx1;
    return (opc == OPC_ICMP1 || opc == OPC_ICMP2 || opc == OPC_ACMP1 || opc == OPC_ACMP2) &&
           jump_cond_has_inverse(cond) && !(cond >= JMP_C && cond <= JMP_NPARITY);
}

bool has_array_access(const BBattrT *bb)
{
    for (uint32_t i = 0; i < bb->n_code; i++) {
        switch (Get_OPC(bb->ca_table[i])) {
        case OPC_IALOAD: case OPC_IASTORE: case OPC_LALOAD: case OPC_LASTORE: case OPC_FALOAD:
        case OPC_FASTORE: case OPC_DALOAD: case OPC_DASTORE: case OPC_AALOAD: case OPC_AASTORE:
            return true;
        default:
            break;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Pre-entry lists

void push_pre_entry(MinfoT *minfo, LattrT *a, BBattrT *bb)
{
    BBlistT *n = static_cast<BBlistT *>(jit_wcalloc_genlinfo(minfo, sizeof(BBlistT)));
    n->bbattr = bb;
    n->next = a->pre_entry;
    a->pre_entry = n;
}

void remove_pre_entry(LattrT *a, const BBattrT *bb)
{
    for (BBlistT **at = &a->pre_entry; *at != nullptr; at = &(*at)->next) {
        if ((*at)->bbattr == bb) {
            *at = (*at)->next;
            return;
        }
    }
}

// f(level) for each level of the valid loop that `entry` enters, from the entry's own level
// outward while the level's entry is that block.
template <typename F> void for_each_level_entered(MinfoT *minfo, BBattrT *entry, F f)
{
    if (!is_valid_loop_entry(entry) || entry->loop_id < 0 || entry->loop_id >= minfo->n_loops)
        return;
    LinfoT *l = minfo->loop_table[entry->loop_id];
    for (int32_t k = entry->nest_level; k >= 0 && k < l->nest_level; k++) {
        LattrT *a = level_at(l, k);
        if (a->ent_index != entry->bb_id)
            break;
        f(a);
    }
}

// ---------------------------------------------------------------------------------------
// New blocks

BBattrT *new_block(MinfoT *minfo, const BBattrT *tmpl, int32_t slot)
{
    BBattrT *b = static_cast<BBattrT *>(jit_wcalloc_genlinfo(minfo, sizeof(BBattrT)));
    b->cfinfo_idx = (uint32_t)-1;
    b->rsfs_idx = SF_SUPPL_NOT_SET;
    b->try_region_no = tmpl->try_region_no;
    b->mb = tmpl->mb;
    b->bb_id = slot;
    return b;
}

BBattrT *generate_pad(MinfoT *minfo, LinfoT *linfo, LattrT *a, BBattrT *tmpl, BBattrT *succ, int32_t slot)
{
    BBattrT *pad = new_block(minfo, tmpl, slot);
    pad->attr = tmpl->attr & ~PAD_CLEARED;
    pad->ext_attr = is_rare_nest(linfo) ? BBEXT_RARE_PATH : 0;
    pad->nest_level = a->nest;
    pad->loop_id = (int16_t)linfo->loop_id;
    pad->n_fwd_entry = 1;
    pad->fwd_entry = static_cast<BBidxT *>(jit_wcalloc_genlinfo(minfo, sizeof(BBidxT)));
    pad->fwd_entry[0] = succ->bb_id;
    pad->ca_table = static_cast<CattrT *>(jit_wcalloc_genlinfo(minfo, 2 * sizeof(CattrT)));
    CattrT nop = static_cast<CattrT>(jit_wcalloc_genlinfo(minfo, sizeof(codeattribute)));
    nop->attr = OPC_OTHER | ((uint32_t)OTHERS_OP_NOP << 16);
    nop->q.uraquad.u1.s1.data19.pc = -1;
    pad->ca_table[0] = nop;
    pad->ca_table_size = 1;
    pad->n_code = 1;
    minfo->n_code += 1;
    minfo->bb_table[slot] = pad;
    return pad;
}

} // namespace

// The two pads. An entry pad is marked as one and joins the pre-entries of the deeper levels that
// its successor enters; an exit pad takes the bottom's exit and within bits.
BBattrT *generate_entry_pad(MinfoT *minfo, LinfoT *linfo, LattrT *a, BBattrT *tmpl, BBattrT *succ, int32_t slot,
                            bool_t innermost, bool_t outermost)
{
    BBattrT *pad = generate_pad(minfo, linfo, a, tmpl, succ, slot);
    pad->attr |= BBATTR_ENTRY_CHECKED;
    if (outermost)
        pad->attr &= ~BBATTR_WITHIN_INNER_LOOP;
    if (!innermost)
        for (int32_t k = a->nest - 1; k >= 0; k--)
            if (level_at(linfo, k)->ent_index == succ->bb_id)
                push_pre_entry(minfo, level_at(linfo, k), pad);
    return pad;
}

BBattrT *generate_exit_pad(MinfoT *minfo, LinfoT *linfo, LattrT *a, BBattrT *tmpl, BBattrT *succ, int32_t slot,
                           bool_t innermost, bool_t outermost)
{
    (void)innermost;
    (void)outermost;
    BBattrT *pad = generate_pad(minfo, linfo, a, tmpl, succ, slot);
    pad->attr |= tmpl->attr & (EXIT_BITS_ALL | WITHIN_BITS_ALL);
    return pad;
}

bool_t copy_bbattr_for_dup_loop_controller(MinfoT *minfo, LinfoT *linfo, LattrT *a, BBattrT **dst, BBattrT *src,
                                           int32_t slot)
{
    (void)linfo;
    (void)a;
    BBattrT *c = new_block(minfo, src, slot);
    c->attr = src->attr & ~(BBATTR_NOT_PLAIN_LOOP | BBATTR_ALIGN_BLOCK | BBATTR_WITHIN_INNERMOST_LOOP | 0xFFFu);
    src->attr &= ~BBATTR_ALIGN_BLOCK;
    c->ext_attr = src->ext_attr;
    c->nest_level = src->nest_level;
    c->loop_id = src->loop_id;
    c->n_bwd_entry = 1;
    c->n_fwd_entry = src->n_fwd_entry;
    c->fwd_entry = static_cast<BBidxT *>(jit_wcalloc_genlinfo(minfo, (size_t)src->n_fwd_entry * sizeof(BBidxT)));
    for (int32_t i = 0; i < src->n_fwd_entry; i++)
        c->fwd_entry[i] = src->fwd_entry[i];
    if (c->n_fwd_entry >= 2)
        minfo->bb_table[c->fwd_entry[1]]->n_bwd_entry++;
    c->ca_table = static_cast<CattrT *>(jit_wcalloc_genlinfo(minfo, ((size_t)src->n_code + 1) * sizeof(CattrT)));
    CattrT recs = static_cast<CattrT>(jit_wcalloc_genlinfo(minfo, (size_t)src->n_code * sizeof(codeattribute)));
    for (uint32_t i = 0; i < src->n_code; i++)
        c->ca_table[i] = &recs[i];
    codeattr_ncopy(c->ca_table, src->ca_table, (intptr_t)src->n_code);
    c->ca_table_size = src->n_code;
    c->n_code = src->n_code;
    minfo->n_code += (int32_t)src->n_code;
    *dst = c;
    return TRUE;
}

void set_jmp_dest_cattr(BBattrT *bb, int32_t idx, BBattrT *old_bb, BBattrT *new_bb)
{
    assert(bb->fwd_entry[idx] == old_bb->bb_id);
    (void)old_bb;
    bb->fwd_entry[idx] = new_bb->bb_id;
    if (bb->bb_id == 0 || bb->n_code == 0)
        return;
    CattrT last = bb->ca_table[bb->n_code - 1];
    uint32_t opc = Get_OPC(last);
    if ((is_cmp_branch(opc) && idx == 1) || opc == OPC_GOTO)
        last->e.ext_attr = (uintptr_t)new_bb->bb_id;
}

bool_t add_bbs_into_loop_bb_table(MinfoT *minfo, LinfoT *linfo, int32_t level, int32_t first, int32_t last)
{
    int32_t top = linfo->inner != nullptr ? linfo->nest_level - 1 : level;
    for (int32_t k = level; k <= top; k++) {
        LattrT *a = level_at(linfo, k);
        for (int32_t b = first; b <= last; b++) {
            assert(a->n_bb < a->bb_table_size && "the level table was grown beforehand");
            if (a->n_bb >= a->bb_table_size)
                return FALSE;
            a->bb_table[a->n_bb++] = minfo->bb_table[b];
        }
    }
    return TRUE;
}

bool_t remove_bbs_from_loop_bb_table(MinfoT *minfo, LinfoT *linfo, int32_t level, int32_t first, int32_t last)
{
    assert(linfo->inner != nullptr && !(linfo->attr & LINFO_INVALID_LOOP));
    LattrT *a = level_at(linfo, level);
    assert(first == a->top_index && "the range starts at the level's top");
    for (int32_t b = first; b <= last; b++) {
        BBattrT *bb = minfo->bb_table[b];
        for (int32_t k = 0; k < a->n_bb; k++) {
            if (a->bb_table[k] == bb) {
                a->bb_table[k] = a->bb_table[--a->n_bb];
                a->bb_table_size--;
                break;
            }
        }
    }
    return TRUE;
}

bool_t add_bbs_into_loop_bb_table_if_outer_is_invalid(MinfoT *minfo, LinfoT *linfo, int32_t first, int32_t last)
{
    LinfoT *inv = linfo->outside_linfo;
    if (inv == nullptr)
        return TRUE;
    LattrT *a = inv->outer;
    for (int32_t b = first; b <= last; b++) {
        assert(a->n_bb < a->bb_table_size && "the level table was grown beforehand");
        if (a->n_bb >= a->bb_table_size)
            return FALSE;
        BBattrT *bb = minfo->bb_table[b];
        a->bb_table[a->n_bb++] = bb;
        a->top_index = b < a->top_index ? b : a->top_index;
        a->bot_index = b > a->bot_index ? b : a->bot_index;
        bb->attr &= ~(0xFFFu | BBATTR_WITHIN_INNERMOST_LOOP | BBATTR_NOT_PLAIN_LOOP);
        bb->attr |= BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP;
        bb->nest_level = -1;
        bb->loop_id = (int16_t)inv->loop_id;
    }
    return TRUE;
}

// The entry and exit bits a block loses when it leaves a level of kind `kind` for `new_kind`.
void reset_entry_exit(BBattrT *bb, LattrT *a, LinfoT *linfo, NESTINFO kind, NESTINFO new_kind)
{
    if (kind == OUTERMOST || kind == SINGLENEST)
        bb->attr &= ~(BBATTR_LOOP_ENTRY_POINT | BBATTR_LOOP_EXIT_POINT);
    if (kind == INNERMOST || kind == SINGLENEST)
        bb->attr &= ~(BBATTR_LOOP_INNERMOST_ENTRY_POINT | BBATTR_LOOP_INNERMOST_EXIT_POINT);
    if (new_kind != OUTERMOST)
        return;
    if (kind != OUTERMOST)
        bb->attr &= ~(BBATTR_LOOP_INNER_ENTRY_POINT | BBATTR_LOOP_INNER_EXIT_POINT);
    if (level_at(linfo, a->nest + 1)->ent_index != bb->bb_id)
        bb->attr &= ~BBATTR_LOOP_ENTRY_POINT;
}

namespace {

// Whether every successor of the block lies in the nest.
bool successors_in_nest(MinfoT *minfo, const BBattrT *bb, const LinfoT *linfo)
{
    for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
        const BBattrT *s = minfo->bb_table[bb->fwd_entry[i]];
        if (!Is_inloop_bbattr(s) || s->loop_id != linfo->loop_id)
            return false;
    }
    return true;
}

// The controller block `src` leaves the level: its bits, its level or loop, and the exit list
// entries naming it (which then name its copy).
void leave_level(MinfoT *minfo, LinfoT *linfo, LattrT *a, BBattrT *src, BBattrT *copy)
{
    NESTINFO kind = level_kind(linfo, a);
    bool outermost = kind == OUTERMOST || kind == SINGLENEST;
    NESTINFO new_kind = outermost ? OUT_OF_LOOP : linfo->nest_level == a->nest + 2 ? OUTERMOST : INNER;
    src->attr &= ~WITHIN_BITS_ALL;
    src->attr |= within_bits(new_kind);
    reset_entry_exit(src, a, linfo, kind, new_kind);
    if (new_kind == OUTERMOST && successors_in_nest(minfo, src, linfo))
        src->attr &= ~BBATTR_LOOP_EXIT_POINT;
    if (outermost) {
        for (int32_t k = 0; k < a->n_loop_exit_bb; k++)
            if (a->loop_exit_bb[k] == src)
                a->loop_exit_bb[k] = copy;
        src->loop_id = -1;
    } else {
        src->nest_level = (int16_t)(a->nest + 1);
    }
    if (is_rare_nest(linfo))
        copy->ext_attr |= BBEXT_RARE_PATH;
}

} // namespace

bool_t detect_loop_controller(LattrT *a, int32_t *start, int32_t *end, LinfoT *linfo, MinfoT *minfo)
{
    (void)linfo;
    int32_t b = a->ent_index;
    for (; b < a->bot_index; b++) {
        const BBattrT *bb = minfo->bb_table[b];
        if (bb->n_fwd_entry != 2 || bb->nest_level != a->nest || bb->fwd_entry[0] != b + 1 ||
            in_range(bb->fwd_entry[1], a) || bb->n_code == 0)
            break;
        uint32_t opc = Get_OPC(bb->ca_table[bb->n_code - 1]);
        if (opc == OPC_CHA_PATCH || opc == OPC_SWITCH)
            break;
    }
    *start = a->ent_index;
    *end = b - 1;
    return TRUE;
}

namespace {

// The end (exclusive) of the region to copy: the controller, cut at the first block holding an
// array access or, in a nest with a transfer point, at the first transfer-point block. Equal to
// the entry when nothing is to be copied.
int32_t copy_region_end(MinfoT *minfo, LinfoT *linfo, LattrT *a)
{
    BBattrT **bbt = minfo->bb_table;
    int32_t ent = a->ent_index, stop = a->bot_index + 1;
    if (!(linfo->attr & LINFO_W_MMI_TP)) {
        for (int32_t b = ent; b <= a->bot_index; b++) {
            if (has_array_access(bbt[b])) {
                stop = b;
                break;
            }
        }
    } else {
        for (int32_t b = ent; b < a->bot_index; b++) {
            if (Is_transfer_point_bbattr(bbt[b])) {
                stop = b;
                break;
            }
        }
    }
    int32_t start, end;
    detect_loop_controller(a, &start, &end, linfo, minfo);
    return end + 1 < stop ? end + 1 : stop;
}

bool level_holds(const LattrT *e, const BBattrT *bb)
{
    for (int32_t j = 0; j < e->n_bb; j++)
        if (e->bb_table[j] == bb)
            return true;
    return false;
}

// A copy of an inner level's controller whose edge to `succ` leaves the enclosing levels too:
// each of them counts the edge, and the outermost level's exit list names the copy.
void enclosing_levels_exited(MinfoT *minfo, LinfoT *linfo, const LattrT *a, BBattrT *copy, const BBattrT *succ)
{
    if (linfo->inner == nullptr)
        return;
    for (int32_t k = a->nest + 1; k < linfo->nest_level; k++) {
        LattrT *e = level_at(linfo, k);
        if (level_holds(e, succ))
            return;
        int32_t n = e->n_loop_exit_bb++;
        if (e->loop_exit_bb == nullptr)
            continue;
        BBattrT **list = static_cast<BBattrT **>(jit_wcalloc_genlinfo(minfo, ((size_t)n + 1) * sizeof(BBattrT *)));
        std::copy(e->loop_exit_bb, e->loop_exit_bb + n, list);
        list[n] = copy;
        e->loop_exit_bb = list;
    }
}

// Makes the copies of blocks ent .. region_end - 1 at the terminal's slot and after it.
void copy_controller(MinfoT *minfo, LinfoT *linfo, LattrT *a, int32_t region_end, int32_t slot)
{
    BBattrT **bbt = minfo->bb_table;
    NESTINFO kind = level_kind(linfo, a);
    int32_t ent = a->ent_index;
    for (int32_t i = 0; ent + i < region_end; i++) {
        BBattrT *src = bbt[ent + i];
        copy_bbattr_for_dup_loop_controller(minfo, linfo, a, &bbt[slot + i], src, slot + i);
        BBattrT *c = bbt[slot + i];
        assert(c->n_fwd_entry == 2 && "a controller block branches two ways");
        bool exits = false;
        for (int32_t s = 0; s < c->n_fwd_entry; s++) {
            BBattrT *succ = bbt[c->fwd_entry[s]];
            for_each_level_entered(minfo, succ, [&](LattrT *l) { push_pre_entry(minfo, l, c); });
            if (!in_range(c->fwd_entry[s], a)) {
                exits = true;
                enclosing_levels_exited(minfo, linfo, a, c, succ);
            }
        }
        c->attr |= within_bits(kind) | (exits ? exit_bits(kind) : 0);
        c->fwd_entry[0] = slot + i + 1;
        leave_level(minfo, linfo, a, src, c);
    }
}

// The copies take the back edges; the last copy tests the inverted condition and jumps to the
// body's first block.
void wire_copies(MinfoT *minfo, LattrT *a, int32_t ent, int32_t body_top, int32_t first, int32_t last)
{
    BBattrT **bbt = minfo->bb_table;
    BBattrT *old_top = bbt[ent], *c0 = bbt[first], *cb = bbt[last];
    bbt[body_top]->n_bwd_entry++;
    c0->n_bwd_entry = 0;
    for (int32_t b = body_top; b <= a->bot_index; b++) {
        BBattrT *x = bbt[b];
        for (int32_t i = 0; i < x->n_fwd_entry; i++) {
            if (x->fwd_entry[i] != ent)
                continue;
            set_jmp_dest_cattr(x, i, old_top, c0);
            old_top->n_bwd_entry--;
            c0->n_bwd_entry++;
        }
    }
    assert(cb->n_fwd_entry == 2 && cb->fwd_entry[0] == last + 1 && !in_range(cb->fwd_entry[1], a));
    CattrT q = cb->ca_table[cb->n_code - 1];
    int32_t exit = cb->fwd_entry[1];
    q->u.h.idx1 = (uint16_t)reverse_jump_cond_common(q->u.h.idx1);
    q->e.ext_attr = (uintptr_t)body_top;
    cb->fwd_entry[1] = body_top;
    cb->fwd_entry[0] = exit;
    if (Is_prior_jump_path_bbattr(cb)) {
        cb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
    } else if (Is_prior_fall_path_bbattr(cb)) {
        cb->ext_attr &= ~BBEXT_PRIOR_FALL_PATH;
        cb->attr |= BBATTR_PRIOR_JUMP_PATH;
    }
}

void set_likely_path(BBattrT *bb, bool fall)
{
    if (fall) {
        bb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
        bb->ext_attr |= BBEXT_PRIOR_FALL_PATH | BBEXT_ONE_WAY;
    } else {
        bb->ext_attr &= ~BBEXT_PRIOR_FALL_PATH;
        bb->attr |= BBATTR_PRIOR_JUMP_PATH;
        bb->ext_attr |= BBEXT_ONE_WAY;
    }
}

bool lacks_decided_path(const BBattrT *bb)
{
    return !(bb->ext_attr & BBEXT_ONE_WAY) || (!Is_prior_fall_path_bbattr(bb) && !Is_prior_jump_path_bbattr(bb));
}

} // namespace

bool_t duplicate_loop_controllers(MinfoT *minfo, LinfoT *linfo, LattrT *a, int *peculiar)
{
    BBattrT **bbt = minfo->bb_table;
    int32_t ent = a->ent_index, old_bot = a->bot_index;
    if (!(linfo->attr & LINFO_W_MMI_TP) && has_array_access(bbt[ent]))
        return TRUE;
    int32_t region_end = copy_region_end(minfo, linfo, a);
    if (ent >= region_end)
        return TRUE;
    // Everything the rewiring needs is checked before the first change: the copied region starts
    // at the level's top and its last block ends in a compare whose condition can be inverted.
    if (ent != a->top_index || !is_invertible_compare(bbt[region_end - 1]))
        return TRUE;

    int32_t slot = minfo->n_bb - 1;
    BBattrT *term = bbt[slot];
    int32_t first = slot, last = slot + (region_end - ent) - 1;
    copy_controller(minfo, linfo, a, region_end, slot);
    int32_t body_top = region_end;
    wire_copies(minfo, a, ent, body_top, first, last);

    bool_t ok = (*peculiar && a->nest == 0) ? gen_cins_info(minfo, old_bot, first, last, FALSE)
                                            : gen_cins_info(minfo, old_bot + 1, first, last, TRUE);
    ok = ok && remove_bbs_from_loop_bb_table(minfo, linfo, a->nest, ent, region_end - 1);
    ok = ok && add_bbs_into_loop_bb_table(minfo, linfo, a->nest, first, last);
    if (ok && is_outermost(linfo, a))
        ok = add_bbs_into_loop_bb_table_if_outer_is_invalid(minfo, linfo, ent, region_end - 1);
    if (!ok)
        return FALSE;

    BBattrT *guard = bbt[region_end - 1];
    BBlistT *old_list = a->pre_entry;
    a->pre_entry = nullptr;
    BBlistT *kept = nullptr, **tail = &kept;
    for (BBlistT *e = old_list; e != nullptr; e = e->next) {
        if (!(e->bbattr->ext_attr & BBEXT_TRANSFER_GLUE_LAST))
            continue;
        *tail = static_cast<BBlistT *>(jit_wcalloc_genlinfo(minfo, sizeof(BBlistT)));
        (*tail)->bbattr = e->bbattr;
        tail = &(*tail)->next;
    }
    a->pre_entry = kept;
    push_pre_entry(minfo, a, guard);
    push_pre_entry(minfo, a, bbt[last]);

    NESTINFO kind = level_kind(linfo, a);
    a->bwd_entry = body_top;
    a->top_index = a->ent_index = body_top;
    a->bot_index = last;
    bbt[body_top]->attr |= entry_bits(kind) | BBATTR_ALIGN_BLOCK;
    relink_terminal_link(minfo, term, last + 1);
    minfo->n_bb = last + 2;
    linfo->attr |= LINFO_CONTROLLER_DUPLICATED;

    if (lacks_decided_path(guard))
        set_likely_path(guard, guard->fwd_entry[0] == body_top);
    return TRUE;
}

bool_t deploy_entry_pad(MinfoT *minfo, LinfoT *linfo, LattrT *a)
{
    BBattrT **bbt = minfo->bb_table;
    // both shapes reach here with the level entered at its top, before any change of the pad
    assert(a->ent_index == a->top_index);
    if (a->ent_index != a->top_index)
        return FALSE;
    BBattrT *old = bbt[a->ent_index];
    int32_t slot = minfo->n_bb - 1;
    BBattrT *term = bbt[slot];
    bool innermost = a->nest == 0, outermost = is_outermost(linfo, a);
    BBattrT *pad = generate_entry_pad(minfo, linfo, a, old, old, slot, innermost, outermost);

    int32_t count = 0;
    for (BBlistT *e = a->pre_entry; e != nullptr; e = e->next) {
        BBattrT *p = e->bbattr;
        if (p == pad || (p->ext_attr & BBEXT_TRANSFER_GLUE_LAST))
            continue;
        if (!in_range(p->bb_id, a)) {
            int32_t n_edges = p->bb_id == 0 ? 1 : p->n_fwd_entry;
            for (int32_t i = 0; i < n_edges; i++) {
                if (p->fwd_entry[i] == old->bb_id) {
                    set_jmp_dest_cattr(p, i, old, pad);
                    count++;
                }
            }
            for (int32_t k = a->nest - 1; !innermost && k >= 0; k--) {
                LattrT *lk = level_at(linfo, k);
                if (lk->ent_index != old->bb_id)
                    break;
                remove_pre_entry(lk, p);
            }
        } else {
            for (int32_t k = a->nest + 1; !outermost && k < linfo->nest_level; k++) {
                LattrT *lk = level_at(linfo, k);
                if (lk->ent_index != old->bb_id)
                    break;
                remove_pre_entry(lk, p);
            }
        }
    }
    pad->n_bwd_entry = count;
    old->n_bwd_entry = old->n_bwd_entry - count + 1;

    for (int32_t k = a->nest + 1; !outermost && k < linfo->nest_level; k++) {
        LattrT *lk = level_at(linfo, k);
        if (lk->ent_index != a->ent_index)
            break;
        uint32_t bit = k == linfo->nest_level - 1 ? BBATTR_LOOP_ENTRY_POINT : BBATTR_LOOP_INNER_ENTRY_POINT;
        bbt[lk->bwd_entry]->attr &= ~bit;
        pad->attr |= bit;
        lk->ent_index = lk->top_index = lk->bwd_entry = slot;
    }

    NESTINFO kind = level_kind(linfo, a);
    a->entry_pad = slot;
    a->ent_index = slot;
    if (!add_bbs_into_loop_bb_table(minfo, linfo, a->nest, slot, slot))
        return FALSE;
    // The old entry stays the entry of the deeper levels that it heads.
    old->attr &= ~ENTRY_BITS_ALL;
    for (int32_t k = 0; k < a->nest; k++)
        if (level_at(linfo, k)->ent_index == old->bb_id)
            old->attr |= entry_bits(level_kind(linfo, level_at(linfo, k)));
    pad->attr |= entry_bits(kind) | within_bits(kind);
    if (outermost)
        pad->attr &= ~BBATTR_WITHIN_INNER_LOOP;
    if (!gen_cins_info(minfo, a->top_index, slot, slot, TRUE))
        return FALSE;
    relink_terminal_link(minfo, term, slot + 1);
    minfo->n_bb++;
    a->top_index = slot;
    return TRUE;
}

namespace {

// Points the block's edges to `dest` at the exit pad; answers their number. With `marks`, a
// two-way block's other path becomes the likely one unless the redirected one was.
int32_t redirect_exit_edges(MinfoT *minfo, BBattrT *x, BBattrT *dest, BBattrT *pad, bool marks)
{
    int32_t r = 0;
    for (int32_t i = 0; i < x->n_fwd_entry; i++) {
        if (x->fwd_entry[i] != dest->bb_id)
            continue;
        set_jmp_dest_cattr(x, i, dest, pad);
        dest->n_bwd_entry--;
        pad->n_bwd_entry++;
        r++;
        if (marks && x->n_fwd_entry == 2) {
            bool jump_path = i == 1;
            if (jump_path && !Is_prior_jump_path_bbattr(x))
                set_likely_path(x, true);
            else if (!jump_path && !Is_prior_fall_path_bbattr(x))
                set_likely_path(x, false);
        }
    }
    if (r > 0) {
        x->attr &= ~EXIT_BITS_ALL;
        for_each_level_entered(minfo, dest, [&](LattrT *l) { remove_pre_entry(l, x); });
    }
    return r;
}

bool exit_list_reaches(const LattrT *a, const BBattrT *dest)
{
    for (int32_t k = 0; k < a->n_loop_exit_bb; k++)
        for (int32_t i = 0; i < a->loop_exit_bb[k]->n_fwd_entry; i++)
            if (a->loop_exit_bb[k]->fwd_entry[i] == dest->bb_id)
                return true;
    return false;
}

// The outermost level's exits to `dest` go through the pad: a new exit list (from the main pool)
// in which the pad stands for them.
BBattrT **outer_exits_through_pad(MinfoT *minfo, LattrT *a, BBattrT *dest, BBattrT *pad, int32_t *n_exit)
{
    int32_t n = a->n_loop_exit_bb;
    BBattrT **list = static_cast<BBattrT **>(jit_wcalloc_genlinfo(minfo, ((size_t)n + 1) * sizeof(BBattrT *)));
    for (int32_t k = 0; k < n; k++)
        list[k] = a->loop_exit_bb[k];
    for (int32_t k = 0; k < n;) {
        BBattrT *x = list[k];
        int32_t r = redirect_exit_edges(minfo, x, dest, pad, true);
        if (r == 0) {
            k++;
            continue;
        }
        // one entry per redirected edge leaves the list (the last entry takes its place)
        for (int32_t j = 0; j < n && r > 0;) {
            if (list[j] == x) {
                list[j] = list[--n];
                r--;
            } else {
                j++;
            }
        }
        k = 0;
    }
    list[n++] = pad;
    *n_exit = n;
    return list;
}

// An inner level's exit edges that leave enclosing levels too: in each enclosing level that
// `dest` lies outside, the redirected edges become the pad's one edge, and the outermost level's
// exit list names the pad in their place.
void enclosing_exits_through_pad(MinfoT *minfo, LinfoT *linfo, LattrT *a, const BBattrT *dest, BBattrT *pad,
                                 const std::vector<std::pair<BBattrT *, int32_t>> &moved)
{
    if (moved.empty() || linfo->inner == nullptr)
        return;
    int32_t total = 0;
    for (const auto &m : moved)
        total += m.second;
    for (int32_t k = a->nest + 1; k < linfo->nest_level; k++) {
        LattrT *e = level_at(linfo, k);
        if (level_holds(e, dest))
            break;
        int32_t n = e->n_loop_exit_bb;
        e->n_loop_exit_bb = n - total + 1;
        if (e->loop_exit_bb == nullptr)
            continue;
        BBattrT **list = static_cast<BBattrT **>(jit_wcalloc_genlinfo(minfo, ((size_t)n + 1) * sizeof(BBattrT *)));
        int32_t kept = 0;
        std::vector<std::pair<BBattrT *, int32_t>> left = moved;
        for (int32_t j = 0; j < n; j++) {
            BBattrT *x = e->loop_exit_bb[j];
            auto it = std::find_if(left.begin(), left.end(), [&](const auto &m) { return m.first == x && m.second > 0; });
            if (it != left.end())
                it->second--;
            else
                list[kept++] = x;
        }
        list[kept++] = pad;
        e->loop_exit_bb = list;
    }
}

} // namespace

bool_t deploy_exit_pad(MinfoT *minfo, LinfoT *linfo, LattrT *a, int32_t old_bot, int *peculiar)
{
    BBattrT **bbt = minfo->bb_table;
    BBattrT *bottom = bbt[a->bot_index];
    if (!(bottom->attr & EXIT_BITS_ALL))
        return TRUE;
    BBattrT *dest = bbt[bottom->fwd_entry[0]];
    bool innermost = a->nest == 0, outermost = is_outermost(linfo, a);
    // the pad must take the place of at least one listed exit
    if (outermost && !exit_list_reaches(a, dest))
        return TRUE;
    int32_t slot = minfo->n_bb - 1;
    BBattrT *term = bbt[slot];
    if (!(bottom->ext_attr & BBEXT_ONE_WAY) ||
        (bottom->n_fwd_entry == 2 && !Is_prior_fall_path_bbattr(bottom) && !Is_prior_jump_path_bbattr(bottom)))
        set_likely_path(bottom, false);
    BBattrT *pad = generate_exit_pad(minfo, linfo, a, bottom, dest, slot, innermost, outermost);

    int32_t n_exit = a->n_loop_exit_bb;
    BBattrT **list = nullptr;
    if (outermost) {
        list = outer_exits_through_pad(minfo, a, dest, pad, &n_exit);
    } else {
        std::vector<std::pair<BBattrT *, int32_t>> moved;
        int32_t n_bb = a->n_bb;
        for (int32_t k = 0; k < n_bb; k++) {
            BBattrT *x = a->bb_table[k];
            if (x->nest_level == a->nest && (x->attr & EXIT_BITS_ALL)) {
                int32_t r = redirect_exit_edges(minfo, x, dest, pad, false);
                if (r > 0)
                    moved.emplace_back(x, r);
                n_exit -= r;
            }
        }
        n_exit += 1;
        enclosing_exits_through_pad(minfo, linfo, a, dest, pad, moved);
    }
    dest->n_bwd_entry++;
    for_each_level_entered(minfo, dest, [&](LattrT *l) { push_pre_entry(minfo, l, pad); });
    if (!add_bbs_into_loop_bb_table(minfo, linfo, a->nest, slot, slot))
        return FALSE;
    a->n_loop_exit_bb = n_exit;
    a->loop_exit_bb = list;
    a->bot_index = slot;
    bool_t ok = (*peculiar && innermost) ? gen_cins_info(minfo, old_bot, slot, slot, FALSE)
                                         : gen_cins_info(minfo, old_bot + 1, slot, slot, TRUE);
    if (!ok)
        return FALSE;
    relink_terminal_link(minfo, term, slot + 1);
    minfo->n_bb++;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Shapes and one nest

bool_t is_a_dowhile_style_loop(MinfoT *minfo, LattrT *a)
{
    const BBattrT *bot = minfo->bb_table[a->bot_index];
    return a->ent_index == a->top_index && bot->nest_level == a->nest && bot->n_fwd_entry == 2 &&
           bot->fwd_entry[0] == bot->bb_id + 1 && in_range(bot->fwd_entry[1], a);
}

bool_t is_a_while_style_loop(MinfoT *minfo, LattrT *a)
{
    const BBattrT *e = minfo->bb_table[a->ent_index], *bot = minfo->bb_table[a->bot_index];
    if (e->nest_level != a->nest || e->n_fwd_entry != 2 || e->fwd_entry[0] != e->bb_id + 1 ||
        e->fwd_entry[1] <= a->bot_index || e->n_code == 0 || Get_OPC(e->ca_table[e->n_code - 1]) == OPC_CHA_PATCH)
        return FALSE;
    return bot->n_fwd_entry == 1 && (bot->fwd_entry[0] == a->bwd_entry || a->nest == 1);
}

bool_t transform_a_while_style_loop(MinfoT *minfo, LinfoT *linfo, LattrT *a, int *peculiar)
{
    if (minfo->bb_table[a->bot_index]->nest_level != a->nest)
        *peculiar = 1;
    int32_t old_bot = a->bot_index;
    return duplicate_loop_controllers(minfo, linfo, a, peculiar) && deploy_entry_pad(minfo, linfo, a) &&
           deploy_exit_pad(minfo, linfo, a, old_bot, peculiar);
}

bool_t transform_a_dowhile_style_loop(MinfoT *minfo, LinfoT *linfo, LattrT *a)
{
    int not_peculiar = 0;
    return deploy_entry_pad(minfo, linfo, a) && deploy_exit_pad(minfo, linfo, a, a->bot_index, &not_peculiar);
}

namespace {

// Whether the tables have room for everything the nest's transformation may add, so that it
// never stops half way: per level at most one copy of each of its blocks (controller blocks lie
// at the level's own depth, so the copies of all levels of the nest are at most the outermost
// level's blocks) and two pads; a level table takes the additions of its own and every deeper
// level; the invalid loop around the nest takes the outermost level's copied sources.
bool nest_has_room(const MinfoT *minfo, const LinfoT *linfo)
{
    const LattrT *outer = linfo->outer;
    int32_t pads = 2 * linfo->nest_level;
    if (minfo->bb_table_size - minfo->n_bb < outer->n_bb + pads)
        return false;
    for (int32_t k = 0; k < linfo->nest_level; k++) {
        const LattrT *a = linfo->inner != nullptr ? linfo->inner[k] : outer;
        if (a->bb_table_size - a->n_bb < a->n_bb + 2 * (k + 1))
            return false;
    }
    const LinfoT *inv = linfo->outside_linfo;
    return inv == nullptr || inv->outer->bb_table_size - inv->outer->n_bb >= outer->n_bb;
}

} // namespace

bool_t do_dup_a_loop_controller(MinfoT *minfo, LinfoT *linfo)
{
    BBattrT **bbt = minfo->bb_table;
    LattrT *outer = linfo->outer;
    int peculiar = 0;
    // A nest is transformed whole or not at all: without room it keeps the shape it was built with.
    if (!nest_has_room(minfo, linfo))
        return TRUE;
    bbt[outer->top_index]->attr &= ~BBATTR_LOOP_REGION_TOP;
    bbt[outer->bot_index]->attr &= ~BBATTR_LOOP_REGION_BOTTOM;
    // the region marks go back on the nest's current ends, also when a level stopped
    auto mark_region = [&](bool_t ok) {
        bbt[outer->top_index]->attr |= BBATTR_LOOP_REGION_TOP;
        bbt[outer->bot_index]->attr |= BBATTR_LOOP_REGION_BOTTOM;
        return ok;
    };
    for (int32_t k = linfo->nest_level - 1; k >= 0; k--) {
        LattrT *a = level_at(linfo, k);
        if (is_a_dowhile_style_loop(minfo, a)) {
            if (!transform_a_dowhile_style_loop(minfo, linfo, a))
                return mark_region(FALSE);
        } else if (bbt[a->ent_index]->nest_level == a->nest && a->ent_index == a->top_index &&
                   is_a_while_style_loop(minfo, a)) {
            if (!transform_a_while_style_loop(minfo, linfo, a, &peculiar))
                return mark_region(FALSE);
            if ((linfo->attr & (LINFO_W_MMI_TP | LINFO_OTHER_0x100)) == (LINFO_W_MMI_TP | LINFO_OTHER_0x100) &&
                k != linfo->nest_level - 1 && Is_movable_MMI_TP_loop(linfo)) {
                const TPinfoT &tpi = minfo->transfer_point_info;
                BBattrT *tp = tpi.n_tp_entry > 0 && tpi.tp_table != nullptr ? tpi.tp_table[0].tp_bbattr : nullptr;
                if (tp != nullptr && tp->nest_level != outer->nest)
                    linfo->attr &= ~LINFO_MOVABLE_MMI_TP;
            }
        } else {
            bbt[a->ent_index]->attr |= BBATTR_ALIGN_BLOCK;
        }
    }
    return mark_region(TRUE);
}

void calc_bb_table_size_for_dup_loop_controller(MinfoT *minfo, int32_t *n_inc_bb, int32_t *n_inc_terminal,
                                                int32_t *n_inc_in_loop)
{
    *n_inc_bb = 0;
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *l = minfo->loop_table[i];
        l->n_inc_bb = (int16_t)(2 * l->nest_level + l->outer->n_bb);
    }
    int32_t sum = 0;
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *l = minfo->loop_table[i];
        int32_t k = l->n_inc_bb + l->outer->n_bb + 1;
        sum += k;
        *n_inc_bb += k;
        l->n_inc_bb = (int16_t)(l->n_inc_bb + k);
    }
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *l = minfo->loop_table[i];
        if ((l->attr & LINFO_INVALID_LOOP) && l->n_inc_bb < sum)
            l->n_inc_bb = (int16_t)(sum < INT16_MAX ? sum : INT16_MAX);
    }
    *n_inc_terminal = minfo->bb_table[minfo->n_bb - 1]->n_bwd_entry;
    *n_inc_in_loop = 1;
}

bool_t transform_loop_structure(MinfoT *minfo)
{
    if (minfo->n_loops <= 0)
        return TRUE;
    int32_t n_inc_bb = 0, n_inc_terminal = 0, n_inc_in_loop = 0;
    calc_bb_table_size_for_dup_loop_controller(minfo, &n_inc_bb, &n_inc_terminal, &n_inc_in_loop);
    int32_t n_inc_loop = 0;
    for (int32_t i = 0; i < minfo->n_loops; i++)
        n_inc_loop += minfo->loop_table[i]->nest_level;
    bool_t regen = TRUE;
    table_expansion(minfo, n_inc_bb + 1, 0, n_inc_loop, n_inc_terminal, 0, 0, n_inc_in_loop != 0, &regen);
    for (int32_t i = 0; i < minfo->n_loops; i++)
        minfo->loop_table[i]->n_inc_bb = 0;
    if (regen && !generate_dfs_list(minfo))
        return FALSE;

    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *l = minfo->loop_table[i];
        if (l->attr & (LINFO_INVALID_LOOP | LINFO_IN_TRY | LINFO_OTHER_0x40))
            continue;
        if (!do_dup_a_loop_controller(minfo, l))
            return FALSE;
    }
    if (minfo->cins_list != nullptr && !bb_renumbering(minfo, FALSE))
        return FALSE;
    generate_dfs_list(minfo);
    return TRUE;
}
