// Memory manager.
//
// Chunks are split into boundary-tag blocks: an 8-byte header (payload size | reserved |
// first-of-chunk | work-chunk, then the chunk), the payload, and an 8-byte tail (the reserving
// thread, then the size again | last-of-chunk). One free list runs over all chunks in chunk-list
// order and, within a chunk, in address order. Code chunks come from the host as executable
// memory; work chunks from the library heap and serve only Work2 (work-pool pieces).
#include "jit_mem.h"
#include "jit_runtime.h"

#include <sys/mman.h>

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "committed_code.h"
#include "jit_options.h"

GlobalAnchor_T globalAnchor;
sys_mon_t *m_block_lock;
sys_mon_t *w_pool_lock;

static bool_t mm_initialized;

// ---------------------------------------------------------------------------------------
// Host memory

void *jit_host_alloc_code(size_t size)
{
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// ---------------------------------------------------------------------------------------
// Block accessors

static inline uint32_t blk_size(const m_block *b)
{
    return b->size_and_attr & ~MB_ATTR_MASK;
}

static inline uint32_t *blk_tail(const m_block *b)
{
    return reinterpret_cast<uint32_t *>((char *)b + sizeof(m_block) + blk_size(b));
}

static inline bool_t blk_reserved(const m_block *b)
{
    return (b->size_and_attr & MB_RESERVED) != 0;
}

static inline bool_t blk_first(const m_block *b)
{
    return (b->size_and_attr & MB_FIRST) != 0;
}

static inline bool_t blk_last(const m_block *b)
{
    return (blk_tail(b)[1] & MB_LAST) != 0;
}

static inline bool_t blk_work(const m_block *b)
{
    return (b->size_and_attr & MB_WORK) != 0;
}

// Writes header and tail of a block.
static void blk_set(m_block *b, uint32_t size, uint32_t attr, bool_t last, jit_buf *buf)
{
    assert((size & 7) == 0);
    b->size_and_attr = size | attr;
    b->this_buf = buf;
    uint32_t *t = blk_tail(b);
    t[1] = size | (last ? MB_LAST : 0);
}

static inline m_block *blk_next_phys(const m_block *b)
{
    return reinterpret_cast<m_block *>((char *)b + MB_OVERHEAD + blk_size(b));
}

static inline m_block *blk_prev_phys(const m_block *b)
{
    const uint32_t *prev_tail = reinterpret_cast<const uint32_t *>(b) - 2;
    uint32_t size = prev_tail[1] & ~MB_ATTR_MASK;
    return reinterpret_cast<m_block *>((char *)b - MB_OVERHEAD - size);
}

static inline m_block *chunk_first_block(jit_buf *buf)
{
    return reinterpret_cast<m_block *>(buf + 1);
}

static inline bool_t chunk_is_work(jit_buf *buf)
{
    return blk_work(chunk_first_block(buf));
}

static void check_block(const m_block *b)
{
    assert(((uintptr_t)b & 7) == 0);
    assert((blk_tail(b)[1] & ~MB_ATTR_MASK) == blk_size(b));
    (void)b;
}

static ExecEnv *current_ee(void)
{
    return lumora_EE != nullptr ? lumora_EE() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Free list

static inline m_block_free *F(m_block *b)
{
    return reinterpret_cast<m_block_free *>(b);
}

static inline m_block *B(m_block_free *f)
{
    return reinterpret_cast<m_block *>(f);
}

static void fl_unlink(m_block_free *f)
{
    jit_buf *buf = f->this_buf;
    if (f->_prev != nullptr)
        f->_prev->_next = f->_next;
    else
        globalAnchor.free_list_anchor = f->_next;
    if (f->_next != nullptr)
        f->_next->_prev = f->_prev;
    else
        globalAnchor.free_list_bottom = f->_prev;
    if (buf->JBT_1stFree == B(f))
        buf->JBT_1stFree = (f->_next != nullptr && f->_next->this_buf == buf) ? B(f->_next) : nullptr;
    if (buf->JBT_LastFree == B(f))
        buf->JBT_LastFree = (f->_prev != nullptr && f->_prev->this_buf == buf) ? B(f->_prev) : nullptr;
}

static void fl_insert(m_block_free *f, m_block_free *prev, m_block_free *next)
{
    jit_buf *buf = f->this_buf;
    f->_prev = prev;
    f->_next = next;
    if (prev != nullptr)
        prev->_next = f;
    else
        globalAnchor.free_list_anchor = f;
    if (next != nullptr)
        next->_prev = f;
    else
        globalAnchor.free_list_bottom = f;
    if (prev == nullptr || prev->this_buf != buf)
        buf->JBT_1stFree = B(f);
    if (next == nullptr || next->this_buf != buf)
        buf->JBT_LastFree = B(f);
}

// `to` takes the place of `from` in the free list (same chunk).
static void fl_replace(m_block_free *from, m_block_free *to)
{
    m_block_free *prev = from->_prev, *next = from->_next;
    jit_buf *buf = from->this_buf;
    bool_t was_first = buf->JBT_1stFree == B(from), was_last = buf->JBT_LastFree == B(from);
    to->_prev = prev;
    to->_next = next;
    if (prev != nullptr)
        prev->_next = to;
    else
        globalAnchor.free_list_anchor = to;
    if (next != nullptr)
        next->_prev = to;
    else
        globalAnchor.free_list_bottom = to;
    if (was_first)
        buf->JBT_1stFree = B(to);
    if (was_last)
        buf->JBT_LastFree = B(to);
}

// Nearest free blocks before and after a block that is not on the free list.
static void fl_neighbours(m_block *b, m_block_free **pprev, m_block_free **pnext)
{
    jit_buf *buf = b->this_buf;
    m_block_free *prev = nullptr, *next = nullptr;
    if (buf->JBT_1stFree != nullptr) {
        for (m_block_free *f = F(buf->JBT_1stFree);; f = f->_next) {
            if ((char *)f < (char *)b) {
                prev = f;
            } else {
                next = f;
                break;
            }
            if (B(f) == buf->JBT_LastFree)
                break;
        }
    }
    if (prev == nullptr) {
        for (jit_buf *c = buf->JBT_prev; c != nullptr; c = c->JBT_prev) {
            if (c->JBT_LastFree != nullptr) {
                prev = F(c->JBT_LastFree);
                break;
            }
        }
    }
    if (next == nullptr) {
        next = prev != nullptr ? prev->_next : globalAnchor.free_list_anchor;
    }
    *pprev = prev;
    *pnext = next;
}

// ---------------------------------------------------------------------------------------
// Reserving and releasing

static void mark_reserved(m_block *b, ExecEnv *ee)
{
    b->size_and_attr |= MB_RESERVED;
    blk_tail(b)[0] = (uint32_t)(uintptr_t)ee;
}

// Keeps the head (s bytes) reserved and leaves the rest free in the block's place.
static m_block *rsrv_and_free(m_block *b, uint32_t s, ExecEnv *ee)
{
    uint32_t p = blk_size(b);
    check_block(b);
    assert(!blk_reserved(b));
    if (p - s < MB_SPLIT_MIN) {
        fl_unlink(F(b));
        mark_reserved(b, ee);
        return b;
    }
    bool_t last = blk_last(b);
    uint32_t keep = b->size_and_attr & (MB_FIRST | MB_WORK);
    m_block *rest = reinterpret_cast<m_block *>((char *)b + MB_OVERHEAD + s);
    blk_set(rest, p - s - MB_OVERHEAD, b->size_and_attr & MB_WORK, last, b->this_buf);
    fl_replace(F(b), F(rest));
    blk_set(b, s, keep, FALSE, b->this_buf);
    mark_reserved(b, ee);
    return b;
}

// Leaves the head free with a reduced size and reserves a new block of s bytes at the end.
static m_block *free_and_rsrv(m_block *b, uint32_t s, ExecEnv *ee)
{
    uint32_t p = blk_size(b);
    check_block(b);
    assert(!blk_reserved(b));
    if (p - s < MB_SPLIT_MIN) {
        fl_unlink(F(b));
        mark_reserved(b, ee);
        return b;
    }
    bool_t last = blk_last(b);
    uint32_t head_size = p - s - MB_OVERHEAD;
    blk_set(b, head_size, b->size_and_attr & (MB_FIRST | MB_WORK), FALSE, b->this_buf);
    m_block *r = reinterpret_cast<m_block *>((char *)b + MB_OVERHEAD + head_size);
    blk_set(r, s, b->size_and_attr & MB_WORK, last, b->this_buf);
    mark_reserved(r, ee);
    return r;
}

static void release_m_block(m_block *b)
{
    check_block(b);
    assert(blk_reserved(b));
    b->size_and_attr &= ~MB_RESERVED;
    m_block_free *prev, *next;
    fl_neighbours(b, &prev, &next);
    jit_buf *buf = b->this_buf;
    m_block *pp = blk_first(b) ? nullptr : blk_prev_phys(b);
    m_block *np = blk_last(b) ? nullptr : blk_next_phys(b);
    bool_t merge_prev = pp != nullptr && !blk_reserved(pp);
    bool_t merge_next = np != nullptr && !blk_reserved(np);
    if (merge_prev) {
        assert(F(pp) == prev);
        bool_t last = blk_last(b);
        uint32_t size = blk_size(pp) + MB_OVERHEAD + blk_size(b);
        if (merge_next) {
            last = blk_last(np);
            size += MB_OVERHEAD + blk_size(np);
            fl_unlink(F(np));
        }
        blk_set(pp, size, pp->size_and_attr & (MB_FIRST | MB_WORK), last, buf);
    } else if (merge_next) {
        assert(F(np) == next);
        uint32_t size = blk_size(b) + MB_OVERHEAD + blk_size(np);
        bool_t last = blk_last(np);
        fl_replace(F(np), F(b));
        blk_set(b, size, b->size_and_attr & (MB_FIRST | MB_WORK), last, buf);
    } else {
        fl_insert(F(b), prev, next);
    }
}

// ---------------------------------------------------------------------------------------
// Chunks

static void anchors_after_chunk_change(void)
{
    jit_buf *first = globalAnchor.jit_buf_anchor;
    globalAnchor.m_block_list_anchor = first != nullptr ? chunk_first_block(first) : nullptr;
    jit_buf *last = first;
    while (last != nullptr && last->JBT_next != nullptr)
        last = last->JBT_next;
    globalAnchor.m_block_list_bottom = last != nullptr ? chunk_first_block(last) : nullptr;
}

// Links a chunk into the chunk list right after `after` (at the head when null) and gives it
// one free block covering it.
static void add_chunk(jit_buf *buf, jit_buf *after, bool_t work)
{
    buf->JBT_prev = after;
    buf->JBT_next = after != nullptr ? after->JBT_next : globalAnchor.jit_buf_anchor;
    if (buf->JBT_next != nullptr)
        buf->JBT_next->JBT_prev = buf;
    if (after != nullptr)
        after->JBT_next = buf;
    else
        globalAnchor.jit_buf_anchor = buf;
    buf->JBT_1stFree = buf->JBT_LastFree = nullptr;
    m_block *b = chunk_first_block(buf);
    blk_set(b, buf->JBT_size - MB_OVERHEAD, MB_FIRST | (work ? MB_WORK : 0), TRUE, buf);
    blk_tail(b)[0] = 0;
    // Free-list neighbours: the last free block of an earlier chunk, then its successor.
    m_block_free *prev = nullptr;
    for (jit_buf *c = buf->JBT_prev; c != nullptr; c = c->JBT_prev) {
        if (c->JBT_LastFree != nullptr) {
            prev = F(c->JBT_LastFree);
            break;
        }
    }
    m_block_free *next = prev != nullptr ? prev->_next : globalAnchor.free_list_anchor;
    fl_insert(F(b), prev, next);
    anchors_after_chunk_change();
}

static jit_buf *new_work_chunk(uint32_t size)
{
    size = (size + 7) & ~7u;
    void *raw = malloc((size_t)size + 8);
    if (raw == nullptr)
        return nullptr;
    jit_buf *buf = reinterpret_cast<jit_buf *>(((uintptr_t)raw + 7) & ~(uintptr_t)7);
    buf->real_top = raw;
    buf->JBT_size = size - sizeof(jit_buf);
    return buf;
}

static jit_buf *new_code_chunk(uint32_t size)
{
    size = (size + 7) & ~7u;
    if (size < sizeof(jit_buf) + MB_OVERHEAD + MB_MIN_PAYLOAD)
        return nullptr;
    void *raw = jit_host_alloc_code(size);
    if (raw == nullptr)
        return nullptr;
    jit_buf *buf = static_cast<jit_buf *>(raw);
    buf->real_top = raw;
    buf->JBT_size = size - sizeof(jit_buf);
    return buf;
}

static bool_t add_work_chunk(uint32_t size, bool_t count_as_new)
{
    jit_buf *buf = new_work_chunk(size);
    if (buf == nullptr)
        return FALSE;
    add_chunk(buf, globalAnchor.jit_buf_code_last, TRUE);
    globalAnchor.jit_buf_work_size += buf->JBT_size + sizeof(jit_buf);
    if (count_as_new)
        globalAnchor.n_new_work_buf++;
    return TRUE;
}

static bool_t add_code_chunk(void)
{
    jit_buf *buf = new_code_chunk(globalAnchor.jit_code_chunk_unit);
    if (buf == nullptr)
        return FALSE;
    add_chunk(buf, globalAnchor.jit_buf_code_last, FALSE);
    globalAnchor.jit_buf_code_last = buf;
    globalAnchor.jit_buf_code_size += buf->JBT_size + sizeof(jit_buf);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Initialisation

uint32_t jit_atomi(const char *s)
{
    uint64_t whole = 0;
    uint64_t frac_num = 0, frac_den = 1;
    const char *p = s;
    if (*p == '\0')
        return 0;
    while (*p >= '0' && *p <= '9') {
        whole = whole * 10 + (uint64_t)(*p - '0');
        if (whole > 0xFFFFFFFFull)
            return 0;
        p++;
    }
    if (*p == '.') {
        p++;
        while (*p >= '0' && *p <= '9') {
            if (frac_den < 1000000000ull) {
                frac_num = frac_num * 10 + (uint64_t)(*p - '0');
                frac_den *= 10;
            }
            p++;
        }
    }
    uint64_t unit = 1;
    if (*p == 'K' || *p == 'k') {
        unit = 1024;
        p++;
    } else if (*p == 'M' || *p == 'm') {
        unit = 0x100000;
        p++;
    }
    if (*p != '\0')
        return 0;
    uint64_t v = whole * unit + frac_num * unit / frac_den;
    return v > 0xFFFFFFFFull ? 0 : (uint32_t)v;
}

int jit_init_memory_manager(int page_size)
{
    (void)page_size;
    ExecEnv *ee = current_ee();
    if (ee != nullptr && lumora_jvm_mode(ee) != 0 && lumora_jvm_mode(ee) != 1)
        return 0;
    if (globalAnchor.jit_code_chunk_unit == 0) {
        const char *env = getenv("LUMORA_BUFSIZE");
        globalAnchor.jit_code_chunk_unit = env != nullptr ? jit_atomi(env) : JIT_DEFAULT_CODE_CHUNK_SIZE;
    }
    globalAnchor.setFIXB = optionsSet.debug && querySubOptionMatch("FIXB", "set");
    m_block_lock = lumora_monitor_create();
    w_pool_lock = lumora_monitor_create();
    if (m_block_lock == nullptr || w_pool_lock == nullptr)
        return -1;
    // Two work chunks, then one code chunk, each at the head of the chunk list.
    for (int i = 0; i < 2; i++) {
        jit_buf *buf = new_work_chunk(JIT_WORK_CHUNK_SIZE);
        if (buf == nullptr)
            break;
        add_chunk(buf, nullptr, TRUE);
        globalAnchor.jit_buf_work_size += buf->JBT_size + sizeof(jit_buf);
    }
    jit_buf *code = new_code_chunk(globalAnchor.jit_code_chunk_unit);
    if (code != nullptr) {
        add_chunk(code, nullptr, FALSE);
        globalAnchor.jit_buf_code_last = code;
        globalAnchor.jit_buf_code_size += code->JBT_size + sizeof(jit_buf);
    }
    jit_init_delayed_free();
    // Without a code chunk the compiler cannot place any code: report the failure so that
    // start-up leaves the virtual machine interpreting.
    if (code == nullptr)
        return -1;
    mm_initialized = TRUE;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Allocation

static m_block *search_code_block(uint32_t s)
{
    for (m_block_free *f = globalAnchor.free_list_anchor; f != nullptr; f = f->_next) {
        if (blk_work(B(f)))
            continue;
        if (blk_size(B(f)) >= s)
            return B(f);
    }
    return nullptr;
}

static m_block *search_work_block(uint32_t s)
{
    for (m_block_free *f = globalAnchor.free_list_bottom; f != nullptr; f = f->_prev) {
        if (!blk_work(B(f)))
            continue;
        if (blk_size(B(f)) >= s)
            return B(f);
    }
    return nullptr;
}

void *jit_mem_alloc(size_t request_size, m_type type)
{
    if (request_size == 0 || request_size > 0x7FFFFFF0u || !mm_initialized)
        return nullptr;
    uint32_t size8 = ((uint32_t)request_size + 7) & ~7u;
    uint32_t s = size8 < MB_MIN_PAYLOAD ? MB_MIN_PAYLOAD : size8;
    jit_mem_complete_delayed_free();
    ExecEnv *ee = current_ee();
    lumora_monitor_enter(m_block_lock);
    m_block *b = nullptr;
    if (type == Work2) {
        m_block *f = search_work_block(s);
        if (f == nullptr) {
            uint32_t want = size8 + 40 > JIT_WORK_CHUNK_SIZE ? size8 + 40 : JIT_WORK_CHUNK_SIZE;
            if (add_work_chunk(want, TRUE))
                f = search_work_block(s);
        }
        if (f != nullptr)
            b = free_and_rsrv(f, s, ee);
    } else {
        m_block *f = search_code_block(s);
        if (f == nullptr && (uint64_t)size8 + MB_OVERHEAD <= (uint64_t)globalAnchor.jit_code_chunk_unit - 24 &&
            globalAnchor.jit_code_chunk_unit >= 24) {
            if (add_code_chunk())
                f = search_code_block(s);
        }
        if (f != nullptr)
            b = rsrv_and_free(f, s, ee);
    }
    lumora_monitor_exit(m_block_lock);
    if (b == nullptr)
        return nullptr;
    void *p = (char *)b + sizeof(m_block);
    if (globalAnchor.setFIXB)
        memset(p, 0xCC, request_size);
    return p;
}

void jit_mem_free(void *BLCKp)
{
    if (BLCKp == nullptr)
        return;
    jit_mem_complete_delayed_free();
    m_block *b = reinterpret_cast<m_block *>((char *)BLCKp - sizeof(m_block));
    if (globalAnchor.setFIXB && blk_size(b) > 16)
        memset((char *)BLCKp + 8, 0xF4, blk_size(b) - 16);
    lumora_monitor_enter(m_block_lock);
    release_m_block(b);
    lumora_monitor_exit(m_block_lock);
}

void jit_mem_partial_free(void *BLCKp, void *bottom)
{
    m_block *b = reinterpret_cast<m_block *>((char *)BLCKp - sizeof(m_block));
    assert((char *)bottom >= (char *)BLCKp);
    uint32_t n = ((uint32_t)((char *)bottom - (char *)BLCKp) + 7) & ~7u;
    if (n < MB_MIN_PAYLOAD)
        n = MB_MIN_PAYLOAD;
    lumora_monitor_enter(m_block_lock);
    uint32_t size = blk_size(b);
    if (!blk_work(b) && size >= n && size - n >= MB_SPLIT_MIN) {
        // rsrv_and_rsrv: both parts reserved, then the tail is released (shrink_m_block).
        bool_t last = blk_last(b);
        uint32_t ee_word = blk_tail(b)[0];
        blk_set(b, n, b->size_and_attr & (MB_FIRST | MB_WORK | MB_RESERVED), FALSE, b->this_buf);
        blk_tail(b)[0] = ee_word;
        m_block *t = blk_next_phys(b);
        blk_set(t, size - n - MB_OVERHEAD, MB_RESERVED, last, b->this_buf);
        blk_tail(t)[0] = ee_word;
        release_m_block(t);
    }
    lumora_monitor_exit(m_block_lock);
}

// ---------------------------------------------------------------------------------------
// Code lists

size_t jit_code_mem_largest_request(void)
{
    // A request is met from one code chunk: its block (payload rounded to 8, with the list's
    // link word) and the block's overhead within the chunk's payload.
    uint32_t unit = globalAnchor.jit_code_chunk_unit & ~7u;
    if (unit < sizeof(jit_buf) + MB_OVERHEAD + MB_MIN_PAYLOAD + 8)
        return 0;
    return (unit - sizeof(jit_buf) - MB_OVERHEAD - 8) & ~(size_t)7;
}

void jit_code_mem_alloc(void **pp, code_list **list_head, size_t sz)
{
    size_t n = sz < 8 ? 12 : ((sz + 7) & ~(size_t)7) + 4;
    code_list *blk = static_cast<code_list *>(jit_mem_alloc(n, Code));
    if (blk == nullptr) {
        *pp = nullptr;
        return;
    }
    if (*list_head == nullptr) {
        // The first block of a method's list is its committed_code record.
        assert(sz == sizeof(committed_code));
        blk->_next = nullptr;
        *list_head = blk;
    } else {
        blk->_next = (*list_head)->_next;
        (*list_head)->_next = blk;
    }
    *pp = blk + 1;
}

void jit_code_mem_partial_free(void *BLCKp, void *bttm)
{
    char *blk = static_cast<char *>(BLCKp) - sizeof(code_list);
    assert((char *)bttm >= (char *)BLCKp);
    char *bottom = (char *)bttm;
    if (bottom < blk + 8)
        bottom = blk + 8;
    jit_mem_partial_free(blk, bottom);
}

size_t jit_code_mem_free_method(committed_code *ccp)
{
    size_t freed = 0;
    code_list *blk = reinterpret_cast<code_list *>(ccp) - 1;
    while (blk != nullptr) {
        code_list *next = blk->_next;
        freed += jit_mem_block_size(blk);
        jit_mem_free(blk);
        blk = next;
    }
    return freed;
}

size_t deregister_and_free_methods(committed_code **table, int n_table)
{
    deregister_committed_code(table, n_table);
    size_t freed = 0;
    for (int i = 0; i < n_table; i++) {
        if (table[i] != nullptr)
            freed += jit_code_mem_free_method(table[i]);
    }
    return freed;
}

// ---------------------------------------------------------------------------------------
// Releasing work chunks added during a compilation

size_t remove_new_work_bufs(void)
{
    if (!mm_initialized)
        return 0;
    ExecEnv *ee = current_ee();
    size_t released = 0;
    lumora_monitor_enter(m_block_lock);
    jit_buf *buf = globalAnchor.jit_buf_code_last != nullptr ? globalAnchor.jit_buf_code_last->JBT_next
                                                             : globalAnchor.jit_buf_anchor;
    uint32_t n = globalAnchor.n_new_work_buf;
    for (uint32_t i = 0; i < n && buf != nullptr; i++) {
        jit_buf *next = buf->JBT_next;
        assert(chunk_is_work(buf));
        bool_t ours = TRUE;
        for (m_block *b = chunk_first_block(buf);; b = blk_next_phys(b)) {
            if (blk_reserved(b) && blk_tail(b)[0] != (uint32_t)(uintptr_t)ee) {
                ours = FALSE;
                break;
            }
            if (blk_last(b))
                break;
        }
        if (ours) {
            for (m_block *b = chunk_first_block(buf);; b = blk_next_phys(b)) {
                bool_t last = blk_last(b);
                if (!blk_reserved(b))
                    fl_unlink(F(b));
                if (last)
                    break;
            }
            if (buf->JBT_prev != nullptr)
                buf->JBT_prev->JBT_next = buf->JBT_next;
            else
                globalAnchor.jit_buf_anchor = buf->JBT_next;
            if (buf->JBT_next != nullptr)
                buf->JBT_next->JBT_prev = buf->JBT_prev;
            size_t bytes = buf->JBT_size + sizeof(jit_buf);
            globalAnchor.jit_buf_work_size -= (uint32_t)bytes;
            globalAnchor.n_new_work_buf--;
            released += bytes;
            free(buf->real_top);
        }
        buf = next;
    }
    anchors_after_chunk_change();
    lumora_monitor_exit(m_block_lock);
    return released;
}

// ---------------------------------------------------------------------------------------
// Gate-stub blocks of a class

static bool_t nccb_for_methods(MethodBlock *methods, int count)
{
    if (count <= 0)
        return TRUE;
    JITnccb *blk = static_cast<JITnccb *>(jit_mem_alloc(sizeof(JITnccb) * (size_t)count, NCCB));
    if (blk == nullptr)
        return FALSE;
    for (int i = 0; i < count; i++) {
        blk[i].nccb.rejit_info = nullptr;
        blk[i].nccb.rmmi_info = nullptr;
        blk[i].next = i + 1 < count ? &blk[i + 1] : nullptr;
        methods[i].xe.jit_data.CompiledCodeInfo = &blk[i].nccb;
    }
    return TRUE;
}

bool_t jit_nccb_malloc(ClassClass *cb)
{
    if (!nccb_for_methods(cb->methods, cb->methods_count))
        return FALSE;
    return nccb_for_methods(cb->miranda_methods, cb->miranda_methods_count);
}

// ---------------------------------------------------------------------------------------
// Delayed free

static inline bool_t test_and_set(volatile uint32_t *w)
{
    return AtomicTestAndSet(w) != 0;
}

void jit_init_delayed_free(void)
{
    DualBufT *d = &globalAnchor.dual_buf;
    d->completing = 0;
    d->list1[0] = d->list1[1] = nullptr;
    d->list2[0] = d->list2[1] = nullptr;
    d->top1[0] = &d->list1[0];
    d->top1[1] = &d->list1[1];
    d->top2[0] = &d->list2[0];
    d->top2[1] = &d->list2[1];
}

void jit_mem_delayed_free1(void *p)
{
    committed_code *cc = search_committed_code0(p);
    assert(cc != nullptr);
    if (cc == nullptr)
        return;
    set_cc_delayed_free(cc);
    unloaded_method *r = static_cast<unloaded_method *>(p);
    DualBufT *d = &globalAnchor.dual_buf;
    r->cc = cc;
    r->next = *d->top1[1];
    *d->top1[1] = r;
}

void jit_mem_delayed_free2(void *np)
{
    unloaded_class *r = static_cast<unloaded_class *>(np);
    DualBufT *d = &globalAnchor.dual_buf;
    r->next = *d->top2[1];
    *d->top2[1] = r;
}

void jit_commit_delayed_free(void)
{
    DualBufT *d = &globalAnchor.dual_buf;
    if (*d->top1[0] == nullptr) {
        unloaded_method **t = d->top1[0];
        d->top1[0] = d->top1[1];
        d->top1[1] = t;
    }
    if (*d->top2[0] == nullptr) {
        unloaded_class **t = d->top2[0];
        d->top2[0] = d->top2[1];
        d->top2[1] = t;
    }
}

size_t jit_mem_complete_delayed_free(void)
{
    DualBufT *d = &globalAnchor.dual_buf;
    if (d->top1[0] == nullptr)
        return 0;   // not initialised
    if (*d->top1[0] == nullptr && *d->top2[0] == nullptr)
        return 0;
    if (test_and_set(&d->completing))
        return 0;
    size_t freed = 0;
    unloaded_method *r = *d->top1[0];
    *d->top1[0] = nullptr;
    while (r != nullptr) {
        committed_code *table[16];
        int n = 0;
        while (r != nullptr && n < 16) {
            unloaded_method *next = r->next;   // the record lies in the code about to be freed
            table[n++] = search_committed_code0(r);
            r = next;
        }
        freed += deregister_and_free_methods(table, n);
    }
    unloaded_class *c = *d->top2[0];
    *d->top2[0] = nullptr;
    while (c != nullptr) {
        unloaded_class *next = c->next;
        freed += jit_mem_block_size(c);
        jit_mem_free(c);   // does not complete again: `completing` is ours
        c = next;
    }
    __atomic_store_n(&d->completing, 0u, __ATOMIC_RELEASE);
    return freed;
}
