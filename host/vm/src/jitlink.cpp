// The compiler link: loads the compiler library named by java.compiler, fills the link vector
// with the machine's services, runs the class hooks, and supplies the invokers through which
// the interpreter reaches a method (the plain ones interpret, the selecting ones count the
// calls down and hand the method to the compiler when the count runs out).
#include "vm.h"
#include "threads.h"
#include "jit_execenv.h"

#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "jit_link.h"

// The linker's bounds of the interpreter's code section (see execute_java in interp.cpp).
extern "C" char __start_vexa_interp[] __attribute__((weak));
extern "C" char __stop_vexa_interp[] __attribute__((weak));

namespace vm {

bool jit_loaded;
namespace {
bool_t no_compiled_invoker(HObject *, MethodBlock *, int, ExecEnv *) { return FALSE; }
} // namespace
invoker_t jit_compiled_invoker = no_compiled_invoker;
uint32_t jit_transfer_threshold;
void (*jit_gc_lock)(ExecEnv *ee);
void (*jit_gc_unlock)(ExecEnv *ee);

namespace {

constexpr uint16_t kDefaultThreshold = 1000;

bool started;
uint16_t threshold = kDefaultThreshold;

// ----- hook variables the compiler writes ---------------------------------------------------
void (*InitializeForCompiler)(ClassClass *);
invoker_t invokeCompiledMethod;
void *CompiledCodeSignalHandler;
void (*CompilerFreeClass)(ClassClass *);
bool_t (*CompilerCompileClass)(ClassClass *);
bool_t (*CompilerCompileClasses)(HObject *);
void (*CompilerEnable)(void);
void (*CompilerDisable)(void);
void *ReadInCompiledCode;
bool_t (*PCinCompiledCode)(unsigned char *, MethodBlock *);
unsigned char *(*CompiledCodePC)(JavaFrame *, MethodBlock *);
void *CompiledCodeAttribute;
void *(*CompiledFrameUpdate)(JavaFrame *);
void (*CompilerLinkClass)(ClassClass *);
void (*CompilerLoadClass)(ClassClass *, char *, int);
int32_t (*CompiledCodePCtoLineNo)(unsigned char *);

int32_t link_version_word = JIT_LINK_VERSION_WORD;
int32_t varden_version_word = VARDEN_JIT_VERSION_WORD;
bool_t lossless_quick_opcodes = TRUE;
int32_t java_stack_size;

JITInterface6 lv;
VARDEN_JITInterface vv;
GCLinkVector gclv{&jit_gc_lock, &jit_gc_unlock, nullptr, cache_alloc_initialized, cache_alloc_uninitialized};
FrameInterface frame_intf;


// ----- machine monitors (threads.cpp: re-entrant, owned by a sys_thr token) -------------------
size_t mon_sizeof(void) { return sys_monitor_size(); }
int mon_init(struct sys_mon *m) { return sys_monitor_init(m); }
int mon_enter(void *sys_thr, struct sys_mon *m) { return sys_monitor_enter(sys_thr, m); }
int mon_exit(void *sys_thr, struct sys_mon *m) { return sys_monitor_exit(sys_thr, m); }
bool_t mon_entered(void *sys_thr, struct sys_mon *m) { return sys_monitor_entered(sys_thr, m) ? TRUE : FALSE; }
int mon_wait(void *sys_thr, struct sys_mon *m, int64_t millis) { return sys_monitor_wait(sys_thr, m, millis); }
int mon_notify(void *sys_thr, struct sys_mon *m) { return sys_monitor_notify(sys_thr, m, false); }
int mon_notify_all(void *sys_thr, struct sys_mon *m) { return sys_monitor_notify(sys_thr, m, true); }

// The class table's monitor, made when the compiler starts.
struct sys_mon *binclass_lock;

// The code lock is named to the compiler by a key of its own.
constexpr intptr_t kCodeLockKey = 1;

// ----- memory and small services ------------------------------------------------------------
void *sys_malloc(size_t n) { return malloc(n); }
void *sys_calloc(size_t n, size_t s) { return calloc(n, s); }
void *sys_realloc(void *p, size_t n) { return realloc(p, n); }
char *sys_strdup(const char *s) { return strdup(s); }
void sys_free(void *p) { free(p); }

ExecEnv *ee_now(void) { return current_ee(); }

// The compiler raises the exceptions of compiled code (faults, throw sites) through this.
void signal_error(ExecEnv *ee, const char *ename, const char *detail) { throw_new(ee, ename, detail); }

} // namespace

// The classes the compiler resolves are linked as well (as every loaded class was before classes
// were verified at link time): what it knows of a class, it knows of a verified one.
bool_t resolve_cp_entry(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned, bool_t) {
    auto linked = [&](ClassClass *c) { return c != nullptr && link_class(ee, c); };
    switch (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, idx)) {
    case CONSTANT_Class: {
        // A class resolved for compiled code has its Class object: a class literal's site
        // loads it from the class record.
        ClassClass *c = resolve_class(ee, cb, (int)idx);
        return linked(c) && class_object(ee, c) != nullptr;
    }
    case CONSTANT_String:
        return resolve_string(ee, cb, (int)idx) != nullptr;
    case CONSTANT_Fieldref: {
        FieldBlock *fb = resolve_field(ee, cb, (int)idx, false);
        if (fb == nullptr && exception_pending(ee) &&
            strcmp(object_class(ee->exception)->name, "java/lang/IncompatibleClassChangeError") == 0) {
            exception_clear(ee);
            fb = resolve_field(ee, cb, (int)idx, true);
        }
        return fb != nullptr && linked(fb->clazz);
    }
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref: {
        MethodBlock *mb = resolve_method(ee, cb, (int)idx, CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, idx) ==
                                                               CONSTANT_InterfaceMethodref);
        return mb != nullptr && linked(mb->member.clazz);
    }
    default:
        return FALSE;
    }
}

namespace {

// Resolves an entry of the constant pool `cp` (found through the class that owns it).
bool_t resolve_in_pool(cp_item_type *cp, unsigned idx, ExecEnv *ee, unsigned mask, bool_t init) {
    struct Find {
        cp_item_type *cp;
        ClassClass *owner;
    } f{cp, nullptr};
    for_each_class([](ClassClass *cb, void *v) {
        auto *x = static_cast<Find *>(v);
        if (cb->constantpool == x->cp) {
            x->owner = cb;
        }
    }, &f);
    if (f.owner == nullptr) {
        throw_new(ee, "java/lang/InternalError", "constant pool of no loaded class");
        return FALSE;
    }
    return resolve_cp_entry(f.owner, idx, ee, mask, init);
}

// Allocation and type tests for the run-time helpers of compiled code.
HObject *alloc_object_for_compiler(ExecEnv *ee, ClassClass *cb) { return alloc_object(ee, cb); }
HObject *alloc_array_for_compiler(ExecEnv *ee, int type, int32_t length) {
    return reinterpret_cast<HObject *>(alloc_array(ee, type, length));
}
// The bytes of the elements of an array of that element type code and length (the component
// word of a reference array not counted); a length no array can have gives -1.
int32_t sizearray_for_compiler(int type, int32_t length) {
    if (length < 0) {
        return -1;
    }
    uint64_t bytes = uint64_t(length) * uint64_t(type_size(type));
    return bytes > 0x7FFFFFF0u ? -1 : int32_t(bytes);
}
bool_t is_instance_for_compiler(HObject *o, ClassClass *cb, ExecEnv *) { return is_instance_of(o, cb); }
bool_t is_subclass_for_compiler(ClassClass *cb, ClassClass *super, ExecEnv *) { return is_subclass_of(cb, super); }
bool_t super_call_for_compiler(ClassClass *cb, MethodBlock *mb) { return is_super_call(cb, mb) ? TRUE : FALSE; }
void class_cast_for_compiler(ExecEnv *ee, HObject *o, ClassClass *cb) { throw_class_cast(ee, object_class(o), cb); }

// Runs a class's static initializer for compiled code (an exception is left pending).
void init_class_for_compiler(ClassClass *cb) { init_class(current_ee(), cb); }

// ----- constant-pool services: names of member references and resolution on request

const char *cp_utf8(cp_item_type *cp, unsigned i) { return cp[i].cp; }

// Class, member name and signature of a field or method reference, resolved or still in the
// packed unresolved form.
void member_names(cp_item_type *cp, uint16_t idx, char **cbname, char **name, char **sig) {
    if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, idx)) {
        bool field = CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, idx) == CONSTANT_Fieldref;
        FieldBlock *fb = field ? cp[idx].fb : &cp[idx].mb->member;
        *cbname = field ? field_ref_class(cp, idx)->name : fb->clazz->name;
        *name = fb->name;
        *sig = fb->signature;
        return;
    }
    unsigned cls = cp[idx].u >> 16, nat = cp[idx].u & 0xFFFF;
    *cbname = CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, cls) ? cp[cls].clazz->name
                                                            : const_cast<char *>(cp_utf8(cp, cp[cls].u));
    *name = const_cast<char *>(cp_utf8(cp, cp[nat].u >> 16));
    *sig = const_cast<char *>(cp_utf8(cp, cp[nat].u & 0xFFFF));
}

void cp_member_names(void *, cp_item_type *cp, uint16_t idx, char **c, char **n, char **s) { member_names(cp, idx, c, n, s); }
char *cp_member_name(void *, cp_item_type *cp, uint16_t idx) {
    char *c, *n, *s;
    member_names(cp, idx, &c, &n, &s);
    return n;
}
char *cp_member_sig(void *, cp_item_type *cp, uint16_t idx) {
    char *c, *n, *s;
    member_names(cp, idx, &c, &n, &s);
    return s;
}
char *cp_member_class(void *, cp_item_type *cp, uint16_t idx) {
    char *c, *n, *s;
    member_names(cp, idx, &c, &n, &s);
    return c;
}

// Resolves one constant-pool entry of cb; false with the exception pending when it cannot.
// The execution-engine states the compiler asks: the mixed-mode threshold.
int xe_get_state(ExecEnv *, int state) { return state == XE_MMI_THRESHOLD ? int(threshold) : 0; }

// One loader here: every class may reach every other public one it names.
bool_t verify_class_access(ClassClass *, ClassClass *, bool_t) { return TRUE; }

// The compiler enters the monitor of a class around its set-up of the class's methods, and names
// the class by its record, which is no object: entering it as one would write the lock word over
// the record's second word (the thread initialising the class, which then waits for itself).
// Nor is the Java monitor of the class's Class object fit: any thread may hold it (a synchronized
// static method, a block on the class literal, perhaps waiting on the thread whose compiler start
// sets the class up). The set-up takes a monitor of the machine's own instead, which Java code
// never holds and whose holder runs no Java code.
struct sys_mon *class_setup_monitor() {
    static struct sys_mon *m = [] {
        auto *mon = static_cast<struct sys_mon *>(malloc(sys_monitor_size()));
        if (mon == nullptr) {
            fatal("out of memory for the monitor of the compiler's class set-up");
        }
        sys_monitor_init(mon);
        return mon;
    }();
    return m;
}

bool_t monitor_enter2(ExecEnv *ee, void *o) {
    if (!is_heap_object(o)) {
        return sys_monitor_enter(ee->sys_thr, class_setup_monitor()) == 0 ? TRUE : FALSE;
    }
    return monitor_enter(ee, static_cast<HObject *>(o)) ? TRUE : FALSE;
}
bool_t monitor_exit2(ExecEnv *ee, void *o) {
    if (!is_heap_object(o)) {
        return sys_monitor_exit(ee->sys_thr, class_setup_monitor()) == 0 ? TRUE : FALSE;
    }
    return monitor_exit(ee, static_cast<HObject *>(o)) ? TRUE : FALSE;
}
bool_t monitor_wait2(ExecEnv *ee, void *o, int64_t millis) {
    return monitor_wait(ee, static_cast<HObject *>(o), millis) ? TRUE : FALSE;
}
bool_t monitor_notify2(ExecEnv *ee, void *o) { return monitor_notify(ee, static_cast<HObject *>(o), false) ? TRUE : FALSE; }
bool_t monitor_notify_all2(ExecEnv *ee, void *o) {
    return monitor_notify(ee, static_cast<HObject *>(o), true) ? TRUE : FALSE;
}
void monitor_flat_exit_for_jit(ExecEnv *ee, HObject *o) { monitor_flat_exit(ee, o); }

// Binds a native method. Kind 1: a function of the machine itself, 2: one of a loaded library.
// Binds a native method. Kind 1: a native of the machine, called as NativeFn (ee, argument
// words); kind 2: the function of a JNI library itself, by the JNI calling convention (the
// interpreter reaches it through the trampoline kept in native_code). A static JNI native's
// class gets its Class object here: compiled callers pass it as the class handle.
void *dyno_link(MethodBlock *mb, uint32_t *kind) {
    *kind = 0;
    if (mb->native_code == nullptr) {
        NativeFn fn = lookup_native(mb->member.clazz, mb);
#ifdef VEXAVM_HAVE_JNI
        if (fn == nullptr) {
            fn = jni_bind_native(current_ee(), mb);
        }
#endif
        if (fn == nullptr) {
            return nullptr;
        }
        mb->native_code = reinterpret_cast<void *>(fn);
    }
#ifdef VEXAVM_HAVE_JNI
    if (void *f = jni_library_function(mb)) {
        if ((mb->member.access & ACC_STATIC) && class_object(current_ee(), mb->member.clazz) == nullptr) {
            return nullptr;
        }
        *kind = 2;
        return f;
    }
#endif
    *kind = 1;
    return mb->native_code;
}

// Compiled code calling a native library gives the machine lock up around the call, as the
// machine's own calls of native libraries do.
void blocking_enter(void *) { vm_leave(current_ee()); }
void blocking_exit(void *) { vm_enter(current_ee()); }

// Compiled code polls at its loop heads as the interpreter does at backward jumps: it reads
// the count of threads waiting for the machine lock and, when it is not zero, comes here.
static_assert(sizeof(vm_lock_waiters) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "compiled code reads the waiters' count as a plain word");
void thread_switch_point() { vm_poll(current_ee()); }

// Runs a Java method for native code: the receiver (unless static) and the argument words.
int64_t execute_vararg(ExecEnv *ee, HObject *obj, const char *name, const char *sig, MethodBlock *mb,
                       bool_t is_static, const uint32_t *args, int32_t *other_bits, bool_t) {
    if (mb == nullptr) {
        if (obj == nullptr || name == nullptr || sig == nullptr) {
            throw_new(ee, "java/lang/NullPointerException", nullptr);
            return 0;
        }
        mb = find_method(object_class(obj), name, sig);
        if (mb == nullptr) {
            throw_newf(ee, "java/lang/NoSuchMethodError", "%s.%s%s", java_name(object_class(obj)->name).c_str(),
                       name, sig);
            return 0;
        }
    }
    // A method has at most 255 argument words; they go straight onto the interpreter's stack.
    uint64_t r = 0;
    if (!call_method(ee, mb, is_static ? nullptr : obj, args, &r)) {
        return 0;
    }
    if (other_bits != nullptr) {
        *other_bits = int32_t(r >> 32);
    }
    return int64_t(r);
}

// ----- plain invokers -----------------------------------------------------------------------
// Each runs the call in the interpreter: the arguments are the top args_size words of the
// caller's operand stack; on return they are replaced by the result and the caller's top moved.
// They lie in a section of their own, which tells them apart (jit_plain_invoker); those of
// methods with bytecode are in interp.cpp.
PLAIN_INVOKER bool_t invoke_lazy_native(HObject *, MethodBlock *mb, int n, ExecEnv *ee) { return plain_call(mb, n, ee); }
PLAIN_INVOKER bool_t invoke_jni_native(HObject *, MethodBlock *mb, int n, ExecEnv *ee) { return plain_call(mb, n, ee); }
PLAIN_INVOKER bool_t invoke_jni_sync_native(HObject *, MethodBlock *mb, int n, ExecEnv *ee) { return plain_call(mb, n, ee); }
PLAIN_INVOKER bool_t invoke_abstract(HObject *, MethodBlock *mb, int n, ExecEnv *ee) { return plain_call(mb, n, ee); }

// ----- selecting invokers -------------------------------------------------------------------
bool_t select_call(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) {
    uint16_t &bc = mb->xe.before_compile;
    if (bc != XE_NEVER_COMPILE) {
        if (bc > 0) {
            bc--;
        } else if (vv.mmi.jit_compile.Java != nullptr && EE2JITEE(ee)->exec_mode != EXECMODE_JITCOMPILE) {
            // A thread that is compiling (class initialisers run while calls are resolved in
            // advance) interprets what it calls; the request comes again on a later call.
            return vv.mmi.jit_compile.Java(o, mb, n, ee);
        }
    }
    return plain_call(mb, n, ee);
}

bool_t select_java(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_call(o, mb, n, ee); }
bool_t select_sync_java(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_call(o, mb, n, ee); }
bool_t select_java_catch(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_call(o, mb, n, ee); }
bool_t select_sync_java_catch(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_call(o, mb, n, ee); }
bool_t select_lazy(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_call(o, mb, n, ee); }
bool_t select_jni(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_call(o, mb, n, ee); }
bool_t select_jni_sync(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_call(o, mb, n, ee); }

invoker_t custom_select_invoker(ExecEnv *, MethodBlock *, int) { return nullptr; }

invoker_t plain_invoker_for(MethodBlock *mb) {
    uint16_t a = mb->member.access;
    bool sync = (a & ACC_SYNCHRONIZED) != 0;
    if (a & ACC_ABSTRACT) {
        return invoke_abstract;
    }
    if (a & ACC_NATIVE) {
        if (sync) {
            return invoke_jni_sync_native;
        }
        return mb->native_code != nullptr ? invoke_jni_native : invoke_lazy_native;
    }
    if (mb->exception_table_length > 0) {
        return sync ? invoke_sync_java_catch : invoke_java_catch;
    }
    return sync ? invoke_sync_java : invoke_java;
}

// ----- the rest of the extension vector ------------------------------------------------------
int32_t mmi_version(void) { return 1; }

void mmi_range(ExecEnv *, XeMmiRange *r) {
    r->low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__start_vexa_interp));
    r->high = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__stop_vexa_interp));
}

// The collector is a stop-the-world mark and sweep: no card marking, no generations.
bool_t card_marking(ExecEnv *) { return FALSE; }
void gc_modes(GCModes *m) { memset(m, 0, sizeof *m); }

// The compiler walks the classes at start-up and whenever it looks a class up by name.
void enumerate_classes(ExecEnv *ee, int (*fn)(ExecEnv *, ClassClass *, HObject *, ClassClass *), void *) {
    struct Walk {
        ExecEnv *ee;
        int (*fn)(ExecEnv *, ClassClass *, HObject *, ClassClass *);
    } w{ee, fn};
    for_each_class([](ClassClass *cb, void *v) {
        auto *x = static_cast<Walk *>(v);
        x->fn(x->ee, cb, cb->mirrored_data.loader, cb->superclass);
    }, &w);
}

// ----- properties for the compiler (the -D properties) --------------------------------------
JvmProperty *prop_at(size_t i) {
    return i < options.properties.size() ? reinterpret_cast<JvmProperty *>(i + 1) : nullptr;
}
JvmProperty *first_prop(Jvm *) { return prop_at(0); }
JvmProperty *next_prop(Jvm *, JvmProperty *p) { return prop_at(reinterpret_cast<uintptr_t>(p)); }
const char *prop_name(Jvm *, JvmProperty *p) {
    return options.properties[reinterpret_cast<uintptr_t>(p) - 1].first.c_str();
}
const char *prop_value(Jvm *, JvmProperty *p) {
    return options.properties[reinterpret_cast<uintptr_t>(p) - 1].second.c_str();
}
const JvmCoreInterface jvm_core{first_prop, next_prop, prop_name, prop_value};

void fill_link_vector() {
    lv.JavaVersion = &link_version_word;
    lv.p_InitializeForCompiler = &InitializeForCompiler;
    lv.p_invokeCompiledMethod = &invokeCompiledMethod;
    lv.p_CompiledCodeSignalHandler = &CompiledCodeSignalHandler;
    lv.p_CompilerFreeClass = &CompilerFreeClass;
    lv.p_CompilerCompileClass = &CompilerCompileClass;
    lv.p_CompilerCompileClasses = &CompilerCompileClasses;
    lv.p_CompilerEnable = &CompilerEnable;
    lv.p_CompilerDisable = &CompilerDisable;
    lv.p_ReadInCompiledCode = &ReadInCompiledCode;
    lv.p_PCinCompiledCode = &PCinCompiledCode;
    lv.p_CompiledCodePC = &CompiledCodePC;
    lv.p_CompiledCodeAttribute = &CompiledCodeAttribute;
    lv.UseLosslessQuickOpcodes = &lossless_quick_opcodes;
    lv.sysMalloc = sys_malloc;
    lv.sysCalloc = sys_calloc;
    lv.sysRealloc = sys_realloc;
    lv.sysStrdup = sys_strdup;
    lv.sysFree = sys_free;
    lv.binclass_lock = &binclass_lock;
    lv.classJavaLangClass = &classJavaLangClass;
    lv.classJavaLangObject = &classJavaLangObject;
    lv.classJavaLangString = &classJavaLangString;
    lv.classJavaLangThrowable = &classJavaLangThrowable;
    lv.interfaceJavaLangCloneable = &classJavaLangCloneable;
    lv.EE = ee_now;
    lv.SignalError = signal_error;
    lv.InitClass = init_class_for_compiler;
    lv.allocObject = alloc_object_for_compiler;
    lv.allocArray = alloc_array_for_compiler;
    lv.sizearray = sizearray_for_compiler;
    lv.is_instance_of = is_instance_for_compiler;
    lv.is_subclass_of = is_subclass_for_compiler;
    lv.SignalClassCast = class_cast_for_compiler;
    lv.ResolveClassConstant2 = resolve_in_pool;
    lv.dynoLink = dyno_link;
    lv.do_execute_java_method_vararg = execute_vararg;
    lv.invokeJavaMethod = invoke_java;
    lv.invokeSynchronizedJavaMethod = invoke_sync_java;
    lv.invokeAbstractMethod = invoke_abstract;
    lv.invokeLazyNativeMethod = invoke_lazy_native;
    lv.invokeJNINativeMethod = invoke_jni_native;
    lv.invokeJNISynchronizedNativeMethod = invoke_jni_sync_native;
    lv.monitorEnter2 = monitor_enter2;
    lv.monitorExit2 = monitor_exit2;
    lv.sysMonitorSizeof = mon_sizeof;
    lv.sysMonitorEnter = mon_enter;
    lv.sysMonitorExit = mon_exit;
    lv.sysMonitorEntered = mon_entered;
    lv.monitorWait2 = monitor_wait2;
    lv.monitorNotify2 = monitor_notify2;
    lv.monitorNotifyAll2 = monitor_notify_all2;
    lv.sysMonitorWait = mon_wait;
    lv.sysMonitorNotify = mon_notify;
    lv.sysMonitorNotifyAll = mon_notify_all;
    java_stack_size = int32_t(options.java_stack);
    lv.JavaStackSize = &java_stack_size;
    lv.code_lock = kCodeLockKey;
    lv.p_CompiledFrameUpdate = &CompiledFrameUpdate;
    lv.p_CompilerLinkClass = &CompilerLinkClass;
    lv.p_CompilerLoadClass = &CompilerLoadClass;
    lv.p_CompiledCodePCtoLineNo = &CompiledCodePCtoLineNo;
    lv.VARDENjitinterface = &vv;
    lv.ResolveClassConstantFromClass2 = resolve_cp_entry;
    lv.VerifyClassAccess = verify_class_access;
    vv.xeGetState = xe_get_state;
    vv.isSpecialSuperCall = super_call_for_compiler;
    vv.GetClassConstantMethodNames = cp_member_names;
    vv.GetClassConstantFieldNames = cp_member_names;
    vv.GetClassConstantMethodName = cp_member_name;
    vv.GetClassConstantFieldName = cp_member_name;
    vv.GetClassConstantMethodSignature = cp_member_sig;
    vv.GetClassConstantFieldSignature = cp_member_sig;
    vv.GetClassConstantMethodClassName = cp_member_class;
    vv.GetClassConstantFieldClassName = cp_member_class;
    vv.mmi.profile.TraceRegistryUnit = VM_PROFILE_REGISTRY_UNIT;
    vv.mmi.profile.TraceHistoryLength = VM_PROFILE_HISTORY_LENGTH;

    vv.version = &varden_version_word;
    vv.GCLinkVector = &gclv;
    vv.sysMonitorInit = mon_init;
    vv.sysThreadEnterBlockingSection = blocking_enter;
    vv.sysThreadExitBlockingSection = blocking_exit;
    vv.threadSwitchRequest = reinterpret_cast<const volatile uint32_t *>(&vm_lock_waiters);
    vv.threadSwitchPoint = thread_switch_point;
    vv.monitorFlatExitForJIT = monitor_flat_exit_for_jit;
    vv.globalMonitorEnter = global_monitor_enter;
    vv.globalMonitorExit = global_monitor_exit;
    vv.EnumerateOverLoaderCache = enumerate_classes;
    vv.isCardMarkingRequired = card_marking;
    vv.getGCModes = gc_modes;
    vv.FrameIntf = &frame_intf;
    vv.mmi.Version = mmi_version;
    vv.mmi.GetInstructionAddressRange = mmi_range;
    vv.mmi.invokeJavaMethodWithCatch = invoke_java_catch;
    vv.mmi.invokeSynchronizedJavaMethodWithCatch = invoke_sync_java_catch;
    vv.mmi.invoker_select.SelectInvokeJavaMethod = select_java;
    vv.mmi.invoker_select.SelectInvokeSynchronizedJavaMethod = select_sync_java;
    vv.mmi.invoker_select.SelectInvokeJavaMethodWithCatch = select_java_catch;
    vv.mmi.invoker_select.SelectInvokeSynchronizedJavaMethodWithCatch = select_sync_java_catch;
    vv.mmi.invoker_select.SelectInvokeLazyNativeMethod = select_lazy;
    vv.mmi.invoker_select.SelectInvokeJNINativeMethod = select_jni;
    vv.mmi.invoker_select.SelectInvokeJNISynchronizedNativeMethod = select_jni_sync;
    vv.mmi.invoker_select.GetCustomSelectInvoker = custom_select_invoker;
}

// Before the link hook: the plain invoker and the countdown of every method.
void prepare_methods(ClassClass *cb) {
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        mb->invoker = plain_invoker_for(mb);
        mb->xe.before_compile = threshold;
    }
}

// After the link hook (which clears the flags): methods that look at their caller's frame
// stay with the interpreter, and so do the natives of the machine itself (its own table binds
// them before any library could): the machine calls them directly, so they are never offered
// to the compiler, which would have no glue to make for them.
void mark_not_compilable(ClassClass *cb) {
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if (!jit_compilable(mb)) {
            mb->xe.jit_data.CompiledCodeFlags |= CCF_DO_NOT_COMPILE;
        }
    }
}

std::string library_dir() {
    Dl_info info{};
    std::string path;
    if (dladdr(reinterpret_cast<void *>(&fill_link_vector), &info) != 0 && info.dli_fname != nullptr &&
        strchr(info.dli_fname, '/') != nullptr) {
        path = info.dli_fname;
    } else {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) {
            path.assign(buf, size_t(n));
        }
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string compiler_file(const std::string &name) {
#if defined(VEXA_DEBUG) && VEXA_DEBUG
    return "lib" + name + "_g.so";
#else
    return "lib" + name + ".so";
#endif
}

// The compiler library beside the machine, or in the library folder above it (the lib/classic
// layout of the machine as a shared library, the bin/lib layout of the runner); empty when it is
// none of them (then only the loader's search path may know it).
std::string compiler_path(const std::string &name) {
    std::string file = compiler_file(name);
    std::string dir = library_dir();
    for (const std::string &candidate : {dir + "/" + file, dir + "/../" + file, dir + "/../lib/" + file}) {
        if (access(candidate.c_str(), F_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

void *open_compiler(const std::string &name, std::string &tried) {
    // Its functions are bound at their first call: binding all of the compiler's calls at load
    // time cost more than the rest of the compiler's start-up together, for functions most runs
    // never call. (Every symbol the library needs is defined by the libraries it names.)
    const int mode = RTLD_LAZY | RTLD_LOCAL;
    std::string path = compiler_path(name);
    void *h = dlopen(path.empty() ? compiler_file(name).c_str() : path.c_str(), mode);
    if (h == nullptr) {
        tried = dlerror();
    }
    return h;
}

} // namespace

Jvm the_jvm{0, &jvm_core};

int jit_transfer(ExecEnv *ee, MethodBlock *mb, unsigned char *pc) {
    // Not for a method the compiler gave up, a synchronized one (the interpreter holds its
    // monitor), or a thread that is compiling (it interprets what it runs).
    if (vv.mmi.jit_compile.Transfer == nullptr || mb->xe.before_compile == XE_NEVER_COMPILE ||
        (mb->member.access & ACC_SYNCHRONIZED) || EE2JITEE(ee)->exec_mode == EXECMODE_JITCOMPILE) {
        return 0;
    }
    if (vv.mmi.jit_compile.Transfer(ee, mb, pc) == nullptr) {
        return 0;
    }
    return exception_pending(ee) ? 2 : 1;
}

void jit_class_linked(ClassClass *cb) {
    if (!started) {
        return;
    }
    prepare_methods(cb);
    if (CompilerLinkClass != nullptr) {
        CompilerLinkClass(cb);
    }
    mark_not_compilable(cb);
}

void jit_link_classes_to(void (*link_class)(ClassClass *)) {
    CompilerLinkClass = link_class;
    started = link_class != nullptr;
}

namespace {

// Whether the compiler must start with the machine: when anything asks it for output or work
// at its start (options, debug options, the compile history, a debugger trap, the compiler's
// properties) or asks for transfers at backward jumps, which no call count would lead to.
bool compiler_start_wanted() {
    if (jit_transfer_threshold != 0) {
        return true;
    }
    for (char **e = environ; e != nullptr && *e != nullptr; e++) {
        const char *v = *e;
        if (v[0] != 'L' || strncmp(v, "LUMORA_", 7) != 0) {
            continue;
        }
        for (const char *n : {"COMPILEOPT=", "DEBUGOPT=", "COMPILING=", "INT_3="}) {
            if (strncmp(v + 7, n, strlen(n)) == 0) {
                return true;
            }
        }
    }
    for (const auto &p : options.properties) {
        if (p.first.compare(0, 15, "com.varden.jit.") == 0) {
            return true;
        }
    }
    return false;
}

// Hands the machine to the loaded compiler `h`: the link vector, the classes loaded so far, the
// compiler's start. With `counting` the methods keep the countdowns they ran down meanwhile.
void link_compiler(ExecEnv *ee, void *h, const std::string &name, bool counting) {
    auto start = reinterpret_cast<void (*)(JITInterface6 *)>(dlsym(h, "java_lang_Compiler_start"));
    if (start == nullptr) {
        fprintf(stderr, "Warning: \"%s\" is not a JIT compiler (no java_lang_Compiler_start); the methods will be "
                        "interpreted.\n", name.c_str());
        dlclose(h);
        return;
    }
    if (binclass_lock == nullptr) {
        binclass_lock = static_cast<struct sys_mon *>(malloc(sys_monitor_size()));
        if (binclass_lock == nullptr) {
            fatal("out of memory for the class table's monitor");
        }
    }
    mon_init(binclass_lock);
    ee->jvmP = &the_jvm;
    fill_link_vector();
    // Classes loaded so far: the compiler finds them through the loader cache during its start.
    std::vector<ClassClass *> before;
    for_each_class([](ClassClass *cb, void *v) { static_cast<std::vector<ClassClass *> *>(v)->push_back(cb); },
                   &before);
    for (ClassClass *cb : before) {
        if (counting) {
            for (int i = 0; i < cb->methods_count; i++) {
                cb->methods[i].invoker = plain_invoker_for(&cb->methods[i]);
            }
        } else {
            prepare_methods(cb);
        }
    }
    start(&lv);
    if (CompilerLinkClass == nullptr) {
        // The compiler refused this machine (it says why): stay interpreted.
        for (ClassClass *cb : before) {
            for (int i = 0; i < cb->methods_count; i++) {
                cb->methods[i].invoker = nullptr;
                cb->methods[i].xe.before_compile = XE_NEVER_COMPILE;
            }
        }
        return;
    }
    for (ClassClass *cb : before) {
        mark_not_compilable(cb);
    }
    started = true;
    jit_loaded = true;
    if (vv.mmi.jit_compile.Java != nullptr) {
        jit_compiled_invoker = vv.mmi.jit_compile.Java;
    }
}

} // namespace

bool jit_compilable(MethodBlock *mb) {
    return !(mb->flags & MB_FLAG_CALLER_SENSITIVE) &&
           !((mb->member.access & ACC_NATIVE) && lookup_native(mb->member.clazz, mb) != nullptr);
}

namespace {

// How far a compile option reaches in the option strings read so far: not given, every method,
// or only the methods its class and method filters name.
enum class OptionReach { absent, everywhere, filtered };

// Follows NMMI2JIT and NALL (which implies it) through one option string as the compiler reads
// it: names separated by ";", each with an optional sub-option in parentheses (which may hold
// ";") and filters in braces. A name first given without filters reaches every method; filters
// given with it, then or later, narrow it to theirs. At the end of the string NALL lends its
// reach to NMMI2JIT if NMMI2JIT is still not given.
void follow_transfer_options(const char *p, OptionReach &mmi2jit, OptionReach &nall) {
    while (*p != '\0') {
        const char *name = p;
        while (*p != '\0' && *p != ';' && *p != '(' && *p != '{') {
            p++;
        }
        std::string_view n(name, size_t(p - name));
        if (*p == '(') {
            while (*p != '\0' && *p != ')') {
                p++;
            }
            if (*p == ')') {
                p++;
            }
        }
        bool filtered = *p == '{';
        if (filtered) {
            // the filters end at the first "}" that no "{" follows
            for (p++; *p != '\0' && !(*p == '}' && p[1] != '{'); p++) {
            }
            if (*p == '}') {
                p++;
            }
        }
        OptionReach *reach = n == "NMMI2JIT" ? &mmi2jit : n == "NALL" ? &nall : nullptr;
        if (reach != nullptr && (*reach == OptionReach::absent || filtered)) {
            *reach = filtered ? OptionReach::filtered : OptionReach::everywhere;
        }
        if (*p == ';') {
            p++;
        }
    }
    if (mmi2jit == OptionReach::absent) {
        mmi2jit = nall;
    }
}

} // namespace

bool jit_options_keep_transfers_off(const char *compileopt,
                                    const std::vector<std::pair<std::string, std::string>> &properties) {
    OptionReach mmi2jit = OptionReach::absent, nall = OptionReach::absent;
    if (compileopt == nullptr || *compileopt == '\0') {
        mmi2jit = OptionReach::everywhere; // the compiler's default string holds NMMI2JIT
    } else {
        follow_transfer_options(compileopt, mmi2jit, nall);
    }
    static constexpr std::string_view key = "com.varden.jit.compileopt";
    for (const auto &p : properties) {
        if (p.first.starts_with(key)) {
            follow_transfer_options(p.second.c_str(), mmi2jit, nall);
        }
    }
    return mmi2jit == OptionReach::everywhere;
}

bool jit_deferred;
uint16_t jit_initial_countdown = XE_NEVER_COMPILE;

namespace {
std::string compiler_name; // empty: no compiler
} // namespace

// Reads the compiler's name and the counts before the first class is read. With `may_defer`
// and nothing that wants the compiler at once, its start waits: the methods count their calls
// down in the interpreter from the moment their class is read, and the first method whose count
// runs out, or the first thread started or attached besides the first one, loads and starts the
// compiler (jit_start_deferred). A program that compiles nothing never pays for it. The start
// may fall anywhere a call is made (inside a static initialiser, a synchronized method, a native's
// call back): it enters no Java monitor, only monitors of the machine's own whose holders run no
// Java code (the class table's, the class set-up's: see monitor_enter2), so it waits for no
// thread that waits for Java code; a thread that attaches starts it before it runs Java code.
void jit_configure(bool may_defer) {
    bool found = false;
    std::string name = property("java.compiler", &found);
    if (!found) {
        name = "Lumora";
    }
    if (name.empty() || name == "NONE") {
        return;
    }
    compiler_name = name;
    if (const char *t = getenv("VARDEN_MIXED_MODE_THRESHOLD"); t != nullptr && *t != '\0') {
        char *end = nullptr;
        long v = strtol(t, &end, 10);
        if (end == t || *end != '\0' || v < 0 || v >= XE_NEVER_COMPILE) {
            fprintf(stderr, "Warning: VARDEN_MIXED_MODE_THRESHOLD=%s is not a count from 0 to %d; using %d\n", t,
                    XE_NEVER_COMPILE - 1, kDefaultThreshold);
        } else {
            threshold = uint16_t(v);
        }
    }
    if (const char *t = getenv("VARDEN_TRANSFER_THRESHOLD"); t != nullptr && *t != '\0') {
        char *end = nullptr;
        long v = strtol(t, &end, 10);
        if (end == t || *end != '\0' || v < 1 || v > INT32_MAX) {
            fprintf(stderr, "Warning: VARDEN_TRANSFER_THRESHOLD=%s is not a count from 1 to %d; no transfers\n", t,
                    INT32_MAX);
        } else {
            jit_transfer_threshold = uint32_t(v);
        }
    }
    // The compiler refuses a transfer under NMMI2JIT and never compiles that method again: with
    // transfers off for every method, the methods are left to their call counts.
    if (jit_transfer_threshold != 0 &&
        jit_options_keep_transfers_off(getenv("LUMORA_COMPILEOPT"), options.properties)) {
        fprintf(stderr, "Warning: VARDEN_TRANSFER_THRESHOLD is ignored: the compile options keep transfers off "
                        "(NMMI2JIT)\n");
        jit_transfer_threshold = 0;
    }
    // A compiler named on the command line is looked for (and missed) at once.
    if (may_defer && !found && !compiler_start_wanted()) {
        jit_deferred = true;
        jit_initial_countdown = threshold;
    }
}

void jit_start(ExecEnv *ee) {
    if (compiler_name.empty()) {
        return;
    }
    if (jit_deferred) {
        // Classes read before jit_configure (none, as the machine boots today) count as well.
        for_each_class([](ClassClass *cb, void *) {
            for (int i = 0; i < cb->methods_count; i++) {
                if (cb->methods[i].xe.before_compile == XE_NEVER_COMPILE) {
                    cb->methods[i].xe.before_compile = threshold;
                }
            }
        }, nullptr);
        return;
    }
    std::string why;
    void *h = open_compiler(compiler_name, why);
    if (h == nullptr) {
        fprintf(stderr, "Warning: JIT compiler \"%s\" not found (%s); the methods will be interpreted.\n",
                compiler_name.c_str(), why.c_str());
        return;
    }
    link_compiler(ee, h, compiler_name, false);
}

void jit_start_deferred(ExecEnv *ee) {
    if (!jit_deferred) {
        return;
    }
    // From here on calls are interpreted until the compiler has started (a class the start
    // reads, or another thread, does not start it again), and classes read meanwhile are left
    // to the interpreter, as classes read during a start with the machine are.
    jit_deferred = false;
    jit_initial_countdown = XE_NEVER_COMPILE;
    std::string why;
    void *h = open_compiler(compiler_name, why);
    if (h == nullptr) {
        fprintf(stderr, "Warning: JIT compiler \"%s\" not found (%s); the methods will be interpreted.\n",
                compiler_name.c_str(), why.c_str());
    } else {
        link_compiler(ee, h, compiler_name, true);
    }
    if (!jit_loaded) {
        for_each_class([](ClassClass *cb, void *) {
            for (int i = 0; i < cb->methods_count; i++) {
                cb->methods[i].xe.before_compile = XE_NEVER_COMPILE;
            }
        }, nullptr);
    }
}

bool jit_stack_frames(ExecEnv *ee, const std::function<bool(MethodBlock *, uint32_t)> &visit) {
    if (!jit_loaded || frame_intf.init == nullptr) {
        return false;
    }
    FrameIterator it;
    frame_intf.init(ee, &it);
    for (; frame_intf.more(&it); frame_intf.prev(&it)) {
        MethodBlock *mb = frame_intf.method(&it);
        if (mb == nullptr) {
            continue;
        }
        unsigned char *pc = frame_intf.lastpc(&it);
        uint32_t word = STACK_NO_POSITION;
        if (frame_intf.is_JIT_frame(&it)) {
            int32_t line = frame_intf.lineno != nullptr            ? frame_intf.lineno(&it)
                           : pc != nullptr && CompiledCodePCtoLineNo ? CompiledCodePCtoLineNo(pc)
                                                                     : -1;
            if (line >= 0) {
                word = STACK_LINE | uint32_t(line);
            }
        } else if (pc) {
            word = uint32_t(pc - mb->code);
        }
        if (!visit(mb, word)) {
            break;
        }
    }
    return true;
}

} // namespace vm
