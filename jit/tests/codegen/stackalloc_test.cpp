// Objects and arrays that do not escape, laid out in the frame's local object area: no call of
// an allocator, the header words the collector and the language expect, the body zeroed (unless
// later quadruples write it), the array's length and elements usable by the array quadruples,
// and the locals of the frame untouched.
#include <cstdint>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "quad_method.h"

using namespace qm_test;

namespace {

std::string listing()
{
    std::string d;
    for (auto &x : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
        d += x.text + "\n";
    return d;
}

}  // namespace

// int f(int v): int[] a = new int[4] (on the stack); return a.length * 1000 + a[3] * 100 + v,
// with v kept in a local across the allocation; and the address of the array, which lies in the
// invoker's stack below the test's own frame.
TEST(StackAllocation, ArraysThatDoNotEscapeLiveInTheFrame)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    for (int what = 0; what < 2; what++) {
        auto m = std::make_unique<QuadMethod>(1, 5, 1);
        m->minfo.local_object_size = 40;
        codeattribute &na = m->quad(1, OPC_NEWARRAY, T_INT, local(1), konst(4), none());
        na.q.quadruple.tag_opc2 |= TAG_OPC2_NOT_ESCAPED;
        na.ext_attr2 = 8;
        if (what == 0) {
            m->quad(1, OPC_ARRAYLENGTH, 0, local(2), local(1), none());
            m->quad(1, OPC_IALOAD, 1, local(3), local(1), konst(3));
            m->quad(1, OPC_IOP2, OPB_MUL, local(2), local(2), konst(1000));
            m->quad(1, OPC_IOP2, OPB_MUL, local(3), local(3), konst(100));
            m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(2), local(3));
            m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(2), local(0));
            m->quad(1, OPC_IRETURN, 0, none(), local(2), none());
        } else {
            m->quad(1, OPC_IRETURN, 0, none(), local(1), none());
        }
        ASSERT_TRUE(m->install()) << m->given_up;
        std::string d = listing();
        // No allocator is called on the way to the return (the stack-limit stub behind it has
        // the method's only call).
        std::string body = d.substr(0, d.find("ret"));
        EXPECT_EQ(body.find("call"), std::string::npos) << d;
        for (int32_t v : {7, -5}) {
            int32_t result = 0;
            ASSERT_TRUE(in.invoke(&m->mb, {static_cast<uint32_t>(v)}, &result));
            if (what == 0) {
                EXPECT_EQ(result, 4000 + v);
            } else {
                int here = 0;
                uintptr_t a = static_cast<uint32_t>(result);
                uintptr_t mine = reinterpret_cast<uintptr_t>(&here);
                EXPECT_LT(a, mine) << "the array is in a frame below the caller's";
                EXPECT_GT(a, mine - 256 * 1024);
                EXPECT_EQ(a % 4, 0u);
            }
        }
    }
}

namespace {

// Leaves the stack below the caller's frame full of a non-zero pattern, where the compiled
// frame then lies.
__attribute__((noinline)) void dirty_stack()
{
    volatile uint8_t area[16384];
    for (size_t i = 0; i < sizeof(area); i++)
        area[i] = 0x5A;
}

}  // namespace

// int f(int v): C o = new C() (on the stack; C has four int fields, 16 bytes); o.a = v; then
// the word a row reads from o: the fields (every one zero but a), the method table, the lock
// word and the collector's word in front of the object. A field block at a negative offset
// names a header word.
TEST(StackAllocation, ObjectsThatDoNotEscapeLiveInTheFrame)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static methodtable table{};
    ClassClass cb{};
    cb.instance_size = 16;
    cb.methodtable = &table;
    FieldBlock field[4]{};
    for (int i = 0; i < 4; i++) {
        field[i].signature = const_cast<char *>("I");
        field[i].offset = static_cast<uint32_t>(4 * i);
    }
    FieldBlock lockword{}, collector_word{};
    lockword.offset = static_cast<uint32_t>(-4);
    collector_word.offset = static_cast<uint32_t>(-12);
    enum { FIELDS, METHOD_TABLE, LOCK_WORD, COLLECTOR_WORD };
    for (int what : {FIELDS, METHOD_TABLE, LOCK_WORD, COLLECTOR_WORD}) {
        SCOPED_TRACE(what);
        auto m = std::make_unique<QuadMethod>(1, 6, 1);
        m->minfo.local_object_size = 40;
        codeattribute &nw = m->quad(1, OPC_NEW, 0, local(1), none(), none());
        nw.e.ext_attr = reinterpret_cast<uintptr_t>(&cb);
        nw.q.quadruple.tag_opc2 |= TAG_OPC2_NOT_ESCAPED;
        nw.ext_attr2 = 8;
        m->quad(1, OPC_IPUTFIELD, 0, none(), local(1), local(0)).u2.fb = &field[0];
        switch (what) {
        case FIELDS:
            m->quad(1, OPC_IGETFIELD, 0, local(2), local(1), none()).u2.fb = &field[0];
            for (int i = 1; i < 4; i++) {
                m->quad(1, OPC_IGETFIELD, 0, local(3), local(1), none()).u2.fb = &field[i];
                m->quad(1, OPC_IOP2, OPB_OR, local(2), local(2), local(3));
            }
            break;
        case METHOD_TABLE:
            m->quad(1, OPC_LOAD_METHODTABLE, 0, local(2), local(1), none());
            break;
        default:
            m->quad(1, OPC_IGETFIELD, 0, local(2), local(1), none()).u2.fb =
                what == LOCK_WORD ? &lockword : &collector_word;
            break;
        }
        m->quad(1, OPC_IRETURN, 0, none(), local(2), none());
        ASSERT_TRUE(m->install()) << m->given_up;
        std::string d = listing();
        std::string body = d.substr(0, d.find("ret"));
        EXPECT_EQ(body.find("call"), std::string::npos) << d;
        for (int32_t v : {0x100, 0x40000}) {
            dirty_stack();
            int32_t result = -1;
            ASSERT_TRUE(in.invoke(&m->mb, {static_cast<uint32_t>(v)}, &result));
            switch (what) {
            case FIELDS: EXPECT_EQ(result, v) << "the other fields are zero"; break;
            case METHOD_TABLE: EXPECT_EQ(result, static_cast<int32_t>(reinterpret_cast<uintptr_t>(&table))); break;
            default: EXPECT_EQ(result, 0); break;
            }
        }
    }
}

// int f(int v): int[] a = new int[4] whose length came from the preceding constant (the front
// end's mark on such an array, which on an object means its fields are written by later
// quadruples); a[0] = v; then a[0] | a[1] | a[2] | a[3] on a frame full of a non-zero pattern:
// the elements not written read zero.
TEST(StackAllocation, ArrayOfAConstantLengthIsZeroed)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    auto m = std::make_unique<QuadMethod>(1, 5, 1);
    m->minfo.local_object_size = 40;
    codeattribute &na = m->quad(1, OPC_NEWARRAY, T_INT, local(1), konst(4), none());
    na.q.quadruple.tag_opc2 |= TAG_OPC2_NOT_ESCAPED | TAG_OPC2_PRECEDING_LENGTH;
    na.ext_attr2 = 8;
    m->quad_list(1, OPC_IASTORE, 1, none(), {local(1), konst(0), local(0)});
    m->quad(1, OPC_IALOAD, 1, local(2), local(1), konst(0));
    for (int i = 1; i < 4; i++) {
        m->quad(1, OPC_IALOAD, 1, local(3), local(1), konst(i));
        m->quad(1, OPC_IOP2, OPB_OR, local(2), local(2), local(3));
    }
    m->quad(1, OPC_IRETURN, 0, none(), local(2), none());
    ASSERT_TRUE(m->install()) << m->given_up;
    for (int32_t v : {0x100, 0x40000}) {
        dirty_stack();
        int32_t result = -1;
        ASSERT_TRUE(in.invoke(&m->mb, {static_cast<uint32_t>(v)}, &result));
        EXPECT_EQ(result, v);
    }
}
