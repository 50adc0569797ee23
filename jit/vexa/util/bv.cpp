// Plain bit vectors: the whole-vector tests and the array allocations.
#include "bv.h"

#include "jit_mem.h"

bool_t BV_IS_ZERO(const uint32_t *vec, int nbits)
{
    for (int w = BV_NWORDS(nbits) - 1; w >= 0; w--)
        if (vec[w] != 0)
            return FALSE;
    return TRUE;
}

bool_t BV_SAME(const uint32_t *bv1, const uint32_t *bv2, int nbits)
{
    for (int w = 0; w < BV_NWORDS(nbits); w++)
        if (bv1[w] != bv2[w])
            return FALSE;
    return TRUE;
}

bool_t BV_CONTAINS(const uint32_t *bv1, const uint32_t *bv2, int nbits)
{
    for (int w = 0; w < BV_NWORDS(nbits); w++)
        if ((bv1[w] & bv2[w]) != bv2[w])
            return FALSE;
    return TRUE;
}

bool_t BV_OVERLAPS(const uint32_t *bv1, const uint32_t *bv2, int nbits)
{
    for (int w = 0; w < BV_NWORDS(nbits); w++)
        if ((bv1[w] & bv2[w]) != 0)
            return TRUE;
    return FALSE;
}

bool_t BV_ONLY_ONE_BIT_SET(const uint32_t *vec, int nbits)
{
    int w = BV_NWORDS(nbits) - 1;
    while (w >= 0 && vec[w] == 0)
        w--;
    if (w < 0 || BV_WORD_COUNT(vec[w]) > 1)
        return FALSE;
    for (w--; w >= 0; w--)
        if (vec[w] != 0)
            return FALSE;
    return TRUE;
}

// n pointers followed by the n vectors, pointer k addressing vector k.
static BV *lay_out_array(void *block, int nbits, int n)
{
    BV *ptrs = static_cast<BV *>(block);
    uint32_t *words = reinterpret_cast<uint32_t *>(ptrs + n);
    for (int k = 0; k < n; k++)
        ptrs[k] = words + (size_t)k * BV_NWORDS(nbits);
    return ptrs;
}

static size_t array_bytes(int nbits, int n)
{
    return (size_t)n * sizeof(BV) + (size_t)n * BV_NWORDS(nbits) * sizeof(uint32_t);
}

BV *BV_alloc_array(MEM_CTR_ID_T wsid, int nbits, int n)
{
    return lay_out_array(jit_wmem_alloc(TRUE, wsid, array_bytes(nbits, n)), nbits, n);
}

BV *BV_perm_alloc_array(int nbits, int n)
{
    void *block = jit_mem_alloc(array_bytes(nbits, n), PDATA);
    return block ? lay_out_array(block, nbits, n) : nullptr;
}
