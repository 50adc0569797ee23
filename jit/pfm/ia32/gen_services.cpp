// Neighbouring services of the encoder and the scheduler: pending patch fields moved by
// the scheduler and the start-up settings.
// Definitions marked weak give way to those of the subsystems that own them.
#include "gen_services.h"
#include "gen_native_code.h"
#include "inst_sched.h"
#include "gen_cs_int.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#define CG_WEAK __attribute__((weak))

// ---------------------------------------------------------------- work memory
namespace {
std::mutex wmem_lock;
std::vector<void*>& wmem_blocks() {
    static std::vector<void*> blocks;
    return blocks;
}
}  // namespace

// Until the compilation's work pools serve the code generator, pieces come from the
// heap and live as long as the process (compilations run one at a time).
CG_WEAK void* cg_wmem_alloc(INSTATTR* inst_attr, size_t size) {
    (void)inst_attr;
    void* p = std::calloc(1, (size + 3) & ~size_t(3));
    if (p != nullptr) {
        std::lock_guard<std::mutex> g(wmem_lock);
        wmem_blocks().push_back(p);
    }
    return p;
}

// ---------------------------------------------------------------- patch fields

struct jmp_patch* register_jmp_patch(INSTATTR* inst_attr, int kind, CODEPTR field) {
    auto* p = static_cast<jmp_patch*>(cg_wmem_alloc(inst_attr, sizeof(jmp_patch)));
    if (p == nullptr) {
        std::fprintf(stderr, "JIT GENCODE: Out of Memory (3)\n");
        std::exit(-1);
    }
    p->kind = kind;
    p->field = field;
    p->next = inst_attr->md->jmp_patch_list;
    inst_attr->md->jmp_patch_list = p;
    return p;
}

CG_WEAK void patch_cmp_jmp_code(INSTATTR* inst_attr, intptr_t key, CODEPTR end) {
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

