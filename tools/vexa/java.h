// The launchers (tarnel, wendrel): records shared by the launcher source and the virtual
// machine libraries it starts.
#pragma once

#include <stddef.h>
#include <stdio.h>
#include <stdarg.h>

#include <jni.h>

// ---------------------------------------------------------------------------------------
// Where a Java home keeps its libraries, and their file names on this host.
//
// A Java home is the folder above the launcher's own folder (build/ for build/bin/wendrel).
// The libraries live in its "lib" folder: the class library's native library
// lib/libjava.so, and each kind of virtual machine in a folder of its own,
// lib/<kind>/libjvm.so (kinds "classic" and "Fennik"). A home may instead hold them below
// jre/ (jre/lib/libjava.so). Debug launchers load the debug libraries (libjava_g.so,
// libjvm_g.so). Paths use '/' between folders and ':' between class-path entries.

#ifdef VEXA_DEBUG
#define JAVA_LIB_SUFFIX "_g"
#else
#define JAVA_LIB_SUFFIX ""
#endif

#define JAVA_LIB_FOLDER "lib"
#define JAVA_LIBRARY_FILE "libjava" JAVA_LIB_SUFFIX ".so"
#define JVM_LIBRARY_FILE "libjvm" JAVA_LIB_SUFFIX ".so"
#define JAVA_FILE_SEPARATOR '/'
#define JAVA_PATH_SEPARATOR ':'

#include <jni_init11.h>

// The virtual machine library's two invocation entry points, resolved by name.
typedef jint(JNICALL* CreateJavaVM_t)(JavaVM** pvm, void** penv, void* args);
typedef jint(JNICALL* GetDefaultJavaVMInitArgs_t)(void* args);

typedef struct InvocationFunctions {
    CreateJavaVM_t CreateJavaVM;
    GetDefaultJavaVMInitArgs_t GetDefaultJavaVMInitArgs;
} InvocationFunctions;
