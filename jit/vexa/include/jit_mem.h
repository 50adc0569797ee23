// Memory manager: boundary-tag blocks in executable code chunks and heap work chunks, the
// per-method code lists, the per-class gate-stub blocks and the delayed free of unloaded code.
#pragma once

#include "jit_types.h"
#include "jit_vm.h"
#include "lumora_services.h"

struct committed_code;

// Memory kinds. Only Work2 is served from work chunks; all others from code chunks.
typedef enum m_type {
    Dbg = 0,
    NotFreed = 1,
    Code = 2,
    NCCB = 3,
    CHA = 4,
    PDATA = 5,
    RtLib = 6,
    Work1 = 7,
    Work2 = 8,
} m_type;

// Chunk header (start of every chunk).
typedef struct jit_buf {
    void *real_top;             // address returned by the host or the library
    struct jit_buf *JBT_prev;
    struct jit_buf *JBT_next;
    uint32_t JBT_size;          // chunk bytes minus this header
    struct m_block *JBT_1stFree;
    struct m_block *JBT_LastFree;
} jit_buf;

// Block header; the payload follows, then an 8-byte tail (reserver's ee, size copy | last).
typedef struct m_block {
    uint32_t size_and_attr;
    jit_buf *this_buf;
} m_block;

// A free block keeps its free-list links in the first payload bytes.
typedef struct m_block_free {
    uint32_t size_and_attr;
    jit_buf *this_buf;
    struct m_block_free *_prev;
    struct m_block_free *_next;
} m_block_free;

#define MB_RESERVED 0x1u
#define MB_FIRST 0x2u      // header: first block of its chunk
#define MB_WORK 0x4u       // header: block lies in a work chunk
#define MB_LAST 0x2u       // tail size copy: last block of its chunk
#define MB_ATTR_MASK 0x7u
#define MB_OVERHEAD 16u    // header + tail
#define MB_MIN_PAYLOAD 16u
#define MB_SPLIT_MIN 32u   // smallest remainder worth splitting off

static_assert(sizeof(jit_buf) == 24);
static_assert(sizeof(m_block) == 8);

#define JIT_WORK_CHUNK_SIZE 0x80000u
#define JIT_DEFAULT_CODE_CHUNK_SIZE 0x100000u

// Records of the delayed free, written over memory that is about to be freed.
typedef struct unloaded_method {
    struct unloaded_method *next;
    struct committed_code *cc;
} unloaded_method;

typedef struct unloaded_class {
    struct unloaded_class *next;
} unloaded_class;

// Two generations of each list; new records go to generation 1, completion takes generation 0.
typedef struct DualBufT {
    volatile uint32_t completing;
    unloaded_method **top1[2];
    unloaded_method *list1[2];
    unloaded_class **top2[2];
    unloaded_class *list2[2];
} DualBufT;

typedef struct GlobalAnchor_T {
    DualBufT dual_buf;
    jit_buf *jit_buf_anchor;        // chunk list: code chunks oldest first, then work chunks
    jit_buf *jit_buf_code_last;
    uint32_t jit_buf_code_size;
    uint32_t jit_buf_work_size;
    uint32_t n_new_work_buf;        // work chunks added since the last release
    uint32_t reserved_code_size;
    m_block *m_block_list_anchor;   // first block of the first chunk
    m_block *m_block_list_bottom;   // first block of the last chunk
    m_block_free *free_list_anchor;
    m_block_free *free_list_bottom;
    uint32_t jit_code_chunk_unit;
    bool_t setFIXB;
    bool_t memAssertOn;
} GlobalAnchor_T;

extern GlobalAnchor_T globalAnchor;
extern sys_mon_t *m_block_lock;
extern sys_mon_t *w_pool_lock;

// A block of a method's code list: a link word, then what the caller asked for.
typedef struct code_list {
    struct code_list *_next;
} code_list;

// Gate stub of one method, in its class's NCCB block.
typedef struct NCctrl {
    uint8_t code[22];
    uint8_t pad[2];
    void *rejit_info;
    void *rmmi_info;
} NCctrl;

typedef struct JITnccb {
    NCctrl nccb;
    struct JITnccb *next;
} JITnccb;

#define NCCB_GATE_ENTRY 10   // entry of the gate stub inside NCctrl.code

static_assert(offsetof(NCctrl, rejit_info) == 24);

int jit_init_memory_manager(int page_size);
void *jit_mem_alloc(size_t request_size, m_type type);
void jit_mem_free(void *BLCKp);
void jit_mem_partial_free(void *BLCKp, void *bottom);

// Code lists: *list_head is the method's list (the m_block_list of its method information);
// its first block is always the method's committed_code record.
void jit_code_mem_alloc(void **pp, code_list **list_head, size_t sz);
// The largest size jit_code_mem_alloc can ever give (what one code chunk holds).
size_t jit_code_mem_largest_request(void);
void jit_code_mem_partial_free(void *BLCKp, void *bttm);
size_t jit_code_mem_free_method(struct committed_code *ccp);
size_t deregister_and_free_methods(struct committed_code **table, int n_table);

size_t remove_new_work_bufs(void);
bool_t jit_nccb_malloc(ClassClass *cb);

void jit_init_delayed_free(void);
void jit_mem_delayed_free1(void *p);
void jit_mem_delayed_free2(void *np);
void jit_commit_delayed_free(void);
size_t jit_mem_complete_delayed_free(void);

// Parses a size: digits with optional fraction and a K/k or M/m suffix; anything else gives 0.
uint32_t jit_atomi(const char *s);

// Payload size of a block handed out by jit_mem_alloc.
static inline uint32_t jit_mem_block_size(const void *p)
{
    return reinterpret_cast<const m_block *>(static_cast<const char *>(p) - sizeof(m_block))->size_and_attr &
           ~MB_ATTR_MASK;
}

// Host memory that is readable, writable and executable at once and never moves.
void *jit_host_alloc_code(size_t size);
