// Encoding throughput: instructions per second for a mix of moves, loads, stores,
// arithmetic, compares, jumps and x87 operations, as the code generator emits them:
// the size pass, the direct write pass and the write pass through the scheduler.
//
//   encoder_bench [seconds per measurement, default 1]
#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fake_vm.h"
#include "gen_cs_int.h"
#include "gen_native_code.h"
#include "inst_sched.h"
#include "jit_compile.h"
#include "jit_wmem.h"

namespace {

constexpr int32_t LD = MEM_FIELD, ST = MEM_FIELD | Mem_Write_OP, LOCAL = MEM_FRAME | MEM_LOCALVAR;

// One round of the mix; returns the number of operations asked for.
int mix(INSTATTR* a, int k) {
    gen_move_gr_mem(a, EAX, EBP, 0, 0, -8 - (k & 15) * 4, 4, LOCAL);
    gen_move_gr_mem(a, EDX, ECX, 0, 0, 8, 4, LD | MEM_CAN_TRAP);
    gen_arithmetic_gr_gr(a, gen_add, EAX, EDX);
    gen_arithmetic_gr_i4(a, gen_sub, EAX, k & 0xFF);
    gen_lea_gr_mm(a, ESI, EAX, EDX, 4, 12);
    gen_move_gr_i4(a, EBX, k & 1 ? 0 : k);
    gen_shift_gr_i4(a, gen_shl, EBX, 2);
    gen_cmp_gr_i4(a, EAX, k & 3);
    gen_setcc_gr(a, EDI, JMP_LT, SZ_BYTE);
    gen_move_mm_gr(a, ECX, EDX, 4, 8, EAX, 4, MEM_ARRAY | Mem_Write_OP);
    gen_mul_gr_i4(a, EDI, ESI, 10);
    gen_movezx_gr_xmm(a, EDX, ECX, 0, 0, 5, 1, LD);
    gen_arithmetic_gr_mm(a, gen_xor, EDX, EBP, 0, 0, -12, LOCAL);
    gen_move_mm_i4(a, EBP, 0, 0, -20, k, 4, LOCAL | Mem_Write_OP);
    gen_test_gr_gr(a, EDX, EDX, 4);
    gen_move_fr8_mm(a, 0, EBP, 0, 0, -32, LOCAL);
    gen_add_fr_fr(a, 0, 0, NO_POP);
    gen_move_mm_fr8(a, EBP, 0, 0, -32, 0, LOCAL | Mem_Write_OP, 1);
    gen_move_mm_gr(a, ECX, 0, 0, 12, EDI, 4, ST);
    return 19;
}

struct Result {
    double seconds;
    long long ops;
};

template <class Round>
Result measure(double seconds, Round round) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    long long ops = 0;
    double elapsed = 0;
    do {
        for (int i = 0; i < 1000; i++) ops += round(i);
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < seconds);
    return {elapsed, ops};
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    const size_t code_size = 1 << 20;
    auto* code = static_cast<unsigned char*>(
        mmap(nullptr, code_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (code == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    unsigned char scratch[64];
    instgenattribute_md md{};
    INSTATTR ia{};
    ia.md = &md;
    ia.curr_int_reg_status.in_use = 0x7F;
    ia.hw_fp_stack_top = 1;
    md.code_area_top = code;
    md.current_sp_offset = -64;
    lumora_processor_type = 4;

    std::printf("encoder throughput (operations of the scheduling-aware layer per second)\n");

    ia.pass = 1;
    ia.status = IS_NO_SCHEDULING;
    ia.ccp = scratch;
    Result r = measure(seconds, [&](int k) { return mix(&ia, k); });
    std::printf("  size pass            %12.0f ops/s\n", r.ops / r.seconds);

    ia.pass = 2;
    ia.ccp = code;
    r = measure(seconds, [&](int k) {
        if (ia.ccp > code + code_size - 4096) ia.ccp = code;
        return mix(&ia, k);
    });
    std::printf("  write pass, direct   %12.0f ops/s\n", r.ops / r.seconds);

    // The scheduler's control records come from the method pool.
    fake_vm_install();
    fake_vm_start_compiler();
    MinfoT minfo{};
    minfo.wsid = jit_wmem_init(0, FALSE);
    for (int type : {3, 4, 5}) {
        lumora_processor_type = type;
        ia.cs_ctrl = nullptr;
        ia.minfo = &minfo;
        if (cs_method_initialize(&ia) != 0) return 1;
        ia.minfo = nullptr;   // without a method record nothing else is recorded
        ia.ccp = code;
        ia.status = IS_CS_SCOPE;
        cs_bb_initialize(&ia, ia.ccp);
        r = measure(seconds, [&](int k) {
            int n = mix(&ia, k);
            if ((k & 7) == 7) {      // a block end every few rounds
                ia.status &= ~IS_CS_SCOPE;
                ia.ccp = cs_bb_finalize(&ia);
                if (ia.ccp > code + code_size - 4096) ia.ccp = code;
                ia.status |= IS_CS_SCOPE;
                cs_bb_initialize(&ia, ia.ccp);
            }
            return n;
        });
        ia.status &= ~IS_CS_SCOPE;
        cs_bb_finalize(&ia);
        std::printf("  write pass, scheduled (processor type %d) %12.0f ops/s\n", type, r.ops / r.seconds);
    }
    munmap(code, code_size);
    return 0;
}
