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

// The allocation caches of compiled code: objects carved from a thread's cache, of every size the
// compiler sends them, carry their two header words and a zeroed body and are heap objects at
// once (a monitor may be entered on one before any collection); the heap stays walkable when
// collections interleave cache and ordinary allocations (the rest of a cache given up at a refill
// or a collection), rooted cached objects survive collections, and a collection empties the cache.
TEST_F(HeapFixture, CacheAllocationsInterleaveWithCollections) {
    static HObject *holder;
    add_root(&holder);
    holder = reinterpret_cast<HObject *>(alloc_array(main_ee, T_CLASS, 300, cls));
    ASSERT_NE(holder, nullptr);
    auto slot = [](int i) -> HObject *& { return array_body<HObject *>(holder)[i]; };
    const uint32_t int_array_lock = (uint32_t(T_INT) << OBJ_ARRAY_TYPE_SHIFT) | OBJ_FLAG_ARRAY;
    for (int round = 0; round < 40; round++) {
        for (int i = 0; i < 300; i++) {
            int32_t len = (i * 7 + round) % 122; // chunk sizes 16 to 496
            uint32_t size = (uint32_t(len) * 4 + 19) & ~7u;
            HObject *a = cache_alloc_initialized(main_ee, uint32_t(len), int_array_lock, 0, 0, 0, size);
            ASSERT_NE(a, nullptr);
            ASSERT_TRUE(is_heap_object(a));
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
}

// The committed heap follows the live data: after a collection it is four times the live data,
// within the initial and the maximum size, so that the allocation between two collections grows
// with what they mark; it shrinks back when the live data falls (no allocation above it then,
// wherever the live data lies). A heap of its own (1 MB initial, 16 MB maximum) with nothing on
// it but what the test roots: no stack is scanned.
struct HeapSizing : ::testing::Test {
    static constexpr size_t MB = 1u << 20;
    static void SetUpTestSuite() {
        main_ee = static_cast<ExecEnv *>(calloc(1, sizeof(ExecEnv)));
        main_ee->lock_id = 1u << 16;
        heap_init(1 * MB, 16 * MB);
    }
};

TEST_F(HeapSizing, CommittedHeapFollowsLiveData) {
    static HObject *live;
    add_root(&live);
    const size_t initial = heap_total_bytes(), page = 4096;
    ASSERT_EQ(initial, 1 * MB);
    live = reinterpret_cast<HObject *>(alloc_array(main_ee, T_CLASS, 6144, nullptr));
    ASSERT_NE(live, nullptr);
    auto slot = [](int i) -> HObject *& { return array_body<HObject *>(live)[i]; };
    // keeps the arrays [0, n) of 1000 bytes (chunks of 1016), collects, and answers what it found
    auto keep = [&](int n) {
        for (int i = 0; i < 6144; i++) {
            if (i >= n) {
                slot(i) = nullptr;
            } else if (!slot(i)) {
                slot(i) = reinterpret_cast<HObject *>(alloc_array(main_ee, T_INT, 250));
            }
        }
        HeapStats before = heap_stats();
        gc(main_ee);
        HeapStats s = heap_stats();
        EXPECT_EQ(s.collections, before.collections + 1);
        // the arrays and their holder, and at most two arrays a register of the collector still
        // held (its registers are scanned conservatively)
        uint64_t found = s.objects_marked - before.objects_marked;
        EXPECT_GE(found, uint64_t(n) + 1);
        EXPECT_LE(found, uint64_t(n) + 3);
        EXPECT_EQ(s.live_bytes, object_size(live) + 1016 * (size_t(n) + size_t(found - n - 1)));
        return s;
    };
    auto quadruple = [&](size_t live_bytes) {
        size_t q = (4 * live_bytes + page - 1) & ~(page - 1);
        return q < initial ? initial : q > heap_max_bytes() ? heap_max_bytes() : q;
    };

    // 2 MB live: the heap grows to 8 MB
    HeapStats s = keep(2048);
    EXPECT_EQ(s.committed_bytes, quadruple(s.live_bytes));
    // 64 MB of garbage: a collection each time the free 6 MB have been allocated
    uint64_t collections = s.collections;
    for (int i = 0; i < 64 * 1024; i++) {
        ASSERT_NE(alloc_array(main_ee, T_BYTE, 1000), nullptr);
        HeapStats now = heap_stats();
        if (now.collections != collections) {
            collections = now.collections;
            EXPECT_EQ(now.committed_bytes, quadruple(now.live_bytes)) << "after collection " << collections;
        }
    }
    uint64_t garbage = uint64_t(64 * 1024) * 1016, free_part = quadruple(s.live_bytes) - s.live_bytes;
    EXPECT_LE(collections - s.collections, garbage / free_part + 1);
    EXPECT_GE(collections - s.collections, garbage / quadruple(s.live_bytes));
    // 6 MB live: 24 MB is more than the maximum
    s = keep(6144);
    EXPECT_EQ(s.committed_bytes, heap_max_bytes());
    // the live data falls to 260 KB
    s = keep(256);
    EXPECT_EQ(s.committed_bytes, quadruple(s.live_bytes));
    EXPECT_LT(s.committed_bytes, 2 * MB);
    live = nullptr;
    gc(main_ee);
    EXPECT_LE(heap_stats().live_bytes, 2 * 1016u);
    EXPECT_EQ(heap_stats().committed_bytes, initial);
}

// The bump step on a heap that ends at the top of the address space (an emulated process gets
// its mappings from below 4 GiB down): a request past the limit must be refused even where its
// end address wraps round to a small one. The chunks are only named, never touched.
TEST(HeapBump, RoomIsMeasuredBelowTheTopOfTheAddressSpace) {
    static_assert(sizeof(void *) == 4, "the heap's address space is 32-bit");
    struct Case {
        uintptr_t limit;  // the committed end
        uint32_t room;    // bytes between the bump pointer and the limit
        uint32_t size;    // the request
        bool fits;
    } cases[] = {
        {0xFFFFF000u, 64, 32, true},
        {0xFFFFF000u, 64, 64, true},                 // ends at the limit itself
        {0xFFFFF000u, 64, 72, false},
        {0xFFFFF000u, 64, 0x1040, false},            // the end wraps to 0
        {0xFFFFF000u, 64, 0x2000, false},            // the end wraps to 0xFC0
        {0xFFFFF000u, 0, 8, false},
        {0xFFFFF000u, 0x1000, 0x1000, true},
        {0xFFFFF000u, 0x1000, 0x3FFFFFF8, false},    // the largest chunk a header holds
        {0x10000000u, 64, 64, true},                 // a heap low in the address space
        {0x10000000u, 64, 72, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "limit " << c.limit << ", room " << c.room << ", size " << c.size);
        char *limit = reinterpret_cast<char *>(c.limit);
        char *start = reinterpret_cast<char *>(c.limit - c.room);
        char *top = start;
        char *chunk = bump_chunk(top, limit, c.size);
        if (c.fits) {
            EXPECT_EQ(chunk, start);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(top), c.limit - c.room + c.size);
        } else {
            EXPECT_EQ(chunk, nullptr);
            EXPECT_EQ(top, start);
        }
    }
}
