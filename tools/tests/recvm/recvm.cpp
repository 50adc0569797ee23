// A recording virtual machine library for the launcher tests.
//
// It exports the invocation entry points and plays the JNI functions a launcher calls,
// writing each call and its arguments to the file named by RECVM_LOG (the standard error
// when unset). Every other JNI function aborts with its slot number.
//
//   RECVM_SIMULATE         comma-separated behaviours:
//       create-fails        JNI_CreateJavaVM answers -1
//       einval              JNI_CreateJavaVM answers -6 (invalid arguments)
//       no-defaults         JNI_GetDefaultJavaVMInitArgs answers -1
//       no-default-cp       ... answers 0 but gives no class path
//       no-main-class       classes other than the library's own are missing
//       no-main-method      main is missing, no exception pending
//       main-method-throws  main is missing, NoSuchMethodError pending
//       args-fail           the String[] for main cannot be made (OutOfMemoryError)
//       main-throws         main throws java.lang.IllegalStateException
//       detach-fails        DetachCurrentThread answers -1
//       no-version          pellam/misc/Version is missing
//       jar-missing         the JarFile constructor throws FileNotFoundException
//       no-manifest         getManifest answers null
//   RECVM_DEFAULT_CLASSPATH  the default class path (default "/recvm/classes")
//   RECVM_MAIN_CLASS         the Main-Class attribute of every jar (none when unset)

#include <jni.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "java.h"

#define RECVM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// ---------------------------------------------------------------------------------------
// Objects of the played machine.

enum ObjKind { OBJ_CLASS, OBJ_STRING, OBJ_BYTES, OBJ_ARRAY, OBJ_INSTANCE, OBJ_THROWABLE };

typedef struct RecObject {
    ObjKind kind;
    std::string name;                  // class: its name; instance/throwable: its class
    std::string text;                  // string/byte array contents; throwable message
    std::vector<RecObject*> elements;  // object array
} RecObject;

typedef struct RecMethod {
    std::string cls, name, sig;
} RecMethod;

RecObject* pending = nullptr;
FILE* logFile = nullptr;

bool simulating(const char* what) {
    const char* s = getenv("RECVM_SIMULATE");
    if (!s)
        return false;
    size_t n = strlen(what);
    for (const char* p = s; (p = strstr(p, what)) != nullptr; p += n)
        if ((p == s || p[-1] == ',') && (p[n] == 0 || p[n] == ','))
            return true;
    return false;
}

__attribute__((format(printf, 1, 2))) void record(const char* format, ...) {
    if (!logFile) {
        const char* path = getenv("RECVM_LOG");
        logFile = path ? fopen(path, "a") : nullptr;
        if (!logFile)
            logFile = stderr;
    }
    va_list ap;
    va_start(ap, format);
    vfprintf(logFile, format, ap);
    va_end(ap);
    fputc('\n', logFile);
    fflush(logFile);
}

RecObject* newObject(ObjKind kind, std::string name, std::string text = {}) {
    return new RecObject{kind, std::move(name), std::move(text), {}};
}

void raise(const char* cls, const std::string& message) {
    pending = newObject(OBJ_THROWABLE, cls, message);
}

RecObject* obj(jobject o) {
    return reinterpret_cast<RecObject*>(o);
}
jobject ref(RecObject* o) {
    return reinterpret_cast<jobject>(o);
}

bool isLibraryClass(const std::string& name) {
    return name == "java/lang/String" || name == "java/util/jar/JarFile" ||
           name == "java/util/jar/Manifest" || name == "java/util/jar/Attributes" ||
           (name == "pellam/misc/Version" && !simulating("no-version"));
}

std::string quoted(RecObject* o) {
    if (!o)
        return "null";
    if (o->kind == OBJ_STRING)
        return "\"" + o->text + "\"";
    if (o->kind == OBJ_ARRAY) {
        std::string s = "[";
        for (size_t i = 0; i < o->elements.size(); i++)
            s += (i ? ", " : "") + quoted(o->elements[i]);
        return s + "]";
    }
    return "<" + o->name + ">";
}

// ---------------------------------------------------------------------------------------
// The played JNI functions.

jclass JNICALL recFindClass(JNIEnv*, const char* name) {
    record("FindClass %s", name);
    std::string n = name;
    if (simulating("no-main-class") && !isLibraryClass(n)) {
        raise("java.lang.NoClassDefFoundError", n);
        return nullptr;
    }
    if (n == "pellam/misc/Version" && !isLibraryClass(n)) {
        raise("java.lang.NoClassDefFoundError", n);
        return nullptr;
    }
    return (jclass)ref(newObject(OBJ_CLASS, n));
}

jmethodID lookupMethod(jclass cls, const char* name, const char* sig, bool isStatic) {
    RecObject* c = obj(cls);
    record("%s %s.%s %s", isStatic ? "GetStaticMethodID" : "GetMethodID", c->name.c_str(), name,
           sig);
    if (isStatic && strcmp(name, "main") == 0) {
        if (simulating("main-method-throws")) {
            raise("java.lang.NoSuchMethodError", "main");
            return nullptr;
        }
        if (simulating("no-main-method"))
            return nullptr;
    }
    return reinterpret_cast<jmethodID>(new RecMethod{c->name, name, sig});
}

jmethodID JNICALL recGetStaticMethodID(JNIEnv*, jclass cls, const char* name, const char* sig) {
    return lookupMethod(cls, name, sig, true);
}

jmethodID JNICALL recGetMethodID(JNIEnv*, jclass cls, const char* name, const char* sig) {
    return lookupMethod(cls, name, sig, false);
}

jobject JNICALL recNewObject(JNIEnv*, jclass cls, jmethodID mid, ...) {
    RecMethod* m = reinterpret_cast<RecMethod*>(mid);
    va_list ap;
    va_start(ap, mid);
    RecObject* arg = obj(va_arg(ap, jobject));
    va_end(ap);
    if (m->cls == "java/lang/String" && m->sig == "([B)V")
        return ref(newObject(OBJ_STRING, "java/lang/String", arg->text));
    record("NewObject %s%s %s", m->cls.c_str(), m->sig.c_str(), quoted(arg).c_str());
    if (m->cls == "java/util/jar/JarFile" && simulating("jar-missing")) {
        raise("java.io.FileNotFoundException", arg->text);
        return nullptr;
    }
    return ref(newObject(OBJ_INSTANCE, obj(cls)->name));
}

jobject JNICALL recCallObjectMethod(JNIEnv*, jobject target, jmethodID mid, ...) {
    RecMethod* m = reinterpret_cast<RecMethod*>(mid);
    va_list ap;
    va_start(ap, mid);
    if (m->name == "getValue") {
        RecObject* key = obj(va_arg(ap, jobject));
        va_end(ap);
        record("CallObjectMethod %s.getValue(%s)", obj(target)->name.c_str(),
               quoted(key).c_str());
        const char* mainClass = getenv("RECVM_MAIN_CLASS");
        if (key->text == "Main-Class" && mainClass)
            return ref(newObject(OBJ_STRING, "java/lang/String", mainClass));
        return nullptr;
    }
    va_end(ap);
    record("CallObjectMethod %s.%s()", obj(target)->name.c_str(), m->name.c_str());
    if (m->name == "getManifest")
        return simulating("no-manifest") ? nullptr
                                         : ref(newObject(OBJ_INSTANCE, "java/util/jar/Manifest"));
    if (m->name == "getMainAttributes")
        return ref(newObject(OBJ_INSTANCE, "java/util/jar/Attributes"));
    raise("java.lang.UnsupportedOperationException", m->name);
    return nullptr;
}

void JNICALL recCallStaticVoidMethod(JNIEnv*, jclass cls, jmethodID mid, ...) {
    RecMethod* m = reinterpret_cast<RecMethod*>(mid);
    if (m->cls == "pellam/misc/Version" && m->name == "print") {
        record("CallStaticVoidMethod pellam/misc/Version.print()");
        fprintf(stderr, "java version \"1.3.1-recvm\"\n");
        return;
    }
    va_list ap;
    va_start(ap, mid);
    RecObject* args = obj(va_arg(ap, jobject));
    va_end(ap);
    record("CallStaticVoidMethod %s.%s(%s)", m->cls.c_str(), m->name.c_str(),
           quoted(args).c_str());
    if (simulating("main-throws"))
        raise("java.lang.IllegalStateException", "thrown by main");
}

jbyteArray JNICALL recNewByteArray(JNIEnv*, jsize len) {
    return (jbyteArray)ref(newObject(OBJ_BYTES, "[B", std::string((size_t)len, '\0')));
}

void JNICALL recSetByteArrayRegion(JNIEnv*, jbyteArray array, jsize start, jsize len,
                                   const jbyte* buf) {
    obj(array)->text.replace((size_t)start, (size_t)len, (const char*)buf, (size_t)len);
}

jobjectArray JNICALL recNewObjectArray(JNIEnv*, jsize len, jclass cls, jobject init) {
    record("NewObjectArray %d %s", (int)len, obj(cls)->name.c_str());
    if (simulating("args-fail")) {
        raise("java.lang.OutOfMemoryError", "array of " + std::to_string(len));
        return nullptr;
    }
    RecObject* a = newObject(OBJ_ARRAY, "[L" + obj(cls)->name + ";");
    a->elements.assign((size_t)len, obj(init));
    return (jobjectArray)ref(a);
}

void JNICALL recSetObjectArrayElement(JNIEnv*, jobjectArray array, jsize index, jobject val) {
    obj(array)->elements.at((size_t)index) = obj(val);
}

void JNICALL recDeleteLocalRef(JNIEnv*, jobject) {}

const char* JNICALL recGetStringUTFChars(JNIEnv*, jstring str, jboolean* isCopy) {
    if (isCopy)
        *isCopy = JNI_TRUE;
    return strdup(obj(str)->text.c_str());
}

void JNICALL recReleaseStringUTFChars(JNIEnv*, jstring, const char* chars) {
    free((void*)chars);
}

jthrowable JNICALL recExceptionOccurred(JNIEnv*) {
    return (jthrowable)ref(pending);
}

void JNICALL recExceptionDescribe(JNIEnv*) {
    if (!pending)
        return;
    record("ExceptionDescribe %s", pending->name.c_str());
    fprintf(stderr, "Exception in thread \"main\" %s: %s\n", pending->name.c_str(),
            pending->text.c_str());
    pending = nullptr;
}

jint JNICALL recDetachCurrentThread(JavaVM*) {
    record("DetachCurrentThread");
    return simulating("detach-fails") ? JNI_ERR : JNI_OK;
}

jint JNICALL recDestroyJavaVM(JavaVM*) {
    record("DestroyJavaVM");
    return JNI_OK;
}

// ---------------------------------------------------------------------------------------
// Function tables: every slot that is not played aborts with its number.

template <int Slot> void JNICALL unplayed() {
    fprintf(stderr, "recvm: JNI function slot %d is not played\n", Slot);
    abort();
}

template <size_t... Slots> void fillUnplayed(void** slots, std::index_sequence<Slots...>) {
    ((slots[Slots] = reinterpret_cast<void*>(&unplayed<(int)Slots>)), ...);
}

JNINativeInterface_ functions;
JNIInvokeInterface_ invokeFunctions;
JNIEnv_ envRecord;
JavaVM_ vmRecord;

void setUpTables() {
    constexpr size_t nativeSlots = sizeof(JNINativeInterface_) / sizeof(void*);
    constexpr size_t invokeSlots = sizeof(JNIInvokeInterface_) / sizeof(void*);
    fillUnplayed(reinterpret_cast<void**>(&functions), std::make_index_sequence<nativeSlots>());
    fillUnplayed(reinterpret_cast<void**>(&invokeFunctions),
                 std::make_index_sequence<invokeSlots>());
    functions.FindClass = recFindClass;
    functions.GetStaticMethodID = recGetStaticMethodID;
    functions.GetMethodID = recGetMethodID;
    functions.NewObject = recNewObject;
    functions.CallObjectMethod = recCallObjectMethod;
    functions.CallStaticVoidMethod = recCallStaticVoidMethod;
    functions.NewByteArray = recNewByteArray;
    functions.SetByteArrayRegion = recSetByteArrayRegion;
    functions.NewObjectArray = recNewObjectArray;
    functions.SetObjectArrayElement = recSetObjectArrayElement;
    functions.DeleteLocalRef = recDeleteLocalRef;
    functions.GetStringUTFChars = recGetStringUTFChars;
    functions.ReleaseStringUTFChars = recReleaseStringUTFChars;
    functions.ExceptionOccurred = recExceptionOccurred;
    functions.ExceptionDescribe = recExceptionDescribe;
    invokeFunctions.DetachCurrentThread = recDetachCurrentThread;
    invokeFunctions.DestroyJavaVM = recDestroyJavaVM;
    envRecord.functions = &functions;
    vmRecord.functions = &invokeFunctions;
}

void recordEnvironment(const char* name) {
    const char* value = getenv(name);
    record("env %s=%s", name, value ? value : "(unset)");
}

} // namespace

RECVM_EXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
    JDK1_1InitArgs* a = static_cast<JDK1_1InitArgs*>(args);
    record("JNI_GetDefaultJavaVMInitArgs version 0x%08lx", (long)a->version);
    if (simulating("no-defaults"))
        return JNI_ERR;
    if (a->version == JNI_VERSION_1_1 && !simulating("no-default-cp")) {
        static std::string classpath;
        const char* cp = getenv("RECVM_DEFAULT_CLASSPATH");
        classpath = cp ? cp : "/recvm/classes";
        a->classpath = classpath.data();
    }
    return JNI_OK;
}

RECVM_EXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** pvm, void** penv, void* args) {
    JavaVMInitArgs* a = static_cast<JavaVMInitArgs*>(args);
    record("JNI_CreateJavaVM version 0x%08lx nOptions %ld ignoreUnrecognized %d", (long)a->version,
           (long)a->nOptions, (int)a->ignoreUnrecognized);
    for (int i = 0; i < a->nOptions; i++)
        record("  option '%s'%s", a->options[i].optionString,
               a->options[i].extraInfo ? " (extraInfo set)" : "");
    recordEnvironment("JAVA_HOME");
    recordEnvironment("JAVADLL");
    recordEnvironment("JVMDLL");
    recordEnvironment("VARDEN_JAVA_COMMAND_LINE");
    if (simulating("create-fails"))
        return JNI_ERR;
    if (simulating("einval"))
        return JNI_EINVAL;
    setUpTables();
    *pvm = &vmRecord;
    *penv = &envRecord;
    return JNI_OK;
}
