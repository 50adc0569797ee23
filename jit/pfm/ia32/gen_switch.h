// Multi-way branches, constant tables and subroutine calls.
#pragma once

#include <cstdint>

#include "gen_instattr.h"
#include "jit_compile.h"
#include "jit_quad.h"

struct OPINFO;

// tableswitch (keys `e.minval` … `ext_attr2`) and lookupswitch (`e.ext_attr` pairs at
// `ext_attr2` in the bytecode) on the key `soperand`; the block's successors are the targets
// (0 the default, then the cases in key order). The block ends here. Return 0.
int gen_tableswitch(INSTATTR *ia, struct OPINFO *soperand, CattrT *cattr, int next_dfs);
int gen_lookupswitch(INSTATTR *ia, struct OPINFO *soperand, CattrT *cattr, int next_dfs);
// For the driver's tables, from a switch quadruple with `n_targets` successors: the most
// branch-patch records its emission takes, and the most bytes of code and jump table it emits.
int gen_switch_patch_records(CattrT ca, int n_targets);
uint32_t gen_switch_code_bound(CattrT ca, int n_targets);

// toperand1 := the element `soperand` of the quadruple's constant table (u.h.idx1 elements of
// `type` at e.ext_attr), read from a copy placed after the method's code. An int table, or a
// reference table (one word per element: the address of a constant object), loads into
// toperand1; a long one into toperand1 (low word) and toperand2 (high word); a float or double
// one copies the element's bits into the floating local toperand1. The compiler makes int
// tables (the conversion of a switch that only selects constants); a table of another type
// gives up.
void gen_ldctable(INSTATTR *ia, int type, struct OPINFO *toperand1, struct OPINFO *toperand2,
                  struct OPINFO *soperand, CattrT *cattr);

// A subroutine call: `toperand` receives the return address (the code of the return point
// `return_bb`, -1 when the subroutine never returns), then the jump to the subroutine's first
// block `skip`. The subroutine returns with a jump through the register that holds that
// address; nothing is pushed.
void gen_jsr(INSTATTR *ia, struct OPINFO *toperand, int skip, int return_bb);

// A table or constant that the code addresses absolutely, placed after the method's code.
struct datatable_data {
    struct datatable_data *next;   // the next (older) record
    uint8_t *patch_table;          // the 32-bit field in the code that receives the address
    CattrT *cattr;                 // the quadruple of a jump or constant table
    CODEPTR relative_base;         // a double: its high word; a float: -1; a jump table: the
                                   // entry address of each target (null: the block itself)
    int bbidx;                     // a float: its pattern; a double: its low word
    char data_type;
};
static_assert(sizeof(datatable_data) == 24, "24-byte records");

enum : char {
    DATATABLE_CONST_TABLE = 0,
    DATATABLE_TABLESWITCH = 1,
    DATATABLE_LOOKUPSWITCH = 2,
    DATATABLE_FLOAT = 3,
    DATATABLE_DOUBLE = 4,
};

// Records a table or constant whose address goes into the field at `addr` (size pass: only
// its size is counted).
void register_datatable(INSTATTR *ia, CattrT *cattr, uint8_t *addr, int data_type, int32_t val1, int32_t val2,
                        int size);
void init_gen_datatable(MinfoT *mip);
bool is_same_data(INSTATTR *ia, const datatable_data *a, const datatable_data *b);
// Emits the recorded constants (32-byte aligned) and patches their users.
void gen_datatable(INSTATTR *ia);
