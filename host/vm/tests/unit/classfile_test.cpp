// Class-file parsing and loading errors: each bad input gives the Java error and text the
// reference runtime gives, and never crashes the loader.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include "vm.h"

using namespace vm;

namespace {

struct ClassFileFixture : ::testing::Test {
    static bool booted;
    static void SetUpTestSuite() {
        const char *boot = getenv("VEXAVM_BOOTCLASSPATH");
        if (!boot || booted) {
            return;
        }
        options.bootclasspath = {boot};
        options.heap_initial = 8u << 20;
        options.heap_max = 64u << 20;
        main_ee = new_thread_env(1u << 20);
        char here;
        main_ee->native_stack_limit = &here - (4u << 20);
        boot_core();
        booted = true;
    }
    void SetUp() override {
        if (!booted) {
            FAIL() << "no class library (VEXAVM_BOOTCLASSPATH)";
        }
    }
    // Defines and links `bytes` and returns "<exception class>: <message>" or "ok".
    static std::string define(const std::vector<uint8_t> &bytes, const char *name) {
        ClassClass *cb = define_class(main_ee, name, bytes.data(), bytes.size(), nullptr, false);
        if (cb && link_class(main_ee, cb)) {
            return "ok";
        }
        EXPECT_TRUE(exception_pending(main_ee));
        HObject *e = exception_clear(main_ee);
        std::string r = java_name(object_class(e)->name);
        uint64_t msg = 0;
        if (call_virtual(main_ee, e, "getMessage", "()Ljava/lang/String;", reinterpret_cast<uint32_t *>(&e), &msg) && msg) {
            r += ": " + string_to_utf8(reinterpret_cast<HObject *>(uint32_t(msg)));
        }
        return r;
    }
};
bool ClassFileFixture::booted;

// A minimal valid class "p/Victim" extending java/lang/Object with no members.
std::vector<uint8_t> victim(uint16_t major = 52) {
    std::vector<uint8_t> b = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, uint8_t(major >> 8), uint8_t(major)};
    auto u2 = [&](unsigned v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); };
    auto utf8 = [&](const char *s) { b.push_back(1); u2(unsigned(strlen(s))); b.insert(b.end(), s, s + strlen(s)); };
    u2(5);                       // constant pool count
    utf8("p/Victim");            // 1
    b.push_back(7); u2(1);       // 2 Class p/Victim
    utf8("java/lang/Object");    // 3
    b.push_back(7); u2(3);       // 4 Class java/lang/Object
    u2(0x21); u2(2); u2(4);      // access, this, super
    u2(0); u2(0); u2(0); u2(0);  // interfaces, fields, methods, attributes
    return b;
}

// "p/Victim" of class-file version `major` with one static method m()V of the given code.
std::vector<uint8_t> with_code(std::vector<uint8_t> code, uint8_t major = 52, unsigned maxStack = 2, unsigned maxLocals = 1) {
    std::vector<uint8_t> b = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, major};
    auto u2 = [&](unsigned v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); };
    auto u4 = [&](unsigned v) { u2(v >> 16); u2(v & 0xFFFF); };
    auto utf8 = [&](const char *s) { b.push_back(1); u2(unsigned(strlen(s))); b.insert(b.end(), s, s + strlen(s)); };
    u2(8);
    utf8("p/Victim");          // 1
    b.push_back(7); u2(1);     // 2
    utf8("java/lang/Object");  // 3
    b.push_back(7); u2(3);     // 4
    utf8("m");                 // 5
    utf8("()V");               // 6
    utf8("Code");              // 7
    u2(0x21); u2(2); u2(4);
    u2(0); u2(0);              // interfaces, fields
    u2(1);                     // methods
    u2(0x9); u2(5); u2(6); u2(1);
    u2(7); u4(unsigned(12 + code.size()));
    u2(maxStack); u2(maxLocals); u4(unsigned(code.size()));
    b.insert(b.end(), code.begin(), code.end());
    u2(0); u2(0);              // exception table, attributes
    u2(0);                     // class attributes
    return b;
}

} // namespace

// Malformed code is refused when the class is linked, with the reference runtime's message: its
// older verifier's for version 46 (ours adds the offset), its stack-map checker's first line,
// location and reason for version 52.
TEST_F(ClassFileFixture, MalformedCodeIsAVerifyError) {
    struct Case {
        const char *what;
        std::vector<uint8_t> code;
        uint32_t pc;
        const char *v46;
        const char *v52, *op52, *reason52;
    } cases[] = {
        {"branch outside the code", {0xA7, 0x00, 0x40}, 0, "Illegal target of jump or branch",
         "Expecting a stackmap frame at branch target 64", "goto", "Expected stackmap frame at this location."},
        {"branch into an instruction", {0x10, 0x05, 0xA7, 0xFF, 0xFF, 0xB1}, 2, "Illegal target of jump or branch",
         "Expecting a stackmap frame at branch target 1", "goto", "Expected stackmap frame at this location."},
        {"pop of an empty stack", {0x57, 0xB1}, 0, "Unable to pop operand off an empty stack", "Operand stack underflow", "pop",
         "Attempt to pop empty stack."},
        {"operand stack overflow", {0x04, 0x04, 0x04, 0xB1}, 2, "Stack size too large", "Operand stack overflow", "iconst_1",
         "Exceeded max stack size."},
        {"falls off the end", {0x04, 0x57}, 2, "Falling off the end of the code", "Control flow falls through code end", "<invalid>",
         "Error exists in the bytecode"},
        {"local out of range", {0x1B, 0x57, 0xB1}, 0, "Illegal local variable number", "Local variable table overflow", "iload_1",
         "Local index 1 is invalid"},
        {"unknown opcode", {0xFE}, 0, "Illegal instruction found at offset 0", "Bad instruction", "<illegal>",
         "Error exists in the bytecode"},
        {"value returned from void", {0x04, 0xAC}, 1, "Wrong return type in function",
         "Method does not expect a return value", "ireturn",
         "Type integer (current frame, stack[0]) is not assignable to top (from method signature)"},
        {"bad constant index", {0x12, 0x07, 0x57, 0xB1}, 0, "Illegal type in constant pool",
         "Illegal type at constant pool entry 7 in class p.Victim", "ldc", "Constant pool index 7 is invalid"},
    };
    for (const Case &c : cases) {
        std::string r = define(with_code(c.code, 46), "p/Victim");
        std::string want = std::string("java.lang.VerifyError: (class: p/Victim, method: m signature: ()V) ") + c.v46;
        if (!strstr(c.v46, "at offset")) {
            want += " at offset " + std::to_string(c.pc);
        }
        EXPECT_EQ(r, want) << c.what;
        r = define(with_code(c.code, 52), "p/Victim");
        EXPECT_EQ(r, std::string("java.lang.VerifyError: ") + c.v52 + "\nException Details:\n  Location:\n    p/Victim.m()V @" +
                         std::to_string(c.pc) + ": " + c.op52 + "\n  Reason:\n    " + c.reason52)
            << c.what;
    }
    EXPECT_EQ(define(with_code({0x04, 0x57, 0xB1}), "p/Victim"), "ok");
}

TEST_F(ClassFileFixture, WellFormedClassLoads) { EXPECT_EQ(define(victim(), "p/Victim"), "ok"); }

TEST_F(ClassFileFixture, MalformedInputsGiveTheReferenceErrors) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *name;
        std::string expect;
    };
    std::vector<uint8_t> truncated = victim();
    truncated.resize(truncated.size() - 5);
    std::vector<uint8_t> badMagic = victim();
    badMagic[0] = 0xDE; badMagic[1] = 0xAD; badMagic[2] = 0xBE; badMagic[3] = 0xEF;
    std::vector<uint8_t> badTag = victim();
    badTag[10] = 99; // first constant's tag
    std::vector<uint8_t> extra = victim();
    extra.push_back(0);
    std::vector<Case> cases = {
        {"truncated", truncated, "p/Victim", "java.lang.ClassFormatError: Truncated class file"},
        {"empty", {}, "p/Victim", "java.lang.ClassFormatError: Truncated class file"},
        {"bad magic", badMagic, "p/Victim", "java.lang.ClassFormatError: Incompatible magic value 3735928559 in class file p/Victim"},
        {"bad tag", badTag, "p/Victim", "java.lang.ClassFormatError: Unknown constant tag 99 in class file p/Victim"},
        {"new version", victim(61), "p/Victim",
         "java.lang.UnsupportedClassVersionError: p.Victim has been compiled by a more recent version of the Java Runtime "
         "(class file version 61.0), this version of the Java Runtime only recognizes class file versions up to 52.0"},
        {"wrong name", victim(), "p/Other", "java.lang.NoClassDefFoundError: p/Other (wrong name: p/Victim)"},
        {"extra bytes", extra, "p/Victim", "java.lang.ClassFormatError: Extra bytes at the end of class file p/Victim"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(define(c.bytes, c.name), c.expect) << c.what;
    }
    // every prefix of a valid class file is rejected cleanly
    std::vector<uint8_t> good = victim();
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_NE(define(cut, "p/Victim"), "ok") << n;
    }
}

TEST_F(ClassFileFixture, MissingClassIsNoClassDefFoundError) {
    EXPECT_EQ(find_class(main_ee, "no/such/Klass"), nullptr);
    HObject *e = exception_clear(main_ee);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(object_class(e)->name, "java/lang/NoClassDefFoundError");
}
