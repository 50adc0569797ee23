// Start-up of the virtual machine and the run of a main class.
#include "vm.h"
#include "threads.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/mman.h>

namespace vm {

Options options;

namespace {

struct RunArgs {
    std::string mainClass;
    std::vector<std::string> args;
    int status;
};

int uncaught(ExecEnv *ee) {
    HObject *exc = exception_clear(ee);
    uint64_t r;
    uint32_t a[2] = {reinterpret_cast<uint32_t>(ee->thread), reinterpret_cast<uint32_t>(exc)};
    if (!ee->thread || !call_virtual(ee, ee->thread, "dispatchUncaughtException", "(Ljava/lang/Throwable;)V", a, &r)) {
        exception_clear(ee);
        fprintf(stderr, "Exception in thread \"main\" %s\n", java_name(object_class(exc)->name).c_str());
    }
    return 1;
}

int exit_via_runtime(ExecEnv *ee, int status) {
    ClassClass *sys = find_class(ee, "java/lang/System");
    uint32_t a[1] = {uint32_t(status)};
    uint64_t r;
    if (sys) {
        call_static(ee, sys, "exit", "(I)V", a, &r);
    }
    exception_clear(ee);
    return status;
}

void *run_thread(void *p) {
    RunArgs *ra = static_cast<RunArgs *>(p);
    ExecEnv *ee = main_ee;
    char here;
    set_stack_base(reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(&here) + 64));
    pthread_attr_t attr;
    size_t ssize = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void *addr;
        pthread_attr_getstack(&attr, &addr, &ssize);
        ee->native_stack_limit = static_cast<char *>(addr) + 2 * 1024 * 1024;
        ee->native_stack_base = static_cast<char *>(addr) + ssize;
        pthread_attr_destroy(&attr);
    }
    threads_init(ee);
    boot_core(true);
    uint64_t r = 0;
    ClassClass *threadClass = find_class(ee, "java/lang/Thread");
    if (!threadClass || !call_static(ee, threadClass, "makeMainThread", "()Ljava/lang/Thread;", nullptr, &r)) {
        ra->status = exception_pending(ee) ? uncaught(ee) : 1;
        return nullptr;
    }
    thread_bind(ee, reinterpret_cast<HObject *>(uint32_t(r)));
    ClassClass *sys = find_class(ee, "java/lang/System");
    if (!sys || !call_static(ee, sys, "initPhase1", "()V", nullptr, &r)) {
        ra->status = exception_pending(ee) ? uncaught(ee) : 1;
        return nullptr;
    }
    std::string internal = ra->mainClass;
    for (char &c : internal) {
        if (c == '.') c = '/';
    }
    ClassClass *mc = find_class(ee, internal.c_str());
    if (!mc) {
        HObject *e = exception_clear(ee);
        ClassClass *ec = object_class(e);
        if (!strcmp(ec->name, "java/lang/NoClassDefFoundError") && find_class_nothrow(ee, internal.c_str()) == nullptr) {
            fprintf(stderr, "Error: Could not find or load main class %s\nCaused by: java.lang.ClassNotFoundException: %s\n",
                    ra->mainClass.c_str(), ra->mainClass.c_str());
            ra->status = 1;
            return nullptr;
        }
        throw_exception(ee, e);
        ra->status = uncaught(ee);
        return nullptr;
    }
    if (!link_class(ee, mc)) {
        // as the reference's launcher says it of a main class it cannot link
        HObject *e = exception_clear(ee);
        uint64_t text = 0;
        uint32_t self[1] = {reinterpret_cast<uint32_t>(e)};
        std::string cause = java_name(object_class(e)->name);
        if (call_virtual(ee, e, "toString", "()Ljava/lang/String;", self, &text) && text) {
            cause = string_to_utf8(reinterpret_cast<HObject *>(uint32_t(text)));
        }
        exception_clear(ee);
        fprintf(stderr, "Error: Unable to initialize main class %s\nCaused by: %s\n", ra->mainClass.c_str(), cause.c_str());
        ra->status = 1;
        return nullptr;
    }
    MethodBlock *mainMb = find_method(mc, "main", "([Ljava/lang/String;)V", false);
    if (!mainMb || !(mainMb->member.access & ACC_STATIC) || !(mainMb->member.access & ACC_PUBLIC)) {
        fprintf(stderr,
                "Error: Main method not found in class %s, please define the main method as:\n"
                "   public static void main(String[] args)\n"
                "or a JavaFX application class must extend javafx.application.Application\n",
                ra->mainClass.c_str());
        ra->status = 1;
        return nullptr;
    }
    if (!init_class(ee, mc)) {
        ra->status = uncaught(ee);
        exit_via_runtime(ee, ra->status);
        return nullptr;
    }
    HArray *args = alloc_array(ee, T_CLASS, int32_t(ra->args.size()), classJavaLangString);
    if (!args) {
        ra->status = uncaught(ee);
        return nullptr;
    }
    for (size_t i = 0; i < ra->args.size(); i++) {
        HObject *s = new_string_utf8(ee, ra->args[i].c_str());
        if (!s) {
            ra->status = uncaught(ee);
            return nullptr;
        }
        array_body<HObject *>(args)[i] = s;
    }
    uint32_t a[1] = {reinterpret_cast<uint32_t>(args)};
    int status = 0;
    if (!call_method(ee, mainMb, a, &r)) {
        status = uncaught(ee);
    }
    wait_for_nondaemon_threads(ee);
    ra->status = exit_via_runtime(ee, status);
    return nullptr;
}

} // namespace

ExecEnv *new_thread_env(size_t javaStack) {
    ExecEnv *ee = static_cast<ExecEnv *>(calloc(1, sizeof(ExecEnv)));
    ee->lock_id = 1u << LOCK_OWNER_SHIFT;
    ee->sys_thr = ee;       // the thread's token as an owner of host monitors
    ee->jvmP = &the_jvm;    // jit_execenv stays zeroed until the compiler uses it
    void *jstack = mmap(nullptr, javaStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (jstack == MAP_FAILED) {
        fatal("cannot reserve the Java stack");
    }
    ee->stack_base = static_cast<char *>(jstack);
    ee->stack_limit = ee->stack_base + javaStack;
    return ee;
}

void boot_core(bool defer_compiler) {
    heap_init(options.heap_initial, options.heap_max);
    natives_init();
    jit_configure(defer_compiler);
    classes_init();
    jit_start(main_ee);
}

int run_main(const Options &opts, const std::string &mainClass, const std::vector<std::string> &args) {
    options = opts;
    main_ee = new_thread_env(opts.java_stack);
    RunArgs ra{mainClass, args, 1};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, thread_host_stack);
    pthread_t t;
    if (pthread_create(&t, &attr, run_thread, &ra) != 0) {
        fatal("cannot start the main thread");
    }
    pthread_join(t, nullptr);
    return ra.status;
}

} // namespace vm
