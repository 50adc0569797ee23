// Try regions and compiled catch frames: the catcher list of every exception-table entry
// (innermost handler first, then the handlers of the entries around it, through the callers of
// inlined code), the code ranges of the try regions recorded during emission, the relocation of
// both into the method's code area, and the try-region numbers of the blocks.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"
#include "jit_quad.h"

namespace {

bool_t same_entry(const CatchFrameJIT *a, const CatchFrameJIT *b)
{
    return a->start_pc == b->start_pc && a->end_pc == b->end_pc && a->handler_pc == b->handler_pc &&
           a->catchType == b->catchType;
}

// Entry j's range encloses entry i's.
bool_t encloses(const CatchFrameJIT *j, const CatchFrameJIT *i)
{
    return j->start_pc <= i->start_pc && i->end_pc <= j->end_pc;
}

void set_catcher(compiledCatchFrameTbl *t, cp_item_type *cp, const CatchFrameJIT *cf, int32_t index)
{
    t->n_sync = 0;
    t->handler.code_ptr = nullptr;
    t->handler.cf_jit_index = (uint32_t)index;
    t->cp = cp;
    t->cpx = cf[index].catchType;
    t->use_object = 1;
}

// One block of the code area for `total` catchers, trimmed to that size; entry_top of every
// unmarked entry follows the previous unmarked entry's catchers.
void place_catchers(MinfoT *mip, compiledCatchFrame *ccf, int32_t size)
{
    uint32_t total = 0;
    for (int32_t i = 0; i < size; i++)
        if (ccf[i].n_catcher != CCF_SAME_AS_PREVIOUS)
            total += ccf[i].n_catcher;
    size_t bytes = (size_t)total * sizeof(compiledCatchFrameTbl);
    void *p = nullptr;
    jit_code_mem_alloc(&p, &mip->m_block_list, bytes);
    assert(p != nullptr);
    jit_code_mem_partial_free(p, static_cast<char *>(p) + bytes);
    compiledCatchFrameTbl *next = static_cast<compiledCatchFrameTbl *>(p);
    for (int32_t i = 0; i < size; i++) {
        if (ccf[i].n_catcher == CCF_SAME_AS_PREVIOUS)
            continue;
        ccf[i].entry_top = next;
        next += ccf[i].n_catcher;
    }
}

compiledCatchFrame *new_catch_frames(MinfoT *mip, CatchFrameJIT *cf_jit, int32_t size)
{
    compiledCatchFrame *ccf =
        static_cast<compiledCatchFrame *>(jit_wmem_alloc(TRUE, mip->wsid, (size_t)size * sizeof(compiledCatchFrame)));
    memset(ccf, 0, (size_t)size * sizeof(compiledCatchFrame));
    mip->compiled_catch_frame = ccf;
    cf_jit[0].compiled_CatchFrame = ccf;
    mip->compiled_catch_region = nullptr;
    return ccf;
}

void allocateCatchFrame(MinfoT *mip, cp_item_type *cp, CatchFrameJIT *cf_jit, int32_t size)
{
    compiledCatchFrame *ccf = new_catch_frames(mip, cf_jit, size);
    for (int32_t i = 0; i < size; i++) {
        if (i > 0 && same_entry(&cf_jit[i], &cf_jit[i - 1])) {
            ccf[i].n_catcher = CCF_SAME_AS_PREVIOUS;
            continue;
        }
        uint32_t n = 1;
        for (int32_t j = i + 1; j < size; j++)
            n += encloses(&cf_jit[j], &cf_jit[i]);
        ccf[i].n_catcher = n;
    }
    place_catchers(mip, ccf, size);
    for (int32_t i = 0; i < size; i++) {
        if (ccf[i].n_catcher == CCF_SAME_AS_PREVIOUS)
            continue;
        compiledCatchFrameTbl *t = ccf[i].entry_top;
        set_catcher(t++, cp, cf_jit, i);
        for (int32_t j = i + 1; j < size; j++)
            if (encloses(&cf_jit[j], &cf_jit[i]))
                set_catcher(t++, cp, cf_jit, j);
    }
}

// The catcher lists with inlined callees: an entry of a callee's chunk is caught first by the
// enclosing entries of the same chunk, then by every catcher of the caller's entry around the
// call site. Returns 1 when the temporary pool cannot be had.
int _generate_ccf(MinfoT *mip)
{
    int32_t size = mip->n_exception_handler_entry;
    mip->n_try_region = size;
    CatchFrameJIT *cf_jit = mip->exception_handler_table;
    CFinfoT *chunks = mip->cf_chunk_info;
    int32_t n_chunk = mip->n_cf_chunk;
    MEM_CTR_ID_T tmp = jit_wmem_init(0, FALSE);
    if (tmp == nullptr)
        return 1;
    int32_t *chunk_of = static_cast<int32_t *>(jit_wmem_alloc(TRUE, tmp, (size_t)size * 4));
    uint32_t *caller_count = static_cast<uint32_t *>(jit_wmem_alloc(TRUE, tmp, (size_t)n_chunk * 4));
    for (int32_t i = 0; i < size; i++)
        chunk_of[i] = -1;
    for (int32_t k = 0; k < n_chunk; k++)
        for (int32_t i = chunks[k]._start_offset; i <= chunks[k]._end_offset && i < size; i++)
            if (i >= 0)
                chunk_of[i] = k;

    compiledCatchFrame *ccf = new_catch_frames(mip, cf_jit, size);
    for (int32_t i = 0; i < size; i++) {
        if (i > 0 && same_entry(&cf_jit[i], &cf_jit[i - 1])) {
            ccf[i].n_catcher = CCF_SAME_AS_PREVIOUS;
            continue;
        }
        int32_t k = chunk_of[i];
        int32_t end = k >= 0 ? chunks[k]._end_offset : size - 1;
        uint32_t n = 1;
        for (int32_t j = i + 1; j <= end && j < size; j++)
            n += encloses(&cf_jit[j], &cf_jit[i]);
        ccf[i].n_catcher = n;
    }
    // Catchers inherited from the call sites' entries, along the chain of callers.
    for (int32_t k = 0; k < n_chunk; k++) {
        uint32_t sum = 0;
        for (int32_t t = chunks[k]._try_id; t >= 0 && t < size;) {
            int32_t e = t;
            while (e > 0 && ccf[e].n_catcher == CCF_SAME_AS_PREVIOUS)
                e--;
            sum += ccf[e].n_catcher;
            int32_t c = chunk_of[t];
            t = c >= 0 ? chunks[c]._try_id : -1;
        }
        caller_count[k] = sum;
    }
    // The counts above still hold only each entry's own catchers; add the inherited ones.
    for (int32_t i = 0; i < size; i++) {
        int32_t k = chunk_of[i];
        if (k >= 0 && ccf[i].n_catcher != CCF_SAME_AS_PREVIOUS)
            ccf[i].n_catcher += caller_count[k];
    }
    place_catchers(mip, ccf, size);
    for (int32_t i = 0; i < size; i++) {
        if (ccf[i].n_catcher == CCF_SAME_AS_PREVIOUS)
            continue;
        int32_t k = chunk_of[i];
        int32_t end = k >= 0 ? chunks[k]._end_offset : size - 1;
        MethodBlock *cmb = k >= 0 ? chunks[k]._mb : mip->mb;
        cp_item_type *cp = cmb->member.clazz->constantpool;
        compiledCatchFrameTbl *t = ccf[i].entry_top;
        set_catcher(t++, cp, cf_jit, i);
        for (int32_t j = i + 1; j <= end && j < size; j++)
            if (encloses(&cf_jit[j], &cf_jit[i]))
                set_catcher(t++, cp, cf_jit, j);
        int32_t caller = k >= 0 ? chunks[k]._try_id : -1;
        if (caller >= 0 && caller < size) {
            assert(caller < i);
            int32_t e = caller;
            while (e > 0 && ccf[e].n_catcher == CCF_SAME_AS_PREVIOUS)
                e--;
            memcpy(t, ccf[e].entry_top, ccf[e].n_catcher * sizeof(compiledCatchFrameTbl));
        }
    }
    jit_wmem_free(tmp);
    return 0;
}

} // namespace

void drop_try_regions(MinfoT *mip)
{
    mip->n_try_region = 0;
    mip->compiled_catch_frame = nullptr;
    mip->compiled_catch_region = nullptr;
    for (int32_t b = 0; b < mip->n_bb; b++) {
        BBattrT *bb = mip->bb_table[b];
        if (bb == nullptr)
            continue;
        bb->try_region_no = -1;
        bb->attr &= ~BBATTR_IN_TRY;
    }
}

int generate_ccf(MinfoT *mip)
{
    // Every handler may have gone with its unreachable block (inlined callees' chunks stay
    // behind, empty): no region is left to catch in.
    if (mip->n_exception_handler_entry <= 0 || mip->exception_handler_table == nullptr) {
        drop_try_regions(mip);
        return 0;
    }
    if (mip->n_cf_chunk == 0) {
        allocateCatchFrame(mip, mip->mb->member.clazz->constantpool, mip->exception_handler_table,
                           mip->n_try_region);
        return 0;
    }
    CFinfoT *chunks = mip->cf_chunk_info;
    assert(chunks[0]._try_id == -1);
    chunks[0]._caller_chunk = -1;
    for (int32_t k = 1; k < mip->n_cf_chunk; k++) {
        chunks[k]._caller_chunk = -1;
        for (int32_t c = 0; c < mip->n_cf_chunk; c++) {
            if (chunks[c]._start_offset <= chunks[k]._try_id && chunks[k]._try_id <= chunks[c]._end_offset) {
                chunks[k]._caller_chunk = c;
                break;
            }
        }
    }
    // A missing catcher table would send exceptions to wrong handlers: the failure goes back.
    return _generate_ccf(mip);
}

// ---------------------------------------------------------------------------------------
// Try regions recorded during emission

void init_try_region(MinfoT *mip)
{
    mip->compiled_catch_region_idx = 0;
    if (mip->n_try_region <= 0) {
        mip->compiled_catch_region = nullptr;
        return;
    }
    size_t bytes = sizeof(compiledCatchRegion) + (size_t)mip->n_try_region * sizeof(compiledCatchRegionTbl);
    compiledCatchRegion *r = static_cast<compiledCatchRegion *>(jit_wmem_alloc(TRUE, mip->wsid, bytes));
    memset(r, 0, bytes);
    r->n_region = (uint32_t)mip->n_try_region;
    r->region_top = reinterpret_cast<compiledCatchRegionTbl *>(r + 1);
    mip->compiled_catch_region = r;
}

void regist_try_region(MinfoT *mip, void *cp, int32_t tr_id)
{
    compiledCatchRegion *r = static_cast<compiledCatchRegion *>(mip->compiled_catch_region);
    if (r == nullptr)
        return;
    int32_t idx = mip->compiled_catch_region_idx;
    compiledCatchRegionTbl *t = r->region_top;
    if (tr_id == -1) {
        if (idx < (int32_t)r->n_region && t[idx].start != nullptr) {
            t[idx].end = cp;
            idx++;
        }
        mip->compiled_catch_region_idx = idx;
        return;
    }
    if (idx < (int32_t)r->n_region && t[idx].start != nullptr) {
        if (t[idx].try_no == (uint32_t)tr_id) {
            assert(t[idx].end == nullptr);
            return;
        }
        t[idx].end = cp;
        idx++;
    }
    if (idx == (int32_t)r->n_region) {
        uint32_t n = r->n_region * 2;
        size_t bytes = sizeof(compiledCatchRegion) + n * sizeof(compiledCatchRegionTbl);
        compiledCatchRegion *nr = static_cast<compiledCatchRegion *>(jit_wmem_alloc(TRUE, mip->wsid, bytes));
        memset(nr, 0, bytes);
        nr->n_region = n;
        nr->region_top = reinterpret_cast<compiledCatchRegionTbl *>(nr + 1);
        memcpy(nr->region_top, r->region_top, r->n_region * sizeof(compiledCatchRegionTbl));
        mip->compiled_catch_region = r = nr;
        t = r->region_top;
    }
    t[idx].try_no = (uint32_t)tr_id;
    t[idx].start = cp;
    t[idx].end = nullptr;
    mip->compiled_catch_region_idx = idx;
}

// ---------------------------------------------------------------------------------------
// Relocation into the code area

namespace {

// A handler drops the exception object when its first instruction links the object to nothing:
// an object link whose destination the optimizer took away. Before the method is in quadruple
// form the records hold no operands, and every handler receives the object.
bool handler_uses_object(const MinfoT *mip, const BBattrT *bb)
{
    if (!(mip->method_attrib & MATTR_QUADRUPLE) || bb->n_code == 0)
        return true;
    CattrT first = bb->ca_table[0];
    return !(Get_OPC(first) == OPC_OBJECTLINK && GET_MEMCLASS_DEST(first) == MC_NOT_USE);
}

// Monitors of synchronized inlined methods still held at a handler: the count of the inlined
// frame that the handler's first instruction belongs to.
uint32_t inlined_monitors(const MinfoT *mip, const BBattrT *bb)
{
    if (!(mip->method_attrib & MATTR_SYNCHRONIZED_FRAMES) || mip->sf_supplement_info == nullptr || bb->n_code == 0)
        return 0;
    uint16_t k = bb->ca_table[0]->info_offset;
    assert(k < mip->n_sf_supplement_info && "0 <= rsfs_idx && rsfs_idx < n_sf_supplement_info_minfo(minfo)");
    if (k >= mip->n_sf_supplement_info)
        return 0;
    return mip->sf_supplement_info[k].u.sync.n_syncentered;
}

void updateCatchFrame(MinfoT *mip, cp_item_type *cp, CatchFrameJIT *cf_jit, int32_t size, void **bb2code)
{
    (void)cp;
    compiledCatchFrame *src = static_cast<compiledCatchFrame *>(mip->compiled_catch_frame);
    compiledCatchRegion *reg = static_cast<compiledCatchRegion *>(mip->compiled_catch_region);
    compiledCatchFrame *dst;
    void *p = nullptr;
    if (reg != nullptr) {
        int32_t nr = mip->compiled_catch_region_idx;
        size_t bytes = sizeof(compiledCatchRegion) + (size_t)nr * sizeof(compiledCatchRegionTbl) +
                       (size_t)size * sizeof(compiledCatchFrame);
        jit_code_mem_alloc(&p, &mip->m_block_list, bytes);
        assert(p != nullptr);
        jit_code_mem_partial_free(p, static_cast<char *>(p) + bytes);
        compiledCatchRegion *h = static_cast<compiledCatchRegion *>(p);
        h->n_region = 0;
        h->region_top = reinterpret_cast<compiledCatchRegionTbl *>(h + 1);
        // Only regions whose start or end was recorded.
        for (uint32_t i = 0; i < reg->n_region && (int32_t)h->n_region < nr; i++) {
            compiledCatchRegionTbl *r = &reg->region_top[i];
            if (r->start == nullptr && r->end == nullptr)
                continue;
            assert(r->end == nullptr || r->start <= r->end);
            h->region_top[h->n_region++] = *r;
        }
        dst = reinterpret_cast<compiledCatchFrame *>(h->region_top + nr);
        cf_jit[0].compiled_CatchFrame = h;
    } else {
        size_t bytes = (size_t)size * sizeof(compiledCatchFrame);
        jit_code_mem_alloc(&p, &mip->m_block_list, bytes);
        assert(p != nullptr);
        jit_code_mem_partial_free(p, static_cast<char *>(p) + bytes);
        dst = static_cast<compiledCatchFrame *>(p);
        cf_jit[0].compiled_CatchFrame = dst;
    }
    memcpy(dst, src, (size_t)size * sizeof(compiledCatchFrame));
    mip->compiled_catch_frame = dst;
    bool_t sync = (mip->mb->member.access & ACC_SYNCHRONIZED) != 0;
    for (int32_t i = 0; i < size; i++) {
        if (dst[i].n_catcher == CCF_SAME_AS_PREVIOUS)
            continue;
        for (uint32_t c = 0; c < dst[i].n_catcher; c++) {
            compiledCatchFrameTbl *t = &dst[i].entry_top[c];
            uint32_t e = t->handler.cf_jit_index;
            assert((int32_t)e < mip->n_exception_handler_entry);
            int32_t hbb = cf_jit[e].handler_pc;
            assert(hbb < mip->n_bb);
            BBattrT *bb = mip->bb_table[hbb];
            t->n_sync = (sync ? 1 : 0) + inlined_monitors(mip, bb);
            t->handler.code_ptr = bb2code[hbb];
            t->use_object = handler_uses_object(mip, bb) ? 1 : 0;
        }
    }
}

} // namespace

int JITsetCatchFrame(MinfoT *mip, void **bb2code)
{
    if (mip->n_exception_handler_entry <= 0 || mip->exception_handler_table == nullptr)
        return 0;
    updateCatchFrame(mip, mip->mb->member.clazz->constantpool, mip->exception_handler_table,
                     mip->n_exception_handler_entry, bb2code);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Try-region numbers of the blocks

void setBBTryRegionNo(MinfoT *mip, BBattrT **bb_table, int32_t n_bb, codeposT *pc2BBtbl, CatchFrame *cf,
                      int32_t cf_len, MethodBlock *mb)
{
    (void)mip;
    for (int32_t b = 0; b < n_bb; b++)
        bb_table[b]->try_region_no = -1;
    uint32_t len = mb->code_length;
    for (int32_t a = cf_len - 1; a >= 0; a--) {
        uint32_t s = cf[a].start_pc < len ? cf[a].start_pc : len - 1;
        uint32_t e = cf[a].end_pc < len ? cf[a].end_pc : len;
        uint32_t h = cf[a].handler_pc < len ? cf[a].handler_pc : len - 1;
        // A range to the end of the code ends at the pseudo terminal, never past it.
        for (uint32_t b = pc2BBtbl[s].bb_no; b < pc2BBtbl[e].bb_no && (int32_t)b < n_bb - 1; b++)
            bb_table[b]->try_region_no = a;
        bb_table[pc2BBtbl[h].bb_no]->attr |= BBATTR_HANDLER_ENTRY_POINT;
    }
}

void setBBSetTryRegionNo(MinfoT *mip, BBattrT **bb_table, int32_t n_bb, int32_t cf_len, int32_t n_jsr)
{
    (void)mip;
    BBattrT *bb0 = bb_table[0];
    BBattrT *first = bb_table[bb0->fwd_entry[0]];
    if (first->try_region_no != bb0->try_region_no)
        first->attr |= BBATTR_SET_TRY_REGION_NO;
    for (int32_t b = 1; b <= n_bb - 2; b++) {
        BBattrT *bb = bb_table[b];
        for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
            int32_t s = bb->fwd_entry[i];
            if (s <= 0 || s >= n_bb - 1)
                continue;
            BBattrT *sb = bb_table[s];
            if (sb->try_region_no != bb->try_region_no ||
                (bb->try_region_no >= 0 && sb->rsfs_idx != bb->rsfs_idx))
                sb->attr |= BBATTR_SET_TRY_REGION_NO;
        }
    }
    for (int32_t j = 0; j < n_jsr; j++) {
        int32_t e = bb0->fwd_entry[1 + cf_len + j];
        assert(e <= 0);
        bb_table[-e]->attr |= BBATTR_SET_TRY_REGION_NO;
    }
}
