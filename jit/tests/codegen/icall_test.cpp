// Interface calls of driver-emitted methods, called by the interpreter's invoker: the guess
// cell of each site before and after its first call, receivers of other classes through the
// site's stub, the errors of the call raised at it, the records of methods with more than four
// interface calls, and the instructions of a site and its stub (objdump).
#include <cstdint>
#include <regex>
#include <vector>

#include "encoder_test_support.h"
#include "jit_hist.h"
#include "jit_runtime.h"
#include "quad_method.h"

using namespace qm_test;

namespace {

data_unit argument(int word)
{
    data_unit u{};
    u.unit.tag = static_cast<uint16_t>(MC_ARGUMENT | (TP_INT << 4));
    u.unit.d.data_pair.first = static_cast<uint8_t>(word);
    u.unit.d.data_pair.second = static_cast<uint8_t>(word);
    return u;
}

// The interface vj/Shape with one method, int area() (entry 0 of its classes' slot arrays).
struct Interface {
    std::string name = "vj/Shape", mname = "area", sig = "()I";
    ClassClass cls{};
    MethodBlock area{};
    Interface()
    {
        cls.name = const_cast<char *>(name.c_str());
        cls.access = ACC_PUBLIC | ACC_INTERFACE | ACC_ABSTRACT;
        area.member.clazz = &cls;
        area.member.name = const_cast<char *>(mname.c_str());
        area.member.signature = const_cast<char *>(sig.c_str());
        area.member.access = ACC_PUBLIC | ACC_ABSTRACT;
        area.member.offset = 0;
        area.args_size = 1;
    }
};

// int area() { return value; } in quadruple form (the receiver arrives as its only word).
std::unique_ptr<QuadMethod> constant_method(int32_t value)
{
    auto m = std::make_unique<QuadMethod>(1, 1, 1);
    m->quad(1, OPC_IRETURN, 0, none(), konst(value), none());
    return m;
}

// A class and one instance of it. With `impl` it implements the interface by the method in
// slot 1 of its method table; `slot` 0 names no method (the class leaves it abstract); without
// the interface its interface table is empty.
struct Klass {
    std::string name;
    ClassClass cls{};
    struct {
        ClassClass *cd;
        MethodBlock *methods[2];
    } mt{};
    uint32_t offsets[1];
    struct {
        int32_t icount;
        imethodtable_entry itable[1];
    } it{};
    struct {
        uint32_t heap_header;
        HObject o;
    } obj{};
    Klass(const char *n, Interface *iface, MethodBlock *impl, uint32_t slot = 1) : name(n)
    {
        cls.name = const_cast<char *>(name.c_str());
        mt.cd = &cls;
        mt.methods[1] = impl;
        offsets[0] = slot;
        cls.methodtable = reinterpret_cast<methodtable *>(&mt);
        if (iface != nullptr) {
            it.icount = 1;
            it.itable[0].classdescriptor = &iface->cls;
            it.itable[0].offsets = offsets;
        }
        cls.imethodtable = reinterpret_cast<imethodtable *>(&it);
        obj.o.methods = reinterpret_cast<methodtable *>(&mt);
    }
    uint32_t word() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&obj.o)); }
};

// The call `receiver.area()` of local `recv` into local `t` in block b.
void interface_call(QuadMethod &m, int b, Interface &iface, int recv, int t)
{
    m.quad(b, OPC_IARGCOPY, 0, argument(0), local(recv), none());
    codeattribute &call = m.quad(b, OPC_IINVOKE, 0, local(t), none(), none());
    call.attr |= static_cast<uint32_t>(INVOKE_OP_INTERFACE) << 16;
    call.q.quadruple.imm.ptr = &iface.area;
    call.u.h.idx2 = 1;   // one argument word, the receiver
}

// int caller(Shape s) { return s.area() + 1; }
std::unique_ptr<QuadMethod> caller_method(Interface &iface)
{
    auto m = std::make_unique<QuadMethod>(1, 2, 1);
    m->minfo.wsid = jit_wmem_init(0, FALSE);
    m->minfo.n_invokeinterf = 1;
    interface_call(*m, 1, iface, 0, 1);
    m->quad(1, OPC_IOP2, OPB_ADD, local(1), local(1), konst(1));
    m->quad(1, OPC_IRETURN, 0, none(), local(1), none());
    return m;
}

// The guess cells of a method's interface sites, in code order: each site compares the method
// table with `cmp r32, [cell]` (3B, mod 00 r/m 101) and jumps to its stub when they differ.
std::vector<interface_guess_cell *> cells_of(uint8_t *start, uint8_t *end)
{
    std::vector<interface_guess_cell *> cells;
    for (uint8_t *p = start; p + 8 <= end; p++) {
        if (p[0] != 0x3B || (p[1] & 0xC7) != 0x05 || p[6] != 0x0F || p[7] != 0x85)
            continue;
        uint32_t addr;
        std::memcpy(&addr, p + 2, 4);
        auto *cell = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(addr));
        if (cell > p && cell + 8 <= end && addr % 4 == 0)
            cells.push_back(reinterpret_cast<interface_guess_cell *>(cell));
    }
    return cells;
}

uint32_t mt_word(Klass &k) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&k.mt)); }

}  // namespace

// Receivers in several orders at one site: every call reaches its class's method; the cell is
// empty until the first call and then holds the first receiver's method table and method for
// good, whatever classes come later; calls on the first class no longer ask the run time.
TEST(ICalls, TheFirstReceiverFillsTheGuessAndOthersStillReachTheirMethods)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    Interface iface;
    std::unique_ptr<QuadMethod> impls[4];
    for (int i = 0; i < 4; i++) {
        impls[i] = constant_method(100 * (i + 1));
        ASSERT_TRUE(impls[i]->install()) << impls[i]->given_up;
    }
    Klass a("vj/A", &iface, &impls[0]->mb), b("vj/B", &iface, &impls[1]->mb), c("vj/C", &iface, &impls[2]->mb),
        d("vj/D", &iface, &impls[3]->mb);
    Klass *all[] = {&a, &b, &c, &d};
    struct Case {
        const char *what;
        std::vector<int> receivers;
    };
    const Case cases[] = {
        {"one class", {0, 0, 0, 0}},
        {"two alternating", {1, 0, 1, 0, 1}},
        {"four in turn", {2, 3, 0, 1, 2, 3, 0, 1}},
        {"the first class never again", {3, 0, 0, 1, 2, 2}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<QuadMethod> caller = caller_method(iface);
        ASSERT_TRUE(caller->install()) << caller->given_up;
        std::vector<interface_guess_cell *> cells = cells_of(gen_last_emitted.code_start, gen_last_emitted.code_end);
        ASSERT_EQ(cells.size(), 1u);
        interface_guess_cell *cell = cells[0];
        EXPECT_EQ(cell->mt, INTERFACE_GUESS_EMPTY);
        EXPECT_EQ(cell->mb, nullptr);
        Klass &first = *all[k.receivers[0]];
        for (int r : k.receivers) {
            int32_t result = 0;
            ASSERT_TRUE(in.invoke(&caller->mb, {all[r]->word()}, &result));
            EXPECT_EQ(result, 100 * (r + 1) + 1) << all[r]->name;
            EXPECT_EQ(cell->mt, mt_word(first));
            EXPECT_EQ(cell->mb, first.mt.methods[1]);
        }
        // The first class's receivers go straight to the guessed method: with its interface
        // table now naming no method, a lookup would raise AbstractMethodError.
        first.offsets[0] = 0;
        int32_t result = 0;
        bool_t ok = in.invoke(&caller->mb, {first.word()}, &result);
        first.offsets[0] = 1;
        ASSERT_TRUE(ok) << "the site asked the run time";
        EXPECT_EQ(result, 100 * (k.receivers[0] + 1) + 1);
    }
}

// The call's errors, raised at the call every time and never leaving a guess: a null receiver
// (the site's own fault), a class without the interface, an array, a class that leaves the
// method abstract. A proper receiver afterwards fills the cell.
TEST(ICalls, ErrorsOfTheCallAreRaisedAtItAndLeaveTheCellEmpty)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    Interface iface;
    std::unique_ptr<QuadMethod> impl = constant_method(7);
    ASSERT_TRUE(impl->install()) << impl->given_up;
    Klass good("vj/Good", &iface, &impl->mb), plain("vj/Plain", nullptr, nullptr),
        hollow("vj/Hollow", &iface, nullptr, 0);
    struct {
        uint32_t heap_header;
        HArray a;
        int32_t elements[3];
    } ints{};
    ints.a.length = 3;
    ints.a.lockword = (static_cast<uint32_t>(T_INT) << OBJ_ARRAY_TYPE_SHIFT) | OBJ_FLAG_ARRAY;
    struct Case {
        const char *what;
        uint32_t receiver;
        const char *name;
        const char *detail;
    };
    const Case cases[] = {
        {"null", 0, "java/lang/NullPointerException", nullptr},
        {"without the interface", plain.word(), "java/lang/IncompatibleClassChangeError",
         "Class vj.Plain does not implement the requested interface vj.Shape"},
        {"an int array", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ints.a)),
         "java/lang/IncompatibleClassChangeError", "Class [I does not implement the requested interface vj.Shape"},
        {"abstract in its class", hollow.word(), "java/lang/AbstractMethodError",
         "Receiver class vj.Hollow does not define or inherit an implementation of the resolved method 'area()I' "
         "of interface vj.Shape."},
    };
    std::unique_ptr<QuadMethod> caller = caller_method(iface);
    ASSERT_TRUE(caller->install()) << caller->given_up;
    std::vector<interface_guess_cell *> cells = cells_of(gen_last_emitted.code_start, gen_last_emitted.code_end);
    ASSERT_EQ(cells.size(), 1u);
    interface_guess_cell *cell = cells[0];
    for (int round = 0; round < 2; round++) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.what);
            int32_t result = 0;
            ASSERT_FALSE(in.invoke(&caller->mb, {k.receiver}, &result));
            FakeException *e = pending_exception();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->name, k.name);
            if (k.detail != nullptr) {
                EXPECT_EQ(e->detail, k.detail);
            }
            clear_exception();
            EXPECT_EQ(cell->mt, INTERFACE_GUESS_EMPTY);
            EXPECT_EQ(cell->mb, nullptr);
        }
    }
    int32_t result = 0;
    ASSERT_TRUE(in.invoke(&caller->mb, {good.word()}, &result));
    EXPECT_EQ(result, 8);
    EXPECT_EQ(cell->mt, mt_word(good));
    ASSERT_FALSE(in.invoke(&caller->mb, {plain.word()}, &result)) << "another class still takes the stub";
    clear_exception();
}

namespace {

// int caller(Shape s, Shape u, int sel): sel == 0: s.area() + u.area() + s.area() + u.area();
// otherwise s.area() + 1000. Five interface calls in two blocks, the second block after a
// return: the stub of the first block's call lies between the blocks, the others' after them.
std::unique_ptr<QuadMethod> five_calls(Interface &iface, bool with_pool, int counted)
{
    auto m = std::make_unique<QuadMethod>(3, 8, 3);
    m->method_pool = with_pool;
    m->minfo.n_invokeinterf = counted;
    m->quad(1, OPC_ICMP1, JMP_EQ, none(), local(2), none(), 3);
    m->edges(1, {2, 3});
    interface_call(*m, 2, iface, 0, 3);
    m->quad(2, OPC_IOP2, OPB_ADD, local(3), local(3), konst(1000));
    m->quad(2, OPC_IRETURN, 0, none(), local(3), none());
    interface_call(*m, 3, iface, 0, 4);
    interface_call(*m, 3, iface, 1, 5);
    m->quad(3, OPC_IOP2, OPB_ADD, local(4), local(4), local(5));
    interface_call(*m, 3, iface, 0, 6);
    m->quad(3, OPC_IOP2, OPB_ADD, local(4), local(4), local(6));
    interface_call(*m, 3, iface, 1, 7);
    m->quad(3, OPC_IOP2, OPB_ADD, local(4), local(4), local(7));
    m->quad(3, OPC_IRETURN, 0, none(), local(4), none());
    return m;
}

}  // namespace

// Five interface calls take their records from the method's pool: each site has its own cell
// and guess; the stub of the call in the block that returns comes before the next block.
// Without a pool the method is not compiled ("JIT GENCODE: Out of Memory (2)"), and a method
// with more interface calls than counted is given up rather than emitted with shared records.
TEST(ICalls, MoreThanFourCallsTakeTheirRecordsFromThePool)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    Interface iface;
    std::unique_ptr<QuadMethod> impl_a = constant_method(3), impl_b = constant_method(50);
    ASSERT_TRUE(impl_a->install()) << impl_a->given_up;
    ASSERT_TRUE(impl_b->install()) << impl_b->given_up;
    Klass a("vj/A", &iface, &impl_a->mb), b("vj/B", &iface, &impl_b->mb);

    std::unique_ptr<QuadMethod> m = five_calls(iface, true, 5);
    ASSERT_TRUE(m->install()) << m->given_up;
    std::vector<interface_guess_cell *> cells = cells_of(gen_last_emitted.code_start, gen_last_emitted.code_end);
    ASSERT_EQ(cells.size(), 5u);
    // The first call's stub (its cell behind it) comes before the compare of the second block's
    // first call.
    uint8_t *second_block_site = nullptr;
    for (uint8_t *p = gen_last_emitted.code_start; p + 6 <= gen_last_emitted.code_end && !second_block_site; p++) {
        uint32_t addr;
        std::memcpy(&addr, p + 2, 4);
        if (p[0] == 0x3B && addr == reinterpret_cast<uintptr_t>(cells[1]))
            second_block_site = p;
    }
    ASSERT_NE(second_block_site, nullptr);
    EXPECT_LT(reinterpret_cast<uint8_t *>(cells[0]), second_block_site) << "the first stub sits between the blocks";
    int32_t result = 0;
    ASSERT_TRUE(in.invoke(&m->mb, {a.word(), b.word(), 0}, &result));
    EXPECT_EQ(result, 3 + 50 + 3 + 50);
    ASSERT_TRUE(in.invoke(&m->mb, {b.word(), a.word(), 1}, &result));
    EXPECT_EQ(result, 1050);
    EXPECT_EQ(cells[0]->mt, mt_word(b));
    const uint32_t expected[] = {mt_word(a), mt_word(b), mt_word(a), mt_word(b)};
    for (size_t i = 1; i < cells.size(); i++)
        EXPECT_EQ(cells[i]->mt, expected[i - 1]) << "site " << i;
    ASSERT_TRUE(in.invoke(&m->mb, {b.word(), a.word(), 0}, &result));
    EXPECT_EQ(result, 50 + 3 + 50 + 3);

    std::unique_ptr<QuadMethod> no_pool = five_calls(iface, false, 5);
    // No pool for the records: the compilation fails, its reason in the compile history and
    // nothing on the program's output.
    jit_history_attempt_begins();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(no_pool->install());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(jit_history_reason_given());

    std::unique_ptr<QuadMethod> undercounted = five_calls(iface, true, 4);
    EXPECT_FALSE(undercounted->install());
    EXPECT_EQ(undercounted->given_up, "more interface calls than interface-call records");
}

// The instructions of a site and of its stub, as objdump reads them.
TEST(ICalls, SiteAndStubInstructions)
{
    rt_setup();
    Interface iface;
    std::unique_ptr<QuadMethod> caller = caller_method(iface);
    ASSERT_TRUE(caller->install()) << caller->given_up;
    std::vector<interface_guess_cell *> cells = cells_of(gen_last_emitted.code_start, gen_last_emitted.code_end);
    ASSERT_EQ(cells.size(), 1u);
    uint8_t *body = gen_last_emitted.body;
    auto lines = enc_test::objdump(body, reinterpret_cast<uint8_t *>(cells[0]) - body);
    std::string text;
    for (auto &l : lines)
        text += l.text + "\n";
    char cell[16], next[16], callee[16];
    std::snprintf(cell, sizeof cell, "0x%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(cells[0])));
    std::snprintf(next, sizeof next, "0x%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(cells[0]) + 4));
    std::snprintf(callee, sizeof callee, "0x%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&iface.area)));
    const std::string r = "(ebx|ebp|esi|edi)";
    const std::string site = "mov " + r + ",DWORD PTR \\[esp\\]\n" + "test DWORD PTR \\[\\1\\+0x4\\],0x2\n" +
                             "jne (0x[0-9a-f]+)\n" + "mov \\1,DWORD PTR \\[\\1\\]\n" + "cmp \\1,DWORD PTR ds:" + cell +
                             "\n" + "jne \\2\n" + "mov \\1,DWORD PTR ds:" + next + "\n" + "mov eax,DWORD PTR \\[esp\\]\n" +
                             "call DWORD PTR \\[\\1\\+0x[0-9a-f]+\\]\n";
    std::smatch sm;
    ASSERT_TRUE(std::regex_search(text, sm, std::regex(site))) << text;
    std::string reg = sm[1], stub = sm[2];
    size_t at = std::stoul(stub, nullptr, 16);
    std::string from_stub;
    bool in_stub = false;
    for (auto &l : lines) {
        in_stub = in_stub || l.offset == at;
        if (in_stub)
            from_stub += l.text + "\n";
    }
    const std::string stub_code = std::string("^push ") + cell + "\n" + "push " + callee + "\n" +
                                  "push DWORD PTR \\[esp\\+0x8\\]\n" + "call 0x[0-9a-f]+\n" + "add esp,0xc\n" + "mov " +
                                  reg + ",eax\n" + "jmp 0x[0-9a-f]+\n";
    EXPECT_TRUE(std::regex_search(from_stub, std::regex(stub_code))) << from_stub;
}
