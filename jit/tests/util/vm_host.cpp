#include "vm_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "committed_code.h"
#include "fake_vm.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_options.h"
#include "jit_mem.h"
#include "jit_wmem.h"

bool_t vm_host_resolve(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned flags, bool_t init)
{
    return vm::resolve_cp_entry(cb, idx, ee, flags, init);
}

void vm_host_member_names(cp_item_type *cp, uint16_t idx, char **cbname, char **name, char **sig)
{
    if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, idx)) {
        FieldBlock *fb = CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, idx) == CONSTANT_Fieldref ? cp[idx].fb : &cp[idx].mb->member;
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

namespace {

void member_names(void *, cp_item_type *cp, uint16_t idx, char **c, char **n, char **s)
{
    vm_host_member_names(cp, idx, c, n, s);
}
char *field_sig(void *, cp_item_type *cp, uint16_t idx)
{
    char *c, *n, *s;
    vm_host_member_names(cp, idx, &c, &n, &s);
    return s;
}
bool_t access(ClassClass *, ClassClass *, bool_t) { return TRUE; }
bool_t special_super(ClassClass *cb, MethodBlock *mb) { return vm::is_super_call(cb, mb) ? TRUE : FALSE; }
ExecEnv *main_ee() { return vm::main_ee; }
bool_t subclass_of(ClassClass *cb, ClassClass *super_cb, ExecEnv *)
{
    for (ClassClass *c = cb; c != nullptr; c = c->superclass)
        if (c == super_cb)
            return TRUE;
    return FALSE;
}
// The machine's loaded classes, as its link vector enumerates them.
void enumerate_classes(ExecEnv *ee, int (*fn)(ExecEnv *, ClassClass *, HObject *, ClassClass *), void *)
{
    std::vector<ClassClass *> all;
    vm::for_each_class([](ClassClass *cb, void *v) { static_cast<std::vector<ClassClass *> *>(v)->push_back(cb); }, &all);
    for (ClassClass *cb : all)
        fn(ee, cb, cbLoader(cb), cb->superclass);
}

bool booted;

// What the compiler's link hook records of a linked class: which methods are trivial, and the
// class in the class-hierarchy database (its superclass first).
void register_class(ClassClass *cb)
{
    trivJudgeTrivialInvokers(cb);
    AddClass(cb, TRUE, TRUE, 0, FALSE);
}
void register_class_and_supers(ClassClass *cb)
{
    if (cb == nullptr || !(cb->shared_state & CCS_LINKED))
        return;
    if (cha_p cp = search_cha_t(cb); cp != nullptr && cp->is_instanciated)
        return;
    register_class_and_supers(cb->superclass);
    register_class(cb);
}

}  // namespace

ClassClass *vm_host_object_class, *vm_host_string_class, *vm_host_class_class, *vm_host_throwable_class,
    *vm_host_exception_class, *vm_host_rte_class;

bool vm_host_boot(const char *classpath, bool inlining_settings)
{
    const char *boot = getenv("VEXAVM_BOOTCLASSPATH");
    if (booted || boot == nullptr || classpath == nullptr)
        return booted;
    fake_vm_start_compiler();
    vm::options.bootclasspath = {boot};
    std::stringstream ss(classpath);
    for (std::string item; std::getline(ss, item, ':');)
        vm::options.classpath.push_back(item);
    // The tests drive the compiler linked into them; the machine must not load the compiler
    // library as well: two compilers would keep their records on the same classes, each
    // freeing the other's memory. The linked compiler takes the classes loaded at boot and the
    // machine's link hook instead (below).
    vm::options.properties.emplace_back("java.compiler", "NONE");
    vm::options.heap_initial = 8u << 20;
    vm::options.heap_max = 64u << 20;
    vm::main_ee = vm::new_thread_env(1u << 20);
    char here;
    vm::main_ee->native_stack_limit = &here - (4u << 20);
    vm::boot_core();
    lumora_EE = main_ee;
    lumora_ResolveClassConstantFromClass2 = vm_host_resolve;
    lumora_GetClassConstantMethodNames = member_names;
    lumora_GetClassConstantFieldNames = member_names;
    lumora_GetClassConstantFieldSignature = field_sig;
    lumora_VerifyClassAccess = access;
    lumora_isSpecialSuperCall = special_super;
    lumora_is_subclass_of = subclass_of;
    lumora_EnumerateOverLoaderCache = enumerate_classes;
    vm_host_object_class = vm::classJavaLangObject;
    vm_host_string_class = vm::classJavaLangString;
    vm_host_class_class = vm::classJavaLangClass;
    vm_host_throwable_class = vm::classJavaLangThrowable;
    lumora_classJavaLangObject = &vm_host_object_class;
    lumora_classJavaLangString = &vm_host_string_class;
    lumora_classJavaLangClass = &vm_host_class_class;
    lumora_classJavaLangThrowable = &vm_host_throwable_class;
    lumora_classJavaLangException = &vm_host_exception_class;
    lumora_classJavaLangRuntimeException = &vm_host_rte_class;
    lumora_processor_num = 1;
    lumora_mmiProfileTraceRegistryUnit = VM_PROFILE_REGISTRY_UNIT;
    lumora_mmiProfileTraceHistoryLength = VM_PROFILE_HISTORY_LENGTH;
    if (inlining_settings)
        jit_intialize_method_inlining();
    // The class-hierarchy lock, which every compilation takes, as start-up makes it.
    if (lumora_cha_lock == nullptr && jit_init_cha() != 0)
        return false;
    // The class hierarchy as the compiler's start-up and link hook would record it.
    std::vector<ClassClass *> loaded;
    vm::for_each_class([](ClassClass *cb, void *v) { static_cast<std::vector<ClassClass *> *>(v)->push_back(cb); },
                       &loaded);
    for (ClassClass *cb : loaded)
        register_class_and_supers(cb);
    vm::jit_link_classes_to(register_class);
    booted = true;
    return true;
}

int vm_host_resolve_calls;
bool vm_host_throw_thread_death;
std::vector<MethodBlock *> vm_host_frames_seen;

bool_t vm_host_counting_resolve(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned flags, bool_t b)
{
    vm_host_resolve_calls++;
    jit_last_frame *lf = EE2JITEE(ee)->last_frame;
    vm_host_frames_seen.push_back(
        lf != nullptr ? static_cast<MethodBlock *>(reinterpret_cast<jitframe *>(lf->jitf & ~(uintptr_t)1)->lastpc)
                      : nullptr);
    if (vm_host_throw_thread_death) {
        vm_host_throw_thread_death = false;
        vm::throw_new(ee, "java/lang/ThreadDeath", nullptr);
        return FALSE;
    }
    return vm_host_resolve(cb, idx, ee, flags, b);
}

VmHostCompilation::VmHostCompilation(MethodBlock *mb, bool pipeline, OPTlevelT level)
{
    if (pipeline)
        mb->xe.jit_data.CompiledCodeFlags = 0;
    minfo.mb = mb;
    minfo.wsid = jit_wmem_init(0, FALSE);
    minfo.maxstack = mb->maxstack;
    minfo.nlocals = mb->nlocals;
    initialize_method_unresolved_info(&unresolved);
    minfo.unresolved_info = &unresolved;
    crinfo._mb = mb;
    crinfo._opt_level = level;
    minfo._crinfo = &crinfo;
    minfo.miainfo = allocate_miainfo(&minfo, vm::main_ee);
    if (!pipeline)
        return;
    minfo.root = &minfo;
    minfo.wsid_local = jit_wmem_init(0, FALSE);
    minfo.wsid_localtbl = jit_wmem_init(0, FALSE);
    void *cc = nullptr;
    jit_code_mem_alloc(&cc, &minfo.m_block_list, sizeof(committed_code));
}

void vm_host_use_options(const char *options, MethodBlock *mb, CRinfoT *crinfo)
{
    jit_options_discard();
    if (options != nullptr && *options != '\0')
        setCompileOptions(options);
    activateOptions(mb->member.clazz->name, mb->member.name, mb->member.signature);
    crinfo->_compileOptionMask[0] = crinfo->_compileOptionMask[1] = 0;
    if (!optionsSet.compile)
        return;
    for (int i = 0; i < CR_SAVE_OPTIONS; i++)
        if (queryOption(crSaveOptions[i]))
            crinfo->_compileOptionMask[i / 32] |= 1u << (i % 32);
}

void vm_host_driver_setup(MethodBlock *mb, MinfoT *minfo, MIuresT *unresolved, CRinfoT *crinfo)
{
    mb->xe.jit_data.CompiledCodeFlags = 0;
    initialize_method_unresolved_info(unresolved);
    minfo->unresolved_info = unresolved;
    crinfo->_mb = mb;
    crinfo->_opt_level = OPTLEVEL_quick_optimization;
    minfo->_crinfo = crinfo;
    jit_preresolve_call_graph(mb, unresolved, crinfo, vm::main_ee);
    void *cc = nullptr;
    jit_code_mem_alloc(&cc, &minfo->m_block_list, sizeof(committed_code));
    MinfoT *mip = minfo;
    EXPECT_EQ(gencode_driver_setup(&mip, mb, nullptr, vm::main_ee), 0);
    minfo->dfa_attr = static_cast<DFA_ATTR_TYPE *>(jit_wmem_alloc(TRUE, minfo->wsid_dataflow, sizeof(DFA_ATTR_TYPE)));
    std::memset(minfo->dfa_attr, 0, sizeof(DFA_ATTR_TYPE));
}

void VmHostCompileState::enter(bool with_frame)
{
    std::memset(&rec, 0, sizeof rec);
    EE2JITEE(vm::main_ee)->privateInfo = &rec;
    framed = with_frame;
    if (with_frame) {
        jf.lastpc = nullptr;
        jlf = {nullptr, reinterpret_cast<uintptr_t>(&jf) | 1, 0, 0};
        EE2JITEE(vm::main_ee)->last_frame = &jlf;
    }
}

void VmHostCompileState::leave()
{
    EE2JITEE(vm::main_ee)->privateInfo = nullptr;
    if (framed)
        EE2JITEE(vm::main_ee)->last_frame = nullptr;
    jit_wmem_free_all();
}

ClassClass *vm_host_class(const char *name)
{
    ClassClass *cb = vm::find_class(vm::main_ee, name);
    if (cb == nullptr) {
        ADD_FAILURE() << "no class " << name << " "
                      << (vm::exception_pending(vm::main_ee) ? vm::object_class(vm::main_ee->exception)->name : "");
        vm::exception_clear(vm::main_ee);
        return nullptr;
    }
    if (!vm::link_class(vm::main_ee, cb)) {
        std::string why = vm::exception_pending(vm::main_ee) ? vm::object_class(vm::main_ee->exception)->name : "?";
        uint64_t text = 0;
        HObject *e = vm::main_ee->exception;
        uint32_t self[1] = {reinterpret_cast<uint32_t>(e)};
        vm::exception_clear(vm::main_ee);
        if (e != nullptr && vm::call_virtual(vm::main_ee, e, "getMessage", "()Ljava/lang/String;", self, &text) && text)
            why += ": " + vm::string_to_utf8(reinterpret_cast<HObject *>(uint32_t(text)));
        vm::exception_clear(vm::main_ee);
        ADD_FAILURE() << "class " << name << " does not link: " << why;
        return nullptr;
    }
    return cb;
}

MethodBlock *vm_host_method(ClassClass *cb, const char *name)
{
    for (int i = 0; cb != nullptr && i < cb->methods_count; i++)
        if (strcmp(cb->methods[i].member.name, name) == 0)
            return &cb->methods[i];
    ADD_FAILURE() << "no method " << (cb != nullptr ? cb->name : "?") << "." << name;
    return nullptr;
}

MethodBlock *vm_host_method(const char *cname, const char *name)
{
    ClassClass *cb = vm_host_class(cname);
    return cb != nullptr ? vm_host_method(cb, name) : nullptr;
}

int32_t vm_host_run_static(MethodBlock *mb, int32_t arg)
{
    uint32_t args[1] = {(uint32_t)arg};
    uint64_t result = 0;
    EXPECT_TRUE(vm::call_method(vm::main_ee, mb, args, &result));
    return (int32_t)result;
}
