// The host virtual machine booted for compiler tests, with the machine's services installed as
// start-up would hand them to the compiler: constant-pool resolution and names, access checks,
// the core class pointers and the profile geometry.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "jit_bytecode.h"
#include "jit_execenv.h"
#include "vm.h"

// The core classes the compiler reaches through its class pointers (tests may swap one).
extern ClassClass *vm_host_object_class, *vm_host_string_class, *vm_host_class_class, *vm_host_throwable_class,
    *vm_host_exception_class, *vm_host_rte_class;

// Resolves one constant-pool entry through the machine (an incompatible field reference is
// tried again as a static one, as the interpreter does).
bool_t vm_host_resolve(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned, bool_t);

// The same, counted: each call is counted, records the method of the thread's innermost
// compiled frame, and throws ThreadDeath instead of resolving once `vm_host_throw_thread_death`
// is set (which it clears).
extern int vm_host_resolve_calls;
extern bool vm_host_throw_thread_death;
extern std::vector<MethodBlock *> vm_host_frames_seen;
bool_t vm_host_counting_resolve(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned flags, bool_t b);

// Class, member name and signature of a member reference, resolved or in the packed form.
void vm_host_member_names(cp_item_type *cp, uint16_t idx, char **cbname, char **name, char **sig);

// Boots the machine once with the class library on VEXAVM_BOOTCLASSPATH and `classpath`
// (':'-separated) and installs the services; with `inlining_settings` it also reads the inlining
// settings. False when there is no class library to boot.
bool vm_host_boot(const char *classpath, bool inlining_settings = true);

// Class `name` found by the machine and linked. A missing class fails the test (naming the
// exception the machine raised, which is then cleared) and gives null.
ClassClass *vm_host_class(const char *name);
// The first method called `name` of class cb, or of the class called `cname`; a missing one
// fails the test and gives null.
MethodBlock *vm_host_method(ClassClass *cb, const char *name);
MethodBlock *vm_host_method(const char *cname, const char *name);
// Runs static method mb(int) in the machine; its int result (a failed call fails the test).
int32_t vm_host_run_static(MethodBlock *mb, int32_t arg);

// The records of one compilation of `mb` on the booted machine, as compile control sets them up:
// the method record with its method pool, the compile request (at optimisation level `level`),
// the record of unresolved references and the inlining record. With `pipeline` also what the
// pipeline driver makes before the front end: the method as its own root, the local and
// local-table pools and the committed-code record at the head of the code memory (the method's
// compiled-code flags cleared). The pools go with VmHostCompileState::leave.
struct VmHostCompilation {
    MinfoT minfo{};
    MIuresT unresolved{};
    CRinfoT crinfo{};
    explicit VmHostCompilation(MethodBlock *mb, bool pipeline = false, OPTlevelT level = OPTLEVEL_not_set);
    VmHostCompilation(const VmHostCompilation &) = delete;
    VmHostCompilation &operator=(const VmHostCompilation &) = delete;
    BBattrT *bb(int32_t i) { return minfo.bb_table[i]; }
    MIainfoT *ai() { return mi_ainfo(&minfo); }
};

// Replaces the compile options by `options` (null or empty: none) and activates them for mb; the
// compile request's per-method option bits follow them as compile control sets them.
void vm_host_use_options(const char *options, MethodBlock *mb, CRinfoT *crinfo);

// The records of one compilation of mb as the pipeline driver sets them up (gencode_driver_setup)
// for a request at the quick level: the method's calls pre-resolved, the committed-code record at
// the head of the code memory, a cleared data-flow record (the method's compiled-code flags
// cleared, crinfo's option bits kept). The pools go with jit_wmem_free_all.
void vm_host_driver_setup(MethodBlock *mb, MinfoT *minfo, MIuresT *unresolved, CRinfoT *crinfo);

// The compiler's state on the machine's main thread while a test compiles there, as a compile
// request leaves it: a fresh compile record and, `with_frame`, an innermost compiled frame at no
// code position. leave() removes both and frees every work pool.
struct VmHostCompileState {
    jit_ee_tmp_ext_t rec;
    jitframe jf;
    jit_last_frame jlf;
    bool framed = false;
    void enter(bool with_frame = true);
    void leave();
};

// The fixture of a suite of tests on the booted machine. `Suite` names its `classpath` and may
// change the settings below; the machine boots once per process with them (then `after_boot`
// of the suite runs), and each test runs in a compile state, or is skipped when there is no
// class library or test classes.
template <typename Suite>
struct VmHostTest : ::testing::Test, VmHostCompileState {
    static constexpr bool inlining_settings = true;   // read the inlining settings at boot
    static constexpr bool with_frame = true;          // tests run under an innermost compiled frame
    static void after_boot() {}
    static inline bool booted = false;

    static void SetUpTestSuite()
    {
        if (!booted && vm_host_boot(Suite::classpath, Suite::inlining_settings)) {
            Suite::after_boot();
            booted = true;
        }
    }
    void SetUp() override
    {
        if (!booted)
            FAIL() << "no class library or test classes";
        enter(Suite::with_frame);
    }
    void TearDown() override
    {
        if (booted)
            leave();
    }
};
