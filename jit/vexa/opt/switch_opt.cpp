// The switch pass of the bytecode optimizer: rewrites switches of one case or one target, and
// replaces every switch that got a profile-ordered decision tree by the tree's blocks. The key
// of such a switch is stored once into a new local (the switch cache local) at the end of the
// switch block; each test of the tree reloads it.
#include <cassert>
#include <cstring>
#include <initializer_list>

#include "jit_bcopt.h"
#include "jit_jump_conditions.h"
#include "jit_mem.h"
#include "jit_quad.h"

namespace {

// attr and ext_attr bits a new block takes over from its switch block.
constexpr uint32_t INHERITED_ATTR = 0x3a203u;
constexpr uint32_t INHERITED_EXT_ATTR = 0x7000140u;
constexpr uint32_t BBEXT_STRONGLY_BIASED = 0x8000u;

bool has(uint32_t attr, uint32_t bit) { return (attr & bit) != 0; }
uint32_t kind(const SWdtreeT *e) { return e->_attr & SWDT_KIND_MASK; }

struct Generation {
    MinfoT *minfo;
    const SWOPTinfoT *info;
    int32_t first;         // index of the tree's first new block
    int32_t cache_local;
};

BBattrT *new_block(MinfoT *minfo, BBattrT *rec, const BBattrT *sw_bb, int32_t index)
{
    memset(rec, 0, sizeof(*rec));
    rec->try_region_no = sw_bb->try_region_no;
    rec->cfinfo_idx = (uint32_t)-1;
    rec->rsfs_idx = sw_bb->rsfs_idx;
    rec->attr = sw_bb->attr & INHERITED_ATTR;
    rec->ext_attr = sw_bb->ext_attr & INHERITED_EXT_ATTR;
    rec->loop_id = sw_bb->loop_id;
    rec->nest_level = sw_bb->nest_level;
    rec->mb = sw_bb->mb;
    rec->bb_id = index;
    minfo->bb_table[index] = rec;
    return rec;
}

CattrT load_cache(MinfoT *minfo, int32_t local)
{
    CattrT ca = new_switch_cattr(minfo);
    ca->attr = OPC_ILOAD;
    ca->u.h.idx1 = (uint16_t)local;
    return ca;
}

CattrT push_const(MinfoT *minfo, int32_t value)
{
    CattrT ca = new_switch_cattr(minfo);
    ca->attr = OPC_ICONST;
    ca->q.uraquad.reserved3.imm32 = (uint32_t)value;
    ca->q.uraquad.reserved2 |= TAG_OPC2_IMM_OPERAND;
    return ca;
}

CattrT compare(MinfoT *minfo, int32_t cond, BBidxT target)
{
    CattrT ca = new_switch_cattr(minfo);
    ca->attr = OPC_ICMP2;
    ca->u.h.idx1 = (uint16_t)cond;
    ca->e.ext_attr = (uintptr_t)target;
    return ca;
}

CattrT subtract(MinfoT *minfo)
{
    CattrT ca = new_switch_cattr(minfo);
    ca->attr = OPC_IOP2;
    ca->u.h.idx1 = OPB_SUB;
    return ca;
}

void set_code(MinfoT *minfo, BBattrT *bb, std::initializer_list<CattrT> code)
{
    const uint32_t n = (uint32_t)code.size();
    CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (n + 1) * sizeof(CattrT)));
    uint32_t i = 0;
    for (CattrT ca : code)
        table[i++] = ca;
    table[n] = nullptr;
    bb->ca_table = table;
    bb->ca_table_size = n;
    bb->n_code = n;
    minfo->n_code += (int32_t)n;
}

void set_successors(MinfoT *minfo, BBattrT *bb, std::initializer_list<BBidxT> succ)
{
    BBidxT *fwd = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, succ.size() * sizeof(BBidxT)));
    int32_t i = 0;
    for (BBidxT s : succ) {
        fwd[i++] = s;
        minfo->bb_table[s]->n_bwd_entry += 1;
    }
    bb->fwd_entry = fwd;
    bb->n_fwd_entry = i;
}

// One compare-and-branch block: cache local against `value` under `cond`, jumping to `jump`.
void test_block(Generation &g, BBattrT *bb, int32_t value, int32_t cond, BBidxT jump, BBidxT fall)
{
    set_code(g.minfo, bb, {load_cache(g.minfo, g.cache_local), push_const(g.minfo, value), compare(g.minfo, cond, jump)});
    set_successors(g.minfo, bb, {fall, jump});
}

BBidxT false_block(const Generation &g, const SWdtreeT *e)
{
    if (has(e->_attr, SWDT_TARGET_FALSE_NEXT))
        return g.first + e->_target.if_branch.false_target.next->_bb_index;
    return e->_target.if_branch.false_target.bbidx;
}

// The range tests: low <= key <= high (in range) or outside it, as one unsigned compare.
void range_block(Generation &g, BBattrT *bb, const SWdtreeT *e)
{
    const int32_t *key = g.info->key_table;
    const int32_t m = kind(e) == SWDT_TYPE_GAP ? 1 : 0;
    const int32_t low = (int32_t)((uint32_t)key[e->_value.key_value.key_index1] + (uint32_t)m);
    const int32_t high = (int32_t)((uint32_t)key[e->_value.key_value.key_index2] - (uint32_t)m);
    const BBidxT jump = e->_target.if_branch.true_target.bbidx, fall = false_block(g, e);
    if (low == high) {
        assert(kind(e) != SWDT_TYPE_OUT_OF_RANGE);
        test_block(g, bb, low, JMP_EQ, jump, fall);
        return;
    }
    const int32_t cond = kind(e) == SWDT_TYPE_OUT_OF_RANGE ? JMP_AB : JMP_BE;
    set_code(g.minfo, bb,
             {load_cache(g.minfo, g.cache_local), push_const(g.minfo, low), subtract(g.minfo),
              push_const(g.minfo, (int32_t)((uint32_t)high - (uint32_t)low)), compare(g.minfo, cond, jump)});
    set_successors(g.minfo, bb, {fall, jump});
}

// A low or high range: one compare that sends the range to a chain of equality tests, which
// ends in the element's true target (the default block).
void range_chain(Generation &g, BBattrT *const *blocks, const SWdtreeT *e)
{
    const int32_t *key = g.info->key_table;
    const int32_t k1 = e->_value.key_value.key_index1, k2 = e->_value.key_value.key_index2;
    const bool low = kind(e) == SWDT_TYPE_LOW_RANGE;
    const BBidxT chain = blocks[1]->bb_id;
    test_block(g, blocks[0], low ? key[k2 + 1] : key[k1], low ? JMP_LT : JMP_GT, chain, false_block(g, e));
    for (int32_t i = k1 + 1, j = 1; i <= k2; i++, j++) {
        const BBidxT fall = i == k2 ? e->_target.if_branch.true_target.bbidx : blocks[j + 1]->bb_id;
        test_block(g, blocks[j], key[i], JMP_EQ, g.info->fwd_entry[i], fall);
    }
}

void remaining_switch(Generation &g, BBattrT *bb, const SWdtreeT *sw, void *pair_table)
{
    const int32_t n = sw->_value.lup_info.n_pairs;
    const int32_t *ki = sw->_value.lup_info.key_index_table;
    const int32_t *key = g.info->key_table;
    const BBidxT *old = g.info->fwd_entry;
    const BBidxT dflt = old[0];
    if (n == 1) {
        test_block(g, bb, key[ki[1]], JMP_EQ, old[ki[1]], dflt);
        return;
    }
    CattrT ca = new_switch_cattr(g.minfo);
    ca->attr = OPC_SWITCH;
    int32_t n_succ;
    BBidxT *fwd;
    if ((g.info->attr & SWOPT_TABLESWITCH) && n > 4) {
        const int32_t low = key[ki[1]], high = key[ki[n]];
        n_succ = high - low + 2;
        fwd = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, g.minfo->wsid, (size_t)n_succ * sizeof(BBidxT)));
        fwd[0] = dflt;
        for (int32_t v = 1; v < n_succ; v++)
            fwd[v] = dflt;
        for (int32_t p = 1; p <= n; p++)
            fwd[key[ki[p]] - low + 1] = old[ki[p]];
        ca->u.h.idx1 = SWITCH_OP_TABLE;
        ca->e.minval = low;
        ca->ext_attr2 = (uintptr_t)(uint32_t)high;
    } else {
        n_succ = n + 1;
        fwd = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, g.minfo->wsid, (size_t)n_succ * sizeof(BBidxT)));
        fwd[0] = dflt;
        unsigned char *t = static_cast<unsigned char *>(pair_table);
        memset(t, 0, 8 + 8 * (size_t)n);
        for (int32_t p = 1; p <= n; p++) {
            assert(p == 1 || key[ki[p]] > key[ki[p - 1]]);
            fwd[p] = old[ki[p]];
            const uint32_t k = (uint32_t)key[ki[p]];
            unsigned char *word = t + 8 * p;   // 32-bit word 2p, big-endian
            word[0] = (unsigned char)(k >> 24);
            word[1] = (unsigned char)(k >> 16);
            word[2] = (unsigned char)(k >> 8);
            word[3] = (unsigned char)k;
        }
        ca->u.h.idx1 = SWITCH_OP_LOOKUP;
        ca->e.ext_attr = (uintptr_t)n;
        ca->ext_attr2 = (uintptr_t)t;
    }
    for (int32_t i = 0; i < n_succ; i++)
        g.minfo->bb_table[fwd[i]]->n_bwd_entry += 1;
    bb->fwd_entry = fwd;
    bb->n_fwd_entry = n_succ;
    set_code(g.minfo, bb, {load_cache(g.minfo, g.cache_local), ca});
    // the code generator's back-patch records of a dispatch, as the front end counts them
    g.minfo->n_jmp_table += 2 * n_succ + n_succ / 4 + 4;
}

// The pair table a remaining lookup switch needs, in code memory; null when it needs none.
bool pair_table_for(MinfoT *minfo, const SWOPTinfoT *info, void **table)
{
    *table = nullptr;
    const SWdtreeT *sw = info->default_switch;
    const int32_t n = sw->_value.lup_info.n_pairs;
    if (has(sw->_attr, SWDT_INVALIDATED) || n < 2 || ((info->attr & SWOPT_TABLESWITCH) && n > 4))
        return true;
    const size_t size = 8 + 8 * (size_t)n;
    jit_code_mem_alloc(table, &minfo->m_block_list, size);
    if (*table == nullptr)
        return false;
    jit_code_mem_partial_free(*table, static_cast<char *>(*table) + size);
    return true;
}

void gencattr_from_decision_tree(MinfoT *minfo, const SWOPTinfoT *info, BBattrT *sw_bb, CattrT *swp,
                                 int32_t cache_local, int32_t *next_free, void *pair_table)
{
    Generation g{minfo, info, *next_free, cache_local};
    const int32_t b = info->n_bb;
    BBattrT *recs = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)b * sizeof(BBattrT)));
    BBattrT **blocks = minfo->bb_table + g.first;
    for (int32_t j = 0; j < b; j++)
        new_block(minfo, &recs[j], sw_bb, g.first + j);
    int32_t cursor = 0;
    for (const SWdtreeT *e = info->dtree_root; e != nullptr; e = e->_next) {
        assert(e->_bb_index == cursor);
        BBattrT *bb = blocks[cursor];
        switch (kind(e)) {
        case SWDT_TYPE_EQ:
        case SWDT_TYPE_LT:
        case SWDT_TYPE_GT: {
            const int32_t cond = kind(e) == SWDT_TYPE_EQ ? JMP_EQ : kind(e) == SWDT_TYPE_LT ? JMP_LT : JMP_GT;
            test_block(g, bb, info->key_table[e->_value.key_value.key_index1], cond,
                       e->_target.if_branch.true_target.bbidx, false_block(g, e));
            cursor += 1;
            break;
        }
        case SWDT_TYPE_GAP:
        case SWDT_TYPE_KEY_RANGE:
        case SWDT_TYPE_OUT_OF_RANGE:
            range_block(g, bb, e);
            cursor += 1;
            break;
        case SWDT_TYPE_LOW_RANGE:
        case SWDT_TYPE_HIGH_RANGE:
            range_chain(g, blocks + cursor, e);
            cursor += e->_value.key_value.key_index2 - e->_value.key_value.key_index1 + 1;
            break;
        default:
            assert(kind(e) == SWDT_TYPE_SWITCH);
            remaining_switch(g, bb, e, pair_table);
            cursor += 1;
            break;
        }
        if (has(e->_attr, SWDT_LIKELY))
            bb->attr |= BBATTR_PRIOR_JUMP_PATH;
        if (has(e->_attr, SWDT_VERY_LIKELY))
            bb->ext_attr |= BBEXT_STRONGLY_BIASED;
    }
    assert(cursor == b);

    // The switch becomes the store of its key into the cache local; the block leads to the tree.
    CattrT sw = *swp;
    const int32_t pc = sw->q.uraquad.u1.s1.data19.pc;
    const uint16_t bc_pos = sw->bc_pos;
    clear_cattr(sw, pc);
    sw->bc_pos = bc_pos;
    sw->attr = OPC_ISTORE;
    sw->u.h.idx1 = (uint16_t)cache_local;
    sw_bb->n_fwd_entry = 1;
    sw_bb->fwd_entry[0] = g.first;
    blocks[0]->n_bwd_entry += 1;
    *next_free = g.first + b;
}

} // namespace

void unlink_switch(BBattrT *bb, MinfoT *minfo)
{
    for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
        BBattrT *s = minfo->bb_table[bb->fwd_entry[i]];
        s->n_bwd_entry -= 1;
        s->attr &= ~BBATTR_SWITCH_TARGET;
    }
}

void execute_hot_sw_to_if(MinfoT *minfo, SWOPTinfoT *list, int32_t cache_local)
{
    BBattrT *term = minfo->bb_table[minfo->n_bb - 1];
    int32_t next_free = term->bb_id;
    for (SWOPTinfoT *info = list; info != nullptr; info = info->next) {
        BBattrT *bb = minfo->bb_table[info->bb_index];
        CattrT *last = &bb->ca_table[bb->n_code - 1];
        assert(Get_OPC(*last) == OPC_SWITCH);
        void *pair_table;
        if (!pair_table_for(minfo, info, &pair_table))
            continue;   // no code memory for the table: the switch stays as it is
        unlink_switch(bb, minfo);
        gencattr_from_decision_tree(minfo, info, bb, last, cache_local, &next_free, pair_table);
    }
    relink_terminal_link(minfo, term, next_free);
    minfo->n_bb = next_free + 1;
}

void switch_optimization(MinfoT *minfo)
{
    jit_wmem_clear(minfo->wsid_local);
    int32_t n_inc_bb = 0;
    SWOPTinfoT *list = collect_converted_switch(minfo, &n_inc_bb);
    if (list != nullptr) {
        const int32_t cache_local = minfo->nlocals;
        minfo->nlocals = jit_local_count(minfo, minfo->nlocals + 1u, "the switch's cache local");
        minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + 1u, "the switch's cache local");
        bool_t regenerate = FALSE;
        table_expansion(minfo, n_inc_bb, 0, 0, 0, 0, 0, FALSE, &regenerate);
        execute_hot_sw_to_if(minfo, list, cache_local);
    }
    jit_wmem_reset(minfo->wsid_local);
}
