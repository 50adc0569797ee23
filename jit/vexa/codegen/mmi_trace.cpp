// Readers of the interpreter's profile: the bit array below the bytecode that holds, per 4-byte
// word of code, a register of 2^u bits (branch histories, switch counters).
#include <cassert>

#include "jit_bytecode.h"

// The register of the word that holds address p.
static uint32_t mmi_register(MethodBlock *mb, const unsigned char *p)
{
    uint32_t u = (uint32_t)lumora_mmiProfileTraceRegistryUnit;
    uint32_t bits = 1u << u;
    uint32_t w = (uint32_t)(p - mb->code) / 4;
    uint32_t per_byte = 8 / bits;
    const unsigned char *byte = mb->code - 1 - (w * bits) / 8;
    uint32_t shift = (w % per_byte) * bits;
    return ((uint32_t)*(const volatile unsigned char *)byte >> shift) & ((1u << bits) - 1);
}

static int32_t be32(const unsigned char *p)
{
    return (int32_t)(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]);
}

static const unsigned char *operand_table(const unsigned char *opcode)
{
    return reinterpret_cast<const unsigned char *>(((uintptr_t)(opcode + 1) + 3) & ~(uintptr_t)3);
}

void decodeMmiTrace_nonquick(const unsigned char *pc, MethodBlock *mb, int32_t *num_taken, int32_t *num_nottaken)
{
    *num_taken = *num_nottaken = 0;
    uint32_t r = mmi_register(mb, pc);
    if (r == 0)
        return;
    for (int bit = lumora_mmiProfileTraceHistoryLength - 1; bit >= 0; bit--) {
        if ((r & ((1u << bit) - 1)) == 0 && (r >> bit) & 1)
            return;   // the marker: the lowest set bit
        if ((r >> bit) & 1)
            (*num_taken)++;
        else
            (*num_nottaken)++;
    }
}

void decodeMmiTrace_quick(const unsigned char *pc, MethodBlock *mb, int32_t *num_taken, int32_t *num_nottaken)
{
    *num_taken = *num_nottaken = 0;
    uint32_t r = mmi_register(mb, pc);
    for (int bit = lumora_mmiProfileTraceHistoryLength - 1; bit >= 0; bit--) {
        if ((r >> bit) & 1)
            (*num_taken)++;
        else
            (*num_nottaken)++;
    }
}

static bool_t is_table(int op)
{
    return op == opc_tableswitch || op == opc_tableswitch_quick;
}

static bool_t is_lookup(int op)
{
    return op == opc_lookupswitch || op == opc_lookupswitch_quick;
}

uint32_t totalCountMmiTrace_switch(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases,
                                   uint32_t *default_count)
{
    const unsigned char *t = operand_table(opcode);
    uint32_t def = mmi_register(mb, t);
    *default_count = def;
    uint32_t total = def;
    if (is_table(*opcode)) {
        for (int32_t i = 0; i < n_cases; i++)
            total += mmi_register(mb, t + 12 + 4 * i);
    } else {
        // The interpreter counts the default outcomes of a lookup switch by where the key fell:
        // below the first key in the default's word, above key i in the offset word of pair i.
        assert(is_lookup(*opcode));
        for (int32_t i = 0; i < n_cases; i++) {
            total += mmi_register(mb, t + 8 + 8 * i);
            uint32_t gap = mmi_register(mb, t + 12 + 8 * i);
            total += gap;
            *default_count += gap;
        }
    }
    return total;
}

bool_t isnot_executed_none_quick_switch(MethodBlock *mb, const unsigned char *opcode)
{
    assert(*opcode == opc_tableswitch || *opcode == opc_lookupswitch);
    const unsigned char *t = operand_table(opcode);
    return mmi_register(mb, opcode) == 0 && mmi_register(mb, t + 4) == 0;
}

uint32_t countMmiTrace_switch_core(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases)
{
    const unsigned char *t = operand_table(opcode);
    uint32_t n = mmi_register(mb, t) != 0 ? 1 : 0;
    if (is_table(*opcode)) {
        for (int32_t i = 0; i < n_cases; i++)
            n += mmi_register(mb, t + 12 + 4 * i) != 0;
    } else {
        assert(is_lookup(*opcode));
        for (int32_t i = 0; i < n_cases; i++) {
            n += mmi_register(mb, t + 8 + 8 * i) != 0;
            n += mmi_register(mb, t + 12 + 8 * i) != 0;
        }
    }
    return n;
}

uint32_t countMmiTrace_switch(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases)
{
    if ((*opcode == opc_tableswitch || *opcode == opc_lookupswitch) && isnot_executed_none_quick_switch(mb, opcode))
        return 0;
    return countMmiTrace_switch_core(mb, opcode, n_cases);
}

void decodeMmiTrace_switch_core(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases,
                                int32_t *n_executed_case, uint32_t *n_mmi_count, uint32_t *n_default_count,
                                uint16_t *mmi_count, int32_t *key_table)
{
    const unsigned char *t = operand_table(opcode);
    int32_t executed = 0;
    uint32_t total = 0, def = 0;
    uint32_t r = mmi_register(mb, t);
    mmi_count[0] = (uint16_t)r;
    key_table[0] = 0;
    if (r != 0) {
        executed++;
        total += r;
        def += r;
    }
    if (is_table(*opcode)) {
        int32_t low = be32(t + 4);
        for (int32_t i = 1; i <= n_cases; i++) {
            uint32_t c = mmi_register(mb, t + 12 + 4 * (i - 1));
            mmi_count[i] = (uint16_t)c;
            key_table[i] = low + i - 1;
            if (c != 0) {
                executed++;
                total += c;
            }
        }
        assert(executed <= n_cases + 1);
    } else if (is_lookup(*opcode)) {
        for (int32_t i = 1; i <= n_cases; i++) {
            const unsigned char *pair = t + 8 + 8 * (i - 1);
            uint32_t k = mmi_register(mb, pair);
            uint32_t o = mmi_register(mb, pair + 4);
            mmi_count[i] = (uint16_t)k;
            key_table[i] = be32(pair);
            mmi_count[-i] = (uint16_t)o;
            if (k != 0) {
                executed++;
                total += k;
            }
            if (o != 0) {
                executed++;
                total += o;
                def += o;
            }
        }
    } else {
        assert(0);
        executed = 0;
        total = def = 0;
    }
    *n_executed_case = executed;
    *n_mmi_count = total;
    *n_default_count = def;
}

void decodeMmiTrace_switch(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases, int32_t *n_executed_case,
                           uint32_t *n_mmi_count, uint32_t *n_default_count, uint16_t *mmi_count,
                           int32_t *key_table)
{
    if ((*opcode == opc_tableswitch || *opcode == opc_lookupswitch) && isnot_executed_none_quick_switch(mb, opcode)) {
        *n_executed_case = 0;
        *n_mmi_count = 0;
        *n_default_count = 0;
        return;
    }
    decodeMmiTrace_switch_core(mb, opcode, n_cases, n_executed_case, n_mmi_count, n_default_count, mmi_count,
                               key_table);
}
