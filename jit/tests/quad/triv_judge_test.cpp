// Recognition of trivial methods by their bytecode and the constant-pool checks made at each use,
// on hand-made method blocks of one class: the expected kinds are those of the shape tables
// (kind times 16 in bits 4-7 of CompiledCodeFlags).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "jit_bytecode.h"
#include "jit_compile.h"

namespace {

struct Fixture {
    ClassClass cls{}, other{};
    unsigned char types[16]{};
    cp_item_type cp[16]{};
    FieldBlock own_static{}, own_final_static{}, other_final_static{}, inst{}, own_final_inst{}, other_final_inst{};
    HObject str{};
    std::deque<MethodBlock> methods;
    std::deque<std::vector<unsigned char>> codes;

    Fixture()
    {
        cls.name = const_cast<char *>("Own");
        other.name = const_cast<char *>("Other");
        cls.constantpool = cp;
        cls.constantpool_count = 16;
        cp[0].type = types;
        types[1] = CONSTANT_Integer;
        types[2] = CONSTANT_Float;
        types[3] = CONSTANT_String;                                  // not resolved
        types[4] = CONSTANT_String | CONSTANT_POOL_ENTRY_RESOLVED;
        cp[4].p = &str;
        types[5] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
        field(6, own_static, &cls, ACC_STATIC);
        field(7, own_final_static, &cls, ACC_STATIC | ACC_FINAL);
        field(8, other_final_static, &other, ACC_STATIC | ACC_FINAL);
        field(9, inst, &cls, 0);
        field(10, own_final_inst, &cls, ACC_FINAL);
        field(11, other_final_inst, &other, ACC_FINAL);
        types[12] = CONSTANT_Fieldref;                               // not resolved
    }
    void field(int i, FieldBlock &fb, ClassClass *c, unsigned access)
    {
        fb.clazz = c;
        fb.signature = const_cast<char *>("I");
        fb.access = (uint16_t)access;
        types[i] = CONSTANT_Fieldref | CONSTANT_POOL_ENTRY_RESOLVED;
        cp[i].fb = &fb;
    }
    MethodBlock *method(std::vector<unsigned char> code, unsigned access = 0, uint16_t handlers = 0)
    {
        codes.push_back(std::move(code));
        MethodBlock &mb = methods.emplace_back();
        mb.member.clazz = &cls;
        mb.member.name = const_cast<char *>("m");
        mb.member.access = (uint16_t)access;
        mb.code = codes.back().empty() ? nullptr : codes.back().data();
        mb.code_length = (uint32_t)codes.back().size();
        mb.exception_table_length = handlers;
        return &mb;
    }
    // The kind the class set-up leaves on a method of this code.
    uint32_t judged(std::vector<unsigned char> code, unsigned access = 0, uint16_t handlers = 0)
    {
        MethodBlock *mb = method(std::move(code), access, handlers);
        mb->xe.jit_data.CompiledCodeFlags = 0xF0u | 0x1000u;   // a stale kind, and a bit kept
        ClassClass one = cls;
        one.methods = mb;
        one.methods_count = 1;
        trivJudgeTrivialInvokers(&one);
        EXPECT_EQ(mb->xe.jit_data.CompiledCodeFlags & ~0xF0u, 0x1000u);
        return mb->xe.jit_data.CompiledCodeFlags & 0xF0u;
    }
};

enum : unsigned char {
    NOP = 0x00, ACONST_NULL = 0x01, ICONST_0 = 0x03, ICONST_1 = 0x04, ICONST_2 = 0x05, ICONST_3 = 0x06,
    BIPUSH = 0x10, LDC = 0x12, ILOAD_0 = 0x1A, ILOAD_1 = 0x1B, LLOAD_0 = 0x1E, LLOAD_1 = 0x1F, FLOAD_1 = 0x23,
    DLOAD_0 = 0x26, DLOAD_1 = 0x27, ALOAD_0 = 0x2A, ALOAD_1 = 0x2B, ALOAD_2 = 0x2C, POP = 0x57,
    IRETURN = 0xAC, LRETURN = 0xAD, FRETURN = 0xAE, DRETURN = 0xAF, ARETURN = 0xB0, RETURN = 0xB1,
    GETSTATIC = 0xB2, PUTSTATIC = 0xB3, GETFIELD = 0xB4, PUTFIELD = 0xB5, INVOKEVIRTUAL = 0xB6,
    INVOKESPECIAL = 0xB7, INVOKESTATIC = 0xB8, GETFIELD_QUICK = 206, PUTFIELD_QUICK = 207,
    GETFIELD_QUICK_W = 227, PUTFIELD_QUICK_W = 228,
};

TEST(TrivJudge, KindsOfTheShapes)
{
    struct Case {
        const char *what;
        std::vector<unsigned char> code;
        uint32_t kind;
    } cases[] = {
        {"no code", {}, 0x10},
        {"return", {RETURN}, 0x10},
        {"nop", {NOP}, 0},
        {"iconst_0 ireturn", {ICONST_0, IRETURN}, 0x20},
        {"iconst_1 ireturn", {ICONST_1, IRETURN}, 0x20},
        {"iconst_2 ireturn", {ICONST_2, IRETURN}, 0x20},
        {"iconst_3 ireturn", {ICONST_3, IRETURN}, 0},
        {"aconst_null areturn", {ACONST_NULL, ARETURN}, 0x20},
        {"aload_0 areturn", {ALOAD_0, ARETURN}, 0x20},
        {"aload_1 areturn", {ALOAD_1, ARETURN}, 0x20},
        {"aload_2 areturn", {ALOAD_2, ARETURN}, 0},
        {"iconst_1 areturn", {ICONST_1, ARETURN}, 0},
        {"ldc ireturn", {LDC, 1, IRETURN}, 0x30},
        {"ldc freturn", {LDC, 2, FRETURN}, 0x30},
        {"ldc areturn", {LDC, 4, ARETURN}, 0x30},
        {"ldc lreturn", {LDC, 1, LRETURN}, 0},
        {"bipush ireturn", {BIPUSH, 5, IRETURN}, 0},
        {"getstatic ireturn", {GETSTATIC, 0, 6, IRETURN}, 0x40},
        {"getstatic dreturn", {GETSTATIC, 0, 6, DRETURN}, 0x40},
        {"getstatic return", {GETSTATIC, 0, 6, RETURN}, 0},
        {"aload_0 getfield lreturn", {ALOAD_0, GETFIELD, 0, 9, LRETURN}, 0x60},
        {"aload_0 getfield areturn", {ALOAD_0, GETFIELD, 0, 9, ARETURN}, 0x60},
        {"aload_1 getfield ireturn", {ALOAD_1, GETFIELD, 0, 9, IRETURN}, 0},
        {"iload_0 putstatic return", {ILOAD_0, PUTSTATIC, 0, 6, RETURN}, 0x50},
        {"lload_0 putstatic return", {LLOAD_0, PUTSTATIC, 0, 6, RETURN}, 0x50},
        {"dload_0 putstatic return", {DLOAD_0, PUTSTATIC, 0, 6, RETURN}, 0x50},
        {"aconst_null putstatic return", {ACONST_NULL, PUTSTATIC, 0, 6, RETURN}, 0x50},
        {"iload_1 putstatic return", {ILOAD_1, PUTSTATIC, 0, 6, RETURN}, 0},
        {"aload_0 iload_1 putfield return", {ALOAD_0, ILOAD_1, PUTFIELD, 0, 9, RETURN}, 0x70},
        {"aload_0 dload_1 putfield return", {ALOAD_0, DLOAD_1, PUTFIELD, 0, 9, RETURN}, 0x70},
        {"aload_0 iconst_0 putfield return", {ALOAD_0, ICONST_0, PUTFIELD, 0, 9, RETURN}, 0x70},
        {"aload_0 bipush putfield return", {ALOAD_0, BIPUSH, 5, PUTFIELD, 0, 9, RETURN}, 0},
        {"aload_0 invokevirtual return", {ALOAD_0, INVOKEVIRTUAL, 0, 1, RETURN}, 0x90},
        {"aload_1 invokespecial areturn", {ALOAD_1, INVOKESPECIAL, 0, 1, ARETURN}, 0x90},
        {"aload_1 invokestatic return", {ALOAD_1, INVOKESTATIC, 0, 1, RETURN}, 0x90},
        {"aload_0 invokestatic ireturn", {ALOAD_0, INVOKESTATIC, 0, 1, IRETURN}, 0},
        {"aload_0 aload_1 invokevirtual return", {ALOAD_0, ALOAD_1, INVOKEVIRTUAL, 0, 1, RETURN}, 0xA0},
        {"aload_0 fload_1 invokestatic areturn", {ALOAD_0, FLOAD_1, INVOKESTATIC, 0, 1, ARETURN}, 0xA0},
        {"aload_0 lload_1 invokespecial return", {ALOAD_0, LLOAD_1, INVOKESPECIAL, 0, 1, RETURN}, 0xA0},
        {"aload_0 aload_2 invokevirtual return", {ALOAD_0, ALOAD_2, INVOKEVIRTUAL, 0, 1, RETURN}, 0},
        {"seven bytes", {ALOAD_0, ALOAD_1, ILOAD_1, PUTFIELD, 0, 9, RETURN}, 0},
        {"nine bytes", {ALOAD_0, GETFIELD, 0, 9, POP, ALOAD_0, GETFIELD, 0, 9}, 0},
        {"ten bytes of returns", std::vector<unsigned char>(10, RETURN), 0},
    };
    Fixture f;
    for (const Case &c : cases)
        EXPECT_EQ(f.judged(c.code), c.kind) << c.what;
}

TEST(TrivJudge, MethodsThatAreNeverTrivial)
{
    Fixture f;
    EXPECT_EQ(f.judged({ALOAD_0, GETFIELD, 0, 9, LRETURN}, 0, 1), 0u) << "an exception table";
    EXPECT_EQ(f.judged({RETURN}, ACC_NATIVE), 0u) << "native";
    EXPECT_EQ(f.judged({ICONST_1, IRETURN}, ACC_ABSTRACT), 0u) << "abstract";
    MethodBlock *lost = f.method({RETURN});
    lost->code = nullptr;
    EXPECT_EQ(trivMatchingTrivialInvokers(&f.cls, lost), 0u) << "code of one byte without its bytes";
}

TEST(TrivJudge, ExpandableNowByTheConstantPool)
{
    struct Case {
        const char *what;
        uint32_t kind;
        std::vector<unsigned char> code;
        bool_t want;
    } cases[] = {
        {"empty", 1, {RETURN}, TRUE},
        {"constant", 2, {ICONST_1, IRETURN}, TRUE},
        {"int constant", 3, {LDC, 1, IRETURN}, TRUE},
        {"float constant", 3, {LDC, 2, FRETURN}, TRUE},
        {"string not resolved", 3, {LDC, 3, ARETURN}, FALSE},
        {"string resolved", 3, {LDC, 4, ARETURN}, TRUE},
        {"class constant", 3, {LDC, 5, ARETURN}, FALSE},
        {"static read", 4, {GETSTATIC, 0, 6, IRETURN}, TRUE},
        {"static read not resolved", 4, {GETSTATIC, 0, 12, IRETURN}, FALSE},
        {"static read of an instance field", 4, {GETSTATIC, 0, 9, IRETURN}, FALSE},
        {"static write", 5, {ILOAD_0, PUTSTATIC, 0, 6, RETURN}, TRUE},
        {"static write of its own final", 5, {ILOAD_0, PUTSTATIC, 0, 7, RETURN}, TRUE},
        {"static write of another class's final", 5, {ILOAD_0, PUTSTATIC, 0, 8, RETURN}, FALSE},
        {"field read", 6, {ALOAD_0, GETFIELD, 0, 9, IRETURN}, TRUE},
        {"field read, quick form with the index in its second byte", 6, {ALOAD_0, GETFIELD_QUICK, 3, 9, IRETURN}, TRUE},
        {"field read, quick form naming no field", 6, {ALOAD_0, GETFIELD_QUICK, 9, 3, IRETURN}, FALSE},
        {"field read, wide quick form", 6, {ALOAD_0, GETFIELD_QUICK_W, 0, 9, IRETURN}, TRUE},
        {"field read of a static", 6, {ALOAD_0, GETFIELD, 0, 6, IRETURN}, FALSE},
        {"field read not resolved", 6, {ALOAD_0, GETFIELD, 0, 12, IRETURN}, FALSE},
        {"reserved kind 8 as a field read", 8, {ALOAD_0, GETFIELD, 0, 9, IRETURN}, TRUE},
        {"field write", 7, {ALOAD_0, ILOAD_1, PUTFIELD, 0, 9, RETURN}, TRUE},
        {"field write, quick form", 7, {ALOAD_0, ILOAD_1, PUTFIELD_QUICK, 2, 9, RETURN}, TRUE},
        {"field write, wide quick form", 7, {ALOAD_0, ILOAD_1, PUTFIELD_QUICK_W, 0, 10, RETURN}, TRUE},
        {"field write of another class's final", 7, {ALOAD_0, ILOAD_1, PUTFIELD, 0, 11, RETURN}, FALSE},
        {"field write of its own final", 7, {ALOAD_0, ILOAD_1, PUTFIELD, 0, 10, RETURN}, TRUE},
        {"pass-through", 9, {ALOAD_0, INVOKEVIRTUAL, 0, 1, RETURN}, FALSE},
        {"pass-through with an argument", 10, {ALOAD_0, ALOAD_1, INVOKEVIRTUAL, 0, 1, RETURN}, FALSE},
        {"no kind", 0, {RETURN}, FALSE},
    };
    Fixture f;
    for (const Case &c : cases) {
        MethodBlock *mb = f.method(c.code);
        mb->xe.jit_data.CompiledCodeFlags = c.kind << 4;
        EXPECT_EQ(trivJudgeSetFlag(mb), c.want) << c.what;
    }
    EXPECT_EQ(trivJudgeSetFlag(nullptr), FALSE);
}

} // namespace
