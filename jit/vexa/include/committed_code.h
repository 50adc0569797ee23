// Committed-code registry: every range of compiled code the virtual machine may meet as a
// program counter, in an AVL tree ordered by start address.
#pragma once

#include "jit_types.h"
#include "jit_vm.h"
#include "lumora_services.h"

typedef struct csr_info_t {
    uint32_t offset : 24;   // callee-saved register area
    uint32_t regs : 8;      // saved registers
} csr_info_t;

typedef struct cc_md_t {
    csr_info_t csr_info;
    int32_t init_spo;       // initial stack-pointer offset
    void *spo_info;         // stack-pointer offset table
    void *cp2tryid_tbl;     // code position to try id
} cc_md_t;

typedef struct committed_code {
    struct committed_code *dupl_nxt;   // next record with the same (empty) start
    int32_t balance;                   // right height minus left height
    uint32_t count;                    // records registered at this start
    struct committed_code *left;
    struct committed_code *right;
    MethodBlock *mb;
    uint8_t *start;
    uint8_t *end;                      // a pc p belongs to the range when start <= p <= end
    uint32_t m;                        // CC_DELAYED_FREE
    void *cp2imf;
    void *exc_cp2imf;
    void *cf_jit;
    int32_t max_sync_nest_level;
    void *tlsync_entry;
    cc_md_t cc_md;
} committed_code;

#define CC_DELAYED_FREE 0x1u

// Read by the run-time lookup cache.
static_assert(offsetof(committed_code, mb) == 20);
static_assert(offsetof(committed_code, start) == 24 && offsetof(committed_code, end) == 28);
static_assert(sizeof(committed_code) == 72);

// Method-block bits touched when code is withdrawn.
#define ACC_COMPILED_CODE 0x4000
#define ACC_SYNCHRONIZED_M 0x0020
#define ACC_NATIVE_M 0x0100
#define ACC_ABSTRACT_M 0x0400

extern committed_code *avl_tree_root;
extern int n_mtd_code;
extern sys_mon_t *cc_lock;
extern size_t cc_mb_offset;
// Lookups used by the run-time code: pc to record, pc to method.
extern committed_code *(*sccc0)(void *pc);
extern MethodBlock *(*sccc)(void *pc);

int jit_init_register_committed_code(void);
void init_register_committed_code_md(size_t mb_offset);

// Method information (the compiler's per-compilation record) gives mb, tlsync_entry and
// max_sync_nest_level; its accessors are supplied with it.
struct methodinformation;
void register_committed_code0(committed_code *cc, MethodBlock *mb, void *start, void *end, void *cp2imf,
                              void *exc_cp2imf, void *cf_jit, int32_t max_sync_nest_level,
                              void *tlsync_entry);
void deregister_committed_code(committed_code **table, int n_table);
committed_code *search_committed_code0(void *pc);
MethodBlock *search_committed_code(void *pc);
void set_cc_delayed_free(committed_code *p);
void jit_cc_read_lock(void);
void jit_cc_read_unlock(void);
committed_code **get_avl_tree_root_addr(void);

// The run-time lookup cache in front of the tree.
void init_scc_cache(size_t mb_offset);
void invalidate_scc_cache(committed_code *cc);
committed_code *search_cached_cc0(void *pc);
MethodBlock *search_cached_cc(void *pc);
