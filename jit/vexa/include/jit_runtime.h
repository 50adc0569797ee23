// Run-time support of compiled code on IA-32: processor identification, the atomic
// test-and-set, the gate stubs of the methods, entering compiled code from the interpreter and
// leaving it for the interpreter, code patching, what compiled code records for the frame
// walker and the frame iterator.
#pragma once

#include <cassert>

#include "jit_execenv.h"
#include "jit_frontend.h"
#include "jit_link.h"
#include "jit_types.h"
#include "jit_vm.h"

// Processor identification.
int _CPUID_SUPPORT(void);
uint32_t _GET_CPU_TYPE(void);
#define CPU_FAMILY_MASK 0x700u
#define CPU_CMOV (1u << 15)
#define CPU_MMX (1u << 23)
#define CPU_SSE (1u << 25)
#define CPU_SSE2 (1u << 26)

// Atomic test-and-set on a word: sets it, answers its previous value (non-zero: was set).
uint32_t AtomicTestAndSet(volatile uint32_t *word);
// On a multiprocessor the routine gets its LOCK prefix; run once the processor count is known.
void InitAtomicTestAndSet(void);
bool_t jit_atomic_tas_is_locked(void);

void Int_3(ExecEnv *ee, const char *compile_options, const char *debug_options);

// Gate stubs: 22 bytes in the method's NCctrl, entered at +10 as compiled callers enter code.
// The gate pushes the method block and jumps to the compile helper (first call) or to the
// interpreter bridge (a method left to the interpreter).
void JITGenCode_glue(MethodBlock *mb);
void ForceCCtoInvokeInterpreterFromJIT(MethodBlock *mb);
void PatchCompiledCodeToGate(MethodBlock *mb);
void PatchCodeToRecompiledCode(void *old_entry, void *new_start);
static inline void *jit_gate_entry(MethodBlock *mb)
{
    return static_cast<char *>(mb->xe.jit_data.CompiledCodeInfo) + 10;
}
// Where a gate's jump goes now (for checks).
void *jit_gate_target(MethodBlock *mb);
extern "C" void _lumora_gate_compile(void);
extern "C" __attribute__((visibility("hidden"))) void _lumora_gate_interpret(void);

// Calling convention of a compiled entry, as the invoker and the gates use it: the Java
// arguments are pushed in order (the first argument first, so the last one lies at [esp+4]),
// the entry is called; the result comes back in eax (int, reference), edx:eax (long) or st(0)
// (float, double); ebx, esi, edi and ebp are preserved. The caller restores esp.
extern "C" int64_t jit_call_compiled(void *entry, const uint32_t *args, int nwords, int fp_kind, double *fp);

// Result kind of a method from its signature: 'V', 'I' (one word), 'J' (two words), 'F', 'D'.
char jit_return_kind(const char *signature);

// What a call between the interpreter and compiled code needs of a method's signature, worked
// out from the signature on the first crossing and kept in the method block (xe.call_shape).
enum {
    CALL_SHAPE_KNOWN = 0x80,      // the byte has been worked out
    CALL_SHAPE_WIDE_ARGS = 0x40,  // a long or double argument (its words swap between the two)
    CALL_SHAPE_RESULT = 0x07,     // the kind of the result: CALL_RESULT_*
};
enum { CALL_RESULT_VOID, CALL_RESULT_INT, CALL_RESULT_LONG, CALL_RESULT_FLOAT, CALL_RESULT_DOUBLE };
uint8_t jit_call_shape(MethodBlock *mb);

// The invoker of compiled methods (behind p_invokeCompiledMethod and the interpreter's
// jit_compile.Java and .Jni hooks): an assembly routine for the calls of compiled methods,
// jit_invoke_compiled_c behind it for the rest (first calls, long or double arguments, a thread
// without its block yet).
extern "C" bool_t jit_invokeCompiledEntryMethod(HObject *o, MethodBlock *mb, int args_size, ExecEnv *ee);
extern "C" __attribute__((visibility("hidden"))) bool_t jit_invoke_compiled_c(HObject *o, MethodBlock *mb,
                                                                            int args_size, ExecEnv *ee);
// The interpreter's own invoker for a method (what "interpret it" means for its kind).
invoker_t jit_plain_invoker(ExecEnv *ee, MethodBlock *mb);
// A transfer from the interpreter (behind jit_compile.Transfer): the interpreter calls it at a
// taken backward jump `tp_addr` of mb with an empty operand stack and mb's frame innermost.
// Null: the method cannot continue there in compiled code (not compiled for that point, or not
// now) and the interpreter goes on. Otherwise the frame was taken over: its locals went into
// a compiled frame, the frame left the interpreter's chain (ee->current_frame is its caller),
// the rest of the method ran compiled from the loop head, its result (if any) lies in the
// frame's first local words and an exception it did not catch is pending; the value is the
// transfer entry.
void *_mmi2jit_xfer(ExecEnv *ee, MethodBlock *mb, void *tp_addr);

// The run-time record of a method's transfer point (rmmi_info of its NCctrl), made after the
// write pass. At the entry the frame is complete: ESP lies frame_size bytes below the return
// address, whose slot is word frame_size / 4 of the frame; the arguments' slots lie above it.
// locals_map has one entry per interpreter local: the word, counted up from ESP at the entry,
// that receives it, or RMMI_NO_COPY when the compiled code has no slot for it.
#define RMMI_NO_COPY ((int16_t)-1)
typedef struct runtime_mmi_info {
    void *bwdj_addr_tpentry;       // the interpreter's backward jump
    void *entry_code_address;      // where the frame continues in compiled code
    int32_t frame_size;            // bytes below the return address at the entry
    int32_t args_size;             // argument words (above the return address)
    int32_t ebp_slot;              // word of the saved EBP, or -1 when the frame does not save it
    int32_t record_slot;           // word of the frame's registration record, or -1 without one
    void *handler;                 // the record's handler (the frame's exception-dispatch stub)
    int32_t nlocals;               // interpreter locals (entries of locals_map)
    int16_t locals_map[1];
} runtime_mmi_info;
static_assert(offsetof(runtime_mmi_info, bwdj_addr_tpentry) == 0, "is_existence_of_transfer_point reads it first");

// Precompiled bodies that replace compiled code (method replacement): the installer of the body
// of next(I)I of java/util/Random (the replacement table's repl_init), and the stack-pointer
// information of an installed body in the thread's compile record (its `n` entries of a code
// offset and a word count, 4 bytes each, lie behind its code end).
void _lumora_java_util_Random_next_I_2_init(MethodBlock *mb);
struct methodinformation;
void create_sp_offset_info_for_replaced_method(struct methodinformation *minfo, void *code_top, void *code_end,
                                               int sp_offset_table_num);
// Where the exception-dispatch stub of a compiled frame with handlers jumps, with the frame's
// registration record the innermost one and ESP below the frame (the stub's immediates lie
// 14, 9 and 4 bytes before the address the record holds: frame supplement, number of try
// regions, committed-code record). A handler of the frame's try region gets control with the
// exception object in EAX and ESP = the record's end + the committed code's init_spo.
extern "C" void _lumora_ExceptionHandler(void);
void _lumora_ThreadPostException(ExecEnv *ee, void *sys_thr);

bool_t jit_PCinCompiledCode(unsigned char *pc, MethodBlock *mb);
unsigned char *jit_CompiledCodePC(JavaFrame *frame, MethodBlock *mb);
int32_t jit_CompiledCodePCtoLineNo(unsigned char *pc);
void *jit_CompiledFrameUpdate(JavaFrame *frame);
void jit_CompilerLoadClass(ClassClass *cb, char *data, int len);
void jit_init_catch(void);

// ---------------------------------------------------------------------------------------
// What compiled code records for the frame walker

// Stack-pointer offset information of a compiled method (cc_md.spo_info of its committed code).
// The table holds entries of a code offset (bytes from the start of the method's code area,
// `offset_type.code` bytes, unsigned) followed by a stack-pointer value (`offset_type.sp` bytes,
// signed), in ascending code order; the value of an entry holds from its code offset up to the
// next entry. A value is ESP's distance in 32-bit words from its value at the method's entry,
// where ESP pointed at the return address. `dummy` is the number of entries after the first.
// The pseudo frames of compilations use the same header with one entry.
typedef struct sp_offset_info {
    struct {
        int32_t code;
        int32_t sp;
    } offset_type;
    int32_t dummy;
    void *sp_offset_table;
} sp_offset_info;
static_assert(sizeof(sp_offset_info) == 16);

// The record of a pseudo compiled frame (the method being compiled, a callee being resolved
// ahead): both widths 4 and the table beside the header, a zero word then the frame's distance
// in 32-bit words from the compiled frame below it.
typedef struct dummy_sp_offset_info {
    sp_offset_info info;
    int32_t table[2];
} dummy_sp_offset_info;

static inline void init_dummy_sp_offset_info(dummy_sp_offset_info *s, int32_t distance)
{
    s->info.offset_type.code = 4;
    s->info.offset_type.sp = 4;
    s->info.dummy = 0;
    s->info.sp_offset_table = s->table;
    s->table[0] = 0;
    s->table[1] = distance;
}

// The information of a method compiled from bytecode: its offsets and the map from its code
// to the bytecode positions of its call and exception sites (null when none were recorded).
typedef struct method_sp_offset_info {
    sp_offset_info info;
    struct code_position_map *bcpos_info;
} method_sp_offset_info;

// A map from code positions to values, written into the code area with the code: `type`
// bytes per stored offset (1, 2 or 4), `n` entries, `table` the address of the offset array;
// then the n values (32 bits each), then the n offsets, ascending. Value i holds from offset i
// up to the next offset. The inlined-frame maps (values: the innermost inlined-frame record)
// and the bytecode-position maps (values: bytecode positions) share the layout.
typedef struct code_position_map {
    uint32_t type;
    uint32_t n;
    void *table;
} code_position_map;
static_assert(sizeof(code_position_map) == 12);

// The inlined-frame records (SFsuppT) are those of jit_frontend.h.

// Index of the entry holding at code offset `off` (-1 before the first).
int32_t jit_code_position_lookup(const code_position_map *map, uint32_t off);
static inline uint32_t jit_code_position_value(const code_position_map *map, int32_t i)
{
    return reinterpret_cast<const uint32_t *>(map + 1)[i];
}

// Kinds of compiled-frame links (jit_last_frame.diff): the link's jitframe is the return
// address slot of the innermost compiled frame of a call out of compiled code (the frames
// below it are found by their stack-pointer offsets), or the pseudo link made where the
// invoker entered compiled code (it stands for the entered frame while compiled code runs
// without a call out).
#define JLF_MACHINE 0
#define JLF_ENTRY 2
// The glue of a native method called by compiled code, linked while the native runs: its
// jitframe is the glue's return-address slot (into its compiled caller); the link lies in
// the glue's jit_native_frame record, which names the native method.
#define JLF_NATIVE 4

// Links a call out of compiled code: `ra_slot` holds the return address into the compiled
// caller (a processor fault stores the faulting address + 1 there). Pop in reverse order.
inline void jit_push_compiled_caller(ExecEnv *ee, jit_last_frame *link, void *ra_slot)
{
    assert(((uintptr_t)ra_slot & 3) == 0);
    JITEE *j = EE2JITEE(ee);
    link->prv = j->last_frame;
    link->jitf = (uintptr_t)ra_slot | 1;
    link->diff = JLF_MACHINE;
    link->ebp_value = 0;
    j->last_frame = link;
}
inline void jit_pop_compiled_caller(ExecEnv *ee, jit_last_frame *link)
{
    JITEE *j = EE2JITEE(ee);
    assert(j->last_frame == link);
    j->last_frame = link->prv;
}

// Machine frames of compiled code. `pc` is a frame's return address (one past the faulting
// instruction for a fault), `csp` its stack pointer there (just above the return address).
// The committed code of real compiled code at pc, or null.
struct committed_code;
committed_code *jit_compiled_frame_code(const unsigned char *pc);
// The frame's stack pointer at the method's entry (the slot of its return address into the
// caller), from the method's stack-pointer offsets; null when they do not cover pc.
uint32_t *jit_compiled_frame_entry(const committed_code *cc, const unsigned char *pc, uint32_t *csp);

// Frame iterator.
void fi_init(ExecEnv *ee, FrameIterator *it);
void fi_clone(FrameIterator *to, const FrameIterator *from);
void fi_prev(FrameIterator *it);
bool_t fi_more(const FrameIterator *it);
MethodBlock *fi_method(const FrameIterator *it);
unsigned char *fi_lastpc(const FrameIterator *it);
int32_t fi_lineno(const FrameIterator *it);
void *fi_target(const FrameIterator *it);
uint32_t *fi_args(const FrameIterator *it);
bool_t fi_current_frame_exists(ExecEnv *ee);
MethodBlock *fi_current_frame_method(ExecEnv *ee);
unsigned char *fi_current_frame_lastpc(ExecEnv *ee);
void *fi_current_frame_address(ExecEnv *ee);
ExecMode fi_set_mode(ExecEnv *ee, ExecMode mode);
ExecMode fi_get_mode(ExecEnv *ee);
bool_t fi_is_JIT_frame(const FrameIterator *it);
int32_t fi_GetID(const FrameIterator *it);
void fi_set(FrameIterator *it, JavaFrame *frame);

// ---------------------------------------------------------------------------------------
// Thread block, registration records and exceptions of compiled code

// A registration record of the thread's handler chain. FS:[0] holds the innermost one; the
// word in front of every record (displacement -4) holds the thread's execution environment.
typedef struct lumora_SEHR {
    struct lumora_SEHR *prev;   // +0  next outer record, null at the thread's base record
    void *handler;              // +4  where an exception reaching this record goes
    void *sync_top;             // +8  head of the sync-node chain of the frames below
    uint32_t id;                // +12 try-region number of a compiled frame; lock id at the base
} lumora_SEHR;
static_assert(sizeof(lumora_SEHR) == 16);

// A sync node: two words in a compiled frame, the next node and the locked object above it.
typedef struct lumora_sync_node {
    struct lumora_sync_node *next;
    HObject *key;
} lumora_sync_node;

// The block FS addresses on a thread that runs compiled code: word 0 is the innermost record.
typedef struct lumora_thread_block {
    lumora_SEHR *top;           // FS:[0]
    ExecEnv *ee;                // the environment in front of the base record
    lumora_SEHR base;
} lumora_thread_block;
static_assert(offsetof(lumora_thread_block, top) == 0);
static_assert(offsetof(lumora_thread_block, base) == offsetof(lumora_thread_block, ee) + 4);

// Gives the calling thread its block (once; the same one again later) with FS addressing it
// through a descriptor of the thread's own, and answers it. Null when the host refuses a
// descriptor.
lumora_thread_block *jit_thread_block(ExecEnv *ee);
// The calling thread's block, or null when it has none yet.
lumora_thread_block *jit_current_thread_block(void);
// The block itself, static in the thread (every entry into compiled code reads it), and whether
// it has been made.
// Plain thread-local storage (no dynamic initialisation): a read is one segment-relative load,
// with no initialisation wrapper tested on the way.
extern __thread lumora_thread_block jit_tls_block
    __attribute__((tls_model("initial-exec"), visibility("hidden")));
extern __thread bool jit_tls_block_ready __attribute__((tls_model("initial-exec"), visibility("hidden")));
// The calling thread has its block, with ee in it, for an entry into compiled code.
static inline bool jit_entry_thread_block(ExecEnv *ee)
{
    if (__builtin_expect(jit_tls_block_ready, 1)) {
        jit_tls_block.ee = ee;
        return true;
    }
    return jit_thread_block(ee) != nullptr;
}

// Calls a compiled entry as jit_call_compiled does, under a registration record that catches
// every exception thrown below it: answers 0 when the code returned (its result in *result or
// *fp), 1 when an exception left it (pending in ee, the monitors of its frames released).
__attribute__((visibility("hidden"))) int jit_enter_compiled(ExecEnv *ee, void *entry, const uint32_t *args,
                                                             int nwords, int fp_kind, double *fp, int64_t *result);
// The routine behind it, for callers that made the thread block themselves (fp and result must
// not be null).
extern "C" __attribute__((visibility("hidden"))) int jit_enter_compiled_asm(void *entry, const uint32_t *args,
                                                                          int nwords, int fp_kind, double *fp,
                                                                          int64_t *result, ExecEnv *ee);
// The calling thread's environment: the one its block holds, or lumora_EE's before it has one.
__attribute__((visibility("hidden"))) ExecEnv *jit_thread_ee(void);

// Exception kinds of the throw sites of compiled code.
enum {
    EXCEPTION_THROWN = 0xE0000000,          // the object in the pending exception
    EXCEPTION_ABSTRACT_METHOD = 0xE0000001,
    EXCEPTION_ARRAY_OUTOFBOUNDS = 0xE0000002,
    EXCEPTION_ARRAYSTORE = 0xE0000003,
    EXCEPTION_CHECKCAST = 0xE0000004,
    EXCEPTION_NEGATIVE_ARRAYSIZE = 0xE0000005,
    EXCEPTION_OUT_OF_MEMORY = 0xE0000006,
    EXCEPTION_ILLEGAL_MONITOR_STATE = 0xE0000007,
    EXCEPTION_STACK_OVERFLOW = 0xE0000008,   // the method's entry found the stack below its limit
    EXCEPTION_NULL_POINTER = 0xE000000D,
    EXCEPTION_DIV0 = 0xE000000F,
    EXCEPTION_ABSTRACT_METHOD_NAMED = 0xE0000012,
};
// System code of the processor's divide error.
#define SYSTEM_DIVIDE_ERROR 0xC000009Bu

// Raises the exception of `kind` (detail text `param` where the kind has one) in the calling
// thread and unwinds to the innermost registration record. Never returns.
[[noreturn]] void jit_throw_exception(uint32_t kind, uint32_t param);
// Unwinds with the exception pending in the calling thread. Never returns.
[[noreturn]] void jit_throw_pending(void);
// The same from a call out of compiled code whose return address lies in `ra_slot` (a
// fault's: the faulting address + 1): without registration records in the frames, the
// handlers of the compiled frames from that one outwards are looked up by their code ranges.
[[noreturn]] void jit_throw_pending_from(void *ra_slot);

// Instructions of compiled code at which a null access raises NullPointerException: the
// address of each faulting instruction. Registration and removal are by code range.
void jit_register_exception_site(void *pc);
void jit_unregister_exception_sites(void *start, void *end);
bool_t jit_is_exception_site(void *pc);

// Installs the handlers of processor faults in compiled code (once per process); faults
// elsewhere go on to the handlers that were there before.
void jit_install_fault_handlers(void);

// ---------------------------------------------------------------------------------------
// Throw sites of compiled code

// Compare kinds of a throw site's test.
enum {
    CMP_NONE = 0,      // unconditional
    CMP_GR_I4 = 1,     // cmp reg1, val
    CMP_GR_GR = 2,     // cmp reg1, reg2
    CMP_GR_MM = 3,     // cmp reg1, [reg2 + val]
    ZERO_TEST = 4,     // test reg1, reg1
    CMP_MM_I4 = 5,     // cmp [reg2 + val], reg1 (reg1 an immediate)
    TEST_MM_I4 = 6,    // test [reg2 + val], reg1 (reg1 an immediate)
    OR_GR_GR = 7,      // or reg1, reg2
    NO_TEST = 10,      // the flags of the preceding instruction
};

struct jmp_patch;

// The guess of one interface call site, a cell in the method's code: the method table that the
// site expects and the method block it then calls. `mt` starts as INTERFACE_GUESS_EMPTY (never
// a method table nor an array's element count) with `mb` null; the run time fills the cell
// once, the block first and then the table, so that a site that sees the table sees the block
// that goes with it; a site whose receiver has another table calls its stub, which looks the
// target up every time.
struct interface_guess_cell {
    uint32_t mt;
    struct methodblock *mb;
};
static_assert(sizeof(interface_guess_cell) == 8 && offsetof(interface_guess_cell, mb) == 4);
constexpr uint32_t INTERFACE_GUESS_EMPTY = 0xFFFFFFFFu;
// Bytes that one-pass emission sets aside per interface call for what its site adds to the
// call and for its stub and cell.
constexpr uint32_t INTERFACE_STUB_RESERVE = 96;

// One interface call site of the method being emitted: where its out-of-line stub is to be
// written and what the stub needs. The records of a method are the driver's four local ones,
// or a table of one per interface call from the method's work pool (md interf_base); md
// interf_next is the next free one; the write pass rewinds to the base.
struct invokeinterf_ctrl {
    unsigned char *array_jump;    // the rel32 of the jump taken for an array receiver
    unsigned char *miss_jump;     // the rel32 of the jump taken for another method table
    unsigned char *cmp_field;     // the disp32 of `cmp reg, [cell]`
    unsigned char *load_field;    // the disp32 of `mov reg, [cell + 4]`
    unsigned char *back;          // where the stub returns with the method block in `reg`
    struct methodblock *callee;   // the interface method
    int32_t receiver_disp;        // the receiver's displacement from ESP at the site
    int32_t bc_position;          // bytecode position of the call (-1: none)
    int32_t try_region;           // try region of the call's block (-1: none)
    int16_t sp_offset;            // stack-pointer offset at the site
    uint8_t reg;                  // the register (encoder number) of the method block
    uint8_t has_stub;
    void *inlined_frame;          // the call's innermost Java frame record (SFsuppT), or null
};

// One throw site: the jump to its out-of-line stub and what the stub raises. The driver
// gives one record per quadruple (md throw_next, methodinformation test_and_throw_anchor).
typedef struct test_and_throw {
    struct jmp_patch *patch;     // the jump's displacement field (moved by the scheduler)
    uint32_t exception_type;
    uint32_t param1;
    uint32_t param2;
    int16_t sp_offset;           // stack-pointer offset at the jump
    int32_t bc_position;         // bytecode position of the site (-1: none)
    int32_t try_region;          // try region of the site's block (-1: none)
    uint8_t has_stub;
    unsigned char *stub;
    uint8_t param_regs;          // bit 0 (1): param1 names a register, bit 1 (2): param2 does; with
                                 // either set the stub passes both words' values (jit_throw_stub2)
    void *inlined_frame;         // the site's innermost Java frame record (SFsuppT), or null
} test_and_throw;

// The call path of the monitor-exit stubs (called directly, not through the table): EAX the
// object, EDX the execution environment, ECX the frame pointer, one pushed word above 12
// bytes of home area. Releases a monitor the thin-lock test could not (inflated, contended
// or not this thread's) through the virtual machine, whose refusal stays pending in the
// environment. Keeps EBX, ESI, EDI and EBP.
extern "C" void _jit_monitorExitQuicker(void);
// The other calls of the monitor stubs, EAX the execution environment and EDX the object:
// _jit_monitorEnter returns with the monitor held (throwing the virtual machine's exception
// when it cannot be taken); _jit_monitorFlatExit wakes the threads waiting for a thin lock
// released with its contention bit set. Both keep EBX, ESI, EDI and EBP.
extern "C" void _jit_monitorEnter(void);
extern "C" void _jit_monitorFlatExit(void);

// The catch-table query of the compiler (before emission, while the catchers still name
// their exception-table entries): the exception-table index of the handler that certainly
// catches an object of class `thrown` thrown in try region `try_region` (a catch-all, the
// class itself or a superclass of it, the first such catcher of the region's list), with
// the catcher's use-object flag and monitor count in *use_object and *n_sync; -1 when no
// catcher does, or when one before it might at run time only (its class not resolved yet,
// or a subclass of `thrown`). `table_length` bounds the region number when it is not 0.
struct CatchFrameJIT;
int32_t testCatcher(ExecEnv *ee, int32_t try_region, struct CatchFrameJIT *handler_table, int32_t table_length,
                    ClassClass *thrown, int32_t *use_object, int32_t *n_sync);

// ---------------------------------------------------------------------------------------
// Native methods called from compiled code

// The record the glue of a native method keeps in its frame, below the saved callee-saved
// registers, while the native runs. The glue fills mb and fn; the run time the rest.
typedef struct jit_native_frame {
    MethodBlock *mb;            // +0
    void **fn;                  // +4  the glue's word caching the native's function (null until bound)
    ExecEnv *ee;                // +8
    void *env;                  // +12 the thread's JNI environment
    HObject *clazz;             // +16 a static native's class object; its address is the class's handle
    HObject *monitor;           // +20 the object a synchronized native holds
    uint32_t result[2];         // +24 the native's result: EAX and EDX, or st(0) stored as a double
    uint32_t saved_mode;        // +32 the execution mode of the caller
    jit_last_frame link;        // +36 the glue's link of the compiled-frame chain (JLF_NATIVE)
} jit_native_frame;
static_assert(offsetof(jit_native_frame, fn) == 4 && offsetof(jit_native_frame, env) == 12);
static_assert(offsetof(jit_native_frame, clazz) == 16 && offsetof(jit_native_frame, monitor) == 20);
static_assert(offsetof(jit_native_frame, result) == 24 && offsetof(jit_native_frame, link) == 36);
static_assert(sizeof(jit_native_frame) == 52);
// The record's place in the glue's frame: right below the saved EBX, ESI and EDI, which lie
// below the caller's EBP at [ebp] and the return address at [ebp + 4].
constexpr int32_t JIT_NATIVE_FRAME_EBP = -12 - (int32_t)sizeof(jit_native_frame);

// Before the native: binds it (UnsatisfiedLinkError when no library has it), opens a local
// reference frame, takes the monitor of a synchronized native (the receiver the glue stored
// in `monitor`, or the class) and gives the machine lock up. 0: go on; 1: an exception is pending and nothing is left to undo.
extern "C" int jit_native_enter(jit_native_frame *f);
// After the native: takes the machine lock back, turns the result into its Java form (the
// object behind a returned reference, booleans, bytes, chars and shorts widened), closes the
// local frame and releases the monitor. 0: return the result; 1: an
// exception is pending (thrown by the native or by the release).
extern "C" int jit_native_exit(jit_native_frame *f);
// Whether the glue can call this native directly: 0 when the machine keeps the method to
// itself (a native of its own, called by its own convention).
bool_t jit_native_has_glue(MethodBlock *mb);
