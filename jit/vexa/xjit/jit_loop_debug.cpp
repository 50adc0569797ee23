// The loop table in the IR dump, and its consistency check: the records and their levels, the
// block ranges, entries, backward entries and pads, the exits of every level, the blocks that
// enter a level from outside, and the loop fields and bits of every block. The check is silent on
// a consistent table; a broken invariant writes the method and loop on the standard error stream
// and stops the compiler.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "jit_compile.h"
#include "jit_loop.h"

namespace {

struct loop_check {
    MinfoT *minfo;
    int32_t loop;      // the record being checked, -1 for the table as a whole
    bool fresh;
    bool numbered;     // the blocks are numbered as the levels' ranges say
    const char *after; // the pass the check follows, or null
    const std::vector<uint8_t> *transfer_region;   // by block: only the transfer entry reaches it

    [[noreturn]] void failed(const char *text, const char *file, int line) const
    {
        MethodBlock *mb = minfo->mb;
        const char *cls = mb != nullptr && mb->member.clazz != nullptr ? mb->member.clazz->name : "?";
        const char *name = mb != nullptr ? mb->member.name : "?";
        fprintf(stderr, "Error in %s %s : loopid %d%s%s\n", cls, name, (int)loop, after != nullptr ? " after " : "",
                after != nullptr ? after : "");
        jit_dump_ir(stderr, minfo, "at the broken loop table");
        fprintf(stderr, "%s:%d: assertion \"%s\" failed\n", file, line, text);
        abort();
    }
};

#define LOOP_VERIFY(cond, text) ((cond) ? (void)0 : c.failed(text, __FILE__, __LINE__))

using block_set = std::vector<uint8_t>;

LattrT *level_of(LinfoT *l, int32_t k) { return l->inner != nullptr ? l->inner[k] : l->outer; }
int32_t levels_of(const LinfoT *l) { return (l->attr & LINFO_INVALID_LOOP) ? 1 : l->nest_level; }

block_set members(const loop_check &c, const LattrT *a)
{
    block_set in((size_t)c.minfo->n_bb, 0);
    for (int32_t k = 0; k < a->n_bb; k++) {
        const BBattrT *bb = a->bb_table[k];
        LOOP_VERIFY(bb != nullptr, "lattr->bb_table[i] != NULL");
        LOOP_VERIFY(0 < bb->bb_id && bb->bb_id < c.minfo->n_bb - 1, "0 < bb_id && bb_id < n_bb - 1");
        LOOP_VERIFY(c.minfo->bb_table[bb->bb_id] == bb, "bb_table[bb_id] == the level's block");
        LOOP_VERIFY(!in[(size_t)bb->bb_id], "a block is listed once in a level");
        in[(size_t)bb->bb_id] = 1;
    }
    return in;
}

// Calls f(from, to) for every edge of the block graph (the pseudo entry's first successor only).
template <typename F> void for_each_edge(MinfoT *minfo, F f)
{
    BBattrT *bb0 = minfo->bb_table[0];
    if (bb0->n_fwd_entry > 0)
        f(bb0, bb0->fwd_entry[0]);
    for (int32_t b = 1; b < minfo->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (int32_t i = 0; i < bb->n_fwd_entry; i++)
            f(bb, bb->fwd_entry[i] < 0 ? -bb->fwd_entry[i] : bb->fwd_entry[i]);
    }
}

// Blocks, range, entry, backward entry and pad of one level.
void check_level_blocks(const loop_check &c, LinfoT *l, LattrT *a, const block_set &in)
{
    MinfoT *minfo = c.minfo;
    bool valid = !(l->attr & LINFO_INVALID_LOOP);
    LOOP_VERIFY(a->n_bb >= 1 && a->bb_table != nullptr, "lattr->n_bb > 0");
    LOOP_VERIFY(a->n_bb <= a->bb_table_size, "lattr->n_bb <= lattr->bb_table_size");
    int32_t lo = minfo->n_bb, hi = 0;
    for (int32_t k = 0; k < a->n_bb; k++) {
        const BBattrT *bb = a->bb_table[k];
        lo = std::min(lo, (int32_t)bb->bb_id);
        hi = std::max(hi, (int32_t)bb->bb_id);
        LOOP_VERIFY(!Is_unreach_bbattr(bb), "!Is_unreach_bbattr(loop block)");
        LOOP_VERIFY(Is_inloop_bbattr(bb), "Is_inloop_bbattr(loop block)");
        LOOP_VERIFY(bb->loop_id == l->loop_id, "loopid_bbattr(loop block) == loop_id");
        if (valid) {
            LOOP_VERIFY(!(bb->attr & BBATTR_WITHIN_INVALID_LOOP), "!Is_within_invalid_loop(block of a valid loop)");
            LOOP_VERIFY(0 <= bb->nest_level && bb->nest_level <= a->nest, "0 <= nest_level && nest_level <= lattr->nest");
        } else {
            LOOP_VERIFY(bb->attr & BBATTR_WITHIN_INVALID_LOOP, "Is_within_invalid_loop(block of an invalid loop)");
        }
    }
    LOOP_VERIFY(0 < a->top_index && a->top_index <= a->bot_index && a->bot_index < minfo->n_bb - 1,
                "0 < top_index <= bot_index < n_bb - 1");
    LOOP_VERIFY(!c.numbered || (a->top_index == lo && a->bot_index == hi),
                "top_index and bot_index bound the level's blocks");
    // The renumbering keeps the entry and backward entry of valid loops only.
    if (!valid && !c.fresh)
        return;
    LOOP_VERIFY(!c.numbered || (a->top_index <= a->ent_index && a->ent_index <= a->bot_index),
                "top_index <= ent_index <= bot_index");
    LOOP_VERIFY(in[(size_t)a->ent_index], "the entry block is in the level");
    LOOP_VERIFY(minfo->bb_table[a->ent_index]->attr & BBATTR_LOOP_ENTRY_POINT, "Is_loop_entry_point(entry block)");
    LOOP_VERIFY(0 < a->bwd_entry && a->bwd_entry < minfo->n_bb - 1 && in[(size_t)a->bwd_entry],
                "the backward entry is in the level");
    if (a->entry_pad != 0)
        LOOP_VERIFY(a->entry_pad == a->ent_index, "entry_pad == ent_index");
    if (c.fresh) {
        // (the copies of an inner level's tests take the mark from a block that may stay the
        // backward entry of the level around it: the mark only guides code alignment)
        LOOP_VERIFY(minfo->bb_table[a->bwd_entry]->attr & BBATTR_ALIGN_BLOCK, "the backward entry block is marked");
        LOOP_VERIFY(a->bb_table[a->n_bb - 1]->bb_id == a->ent_index, "the header is the last entry of bb_table");
        LOOP_VERIFY(a->bwd_entry == a->ent_index && a->entry_pad == 0, "a new level has no pad");
    }
}

// The exit edges of the level: their number, and for the outermost level their source blocks.
void check_level_exits(const loop_check &c, LinfoT *l, LattrT *a, const block_set &region, bool outermost)
{
    MinfoT *minfo = c.minfo;
    std::vector<int32_t> sources;
    for (int32_t k = 0; k < a->n_bb; k++) {
        const BBattrT *bb = a->bb_table[k];
        for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
            int32_t s = bb->fwd_entry[i];
            LOOP_VERIFY(0 < s && s < minfo->n_bb, "0 < fwd_entry && fwd_entry < n_bb");
            if (!region[(size_t)s])
                sources.push_back(bb->bb_id);
        }
    }
    LOOP_VERIFY(a->n_loop_exit_bb == (int32_t)sources.size(), "n_loop_exit_bb is the number of exit edges");
    if (!outermost) {
        LOOP_VERIFY(a->loop_exit_bb == nullptr, "only the outermost level lists its exits");
        return;
    }
    (void)l;
    LOOP_VERIFY(sources.empty() || a->loop_exit_bb != nullptr, "loop_exit_bb != NULL");
    std::vector<int32_t> listed;
    for (int32_t k = 0; k < a->n_loop_exit_bb; k++) {
        LOOP_VERIFY(a->loop_exit_bb[k] != nullptr, "loop_exit_bb[i] != NULL");
        listed.push_back(a->loop_exit_bb[k]->bb_id);
    }
    std::sort(sources.begin(), sources.end());
    std::sort(listed.begin(), listed.end());
    LOOP_VERIFY(sources == listed, "loop_exit_bb names the source of every exit edge");
}

// Whether b heads one of the levels inside level k: its entry block, or the former entry behind
// its entry pad (where the transfer-point glue enters).
bool heads_deeper_level(LinfoT *l, int32_t k, int32_t b)
{
    for (int32_t j = 0; j < k; j++) {
        const LattrT *inner = l->inner[j];
        if (inner->ent_index == b || (inner->entry_pad != 0 && inner->bwd_entry == b))
            return true;
    }
    return false;
}

// The blocks of the transfer entry's region, as the loop build numbers the regions along the
// depth-first list: from the transfer entry on (what only the transfer entry reaches comes last).
std::vector<uint8_t> transfer_region(MinfoT *minfo)
{
    std::vector<uint8_t> in((size_t)minfo->n_bb, 0);
    int32_t region = 0;
    for (int32_t p = 0; minfo->dfs_list != nullptr && p < minfo->n_dfs_list; p++) {
        int32_t b = minfo->dfs_list[p];
        if (b <= 0 || b >= minfo->n_bb)
            continue;
        const BBattrT *bb = minfo->bb_table[b];
        if (bb->attr & (BBATTR_HANDLER_ENTRY_POINT | BBATTR_JSR_ENTRY_POINT))
            region++;
        if (Is_transfer_entry_point_bbattr(bb))
            region = -1;
        in[(size_t)b] = region == -1;
    }
    return in;
}

// Every edge into the level from outside comes from a block of its pre-entry list and enters at
// the entry block; the transfer-point glue and the blocks only the transfer entry reaches (a loop
// copy that transfer-point motion made, which goes on in the loop) may enter elsewhere, as the
// loop build takes them. The glue that enters a nest at the head of an inner level is that level's
// pre-entry only: the loop build lists the outside predecessors of inner heads at their own level.
void check_level_pre_entries(const loop_check &c, LinfoT *l, int32_t k, const block_set &in)
{
    MinfoT *minfo = c.minfo;
    LattrT *a = l->inner[k];
    for (BBlistT *e = a->pre_entry; e != nullptr; e = e->next)
        LOOP_VERIFY(e->bbattr != nullptr && 0 <= e->bbattr->bb_id && e->bbattr->bb_id < minfo->n_bb - 1,
                    "a pre-entry is a block of the method");
    for_each_edge(minfo, [&](BBattrT *from, int32_t to) {
        if (to <= 0 || to >= minfo->n_bb || !in[(size_t)to] || (from->bb_id > 0 && in[(size_t)from->bb_id]))
            return;
        if ((from->ext_attr & BBEXT_TRANSFER_GLUE_LAST) && to != a->ent_index && heads_deeper_level(l, k, to))
            return;
        bool listed = false;
        for (BBlistT *e = a->pre_entry; e != nullptr && !listed; e = e->next)
            listed = e->bbattr == from;
        LOOP_VERIFY(listed, "exist_pre_entry");
        LOOP_VERIFY(to == a->ent_index || (from->ext_attr & BBEXT_TRANSFER_GLUE_LAST) ||
                        (*c.transfer_region)[(size_t)from->bb_id],
                    "a level is entered from outside at its entry block only");
    });
}

void check_record(const loop_check &c, LinfoT *l, std::vector<int32_t> &owner)
{
    MinfoT *minfo = c.minfo;
    LOOP_VERIFY(l != nullptr, "linfo != NULL");
    LOOP_VERIFY(l->loop_id == c.loop, "loop_id is the record's index");
    LOOP_VERIFY(l->nest_level >= 1 && l->outer != nullptr, "nest_level >= 1 && outer != NULL");
    bool valid = !(l->attr & LINFO_INVALID_LOOP);
    if (valid) {
        LOOP_VERIFY(l->inner != nullptr && l->inner[l->nest_level - 1] == l->outer, "inner[nest_level - 1] == outer");
        if (l->outside_linfo != nullptr)
            LOOP_VERIFY(l->outside_linfo->attr & LINFO_INVALID_LOOP, "outside_linfo is an invalid loop");
    } else {
        LOOP_VERIFY(l->nest_level == 1 && l->inner == nullptr, "an invalid loop has one level and no inner table");
        LOOP_VERIFY(l->outside_linfo == nullptr, "an invalid loop has no outside loop");
    }
    std::vector<block_set> sets;
    for (int32_t k = 0; k < levels_of(l); k++) {
        LattrT *a = level_of(l, k);
        LOOP_VERIFY(a != nullptr, "lattr != NULL");
        LOOP_VERIFY(!valid || a->nest == k, "inner[k]->nest == k");
        sets.push_back(members(c, a));
        check_level_blocks(c, l, a, sets.back());
        if (k > 0)
            for (int32_t b = 0; b < minfo->n_bb; b++)
                LOOP_VERIFY(!sets[(size_t)k - 1][(size_t)b] || sets[(size_t)k][(size_t)b],
                            "a level holds the blocks of the levels inside it");
    }
    LattrT *outer = level_of(l, levels_of(l) - 1);
    for (int32_t k = 0; k < outer->n_bb; k++) {
        int32_t b = outer->bb_table[k]->bb_id;
        LOOP_VERIFY(owner[(size_t)b] < 0, "a block belongs to one loop record");
        owner[(size_t)b] = c.loop;
    }
    if (valid) {
        for (int32_t k = 0; k < l->nest_level; k++) {
            check_level_exits(c, l, l->inner[k], sets[(size_t)k], k == l->nest_level - 1);
            check_level_pre_entries(c, l, k, sets[(size_t)k]);
        }
    }
}

// The exits of an invalid loop as built: edges that leave it and the nests it encloses.
void check_invalid_exits(const loop_check &c)
{
    MinfoT *minfo = c.minfo;
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *l = minfo->loop_table[i];
        if (!(l->attr & LINFO_INVALID_LOOP))
            continue;
        loop_check ci{minfo, i, c.fresh, c.numbered, c.after, c.transfer_region};
        block_set region = members(ci, l->outer);
        for (int32_t j = 0; j < minfo->n_loops; j++) {
            LinfoT *n = minfo->loop_table[j];
            if (n->outside_linfo == l)
                for (int32_t k = 0; k < n->outer->n_bb; k++)
                    region[(size_t)n->outer->bb_table[k]->bb_id] = 1;
        }
        check_level_exits(ci, l, l->outer, region, true);
    }
}

// The loop fields and bits of every block agree with the levels that list it.
void check_blocks(const loop_check &c, const std::vector<int32_t> &owner)
{
    MinfoT *minfo = c.minfo;
    for (int32_t b = 1; b < minfo->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        if (!Is_inloop_bbattr(bb)) {
            LOOP_VERIFY(owner[(size_t)b] < 0, "a block outside every loop is in no level");
            continue;
        }
        LOOP_VERIFY(0 <= bb->loop_id && bb->loop_id < minfo->n_loops, "0 <= loop_id && loop_id < n_loops");
        LOOP_VERIFY(owner[(size_t)b] == bb->loop_id, "a loop block is listed by its loop");
        LinfoT *l = minfo->loop_table[bb->loop_id];
        if (bb->attr & BBATTR_WITHIN_INVALID_LOOP) {
            LOOP_VERIFY(l->attr & LINFO_INVALID_LOOP, "Is_within_invalid_loop only in an invalid loop");
            continue;
        }
        LOOP_VERIFY(!(l->attr & LINFO_INVALID_LOOP), "a block of an invalid loop is marked so");
        LOOP_VERIFY(0 <= bb->nest_level && bb->nest_level < l->nest_level, "0 <= nest_level && nest_level < linfo->nest_level");
        auto holds = [&](const LattrT *a) {
            for (int32_t k = 0; k < a->n_bb; k++)
                if (a->bb_table[k] == bb)
                    return true;
            return false;
        };
        LOOP_VERIFY(holds(l->inner[bb->nest_level]), "the block is in the level of its nest_level");
        LOOP_VERIFY(bb->nest_level == 0 || !holds(l->inner[bb->nest_level - 1]),
                    "nest_level is the innermost level holding the block");
    }
}

} // namespace

namespace {

void verify_table(const loop_check &c)
{
    MinfoT *minfo = c.minfo;
    LOOP_VERIFY(minfo->n_bb <= minfo->bb_table_size, "n_bb <= bb_table_size");
    LOOP_VERIFY(0 <= minfo->n_loops && minfo->n_loops <= minfo->loop_table_size, "0 <= n_loops && n_loops <= loop_table_size");
    LOOP_VERIFY(minfo->n_loops == 0 || minfo->loop_table != nullptr, "loop_table != NULL");
    std::vector<int32_t> owner((size_t)minfo->n_bb, -1);
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        loop_check ci{minfo, i, c.fresh, c.numbered, c.after, c.transfer_region};
        check_record(ci, minfo->loop_table[i], owner);
    }
    if (c.fresh)
        check_invalid_exits(c);
    check_blocks(c, owner);
}

} // namespace

void jit_verify_loop_table(MinfoT *minfo, bool_t fresh)
{
    std::vector<uint8_t> tp = transfer_region(minfo);
    verify_table(loop_check{minfo, -1, fresh != FALSE, true, nullptr, &tp});
}

void jit_verify_loop_table_unnumbered(MinfoT *minfo, const char *after)
{
    std::vector<uint8_t> tp = transfer_region(minfo);
    verify_table(loop_check{minfo, -1, false, false, after, &tp});
}

void jit_dump_loops(FILE *fp, MinfoT *minfo)
{
    for (int32_t i = 0; minfo->loop_table != nullptr && i < minfo->n_loops; i++) {
        LinfoT *l = minfo->loop_table[i];
        fprintf(fp, "  LOOP %d attr=%08x nest_level=%d outside=%d\n", (int)i, l->attr, (int)l->nest_level,
                l->outside_linfo != nullptr ? (int)l->outside_linfo->loop_id : -1);
        for (int32_t k = levels_of(l) - 1; k >= 0; k--) {
            LattrT *a = level_of(l, k);
            std::vector<int32_t> ids;
            for (int32_t j = 0; j < a->n_bb; j++)
                ids.push_back(a->bb_table[j]->bb_id);
            std::sort(ids.begin(), ids.end());
            fprintf(fp, "    LEVEL %d top=%d ent=%d bot=%d bwd=%d pad=%d nexit=%d blocks={", (int)a->nest,
                    (int)a->top_index, (int)a->ent_index, (int)a->bot_index, (int)a->bwd_entry, (int)a->entry_pad,
                    (int)a->n_loop_exit_bb);
            for (size_t j = 0; j < ids.size(); j++)
                fprintf(fp, j == 0 ? "%d" : " %d", (int)ids[j]);
            fprintf(fp, "}");
            if (a->loop_exit_bb != nullptr) {
                fprintf(fp, " exits={");
                for (int32_t j = 0; j < a->n_loop_exit_bb; j++)
                    fprintf(fp, j == 0 ? "%d" : " %d", (int)a->loop_exit_bb[j]->bb_id);
                fprintf(fp, "}");
            }
            fprintf(fp, " pre={");
            for (BBlistT *e = a->pre_entry; e != nullptr; e = e->next)
                fprintf(fp, e == a->pre_entry ? "%d" : " %d", (int)e->bbattr->bb_id);
            fprintf(fp, "}\n");
        }
    }
}
