// A JNI environment of our own for the in-process tests: it knows a few classes, records
// exceptions and Java consumer calls, counts global references and answers monitor calls.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>
#include <vector>

// The JNI functions the environment and the Java consumer use.
struct FakeJni {
    JNINativeInterface_ table{};
    JNIEnv env{};
    std::vector<std::string> log;
    std::vector<std::string> knownClasses{"java/lang/Object", "java/lang/RuntimeException",
                                          "java/lang/OutOfMemoryError", "pellam/qv/path/PathError",
                                          "pellam/qv/path/PathConsumer",
                                          "java/lang/ClassNotFoundException"};
    bool pending = false;
    std::string throwAt;         // the method whose call leaves an exception
    int globals = 0;
    int monitorResult = 0;

    FakeJni();
    static FakeJni& of(JNIEnv* e) { return *reinterpret_cast<FakeJni*>(reinterpret_cast<char*>(e) - offsetof(FakeJni, env)); }
};

