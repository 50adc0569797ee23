// Work pools: bump-pointer pools of pieces taken from the memory manager (kind Work2), reset or
// freed as a whole. Every pool of a thread is listed in the thread's compile record.
#pragma once

#include "jit_execenv.h"
#include "jit_types.h"

// A piece at the start of a Work2 block; `size` usable bytes follow these two words.
typedef struct w_pool {
    struct w_pool *next;
    uint32_t size;
} w_pool;

// Pool control (kind Work1).
typedef struct w_pool_ctrl {
    struct w_pool_ctrl *prev;
    struct w_pool_ctrl *next;
    uint32_t num;       // pieces
    char *current;      // next free byte
    w_pool *top;        // first piece
    w_pool *last;       // piece in use
} w_pool_ctrl;

typedef w_pool_ctrl *MEM_CTR_ID_T;

#define JIT_WMEM_PIECE_SIZE 16376u   // 0x3FF8 usable bytes
#define JIT_WMEM_NOMEM (-1)          // value of the exit to the compile loop

MEM_CTR_ID_T jit_wmem_init(size_t size, bool_t make_clean);
void *jit_wmem_alloc(bool_t doLongJump, MEM_CTR_ID_T wpc, size_t size);
// A zero-filled piece of `size` bytes (4 when size is 0) from the pool, without the non-local
// exit: null when the pool cannot give it.
void *jit_wmem_zalloc(MEM_CTR_ID_T wpc, size_t size);
void jit_wmem_free(MEM_CTR_ID_T wpc);
void jit_wmem_reset(MEM_CTR_ID_T wpc);
void jit_wmem_clear(MEM_CTR_ID_T wpc);
void jit_wmem_free_all(void);
void jit_wmem_clean_after_compilation(ExecEnv *ee);
