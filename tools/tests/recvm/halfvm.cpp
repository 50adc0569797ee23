// A virtual machine library for the launcher tests that lacks JNI_GetDefaultJavaVMInitArgs.
#include <jni.h>

extern "C" __attribute__((visibility("default"))) jint JNICALL JNI_CreateJavaVM(JavaVM**, void**,
                                                                               void*) {
    return JNI_ERR;
}
