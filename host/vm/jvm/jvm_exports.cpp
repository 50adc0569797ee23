// libjvm.so: the virtual machine library (linked whole) whose exported entry points are
// JNI_CreateJavaVM, JNI_GetDefaultJavaVMInitArgs and JNI_GetCreatedJavaVMs (invoke_api.cpp).
#include <jni.h>

extern "C" JNIEXPORT jint JNICALL JNI_GetCreatedJavaVMs(JavaVM **, jsize, jsize *);
// keeps the invocation objects in the link even where whole-archive linking is not honoured
extern "C" JNIEXPORT void *vexa_jvm_entry_points[];
JNIEXPORT void *vexa_jvm_entry_points[] = {reinterpret_cast<void *>(&JNI_GetCreatedJavaVMs)};
