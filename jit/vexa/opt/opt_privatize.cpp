// Read-only field caching at method entry: fields of `this` and statics that the method only
// reads (three reads, or one inside a loop) are loaded once into new locals by a block placed
// between the pseudo entry block and the first block (and again in the transfer point's glue),
// and their reads become loads of those locals. The compiler's own high locals move up past the
// new ones.
#include <cassert>
#include <cstring>
#include <initializer_list>

#include "jit_cha.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_mem.h"
#include "jit_privatize.h"
#include "jit_stack.h"

namespace {

constexpr uint32_t CATTR_SPECIALIZED_FIELD = 0x8000000u;
constexpr uint32_t NOP_ATTR = OPC_OTHER | ((uint32_t)OTHERS_OP_NOP << 16);

template <typename T> T *alloc_local(MinfoT *minfo, size_t n = 1)
{
    return static_cast<T *>(jit_wmem_alloc(FALSE, minfo->wsid_local, (int32_t)(sizeof(T) * n)));
}

bool is_volatile(const FieldBlock *fb) { return (fb->access & ACC_VOLATILE) != 0; }

// The field block of a field instruction: its own when the constant-pool index is 0, else the
// resolved entry of the pool of the block's method.
FieldBlock *field_of(const BBattrT *bb, CattrT ca, bool is_static)
{
    const uint32_t cp = is_static ? ca->u.h.idx1 : (uint32_t)(ca->e.ext_attr & 0xFFFFu);
    if (cp == 0)
        return ca->u2.fb;
    return resolved_field_of(bb->mb, cp);
}

bool same_instance_store(const FieldBlock *a, const FieldBlock *b)
{
    return a->value == b->value && a->name[0] == b->name[0] && strcmp(a->name, b->name) == 0;
}

bool add_pos(MinfoT *minfo, CposT **head, int bb, int idx, MethodBlock *mb)
{
    assert(bb < 0x7fff && idx < 0x7fff);
    CposT *p = alloc_local<CposT>(minfo);
    if (p == nullptr)
        return false;
    p->_bb_index = (int16_t)bb;
    p->_bc_index = (int16_t)idx;
    p->_mb = mb;
    p->next = *head;
    *head = p;
    return true;
}

} // namespace

void initialize_fpinfo(MinfoT *minfo, FPinfoT *fp)
{
    memset(fp, 0, sizeof *fp);
    fp->_facc_list = alloc_local<FaccT *>(minfo, 4);
    fp->_fdef_list = alloc_local<FdefT *>(minfo, 4);
    fp->_sacc_list = alloc_local<FaccT *>(minfo, 4);
    fp->_sdef_list = alloc_local<FdefT *>(minfo, 4);
    for (FaccT **l : {fp->_facc_list, fp->_sacc_list})
        if (l != nullptr)
            memset(l, 0, 4 * sizeof(FaccT *));
    for (FdefT **l : {fp->_fdef_list, fp->_sdef_list})
        if (l != nullptr)
            memset(l, 0, 4 * sizeof(FdefT *));
}

// Becomes chosen: count it and its slots.
static void choose(FPinfoT *fp, FaccT *a)
{
    if (a->_attr & FACC_STATIC)
        fp->_n_scount++;
    else
        fp->_n_count++;
    fp->_size_count += (a->_attr & FACC_TWO_WORDS) ? 2 : 1;
}

FaccT *search_and_check_roaccess_fb(FPinfoT *fp, FieldBlock *fb, uint16_t attr, bool_t is_static)
{
    FaccT **heads = is_static ? fp->_sacc_list : fp->_facc_list;
    for (FaccT *a = heads[fpinfo_bucket(fb)]; a != nullptr; a = a->next) {
        if (is_static ? a->_fb != fb : a->_fb->value != fb->value)
            continue;
        if (a->_attr & FACC_CHOSEN)
            return a;
        const uint16_t st = is_static ? FACC_STATIC : 0;
        if (a->_naccess < 2) {
            a->_attr |= attr | st;
            if (attr & FACC_IN_LOOP)
                choose(fp, a);
            a->_naccess++;
        } else {
            a->_attr |= attr | FACC_THIRD_READ | st;
            choose(fp, a);
        }
        return a;
    }
    return nullptr;
}

FaccT *add_new_roaccess_fb(MinfoT *minfo, FPinfoT *fp, FieldBlock *fb, uint16_t attr, bool_t is_static)
{
    FaccT *a = alloc_local<FaccT>(minfo);
    if (a == nullptr)
        return nullptr;
    FaccT **heads = is_static ? fp->_sacc_list : fp->_facc_list;
    a->_fb = fb;
    a->_pos = nullptr;
    a->_attr = (uint16_t)(attr | (is_static ? FACC_STATIC : 0));
    a->_naccess = 1;
    a->next = heads[fpinfo_bucket(fb)];
    heads[fpinfo_bucket(fb)] = a;
    if (a->_attr & FACC_CHOSEN)
        choose(fp, a);
    return a;
}

FdefT *search_defined_fb(FPinfoT *fp, FieldBlock *fb, bool_t is_static)
{
    FdefT **heads = is_static ? fp->_sdef_list : fp->_fdef_list;
    for (FdefT *d = heads[fpinfo_bucket(fb)]; d != nullptr; d = d->next)
        if (is_static ? d->_fb == fb : same_instance_store(d->_fb, fb))
            return d;
    return nullptr;
}

FdefT *add_new_defined_fb(MinfoT *minfo, FPinfoT *fp, FieldBlock *fb, bool_t is_static)
{
    FdefT *d = alloc_local<FdefT>(minfo);
    if (d == nullptr)
        return nullptr;
    FdefT **heads = is_static ? fp->_sdef_list : fp->_fdef_list;
    d->_fb = fb;
    d->next = heads[fpinfo_bucket(fb)];
    heads[fpinfo_bucket(fb)] = d;
    return d;
}

void search_and_remove_roaccess_fb(FPinfoT *fp, FieldBlock *fb, bool_t is_static)
{
    FaccT **link = &(is_static ? fp->_sacc_list : fp->_facc_list)[fpinfo_bucket(fb)];
    for (; *link != nullptr; link = &(*link)->next) {
        FaccT *a = *link;
        if (is_static ? a->_fb != fb : !same_instance_store(a->_fb, fb))
            continue;
        *link = a->next;
        if (a->_attr & FACC_CHOSEN) {
            if (is_static)
                fp->_n_scount--;
            else
                fp->_n_count--;
            fp->_size_count -= (a->_attr & FACC_TWO_WORDS) ? 2 : 1;
        }
        return;
    }
}

void get_privatized_field_access(FPinfoT *fp)
{
    for (int k = 0; k < 4; k++)
        for (FdefT *d = fp->_sdef_list[k]; d != nullptr; d = d->next)
            search_and_remove_roaccess_fb(fp, d->_fb, TRUE);
    for (int k = 0; k < 4; k++)
        for (FdefT *d = fp->_fdef_list[k]; d != nullptr; d = d->next)
            search_and_remove_roaccess_fb(fp, d->_fb, FALSE);
}

// ---------------------------------------------------------------------------------------
// The scan

namespace {

// The local an instruction names, or -1.
int named_local(CattrT ca)
{
    const unsigned opc = Get_OPC(ca);
    switch (opc) {
    case OPC_SYNCENTER: {
        const int e = Get_OTHERS_OP(ca) == 1 ? (int)(ca->e.ext_attr & 0xFFFFu) : -1;
        return e > (int)ca->u.h.idx2 ? e : (int)ca->u.h.idx2;
    }
    case OPC_SYNCEXIT:
        return ca->u.h.idx2;
    case OPC_CHA_PATCH:
        return (ca->u.h.idx1 & 0x3000u) == 0x1000u ? (int)(ca->e.ext_attr & 0xFFFFu) : -1;
    case OPC_EALOAD: case OPC_EASTORE: case OPC_XSTORE: case OPC_IINC:
    case OPC_ILOAD: case OPC_LLOAD: case OPC_FLOAD: case OPC_DLOAD: case OPC_ALOAD:
    case OPC_ISTORE: case OPC_LSTORE: case OPC_FSTORE: case OPC_DSTORE: case OPC_ASTORE:
        return ca->u.h.idx1;
    case OPC_OTHER:
        return Get_OTHERS_OP(ca) == OTHERS_OP_RET ? (int)ca->u.h.idx1 : -1;
    default:
        return -1;
    }
}

struct Scan {
    MinfoT *minfo;
    FPinfoT *fp;
    JIT_Result_type *status;
};

bool count_read(Scan &s, int b, int i, FieldBlock *fb, uint16_t attr, bool is_static)
{
    FaccT *a = search_and_check_roaccess_fb(s.fp, fb, attr, is_static);
    if (a == nullptr)
        a = add_new_roaccess_fb(s.minfo, s.fp, fb, attr, is_static);
    if (a == nullptr)
        return false;
    return add_pos(s.minfo, &a->_pos, b, i, s.minfo->bb_table[b]->mb);
}

bool note_store(Scan &s, FieldBlock *fb, bool is_static)
{
    if (search_defined_fb(s.fp, fb, is_static) != nullptr)
        return true;
    return add_new_defined_fb(s.minfo, s.fp, fb, is_static) != nullptr;
}

// One instruction; false when memory runs out. A reason to leave the method alone sets the
// status and stops the scan (true).
bool scan_one(Scan &s, int b, int i, bool *stop)
{
    BBattrT *bb = s.minfo->bb_table[b];
    CattrT ca = bb->ca_table[i];
    const unsigned opc = Get_OPC(ca);
    uint16_t attr = Is_inloop_bbattr(bb) ? FACC_IN_LOOP : 0;
    auto leave_alone = [&] {
        *s.status = JIT_FAIL_RETURN;
        *stop = true;
        return true;
    };

    if (opc >= OPC_IGETSTATIC && opc <= OPC_AGETSTATIC) {
        if (Is_UnResolve(ca))
            return true;
        FieldBlock *fb = field_of(bb, ca, true);
        // A static of a class not yet initialised is read where the program reads it, so
        // that its initializer runs at the program's own time.
        if (fb == nullptr || is_volatile(fb) || !class_initialized(fb->clazz))
            return true;
        if (opc == OPC_LGETSTATIC || opc == OPC_DGETSTATIC)
            attr |= FACC_TWO_WORDS;
        return count_read(s, b, i, fb, attr, true);
    }
    if (opc >= OPC_IPUTSTATIC && opc <= OPC_APUTSTATIC) {
        FieldBlock *fb = Is_UnResolve(ca) ? nullptr : field_of(bb, ca, true);
        if (fb == nullptr)
            return leave_alone();
        return note_store(s, fb, true);
    }
    if (opc >= OPC_IGETFIELD && opc <= OPC_AGETFIELD) {
        if (Is_UnResolve(ca) || i == 0)
            return true;
        CattrT prev = bb->ca_table[i - 1];
        if (Get_OPC(prev) != OPC_ALOAD || prev->u.h.idx1 != 0)
            return true;
        FieldBlock *fb = field_of(bb, ca, false);
        if (fb == nullptr || is_volatile(fb))
            return true;
        if (opc == OPC_LGETFIELD || opc == OPC_DGETFIELD)
            attr |= FACC_TWO_WORDS;
        return count_read(s, b, i, fb, attr, false);
    }
    if (opc >= OPC_IPUTFIELD && opc <= OPC_APUTFIELD) {
        FieldBlock *fb = Is_UnResolve(ca) ? nullptr : field_of(bb, ca, false);
        if (fb == nullptr)
            return leave_alone();
        return note_store(s, fb, false);
    }
    // A value read under a lock must be read again each time: a method that takes or releases
    // a monitor keeps its reads.
    if (opc == OPC_MONITOR || opc == OPC_SYNCENTER || opc == OPC_SYNCEXIT)
        return leave_alone();
    // `this` is only known to be in local 0 while nothing stores there.
    if ((opc == OPC_ASTORE || opc == OPC_XSTORE) && ca->u.h.idx1 == 0)
        return leave_alone();
    const int l = named_local(ca);
    if (l >= 0 && l >= (int)s.minfo->nlocals)
        return add_pos(s.minfo, &s.fp->_lvar_pos, b, i, nullptr);
    return true;
}

} // namespace

bool_t scan_bytecode_to_collect_field_access_info(MinfoT *minfo, FPinfoT *fp, JIT_Result_type *status)
{
    Scan s{minfo, fp, status};
    for (int b = 0; b < minfo->n_bb; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb == nullptr || Is_unreach_bbattr(bb))
            continue;
        for (int i = 0; i < (int)bb->n_code; i++) {
            bool stop = false;
            if (!scan_one(s, b, i, &stop))
                return FALSE;
            if (stop)
                return TRUE;
        }
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// The cache block and its code

void count_up_bb_for_cache_code(MinfoT *minfo, FPinfoT *fp)
{
    CBlistT *cb = alloc_local<CBlistT>(minfo);
    if (cb == nullptr)
        jit_stage_exit(-1);
    cb->_mb = minfo->mb;
    cb->_fb_list = nullptr;
    cb->next = nullptr;
    for (FaccT **heads : {fp->_sacc_list, fp->_facc_list}) {
        for (int k = 0; k < 4; k++) {
            FaccT *a = heads[k];
            while (a != nullptr) {
                FaccT *next = a->next;
                if (a->_attr & FACC_CHOSEN) {
                    assert(a->_pos != nullptr);
                    a->next = cb->_fb_list;
                    cb->_fb_list = a;
                }
                a = next;
            }
            heads[k] = nullptr;   // the entries now chain the cache list
        }
    }
    fp->_cb_list = cb;
    fp->_n_cblist = 1;
}

void generate_bbs_for_field_value_caching(MinfoT *minfo, FPinfoT *fp)
{
    assert(fp->_n_cblist == 1 && minfo->n_bb + fp->_n_cblist <= minfo->bb_table_size);
    const int32_t old_n_bb = minfo->n_bb;
    BBattrT *term = minfo->bb_table[old_n_bb - 1];
    fp->_top_bbidx = old_n_bb - 1;

    BBattrT *bb = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBattrT)));
    BBidxT *fwd = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(BBidxT)));
    memset(bb, 0, sizeof(BBattrT));
    bb->try_region_no = -1;
    bb->cfinfo_idx = (uint32_t)-1;
    bb->rsfs_idx = SF_SUPPL_NOT_SET;
    bb->bb_id = fp->_top_bbidx;
    bb->n_bwd_entry = 1;
    bb->n_fwd_entry = 1;
    bb->fwd_entry = fwd;
    bb->mb = minfo->mb;
    minfo->bb_table[fp->_top_bbidx] = bb;

    const bool_t ok = gen_cins_info(minfo, 0, fp->_top_bbidx, fp->_top_bbidx + fp->_n_cblist - 1, FALSE);
    assert(ok);
    if (!ok)
        jit_stage_exit(-1);

    BBattrT *bb0 = minfo->bb_table[0];
    BBattrT *first = minfo->bb_table[bb0->fwd_entry[0]];
    fwd[0] = bb0->fwd_entry[0];
    bb0->fwd_entry[0] = fp->_top_bbidx;
    if ((first->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP)
        relink_loop_pre_entry_links(minfo->loop_table[first->loop_id], first, bb, bb0);

    relink_terminal_link(minfo, term, fp->_top_bbidx + fp->_n_cblist);
    minfo->n_bb = old_n_bb + fp->_n_cblist;
}

namespace {

struct ValueKind {
    unsigned load, store;
    int slots;
};

bool value_kind(const FieldBlock *fb, ValueKind *k)
{
    switch (fb->signature[0]) {
    case '[': case 'L': *k = {OPC_ALOAD, OPC_ASTORE, 1}; return true;
    case 'B': case 'C': case 'S': case 'Z': case 'I': *k = {OPC_ILOAD, OPC_ISTORE, 1}; return true;
    case 'J': *k = {OPC_LLOAD, OPC_LSTORE, 2}; return true;
    case 'F': *k = {OPC_FLOAD, OPC_FSTORE, 1}; return true;
    case 'D': *k = {OPC_DLOAD, OPC_DSTORE, 2}; return true;
    default: return false;
    }
}

// A record cleared as the front end would make it, with the opcode set.
void fresh(CattrT ca, unsigned opc)
{
    clear_cattr(ca, -1);
    ca->attr = opc;
}

// The read at a recorded position becomes a load of the field's local.
void rewrite_read(MinfoT *minfo, const CposT *p, bool is_static, const ValueKind &k, int local)
{
    BBattrT *bb = minfo->bb_table[p->_bb_index];
    CattrT ca = bb->ca_table[p->_bc_index];
    if (!is_static) {
        CattrT prev = bb->ca_table[p->_bc_index - 1];
        assert(Get_OPC(prev) == OPC_ALOAD && prev->u.h.idx1 == 0);
        clear_record_words(prev);
        prev->attr = NOP_ATTR;
    }
    const uint16_t bc_pos = ca->bc_pos;
    fresh(ca, k.load);
    ca->bc_pos = bc_pos;
    ca->u.h.idx1 = (uint16_t)local;
}

} // namespace

void AddCodeXferTable(MinfoT *minfo, CattrT *src_cattr, int add_ncode)
{
    TPentryT *tp = minfo->transfer_point_info.tp_table;
    if (tp == nullptr || tp->_tp_glue_last_bbattr == nullptr || add_ncode <= 0)
        return;
    BBattrT *glue = tp->_tp_glue_last_bbattr;
    const int old_n = (int)glue->n_code;
    const int n = old_n + add_ncode;
    CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (int32_t)((n + 1) * sizeof(CattrT))));
    int keep_last = 0;
    if (old_n > 0) {
        const unsigned last = Get_OPC(glue->ca_table[old_n - 1]);
        keep_last = (last == OPC_OTHER || last == OPC_GOTO) ? 1 : 0;
    }
    catbl_ncopy(table, glue->ca_table, old_n - keep_last);
    for (int k = 0; k < add_ncode; k++) {
        CattrT c = alloc_a_cattr_single(minfo);
        codeattr_ncopy(&c, &src_cattr[k], 1);
        c->attr &= ~CATTR_SPECIALIZED_FIELD;
        table[old_n - keep_last + k] = c;
    }
    if (keep_last)
        table[n - 1] = glue->ca_table[old_n - 1];
    table[n] = nullptr;
    glue->ca_table = table;
    glue->ca_table_size = (uint32_t)n;
    glue->n_code = (uint32_t)n;
    minfo->n_code += add_ncode;
}

bool_t generate_code_for_field_access(MinfoT *minfo, FPinfoT *fp)
{
    const int n = 3 * fp->_n_count + 2 * fp->_n_scount;
    BBattrT *cache = minfo->bb_table[fp->_top_bbidx];
    CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (int32_t)((n + 1) * sizeof(CattrT))));
    codeattribute *recs = static_cast<codeattribute *>(jit_wmem_alloc(TRUE, minfo->wsid, (int32_t)(n * sizeof(codeattribute))));
    for (int k = 0; k < n; k++)
        table[k] = &recs[k];
    table[n] = nullptr;
    cache->ca_table = table;
    cache->ca_table_size = (uint32_t)n;
    cache->n_code = (uint32_t)n;

    int local = minfo->nlocals;
    int c = 0;
    for (FaccT *a = fp->_cb_list->_fb_list; a != nullptr; a = a->next) {
        const bool is_static = (a->_attr & FACC_STATIC) != 0;
        ValueKind k;
        if (!value_kind(a->_fb, &k))
            return FALSE;
        const CposT *model = a->_pos;
        const unsigned read_opc = Get_OPC(minfo->bb_table[model->_bb_index]->ca_table[model->_bc_index]);
        if (!is_static) {
            fresh(table[c], OPC_ALOAD);
            table[c]->u.h.idx1 = 0;
            c++;
        }
        fresh(table[c], read_opc | CATTR_SPECIALIZED_FIELD);
        table[c]->u2.fb = a->_fb;
        process_specialized_info_classvar(minfo, &table[c], 0, is_static ? 2 : 3);
        if (!is_static)
            _Set_Object_Base_Tested(&table[c]);
        c++;
        fresh(table[c], k.store);
        table[c]->u.h.idx1 = (uint16_t)local;
        c++;
        for (const CposT *p = a->_pos; p != nullptr; p = p->next)
            rewrite_read(minfo, p, is_static, k, local);
        local += k.slots;
    }
    assert(c == n && local == minfo->nlocals + fp->_size_count);
    minfo->n_code += n;
    return TRUE;
}

void shift_lvar_index_by_cache_space(MinfoT *minfo, FPinfoT *fp)
{
    const int old = minfo->nlocals;
    const int d = fp->_size_count;
    for (CposT *p = fp->_lvar_pos; p != nullptr; p = p->next) {
        CattrT ca = minfo->bb_table[p->_bb_index]->ca_table[p->_bc_index];
        switch (Get_OPC(ca)) {
        case OPC_SYNCENTER:
            if (Get_OTHERS_OP(ca) == 1 && (int)(ca->e.ext_attr & 0xFFFFu) >= old)
                ca->e.ext_attr += d;
            if (ca->u.h.idx2 >= old)
                ca->u.h.idx2 = (uint16_t)(ca->u.h.idx2 + d);
            break;
        case OPC_SYNCEXIT:
            if (ca->u.h.idx2 >= old)
                ca->u.h.idx2 = (uint16_t)(ca->u.h.idx2 + d);
            break;
        case OPC_CHA_PATCH:
            ca->e.ext_attr += d;
            break;
        default:
            ca->u.h.idx1 = (uint16_t)(ca->u.h.idx1 + d);
            break;
        }
    }
}

bool_t do_field_privatization(MinfoT *minfo, bool_t *do_regenerate_dfs)
{
    JIT_Result_type status = JIT_SUCCESS_RETURN;
    FPinfoT fp;
    initialize_fpinfo(minfo, &fp);
    if (fp._facc_list == nullptr || fp._fdef_list == nullptr || fp._sacc_list == nullptr || fp._sdef_list == nullptr)
        return FALSE;
    if (!scan_bytecode_to_collect_field_access_info(minfo, &fp, &status))
        return FALSE;
    if (status == JIT_FAIL_RETURN)
        return TRUE;
    get_privatized_field_access(&fp);
    if (fp._n_count != 0 || fp._n_scount != 0) {
        count_up_bb_for_cache_code(minfo, &fp);
        table_expansion(minfo, fp._n_cblist, 0, 0, 0, 0, 0, FALSE, do_regenerate_dfs);
        generate_bbs_for_field_value_caching(minfo, &fp);
        if (!generate_code_for_field_access(minfo, &fp))
            return FALSE;
        if (fp._lvar_pos != nullptr)
            shift_lvar_index_by_cache_space(minfo, &fp);
        // After the shift, which names positions of the glue block as they were.
        if (minfo->method_attrib & MATTR_TRANSFER_POINT) {
            BBattrT *cache = minfo->bb_table[fp._top_bbidx];
            AddCodeXferTable(minfo, cache->ca_table, (int)cache->n_code);
        }
        minfo->nlocals = jit_local_count(minfo, minfo->nlocals + (uint32_t)fp._size_count, "field caching at entry");
        if (!bb_renumbering(minfo, FALSE))
            return FALSE;
        *do_regenerate_dfs = TRUE;
    }
    jit_wmem_clear(minfo->wsid_local);
    return TRUE;
}
