// Natives of the core classes: Object, Class, System, Runtime, Thread, Throwable, the
// StrictMath functions, float and double conversions, file streams and jar entries.
#include "vm.h"
#include "threads.h"
#include "tiravo_host.h"
#ifdef VEXAVM_HAVE_JNI
#include "jni_impl.h"
#endif

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <map>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace vm {

int exit_status;

namespace {

std::map<std::string, std::string> props;

inline HObject *obj(uint32_t w) { return reinterpret_cast<HObject *>(w); }
inline uint32_t ref(const void *p) { return reinterpret_cast<uint32_t>(p); }
inline double arg_d(uint32_t *a) { double d; memcpy(&d, a, 8); return d; }
inline int64_t arg_l(uint32_t *a) { int64_t v; memcpy(&v, a, 8); return v; }
inline float arg_f(uint32_t w) { float f; memcpy(&f, &w, 4); return f; }
inline uint64_t ret_d(double d) { uint64_t v; memcpy(&v, &d, 8); return v; }
inline uint64_t ret_f(float f) { uint32_t v; memcpy(&v, &f, 4); return v; }

uint64_t npe(ExecEnv *ee) {
    throw_new(ee, "java/lang/NullPointerException", nullptr);
    return 0;
}

// ----- Object -----
uint64_t Object_getClass(ExecEnv *ee, uint32_t *a) { return ref(class_object(ee, object_class(obj(a[0])))); }
uint64_t Object_hashCode(ExecEnv *ee, uint32_t *a) { return uint32_t(identity_hash(obj(a[0]))); }
uint64_t Object_clone(ExecEnv *ee, uint32_t *a) {
    HObject *o = obj(a[0]);
    if (is_array(o)) {
        int t = array_type(o);
        HArray *c = alloc_array(ee, t, array_length(o), t == T_CLASS ? ref_array_component(o) : nullptr);
        if (!c) return 0;
        memcpy(array_body<char>(c), array_body<char>(o), size_t(array_length(o)) * type_size(t));
        return ref(c);
    }
    ClassClass *cb = object_class(o);
    if (!is_assignable(cb, classJavaLangCloneable)) {
        throw_new(ee, "java/lang/CloneNotSupportedException", java_name(cb->name).c_str());
        return 0;
    }
    HObject *c = alloc_object(ee, cb);
    if (!c) return 0;
    memcpy(reinterpret_cast<char *>(c) + 8, reinterpret_cast<char *>(o) + 8, cb->instance_size);
    return ref(c);
}
// ----- Class -----
ClassClass *cls(uint32_t w) { return class_from_object(obj(w)); }
uint64_t Class_getName0(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    return ref(new_string_utf8(ee, java_name(cb->name).c_str()));
}
uint64_t Class_forName0(ExecEnv *ee, uint32_t *a) {
    if (!a[0]) return npe(ee);
    std::string name = string_to_utf8(obj(a[0]));
    std::string internal = name;
    bool bad = name.find('/') != std::string::npos || name.empty();
    for (char &c : internal) {
        if (c == '.') c = '/';
    }
    ClassClass *cb = bad ? nullptr : find_class(ee, internal.c_str());
    if (!cb) {
        if (exception_pending(ee)) {
            HObject *e = ee->exception;
            ClassClass *ncdf = find_class_nothrow(ee, "java/lang/NoClassDefFoundError");
            if (!(ncdf && object_class(e) == ncdf)) return 0;
            exception_clear(ee);
        }
        throw_new(ee, "java/lang/ClassNotFoundException", name.c_str());
        return 0;
    }
    if (a[1] && !init_class(ee, cb)) return 0;
    return ref(class_object(ee, cb));
}
uint64_t Class_isInstance(ExecEnv *ee, uint32_t *a) { return a[1] && is_instance_of(obj(a[1]), cls(a[0])); }
uint64_t Class_isAssignableFrom(ExecEnv *ee, uint32_t *a) {
    if (!a[1]) return npe(ee);
    ClassClass *to = cls(a[0]), *from = cls(a[1]);
    if ((to->attribute_flags | from->attribute_flags) & CCF_IS_PRIMITIVE) return to == from;
    return is_assignable(from, to);
}
uint64_t Class_isInterface(ExecEnv *ee, uint32_t *a) { return (cls(a[0])->access & ACC_INTERFACE) != 0; }
uint64_t Class_isArray(ExecEnv *ee, uint32_t *a) { return (cls(a[0])->attribute_flags & CCF_IS_ARRAY) != 0; }
uint64_t Class_isPrimitive(ExecEnv *ee, uint32_t *a) { return (cls(a[0])->attribute_flags & CCF_IS_PRIMITIVE) != 0; }
uint64_t Class_getSuperclass(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    if ((cb->access & ACC_INTERFACE) || (cb->attribute_flags & CCF_IS_PRIMITIVE) || !cb->superclass) return 0;
    return ref(class_object(ee, cb->superclass));
}
uint64_t Class_getInterfaces(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    std::vector<ClassClass *> list;
    if (cb->attribute_flags & CCF_IS_ARRAY) {
        list = {classJavaLangCloneable, classJavaIoSerializable};
    } else {
        for (int i = 0; i < cb->implements_count; i++) list.push_back(cb->constantpool[cb->implements[i]].clazz);
    }
    HArray *arr = alloc_array(ee, T_CLASS, int32_t(list.size()), classJavaLangClass);
    if (!arr) return 0;
    for (size_t i = 0; i < list.size(); i++) {
        HObject *co = class_object(ee, list[i]);
        if (!co) return 0;
        array_body<HObject *>(arr)[i] = co;
    }
    return ref(arr);
}
uint64_t Class_getComponentType(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    return (cb->attribute_flags & CCF_IS_ARRAY) ? ref(class_object(ee, cb->component_class)) : 0;
}
uint64_t Class_getModifiers(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    uint32_t acc = cb->inner_access ? cb->inner_access : cb->access;
    return acc & 0x7E1F & ~ACC_SUPER;
}
uint64_t Class_newInstance0(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    if ((cb->access & (ACC_ABSTRACT | ACC_INTERFACE)) || (cb->attribute_flags & (CCF_IS_ARRAY | CCF_IS_PRIMITIVE))) {
        throw_new(ee, "java/lang/InstantiationException", java_name(cb->name).c_str());
        return 0;
    }
    MethodBlock *ctor = find_method(cb, "<init>", "()V", false);
    if (!ctor) {
        throw_new(ee, "java/lang/InstantiationException", java_name(cb->name).c_str());
        return 0;
    }
    if (!init_class(ee, cb)) return 0;
    HObject *o = alloc_object(ee, cb);
    if (!o) return 0;
    uint32_t args[1] = {ref(o)};
    uint64_t r;
    if (!call_method(ee, ctor, args, &r)) return 0;
    return ref(o);
}
uint64_t Class_enumValues0(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    std::string sig = "()[L" + std::string(cb->name) + ";";
    MethodBlock *mb = find_method(cb, "values", sig.c_str(), false);
    if (!mb || !(mb->member.access & ACC_STATIC)) return 0;
    if (!init_class(ee, cb)) return 0;
    uint64_t r = 0;
    if (!call_method(ee, mb, nullptr, &r)) return 0;
    return r;
}
uint64_t Class_getPrimitiveClass(ExecEnv *ee, uint32_t *a) {
    std::string n = string_to_utf8(obj(a[0]));
    static const char *names[] = {"boolean", "char", "float", "double", "byte", "short", "int", "long", "void"};
    static const char sigs[] = "ZCFDBSIJV";
    for (int i = 0; i < 9; i++) {
        if (n == names[i]) return ref(class_object(ee, primitive_class(sigs[i])));
    }
    throw_new(ee, "java/lang/IllegalArgumentException", n.c_str());
    return 0;
}

// ----- Class: nesting -----
uint64_t nesting_class(ExecEnv *ee, ClassClass *cb, uint16_t index) {
    if (!index) return 0;
    ClassClass *c = resolve_class(ee, cb, index);
    return c ? ref(class_object(ee, c)) : 0;
}
uint64_t Class_declaringClass0(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    return nesting_class(ee, cb, class_nesting(cb).declaring);
}
uint64_t Class_enclosingClass0(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    return nesting_class(ee, cb, class_nesting(cb).enclosing);
}
uint64_t Class_memberClasses0(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    const uint16_t *members = member_classes(cb);
    int32_t n = members ? members[0] : 0;
    HArray *arr = alloc_array(ee, T_CLASS, n, classJavaLangClass);
    if (!arr) return 0;
    for (int32_t i = 0; i < n; i++) {
        ClassClass *c = resolve_class(ee, cb, members[i + 1]);
        HObject *co = c ? class_object(ee, c) : nullptr;
        if (!co) return 0;
        array_body<HObject *>(arr)[i] = co;
    }
    return ref(arr);
}

// ----- reflection: methods and constructors -----
// A reflective method or constructor names its method record by address (an int on this
// 32-bit machine).
inline MethodBlock *vm_method(uint32_t w) { return reinterpret_cast<MethodBlock *>(w); }
constexpr uint16_t kReflectedModifiers = 0x1DFF;   // the language's modifiers, bridge, varargs, synthetic

// The method of cb named `name` whose descriptor begins with `params` (or null); with
// publicOnly only a public one. A bridge method loses against the method it stands for.
MethodBlock *declared_method(ClassClass *cb, const char *name, const std::string &params, bool publicOnly,
                             bool instanceOnly) {
    MethodBlock *found = nullptr;
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if (strcmp(mb->member.name, name) != 0 || strncmp(mb->member.signature, params.c_str(), params.size()) != 0)
            continue;
        if ((publicOnly && !(mb->member.access & ACC_PUBLIC)) || (instanceOnly && (mb->member.access & ACC_STATIC)))
            continue;
        if (!found || ((found->member.access & ACC_BRIDGE) && !(mb->member.access & ACC_BRIDGE)))
            found = mb;
    }
    return found;
}
// The public method in an interface and its superinterfaces, depth first (static methods of
// an interface are not inherited).
MethodBlock *interface_method(ClassClass *ic, const char *name, const std::string &params, bool instanceOnly) {
    if (MethodBlock *m = declared_method(ic, name, params, true, instanceOnly))
        return m;
    for (int i = 0; i < ic->implements_count; i++) {
        ClassClass *sup = ic->constantpool[ic->implements[i]].clazz;
        if (MethodBlock *m = sup ? interface_method(sup, name, params, true) : nullptr)
            return m;
    }
    return nullptr;
}
// The public method of the class and its superclasses, then of their superinterfaces.
MethodBlock *public_method(ClassClass *cb, const char *name, const std::string &params) {
    if (cb->access & ACC_INTERFACE)
        return interface_method(cb, name, params, false);
    for (ClassClass *c = cb; c; c = c->superclass)
        if (MethodBlock *m = declared_method(c, name, params, true, false))
            return m;
    for (ClassClass *c = cb; c; c = c->superclass) {
        for (int i = 0; i < c->implements_count; i++) {
            ClassClass *ic = c->constantpool[c->implements[i]].clazz;
            if (MethodBlock *m = ic ? interface_method(ic, name, params, true) : nullptr)
                return m;
        }
    }
    return nullptr;
}
uint64_t Class_method0(ExecEnv *ee, uint32_t *a) {
    ClassClass *cb = cls(a[0]);
    if (!a[1]) return npe(ee);
    if (!a[2] || !link_class(ee, cb)) return 0;
    std::string name = string_to_utf8(obj(a[1]));
    std::string params = string_to_utf8(obj(a[2]));
    MethodBlock *mb = a[3] ? public_method(cb, name.c_str(), params) : declared_method(cb, name.c_str(), params, false, false);
    return ref(mb);
}
uint64_t reflect_modifiers0(ExecEnv *, uint32_t *a) { return vm_method(a[0])->member.access & kReflectedModifiers; }

// A new object of the reflection class `cls_name` made by its constructor of descriptor `sig`.
uint64_t new_reflected(ExecEnv *ee, const char *cls_name, const char *sig, const uint32_t *args) {
    ClassClass *rc = find_class(ee, cls_name);
    if (!rc || !init_class(ee, rc)) return 0;
    MethodBlock *ctor = find_method(rc, "<init>", sig, false);
    HObject *o = ctor ? alloc_object(ee, rc) : nullptr;
    if (!o) return 0;
    uint64_t r;
    if (!call_method(ee, ctor, o, args, &r)) return 0;
    return ref(o);
}
uint64_t Class_newConstructor(ExecEnv *ee, uint32_t *a) {
    uint32_t args[3] = {a[1], a[0], a[2]};
    return new_reflected(ee, "java/lang/reflect/Constructor", "(ILjava/lang/Class;[Ljava/lang/Class;)V", args);
}
uint64_t Class_newMethod(ExecEnv *ee, uint32_t *a) {
    HObject *owner = class_object(ee, vm_method(a[1])->member.clazz);
    if (!owner) return 0;
    uint32_t args[4] = {a[1], ref(owner), a[2], a[3]};
    return new_reflected(ee, "java/lang/reflect/Method", "(ILjava/lang/Class;Ljava/lang/String;[Ljava/lang/Class;)V",
                         args);
}
// The class a field or return descriptor names, loaded by the loader of `from`.
ClassClass *descriptor_class(ExecEnv *ee, const char *d, ClassClass *from) {
    if (*d == 'L') {
        const char *e = strchr(d, ';');
        if (!e) return nullptr;
        return find_class(ee, std::string(d + 1, size_t(e - d - 1)).c_str(), cbLoader(from));
    }
    if (*d == '[') {
        size_t n = 0;
        while (d[n] == '[') n++;
        size_t len = d[n] == 'L' ? size_t(strchr(d, ';') - d + 1) : n + 1;
        return find_class(ee, std::string(d, len).c_str(), cbLoader(from));
    }
    return primitive_class(*d);
}
uint64_t Method_returnType0(ExecEnv *ee, uint32_t *a) {
    MethodBlock *mb = vm_method(a[0]);
    ClassClass *c = descriptor_class(ee, strchr(mb->member.signature, ')') + 1, mb->member.clazz);
    return c ? ref(class_object(ee, c)) : 0;
}
// The argument words of a call of mb from the converted arguments (each a wrapper of its
// primitive parameter's own type, or a reference).
std::vector<uint32_t> argument_words(MethodBlock *mb, HArray *args) {
    std::vector<uint32_t> w;
    const char *p = mb->member.signature + 1;
    for (int i = 0; *p != ')'; i++) {
        HObject *o = array_body<HObject *>(args)[i];
        char c = *p;
        if (c == 'L' || c == '[') {
            while (*p == '[') p++;
            if (*p == 'L') p = strchr(p, ';');
            p++;
            w.push_back(ref(o));
            continue;
        }
        p++;
        FieldBlock *fb = find_field(object_class(o), "value", std::string(1, c).c_str());
        if (c == 'J' || c == 'D') {
            uint32_t *v = &field_at<uint32_t>(o, fb->offset);
            w.push_back(v[0]);
            w.push_back(v[1]);
        } else {
            w.push_back(field_at<uint32_t>(o, fb->offset));
        }
    }
    return w;
}
// The pending exception of a reflective call's target, wrapped in an InvocationTargetException.
uint64_t invocation_failed(ExecEnv *ee) {
    HObject *target = exception_clear(ee);
    uint32_t args[1] = {ref(target)};
    uint64_t wrapped = new_reflected(ee, "java/lang/reflect/InvocationTargetException", "(Ljava/lang/Throwable;)V", args);
    if (wrapped) throw_exception(ee, obj(uint32_t(wrapped)));
    return 0;
}
// A primitive result in its wrapper (valueOf, as boxing does).
uint64_t boxed_result(ExecEnv *ee, char type, uint64_t r) {
    static const char *const boxes[][2] = {
        {"java/lang/Integer", "(I)Ljava/lang/Integer;"}, {"java/lang/Long", "(J)Ljava/lang/Long;"},
        {"java/lang/Float", "(F)Ljava/lang/Float;"}, {"java/lang/Double", "(D)Ljava/lang/Double;"},
        {"java/lang/Boolean", "(Z)Ljava/lang/Boolean;"}, {"java/lang/Byte", "(B)Ljava/lang/Byte;"},
        {"java/lang/Short", "(S)Ljava/lang/Short;"}, {"java/lang/Character", "(C)Ljava/lang/Character;"}};
    static const char types[] = "IJFDZBSC";
    const char *t = strchr(types, type);
    if (!t) return 0;
    const char *const *box = boxes[t - types];
    ClassClass *bc = find_class(ee, box[0]);
    uint32_t words[2] = {uint32_t(r), uint32_t(r >> 32)};
    uint64_t out = 0;
    if (!bc || !call_static(ee, bc, "valueOf", box[1], words, &out)) return 0;
    return out;
}
uint64_t Method_invoke0(ExecEnv *ee, uint32_t *a) {
    MethodBlock *mb = vm_method(a[0]);
    HObject *recv = obj(a[1]);
    std::vector<uint32_t> words = argument_words(mb, reinterpret_cast<HArray *>(a[2]));
    ClassClass *owner = mb->member.clazz;
    MethodBlock *target = mb;
    if (mb->member.access & ACC_STATIC) {
        if (!init_class(ee, owner)) return 0;
        recv = nullptr;
    } else if (!(mb->member.access & ACC_PRIVATE)) {
        // a virtual call: the receiver's class's method of this name and descriptor
        ClassClass *rc = object_class(recv);
        MethodBlock *m = find_method(rc, mb->member.name, mb->member.signature);
        if (!m || (m->member.access & ACC_ABSTRACT)) m = find_interface_target(rc, mb);
        if (m) target = m;
    }
    uint64_t r = 0;
    if (!call_method(ee, target, recv, words.data(), &r)) return invocation_failed(ee);
    char rt = strchr(mb->member.signature, ')')[1];
    if (rt == 'V') return 0;
    if (rt == 'L' || rt == '[') return uint32_t(r);
    return boxed_result(ee, rt, r);
}
// The class of the innermost frame outside the reflection classes: who called through them.
uint64_t Executable_callerClass0(ExecEnv *ee, uint32_t *) {
    ClassClass *caller = nullptr;
    for_each_java_frame(ee, [&](MethodBlock *mb, uint32_t) {
        ClassClass *c = mb->member.clazz;
        if (strncmp(c->name, "java/lang/reflect/", 18) == 0) return true;
        caller = c;
        return false;
    });
    return caller ? ref(class_object(ee, caller)) : 0;
}
uint64_t Constructor_construct0(ExecEnv *ee, uint32_t *a) {
    MethodBlock *mb = vm_method(a[0]);
    std::vector<uint32_t> words = argument_words(mb, reinterpret_cast<HArray *>(a[1]));
    ClassClass *cb = mb->member.clazz;
    if (!init_class(ee, cb)) return 0;
    HObject *o = alloc_object(ee, cb);
    if (!o) return 0;
    uint64_t r;
    if (!call_method(ee, mb, o, words.data(), &r)) return invocation_failed(ee);
    return ref(o);
}

// ----- System -----
uint64_t set_static(ExecEnv *ee, const char *name, const char *sig, uint32_t v) {
    ClassClass *sys = find_class(ee, "java/lang/System");
    FieldBlock *fb = find_field(sys, name, sig);
    *static_cast<uint32_t *>(fb->nonshared_static) = v;
    return 0;
}
uint64_t System_setIn0(ExecEnv *ee, uint32_t *a) { return set_static(ee, "in", "Ljava/io/InputStream;", a[0]); }
uint64_t System_setOut0(ExecEnv *ee, uint32_t *a) { return set_static(ee, "out", "Ljava/io/PrintStream;", a[0]); }
uint64_t System_setErr0(ExecEnv *ee, uint32_t *a) { return set_static(ee, "err", "Ljava/io/PrintStream;", a[0]); }
uint64_t System_currentTimeMillis(ExecEnv *, uint32_t *) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return uint64_t(int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}
uint64_t System_nanoTime(ExecEnv *, uint32_t *) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}
const char *type_name_of(HObject *arr, std::string &buf) {
    ClassClass *c = object_class(arr);
    if (c->component_class->attribute_flags & CCF_IS_PRIMITIVE) {
        buf = std::string(c->component_class->name) + "[]";
    } else {
        buf = java_name(c->component_class->name) + "[]";
        if (c->component_class->attribute_flags & CCF_IS_ARRAY) {
            buf = java_name(c->name);
            // nested arrays print as the class name of the element followed by []
            ClassClass *e = c;
            std::string suffix;
            while (e->attribute_flags & CCF_IS_ARRAY) {
                suffix += "[]";
                e = e->component_class;
            }
            buf = ((e->attribute_flags & CCF_IS_PRIMITIVE) ? std::string(e->name) : java_name(e->name)) + suffix;
        }
    }
    return buf.c_str();
}
uint64_t System_arraycopy(ExecEnv *ee, uint32_t *a) {
    HObject *src = obj(a[0]), *dst = obj(a[2]);
    int32_t sp = int32_t(a[1]), dp = int32_t(a[3]), len = int32_t(a[4]);
    if (!src || !dst) return npe(ee);
    std::string b1, b2;
    if (!is_array(src)) {
        throw_newf(ee, "java/lang/ArrayStoreException", "arraycopy: source type %s is not an array",
                   java_name(object_class(src)->name).c_str());
        return 0;
    }
    if (!is_array(dst)) {
        throw_newf(ee, "java/lang/ArrayStoreException", "arraycopy: destination type %s is not an array",
                   java_name(object_class(dst)->name).c_str());
        return 0;
    }
    int st = array_type(src), dt = array_type(dst);
    if (st != dt) {
        if (st != T_CLASS && dt != T_CLASS) {
            throw_newf(ee, "java/lang/ArrayStoreException", "arraycopy: type mismatch: can not copy %s into %s",
                       type_name_of(src, b1), type_name_of(dst, b2));
        } else if (st == T_CLASS) {
            throw_newf(ee, "java/lang/ArrayStoreException", "arraycopy: type mismatch: can not copy object array[] into %s",
                       type_name_of(dst, b2));
        } else {
            throw_newf(ee, "java/lang/ArrayStoreException", "arraycopy: type mismatch: can not copy %s into object array[]",
                       type_name_of(src, b1));
        }
        return 0;
    }
    int32_t sl = array_length(src), dl = array_length(dst);
    if (len < 0) {
        throw_newf(ee, "java/lang/ArrayIndexOutOfBoundsException", "arraycopy: length %d is negative", len);
        return 0;
    }
    if (sp < 0 || sp > sl || int64_t(sp) + len > sl) {
        if (sp < 0) {
            throw_newf(ee, "java/lang/ArrayIndexOutOfBoundsException", "arraycopy: source index %d out of bounds for %s",
                       sp, type_name_of(src, b1));
            return 0;
        }
        throw_newf(ee, "java/lang/ArrayIndexOutOfBoundsException",
                   "arraycopy: last source index %lld out of bounds for %s", (long long)sp + len, type_name_of(src, b1));
        return 0;
    }
    if (dp < 0 || int64_t(dp) + len > dl) {
        if (dp < 0) {
            throw_newf(ee, "java/lang/ArrayIndexOutOfBoundsException",
                       "arraycopy: destination index %d out of bounds for %s", dp, type_name_of(dst, b2));
            return 0;
        }
        throw_newf(ee, "java/lang/ArrayIndexOutOfBoundsException",
                   "arraycopy: last destination index %lld out of bounds for %s", (long long)dp + len, type_name_of(dst, b2));
        return 0;
    }
    int es = type_size(st);
    if (st == T_CLASS) {
        ClassClass *dc = ref_array_component(dst);
        ClassClass *sc = ref_array_component(src);
        if (dc != classJavaLangObject && !is_assignable(sc, dc)) {
            HObject **s = array_body<HObject *>(src), **d = array_body<HObject *>(dst);
            if (src == dst && sp < dp) {
                memmove(d + dp, s + sp, size_t(len) * 4);
                return 0;
            }
            for (int32_t i = 0; i < len; i++) {
                HObject *v = s[sp + i];
                if (v && !is_instance_of(v, dc)) {
                    throw_newf(ee, "java/lang/ArrayStoreException",
                               "arraycopy: element type mismatch: can not cast one of the elements of %s to the type of the destination array, %s",
                               type_name_of(src, b1), java_name(dc->name).c_str());
                    return 0;
                }
                d[dp + i] = v;
            }
            return 0;
        }
    }
    memmove(array_body<char>(dst) + size_t(dp) * es, array_body<char>(src) + size_t(sp) * es, size_t(len) * es);
    return 0;
}
uint64_t System_identityHashCode(ExecEnv *ee, uint32_t *a) { return a[0] ? uint32_t(identity_hash(obj(a[0]))) : 0; }
uint64_t System_getProperty0(ExecEnv *ee, uint32_t *a) {
    auto it = props.find(string_to_utf8(obj(a[0])));
    return it == props.end() ? 0 : ref(new_string_utf8(ee, it->second.c_str()));
}
uint64_t System_setProperty0(ExecEnv *ee, uint32_t *a) {
    std::string k = string_to_utf8(obj(a[0]));
    auto it = props.find(k);
    HObject *old = it == props.end() ? nullptr : new_string_utf8(ee, it->second.c_str());
    if (a[1]) {
        props[k] = string_to_utf8(obj(a[1]));
    } else if (it != props.end()) {
        props.erase(it);
    }
    return ref(old);
}
uint64_t System_getenv(ExecEnv *ee, uint32_t *a) {
    if (!a[0]) return npe(ee);
    const char *v = getenv(string_to_utf8(obj(a[0])).c_str());
    return v ? ref(new_string_utf8(ee, v)) : 0;
}

// ----- Runtime -----
uint64_t Runtime_halt(ExecEnv *ee, uint32_t *a) {
    join_ended_threads();
    fflush(stdout);
    fflush(stderr);
#ifdef VEXAVM_HAVE_JNI
    if (jni_exit_hook) jni_exit_hook(int32_t(a[1])); // the embedder's exit hook (JNI_CreateJavaVM option "exit")
#endif
    _exit(int32_t(a[1]));
}
uint64_t Runtime_gc(ExecEnv *ee, uint32_t *) { gc(ee); return 0; }
uint64_t Runtime_freeMemory(ExecEnv *, uint32_t *) { return heap_free_bytes(); }
uint64_t Runtime_totalMemory(ExecEnv *, uint32_t *) { return heap_total_bytes(); }
uint64_t Runtime_maxMemory(ExecEnv *, uint32_t *) { return heap_max_bytes(); }
uint64_t Runtime_availableProcessors(ExecEnv *, uint32_t *) {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return uint32_t(n > 0 ? n : 1);
}

// ----- Throwable -----
uint64_t Throwable_fillInStackTrace0(ExecEnv *ee, uint32_t *a) {
    fill_in_stack_trace(ee, obj(a[0]));
    return 0;
}
int line_of(MethodBlock *mb, uint32_t pc) {
    if (mb->member.access & ACC_NATIVE) return -2;
    if (pc == STACK_NO_POSITION) return -1;
    if (pc & STACK_LINE) return int(pc & ~STACK_LINE); // a compiled frame: its line
    int line = -1;
    uint32_t best = 0;
    for (int i = 0; i < mb->line_number_table_length; i++) {
        lineno &l = mb->line_number_table[i];
        if (l.pc <= pc && (line < 0 || l.pc >= best)) {
            best = l.pc;
            line = int(l.line_number);
        }
    }
    return line;
}
uint64_t Throwable_getStackTrace0(ExecEnv *ee, uint32_t *a) {
    HObject *t = obj(a[0]);
    HArray *bt = field_at<HArray *>(t, off_Throwable_backtrace);
    int32_t n = bt ? bt->length / 2 : 0;
    ClassClass *ste = find_class(ee, "java/lang/StackTraceElement");
    if (!ste || !init_class(ee, ste)) return 0;
    MethodBlock *ctor = find_method(ste, "<init>", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V", false);
    HArray *arr = alloc_array(ee, T_CLASS, n, ste);
    if (!arr) return 0;
    for (int32_t i = 0; i < n; i++) {
        bt = field_at<HArray *>(t, off_Throwable_backtrace);
        MethodBlock *mb = reinterpret_cast<MethodBlock *>(array_body<uint32_t>(bt)[2 * i]);
        uint32_t pc = array_body<uint32_t>(bt)[2 * i + 1];
        HObject *e = alloc_object(ee, ste);
        if (!e) return 0;
        array_body<HObject *>(arr)[i] = e;
        HObject *cn = new_string_utf8(ee, java_name(mb->member.clazz->name).c_str());
        HObject *mn = cn ? new_string_utf8(ee, mb->member.name) : nullptr;
        HObject *fn = nullptr;
        if (mn && mb->member.clazz->source_name) fn = new_string_utf8(ee, mb->member.clazz->source_name);
        if (!mn || (mb->member.clazz->source_name && !fn)) return 0;
        uint32_t args[5] = {ref(e), ref(cn), ref(mn), ref(fn), uint32_t(line_of(mb, pc))};
        uint64_t r;
        if (!call_method(ee, ctor, args, &r)) return 0;
    }
    return ref(arr);
}

// ----- StrictMath and Math: the j<name> functions -----
extern "C" {
double jsin(double), jcos(double), jtan(double), jasin(double), jacos(double), jatan(double), jexp(double),
    jlog(double), jlog10(double), jsqrt(double), jcbrt(double), jceil(double), jfloor(double), jrint(double),
    jsinh(double), jcosh(double), jtanh(double), jexpm1(double), jlog1p(double), jatan2(double, double),
    jpow(double, double), jremainder(double, double), jhypot(double, double);
}
#define M1(name, expr) uint64_t SM_##name(ExecEnv *, uint32_t *a) { double x = arg_d(a); (void)x; return ret_d(expr); }
#define M2(name, expr) uint64_t SM_##name(ExecEnv *, uint32_t *a) { double x = arg_d(a), y = arg_d(a + 2); return ret_d(expr); }
M1(sin, jsin(x)) M1(cos, jcos(x)) M1(tan, jtan(x)) M1(asin, jasin(x)) M1(acos, jacos(x)) M1(atan, jatan(x))
M1(exp, jexp(x)) M1(log, jlog(x)) M1(log10, jlog10(x)) M1(sqrt, jsqrt(x)) M1(cbrt, jcbrt(x)) M1(ceil, jceil(x))
M1(floor, jfloor(x)) M1(rint, jrint(x)) M1(sinh, jsinh(x)) M1(cosh, jcosh(x)) M1(tanh, jtanh(x))
M1(expm1, jexpm1(x)) M1(log1p, jlog1p(x))
M2(atan2, jatan2(x, y)) M2(pow, jpow(x, y)) M2(IEEEremainder, jremainder(x, y)) M2(hypot, jhypot(x, y))
#define MM1(name) uint64_t MM_##name(ExecEnv *, uint32_t *a) { return ret_d(j##name(arg_d(a))); }
MM1(sin) MM1(cos) MM1(tan) MM1(exp) MM1(log) MM1(log10) MM1(sqrt)
uint64_t MM_pow(ExecEnv *, uint32_t *a) { return ret_d(jpow(arg_d(a), arg_d(a + 2))); }

// ----- floating-point text -----

std::string java_fp_string(double v, bool isFloat) { return java_fp_to_string(v, isFloat); }

uint64_t Double_toString(ExecEnv *ee, uint32_t *a) { return ref(new_string_utf8(ee, java_fp_string(arg_d(a), false).c_str())); }
uint64_t Float_toString(ExecEnv *ee, uint32_t *a) { return ref(new_string_utf8(ee, java_fp_string(arg_f(a[0]), true).c_str())); }

std::string hex_string(double d, bool isFloat) {
    if (d != d) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    uint64_t bits;
    memcpy(&bits, &d, 8);
    std::string out = (bits >> 63) ? "-" : "";
    if (d == 0) return out + "0x0.0p0";
    uint64_t mant = bits & ((1ULL << 52) - 1);
    int exp = int((bits >> 52) & 0x7FF);
    bool sub = exp == 0;
    if (isFloat && !sub && exp - 1023 < -126) {
        // a float subnormal: shown with the float's minimum exponent
        int shift = -126 - (exp - 1023);
        mant = ((1ULL << 52) | mant) >> shift;
        sub = true;
        exp = 1023 - 126;
    }
    char buf[40];
    snprintf(buf, sizeof buf, "%013llx", (unsigned long long)mant);
    std::string m = buf;
    if (isFloat) m = m.substr(0, 6);
    while (m.size() > 1 && m.back() == '0') m.pop_back();
    int e = sub ? (isFloat ? -126 : -1022) : exp - 1023;
    out += sub ? "0x0." : "0x1.";
    out += m + "p" + std::to_string(e);
    return out;
}
uint64_t Double_toHexString(ExecEnv *ee, uint32_t *a) { return ref(new_string_utf8(ee, hex_string(arg_d(a), false).c_str())); }
uint64_t Float_toHexString(ExecEnv *ee, uint32_t *a) { return ref(new_string_utf8(ee, hex_string(arg_f(a[0]), true).c_str())); }

bool parse_java_fp(const std::string &in, double *out, float *fout, bool *multiplePoints = nullptr) {
    size_t b = 0, e = in.size();
    while (b < e && static_cast<unsigned char>(in[b]) <= ' ') b++;
    while (e > b && static_cast<unsigned char>(in[e - 1]) <= ' ') e--;
    std::string s = in.substr(b, e - b);
    if (s.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
    std::string rest = s.substr(i);
    if (rest == "NaN") { *out = NAN; if (fout) *fout = NAN; return true; }
    if (rest == "Infinity") { *out = neg ? -INFINITY : INFINITY; if (fout) *fout = float(*out); return true; }
    if (!rest.empty() && (rest.back() == 'f' || rest.back() == 'F' || rest.back() == 'd' || rest.back() == 'D')) rest.pop_back();
    if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        // hexadecimal: 0x h* [. h*] p [+-] d+
        size_t k = 2;
        bool digits = false;
        while (k < rest.size() && isxdigit(static_cast<unsigned char>(rest[k]))) { k++; digits = true; }
        if (k < rest.size() && rest[k] == '.') { k++; while (k < rest.size() && isxdigit(static_cast<unsigned char>(rest[k]))) { k++; digits = true; } }
        if (!digits || k >= rest.size() || (rest[k] != 'p' && rest[k] != 'P')) return false;
        k++;
        if (k < rest.size() && (rest[k] == '+' || rest[k] == '-')) k++;
        if (k >= rest.size()) return false;
        while (k < rest.size() && isdigit(static_cast<unsigned char>(rest[k]))) k++;
        if (k != rest.size()) return false;
    } else {
        size_t k = 0;
        bool digits = false;
        while (k < rest.size() && isdigit(static_cast<unsigned char>(rest[k]))) { k++; digits = true; }
        if (k < rest.size() && rest[k] == '.') { k++; while (k < rest.size() && isdigit(static_cast<unsigned char>(rest[k]))) { k++; digits = true; } }
        if (k < rest.size() && rest[k] == '.') {
            if (multiplePoints) *multiplePoints = true;
            return false;
        }
        if (!digits) return false;
        if (k < rest.size() && (rest[k] == 'e' || rest[k] == 'E')) {
            k++;
            if (k < rest.size() && (rest[k] == '+' || rest[k] == '-')) k++;
            bool ed = false;
            while (k < rest.size() && isdigit(static_cast<unsigned char>(rest[k]))) { k++; ed = true; }
            if (!ed) return false;
        }
        if (k != rest.size()) return false;
    }
    std::string num = (neg ? "-" : "") + rest;
    *out = strtod(num.c_str(), nullptr);
    if (fout) *fout = strtof(num.c_str(), nullptr);
    return true;
}
uint64_t nfe(ExecEnv *ee, const std::string &s, bool multiplePoints) {
    if (multiplePoints) {
        throw_new(ee, "java/lang/NumberFormatException", "multiple points");
        return 0;
    }
    std::string t = s;
    size_t b = 0, e = t.size();
    while (b < e && static_cast<unsigned char>(t[b]) <= ' ') b++;
    if (b == e) {
        throw_new(ee, "java/lang/NumberFormatException", "empty String");
    } else {
        throw_newf(ee, "java/lang/NumberFormatException", "For input string: \"%s\"", s.c_str());
    }
    return 0;
}
uint64_t Double_parseDouble0(ExecEnv *ee, uint32_t *a) {
    std::string s = string_to_utf8(obj(a[0]));
    double d;
    bool mp = false;
    if (!parse_java_fp(s, &d, nullptr, &mp)) return nfe(ee, s, mp);
    return ret_d(d);
}
uint64_t Float_parseFloat0(ExecEnv *ee, uint32_t *a) {
    std::string s = string_to_utf8(obj(a[0]));
    double d;
    float f;
    bool mp = false;
    if (!parse_java_fp(s, &d, &f, &mp)) return nfe(ee, s, mp);
    return ret_f(f);
}
uint64_t Double_doubleToRawLongBits(ExecEnv *, uint32_t *a) { return uint64_t(arg_l(a)); }
uint64_t Double_longBitsToDouble(ExecEnv *, uint32_t *a) { return uint64_t(arg_l(a)); }
uint64_t Float_floatToRawIntBits(ExecEnv *, uint32_t *a) { return a[0]; }
uint64_t Float_intBitsToFloat(ExecEnv *, uint32_t *a) { return a[0]; }

// ----- String -----
uint64_t String_intern(ExecEnv *ee, uint32_t *a) { return ref(intern_string(ee, obj(a[0]))); }

// ----- file streams -----
FieldBlock *fd_field(ExecEnv *ee) {
    static FieldBlock *fb;
    if (!fb) fb = find_field(find_class(ee, "java/io/FileDescriptor"), "fd", "I");
    return fb;
}
int fd_of(ExecEnv *ee, uint32_t fdobj) { return field_at<int32_t>(obj(fdobj), fd_field(ee)->offset); }
uint64_t io_error(ExecEnv *ee, const char *what) {
    throw_new(ee, "java/io/IOException", what);
    return 0;
}
// Opens for reading, or for writing (appending or truncating); through the porting layer's File
// table when the machine runs on it.
uint64_t open_common(ExecEnv *ee, uint32_t fdobj, uint32_t name, bool write, bool append) {
    std::string path = string_to_utf8(obj(name));
    int fd;
    std::string why;
    if (tiravo::on()) {
        fd = tiravo::file_open(path.c_str(), write, append);
        if (fd < 0) why = tiravo::last_error();
    } else {
        fd = open(path.c_str(), write ? O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC) : O_RDONLY, 0666);
        if (fd < 0) why = strerror(errno);
    }
    if (fd < 0) {
        std::string msg = path + " (" + why + ")";
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) msg = path + " (Is a directory)";
        throw_new(ee, "java/io/FileNotFoundException", msg.c_str());
        return 0;
    }
    field_at<int32_t>(obj(fdobj), fd_field(ee)->offset) = fd;
    return 0;
}
uint64_t FOS_open0(ExecEnv *ee, uint32_t *a) { return open_common(ee, a[0], a[1], true, a[2] != 0); }
uint64_t FOS_writeBytes(ExecEnv *ee, uint32_t *a) {
    int fd = fd_of(ee, a[0]);
    HObject *b = obj(a[1]);
    if (!b) return npe(ee);
    int32_t off = int32_t(a[2]), len = int32_t(a[3]);
    if (off < 0 || len < 0 || int64_t(off) + len > array_length(b)) {
        throw_new(ee, "java/lang/IndexOutOfBoundsException", nullptr);
        return 0;
    }
    const char *p = array_body<char>(b) + off;
    while (len > 0) {
        if (tiravo::on()) {
            int n = tiravo::file_write(fd, p, len);
            if (n < 0) return io_error(ee, tiravo::last_error().c_str());
            p += n;
            len -= n;
            continue;
        }
        ssize_t n = write(fd, p, size_t(len));
        if (n < 0) {
            if (errno == EINTR) continue;
            return io_error(ee, strerror(errno));
        }
        p += n;
        len -= int32_t(n);
    }
    return 0;
}
uint64_t FS_close0(ExecEnv *ee, uint32_t *a) {
    int fd = fd_of(ee, a[0]);
    if (fd > 2) {
        if (tiravo::on())
            tiravo::file_close(fd);
        else
            close(fd);
    }
    field_at<int32_t>(obj(a[0]), fd_field(ee)->offset) = -1;
    return 0;
}
uint64_t FIS_open0(ExecEnv *ee, uint32_t *a) { return open_common(ee, a[0], a[1], false, false); }
uint64_t FIS_readBytes(ExecEnv *ee, uint32_t *a) {
    int fd = fd_of(ee, a[0]);
    HObject *b = obj(a[1]);
    if (!b) return npe(ee);
    int32_t off = int32_t(a[2]), len = int32_t(a[3]);
    if (off < 0 || len < 0 || int64_t(off) + len > array_length(b)) {
        throw_new(ee, "java/lang/IndexOutOfBoundsException", nullptr);
        return 0;
    }
    if (fd < 0) return io_error(ee, "Stream Closed");
    ssize_t n;
    int err = 0;
    char *into = array_body<char>(b) + off; // the heap does not move objects; b stays referenced
    std::string why;
    outside_vm(ee, [&] { // a read may wait: other threads run meanwhile
        if (tiravo::on()) {
            n = tiravo::file_read(fd, into, len);
            if (n < 0) why = tiravo::last_error();
            return;
        }
        do {
            n = read(fd, into, size_t(len));
        } while (n < 0 && errno == EINTR);
        err = errno;
    });
    if (n < 0) return io_error(ee, why.empty() ? strerror(err) : why.c_str());
    return n == 0 ? uint32_t(-1) : uint32_t(n);
}
uint64_t FIS_available0(ExecEnv *ee, uint32_t *a) {
    int fd = fd_of(ee, a[0]);
    if (tiravo::on()) {
        int64_t count = 0;
        if (!tiravo::file_available(fd, &count)) return io_error(ee, tiravo::last_error().c_str());
        return uint32_t(count > 0x7FFFFFFF ? 0x7FFFFFFF : count);
    }
    int n = 0;
    if (ioctl(fd, FIONREAD, &n) < 0) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            off_t cur = lseek(fd, 0, SEEK_CUR);
            return uint32_t(st.st_size - cur);
        }
        return 0;
    }
    return uint32_t(n);
}
uint64_t FIS_skip0(ExecEnv *ee, uint32_t *a) {
    int fd = fd_of(ee, a[0]);
    int64_t n = arg_l(a + 1);
    if (tiravo::on()) {
        int64_t cur = tiravo::file_seek(fd, 0, 1);
        if (cur >= 0 && tiravo::file_seek(fd, n, 1) >= 0) return uint64_t(n);
        char buf[4096];
        int64_t done = 0;
        while (done < n) {
            int r = tiravo::file_read(fd, buf, int(std::min<int64_t>(n - done, sizeof buf)));
            if (r <= 0) break;
            done += r;
        }
        return uint64_t(done);
    }
    off_t cur = lseek(fd, 0, SEEK_CUR);
    if (cur >= 0 && lseek(fd, off_t(n), SEEK_CUR) >= 0) return uint64_t(n);
    char buf[4096];
    int64_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, buf, size_t(std::min<int64_t>(n - done, sizeof buf)));
        if (r <= 0) break;
        done += r;
    }
    return uint64_t(done);
}
// ----- sockets -----
// Through the porting layer's Socket table when the machine runs on it, else the host's own
// calls; binding and the local address are always the host's (the table has no entry for them).
// The host library leaves its reason in errno either way.
enum SocketSlot { kSoClose, kSoAvailable, kSoConnect, kSoAccept, kSoListen = 6, kSoRecv, kSoSend, kSoTimeout, kSoHost, kSoSocket };
template <class F> F sock(SocketSlot s) { return reinterpret_cast<F>(tiravo::socket_table()[s]); }

uint64_t socket_error(ExecEnv *ee, int err, const char *cls = "java/net/SocketException") {
    if (err == ECONNREFUSED) cls = "java/net/ConnectException";
    throw_new(ee, cls, err == ECONNRESET ? "Connection reset" : strerror(err));
    return 0;
}
sockaddr_in inet_address(HObject *addr, int32_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    memcpy(&sa.sin_addr, array_body<char>(addr), 4);
    return sa;
}
// Waits until fd is readable: false after timeout milliseconds.
bool readable(int fd, int32_t timeout) {
    if (tiravo::on()) return sock<int32_t (*)(int32_t, int32_t)>(kSoTimeout)(fd, timeout) > 0;
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, timeout);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}
uint64_t Net_socket0(ExecEnv *ee, uint32_t *) {
    int fd = tiravo::on() ? sock<int32_t (*)(int32_t, int32_t, int32_t)>(kSoSocket)(AF_INET, SOCK_STREAM, 0)
                          : socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? socket_error(ee, errno) : uint32_t(fd);
}
uint64_t Net_bind0(ExecEnv *ee, uint32_t *a) {
    if (!a[1]) return npe(ee);
    sockaddr_in sa = inet_address(obj(a[1]), int32_t(a[2]));
    if (bind(int(a[0]), reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        return socket_error(ee, errno, "java/net/BindException");
    return 0;
}
uint64_t Net_listen0(ExecEnv *ee, uint32_t *a) {
    int r = tiravo::on() ? sock<int32_t (*)(int32_t, int32_t)>(kSoListen)(int32_t(a[0]), int32_t(a[1]))
                         : listen(int(a[0]), int(a[1]));
    return r != 0 ? socket_error(ee, errno) : 0;
}
uint64_t Net_localPort0(ExecEnv *ee, uint32_t *a) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(int(a[0]), reinterpret_cast<sockaddr *>(&sa), &len) != 0) return socket_error(ee, errno);
    return ntohs(sa.sin_port);
}
uint64_t Net_accept0(ExecEnv *ee, uint32_t *a) {
    int fd = int(a[0]);
    int32_t timeout = int32_t(a[1]);
    HObject *peer = obj(a[2]);
    if (!peer) return npe(ee);
    sockaddr_in sa{};
    int32_t len = sizeof sa;
    int r = -1, err = 0;
    bool timedOut = false;
    outside_vm(ee, [&] { // the wait lets other threads run
        if (timeout > 0 && !readable(fd, timeout)) {
            timedOut = true;
            return;
        }
        if (tiravo::on()) {
            r = sock<int32_t (*)(int32_t, void *, int32_t *)>(kSoAccept)(fd, &sa, &len);
        } else {
            socklen_t l = sizeof sa;
            do {
                r = accept4(fd, reinterpret_cast<sockaddr *>(&sa), &l, SOCK_CLOEXEC);
            } while (r < 0 && errno == EINTR);
        }
        err = errno;
    });
    if (timedOut) {
        throw_new(ee, "java/net/SocketTimeoutException", "Accept timed out");
        return 0;
    }
    if (r < 0) return socket_error(ee, err);
    array_body<int32_t>(peer)[0] = int32_t(ntohl(sa.sin_addr.s_addr));
    array_body<int32_t>(peer)[1] = ntohs(sa.sin_port);
    return uint32_t(r);
}
uint64_t Net_connect0(ExecEnv *ee, uint32_t *a) {
    if (!a[1]) return npe(ee);
    sockaddr_in sa = inet_address(obj(a[1]), int32_t(a[2]));
    int fd = int(a[0]), r = -1, err = 0;
    outside_vm(ee, [&] {
        if (tiravo::on()) {
            r = sock<int32_t (*)(int32_t, void *, int32_t)>(kSoConnect)(fd, &sa, int32_t(sizeof sa));
        } else {
            r = connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        }
        err = errno;
    });
    return r != 0 ? socket_error(ee, err) : 0;
}
uint64_t Net_recv0(ExecEnv *ee, uint32_t *a) {
    int fd = int(a[0]);
    HObject *b = obj(a[1]);
    if (!b) return npe(ee);
    int32_t off = int32_t(a[2]), len = int32_t(a[3]), timeout = int32_t(a[4]);
    if (off < 0 || len <= 0 || int64_t(off) + len > array_length(b)) {
        throw_new(ee, "java/lang/IndexOutOfBoundsException", nullptr);
        return 0;
    }
    char *into = array_body<char>(b) + off;
    int r = -1, err = 0;
    bool timedOut = false;
    outside_vm(ee, [&] {
        if (timeout > 0 && !readable(fd, timeout)) {
            timedOut = true;
            return;
        }
        if (tiravo::on()) {
            r = sock<int32_t (*)(int32_t, void *, int32_t, int32_t)>(kSoRecv)(fd, into, len, 0);
        } else {
            do {
                r = int(recv(fd, into, size_t(len), 0));
            } while (r < 0 && errno == EINTR);
        }
        err = errno;
    });
    if (timedOut) {
        throw_new(ee, "java/net/SocketTimeoutException", "Read timed out");
        return 0;
    }
    if (r < 0) return socket_error(ee, err);
    return r == 0 ? uint32_t(-1) : uint32_t(r);
}
uint64_t Net_send0(ExecEnv *ee, uint32_t *a) {
    int fd = int(a[0]);
    HObject *b = obj(a[1]);
    if (!b) return npe(ee);
    int32_t off = int32_t(a[2]), len = int32_t(a[3]);
    if (off < 0 || len < 0 || int64_t(off) + len > array_length(b)) {
        throw_new(ee, "java/lang/IndexOutOfBoundsException", nullptr);
        return 0;
    }
    const char *p = array_body<char>(b) + off;
    int err = 0;
    outside_vm(ee, [&] {
        while (len > 0) {
            int n;
            if (tiravo::on()) {
                n = sock<int32_t (*)(int32_t, const void *, int32_t, int32_t)>(kSoSend)(fd, p, len, 0);
            } else {
                do {
                    n = int(send(fd, p, size_t(len), MSG_NOSIGNAL));
                } while (n < 0 && errno == EINTR);
            }
            if (n < 0) {
                err = errno;
                return;
            }
            p += n;
            len -= n;
        }
    });
    return err ? socket_error(ee, err) : 0;
}
uint64_t Net_available0(ExecEnv *ee, uint32_t *a) {
    int32_t n = 0;
    int r = tiravo::on() ? sock<int32_t (*)(int32_t, int32_t *)>(kSoAvailable)(int32_t(a[0]), &n)
                         : ioctl(int(a[0]), FIONREAD, &n);
    return r != 0 ? socket_error(ee, errno) : uint32_t(n);
}
uint64_t Net_close0(ExecEnv *, uint32_t *a) {
    if (tiravo::on())
        sock<int32_t (*)(int32_t)>(kSoClose)(int32_t(a[0]));
    else if (int32_t(a[0]) > 0)
        close(int(a[0]));
    return 0;
}
uint64_t Net_lookup0(ExecEnv *ee, uint32_t *a) {
    if (!a[0]) return npe(ee);
    std::string host = string_to_utf8(obj(a[0]));
    hostent *h = tiravo::on() ? sock<hostent *(*)(const char *)>(kSoHost)(host.c_str()) : gethostbyname(host.c_str());
    if (!h || h->h_addrtype != AF_INET || !h->h_addr_list || !h->h_addr_list[0]) return 0;
    HArray *arr = alloc_array(ee, T_BYTE, 4);
    if (!arr) return 0;
    memcpy(array_body<char>(arr), h->h_addr_list[0], 4);
    return ref(arr);
}
uint64_t Jar_readEntry(ExecEnv *ee, uint32_t *a) {
    if (!a[0] || !a[1]) return npe(ee);
    std::vector<uint8_t> data;
    std::string jar = string_to_utf8(obj(a[0]));
    if (access(jar.c_str(), R_OK) != 0) {
        throw_newf(ee, "java/io/FileNotFoundException", "%s (%s)", jar.c_str(), strerror(errno));
        return 0;
    }
    if (!read_jar_entry(jar, string_to_utf8(obj(a[1])), data)) return 0;
    HArray *arr = alloc_array(ee, T_BYTE, int32_t(data.size()));
    if (!arr) return 0;
    memcpy(array_body<char>(arr), data.data(), data.size());
    return ref(arr);
}

// ----- reflection -----
uint64_t Array_newArray(ExecEnv *ee, uint32_t *a) {
    ClassClass *c = cls(a[0]);
    int32_t len = int32_t(a[1]);
    if (c->attribute_flags & CCF_IS_PRIMITIVE) {
        if (c->element_type == 12) {
            throw_new(ee, "java/lang/IllegalArgumentException", nullptr);
            return 0;
        }
        return ref(alloc_array(ee, c->element_type, len));
    }
    return ref(alloc_array(ee, T_CLASS, len, c));
}
// ----- com.varden.jvm.ExtendedSystem -----
uint64_t ES_newArray(ExecEnv *ee, uint32_t *a) {
    if (!a[0]) return npe(ee);
    return Array_newArray(ee, a);
}
uint64_t ES_resizeArray(ExecEnv *ee, uint32_t *a) {
    int32_t length = int32_t(a[0]), start = int32_t(a[2]), count = int32_t(a[3]);
    HObject *src = obj(a[1]);
    if (!src) return npe(ee);
    if (!is_array(src)) {
        throw_new(ee, "java/lang/IllegalArgumentException", "Argument is not an array");
        return 0;
    }
    int t = array_type(src);
    int32_t n = array_length(src);
    if (length >= 0 && (start < 0 || count < 0 || int64_t(start) + count > n || count > length)) {
        throw_new(ee, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
        return 0;
    }
    HArray *dst = alloc_array(ee, t, length, t == T_CLASS ? ref_array_component(src) : nullptr);
    if (!dst) return 0;
    size_t w = size_t(type_size(t));
    memcpy(array_body<char>(dst), array_body<char>(src) + size_t(start) * w, size_t(count) * w);
    return ref(dst);
}
uint64_t Array_getLength(ExecEnv *ee, uint32_t *a) {
    if (!a[0]) return npe(ee);
    if (!is_array(obj(a[0]))) {
        throw_new(ee, "java/lang/IllegalArgumentException", "Argument is not an array");
        return 0;
    }
    return uint32_t(array_length(obj(a[0])));
}

struct NativeEntry {
    const char *cls, *name, *sig;
    NativeFn fn;
};

const NativeEntry native_table[] = {
    {"java/lang/Object", "getClass", "()Ljava/lang/Class;", Object_getClass},
    {"java/lang/Object", "hashCode", "()I", Object_hashCode},
    {"java/lang/Object", "clone", "()Ljava/lang/Object;", Object_clone},
    {"java/lang/Object", "notify", "()V", Object_notify},
    {"java/lang/Object", "notifyAll", "()V", Object_notifyAll},
    {"java/lang/Object", "wait", "(J)V", Object_wait},
    {"java/lang/Class", "getName0", "()Ljava/lang/String;", Class_getName0},
    {"java/lang/Class", "forName0", "(Ljava/lang/String;Z)Ljava/lang/Class;", Class_forName0},
    {"java/lang/Class", "isInstance", "(Ljava/lang/Object;)Z", Class_isInstance},
    {"java/lang/Class", "isAssignableFrom", "(Ljava/lang/Class;)Z", Class_isAssignableFrom},
    {"java/lang/Class", "isInterface", "()Z", Class_isInterface},
    {"java/lang/Class", "isArray", "()Z", Class_isArray},
    {"java/lang/Class", "isPrimitive", "()Z", Class_isPrimitive},
    {"java/lang/Class", "getSuperclass", "()Ljava/lang/Class;", Class_getSuperclass},
    {"java/lang/Class", "getInterfaces", "()[Ljava/lang/Class;", Class_getInterfaces},
    {"java/lang/Class", "getComponentType", "()Ljava/lang/Class;", Class_getComponentType},
    {"java/lang/Class", "getModifiers", "()I", Class_getModifiers},
    {"java/lang/Class", "newInstance0", "()Ljava/lang/Object;", Class_newInstance0},
    {"java/lang/Class", "enumValues0", "()[Ljava/lang/Object;", Class_enumValues0},
    {"java/lang/Class", "getPrimitiveClass", "(Ljava/lang/String;)Ljava/lang/Class;", Class_getPrimitiveClass},
    {"java/lang/Class", "declaringClass0", "()Ljava/lang/Class;", Class_declaringClass0},
    {"java/lang/Class", "enclosingClass0", "()Ljava/lang/Class;", Class_enclosingClass0},
    {"java/lang/Class", "memberClasses0", "()[Ljava/lang/Class;", Class_memberClasses0},
    {"java/lang/Class", "method0", "(Ljava/lang/String;Ljava/lang/String;Z)I", Class_method0},
    {"java/lang/Class", "modifiers0", "(I)I", reflect_modifiers0},
    {"java/lang/Class", "newConstructor", "(I[Ljava/lang/Class;)Ljava/lang/reflect/Constructor;", Class_newConstructor},
    {"java/lang/Class", "newMethod", "(ILjava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method;", Class_newMethod},
    {"java/lang/reflect/Executable", "modifiers0", "(I)I", reflect_modifiers0},
    {"java/lang/reflect/Executable", "callerClass0", "()Ljava/lang/Class;", Executable_callerClass0},
    {"java/lang/reflect/Method", "returnType0", "(I)Ljava/lang/Class;", Method_returnType0},
    {"java/lang/reflect/Method", "invoke0", "(ILjava/lang/Object;[Ljava/lang/Object;)Ljava/lang/Object;", Method_invoke0},
    {"java/lang/reflect/Constructor", "construct0", "(I[Ljava/lang/Object;)Ljava/lang/Object;", Constructor_construct0},
    {"java/util/Date", "localTime0", "(J)[I", Date_localTime0},
    {"java/util/Date", "zoneName0", "(J)Ljava/lang/String;", Date_zoneName0},
    {"java/lang/System", "setIn0", "(Ljava/io/InputStream;)V", System_setIn0},
    {"java/lang/System", "setOut0", "(Ljava/io/PrintStream;)V", System_setOut0},
    {"java/lang/System", "setErr0", "(Ljava/io/PrintStream;)V", System_setErr0},
    {"java/lang/System", "currentTimeMillis", "()J", System_currentTimeMillis},
    {"java/lang/System", "nanoTime", "()J", System_nanoTime},
    {"java/lang/System", "arraycopy", "(Ljava/lang/Object;ILjava/lang/Object;II)V", System_arraycopy},
    {"java/lang/System", "identityHashCode", "(Ljava/lang/Object;)I", System_identityHashCode},
    {"java/lang/System", "getProperty0", "(Ljava/lang/String;)Ljava/lang/String;", System_getProperty0},
    {"java/lang/System", "setProperty0", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", System_setProperty0},
    {"java/lang/System", "getenv", "(Ljava/lang/String;)Ljava/lang/String;", System_getenv},
    {"java/lang/Runtime", "halt", "(I)V", Runtime_halt},
    {"java/lang/Runtime", "gc", "()V", Runtime_gc},
    {"java/lang/Runtime", "freeMemory", "()J", Runtime_freeMemory},
    {"java/lang/Runtime", "totalMemory", "()J", Runtime_totalMemory},
    {"java/lang/Runtime", "maxMemory", "()J", Runtime_maxMemory},
    {"java/lang/Runtime", "availableProcessors", "()I", Runtime_availableProcessors},
    {"java/lang/Thread", "sleep", "(J)V", Thread_sleep},
    {"java/lang/Thread", "holdsLock", "(Ljava/lang/Object;)Z", Thread_holdsLock},
    {"java/lang/Thread", "start0", "()V", Thread_start0},
    {"java/lang/Thread", "currentThread", "()Ljava/lang/Thread;", Thread_currentThread},
    {"java/lang/Thread", "yield", "()V", Thread_yield},
    {"java/lang/Thread", "interrupt0", "()V", Thread_interrupt0},
    {"java/lang/Throwable", "fillInStackTrace0", "()V", Throwable_fillInStackTrace0},
    {"java/lang/Throwable", "getStackTrace0", "()[Ljava/lang/StackTraceElement;", Throwable_getStackTrace0},
#define SM1(n) {"java/lang/StrictMath", #n, "(D)D", SM_##n}
#define SM2(n) {"java/lang/StrictMath", #n, "(DD)D", SM_##n}
    SM1(sin), SM1(cos), SM1(tan), SM1(asin), SM1(acos), SM1(atan), SM1(exp), SM1(log), SM1(log10), SM1(sqrt),
    SM1(cbrt), SM1(ceil), SM1(floor), SM1(rint), SM1(sinh), SM1(cosh), SM1(tanh), SM1(expm1), SM1(log1p),
    SM2(atan2), SM2(pow), SM2(IEEEremainder), SM2(hypot),
#define MATH1(n) {"java/lang/Math", #n, "(D)D", MM_##n}
    MATH1(sin), MATH1(cos), MATH1(tan), MATH1(exp), MATH1(log), MATH1(log10), MATH1(sqrt),
    {"java/lang/Math", "pow", "(DD)D", MM_pow},
    {"java/lang/Double", "toString", "(D)Ljava/lang/String;", Double_toString},
    {"java/lang/Double", "toHexString", "(D)Ljava/lang/String;", Double_toHexString},
    {"java/lang/Double", "parseDouble0", "(Ljava/lang/String;)D", Double_parseDouble0},
    {"java/lang/Double", "doubleToRawLongBits", "(D)J", Double_doubleToRawLongBits},
    {"java/lang/Double", "longBitsToDouble", "(J)D", Double_longBitsToDouble},
    {"java/lang/Float", "toString", "(F)Ljava/lang/String;", Float_toString},
    {"java/lang/Float", "toHexString", "(F)Ljava/lang/String;", Float_toHexString},
    {"java/lang/Float", "parseFloat0", "(Ljava/lang/String;)F", Float_parseFloat0},
    {"java/lang/Float", "floatToRawIntBits", "(F)I", Float_floatToRawIntBits},
    {"java/lang/Float", "intBitsToFloat", "(I)F", Float_intBitsToFloat},
    {"java/lang/String", "intern", "()Ljava/lang/String;", String_intern},
    {"java/io/FileOutputStream", "open0", "(Ljava/io/FileDescriptor;Ljava/lang/String;Z)V", FOS_open0},
    {"java/io/FileOutputStream", "writeBytes", "(Ljava/io/FileDescriptor;[BII)V", FOS_writeBytes},
    {"java/io/FileOutputStream", "close0", "(Ljava/io/FileDescriptor;)V", FS_close0},
    {"java/io/FileInputStream", "open0", "(Ljava/io/FileDescriptor;Ljava/lang/String;)V", FIS_open0},
    {"java/io/FileInputStream", "readBytes", "(Ljava/io/FileDescriptor;[BII)I", FIS_readBytes},
    {"java/io/FileInputStream", "available0", "(Ljava/io/FileDescriptor;)I", FIS_available0},
    {"java/io/FileInputStream", "skip0", "(Ljava/io/FileDescriptor;J)J", FIS_skip0},
    {"java/io/FileInputStream", "close0", "(Ljava/io/FileDescriptor;)V", FS_close0},
    {"java/net/NetSupport", "socket0", "()I", Net_socket0},
    {"java/net/NetSupport", "bind0", "(I[BI)V", Net_bind0},
    {"java/net/NetSupport", "listen0", "(II)V", Net_listen0},
    {"java/net/NetSupport", "localPort0", "(I)I", Net_localPort0},
    {"java/net/NetSupport", "accept0", "(II[I)I", Net_accept0},
    {"java/net/NetSupport", "connect0", "(I[BI)V", Net_connect0},
    {"java/net/NetSupport", "recv0", "(I[BIII)I", Net_recv0},
    {"java/net/NetSupport", "send0", "(I[BII)V", Net_send0},
    {"java/net/NetSupport", "available0", "(I)I", Net_available0},
    {"java/net/NetSupport", "close0", "(I)V", Net_close0},
    {"java/net/NetSupport", "lookup0", "(Ljava/lang/String;)[B", Net_lookup0},
    {"java/lang/reflect/Array", "newArray", "(Ljava/lang/Class;I)Ljava/lang/Object;", Array_newArray},
    {"java/lang/reflect/Array", "getLength", "(Ljava/lang/Object;)I", Array_getLength},
    {"com/varden/jvm/ExtendedSystem", "newArray", "(Ljava/lang/Class;ILjava/lang/Object;)Ljava/lang/Object;", ES_newArray},
    {"com/varden/jvm/ExtendedSystem", "resizeArray", "(ILjava/lang/Object;II)Ljava/lang/Object;", ES_resizeArray},
    {"java/util/jar/JarSupport", "readEntry", "(Ljava/lang/String;Ljava/lang/String;)[B", Jar_readEntry},
};

} // namespace

NativeFn lookup_native(ClassClass *cb, MethodBlock *mb) {
    for (const NativeEntry &e : native_table) {
        if (!strcmp(e.cls, cb->name) && !strcmp(e.name, mb->member.name) && !strcmp(e.sig, mb->member.signature)) {
            return e.fn;
        }
    }
    return nullptr;
}

int32_t identity_hash(HObject *o) {
    uint32_t x = reinterpret_cast<uint32_t>(o);
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    x ^= x >> 16;
    return int32_t(x & 0x7FFFFFFF);
}

std::string property(const std::string &key, bool *found) {
    auto it = props.find(key);
    if (found) *found = it != props.end();
    return it == props.end() ? std::string() : it->second;
}

void natives_init() {
    char cwd[4096];
    props["java.version"] = "1.8.0";
    props["java.vendor"] = "Vexa";
    props["java.vm.name"] = "Vexa VM";
    props["java.specification.version"] = "1.8";
    props["java.class.version"] = "52.0";
    props["line.separator"] = "\n";
    props["file.separator"] = "/";
    props["path.separator"] = ":";
    props["file.encoding"] = "UTF-8";
    props["os.name"] = "Linux";
    props["os.arch"] = "i386";
    props["user.dir"] = getcwd(cwd, sizeof cwd) ? cwd : ".";
    props["user.home"] = getenv("HOME") ? getenv("HOME") : "/";
    props["user.name"] = getenv("USER") ? getenv("USER") : "";
    props["java.io.tmpdir"] = "/tmp";
    std::string cp;
    for (size_t i = 0; i < options.classpath.size(); i++) cp += (i ? ":" : "") + options.classpath[i];
    props["java.class.path"] = cp;
    for (auto &kv : options.properties) props[kv.first] = kv.second;
}

} // namespace vm
