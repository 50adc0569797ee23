#include "harness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int otherLines;
void countLine(FILE*, const char*, ...) { otherLines++; }

TEST(TiravoEntry, GetInterfaceNamesAndVersions) {
    Harness& h = harness();
    void* table = (void*)1;
    EXPECT_EQ(h.getInterface(&table, "Memory", 2), -1);
    EXPECT_EQ(table, nullptr);
    table = (void*)1;
    EXPECT_EQ(h.getInterface(&table, "memory", 1), -2);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(h.getInterface(&table, "Memory ", 1), -2);
    EXPECT_EQ(h.getInterface(&table, "Mem", 1), -2);
    EXPECT_EQ(h.getInterface(&table, "VORN", 1), 0);
    EXPECT_EQ(table, (void*)h.vorn);
    EXPECT_EQ((uintptr_t)h.vorn[0], 1u);
    EXPECT_EQ((uintptr_t)h.vorn[1], 4u);
    EXPECT_EQ(h.vorn[5], nullptr);
    TiravoTraceDescriptor* d = h.traceDescriptor();
    EXPECT_STREQ(d->moduleName, "Tiravo");
    EXPECT_EQ(d->pointCount, 387u);
    EXPECT_EQ(d->reserved, 0u);

    // DLL_Initialize again: the last vector wins, the same lookup comes back.
    GetInterfaceFn again = nullptr;
    static TiravoCallbacks other = {countLine, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(h.dllInitialize(&again, &other), 0);
    EXPECT_EQ(again, h.getInterface);
    h.setTraceLevel(2);
    h.clear();
    free(((void* (*)(uint32_t))h.memory[0])(1));
    EXPECT_TRUE(h.lines.empty());
    EXPECT_EQ(otherLines, 2) << "entry and returned lines go to the last vector";
    h.setTraceLevel(0);
    EXPECT_EQ(h.dllInitialize(&again, h.callbackVector), 0);
}

TEST(TiravoEntry, TraceLevelAndContentionSwitch) {
    Harness& h = harness();
    auto setContention = (int32_t(*)(int32_t))h.system[9];
    int32_t before = h.setTraceLevel(2);
    EXPECT_EQ(h.setTraceLevel(before), 2);
    EXPECT_EQ(setContention(1), 0);
    EXPECT_EQ(setContention(0), 1);

    // Level 0 writes nothing, level 1 only failures, level 2 everything.
    auto sysMalloc = (void* (*)(uint32_t))h.memory[0];
    auto sysFree = (void (*)(void*))h.memory[2];
    auto sysMapMem = (void* (*)(uint32_t, uint32_t*))h.memory[5];
    uint32_t actual = 0;
    for (int level : {0, 1, 2}) {
        h.setTraceLevel(level);
        h.clear();
        sysFree(sysMalloc(4));
        EXPECT_EQ(sysMapMem(0x80000000u, &actual), nullptr);
        size_t expected = level == 0 ? 0 : level == 1 ? 1 : 6;
        EXPECT_EQ(h.lines.size(), expected) << "level " << level;
    }
    h.setTraceLevel(0);
}

TEST(TiravoEntry, ThreadTableAliasesAndFixedAnswers) {
    Harness& h = harness();
    h.setTraceLevel(1);
    EXPECT_EQ(h.thread[39], h.thread[30]) << "raw-monitor enter is the monitor enter";
    EXPECT_EQ(h.thread[40], h.thread[35]) << "raw-monitor wait is the monitor wait";
    for (int slot : {45, 46, 49, 50}) {
        h.clear();
        EXPECT_EQ(((int32_t(*)())h.thread[slot - 1])(), -1) << slot;
        EXPECT_TRUE(h.lines.empty());
    }
    h.clear();
    ((void (*)())h.thread[47])();
    EXPECT_TRUE(h.lines.empty()) << "slot 48 does nothing";

    h.setTraceLevel(0);
}

TEST(TiravoEntry, MemoryAndLibrarySlotsByTheirTraceLines) {
    Harness& h = harness();
    h.setTraceLevel(2);
    const char* memory[] = {"sysMalloc", "sysRealloc", "sysFree", "sysCalloc", "sysStrdup",
                            "sysMapMem", "sysUnmapMem", "sysCommitMem", "sysDecommitMem",
                            "sysAllocBlock", "sysFreeBlock"};
    void* block = nullptr;
    uint32_t actual = 0;
    char text[] = "x";
    for (int i = 0; i < TIRAVO_MEMORY_ENTRIES; i++) {
        h.clear();
        switch (i) {
        case 0: free(((void* (*)(uint32_t))h.memory[i])(1)); break;
        case 1: free(((void* (*)(void*, uint32_t))h.memory[i])(nullptr, 4)); break;
        case 2: ((void (*)(void*))h.memory[i])(nullptr); break;
        case 3: free(((void* (*)(uint32_t, uint32_t))h.memory[i])(1, 1)); break;
        case 4: free(((char* (*)(const char*))h.memory[i])(text)); break;
        case 5: block = ((void* (*)(uint32_t, uint32_t*))h.memory[i])(1, &actual); break;
        case 6: ((void* (*)(void*, uint32_t, uint32_t*))h.memory[i])(block, 1, &actual); break;
        case 7: case 8: block = ((void* (*)(uint32_t, uint32_t*))h.memory[5])(1, &actual);
                h.clear();
                ((void* (*)(void*, uint32_t, uint32_t*))h.memory[i])(block, 4096, &actual);
                ((void* (*)(void*, uint32_t, uint32_t*))h.memory[6])(block, 1, &actual);
                break;
        case 9: block = ((void* (*)(uint32_t, void**))h.memory[i])(10, &block); break;
        case 10: ((void (*)(void*))h.memory[i])(block); break;
        }
        ASSERT_FALSE(h.lines.empty()) << i;
        EXPECT_EQ(h.lines[0].rfind(fmt("Tiravo> %s( ", memory[i]), 0), 0u) << h.lines[0];
    }
    const char* library[] = {"sysBuildLibName", "sysBuildFunName", "sysLoadLibrary",
                             "sysUnloadLibrary", "sysFindLibraryEntry"};
    char buf[64] = "name";
    for (int i = 0; i < TIRAVO_LIBRARY_ENTRIES; i++) {
        h.clear();
        switch (i) {
        case 0: ((void (*)(char*, int, const char*, const char*))h.library[i])(buf, 64, nullptr, "net"); break;
        case 1: ((int (*)(char*, int, int, int))h.library[i])(buf, 64, 0, 0); break;
        case 2: ((uint32_t(*)(const char*, char*, int))h.library[i])("NOSUCHLIB", buf, 64); break;
        case 3: ((void (*)(uint32_t))h.library[i])(0xFFFF); break;
        case 4: ((void* (*)(uint32_t, const char*))h.library[i])(0xFFFF, "f"); break;
        }
        ASSERT_FALSE(h.lines.empty()) << i;
        EXPECT_EQ(h.lines[0].rfind(fmt("Tiravo> %s( ", library[i]), 0), 0u) << h.lines[0];
    }
    h.setTraceLevel(0);
}

TEST(TiravoEntry, TracePointsReachTheTraceEngine) {
    Harness& h = harness();
    auto sysMalloc = (void* (*)(uint32_t))h.memory[0];
    auto sysMapMem = (void* (*)(uint32_t, uint32_t*))h.memory[5];
    h.activate(0, 3);
    h.activate(1, 1);
    h.activate(28, 2);
    h.clear();
    void* p = sysMalloc(24);
    uint32_t actual = 0;
    sysMapMem(0x80000000u, &actual);
    h.activate(0, 0);
    h.activate(1, 0);
    h.activate(28, 0);
    ASSERT_EQ(h.points.size(), 3u);
    EXPECT_EQ(h.points[0].id, 0x2000000u + 0 * 256 + 3);
    EXPECT_EQ(h.points[0].kinds, "\x04");
    EXPECT_EQ(h.points[0].args, (std::vector<uint32_t>{24}));
    EXPECT_EQ(h.points[1].id, 0x2000000u + 1 * 256 + 1);
    EXPECT_EQ(h.points[1].args, (std::vector<uint32_t>{(uint32_t)(uintptr_t)p, 24}));
    EXPECT_EQ(h.points[2].id, 0x2000000u + 28 * 256 + 2);
    EXPECT_EQ(h.points[2].kinds, "");
    free(p);
}

TEST(TiravoEntry, AssertionsAreReportedAndTheOperationGoesOn) {
    Harness& h = harness();
    auto sysMapMem = (void* (*)(uint32_t, uint32_t*))h.memory[5];
    h.clear();
    uint32_t actual = 77;
    EXPECT_EQ(sysMapMem(0, &actual), nullptr) << "a reservation of nothing fails at the host";
    EXPECT_EQ(actual, 0u);
    ASSERT_EQ(h.asserts.size(), 1u);
    EXPECT_EQ(h.asserts[0].rfind("\"tiravo/pfm/memory_md\", line ", 0), 0u) << h.asserts[0];
    EXPECT_EQ(h.asserts[0].substr(h.asserts[0].size() - 20), ": assertion failure\n");
    EXPECT_EQ(*ostrelErrno(), 60);
    EXPECT_EQ(*ostrelDosErrno(), ORX_ERROR_INVALID_PARAMETER);
}

}  // namespace
