// Monitors of driver-emitted methods, called by the interpreter's invoker: the inline thin
// lock of monitorenter/monitorexit and of a synchronized method, their slow paths (recursion
// counted in line, the virtual machine for everything else, the contention bit), a refused
// exit, the monitor of a synchronized frame released when an exception leaves it, and the
// emitted sequences by objdump on one and on several processors, under both unwindings.
#include <string>

#include "encoder_test_support.h"
#include "gen_monitor.h"
#include "quad_method.h"

using namespace qm_test;

extern int lumora_processor_num;

namespace {

struct Setting {
    int saved_unwind = jit_unwind_stack, saved_cpus = lumora_processor_num, saved_lib = use_monitor_lib;
    Setting(int unwind, int cpus, int lib = 0)
    {
        jit_unwind_stack = unwind;
        lumora_processor_num = cpus;
        use_monitor_lib = lib;
    }
    ~Setting()
    {
        jit_unwind_stack = saved_unwind;
        lumora_processor_num = saved_cpus;
        use_monitor_lib = saved_lib;
    }
};

// An object with its heap header word in front (whose last byte holds the contention bit).
struct Obj {
    uint32_t header = 0;
    HObject h{};
    uint8_t &header_byte() { return reinterpret_cast<uint8_t *>(&h)[-1]; }
};

data_unit ref(int i)
{
    data_unit u = local(i);
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_OBJECT << 4));
    return u;
}

// int m(Object o, int x) { synchronized (o) { x = x + 1; } return x; }
std::unique_ptr<QuadMethod> block_method()
{
    auto m = std::make_unique<QuadMethod>(2, 2, 1);
    m->quad(1, OPC_MONITOR, 0, none(), ref(0), none());
    m->quad(1, OPC_IOP2, OPB_ADD, local(1), local(1), konst(1));
    m->quad(1, OPC_MONITOR, 1, none(), ref(0), none());
    m->quad(1, OPC_IRETURN, 0, none(), local(1), none());
    return m;
}

// static synchronized int m(int a, int b) { return a / b; } with its class's object `lock`.
std::unique_ptr<QuadMethod> synchronized_method(HObject *lock)
{
    auto m = std::make_unique<QuadMethod>(2, 5, 1);
    m->mb.member.access |= ACC_SYNCHRONIZED;
    m->minfo.max_sync_nest_level = 1;
    m->clazz.mirrored_data.classobject = lock;
    data_unit pair = local(3);
    pair.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_LONG << 4));
    data_unit cls{};
    cls.unit.tag = 0x75;
    cls.unit.d.data = 0xFFFF;
    codeattribute &enter = m->quad(1, OPC_SYNCENTER, 0, pair, cls, none());
    enter.attr |= 2u << 16;
    enter.q.quadruple.imm.ptr = &m->mb;
    enter.q.quadruple.tag_opc = static_cast<uint16_t>(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
    m->quad(1, OPC_IOP2, OPB_DIV, local(2), local(0), local(1));
    codeattribute &exit = m->quad(1, OPC_SYNCEXIT, 0, none(), pair, cls);
    exit.attr |= 2u << 16;
    exit.q.quadruple.imm.ptr = &m->mb;
    m->quad(1, OPC_IRETURN, 0, none(), local(2), none());
    return m;
}

// The last method's instructions, up to its int3 padding: what follows is data (addresses that
// may read as any instruction).
std::string disassembly()
{
    std::string d;
    for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body)) {
        if (l.text == "int3")
            break;
        d += l.text + "\n";
    }
    return d;
}

// Fakes of the virtual machine's monitor services that only record, so that a case sees which
// ones its lock word sends to them: an enter leaves the word inflated (owner 0xFFFF), an exit
// frees it or refuses (IllegalMonitorStateException).
int vm_enters, vm_exits;
bool exit_refused;
bool_t record_enter(ExecEnv *, void *obj)
{
    vm_enters++;
    auto *o = static_cast<HObject *>(obj);
    o->lockword = (o->lockword & OBJ_FLAGS_MASK) | 0xFFFF0000u;
    return TRUE;
}
bool_t record_exit(ExecEnv *ee, void *obj)
{
    vm_exits++;
    if (exit_refused) {
        lumora_SignalError(ee, "java/lang/IllegalMonitorStateException", nullptr);
        return FALSE;
    }
    auto *o = static_cast<HObject *>(obj);
    o->lockword &= OBJ_FLAGS_MASK;
    return TRUE;
}

}  // namespace

// The thin lock of monitorenter/monitorexit from each state of the lock word: free (taken and
// released in line), held by this thread (the count raised and lowered in line up to 0xFE;
// at 0xFF the virtual machine takes it), held by another thread or inflated (the virtual
// machine both ways), the contention bit set (released in line, then the waiters woken), and
// an exit the virtual machine refuses (its exception raised at the exit).
TEST(Monitors, BlockMonitorFromEveryLockWordState)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const uint32_t me = ee->lock_id, other = 0x7u << LOCK_OWNER_SHIFT, flags = 0x05;
    auto saved_enter = lumora_monitorEnter2;
    auto saved_exit = lumora_monitorExit2;
    lumora_monitorEnter2 = record_enter;
    lumora_monitorExit2 = record_exit;
    struct Case {
        const char *what;
        uint32_t before;
        bool contended, refused;
        uint32_t after;
        int enters, exits, flat_exits;
        bool threw;
    } cases[] = {
        {"free", flags, false, false, flags, 0, 0, 0, false},
        {"held once", me | flags, false, false, me | flags, 0, 0, 0, false},
        {"held 0xFE deep", me | 0xFE00 | flags, false, false, me | 0xFE00 | flags, 0, 0, 0, false},
        // the virtual machine's enter (inflating) at the count's limit; its exit frees it
        {"held 0xFF deep", me | 0xFF00 | flags, false, false, flags, 1, 1, 0, false},
        {"another owner", other | flags, false, false, flags, 1, 1, 0, false},
        {"inflated", 0xFFFF0000u | flags, false, false, flags, 1, 1, 0, false},
        {"contended", flags, true, false, flags, 0, 0, 1, false},
        {"exit refused", other | flags, false, true, 0xFFFF0000u | flags, 1, 1, 0, true},
    };
    for (int unwind : {1, 0}) {
        for (int cpus : {1, 2}) {
            Setting s(unwind, cpus);
            std::unique_ptr<QuadMethod> m = block_method();
            ASSERT_TRUE(m->install()) << m->given_up;
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.what) + (unwind ? ", default unwinding" : ", stack cutting") +
                             (cpus > 1 ? ", multiprocessor" : ", uniprocessor"));
                Obj o;
                o.h.lockword = c.before;
                o.header_byte() = c.contended ? 0x40 : 0;
                vm_enters = vm_exits = 0;
                exit_refused = c.refused;
                int flat_before = monitor_calls.flat_exit;
                int32_t result = 0;
                bool_t ok = in.invoke(&m->mb, {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&o.h)), 41}, &result);
                EXPECT_EQ(o.h.lockword, c.after) << std::hex << o.h.lockword;
                EXPECT_EQ(vm_enters, c.enters);
                EXPECT_EQ(vm_exits, c.exits);
                EXPECT_EQ(monitor_calls.flat_exit - flat_before, c.flat_exits);
                if (c.threw) {
                    ASSERT_FALSE(ok);
                    FakeException *e = pending_exception();
                    ASSERT_NE(e, nullptr);
                    EXPECT_EQ(e->name, "java/lang/IllegalMonitorStateException");
                    clear_exception();
                } else {
                    ASSERT_TRUE(ok);
                    EXPECT_EQ(result, 42);
                }
            }
        }
    }
    exit_refused = false;
    lumora_monitorEnter2 = saved_enter;
    lumora_monitorExit2 = saved_exit;
}

// The inline sequences as emitted: the thread's lock id from the execution environment with
// registration records (STACK_CUTTING), from the id word of the innermost record otherwise;
// the compare-exchange and the release locked on several processors only, the release a
// 16-bit store of the owner half on one.
TEST(Monitors, InlineSequencesDisassemble)
{
    rt_setup();
    for (int unwind : {1, 0}) {
        for (int cpus : {1, 2}) {
            SCOPED_TRACE(std::string(unwind ? "default unwinding" : "stack cutting") +
                         (cpus > 1 ? ", multiprocessor" : ", uniprocessor"));
            Setting s(unwind, cpus);
            std::unique_ptr<QuadMethod> m = block_method();
            ASSERT_TRUE(m->install()) << m->given_up;
            std::string d = disassembly();
            const char *id = unwind ? "+0xc]" : "+0x158]";
            // enter: flags byte, lock id OR flags, compare-exchange, jne to the slow path
            std::string enter = std::string("movzx eax,BYTE PTR [edx+0x4]\nmov ecx,DWORD PTR [ecx") + id +
                                "\nor ecx,eax\n" + (cpus > 1 ? "lock " : "") + "cmpxchg DWORD PTR [edx+0x4],ecx\njne ";
            EXPECT_NE(d.find(enter), std::string::npos) << enter << "\n" << d;
            // exit: lock word XOR lock id, above 0xFF to the slow path, release, contention test
            std::string exit = std::string("mov ecx,DWORD PTR [edx+0x4]\nxor ecx,DWORD PTR [eax") + id +
                               "\ncmp ecx,0xff\nja ";
            EXPECT_NE(d.find(exit), std::string::npos) << exit << "\n" << d;
            std::string release = cpus > 1 ? "lock and DWORD PTR [edx+0x4],0xff\n" : "mov WORD PTR [edx+0x6],0x0\n";
            EXPECT_NE(d.find(release + "test BYTE PTR [edx-0x1],0x40\njne "), std::string::npos) << d;
            if (cpus == 1) {
                EXPECT_EQ(d.find("lock "), std::string::npos) << d;
            }
            // the slow paths: recursion counted in line, then the run time's entries
            EXPECT_NE(d.find("add DWORD PTR [edx+0x4],0x100"), std::string::npos) << d;
            EXPECT_NE(d.find("sub DWORD PTR [edx+0x4],0x100"), std::string::npos) << d;
            EXPECT_NE(d.find("cmp eax,0xff00\njae "), std::string::npos) << d;
            EXPECT_NE(d.find("cmp ecx,0xffff\nja "), std::string::npos) << d;
        }
    }
}

// A static synchronized method locks its class's object: held while its body runs, free after
// a return and after a division by zero left the frame (the unwinding releases it: through
// the frame's monitor slot by default, through its sync node with registration records). In
// line, the code writes that slot or links that node; with the monitor library (USE_MONLIB)
// the prolog and the return call the run-time helpers chosen by the unwinding, the number of
// processors and the argument and return kinds.
TEST(Monitors, SynchronizedMethodHoldsItsClassAndTheUnwindingReleasesIt)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    const uint32_t *helpers = _GET_DECODE_TABLE_BASE();
    for (int lib : {0, 1}) {
        for (int unwind : {1, 0}) {
            for (int cpus : {1, 2}) {
                SCOPED_TRACE(std::string(lib ? "monitor library, " : "in line, ") +
                             (unwind ? "default unwinding" : "stack cutting") +
                             (cpus > 1 ? ", multiprocessor" : ", uniprocessor"));
                Setting s(unwind, cpus, lib);
                Obj lock;
                lock.h.lockword = 0x02;
                std::unique_ptr<QuadMethod> m = synchronized_method(&lock.h);
                ASSERT_TRUE(m->install()) << m->given_up;
                std::string d = disassembly();
                char text[64];
                if (lib) {
                    // two int arguments: shape 1; an int result: exit kind 1
                    int enter = (unwind ? (cpus > 1 ? 163 : 144) : (cpus > 1 ? 98 : 68)) + 1;
                    int exit = (unwind ? (cpus > 1 ? 178 : 159) : (cpus > 1 ? 136 : 128)) + 1;
                    for (int h : {enter, exit}) {
                        std::snprintf(text, sizeof text, "call 0x%x\n",
                                      static_cast<unsigned>(helpers[h] - reinterpret_cast<uintptr_t>(gen_last_emitted.body)));
                        EXPECT_NE(d.find(text), std::string::npos) << "helper " << h << "\n" << d;
                    }
                } else {
                    std::snprintf(text, sizeof text, "mov edx,0x%x\n",
                                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(&lock.h)));
                    EXPECT_NE(d.find(text), std::string::npos) << d;
                    if (unwind) {
                        EXPECT_NE(d.find("mov DWORD PTR [esp+"), std::string::npos) << d;   // the monitor slot
                    } else {
                        EXPECT_NE(d.find("mov DWORD PTR [ecx+0x8],eax"), std::string::npos) << d;   // node linked
                    }
                }
                int exits_before = monitor_calls.exit;
                for (int32_t b : {7, 0, -3, 0}) {
                    int32_t result = 0;
                    bool_t ok = in.invoke(&m->mb, {100u, static_cast<uint32_t>(b)}, &result);
                    EXPECT_EQ(lock.h.lockword, 0x02u) << "the class's monitor is free again";
                    if (b != 0) {
                        ASSERT_TRUE(ok);
                        EXPECT_EQ(result, 100 / b);
                    } else {
                        ASSERT_FALSE(ok);
                        FakeException *e = pending_exception();
                        ASSERT_NE(e, nullptr);
                        EXPECT_EQ(e->name, "java/lang/ArithmeticException");
                        clear_exception();
                    }
                }
                EXPECT_EQ(monitor_calls.exit - exits_before, 2) << "one release by the unwinding per division by zero";
            }
        }
    }
}
