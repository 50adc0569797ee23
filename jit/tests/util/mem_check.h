// Walks every chunk of the memory manager and checks the block and free-list invariants.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "jit_mem.h"

struct MemCensus {
    int chunks = 0;
    int free_blocks = 0;
    int reserved_blocks = 0;
    uint64_t free_bytes = 0;
};

inline uint32_t census_size(const m_block *b) { return b->size_and_attr & ~MB_ATTR_MASK; }

inline const uint32_t *census_tail(const m_block *b)
{
    return reinterpret_cast<const uint32_t *>(reinterpret_cast<const char *>(b) + 8 + census_size(b));
}

// Returns the census; records failures through gtest.
inline MemCensus check_memory_invariants()
{
    MemCensus c;
    std::vector<const m_block *> free_in_order;
    bool seen_work = false;
    for (jit_buf *buf = globalAnchor.jit_buf_anchor; buf; buf = buf->JBT_next) {
        c.chunks++;
        if (buf->JBT_next) {
            EXPECT_EQ(buf->JBT_next->JBT_prev, buf);
        }
        const m_block *b = reinterpret_cast<const m_block *>(buf + 1);
        bool work = (b->size_and_attr & MB_WORK) != 0;
        if (work) {
            seen_work = true;
        } else {
            EXPECT_FALSE(seen_work) << "code chunk after a work chunk";
        }
        EXPECT_TRUE(b->size_and_attr & MB_FIRST);
        uint32_t covered = 0;
        bool prev_free = false;
        const m_block *first_free = nullptr, *last_free = nullptr;
        for (;;) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) & 7, 0u);
            EXPECT_EQ(b->this_buf, buf);
            EXPECT_EQ(census_tail(b)[1] & ~MB_ATTR_MASK, census_size(b));
            EXPECT_GE(census_size(b), MB_MIN_PAYLOAD);
            EXPECT_EQ((b->size_and_attr & MB_WORK) != 0, work);
            bool reserved = b->size_and_attr & MB_RESERVED;
            if (!reserved) {
                EXPECT_FALSE(prev_free) << "two adjacent free blocks";
                c.free_blocks++;
                c.free_bytes += census_size(b);
                free_in_order.push_back(b);
                if (!first_free)
                    first_free = b;
                last_free = b;
            } else {
                c.reserved_blocks++;
            }
            prev_free = !reserved;
            covered += census_size(b) + MB_OVERHEAD;
            bool last = census_tail(b)[1] & MB_LAST;
            if (last)
                break;
            b = reinterpret_cast<const m_block *>(reinterpret_cast<const char *>(b) + MB_OVERHEAD + census_size(b));
            EXPECT_FALSE(b->size_and_attr & MB_FIRST);
        }
        EXPECT_EQ(covered, buf->JBT_size);
        EXPECT_EQ(buf->JBT_1stFree, first_free);
        EXPECT_EQ(buf->JBT_LastFree, last_free);
    }
    // The free list visits exactly the free blocks in chunk and address order.
    std::vector<const m_block *> listed;
    const m_block_free *prev = nullptr;
    for (m_block_free *f = globalAnchor.free_list_anchor; f; f = f->_next) {
        EXPECT_EQ(f->_prev, prev);
        prev = f;
        listed.push_back(reinterpret_cast<const m_block *>(f));
        if (listed.size() > free_in_order.size() + 1)
            break;
    }
    EXPECT_EQ(globalAnchor.free_list_bottom, prev);
    EXPECT_EQ(listed, free_in_order);
    return c;
}
