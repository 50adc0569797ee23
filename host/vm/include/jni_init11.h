// The JNI 1.1 initialisation record of the virtual machine's invocation interface, filled in
// by JNI_GetDefaultJavaVMInitArgs when version is 0x00010001. Launchers read the default class
// path at byte 32.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#include <jni.h>

typedef struct JDK1_1InitArgs {
    jint version;                 // 0x00010001
    char** properties;
    jint checkSource;
    jint nativeStackSize;
    jint javaStackSize;
    jint minHeapSize;
    jint maxHeapSize;
    jint verifyMode;
    char* classpath;              // the virtual machine's default class path
    jint(JNICALL* vfprintf)(FILE* fp, const char* format, va_list args);
    void(JNICALL* exit)(jint code);
    void(JNICALL* abort)(void);
    jint enableClassGC;
    jint enableVerboseGC;
    jint disableAsyncGC;
    jint verbose;
    jboolean debugging;
    jint debugPort;
} JDK1_1InitArgs;

#if defined(__i386__)
static_assert(offsetof(JDK1_1InitArgs, classpath) == 32, "default class path at byte 32");
static_assert(sizeof(JDK1_1InitArgs) == 72, "JNI 1.1 record size");
#endif
