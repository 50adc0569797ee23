// A compiler library for tests on our virtual machine: the compiler with stages that pass the
// methods of classes RtDemo and RtTrace and an emitter that installs hand-assembled code for
// them (made with the encoder and the frame emitters, with the stack-pointer offsets and the
// bytecode positions of their call and exception sites that stack traces read); every other
// method fails its front end or its emission and stays interpreted. Each installation is
// reported on standard error.
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "gen_frame.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_mem.h"
#include "jit_runtime.h"

namespace {

MethodBlock *find_method(MethodBlock *mb, const char *name)
{
    ClassClass *cb = mb->member.clazz;
    for (int i = 0; i < cb->methods_count; i++)
        if (strcmp(cb->methods[i].member.name, name) == 0)
            return &cb->methods[i];
    return nullptr;
}

bool is_demo(MinfoT *m)
{
    const char *cname = m->mb->member.clazz->name;
    return (strcmp(cname, "RtDemo") == 0 || strcmp(cname, "RtTrace") == 0) && find_method(m->mb, "main") != m->mb;
}

// The bytecode position of the nth instruction of `mb` with one of the opcodes (the
// interpreter may have rewritten it into its quick form).
int32_t bytecode_position(MethodBlock *mb, std::initializer_list<int> opcodes, int nth = 0)
{
    for (uint32_t pc = 0; pc < mb->code_length;) {
        for (int op : opcodes)
            if (mb->code[pc] == op && nth-- == 0)
                return (int32_t)pc;
        uint32_t n = bytecode_length_at(mb->code, mb->code_length, pc);
        if (n == 0)
            break;
        pc += n;
    }
    return -1;
}

int32_t call_position(MethodBlock *mb, int nth)
{
    return bytecode_position(mb, {opc_invokestatic, opc_invokestatic_quick}, nth);
}

// The method a call instruction at `pc` names, resolved now (loaded, not initialized).
MethodBlock *called_method(MethodBlock *mb, int32_t pc, ExecEnv *ee)
{
    if (pc < 0)
        return nullptr;
    unsigned idx = (unsigned)(mb->code[pc + 1] << 8 | mb->code[pc + 2]);
    cp_item_type *cp = mb->member.clazz->constantpool;
    if (!CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, idx) &&
        !lumora_ResolveClassConstantFromClass2(mb->member.clazz, idx, ee, 1u << CONSTANT_Methodref, FALSE))
        return nullptr;
    return cp[idx].mb;
}

// A 32-bit immediate operand written byte by byte.
void emit_imm32(INSTATTR *a, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        _gen_addr1(a, (uint8_t)(v >> (8 * i)));
}

int demo_only(MinfoT *m, ExecEnv *)
{
    if (!is_demo(m))
        return 1;
    m->n_bb = 2;
    return 0;
}

int pass(MinfoT *m, ExecEnv *)
{
    m->n_bb = 2;
    return 0;
}

// Emission of one method: a size pass of the prolog (the glue's size), then the write pass.
struct Emit {
    INSTATTR ia{};
    instgenattribute_md md{};
    unsigned char scratch[256];
    int glue = 0;
    MinfoT *m;
    explicit Emit(MinfoT *minfo) : m(minfo)
    {
        ia.md = &md;
        ia.mb = minfo->mb;
        ia.minfo = minfo;
        ia.status = IS_NO_SCHEDULING;
    }
    // ESP displacement of argument word i.
    int32_t arg(int i) { return 4 * (ia.mb->args_size - i) - md.current_sp_offset; }
    // Behind a return in the middle: the body's stack-pointer offset again, recorded.
    void body_offset(int16_t sp)
    {
        md.current_sp_offset = sp;
        update_sp_offset_table(&ia, sp);
    }
    CODEPTR run(uint8_t used, const std::function<void(INSTATTR *)> &body, CODEPTR mem, CODEPTR *entry)
    {
        ia.pass = 1;
        ia.ccp = scratch + 4;
        init_use_regs(&ia);
        gen_method_prolog(&ia, &glue);
        ia.pass = 2;
        ia.ccp = mem;
        md.code_area_top = mem;
        md.used_regs = used;
        init_use_regs(&ia);
        adjust_method_entry_point(&ia, ia.mb, glue);
        CODEPTR body_start = ia.ccp;
        int g = glue;
        gen_method_prolog(&ia, &g);
        *entry = body_start + glue + 10;
        body(&ia);
        return ia.ccp;
    }
};

// Pushes the words, loads the register words, calls through the callee's block, pops.
void call(INSTATTR *a, MethodBlock *callee, int nwords)
{
    gen_load_argument_registers(a, callee);
    gen_call_method_entry(a, callee);
    if (nwords > 0)
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4 * nwords, 4);
}

int demo_emitter(MinfoT *m, ExecEnv *ee)
{
    MethodBlock *mb = m->mb;
    std::string name = mb->member.name;
    static test_and_throw sites[8];
    m->test_and_throw_anchor = sites;
    Emit e(m);
    e.md.throw_next = sites;
    void *mem = nullptr;
    jit_code_mem_alloc(&mem, &m->m_block_list, 1024);
    if (mem == nullptr)
        return 1;
    CODEPTR code = static_cast<CODEPTR>(mem), entry = nullptr, end = nullptr;
    if (name == "sum6") {
        // a + 2b + 3c + 4d + 5e + 6f: three words in registers, three in slots.
        end = e.run(reg_bit[EBX] | reg_bit[EDI], [&](INSTATTR *a) {
            _gen_move_gr_i4(a, EBX, 0);
            for (int i = 0; i < 6; i++) {
                int r = i == 0 ? EAX : i == 1 ? EDX : i == 2 ? ECX : EDI;
                if (r == EDI)
                    _gen_move_gr_mem(a, EDI, ESP, 0, 0, e.arg(i), 4, no_override);
                _gen_mul_gr_i4(a, r, r, i + 1);
                _gen_ARITHMETIC_xgr_xgr(a, gen_add, EBX, r, 4);
            }
            gen_method_ireturn(a, EBX);
        }, code, &entry);
    } else if (name == "fib") {
        end = e.run(reg_bit[EBX] | reg_bit[ESI], [&](INSTATTR *a) {
            _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EAX, 2, 4);
            _gen_addr1(a, 0x7D);   // jge over the return
            _gen_addr1(a, 0x00);
            CODEPTR j = a->ccp;
            int16_t sp = a->md->current_sp_offset;
            gen_method_ireturn(a, EAX);
            j[-1] = (uint8_t)(a->ccp - j);
            e.body_offset(sp);
            _gen_move_gr_gr(a, EBX, EAX);
            for (int k = 1; k <= 2; k++) {
                _gen_lea_gr_mm(a, ECX, EBX, 0, 0, -k);
                _gen_push(a, ECX);
                call(a, mb, 1);
                if (k == 1)
                    _gen_move_gr_gr(a, ESI, EAX);
            }
            _gen_ARITHMETIC_xgr_xgr(a, gen_add, EAX, ESI, 4);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "quot") {
        // a / b with the processor's divide: faults become exceptions.
        end = e.run(0, [&](INSTATTR *a) {
            _gen_move_gr_gr(a, ECX, EDX);
            _gen_cdq(a);
            register_bytecode_position(a, bytecode_position(mb, {opc_idiv}), a->ccp);
            _gen_div_gr(a, ECX);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "viaInterp") {
        // helper(a, b) + 1, helper being left to the interpreter.
        MethodBlock *helper = find_method(mb, "helper");
        end = e.run(0, [&](INSTATTR *a) {
            _gen_push(a, EAX);
            _gen_push(a, EDX);
            call(a, helper, 2);
            _gen_ARITHMETIC_xgr_i4(a, gen_add, EAX, 1, 4);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "lsub") {
        // a - c + b for (long a, int b, long c).
        end = e.run(reg_bit[EBX], [&](INSTATTR *a) {
            _gen_ARITHMETIC_gr_xmm(a, gen_sub, EDX, ESP, 0, 0, e.arg(4), 4);
            _gen_ARITHMETIC_gr_xmm(a, gen_sbb, EAX, ESP, 0, 0, e.arg(4) + 4, 4);
            _gen_move_gr_gr(a, EBX, ECX);
            _gen_SHIFT_gr_i4(a, gen_ushr, EBX, 31);
            _gen_neg_gr(a, EBX);
            _gen_ARITHMETIC_xgr_xgr(a, gen_add, EDX, ECX, 4);
            _gen_ARITHMETIC_xgr_xgr(a, gen_adc, EAX, EBX, 4);
            gen_method_lreturn(a, EDX, EAX);
        }, code, &entry);
    } else if (name == "length") {
        // a.length with the load registered as a null-access site.
        end = e.run(0, [&](INSTATTR *a) {
            register_bytecode_position(a, bytecode_position(mb, {opc_arraylength}), a->ccp);
            jit_register_exception_site(a->ccp);
            _gen_move_gr_mem(a, EAX, EAX, 0, 0, 0, 4, no_override);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "rethrow") {
        // throw t (NullPointerException for null).
        end = e.run(0, [&](INSTATTR *a) {
            gen_athrow(a, EAX);
            gen_call_rtlib_to_throw_exception(a, 0, 0);
        }, code, &entry);
    } else if (name == "areaOf") {
        // d.area() + 100 through d's method table (a null d faults at the load).
        MethodBlock *area = find_method(mb, "area");
        end = e.run(reg_bit[EBX], [&](INSTATTR *a) {
            _gen_push(a, EAX);
            gen_invoke_virtual(a, area, EBX);
            _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4, 4);
            _gen_ARITHMETIC_xgr_i4(a, gen_add, EAX, 100, 4);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "areaOfShape") {
        // s.area() + 1000 through the receiver's interface table.
        ClassClass *cb = mb->member.clazz;
        MethodBlock *area = nullptr;
        for (int i = 0; cb->imethodtable != nullptr && i < cb->imethodtable->icount; i++) {
            ClassClass *ic = cb->imethodtable->itable[i].classdescriptor;
            if (strcmp(ic->name, "RtShape") == 0)
                area = &ic->methods[0];
        }
        if (area == nullptr)
            return 1;
        end = e.run(reg_bit[ESI], [&](INSTATTR *a) {
            _gen_push(a, EAX);
            gen_invoke_interface(a, area, ESI);
            _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4, 4);
            _gen_ARITHMETIC_xgr_i4(a, gen_add, EAX, 1000, 4);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "depth") {
        // n == 0 ? boom(7) : depth(n - 1) + 1
        MethodBlock *boom = find_method(mb, "boom");
        end = e.run(reg_bit[EBX], [&](INSTATTR *a) {
            _gen_move_gr_gr(a, EBX, EAX);
            _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EAX, 0, 4);
            _gen_addr1(a, 0x75);   // jne over the n == 0 path
            _gen_addr1(a, 0x00);
            CODEPTR j = a->ccp;
            int16_t sp = a->md->current_sp_offset;
            _gen_push_imm(a, 7);
            register_bytecode_position(a, call_position(mb, 0), a->ccp);
            call(a, boom, 1);
            gen_method_ireturn(a, EAX);
            j[-1] = (uint8_t)(a->ccp - j);
            e.body_offset(sp);
            _gen_lea_gr_mm(a, ECX, EBX, 0, 0, -1);
            _gen_push(a, ECX);
            register_bytecode_position(a, call_position(mb, 1), a->ccp);
            call(a, mb, 1);
            _gen_ARITHMETIC_xgr_i4(a, gen_add, EAX, 1, 4);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "deeper") {
        // fail(x) + 3
        MethodBlock *fail = find_method(mb, "fail");
        end = e.run(0, [&](INSTATTR *a) {
            _gen_push(a, EAX);
            register_bytecode_position(a, call_position(mb, 0), a->ccp);
            call(a, fail, 1);
            _gen_ARITHMETIC_xgr_i4(a, gen_add, EAX, 3, 4);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "viaCompiled") {
        // where() + n
        MethodBlock *where = find_method(mb, "where");
        end = e.run(reg_bit[ESI], [&](INSTATTR *a) {
            _gen_move_gr_gr(a, ESI, EAX);
            register_bytecode_position(a, call_position(mb, 0), a->ccp);
            call(a, where, 0);
            _gen_ARITHMETIC_xgr_xgr(a, gen_add, EAX, ESI, 4);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "keep") {
        // a = make(n); garbage(200); return a: meanwhile a is in ESI and in a stack slot only.
        MethodBlock *make = find_method(mb, "make"), *garbage = find_method(mb, "garbage");
        end = e.run(reg_bit[ESI], [&](INSTATTR *a) {
            _gen_push(a, EAX);
            register_bytecode_position(a, call_position(mb, 0), a->ccp);
            call(a, make, 1);
            _gen_move_gr_gr(a, ESI, EAX);
            _gen_push(a, EAX);
            _gen_push_imm(a, 200);
            register_bytecode_position(a, call_position(mb, 1), a->ccp);
            call(a, garbage, 1);
            _gen_move_gr_mem(a, EAX, ESP, 0, 0, 0, 4, no_override);
            _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 4, 4);
            gen_method_ireturn(a, EAX);
        }, code, &entry);
    } else if (name == "initByCall") {
        // touch ? Lazy.get() + n : n, with a static-initializer site before the call: a call
        // to its stub and one filler byte (the stub: push eax; push ecx; mov eax, class;
        // mov ecx, x87 status; call the helper; pop ecx; pop eax; ret).
        int32_t at = call_position(mb, 0);
        MethodBlock *get = called_method(mb, at, ee);
        if (get == nullptr)
            return 1;
        end = e.run(reg_bit[ESI], [&](INSTATTR *a) {
            _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EAX, 0, 4);
            _gen_addr1(a, 0x75);   // jne over the untouched path
            _gen_addr1(a, 0x00);
            CODEPTR j = a->ccp;
            int16_t sp = a->md->current_sp_offset;
            gen_method_ireturn(a, EDX);
            j[-1] = (uint8_t)(a->ccp - j);
            e.body_offset(sp);
            _gen_move_gr_gr(a, ESI, EDX);
            register_bytecode_position(a, at, a->ccp);
            _gen_addr1(a, 0xE8);
            CODEPTR site_rel = a->ccp;
            emit_imm32(a, 0);
            _gen_addr1(a, 0x90);
            call(a, get, 0);
            _gen_ARITHMETIC_xgr_xgr(a, gen_add, EAX, ESI, 4);
            gen_method_ireturn(a, EAX);
            int32_t rel = (int32_t)(a->ccp - (site_rel + 4));
            memcpy(site_rel, &rel, 4);
            _gen_addr1(a, 0x50);
            _gen_addr1(a, 0x51);
            _gen_addr1(a, 0xB8);
            emit_imm32(a, (uint32_t)(uintptr_t)get->member.clazz);
            _gen_addr1(a, 0xB9);
            emit_imm32(a, 0);
            _gen_call(a, 196);
            _gen_addr1(a, 0x59);
            _gen_addr1(a, 0x58);
            _gen_addr1(a, 0xC3);
        }, code, &entry);
    } else if (name == "initByNew") {
        // touch ? new Made() : null: the object from the allocation helper (which initializes
        // the class), then its constructor; a failed allocation throws the pending exception.
        int32_t at_new = bytecode_position(mb, {opc_new, opc_new_quick});
        int32_t at_init = bytecode_position(mb, {opc_invokespecial, opc_invokenonvirtual_quick});
        MethodBlock *init = called_method(mb, at_init, ee);
        if (at_new < 0 || init == nullptr)
            return 1;
        end = e.run(reg_bit[ESI], [&](INSTATTR *a) {
            _gen_ARITHMETIC_xgr_i4(a, gen_cmp, EAX, 0, 4);
            _gen_addr1(a, 0x75);   // jne over the untouched path
            _gen_addr1(a, 0x00);
            CODEPTR j = a->ccp;
            int16_t sp = a->md->current_sp_offset;
            _gen_move_gr_i4(a, EAX, 0);
            gen_method_ireturn(a, EAX);
            j[-1] = (uint8_t)(a->ccp - j);
            e.body_offset(sp);
            _gen_move_gr_i4(a, EAX, (int32_t)(uintptr_t)init->member.clazz);
            register_bytecode_position(a, at_new, a->ccp);
            _gen_call(a, 20);
            gen_test_and_throw_exception(a, JMP_EQ, ZERO_TEST, EAX, 0, 0, 4, EXCEPTION_THROWN, 0, 0);
            _gen_move_gr_gr(a, ESI, EAX);
            _gen_push(a, EAX);
            register_bytecode_position(a, at_init, a->ccp);
            call(a, init, 1);
            _gen_move_gr_gr(a, EAX, ESI);
            gen_method_ireturn(a, EAX);
            gen_call_rtlib_to_throw_exception(a, 0, 0);
        }, code, &entry);
    } else {
        return 1;
    }
    create_sp_offset_info(&e.ia, m, (uint32_t)(end - code));
    jit_code_mem_partial_free(mem, end);
    jit_ee_tmp_ext_t *rec = jit_tmp_ext(ee);
    rec->code_start = code;
    rec->code_end = end - 1;
    rec->mb_compcode = entry;
    rec->mb_invoker = jit_invokeCompiledEntryMethod;
    fprintf(stderr, "installed %s.%s%s\n", mb->member.clazz->name, mb->member.name, mb->member.signature);
    return 0;
}

__attribute__((constructor)) void install_demo_pipeline(void)
{
    jit_stage_verifier = nullptr;   // the demo's stages make no IR to check
    jit_set_stage(JIT_STAGE_FRONT_END, demo_only);
    jit_set_stage(JIT_STAGE_BYTECODE_OPT, pass);
    for (jit_stage_id id : {JIT_STAGE_STACK_REGALLOC, JIT_STAGE_LOCAL_TABLES, JIT_STAGE_STACK_LOWERING,
                            JIT_STAGE_STACKLESS_INVOKES})
        jit_set_stage(id, pass);
    jit_set_stage(JIT_STAGE_QUAD_OPT, pass);
    jit_set_stage(JIT_STAGE_DFS_MAP, pass);
    jit_set_stage(JIT_STAGE_EMIT, demo_emitter);
}

}  // namespace
