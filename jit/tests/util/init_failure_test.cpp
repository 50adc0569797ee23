// Start-up of the memory manager and the registry reports failure instead of leaving the
// compiler to crash later. LUMORA_BUFSIZE=64X (an invalid size) is set for this program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "committed_code.h"
#include "fake_vm.h"
#include "jit_mem.h"
#include "lumora_services.h"

namespace {

void *no_memory(size_t) { return nullptr; }

TEST(InitFailure, RegistryWithoutMonitorMemory)
{
    fake_vm_install();
    lumora_malloc = no_memory;
    EXPECT_NE(jit_init_register_committed_code(), 0);
    EXPECT_NE(jit_init_memory_manager(4096), 0);
    fake_vm_install();
}

TEST(InitFailure, MemoryManagerWithoutCodeChunk)
{
    fake_vm_install();
    ASSERT_EQ(jit_init_register_committed_code(), 0);
    EXPECT_NE(jit_init_memory_manager(4096), 0);
    EXPECT_EQ(globalAnchor.jit_code_chunk_unit, 0u);
    // Nothing can be allocated, and asking does not crash.
    EXPECT_EQ(jit_mem_alloc(16, Code), nullptr);
    EXPECT_EQ(jit_mem_alloc(16, Work2), nullptr);
    EXPECT_EQ(remove_new_work_bufs(), 0u);
}

}  // namespace
