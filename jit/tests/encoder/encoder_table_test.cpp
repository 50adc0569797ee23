// Every encoder primitive, byte-exact in both passes, checked against objdump.
#include "encoder_test_support.h"

#include <functional>

using namespace enc_test;

namespace {

struct Row {
    const char* label;
    int type;                                  // processor type for the row, 0 for every type
    std::function<int(INSTATTR*)> emit;
    const char* bytes;
    const char* disasm;                        // instructions separated by ';'
};

#define R(type, call, bytes, dis) Row{#call, type, [](INSTATTR* a) { return call; }, bytes, dis}

const std::vector<Row>& rows() {
    static const std::vector<Row> t = {
        // integer moves, loads and stores
        R(0, _gen_move_gr_i4(a, ECX, 0), "B9 00 00 00 00", "mov ecx,0x0"),
        R(0, _gen_move_gr_i4(a, EDI, -2), "BF FE FF FF FF", "mov edi,0xfffffffe"),
        R(0, _gen_move_gr_gr(a, ECX, EBX), "8B CB", "mov ecx,ebx"),
        R(0, _gen_movesx_gr_gr(a, ESI, EDX, SZ_BYTE), "0F BE F2", "movsx esi,dl"),
        R(0, _gen_movesx_gr_gr(a, EAX, EDI, SZ_WORD), "0F BF C7", "movsx eax,di"),
        R(0, _gen_move_gr_mem(a, EAX, EBP, 0, 0, 0, 4, no_override), "8B 45 00", "mov eax,DWORD PTR [ebp+0x0]"),
        R(0, _gen_move_gr_mem(a, EAX, ESP, 0, 0, 0, 4, no_override), "8B 04 24", "mov eax,DWORD PTR [esp]"),
        R(0, _gen_move_gr_mem(a, EAX, ESP, 0, 0, 8, 4, no_override), "8B 44 24 08", "mov eax,DWORD PTR [esp+0x8]"),
        R(0, _gen_move_gr_mem(a, ECX, EBX, 0, 0, 0x80, 4, no_override), "8B 8B 80 00 00 00", "mov ecx,DWORD PTR [ebx+0x80]"),
        R(0, _gen_move_gr_mem(a, EDX, 0, 0, 0, 0x1000, 4, no_override), "8B 15 00 10 00 00", "mov edx,DWORD PTR ds:0x1000"),
        R(0, _gen_move_gr_mem(a, EAX, 0, 0, 0, 0x1000, 4, no_override), "A1 00 10 00 00", "mov eax,ds:0x1000"),
        R(0, _gen_move_gr_mem(a, EAX, ECX, EDX, 4, 8, 4, no_override), "8B 44 91 08", "mov eax,DWORD PTR [ecx+edx*4+0x8]"),
        R(0, _gen_move_gr_mem(a, EAX, 0, EDX, 4, 0x10, 4, no_override), "8B 04 95 10 00 00 00", "mov eax,DWORD PTR [edx*4+0x10]"),
        R(0, _gen_move_gr_mem(a, EAX, 0, 0, 0, 0x1000, 2, no_override), "66 A1 00 10 00 00", "mov ax,ds:0x1000"),
        R(0, _gen_move_gr_mem(a, EAX, 0, 0, 0, 0x1000, 1, no_override), "A0 00 10 00 00", "mov al,ds:0x1000"),
        R(0, _gen_move_gr_mem(a, EBX, ESI, 0, 0, -4, 1, no_override), "8A 5E FC", "mov bl,BYTE PTR [esi-0x4]"),
        R(0, _gen_move_gr_mem(a, EDX, EBP, EAX, 2, -300, 2, no_override), "66 8B 94 45 D4 FE FF FF", "mov dx,WORD PTR [ebp+eax*2-0x12c]"),
        R(0, _gen_move_gr_mem(a, ECX, EAX, 0, 0, 4, 4, es_override), "26 8B 48 04", "mov ecx,DWORD PTR es:[eax+0x4]"),
        R(0, _gen_move_gr_mm(a, ECX, EAX, EBX, 1, 3), "8A 4C 18 03", "mov cl,BYTE PTR [eax+ebx*1+0x3]"),
        R(0, _gen_move_gr_mm(a, ECX, EAX, EBX, 2, 3), "66 8B 4C 58 03", "mov cx,WORD PTR [eax+ebx*2+0x3]"),
        R(0, _gen_move_gr_mm(a, ECX, EAX, EBX, 8, 3), "8B 4C D8 03", "mov ecx,DWORD PTR [eax+ebx*8+0x3]"),
        R(0, _gen_move_gr_mm(a, ECX, EAX, 2, 0, 3), "66 8B 48 03", "mov cx,WORD PTR [eax+0x3]"),
        R(0, _gen_move_gr_mm(a, ECX, EAX, 0, 0, 3), "8B 48 03", "mov ecx,DWORD PTR [eax+0x3]"),
        R(0, _gen_move_mem_gr(a, 0, ESI, 4, 0x2000, EAX, 4, no_override), "89 04 B5 00 20 00 00", "mov DWORD PTR [esi*4+0x2000],eax"),
        R(0, _gen_move_mem_gr(a, 0, 0, 0, 0x2000, EAX, 4, no_override), "A3 00 20 00 00", "mov ds:0x2000,eax"),
        R(0, _gen_move_mem_gr(a, 0, 0, 0, 0x2000, EAX, 1, no_override), "A2 00 20 00 00", "mov ds:0x2000,al"),
        R(0, _gen_move_mem_gr(a, EDI, 0, 0, 8, ECX, 2, no_override), "66 89 4F 08", "mov WORD PTR [edi+0x8],cx"),
        R(0, _gen_move_mm_gr(a, ESP, 0, 0, 12, EDX, 1), "88 54 24 0C", "mov BYTE PTR [esp+0xc],dl"),
        R(0, _gen_move_mm_i4(a, EBP, 0, 0, -8, 7, 1), "C6 45 F8 07", "mov BYTE PTR [ebp-0x8],0x7"),
        R(0, _gen_move_mm_i4(a, EBP, 0, 0, -8, 0x1234, 2), "66 C7 45 F8 34 12", "mov WORD PTR [ebp-0x8],0x1234"),
        R(0, _gen_move_mm_i4(a, EBX, ECX, 4, 0x100, -1, 4), "C7 84 8B 00 01 00 00 FF FF FF FF", "mov DWORD PTR [ebx+ecx*4+0x100],0xffffffff"),
        R(0, _gen_movesx_gr_xmm(a, EDX, ECX, 0, 0, 8, 1), "0F BE 51 08", "movsx edx,BYTE PTR [ecx+0x8]"),
        R(0, _gen_movesx_gr_xmm(a, EDX, ECX, EAX, 2, 8, 2), "0F BF 54 41 08", "movsx edx,WORD PTR [ecx+eax*2+0x8]"),
        R(0, _gen_movezx_gr_xmm(a, EDX, ECX, 1, 0, 8, 0), "0F B6 51 08", "movzx edx,BYTE PTR [ecx+0x8]"),
        R(0, _gen_movezx_gr_xmm(a, EDX, ECX, 0, 0, 8, 0), "0F B7 51 08", "movzx edx,WORD PTR [ecx+0x8]"),
        R(0, _gen_lea_gr_mm(a, EAX, EBX, ECX, 8, -1), "8D 44 CB FF", "lea eax,[ebx+ecx*8-0x1]"),
        R(0, _gen_lea_gr_mm(a, ESI, ESP, 0, 0, 0x200), "8D B4 24 00 02 00 00", "lea esi,[esp+0x200]"),
        R(0, _gen_xchg_gr_gr(a, EAX, ECX), "91", "xchg ecx,eax"),
        R(0, _gen_xchg_gr_gr(a, EDI, EAX), "97", "xchg edi,eax"),
        R(0, _gen_xchg_gr_gr(a, ECX, EDX), "87 CA", "xchg edx,ecx"),
        R(0, _gen_cmpxchg_mm_gr(a, ESI, 0, 0, 4, EBX, 4), "0F B1 5E 04", "cmpxchg DWORD PTR [esi+0x4],ebx"),
        R(0, _gen_rep_movs(a, 1), "F3 A4", "rep movs BYTE PTR es:[edi],BYTE PTR ds:[esi]"),
        R(0, _gen_rep_movs(a, 2), "66 F3 A5", "rep movs WORD PTR es:[edi],WORD PTR ds:[esi]"),
        R(0, _gen_rep_movs(a, 4), "F3 A5", "rep movs DWORD PTR es:[edi],DWORD PTR ds:[esi]"),
        R(0, _gen_cmove_gr_gr(a, JMP_LT, EAX, EDX), "0F 4C C2", "cmovl eax,edx"),
        R(0, _gen_cmove_gr_gr(a, JMP_AB, EDI, ESI), "0F 47 FE", "cmova edi,esi"),
        R(0, _gen_cmove_gr_mm(a, JMP_NE, ECX, EBP, 0, 0, -12, 4), "0F 45 4D F4", "cmovne ecx,DWORD PTR [ebp-0xc]"),
        R(0, _gen_cmove_gr_mm(a, JMP_EQ, ECX, EBP, 0, 0, -12, 2), "66 0F 44 4D F4", "cmove cx,WORD PTR [ebp-0xc]"),
        R(0, _gen_setcc_gr(a, EDX, JMP_GE, SZ_BYTE), "0F 9D D2", "setge dl"),
        R(0, _gen_setcc_gr(a, EBX, JMP_SIGN, SZ_BYTEH), "0F 98 FF", "sets bh"),
        R(0, _gen_lock_prefix(a), "F0", ""),  // a prefix: see LockPrefixJoinsNextInstruction
        R(0, _gen_addr(a, 0xCAFEBABE), "BE BA FE CA", ""),  // data, not an instruction
        R(0, _gen_addr1(a, 0x90), "90", "nop"),
        // thread block
        R(0, _gen_move_gr_fs(a, EAX, 0), "64 A1 00 00 00 00", "mov eax,fs:0x0"),
        R(0, _gen_move_gr_fs(a, ECX, 8), "64 8B 0D 08 00 00 00", "mov ecx,DWORD PTR fs:0x8"),
        R(0, _gen_move_fs_gr(a, EAX), "64 A3 00 00 00 00", "mov fs:0x0,eax"),
        R(0, _gen_move_fs_gr(a, EDX), "64 89 15 00 00 00 00", "mov DWORD PTR fs:0x0,edx"),
        R(0, _gen_get_ee(a, EAX), "64 A1 00 00 00 00 8B 40 FC", "mov eax,fs:0x0;mov eax,DWORD PTR [eax-0x4]"),
        R(0, _gen_get_ee(a, ECX), "64 8B 0D 00 00 00 00 8B 49 FC", "mov ecx,DWORD PTR fs:0x0;mov ecx,DWORD PTR [ecx-0x4]"),
        R(0, _gen_push_ee(a, ESI), "64 8B 35 00 00 00 00 FF 76 FC", "mov esi,DWORD PTR fs:0x0;push DWORD PTR [esi-0x4]"),
        // stack
        R(0, _gen_push(a, EBP), "55", "push ebp"),
        R(0, _gen_pop(a, EDI), "5F", "pop edi"),
        R(0, _gen_push_imm(a, 127), "6A 7F", "push 0x7f"),
        R(0, _gen_push_imm(a, 128), "68 80 00 00 00", "push 0x80"),
        R(0, _gen_push_imm(a, -128), "6A 80", "push 0xffffff80"),
        R(0, _gen_push_mem(a, EBX, 16, no_override), "FF 73 10", "push DWORD PTR [ebx+0x10]"),
        R(0, _gen_push_mem(a, 0, 0x3000, fs_override), "64 FF 35 00 30 00 00", "push DWORD PTR fs:0x3000"),
        R(0, _gen_push_mm(a, ESP, 4), "FF 74 24 04", "push DWORD PTR [esp+0x4]"),
        // integer arithmetic, register pairs
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_add, EAX, ECX, 4), "03 C1", "add eax,ecx"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_or, EDX, EBX, 4), "0B D3", "or edx,ebx"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_adc, EDX, EBX, 4), "13 D3", "adc edx,ebx"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_sbb, EDX, EBX, 4), "1B D3", "sbb edx,ebx"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_and, ESI, EDI, 4), "23 F7", "and esi,edi"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_sub, ESI, EDI, 4), "2B F7", "sub esi,edi"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_sub2, ESI, EDI, 4), "2B F7", "sub esi,edi"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_xor, EAX, EAX, 4), "33 C0", "xor eax,eax"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_cmp, ECX, EDX, 4), "3B CA", "cmp ecx,edx"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_test, ECX, ECX, 4), "85 C9", "test ecx,ecx"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_add, EAX, ECX, 1), "02 C1", "add al,cl"),
        R(0, _gen_ARITHMETIC_xgr_xgr(a, gen_cmp, AH, BH, 1), "3A E7", "cmp ah,bh"),
        // integer arithmetic with an immediate, register forms
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 8, 4), "83 C4 08", "add esp,0x8"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_add, EAX, 0x1000, 4), "05 00 10 00 00", "add eax,0x1000"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_add, EAX, 8, 4), "83 C0 08", "add eax,0x8"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_add, EAX, 8, 1), "04 08", "add al,0x8"),
        R(4, _gen_ARITHMETIC_xgr_i4(a, gen_add, ECX, 1, 4), "41", "inc ecx"),
        R(5, _gen_ARITHMETIC_xgr_i4(a, gen_add, ECX, 1, 4), "83 C1 01", "add ecx,0x1"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_add2, ECX, 1, 4), "83 C1 01", "add ecx,0x1"),
        R(2, _gen_ARITHMETIC_xgr_i4(a, gen_add2, ECX, 1, 4), "83 C1 01", "add ecx,0x1"),
        R(3, _gen_ARITHMETIC_xgr_i4(a, gen_sub, EDI, 1, 4), "4F", "dec edi"),
        R(4, _gen_ARITHMETIC_xgr_i4(a, gen_sub, EDI, -1, 4), "47", "inc edi"),
        R(4, _gen_ARITHMETIC_xgr_i4(a, gen_add, EDI, -1, 4), "4F", "dec edi"),
        R(5, _gen_ARITHMETIC_xgr_i4(a, gen_sub, EDI, 1, 4), "83 EF 01", "sub edi,0x1"),
        R(2, _gen_ARITHMETIC_xgr_i4(a, gen_add, EDX, 1, 2), "66 42", "inc dx"),
        R(5, _gen_ARITHMETIC_xgr_i4(a, gen_add, EDX, 1, 2), "66 83 C2 01", "add dx,0x1"),
        R(5, _gen_ARITHMETIC_xgr_i4(a, gen_add, EDX, 1, 1), "80 C2 01", "add dl,0x1"),
        R(5, _gen_ARITHMETIC_xgr_i4(a, gen_sub, EDX, 1, SZ_BYTEH), "80 EE 01", "sub dh,0x1"),
        R(3, _gen_ARITHMETIC_xmm_i4(a, gen_sub, EBP, 0, 0, -4, 1, 1), "FE 4D FC", "dec BYTE PTR [ebp-0x4]"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_sub2, EDI, 1, 4), "83 EF 01", "sub edi,0x1"),
        R(4, _gen_ARITHMETIC_xgr_i4(a, gen_add, EDX, 1, 2), "66 42", "inc dx"),
        R(4, _gen_ARITHMETIC_xgr_i4(a, gen_add, EDX, 1, 1), "FE C2", "inc dl"),
        R(4, _gen_ARITHMETIC_xgr_i4(a, gen_sub, EDX, 1, SZ_BYTEH), "FE CE", "dec dh"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_test, EAX, 1, 4), "F7 C0 01 00 00 00", "test eax,0x1"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_test, ECX, 0x100, 4), "F7 C1 00 01 00 00", "test ecx,0x100"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_test, EAX, 0x1000, 4), "A9 00 10 00 00", "test eax,0x1000"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_test, EAX, 0x40, 1), "A8 40", "test al,0x40"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_test, EBX, 0x40, 1), "F6 C3 40", "test bl,0x40"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_test, EAX, 0x40, SZ_BYTEH), "F6 C4 40", "test ah,0x40"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_and, EAX, 0xFA, 4), "25 FA 00 00 00", "and eax,0xfa"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_and, ESI, 0xFA, 4), "81 E6 FA 00 00 00", "and esi,0xfa"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_or, EBX, -1, 4), "83 CB FF", "or ebx,0xffffffff"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_xor, EDX, 0x80000000, 4), "81 F2 00 00 00 80", "xor edx,0x80000000"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_adc, EDX, 0, 4), "83 D2 00", "adc edx,0x0"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_sbb, EAX, 0, 4), "83 D8 00", "sbb eax,0x0"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_cmp, ESI, 0x7FFFFFFF, 4), "81 FE FF FF FF 7F", "cmp esi,0x7fffffff"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EAX, 3, 4), "83 F8 03", "cmp eax,0x3"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_cmp, ECX, 200, 2), "66 81 F9 C8 00", "cmp cx,0xc8"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_cmp, ECX, 5, 2), "66 83 F9 05", "cmp cx,0x5"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_cmp, ECX, 5, 1), "80 F9 05", "cmp cl,0x5"),
        R(0, _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, 128, 4), "81 EC 80 00 00 00", "sub esp,0x80"),
        // memory forms
        R(0, _gen_ARITHMETIC_xmm_i4(a, gen_cmp, EBX, 0, 0, 4, 0, 4), "83 7B 04 00", "cmp DWORD PTR [ebx+0x4],0x0"),
        R(4, _gen_ARITHMETIC_xmm_i4(a, gen_add, EBP, 0, 0, -4, 1, 4), "FF 45 FC", "inc DWORD PTR [ebp-0x4]"),
        R(5, _gen_ARITHMETIC_xmm_i4(a, gen_add, EBP, 0, 0, -4, 1, 4), "83 45 FC 01", "add DWORD PTR [ebp-0x4],0x1"),
        R(4, _gen_ARITHMETIC_xmm_i4(a, gen_sub, EBP, 0, 0, -4, 1, 1), "FE 4D FC", "dec BYTE PTR [ebp-0x4]"),
        R(0, _gen_ARITHMETIC_xmm_i4(a, gen_and, EAX, 0, 0, 4, 0xFF, 4), "81 60 04 FF 00 00 00", "and DWORD PTR [eax+0x4],0xff"),
        R(0, _gen_ARITHMETIC_xmm_i4(a, gen_test, ECX, 0, 0, -1, 0x40, 1), "F6 41 FF 40", "test BYTE PTR [ecx-0x1],0x40"),
        R(0, _gen_ARITHMETIC_xmm_i4(a, gen_test, ECX, 0, 0, -1, 0x40, 4), "F7 41 FF 40 00 00 00", "test DWORD PTR [ecx-0x1],0x40"),
        R(0, _gen_ARITHMETIC_xmm_i4(a, gen_or, 0, 0, 0, 0x5000, 1, 2), "66 83 0D 00 50 00 00 01", "or WORD PTR ds:0x5000,0x1"),
        R(0, _gen_ARITHMETIC_xmm_gr(a, gen_add, ESP, 0, 0, 4, EAX, 4), "01 44 24 04", "add DWORD PTR [esp+0x4],eax"),
        R(0, _gen_ARITHMETIC_xmm_gr(a, gen_sbb, ESI, EDI, 4, 0, EDX, 4), "19 14 BE", "sbb DWORD PTR [esi+edi*4],edx"),
        R(0, _gen_ARITHMETIC_xmm_gr(a, gen_cmp, EBP, 0, 0, 8, ECX, 2), "66 39 4D 08", "cmp WORD PTR [ebp+0x8],cx"),
        R(0, _gen_ARITHMETIC_xmm_gr(a, gen_xor, EBP, 0, 0, 8, ECX, 1), "30 4D 08", "xor BYTE PTR [ebp+0x8],cl"),
        R(0, _gen_ARITHMETIC_gr_xmm(a, gen_sub, EBX, EBP, 0, 0, -16, 4), "2B 5D F0", "sub ebx,DWORD PTR [ebp-0x10]"),
        R(0, _gen_ARITHMETIC_gr_xmm(a, gen_cmp, EAX, ECX, 0, 0, 0, 4), "3B 01", "cmp eax,DWORD PTR [ecx]"),
        R(0, _gen_ARITHMETIC_gr_xmm(a, gen_and, EAX, ECX, 0, 0, 0, 2), "66 23 01", "and ax,WORD PTR [ecx]"),
        // multiply, divide, shifts
        R(0, _gen_mul_gr_i4(a, ECX, ECX, 10), "6B C9 0A", "imul ecx,ecx,0xa"),
        R(0, _gen_mul_gr_i4(a, ECX, ECX, 1000), "69 C9 E8 03 00 00", "imul ecx,ecx,0x3e8"),
        R(0, _gen_mul_gr_gr(a, ECX, EBX), "0F AF CB", "imul ecx,ebx"),
        R(0, _gen_imul_gr(a, EDX), "F7 EA", "imul edx"),
        R(0, _gen_umul_gr(a, EDX), "F7 E2", "mul edx"),
        R(0, _gen_div_gr(a, ECX), "F7 F9", "idiv ecx"),
        R(0, _gen_udiv_gr(a, EBX), "F7 F3", "div ebx"),
        R(0, _gen_neg_gr(a, ESI), "F7 DE", "neg esi"),
        R(0, _gen_cdq(a), "99", "cdq"),
        R(0, _gen_SHIFT_gr_i4(a, gen_shl, ECX, 1), "D1 E1", "shl ecx,1"),
        R(0, _gen_SHIFT_gr_i4(a, gen_shr, ECX, 3), "C1 F9 03", "sar ecx,0x3"),
        R(0, _gen_SHIFT_gr_i4(a, gen_ushr, EDX, 1), "D1 EA", "shr edx,1"),
        R(0, _gen_SHIFT_gr_i4(a, gen_ushr, EDX, 31), "C1 EA 1F", "shr edx,0x1f"),
        R(0, _gen_SHIFT_gr(a, gen_shl, EAX), "D3 E0", "shl eax,cl"),
        R(0, _gen_SHIFT_gr(a, gen_shr, EDI), "D3 FF", "sar edi,cl"),
        R(0, _gen_SHIFT_gr(a, gen_ushr, EBX), "D3 EB", "shr ebx,cl"),
        R(0, _gen_SHIFT8_gr_gr_i4(a, gen_shld, EDX, EAX, 5), "0F A4 C2 05", "shld edx,eax,0x5"),
        R(0, _gen_SHIFT8_gr_gr_i4(a, gen_shrd, EAX, EDX, 7), "0F AC D0 07", "shrd eax,edx,0x7"),
        R(0, _gen_SHIFT8_gr_gr_gr(a, gen_shrd, EAX, EDX, ECX), "0F AD D0", "shrd eax,edx,cl"),
        R(0, _gen_SHIFT8_gr_gr_gr(a, gen_shld, EDX, EAX, ECX), "0F A5 C2", "shld edx,eax,cl"),
        // control transfer (position-independent forms)
        R(0, _gen_jmpcc(a, JMP_UNCOND, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_LONG), "E9 BE BA FE CA", "jmp 0x.."),
        R(0, _gen_jmpcc(a, JMP_NE, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_SHORT), "75 BE", "jne 0x.."),
        R(0, _gen_jmpcc(a, JMP_O, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_FORCE_LONG), "0F 80 BE BA FE CA", "jo 0x.."),
        R(0, _gen_call_(a, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), nullptr), "E8 BE BA FE CA", "call 0x.."),
        R(0, _gen_call_gr(a, ECX), "FF D1", "call ecx"),
        R(0, _gen_call_indirect(a, EAX, 0), "FF 10", "call DWORD PTR [eax]"),
        R(0, _gen_call_indirect(a, EBP, 8), "FF 55 08", "call DWORD PTR [ebp+0x8]"),
        R(0, _gen_call_indirect(a, EBX, 0x400), "FF 93 00 04 00 00", "call DWORD PTR [ebx+0x400]"),
        R(0, _gen_call_indirect_mm(a, 0x12345678), "FF 15 78 56 34 12", "call DWORD PTR ds:0x12345678"),
        R(0, _gen_jmp_gr(a, 0, 0, ECX), "FF E1", "jmp ecx"),
        R(0, _gen_ret(a), "C3", "ret"),
        // x87
        R(0, _gen_move_fr_mm(a, EBP, 0, 0, -8), "D9 45 F8", "fld DWORD PTR [ebp-0x8]"),
        R(0, _gen_move_fr8_mm(a, ESP, 0, 0, 0), "DD 04 24", "fld QWORD PTR [esp]"),
        R(0, _gen_move_mm_fr(a, EAX, ECX, 4, 8, NO_POP), "D9 54 88 08", "fst DWORD PTR [eax+ecx*4+0x8]"),
        R(0, _gen_move_mm_fr(a, EAX, ECX, 4, 8, 1), "D9 5C 88 08", "fstp DWORD PTR [eax+ecx*4+0x8]"),
        R(0, _gen_move_mm_fr8(a, EAX, ECX, 8, 8, NO_POP), "DD 54 C8 08", "fst QWORD PTR [eax+ecx*8+0x8]"),
        R(0, _gen_move_mm_fr8(a, EAX, ECX, 8, 8, 1), "DD 5C C8 08", "fstp QWORD PTR [eax+ecx*8+0x8]"),
        R(0, _gen_move_fri_mm(a, ESP, 0, 0, 4, 4), "DB 44 24 04", "fild DWORD PTR [esp+0x4]"),
        R(0, _gen_move_fri_mm(a, ESP, 0, 0, 4, 8), "DF 6C 24 04", "fild QWORD PTR [esp+0x4]"),
        R(0, _gen_move_mm_fr4i(a, ESP, -4), "DB 54 24 FC", "fist DWORD PTR [esp-0x4]"),
        R(0, _gen_move_mm_fr8i(a, ESP, -8), "DF 7C 24 F8", "fistp QWORD PTR [esp-0x8]"),
        R(0, _gen_move_fr_imm(a, 0), "D9 EE", "fldz"),
        R(0, _gen_move_fr_imm(a, 1), "D9 E8", "fld1"),
        R(0, _gen_move_fr_fr(a, 3, 0, NO_POP), "DD D3", "fst st(3)"),
        R(0, _gen_move_fr_fr(a, 3, 0, 1), "DD DB", "fstp st(3)"),
        R(0, _gen_move_fr_fr(a, 0, 2, 1), "D9 C2", "fld st(2)"),
        R(0, _gen_cmove_fr_fr(a, JMP_C, 0, 1), "DA C1", "fcmovb st,st(1)"),
        R(0, _gen_cmove_fr_fr(a, JMP_NC, 0, 4), "DB C4", "fcmovnb st,st(4)"),
        R(0, _gen_xchg_fr_fr(a, 2, 3), "D9 CA D9 CB D9 CA", "fxch st(2);fxch st(3);fxch st(2)"),
        R(0, _gen_xchg_fr_fr(a, 0, 5), "D9 CD", "fxch st(5)"),
        R(0, _gen_pop_fr(a), "DD D8", "fstp st(0)"),
        R(4, _gen_push_fr(a), "D9 EE", "fldz"),
        R(3, _gen_push_fr(a), "D9 F6", "fdecstp"),
        R(2, _gen_push_fr(a), "D9 F6", "fdecstp"),
        R(5, _gen_push_fr(a), "D9 EE", "fldz"),
        R(0, _gen_fdecstp(a), "D9 F6", "fdecstp"),
        R(0, _gen_cmp_fr_fr(a, 1, 0, 0), "D8 D1", "fcom st(1)"),
        R(0, _gen_cmp_fr_fr(a, 2, 0, 1), "D8 DA", "fcomp st(2)"),
        R(0, _gen_cmp_fr_fr(a, 1, 0, 2), "DE D9", "fcompp"),
        R(0, _gen_cmpi_fr_fr(a, 1, 0, 0), "DB F1", "fcomi st,st(1)"),
        R(0, _gen_cmpi_fr_fr(a, 3, 0, 1), "DF F3", "fcomip st,st(3)"),
        R(0, _gen_cmpi_fr_fr(a, 1, 0, 2), "DF F1 DD D8", "fcomip st,st(1);fstp st(0)"),
        R(0, _gen_add_fr_fr(a, 2, 0, NO_POP), "DC C2", "fadd st(2),st"),
        R(0, _gen_add_fr_fr(a, 2, 0, 1), "DE C2", "faddp st(2),st"),
        R(0, _gen_add_fr_fr(a, 0, 3, NO_POP), "D8 C3", "fadd st,st(3)"),
        R(0, _gen_sub_fr_fr(a, 1, 0, NO_POP), "DC E9", "fsub st(1),st"),
        R(0, _gen_sub_fr_fr(a, 1, 0, 1), "DE E9", "fsubp st(1),st"),
        R(0, _gen_sub_fr_fr(a, 0, 1, NO_POP), "D8 E1", "fsub st,st(1)"),
        R(0, _gen_subr_fr_fr(a, 1, 0, 1), "DE E1", "fsubrp st(1),st"),
        R(0, _gen_subr_fr_fr(a, 0, 2, NO_POP), "D8 EA", "fsubr st,st(2)"),
        R(0, _gen_mul_fr_fr(a, 1, 0, 1), "DE C9", "fmulp st(1),st"),
        R(0, _gen_mul_fr_fr(a, 0, 1, NO_POP), "D8 C9", "fmul st,st(1)"),
        R(0, _gen_div_fr_fr(a, 1, 0, 1), "DE F9", "fdivp st(1),st"),
        R(0, _gen_div_fr_fr(a, 0, 1, NO_POP), "D8 F1", "fdiv st,st(1)"),
        R(0, _gen_divr_fr_fr(a, 1, 0, 1), "DE F1", "fdivrp st(1),st"),
        R(0, _gen_divr_fr_fr(a, 0, 1, NO_POP), "D8 F9", "fdivr st,st(1)"),
        R(0, _gen_rem_fr_fr(a, 1, 0), "D9 F8", "fprem"),
        R(0, _gen_neg_fr(a, 0), "D9 E0", "fchs"),
        R(0, _gen_abs_fr(a, 0), "D9 E1", "fabs"),
        R(0, _gen_test_fr(a, 0), "D9 E4", "ftst"),
        R(0, _gen_fxam(a), "D9 E5", "fxam"),
        R(0, _gen_fnstsw(a), "DF E0", "fnstsw ax"),
        R(0, _gen_sahf(a), "9E", "sahf"),
        R(0, _gen_finit(a), "DB E3", "fninit"),
        R(0, _gen_fldln2(a), "D9 ED", "fldln2"),
        R(0, _gen_fyl2x(a), "D9 F1", "fyl2x"),
        R(0, _gen_math_fr(a, 9), "D9 F5", "fprem1"),
        R(0, _gen_math_fr(a, 10), "D9 F3", "fpatan"),
        R(0, _gen_math_fr(a, 30), "D9 F3", "fpatan"),
        R(0, _gen_math_fr(a, 25), "D9 FE", "fsin"),
        R(0, _gen_math_fr(a, 26), "D9 FF", "fcos"),
        R(0, _gen_math_fr(a, 27), "D9 F2", "fptan"),
        R(0, _gen_math_fr(a, 33), "D9 FA", "fsqrt"),
        R(0, _gen_math_fr(a, 36), "D9 FC", "frndint"),
        R(0, _gen_ARITHMETIC_fr_mm(a, gen_fadd, EBP, 0, 0, -8, 4), "D8 45 F8", "fadd DWORD PTR [ebp-0x8]"),
        R(0, _gen_ARITHMETIC_fr_mm(a, gen_fsub, EBP, 0, 0, -8, 8), "DC 65 F8", "fsub QWORD PTR [ebp-0x8]"),
        R(0, _gen_ARITHMETIC_fr_mm(a, gen_fmul, EBP, 0, 0, -8, 4), "D8 4D F8", "fmul DWORD PTR [ebp-0x8]"),
        R(0, _gen_ARITHMETIC_fr_mm(a, gen_fdiv, EBP, 0, 0, -8, 8), "DC 75 F8", "fdiv QWORD PTR [ebp-0x8]"),
        R(0, _gen_ARITHMETIC_fr_mm(a, gen_fsubr, EBP, 0, 0, -8, 4), "D8 6D F8", "fsubr DWORD PTR [ebp-0x8]"),
        R(0, _gen_ARITHMETIC_fr_mm(a, gen_fdivr, EBP, 0, 0, -8, 8), "DC 7D F8", "fdivr QWORD PTR [ebp-0x8]"),
        R(0, _gen_ARITHMETIC_fr_mm(a, gen_fcom, EBP, 0, 0, -8, 4), "D8 55 F8", "fcom DWORD PTR [ebp-0x8]"),
        R(0, _gen_ARITHMETIC_fr_mm(a, gen_fcomp, EBP, 0, 0, -8, 8), "DC 5D F8", "fcomp QWORD PTR [ebp-0x8]"),
        // padding
        R(0, _gen_nop(a, 1), "90", "nop"),
        R(0, _gen_nop(a, 2), "8D 00", "lea eax,[eax]"),
        R(0, _gen_nop(a, 3), "8D 24 24", "lea esp,[esp]"),
        R(0, _gen_nop(a, 4), "8D 64 24 00", "lea esp,[esp+0x0]"),
        R(0, _gen_nop(a, 5), "8D 64 24 00 90", "lea esp,[esp+0x0];nop"),
        R(0, _gen_nop(a, 6), "8D 80 00 00 00 00", "lea eax,[eax+0x0]"),
        R(0, _gen_nop(a, 7), "8D A4 24 00 00 00 00", "lea esp,[esp+0x0]"),
        R(0, _gen_nop(a, 15), "8D A4 24 00 00 00 00 8D A4 24 00 00 00 00 90",
          "lea esp,[esp+0x0];lea esp,[esp+0x0];nop"),
    };
    return t;
}

std::vector<int> types_of(const Row& row) {
    return row.type ? std::vector<int>{row.type} : std::vector<int>{2, 3, 4, 5};
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> v;
    size_t p = 0;
    while (true) {
        size_t q = s.find(';', p);
        v.push_back(s.substr(p, q - p));
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return v;
}

// Write pass: bytes as the row says; the returned length is the byte count.
TEST(EncoderTable, WritePassBytes) {
    for (const Row& row : rows()) {
        for (int type : types_of(row)) {
            ProcessorType pt(type);
            Emission e;
            int n = row.emit(&e.ia);
            EXPECT_EQ(hex(e.bytes()), row.bytes) << row.label << " (type " << type << ")";
            EXPECT_EQ(static_cast<size_t>(n), e.bytes().size()) << row.label;
        }
    }
}

// Size pass: the same length is counted, in the method and in the current block, and
// the code pointer does not move.
TEST(EncoderTable, SizePassCountsSameLength) {
    for (const Row& row : rows()) {
      for (int type : types_of(row)) {
        ProcessorType pt(type);
        Emission e;
        e.size_pass();
        FakeBlock blocks[3];
        bbattribute* tbl[3] = {&blocks[0], &blocks[1], &blocks[2]};
        e.ia.BB_tbl = tbl;
        e.ia.BB_tbl_idx = 2;
        CODEPTR before = e.ia.ccp;
        int n = row.emit(&e.ia);
        size_t expect = parse_hex(row.bytes).size();
        EXPECT_EQ(static_cast<size_t>(n), expect) << row.label;
        EXPECT_EQ(e.ia.native_code_size, expect) << row.label;
        EXPECT_EQ(blocks[2].native_code_size, expect) << row.label;
        EXPECT_EQ(blocks[1].native_code_size, 0u) << row.label;
        EXPECT_EQ(e.ia.ccp, before) << row.label;
      }
    }
}

// The bytes of every row, written one after another, disassemble to the instructions
// the row names.
TEST(EncoderTable, ObjdumpAgrees) {
    std::vector<uint8_t> blob;
    std::vector<std::pair<size_t, const Row*>> starts;
    for (const Row& row : rows()) {
        if (!*row.disasm) continue;
        ProcessorType pt(types_of(row).front());
        Emission e;
        row.emit(&e.ia);
        starts.push_back({blob.size(), &row});
        auto b = e.bytes();
        blob.insert(blob.end(), b.begin(), b.end());
    }
    auto lines = objdump(blob.data(), blob.size());
    ASSERT_FALSE(lines.empty()) << "objdump produced nothing";
    std::map<size_t, std::string> at;
    for (auto& l : lines) at[l.offset] = l.text;
    for (auto& [off, row] : starts) {
        auto want = split(row->disasm);
        auto it = at.find(off);
        for (size_t i = 0; i < want.size(); i++, ++it) {
            ASSERT_NE(it, at.end()) << row->label << ": no instruction at " << off;
            if (i == 0) {
                EXPECT_EQ(it->first, off) << row->label;
            }
            std::string got = it->second;
            const std::string& w = want[i];
            // "0x.." stands for an address that depends on where the row landed.
            if (w.size() > 4 && w.compare(w.size() - 4, 4, "0x..") == 0) {
                EXPECT_EQ(got.substr(0, w.size() - 2), w.substr(0, w.size() - 2)) << row->label;
            } else {
                EXPECT_EQ(got, w) << row->label << " at " << it->first;
            }
        }
    }
}

TEST(EncoderTable, LockPrefixJoinsNextInstruction) {
    Emission e;
    _gen_lock_prefix(&e.ia);
    _gen_cmpxchg_mm_gr(&e.ia, ESI, 0, 0, 4, EBX, 4);
    auto b = e.bytes();
    auto lines = objdump(b.data(), b.size());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "lock cmpxchg DWORD PTR [esi+0x4],ebx");
}

}  // namespace
