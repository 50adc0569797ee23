// The collector frees what nothing reaches, keeps what roots reach, and reports a full heap.
#include <gtest/gtest.h>
#include <cstdlib>
#include "vm.h"

using namespace vm;

namespace {

struct HeapFixture : ::testing::Test {
    static ClassClass *cls;
    static void SetUpTestSuite() {
        main_ee = static_cast<ExecEnv *>(calloc(1, sizeof(ExecEnv)));
        main_ee->lock_id = 1u << 16;
        heap_init(1u << 20, 4u << 20);
        cls = static_cast<ClassClass *>(calloc(1, sizeof(ClassClass)));
        cls->name = const_cast<char *>("Node");
        cls->instance_size = 8; // one reference field at +8, one int at +12
        static uint32_t refs[] = {8, 0};
        cls->ref_offsets = refs;
        methodtable *mt = static_cast<methodtable *>(calloc(1, sizeof(methodtable)));
        mt->classdescriptor = cls;
        cls->methodtable = mt;
    }
};
ClassClass *HeapFixture::cls;

HObject *root;

} // namespace

TEST_F(HeapFixture, UnreachableChainsAreReclaimedAndRootedOnesSurvive) {
    add_root(&root);
    // a rooted list of 100 nodes
    for (int i = 0; i < 100; i++) {
        HObject *n = alloc_object(main_ee, cls);
        ASSERT_NE(n, nullptr);
        field_at<HObject *>(n, 0) = root;
        field_at<int32_t>(n, 4) = i;
        root = n;
    }
    // far more garbage than the maximum heap holds: the collector must reclaim it
    for (int i = 0; i < 400000; i++) {
        ASSERT_NE(alloc_object(main_ee, cls), nullptr) << i;
    }
    int count = 0, expect = 99;
    for (HObject *n = root; n; n = field_at<HObject *>(n, 0)) {
        EXPECT_EQ(field_at<int32_t>(n, 4), expect--);
        count++;
    }
    EXPECT_EQ(count, 100);
    EXPECT_LE(heap_total_bytes(), heap_max_bytes());
}

TEST_F(HeapFixture, ArraysCarryLengthTypeAndComponent) {
    HArray *a = alloc_array(main_ee, T_INT, 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->length, 5);
    EXPECT_EQ(a->lockword & 0xFA, uint32_t(T_INT * 8 + 2));
    HArray *r = alloc_array(main_ee, T_CLASS, 3, cls);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ref_array_component(reinterpret_cast<HObject *>(r)), cls);
}

// Reusing a freed chunk that is only slightly larger than the request must keep every chunk's
// size exact, or the sweep walks into the middle of objects.
TEST_F(HeapFixture, SplitFreeChunksKeepTheHeapWalkable) {
    static HObject *holder;
    add_root(&holder);
    holder = reinterpret_cast<HObject *>(alloc_array(main_ee, T_CLASS, 400, cls));
    ASSERT_NE(holder, nullptr);
    auto slot = [](int i) -> HObject *& { return array_body<HObject *>(holder)[i]; };
    for (int round = 0; round < 30; round++) {
        for (int i = 0; i < 400; i++) {
            // byte arrays of 600 + 8k bytes; every other one dropped, then requests 8 bytes smaller
            int len = 600 + 8 * ((i + round) % 7) - ((i & 1) ? 8 : 0);
            HArray *a = alloc_array(main_ee, T_BYTE, len);
            ASSERT_NE(a, nullptr);
            memset(array_body<char>(a), i & 0x7F, size_t(len));
            if (i % 2 == 0 || round % 2 == 0) {
                slot(i) = reinterpret_cast<HObject *>(a);
            }
        }
        gc(main_ee);
        for (int i = 0; i < 400; i++) {
            HObject *a = slot(i);
            if (!a) continue;
            const char *b = array_body<char>(a);
            for (int k = 0; k < array_length(a); k += 97) {
                ASSERT_EQ(b[k], char(i & 0x7F)) << "round " << round << " slot " << i;
            }
        }
        for (int i = 0; i < 400; i += 3) {
            slot(i) = nullptr;
        }
    }
}

// Objects reachable only from the native stack (a local of the caller) survive a collection:
// the stack is scanned conservatively.
static __attribute__((noinline)) void churn_and_collect() {
    for (int i = 0; i < 20000; i++) {
        alloc_array(main_ee, T_BYTE, 200);
    }
    gc(main_ee);
    for (int i = 0; i < 20000; i++) {
        alloc_array(main_ee, T_BYTE, 200);
    }
}

TEST_F(HeapFixture, NativeStackReferencesKeepObjectsAlive) {
    char top;
    set_stack_base(&top + 256);
    HArray *volatile kept = alloc_array(main_ee, T_INT, 50);
    ASSERT_NE(kept, nullptr);
    for (int i = 0; i < 50; i++) array_body<int32_t>(kept)[i] = i * 7;
    churn_and_collect();
    EXPECT_TRUE(is_heap_object(const_cast<HArray *>(kept)));
    for (int i = 0; i < 50; i++) ASSERT_EQ(array_body<int32_t>(kept)[i], i * 7);
    set_stack_base(nullptr);
}

// The allocation caches of compiled code: objects carved from a thread's cache carry their two
// header words and a zeroed body, the rest of a cache stays one dead chunk (the heap walkable
// when collections interleave cache and ordinary allocations), rooted cached objects survive
// collections, a collection empties the cache, and sizes the cache cannot take give null.
TEST_F(HeapFixture, CacheAllocationsInterleaveWithCollections) {
    static HObject *holder;
    add_root(&holder);
    holder = reinterpret_cast<HObject *>(alloc_array(main_ee, T_CLASS, 300, cls));
    ASSERT_NE(holder, nullptr);
    auto slot = [](int i) -> HObject *& { return array_body<HObject *>(holder)[i]; };
    const uint32_t int_array_lock = (uint32_t(T_INT) << OBJ_ARRAY_TYPE_SHIFT) | OBJ_FLAG_ARRAY;
    for (int round = 0; round < 40; round++) {
        for (int i = 0; i < 300; i++) {
            int32_t len = (i + round) % 20;
            uint32_t size = (uint32_t(len) * 4 + 19) & ~7u;
            HObject *a = cache_alloc_initialized(main_ee, uint32_t(len), int_array_lock, 0, 0, 0, size);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(object_size(a), size);
            ASSERT_EQ(array_length(a), len);
            ASSERT_TRUE(is_array(a));
            for (int32_t k = 0; k < len; k++) {
                ASSERT_EQ(array_body<int32_t>(a)[k], 0);
                array_body<int32_t>(a)[k] = i * 100 + k;
            }
            if (i % 3 != 0) {
                slot(i) = a;
            }
            alloc_array(main_ee, T_BYTE, 100 + i); // ordinary allocations in between
        }
        gc(main_ee);
        EXPECT_EQ(main_ee->alloc_cache.cache_top, nullptr);
        for (int i = 0; i < 300; i++) {
            HObject *a = slot(i);
            if (!a) continue;
            for (int32_t k = 0; k < array_length(a); k++) {
                ASSERT_EQ(array_body<int32_t>(a)[k], i * 100 + k) << "round " << round << " slot " << i;
            }
            if ((i + round) % 2 == 0) slot(i) = nullptr;
        }
    }
    // An object of a class allocated without zeroing: its method table first, the lock word 0.
    HObject *o = cache_alloc_uninitialized(main_ee, uint32_t(reinterpret_cast<uintptr_t>(cls->methodtable)), 0, 0, 0, 0,
                                           (cls->instance_size + 19) & ~7u);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->methods, cls->methodtable);
    EXPECT_EQ(o->lockword, 0u);
    // Sizes that are no chunk size.
    EXPECT_EQ(cache_alloc_initialized(main_ee, 0, 0, 0, 0, 0, 12), nullptr);
    EXPECT_EQ(cache_alloc_initialized(main_ee, 0, 0, 0, 0, 0, 8), nullptr);
}
