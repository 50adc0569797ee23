// Per-method compiler data: the code versions of a method, the calling contexts in which
// exceptions travelled through it, its typed entries, the parameter tables of a compile request
// and the freeing of all of it when the method's class goes away. Everything long-lived comes
// from the memory manager (kind PDATA) and goes back through its delayed free.
#include <cassert>
#include <cstring>

#include "jit_compile.h"
#include "jit_fsescape.h"
#include "jit_mem.h"

sys_mon_t *mcc_pdata_lock_key;

static void *pdata_alloc(size_t n)
{
    void *p = jit_mem_alloc(n, PDATA);
    if (p != nullptr)
        memset(p, 0, n);
    return p;
}

// Compiled code of another thread may still read a record: it goes to the delayed free.
static void pdata_free(void *p)
{
    if (p != nullptr)
        jit_mem_delayed_free2(p);
}

PData *get_or_create_pdata(MethodBlock *mb)
{
    PData *pd = mb_pdata(mb);
    if (pd == nullptr) {
        pd = static_cast<PData *>(pdata_alloc(sizeof(PData)));
        mb->xe.jit_data.CompiledCodeFlags2 = pd;
    }
    return pd;
}

// ---------------------------------------------------------------------------------------
// Typed entries

PDataHeader *_addPdata_ll(MethodBlock *mb, uint8_t type, size_t data_size)
{
    PData *pd = get_or_create_pdata(mb);
    if (pd == nullptr)
        return nullptr;
    PDataHeader *h = static_cast<PDataHeader *>(pdata_alloc(sizeof(PDataHeader) + data_size));
    if (h == nullptr)
        return nullptr;
    h->type = type;
    h->next = pd->_linkedlist;
    pd->_linkedlist = h;
    return h;
}

PDataHeader *_getPdata_ll(MethodBlock *mb, uint8_t type)
{
    PData *pd = mb_pdata(mb);
    for (PDataHeader *h = pd != nullptr ? pd->_linkedlist : nullptr; h != nullptr; h = h->next) {
        if (h->type == type)
            return h;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Calling contexts

void initialize_mcc_info_operation(void)
{
    size_t size = lumora_sysMonitorSizeof();
    mcc_pdata_lock_key = static_cast<sys_mon_t *>(jit_mem_alloc(size, RtLib));
    if (mcc_pdata_lock_key != nullptr)
        lumora_sysMonitorInit(mcc_pdata_lock_key);
}

static MCCinfoT *get_same_call_site(MCCinfoT *level, MCSinfoT *site)
{
    for (MCCinfoT *r = level; r != nullptr; r = r->_next_call_site) {
        MCSinfoT *s = &r->_mcs_info;
        if (s->_mb != site->_mb)
            continue;
        if (s->_offset == site->_offset || s->_offset < 0 || site->_offset < 0) {
            if (site->_offset < 0 && s->_offset >= 0)
                s->_offset = site->_offset;   // the record widens to any call site
            return r;
        }
    }
    return nullptr;
}

// Allocates records for entries [from, n) as one block, chained by _next.
static MCCinfoT *add_a_mcs_list_to_mccinfo(MCSinfoT *table, int from, int n, uint16_t attr)
{
    int count = n - from;
    MCCinfoT *blk = static_cast<MCCinfoT *>(pdata_alloc(sizeof(MCCinfoT) * (size_t)count));
    if (blk == nullptr)
        return nullptr;
    for (int k = 0; k < count; k++) {
        blk[k]._mcs_info = table[from + k];
        blk[k]._attr = attr;
        blk[k]._age = 0;
        blk[k]._next = k + 1 < count ? &blk[k + 1] : nullptr;
        blk[k]._next_call_site = nullptr;
    }
    blk[0]._attr |= 1;
    return blk;
}

int register_a_mcsinfo_list_to_mcc_pdata(MCSinfoT *mcs_table, int n_mb, uint16_t mcc_attr)
{
    assert(n_mb > 1);
    MethodBlock *mb = mcs_table[0]._mb;
    ExecEnv *ee = lumora_EE();
    lumora_sysMonitorEnter(ee->sys_thr, mcc_pdata_lock_key);
    int result = 0;
    PData *pd = mb_pdata(mb);
    MCCinfoT *root = pd != nullptr ? pd->_mccinfo : nullptr;
    MCCinfoT *deepest = root;
    int i = 1;
    if (root != nullptr) {
        MCCinfoT *level = root->_next;
        while (i < n_mb) {
            MCCinfoT *m = get_same_call_site(level, &mcs_table[i]);
            if (m == nullptr)
                break;
            deepest = m;
            level = m->_next;
            i++;
        }
    }
    if (root == nullptr || i < n_mb) {
        MCCinfoT *blk = add_a_mcs_list_to_mccinfo(mcs_table, i, n_mb, mcc_attr);
        if (blk != nullptr) {
            if (root == nullptr) {
                MCCinfoT *r = static_cast<MCCinfoT *>(pdata_alloc(sizeof(MCCinfoT)));
                pd = r != nullptr ? get_or_create_pdata(mb) : nullptr;
                if (pd == nullptr) {
                    pdata_free(r);
                    pdata_free(blk);
                } else {
                    r->_mcs_info = mcs_table[0];
                    r->_attr = 1;
                    r->_age = 1;
                    r->_next = blk;
                    pd->_mccinfo = r;
                    result = 1;
                }
            } else {
                blk->_next_call_site = deepest->_next;
                deepest->_next = blk;
                root->_age++;
                result = 1;
            }
        }
    }
    lumora_sysMonitorExit(ee->sys_thr, mcc_pdata_lock_key);
    return result;
}

static void free_mcc_info(MCCinfoT *level)
{
    MCCinfoT *r = level;
    while (r != nullptr) {
        MCCinfoT *next = r->_next_call_site;
        free_mcc_info(r->_next);
        if (r->_attr & 1) {
            // The block's records end with the last one of its chain; none is read again.
            pdata_free(r);
        }
        r = next;
    }
}

// ---------------------------------------------------------------------------------------
// Versions

JIT_Result_type register_a_version_info_to_manager(MinfoT *mip, CRinfoT *crinfo)
{
    assert(crinfo->_normal_entry != nullptr);
    PData *pd = get_or_create_pdata(mip->mb);
    if (pd == nullptr)
        return JIT_FAIL_RETURN;
    CVinfoT *cv = static_cast<CVinfoT *>(pdata_alloc(sizeof(CVinfoT)));
    if (cv == nullptr)
        return JIT_FAIL_RETURN;
    cv->_cv_cmp_policy = crinfo->_cmp_policy;
    cv->_cv_opt_level = crinfo->_opt_level;
    cv->_compileOptionMask[0] = crinfo->_compileOptionMask[0];
    cv->_compileOptionMask[1] = crinfo->_compileOptionMask[1];
    cv->_cv_mcc_age = crinfo->_current_mcc_age;
    cv->_cv_flags = (int16_t)crinfo->_cmp_attr;
    cv->_cv_top_addr = crinfo->_top_addr;
    cv->_cv_normal_entry = crinfo->_normal_entry;
    cv->_cv_special_entry = crinfo->_special_entry;
    cv->_cv_n_chassume_info = crinfo->_n_spec_info;
    cv->_cv_chassume_info = crinfo->_spec_info;
    cv->_cv_next = pd->_cvinfo;
    pd->_cvinfo = cv;
    return JIT_SUCCESS_RETURN;
}

static bool_t is_connotative_condition(CVinfoT *cv, CRinfoT *cr)
{
    if (cv->_cv_flags & CVFLAG_withdrawn)
        return FALSE;
    if (cr->_cmp_policy != CMPPOLICY_general_code || cv->_cv_cmp_policy != CMPPOLICY_general_code)
        return FALSE;
    if (cv->_cv_opt_level < cr->_opt_level || cv->_cv_mcc_age < cr->_current_mcc_age)
        return FALSE;
    for (int w = 0; w < 2; w++) {
        if ((cv->_compileOptionMask[w] & cr->_compileOptionMask[w]) != cv->_compileOptionMask[w])
            return FALSE;
    }
    return TRUE;
}

bool_t has_existed_the_target_version(MethodBlock *mb, CRinfoT *crinfo)
{
    char types[256];
    setup_param_sig_type(mb, types);
    PData *pd = mb_pdata(mb);
    for (CVinfoT *cv = pd != nullptr ? pd->_cvinfo : nullptr; cv != nullptr; cv = cv->_cv_next) {
        if (is_connotative_condition(cv, crinfo))
            return TRUE;
    }
    return FALSE;
}

// The method's code goes back to the compile gate: none of its versions covers a request any
// more, so the next one compiles. The records stay (their code is freed with the method's data).
void withdraw_the_versions(MethodBlock *mb)
{
    PData *pd = mb_pdata(mb);
    for (CVinfoT *cv = pd != nullptr ? pd->_cvinfo : nullptr; cv != nullptr; cv = cv->_cv_next)
        cv->_cv_flags = (int16_t)(cv->_cv_flags | CVFLAG_withdrawn);
}

bool_t have_efficiency_for_the_current_compilation_request(MinfoT *mip)
{
    (void)mip;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Parameters

// Advances over one field descriptor; answers the character after it.
static const char *skip_type(const char *p)
{
    while (*p == '[')
        p++;
    if (*p == 'L') {
        const char *e = strchr(p, ';');
        return e != nullptr ? e + 1 : p + strlen(p);
    }
    return *p != 0 ? p + 1 : p;
}

void setup_param_sig_type(MethodBlock *mb, char *buf)
{
    int slot = 0;
    if (!(mb->member.access & ACC_STATIC))
        buf[slot++] = 'L';
    const char *p = mb->member.signature;
    assert(p != nullptr && *p == '(');
    p++;
    while (*p != ')' && *p != 0 && slot < 256) {
        char c = *p == '[' ? '[' : *p;
        buf[slot++] = c;
        if ((c == 'D' || c == 'J') && slot < 256)
            buf[slot++] = c;
        p = skip_type(p);
    }
    assert(slot == mb->args_size);
}

void set_paraminfo_to_crinfo(MinfoT *mip)
{
    MethodBlock *mb = mip->mb;
    CRinfoT *cr = mip->_crinfo;
    if (cr == nullptr)
        return;
    const char *sig = mb->member.signature;
    bool_t is_static = (mb->member.access & ACC_STATIC) != 0;
    int count = is_static ? 0 : 1;
    for (const char *p = sig + 1; *p != ')' && *p != 0; p = skip_type(p))
        count++;
    assert(count <= 256 && count <= mb->args_size + 0);
    cr->_n_param = (int16_t)count;
    cr->_lvar_index_table = nullptr;
    cr->_param_sig_table = nullptr;
    if (count == 0)
        return;
    cr->_lvar_index_table = static_cast<int16_t *>(jit_wmem_alloc(TRUE, mip->wsid, sizeof(int16_t) * count));
    cr->_param_sig_table = static_cast<char **>(jit_wmem_alloc(TRUE, mip->wsid, sizeof(char *) * mb->args_size));
    int param = 0, slot = 0;
    if (!is_static) {
        const char *cname = mb->member.clazz->name;
        size_t n = strlen(cname);
        char *s = static_cast<char *>(jit_wmem_alloc(TRUE, mip->wsid, n + 3));
        s[0] = 'L';
        memcpy(s + 1, cname, n);
        s[n + 1] = ';';
        s[n + 2] = 0;
        cr->_lvar_index_table[param++] = 0;
        cr->_param_sig_table[slot++] = s;
    }
    for (const char *p = sig + 1; *p != ')' && *p != 0;) {
        const char *e = skip_type(p);
        cr->_lvar_index_table[param++] = (int16_t)slot;
        if (*p == 'L' || *p == '[') {
            size_t n = (size_t)(e - p);
            char *s = static_cast<char *>(jit_wmem_alloc(TRUE, mip->wsid, n + 1));
            memcpy(s, p, n);
            s[n] = 0;
            cr->_param_sig_table[slot++] = s;
        } else {
            cr->_param_sig_table[slot++] = const_cast<char *>(p);
            if (*p == 'D' || *p == 'J')
                cr->_param_sig_table[slot++] = const_cast<char *>(p);
        }
        p = e;
    }
    assert(slot == mb->args_size);
}

// ---------------------------------------------------------------------------------------
// Freeing

JIT_Result_type free_pdata(MethodBlock *mb)
{
    PData *pd = mb_pdata(mb);
    if (pd == nullptr)
        return JIT_SUCCESS_RETURN;
    for (specinfoT *s = pd->_impact; s != nullptr;) {
        specinfoT *next = s->_next;
        if (s->_location_type == LOC_instancefield)
            pdata_free(s->_location_data._instance_field);
        pdata_free(s);
        s = next;
    }
    pd->_impact = nullptr;
    for (PDataHeader *h = pd->_linkedlist; h != nullptr;) {
        PDataHeader *next = h->next;
        // An escape summary's entry holds the summary (or null: every argument escapes).
        if (h->type == PDID_FSEA) {
            fsescape_summary *s;
            memcpy(&s, h + 1, sizeof s);
            fsea_pdata_free(s);
        }
        pdata_free(h);
        h = next;
    }
    pd->_linkedlist = nullptr;
    for (CVinfoT *cv = pd->_cvinfo; cv != nullptr;) {
        CVinfoT *next = cv->_cv_next;
        if (cv->_cv_top_addr != nullptr && cv->_cv_normal_entry != mb->xe.jit_data.CompiledCode) {
            committed_code *cc = search_committed_code0(cv->_cv_top_addr);
            if (cc != nullptr)
                jit_mem_delayed_free1(cv->_cv_top_addr);
        }
        pdata_free(cv);
        cv = next;
    }
    pd->_cvinfo = nullptr;
    free_mcc_info(pd->_mccinfo);
    pd->_mccinfo = nullptr;
    pdata_free(pd);
    mb->xe.jit_data.CompiledCodeFlags2 = nullptr;
    return JIT_SUCCESS_RETURN;
}
