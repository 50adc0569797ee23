// Profile-ordered decision trees of switches: the cases (and, for a lookup switch, the ranges
// of default outcomes) that the interpreter's profile shows as frequent are pulled out in front
// of the switch as compare-and-branch tests, most profitable first, while a cost model of the
// dispatch says that each test pays; what is left stays a smaller switch or one last test.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "jit_bcopt.h"

namespace {

constexpr int32_t MIN_TEST_COUNT = 5;
constexpr double MISPREDICTION = 20.0;
// The code generator's own price of a remaining switch beside its compares: the block of many
// successors leaves every live register in the state its targets expect (the moves and the jump
// of a target's linkage), which a test with one fall-through does not.
constexpr double SWITCH_LINKAGE = 4.0;
// Remaining switches the code generator dispatches by compares (table entries, lookup pairs):
// their keys cost no less there than as tests, and they leave the linkage behind.
constexpr int32_t COMPARED_TABLESWITCH = 4;
constexpr int32_t COMPARED_LOOKUPSWITCH = 8;

// The work state of one switch's tree.
struct TreeWork {
    MinfoT *minfo;
    BBattrT *bb;
    bool table;
    int32_t nkey;
    uint16_t *count;       // by key index (lookup: from -(nkey + 1))
    SWdtreeT **idx2dte;    // the element standing for each key index, same indexing
    int32_t *key;          // key values by key index 1..nkey
    uint32_t n_exec;
    uint32_t n_default;
    SWdtreeT *sw;          // the switch element
    int32_t rest_low, rest_high, rest_npairs, rest_total;
};

bool has(uint32_t attr, uint32_t bit) { return (attr & bit) != 0; }
uint32_t kind(const SWdtreeT *e) { return e->_attr & SWDT_KIND_MASK; }
bool selected_at(const TreeWork &w, int32_t i) { return w.idx2dte[i] != nullptr && has(w.idx2dte[i]->_attr, SWDT_SELECTED); }
bool unselected_at(const TreeWork &w, int32_t i) { return !selected_at(w, i); }

int32_t rest_cost(const TreeWork &w, int32_t npairs, int32_t low, int32_t high)
{
    return w.table ? get_default_cost_of_tableswitch(high - low + 1)
                   : get_default_cost_of_lookupswitch(npairs, low, high, w.key);
}

// What the code generator pays for a remaining table switch of `entries` entries: its compares
// and its linkage, and, once it dispatches through its table (more than four entries), the
// indirect jump's misprediction whenever the outcome is not the most frequent one among those
// left to the switch: the outcomes (the default, index 0, among them) that no selected test
// takes, less the key indices excl_lo to excl_hi, out of `total` executions.
double table_rest_cost(const TreeWork &w, int32_t entries, int32_t excl_lo, int32_t excl_hi, int32_t total)
{
    if (entries <= 0)
        return 0.0;
    const double compares = get_default_cost_of_tableswitch(entries) + SWITCH_LINKAGE;
    if (entries <= COMPARED_TABLESWITCH || total <= 0)
        return compares;
    uint32_t most = 0;
    for (int32_t i = 0; i <= w.nkey; i++)
        if ((i < excl_lo || i > excl_hi) && unselected_at(w, i))
            most = std::max<uint32_t>(most, w.count[i]);
    const double share = std::min(1.0, (double)most / total);
    return compares + MISPREDICTION * (1.0 - share);
}

double gain_of(double cost_orig, int32_t cost_cmp, double cost_false, int32_t cost_true, double p)
{
    return cost_orig - cost_cmp - cost_false + p * (cost_false - MISPREDICTION - cost_true) + MISPREDICTION * p * p;
}

SWdtreeT *false_next(const SWdtreeT *e)
{
    return has(e->_attr, SWDT_TARGET_FALSE_NEXT) ? e->_target.if_branch.false_target.next : nullptr;
}

// ---- the switch element's table of remaining key indices ----

void drop_keys(SWdtreeT *sw, int32_t s, int32_t t)
{
    int32_t &n = sw->_value.lup_info.n_pairs;
    int32_t *k = sw->_value.lup_info.key_index_table;
    if (n == 0 || t < s)
        return;
    int32_t out = 1;
    for (int32_t p = 1; p <= n; p++)
        if (k[p] < s || k[p] > t)
            k[out++] = k[p];
    n = out - 1;
    if (n == 0)
        sw->_attr |= SWDT_INVALIDATED;
}

void merge_a_test_to_default_switch(SWdtreeT *sw, int32_t key_index)
{
    if (has(sw->_attr, SWDT_INVALIDATED)) {
        sw->_attr &= ~SWDT_INVALIDATED;
        sw->_attr |= SWDT_SELECTED;
    }
    int32_t &n = sw->_value.lup_info.n_pairs;
    int32_t *k = sw->_value.lup_info.key_index_table;
    int32_t p = n + 1;
    while (p > 1 && k[p - 1] > key_index) {
        k[p] = k[p - 1];
        p--;
    }
    k[p] = key_index;
    n += 1;
}

void merge_decision_tree_element(TreeWork &w, SWdtreeT *m, int32_t s, int32_t t)
{
    for (int32_t i = s; i <= t; i++) {
        if (w.idx2dte[i] != nullptr) {
            w.idx2dte[i]->_attr &= ~SWDT_SELECTED;
            w.idx2dte[i]->_attr |= SWDT_INVALIDATED;
        }
    }
    drop_keys(w.sw, s, t);
    for (int32_t i = s; i <= t; i++)
        w.idx2dte[i] = m;
}

void merge_decision_tree_element_including_default_range(TreeWork &w, SWdtreeT *m, int32_t s, int32_t t)
{
    for (int32_t i = s; i <= t; i++) {
        SWdtreeT *d = w.idx2dte[-i];
        if (d != nullptr && d != m) {
            d->_attr &= ~SWDT_SELECTED;
            d->_attr |= SWDT_INVALIDATED;
        }
    }
    drop_keys(w.sw, s + 1, t);
    w.idx2dte[-s] = m;
    for (int32_t i = s + 1; i <= t; i++) {
        w.idx2dte[-i] = m;
        if (!(w.idx2dte[i] != nullptr && has(w.sw->_attr, SWDT_SELECTED)))
            w.idx2dte[i] = m;
    }
}

// ---- the chain order ----

// The tests of the chain in order (the switch element, which stays last, not among them).
std::vector<SWdtreeT *> chain_tests(SWdtreeT *first)
{
    std::vector<SWdtreeT *> v;
    for (SWdtreeT *e = first; e != nullptr && !has(e->_attr, SWDT_NO_TEST); e = false_next(e))
        v.push_back(e);
    return v;
}

void relink(SWdtreeT **first, std::vector<SWdtreeT *> &v, SWlinkT tail, bool tail_is_next)
{
    for (size_t j = 0; j + 1 < v.size(); j++) {
        v[j]->_attr |= SWDT_TARGET_FALSE_NEXT;
        v[j]->_target.if_branch.false_target.next = v[j + 1];
    }
    SWdtreeT *last = v.back();
    last->_target.if_branch.false_target = tail;
    if (tail_is_next)
        last->_attr |= SWDT_TARGET_FALSE_NEXT;
    else
        last->_attr &= ~SWDT_TARGET_FALSE_NEXT;
    *first = v.front();
}

void sort_switch_decision_tree_by_cost_test(SWdtreeT **first)
{
    std::vector<SWdtreeT *> v = chain_tests(*first);
    if (v.size() < 2)
        return;
    SWlinkT tail = v.back()->_target.if_branch.false_target;
    bool tail_is_next = has(v.back()->_attr, SWDT_TARGET_FALSE_NEXT);
    std::stable_sort(v.begin(), v.end(), [](const SWdtreeT *a, const SWdtreeT *b) { return a->_cost_test > b->_cost_test; });
    relink(first, v, tail, tail_is_next);
}

// Drops the invalidated tests; when the remaining switch dispatches nothing the last test falls
// to the default block, and trailing tests that lead there either way go (never the first).
void remove_invalidated_decision_tree_element(SWdtreeT **first, const BBidxT *fwd_entry, SWdtreeT *sw)
{
    std::vector<SWdtreeT *> v;
    for (SWdtreeT *e : chain_tests(*first))
        if (!has(e->_attr, SWDT_INVALIDATED))
            v.push_back(e);
    if (v.empty()) {
        *first = has(sw->_attr, SWDT_INVALIDATED) ? nullptr : sw;
        return;
    }
    SWlinkT tail;
    if (!has(sw->_attr, SWDT_INVALIDATED)) {
        tail.next = sw;
        relink(first, v, tail, true);
        return;
    }
    tail.bbidx = fwd_entry[0];
    // A range test also dispatches the keys of its own chain: it is never dropped here.
    while (v.size() > 1) {
        SWdtreeT *last = v.back();
        if ((kind(last) & (SWDT_TYPE_LOW_RANGE | SWDT_TYPE_HIGH_RANGE)) != 0 ||
            last->_target.if_branch.true_target.bbidx != tail.bbidx)
            break;
        v.pop_back();
    }
    relink(first, v, tail, false);
}

// ---- the initial chain ----

void sort_index_table_by_count(int32_t *idx, int32_t n, const uint16_t *count)
{
    std::stable_sort(idx, idx + n, [count](int32_t a, int32_t b) { return count[a] > count[b]; });
}

void set_test(SWdtreeT *e, uint32_t type, int32_t cost_cmp, int32_t k1, int32_t k2, BBidxT target)
{
    e->_attr |= type;
    e->_cost_cmp = cost_cmp;
    e->_value.key_value.key_index1 = k1;
    e->_value.key_value.key_index2 = k2;
    e->_target.if_branch.true_target.bbidx = target;
}

SWdtreeT *init_switch_dtree(TreeWork &w)
{
    std::vector<int32_t> idx;
    for (int32_t i = 1; i <= w.nkey; i++)
        if (w.count[i] != 0)
            idx.push_back(i);
    if (w.table) {
        if (w.count[0] != 0)
            idx.push_back(0);
    } else if (w.nkey > 3) {
        for (int32_t i = 0; i >= -w.nkey; i--)
            if (w.count[i] != 0)
                idx.push_back(i);
    }
    if (idx.empty() || w.n_exec == 0)
        return nullptr;
    sort_index_table_by_count(idx.data(), (int32_t)idx.size(), w.count);
    const int32_t num = (int32_t)idx.size();
    SWdtreeT *e = static_cast<SWdtreeT *>(jit_wmem_alloc(TRUE, w.minfo->wsid_local, (size_t)(num + 1) * sizeof(SWdtreeT)));
    memset(e, 0, (size_t)(num + 1) * sizeof(SWdtreeT));
    const BBidxT dflt = w.bb->fwd_entry[0];
    int32_t rest_low = 1, rest_high = w.nkey, npairs_rest = w.nkey;
    for (int32_t j = 0; j < num; j++) {
        const int32_t x = idx[(size_t)j];
        w.idx2dte[x] = &e[j];
        e[j]._attr = SWDT_TARGET_FALSE_NEXT;
        e[j]._target.if_branch.false_target.next = &e[j + 1];
        e[j]._mmi_count = w.count[x];
        e[j]._probability = (float)((double)w.count[x] / w.n_exec);
        if (x > 0) {
            set_test(&e[j], SWDT_TYPE_EQ, 1, x, 0, w.bb->fwd_entry[x]);
            if (npairs_rest > 0) {
                if (x == rest_low) {
                    while (rest_low <= w.nkey && w.idx2dte[rest_low] != nullptr)
                        rest_low++;
                } else if (x == rest_high) {
                    while (rest_high >= 1 && w.idx2dte[rest_high] != nullptr)
                        rest_high--;
                }
                npairs_rest -= 1;
            }
        } else if (x == 0 && w.table) {
            set_test(&e[j], SWDT_TYPE_OUT_OF_RANGE, 2, 1, w.nkey, dflt);
        } else if (x == 0) {
            set_test(&e[j], SWDT_TYPE_LT, 1, 1, 0, dflt);
        } else if (x == -w.nkey) {
            set_test(&e[j], SWDT_TYPE_GT, 1, w.nkey, 0, dflt);
        } else {
            set_test(&e[j], SWDT_TYPE_GAP, 2, -x, -x + 1, dflt);
        }
        e[j]._cost_test = e[j]._probability / (float)e[j]._cost_cmp;
    }
    SWdtreeT *sw = &e[num];
    sw->_attr = SWDT_TYPE_SWITCH | SWDT_NO_TEST;
    sw->_cost_test = -1.0f;
    int32_t *keys = static_cast<int32_t *>(jit_wmem_alloc(TRUE, w.minfo->wsid_local, (size_t)(w.nkey + 1) * sizeof(int32_t)));
    keys[0] = 0;
    int32_t n = 0;
    for (int32_t i = rest_low; i <= rest_high && npairs_rest > 0; i++)
        if (w.count[i] == 0)
            keys[++n] = i;
    assert(n == npairs_rest);
    sw->_value.lup_info.n_pairs = n;
    sw->_value.lup_info.key_index_table = keys;
    if (npairs_rest == 0)
        sw->_attr |= SWDT_INVALIDATED;
    w.sw = sw;
    SWdtreeT *first = &e[0];
    sort_switch_decision_tree_by_cost_test(&first);
    return first;
}

// ---- selection ----

void key_range_merge(TreeWork &w, SWdtreeT *e, double cost_orig, int32_t &next_low, int32_t &next_high,
                     int32_t &next_npairs)
{
    const int32_t k = e->_value.key_value.key_index1;
    const BBidxT target = w.bb->fwd_entry[k];
    int32_t merged = e->_mmi_count, lo = k, hi = k;
    while (lo > 1 && w.key[lo - 1] == (int32_t)((uint32_t)w.key[lo] - 1u) && w.bb->fwd_entry[lo - 1] == target &&
           unselected_at(w, lo - 1)) {
        lo--;
        merged += w.count[lo];
    }
    while (hi < w.nkey && w.key[hi + 1] == (int32_t)((uint32_t)w.key[hi] + 1u) && w.bb->fwd_entry[hi + 1] == target &&
           unselected_at(w, hi + 1)) {
        hi++;
        merged += w.count[hi];
    }
    if (!(lo < hi && merged > e->_mmi_count))
        return;
    const float merged_prob = (float)((double)merged / w.n_exec);
    const bool low_moved = lo <= w.rest_low && w.rest_low <= hi;
    const bool high_moved = lo <= w.rest_high && w.rest_high <= hi;
    if (low_moved)
        next_low = hi + 1;
    if (high_moved)
        next_high = lo - 1;
    double cost_false = 0;
    if (next_high >= next_low) {
        if (low_moved) {
            while (next_low <= w.nkey && selected_at(w, next_low))
                next_low++;
        } else if (high_moved) {
            while (next_high > 0 && selected_at(w, next_high))
                next_high--;
        }
        for (int32_t i = lo; i <= hi; i++)
            if (unselected_at(w, i))
                next_npairs--;
        cost_false = w.table ? table_rest_cost(w, next_high - next_low + 1, lo, hi, w.rest_total - merged)
                             : rest_cost(w, next_npairs, next_low, next_high);
    }
    const double p = (double)merged / w.rest_total;
    if (!(gain_of(cost_orig, 2, cost_false, 0, p) > 0.0))
        return;
    if (lo <= k - 1)
        merge_decision_tree_element(w, e, lo, k - 1);
    if (k + 1 <= hi)
        merge_decision_tree_element(w, e, k + 1, hi);
    e->_attr = (e->_attr & ~SWDT_KIND_MASK) | SWDT_TYPE_KEY_RANGE;
    e->_value.key_value.key_index1 = lo;
    e->_value.key_value.key_index2 = hi;
    e->_mmi_count = merged;
    e->_probability = merged_prob;
    e->_cost_cmp = 2;
    e->_cost_test = merged_prob / 2;
    w.rest_low = next_low;
    w.rest_high = next_high;
    w.rest_npairs = next_npairs;
}

void low_default_range_merge(TreeWork &w, SWdtreeT *e, double cost_orig, int32_t next_low, int32_t next_npairs)
{
    assert(e->_value.key_value.key_index1 == 1);
    int32_t true_cost = 1, merged = e->_mmi_count, r = 0;
    float total = e->_probability;
    while (r <= w.nkey) {
        const int32_t i = r + 1;
        if (i > w.nkey || w.idx2dte[-i] == nullptr || selected_at(w, -i))
            break;
        SWdtreeT *ke = w.idx2dte[i];
        if (ke != nullptr && !has(ke->_attr, SWDT_SELECTED) && ke->_probability > 0.03f)
            break;
        if (unselected_at(w, i))
            true_cost++;
        if (ke != nullptr) {
            total += ke->_probability;
            merged += ke->_mmi_count;
        }
        total += w.idx2dte[-i]->_probability;
        merged += w.idx2dte[-i]->_mmi_count;
        r++;
    }
    if (!(r > 0 && r < (w.nkey >> 1)))
        return;
    if (r >= w.rest_low) {
        for (int32_t i = w.rest_low; i <= r; i++)
            if (unselected_at(w, i))
                next_npairs--;
        next_low = r + 1;
        while (next_low <= w.nkey && selected_at(w, next_low))
            next_low++;
    }
    const int32_t cost_false = next_low > w.rest_high ? 0 : rest_cost(w, next_npairs, next_low, w.rest_high);
    const double p = (double)merged / w.rest_total;
    if (!(gain_of(cost_orig, 1, cost_false, true_cost, p) > 0.0))
        return;
    merge_decision_tree_element_including_default_range(w, e, 0, r);
    e->_attr = (e->_attr & ~SWDT_KIND_MASK) | SWDT_TYPE_LOW_RANGE;
    e->_value.key_value.key_index1 = 0;
    e->_value.key_value.key_index2 = r;
    e->_mmi_count = merged;
    e->_probability = total;
    e->_cost_true = true_cost;
    e->_cost_test = total / (float)e->_cost_cmp;
    w.rest_low = next_low;
    w.rest_npairs = next_npairs;
}

void high_default_range_merge(TreeWork &w, SWdtreeT *e, double cost_orig, int32_t next_high, int32_t next_npairs)
{
    assert(e->_value.key_value.key_index1 == w.nkey);
    int32_t true_cost = 1, merged = e->_mmi_count, r = w.nkey;
    float total = e->_probability;
    while (r > 0) {
        const int32_t i = r - 1;
        if (w.idx2dte[-i] == nullptr || selected_at(w, -i))
            break;
        SWdtreeT *ke = w.idx2dte[r];
        if (ke != nullptr && !has(ke->_attr, SWDT_SELECTED) && ke->_probability > 0.03f)
            break;
        if (unselected_at(w, r))
            true_cost++;
        if (ke != nullptr) {
            total += ke->_probability;
            merged += ke->_mmi_count;
        }
        total += w.idx2dte[-i]->_probability;
        merged += w.idx2dte[-i]->_mmi_count;
        r--;
    }
    if (!(r < w.nkey && r >= (w.nkey >> 1)))
        return;
    if (r <= w.rest_high) {
        for (int32_t i = w.rest_high; i >= r + 1; i--)
            if (unselected_at(w, i))
                next_npairs--;
        next_high = r;
        while (next_high > 0 && selected_at(w, next_high))
            next_high--;
    }
    const int32_t cost_false = next_high < w.rest_low ? 0 : rest_cost(w, next_npairs, w.rest_low, next_high);
    const double p = (double)merged / w.rest_total;
    if (!(gain_of(cost_orig, 1, cost_false, true_cost, p) > 0.0))
        return;
    merge_decision_tree_element_including_default_range(w, e, r, w.nkey);
    e->_attr = (e->_attr & ~SWDT_KIND_MASK) | SWDT_TYPE_HIGH_RANGE;
    e->_value.key_value.key_index1 = r;
    e->_value.key_value.key_index2 = w.nkey;
    e->_mmi_count = merged;
    e->_probability = total;
    e->_cost_true = true_cost;
    e->_cost_test = total / (float)e->_cost_cmp;
    w.rest_high = next_high;
    w.rest_npairs = next_npairs;
}

// Whether one test element pays; an accepted one narrows the remaining switch.
bool select_element(TreeWork &w, SWdtreeT *e)
{
    // The switch as it stands, e's outcomes still among its own.
    const double cost_orig = w.table ? table_rest_cost(w, w.rest_high - w.rest_low + 1, 1, 0, w.rest_total)
                                     : rest_cost(w, w.rest_npairs, w.rest_low, w.rest_high);
    e->_attr |= SWDT_SELECTED;
    int32_t next_low = w.rest_low, next_high = w.rest_high, next_npairs = w.rest_npairs;
    double cost_false = cost_orig;
    const bool eq = kind(e) == SWDT_TYPE_EQ;
    const int32_t k = e->_value.key_value.key_index1;
    if (eq) {
        if (k == w.rest_low) {
            next_low = k + 1;
            while (next_low <= w.nkey && selected_at(w, next_low))
                next_low++;
        }
        if (k == w.rest_high) {
            next_high = k - 1;
            while (next_high > 0 && selected_at(w, next_high))
                next_high--;
        }
        next_npairs = w.rest_npairs - 1;
        cost_false = w.table ? table_rest_cost(w, next_high - next_low + 1, k, k, w.rest_total - e->_mmi_count)
                             : get_default_cost_of_lookupswitch(next_npairs, w.rest_low, w.rest_high, w.key);
    }
    // A test that does not pay goes back to the remaining switch: its key counts there again
    // for the tests after it, so that no run of rejected keys seems to empty the switch.
    const double p = (double)e->_mmi_count / w.rest_total;
    if (e->_mmi_count < MIN_TEST_COUNT || !(gain_of(cost_orig, e->_cost_cmp, cost_false, e->_cost_true, p) > 0.0)) {
        e->_attr &= ~SWDT_SELECTED;
        if (eq)
            merge_a_test_to_default_switch(w.sw, k);
        e->_attr |= SWDT_INVALIDATED;
        return false;
    }
    w.rest_low = next_low;
    w.rest_high = next_high;
    w.rest_npairs = next_npairs;
    if (eq)
        key_range_merge(w, e, cost_orig, next_low, next_high, next_npairs);
    if (!w.table && w.n_default >= w.n_exec - (w.n_exec >> 3)) {
        if (kind(e) == SWDT_TYPE_LT)
            low_default_range_merge(w, e, cost_orig, next_low, next_npairs);
        else if (kind(e) == SWDT_TYPE_GT)
            high_default_range_merge(w, e, cost_orig, next_high, next_npairs);
    }
    w.rest_total -= e->_mmi_count;
    if (e->_probability > 0.8f)
        e->_attr |= SWDT_LIKELY | SWDT_LIKELY_JUMP;
    if (e->_probability > 0.95f)
        e->_attr |= SWDT_VERY_LIKELY;
    return true;
}

bool switch_has_key(const SWdtreeT *sw, int32_t k)
{
    const int32_t n = sw->_value.lup_info.n_pairs;
    const int32_t *keys = sw->_value.lup_info.key_index_table;
    for (int32_t p = 1; p <= n; p++)
        if (keys[p] == k)
            return true;
    return false;
}

// After the selection: a remaining switch that the code generator dispatches by compares anyway
// gives the keys that went back to it as tests (each still frequent enough for one): the same
// compares, without the switch's linkage. True when it gave any.
bool give_compared_rest_to_tests(TreeWork &w, SWdtreeT *root)
{
    const int32_t left = w.table ? w.rest_high - w.rest_low + 1 : w.rest_npairs;
    if (left <= 0 || left > (w.table ? COMPARED_TABLESWITCH : COMPARED_LOOKUPSWITCH))
        return false;
    bool any = false;
    for (SWdtreeT *e = root; e != nullptr && !has(e->_attr, SWDT_NO_TEST); e = false_next(e)) {
        const int32_t k = e->_value.key_value.key_index1;
        if (kind(e) != SWDT_TYPE_EQ || !has(e->_attr, SWDT_INVALIDATED) || e->_mmi_count < MIN_TEST_COUNT ||
            w.idx2dte[k] != e || !switch_has_key(w.sw, k))
            continue;
        e->_attr = (e->_attr & ~SWDT_INVALIDATED) | SWDT_SELECTED;
        drop_keys(w.sw, k, k);
        any = true;
    }
    return any;
}

} // namespace

int32_t get_default_cost_of_tableswitch(int32_t n_entries)
{
    return n_entries <= 4 ? (n_entries + 1) >> 1 : 6;
}

int32_t get_default_cost_of_lookupswitch(int32_t n_pairs, int32_t low, int32_t high, const int32_t *key_table)
{
    if (n_pairs <= 8)
        return (n_pairs + 1) >> 1;
    const int32_t range = (int32_t)((uint32_t)key_table[high] - (uint32_t)key_table[low] + 1u);
    if (range > 0 && n_pairs * 100 / range > 66)
        return 6;
    int32_t cost = 0, p = n_pairs;
    while (p > 8) {
        p = (p + 1) >> 1;
        cost++;
    }
    if (p > 1)
        cost += (p + 1) >> 1;
    return cost;
}

int32_t decide_generatioal_order(SWdtreeT *first)
{
    int32_t blocks = 0;
    for (SWdtreeT *e = first; e != nullptr; e = e->_next) {
        e->_next = has(e->_attr, SWDT_NO_TEST) ? nullptr : false_next(e);
        e->_bb_index = blocks;
        if (kind(e) == SWDT_TYPE_LOW_RANGE || kind(e) == SWDT_TYPE_HIGH_RANGE)
            blocks += e->_value.key_value.key_index2 - e->_value.key_value.key_index1 + 1;
        else
            blocks += 1;
    }
    return blocks;
}

SWOPTinfoT *switch_decision_tree_creation(BBattrT *bb, CattrT *swp, MEM_CTR_ID_T pool, MinfoT *minfo)
{
    CattrT sw = *swp;
    TreeWork w{};
    w.minfo = minfo;
    w.bb = bb;
    w.table = sw->u.h.idx1 == SWITCH_OP_TABLE;
    w.nkey = bb->n_fwd_entry - 1;
    const int32_t n = bb->n_fwd_entry;
    if (countMmiTrace_switch(bb->mb, sw->u2.sw_opc, w.nkey) == 0)
        return nullptr;
    w.key = static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid_local, (size_t)n * sizeof(int32_t)));
    const int32_t slots = w.table ? n : 2 * n, base = w.table ? 0 : n;
    w.count = static_cast<uint16_t *>(jit_wmem_alloc(TRUE, pool, (size_t)slots * sizeof(uint16_t))) + base;
    w.idx2dte = static_cast<SWdtreeT **>(jit_wmem_alloc(TRUE, pool, (size_t)slots * sizeof(SWdtreeT *))) + base;
    memset(w.count - base, 0, (size_t)slots * sizeof(uint16_t));
    memset(w.idx2dte - base, 0, (size_t)slots * sizeof(SWdtreeT *));
    int32_t executed = 0;
    decodeMmiTrace_switch(bb->mb, sw->u2.sw_opc, w.nkey, &executed, &w.n_exec, &w.n_default, w.count, w.key);

    SWdtreeT *root = init_switch_dtree(w);
    if (root == nullptr)
        return nullptr;
    w.rest_low = 1;
    w.rest_high = w.nkey;
    w.rest_npairs = w.nkey;
    w.rest_total = (int32_t)w.n_exec;
    bool accepted = false;
    for (SWdtreeT *e = root; e != nullptr; e = false_next(e)) {
        if (has(e->_attr, SWDT_INVALIDATED) || has(e->_attr, SWDT_NO_TEST))
            continue;
        if (select_element(w, e))
            accepted = true;
    }
    if (give_compared_rest_to_tests(w, root))
        accepted = true;
    if (!accepted)
        return nullptr;
    remove_invalidated_decision_tree_element(&root, bb->fwd_entry, w.sw);
    if (root == nullptr || root == w.sw)
        return nullptr;
    sort_switch_decision_tree_by_cost_test(&root);
    SWOPTinfoT *info = static_cast<SWOPTinfoT *>(jit_wmem_alloc(TRUE, minfo->wsid_local, sizeof(SWOPTinfoT)));
    memset(info, 0, sizeof(*info));
    info->n_bb = decide_generatioal_order(root);
    info->bb_index = bb->bb_id;
    info->attr = w.table ? SWOPT_TABLESWITCH : 0;
    info->key_table = w.key;
    info->fwd_entry = bb->fwd_entry;
    info->dtree_root = root;
    info->default_switch = w.sw;
    return info;
}

SWOPTinfoT *collect_converted_switch(MinfoT *minfo, int32_t *n_inc_bb)
{
    MEM_CTR_ID_T pool = jit_wmem_init(JIT_WMEM_PIECE_SIZE, FALSE);
    SWOPTinfoT *list = nullptr;
    bool rewritten = false;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb) || bb->n_fwd_entry == 1)
            continue;
        assert(bb->n_code >= 1 && bb->n_fwd_entry >= 1);
        CattrT *last = &bb->ca_table[bb->n_code - 1];
        if (Get_OPC(*last) != OPC_SWITCH)
            continue;
        if (bb->n_fwd_entry == 2) {
            replace_single_case_switch_to_if(bb, minfo);
            rewritten = true;
            continue;
        }
        if ((*last)->u.h.idx1 == SWITCH_OP_TABLE && convert_same_target_tableswitch(bb, minfo)) {
            rewritten = true;
            continue;
        }
        const unsigned char *op = (*last)->u2.sw_opc;
        if (op == nullptr || *op == opc_tableswitch || *op == opc_lookupswitch)
            continue;   // never profiled by the interpreter
        if (pool == nullptr)
            continue;
        SWOPTinfoT *info = switch_decision_tree_creation(bb, last, pool, minfo);
        if (info != nullptr) {
            info->next = list;
            list = info;
            *n_inc_bb += info->n_bb;
        }
        jit_wmem_reset(pool);
    }
    if (rewritten)
        minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + 1u, "a switch's decision tree");
    if (pool != nullptr)
        jit_wmem_free(pool);
    return list;
}
