// The rasterizer's object environment: the environment record every engine operation
// receives, the error tables, memory blocks, mutexes and the object model.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>

// An error table: entry 0 is the Java exception class in slash form, entry N the message
// for code N; the table ends with an empty message.
typedef const char* const doeError;

struct doeEnv {
    doeError* error;                                          // pending error, NULL when none
    int32_t code;                                             // index into error
    void (*setError)(doeEnv* env, doeError* table, int32_t code);
    void (*setNoMemory)(doeEnv* env);
    JNIEnv* jni;                                              // of the native call in progress
};
static_assert(sizeof(void*) != 4 || sizeof(doeEnv) == 20, "doeEnv layout");

doeEnv* doeEnv_create();
void doeEnv_destroy(doeEnv* env);

// Raises the pending error in Java (used by the natives only).
void CJError_throw(doeEnv* env);

extern doeError doeMutexError[];
extern doeError doeNoMemoryError[];
extern doeError qvPathError[];
extern doeError qvPathException[];
extern doeError qvPRError[];
extern doeError qvPRException[];
// Pending after a Java method called by the engine left an exception: the engine stops, and
// CJError_throw leaves that exception to reach the Java caller instead of raising another.
extern doeError doeJavaPendingError[];

// True when an error is pending.
inline bool doeEnv_failed(const doeEnv* env) { return env->error != nullptr; }

// Memory blocks: n bytes behind a 32-bit size word.
void* doeMem_malloc(doeEnv* env, size_t n);
void* doeMem_realloc(doeEnv* env, void* p, size_t n);
void doeMem_free(doeEnv* env, void* p);

// Mutexes: a global reference to a fresh java/lang/Object used as a Java monitor.
typedef jobject doeMutex;
doeMutex doeMutex_create(doeEnv* env);
void doeMutex_lock(doeEnv* env, doeMutex m);
void doeMutex_unlock(doeEnv* env, doeMutex m);
void doeMutex_destroy(doeEnv* env, doeMutex m);

// ---------------------------------------------------------------------------------------
// Objects. Every object starts with a pointer to its class record; a class record starts
// with the instance size and the five common slots, then the class's own operations.

struct doeObject;
struct doeVisitor {
    void (*visit)(doeEnv* env, doeVisitor* visitor, doeObject* owned);
};

struct doeClass {
    int32_t instanceSize;
    const char* (*typeName)();
    doeObject* (*copy)(doeEnv* env, doeObject* obj);
    void (*cleanup)(doeEnv* env, doeObject* obj);
    void (*enumOwned)(doeEnv* env, doeObject* obj, doeVisitor* visitor);
    void (*hook)();
};

struct doeObject {
    const doeClass* cls;
};

extern const doeClass doeObject_class;

void doeObject_init(doeEnv* env, doeObject* obj);
void doeObject_copyInit(doeEnv* env, doeObject* obj, const doeObject* src);
const char* doeObject_typeName();
doeObject* doeObject_copy(doeEnv* env, doeObject* obj);
void doeObject_cleanup(doeEnv* env, doeObject* obj);
void doeObject_enumOwned(doeEnv* env, doeObject* obj, doeVisitor* visitor);
void doeObject_hook();

// The class record of an object, seen as the record type of its class.
template <class Record>
inline const Record* doeClassOf(const void* obj) {
    return reinterpret_cast<const Record*>(static_cast<const doeObject*>(obj)->cls);
}

// Visits one owned object when it is not NULL.
inline void doeVisit(doeEnv* env, doeVisitor* visitor, void* owned) {
    if (owned)
        visitor->visit(env, visitor, static_cast<doeObject*>(owned));
}

// A block for a new object: NULL after setNoMemory when the heap is exhausted.
void* doeObject_alloc(doeEnv* env, size_t size);

// Destroys an object: its cleanup, then its block. NULL is ignored.
void doeObject_destroy(doeEnv* env, void* obj);
