// Field caching at method entry (do_field_privatization) and field privatization over the
// control-flow graph (dataflow_privatize): the records of both passes and the pieces their unit
// tests reach.
#pragma once

#include <cstdint>

#include "jit_compile.h"
#include "jit_frontend.h"

// ---------------------------------------------------------------------------------------
// Read-only field caching at method entry

typedef struct cattr_pos_list {
    int16_t _bb_index;
    int16_t _bc_index;
    MethodBlock *_mb;
    struct cattr_pos_list *next;
} CposT;

#define FACC_IN_LOOP 0x1u
#define FACC_THIRD_READ 0x2u
#define FACC_TWO_WORDS 0x4u
#define FACC_STATIC 0x8u
#define FACC_CHOSEN (FACC_IN_LOOP | FACC_THIRD_READ)

typedef struct field_ro_access_list {
    FieldBlock *_fb;
    CposT *_pos;
    uint16_t _attr;
    int16_t _naccess;
    struct field_ro_access_list *next;
} FaccT;

typedef struct field_defined_list {
    FieldBlock *_fb;
    struct field_defined_list *next;
} FdefT;

typedef struct cb_list {
    MethodBlock *_mb;
    FaccT *_fb_list;
    struct cb_list *next;
} CBlistT;

typedef struct field_privatize_info {
    FaccT **_facc_list;
    FdefT **_fdef_list;
    FaccT **_sacc_list;
    FdefT **_sdef_list;
    CposT *_lvar_pos;
    CBlistT *_cb_list;
    int _n_cblist;
    int _top_bbidx;
    int _n_count;
    int _n_scount;
    int _size_count;
} FPinfoT;

// The bucket of a field block in the four-head lists.
inline unsigned fpinfo_bucket(const FieldBlock *fb) { return fb->value & 3u; }

// ---------------------------------------------------------------------------------------
// Field privatization

constexpr int PRIV_HASH_BUCKETS = 67;
constexpr int PRIV_MAX_FIELDS = 64;
constexpr int16_t STATIC_OBJREF = -1;
constexpr int16_t UNKNOWN_OBJREF = -2;

#define FTATTR_KIND_MASK 0x7u
#define FTATTR_NOT_CACHED 0x40000000u
#define FTATTR_TWO_WORDS 0x80000000u

enum PrivKind { PK_INT = 0, PK_FLOAT = 1, PK_REF = 2, PK_LONG = 3, PK_DOUBLE = 4 };

typedef struct FIELDTABLE {
    uint16_t cpindex;
    int16_t objref;
    uint32_t objref_def;
    uint32_t hash_key;
    int r_count;
    int w_count;
    int eval;
    MethodBlock *mb;
    FieldBlock *fb;
    uint32_t fattr;
    int cache_lval;
} FIELDTABLE;

typedef struct HASH_FIELDTABLE {
    FIELDTABLE *ref;
    struct HASH_FIELDTABLE *next;
} HASH_FIELDTABLE;

// The hash key of an (object, field) pair.
uint32_t GETHASHKEY(const FieldBlock *fb, int objref, int cpindex);
// The sort order of the field table (eval descending, then objref ascending).
int comp_field(const void *a, const void *b);
// Renumbers `inc` new locals numbered from `nlocals` up so that they follow the method's own
// `old_nlocals` locals, moving the locals between up past them (one operand field).
int shift_privatized_local(int x, int old_nlocals, int nlocals, int inc);
