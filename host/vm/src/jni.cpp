// The JNI function table of the host virtual machine, its references (local frames, global and
// weak global references), and the binding and calling of native methods in JNI libraries.
//
// A reference is the address of a slot holding the object. Local slots belong to the thread (a
// stack of frames: one per native-method call plus those of PushLocalFrame); global slots to the
// process. The heap does not move objects, so the critical and string-critical functions hand out
// the object's own storage.
#include "jni_impl.h"
#include "threads.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <pthread.h>
#include <unordered_map>
#include <unistd.h>

namespace vm {

jint (*jni_vfprintf_hook)(FILE *, const char *, va_list);
void (*jni_exit_hook)(jint);
void (*jni_abort_hook)();

// Messages of the virtual machine, through the vfprintf hook when one was given.
void jni_message(const char *fmt, ...) {
    va_list va;
    va_start(va, fmt);
    fflush(stderr);
    if (jni_vfprintf_hook) {
        jni_vfprintf_hook(stderr, fmt, va);
    } else {
        vfprintf(stderr, fmt, va);
    }
    va_end(va);
}

namespace {

// ----- reference slots ------------------------------------------------------------------------

constexpr uint32_t CHUNK = 256;

// Slots live in chunks that are never freed (an empty slot holds null); the collector reaches
// them through jni_mark_roots and jni_process_weak.
HObject **new_chunk() {
    HObject **c = static_cast<HObject **>(calloc(CHUNK, sizeof(HObject *)));
    if (!c) fatal("out of memory for JNI references");
    return c;
}

enum RefKind : uint8_t { REF_LOCAL = 1, REF_GLOBAL = 2, REF_WEAK = 3 };

struct LocalFrame {
    uint32_t start;     // first slot of the frame
    uint32_t capacity;  // slots the frame may use without EnsureLocalCapacity
};

struct JniThread {
    std::vector<HObject **> chunks;
    uint32_t top = 0;                 // next free local slot
    std::vector<LocalFrame> frames;   // frames[0] is the base frame of the thread
    std::unordered_map<void *, void *> critical; // critical pointers handed out
};

JniThread *jt(ExecEnv *ee) { return static_cast<JniThread *>(ee->local_frame); }

HObject **local_slot(JniThread *t, uint32_t i) { return &t->chunks[i / CHUNK][i % CHUNK]; }

jobject new_local(ExecEnv *ee, HObject *o) {
    if (!o) return nullptr;
    JniThread *t = jt(ee);
    if (t->top / CHUNK >= t->chunks.size()) t->chunks.push_back(new_chunk());
    HObject **s = local_slot(t, t->top++);
    *s = o;
    return reinterpret_cast<jobject>(s);
}

bool is_local_slot(JniThread *t, void *p, uint32_t *index) {
    for (uint32_t c = 0; c < t->chunks.size(); c++) {
        HObject **b = t->chunks[c];
        if (p >= b && p < b + CHUNK) {
            uint32_t i = c * CHUNK + uint32_t(static_cast<HObject **>(p) - b);
            if (i < t->top) {
                if (index) *index = i;
                return true;
            }
        }
    }
    return false;
}

void push_frame(JniThread *t, uint32_t capacity) { t->frames.push_back({t->top, capacity}); }

void pop_frame(JniThread *t) {
    LocalFrame f = t->frames.back();
    t->frames.pop_back();
    for (uint32_t i = f.start; i < t->top; i++) *local_slot(t, i) = nullptr;
    t->top = f.start;
}

struct GlobalTable {
    std::mutex lock;
    std::vector<HObject **> chunks;
    std::vector<HObject **> free_slots;
};
GlobalTable globals, weaks;

jobject new_global(GlobalTable &g, HObject *o) {
    if (!o) return nullptr;
    std::lock_guard<std::mutex> l(g.lock);
    if (g.free_slots.empty()) {
        HObject **c = new_chunk();
        g.chunks.push_back(c);
        for (uint32_t i = CHUNK; i-- > 0;) g.free_slots.push_back(&c[i]);
    }
    HObject **s = g.free_slots.back();
    g.free_slots.pop_back();
    *s = o;
    return reinterpret_cast<jobject>(s);
}

bool in_table(GlobalTable &g, void *p) {
    std::lock_guard<std::mutex> l(g.lock);
    for (HObject **c : g.chunks) {
        if (p >= c && p < c + CHUNK) return true;
    }
    return false;
}

void delete_global(GlobalTable &g, jobject r) {
    if (!r) return;
    std::lock_guard<std::mutex> l(g.lock);
    HObject **s = reinterpret_cast<HObject **>(r);
    *s = nullptr;
    g.free_slots.push_back(s);
}

// ----- helpers --------------------------------------------------------------------------------

inline ExecEnv *EE(JNIEnv *env) { return jni_ee(env); }
inline HObject *D(jobject r) { return jni_deref(r); }
inline ClassClass *CB(jclass c) { return c ? class_from_object(D(c)) : nullptr; }

jclass class_ref(ExecEnv *ee, ClassClass *cb) {
    HObject *o = cb ? class_object(ee, cb) : nullptr;
    return static_cast<jclass>(new_local(ee, o));
}

// Modified UTF-8 (JNI and class files): NUL as C0 80, characters above U+FFFF as surrogate pairs.
std::string to_modified_utf8(const std::u16string &s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (c != 0 && c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string from_modified_utf8(const char *p) {
    std::u16string out;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(p);
    while (*s) {
        unsigned c = *s;
        if (c < 0x80) {
            out += char16_t(c);
            s++;
        } else if ((c & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
            out += char16_t(((c & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else if ((c & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
            out += char16_t(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            s += 3;
        } else if ((c & 0xF8) == 0xF0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80 && (s[3] & 0xC0) == 0x80) {
            // standard 4-byte form accepted as a pair of surrogates
            unsigned cp = ((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
            s += 4;
        } else {
            out += char16_t(0xFFFD);
            s++;
        }
    }
    return out;
}

HObject *string_from_mutf8(ExecEnv *ee, const char *utf) {
    std::u16string u = from_modified_utf8(utf);
    return new_string_chars(ee, reinterpret_cast<const uint16_t *>(u.data()), int32_t(u.size()));
}

// Class names in JNI use slashes; FindClass also accepts array descriptors.
std::string internal_name(const char *name) { return name; }

HObject *new_throwable(ExecEnv *ee, ClassClass *cb, const char *mutf8Message) {
    if (!init_class(ee, cb)) return nullptr;
    HObject *exc = alloc_object(ee, cb);
    if (!exc) return nullptr;
    HObject *msg = nullptr;
    if (mutf8Message) {
        msg = string_from_mutf8(ee, mutf8Message);
        if (!msg) return nullptr;
    }
    MethodBlock *ctor = find_method(cb, "<init>", mutf8Message ? "(Ljava/lang/String;)V" : "()V", false);
    if (!ctor && !mutf8Message) {
        ctor = find_method(cb, "<init>", "(Ljava/lang/String;)V", false);
    }
    if (!ctor) {
        throw_newf(ee, "java/lang/NoSuchMethodError", "%s.<init>(Ljava/lang/String;)V", java_name(cb->name).c_str());
        return nullptr;
    }
    uint32_t a[2] = {reinterpret_cast<uint32_t>(exc), reinterpret_cast<uint32_t>(msg)};
    uint64_t r;
    if (!call_method(ee, ctor, a, &r)) return nullptr;
    return exc;
}

void throw_npe(ExecEnv *ee, const char *what) { throw_new(ee, "java/lang/NullPointerException", what); }

// ----- calls ----------------------------------------------------------------------------------

enum class ArgSrc { VA, ARR };

// Converts the arguments of a call (a va_list or a jvalue array) to argument words.
bool build_args(ExecEnv *ee, MethodBlock *mb, HObject *self, ArgSrc src, va_list *va, const jvalue *arr,
                std::vector<uint32_t> &w) {
    if (self) w.push_back(reinterpret_cast<uint32_t>(self));
    const char *p = mb->member.signature + 1;
    int i = 0;
    while (*p && *p != ')') {
        char t = *p;
        jvalue v;
        if (src == ArgSrc::ARR) {
            v = arr[i];
        } else {
            switch (t) {
            case 'J': v.j = va_arg(*va, jlong); break;
            case 'F': v.f = jfloat(va_arg(*va, jdouble)); break;
            case 'D': v.d = va_arg(*va, jdouble); break;
            case 'L': case '[': v.l = va_arg(*va, jobject); break;
            case 'Z': v.z = jboolean(va_arg(*va, int)); break;
            case 'B': v.b = jbyte(va_arg(*va, int)); break;
            case 'C': v.c = jchar(va_arg(*va, int)); break;
            case 'S': v.s = jshort(va_arg(*va, int)); break;
            default: v.i = va_arg(*va, jint); break;
            }
        }
        switch (t) {
        case 'J': case 'D': {
            uint64_t bits;
            memcpy(&bits, &v.j, 8);
            w.push_back(uint32_t(bits));
            w.push_back(uint32_t(bits >> 32));
            break;
        }
        case 'F': { uint32_t b; memcpy(&b, &v.f, 4); w.push_back(b); break; }
        case 'Z': w.push_back(v.z ? 1 : 0); break;
        case 'B': w.push_back(uint32_t(int32_t(v.b))); break;
        case 'C': w.push_back(v.c); break;
        case 'S': w.push_back(uint32_t(int32_t(v.s))); break;
        case 'I': w.push_back(uint32_t(v.i)); break;
        default: w.push_back(reinterpret_cast<uint32_t>(D(v.l))); break;
        }
        while (*p == '[') p++;
        if (*p == 'L') p = strchr(p, ';');
        p++;
        i++;
    }
    (void)ee;
    return true;
}

enum class Dispatch { VIRTUAL, NONVIRTUAL, STATIC };

MethodBlock *select_target(HObject *obj, MethodBlock *mb, Dispatch d) {
    if (d != Dispatch::VIRTUAL || (mb->member.access & (ACC_PRIVATE | ACC_STATIC)) || mb->member.name[0] == '<') {
        return mb;
    }
    ClassClass *oc = object_class(obj);
    if (mb->member.clazz->access & ACC_INTERFACE) {
        MethodBlock *t = find_interface_target(oc, mb);
        return t ? t : mb;
    }
    if (mb->member.offset && !(oc->access & ACC_INTERFACE) && oc->methodtable) {
        return oc->methodtable->methods[mb->member.offset];
    }
    return mb;
}

// Runs a call; false with the exception pending. `result` receives the raw result words.
bool do_call(JNIEnv *env, jobject self, jclass clazz, jmethodID id, Dispatch d, ArgSrc src, va_list *va,
             const jvalue *arr, uint64_t *result) {
    ExecEnv *ee = EE(env);
    *result = 0;
    if (exception_pending(ee)) {
        // calling with an exception pending is an error of the caller; the call is not made
        return false;
    }
    MethodBlock *mb = reinterpret_cast<MethodBlock *>(id);
    if (!mb) {
        throw_npe(ee, "method ID is null");
        return false;
    }
    HObject *obj = nullptr;
    if (d != Dispatch::STATIC) {
        obj = D(self);
        if (!obj) {
            throw_npe(ee, nullptr);
            return false;
        }
    } else if (!init_class(ee, mb->member.clazz)) {
        return false;
    }
    (void)clazz;
    std::vector<uint32_t> w;
    w.reserve(mb->args_size + 2);
    build_args(ee, mb, obj, src, va, arr, w);
    MethodBlock *target = select_target(obj, mb, d);
    if (!target) {
        throw_newf(ee, "java/lang/AbstractMethodError", "%s.%s%s", java_name(mb->member.clazz->name).c_str(),
                   mb->member.name, mb->member.signature);
        return false;
    }
    return call_method(ee, target, w.data(), result);
}

template <class R> R convert_result(JNIEnv *env, uint64_t r);
template <> jobject convert_result<jobject>(JNIEnv *env, uint64_t r) {
    return new_local(EE(env), reinterpret_cast<HObject *>(uint32_t(r)));
}
template <> jboolean convert_result<jboolean>(JNIEnv *, uint64_t r) { return jboolean(uint32_t(r) & 0xFF); }
template <> jbyte convert_result<jbyte>(JNIEnv *, uint64_t r) { return jbyte(uint32_t(r)); }
template <> jchar convert_result<jchar>(JNIEnv *, uint64_t r) { return jchar(uint32_t(r)); }
template <> jshort convert_result<jshort>(JNIEnv *, uint64_t r) { return jshort(uint32_t(r)); }
template <> jint convert_result<jint>(JNIEnv *, uint64_t r) { return jint(uint32_t(r)); }
template <> jlong convert_result<jlong>(JNIEnv *, uint64_t r) { return jlong(r); }
template <> jfloat convert_result<jfloat>(JNIEnv *, uint64_t r) {
    uint32_t b = uint32_t(r);
    jfloat f;
    memcpy(&f, &b, 4);
    return f;
}
template <> jdouble convert_result<jdouble>(JNIEnv *, uint64_t r) {
    jdouble d;
    memcpy(&d, &r, 8);
    return d;
}

template <class R> R call_v(JNIEnv *env, jobject self, jclass c, jmethodID id, Dispatch d, va_list va) {
    uint64_t r;
    va_list copy;
    va_copy(copy, va);
    bool ok = do_call(env, self, c, id, d, ArgSrc::VA, &copy, nullptr, &r);
    va_end(copy);
    return ok ? convert_result<R>(env, r) : R();
}
template <class R> R call_a(JNIEnv *env, jobject self, jclass c, jmethodID id, Dispatch d, const jvalue *a) {
    uint64_t r;
    return do_call(env, self, c, id, d, ArgSrc::ARR, nullptr, a, &r) ? convert_result<R>(env, r) : R();
}
void callv_v(JNIEnv *env, jobject self, jclass c, jmethodID id, Dispatch d, va_list va) {
    uint64_t r;
    va_list copy;
    va_copy(copy, va);
    do_call(env, self, c, id, d, ArgSrc::VA, &copy, nullptr, &r);
    va_end(copy);
}
void calla_v(JNIEnv *env, jobject self, jclass c, jmethodID id, Dispatch d, const jvalue *a) {
    uint64_t r;
    do_call(env, self, c, id, d, ArgSrc::ARR, nullptr, a, &r);
}

// ----- the table functions --------------------------------------------------------------------

jint JNICALL GetVersion(JNIEnv *) { return JNI_VERSION_1_2; }

jclass JNICALL DefineClass(JNIEnv *env, const char *name, jobject loader, const jbyte *buf, jsize len) {
    ExecEnv *ee = EE(env);
    if (!buf || len < 0) {
        throw_new(ee, "java/lang/ClassFormatError", "no class data");
        return nullptr;
    }
    ClassClass *cb = define_class(ee, name, reinterpret_cast<const uint8_t *>(buf), size_t(len), D(loader),
                                  loader == nullptr);
    return cb ? class_ref(ee, cb) : nullptr;
}

jclass JNICALL FindClass(JNIEnv *env, const char *name) {
    ExecEnv *ee = EE(env);
    if (!name) {
        throw_npe(ee, nullptr);
        return nullptr;
    }
    if (strchr(name, '.')) {
        // class names in JNI use slashes; a dotted name names no class
        throw_new(ee, "java/lang/NoClassDefFoundError", name);
        return nullptr;
    }
    ClassClass *cb = find_class(ee, internal_name(name).c_str());
    if (!cb) return nullptr;
    if (!init_class(ee, cb)) return nullptr;
    return class_ref(ee, cb);
}

jmethodID JNICALL FromReflectedMethod(JNIEnv *env, jobject) {
    throw_new(EE(env), "java/lang/UnsupportedOperationException",
              "this virtual machine has no reflection objects for methods");
    return nullptr;
}
jfieldID JNICALL FromReflectedField(JNIEnv *env, jobject) {
    throw_new(EE(env), "java/lang/UnsupportedOperationException",
              "this virtual machine has no reflection objects for fields");
    return nullptr;
}
jobject JNICALL ToReflectedMethod(JNIEnv *env, jclass, jmethodID, jboolean) {
    throw_new(EE(env), "java/lang/UnsupportedOperationException",
              "this virtual machine has no reflection objects for methods");
    return nullptr;
}
jobject JNICALL ToReflectedField(JNIEnv *env, jclass, jfieldID, jboolean) {
    throw_new(EE(env), "java/lang/UnsupportedOperationException",
              "this virtual machine has no reflection objects for fields");
    return nullptr;
}

jclass JNICALL GetSuperclass(JNIEnv *env, jclass c) {
    ClassClass *cb = CB(c);
    if (!cb || (cb->access & ACC_INTERFACE) || !cb->superclass) return nullptr;
    return class_ref(EE(env), cb->superclass);
}

jboolean JNICALL IsAssignableFrom(JNIEnv *, jclass sub, jclass sup) {
    return is_assignable(CB(sub), CB(sup)) ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL Throw(JNIEnv *env, jthrowable t) {
    HObject *o = D(t);
    if (!o) return JNI_ERR;
    throw_exception(EE(env), o);
    return JNI_OK;
}

jint JNICALL ThrowNew(JNIEnv *env, jclass c, const char *msg) {
    ExecEnv *ee = EE(env);
    ClassClass *cb = CB(c);
    if (!cb) return JNI_ERR;
    HObject *saved = exception_pending(ee) ? exception_clear(ee) : nullptr;
    HObject *exc = new_throwable(ee, cb, msg);
    if (!exc) {
        if (!exception_pending(ee) && saved) throw_exception(ee, saved);
        return JNI_ERR;
    }
    fill_in_stack_trace(ee, exc);
    throw_exception(ee, exc);
    return JNI_OK;
}

jthrowable JNICALL ExceptionOccurred(JNIEnv *env) {
    ExecEnv *ee = EE(env);
    return exception_pending(ee) ? static_cast<jthrowable>(new_local(ee, ee->exception)) : nullptr;
}

void JNICALL ExceptionDescribe(JNIEnv *env) {
    ExecEnv *ee = EE(env);
    if (!exception_pending(ee)) return;
    HObject *exc = exception_clear(ee);
    uint32_t a[1] = {reinterpret_cast<uint32_t>(exc)};
    uint64_t r;
    std::string thread = "main";
    if (ee->thread) {
        uint32_t t[1] = {reinterpret_cast<uint32_t>(ee->thread)};
        if (call_virtual(ee, ee->thread, "getName", "()Ljava/lang/String;", t, &r) && uint32_t(r)) {
            thread = string_to_utf8(reinterpret_cast<HObject *>(uint32_t(r)));
        }
        exception_clear(ee);
    }
    jni_message("Exception ");
    jni_message("in thread \"%s\" ", thread.c_str());
    if (!call_virtual(ee, exc, "printStackTrace", "()V", a, &r)) {
        exception_clear(ee);
        fprintf(stderr, "%s\n", java_name(object_class(exc)->name).c_str());
    }
}

void JNICALL ExceptionClear(JNIEnv *env) { exception_clear(EE(env)); }

void JNICALL FatalError(JNIEnv *, const char *msg) {
    fprintf(stderr, "FATAL ERROR in native method: %s\n", msg ? msg : "");
    fflush(stderr);
    if (jni_abort_hook) jni_abort_hook();
    abort();
}

jint JNICALL PushLocalFrame(JNIEnv *env, jint capacity) {
    ExecEnv *ee = EE(env);
    if (capacity < 0) return JNI_ERR;
    push_frame(jt(ee), uint32_t(capacity));
    return JNI_OK;
}

jobject JNICALL PopLocalFrame(JNIEnv *env, jobject result) {
    ExecEnv *ee = EE(env);
    JniThread *t = jt(ee);
    HObject *o = D(result);
    if (t->frames.size() > 1) {
        pop_frame(t);
    }
    return new_local(ee, o);
}

jobject JNICALL NewGlobalRef(JNIEnv *, jobject r) { return new_global(globals, D(r)); }
void JNICALL DeleteGlobalRef(JNIEnv *, jobject r) {
    if (r && in_table(globals, r)) delete_global(globals, r);
}

void JNICALL DeleteLocalRef(JNIEnv *env, jobject r) {
    JniThread *t = jt(EE(env));
    uint32_t i;
    if (r && is_local_slot(t, r, &i)) {
        *local_slot(t, i) = nullptr;
        if (i + 1 == t->top && i >= t->frames.back().start) t->top = i;
    }
}

jboolean JNICALL IsSameObject(JNIEnv *, jobject a, jobject b) { return D(a) == D(b) ? JNI_TRUE : JNI_FALSE; }

jobject JNICALL NewLocalRef(JNIEnv *env, jobject r) { return new_local(EE(env), D(r)); }

jint JNICALL EnsureLocalCapacity(JNIEnv *env, jint capacity) {
    if (capacity < 0) return JNI_ERR;
    JniThread *t = jt(EE(env));
    uint32_t need = t->top + uint32_t(capacity);
    while (need > t->chunks.size() * CHUNK) t->chunks.push_back(new_chunk());
    if (t->frames.back().capacity < uint32_t(capacity)) t->frames.back().capacity = uint32_t(capacity);
    return JNI_OK;
}

jobject JNICALL AllocObject(JNIEnv *env, jclass c) {
    ExecEnv *ee = EE(env);
    ClassClass *cb = CB(c);
    if (!cb) {
        throw_npe(ee, nullptr);
        return nullptr;
    }
    if (cb->access & (ACC_INTERFACE | ACC_ABSTRACT)) {
        throw_new(ee, "java/lang/InstantiationException", java_name(cb->name).c_str());
        return nullptr;
    }
    if (!init_class(ee, cb)) return nullptr;
    return new_local(ee, alloc_object(ee, cb));
}

jobject new_object(JNIEnv *env, jclass c, jmethodID id, ArgSrc src, va_list *va, const jvalue *arr) {
    jobject o = AllocObject(env, c);
    if (!o) return nullptr;
    uint64_t r;
    if (!do_call(env, o, c, id, Dispatch::NONVIRTUAL, src, va, arr, &r)) {
        DeleteLocalRef(env, o);
        return nullptr;
    }
    return o;
}

jobject JNICALL NewObjectV(JNIEnv *env, jclass c, jmethodID id, va_list va) {
    va_list copy;
    va_copy(copy, va);
    jobject o = new_object(env, c, id, ArgSrc::VA, &copy, nullptr);
    va_end(copy);
    return o;
}
jobject JNICALL NewObject(JNIEnv *env, jclass c, jmethodID id, ...) {
    va_list va;
    va_start(va, id);
    jobject o = new_object(env, c, id, ArgSrc::VA, &va, nullptr);
    va_end(va);
    return o;
}
jobject JNICALL NewObjectA(JNIEnv *env, jclass c, jmethodID id, const jvalue *a) {
    return new_object(env, c, id, ArgSrc::ARR, nullptr, a);
}

jclass JNICALL GetObjectClass(JNIEnv *env, jobject o) {
    ExecEnv *ee = EE(env);
    HObject *h = D(o);
    if (!h) {
        throw_npe(ee, nullptr);
        return nullptr;
    }
    return class_ref(ee, object_class(h));
}

jboolean JNICALL IsInstanceOf(JNIEnv *, jobject o, jclass c) {
    HObject *h = D(o);
    return (!h || is_instance_of(h, CB(c))) ? JNI_TRUE : JNI_FALSE;
}

jmethodID get_method_id(JNIEnv *env, jclass c, const char *name, const char *sig, bool isStatic) {
    ExecEnv *ee = EE(env);
    ClassClass *cb = CB(c);
    if (!cb || !name || !sig) {
        throw_npe(ee, nullptr);
        return nullptr;
    }
    if (!init_class(ee, cb)) return nullptr;
    MethodBlock *mb = nullptr;
    if (!strcmp(name, "<init>") || !strcmp(name, "<clinit>")) {
        mb = find_method(cb, name, sig, false);
    } else {
        mb = find_method(cb, name, sig, true);
    }
    if (mb && bool(mb->member.access & ACC_STATIC) != isStatic) mb = nullptr;
    if (!mb) {
        throw_new(ee, "java/lang/NoSuchMethodError", name);
        return nullptr;
    }
    return reinterpret_cast<jmethodID>(mb);
}

jmethodID JNICALL GetMethodID(JNIEnv *env, jclass c, const char *name, const char *sig) {
    return get_method_id(env, c, name, sig, false);
}
jmethodID JNICALL GetStaticMethodID(JNIEnv *env, jclass c, const char *name, const char *sig) {
    return get_method_id(env, c, name, sig, true);
}

// Call<Type>Method, CallNonvirtual<Type>Method and CallStatic<Type>Method in their three forms.
#define CALL_FAMILY(Type, R)                                                                                  \
    R JNICALL Call##Type##MethodV(JNIEnv *env, jobject o, jmethodID id, va_list va) {                         \
        return call_v<R>(env, o, nullptr, id, Dispatch::VIRTUAL, va);                                        \
    }                                                                                                         \
    R JNICALL Call##Type##Method(JNIEnv *env, jobject o, jmethodID id, ...) {                                 \
        va_list va;                                                                                           \
        va_start(va, id);                                                                                     \
        R r = call_v<R>(env, o, nullptr, id, Dispatch::VIRTUAL, va);                                         \
        va_end(va);                                                                                           \
        return r;                                                                                             \
    }                                                                                                         \
    R JNICALL Call##Type##MethodA(JNIEnv *env, jobject o, jmethodID id, const jvalue *a) {                    \
        return call_a<R>(env, o, nullptr, id, Dispatch::VIRTUAL, a);                                         \
    }                                                                                                         \
    R JNICALL CallNonvirtual##Type##MethodV(JNIEnv *env, jobject o, jclass c, jmethodID id, va_list va) {     \
        return call_v<R>(env, o, c, id, Dispatch::NONVIRTUAL, va);                                           \
    }                                                                                                         \
    R JNICALL CallNonvirtual##Type##Method(JNIEnv *env, jobject o, jclass c, jmethodID id, ...) {             \
        va_list va;                                                                                           \
        va_start(va, id);                                                                                     \
        R r = call_v<R>(env, o, c, id, Dispatch::NONVIRTUAL, va);                                            \
        va_end(va);                                                                                           \
        return r;                                                                                             \
    }                                                                                                         \
    R JNICALL CallNonvirtual##Type##MethodA(JNIEnv *env, jobject o, jclass c, jmethodID id, const jvalue *a) { \
        return call_a<R>(env, o, c, id, Dispatch::NONVIRTUAL, a);                                            \
    }                                                                                                         \
    R JNICALL CallStatic##Type##MethodV(JNIEnv *env, jclass c, jmethodID id, va_list va) {                    \
        return call_v<R>(env, nullptr, c, id, Dispatch::STATIC, va);                                         \
    }                                                                                                         \
    R JNICALL CallStatic##Type##Method(JNIEnv *env, jclass c, jmethodID id, ...) {                            \
        va_list va;                                                                                           \
        va_start(va, id);                                                                                     \
        R r = call_v<R>(env, nullptr, c, id, Dispatch::STATIC, va);                                          \
        va_end(va);                                                                                           \
        return r;                                                                                             \
    }                                                                                                         \
    R JNICALL CallStatic##Type##MethodA(JNIEnv *env, jclass c, jmethodID id, const jvalue *a) {               \
        return call_a<R>(env, nullptr, c, id, Dispatch::STATIC, a);                                          \
    }

CALL_FAMILY(Object, jobject)
CALL_FAMILY(Boolean, jboolean)
CALL_FAMILY(Byte, jbyte)
CALL_FAMILY(Char, jchar)
CALL_FAMILY(Short, jshort)
CALL_FAMILY(Int, jint)
CALL_FAMILY(Long, jlong)
CALL_FAMILY(Float, jfloat)
CALL_FAMILY(Double, jdouble)

void JNICALL CallVoidMethodV(JNIEnv *env, jobject o, jmethodID id, va_list va) {
    callv_v(env, o, nullptr, id, Dispatch::VIRTUAL, va);
}
void JNICALL CallVoidMethod(JNIEnv *env, jobject o, jmethodID id, ...) {
    va_list va;
    va_start(va, id);
    callv_v(env, o, nullptr, id, Dispatch::VIRTUAL, va);
    va_end(va);
}
void JNICALL CallVoidMethodA(JNIEnv *env, jobject o, jmethodID id, const jvalue *a) {
    calla_v(env, o, nullptr, id, Dispatch::VIRTUAL, a);
}
void JNICALL CallNonvirtualVoidMethodV(JNIEnv *env, jobject o, jclass c, jmethodID id, va_list va) {
    callv_v(env, o, c, id, Dispatch::NONVIRTUAL, va);
}
void JNICALL CallNonvirtualVoidMethod(JNIEnv *env, jobject o, jclass c, jmethodID id, ...) {
    va_list va;
    va_start(va, id);
    callv_v(env, o, c, id, Dispatch::NONVIRTUAL, va);
    va_end(va);
}
void JNICALL CallNonvirtualVoidMethodA(JNIEnv *env, jobject o, jclass c, jmethodID id, const jvalue *a) {
    calla_v(env, o, c, id, Dispatch::NONVIRTUAL, a);
}
void JNICALL CallStaticVoidMethodV(JNIEnv *env, jclass c, jmethodID id, va_list va) {
    callv_v(env, nullptr, c, id, Dispatch::STATIC, va);
}
void JNICALL CallStaticVoidMethod(JNIEnv *env, jclass c, jmethodID id, ...) {
    va_list va;
    va_start(va, id);
    callv_v(env, nullptr, c, id, Dispatch::STATIC, va);
    va_end(va);
}
void JNICALL CallStaticVoidMethodA(JNIEnv *env, jclass c, jmethodID id, const jvalue *a) {
    calla_v(env, nullptr, c, id, Dispatch::STATIC, a);
}

// ----- fields ---------------------------------------------------------------------------------

jfieldID get_field_id(JNIEnv *env, jclass c, const char *name, const char *sig, bool isStatic) {
    ExecEnv *ee = EE(env);
    ClassClass *cb = CB(c);
    if (!cb || !name || !sig) {
        throw_npe(ee, nullptr);
        return nullptr;
    }
    if (!init_class(ee, cb)) return nullptr;
    FieldBlock *fb = find_field(cb, name, sig);
    if (fb && bool(fb->access & ACC_STATIC) != isStatic) fb = nullptr;
    if (!fb) {
        throw_new(ee, "java/lang/NoSuchFieldError", name);
        return nullptr;
    }
    return reinterpret_cast<jfieldID>(fb);
}
jfieldID JNICALL GetFieldID(JNIEnv *env, jclass c, const char *n, const char *s) { return get_field_id(env, c, n, s, false); }
jfieldID JNICALL GetStaticFieldID(JNIEnv *env, jclass c, const char *n, const char *s) {
    return get_field_id(env, c, n, s, true);
}

// Every field takes a 32-bit slot (64-bit for long and double) holding the value in its
// operand-stack form: boolean, byte, char and short are widened to int.
void *instance_slot(jobject o, jfieldID id) { return &field_at<uint32_t>(D(o), reinterpret_cast<FieldBlock *>(id)->offset); }
void *static_slot(jfieldID id) { return reinterpret_cast<FieldBlock *>(id)->nonshared_static; }
template <class T> T load(const void *p) {
    if constexpr (sizeof(T) < 4) {
        return T(*static_cast<const int32_t *>(p));
    } else {
        T v;
        memcpy(&v, p, sizeof(T));
        return v;
    }
}
// A boolean slot keeps the low bit of the jboolean given (2 stores false, as a putfield would).
template <class T> void store(void *p, jfieldID id, T v) {
    if constexpr (sizeof(T) < 4) {
        *static_cast<uint32_t *>(p) = field_value(reinterpret_cast<FieldBlock *>(id)->signature, uint32_t(int32_t(v)));
    } else {
        memcpy(p, &v, sizeof(T));
    }
}

jobject JNICALL GetObjectField(JNIEnv *env, jobject o, jfieldID id) {
    return new_local(EE(env), load<HObject *>(instance_slot(o, id)));
}
void JNICALL SetObjectField(JNIEnv *, jobject o, jfieldID id, jobject v) { store<HObject *>(instance_slot(o, id), id, D(v)); }
jobject JNICALL GetStaticObjectField(JNIEnv *env, jclass, jfieldID id) {
    return new_local(EE(env), load<HObject *>(static_slot(id)));
}
void JNICALL SetStaticObjectField(JNIEnv *, jclass, jfieldID id, jobject v) { store<HObject *>(static_slot(id), id, D(v)); }

#define FIELD_FAMILY(Type, T)                                                                              \
    T JNICALL Get##Type##Field(JNIEnv *, jobject o, jfieldID id) { return load<T>(instance_slot(o, id)); } \
    void JNICALL Set##Type##Field(JNIEnv *, jobject o, jfieldID id, T v) { store<T>(instance_slot(o, id), id, v); } \
    T JNICALL GetStatic##Type##Field(JNIEnv *, jclass, jfieldID id) { return load<T>(static_slot(id)); }   \
    void JNICALL SetStatic##Type##Field(JNIEnv *, jclass, jfieldID id, T v) { store<T>(static_slot(id), id, v); }

FIELD_FAMILY(Boolean, jboolean)
FIELD_FAMILY(Byte, jbyte)
FIELD_FAMILY(Char, jchar)
FIELD_FAMILY(Short, jshort)
FIELD_FAMILY(Int, jint)
FIELD_FAMILY(Long, jlong)
FIELD_FAMILY(Float, jfloat)
FIELD_FAMILY(Double, jdouble)

// ----- strings --------------------------------------------------------------------------------

HArray *string_value(HObject *s) { return field_at<HArray *>(s, off_String_value); }

jstring JNICALL NewString(JNIEnv *env, const jchar *chars, jsize len) {
    ExecEnv *ee = EE(env);
    if (len < 0 || (len > 0 && !chars)) {
        throw_npe(ee, nullptr);
        return nullptr;
    }
    return static_cast<jstring>(new_local(ee, new_string_chars(ee, chars, len)));
}

jsize JNICALL GetStringLength(JNIEnv *env, jstring s) {
    HObject *h = D(s);
    if (!h) {
        throw_npe(EE(env), nullptr);
        return 0;
    }
    return jsize(string_chars(h).size());
}

const jchar *JNICALL GetStringChars(JNIEnv *env, jstring s, jboolean *isCopy) {
    HObject *h = D(s);
    if (!h) {
        throw_npe(EE(env), nullptr);
        return nullptr;
    }
    std::u16string u = string_chars(h);
    jchar *p = static_cast<jchar *>(malloc((u.size() + 1) * sizeof(jchar)));
    if (!p) {
        throw_new(EE(env), "java/lang/OutOfMemoryError", nullptr);
        return nullptr;
    }
    memcpy(p, u.data(), u.size() * sizeof(jchar));
    p[u.size()] = 0;
    if (isCopy) *isCopy = JNI_TRUE;
    return p;
}
void JNICALL ReleaseStringChars(JNIEnv *, jstring, const jchar *chars) { free(const_cast<jchar *>(chars)); }

jstring JNICALL NewStringUTF(JNIEnv *env, const char *utf) {
    if (!utf) return nullptr;
    ExecEnv *ee = EE(env);
    return static_cast<jstring>(new_local(ee, string_from_mutf8(ee, utf)));
}

jsize JNICALL GetStringUTFLength(JNIEnv *env, jstring s) {
    HObject *h = D(s);
    if (!h) {
        throw_npe(EE(env), nullptr);
        return 0;
    }
    return jsize(to_modified_utf8(string_chars(h)).size());
}

const char *JNICALL GetStringUTFChars(JNIEnv *env, jstring s, jboolean *isCopy) {
    HObject *h = D(s);
    if (!h) {
        throw_npe(EE(env), nullptr);
        return nullptr;
    }
    std::string u = to_modified_utf8(string_chars(h));
    char *p = static_cast<char *>(malloc(u.size() + 1));
    if (!p) {
        throw_new(EE(env), "java/lang/OutOfMemoryError", nullptr);
        return nullptr;
    }
    memcpy(p, u.c_str(), u.size() + 1);
    if (isCopy) *isCopy = JNI_TRUE;
    return p;
}
void JNICALL ReleaseStringUTFChars(JNIEnv *, jstring, const char *chars) { free(const_cast<char *>(chars)); }

void JNICALL GetStringRegion(JNIEnv *env, jstring s, jsize start, jsize len, jchar *buf) {
    ExecEnv *ee = EE(env);
    HObject *h = D(s);
    if (!h) {
        throw_npe(ee, nullptr);
        return;
    }
    std::u16string u = string_chars(h);
    if (start < 0 || len < 0 || uint64_t(start) + uint64_t(len) > u.size()) {
        throw_newf(ee, "java/lang/StringIndexOutOfBoundsException", "begin %d, end %d, length %d", start,
                   start + len, int(u.size()));
        return;
    }
    memcpy(buf, u.data() + start, size_t(len) * sizeof(jchar));
}

void JNICALL GetStringUTFRegion(JNIEnv *env, jstring s, jsize start, jsize len, char *buf) {
    ExecEnv *ee = EE(env);
    HObject *h = D(s);
    if (!h) {
        throw_npe(ee, nullptr);
        return;
    }
    std::u16string u = string_chars(h);
    if (start < 0 || len < 0 || uint64_t(start) + uint64_t(len) > u.size()) {
        throw_newf(ee, "java/lang/StringIndexOutOfBoundsException", "begin %d, end %d, length %d", start,
                   start + len, int(u.size()));
        return;
    }
    std::string m = to_modified_utf8(u.substr(size_t(start), size_t(len)));
    memcpy(buf, m.c_str(), m.size() + 1);
}

const jchar *JNICALL GetStringCritical(JNIEnv *env, jstring s, jboolean *isCopy) {
    HObject *h = D(s);
    if (!h) {
        throw_npe(EE(env), nullptr);
        return nullptr;
    }
    // the heap does not move objects: the characters are the string's own
    if (isCopy) *isCopy = JNI_FALSE;
    return array_body<jchar>(string_value(h));
}
void JNICALL ReleaseStringCritical(JNIEnv *, jstring, const jchar *) {}

// ----- arrays ---------------------------------------------------------------------------------

jsize JNICALL GetArrayLength(JNIEnv *env, jarray a) {
    HObject *h = D(a);
    if (!h || !is_array(h)) {
        throw_npe(EE(env), nullptr);
        return 0;
    }
    return array_length(h);
}

jobjectArray JNICALL NewObjectArray(JNIEnv *env, jsize len, jclass c, jobject init) {
    ExecEnv *ee = EE(env);
    ClassClass *cb = CB(c);
    if (!cb) {
        throw_npe(ee, nullptr);
        return nullptr;
    }
    if (len < 0) {
        throw_newf(ee, "java/lang/NegativeArraySizeException", "%d", len);
        return nullptr;
    }
    HArray *arr = alloc_array(ee, T_CLASS, len, cb);
    if (!arr) return nullptr;
    HObject *v = D(init);
    for (jsize i = 0; v && i < len; i++) array_body<HObject *>(arr)[i] = v;
    return static_cast<jobjectArray>(new_local(ee, reinterpret_cast<HObject *>(arr)));
}

bool check_index(ExecEnv *ee, HObject *a, jsize i) {
    if (!a) {
        throw_npe(ee, nullptr);
        return false;
    }
    if (i < 0 || i >= array_length(a)) {
        throw_newf(ee, "java/lang/ArrayIndexOutOfBoundsException", "Index %d out of bounds for length %d", i,
                   array_length(a));
        return false;
    }
    return true;
}

jobject JNICALL GetObjectArrayElement(JNIEnv *env, jobjectArray a, jsize i) {
    ExecEnv *ee = EE(env);
    HObject *h = D(a);
    if (!check_index(ee, h, i)) return nullptr;
    return new_local(ee, array_body<HObject *>(h)[i]);
}

void JNICALL SetObjectArrayElement(JNIEnv *env, jobjectArray a, jsize i, jobject v) {
    ExecEnv *ee = EE(env);
    HObject *h = D(a);
    if (!check_index(ee, h, i)) return;
    HObject *o = D(v);
    if (o && !is_instance_of(o, ref_array_component(h))) {
        throw_new(ee, "java/lang/ArrayStoreException", java_name(object_class(o)->name).c_str());
        return;
    }
    array_body<HObject *>(h)[i] = o;
}

template <class T> constexpr int type_code();
template <> constexpr int type_code<jboolean>() { return T_BOOLEAN; }
template <> constexpr int type_code<jbyte>() { return T_BYTE; }
template <> constexpr int type_code<jchar>() { return T_CHAR; }
template <> constexpr int type_code<jshort>() { return T_SHORT; }
template <> constexpr int type_code<jint>() { return T_INT; }
template <> constexpr int type_code<jlong>() { return T_LONG; }
template <> constexpr int type_code<jfloat>() { return T_FLOAT; }
template <> constexpr int type_code<jdouble>() { return T_DOUBLE; }

template <class T> HObject *typed_array(ExecEnv *ee, jarray a) {
    HObject *h = D(a);
    if (!h) {
        throw_npe(ee, nullptr);
        return nullptr;
    }
    if (!is_array(h) || array_type(h) != type_code<T>()) {
        throw_new(ee, "java/lang/IllegalArgumentException", "array of the wrong element type");
        return nullptr;
    }
    return h;
}

template <class T> jarray new_array(JNIEnv *env, jsize len) {
    ExecEnv *ee = EE(env);
    if (len < 0) {
        throw_newf(ee, "java/lang/NegativeArraySizeException", "%d", len);
        return nullptr;
    }
    return static_cast<jarray>(new_local(ee, reinterpret_cast<HObject *>(alloc_array(ee, type_code<T>(), len))));
}

// Get<Type>ArrayElements gives a copy; Release copies it back (0, JNI_COMMIT) and frees it (0, JNI_ABORT).
template <class T> T *get_elements(JNIEnv *env, jarray a, jboolean *isCopy) {
    ExecEnv *ee = EE(env);
    HObject *h = typed_array<T>(ee, a);
    if (!h) return nullptr;
    size_t n = size_t(array_length(h));
    T *p = static_cast<T *>(malloc(n ? n * sizeof(T) : 1));
    if (!p) {
        throw_new(ee, "java/lang/OutOfMemoryError", nullptr);
        return nullptr;
    }
    memcpy(p, array_body<T>(h), n * sizeof(T));
    if (isCopy) *isCopy = JNI_TRUE;
    return p;
}
template <class T> void release_elements(JNIEnv *env, jarray a, T *elems, jint mode) {
    HObject *h = D(a);
    if (!elems) return;
    if (h && mode != JNI_ABORT) memcpy(array_body<T>(h), elems, size_t(array_length(h)) * sizeof(T));
    if (mode != JNI_COMMIT) free(elems);
}
template <class T> bool check_region(ExecEnv *ee, HObject *h, jsize start, jsize len) {
    if (start < 0 || len < 0 || int64_t(start) + len > array_length(h)) {
        throw_newf(ee, "java/lang/ArrayIndexOutOfBoundsException", "Array region %d..%lld out of bounds for length %d",
                   start, (long long)start + len, array_length(h));
        return false;
    }
    return true;
}
template <class T> void get_region(JNIEnv *env, jarray a, jsize start, jsize len, T *buf) {
    ExecEnv *ee = EE(env);
    HObject *h = typed_array<T>(ee, a);
    if (h && check_region<T>(ee, h, start, len)) memcpy(buf, array_body<T>(h) + start, size_t(len) * sizeof(T));
}
template <class T> void set_region(JNIEnv *env, jarray a, jsize start, jsize len, const T *buf) {
    ExecEnv *ee = EE(env);
    HObject *h = typed_array<T>(ee, a);
    if (h && check_region<T>(ee, h, start, len)) memcpy(array_body<T>(h) + start, buf, size_t(len) * sizeof(T));
}

#define ARRAY_FAMILY(Type, T)                                                                               \
    T##Array JNICALL New##Type##Array(JNIEnv *env, jsize len) { return static_cast<T##Array>(new_array<T>(env, len)); } \
    T *JNICALL Get##Type##ArrayElements(JNIEnv *env, T##Array a, jboolean *isCopy) { return get_elements<T>(env, a, isCopy); } \
    void JNICALL Release##Type##ArrayElements(JNIEnv *env, T##Array a, T *e, jint mode) { release_elements<T>(env, a, e, mode); } \
    void JNICALL Get##Type##ArrayRegion(JNIEnv *env, T##Array a, jsize s, jsize l, T *b) { get_region<T>(env, a, s, l, b); } \
    void JNICALL Set##Type##ArrayRegion(JNIEnv *env, T##Array a, jsize s, jsize l, const T *b) { set_region<T>(env, a, s, l, b); }

ARRAY_FAMILY(Boolean, jboolean)
ARRAY_FAMILY(Byte, jbyte)
ARRAY_FAMILY(Char, jchar)
ARRAY_FAMILY(Short, jshort)
ARRAY_FAMILY(Int, jint)
ARRAY_FAMILY(Long, jlong)
ARRAY_FAMILY(Float, jfloat)
ARRAY_FAMILY(Double, jdouble)

void *JNICALL GetPrimitiveArrayCritical(JNIEnv *env, jarray a, jboolean *isCopy) {
    HObject *h = D(a);
    if (!h || !is_array(h) || array_type(h) == T_CLASS) {
        throw_npe(EE(env), nullptr);
        return nullptr;
    }
    // objects do not move: the elements themselves
    if (isCopy) *isCopy = JNI_FALSE;
    return array_body<char>(h);
}
void JNICALL ReleasePrimitiveArrayCritical(JNIEnv *, jarray, void *, jint) {}

// ----- natives, monitors, VM ------------------------------------------------------------------

std::mutex native_lock;
std::unordered_map<MethodBlock *, void *> bound;   // method -> its JNI function

uint64_t jni_trampoline(ExecEnv *ee, uint32_t *args);

jint JNICALL RegisterNatives(JNIEnv *env, jclass c, const JNINativeMethod *methods, jint n) {
    ExecEnv *ee = EE(env);
    ClassClass *cb = CB(c);
    if (!cb || (n > 0 && !methods)) {
        throw_npe(ee, nullptr);
        return JNI_ERR;
    }
    for (jint i = 0; i < n; i++) {
        MethodBlock *mb = find_method(cb, methods[i].name, methods[i].signature, false);
        if (!mb || !(mb->member.access & ACC_NATIVE)) {
            std::string m = java_name(cb->name) + "." + methods[i].name + methods[i].signature;
            throw_new(ee, "java/lang/NoSuchMethodError", m.c_str());
            return JNI_ERR;
        }
        if (!methods[i].fnPtr) {
            throw_npe(ee, "native function pointer is null");
            return JNI_ERR;
        }
    }
    std::lock_guard<std::mutex> l(native_lock);
    for (jint i = 0; i < n; i++) {
        MethodBlock *mb = find_method(cb, methods[i].name, methods[i].signature, false);
        bound[mb] = methods[i].fnPtr;
        mb->native_code = reinterpret_cast<void *>(jni_trampoline);
    }
    return JNI_OK;
}

jint JNICALL UnregisterNatives(JNIEnv *env, jclass c) {
    ClassClass *cb = CB(c);
    if (!cb) {
        throw_npe(EE(env), nullptr);
        return JNI_ERR;
    }
    std::lock_guard<std::mutex> l(native_lock);
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if ((mb->member.access & ACC_NATIVE) && bound.erase(mb)) mb->native_code = nullptr;
    }
    return JNI_OK;
}

jint JNICALL MonitorEnter(JNIEnv *env, jobject o) {
    HObject *h = D(o);
    if (!h) {
        throw_npe(EE(env), nullptr);
        return JNI_ERR;
    }
    return monitor_enter(EE(env), h) ? JNI_OK : JNI_ERR;
}
jint JNICALL MonitorExit(JNIEnv *env, jobject o) {
    HObject *h = D(o);
    if (!h) {
        throw_npe(EE(env), nullptr);
        return JNI_ERR;
    }
    return monitor_exit(EE(env), h) ? JNI_OK : JNI_ERR;
}

jint JNICALL GetJavaVM(JNIEnv *, JavaVM **vm) {
    *vm = jni_java_vm();
    return JNI_OK;
}

jweak JNICALL NewWeakGlobalRef(JNIEnv *, jobject r) { return new_global(weaks, D(r)); }
void JNICALL DeleteWeakGlobalRef(JNIEnv *, jweak r) {
    if (r && in_table(weaks, r)) delete_global(weaks, r);
}

jboolean JNICALL ExceptionCheck(JNIEnv *env) { return exception_pending(EE(env)) ? JNI_TRUE : JNI_FALSE; }

// This machine has no direct buffers: the three functions answer as a VM without them must.
jobject JNICALL NewDirectByteBuffer(JNIEnv *, void *, jlong) { return nullptr; }
void *JNICALL GetDirectBufferAddress(JNIEnv *, jobject) { return nullptr; }
jlong JNICALL GetDirectBufferCapacity(JNIEnv *, jobject) { return -1; }

jobjectRefType JNICALL GetObjectRefType(JNIEnv *env, jobject r) {
    if (!r) return JNIInvalidRefType;
    if (is_local_slot(jt(EE(env)), r, nullptr)) return JNILocalRefType;
    if (in_table(globals, r)) return JNIGlobalRefType;
    if (in_table(weaks, r)) return JNIWeakGlobalRefType;
    return JNIInvalidRefType;
}

jobject JNICALL GetModule(JNIEnv *env, jclass) {
    throw_new(EE(env), "java/lang/UnsupportedOperationException", "this virtual machine has no modules");
    return nullptr;
}

const struct JNINativeInterface_ jni_table = {
    nullptr, nullptr, nullptr, nullptr,
    GetVersion, DefineClass, FindClass, FromReflectedMethod, FromReflectedField, ToReflectedMethod,
    GetSuperclass, IsAssignableFrom, ToReflectedField, Throw, ThrowNew, ExceptionOccurred, ExceptionDescribe,
    ExceptionClear, FatalError, PushLocalFrame, PopLocalFrame, NewGlobalRef, DeleteGlobalRef, DeleteLocalRef,
    IsSameObject, NewLocalRef, EnsureLocalCapacity, AllocObject, NewObject, NewObjectV, NewObjectA,
    GetObjectClass, IsInstanceOf, GetMethodID,
    CallObjectMethod, CallObjectMethodV, CallObjectMethodA,
    CallBooleanMethod, CallBooleanMethodV, CallBooleanMethodA,
    CallByteMethod, CallByteMethodV, CallByteMethodA,
    CallCharMethod, CallCharMethodV, CallCharMethodA,
    CallShortMethod, CallShortMethodV, CallShortMethodA,
    CallIntMethod, CallIntMethodV, CallIntMethodA,
    CallLongMethod, CallLongMethodV, CallLongMethodA,
    CallFloatMethod, CallFloatMethodV, CallFloatMethodA,
    CallDoubleMethod, CallDoubleMethodV, CallDoubleMethodA,
    CallVoidMethod, CallVoidMethodV, CallVoidMethodA,
    CallNonvirtualObjectMethod, CallNonvirtualObjectMethodV, CallNonvirtualObjectMethodA,
    CallNonvirtualBooleanMethod, CallNonvirtualBooleanMethodV, CallNonvirtualBooleanMethodA,
    CallNonvirtualByteMethod, CallNonvirtualByteMethodV, CallNonvirtualByteMethodA,
    CallNonvirtualCharMethod, CallNonvirtualCharMethodV, CallNonvirtualCharMethodA,
    CallNonvirtualShortMethod, CallNonvirtualShortMethodV, CallNonvirtualShortMethodA,
    CallNonvirtualIntMethod, CallNonvirtualIntMethodV, CallNonvirtualIntMethodA,
    CallNonvirtualLongMethod, CallNonvirtualLongMethodV, CallNonvirtualLongMethodA,
    CallNonvirtualFloatMethod, CallNonvirtualFloatMethodV, CallNonvirtualFloatMethodA,
    CallNonvirtualDoubleMethod, CallNonvirtualDoubleMethodV, CallNonvirtualDoubleMethodA,
    CallNonvirtualVoidMethod, CallNonvirtualVoidMethodV, CallNonvirtualVoidMethodA,
    GetFieldID,
    GetObjectField, GetBooleanField, GetByteField, GetCharField, GetShortField, GetIntField, GetLongField,
    GetFloatField, GetDoubleField,
    SetObjectField, SetBooleanField, SetByteField, SetCharField, SetShortField, SetIntField, SetLongField,
    SetFloatField, SetDoubleField,
    GetStaticMethodID,
    CallStaticObjectMethod, CallStaticObjectMethodV, CallStaticObjectMethodA,
    CallStaticBooleanMethod, CallStaticBooleanMethodV, CallStaticBooleanMethodA,
    CallStaticByteMethod, CallStaticByteMethodV, CallStaticByteMethodA,
    CallStaticCharMethod, CallStaticCharMethodV, CallStaticCharMethodA,
    CallStaticShortMethod, CallStaticShortMethodV, CallStaticShortMethodA,
    CallStaticIntMethod, CallStaticIntMethodV, CallStaticIntMethodA,
    CallStaticLongMethod, CallStaticLongMethodV, CallStaticLongMethodA,
    CallStaticFloatMethod, CallStaticFloatMethodV, CallStaticFloatMethodA,
    CallStaticDoubleMethod, CallStaticDoubleMethodV, CallStaticDoubleMethodA,
    CallStaticVoidMethod, CallStaticVoidMethodV, CallStaticVoidMethodA,
    GetStaticFieldID,
    GetStaticObjectField, GetStaticBooleanField, GetStaticByteField, GetStaticCharField, GetStaticShortField,
    GetStaticIntField, GetStaticLongField, GetStaticFloatField, GetStaticDoubleField,
    SetStaticObjectField, SetStaticBooleanField, SetStaticByteField, SetStaticCharField, SetStaticShortField,
    SetStaticIntField, SetStaticLongField, SetStaticFloatField, SetStaticDoubleField,
    NewString, GetStringLength, GetStringChars, ReleaseStringChars,
    NewStringUTF, GetStringUTFLength, GetStringUTFChars, ReleaseStringUTFChars,
    GetArrayLength, NewObjectArray, GetObjectArrayElement, SetObjectArrayElement,
    NewBooleanArray, NewByteArray, NewCharArray, NewShortArray, NewIntArray, NewLongArray, NewFloatArray,
    NewDoubleArray,
    GetBooleanArrayElements, GetByteArrayElements, GetCharArrayElements, GetShortArrayElements,
    GetIntArrayElements, GetLongArrayElements, GetFloatArrayElements, GetDoubleArrayElements,
    ReleaseBooleanArrayElements, ReleaseByteArrayElements, ReleaseCharArrayElements, ReleaseShortArrayElements,
    ReleaseIntArrayElements, ReleaseLongArrayElements, ReleaseFloatArrayElements, ReleaseDoubleArrayElements,
    GetBooleanArrayRegion, GetByteArrayRegion, GetCharArrayRegion, GetShortArrayRegion, GetIntArrayRegion,
    GetLongArrayRegion, GetFloatArrayRegion, GetDoubleArrayRegion,
    SetBooleanArrayRegion, SetByteArrayRegion, SetCharArrayRegion, SetShortArrayRegion, SetIntArrayRegion,
    SetLongArrayRegion, SetFloatArrayRegion, SetDoubleArrayRegion,
    RegisterNatives, UnregisterNatives, MonitorEnter, MonitorExit, GetJavaVM,
    GetStringRegion, GetStringUTFRegion, GetPrimitiveArrayCritical, ReleasePrimitiveArrayCritical,
    GetStringCritical, ReleaseStringCritical, NewWeakGlobalRef, DeleteWeakGlobalRef, ExceptionCheck,
    NewDirectByteBuffer, GetDirectBufferAddress, GetDirectBufferCapacity, GetObjectRefType,
    GetModule,
};

// ----- the machine lock around the functions of the table -----------------------------------
//
// Native code runs without the machine lock; the table handed to it is one of gates, each of which
// takes the lock (unless the thread holds it already), runs the function of jni_table with the
// caller's own arguments (varargs included) and gives the lock back on return. The caller's
// return address waits on a stack of the thread meanwhile.

constexpr int kTableSlots = int(sizeof(JNINativeInterface_) / sizeof(void *));

struct GateCall {
    void *ret;
    bool took;
};
thread_local std::vector<GateCall> gate_calls;

extern "C" __attribute__((visibility("hidden"), force_align_arg_pointer, used)) void *
vexa_jni_gate_enter(JNIEnv *env, void *ret, int slot) {
    ExecEnv *ee = jni_ee(env);
    bool took = !vm_holds_lock() && vm_thread(ee) && vm_self() == vm_thread(ee);
    if (took) vm_enter(ee);
    gate_calls.push_back({ret, took});
    return reinterpret_cast<void *const *>(&jni_table)[slot];
}

extern "C" __attribute__((visibility("hidden"), force_align_arg_pointer, used)) void *vexa_jni_gate_leave() {
    GateCall c = gate_calls.back();
    gate_calls.pop_back();
    if (c.took) vm_leave(vm_self() ? current_ee() : nullptr);
    return c.ret;
}

// The gates: 10 bytes each (push slot; jmp to the common part).
extern "C" char vexa_jni_gates[];
asm(R"(
    .pushsection .text
    .hidden vexa_jni_gates
    .globl vexa_jni_gates
    .p2align 4
vexa_jni_gates:
    .set slot, 0
    .rept )" "240" R"(
    .byte 0x68
    .long slot
    .byte 0xE9
    .long vexa_jni_gate_common - . - 4
    .set slot, slot + 1
    .endr
vexa_jni_gate_common:
    movl (%esp), %ecx
    movl 4(%esp), %edx
    movl 8(%esp), %eax
    pushl %ecx
    pushl %edx
    pushl %eax
    call vexa_jni_gate_enter
    addl $16, %esp
    call 1f
1:  popl %ecx
    leal (vexa_jni_gate_return - 1b)(%ecx), %ecx
    movl %ecx, (%esp)
    jmp *%eax
vexa_jni_gate_return:
    subl $4, %esp
    pushl %eax
    pushl %edx
    subl $108, %esp
    fnsave (%esp)
    call vexa_jni_gate_leave
    frstor (%esp)
    addl $108, %esp
    movl %eax, 8(%esp)
    popl %edx
    popl %eax
    ret
    .popsection
)");
static_assert(kTableSlots <= 240, "a gate for every slot of the table");

struct GatedTable {
    void *slots[kTableSlots];
    GatedTable() {
        for (int i = 0; i < kTableSlots; i++) {
            slots[i] = reinterpret_cast<void *const *>(&jni_table)[i] ? vexa_jni_gates + 10 * i : nullptr;
        }
    }
};
const GatedTable gated_table;

// ----- native libraries -----------------------------------------------------------------------

struct Library {
    std::string path;
    void *handle;
};
std::vector<Library> libraries;

// JNI name mangling of class, method and argument signature.
std::string mangle(const char *s, bool stopAtParen) {
    std::u16string u = from_modified_utf8(s);
    std::string out;
    for (char16_t c : u) {
        if (stopAtParen && c == ')') break;
        if (c == '/') out += '_';
        else if (c == '_') out += "_1";
        else if (c == ';') out += "_2";
        else if (c == '[') out += "_3";
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += char(c);
        else {
            char buf[8];
            snprintf(buf, sizeof buf, "_0%04x", unsigned(c));
            out += buf;
        }
    }
    return out;
}

void *find_in_libraries(MethodBlock *mb) {
    std::string shortName = "Java_" + mangle(mb->member.clazz->name, false) + "_" + mangle(mb->member.name, false);
    std::string longName = shortName + "__" + mangle(mb->member.signature + 1, true);
    for (const Library &l : libraries) {
        if (void *f = dlsym(l.handle, shortName.c_str())) return f;
        if (void *f = dlsym(l.handle, longName.c_str())) return f;
    }
    return nullptr;
}

// The cdecl call of a JNI function with its argument words: returns edx:eax, or for kind 1
// (float/double result) stores st(0) as a double in *fres.
extern "C" uint64_t vexa_jni_call(void *fn, const uint32_t *words, int nwords, int kind, double *fres);
asm(R"(
    .pushsection .text
    .globl vexa_jni_call
    .hidden vexa_jni_call
    .type vexa_jni_call,@function
vexa_jni_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 16(%ebp), %ecx
    movl 12(%ebp), %esi
    leal 0(,%ecx,4), %eax
    subl %eax, %esp
    andl $-16, %esp
    movl %esp, %edi
    cld
    rep movsl
    call *8(%ebp)
    cmpl $1, 20(%ebp)
    jne 1f
    movl 24(%ebp), %ecx
    fstpl (%ecx)
1:
    leal -12(%ebp), %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
    .size vexa_jni_call, .-vexa_jni_call
    .popsection
)");

// Calls the JNI function of the native method in the current frame: (JNIEnv *, jclass or this,
// arguments...), references passed as local references of a frame that ends with the call.
uint64_t jni_trampoline(ExecEnv *ee, uint32_t *args) {
    MethodBlock *mb = static_cast<Frame *>(ee->current_frame)->mb;
    void *fn;
    {
        std::lock_guard<std::mutex> l(native_lock);
        auto it = bound.find(mb);
        fn = it == bound.end() ? nullptr : it->second;
    }
    if (!fn) {
        throw_newf(ee, "java/lang/UnsatisfiedLinkError", "'%s.%s%s'", java_name(mb->member.clazz->name).c_str(),
                   mb->member.name, mb->member.signature);
        return 0;
    }
    JniThread *t = jt(ee);
    size_t depth = t->frames.size();
    push_frame(t, 16);
    std::vector<uint32_t> w;
    w.reserve(mb->args_size + 2);
    w.push_back(reinterpret_cast<uint32_t>(jni_env(ee)));
    const uint32_t *a = args;
    if (mb->member.access & ACC_STATIC) {
        w.push_back(reinterpret_cast<uint32_t>(new_local(ee, class_object(ee, mb->member.clazz))));
    } else {
        w.push_back(reinterpret_cast<uint32_t>(new_local(ee, reinterpret_cast<HObject *>(*a++))));
    }
    const char *p = mb->member.signature + 1;
    while (*p && *p != ')') {
        switch (*p) {
        case 'J': case 'D':
            w.push_back(*a++);
            w.push_back(*a++);
            break;
        case 'L': case '[':
            w.push_back(reinterpret_cast<uint32_t>(new_local(ee, reinterpret_cast<HObject *>(*a++))));
            break;
        default:
            w.push_back(*a++);
            break;
        }
        while (*p == '[') p++;
        if (*p == 'L') p = strchr(p, ';');
        p++;
    }
    char rt = p[0] == ')' ? p[1] : 'V';
    double fres = 0;
    uint64_t r = 0;
    outside_vm(ee, [&] { r = vexa_jni_call(fn, w.data(), int(w.size()), (rt == 'F' || rt == 'D') ? 1 : 0, &fres); });
    uint64_t out = 0;
    switch (rt) {
    case 'V': break;
    case 'Z': out = (uint32_t(r) & 0xFF) ? 1 : 0; break;
    case 'B': out = uint32_t(int32_t(int8_t(r))); break;
    case 'C': out = uint16_t(r); break;
    case 'S': out = uint32_t(int32_t(int16_t(r))); break;
    case 'I': out = uint32_t(r); break;
    case 'J': out = r; break;
    case 'F': {
        float f = float(fres);
        uint32_t b;
        memcpy(&b, &f, 4);
        out = b;
        break;
    }
    case 'D': memcpy(&out, &fres, 8); break;
    default: out = reinterpret_cast<uint32_t>(jni_deref(reinterpret_cast<jobject>(uint32_t(r)))); break;
    }
    while (t->frames.size() > depth) pop_frame(t); // with frames the native pushed and left
    return exception_pending(ee) ? 0 : out;
}

// Natives of the class library served from here.
uint64_t System_loadLibrary0(ExecEnv *ee, uint32_t *a) {
    HObject *name = reinterpret_cast<HObject *>(a[0]);
    if (!name) {
        throw_npe(ee, nullptr);
        return 0;
    }
    jni_load_library(ee, string_to_utf8(name), a[1] != 0);
    return 0;
}

struct VmNative {
    const char *cls, *name, *sig;
    NativeFn fn;
};
const VmNative vm_natives[] = {
    {"java/lang/System", "loadLibrary0", "(Ljava/lang/String;Z)V", System_loadLibrary0},
};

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

} // namespace

extern const JNIInvokeInterface_ jni_invoke_table; // invoke_api.cpp

JavaVM *jni_java_vm() {
    static JavaVM vm{&jni_invoke_table};
    return &vm;
}

bool jni_version_supported(jint v) { return v == JNI_VERSION_1_1 || v == JNI_VERSION_1_2; }

bool jni_on_java_thread() {
    VmThread *t = vm_self();
    return t && current_ee()->local_frame;
}

void jni_attach(ExecEnv *ee) {
    ee->vm_tail[0] = const_cast<GatedTable *>(&gated_table);
    if (!ee->local_frame) {
        JniThread *t = new JniThread;
        t->frames.push_back({0, 16});
        ee->local_frame = t;
    }
}

void jni_detach(ExecEnv *ee) {
    JniThread *t = jt(ee);
    if (!t) return;
    while (t->frames.size() > 1) pop_frame(t);
    pop_frame(t);
    t->frames.push_back({0, 16});
}

void jni_release(ExecEnv *ee) {
    delete jt(ee);
    ee->local_frame = nullptr;
    ee->vm_tail[0] = nullptr;
}

jobject jni_new_local(ExecEnv *ee, HObject *o) { return new_local(ee, o); }

NativeFn jni_bind_native(ExecEnv *ee, MethodBlock *mb) {
    for (const VmNative &n : vm_natives) {
        if (!strcmp(n.cls, mb->member.clazz->name) && !strcmp(n.name, mb->member.name) &&
            !strcmp(n.sig, mb->member.signature)) {
            return n.fn;
        }
    }
    if (!ee->local_frame) jni_attach(ee);
    std::lock_guard<std::mutex> l(native_lock);
    if (bound.count(mb)) return jni_trampoline;
    void *f = find_in_libraries(mb);
    if (!f) return nullptr;
    bound[mb] = f;
    return jni_trampoline;
}

void *jni_library_function(MethodBlock *mb) {
    if (mb->native_code != reinterpret_cast<void *>(jni_trampoline)) return nullptr;
    std::lock_guard<std::mutex> l(native_lock);
    auto it = bound.find(mb);
    return it == bound.end() ? nullptr : it->second;
}

bool jni_load_library(ExecEnv *ee, const std::string &name, bool absolute) {
    if (!ee->local_frame) jni_attach(ee);
    std::vector<std::string> candidates;
    if (absolute) {
        if (name.empty() || name[0] != '/') {
            throw_newf(ee, "java/lang/UnsatisfiedLinkError", "Expecting an absolute path of the library: %s",
                       name.c_str());
            return false;
        }
        candidates.push_back(name);
    } else {
        if (name.find('/') != std::string::npos) {
            throw_newf(ee, "java/lang/UnsatisfiedLinkError", "Directory separator should not appear in library name: %s",
                       name.c_str());
            return false;
        }
        for (const std::string &dir : split_path(property("java.library.path"))) {
            candidates.push_back(dir + "/lib" + name + ".so");
        }
    }
    std::string path;
    for (const std::string &c : candidates) {
        if (access(c.c_str(), F_OK) == 0) {
            path = c;
            break;
        }
    }
    if (path.empty()) {
        if (absolute) {
            throw_newf(ee, "java/lang/UnsatisfiedLinkError", "Can't load library: %s", name.c_str());
        } else {
            throw_newf(ee, "java/lang/UnsatisfiedLinkError", "no %s in java.library.path: %s", name.c_str(),
                       property("java.library.path").c_str());
        }
        return false;
    }
    {
        std::lock_guard<std::mutex> l(native_lock);
        for (const Library &lib : libraries) {
            if (lib.path == path) return true; // already loaded
        }
    }
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        throw_newf(ee, "java/lang/UnsatisfiedLinkError", "%s", dlerror());
        return false;
    }
    auto onLoad = reinterpret_cast<jint(JNICALL *)(JavaVM *, void *)>(dlsym(h, "JNI_OnLoad"));
    if (onLoad) {
        jint v = onLoad(jni_java_vm(), nullptr);
        if (exception_pending(ee)) {
            dlclose(h);
            return false;
        }
        if (!jni_version_supported(v)) {
            dlclose(h);
            throw_newf(ee, "java/lang/UnsatisfiedLinkError", "unsupported JNI version 0x%x required by %s", unsigned(v),
                       path.c_str());
            return false;
        }
    }
    std::lock_guard<std::mutex> l(native_lock);
    libraries.push_back({path, h});
    return true;
}

void jni_mark_roots(void (*mark)(HObject *)) {
    for (ExecEnv *ee = main_ee; ee; ee = ee->next) {
        JniThread *t = jt(ee);
        if (!t) continue;
        for (uint32_t i = 0; i < t->top; i++) {
            if (HObject *o = *local_slot(t, i)) mark(o);
        }
    }
    std::lock_guard<std::mutex> l(globals.lock);
    for (HObject **c : globals.chunks) {
        for (uint32_t i = 0; i < CHUNK; i++) {
            if (c[i]) mark(c[i]);
        }
    }
}

void jni_process_weak(bool (*is_live)(HObject *)) {
    std::lock_guard<std::mutex> l(weaks.lock);
    for (HObject **c : weaks.chunks) {
        for (uint32_t i = 0; i < CHUNK; i++) {
            if (c[i] && !is_live(c[i])) c[i] = nullptr;
        }
    }
}

} // namespace vm
