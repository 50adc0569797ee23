// A straight-line sequence of arithmetic and memory instructions, emitted through the
// scheduling-aware layer once directly and once through the scheduler for every
// processor type, runs and computes the same results as the same steps in C++.
#include "encoder_test_support.h"

#include <random>

using namespace enc_test;

namespace {

constexpr int32_t LD = MEM_FIELD;
constexpr int32_t ST = MEM_FIELD | Mem_Write_OP;
constexpr int32_t SLOT = MEM_FRAME | Mem_Write_OP;

typedef int32_t (*Fn)(int32_t* p);

// int32_t f(int32_t* p): reads p[0..2] and p[6], writes p[3..11], returns p[7].
void emit_body(INSTATTR* a) {
    gen_move_gr_mem(a, EAX, ECX, 0, 0, 0, 4, LD);
    gen_move_gr_mem(a, EDX, ECX, 0, 0, 4, 4, LD);
    gen_move_gr_mem(a, EBX, ECX, 0, 0, 8, 4, LD);
    gen_lea_gr_mm(a, ESI, EAX, EDX, 2, 3);
    gen_mul_gr_i4(a, EDI, EBX, 7);
    gen_arithmetic_gr_gr(a, gen_add, ESI, EDI);
    gen_move_mm_gr(a, ECX, 0, 0, 12, ESI, 4, ST);
    gen_arithmetic_gr_gr(a, gen_sub, EAX, EDX);
    gen_arithmetic_gr_gr(a, gen_xor, EAX, EBX);
    gen_shift_gr_i4(a, gen_shl, EDX, 3);
    gen_arithmetic_gr_gr(a, gen_add, EAX, EDX);
    gen_move_gr_mem(a, EDI, ECX, 0, 0, 12, 4, LD);
    gen_arithmetic_gr_gr(a, gen_add, EAX, EDI);
    gen_move_mm_gr(a, ECX, 0, 0, 16, EAX, 4, ST);
    gen_neg_gr(a, EBX);
    gen_cmp_gr_gr(a, EAX, EBX);
    gen_setcc_gr(a, EDX, JMP_GT, SZ_BYTE);
    gen_arithmetic_gr_i4(a, gen_and, EDX, 0xFF);
    gen_move_mm_gr(a, ECX, 0, 0, 20, EDX, 4, ST);
    gen_mul_gr_gr(a, EAX, EBX);
    gen_movesx_gr_xmm(a, EDX, ECX, 0, 0, 24, 1, LD);
    gen_arithmetic_gr_gr(a, gen_add, EAX, EDX);
    gen_move_mm_i4(a, ECX, 0, 0, 28, 0x1234, 4, ST);
    gen_arithmetic_xmm_gr(a, gen_add, ECX, 0, 0, 28, EAX, 4, ST);
    gen_arithmetic_gr_mm(a, gen_sub, ESI, ECX, 0, 0, 0, LD);
    gen_move_mm_gr(a, ECX, 0, 0, 32, ESI, 4, ST);
    gen_push(a, EAX, -16, SLOT);
    gen_pop(a, EDI, -16, MEM_FRAME);
    gen_move_gr_gr(a, EAX, ESI);
    gen_cdq(a);
    gen_move_gr_i4(a, EBX, 7);
    gen_div_gr(a, EBX);
    gen_move_mm_gr(a, ECX, 0, 0, 36, EAX, 4, ST);
    gen_move_mm_gr(a, ECX, 0, 0, 40, EDX, 4, ST);
    gen_arithmetic_gr_i4_for_cc(a, gen_add, EDI, 0x7FFFFFFF);
    gen_arithmetic_gr_i4(a, gen_adc, EDX, 0);
    gen_move_mm_gr(a, ECX, 0, 0, 44, EDX, 4, ST);
    gen_move_gr_i4(a, EDX, 0);
    gen_arithmetic_gr_i4(a, gen_or, EDX, 0);
    gen_arithmetic_gr_i4(a, gen_sub, EDX, -5);
    gen_move_mm_gr(a, ECX, 0, 0, 48, EDX, 4, ST);
    gen_move_gr_mem(a, EAX, ECX, 0, 0, 28, 4, LD);
}

int32_t model(int32_t* p) {
    uint32_t a = p[0], b = p[1], c = p[2];
    uint32_t s = a + 2 * b + 3, t = 7 * c;
    s += t;
    p[3] = s;
    a -= b;
    a ^= c;
    b <<= 3;
    a += b;
    a += static_cast<uint32_t>(p[3]);
    p[4] = a;
    c = 0 - c;
    p[5] = static_cast<int32_t>(a) > static_cast<int32_t>(c);
    a *= c;
    a += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(p[6] & 0xFF)));
    p[7] = 0x1234;
    p[7] = static_cast<int32_t>(static_cast<uint32_t>(p[7]) + a);
    s -= static_cast<uint32_t>(p[0]);
    p[8] = s;
    uint32_t edi = a;
    p[9] = static_cast<int32_t>(s) / 7;
    p[10] = static_cast<int32_t>(s) % 7;
    uint32_t carry = (static_cast<uint64_t>(edi) + 0x7FFFFFFFu) >> 32;
    p[11] = static_cast<int32_t>(static_cast<uint32_t>(p[10]) + carry);
    p[12] = 5;
    return p[7];
}

// push ebx/esi/edi; mov ecx,[esp+16]; body; pop; ret.
std::vector<uint8_t> build(Emission& e, bool scheduled) {
    e.write_pass();
    e.md.current_sp_offset = 0;
    e.ia.curr_int_reg_status.in_use = 0x7F;       // every register is taken: no split forms
    _gen_push(&e.ia, EBX);
    _gen_push(&e.ia, ESI);
    _gen_push(&e.ia, EDI);
    _gen_move_gr_mem(&e.ia, ECX, ESP, 0, 0, 16, 4, no_override);
    if (scheduled) {
        if (e.ia.cs_ctrl == nullptr) e.start_scheduler();
        e.ia.status = IS_CS_SCOPE;
        cs_bb_initialize(&e.ia, e.ia.ccp);
    }
    emit_body(&e.ia);
    e.finish();
    _gen_pop(&e.ia, EDI);
    _gen_pop(&e.ia, ESI);
    _gen_pop(&e.ia, EBX);
    _gen_ret(&e.ia);
    EXPECT_EQ(e.md.current_sp_offset, 0);
    return e.bytes();
}

TEST(ScheduledExecution, SameResultsScheduledAndUnscheduled) {
    std::mt19937 rng(12345);
    for (int type : {2, 3, 4, 5}) {
        ProcessorType pt(type);
        Emission plain, sched;
        auto pb = build(plain, false);
        auto sb = build(sched, true);
        EXPECT_EQ(pb.size(), sb.size()) << "type " << type;
        EXPECT_NE(pb, sb) << "type " << type << ": the scheduler kept the program order";
        Fn fp = reinterpret_cast<Fn>(plain.code);
        Fn fs = reinterpret_cast<Fn>(sched.code);
        for (int round = 0; round < 50; round++) {
            int32_t in[13] = {};
            for (int i : {0, 1, 2, 6}) in[i] = static_cast<int32_t>(rng());
            if (round == 0) {
                in[0] = INT32_MIN;
                in[1] = -1;
                in[2] = INT32_MAX;
                in[6] = 0x80;
            }
            int32_t want[13], got_p[13], got_s[13];
            std::memcpy(want, in, sizeof in);
            std::memcpy(got_p, in, sizeof in);
            std::memcpy(got_s, in, sizeof in);
            int32_t rw = model(want);
            int32_t rp = fp(got_p);
            int32_t rs = fs(got_s);
            EXPECT_EQ(rp, rw) << "type " << type << " round " << round;
            EXPECT_EQ(rs, rw) << "type " << type << " round " << round;
            for (int i = 0; i < 13; i++) {
                EXPECT_EQ(got_p[i], want[i]) << "unscheduled, type " << type << " word " << i;
                EXPECT_EQ(got_s[i], want[i]) << "scheduled, type " << type << " word " << i;
            }
        }
    }
}

// The size pass of the same sequence counts at least what the write pass writes, with
// and without the scheduler.
TEST(ScheduledExecution, SizePassBoundsWritePass) {
    for (int type : {2, 3, 4, 5}) {
        ProcessorType pt(type);
        Emission e;
        e.size_pass();
        e.md.current_sp_offset = -12;
        e.ia.curr_int_reg_status.in_use = 0x10;   // a free register: reserve and split forms possible
        emit_body(&e.ia);
        uint32_t counted = e.ia.native_code_size;
        for (bool scheduled : {false, true}) {
            Emission w;
            w.md.current_sp_offset = -12;
            w.ia.curr_int_reg_status.in_use = 0x10;
            if (scheduled) w.scheduled_pass();
            emit_body(&w.ia);
            w.finish();
            EXPECT_LE(w.bytes().size(), counted) << "type " << type << (scheduled ? " scheduled" : "");
        }
    }
}

}  // namespace
