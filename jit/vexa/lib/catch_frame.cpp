// Try regions and compiled catch frames: the catcher list of every exception-table entry
// (innermost handler first, then the handlers of the entries around it, through the callers of
// inlined code), the code ranges of the try regions recorded during emission, the relocation of
// both into the method's code area, and the try-region numbers of the blocks.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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

// The entry of the table, after i and up to `end`, whose range is the first to enclose entry i's
// (its second catcher); -1 for none.
int32_t first_encloser(const CatchFrameJIT *cf, int32_t i, int32_t end)
{
    for (int32_t j = i + 1; j <= end; j++)
        if (encloses(&cf[j], &cf[i]))
            return j;
    return -1;
}

// Lays the catcher lists out in one block of the code area and points every unmarked entry at its
// list. An entry whose list is its first encloser's with itself in front (the counts say so when
// the encloser lies in the same chunk and has one catcher less) takes the record just before that
// list, if no other entry took it, and writes nothing of its own: nested try regions and the
// catch clauses of one try share their tails, so the block grows with the entries, not with their
// number times their depth. `end` gives the last entry each entry's own catchers may come from,
// `chunk_of` each entry's chunk (null: the method's own entries only). Marks in `head` the entries
// whose lists must be filled (the others lie inside them). False, with the reason in the history,
// when the code memory cannot hold the block.
bool place_catchers(MinfoT *mip, compiledCatchFrame *ccf, const CatchFrameJIT *cf, int32_t size,
                    const std::vector<int32_t> &end, const int32_t *chunk_of, std::vector<char> &head)
{
    std::vector<int32_t> in_front(static_cast<size_t>(size), -1);   // the entry that shares entry s's list
    head.assign(static_cast<size_t>(size), 0);
    uint64_t total = 0;
    uint32_t deepest = 0;
    for (int32_t i = 0; i < size; i++) {
        if (ccf[i].n_catcher == CCF_SAME_AS_PREVIOUS)
            continue;
        deepest = std::max(deepest, ccf[i].n_catcher);
        int32_t s = first_encloser(cf, i, end[static_cast<size_t>(i)]);
        if (s >= 0 && ccf[s].n_catcher != CCF_SAME_AS_PREVIOUS && in_front[static_cast<size_t>(s)] < 0 &&
            (chunk_of == nullptr || chunk_of[s] == chunk_of[i]) && ccf[i].n_catcher == ccf[s].n_catcher + 1) {
            in_front[static_cast<size_t>(s)] = i;
        }
    }
    for (int32_t i = 0; i < size; i++) {
        if (ccf[i].n_catcher == CCF_SAME_AS_PREVIOUS || in_front[static_cast<size_t>(i)] >= 0)
            continue;
        head[static_cast<size_t>(i)] = 1;
        total += ccf[i].n_catcher;
    }
    uint64_t bytes = total * sizeof(compiledCatchFrameTbl);
    void *p = nullptr;
    if (bytes <= jit_code_mem_largest_request())
        jit_code_mem_alloc(&p, &mip->m_block_list, static_cast<size_t>(bytes));
    if (p == nullptr) {
        char what[120];
        std::snprintf(what, sizeof what, "catch lists of %d exception-table entries nested up to %u deep", size,
                      deepest);
        jit_code_memory_short(mip, what, bytes > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(bytes));
        return false;
    }
    jit_code_mem_partial_free(p, static_cast<char *>(p) + bytes);
    compiledCatchFrameTbl *next = static_cast<compiledCatchFrameTbl *>(p);
    for (int32_t i = 0; i < size; i++) {
        if (ccf[i].n_catcher == CCF_SAME_AS_PREVIOUS)
            continue;
        if (int32_t f = in_front[static_cast<size_t>(i)]; f >= 0) {
            ccf[i].entry_top = ccf[f].entry_top + 1;   // f < i: already placed
            continue;
        }
        ccf[i].entry_top = next;
        next += ccf[i].n_catcher;
    }
    return true;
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

// Entry i's own catchers: itself, then every later entry up to `end` that encloses it. Answers
// the record after them.
compiledCatchFrameTbl *set_own_catchers(compiledCatchFrameTbl *t, cp_item_type *cp, const CatchFrameJIT *cf,
                                        int32_t i, int32_t end)
{
    set_catcher(t++, cp, cf, i);
    for (int32_t j = i + 1; j <= end; j++)
        if (encloses(&cf[j], &cf[i]))
            set_catcher(t++, cp, cf, j);
    return t;
}

int allocateCatchFrame(MinfoT *mip, cp_item_type *cp, CatchFrameJIT *cf_jit, int32_t size)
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
    std::vector<int32_t> end(static_cast<size_t>(size), size - 1);
    std::vector<char> head;
    if (!place_catchers(mip, ccf, cf_jit, size, end, nullptr, head))
        return 1;
    for (int32_t i = 0; i < size; i++)
        if (head[static_cast<size_t>(i)])
            set_own_catchers(ccf[i].entry_top, cp, cf_jit, i, size - 1);
    return 0;
}

// The catcher lists with inlined callees: an entry of a callee's chunk is caught first by the
// enclosing entries of the same chunk, then by every catcher of the caller's entry around the
// call site. Returns 1 when the temporary pool or the code memory cannot be had.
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
    // The last entry whose range may hold an entry's own catchers: the end of its chunk.
    std::vector<int32_t> end(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; i++) {
        int32_t k = chunk_of[i];
        end[static_cast<size_t>(i)] = k >= 0 ? std::min(chunks[k]._end_offset, size - 1) : size - 1;
    }

    compiledCatchFrame *ccf = new_catch_frames(mip, cf_jit, size);
    for (int32_t i = 0; i < size; i++) {
        if (i > 0 && same_entry(&cf_jit[i], &cf_jit[i - 1])) {
            ccf[i].n_catcher = CCF_SAME_AS_PREVIOUS;
            continue;
        }
        uint32_t n = 1;
        for (int32_t j = i + 1; j <= end[static_cast<size_t>(i)]; j++)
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
    std::vector<char> head;
    if (!place_catchers(mip, ccf, cf_jit, size, end, chunk_of, head)) {
        jit_wmem_free(tmp);
        return 1;
    }
    // Heads in order: a caller entry lies before its callees' entries, so its list is complete
    // (filled with its own head's) when they copy it.
    for (int32_t i = 0; i < size; i++) {
        if (!head[static_cast<size_t>(i)])
            continue;
        int32_t k = chunk_of[i];
        MethodBlock *cmb = k >= 0 ? chunks[k]._mb : mip->mb;
        cp_item_type *cp = cmb->member.clazz->constantpool;
        compiledCatchFrameTbl *t = set_own_catchers(ccf[i].entry_top, cp, cf_jit, i, end[static_cast<size_t>(i)]);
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

void drop_catcher(compiledCatchFrame *ccf, int32_t n_listed, uint32_t x)
{
    // The lists by their ends: lists that end together share their records (place_catchers),
    // the shorter ones being tails of the longest, which starts the run of records.
    std::vector<compiledCatchFrame *> lists;
    for (int32_t i = 0; i < n_listed; i++)
        if (ccf[i].n_catcher != CCF_SAME_AS_PREVIOUS && ccf[i].n_catcher > 0)
            lists.push_back(&ccf[i]);
    auto end_of = [](const compiledCatchFrame *l) { return l->entry_top + l->n_catcher; };
    std::sort(lists.begin(), lists.end(), [&](const compiledCatchFrame *a, const compiledCatchFrame *b) {
        return end_of(a) != end_of(b) ? end_of(a) < end_of(b) : a->entry_top < b->entry_top;
    });
    for (size_t k = 0; k < lists.size();) {
        // One run: [start, end), its longest list first.
        compiledCatchFrameTbl *start = lists[k]->entry_top, *end = end_of(lists[k]);
        size_t last = k;
        while (last + 1 < lists.size() && end_of(lists[last + 1]) == end)
            last++;
        compiledCatchFrameTbl *at = nullptr;   // x's record in the run
        for (compiledCatchFrameTbl *t = start; t < end; t++) {
            if (t->handler.cf_jit_index == x)
                at = t;
            else if (t->handler.cf_jit_index > x)
                t->handler.cf_jit_index--;
        }
        if (at != nullptr) {
            // The records in front of x's move up over it: every list that held x starts one later
            // and is one shorter, the tails behind x stay where they are.
            memmove(start + 1, start, (size_t)(at - start) * sizeof(compiledCatchFrameTbl));
            for (size_t j = k; j <= last; j++) {
                if (lists[j]->entry_top <= at) {
                    lists[j]->entry_top++;
                    lists[j]->n_catcher--;
                }
            }
        }
        k = last + 1;
    }
}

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
    if (mip->n_cf_chunk == 0)
        return allocateCatchFrame(mip, mip->mb->member.clazz->constantpool, mip->exception_handler_table,
                                  mip->n_try_region);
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

// The region records and the catch frames in the code area; false, with the reason in the
// history, when the code memory cannot hold them.
bool updateCatchFrame(MinfoT *mip, cp_item_type *cp, CatchFrameJIT *cf_jit, int32_t size, void **bb2code)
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
        if (p == nullptr) {
            jit_code_memory_short(mip, "try-region and catch tables", bytes);
            return false;
        }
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
        if (p == nullptr) {
            jit_code_memory_short(mip, "catch tables", bytes);
            return false;
        }
        jit_code_mem_partial_free(p, static_cast<char *>(p) + bytes);
        dst = static_cast<compiledCatchFrame *>(p);
        cf_jit[0].compiled_CatchFrame = dst;
    }
    memcpy(dst, src, (size_t)size * sizeof(compiledCatchFrame));
    mip->compiled_catch_frame = dst;
    bool_t sync = (mip->mb->member.access & ACC_SYNCHRONIZED) != 0;
    // Lists may share their tails (place_catchers): each record is completed once, the lists
    // taken by their first record and a list's records passed over where an earlier one reached.
    std::vector<compiledCatchFrame *> lists;
    for (int32_t i = 0; i < size; i++)
        if (dst[i].n_catcher != CCF_SAME_AS_PREVIOUS && dst[i].n_catcher > 0)
            lists.push_back(&dst[i]);
    std::sort(lists.begin(), lists.end(),
              [](const compiledCatchFrame *a, const compiledCatchFrame *b) { return a->entry_top < b->entry_top; });
    compiledCatchFrameTbl *done = lists.empty() ? nullptr : lists[0]->entry_top;   // complete below
    for (compiledCatchFrame *l : lists) {
        compiledCatchFrameTbl *last = l->entry_top + l->n_catcher;
        for (compiledCatchFrameTbl *t = std::max(l->entry_top, done); t < last; t++) {
            uint32_t e = t->handler.cf_jit_index;
            assert((int32_t)e < mip->n_exception_handler_entry);
            int32_t hbb = cf_jit[e].handler_pc;
            assert(hbb < mip->n_bb);
            BBattrT *bb = mip->bb_table[hbb];
            t->n_sync = (sync ? 1 : 0) + inlined_monitors(mip, bb);
            t->handler.code_ptr = bb2code[hbb];
            t->use_object = handler_uses_object(mip, bb) ? 1 : 0;
        }
        done = std::max(done, last);
    }
    return true;
}

} // namespace

int JITsetCatchFrame(MinfoT *mip, void **bb2code)
{
    if (mip->n_exception_handler_entry <= 0 || mip->exception_handler_table == nullptr)
        return 0;
    return updateCatchFrame(mip, mip->mb->member.clazz->constantpool, mip->exception_handler_table,
                            mip->n_exception_handler_entry, bb2code)
               ? 0
               : 1;
}

// ---------------------------------------------------------------------------------------
// Ranges that overlap without nesting

namespace {

// Whether pc lies strictly inside entry a's range (neither at its start nor at or past its end).
bool strictly_inside(const CatchFrame &a, uint32_t pc)
{
    return a.start_pc < pc && pc < a.end_pc;
}

}  // namespace

bool exception_ranges_nest(const CatchFrame *cf, int32_t n)
{
    for (int32_t a = 0; a < n; a++)
        for (int32_t j = a + 1; j < n; j++)
            if (strictly_inside(cf[a], cf[j].start_pc) || strictly_inside(cf[a], cf[j].end_pc))
                return false;
    return true;
}

int32_t cut_exception_table(const CatchFrame *cf, int32_t n, CatchFrame *out)
{
    int32_t k = 0;
    std::vector<uint32_t> cuts;
    for (int32_t a = 0; a < n; a++) {
        cuts.clear();
        for (int32_t j = a + 1; j < n; j++)
            for (uint32_t pc : {(uint32_t)cf[j].start_pc, (uint32_t)cf[j].end_pc})
                if (strictly_inside(cf[a], pc))
                    cuts.push_back(pc);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        cuts.push_back(cf[a].end_pc);
        uint32_t from = cf[a].start_pc;
        for (uint32_t to : cuts) {
            if (out != nullptr) {
                out[k] = cf[a];
                out[k].start_pc = (uint16_t)from;
                out[k].end_pc = (uint16_t)to;
            }
            k++;
            from = to;
        }
    }
    return k;
}

// ---------------------------------------------------------------------------------------
// Try-region numbers of the blocks

void setBBTryRegionNo(MinfoT *mip, BBattrT **bb_table, int32_t n_bb, codeposT *pc2BBtbl, const CatchFrame *cf,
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
