// Neighbouring services of the encoder and the scheduler: work memory, pending patch fields
// moved by the scheduler and the start-up settings.
#include "gen_services.h"
#include "gen_native_code.h"
#include "inst_sched.h"
#include "gen_cs_int.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "gen_int_ops.h"
#include "jit_compile.h"
#include "jit_wmem.h"

// ---------------------------------------------------------------- work memory

// The method pool of the compilation (during the size pass the driver puts a throwaway pool in
// its place): what it hands out goes with the compilation's pools.
struct methodinformation* gen_method_info(INSTATTR* ia) { return ia->minfo; }

void* cg_wmem_alloc(INSTATTR* inst_attr, size_t size, int report) {
    MEM_CTR_ID_T pool = inst_attr->minfo != nullptr ? inst_attr->minfo->wsid : nullptr;
    void* p = jit_wmem_alloc(FALSE, pool, size);
    if (p == nullptr) {
        char what[48];
        std::snprintf(what, sizeof what, "out of work memory (%d)", report);
        gen_give_up(inst_attr, what);
        std::abort();   // only a test's give-up hook comes back; the compiler's leaves
    }
    return p;
}

// ---------------------------------------------------------------- patch fields

struct jmp_patch* register_jmp_patch(INSTATTR* inst_attr, int kind, CODEPTR field) {
    auto* p = static_cast<jmp_patch*>(cg_wmem_alloc(inst_attr, sizeof(jmp_patch)));
    p->kind = kind;
    p->field = field;
    p->next = inst_attr->md->jmp_patch_list;
    inst_attr->md->jmp_patch_list = p;
    return p;
}

void patch_cmp_jmp_code(INSTATTR* inst_attr, intptr_t key, CODEPTR end) {
    assert(is_EMIT_GENINST(inst_attr) && "is_EMIT_GENINST(inst_attr)");
    bool test_and_throw_patch = false, datatable_patch = false;
    for (jmp_patch* p = inst_attr->md->jmp_patch_list; p != nullptr; p = p->next) {
        if (reinterpret_cast<intptr_t>(p->field) != key) continue;
        if (p->kind == JMP_PATCH_SHORT) {
            p->field = end - 1;
            test_and_throw_patch = true;
        } else if (p->kind == JMP_PATCH_NEAR) {
            p->field = end - 4;
            test_and_throw_patch = true;
        } else {
            p->field = end - 4;
            datatable_patch = true;
        }
    }
    assert((datatable_patch || test_and_throw_patch) && "datatable_patch || test_and_throw_patch");
    assert(!(datatable_patch && test_and_throw_patch) && "!(datatable_patch && test_and_throw_patch)");
    (void)test_and_throw_patch;
    (void)datatable_patch;
}

