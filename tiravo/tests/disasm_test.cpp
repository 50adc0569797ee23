// The return-value wrappers as objdump reads them.
#include "harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace {

// Instructions of a code block, as "mnemonic operands" without addresses and bytes.
std::vector<std::string> disassemble(const uint8_t* bytes, size_t n) {
    char path[] = "/tmp/tiravo-wrapper-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes, n), (ssize_t)n);
    close(fd);
    const char* objdump = getenv("VEXA_OBJDUMP");
    std::string cmd = std::string(objdump ? objdump : "objdump") + " -D -b binary -m i386 -M intel " + path;
    std::vector<std::string> out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[512];
        std::regex insn(R"(^\s*[0-9a-f]+:\t[0-9a-f ]+\t(.*?)\s*$)");
        while (fgets(line, sizeof line, p)) {
            std::cmatch m;
            if (std::regex_match(line, m, insn)) {
                std::string text = std::regex_replace(m[1].str(), std::regex("\\s+"), " ");
                out.push_back(text);
            }
        }
        pclose(p);
    }
    unlink(path);
    return out;
}

std::string hex(uintptr_t v) { return fmt("0x%x", (unsigned)v); }

TEST(TiravoWrapperCode, BothTemplatesDisassembleToTheirSteps) {
    Harness& h = harness();
    void** lib = h.library;
    char msg[300];
    std::string path = testLibDir() + "/libOldStyleB.so";
    uint32_t mod = ((uint32_t(*)(const char*, char*, int32_t))lib[2])(path.c_str(), msg, sizeof msg);
    ASSERT_NE(mod, 0u) << msg;
    auto find = (void* (*)(uint32_t, const char*))lib[4];
    auto findSig = (void* (*)(void*, const char*))h.vorn[7];
    void* sum = find(mod, "Java_OldStyle_sum");
    void* mix = find(mod, "Java_OldStyle_mix");
    const char sumSig[] = {2, 5, 11, 2, 0};
    const char mixSig[] = {5, 3, 2, 11, 5, 0};
    uint8_t* wsum = (uint8_t*)findSig(sum, sumSig);
    uint8_t* wmix = (uint8_t*)findSig(mix, mixSig);

    // Disassembled at address 0: the call target is entry - block.
    auto normal = disassemble(wmix, 63);
    std::vector<std::string> wantPrefix = {
        "push ebp", "mov ebp,esp", "push ebx", "push esi", "push edi", "mov ecx,0x1c",
        "sub esp,ecx", "lea esi,[ebp+0x8]", "mov edi,esp", "shr ecx,0x2", "cld",
        "rep movs DWORD PTR es:[edi],DWORD PTR ds:[esi]", "mov edx,DWORD PTR [ebp+0x8]"};
    ASSERT_GE(normal.size(), wantPrefix.size() + 10);
    for (size_t i = 0; i < wantPrefix.size(); i++)
        EXPECT_EQ(normal[i], wantPrefix[i]) << i;
    std::string call = "call " + hex((uintptr_t)mix - (uintptr_t)wmix);
    auto at = std::find(normal.begin(), normal.end(), call);
    ASSERT_NE(at, normal.end()) << "no " << call;
    std::vector<std::string> tail(at + 1, normal.end());
    ASSERT_GE(tail.size(), 9u);
    EXPECT_EQ(tail[0], "mov ecx,DWORD PTR [ebp+0x8]");
    EXPECT_EQ(tail[2], "mov DWORD PTR [ecx],edx");
    EXPECT_EQ(tail[3], "lea esp,[ebp-0xc]");
    EXPECT_EQ(tail[7], "pop ebp");
    EXPECT_EQ(tail[8], "ret");

    auto longer = disassemble(wsum, 74);
    ASSERT_GE(longer.size(), 20u);
    EXPECT_EQ(longer[5], "mov ecx,0x14");
    EXPECT_EQ(longer[6], "sub esp,0x8");
    EXPECT_EQ(longer[7], "mov ebx,esp");
    call = "call " + hex((uintptr_t)sum - (uintptr_t)wsum);
    at = std::find(longer.begin(), longer.end(), call);
    ASSERT_NE(at, longer.end()) << "no " << call;
    EXPECT_EQ(*(at - 2), "push ebx") << "the result area is the first argument";
    tail.assign(at + 1, longer.end());
    ASSERT_GE(tail.size(), 12u);
    EXPECT_EQ(tail[0], "pop ecx");
    EXPECT_EQ(tail[4], "mov eax,DWORD PTR [ebx]");
    EXPECT_EQ(tail[5], "mov edx,DWORD PTR [ebx+0x4]");
    EXPECT_EQ(tail[11], "ret");
    ((void (*)(uint32_t))lib[3])(mod);
}

}  // namespace
