// Message files, error classes and the runtime's mktime of standard time.
#include "orx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string message(const char* file, uint32_t number, const char** table = nullptr, uint32_t count = 0,
                    uint32_t len = 256, OrxRc* rc = nullptr) {
    char buf[256];
    uint32_t n = 0;
    OrxRc r = OrxGetMessage(table, count, buf, len, number, file, &n);
    if (rc)
        *rc = r;
    return r == ORX_NO_ERROR ? std::string(buf, n) : std::string();
}

TEST(OrxMessages, SystemMessagesByNumberWithInsertions) {
    const char* file = "C:\\Orthex\\SYSTEM\\KEM001.MSG";
    EXPECT_EQ(message(file, 2), "The file was not found.\r\n");
    const char* insert[] = {"FOO.DLL"};
    EXPECT_EQ(message(file, 193, insert, 1), "FOO.DLL is not a valid program module.\r\n");
    EXPECT_EQ(message(file, 193), "%1 is not a valid program module.\r\n") << "no insertion text";
    EXPECT_EQ(message(file, 2, nullptr, 0, 10), "The file w") << "at most the buffer";
    OrxRc rc = 0;
    message(file, 4242, nullptr, 0, 256, &rc);
    EXPECT_EQ(rc, (OrxRc)ORX_ERROR_MR_MID_NOT_FOUND);
    message("C:\\NOWHERE\\NONE.MSG", 2, nullptr, 0, 256, &rc);
    EXPECT_EQ(rc, (OrxRc)ORX_ERROR_FILE_NOT_FOUND);

    // ORX_MSGPATH comes first.
    char dir[] = "/tmp/orx-msg-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/KEM001.MSG";
    FILE* f = fopen(path.c_str(), "w");
    fputs("0002: Elsewhere.\r\n", f);
    fclose(f);
    setenv("ORX_MSGPATH", dir, 1);
    EXPECT_EQ(message(file, 2), "Elsewhere.\r\n");
    unsetenv("ORX_MSGPATH");
    unlink(path.c_str());
    rmdir(dir);
}

TEST(OrxMessages, ErrorClasses) {
    uint32_t c = 0, a = 0, l = 0;
    EXPECT_EQ(OrxErrClass(2, &c, &a, &l), (OrxRc)ORX_NO_ERROR);
    EXPECT_EQ(c, 8u);   // not found
    EXPECT_EQ(l, 2u);   // disk
    EXPECT_EQ(OrxErrClass(9999, &c, &a, &l), (OrxRc)ORX_NO_ERROR);
    EXPECT_EQ(c, 13u);
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(l, 1u);
}

TEST(OrxRuntime, MktimeCountsStandardTime) {
    setenv("TZ", "EST5EDT", 1);
    ostrelTzset();
    OstrelTm summer = {0, 0, 12, 15, 6, 126, 0, 0, -1};
    EXPECT_EQ(ostrelMktime(&summer), 1784134800) << "12:00 + 5 hours, whatever the season";
    EXPECT_EQ(summer.tm_wday, 3);
    EXPECT_EQ(summer.tm_yday, 195);
    OstrelTm late = {0, 0, 0, 1, 0, 140, 0, 0, -1};
    EXPECT_EQ(ostrelMktime(&late), -1) << "beyond the 32-bit range";
    OstrelTm wrapped = {0, 0, 0, 1, 12, 125, 0, 0, -1};   // month 12 of 2025
    EXPECT_EQ(ostrelMktime(&wrapped), 1767243600);
    unsetenv("TZ");
}

}  // namespace
