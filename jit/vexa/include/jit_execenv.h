// The compiler's per-thread area inside the virtual machine's execution environment, and the
// compile record that each active compilation keeps on its stack.
#pragma once

#include <csetjmp>

#include "jit_types.h"
#include "jit_vm.h"

struct w_pool_ctrl;
struct committed_code;

// A compiled frame as the frame walker sees it: its first word is the last pc.
typedef struct jitframe {
    void *lastpc;
} jitframe;

// One link of the thread's compiled-frame chain.
typedef struct jit_last_frame {
    struct jit_last_frame *prv;
    uintptr_t jitf;        // jitframe address; bit 0 set for a compiled frame
    int32_t diff;
    uint32_t ebp_value;
} jit_last_frame;

// Per-thread compile record (one on the stack of each active compilation).
typedef struct jit_ee_tmp_ext {
    struct jit_ee_tmp_ext *save;    // previous privateInfo (the chain)
    jmp_buf *p_env;                 // exit point of the current stage
    jmp_buf *c_env;                 // exit point around pre-existence registration and emission
    jit_last_frame *p_dummy_frame;  // pseudo compiled frame of this compilation
    MethodBlock *compiled_mb;
    void *code_start;
    void *code_end;
    void *mb_compcode;
    invoker_t mb_invoker;
    struct w_pool_ctrl *wpcb_list;  // the thread's work pools
    void *cp2imf_info;
    void *exc_cp2imf_info;
    void *cf_jit;
    uint32_t csr_info;              // bits 0-23 offset, bits 24-31 register mask
    int32_t init_spo;
    void *spo_info;
    void *cp2tryid_tbl;
    void *rmmi_info;                // the transfer point's run-time record (runtime_mmi_info)
    int32_t measure_code;           // a one-pass estimate fell short: emit with a size pass
} jit_ee_tmp_ext_t;

// The compiler's area of ExecEnv (jit_execenv); word 0 is the execution mode.
typedef struct jit_execenv {
    uint32_t exec_mode;
    jit_ee_tmp_ext_t *privateInfo;
    jit_last_frame *last_frame;
} JITEE;

static_assert(offsetof(JITEE, exec_mode) == 0);
static_assert(sizeof(JITEE) <= sizeof(((ExecEnv *)nullptr)->jit_execenv));

static inline JITEE *EE2JITEE(ExecEnv *ee)
{
    return reinterpret_cast<JITEE *>(ee->jit_execenv);
}

// The compile record of the calling thread (null outside a compilation).
static inline jit_ee_tmp_ext_t *jit_tmp_ext(ExecEnv *ee)
{
    return EE2JITEE(ee)->privateInfo;
}
