// Commoning: removal of partially redundant loads and computations on quadruples by lazy code
// motion, at most 64 candidate expressions per run so that every set is one 64-bit word.
// Expression k is the bit ABIT_llshr[k] (bit 63 - k). The records of one run, the expression
// table (dfQ_commoning_table.cpp), the driver and the local sets (dfQ_commoning.cpp), the
// placement (dfQ_commoning_place.cpp) and the commands with the rewriting walk and the table of
// excluded expressions (dfQ_commoning_sub.cpp).
#pragma once

#include <cstdint>

#include "jit_dataflow.h"
#include "jit_ipa.h"
#include "jit_loop.h"
#include "jit_qopt.h"

namespace commoning {

constexpr int MAX_EXPR = 64;
constexpr int HASH_BUCKETS = 131;
constexpr int MAX_NBB = 2978;
constexpr int MAX_CACHE_LVAR = (int)JIT_LOCALS_ROOM;

// attr of a field or static load offered for specialisation on its value at method entry
constexpr uint32_t CATTR_SPECIALIZED = 0x08000000u;

// expr_attr
constexpr uint16_t EATTR_CONST0 = 0x8000;      // src[0] is a literal, not a local
constexpr uint16_t EATTR_CONST1 = 0x4000;      // src[1] is a literal or an identity, not a local
constexpr uint16_t EATTR_TWO_WORD = 0x2000;    // the result takes two local slots
constexpr uint16_t EATTR_SRC0_WIDE = 0x1000;   // src[0] is a two-word local (reads src[0] + 1 too)
constexpr uint16_t EATTR_SRC1_WIDE = 0x0800;
constexpr uint16_t EATTR_FINAL = 0x0200;       // a final field
constexpr uint16_t EATTR_FULLBIT = 0xFFFF;     // no candidate

// expr_type
enum : int8_t { EK_ARITH = 0, EK_ELEMENT = 1, EK_FIELD = 3, EK_STATIC = 5, EK_UNARY = 6, EK_CLASS = 7 };

// Sub-kinds of fields and elements by the first character of the signature (J I Z B S C F D L [).
constexpr int EXPR_SUB_TYPE_BASE_NUM = 10;
constexpr int EXPR_SUB_TYPE_UB = 10;   // the zero-extending byte element load

// One occurrence of an expression: block and quadruple index.
struct Occurrence {
    int32_t bb;
    int32_t idx;
    Occurrence *next;
};

struct EXPRESSION {
    uint32_t hash_key;
    int32_t count;        // weighted occurrences that compute the value
    int32_t put_count;    // weighted field and static stores
    int32_t eval;         // the value; the sort key
    int32_t cache_lvar;   // -1: none yet
    intptr_t src[2];
    int16_t opc;          // a store is recorded under the load of its type
    int16_t opc2;
    uint16_t expr_attr;
    int8_t expr_type;
    int8_t expr_opc_type;
    IPAstinfoT expr_mask;
    codeattribute sample_cattr;
    Occurrence *pos;      // newest first
};

struct LIST_EXPRESSION {
    EXPRESSION *ref;
    LIST_EXPRESSION *next;
};

// The lazy-code-motion sets of one block.
struct DF_COMMONING {
    uint64_t n_comp, x_comp, kill_bwd, kill_fwd;
    uint64_t nd_safe, xd_safe, nu_safe, xu_safe;
    uint64_t n_earliest, x_earliest, n_delayed, x_delayed;
    uint64_t n_latest, x_latest, n_isolated, x_isolated;
    uint64_t OPT, n_replace, in_OPT, out_OPT, in_spec, out_spec;
};

// bbinfo_attr
constexpr uint32_t BBINFO_CALC_ONLY_TAKEN = 0x10000000u;
constexpr uint32_t BBINFO_CHA_PATCH = 0x20000000u;
constexpr uint32_t BBINFO_CALC_ONLY_FALLTHROUGH = 0x40000000u;

struct BB_INFO {
    int32_t *bwd_entry;
    int32_t *fwd_entry;
    int16_t n_bwd;
    int16_t n_fwd;
    uint16_t before_bb;
    uint16_t after_bb;
    uint32_t bbinfo_attr;
};

// Commands of the rewriting of one block.
enum : int8_t { COMM_PUT_REPLACE = 0, COMM_USECACHE = 1, COMM_SETCACHE = 2, COMM_PUT_INSERT = 3, COMM_CANCELLED = 4 };
constexpr int32_t CODEIDX_START = -1;
constexpr int32_t CODEIDX_END = 0x7FFFFFFF;

// comm_attr: the computation the command places or feeds the cache from reads the value of
// method entry and is offered for specialisation.
constexpr uint8_t COMM_ATTR_SPECIALIZE = 0x80;

struct COMMONING_CMD {
    int16_t bitnum;
    int8_t command;
    uint8_t comm_attr;
    int32_t codeidx;
};

// Per block, over the locals (one bit each): the locals that hold an object made in this method
// that nothing else can see yet. `gen` and `kill` are the block's own facts, `in` and `out` the
// solution at its entry and exit.
struct DF_COMMONING_ESCAPE {
    BitvectorT gen, kill, in, out;
};

// Those locals at one point of a walk through a block (`inner`), with the object each holds as a
// number, so that an object reaching other code through one local takes every local holding it
// out of the set.
struct EscapeWalk {
    uint32_t *inner;
    int32_t *object;
    int32_t next_object;
    int32_t nlocals;
    int32_t members;
    bool in_try;
    bool shared;   // a copy gave a second local the object of another since the block began
};

struct GLOBAL_INFO {
    EXPRESSION *exprtable;
    int32_t n_exprtable;
    int32_t max_exprtable;
    LIST_EXPRESSION hashtable[HASH_BUCKETS];
    LIST_EXPRESSION *srctable;
    DFA_ATTR_TYPE *dfa_attr;
    DF_COMMONING *df_data;
    DF_COMMONING *df_data_put;
    uint64_t all_gen_put;
    uint64_t all_put_OPT;
    BB_INFO *BB;
    int32_t nbb;
    int32_t max_nbb;
    uint64_t all_OPT;
    COMMONING_CMD *commcmd;
    int32_t n_commcmd;
    int32_t max_commcmd;
    bool_t all_cmd_USECACHE;
    int32_t max_codeidx;
    int32_t max_codeattr_work;
    CattrT *codeattr_work;
    uint32_t *worklist;
    bool_t is_add_critical_edge;
    int32_t inc_nlocals;
    int16_t *mag_bb;
    int32_t ndfs;
    int32_t *dfs_list;
    int32_t min_cache_count[9];
    int32_t is_specialize;
    IPAstinfoT all_expr_mask;
    uint64_t movable_mask_fallthrough;
    int8_t **cached_bitnum;
    int8_t *top_cached;
    int32_t size_cached;
    // Expressions whose value may raise an exception: their computation must not move above
    // another exception point or a side effect, nor into or out of a try region.
    uint64_t may_throw_mask;
    // The node pool of the lists.
    LIST_EXPRESSION *list_pool;
    int32_t n_list_pool;
    // Field and static expressions whose stores may be delayed in the cache local: every store
    // of them feeds the cache, none is final or boolean; empty when stores stay where they are.
    uint64_t put_mask;
    // Non-escaping objects: per block sets, or null when the analysis is off for this run.
    DF_COMMONING_ESCAPE *nescapeinfo;
    bool_t is_any_gen_nescapeinfo;
    int32_t nescape_words;   // 32-bit words of one set
    // The method's entry block (-1 when block 0 has no successor) and what it kills of the field
    // and static loads apart from the argument copies into locals.
    int32_t entry_bb;
    uint64_t entry_spec_kill;
};

inline uint64_t bit(int e)
{
    return ABIT_llshr[e];
}

// Storage for the run: the data-flow room while it lasts, then the data-flow pool.
void *room(MinfoT *minfo, GLOBAL_INFO *g, size_t bytes);

// ---- the expression table (dfQ_commoning_table.cpp)
void InitMagnitudeBB(int16_t *mag_bb, int size);
int GetMagnitudeBB(MinfoT *minfo, int16_t *mag_bb, BBattrT *BB);
uint16_t field_key(const FieldBlock *fb);
int field_sub_kind(char c);
void Add_expression_info(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *BB, EXPRESSION *data, CattrT cattr,
                         bool_t updata_sample_cattr);
bool same_expression(const EXPRESSION *a, const EXPRESSION *b);
uint32_t expression_hash(const EXPRESSION *e);
int comp_expr(const void *a, const void *b);
void value_expressions(GLOBAL_INFO *g);
IPAstinfoT CreateOneExpressionMask(EXPRESSION *p);
IPAstinfoT CreateExpressionMask(MinfoT *minfo, GLOBAL_INFO *g);
uint64_t CreateMovableMaskFallthrough(MinfoT *minfo, GLOBAL_INFO *g);
bool_t IS_FINAL_FB(const FieldBlock *fb);
int Commoning_Create_Table(MinfoT *minfo, GLOBAL_INFO *g);
// The field block of a field or static access (null when unresolved or unknown).
FieldBlock *access_field(MinfoT *minfo, CattrT ca);
// The local that receives the receiver of the call at `cattr` when it was made by OPC_NEW
// earlier in the block, else -1.
int32_t receiver_from_new(BBattrT *BB, CattrT *cattr);

// ---- the driver and the local sets (dfQ_commoning.cpp)
// `is_specialize` of a run on the method.
int32_t specialize_wanted(const MinfoT *minfo);
uint64_t Commoning_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g);

// The memory effects one quadruple has on the expressions, shared by the local sets and by
// the rewriting walk so that both see the same kills. `eq` is the quadruple's own expression.
struct Effects {
    uint64_t kill = 0;    // the value may change: availability and motion both end
    uint64_t motion = 0;  // only the motion of a computation above this point ends
    bool reset = false;   // everything ends (a subroutine call)
    // A delayed store must reach memory before this quadruple: `put` for the expressions it
    // may read (besides `kill`), `put_reset` for every expression (it may raise an exception,
    // call out, synchronise or leave the method).
    uint64_t put = 0;
    bool put_reset = false;
};
// `w` is the walk's set of non-escaping objects before the quadruple, null when not in use.
Effects quadruple_effects(MinfoT *minfo, GLOBAL_INFO *g, BBattrT *BB, CattrT *slot, int eq, const EscapeWalk *w);
// The expressions that read the local a quadruple writes.
uint64_t redefinition_kill(MinfoT *minfo, GLOBAL_INFO *g, CattrT ca);
// Whether the quadruple computes its expression into a local (not a store).
bool read_occurrence(CattrT ca);
// Whether the field, static or element store at `ca`, an occurrence of `eq`, leaves the value
// it stores in the cache local: its value is a local or an int literal and the field is not a
// boolean; an element store besides cannot fail and is of an int, long, float or double array.
bool store_feeds(const GLOBAL_INFO *g, CattrT ca, int eq);
// The value a field, static or element store stores.
data_unit *stored_value(CattrT ca);
// The expressions of the fields and statics that loads of the expressions `loads` read.
uint64_t field_reads(const GLOBAL_INFO *g, uint64_t loads);
// Whether the quadruple is a store of `eq` that may be delayed (`eq` is in `put_mask`).
bool put_occurrence(const GLOBAL_INFO *g, CattrT ca, int eq);
// The expressions whose stores may be delayed in this run (see `put_mask`).
uint64_t CreatePutMask(MinfoT *minfo, GLOBAL_INFO *g);

// Non-escaping objects: the block facts and the solved sets (null `nescapeinfo` when the option
// "NQUSE_ESCAPEINFO" is given or the method has subroutines), and the walk that follows the set
// through a block: `escape_uses` before a quadruple's effects, `escape_defs` after them.
void CreateEscapeInfo(MinfoT *minfo, GLOBAL_INFO *g);
void Iterate_nescapeinfo(MinfoT *minfo, GLOBAL_INFO *g);
void MarkLocalMonitors(MinfoT *minfo, GLOBAL_INFO *g);
void escape_walk_init(MinfoT *minfo, GLOBAL_INFO *g, EscapeWalk *w);
void escape_enter(const GLOBAL_INFO *g, EscapeWalk *w, int bbidx, const BBattrT *bb);
void escape_uses(EscapeWalk *w, CattrT ca);
void escape_defs(EscapeWalk *w, CattrT ca);
bool escape_holds(const EscapeWalk *w, intptr_t v);
// Whether locals a and b hold one non-escaping object.
bool escape_same_object(const EscapeWalk *w, intptr_t a, intptr_t b);
// The field and element expressions whose object or array local holds a non-escaping object.
uint64_t escape_safe(const GLOBAL_INFO *g, const EscapeWalk *w);

// ---- placement (dfQ_commoning_place.cpp)
bool_t Commoning_Iterate_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g);
// The field and static loads whose value is still the one of method entry (`in_spec`, `out_spec`).
bool_t Analyze_Specialize_Expression_B(MinfoT *minfo, GLOBAL_INFO *g);

// ---- commands, rewriting walk, exclusions (dfQ_commoning_sub.cpp)
int32_t GetLVAR(MinfoT *minfo, GLOBAL_INFO *g, int bitnum);
bool_t ADD_COMMONING_CMD(MinfoT *minfo, GLOBAL_INFO *g, int8_t command, int bitnum, uint8_t attr, int bbidx,
                         int32_t idx);
void SortCOMMONING_CMD(GLOBAL_INFO *g);
// Offers a field or static load that still reads the value of method entry to the compile
// request's conditions on that field.
void RegistSpecializeInfo(MinfoT *minfo, CattrT *slot, const EXPRESSION *e);
bool_t ExecuteCOMMONING_CMD(MinfoT *minfo, GLOBAL_INFO *g, int bbidx);
bool_t Commoning_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g);
void AddExcludeTable(MinfoT *minfo, GLOBAL_INFO *g);

} // namespace commoning
