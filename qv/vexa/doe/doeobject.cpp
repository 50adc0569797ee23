// The root of the engine classes.
#include "doe.h"

const char* doeObject_typeName() { return "doeObject"; }
doeObject* doeObject_copy(doeEnv* env, doeObject* obj) { return obj; }
void doeObject_cleanup(doeEnv* env, doeObject* obj) {}
void doeObject_enumOwned(doeEnv* env, doeObject* obj, doeVisitor* visitor) {}
void doeObject_hook() {}

const doeClass doeObject_class = {
    sizeof(doeObject), doeObject_typeName, doeObject_copy, doeObject_cleanup,
    doeObject_enumOwned, doeObject_hook,
};

void doeObject_init(doeEnv* env, doeObject* obj) { obj->cls = nullptr; }

void doeObject_copyInit(doeEnv* env, doeObject* obj, const doeObject* src) { obj->cls = src->cls; }

void doeObject_destroy(doeEnv* env, void* obj) {
    if (!obj)
        return;
    auto* o = static_cast<doeObject*>(obj);
    o->cls->cleanup(env, o);
    doeMem_free(env, o);
}

void* doeObject_alloc(doeEnv* env, size_t size) {
    void* p = doeMem_malloc(env, size);
    if (!p)
        env->setNoMemory(env);
    return p;
}
