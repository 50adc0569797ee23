// Stack-register allocation: simulates the operand stack of every reachable block of the
// stack-form code, numbers each value as an int or fp stack register, records the shuffle kind
// words, stack maps, local-variable and constant tables and check marks, gives fp aliases to
// locals used both as int-class and fp values, and hands the method to the shuffle lowering.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "jit_frontend.h"
#include "jit_stack.h"
#include "jit_options.h"

// ---------------------------------------------------------------------------------------
// Check marks

CattrT *_Set_Array_Base_Target(CattrT *ca) { (*ca)->attr |= CATTR_ARRAY_BASE_TARGET; return ca; }
CattrT *_Set_Array_Index_Target(CattrT *ca) { (*ca)->attr |= CATTR_ARRAY_INDEX_TARGET; return ca; }
CattrT *_Set_Array_Base_Tested(CattrT *ca) { (*ca)->attr |= CATTR_BASE_TESTED; return ca; }
CattrT *_Set_Array_Index_Tested(CattrT *ca) { (*ca)->attr |= CATTR_ARRAY_INDEX_TESTED; return ca; }
CattrT *_Set_Array_Type_Tested(CattrT *ca) { (*ca)->attr |= CATTR_ARRAY_TYPE_TESTED; return ca; }
CattrT *_Set_Array_Base_Index_Tested(CattrT *ca)
{
    (*ca)->attr |= CATTR_BASE_TESTED | CATTR_ARRAY_INDEX_TESTED;
    return ca;
}
CattrT *_Set_Object_Base_Tested(CattrT *ca) { (*ca)->attr |= CATTR_BASE_TESTED; return ca; }
uint32_t _Is_Array_Base_Target(CattrT *ca) { return (*ca)->attr & CATTR_ARRAY_BASE_TARGET; }
uint32_t _Is_Array_Index_Target(CattrT *ca) { return (*ca)->attr & CATTR_ARRAY_INDEX_TARGET; }
uint32_t _Is_Array_Base_Tested(CattrT *ca) { return (*ca)->attr & CATTR_BASE_TESTED; }
uint32_t _Is_Array_Index_Tested(CattrT *ca) { return (*ca)->attr & CATTR_ARRAY_INDEX_TESTED; }
uint32_t _Is_Array_Type_Tested(CattrT *ca) { return (*ca)->attr & CATTR_ARRAY_TYPE_TESTED; }
uint32_t _Is_Object_Base_Tested(CattrT *ca) { return (*ca)->attr & CATTR_BASE_TESTED; }

// ---------------------------------------------------------------------------------------
// Helpers

namespace {

// An inconsistent stack or table ends the compilation of the method (it stays interpreted);
// the debug build names the broken condition.
#ifndef NDEBUG
#define TRACE_CHECK(cond)                                                                                      \
    do {                                                                                                       \
        if (!(cond)) {                                                                                         \
            fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", #cond, "stack_regs.cpp", __LINE__);    \
            return JIT_FAIL_RETURN;                                                                            \
        }                                                                                                      \
    } while (0)
#else
#define TRACE_CHECK(cond)                                                                                      \
    do {                                                                                                       \
        if (!(cond))                                                                                           \
            return JIT_FAIL_RETURN;                                                                            \
    } while (0)
#endif

// IR opcodes of the stack form read here that have no name among the shared opcodes yet.
enum {
    OPC_EALOAD_ST = 0x6E, OPC_ELOAD_ST = 0x6F, OPC_ESTORE_ST = 0x70, OPC_ELEMLOAD_ST = 0x71, OPC_ELEMSTORE_ST = 0x72,
    OPC_XSTORE_ST = 0x73, OPC_LDCTABLE_ST = 0x74, OPC_SYNCLINK_ST = 0x75, OPC_CHA_PATCH_ST = 0x9B,
    OPC_SYNCENTER_ST = 0xA8, OPC_SYNCEXIT_ST = 0xA9
};

inline bool is_intclass(uint32_t k) { return (k & LREG_INTCLASS_MASK) != 0; }
inline bool is_fpreg_kind(uint32_t k) { return (k & (LREG_FLOAT_TYPE | LREG_DOUBLE1_TYPE)) != 0; }
inline bool is_cat2_kind(uint32_t k)
{
    return (k & (LREG_LONG1_TYPE | LREG_LONG2_TYPE | LREG_DOUBLE1_TYPE | LREG_DOUBLE2_TYPE)) != 0;
}
inline bool is_ref_kind(uint32_t k) { return (k & LREG_REF_TYPE) != 0; }
inline bool is_ref_only(uint32_t k) { return (k & (LREG_REF_TYPE | LREG_OBJ_TYPE | LREG_ARRAY_TYPE)) != 0; }

// The kind of a value named by a type nibble of the local-reference and store-and-keep forms;
// 0 for a nibble outside the list.
uint32_t nibble_kind(uint32_t nib)
{
    switch (nib) {
    case 5: case 8: case 9: case 0xA: case 0xC: return LREG_INT_TYPE;
    case 2: return LREG_REF_TYPE;
    case 0xB: return LREG_LONG1_TYPE;
    case 6: return LREG_FLOAT_TYPE;
    case 7: return LREG_DOUBLE1_TYPE;
    default: return 0;
    }
}

bool class_is_initialized(ClassClass *cb)
{
    if (cb == nullptr)
        return false;
    const MirroredClassData *md = &cb->mirrored_data;
    if (cb->shared_class_id != 0) {
        ExecEnv *ee = lumora_EE != nullptr ? lumora_EE() : nullptr;
        ClassClass **mirrors = ee != nullptr ? ee->cl_thread_local.class_mirrors : nullptr;
        ClassClass *m = mirrors != nullptr ? mirrors[cb->shared_class_id] : nullptr;
        if (m == nullptr)
            return false;
        md = &m->mirrored_data;
    }
    return (md->mirrored_state & MIRRORED_INITIALIZED) != 0;
}

// The state of the tracing of one block.
struct tracer {
    MinfoT *minfo;
    BBattrT **bbt;
    BBattrT *bb;
    int32_t bbidx;
    stackinfo *ts;
    int16_t tsi, isi, fsi;
    int16_t min_t, max_i, max_f;
    int8_t *wdv;
    localvarinfo *btbl, *mtbl;
    const_info *bct, *mct;
    int16_t nbc, nmc;
    uint32_t nlocals;
    bool nonstatic_sync, is_string;
    CattrT *slot;       // the instruction's slot
    CattrT ca;          // the instruction

    bool in_block(CattrT *p) const
    {
        return p != nullptr && p >= bb->ca_table && p < bb->ca_table + bb->n_code;
    }

    void note_depths()
    {
        if (tsi < min_t)
            min_t = tsi;
        if (isi > max_i)
            max_i = isi;
        if (fsi > max_f)
            max_f = fsi;
    }

    // Room for `words` more entries, asked before every push. The depths are signed 16-bit
    // fields here and in the blocks' entry images: a deeper stack (a verified method can have
    // up to 65 535 words) gives the compilation up with its reason. Past the method's declared
    // stack the trace is inconsistent.
    int room(int words)
    {
        const int depth = tsi + words;
        if (depth > JIT_BLOCK_INDEX_ROOM)
            jit_block_index(minfo, depth, "the operand-stack trace");
        return tsi >= 0 && depth <= (int)minfo->maxstack ? JIT_SUCCESS_RETURN : JIT_FAIL_RETURN;
    }

    int push(uint32_t kind, intptr_t index, CattrT *origin, void *u = nullptr)
    {
        if (room(1) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        stackinfo *e = &ts[tsi++];
        e->attrib = kind;
        e->index = index;
        e->org_pc = origin;
        e->u.name = static_cast<char *>(u);
        if (is_intclass(kind))
            isi++;
        else if (is_fpreg_kind(kind)) {
            fsi++;
            if (kind & LREG_DOUBLE1_TYPE)
                wdv[fsi - 1] = 1;
            minfo->bytecode_types |= kind & LREG_DOUBLE1_TYPE ? BYTECODE_TYPES_DOUBLE : BYTECODE_TYPES_FLOAT;
        }
        note_depths();
        return JIT_SUCCESS_RETURN;
    }

    // Pushes a value of `kind` (LONG1 or DOUBLE1 push both of their entries).
    int push_value(uint32_t kind, intptr_t index, CattrT *origin)
    {
        if (kind == 0)
            return JIT_SUCCESS_RETURN;
        if (push(kind, index, origin) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        if (kind == LREG_LONG1_TYPE)
            return push(LREG_LONG2_TYPE, index, origin);
        if (kind == LREG_DOUBLE1_TYPE)
            return push(LREG_DOUBLE2_TYPE, index, origin);
        return JIT_SUCCESS_RETURN;
    }

    // Pops n entries that must hold exactly ni int and nf fp registers (ni or nf < 0: any).
    int pop(int n, int ni, int nf)
    {
        if (n < 0 || n > tsi)
            return JIT_FAIL_RETURN;
        int ci = 0, cf = 0;
        for (int k = tsi - n; k < tsi; k++) {
            if (is_intclass(ts[k].attrib))
                ci++;
            else if (is_fpreg_kind(ts[k].attrib))
                cf++;
        }
        if ((ni >= 0 && ci != ni) || (nf >= 0 && cf != nf) || ci > isi || cf > fsi)
            return JIT_FAIL_RETURN;
        tsi -= n;
        isi -= ci;
        fsi -= cf;
        note_depths();
        return JIT_SUCCESS_RETURN;
    }

    void pop_all()
    {
        tsi = isi = fsi = 0;
        note_depths();
    }

    stackinfo *top(int k) { return &ts[tsi - 1 - k]; }   // k = 0 the top entry

    // Local marks: a read or write of local `k` with `kind`; `first` the first-access bit. A
    // write ends what the block knew of the local's null check: the new value is unchecked.
    void mark_local(uint32_t k, uint32_t kind, uint32_t rw, uint32_t first)
    {
        if (k >= nlocals)
            return;
        if (btbl != nullptr) {
            localvarinfo *l = &btbl[k];
            if (rw & LVAR_WRITTEN)
                l->attrib &= ~LVAR_NULLCHECKED;
            l->attrib |= kind | rw;
            if ((l->attrib & (LVAR_READ_FIRST | LVAR_WRITTEN_FIRST)) == 0)
                l->attrib |= first;
        }
        if (mtbl != nullptr)
            mtbl[k].attrib |= kind | rw;
    }
    void read_local(uint32_t k, uint32_t kind)
    {
        if (kind == LREG_LONG1_TYPE || kind == LREG_DOUBLE1_TYPE) {
            mark_local(k, kind, LVAR_READ, LVAR_READ_FIRST);
            mark_local(k + 1, kind << 1, LVAR_READ, LVAR_READ_FIRST);
        } else
            mark_local(k, kind, LVAR_READ, LVAR_READ_FIRST);
    }
    void write_local(uint32_t k, uint32_t kind)
    {
        if (kind == LREG_LONG1_TYPE || kind == LREG_DOUBLE1_TYPE) {
            mark_local(k, kind, LVAR_WRITTEN, LVAR_WRITTEN_FIRST);
            mark_local(k + 1, kind << 1, LVAR_WRITTEN, LVAR_WRITTEN_FIRST);
        } else
            mark_local(k, kind, LVAR_WRITTEN, LVAR_WRITTEN_FIRST);
    }
    void method_mark(uint32_t k, uint32_t bits)
    {
        if (mtbl != nullptr && k < nlocals)
            mtbl[k].attrib |= bits;
    }

    // What every store does besides its marks: stacked references lose their link to the
    // written locals, and a flagged store outside plain loop blocks marks them.
    void unlink_stacked_refs(uint32_t k, int nslots)
    {
        for (int e = 0; e < tsi; e++) {
            if ((ts[e].attrib & LREG_REF_TYPE) && ts[e].index >= (intptr_t)k && ts[e].index < (intptr_t)k + nslots)
                ts[e].index = -1;
        }
    }
    void store_rules(uint32_t k, int nslots)
    {
        unlink_stacked_refs(k, nslots);
        bool plain_loop = (bb->attr & BBATTR_WITHIN_LOOP) && !(bb->attr & BBATTR_NOT_PLAIN_LOOP);
        if ((ca->u.h.idx2 & 0x2) && !plain_loop) {
            for (int s = 0; s < nslots; s++) {
                if (k + s >= nlocals)
                    continue;
                if (btbl != nullptr)
                    btbl[k + s].attrib |= LVAR_FLAGGED_STORE;
                method_mark(k + s, LVAR_FLAGGED_STORE);
            }
        }
    }

    void constant(uint32_t ctype, intptr_t value)
    {
        nbc = put_const_tbl(minfo, nbc, bct, ctype, value, 1, bbidx);
        nmc = put_const_tbl(minfo, nmc, mct, ctype, value, 1, bbidx);
    }

    void class_init_test(ClassClass *cb)
    {
        if (!class_is_initialized(cb))
            minfo->bytecode_types |= BYTECODE_TYPES_UNINIT_CLASS;
    }
    ClassClass *cp_class(uint32_t index)
    {
        MethodBlock *mb = bb->mb != nullptr ? bb->mb : minfo->mb;
        ClassClass *cb = mb != nullptr ? mb->member.clazz : nullptr;
        if (cb == nullptr || cb->constantpool == nullptr || index >= cb->constantpool_count)
            return nullptr;
        return cb->constantpool[index].clazz;
    }
    void class_init_for_new()
    {
        if (ca->attr & CATTR_UNRESOLVED) {
            minfo->bytecode_types |= BYTECODE_TYPES_UNINIT_CLASS;
            return;
        }
        uint32_t u = ca->u.h.idx1;
        class_init_test(Get_OPC(ca) == OPC_NEW && u == 0 ? reinterpret_cast<ClassClass *>(ca->e.ext_attr)
                                                          : cp_class(u));
    }
    void class_init_for_static()
    {
        if (ca->attr & CATTR_UNRESOLVED)
            return;
        uint32_t u = ca->u.h.idx1;
        if (u == 0)
            class_init_test(ca->u2.fb != nullptr ? ca->u2.fb->clazz : nullptr);
        else
            class_init_test(cp_class(u));
    }

    // The null-check knowledge of a reference linked to local k passed to an access.
    void base_tested_by_local(uint32_t k)
    {
        if (btbl == nullptr || k >= nlocals)
            return;
        if ((btbl[k].attrib & LVAR_NULLCHECKED) || _Is_Array_Base_Tested(slot))
            _Set_Array_Base_Tested(slot);
        btbl[k].attrib |= LVAR_NULLCHECKED;
    }

    // The reference below the operands of an access keeps its origin and local link only when
    // it was pushed in this block.
    void localize(stackinfo *ref)
    {
        if (!in_block(ref->org_pc)) {
            ref->index = -1;
            ref->org_pc = NO_ORG_PC;
        }
    }

    int array_rules(int ref_pos, int index_pos)
    {
        uint32_t opc = Get_OPC(ca);
        stackinfo *ref = top(ref_pos);
        localize(ref);
        if (is_string && (opc == OPC_IALOAD || opc == OPC_IASTORE) && ca->u.h.idx1 == 5)
            _Set_Array_Index_Tested(slot);
        if ((ref->attrib & LREG_REF_TYPE) && ref->index >= 0) {
            uint32_t k = (uint32_t)ref->index;
            TRACE_CHECK(ref->org_pc != NO_ORG_PC);
            (*ref->org_pc)->attr |= CATTR_ACCESSED_BASE;
            if (opc != OPC_ARRAYLENGTH && opc != OPC_SYNCLINK_ST)
                (*ref->org_pc)->attr |= CATTR_ACCESSED_ARRAY;
            if (k < nlocals) {
                bool fp = opc != OPC_AASTORE && !_Is_Array_Index_Tested(slot);
                for (localvarinfo *t : {btbl, mtbl}) {
                    if (t == nullptr)
                        continue;
                    t[k].attrib |= LVAR_ARRAY_ACCESS;
                    t[nlocals + k].attrib |= LVAR_ARRAY_ACCESS;
                    t[nlocals + k].count++;
                    if (fp)
                        t[nlocals + k].fpcount++;
                }
                base_tested_by_local(k);
            }
        }
        if (index_pos < 0)
            return JIT_SUCCESS_RETURN;
        stackinfo *ix = top(index_pos);
        switch (opc) {
        case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD:
            if (ref->org_pc != NO_ORG_PC && ix->org_pc != NO_ORG_PC) {
                _Set_Array_Base_Target(ref->org_pc);
                _Set_Array_Index_Target(ix->org_pc);
            }
            break;
        case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE:
            if (ref->org_pc != NO_ORG_PC && ix->org_pc != NO_ORG_PC && _Is_Array_Base_Target(ref->org_pc) &&
                _Is_Array_Index_Target(ix->org_pc))
                _Set_Array_Base_Index_Tested(slot);
            break;
        default:
            break;
        }
        return JIT_SUCCESS_RETURN;
    }

    int field_rules(int ref_pos)
    {
        stackinfo *ref = top(ref_pos);
        localize(ref);
        if ((ref->attrib & LREG_REF_TYPE) && ref->index >= 0) {
            uint32_t k = (uint32_t)ref->index;
            TRACE_CHECK(ref->org_pc != NO_ORG_PC);
            (*ref->org_pc)->attr |= CATTR_ACCESSED_BASE;
            if (k < nlocals) {
                for (localvarinfo *t : {btbl, mtbl}) {
                    if (t == nullptr)
                        continue;
                    t[k].attrib |= LVAR_OBJ_ACCESS;
                    t[nlocals + k].attrib |= LVAR_OBJ_ACCESS;
                    t[nlocals + k].count++;
                }
                base_tested_by_local(k);
            }
        }
        return JIT_SUCCESS_RETURN;
    }

    void count_invoke()
    {
        minfo->n_invoke++;
        bb->n_invoke++;
        uint32_t nib = Get_INVOKE_OP(ca);
        if (nib == 0xA || nib == 0xB)
            minfo->n_invokeinterf++;
        if (!(bb->ext_attr & BBEXT_RARE_PATH))
            minfo->n_invoke_nonrare++;
    }

    void stop_over()
    {
        for (int e = 0; e < tsi; e++)
            if (ts[e].attrib == LREG_REF_TYPE)
                ts[e].index = -1;
    }

    // Marks the fp registers that hold doubles after a rearrangement.
    void mark_doubles()
    {
        int f = 0;
        for (int e = 0; e < tsi; e++) {
            if (ts[e].attrib & LREG_DOUBLE1_TYPE)
                wdv[f] = 1;
            if (is_fpreg_kind(ts[e].attrib))
                f++;
        }
    }

    // Tracing one instruction: step() hands it to the family of its opcode; a family answers
    // STEP_NOT_MINE for the opcodes of the others.
    static constexpr int STEP_NOT_MINE = -1;
    int step();
    int step_locals(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm);
    int step_operations(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm);
    int step_memory(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm);
    int step_objects_and_calls(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm);
    int step_conversions_and_shuffles(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm);
    int shuffle(uint32_t opc);
    int invoke(uint32_t result_kind);
    int jsr();
    int popn();
};

bool cat1(const stackinfo *e) { return !is_cat2_kind(e->attrib); }
bool pair(const stackinfo *upper, const stackinfo *deeper)
{
    return (upper->attrib == LREG_LONG2_TYPE && deeper->attrib == LREG_LONG1_TYPE) ||
           (upper->attrib == LREG_DOUBLE2_TYPE && deeper->attrib == LREG_DOUBLE1_TYPE);
}

// The registers and kind codes of a group of entries (deeper first).
void group_info(const stackinfo *g, int n, uint32_t *ni, uint32_t *nf, uint32_t *codes)
{
    *ni = *nf = *codes = 0;
    for (int k = 0; k < n; k++) {
        if (is_intclass(g[k].attrib))
            (*ni)++;
        else if (is_fpreg_kind(g[k].attrib))
            (*nf)++;
        *codes = (*codes << 4) | shuffle_kind_code(g[k].attrib);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Constants and stack maps

int16_t put_const_tbl(MinfoT *minfo, int16_t n_const, const_info *const_tbl, uint32_t const_type,
                      intptr_t const_value, int32_t cost, int32_t bbidx)
{
    (void)minfo;
    if (const_tbl == nullptr)
        return n_const;
    for (int k = 0; k < n_const; k++) {
        if (const_tbl[k].attrib == const_type && const_tbl[k].value == const_value) {
            const_tbl[k].count += cost;
            return n_const;
        }
    }
    if (n_const >= N_CONST_TBL)
        return n_const;
    const_tbl[n_const] = {const_type, cost, const_value, bbidx};
    return (int16_t)(n_const + 1);
}

stackmapT AllocStackmap(MinfoT *minfo, CattrT *code_attr_ptr, int32_t trace_stack_index)
{
    (void)code_attr_ptr;
    size_t size = sizeof(stackmap) * (size_t)(trace_stack_index + 1);
    stackmapT map = static_cast<stackmapT>(jit_wmem_alloc(FALSE, minfo->wsid, size));
    if (map == nullptr)
        return nullptr;
    memset(map, 0, size);
    map[0].u.n = (unsigned)trace_stack_index;
    return map;
}

// The stack map of a call or throw: every entry from the bottom with its kind and origin, and
// the value range of int constants and of int loads that know theirs.
static JIT_Result_type create_stack_save(MinfoT *minfo, CattrT *code_attr_ptr, stackinfo *trace_stack,
                                         int32_t trace_stack_index)
{
    if (trace_stack_index == 0) {
        (*code_attr_ptr)->e.ext_attr = 0;
        return JIT_SUCCESS_RETURN;
    }
    stackmapT map = AllocStackmap(minfo, code_attr_ptr, trace_stack_index);
    if (map == nullptr)
        return JIT_FAIL_RETURN;
    for (int k = 0; k < trace_stack_index; k++) {
        const stackinfo *e = &trace_stack[k];
        map[k + 1].type = e->attrib;
        map[k + 1].cattr = e->org_pc;
        if (!(e->attrib & LREG_INT_TYPE) || e->org_pc == NO_ORG_PC)
            continue;
        CattrT o = *e->org_pc;
        int32_t lo, hi;
        if (Get_OPC(o) == OPC_ICONST) {
            lo = hi = (int32_t)o->q.uraquad.reserved3.imm32;
        } else if (Get_OPC(o) == OPC_ILOAD && (o->attr & 0x80000000u)) {
            lo = o->e.minval;
            hi = o->u2.maxval;
            if (lo == INT32_MIN && hi == INT32_MAX)
                continue;
        } else
            continue;
        stackmap_infoT *r = static_cast<stackmap_infoT *>(jit_wmem_zalloc(minfo->wsid, sizeof(stackmap_infoT)));
        if (r == nullptr)
            return JIT_FAIL_RETURN;
        r->tag = STMINFO_TAG_RANGE;
        r->u.minval = lo;
        r->u2.maxval = hi;
        map[k + 1].u.info = r;
    }
    (*code_attr_ptr)->e.ext_attr = reinterpret_cast<uintptr_t>(map);
    return JIT_SUCCESS_RETURN;
}

// The map of a call that takes the whole stack: every entry from the top down, kind and origin.
static JIT_Result_type flush_trace_stack(MinfoT *minfo, stackinfo *trace_stack, int32_t trace_stack_index,
                                         CattrT *code_attr_entry)
{
    CattrT ca = *code_attr_entry;
    ca->q.uraquad.d6.d6s.int_out_reg = -1;
    ca->q.uraquad.u1.s1.d13.d13s.fp_out_reg = -1;
    if (trace_stack_index == 0) {
        ca->e.ext_attr = 0;
        return JIT_SUCCESS_RETURN;
    }
    stackmapT map = AllocStackmap(minfo, code_attr_entry, trace_stack_index);
    if (map == nullptr)
        return JIT_FAIL_RETURN;
    for (int k = 0; k < trace_stack_index; k++) {
        const stackinfo *e = &trace_stack[trace_stack_index - 1 - k];
        map[k + 1].type = e->attrib;
        map[k + 1].cattr = e->org_pc;
    }
    ca->e.ext_attr = reinterpret_cast<uintptr_t>(map);
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Tracing of one instruction

int tracer::invoke(uint32_t result_kind)
{
    count_invoke();
    if (optionsSet.debug && queryOption("stack_regs") && dump_trace_stack(minfo, ts, tsi) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    if (create_stack_save(minfo, slot, ts, tsi) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    int n = ca->u.h.idx2 & 0xFF;
    TRACE_CHECK(n <= tsi);
    uint32_t nib = Get_INVOKE_OP(ca);
    for (int k = tsi - n; k < tsi; k++) {
        if ((ts[k].attrib & LREG_REF_TYPE) && ts[k].org_pc != NO_ORG_PC)
            (*ts[k].org_pc)->attr |= CATTR_CALL_ARGUMENT;
    }
    if (n > 0 && nib != 1 && nib != 2) {
        stackinfo *recv = &ts[tsi - n];
        if ((recv->attrib & LREG_REF_TYPE) && recv->index >= 0)
            base_tested_by_local((uint32_t)recv->index);
    }
    if (pop(n, -1, -1) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    stop_over();
    return push_value(result_kind, -1, slot);
}

int tracer::jsr()
{
    if (push(LREG_REF_TYPE, -1, slot) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    uint32_t j = (uint32_t)ca->u.sindex;
    TRACE_CHECK(minfo->jsr_entry != nullptr && j < (uint32_t)minfo->n_jsr_entry);
    jsrinformation *ji = &minfo->jsr_entry[j];
    if (ji->attr & JSRATTR_BODY_REACHED)
        return JIT_SUCCESS_RETURN;
    if (ji->visit_flag != 0 && ji->n_dfs_list > 0) {
        // The exit shape of the body holds for the stack the body was traced with.
        const BBattrT *entry = bbt[ji->dfs_list[0]];
        TRACE_CHECK(entry->entry_trace_stack_index == tsi && entry->entry_int_stack_index == isi &&
                    entry->entry_fp_stack_index == fsi);
    }
    if (pass_jsr_trace(minfo, minfo->jsr_entry, (int32_t)j, ts, tsi, isi, fsi) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    int from = tsi - ji->jsr_n_pop_trace;
    TRACE_CHECK(from >= 0 && ji->jsr_trace_stack_index <= (int)minfo->maxstack);
    for (int k = from; k < ji->jsr_trace_stack_index; k++)
        ts[k] = {LREG_INT_TYPE, -1, slot, {nullptr}};
    tsi = ji->jsr_trace_stack_index;
    isi = ji->jsr_int_stack_index;
    fsi = ji->jsr_fp_stack_index;
    TRACE_CHECK(tsi >= 0 && isi >= 0 && fsi >= 0);
    note_depths();
    return JIT_SUCCESS_RETURN;
}

int tracer::popn()
{
    int n = ca->u.h.idx1;
    TRACE_CHECK(n >= 1 && tsi - 1 >= n - 1);
    stackinfo *deep = &ts[tsi - n];
    if (Get_OTHERS_OP(ca) != 0) {
        localize(deep);
        if ((deep->attrib & LREG_REF_TYPE) && deep->index >= 0) {
            TRACE_CHECK(deep->org_pc != NO_ORG_PC);
            base_tested_by_local((uint32_t)deep->index);
        }
    }
    if (_Is_Array_Base_Tested(slot) && n == 1 && deep->org_pc != NO_ORG_PC && deep->org_pc + 1 == slot &&
        in_block(deep->org_pc)) {
        CattrT prev = *deep->org_pc;
        if (Get_OPC(prev) == OPC_ALOAD || Get_OPC(prev) == OPC_DUP) {
            for (CattrT c : {prev, ca}) {
                c->attr = (c->attr & ~0xF00FFu) | ((uint32_t)OTHERS_OP_NOP << 16);
                c->e.ext_attr = 0;
                c->u.index = 0;
                c->u2.fb = nullptr;
            }
        }
    }
    return pop(n, -1, -1);
}

int tracer::shuffle(uint32_t opc)
{
    int ncopy, nunder;
    switch (opc) {
    case OPC_DUP: ncopy = 1; nunder = 0; break;
    case OPC_DUP_X1: ncopy = 1; nunder = 1; break;
    case OPC_DUP_X2: ncopy = 1; nunder = 2; break;
    case OPC_DUP2: ncopy = 2; nunder = 0; break;
    case OPC_DUP2_X1: ncopy = 2; nunder = 1; break;
    case OPC_DUP2_X2: ncopy = 2; nunder = 2; break;
    default: ncopy = 2; nunder = 0; break;   // swap
    }
    int involved = ncopy + nunder;
    TRACE_CHECK(tsi - 1 >= involved - 1);
    stackinfo *g = &ts[tsi - involved];   // under group then copied group, deeper first
    // Shapes: one-slot values stand alone, two-slot values as their pair.
    if (ncopy == 1 || opc == OPC_SWAP) {
        for (int k = involved - ncopy; k < involved; k++)
            TRACE_CHECK(cat1(&g[k]));
    } else {
        TRACE_CHECK((cat1(&g[involved - 1]) && cat1(&g[involved - 2])) || pair(&g[involved - 1], &g[involved - 2]));
    }
    if (opc == OPC_SWAP)
        TRACE_CHECK(cat1(&g[0]));
    if (nunder == 1)
        TRACE_CHECK(cat1(&g[0]));
    if (nunder == 2)
        TRACE_CHECK((cat1(&g[0]) && cat1(&g[1])) || pair(&g[1], &g[0]));

    for (int k = 0; k < involved; k++)
        if (g[k].attrib == LREG_REF_TYPE)
            g[k].index = -1;

    uint32_t ci, cf, ccodes, ui, uf, ucodes;
    group_info(g + nunder, ncopy, &ci, &cf, &ccodes);
    group_info(g, nunder, &ui, &uf, &ucodes);
    uint32_t word;
    if (opc == OPC_SWAP) {
        word = ccodes << 16;
        stackinfo t = g[0];
        g[0] = g[1];
        g[1] = t;
        ca->e.ext_attr = word;
        return JIT_SUCCESS_RETURN;
    }
    word = ((ci + ui) & 0xFF) | (((cf + uf) & 0xFF) << 8) | (ccodes << 16) | (ucodes << 24);
    if (room(ncopy) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    stackinfo copy[2] = {g[nunder], g[nunder + (ncopy - 1)]};
    stackinfo under[2] = {g[0], g[nunder > 1 ? 1 : 0]};
    int p = 0;
    for (int k = 0; k < ncopy; k++)
        g[p++] = copy[k];
    for (int k = 0; k < nunder; k++)
        g[p++] = under[k];
    for (int k = 0; k < ncopy; k++)
        g[p++] = copy[k];
    tsi += ncopy;
    isi += ci;
    fsi += cf;
    note_depths();
    mark_doubles();
    ca->e.ext_attr = word;
    return JIT_SUCCESS_RETURN;
}

// The method's pseudo instructions, local loads, constants and local stores.
int tracer::step_locals(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm)
{
    (void)nib;
    (void)u;
    (void)imm;
    int r = JIT_SUCCESS_RETURN;
    switch (opc) {
    case OPC_OTHER:
        switch (nib) {
        case 1:
            if (nonstatic_sync)
                read_local(0, LREG_REF_TYPE);
            break;
        case 2: read_local(u, LREG_REF_TYPE); break;
        case 3: minfo->bytecode_types |= BYTECODE_TYPES_UNINIT_CLASS; break;
        case 4: case 5: break;
        default: TRACE_CHECK(0);
        }
        break;
    // local loads
    case OPC_ILOAD: read_local(u, LREG_INT_TYPE); r = push(LREG_INT_TYPE, u, slot); break;
    case OPC_ALOAD:
    case OPC_ELOAD_ST: read_local(u, LREG_REF_TYPE); r = push(LREG_REF_TYPE, u, slot); break;
    case OPC_FLOAD: read_local(u, LREG_FLOAT_TYPE); r = push(LREG_FLOAT_TYPE, u, slot); break;
    case OPC_LLOAD: read_local(u, LREG_LONG1_TYPE); r = push_value(LREG_LONG1_TYPE, u, slot); break;
    case OPC_DLOAD: read_local(u, LREG_DOUBLE1_TYPE); r = push_value(LREG_DOUBLE1_TYPE, u, slot); break;
    // constants
    case OPC_ICONST: constant(LREG_INT_TYPE, imm); r = push(LREG_INT_TYPE, imm, slot); break;
    case OPC_ACONST: constant(LREG_INT_TYPE, imm); r = push(LREG_REF_TYPE, -1, slot); break;
    case OPC_LCONST: constant(LREG_LONG1_TYPE, imm); r = push_value(LREG_LONG1_TYPE, imm, slot); break;
    case OPC_FCONST: constant(LREG_FLOAT_TYPE, imm); r = push(LREG_FLOAT_TYPE, imm, slot); break;
    case OPC_DCONST: constant(LREG_DOUBLE1_TYPE, imm); r = push_value(LREG_DOUBLE1_TYPE, imm, slot); break;
    case OPC_SCONST:
        if (ca->attr & CATTR_UNRESOLVED)
            class_init_test(lumora_classJavaLangString != nullptr ? *lumora_classJavaLangString : nullptr);
        else
            constant(0x10, imm);
        r = push(LREG_REF_TYPE, -1, slot);
        break;
    // local stores
    case OPC_ISTORE: {
        TRACE_CHECK(tsi >= 1);
        const stackinfo *v = top(0);
        bool nonbool = true;
        if (v->org_pc != NO_ORG_PC) {
            CattrT o = *v->org_pc;
            switch (Get_OPC(o)) {
            case OPC_ICONST: {
                int32_t c = (int32_t)o->q.uraquad.reserved3.imm32;
                nonbool = c != 0 && c != 1;
                break;
            }
            case OPC_ILOAD: {
                uint32_t s = o->u.h.idx1;
                nonbool = mtbl != nullptr && s < nlocals && (mtbl[s].attrib & LVAR_NONBOOLEAN) && s != u;
                break;
            }
            case OPC_IOP1:
                nonbool = !(o->u.h.idx1 == 0x2E || o->u.h.idx1 == 0x18);
                break;
            default:
                break;
            }
        }
        if (nonbool)
            method_mark(u, LVAR_NONBOOLEAN);
        r = pop(1, 1, 0);
        write_local(u, LREG_INT_TYPE);
        store_rules(u, 1);
        break;
    }
    case OPC_ASTORE:
        TRACE_CHECK(tsi >= 1 && (top(0)->attrib == LREG_REF_TYPE || top(0)->attrib == (LREG_REF_TYPE | LREG_OBJ_TYPE) ||
                                 top(0)->attrib == (LREG_REF_TYPE | LREG_ARRAY_TYPE)));
        r = pop(1, 1, 0);
        write_local(u, LREG_REF_TYPE);
        store_rules(u, 1);
        break;
    case OPC_FSTORE: r = pop(1, 0, 1); write_local(u, LREG_FLOAT_TYPE); store_rules(u, 1); break;
    case OPC_LSTORE: r = pop(2, 2, 0); write_local(u, LREG_LONG1_TYPE); store_rules(u, 2); break;
    case OPC_DSTORE: r = pop(2, 0, 1); write_local(u, LREG_DOUBLE1_TYPE); store_rules(u, 2); break;
    case OPC_ESTORE_ST: r = pop(1, 1, 0); write_local(u, LREG_REF_TYPE); break;
    case OPC_IINC:
        mark_local(u, LREG_INT_TYPE, LVAR_READ | LVAR_WRITTEN, LVAR_READ_FIRST);
        method_mark(u, LVAR_NONBOOLEAN);
        break;
    case OPC_XSTORE_ST: {
        uint32_t kind = nibble_kind(nib);
        TRACE_CHECK(kind != 0);
        int nslots = (kind == LREG_LONG1_TYPE || kind == LREG_DOUBLE1_TYPE) ? 2 : 1;
        for (int s = 0; s < nslots; s++)
            mark_local(u + s, s == 0 ? kind : kind << 1, LVAR_READ | LVAR_WRITTEN, LVAR_WRITTEN_FIRST);
        store_rules(u, nslots);
        break;
    }
    // A monitor pair's two locals are numbered by idx2 (idx1 is the pair's sync id), and idx2
    // carries no store flags.
    case OPC_SYNCENTER_ST:
        write_local(ca->u.h.idx2, LREG_LONG1_TYPE);
        unlink_stacked_refs(ca->u.h.idx2, 2);
        break;
    case OPC_SYNCEXIT_ST: read_local(ca->u.h.idx2, LREG_LONG1_TYPE); break;
    default:
        return STEP_NOT_MINE;
    }
    return r;
}

// Operations.
int tracer::step_operations(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm)
{
    (void)nib;
    (void)u;
    (void)imm;
    int r = JIT_SUCCESS_RETURN;
    switch (opc) {
    // operations
    case OPC_IOP2: r = pop(2, 2, 0); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    case OPC_IOP1: r = pop(1, 1, 0); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    case OPC_LOP2: r = pop(4, 4, 0); if (!r) r = push_value(LREG_LONG1_TYPE, -1, slot); break;
    case OPC_LSHIFT: r = pop(3, 3, 0); if (!r) r = push_value(LREG_LONG1_TYPE, -1, slot); break;
    case OPC_LOP1: r = pop(2, 2, 0); if (!r) r = push_value(LREG_LONG1_TYPE, -1, slot); break;
    case OPC_FOP2: r = pop(2, 0, 2); if (!r) r = push(LREG_FLOAT_TYPE, -1, slot); break;
    case OPC_FOP1: r = pop(1, 0, 1); if (!r) r = push(LREG_FLOAT_TYPE, -1, slot); break;
    case OPC_DOP2: r = pop(4, 0, 2); if (!r) r = push_value(LREG_DOUBLE1_TYPE, -1, slot); break;
    case OPC_DOP1:
        if (u == 0x1F || u == 0x20) {
            // the operation needs room for one more double
            TRACE_CHECK(room(2) == JIT_SUCCESS_RETURN);
            if (fsi + 1 > max_f)
                max_f = (int16_t)(fsi + 1);
        }
        r = pop(2, 0, 1);
        if (!r)
            r = push_value(LREG_DOUBLE1_TYPE, -1, slot);
        break;
    case OPC_LCMP: r = pop(4, 4, 0); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    case OPC_FCMP: r = pop(2, 0, 2); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    case OPC_DCMP: r = pop(4, 0, 2); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    case OPC_ICMP1: case OPC_ACMP1: case OPC_SWITCH: case OPC_MONITOR: r = pop(1, 1, 0); break;
    case OPC_ICMP2: case OPC_ACMP2: r = pop(2, 2, 0); break;
    default:
        return STEP_NOT_MINE;
    }
    return r;
}

// Arrays, fields and statics.
int tracer::step_memory(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm)
{
    (void)nib;
    (void)u;
    (void)imm;
    int r = JIT_SUCCESS_RETURN;
    switch (opc) {
    // arrays
    case OPC_IALOAD: case OPC_AALOAD: case OPC_FALOAD: case OPC_LALOAD: case OPC_DALOAD: case OPC_EALOAD_ST: {
        TRACE_CHECK(tsi >= 2);
        if ((r = array_rules(1, 0)) != 0)
            break;
        r = pop(2, 2, 0);
        if (r)
            break;
        uint32_t kind = opc == OPC_IALOAD ? LREG_INT_TYPE
                        : opc == OPC_FALOAD ? LREG_FLOAT_TYPE
                        : opc == OPC_LALOAD ? LREG_LONG1_TYPE
                        : opc == OPC_DALOAD ? LREG_DOUBLE1_TYPE
                                            : LREG_REF_TYPE;
        r = push_value(kind, -1, slot);
        break;
    }
    case OPC_ARRAYLENGTH:
        TRACE_CHECK(tsi >= 1);
        if ((r = array_rules(0, -1)) != 0)
            break;
        r = pop(1, 1, 0);
        if (!r)
            r = push(LREG_INT_TYPE, -1, slot);
        break;
    case OPC_IASTORE: case OPC_AASTORE: case OPC_SYNCLINK_ST:
        TRACE_CHECK(tsi >= 3);
        if ((r = array_rules(2, 1)) == 0)
            r = pop(3, 3, 0);
        break;
    case OPC_FASTORE:
        TRACE_CHECK(tsi >= 3);
        if ((r = array_rules(2, 1)) == 0)
            r = pop(3, 2, 1);
        break;
    case OPC_LASTORE:
        TRACE_CHECK(tsi >= 4);
        if ((r = array_rules(3, 2)) == 0)
            r = pop(4, 4, 0);
        break;
    case OPC_DASTORE:
        TRACE_CHECK(tsi >= 4);
        if ((r = array_rules(3, 2)) == 0)
            r = pop(4, 2, 1);
        break;
    // fields
    case OPC_IGETFIELD: case OPC_AGETFIELD: case OPC_FGETFIELD: case OPC_LGETFIELD: case OPC_DGETFIELD: {
        TRACE_CHECK(tsi >= 1);
        if ((r = field_rules(0)) != 0 || (r = pop(1, 1, 0)) != 0)
            break;
        static const uint32_t kinds[5] = {LREG_INT_TYPE, LREG_LONG1_TYPE, LREG_FLOAT_TYPE, LREG_DOUBLE1_TYPE,
                                          LREG_REF_TYPE};
        r = push_value(kinds[opc - OPC_IGETFIELD], -1, slot);
        break;
    }
    case OPC_IPUTFIELD: case OPC_APUTFIELD:
        TRACE_CHECK(tsi >= 2);
        if ((r = field_rules(1)) == 0)
            r = pop(2, 2, 0);
        break;
    case OPC_FPUTFIELD:
        TRACE_CHECK(tsi >= 2);
        if ((r = field_rules(1)) == 0)
            r = pop(2, 1, 1);
        break;
    case OPC_LPUTFIELD:
        TRACE_CHECK(tsi >= 3);
        if ((r = field_rules(2)) == 0)
            r = pop(3, 3, 0);
        break;
    case OPC_DPUTFIELD:
        TRACE_CHECK(tsi >= 3);
        if ((r = field_rules(2)) == 0)
            r = pop(3, 1, 1);
        break;
    // statics
    case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: case OPC_AGETSTATIC: {
        class_init_for_static();
        static const uint32_t kinds[5] = {LREG_INT_TYPE, LREG_LONG1_TYPE, LREG_FLOAT_TYPE, LREG_DOUBLE1_TYPE,
                                          LREG_REF_TYPE};
        r = push_value(kinds[opc - OPC_IGETSTATIC], -1, slot);
        break;
    }
    case OPC_IPUTSTATIC: case OPC_APUTSTATIC: class_init_for_static(); r = pop(1, 1, 0); break;
    case OPC_FPUTSTATIC: class_init_for_static(); r = pop(1, 0, 1); break;
    case OPC_LPUTSTATIC: class_init_for_static(); r = pop(2, 2, 0); break;
    case OPC_DPUTSTATIC: class_init_for_static(); r = pop(2, 0, 1); break;
    default:
        return STEP_NOT_MINE;
    }
    return r;
}

// Returns, local references, allocation and type checks, invocations.
int tracer::step_objects_and_calls(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm)
{
    (void)nib;
    (void)u;
    (void)imm;
    int r = JIT_SUCCESS_RETURN;
    switch (opc) {
    // returns
    case OPC_IRETURN: case OPC_LRETURN: case OPC_FRETURN: case OPC_DRETURN: case OPC_ARETURN: {
        if (nonstatic_sync)
            read_local(0, LREG_REF_TYPE);
        pop_all();
        static const uint32_t kinds[5] = {LREG_INT_TYPE, LREG_LONG1_TYPE, LREG_FLOAT_TYPE, LREG_DOUBLE1_TYPE,
                                          LREG_REF_TYPE};
        r = push_value(kinds[opc - OPC_IRETURN], -1, slot);
        break;
    }
    // local references
    case OPC_ELEMLOAD_ST: {
        uint32_t kind = nibble_kind(nib);
        TRACE_CHECK(kind != 0);
        read_local(u, LREG_REF_TYPE);
        r = push_value(kind, -1, slot);
        break;
    }
    case OPC_ELEMSTORE_ST: {
        uint32_t kind = nibble_kind(nib);
        TRACE_CHECK(kind != 0);
        read_local(u, LREG_REF_TYPE);
        if (kind == LREG_LONG1_TYPE)
            r = pop(2, 2, 0);
        else if (kind == LREG_DOUBLE1_TYPE)
            r = pop(2, 0, 1);
        else
            r = pop(1, kind == LREG_FLOAT_TYPE ? 0 : 1, kind == LREG_FLOAT_TYPE ? 1 : 0);
        break;
    }
    // allocation and type checks
    case OPC_NEW: class_init_for_new(); r = push(LREG_REF_TYPE | LREG_OBJ_TYPE, -1, slot); break;
    case OPC_NEWARRAY:
        r = pop(1, 1, 0);
        if (!r)
            r = push(LREG_REF_TYPE | LREG_ARRAY_TYPE, -1, slot);
        break;
    case OPC_ANEWARRAY:
        class_init_for_new();
        r = pop(1, 1, 0);
        if (!r)
            r = push(LREG_REF_TYPE | LREG_ARRAY_TYPE, -1, slot);
        break;
    case OPC_MULTIANEWARRAY: {
        class_init_for_new();
        int n = ca->u.h.idx2;
        r = pop(n, n, 0);
        if (!r)
            r = push(LREG_REF_TYPE | LREG_ARRAY_TYPE, -1, slot);
        break;
    }
    case OPC_CHECKCAST: r = pop(1, 1, 0); if (!r) r = push(LREG_REF_TYPE, -1, slot); break;
    case OPC_INSTANCEOF: r = pop(1, 1, 0); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    // invocations
    case OPC_IINVOKE: r = invoke(LREG_INT_TYPE); break;
    case OPC_LINVOKE: r = invoke(LREG_LONG1_TYPE); break;
    case OPC_FINVOKE: r = invoke(LREG_FLOAT_TYPE); break;
    case OPC_DINVOKE: r = invoke(LREG_DOUBLE1_TYPE); break;
    case OPC_AINVOKE: r = invoke(LREG_REF_TYPE); break;
    case OPC_VINVOKE: r = invoke(0); break;
    case OPC_ANYINVOKE:
        count_invoke();
        r = flush_trace_stack(minfo, ts, tsi, slot);
        pop_all();
        break;
    default:
        return STEP_NOT_MINE;
    }
    return r;
}

// Conversions, stack shuffles and conditional moves.
int tracer::step_conversions_and_shuffles(uint32_t opc, uint32_t nib, uint32_t u, intptr_t imm)
{
    (void)nib;
    (void)u;
    (void)imm;
    int r = JIT_SUCCESS_RETURN;
    switch (opc) {
    // conversions
    case OPC_I2L: case OPC_I2F: case OPC_I2D: case OPC_L2I: case OPC_L2F: case OPC_L2D:
    case OPC_F2I: case OPC_F2L: case OPC_F2D: case OPC_D2I: case OPC_D2L: case OPC_D2F: {
        static const uint32_t kinds[12] = {LREG_LONG1_TYPE, LREG_FLOAT_TYPE, LREG_DOUBLE1_TYPE, LREG_INT_TYPE,
                                           LREG_FLOAT_TYPE, LREG_DOUBLE1_TYPE, LREG_INT_TYPE, LREG_LONG1_TYPE,
                                           LREG_DOUBLE1_TYPE, LREG_INT_TYPE, LREG_LONG1_TYPE, LREG_FLOAT_TYPE};
        int g = (int)(opc - OPC_I2L) / 3;
        static const int pops[4][3] = {{1, 1, 0}, {2, 2, 0}, {1, 0, 1}, {2, 0, 1}};
        r = pop(pops[g][0], pops[g][1], pops[g][2]);
        if (!r)
            r = push_value(kinds[opc - OPC_I2L], -1, slot);
        break;
    }
    case OPC_LDCTABLE_ST: {
        uint32_t kind = nib == 0xA ? LREG_INT_TYPE
                        : nib == 0xB ? LREG_LONG1_TYPE
                        : nib == 6 ? LREG_FLOAT_TYPE
                        : nib == 7 ? LREG_DOUBLE1_TYPE
                                   : 0;
        TRACE_CHECK(kind != 0);
        r = pop(1, 1, 0);
        if (!r)
            r = push_value(kind, -1, slot);
        break;
    }
    // stack shuffles
    case OPC_POP: {
        TRACE_CHECK(tsi >= 1);
        uint32_t k = top(0)->attrib;
        TRACE_CHECK(k == LREG_INT_TYPE || k == LREG_REF_TYPE || k == (LREG_REF_TYPE | LREG_OBJ_TYPE) ||
                    k == (LREG_REF_TYPE | LREG_ARRAY_TYPE) || k == LREG_FLOAT_TYPE);
        r = pop(1, -1, -1);
        break;
    }
    case OPC_POP2: {
        TRACE_CHECK(tsi >= 2);
        uint32_t k1 = top(0)->attrib, k2 = top(1)->attrib;
        if (k2 == LREG_LONG1_TYPE)
            TRACE_CHECK(k1 == LREG_LONG2_TYPE);
        else if (k2 == LREG_DOUBLE1_TYPE)
            TRACE_CHECK(k1 == LREG_DOUBLE2_TYPE);
        else
            TRACE_CHECK(!is_cat2_kind(k1) && !is_cat2_kind(k2));
        r = pop(2, -1, -1);
        break;
    }
    case OPC_DUP: case OPC_DUP2: case OPC_DUP_X1: case OPC_DUP2_X1: case OPC_DUP_X2: case OPC_DUP2_X2:
    case OPC_SWAP:
        r = shuffle(opc);
        break;

    case OPC_ATHROW:
        r = create_stack_save(minfo, slot, ts, tsi);
        pop_all();
        break;
    case OPC_JSR: r = jsr(); break;
    case OPC_POPN: r = popn(); break;
    case OPC_GOTO: {
        if (nib == 0)
            break;
        TRACE_CHECK(nib <= 6 && u < (uint32_t)minfo->n_bb);
        BBattrT *base = bbt[u];
        tsi = base->entry_trace_stack_index;
        isi = base->entry_int_stack_index;
        fsi = base->entry_fp_stack_index;
        TRACE_CHECK(tsi >= 0 && isi >= 0 && fsi >= 0 && tsi <= (int)minfo->maxstack);
        note_depths();
        static const uint32_t kinds[7] = {0, 0, LREG_INT_TYPE, LREG_LONG1_TYPE, LREG_FLOAT_TYPE,
                                          LREG_DOUBLE1_TYPE, LREG_REF_TYPE};
        r = push_value(kinds[nib], -1, slot);
        break;
    }
    case OPC_CHA_PATCH_ST:
        if ((u & 0x3000) == 0x2000) {
            int n = (int)ca->e.ext_attr;
            TRACE_CHECK(n >= 0 && n <= tsi);
            int nfp = 0;
            for (int k = tsi - n; k < tsi; k++)
                if (ts[k].attrib & (LREG_FLOAT_TYPE | LREG_DOUBLE1_TYPE | LREG_DOUBLE2_TYPE))
                    nfp++;
            ca->e.ext_attr = (uintptr_t)(n - nfp);
        }
        break;
    // conditional moves
    case OPC_ICMOVE_A: case OPC_ICMOVE_I: r = pop(4, 4, 0); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    case OPC_ACMOVE_A: case OPC_ACMOVE_I: r = pop(4, 4, 0); if (!r) r = push(LREG_REF_TYPE, -1, slot); break;
    case OPC_ICMOVE_L: r = pop(6, 6, 0); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    case OPC_LCMOVE_I: r = pop(6, 6, 0); if (!r) r = push_value(LREG_LONG1_TYPE, -1, slot); break;
    case OPC_ICMOVE_F: r = pop(4, 2, 2); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    case OPC_FCMOVE_I: r = pop(4, 2, 2); if (!r) r = push(LREG_FLOAT_TYPE, -1, slot); break;
    case OPC_ICMOVE_D: r = pop(6, 2, 2); if (!r) r = push(LREG_INT_TYPE, -1, slot); break;
    case OPC_DCMOVE_I: r = pop(6, 2, 2); if (!r) r = push_value(LREG_DOUBLE1_TYPE, -1, slot); break;
    default:
        return STEP_NOT_MINE;
    }
    return r;
}

// One instruction, traced by the family of its opcode.
int tracer::step()
{
    uint32_t opc = Get_OPC(ca);
    uint32_t nib = Get_OTHERS_OP(ca);
    uint32_t u = ca->u.h.idx1;
    intptr_t imm = (intptr_t)(int32_t)ca->q.uraquad.reserved3.imm32;
    using family = int (tracer::*)(uint32_t, uint32_t, uint32_t, intptr_t);
    static const family families[] = {&tracer::step_locals, &tracer::step_operations, &tracer::step_memory,
                                      &tracer::step_objects_and_calls, &tracer::step_conversions_and_shuffles};
    for (family f : families) {
        int r = (this->*f)(opc, nib, u, imm);
        if (r != STEP_NOT_MINE)
            return r;
    }
    TRACE_CHECK(0);
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Tracing of one block

static bool method_is_nonstatic_sync(MinfoT *minfo)
{
    uint16_t acc = minfo->mb->member.access;
    return (acc & ACC_SYNCHRONIZED) && !(acc & ACC_STATIC);
}

static bool method_in_string(MinfoT *minfo)
{
    ClassClass *cb = minfo->mb->member.clazz;
    return cb != nullptr && cb->name != nullptr && strcmp(cb->name, "java/lang/String") == 0;
}

static bool is_initial_handler_image(BBattrT *h)
{
    if (h->entry_trace_stack_index != 1 || h->entry_int_stack_index != 1 || h->entry_fp_stack_index != 0 ||
        h->entry_trace_stack == nullptr)
        return false;
    const stackinfo *e = &h->entry_trace_stack[0];
    return e->attrib == LREG_REF_TYPE && e->index == -1 && e->org_pc == NO_ORG_PC && e->u.name == nullptr;
}

JIT_Result_type dump_trace_stack(MinfoT *, const stackinfo *trace_stack, int32_t trace_stack_index)
{
    for (int32_t k = 0; k < trace_stack_index; k++) {
        switch (trace_stack[k].attrib) {
        case LREG_INT_TYPE: case LREG_REF_TYPE: case LREG_REF_TYPE | LREG_OBJ_TYPE: case LREG_REF_TYPE | LREG_ARRAY_TYPE:
        case LREG_LONG1_TYPE: case LREG_LONG2_TYPE:
        case LREG_FLOAT_TYPE: case LREG_DOUBLE1_TYPE: case LREG_DOUBLE2_TYPE:
            break;
        default:
            TRACE_CHECK(0);
        }
    }
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type BB_stack_trace(MinfoT *minfo, BBattrT **BB_tbl, int32_t BB_index, int16_t *trace_stack_top,
                               int16_t *int_stack_top, int16_t *fp_stack_top, int8_t *working_double_vector,
                               stackinfo *trace_stack)
{
    tracer t{};
    t.minfo = minfo;
    t.bbt = BB_tbl;
    t.bb = BB_tbl[BB_index];
    t.bbidx = BB_index;
    t.ts = trace_stack;
    t.nonstatic_sync = method_is_nonstatic_sync(minfo);
    t.is_string = method_in_string(minfo);
    t.bb->n_invoke = 0;
    t.nlocals = minfo->nlocals;
    t.btbl = t.bb->BB_locals_tbl;
    t.mtbl = BB_tbl[0]->BB_locals_tbl;
    t.bct = t.bb->BB_const_tbl;
    t.nbc = 0;
    t.mct = BB_tbl[0]->BB_const_tbl;
    t.nmc = BB_tbl[0]->n_BB_const;
    t.wdv = working_double_vector;
    memset(working_double_vector, 0, minfo->maxstack);
    t.tsi = *trace_stack_top;
    t.isi = *int_stack_top;
    t.fsi = *fp_stack_top;
    TRACE_CHECK(t.tsi >= 0 && t.isi >= 0 && t.fsi >= 0 && t.tsi <= (int)minfo->maxstack);
    t.min_t = t.tsi;
    t.max_i = t.isi;
    t.max_f = t.fsi;

    // An inlined body inside a try region, entered with values on the stack: its handlers
    // start with those values below the exception.
    if (t.bb->cfinfo_idx != (uint32_t)-1) {
        int32_t ci = (int32_t)t.bb->cfinfo_idx;
        TRACE_CHECK(0 <= ci && ci < minfo->n_cf_chunk);
        CFinfoT *chunk = &minfo->cf_chunk_info[ci];
        if (chunk->_start_offset != -1 && chunk->_end_offset != -1 && t.tsi > 0) {
            for (int32_t h = chunk->_start_offset; h <= chunk->_end_offset; h++) {
                TRACE_CHECK(h >= 0 && h < minfo->n_exception_handler_entry);
                int32_t hb = minfo->exception_handler_table[h].handler_pc;
                TRACE_CHECK(hb > 0 && hb < minfo->n_bb - 1);
                BBattrT *hbb = BB_tbl[hb];
                if (!is_initial_handler_image(hbb))
                    continue;
                TRACE_CHECK(t.room(1) == JIT_SUCCESS_RETURN);
                memcpy(hbb->entry_trace_stack, trace_stack, sizeof(stackinfo) * t.tsi);
                hbb->entry_trace_stack[t.tsi] = {LREG_REF_TYPE, -1, NO_ORG_PC, {nullptr}};
                hbb->entry_trace_stack_index = (int16_t)(t.tsi + 1);
                hbb->entry_int_stack_index = (int16_t)(t.isi + 1);
                hbb->entry_fp_stack_index = t.fsi;
            }
        }
    }

    for (uint32_t i = 0; i < t.bb->n_code; i++) {
        t.slot = &t.bb->ca_table[i];
        t.ca = *t.slot;
        UraQuad *q = &t.ca->q.uraquad;
        q->d6.d6s.int_in_reg = (int16_t)(t.isi - 1);
        q->u1.s1.d13.d13s.fp_in_reg = (int16_t)(t.fsi - 1);
        if (t.step() != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        if (Get_OPC(t.ca) == OPC_LOP1)
            q->u1.s1.d13.d13s.fp_in_reg = -1;
        q->d6.d6s.int_out_reg = (int16_t)(t.isi - 1);
        q->u1.s1.d13.d13s.fp_out_reg = (int16_t)(t.fsi - 1);
    }

    t.bb->min_trace_stack_index = t.min_t;
    t.bb->max_int_stack_index = t.max_i;
    t.bb->max_fp_stack_index = t.max_f;
    t.bb->n_BB_const = t.nbc;
    BB_tbl[0]->n_BB_const = t.nmc;
    for (int k = 0; k < minfo->maxstack; k++)
        minfo->double_vector[k] |= working_double_vector[k];
    *trace_stack_top = t.tsi;
    *int_stack_top = t.isi;
    *fp_stack_top = t.fsi;
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Tracing of the method and of subroutine bodies

static bool has_code(const BBattrT *bb)
{
    return bb->n_code != 0 && !(bb->attr & BBATTR_UNREACHABLE_CODE);
}

// Loads the working stack from the entry image of `bb`: whole entries with one predecessor,
// only the kinds at a join.
static void load_entry_image(const BBattrT *bb, stackinfo *ts)
{
    int n = bb->entry_trace_stack_index;
    if (bb->entry_trace_stack == ts)
        return;
    for (int k = 0; k < n; k++) {
        if (bb->n_bwd_entry == 1)
            ts[k] = bb->entry_trace_stack[k];
        else
            ts[k] = {bb->entry_trace_stack[k].attrib, -1, NO_ORG_PC, {nullptr}};
    }
}

// Hands the stack after block `bb` to its successors (the pseudo terminal excepted).
static JIT_Result_type pass_to_successors(MinfoT *minfo, BBattrT **BB_tbl, BBattrT *bb, const stackinfo *ts,
                                          int16_t tsi, int16_t isi, int16_t fsi)
{
    int32_t term = minfo->n_bb - 1;
    for (int32_t s = 0; s < bb->n_fwd_entry; s++) {
        int32_t succ = bb->fwd_entry[s] < 0 ? -bb->fwd_entry[s] : bb->fwd_entry[s];
        if (succ == term)
            continue;
        if (succ <= 0 || succ >= term)
            return JIT_FAIL_RETURN;
        BBattrT *sb = BB_tbl[succ];
        sb->entry_trace_stack_index = tsi;
        sb->entry_int_stack_index = isi;
        sb->entry_fp_stack_index = fsi;
        if (sb->entry_trace_stack != ts)
            memcpy(sb->entry_trace_stack, ts, sizeof(stackinfo) * tsi);
    }
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type pass_jsr_trace(MinfoT *minfo, jsrinformation *jsr_tbl, int32_t jsr_no, stackinfo *pending_trace_stack,
                               int16_t trace_stack_index, int16_t int_stack_index, int16_t fp_stack_index)
{
    jsrinformation *ji = &jsr_tbl[jsr_no];
    if (ji->visit_flag != 0)
        return JIT_SUCCESS_RETURN;
    JIT_Result_type r =
        jsr_regalloc(minfo, ji, pending_trace_stack, trace_stack_index, int_stack_index, fp_stack_index);
    ji->visit_flag = 1;
    return r;
}

JIT_Result_type jsr_regalloc(MinfoT *minfo, jsrinformation *jsr_info, stackinfo *pending_trace_stack,
                             int16_t pending_trace_stack_index, int16_t pending_int_stack_index,
                             int16_t pending_fp_stack_index)
{
    uint16_t max_stack = minfo->maxstack;
    TRACE_CHECK(max_stack != 0);
    BBattrT **bbt = minfo->bb_table;
    int8_t *wdv = static_cast<int8_t *>(jit_wmem_zalloc(minfo->wsid, max_stack));
    stackinfo *ts = static_cast<stackinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(stackinfo) * max_stack));
    stackinfo *result = static_cast<stackinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(stackinfo) * max_stack));
    if (wdv == nullptr || ts == nullptr || result == nullptr)
        return JIT_FAIL_RETURN;
    bool returned = false;
    int16_t tsi = 0, isi = 0, fsi = 0;
    int16_t min_t = pending_trace_stack_index;
    for (int32_t d = 0; d < jsr_info->n_dfs_list; d++) {
        int32_t b = jsr_info->dfs_list[d];
        TRACE_CHECK(b > 0 && b < minfo->n_bb - 1);
        BBattrT *bb = bbt[b];
        if (d == 0) {
            bb->entry_trace_stack_index = pending_trace_stack_index;
            bb->entry_int_stack_index = pending_int_stack_index;
            bb->entry_fp_stack_index = pending_fp_stack_index;
            for (int k = 0; k < pending_trace_stack_index; k++) {
                stackinfo e = {pending_trace_stack[k].attrib, -1, NO_ORG_PC, {nullptr}};
                bb->entry_trace_stack[k] = e;
                ts[k] = e;
            }
        } else
            load_entry_image(bb, ts);
        tsi = bb->entry_trace_stack_index;
        isi = bb->entry_int_stack_index;
        fsi = bb->entry_fp_stack_index;
        if (BB_stack_trace(minfo, bbt, b, &tsi, &isi, &fsi, wdv, ts) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        if (bb->min_trace_stack_index < min_t)
            min_t = bb->min_trace_stack_index;
        if (!returned && bb->n_code > 0) {
            CattrT last = bb->ca_table[bb->n_code - 1];
            if (Get_OPC(last) == OPC_OTHER && Get_OTHERS_OP(last) == OTHERS_OP_RET) {
                memcpy(result, ts, sizeof(stackinfo) * tsi);
                jsr_info->jsr_trace_stack_index = tsi;
                jsr_info->jsr_int_stack_index = isi;
                jsr_info->jsr_fp_stack_index = fsi;
                returned = true;
            }
        }
        if (pass_to_successors(minfo, bbt, bb, ts, tsi, isi, fsi) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
    }
    if (!returned) {
        memcpy(result, ts, sizeof(stackinfo) * tsi);
        jsr_info->jsr_trace_stack_index = tsi;
        jsr_info->jsr_int_stack_index = isi;
        jsr_info->jsr_fp_stack_index = fsi;
    }
    int n_pop = pending_trace_stack_index - min_t;
    jsr_info->jsr_n_pop_trace = (int16_t)(n_pop < 0 ? 0 : n_pop);
    jsr_info->return_stack_image = result;
    return JIT_SUCCESS_RETURN;
}

// The order in which the method's blocks are traced: its depth-first list, except that the
// handlers of an inlined body wait for the body's entry block (tracing it gives them the
// caller's stack values below the exception) when the list puts them first, as it does when
// the body is reached only through a handler of the caller; and so do the blocks that only
// such a waiting block would give an entry image. What still waits when nothing else can go
// is traced last, in list order.
namespace {
struct trace_order {
    MinfoT *minfo;
    BBattrT **bbt;
    int32_t term;
    int32_t *owner;     // the inlined body's entry block whose handler the block is, or -1
    uint8_t *state;     // 0 no entry image yet, 1 an entry image, 2 traced
    bool *in_list;      // in the depth-first list
    int32_t *waiting;
    int32_t n_waiting;

    static int32_t block_of(int32_t e) { return e < 0 ? -e : e; }

    bool init(int32_t n_bb, int32_t n_dfs, const int32_t *dfs_bb)
    {
        term = n_bb - 1;
        owner = static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(int32_t) * (size_t)n_bb));
        state = static_cast<uint8_t *>(jit_wmem_zalloc(minfo->wsid, (size_t)n_bb));
        in_list = static_cast<bool *>(jit_wmem_zalloc(minfo->wsid, sizeof(bool) * (size_t)n_bb));
        waiting = static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(int32_t) * (size_t)n_dfs));
        if (owner == nullptr || state == nullptr || in_list == nullptr || waiting == nullptr)
            return false;
        n_waiting = 0;
        for (int32_t b = 0; b < n_bb; b++)
            owner[b] = -1;
        for (int32_t b = 1; b < term; b++)
            note_handlers_of(b);
        for (int32_t d = 1; d < n_dfs; d++)
            if (dfs_bb[d] > 0 && dfs_bb[d] < term)
                in_list[dfs_bb[d]] = true;
        // the method's entry and the handler entries start with their own images
        BBattrT *b0 = bbt[0];
        for (int32_t s = 0; s < b0->n_fwd_entry; s++) {
            int32_t h = block_of(b0->fwd_entry[s]);
            if (h > 0 && h < term)
                state[h] = 1;
        }
        return true;
    }

    // The handlers of the catch table an inlined body's entry block b carries.
    void note_handlers_of(int32_t b)
    {
        BBattrT *bb = bbt[b];
        if (bb->cfinfo_idx == (uint32_t)-1 || (int32_t)bb->cfinfo_idx >= minfo->n_cf_chunk)
            return;
        CFinfoT *chunk = &minfo->cf_chunk_info[bb->cfinfo_idx];
        if (chunk->_start_offset == -1 || chunk->_end_offset == -1)
            return;
        for (int32_t h = chunk->_start_offset; h <= chunk->_end_offset; h++) {
            if (h < 0 || h >= minfo->n_exception_handler_entry)
                continue;
            int32_t hb = minfo->exception_handler_table[h].handler_pc;
            if (hb > 0 && hb < term)
                owner[hb] = b;
        }
    }

    bool body_pending(int32_t b) const { return owner[b] >= 0 && in_list[owner[b]] && state[owner[b]] != 2; }

    // In list order a block goes unless its body is pending, or it has no entry image while
    // blocks wait; a waiting block goes once its body is traced and it has an image.
    bool may_go_in_order(int32_t b) const { return !body_pending(b) && (state[b] != 0 || n_waiting == 0); }
    bool may_go_waiting(int32_t b) const { return !body_pending(b) && state[b] != 0; }

    template <typename TraceFn> JIT_Result_type go(int32_t b, TraceFn &trace_block)
    {
        if (trace_block(b) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        state[b] = 2;
        BBattrT *bb = bbt[b];
        for (int32_t s = 0; s < bb->n_fwd_entry; s++) {
            int32_t succ = block_of(bb->fwd_entry[s]);
            if (succ > 0 && succ < term && state[succ] == 0)
                state[succ] = 1;
        }
        return JIT_SUCCESS_RETURN;
    }

    template <typename TraceFn> JIT_Result_type take_waiting(int32_t k, TraceFn &trace_block)
    {
        int32_t b = waiting[k];
        memmove(waiting + k, waiting + k + 1, sizeof(int32_t) * (size_t)(n_waiting - k - 1));
        n_waiting--;
        return go(b, trace_block);
    }

    template <typename TraceFn> JIT_Result_type run(int32_t n_dfs, const int32_t *dfs_bb, TraceFn &trace_block)
    {
        for (int32_t d = 1; d < n_dfs; d++) {
            int32_t b = dfs_bb[d];
            if (b == term)
                continue;
            TRACE_CHECK(b > 0 && b < term);
            if (!may_go_in_order(b))
                waiting[n_waiting++] = b;
            else if (go(b, trace_block) != JIT_SUCCESS_RETURN)
                return JIT_FAIL_RETURN;
        }
        while (n_waiting > 0) {
            int32_t k = 0;
            while (k < n_waiting && !may_go_waiting(waiting[k]))
                k++;
            if (take_waiting(k < n_waiting ? k : 0, trace_block) != JIT_SUCCESS_RETURN)
                return JIT_FAIL_RETURN;
        }
        return JIT_SUCCESS_RETURN;
    }
};
} // namespace

template <typename TraceFn>
static JIT_Result_type trace_in_order(MinfoT *minfo, int32_t n_bb, int32_t n_dfs, const int32_t *dfs_bb,
                                      BBattrT **BB_tbl, TraceFn &&trace_block)
{
    trace_order order{};
    order.minfo = minfo;
    order.bbt = BB_tbl;
    if (!order.init(n_bb, n_dfs, dfs_bb))
        return JIT_FAIL_RETURN;
    return order.run(n_dfs, dfs_bb, trace_block);
}

JIT_Result_type BB_stack_regalloc(MinfoT *minfo, int32_t n_bb, int32_t n_dfs, int32_t *dfs_bb, BBattrT **BB_tbl,
                                  localvarinfo *local_var_tbl)
{
    uint16_t maxstack = minfo->maxstack;
    if (maxstack == 0)
        return JIT_SUCCESS_RETURN;
    uint32_t nlocals = minfo->nlocals;
    minfo->double_vector = static_cast<int8_t *>(jit_wmem_zalloc(minfo->wsid, maxstack));
    int8_t *wdv = static_cast<int8_t *>(jit_wmem_zalloc(minfo->wsid, maxstack));
    if (minfo->double_vector == nullptr || wdv == nullptr)
        return JIT_FAIL_RETURN;
    minfo->double_vector_index = maxstack;
    bool tables = !(minfo->method_attrib & MATTR_NO_LOCAL_TABLES);
    for (int32_t b = 0; b < n_bb - 1; b++) {
        BBattrT *bb = BB_tbl[b];
        bb->entry_trace_stack = static_cast<stackinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(stackinfo) * maxstack));
        if (bb->entry_trace_stack == nullptr)
            return JIT_FAIL_RETURN;
        if (!tables)
            continue;
        if (b > 0 && has_code(bb)) {
            bb->BB_locals_tbl =
                static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid_localtbl, sizeof(localvarinfo) * 2 * nlocals));
            if (bb->BB_locals_tbl == nullptr)
                return JIT_FAIL_RETURN;
            for (uint32_t k = 0; k < nlocals; k++)
                bb->BB_locals_tbl[k].index = k;
        }
        bb->BB_const_tbl = static_cast<const_info *>(jit_wmem_zalloc(minfo->wsid_local, sizeof(const_info) * N_CONST_TBL));
        if (bb->BB_const_tbl == nullptr)
            return JIT_FAIL_RETURN;
        bb->n_BB_const = 0;
    }
    stackinfo *ts = BB_tbl[0]->entry_trace_stack;
    BB_tbl[0]->entry_trace_stack_index = BB_tbl[0]->entry_int_stack_index = BB_tbl[0]->entry_fp_stack_index = 0;
    BB_tbl[0]->BB_locals_tbl = local_var_tbl;
    BB_tbl[0]->n_invoke = 0;
    if (n_bb > 2) {
        BB_tbl[1]->entry_trace_stack_index = BB_tbl[1]->entry_int_stack_index = 0;
        BB_tbl[1]->entry_fp_stack_index = 0;
    }
    BB_tbl[n_bb - 1]->n_invoke = 0;
    // The receiver is never null. While nothing stores into local 0 it is there in every block;
    // otherwise the first block has it only when nothing else enters it, and every other block
    // has local 0's mark as its single predecessor left it.
    bool instance = !(minfo->mb->member.access & ACC_STATIC);
    bool flow_receiver = instance && !(minfo->method_attrib & MATTR_RECEIVER_UNTRACKED);
    if (instance && n_bb > 2 && BB_tbl[1]->BB_locals_tbl != nullptr &&
        (flow_receiver || BB_tbl[1]->n_bwd_entry == 1))
        BB_tbl[1]->BB_locals_tbl[0].attrib |= LVAR_NULLCHECKED;

    // handler entries start with the caught exception (or with nothing)
    BBattrT *b0 = BB_tbl[0];
    for (int32_t s = 1; s < b0->n_fwd_entry; s++) {
        int32_t h = b0->fwd_entry[s] < 0 ? -b0->fwd_entry[s] : b0->fwd_entry[s];
        TRACE_CHECK(h > 0 && h < n_bb - 1);
        BBattrT *hb = BB_tbl[h];
        if (hb->ext_attr & BBEXT_EMPTY_STACK_HANDLER) {
            hb->entry_trace_stack_index = hb->entry_int_stack_index = hb->entry_fp_stack_index = 0;
        } else {
            hb->entry_trace_stack[0] = {LREG_REF_TYPE, -1, NO_ORG_PC, {nullptr}};
            hb->entry_trace_stack_index = 1;
            hb->entry_int_stack_index = 1;
            hb->entry_fp_stack_index = 0;
        }
    }

    auto trace_block = [&](int32_t b) -> JIT_Result_type {
        BBattrT *bb = BB_tbl[b];
        load_entry_image(bb, ts);
        int16_t tsi = bb->entry_trace_stack_index, isi = bb->entry_int_stack_index, fsi = bb->entry_fp_stack_index;
        if (BB_stack_trace(minfo, BB_tbl, b, &tsi, &isi, &fsi, wdv, ts) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        if (pass_to_successors(minfo, BB_tbl, bb, ts, tsi, isi, fsi) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        for (int32_t s = 0; s < bb->n_fwd_entry; s++) {
            int32_t succ = bb->fwd_entry[s] < 0 ? -bb->fwd_entry[s] : bb->fwd_entry[s];
            if (succ == n_bb - 1)
                continue;
            BBattrT *sb = BB_tbl[succ];
            if (bb->BB_locals_tbl == nullptr || sb->BB_locals_tbl == nullptr)
                continue;
            if (flow_receiver)
                sb->BB_locals_tbl[0].attrib |= bb->BB_locals_tbl[0].attrib | LVAR_NULLCHECKED;
            if (sb->n_bwd_entry == 1)
                for (uint32_t k = 0; k < nlocals; k++)
                    sb->BB_locals_tbl[k].attrib |= bb->BB_locals_tbl[k].attrib & LVAR_NULLCHECKED;
        }
        return JIT_SUCCESS_RETURN;
    };
    return trace_in_order(minfo, n_bb, n_dfs, dfs_bb, BB_tbl, trace_block);
}

// ---------------------------------------------------------------------------------------
// Parameters, invocation counts, fp aliases

void bool_type_init_for_local_vars(MinfoT *minfo, localvarinfo *local_var_tbl)
{
    const char *sig = minfo->mb->member.signature;
    if (sig == nullptr || *sig != '(' || local_var_tbl == nullptr)
        return;
    uint32_t nlocals = minfo->nlocals;
    uint32_t k = (minfo->mb->member.access & ACC_STATIC) ? 0 : 1;
    auto mark = [&](uint32_t l, bool nonbool) {
        if (l >= nlocals)
            return;
        if (nonbool)
            local_var_tbl[l].attrib |= LVAR_NONBOOLEAN;
        else
            local_var_tbl[l].attrib &= ~LVAR_NONBOOLEAN;
    };
    for (const char *p = sig + 1; *p != '\0' && *p != ')'; p++) {
        switch (*p) {
        case 'Z': mark(k++, false); break;
        case 'B': case 'C': case 'F': case 'I': case 'S': mark(k++, true); break;
        case 'D': case 'J': mark(k, true); mark(k + 1, true); k += 2; break;
        case 'L':
            while (*p != '\0' && *p != ';')
                p++;
            if (*p == '\0')
                return;
            mark(k++, true);
            break;
        case '[':
            while (*p == '[')
                p++;
            if (*p == 'L') {
                while (*p != '\0' && *p != ';')
                    p++;
                if (*p == '\0')
                    return;
            } else if (*p == '\0')
                return;
            mark(k++, true);
            break;
        default:
            return;   // not a parameter type: the rest of the signature is not read
        }
    }
}

static JIT_Result_type count_n_invoke0(MinfoT *minfo, int32_t *dfs_list, int32_t n_dfs, uint8_t *jsr_visited,
                                       bool_t comp_java_lang_string)
{
    for (int32_t d = 0; d < n_dfs; d++) {
        int32_t b = dfs_list[d];
        if (b <= 0 || b >= minfo->n_bb - 1)
            continue;
        BBattrT *bb = minfo->bb_table[b];
        bb->n_invoke = 0;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            uint32_t opc = Get_OPC(ca);
            if (opc >= OPC_IINVOKE && opc <= OPC_ANYINVOKE) {
                minfo->n_invoke++;
                bb->n_invoke++;
                if (Get_INVOKE_OP(ca) == 0xA || Get_INVOKE_OP(ca) == 0xB)
                    minfo->n_invokeinterf++;
                if (!(bb->ext_attr & BBEXT_RARE_PATH))
                    minfo->n_invoke_nonrare++;
            } else if ((opc == OPC_IALOAD || opc == OPC_IASTORE) && ca->u.h.idx1 == 5 && comp_java_lang_string) {
                _Set_Array_Index_Tested(&bb->ca_table[i]);
            } else if (opc == OPC_JSR) {
                uint32_t j = (uint32_t)ca->u.sindex;
                if (minfo->jsr_entry == nullptr || j >= (uint32_t)minfo->n_jsr_entry)
                    return JIT_FAIL_RETURN;
                jsrinformation *ji = &minfo->jsr_entry[j];
                if (jsr_visited[j] || (ji->attr & JSRATTR_BODY_REACHED))
                    continue;
                jsr_visited[j] = 1;
                if (count_n_invoke0(minfo, ji->dfs_list, ji->n_dfs_list, jsr_visited, comp_java_lang_string) !=
                    JIT_SUCCESS_RETURN)
                    return JIT_FAIL_RETURN;
            }
        }
    }
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type count_n_invoke(MinfoT *minfo, bool_t comp_java_lang_string)
{
    uint8_t *visited = static_cast<uint8_t *>(jit_wmem_zalloc(minfo->wsid, (size_t)minfo->n_jsr_entry));
    if (visited == nullptr)
        return JIT_FAIL_RETURN;
    minfo->n_invoke = 0;
    minfo->n_invokeinterf = 0;
    minfo->n_invoke_nonrare = 0;
    return count_n_invoke0(minfo, minfo->dfs_list, minfo->n_dfs_list, visited, comp_java_lang_string);
}

void rewrite_instructions(MinfoT *minfo, uint16_t *fp_alias_table)
{
    if (fp_alias_table == nullptr)
        return;
    uint32_t n_old = minfo->nlocals;   // any valid local number indexes the map below its size
    (void)n_old;
    for (int32_t b = 1; b < minfo->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!has_code(bb))
            continue;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            uint32_t opc = Get_OPC(ca);
            uint32_t nib = Get_OTHERS_OP(ca);
            if (opc == OPC_FLOAD || opc == OPC_FSTORE || opc == OPC_DLOAD || opc == OPC_DSTORE ||
                (opc == OPC_XSTORE_ST && (nib == 6 || nib == 7)))
                ca->u.h.idx1 = fp_alias_table[ca->u.h.idx1];
        }
    }
}

JIT_Result_type regenerate_locals_tbl(MinfoT *minfo)
{
    uint32_t old_n = minfo->nlocals;
    if (old_n == 0)
        return JIT_SUCCESS_RETURN;
    localvarinfo *whole_local_var_tbl = minfo->bb_table[0]->BB_locals_tbl;
    TRACE_CHECK(whole_local_var_tbl);
    uint32_t n_expand_locals = 0;   // no area of expanded locals, with or without NOBJHDRCACHE
    TRACE_CHECK(n_expand_locals <= old_n * 2);
    uint16_t *fptable = nullptr;
    uint32_t n_alias = 0;
    const uint32_t fpbits = LREG_FPCLASS_MASK;
    const uint32_t intbits = LREG_INT_TYPE | LREG_REF_TYPE | LREG_LONG1_TYPE | LREG_LONG2_TYPE;
    if (minfo->maxstack != 0) {
        bool is_double1_spilled = false;
        for (uint32_t k = 0; k < old_n; k++) {
            localvarinfo *lp = &whole_local_var_tbl[k];
            if (!(lp->attrib & fpbits)) {
                TRACE_CHECK(is_double1_spilled == false);
                if (fptable != nullptr)
                    fptable[k] = (uint16_t)k;
                continue;
            }
            if (fptable == nullptr) {
                fptable = static_cast<uint16_t *>(jit_wmem_zalloc(minfo->wsid, sizeof(uint16_t) * old_n));
                if (fptable == nullptr)
                    return JIT_FAIL_RETURN;
                for (uint32_t j = 0; j < old_n; j++)
                    fptable[j] = (uint16_t)j;
            }
            bool alias;
            if (is_double1_spilled)
                alias = true;
            else if (!(lp->attrib & intbits))
                alias = (lp->attrib & LREG_DOUBLE1_TYPE) && k + 1 < old_n && (lp[1].attrib & intbits);
            else
                alias = true;
            if (!alias) {
                TRACE_CHECK(is_double1_spilled == false);
                continue;
            }
            TRACE_CHECK(is_double1_spilled == false ||
                        ((lp->attrib & LREG_DOUBLE2_TYPE) && ((lp - 1)->attrib & LREG_DOUBLE1_TYPE)));
            const uint32_t alias_local = old_n + n_expand_locals + n_alias;
            if (!jit_locals_fit(minfo, alias_local + 1, "the float aliases of locals"))
                return JIT_FAIL_RETURN;
            fptable[k] = (uint16_t)alias_local;
            n_alias++;
            // A slot that starts a double takes the next alias for the double's second word,
            // also when it is itself the second word of an aliased double (javac gives a new
            // double the slot that ended an older one): the two doubles then share that one
            // alias word as they share the slot, and neither reaches past the aliases.
            is_double1_spilled = (lp->attrib & LREG_DOUBLE1_TYPE) != 0;
        }
        TRACE_CHECK(is_double1_spilled == false);
    }
    minfo->fptable = fptable;
    uint32_t new_n = old_n + n_alias + n_expand_locals;
    minfo->nlocals = jit_local_count(minfo, new_n, "the float aliases of locals");

    if (new_n == old_n) {
        for (int32_t b = 0; b < minfo->n_bb - 1; b++) {
            BBattrT *bb = minfo->bb_table[b];
            if (bb->BB_locals_tbl == nullptr || (b > 0 && !has_code(bb)))
                continue;
            for (uint32_t k = 0; k < old_n; k++)
                if (bb->BB_locals_tbl[k].attrib & fpbits)
                    bb->BB_locals_tbl[k].count = bb->BB_locals_tbl[k].fpcount;
        }
    } else {
        MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
        if (pool == nullptr)
            return JIT_FAIL_RETURN;
        for (int32_t b = 0; b < minfo->n_bb - 1; b++) {
            BBattrT *bb = minfo->bb_table[b];
            if (bb->BB_locals_tbl == nullptr)
                continue;
            localvarinfo *nt = static_cast<localvarinfo *>(
                jit_wmem_zalloc(b == 0 ? minfo->wsid : pool, sizeof(localvarinfo) * new_n));
            if (nt == nullptr) {
                jit_wmem_free(pool);
                return JIT_FAIL_RETURN;
            }
            localvarinfo *ot = bb->BB_locals_tbl;
            memcpy(nt, ot, sizeof(localvarinfo) * old_n);
            for (uint32_t j = 0; j < old_n; j++) {
                if (!(nt[j].attrib & fpbits))
                    continue;
                uint32_t m = fptable != nullptr ? fptable[j] : j;
                uint32_t expand_area_idx = m;
                if (!(expand_area_idx <= new_n)) {
                    jit_wmem_free(pool);
                    TRACE_CHECK(expand_area_idx <= new_n);
                }
                nt[m].count = ot[j].fpcount;
                nt[m].index = ot[j].index;
                if (m != j) {
                    nt[m].attrib = ot[j].attrib & ~LREG_INTCLASS_MASK;
                    nt[j].attrib &= ~LREG_FPCLASS_MASK;
                }
            }
            bb->BB_locals_tbl = nt;
        }
        if (minfo->wsid_localtbl != nullptr)
            jit_wmem_free(minfo->wsid_localtbl);
        minfo->wsid_localtbl = pool;
    }
    rewrite_instructions(minfo, fptable);
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Driver

// The tracing that gives every stack position its register and fills the method and block
// tables. The pipeline then regenerates the local tables (with an operand stack), lowers the
// stack shuffles and, without an operand stack, counts the invocations, each as a stage.
JIT_Result_type stack_register_tracing(MinfoT *minfo)
{
    bool nonstatic_sync = method_is_nonstatic_sync(minfo);
    minfo->n_invoke = 0;
    minfo->n_invoke_nonrare = 0;
    minfo->n_invokeinterf = 0;
    minfo->bytecode_types = 0;
    minfo->fop_count_in_a_method = 0;
    if (minfo->nlocals == 0)
        minfo->nlocals = 1;
    uint32_t nlocals = minfo->nlocals;

    if (minfo->maxstack != 0) {
        localvarinfo *tbl = static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(localvarinfo) * 2 * nlocals));
        if (tbl == nullptr)
            return JIT_FAIL_RETURN;
        for (uint32_t k = 0; k < nlocals; k++)
            tbl[k].index = k;
        bool_type_init_for_local_vars(minfo, tbl);
        return BB_stack_regalloc(minfo, minfo->n_bb, minfo->n_dfs_list, minfo->dfs_list, minfo->bb_table, tbl);
    }

    localvarinfo *tbl = nullptr;
    if (nonstatic_sync) {
        tbl = static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(localvarinfo) * nlocals));
        if (tbl == nullptr)
            return JIT_FAIL_RETURN;
        for (uint32_t k = 0; k < nlocals; k++)
            tbl[k].index = k;
        tbl[0].attrib |= LVAR_READ | LREG_REF_TYPE;
    }
    minfo->bb_table[0]->BB_locals_tbl = tbl;
    minfo->bb_table[0]->BB_const_tbl = nullptr;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type stack_local_tables(MinfoT *minfo)
{
    return minfo->maxstack != 0 ? regenerate_locals_tbl(minfo) : JIT_SUCCESS_RETURN;
}

JIT_Result_type stackless_invoke_count(MinfoT *minfo)
{
    return minfo->maxstack == 0 ? count_n_invoke(minfo, method_in_string(minfo) ? TRUE : FALSE)
                                : JIT_SUCCESS_RETURN;
}

// The stages above in the pipeline's order, for callers that allocate the stack registers
// outside the pipeline.
JIT_Result_type method_regalloc(MinfoT *minfo)
{
    if (stack_register_tracing(minfo) != JIT_SUCCESS_RETURN || stack_local_tables(minfo) != JIT_SUCCESS_RETURN ||
        dup2copy(minfo) != JIT_SUCCESS_RETURN || stackless_invoke_count(minfo) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    return JIT_SUCCESS_RETURN;
}

void free_BB_stack_regalloc(MinfoT *minfo, int32_t n_bb, BBattrT **BB_tbl)
{
    // every table lives in the compilation's work pools
    (void)minfo;
    (void)n_bb;
    (void)BB_tbl;
}
