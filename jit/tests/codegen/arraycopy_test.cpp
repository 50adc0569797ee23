// The inlined System.arraycopy quadruple of hand-built methods run through the invoker: every
// element size, disjoint and overlapping ranges of one array, positions and lengths in locals
// and as constants, against a model that copies through a temporary (memmove), with guard words
// around every array. Bound failures raise ArrayIndexOutOfBoundsException with the messages
// the reference runtime printed for the same calls, and write nothing.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "quad_method.h"

using namespace qm_test;

namespace {

constexpr uint32_t GUARD = 0x5A5A5A5Au;

struct ElementType {
    int code;   // newarray type code (2: references)
    int size;
    const char *name;
};
const ElementType types[] = {{8, 1, "byte"}, {5, 2, "char"}, {10, 4, "int"}, {11, 8, "long"}, {2, 4, "object array"}};

// An array of the fixture: guard words, length, lock word with the array flag and the element
// type, the elements, the component class word of a reference array, guard words.
struct FixtureArray {
    std::vector<uint32_t> words;
    int length, size;
    FixtureArray(const ElementType &t, int n) : length(n), size(t.size)
    {
        int body = (n * t.size + 3) / 4;
        words.assign(2 + 2 + body + 1 + 2, GUARD);
        words[2] = static_cast<uint32_t>(n);
        words[3] = OBJ_FLAG_ARRAY | (static_cast<uint32_t>(t.code) << OBJ_ARRAY_TYPE_SHIFT);
        words[4 + body] = t.code == 2 ? 0u : GUARD;   // no component class: java/lang/Object
        for (int i = 0; i < n * t.size; i++)
            bytes()[i] = static_cast<uint8_t>(0x11 * (i % 13) + 7 * (i / 13) + 1);
    }
    uint8_t *bytes() { return reinterpret_cast<uint8_t *>(&words[4]); }
    uint32_t ref() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&words[2])); }
};

// void m(Object src, int srcpos, Object dst, int dstpos, int length) as the inliner makes it:
// one copy quadruple whose positions and length are the arguments, or constants where given.
std::unique_ptr<QuadMethod> copy_method(int type, const int32_t *const_sp, const int32_t *const_dp,
                                        const int32_t *const_len)
{
    auto m = std::make_unique<QuadMethod>(5, 5, 1);
    data_unit sp = const_sp ? konst(*const_sp) : local(1);
    data_unit dp = const_dp ? konst(*const_dp) : local(3);
    data_unit len = const_len ? konst(*const_len) : local(4);
    codeattribute &ca = m->quad_list(1, OPC_MEMCOPY, 0, none(), {local(0), sp, local(2), dp, len});
    ca.attr |= static_cast<uint32_t>(type) << 16;
    ca.q.quadruple.tag_opc &= static_cast<uint16_t>(~TAG_OPC_EXCEPTION_FREE);
    m->quad(1, OPC_IRETURN, 0, none(), konst(7), none());
    return m;
}

struct Case {
    int srclen;
    int32_t sp;
    int dstlen;   // -1: the source array itself
    int32_t dp, len;
    const char *message;   // the reference runtime's, with T for the element name; null: copies
};
const Case cases[] = {
    {10, 0, 10, 0, 10, nullptr},
    {10, 3, 12, 1, 5, nullptr},
    {17, 1, 17, 2, 13, nullptr},
    {10, 2, 10, 5, 0, nullptr},
    {10, 10, 10, 10, 0, nullptr},
    {20, 0, -1, 1, 15, nullptr},    // one array, destination above: from the end
    {20, 5, -1, 2, 12, nullptr},    // destination below: forward
    {20, 3, -1, 3, 10, nullptr},
    {20, 2, -1, 9, 11, nullptr},
    {10, 1, 10, 3, 2, nullptr},     // fewer elements than the aligning moves could take
    {10, 0, 10, 1, 1, nullptr},
    {12, 5, 12, 7, 5, nullptr},
    {20, 1, -1, 3, 2, nullptr},     // one array, destination above, ranges apart
    {5, 0, 3, 0, 4, "arraycopy: last destination index 4 out of bounds for T[3]"},
    {5, -1, 3, 0, 1, "arraycopy: source index -1 out of bounds for T[5]"},
    {5, 0, 3, -2, 1, "arraycopy: destination index -2 out of bounds for T[3]"},
    {5, 0, 3, 0, -3, "arraycopy: length -3 is negative"},
    {5, 2, 5, 2, 0x7FFFFFFF, "arraycopy: last source index 2147483649 out of bounds for T[5]"},
    {4, 3, 4, 0, 2, "arraycopy: last source index 5 out of bounds for T[4]"},
    {5, 6, 5, 0, 0, "arraycopy: last source index 6 out of bounds for T[5]"},
    {5, 0, 5, 0x7FFFFFFF, 1, "arraycopy: last destination index 2147483648 out of bounds for T[5]"},
    {0, 2, 0, 2, 0x7FFFFFFF, "arraycopy: last source index 2147483649 out of bounds for T[0]"},
};

std::string with_name(const char *message, const char *name)
{
    std::string s = message;
    size_t at = s.find(" T[");
    if (at != std::string::npos)
        s.replace(at + 1, 1, name);
    return s;
}

}  // namespace

TEST(ArrayCopy, EveryElementSizeAgainstAModelWithTheReferenceMessages)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    for (const ElementType &t : types) {
        // shape 0: positions and length in locals; 1: constant positions; 2: constant length
        for (int shape = 0; shape < 3; shape++) {
            for (const Case &c : cases) {
                bool small = c.sp >= -32768 && c.sp <= 32767 && c.dp >= -32768 && c.dp <= 32767;
                if ((shape == 1 && !small) || (shape == 2 && (c.len < -32768 || c.len > 32767)))
                    continue;
                SCOPED_TRACE(std::string(t.name) + " shape " + std::to_string(shape) + " case " +
                             std::to_string(c.srclen) + "," + std::to_string(c.sp) + "," + std::to_string(c.dstlen) +
                             "," + std::to_string(c.dp) + "," + std::to_string(c.len));
                std::unique_ptr<QuadMethod> m = copy_method(t.code, shape == 1 ? &c.sp : nullptr,
                                                            shape == 1 ? &c.dp : nullptr, shape == 2 ? &c.len : nullptr);
                ASSERT_TRUE(m->install()) << m->given_up;
                FixtureArray src(t, c.srclen);
                FixtureArray other(t, c.dstlen < 0 ? 0 : c.dstlen);
                for (int i = 0; i < other.length * t.size; i++)
                    other.bytes()[i] = static_cast<uint8_t>(0xC0 ^ i);
                FixtureArray &dst = c.dstlen < 0 ? src : other;
                // The model: the source range through a temporary into the destination.
                std::vector<uint32_t> want_src = src.words, want_dst = dst.words;
                if (c.message == nullptr) {
                    std::vector<uint8_t> tmp(src.bytes() + c.sp * t.size, src.bytes() + (c.sp + c.len) * t.size);
                    uint8_t *to = reinterpret_cast<uint8_t *>(&(c.dstlen < 0 ? want_src : want_dst)[4]);
                    std::memcpy(to + c.dp * t.size, tmp.data(), tmp.size());
                    if (c.dstlen < 0)
                        want_dst = want_src;
                }
                int32_t result = 0;
                bool returned = in.invoke(&m->mb, {src.ref(), static_cast<uint32_t>(c.sp), dst.ref(),
                                                   static_cast<uint32_t>(c.dp), static_cast<uint32_t>(c.len)},
                                          &result);
                if (c.message == nullptr) {
                    ASSERT_TRUE(returned);
                    EXPECT_EQ(result, 7);
                } else {
                    ASSERT_FALSE(returned);
                    FakeException *e = pending_exception();
                    ASSERT_NE(e, nullptr);
                    EXPECT_EQ(e->name, "java/lang/ArrayIndexOutOfBoundsException");
                    EXPECT_EQ(e->detail, with_name(c.message, t.name));
                    clear_exception();
                }
                EXPECT_EQ(src.words, want_src);
                EXPECT_EQ(dst.words, want_dst);
            }
        }
    }
}

// A null source or destination faults at its length load: NullPointerException, nothing written.
TEST(ArrayCopy, NullArraysRaiseNullPointerException)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    std::unique_ptr<QuadMethod> m = copy_method(10, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m->install()) << m->given_up;
    FixtureArray a(types[2], 4);
    std::vector<uint32_t> before = a.words;
    for (int which = 0; which < 2; which++) {
        int32_t result = 0;
        uint32_t s = which == 0 ? 0u : a.ref(), d = which == 0 ? a.ref() : 0u;
        ASSERT_FALSE(in.invoke(&m->mb, {s, 0u, d, 0u, 2u}, &result));
        FakeException *e = pending_exception();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, "java/lang/NullPointerException");
        clear_exception();
        EXPECT_EQ(a.words, before);
    }
}

// The instruction forms objdump shows: the special case of 4- and 8-byte elements at constant
// positions (count straight into ECX), one OR of both rooms and every operand of unknown sign
// before a single sign test, an overflow test after each nonzero position, the overlap test only
// where the ranges can overlap, and byte copies stepping to a dword-aligned destination.
TEST(ArrayCopy, InstructionFormsOfEachShape)
{
    rt_setup();
    const int32_t zero = 0, one = 1, three = 3, four = 4, five = 5;
    struct Shape {
        const char *what;
        int type;
        const int32_t *sp, *dp, *len;
        uint32_t known;                // attribute bits: position and length signs known
        std::vector<std::string> has;  // instructions (objdump text) that must be there
        std::vector<std::string> lacks;
    } shapes[] = {
        {"int, positions 0, length in a local", 10, &zero, &zero, nullptr, 0,
         {"sub edi,ecx", "sub esi,ecx", "or esi,edi", "or esi,ecx", "rep movs DWORD PTR es:[edi],DWORD PTR ds:[esi]"},
         {"jo", "cmp eax,", "shl ecx,1", "test edi,0x3"}},
        {"int, positions 3 to 1 (no overlap test)", 10, &three, &one, nullptr, 0,
         {"dec edi", "add esi,0xfffffffd", "jo", "or esi,edi", "or esi,ecx"},
         {"cmp eax,", "cmp ebx,"}},
        {"long, constant count", 11, &zero, &four, &three, 0,
         {"shl ecx,1", "rep movs DWORD PTR es:[edi],DWORD PTR ds:[esi]", "or esi,edi"},
         {"or esi,ecx", "cmp eax,"}},
        {"int, one array may overlap: 0 to 1 count 5", 10, &zero, &one, &five, 0,
         {"cmp eax,ecx", "cmp ebx,0x1", "jle"},
         {}},
        {"int, positions in locals, signs known", 10, nullptr, nullptr, nullptr, 0xE00000u,
         {"sub edi,DWORD PTR", "sub esi,DWORD PTR", "or esi,edi", "jo"},
         {"or esi,DWORD PTR", "or esi,ebx"}},
        {"int, positions in locals, signs unknown", 10, nullptr, nullptr, nullptr, 0,
         {"or esi,edi", "or esi,DWORD PTR", "or esi,ebx"},
         {}},
        {"byte, destination position 1", 8, &zero, &one, nullptr, 0,
         {"test edi,0x3", "rep movs DWORD PTR es:[edi],DWORD PTR ds:[esi]", "and ebx,0x3"},
         {}},
        {"byte, destination position 4", 8, &zero, &four, nullptr, 0,
         {"rep movs DWORD PTR es:[edi],DWORD PTR ds:[esi]", "and ebx,0x3"},
         {"test edi,0x3"}},
        {"char, destination in a local", 5, &zero, nullptr, nullptr, 0,
         {"test edi,0x3", "and ebx,0x1", "mov WORD PTR [edi],ax"},
         {}},
    };
    for (const Shape &sh : shapes) {
        SCOPED_TRACE(sh.what);
        std::unique_ptr<QuadMethod> m = copy_method(sh.type, sh.sp, sh.dp, sh.len);
        m->code[1][0]->attr |= sh.known;
        ASSERT_TRUE(m->install()) << m->given_up;
        std::vector<std::string> lines;
        std::string all;
        for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body)) {
            lines.push_back(l.text);
            all += l.text + "\n";
        }
        auto present = [&](const std::string &text) {
            for (const std::string &l : lines)
                if (l.rfind(text, 0) == 0)
                    return true;
            return false;
        };
        for (const std::string &h : sh.has)
            EXPECT_TRUE(present(h)) << h << "\n" << all;
        for (const std::string &h : sh.lacks)
            EXPECT_FALSE(present(h)) << h << "\n" << all;
        // One sign test covers every operand.
        int signs = 0;
        for (const std::string &l : lines)
            signs += l.rfind("js ", 0) == 0;
        EXPECT_EQ(signs, 1) << all;
    }
}
