/* A C program that loads the virtual machine library with dlopen only, creates a virtual machine with
 * options, calls static methods, handles a pending exception and destroys the machine.
 *   embed <libjvm.so> <class path> run      the normal run
 *   embed <libjvm.so> <class path> badopt   an unknown option: creation fails
 *   embed <libjvm.so> <class path> ignore   the same option with ignoreUnrecognized
 *   embed <libjvm.so> <class path> badsize  an invalid heap size
 *   embed <libjvm.so> <class path> exit     System.exit through the exit hook */
#include <jni.h>

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef jint (JNICALL *CreateJavaVM_t)(JavaVM **, void **, void *);
typedef jint (JNICALL *GetCreatedJavaVMs_t)(JavaVM **, jsize, jsize *);

static int hook_calls;

static jint JNICALL my_vfprintf(FILE *fp, const char *fmt, va_list args) {
    hook_calls++;
    fputs("[vfprintf hook] ", fp);
    return vfprintf(fp, fmt, args);
}

static void JNICALL my_exit(jint code) {
    printf("exit hook called with %d\n", (int)code);
    fflush(stdout);
    _exit(code + 100);
}

static void print_string(JNIEnv *env, const char *what, jobject s) {
    const char *u = s ? (*env)->GetStringUTFChars(env, (jstring)s, NULL) : NULL;
    printf("%s: %s\n", what, u ? u : "(null)");
    if (u) (*env)->ReleaseStringUTFChars(env, (jstring)s, u);
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: embed <libjvm.so> <class path> run|badopt|ignore|badsize|exit\n");
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    CreateJavaVM_t create = (CreateJavaVM_t)dlsym(lib, "JNI_CreateJavaVM");
    GetCreatedJavaVMs_t created = (GetCreatedJavaVMs_t)dlsym(lib, "JNI_GetCreatedJavaVMs");
    if (!create || !created) {
        fprintf(stderr, "no invocation interface in %s\n", argv[1]);
        return 2;
    }
    setvbuf(stdout, NULL, _IONBF, 0);
    const char *mode = argv[3];
    char cp[4096];
    snprintf(cp, sizeof cp, "-Djava.class.path=%s", argv[2]);
    JavaVMOption opts[10];
    int n = 0;
    opts[n].optionString = "vfprintf";
    opts[n++].extraInfo = (void *)my_vfprintf;
    opts[n++].optionString = "-Djava.class.path=/nonexistent";
    opts[n++].optionString = cp; /* the last class path wins */
    opts[n++].optionString = "-Xmx48m";
    opts[n++].optionString = "-Dembed.greeting=hello there";
    /* an option of the machine under test (the reference machine runs with -XX:-TieredCompilation) */
    if (getenv("EMBED_EXTRA_OPTION")) opts[n++].optionString = getenv("EMBED_EXTRA_OPTION");
    if (!strcmp(mode, "badopt") || !strcmp(mode, "ignore")) opts[n++].optionString = "-Xnosuchoption";
    if (!strcmp(mode, "badsize")) opts[n++].optionString = "-Xmxlots";
    if (!strcmp(mode, "exit")) {
        opts[n].optionString = "exit";
        opts[n++].extraInfo = (void *)my_exit;
    }
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_2;
    args.nOptions = n;
    args.options = opts;
    args.ignoreUnrecognized = !strcmp(mode, "ignore") ? JNI_TRUE : JNI_FALSE;
    JavaVM *vm = NULL;
    JNIEnv *env = NULL;
    jint rc = create(&vm, (void **)&env, &args);
    fflush(stderr);
    printf("JNI_CreateJavaVM: %d%s\n", (int)rc, rc == JNI_EINVAL ? " (JNI_EINVAL)" : "");
    if (rc != JNI_OK) {
        printf("vfprintf hook used: %s\n", hook_calls ? "yes" : "no");
        return 1;
    }
    jsize count = 0;
    JavaVM *vms[2];
    created(vms, 2, &count);
    printf("created machines: %d, same: %s\n", (int)count, count == 1 && vms[0] == vm ? "yes" : "no");
    JNIEnv *env2 = NULL;
    rc = (*vm)->GetEnv(vm, (void **)&env2, JNI_VERSION_1_2);
    printf("GetEnv: %d, same env: %s\n", (int)rc, env2 == env ? "yes" : "no");

    jclass embed = (*env)->FindClass(env, "jnitest/Embed");
    if (!embed) {
        (*env)->ExceptionDescribe(env);
        return 1;
    }
    jmethodID compute = (*env)->GetStaticMethodID(env, embed, "compute", "(IJLjava/lang/String;)I");
    jmethodID property = (*env)->GetStaticMethodID(env, embed, "property", "(Ljava/lang/String;)Ljava/lang/String;");
    jmethodID fail = (*env)->GetStaticMethodID(env, embed, "fail", "(Ljava/lang/String;)V");
    jmethodID mainId = (*env)->GetStaticMethodID(env, embed, "main", "([Ljava/lang/String;)V");
    if (!strcmp(mode, "exit")) {
        jmethodID quit = (*env)->GetStaticMethodID(env, embed, "quit", "(I)V");
        (*env)->CallStaticVoidMethod(env, embed, quit, 7);
        printf("System.exit returned\n");
        return 1;
    }
    jstring s = (*env)->NewStringUTF(env, "four");
    for (int i = 1; i <= 2; i++) {
        jint r = (*env)->CallStaticIntMethod(env, embed, compute, 6 * i, (jlong)7, s);
        printf("compute: %d\n", (int)r);
    }
    jstring name = (*env)->NewStringUTF(env, "embed.greeting");
    print_string(env, "property", (*env)->CallStaticObjectMethod(env, embed, property, name));
    jstring cpName = (*env)->NewStringUTF(env, "java.class.path");
    jobject cpValue = (*env)->CallStaticObjectMethod(env, embed, property, cpName);
    const char *cpu = (*env)->GetStringUTFChars(env, (jstring)cpValue, NULL);
    printf("class path is the last one given: %s\n", strstr(cpu, "nonexistent") ? "no" : "yes");
    (*env)->ReleaseStringUTFChars(env, (jstring)cpValue, cpu);

    jstring why = (*env)->NewStringUTF(env, "on purpose");
    (*env)->CallStaticVoidMethod(env, embed, fail, why);
    jthrowable t = (*env)->ExceptionOccurred(env);
    printf("pending exception: %s\n", t ? "yes" : "no");
    if (t) {
        fflush(stdout);
        (*env)->ExceptionDescribe(env);
        fflush(stderr);
        printf("after ExceptionDescribe pending: %s\n", (*env)->ExceptionCheck(env) ? "yes" : "no");
    }
    jclass stringClass = (*env)->FindClass(env, "java/lang/String");
    jobjectArray mainArgs = (*env)->NewObjectArray(env, 2, stringClass, s);
    (*env)->CallStaticVoidMethod(env, embed, mainId, mainArgs);
    if ((*env)->ExceptionCheck(env)) (*env)->ExceptionDescribe(env);
    fflush(stdout);
    rc = (*vm)->DetachCurrentThread(vm);
    printf("DetachCurrentThread: %d\n", (int)rc);
    rc = (*vm)->DestroyJavaVM(vm);
    printf("DestroyJavaVM: %d\n", (int)rc);
    created(vms, 2, &count);
    printf("machines after destroy: %d\n", (int)count);
    rc = create(&vm, (void **)&env, &args);
    printf("second JNI_CreateJavaVM: %s\n", rc == JNI_OK ? "created" : "refused");
    return 0;
}
