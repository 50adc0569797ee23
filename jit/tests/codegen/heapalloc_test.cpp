// Objects and arrays of a constant size taken from the collector's cache allocator: the words the
// allocator is given (chunk size, first word, lock-and-flags word), the allocator without
// initialisation for an object whose fields later quadruples write, the helper called from the
// out-of-line stub when the cache is exhausted, and a reference array's component class behind
// its elements. The allocators here are the test's own, carving a buffer full of a non-zero
// pattern.
#include <cstdint>
#include <cstring>
#include <string>

#include "encoder_test_support.h"
#include "quad_method.h"

extern HObject *(*lumora_AllocObject)(ExecEnv *ee, ClassClass *cb);
extern GCLinkVector *lumora_GCLinkVector;

using namespace qm_test;

namespace {

alignas(8) uint8_t heap_area[8192];
size_t heap_used;
int with_calls, without_calls, helper_calls;
bool exhausted;
uint32_t last_size, last_first, last_lock;

// A chunk of `size` bytes: the collector's word, then the object (first word, lock-and-flags
// word, body); the body keeps the pattern unless `zero`.
HObject *carve(uint32_t first, uint32_t lock, uint32_t size, bool zero)
{
    uint8_t *p = heap_area + heap_used;
    heap_used += size;
    if (heap_used > sizeof heap_area)
        return nullptr;
    std::memset(p, 0xA5, size);
    uint32_t words[3] = {0, first, lock};
    std::memcpy(p, words, sizeof words);
    if (zero)
        std::memset(p + 12, 0, size - 12);
    return reinterpret_cast<HObject *>(p + 4);
}

__attribute__((regparm(3), force_align_arg_pointer)) HObject *alloc_with(ExecEnv *, uint32_t first, uint32_t lock,
                                                                        uint32_t, uint32_t, uint32_t, uint32_t size)
{
    with_calls++;
    last_size = size, last_first = first, last_lock = lock;
    return exhausted ? nullptr : carve(first, lock, size, true);
}

__attribute__((regparm(3), force_align_arg_pointer)) HObject *alloc_without(ExecEnv *, uint32_t first, uint32_t lock,
                                                                           uint32_t, uint32_t, uint32_t, uint32_t size)
{
    without_calls++;
    last_size = size, last_first = first, last_lock = lock;
    return exhausted ? nullptr : carve(first, lock, size, false);
}

HObject *helper_alloc(ExecEnv *, ClassClass *cb)
{
    helper_calls++;
    return carve(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cb->methodtable)), 0,
                 (cb->instance_size + 19) & ~7u, true);
}

// The test's allocators in place of the run time's for one test.
struct Allocators {
    GCLinkVector gclv{nullptr, nullptr, nullptr, alloc_with, alloc_without};
    GCLinkVector *saved_gclv = lumora_GCLinkVector;
    HObject *(*saved_alloc)(ExecEnv *, ClassClass *) = lumora_AllocObject;
    Allocators()
    {
        lumora_GCLinkVector = &gclv;
        lumora_AllocObject = helper_alloc;
        reset();
    }
    ~Allocators()
    {
        lumora_GCLinkVector = saved_gclv;
        lumora_AllocObject = saved_alloc;
    }
    static void reset()
    {
        heap_used = 0;
        with_calls = without_calls = helper_calls = 0;
        exhausted = false;
        last_size = last_first = last_lock = 0;
    }
};

uint32_t word(uint32_t object, int index)
{
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const void *>(static_cast<uintptr_t>(object) + 4 * index), 4);
    return w;
}

std::string listing()
{
    std::string d;
    for (auto &x : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
        d += x.text + "\n";
    return d;
}

}  // namespace

// Object f(int v): C o = new C() (C has four int fields, 16 bytes: a chunk of (16 + 19) & ~7 =
// 32 bytes), o.a = v, o.b = v + 1, and o.c = v + 2, o.d = v + 3 when every field is written.
// With the mark that later quadruples write every field, the allocator without initialisation
// is called and the body it leaves full of the pattern holds only the written fields; without
// the mark, the allocator with initialisation, and the fields not written read zero. With the
// cache exhausted (its allocator answers null) the helper makes the object from the stub after
// the last block, and the code goes on with it.
TEST(HeapAllocation, ObjectsSplitFromTheirInitialisation)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    Allocators allocators;
    static methodtable table{};
    ClassClass cb{};
    cb.instance_size = 16;
    cb.methodtable = &table;
    cb.mirrored_data.mirrored_state |= MIRRORED_INITIALIZED;
    FieldBlock field[4]{};
    for (int i = 0; i < 4; i++) {
        field[i].signature = const_cast<char *>("I");
        field[i].offset = static_cast<uint32_t>(4 * i);
    }
    const uint32_t mt = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&table));
    for (bool split : {true, false}) {
        SCOPED_TRACE(split ? "split" : "initialised");
        auto m = std::make_unique<QuadMethod>(1, 5, 1);
        codeattribute &nw = m->quad(1, OPC_NEW, 0, local(1), none(), none());
        nw.e.ext_attr = reinterpret_cast<uintptr_t>(&cb);
        if (split)   // the mark of a preceding length on an array, of a split initialisation on an object
            nw.q.quadruple.tag_opc2 |= TAG_OPC2_PRECEDING_LENGTH;
        int written = split ? 4 : 2;
        for (int i = 0; i < written; i++) {
            m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(0), konst(i));
            m->quad(1, OPC_IPUTFIELD, 0, none(), local(1), local(2)).u2.fb = &field[i];
        }
        m->quad(1, OPC_IRETURN, 0, none(), local(1), none());
        ASSERT_TRUE(m->install()) << m->given_up;
        std::string d = listing();
        for (bool empty : {false, true}) {
            SCOPED_TRACE(empty ? "cache exhausted" : "from the cache");
            Allocators::reset();
            exhausted = empty;
            int32_t v = empty ? 0x700 : 0x300;
            int32_t result = 0;
            ASSERT_TRUE(in.invoke(&m->mb, {static_cast<uint32_t>(v)}, &result)) << d;
            EXPECT_EQ(with_calls, split ? 0 : 1) << d;
            EXPECT_EQ(without_calls, split ? 1 : 0) << d;
            EXPECT_EQ(helper_calls, empty ? 1 : 0);
            EXPECT_EQ(last_size, 32u);
            EXPECT_EQ(last_first, mt);
            EXPECT_EQ(last_lock, 0u);
            uint32_t o = static_cast<uint32_t>(result);
            ASSERT_NE(o, 0u);
            EXPECT_EQ(word(o, 0), mt);
            EXPECT_EQ(word(o, 1), 0u);
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(word(o, 2 + i), i < written ? static_cast<uint32_t>(v + i) : 0u) << "field " << i;
        }
    }
}

// Object f(int v): T[] a = new T[3] with T resolved and without finalizer (a body of 12 bytes:
// a chunk of (12 + 4 + 19) & ~7 = 32 bytes, lock-and-flags ((2 & 0x1F) << 3) | 2 = 0x12, the
// length 3 as first word); the component class is stored at displacement 20, behind the three
// elements, which the allocator zeroed; no helper is called in line.
TEST(HeapAllocation, ReferenceArrayOfAConstantLength)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    Allocators allocators;
    static ClassClass component{};
    component.mirrored_data.mirrored_state |= MIRRORED_INITIALIZED;
    auto m = std::make_unique<QuadMethod>(1, 5, 1);
    m->cp_types[3] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
    m->cp[3].clazz = &component;
    m->quad(1, OPC_ANEWARRAY, 3, local(1), konst(3), none());
    m->quad(1, OPC_IRETURN, 0, none(), local(1), none());
    ASSERT_TRUE(m->install()) << m->given_up;
    std::string d = listing();
    int32_t result = 0;
    ASSERT_TRUE(in.invoke(&m->mb, {5u}, &result)) << d;
    EXPECT_EQ(with_calls, 1) << d;
    EXPECT_EQ(without_calls, 0);
    EXPECT_EQ(helper_calls, 0);
    EXPECT_EQ(last_size, 32u);
    EXPECT_EQ(last_first, 3u);
    EXPECT_EQ(last_lock, 0x12u);
    uint32_t a = static_cast<uint32_t>(result);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(word(a, 0), 3u);
    EXPECT_EQ(word(a, 1), 0x12u);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(word(a, 2 + i), 0u) << "element " << i;
    EXPECT_EQ(word(a, 5), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&component)));
}
