// Encoder bookkeeping: used-register mask, stack-pointer offset and its table, jumps
// and calls that depend on the code address, padding and alignment.
#include "encoder_test_support.h"

using namespace enc_test;

namespace {

TEST(EncoderUsedRegs, RecordsOperandsButNotDigitsOrFlaggedRegisters) {
    struct Case {
        const char* what;
        std::function<void(INSTATTR*)> emit;
        uint8_t used;
    };
    const Case cases[] = {
        {"base, index and reg field", [](INSTATTR* a) { _gen_move_gr_mem(a, EAX, ECX, EDX, 4, 8, 4, no_override); }, 0x07},
        {"flagged base", [](INSTATTR* a) { _gen_move_gr_mem(a, EAX, static_cast<int>(ECX) | NO_RECORD_REG, 0, 0, 8, 4, no_override); }, 0x01},
        {"flagged register", [](INSTATTR* a) { _gen_move_gr_gr(a, static_cast<int>(EDI) | NO_RECORD_REG, ESI); }, 0x20},
        {"/digit of a store", [](INSTATTR* a) { _gen_move_mm_i4(a, EBX, 0, 0, 4, 1, 4); }, 0x08},
        {"/digit of a shift", [](INSTATTR* a) { _gen_SHIFT_gr_i4(a, gen_shl, EBP, 3); }, 0x10},
        {"ESP base", [](INSTATTR* a) { _gen_move_gr_mem(a, EDX, ESP, 0, 0, 4, 4, no_override); }, 0x82},
        {"high byte owner", [](INSTATTR* a) { _gen_setcc_gr(a, EBX, JMP_EQ, SZ_BYTEH); }, 0x08},
        {"byte pair AH, BH", [](INSTATTR* a) { _gen_ARITHMETIC_xgr_xgr(a, gen_cmp, AH, BH, 1); }, 0x09},
        {"push and pop", [](INSTATTR* a) { _gen_push(a, ESI); _gen_pop(a, EDI); }, 0x60},
        {"absolute address", [](INSTATTR* a) { _gen_move_mem_gr(a, 0, 0, 0, 0x1000, EAX, 4, no_override); }, 0x01},
        {"x87 memory operand", [](INSTATTR* a) { _gen_move_fr_mm(a, EBP, ECX, 4, 0); }, 0x14},
    };
    for (const Case& c : cases) {
        Emission e;
        c.emit(&e.ia);
        EXPECT_EQ(e.md.used_regs, c.used) << c.what;
        e.size_pass();
        c.emit(&e.ia);
        EXPECT_EQ(e.md.used_regs, c.used) << c.what << " (size pass)";
    }
}

// A method record: the encoder tests that the pointer is set, the sp table takes its records
// from the method pool.
struct methodinformation* some_minfo() { return pool_minfo(); }

TEST(EncoderStackPointer, FollowsPushesPopsAndEspArithmetic) {
    Emission e;
    e.md.current_sp_offset = 0;
    e.ia.minfo = some_minfo();
    struct Step {
        std::function<int(INSTATTR*)> emit;
        int16_t offset;
        bool recorded;
    };
    const Step steps[] = {
        {[](INSTATTR* a) { return _gen_push(a, EBP); }, -4, true},
        {[](INSTATTR* a) { return _gen_push_imm(a, 127); }, -8, true},
        {[](INSTATTR* a) { return _gen_push_imm(a, 0x12345); }, -12, true},
        {[](INSTATTR* a) { return _gen_push_mem(a, EBX, 16, no_override); }, -16, true},
        {[](INSTATTR* a) { return _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, 20, 4); }, -36, true},
        {[](INSTATTR* a) { return _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 8, 4); }, -28, true},
        {[](INSTATTR* a) { return _gen_ARITHMETIC_xgr_i4(a, gen_add2, ESP, 4, 4); }, -24, true},
        {[](INSTATTR* a) { return _gen_ARITHMETIC_xgr_i4(a, gen_sub2, ESP, 4, 4); }, -28, true},
        {[](INSTATTR* a) { return _gen_pop(a, ECX); }, -24, true},
        {[](INSTATTR* a) { return _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 1, 4); }, -24, false},  // inc esp: not tracked
        {[](INSTATTR* a) { return _gen_push_ee(a, EAX); }, -28, true},
        {[](INSTATTR* a) { return _gen_move_gr_gr(a, EAX, ESP); }, -28, false},
        {[](INSTATTR* a) { return _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 28, 4); }, 0, true},
    };
    std::vector<std::pair<int32_t, int32_t>> expected;   // (code offset, sp offset)
    for (const Step& s : steps) {
        s.emit(&e.ia);
        EXPECT_EQ(e.md.current_sp_offset, s.offset);
        if (s.recorded) expected.push_back({static_cast<int32_t>(e.ia.ccp - e.code), s.offset});
    }
    std::vector<std::pair<int32_t, int32_t>> got;
    for (sp_table* t = e.md.sp_table_list; t != nullptr; t = t->next) got.insert(got.begin(), {t->code_offset, t->sp_offset});
    EXPECT_EQ(got, expected);
}

TEST(EncoderStackPointer, NoRecordsInSizePassOrWithoutMethod) {
    Emission e;
    e.md.current_sp_offset = 0;
    _gen_push(&e.ia, EAX);                 // write pass, no method record
    EXPECT_EQ(e.md.sp_table_list, nullptr);
    e.size_pass();
    e.ia.minfo = some_minfo();
    _gen_push(&e.ia, EAX);
    _gen_ARITHMETIC_xgr_i4(&e.ia, gen_sub, ESP, 64, 4);
    EXPECT_EQ(e.md.current_sp_offset, -72);
    EXPECT_EQ(e.md.sp_table_list, nullptr);
}

TEST(EncoderStackPointerDeathTest, OffsetAboveFourStops) {
    Emission e;
    e.md.current_sp_offset = 4;
    EXPECT_DEATH(_gen_pop(&e.ia, EAX), "current_sp_offset");
}

TEST(EncoderJumps, ShortLongAndPlaceholderForms) {
    Emission e;
    // A long jump to a known target close by is written in its short form.
    e.write_pass(200);
    _gen_jmpcc(&e.ia, JMP_UNCOND, e.code + 200 - 100, JMP_LONG);
    EXPECT_EQ(hex(e.bytes(200)), "EB 9A");
    e.write_pass(200);
    _gen_jmpcc(&e.ia, JMP_LE, e.code + 202 + 127, JMP_LONG);
    EXPECT_EQ(hex(e.bytes(200)), "7E 7F");
    e.write_pass(200);
    _gen_jmpcc(&e.ia, JMP_UNCOND, e.code + 202 + 128, JMP_LONG);
    EXPECT_EQ(hex(e.bytes(200)), "E9 7D 00 00 00");
    e.write_pass(200);
    _gen_jmpcc(&e.ia, JMP_GT, e.code + 202 + 128, JMP_LONG);
    EXPECT_EQ(hex(e.bytes(200)), "0F 8F 7C 00 00 00");
    e.write_pass(200);
    _gen_jmpcc(&e.ia, JMP_EQ, e.code + 200 - 1000, JMP_LONG);
    EXPECT_EQ(hex(e.bytes(200)), "0F 84 12 FC FF FF");
    e.write_pass(200);
    _gen_jmpcc(&e.ia, JMP_EQ, e.code + 210, JMP_FORCE_LONG);
    EXPECT_EQ(hex(e.bytes(200)), "0F 84 04 00 00 00");
    e.write_pass(200);
    _gen_jmpcc(&e.ia, JMP_NPARITY, e.code + 190, JMP_SHORT);
    EXPECT_EQ(hex(e.bytes(200)), "7B F4");
    e.write_pass(200);
    _gen_jmpcc(&e.ia, JMP_AE, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_LONG);
    EXPECT_EQ(hex(e.bytes(200)), "0F 83 BE BA FE CA");

    // The size pass counts the long form whatever the write pass will choose.
    e.size_pass();
    EXPECT_EQ(_gen_jmpcc(&e.ia, JMP_UNCOND, e.code, JMP_LONG), 5);
    EXPECT_EQ(_gen_jmpcc(&e.ia, JMP_NE, e.code, JMP_LONG), 6);
    EXPECT_EQ(_gen_jmpcc(&e.ia, JMP_NE, e.code, JMP_FORCE_LONG), 6);
    EXPECT_EQ(_gen_jmpcc(&e.ia, JMP_NE, e.code, JMP_SHORT), 2);
    EXPECT_EQ(e.ia.native_code_size, 19u);
}

TEST(EncoderJumps, EveryConditionHasItsOpcodes) {
    const struct {
        int cond;
        const char* mnemonic;
    } conds[] = {{JMP_EQ, "je"},  {JMP_NE, "jne"}, {JMP_LT, "jl"},  {JMP_LE, "jle"}, {JMP_GT, "jg"},
                 {JMP_GE, "jge"}, {JMP_AB, "ja"},  {JMP_AE, "jae"}, {JMP_BL, "jb"},  {JMP_BE, "jbe"},
                 {JMP_C, "jb"},   {JMP_NC, "jae"}, {JMP_SIGN, "js"}, {JMP_NSIGN, "jns"}, {JMP_PARITY, "jp"},
                 {JMP_NPARITY, "jnp"}, {JMP_O, "jo"}, {JMP_NO, "jno"}};
    // One blob: per condition a short and a near jump (to fixed offsets), then for the
    // conditions that have them a cmov and a setcc.
    Emission e;
    std::vector<std::string> want;
    char target[16];
    for (auto& c : conds) {
        _gen_jmpcc(&e.ia, c.cond, e.code + 0x40000, JMP_LONG);
        want.push_back(std::string(c.mnemonic) + " 0x40000");
        CODEPTR t = e.ia.ccp + 2 + 0x10;
        _gen_jmpcc(&e.ia, c.cond, t, JMP_SHORT);
        std::snprintf(target, sizeof target, " 0x%x", static_cast<unsigned>(t - e.code));
        want.push_back(c.mnemonic + std::string(target));
        if (c.cond <= JMP_NSIGN) {
            _gen_cmove_gr_gr(&e.ia, c.cond, EAX, ECX);
            _gen_setcc_gr(&e.ia, EDX, c.cond, SZ_BYTE);
            want.push_back("cmov" + std::string(c.mnemonic + 1) + " eax,ecx");
            want.push_back("set" + std::string(c.mnemonic + 1) + " dl");
        }
    }
    auto b = e.bytes();
    auto lines = objdump(b.data(), b.size());
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(lines[i].text, want[i]) << i;
}

TEST(EncoderCalls, HelperTableAndDirectTargets) {
    Emission e;
    _GET_DECODE_TABLE_BASE()[14] = reinterpret_cast<uint32_t>(e.code) + 0x1000;
    e.write_pass(0x10);
    EXPECT_EQ(_gen_call(&e.ia, 14), 5);
    EXPECT_EQ(hex(e.bytes(0x10)), "E8 EB 0F 00 00");   // 0x1000 - (0x10 + 5)
    e.write_pass(0x20);
    _gen_call_(&e.ia, e.code, nullptr);
    EXPECT_EQ(hex(e.bytes(0x20)), "E8 DB FF FF FF");
    _GET_DECODE_TABLE_BASE()[14] = 0;
}

TEST(EncoderTables, ControlWordsAndFloatConstants) {
    const uint16_t* cw = _GET_FCONTROL_WORD_BASE();
    EXPECT_EQ(cw[0], 0x027F);
    EXPECT_EQ(cw[1], 0x0E7F);
    EXPECT_EQ(cw[2], 0x007F);
    EXPECT_EQ(cw[3], 0x0C7F);
    Emission e;
    _gen_fldcw_mm(&e.ia, 4);
    uint32_t addr = reinterpret_cast<uint32_t>(cw) + 4;
    std::vector<uint8_t> want = {0xD9, 0x2D, uint8_t(addr), uint8_t(addr >> 8), uint8_t(addr >> 16), uint8_t(addr >> 24)};
    EXPECT_EQ(e.bytes(), want);
    const char* fc = reinterpret_cast<const char*>(_GET_FCONST_BASE());
    float f[3];
    double d[2];
    std::memcpy(f, fc, 12);
    std::memcpy(d, fc + 12, 16);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 1.0f);
    EXPECT_EQ(f[2], 2.0f);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 1.0);
}

TEST(EncoderPadding, AlignmentAndCacheLineSplits) {
    Emission e;
    e.write_pass(4);
    _make_code_align(&e.ia, 0, 16);
    EXPECT_EQ(hex(e.bytes(4)), "8D 80 00 00 00 00 8D 80 00 00 00 00");
    e.write_pass(16);
    _make_code_align(&e.ia, 0, 16);
    EXPECT_TRUE(e.bytes(16).empty());
    e.write_pass(16);
    _make_code_align(&e.ia, 3, 16);            // a field 3 bytes into the next instruction
    EXPECT_EQ(e.bytes(16).size(), 13u);
    EXPECT_EQ((reinterpret_cast<uintptr_t>(e.ia.ccp) + 3) % 16, 0u);
    e.write_pass(64 + 28);
    _prevent_DCU_splits_nbytes(&e.ia, 1, 4);
    EXPECT_EQ(hex(e.bytes(64 + 28)), "8D 24 24");
    e.write_pass(64 + 27);
    _prevent_DCU_splits_nbytes(&e.ia, 1, 4);
    EXPECT_TRUE(e.bytes(64 + 27).empty());
    e.write_pass(64 + 31);
    _prevent_DCU_splits_nbytes(&e.ia, 0, 4);
    EXPECT_EQ(e.bytes(64 + 31).size(), 1u);

    // The size pass reserves the worst case.
    e.size_pass();
    _make_code_align(&e.ia, 0, 16);
    EXPECT_EQ(e.ia.native_code_size, 16u);
    _prevent_DCU_splits_nbytes(&e.ia, 1, 4);
    EXPECT_EQ(e.ia.native_code_size, 19u);
    EXPECT_EQ(_gen_nop(&e.ia, 0), 0);
    EXPECT_EQ(e.ia.native_code_size, 19u);
}

// Padding never exceeds what the size pass reserved, at any position.
TEST(EncoderPadding, WritePassWithinSizePassAtEveryPosition) {
    for (int pos = 0; pos < 64; pos++) {
        for (int size : {2, 4, 5, 8}) {
            Emission e;
            e.size_pass();
            _prevent_DCU_splits_nbytes(&e.ia, 1, size);
            uint32_t reserve = e.ia.native_code_size;
            e.write_pass(pos);
            _prevent_DCU_splits_nbytes(&e.ia, 1, size);
            EXPECT_LE(e.bytes(pos).size(), reserve) << pos << " " << size;
            uintptr_t first = reinterpret_cast<uintptr_t>(e.ia.ccp) + 1;
            EXPECT_EQ(first / 32, (first + size - 1) / 32) << pos << " " << size;
        }
        Emission e;
        e.write_pass(pos);
        _make_code_align(&e.ia, 0, 32);
        EXPECT_LE(e.bytes(pos).size(), 32u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(e.ia.ccp) % 32, 0u);
    }
}

}  // namespace

namespace {

// Invalid operands stop the compilation with the messages the encoder and the layer
// give for them.
TEST(EncoderFailuresDeathTest, MessagesAndExitStatus) {
    Emission e;
    EXPECT_EXIT(_gen_move_gr_mem(&e.ia, EAX, EBX, ECX, 3, 0, 4, no_override), ::testing::ExitedWithCode(255),
                "Unsupported scale 3 in modrm_and_sib");
    EXPECT_DEATH(_gen_move_gr_mem(&e.ia, EAX, EBX, 0, 0, 0, 3, no_override), "_gen_move_gr_mem: unknown oprnd size=3");
    EXPECT_DEATH(_gen_move_mem_gr(&e.ia, EBX, 0, 0, 0, EAX, 8, no_override), "_gen_move_mem_gr: unknown oprnd size=8");
    EXPECT_DEATH(_gen_move_mm_i4(&e.ia, EBX, 0, 0, 0, 1, 3), "_gen_move_mm_i4: unknown oprnd size=3");
    EXPECT_DEATH(_gen_move_gr_mm(&e.ia, EAX, EBX, ECX, 3, 0), "_gen_move_gr_mm: wrong scale=3");
    EXPECT_DEATH(_gen_movesx_gr_xmm(&e.ia, EAX, EBX, 0, 0, 0, 4), "_gen_moveXx_gr_mm: unknown size=4");
    EXPECT_DEATH(_gen_ARITHMETIC_xgr_i4(&e.ia, gen_and, EAX, 0, 4), "val != 0");
    EXPECT_DEATH(_gen_ARITHMETIC_xgr_i4(&e.ia, gen_and, EAX, -1, 4), "0xffffffff");
    EXPECT_DEATH(_gen_jmpcc(&e.ia, 24, e.code, JMP_SHORT), "JMP_UNCOND <= cond");
    EXPECT_DEATH(_gen_jmpcc(&e.ia, JMP_EQ, e.code + 1000, JMP_SHORT), "IS_IMM8");
    EXPECT_DEATH(_gen_cmove_gr_gr(&e.ia, JMP_PARITY, EAX, ECX), "JMP_NSIGN");
    EXPECT_DEATH(_gen_SHIFT8_gr_gr_gr(&e.ia, gen_shld, EAX, EDX, EBX), "reg3 == ECX");
    EXPECT_DEATH(_gen_movesx_gr_gr(&e.ia, EAX, ESI, SZ_BYTE), "reg_s == EAX");
    EXPECT_DEATH(_gen_xchg_gr_gr(&e.ia, ECX, ECX), "reg_d != reg_s");
    EXPECT_DEATH(_gen_add_fr_fr(&e.ia, 1, 2, NO_POP), "FPR0");
    EXPECT_DEATH(_gen_add_fr_fr(&e.ia, 0, 2, 1), "pop == NO_POP");
    EXPECT_DEATH(_gen_cmp_fr_fr(&e.ia, 2, 0, 2), "reg1 == FPR1");
    EXPECT_DEATH(_gen_cmove_fr_fr(&e.ia, JMP_EQ, 0, 1), "JMP_C");
    EXPECT_DEATH(_gen_ARITHMETIC_fr_mm(&e.ia, gen_fadd, EBP, 0, 0, 0, 2), "SZ_QWORD");
}

TEST(LayerFailuresDeathTest, PreconditionsOfScheduledForms) {
    Emission e;
    e.scheduled_pass();
    EXPECT_DEATH(gen_move_mm_gr(&e.ia, EBX, 0, 0, 4, EAX, 4, MEM_FIELD), "mem_class & Mem_Write_OP");
    EXPECT_DEATH(gen_cmp_xmm_gr(&e.ia, EBX, ECX, 4, 0x1000, EAX, 2, MEM_FIELD), "len <= 7");
    EXPECT_DEATH(gen_move_mm_gr(&e.ia, EBX, 0, 0, 4, ESI, 1, MEM_FIELD | Mem_Write_OP), "sreg==EAX");
    EXPECT_DEATH(gen_move_gr_mem(&e.ia, EAX, EBX, 2, 4, 0, 0, MEM_FIELD), "scale == 0");
    EXPECT_DEATH(gen_arithmetic_gr_i4_for_cc(&e.ia, gen_or, EAX, 1), "op == gen_add");
    EXPECT_DEATH(gen_arithmetic_gr_i4_for_cc(&e.ia, gen_add, EAX, 0), "val != 0");
    e.ia.hw_fp_stack_top = 2;
    EXPECT_DEATH(gen_neg_fr(&e.ia, 0), "st_f86\\(inst_attr, reg\\) == FPR0");
    EXPECT_DEATH(gen_move_mm_fr_(&e.ia, EBP, 1, 8, 0, 1, MEM_FRAME | Mem_Write_OP, 0, 'C'), "scale == 4");
    EXPECT_DEATH(gen_move_fri_mm(&e.ia, 1, EBP, 0, 0, 0, 2, MEM_FRAME), "size == SZ_DWORD \\|\\| size == SZ_QWORD");
    int saved = lumora_processor_cmov_support;
    lumora_processor_cmov_support = 0;
    EXPECT_DEATH(gen_cmove_gr_gr(&e.ia, JMP_EQ, EAX, ECX), "IS_CMOV_SUPPORTED");
    lumora_processor_cmov_support = saved;
    e.finish();
}

}  // namespace
