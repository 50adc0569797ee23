#pragma once

#include "jit_frontend.h"

// ---------------------------------------------------------------------------------------
// Code attributes of one block read from bytecode (the per-block translation and its
// invocation and control-transfer cases)

// Makes one constant record from a constant-pushing bytecode and stores it through `cattr`.
JIT_Result_type generate_xconst_from_bytecode(CattrT *cattr, const unsigned char *bytecode, MinfoT *minfo);
// The local read by a load bytecode (plain, _0.._3 or wide form).
int32_t get_xload_index(const unsigned char *bytecode);

// The state of one block's translation, shared by the translators of its instruction kinds.
typedef struct CattrGenT {
    MinfoT *minfo;
    MIsinfoT *misinfo;
    BBattrT *bbattr;
    uint32_t ca_table_size;
    CattrT *ca_table;
    int32_t n_code;
    codeposT *pc2bb_table;
    int32_t *jsr_body_entry_table;
    int32_t *n_jsr_body_entry;
    int32_t *terminal_link_table;
    int32_t *n_terminal_link;
    int32_t term_bb_index;
    bool_t is_inline_mode;
    int32_t return_bb_index;
    int32_t stackbase_bb_index;
    int32_t lvar_offset;
    int32_t jsr_index_offset;
    MIilistT *callee_mp;
    MIilistT **mp;
    MethodBlock *caller_mb;
    int16_t rsfs_info_index;
    int32_t *n_inc_maxstack;
    int32_t merge_lvar_index;

    MethodBlock *mb;                 // the method whose bytecode is read
    ClassClass *classdscr;
    cp_item_type *constant_pool;
    unsigned char *type_table;
    int32_t args_size;
    uint8_t *lvar_conv_attr;
    MIconvT *lvar_conv_table;
    ExecEnv *ee;                     // the inliner's thread environment (code lock)

    uint32_t pc;                     // the instruction being translated
    int32_t cindex;
    uint32_t code_index;             // its record slot
    CattrT cattr;
    const unsigned char *opcode;     // its address in the method's code
    uint32_t word;                   // its 4-byte snapshot, big-endian (opcode in the top byte)
    uint8_t opcode_cache[3];
    uint32_t bcode_len;
} CattrGenT;

// Frame index of a record that may throw or call; the second form is that of an unresolved one.
void set_cattr_frame_index(CattrGenT *g, CattrT ca);
void set_cattr_frame_index_unresolved(CattrGenT *g, CattrT ca);
// Marks the record as compiled through the resolver.
void set_cattr_unresolved(CattrGenT *g, CattrT ca);
// Local v of the bytecode being read as a local of the method being compiled.
int32_t map_cattr_local(CattrGenT *g, int32_t v);
// Successor list of the block: n blocks, each counting one more predecessor.
void set_cattr_successors(CattrGenT *g, int32_t n, const int32_t *succ);
// The translation of an invocation and of a control transfer; 0 success, 1 failure.
JIT_Result_type gen_invoke_cattr(CattrGenT *g);
JIT_Result_type gen_ctrl_cattr(CattrGenT *g);

// The hook asked before an integer binary operation is made; positive when it made the records.
int32_t bytecode_pattern_matching(MethodBlock *mb, int32_t op, CattrT cattr, uint32_t *code_index, int32_t n_code,
                                  const unsigned char *next_bytecode, uint32_t *bcode_len);

// Services of the inliner that the invocation translation calls.
void update_location_info_of_method_invocation_info(MIilistT *mp, codeposT *pc2bb_table, MinfoT *minfo);
CattrT set_cattr_as_Math_class_method_invocation(CattrT cattr, int32_t math_index);
bool_t is_bytecode_inlinable_triv_method(MIilistT *mp, MIainfoT *miainfo);
JIT_Result_type set_cattr_as_trivial_method(MIilistT *mp, CattrT *cattr, uint32_t *code_index, int32_t *n_inc_maxstack,
                                            MinfoT *minfo);
JIT_Result_type set_cattr_as_empty_method(MIilistT *mp, CattrT *cattr, uint32_t *code_index, MinfoT *minfo);
MethodBlock *get_forName0(void);
MethodBlock *get_newInstance1(void);
