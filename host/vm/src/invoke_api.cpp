// The invocation interface: JNI_CreateJavaVM, JNI_GetDefaultJavaVMInitArgs, JNI_GetCreatedJavaVMs
// and the JavaVM functions (DestroyJavaVM, AttachCurrentThread, DetachCurrentThread, GetEnv).
// One virtual machine per process; native threads join it through AttachCurrentThread.
#include "jni_impl.h"
#include "jni_init11.h"
#include "threads.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>



namespace vm {

namespace {

enum class VmState { NONE, RUNNING, DESTROYED };
VmState state = VmState::NONE;
std::mutex create_lock;
bool attached = false;

// Up: created here, or started by a runner that gave its thread a JNIEnv.
bool running() { return state == VmState::RUNNING || (state == VmState::NONE && main_ee && main_ee->local_frame); }

bool parse_size(const char *s, size_t *out) {
    char *end;
    unsigned long long v = strtoull(s, &end, 10);
    if (end == s) return false;
    switch (*end) {
    case 'k': case 'K': v <<= 10; end++; break;
    case 'm': case 'M': v <<= 20; end++; break;
    case 'g': case 'G': v <<= 30; end++; break;
    default: break;
    }
    if (*end || v == 0 || v > (3ULL << 30)) return false;
    *out = size_t(v);
    return true;
}

std::vector<std::string> split_path(const std::string &p) {
    std::vector<std::string> out;
    size_t b = 0;
    while (b <= p.size()) {
        size_t e = p.find(':', b);
        if (e == std::string::npos) e = p.size();
        if (e > b) out.push_back(p.substr(b, e - b));
        b = e + 1;
    }
    return out;
}

// The class library lies beside the library directory: <home>/lib/classic/libjvm.so and
// <home>/classlib (VEXAVM_BOOTCLASSPATH overrides).
std::string default_boot_path() {
    const char *env = getenv("VEXAVM_BOOTCLASSPATH");
    if (env) return env;
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&default_boot_path), &info) || !info.dli_fname) return "";
    std::string p = info.dli_fname;
    for (int up = 0; up < 3; up++) {
        size_t slash = p.rfind('/');
        if (slash == std::string::npos) return "";
        p.erase(slash);
    }
    std::string dir = p + "/classlib";
    return access(dir.c_str(), F_OK) == 0 ? dir : "";
}

struct XrunLibrary {
    std::string name, options;
};

// Options of the classic virtual machine that are accepted and have no effect here.
bool accepted_without_effect(const char *o) {
    static const char *const exact[] = {"-Xt", "-Xtm", "-Xdebug", "-Xnoclassgc", "-Xoldjava", "-Xint", "-classic",
                                        "-Xverify:all", "-Xverify:remote", "-Xverify:none", "-Xverify",
                                        "-verbose", "-verbose:gc", "-verbose:class", "-verbose:jni",
                                        "-Xcheck:jni", "-Xrs", "_varden_exe_uses_internal_linkage"};
    for (const char *e : exact) {
        if (!strcmp(o, e)) return true;
    }
    return false;
}

// Reads the JNI 1.2 options. An unrecognised option answers JNI_ERR, an invalid value of a known
// one JNI_EINVAL, each after printing the reason.
jint parse_options(const JavaVMInitArgs *args, Options &o, std::string &boot, std::vector<XrunLibrary> &xrun) {
    std::string cp = ".";
    const char *envcp = getenv("CLASSPATH");
    if (envcp) cp = envcp;
    bool cpSet = false;
    // the hooks first: messages about later options go through vfprintf
    for (jint i = 0; i < args->nOptions; i++) {
        const JavaVMOption &opt = args->options[i];
        if (!opt.optionString) continue;
        if (!strcmp(opt.optionString, "vfprintf")) {
            jni_vfprintf_hook = reinterpret_cast<jint (*)(FILE *, const char *, va_list)>(opt.extraInfo);
        } else if (!strcmp(opt.optionString, "exit")) {
            jni_exit_hook = reinterpret_cast<void (*)(jint)>(opt.extraInfo);
        } else if (!strcmp(opt.optionString, "abort")) {
            jni_abort_hook = reinterpret_cast<void (*)()>(opt.extraInfo);
        }
    }
    for (jint i = 0; i < args->nOptions; i++) {
        const char *a = args->options[i].optionString;
        if (!a) {
            jni_message("Unrecognized option: (null)\n");
            return JNI_ERR;
        }
        if (!strcmp(a, "vfprintf") || !strcmp(a, "exit") || !strcmp(a, "abort")) {
            continue;
        } else if (!strncmp(a, "-D", 2)) {
            std::string kv = a + 2;
            size_t eq = kv.find('=');
            std::string k = kv.substr(0, eq), v = eq == std::string::npos ? "" : kv.substr(eq + 1);
            if (k.empty()) {
                jni_message("Unrecognized option: %s\n", a);
                return JNI_EINVAL;
            }
            if (k == "java.class.path") {
                cp = v;
                cpSet = true;
            } else {
                o.properties.emplace_back(k, v);
            }
        } else if (!strncmp(a, "-Xbootclasspath:", 16)) {
            boot = a + 16;
        } else if (!strncmp(a, "-Xbootclasspath/a:", 18)) {
            boot += std::string(boot.empty() ? "" : ":") + (a + 18);
        } else if (!strncmp(a, "-Xbootclasspath/p:", 18)) {
            boot = std::string(a + 18) + (boot.empty() ? "" : ":") + boot;
        } else if (!strncmp(a, "-Xms", 4) || !strncmp(a, "-Xmx", 4) || !strncmp(a, "-Xss", 4) ||
                   !strncmp(a, "-Xoss", 5)) {
            size_t v;
            bool oss = a[2] == 'o';
            if (!parse_size(a + (oss ? 5 : 4), &v)) {
                const char *what = a[3] == 'm' && a[2] == 'm' ? "initial heap size"
                                   : a[3] == 'x'              ? "maximum heap size"
                                   : oss                      ? "Java stack size"
                                                              : "thread stack size";
                jni_message("Invalid %s: %s\n", what, a);
                return JNI_EINVAL;
            }
            if (!strncmp(a, "-Xms", 4)) o.heap_initial = v;
            else if (!strncmp(a, "-Xmx", 4)) o.heap_max = v;
            else if (oss) o.java_stack = v < (64u << 10) ? (64u << 10) : v;
            // -Xss sizes the host stack of new threads; Java frames live on the -Xoss stack
        } else if (!strcmp(a, "-Xtiravo") || !strncmp(a, "-Xtiravo:", 9)) {
            char *end = nullptr;
            long level = a[8] ? strtol(a + 9, &end, 10) : 0;
            if (a[8] && (end == a + 9 || *end || level < 0 || level > 9)) {
                jni_message("Invalid porting layer trace level: %s\n", a);
                return JNI_EINVAL;
            }
            o.tiravo = int(level);
        } else if (!strncmp(a, "-Xrun", 5)) {
            std::string spec = a + 5;
            size_t colon = spec.find(':');
            xrun.push_back({spec.substr(0, colon), colon == std::string::npos ? "" : spec.substr(colon + 1)});
        } else if (accepted_without_effect(a)) {
            continue;
        } else if (args->ignoreUnrecognized && (!strncmp(a, "-X", 2) || a[0] == '_')) {
            continue;
        } else {
            jni_message("Unrecognized option: %s\n", a);
            return JNI_ERR;
        }
    }
    (void)cpSet;
    o.classpath = split_path(cp);
    if (o.heap_initial > o.heap_max) o.heap_initial = o.heap_max;
    return JNI_OK;
}

void set_native_stack(ExecEnv *ee) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void *addr;
        size_t size = 0;
        pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        char *lo = static_cast<char *>(addr);
        ee->native_stack_base = lo + size;
        // leave the lowest part for the error path of a stack overflow
        size_t reserve = size / 4 < (2u << 20) ? size / 4 : (2u << 20);
        ee->native_stack_limit = lo + reserve;
        set_stack_base(ee->native_stack_base);
    } else {
        char here;
        set_stack_base(reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(&here) + 4096));
    }
}

// Starts the Java side: Thread.currentThread() and System.out/err.
bool start_java(ExecEnv *ee) {
    uint64_t r = 0;
    ClassClass *threadClass = find_class(ee, "java/lang/Thread");
    if (!threadClass || !call_static(ee, threadClass, "makeMainThread", "()Ljava/lang/Thread;", nullptr, &r)) {
        return false;
    }
    thread_bind(ee, reinterpret_cast<HObject *>(uint32_t(r)));
    ClassClass *sys = find_class(ee, "java/lang/System");
    return sys && call_static(ee, sys, "initPhase1", "()V", nullptr, &r);
}

jint JNICALL DestroyJavaVM(JavaVM *vm) {
    std::lock_guard<std::mutex> l(create_lock);
    if (state != VmState::RUNNING) return JNI_ERR;
    ExecEnv *ee;
    if (vm_self()) {
        ee = current_ee();
        vm_enter(ee);
    } else {
        // a thread of its own waits for the others
        ee = attach_native_thread(options.java_stack, "DestroyJavaVM", false, nullptr);
        if (!ee) return JNI_ERR;
    }
    // the caller's Java thread ends; then every thread that is not a daemon
    wait_for_nondaemon_threads(ee);
    ClassClass *runtime = find_class_nothrow(ee, "java/lang/Runtime");
    if (runtime) {
        uint64_t r;
        if (MethodBlock *mb = find_method(runtime, "shutdown", "()V", false)) call_method(ee, mb, nullptr, &r);
        exception_clear(ee);
    }
    fflush(stdout);
    fflush(stderr);
    jni_detach(ee);
    state = VmState::DESTROYED;
    attached = false;
    // daemon threads stay stopped where they are: the machine's lock is not given back
    vm_keep_forever();
    (void)vm;
    return JNI_OK;
}

jint attach(void **penv, void *args, bool daemon) {
    if (!running()) return JNI_ERR;
    const char *name = nullptr;
    HObject *group = nullptr;
    if (args) {
        JavaVMAttachArgs *aa = static_cast<JavaVMAttachArgs *>(args);
        if (!jni_version_supported(aa->version)) return JNI_EVERSION;
        name = aa->name;
        group = jni_deref(aa->group);
    }
    if (vm_self()) {
        ExecEnv *ee = current_ee();
        if (!ee->thread) {
            // the creating thread, detached before: a Java thread again
            vm_enter(ee);
            if (!ee->local_frame) jni_attach(ee);
            bool ok = make_thread_object(ee, name, daemon, group);
            vm_leave(ee);
            if (!ok) return JNI_ERR;
        }
        *penv = jni_env(ee);
        return JNI_OK;
    }
    ExecEnv *ee = attach_native_thread(options.java_stack, name, daemon, group);
    if (!ee) return JNI_ERR;
    vm_leave(ee);
    *penv = jni_env(ee);
    return JNI_OK;
}

jint JNICALL AttachCurrentThread(JavaVM *, void **penv, void *args) { return attach(penv, args, false); }

jint JNICALL AttachCurrentThreadAsDaemon(JavaVM *, void **penv, void *args) { return attach(penv, args, true); }

jint JNICALL DetachCurrentThread(JavaVM *) {
    if (!running() || !vm_self()) return JNI_EDETACHED;
    ExecEnv *ee = current_ee();
    if (!ee->thread) return JNI_OK;
    vm_enter(ee);
    if (ee->current_frame) {
        // Java code of this thread is still running below the caller
        vm_leave(ee);
        return JNI_ERR;
    }
    if (ee == main_ee) {
        // the creating thread keeps its record (DestroyJavaVM may run on it); its Java thread ends
        detach_thread(ee);
        jni_detach(ee);
        vm_leave(ee);
        return JNI_OK;
    }
    detach_thread(ee); // gives the lock back and frees the thread's records
    return JNI_OK;
}

jint JNICALL GetEnv(JavaVM *, void **penv, jint version) {
    if (!running() || !jni_on_java_thread() || !current_ee()->thread) {
        *penv = nullptr;
        return JNI_EDETACHED;
    }
    if (!jni_version_supported(version)) {
        *penv = nullptr;
        return JNI_EVERSION;
    }
    *penv = jni_env(current_ee());
    return JNI_OK;
}

} // namespace

extern const JNIInvokeInterface_ jni_invoke_table = {
    nullptr, nullptr, nullptr, DestroyJavaVM, AttachCurrentThread, DetachCurrentThread, GetEnv,
    AttachCurrentThreadAsDaemon,
};

} // namespace vm

using namespace vm;

extern "C" JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void *args) {
    if (!args) return JNI_ERR;
    jint version = *static_cast<jint *>(args);
    if (version == JNI_VERSION_1_1) {
        static std::string boot;
        static char *props[1] = {nullptr};
        boot = default_boot_path();
        JDK1_1InitArgs *a = static_cast<JDK1_1InitArgs *>(args);
        Options defaults;
        a->properties = props;
        a->checkSource = 0;
        a->nativeStackSize = 0;
        a->javaStackSize = jint(defaults.java_stack);
        a->minHeapSize = jint(defaults.heap_initial);
        a->maxHeapSize = jint(defaults.heap_max);
        a->verifyMode = 1;
        a->classpath = boot.empty() ? nullptr : boot.data();
        a->vfprintf = nullptr;
        a->exit = nullptr;
        a->abort = nullptr;
        a->enableClassGC = 1;
        a->enableVerboseGC = 0;
        a->disableAsyncGC = 0;
        a->verbose = 0;
        a->debugging = JNI_FALSE;
        a->debugPort = -1;
        return a->classpath ? JNI_OK : JNI_ERR;
    }
    return jni_version_supported(version) ? JNI_OK : JNI_EVERSION;
}

extern "C" JNIEXPORT jint JNICALL JNI_GetCreatedJavaVMs(JavaVM **vms, jsize size, jsize *count) {
    bool up = running();
    if (count) *count = up ? 1 : 0;
    if (up && vms && size > 0) vms[0] = jni_java_vm();
    return JNI_OK;
}

extern "C" JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM **pvm, void **penv, void *vargs) {
    std::lock_guard<std::mutex> l(create_lock);
    if (state == VmState::RUNNING) return JNI_EEXIST;
    if (state == VmState::DESTROYED) return JNI_ERR; // one machine per process
    const JavaVMInitArgs *args = static_cast<const JavaVMInitArgs *>(vargs);
    if (!args || !pvm || !penv) return JNI_EINVAL;
    if (!jni_version_supported(args->version) || args->version == JNI_VERSION_1_1) return JNI_EVERSION;
    Options o;
    std::string boot = default_boot_path();
    std::vector<XrunLibrary> xrun;
    jint rc = parse_options(args, o, boot, xrun);
    if (rc != JNI_OK) {
        jni_vfprintf_hook = nullptr;
        jni_exit_hook = nullptr;
        jni_abort_hook = nullptr;
        return rc;
    }
    o.bootclasspath = split_path(boot);
    if (o.bootclasspath.empty()) {
        jni_message("No boot class path: give -Xbootclasspath:<path>\n");
        return JNI_EINVAL;
    }
    options = o;
    ExecEnv *ee = new_thread_env(o.java_stack);
    main_ee = ee;
    set_native_stack(ee);
    threads_init(ee);
    jni_attach(ee);
    boot_core(true);
    if (!start_java(ee)) {
        if (exception_pending(ee)) {
            jni_env(ee)->functions->ExceptionDescribe(jni_env(ee));
        }
        jni_message("Error occurred during initialization of VM\n");
        state = VmState::DESTROYED; // a half-started machine cannot be used or started again
        vm_leave(ee);
        return JNI_ERR;
    }
    state = VmState::RUNNING;
    attached = true;
    for (const XrunLibrary &x : xrun) {
        std::string lib = "lib" + x.name + ".so";
        void *h = nullptr;
        for (const std::string &dir : split_path(property("java.library.path"))) {
            if ((h = dlopen((dir + "/" + lib).c_str(), RTLD_NOW))) break;
        }
        if (!h) h = dlopen(lib.c_str(), RTLD_NOW);
        auto onLoad = h ? reinterpret_cast<jint(JNICALL *)(JavaVM *, char *, void *)>(dlsym(h, "JVM_OnLoad")) : nullptr;
        if (!h) {
            jni_message("Could not find -Xrun library: %s\n", lib.c_str());
        } else if (!onLoad) {
            jni_message("Could not find JVM_OnLoad function in -Xrun library: %s\n", lib.c_str());
        }
        if (!onLoad || onLoad(jni_java_vm(), const_cast<char *>(x.options.c_str()), nullptr) != JNI_OK) {
            if (onLoad) jni_message("-Xrun library failed to init: %s\n", x.name.c_str());
            state = VmState::DESTROYED;
            vm_leave(ee);
            return JNI_ERR;
        }
    }
    *pvm = jni_java_vm();
    *penv = jni_env(ee);
    vm_leave(ee); // native code runs outside the machine; the functions of the table take its lock
    return JNI_OK;
}
