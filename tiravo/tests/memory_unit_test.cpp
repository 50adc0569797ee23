// Memory set-up and thread-record blocks, inside the layer.
#include "tiravo_md.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The layer-wide helpers memory_md relies on.
void tiravoAssertFailed(const char*, int) { ADD_FAILURE() << "assertion reported"; }
int tiravoAccessible(const void* p, uint32_t, int) { return p != nullptr; }
void tiravoHostError(OrxRc rc) { ostrelSetHostError(rc); }

namespace {

TEST(TiravoMemorySetup, PageSizeAndHighMemory) {
    struct { const char* value; uint32_t flag; } cases[] = {
        {nullptr, 0}, {"0", 0}, {"1", ORX_OBJ_ANY}, {"yes", ORX_OBJ_ANY}, {"00", ORX_OBJ_ANY}};
    for (auto& c : cases) {
        if (c.value)
            setenv("JAVA_HIGH_MEMORY", c.value, 1);
        else
            unsetenv("JAVA_HIGH_MEMORY");
        tiravoHighMemory = 0;
        memorySetup();
        EXPECT_EQ(tiravoPageSize, 4096u);
        EXPECT_EQ(tiravoHighMemory, c.flag) << (c.value ? c.value : "(unset)");
    }
    unsetenv("JAVA_HIGH_MEMORY");
    tiravoHighMemory = 0;
}

TEST(TiravoMemorySetup, ThreadRecordsCarryTheReservedPrefix) {
    for (uint32_t prefix : {0u, 8u, 264u}) {
        tiravoReservedPrefix = prefix;
        char* rec = (char*)tiravoThreadRecordAlloc();
        ASSERT_NE(rec, nullptr);
        // Zeroed prefix and record, all of it writable.
        for (uint32_t i = 0; i < prefix + TIRAVO_THREAD_RECORD_SIZE; i++)
            ASSERT_EQ(rec[(int)i - (int)prefix], 0) << prefix << " " << i;
        memset(rec - prefix, 0x77, prefix + TIRAVO_THREAD_RECORD_SIZE);
        tiravoThreadRecordFree(rec);   // frees the block at rec - prefix (a wrong address aborts)
    }
    tiravoReservedPrefix = 0;
}

}  // namespace
