#include "lan.h"
#include "orx.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The requester, loaded by name and bound by ordinal as its callers do.
struct Requester {
    OrxHModule module = 0;
    LanWkstaGetInfoFn wksta = nullptr;
    LanUserGetInfoFn user = nullptr;
    LanUserGetGroupsFn groups = nullptr;
    LanServerEnumFn servers = nullptr;
    LanGetDCNameFn dcName = nullptr;
};

std::string writeFile(const std::string& name, const std::string& text) {
    std::string path = std::string(P_tmpdir) + "/lan_test_" + std::to_string(getpid()) + "_" + name;
    FILE* f = fopen(path.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    return path;
}

struct RequesterTest : ::testing::Test {
    Requester lan;
    std::vector<std::string> files;
    unsigned char area[4096];

    void SetUp() override {
        char fail[64];
        ASSERT_EQ(OrxLoadModule(fail, sizeof fail, "NEMRIK32", &lan.module), ORX_NO_ERROR) << fail;
        ASSERT_EQ(OrxQueryProcAddr(lan.module, 146, nullptr, (void**)&lan.wksta), ORX_NO_ERROR);
        ASSERT_EQ(OrxQueryProcAddr(lan.module, 136, nullptr, (void**)&lan.user), ORX_NO_ERROR);
        ASSERT_EQ(OrxQueryProcAddr(lan.module, 135, nullptr, (void**)&lan.groups), ORX_NO_ERROR);
        ASSERT_EQ(OrxQueryProcAddr(lan.module, 101, nullptr, (void**)&lan.servers), ORX_NO_ERROR);
        ASSERT_EQ(OrxQueryProcAddr(lan.module, 49, nullptr, (void**)&lan.dcName), ORX_NO_ERROR);
        memset(area, 0xEE, sizeof area);
    }
    void TearDown() override {
        unsetenv("NEMRIK32_FIXTURE");
        unsetenv("NEMRIK32_CONFIG");
        for (auto& f : files) unlink(f.c_str());
        if (lan.module) {
            EXPECT_EQ(OrxFreeModule(lan.module), ORX_NO_ERROR);
        }
    }
    void fixture(const std::string& text) {
        files.push_back(writeFile("fixture", text));
        setenv("NEMRIK32_FIXTURE", files.back().c_str(), 1);
    }
    void config(const std::string& text) {
        files.push_back(writeFile("config", text));
        setenv("NEMRIK32_CONFIG", files.back().c_str(), 1);
    }
    LanWkstaInfo10T* wkstaRecord() { return (LanWkstaInfo10T*)area; }
    LanUserInfo11T* userRecord() { return (LanUserInfo11T*)area; }
    std::vector<std::string> groupNames(uint32_t n) {
        std::vector<std::string> v;
        for (uint32_t i = 0; i < n; i++)
            v.push_back(std::string((char*)area + 21 * i, strnlen((char*)area + 21 * i, 21)));
        return v;
    }
};

const char* kFixture =
    "# the workstation\n"
    "computer WS1\nlogon JOE\ndomain DOM\ncontroller DC1\n"
    "user JOE 2 A B C   # administrator\n"
    "user Alone 1\n"
    "user TwentyOneCharsLong123 1\n"
    "user Longgroups 1 A abcdefghijklmnopqrstu\n";

TEST_F(RequesterTest, WorkstationRecordPointsAtItsTexts) {
    fixture(kFixture);
    uint32_t avail = 0;
    ASSERT_EQ(lan.wksta(nullptr, 10, area, 1024, &avail), LAN_OK);
    // Read at the byte offsets the callers use.
    char* p[3];
    memcpy(&p[0], area + 0, 4);
    memcpy(&p[1], area + 4, 4);
    memcpy(&p[2], area + 14, 4);
    EXPECT_STREQ(p[0], "WS1");
    EXPECT_STREQ(p[1], "JOE");
    EXPECT_STREQ(p[2], "DOM");
    EXPECT_GE((unsigned char*)p[0], area + sizeof(LanWkstaInfo10T));
    EXPECT_LE((unsigned char*)p[2] + 4, area + avail);

    EXPECT_EQ(lan.wksta(nullptr, 10, area, avail - 1, &avail), LAN_ERR_BUF_TOO_SMALL);
    EXPECT_EQ(lan.wksta(nullptr, 1, area, 1024, &avail), LAN_ERROR_INVALID_LEVEL);
    EXPECT_EQ(lan.wksta("\\\\WS1", 10, area, 1024, &avail), LAN_OK);
    EXPECT_EQ(lan.wksta("\\\\ELSEWHERE", 10, area, 1024, &avail), LAN_ERR_SERVER_NOT_FOUND);
}

TEST_F(RequesterTest, UserRecordSpellsTheNameAsRecorded) {
    fixture(kFixture);
    uint32_t avail = 0;
    ASSERT_EQ(lan.user("\\\\DC1", "joe", 11, area, 4096, &avail, 0), LAN_OK);
    EXPECT_STREQ((char*)area, "JOE");
    uint16_t priv;
    memcpy(&priv, area + 34, 2);
    EXPECT_EQ(priv, LAN_PRIV_ADMIN);
    ASSERT_EQ(lan.user(nullptr, "ALONE", 11, area, 4096, &avail, 0), LAN_OK);
    EXPECT_STREQ(userRecord()->name, "Alone");
    EXPECT_EQ(userRecord()->priv, LAN_PRIV_USER);

    EXPECT_EQ(lan.user("\\\\DC1", "nobody-here", 11, area, 4096, &avail, 0), LAN_ERR_USER_NOT_FOUND);
    EXPECT_EQ(lan.user("\\\\DC1", "TwentyOneCharsLong123", 11, area, 4096, &avail, 0),
              LAN_ERROR_INVALID_NAME);
    EXPECT_EQ(lan.user("\\\\DC9", "JOE", 11, area, 4096, &avail, 0), LAN_ERR_SERVER_NOT_FOUND);
    EXPECT_EQ(lan.user("\\\\DC1", "JOE", 11, area, 20, &avail, 0), LAN_ERR_BUF_TOO_SMALL);
    EXPECT_EQ(lan.user("\\\\DC1", "JOE", 10, area, 4096, &avail, 0), LAN_ERROR_INVALID_LEVEL);
}

TEST_F(RequesterTest, GroupsComeInOrderAndStopAtTheAreaEnd) {
    std::string many = kFixture;
    many += "user Many 1";
    for (int i = 0; i < 200; i++) many += " g" + std::to_string(i);
    fixture(many + "\n");
    uint32_t read = 0, avail = 0;
    ASSERT_EQ(lan.groups("\\\\DC1", "JOE", 0, area, 4096, &read, &avail, 0), LAN_OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(groupNames(3), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(lan.groups("\\\\DC1", "Alone", 0, area, 4096, &read, &avail, 0), LAN_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(lan.groups("\\\\DC1", "Many", 0, area, 4096, &read, &avail, 0), LAN_ERROR_MORE_DATA);
    EXPECT_EQ(read, 4096u / 21);
    EXPECT_EQ(avail, 200u);
    EXPECT_EQ(groupNames(read).back(), "g" + std::to_string(4096 / 21 - 1));
    EXPECT_EQ(lan.groups("\\\\DC1", "Longgroups", 0, area, 4096, &read, &avail, 0),
              LAN_ERROR_INVALID_NAME);
    EXPECT_EQ(lan.groups("\\\\DC1", "Nobody", 0, area, 4096, &read, &avail, 0),
              LAN_ERR_USER_NOT_FOUND);
}

TEST_F(RequesterTest, ControllersByEnumerationAndByName) {
    struct Case {
        const char* controllers;
        LanRc enumRc;
        uint32_t read, avail;
        LanRc dcRc;
        const char* dc;
    } cases[] = {
        {"controller DC1\n", LAN_OK, 1, 1, LAN_OK, "\\\\DC1"},
        {"controller DC1\ncontroller DC2\n", LAN_ERROR_MORE_DATA, 1, 2, LAN_OK, "\\\\DC1"},
        {"", LAN_OK, 0, 0, LAN_ERR_DC_NOT_FOUND, nullptr},
        {"controller SIXTEENCHARSLONG\n", LAN_ERROR_INVALID_NAME, 0, 0, LAN_ERR_BUF_TOO_SMALL, nullptr},
    };
    for (const Case& c : cases) {
        fixture(std::string("computer WS1\nlogon JOE\ndomain DOM\n") + c.controllers);
        unsigned char buf[18];
        memset(buf, 0xEE, sizeof buf);
        buf[0] = buf[1] = '\\';
        uint32_t read = 9, avail = 9;
        EXPECT_EQ(lan.servers(nullptr, 1, buf + 2, 16, &read, &avail, LAN_SV_TYPE_DOMAIN_CTRL, "DOM"),
                  c.enumRc) << c.controllers;
        EXPECT_EQ(read, c.read) << c.controllers;
        EXPECT_EQ(avail, c.avail) << c.controllers;
        if (c.read == 1) {
            EXPECT_STREQ((char*)buf, "\\\\DC1");
        }
        EXPECT_EQ(lan.dcName(nullptr, "DOM", buf, 18), c.dcRc) << c.controllers;
        if (c.dc) {
            EXPECT_STREQ((char*)buf, c.dc);
        }
    }
    uint32_t read, avail;
    EXPECT_EQ(lan.servers(nullptr, 1, area, 16, &read, &avail, LAN_SV_TYPE_DOMAIN_CTRL, "OTHER"), LAN_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(lan.dcName(nullptr, "OTHER", area, 18), LAN_ERR_DC_NOT_FOUND);
}

TEST_F(RequesterTest, FailureAnswersOnEveryOrOneCall) {
    fixture(std::string(kFixture) + "fail 146 2102 2\nfail 49 2453\n");
    uint32_t avail;
    EXPECT_EQ(lan.wksta(nullptr, 10, area, 1024, &avail), LAN_OK);
    EXPECT_EQ(lan.wksta(nullptr, 10, area, 1024, &avail), 2102);
    EXPECT_EQ(lan.wksta(nullptr, 10, area, 1024, &avail), LAN_OK);
    for (int i = 0; i < 3; i++) EXPECT_EQ(lan.dcName(nullptr, "DOM", area, 18), 2453);
}

TEST_F(RequesterTest, CorruptAnswersFillTheirFields) {
    fixture(std::string(kFixture) + "corrupt 136\ncorrupt 101\ncorrupt 49\ncorrupt 135 count\n");
    uint32_t read, avail;
    ASSERT_EQ(lan.user(nullptr, "JOE", 11, area, 4096, &avail, 0), LAN_OK);
    EXPECT_EQ(memchr(area, 0, 22), nullptr);
    ASSERT_EQ(lan.servers(nullptr, 1, area, 16, &read, &avail, LAN_SV_TYPE_DOMAIN_CTRL, "DOM"), LAN_OK);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(memchr(area, 0, 16), nullptr);
    ASSERT_EQ(lan.dcName(nullptr, "DOM", area, 18), LAN_OK);
    EXPECT_EQ(memchr(area, 0, 18), nullptr);
    ASSERT_EQ(lan.groups(nullptr, "JOE", 0, area, 4096, &read, &avail, 0), LAN_OK);
    EXPECT_GT(read, 4096u / 21);
}

TEST_F(RequesterTest, UnusableFilesAreReported) {
    const char* bad[] = {"frobnicate 1\n", "user JOE\n", "fail 146 0\n", "fail 77 5\n",
                         "corrupt 146\n", "corrupt 136 count\n", "domain A B\n"};
    uint32_t avail;
    for (const char* text : bad) {
        fixture(text);
        EXPECT_EQ(lan.wksta(nullptr, 10, area, 1024, &avail), LAN_ERR_BAD_CONFIG) << text;
    }
    setenv("NEMRIK32_FIXTURE", "/nonexistent/fixture", 1);
    EXPECT_EQ(lan.wksta(nullptr, 10, area, 1024, &avail), LAN_ERR_BAD_CONFIG);
    unsetenv("NEMRIK32_FIXTURE");
    config("computer WS1\n");   // the machine's own data cannot be overridden
    EXPECT_EQ(lan.wksta(nullptr, 10, area, 1024, &avail), LAN_ERR_BAD_CONFIG);
}

// Without a fixture: this machine's user, name and groups, the configured domain.
TEST_F(RequesterTest, MachineDataWithConfiguredDomain) {
    config("domain HOMEDOM\ncontroller HOMEDC\n");
    uint32_t avail, read;
    ASSERT_EQ(lan.wksta(nullptr, 10, area, 1024, &avail), LAN_OK);
    struct passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    std::string me = pw->pw_name;
    gid_t primary = pw->pw_gid;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_STREQ(wkstaRecord()->computer, host);
    EXPECT_EQ(wkstaRecord()->user, me);
    EXPECT_STREQ(wkstaRecord()->logon_domain, "HOMEDOM");

    ASSERT_EQ(lan.user("\\\\HOMEDC", me.c_str(), 11, area, 4096, &avail, 0), LAN_OK);
    EXPECT_EQ(std::string(userRecord()->name), me);
    if (geteuid() == 0) {
        EXPECT_EQ(userRecord()->priv, LAN_PRIV_ADMIN);
    }

    ASSERT_EQ(lan.groups("\\\\HOMEDC", me.c_str(), 0, area, 4096, &read, &avail, 0), LAN_OK);
    gid_t gids[256];
    int n = 256;
    ASSERT_GE(getgrouplist(me.c_str(), primary, gids, &n), 0);
    std::set<std::string> expected;
    for (int i = 0; i < n; i++) {
        struct group* g = getgrgid(gids[i]);
        expected.insert(g ? g->gr_name : std::to_string(gids[i]));
    }
    auto got = groupNames(read);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);

    unsigned char buf[18];
    ASSERT_EQ(lan.dcName(nullptr, nullptr, buf, sizeof buf), LAN_OK);
    EXPECT_STREQ((char*)buf, "\\\\HOMEDC");

    // No configuration file: no logon domain, no controller.
    setenv("NEMRIK32_CONFIG", "/nonexistent/nemrik32.conf", 1);
    ASSERT_EQ(lan.wksta(nullptr, 10, area, 1024, &avail), LAN_OK);
    EXPECT_STREQ(wkstaRecord()->logon_domain, "");
    EXPECT_EQ(lan.dcName(nullptr, nullptr, buf, sizeof buf), LAN_ERR_DC_NOT_FOUND);
}

}  // namespace
