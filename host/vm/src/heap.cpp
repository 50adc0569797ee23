// The non-moving heap: chunks with a size header, free lists, and a mark-and-sweep collector
// that scans thread stacks conservatively and classes, statics and strings precisely.
#include "vm.h"
#include "threads.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>

namespace vm {

namespace {

constexpr uint32_t HDR_MARK = 0x1;
constexpr uint32_t HDR_FREE = 0x2;
constexpr uint32_t HDR_SIZE_MASK = 0x3FFFFFF8;
constexpr int NUM_SMALL = 64;          // exact lists for sizes 8 .. 512
constexpr uint32_t SMALL_LIMIT = NUM_SMALL * 8;

char *heap_base, *heap_top, *heap_limit, *heap_end; // top: bump pointer; limit: committed; end: reserved
uint8_t *start_bits;                   // one bit per 8 bytes: a chunk starts here
uint32_t *free_small[NUM_SMALL + 1];
uint32_t *free_large;
size_t free_bytes;
size_t bytes_since_gc;
std::vector<HObject **> extra_roots;
std::vector<HObject *> mark_stack;
void *stack_base;

inline uint32_t &hdr(void *chunk) { return *static_cast<uint32_t *>(chunk); }
inline uint32_t chunk_size(void *chunk) { return hdr(chunk) & HDR_SIZE_MASK; }
inline size_t bit_index(const void *chunk) { return (static_cast<const char *>(chunk) - heap_base) >> 3; }
inline void set_start(void *c) { start_bits[bit_index(c) >> 3] |= 1 << (bit_index(c) & 7); }
inline void clear_start(void *c) { start_bits[bit_index(c) >> 3] &= ~(1 << (bit_index(c) & 7)); }
inline bool is_start(const void *c) { return start_bits[bit_index(c) >> 3] & (1 << (bit_index(c) & 7)); }

// Free chunks keep their list link in the word after the header.
inline uint32_t *&next_free(uint32_t *c) { return *reinterpret_cast<uint32_t **>(c + 1); }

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

// Takes a free chunk of at least `size` bytes; `size` becomes the chunk's real size.
char *take_chunk(uint32_t &size) {
    if (size <= SMALL_LIMIT && free_small[size / 8]) {
        uint32_t *c = free_small[size / 8];
        free_small[size / 8] = next_free(c);
        free_bytes -= size;
        return reinterpret_cast<char *>(c);
    }
    if (heap_top + size <= heap_limit) {
        char *c = heap_top;
        heap_top += size;
        return c;
    }
    // split a bigger free chunk: large list first fit, then bigger small lists
    for (uint32_t **pp = &free_large; *pp; pp = &next_free(*pp)) {
        uint32_t *c = *pp;
        uint32_t cs = chunk_size(c);
        if (cs >= size) {
            *pp = next_free(c);
            free_bytes -= cs;
            if (cs - size >= 16) {
                put_free(reinterpret_cast<char *>(c) + size, cs - size);
            } else {
                size = cs;
            }
            hdr(c) = size;
            return reinterpret_cast<char *>(c);
        }
    }
    for (uint32_t s = size + 16; s <= SMALL_LIMIT; s += 8) {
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

void mark_object(HObject *o) {
    uint32_t &h = reinterpret_cast<uint32_t *>(o)[-1];
    if (h & HDR_MARK) {
        return;
    }
    h |= HDR_MARK;
    mark_stack.push_back(o);
}

inline bool plausible_object(uint32_t w) {
    const char *p = reinterpret_cast<const char *>(w);
    if (p < heap_base + 4 || p >= heap_top || ((w - 4 - reinterpret_cast<uint32_t>(heap_base)) & 7) != 0) {
        return false;
    }
    const char *c = p - 4;
    return is_start(c) && !(hdr(const_cast<char *>(c)) & HDR_FREE);
}

void scan_range_conservative(const void *lo, const void *hi) {
    const uint32_t *p = static_cast<const uint32_t *>(lo);
    const uint32_t *e = static_cast<const uint32_t *>(hi);
    for (; p < e; p++) {
        if (plausible_object(*p)) {
            mark_object(reinterpret_cast<HObject *>(*p));
        }
    }
}

bool is_marked(HObject *o) { return (reinterpret_cast<uint32_t *>(o)[-1] & HDR_MARK) != 0; }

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

void trace_all() {
    while (!mark_stack.empty()) {
        HObject *o = mark_stack.back();
        mark_stack.pop_back();
        if (is_array(o)) {
            if (array_type(o) == T_CLASS) {
                int32_t n = array_length(o);
                HObject **e = array_body<HObject *>(o);
                for (int32_t i = 0; i < n; i++) {
                    if (e[i]) {
                        mark_object(e[i]);
                    }
                }
            }
            continue;
        }
        ClassClass *cb = o->methods->classdescriptor;
        if (cb->ref_offsets) {
            for (uint32_t *off = cb->ref_offsets; *off; off++) {
                HObject *r = *reinterpret_cast<HObject **>(reinterpret_cast<char *>(o) + *off);
                if (r) {
                    mark_object(r);
                }
            }
        }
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
            Frame *f = static_cast<Frame *>(ee->current_frame);
            // the whole used part of the interpreter stack: from its base to the top frame's end
            char *top = ee->stack_base;
            for (; f; f = f->prev) {
                if (f->sp && reinterpret_cast<char *>(f->sp) + 64 > top) {
                    top = reinterpret_cast<char *>(f->sp) + 64;
                }
                mark_ref(f->monitor);
            }
            if (top > ee->stack_limit) {
                top = ee->stack_limit;
            }
            scan_range_conservative(ee->stack_base, top);
        }
        mark_ref(ee->exception);
        mark_ref(ee->thread);
    }
}

void sweep() {
    for (int i = 0; i <= NUM_SMALL; i++) {
        free_small[i] = nullptr;
    }
    free_large = nullptr;
    free_bytes = 0;
    char *p = heap_base;
    char *run = nullptr; // start of a run of free chunks
    while (p < heap_top) {
        uint32_t h = hdr(p);
        uint32_t size = h & HDR_SIZE_MASK;
        bool live = !(h & HDR_FREE) && (h & HDR_MARK);
        if (live) {
            hdr(p) = h & ~HDR_MARK;
            if (run) {
                put_free(run, p - run);
                run = nullptr;
            }
        } else {
            clear_start(p);
            if (!run) {
                run = p;
            }
        }
        p += size;
    }
    if (run) {
        heap_top = run; // give the tail back to the bump area
    }
    size_t used = (heap_top - heap_base) - free_bytes;
    // grow the committed part when less than a third of it is free
    size_t committed = heap_limit - heap_base;
    while (committed - used < committed / 3 && heap_limit < heap_end) {
        size_t grow = committed;
        if (heap_limit + grow > heap_end) {
            grow = heap_end - heap_limit;
        }
        heap_limit += grow;
        committed += grow;
    }
}

} // namespace

void set_stack_base(void *base) { stack_base = base; }

void heap_init(size_t initial, size_t max) {
    max = (max + 4095) & ~size_t(4095);
    if (initial > max) {
        initial = max;
    }
    void *mem = mmap(nullptr, max, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mem == MAP_FAILED) {
        fatal("Could not reserve enough space for object heap");
    }
    heap_base = static_cast<char *>(mem);
    heap_top = heap_base;
    heap_limit = heap_base + ((initial + 4095) & ~size_t(4095));
    heap_end = heap_base + max;
    start_bits = static_cast<uint8_t *>(calloc(max / 64 + 1, 1));
}

bool is_heap_object(const void *p) { return plausible_object(reinterpret_cast<uint32_t>(p)); }

void add_root(HObject **slot) { extra_roots.push_back(slot); }

void mark_interned(void (*mark)(HObject *));

// The allocation caches of compiled code: each thread owns a run of the heap and carves objects
// from its start by bumping cache_top. The rest of a run is always one unmarked chunk with its
// header, so the heap stays walkable; a collection frees the rests and empties every cache.
namespace {

constexpr uint32_t CACHE_RUN = 16 * 1024;

void empty_caches() {
    for (ExecEnv *e = main_ee; e; e = e->next) {
        e->alloc_cache.cache_top = nullptr;
        e->alloc_cache.cache_end = nullptr;
    }
}

// The rest of a cache, [top, end), as one dead chunk.
void seal_rest(char *top, char *end) {
    if (top < end) {
        hdr(top) = uint32_t(end - top);
        set_start(top);
    }
}

// A new run of at least `size` bytes without collecting: false when the heap has none, or when
// enough was allocated since the last collection that the next allocation should collect.
bool refill_cache(qcache &q, uint32_t size) {
    if (bytes_since_gc >= (size_t)(heap_limit - heap_base)) {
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
    q.cache_top = c;
    q.cache_end = c + run;
    seal_rest(q.cache_top, q.cache_end);
    return true;
}

HObject *cache_alloc(ExecEnv *ee, uint32_t first, uint32_t lockword, uint32_t size, bool zero) {
    if (size < 16 || (size & 7) != 0 || size > HDR_SIZE_MASK) {
        return nullptr;
    }
    qcache &q = ee->alloc_cache;
    if (!q.cache_top || uint32_t(q.cache_end - q.cache_top) < size) {
        if (!refill_cache(q, size)) {
            return nullptr;
        }
    }
    char *c = q.cache_top;
    q.cache_top += size;
    seal_rest(q.cache_top, q.cache_end);
    hdr(c) = size;
    set_start(c);
    if (zero) {
        memset(c + 4, 0, size - 4);
    }
    uint32_t *o = reinterpret_cast<uint32_t *>(c + 4);
    o[0] = first;
    o[1] = lockword;
    return reinterpret_cast<HObject *>(o);
}

} // namespace

__attribute__((regparm(3), force_align_arg_pointer)) HObject *
cache_alloc_initialized(ExecEnv *ee, uint32_t first, uint32_t lockword, uint32_t, uint32_t, uint32_t, uint32_t size) {
    return cache_alloc(ee, first, lockword, size, true);
}

__attribute__((regparm(3), force_align_arg_pointer)) HObject *
cache_alloc_uninitialized(ExecEnv *ee, uint32_t first, uint32_t lockword, uint32_t, uint32_t, uint32_t, uint32_t size) {
    return cache_alloc(ee, first, lockword, size, false);
}

void gc(ExecEnv *ee) {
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
    sweep();
    bytes_since_gc = 0;
    if (jit_gc_unlock) {
        jit_gc_unlock(ee);
    }
}

size_t heap_free_bytes() { return free_bytes + (heap_limit - heap_top); }
size_t heap_total_bytes() { return heap_limit - heap_base; }
size_t heap_max_bytes() { return heap_end - heap_base; }

size_t object_size(HObject *o) { return chunk_size(reinterpret_cast<char *>(o) - 4); }

static HObject *alloc_raw(ExecEnv *ee, uint64_t body) {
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
    if (bytes_since_gc < (size_t)(heap_limit - heap_base)) {
        c = take_chunk(size);
    }
    if (!c) {
        gc(ee);
        c = take_chunk(size);
        if (!c) {
            // grow to the maximum and try once more
            heap_limit = heap_end;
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
