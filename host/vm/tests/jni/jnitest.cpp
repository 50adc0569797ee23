// The native half of jnitest.Main: a broad use of the JNI function table, written to pass the
// strict checking of a virtual machine (every exception checked, every resource released).
#include <jni.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

jstring str(JNIEnv *env, const std::string &s) { return env->NewStringUTF(s.c_str()); }

jint registered_impl(JNIEnv *, jclass, jint x) { return x * 2 + 1; }

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM *vm, void *) {
    JNIEnv *env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void **>(&env), JNI_VERSION_1_2) != JNI_OK) return JNI_ERR;
    jclass c = env->FindClass("jnitest/Main");
    if (!c) return JNI_ERR;
    static const JNINativeMethod methods[] = {
        {const_cast<char *>("registered"), const_cast<char *>("(I)I"), reinterpret_cast<void *>(registered_impl)},
    };
    jint rc = env->RegisterNatives(c, methods, 1);
    env->DeleteLocalRef(c);
    return rc == JNI_OK ? JNI_VERSION_1_2 : JNI_ERR;
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_echo(JNIEnv *env, jclass, jstring s) {
    const char *u = env->GetStringUTFChars(s, nullptr);
    if (!u) return nullptr;
    std::string out = std::string("[") + u + "]";
    env->ReleaseStringUTFChars(s, u);
    return str(env, out);
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_reverseChars(JNIEnv *env, jclass, jstring s) {
    jsize n = env->GetStringLength(s);
    const jchar *c = env->GetStringChars(s, nullptr);
    if (!c) return nullptr;
    std::u16string r;
    for (jsize i = n; i-- > 0;) r += char16_t(c[i]);
    env->ReleaseStringChars(s, c);
    return env->NewString(reinterpret_cast<const jchar *>(r.data()), jsize(r.size()));
}

JNIEXPORT jint JNICALL Java_jnitest_Main_utfLength(JNIEnv *env, jclass, jstring s) {
    jsize n = env->GetStringUTFLength(s);
    char buf[64];
    env->GetStringUTFRegion(s, 0, env->GetStringLength(s), buf);
    // the modified UTF-8 has no zero byte inside: NUL is two bytes
    return n * 100 + jint(strlen(buf));
}

JNIEXPORT jint JNICALL Java_jnitest_Main_sumAndScale(JNIEnv *env, jclass, jintArray a, jint mode) {
    jsize n = env->GetArrayLength(a);
    jint *e = env->GetIntArrayElements(a, nullptr);
    if (!e) return -1;
    jint sum = 0;
    for (jsize i = 0; i < n; i++) {
        sum += e[i];
        e[i] *= 10;
    }
    if (mode == 0) {
        env->ReleaseIntArrayElements(a, e, 0);
    } else if (mode == 1) {
        env->ReleaseIntArrayElements(a, e, JNI_COMMIT);  // copied back, still ours
        e[0] = -1;
        env->ReleaseIntArrayElements(a, e, JNI_ABORT);   // freed, not copied again
    } else {
        env->ReleaseIntArrayElements(a, e, JNI_ABORT);
    }
    return sum;
}

JNIEXPORT jlong JNICALL Java_jnitest_Main_sumCritical(JNIEnv *env, jclass, jlongArray a) {
    jsize n = env->GetArrayLength(a);
    jlong *e = static_cast<jlong *>(env->GetPrimitiveArrayCritical(a, nullptr));
    if (!e) return 0;
    jlong sum = 0;
    for (jsize i = 0; i < n; i++) sum += e[i];
    env->ReleasePrimitiveArrayCritical(a, e, JNI_ABORT);
    return sum;
}

JNIEXPORT jbyteArray JNICALL Java_jnitest_Main_makeBytes(JNIEnv *env, jclass, jint n) {
    jbyteArray a = env->NewByteArray(n);
    if (!a) return nullptr;
    jbyte buf[16];
    for (jint i = 0; i < n && i < 16; i++) buf[i] = jbyte(i * 50);
    env->SetByteArrayRegion(a, 0, n, buf);
    return a;
}

JNIEXPORT jdouble JNICALL Java_jnitest_Main_mix(JNIEnv *, jclass, jbyte b, jchar c, jshort s, jint i, jlong l,
                                                jfloat f, jdouble d, jboolean z) {
    return double(b) + double(c) + double(s) + double(i) + double(l) + double(f) + d + (z ? 1000000.0 : 0.0);
}

JNIEXPORT jfloat JNICALL Java_jnitest_Main_half(JNIEnv *, jclass, jfloat f) { return f / 2; }

JNIEXPORT void JNICALL Java_jnitest_Main_throwNew(JNIEnv *env, jclass, jstring cls, jstring msg) {
    const char *c = env->GetStringUTFChars(cls, nullptr);
    if (!c) return;
    const char *m = env->GetStringUTFChars(msg, nullptr);
    if (!m) {
        env->ReleaseStringUTFChars(cls, c);
        return;
    }
    jclass k = env->FindClass(c);
    if (k) {
        env->ThrowNew(k, m);
        env->DeleteLocalRef(k);
    }
    // a missing class leaves its NoClassDefFoundError pending
    env->ReleaseStringUTFChars(msg, m);
    env->ReleaseStringUTFChars(cls, c);
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_catchFromJava(JNIEnv *env, jclass self, jint which) {
    jmethodID thrower = env->GetStaticMethodID(self, "thrower", "(I)I");
    if (!thrower) return nullptr;
    jint r = env->CallStaticIntMethod(self, thrower, which);
    jthrowable t = env->ExceptionOccurred();
    if (!t) return str(env, "returned " + std::to_string(r));
    env->ExceptionClear();
    jclass tc = env->GetObjectClass(t);
    jmethodID toString = env->GetMethodID(tc, "toString", "()Ljava/lang/String;");
    jstring text = static_cast<jstring>(env->CallObjectMethod(t, toString));
    if (env->ExceptionCheck()) return nullptr;
    const char *u = env->GetStringUTFChars(text, nullptr);
    std::string out = std::string("caught ") + (u ? u : "?");
    if (u) env->ReleaseStringUTFChars(text, u);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(tc);
    env->DeleteLocalRef(t);
    return str(env, out);
}

JNIEXPORT jint JNICALL Java_jnitest_Main_callbacks(JNIEnv *env, jobject self, jobject target, jint x) {
    jclass base = env->FindClass("jnitest/Main$Base");
    if (!base) return -1;
    jmethodID twice = env->GetMethodID(base, "twice", "(I)I");
    if (!twice) return -1;
    jint v = env->CallIntMethod(target, twice, x);                      // virtual: the override
    if (env->ExceptionCheck()) return -1;
    jint nv = env->CallNonvirtualIntMethod(target, base, twice, x);    // the base method
    if (env->ExceptionCheck()) return -1;
    jvalue arg;
    arg.i = x + 1;
    jint va = env->CallIntMethodA(target, twice, &arg);
    if (env->ExceptionCheck()) return -1;
    jclass mine = env->GetObjectClass(self);
    jfieldID counter = env->GetFieldID(mine, "counter", "I");
    jfieldID label = env->GetFieldID(mine, "label", "Ljava/lang/String;");
    if (!counter || !label) return -1;
    env->SetIntField(self, counter, env->GetIntField(self, counter) + v);
    jstring old = static_cast<jstring>(env->GetObjectField(self, label));
    jmethodID describe = env->GetStaticMethodID(mine, "describe", "(Ljava/lang/Object;)Ljava/lang/String;");
    if (!describe) return -1;
    jobject d = env->CallStaticObjectMethod(mine, describe, old);
    if (env->ExceptionCheck()) return -1;
    env->SetObjectField(self, label, d);
    env->DeleteLocalRef(d);
    env->DeleteLocalRef(old);
    env->DeleteLocalRef(mine);
    env->DeleteLocalRef(base);
    return v * 10000 + nv * 100 + va;
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_globalRefs(JNIEnv *env, jclass, jobject o) {
    static jobject kept;
    static jweak weak;
    if (!kept) {
        kept = env->NewGlobalRef(o);
        weak = env->NewWeakGlobalRef(o);
    }
    // garbage: the global reference must keep the object alive
    jclass sys = env->FindClass("java/lang/System");
    jmethodID gc = env->GetStaticMethodID(sys, "gc", "()V");
    for (int i = 0; i < 3; i++) {
        jbyteArray junk = env->NewByteArray(100000);
        env->DeleteLocalRef(junk);
        env->CallStaticVoidMethod(sys, gc);
        if (env->ExceptionCheck()) return nullptr;
    }
    env->DeleteLocalRef(sys);
    std::string out;
    out += env->IsSameObject(kept, o) ? "same" : "different";
    out += env->IsSameObject(weak, nullptr) ? " weak-cleared" : " weak-alive";
    jobject local = env->NewLocalRef(weak);
    out += env->IsSameObject(local, o) ? " local-same" : " local-different";
    out += env->GetObjectRefType(kept) == JNIGlobalRefType ? " global" : " ?";
    out += env->GetObjectRefType(weak) == JNIWeakGlobalRefType ? " weak" : " ?";
    out += env->GetObjectRefType(local) == JNILocalRefType ? " local" : " ?";
    env->DeleteLocalRef(local);
    const char *u = env->GetStringUTFChars(static_cast<jstring>(kept), nullptr);
    out += std::string(" ") + (u ? u : "?");
    if (u) env->ReleaseStringUTFChars(static_cast<jstring>(kept), u);
    env->DeleteWeakGlobalRef(weak);
    env->DeleteGlobalRef(kept);
    kept = nullptr;
    return str(env, out);
}

JNIEXPORT jint JNICALL Java_jnitest_Main_localFrames(JNIEnv *env, jclass, jint n) {
    if (env->EnsureLocalCapacity(n + 4) != JNI_OK) return -1;
    jint total = 0;
    for (jint round = 0; round < 5; round++) {
        if (env->PushLocalFrame(n + 2) != JNI_OK) return -1;
        jstring last = nullptr;
        for (jint i = 0; i < n; i++) last = str(env, std::to_string(round * 1000 + i));
        jobject kept = env->PopLocalFrame(last);   // only the last string survives, as a new local
        const char *u = env->GetStringUTFChars(static_cast<jstring>(kept), nullptr);
        if (!u) return -1;
        total += atoi(u);
        env->ReleaseStringUTFChars(static_cast<jstring>(kept), u);
        env->DeleteLocalRef(kept);
    }
    return total;
}

JNIEXPORT jobjectArray JNICALL Java_jnitest_Main_split(JNIEnv *env, jclass, jstring s, jchar sep) {
    const char *u = env->GetStringUTFChars(s, nullptr);
    if (!u) return nullptr;
    std::string text = u;
    env->ReleaseStringUTFChars(s, u);
    int parts = 1;
    for (char ch : text) parts += ch == char(sep);
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    jobjectArray arr = env->NewObjectArray(parts, stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!arr) return nullptr;
    size_t b = 0;
    for (int i = 0; i < parts; i++) {
        size_t e = text.find(char(sep), b);
        if (e == std::string::npos) e = text.size();
        jstring p = str(env, text.substr(b, e - b));
        env->SetObjectArrayElement(arr, i, p);
        env->DeleteLocalRef(p);
        b = e + 1;
    }
    return arr;
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_build(JNIEnv *env, jclass, jstring a, jint b) {
    jclass sbClass = env->FindClass("java/lang/StringBuilder");
    if (!sbClass) return nullptr;
    jmethodID ctor = env->GetMethodID(sbClass, "<init>", "(Ljava/lang/String;)V");
    jmethodID appendI = env->GetMethodID(sbClass, "append", "(I)Ljava/lang/StringBuilder;");
    jmethodID appendC = env->GetMethodID(sbClass, "append", "(C)Ljava/lang/StringBuilder;");
    jmethodID toString = env->GetMethodID(sbClass, "toString", "()Ljava/lang/String;");
    if (!ctor || !appendI || !appendC || !toString) return nullptr;
    jobject sb = env->NewObject(sbClass, ctor, a);
    if (env->ExceptionCheck()) return nullptr;
    jobject r1 = env->CallObjectMethod(sb, appendC, jchar('='));
    if (env->ExceptionCheck()) return nullptr;
    jvalue v;
    v.i = b;
    jobject r2 = env->CallObjectMethodA(sb, appendI, &v);
    if (env->ExceptionCheck()) return nullptr;
    jboolean same = env->IsSameObject(r1, r2);
    jobject text = env->CallObjectMethod(sb, toString);
    if (env->ExceptionCheck()) return nullptr;
    env->DeleteLocalRef(r1);
    env->DeleteLocalRef(r2);
    env->DeleteLocalRef(sb);
    env->DeleteLocalRef(sbClass);
    if (!same) return str(env, "builder changed");
    return static_cast<jstring>(text);
}

JNIEXPORT jboolean JNICALL Java_jnitest_Main_monitor(JNIEnv *env, jclass, jobject o) {
    if (env->MonitorEnter(o) != JNI_OK) return JNI_FALSE;
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID holds = env->GetStaticMethodID(threadClass, "holdsLock", "(Ljava/lang/Object;)Z");
    jboolean held = env->CallStaticBooleanMethod(threadClass, holds, o);
    if (env->ExceptionCheck()) return JNI_FALSE;
    env->DeleteLocalRef(threadClass);
    if (env->MonitorExit(o) != JNI_OK) return JNI_FALSE;
    return held;
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_staticFields(JNIEnv *env, jclass self) {
    jfieldID total = env->GetStaticFieldID(self, "total", "J");
    jfieldID name = env->GetStaticFieldID(self, "staticName", "Ljava/lang/String;");
    jfieldID ratio = env->GetStaticFieldID(self, "ratio", "D");
    if (!total || !name || !ratio) return nullptr;
    jlong t = env->GetStaticLongField(self, total);
    env->SetStaticLongField(self, total, t * 1000000000000LL);
    jstring n = static_cast<jstring>(env->GetStaticObjectField(self, name));
    jstring after = str(env, "after");
    env->SetStaticObjectField(self, name, after);
    env->DeleteLocalRef(after);
    env->SetStaticDoubleField(self, ratio, env->GetStaticDoubleField(self, ratio) * 3);
    const char *u = env->GetStringUTFChars(n, nullptr);
    std::string out = std::to_string(t) + " " + (u ? u : "?");
    if (u) env->ReleaseStringUTFChars(n, u);
    env->DeleteLocalRef(n);
    jfieldID missing = env->GetStaticFieldID(self, "missing", "I");
    if (!missing && env->ExceptionCheck()) {
        env->ExceptionClear();
        out += " (no field 'missing')";
    }
    return str(env, out);
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_classes(JNIEnv *env, jclass, jobject o) {
    jclass c = env->GetObjectClass(o);
    jclass super = env->GetSuperclass(c);
    jclass objectClass = env->FindClass("java/lang/Object");
    jclass charSeq = env->FindClass("java/lang/CharSequence");
    jclass base = env->FindClass("jnitest/Main$Base");
    if (!objectClass || !charSeq || !base) return nullptr;
    std::string out;
    out += env->IsInstanceOf(o, charSeq) ? "CharSequence" : "not-CharSequence";
    out += env->IsInstanceOf(o, base) ? " Base" : " not-Base";
    out += env->IsAssignableFrom(c, objectClass) ? " to-Object" : " ?";
    out += env->IsAssignableFrom(objectClass, c) ? " from-Object?" : "";
    out += env->IsSameObject(super, objectClass) ? " super-Object" : " super-other";
    jclass top = env->GetSuperclass(objectClass);
    out += top ? " Object-has-super" : " Object-top";
    env->DeleteLocalRef(objectClass);
    env->DeleteLocalRef(charSeq);
    env->DeleteLocalRef(base);
    env->DeleteLocalRef(super);
    env->DeleteLocalRef(c);
    return str(env, out);
}

JNIEXPORT void JNICALL Java_jnitest_Main_throwBack(JNIEnv *env, jclass, jthrowable t) { env->Throw(t); }

JNIEXPORT jstring JNICALL Java_jnitest_Main_overloaded__I(JNIEnv *env, jclass, jint x) {
    return str(env, "int " + std::to_string(x));
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_overloaded__Ljava_lang_String_2(JNIEnv *env, jclass, jstring s) {
    const char *u = env->GetStringUTFChars(s, nullptr);
    std::string out = std::string("String ") + (u ? u : "?");
    if (u) env->ReleaseStringUTFChars(s, u);
    return str(env, out);
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_under_1score_00024dollar(JNIEnv *env, jclass) {
    return str(env, "under_score$dollar");
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_regions(JNIEnv *env, jclass, jcharArray c, jdoubleArray d) {
    jchar two[2];
    env->GetCharArrayRegion(c, 1, 2, two);
    jchar up[2] = {jchar(two[0] - 32), jchar(two[1] - 32)};
    env->SetCharArrayRegion(c, 1, 2, up);
    jdouble *e = env->GetDoubleArrayElements(d, nullptr);
    if (!e) return nullptr;
    e[2] = e[0] + e[1] + 0.5;
    env->ReleaseDoubleArrayElements(d, e, 0);
    jchar out[2];
    env->GetCharArrayRegion(c, 3, 2, out);   // out of bounds: the exception is the answer
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return str(env, "bounds checked");
    }
    return str(env, "no bounds check");
}

JNIEXPORT jstring JNICALL Java_jnitest_Main_smallFields(JNIEnv *env, jobject self) {
    jclass c = env->GetObjectClass(self);
    jfieldID b = env->GetFieldID(c, "b", "B");
    jfieldID sh = env->GetFieldID(c, "sh", "S");
    jfieldID ch = env->GetFieldID(c, "ch", "C");
    jfieldID flag = env->GetFieldID(c, "flag", "Z");
    jfieldID sb = env->GetStaticFieldID(c, "sb", "B");
    jfieldID sc = env->GetStaticFieldID(c, "sc", "C");
    if (!b || !sh || !ch || !flag || !sb || !sc) return nullptr;
    std::string out = std::to_string(env->GetByteField(self, b)) + " " + std::to_string(env->GetShortField(self, sh)) +
                      " " + std::to_string(env->GetCharField(self, ch)) + " " +
                      (env->GetBooleanField(self, flag) ? "true" : "false") + " " +
                      std::to_string(env->GetStaticByteField(c, sb)) + " " +
                      std::to_string(env->GetStaticCharField(c, sc));
    env->SetByteField(self, b, jbyte(-100));
    env->SetShortField(self, sh, jshort(-30000));
    env->SetCharField(self, ch, jchar(0xE9));
    env->SetBooleanField(self, flag, JNI_TRUE);
    env->SetStaticByteField(c, sb, jbyte(-128));
    env->SetStaticCharField(c, sc, jchar(0xFFFF));
    env->DeleteLocalRef(c);
    return str(env, out);
}

// Stores jbooleans made from ints (2 stays 2 as a jboolean, 0x1FF becomes 255) into a boolean field
// and a boolean static, and reads them back through the same interface.
JNIEXPORT jstring JNICALL Java_jnitest_Main_wideBooleans(JNIEnv *env, jobject self, jint instance, jint statically) {
    jclass c = env->GetObjectClass(self);
    jfieldID flag = env->GetFieldID(c, "flag", "Z");
    jfieldID sflag = env->GetStaticFieldID(c, "sflag", "Z");
    if (!flag || !sflag) return nullptr;
    env->SetBooleanField(self, flag, jboolean(instance));
    env->SetStaticBooleanField(c, sflag, jboolean(statically));
    std::string out = std::to_string(env->GetBooleanField(self, flag)) + " " +
                      std::to_string(env->GetStaticBooleanField(c, sflag));
    env->DeleteLocalRef(c);
    return str(env, out);
}

} // extern "C"
