// The constant table of a compilation: where compiled code may load a float, long or double
// constant from. The set `cp` points at the resolved constants of the class constant pools of
// every class whose code is part of the method; the set `new_` holds copies of the constants
// that the compilation made itself. Both are hashed into 67 buckets by type and value.
#include <cassert>
#include <cstring>

#include "jit_bcopt.h"

namespace {

int32_t words_of_type(int32_t type) { return (type == CONSTANT_Long || type == CONSTANT_Double) ? 2 : 1; }

void clear_set(CONST_SET *set) { memset(set, 0, sizeof(*set)); }

} // namespace

uint32_t GetHashkey(int32_t type, const uint32_t *value)
{
    uint32_t key = (uint32_t)type << 10;
    if (type == CONSTANT_Float)
        return key ^ value[0];
    if (type == CONSTANT_Long || type == CONSTANT_Double)
        return key ^ value[0] ^ value[1];
    return key;
}

uint32_t *SearchConstTable(MinfoT *, CONST_SET *set, int32_t type, const uint32_t *value)
{
    if (set->n_const_table == 0)
        return nullptr;
    assert(type == CONSTANT_Float || type == CONSTANT_Long || type == CONSTANT_Double);
    uint32_t key = GetHashkey(type, value);
    for (CONST_HASH_LIST *e = set->const_hash[key % CONST_HASH_BUCKETS]; e != nullptr; e = e->next) {
        if (e->hash_key != key || e->type != type || e->data[0] != value[0])
            continue;
        if (words_of_type(type) == 2 && e->data[1] != value[1])
            continue;
        return e->data;
    }
    return nullptr;
}

uint32_t *AddConstTable(MinfoT *minfo, CONST_SET *set, int32_t type, const uint32_t *value)
{
    uint32_t *found = SearchConstTable(minfo, set, type, value);
    if (found != nullptr)
        return found;
    const int32_t words = words_of_type(type);
    uint32_t *data;
    if (set->const_set_attr & CONST_SET_IN_PLACE) {
        data = const_cast<uint32_t *>(value);
    } else {
        if (set->max_const_table < set->n_const_table + words) {
            // The old array stays where it is: the pointers handed out into it stay valid.
            uint32_t capacity = set->max_const_table == 0 ? 16u : 2u * set->max_const_table;
            uint32_t *grown = static_cast<uint32_t *>(jit_wmem_alloc(TRUE, minfo->wsid, capacity * sizeof(uint32_t)));
            if (set->n_const_table != 0)
                memcpy(grown, set->const_table, set->n_const_table * sizeof(uint32_t));
            set->const_table = grown;
            set->max_const_table = (uint16_t)capacity;
        }
        data = set->const_table + set->n_const_table;
        for (int32_t w = 0; w < words; w++)
            data[w] = value[w];
    }
    CONST_HASH_LIST *e = static_cast<CONST_HASH_LIST *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(CONST_HASH_LIST)));
    e->data = data;
    e->hash_key = GetHashkey(type, value);
    e->type = type;
    CONST_HASH_LIST **bucket = &set->const_hash[e->hash_key % CONST_HASH_BUCKETS];
    e->next = *bucket;
    *bucket = e;
    set->n_const_table = (uint16_t)(set->n_const_table + words);
    return data;
}

void AddConstTableFromClass(MinfoT *minfo, CONST_TABLE *table, ClassClass *cb)
{
    cp_item_type *cp = cb->constantpool;
    if (cp == nullptr)
        return;
    const unsigned char *types = CONSTANT_POOL_TYPE_TABLE(cp);
    for (int32_t i = 1; i < cb->constantpool_count; i++) {
        int32_t type = types[i] & CONSTANT_POOL_ENTRY_TYPEMASK;
        int32_t first = i;
        unsigned char mark;
        if (type == CONSTANT_Long || type == CONSTANT_Double) {
            i++;   // the second slot carries the resolved mark
            if (i >= cb->constantpool_count)
                break;
            mark = types[i];
        } else if (type == CONSTANT_Float) {
            mark = types[i];
        } else {
            continue;
        }
        if (mark & CONSTANT_POOL_ENTRY_RESOLVED)
            AddConstTable(minfo, &table->cp, type, reinterpret_cast<uint32_t *>(&cp[first]));
    }
}

void Initialize_const_table(MinfoT *minfo)
{
    CONST_TABLE *table = &minfo->const_table;
    clear_set(&table->cp);
    clear_set(&table->new_);
    table->cp.const_set_attr |= CONST_SET_IN_PLACE;
    ClassClass *own = minfo->mb->member.clazz;
    AddConstTableFromClass(minfo, table, own);
    ClassClass *last = own;
    for (int32_t k = 0; k < minfo->n_dfs_list; k++) {
        BBattrT *bb = minfo->bb_table[minfo->dfs_list[k]];
        if (bb->n_code == 0 || Is_unreach_bbattr(bb) || bb->mb == nullptr)
            continue;
        ClassClass *cb = bb->mb->member.clazz;
        if (cb != own && cb != last) {
            AddConstTableFromClass(minfo, table, cb);
            last = cb;
        }
    }
}
