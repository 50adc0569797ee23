// Frame supplement records of inlined methods: the table that tells the run time, at any code
// position, which Java frames one machine frame holds and how many monitors of synchronized
// inlined methods they hold.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_frontend.h"
#include "jit_mem.h"

namespace {

constexpr int FRAME_SUPPLEMENT_NO_MEMORY = -619;

} // namespace

void generate_runtime_sf_supplementation_info(MIainfoT *miainfo)
{
    MinfoT *minfo = miainfo->_method_info;
    assert(miainfo->_sf_info_list != nullptr && miainfo->_n_sf_supplement_info > 0);
    int32_t size = miainfo->_n_sf_supplement_info + 1;
    // In front of the records, in reverse order, the bytecode position in its caller of the
    // call each record's method was inlined for (the source line of the calling frames).
    size_t bytes = (size_t)size * (sizeof(int32_t) + sizeof(SFsuppT));
    void *p = nullptr;
    jit_code_mem_alloc(&p, &minfo->m_block_list, bytes);
    if (p == nullptr) {
        jit_code_memory_short(minfo, "inlined-frame records", bytes);
        jit_stage_exit(FRAME_SUPPLEMENT_NO_MEMORY);
    }
    jit_code_mem_partial_free(p, static_cast<char *>(p) + bytes);
    int32_t *call_pc = static_cast<int32_t *>(p);
    SFsuppT *t = reinterpret_cast<SFsuppT *>(call_pc + size);
    call_pc[size - 1] = -1;
    minfo->method_attrib |= MATTR_SYNCHRONIZED_FRAMES;
    minfo->n_sf_supplement_info = minfo->size_of_sf_supplement_info_table = size;
    minfo->sf_supplement_info = t;
    t[0] = {minfo->mb, nullptr, {0}};
    int32_t k = 1;
    for (SFilistT *e = miainfo->_sf_info_list; e != nullptr; e = e->_next, k++) {
        int32_t i = miainfo->_n_sf_supplement_info - k + 1;
        assert(e->_sf_index == i && e->_caller_sf_index >= 0 && e->_caller_sf_index <= miainfo->_n_sf_supplement_info);
        t[i].mb = e->_mb;
        t[i].parent = &t[e->_caller_sf_index];
        t[i].u.attr = 0;
        call_pc[size - 1 - i] = e->_call_pc;
    }
    for (int32_t i = 1; i < size; i++) {
        assert(t[i].parent != nullptr);
        bool_t sync = (t[i].mb->member.access & ACC_SYNCHRONIZED) != 0;
        t[i].u.sync.syncentered = sync ? 1 : 0;
        t[i].u.sync.n_syncentered = t[i].parent->u.sync.n_syncentered + (sync ? 1 : 0);
    }
}

void reinit_n_syncentered(MinfoT *minfo)
{
    SFsuppT *t = minfo->sf_supplement_info;
    for (int32_t i = 1; i < minfo->n_sf_supplement_info; i++)
        t[i].u.sync.n_syncentered = t[i].parent->u.sync.n_syncentered + (t[i].u.sync.syncentered ? 1 : 0);
}

// Nothing is recorded for the inlined frames at this point of the compilation.
void set_compile_status_for_method_inlining(MinfoT *minfo)
{
    (void)minfo;
}
