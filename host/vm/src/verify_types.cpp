// The verifier's type lattice: the types of values, assignability, and inference's merge.
//
// Classes are named by their internal names and arrays by their descriptors, interned, so that
// equal names are equal pointers. A class is loaded when a rule needs to know what it is (an
// interface, a subclass of another) and not before: a class that is not loaded is never assumed
// to be anything. Loading for the check neither links nor initialises the class.
#include "verify.h"

#include <cstring>

namespace vm::verify {

namespace {

const char *const OBJECT = "java/lang/Object";

bool is_primitive_descriptor(const char *d) { return d[0] != 'L' && d[0] != '['; }

// The class or array name of the element descriptor d ("Ljava/lang/String;" -> java/lang/String,
// "[I" -> [I), interned.
const char *element_name(const char *d) {
    if (d[0] == 'L') {
        return utf8_intern(d + 1, strlen(d) - 2);
    }
    return utf8_intern(d, strlen(d));
}

bool same_name(const char *a, const char *b) { return a == b || !strcmp(a, b); }

// The checker's and inference's assignability of class or array `from` to class or array `to`
// (inference's as the reference's older verifier decides it, quirks included).
bool name_assignable(Dialect d, const char *from, const char *to) {
    if (same_name(from, to) || same_name(to, OBJECT)) {
        return true;
    }
    if (to[0] == '[') {
        if (from[0] != '[') {
            return false;
        }
        const char *f = from + 1, *t = to + 1;
        if (is_primitive_descriptor(f) || is_primitive_descriptor(t)) {
            return !strcmp(f, t);
        }
        return name_assignable(d, element_name(f), element_name(t));
    }
    ClassClass *tc = class_for_check(to);
    if (tc->access & ACC_INTERFACE) {
        // Every class may be taken for an interface; an array only for Cloneable and
        // Serializable, but inference takes an array of a primitive type for any interface too.
        if (from[0] != '[' || (d == Dialect::Infer && from[2] == 0)) {
            return true;
        }
        return tc == classJavaLangCloneable || tc == classJavaIoSerializable;
    }
    if (from[0] == '[') {
        return false;
    }
    return is_subclass_of(class_for_check(from), tc);
}

// Inference's merge of two different class or array names.
const char *merge_names(const char *a, const char *b) {
    bool aa = a[0] == '[', ba = b[0] == '[';
    if (aa != ba) {
        return OBJECT;
    }
    if (aa) {
        const char *ea = a + 1, *eb = b + 1;
        if (is_primitive_descriptor(ea) || is_primitive_descriptor(eb)) {
            return OBJECT;
        }
        const char *m = merge_names(element_name(ea), element_name(eb));
        return array_of(m).name;
    }
    ClassClass *ca = class_for_check(a), *cb = class_for_check(b);
    if ((ca->access & ACC_INTERFACE) || (cb->access & ACC_INTERFACE)) {
        return OBJECT;
    }
    for (ClassClass *x = ca; x; x = x->superclass) {
        if (is_subclass_of(cb, x)) {
            return x->name;
        }
    }
    return OBJECT;
}

} // namespace

VType vt_class(const char *name) { return VType{Kind::Ref, 0, utf8_intern(name, strlen(name))}; }

void skip_field_descriptor(const char *&d) {
    while (*d == '[') {
        d++;
    }
    if (*d == 'L') {
        while (*d && *d != ';') {
            d++;
        }
    }
    if (*d) {
        d++;
    }
}

VType descriptor_type(const char *&d) {
    const char *start = d;
    skip_field_descriptor(d);
    switch (start[0]) {
    case 'Z': case 'B': case 'C': case 'S': case 'I': return vt(Kind::Int);
    case 'F': return vt(Kind::Float);
    case 'J': return vt(Kind::Long);
    case 'D': return vt(Kind::Double);
    case 'L': return VType{Kind::Ref, 0, utf8_intern(start + 1, size_t(d - start) - 2)};
    default: return VType{Kind::Ref, 0, utf8_intern(start, size_t(d - start))};
    }
}

VType component_of(const VType &t) {
    const char *d = t.name + 1;
    return descriptor_type(d);
}

VType array_of(const char *name) {
    std::string d = name[0] == '[' ? std::string("[") + name : "[L" + std::string(name) + ";";
    return vt_class(d.c_str());
}

std::string type_name(const VType &t) {
    switch (t.kind) {
    case Kind::Top: return "top";
    case Kind::Int: return "integer";
    case Kind::Float: return "float";
    case Kind::Long: return "long";
    case Kind::Long2: return "long_2nd";
    case Kind::Double: return "double";
    case Kind::Double2: return "double_2nd";
    case Kind::Null: return "null";
    case Kind::Ref: return "'" + std::string(t.name) + "'";
    case Kind::Uninit: return "uninitialized " + std::to_string(t.pc);
    case Kind::UninitThis: return "uninitializedThis";
    case Kind::RetAddr: return "returnAddress";
    }
    return "top";
}

ClassClass *class_for_check(const char *name) {
    if (ClassClass *c = find_class_nothrow(nullptr, name)) {
        return c;
    }
    ClassClass *c = find_class(current_ee(), name);
    if (!c) {
        throw Pending{};
    }
    return c;
}

bool assignable(Dialect d, const VType &from, const VType &to) {
    if (from == to || to.kind == Kind::Top) {
        return true;
    }
    if (to.kind != Kind::Ref) {
        return false;
    }
    if (from.kind == Kind::Null) {
        return true;
    }
    return from.kind == Kind::Ref && name_assignable(d, from.name, to.name);
}

VType merge_types(const VType &a, const VType &b) {
    if (a == b) {
        return a;
    }
    if (a.kind == Kind::Null && b.kind == Kind::Ref) {
        return b;
    }
    if (b.kind == Kind::Null && a.kind == Kind::Ref) {
        return a;
    }
    if (a.kind == Kind::Ref && b.kind == Kind::Ref) {
        const char *m = merge_names(a.name, b.name);
        return VType{Kind::Ref, 0, utf8_intern(m, strlen(m))};
    }
    return vt(Kind::Top);
}

} // namespace vm::verify
