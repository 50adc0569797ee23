// A virtual machine library for the launcher tests that hands the launcher a real Java
// runtime of a later generation (JVMBRIDGE_TARGET: the path of its libjvm.so).
//
// The launcher's calls go to the real runtime unchanged, except where that runtime no longer
// takes what an old-style launcher gives; each change is reported on the standard error:
//   - JNI_GetDefaultJavaVMInitArgs with the JNI 1.1 record: the runtime refuses the 1.1
//     version; the bridge answers with a default class path of its own (JVMBRIDGE_DEFAULT).
//   - "-Xbootclasspath:<that default>:<path>" and "-Xbootclasspath:<path>": the runtime's
//     boot classes can no longer be replaced; the option becomes "-Xbootclasspath/a:<path>"
//     (appended to them).
//   - "-Xoldjava" and "_varden_exe_uses_internal_linkage": unknown to the runtime, dropped.
// The virtual machine and environment returned are the runtime's own: every JNI call the
// launcher makes after creation reaches the real runtime.

#include <dlfcn.h>
#include <jni.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "java.h"

#define BRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void* target() {
    static void* handle = nullptr;
    if (!handle) {
        const char* path = getenv("JVMBRIDGE_TARGET");
        handle = path ? dlopen(path, RTLD_NOW | RTLD_GLOBAL) : nullptr;
        if (!handle) {
            fprintf(stderr, "jvmbridge: cannot load JVMBRIDGE_TARGET: %s\n",
                    path ? dlerror() : "not set");
            exit(3);
        }
    }
    return handle;
}

const char* defaultClassPath() {
    const char* d = getenv("JVMBRIDGE_DEFAULT");
    return d ? d : "/jvmbridge/default";
}

} // namespace

BRIDGE_EXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
    JDK1_1InitArgs* a = static_cast<JDK1_1InitArgs*>(args);
    if (a->version == JNI_VERSION_1_1) {
        fprintf(stderr, "jvmbridge: JNI 1.1 defaults answered with class path %s\n",
                defaultClassPath());
        a->classpath = const_cast<char*>(defaultClassPath());
        return JNI_OK;
    }
    auto real = (GetDefaultJavaVMInitArgs_t)dlsym(target(), "JNI_GetDefaultJavaVMInitArgs");
    return real(args);
}

BRIDGE_EXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** pvm, void** penv, void* args) {
    JavaVMInitArgs* a = static_cast<JavaVMInitArgs*>(args);
    std::string bootPrefix = std::string("-Xbootclasspath:") + defaultClassPath() + ":";
    static std::vector<std::string> texts;
    static std::vector<JavaVMOption> options;
    texts.clear();
    texts.reserve((size_t)a->nOptions);
    for (int i = 0; i < a->nOptions; i++) {
        std::string o = a->options[i].optionString;
        if (o == "-Xoldjava" || o == "_varden_exe_uses_internal_linkage") {
            fprintf(stderr, "jvmbridge: dropped '%s'\n", o.c_str());
            continue;
        }
        std::string n;
        if (o.compare(0, bootPrefix.size(), bootPrefix) == 0)
            n = "-Xbootclasspath/a:" + o.substr(bootPrefix.size());
        else if (o.compare(0, 16, "-Xbootclasspath:") == 0)
            n = "-Xbootclasspath/a:" + o.substr(16);
        if (!n.empty()) {
            fprintf(stderr, "jvmbridge: '%s' -> '%s'\n", o.c_str(), n.c_str());
            o = n;
        }
        texts.push_back(o);
    }
    options.clear();
    for (std::string& t : texts)
        options.push_back(JavaVMOption{t.data(), nullptr});
    JavaVMInitArgs b = *a;
    b.nOptions = (jint)options.size();
    b.options = options.data();
    auto real = (CreateJavaVM_t)dlsym(target(), "JNI_CreateJavaVM");
    return real(pvm, penv, &b);
}
