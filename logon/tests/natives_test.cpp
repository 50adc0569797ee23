// The natives against a JNI environment of our own, with the requester NEMRIK32 loaded for
// real: every way out of a native leaves nothing allocated (heap, kernel block, module use,
// string characters), leaves exactly the expected exception pending, never calls JNI with an
// exception pending (except the calls meant for that), and never ends the process. Failures
// the real JVM cannot be made to produce (allocation, class lookup, array creation) are
// injected here.
//
// The natives' object file is linked with its calls of malloc/free and of the kernel's memory
// and module services renamed to the counted_* functions below.
#include <jni.h>

#include "orx.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
JNIEXPORT void JNICALL Java_com_varden_security_auth_module_OrthexSystem_getLANInfo(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_com_varden_security_auth_module_OrthexSystem_getLANinfo(JNIEnv*, jobject,
                                                                                 jstring);
}

namespace {

// What the natives hold, and the failures to inject.
struct Ledger {
    int heap = 0, blocks = 0, modules = 0, utfChars = 0;
    bool failMalloc = false, failOrxAlloc = false;
};
Ledger ledger;

}  // namespace

extern "C" {
void* counted_malloc(size_t n) {
    if (ledger.failMalloc)
        return nullptr;
    ledger.heap++;
    return malloc(n);
}
void counted_free(void* p) {
    if (p)
        ledger.heap--;
    free(p);
}
OrxRc counted_OrxAllocMem(void** base, uint32_t size, uint32_t attr) {
    if (ledger.failOrxAlloc)
        return ORX_ERROR_NOT_ENOUGH_MEMORY;
    OrxRc rc = OrxAllocMem(base, size, attr);
    if (rc == ORX_NO_ERROR)
        ledger.blocks++;
    return rc;
}
OrxRc counted_OrxFreeMem(void* base) {
    OrxRc rc = OrxFreeMem(base);
    if (rc == ORX_NO_ERROR)
        ledger.blocks--;
    return rc;
}
OrxRc counted_OrxLoadModule(char* failName, uint32_t failLen, const char* name, OrxHModule* h) {
    OrxRc rc = OrxLoadModule(failName, failLen, name, h);
    if (rc == ORX_NO_ERROR)
        ledger.modules++;
    return rc;
}
OrxRc counted_OrxFreeModule(OrxHModule h) {
    OrxRc rc = OrxFreeModule(h);
    if (rc == ORX_NO_ERROR)
        ledger.modules--;
    return rc;
}
}

namespace {

// ---- A JNI environment of our own -------------------------------------------------------

struct FakeObject {
    virtual ~FakeObject() = default;
};
struct FakeString : FakeObject {
    std::string text;
};
struct FakeArray : FakeObject {
    std::vector<FakeObject*> elements;
};
struct FakeClass : FakeObject {
    std::string name;
    std::map<std::string, std::string> fields;   // name -> signature
};
struct FakeField {
    std::string name;
};
struct FakeInstance : FakeObject {
    FakeClass* cls;
    std::map<std::string, FakeObject*> values;
    std::string setOrder;   // names of the fields as they were set, blank separated
};

struct FakeVm;
// The environment handed to the natives, and the machine it belongs to.
struct FakeEnv {
    JNIEnv_ env;
    FakeVm* vm;
};

struct FakeVm {
    JNINativeInterface_ table{};
    FakeEnv fenv{};
    std::vector<std::unique_ptr<FakeObject>> heap;
    std::map<std::string, std::unique_ptr<FakeClass>> classes;
    std::map<std::string, std::unique_ptr<FakeField>> fieldIds;
    // Pending exception: class name and message.
    bool pending = false;
    std::string pendingClass, pendingMessage;
    std::vector<std::string> violations;     // JNI calls made with an exception pending
    // Injections.
    std::string missingClass;                // FindClass fails for this name
    bool failNewArray = false, failUtfChars = false;
    int failNewStringAt = -1;                // the n-th NewStringUTF (from 0) fails
    int newStrings = 0;

    FakeClass* defineClass(const std::string& name) {
        auto& c = classes[name];
        if (!c) {
            c = std::make_unique<FakeClass>();
            c->name = name;
        }
        return c.get();
    }
    template <class T> T* make() {
        heap.push_back(std::make_unique<T>());
        return (T*)heap.back().get();
    }
    void raise(const std::string& cls, const std::string& msg) {
        pending = true;
        pendingClass = cls;
        pendingMessage = msg;
    }
    void check(const char* call) {
        if (pending)
            violations.push_back(std::string(call) + " with " + pendingClass + " pending");
    }
};

FakeVm* vmOf(JNIEnv* env) {
    return ((FakeEnv*)env)->vm;
}

jclass JNICALL fGetObjectClass(JNIEnv* env, jobject obj) {
    vmOf(env)->check("GetObjectClass");
    return (jclass)((FakeInstance*)obj)->cls;
}
jfieldID JNICALL fGetFieldID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
    FakeVm* vm = vmOf(env);
    vm->check("GetFieldID");
    auto* c = (FakeClass*)cls;
    auto it = c->fields.find(name);
    if (it == c->fields.end() || it->second != sig) {
        vm->raise("java/lang/NoSuchFieldError", name);
        return nullptr;
    }
    auto& id = vm->fieldIds[name];
    if (!id) {
        id = std::make_unique<FakeField>();
        id->name = name;
    }
    return (jfieldID)id.get();
}
jstring JNICALL fNewStringUTF(JNIEnv* env, const char* text) {
    FakeVm* vm = vmOf(env);
    vm->check("NewStringUTF");
    if (vm->newStrings++ == vm->failNewStringAt) {
        vm->raise("java/lang/OutOfMemoryError", "string");
        return nullptr;
    }
    auto* s = vm->make<FakeString>();
    s->text = text;
    return (jstring)(FakeObject*)s;
}
void JNICALL fSetObjectField(JNIEnv* env, jobject obj, jfieldID id, jobject value) {
    vmOf(env)->check("SetObjectField");
    auto* o = (FakeInstance*)obj;
    const std::string& name = ((FakeField*)id)->name;
    o->values[name] = (FakeObject*)value;
    o->setOrder += (o->setOrder.empty() ? "" : " ") + name;
}
jclass JNICALL fFindClass(JNIEnv* env, const char* name) {
    FakeVm* vm = vmOf(env);
    vm->check("FindClass");
    if (name == vm->missingClass) {
        vm->raise("java/lang/NoClassDefFoundError", name);
        return nullptr;
    }
    return (jclass)(FakeObject*)vm->defineClass(name);
}
jint JNICALL fThrowNew(JNIEnv* env, jclass cls, const char* msg) {
    FakeVm* vm = vmOf(env);
    vm->check("ThrowNew");
    vm->raise(((FakeClass*)cls)->name, msg);
    return 0;
}
void JNICALL fExceptionClear(JNIEnv* env) {
    vmOf(env)->pending = false;
}
jobjectArray JNICALL fNewObjectArray(JNIEnv* env, jsize n, jclass, jobject init) {
    FakeVm* vm = vmOf(env);
    vm->check("NewObjectArray");
    if (vm->failNewArray) {
        vm->raise("java/lang/OutOfMemoryError", "array");
        return nullptr;
    }
    auto* a = vm->make<FakeArray>();
    a->elements.assign(n, (FakeObject*)init);
    return (jobjectArray)(FakeObject*)a;
}
void JNICALL fSetObjectArrayElement(JNIEnv* env, jobjectArray arr, jsize i, jobject v) {
    vmOf(env)->check("SetObjectArrayElement");
    ((FakeArray*)(FakeObject*)arr)->elements.at(i) = (FakeObject*)v;
}
void JNICALL fDeleteLocalRef(JNIEnv*, jobject) {}
const char* JNICALL fGetStringUTFChars(JNIEnv* env, jstring s, jboolean* isCopy) {
    FakeVm* vm = vmOf(env);
    vm->check("GetStringUTFChars");
    if (vm->failUtfChars) {
        vm->raise("java/lang/OutOfMemoryError", "chars");
        return nullptr;
    }
    ledger.utfChars++;
    if (isCopy)
        *isCopy = JNI_TRUE;
    return strdup(((FakeString*)(FakeObject*)s)->text.c_str());
}
void JNICALL fReleaseStringUTFChars(JNIEnv*, jstring, const char* chars) {
    ledger.utfChars--;
    free((void*)chars);
}

void setUp(FakeVm& vm) {
    vm.table.GetObjectClass = fGetObjectClass;
    vm.table.GetFieldID = fGetFieldID;
    vm.table.NewStringUTF = fNewStringUTF;
    vm.table.SetObjectField = fSetObjectField;
    vm.table.FindClass = fFindClass;
    vm.table.ThrowNew = fThrowNew;
    vm.table.ExceptionClear = fExceptionClear;
    vm.table.NewObjectArray = fNewObjectArray;
    vm.table.SetObjectArrayElement = fSetObjectArrayElement;
    vm.table.DeleteLocalRef = fDeleteLocalRef;
    vm.table.GetStringUTFChars = fGetStringUTFChars;
    vm.table.ReleaseStringUTFChars = fReleaseStringUTFChars;
    vm.fenv.env.functions = &vm.table;
    vm.fenv.vm = &vm;
}

FakeInstance* newLoginObject(FakeVm& vm) {
    FakeClass* c = vm.defineClass("com/varden/security/auth/module/OrthexSystem");
    for (const char* f : {"username", "wkstation", "domain", "server", "priv"})
        c->fields[f] = "Ljava/lang/String;";
    c->fields["groups"] = "[Ljava/lang/String;";
    auto* o = vm.make<FakeInstance>();
    o->cls = c;
    return o;
}

std::string fieldText(FakeInstance* o, const char* name) {
    auto it = o->values.find(name);
    if (it == o->values.end())
        return "unset";
    if (auto* s = dynamic_cast<FakeString*>(it->second))
        return s->text;
    if (auto* a = dynamic_cast<FakeArray*>(it->second)) {
        std::string t = "[";
        for (FakeObject* e : a->elements)
            t += (t.size() > 1 ? "," : "") + (e ? ((FakeString*)e)->text : std::string("null"));
        return t + "]";
    }
    return "null";
}

std::string fixtureFile(const std::string& text) {
    std::string path = std::string(P_tmpdir) + "/ambrel_natives_" + std::to_string(getpid()) + ".lan";
    FILE* f = fopen(path.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    return path;
}

const char* kBase =
    "computer WS1\nlogon JOE\ndomain DOM\ncontroller DC1\nuser JOE 2 A B C\n";
const char* kLSE = "com/varden/security/auth/LANServerException";

struct Case {
    const char* name;
    const char* fixtureExtra;   // appended to kBase
    bool named;                 // getLANinfo("JOE") instead of getLANInfo()
    void (*inject)(FakeVm&);
    const char* exceptionClass; // null: none pending
    const char* message;
    const char* fieldsSet;      // fields set, in order
};

const Case kCases[] = {
    {"info_ok", "", false, nullptr, nullptr, nullptr,
     "username wkstation domain server priv groups"},
    {"named_ok", "", true, nullptr, nullptr, nullptr,
     "server username priv wkstation domain groups"},
    {"info_fail146", "fail 146 2102 1\n", false, nullptr, kLSE,
     "NEMRIK32 call returned error code 2102", ""},
    {"info_fail146_server", "fail 146 2102 2\n", false, nullptr, kLSE,
     "Error in GetServerName ... Lan32WkstaGetInfo()", "username wkstation domain"},
    {"info_no_domain", "domain\n", false, nullptr, kLSE,
     "Lan32WkstaGetInfo: cannot determine logon domain.", "username wkstation domain"},
    {"named_no_domain", "domain\n", true, nullptr, kLSE,
     "Lan32WkstaGetInfo: cannot determine logon domain.", ""},
    {"info_no_controller", "fail 101 7\nfail 49 2453\n", false, nullptr, kLSE,
     "Unable to determine domain controller name.", "username wkstation domain"},
    {"info_fail136", "fail 136 2221\n", false, nullptr, kLSE,
     "NEMRIK32 call returned error code 2221", "username wkstation domain server"},
    {"info_fail135", "fail 135 65535\n", false, nullptr, kLSE,
     "NEMRIK32 call returned error code 65535", "username wkstation domain server priv"},
    {"named_fail146_server", "fail 146 2102 1\n", true, nullptr, kLSE,
     "Error in GetServerName ... Lan32WkstaGetInfo()", ""},
    {"named_fail136", "fail 136 2221\n", true, nullptr, kLSE,
     "NEMRIK32 call returned error code 2221", "server"},
    {"named_fail146", "fail 146 2102 2\n", true, nullptr, kLSE,
     "NEMRIK32 call returned error code 2102", "server username priv"},
    {"named_fail135", "fail 135 2220\n", true, nullptr, kLSE,
     "NEMRIK32 call returned error code 2220", "server username priv wkstation domain"},
    {"named_corrupt136", "corrupt 136\n", true, nullptr, kLSE,
     "NEMRIK32 call returned an invalid record", "server"},
    {"info_corrupt135", "corrupt 135 count\n", false, nullptr, kLSE,
     "NEMRIK32 call returned an invalid record", "username wkstation domain server priv"},
    // Injected: the kernel block, the work area, the user name's characters.
    {"info_no_block", "", false, [](FakeVm&) { ledger.failOrxAlloc = true; }, kLSE,
     "Error in GetServerName ... OrxAllocMem()", "username wkstation domain"},
    {"named_no_block", "", true, [](FakeVm&) { ledger.failOrxAlloc = true; }, kLSE,
     "Error in GetServerName ... OrxAllocMem()", ""},
    {"info_no_work_area", "", false, [](FakeVm&) { ledger.failMalloc = true; },
     "java/lang/OutOfMemoryError", "LAN work area", ""},
    {"named_no_work_area", "", true, [](FakeVm&) { ledger.failMalloc = true; },
     "java/lang/OutOfMemoryError", "LAN work area", ""},
    {"named_no_chars", "", true, [](FakeVm& vm) { vm.failUtfChars = true; }, kLSE,
     "NULL username", ""},
    // Injected: the virtual machine's side.
    {"info_no_string_class", "", false, [](FakeVm& vm) { vm.missingClass = "java/lang/String"; },
     "java/lang/ClassNotFoundException", "java.lang.String class not found",
     "username wkstation domain server priv"},
    {"info_no_array", "", false, [](FakeVm& vm) { vm.failNewArray = true; },
     "java/lang/Exception", "Error creating group array.",
     "username wkstation domain server priv"},
    {"info_no_exception_class", "fail 136 2221\n", false,
     [](FakeVm& vm) { vm.missingClass = kLSE; }, "java/lang/NoClassDefFoundError", kLSE,
     "username wkstation domain server"},
    {"info_no_string_for_group", "", false, [](FakeVm& vm) { vm.failNewStringAt = 6; },
     "java/lang/OutOfMemoryError", "string", "username wkstation domain server priv"},
    {"info_no_string_for_field", "", false, [](FakeVm& vm) { vm.failNewStringAt = 1; },
     "java/lang/OutOfMemoryError", "string", "username"},
    {"info_missing_field", "", false,
     [](FakeVm& vm) { vm.defineClass("com/varden/security/auth/module/OrthexSystem")->fields.erase("server"); },
     "java/lang/IllegalArgumentException", "invalid field: server", "username wkstation domain"},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class NativesTest : public ::testing::TestWithParam<Case> {};

TEST_P(NativesTest, ReleasesEverythingAndLeavesTheExpectedException) {
    const Case& c = GetParam();
    std::string fixture = fixtureFile(std::string(kBase) + c.fixtureExtra);
    setenv("NEMRIK32_FIXTURE", fixture.c_str(), 1);
    ledger = {};
    FakeVm vm;
    setUp(vm);
    FakeInstance* self = newLoginObject(vm);
    if (c.inject)
        c.inject(vm);
    if (c.named) {
        auto* name = vm.make<FakeString>();
        name->text = "JOE";
        Java_com_varden_security_auth_module_OrthexSystem_getLANinfo(&vm.fenv.env, (jobject)self,
                                                                    (jstring)(FakeObject*)name);
    } else {
        Java_com_varden_security_auth_module_OrthexSystem_getLANInfo(&vm.fenv.env, (jobject)self);
    }
    unlink(fixture.c_str());

    EXPECT_EQ(ledger.heap, 0) << "work area";
    EXPECT_EQ(ledger.blocks, 0) << "kernel block";
    EXPECT_EQ(ledger.modules, 0) << "requester module";
    EXPECT_EQ(ledger.utfChars, 0) << "user name characters";
    EXPECT_TRUE(vm.violations.empty()) << vm.violations.front();
    if (c.exceptionClass) {
        EXPECT_TRUE(vm.pending);
        EXPECT_EQ(vm.pendingClass, c.exceptionClass);
        EXPECT_EQ(vm.pendingMessage, c.message);
    } else {
        EXPECT_FALSE(vm.pending) << vm.pendingClass << ": " << vm.pendingMessage;
    }
    // The fields set, in the order the natives set them.
    EXPECT_EQ(self->setOrder, c.fieldsSet);
    if (!c.exceptionClass) {
        EXPECT_EQ(fieldText(self, "server"), "\\\\DC1");
        EXPECT_EQ(fieldText(self, "groups"), "[C,B,A]");
    }
}

INSTANTIATE_TEST_SUITE_P(Ambrel, NativesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A null user name is refused before anything is taken.
TEST(NativesNullName, ThrowsWithoutTouchingTheString) {
    ledger = {};
    FakeVm vm;
    setUp(vm);
    FakeInstance* self = newLoginObject(vm);
    Java_com_varden_security_auth_module_OrthexSystem_getLANinfo(&vm.fenv.env, (jobject)self, nullptr);
    EXPECT_TRUE(vm.pending);
    EXPECT_EQ(vm.pendingClass, kLSE);
    EXPECT_EQ(vm.pendingMessage, "NULL username");
    EXPECT_EQ(ledger.modules + ledger.heap + ledger.utfChars, 0);
    EXPECT_TRUE(self->values.empty());
}

}  // namespace
