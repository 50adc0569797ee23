// A module with procedures exported by name and an ordinal table.
#include "orx.h"

#include <stdlib.h>

extern "C" __attribute__((visibility("default"))) int OrxTestAdd(int a, int b) { return a + b; }
extern "C" __attribute__((visibility("default"))) int OrxTestTwice(int a) { return 2 * a; }
extern "C" __attribute__((visibility("default"))) int OrxTestKey() { return 4711; }
// Uses the runtime, so that the runtime's exports are reachable from this module's scope.
extern "C" __attribute__((visibility("default"))) void* OrxTestAlloc(size_t n) { return malloc(n); }

ORX_ORDINALS({146, "OrxTestAdd"}, {136, "OrxTestTwice"}, {49, "OrxTestKey"}, {77, "OrxTestMissing"});
