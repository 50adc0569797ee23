// Run-time support of compiled code on IA-32.
//
// Entering compiled code from the interpreter (jit_invokeCompiledEntryMethod's C++ part), the gates
// through which compiled callers reach a method that has no code yet, the interpreter bridge
// behind a gate of a method left to the interpreter, code patching, processor identification,
// the atomic test-and-set.
#include "jit_runtime.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "committed_code.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_mem.h"
#include "gen_frame.h"
#include "rt_offsets.h"

// What the invoker's assembly (rt_helpers.S) reads of the records.
static_assert(offsetof(MethodBlock, member.access) == MB_ACCESS && offsetof(MethodBlock, args_size) == MB_ARGS_SIZE);
static_assert(offsetof(MethodBlock, xe.call_shape) == MB_CALL_SHAPE);
static_assert(offsetof(MethodBlock, xe.jit_data.CompiledCode) == MB_COMPILED_CODE);
static_assert(offsetof(MethodBlock, invoker) == MB_INVOKER && offsetof(MethodBlock, member.clazz) == MB_CLAZZ);
static_assert(offsetof(ClassClass, mirrored_data.classobject) == CB_CLASSOBJECT && ACC_STATIC == ACC_STATIC_BIT);
static_assert(offsetof(ExecEnv, stack_limit) == EE_STACK_LIMIT);
static_assert(offsetof(ExecEnv, exceptionKind) == EE_EXCEPTION_KIND && offsetof(ExecEnv, current_frame) == EE_CURRENT_FRAME);
static_assert(offsetof(ExecEnv, lock_id) == EE_LOCK_ID);
static_assert(offsetof(ExecEnv, jit_execenv) + offsetof(JITEE, exec_mode) == EE_JIT_MODE);
static_assert(offsetof(ExecEnv, jit_execenv) + offsetof(JITEE, last_frame) == EE_JIT_LAST_FRAME);
static_assert(offsetof(JavaFrame, optop) == FRAME_OPTOP);
static_assert(offsetof(lumora_thread_block, ee) == 4);
static_assert(ACC_MACHINE_COMPILED == ACC_MACHINE_COMPILED_BIT && CALL_SHAPE_KNOWN == SHAPE_KNOWN);
static_assert(CALL_SHAPE_WIDE_ARGS == SHAPE_WIDE_ARGS && CALL_SHAPE_RESULT == SHAPE_RESULT);
static_assert(CALL_RESULT_VOID == 0 && CALL_RESULT_INT == 1 && CALL_RESULT_LONG == 2 && CALL_RESULT_FLOAT == 3 &&
              CALL_RESULT_DOUBLE == 4 && EXECMODE_COMPILEDCODE == 1 && JLF_ENTRY == 2);
static_assert(sizeof(jit_last_frame) == 16 && offsetof(jit_last_frame, jitf) == 4 && offsetof(jit_last_frame, diff) == 8);

// ---------------------------------------------------------------------------------------
// Processor identification

int _CPUID_SUPPORT(void)
{
    uint32_t before, after;
    __asm__ volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        : "=&r"(before), "=&r"(after)
        :
        : "cc");
    return ((before ^ after) & 0x200000) != 0 ? 1 : 0;
}

static void cpuid(uint32_t leaf, uint32_t r[4])
{
    __asm__ volatile("cpuid" : "=a"(r[0]), "=b"(r[1]), "=c"(r[2]), "=d"(r[3]) : "a"(leaf), "c"(0));
}

uint32_t _GET_CPU_TYPE(void)
{
    uint32_t r[4];
    cpuid(0, r);
    char vendor[13];
    memcpy(vendor, &r[1], 4);
    memcpy(vendor + 4, &r[3], 4);
    memcpy(vendor + 8, &r[2], 4);
    vendor[12] = 0;
    if (r[0] < 1)
        return 0;
    cpuid(1, r);
    uint32_t family = (r[0] >> 8) & 0xF;
    uint32_t ext_family = (r[0] >> 20) & 0xFF;
    uint32_t gen = 0;
    if (strcmp(vendor, "GenuineIntel") == 0) {
        if (family >= 4 && family <= 6)
            gen = family;
        else if (family == 15 && ext_family == 0)
            gen = 7;
    }
    return (gen << 8) | (r[3] & (CPU_CMOV | CPU_MMX | CPU_SSE | CPU_SSE2));
}

// ---------------------------------------------------------------------------------------
// Atomic test-and-set
//
// The routine lives in executable memory so that start-up can give it the LOCK prefix on a
// multiprocessor:   mov ecx,[esp+4] ; (nop|lock) bts dword [ecx],0 ; sbb eax,eax ; neg eax ; ret

static const uint8_t tas_template[] = {0x8B, 0x4C, 0x24, 0x04, 0x90, 0x0F, 0xBA, 0x29, 0x00,
                                       0x19, 0xC0, 0xF7, 0xD8, 0xC3};
#define TAS_PREFIX_AT 4
static uint8_t *tas_code;

static uint8_t *tas_routine(void)
{
    if (tas_code == nullptr) {
        uint8_t *p = static_cast<uint8_t *>(jit_host_alloc_code(4096));
        if (p == nullptr)
            return nullptr;
        memcpy(p, tas_template, sizeof tas_template);
        __atomic_store_n(&tas_code, p, __ATOMIC_RELEASE);
    }
    return tas_code;
}

uint32_t AtomicTestAndSet(volatile uint32_t *word)
{
    uint8_t *code = __atomic_load_n(&tas_code, __ATOMIC_ACQUIRE);
    if (code == nullptr)   // before start-up: the compiler's own locked exchange
        return __atomic_exchange_n(word, 1u, __ATOMIC_ACQ_REL) != 0;
    return reinterpret_cast<uint32_t (*)(volatile uint32_t *)>(code)(word);
}

void InitAtomicTestAndSet(void)
{
    uint8_t *code = tas_routine();
    if (code != nullptr && lumora_processor_num > 1)
        code[TAS_PREFIX_AT] = 0xF0;
}

bool_t jit_atomic_tas_is_locked(void)
{
    return tas_code != nullptr && tas_code[TAS_PREFIX_AT] == 0xF0;
}

void Int_3(ExecEnv *ee, const char *compile_options, const char *debug_options)
{
    (void)ee;
    (void)compile_options;
    (void)debug_options;
    __asm__ volatile("int3");
}

// ---------------------------------------------------------------------------------------
// Code patching and gates

static void write_jmp(uint8_t *at, const void *target)
{
    int32_t rel = (int32_t)((uintptr_t)target - ((uintptr_t)at + 5));
    uint8_t bytes[5] = {0xE9};
    memcpy(bytes + 1, &rel, 4);
    // The displacement first, the opcode last: a thread running into the site meanwhile
    // sees either the old instruction or the whole new one on its first byte.
    memcpy(at + 1, bytes + 1, 4);
    __atomic_store_n(at, bytes[0], __ATOMIC_RELEASE);
}

#define GATE_PUSH_AT 10   // push imm32 <mb>
#define GATE_JMP_AT 15    // jmp rel32 <helper>

void JITGenCode_glue(MethodBlock *mb)
{
    uint8_t *g = static_cast<uint8_t *>(mb->xe.jit_data.CompiledCodeInfo);
    assert(g != nullptr);
    memset(g, 0xCC, GATE_PUSH_AT);          // no entry below the gate
    g[GATE_PUSH_AT] = 0x68;
    uint32_t mbw = (uint32_t)(uintptr_t)mb;
    memcpy(g + GATE_PUSH_AT + 1, &mbw, 4);
    write_jmp(g + GATE_JMP_AT, reinterpret_cast<void *>(_lumora_gate_compile));
    g[20] = 0xCC;
    g[21] = 0xCC;
    if (!(mb->member.access & ACC_MACHINE_COMPILED))
        mb->xe.jit_data.CompiledCode = g + GATE_PUSH_AT;
}

void ForceCCtoInvokeInterpreterFromJIT(MethodBlock *mb)
{
    uint8_t *g = static_cast<uint8_t *>(mb->xe.jit_data.CompiledCodeInfo);
    if (g == nullptr)
        return;
    write_jmp(g + GATE_JMP_AT, reinterpret_cast<void *>(_lumora_gate_interpret));
}

void *jit_gate_target(MethodBlock *mb)
{
    uint8_t *g = static_cast<uint8_t *>(mb->xe.jit_data.CompiledCodeInfo);
    int32_t rel;
    memcpy(&rel, g + GATE_JMP_AT + 1, 4);
    return g + GATE_JMP_AT + 5 + rel;
}

void PatchCompiledCodeToGate(MethodBlock *mb)
{
    // A method the machine never set up has no gate: its code stays where it is.
    if (mb->xe.jit_data.CompiledCodeInfo == nullptr)
        return;
    uint8_t *gate = static_cast<uint8_t *>(jit_gate_entry(mb));
    uint8_t *code = static_cast<uint8_t *>(mb->xe.jit_data.CompiledCode);
    write_jmp(gate + 5, reinterpret_cast<void *>(_lumora_gate_compile));
    if (code != nullptr && code != gate)
        write_jmp(code, gate);
    mb->xe.jit_data.CompiledCode = gate;
}

void PatchCodeToRecompiledCode(void *old_entry, void *new_start)
{
    if (old_entry != nullptr && old_entry != new_start)
        write_jmp(static_cast<uint8_t *>(old_entry), new_start);
}

// ---------------------------------------------------------------------------------------
// Entering compiled code

__asm__(R"(
    .text
    .globl jit_call_compiled
    .type jit_call_compiled, @function
jit_call_compiled:
    .intel_syntax noprefix
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    mov ecx, [ebp+16]
    mov esi, [ebp+12]
    xor ebx, ebx
1:  cmp ebx, ecx
    jge 2f
    push dword ptr [esi+ebx*4]
    inc ebx
    jmp 1b
2:  call dword ptr [ebp+8]
    cmp dword ptr [ebp+20], 0
    je 3f
    mov ecx, [ebp+24]
    fstp qword ptr [ecx]
3:  lea esp, [ebp-12]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax prefix
    .size jit_call_compiled, .-jit_call_compiled

    .hidden jit_gate_compile
    .hidden jit_gate_interpret
    .hidden _lumora_gate_interpret
    .hidden _lumora_gate_interpret_c
    .globl _lumora_gate_compile
    .type _lumora_gate_compile, @function
_lumora_gate_compile:
    .intel_syntax noprefix
    push eax
    push ecx
    push edx
    mov eax, [esp+12]
    push ebp
    mov ebp, esp
    and esp, -16
    sub esp, 8
    lea ecx, [ebp+20]
    push ecx
    push eax
    call jit_gate_compile
    mov esp, ebp
    pop ebp
    test eax, eax
    jz 1f
    mov [esp+12], eax
    pop edx
    pop ecx
    pop eax
    ret
1:  pop edx
    pop ecx
    pop eax
    jmp _lumora_gate_interpret
    .att_syntax prefix
    .size _lumora_gate_compile, .-_lumora_gate_compile

    .globl _lumora_gate_interpret_c
    .type _lumora_gate_interpret_c, @function
_lumora_gate_interpret_c:
    .intel_syntax noprefix
    push ebp
    mov ebp, esp
    sub esp, 8
    and esp, -16
    sub esp, 4
    lea eax, [ebp-8]
    push eax
    lea eax, [ebp+12]
    push eax
    push dword ptr [ebp+4]
    call jit_gate_interpret
    cmp eax, 1
    jne 1f
    fld dword ptr [ebp-8]
    jmp 3f
1:  cmp eax, 2
    jne 3f
    fld qword ptr [ebp-8]
3:  mov eax, [ebp-8]
    mov edx, [ebp-4]
    mov esp, ebp
    pop ebp
    add esp, 4
    ret
    .att_syntax prefix
    .size _lumora_gate_interpret_c, .-_lumora_gate_interpret_c
)");

char jit_return_kind(const char *signature)
{
    const char *p = signature != nullptr ? strchr(signature, ')') : nullptr;
    if (p == nullptr)
        return 'V';
    switch (p[1]) {
    case 'V': return 'V';
    case 'J': return 'J';
    case 'D': return 'D';
    case 'F': return 'F';
    default: return 'I';
    }
}

static uint8_t compute_call_shape(const char *signature)
{
    uint8_t shape = CALL_SHAPE_KNOWN;
    const char *p = signature != nullptr ? strchr(signature, '(') : nullptr;
    if (p != nullptr) {
        for (p++; *p != '\0' && *p != ')'; p++) {
            if (*p == 'J' || *p == 'D') {
                shape |= CALL_SHAPE_WIDE_ARGS;
                continue;
            }
            while (*p == '[')
                p++;
            if (*p == 'L')
                while (*p != '\0' && *p != ';')
                    p++;
            if (*p == '\0')
                break;
        }
    }
    switch (jit_return_kind(signature)) {
    case 'V': return shape | CALL_RESULT_VOID;
    case 'J': return shape | CALL_RESULT_LONG;
    case 'F': return shape | CALL_RESULT_FLOAT;
    case 'D': return shape | CALL_RESULT_DOUBLE;
    default: return shape | CALL_RESULT_INT;
    }
}

// Worked out once per method: a signature does not change, so threads that meet the method
// at the same time store the same value.
static __attribute__((noinline)) uint8_t first_call_shape(MethodBlock *mb)
{
    uint8_t shape = compute_call_shape(mb->member.signature);
    __atomic_store_n(&mb->xe.call_shape, shape, __ATOMIC_RELAXED);
    return shape;
}

static inline uint8_t call_shape(MethodBlock *mb)
{
    uint16_t shape = __atomic_load_n(&mb->xe.call_shape, __ATOMIC_RELAXED);
    if (__builtin_expect(shape & CALL_SHAPE_KNOWN, 1))
        return (uint8_t)shape;
    return first_call_shape(mb);
}

uint8_t jit_call_shape(MethodBlock *mb)
{
    return call_shape(mb);
}

static inline int result_words(uint8_t result)
{
    return result == CALL_RESULT_VOID ? 0 : result == CALL_RESULT_LONG || result == CALL_RESULT_DOUBLE ? 2 : 1;
}

invoker_t jit_plain_invoker(ExecEnv *ee, MethodBlock *mb)
{
    uint16_t access = mb->member.access;
    bool_t sync = (access & ACC_SYNCHRONIZED) != 0;
    if (access & ACC_ABSTRACT)
        return mb->invoker;
    if (access & ACC_NATIVE) {
        if (mb->invoker == lumora_SelectInvokeLazyNativeMethod || mb->invoker == lumora_invokeLazyNativeMethod)
            return lumora_invokeLazyNativeMethod;
        if (sync)
            return lumora_invokeJNISynchronizedNativeMethod;
        invoker_t custom = lumora_mmijGetCustomSelectInvoker != nullptr
                               ? lumora_mmijGetCustomSelectInvoker(ee, mb, 0)
                               : nullptr;
        return custom != nullptr ? custom : lumora_invokeJNINativeMethod;
    }
    if (mb->exception_table_length > 0)
        return sync ? lumora_invokeSynchronizedJavaMethodWithCatch : lumora_invokeJavaMethodWithCatch;
    return sync ? lumora_invokeSynchronizedJavaMethod : lumora_invokeJavaMethod;
}

// Writes the result of compiled code (kind of the method's return type; a float or double came
// back in st(0) and was stored as a double into *fp, the rest in EDX:EAX) into the interpreter's
// result words. The double is kept as its bits: the processor's floating-point unit is used only
// for a float result, which is rounded from it.
static inline void store_compiled_result(uint8_t result, const uint64_t *fp, int64_t r, uint32_t *slot)
{
    switch (result) {
    case CALL_RESULT_INT:
        slot[0] = (uint32_t)r;
        break;
    case CALL_RESULT_LONG:
        memcpy(&slot[0], &r, 8);
        break;
    case CALL_RESULT_FLOAT: {
        double d;
        memcpy(&d, fp, 8);
        float f = (float)d;
        memcpy(&slot[0], &f, 4);
        break;
    }
    case CALL_RESULT_DOUBLE:
        memcpy(&slot[0], fp, 8);
        break;
    default:
        break;
    }
}

static inline bool is_fp_result(uint8_t result)
{
    return result == CALL_RESULT_FLOAT || result == CALL_RESULT_DOUBLE;
}

static inline void push_boundary(ExecEnv *ee, jit_last_frame *b)
{
    JITEE *j = EE2JITEE(ee);
    b->prv = j->last_frame;
    b->jitf = (uintptr_t)ee->current_frame;
    b->diff = 0;
    b->ebp_value = 0;
    j->last_frame = b;
}

// The first call of a method not compiled yet: compiles it, or runs it in the interpreter when
// it is not compiled (now or for good). Answers -1 when the compiled code is to be entered.
static int compile_on_entry(HObject *o, MethodBlock *mb, int args_size, ExecEnv *ee)
{
    // Everything below comes from the interpreter's frame that is innermost now: the compiler
    // sees it as its caller during the compilation.
    jit_last_frame boundary;
    push_boundary(ee, &boundary);
    ExecMode caller_mode = fi_get_mode(ee);
    _jit_fast_compile(mb, ee, nullptr, 0);
    fi_set_mode(ee, caller_mode);
    EE2JITEE(ee)->last_frame = boundary.prv;
    if (mb->member.access & ACC_MACHINE_COMPILED)
        return -1;
    if (ee->exceptionKind != 0)
        return FALSE;
    invoker_t plain = jit_plain_invoker(ee, mb);
    assert(plain != nullptr && plain != jit_invokeCompiledEntryMethod);
    return plain(o, mb, args_size, ee);
}

// The invoker's whole work in C++: where the assembly routine jit_invokeCompiledEntryMethod
// (rt_helpers.S) hands over a call, and the reference for what it does.
bool_t jit_invoke_compiled_c(HObject *o, MethodBlock *mb, int args_size, ExecEnv *ee)
{
    if (__builtin_expect(!(mb->member.access & ACC_MACHINE_COMPILED), 0)) {
        int r = compile_on_entry(o, mb, args_size, ee);
        if (r >= 0)
            return r;
    }
    JavaFrame *caller = static_cast<JavaFrame *>(ee->current_frame);
    assert(caller != nullptr && caller->optop != nullptr);
    uint32_t *args = caller->optop - args_size;
    uint8_t shape = call_shape(mb);
    uint8_t result = shape & CALL_SHAPE_RESULT;
    // The interpreter's words are pushed from their slots as they are: the glue in front of the
    // entry loads the register words. Only long and double arguments need their words swapped.
    void *entry = jit_interpreter_entry(mb->xe.jit_data.CompiledCode);
    const uint32_t *words = args;
    uint32_t swapped[256];
    if (shape & CALL_SHAPE_WIDE_ARGS) {
        assert(args_size <= 256);
        memcpy(swapped, args, 4 * (size_t)args_size);
        jit_swap_wide_words(mb, swapped);
        words = swapped;
    }
    // The frame records of the crossing: the interpreted caller as the boundary, the entered
    // compiled frame above it.
    JITEE *j = EE2JITEE(ee);
    jit_last_frame boundary;
    boundary.prv = j->last_frame;
    boundary.jitf = (uintptr_t)caller;
    boundary.diff = 0;
    boundary.ebp_value = 0;
    jitframe jf;
    jf.lastpc = entry;
    jit_last_frame compiled;
    compiled.prv = &boundary;
    compiled.jitf = (uintptr_t)&jf | 1;
    compiled.diff = JLF_ENTRY;
    compiled.ebp_value = 0;
    j->last_frame = &compiled;
    uint32_t caller_mode = j->exec_mode;
    j->exec_mode = EXECMODE_COMPILEDCODE;
    // Written by the entry when the code returns (fp only for a float or double result): a
    // double's bits, so nothing goes through the floating-point unit for other results.
    uint64_t fp;
    int64_t r;
    // The code runs under a registration record of its own: an exception thrown in it (or in
    // what it calls) comes back here, pending, with the monitors of its frames released.
    if (__builtin_expect(!jit_entry_thread_block(ee), 0)) {
        fprintf(stderr, "JIT RUNTIME: no segment for the thread block of compiled code\n");
        abort();
    }
    int threw = jit_enter_compiled_asm(entry, words, args_size, is_fp_result(result), reinterpret_cast<double *>(&fp), &r, ee);
    j->exec_mode = caller_mode;
    j->last_frame = boundary.prv;
    if (threw || ee->exceptionKind != 0)
        return FALSE;
    store_compiled_result(result, &fp, r, args);
    caller->optop = args + result_words(result);
    return TRUE;
}

// The gate's helper: compile the method when it may be compiled, answer the entry to continue
// at, or null to run it in the interpreter.
extern "C" __attribute__((visibility("hidden"))) void *jit_gate_compile(MethodBlock *mb, void *ra_slot)
{
    ExecEnv *ee = lumora_EE();
    if (!(mb->member.access & ACC_MACHINE_COMPILED)) {
        // The compiled caller stays visible to stack walks during the compilation.
        jit_last_frame caller;
        jit_push_compiled_caller(ee, &caller, ra_slot);
        _jit_fast_compile(mb, ee, nullptr, 0);
        jit_pop_compiled_caller(ee, &caller);
    }
    if (mb->member.access & ACC_MACHINE_COMPILED)
        return mb->xe.jit_data.CompiledCode;
    return nullptr;
}

// The interpreter bridge: runs mb in the interpreter with the arguments a compiled caller
// pushed (the last argument at `stack_args`, the first one highest). Answers the result's
// kind for the gate: 0 in eax/edx, 1 float, 2 double in result. The gate's assembly
// (_lumora_gate_interpret, rt_helpers.S) does the common calls itself and comes here, through
// _lumora_gate_interpret_c, for the rest.
// The result kind the gate answers (0 in eax/edx, 1 float, 2 double), by the result bits of a
// call shape.
static inline int gate_result_kind(uint8_t shape)
{
    uint8_t kind = shape & CALL_SHAPE_RESULT;
    return kind == CALL_RESULT_FLOAT ? 1 : kind == CALL_RESULT_DOUBLE ? 2 : 0;
}

// The bridge without an interpreted frame to call from, or without room on its stack: the
// machine's own call (which reports a stack overflow). The result's words go to `result`.
static __attribute__((noinline, cold)) void gate_interpret_by_machine(ExecEnv *ee, MethodBlock *mb, uint8_t shape,
                                                                      const uint32_t *stack_args, uint32_t *result)
{
    int n = mb->args_size;
    uint32_t words[256];
    assert(n <= 256);
    for (int i = 0; i < n; i++)
        words[i] = stack_args[n - 1 - i];
    if (shape & CALL_SHAPE_WIDE_ARGS)
        jit_swap_wide_words(mb, words);
    bool_t is_static = (mb->member.access & ACC_STATIC) != 0;
    HObject *receiver = is_static ? nullptr : reinterpret_cast<HObject *>(words[0]);
    int32_t other = 0;
    result[0] = (uint32_t)lumora_do_execute_java_method_vararg(ee, receiver, mb->member.name, mb->member.signature, mb,
                                                               is_static, is_static ? words : words + 1, &other,
                                                               FALSE);
    result[1] = (uint32_t)other;
}

// An exception the interpreted method did not catch goes on through the compiled callers (the
// caller's argument words at `stack_args`, its return address below them).
extern "C" __attribute__((visibility("hidden"), noinline, cold)) void jit_gate_interpret_threw(uint32_t *stack_args)
{
    lumora_thread_block *tb = jit_current_thread_block();
    if (tb != nullptr && tb->top->prev != nullptr)
        jit_throw_pending_from(stack_args - 1);
}

static __attribute__((noinline, cold)) void gate_interpret_threw(uint32_t *stack_args, uint32_t *result)
{
    result[0] = result[1] = 0;
    jit_gate_interpret_threw(stack_args);
}

extern "C" __attribute__((visibility("hidden"))) int jit_gate_interpret(MethodBlock *mb, uint32_t *stack_args, uint32_t *result)
{
    // Compiled code runs on a thread whose block holds its environment.
    ExecEnv *ee = __builtin_expect(jit_tls_block_ready, 1) ? jit_tls_block.ee : jit_thread_ee();
    int n = mb->args_size;
    uint8_t shape = call_shape(mb);
    JITEE *j = EE2JITEE(ee);
    uint32_t old = j->exec_mode;
    j->exec_mode = EXECMODE_INTERPRETER;
    // The compiled caller's return address lies right below the words it pushed.
    jit_last_frame caller;
    jit_push_compiled_caller(ee, &caller, stack_args - 1);
    // The arguments go once, in the interpreter's order, onto the operand stack of the innermost
    // interpreted frame, above what it holds; the method's invoker runs the call there as it
    // does the interpreter's own calls, and leaves the result in their place.
    JavaFrame *frame = static_cast<JavaFrame *>(ee->current_frame);
    uint32_t *base = frame != nullptr ? frame->optop : nullptr;
    if (__builtin_expect(base != nullptr && reinterpret_cast<char *>(base + n + 2) <= ee->stack_limit, 1)) {
        assert(n <= 256);
        for (int i = 0; i < n; i++)
            base[i] = stack_args[n - 1 - i];
        if (shape & CALL_SHAPE_WIDE_ARGS)
            jit_swap_wide_words(mb, base);
        HObject *o = (mb->member.access & ACC_STATIC) ? mb->member.clazz->mirrored_data.classobject
                                                      : reinterpret_cast<HObject *>(base[0]);
        frame->optop = base + n;
        mb->invoker(o, mb, n, ee);
        frame->optop = base;
        // The result's words (or whatever lies there after a void call or an exception: the two
        // words are within the stack, checked above, and the gate ignores them then).
        result[0] = base[0];
        result[1] = base[1];
    } else {
        gate_interpret_by_machine(ee, mb, shape, stack_args, result);
    }
    jit_pop_compiled_caller(ee, &caller);
    j->exec_mode = old;
    if (__builtin_expect(ee->exceptionKind != 0, 0))
        gate_interpret_threw(stack_args, result);
    return gate_result_kind(shape);
}

extern "C" int jit_transfer_asm(void *entry, const uint32_t *image, int nwords, int fp_kind, double *fp,
                                int64_t *result, ExecEnv *ee, int ret_slot, int ebp_slot, int record_slot);

// Whether the method's bytecode locks a monitor of its own (a frame taken over in the middle
// could hold it).
static bool locks_monitors(MethodBlock *mb)
{
    for (uint32_t pc = 0; pc < mb->code_length;) {
        if (mb->code[pc] == opc_monitorenter)
            return true;
        uint32_t len = bytecode_length_at(mb->code, mb->code_length, pc);
        if (len == 0)
            return true;   // not followed: not taken over
        pc += len;
    }
    return false;
}

void *_mmi2jit_xfer(ExecEnv *ee, MethodBlock *mb, void *tp_addr)
{
    JavaFrame *frame = static_cast<JavaFrame *>(ee->current_frame);
    if (frame == nullptr || frame->mb != mb || frame->vars == nullptr || ee->exceptionKind != 0)
        return nullptr;
    // A frame that holds monitors stays with the interpreter, which knows them.
    if ((mb->member.access & ACC_SYNCHRONIZED) || locks_monitors(mb))
        return nullptr;
    ExecMode mode = fi_get_mode(ee);
    if (!(mb->member.access & ACC_MACHINE_COMPILED) || !is_existence_of_transfer_point(mb, tp_addr)) {
        // The compiler sees the interpreted frame as the innermost one while it works.
        jit_last_frame boundary;
        push_boundary(ee, &boundary);
        JIT_Result_type r = _jit_fast_compile(mb, ee, tp_addr, 0);
        fi_set_mode(ee, mode);
        EE2JITEE(ee)->last_frame = boundary.prv;
        if (r != JIT_SUCCESS_RETURN || ee->exceptionKind != 0)
            return nullptr;
    }
    if (!is_existence_of_transfer_point(mb, tp_addr))
        return nullptr;
    auto *ri = static_cast<runtime_mmi_info *>(static_cast<NCctrl *>(mb->xe.jit_data.CompiledCodeInfo)->rmmi_info);
    if (jit_thread_block(ee) == nullptr)
        return nullptr;
    // The frame as the method's prolog would have left it at the loop head, with the
    // interpreter's locals in their slots; the arguments' slots lie above the return address.
    int ret_slot = ri->frame_size / 4;
    int nwords = ret_slot + 1 + ri->args_size;
    char here;
    if (&here - 4 * nwords - 0x4000 < ee->native_stack_limit)
        return nullptr;   // no room: the interpreter goes on
    std::vector<uint32_t> image(static_cast<size_t>(nwords), 0);
    for (int i = 0; i < ri->nlocals; i++) {
        int16_t w = ri->locals_map[i];
        if (w != RMMI_NO_COPY && w >= 0 && w < nwords && w != ret_slot)
            image[static_cast<size_t>(w)] = frame->vars[i];
    }
    if (ri->record_slot >= 1) {
        // The frame's registration record: the environment in front of it, the dispatch stub,
        // no sync nodes, no try region (the entry stores the point's own).
        image[static_cast<size_t>(ri->record_slot - 1)] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ee));
        image[static_cast<size_t>(ri->record_slot + 1)] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ri->handler));
        image[static_cast<size_t>(ri->record_slot + 2)] = 0;
        image[static_cast<size_t>(ri->record_slot + 3)] = 0xFFFFFFFFu;
    }

    // The interpreted frame is gone: the compiled frame is entered from its caller.
    uint32_t *result_slot = frame->vars;
    ee->current_frame = frame->prev;
    jit_last_frame boundary;
    push_boundary(ee, &boundary);
    jitframe jf;
    jf.lastpc = ri->entry_code_address;
    jit_last_frame compiled;
    compiled.prv = &boundary;
    compiled.jitf = (uintptr_t)&jf | 1;
    compiled.diff = JLF_ENTRY;
    compiled.ebp_value = 0;
    EE2JITEE(ee)->last_frame = &compiled;
    fi_set_mode(ee, EXECMODE_COMPILEDCODE);
    uint8_t result = call_shape(mb) & CALL_SHAPE_RESULT;
    uint64_t fp = 0;
    int64_t r = 0;
    int threw = jit_transfer_asm(ri->entry_code_address, image.data(), nwords, is_fp_result(result),
                                 reinterpret_cast<double *>(&fp), &r, ee,
                                 ret_slot, ri->ebp_slot, ri->record_slot);
    fi_set_mode(ee, mode);
    EE2JITEE(ee)->last_frame = boundary.prv;
    if (!threw && ee->exceptionKind == 0) {
        store_compiled_result(result, &fp, r, result_slot);
    }
    return ri->entry_code_address;
}

void _lumora_ThreadPostException(ExecEnv *ee, void *sys_thr)
{
    // Compiled code polls nothing: a posted exception is seen when the thread next returns to
    // the interpreter, which is where the virtual machine delivers it.
    (void)ee;
    (void)sys_thr;
}

bool_t jit_PCinCompiledCode(unsigned char *pc, MethodBlock *mb)
{
    return sccc(pc) == mb ? TRUE : FALSE;
}

unsigned char *jit_CompiledCodePC(JavaFrame *frame, MethodBlock *mb)
{
    (void)mb;
    return frame->lastpc;
}

void *jit_CompiledFrameUpdate(JavaFrame *frame)
{
    (void)frame;
    return nullptr;
}

void jit_CompilerLoadClass(ClassClass *cb, char *data, int len)
{
    (void)cb;
    (void)data;
    (void)len;
}

// Catch-path history: the exception paths seen since start-up.
static uint32_t catch_paths_seen;

void jit_init_catch(void)
{
    catch_paths_seen = 0;
}
