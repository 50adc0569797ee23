// Store summaries of called methods: the kinds of locations (instance fields, statics and array
// elements, each by the type of the value) that a method and everything it calls may store into
// when it returns normally, and whether it may throw. Commoning asks them through
// ipa_check_stored to keep loaded values alive across calls.
#pragma once

#include "jit_bytecode.h"

// A store summary, and the kind masks of its callers in the same layout: bit 10 x place + type for
// place 0 instance field, 1 static field, 2 array element and type by the first character of the
// signature (J I Z B S C F D L [ as 0 to 9); bit 30 the method may throw; bit 31 a computed summary.
typedef uint32_t IPAstinfoT;
typedef uint32_t IPAescsummT;

#define IPAst_Is_VALID 0x80000000u
#define IPAst_MAY_THROW 0x40000000u
#define IPAst_ALL_KINDS 0x3fffffffu
#define IPAst_ALL_FIELDS 0x000003ffu
#define IPAst_ALL_STATICS 0x000ffc00u
#define IPAst_ALL_ELEMENTS 0x3ff00000u
#define IPAst_EVERYTHING (IPAst_ALL_KINDS | IPAst_MAY_THROW)
enum { IPAst_PLACE_FIELD = 0, IPAst_PLACE_STATIC = 1, IPAst_PLACE_ELEMENT = 2 };
// The bit of one kind; type from ipa_signature_type.
#define IPAst_KIND(place, type) (1u << (10 * (place) + (type)))
// The type number of a signature's first character, -1 for none.
int32_t ipa_signature_type(char c);

// Bit 30 of the flags of ipa_check_stored: the call lies in a try region of the caller.
#define IPA_FLAG_IN_TRY 0x40000000u

// The summary of one method, attached to its summary record (_ipa_info) for the compilation.
typedef struct ipa_method_summary {
    MIsinfoT *misinfo;
    IPAescsummT escsumm;        // bit 31: the analysis has started
    IPAstinfoT stinfo;          // the method's stores including its callees'
    IPAstinfoT stinfo_local;    // the stores of its own code
} ipa_method_summary, IPAsummaryT;
#define IPAesc_STARTED 0x80000000u

// One node of a method's analysis: an object argument or result (info -3) or a call (info -4).
typedef struct ipa_node {
    int32_t pc;
    void *target;
    int16_t info;
    uint16_t cpindex;
} ipa_node, IPAnodeT;
static_assert(sizeof(IPAnodeT) == 12);
enum { IPA_NODE_OBJECT = -3, IPA_NODE_CALL = -4 };

// The state of the analysis of one method, in a work pool of its own.
typedef struct ipa_methodinfo {
    MIsinfoT *misinfo;
    MinfoT *root_minfo;
    int32_t ipa_nnodes;
    IPAnodeT *ipa_nodes;
    int32_t ipa_nextnew;
    int32_t ipa_nextinv;
    BitvectorT *ipa_bitvecs;
    BitvectorT ipa_tmpbitvec;
    int32_t *ipa_stack;
    int32_t ipa_sp;
    MEM_CTR_ID_T wsid;
} ipa_methodinfo, IPAminfoT;

IPAstinfoT ipa_check_stored(MinfoT *root_minfo, ExecEnv *ee, MethodBlock *target_mb, IPAstinfoT st_mask,
                            uint32_t flags);
IPAstinfoT ipa_get_stinfo(MinfoT *root_minfo, MethodBlock *mb, MIsinfoT *caller_misinfo, ExecEnv *ee, int adepth);
IPAescsummT ipa_analyze_a_method(MinfoT *root_minfo, MethodBlock *mb, MIsinfoT *caller_misinfo, ExecEnv *ee,
                                 int adepth);
JIT_Result_type ipa_scancode(IPAminfoT *mip, ExecEnv *ee);
JIT_Result_type ipa_summarize_stinfo(IPAminfoT *mip, ExecEnv *ee, int adepth);
JIT_Result_type ipa_mip_init(IPAminfoT *mip, MEM_CTR_ID_T wsid, int adepth);
int32_t ipa_mark_objarg(IPAminfoT *mip);
int32_t ipa_newnode(IPAminfoT *mip, int16_t info, int32_t pc, uint16_t cpindex, void *target, bool_t isesc);
cp_item_type *ipa_get_resolved(IPAminfoT *mip, int32_t cpindex, int32_t resolve_type);
bool_t ipa_is_polymorphic(IPAminfoT *mip, int32_t opc, MethodBlock *imb);
bool_t ipa_in_try_region(IPAminfoT *mip, int32_t pc);
bool_t ipa_in_uncaught_athrow(IPAminfoT *mip, int32_t pc);
int32_t ipa_calc_ninvnodes(IPAminfoT *mip);
