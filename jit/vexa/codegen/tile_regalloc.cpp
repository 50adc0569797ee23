// Loop and tile register allocation of locals: per loop, its int-class and floating locals
// ranked by weighted use and its constants; and the partition of the blocks into tiles (each
// outermost loop, and the stretches of blocks before, between and after them), each with its
// own ranked locals, recorded in the blocks' tile_id.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_loop.h"
#include "jit_stack.h"

namespace {

#define LOOP_BITS_CLEARED 0xBFFF7000u    // what a method without local tables keeps of a block's attr
#define LINFO_OUTERMOST 0x20u            // a loop built with no enclosing loop record

bool int_class(uint32_t a) { return (a & (LREG_INT_TYPE | LREG_REF_TYPE | LREG_LONG1_TYPE | LREG_LONG2_TYPE)) != 0; }
bool long_slot(uint32_t a) { return (a & (LREG_LONG1_TYPE | LREG_LONG2_TYPE)) != 0; }

} // namespace

void sort_local_tbl(MinfoT *minfo, int32_t n, localvarinfo *table, bool_t stable)
{
    (void)minfo;
    if (stable) {
        for (int32_t i = 1; i < n; i++) {
            localvarinfo v = table[i];
            int32_t j = i;
            while (j > 0 && table[j - 1].count < v.count) {
                table[j] = table[j - 1];
                j--;
            }
            table[j] = v;
        }
        return;
    }
    for (int32_t j = 0; j < n; j++) {
        int32_t best = j;
        for (int32_t k = j + 1; k < n; k++)
            if (table[k].count > table[best].count)
                best = k;
        if (best != j) {
            localvarinfo t = table[j];
            table[j] = table[best];
            table[best] = t;
        }
    }
}

void sort_and_split(MinfoT *minfo, localvarinfo *sum, int32_t n, localvarinfo *int_tbl, localvarinfo *fp_tbl,
                    int16_t *n_int, int16_t *n_fp)
{
    *n_int = *n_fp = 0;
    if (sum == nullptr || n == 0)
        return;
    bool has_long = false;
    for (int32_t k = 0; k < n; k++) {
        const localvarinfo *e = &sum[k];
        if (e->count == 0 || (e->attrib & LVAR_MONITOR_LONG))
            continue;
        localvarinfo v{(uint32_t)k, e->attrib, e->count, 0};
        uint32_t var_attrib = e->attrib;
        if (int_class(var_attrib)) {
            has_long |= long_slot(var_attrib);
            int_tbl[(*n_int)++] = v;
        } else {
            assert(is_LREG_FLOAT_TYPE(var_attrib) || is_LREG_DOUBLE1_TYPE(var_attrib) ||
                   is_LREG_DOUBLE2_TYPE(var_attrib));
            fp_tbl[(*n_fp)++] = v;
        }
    }
    sort_local_tbl(minfo, *n_int, int_tbl, has_long ? TRUE : FALSE);
    sort_local_tbl(minfo, *n_fp, fp_tbl, FALSE);
}

static void add_loop_locals_info(MinfoT *minfo, int32_t n, uint32_t factor, const localvarinfo *block_tbl,
                                 localvarinfo *loop_tbl)
{
    (void)minfo;
    if (block_tbl == nullptr)
        return;
    for (int32_t k = 0; k < n; k++) {
        if (block_tbl[k].count == 0)
            continue;
        loop_tbl[k].count += factor * block_tbl[k].count;
        loop_tbl[k].attrib |= block_tbl[k].attrib;
    }
}

static int16_t add_loop_const_info(MinfoT *minfo, int16_t n_const, uint32_t factor, const_info *loop_tbl,
                                   int16_t block_n, const const_info *block_tbl)
{
    if (block_tbl == nullptr)
        return n_const;
    for (int16_t k = 0; k < block_n; k++)
        n_const = put_const_tbl(minfo, n_const, loop_tbl, block_tbl[k].attrib, block_tbl[k].value,
                                (int32_t)factor * block_tbl[k].count, block_tbl[k].bbidx);
    return n_const;
}

JIT_Result_type loop_localreg_alloc(MinfoT *minfo)
{
    if (minfo->method_attrib & MATTR_NO_LOCAL_TABLES)
        return JIT_SUCCESS_RETURN;
    uint32_t nlocals = minfo->nlocals;
    localvarinfo *scratch = static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid_local, sizeof(localvarinfo) * nlocals));
    if (scratch == nullptr)
        return JIT_FAIL_RETURN;
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *lp = minfo->loop_table[i];
        memset(scratch, 0, sizeof(localvarinfo) * nlocals);
        localvarinfo *tbls = static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(localvarinfo) * 2 * (nlocals + 1)));
        const_info *consts = static_cast<const_info *>(jit_wmem_zalloc(minfo->wsid, sizeof(const_info) * N_CONST_TBL));
        if (tbls == nullptr || consts == nullptr)
            return JIT_FAIL_RETURN;
        int16_t n_const = 0;
        LattrT *outer = lp->outer;
        for (int32_t k = 0; outer != nullptr && k < outer->n_bb; k++) {
            BBattrT *bb = outer->bb_table[k];
            bb->attr |= BBATTR_TILE_MARK;
            add_loop_locals_info(minfo, (int32_t)nlocals, 1, bb->BB_locals_tbl, scratch);
            n_const = add_loop_const_info(minfo, n_const, 1, consts, bb->n_BB_const, bb->BB_const_tbl);
        }
        int16_t n_int, n_fp;
        sort_and_split(minfo, scratch, (int32_t)nlocals, tbls, tbls + nlocals + 1, &n_int, &n_fp);
        lp->n_int_locals = n_int;
        lp->n_fp_locals = n_fp;
        lp->int_local_tbl = tbls;
        lp->fp_local_tbl = tbls + nlocals + 1;
        lp->n_loop_const = n_const;
        lp->loop_const_tbl = consts;
    }
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Tiles

static int32_t gather_tile_bb(MinfoT *minfo, int32_t *list, BBattrT **bb_table, int32_t from, int32_t to)
{
    (void)minfo;
    int32_t m = 0;
    for (int32_t b = from; b <= to; b++)
        if (!(bb_table[b]->attr & BBATTR_NO_TILE))
            list[m++] = b;
    return m;
}

static void set_mark_tile_bb(BBattrT **bb_table, int32_t index, int32_t low, int32_t high)
{
    if (index < low || index > high)
        return;
    BBattrT *bb = bb_table[index];
    if (bb->attr & (BBATTR_NO_TILE | BBATTR_TILE_MARK))
        return;
    bb->attr |= BBATTR_TILE_MARK;
    for (int32_t s = 0; s < bb->n_fwd_entry; s++) {
        int32_t succ = bb->fwd_entry[s] < 0 ? -bb->fwd_entry[s] : bb->fwd_entry[s];
        set_mark_tile_bb(bb_table, succ, low, high);
    }
}

static int32_t split_tiles(MinfoT *minfo, int32_t *list, int32_t m, BBattrT **bb_table, int32_t *rest)
{
    (void)minfo;
    for (int32_t k = 0; k < m; k++)
        bb_table[list[k]]->attr &= ~BBATTR_TILE_MARK;
    set_mark_tile_bb(bb_table, list[0], list[0], list[m - 1]);
    int32_t kept = 0, moved = 0;
    for (int32_t k = 0; k < m; k++) {
        if (bb_table[list[k]]->attr & BBATTR_TILE_MARK)
            list[kept++] = list[k];
        else
            rest[moved++] = list[k];
    }
    return moved;
}

static void sum_tile_reg_info(MinfoT *minfo, BBattrT **bb_table, const int32_t *list, int32_t m, int32_t n,
                              localvarinfo *sum)
{
    (void)minfo;
    for (int32_t k = 0; k < m; k++) {
        const localvarinfo *t = bb_table[list[k]]->BB_locals_tbl;
        if (t == nullptr)
            continue;
        for (int32_t j = 0; j < n; j++) {
            sum[j].attrib |= t[j].attrib;
            sum[j].count += t[j].count;
        }
    }
}

static void set_tile_reg_info(MinfoT *minfo, BBattrT **bb_table, TileinfoT *tiles, const int32_t *list, int32_t m,
                              int32_t id, localvarinfo *int_tbl, localvarinfo *fp_tbl, int16_t n_int, int16_t n_fp)
{
    (void)minfo;
    for (int32_t k = 0; k < m; k++)
        bb_table[list[k]]->tile_id = id;
    tiles[id - 1] = {0, id, int_tbl, fp_tbl, n_int, n_fp, 0};
}

// One stretch tile from the blocks of `list`: summed, ranked and numbered `id`.
static JIT_Result_type make_stretch_tile(MinfoT *minfo, localvarinfo *sum, const int32_t *list, int32_t m,
                                         int32_t id, TileinfoT *tiles)
{
    uint32_t nlocals = minfo->nlocals;
    memset(sum, 0, sizeof(localvarinfo) * (nlocals > 0 ? nlocals : 1));
    sum_tile_reg_info(minfo, minfo->bb_table, list, m, (int32_t)nlocals, sum);
    localvarinfo *it = static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(localvarinfo) * (nlocals + 1)));
    localvarinfo *ft = static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(localvarinfo) * (nlocals + 1)));
    if (it == nullptr || ft == nullptr)
        return JIT_FAIL_RETURN;
    int16_t n_int, n_fp;
    sort_and_split(minfo, sum, (int32_t)nlocals, it, ft, &n_int, &n_fp);
    set_tile_reg_info(minfo, minfo->bb_table, tiles, list, m, id, it, ft, n_int, n_fp);
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type tile_reg_alloc(MinfoT *minfo, localvarinfo *method_lvar_tbl)
{
    BBattrT **bbt = minfo->bb_table;
    int32_t n_bb = minfo->n_bb;
    uint32_t nlocals = minfo->nlocals;
    if (minfo->method_attrib & MATTR_NO_LOCAL_TABLES) {
        for (int32_t b = 0; b < n_bb; b++) {
            bbt[b]->tile_id = 0;
            bbt[b]->attr &= LOOP_BITS_CLEARED;
        }
        minfo->n_tiles = 0;
        minfo->tile_table = nullptr;
        return JIT_SUCCESS_RETURN;
    }
    if (minfo->n_loops == 0) {
        TileinfoT *tile = static_cast<TileinfoT *>(jit_wmem_zalloc(minfo->wsid, sizeof(TileinfoT)));
        if (tile == nullptr)
            return JIT_FAIL_RETURN;
        if (minfo->maxstack != 0) {
            localvarinfo *it = static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(localvarinfo) * (nlocals + 1)));
            localvarinfo *ft = static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(localvarinfo) * (nlocals + 1)));
            if (it == nullptr || ft == nullptr)
                return JIT_FAIL_RETURN;
            int16_t n_int, n_fp;
            sort_and_split(minfo, method_lvar_tbl, (int32_t)nlocals, it, ft, &n_int, &n_fp);
            for (int32_t b = 0; b < n_bb - 1; b++)
                if (!(bbt[b]->attr & BBATTR_NO_TILE))
                    bbt[b]->tile_id = 1;
            bbt[0]->tile_id = 1;
            *tile = {0, 1, it, ft, n_int, n_fp, 0};
        } else {
            for (int32_t b = 0; b < n_bb; b++)
                if (!(bbt[b]->attr & BBATTR_NO_TILE))
                    bbt[b]->tile_id = 1;
            *tile = {0, 1, nullptr, nullptr, 0, 0, 0};
        }
        minfo->n_tiles = 1;
        minfo->tile_table = tile;
        return JIT_SUCCESS_RETURN;
    }

    localvarinfo *sum =
        static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid_local, sizeof(localvarinfo) * (nlocals > 0 ? nlocals : 1)));
    int32_t *la = static_cast<int32_t *>(jit_wmem_zalloc(minfo->wsid_local, sizeof(int32_t) * (size_t)n_bb));
    int32_t *lb = static_cast<int32_t *>(jit_wmem_zalloc(minfo->wsid_local, sizeof(int32_t) * (size_t)n_bb));
    TileinfoT *tiles = static_cast<TileinfoT *>(jit_wmem_zalloc(minfo->wsid_local, sizeof(TileinfoT) * (size_t)n_bb));
    if (sum == nullptr || la == nullptr || lb == nullptr || tiles == nullptr)
        return JIT_FAIL_RETURN;
    int32_t next_id = 1, start = 1;
    for (int32_t i = 0; i < minfo->n_loops; i++) {
        LinfoT *lp = minfo->loop_table[i];
        LattrT *outer = lp->outer;
        if (outer == nullptr)
            continue;
        int32_t top = outer->top_index, bot = outer->bot_index;
        if (lp->attr & LINFO_OUTERMOST) {
            if (next_id > n_bb)
                return JIT_FAIL_RETURN;
            for (int32_t k = 0; k < outer->n_bb; k++) {
                BBattrT *bb = outer->bb_table[k];
                if (!(bb->attr & BBATTR_NO_TILE))
                    bb->tile_id = next_id;
            }
            tiles[next_id - 1] = {0, next_id, lp->int_local_tbl, lp->fp_local_tbl, lp->n_int_locals,
                                  lp->n_fp_locals, 0};
            next_id++;
        }
        if (start <= bot) {
            int32_t m = gather_tile_bb(minfo, la, bbt, start, top - 1);
            if (m > 0) {
                int32_t moved = i == 0 ? 0 : split_tiles(minfo, la, m, bbt, lb);
                if (next_id + (moved > 0 ? 1 : 0) > n_bb)
                    return JIT_FAIL_RETURN;
                if (make_stretch_tile(minfo, sum, la, m - moved, next_id++, tiles) != JIT_SUCCESS_RETURN)
                    return JIT_FAIL_RETURN;
                if (moved > 0 && make_stretch_tile(minfo, sum, lb, moved, next_id++, tiles) != JIT_SUCCESS_RETURN)
                    return JIT_FAIL_RETURN;
            }
            start = bot + 1;
        }
    }
    int32_t m = gather_tile_bb(minfo, la, bbt, start, n_bb - 2);
    if (m > 0 && next_id > n_bb)
        return JIT_FAIL_RETURN;
    if (m > 0 && make_stretch_tile(minfo, sum, la, m, next_id++, tiles) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    minfo->n_tiles = next_id - 1;
    bbt[0]->tile_id = minfo->n_tiles;
    assert(minfo->n_tiles <= n_bb);
    TileinfoT *table = static_cast<TileinfoT *>(jit_wmem_zalloc(minfo->wsid, sizeof(TileinfoT) * (size_t)minfo->n_tiles));
    if (table == nullptr)
        return JIT_FAIL_RETURN;
    memcpy(table, tiles, sizeof(TileinfoT) * (size_t)minfo->n_tiles);
    minfo->tile_table = table;
    return JIT_SUCCESS_RETURN;
}
