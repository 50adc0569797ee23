// A native library built with the system's class library: it carries the marker.
#include <stdint.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

extern "C" __attribute__((visibility("default"))) int __VARDEN_CLASS_LIBRARY;
int __VARDEN_CLASS_LIBRARY = 1;
EXPORT int32_t Java_NewStyle_value(void* env, void* obj) { return 7; }
