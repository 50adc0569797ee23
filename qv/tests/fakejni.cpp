#include "fakejni.h"

#include <cstdarg>

namespace {

jclass JNICALL findClass(JNIEnv* e, const char* name) {
    FakeJni& f = FakeJni::of(e);
    for (auto& k : f.knownClasses)
        if (k == name)
            return reinterpret_cast<jclass>(const_cast<char*>(k.c_str()));
    f.pending = true;
    return nullptr;
}
jint JNICALL throwNew(JNIEnv* e, jclass cls, const char* msg) {
    FakeJni::of(e).log.push_back(std::string("throw ") + reinterpret_cast<const char*>(cls) + ": " + msg);
    FakeJni::of(e).pending = true;
    return 0;
}
void JNICALL deleteLocalRef(JNIEnv*, jobject) {}
jfieldID JNICALL getFieldID(JNIEnv*, jclass, const char* name, const char*) {
    return reinterpret_cast<jfieldID>(const_cast<char*>(name));
}
void JNICALL exceptionClear(JNIEnv* e) { FakeJni::of(e).pending = false; }
jboolean JNICALL exceptionCheck(JNIEnv* e) { return FakeJni::of(e).pending; }
jmethodID JNICALL getMethodID(JNIEnv*, jclass, const char* name, const char*) {
    return reinterpret_cast<jmethodID>(const_cast<char*>(name));
}
jobject JNICALL newObjectV(JNIEnv*, jclass cls, jmethodID, va_list) { return reinterpret_cast<jobject>(cls); }
jobject JNICALL newGlobalRef(JNIEnv* e, jobject o) {
    FakeJni::of(e).globals++;
    return o;
}
void JNICALL deleteGlobalRef(JNIEnv* e, jobject) { FakeJni::of(e).globals--; }
jint JNICALL monitorEnter(JNIEnv* e, jobject) { return FakeJni::of(e).monitorResult; }
jint JNICALL monitorExit(JNIEnv* e, jobject) { return FakeJni::of(e).monitorResult; }
void JNICALL callVoidMethodV(JNIEnv* e, jobject obj, jmethodID m, va_list ap) {
    FakeJni& f = FakeJni::of(e);
    std::string name = reinterpret_cast<const char*>(m);
    int n = name == "beginSubpath" || name == "appendLine" ? 2 : name == "appendQuadratic" ? 4
          : name == "appendCubic" ? 6 : 0;
    std::string line = std::string(reinterpret_cast<const char*>(obj)) + "." + name;
    for (int i = 0; i < n; i++)
        line += " " + std::to_string(static_cast<float>(va_arg(ap, double))).substr(0, 4);
    f.log.push_back(line);
    if (name == f.throwAt)
        f.pending = true;
}
void JNICALL callVoidMethod(JNIEnv* e, jobject obj, jmethodID m, ...) {
    va_list ap;
    va_start(ap, m);
    callVoidMethodV(e, obj, m, ap);
    va_end(ap);
}

}  // namespace

FakeJni::FakeJni() {
    table.FindClass = findClass;
    table.ThrowNew = throwNew;
    table.GetFieldID = getFieldID;
    table.DeleteLocalRef = deleteLocalRef;
    table.ExceptionClear = exceptionClear;
    table.ExceptionCheck = exceptionCheck;
    table.GetMethodID = getMethodID;
    table.NewObjectV = newObjectV;
    table.NewGlobalRef = newGlobalRef;
    table.DeleteGlobalRef = deleteGlobalRef;
    table.MonitorEnter = monitorEnter;
    table.MonitorExit = monitorExit;
    table.CallVoidMethod = callVoidMethod;
    table.CallVoidMethodV = callVoidMethodV;
    env.functions = &table;
}

