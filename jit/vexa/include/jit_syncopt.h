// Monitor regions on quadruples (dfQ_syncopt): the sync table (one entry per sync id with the
// positions of its enters and exits and the locked object), the removal of thread-local and
// nested regions, dense renumbering, and the monitors still held at a throw point, inner first,
// which class flow asks for when it turns a throw into a jump.
//
// Use from another pass: mark the scratch room in use (DFA_BIG_ROOM_USED), then
// init_sync_global_info, create_sync_table, and init_bb_sync_info with the count the table
// reported; search_for_unexited_syncenter then answers per throw point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jit_qopt.h"
#include "jit_wmem.h"

// sync_attr bits of a table entry
#define SYNC_ATTR_ENTER_SINGLE 0x80000000u     // `enter` holds one inline position
#define SYNC_ATTR_EXIT_SINGLE 0x40000000u      // `exit` holds one inline position
#define SYNC_ATTR_NULLCHECK_SINGLE 0x20000000u // `nullcheck` holds one inline position
#define SYNC_ATTR_REMOVED 0x10000000u          // quadruples are NOPs; the entry takes no part
#define SYNC_ATTR_LITERAL 0x08000000u          // the object is a literal, not a local
#define SYNC_ATTR_HAS_NULLCHECK 0x04000000u    // a null check of the object is in `nullcheck`
#define SYNC_ATTR_THREAD_LOCAL 0x02000000u     // the single enter locks a thread-local object

// tag_opc2 of an OPC_SYNCENTER: the escape analysis found the object thread-local.
#define TAG2_SYNC_THREAD_LOCAL 0x0800u

// create_sync_table's answer when a per-loop list could not be had (distinct from any count).
#define SYNC_TABLE_NO_MEMORY (-1)

typedef struct _SYNC_TABLE {
    intptr_t object;                     // local slot, literal word; -1 once removed
    uint32_t sync_attr;
    variable_reference_chain enter;
    variable_reference_chain exit;
    variable_reference_chain nullcheck;
    int32_t sync_dest;                   // local receiving the saved lock state
} SYNC_TABLE;

typedef struct _SYNC_LIST {
    struct _SYNC_LIST *next;
    BBattrT *BB;
    CattrT *cattr;
    SYNC_TABLE *syncp;
} SYNC_LIST;

// A position as block and code index.
typedef struct dominance {
    uint16_t bbidx;
    uint16_t caidx;
} dominance;

typedef struct _SYNC_GLOBAL_INFO {
    SYNC_TABLE *sync_table;
    int n_sync_table;
    SYNC_LIST **enter_lst;     // per loop id: enters lying directly in that loop
    SYNC_LIST **exit_lst;
    DFA_ATTR_TYPE *dfa_attr;
    int32_t ndfs;
    int32_t *dfs_list;
    BitVec *enter_reach;       // per block sync-id sets of the loop hoisting
    BitVec *exit_reach;
    BitVec *patch;
    BitvectorT *dom;           // per block: blocks dominating it (itself included)
    BitvectorT *pdom;          // per block: blocks post-dominating it
    int n_syncenter;           // enter map of the throw-point question
    dominance *syncenters;
    BitvectorT *lock_root;     // per block: enters held at entry plus those in the block
    BitvectorT *unlock_root;   // per block: enters whose exit lies in the block
} SYNC_GLOBAL_INFO;

size_t sizeof_sync_global_info(void);
size_t get_n_sync_table(SYNC_GLOBAL_INFO *ginfo);
// 0, or 1 when the table cannot be had; `local_sync_table` (nlocal_mem entries) may be null.
int init_sync_global_info(MinfoT *minfo, SYNC_GLOBAL_INFO *ginfo, DFA_ATTR_TYPE *dfa_attr,
                          SYNC_TABLE *local_sync_table, int nlocal_mem);
// The number of enter positions recorded (after thread-local removal), or
// SYNC_TABLE_NO_MEMORY.
int create_sync_table(MinfoT *minfo, SYNC_GLOBAL_INFO *ginfo);
// 0, or 1 when the dominator sets cannot be built.
int remove_nested_sync(MinfoT *minfo, SYNC_GLOBAL_INFO *ginfo);
int renumber_sync(MinfoT *minfo, SYNC_GLOBAL_INFO *ginfo);
// Hoists monitor regions out of loops (one processor only); 0, or 1 when memory ran out.
int loop_optimize_sync(MinfoT *minfo, SYNC_GLOBAL_INFO *ginfo);

// Monitor state per block for the throw-point question; 0, or 1 when memory ran out (ginfo
// untouched then).
int init_bb_sync_info(MinfoT *minfo, SYNC_GLOBAL_INFO *ginfo, DFA_ATTR_TYPE *dfa_attr, MEM_CTR_ID_T wsid,
                      int n_syncenter);
// The enters still held at (bidx_throw, cidx_throw), inner first, written to syncenter_array
// (room for get_n_sync_table entries); answers how many.
int search_for_unexited_syncenter(MinfoT *minfo, SYNC_GLOBAL_INFO *ginfo, uint16_t cidx_throw, uint16_t bidx_throw,
                                  dominance *syncenter_array);
