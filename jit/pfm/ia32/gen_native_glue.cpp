// The code of native and abstract methods: instead of a compiled body, a native method gets
// glue that calls its JNI function, an abstract one a throw of AbstractMethodError.
//
// The glue of a native method is entered like any compiled method (the interpreter glue and
// the header in front of the entry, the arguments in the caller's slots). Its frame, by EBP:
//
//   [ebp + 4 + 4 * (n - i)]   argument word i of n (word 0 the receiver of an instance method)
//   [ebp + 4]                 return address
//   [ebp]                     caller's EBP
//   [ebp - 4 .. - 12]         EBX, ESI, EDI: every callee-saved register is in memory while
//                             the machine lock is given up, so that the collector, scanning
//                             the stack conservatively, sees what the callers keep in them
//   [ebp - 64 .. - 12]        the jit_native_frame record (with the glue's link of the
//                             compiled-frame chain while the native runs)
//
// The native is called by the C convention on a 16-byte aligned stack: the JNI environment,
// the class (static) or the receiver as a handle, then the arguments. A reference argument's
// handle is the address of its slot in the caller's frame (null for a null reference); the
// class's handle is the address of the record word holding the class object. Longs and
// doubles are passed as they lie in their two slots (the value in natural order). The run
// time (rt_native.cpp) binds the function, opens and closes the local reference frame, locks
// a synchronized native and gives the machine lock up around the call; an exception the
// native leaves pending is thrown on when the glue returns.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gen_frame.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "jit_compile.h"
#include "jit_hist.h"
#include "jit_mem.h"
#include "jit_runtime.h"
#include "jit_wmem.h"
#include "lumora_services.h"

extern "C" __attribute__((visibility("hidden"))) void jit_caller_throw(void);

namespace {

// EBP displacement of the record and of its fields.
constexpr int32_t REC = JIT_NATIVE_FRAME_EBP;
constexpr int32_t rec(size_t field) { return REC + (int32_t)field; }

// Kinds of argument words.
enum word_kind : char { W_INT = 'I', W_REF = 'L', W_FLOAT = 'F', W_WIDE = 'J' };

// The Java arguments after the receiver, one entry per value (a long or double once).
int argument_kinds(const char *signature, char *kinds, int max)
{
    int n = 0;
    const char *p = signature != nullptr ? strchr(signature, '(') : nullptr;
    if (p == nullptr)
        return 0;
    for (p++; *p != '\0' && *p != ')'; p++) {
        char k;
        switch (*p) {
        case 'J':
        case 'D':
            k = W_WIDE;
            break;
        case 'F':
            k = W_FLOAT;
            break;
        case 'L':
            k = W_REF;
            while (*p != '\0' && *p != ';')
                p++;
            break;
        case '[':
            k = W_REF;
            while (*p == '[')
                p++;
            if (*p == 'L')
                while (*p != '\0' && *p != ';')
                    p++;
            break;
        default:
            k = W_INT;
            break;
        }
        if (n < max)
            kinds[n] = k;
        n++;
    }
    return n;
}

// A forward jump whose 32-bit displacement is filled by patch_to.
CODEPTR jump_forward(INSTATTR *ia, int cond)
{
    _gen_jmpcc(ia, cond, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_FORCE_LONG);
    return ia->ccp - 4;
}

void patch_to(CODEPTR field, CODEPTR target)
{
    int32_t rel = (int32_t)(target - (field + 4));
    memcpy(field, &rel, 4);
}

// Calls a run-time routine of one argument, the record's address, on a 16-byte aligned
// stack; ESP is back at the record afterwards.
void call_with_record(INSTATTR *ia, void *routine)
{
    int16_t at_record = ia->md->current_sp_offset;
    _gen_lea_gr_mm(ia, EAX, EBP, 0, 0, REC);
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, ESP, -16, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 12, 4);
    _gen_push(ia, EAX);
    _gen_call_(ia, static_cast<CODEPTR>(routine), ia->mb);
    _gen_lea_gr_mm(ia, ESP, EBP, 0, 0, REC);
    ia->md->current_sp_offset = at_record;
}

// push the handle of the reference in [ebp + disp]: its slot's address, or null.
void push_handle(INSTATTR *ia, int32_t disp)
{
    _gen_move_gr_mem(ia, EAX, EBP, 0, 0, disp, 4, no_override);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EAX, EAX, 4);
    _gen_jmpcc(ia, JMP_EQ, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_SHORT);
    CODEPTR field = ia->ccp - 1;
    _gen_lea_gr_mm(ia, EAX, EBP, 0, 0, disp);
    *field = (uint8_t)(ia->ccp - (field + 1));
    _gen_push(ia, EAX);
}

char result_kind(const char *signature)
{
    const char *p = signature != nullptr ? strchr(signature, ')') : nullptr;
    return p != nullptr ? p[1] : 'V';
}

}  // namespace

int getNativeMethodGlueSize(MethodBlock *mb)
{
    int size = 26 * mb->args_size + 358;
    if (mb->member.access & ACC_SYNCHRONIZED)
        size += 45;
    return size;
}

void gen_JNInativemethod_glue(INSTATTR *ia, int estimate)
{
    assert(ia->pass == 2 && "the glue is emitted in one pass");
    MethodBlock *mb = ia->mb;
    instgenattribute_md *md = ia->md;
    bool is_static = (mb->member.access & ACC_STATIC) != 0;
    bool is_sync = (mb->member.access & ACC_SYNCHRONIZED) != 0;
    int n = mb->args_size;
    auto slot = [n](int word) { return (int32_t)(4 + 4 * (n - word)); };

    md->current_sp_offset = 0;
    gen_glue4interpreter(ia, estimate);
    gen_method_pre_header(ia, ia->minfo, estimate);

    // Frame and record.
    _gen_push(ia, EBP);
    _gen_move_gr_gr(ia, EBP, ESP);
    _gen_push(ia, EBX);
    _gen_push(ia, ESI);
    _gen_push(ia, EDI);
    _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, (int32_t)sizeof(jit_native_frame), 4);
    _gen_move_mm_i4(ia, EBP, 0, 0, rec(offsetof(jit_native_frame, mb)), (int32_t)(uintptr_t)mb, 4);
    _gen_move_mm_i4(ia, EBP, 0, 0, rec(offsetof(jit_native_frame, fn)), (int32_t)JIT_PLACEHOLDER, 4);
    CODEPTR fn_word_field = ia->ccp - 4;
    if (is_sync && !is_static) {
        _gen_move_gr_mem(ia, EAX, EBP, 0, 0, slot(0), 4, no_override);
        _gen_move_mem_gr(ia, EBP, 0, 0, rec(offsetof(jit_native_frame, monitor)), EAX, 4, no_override);
    }
    call_with_record(ia, reinterpret_cast<void *>(jit_native_enter));
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EAX, EAX, 4);
    CODEPTR to_throw_1 = jump_forward(ia, JMP_NE);

    // The arguments of the native, last first, on an aligned stack.
    char kinds[256];
    int nargs = argument_kinds(mb->member.signature, kinds, 256);
    assert(nargs <= 256);
    int native_words = 2;
    for (int i = 0; i < nargs; i++)
        native_words += kinds[i] == W_WIDE ? 2 : 1;
    int16_t at_record = md->current_sp_offset;
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, ESP, -16, 4);
    int pad = (16 - (4 * native_words) % 16) % 16;
    if (pad != 0)
        _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, pad, 4);
    int word = n;   // one past the last argument word
    for (int i = nargs - 1; i >= 0; i--) {
        if (kinds[i] == W_WIDE) {
            // high word first (the higher slot), then the low word below it
            word -= 2;
            _gen_push_mem(ia, EBP, slot(word), no_override);
            _gen_push_mem(ia, EBP, slot(word + 1), no_override);
        } else if (kinds[i] == W_REF) {
            word -= 1;
            push_handle(ia, slot(word));
        } else {
            word -= 1;
            _gen_push_mem(ia, EBP, slot(word), no_override);
        }
    }
    assert(word == (is_static ? 0 : 1));
    if (is_static)
        _gen_lea_gr_mm(ia, EAX, EBP, 0, 0, rec(offsetof(jit_native_frame, clazz)));
    else
        _gen_lea_gr_mm(ia, EAX, EBP, 0, 0, slot(0));
    _gen_push(ia, EAX);
    _gen_push_mem(ia, EBP, rec(offsetof(jit_native_frame, env)), no_override);
    _gen_move_gr_mem(ia, EAX, EBP, 0, 0, rec(offsetof(jit_native_frame, fn)), 4, no_override);
    _gen_call_indirect(ia, EAX, 0);

    // The result into the record, then back to the machine. A float or double result comes
    // and goes in st(0) (the C convention and the compiled one): a signalling NaN may come
    // back quiet, as returned values may.
    char rk = result_kind(mb->member.signature);
    if (rk == 'F' || rk == 'D') {
        _gen_move_mm_fr8(ia, EBP, 0, 0, rec(offsetof(jit_native_frame, result)), 1);
    } else {
        _gen_move_mem_gr(ia, EBP, 0, 0, rec(offsetof(jit_native_frame, result)), EAX, 4, no_override);
        _gen_move_mem_gr(ia, EBP, 0, 0, rec(offsetof(jit_native_frame, result)) + 4, EDX, 4, no_override);
    }
    _gen_lea_gr_mm(ia, ESP, EBP, 0, 0, REC);
    md->current_sp_offset = at_record;
    call_with_record(ia, reinterpret_cast<void *>(jit_native_exit));
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EAX, EAX, 4);
    CODEPTR to_throw_2 = jump_forward(ia, JMP_NE);
    if (rk == 'F' || rk == 'D') {
        _gen_move_fr8_mm(ia, EBP, 0, 0, rec(offsetof(jit_native_frame, result)));
    } else if (rk != 'V') {
        _gen_move_gr_mem(ia, EAX, EBP, 0, 0, rec(offsetof(jit_native_frame, result)), 4, no_override);
        if (rk == 'J')
            _gen_move_gr_mem(ia, EDX, EBP, 0, 0, rec(offsetof(jit_native_frame, result)) + 4, 4, no_override);
    }
    _gen_lea_gr_mm(ia, ESP, EBP, 0, 0, -12);
    _gen_pop(ia, EDI);
    _gen_pop(ia, ESI);
    _gen_pop(ia, EBX);
    _gen_pop(ia, EBP);
    _gen_ret(ia);

    // An exception pending: thrown on from here, to the caller's handlers.
    md->current_sp_offset = at_record;
    patch_to(to_throw_1, ia->ccp);
    patch_to(to_throw_2, ia->ccp);
    // The glue's own return address (EBP + 4) leads to the compiled frames that called it.
    _gen_lea_gr_mm(ia, EAX, EBP, 0, 0, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, ESP, -16, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 12, 4);
    _gen_push(ia, EAX);
    _gen_call_(ia, reinterpret_cast<CODEPTR>(jit_throw_pending_from), mb);

    // The word caching the bound function.
    _make_code_align(ia, 0, 4);
    uint32_t fn_word = (uint32_t)(uintptr_t)ia->ccp;
    memcpy(fn_word_field, &fn_word, 4);
    _gen_addr(ia, 0);
    md->current_sp_offset = 0;
}

JIT_Result_type JITGenNativeCode_glue(MinfoT *minfo)
{
    MethodBlock *mb = minfo->mb;
    uint16_t access = mb->member.access;
    if (access & ACC_MACHINE_COMPILED)
        return JIT_SUCCESS_RETURN;
    bool is_native = (access & ACC_NATIVE) != 0;
    bool is_abstract = (access & ACC_ABSTRACT) != 0;
    // A native of the machine itself keeps the machine's own call.
    if (!is_abstract && (!is_native || !jit_native_has_glue(mb))) {
        jit_history_gave_up(mb, "a native of the machine itself: the machine calls it directly");
        return JIT_FAIL_RETURN;
    }

    MEM_CTR_ID_T pool = jit_wmem_init(0, 0);
    if (pool == nullptr) {
        jit_history_gave_up(mb, "no work memory for the glue");
        return JIT_FAIL_RETURN;
    }
    auto *throws = static_cast<test_and_throw *>(jit_wmem_alloc(FALSE, pool, 2 * sizeof(test_and_throw)));
    int a = mb->args_size < 3 ? mb->args_size : 3;
    int estimate = 3 * a + 25;
    uint32_t code_length = (uint32_t)(estimate + getNativeMethodGlueSize(mb));
    void *mem = nullptr;
    if (throws != nullptr)
        jit_code_mem_alloc(&mem, &minfo->m_block_list, code_length);
    if (mem == nullptr) {
        jit_code_memory_short(minfo, "glue code", code_length);
        jit_wmem_free(pool);
        return JIT_FAIL_RETURN;
    }

    INSTATTR ia{};
    instgenattribute_md md{};
    alignas(16) unsigned char area16[16] = {};
    ia.md = &md;
    md.area16 = area16;
    ia.mb = mb;
    ia.minfo = minfo;
    ia.status = IS_NO_SCHEDULING;
    md.throw_next = throws;
    md.throw_end = throws != nullptr ? throws + 2 : nullptr;
    minfo->test_and_throw_anchor = throws;
    minfo->wsid = pool;
    ia.pass = 2;
    CODEPTR start = static_cast<CODEPTR>(mem);
    md.code_area_top = start;
    ia.ccp = start;

    adjust_method_entry_point(&ia, mb, estimate);
    CODEPTR codebuf = ia.ccp;
    if (is_native) {
        gen_JNInativemethod_glue(&ia, estimate);
    } else {
        md.current_sp_offset = 0;
        gen_glue4interpreter(&ia, estimate);
        gen_method_pre_header(&ia, minfo, estimate);
        // The error is raised at the caller's call site: the body is no frame of its own.
        uint32_t type = mb->member.name[0] == '+' ? EXCEPTION_ABSTRACT_METHOD_NAMED : EXCEPTION_ABSTRACT_METHOD;
        _gen_move_gr_i4(&ia, EAX, (int32_t)type);
        _gen_move_gr_i4(&ia, ECX, (int32_t)(uintptr_t)mb);
        _gen_jmpcc(&ia, JMP_UNCOND, reinterpret_cast<CODEPTR>(jit_caller_throw), JMP_LONG);
    }
    CODEPTR end = ia.ccp;
    size_t length = (size_t)(end - start);
    // The frame walker's stack-pointer offsets of an abstract method's code: an exception it
    // throws is unwound through its frame into the compiled caller's handlers. (The native
    // glue aligns its stack at run time; its throw path names its caller's frame itself.)
    if (is_abstract)
        create_sp_offset_info(&ia, minfo, (uint32_t)length);
    minfo->test_and_throw_anchor = nullptr;
    minfo->wsid = nullptr;
    jit_wmem_free(pool);
    if (length > code_length) {
        std::fprintf(stderr, "Code buffer is not enough at NATIVE %s.%s%s. Allocated=%x, Needed=%x\n",
                     mb->member.clazz->name, mb->member.name, mb->member.signature, code_length,
                     (unsigned)length);
        std::exit(-1);
    }
    jit_code_mem_partial_free(start, end);
    jit_ee_tmp_ext_t *rec = lumora_EE != nullptr && lumora_EE() != nullptr ? jit_tmp_ext(lumora_EE()) : nullptr;
    if (rec != nullptr) {
        rec->code_start = start;
        rec->code_end = end;
        rec->mb_compcode = codebuf + estimate + 10;
        rec->mb_invoker = jit_invokeCompiledEntryMethod;
    }
    return JIT_SUCCESS_RETURN;
}
