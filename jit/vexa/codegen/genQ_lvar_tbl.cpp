// Local-variable tables of the quadruple form: how often and how every local is referenced in
// each block and in the method, weighted by loop depth, and which constants the code uses;
// then local shrinking, loop and tile allocation, and the compact per-block tables that the
// register manager consults during emission.
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_stack.h"

int32_t maxBigChunkOfMem = -1;

namespace {

#define LVAR_TABLE_LIMIT_DEFAULT 100000000

// The limit of the block-table buffer: LUMORA_LVARTABLEBUFFERLIMIT as a decimal number; text
// that is not a number counts as 0 (no limit).
int32_t read_table_limit()
{
    const char *s = getenv("LUMORA_LVARTABLEBUFFERLIMIT");
    if (s == nullptr)
        return LVAR_TABLE_LIMIT_DEFAULT;
    char *end = nullptr;
    errno = 0;
    long v = strtol(s, &end, 10);
    if (end == s || *end != '\0' || errno != 0)
        return 0;
    if (v > INT32_MAX)
        return INT32_MAX;
    return (int32_t)v;
}

uint32_t block_weight(const BBattrT *bb)
{
    uint32_t w = bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INNER_LOOP | BBATTR_WITHIN_INNERMOST_LOOP);
    return w != 0 ? w : 1;
}

// The LREG kind bits of an operand type (tag bits 4-7 as a value); 0 for a type outside the list.
uint32_t kind_of_type(unsigned type)
{
    switch (type) {
    case 1: return LREG_INT_TYPE;
    case 2: return LREG_REF_TYPE | LREG_OBJ_TYPE | LREG_ARRAY_TYPE;
    case 3: return LREG_LONG1_TYPE;
    case 4: case 8: return LREG_DOUBLE1_TYPE;
    case 5: return LREG_FLOAT_TYPE;
    case 6: case 7: return LREG_REF_TYPE;
    default: return 0;
    }
}

struct counter {
    MinfoT *minfo;
    localvarinfo *btbl, *mtbl;
    const_info *bct, *mct;
    int16_t nbc, nmc;
    uint32_t w;
    int32_t bbidx;
    uint32_t nlocals;
    bool flag_writes;    // writes here get LVAR_FLAGGED_STORE

    void mark(localvarinfo *t, uint32_t k, uint32_t bits, uint32_t rw, uint32_t first, uint32_t add, bool block)
    {
        localvarinfo *l = &t[k];
        l->count += add;
        l->attrib |= bits | rw;
        if (block && (l->attrib & (LVAR_READ_FIRST | LVAR_WRITTEN_FIRST)) == 0)
            l->attrib |= first;
    }

    // A reference of local `k` of type `type`: read (rw = LVAR_READ) or write.
    int local(uint32_t k, unsigned type, uint32_t rw, uint32_t add, uint32_t extra)
    {
        uint32_t kind = kind_of_type(type);
        if (kind == 0)
            return JIT_FAIL_RETURN;
        uint32_t first = rw == LVAR_READ ? LVAR_READ_FIRST : LVAR_WRITTEN_FIRST;
        bool two = kind == LREG_LONG1_TYPE || kind == LREG_DOUBLE1_TYPE;
        if (!two && !(k < nlocals))
            return JIT_FAIL_RETURN;
        if (two && !(k + 1 < nlocals))
            return JIT_FAIL_RETURN;
        for (int s = 0; s < (two ? 2 : 1); s++) {
            uint32_t bits = (s == 0 ? kind : kind << 1) | extra;
            mark(btbl, k + s, bits, rw, first, add, true);
            mark(mtbl, k + s, bits, rw, first, add, false);
        }
        return JIT_SUCCESS_RETURN;
    }

    void literal(CattrT ca, const data_unit *du)
    {
        unsigned mc = Get_memclass_dunit(du);
        unsigned type = Get_type_dunit(du);
        uint32_t kind;
        switch (type) {
        case 1: kind = LREG_INT_TYPE; break;
        case 5: kind = LREG_FLOAT_TYPE; break;
        case 3: kind = LREG_LONG1_TYPE; break;
        case 4: case 8: kind = LREG_DOUBLE1_TYPE; break;
        default: kind = LREG_REF_TYPE; break;
        }
        uint32_t attrib = (mc << 16) | kind;
        intptr_t value = (mc == MC_POS_LITERAL || mc == MC_NEG_LITERAL) ? (intptr_t)data_dunit(du)
                                                                       : (intptr_t)QUAD(ca).imm.imm32;
        nbc = put_const_tbl(minfo, nbc, bct, attrib, value, (int32_t)w, bbidx);
        nmc = put_const_tbl(minfo, nmc, mct, attrib, value, (int32_t)w, bbidx);
    }

    int source(CattrT ca, const data_unit *du, uint32_t add)
    {
        unsigned mc = Get_memclass_dunit(du);
        if (mc == MC_LOCAL)
            return local(data_dunit(du), Get_type_dunit(du), LVAR_READ, add, monitor_exit_long(ca, du));
        if (mc >= MC_POS_LITERAL && mc <= MC_IdxLITERAL_NEW)
            literal(ca, du);
        return JIT_SUCCESS_RETURN;
    }

    static uint32_t monitor_exit_long(CattrT ca, const data_unit *du)
    {
        return Get_OPC(ca) == OPC_SYNCEXIT && Get_type_dunit(du) == TP_LONG ? LVAR_MONITOR_LONG : 0;
    }

    // Field loads (60-64), field stores (65-69) and array loads read their object through the
    // first source: that reference weighs three.
    static bool heavy_base(CattrT ca, unsigned form)
    {
        uint32_t opc = Get_OPC(ca);
        if (opc >= OPC_IGETFIELD && opc <= OPC_AGETFIELD)
            return form == UD_SINGLEOPRND;
        if (opc >= OPC_IPUTFIELD && opc <= OPC_APUTFIELD)
            return form == UD_DOUBLEOPRND;
        if (opc == OPC_IALOAD || opc == OPC_LALOAD || opc == OPC_FALOAD || opc == OPC_DALOAD || opc == OPC_AALOAD)
            return form == UD_DOUBLEOPRND;
        return false;
    }

    int quadruple(CattrT ca)
    {
        Quadruple *q = &QUAD(ca);
        unsigned form = q->tag_opc & TAG_OPC_SHAPE;
        switch (form) {
        case UD_NOOPRND:
            break;
        case UD_SINGLEOPRND:
        case UD_DOUBLEOPRND: {
            const data_unit *f = &q->source.s.first;
            uint32_t add = w;
            if (Get_type_dunit(f) == TP_OBJECT && heavy_base(ca, form))
                add = 3 * w;
            if (source(ca, f, add) != JIT_SUCCESS_RETURN)
                return JIT_FAIL_RETURN;
            if (form == UD_DOUBLEOPRND && source(ca, &q->source.s.second, w) != JIT_SUCCESS_RETURN)
                return JIT_FAIL_RETURN;
            break;
        }
        default:
            for (oprnd_list *l = q->source.op_list; l != nullptr; l = l->next)
                if (source(ca, &l->source, w) != JIT_SUCCESS_RETURN)
                    return JIT_FAIL_RETURN;
            break;
        }
        const data_unit *d = &q->destination;
        if (Get_memclass_dunit(d) == MC_LOCAL) {
            unsigned type = Get_type_dunit(d);
            uint32_t extra = 0;
            if (flag_writes && type != TP_EADDRESS && type != TP_SADDRESS)
                extra |= LVAR_FLAGGED_STORE;
            if (Get_OPC(ca) == OPC_SYNCENTER && type == TP_LONG)
                extra |= LVAR_MONITOR_LONG;
            if (local(data_dunit(d), type, LVAR_WRITTEN, w, extra) != JIT_SUCCESS_RETURN)
                return JIT_FAIL_RETURN;
        }
        return JIT_SUCCESS_RETURN;
    }
};

} // namespace

JIT_Result_type generate_Q_lvar_tbl(MinfoT *minfo)
{
    BBattrT **bbt = minfo->bb_table;
    int32_t n_bb = minfo->n_bb;
    uint32_t nlocals = minfo->nlocals;
    if (nlocals == 0) {
        bbt[0]->BB_locals_tbl = nullptr;
        minfo->method_attrib |= MATTR_NO_LOCAL_TABLES;
        return JIT_SUCCESS_RETURN;
    }
    localvarinfo *method_tbl = nullptr;
    if (minfo->maxstack == 0) {
        bbt[0]->BB_locals_tbl = nullptr;
        minfo->method_attrib |= MATTR_NO_LOCAL_TABLES;
    } else {
        if (minfo->wsid_localtbl != nullptr)
            jit_wmem_free(minfo->wsid_localtbl);
        minfo->wsid_localtbl = nullptr;
        MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
        if (pool == nullptr)
            return JIT_FAIL_RETURN;
        method_tbl = static_cast<localvarinfo *>(jit_wmem_zalloc(minfo->wsid, sizeof(localvarinfo) * nlocals));
        if (method_tbl == nullptr) {
            minfo->wsid_localtbl = pool;
            return JIT_FAIL_RETURN;
        }
        bbt[0]->BB_locals_tbl = method_tbl;

        int32_t added = (int32_t)nlocals - (int32_t)minfo->nlocals_orig;
        if (added > 20 && nlocals > 20 && added > 20 * (int32_t)minfo->nlocals_orig) {
            if (maxBigChunkOfMem == -1)
                maxBigChunkOfMem = read_table_limit();
            if (maxBigChunkOfMem > 0 && (int64_t)nlocals * (n_bb - 2) > maxBigChunkOfMem / 16) {
                minfo->wsid_localtbl = pool;
                return JIT_FAIL_RETURN;
            }
        }

        int32_t nblocks = n_bb - 2 > 0 ? n_bb - 2 : 0;
        localvarinfo *tables =
            static_cast<localvarinfo *>(jit_wmem_zalloc(pool, (size_t)nlocals * sizeof(localvarinfo) * (size_t)nblocks));
        minfo->wsid_localtbl = pool;
        const_info *consts = static_cast<const_info *>(
            jit_wmem_zalloc(minfo->wsid_local, sizeof(const_info) * N_CONST_TBL * (size_t)(n_bb - 1)));
        if (tables == nullptr || consts == nullptr)
            return JIT_FAIL_RETURN;
        for (int32_t b = 1; b <= nblocks; b++)
            bbt[b]->BB_locals_tbl = tables + (size_t)(b - 1) * nlocals;
        for (int32_t b = 0; b < n_bb - 1; b++) {
            bbt[b]->BB_const_tbl = consts + (size_t)b * N_CONST_TBL;
            bbt[b]->n_BB_const = 0;
        }

        for (int32_t b = 1; b < n_bb - 1; b++) {
            BBattrT *bb = bbt[b];
            if (bb->n_code == 0 || (bb->attr & BBATTR_UNREACHABLE_CODE))
                continue;
            counter c{};
            c.minfo = minfo;
            c.btbl = bb->BB_locals_tbl;
            c.mtbl = method_tbl;
            c.bct = bb->BB_const_tbl;
            c.nbc = bb->n_BB_const;
            c.mct = bbt[0]->BB_const_tbl;
            c.nmc = bbt[0]->n_BB_const;
            c.w = block_weight(bb);
            c.bbidx = b;
            c.nlocals = nlocals;
            c.flag_writes = !(bb->attr & BBATTR_WITHIN_LOOP) || (bb->attr & BBATTR_NOT_PLAIN_LOOP);
            for (uint32_t i = 0; i < bb->n_code; i++) {
                CattrT ca = bb->ca_table[i];
                if (QUAD(ca).tag_opc & TAG_OPC_REMOVED)
                    continue;
                if (c.quadruple(ca) != JIT_SUCCESS_RETURN) {
                    assert(!"0 <= local_index && local_index < new_nlocals");
                    return JIT_FAIL_RETURN;
                }
            }
            bb->n_BB_const = c.nbc;
            bbt[0]->n_BB_const = c.nmc;
        }
        if (do_shrinking_and_sorting_lvar_tbl(minfo) != JIT_SUCCESS_RETURN ||
            loop_localreg_alloc(minfo) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
    }
    if (tile_reg_alloc(minfo, method_tbl) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    if (n_bb > 2)
        bbt[1]->tile_id = 0;
    return JIT_SUCCESS_RETURN;
}

int allocate_lvattr_tbl(MinfoT *minfo, BBattrT *BB)
{
    assert(BB);
    localvarinfo *t = BB->BB_locals_tbl;
    if (t == nullptr) {
        BB->BB_lvattr_tbl = nullptr;
        return 0;
    }
    uint32_t nlocals = minfo->nlocals;
    int32_t n = 0;
    for (uint32_t k = 0; k < nlocals; k++)
        if (t[k].count >= 1)
            n++;
    lvarattribute *lv = nullptr;
    if (n > 0) {
        lv = static_cast<lvarattribute *>(jit_wmem_zalloc(minfo->wsid, sizeof(lvarattribute) * (size_t)(n + 1)));
        if (lv == nullptr)
            return 1;
        lv[0].index = n;
        int32_t j = 1;
        for (uint32_t k = 0; k < nlocals; k++)
            if (t[k].count >= 1)
                lv[j++] = {(int32_t)k, t[k].attrib};
    }
    BB->BB_lvattr_tbl = lv;
    // The full tables are dead from here on.
    if (BB != minfo->bb_table[0])
        BB->BB_locals_tbl = reinterpret_cast<localvarinfo *>((uintptr_t)0xDEADBEEF);
    BB->BB_const_tbl = reinterpret_cast<const_info *>((uintptr_t)0xDEADBEEF);
    return 0;
}
