// A virtual machine in miniature that hosts the compiler the way the real one does: it fills a
// link vector with working services over small class and method records built by the test,
// interprets methods by calling C++ bodies, counts down the selecting invokers and calls the
// compiler's hooks.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "jit_link.h"

struct FixtureMethod {
    std::string name;
    std::string sig;
    uint16_t access;
    std::function<int64_t(const uint32_t *args)> body;   // args: Java order, receiver first
    uint16_t before_compile = 2;
};

struct Fixture {
    JITInterface6 lv{};
    VARDEN_JITInterface vv{};
    FrameInterface fi{};
    GCLinkVector gclv{};
    int32_t version_word = JIT_LINK_VERSION_WORD;
    int32_t varden_version = VARDEN_JIT_VERSION_WORD;
    int32_t mmi_version = 1;
    bool_t lossless = 1;
    int32_t code_lock = 7;
    int quickstart = 0;
    Jvm jvm{};
    JvmCoreInterface core{};
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<ClassClass *> loaded;

    // The virtual machine's hook variables that the compiler writes.
    void (*InitializeForCompiler)(ClassClass *) = nullptr;
    invoker_t invokeCompiledMethod = nullptr;
    void *CompiledCodeSignalHandler = nullptr;
    void (*CompilerFreeClass)(ClassClass *) = nullptr;
    bool_t (*CompilerCompileClass)(ClassClass *) = nullptr;
    bool_t (*CompilerCompileClasses)(HObject *) = nullptr;
    void (*CompilerEnable)(void) = nullptr;
    void (*CompilerDisable)(void) = nullptr;
    void *ReadInCompiledCode = nullptr;
    bool_t (*PCinCompiledCode)(unsigned char *, MethodBlock *) = nullptr;
    unsigned char *(*CompiledCodePC)(JavaFrame *, MethodBlock *) = nullptr;
    void *CompiledCodeAttribute = nullptr;
    void *(*CompiledFrameUpdate)(JavaFrame *) = nullptr;
    void (*CompilerLinkClass)(ClassClass *) = nullptr;
    void (*CompilerLoadClass)(ClassClass *, char *, int) = nullptr;
    int32_t (*CompiledCodePCtoLineNo)(unsigned char *) = nullptr;
    void (*jitLockVar)(ExecEnv *) = nullptr;
    void (*jitUnlockVar)(ExecEnv *) = nullptr;
};

// The one fixture of the process (services are plain functions).
Fixture &fixture(void);
void fixture_init(void);
// A class with the given methods (its constant pool resolves `interfaces`).
ClassClass *fixture_class(const char *name, ClassClass *super, const std::vector<FixtureMethod> &methods,
                          const std::vector<ClassClass *> &interfaces = {}, uint16_t access = ACC_PUBLIC);
MethodBlock *fixture_method(ClassClass *cb, const char *name);
// Loads a class after start-up: the virtual machine's link hook.
void fixture_link(ClassClass *cb);
// An interpreted caller invoking mb through its invoker with these argument words.
int64_t fixture_call(MethodBlock *mb, const std::vector<uint32_t> &args);
// Calls of the interpreted body of mb, and of the compile hook for it.
int fixture_interpreted(MethodBlock *mb);
int fixture_compile_requests(MethodBlock *mb);
bool fixture_is_plain_invoker(invoker_t inv);
bool fixture_is_select_invoker(invoker_t inv);
extern invoker_t fixture_plain_java;
extern invoker_t fixture_select_java;
extern bool fixture_malloc_fails;
