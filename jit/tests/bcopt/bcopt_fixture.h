// The shared fixture of the bytecode optimizer tests: the host machine booted with the test
// classes, a compilation's records around one method, compile options switched per test, and
// the passes the optimizer calls that the library does not hold yet, replaced by recording
// doubles that can also leave like the library's stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_options.h"
#include "jit_quad.h"
#include "vm.h"
#include "vm_host.h"

// How the not-yet-built passes behave: as the library's stand-ins (leave the compilation with
// -10), or recording their calls and answering as configured.
enum class PassMode { standin, record };

struct PassDoubles {
    PassMode mode = PassMode::standin;
    std::vector<std::string> calls;
    // answers in record mode
    JIT_Result_type mi2_result = JIT_SUCCESS_RETURN;
    uint32_t loops_result = 0;
    bool_t privatization_result = TRUE;
    // what construct_loops does in record mode (null: nothing)
    void (*build_loops)(MinfoT *) = nullptr;
    // work done by field privatization (it may add blocks) and by type flow (it may ask for a
    // new depth-first list and the removal of no-operations)
    void (*privatization_work)(MinfoT *, bool_t *regenerate) = nullptr;
    void (*typeflow_work)(MinfoT *) = nullptr;
    // the depth-first list as class flow found it
    std::vector<BBattrT *> dfs_at_classflow;
    // method_attrib bit 0x80000 as each null-check run found it
    std::vector<bool> nullchecked_flag_at_nullcheck;
    uint32_t dfa_attr_at_classflow = 0;
    uint32_t old_nlocals_at_classflow = 0;
};
extern PassDoubles passes;

struct Compilation {
    MinfoT minfo{};
    MIuresT unresolved{};
    CRinfoT crinfo{};
    explicit Compilation(MethodBlock *mb);
    ~Compilation();
    BBattrT *bb(int32_t i) { return minfo.bb_table[i]; }
};

struct BcoptTest : VmHostTest<BcoptTest> {
    static constexpr const char *classpath = BCOPT_CLASSPATH;
    static void after_boot();
    void SetUp() override;
    void TearDown() override;

    static MethodBlock *method(const char *cls, const char *name);
};

// Runs the bytecode optimizer on a method fresh from the front end, under `options`.
struct Optimized {
    Compilation c;
    int32_t n_bb_before = 0, n_code_before = 0;
    JIT_Result_type result = JIT_FAIL_RETURN;
    int exit_value = 0;   // the value of a leave through the compile loop's exit, 0 when none
    Optimized(MethodBlock *mb, const char *options, bool skip_opt = false);
};
