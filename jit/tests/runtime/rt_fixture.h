// Fixtures of the run-time tests: a miniature virtual machine behind the compiler's service
// globals (environments with lock ids, exceptions that remember their class and text,
// counting monitor services) and machine-code harnesses made with the encoder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "jit_runtime.h"

namespace rt_test {

// The services and the calling thread's thread block; once per process, then per thread.
ExecEnv *rt_setup(void);

// An exception made by the fake SignalError.
struct FakeException {
    HObject h;
    std::string name;
    std::string detail;
    bool has_detail;
};
// The calling thread's pending exception (null when none), and clearing it.
FakeException *pending_exception(void);
void clear_exception(void);
// Called by the fake SignalError before it makes the exception (the frames are still there).
extern std::function<void(ExecEnv *)> on_signal_error;

// Calls of the monitor services of the virtual machine.
struct MonitorCalls {
    int enter = 0, exit = 0, flat_exit = 0;
    bool exit_fails = false;
};
extern MonitorCalls monitor_calls;

// The interpreter calling a method with argument words on its operand stack. The method's
// result is left where the arguments began: one word for an int, a float or a reference, two
// (low word first) for a long or a double.
struct Interp {
    ExecEnv *ee;
    JavaFrame frame{};
    uint32_t stack[64];
    explicit Interp(ExecEnv *e);
    ~Interp();
    Interp(const Interp &) = delete;
    Interp &operator=(const Interp &) = delete;
    // Calls mb through its invoker; false when it ended with an exception.
    bool_t invoke(MethodBlock *mb, const std::vector<uint32_t> &words);
    // The same, with the result read as an int, as a long, or as its two words.
    bool_t invoke(MethodBlock *mb, const std::vector<uint32_t> &words, int32_t *result);
    bool_t invoke(MethodBlock *mb, const std::vector<uint32_t> &words, int64_t *result);
    bool_t invoke(MethodBlock *mb, const std::vector<uint32_t> &words, uint32_t (&result)[2]);
};

// General registers as a harness loads and stores them.
struct Regs {
    uint32_t eax, edx, ecx, ebx, ebp, esi, edi;
};
typedef void (*HarnessFn)(const Regs *in, Regs *out);

// Emits a harness: it loads the registers from *in, runs `body` and stores the registers into
// *out (the stack pointer must come back balanced).
HarnessFn emit_harness(enc_test::Emission &e, const std::function<void(INSTATTR *)> &body);

// Raw bytes at the emission point.
void emit_bytes(INSTATTR *a, std::initializer_list<uint8_t> bytes);
void emit_dword(INSTATTR *a, uint32_t v);
// fld qword [abs] / fstp qword [abs] / fld dword / fstp dword.
void emit_fld64(INSTATTR *a, const void *p);
void emit_fstp64(INSTATTR *a, void *p);

}  // namespace rt_test
