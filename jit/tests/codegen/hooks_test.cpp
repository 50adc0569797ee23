// Profiler notifications of method entry and exit in driver-emitted methods: the virtual
// machine's functions are called with the environment, the class or receiver and the method
// block, every register the method uses survives them, and without the profiler no byte is
// emitted for them.
#include "jit_link.h"
#include "quad_method.h"

extern decltype(JITInterface6::jvmpi_method_entry) lumora_jvmpi_method_entry;
extern decltype(JITInterface6::jvmpi_method_exit) lumora_jvmpi_method_exit;

using namespace qm_test;

namespace {

struct Event {
    bool entry;
    ExecEnv *ee;
    void *object;
    MethodBlock *mb;
};
std::vector<Event> events;

void on_entry(ExecEnv *ee, HObject *o, MethodBlock *mb) { events.push_back({true, ee, o, mb}); }
void on_exit(ExecEnv *ee, MethodBlock *mb) { events.push_back({false, ee, nullptr, mb}); }

struct Profiler {
    uint32_t saved = jit_jvmpi_internal_flags;
    explicit Profiler(bool on)
    {
        jit_jvmpi_internal_flags = on ? 1u : 0u;
        lumora_jvmpi_method_entry = reinterpret_cast<decltype(lumora_jvmpi_method_entry)>(reinterpret_cast<void (*)()>(on_entry));
        lumora_jvmpi_method_exit = reinterpret_cast<decltype(lumora_jvmpi_method_exit)>(reinterpret_cast<void (*)()>(on_exit));
    }
    ~Profiler() { jit_jvmpi_internal_flags = saved; }
};

// int m([this,] int a, int b) { hook entry; int s = a * 3 + b; int t = s ^ b; hook exit; return s + t; }
// with four values live across the exit hook in registers.
std::unique_ptr<QuadMethod> hooked(bool is_static, bool hooks)
{
    int base = is_static ? 0 : 1;
    auto m = std::make_unique<QuadMethod>(2 + base, 6 + base, 1);
    if (!is_static) {
        m->mb.member.access = 0;
        m->sig = "(II)I";
        m->mb.member.signature = const_cast<char *>(m->sig.c_str());
    }
    auto L = [&](int i) { return local(base + i); };
    if (hooks)
        m->quad(1, OPC_JVMPI_HOOK, 0, none(), none(), none()).u.h.idx2 = 0;
    m->quad(1, OPC_IOP2, OPB_MUL, L(2), L(0), konst(3));
    m->quad(1, OPC_IOP2, OPB_ADD, L(2), L(2), L(1));
    m->quad(1, OPC_IOP2, OPB_XOR, L(3), L(2), L(1));
    if (hooks)
        m->quad(1, OPC_JVMPI_HOOK, 0, none(), none(), none()).u.h.idx2 = 1;
    m->quad(1, OPC_IOP2, OPB_ADD, L(4), L(2), L(3));
    m->quad(1, OPC_IRETURN, 0, none(), L(4), none());
    return m;
}

}  // namespace

TEST(ProfilerHooks, EntryAndExitNotificationsKeepTheRegisters)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    for (bool is_static : {true, false}) {
        Profiler p(true);
        std::unique_ptr<QuadMethod> m = hooked(is_static, true);
        ASSERT_TRUE(m->install()) << m->given_up;
        uint32_t receiver = 0x12345678;
        for (int32_t a : {0, 7, -100000, INT_MAX})
            for (int32_t b : {1, -1, 65536}) {
                events.clear();
                std::vector<uint32_t> words;
                if (!is_static)
                    words.push_back(receiver);
                words.push_back(static_cast<uint32_t>(a));
                words.push_back(static_cast<uint32_t>(b));
                int32_t r = 0;
                ASSERT_TRUE(in.invoke(&m->mb, words, &r));
                int32_t s = wrap_add(wrap_mul(a, 3), b);
                EXPECT_EQ(r, wrap_add(s, s ^ b)) << a << " " << b;
                ASSERT_EQ(events.size(), 2u);
                EXPECT_TRUE(events[0].entry);
                EXPECT_EQ(events[0].ee, ee);
                EXPECT_EQ(events[0].mb, &m->mb);
                if (is_static)
                    EXPECT_EQ(events[0].object, static_cast<void *>(&m->clazz));
                else
                    EXPECT_EQ(events[0].object, reinterpret_cast<void *>(static_cast<uintptr_t>(receiver)));
                EXPECT_FALSE(events[1].entry);
                EXPECT_EQ(events[1].ee, ee);
                EXPECT_EQ(events[1].mb, &m->mb);
            }
    }
}

TEST(ProfilerHooks, NoCodeWithoutTheProfiler)
{
    rt_setup();
    Profiler p(false);
    std::unique_ptr<QuadMethod> with = hooked(true, true);
    ASSERT_TRUE(with->install()) << with->given_up;
    size_t with_len = gen_last_emitted.code_end - gen_last_emitted.body;
    std::unique_ptr<QuadMethod> without = hooked(true, false);
    ASSERT_TRUE(without->install()) << without->given_up;
    EXPECT_EQ(with_len, static_cast<size_t>(gen_last_emitted.code_end - gen_last_emitted.body));
}

// Methods inlined into a static method: their entries and exits are notified in the middle of
// its code, an instance method's entry with its receiver (the hook's first source), a static
// one's with its class; the registers live across the notifications survive them, and without
// the profiler nothing is emitted or called.
//   static int m(int a, int b, int o) { int s = a * 3 + b;
//     [entry of o.inst()] int t = s ^ b; [exit of inst] [entry of Inl.stat()] t = t + a; [exit of stat]
//     return s + t; }
TEST(ProfilerHooks, InlinedMethodsAreNotifiedWithTheirReceiverOrClass)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    ClassClass inl_class{};
    MethodBlock inst{}, stat{};
    inst.member.clazz = stat.member.clazz = &inl_class;
    stat.member.access = ACC_STATIC;
    for (bool on : {true, false}) {
        Profiler p(on);
        auto m = std::make_unique<QuadMethod>(3, 6, 1);
        auto hook = [&](int kind, int event, MethodBlock *mb, data_unit receiver) {
            codeattribute &ca = m->quad(1, OPC_JVMPI_HOOK, kind, none(), receiver, none());
            ca.u.h.idx2 = static_cast<uint16_t>(event);
            ca.q.quadruple.mb = mb;
        };
        m->quad(1, OPC_IOP2, OPB_MUL, local(3), local(0), konst(3));
        m->quad(1, OPC_IOP2, OPB_ADD, local(3), local(3), local(1));
        hook(JVMPI_TYPE_INLINED_METHOD, 0, &inst, local(2));
        m->quad(1, OPC_IOP2, OPB_XOR, local(4), local(3), local(1));
        hook(JVMPI_TYPE_INLINED_METHOD, 1, &inst, none());
        hook(JVMPI_TYPE_PARTIAL_INLINED_METHOD, 0, &stat, none());
        m->quad(1, OPC_IOP2, OPB_ADD, local(4), local(4), local(0));
        hook(JVMPI_TYPE_PARTIAL_INLINED_METHOD, 1, &stat, none());
        m->quad(1, OPC_IOP2, OPB_ADD, local(5), local(3), local(4));
        m->quad(1, OPC_IRETURN, 0, none(), local(5), none());
        ASSERT_TRUE(m->install()) << m->given_up;
        for (int32_t a : {0, 7, -100000, INT_MAX})
            for (int32_t b : {1, -1, 65536}) {
                uint32_t o = 0x12345678u ^ static_cast<uint32_t>(a);
                events.clear();
                int32_t r = 0;
                ASSERT_TRUE(in.invoke(&m->mb, {static_cast<uint32_t>(a), static_cast<uint32_t>(b), o}, &r));
                int32_t s = wrap_add(wrap_mul(a, 3), b);
                EXPECT_EQ(r, wrap_add(s, wrap_add(s ^ b, a))) << a << " " << b;
                if (!on) {
                    EXPECT_TRUE(events.empty());
                    continue;
                }
                ASSERT_EQ(events.size(), 4u);
                const struct {
                    bool entry;
                    void *object;
                    MethodBlock *mb;
                } want[] = {{true, reinterpret_cast<void *>(static_cast<uintptr_t>(o)), &inst},
                            {false, nullptr, &inst},
                            {true, &inl_class, &stat},
                            {false, nullptr, &stat}};
                for (int i = 0; i < 4; i++) {
                    EXPECT_EQ(events[i].entry, want[i].entry) << i;
                    EXPECT_EQ(events[i].ee, ee) << i;
                    EXPECT_EQ(events[i].mb, want[i].mb) << i;
                    if (want[i].entry) {
                        EXPECT_EQ(events[i].object, want[i].object) << i;
                    }
                }
            }
    }
}
