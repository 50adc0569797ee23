// The compiler's picture of the loaded class hierarchy: one record per registered class or
// interface, the assumption sets that compiled code relies on, the patch records of direct-bound
// call sites, the queries that decide whether a call may be bound directly, and the class
// utilities the optimizers share (final-class table, class-name map, pre-existence list).
#pragma once

#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_types.h"
#include "jit_vm.h"
#include "jit_wmem.h"
#include "lumora_services.h"

typedef struct instgenattribute INSTATTR;
struct applies2set;
typedef struct applies2set *applies2set_p;

// One registered class or interface (or a placeholder for a superclass or interface that was
// not registered itself yet: is_instanciated clear).
typedef struct cha {
    bool_t has_other_loader;
    bool_t is_instanciated;
    applies2set_p applies2set;   // sets recorded against methods this class declares
    ClassClass *cb;
    uint32_t max_subclass;
    uint32_t n_subclass;
    struct cha **subcp;          // direct subclasses; for an interface its implementors and sub-interfaces
    uint32_t n_mtable;
    uint32_t *mtable;            // override bits, slot i is bit 0x80000000 >> (i % 32) of word i / 32
    uint32_t n_implements;       // interfaces: registered classes and interfaces that list it
} cha_t;
typedef cha_t *cha_p;

// The 11-byte patch record of a patch site, in the method's code area.
#pragma pack(push, 1)
typedef struct cha_patching_code_info {
    uint8_t len;        // 2 or 5
    uint8_t code[5];    // EB rel8 or E9 rel32
    uint8_t backup[5];  // the bytes the patch overwrote
} cha_patching_code_info;
#pragma pack(pop)
static_assert(sizeof(cha_patching_code_info) == 11, "patch record layout");
typedef cha_patching_code_info *CHA_BACKPATCH_INFO;

// Fields of a class-hierarchy guard (an OPC_CHA_PATCH code attribute ending its block): the
// callee of the bound call in ext_attr2, the receiver class in u2.cb, the operation in the low
// four bits of idx1 (which successor is the fast path), the call kind in the next four, the
// patch target's block id in idx2.
enum : uint16_t {
    CHAPATCH_OP_FALL_PATH = 1,   // fwd_entry[0] is the fast path, fwd_entry[1] the patch target
    CHAPATCH_OP_JUMP_PATH = 2,   // the other way round
    CHAPATCH_OP_MASK = 0x0f,
    CHAPATCH_KIND_MASK = 0xf0,
    CHAPATCH_KIND_VIRTUAL = 0x10,
    CHAPATCH_KIND_INTERFACE = 0x50,
    CHAPATCH_NOT_MERGEABLE = 0x100,   // guard merging leaves the guard alone
    CHAPATCH_RECEIVER_LOCAL = 0x1000, // ext_attr names the caller local holding the receiver
};
#define Get_CHAPATCH_MB(ca) (reinterpret_cast<MethodBlock *>((ca)->ext_attr2))
#define Get_CHAPATCH_CB(ca) ((ca)->u2.cb)
#define Get_CHAPATCH_OP(ca) ((ca)->u.h.idx1 & CHAPATCH_OP_MASK)
#define Is_CHAPATCH_INTERFACE(ca) (((ca)->u.h.idx1 & CHAPATCH_KIND_MASK) == CHAPATCH_KIND_INTERFACE)
#define Get_CHAPATCH_PATCH_TARGET(ca) ((ca)->u.h.idx2)
// attr bit of the dispatched call on a guard's slow path (reached once the guard's assumption is
// broken).
#define CATTR_SLOW_PATH_CALL 0x8000000u

// Link from a patched block (the fast path) to a guard in front of it.
typedef struct chapatch_info_t {
    struct chapatch_info_t *_next;
    CattrT _cattr;       // the guard
    BBattrT *_bbattr;    // the guard's block
} chapatch_info_t, CHAPinfoT;

// One patch site per guard, made in the size pass and completed in the write pass.
typedef struct cha_patch {
    struct cha_patch *next;
    MethodBlock *callee_mb;
    ClassClass *callee_cb;
    size_t cumulative_code_size;   // size-pass position just behind the site's reserved bytes
    int src_bb;                    // the guard's block
    int target_bb;                 // the patch target
    int next_bb;                   // the patched block
    CODEPTR codep;                 // the site (write pass)
    int is_short;                  // EB rel8 rather than E9 rel32
    int is_interface;
} cha_patch;

// A code record: a patch site (codeptr and code) or a whole method (both null).
typedef struct codeinfo {
    CODEPTR codeptr;
    CHA_BACKPATCH_INFO code;
    MethodBlock *codemb;    // null once acted on or cancelled
    CODEPTR mbstart;        // the method's code start, null until the compilation succeeded
} codeinfo;
typedef codeinfo *codeinfo_p;

typedef struct applies2set {
    applies2set_p next;
    bool_t result;          // TRUE: taken to hold; FALSE: known broken
    ClassClass *result_cb;  // receiver class; null: any receiver
    MethodBlock *mb;
    uint32_t max_codeinfo;
    uint32_t n_codeinfo;
    codeinfo_p codeinfo;
} applies2set_t;

// Node of the chain of overriding methods (CHTravInit).
typedef struct chtif {
    MethodBlock *mb;
    struct chtif *sibling;
    struct chtif *child;
} CHTravIntf;

// Pre-existence pairs of one compilation.
typedef struct CHAsetT {
    ClassClass *receiver_cb;
    MethodBlock *mb;
} CHAsetT;

typedef struct preexistT {
    uint32_t max_preexistence_info;
    uint32_t n_preexistence_info;
    CHAsetT *chaset_info;
} preexistT;

typedef struct _SIG2CLASS {
    uint32_t key;
    uint32_t sig_len;
    const char *sig;
    ClassClass *clazz;
    struct _SIG2CLASS *next;
} SIG2CLASS;

typedef struct FINAL_CLASS {
    uint32_t key;
    uint32_t sig_len;
    const char *sig;
} FINAL_CLASS;

constexpr int N_FINAL_CLASSES = 128;
extern const FINAL_CLASS FINAL_CLASS_DATABASE[N_FINAL_CLASSES];

extern sys_mon_t *lumora_cha_lock;
extern bool_t (*lumora_is_subclass_of)(ClassClass *cb, ClassClass *super_cb, ExecEnv *ee);

// ---- Class-hierarchy database ----
// (jit_init_cha, AddClass, DeleteClass are declared with the start-up hooks in jit_compile.h.)
cha_p search_cha_t(ClassClass *cb);
JIT_Result_type Locked_AddClass(ClassClass *cb, bool_t alloc, bool_t regist, int isInitializeLoadedClasses);
JIT_Result_type AllocateClass(ClassClass *cb);
cha_p alloc_cha_t(ClassClass *cb);
JIT_Result_type set_cha_t(cha_p cp, ClassClass *cb);
JIT_Result_type add_subcp(cha_p cp, cha_p sub_cp);
JIT_Result_type add_implcp(cha_p impl_cp);
JIT_Result_type RegistClass(ClassClass *cb);
void check_implcp(cha_p impl_cp);
bool_t FindLoadedClassName(ClassClass *cb, bool_t invalidate);
void Locked_DeleteClass(ClassClass *cb);
// Whether the class's override bit for slot i is set.
bool_t cha_overrides(const cha_t *cp, uint32_t slot);
// The whole database is off (option NCHA).
bool_t cha_disabled(void);
void cha_lock(void);
void cha_unlock(void);

// ---- Assumption sets, code invalidation, class unloading ----
applies2set_p alloc_applies2set_t(INSTATTR *inst_attr, MethodBlock *mb, ClassClass *result_cb, bool_t r);
applies2set_p search_applies2set_t(MethodBlock *mb, ClassClass *recv_cb);
void RegistMethodOverrideCodePtr(INSTATTR *inst_attr, ClassClass *recv_cb, MethodBlock *mb, CODEPTR cp,
                                 CHA_BACKPATCH_INFO code, MethodBlock *codemb, CODEPTR mbstart);
JIT_Result_type RegistMethodPreexistence(MinfoT *minfo, ClassClass *recv_cb, MethodBlock *mb, MethodBlock *codemb);
JIT_Result_type add_applies2set_codeinfo(MinfoT *minfo, applies2set_p ap, CODEPTR cp, CHA_BACKPATCH_INFO code,
                                         MethodBlock *mb, CODEPTR mbstart);
JIT_Result_type add_codeinfo_table(MinfoT *minfo, codeinfo *ci);
// Points the compilation's records at the grown array; the number of records it moved.
uint32_t fix_codeinfo_table(MinfoT *minfo, codeinfo *old_codeinfo, uint32_t n_old_codeinfo, codeinfo *new_codeinfo);
void check_applies2set(cha_p curr_cp, ClassClass *super_cb);
applies2set_p invalidate_applies2set(ClassClass *cb, applies2set_p target_ap);
void invalidate_applies2set_codeinfo(applies2set_p ap);
// Frees every set of a record with its code records (class deletion).
void free_applies2sets(cha_p cp);

// ---- Patch sites ----
void CallBackInvalidateCode(CODEPTR codep, cha_patching_code_info *pinfo);
MethodBlock *cha_direct_bind_target(INSTATTR *ia, ClassClass *recv_cb, MethodBlock *callee);
// Emits the direct-bound call of `target` at a patch site, the dispatched call through the method
// block in hardware register mb_reg behind it (the argument registers loaded).
void gen_direct_bound_call(INSTATTR *ia, ClassClass *recv_cb, MethodBlock *callee, MethodBlock *target, int mb_reg);
MethodBlock *cha_direct_bind_interface_target(INSTATTR *ia, MethodBlock *intf_mb);
// A direct-bound call site whose dispatched call the caller emits between open and close.
typedef struct direct_bound_site {
    bool scope;                    // the scheduling scope was open
    CODEPTR site;                  // the direct call, the patch site
    CODEPTR jmp_end;               // behind the jump over the record and the dispatched call
    cha_patching_code_info *rec;
    CODEPTR general;               // the dispatched call
} direct_bound_site;
void open_direct_bound_site(INSTATTR *ia, MethodBlock *target, direct_bound_site *s);
// The same for an interface call, behind a check that the receiver (its method table in hardware
// register mt_reg) is of the implementation's own class; any other receiver takes the dispatched call.
void open_direct_bound_interface_site(INSTATTR *ia, MethodBlock *target, int mt_reg, direct_bound_site *s);
void close_direct_bound_site(INSTATTR *ia, direct_bound_site *s, ClassClass *recv_cb, MethodBlock *callee,
                             MethodBlock *target, bool is_interface);
// The guards' patch sites: the links from each patched block to its guards (before the passes;
// failure on a guard that does not have the shape of one), the records of each pass, the site at
// the start of each patched block (before its first quadruple), and the patch records behind the
// method's code, each site armed or patched at once.
JIT_Result_type register_chapatch_info_to_patched_bb(MinfoT *minfo);
void init_cha_patch(INSTATTR *inst_attr);
void register_cha_patch_list(INSTATTR *inst_attr, BBattrT **BB_tbl, int bbidx);
void gen_cha_patch(INSTATTR *inst_attr, CODEPTR code_top);
// The end of a patched block: padding up to the end of its site when the block is shorter.
void end_cha_patch_site(INSTATTR *inst_attr);
// Called by the encoder before the first instruction of a patched block (0: the block ends
// without one): a no-op in front of an instruction shorter than the site's jump.
void cha_site_first_instruction(INSTATTR *inst_attr, int length);
// Called before every self-patching site is emitted: keeps it out of a class-hierarchy site.
void _gen_nop_if_chapatch_target(INSTATTR *inst_attr);
// Whether `bbidx` is a patched block with more than one guard in front of it (a chain).
bool_t is_chained_cha_patch_target(INSTATTR *inst_attr, int bbidx);

// ---- Queries ----
MethodBlock *IsDirectBind(INSTATTR *inst_attr, ClassClass *recv_cb, MethodBlock *query_mb);
MethodBlock *IsDirectBindIntf(INSTATTR *inst_attr, MethodBlock *intf_mb, ClassClass *recv_cb, int *n_implements,
                              MethodBlock **implementation_mb);
CHTravIntf *CHTravInit(MethodBlock *mb, MEM_CTR_ID_T wsid, int n_cht_array, CHTravIntf *cht_array, int kind,
                       bool_t *result);
int32_t GetVCallTargetMethods(MethodBlock *mb, MethodBlock **buf, int32_t max);
MethodBlock *search_override_method(INSTATTR *inst_attr, cha_p cp, int offset, cha_p instance_cp);

// ---- Class utilities ----
uint32_t final_class_key(const char *sig, size_t length);
bool_t Is_Final_Class(const char *sig, size_t length);
bool_t Is_Final_Object(const char *sig, size_t length);
// Number of faults found (each reported on the standard error stream).
int Verify_FINAL_CLASS_DATABASE(MinfoT *minfo);
ClassClass *SearchClass(MinfoT *minfo, const char *sig, size_t sig_len);
void RegisterSig2Class(MinfoT *minfo, ClassClass *clazz);
void RegisterSig2ClassWOCheck(MinfoT *minfo, ClassClass *clazz);
ClassClass *FindClassFromSignature(MinfoT *minfo, const char *signature, size_t sig_len, ClassClass *from);
int SearchCPindex(ClassClass *class_cp, ClassClass *tgt);
void regist_preexistence_method(MinfoT *minfo, MethodBlock *mb, ClassClass *receiver_cb);
JIT_Result_type regist_preexistence_cha(MinfoT *minfo);
// A field load (static: tag 2, argnum 0; instance field of parameter argnum: tag 3) of a method
// whose compile request specialises it on the field's value becomes a move (quadruple form) or a
// constant (bytecode form, statics only) of that value.
void process_specialized_info_classvar(MinfoT *minfo, CattrT *cattr, int argnum, int tag);
