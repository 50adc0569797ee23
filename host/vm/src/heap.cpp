// The non-moving heap: chunks with a size header, free lists, and a mark-and-sweep collector
// that scans the machine stacks conservatively, of each interpreted frame the locals its method
// may still read and its operand stack, and classes, statics and strings precisely.
#include "vm.h"
#include "threads.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>

namespace vm {

// a heap mapped near the top of the address space would wrap top + size round to a small
// address that passes a comparison of the sum
char *bump_chunk(char *&top, char *limit, uint32_t size) {
    if (top > limit || size > size_t(limit - top)) {
        return nullptr;
    }
    char *c = top;
    top += size;
    return c;
}

namespace {

constexpr uint32_t HDR_FREE = 0x2;
constexpr uint32_t HDR_SIZE_MASK = 0x3FFFFFF8;
// The largest chunk a header's size field holds (an object never exceeds it): a free gap past it
// is kept as several free chunks, each at least MIN_CHUNK bytes (put_free_gap).
constexpr uint32_t MAX_CHUNK = HDR_SIZE_MASK;
constexpr uint32_t MIN_CHUNK = 16;
constexpr int NUM_SMALL = 64;          // exact lists for sizes 8 .. 512
constexpr uint32_t SMALL_LIMIT = NUM_SMALL * 8;
// After a collection the committed heap is sized to this many times the live data (within the
// initial and the maximum size), so that the allocation between two collections, and with it
// their spacing, grows with the data they mark.
constexpr size_t LIVE_RATIO = 4;
constexpr size_t PAGE = 4096;

char *heap_base, *heap_top, *heap_limit, *heap_end; // top: bump pointer; limit: committed; end: reserved
size_t min_committed;                  // the initial size: the heap never shrinks below it
// Bitmaps of one bit per 8 bytes of the heap, bit i of word i / 32 for the chunk at heap_base + 8i:
// where chunks start (in use or free), and the marks of a collection (all clear outside one).
uint32_t *start_bits;
uint32_t *mark_bits;
uint32_t *free_small[NUM_SMALL + 1];
uint32_t *free_large;
size_t free_bytes;
size_t retired_bytes;                  // the free chunks above heap_limit, off the lists
size_t bytes_since_gc;
size_t gc_budget;                      // bytes allocated before the next collection
HeapStats stats;
std::vector<HObject **> extra_roots;
#ifdef VEXA_DEBUG
// VEXAVM_GC_STRESS=N (debug builds): a collection before every Nth allocation of the run time,
// and what a sweep frees filled with a pattern, so that an object the roots missed is caught
// when it is read again rather than when its chunk is handed out.
struct Stress {
    uint32_t every, count;
} stress{[] {
    const char *v = getenv("VEXAVM_GC_STRESS");
    return v ? uint32_t(strtoul(v, nullptr, 10)) : 0u;
}(), 0};
#endif
void *stack_base;

inline uint32_t &hdr(void *chunk) { return *static_cast<uint32_t *>(chunk); }
inline uint32_t chunk_size(void *chunk) { return hdr(chunk) & HDR_SIZE_MASK; }
inline size_t bit_index(const void *chunk) { return (static_cast<const char *>(chunk) - heap_base) >> 3; }
inline void set_bit(uint32_t *map, size_t i) { map[i >> 5] |= 1u << (i & 31); }
inline void set_start(void *c) { set_bit(start_bits, bit_index(c)); }
inline bool is_start(const void *c) {
    size_t i = bit_index(c);
    return (start_bits[i >> 5] >> (i & 31)) & 1;
}

// A bitmap as the bit instructions address it: bit (address >> 3) from the returned base is the
// bit of the chunk at that address (heap_base is page-aligned: the bias is whole words).
inline uint32_t *biased(uint32_t *map) {
    return reinterpret_cast<uint32_t *>(reinterpret_cast<uintptr_t>(map) - (reinterpret_cast<uintptr_t>(heap_base) >> 6));
}

// Sets bit i of the bit string at `bits`; whether it was set already.
inline bool bit_test_and_set(uint32_t *bits, uint32_t i) {
    bool was;
    asm("btsl %2, (%1)" : "=@ccc"(was) : "r"(bits), "r"(i) : "memory");
    return was;
}

// Whether bit i of the bit string at `bits` is set.
inline bool bit_test(const uint32_t *bits, uint32_t i) {
    bool set;
    asm("btl %2, (%1)" : "=@ccc"(set) : "r"(bits), "r"(i), "m"(*bits));
    return set;
}

// Marks the object o in the marks `bits` (biased): false when it was marked already. An object
// is 4 bytes into its 8-aligned chunk, so its address >> 3 is its chunk's bit.
inline bool test_and_mark(uint32_t *bits, HObject *o) {
    return !bit_test_and_set(bits, uint32_t(reinterpret_cast<uintptr_t>(o) >> 3));
}

// Free chunks keep their list link in the word after the header.
inline uint32_t *&next_free(uint32_t *c) { return *reinterpret_cast<uint32_t **>(c + 1); }

// Puts the free chunk [c, c + size) on its list (size at most MAX_CHUNK).
void put_free(char *c, uint32_t size) {
    hdr(c) = size | HDR_FREE;
    set_start(c);
    uint32_t *w = reinterpret_cast<uint32_t *>(c);
    if (size <= SMALL_LIMIT) {
        next_free(w) = free_small[size / 8];
        free_small[size / 8] = w;
    } else {
        next_free(w) = free_large;
        free_large = w;
    }
    free_bytes += size;
}

// Puts a free gap of any size on the lists: as chunks of MAX_CHUNK bytes (one less by MIN_CHUNK
// where the rest would be smaller than a chunk), then the rest.
void put_free_gap(char *c, size_t size) {
    while (size > MAX_CHUNK) {
        uint32_t piece = size - MAX_CHUNK >= MIN_CHUNK ? MAX_CHUNK : MAX_CHUNK - MIN_CHUNK;
        put_free(c, piece);
        c += piece;
        size -= piece;
    }
    put_free(c, uint32_t(size));
}

// Takes a free chunk of at least `size` bytes; `size` becomes the chunk's real size.
char *take_chunk(uint32_t &size) {
    if (size <= SMALL_LIMIT && free_small[size / 8]) {
        uint32_t *c = free_small[size / 8];
        free_small[size / 8] = next_free(c);
        free_bytes -= size;
        return reinterpret_cast<char *>(c);
    }
    if (char *c = bump_chunk(heap_top, heap_limit, size)) {
        return c;
    }
    // split a bigger free chunk: large list first fit, then bigger small lists
    for (uint32_t **pp = &free_large; *pp; pp = &next_free(*pp)) {
        uint32_t *c = *pp;
        uint32_t cs = chunk_size(c);
        if (cs >= size) {
            *pp = next_free(c);
            free_bytes -= cs;
            if (cs - size >= MIN_CHUNK) {
                put_free(reinterpret_cast<char *>(c) + size, cs - size);
            } else {
                size = cs;
            }
            hdr(c) = size;
            return reinterpret_cast<char *>(c);
        }
    }
    for (uint32_t s = size + MIN_CHUNK; s <= SMALL_LIMIT; s += 8) {
        if (free_small[s / 8]) {
            uint32_t *c = free_small[s / 8];
            free_small[s / 8] = next_free(c);
            free_bytes -= s;
            put_free(reinterpret_cast<char *>(c) + size, s - size);
            return reinterpret_cast<char *>(c);
        }
    }
    return nullptr;
}

// The mark stack: objects marked whose references are still to be traced. It only grows, by
// doubling, when a push finds it full.
struct MarkStack {
    HObject **base, **top, **limit;
};
MarkStack marks;

__attribute__((noinline)) void grow_marks() {
    size_t used = size_t(marks.top - marks.base), cap = size_t(marks.limit - marks.base);
    size_t ncap = cap ? cap * 2 : 16384;
    auto *nb = static_cast<HObject **>(realloc(marks.base, ncap * sizeof(HObject *)));
    if (nb == nullptr) {
        fatal("out of memory for the collector's mark stack");
    }
    marks.base = nb;
    marks.top = nb + used;
    marks.limit = nb + ncap;
}

// Marks o and queues it for tracing, unless it is marked already.
inline void mark_object(HObject *o) {
    if (!test_and_mark(biased(mark_bits), o)) {
        return;
    }
    if (__builtin_expect(marks.top == marks.limit, 0)) {
        grow_marks();
    }
    *marks.top++ = o;
}

inline bool plausible_object(uint32_t w) {
    const char *p = reinterpret_cast<const char *>(w);
    if (p < heap_base + 4 || p >= heap_top || ((w - 4 - reinterpret_cast<uint32_t>(heap_base)) & 7) != 0) {
        return false;
    }
    const char *c = p - 4;
    return is_start(c) && !(hdr(const_cast<char *>(c)) & HDR_FREE);
}

// A word that may hold a reference.
inline void scan_word(uint32_t w) {
    if (plausible_object(w)) {
        mark_object(reinterpret_cast<HObject *>(w));
    }
}

void scan_range_conservative(const void *lo, const void *hi) {
    for (const uint32_t *p = static_cast<const uint32_t *>(lo), *e = static_cast<const uint32_t *>(hi); p < e; p++) {
        scan_word(*p);
    }
}

bool is_marked(HObject *o) { return bit_test(biased(mark_bits), uint32_t(reinterpret_cast<uintptr_t>(o) >> 3)); }

void mark_ref(HObject *o) {
    if (o && is_heap_object(o)) {
        mark_object(o);
    }
}

void mark_class(ClassClass *cb, void *) {
    mark_ref(cb->mirrored_data.classobject);
    mark_ref(cb->mirrored_data.loader);
    mark_ref(cb->mirrored_data.init_error);
    mark_ref(cb->name_string);
    mark_ref(cb->enum_constants);
    if (cb->mirrored_data.statics && cb->static_ref_offsets) {
        char *s = static_cast<char *>(cb->mirrored_data.statics);
        for (uint32_t *off = cb->static_ref_offsets; *off != 0xFFFFFFFFu; off++) {
            mark_ref(*reinterpret_cast<HObject **>(s + *off));
        }
    }
    // resolved string constants
    if (cb->constantpool && !(cb->attribute_flags & CCF_IS_ARRAY)) {
        cp_item_type *cp = cb->constantpool;
        for (int i = 1; i < cb->constantpool_count; i++) {
            unsigned t = cp[0].type[i];
            if (t == (CONSTANT_String | CONSTANT_POOL_ENTRY_RESOLVED)) {
                mark_ref(cp[i].p);
            }
        }
    }
}

// Traces from the queued objects until the mark stack is empty: the stack's ends live in
// registers here, and a reference costs a mark bit's test and, when unmarked, a push.
void trace_all() {
    HObject **top = marks.top, **limit = marks.limit;
    uint32_t *bits = biased(mark_bits);
    auto push = [&](HObject *r) {
        if (test_and_mark(bits, r)) {
            if (__builtin_expect(top == limit, 0)) {
                marks.top = top;
                grow_marks();
                top = marks.top;
                limit = marks.limit;
            }
            *top++ = r;
        }
    };
    while (top != marks.base) {
        HObject *o = *--top;
        if (is_array(o)) {
            if (array_type(o) == T_CLASS) {
                HObject **e = array_body<HObject *>(o);
                for (HObject **end = e + array_length(o); e != end; e++) {
                    if (*e) {
                        push(*e);
                    }
                }
            }
            continue;
        }
        if (const uint32_t *off = o->methods->classdescriptor->ref_offsets) {
            for (; *off; off++) {
                if (HObject *r = *reinterpret_cast<HObject **>(reinterpret_cast<char *>(o) + *off)) {
                    push(r);
                }
            }
        }
    }
    marks.top = top;
}

// The roots of one frame of the interpreter or of a native method. The words from `callee` up
// (the arguments of the newer frame, which took them over as its locals) are that frame's.
void scan_frame(const Frame *f, const uint32_t *callee) {
    auto scan = [callee](const uint32_t *lo, const uint32_t *hi) {
        if (callee >= lo && callee < hi) {
            hi = callee;
        }
        if (lo < hi) {
            scan_range_conservative(lo, hi);
        }
    };
    MethodBlock *mb = f->mb;
    if (f->pc == nullptr) {
        scan(f->locals, f->sp);
        return;
    }
    const uint32_t *base = f->locals + mb->nlocals, *end = base + mb->maxstack;
    const uint32_t *live;
    uint32_t depth;
    if (!frame_roots(mb, uint32_t(f->pc - mb->code), &live, &depth)) {
        scan(f->locals, f->sp > end ? f->sp : end);
        return;
    }
    for (uint32_t w = 0; w * 32 < mb->nlocals; w++) {
        for (uint32_t bits = live[w]; bits != 0; bits &= bits - 1) {
            scan_word(f->locals[w * 32 + uint32_t(__builtin_ctz(bits))]);
        }
    }
    // the operand stack before the instruction, or up to what the frame calls out with
    const uint32_t *top = base + depth;
    if (f->sp != end && f->sp > top) {
        top = f->sp;
    }
    scan(base, top);
}

// A thread's frames on its Java stack: of each interpreted one the locals its method may still
// read and its operand stack; the arguments of a call whose frame is not there yet.
void scan_java_frames(ExecEnv *ee) {
    PendingArgs pending = pending_args(ee);
    const Frame *newer = nullptr;
    for (const Frame *f = static_cast<Frame *>(ee->current_frame); f; newer = f, f = f->prev) {
        scan_frame(f, newer ? newer->locals : nullptr);
        mark_ref(f->monitor);
        if (f->locals == pending.lo) {
            pending.lo = pending.hi; // the call's frame took them over
        }
    }
    if (pending.lo < pending.hi) {
        scan_range_conservative(pending.lo, pending.hi);
    }
}

__attribute__((noinline)) void scan_stacks() {
    jmp_buf regs;
    setjmp(regs); // spills callee-saved registers into regs
    scan_range_conservative(&regs, reinterpret_cast<char *>(&regs) + sizeof regs);
    volatile uint32_t here = 0;
    const void *lo = const_cast<uint32_t *>(&here);
    ExecEnv *self = current_ee();
    const void *base = self && self->native_stack_base && lo < self->native_stack_base ? self->native_stack_base
                                                                                      : stack_base;
    if (base && lo < base) {
        scan_range_conservative(lo, base);
    }
    for (ExecEnv *ee = main_ee; ee; ee = ee->next) {
        // another thread: stopped outside the machine, its registers on its stack
        const void *olo, *ohi;
        thread_stack_range(ee, &olo, &ohi);
        if (olo && olo < ohi) {
            scan_range_conservative(olo, ohi);
        }
        if (ee->stack_base) {
            scan_java_frames(ee);
        }
        mark_ref(ee->exception);
        mark_ref(ee->thread);
    }
}

// Gives the whole pages of [lo, hi) back to the system (they read as zeros when used again).
void release(char *lo, char *hi) {
    lo = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(lo) + PAGE - 1) & ~uintptr_t(PAGE - 1));
    hi = reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(hi) & ~uintptr_t(PAGE - 1));
    if (lo < hi) {
        madvise(lo, size_t(hi - lo), MADV_DONTNEED);
    }
}

// What a collection found live.
struct Live {
    size_t objects, bytes;
};

// Frees what the marking left unmarked and answers what it marked. The marks become the start
// bits: the sweep goes from one marked chunk to the next, each gap between two becomes a free
// chunk with its start bit, and the dead chunks inside a gap cost nothing. The old start bits,
// cleared, are the marks of the next collection.
Live sweep() {
    for (int i = 0; i <= NUM_SMALL; i++) {
        free_small[i] = nullptr;
    }
    free_large = nullptr;
    free_bytes = 0;
    retired_bytes = 0;
    uint32_t *old_starts = start_bits;
    const uint32_t *marked = mark_bits, *bits = biased(mark_bits);
    start_bits = mark_bits;
    char *const base = heap_base, *const top = heap_top;
    size_t words = ((size_t(top - base) >> 3) + 31) >> 5; // marks lie below top only
    size_t objects = 0, bytes = 0;
    char *p = base;
    for (;;) {
        // live chunks one after the other
        while (p < top && bit_test(bits, uint32_t(reinterpret_cast<uintptr_t>(p) >> 3))) {
            uint32_t size = chunk_size(p);
            objects++;
            bytes += size;
            p += size;
        }
        // the next marked chunk after a dead one
        char *q = top;
        if (p < top) {
            size_t i = size_t(p - base) >> 3, wi = i >> 5;
            uint32_t w = marked[wi] & (~1u << (i & 31)); // p itself is dead
            while (w == 0 && ++wi < words) {
                w = marked[wi];
            }
            if (w != 0) {
                q = base + (((wi << 5) + size_t(__builtin_ctz(w))) << 3);
            }
        }
        if (q == top) {
            heap_top = p; // give the tail back to the bump area
            break;
        }
#ifdef VEXA_DEBUG
        if (stress.every != 0) {
            memset(p, 0xA5, size_t(q - p));
        }
#endif
        put_free_gap(p, size_t(q - p));
        p = q;
    }
    memset(old_starts, 0, words * sizeof(uint32_t));
    mark_bits = old_starts;
    return Live{objects, bytes};
}

// Sizes the committed heap to LIVE_RATIO times the live data, between the initial size and the
// maximum (the maximum when `whole` is set). The next collection comes when the free part of that
// size has been allocated.
void resize_heap(size_t live, bool whole) {
    // the reserved size is whole pages: clamped to it first, the rounding cannot wrap
    size_t reserved = size_t(heap_end - heap_base);
    size_t target = whole || live > reserved / LIVE_RATIO ? reserved : live * LIVE_RATIO;
    if (target < min_committed) {
        target = min_committed;
    }
    target = (target + PAGE - 1) & ~(PAGE - 1);
    heap_limit = heap_base + target;
    gc_budget = target > live ? target - live : 0;
    if (gc_budget < target / 16) {
        gc_budget = target / 16;
    }
}

// A free chunk [c, c + size) above the committed size: off the lists (nothing is allocated there
// until a collection grows the heap again), its pages given back and its bytes out of the total.
void retire_free(char *c, uint32_t size) {
    hdr(c) = size | HDR_FREE;
    set_start(c);
    release(c + 8, c + size);
    retired_bytes += size;
}

// After the heap shrank below chunks still in use: takes the free chunks above heap_limit off
// the lists (a chunk across it keeps its part below).
void trim_free_lists() {
    char *straddler = nullptr;
    auto trim = [&straddler](uint32_t **pp) {
        while (uint32_t *c = *pp) {
            char *lo = reinterpret_cast<char *>(c), *hi = lo + chunk_size(c);
            if (hi <= heap_limit) {
                pp = &next_free(c);
                continue;
            }
            *pp = next_free(c);
            free_bytes -= uint32_t(hi - lo);
            if (lo < heap_limit) {
                straddler = lo;
                retire_free(heap_limit, uint32_t(hi - heap_limit));
            } else {
                retire_free(lo, uint32_t(hi - lo));
            }
        }
    };
    for (uint32_t *&list : free_small) {
        trim(&list);
    }
    trim(&free_large);
    if (straddler) {
        put_free(straddler, uint32_t(heap_limit - straddler));
    }
}

} // namespace

void set_stack_base(void *base) { stack_base = base; }

void heap_init(size_t initial, size_t max) {
    max = (max + PAGE - 1) & ~(PAGE - 1);
    if (initial > max) {
        initial = max;
    }
    void *mem = mmap(nullptr, max, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mem == MAP_FAILED) {
        fatal("Could not reserve enough space for object heap");
    }
    heap_base = static_cast<char *>(mem);
    heap_top = heap_base;
    min_committed = (initial + PAGE - 1) & ~(PAGE - 1);
    heap_limit = heap_base + min_committed;
    heap_end = heap_base + max;
    gc_budget = min_committed;
    bytes_since_gc = 0;
    for (uint32_t *&list : free_small) {
        list = nullptr;
    }
    free_large = nullptr;
    free_bytes = 0;
    retired_bytes = 0;
    stats = HeapStats{};
    size_t words = max / 256 + 2;
    start_bits = static_cast<uint32_t *>(calloc(words, sizeof(uint32_t)));
    mark_bits = static_cast<uint32_t *>(calloc(words, sizeof(uint32_t)));
    if (start_bits == nullptr || mark_bits == nullptr) {
        fatal("Could not reserve enough space for object heap");
    }
}

bool is_heap_object(const void *p) { return plausible_object(reinterpret_cast<uint32_t>(p)); }

void add_root(HObject **slot) { extra_roots.push_back(slot); }

void mark_interned(void (*mark)(HObject *));

// The allocation caches of compiled code: each thread owns a run of the heap, zeroed when it is
// handed out, and carves objects from its start by bumping cache_top; each object gets its size
// header and start bit as it is carved. The rest of the run, [cache_top, cache_end), has no
// header until the run is given up (a refill, a collection, the thread's end): then it becomes
// one free chunk, so that the heap is walkable whenever a collection walks it.
//
// The entry compiled code calls (cache_alloc_initialized) is written in assembly: the fast path
// reaches the thread's cache and the start bits through the environment in EAX alone.
#define EE_CACHE_TOP 44
#define EE_CACHE_END 48
#define EE_START_BITS 76 // vm_reserved[1]: the start bits biased so that bit (chunk >> 3) is the chunk's
static_assert(offsetof(ExecEnv, alloc_cache.cache_top) == EE_CACHE_TOP);
static_assert(offsetof(ExecEnv, alloc_cache.cache_end) == EE_CACHE_END);
static_assert(offsetof(ExecEnv, vm_reserved[1]) == EE_START_BITS);
#define VM_STR2(x) #x
#define VM_STR(x) VM_STR2(x)

namespace {

constexpr uint32_t CACHE_RUN = 16 * 1024;

// Gives up the rest of a thread's run: one free chunk (not on a list: the next sweep merges it
// with its dead neighbours), which the conservative scan never takes for an object.
void seal_cache(qcache &q) {
    if (q.cache_top && q.cache_top < q.cache_end) {
        hdr(q.cache_top) = uint32_t(q.cache_end - q.cache_top) | HDR_FREE;
        set_start(q.cache_top);
    }
    q.cache_top = nullptr;
    q.cache_end = nullptr;
}

void empty_caches() {
    for (ExecEnv *e = main_ee; e; e = e->next) {
        seal_cache(e->alloc_cache);
    }
}

// A new zeroed run of at least `size` bytes without collecting: false when the heap has none, or
// when the allocation since the last collection has reached its budget.
bool refill_cache(ExecEnv *ee, uint32_t size) {
    qcache &q = ee->alloc_cache;
    seal_cache(q);
    if (bytes_since_gc >= gc_budget) {
        return false;
    }
    uint32_t run = size > CACHE_RUN ? size : CACHE_RUN;
    char *c = take_chunk(run);
    if (!c) {
        run = size;
        c = take_chunk(run);
    }
    if (!c) {
        return false;
    }
    bytes_since_gc += run;
    memset(c, 0, run);
    q.cache_top = c;
    q.cache_end = c + run;
    ee->vm_reserved[1] = biased(start_bits);
    return true;
}

} // namespace

// The slow path of the entry: the cache cannot take `size` bytes. A new run, or null (the
// compiled code then calls the allocation helper, which may collect).
extern "C" __attribute__((regparm(3), force_align_arg_pointer, visibility("hidden"), used)) HObject *
vexavm_cache_alloc_slow(ExecEnv *ee, uint32_t first, uint32_t lockword, uint32_t, uint32_t, uint32_t, uint32_t size) {
#ifdef VEXA_DEBUG
    // what the compiler sends: a chunk size of a multiple of 8, 16 to 504 bytes
    if (size < 16 || (size & 7) != 0 || size >= 0x200) {
        fatal("cache allocation of %u bytes", size);
    }
#endif
    if (!refill_cache(ee, size)) {
        return nullptr;
    }
    qcache &q = ee->alloc_cache;
    char *c = q.cache_top;
    q.cache_top += size;
    hdr(c) = size;
    set_start(c);
    uint32_t *o = reinterpret_cast<uint32_t *>(c + 4);
    o[0] = first;
    o[1] = lockword;
    return reinterpret_cast<HObject *>(o);
}

// EAX: the environment, EDX: the first word, ECX: the lock-and-flags word; [esp+4..15] the home
// area (the lock word is parked there), [esp+16] the size. The run is zeroed already, so both
// entries are one.
asm(R"(
    .text
    .p2align 4
    .globl vexavm_cache_alloc_initialized
    .globl vexavm_cache_alloc_uninitialized
    .hidden vexavm_cache_alloc_initialized
    .hidden vexavm_cache_alloc_uninitialized
    .type vexavm_cache_alloc_initialized, @function
    .type vexavm_cache_alloc_uninitialized, @function
vexavm_cache_alloc_initialized:
vexavm_cache_alloc_uninitialized:
    .cfi_startproc
    movl %ecx, 4(%esp)
    movl 16(%esp), %ecx
    addl )" VM_STR(EE_CACHE_TOP) R"((%eax), %ecx
    cmpl )" VM_STR(EE_CACHE_END) R"((%eax), %ecx
    ja 1f
    movl %ecx, )" VM_STR(EE_CACHE_TOP) R"((%eax)
    subl 16(%esp), %ecx
    movl %edx, 4(%ecx)
    movl 16(%esp), %edx
    movl %edx, (%ecx)
    movl 4(%esp), %edx
    movl %edx, 8(%ecx)
    movl )" VM_STR(EE_START_BITS) R"((%eax), %eax
    movl %ecx, %edx
    shrl $3, %edx
    btsl %edx, (%eax)
    leal 4(%ecx), %eax
    ret
1:  movl 4(%esp), %ecx
    jmp vexavm_cache_alloc_slow
    .cfi_endproc
    .size vexavm_cache_alloc_initialized, .-vexavm_cache_alloc_initialized
    .size vexavm_cache_alloc_uninitialized, .-vexavm_cache_alloc_uninitialized
)");

void cache_retire(ExecEnv *ee) { seal_cache(ee->alloc_cache); }

namespace {

// The machine stack below the caller's frame, where the collector's frames are about to lie,
// cleared: words that popped frames left there (compiled code's and the interpreter's) would
// otherwise be taken for roots wherever a frame of the collector leaves a word unwritten.
constexpr size_t COLLECTOR_STACK = 8 * 1024;
__attribute__((noinline)) void clear_stack_below() {
    volatile uint32_t words[COLLECTOR_STACK / 4];
    for (volatile uint32_t &w : words) {
        w = 0;
    }
}

// A collection; `whole`: the heap committed up to its maximum size.
__attribute__((noinline)) void collect_on_cleared_stack(ExecEnv *ee, bool whole) {
    if (jit_gc_lock) {
        jit_gc_lock(ee);
    }
    empty_caches();
    mark_interned(mark_ref);
    scan_stacks();
    for_each_class(mark_class, nullptr);
    for (HObject **r : extra_roots) {
        mark_ref(*r);
    }
#ifdef VEXAVM_HAVE_JNI
    jni_mark_roots(mark_ref);
#endif
    trace_all();
#ifdef VEXAVM_HAVE_JNI
    jni_process_weak(is_marked);
#endif
    char *old_end = heap_limit > heap_top ? heap_limit : heap_top;
    Live live = sweep();
    resize_heap(live.bytes, whole);
    if (heap_limit < heap_top) {
        trim_free_lists();
    }
    // the bump area above both the committed size and the last chunk
    release(heap_limit > heap_top ? heap_limit : heap_top, old_end);
    bytes_since_gc = 0;
    stats.collections++;
    stats.objects_marked += live.objects;
    stats.live_bytes = live.bytes;
    if (jit_gc_unlock) {
        jit_gc_unlock(ee);
    }
}

void collect(ExecEnv *ee, bool whole) {
    clear_stack_below();
    collect_on_cleared_stack(ee, whole);
}

} // namespace

void gc(ExecEnv *ee) { collect(ee, false); }

HeapStats heap_stats() {
    HeapStats s = stats;
    s.committed_bytes = heap_total_bytes();
    return s;
}

// What is free: the chunks on the lists (all below heap_limit) and the bump area up to it.
size_t heap_free_bytes() { return free_bytes + (heap_limit > heap_top ? heap_limit - heap_top : 0); }
// What is committed: the heap up to its committed size, and above it, after a shrink below chunks
// still in use, those chunks (the free ones between them are retired, their pages given back).
size_t heap_total_bytes() {
    return size_t((heap_limit > heap_top ? heap_limit : heap_top) - heap_base) - retired_bytes;
}
size_t heap_max_bytes() { return heap_end - heap_base; }

size_t object_size(HObject *o) { return chunk_size(reinterpret_cast<char *>(o) - 4); }

static HObject *alloc_raw(ExecEnv *ee, uint64_t body) {
#ifdef VEXA_DEBUG
    if (stress.every != 0 && ++stress.count >= stress.every) {
        stress.count = 0;
        gc(ee);
    }
#endif
    uint64_t size64 = (body + 4 + 8 + 7) & ~uint64_t(7);
    if (size64 < 16) {
        size64 = 16;
    }
    if (size64 > HDR_SIZE_MASK || size64 > uint64_t(heap_end - heap_base)) {
        throw_new(ee, "java/lang/OutOfMemoryError", "Java heap space");
        return nullptr;
    }
    uint32_t size = uint32_t(size64);
    char *c = nullptr;
    if (bytes_since_gc < gc_budget) {
        c = take_chunk(size);
    }
    if (!c) {
        gc(ee);
        c = take_chunk(size);
        if (!c) {
            // the whole heap, up to its maximum size, and try once more
            collect(ee, true);
            c = take_chunk(size);
        }
        if (!c) {
            throw_new(ee, "java/lang/OutOfMemoryError", "Java heap space");
            return nullptr;
        }
    }
    bytes_since_gc += size; // size may have grown to the whole chunk taken
    hdr(c) = size;
    set_start(c);
    memset(c + 4, 0, size - 4);
    return reinterpret_cast<HObject *>(c + 4);
}

HObject *alloc_object(ExecEnv *ee, ClassClass *cb) {
    HObject *o = alloc_raw(ee, cb->instance_size);
    if (o) {
        o->methods = cb->methodtable;
    }
    return o;
}

int type_size(int type) {
    switch (type) {
    case T_BOOLEAN:
    case T_BYTE:
        return 1;
    case T_CHAR:
    case T_SHORT:
        return 2;
    case T_LONG:
    case T_DOUBLE:
        return 8;
    default:
        return 4;
    }
}

HArray *alloc_array(ExecEnv *ee, int type, int32_t length, ClassClass *component) {
    if (length < 0) {
        throw_newf(ee, "java/lang/NegativeArraySizeException", "%d", length);
        return nullptr;
    }
    if (length > 0x7FFFFFFD) {
        throw_new(ee, "java/lang/OutOfMemoryError", "Requested array size exceeds VM limit");
        return nullptr;
    }
    uint64_t body = uint64_t(length) * type_size(type) + (type == T_CLASS ? 4 : 0);
    HObject *o = alloc_raw(ee, body);
    if (!o) {
        return nullptr;
    }
    HArray *a = reinterpret_cast<HArray *>(o);
    a->length = length;
    a->lockword = (uint32_t(type & 0x1F) << OBJ_ARRAY_TYPE_SHIFT) | OBJ_FLAG_ARRAY;
    if (type == T_CLASS) {
        ref_array_component(o) = component;
    }
    return a;
}

HArray *alloc_multi_array(ExecEnv *ee, ClassClass *arrayClass, int dims, const int32_t *lengths) {
    for (int i = 0; i < dims; i++) {
        if (lengths[i] < 0) {
            throw_newf(ee, "java/lang/NegativeArraySizeException", "%d", lengths[i]);
            return nullptr;
        }
    }
    ClassClass *comp = arrayClass->component_class;
    HArray *a;
    if (comp->attribute_flags & CCF_IS_PRIMITIVE) {
        a = alloc_array(ee, comp->element_type, lengths[0]);
    } else {
        a = alloc_array(ee, T_CLASS, lengths[0], comp);
    }
    if (!a || dims == 1) {
        return a;
    }
    for (int32_t i = 0; i < lengths[0]; i++) {
        HArray *sub = alloc_multi_array(ee, comp, dims - 1, lengths + 1);
        if (!sub) {
            return nullptr;
        }
        array_body<HArray *>(a)[i] = sub;
    }
    return a;
}

} // namespace vm
