// Plain bit vectors: arrays of 32-bit words without header or length, member 0 the least
// significant bit of word 0. Every operation takes the member count; bits of the last word
// beyond it must be kept zero by the user, since whole words are compared and tested.
#pragma once

#include <cstdint>

#include "jit_types.h"
#include "jit_wmem.h"

typedef uint32_t *BV;

#define BV_BASEBITS 32
#define BV_NWORDS(nbits) (((nbits) + (BV_BASEBITS - 1)) / BV_BASEBITS)

// The inline operations users write in place.
inline void BV_SET(BV vec, int i)
{
    vec[i >> 5] |= 1u << (i & 31);
}
inline void BV_RESET(BV vec, int i)
{
    vec[i >> 5] &= ~(1u << (i & 31));
}
inline uint32_t BV_IS_SET(const uint32_t *vec, int i)
{
    return (vec[i >> 5] >> (i & 31)) & 1u;
}
inline void BV_CLEAR_ALL(BV vec, int nbits)
{
    for (int w = BV_NWORDS(nbits) - 1; w >= 0; w--)
        vec[w] = 0;
}
// Population count of one word by pairwise sums, folded by 8 and 16 bits.
inline uint32_t BV_WORD_COUNT(uint32_t w)
{
    w = (w & 0x55555555u) + ((w >> 1) & 0x55555555u);
    w = (w & 0x33333333u) + ((w >> 2) & 0x33333333u);
    w = (w & 0x0F0F0F0Fu) + ((w >> 4) & 0x0F0F0F0Fu);
    w += w >> 8;
    w += w >> 16;
    return w & 0x7Fu;
}
inline int BV_COUNT(const uint32_t *vec, int nbits)
{
    int n = 0;
    for (int w = 0; w < BV_NWORDS(nbits); w++)
        n += (int)BV_WORD_COUNT(vec[w]);
    return n;
}
// Calls f(member) for every member in increasing order.
template <typename F>
inline void BV_FOR_EACH(const uint32_t *vec, int nbits, F f)
{
    int base = 0;
    for (int w = 0; w < BV_NWORDS(nbits); w++, base += BV_BASEBITS) {
        uint32_t word = vec[w];
        while (word) {
            uint32_t low = word & (0u - word);
            f(base + (int)BV_WORD_COUNT(low - 1u));
            word &= ~low;
        }
    }
}

bool_t BV_IS_ZERO(const uint32_t *vec, int nbits);
bool_t BV_SAME(const uint32_t *bv1, const uint32_t *bv2, int nbits);
// bv2 is a subset of bv1.
bool_t BV_CONTAINS(const uint32_t *bv1, const uint32_t *bv2, int nbits);
bool_t BV_OVERLAPS(const uint32_t *bv1, const uint32_t *bv2, int nbits);
bool_t BV_ONLY_ONE_BIT_SET(const uint32_t *vec, int nbits);
// n vectors of nbits members in one block: n pointers, then the vectors (not cleared). From the
// work pool `wsid` (the pool's exit to the compile loop when it is exhausted), or from long-lived
// memory (null when that fails).
BV *BV_alloc_array(MEM_CTR_ID_T wsid, int nbits, int n);
BV *BV_perm_alloc_array(int nbits, int n);
