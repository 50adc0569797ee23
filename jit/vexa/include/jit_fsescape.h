// Flow-sensitive escape analysis on quadruples: the abstract objects of one method (nodes), the
// per-block state of which variables point to which nodes and which nodes escape, the field
// edges between nodes, and the rewrites the result allows (lock removal, removal of casts that
// cannot fail, objects dissolved into locals, placement of objects in the frame).
//
// Node numbering of a method: 0 the global node (anything of the outside world), then one node
// per reference parameter, then the load nodes (objects read through fields and array elements
// of outside objects), then the allocation sites of the method. Every node set is a `BV` of
// ceil(nNodes / 32) words.
#pragma once

#include <cstdint>

#include "bv.h"
#include "jit_bc_analysis.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_quad.h"

typedef uint16_t node_ct;
typedef uint16_t field_ct;
typedef int16_t local_ct;
typedef uint16_t callsite_ct;

constexpr int FSEA_MAX_NODES = 512;          // nodes of one method, the global node included
constexpr int FSEA_MAX_OCS = 128;            // allocation sites tracked per method
constexpr int FSEA_MAX_LOAD_SITES = 512;     // reference load sites per method
constexpr int FSEA_MAX_SYNCS = 32;           // monitor pairs (one 32-bit mask)
constexpr int FSEA_MAX_LOCALS = 1024;        // methods with this many locals are not analysed
constexpr int FSEA_FRAME_AREA_MAX = 1024;    // bytes of objects placed in one frame
constexpr int NUM_FIELDS = 16;               // field indices per node
constexpr int FSEA_SET_WORDS = BV_NWORDS(FSEA_MAX_NODES);
constexpr field_ct FSEA_NO_FIELD = 0xFFFF;   // field index of an unresolved field
constexpr uint16_t FSEA_NOT_A_REFERENCE = 0xFFFF;   // params_nodes entry of a primitive slot

// Marks of this pass on quadruples.
#define TAG_OPC_CAST_PROVEN 0x0200u          // tag_opc: a cast or type test that cannot fail

// What a method does with the objects it receives and returns, for its callers. Summary nodes:
// 0 the global node, 1 .. numOfParamNodes the reference parameters in argument-slot order, then
// the load nodes a caller can reach, then the allocation sites a caller can reach; every set is
// numOfParamNodes + numOfLoadNodes + numOfOCSNodes + 1 bits wide.
struct program_location {
    char *klassname, *methodname, *descname;
    int32_t bcIndex;
};

struct fsescape_summary {
    BV r;                  // nodes the return value may point to
    BV escape;             // nodes that escape globally (always node 0)
    BV heapalloc;          // nodes that stay local but must live on the heap
    BV **succNodes;        // per node: nFields[n] sets (field f -> nodes), or null; null without edges
    program_location *loadNodeLocs, *ocsNodeLocs, *capturedNodeLocs, *removableOpLocs;
    BV *removableOpNodes;
    uint16_t *nFields;
    BV *outsideEdges;      // per outside node n (index n - 1): the load nodes read through it
    uint16_t *loadNodeFields;   // per load node: the field index it was read through
    uint16_t numOfCapturedNodes, numOfRemovableOps;
    uint16_t numOfParamNodes, numOfLoadNodes, numOfOCSNodes;
    bool isComplete;
    uint8_t pad[5];
};
static_assert(sizeof(fsescape_summary) == 64, "summary record layout");
static_assert(sizeof(program_location) == 16, "location record layout");

inline int fsea_summary_nodes(const fsescape_summary *s)
{
    return s->numOfParamNodes + s->numOfLoadNodes + s->numOfOCSNodes + 1;
}

// The built-in summaries, keyed by method name, then class name, then descriptor.
struct fsescape_sig_database_entry {
    uint32_t desclen;
    const char *descname;
    const fsescape_summary *data;
};
// A method-name entry (its data: class entries) or a class-name entry (its data: signature entries).
struct fsescape_database_entry {
    uint32_t key, len;
    const char *name;
    uint32_t size;
    const void *data;
};
typedef fsescape_database_entry fsescape_class_database_entry;
static_assert(sizeof(fsescape_database_entry) == 20 && sizeof(fsescape_sig_database_entry) == 12,
              "database record layout");

// The state at a block entry, and the working state of the transfer.
struct fsescape_data {
    BV g_escape;       // nodes reachable from statics, unknown code or other threads
    BV l_escape;       // nodes the caller can see (parameters, loads, what is stored into them)
    BV *locals;        // per variable: nodes it may point to; {} null, {0} unknown
    BV *args;          // argument sets of the call being assembled, per argument slot
    int16_t nargs;
};

struct fsescape_analysis {
    MEM_CTR_ID_T wsid_local;
    MethodBlock *mb;
    bc_info bcinfo;
    local_ct nLocalVars;
    int32_t n_bb;
    callsite_ct nCallSites;
    node_ct nParamNodes, nLocalLoadNodes, nLoadNodes, nLocalOCSNodes, nOCSNodes, nNodes;
    BV allInterestingNodes;
    BV allNonNullNodes;
    CattrT *ocsnodes_quads;       // per local allocation site
    CattrT *loadnodes_quads;      // per local load site
    uint16_t *loadnodes_fields;   // per load node
    uint16_t *params_nodes;       // per argument slot
    CattrT *callsites_quads;
    // The same sites of a callee analysed on its bytecode: their bytecode indices.
    int32_t *ocsnodes_instr, *loadnodes_instr, *callsites_instr;
    const fsescape_summary **callsites_summaries;   // per call site: the callee's summary
    const char **callsites_sigs;                     // per call site: the callee's descriptor
    int maxCallSites;
    uint16_t *mappedOCSNodeIndex, *mappedLoadNodeIndex;
    BV ret;
    BV heap_alloc;
    uint32_t syncs;
    uint32_t syncs_done;
    BV *syncs_objs;
    BV require_ref;
    BV scalar_replace;
    BV reused;                    // allocation sites whose earlier objects may be in use at the site
    int *regOffset;
    int numOfRemovableQuads;
    BV skip_bb;
    BV *outnodes_outedges;
    bool is_complete;
    uint16_t *nFields;
    BV **nodes;
    fsescape_data *bb_in_sets;
    bool change;
    // Options of the rewrites, read once per method.
    bool elim_sync;
    // The lock-removal walk runs: monitors of the ids not in `syncs` go.
    bool locks_go;
    // Element indices held in a variable that an earlier move of the same block set to a
    // constant: the operands, sorted by address, with their values (`fsea_known_index`).
    struct known_index_entry {
        const data_unit *op;
        int32_t value;
    } *known_index;
    int n_known_index;
    // Per local allocation site, read by the scalar-replacement walks (which delete the
    // allocations): an array's opcode, element type code and constant length (-1: none).
    struct array_site {
        int32_t length;
        uint16_t opc, elem;
    } *array_sites;
    // Loads of dissolved objects' fields or elements that no write since the allocation reaches
    // on any path: they read the type's zero. Sorted by address (`fsea_reads_zero`).
    CattrT *zero_loads;
    int n_zero_loads;
    // Store checks of reference elements into dissolved arrays that cannot fail (the array's
    // exact class is its allocation's, and the value is null or of a class assignable to its
    // element class), with the node of their array. Sorted by address.
    struct proven_store_check {
        CattrT check;
        int node;
    } *proven_checks;
    int n_proven_checks;
};

// The analysed variable an operand names, or -1.
inline int fsea_var_of(const fsescape_analysis *fsea, const data_unit *du)
{
    if (du == nullptr || Get_memclass_dunit(du) != MC_LOCAL)
        return -1;
    int v = data_dunit(du);
    return v < fsea->nLocalVars ? v : -1;
}

// What the scalar-replacement walk makes of one quadruple.
struct fsea_sr_rewrite {
    enum Kind { NONE, DELETE, LOAD, STORE, LENGTH, ZERO } kind = NONE;
    int local = -1;       // the scalar local of the field or element
    unsigned type = 0;    // its type (TP_*)
    unsigned narrow = 0;  // a store into a byte, short or char element: its narrowing (OPU_2*)
    bool low_byte = false;   // a load of a byte element as unsigned: the local's value & 255
    int length = 0;       // LENGTH: the array's length
};

// Node ranges.
inline int fsea_param_end(const fsescape_analysis *f) { return f->nParamNodes + 1; }
inline int fsea_ocs_start(const fsescape_analysis *f) { return f->nParamNodes + f->nLoadNodes + 1; }
inline int fsea_ocs_node(const fsescape_analysis *f, int i) { return fsea_ocs_start(f) + i; }
inline int fsea_words(const fsescape_analysis *f) { return BV_NWORDS(f->nNodes); }

// State and graph operations (dfQ_fsescape_state.cpp).
int alloc_sets(fsescape_analysis *fsea, BBattrT **bb_table);
void clear_local_var(fsescape_analysis *fsea, fsescape_data *set, local_ct index);
void load_const_null(fsescape_analysis *fsea, fsescape_data *set, local_ct index);
void new_object(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, node_ct ind);
void load_escaped(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, node_ct rootNode);
void copy_local_var(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, local_ct src);
void swap_local_var(fsescape_analysis *fsea, fsescape_data *set, local_ct src1, local_ct src2);
void merge_local_var(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, local_ct src1, local_ct src2);
void store_global_escaped(fsescape_analysis *fsea, fsescape_data *set, local_ct src);
void load(fsescape_analysis *fsea, fsescape_data *set, local_ct dest, local_ct obj, field_ct field,
          node_ct outsideNodeIndex);
int store(fsescape_analysis *fsea, fsescape_data *set, local_ct obj, field_ct field, local_ct src);
int insure_size(fsescape_analysis *fsea, fsescape_data *set, node_ct fromnode, field_ct field);
int add_edge(fsescape_analysis *fsea, fsescape_data *set, node_ct fromnode, field_ct field, node_ct tonode);
int add_edges(fsescape_analysis *fsea, fsescape_data *set, node_ct fromnode, field_ct field, const uint32_t *to);
void propagate_global_escaped(fsescape_analysis *fsea, fsescape_data *set, const uint32_t *toadd);
void propagate_local_escaped(fsescape_analysis *fsea, fsescape_data *set, const uint32_t *toadd);
void propagate_heap_alloc(fsescape_analysis *fsea, fsescape_data *set);
void propagate_require_ref(fsescape_analysis *fsea, fsescape_data *set);
int union_set(fsescape_analysis *fsea, fsescape_data *dest, const fsescape_data *source);
int union_with_exit_node(fsescape_analysis *fsea, const fsescape_data *source, int index);
int union_with_ex_handlers(fsescape_analysis *fsea, MinfoT *minfo, const fsescape_data *set, int try_range_num);
int copy_set(fsescape_analysis *fsea, fsescape_data *dest, const fsescape_data *sour);
bool all_nodes_escaped(const fsescape_analysis *fsea, const fsescape_data *set);
void sync_enter(fsescape_analysis *fsea, fsescape_data *set, local_ct src, int id);
void sync_exit(fsescape_analysis *fsea, fsescape_data *set, int id);
void find_reachable_local_escape_nodes(fsescape_analysis *fsea, fsescape_data *set, BV *result);
int isSmallConstant(CattrT inst);
node_ct getOCSNodeIndex(CattrT inst);
node_ct getOutsideNodeIndex(CattrT inst);
inline field_ct getArrayIndex(int) { return 0; }
void parseMethodSignature(fsescape_analysis *fsea);
int fsea_firsttime(void);
extern int done_init;
// Set when the environment variable FSEA_IGNORE_RARE_PATH is defined: rare-path blocks are
// neither numbered nor analysed. A debugging switch only, and unsafe: an object that escapes on
// a rare path is then treated as staying.
extern bool fsea_ignore_rare_path;
// A fresh cleared set of the analysis's node count from its pool.
BV fsea_new_set(fsescape_analysis *fsea);

// Calls (dfQ_fsescape_invoke.cpp).
void escape_all_args(fsescape_analysis *fsea, fsescape_data *set, int mopc, const char *sig, BV *args);

// Transfer per quadruple (dfQ_fsescape.cpp). post_process: bit 0 scalar replacement, bit 1
// lock removal, 0 the plain analysis.
int fsescape_local(fsescape_analysis *fsea, MinfoT *minfo, BBattrT *bb, fsescape_data *set, int post_process);
// The transfer of one quadruple alone (no handler merges); post_process 4 checks without rewriting.
int fsescape_local_quad(fsescape_analysis *fsea, MinfoT *minfo, fsescape_data *set, CattrT inst, int post_process);
field_ct getFieldIndex(fsescape_analysis *fsea, fsescape_data *set, CattrT inst, local_ct obj);
void check_local_for_multiple_objects(fsescape_analysis *fsea, fsescape_data *set, local_ct local);
void check_local_for_multiple_objects_and_array_bounds(fsescape_analysis *fsea, fsescape_data *set, local_ct local,
                                                       int index);
bool checkcast_always_successful(fsescape_analysis *fsea, CattrT inst, const uint32_t *nodes);
bool only_nonescaped(const fsescape_analysis *fsea, const fsescape_data *set, const uint32_t *nodes);
// Deletes a quadruple in place (it stays in its block, marked removed).
void fsea_delete_quad(CattrT inst);

// Driver (dfQ_fsescape_driver.cpp).
int dataflow_Q_fsescape(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int alloc_mappings(fsescape_analysis *fsea);
int prepass(fsescape_analysis *fsea, MinfoT *minfo, BBattrT **bb_table, int nbb);
void init_entry_bb(fsescape_analysis *fsea, MinfoT *minfo, int nargs);
// The call-site number the prepass gave an invoke, or -1 when the call has no summary.
int fsea_callsite_of(const fsescape_analysis *fsea, CattrT inst);
int union_with_successors(fsescape_analysis *fsea, fsescape_data *set, BBattrT *bb);
void postpass(fsescape_analysis *fsea);

// Callees analysed on their bytecode (dfQ_fsescape_bc.cpp), under "QFSEA_IPA": attaches a
// summary or the all-escaping record to mb, or nothing. adepth: 1 for a callee of the compiled
// method, up to 3.
int dataflow_bc_fsescape(MEM_CTR_ID_T my_wsid, MinfoT *minfo, MethodBlock *mb, void *ee, int adepth);
// The transfer of one bytecode block: 0 done, 1 bytecode it cannot follow, -1 a failed operation.
int fsescape_local_bc(fsescape_analysis *fsea, MinfoT *minfo, const bc_cfg *cfg, int bb, fsescape_data *set,
                      int adepth);

// Rewrites (dfQ_fsescape_xform.cpp).
int final_pass(fsescape_analysis *fsea, fsescape_data *exit_state, MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int fsescape_optimize(fsescape_analysis *fsea, MinfoT *minfo, const uint32_t *escaped, DFA_ATTR_TYPE *dfa_attr);
int stack_allocation(fsescape_analysis *fsea, MinfoT *minfo, const uint32_t *escaped);
int try_stack_allocation(fsescape_analysis *fsea, MinfoT *minfo, int index);
void elim_unnecessary_quads(fsescape_analysis *fsea, MinfoT *minfo);
void fsea_remove_lock(fsescape_analysis *fsea, MinfoT *minfo, CattrT inst);

// Scalar replacement (dfQ_fsescape_scalar.cpp).
int scalar_replacement(fsescape_analysis *fsea, MinfoT *minfo, const uint32_t *escaped);
int fsea_find_reused_sites(fsescape_analysis *fsea, MinfoT *minfo);
// Type tests that succeed for every object that reaches them, on a variable known to hold an
// object, become the constant 1; returns how many.
int prove_instanceofs(fsescape_analysis *fsea, MinfoT *minfo);
int try_scalar_replacement(fsescape_analysis *fsea, int index);
// Finds the element indices and array lengths held in variables set to a constant earlier in
// their block.
void fsea_find_known_indices(fsescape_analysis *fsea, MinfoT *minfo);
// The length of an array allocation when it is a known constant (a raw immediate, or a variable
// set to one earlier in its block), else -1.
int fsea_known_length(const fsescape_analysis *fsea, CattrT site);
// The value of an element index: a raw immediate, or a variable known to hold a constant; -1
// when not known or negative.
int fsea_known_index(const fsescape_analysis *fsea, const data_unit *du);
// Bounds checks of two constants in range go (after arrays were dissolved into locals).
int fsea_remove_constant_checks(fsescape_analysis *fsea, MinfoT *minfo);
fsea_sr_rewrite plan_scalar_rewrite(fsescape_analysis *fsea, const fsescape_data *set, CattrT inst);
void apply_scalar_rewrite(MinfoT *minfo, const fsea_sr_rewrite &r, CattrT inst);

// Summaries (dfQ_fsescape_summary.cpp).
uint32_t fsea_database_key(const char *name, uint32_t len);
const fsescape_summary *lookUpResultsInDatabase(MinfoT *minfo, const char *classname, const char *methodname,
                                                const char *methodsig);
const fsescape_summary *lookUpResultsInDatabase_hash(uint32_t ntable_m1, const fsescape_database_entry *table,
                                                     const char *methodname, const char *classname,
                                                     const char *descname, int which);
const fsescape_summary *lookUpResultsInDatabase_linear(uint32_t ntable_m1, const fsescape_sig_database_entry *table,
                                                       const char *descname);
// The type-5 record of a method: true when there is one, its summary in *out (null: all escape).
bool fsea_summary_record(MethodBlock *mb, const fsescape_summary **out);
// Hangs a type-5 record holding `s` (null: the all-escaping record) on the method; false when the
// record block cannot be had.
bool fsea_attach_summary(MethodBlock *mb, const fsescape_summary *s);
bool fsea_is_builtin_summary(const fsescape_summary *s);
const fsescape_summary *get_callee_summary_resolved(fsescape_analysis *fsea, MethodBlock *mb, MinfoT *minfo,
                                                    int adepth);
const fsescape_summary *get_callee_summary_unresolved(ClassClass *cb, unsigned cp_index, MinfoT *minfo);
void fsescape_summarize(fsescape_analysis *fsea, fsescape_data *set, BV reachable_nodes, bool quad, MinfoT *minfo);
int generate_summary(fsescape_analysis *fsea, fsescape_data *set, const uint32_t *reachable_nodes, MinfoT *minfo);
int all_escaping_final_pass(fsescape_analysis *fsea);
void fsea_pdata_free(fsescape_summary *summary);

// Applies a callee summary at a call: 0 applied, -1 when the descriptor has fewer reference
// parameters than the summary, 1 out of memory.
int invoke(fsescape_analysis *fsea, MinfoT *minfo, fsescape_data *set, local_ct dest, int opc, int mopc,
           const char *sig, const fsescape_summary *summary, callsite_ct callSiteIndex, BV *args);
