// Class loading: class-file parsing, linking (fields, method tables, interface tables),
// initialisation, constant-pool resolution, java.lang.Class objects and strings.
#include "vm.h"
#include "threads.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace vm {

bool load_class_bytes(const std::vector<std::string> &path, const char *name, std::vector<uint8_t> &out);
void *parse_bootstrap_methods(const uint8_t *p, uint32_t len);

ClassClass *classJavaLangObject, *classJavaLangClass, *classJavaLangString, *classJavaLangThrowable,
    *classJavaLangCloneable, *classJavaIoSerializable;
uint32_t off_String_value, off_String_hash, off_Class_vmClass, off_Throwable_backtrace;

namespace {

std::unordered_map<std::string, ClassClass *> class_table;
std::vector<ClassClass *> all_classes;
ClassClass *primitive_classes[16];

struct Utf8Hash {
    size_t operator()(const std::string &s) const { return std::hash<std::string>()(s); }
};
std::unordered_set<std::string, Utf8Hash> *utf8_table;

std::unordered_map<std::u16string, HObject *> *interned;

void *zalloc(size_t n) {
    void *p = calloc(1, n ? n : 1);
    if (!p) {
        fatal("out of native memory");
    }
    return p;
}

struct Reader {
    const uint8_t *p, *end;
    bool bad = false;
    bool need(size_t n) {
        if (bad || size_t(end - p) < n) {
            bad = true;
            return false;
        }
        return true;
    }
    uint8_t u1() { return need(1) ? *p++ : 0; }
    uint16_t u2() {
        if (!need(2)) {
            return 0;
        }
        uint16_t v = (p[0] << 8) | p[1];
        p += 2;
        return v;
    }
    uint32_t u4() {
        if (!need(4)) {
            return 0;
        }
        uint32_t v = (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        p += 4;
        return v;
    }
    const uint8_t *bytes(size_t n) {
        if (!need(n)) {
            return nullptr;
        }
        const uint8_t *r = p;
        p += n;
        return r;
    }
};

// Argument words of a method descriptor (without the receiver); -1 when malformed.
int count_args(const char *sig, int *retWords) {
    const char *p = sig;
    if (*p++ != '(') {
        return -1;
    }
    int n = 0;
    while (*p && *p != ')') {
        if (*p == 'J' || *p == 'D') {
            n += 2;
            p++;
            continue;
        }
        n++;
        while (*p == '[') {
            p++;
        }
        if (*p == 'L') {
            while (*p && *p != ';') {
                p++;
            }
            if (!*p) {
                return -1;
            }
        } else if (!strchr("BCFISZJD", *p) || !*p) {
            return -1;
        }
        p++;
    }
    if (*p != ')') {
        return -1;
    }
    p++;
    if (retWords) {
        *retWords = *p == 'V' ? 0 : (*p == 'J' || *p == 'D') ? 2 : 1;
    }
    return n;
}

ClassClass *new_class_record() {
    ClassClass *cb = static_cast<ClassClass *>(zalloc(sizeof(ClassClass)));
    return cb;
}

void register_class(ClassClass *cb) {
    class_table[cb->name] = cb;
    all_classes.push_back(cb);
}

} // namespace

// ----- utf8 and strings ---------------------------------------------------------------------

char *utf8_intern(const char *s, size_t len) {
    if (!utf8_table) {
        utf8_table = new std::unordered_set<std::string, Utf8Hash>();
    }
    auto it = utf8_table->emplace(s, len).first;
    return const_cast<char *>(it->c_str());
}

static std::u16string decode_utf8(const char *s, size_t len) {
    std::u16string out;
    out.reserve(len);
    const uint8_t *p = reinterpret_cast<const uint8_t *>(s), *e = p + len;
    while (p < e) {
        uint32_t c = *p++;
        if (c < 0x80) {
            out.push_back(char16_t(c));
        } else if ((c & 0xE0) == 0xC0 && p < e) {
            out.push_back(char16_t(((c & 0x1F) << 6) | (*p++ & 0x3F)));
        } else if ((c & 0xF0) == 0xE0 && p + 1 < e) {
            uint32_t v = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F);
            p += 2;
            out.push_back(char16_t(v));
        } else if ((c & 0xF8) == 0xF0 && p + 2 < e) {
            uint32_t v = ((c & 0x07) << 18) | ((p[0] & 0x3F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            p += 3;
            v -= 0x10000;
            out.push_back(char16_t(0xD800 + (v >> 10)));
            out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(u'\uFFFD');
        }
    }
    return out;
}

HObject *new_string_chars(ExecEnv *ee, const uint16_t *chars, int32_t len) {
    HArray *value = alloc_array(ee, T_CHAR, len);
    if (!value) {
        return nullptr;
    }
    memcpy(array_body<uint16_t>(value), chars, size_t(len) * 2);
    HObject *s = alloc_object(ee, classJavaLangString);
    if (!s) {
        return nullptr;
    }
    field_at<HArray *>(s, off_String_value) = value;
    return s;
}

HObject *new_string_utf8(ExecEnv *ee, const char *utf8, size_t len) {
    std::u16string u = decode_utf8(utf8, len);
    return new_string_chars(ee, reinterpret_cast<const uint16_t *>(u.data()), int32_t(u.size()));
}

HObject *new_string_utf8(ExecEnv *ee, const char *utf8) { return new_string_utf8(ee, utf8, strlen(utf8)); }

std::u16string string_chars(HObject *str) {
    HArray *v = field_at<HArray *>(str, off_String_value);
    if (!v) {
        return u"";
    }
    return std::u16string(reinterpret_cast<char16_t *>(array_body<uint16_t>(v)), size_t(v->length));
}

std::string string_to_utf8(HObject *str) {
    std::u16string u = string_chars(str);
    std::string out;
    for (size_t i = 0; i < u.size(); i++) {
        uint32_t c = u[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            i++;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

HObject *intern_string(ExecEnv *ee, HObject *str) {
    if (!interned) {
        interned = new std::unordered_map<std::u16string, HObject *>();
    }
    std::u16string key = string_chars(str);
    auto it = interned->find(key);
    if (it != interned->end()) {
        return it->second;
    }
    (*interned)[key] = str;
    return str;
}

HObject *intern_utf8_string(ExecEnv *ee, const char *utf8) {
    if (!interned) {
        interned = new std::unordered_map<std::u16string, HObject *>();
    }
    std::u16string key = decode_utf8(utf8, strlen(utf8));
    auto it = interned->find(key);
    if (it != interned->end()) {
        return it->second;
    }
    HObject *s = new_string_chars(ee, reinterpret_cast<const uint16_t *>(key.data()), int32_t(key.size()));
    if (s) {
        (*interned)[key] = s;
    }
    return s;
}

void mark_interned(void (*mark)(HObject *)) {
    if (interned) {
        for (auto &kv : *interned) {
            mark(kv.second);
        }
    }
}

std::string java_name(const char *internal) {
    std::string s(internal);
    for (char &c : s) {
        if (c == '/') {
            c = '.';
        }
    }
    return s;
}

// ----- class objects ------------------------------------------------------------------------

HObject *class_object(ExecEnv *ee, ClassClass *cb) {
    if (!cb->mirrored_data.classobject && classJavaLangClass && off_Class_vmClass != 0xFFFFFFFF) {
        HObject *o = alloc_object(ee, classJavaLangClass);
        if (!o) {
            return nullptr;
        }
        field_at<ClassClass *>(o, off_Class_vmClass) = cb;
        cb->mirrored_data.classobject = o;
    }
    return cb->mirrored_data.classobject;
}

ClassClass *class_from_object(HObject *o) { return field_at<ClassClass *>(o, off_Class_vmClass); }

ClassClass *object_class(HObject *o) {
    if (!is_array(o)) {
        return o->methods->classdescriptor;
    }
    int t = array_type(o);
    if (t == T_CLASS) {
        return array_class_of(current_ee(), ref_array_component(o));
    }
    return array_class_for_type(current_ee(), t);
}

bool is_boot_class(ClassClass *cb) {
    while (cb->attribute_flags & CCF_IS_ARRAY) {
        cb = cb->component_class;
    }
    return (cb->vm_flags & VMF_BOOT) || (cb->attribute_flags & CCF_IS_PRIMITIVE);
}

void for_each_class(void (*fn)(ClassClass *, void *), void *arg) {
    // By index, up to the classes loaded when the walk began: a class that fn loads is added
    // to the table (which may move it) and not visited.
    for (size_t i = 0, n = all_classes.size(); i < n; i++) {
        fn(all_classes[i], arg);
    }
}

// ----- subtype tests ------------------------------------------------------------------------

bool is_subclass_of(ClassClass *cb, ClassClass *super) {
    for (; cb; cb = cb->superclass) {
        if (cb == super) {
            return true;
        }
    }
    return false;
}

bool is_super_call(ClassClass *cb, MethodBlock *m) {
    return (cb->access & ACC_SUPER) && m->member.name[0] != '<' && !(m->member.access & ACC_PRIVATE) &&
           cb->superclass && m->member.clazz != cb && is_subclass_of(cb->superclass, m->member.clazz) &&
           m->member.offset && !(m->member.clazz->access & ACC_INTERFACE);
}

static bool implements_interface(ClassClass *cb, ClassClass *intf) {
    imethodtable *it = cb->imethodtable;
    if (!it) {
        return false;
    }
    for (int i = 0; i < it->icount; i++) {
        if (it->itable[i].classdescriptor == intf) {
            return true;
        }
    }
    return false;
}

bool is_assignable(ClassClass *from, ClassClass *to) {
    if (from == to) {
        return true;
    }
    if (from->attribute_flags & CCF_IS_ARRAY) {
        if (to->attribute_flags & CCF_IS_ARRAY) {
            ClassClass *fc = from->component_class, *tc = to->component_class;
            if ((fc->attribute_flags & CCF_IS_PRIMITIVE) || (tc->attribute_flags & CCF_IS_PRIMITIVE)) {
                return fc == tc;
            }
            return is_assignable(fc, tc);
        }
        return to == classJavaLangObject || to == classJavaLangCloneable || to == classJavaIoSerializable;
    }
    if (to->access & ACC_INTERFACE) {
        return implements_interface(from, to);
    }
    if (from->access & ACC_INTERFACE) {
        return to == classJavaLangObject;
    }
    return is_subclass_of(from, to);
}

bool is_instance_of(HObject *o, ClassClass *cb) {
    if (!is_array(o)) {
        ClassClass *c = o->methods->classdescriptor;
        if (c == cb) {
            return true;
        }
        if (!(cb->access & ACC_INTERFACE)) {
            return is_subclass_of(c, cb);
        }
        return implements_interface(c, cb);
    }
    return is_assignable(object_class(o), cb);
}

// ----- primitive and array classes ----------------------------------------------------------

static const char *prim_names[16] = {nullptr, nullptr, nullptr, nullptr, "boolean", "char", "float",
                                     "double", "byte", "short", "int", "long"};

static int sig_to_type(char c) {
    switch (c) {
    case 'Z': return T_BOOLEAN;
    case 'C': return T_CHAR;
    case 'F': return T_FLOAT;
    case 'D': return T_DOUBLE;
    case 'B': return T_BYTE;
    case 'S': return T_SHORT;
    case 'I': return T_INT;
    case 'J': return T_LONG;
    case 'V': return 12;
    default: return T_CLASS;
    }
}

ClassClass *primitive_class(char sig) {
    int t = sig_to_type(sig);
    if (t == T_CLASS) {
        return nullptr;
    }
    if (!primitive_classes[t]) {
        ClassClass *cb = new_class_record();
        cb->name = utf8_intern(t == 12 ? "void" : prim_names[t]);
        cb->element_type = uint16_t(t);
        cb->attribute_flags = CCF_IS_PRIMITIVE;
        cb->access = ACC_PUBLIC | ACC_FINAL | ACC_ABSTRACT;
        cb->shared_state = CCS_LOADED | CCS_LINKED;
        cb->mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
        cb->vm_flags = VMF_BOOT;
        primitive_classes[t] = cb;
        all_classes.push_back(cb);
        jit_class_linked(cb);
    }
    return primitive_classes[t];
}

static ClassClass *array_classes_by_type[16];

ClassClass *array_class_for_type(ExecEnv *ee, int type) {
    if (!array_classes_by_type[type]) {
        array_classes_by_type[type] = array_class_of(ee, primitive_class("??ZCFDBSIJ"[type - 2]));
    }
    return array_classes_by_type[type];
}

ClassClass *array_class_of(ExecEnv *ee, ClassClass *comp) {
    if (comp->array_class) {
        return comp->array_class;
    }
    std::string name = "[";
    if (comp->attribute_flags & CCF_IS_PRIMITIVE) {
        name += "??ZCFDBSIJV"[comp->element_type - 2];
    } else if (comp->attribute_flags & CCF_IS_ARRAY) {
        name += comp->name;
    } else {
        name += "L" + std::string(comp->name) + ";";
    }
    ClassClass *cb = new_class_record();
    cb->name = utf8_intern(name);
    cb->super_name = classJavaLangObject->name;
    cb->superclass = classJavaLangObject;
    cb->component_class = comp;
    cb->element_type = uint16_t((comp->attribute_flags & CCF_IS_PRIMITIVE) ? comp->element_type : uint16_t(T_CLASS));
    cb->array_depth = (comp->attribute_flags & CCF_IS_ARRAY) ? comp->array_depth + 1 : 1;
    cb->attribute_flags = CCF_IS_ARRAY;
    cb->access = ACC_FINAL | ACC_ABSTRACT | (comp->access & ACC_PUBLIC);
    if (comp->attribute_flags & CCF_IS_PRIMITIVE) {
        cb->access |= ACC_PUBLIC;
    }
    cb->vm_flags = comp->vm_flags & VMF_BOOT;
    cb->constantpool_count = CONSTANT_POOL_ARRAY_LENGTH;
    cb->constantpool = static_cast<cp_item_type *>(zalloc(sizeof(cp_item_type) * CONSTANT_POOL_ARRAY_LENGTH));
    unsigned char *types = static_cast<unsigned char *>(zalloc(CONSTANT_POOL_ARRAY_LENGTH));
    types[CONSTANT_POOL_ARRAY_CLASS_INDEX] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
    cb->constantpool[0].type = types;
    cb->constantpool[CONSTANT_POOL_ARRAY_CLASS_INDEX].clazz = comp;
    // method table: Object's methods, with this class in word 0
    ClassClass *obj = classJavaLangObject;
    size_t mtbytes = 4 + 4 * size_t(obj->methodtable_size);
    methodtable *mt = static_cast<methodtable *>(zalloc(mtbytes));
    memcpy(mt, obj->methodtable, mtbytes);
    mt->classdescriptor = cb;
    cb->methodtable = cb->methodtable_mem = mt;
    cb->methodtable_size = obj->methodtable_size;
    imethodtable *it = static_cast<imethodtable *>(zalloc(sizeof(imethodtable) + sizeof(imethodtable_entry)));
    it->icount = 0;
    if (classJavaLangCloneable) {
        it->itable[it->icount++].classdescriptor = classJavaLangCloneable;
    }
    if (classJavaIoSerializable) {
        it->itable[it->icount++].classdescriptor = classJavaIoSerializable;
    }
    cb->imethodtable = it;
    cb->shared_state = CCS_LOADED | CCS_LINKED;
    cb->mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
    comp->array_class = cb;
    register_class(cb);
    jit_class_linked(cb);
    return cb;
}

// ----- lookups ------------------------------------------------------------------------------

MethodBlock *find_method(ClassClass *cb, const char *name, const char *sig, bool searchSupers) {
    name = utf8_intern(name);
    sig = utf8_intern(sig);
    for (ClassClass *c = cb; c; c = searchSupers ? c->superclass : nullptr) {
        for (int i = 0; i < c->methods_count; i++) {
            MethodBlock *mb = &c->methods[i];
            if (mb->member.name == name && mb->member.signature == sig) {
                return mb;
            }
        }
        if (!searchSupers) {
            break;
        }
    }
    if (searchSupers && cb->imethodtable) {
        MethodBlock *abstractOne = nullptr;
        for (int i = 0; i < cb->imethodtable->icount; i++) {
            ClassClass *ic = cb->imethodtable->itable[i].classdescriptor;
            for (int j = 0; j < ic->methods_count; j++) {
                MethodBlock *mb = &ic->methods[j];
                if (mb->member.name == name && mb->member.signature == sig) {
                    if (!(mb->member.access & ACC_ABSTRACT)) {
                        return mb;
                    }
                    if (!abstractOne) {
                        abstractOne = mb;
                    }
                }
            }
        }
        return abstractOne;
    }
    return nullptr;
}

FieldBlock *find_field(ClassClass *cb, const char *name, const char *sig) {
    name = utf8_intern(name);
    sig = utf8_intern(sig);
    for (ClassClass *c = cb; c; c = c->superclass) {
        for (int i = 0; i < c->fields_count; i++) {
            FieldBlock *fb = &c->fields[i];
            if (fb->name == name && fb->signature == sig) {
                return fb;
            }
        }
        if (c->imethodtable) {
            for (int i = 0; i < c->imethodtable->icount; i++) {
                ClassClass *ic = c->imethodtable->itable[i].classdescriptor;
                for (int j = 0; j < ic->fields_count; j++) {
                    FieldBlock *fb = &ic->fields[j];
                    if (fb->name == name && fb->signature == sig) {
                        return fb;
                    }
                }
            }
        }
    }
    return nullptr;
}

MethodBlock *find_interface_target(ClassClass *objClass, MethodBlock *imb) {
    ClassClass *ic = imb->member.clazz;
    imethodtable *it = objClass->imethodtable;
    if (it && (ic->access & ACC_INTERFACE)) {
        for (int i = it->icount - 1; i >= 0; i--) {
            if (it->itable[i].classdescriptor == ic) {
                uint32_t slot = it->itable[i].offsets ? it->itable[i].offsets[imb->member.offset] : 0;
                return slot ? objClass->methodtable->methods[slot] : nullptr;
            }
        }
        return nullptr;
    }
    // a method of Object reached through an interface reference
    if (imb->member.offset && imb->member.offset < objClass->methodtable_size) {
        return objClass->methodtable->methods[imb->member.offset];
    }
    return nullptr;
}

// ----- class-file parsing -------------------------------------------------------------------

namespace {

struct LoadError {
    const char *cls;
    std::string msg;
};

[[noreturn]] void cfe(const std::string &msg) { throw LoadError{"java/lang/ClassFormatError", msg}; }

// Class files hold strings in modified UTF-8: no zero byte, no four-byte forms, every sequence whole.
bool modified_utf8(const uint8_t *b, size_t n) {
    for (size_t i = 0; i < n; i++) {
        uint8_t c = b[i];
        size_t more = c == 0 ? SIZE_MAX : c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : SIZE_MAX;
        if (more == SIZE_MAX || more > n - 1 - i) {
            return false;
        }
        for (; more > 0; more--) {
            if ((b[++i] & 0xC0) != 0x80) {
                return false;
            }
        }
    }
    return true;
}

const char *cp_utf8(ClassClass *cb, unsigned idx) {
    if (idx == 0 || idx >= cb->constantpool_count || CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, idx) != CONSTANT_Utf8) {
        cfe("Invalid constant pool index " + std::to_string(idx) + " in class file " + (cb->name ? cb->name : "?"));
    }
    return cb->constantpool[idx].cp;
}

const char *cp_class_name(ClassClass *cb, unsigned idx) {
    if (idx == 0 || idx >= cb->constantpool_count || CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, idx) != CONSTANT_Class) {
        cfe("Invalid constant pool class index " + std::to_string(idx));
    }
    return cp_utf8(cb, cb->constantpool[idx].u);
}

void parse_class(ClassClass *cb, const uint8_t *data, size_t len, const char *expected, bool boot) {
    Reader r{data, data + len};
    auto check = [&]() {
        if (r.bad) {
            cfe(std::string("Truncated class file"));
        }
    };
    uint32_t magic = r.u4();
    check();
    if (magic != 0xCAFEBABE) {
        cfe("Incompatible magic value " + std::to_string(magic) + " in class file " + (expected ? expected : "?"));
    }
    cb->minor_version = r.u2();
    cb->major_version = r.u2();
    check();
    if (cb->major_version < 45 || cb->major_version > 52) {
        char buf[300];
        snprintf(buf, sizeof buf,
                 "%s has been compiled by a more recent version of the Java Runtime (class file version %u.%u), this "
                 "version of the Java Runtime only recognizes class file versions up to 52.0",
                 expected ? java_name(expected).c_str() : "class", cb->major_version, cb->minor_version);
        if (cb->major_version < 45) {
            snprintf(buf, sizeof buf, "Unsupported major.minor version %u.%u", cb->major_version, cb->minor_version);
        }
        throw LoadError{"java/lang/UnsupportedClassVersionError", buf};
    }
    unsigned cpcount = r.u2();
    check();
    if (cpcount == 0) {
        cfe("Illegal constant pool size 0");
    }
    cb->constantpool_count = uint16_t(cpcount);
    cp_item_type *cp = static_cast<cp_item_type *>(zalloc(sizeof(cp_item_type) * cpcount));
    unsigned char *types = static_cast<unsigned char *>(zalloc(cpcount));
    cp[0].type = types;
    cb->constantpool = cp;
    for (unsigned i = 1; i < cpcount; i++) {
        unsigned tag = r.u1();
        check();
        types[i] = uint8_t(tag);
        switch (tag) {
        case CONSTANT_Utf8: {
            unsigned n = r.u2();
            const uint8_t *b = r.bytes(n);
            check();
            if (!modified_utf8(b, n)) {
                cfe(std::string("Illegal UTF8 string in constant pool in class file ") + (expected ? expected : "?"));
            }
            cp[i].cp = utf8_intern(reinterpret_cast<const char *>(b), n);
            break;
        }
        case CONSTANT_Integer:
        case CONSTANT_Float:
            cp[i].u = r.u4();
            break;
        case CONSTANT_Long:
        case CONSTANT_Double: {
            uint32_t hi = r.u4(), lo = r.u4();
            if (i + 1 >= cpcount) {
                cfe("Invalid constant pool entry " + std::to_string(i));
            }
            cp[i].u = lo;
            cp[i + 1].u = hi;
            types[i + 1] = 0;
            i++;
            break;
        }
        case CONSTANT_Class:
        case CONSTANT_String:
        case CONSTANT_MethodType:
            cp[i].u = r.u2();
            break;
        case CONSTANT_Fieldref:
        case CONSTANT_Methodref:
        case CONSTANT_InterfaceMethodref:
        case CONSTANT_NameAndType:
        case CONSTANT_InvokeDynamic: {
            uint32_t a = r.u2(), b = r.u2();
            cp[i].u = (a << 16) | b;
            break;
        }
        case CONSTANT_MethodHandle: {
            uint32_t a = r.u1(), b = r.u2();
            cp[i].u = (a << 16) | b;
            break;
        }
        default:
            check();
            cfe("Unknown constant tag " + std::to_string(tag) + " in class file " + (expected ? expected : "?"));
        }
        check();
    }
    // validate cross references
    for (unsigned i = 1; i < cpcount; i++) {
        auto valid = [&](unsigned idx, unsigned tag) {
            if (idx == 0 || idx >= cpcount || types[idx] != tag) {
                cfe("Invalid constant pool index " + std::to_string(idx) + " in class file " + (expected ? expected : "?"));
            }
        };
        switch (types[i]) {
        case CONSTANT_Class:
        case CONSTANT_String:
            valid(cp[i].u, CONSTANT_Utf8);
            break;
        case CONSTANT_Fieldref:
        case CONSTANT_Methodref:
        case CONSTANT_InterfaceMethodref:
            valid(cp[i].u >> 16, CONSTANT_Class);
            valid(cp[i].u & 0xFFFF, CONSTANT_NameAndType);
            break;
        case CONSTANT_NameAndType:
            valid(cp[i].u >> 16, CONSTANT_Utf8);
            valid(cp[i].u & 0xFFFF, CONSTANT_Utf8);
            break;
        }
    }
    cb->access = r.u2() & 0x7631;
    unsigned thisIdx = r.u2(), superIdx = r.u2();
    check();
    cb->name = const_cast<char *>(cp_class_name(cb, thisIdx));
    if (expected && strcmp(expected, cb->name) != 0) {
        throw LoadError{"java/lang/NoClassDefFoundError",
                        std::string(expected) + " (wrong name: " + cb->name + ")"};
    }
    cb->super_name = superIdx ? const_cast<char *>(cp_class_name(cb, superIdx)) : nullptr;
    if (!superIdx && strcmp(cb->name, "java/lang/Object") != 0) {
        cfe("Invalid superclass index 0 in class file " + std::string(cb->name));
    }
    cb->implements_count = r.u2();
    check();
    cb->implements = static_cast<uint16_t *>(zalloc(2 * cb->implements_count));
    for (int i = 0; i < cb->implements_count; i++) {
        cb->implements[i] = r.u2();
        check();
        cp_class_name(cb, cb->implements[i]);
    }
    // fields
    cb->fields_count = r.u2();
    check();
    cb->fields = static_cast<FieldBlock *>(zalloc(sizeof(FieldBlock) * cb->fields_count));
    std::vector<uint32_t> constValue(cb->fields_count, 0);
    for (int i = 0; i < cb->fields_count; i++) {
        FieldBlock *fb = &cb->fields[i];
        fb->clazz = cb;
        fb->access = r.u2();
        fb->name = const_cast<char *>(cp_utf8(cb, r.u2()));
        fb->signature = const_cast<char *>(cp_utf8(cb, r.u2()));
        unsigned nattr = r.u2();
        check();
        for (unsigned a = 0; a < nattr; a++) {
            const char *an = cp_utf8(cb, r.u2());
            uint32_t alen = r.u4();
            const uint8_t *ab = r.bytes(alen);
            check();
            if (!strcmp(an, "ConstantValue") && alen == 2 && (fb->access & ACC_STATIC)) {
                constValue[i] = (ab[0] << 8) | ab[1];
                if (constValue[i] == 0 || constValue[i] >= cpcount) {
                    cfe("Bad constant value index");
                }
            }
        }
        fb->ID = constValue[i]; // the constant's index until the class is prepared
    }
    // methods
    cb->methods_count = r.u2();
    check();
    cb->methods = static_cast<MethodBlock *>(zalloc(sizeof(MethodBlock) * cb->methods_count));
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        mb->member.clazz = cb;
        mb->member.access = r.u2() & 0x1DFF;
        mb->member.name = const_cast<char *>(cp_utf8(cb, r.u2()));
        mb->member.signature = const_cast<char *>(cp_utf8(cb, r.u2()));
        mb->slot = uint16_t(i);
        int retWords = 0;
        int args = count_args(mb->member.signature, &retWords);
        if (args < 0) {
            cfe(std::string("Method \"") + mb->member.name + "\" in class " + cb->name + " has illegal signature \"" +
                mb->member.signature + "\"");
        }
        mb->args_size = uint16_t(args + ((mb->member.access & ACC_STATIC) ? 0 : 1));
        mb->return_words = uint16_t(retWords);
        unsigned nattr = r.u2();
        check();
        for (unsigned a = 0; a < nattr; a++) {
            const char *an = cp_utf8(cb, r.u2());
            uint32_t alen = r.u4();
            const uint8_t *ab = r.bytes(alen);
            check();
            if (!strcmp(an, "Code")) {
                Reader c{ab, ab + alen};
                mb->maxstack = c.u2();
                mb->nlocals = c.u2();
                uint32_t clen = c.u4();
                if (c.bad || clen == 0 || clen >= 65536 || !c.need(clen)) {
                    cfe(std::string("Invalid method Code length ") + std::to_string(clen) + " in class file " + cb->name);
                }
                size_t prof = (VM_PROFILE_BYTES(clen) + 3) & ~size_t(3);
                // profile area, the code, and 4 zero bytes so that 32-bit snapshots stay inside
                unsigned char *mem = static_cast<unsigned char *>(zalloc(prof + clen + 8));
                mb->code = mem + prof;
                memcpy(mb->code, c.bytes(clen), clen);
                mb->code_length = clen;
                keep_stack_map(mb, nullptr, 0);
                unsigned ne = c.u2();
                if (c.bad) {
                    cfe("Truncated class file");
                }
                mb->exception_table_length = uint16_t(ne);
                mb->exception_table = static_cast<CatchFrame *>(zalloc(sizeof(CatchFrame) * ne));
                for (unsigned e = 0; e < ne; e++) {
                    CatchFrame &cf = mb->exception_table[e];
                    cf.start_pc = c.u2();
                    cf.end_pc = c.u2();
                    cf.handler_pc = c.u2();
                    cf.catchType = c.u2();
                    if (c.bad || cf.start_pc >= clen || cf.end_pc > clen || cf.handler_pc >= clen ||
                        cf.start_pc >= cf.end_pc) {
                        cfe(std::string("Illegal exception table range in class file ") + cb->name);
                    }
                    if (cf.catchType) {
                        cp_class_name(cb, cf.catchType);
                    }
                }
                unsigned ca = c.u2();
                for (unsigned k = 0; k < ca && !c.bad; k++) {
                    const char *cn = cp_utf8(cb, c.u2());
                    uint32_t cl = c.u4();
                    const uint8_t *cbytes = c.bytes(cl);
                    if (c.bad) {
                        break;
                    }
                    if (!strcmp(cn, "StackMapTable") && !boot) {
                        keep_stack_map(mb, cbytes, cl);
                    } else if (!strcmp(cn, "LineNumberTable")) {
                        Reader l{cbytes, cbytes + cl};
                        unsigned n = l.u2();
                        if (!l.need(size_t(n) * 4)) {
                            cfe("Truncated class file");
                        }
                        lineno *old = mb->line_number_table;
                        unsigned oldn = mb->line_number_table_length;
                        mb->line_number_table = static_cast<lineno *>(zalloc(sizeof(lineno) * (n + oldn)));
                        if (old) {
                            memcpy(mb->line_number_table, old, sizeof(lineno) * oldn);
                            free(old);
                        }
                        for (unsigned q = 0; q < n; q++) {
                            mb->line_number_table[oldn + q].pc = l.u2();
                            mb->line_number_table[oldn + q].line_number = l.u2();
                        }
                        mb->line_number_table_length = uint16_t(n + oldn);
                    }
                }
                if (c.bad) {
                    cfe("Truncated class file");
                }
                if (mb->nlocals < mb->args_size) {
                    cfe(std::string("Arguments can't fit into locals in class file ") + cb->name);
                }
            } else if (!strcmp(an, "Exceptions")) {
                Reader e{ab, ab + alen};
                mb->nexceptions = e.u2();
                mb->exceptions = static_cast<uint16_t *>(zalloc(2 * mb->nexceptions + 2));
                for (int q = 0; q < mb->nexceptions; q++) {
                    mb->exceptions[q] = e.u2();
                }
            }
        }
        bool needCode = !(mb->member.access & (ACC_NATIVE | ACC_ABSTRACT));
        if (needCode && !mb->code) {
            cfe(std::string("Absent Code attribute in method that is not native or abstract in class file ") + cb->name);
        }
        if (!strcmp(mb->member.name, "<clinit>")) {
            mb->member.access |= ACC_STATIC;
            cb->clinit = mb;
        }
        mb->xe.before_compile = jit_initial_countdown;
    }
    unsigned nattr = r.u2();
    check();
    for (unsigned a = 0; a < nattr; a++) {
        const char *an = cp_utf8(cb, r.u2());
        uint32_t alen = r.u4();
        const uint8_t *ab = r.bytes(alen);
        check();
        if (!strcmp(an, "BootstrapMethods")) {
            cb->vm_reserved[0] = parse_bootstrap_methods(ab, alen);
        } else if (!strcmp(an, "SourceFile") && alen == 2) {
            cb->source_name = const_cast<char *>(cp_utf8(cb, (ab[0] << 8) | ab[1]));
        } else if (!strcmp(an, "InnerClasses")) {
            Reader q{ab, ab + alen};
            unsigned n = q.u2();
            std::vector<uint16_t> members;
            for (unsigned k = 0; k < n && !q.bad; k++) {
                unsigned inner = q.u2();
                unsigned outer = q.u2();
                q.u2();
                unsigned acc = q.u2();
                if (q.bad || !inner || inner >= cpcount || types[inner] != CONSTANT_Class) {
                    continue;
                }
                bool has_outer = outer && outer < cpcount && types[outer] == CONSTANT_Class;
                if (!strcmp(cp_class_name(cb, inner), cb->name)) {
                    cb->inner_access = uint16_t(acc);
                    if (has_outer) {
                        set_class_nesting(cb, uint16_t(outer), class_nesting(cb).enclosing);
                    }
                } else if (has_outer && !strcmp(cp_class_name(cb, outer), cb->name)) {
                    members.push_back(uint16_t(inner));
                }
            }
            if (!members.empty() && cb->vm_reserved[2] == nullptr) {
                auto *list = static_cast<uint16_t *>(zalloc(sizeof(uint16_t) * (members.size() + 1)));
                list[0] = uint16_t(members.size());
                std::copy(members.begin(), members.end(), list + 1);
                cb->vm_reserved[2] = list;
            }
        } else if (!strcmp(an, "EnclosingMethod") && alen == 4) {
            unsigned c = (ab[0] << 8) | ab[1];
            if (c && c < cpcount && types[c] == CONSTANT_Class) {
                set_class_nesting(cb, class_nesting(cb).declaring, uint16_t(c));
            }
        }
    }
    if (r.p != r.end) {
        cfe(std::string("Extra bytes at the end of class file ") + cb->name);
    }
}

// ----- linking ------------------------------------------------------------------------------

void collect_interfaces(ClassClass *ic, std::vector<ClassClass *> &out) {
    for (ClassClass *c : out) {
        if (c == ic) {
            return;
        }
    }
    out.push_back(ic);
    if (ic->imethodtable) {
        for (int i = 0; i < ic->imethodtable->icount; i++) {
            collect_interfaces(ic->imethodtable->itable[i].classdescriptor, out);
        }
    }
}

bool overrides(MethodBlock *sub, MethodBlock *sup) {
    if (sup->member.access & ACC_PRIVATE) {
        return false;
    }
    if (sup->member.access & (ACC_PUBLIC | ACC_PROTECTED)) {
        return true;
    }
    // package-private: same package only
    const char *a = sub->member.clazz->name, *b = sup->member.clazz->name;
    const char *sa = strrchr(a, '/'), *sb = strrchr(b, '/');
    size_t la = sa ? sa - a : 0, lb = sb ? sb - b : 0;
    return la == lb && strncmp(a, b, la) == 0;
}

void prepare(ClassClass *cb) {
    ClassClass *super = cb->superclass;
    // instance fields
    uint32_t size = super ? super->instance_size : 0;
    std::vector<uint32_t> refs;
    if (super && super->ref_offsets) {
        for (uint32_t *p = super->ref_offsets; *p; p++) {
            refs.push_back(*p);
        }
    }
    uint32_t ssize = 0;
    std::vector<uint32_t> srefs;
    for (int pass = 0; pass < 2; pass++) { // 8-byte fields first keeps them aligned
        for (int i = 0; i < cb->fields_count; i++) {
            FieldBlock *fb = &cb->fields[i];
            bool wide = fb->signature[0] == 'J' || fb->signature[0] == 'D';
            if (wide != (pass == 0)) {
                continue;
            }
            uint32_t w = wide ? 8 : 4;
            bool ref = fb->signature[0] == 'L' || fb->signature[0] == '[';
            if (fb->access & ACC_STATIC) {
                ssize = (ssize + w - 1) & ~(w - 1);
                fb->offset = ssize;
                if (ref) {
                    srefs.push_back(ssize);
                }
                ssize += w;
            } else {
                size = (size + w - 1) & ~(w - 1);
                fb->offset = size;
                if (ref) {
                    refs.push_back(size + 8);
                }
                size += w;
            }
        }
    }
    cb->instance_size = size;
    cb->ref_offsets = static_cast<uint32_t *>(zalloc(4 * (refs.size() + 1)));
    memcpy(cb->ref_offsets, refs.data(), 4 * refs.size());
    cb->statics_size = ssize;
    char *statics = static_cast<char *>(zalloc(ssize + 8));
    cb->mirrored_data.statics = statics;
    cb->static_ref_offsets = static_cast<uint32_t *>(zalloc(4 * (srefs.size() + 1)));
    memcpy(cb->static_ref_offsets, srefs.data(), 4 * srefs.size());
    cb->static_ref_offsets[srefs.size()] = 0xFFFFFFFFu;
    for (int i = 0; i < cb->fields_count; i++) {
        FieldBlock *fb = &cb->fields[i];
        if (fb->access & ACC_STATIC) {
            uint32_t off = fb->offset;
            fb->nonshared_static = statics + off;
            uint32_t cv = fb->ID;
            fb->ID = 0;
            if (cv) {
                unsigned t = CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, cv);
                char s = fb->signature[0];
                if ((t == CONSTANT_Long && s == 'J') || (t == CONSTANT_Double && s == 'D')) {
                    memcpy(statics + off, &cb->constantpool[cv].u, 4);
                    memcpy(statics + off + 4, &cb->constantpool[cv + 1].u, 4);
                } else if (t == CONSTANT_Integer && strchr("IBCSZ", s)) {
                    // An int constant out of a narrow field's range is kept as the field holds it.
                    uint32_t v;
                    memcpy(&v, &cb->constantpool[cv].u, 4);
                    v = field_value(fb->signature, v);
                    memcpy(statics + off, &v, 4);
                } else if (t == CONSTANT_Float && s == 'F') {
                    memcpy(statics + off, &cb->constantpool[cv].u, 4);
                } else if (t == CONSTANT_String && !strcmp(fb->signature, "Ljava/lang/String;")) {
                    fb->ID = cv; // set when the class is initialised (needs the heap)
                } else {
                    cfe(std::string("Inconsistent constant value type in class file ") + cb->name);
                }
            }
        }
    }
    // method table
    std::vector<MethodBlock *> mt;
    mt.push_back(nullptr); // slot 0 holds no method
    if (super && !(cb->access & ACC_INTERFACE)) {
        for (int i = 1; i < super->methodtable_size; i++) {
            mt.push_back(super->methodtable->methods[i]);
        }
    }
    int ifaceIndex = 0;
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if (mb->member.access & ACC_STATIC || mb->member.name[0] == '<') {
            continue;
        }
        if (cb->access & ACC_INTERFACE) {
            mb->member.offset = ifaceIndex++;
            continue;
        }
        if (mb->member.access & ACC_PRIVATE) {
            continue;
        }
        bool placed = false;
        for (size_t s = 1; s < mt.size(); s++) {
            MethodBlock *old = mt[s];
            if (old && old->member.name == mb->member.name && old->member.signature == mb->member.signature &&
                overrides(mb, old)) {
                mt[s] = mb;
                if (!placed) {
                    mb->member.offset = uint32_t(s);
                }
                placed = true;
            }
        }
        if (!placed) {
            mb->member.offset = uint32_t(mt.size());
            mt.push_back(mb);
        }
        if (!strcmp(mb->member.name, "finalize") && !strcmp(mb->member.signature, "()V") && super) {
            cb->finalizer = mb;
        }
    }
    if (!cb->finalizer && super) {
        cb->finalizer = super->finalizer;
    }
    // interface table
    std::vector<ClassClass *> ifaces;
    if (cb->access & ACC_INTERFACE) {
        ifaces.push_back(cb);
    }
    if (super && super->imethodtable) {
        for (int i = 0; i < super->imethodtable->icount; i++) {
            collect_interfaces(super->imethodtable->itable[i].classdescriptor, ifaces);
        }
    }
    for (int i = 0; i < cb->implements_count; i++) {
        ClassClass *ic = cb->constantpool[cb->implements[i]].clazz;
        collect_interfaces(ic, ifaces);
    }
    imethodtable *it = static_cast<imethodtable *>(zalloc(4 + sizeof(imethodtable_entry) * (ifaces.size() + 1)));
    it->icount = int32_t(ifaces.size());
    // Interface methods that the class neither declares nor inherits an implementation of, with
    // the method-table slot each gets.
    std::vector<std::pair<MethodBlock *, uint32_t>> mirandas;
    for (size_t k = 0; k < ifaces.size(); k++) {
        ClassClass *ic = ifaces[k];
        it->itable[k].classdescriptor = ic;
        int n = 0;
        for (int j = 0; j < ic->methods_count; j++) {
            MethodBlock *imb = &ic->methods[j];
            if (!(imb->member.access & ACC_STATIC) && imb->member.name[0] != '<') {
                n++;
            }
        }
        uint32_t *offs = static_cast<uint32_t *>(zalloc(4 * (n + 1)));
        it->itable[k].offsets = offs;
        if (cb->access & ACC_INTERFACE) {
            continue;
        }
        for (int j = 0; j < ic->methods_count; j++) {
            MethodBlock *imb = &ic->methods[j];
            if ((imb->member.access & ACC_STATIC) || imb->member.name[0] == '<') {
                continue;
            }
            uint32_t slot = 0;
            for (size_t s = 1; s < mt.size(); s++) {
                if (mt[s] && mt[s]->member.name == imb->member.name && mt[s]->member.signature == imb->member.signature) {
                    slot = uint32_t(s);
                    break;
                }
            }
            if (slot && (mt[slot]->member.access & ACC_ABSTRACT) &&
                ((mt[slot]->member.clazz->access & ACC_INTERFACE) || (mt[slot]->member.access & ACC_MIRANDA)) &&
                !(imb->member.access & ACC_ABSTRACT)) {
                // a default method beats an abstract interface method (or a superclass's miranda)
                // inherited earlier
                mt[slot] = imb;
            }
            if (!slot) {
                // the class has no implementation: a default method of some interface, else a miranda
                MethodBlock *target = nullptr;
                for (ClassClass *jc : ifaces) {
                    for (int q = 0; q < jc->methods_count; q++) {
                        MethodBlock *dm = &jc->methods[q];
                        if (dm->member.name == imb->member.name && dm->member.signature == imb->member.signature &&
                            !(dm->member.access & (ACC_ABSTRACT | ACC_STATIC))) {
                            if (!target || is_assignable(dm->member.clazz, target->member.clazz)) {
                                target = dm;
                            }
                        }
                    }
                }
                slot = uint32_t(mt.size());
                if (!target) {
                    // abstract: the class's own miranda method takes the slot (below); calling it
                    // raises AbstractMethodError
                    mirandas.push_back({imb, slot});
                }
                mt.push_back(target);
            }
            offs[imb->member.offset] = slot;
        }
    }
    cb->imethodtable = it;
    if (!mirandas.empty()) {
        cb->miranda_methods_count = uint16_t(mirandas.size());
        cb->miranda_methods = static_cast<MethodBlock *>(zalloc(sizeof(MethodBlock) * mirandas.size()));
        // A miranda method is the class's own method block for the interface method: its class is
        // this one and its number the slot, which a virtual call of it dispatches through and
        // subclasses fill with their implementations.
        for (size_t i = 0; i < mirandas.size(); i++) {
            MethodBlock *m = &cb->miranda_methods[i];
            *m = *mirandas[i].first;
            m->member.clazz = cb;
            m->member.offset = mirandas[i].second;
            m->member.access |= ACC_MIRANDA | ACC_ABSTRACT;
            m->code = nullptr;
            m->slot = uint16_t(i);
            mt[mirandas[i].second] = m;
        }
    }
    cb->methodtable_size = uint16_t(mt.size());
    methodtable *table = static_cast<methodtable *>(zalloc(4 + 4 * mt.size()));
    table->classdescriptor = cb;
    for (size_t s = 1; s < mt.size(); s++) {
        table->methods[s] = mt[s];
    }
    table->methods[0] = nullptr;
    cb->methodtable = cb->methodtable_mem = table;
    if (super) {
        if (super->attribute_flags & CCF_IS_THROWABLE) {
            cb->attribute_flags |= CCF_IS_THROWABLE;
        }
    }
    if (cb->finalizer && cb->finalizer->member.clazz != classJavaLangObject) {
        cb->attribute_flags |= CCF_HAS_FINALIZER | CCF_NO_CACHE_ALLOC;
    }
}

ClassClass *load_class(ExecEnv *ee, const char *name, bool *notFound) {
    std::vector<uint8_t> bytes;
    bool boot = true;
    if (!load_class_bytes(options.bootclasspath, name, bytes)) {
        boot = false;
        if (!load_class_bytes(options.classpath, name, bytes)) {
            *notFound = true;
            return nullptr;
        }
    }
    return define_class(ee, name, bytes.data(), bytes.size(), nullptr, boot);
}

} // namespace

ClassClass *define_class(ExecEnv *ee, const char *expected, const uint8_t *data, size_t len, HObject *loader,
                         bool boot, bool generated) {
    ClassClass *cb = new_class_record();
    try {
        parse_class(cb, data, len, expected, boot || generated);
    } catch (const LoadError &e) {
        throw_new(ee, e.cls, e.msg.c_str());
        return nullptr;
    }
    cb->vm_flags = (boot ? VMF_BOOT : 0) | (generated ? VMF_GENERATED : 0) | VMF_LOADING;
    cb->mirrored_data.loader = loader;
    cb->hashcode = uint32_t(reinterpret_cast<uintptr_t>(cb) >> 3);
    register_class(cb); // visible while loading: a circular superclass chain is caught below
    auto fail = [&]() -> ClassClass * {
        class_table.erase(cb->name);
        return nullptr;
    };
    if (cb->super_name) {
        ClassClass *super = class_table.count(cb->super_name) ? class_table[cb->super_name] : nullptr;
        if (super && (super->vm_flags & VMF_LOADING)) {
            throw_new(ee, "java/lang/ClassCircularityError", java_name(cb->name).c_str());
            return fail();
        }
        super = find_class(ee, cb->super_name);
        if (!super) {
            return fail();
        }
        if (super->access & ACC_INTERFACE) {
            throw_newf(ee, "java/lang/IncompatibleClassChangeError", "class %s has interface %s as super class",
                       java_name(cb->name).c_str(), java_name(super->name).c_str());
            return fail();
        }
        if (super->access & ACC_FINAL) {
            throw_newf(ee, "java/lang/VerifyError", "Cannot inherit from final class");
            return fail();
        }
        cb->superclass = super;
    }
    for (int i = 0; i < cb->implements_count; i++) {
        unsigned idx = cb->implements[i];
        ClassClass *ic = find_class(ee, cb->constantpool[cb->constantpool[idx].u].cp);
        if (!ic) {
            return fail();
        }
        if (!(ic->access & ACC_INTERFACE)) {
            throw_newf(ee, "java/lang/IncompatibleClassChangeError", "class %s can not implement %s, because it is not an interface",
                       java_name(cb->name).c_str(), java_name(ic->name).c_str());
            return fail();
        }
        cb->constantpool[idx].clazz = ic;
        cb->constantpool[0].type[idx] |= CONSTANT_POOL_ENTRY_RESOLVED;
    }
    try {
        prepare(cb);
    } catch (const LoadError &e) {
        throw_new(ee, e.cls, e.msg.c_str());
        return fail();
    }
    // the machine's own classes are linked at once; the others when they are first initialised
    bool trusted = boot || generated;
    if (trusted && !verify_class(ee, cb)) {
        return fail();
    }
    cb->vm_flags &= ~VMF_LOADING;
    cb->shared_state = CCS_LOADED;
    if (trusted) {
        cb->shared_state |= CCS_LINKED;
        jit_class_linked(cb);
    }
    return cb;
}

ClassClass *find_class_nothrow(ExecEnv *ee, const char *name) {
    auto it = class_table.find(name);
    return it == class_table.end() ? nullptr : it->second;
}

ClassClass *find_class(ExecEnv *ee, const char *name, HObject *loader) {
    auto it = class_table.find(name);
    if (it != class_table.end()) {
        return it->second;
    }
    if (name[0] == '[') {
        const char *e = name + 1;
        ClassClass *comp;
        if (*e == '[') {
            comp = find_class(ee, e);
        } else if (*e == 'L') {
            size_t n = strlen(e);
            if (n < 3 || e[n - 1] != ';') {
                throw_new(ee, "java/lang/NoClassDefFoundError", name);
                return nullptr;
            }
            comp = find_class(ee, std::string(e + 1, n - 2).c_str());
        } else {
            comp = (e[1] == 0) ? primitive_class(*e) : nullptr;
            if (!comp || comp->element_type == 12) {
                throw_new(ee, "java/lang/NoClassDefFoundError", name);
                return nullptr;
            }
        }
        return comp ? array_class_of(ee, comp) : nullptr;
    }
    bool notFound = false;
    ClassClass *cb = load_class(ee, name, &notFound);
    if (notFound) {
        throw_new(ee, "java/lang/NoClassDefFoundError", name);
    }
    return cb;
}

// ----- initialisation -----------------------------------------------------------------------

// Interfaces that declare default methods are initialised with the classes implementing them,
// superinterfaces first, in the order the interfaces are declared.
static bool init_default_interfaces(ExecEnv *ee, ClassClass *c) {
    for (int i = 0; i < c->implements_count; i++) {
        ClassClass *ic = c->constantpool[c->implements[i]].clazz;
        if (!init_default_interfaces(ee, ic)) {
            return false;
        }
        bool hasDefault = false;
        for (int j = 0; j < ic->methods_count && !hasDefault; j++) {
            hasDefault = !(ic->methods[j].member.access & (ACC_ABSTRACT | ACC_STATIC)) && ic->methods[j].member.name[0] != '<';
        }
        if (hasDefault && !init_class(ee, ic)) {
            return false;
        }
    }
    return true;
}

static bool init_class_here(ExecEnv *ee, ClassClass *cb);

bool init_class(ExecEnv *ee, ClassClass *cb) {
    MirroredClassData &m = cb->mirrored_data;
    if (m.mirrored_state & MIRRORED_INITIALIZED) {
        return true;
    }
    if (!link_class(ee, cb)) {
        return false;
    }
    // another thread initialises the class: wait for the end (or the failure) of its work
    while ((m.mirrored_state & MIRRORED_INITIALIZING) && m.init_thread && m.init_thread != ee) {
        wait_for_class_init(ee);
    }
    if (m.mirrored_state & MIRRORED_INITIALIZED) {
        return true;
    }
    bool starts = !(m.mirrored_state & MIRRORED_INITIALIZING);
    bool ok = init_class_here(ee, cb);
    if (starts) {
        class_init_done();
    }
    return ok;
}

static bool init_class_here(ExecEnv *ee, ClassClass *cb) {
    MirroredClassData &m = cb->mirrored_data;
    if (m.mirrored_state & MIRRORED_INITIALIZING) {
        return true; // recursive request from the initialising thread
    }
    if (m.mirrored_state & MIRRORED_ERROR) {
        throw_newf(ee, "java/lang/NoClassDefFoundError", "Could not initialize class %s", java_name(cb->name).c_str());
        return false;
    }
    m.mirrored_state |= MIRRORED_INITIALIZING;
    m.init_thread = ee;
    if (cb->superclass && !(cb->access & ACC_INTERFACE) && !init_class(ee, cb->superclass)) {
        m.mirrored_state = MIRRORED_ERROR;
        return false;
    }
    if (!(cb->access & ACC_INTERFACE) && !init_default_interfaces(ee, cb)) {
        m.mirrored_state = MIRRORED_ERROR;
        return false;
    }
    // string constants of static final fields
    for (int i = 0; i < cb->fields_count; i++) {
        FieldBlock *fb = &cb->fields[i];
        if ((fb->access & ACC_STATIC) && fb->ID) {
            HObject *s = resolve_string(ee, cb, fb->ID);
            if (!s) {
                m.mirrored_state = MIRRORED_ERROR;
                return false;
            }
            *static_cast<HObject **>(fb->nonshared_static) = s;
            fb->ID = 0;
        }
    }
    if (cb->clinit) {
        uint64_t r;
        if (!call_method(ee, cb->clinit, nullptr, &r)) {
            HObject *exc = exception_clear(ee);
            ClassClass *ec = object_class(exc);
            ClassClass *errorClass = find_class_nothrow(ee, "java/lang/Error");
            if (errorClass && is_subclass_of(ec, errorClass)) {
                throw_exception(ee, exc);
            } else {
                ClassClass *eiie = find_class(ee, "java/lang/ExceptionInInitializerError");
                HObject *wrapper = eiie ? alloc_object(ee, eiie) : nullptr;
                MethodBlock *ctor = eiie ? find_method(eiie, "<init>", "(Ljava/lang/Throwable;)V", false) : nullptr;
                if (wrapper && ctor) {
                    uint32_t args[2] = {reinterpret_cast<uint32_t>(wrapper), reinterpret_cast<uint32_t>(exc)};
                    if (call_method(ee, ctor, args, &r)) {
                        throw_exception(ee, wrapper);
                    }
                } else if (!exception_pending(ee)) {
                    throw_exception(ee, exc);
                }
            }
            m.init_error = ee->exception;
            m.mirrored_state = MIRRORED_ERROR;
            m.init_thread = nullptr;
            return false;
        }
    }
    m.mirrored_state = MIRRORED_INITIALIZED;
    m.init_thread = nullptr;
    return true;
}

bool link_class(ExecEnv *ee, ClassClass *cb) {
    if (cbIsLinked(cb)) {
        return true;
    }
    if (cb->superclass && !link_class(ee, cb->superclass)) {
        return false;
    }
    for (int i = 0; i < cb->implements_count; i++) {
        if (!link_class(ee, cb->constantpool[cb->implements[i]].clazz)) {
            return false;
        }
    }
    if (!verify_class(ee, cb)) {
        return false;
    }
    cb->shared_state |= CCS_LINKED;
    jit_class_linked(cb);
    return true;
}

// ----- constant-pool resolution -------------------------------------------------------------

ClassClass *resolve_class(ExecEnv *ee, ClassClass *from, int index) {
    cp_item_type *cp = from->constantpool;
    unsigned char &t = cp[0].type[index];
    if (t & CONSTANT_POOL_ENTRY_RESOLVED) {
        return cp[index].clazz;
    }
    ClassClass *cb = find_class(ee, cp[cp[index].u].cp);
    if (!cb) {
        return nullptr;
    }
    cp[index].clazz = cb;
    t |= CONSTANT_POOL_ENTRY_RESOLVED;
    return cb;
}

static ClassClass *resolve_member_class(ExecEnv *ee, ClassClass *from, int index, const char **name, const char **sig) {
    cp_item_type *cp = from->constantpool;
    unsigned classIdx = cp[index].u >> 16, natIdx = cp[index].u & 0xFFFF;
    *name = cp[cp[natIdx].u >> 16].cp;
    *sig = cp[cp[natIdx].u & 0xFFFF].cp;
    return resolve_class(ee, from, int(classIdx));
}

// A getstatic or putstatic of an instance field, or a getfield or putfield of a static one (the
// field named by class cb).
static void wrong_field_kind(ExecEnv *ee, const ClassClass *cb, const char *name, bool isStatic) {
    throw_newf(ee, "java/lang/IncompatibleClassChangeError", "Expected %s field %s.%s", isStatic ? "static" : "non-static",
               java_name(cb->name).c_str(), name);
}

// The class a resolved field reference names where the field is inherited (the field's own class
// otherwise): the entry holds the field once resolved, and an instruction of the other kind
// (static or not) names the class the reference named.
static std::unordered_map<const cp_item_type *, const ClassClass *> inherited_field_refs;

const ClassClass *field_ref_class(const cp_item_type *cp, int index) {
    auto named = inherited_field_refs.find(&cp[index]);
    return named != inherited_field_refs.end() ? named->second : cp[index].fb->clazz;
}

FieldBlock *resolve_field(ExecEnv *ee, ClassClass *from, int index, bool isStatic) {
    cp_item_type *cp = from->constantpool;
    unsigned char &t = cp[0].type[index];
    if (t & CONSTANT_POOL_ENTRY_RESOLVED) {
        // an instruction of the other kind (static or not) may have resolved the entry before
        FieldBlock *fb = cp[index].fb;
        if (bool(fb->access & ACC_STATIC) != isStatic) {
            wrong_field_kind(ee, field_ref_class(cp, index), fb->name, isStatic);
            return nullptr;
        }
        return fb;
    }
    const char *name, *sig;
    ClassClass *cb = resolve_member_class(ee, from, index, &name, &sig);
    if (!cb) {
        return nullptr;
    }
    FieldBlock *fb = find_field(cb, name, sig);
    if (!fb) {
        throw_new(ee, "java/lang/NoSuchFieldError", name);
        return nullptr;
    }
    if (bool(fb->access & ACC_STATIC) != isStatic) {
        wrong_field_kind(ee, cb, name, isStatic);
        return nullptr;
    }
    if (fb->clazz != cb) {
        inherited_field_refs[&cp[index]] = cb;
    }
    cp[index].fb = fb;
    t |= CONSTANT_POOL_ENTRY_RESOLVED;
    return fb;
}

// The Java form of the type at `p` of a descriptor ("int", "java.lang.String[]"); p moves on.
static std::string descriptor_type(const char *&p) {
    int dims = 0;
    while (*p == '[') {
        dims++;
        p++;
    }
    std::string t;
    switch (*p) {
    case 'B': t = "byte"; break;
    case 'C': t = "char"; break;
    case 'D': t = "double"; break;
    case 'F': t = "float"; break;
    case 'I': t = "int"; break;
    case 'J': t = "long"; break;
    case 'S': t = "short"; break;
    case 'Z': t = "boolean"; break;
    case 'V': t = "void"; break;
    case 'L': {
        const char *end = strchr(p, ';');
        if (!end) {
            return t;
        }
        t = java_name(std::string(p + 1, end).c_str());
        p = end;
        break;
    }
    default:
        return t;
    }
    p++;
    for (int i = 0; i < dims; i++) {
        t += "[]";
    }
    return t;
}

std::string method_description(const char *cbname, const char *name, const char *sig) {
    const char *p = sig;
    std::string params;
    if (*p == '(') {
        p++;
    }
    while (*p && *p != ')') {
        size_t before = params.size();
        if (!params.empty()) {
            params += ", ";
        }
        std::string t = descriptor_type(p);
        if (t.empty()) {
            params.resize(before);
            break;
        }
        params += t;
    }
    if (*p == ')') {
        p++;
    }
    return descriptor_type(p) + " " + java_name(cbname) + "." + name + "(" + params + ")";
}

// Nestmates of one outermost class may use each other's private members.
static bool same_nest(const ClassClass *a, const ClassClass *b) {
    const char *x = a->name, *y = b->name;
    size_t nx = strcspn(x, "$"), ny = strcspn(y, "$");
    return nx == ny && strncmp(x, y, nx) == 0;
}

MethodBlock *resolve_method(ExecEnv *ee, ClassClass *from, int index, bool isInterface) {
    cp_item_type *cp = from->constantpool;
    unsigned char &t = cp[0].type[index];
    if (t & CONSTANT_POOL_ENTRY_RESOLVED) {
        return cp[index].mb;
    }
    const char *name, *sig;
    ClassClass *cb = resolve_member_class(ee, from, index, &name, &sig);
    if (!cb) {
        return nullptr;
    }
    unsigned tag = t & CONSTANT_POOL_ENTRY_TYPEMASK;
    if (tag == CONSTANT_Methodref && (cb->access & ACC_INTERFACE)) {
        throw_newf(ee, "java/lang/IncompatibleClassChangeError", "Found interface %s, but class was expected",
                   java_name(cb->name).c_str());
        return nullptr;
    }
    if (tag == CONSTANT_InterfaceMethodref && !(cb->access & ACC_INTERFACE)) {
        throw_newf(ee, "java/lang/IncompatibleClassChangeError", "Found class %s, but interface was expected",
                   java_name(cb->name).c_str());
        return nullptr;
    }
    MethodBlock *mb = find_method(cb, name, sig);
    if (!mb && (cb->access & ACC_INTERFACE)) {
        mb = find_method(classJavaLangObject, name, sig);
    }
    if (!mb) {
        throw_newf(ee, "java/lang/NoSuchMethodError", "'%s'", method_description(cb->name, name, sig).c_str());
        return nullptr;
    }
    if ((mb->member.access & ACC_PRIVATE) && mb->member.clazz != from && !same_nest(mb->member.clazz, from)) {
        throw_newf(ee, "java/lang/IllegalAccessError",
                   "class %s tried to access private method '%s' (%s and %s are in unnamed module of loader 'app')",
                   java_name(from->name).c_str(),
                   method_description(mb->member.clazz->name, mb->member.name, mb->member.signature).c_str(),
                   java_name(from->name).c_str(), java_name(mb->member.clazz->name).c_str());
        return nullptr;
    }
    cp[index].mb = mb;
    t |= CONSTANT_POOL_ENTRY_RESOLVED;
    return mb;
}

HObject *resolve_string(ExecEnv *ee, ClassClass *from, int index) {
    cp_item_type *cp = from->constantpool;
    unsigned char &t = cp[0].type[index];
    if (t & CONSTANT_POOL_ENTRY_RESOLVED) {
        return cp[index].p;
    }
    HObject *s = intern_utf8_string(ee, cp[cp[index].u].cp);
    if (!s) {
        return nullptr;
    }
    cp[index].p = s;
    t |= CONSTANT_POOL_ENTRY_RESOLVED;
    return s;
}

// ----- bootstrap ----------------------------------------------------------------------------

static void make_class_object(ClassClass *cb, void *) { class_object(main_ee, cb); }

void classes_init() {
    ExecEnv *ee = main_ee;
    off_Class_vmClass = 0xFFFFFFFF;
    classJavaLangObject = find_class(ee, "java/lang/Object");
    if (!classJavaLangObject) {
        fatal("java/lang/Object not found on the boot class path");
    }
    classJavaLangCloneable = find_class(ee, "java/lang/Cloneable");
    classJavaIoSerializable = find_class(ee, "java/io/Serializable");
    classJavaLangString = find_class(ee, "java/lang/String");
    classJavaLangClass = find_class(ee, "java/lang/Class");
    classJavaLangThrowable = find_class(ee, "java/lang/Throwable");
    if (!classJavaLangString || !classJavaLangClass || !classJavaLangThrowable) {
        fatal("core classes missing from the boot class path");
    }
    classJavaLangThrowable->attribute_flags |= CCF_IS_THROWABLE;
    FieldBlock *f = find_field(classJavaLangString, "value", "[C");
    FieldBlock *h = find_field(classJavaLangString, "hash", "I");
    FieldBlock *c = find_field(classJavaLangClass, "vmClass", "I");
    FieldBlock *b = find_field(classJavaLangThrowable, "backtrace", "Ljava/lang/Object;");
    if (!f || !h || !c || !b) {
        fatal("core classes have an unexpected layout");
    }
    off_String_value = f->offset;
    off_String_hash = h->offset;
    off_Class_vmClass = c->offset;
    off_Throwable_backtrace = b->offset;
    // the vmClass word is not a reference: keep it out of the collector's view (it is an int field)
    for_each_class(make_class_object, nullptr);
}

} // namespace vm
