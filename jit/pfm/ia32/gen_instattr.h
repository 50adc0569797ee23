// Emission state of one method: the record that the code-generation driver, the
// encoder, the scheduling-aware layers, the emitters, the register manager and the
// instruction scheduler share while one method is turned into IA-32 code.
#pragma once

#include <cstddef>
#include <cstdint>

typedef unsigned char* CODEPTR;
typedef uint32_t INST_STATUS;
typedef int BBidxT;
typedef int CodeidxT;

// Records of the neighbouring subsystems, used here through pointers only.
struct OPINFO;
struct bbattribute;
struct loopinformation;
struct methodinformation;
struct methodblock;
struct cp2imf;
struct localvarinfo;
struct bblink;
struct bpatch;
struct test_and_throw;
struct invokeinterf_ctrl;
struct slow_sync;
struct cs_struct;
struct sp_table;
struct jmp_patch;
typedef struct bpatch BpatchT;
typedef void* WSID;   // work-pool id

// Bits of instgenattribute::status.
enum : INST_STATUS {
    IS_CS_SCOPE = 0x1,                 // scheduling scope open
    IS_NO_SCHEDULING = 0x10,           // no scheduling in this pass
    IS_STRICT_FP = 0x100,
    FLOAT_PRECISION_OP = 0x200,        // the single-precision control word is in force
    SINGLE_PRECISION_METHOD = 0x800,   // runs under the single-precision word; never set: float-only methods keep double precision, which cannot change a float result its store rounds again
    EXTENDED_PRECISION_OP = 0x1000,
    DOUBLE_PRECISION_OP = 0x2000,      // the method's double-precision control word is in force
    IS_FLOAT_SPILL_NEEDED = 0x4000,
    IS_DOUBLE_SPILL_NEEDED = 0x8000,
    SAVES_CONTROL_WORD = 0x40000,      // the frame keeps the caller's x87 control word; the method runs under its own
    ONE_PASS_CODEGEN = 0x80000,
    KEEP_CONDITION_FLAGS = 0x20000000,
};

// Per-register status planes, one bit per register or x87 slot.
struct STATUSWORD {
    uint8_t used, in_use, hot, valid, lazy, dirty, read_only, write_first, aliased, truncated, strict;
};

// Every plane of a status word, for operations on a register's whole status.
inline constexpr uint8_t STATUSWORD::*kStatusPlanes[] = {
    &STATUSWORD::used,  &STATUSWORD::in_use,    &STATUSWORD::hot,         &STATUSWORD::valid,
    &STATUSWORD::lazy,  &STATUSWORD::dirty,     &STATUSWORD::read_only,   &STATUSWORD::write_first,
    &STATUSWORD::aliased, &STATUSWORD::truncated, &STATUSWORD::strict};

// Clears the bits of `mask` in every plane.
inline void status_clear(STATUSWORD& s, uint8_t mask)
{
    for (auto plane : kStatusPlanes)
        s.*plane &= static_cast<uint8_t>(~mask);
}

// Exchanges the bits `a` and `b` (one bit each) in every plane.
inline void status_swap(STATUSWORD& s, uint8_t a, uint8_t b)
{
    for (auto plane : kStatusPlanes) {
        bool ba = (s.*plane & a) != 0, bb = (s.*plane & b) != 0;
        s.*plane = static_cast<uint8_t>((s.*plane & ~(a | b)) | (ba ? b : 0) | (bb ? a : 0));
    }
}

struct local_spill_table {
    uint16_t spill_ofst;
    uint16_t spill_count;
};

struct initedclass {
    int index;
    void* classdscr[8];
};

// Machine-dependent part of the emission state.
struct instgenattribute_md {
    int16_t push_count;
    struct test_and_throw* throw_next;
    WSID interf_wsid;
    struct invokeinterf_ctrl* interf_base;
    struct invokeinterf_ctrl* interf_next;
    struct sp_table* sp_table_list;        // newest first
    CODEPTR code_area_top;
    uint8_t used_regs;
    uint8_t saved_regs;
    uint8_t n_saved_regs;
    uint8_t search_reg_flag;
    uint8_t search_reg_pos;
    int16_t current_sp_offset;
    uint8_t n_int_reg_args;
    uint8_t args_all_in_regs;
    void* area16;                          // the 16-byte area beside the record
    int datatable_counted;
    struct slow_sync* slow_sync_list;
    WSID cha_patch_pool;                   // class-hierarchy patch sites: records of the passes
    void* cha_patch_list;                  // first record
    void* cha_patch_cursor;                // last record made (size pass), next to complete (write pass)
    CODEPTR cha_site_end;                  // write pass: end of the patch site of the block being emitted
    CODEPTR cha_site_first;                // write pass: the site while its first instruction is yet to come
    void* exc_stub_slot;
    CODEPTR exc_stub;
    // Pending patch fields of jumps and data-table references that the scheduler may
    // move (see patch_cmp_jmp_code).
    struct jmp_patch* jmp_patch_list;
    // Bytecode positions of the call and exception sites (newest first), for source lines
    // of compiled frames.
    struct cp2bcpos* bcpos_list;
    // With scheduling: the bytecode position of the quadruple being emitted. The scheduler
    // hands it to every instruction placed in its window and registers it where the
    // instruction lands, and where a window is written out.
    struct cp2bcpos* bc_note;
    // The long sources of the quadruple being emitted (`unfolded_slot`) that a folded memory
    // operand was loaded into registers for: the low-word locals, -1 for none. A folded value's
    // local may still name a stale register (or its address operand's), so the cache does not tell.
    const void* unfolded_slot;
    int32_t unfolded_low[2];
    // The end of the method's code memory in the write pass (null: not checked).
    CODEPTR code_area_end;
    // The end of the branch-patch records (null: not checked).
    BpatchT* bp_end;
    // The end of the throw-site records (null: not checked).
    struct test_and_throw* throw_end;
};

struct instgenattribute {
    INST_STATUS status;
    INST_STATUS global_status;
    CODEPTR ccp;
    struct cp2imf* cp2imf_list;
    struct cp2imf* exc_cp2imf_list;
    struct cs_struct* cs_ctrl;
    struct methodblock* mb;
    struct methodinformation* minfo;
    struct bbattribute** BB_tbl;
    struct loopinformation** loop_table;
    BpatchT* bpNext;
    BpatchT* bpBase;
    CODEPTR* bb2code;
    BBidxT BB_tbl_idx;
    CodeidxT codeattr_idx;
    CodeidxT codeattr_idx_jmp;
    short n_codeattr;
    uint32_t native_code_size;
    short pass;
    char spset;
    struct OPINFO* curr_int_reg;
    struct OPINFO* curr_fp_reg;
    STATUSWORD curr_int_reg_status;
    STATUSWORD curr_fp_reg_status;
    struct OPINFO* init_int_reg;
    struct OPINFO* init_fp_reg;
    STATUSWORD init_int_reg_status;
    STATUSWORD init_fp_reg_status;
    int n_int_cache_reg;
    int n_fp_cache_reg;
    int maxArgSize;
    int int_stack_top;
    int fp_stack_top;
    int hw_fp_stack_top;
    int hw_fp_stack_bottom;
    struct localvarinfo* int_local_tbl;
    struct localvarinfo* fp_local_tbl;
    int n_int_local;
    int n_fp_local;
    struct local_spill_table* local_spill_offset;
    int n_spilled_locals;
    int LRU_int_reg;
    int LRU_fp_reg;
    struct bblink* BB_link;
    int16_t* meantimes;
    int16_t* usedtimes;
    struct initedclass* iclass;
    instgenattribute_md* md;
    char cr0_set;
    char cr0_rc_available;
    int cr0_reg;
    CODEPTR cr0_cp;
};
typedef struct instgenattribute INSTATTR;

inline bool is_CS_scope(const INSTATTR* a) { return (a->status & IS_CS_SCOPE) != 0; }
inline bool is_no_scheduling(const INSTATTR* a) { return (a->status & IS_NO_SCHEDULING) != 0; }
inline bool Is_keep_condition_flags_iattr(const INSTATTR* a) { return (a->status & KEEP_CONDITION_FLAGS) != 0; }
inline bool is_EMIT_GENINST(const INSTATTR* a) { return a->pass == 2; }
inline int16_t& current_sp_offset_ia_md(INSTATTR* a) { return a->md->current_sp_offset; }

// Adds n bytes to the size-pass count of the block being emitted.
void bbattr_add_native_code_size(struct bbattribute* bb, uint32_t n);
