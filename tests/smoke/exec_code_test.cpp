// IA-32 code written into executable memory at run time is called and returns.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <cstdint>
#include <cstring>

namespace {

struct CodeBuffer {
    void* mem = nullptr;
    size_t size = 4096;
    CodeBuffer() {
        mem = mmap(nullptr, size, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    ~CodeBuffer() {
        if (mem != MAP_FAILED) munmap(mem, size);
    }
    template <class F>
    F put(std::initializer_list<uint8_t> bytes) {
        std::memcpy(mem, bytes.begin(), bytes.size());
        return reinterpret_cast<F>(mem);
    }
};

TEST(ExecutableMemory, ReturnsConstant) {
    static_assert(sizeof(void*) == 4, "IA-32 build");
    CodeBuffer buf;
    ASSERT_NE(buf.mem, MAP_FAILED);
    auto fn = buf.put<int (*)()>({0xB8, 0x2A, 0x00, 0x00, 0x00,  // mov eax, 42
                                  0xC3});                        // ret
    EXPECT_EQ(fn(), 42);
}

TEST(ExecutableMemory, ReadsStackArgumentsAndRewrites) {
    CodeBuffer buf;
    ASSERT_NE(buf.mem, MAP_FAILED);
    // mov eax,[esp+4]; add eax,[esp+8]; ret
    auto add = buf.put<int(__attribute__((cdecl)) *)(int, int)>(
        {0x8B, 0x44, 0x24, 0x04, 0x03, 0x44, 0x24, 0x08, 0xC3});
    EXPECT_EQ(add(40, 2), 42);
    EXPECT_EQ(add(-7, 7), 0);
    // Code rewritten in place runs the new bytes: imul eax,[esp+8].
    auto mul = buf.put<int(__attribute__((cdecl)) *)(int, int)>(
        {0x8B, 0x44, 0x24, 0x04, 0x0F, 0xAF, 0x44, 0x24, 0x08, 0xC3});
    EXPECT_EQ(mul(6, 7), 42);
}

}  // namespace
