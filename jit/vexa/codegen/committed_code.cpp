// Committed-code registry.
//
// Records are kept in an AVL tree ordered by start address. Only empty (dummy) ranges may share
// a start: they hang on the node's duplicate chain. Every change and every tree walk happens
// under cc_lock; the lookup cache in front of the tree is filled and invalidated under the same
// lock and read lock-free through a per-entry sequence word, so a reader never sees a half-made
// entry and never walks the tree while a deregistration rotates it.
#include "committed_code.h"
#include "jit_compile.h"

#include <cassert>
#include <cstring>

#include "jit_execenv.h"
#include "jit_mem.h"
#include "jit_options.h"

committed_code *avl_tree_root = nullptr;
int n_mtd_code = 0;
sys_mon_t *cc_lock = nullptr;
size_t cc_mb_offset = offsetof(committed_code, mb);
committed_code *(*sccc0)(void *pc) = search_committed_code0;
MethodBlock *(*sccc)(void *pc) = search_committed_code;

// ---------------------------------------------------------------------------------------
// AVL tree

// Rotations return whether the subtree's height decreased.
static bool_t left_rotate(committed_code **pp)
{
    committed_code *p = *pp, *t = p->right;
    int32_t pb = p->balance, tb = t->balance;
    p->right = t->left;
    t->left = p;
    *pp = t;
    int32_t npb = pb - 1 - (tb > 0 ? tb : 0);
    p->balance = npb;
    t->balance = tb - 1 + (npb < 0 ? npb : 0);
    return tb > 0;
}

static bool_t right_rotate(committed_code **pp)
{
    committed_code *p = *pp, *t = p->left;
    int32_t pb = p->balance, tb = t->balance;
    p->left = t->right;
    t->right = p;
    *pp = t;
    int32_t npb = pb + 1 - (tb < 0 ? tb : 0);
    p->balance = npb;
    t->balance = tb + 1 + (npb > 0 ? npb : 0);
    return tb < 0;
}

// Right side too high.
static bool_t balance_to_left(committed_code **pp)
{
    committed_code *p = *pp;
    int32_t tb = p->right->balance;
    if (tb < 0) {
        right_rotate(&p->right);
        left_rotate(pp);
        return TRUE;
    }
    left_rotate(pp);
    return tb != 0;
}

// Left side too high.
static bool_t balance_to_right(committed_code **pp)
{
    committed_code *p = *pp;
    int32_t tb = p->left->balance;
    if (tb > 0) {
        left_rotate(&p->left);
        right_rotate(pp);
        return TRUE;
    }
    right_rotate(pp);
    return tb != 0;
}

static bool_t avl_tree_add(committed_code *item, committed_code **pp)
{
    committed_code *p = *pp;
    if (p == nullptr) {
        item->balance = 0;
        item->count = 1;
        item->left = item->right = nullptr;
        item->dupl_nxt = nullptr;
        *pp = item;
        return TRUE;
    }
    if (item->start == p->start) {
        // Only empty ranges share a start.
        assert(p->start == p->end && item->start == item->end);
        item->dupl_nxt = p->dupl_nxt;
        item->left = item->right = nullptr;
        p->dupl_nxt = item;
        p->count++;
        return FALSE;
    }
    if (item->start < p->start) {
        if (!avl_tree_add(item, &p->left))
            return FALSE;
        p->balance -= 1;
    } else {
        if (!avl_tree_add(item, &p->right))
            return FALSE;
        p->balance += 1;
    }
    if (p->balance == 0)
        return FALSE;
    if (p->balance == -1 || p->balance == 1)
        return TRUE;
    if (p->balance == -2) {
        if (p->left->balance > 0)
            left_rotate(&p->left);
        right_rotate(pp);
    } else {
        if (p->right->balance < 0)
            right_rotate(&p->right);
        left_rotate(pp);
    }
    return FALSE;
}

// After a child shrank and the balance was adjusted: rebalance, report whether this subtree
// shrank.
static bool_t rebalance_after_delete(committed_code **pp)
{
    committed_code *p = *pp;
    if (p->balance == 2)
        return balance_to_left(pp);
    if (p->balance == -2)
        return balance_to_right(pp);
    return p->balance == 0;
}

// Detaches the rightmost node of a subtree.
static bool_t remove_rightmost(committed_code **pp, committed_code **out)
{
    committed_code *p = *pp;
    if (p->right != nullptr) {
        if (!remove_rightmost(&p->right, out))
            return FALSE;
        p->balance -= 1;
        return rebalance_after_delete(pp);
    }
    *out = p;
    *pp = p->left;
    return TRUE;
}

static bool_t avl_tree_delete(committed_code *item, committed_code **pp)
{
    committed_code *p = *pp;
    assert(p != nullptr);
    if (p == nullptr)
        return FALSE;
    if (item->start < p->start) {
        if (!avl_tree_delete(item, &p->left))
            return FALSE;
        p->balance += 1;
        return rebalance_after_delete(pp);
    }
    if (item->start > p->start) {
        if (!avl_tree_delete(item, &p->right))
            return FALSE;
        p->balance -= 1;
        return rebalance_after_delete(pp);
    }
    assert(p->count > 0);
    p->count--;
    if (p->count == 0) {
        assert(p == item);
        if (p->left != nullptr && p->right != nullptr) {
            committed_code *r;
            bool_t shrank = remove_rightmost(&p->left, &r);
            r->left = p->left;
            r->right = p->right;
            r->balance = p->balance;
            *pp = r;
            if (!shrank)
                return FALSE;
            r->balance += 1;
            return rebalance_after_delete(pp);
        }
        *pp = p->left != nullptr ? p->left : p->right;
        return TRUE;
    }
    // An empty range with duplicates.
    if (item == p) {
        committed_code *d = p->dupl_nxt;
        assert(d != nullptr && d->mb == p->mb && d->start == p->start && d->end == p->end);
        d->balance = p->balance;
        d->count = p->count;
        d->left = p->left;
        d->right = p->right;
        *pp = d;
    } else {
        committed_code *q = p;
        while (q->dupl_nxt != nullptr && q->dupl_nxt != item)
            q = q->dupl_nxt;
        assert(q->dupl_nxt == item);
        if (q->dupl_nxt == item)
            q->dupl_nxt = item->dupl_nxt;
    }
    return FALSE;
}

static committed_code *avl_tree_search(void *pc)
{
    uint8_t *x = static_cast<uint8_t *>(pc);
    committed_code *p = avl_tree_root;
    while (p != nullptr) {
        if (x < p->start)
            p = p->left;
        else if (x == p->start || x <= p->end)
            return p;
        else
            p = p->right;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Lookup cache

#define SCC_CACHE_SIZE 128

typedef struct scc_entry {
    uint32_t seq;            // odd while the entry is being written
    void *key;               // pc, or (void *)-1 when empty
    committed_code *cc;
} scc_entry;

static scc_entry scc_cache[SCC_CACHE_SIZE];
static size_t scc_mb_offset;

static inline unsigned scc_index(void *pc)
{
    uintptr_t x = (uintptr_t)pc;
    return (unsigned)((x ^ (x >> 7) ^ (x >> 14)) & (SCC_CACHE_SIZE - 1));
}

// Writers hold cc_lock.
static void scc_write(scc_entry *e, void *key, committed_code *cc)
{
    __atomic_store_n(&e->seq, e->seq + 1, __ATOMIC_RELAXED);
    __atomic_thread_fence(__ATOMIC_RELEASE);
    __atomic_store_n(&e->key, key, __ATOMIC_RELAXED);
    __atomic_store_n(&e->cc, cc, __ATOMIC_RELAXED);
    __atomic_store_n(&e->seq, e->seq + 1, __ATOMIC_RELEASE);
}

void init_scc_cache(size_t mb_offset)
{
    scc_mb_offset = mb_offset;
    for (scc_entry &e : scc_cache) {
        e.seq = 0;
        e.key = reinterpret_cast<void *>(-1);
        e.cc = nullptr;
    }
}

void invalidate_scc_cache(committed_code *cc)
{
    for (scc_entry &e : scc_cache) {
        if (e.cc == cc)
            scc_write(&e, reinterpret_cast<void *>(-1), nullptr);
    }
}

committed_code *search_cached_cc0(void *pc)
{
    scc_entry *e = &scc_cache[scc_index(pc)];
    uint32_t s1 = __atomic_load_n(&e->seq, __ATOMIC_ACQUIRE);
    if ((s1 & 1) == 0) {
        void *key = __atomic_load_n(&e->key, __ATOMIC_RELAXED);
        committed_code *cc = __atomic_load_n(&e->cc, __ATOMIC_RELAXED);
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (__atomic_load_n(&e->seq, __ATOMIC_RELAXED) == s1 && key == pc && cc != nullptr)
            return cc;
    }
    lumora_monitor_enter(cc_lock);
    committed_code *cc = avl_tree_search(pc);
    if (cc != nullptr)
        scc_write(e, pc, cc);
    lumora_monitor_exit(cc_lock);
    return cc;
}

MethodBlock *search_cached_cc(void *pc)
{
    committed_code *cc = search_cached_cc0(pc);
    return cc != nullptr ? *reinterpret_cast<MethodBlock **>((char *)cc + scc_mb_offset) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Registry

int jit_init_register_committed_code(void)
{
    cc_lock = lumora_monitor_create();
    if (cc_lock == nullptr)
        return -1;
    init_register_committed_code_md(offsetof(committed_code, mb));
    return 0;
}

void init_register_committed_code_md(size_t mb_offset)
{
    cc_mb_offset = mb_offset;
    if (lumora_processor_type > 2 && !(optionsSet.compile && queryOption("NSCC_CACHE"))) {
        sccc0 = search_cached_cc0;
        sccc = search_cached_cc;
        init_scc_cache(mb_offset);
    } else {
        sccc0 = search_committed_code0;
        sccc = search_committed_code;
    }
}

void register_committed_code0(committed_code *cc, MethodBlock *mb, void *start, void *end, void *cp2imf,
                              void *exc_cp2imf, void *cf_jit, int32_t max_sync_nest_level,
                              void *tlsync_entry)
{
    assert(cc != nullptr && start != nullptr && end != nullptr && start <= end);
    cc->mb = mb;
    cc->start = static_cast<uint8_t *>(start);
    cc->end = static_cast<uint8_t *>(end);
    cc->tlsync_entry = tlsync_entry;
    cc->cp2imf = cp2imf;
    cc->exc_cp2imf = exc_cp2imf;
    cc->cf_jit = cf_jit;
    cc->max_sync_nest_level = max_sync_nest_level;
    memset(&cc->cc_md, 0, sizeof(cc->cc_md));
    jit_ee_tmp_ext_t *rec = lumora_EE != nullptr ? jit_tmp_ext(lumora_EE()) : nullptr;
    if (rec != nullptr) {
        cc->cc_md.csr_info.offset = rec->csr_info & 0xFFFFFF;
        cc->cc_md.csr_info.regs = rec->csr_info >> 24;
        cc->cc_md.init_spo = rec->init_spo;
        cc->cc_md.spo_info = rec->spo_info;
        cc->cc_md.cp2tryid_tbl = rec->cp2tryid_tbl;
        // Room for the unloaded-method record written over the entry at delayed free.
        uint8_t *entry = static_cast<uint8_t *>(rec->mb_compcode);
        if (start != end && entry >= cc->start && entry <= cc->end)
            assert((((uintptr_t)cc->end + 7) & ~(uintptr_t)7) >= (uintptr_t)entry + 8);
    }
    cc->m = 0;
    lumora_monitor_enter(cc_lock);
    avl_tree_add(cc, &avl_tree_root);
    n_mtd_code++;
    lumora_monitor_exit(cc_lock);
}

void register_committed_code(committed_code *cc, MinfoT *mip, void *start, void *end, void *cp2imf,
                             void *exc_cp2imf, void *cf_jit)
{
    register_committed_code0(cc, mip->mb, start, end, cp2imf, exc_cp2imf, cf_jit, mip->max_sync_nest_level,
                             mip->tlsync_entry);
}

// Puts a method whose code is withdrawn back on the interpreter's selecting invokers.
static void back_to_interpreter(MethodBlock *mb)
{
    uint16_t access = mb->member.access;
    mb->member.access = access & ~ACC_COMPILED_CODE;
    mb->xe.jit_data.CompiledCodeFlags &= ~1u;
    mb->xe.jit_data.CompiledCode = static_cast<char *>(mb->xe.jit_data.CompiledCodeInfo) + NCCB_GATE_ENTRY;
    bool_t sync = (access & ACC_SYNCHRONIZED_M) != 0;
    if (access & (ACC_NATIVE_M | ACC_ABSTRACT_M)) {
        if (access & ACC_NATIVE_M) {
            uint32_t kind = 0;
            lumora_dynoLink(mb, &kind);
            assert(kind != 0);
        }
        if (sync) {
            mb->invoker = lumora_SelectInvokeJNISynchronizedNativeMethod;
        } else {
            invoker_t custom = lumora_mmijGetCustomSelectInvoker != nullptr
                                   ? lumora_mmijGetCustomSelectInvoker(lumora_EE(), mb, 1)
                                   : nullptr;
            mb->invoker = custom != nullptr ? custom : lumora_SelectInvokeJNINativeMethod;
        }
    } else if (mb->exception_table_length > 0) {
        mb->invoker = sync ? lumora_SelectInvokeSynchronizedJavaMethodWithCatch : lumora_SelectInvokeJavaMethodWithCatch;
    } else {
        mb->invoker = sync ? lumora_SelectInvokeSynchronizedJavaMethod : lumora_SelectInvokeJavaMethod;
    }
}

void deregister_committed_code(committed_code **table, int n_table)
{
    lumora_monitor_enter(cc_lock);
    for (int i = 0; i < n_table; i++) {
        committed_code *cc = table[i];
        if (cc == nullptr)
            continue;
        if (!(cc->m & CC_DELAYED_FREE) && cc->start != cc->end && cc->mb != nullptr)
            back_to_interpreter(cc->mb);
        avl_tree_delete(cc, &avl_tree_root);
        invalidate_scc_cache(cc);
        n_mtd_code--;
    }
    lumora_monitor_exit(cc_lock);
}

committed_code *search_committed_code0(void *pc)
{
    lumora_monitor_enter(cc_lock);
    committed_code *cc = avl_tree_search(pc);
    lumora_monitor_exit(cc_lock);
    return cc;
}

MethodBlock *search_committed_code(void *pc)
{
    committed_code *cc = search_committed_code0(pc);
    return cc != nullptr ? cc->mb : nullptr;
}

void set_cc_delayed_free(committed_code *p)
{
    p->m |= CC_DELAYED_FREE;
}

void jit_cc_read_lock(void)
{
    lumora_monitor_enter(cc_lock);
}

void jit_cc_read_unlock(void)
{
    lumora_monitor_exit(cc_lock);
}

committed_code **get_avl_tree_root_addr(void)
{
    return &avl_tree_root;
}
