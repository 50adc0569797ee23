// Work pools.
//
// Allocation bumps a pointer inside the piece in use; a full piece is followed by the next
// one left over from an earlier clear, or by a new piece. Running out of memory leaves through
// the compile loop's exit point with -1: nothing on that path may need unwinding.
#include "jit_wmem.h"

#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "committed_code.h"
#include "jit_hist.h"
#include "jit_mem.h"
#include "jit_options.h"

static inline char *piece_begin(w_pool *p)
{
    return reinterpret_cast<char *>(p + 1);
}

static inline char *piece_end(w_pool *p)
{
    return piece_begin(p) + p->size;
}

static jit_ee_tmp_ext_t *current_record(void)
{
    return lumora_EE != nullptr ? jit_tmp_ext(lumora_EE()) : nullptr;
}

// Inside the emission section its own exit point takes the jump, as for any stage that leaves
// there: it releases the class-hierarchy lock before the attempt is abandoned.
[[noreturn]] static void leave_to_compile_loop(int value)
{
    jit_ee_tmp_ext_t *rec = current_record();
    assert(rec != nullptr && rec->p_env != nullptr);
    if (rec->c_env != nullptr)
        longjmp(*rec->c_env, value);
    longjmp(*rec->p_env, value);
}

// Adds a piece of `size` usable bytes behind `last`.
static bool_t w_pool_ctrl_increase(MEM_CTR_ID_T wpc, size_t size)
{
    if (size > 0x7FFF0000u)
        return FALSE;
    w_pool *p = static_cast<w_pool *>(jit_mem_alloc(size + sizeof(w_pool), Work2));
    if (p == nullptr)
        return FALSE;
    lumora_monitor_enter(m_block_lock);
    reinterpret_cast<m_block *>((char *)p - sizeof(m_block))->size_and_attr |= MB_WORK;
    p->size = (uint32_t)size;
    p->next = nullptr;
    lumora_monitor_exit(m_block_lock);
    if (wpc->last != nullptr)
        wpc->last->next = p;
    else
        wpc->top = p;
    wpc->last = p;
    wpc->current = piece_begin(p);
    wpc->num++;
    return TRUE;
}

static void link_pool(MEM_CTR_ID_T wpc)
{
    jit_ee_tmp_ext_t *rec = current_record();
    wpc->prev = nullptr;
    wpc->next = nullptr;
    if (rec == nullptr)
        return;   // a pool made outside any compilation is not listed
    wpc->next = rec->wpcb_list;
    if (rec->wpcb_list != nullptr)
        rec->wpcb_list->prev = wpc;
    rec->wpcb_list = wpc;
}

static void unlink_pool(MEM_CTR_ID_T wpc)
{
    jit_ee_tmp_ext_t *rec = current_record();
    if (wpc->prev != nullptr)
        wpc->prev->next = wpc->next;
    else if (rec != nullptr && rec->wpcb_list == wpc)
        rec->wpcb_list = wpc->next;
    if (wpc->next != nullptr)
        wpc->next->prev = wpc->prev;
    wpc->prev = wpc->next = nullptr;
}

MEM_CTR_ID_T jit_wmem_init(size_t size, bool_t make_clean)
{
    (void)make_clean;
    if (size == 0)
        size = JIT_WMEM_PIECE_SIZE;
    MEM_CTR_ID_T wpc = static_cast<MEM_CTR_ID_T>(jit_mem_alloc(sizeof(w_pool_ctrl), Work1));
    if (wpc == nullptr)
        return nullptr;
    memset(wpc, 0, sizeof(*wpc));
    link_pool(wpc);
    if (!w_pool_ctrl_increase(wpc, size)) {
        unlink_pool(wpc);
        jit_mem_free(wpc);
        return nullptr;
    }
    return wpc;
}

void *jit_wmem_alloc(bool_t doLongJump, MEM_CTR_ID_T wpc, size_t size)
{
    if (wpc == nullptr) {
        if (hist_fp != nullptr && optionsSet.compile && queryOption("COMPILING")) {
            fprintf(hist_fp, "JIT ERROR: Out of memory in jit_wmem_alloc (%d)\n", (int)size);
            fflush(hist_fp);
        }
        if (doLongJump)
            leave_to_compile_loop(JIT_WMEM_NOMEM);
        return nullptr;
    }
    size = (size + 3) & ~(size_t)3;
    if (size == 0)
        return nullptr;
    char *blk;
    if (wpc->last != nullptr && size <= (size_t)(piece_end(wpc->last) - wpc->current)) {
        blk = wpc->current;
    } else {
        // Pieces left behind `last` by an earlier clear: take the first big enough one and
        // free the smaller ones on the way.
        blk = nullptr;
        while (wpc->last != nullptr && wpc->last->next != nullptr) {
            w_pool *p = wpc->last->next;
            if (p->size >= size) {
                wpc->last = p;
                blk = piece_begin(p);
                break;
            }
            wpc->last->next = p->next;
            wpc->num--;
            jit_mem_free(p);
        }
        if (blk == nullptr) {
            size_t want = JIT_WMEM_PIECE_SIZE;
            if (size > JIT_WMEM_PIECE_SIZE)
                want = wpc->last != nullptr && wpc->last->size > size ? wpc->last->size : size;
            if (!w_pool_ctrl_increase(wpc, want) && !w_pool_ctrl_increase(wpc, size)) {
                char reason[100];
                std::snprintf(reason, sizeof reason, "no work memory left for a piece of %zu bytes", size);
                jit_ee_tmp_ext_t *rec = current_record();
                jit_history_gave_up(rec != nullptr ? rec->compiled_mb : nullptr, reason);
                leave_to_compile_loop(JIT_WMEM_NOMEM);
            }
            blk = wpc->current;
        }
    }
    wpc->current = blk + size;
    if (globalAnchor.setFIXB)
        memset(blk, 0xCC, size);
    return blk;
}

void jit_wmem_reset(MEM_CTR_ID_T wpc)
{
    w_pool *p = wpc->top->next;
    while (p != nullptr) {
        w_pool *next = p->next;
        jit_mem_free(p);
        p = next;
    }
    wpc->top->next = nullptr;
    wpc->last = wpc->top;
    wpc->current = piece_begin(wpc->top);
    wpc->num = 1;
}

void jit_wmem_clear(MEM_CTR_ID_T wpc)
{
    wpc->last = wpc->top;
    wpc->current = piece_begin(wpc->top);
}

void *jit_wmem_zalloc(MEM_CTR_ID_T wpc, size_t size)
{
    if (size == 0)
        size = 4;
    void *p = jit_wmem_alloc(FALSE, wpc, size);
    if (p != nullptr)
        memset(p, 0, size);
    return p;
}

void jit_wmem_free(MEM_CTR_ID_T wpc)
{
    if (wpc == nullptr)
        return;
    w_pool *p = wpc->top;
    while (p != nullptr) {
        w_pool *next = p->next;
        jit_mem_free(p);
        p = next;
    }
    unlink_pool(wpc);
    jit_mem_free(wpc);
}

void jit_wmem_free_all(void)
{
    jit_ee_tmp_ext_t *rec = current_record();
    if (rec == nullptr)
        return;
    while (rec->wpcb_list != nullptr)
        jit_wmem_free(rec->wpcb_list);
}

void jit_wmem_clean_after_compilation(ExecEnv *ee)
{
    JITEE *jee = EE2JITEE(ee);
    jit_ee_tmp_ext_t *rec = jee->privateInfo;
    if (rec != nullptr && rec->p_dummy_frame != nullptr) {
        // Frames pushed above the compilation's dummy root by pre-resolution.
        jit_last_frame *lf = jee->last_frame;
        while (lf != nullptr && lf != rec->p_dummy_frame) {
            jitframe *jf = reinterpret_cast<jitframe *>(lf->jitf & ~(uintptr_t)1);
            committed_code *cc = search_committed_code0(jf->lastpc);
            if (cc != nullptr)
                deregister_committed_code(&cc, 1);
            lf = lf->prv;
        }
        assert(lf == rec->p_dummy_frame);
        jee->last_frame = lf;
    }
    jit_wmem_free_all();
}
