// The method's code memory is never written past: a write pass longer than its size pass (here
// made so by a profiler that starts between the passes) gives the compilation up, with a reason
// that says so, before a byte lands beyond the memory, with and without the scheduler; the
// process goes on. The code memory of these methods ends where an inaccessible page begins, so a
// write past it would fault instead.
#include <sys/mman.h>

#include <cstdint>

#include <gmock/gmock.h>

#include "fake_vm.h"
#include "jit_link.h"
#include "quad_method.h"

extern decltype(JITInterface6::jvmpi_method_entry) lumora_jvmpi_method_entry;
extern decltype(JITInterface6::jvmpi_method_exit) lumora_jvmpi_method_exit;

using namespace qm_test;

// The compiler's functions as the link editor wraps them for this program.
extern "C" {
void __real__Z18jit_code_mem_allocPPvPP9code_listj(void **pp, code_list **head, size_t sz);
void __real__Z25jit_code_mem_partial_freePvS_(void *block, void *bottom);
void __real__Z28squeeze_local_variable_indexP16instgenattribute(INSTATTR *ia);
}

namespace {

bool guard_next_block;        // the next code block ends at an inaccessible page
bool profile_between_passes;  // the profiler starts after the size pass
uint8_t *guarded_block;

void on_entry(ExecEnv *, HObject *, MethodBlock *) {}
void on_exit(ExecEnv *, MethodBlock *) {}

}  // namespace

extern "C" {

void __wrap__Z18jit_code_mem_allocPPvPP9code_listj(void **pp, code_list **head, size_t sz)
{
    if (!guard_next_block) {
        __real__Z18jit_code_mem_allocPPvPP9code_listj(pp, head, sz);
        return;
    }
    guard_next_block = false;
    size_t pages = (sz + 4095) / 4096 + 1;
    auto *m = static_cast<uint8_t *>(
        mmap(nullptr, pages * 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(m, MAP_FAILED);
    ASSERT_EQ(mprotect(m + (pages - 1) * 4096, 4096, PROT_NONE), 0);
    guarded_block = m + (pages - 1) * 4096 - sz;
    *pp = guarded_block;
}

// The guarded block is not the memory manager's.
void __wrap__Z25jit_code_mem_partial_freePvS_(void *block, void *bottom)
{
    if (block != guarded_block)
        __real__Z25jit_code_mem_partial_freePvS_(block, bottom);
}

// Between the passes (the locals are squeezed just before the write pass).
void __wrap__Z28squeeze_local_variable_indexP16instgenattribute(INSTATTR *ia)
{
    __real__Z28squeeze_local_variable_indexP16instgenattribute(ia);
    if (ia->pass == 1)
        guard_next_block = true;
    if (profile_between_passes)
        jit_jvmpi_internal_flags = 1;
}

}  // extern "C"

namespace {

// static int m(int a, int b) { profiler entry hooks; return a + b; }, the hooks far longer than
// the slack the size pass may leave.
std::unique_ptr<QuadMethod> hooked()
{
    auto m = std::make_unique<QuadMethod>(2, 3, 1);
    m->clazz.name = const_cast<char *>("CodeRoom");
    m->name = "sum";
    m->mb.member.name = const_cast<char *>(m->name.c_str());
    for (int i = 0; i < 8; i++)
        m->quad(1, OPC_JVMPI_HOOK, 0, none(), none(), none()).u.h.idx2 = 0;
    m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(0), local(1));
    m->quad(1, OPC_IRETURN, 0, none(), local(2), none());
    return m;
}

struct CodeRoom : ::testing::Test {
    void SetUp() override
    {
        fake_vm_install();
        fake_vm_start_compiler();
        lumora_jvmpi_method_entry = reinterpret_cast<decltype(lumora_jvmpi_method_entry)>(reinterpret_cast<void (*)()>(on_entry));
        lumora_jvmpi_method_exit = reinterpret_cast<decltype(lumora_jvmpi_method_exit)>(reinterpret_cast<void (*)()>(on_exit));
        jit_jvmpi_internal_flags = 0;
        profile_between_passes = false;
    }
    void TearDown() override { jit_jvmpi_internal_flags = 0; }

    // Emits the method, with the write pass scheduled or not.
    static JIT_Result_type emit(QuadMethod &m, bool scheduled)
    {
        static CRinfoT request;
        request = CRinfoT{};
        EXPECT_TRUE(m.emit(scheduled ? &request : nullptr)) << m.given_up;
        return m.result;
    }
};

}  // namespace

// The profiler on in both passes: the guarded memory takes the method exactly.
TEST_F(CodeRoom, SizePassThatCountsEverythingFitsTheMemory)
{
    for (bool scheduled : {false, true}) {
        jit_jvmpi_internal_flags = 1;
        std::unique_ptr<QuadMethod> m = hooked();
        EXPECT_EQ(emit(*m, scheduled), JIT_SUCCESS_RETURN) << scheduled;
        EXPECT_EQ(gen_last_emitted.code_start, guarded_block) << scheduled;
    }
}

TEST_F(CodeRoom, WritePassLongerThanTheSizePassStopsBeforeTheMemoryEnds)
{
    for (bool scheduled : {false, true}) {
        std::unique_ptr<QuadMethod> m = hooked();
        profile_between_passes = true;
        static CRinfoT request;
        request = CRinfoT{};
        EXPECT_FALSE(m->emit(scheduled ? &request : nullptr)) << scheduled;
        EXPECT_THAT(m->given_up, ::testing::MatchesRegex("code of [0-9]+ bytes or more where the size pass counted [0-9]+"))
            << scheduled;
        jit_jvmpi_internal_flags = 0;
    }
}
