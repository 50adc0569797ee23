// Scheduling-aware layers: the instruction form chosen for each operation (bytes and
// objdump, size pass never below the write pass) and the resource summaries handed to
// the scheduler.
#include "encoder_test_support.h"

using namespace enc_test;

namespace {

constexpr int32_t FRAME_LOCAL_WRITE = MEM_FRAME | MEM_LOCALVAR | Mem_Write_OP;

struct Row {
    const char* label;
    int type;
    bool keep_flags;
    uint8_t in_use;                     // register-manager in-use plane (bit per register index)
    std::function<int(INSTATTR*)> emit;
    const char* bytes;
    const char* disasm;                 // ';' separated, "" for no instruction
};

#define L(type, keep, in_use, call, bytes, dis) Row{#call, type, keep, in_use, [](INSTATTR* a) { return call; }, bytes, dis}
constexpr uint8_t ALL = 0x7F;     // no free register
constexpr uint8_t NONE = 0x00;

const std::vector<Row>& rows() {
    static const std::vector<Row> t = {
        // constants: xor for 0, or for -1, mov when the flags must survive
        L(0, false, NONE, gen_move_gr_i4(a, ECX, 0), "33 C9", "xor ecx,ecx"),
        L(0, true, NONE, gen_move_gr_i4(a, ECX, 0), "B9 00 00 00 00", "mov ecx,0x0"),
        L(0, false, NONE, gen_move_gr_i4(a, ECX, -1), "83 C9 FF", "or ecx,0xffffffff"),
        L(0, true, NONE, gen_move_gr_i4(a, ECX, -1), "B9 FF FF FF FF", "mov ecx,0xffffffff"),
        L(2, false, NONE, gen_move_gr_i4(a, ESI, 77), "BE 4D 00 00 00", "mov esi,0x4d"),
        L(0, false, NONE, gen_move_gr_i4_5bytes(a, EDX, 0), "BA 00 00 00 00", "mov edx,0x0"),
        // identities and rewrites
        L(0, false, NONE, gen_arithmetic_gr_i4(a, gen_add, EBX, 0), "", ""),
        L(0, false, NONE, gen_arithmetic_gr_i4(a, gen_sub, EBX, 0), "", ""),
        L(0, false, NONE, gen_arithmetic_gr_i4(a, gen_or, EBX, 0), "", ""),
        L(0, false, NONE, gen_arithmetic_gr_i4(a, gen_xor, EBX, 0), "", ""),
        L(0, false, NONE, gen_arithmetic_gr_i4(a, gen_and, EBX, -1), "", ""),
        L(0, false, NONE, gen_arithmetic_gr_i4(a, gen_and, EBX, 0), "33 DB", "xor ebx,ebx"),
        L(0, false, NONE, gen_arithmetic_gr_i4(a, gen_adc, EBX, 0), "83 D3 00", "adc ebx,0x0"),
        L(0, false, NONE, gen_arithmetic_gr_i4(a, gen_sbb, EBX, 0), "83 DB 00", "sbb ebx,0x0"),
        L(0, false, NONE, gen_arithmetic_gr_i4(a, gen_add2, EBX, 0), "83 C3 00", "add ebx,0x0"),
        L(4, false, NONE, gen_arithmetic_gr_i4(a, gen_add, EBX, 1), "43", "inc ebx"),
        L(5, false, NONE, gen_arithmetic_gr_i4(a, gen_add, EBX, 1), "83 C3 01", "add ebx,0x1"),
        L(2, false, NONE, gen_arithmetic_gr_i4(a, gen_sub, EBX, 1), "4B", "dec ebx"),
        L(3, false, NONE, gen_arithmetic_gr_i4(a, gen_add, EBX, 1), "43", "inc ebx"),
        L(0, false, NONE, gen_arithmetic_gr_i4_for_cc(a, gen_add, ECX, 1), "83 C1 01", "add ecx,0x1"),
        L(0, false, NONE, gen_arithmetic_gr_i4_for_cc(a, gen_sub, EAX, 300), "2D 2C 01 00 00", "sub eax,0x12c"),
        L(0, false, NONE, gen_arithmetic_gr_gr(a, gen_sbb, EDX, ECX), "1B D1", "sbb edx,ecx"),
        // compares: test for a compare with zero
        L(0, false, NONE, gen_cmp_gr_i4(a, EDX, 0), "85 D2", "test edx,edx"),
        L(3, false, NONE, gen_cmp_gr_i4(a, EDX, 5), "83 FA 05", "cmp edx,0x5"),
        L(0, false, NONE, gen_cmp_gr_gr(a, EDI, ESI), "3B FE", "cmp edi,esi"),
        L(0, false, NONE, gen_test_gr_gr(a, EAX, EBX, 1), "84 C3", "test bl,al"),
        L(0, false, NONE, gen_test_gr_i4(a, EAX, 0x10, 4), "F7 C0 10 00 00 00", "test eax,0x10"),
        // shifts: nothing for 0, add for a left shift by one, adds on type 5
        L(0, false, NONE, gen_shift_gr_i4(a, gen_shl, ECX, 0), "", ""),
        L(0, false, NONE, gen_shift_gr_i4(a, gen_shl, ECX, 1), "03 C9", "add ecx,ecx"),
        L(2, false, NONE, gen_shift_gr_i4(a, gen_shl, ECX, 1), "03 C9", "add ecx,ecx"),
        L(4, false, NONE, gen_shift_gr_i4(a, gen_shl, ECX, 3), "C1 E1 03", "shl ecx,0x3"),
        L(3, false, NONE, gen_shift_gr_i4(a, gen_shl, ECX, 2), "C1 E1 02", "shl ecx,0x2"),
        L(5, false, NONE, gen_shift_gr_i4(a, gen_shl, ECX, 3), "03 C9 03 C9 03 C9", "add ecx,ecx;add ecx,ecx;add ecx,ecx"),
        L(5, false, NONE, gen_shift_gr_i4(a, gen_shl, ECX, 2), "03 C9 03 C9", "add ecx,ecx;add ecx,ecx"),
        L(5, false, NONE, gen_shift_gr_i4(a, gen_shl, ECX, 4), "C1 E1 04", "shl ecx,0x4"),
        L(5, false, NONE, gen_shift_gr_i4(a, gen_shr, ECX, 1), "D1 F9", "sar ecx,1"),
        L(0, false, NONE, gen_shift_gr_i4(a, gen_ushr, ECX, 31), "C1 E9 1F", "shr ecx,0x1f"),
        L(0, false, NONE, gen_shift_gr(a, gen_shl, EDX), "D3 E2", "shl edx,cl"),
        L(0, false, NONE, gen_shift8_gr_gr_i4(a, gen_shld, EDX, EAX, 0), "", ""),
        L(0, false, NONE, gen_shift8_gr_gr_i4(a, gen_shrd, EAX, EDX, 4), "0F AC D0 04", "shrd eax,edx,0x4"),
        // lea forms
        L(0, false, NONE, gen_lea_gr_mm(a, EAX, 0, ECX, 1, 0), "8B C1", "mov eax,ecx"),
        L(0, false, NONE, gen_lea_gr_mm(a, EAX, EBX, 0, 0, 0), "8B C3", "mov eax,ebx"),
        L(0, false, NONE, gen_lea_gr_mm(a, EAX, EAX, 0, 0, 0), "", ""),
        L(0, false, NONE, gen_lea_gr_mm(a, EAX, EBX, ECX, 4, 8), "8D 44 8B 08", "lea eax,[ebx+ecx*4+0x8]"),
        L(5, false, NONE, gen_lea_gr_mm(a, EAX, EBX, EAX, 4, 8), "03 C0 03 C0 8D 44 03 08",
          "add eax,eax;add eax,eax;lea eax,[ebx+eax*1+0x8]"),
        L(5, false, NONE, gen_lea_gr_mm(a, EAX, EBX, ECX, 4, 8), "8D 44 8B 08", "lea eax,[ebx+ecx*4+0x8]"),
        L(0, false, NONE, gen_lea_gr_mm_(a, EAX, EBX, 5, 4, 8, 'C'), "8D 43 1C", "lea eax,[ebx+0x1c]"),
        // moves, sign extension, cdq
        L(0, false, NONE, gen_move_gr_gr(a, EAX, EAX), "", ""),
        L(0, false, NONE, gen_move_gr_gr(a, EAX, ESI), "8B C6", "mov eax,esi"),
        L(0, false, NONE, gen_movesx_gr_gr(a, EAX, ECX, 1), "0F BE C1", "movsx eax,cl"),
        L(3, false, NONE, gen_cdq(a), "8B D0 C1 FA 1F", "mov edx,eax;sar edx,0x1f"),
        L(4, false, NONE, gen_cdq(a), "99", "cdq"),
        L(5, false, NONE, gen_cdq(a), "99", "cdq"),
        L(2, false, NONE, gen_cdq(a), "99", "cdq"),
        L(0, false, NONE, gen_neg_gr(a, EBX), "F7 DB", "neg ebx"),
        L(0, false, NONE, gen_xchg_gr_gr(a, EBX, EAX), "93", "xchg ebx,eax"),
        L(0, false, NONE, gen_mul_gr_i4(a, EAX, ECX, -3), "6B C1 FD", "imul eax,ecx,0xfffffffd"),
        L(0, false, NONE, gen_mul_gr_gr(a, EAX, ECX), "0F AF C1", "imul eax,ecx"),
        L(0, false, NONE, gen_imul_gr(a, ECX), "F7 E9", "imul ecx"),
        L(0, false, NONE, gen_umul_gr(a, ECX), "F7 E1", "mul ecx"),
        L(0, false, NONE, gen_div_gr(a, EBX), "F7 FB", "idiv ebx"),
        L(0, false, NONE, gen_cmove_gr_gr(a, JMP_EQ, EAX, EAX), "", ""),
        L(0, false, NONE, gen_cmove_gr_gr(a, JMP_BE, EAX, EDX), "0F 46 C2", "cmovbe eax,edx"),
        L(0, false, NONE, gen_setcc_gr(a, ECX, JMP_NE, 1), "0F 95 C9", "setne cl"),
        // conditional move without cmov: compare, jump over the move, move
        L(0, false, NONE, gen_cmp_gr_gr_jmp_move_gr_gr(a, ECX, EDX, JMP_LT, EAX, EBX), "3B CA 7C 02 8B C3",
          "cmp ecx,edx;jl 0x..;mov eax,ebx"),
        L(0, false, NONE, gen_cmp_gr_i4_jmp_move_gr_i4(a, ECX, 0, JMP_EQ, EAX, 0), "85 C9 74 02 33 C0",
          "test ecx,ecx;je 0x..;xor eax,eax"),
        L(0, false, NONE, gen_cmp_gr_i4_jmp_move_gr_i4(a, ECX, 7, JMP_NE, EAX, 9), "83 F9 07 75 05 B8 09 00 00 00",
          "cmp ecx,0x7;jne 0x..;mov eax,0x9"),
        L(0, false, NONE, gen_jmp_schedule(a, JMP_AB, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_LONG),
          "0F 87 BE BA FE CA", "ja 0x.."),
        // memory forms
        L(0, false, NONE, gen_move_gr_mem(a, EDX, EBP, 0, 0, -8, 8, MEM_FRAME), "8B 55 F8", "mov edx,DWORD PTR [ebp-0x8]"),
        L(0, false, NONE, gen_move_gr_mem(a, EDX, EBP, 2, 0, -8, 0, MEM_FRAME), "66 8B 55 F8", "mov dx,WORD PTR [ebp-0x8]"),
        L(0, false, NONE, gen_move_mm_gr(a, ESP, 0, 0, 4, EBX, 1, FRAME_LOCAL_WRITE), "88 5C 24 04", "mov BYTE PTR [esp+0x4],bl"),
        L(0, false, NONE, gen_move_mm_gr_(a, EAX, 3, 4, 8, EBX, 4, MEM_ARRAY | Mem_Write_OP, 'C'), "89 58 14",
          "mov DWORD PTR [eax+0x14],ebx"),
        L(0, false, NONE, gen_movesx_gr_xmm(a, EAX, ECX, EDX, 2, 8, 2, MEM_ARRAY), "0F BF 44 51 08",
          "movsx eax,WORD PTR [ecx+edx*2+0x8]"),
        L(0, false, NONE, gen_movezx_gr_xmm(a, EAX, ECX, EDX, 1, 8, 1, MEM_ARRAY), "0F B6 44 11 08",
          "movzx eax,BYTE PTR [ecx+edx*1+0x8]"),
        // constant stores: split through a free register when the long form would hurt
        L(4, false, 0x10, gen_move_mm_i4(a, EBP, 0, 0, -8, 0x1234, 2, FRAME_LOCAL_WRITE), "B8 34 12 00 00 66 89 45 F8",
          "mov eax,0x1234;mov WORD PTR [ebp-0x8],ax"),
        L(4, true, 0x10, gen_move_mm_i4(a, EBP, 0, 0, -8, 0, 2, FRAME_LOCAL_WRITE), "B8 00 00 00 00 66 89 45 F8",
          "mov eax,0x0;mov WORD PTR [ebp-0x8],ax"),
        L(5, false, 0x10, gen_move_mm_i4(a, EBP, 0, 0, -8, 0x1234, 2, FRAME_LOCAL_WRITE), "66 C7 45 F8 34 12",
          "mov WORD PTR [ebp-0x8],0x1234"),
        L(0, false, ALL, gen_move_mm_i4(a, EBP, 0, 0, -8, 0x1234, 2, FRAME_LOCAL_WRITE), "66 C7 45 F8 34 12",
          "mov WORD PTR [ebp-0x8],0x1234"),
        L(3, false, 0x10, gen_move_mm_i4(a, EBP, 0, 0, -8, 0x1234, 2, FRAME_LOCAL_WRITE), "66 C7 45 F8 34 12",
          "mov WORD PTR [ebp-0x8],0x1234"),
        L(3, false, 0x08, gen_move_mm_i4(a, EBX, 0, 0, 0x200, 7, 4, MEM_FIELD | Mem_Write_OP),
          "B8 07 00 00 00 89 83 00 02 00 00", "mov eax,0x7;mov DWORD PTR [ebx+0x200],eax"),
        L(3, false, ALL, gen_move_mm_i4(a, EBX, 0, 0, 0x200, 7, 4, MEM_FIELD | Mem_Write_OP),
          "C7 83 00 02 00 00 07 00 00 00", "mov DWORD PTR [ebx+0x200],0x7"),
        L(5, false, 0x0C, gen_move_mm_i4(a, EBX, ECX, 4, 0, 0, 4, MEM_ARRAY | Mem_Write_OP), "33 C0 89 04 8B",
          "xor eax,eax;mov DWORD PTR [ebx+ecx*4],eax"),
        L(5, false, 0x0D, gen_move_mm_i4(a, EBX, ECX, 4, 0, 5, 1, MEM_ARRAY | Mem_Write_OP), "BA 05 00 00 00 88 14 8B",
          "mov edx,0x5;mov BYTE PTR [ebx+ecx*4],dl"),
        L(5, false, 0x0C, gen_move_mm_i4(a, EBX, ECX, 1, 4, 5, 4, MEM_ARRAY | Mem_Write_OP), "C7 44 0B 04 05 00 00 00",
          "mov DWORD PTR [ebx+ecx*1+0x4],0x5"),
        L(0, false, 0x00, gen_move_mm_i4_(a, EBX, 2, 4, 0, 5, 4, MEM_ARRAY | Mem_Write_OP, 'C'), "C7 43 08 05 00 00 00",
          "mov DWORD PTR [ebx+0x8],0x5"),
        // compares and arithmetic with memory
        L(0, false, NONE, gen_cmp_gr_xmm(a, EAX, EBP, 0, 0, -4, 4, MEM_FRAME), "3B 45 FC", "cmp eax,DWORD PTR [ebp-0x4]"),
        L(0, false, NONE, gen_cmp_xmm_gr(a, EBP, 0, 0, -4, EAX, 4, MEM_FRAME), "39 45 FC", "cmp DWORD PTR [ebp-0x4],eax"),
        L(0, false, NONE, gen_cmp_mm_imm(a, 0, 0, 0, 0x1000, 5, 4, MEM_FIELD), "B8 05 00 00 00 39 05 00 10 00 00",
          "mov eax,0x5;cmp DWORD PTR ds:0x1000,eax"),
        L(0, false, ALL, gen_cmp_mm_imm(a, 0, 0, 0, 0x1000, 5, 4, MEM_FIELD), "83 3D 00 10 00 00 05",
          "cmp DWORD PTR ds:0x1000,0x5"),
        L(0, false, NONE, gen_cmp_mm_imm(a, EBX, 0, 0, 0x1000, 5, 4, MEM_FIELD), "83 BB 00 10 00 00 05",
          "cmp DWORD PTR [ebx+0x1000],0x5"),
        L(0, false, NONE, gen_arithmetic_gr_mm(a, gen_add, ECX, EBP, 0, 0, 12, MEM_FRAME), "03 4D 0C",
          "add ecx,DWORD PTR [ebp+0xc]"),
        L(0, false, NONE, gen_arithmetic_mm_gr(a, gen_sub, EBP, 0, 0, 12, ECX, FRAME_LOCAL_WRITE), "29 4D 0C",
          "sub DWORD PTR [ebp+0xc],ecx"),
        L(0, false, NONE, gen_arithmetic_xmm_gr(a, gen_or, EBP, 0, 0, 12, ECX, 2, FRAME_LOCAL_WRITE), "66 09 4D 0C",
          "or WORD PTR [ebp+0xc],cx"),
        L(0, false, NONE, gen_arithmetic_mm_i4(a, gen_add, EBP, 0, 0, -4, 0, FRAME_LOCAL_WRITE), "", ""),
        L(0, false, NONE, gen_arithmetic_mm_i4(a, gen_and, EBP, 0, 0, -4, -1, FRAME_LOCAL_WRITE), "", ""),
        L(0, false, NONE, gen_arithmetic_mm_i4(a, gen_and, EBP, 0, 0, -4, 0, FRAME_LOCAL_WRITE), "83 65 FC 00",
          "and DWORD PTR [ebp-0x4],0x0"),
        L(0, false, NONE, gen_arithmetic_xmm_i4(a, gen_add, EBP, 0, 0, -4, 3, 1, FRAME_LOCAL_WRITE), "80 45 FC 03",
          "add BYTE PTR [ebp-0x4],0x3"),
        L(0, false, NONE, gen_cmove_gr_mm(a, JMP_GT, EDX, EBX, 0, 0, 0x100, 4, MEM_FIELD), "0F 4F 93 00 01 00 00",
          "cmovg edx,DWORD PTR [ebx+0x100]"),
        L(0, false, NONE, gen_push(a, EAX, -4, MEM_FRAME | Mem_Write_OP), "50", "push eax"),
        L(0, false, NONE, gen_push_imm(a, 1000, -4, MEM_FRAME | Mem_Write_OP), "68 E8 03 00 00", "push 0x3e8"),
        L(0, false, NONE, gen_pop(a, EDI, -4, MEM_FRAME), "5F", "pop edi"),
        // barriers
        L(0, false, NONE, gen_call_indirect(a, EAX, 4), "FF 50 04", "call DWORD PTR [eax+0x4]"),
        L(0, false, NONE, gen_jmp_gr(a, 0, 0, EDX), "FF E2", "jmp edx"),
        L(0, false, NONE, gen_move_fs_gr(a, ECX), "64 89 0D 00 00 00 00", "mov DWORD PTR fs:0x0,ecx"),
        L(0, false, NONE, gen_push_mm(a, EBP, 8, MEM_FRAME), "FF 75 08", "push DWORD PTR [ebp+0x8]"),
        L(0, false, NONE, gen_jmp(a, JMP_UNCOND, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER)), "E9 BE BA FE CA", "jmp 0x.."),
        L(0, false, NONE, gen_jmp_short(a, JMP_EQ, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER)), "74 BE", "je 0x.."),
    };
    return t;
}

std::vector<int> types_of(const Row& row) {
    return row.type ? std::vector<int>{row.type} : std::vector<int>{2, 3, 4, 5};
}

void prepare(Emission& e, const Row& row) {
    if (row.keep_flags) e.ia.status |= KEEP_CONDITION_FLAGS;
    e.ia.curr_int_reg_status.in_use = row.in_use;
    e.md.current_sp_offset = -64;
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> v;
    if (s.empty()) return v;
    size_t p = 0;
    while (true) {
        size_t q = s.find(';', p);
        v.push_back(s.substr(p, q - p));
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return v;
}

TEST(LayerForms, DirectEncodingBytesAndSizePass) {
    for (const Row& row : rows()) {
        for (int type : types_of(row)) {
            ProcessorType pt(type);
            Emission e;
            prepare(e, row);
            row.emit(&e.ia);
            size_t written = e.bytes().size();
            EXPECT_EQ(hex(e.bytes()), row.bytes) << row.label << " (type " << type << ")";
            EXPECT_EQ(e.ia.curr_int_reg_status.in_use, row.in_use) << row.label << ": scratch register released";
            e.size_pass();
            prepare(e, row);
            CODEPTR before = e.ia.ccp;
            row.emit(&e.ia);
            EXPECT_GE(e.ia.native_code_size, written) << row.label << " (type " << type << ")";
            EXPECT_LE(e.ia.native_code_size, written + 3) << row.label;
            EXPECT_EQ(e.ia.ccp, before) << row.label;
        }
    }
}

TEST(LayerForms, ObjdumpAgrees) {
    std::vector<uint8_t> blob;
    std::vector<std::pair<size_t, const Row*>> starts;
    for (const Row& row : rows()) {
        if (!*row.disasm) continue;
        ProcessorType pt(types_of(row).front());
        Emission e;
        prepare(e, row);
        row.emit(&e.ia);
        starts.push_back({blob.size(), &row});
        auto b = e.bytes();
        blob.insert(blob.end(), b.begin(), b.end());
    }
    auto lines = objdump(blob.data(), blob.size());
    std::map<size_t, std::string> at;
    for (auto& l : lines) at[l.offset] = l.text;
    for (auto& [off, row] : starts) {
        auto want = split(row->disasm);
        auto it = at.find(off);
        for (size_t i = 0; i < want.size(); i++, ++it) {
            ASSERT_NE(it, at.end()) << row->label;
            const std::string& w = want[i];
            if (w.size() > 4 && w.compare(w.size() - 4, 4, "0x..") == 0) {
                EXPECT_EQ(it->second.substr(0, w.size() - 2), w.substr(0, w.size() - 2)) << row->label;
            } else {
                EXPECT_EQ(it->second, w) << row->label;
            }
        }
    }
}

// The register-memory forms reserve 3 more bytes in the size pass while a register is
// free (a split form may be chosen later), none when none is.
TEST(LayerForms, SizePassReserveOfRegisterMemoryForms) {
    const std::function<void(INSTATTR*)> ops[] = {
        [](INSTATTR* a) { gen_cmp_gr_xmm(a, EAX, EBP, 0, 0, -4, 4, MEM_FRAME); },
        [](INSTATTR* a) { gen_cmp_xmm_gr(a, EBP, 0, 0, -4, EAX, 4, MEM_FRAME); },
        [](INSTATTR* a) { gen_cmp_mm_imm(a, EBP, 0, 0, -4, 9, 4, MEM_FRAME); },
        [](INSTATTR* a) { gen_arithmetic_gr_mm(a, gen_add, EAX, EBP, 0, 0, -4, MEM_FRAME); },
    };
    for (auto& op : ops) {
        Emission e;
        e.size_pass();
        op(&e.ia);
        uint32_t with_free = e.ia.native_code_size;
        e.size_pass();
        e.ia.curr_int_reg_status.in_use = ALL;
        op(&e.ia);
        EXPECT_EQ(with_free, e.ia.native_code_size + 3);
    }
    Emission e;
    e.size_pass();
    gen_arithmetic_xmm_gr(&e.ia, gen_add, EBP, 0, 0, -4, EAX, 4, FRAME_LOCAL_WRITE);
    EXPECT_EQ(e.ia.native_code_size, 3u);
}

// ---------------------------------------------------------------- resource summaries

// Emits one operation into an empty window and returns the record it was placed in.
inst_buf placed(Emission& e, const std::function<void(INSTATTR*)>& op) {
    e.scheduled_pass(0x100);
    op(&e.ia);
    cs_struct* cs = e.ia.cs_ctrl;
    inst_buf found{};
    int n = 0;
    for (int k = 0; k < cs->n_entry; k++)
        for (int j = 0; j < (lumora_processor_type > 3 ? 3 : 2); j++) {
            inst_buf* r = cs->cs_buf[(cs->start_index + k) % 8][j];
            if (is_Used_OP(r)) {
                found = *r;
                n++;
            }
        }
    EXPECT_EQ(n, 1);
    e.finish();
    return found;
}

struct Summary {
    const char* label;
    int type;
    std::function<void(INSTATTR*)> op;
    int32_t read_data, read_addr, write, mem_class;
    intptr_t offset;
    int cycles;
    int32_t pipe;
};

#define S(type, call, ...) Summary{#call, type, [](INSTATTR* a) { call; }, __VA_ARGS__}

TEST(LayerSummaries, RecordsDescribeResources) {
    const Summary cases[] = {
        S(3, gen_move_gr_i4(a, ECX, 7), 0, 0, 0x04, 0x100, 0, 1, 1),
        S(4, gen_move_gr_i4(a, ECX, 7), 0, 0, 0x04, 0x100, 0, 0, 0x10001),
        S(3, gen_move_gr_gr(a, EBX, ESI), 0x20, 0, 0x08, 0x100, 0, 1, 1),
        S(3, gen_cmp_gr_gr(a, EAX, EDX), 0x03, 0, 0x100, 0x100, 0, 0, 1),
        S(2, gen_cmp_gr_i4(a, EAX, 9), 0x01, 0, 0x100, 0x100, 0, 1, 1),
        S(3, gen_test_gr_i4(a, ECX, 9, 4), 0x04, 0, 0x100, 0x100, 0, 0, 0),
        S(4, gen_test_gr_i4(a, ECX, 9, 4), 0x04, 0, 0x100, 0x100, 0, 0, 0x10000),
        S(3, gen_arithmetic_gr_gr(a, gen_adc, EDX, EBX), 0x10A, 0, 0x102, 0x100, 0, 1, 2),
        S(3, gen_arithmetic_gr_i4(a, gen_xor, EDI, 0x55), 0x40, 0, 0x140, 0x100, 0, 1, 1),
        S(3, gen_mul_gr_i4(a, EAX, ECX, 100), 0x04, 0, 0x101, 0x100, 0, 7, 0),   // 11 capped at 7
        S(3, gen_imul_gr(a, ECX), 0x05, 0, 0x103, 0x100, 0, 7, 0),
        S(2, gen_div_gr(a, EBX), 0x89, 0, 0x103, 0x400100, 0, 7, 0),
        S(3, gen_shift_gr_i4(a, gen_ushr, ESI, 4), 0x20, 0, 0x120, 0x100, 0, 1, 2),
        S(3, gen_shift_gr(a, gen_shl, ESI), 0x24, 0, 0x120, 0x100, 0, 4, 0),
        S(3, gen_shift8_gr_gr_i4(a, gen_shld, EDX, EAX, 3), 0x03, 0, 0x103, 0x100, 0, 4, 0),
        S(3, gen_xchg_gr_gr(a, ECX, EDX), 0x06, 0, 0x06, 0x100, 0, 3, 0),
        S(2, gen_cdq(a), 0x01, 0, 0x02, 0x100, 0, 2, 0),
        S(3, gen_setcc_gr(a, EAX, JMP_EQ, 1), 0x100, 0, 0x01, 0x100, 0, 1, 0),
        S(3, gen_cmove_gr_gr(a, JMP_EQ, EAX, EDI), 0x140, 0, 0x01, 0x100, 0, 1, 0),
        S(3, gen_cmp_gr_gr_jmp_move_gr_gr(a, ECX, EDX, JMP_LT, EAX, EBX), 0x0F, 0, 0x101, 0x100, 0, 1, 0),
        S(3, { inst_buf* in = a->cs_ctrl->input_buf_ptr;
               gen_jmp_schedule(a, JMP_EQ, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_SHORT);
               a->minfo = pool_minfo();   // the patch record comes from the method pool
               register_jmp_patch(a, JMP_PATCH_SHORT, in->code_buf + 1);
               a->minfo = nullptr; },
          0x180, 0, 0, 0x400100, 0, 1, 3),
        S(3, gen_lea_gr_mm(a, EAX, EBX, ECX, 2, 4), 0, 0x0C, 0x01, 0x100, 0, 1, 1),
        // memory: x (can trap) and s (operand-stack slot) read ESP
        S(3, gen_move_gr_mem(a, EAX, ESP, 0, 0, 8, 4, MEM_FRAME), 0x80, 0x80, 0x01, MEM_FRAME, 8, 1, 1),
        S(3, gen_move_gr_mem(a, EAX, ESP, 0, 0, 8, 4, MEM_FRAME | MEM_LOCALVAR), 0, 0x80, 0x01, 0x42, 8, 1, 1),
        S(3, gen_move_gr_mem(a, EAX, ECX, EDX, 4, 8, 4, MEM_ARRAY | MEM_CAN_TRAP), 0x80, 0x06, 0x01, 0x400010, 8, 1, 1),
        S(3, gen_move_mm_gr(a, ECX, 0, 0, 8, EBX, 4, MEM_FIELD | Mem_Write_OP), 0x08, 0x04, 0, 0x09, 8, 1, 1),
        S(2, gen_move_mm_i4(a, ECX, 0, 0, 0, 5, 4, MEM_FIELD | Mem_Write_OP), 0, 0x04, 0, 0x09, 0, 1, 1),
        S(2, gen_move_mm_i4(a, ECX, 0, 0, 8, 5, 4, MEM_FIELD | Mem_Write_OP), 0, 0x04, 0, 0x09, 8, 1, 0),
        S(3, gen_movezx_gr_xmm(a, EAX, ECX, 0, 0, 8, 1, MEM_FIELD), 0, 0x04, 0x01, 0x08, 8, 3, 0),
        S(3, gen_cmp_xmm_gr(a, ECX, 0, 0, 8, EDX, 4, MEM_FIELD), 0x02, 0x04, 0x100, 0x88, 8, 2, 1),   // 0x80: no free register
        S(3, gen_arithmetic_gr_mm(a, gen_sbb, EAX, ECX, 0, 0, 8, MEM_FIELD), 0x101, 0x04, 0x101, 0x88, 8, 2, 2),
        S(3, gen_arithmetic_xmm_i4(a, gen_add, ECX, 0, 0, 8, 3, 4, MEM_FIELD | Mem_Write_OP), 0, 0x04, 0x100, 0x89, 8, 3, 1),
        S(3, { inst_buf* in = a->cs_ctrl->input_buf_ptr;
               gen_cmove_gr_mm(a, JMP_EQ, EDX, ECX, 0, 0, 0x800, 4, MEM_FIELD);
               a->minfo = pool_minfo();   // the patch record comes from the method pool
               register_jmp_patch(a, JMP_PATCH_DATATABLE, in->code_buf + 3);
               a->minfo = nullptr; },
          0x100, 0x04, 0x02, 0x08, 0x800, 1, 0),
        S(3, gen_push(a, EDX, -20, MEM_FRAME | Mem_Write_OP), 0x02, 0x80, 0x80, 0x03, -20, 1, 1),
        S(3, gen_pop(a, EDX, -20, MEM_FRAME), 0, 0x80, 0x82, 0x02, -20, 1, 1),
        S(3, gen_push_imm(a, 3, -20, MEM_FRAME | Mem_Write_OP), 0, 0x80, 0x80, 0x03, -20, 1, 1),
    };
    for (const Summary& c : cases) {
        ProcessorType pt(c.type);
        Emission e;
        e.ia.curr_int_reg_status.in_use = ALL;
        e.md.current_sp_offset = -64;
        inst_buf r = placed(e, c.op);
        EXPECT_EQ(r.read_data_reg_attrib, c.read_data) << c.label;
        EXPECT_EQ(r.read_addr_reg_attrib, c.read_addr) << c.label;
        EXPECT_EQ(r.write_reg_attrib, c.write) << c.label;
        EXPECT_EQ(r.op_attrib, c.mem_class) << c.label;
        EXPECT_EQ(r.mem_offset, c.offset) << c.label;
        EXPECT_EQ(r.n_post_hazard, c.cycles) << c.label;
        EXPECT_EQ(r.required_ALU, c.pipe) << c.label;
    }
}

// Pipe word of long instructions: whole-word comparison on type 3, simple-decode bit
// dropped on type 4.
TEST(LayerSummaries, LongInstructionPipeRule) {
    struct Case {
        int type, mmx, len;
        int32_t pipe, want;
    };
    const Case cases[] = {
        {3, 1, 7, 1, 1},      {3, 1, 8, 1, 2},      {3, 1, 11, 2, 2},     {3, 1, 12, 1, 0},
        {3, 0, 8, 1, 0},      {3, 0, 8, 2, 0},      {3, 1, 8, 3, 3},      {3, 1, 8, 0x10001, 0x10001},
        {3, 0, 9, 0x10002, 0x10002}, {4, 1, 8, 0x10001, 0}, {4, 1, 7, 0x10001, 0x10001}, {5, 1, 12, 0x10001, 0x10001},
        {2, 1, 12, 1, 1},
    };
    for (const Case& c : cases) {
        ProcessorType pt(c.type, c.mmx);
        Emission e;
        e.scheduled_pass();
        set_scheduling_info(&e.ia, c.len, 0, 0, 0, NO_MEM_OP, 0, 1, c.pipe);
        EXPECT_EQ(e.ia.cs_ctrl->input_buf_ptr->required_ALU, c.want) << c.type << "/" << c.mmx << "/" << c.len;
    }
    // A 2-byte load with base, index and 32-bit displacement is 8 bytes and keeps its
    // simple-decode pipe word on type 3.
    ProcessorType pt(3, 1);
    Emission e;
    inst_buf r = placed(e, [](INSTATTR* a) { gen_move_gr_mem(a, EAX, EBX, ECX, 2, 0x1000, 2, MEM_FIELD); });
    EXPECT_EQ(r.code_len, 8);
    EXPECT_EQ(r.required_ALU, 1);   // low half kept by the scheduler on type 3
}

// A compare of memory with a 32-bit immediate under the scheduler: with no register free it stays
// one instruction, up to 11 bytes long (opcode, ModRM, SIB, 32-bit displacement, immediate);
// the bytes are those objdump reads as the compare asked for.
TEST(LayerForms, LongCompareOfMemoryWithAnImmediateUnderTheScheduler) {
    struct Case {
        int breg, ireg, scale;
        int32_t offset, val;
        size_t len;
        const char* disasm;
    };
    const Case cases[] = {
        {ECX, 0, 0, 0x1000, 0x12345, 10, "cmp DWORD PTR [ecx+0x1000],0x12345"},
        {ESP, 0, 0, 0x1000, 0x12345, 11, "cmp DWORD PTR [esp+0x1000],0x12345"},
        {ECX, EDX, 4, 0x2000, -70000, 11, "cmp DWORD PTR [ecx+edx*4+0x2000],0xfffeee90"},
        {ESP, 0, 0, 0x10, 0x12345, 8, "cmp DWORD PTR [esp+0x10],0x12345"},
        {ECX, 0, 0, 0x1000, 5, 7, "cmp DWORD PTR [ecx+0x1000],0x5"},
    };
    for (const Case& c : cases) {
        ProcessorType pt(3);
        Emission e;
        e.ia.curr_int_reg_status.in_use = ALL;
        e.md.current_sp_offset = -64;
        inst_buf r = placed(e, [&](INSTATTR* a) {
            gen_cmp_mm_imm(a, c.breg, c.ireg, c.scale, c.offset, c.val, 4, MEM_FIELD);
        });
        EXPECT_EQ(static_cast<size_t>(r.code_len), c.len) << c.disasm;
        std::vector<uint8_t> b = e.bytes(0x100);
        ASSERT_EQ(b.size(), c.len) << c.disasm;
        auto lines = objdump(b.data(), b.size());
        ASSERT_EQ(lines.size(), 1u) << c.disasm;
        EXPECT_EQ(lines[0].text, c.disasm);
    }
}

TEST(LayerBarriers, DrainWindowEncodeAndReopen) {
    ProcessorType pt(4);
    Emission e;
    e.scheduled_pass();
    gen_move_gr_i4(&e.ia, EAX, 1);
    gen_move_gr_i4(&e.ia, ECX, 2);
    EXPECT_EQ(e.ia.cs_ctrl->native_code, e.code);   // still in the window, nothing written out
    gen_call_indirect(&e.ia, EDX, 0);
    EXPECT_TRUE(is_CS_scope(&e.ia));
    EXPECT_EQ(e.ia.cs_ctrl->n_entry, 0);
    EXPECT_EQ(e.ia.cs_ctrl->native_code, e.code + 12);
    gen_move_gr_i4(&e.ia, EBX, 3);
    e.finish();
    EXPECT_EQ(hex(e.bytes()), "B8 01 00 00 00 B9 02 00 00 00 FF 12 BB 03 00 00 00");

    // With scheduling off for the pass the scope is never opened and a barrier leaves
    // the state alone.
    Emission s;
    s.size_pass();
    s.ia.cs_ctrl = nullptr;
    gen_call_indirect(&s.ia, EDX, 0);
    gen_arithmetic_fr_mm(&s.ia, gen_fadd, FPR0, EBP, 0, 0, 8, 8, MEM_FRAME);
    EXPECT_EQ(s.ia.status, static_cast<INST_STATUS>(IS_NO_SCHEDULING));
    EXPECT_EQ(s.ia.native_code_size, 5u);
}

// ---------------------------------------------------------------- x87 layer

TEST(LayerFloat, StackPositionsAndForms) {
    Emission e;
    e.ia.hw_fp_stack_top = 3;      // register 2 is st(0), register 0 is st(2)
    EXPECT_EQ(st_f86(&e.ia, 2), 0);
    EXPECT_EQ(st_f86(&e.ia, 0), 2);
    gen_add_fr_fr(&e.ia, 0, 2, 1);                                     // faddp st(2),st
    gen_sub_fr_fr(&e.ia, 2, 1, NO_POP);                                // fsub st,st(1)
    gen_xchg_fr_fr(&e.ia, 1, 0);                                       // st(1) and st(2)
    gen_move_fr_fr(&e.ia, 0, 2);                                       // fstp st(2)
    gen_move_fr_fr_p(&e.ia, 2, 1, 0);                                  // fld st(1)
    gen_move_mm_fr_(&e.ia, EBP, 3, 4, -40, 2, MEM_FRAME | Mem_Write_OP, 1, 'C');    // fstp [ebp-28]
    gen_move_fr8_mm_(&e.ia, 2, EBX, 2, 8, 0, MEM_ARRAY, 'C');          // fld qword [ebx+16]
    gen_move_mm_fr8_(&e.ia, ESP, 1, 8, 0, 2, MEM_FRAME | Mem_Write_OP, 0, 'C');      // fst qword [esp+8]
    gen_move_fri_mm(&e.ia, 2, ESP, 0, 0, 0, 8, MEM_FRAME);
    gen_move_mm_fr4i(&e.ia, ESP, 4, 2, MEM_FRAME | Mem_Write_OP);
    gen_move_mm_fr8i(&e.ia, ESP, 4, 2, MEM_FRAME | Mem_Write_OP);
    gen_move_fr_imm(&e.ia, 2, 1);
    gen_math_fr(&e.ia, 2, 33);
    gen_neg_fr(&e.ia, 2);
    gen_abs_fr(&e.ia, 2);
    gen_rem_fr_fr(&e.ia, 1, 2);
    gen_div_fr_fr(&e.ia, 1, 2, 1);
    gen_divr_fr_fr(&e.ia, 2, 0, NO_POP);
    gen_mul_fr_fr(&e.ia, 1, 2, 1);
    gen_subr_fr_fr(&e.ia, 1, 2, 1);
    gen_pop_fr(&e.ia);
    gen_finit(&e.ia);
    gen_arithmetic_fr_mm(&e.ia, gen_fsubr, FPR0, EBP, 0, 0, -8, 8, MEM_FRAME);
    auto b = e.bytes();
    auto lines = objdump(b.data(), b.size());
    const char* want[] = {"faddp st(2),st", "fsub st,st(1)", "fxch st(1)", "fxch st(2)", "fxch st(1)", "fstp st(2)",
                          "fld st(1)", "fstp DWORD PTR [ebp-0x1c]", "fld QWORD PTR [ebx+0x10]", "fst QWORD PTR [esp+0x8]",
                          "fild QWORD PTR [esp]", "fist DWORD PTR [esp+0x4]", "fistp QWORD PTR [esp+0x4]", "fld1",
                          "fsqrt", "fchs", "fabs", "fprem", "fdivp st(1),st", "fdivr st,st(2)", "fmulp st(1),st",
                          "fsubrp st(1),st", "fstp st(0)", "fninit", "fsubr QWORD PTR [ebp-0x8]"};
    ASSERT_EQ(lines.size(), std::size(want));
    for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(lines[i].text, want[i]) << i;
}

TEST(LayerFloat, Summaries) {
    struct Case {
        const char* label;
        int type;
        std::function<void(INSTATTR*)> op;
        int32_t read_data, read_addr, write, mem_class;
        int cycles;
        int32_t pipe;
    };
    const Case cases[] = {
        {"fldz", 3, [](INSTATTR* a) { gen_move_fr_imm(a, 0, 0); }, 0x200, 0, 0x200, 0x100, 2, 0},
        {"fldz type 4", 4, [](INSTATTR* a) { gen_move_fr_imm(a, 0, 0); }, 0x200, 0, 0x200, 0x100, 0, 0x10000},
        {"fld1 type 4", 4, [](INSTATTR* a) { gen_move_fr_imm(a, 0, 1); }, 0x200, 0, 0x200, 0x100, 0, 0},
        {"fdiv type 2", 2, [](INSTATTR* a) { gen_div_fr_fr(a, 1, 0, 1); }, 0x200, 0, 0x200, 0x100, 7, 0},
        {"fmul type 3", 3, [](INSTATTR* a) { gen_mul_fr_fr(a, 1, 0, 1); }, 0x200, 0, 0x200, 0x100, 3, 0},
        {"fldcw", 3, [](INSTATTR* a) { gen_fldcw_mm(a, 4, MEM_FIELD); }, 0x200, 0, 0x200, MEM_FIELD, 7, 0},
        {"fld spill slot", 3, [](INSTATTR* a) { gen_move_fr_mm(a, 0, ESP, 0, 0, 8, MEM_FRAME); }, 0x280, 0x80, 0x200, MEM_FRAME, 1, 0},
        {"fld local", 3, [](INSTATTR* a) { gen_move_fr8_mm(a, 0, EBP, 0, 0, 8, 0x42); }, 0x200, 0x10, 0x200, 0x42, 1, 0},
        {"fild", 3, [](INSTATTR* a) { gen_move_fri_mm(a, 0, ECX, 0, 0, 8, 4, MEM_FIELD); }, 0x200, 0x04, 0x300, MEM_FIELD, 3, 0},
        {"fsqrt", 3, [](INSTATTR* a) { gen_math_fr(a, 0, 33); }, 0x200, 0, 0x200, 0x100, 7, 0},
        {"frndint", 3, [](INSTATTR* a) { gen_math_fr(a, 0, 36); }, 0x200, 0, 0x200, 0x100, 7, 0},
        {"fsin", 4, [](INSTATTR* a) { gen_math_fr(a, 0, 25); }, 0x200, 0, 0x200, 0x100, 0, 0},
        {"fsqrt type 4", 4, [](INSTATTR* a) { gen_math_fr(a, 0, 33); }, 0x200, 0, 0x200, 0x100, 0, 0x10000},
    };
    for (const Case& c : cases) {
        ProcessorType pt(c.type);
        Emission e;
        e.ia.hw_fp_stack_top = 1;
        inst_buf r = placed(e, c.op);
        EXPECT_EQ(r.read_data_reg_attrib, c.read_data) << c.label;
        EXPECT_EQ(r.read_addr_reg_attrib, c.read_addr) << c.label;
        EXPECT_EQ(r.write_reg_attrib, c.write) << c.label;
        EXPECT_EQ(r.op_attrib, c.mem_class) << c.label;
        EXPECT_EQ(r.n_post_hazard, c.cycles) << c.label;   // the scheduler caps values above 8 at 7
        EXPECT_EQ(r.required_ALU, c.pipe) << c.label;
    }
}

}  // namespace
