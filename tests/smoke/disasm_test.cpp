// objdump disassembles a byte buffer written by a test; the encoder tests rely on this.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string disassemble(const unsigned char* bytes, size_t n) {
    char path[] = "/tmp/vexa-disasm-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "";
    if (write(fd, bytes, n) != static_cast<ssize_t>(n)) { close(fd); unlink(path); return ""; }
    close(fd);
    const char* objdump = std::getenv("VEXA_OBJDUMP");
    std::string cmd = std::string(objdump ? objdump : "objdump") +
                      " -D -b binary -m i386 -M intel " + path;
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, p)) out += line;
        pclose(p);
    }
    unlink(path);
    return out;
}

TEST(Disassembler, ReadsIa32Buffer) {
    const unsigned char code[] = {
        0x55,                          // push ebp
        0x8B, 0xEC,                    // mov ebp, esp
        0x8B, 0x44, 0x24, 0x08,        // mov eax, [esp+8]
        0x0F, 0xAF, 0xC1,              // imul eax, ecx
        0x5D,                          // pop ebp
        0xC3,                          // ret
    };
    std::string text = disassemble(code, sizeof code);
    EXPECT_NE(text.find("push   ebp"), std::string::npos) << text;
    EXPECT_NE(text.find("mov    ebp,esp"), std::string::npos) << text;
    EXPECT_NE(text.find("mov    eax,DWORD PTR [esp+0x8]"), std::string::npos) << text;
    EXPECT_NE(text.find("imul   eax,ecx"), std::string::npos) << text;
    EXPECT_NE(text.find("ret"), std::string::npos) << text;
}

}  // namespace
