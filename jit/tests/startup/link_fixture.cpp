#include "link_fixture.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "fake_vm.h"
#include "lumora_services.h"

static Fixture the_fixture;
bool fixture_malloc_fails;
static std::map<MethodBlock *, FixtureMethod *> bodies;
static std::map<MethodBlock *, int> interpreted_calls;
static std::map<MethodBlock *, int> compile_calls;

Fixture &fixture(void)
{
    return the_fixture;
}

static void *fx_malloc(size_t n) { return fixture_malloc_fails ? nullptr : malloc(n); }
static void *fx_calloc(size_t n, size_t s) { return calloc(n, s); }
static void *fx_realloc(void *p, size_t n) { return realloc(p, n); }
static char *fx_strdup(const char *s) { return strdup(s); }
static void fx_free(void *p) { free(p); }

static ExecEnv *fx_ee(void)
{
    ExecEnv *ee = fake_vm_ee();
    ee->jvmP = &the_fixture.jvm;
    return ee;
}

static char result_kind(const char *sig)
{
    const char *p = strchr(sig, ')');
    char c = p != nullptr ? p[1] : 'V';
    return c == 'V' || c == 'J' || c == 'D' || c == 'F' ? c : 'I';
}

// The interpreter: pops the arguments of the caller's operand stack, runs the body, pushes the result.
static bool_t interpret(HObject *, MethodBlock *mb, int args_size, ExecEnv *ee)
{
    JavaFrame *caller = static_cast<JavaFrame *>(ee->current_frame);
    uint32_t *args = caller->optop - args_size;
    interpreted_calls[mb]++;
    int64_t r = bodies.at(mb)->body(args);
    char k = result_kind(mb->member.signature);
    int words = k == 'V' ? 0 : (k == 'J' || k == 'D') ? 2 : 1;
    memcpy(args, &r, (size_t)words * 4);
    caller->optop = args + words;
    return TRUE;
}

static bool_t plain_java(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return interpret(o, mb, n, ee); }
static bool_t plain_sync_java(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return interpret(o, mb, n, ee); }
static bool_t plain_java_catch(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return interpret(o, mb, n, ee); }
static bool_t plain_sync_java_catch(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return interpret(o, mb, n, ee); }
static bool_t plain_native(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return interpret(o, mb, n, ee); }
static bool_t plain_sync_native(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return interpret(o, mb, n, ee); }
static bool_t plain_lazy_native(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return interpret(o, mb, n, ee); }

// Selecting invokers: count down, then hand the call to the compiler's hook.
static bool_t select_invoke(HObject *o, MethodBlock *mb, int n, ExecEnv *ee)
{
    uint16_t &bc = mb->xe.before_compile;
    if (bc == XE_NEVER_COMPILE)
        return interpret(o, mb, n, ee);
    if (bc > 0) {
        bc--;
        return interpret(o, mb, n, ee);
    }
    compile_calls[mb]++;
    return the_fixture.vv.mmi.jit_compile.Java(o, mb, n, ee);
}
static bool_t select_java(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_invoke(o, mb, n, ee); }
static bool_t select_sync_java(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_invoke(o, mb, n, ee); }
static bool_t select_java_catch(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_invoke(o, mb, n, ee); }
static bool_t select_sync_java_catch(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_invoke(o, mb, n, ee); }
static bool_t select_lazy(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_invoke(o, mb, n, ee); }
static bool_t select_jni(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_invoke(o, mb, n, ee); }
static bool_t select_jni_sync(HObject *o, MethodBlock *mb, int n, ExecEnv *ee) { return select_invoke(o, mb, n, ee); }

invoker_t fixture_plain_java = plain_java;
invoker_t fixture_select_java = select_java;

bool fixture_is_plain_invoker(invoker_t inv)
{
    return inv == plain_java || inv == plain_sync_java || inv == plain_java_catch || inv == plain_sync_java_catch ||
           inv == plain_native || inv == plain_sync_native || inv == plain_lazy_native;
}

bool fixture_is_select_invoker(invoker_t inv)
{
    return inv == select_java || inv == select_sync_java || inv == select_java_catch ||
           inv == select_sync_java_catch || inv == select_lazy || inv == select_jni || inv == select_jni_sync;
}

static int64_t execute_java(ExecEnv *ee, HObject *obj, const char *, const char *, MethodBlock *mb, bool_t is_static,
                            const uint32_t *args, int32_t *, bool_t)
{
    std::vector<uint32_t> all;
    if (!is_static)
        all.push_back((uint32_t)(uintptr_t)obj);
    for (int i = 0; i < mb->args_size - (is_static ? 0 : 1); i++)
        all.push_back(args[i]);
    (void)ee;
    interpreted_calls[mb]++;
    return bodies.at(mb)->body(all.data());
}

static pthread_mutex_t object_monitor = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
static bool_t monitor_enter2(ExecEnv *, void *) { return pthread_mutex_lock(&object_monitor) == 0; }
static bool_t monitor_exit2(ExecEnv *, void *) { return pthread_mutex_unlock(&object_monitor) == 0; }

static void enumerate(ExecEnv *ee, int (*cb)(ExecEnv *, ClassClass *, HObject *, ClassClass *), void *)
{
    for (ClassClass *c : the_fixture.loaded)
        cb(ee, c, nullptr, c->superclass);
}

static int xe_get_state(ExecEnv *, int state) { return state == XE_QUICKSTART ? the_fixture.quickstart : 0; }
static int32_t mmi_version(void) { return the_fixture.mmi_version; }
static void mmi_range(ExecEnv *, XeMmiRange *r) { r->low = 0x1000; r->high = 0x2000; }
static void *registered_handler;
static void register_handler(ExecEnv *, void *h) { registered_handler = h; }
static bool_t card_marking(ExecEnv *) { return FALSE; }
static void gc_modes(GCModes *m) { m->generationalGC_enabled = TRUE; }
static pthread_mutex_t binclass_mon;
static struct sys_mon *binclass_lock_var;

static JvmProperty *prop_at(size_t i)
{
    return i < the_fixture.properties.size() ? reinterpret_cast<JvmProperty *>(i + 1) : nullptr;
}
static JvmProperty *first_prop(Jvm *) { return prop_at(0); }
static JvmProperty *next_prop(Jvm *, JvmProperty *p) { return prop_at((size_t)(uintptr_t)p); }
static const char *prop_name(Jvm *, JvmProperty *p) { return the_fixture.properties[(uintptr_t)p - 1].first.c_str(); }
static const char *prop_value(Jvm *, JvmProperty *p) { return the_fixture.properties[(uintptr_t)p - 1].second.c_str(); }

void fixture_init(void)
{
    fake_vm_install();   // the monitors of the fake virtual machine
    Fixture &f = the_fixture;
    JITInterface6 &lv = f.lv;
    lv.JavaVersion = &f.version_word;
    lv.p_InitializeForCompiler = &f.InitializeForCompiler;
    lv.p_invokeCompiledMethod = &f.invokeCompiledMethod;
    lv.p_CompiledCodeSignalHandler = &f.CompiledCodeSignalHandler;
    lv.p_CompilerFreeClass = &f.CompilerFreeClass;
    lv.p_CompilerCompileClass = &f.CompilerCompileClass;
    lv.p_CompilerCompileClasses = &f.CompilerCompileClasses;
    lv.p_CompilerEnable = &f.CompilerEnable;
    lv.p_CompilerDisable = &f.CompilerDisable;
    lv.p_ReadInCompiledCode = &f.ReadInCompiledCode;
    lv.p_PCinCompiledCode = &f.PCinCompiledCode;
    lv.p_CompiledCodePC = &f.CompiledCodePC;
    lv.p_CompiledCodeAttribute = &f.CompiledCodeAttribute;
    lv.UseLosslessQuickOpcodes = &f.lossless;
    lv.sysMalloc = fx_malloc;
    lv.sysCalloc = fx_calloc;
    lv.sysRealloc = fx_realloc;
    lv.sysStrdup = fx_strdup;
    lv.sysFree = fx_free;
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&binclass_mon, &a);
    binclass_lock_var = reinterpret_cast<struct sys_mon *>(&binclass_mon);
    lv.binclass_lock = &binclass_lock_var;
    lv.EE = fx_ee;
    lv.do_execute_java_method_vararg = execute_java;
    lv.invokeJavaMethod = plain_java;
    lv.invokeSynchronizedJavaMethod = plain_sync_java;
    lv.invokeLazyNativeMethod = plain_lazy_native;
    lv.invokeJNINativeMethod = plain_native;
    lv.invokeJNISynchronizedNativeMethod = plain_sync_native;
    lv.monitorEnter2 = monitor_enter2;
    lv.monitorExit2 = monitor_exit2;
    lv.sysMonitorSizeof = lumora_sysMonitorSizeof;
    lv.sysMonitorEnter = lumora_sysMonitorEnter;
    lv.sysMonitorExit = lumora_sysMonitorExit;
    lv.code_lock = f.code_lock;
    lv.dynoLink = lumora_dynoLink;
    lv.p_CompiledFrameUpdate = &f.CompiledFrameUpdate;
    lv.p_CompilerLinkClass = &f.CompilerLinkClass;
    lv.p_CompilerLoadClass = &f.CompilerLoadClass;
    lv.p_CompiledCodePCtoLineNo = &f.CompiledCodePCtoLineNo;
    lv.VARDENjitinterface = &f.vv;

    VARDEN_JITInterface &vv = f.vv;
    vv.version = &f.varden_version;
    f.gclv.p_jitLock = &f.jitLockVar;
    f.gclv.p_jitUnlock = &f.jitUnlockVar;
    vv.GCLinkVector = &f.gclv;
    vv.sysMonitorInit = lumora_sysMonitorInit;
    vv.EnumerateOverLoaderCache = enumerate;
    vv.xeGetState = xe_get_state;
    vv.isCardMarkingRequired = card_marking;
    vv.getGCModes = gc_modes;
    vv.FrameIntf = &f.fi;
    vv.mmi.Version = mmi_version;
    vv.mmi.GetInstructionAddressRange = mmi_range;
    vv.mmi.invokeJavaMethodWithCatch = plain_java_catch;
    vv.mmi.invokeSynchronizedJavaMethodWithCatch = plain_sync_java_catch;
    vv.mmi.invoker_select.SelectInvokeJavaMethod = select_java;
    vv.mmi.invoker_select.SelectInvokeSynchronizedJavaMethod = select_sync_java;
    vv.mmi.invoker_select.SelectInvokeJavaMethodWithCatch = select_java_catch;
    vv.mmi.invoker_select.SelectInvokeSynchronizedJavaMethodWithCatch = select_sync_java_catch;
    vv.mmi.invoker_select.SelectInvokeLazyNativeMethod = select_lazy;
    vv.mmi.invoker_select.SelectInvokeJNINativeMethod = select_jni;
    vv.mmi.invoker_select.SelectInvokeJNISynchronizedNativeMethod = select_jni_sync;
    vv.mmi.exception.RegisterHandler = register_handler;
    vv.mmi.profile.TraceHistoryLength = 8;
    vv.mmi.profile.TraceRegistryUnit = 3;

    f.core.firstProperty = first_prop;
    f.core.nextProperty = next_prop;
    f.core.getPropertyName = prop_name;
    f.core.getPropertyValue = prop_value;
    f.jvm.core = &f.core;
}

ClassClass *fixture_class(const char *name, ClassClass *super, const std::vector<FixtureMethod> &methods,
                          const std::vector<ClassClass *> &interfaces, uint16_t access)
{
    ClassClass *cb = static_cast<ClassClass *>(calloc(1, sizeof(ClassClass)));
    cb->name = strdup(name);
    cb->superclass = super;
    cb->access = access;
    cb->shared_state = CCS_LINKED | CCS_LOADED;
    cb->methods_count = (uint16_t)methods.size();
    cb->methods = static_cast<MethodBlock *>(calloc(methods.size() + 1, sizeof(MethodBlock)));
    for (size_t i = 0; i < methods.size(); i++) {
        MethodBlock *mb = &cb->methods[i];
        FixtureMethod *fm = new FixtureMethod(methods[i]);
        mb->member.clazz = cb;
        mb->member.name = strdup(fm->name.c_str());
        mb->member.signature = strdup(fm->sig.c_str());
        mb->member.access = fm->access;
        int words = (fm->access & ACC_STATIC) ? 0 : 1;
        for (const char *p = fm->sig.c_str() + 1; *p != ')';) {
            words += (*p == 'J' || *p == 'D') ? 2 : 1;
            while (*p == '[')
                p++;
            p = *p == 'L' ? strchr(p, ';') + 1 : p + 1;
        }
        mb->args_size = (uint16_t)words;
        mb->maxstack = 4;
        mb->nlocals = (uint16_t)words;
        mb->invoker = (fm->access & ACC_NATIVE) ? plain_native : plain_java;
        mb->xe.before_compile = fm->before_compile;
        bodies[mb] = fm;
    }
    if (!interfaces.empty()) {
        cb->constantpool_count = (uint16_t)(interfaces.size() + 1);
        cb->constantpool = static_cast<cp_item_type *>(calloc(interfaces.size() + 1, sizeof(cp_item_type)));
        cb->implements = static_cast<uint16_t *>(calloc(interfaces.size(), sizeof(uint16_t)));
        cb->implements_count = (uint16_t)interfaces.size();
        for (size_t i = 0; i < interfaces.size(); i++) {
            cb->constantpool[i + 1].clazz = interfaces[i];
            cb->implements[i] = (uint16_t)(i + 1);
        }
    }
    return cb;
}

MethodBlock *fixture_method(ClassClass *cb, const char *name)
{
    for (int i = 0; i < cb->methods_count; i++) {
        if (strcmp(cb->methods[i].member.name, name) == 0)
            return &cb->methods[i];
    }
    return nullptr;
}

void fixture_link(ClassClass *cb)
{
    the_fixture.loaded.push_back(cb);
    the_fixture.CompilerLinkClass(cb);
}

int64_t fixture_call(MethodBlock *mb, const std::vector<uint32_t> &args)
{
    ExecEnv *ee = fx_ee();
    uint32_t stack[16] = {0};
    JavaFrame caller{};
    caller.prev = static_cast<JavaFrame *>(ee->current_frame);
    caller.optop = stack;
    for (uint32_t w : args)
        *caller.optop++ = w;
    ee->current_frame = &caller;
    bool_t ok = mb->invoker(nullptr, mb, (int)args.size(), ee);
    ee->current_frame = caller.prev;
    if (!ok)
        return INT64_MIN;
    int64_t r = 0;
    memcpy(&r, stack, (size_t)(caller.optop - stack) * 4);
    return r;
}

int fixture_interpreted(MethodBlock *mb)
{
    return interpreted_calls[mb];
}

int fixture_compile_requests(MethodBlock *mb)
{
    return compile_calls[mb];
}
