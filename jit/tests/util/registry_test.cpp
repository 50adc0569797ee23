// Committed-code registry: AVL invariants against a reference model, duplicate empty ranges,
// lookups anywhere inside a range, deregistration back to the interpreter, and lookups racing
// with deregistration.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "committed_code.h"
#include "fake_vm.h"
#include "jit_mem.h"

namespace {

struct Check {
    int height;
    int nodes;
};

// Checks order, balance, counts and duplicate chains; returns height and record count.
Check check_tree(const committed_code *p, const uint8_t *lo, const uint8_t *hi)
{
    if (!p)
        return {0, 0};
    EXPECT_TRUE(lo == nullptr || p->start > lo);
    EXPECT_TRUE(hi == nullptr || p->start < hi);
    Check l = check_tree(p->left, lo, p->start);
    Check r = check_tree(p->right, p->start, hi);
    EXPECT_EQ(p->balance, r.height - l.height);
    EXPECT_LE(std::abs(p->balance), 1);
    uint32_t chain = 1;
    for (const committed_code *d = p->dupl_nxt; d; d = d->dupl_nxt, chain++) {
        EXPECT_EQ(d->start, p->start);
        EXPECT_EQ(d->end, p->end);
        EXPECT_EQ(d->start, d->end) << "only empty ranges share a start";
        EXPECT_EQ(d->mb, p->mb);
    }
    EXPECT_EQ(p->count, chain);
    return {1 + std::max(l.height, r.height), l.nodes + r.nodes + (int)chain};
}

int tree_height() { return check_tree(*get_avl_tree_root_addr(), nullptr, nullptr).height; }

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_vm_start_compiler();
        ASSERT_EQ(avl_tree_root, nullptr);
        base_count = n_mtd_code;
    }
    void TearDown() override { EXPECT_EQ(avl_tree_root, nullptr); }
    int base_count = 0;
};

// Fake code addresses: a big array gives distinct, ordered pcs.
alignas(8) uint8_t code_area[1 << 16];
MethodBlock methods[64];

void reg(committed_code *cc, MethodBlock *mb, uint8_t *start, uint8_t *end)
{
    register_committed_code0(cc, mb, start, end, nullptr, nullptr, nullptr, 0, nullptr);
}

void dereg(committed_code *cc) { deregister_committed_code(&cc, 1); }

TEST_F(Registry, LookupAnywhereInsideARange)
{
    static committed_code a, b;
    uint8_t *A = code_area + 0x100;
    reg(&a, &methods[0], A, A + 0x10);
    reg(&b, &methods[1], A + 0x20, A + 0x40);
    EXPECT_EQ(search_committed_code0(A), &a);
    EXPECT_EQ(search_committed_code0(A + 7), &a);
    EXPECT_EQ(search_committed_code0(A + 0x10), &a);
    EXPECT_EQ(search_committed_code0(A + 0x11), nullptr);
    EXPECT_EQ(search_committed_code0(A - 1), nullptr);
    EXPECT_EQ(search_committed_code(A + 0x30), &methods[1]);
    EXPECT_EQ(sccc0(A + 0x40), &b);    // the cached lookup gives the same answers
    EXPECT_EQ(sccc0(A + 0x40), &b);
    EXPECT_EQ(sccc(A + 0x41), nullptr);
    EXPECT_EQ(n_mtd_code, base_count + 2);
    committed_code *t[] = {&a, nullptr, &b};
    deregister_committed_code(t, 3);
    EXPECT_EQ(sccc0(A + 0x40), nullptr);   // the cache forgot the removed record
    EXPECT_EQ(n_mtd_code, base_count);
}

TEST_F(Registry, DuplicateEmptyRanges)
{
    static committed_code d1, d2, d3, other;
    uint8_t *S = code_area + 0x200;
    reg(&other, &methods[3], S - 0x80, S - 0x40);
    reg(&d1, &methods[2], S, S);
    reg(&d2, &methods[2], S, S);
    reg(&d3, &methods[2], S, S);
    check_tree(avl_tree_root, nullptr, nullptr);
    EXPECT_EQ(search_committed_code0(S), &d1);
    dereg(&d1);   // the first duplicate takes the node's place
    committed_code *found = search_committed_code0(S);
    EXPECT_TRUE(found == &d2 || found == &d3);
    check_tree(avl_tree_root, nullptr, nullptr);
    dereg(&d3);   // from the middle of the chain
    EXPECT_EQ(search_committed_code0(S), &d2);
    dereg(&d2);
    EXPECT_EQ(search_committed_code0(S), nullptr);
    dereg(&other);
}

TEST_F(Registry, AscendingInsertionsStayLogarithmic)
{
    static committed_code cc[1023];
    for (int i = 0; i < 1023; i++)
        reg(&cc[i], &methods[i % 64], code_area + 16 * i, code_area + 16 * i + 8);
    int h = tree_height();
    EXPECT_LE(h, 11);
    EXPECT_GE(h, 10);
    for (int i = 0; i < 1023; i++)
        ASSERT_EQ(search_committed_code0(code_area + 16 * i + 4), &cc[i]);
    for (int i = 0; i < 1023; i++)
        dereg(&cc[i]);
}

TEST_F(Registry, RandomInsertDeleteAgainstModel)
{
    std::mt19937 rng(12345);
    const int slots = 600;
    static committed_code cc[slots * 3];
    // Model: start offset -> records there (an empty range may have several).
    std::map<int, std::vector<committed_code *>> model;
    std::vector<committed_code *> free_recs;
    for (auto &c : cc)
        free_recs.push_back(&c);
    std::vector<std::pair<committed_code *, int>> live;
    for (int step = 0; step < 6000; step++) {
        bool insert = live.empty() || (rng() % 100 < 55 && !free_recs.empty());
        if (insert) {
            int slot = (int)(rng() % slots);
            int start = slot * 32;
            auto it = model.find(start);
            bool empty_range = rng() % 4 == 0;
            if (it != model.end()) {
                // Only another empty range may share a start.
                if (it->second[0]->start != it->second[0]->end)
                    continue;
                empty_range = true;
            }
            committed_code *c = free_recs.back();
            free_recs.pop_back();
            MethodBlock *mb = &methods[slot % 64];
            reg(c, mb, code_area + start, code_area + start + (empty_range ? 0 : 1 + rng() % 30));
            model[start].push_back(c);
            live.push_back({c, start});
        } else {
            size_t i = rng() % live.size();
            auto [c, start] = live[i];
            dereg(c);
            auto &v = model[start];
            v.erase(std::find(v.begin(), v.end(), c));
            if (v.empty())
                model.erase(start);
            live.erase(live.begin() + i);
            free_recs.push_back(c);
        }
        if (step % 50 == 0) {
            Check ck = check_tree(avl_tree_root, nullptr, nullptr);
            ASSERT_EQ(ck.nodes, (int)live.size());
            ASSERT_EQ(n_mtd_code, base_count + (int)live.size());
            for (int k = 0; k < 40; k++) {
                int pc = (int)(rng() % (slots * 32));
                committed_code *expect = nullptr;
                auto it = model.upper_bound(pc);
                if (it != model.begin()) {
                    --it;
                    committed_code *head = it->second[0];
                    if (code_area + pc <= head->end || it->first == pc)
                        expect = head;
                }
                committed_code *got = search_committed_code0(code_area + pc);
                if (expect == nullptr) {
                    ASSERT_EQ(got, nullptr) << pc;
                } else {
                    ASSERT_NE(got, nullptr) << pc;
                    ASSERT_EQ(got->start, expect->start) << pc;
                }
            }
        }
    }
    for (auto &[c, start] : live)
        dereg(c);
}

struct InvokerCase {
    const char *name;
    uint16_t access;
    uint16_t n_handlers;
    invoker_t expect;
};

TEST_F(Registry, DeregistrationPutsMethodsBackOnSelectingInvokers)
{
    const InvokerCase cases[] = {
        {"plain", 0, 0, fake_select_java},
        {"sync", ACC_SYNCHRONIZED_M, 0, fake_select_sync_java},
        {"catch", 0, 2, fake_select_java_catch},
        {"sync_catch", ACC_SYNCHRONIZED_M, 1, fake_select_sync_java_catch},
        {"native", ACC_NATIVE_M, 0, fake_select_jni},
        {"native_sync", ACC_NATIVE_M | ACC_SYNCHRONIZED_M, 0, fake_select_jni_sync},
        {"custom", ACC_NATIVE_M, 0, fake_custom_invoker},
        {"abstract", ACC_ABSTRACT_M, 0, fake_select_jni},
    };
    static JITnccb gates[8];
    static MethodBlock mbs[8];
    static committed_code cc[8];
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MethodBlock *mb = &mbs[i];
        mb->member.name = const_cast<char *>(c.name);
        mb->member.access = c.access | ACC_COMPILED_CODE | 0x1 /* public */;
        mb->exception_table_length = c.n_handlers;
        mb->xe.jit_data.CompiledCodeInfo = &gates[i].nccb;
        mb->xe.jit_data.CompiledCode = code_area + 0x1000 + 0x100 * i;
        mb->xe.jit_data.CompiledCodeFlags = 0x1 | 0x8;
        mb->invoker = nullptr;
        int links = fake_dynolink_calls;
        reg(&cc[i], mb, code_area + 0x1000 + 0x100 * i, code_area + 0x1000 + 0x100 * i + 0x40);
        dereg(&cc[i]);
        EXPECT_EQ(mb->invoker, c.expect);
        EXPECT_EQ(mb->member.access, c.access | 0x1);
        EXPECT_EQ(mb->xe.jit_data.CompiledCodeFlags, 0x8u);
        EXPECT_EQ(mb->xe.jit_data.CompiledCode, reinterpret_cast<uint8_t *>(&gates[i].nccb) + 10);
        EXPECT_EQ(fake_dynolink_calls - links, (c.access & ACC_NATIVE_M) ? 1 : 0);
        i++;
    }
}

TEST_F(Registry, DelayedFreeAndEmptyRangesLeaveTheMethodAlone)
{
    static MethodBlock mb;
    static committed_code unloaded, dummy;
    mb.member.access = ACC_COMPILED_CODE;
    mb.xe.jit_data.CompiledCode = code_area + 0x3000;
    mb.xe.jit_data.CompiledCodeFlags = 1;
    reg(&unloaded, &mb, code_area + 0x3000, code_area + 0x3040);
    reg(&dummy, &mb, reinterpret_cast<uint8_t *>(&mb), reinterpret_cast<uint8_t *>(&mb));
    set_cc_delayed_free(&unloaded);
    dereg(&unloaded);
    dereg(&dummy);
    EXPECT_EQ(mb.member.access, ACC_COMPILED_CODE);
    EXPECT_EQ(mb.xe.jit_data.CompiledCode, code_area + 0x3000);
    EXPECT_EQ(mb.xe.jit_data.CompiledCodeFlags, 1u);
    EXPECT_EQ(search_committed_code0(code_area + 0x3000), nullptr);
}

TEST_F(Registry, CachedLookupsDuringDeregistration)
{
    // Stable ranges that stay registered, and churn ranges registered and withdrawn by a
    // writer thread (every change rotates the tree). Readers use the cached lookup.
    const int n_stable = 64, n_churn = 64;
    static committed_code stable[n_stable], churn[n_churn];
    static MethodBlock cmb[n_churn];
    static JITnccb gate;
    auto stable_pc = [](int i) { return code_area + 0x8000 + 0x100 * i; };
    auto churn_pc = [](int i) { return code_area + 0x8080 + 0x100 * i; };
    for (int i = 0; i < n_stable; i++)
        reg(&stable[i], &methods[i % 64], stable_pc(i), stable_pc(i) + 0x3F);
    for (int i = 0; i < n_churn; i++)
        cmb[i].xe.jit_data.CompiledCodeInfo = &gate.nccb;

    std::atomic<bool> stop{false};
    std::atomic<long> errors{0}, lookups{0};
    auto reader = [&](unsigned seed) {
        fake_vm_ee();
        std::mt19937 rng(seed);
        while (!stop.load(std::memory_order_relaxed)) {
            int i = (int)(rng() % n_stable);
            uint8_t *pc = stable_pc(i) + rng() % 0x40;
            if (sccc0(pc) != &stable[i])
                errors++;
            int j = (int)(rng() % n_churn);
            uint8_t *cpc = churn_pc(j) + rng() % 0x40;
            committed_code *got = sccc0(cpc);
            // Either not registered now, or the record that covers it.
            if (got != nullptr && got != &churn[j])
                errors++;
            if (sccc(cpc + 0x40) != nullptr)   // the gap after a churn range
                errors++;
            lookups++;
        }
    };
    std::vector<std::thread> readers;
    for (unsigned s = 1; s <= 3; s++)
        readers.emplace_back(reader, s);
    std::thread writer([&] {
        fake_vm_ee();
        std::mt19937 rng(99);
        for (int round = 0; round < 300; round++) {
            for (int k = 0; k < n_churn; k++) {
                int j = (int)(rng() % n_churn);
                if (churn[j].start == nullptr) {
                    reg(&churn[j], &cmb[j], churn_pc(j), churn_pc(j) + 0x3F);
                } else {
                    dereg(&churn[j]);
                    churn[j].start = nullptr;
                }
            }
        }
        stop = true;
    });
    writer.join();
    for (auto &t : readers)
        t.join();
    EXPECT_EQ(errors.load(), 0);
    EXPECT_GT(lookups.load(), 0);
    check_tree(avl_tree_root, nullptr, nullptr);
    for (auto &c : churn)
        if (c.start != nullptr)
            dereg(&c);
    for (auto &c : stable)
        dereg(&c);
}

}  // namespace
