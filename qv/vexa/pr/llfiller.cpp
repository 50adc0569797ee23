// The dispatcher of the low-level filler: class initialisation and the shared object under
// its mutex.
#include "llfiller.h"

namespace {
int users;
}

LLFillerConstants LLFiller_constants;

int LLFillerH_available() { return 0; }
void LLFillerH_staticInitialize(doeEnv*) {}
void LLFillerH_staticFinalize(doeEnv*) {}

void LLFiller_staticInitialize(doeEnv* env) {
    if (users++ > 0)
        return;
    LLFillerH_staticInitialize(env);
    LLFillerS_staticInitialize(env);
    LLFiller_constants = {LLF_SUBPIXEL_L2, LLF_TILE_L2, 256.0f, 8.0f, 172, 43, 265, 60};
}

void LLFiller_staticFinalize(doeEnv* env) {
    if (--users > 0)
        return;
    LLFillerH_staticFinalize(env);
    LLFillerS_staticFinalize(env);
}

LLFillerS* LLFiller_acquire(doeEnv* env) {
    doeMutex_lock(env, LLFillerS_mutex());
    return LLFillerS_shared();
}

void LLFiller_release(doeEnv* env, LLFillerS*) { doeMutex_unlock(env, LLFillerS_mutex()); }
