// vmrun: runs a Java main class on the host virtual machine, as a client of the JNI invocation
// interface (JNI_CreateJavaVM and the JNI functions).
//   vmrun [-Xmx<size>] [-Xms<size>] [-Xss<size>] [-D<k>=<v>] [-cp <path>] <MainClass> [args...]
#include <jni.h>
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <cstdlib>
#include <unistd.h>

#include "thread_stack.h"

#ifndef VEXAVM_DEFAULT_BOOTCLASSPATH
#define VEXAVM_DEFAULT_BOOTCLASSPATH ""
#endif

static bool parse_size(const char *s, size_t *out) {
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

static int usage() {
    fprintf(stderr, "Usage: vmrun [-Xmx<size>] [-Xms<size>] [-Xss<size>] [-Xtiravo[:<trace level>]] [-D<name>=<value>] -cp <path> <MainClass> [args...]\n");
    return 1;
}

struct Run {
    std::vector<std::string> options;
    std::string mainClass;
    std::vector<std::string> args;
    int status = 1;
};

// Hands an uncaught exception to the thread's handler (Thread.dispatchUncaughtException).
static int uncaught(JNIEnv *env) {
    jthrowable exc = env->ExceptionOccurred();
    env->ExceptionClear();
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID current = threadClass ? env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;") : nullptr;
    jobject thread = current ? env->CallStaticObjectMethod(threadClass, current) : nullptr;
    jmethodID dispatch =
        thread ? env->GetMethodID(threadClass, "dispatchUncaughtException", "(Ljava/lang/Throwable;)V") : nullptr;
    if (dispatch) env->CallVoidMethod(thread, dispatch, exc);
    if (!dispatch || env->ExceptionCheck()) {
        env->ExceptionClear();
        jclass ec = env->GetObjectClass(exc);
        jclass classClass = env->FindClass("java/lang/Class");
        jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
        jstring name = static_cast<jstring>(env->CallObjectMethod(ec, getName));
        const char *u = name ? env->GetStringUTFChars(name, nullptr) : nullptr;
        fprintf(stderr, "Exception in thread \"main\" %s\n", u ? u : "?");
        if (u) env->ReleaseStringUTFChars(name, u);
        env->ExceptionClear();
    }
    return 1;
}

// Ends through System.exit (shutdown hooks, then halt); returns only when that fails.
static int exit_via_runtime(JNIEnv *env, int status) {
    jclass sys = env->FindClass("java/lang/System");
    jmethodID exitId = sys ? env->GetStaticMethodID(sys, "exit", "(I)V") : nullptr;
    if (exitId) env->CallStaticVoidMethod(sys, exitId, jint(status));
    env->ExceptionClear();
    return status;
}

static bool is_missing_class(JNIEnv *env, const std::string &internal) {
    jthrowable exc = env->ExceptionOccurred();
    env->ExceptionClear();
    bool same = false;
    jclass ncdfe = env->FindClass("java/lang/NoClassDefFoundError");
    if (exc && ncdfe && env->IsInstanceOf(exc, ncdfe)) {
        jclass tc = env->FindClass("java/lang/Throwable");
        jmethodID getMessage = env->GetMethodID(tc, "getMessage", "()Ljava/lang/String;");
        jstring msg = static_cast<jstring>(env->CallObjectMethod(exc, getMessage));
        if (!env->ExceptionCheck() && msg) {
            const char *u = env->GetStringUTFChars(msg, nullptr);
            same = u && internal == u;
            if (u) env->ReleaseStringUTFChars(msg, u);
        }
    }
    env->ExceptionClear();
    if (exc) env->Throw(exc);
    return same;
}

static int run_main(Run *r) {
    std::vector<JavaVMOption> opts;
    for (std::string &o : r->options) opts.push_back({o.data(), nullptr});
    JavaVMInitArgs vmArgs;
    vmArgs.version = JNI_VERSION_1_2;
    vmArgs.nOptions = jint(opts.size());
    vmArgs.options = opts.data();
    vmArgs.ignoreUnrecognized = JNI_FALSE;
    JavaVM *vm;
    JNIEnv *env;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void **>(&env), &vmArgs) != JNI_OK) return 1;
    std::string internal = r->mainClass;
    for (char &c : internal) {
        if (c == '.') c = '/';
    }
    jclass mc = env->FindClass(internal.c_str());
    if (!mc) {
        if (is_missing_class(env, internal)) {
            env->ExceptionClear();
            fprintf(stderr, "Error: Could not find or load main class %s\nCaused by: java.lang.ClassNotFoundException: %s\n",
                    r->mainClass.c_str(), r->mainClass.c_str());
            return 1;
        }
        return exit_via_runtime(env, uncaught(env));
    }
    jmethodID mainId = env->GetStaticMethodID(mc, "main", "([Ljava/lang/String;)V");
    if (!mainId) {
        env->ExceptionClear();
        fprintf(stderr,
                "Error: Main method not found in class %s, please define the main method as:\n"
                "   public static void main(String[] args)\n"
                "or a JavaFX application class must extend javafx.application.Application\n",
                r->mainClass.c_str());
        return 1;
    }
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray args = env->NewObjectArray(jsize(r->args.size()), stringClass, nullptr);
    if (!args) return exit_via_runtime(env, uncaught(env));
    for (size_t i = 0; i < r->args.size(); i++) {
        // arguments are UTF-8 text: built through String(byte[], "UTF-8")
        jbyteArray bytes = env->NewByteArray(jsize(r->args[i].size()));
        if (!bytes) return exit_via_runtime(env, uncaught(env));
        env->SetByteArrayRegion(bytes, 0, jsize(r->args[i].size()), reinterpret_cast<const jbyte *>(r->args[i].data()));
        static jmethodID ctor = env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V");
        jstring enc = env->NewStringUTF("UTF-8");
        jobject s = ctor ? env->NewObject(stringClass, ctor, bytes, enc) : nullptr;
        if (!s) return exit_via_runtime(env, uncaught(env));
        env->SetObjectArrayElement(args, jsize(i), s);
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(enc);
        env->DeleteLocalRef(bytes);
    }
    env->CallStaticVoidMethod(mc, mainId, args);
    int status = env->ExceptionCheck() ? uncaught(env) : 0;
    // the end comes when the last thread that is not a daemon ends
    vm->DestroyJavaVM();
    fflush(stdout);
    fflush(stderr);
    _exit(status);
}

static void *run_thread(void *p) {
    Run *r = static_cast<Run *>(p);
    r->status = run_main(r);
    return nullptr;
}

int main(int argc, char **argv) {
    Run run;
    std::string cp = getenv("CLASSPATH") ? getenv("CLASSPATH") : ".";
    std::string boot = getenv("VEXAVM_BOOTCLASSPATH") ? getenv("VEXAVM_BOOTCLASSPATH") : VEXAVM_DEFAULT_BOOTCLASSPATH;
    size_t size;
    // The main thread's host stack: the size the machine gives each of its threads, or the -Xss
    // size when larger. A recursion deeper than it raises StackOverflowError.
    size_t host_stack = vm::thread_host_stack;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "-cp") || !strcmp(a, "-classpath") || !strcmp(a, "--class-path")) {
            if (++i >= argc) return usage();
            cp = argv[i];
        } else if (!strncmp(a, "-Xmx", 4)) {
            if (!parse_size(a + 4, &size)) {
                fprintf(stderr, "Invalid maximum heap size: %s\n", a);
                return 1;
            }
            run.options.push_back(a);
        } else if (!strncmp(a, "-Xms", 4)) {
            if (!parse_size(a + 4, &size)) {
                fprintf(stderr, "Invalid initial heap size: %s\n", a);
                return 1;
            }
            run.options.push_back(a);
        } else if (!strncmp(a, "-Xss", 4)) {
            if (!parse_size(a + 4, &size)) {
                fprintf(stderr, "Invalid thread stack size: %s\n", a);
                return 1;
            }
            // Java frames of the one Java thread live on the machine's Java stack; the main
            // thread's host stack grows with it (a deep recursion asked for needs both)
            run.options.push_back(std::string("-Xoss") + (a + 4));
            host_stack = size > host_stack ? size : host_stack;
        } else if (!strncmp(a, "-Xbootclasspath:", 16)) {
            boot = a + 16;
        } else if (!strncmp(a, "-D", 2) || !strncmp(a, "-Xtiravo", 8)) {
            run.options.push_back(a);
        } else if (!strcmp(a, "-Xint") || !strncmp(a, "-XX:", 4) || !strcmp(a, "-ea") || !strcmp(a, "-da")) {
            // accepted for compatibility with other launchers
        } else {
            fprintf(stderr, "Unrecognized option: %s\n", a);
            return usage();
        }
    }
    if (i >= argc) return usage();
    run.options.insert(run.options.begin(), "-Xbootclasspath:" + boot);
    run.options.insert(run.options.begin(), "-Djava.class.path=" + cp);
    run.mainClass = argv[i++];
    run.args.assign(argv + i, argv + argc);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, host_stack);
    pthread_t t;
    if (pthread_create(&t, &attr, run_thread, &run) != 0) {
        fprintf(stderr, "vmrun: cannot start the main thread\n");
        return 1;
    }
    pthread_join(t, nullptr);
    return run.status;
}
