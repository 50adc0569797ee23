// The collector's map of an interpreted frame: the locals a method may still read before each
// instruction (along branches, switches, exception handlers and subroutine returns) and the
// operand-stack depth there, on hand-assembled methods worked out by hand; and the same maps of
// real methods whether or not the interpreter has rewritten their instructions into quick forms.
#include <gtest/gtest.h>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>
#include "vm.h"

using namespace vm;

namespace {

// A method of hand-assembled code in a class of its own (constant-pool entries as a case needs).
struct Assembled {
    std::vector<uint8_t> code;
    std::vector<CatchFrame> handlers;
    std::vector<cp_item_type> cp;
    std::vector<unsigned char> types;
    ClassClass cb{};
    MethodBlock mb{};

    Assembled(std::vector<uint8_t> bytes, uint16_t nlocals, uint16_t maxstack,
              std::vector<CatchFrame> catches = {}, std::vector<MethodBlock *> methods = {})
        : code(std::move(bytes)), handlers(std::move(catches)) {
        // constant-pool entries 1..n: resolved methods
        cp.resize(methods.size() + 1);
        types.assign(methods.size() + 1, 0);
        for (size_t i = 0; i < methods.size(); i++) {
            cp[i + 1].mb = methods[i];
            types[i + 1] = CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED;
        }
        cp[0].type = types.data();
        cb.constantpool = cp.data();
        cb.constantpool_count = uint16_t(cp.size());
        cb.name = const_cast<char *>("Assembled");
        mb.member.clazz = &cb;
        mb.member.name = const_cast<char *>("m");
        mb.code = code.data();
        mb.code_length = uint32_t(code.size());
        mb.nlocals = nlocals;
        mb.maxstack = maxstack;
        mb.exception_table = handlers.data();
        mb.exception_table_length = uint16_t(handlers.size());
    }
};

CatchFrame catches(uint16_t start, uint16_t end, uint16_t handler) {
    CatchFrame c{};
    c.start_pc = start;
    c.end_pc = end;
    c.handler_pc = handler;
    return c;
}

// What the map holds before the instruction at `pc`.
struct At {
    uint32_t pc;
    std::set<uint32_t> live;
    uint32_t depth;
};

void expect_map(Assembled &m, const std::vector<At> &expected) {
    for (const At &a : expected) {
        const uint32_t *live = nullptr;
        uint32_t depth = 0;
        ASSERT_TRUE(frame_roots(&m.mb, a.pc, &live, &depth)) << "pc " << a.pc;
        std::set<uint32_t> got;
        for (uint32_t l = 0; l < m.mb.nlocals; l++) {
            if (live[l / 32] & (1u << (l % 32))) {
                got.insert(l);
            }
        }
        EXPECT_EQ(got, a.live) << "live locals before pc " << a.pc;
        EXPECT_EQ(depth, a.depth) << "operand-stack depth before pc " << a.pc;
    }
}

bool has_map(Assembled &m, uint32_t pc) {
    const uint32_t *live;
    uint32_t depth;
    return frame_roots(&m.mb, pc, &live, &depth);
}

} // namespace

TEST(FrameMaps, ALocalIsDeadFromItsLastReadToItsNextStore) {
    Assembled m({42,        // 0 aload_0
                 76,        // 1 astore_1
                 43,        // 2 aload_1
                 87,        // 3 pop
                 1,         // 4 aconst_null
                 76,        // 5 astore_1
                 177},      // 6 return
                2, 1);
    expect_map(m, {{0, {0}, 0}, {1, {}, 1}, {2, {1}, 0}, {3, {}, 1}, {4, {}, 0}, {5, {}, 1}, {6, {}, 0}});
}

TEST(FrameMaps, ALoopKeepsWhatItsNextTripReads) {
    Assembled m({42,              // 0 aload_0
                 76,              // 1 astore_1
                 3,               // 2 iconst_0
                 61,              // 3 istore_2
                 28,              // 4 iload_2           loop head
                 16, 10,          // 5 bipush 10
                 162, 0, 11,      // 7 if_icmpge 18
                 43,              // 10 aload_1
                 87,              // 11 pop
                 132, 2, 1,       // 12 iinc 2 1
                 167, 0xFF, 0xF5, // 15 goto 4
                 177},            // 18 return
                3, 2);
    expect_map(m, {{0, {0}, 0}, {1, {}, 1}, {2, {1}, 0}, {3, {1}, 1}, {4, {1, 2}, 0}, {7, {1, 2}, 2},
                   {10, {1, 2}, 0}, {11, {1, 2}, 1}, {12, {1, 2}, 0}, {15, {1, 2}, 0}, {18, {}, 0}});
}

TEST(FrameMaps, WhatAHandlerReadsIsLiveOverItsTryRange) {
    Assembled m({42,    // 0 aload_0
                 76,    // 1 astore_1
                 1,     // 2 aconst_null     try [2, 4)
                 191,   // 3 athrow
                 77,    // 4 astore_2        handler
                 43,    // 5 aload_1
                 176},  // 6 areturn
                3, 1, {catches(2, 4, 4)});
    expect_map(m, {{1, {}, 1}, {2, {1}, 0}, {3, {1}, 1}, {4, {1}, 1}, {5, {1}, 0}, {6, {}, 1}});
}

// A ret may go back to the instruction after any jsr of the method: what one return point reads is
// live in the subroutine and at every call of it.
TEST(FrameMaps, ASubroutineKeepsWhatItsReturnPointsRead) {
    Assembled m({42,          // 0 aload_0
                 76,          // 1 astore_1
                 168, 0, 11,  // 2 jsr 13
                 43,          // 5 aload_1
                 87,          // 6 pop
                 1,           // 7 aconst_null
                 76,          // 8 astore_1
                 168, 0, 4,   // 9 jsr 13
                 177,         // 12 return
                 77,          // 13 astore_2       subroutine
                 169, 2},     // 14 ret 2
                3, 1);
    expect_map(m, {{2, {1}, 0}, {5, {1}, 0}, {6, {}, 1}, {9, {1}, 0}, {12, {}, 0}, {13, {1}, 1}, {14, {1, 2}, 0}});
}

TEST(FrameMaps, WideLocalsAndTwoWordStores) {
    Assembled m({9,                    // 0 lconst_0
                 196, 55, 1, 44,       // 1 wide lstore 300
                 196, 22, 1, 44,       // 5 wide lload 300
                 88,                   // 9 pop2
                 196, 132, 1, 43, 0, 1, // 10 wide iinc 299 1
                 177},                 // 16 return
                302, 2);
    expect_map(m, {{0, {299}, 0}, {1, {299}, 2}, {5, {299, 300, 301}, 0}, {9, {299}, 2}, {10, {299}, 0},
                   {16, {}, 0}});
}

TEST(FrameMaps, EverySwitchTargetIsASuccessor) {
    Assembled table({26,                 // 0 iload_0
                     170, 0, 0,          // 1 tableswitch
                     0, 0, 0, 27,        //   default 28
                     0, 0, 0, 0,         //   low 0
                     0, 0, 0, 1,         //   high 1
                     0, 0, 0, 23,        //   0: 24
                     0, 0, 0, 25,        //   1: 26
                     43, 176,            // 24 aload_1, areturn
                     44, 176,            // 26 aload_2, areturn
                     1, 176},            // 28 aconst_null, areturn
                    3, 1);
    expect_map(table, {{0, {0, 1, 2}, 0}, {1, {1, 2}, 1}, {24, {1}, 0}, {26, {2}, 0}, {28, {}, 0}});
    Assembled lookup({26,              // 0 iload_0
                      opc_lookupswitch_quick, 0, 0, // 1 lookupswitch (as the interpreter leaves it)
                      0, 0, 0, 21,     //   default 22
                      0, 0, 0, 1,      //   one pair
                      0, 0, 0, 7,      //   7: 20
                      0, 0, 0, 19,
                      43, 176,         // 20 aload_1, areturn
                      1, 176},         // 22 aconst_null, areturn
                     2, 1);
    expect_map(lookup, {{0, {0, 1}, 0}, {1, {1}, 1}, {20, {1}, 0}, {22, {}, 0}});
}

// The operand-stack depth across quick forms: fields by their fixed widths, calls by the resolved
// method's argument and result words.
TEST(FrameMaps, QuickFormsKeepTheirStackEffects) {
    MethodBlock callee{};
    callee.args_size = 1;
    callee.return_words = 2;
    Assembled m({42,                           // 0 aload_0
                 opc_getfield_quick, 2, 0,     // 1 getfield_quick
                 opc_invokestatic_quick, 0, 1, // 4 invokestatic_quick of a (I)J method
                 88,                           // 7 pop2
                 opc_new_quick, 0, 1,          // 8 new_quick
                 89,                           // 11 dup
                 87,                           // 12 pop
                 87,                           // 13 pop
                 177},                         // 14 return
                1, 2, {}, {&callee});
    expect_map(m, {{0, {0}, 0}, {1, {}, 1}, {4, {}, 1}, {7, {}, 2}, {8, {}, 0}, {11, {}, 1}, {12, {}, 2},
                   {13, {}, 1}, {14, {}, 0}});
    Assembled statics({opc_getstatic2_quick, 0, 1, // 0 d 0 -> 2
                       opc_putstatic2_quick, 0, 1, // 3 d 2 -> 0
                       opc_getstatic_quick, 0, 1,  // 6 d 0 -> 1
                       3,                          // 9 iconst_0
                       opc_ifeq_quick + 6, 0, 3,   // 10 if_icmpeq_quick 13
                       177},                       // 13 return
                      0, 2);
    expect_map(statics, {{0, {}, 0}, {3, {}, 2}, {6, {}, 0}, {9, {}, 1}, {10, {}, 2}, {13, {}, 0}});
}

// No map: the frame is taken whole.
TEST(FrameMaps, CodeTheAnalysisDoesNotFollowHasNoMap) {
    Assembled unreached({177,      // 0 return
                         42, 176}, // 1 aload_0, areturn: never reached
                        1, 1);
    EXPECT_TRUE(has_map(unreached, 0));
    EXPECT_FALSE(has_map(unreached, 1));
    EXPECT_FALSE(has_map(unreached, 2));
    Assembled inside({16, 5, 87, 177}, 0, 1); // bipush 5, pop, return
    EXPECT_TRUE(has_map(inside, 0));
    EXPECT_FALSE(has_map(inside, 1)) << "an operand byte";
    Assembled uneven({26,          // 0 iload_0
                      153, 0, 5,   // 1 ifeq 6
                      4,           // 4 iconst_1
                      0,           // 5 nop
                      177},        // 6 return: reached with depths 0 and 1
                     1, 1);
    EXPECT_FALSE(has_map(uneven, 0));
    Assembled unknown({opc_breakpoint, 177}, 0, 0);
    EXPECT_FALSE(has_map(unknown, 0));
    Assembled falls_off({26, 87}, 1, 1); // iload_0, pop: runs off the end
    EXPECT_FALSE(has_map(falls_off, 0));
}

namespace {

// The maps of every method of the class at every code offset (offsets without one left out).
struct OffsetMap {
    std::vector<uint32_t> live;
    uint32_t depth;
    bool operator==(const OffsetMap &o) const { return live == o.live && depth == o.depth; }
};
using ClassMaps = std::map<std::string, std::map<uint32_t, OffsetMap>>;

ClassMaps class_maps(ClassClass *cb, bool fresh) {
    ClassMaps maps;
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if (mb->code == nullptr) {
            continue;
        }
        if (fresh) {
            mb->vm_private = nullptr; // analysed again on the code as it is now
        }
        auto &m = maps[std::string(mb->member.name) + mb->member.signature];
        for (uint32_t pc = 0; pc < mb->code_length; pc++) {
            const uint32_t *live;
            uint32_t depth;
            if (frame_roots(mb, pc, &live, &depth)) {
                m[pc] = {std::vector<uint32_t>(live, live + (mb->nlocals + 31) / 32), depth};
            }
        }
    }
    return maps;
}

int quick_instructions(ClassClass *cb) {
    int n = 0;
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        for (uint32_t pc = 0; mb->code && pc < mb->code_length; pc++) {
            const uint32_t *live;
            uint32_t depth;
            if (frame_roots(mb, pc, &live, &depth) && mb->code[pc] >= opc_ldc_quick &&
                mb->code[pc] <= opc_lookupswitch_quick) {
                n++;
            }
        }
    }
    return n;
}

} // namespace

// Frames of methods the interpreter has run (their instructions rewritten into quick forms) have
// the maps of the code as it was loaded.
TEST(FrameMapsOfRunCode, QuickFormsGiveTheMapsOfTheLoadedCode) {
    const char *boot = getenv("VEXAVM_BOOTCLASSPATH");
#ifdef VEXAVM_TEST_CLASSES_DIR
    const char *classes = VEXAVM_TEST_CLASSES_DIR;
#else
    const char *classes = nullptr;
#endif
    ASSERT_TRUE(boot && classes) << "no class library or test classes";
    options.bootclasspath = {boot};
    options.classpath = {classes};
    main_ee = new_thread_env(1u << 20);
    char here;
    main_ee->native_stack_limit = &here - (4u << 20);
    boot_core();
    std::vector<ClassClass *> cbs;
    for (const char *name : {"Frames", "Frames$Base", "Frames$Derived"}) {
        ClassClass *cb = find_class(main_ee, name);
        ASSERT_NE(cb, nullptr) << name;
        cbs.push_back(cb);
    }
    std::vector<ClassMaps> loaded;
    for (ClassClass *cb : cbs) {
        EXPECT_EQ(quick_instructions(cb), 0);
        loaded.push_back(class_maps(cb, false));
    }
    uint64_t r = 0;
    ASSERT_TRUE(call_static(main_ee, cbs[0], "run", "()I", nullptr, &r));
    EXPECT_EQ(int32_t(r), 352); // the host's Java runtime's result
    int quick = 0;
    for (size_t i = 0; i < cbs.size(); i++) {
        quick += quick_instructions(cbs[i]);
        ClassMaps now = class_maps(cbs[i], true);
        EXPECT_EQ(now.size(), loaded[i].size());
        for (auto &[method, offsets] : loaded[i]) {
            EXPECT_FALSE(offsets.empty()) << cbs[i]->name << "." << method << " has no map";
            EXPECT_TRUE(now[method] == offsets) << cbs[i]->name << "." << method;
        }
    }
    EXPECT_GE(quick, 60) << "the run left too few quick forms to compare";
}
