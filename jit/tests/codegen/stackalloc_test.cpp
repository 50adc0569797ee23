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
