// The maps from code positions to inlined frames that the emitters fill during the write pass
// (call sites and exception sites), written into the method's code area after it.
#include <cassert>
#include <cstring>

#include "gen_instattr.h"
#include "jit_target.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_mem.h"
#include "jit_runtime.h"

namespace {

uint32_t significant_bits(uint32_t v)
{
    uint32_t bits = 1;
    while (bits < 32 && (v >> bits) != 0)
        bits++;
    return bits;
}

void store_offset(uint8_t *at, uint32_t type, uint32_t v)
{
    memcpy(at, &v, type);   // little-endian: the low bytes
}

// Reverses a newest-first list in place (ascending offsets) and makes its map.
code_position_map *make_map(MinfoT *mip, cp2imf **head)
{
    cp2imf *asc = nullptr;
    uint32_t n = 0;
    for (cp2imf *p = *head; p != nullptr;) {
        cp2imf *next = p->next;
        p->next = asc;
        asc = p;
        p = next;
        n++;
    }
    *head = asc;
    if (n == 0)
        return nullptr;
    uint32_t *offsets = new uint32_t[n], *values = new uint32_t[n];
    uint32_t i = 0;
    for (cp2imf *p = asc; p != nullptr; p = p->next, i++) {
        offsets[i] = p->code_offset;
        values[i] = (uint32_t)(uintptr_t)p->imf_tree_leaf;
    }
    code_position_map *map = jit_make_code_position_map(mip, offsets, values, n);
    delete[] offsets;
    delete[] values;
    return map;
}

jit_ee_tmp_ext_t *compile_record(void)
{
    return lumora_EE != nullptr && lumora_EE() != nullptr ? jit_tmp_ext(lumora_EE()) : nullptr;
}

}  // namespace

code_position_map *jit_make_code_position_map(MinfoT *mip, const uint32_t *offsets, const uint32_t *values, uint32_t n)
{
    if (n == 0)
        return nullptr;
    uint32_t bits = 1;
    for (uint32_t i = 0; i < n; i++) {
        assert((i == 0 || offsets[i - 1] <= offsets[i]) && "ascending code offsets");
        uint32_t b = significant_bits(offsets[i]);
        if (b > bits)
            bits = b;
    }
    uint32_t type = (bits + 7) / 8;
    if (type == 3)
        type = 4;
    size_t size = sizeof(code_position_map) + 4 * (size_t)n + type * (size_t)n;
    void *mem = nullptr;
    jit_code_mem_alloc(&mem, &mip->m_block_list, size);
    if (mem == nullptr)
        return nullptr;
    code_position_map *map = static_cast<code_position_map *>(mem);
    map->type = type;
    map->n = n;
    uint32_t *vals = reinterpret_cast<uint32_t *>(map + 1);
    uint8_t *offs = reinterpret_cast<uint8_t *>(vals + n);
    map->table = offs;
    for (uint32_t i = 0; i < n; i++) {
        vals[i] = values[i];
        store_offset(offs + i * type, type, offsets[i]);
    }
    return map;
}

cp2imf *register_inlined_method_frame(INSTATTR *inst_attr, SFsuppT *info, uint8_t *cp, cp2imf **p_top)
{
    uint32_t off = (uint32_t)(cp - inst_attr->md->code_area_top);
    if (!(inst_attr->status & IS_CS_SCOPE) && *p_top != nullptr) {
        // In emission order the positions never go back, and one position names one frame: a
        // frame whose quadruples emitted nothing (a load read in place by the next frame's
        // code) owns no byte, so the frame starting there now takes its place.
        assert((*p_top)->code_offset <= off && "registrations in code order");
        if ((*p_top)->code_offset == off) {
            (*p_top)->imf_tree_leaf = info;
            return *p_top;
        }
    }
    cp2imf *node = static_cast<cp2imf *>(cg_wmem_alloc(inst_attr, sizeof(cp2imf)));
    node->next = *p_top;
    node->code_offset = off;
    node->imf_tree_leaf = info;
    *p_top = node;
    return node;
}

SFsuppT *inlined_frame_of_code(MinfoT *mip, CattrT ca)
{
    if (mip == nullptr || !(mip->method_attrib & MATTR_SYNCHRONIZED_FRAMES) || mip->sf_supplement_info == nullptr ||
        ca == nullptr)
        return nullptr;
    uint16_t k = ca->info_offset;
    return &mip->sf_supplement_info[k < mip->n_sf_supplement_info ? k : 0];
}

void note_inlined_frame(INSTATTR *inst_attr, SFsuppT *leaf)
{
    if (leaf == nullptr || inst_attr->pass != 2)
        return;
    cp2imf *top = inst_attr->cp2imf_list;
    if (top != nullptr ? top->imf_tree_leaf == leaf : leaf->parent == nullptr)
        return;
    register_inlined_method_frame(inst_attr, leaf, inst_attr->ccp, &inst_attr->cp2imf_list);
}

void fix_cp2imf_after_cs(INSTATTR *inst_attr, cp2imf *node, CODEPTR cp_after_cs)
{
    node->code_offset = (uint32_t)(cp_after_cs - inst_attr->md->code_area_top);
}

void create_cp2imf_info(INSTATTR *inst_attr, MinfoT *mip, uint32_t actual)
{
    (void)actual;
    code_position_map *map = make_map(mip, &inst_attr->cp2imf_list);
    if (jit_ee_tmp_ext_t *rec = compile_record())
        rec->cp2imf_info = map;
}

void create_exc_cp2imf_info(INSTATTR *inst_attr, MinfoT *mip, uint32_t actual)
{
    (void)actual;
    code_position_map *map = make_map(mip, &inst_attr->exc_cp2imf_list);
    if (jit_ee_tmp_ext_t *rec = compile_record())
        rec->exc_cp2imf_info = map;
}
