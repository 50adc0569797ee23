// invokedynamic for lambda expressions and method references: a call site bootstrapped by the
// lambda metafactory gets a class of its own, generated as a class file and loaded like any
// other: captured values in final fields, a static factory, and the functional method adapting
// its arguments and result to the implementation method.
#include "vm.h"

#include <string>

namespace vm {

namespace {

enum { REF_getField = 1, REF_invokeVirtual = 5, REF_invokeStatic = 6, REF_invokeSpecial = 7,
       REF_newInvokeSpecial = 8, REF_invokeInterface = 9 };

struct BootstrapMethod {
    uint16_t handle;
    std::vector<uint16_t> args;
};

// Types of a method descriptor: each parameter and the return type, as descriptors.
struct Desc {
    std::vector<std::string> params;
    std::string ret;
};

Desc parse_desc(const char *d) {
    Desc r;
    const char *p = d + 1;
    while (*p && *p != ')') {
        const char *s = p;
        while (*p == '[') p++;
        if (*p == 'L') {
            while (*p && *p != ';') p++;
        }
        p++;
        r.params.emplace_back(s, p - s);
    }
    r.ret = p[0] ? std::string(p + 1) : "V";
    return r;
}

int slots(const std::string &t) { return t == "J" || t == "D" ? 2 : t == "V" ? 0 : 1; }
bool is_prim(const std::string &t) { return t.size() == 1 && t != "V"; }
const char *box_of(char c) {
    switch (c) {
    case 'Z': return "java/lang/Boolean";
    case 'B': return "java/lang/Byte";
    case 'C': return "java/lang/Character";
    case 'S': return "java/lang/Short";
    case 'I': return "java/lang/Integer";
    case 'J': return "java/lang/Long";
    case 'F': return "java/lang/Float";
    case 'D': return "java/lang/Double";
    default: return nullptr;
    }
}
char prim_of_box(const std::string &t) {
    static const char *n[] = {"Ljava/lang/Boolean;", "Ljava/lang/Byte;", "Ljava/lang/Character;", "Ljava/lang/Short;",
                              "Ljava/lang/Integer;", "Ljava/lang/Long;", "Ljava/lang/Float;", "Ljava/lang/Double;"};
    static const char c[] = "ZBCSIJFD";
    for (int i = 0; i < 8; i++) {
        if (t == n[i]) return c[i];
    }
    return 0;
}
std::string class_of(const std::string &t) { return t[0] == 'L' ? t.substr(1, t.size() - 2) : t; }

// A small class-file writer.
struct ClassWriter {
    std::vector<uint8_t> pool;
    int count = 1;
    std::vector<std::pair<std::string, int>> utf8s, classes, nats, refs;
    void u1(std::vector<uint8_t> &b, unsigned v) { b.push_back(uint8_t(v)); }
    void u2(std::vector<uint8_t> &b, unsigned v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
    void u4(std::vector<uint8_t> &b, unsigned v) { u2(b, v >> 16); u2(b, v & 0xFFFF); }
    int find(std::vector<std::pair<std::string, int>> &v, const std::string &k) {
        for (auto &e : v) {
            if (e.first == k) return e.second;
        }
        return 0;
    }
    int utf8(const std::string &s) {
        if (int i = find(utf8s, s)) return i;
        u1(pool, CONSTANT_Utf8);
        u2(pool, unsigned(s.size()));
        pool.insert(pool.end(), s.begin(), s.end());
        utf8s.emplace_back(s, count);
        return count++;
    }
    int cls(const std::string &name) {
        if (int i = find(classes, name)) return i;
        int n = utf8(name);
        u1(pool, CONSTANT_Class);
        u2(pool, unsigned(n));
        classes.emplace_back(name, count);
        return count++;
    }
    int nat(const std::string &name, const std::string &desc) {
        std::string k = name + " " + desc;
        if (int i = find(nats, k)) return i;
        int a = utf8(name), b = utf8(desc);
        u1(pool, CONSTANT_NameAndType);
        u2(pool, unsigned(a));
        u2(pool, unsigned(b));
        nats.emplace_back(k, count);
        return count++;
    }
    int ref(int tag, const std::string &owner, const std::string &name, const std::string &desc) {
        std::string k = std::to_string(tag) + owner + "." + name + desc;
        if (int i = find(refs, k)) return i;
        int c = cls(owner), n = nat(name, desc);
        u1(pool, unsigned(tag));
        u2(pool, unsigned(c));
        u2(pool, unsigned(n));
        refs.emplace_back(k, count);
        return count++;
    }
};

struct Code {
    std::vector<uint8_t> b;
    void op(unsigned o) { b.push_back(uint8_t(o)); }
    void op2(unsigned o, unsigned idx) { op(o); b.push_back(uint8_t(idx >> 8)); b.push_back(uint8_t(idx)); }
    void load(const std::string &t, unsigned slot) {
        unsigned o = t == "J" ? 22 : t == "F" ? 23 : t == "D" ? 24 : is_prim(t) ? 21 : 25;
        op(o);
        b.push_back(uint8_t(slot));
    }
};

// Converts the value on the stack from type `from` to type `to` (descriptors).
void convert(ClassWriter &w, Code &c, const std::string &from, const std::string &to) {
    if (from == to || to == "V") return;
    if (is_prim(from) && is_prim(to)) {
        static const char *order = "IJFD";
        char f = strchr("ZBCS", from[0]) ? 'I' : from[0], t = strchr("ZBCS", to[0]) ? 'I' : to[0];
        if (f == t) return;
        static const unsigned ops[4][4] = {{0, 133, 134, 135}, {136, 0, 137, 138}, {139, 140, 0, 141}, {142, 143, 144, 0}};
        c.op(ops[strchr(order, f) - order][strchr(order, t) - order]);
        return;
    }
    if (is_prim(from)) { // box
        const char *box = box_of(from[0]);
        c.op2(184, w.ref(CONSTANT_Methodref, box, "valueOf", "(" + from + ")L" + box + ";"));
        std::string boxed = std::string("L") + box + ";";
        if (to != boxed && to != "Ljava/lang/Object;") c.op2(192, w.cls(class_of(to)));
        return;
    }
    if (is_prim(to)) { // unbox
        char bp = prim_of_box(from);
        if (!bp) {
            bp = to[0];
            c.op2(192, w.cls(box_of(bp)));
        }
        const char *box = box_of(bp);
        static const char *names[] = {"booleanValue", "byteValue", "charValue", "shortValue", "intValue", "longValue",
                                      "floatValue", "doubleValue"};
        c.op2(182, w.ref(CONSTANT_Methodref, box, names[strchr("ZBCSIJFD", bp) - "ZBCSIJFD"], std::string("()") + bp));
        convert(w, c, std::string(1, bp), to);
        return;
    }
    if (to != "Ljava/lang/Object;") c.op2(192, w.cls(class_of(to)));
}

int lambda_counter;

} // namespace

void *parse_bootstrap_methods(const uint8_t *p, uint32_t len) {
    auto *table = new std::vector<BootstrapMethod>();
    if (len < 2) return table;
    unsigned n = (p[0] << 8) | p[1];
    uint32_t off = 2;
    for (unsigned i = 0; i < n && off + 4 <= len; i++) {
        BootstrapMethod bm;
        bm.handle = uint16_t((p[off] << 8) | p[off + 1]);
        unsigned na = (p[off + 2] << 8) | p[off + 3];
        off += 4;
        for (unsigned k = 0; k < na && off + 2 <= len; k++, off += 2) bm.args.push_back(uint16_t((p[off] << 8) | p[off + 1]));
        table->push_back(bm);
    }
    return table;
}

// Links the call site of constant-pool entry `index`: the returned method makes the object.
MethodBlock *link_lambda(ExecEnv *ee, ClassClass *caller, unsigned index) {
    cp_item_type *cp = caller->constantpool;
    if (cp[0].type[index] & CONSTANT_POOL_ENTRY_RESOLVED) return cp[index].mb;
    auto *table = static_cast<std::vector<BootstrapMethod> *>(caller->vm_reserved[0]);
    unsigned bsmIndex = cp[index].u >> 16, natIndex = cp[index].u & 0xFFFF;
    auto unsupported = [&](const char *why) -> MethodBlock * {
        throw_newf(ee, "java/lang/BootstrapMethodError", "invokedynamic is supported for lambdas and method references only (%s)", why);
        return nullptr;
    };
    if (!table || bsmIndex >= table->size()) return unsupported("no bootstrap method");
    BootstrapMethod &bm = (*table)[bsmIndex];
    auto is_resolved = [&](unsigned i) { return (cp[0].type[i] & CONSTANT_POOL_ENTRY_RESOLVED) != 0; };
    auto class_name = [&](unsigned i) -> std::string { return is_resolved(i) ? cp[i].clazz->name : cp[cp[i].u].cp; };
    // owner, name and descriptor of a method reference, resolved or not
    auto member = [&](unsigned ref, std::string &owner, std::string &mname, std::string &mdesc) {
        if (is_resolved(ref)) {
            MethodBlock *mb = cp[ref].mb;
            owner = mb->member.clazz->name;
            mname = mb->member.name;
            mdesc = mb->member.signature;
        } else {
            owner = class_name(cp[ref].u >> 16);
            unsigned nat = cp[ref].u & 0xFFFF;
            mname = cp[cp[nat].u >> 16].cp;
            mdesc = cp[cp[nat].u & 0xFFFF].cp;
        }
    };
    unsigned mhRef = cp[bm.handle].u & 0xFFFF;
    std::string bsmClass, bsmName, bsmDesc;
    member(mhRef, bsmClass, bsmName, bsmDesc);
    if (bsmClass != "java/lang/invoke/LambdaMetafactory" || bm.args.size() < 3) {
        return unsupported(bsmClass.c_str());
    }
    bool alt = bsmName == "altMetafactory";
    const char *samName = cp[cp[natIndex].u >> 16].cp;
    Desc site = parse_desc(cp[cp[natIndex].u & 0xFFFF].cp);
    std::string iface = class_of(site.ret);
    std::string samDesc = cp[cp[bm.args[0]].u].cp;
    unsigned implHandle = bm.args[1];
    unsigned kind = cp[implHandle].u >> 16, implRef = cp[implHandle].u & 0xFFFF;
    std::string implOwner, implName, implDescS;
    member(implRef, implOwner, implName, implDescS);
    bool implOnInterface = (cp[0].type[implRef] & CONSTANT_POOL_ENTRY_TYPEMASK) == CONSTANT_InterfaceMethodref;
    std::string instDesc = cp[cp[bm.args[2]].u].cp;
    std::vector<std::string> markers, bridges;
    if (alt && bm.args.size() > 3) {
        int32_t flags = cp[bm.args[3]].i;
        size_t a = 4;
        if ((flags & 2) && a < bm.args.size()) { // markers
            int32_t n = cp[bm.args[a++]].i;
            for (int32_t k = 0; k < n && a < bm.args.size(); k++) markers.push_back(class_name(bm.args[a++]));
        }
        if ((flags & 4) && a < bm.args.size()) { // bridges
            int32_t n = cp[bm.args[a++]].i;
            for (int32_t k = 0; k < n && a < bm.args.size(); k++) bridges.push_back(cp[cp[bm.args[a++]].u].cp);
        }
        if (flags & 1) { // serializable
            markers.push_back("java/io/Serializable");
        }
    }
    if (kind != REF_invokeVirtual && kind != REF_invokeStatic && kind != REF_invokeSpecial &&
        kind != REF_newInvokeSpecial && kind != REF_invokeInterface) {
        return unsupported("method handle kind");
    }

    std::string name = std::string(caller->name) + "$$Lambda$" + std::to_string(++lambda_counter);
    ClassWriter w;
    int thisClass = w.cls(name);
    int superClass = w.cls("java/lang/Object");
    std::vector<int> ifaces = {w.cls(iface)};
    for (auto &m : markers) {
        int i = w.cls(m);
        bool dup = false;
        for (int x : ifaces) dup |= x == i;
        if (!dup) ifaces.push_back(i);
    }
    std::vector<uint8_t> fields, methods;
    unsigned nmethods = 0;
    // fields: the captured values
    for (size_t i = 0; i < site.params.size(); i++) {
        w.u2(fields, 0x12); // private final
        w.u2(fields, unsigned(w.utf8("arg$" + std::to_string(i + 1))));
        w.u2(fields, unsigned(w.utf8(site.params[i])));
        w.u2(fields, 0);
    }
    auto add_method = [&](unsigned access, const std::string &mname, const std::string &mdesc, Code &c, unsigned maxLocals) {
        int codeAttr = w.utf8("Code");
        w.u2(methods, access);
        w.u2(methods, unsigned(w.utf8(mname)));
        w.u2(methods, unsigned(w.utf8(mdesc)));
        w.u2(methods, 1);
        w.u2(methods, unsigned(codeAttr));
        w.u4(methods, unsigned(12 + c.b.size()));
        w.u2(methods, 64 + 2 * maxLocals); // max stack: generous
        w.u2(methods, maxLocals);
        w.u4(methods, unsigned(c.b.size()));
        methods.insert(methods.end(), c.b.begin(), c.b.end());
        w.u2(methods, 0);
        w.u2(methods, 0);
        nmethods++;
    };
    std::string ctorDesc = "(";
    for (auto &p : site.params) ctorDesc += p;
    ctorDesc += ")V";
    unsigned capSlots = 0;
    for (auto &p : site.params) capSlots += unsigned(slots(p));
    { // constructor
        Code c;
        c.op(42);
        c.op2(183, w.ref(CONSTANT_Methodref, "java/lang/Object", "<init>", "()V"));
        unsigned slot = 1;
        for (size_t i = 0; i < site.params.size(); i++) {
            c.op(42);
            c.load(site.params[i], slot);
            slot += unsigned(slots(site.params[i]));
            c.op2(181, w.ref(CONSTANT_Fieldref, name, "arg$" + std::to_string(i + 1), site.params[i]));
        }
        c.op(177);
        add_method(0x2, "<init>", ctorDesc, c, 1 + capSlots);
    }
    { // factory
        Code c;
        c.op2(187, unsigned(thisClass));
        c.op(89);
        unsigned slot = 0;
        for (auto &p : site.params) {
            c.load(p, slot);
            slot += unsigned(slots(p));
        }
        c.op2(183, w.ref(CONSTANT_Methodref, name, "<init>", ctorDesc));
        c.op(176);
        add_method(0xA, "get$Lambda", "(" + ctorDesc.substr(1, ctorDesc.size() - 3) + ")L" + iface + ";", c, capSlots);
    }
    Desc impl = parse_desc(implDescS.c_str());
    Desc inst = parse_desc(instDesc.c_str());
    std::vector<std::string> sams = {samDesc};
    for (auto &b : bridges) {
        if (b != samDesc) sams.push_back(b);
    }
    for (const std::string &sd : sams) {
        Desc sam = parse_desc(sd.c_str());
        Code c;
        // the implementation's full parameter list: receiver first for instance methods
        std::vector<std::string> targetParams;
        if (kind == REF_invokeVirtual || kind == REF_invokeInterface || kind == REF_invokeSpecial) {
            targetParams.push_back("L" + implOwner + ";");
        }
        for (auto &p : impl.params) targetParams.push_back(p);
        if (kind == REF_newInvokeSpecial) {
            c.op2(187, unsigned(w.cls(implOwner)));
            c.op(89);
        }
        size_t t = 0;
        for (size_t i = 0; i < site.params.size() && t < targetParams.size(); i++, t++) {
            c.op(42);
            c.op2(180, w.ref(CONSTANT_Fieldref, name, "arg$" + std::to_string(i + 1), site.params[i]));
            convert(w, c, site.params[i], targetParams[t]);
        }
        unsigned slot = 1;
        for (size_t i = 0; i < sam.params.size() && t < targetParams.size(); i++, t++) {
            c.load(sam.params[i], slot);
            slot += unsigned(slots(sam.params[i]));
            std::string via = i < inst.params.size() ? inst.params[i] : sam.params[i];
            if (!is_prim(sam.params[i]) && via != sam.params[i] && !is_prim(via)) {
                c.op2(192, w.cls(class_of(via)));
                convert(w, c, via, targetParams[t]);
            } else {
                convert(w, c, sam.params[i], targetParams[t]);
            }
        }
        int tag = implOnInterface ? CONSTANT_InterfaceMethodref : CONSTANT_Methodref;
        int mref = w.ref(tag, implOwner, implName, implDescS);
        switch (kind) {
        case REF_invokeStatic: c.op2(184, unsigned(mref)); break;
        case REF_invokeVirtual: c.op2(182, unsigned(mref)); break;
        case REF_invokeSpecial: c.op2(183, unsigned(mref)); break;
        case REF_newInvokeSpecial: c.op2(183, unsigned(mref)); break;
        default: {
            c.op2(185, unsigned(mref));
            unsigned nargs = 1;
            for (auto &p : impl.params) nargs += unsigned(slots(p));
            c.b.push_back(uint8_t(nargs));
            c.b.push_back(0);
        }
        }
        std::string result = kind == REF_newInvokeSpecial ? "L" + implOwner + ";" : impl.ret;
        if (sam.ret == "V") {
            if (slots(result) == 1) c.op(87);
            if (slots(result) == 2) c.op(88);
            c.op(177);
        } else {
            convert(w, c, result, sam.ret);
            c.op(sam.ret == "J" ? 173 : sam.ret == "F" ? 174 : sam.ret == "D" ? 175 : is_prim(sam.ret) ? 172 : 176);
        }
        add_method(0x1, samName, sd, c, slot);
    }
    std::vector<uint8_t> out = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 52};
    w.u2(out, unsigned(w.count));
    out.insert(out.end(), w.pool.begin(), w.pool.end());
    w.u2(out, 0x1030); // final synthetic super
    w.u2(out, unsigned(thisClass));
    w.u2(out, unsigned(superClass));
    w.u2(out, unsigned(ifaces.size()));
    for (int i : ifaces) w.u2(out, unsigned(i));
    w.u2(out, unsigned(site.params.size()));
    out.insert(out.end(), fields.begin(), fields.end());
    w.u2(out, nmethods);
    out.insert(out.end(), methods.begin(), methods.end());
    w.u2(out, 0);
    ClassClass *lc = define_class(ee, name.c_str(), out.data(), out.size(), caller->mirrored_data.loader,
                                  is_boot_class(caller), true);
    if (!lc || !init_class(ee, lc)) return nullptr;
    MethodBlock *factory = nullptr;
    for (int i = 0; i < lc->methods_count && !factory; i++) {
        if (!strcmp(lc->methods[i].member.name, "get$Lambda")) factory = &lc->methods[i];
    }
    cp[index].mb = factory;
    cp[0].type[index] |= CONSTANT_POOL_ENTRY_RESOLVED;
    return factory;
}

} // namespace vm
