// Monitor enter and exit in compiled code: the monitor of a synchronized method (the
// monitor-enter and monitor-exit quadruples) and block-level monitors (monitorenter and
// monitorexit), each an inline thin lock with an out-of-line slow path.
#pragma once

#include "gen_instattr.h"
#include "jit_bytecode.h"
#include "jit_regmgr.h"

// One inline monitor site whose slow path is emitted after the last block.
struct slow_sync {
    struct slow_sync *next;   // the next (older) record
    int16_t obj;              // register holding the object
    int16_t ee_reg;           // register holding the environment (or the registration record); -1 for an enter
    int32_t locknflags;       // enter: the register holding the flags byte (EAX); exit: -1
    int32_t tid_low8bit;      // enter: lock id OR flags; exit: lock word XOR lock id
    CODEPTR cp_flc;           // exit: end of the jump to the contention path (null for an enter)
    int32_t type;             // SLOW_SYNC_ENTER, SLOW_SYNC_QUAD_EXIT or SLOW_SYNC_BLOCK_EXIT
    REGINFO *live_regs;       // the register model at the site
    CODEPTR cp_goslow;        // end of the jump from the inline code to the slow path
    CODEPTR cp_succ;          // where the slow path resumes
    int32_t work_bit;         // register bits of the three registers of the sequence
    int16_t sp_offset;        // stack-pointer offset at the site
    int16_t bbidx;
    int16_t cattridx;
};

enum { SLOW_SYNC_ENTER = 0, SLOW_SYNC_QUAD_EXIT = 1, SLOW_SYNC_BLOCK_EXIT = 2 };

// The lock word is the object's second word; the heap header's last byte, in front of the
// object, carries the contention bit of a thin lock.
constexpr int32_t MONITOR_LOCKWORD_OFFSET = 4;
constexpr int32_t MONITOR_CONTENTION_BYTE = -1;
constexpr int32_t MONITOR_CONTENTION_BIT = 0x40;
// Execution environment: the thread's lock id and the pending-exception byte.
constexpr int32_t EE_LOCK_ID_OFFSET = 0x158;
constexpr int32_t EE_EXCEPTION_KIND_OFFSET = 16;
// Registration record: the lock id word and the environment in front of the record.
constexpr int32_t SEHR_SYNC_TOP_OFFSET = 8;
constexpr int32_t SEHR_ID_OFFSET = 12;
constexpr int32_t SEHR_EE_OFFSET = -4;

void gen_monitor_enter(INSTATTR *ia);
int get_offset_in_table(INSTATTR *ia, MethodBlock *mb);
void gen_monitor_exit(INSTATTR *ia, int rettype);
int get_offset_in_table2(int rettype);

void gen_syncenter(INSTATTR *ia, CattrT *slot);
void gen_syncexit(INSTATTR *ia, CattrT *slot);
void gen_BBmonitor_enter(INSTATTR *ia, int reg_ref);
void gen_BBmonitor_exit(INSTATTR *ia, int reg_ref);
// The block-level monitor quadruple: kind 0 enter, 1 exit, the object a local.
void gen_monitor(INSTATTR *ia, int kind, OPINFO *obj);

void gen_enter_code(INSTATTR *ia, int reg_obj, int wreg1, int wreg2);
void gen_exit_code(INSTATTR *ia, int reg_obj, int reg_ee, int wreg, CODEPTR *cp_goslow, CODEPTR *cp_flc,
                   CODEPTR *cp_succ, int block_level);
void register_slow_sync(INSTATTR *ia, int obj, int ee_reg, int locknflags, int tid_low8bit, CODEPTR cp_flc,
                        CODEPTR cp_goslow, CODEPTR cp_succ, int work_bit, int type);
void init_slow_sync(INSTATTR *ia);
void gen_slow_sync_target(INSTATTR *ia);
