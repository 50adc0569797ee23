/* A C program that creates a virtual machine through libjvm.so (dlopen only) and lets POSIX threads
 * join it: AttachCurrentThread (named and unnamed), AttachCurrentThreadAsDaemon, calls into Java from
 * them (synchronized methods, JNI MonitorEnter/Exit on a shared object, exceptions, Object.wait),
 * DetachCurrentThread, threads started by a native method that the Java caller waits for, and
 * DestroyJavaVM waiting for an attached thread that is not a daemon.
 *   attach <libjvm.so> <class path> */
#include <jni.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef jint (JNICALL *CreateJavaVM_t)(JavaVM **, void **, void *);

static JavaVM *vm;
static jclass attach_class; /* global reference */
static jobject shared_lock; /* global reference */

enum { WORKERS = 4, BUMPS = 300, GUARDED = 200 };

struct worker {
    int id;
    char name[32];
    char describe[160];
    char failure[160];
    int env_after_attach, env_after_detach, detach_rc;
};

static void pause_ms(int ms) {
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}

static void copy_string(JNIEnv *env, jobject s, char *out, size_t size) {
    const char *u = s ? (*env)->GetStringUTFChars(env, (jstring)s, NULL) : NULL;
    snprintf(out, size, "%s", u ? u : "(null)");
    if (u) (*env)->ReleaseStringUTFChars(env, (jstring)s, u);
}

static void *worker_main(void *p) {
    struct worker *w = p;
    JNIEnv *env = NULL;
    JavaVMAttachArgs args = {JNI_VERSION_1_2, w->name, NULL};
    if ((*vm)->AttachCurrentThread(vm, (void **)&env, &args) != JNI_OK) {
        snprintf(w->describe, sizeof w->describe, "attach failed");
        return NULL;
    }
    JNIEnv *again = NULL;
    w->env_after_attach = (*vm)->GetEnv(vm, (void **)&again, JNI_VERSION_1_2) == JNI_OK && again == env;
    jmethodID describe = (*env)->GetStaticMethodID(env, attach_class, "describe", "()Ljava/lang/String;");
    jmethodID bump = (*env)->GetStaticMethodID(env, attach_class, "bump", "(I)V");
    jmethodID fail = (*env)->GetStaticMethodID(env, attach_class, "fail", "(Ljava/lang/String;)V");
    jfieldID guarded = (*env)->GetStaticFieldID(env, attach_class, "guarded", "I");
    copy_string(env, (*env)->CallStaticObjectMethod(env, attach_class, describe), w->describe, sizeof w->describe);
    for (int i = 0; i < BUMPS; i++) {
        (*env)->CallStaticVoidMethod(env, attach_class, bump, 1);
    }
    for (int i = 0; i < GUARDED; i++) {
        (*env)->MonitorEnter(env, shared_lock);
        jint v = (*env)->GetStaticIntField(env, attach_class, guarded);
        if (i % 16 == 0) sched_yield(); /* give the others a chance to find the monitor taken */
        (*env)->SetStaticIntField(env, attach_class, guarded, v + 1);
        (*env)->MonitorExit(env, shared_lock);
    }
    char why[48];
    snprintf(why, sizeof why, "failure of %s", w->name);
    jstring jwhy = (*env)->NewStringUTF(env, why);
    (*env)->CallStaticVoidMethod(env, attach_class, fail, jwhy);
    jthrowable t = (*env)->ExceptionOccurred(env);
    if (t) {
        (*env)->ExceptionClear(env);
        jclass tc = (*env)->FindClass(env, "java/lang/Throwable");
        jmethodID toString = (*env)->GetMethodID(env, tc, "toString", "()Ljava/lang/String;");
        copy_string(env, (*env)->CallObjectMethod(env, t, toString), w->failure, sizeof w->failure);
    }
    w->detach_rc = (*vm)->DetachCurrentThread(vm);
    w->env_after_detach = (*vm)->GetEnv(vm, (void **)&again, JNI_VERSION_1_2);
    return NULL;
}

static int spawned_rounds;

static void *spawned_main(void *p) {
    (void)p;
    JNIEnv *env = NULL;
    if ((*vm)->AttachCurrentThread(vm, (void **)&env, NULL) != JNI_OK) return NULL;
    jmethodID bump = (*env)->GetStaticMethodID(env, attach_class, "bump", "(I)V");
    for (int i = 0; i < spawned_rounds; i++) {
        (*env)->CallStaticVoidMethod(env, attach_class, bump, 1);
    }
    (*vm)->DetachCurrentThread(vm);
    return NULL;
}

/* Attach.spawn: threads started from a native method; the Java caller waits here for them. */
static jint JNICALL native_spawn(JNIEnv *env, jclass c, jint threads, jint rounds) {
    (void)env;
    (void)c;
    pthread_t t[16];
    int n = threads > 16 ? 16 : threads, joined = 0;
    spawned_rounds = rounds;
    for (int i = 0; i < n; i++) pthread_create(&t[i], NULL, spawned_main, NULL);
    for (int i = 0; i < n; i++) joined += pthread_join(t[i], NULL) == 0;
    return joined;
}

static char waiter_result[64];

static void *waiter_main(void *p) {
    (void)p;
    JNIEnv *env = NULL;
    JavaVMAttachArgs args = {JNI_VERSION_1_2, "waiter", NULL};
    if ((*vm)->AttachCurrentThread(vm, (void **)&env, &args) != JNI_OK) return NULL;
    jmethodID wait = (*env)->GetStaticMethodID(env, attach_class, "waitForSignal", "()Ljava/lang/String;");
    copy_string(env, (*env)->CallStaticObjectMethod(env, attach_class, wait), waiter_result, sizeof waiter_result);
    (*vm)->DetachCurrentThread(vm);
    return NULL;
}

static char daemon_describe[160];
static pthread_mutex_t daemon_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t daemon_cond = PTHREAD_COND_INITIALIZER;
static int daemon_ready;

static void *daemon_main(void *p) {
    (void)p;
    JNIEnv *env = NULL;
    JavaVMAttachArgs args = {JNI_VERSION_1_2, "native-daemon", NULL};
    if ((*vm)->AttachCurrentThreadAsDaemon(vm, (void **)&env, &args) != JNI_OK) return NULL;
    jmethodID describe = (*env)->GetStaticMethodID(env, attach_class, "describe", "()Ljava/lang/String;");
    copy_string(env, (*env)->CallStaticObjectMethod(env, attach_class, describe), daemon_describe,
                sizeof daemon_describe);
    pthread_mutex_lock(&daemon_lock);
    daemon_ready = 1;
    pthread_cond_signal(&daemon_cond);
    pthread_mutex_unlock(&daemon_lock);
    for (;;) pause_ms(1000); /* stays attached: the end of the machine does not wait for it */
    return NULL;
}

static void *late_main(void *p) {
    (void)p;
    JNIEnv *env = NULL;
    JavaVMAttachArgs args = {JNI_VERSION_1_2, "late", NULL};
    if ((*vm)->AttachCurrentThread(vm, (void **)&env, &args) != JNI_OK) return NULL;
    pause_ms(400); /* DestroyJavaVM is called meanwhile and must wait for this thread */
    jmethodID bump = (*env)->GetStaticMethodID(env, attach_class, "bump", "(I)V");
    (*env)->CallStaticVoidMethod(env, attach_class, bump, 1);
    printf("late thread: done, detaching\n");
    (*vm)->DetachCurrentThread(vm);
    return NULL;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: attach <libjvm.so> <class path>\n");
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    CreateJavaVM_t create = (CreateJavaVM_t)dlsym(lib, "JNI_CreateJavaVM");
    if (!create) {
        fprintf(stderr, "no invocation interface in %s\n", argv[1]);
        return 2;
    }
    setvbuf(stdout, NULL, _IONBF, 0);
    char cp[4096];
    snprintf(cp, sizeof cp, "-Djava.class.path=%s", argv[2]);
    JavaVMOption opts[4];
    int n = 0;
    opts[n++].optionString = cp;
    opts[n++].optionString = "-Xmx48m";
    if (getenv("EMBED_EXTRA_OPTION")) opts[n++].optionString = getenv("EMBED_EXTRA_OPTION");
    JavaVMInitArgs args = {JNI_VERSION_1_2, n, opts, JNI_FALSE};
    JNIEnv *env = NULL;
    jint rc = create(&vm, (void **)&env, &args);
    printf("JNI_CreateJavaVM: %d\n", (int)rc);
    if (rc != JNI_OK) return 1;

    jclass c = (*env)->FindClass(env, "jnitest/Attach");
    if (!c) {
        (*env)->ExceptionDescribe(env);
        return 1;
    }
    attach_class = (*env)->NewGlobalRef(env, c);
    jclass objectClass = (*env)->FindClass(env, "java/lang/Object");
    shared_lock = (*env)->NewGlobalRef(env, (*env)->AllocObject(env, objectClass));
    JNINativeMethod spawn = {"spawn", "(II)I", (void *)native_spawn};
    printf("RegisterNatives: %d\n", (int)(*env)->RegisterNatives(env, attach_class, &spawn, 1));
    jmethodID describe = (*env)->GetStaticMethodID(env, attach_class, "describe", "()Ljava/lang/String;");
    jmethodID counter = (*env)->GetStaticMethodID(env, attach_class, "counter", "()I");
    char text[160];
    copy_string(env, (*env)->CallStaticObjectMethod(env, attach_class, describe), text, sizeof text);
    printf("creating thread: %s\n", text);

    /* named workers, all at once */
    struct worker w[WORKERS];
    pthread_t t[WORKERS];
    for (int i = 0; i < WORKERS; i++) {
        memset(&w[i], 0, sizeof w[i]);
        w[i].id = i;
        snprintf(w[i].name, sizeof w[i].name, "worker-%d", i);
        pthread_create(&t[i], NULL, worker_main, &w[i]);
    }
    for (int i = 0; i < WORKERS; i++) pthread_join(t[i], NULL);
    for (int i = 0; i < WORKERS; i++) {
        printf("%s: %s; GetEnv after attach: %s; %s; DetachCurrentThread: %d; GetEnv after detach: %d\n", w[i].name,
               w[i].describe, w[i].env_after_attach ? "same env" : "wrong", w[i].failure, w[i].detach_rc,
               w[i].env_after_detach);
    }
    printf("counter after workers: %d (expected %d)\n", (int)(*env)->CallStaticIntMethod(env, attach_class, counter),
           WORKERS * BUMPS);
    jfieldID guarded = (*env)->GetStaticFieldID(env, attach_class, "guarded", "I");
    printf("guarded by MonitorEnter: %d (expected %d)\n", (int)(*env)->GetStaticIntField(env, attach_class, guarded),
           WORKERS * GUARDED);

    /* threads started by a native method that the Java caller waits for */
    jmethodID spawnAndCount = (*env)->GetStaticMethodID(env, attach_class, "spawnAndCount", "(II)I");
    jint r = (*env)->CallStaticIntMethod(env, attach_class, spawnAndCount, 3, 150);
    printf("spawned from native code: %d joined, %d threads' worth of calls\n", (int)(r / 1000), (int)(r % 1000));

    /* an attached thread waiting in Object.wait, woken from here */
    pthread_t waiter;
    pthread_create(&waiter, NULL, waiter_main, NULL);
    pause_ms(200);
    jmethodID signal = (*env)->GetStaticMethodID(env, attach_class, "signal", "()V");
    (*env)->CallStaticVoidMethod(env, attach_class, signal);
    pthread_join(waiter, NULL);
    printf("waiter: %s\n", waiter_result);

    /* a daemon that stays attached */
    pthread_t daemon;
    pthread_create(&daemon, NULL, daemon_main, NULL);
    pthread_mutex_lock(&daemon_lock);
    while (!daemon_ready) pthread_cond_wait(&daemon_cond, &daemon_lock);
    pthread_mutex_unlock(&daemon_lock);
    printf("daemon: %s\n", daemon_describe);

    /* the end waits for an attached thread that is not a daemon */
    pthread_t late;
    pthread_create(&late, NULL, late_main, NULL);
    pause_ms(100);
    printf("counter before the end: %d\n", (int)(*env)->CallStaticIntMethod(env, attach_class, counter));
    rc = (*vm)->DestroyJavaVM(vm);
    printf("DestroyJavaVM: %d\n", (int)rc);
    pthread_join(late, NULL);
    return 0;
}
