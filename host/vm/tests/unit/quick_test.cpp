// The interpreter rewrites resolved instructions into the quick forms the compiler reads and keeps
// branch histories and switch counts below the bytecode in the agreed layout.
#include <gtest/gtest.h>
#include <cstdlib>
#include "vm.h"

using namespace vm;

namespace {

struct QuickFixture : ::testing::Test {
    static ClassClass *cls;
    static void SetUpTestSuite() {
        const char *boot = getenv("VEXAVM_BOOTCLASSPATH");
#ifdef VEXAVM_TEST_CLASSES_DIR
        const char *classes = VEXAVM_TEST_CLASSES_DIR;
#else
        const char *classes = nullptr;
#endif
        if (!boot || !classes) {
            return;
        }
        options.bootclasspath = {boot};
        options.classpath = {classes};
        options.heap_initial = 8u << 20;
        options.heap_max = 64u << 20;
        main_ee = new_thread_env(1u << 20);
        char here;
        main_ee->native_stack_limit = &here - (4u << 20);
        boot_core();
        cls = find_class(main_ee, "Quick");
    }
    void SetUp() override {
        if (!cls) {
            FAIL() << "no class library or test classes";
        }
    }
    static int32_t run(const char *name, const char *sig, const uint32_t *args) {
        uint64_t r = 0;
        EXPECT_TRUE(call_static(main_ee, cls, name, sig, args, &r));
        return int32_t(r);
    }
    static MethodBlock *method(const char *name) {
        for (int i = 0; i < cls->methods_count; i++) {
            if (!strcmp(cls->methods[i].member.name, name)) return &cls->methods[i];
        }
        return nullptr;
    }
    static uint8_t reg(MethodBlock *mb, uint32_t pc) { return mb->code[-1 - int(pc / 4)]; }
};
ClassClass *QuickFixture::cls;

int opcode_length(const unsigned char *code, uint32_t pc) {
    switch (code[pc]) {
    case 0x10: case 0x12: case 0x15: case 0x36: case 0xBC: case opc_ldc_quick: return 2;
    case 0x11: case 0x13: case 0x14: case 0x84: return 3;
    case 0xAA: case opc_tableswitch_quick: {
        uint32_t t = (pc + 4) & ~3u;
        int32_t lo = int32_t(__builtin_bswap32(*reinterpret_cast<const uint32_t *>(code + t + 4)));
        int32_t hi = int32_t(__builtin_bswap32(*reinterpret_cast<const uint32_t *>(code + t + 8)));
        return int(t + 12 + 4 * (hi - lo + 1) - pc);
    }
    default:
        if (code[pc] >= 0x99 && code[pc] <= 0xA7) return 3;
        if (code[pc] >= opc_ifeq_quick && code[pc] <= opc_if_acmpne_quick) return 3;
        if (code[pc] >= 0xB2 && code[pc] <= 0xB8) return 3;
        if (code[pc] >= opc_ldc_w_quick && code[pc] <= opc_invokevirtualobject_quick) return 3;
        if (code[pc] >= opc_new_quick && code[pc] <= opc_instanceof_quick) return 3;
        return 1;
    }
}

} // namespace

TEST_F(QuickFixture, BranchesBecomeQuickWithFullHistories) {
    uint32_t n = 20;
    EXPECT_EQ(run("loop", "(I)I", &n), 90);
    MethodBlock *mb = method("loop");
    int quick = 0;
    for (uint32_t pc = 0; pc < mb->code_length; pc += opcode_length(mb->code, pc)) {
        unsigned op = mb->code[pc];
        EXPECT_FALSE(op >= 0x99 && op <= 0xA6) << "plain branch left at " << pc;
        if (op == opc_ifeq_quick + 9 /* if_icmpge_quick */) {
            // loop exit: taken once, at the end, after seven fall-throughs
            EXPECT_EQ(reg(mb, pc), 0x80) << pc;
            quick++;
        } else if (op == opc_ifeq_quick + 1 /* ifne_quick */) {
            // taken for odd i: the newest outcome (i = 19) in bit 7
            EXPECT_EQ(reg(mb, pc), 0xAA) << pc;
            quick++;
        }
    }
    EXPECT_EQ(quick, 2);
}

TEST_F(QuickFixture, FieldStaticAndAllocationInstructionsBecomeQuick) {
    EXPECT_EQ(run("fields", "()I", nullptr), 12);
    MethodBlock *mb = method("fields");
    bool sawNew = false, sawPutfield = false, sawPutfield2 = false, sawPutstatic = false, sawGetfield = false;
    FieldBlock *f = find_field(cls, "f", "I");
    for (uint32_t pc = 0; pc < mb->code_length; pc += opcode_length(mb->code, pc)) {
        unsigned op = mb->code[pc];
        EXPECT_FALSE(op == 0xBB || (op >= 0xB2 && op <= 0xB5)) << "plain instruction left at " << pc;
        sawNew |= op == opc_new_quick;
        sawPutstatic |= op == opc_putstatic_quick;
        sawPutfield2 |= op == opc_putfield2_quick;
        if (op == opc_putfield_quick || op == opc_getfield_quick) {
            (op == opc_putfield_quick ? sawPutfield : sawGetfield) = true;
            // byte 1: the field's word in the object, byte 2: its resolved constant-pool entry
            EXPECT_EQ(mb->code[pc + 1], f->offset / 4);
            EXPECT_EQ(cls->constantpool[mb->code[pc + 2]].fb, f);
        }
    }
    EXPECT_TRUE(sawNew && sawPutfield && sawPutfield2 && sawPutstatic && sawGetfield);
}

TEST_F(QuickFixture, SwitchesCountCasesAndDefault) {
    for (uint32_t k : {1u, 2u, 2u, 5u}) run("sw", "(I)I", &k);
    MethodBlock *mb = method("sw");
    uint32_t pc = 0;
    while (mb->code[pc] != opc_tableswitch_quick) {
        ASSERT_NE(mb->code[pc], 0xAA);
        pc += opcode_length(mb->code, pc);
    }
    uint32_t t = (pc + 4) & ~3u;
    EXPECT_EQ(reg(mb, t), 1);      // default
    EXPECT_EQ(reg(mb, t + 12), 1); // case 1
    EXPECT_EQ(reg(mb, t + 16), 2); // case 2
    EXPECT_EQ(reg(mb, t + 20), 0); // case 3
}

// invokedynamic call sites of lambdas and method references link to generated classes.
TEST_F(QuickFixture, LambdasAndMethodReferences) {
    ClassClass *lc = find_class(main_ee, "Lambdas");
    ASSERT_NE(lc, nullptr);
    uint64_t r = 0;
    ASSERT_TRUE(call_static(main_ee, lc, "run", "()Ljava/lang/String;", nullptr, &r));
    EXPECT_EQ(string_to_utf8(reinterpret_cast<HObject *>(uint32_t(r))),
              "7 1099511627776/2.5 5 1024.0 7 area 4.0 base 123 true");
}

// An abstract class that implements an interface without declaring one of its methods fills the
// method's slot with a miranda method of its own (its class, its slot number), which subclasses
// inherit and override like any method; a default method of an interface takes the slot instead,
// also over a superclass's miranda.
TEST_F(QuickFixture, AbstractClassesHaveMirandaMethodsOfTheirOwn) {
    ClassClass *shape = find_class(main_ee, "Mirandas$Shape");
    ClassClass *priced = find_class(main_ee, "Mirandas$Priced");
    ClassClass *ashape = find_class(main_ee, "Mirandas$AShape");
    ClassClass *middle = find_class(main_ee, "Mirandas$Middle");
    ClassClass *tri = find_class(main_ee, "Mirandas$Tri");
    ClassClass *dflt = find_class(main_ee, "Mirandas$Dflt");
    ClassClass *shape2 = find_class(main_ee, "Mirandas$Shape2");
    ASSERT_TRUE(shape && priced && ashape && middle && tri && dflt && shape2);
    MethodBlock *area = find_method(shape, "area", "(I)I", false);
    MethodBlock *tax = find_method(priced, "tax", "(I)I", false);
    ASSERT_TRUE(area && tax);
    MethodBlock *miranda = find_interface_target(ashape, area);
    ASSERT_NE(miranda, nullptr);
    uint32_t slot = miranda->member.offset;
    ASSERT_GT(slot, 0u);
    ASSERT_LT(slot, uint32_t(ashape->methodtable_size));
    EXPECT_EQ(ashape->methodtable->methods[slot], miranda);
    EXPECT_EQ(miranda->member.clazz, ashape);
    EXPECT_EQ(miranda->member.access & (ACC_MIRANDA | ACC_ABSTRACT), ACC_MIRANDA | ACC_ABSTRACT);
    EXPECT_STREQ(miranda->member.name, "area");
    EXPECT_STREQ(miranda->member.signature, "(I)I");
    ASSERT_EQ(ashape->miranda_methods_count, 1);
    EXPECT_EQ(&ashape->miranda_methods[0], miranda);
    EXPECT_EQ(find_interface_target(ashape, tax), tax);   // a default method is no miranda
    EXPECT_EQ(middle->methodtable->methods[slot], miranda);
    EXPECT_EQ(middle->miranda_methods_count, 0);
    EXPECT_EQ(find_interface_target(middle, area), miranda);
    MethodBlock *own = find_method(tri, "area", "(I)I", false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->member.offset, slot);
    EXPECT_EQ(tri->methodtable->methods[slot], own);
    EXPECT_EQ(find_interface_target(tri, area), own);
    EXPECT_EQ(dflt->methodtable->methods[slot], find_method(shape2, "area", "(I)I", false));
    uint64_t r = 0;
    ClassClass *runner = find_class(main_ee, "Mirandas");
    ASSERT_NE(runner, nullptr);
    ASSERT_TRUE(call_static(main_ee, runner, "run", "()I", nullptr, &r));
    EXPECT_EQ(int32_t(r), 519992);   // the host's Java runtime's result
}
