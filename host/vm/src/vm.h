// Internal interface of the host Java virtual machine (library vexavm).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "jit_vm.h"
#include "thread_stack.h"

namespace vm {

// ----- options ------------------------------------------------------------------------------
struct Options {
    std::vector<std::string> classpath;     // user class path
    std::vector<std::string> bootclasspath; // boot class path
    size_t heap_initial = 16u << 20;
    size_t heap_max = 256u << 20;
    size_t java_stack = 4u << 20;           // bytes of interpreter stack per thread
    std::vector<std::pair<std::string, std::string>> properties;
    int tiravo = -1;                        // -Xtiravo[:level]: threads on the porting layer
};

// ----- interpreter frames -------------------------------------------------------------------
// A frame of the interpreter (its locals and operand stack on the thread's Java stack), or of a
// native method (its arguments there). While it calls out through an invoker, `sp` is the first
// word past the call's arguments; a native frame's `sp` is otherwise the end of its arguments.
struct Frame {
    Frame *prev;
    MethodBlock *mb;
    unsigned char *pc;   // current instruction (null for a native method)
    uint32_t *locals;
    uint32_t *sp;        // operand stack top of this frame when it calls out
    HObject *monitor;    // synchronized method: the locked object
};
// What the collector takes from an interpreted frame of mb at bytecode offset `pc`: the locals
// the method may still read (bit i of live[i / 32] for local i) and the operand-stack words
// before the instruction. False when the method's code has no such map: the whole frame counts.
bool frame_roots(MethodBlock *mb, uint32_t pc, const uint32_t **live, uint32_t *depth);
// The argument words call_method has put on the Java stack for a call whose frame may not be
// there yet: the collector takes them as roots. Kept in the environment's vm_reserved[2..3].
struct PendingArgs {
    uint32_t *lo, *hi;
};
inline PendingArgs &pending_args(ExecEnv *ee) { return *reinterpret_cast<PendingArgs *>(&ee->vm_reserved[2]); }

// ----- global state -------------------------------------------------------------------------
extern Options options;
extern ExecEnv *main_ee;
extern ClassClass *classJavaLangObject, *classJavaLangClass, *classJavaLangString,
    *classJavaLangThrowable, *classJavaLangCloneable, *classJavaIoSerializable;

// ----- strings (utf8 table, java strings) ---------------------------------------------------
char *utf8_intern(const char *s, size_t len);
inline char *utf8_intern(const std::string &s) { return utf8_intern(s.data(), s.size()); }
HObject *new_string_utf8(ExecEnv *ee, const char *utf8, size_t len);
HObject *new_string_utf8(ExecEnv *ee, const char *utf8);
HObject *new_string_chars(ExecEnv *ee, const uint16_t *chars, int32_t len);
HObject *intern_string(ExecEnv *ee, HObject *str);
HObject *intern_utf8_string(ExecEnv *ee, const char *utf8);
std::string string_to_utf8(HObject *str); // standard UTF-8
std::u16string string_chars(HObject *str);

// ----- heap ---------------------------------------------------------------------------------
void heap_init(size_t initial, size_t max);
HObject *alloc_object(ExecEnv *ee, ClassClass *cb);           // null + OutOfMemoryError pending
HArray *alloc_array(ExecEnv *ee, int type, int32_t length, ClassClass *component = nullptr);
HArray *alloc_multi_array(ExecEnv *ee, ClassClass *arrayClass, int dims, const int32_t *lengths);
void gc(ExecEnv *ee);
// The allocation entries of compiled code (the collector's link vector hands them out; the
// contract is jit_link.h's cache_alloc_t): the chunk size is what the compiler sends, a multiple
// of 8 from 16 to 504 bytes, and is not checked again. Both zero the body.
__attribute__((regparm(3))) HObject *cache_alloc_initialized(ExecEnv *ee, uint32_t first, uint32_t lockword, uint32_t,
                                                             uint32_t, uint32_t, uint32_t size)
    asm("vexavm_cache_alloc_initialized");
__attribute__((regparm(3))) HObject *cache_alloc_uninitialized(ExecEnv *ee, uint32_t first, uint32_t lockword, uint32_t,
                                                               uint32_t, uint32_t, uint32_t size)
    asm("vexavm_cache_alloc_uninitialized");
void cache_retire(ExecEnv *ee);                               // a thread's end: its cache given back
// The bump step of the allocator: a chunk of `size` bytes at `top` when it ends at or below
// `limit` (then `top` moves past it), null otherwise; the room is measured as a difference, so
// a heap that ends near the top of the address space cannot wrap round.
char *bump_chunk(char *&top, char *limit, uint32_t size);
// What the collector has done: collections and live objects found since the start, the live data
// after the last collection and the committed heap now (Runtime.totalMemory).
struct HeapStats {
    uint64_t collections;
    uint64_t objects_marked;
    size_t live_bytes;
    size_t committed_bytes;
};
HeapStats heap_stats();
size_t heap_free_bytes();
size_t heap_total_bytes();
size_t heap_max_bytes();
bool is_heap_object(const void *p);
void add_root(HObject **slot);
size_t object_size(HObject *o);
void set_stack_base(void *base);

inline bool is_array(const HObject *o) { return (o->lockword & OBJ_FLAG_ARRAY) != 0; }
inline int array_type(const HObject *o) { return (o->lockword >> OBJ_ARRAY_TYPE_SHIFT) & 0x1F; }
inline int32_t array_length(const HObject *o) { return reinterpret_cast<const HArray *>(o)->length; }
template <class T> inline T *array_body(HObject *o) { return reinterpret_cast<T *>(reinterpret_cast<char *>(o) + 8); }
template <class T> inline T *array_body(HArray *o) { return reinterpret_cast<T *>(reinterpret_cast<char *>(o) + 8); }
inline ClassClass *&ref_array_component(HObject *o) {
    return *reinterpret_cast<ClassClass **>(reinterpret_cast<char *>(o) + 8 + 4 * array_length(o));
}
int type_size(int type);
ClassClass *object_class(HObject *o);
// Raises ClassCastException for a cast of an object of class `from` to `to`.
void throw_class_cast(ExecEnv *ee, ClassClass *from, ClassClass *to);
template <class T> inline T &field_at(HObject *o, uint32_t offset) {
    return *reinterpret_cast<T *>(reinterpret_cast<char *>(o) + 8 + offset);
}
// A field of type boolean, byte, char or short sits in a 32-bit slot and keeps there the value
// as the field's type has it: its low bit, its sign-extended byte or short, its char.
inline uint32_t field_value(const char *sig, uint32_t v) {
    switch (sig[0]) {
    case 'Z': return v & 1;
    case 'B': return uint32_t(int32_t(int8_t(v)));
    case 'C': return uint32_t(uint16_t(v));
    case 'S': return uint32_t(int32_t(int16_t(v)));
    default: return v;
    }
}
inline bool narrow_field(const char *sig) {
    return sig[0] == 'Z' || sig[0] == 'B' || sig[0] == 'C' || sig[0] == 'S';
}

// ----- classes ------------------------------------------------------------------------------
void classes_init();
ClassClass *find_class(ExecEnv *ee, const char *name, HObject *loader = nullptr); // internal name; NoClassDefFoundError
ClassClass *find_class_nothrow(ExecEnv *ee, const char *name);
// Where a class is nested, as constant-pool indices of class entries (0: none): the class it is
// a member of (InnerClasses) and the class of the method that encloses it (EnclosingMethod).
// Kept in the class's vm_reserved[1] (vm_reserved[0] holds its bootstrap methods, vm_reserved[2]
// its member classes).
struct ClassNesting {
    uint16_t declaring;
    uint16_t enclosing;
};
inline ClassNesting class_nesting(const ClassClass *cb) {
    uintptr_t v = reinterpret_cast<uintptr_t>(cb->vm_reserved[1]);
    return {uint16_t(v >> 16), uint16_t(v & 0xFFFF)};
}
inline void set_class_nesting(ClassClass *cb, uint16_t declaring, uint16_t enclosing) {
    cb->vm_reserved[1] = reinterpret_cast<void *>((uintptr_t(declaring) << 16) | enclosing);
}
// The member classes a class declares: the class entries its InnerClasses attribute lists with
// this class as their outer class, in the attribute's order, as a count followed by the
// constant-pool indices; null when there are none. Kept in the class's vm_reserved[2].
inline const uint16_t *member_classes(const ClassClass *cb) {
    return static_cast<const uint16_t *>(cb->vm_reserved[2]);
}
// vm_flags of a class: loaded from the boot class path; still being loaded (its superclass and
// tables may not be set); written by the machine itself (the classes of lambdas and method
// references), trusted as the boot classes are
constexpr uint32_t VMF_BOOT = 0x1;
constexpr uint32_t VMF_LOADING = 0x2;
constexpr uint32_t VMF_GENERATED = 0x4;
ClassClass *array_class_of(ExecEnv *ee, ClassClass *component);
ClassClass *primitive_class(char sig);
ClassClass *array_class_for_type(ExecEnv *ee, int type);
bool init_class(ExecEnv *ee, ClassClass *cb); // links it first
// Links a loaded class: its superclass and interfaces first, then its own code verified. A class
// from the boot class path (or one the machine wrote) is linked as it is loaded; any other is
// loaded without running its
// verifier (the verifier of another class may load it for a check) and linked before it is
// initialised or its methods are listed. False with the error pending; a class whose verification
// failed stays loaded, and a later link verifies it again.
bool link_class(ExecEnv *ee, ClassClass *cb);
bool is_subclass_of(ClassClass *cb, ClassClass *super);
// Whether invokespecial of method m in class cb is a super call: the class has the super flag
// and m is an overridable method of a proper superclass, so that the call runs the method of m's
// slot as cb's direct superclass has it (which may override m).
bool is_super_call(ClassClass *cb, MethodBlock *m);
bool is_assignable(ClassClass *from, ClassClass *to);
bool is_instance_of(HObject *o, ClassClass *cb);
HObject *class_object(ExecEnv *ee, ClassClass *cb);
ClassClass *class_from_object(HObject *classObj);
std::string java_name(const char *internal);
// A method as error messages name it: "int pkg.C.m(int, java.lang.String)".
std::string method_description(const char *cbname, const char *name, const char *sig);
ClassClass *resolve_class(ExecEnv *ee, ClassClass *from, int index);
FieldBlock *resolve_field(ExecEnv *ee, ClassClass *from, int index, bool isStatic);
// The class a resolved field reference (entry index of cp) names: a subclass of the field's own
// class where the field is inherited.
const ClassClass *field_ref_class(const cp_item_type *cp, int index);
MethodBlock *resolve_method(ExecEnv *ee, ClassClass *from, int index, bool isInterface);
HObject *resolve_string(ExecEnv *ee, ClassClass *from, int index);
MethodBlock *find_method(ClassClass *cb, const char *name, const char *sig, bool searchSupers = true);
FieldBlock *find_field(ClassClass *cb, const char *name, const char *sig);
MethodBlock *find_interface_target(ClassClass *objClass, MethodBlock *imb);
bool is_boot_class(ClassClass *cb);
void for_each_class(void (*fn)(ClassClass *, void *), void *arg);
ClassClass *define_class(ExecEnv *ee, const char *expectedName, const uint8_t *data, size_t len, HObject *loader,
                         bool boot, bool generated = false);
bool read_jar_entry(const std::string &jar, const std::string &entry, std::vector<uint8_t> &out);

// ----- verification (verify.cpp) ---------------------------------------------------------------
// Checks every method of cb (a boot class's instructions and stack heights only); false with a
// VerifyError, or the error of a class loaded for the check, pending.
bool verify_class(ExecEnv *ee, ClassClass *cb);
// A method's StackMapTable attribute, kept until its class is verified (none: forgets one).
void keep_stack_map(const MethodBlock *mb, const uint8_t *data, uint32_t len);

// ----- exceptions ---------------------------------------------------------------------------
void throw_exception(ExecEnv *ee, HObject *exc);
void throw_new(ExecEnv *ee, const char *className, const char *message);
void throw_newf(ExecEnv *ee, const char *className, const char *fmt, ...);
inline bool exception_pending(ExecEnv *ee) { return ee->exceptionKind != 0; }
inline HObject *exception_clear(ExecEnv *ee) {
    HObject *e = ee->exception;
    ee->exception = nullptr;
    ee->exceptionKind = 0;
    return e;
}
void fill_in_stack_trace(ExecEnv *ee, HObject *throwable);
// The thread's Java frames from the innermost, compiled ones included: visit(method, position)
// (a bytecode offset, or STACK_LINE with a line) until it answers false.
void for_each_java_frame(ExecEnv *ee, const std::function<bool(MethodBlock *, uint32_t)> &visit);
[[noreturn]] void fatal(const char *fmt, ...);

// ----- execution ----------------------------------------------------------------------------
void interpreter_init();
// Runs mb with the given argument words; result words in *result (0, 1 or 2 words).
// Returns false when an exception is pending.
bool call_method(ExecEnv *ee, MethodBlock *mb, const uint32_t *args, uint64_t *result);
// The same with the receiver (unless null) in front of the other argument words.
bool call_method(ExecEnv *ee, MethodBlock *mb, HObject *receiver, const uint32_t *args, uint64_t *result);
bool call_static(ExecEnv *ee, ClassClass *cb, const char *name, const char *sig, const uint32_t *args,
                 uint64_t *result);
bool call_virtual(ExecEnv *ee, HObject *obj, const char *name, const char *sig, const uint32_t *args,
                  uint64_t *result);
// Runs mb in the interpreter (or its native function), arguments at args, result left there.
bool invoke_interpreted(ExecEnv *ee, MethodBlock *mb, uint32_t *args);
bool monitor_enter(ExecEnv *ee, HObject *o);
bool monitor_exit(ExecEnv *ee, HObject *o);
ExecEnv *current_ee();

// ----- natives ------------------------------------------------------------------------------

typedef uint64_t (*NativeFn)(ExecEnv *ee, uint32_t *args);
NativeFn lookup_native(ClassClass *cb, MethodBlock *mb);
uint64_t Date_localTime0(ExecEnv *ee, uint32_t *a);   // localtime.cpp
uint64_t Date_zoneName0(ExecEnv *ee, uint32_t *a);
void natives_init();
#ifdef VEXAVM_HAVE_JNI
// jni.cpp: a trampoline for a native method bound from a loaded library; null with nothing pending
// when no library defines it.
NativeFn jni_bind_native(ExecEnv *ee, MethodBlock *mb);
void *jni_library_function(MethodBlock *mb);           // the JNI function of a bound library native
void jni_mark_roots(void (*mark)(HObject *));         // local, global and pending references
void jni_process_weak(bool (*is_live)(HObject *));    // clears weak references to dead objects
#endif
int32_t identity_hash(HObject *o);
std::string property(const std::string &key, bool *found = nullptr);
std::string java_fp_to_string(double v, bool isFloat); // Double.toString / Float.toString

// ----- the compiler link (jitlink.cpp) -------------------------------------------------------
extern bool jit_loaded;                        // a compiler was started: calls go through mb->invoker
// The compiler's invoker of the methods it compiled (its compile hook); until a compiler has
// started, a function that no method block holds.
extern invoker_t jit_compiled_invoker;
extern void (*jit_gc_lock)(ExecEnv *ee);       // the compiler's lock pair around every collection
extern void (*jit_gc_unlock)(ExecEnv *ee);
extern Jvm the_jvm;
extern bool jit_deferred;                      // the compiler is started at the first compile request
extern uint16_t jit_initial_countdown;         // before_compile of a method as its class is read
void jit_configure(bool may_defer);            // the compiler's name, counts, and whether its start waits
void jit_start(ExecEnv *ee);                   // loads and starts the compiler named by java.compiler
void jit_start_deferred(ExecEnv *ee);          // starts a deferred compiler now (nothing when none is)
bool jit_compilable(MethodBlock *mb);          // false: a method the machine never offers to compile
void jit_class_linked(ClassClass *cb);         // the class link hook, once per linked class
// Resolves constant-pool entry idx of cb for the compiler (the link vector's resolution entry);
// the class it names, or whose member it names, is linked too.
bool_t resolve_cp_entry(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned flags, bool_t init);
// A compiler linked into the program instead of loaded (the compiler's own tests) takes the class
// link hook: every class linked from now on reaches link_class; calls stay interpreted.
void jit_link_classes_to(void (*link_class)(ClassClass *));
} // namespace vm
// The machine's plain invokers (those that just interpret) lie in a section of their own: one
// range test tells them from the compiler's invokers on every call.
extern "C" char __start_vexa_plain_invokers[] __attribute__((weak, visibility("hidden")));
extern "C" char __stop_vexa_plain_invokers[] __attribute__((weak, visibility("hidden")));
namespace vm {
inline bool jit_plain_invoker(invoker_t inv) {
    uintptr_t p = reinterpret_cast<uintptr_t>(inv), lo = reinterpret_cast<uintptr_t>(__start_vexa_plain_invokers);
    return inv == nullptr || p - lo < reinterpret_cast<uintptr_t>(__stop_vexa_plain_invokers) - lo;
}
// The call of a plain invoker: mb run in the interpreter (or its native function) with its
// arguments the top args_size words of the innermost frame's operand stack, which the result
// replaces.
__attribute__((visibility("hidden"))) bool_t plain_call(MethodBlock *mb, int args_size, ExecEnv *ee);
// The plain invokers of methods with bytecode, in that section (interp.cpp, beside the
// interpreter's loop, which they enter directly; the rest are in jitlink.cpp).
#define PLAIN_INVOKER __attribute__((section("vexa_plain_invokers"), noinline))
bool_t invoke_java(HObject *o, MethodBlock *mb, int n, ExecEnv *ee);
bool_t invoke_sync_java(HObject *o, MethodBlock *mb, int n, ExecEnv *ee);
bool_t invoke_java_catch(HObject *o, MethodBlock *mb, int n, ExecEnv *ee);
bool_t invoke_sync_java_catch(HObject *o, MethodBlock *mb, int n, ExecEnv *ee);
// Transfers from a running interpreted loop into compiled code: a frame asks after this many
// taken backward jumps (0: never; VARDEN_TRANSFER_THRESHOLD, unset by default, and ignored while
// the compile options keep transfers off).
extern uint32_t jit_transfer_threshold;
// Whether the compile options the compiler will read keep transfers off for every method:
// `compileopt` (LUMORA_COMPILEOPT; null or empty for the compiler's default string) and then the
// value of every property named com.varden.jit.compileopt, in their order.
bool jit_options_keep_transfers_off(const char *compileopt,
                                    const std::vector<std::pair<std::string, std::string>> &properties);
// At a taken backward jump with an empty operand stack (`pc` the jump, frame innermost): the
// compiler may take the frame over and run the rest of the method compiled. Answers 0 when it
// did not (the interpreter goes on), 1 when the method returned (its result in the frame's
// first local words, the frame gone from the chain), 2 when it ended with an exception pending.
int jit_transfer(ExecEnv *ee, MethodBlock *mb, unsigned char *pc);
// The thread's frames, newest first, through the compiler's frame iterator (compiled frames
// among the interpreted ones), given to `visit` with the method and its position word (a
// bytecode offset, or STACK_LINE | line for a compiled frame, or STACK_NO_POSITION) until it
// answers false. False without a compiler.
constexpr uint32_t STACK_LINE = 0x80000000u;
constexpr uint32_t STACK_NO_POSITION = 0xFFFFFFFFu;
bool jit_stack_frames(ExecEnv *ee, const std::function<bool(MethodBlock *, uint32_t)> &visit);

// ----- start-up -----------------------------------------------------------------------------
ExecEnv *new_thread_env(size_t javaStack);
void boot_core(bool defer_compiler = false); // heap, natives and the core classes, on the calling thread (main_ee must be set)
int run_main(const Options &opts, const std::string &mainClass, const std::vector<std::string> &args);
extern int exit_status;

// field offsets of core classes filled at start-up
extern uint32_t off_String_value, off_String_hash, off_Class_vmClass, off_Throwable_backtrace;

} // namespace vm
