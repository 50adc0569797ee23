// Methods that run a precompiled body instead of compiled code: the installer of each body
// (copies its template into the code area and completes it for this virtual machine and this
// processor), the installation into the method block with the body's committed-code record and
// stack-pointer table, and the profiler report of the profiled bodies.
#include <cassert>
#include <cstdint>
#include <cstring>

#include "committed_code.h"
#include "jit_compile.h"
#include "jit_execenv.h"
#include "jit_mem.h"
#include "jit_runtime.h"

// The templates (method_replace_bodies.S).
extern "C" {
extern const uint8_t jit_random_next_top[], jit_random_next_entry[], jit_random_next_end[];
extern const uint8_t jit_random_next_seed_lo[], jit_random_next_seed_hi[], jit_random_next_seed_cx[];
extern const uint8_t jit_random_next_lock[];
extern const int32_t jit_random_next_spo[], jit_random_next_spo_end[];
extern const uint8_t jit_random_next_p_top[], jit_random_next_p_entry[], jit_random_next_p_end[];
extern const uint8_t jit_random_next_p_seed_lo[], jit_random_next_p_seed_hi[], jit_random_next_p_seed_cx[];
extern const uint8_t jit_random_next_p_lock[], jit_random_next_p_mb[], jit_random_next_p_hook[];
extern const int32_t jit_random_next_p_spo[], jit_random_next_p_spo_end[];
__attribute__((visibility("hidden"))) void jit_replaced_entry_thunk(void);
__attribute__((visibility("hidden"))) void jit_replaced_method_entered(HObject *o, MethodBlock *mb, void *ra_slot);
}

namespace {

// One copied template: its code, then its stack-pointer table (entries of two words).
struct body_copy {
    uint8_t *top;
    uint8_t *entry;
    uint8_t *end;
    int n_spo;
};

void put32(uint8_t *field_end, uint32_t v)
{
    std::memcpy(field_end - 4, &v, 4);
}

uint8_t *copy_template(const uint8_t *top, const uint8_t *end, const int32_t *spo, const int32_t *spo_end,
                       int *n_spo)
{
    size_t code = (size_t)(end - top);
    size_t room = (code + 3) & ~(size_t)3;
    size_t table = (size_t)((const char *)spo_end - (const char *)spo);
    uint8_t *p = static_cast<uint8_t *>(jit_mem_alloc(room + table, RtLib));
    if (p == nullptr)
        return nullptr;
    std::memcpy(p, top, code);
    std::memset(p + code, 0xCC, room - code);
    // The table lies right behind the code's end (create_sp_offset_info_for_replaced_method).
    std::memcpy(p + room, spo, table);
    *n_spo = (int)(table / 8);
    return p;
}

// The offset of the long instance field `seed` from the object's start; -1 when the class has
// no such field (then the body does not fit the class and the method is compiled as usual).
int32_t seed_displacement(ClassClass *cb)
{
    for (int i = 0; i < cb->fields_count; i++) {
        const FieldBlock &fb = cb->fields[i];
        if ((fb.access & ACC_STATIC) == 0 && std::strcmp(fb.name, "seed") == 0 &&
            std::strcmp(fb.signature, "J") == 0)
            return OBJ_HEADER_SIZE + (int32_t)fb.offset;
    }
    return -1;
}

bool_t profiler_reports_builtins(void)
{
    return (jit_jvmpi_internal_flags & 8u) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Installation

void create_sp_offset_info_for_replaced_method(MinfoT *minfo, void *code_top, void *code_end,
                                               int sp_offset_table_num)
{
    (void)code_top;
    jit_ee_tmp_ext_t *rec = jit_tmp_ext(lumora_EE());
    assert(rec != nullptr && sp_offset_table_num > 0);
    void *mem = nullptr;
    jit_code_mem_alloc(&mem, &minfo->m_block_list, sizeof(method_sp_offset_info));
    method_sp_offset_info *info = static_cast<method_sp_offset_info *>(mem);
    if (info != nullptr) {
        // The body's own entries follow its code: a code offset and a word count, 4 bytes each.
        info->info.offset_type.code = 4;
        info->info.offset_type.sp = 4;
        info->info.dummy = sp_offset_table_num - 1;
        uintptr_t table = ((uintptr_t)code_end + 3) & ~(uintptr_t)3;
        info->info.sp_offset_table = reinterpret_cast<void *>(table);
        info->bcpos_info = nullptr;
    }
    rec->spo_info = info;
    rec->init_spo = 0;
}

void lumora_replace_a_method(MethodBlock *mb, void *code_top, void *code_end, void *code_entry, void *code_top_jvmpi,
                             void *code_end_jvmpi, void *code_entry_jvmpi, int sp_offset_table_num,
                             int ebp_saved_offset)
{
    if (mb->member.access & ACC_MACHINE_COMPILED)
        return;
    if (profiler_reports_builtins()) {
        code_top = code_top_jvmpi;
        code_end = code_end_jvmpi;
        code_entry = code_entry_jvmpi;
    }
    ExecEnv *ee = lumora_EE();
    JITEE *jee = EE2JITEE(ee);
    jit_ee_tmp_ext_t rec;
    std::memset(&rec, 0, sizeof rec);
    rec.save = jee->privateInfo;
    rec.compiled_mb = mb;
    rec.code_start = code_top;
    rec.code_end = code_end;
    rec.mb_compcode = code_entry;
    jee->privateInfo = &rec;

    MinfoT minfo;
    std::memset(&minfo, 0, sizeof minfo);
    minfo.mb = mb;
    void *ccp = nullptr;
    jit_code_mem_alloc(&ccp, &minfo.m_block_list, sizeof(committed_code));
    assert(ccp != nullptr && "the code area has no room for a committed-code record");
    if (ccp == nullptr) {
        jee->privateInfo = rec.save;
        return;
    }
    committed_code *cc = static_cast<committed_code *>(ccp);
    std::memset(cc, 0, sizeof *cc);
    minfo.cc = cc;
    create_sp_offset_info_for_replaced_method(&minfo, code_top, code_end, sp_offset_table_num);
    if (ebp_saved_offset != 0)
        rec.csr_info = ((uint32_t)ebp_saved_offset & 0xFFFFFFu) | (0x10u << 24);
    register_committed_code(cc, &minfo, code_top, code_end, nullptr, nullptr, nullptr);

    mb->xe.jit_data.CompiledCodeFlags |= CCF_BUILTIN;
    mb->xe.jit_data.CompiledCode = code_entry;
    // Called from the interpreter the body is entered through the glue at its top, by the
    // invoker of every compiled method.
    mb->invoker = jit_invokeCompiledEntryMethod;
    __atomic_or_fetch(&mb->member.access, (uint16_t)ACC_MACHINE_COMPILED, __ATOMIC_RELEASE);
    jee->privateInfo = rec.save;
}

void lumora_jvmpi_builtin_entry(ExecEnv *ee, HObject *obj, MethodBlock *mb)
{
    (void)ee;
    jvmpi_info_t *pi = lumora_jvmpi_info != nullptr ? lumora_jvmpi_info() : nullptr;
    if (pi == nullptr || lumora_jvmpi_generic_event == nullptr)
        return;
    int type = (pi->varden_flags & (1u << 9)) ? 2009 : (pi->varden_flags & (1u << 10)) ? 2010 : 0;
    if (type == 0)
        return;
    if (mb->member.access & ACC_STATIC)
        obj = nullptr;
    lumora_jvmpi_generic_event(type, mb, obj, 2);
}

void jit_replaced_method_entered(HObject *o, MethodBlock *mb, void *ra_slot)
{
    ExecEnv *ee = lumora_EE();
    // The body is a compiled frame: a walk from the profiler finds it and its callers.
    jit_last_frame link;
    jit_push_compiled_caller(ee, &link, ra_slot);
    lumora_jvmpi_builtin_entry(ee, o, mb);
    jit_pop_compiled_caller(ee, &link);
}

// ---------------------------------------------------------------------------------------
// The bodies

void _lumora_java_util_Random_next_I_2_init(MethodBlock *mb)
{
    int32_t seed = seed_displacement(mb->member.clazz);
    if (seed < 0)
        return;
    int n = 0, n_p = 0;
    uint8_t *a = copy_template(jit_random_next_top, jit_random_next_end, jit_random_next_spo,
                               jit_random_next_spo_end, &n);
    uint8_t *b = copy_template(jit_random_next_p_top, jit_random_next_p_end, jit_random_next_p_spo,
                               jit_random_next_p_spo_end, &n_p);
    if (a == nullptr || b == nullptr) {
        if (a != nullptr)
            jit_mem_free(a);
        if (b != nullptr)
            jit_mem_free(b);
        return;
    }
    auto at = [](uint8_t *copy, const uint8_t *top, const uint8_t *label) { return copy + (label - top); };
    const uint8_t *tops[2] = {jit_random_next_top, jit_random_next_p_top};
    uint8_t *copies[2] = {a, b};
    const uint8_t *lo[2] = {jit_random_next_seed_lo, jit_random_next_p_seed_lo};
    const uint8_t *hi[2] = {jit_random_next_seed_hi, jit_random_next_p_seed_hi};
    const uint8_t *cx[2] = {jit_random_next_seed_cx, jit_random_next_p_seed_cx};
    const uint8_t *lock[2] = {jit_random_next_lock, jit_random_next_p_lock};
    for (int i = 0; i < 2; i++) {
        put32(at(copies[i], tops[i], lo[i]), (uint32_t)seed);
        put32(at(copies[i], tops[i], hi[i]), (uint32_t)seed + 4);
        put32(at(copies[i], tops[i], cx[i]), (uint32_t)seed);
        if (lumora_processor_num > 1)
            *at(copies[i], tops[i], lock[i]) = 0xF0;
    }
    put32(at(b, jit_random_next_p_top, jit_random_next_p_mb), (uint32_t)(uintptr_t)mb);
    put32(at(b, jit_random_next_p_top, jit_random_next_p_hook), (uint32_t)(uintptr_t)&jit_replaced_entry_thunk);
    uint8_t *entry_a = at(a, jit_random_next_top, jit_random_next_entry);
    uint8_t *entry_b = at(b, jit_random_next_p_top, jit_random_next_p_entry);
    lumora_replace_a_method(mb, a, a + (jit_random_next_end - jit_random_next_top), entry_a, b,
                            b + (jit_random_next_p_end - jit_random_next_p_top), entry_b,
                            profiler_reports_builtins() ? n_p : n, 0);
    // The copy the method does not run is not kept.
    void *installed = mb->xe.jit_data.CompiledCode;
    if (installed != entry_a)
        jit_mem_free(a);
    if (installed != entry_b)
        jit_mem_free(b);
}
