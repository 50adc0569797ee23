// Quadruple generation of javac-compiled methods of classes loaded by the host virtual machine:
// the front end, the stack-register allocation with the stack-shuffle lowering and the
// quadruple stage run through the pipeline driver (the bytecode optimizer passed over); the
// generated quadruples are compared by their dump lines.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_frontend.h"
#include "jit_quad.h"
#include "vm.h"

namespace {

bool_t vm_resolve(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned, bool_t)
{
    switch (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, idx)) {
    case CONSTANT_Class: return vm::resolve_class(ee, cb, (int)idx) != nullptr;
    case CONSTANT_String: return vm::resolve_string(ee, cb, (int)idx) != nullptr;
    case CONSTANT_Fieldref: return vm::resolve_field(ee, cb, (int)idx, false) != nullptr;
    case CONSTANT_Methodref: return vm::resolve_method(ee, cb, (int)idx, false) != nullptr;
    case CONSTANT_InterfaceMethodref: return vm::resolve_method(ee, cb, (int)idx, true) != nullptr;
    default: return FALSE;
    }
}

void member_names(cp_item_type *cp, uint16_t idx, char **cbname, char **name, char **sig)
{
    if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, idx)) {
        FieldBlock *fb = cp[idx].fb;
        *cbname = fb->clazz->name;
        *name = fb->name;
        *sig = fb->signature;
        return;
    }
    unsigned cls = cp[idx].u >> 16, nat = cp[idx].u & 0xFFFF;
    *cbname = CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, cls) ? cp[cls].clazz->name : cp[cp[cls].u].cp;
    *name = cp[cp[nat].u >> 16].cp;
    *sig = cp[cp[nat].u & 0xFFFF].cp;
}
void vm_method_names(void *, cp_item_type *cp, uint16_t idx, char **c, char **n, char **s) { member_names(cp, idx, c, n, s); }
void vm_field_names(void *, cp_item_type *cp, uint16_t idx, char **c, char **n, char **s) { member_names(cp, idx, c, n, s); }
char *vm_field_sig(void *, cp_item_type *cp, uint16_t idx)
{
    char *c, *n, *s;
    member_names(cp, idx, &c, &n, &s);
    return s;
}
bool_t vm_access(ClassClass *, ClassClass *, bool_t) { return TRUE; }
bool_t vm_special_super(ClassClass *, MethodBlock *) { return FALSE; }
ExecEnv *vm_ee() { return vm::main_ee; }

ClassClass *object_class, *string_class, *class_class, *throwable_class, *exception_class, *rte_class;

std::string captured;   // the IR dump taken right after the quadruple stage

int skip_stage(MinfoT *, ExecEnv *) { return 0; }
jit_stage_fn quadruple_stage;
int quadruple_stage_then_dump(MinfoT *m, ExecEnv *ee)
{
    int r = quadruple_stage(m, ee);
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    jit_dump_ir(fp, m, r == 0 ? "generated" : "generation failed");
    fclose(fp);
    captured.assign(buf, len);
    free(buf);
    return 1;   // nothing after it is built: end the attempt here
}

struct quad_e2e : ::testing::Test {
    static bool booted;
    static void SetUpTestSuite()
    {
        const char *boot = getenv("VEXAVM_BOOTCLASSPATH");
        if (booted || boot == nullptr)
            return;
        fake_vm_start_compiler();
        vm::options.bootclasspath = {boot};
        vm::options.classpath.push_back(QUAD_CLASSPATH);
        vm::options.heap_initial = 8u << 20;
        vm::options.heap_max = 64u << 20;
        vm::main_ee = vm::new_thread_env(1u << 20);
        char here;
        vm::main_ee->native_stack_limit = &here - (4u << 20);
        vm::boot_core();
        lumora_EE = vm_ee;
        lumora_ResolveClassConstantFromClass2 = vm_resolve;
        lumora_GetClassConstantMethodNames = vm_method_names;
        lumora_GetClassConstantFieldNames = vm_field_names;
        lumora_GetClassConstantFieldSignature = vm_field_sig;
        lumora_VerifyClassAccess = vm_access;
        lumora_isSpecialSuperCall = vm_special_super;
        object_class = vm::classJavaLangObject;
        string_class = vm::classJavaLangString;
        class_class = vm::classJavaLangClass;
        throwable_class = vm::classJavaLangThrowable;
        lumora_classJavaLangObject = &object_class;
        lumora_classJavaLangString = &string_class;
        lumora_classJavaLangClass = &class_class;
        lumora_classJavaLangThrowable = &throwable_class;
        lumora_classJavaLangException = &exception_class;
        lumora_classJavaLangRuntimeException = &rte_class;
        lumora_processor_num = 1;
        lumora_mmiProfileTraceRegistryUnit = VM_PROFILE_REGISTRY_UNIT;
        lumora_mmiProfileTraceHistoryLength = VM_PROFILE_HISTORY_LENGTH;
        jit_intialize_method_inlining();
        jit_quadruple_initialize();
        booted = true;
    }
    void SetUp() override
    {
        if (!booted)
            GTEST_SKIP() << "no class library";
        memset(&rec, 0, sizeof rec);
        jf.lastpc = nullptr;
        jlf = {nullptr, (uintptr_t)&jf | 1, 0, 0};
        EE2JITEE(vm::main_ee)->privateInfo = &rec;
        EE2JITEE(vm::main_ee)->last_frame = &jlf;
        saved[0] = jit_set_stage(JIT_STAGE_BYTECODE_OPT, skip_stage);
        quadruple_stage = jit_pipeline[JIT_STAGE_QUAD_OPT].run;
        saved[1] = jit_set_stage(JIT_STAGE_QUAD_OPT, quadruple_stage_then_dump);
    }
    void TearDown() override
    {
        if (!booted)
            return;
        jit_set_stage(JIT_STAGE_BYTECODE_OPT, saved[0]);
        jit_set_stage(JIT_STAGE_QUAD_OPT, saved[1]);
        EE2JITEE(vm::main_ee)->privateInfo = nullptr;
        EE2JITEE(vm::main_ee)->last_frame = nullptr;
        jit_wmem_free_all();
    }

    // Runs the pipeline over the method; the dump lines of its instructions after generation.
    std::vector<std::string> quadruples(const char *name)
    {
        ClassClass *cb = vm::find_class(vm::main_ee, "qd/Ops");
        EXPECT_NE(cb, nullptr);
        if (cb == nullptr)
            return {};
        vm::link_class(vm::main_ee, cb);
        MethodBlock *mb = nullptr;
        for (int i = 0; i < cb->methods_count; i++)
            if (strcmp(cb->methods[i].member.name, name) == 0)
                mb = &cb->methods[i];
        EXPECT_NE(mb, nullptr) << name;
        if (mb == nullptr)
            return {};
        mb->xe.jit_data.CompiledCodeFlags = 0;
        MIuresT unresolved{};
        initialize_method_unresolved_info(&unresolved);
        CRinfoT crinfo{};
        crinfo._mb = mb;
        MinfoT *pre = static_cast<MinfoT *>(calloc(1, sizeof(MinfoT)));
        pre->_crinfo = &crinfo;
        pre->unresolved_info = &unresolved;
        MinfoT *mip = pre;
        void *cc = nullptr;
        jit_code_mem_alloc(&cc, &pre->m_block_list, sizeof(committed_code));
        captured.clear();
        intfast_t level = 2;
        jmp_buf env;
        rec.p_env = &env;
        if (setjmp(env) == 0)
            JITGenNativeCode(mb, &mip, &level, 0);
        rec.p_env = nullptr;
        free(pre);
        std::vector<std::string> lines;
        std::stringstream in(captured);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("    [", 0) == 0 || line.rfind("---- IR", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    jit_ee_tmp_ext_t rec;
    jitframe jf;
    jit_last_frame jlf;
    jit_stage_fn saved[2];
};
bool quad_e2e::booted;

struct E2ECase {
    const char *method;
    std::vector<std::string> expected;   // the dump header, then one line per instruction
};

const E2ECase e2e_cases[] = {
    {"add",
     {"---- IR {qd/Ops}{add(II)I} generated", "    [0] IPARAM I4 <- I@0/0  ef=0", "    [1] IPARAM I5 <- I@1/1  ef=0",
      "    [2] IMOVE I2 <- I4  ef=F", "    [3] IMOVE/1 I3 <- I5  ef=F", "    [4] IOP2/1 I2 <- I2, I3  ef=F",
      "    [5] IRETURN I:ret <- I2{c=01!}  ef=F"}},
    {"widen",
     {"---- IR {qd/Ops}{widen(IJ)J} generated", "    [0] IPARAM I7 <- I@0/0  ef=0", "    [1] LPARAM L8 <- L@1/1  ef=0",
      "    [2] IMOVE I3 <- I7  ef=F", "    [3] I2L/47 L3 <- I3  ef=F", "    [4] LMOVE/1 L5 <- L8  ef=F",
      "    [5] LOP2/3 L3 <- L3, L5  ef=F", "    [6] LRETURN L:ret <- L3  ef=F"}},
    {"sum",
     {"---- IR {qd/Ops}{sum([I)I} generated", "    [0] APARAM A7 <- A@0/0  ef=0", "    [1] IMOVE I3 <- I#0  ef=F",
      "    [2] IMOVE/1 I1 <- I3  ef=F", "    [3] IMOVE I3 <- I#0  ef=F", "    [4] IMOVE/2 I2 <- I3  ef=F",
      "    [0] IMOVE/2 I3 <- I2  ef=F", "    [1] AMOVE A4 <- A7  ef=F", "    [2] NULLCHECK - <- A4  ef=1 t2=0001",
      "    [3] ARRAYLENGTH I4 <- A4  ef=F", "    [4] ICMP2/7 - <- I3, I4  ef=F", "    [0] IMOVE/1 I3 <- I1  ef=F",
      "    [1] AMOVE A4 <- A7  ef=F", "    [2] IMOVE/2 I5 <- I2  ef=F", "    [3] ARRAYLENGTH/1 I6 <- A4  ef=F",
      "    [4] SIZECHECK/1 - <- I5, I6  ef=2", "    [5] IALOAD/1 I4 <- A4, I5  ef=F", "    [6] IOP2/1 I3 <- I3, I4  ef=F",
      "    [7] IMOVE/1 I1 <- I3  ef=F", "    [8] IOP2/1 I2 <- I2, I#1  ef=F", "    [9] GOTO - <-  ef=F",
      "    [0] IMOVE/1 I3 <- I1  ef=F", "    [1] IRETURN I:ret <- I3{c=01!}  ef=F"}},
    {"less",
     {"---- IR {qd/Ops}{less(DF)Z} generated", "    [0] DPARAM D0 <- D@0/0  ef=F", "    [1] FPARAM F2 <- F@1/2  ef=F",
      "    [2] DMOVE D4 <- D0  ef=F", "    [3] FMOVE/2 F6 <- F2  ef=F", "    [4] F2D/49 D6 <- F6  ef=F",
      "    [5] DCMP_BRANCH/7 - <- D4, D6  ef=F", "    [0] IMOVE I3 <- I#1  ef=F", "    [1] GOTO - <-  ef=F",
      "    [0] IMOVE I3 <- I#0  ef=F", "    [0] IRETURN I:ret <- I3{c=01!}  ef=F"}},
};

// Every case also passes the quadruple checks, which generation runs in the debug build.
TEST_F(quad_e2e, JavacMethodsBecomeQuadruples)
{
    for (const E2ECase &c : e2e_cases)
        EXPECT_EQ(quadruples(c.method), c.expected) << c.method << "\n" << captured;
}

} // namespace
