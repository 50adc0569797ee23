/*
 * jit_vm.h - records of the Java virtual machine that the compiler reads and writes.
 *
 * The virtual machine (host/vm) and the compiler (jit/) share these definitions. The process
 * is 32-bit: every pointer is 4 bytes, and the displacements that compiled code bakes into its
 * instructions are pinned below with static_assert.
 */
#ifndef VEXA_JIT_VM_H
#define VEXA_JIT_VM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int bool_t;
#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

struct ClassClass;
struct methodblock;
struct fieldblock;
struct execenv;
struct methodtable;

/* ---------------------------------------------------------------- objects ---------------- */

/*
 * Every object and array has a heap header word at -4 (owned by the collector: size and mark
 * bits; bit 0x40 of its last byte, at -1, is the flat-lock contention bit).
 *
 * ordinary object:  +0 method table, +4 lock-and-flags word, +8 instance fields
 * array:            +0 element count, +4 lock-and-flags word (bit 1 set, element type code in
 *                   bits 3-7), +8 elements; a reference array keeps its component class in the
 *                   word after the last element (+8 + 4 * length).
 */
typedef struct HObject {
    struct methodtable *methods; /* arrays: the element count */
    uint32_t lockword;
} HObject, JHandle;

typedef struct HArray {
    int32_t length;
    uint32_t lockword;
    /* elements follow */
} HArray;

/* lock-and-flags word */
#define OBJ_FLAG_ARRAY          0x00000002u /* bit 1: the object is an array */
#define OBJ_FLAGS_MASK          0x000000FFu /* bits 0-7: flags, kept by the lock sequences */
#define OBJ_ARRAY_TYPE_SHIFT    3           /* bits 3-7: element type code */
#define OBJ_ARRAY_TYPE_MASK     0x000000F8u
#define LOCK_RECURSION_MASK     0x0000FF00u /* bits 8-15: recursion count of a thin lock (0 = once) */
#define LOCK_RECURSION_ONE      0x00000100u
#define LOCK_OWNER_MASK         0xFFFF0000u /* bits 16-31: lock id of the owner; 0 = unlocked */
#define LOCK_OWNER_SHIFT        16
#define HEAPHDR_CONTENTION_BIT  0x40        /* in the byte at -1 */

#define OBJ_HEADER_SIZE 8                   /* fields and elements start here */
#define OBJ_HEAP_HEADER_SIZE 4              /* the collector's word in front of the object */

/* Element type codes (arrays, narrow field access). */
enum {
    T_CLASS = 2,
    T_BOOLEAN = 4,
    T_CHAR = 5,
    T_FLOAT = 6,
    T_DOUBLE = 7,
    T_BYTE = 8,
    T_SHORT = 9,
    T_INT = 10,
    T_LONG = 11
};

/* Method table: word 0 is the class, slot i at +4*i+4; slot 0 holds no method. */
typedef struct methodtable {
    struct ClassClass *classdescriptor;
    struct methodblock *methods[1]; /* methodtable_size entries */
} methodtable;

/* Interface method table: every interface a class implements (an interface lists itself). */
typedef struct imethodtable_entry {
    struct ClassClass *classdescriptor; /* the interface */
    uint32_t *offsets;                  /* method-table slot of each of the interface's methods */
} imethodtable_entry;

typedef struct imethodtable {
    int32_t icount;
    imethodtable_entry itable[1]; /* icount entries */
} imethodtable;

/* ---------------------------------------------------------------- constant pool ---------- */

/* Constant-pool tags (low 7 bits of the type byte) and the resolved bit. */
enum {
    CONSTANT_Utf8 = 1,
    CONSTANT_Unicode = 2,
    CONSTANT_Integer = 3,
    CONSTANT_Float = 4,
    CONSTANT_Long = 5,
    CONSTANT_Double = 6,
    CONSTANT_Class = 7,
    CONSTANT_String = 8,
    CONSTANT_Fieldref = 9,
    CONSTANT_Methodref = 10,
    CONSTANT_InterfaceMethodref = 11,
    CONSTANT_NameAndType = 12,
    CONSTANT_MethodHandle = 15,
    CONSTANT_MethodType = 16,
    CONSTANT_InvokeDynamic = 18
};
#define CONSTANT_POOL_ENTRY_RESOLVED 0x80
#define CONSTANT_POOL_ENTRY_TYPEMASK 0x7F
#define CONSTANT_POOL_TYPE_TABLE_INDEX 0
/* Index 3 of an array class's constant pool holds its element class (resolved). */
#define CONSTANT_POOL_ARRAY_CLASS_INDEX 3
#define CONSTANT_POOL_ARRAY_LENGTH 4

/*
 * One 4-byte constant-pool entry. Entry 0 points at the type table (one byte per index).
 * Unresolved Fieldref/Methodref/InterfaceMethodref: class index << 16 | NameAndType index;
 * NameAndType: name index << 16 | descriptor index; Class and String: name (UTF-8) index;
 * Utf8: the zero-terminated string. Long and Double take two entries (low word first).
 * Resolved entries hold the ClassClass*, fieldblock*, methodblock* or the String object.
 */
typedef union cp_item_type {
    int32_t i;
    float f;
    char *cp;
    unsigned char *type;
    struct ClassClass *clazz;
    struct fieldblock *fb;
    struct methodblock *mb;
    struct HObject *p;
    uint32_t u;
} cp_item_type;

#define CONSTANT_POOL_TYPE_TABLE(cp) ((cp)[CONSTANT_POOL_TYPE_TABLE_INDEX].type)
#define CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, i) (CONSTANT_POOL_TYPE_TABLE(cp)[i] & CONSTANT_POOL_ENTRY_TYPEMASK)
#define CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, i) ((CONSTANT_POOL_TYPE_TABLE(cp)[i] & CONSTANT_POOL_ENTRY_RESOLVED) != 0)

/* ---------------------------------------------------------------- fields and methods ----- */

/* Access flags; 0x4000 on a method means "has compiled code" (written by the compiler); 0x8000
 * marks a method block the virtual machine made for an abstract class (a miranda method). */
#define ACC_PUBLIC       0x0001
#define ACC_PRIVATE      0x0002
#define ACC_PROTECTED    0x0004
#define ACC_STATIC       0x0008
#define ACC_FINAL        0x0010
#define ACC_SYNCHRONIZED 0x0020
#define ACC_SUPER        0x0020
#define ACC_VOLATILE     0x0040
#define ACC_BRIDGE       0x0040
#define ACC_TRANSIENT    0x0080
#define ACC_VARARGS      0x0080
#define ACC_NATIVE       0x0100
#define ACC_INTERFACE    0x0200
#define ACC_ABSTRACT     0x0400
#define ACC_STRICT       0x0800
#define ACC_SYNTHETIC    0x1000
#define ACC_ANNOTATION   0x2000
#define ACC_ENUM         0x4000
#define ACC_MACHINE_COMPILED 0x4000
#define ACC_MIRANDA      0x8000

/* Field block; also the head (`member`) of every method block. */
typedef struct fieldblock {
    struct ClassClass *clazz;
    char *signature;
    char *name;
    uint32_t ID;
    uint16_t access;
    uint16_t shared_class_id; /* 0: not shared */
    union {
        uint32_t offset;          /* instance field: bytes from the first field (object + 8);
                                     method: method-table slot */
        void *nonshared_static;   /* static field: address of its storage */
        uint32_t shared_static_offset;
        uint32_t value;
    };
} fieldblock, FieldBlock;

/* One exception-table entry of a method. */
typedef struct CatchFrame {
    uint16_t start_pc;
    uint16_t end_pc;
    uint16_t handler_pc;
    uint16_t reserved;
    void *compiled_CatchFrame;
    uint16_t catchType; /* constant-pool index of the caught class; 0 catches everything */
    uint16_t reserved2;
} CatchFrame;

typedef struct lineno {
    uint32_t pc;
    uint32_t line_number;
} lineno;

typedef struct localvar {
    uint32_t pc0;
    uint32_t length;
    uint16_t nameoff;
    uint16_t sigoff;
    uint32_t slot;
} localvar;

/* The compiler's area of a method block. */
typedef struct JitMethodData {
    void *CompiledCode;        /* entry point of the compiled code */
    void *CompiledCodeInfo;    /* the method's native-code control block */
    uint32_t CompiledCodeFlags;
    void *CompiledCodeFlags2;  /* the compiler's per-method data */
} JitMethodData;

/* The execution engine's area of a method block. */
typedef struct XeMethodData {
    uint16_t before_compile; /* countdown to the first compilation; 0xFFFF = never */
    uint16_t call_shape;     /* how calls between the interpreter and compiled code pass the
                                arguments and the result (jit_call_shape); 0 = not worked out */
    JitMethodData jit_data;
} XeMethodData;

#define XE_NEVER_COMPILE 0xFFFF

typedef struct HObject *(*native_stub_t)(void);

/*
 * Invoker: starts a call of mb. `o` is the receiver (or the class object for a static method),
 * args_size the argument words on the caller's operand stack. Returns TRUE when the method has
 * been set up (an interpreted frame pushed, or a native call done), FALSE when an exception is
 * pending.
 */
typedef bool_t (*invoker_t)(struct HObject *o, struct methodblock *mb, int args_size, struct execenv *ee);

typedef struct methodblock {
    fieldblock member;
    char *terse_signature;
    unsigned char *code;          /* bytecode; a zeroed profile area lies directly below code[0] */
    uint32_t code_length;
    CatchFrame *exception_table;
    uint16_t exception_table_length;
    uint16_t line_number_table_length;
    lineno *line_number_table;
    localvar *localvar_table;
    uint16_t localvar_table_length;
    uint16_t args_size;           /* argument words including the receiver */
    uint16_t maxstack;
    uint16_t nlocals;
    invoker_t invoker;
    void *native_code;            /* native methods: the bound function */
    uint16_t nexceptions;         /* declared checked exceptions */
    uint16_t slot;                /* index in the class's methods[] (or miranda_methods[]) */
    uint16_t *exceptions;
    uint16_t return_words;        /* 0, 1 or 2 */
    uint16_t flags;               /* MB_FLAG_* of the virtual machine */
    XeMethodData xe;
    void *vm_private;             /* the virtual machine's data: the collector's map of its frames */
} methodblock, MethodBlock;

#define MB_FLAG_HAS_PROFILE   0x0001
#define MB_FLAG_CALLER_SENSITIVE 0x0002

/* CompiledCodeFlags bits the virtual machine reads */
#define CCF_HAS_CODE          0x00000001
#define CCF_NEVER_COMPILE     0x08000000
#define CCF_DO_NOT_COMPILE    0x10000000

/* ---------------------------------------------------------------- class record ----------- */

/* Data that a class shared between processes would keep per process (its mirror). */
typedef struct MirroredClassData {
    uint32_t mirrored_state;           /* +0  MIRRORED_* bits */
    struct execenv *init_thread;       /* +4  thread running <clinit> */
    struct HObject *loader;            /* +8  class loader object, null for the boot loader */
    struct HObject *classobject;       /* +12 the java.lang.Class object */
    struct HObject *init_error;        /* +16 error that ended initialisation */
    void *statics;                     /* +20 static storage */
    struct HObject *protection_domain; /* +24 */
    struct ClassClass *last_subclass_of; /* +28 cache word of the reference array store */
} MirroredClassData;

#define MIRRORED_INITIALIZING 0x1
#define MIRRORED_ERROR        0x2
#define MIRRORED_INITIALIZED  0x4

/* The execution engine's class data; the compiler owns jit_data. */
typedef struct XeClassData {
    struct {
        void *cha;
    } jit_data;
} XeClassData;

/* shared_state bits */
#define CCS_LINKED 0x1
#define CCS_LOADED 0x2

/* attribute_flags bits */
#define CCF_NO_CACHE_ALLOC 0x80
#define CCF_IS_ARRAY       0x01
#define CCF_IS_PRIMITIVE   0x02
#define CCF_HAS_FINALIZER  0x04
#define CCF_IS_REFERENCE   0x08
#define CCF_IS_THROWABLE   0x10

typedef struct ClassClass {
    MirroredClassData mirrored_data;      /* +0 */
    XeClassData xe;                       /* +32 */
    uint16_t shared_class_id;             /* +36 */
    uint16_t minor_version;               /* +38 */
    uint16_t major_version;               /* +40 */
    uint16_t element_type;                /* +42 array classes: T_* of the elements; primitive classes: their code */
    struct ClassClass *array_class;       /* +44 class of arrays of this class, once made */
    struct ClassClass *next_in_loader;    /* +48 chain of the loader's class table */
    char *source_name;                    /* +52 SourceFile attribute */
    struct ClassClass *package_owner;     /* +56 */
    uint32_t hashcode;                    /* +60 */
    char *name;                           /* +64 "java/lang/Object", "[I" ... */
    char *super_name;                     /* +68 */
    struct ClassClass *component_class;   /* +72 array classes: element class (also in cp[3]) */
    struct ClassClass *superclass;        /* +76 */
    struct ClassClass *outer_class;       /* +80 */
    uint16_t constantpool_count;          /* +84 */
    uint16_t methods_count;               /* +86 */
    uint16_t fields_count;                /* +88 */
    uint16_t implements_count;            /* +90 */
    uint16_t methodtable_size;            /* +92 slots including slot 0 */
    uint16_t miranda_methods_count;       /* +94 */
    cp_item_type *constantpool;           /* +96 */
    struct methodblock *methods;          /* +100 */
    struct fieldblock *fields;            /* +104 */
    uint16_t *implements;                 /* +108 constant-pool indices of direct interfaces */
    struct methodtable *methodtable;      /* +112 */
    struct methodtable *methodtable_mem;  /* +116 allocation holding the method table */
    uint32_t instance_size;               /* +120 bytes of instance fields */
    uint32_t statics_size;                /* +124 bytes of static storage */
    struct imethodtable *imethodtable;    /* +128 */
    struct methodblock *miranda_methods;  /* +132 */
    struct methodblock *finalizer;        /* +136 */
    uint32_t attribute_flags;             /* +140 CCF_* */
    uint32_t *ref_offsets;                /* +144 instance-field offsets holding references, 0-ended */
    uint32_t *static_ref_offsets;         /* +148 static-storage offsets holding references, 0xFFFFFFFF-ended */
    uint32_t array_depth;                 /* +152 array classes: dimensions */
    uint32_t vm_flags;                    /* +156 */
    uint16_t access;                      /* +160 */
    uint16_t inner_access;                /* +162 access flags of an inner class's InnerClasses entry */
    struct HObject *name_string;          /* +164 interned java name "java.lang.Object" (lazy) */
    uint32_t shared_state;                /* +168 CCS_* */
    struct ClassClass *hash_next;         /* +172 chain of the class table */
    struct methodblock *clinit;           /* +176 */
    struct HObject *enum_constants;       /* +180 cache of getEnumConstants */
    void *jni_ids;                        /* +184 */
    void *vm_reserved[9];                 /* +188 */
    struct ClassClass *last_instanceof_false_subclass_of; /* +224 */
    struct ClassClass *last_instanceof_true_subclass_of;  /* +228 */
    struct ClassClass *last_checkcast_subclass_of;        /* +232 */
    uint32_t reserved_tail;               /* +236 */
} ClassClass;

#define cbName(cb) ((cb)->name)
#define cbSuperclass(cb) ((cb)->superclass)
#define cbConstantPool(cb) ((cb)->constantpool)
#define cbMethodTable(cb) ((cb)->methodtable)
#define cbAccess(cb) ((cb)->access)
#define cbIsInterface(cb) (((cb)->access & ACC_INTERFACE) != 0)
#define cbIsFinal(cb) (((cb)->access & ACC_FINAL) != 0)
#define cbIsArray(cb) ((cb)->name[0] == '[')
#define cbIsLinked(cb) (((cb)->shared_state & CCS_LINKED) != 0)
#define cbIsLoaded(cb) (((cb)->shared_state & CCS_LOADED) != 0)
#define cbLoader(cb) ((cb)->mirrored_data.loader)
#define cbIsInitialized(cb) (((cb)->mirrored_data.mirrored_state & MIRRORED_INITIALIZED) != 0)

/* ---------------------------------------------------------------- execution environment -- */

/* Per-thread allocation cache of the collector. */
typedef struct qcache {
    char *cache_top;
    char *cache_end;
    uint8_t *card_table_start;
    uint32_t heap_addr_mask;
} qcache;

typedef struct ClassLoaderThreadLocal {
    struct ClassClass **class_mirrors;      /* indexed by shared_class_id */
    void **static_variable_mirrors;         /* indexed by a field's shared_class_id */
} ClassLoaderThreadLocal;

/* A property of the virtual machine, opaque to the compiler. */
typedef struct JvmProperty JvmProperty;
typedef struct Jvm Jvm;

typedef struct JvmCoreInterface {
    JvmProperty *(*firstProperty)(Jvm *jvm);
    JvmProperty *(*nextProperty)(Jvm *jvm, JvmProperty *prop);   /* null after the last */
    const char *(*getPropertyName)(Jvm *jvm, JvmProperty *prop);
    const char *(*getPropertyValue)(Jvm *jvm, JvmProperty *prop);
} JvmCoreInterface;

/* The virtual machine's description of itself given to the compiler. Modes: 0 normal; 1 and 2
 * restrict the compiler's start-up (with 2 only the debug-option property is read, no class is
 * registered and the compiler's memory manager does nothing). */
struct Jvm {
    int32_t mode;
    const JvmCoreInterface *core;
};

/* Room for the compiler's per-thread area (jit_execenv); its first word is the execution mode. */
#define JIT_EXECENV_WORDS 64

/* Exception kinds */
#define EXCKIND_NONE 0
#define EXCKIND_THROW 1
#define EXCKIND_STKOVRFLW 2

typedef struct execenv {
    struct execenv *next;                 /* +0 chain of all threads */
    struct HObject *thread;               /* +4 java.lang.Thread object */
    void *sys_thr;                        /* +8 host thread (monitor owner token) */
    Jvm *jvmP;                            /* +12 */
    uint8_t exceptionKind;                /* +16 nonzero: an exception is pending */
    uint8_t reserved_b[3];
    struct HObject *exception;            /* +20 the pending exception */
    void *current_frame;                  /* +24 innermost interpreted frame */
    char *stack_base;                     /* +28 Java frame stack */
    char *stack_limit;                    /* +32 */
    char *native_stack_base;              /* +36 highest address of the host stack */
    char *native_stack_limit;             /* +40 lowest usable address of the host stack */
    qcache alloc_cache;                   /* +44 */
    ClassLoaderThreadLocal cl_thread_local; /* +60 */
    void *local_frame;                    /* +68 JNI local references */
    void *vm_reserved[68];                /* +72 */
    uint32_t lock_id;                     /* +344 (0x158) this thread's lock id << 16 */
    void *vm_reserved2[16];               /* +348 */
    uint32_t jit_execenv[JIT_EXECENV_WORDS]; /* +412 the compiler's area; word 0 = execution mode */
    void *vm_tail[8];                     /* +668 */
} execenv, ExecEnv;

#define EE_EXEC_MODE(ee) ((ee)->jit_execenv[0])

/* ---------------------------------------------------------------- profile area ----------- */

/*
 * Below code[0] of every method lies a zeroed trace area: each 4-byte word of bytecode owns
 * an 8-bit register (registry unit 3) in the byte at code - 1 - word. Branch histories keep 8
 * outcomes; switch counters saturate at 255.
 */
#define VM_PROFILE_REGISTRY_UNIT 3
#define VM_PROFILE_HISTORY_LENGTH 8
#define VM_PROFILE_BYTES(code_length) (((code_length) + 3) / 4)

/* ---------------------------------------------------------------- quick opcodes ---------- */

enum {
    opc_breakpoint = 202,
    opc_ldc_quick = 203,
    opc_ldc_w_quick = 204,
    opc_ldc2_w_quick = 205,
    opc_getfield_quick = 206,
    opc_putfield_quick = 207,
    opc_getfield2_quick = 208,
    opc_putfield2_quick = 209,
    opc_getstatic_quick = 210,
    opc_putstatic_quick = 211,
    opc_getstatic2_quick = 212,
    opc_putstatic2_quick = 213,
    opc_invokevirtual_quick = 214,
    opc_invokenonvirtual_quick = 215,
    opc_invokesuper_quick = 216,
    opc_invokestatic_quick = 217,
    opc_invokeinterface_quick = 218,
    opc_invokevirtualobject_quick = 219,
    opc_invokeignored_quick = 220,
    opc_new_quick = 221,
    opc_anewarray_quick = 222,
    opc_multianewarray_quick = 223,
    opc_checkcast_quick = 224,
    opc_instanceof_quick = 225,
    opc_invokevirtual_quick_w = 226,
    opc_getfield_quick_w = 227,
    opc_putfield_quick_w = 228,
    opc_nonnull_quick = 229,
    opc_ifeq_quick = 230,       /* ifeq..ifle 230-235, if_icmpeq..if_icmple 236-241, */
    opc_if_acmpne_quick = 245,  /* ifnull 242, ifnonnull 243, if_acmpeq 244, if_acmpne 245 */
    opc_tableswitch_quick = 246,
    opc_lookupswitch_quick = 247,
    opc_software = 254,
    opc_hardware = 255
};

#ifdef __cplusplus
} /* extern "C" */

/* Displacements that compiled code and the compiler depend on. */
static_assert(sizeof(void *) == 4, "the records are laid out for a 32-bit process");
static_assert(offsetof(HObject, methods) == 0 && offsetof(HObject, lockword) == 4);
static_assert(offsetof(HArray, length) == 0 && sizeof(HArray) == OBJ_HEADER_SIZE);
static_assert(offsetof(methodtable, classdescriptor) == 0 && offsetof(methodtable, methods) == 4);
static_assert(sizeof(cp_item_type) == 4);
static_assert(offsetof(imethodtable, itable) == 4 && sizeof(imethodtable_entry) == 8);
static_assert(offsetof(ClassClass, mirrored_data.loader) == 8);
static_assert(offsetof(ClassClass, mirrored_data.last_subclass_of) == 28);
static_assert(offsetof(ClassClass, name) == 64);
static_assert(offsetof(ClassClass, superclass) == 76);
static_assert(offsetof(ClassClass, constantpool) == 96);
static_assert(offsetof(ClassClass, methodtable) == 112);
static_assert(offsetof(ClassClass, access) == 160);
static_assert(offsetof(ClassClass, shared_state) == 168);
static_assert(offsetof(ClassClass, last_instanceof_false_subclass_of) == 224);
static_assert(offsetof(ClassClass, last_instanceof_true_subclass_of) == 228);
static_assert(offsetof(ClassClass, last_checkcast_subclass_of) == 232);
static_assert(offsetof(execenv, exceptionKind) == 16);
static_assert(offsetof(execenv, lock_id) == 0x158);
static_assert(offsetof(execenv, jit_execenv) == 412);
static_assert(sizeof(fieldblock) == 24);
static_assert(offsetof(methodblock, member) == 0);
static_assert(sizeof(CatchFrame) == 16 && offsetof(CatchFrame, catchType) == 12);
#endif

#endif /* VEXA_JIT_VM_H */
