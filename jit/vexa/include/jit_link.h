/*
 * jit_link.h - the link vector through which the virtual machine and the compiler library
 * meet, its extension vector, and the small records passed through them.
 *
 * The virtual machine fills JITInterface6 and calls java_lang_Compiler_start(&vector) once.
 * Hook slots hold the addresses of virtual-machine variables: the compiler writes its hook
 * functions through them. Service slots hold the virtual machine's functions, or the addresses
 * of its variables where the name says so. Both sides include this header; the slot numbers
 * are pinned with static_assert and must never move.
 */
#ifndef VEXA_JIT_LINK_H
#define VEXA_JIT_LINK_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "jit_vm.h"

#ifdef __cplusplus
extern "C" {
#endif

struct sys_mon;
struct JavaFrame;

/* Version words. */
#define JIT_INTERFACE_VERSION 6   /* bits 24-31 of *JavaVersion */
#define JIT_JAVA_VERSION 45       /* bits 16-23 */
#define JIT_JAVA_MINOR_VERSION 3  /* bits 0-15 */
#define JIT_LINK_VERSION_WORD ((JIT_INTERFACE_VERSION << 24) | (JIT_JAVA_VERSION << 16) | JIT_JAVA_MINOR_VERSION)

#define VARDEN_JIT_VERSION_MAJOR 2  /* bits 24 and up of *VARDEN_JITInterface.version */
#define VARDEN_JIT_VERSION_MINOR 1  /* bits 12-23 */
#define VARDEN_JIT_VERSION_MICRO 1  /* bits 0-11 */
#define VARDEN_JIT_VERSION_WORD ((VARDEN_JIT_VERSION_MAJOR << 24) | (VARDEN_JIT_VERSION_MINOR << 12) | VARDEN_JIT_VERSION_MICRO)

/* The Jvm record and its property interface are in jit_vm.h. */

/* ---------------------------------------------------------------- small records ---------- */

typedef struct GCModes {
    bool_t resettableGC_enabled;
    bool_t generationalGC_enabled;
    bool_t concurrentGC_enabled;
} GCModes;

typedef struct XeMmiRange {
    uint32_t low;
    uint32_t high;
} XeMmiRange;

typedef struct JVMPI_Lineno {
    int32_t offset;
    int32_t lineno;
} JVMPI_Lineno;

/* Announced to the profiler when code is installed. */
typedef struct compiled_method_t {
    ExecEnv *ee;
    void *code_addr;
    uint32_t code_size;
    uint32_t lineno_table_len;
    JVMPI_Lineno *lineno_table;
} compiled_method_t;

/*
 * An interpreted frame as the compiler's frame iterator and invoker see it: the virtual
 * machine's frame record begins with these members. ee->current_frame is the innermost one.
 * While a frame calls out, `optop` points to the first free word of its operand stack; the
 * arguments of the call are the args_size words below it, the first argument lowest.
 */
typedef struct JavaFrame {
    struct JavaFrame *prev;
    MethodBlock *mb;
    unsigned char *lastpc;
    uint32_t *vars;
    uint32_t *optop;
} JavaFrame;

/* Execution modes kept in word 0 of the compiler's area of ExecEnv. */
typedef enum ExecMode {
    EXECMODE_INTERPRETER = 0,
    EXECMODE_COMPILEDCODE = 1,
    EXECMODE_JITCOMPILE = 2,
    EXECMODE_NATIVE = 3
} ExecMode;

/* The frame iterator's state, on the caller's stack. */
typedef struct FrameIterator {
    ExecEnv *ee;
    JavaFrame *jframe;           /* current interpreted frame when not in compiled frames */
    void *jlf;                   /* current link of the compiled-frame chain (jit_last_frame) */
    int32_t compiled;            /* the current frame is a compiled one */
    int32_t id;                  /* frames stepped over since fi_init */
    /* The compiled frame in hand: its pc (a return address, or one past the instruction in
       progress), its stack pointer at that pc, its committed code (null for a pseudo frame)
       and the inlined frame within it (null for the machine frame's own method). */
    unsigned char *cpc;
    uint32_t *csp;
    void *ccode;
    void *imf;
    int32_t walked;              /* a walk of machine frames ended at the invoker's entry */
    MethodBlock *native;         /* the native method whose glue's link is in hand, before its caller */
    void *imf_child;             /* the inlined frame stepped out of into the frame in hand, or null */
} FrameIterator;

/* Filled by the compiler at start-up (first 18 entries, in this order, then the source line of a
   compiled frame: that of its pc, or for the caller of an inlined method that of the call). */
typedef struct FrameInterface {
    void (*init)(ExecEnv *ee, FrameIterator *it);
    void (*clone)(FrameIterator *to, const FrameIterator *from);
    void (*prev)(FrameIterator *it);
    bool_t (*more)(const FrameIterator *it);
    MethodBlock *(*method)(const FrameIterator *it);
    unsigned char *(*lastpc)(const FrameIterator *it);
    void *(*target)(const FrameIterator *it);
    uint32_t *(*args)(const FrameIterator *it);
    bool_t (*current_frame_exists)(ExecEnv *ee);
    MethodBlock *(*current_frame_method)(ExecEnv *ee);
    unsigned char *(*current_frame_lastpc)(ExecEnv *ee);
    void *(*current_frame_address)(ExecEnv *ee);
    ExecMode (*set_mode)(ExecEnv *ee, ExecMode mode);
    ExecMode (*get_mode)(ExecEnv *ee);
    void (*lumoraThreadPostException)(ExecEnv *ee, void *sys_thr);
    bool_t (*is_JIT_frame)(const FrameIterator *it);
    int32_t (*frame_id)(const FrameIterator *it);
    void (*set)(FrameIterator *it, JavaFrame *frame);
    int32_t (*lineno)(const FrameIterator *it);
} FrameInterface;

/* The thread-local cache allocators that compiled code calls: the execution environment in
   EAX, the object's first word (method table or element count) in EDX, its lock-and-flags word
   in ECX, 12 bytes of home area and the chunk size in bytes (body + header, a multiple of 8)
   above the return address; the object, or null when the cache cannot take it (the caller then
   allocates through the run time, which may collect). EBX, ESI, EDI and EBP are kept. */
typedef HObject *(__attribute__((regparm(3))) *cache_alloc_t)(ExecEnv *ee, uint32_t first, uint32_t lockword,
                                                               uint32_t home0, uint32_t home1, uint32_t home2,
                                                               uint32_t size);

/* The garbage collector's link vector: its lock pair (the compiler fills both) and the cache
   allocators, with and without zeroing of the body. */
typedef struct GCLinkVector {
    void (**p_jitLock)(ExecEnv *ee);             /* +0 */
    void (**p_jitUnlock)(ExecEnv *ee);           /* +4 */
    void *reserved;                              /* +8 */
    cache_alloc_t p_cacheAllocWithInitialization;    /* +12 */
    cache_alloc_t p_cacheAllocWithoutInitialization; /* +16 */
} GCLinkVector;

/* ---------------------------------------------------------------- mixed-mode interpreter - */

typedef struct XeMmiJitCompile {
    invoker_t Java;        /* written by the compiler: called when a countdown reaches 0 */
    invoker_t Jni;
    void *(*Transfer)(ExecEnv *ee, MethodBlock *mb, void *tp_addr);
    void (*Lock)(ExecEnv *ee, MethodBlock *mb);
    void (*Unlock)(ExecEnv *ee, MethodBlock *mb);
} XeMmiJitCompile;

typedef struct XeMmiJitInterface {
    int32_t (*Version)(void);                      /* 0: no mixed-mode interpreter */
    int32_t (*Initialize)(void);
    void (*GetInstructionAddressRange)(ExecEnv *ee, XeMmiRange *range);
    invoker_t invokeJavaMethodWithCatch;
    invoker_t invokeSynchronizedJavaMethodWithCatch;
    /* Selecting invokers: count xe.before_compile down and call jit_compile.Java at 0. */
    struct {
        invoker_t SelectInvokeJavaMethod;
        invoker_t SelectInvokeSynchronizedJavaMethod;
        invoker_t SelectInvokeJavaMethodWithCatch;
        invoker_t SelectInvokeSynchronizedJavaMethodWithCatch;
        invoker_t SelectInvokeLazyNativeMethod;
        invoker_t SelectInvokeJNINativeMethod;
        invoker_t SelectInvokeJNISynchronizedNativeMethod;
        invoker_t (*GetCustomSelectInvoker)(ExecEnv *ee, MethodBlock *mb, int flag);
    } invoker_select;
    struct {
        void *ExecuteRestart;
        void *MethodHandler;
        void *ReleaseMonitor;
        void *RestoreCallerContext;
        void (*RegisterHandler)(ExecEnv *ee, void *handler);
        void (*RegisterRaiser)(ExecEnv *ee, void *raiser);
    } exception;
    struct {
        int32_t TraceHistoryLength;
        int32_t TraceRegistryUnit;   /* 0-3 */
    } profile;
    XeMmiJitCompile jit_compile;
} XeMmiJitInterface;

/* ---------------------------------------------------------------- extension vector ------- */

typedef struct VARDEN_JITInterface {
    int32_t *version;
    const char *(*pc2string)(unsigned char *pc, MethodBlock *mb, char *buf, int len);
    bool_t (*isSpecialSuperCall)(ClassClass *cb, MethodBlock *mb);
    int64_t (*sysGetMilliTicks)(void);
    char *(*Object2CString_r)(HObject *o, char *buf, int len);
    GCLinkVector *GCLinkVector;
    void (*FillInStackTrace)(ExecEnv *ee, HObject *throwable);
    HObject *(*MakeJavaStringUTF)(const char *utf8);
    int (*sysMonitorInit)(struct sys_mon *mon);
    void (*monitorFlatExitForJIT)(ExecEnv *ee, HObject *o);
    int (*AtExit)(void (*fn)(void));
    bool_t (*LinkClass)(ClassClass *cb);
    /* Calls callback(ee, cb, loader, super_class) once per loaded class. */
    void (*EnumerateOverLoaderCache)(ExecEnv *ee, int (*callback)(ExecEnv *, ClassClass *, HObject *, ClassClass *),
                                     void *arg);
    void *(*sysThreadStackTop)(void *sys_thr);
    void (*sysThreadEnterBlockingSection)(void *sys_thr);
    void (*sysThreadExitBlockingSection)(void *sys_thr);
    void (*sysThreadStackLimits)(void *sys_thr, void **base, void **limit);
    int (*xeGetState)(ExecEnv *ee, int state);
    void (*xeSetState)(ExecEnv *ee, int state, int value);
    int64_t (*sysTimeMillis)(void);
    int (*sysRead)(int fd, void *buf, unsigned n);
    int (*sysWrite)(int fd, const void *buf, unsigned n);
    int32_t (*iHashCode)(HObject *o);
    bool_t (*isCardMarkingRequired)(ExecEnv *ee);
    void (*getGCModes)(GCModes *modes);
    char *(*GetClassConstantMethodName)(void *env, cp_item_type *cp, uint16_t idx);
    void (*GetClassConstantMethodNames)(void *env, cp_item_type *cp, uint16_t idx, char **cbname, char **name, char **sig);
    char *(*GetClassConstantMethodSignature)(void *env, cp_item_type *cp, uint16_t idx);
    char *(*GetClassConstantMethodClassName)(void *env, cp_item_type *cp, uint16_t idx);
    int32_t (*GetClassConstantMethodModifiers)(void *env, cp_item_type *cp, uint16_t idx);
    char *(*GetClassConstantFieldName)(void *env, cp_item_type *cp, uint16_t idx);
    void (*GetClassConstantFieldNames)(void *env, cp_item_type *cp, uint16_t idx, char **cbname, char **name, char **sig);
    char *(*GetClassConstantFieldSignature)(void *env, cp_item_type *cp, uint16_t idx);
    char *(*GetClassConstantFieldClassName)(void *env, cp_item_type *cp, uint16_t idx);
    int32_t (*GetClassConstantFieldModifiers)(void *env, cp_item_type *cp, uint16_t idx);
    int (*vornGetThreadModel)(void);
    int (*globalMonitorEnter)(ExecEnv *ee, int key, int flag);
    int (*globalMonitorExit)(ExecEnv *ee, int key);
    FrameInterface *FrameIntf;
    void *jitRas;                    /* written by the compiler: its serviceability block */
    XeMmiJitInterface mmi;
    /* A machine whose threads take turns at running Java code: compiled code reads
     * *threadSwitchRequest at the head of every loop and, when it is not zero, calls
     * threadSwitchPoint, which may let the waiting threads run first. Null: no such reads. */
    const volatile uint32_t *threadSwitchRequest;
    void (*threadSwitchPoint)(void);
} VARDEN_JITInterface;

/* ---------------------------------------------------------------- link vector ------------ */

#define JIT_LINK_VECTOR_SLOTS 115

/* XE_QUICKSTART: state asked of xeGetState before a compile request. */
#define XE_QUICKSTART 3
/* XE_MMI_THRESHOLD: the mixed-mode threshold (interpreted invocations before a compilation). */
#define XE_MMI_THRESHOLD 2

typedef struct JITInterface6 {
    /* base record */
    int32_t *JavaVersion;                                          /*   0 */
    int32_t *MicroVersion;                                         /*   1 */
    void *reserved1;                                               /*   2 */
    /* hooks: addresses of virtual-machine variables */
    void (**p_InitializeForCompiler)(ClassClass *cb);              /*   3 */
    invoker_t *p_invokeCompiledMethod;                             /*   4 */
    void **p_CompiledCodeSignalHandler;                            /*   5 */
    void (**p_CompilerFreeClass)(ClassClass *cb);                  /*   6 */
    /* Raises ClassCastException for object `o` (not null) cast to `cb`, with the message the
     * virtual machine's own checkcast gives; null when the machine offers none. */
    void (*SignalClassCast)(ExecEnv *ee, HObject *o, ClassClass *cb); /*   7 */
    void *reserved8;                                               /*   8 */
    bool_t (**p_CompilerCompileClass)(ClassClass *cb);             /*   9 */
    bool_t (**p_CompilerCompileClasses)(HObject *name);            /*  10 */
    void (**p_CompilerEnable)(void);                               /*  11 */
    void (**p_CompilerDisable)(void);                              /*  12 */
    void *reserved13;                                              /*  13 */
    void *reserved14;                                              /*  14 */
    void **p_ReadInCompiledCode;                                   /*  15 */
    bool_t (**p_PCinCompiledCode)(unsigned char *pc, MethodBlock *mb); /* 16 */
    unsigned char *(**p_CompiledCodePC)(JavaFrame *frame, MethodBlock *mb); /* 17 */
    void **p_CompiledCodeAttribute;                                /*  18 */
    bool_t *UseLosslessQuickOpcodes;                               /*  19 */
    /* services */
    void *(*sysMalloc)(size_t size);                               /*  20 */
    void *(*sysCalloc)(size_t n, size_t size);                     /*  21 */
    void *(*sysRealloc)(void *p, size_t size);                     /*  22 */
    char *(*sysStrdup)(const char *s);                             /*  23 */
    void (*sysFree)(void *p);                                      /*  24 */
    ClassClass ***binclasses;                                      /*  25 */
    int32_t *nbinclasses;                                          /*  26 */
    struct sys_mon **binclass_lock;                                /*  27 */
    struct sys_mon **linkclass_lock;                               /*  28 */
    ClassClass **classJavaLangClass;                               /*  29 */
    ClassClass **classJavaLangObject;                              /*  30 */
    ClassClass **classJavaLangString;                              /*  31 */
    ClassClass **classJavaLangThrowable;                           /*  32 */
    ClassClass **classJavaLangException;                           /*  33 */
    ClassClass **classJavaLangRuntimeException;                    /*  34 */
    ClassClass **interfaceJavaLangCloneable;                       /*  35 */
    ExecEnv *(*EE)(void);                                          /*  36 */
    void (*SignalError)(ExecEnv *ee, const char *ename, const char *detail); /* 37 */
    void *(*exceptionInternalObject)(int kind);                    /*  38 */
    char *(*GetClassConstantClassName)(cp_item_type *cp, int idx); /*  39 */
    ClassClass *(*FindClass)(ExecEnv *ee, const char *name, bool_t resolve); /* 40 */
    ClassClass *(*FindClassFromClass)(ExecEnv *ee, const char *name, bool_t resolve, ClassClass *from); /* 41 */
    void (*InitClass)(ClassClass *cb);                             /*  42 */
    bool_t (*ResolveClassConstant2)(cp_item_type *cp, unsigned idx, ExecEnv *ee, unsigned mask, bool_t init); /* 43 */
    bool_t (*ResolveClassConstantFromClass2)(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned mask, bool_t init); /* 44 */
    bool_t (*VerifyClassAccess)(ClassClass *from, ClassClass *cb, bool_t classloader_only); /* 45 */
    bool_t (*VerifyFieldAccess)(ClassClass *from, ClassClass *cb, int access, bool_t classloader_only); /* 46 */
    bool_t (*is_subclass_of)(ClassClass *cb, ClassClass *super_cb, ExecEnv *ee); /* 47 */
    bool_t (*is_instance_of)(HObject *o, ClassClass *cb, ExecEnv *ee); /* 48 */
    char *(*classname2string)(const char *src, char *dst, int size); /* 49 */
    HObject *(*allocObject)(ExecEnv *ee, ClassClass *cb);          /*  50 */
    HObject *(*allocArray)(ExecEnv *ee, int type, int32_t length); /*  51 */
    HObject *(*MultiArrayAlloc)(int dims, ClassClass *cb, int32_t *lengths); /* 52 */
    int32_t (*sizearray)(int type, int32_t length);                /*  53 */
    void *(*dynoLink)(MethodBlock *mb, uint32_t *library_kind);    /*  54 */
    /* Runs a Java method from native code. `obj` is the receiver (null for a static method),
     * `args` the other argument words, first argument first. Returns the result's words (low
     * word first; a float or double as its bits). An exception may be left pending. */
    int64_t (*do_execute_java_method_vararg)(ExecEnv *ee, HObject *obj, const char *name, const char *sig,
                                             MethodBlock *mb, bool_t isStaticCall, const uint32_t *args,
                                             int32_t *otherBits, bool_t shortFloats); /* 55 */
    int64_t (*execute_java_static_method)(ExecEnv *ee, ClassClass *cb, const char *name, const char *sig, ...); /* 56 */
    invoker_t invokeJavaMethod;                                    /*  57 */
    invoker_t invokeSynchronizedJavaMethod;                        /*  58 */
    invoker_t invokeAbstractMethod;                                /*  59 */
    invoker_t invokeLazyNativeMethod;                              /*  60 */
    invoker_t invokeCompiledMethod;                                /*  61 */
    invoker_t invokeJNINativeMethod;                               /*  62 */
    invoker_t invokeJNISynchronizedNativeMethod;                   /*  63 */
    invoker_t invokeSynchronizedNativeMethod;                      /*  64 (not read) */
    invoker_t invokeNativeMethod;                                  /*  65 (not read) */
    bool_t (*monitorEnter2)(ExecEnv *ee, void *obj);               /*  66 */
    bool_t (*monitorExit2)(ExecEnv *ee, void *obj);                /*  67 */
    void (*monitorRegister)(struct sys_mon *mon, const char *name); /* 68 */
    size_t (*sysMonitorSizeof)(void);                              /*  69 */
    int (*sysMonitorEnter)(void *sys_thr, struct sys_mon *mon);    /*  70 */
    int (*sysMonitorExit)(void *sys_thr, struct sys_mon *mon);     /*  71 */
    bool_t (*sysMonitorEntered)(void *sys_thr, struct sys_mon *mon); /* 72 */
    void (*DumpThreads)(void);                                     /*  73 */
    bool_t (*ExpandJavaStackForJNI)(ExecEnv *ee, void *frame, int size); /* 74 */
    bool_t (*ExpandJavaStack)(ExecEnv *ee, void *frame, int size); /* 75 */
    bool_t (*ExecuteJava)(unsigned char *pc, ExecEnv *ee);         /*  76 */
    int64_t (*now)(void);                                          /*  77 */
    bool_t (*java_profiler_isOn)(void);                            /*  78 */
    void (*java_profiler_log)(MethodBlock *mb, int64_t time, int64_t start); /* 79 */
    int32_t *JavaStackSize;                                        /*  80 */
    int (*jio_snprintf)(char *str, size_t count, const char *fmt, ...); /* 81 */
    char *(*javaString2CString)(HObject *s, char *buf, int len);   /*  82 */
    void *(*jni_mkRefLocal)(ExecEnv *ee, HObject *o);              /*  83 */
    HObject *(*cacheAlloc)(ExecEnv *ee, methodtable *mt, int32_t size); /* 84 */
    void *(*jvmpi_info)(void);                                     /*  85 */
    int32_t *jvmpi_event_flags;                                    /*  86 (not read) */
    invoker_t (*getCustomInvoker)(const char *name);               /*  87 */
    intptr_t code_lock;                                            /*  88 the key itself */
    void (*jvmpi_method_entry)(ExecEnv *ee, HObject *o);           /*  89 */
    void (*jvmpi_method_exit)(ExecEnv *ee);                        /*  90 */
    void (*jvmpi_load_compiled_method)(compiled_method_t *cm);     /*  91 */
    void (*jvmpi_unload_compiled_method)(MethodBlock *mb);         /*  92 (not read) */
    void (*jvmpi_generic_event)(int type, ...);                    /*  93 */
    void *(**p_CompiledFrameUpdate)(JavaFrame *frame);             /*  94 hook */
    bool_t (*monitorWait2)(ExecEnv *ee, void *obj, int64_t millis); /* 95 */
    bool_t (*monitorNotify2)(ExecEnv *ee, void *obj);              /*  96 */
    bool_t (*monitorNotifyAll2)(ExecEnv *ee, void *obj);           /*  97 */
    int (*sysMonitorWait)(void *sys_thr, struct sys_mon *mon, int64_t millis); /* 98 */
    int (*sysMonitorNotify)(void *sys_thr, struct sys_mon *mon);   /*  99 */
    int (*sysMonitorNotifyAll)(void *sys_thr, struct sys_mon *mon); /* 100 */
    void (**p_CompilerLinkClass)(ClassClass *cb);                  /* 101 hook */
    void (**p_CompilerLoadClass)(ClassClass *cb, char *data, int len); /* 102 hook */
    int32_t (**p_CompiledCodePCtoLineNo)(unsigned char *pc);       /* 103 hook */
    struct sys_mon **queue_lock;                                   /* 104 */
    int (*sysThreadSingle)(void);                                  /* 105 */
    void (*sysThreadMulti)(void);                                  /* 106 */
    int (*sysThreadEnumerateOver)(int (*fn)(void *sys_thr, void *arg), void *arg); /* 107 */
    void *(*createSystemThread)(void *name, int priority, size_t stack, void (*fn)(void *), void *arg); /* 108 (not read) */
    void *reserved109;                                             /* 109 */
    void *reserved110;                                             /* 110 */
    void *reserved111;                                             /* 111 */
    void *reserved112;                                             /* 112 */
    void *reserved113;                                             /* 113 */
    VARDEN_JITInterface *VARDENjitinterface;                       /* 114 */
} JITInterface6;

/* The compiler's serviceability block, found by dump tools through VARDEN_JITInterface.jitRas. */
typedef struct jit_ras_t {
    char eyecatcher[8];              /* "JITRAS" */
    int32_t bitpattern1;             /* 0xAA55AA55 */
    int32_t bitpattern2;             /* 0xAA55AA55 */
    int32_t length;                  /* 48 */
    int32_t version;                 /* 0x10000 */
    void *avl_tree_root;             /* address of the registry's root pointer */
    void *invokerFromMmi_callpoint;
    void *lumora_mmipIARLow;         /* addresses of the interpreter's range globals */
    void *lumora_mmipIARHigh;
    void *compilation_GLUE_start;
    void *compilation_GLUE_end;
} __attribute__((aligned(8))) jit_ras_t;

/* Exports of the compiler library. */
void java_lang_Compiler_start(JITInterface6 *CompiledCodeLinkVector);
void jit_CompilerVersion(char *buffer, int bufferLength);
int __VARDEN_CLASS_LIBRARY(void);

#ifdef __cplusplus
} /* extern "C" */

#define JIT_SLOT(field) (offsetof(JITInterface6, field) / sizeof(void *))
static_assert(sizeof(JITInterface6) == JIT_LINK_VECTOR_SLOTS * sizeof(void *));
static_assert(JIT_SLOT(JavaVersion) == 0 && JIT_SLOT(MicroVersion) == 1 && JIT_SLOT(reserved1) == 2);
static_assert(JIT_SLOT(p_InitializeForCompiler) == 3 && JIT_SLOT(p_invokeCompiledMethod) == 4);
static_assert(JIT_SLOT(p_CompiledCodeSignalHandler) == 5 && JIT_SLOT(p_CompilerFreeClass) == 6);
static_assert(JIT_SLOT(p_CompilerCompileClass) == 9 && JIT_SLOT(p_CompilerCompileClasses) == 10);
static_assert(JIT_SLOT(p_CompilerEnable) == 11 && JIT_SLOT(p_CompilerDisable) == 12);
static_assert(JIT_SLOT(p_ReadInCompiledCode) == 15 && JIT_SLOT(p_PCinCompiledCode) == 16);
static_assert(JIT_SLOT(p_CompiledCodePC) == 17 && JIT_SLOT(p_CompiledCodeAttribute) == 18);
static_assert(JIT_SLOT(UseLosslessQuickOpcodes) == 19 && JIT_SLOT(sysMalloc) == 20);
static_assert(JIT_SLOT(EE) == 36 && JIT_SLOT(dynoLink) == 54 && JIT_SLOT(invokeJavaMethod) == 57);
static_assert(JIT_SLOT(sysMonitorSizeof) == 69 && JIT_SLOT(code_lock) == 88);
static_assert(JIT_SLOT(jvmpi_generic_event) == 93 && JIT_SLOT(p_CompiledFrameUpdate) == 94);
static_assert(JIT_SLOT(monitorWait2) == 95 && JIT_SLOT(sysMonitorNotifyAll) == 100);
static_assert(JIT_SLOT(p_CompilerLinkClass) == 101 && JIT_SLOT(p_CompilerLoadClass) == 102);
static_assert(JIT_SLOT(p_CompiledCodePCtoLineNo) == 103 && JIT_SLOT(queue_lock) == 104);
static_assert(JIT_SLOT(createSystemThread) == 108 && JIT_SLOT(reserved109) == 109);
static_assert(JIT_SLOT(VARDENjitinterface) == 114);
#undef JIT_SLOT

static_assert(sizeof(FrameInterface) == 19 * sizeof(void *));
static_assert(sizeof(jit_ras_t) == 48 && alignof(jit_ras_t) == 8);
static_assert(offsetof(jit_ras_t, avl_tree_root) == 24 && offsetof(jit_ras_t, lumora_mmipIARLow) == 32);
static_assert(offsetof(jit_ras_t, compilation_GLUE_end) == 44);
static_assert(offsetof(Jvm, mode) == 0);
#endif

#endif /* VEXA_JIT_LINK_H */
