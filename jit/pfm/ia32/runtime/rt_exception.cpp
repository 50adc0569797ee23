// Exceptions of compiled code: the thread block that FS addresses, the registration records
// of the thread's handler chain, throwing and unwinding, and the processor faults of
// compiled code turned into Java exceptions.
#include <asm/ldt.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "committed_code.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_runtime.h"
#include "lumora_services.h"

#define RT_HIDDEN extern "C" __attribute__((visibility("hidden")))

extern bool_t (*lumora_is_instance_of)(HObject *o, ClassClass *cb, ExecEnv *ee);
extern bool_t (*lumora_ResolveClassConstant2)(cp_item_type *cp, unsigned idx, ExecEnv *ee, unsigned mask, bool_t init);

extern "C" {
[[noreturn]] void jit_unwind_to(lumora_SEHR *rec, void *handler);
[[noreturn]] void jit_enter_handler(void *sp, void *pc, HObject *exc);
[[noreturn]] void jit_jump_to(void *pc);
void jit_fault_throw(void);
extern const uint8_t jit_enter_compiled_return[];
extern const uint8_t jit_invoke_compiled_return[];
}

// The state a fault handler continues the thread in without returning through the kernel:
// every general register, the stack pointer and address to go on at, the flags and the x87
// state (in the 108-byte save format). Offsets are those rt_helpers.S reads.
struct jit_fault_continuation {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
    uint32_t esp;
    uint32_t eip;
    uint32_t eflags;
    uint32_t has_fp;
    uint8_t fp[108];
};
static_assert(offsetof(jit_fault_continuation, esp) == 28);
static_assert(offsetof(jit_fault_continuation, eip) == 32);
static_assert(offsetof(jit_fault_continuation, eflags) == 36);
static_assert(offsetof(jit_fault_continuation, has_fp) == 40);
static_assert(offsetof(jit_fault_continuation, fp) == 44);

extern "C" [[noreturn]] void jit_fault_continue(const jit_fault_continuation *c);

// ---------------------------------------------------------------------------------------
// Thread block

__thread lumora_thread_block jit_tls_block __attribute__((tls_model("initial-exec")));
__thread bool jit_tls_block_ready __attribute__((tls_model("initial-exec")));

namespace {

// Every thread's block has a descriptor of its own in the process's local descriptor table
// (a thread-area descriptor would do on one machine, but it is not kept per thread by every
// host we run on); a thread's slot is reused after the thread ends.
constexpr int LDT_SLOTS = 8192;
// The slots given back, in storage that is never destroyed: a thread that ends while the
// process exits (after main returned and the static destructors ran) still gives its slot back
// here. Each slot is free at most once, so the stack never holds more than LDT_SLOTS.
std::mutex slots_lock;
int free_slots[LDT_SLOTS];
int n_free_slots;
int next_slot = 1;   // slot 0 stays empty

void give_back_slot(int slot)
{
    std::lock_guard<std::mutex> g(slots_lock);
    if (n_free_slots < LDT_SLOTS)
        free_slots[n_free_slots++] = slot;
}

struct SlotHolder {
    int slot = -1;
    ~SlotHolder()
    {
        if (slot > 0)
            give_back_slot(slot);
    }
};
// In the static thread-local block (a few words): every entry into compiled code reads them.
#define RT_TLS __attribute__((tls_model("initial-exec")))
thread_local SlotHolder tls_slot RT_TLS;

bool write_descriptor(int slot, uintptr_t base, bool empty)
{
    user_desc d;
    memset(&d, 0, sizeof d);
    d.entry_number = (unsigned)slot;
    if (empty) {
        d.read_exec_only = 1;
        d.seg_not_present = 1;
    } else {
        d.base_addr = (unsigned)base;
        d.limit = 0xFFFFF;
        d.seg_32bit = 1;
        d.limit_in_pages = 1;
        d.useable = 1;
    }
    return syscall(SYS_modify_ldt, 1, &d, sizeof d) == 0;
}

// The table is made when the library is loaded, before the threads that will run compiled
// code are started from the loading one.
__attribute__((constructor)) void make_descriptor_table(void)
{
    write_descriptor(0, 0, true);
}

// A thread-area descriptor, for hosts without a local descriptor table: its slot number is
// the same in every thread.
int thread_area_entry = -1;

bool load_fs_thread_area(lumora_thread_block *b)
{
    user_desc d;
    memset(&d, 0, sizeof d);
    d.entry_number = (unsigned)__atomic_load_n(&thread_area_entry, __ATOMIC_ACQUIRE);
    d.base_addr = (unsigned)(uintptr_t)b;
    d.limit = 0xFFFFF;
    d.seg_32bit = 1;
    d.limit_in_pages = 1;
    d.useable = 1;
    if (syscall(SYS_set_thread_area, &d) != 0)
        return false;
    __atomic_store_n(&thread_area_entry, (int)d.entry_number, __ATOMIC_RELEASE);
    uint16_t selector = (uint16_t)((d.entry_number << 3) | 3);
    __asm__ volatile("movw %0, %%fs" : : "r"(selector));
    return true;
}

bool load_fs(lumora_thread_block *b)
{
    int slot;
    {
        std::lock_guard<std::mutex> g(slots_lock);
        if (n_free_slots > 0) {
            slot = free_slots[--n_free_slots];
        } else if (next_slot < LDT_SLOTS) {
            slot = next_slot++;
        } else {
            slot = -1;
        }
    }
    if (slot < 0 || !write_descriptor(slot, (uintptr_t)b, false)) {
        if (slot > 0)
            give_back_slot(slot);
        return load_fs_thread_area(b);
    }
    tls_slot.slot = slot;
    uint16_t selector = (uint16_t)((slot << 3) | 7);   // local table, privilege 3
    __asm__ volatile("movw %0, %%fs" : : "r"(selector));
    return true;
}

}  // namespace

// The calling thread's block made for the first time.
static lumora_thread_block *make_thread_block(ExecEnv *ee)
{
    lumora_thread_block *b = &jit_tls_block;
    b->ee = ee;
    b->base.prev = nullptr;
    b->base.handler = nullptr;
    b->base.sync_top = nullptr;
    b->base.id = ee->lock_id;
    b->top = &b->base;
    if (!load_fs(b))
        return nullptr;
    jit_tls_block_ready = true;
    jit_install_fault_handlers();
    return b;
}

static inline lumora_thread_block *thread_block(ExecEnv *ee)
{
    if (__builtin_expect(!jit_tls_block_ready, 0))
        return make_thread_block(ee);
    jit_tls_block.ee = ee;
    return &jit_tls_block;
}

lumora_thread_block *jit_thread_block(ExecEnv *ee)
{
    return thread_block(ee);
}

lumora_thread_block *jit_current_thread_block(void)
{
    return jit_tls_block_ready ? &jit_tls_block : nullptr;
}

ExecEnv *jit_thread_ee(void)
{
    return __builtin_expect(jit_tls_block_ready, 1) ? jit_tls_block.ee : lumora_EE();
}

int jit_enter_compiled(ExecEnv *ee, void *entry, const uint32_t *args, int nwords, int fp_kind, double *fp,
                       int64_t *result)
{
    if (thread_block(ee) == nullptr) {
        std::fprintf(stderr, "JIT RUNTIME: no segment for the thread block of compiled code\n");
        std::abort();
    }
    double fp_slot = 0;
    int64_t r = 0;
    int threw = jit_enter_compiled_asm(entry, args, nwords, fp_kind, fp != nullptr ? fp : &fp_slot, &r, ee);
    if (result != nullptr)
        *result = r;
    return threw;
}

// ---------------------------------------------------------------------------------------
// Throwing

namespace {

// Releases the monitors of the sync nodes linked into `rec` (frames the exception leaves),
// with the pending exception kept aside meanwhile.
void release_sync_nodes(ExecEnv *ee, lumora_SEHR *rec, uint32_t keep = 0)
{
    auto *n = static_cast<lumora_sync_node *>(rec->sync_top);
    uint32_t count = 0;
    for (auto *m = n; m != nullptr; m = m->next)
        count++;
    if (count <= keep)
        return;
    uint8_t kind = ee->exceptionKind;
    HObject *exc = ee->exception;
    for (uint32_t i = 0; i < count - keep; i++, n = n->next) {
        ee->exceptionKind = 0;
        ee->exception = nullptr;
        if (n->key != nullptr)
            lumora_monitorExit2(ee, n->key);
    }
    rec->sync_top = n;
    ee->exceptionKind = kind;
    ee->exception = exc;
}

// The dispatch stub of a compiled frame with handlers: three MOV EAX, imm32 and a jump to
// _lumora_ExceptionHandler; `pc` is the jump.
bool is_dispatch_stub(const void *pc)
{
    auto *p = static_cast<const uint8_t *>(pc);
    if (p == nullptr || p[-15] != 0xB8 || p[-10] != 0xB8 || p[-5] != 0xB8)
        return false;
    const uint8_t *target;
    if (p[0] == 0xE9) {
        int32_t d;
        memcpy(&d, p + 1, 4);
        target = p + 5 + d;
    } else if (p[0] == 0xEB) {
        target = p + 2 + (int8_t)p[1];
    } else {
        return false;
    }
    return target == reinterpret_cast<const uint8_t *>(_lumora_ExceptionHandler);
}

// The compiled catch tables of a frame's code: through the first entry of the exception table
// the code was compiled with, which holds the entries of its inlined methods too (code
// registered without it: through the method's own first entry).
const void *catch_tables(const committed_code *cc)
{
    if (cc == nullptr)
        return nullptr;
    if (auto *cf = static_cast<const CatchFrameJIT *>(cc->cf_jit))
        return cf[0].compiled_CatchFrame;
    MethodBlock *mb = cc->mb;
    if (mb == nullptr || mb->exception_table == nullptr || mb->exception_table_length == 0)
        return nullptr;
    return mb->exception_table[0].compiled_CatchFrame;
}

// The catcher list of try region `id` in the compiled catch tables of `cc` (null when it has
// none). The tables start either with the region header, whose record pointer points right
// behind it, or with the catch-frame array.
const compiledCatchFrame *catch_frame_of(const committed_code *cc, uint32_t id, uint32_t n_try_region)
{
    const void *top = catch_tables(cc);
    if (top == nullptr || id >= n_try_region)
        return nullptr;
    auto *frames = static_cast<const compiledCatchFrame *>(top);
    auto *h = static_cast<const compiledCatchRegion *>(top);
    if (h->region_top == reinterpret_cast<const compiledCatchRegionTbl *>(h + 1))
        frames = reinterpret_cast<const compiledCatchFrame *>(h->region_top + h->n_region);
    // An entry identical to its predecessor shares the predecessor's list.
    while (id > 0 && frames[id].n_catcher == CCF_SAME_AS_PREVIOUS)
        id--;
    return frames[id].n_catcher == CCF_SAME_AS_PREVIOUS ? nullptr : &frames[id];
}

// The class of catcher `t`, resolved now when needed; null with the resolution's exception
// pending when it cannot be.
ClassClass *catch_class(ExecEnv *ee, const compiledCatchFrameTbl *t)
{
    cp_item_type *cp = t->cp;
    if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, t->cpx))
        return cp[t->cpx].clazz;
    uint8_t kind = ee->exceptionKind;
    HObject *exc = ee->exception;
    ee->exceptionKind = 0;
    ee->exception = nullptr;
    if (!lumora_ResolveClassConstant2(cp, t->cpx, ee, 1u << CONSTANT_Class, FALSE)) {
        if (ee->exceptionKind == 0) {
            ee->exceptionKind = kind;
            ee->exception = exc;
        }
        return nullptr;
    }
    ee->exceptionKind = kind;
    ee->exception = exc;
    return cp[t->cpx].clazz;
}

struct ExceptionKindText {
    uint32_t kind;
    const char *name;
    const char *detail;
};

// The exceptions of the throw sites, by kind.
const ExceptionKindText exception_texts[] = {
    {EXCEPTION_DIV0, "java/lang/ArithmeticException", "/ by zero"},
    {EXCEPTION_NULL_POINTER, "java/lang/NullPointerException", nullptr},
    {EXCEPTION_ARRAY_OUTOFBOUNDS, "java/lang/ArrayIndexOutOfBoundsException", nullptr},
    {EXCEPTION_ARRAYSTORE, "java/lang/ArrayStoreException", nullptr},
    {EXCEPTION_CHECKCAST, "java/lang/ClassCastException", nullptr},
    {EXCEPTION_NEGATIVE_ARRAYSIZE, "java/lang/NegativeArraySizeException", nullptr},
    {EXCEPTION_OUT_OF_MEMORY, "java/lang/OutOfMemoryError", nullptr},
    {EXCEPTION_ILLEGAL_MONITOR_STATE, "java/lang/IllegalMonitorStateException", nullptr},
    {EXCEPTION_STACK_OVERFLOW, "java/lang/StackOverflowError", nullptr},
    {EXCEPTION_ABSTRACT_METHOD, "java/lang/AbstractMethodError", nullptr},
    {EXCEPTION_ABSTRACT_METHOD_NAMED, "java/lang/AbstractMethodError", nullptr},
};

}  // namespace

namespace {

lumora_SEHR *innermost_record(lumora_thread_block *b)
{
    lumora_SEHR *rec = b != nullptr ? b->top : nullptr;
    if (rec == nullptr || rec->prev == nullptr || rec->handler == nullptr) {
        std::fprintf(stderr, "JIT RUNTIME: exception thrown outside compiled code\n");
        std::abort();
    }
    return rec;
}

// The try region at `pc` (an address inside an instruction) of code whose catch tables begin
// with the code ranges of its regions; -1 outside them or without ranges.
int32_t try_region_at(const committed_code *cc, const uint8_t *pc)
{
    auto *h = static_cast<const compiledCatchRegion *>(catch_tables(cc));
    if (h == nullptr || h->region_top != reinterpret_cast<const compiledCatchRegionTbl *>(h + 1))
        return -1;
    for (uint32_t i = 0; i < h->n_region; i++) {
        const compiledCatchRegionTbl *r = &h->region_top[i];
        if (r->start == nullptr || pc < static_cast<const uint8_t *>(r->start))
            continue;
        if (r->end == nullptr || pc < static_cast<const uint8_t *>(r->end))
            return (int32_t)r->try_no;
    }
    return -1;
}

// The catcher of `cf` that takes the pending exception, or null (also when a catch class
// cannot be resolved: the resolution's exception is then the pending one).
const compiledCatchFrameTbl *matching_catcher(ExecEnv *ee, const compiledCatchFrame *cf)
{
    for (uint32_t i = 0; cf != nullptr && i < cf->n_catcher; i++) {
        const compiledCatchFrameTbl *t = &cf->entry_top[i];
        if (t->cpx != 0) {
            ClassClass *c = catch_class(ee, t);
            if (c == nullptr)
                return nullptr;
            if (!lumora_is_instance_of(ee->exception, c, ee))
                continue;
        }
        return t;
    }
    return nullptr;
}

// The monitors a compiled frame holds at `pc` by its frame slots: the method's own one (slot
// 1, just below the return address) for a synchronized method. Released when an exception
// leaves the frame, the exception kept aside meanwhile.
void release_frame_monitors(ExecEnv *ee, const committed_code *cc, uint32_t *entry, uint32_t keep)
{
    if (cc->mb == nullptr)
        return;
    // The nesting-level slots below the return address: level 1 the method's own monitor when
    // it is synchronized, the levels above those of its inlined synchronized methods, each slot
    // the object while its monitor is held, 0 otherwise. The innermost go first.
    uint32_t levels = cc->max_sync_nest_level;
    if (levels == 0 && (cc->mb->member.access & ACC_SYNCHRONIZED))
        levels = 1;
    uint8_t kind = ee->exceptionKind;
    HObject *exc = ee->exception;
    for (uint32_t level = levels; level > keep; level--) {
        auto *key = reinterpret_cast<HObject *>((uintptr_t)entry[-(int32_t)level]);
        if (key == nullptr)
            continue;
        entry[-(int32_t)level] = 0;
        ee->exceptionKind = 0;
        ee->exception = nullptr;
        lumora_monitorExit2(ee, key);
    }
    ee->exceptionKind = kind;
    ee->exception = exc;
}

// Whether the bytes before `ra` end with a call instruction (E8 rel32, or FF /2 in its
// register, register-indirect, displacement and absolute forms).
bool follows_call(const committed_code *cc, const uint8_t *ra)
{
    auto at = [&](int back) -> int { return ra - back >= cc->start ? ra[-back] : -1; };
    if (at(5) == 0xE8)
        return true;
    auto is_call_modrm = [](int m) { return m >= 0 && ((m >> 3) & 7) == 2; };
    if (at(2) == 0xFF && is_call_modrm(at(1)) && ((at(1) >> 6) == 3 || ((at(1) >> 6) == 0 && (at(1) & 7) != 4 && (at(1) & 7) != 5)))
        return true;
    if (at(3) == 0xFF && is_call_modrm(at(2)) && (at(2) >> 6) == 1 && (at(2) & 7) != 4)
        return true;
    if (at(4) == 0xFF && is_call_modrm(at(3)) && (at(3) >> 6) == 1 && (at(3) & 7) == 4)
        return true;
    if (at(6) == 0xFF && is_call_modrm(at(5)) && (((at(5) >> 6) == 2 && (at(5) & 7) != 4) || at(5) == 0x15))
        return true;
    if (at(7) == 0xFF && is_call_modrm(at(6)) && (at(6) >> 6) == 2 && (at(6) & 7) == 4)
        return true;
    return false;
}

// A call out of compiled code whose return-address slot nobody passed on: the lowest slot
// above `from` (in the run time's own frames) that holds a return address behind a call in
// compiled code and from which the frame geometry leads, below the innermost registration
// record, to a return address behind a call in compiled code or to the invoker's return point.
void *find_compiled_caller(const void *from, const lumora_SEHR *rec)
{
    for (auto *slot = reinterpret_cast<const uint32_t *>(from); slot < reinterpret_cast<const uint32_t *>(rec); slot++) {
        auto *ra = reinterpret_cast<const uint8_t *>((uintptr_t)*slot);
        committed_code *cc = jit_compiled_frame_code(ra);
        if (cc == nullptr || !follows_call(cc, ra))
            continue;
        uint32_t *entry = jit_compiled_frame_entry(cc, ra, const_cast<uint32_t *>(slot) + 1);
        if (entry == nullptr || entry <= slot || reinterpret_cast<void *>(entry) >= rec)
            continue;
        auto *outer = reinterpret_cast<const uint8_t *>((uintptr_t)*entry);
        committed_code *occ = jit_compiled_frame_code(outer);
        if (occ != nullptr ? !follows_call(occ, outer)
                           : outer != jit_enter_compiled_return && outer != jit_invoke_compiled_return)
            continue;
        return const_cast<uint32_t *>(slot);
    }
    return nullptr;
}

// What the unwinding needs of a compiled frame at one return address: its code, the distance
// in words from the return-address slot to the frame's entry slot and the try region there.
struct FrameAtPc {
    const uint8_t *pc = nullptr;
    committed_code *cc = nullptr;
    ptrdiff_t entry_words = 0;
    int32_t try_region = -1;
};

// The frames met by one unwinding, by return address. A deep recursion leaves millions of
// frames on a native stack of megabytes, returning to one address (or to a few, for methods
// calling each other): each address is looked up once, not once per frame.
struct FramesAtPc {
    FrameAtPc seen[4];
    unsigned next = 0;

    // The frame whose return address `pc` lies in `slot`; null when `pc` is not in compiled
    // code or the frame's geometry there is unknown.
    const FrameAtPc *find(const uint8_t *pc, uint32_t *slot)
    {
        for (const FrameAtPc &f : seen)
            if (f.pc == pc && f.cc != nullptr)
                return &f;
        committed_code *cc = jit_compiled_frame_code(pc);
        if (cc == nullptr)
            return nullptr;
        uint32_t *entry = jit_compiled_frame_entry(cc, pc, slot + 1);
        if (entry == nullptr)
            return nullptr;
        FrameAtPc &f = seen[next++ % 4];
        f.pc = pc;
        f.cc = cc;
        f.entry_words = entry - (slot + 1);
        f.try_region = try_region_at(cc, pc - 1);
        return &f;
    }
};

// Without registration records in the frames: from the compiled frame whose return address
// lies in `ra_slot` outwards, the first frame with a try region at its pc and a catcher that
// takes the exception gets control (stack pointer of its body, exception object in EAX, its
// own monitors held as the catcher says); the frames left release their monitors. Returns
// when no compiled frame below the innermost registration record catches it.
void dispatch_by_code_ranges(ExecEnv *ee, lumora_SEHR *rec, void *ra_slot)
{
    auto *slot = static_cast<uint32_t *>(ra_slot);
    FramesAtPc frames;
    while (slot != nullptr && reinterpret_cast<void *>(slot) < rec && ee->exceptionKind != 0) {
        const FrameAtPc *f = frames.find(reinterpret_cast<uint8_t *>((uintptr_t)*slot), slot);
        if (f == nullptr)
            return;
        committed_code *cc = f->cc;
        uint32_t *entry = slot + 1 + f->entry_words;
        if (entry <= slot || reinterpret_cast<void *>(entry) >= rec)
            return;   // geometry unknown: the frames are cut off at the record
        int32_t id = f->try_region;
        if (id >= 0) {
            // The region numbers come from the code's own region table.
            const compiledCatchFrame *cf = catch_frame_of(cc, (uint32_t)id, UINT32_MAX);
            if (const compiledCatchFrameTbl *t = matching_catcher(ee, cf)) {
                HObject *exc = ee->exception;
                release_frame_monitors(ee, cc, entry, t->n_sync);
                ee->exceptionKind = 0;
                ee->exception = nullptr;
                uint8_t *sp = reinterpret_cast<uint8_t *>(entry) + cc->cc_md.init_spo;
                // Links of calls out of the frames left lie below the handler's stack.
                JITEE *j = EE2JITEE(ee);
                while (j->last_frame != nullptr && reinterpret_cast<uint8_t *>(j->last_frame) < sp)
                    j->last_frame = j->last_frame->prv;
                jit_enter_handler(sp, t->handler.code_ptr, exc);
            }
        }
        release_frame_monitors(ee, cc, entry, 0);
        slot = entry;
    }
}

[[noreturn]] void unwind_from(void *ra_slot)
{
    lumora_thread_block *b = jit_current_thread_block();
    ExecEnv *ee = lumora_EE();
    lumora_SEHR *rec = innermost_record(b);
    // A compiled frame's dispatch decides itself which of its monitors stay held; it runs
    // on this stack, below the frame, which must stay intact when a handler takes over.
    if (is_dispatch_stub(rec->handler))
        jit_jump_to(rec->handler);
    if (jit_unwind_stack)
        dispatch_by_code_ranges(ee, rec, ra_slot);
    release_sync_nodes(ee, rec);
    jit_unwind_to(rec, rec->handler);
}

}  // namespace

[[noreturn]] void jit_throw_pending(void)
{
    void *ra_slot = nullptr;
    if (jit_unwind_stack) {
        lumora_thread_block *b = jit_current_thread_block();
        ra_slot = find_compiled_caller(__builtin_frame_address(0), innermost_record(b));
    }
    unwind_from(ra_slot);
}

[[noreturn]] void jit_throw_pending_from(void *ra_slot)
{
    unwind_from(ra_slot);
}

namespace {

// Makes the exception of a throw site's kind the pending one.
void signal_kind(ExecEnv *ee, uint32_t kind, uint32_t param)
{
    const ExceptionKindText *t = nullptr;
    for (const auto &e : exception_texts)
        if (e.kind == kind)
            t = &e;
    char number[16];
    const char *detail = t != nullptr ? t->detail : nullptr;
    if (kind == EXCEPTION_ARRAY_OUTOFBOUNDS) {
        std::snprintf(number, sizeof number, "%d", (int32_t)param);
        detail = number;
    }
    if (kind == EXCEPTION_STACK_OVERFLOW) {
        // Making the error runs code that checks the same limit: it gets the reserve below.
        char *limit = ee->native_stack_limit;
        ee->native_stack_limit -= 256 * 1024;
        lumora_SignalError(ee, t->name, detail);
        ee->native_stack_limit = limit;
    } else {
        lumora_SignalError(ee, t != nullptr ? t->name : "java/lang/InternalError", detail);
    }
}

}  // namespace

[[noreturn]] void jit_throw_exception(uint32_t kind, uint32_t param)
{
    ExecEnv *ee = lumora_EE();
    if (kind != EXCEPTION_THROWN)
        signal_kind(ee, kind, param);
    jit_throw_pending();
}

namespace {

bool is_same_or_superclass(const ClassClass *c, const ClassClass *of)
{
    for (const ClassClass *k = of; k != nullptr; k = k->superclass)
        if (k == c)
            return true;
    return false;
}

}  // namespace

int32_t testCatcher(ExecEnv *ee, int32_t try_region, CatchFrameJIT *handler_table, int32_t table_length,
                    ClassClass *thrown, int32_t *use_object, int32_t *n_sync)
{
    (void)ee;
    if (try_region < 0 || handler_table == nullptr || thrown == nullptr ||
        (table_length > 0 && try_region >= table_length))
        return -1;
    auto *frames = static_cast<const compiledCatchFrame *>(handler_table[0].compiled_CatchFrame);
    if (frames == nullptr)
        return -1;
    int32_t id = try_region;
    while (id > 0 && frames[id].n_catcher == CCF_SAME_AS_PREVIOUS)
        id--;
    if (frames[id].n_catcher == CCF_SAME_AS_PREVIOUS)
        return -1;
    for (uint32_t i = 0; i < frames[id].n_catcher; i++) {
        const compiledCatchFrameTbl *t = &frames[id].entry_top[i];
        if (t->cpx != 0) {
            if (!CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(t->cp, t->cpx))
                return -1;   // known only when the class is loaded, at run time
            const ClassClass *c = t->cp[t->cpx].clazz;
            if (!is_same_or_superclass(c, thrown)) {
                if (is_same_or_superclass(thrown, c))
                    return -1;   // catches some objects of the thrown class, not all
                continue;        // unrelated: never catches it
            }
        }
        if (use_object != nullptr)
            *use_object = t->use_object;
        if (n_sync != nullptr)
            *n_sync = (int32_t)t->n_sync;
        return (int32_t)t->handler.cf_jit_index;
    }
    return -1;
}

// An exception reached the registration record of a compiled frame with handlers. Inside a
// try region the region's catchers are tried innermost first; the first whose class the
// exception is an instance of (or a catch-all) gets control with the exception object in
// EAX, the frame's stack pointer of its body and the frame's own monitors still held.
// Otherwise (outside its try regions too, try-region word -1) the frame is left: its monitors
// are released, its record is unlinked and the exception goes on outwards.
RT_HIDDEN void jit_compiled_frame_exception(lumora_SEHR *rec)
{
    ExecEnv *ee = lumora_EE();
    lumora_thread_block *b = jit_current_thread_block();
    if ((int32_t)rec->id != -1 && ee->exceptionKind != 0) {
        // The stub's immediates: frame supplement, number of try regions, committed code.
        auto *stub = static_cast<const uint8_t *>(rec->handler);
        uint32_t n_try_region;
        committed_code *cc;
        memcpy(&n_try_region, stub - 9, 4);
        memcpy(&cc, stub - 4, 4);
        const compiledCatchFrame *cf = cc != nullptr ? catch_frame_of(cc, rec->id, n_try_region) : nullptr;
        for (uint32_t i = 0; cf != nullptr && i < cf->n_catcher; i++) {
            const compiledCatchFrameTbl *t = &cf->entry_top[i];
            if (t->cpx != 0) {
                ClassClass *c = catch_class(ee, t);
                if (c == nullptr)
                    break;   // the resolution's exception leaves the frame
                if (!lumora_is_instance_of(ee->exception, c, ee))
                    continue;
            }
            HObject *exc = ee->exception;
            release_sync_nodes(ee, rec, t->n_sync);
            ee->exceptionKind = 0;
            ee->exception = nullptr;
            rec->id = (uint32_t)-1;   // the handler stores its own region when it has one
            uint8_t *sp = reinterpret_cast<uint8_t *>(rec) + sizeof(lumora_SEHR) + cc->cc_md.init_spo;
            jit_enter_handler(sp, t->handler.code_ptr, exc);
        }
    }
    release_sync_nodes(ee, rec);
    b->top = rec->prev;
    jit_throw_pending();
}

// A throw site or a fault of compiled code: `ra_slot` holds the return address into the
// compiled frame (the faulting address + 1 for a fault), which stays visible to the stack
// trace of the new exception.
RT_HIDDEN void jit_throw_exception_c(uint32_t kind, uint32_t param, void *ra_slot)
{
    ExecEnv *ee = lumora_EE();
    if (kind != EXCEPTION_THROWN) {
        jit_last_frame caller;
        jit_push_compiled_caller(ee, &caller, ra_slot);
        signal_kind(ee, kind, param);
        jit_pop_compiled_caller(ee, &caller);
    }
    jit_throw_pending_from(ra_slot);
}

// athrow of a non-null object: it becomes the pending exception and unwinds; `ra_slot` holds
// the return address into the throwing frame.
RT_HIDDEN void jit_athrow_c(HObject *o, void *ra_slot)
{
    ExecEnv *ee = lumora_EE();
    ee->exception = o;
    ee->exceptionKind = EXCKIND_THROW;
    jit_throw_pending_from(ra_slot);
}

// ---------------------------------------------------------------------------------------
// Exception sites

namespace {

std::mutex sites_lock;
std::vector<uintptr_t> &sites()
{
    static std::vector<uintptr_t> v;
    return v;
}

}  // namespace

void jit_register_exception_site(void *pc)
{
    std::lock_guard<std::mutex> g(sites_lock);
    auto &v = sites();
    auto at = std::lower_bound(v.begin(), v.end(), (uintptr_t)pc);
    if (at == v.end() || *at != (uintptr_t)pc)
        v.insert(at, (uintptr_t)pc);
}

void jit_unregister_exception_sites(void *start, void *end)
{
    std::lock_guard<std::mutex> g(sites_lock);
    auto &v = sites();
    v.erase(std::lower_bound(v.begin(), v.end(), (uintptr_t)start),
            std::lower_bound(v.begin(), v.end(), (uintptr_t)end));
}

bool_t jit_is_exception_site(void *pc)
{
    std::lock_guard<std::mutex> g(sites_lock);
    auto &v = sites();
    return std::binary_search(v.begin(), v.end(), (uintptr_t)pc) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Processor faults

namespace {

struct sigaction previous_fpe, previous_segv;
std::once_flag handlers_once;

bool in_compiled_code(void *pc)
{
    if (jit_is_exception_site(pc))
        return true;
    return cc_lock != nullptr && search_committed_code0(pc) != nullptr;
}

// The register of a ModRM register operand (mod 3), by its hardware number.
greg_t *modrm_register(greg_t *g, int rm)
{
    static const int map[8] = {REG_EAX, REG_ECX, REG_EDX, REG_EBX, REG_ESP, REG_EBP, REG_ESI, REG_EDI};
    return &g[map[rm & 7]];
}

// The flags a thread goes on with after a fault: the arithmetic ones and the direction flag,
// nothing a program could not set itself.
constexpr uint32_t RESUMED_FLAGS = 0xCD5u;

// Leaves the signal handler for `eip` with the faulting context's registers but EDX/EAX/ESP
// as given, without returning through the kernel: a signal return reloads the segment
// registers from their descriptors, and under an emulator the descriptor of the C library's
// thread pointer (GS) is one for all threads, so after a fault on one thread of several
// the thread would go on with another thread's pointer. The state is copied out of the
// signal frame first (the words written below the faulting stack pointer overlap it), then
// the signal mask of the faulting context comes back and the routine loads the rest.
[[noreturn]] void continue_at(ucontext_t *uc, uint32_t eip, uint32_t esp, uint32_t eax, uint32_t edx,
                              uint32_t eflags)
{
    greg_t *g = uc->uc_mcontext.gregs;
    jit_fault_continuation c;
    c.eax = eax;
    c.ebx = (uint32_t)g[REG_EBX];
    c.ecx = (uint32_t)g[REG_ECX];
    c.edx = edx;
    c.esi = (uint32_t)g[REG_ESI];
    c.edi = (uint32_t)g[REG_EDI];
    c.ebp = (uint32_t)g[REG_EBP];
    c.esp = esp;
    c.eip = eip;
    c.eflags = eflags;
    c.has_fp = uc->uc_mcontext.fpregs != nullptr;
    if (c.has_fp)
        memcpy(c.fp, uc->uc_mcontext.fpregs, sizeof c.fp);
    else
        memset(c.fp, 0, sizeof c.fp);
    sigset_t mask;
    memcpy(&mask, &uc->uc_sigmask, sizeof mask);
    if (eip == (uint32_t)(uintptr_t)jit_fault_throw) {
        // The return address the throw routine finds: one past the faulting address, so that
        // frame walks attribute it to the faulting instruction as they attribute a return
        // address to its call.
        *reinterpret_cast<uint32_t *>(esp) = (uint32_t)g[REG_EIP] + 1;
    }
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    jit_fault_continue(&c);
}

// Continues the thread at the throw routine as if the faulting instruction had called it,
// with the exception kind in EAX.
[[noreturn]] void raise_at(ucontext_t *uc, uint32_t kind)
{
    greg_t *g = uc->uc_mcontext.gregs;
    // The throw routine is entered as a call: the direction flag clear.
    continue_at(uc, (uint32_t)(uintptr_t)jit_fault_throw, (uint32_t)g[REG_ESP] - 4, kind, (uint32_t)g[REG_EDX],
                (uint32_t)g[REG_EFL] & RESUMED_FLAGS & ~0x400u);
}

void chain(int sig, siginfo_t *si, void *uc, const struct sigaction *old)
{
    if (old->sa_flags & SA_SIGINFO) {
        if (old->sa_sigaction != nullptr) {
            old->sa_sigaction(sig, si, uc);
            return;
        }
    } else if (old->sa_handler != SIG_DFL && old->sa_handler != SIG_IGN) {
        old->sa_handler(sig);
        return;
    }
    // No handler before ours: the fault happens again under the default action.
    signal(sig, SIG_DFL);
}

void divide_fault(int sig, siginfo_t *si, void *ucv)
{
    // The emulator enters a handler with the direction flag of the faulting code; the C code
    // here needs it clear (the context keeps the faulting code's own).
    __asm__ volatile("cld");
    auto *uc = static_cast<ucontext_t *>(ucv);
    greg_t *g = uc->uc_mcontext.gregs;
    auto *pc = reinterpret_cast<uint8_t *>(g[REG_EIP]);
    if (!in_compiled_code(pc)) {
        chain(sig, si, ucv, &previous_fpe);
        return;
    }
    // idiv r32 (F7 /7, register form): 0x80000000 / -1 overflows; its result is 0x80000000
    // (already in EAX) with remainder 0.
    if (pc[0] == 0xF7 && (pc[1] & 0xF8) == 0xF8) {
        greg_t divisor = *modrm_register(g, pc[1]);
        if ((int32_t)divisor == -1 && (uint32_t)g[REG_EAX] == 0x80000000u && (uint32_t)g[REG_EDX] == 0xFFFFFFFFu) {
            continue_at(uc, (uint32_t)(uintptr_t)(pc + 2), (uint32_t)g[REG_ESP], (uint32_t)g[REG_EAX], 0,
                        (uint32_t)g[REG_EFL] & RESUMED_FLAGS);
        }
    }
    raise_at(uc, EXCEPTION_DIV0);
}

void access_fault(int sig, siginfo_t *si, void *ucv)
{
    __asm__ volatile("cld");
    auto *uc = static_cast<ucontext_t *>(ucv);
    greg_t *g = uc->uc_mcontext.gregs;
    void *pc = reinterpret_cast<void *>(g[REG_EIP]);
    if (!jit_is_exception_site(pc)) {
        chain(sig, si, ucv, &previous_segv);
        return;
    }
    raise_at(uc, EXCEPTION_NULL_POINTER);
}

void install(int sig, void (*fn)(int, siginfo_t *, void *), struct sigaction *previous)
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = fn;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, previous);
}

}  // namespace

void jit_install_fault_handlers(void)
{
    std::call_once(handlers_once, [] {
        install(SIGFPE, divide_fault, &previous_fpe);
        install(SIGSEGV, access_fault, &previous_segv);
    });
}
