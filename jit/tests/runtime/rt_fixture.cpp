#include "rt_fixture.h"

#include <cassert>
#include <cstring>
#include <iterator>
#include <mutex>

#include "fake_vm.h"
#include "jit_compile.h"
#include "lumora_services.h"

extern void (*lumora_monitorFlatExitForJIT)(ExecEnv *ee, HObject *o);

namespace rt_test {

MonitorCalls monitor_calls;
std::function<void(ExecEnv *)> on_signal_error;

namespace {

void signal_error(ExecEnv *ee, const char *name, const char *detail)
{
    if (on_signal_error)
        on_signal_error(ee);
    auto *e = new FakeException();
    e->name = name;
    e->has_detail = detail != nullptr;
    e->detail = detail != nullptr ? detail : "";
    ee->exception = &e->h;
    ee->exceptionKind = EXCKIND_THROW;
}

bool_t monitor_enter2(ExecEnv *ee, void *obj)
{
    monitor_calls.enter++;
    auto *o = static_cast<HObject *>(obj);
    if ((o->lockword & LOCK_OWNER_MASK) == ee->lock_id)
        o->lockword += LOCK_RECURSION_ONE;
    else if ((o->lockword & LOCK_OWNER_MASK) == 0)
        o->lockword = (o->lockword & OBJ_FLAGS_MASK) | ee->lock_id;
    return TRUE;
}

bool_t monitor_exit2(ExecEnv *ee, void *obj)
{
    monitor_calls.exit++;
    auto *o = static_cast<HObject *>(obj);
    if (monitor_calls.exit_fails || (o->lockword & LOCK_OWNER_MASK) != ee->lock_id) {
        signal_error(ee, "java/lang/IllegalMonitorStateException", nullptr);
        return FALSE;
    }
    if (o->lockword & LOCK_RECURSION_MASK)
        o->lockword -= LOCK_RECURSION_ONE;
    else
        o->lockword &= OBJ_FLAGS_MASK;
    return TRUE;
}

void flat_exit(ExecEnv *, HObject *)
{
    monitor_calls.flat_exit++;
}

std::once_flag once;
std::atomic<uint32_t> next_lock_id{1};

}  // namespace

ExecEnv *rt_setup(void)
{
    std::call_once(once, [] {
        fake_vm_install();
        fake_vm_start_compiler();
        lumora_SignalError = signal_error;
        lumora_monitorEnter2 = monitor_enter2;
        lumora_monitorExit2 = monitor_exit2;
        lumora_monitorFlatExitForJIT = flat_exit;
    });
    ExecEnv *ee = fake_vm_ee();
    if (ee->lock_id == 0)
        ee->lock_id = next_lock_id++ << LOCK_OWNER_SHIFT;
    EXPECT_NE(jit_thread_block(ee), nullptr);
    return ee;
}

FakeException *pending_exception(void)
{
    ExecEnv *ee = fake_vm_ee();
    return ee->exceptionKind != 0 ? reinterpret_cast<FakeException *>(ee->exception) : nullptr;
}

void clear_exception(void)
{
    ExecEnv *ee = fake_vm_ee();
    ee->exceptionKind = 0;
    ee->exception = nullptr;
}

Interp::Interp(ExecEnv *e) : ee(e)
{
    frame.optop = stack;
    ee->current_frame = &frame;
}

Interp::~Interp() { ee->current_frame = nullptr; }

bool_t Interp::invoke(MethodBlock *mb, const std::vector<uint32_t> &words)
{
    assert(words.size() <= std::size(stack) && "the operand stack holds the arguments");
    std::memcpy(stack, words.data(), words.size() * 4);
    frame.optop = stack + words.size();
    return mb->invoker(nullptr, mb, static_cast<int>(words.size()), ee);
}

bool_t Interp::invoke(MethodBlock *mb, const std::vector<uint32_t> &words, int32_t *result)
{
    bool_t ok = invoke(mb, words);
    std::memcpy(result, stack, sizeof *result);
    return ok;
}

bool_t Interp::invoke(MethodBlock *mb, const std::vector<uint32_t> &words, int64_t *result)
{
    bool_t ok = invoke(mb, words);
    std::memcpy(result, stack, sizeof *result);
    return ok;
}

bool_t Interp::invoke(MethodBlock *mb, const std::vector<uint32_t> &words, uint32_t (&result)[2])
{
    bool_t ok = invoke(mb, words);
    std::memcpy(result, stack, sizeof result);
    return ok;
}

void emit_bytes(INSTATTR *a, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        *a->ccp++ = b;
}

void emit_dword(INSTATTR *a, uint32_t v)
{
    memcpy(a->ccp, &v, 4);
    a->ccp += 4;
}

void emit_fld64(INSTATTR *a, const void *p)
{
    emit_bytes(a, {0xDD, 0x05});
    emit_dword(a, (uint32_t)(uintptr_t)p);
}

void emit_fstp64(INSTATTR *a, void *p)
{
    emit_bytes(a, {0xDD, 0x1D});
    emit_dword(a, (uint32_t)(uintptr_t)p);
}

HarnessFn emit_harness(enc_test::Emission &e, const std::function<void(INSTATTR *)> &body)
{
    INSTATTR *a = &e.ia;
    auto *start = reinterpret_cast<HarnessFn>(a->ccp);
    _gen_push(a, EBX);
    _gen_push(a, ESI);
    _gen_push(a, EDI);
    _gen_push(a, EBP);
    _gen_move_gr_mem(a, EAX, ESP, 0, 0, 20, 4, no_override);
    _gen_move_gr_mem(a, EDX, EAX, 0, 0, 4, 4, no_override);
    _gen_move_gr_mem(a, ECX, EAX, 0, 0, 8, 4, no_override);
    _gen_move_gr_mem(a, EBX, EAX, 0, 0, 12, 4, no_override);
    _gen_move_gr_mem(a, EBP, EAX, 0, 0, 16, 4, no_override);
    _gen_move_gr_mem(a, ESI, EAX, 0, 0, 20, 4, no_override);
    _gen_move_gr_mem(a, EDI, EAX, 0, 0, 24, 4, no_override);
    _gen_move_gr_mem(a, EAX, EAX, 0, 0, 0, 4, no_override);
    body(a);
    _gen_push(a, EAX);
    _gen_move_gr_mem(a, EAX, ESP, 0, 0, 28, 4, no_override);
    _gen_move_mem_gr(a, EAX, 0, 0, 4, EDX, 4, no_override);
    _gen_move_mem_gr(a, EAX, 0, 0, 8, ECX, 4, no_override);
    _gen_move_mem_gr(a, EAX, 0, 0, 12, EBX, 4, no_override);
    _gen_move_mem_gr(a, EAX, 0, 0, 16, EBP, 4, no_override);
    _gen_move_mem_gr(a, EAX, 0, 0, 20, ESI, 4, no_override);
    _gen_move_mem_gr(a, EAX, 0, 0, 24, EDI, 4, no_override);
    _gen_pop(a, EDX);
    _gen_move_mem_gr(a, EAX, 0, 0, 0, EDX, 4, no_override);
    _gen_pop(a, EBP);
    _gen_pop(a, EDI);
    _gen_pop(a, ESI);
    _gen_pop(a, EBX);
    _gen_ret(a);
    return start;
}

}  // namespace rt_test
