// A virtual machine library for the launcher tests that needs a library which is not there.
#include <jni.h>

extern "C" int launcherGoneValue();

extern "C" __attribute__((visibility("default"))) jint JNICALL JNI_CreateJavaVM(JavaVM**, void**,
                                                                               void*) {
    return launcherGoneValue();
}

extern "C" __attribute__((visibility("default"))) jint JNICALL JNI_GetDefaultJavaVMInitArgs(void*) {
    return launcherGoneValue();
}
