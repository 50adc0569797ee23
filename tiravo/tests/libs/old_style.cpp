// An old-style native library: no class-library marker. Its natives take the environment
// pointer first; a 64-bit result goes through a result area passed before everything else.
#include <stdint.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

// What *env held while a native ran.
EXPORT uint32_t oldStyleSeenEnv;
uint32_t oldStyleSeenEnv;

// long sum(long a, int b): result area, env, object, a, b.
EXPORT void Java_OldStyle_sum(int64_t* result, uint32_t* env, void* obj, int64_t a, int32_t b) {
    oldStyleSeenEnv = *env;
    *result = a + b + (obj ? 0 : 0);
}

// int mix(int a, double d, long c): env, object, a, d, c.
EXPORT int32_t Java_OldStyle_mix(uint32_t* env, void* obj, int32_t a, double d, int64_t c) {
    oldStyleSeenEnv = *env;
    return a * 1000 + (int32_t)d * 10 + (int32_t)(c >> 32);
}
