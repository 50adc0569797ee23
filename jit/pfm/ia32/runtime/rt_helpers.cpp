// The run-time helper table of compiled code, the floating-point constant and control-word
// tables, and the C parts of the helpers (the register contracts live in rt_helpers.S).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gen_native_code.h"
#include "jit_compile.h"
#include "jit_resolve.h"
#include "jit_runtime.h"
#include "lumora_services.h"

#define RT_HIDDEN extern "C" __attribute__((visibility("hidden")))

extern void (*lumora_monitorFlatExitForJIT)(ExecEnv *ee, HObject *o);
extern void (*lumora_ExecuteStaticInitializers)(ClassClass *cb);
extern HObject *(*lumora_AllocObject)(ExecEnv *ee, ClassClass *cb);
extern HObject *(*lumora_AllocArray)(ExecEnv *ee, int type, int32_t length);
extern bool_t (*lumora_is_instance_of)(HObject *o, ClassClass *cb, ExecEnv *ee);
extern bool_t (*lumora_ResolveClassConstant2)(cp_item_type *cp, unsigned idx, ExecEnv *ee, unsigned mask, bool_t init);
extern bool_t (*lumora_ResolveClassConstantFromClass2)(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned mask,
                                                        bool_t init);

extern "C" {
void __lookupswitch(void);
void _ll_mul(void);
void _ll_div(void);
void _ll_rem(void);
void _li_div(void);
void _li_rem(void);
void __powerof(void);
void __expof(void);
// (named as the math library's internals are: declared under other names here)
void helper_asin(void) __asm__("__asin");
void helper_acos(void) __asm__("__acos");
void __maxof(void);
void __minof(void);
void __floorof(void);
void __floorof2(void);
void __ceilof(void);
void __ceilof2(void);
void __get_correct_f2i(void);
void __lumora_system_arraycopy_1byte_r(void);
void __lumora_system_arraycopy_2byte_r(void);
void __lumora_system_arraycopy_4byte_r(void);
void __lumora_system_arraycopy_8byte_r(void);
void __enter_sync_method(void);
void __enter_sync_method_mp(void);
void __enter_sync_method_with_try(void);
void __enter_sync_method_mp_with_try(void);
void __enter_sync_method_wo_node(void);
void __enter_sync_method_mp_wo_node(void);
#define EXIT_DECL(base) void base(void); void base##_int(void); void base##_long(void); void base##_fp(void);
EXIT_DECL(__exit_sync_method)
EXIT_DECL(__exit_sync_method_mp)
EXIT_DECL(__exit_sync_method_with_try)
EXIT_DECL(__exit_sync_method_mp_with_try)
EXIT_DECL(__exit_sync_method_wo_node)
EXIT_DECL(__exit_sync_method_mp_wo_node)
#undef EXIT_DECL
void jit_rt_missing_helper(void);
void __execute_clinit(void);
void __resolve_invoke(void);
void __resolve_invoke_dispatch(void);
void _jit_thread_switch(void);
void _jit_new_object(void);
void _jit_new_array(void);
void __new(void);
void __new_quick(void);
void __checkcast_quick(void);
void __instanceof_quick(void);
void _jit_checkcast(void);
void __checkcast(void);
void __instanceof(void);
void _jit_new_ref_array(void);
void _jit_new_ref_array_quick(void);
void _jit_multianewarray(void);
void _jit_multianewarray_quick(void);
void __ldc(void);
void __getstatic(void);
void __putstatic(void);
void __getfield(void);
void __putfield(void);
}

// ---------------------------------------------------------------------------------------
// C parts

static uint32_t decode_table_entry(int n)
{
    return _GET_DECODE_TABLE_BASE()[n];
}

namespace {

// While a helper may run Java code (a static initializer, the constructor of an exception it
// raises), the slot holding its compiled caller's return address is linked into the thread's
// compiled-frame chain, so that a stack trace taken meanwhile shows the caller at its call
// rather than losing its frames. The link lives for a scope that ends before the helper
// returns or throws (a throw leaves without running destructors). A null slot (a caller
// outside compiled code) links nothing.
class CompiledCallerLink {
public:
    CompiledCallerLink(ExecEnv *ee, void *ra_slot) : ee_(ra_slot != nullptr ? ee : nullptr)
    {
        if (ee_ != nullptr)
            jit_push_compiled_caller(ee_, &link_, ra_slot);
    }
    ~CompiledCallerLink()
    {
        if (ee_ != nullptr)
            jit_pop_compiled_caller(ee_, &link_);
    }
    CompiledCallerLink(const CompiledCallerLink &) = delete;
    CompiledCallerLink &operator=(const CompiledCallerLink &) = delete;

private:
    ExecEnv *ee_;
    jit_last_frame link_{};
};

// The return-address slot above a thunk's saved frame pointer.
void *return_slot(uint8_t **thunk_frame)
{
    return thunk_frame != nullptr ? static_cast<void *>(thunk_frame + 1) : nullptr;
}

}  // namespace

RT_HIDDEN int64_t jit_rt_ll_div(int64_t a, int64_t b)
{
    if (b == 0)
        jit_throw_exception(EXCEPTION_DIV0, 0);
    if (b == -1)
        return (int64_t)(0 - (uint64_t)a);   // MIN / -1 wraps to MIN
    return a / b;
}

RT_HIDDEN int64_t jit_rt_ll_rem(int64_t a, int64_t b)
{
    if (b == 0)
        jit_throw_exception(EXCEPTION_DIV0, 0);
    if (b == -1)
        return 0;
    return a % b;
}

RT_HIDDEN int64_t jit_rt_li_div(int64_t a, int32_t b)
{
    return jit_rt_ll_div(a, b);
}

RT_HIDDEN int64_t jit_rt_li_rem(int64_t a, int32_t b)
{
    return jit_rt_ll_rem(a, b);
}

// The x87 routines: v[0] the (first) operand, v[1] the second; the result goes to v[0].
// The language's power differs from the C library's where the exponent is NaN, or where
// |base| is 1 and the exponent infinite: NaN in both cases.
RT_HIDDEN int jit_rt_pow(double *v)
{
    double x = v[0], y = v[1];
    if (std::isnan(y) || (std::isinf(y) && std::fabs(x) == 1.0))
        v[0] = NAN;
    else
        v[0] = std::pow(x, y);
    return 1;
}

RT_HIDDEN int jit_rt_exp(double *v)
{
    v[0] = std::exp(v[0]);
    return 1;
}

RT_HIDDEN int jit_rt_asin(double *v)
{
    v[0] = std::asin(v[0]);
    return 1;
}

RT_HIDDEN int jit_rt_acos(double *v)
{
    v[0] = std::acos(v[0]);
    return 1;
}

// The thread switch of a loop head (helper 199): the machine may run its other threads first.
RT_HIDDEN void jit_rt_thread_switch(void)
{
    if (lumora_threadSwitchPoint != nullptr)
        lumora_threadSwitchPoint();
}

// Monitors of synchronized methods beyond the in-line thin lock.
RT_HIDDEN void jit_rt_sync_enter_slow(HObject *o)
{
    ExecEnv *ee = lumora_EE();
    if (!lumora_monitorEnter2(ee, o) || ee->exceptionKind != 0)
        jit_throw_pending();
}

RT_HIDDEN void jit_rt_sync_exit_slow(HObject *o)
{
    ExecEnv *ee = lumora_EE();
    if (!lumora_monitorExit2(ee, o) || ee->exceptionKind != 0)
        jit_throw_pending();
}

// The monitor-exit stubs' call path: the exception of a refused exit stays pending.
RT_HIDDEN void jit_rt_monitor_exit_quicker(ExecEnv *ee, HObject *o)
{
    lumora_monitorExit2(ee, o);
}

// The monitor-enter stubs' call path: the monitor is held on return, or the virtual
// machine's exception is thrown from the stub's call.
RT_HIDDEN void jit_rt_monitor_enter(ExecEnv *ee, HObject *o)
{
    if (!lumora_monitorEnter2(ee, o) || ee->exceptionKind != 0)
        jit_throw_pending();
}

RT_HIDDEN void jit_rt_monitor_flat_exit(ExecEnv *ee, HObject *o)
{
    if (lumora_monitorFlatExitForJIT != nullptr)
        lumora_monitorFlatExitForJIT(ee, o);
}

// Released in line with the contention bit set: the virtual machine wakes the waiters.
RT_HIDDEN void jit_rt_sync_exit_contended(HObject *o)
{
    ExecEnv *ee = lumora_EE();
    if (lumora_monitorFlatExitForJIT != nullptr)
        lumora_monitorFlatExitForJIT(ee, o);
}

// Rewrites the 6-byte site at `site` with `bytes`: first a two-byte spin (EB FE) over its
// start, then the rest, then its first two bytes, so that a thread running into the site
// meanwhile waits on the spin until the whole instruction is in place.
static void rewrite_site(uint8_t *site, const uint8_t bytes[6])
{
    static const uint8_t spin[2] = {0xEB, 0xFE};
    uint16_t s16, head;
    memcpy(&s16, spin, 2);
    memcpy(&head, bytes, 2);
    __atomic_store_n(reinterpret_cast<uint16_t *>(site), s16, __ATOMIC_SEQ_CST);
    memcpy(site + 2, bytes + 2, 4);
    __atomic_store_n(reinterpret_cast<uint16_t *>(site), head, __ATOMIC_SEQ_CST);
}

// The site of a static-initializer check: `call rel32` to its stub and one filler byte. Once
// the class is initialized the site becomes lea eax,[eax+0] (8D 80 00 00 00 00) and the stub
// returns behind it. While the class's initializer is still running on this thread (a call
// from the initializer itself) the class is not yet initialized for other threads: the site
// stays as it is, so that they still wait for the initializer.
RT_HIDDEN void jit_rt_execute_clinit(ClassClass *cb, uint8_t **site_return)
{
    ExecEnv *ee = lumora_EE();
    if (!(cb->mirrored_data.mirrored_state & MIRRORED_INITIALIZED)) {
        {
            CompiledCallerLink caller(ee, site_return);
            lumora_ExecuteStaticInitializers(cb);
        }
        if (ee->exceptionKind != 0)
            jit_throw_pending_from(site_return);
    }
    uint8_t *site = *site_return - 5;
    if (site[0] == 0xE8 && (cb->mirrored_data.mirrored_state & MIRRORED_INITIALIZED)) {
        static const uint8_t lea[6] = {0x8D, 0x80, 0x00, 0x00, 0x00, 0x00};
        rewrite_site(site, lea);
    }
    *site_return = site + 6;
}

// The Java form of the type at `p` of a descriptor ("int", "java.lang.String[]"); p moves on.
static std::string java_type(const char *&p)
{
    int dims = 0;
    while (*p == '[') {
        dims++;
        p++;
    }
    std::string t;
    switch (*p) {
    case 'B': t = "byte"; break;
    case 'C': t = "char"; break;
    case 'D': t = "double"; break;
    case 'F': t = "float"; break;
    case 'I': t = "int"; break;
    case 'J': t = "long"; break;
    case 'S': t = "short"; break;
    case 'Z': t = "boolean"; break;
    case 'V': t = "void"; break;
    case 'L':
        for (p++; *p != '\0' && *p != ';'; p++)
            t += *p == '/' ? '.' : *p;
        break;
    default:
        return t;
    }
    if (*p != '\0')
        p++;
    for (int i = 0; i < dims; i++)
        t += "[]";
    return t;
}

// A method as the error messages name it: "int vj.C.m(int, java.lang.String)".
static std::string method_text(const MethodBlock *m)
{
    std::string params;
    const char *p = m->member.signature != nullptr ? m->member.signature : "()V";
    if (*p == '(')
        p++;
    while (*p != '\0' && *p != ')') {
        if (!params.empty())
            params += ", ";
        params += java_type(p);
    }
    if (*p == ')')
        p++;
    std::string result = java_type(p);
    std::string cls;
    for (const char *c = m->member.clazz->name; *c != '\0'; c++)
        cls += *c == '/' ? '.' : *c;
    return result + " " + cls + "." + m->member.name + "(" + params + ")";
}

static bool is_subclass(const ClassClass *c, const ClassClass *of)
{
    for (; c != nullptr; c = c->superclass)
        if (c == of)
            return true;
    return false;
}

// The site of a call resolved at its first execution (from __resolve_invoke): entry `index`
// of the constant pool of caller's class names the method, `kind` (bits 16-23) tells a static
// call (1, 2) from a nonvirtual one. The checks and the class initialization are those of
// the interpreter at the same call, and a failure is thrown at the site (a virtual or
// interface call has a site only when its target became a static method). The site becomes
// call [entry word of the target] (FF 15 disp32), unless the target's class is still being
// initialized by this thread; the answer is the entry to call now, `site_ret` is set behind
// the site.
RT_HIDDEN void *jit_rt_resolve_invoke(int32_t index_kind, MethodBlock *caller, uint8_t **site_ret)
{
    ExecEnv *ee = lumora_EE();
    unsigned index = (unsigned)index_kind & 0xFFFFu;
    unsigned kind = ((unsigned)index_kind >> RESOLVE_INVOKE_KIND_SHIFT) & 0xFFu;
    bool static_call = kind == 1 || kind == 2;
    ClassClass *from = caller->member.clazz;
    cp_item_type *cp = from->constantpool;
    jit_last_frame link;
    jit_push_compiled_caller(ee, &link, site_ret);
    MethodBlock *m = nullptr;
    if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, index) ||
        lumora_ResolveClassConstantFromClass2(from, index, ee, 1u << CONSTANT_Methodref, TRUE))
        m = ee->exceptionKind == 0 ? cp[index].mb : nullptr;
    if (m != nullptr) {
        bool is_static = (m->member.access & ACC_STATIC) != 0;
        if (!static_call && !is_static && kind >= INVOKE_OP_VIRTUAL) {
            // Only a virtual or interface call of a static method has a site: it never resolves
            // to a direct call.
            lumora_SignalError(ee, "java/lang/InternalError", "virtual call through a resolution site");
            m = nullptr;
        } else if (static_call != is_static) {
            std::string text = (static_call ? "Expected static method '" : "Expecting non-static method '") +
                               method_text(m) + "'";
            lumora_SignalError(ee, "java/lang/IncompatibleClassChangeError", text.c_str());
            m = nullptr;
        } else if (static_call && !(m->member.clazz->mirrored_data.mirrored_state & MIRRORED_INITIALIZED)) {
            lumora_ExecuteStaticInitializers(m->member.clazz);
            if (ee->exceptionKind != 0)
                m = nullptr;
        }
    }
    jit_pop_compiled_caller(ee, &link);
    if (m == nullptr) {
        if (ee->exceptionKind == 0)
            lumora_SignalError(ee, "java/lang/InternalError", "unresolved call");
        jit_throw_pending_from(site_ret);
    }
    MethodBlock *target = m;
    if (!static_call && (from->access & ACC_SUPER) && m->member.name[0] != '<' && !(m->member.access & ACC_PRIVATE) &&
        from->superclass != nullptr && m->member.clazz != from && is_subclass(from->superclass, m->member.clazz) &&
        m->member.offset != 0 && !(m->member.clazz->access & ACC_INTERFACE))
        target = from->superclass->methodtable->methods[m->member.offset];   // a superclass call
    uint8_t *site = *site_ret - 5;
    bool settled = !static_call || (m->member.clazz->mirrored_data.mirrored_state & MIRRORED_INITIALIZED);
    if (site[0] == 0xE8 && settled) {
        uint8_t call[6] = {0xFF, 0x15};
        uint32_t word = (uint32_t)(uintptr_t)&target->xe.jit_data.CompiledCode;
        memcpy(call + 2, &word, 4);
        rewrite_site(site, call);
    }
    *site_ret = site + 6;
    return target->xe.jit_data.CompiledCode;
}

RT_HIDDEN MethodBlock *jit_rt_interface_target(HObject *o, MethodBlock *m, void *ra_slot);

// The method block a call of `m` reaches on receiver `o`, where no method-table slot of the
// class that names it serves: a method of an interface (found through the receiver's
// interface tables) or of the root class (arrays reach the root method itself).
static MethodBlock *receiver_target(HObject *o, MethodBlock *m, void *ra_slot)
{
    if (!(m->member.clazz->access & ACC_INTERFACE) && (o == nullptr || (o->lockword & OBJ_FLAG_ARRAY) != 0))
        return m;
    return jit_rt_interface_target(o, m, ra_slot);
}

// The site of a virtual or interface call settled at its first execution (from
// __resolve_invoke_dispatch): entry `index` of the constant pool of caller's class names the
// method, `kind` (bits 16-23) the call, bits 24-27 the register `reg` that takes the method
// block (for a virtual call it holds the receiver's method table). `saved` is the helper's
// frame, where each register's value lies until the helper returns into the stub (see the
// helper). Resolution failures are thrown at the site. The site is rewritten into the load of
// the method block into `reg`:
//   mov reg, [reg + 4 * slot + 4]   a virtual call of a method with a method-table slot;
//   mov reg, imm32 (+ filler)       a method without a slot (private, final by construction)
//                                   and the method of an interface call (the run time finds
//                                   the implementation behind the site);
// and the stub returns to the site, which runs at once. A virtual call that reaches a method of
// an interface or of the root class (whose receivers may be arrays) keeps its site: the method
// block is found for this receiver and set in `reg`, and the stub returns behind the site.
RT_HIDDEN void jit_rt_resolve_dispatch(int32_t index_kind, MethodBlock *caller, uint8_t **site_ret, uint32_t *saved)
{
    ExecEnv *ee = lumora_EE();
    unsigned index = (unsigned)index_kind & 0xFFFFu;
    unsigned kind = ((unsigned)index_kind >> RESOLVE_INVOKE_KIND_SHIFT) & 0xFFu;
    unsigned reg = ((unsigned)index_kind >> RESOLVE_INVOKE_REG_SHIFT) & 0xFu;
    bool only = (index_kind & RESOLVE_INVOKE_ONLY) != 0;
    bool interface_call = kind == INVOKE_OP_INTERFACE || kind == INVOKE_OP_INTERFACE_QUICK;
    bool static_call = kind == 1 || kind == 2;
    ClassClass *from = caller->member.clazz;
    cp_item_type *cp = from->constantpool;
    unsigned expected = 1u << (interface_call ? CONSTANT_InterfaceMethodref : CONSTANT_Methodref);
    MethodBlock *m = nullptr;
    {
        CompiledCallerLink link(ee, site_ret);
        if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, index) ||
            lumora_ResolveClassConstantFromClass2(from, index, ee, expected, TRUE))
            m = ee->exceptionKind == 0 ? cp[index].mb : nullptr;
        if (m != nullptr && static_call != ((m->member.access & ACC_STATIC) != 0)) {
            std::string text = (static_call ? "Expected static method '" : "Expecting non-static method '") +
                               method_text(m) + "'";
            lumora_SignalError(ee, "java/lang/IncompatibleClassChangeError", text.c_str());
            m = nullptr;
        }
        if (m != nullptr && (m->member.access & ACC_STATIC)) {
            std::string text = "Expecting non-static method '" + method_text(m) + "'";
            lumora_SignalError(ee, "java/lang/IncompatibleClassChangeError", text.c_str());
            m = nullptr;
        }
        if (m == nullptr && ee->exceptionKind == 0)
            lumora_SignalError(ee, "java/lang/InternalError", "unresolved call");
    }
    if (m == nullptr)
        jit_throw_pending_from(site_ret);
    // Where the helper keeps each register (hardware numbers; ESP has none).
    static const int slot_of[8] = {4, 3, -1, 2, 0, 0, -2, -3};
    uint8_t *site = *site_ret - 5;
    if (only) {
        // Resolved: the site in front of the null check is done with.
        static const uint8_t nop6[6] = {0x8D, 0x80, 0, 0, 0, 0};
        if (site[0] == 0xE8)
            rewrite_site(site, nop6);
        *site_ret = site + 6;
        return;
    }
    uint8_t code[6];
    bool no_slot = (m->member.access & ACC_PRIVATE) != 0 || m->member.offset == 0;
    if (interface_call || (no_slot && !(m->member.clazz->access & ACC_INTERFACE))) {
        uint32_t word = (uint32_t)(uintptr_t)m;
        code[0] = static_cast<uint8_t>(0xB8 + reg);   // mov reg, imm32
        memcpy(code + 1, &word, 4);
        code[5] = 0x90;
    } else if (!(m->member.clazz->access & ACC_INTERFACE) && m->member.clazz->superclass != nullptr) {
        uint32_t disp = 4 * static_cast<uint32_t>(m->member.offset) + 4;
        code[0] = 0x8B;   // mov reg, [reg + disp32]
        code[1] = static_cast<uint8_t>(0x80 | reg << 3 | reg);
        memcpy(code + 2, &disp, 4);
    } else {
        // The receiver is the call's first argument word, the highest of the argument area
        // above the site's return address.
        auto *args = reinterpret_cast<uint32_t *>(site_ret + 1);
        auto *o = reinterpret_cast<HObject *>(args[m->args_size - 1]);
        MethodBlock *target = receiver_target(o, m, site_ret);
        saved[slot_of[reg]] = (uint32_t)(uintptr_t)target;
        *site_ret = site + 6;
        return;
    }
    if (site[0] == 0xE8)
        rewrite_site(site, code);
    *site_ret = site;
}

// A class name with dots.
static std::string java_name(const char *internal)
{
    std::string n = internal;
    for (char &c : n)
        if (c == '/')
            c = '.';
    return n;
}

RT_HIDDEN void jit_throw_exception_c(uint32_t kind, uint32_t param, void *ra_slot);

// The throw of an abstract method's body (jit_caller_throw): `ra_slot` holds the return
// address of the call. A compiled caller is linked, so that the error's stack trace and the
// search for its handler start at the call site; a call from the interpreter's invoker
// leaves the error to the interpreted caller.
RT_HIDDEN void jit_caller_throw_c(uint32_t kind, uint32_t param, void **ra_slot)
{
    if (jit_compiled_frame_code(static_cast<const unsigned char *>(*ra_slot)) != nullptr)
        jit_throw_exception_c(kind, param, ra_slot);
    jit_throw_exception(kind, param);
}

// An error of the interface call whose return-address slot is `ra_slot`: made while the
// compiled caller is linked, so that its frame and line are in the error's stack trace.
[[noreturn]] static void interface_call_error(ExecEnv *ee, void *ra_slot, const char *name, const std::string &text)
{
    jit_last_frame caller;
    jit_push_compiled_caller(ee, &caller, ra_slot);
    if (name != nullptr)
        lumora_SignalError(ee, name, text.c_str());
    else
        lumora_SignalError(ee, "java/lang/NullPointerException", nullptr);
    jit_pop_compiled_caller(ee, &caller);
    jit_throw_pending_from(ra_slot);
}

// The class name of an array (its first word is its length, not a method table): "[I",
// "[Ljava/lang/String;", "[[J".
static std::string array_class_name(const HObject *o)
{
    static const char codes[] = "??L?ZCFDBSIJ";
    uint32_t type = (o->lockword >> OBJ_ARRAY_TYPE_SHIFT) & 0x1Fu;
    if (type >= T_BOOLEAN && type <= T_LONG)
        return std::string("[") + codes[type];
    uint32_t length = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o->methods));
    auto *component = *reinterpret_cast<ClassClass *const *>(reinterpret_cast<const char *>(o) + 8 + 4 * length);
    if (component == nullptr)
        return "[Ljava/lang/Object;";
    if (component->name[0] == '[')
        return std::string("[") + component->name;
    return std::string("[L") + component->name + ";";
}

// The throw of a site whose stub passes two words (`ra_slot` holds the return address into the
// stub): an index out of bounds (the index and the length), a negative array size (the size) or
// a failed array store (the object stored), with the virtual machine's messages.
RT_HIDDEN void jit_throw_exception2_c(uint32_t kind, uint32_t param1, uint32_t param2, void *ra_slot)
{
    if (kind != EXCEPTION_ARRAY_OUTOFBOUNDS && kind != EXCEPTION_ARRAYSTORE && kind != EXCEPTION_NEGATIVE_ARRAYSIZE)
        jit_throw_exception_c(kind, param1, ra_slot);
    ExecEnv *ee = lumora_EE();
    char text[512];   // the unwinding runs no destructors: the message is built in place
    const char *name;
    if (kind == EXCEPTION_ARRAY_OUTOFBOUNDS) {
        name = "java/lang/ArrayIndexOutOfBoundsException";
        snprintf(text, sizeof text, "Index %d out of bounds for length %d", (int32_t)param1, (int32_t)param2);
    } else if (kind == EXCEPTION_NEGATIVE_ARRAYSIZE) {
        name = "java/lang/NegativeArraySizeException";
        snprintf(text, sizeof text, "%d", (int32_t)param1);
    } else {
        auto *o = reinterpret_cast<HObject *>(static_cast<uintptr_t>(param1));
        name = "java/lang/ArrayStoreException";
        {
            std::string n = java_name((o->lockword & OBJ_FLAG_ARRAY) ? array_class_name(o).c_str()
                                                                       : o->methods->classdescriptor->name);
            snprintf(text, sizeof text, "%s", n.c_str());
        }
    }
    jit_last_frame caller;
    jit_push_compiled_caller(ee, &caller, ra_slot);
    lumora_SignalError(ee, name, text);
    jit_pop_compiled_caller(ee, &caller);
    jit_throw_pending_from(ra_slot);
}

namespace {

// "int[5]", "object array[5]": an array as the messages of a failed array copy name it.
void copy_array_name(char *buf, size_t n, HObject *a)
{
    std::string cl = array_class_name(a);
    const char *element = "object array";
    if (cl.size() == 2) {
        switch (cl[1]) {
        case 'Z': element = "boolean"; break;
        case 'B': element = "byte"; break;
        case 'C': element = "char"; break;
        case 'S': element = "short"; break;
        case 'I': element = "int"; break;
        case 'J': element = "long"; break;
        case 'F': element = "float"; break;
        case 'D': element = "double"; break;
        }
    }
    snprintf(buf, n, "%s[%d]", element, (int32_t)reinterpret_cast<HArray *>(a)->length);
}

}  // namespace

// An inlined array copy whose positions or length fail: ArrayIndexOutOfBoundsException with the
// reference runtimes' message, the checks in their order.
RT_HIDDEN void jit_arraycopy_throw_c(HObject *src, int32_t sp, HObject *dst, int32_t dp, int32_t len, void *ra_slot)
{
    ExecEnv *ee = lumora_EE();
    char text[512];   // the unwinding runs no destructors: the message is built in place
    char name[64];
    if (sp < 0) {
        copy_array_name(name, sizeof name, src);
        snprintf(text, sizeof text, "arraycopy: source index %d out of bounds for %s", sp, name);
    } else if (dp < 0) {
        copy_array_name(name, sizeof name, dst);
        snprintf(text, sizeof text, "arraycopy: destination index %d out of bounds for %s", dp, name);
    } else if (len < 0) {
        snprintf(text, sizeof text, "arraycopy: length %d is negative", len);
    } else if ((uint32_t)sp + (uint32_t)len > (uint32_t)reinterpret_cast<HArray *>(src)->length) {
        copy_array_name(name, sizeof name, src);
        snprintf(text, sizeof text, "arraycopy: last source index %u out of bounds for %s", (uint32_t)sp + (uint32_t)len,
                 name);
    } else {
        copy_array_name(name, sizeof name, dst);
        snprintf(text, sizeof text, "arraycopy: last destination index %u out of bounds for %s",
                 (uint32_t)dp + (uint32_t)len, name);
    }
    jit_last_frame caller;
    jit_push_compiled_caller(ee, &caller, ra_slot);
    lumora_SignalError(ee, "java/lang/ArrayIndexOutOfBoundsException", text);
    jit_pop_compiled_caller(ee, &caller);
    jit_throw_pending_from(ra_slot);
}

// The method an interface call reaches on this receiver (as the interpreter finds it).
RT_HIDDEN MethodBlock *jit_rt_interface_target(HObject *o, MethodBlock *m, void *ra_slot)
{
    ExecEnv *ee = lumora_EE();
    if (o == nullptr)
        interface_call_error(ee, ra_slot, nullptr, std::string());
    ClassClass *ic = m->member.clazz;
    if (o->lockword & OBJ_FLAG_ARRAY) {
        // Arrays implement only interfaces without methods; a method of the root class
        // called through an interface is the root class's own.
        if (!(ic->access & ACC_INTERFACE))
            return m;
        std::string text = "Class " + java_name(array_class_name(o).c_str()) +
                           " does not implement the requested interface " + java_name(ic->name);
        interface_call_error(ee, ra_slot, "java/lang/IncompatibleClassChangeError", text);
    }
    ClassClass *oc = o->methods->classdescriptor;
    MethodBlock *target = nullptr;
    if (!(ic->access & ACC_INTERFACE)) {
        target = oc->methodtable->methods[m->member.offset];
    } else {
        imethodtable *it = oc->imethodtable;
        bool found = false;
        for (int i = it != nullptr ? it->icount - 1 : -1; i >= 0; i--) {
            if (it->itable[i].classdescriptor == ic) {
                uint32_t slot = it->itable[i].offsets[m->member.offset];
                target = slot != 0 ? oc->methodtable->methods[slot] : nullptr;
                found = true;
                break;
            }
        }
        if (!found) {
            std::string text = "Class " + java_name(oc->name) + " does not implement the requested interface " +
                               java_name(ic->name);
            interface_call_error(ee, ra_slot, "java/lang/IncompatibleClassChangeError", text);
        }
    }
    if (target == nullptr) {
        std::string text = "Receiver class " + java_name(oc->name) +
                            " does not define or inherit an implementation of the resolved method '" +
                            m->member.name + m->member.signature + "' of interface " + java_name(ic->name) + ".";
        interface_call_error(ee, ra_slot, "java/lang/AbstractMethodError", text);
    }
    return target;
}

// The method block of an interface call site's receiver (its stub, jit_interface_guess): the
// first receiver's method table and block fill the site's guess cell, so that later calls with
// that table go straight to the block. The block is stored first and the table last, each
// once: a site that finds the table in the cell finds its block beside it.
RT_HIDDEN MethodBlock *jit_rt_interface_guess(HObject *o, MethodBlock *m, interface_guess_cell *cell, void *ra_slot)
{
    MethodBlock *target = jit_rt_interface_target(o, m, ra_slot);
    if (!(o->lockword & OBJ_FLAG_ARRAY) && __atomic_load_n(&cell->mt, __ATOMIC_ACQUIRE) == INTERFACE_GUESS_EMPTY) {
        MethodBlock *none = nullptr;
        if (__atomic_compare_exchange_n(&cell->mb, &none, target, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            __atomic_store_n(&cell->mt, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o->methods)),
                             __ATOMIC_RELEASE);
    }
    return target;
}

// ---------------------------------------------------------------------------------------
// Allocation and type tests



// A class ready for instances: initialized (its initializer run now when needed).
static bool ready_class(ExecEnv *ee, ClassClass *cb)
{
    if (!(cb->mirrored_data.mirrored_state & MIRRORED_INITIALIZED))
        lumora_ExecuteStaticInitializers(cb);
    return ee->exceptionKind == 0;
}

static HObject *new_object(ExecEnv *ee, ClassClass *cb)
{
    if (!ready_class(ee, cb))
        return nullptr;
    return lumora_AllocObject(ee, cb);
}

RT_HIDDEN HObject *jit_rt_new_object(ClassClass *cb, void *frame, void *address, uint8_t **thunk)
{
    (void)frame;
    (void)address;
    ExecEnv *ee = lumora_EE();
    CompiledCallerLink caller(ee, return_slot(thunk));
    return new_object(ee, cb);
}

static HObject *new_array(ExecEnv *ee, int type, int32_t length)
{
    if (length < 0) {
        char text[16];
        snprintf(text, sizeof text, "%d", length);
        lumora_SignalError(ee, "java/lang/NegativeArraySizeException", text);
        return nullptr;
    }
    return lumora_AllocArray(ee, type, length);
}

RT_HIDDEN HObject *jit_rt_new_array(int type, int32_t length, void *frame, void *address, uint8_t **thunk)
{
    (void)frame;
    (void)address;
    ExecEnv *ee = lumora_EE();
    CompiledCallerLink caller(ee, return_slot(thunk));
    return new_array(ee, type, length);
}

RT_HIDDEN HObject *jit_rt_new_quick(int32_t index, MethodBlock *mb, cp_item_type *cp, uint8_t **thunk)
{
    (void)mb;
    ExecEnv *ee = lumora_EE();
    CompiledCallerLink caller(ee, return_slot(thunk));
    return new_object(ee, cp[index].clazz);
}

// Points the call that returns to `ret` at helper `helper`.
static void repoint_call(uint8_t *ret, int helper)
{
    int32_t rel = (int32_t)(decode_table_entry(helper) - (uint32_t)(uintptr_t)ret);
    uint8_t *field = ret - 4;
    if (((uintptr_t)field & 3) == 0)
        __atomic_store_n(reinterpret_cast<int32_t *>(field), rel, __ATOMIC_SEQ_CST);
    else
        memcpy(field, &rel, 4);
}

RT_HIDDEN HObject *jit_rt_new(int32_t index, MethodBlock *mb, cp_item_type *cp, uint8_t **frame)
{
    ExecEnv *ee = lumora_EE();
    CompiledCallerLink caller(ee, return_slot(frame));
    if (!CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, index) &&
        !lumora_ResolveClassConstantFromClass2(mb->member.clazz, (unsigned)index, ee, 1u << CONSTANT_Class, TRUE))
        return nullptr;
    HObject *o = new_object(ee, cp[index].clazz);
    if (o != nullptr)
        repoint_call(frame[1], 14);
    return o;
}

// ClassCastException for `o` cast to `cb`: the virtual machine's own, or one naming both classes
// (an array by its descriptor: its first word is its length, not a method table).
static void signal_class_cast(ExecEnv *ee, HObject *o, ClassClass *cb)
{
    if (lumora_SignalClassCast != nullptr) {
        lumora_SignalClassCast(ee, o, cb);
        return;
    }
    std::string from = (o->lockword & OBJ_FLAG_ARRAY) ? array_class_name(o) : o->methods->classdescriptor->name;
    std::string text = java_name(from.c_str()) + " cannot be cast to " + java_name(cb->name);
    lumora_SignalError(ee, "java/lang/ClassCastException", text.c_str());
}

RT_HIDDEN void jit_rt_checkcast_quick(HObject *o, int32_t index, cp_item_type *cp, uint8_t **thunk)
{
    if (o == nullptr)
        return;
    ExecEnv *ee = lumora_EE();
    ClassClass *cb = cp[index].clazz;
    if (lumora_is_instance_of(o, cb, ee))
        return;
    {
        CompiledCallerLink caller(ee, return_slot(thunk));
        signal_class_cast(ee, o, cb);
    }
    jit_throw_pending_from(return_slot(thunk));
}

RT_HIDDEN int jit_rt_instanceof_quick(HObject *o, int32_t index, cp_item_type *cp)
{
    return o != nullptr && lumora_is_instance_of(o, cp[index].clazz, lumora_EE()) ? 1 : 0;
}

RT_HIDDEN int jit_rt_is_instance_of(HObject *o, ClassClass *cb, ExecEnv *ee)
{
    return lumora_is_instance_of(o, cb, ee) ? 1 : 0;
}

RT_HIDDEN int jit_rt_checkcast(HObject *o, ClassClass *cb, void *frame, void *address, uint8_t **thunk)
{
    (void)frame;
    (void)address;
    ExecEnv *ee = lumora_EE();
    if (o == nullptr || lumora_is_instance_of(o, cb, ee))
        return 1;
    CompiledCallerLink caller(ee, return_slot(thunk));
    signal_class_cast(ee, o, cb);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Field resolution sites

enum { FIELD_GETSTATIC = 2, FIELD_PUTSTATIC = 3, FIELD_GETFIELD = 4, FIELD_PUTFIELD = 5 };
#define SITE_TARGET_VACANT 0x80000000u
#define SITE_HIGH_VACANT 0x40000000u

// Length of one template instruction and where its 32-bit displacement lies (0: none).
static int template_length(const uint8_t *t, int *disp_at)
{
    switch (t[0]) {
    case 0xA1:
    case 0xA3:
        *disp_at = 1;
        return 5;
    case 0x8B:
    case 0x89:
    case 0xD9:
    case 0xDD:
        *disp_at = 2;
        return 6;
    case 0xC7:
        *disp_at = 2;
        return 10;
    default:
        *disp_at = 0;
        return 0;
    }
}

static bool template_fits(int kind, uint8_t op)
{
    switch (kind) {
    case FIELD_GETFIELD: return op == 0x8B || op == 0xD9 || op == 0xDD;
    case FIELD_GETSTATIC: return op == 0x8B || op == 0xA1 || op == 0xD9 || op == 0xDD;
    case FIELD_PUTFIELD: return op == 0xC7 || op == 0x89 || op == 0xD9 || op == 0xDD;
    default: return op == 0xC7 || op == 0x89 || op == 0xA3 || op == 0xD9 || op == 0xDD;
    }
}

// Rewrites the site: EB FE over its first two bytes, the rest, then its first two bytes.
static void write_site(uint8_t *site, const uint8_t *bytes, int n)
{
    uint16_t spin = 0xFEEB, head;
    __atomic_store_n(reinterpret_cast<uint16_t *>(site), spin, __ATOMIC_SEQ_CST);
    memcpy(site + 2, bytes + 2, (size_t)(n - 2));
    memcpy(&head, bytes, 2);
    __atomic_store_n(reinterpret_cast<uint16_t *>(site), head, __ATOMIC_SEQ_CST);
}

// The field of a site, resolved and checked for the access kind, its class initialized for a
// static one; null with the exception pending.
static fieldblock *resolved_field(ExecEnv *ee, int kind, ClassClass *cb, unsigned index)
{
    cp_item_type *cp = cb->constantpool;
    if (!CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, index) &&
        !lumora_ResolveClassConstantFromClass2(cb, index, ee, 1u << CONSTANT_Fieldref, FALSE))
        return nullptr;
    fieldblock *fb = cp[index].fb;
    bool is_static = (fb->access & ACC_STATIC) != 0;
    bool wants_static = kind == FIELD_GETSTATIC || kind == FIELD_PUTSTATIC;
    if (is_static != wants_static) {
        // the class the entry names (a subclass of the field's own where the field is inherited)
        char *named, *name, *sig;
        lumora_GetClassConstantFieldNames(nullptr, cp, (uint16_t)index, &named, &name, &sig);
        std::string text = std::string(wants_static ? "Expected static field " : "Expected non-static field ") +
                           java_name(named) + "." + fb->name;
        lumora_SignalError(ee, "java/lang/IncompatibleClassChangeError", text.c_str());
        return nullptr;
    }
    if ((kind == FIELD_PUTFIELD || kind == FIELD_PUTSTATIC) && (fb->access & ACC_FINAL) && fb->clazz != cb) {
        char text[512];
        snprintf(text, sizeof text, "%s: field %s is final", java_name(fb->clazz->name).c_str(), fb->name);
        lumora_SignalError(ee, "java/lang/IllegalAccessError", text);
        return nullptr;
    }
    if (is_static && !ready_class(ee, fb->clazz))
        return nullptr;
    return fb;
}

RT_HIDDEN void jit_rt_resolve_field(int kind, uint32_t index_flags, MethodBlock *mb, uint8_t **frame)
{
    ExecEnv *ee = lumora_EE();
    unsigned index = index_flags & ~(SITE_TARGET_VACANT | SITE_HIGH_VACANT);
    ClassClass *cb = mb->member.clazz;
    fieldblock *fb;
    {
        // frame[5]: the return address into the site, above the stub's three pushes.
        CompiledCallerLink caller(ee, frame + 5);
        fb = resolved_field(ee, kind, cb, index);
    }
    if (fb == nullptr)
        jit_throw_pending_from(frame + 5);
    bool is_static = (fb->access & ACC_STATIC) != 0;

    uint8_t *site = frame[5] - 5;
    frame[5] = site;   // the stub returns onto the rewritten site
    if (site[0] != 0xE8)
        return;        // another thread rewrote it meanwhile
    bool load = kind == FIELD_GETFIELD || kind == FIELD_GETSTATIC;
    if (load && (index_flags & SITE_TARGET_VACANT)) {
        static const uint8_t nop6[6] = {0x8D, 0x80, 0, 0, 0, 0};
        write_site(site, nop6, 6);
        return;
    }
    const uint8_t *t = frame[1] + 4;   // behind pop ebx; pop ecx; pop eax; ret
    if (t[0] == 0x3E)
        t++;
    uint32_t base = is_static ? (uint32_t)(uintptr_t)fb->nonshared_static : fb->offset + OBJ_HEADER_SIZE;
    // An 8-byte field moved through integer registers (a long, or a double's words) has two
    // template instructions; a double loaded or stored by the x87 has one.
    bool eight = fb->signature[0] == 'J' || fb->signature[0] == 'D';
    bool x87 = t[0] == 0xD9 || t[0] == 0xDD;
    bool wide = eight && !x87 && !(load && (index_flags & SITE_HIGH_VACANT));
    uint8_t bytes[32];
    int n = 0;
    for (int i = 0; i < (wide ? 2 : 1); i++) {
        int disp_at;
        int len = template_length(t, &disp_at);
        if (len == 0 || disp_at == 0 || !template_fits(kind, t[0])) {
            std::fprintf(stderr, "JIT RUNTIME: unknown field template %02x at %p\n", t[0], (void *)t);
            std::abort();
        }
        memcpy(bytes + n, t, (size_t)len);
        uint32_t disp = base + 4u * (uint32_t)i;
        memcpy(bytes + n + disp_at, &disp, 4);
        n += len;
        t += len;
    }
    write_site(site, bytes, n);
}

// The entry of a class literal resolved with its Class object (the resolution makes it), with
// the compiled caller linked; false with the exception pending.
static bool resolve_class_literal(ExecEnv *ee, ClassClass *cb, uint32_t index, uint8_t **frame)
{
    cp_item_type *cp = cb->constantpool;
    if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, index) && cp[index].clazz->mirrored_data.classobject != nullptr)
        return true;
    CompiledCallerLink caller(ee, return_slot(frame));
    if (!lumora_ResolveClassConstantFromClass2(cb, index, ee, 1u << CONSTANT_Class, FALSE))
        return false;
    if (cp[index].clazz->mirrored_data.classobject != nullptr)
        return true;
    lumora_SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return false;
}

// The string or the class literal of an ldc: resolved into its pool slot (a class with its
// Class object), then the EB 00 that ends 23 bytes before the return address jumps 3 bytes
// behind it (over the pops, onto the load).
RT_HIDDEN void jit_rt_ldc(uint32_t index, MethodBlock *mb, uint8_t **frame)
{
    ExecEnv *ee = lumora_EE();
    ClassClass *cb = mb->member.clazz;
    if (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, index) == CONSTANT_Class) {
        if (!resolve_class_literal(ee, cb, index, frame))
            jit_throw_pending_from(return_slot(frame));
    } else if (!CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cb->constantpool, index) &&
               !lumora_ResolveClassConstantFromClass2(cb, index, ee, 1u << CONSTANT_String, FALSE)) {
        jit_throw_pending_from(return_slot(frame));
    }
    uint8_t *ret = frame[1];
    uint8_t *disp = ret - 24;
    if (disp[-1] == 0xEB)
        __atomic_store_n(disp, (uint8_t)26, __ATOMIC_SEQ_CST);
}

// The class at `index` of the pool, resolved now when needed (false: exception pending).
static bool resolve_class_entry(ExecEnv *ee, cp_item_type *cp, int32_t index)
{
    return CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, index) ||
           lumora_ResolveClassConstant2(cp, (unsigned)index, ee, 1u << CONSTANT_Class, FALSE);
}

// The class entry resolved with the compiled caller linked (the resolution's error is made
// meanwhile); false with the exception pending.
static bool resolve_class_entry_for(ExecEnv *ee, cp_item_type *cp, int32_t index, uint8_t **thunk)
{
    CompiledCallerLink caller(ee, return_slot(thunk));
    return resolve_class_entry(ee, cp, index);
}

RT_HIDDEN void jit_rt_checkcast_unresolved(HObject *o, int32_t index, cp_item_type *cp, uint8_t **frame)
{
    ExecEnv *ee = lumora_EE();
    if (!resolve_class_entry_for(ee, cp, index, frame))
        jit_throw_pending_from(return_slot(frame));
    repoint_call(frame[1], 15);
    jit_rt_checkcast_quick(o, index, cp, frame);
}

RT_HIDDEN int jit_rt_instanceof_unresolved(HObject *o, int32_t index, cp_item_type *cp, uint8_t **frame)
{
    ExecEnv *ee = lumora_EE();
    if (!resolve_class_entry_for(ee, cp, index, frame))
        jit_throw_pending_from(return_slot(frame));
    repoint_call(frame[1], 16);
    return jit_rt_instanceof_quick(o, index, cp);
}

// A reference array: its component class in the word after the last element.
static HObject *new_ref_array(ExecEnv *ee, int32_t index, int32_t length, cp_item_type *cp)
{
    HObject *a = new_array(ee, T_CLASS, length);
    if (a != nullptr)
        reinterpret_cast<ClassClass **>(reinterpret_cast<uint8_t *>(a) + OBJ_HEADER_SIZE)[length] = cp[index].clazz;
    return a;
}

RT_HIDDEN HObject *jit_rt_new_ref_array_quick(int32_t index, int32_t length, cp_item_type *cp, uint8_t **thunk)
{
    ExecEnv *ee = lumora_EE();
    CompiledCallerLink caller(ee, return_slot(thunk));
    return new_ref_array(ee, index, length, cp);
}

RT_HIDDEN HObject *jit_rt_new_ref_array(int32_t index, int32_t length, cp_item_type *cp, uint8_t **thunk)
{
    ExecEnv *ee = lumora_EE();
    CompiledCallerLink caller(ee, return_slot(thunk));
    if (!resolve_class_entry(ee, cp, index))
        return nullptr;
    return new_ref_array(ee, index, length, cp);
}

// One level of a multi-dimensional array: `cls` is an array class; sizes[0] is its length.
static HObject *new_multi_level(ExecEnv *ee, ClassClass *cls, const int32_t *sizes, int levels)
{
    int32_t length = sizes[0];
    if (cls->element_type != T_CLASS)
        return lumora_AllocArray(ee, cls->element_type, length);
    HObject *a = lumora_AllocArray(ee, T_CLASS, length);
    if (a == nullptr)
        return nullptr;
    auto **elements = reinterpret_cast<HObject **>(reinterpret_cast<uint8_t *>(a) + OBJ_HEADER_SIZE);
    reinterpret_cast<ClassClass **>(elements)[length] = cls->component_class;
    if (levels > 1) {
        for (int32_t i = 0; i < length; i++) {
            elements[i] = new_multi_level(ee, cls->component_class, sizes + 1, levels - 1);
            if (elements[i] == nullptr)
                return nullptr;
        }
    }
    return a;
}

static HObject *multianewarray(ExecEnv *ee, int32_t index, int32_t dims, cp_item_type *cp, const int32_t *pushed)
{
    int32_t sizes[256];
    if (dims < 1 || dims > 255)
        return nullptr;
    for (int d = 0; d < dims; d++)
        sizes[d] = pushed[dims - 1 - d];   // the outermost size was pushed first
    for (int d = 0; d < dims; d++)
        if (sizes[d] < 0) {
            char text[16];
            snprintf(text, sizeof text, "%d", sizes[d]);
            lumora_SignalError(ee, "java/lang/NegativeArraySizeException", text);
            return nullptr;
        }
    HObject *a = new_multi_level(ee, cp[index].clazz, sizes, dims);
    if (a == nullptr && ee->exceptionKind == 0)
        lumora_SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return a;
}

RT_HIDDEN HObject *jit_rt_multianewarray_quick(int32_t index, int32_t dims, cp_item_type *cp, const int32_t *pushed,
                                               uint8_t **thunk)
{
    ExecEnv *ee = lumora_EE();
    CompiledCallerLink caller(ee, return_slot(thunk));
    return multianewarray(ee, index, dims, cp, pushed);
}

RT_HIDDEN HObject *jit_rt_multianewarray(int32_t index, int32_t dims, cp_item_type *cp, const int32_t *pushed,
                                         uint8_t **thunk)
{
    ExecEnv *ee = lumora_EE();
    CompiledCallerLink caller(ee, return_slot(thunk));
    if (!resolve_class_entry(ee, cp, index))
        return nullptr;
    return multianewarray(ee, index, dims, cp, pushed);
}

RT_HIDDEN void jit_rt_report_missing(void *return_address)
{
    std::fprintf(stderr, "JIT RUNTIME: call of a run-time helper that this library does not have (from %p)\n",
                 return_address);
    std::abort();
}

// ---------------------------------------------------------------------------------------
// Tables

namespace {

constexpr int N_HELPERS = 256;

uint32_t decode_table[N_HELPERS];

uint16_t fcontrol_words[4] = {0x027F, 0x0E7F, 0x007F, 0x0C7F};

// float 0.0, 1.0, 2.0 at 0, 4, 8; double 0.0 at 12; double 1.0 at 20.
struct alignas(4) FconstTable {
    uint8_t bytes[28];
} fconst_table;

uint32_t addr(void (*f)(void))
{
    return (uint32_t)(uintptr_t)f;
}

void fill_entry_range(int first, void (*f)(void))
{
    for (int shape = 0; shape < 15; shape++)
        decode_table[first + shape] = addr(f);
}

void fill_exits(int first, void (*v)(void), void (*i)(void), void (*j)(void), void (*d)(void))
{
    decode_table[first] = addr(v);
    decode_table[first + 1] = addr(i);
    decode_table[first + 2] = addr(j);
    decode_table[first + 3] = addr(d);
}

struct TableInit {
    TableInit()
    {
        const float f[3] = {0.0f, 1.0f, 2.0f};
        const double d[2] = {0.0, 1.0};
        memcpy(fconst_table.bytes, f, sizeof f);
        memcpy(fconst_table.bytes + 12, d, sizeof d);

        for (auto &e : decode_table)
            e = addr(jit_rt_missing_helper);
        decode_table[1] = addr(__lookupswitch);
        decode_table[26] = addr(_ll_mul);
        decode_table[27] = addr(_ll_div);
        decode_table[28] = addr(_ll_rem);
        decode_table[29] = addr(_li_div);
        decode_table[30] = addr(_li_rem);
        decode_table[31] = addr(__powerof);
        decode_table[33] = addr(__expof);
        decode_table[34] = addr(__maxof);
        decode_table[35] = addr(__minof);
        decode_table[36] = addr(__floorof);
        decode_table[37] = addr(__floorof2);
        decode_table[38] = addr(__ceilof);
        decode_table[39] = addr(__ceilof2);
        decode_table[40] = addr(__get_correct_f2i);
        decode_table[41] = addr(helper_asin);
        decode_table[42] = addr(helper_acos);
        // Synchronized-method entry: one routine serves the 15 argument shapes of a variant
        // (it keeps every register).
        fill_entry_range(68, __enter_sync_method);
        fill_entry_range(83, __enter_sync_method_with_try);
        fill_entry_range(98, __enter_sync_method_mp);
        fill_entry_range(113, __enter_sync_method_mp_with_try);
        fill_entry_range(144, __enter_sync_method_wo_node);
        fill_entry_range(163, __enter_sync_method_mp_wo_node);
        fill_exits(128, __exit_sync_method, __exit_sync_method_int, __exit_sync_method_long, __exit_sync_method_fp);
        fill_exits(132, __exit_sync_method_with_try, __exit_sync_method_with_try_int,
                   __exit_sync_method_with_try_long, __exit_sync_method_with_try_fp);
        fill_exits(136, __exit_sync_method_mp, __exit_sync_method_mp_int, __exit_sync_method_mp_long,
                   __exit_sync_method_mp_fp);
        fill_exits(140, __exit_sync_method_mp_with_try, __exit_sync_method_mp_with_try_int,
                   __exit_sync_method_mp_with_try_long, __exit_sync_method_mp_with_try_fp);
        fill_exits(159, __exit_sync_method_wo_node, __exit_sync_method_wo_node_int,
                   __exit_sync_method_wo_node_long, __exit_sync_method_wo_node_fp);
        fill_exits(178, __exit_sync_method_mp_wo_node, __exit_sync_method_mp_wo_node_int,
                   __exit_sync_method_mp_wo_node_long, __exit_sync_method_mp_wo_node_fp);
        decode_table[0] = addr(__ldc);
        decode_table[2] = addr(__getstatic);
        decode_table[3] = addr(__putstatic);
        decode_table[4] = addr(__getfield);
        decode_table[5] = addr(__putfield);
        decode_table[10] = addr(__new);
        decode_table[11] = addr(__checkcast);
        decode_table[12] = addr(__instanceof);
        decode_table[14] = addr(__new_quick);
        decode_table[15] = addr(__checkcast_quick);
        decode_table[16] = addr(__instanceof_quick);
        decode_table[19] = addr(_jit_checkcast);
        decode_table[20] = addr(_jit_new_object);
        decode_table[21] = addr(_jit_new_array);
        decode_table[22] = addr(_jit_new_ref_array);
        decode_table[23] = addr(_jit_new_ref_array_quick);
        decode_table[24] = addr(_jit_multianewarray);
        decode_table[25] = addr(_jit_multianewarray_quick);
        decode_table[196] = addr(__execute_clinit);
        decode_table[197] = addr(__resolve_invoke);
        decode_table[198] = addr(__resolve_invoke_dispatch);
        decode_table[RT_HELPER_THREAD_SWITCH] = addr(_jit_thread_switch);
        decode_table[186] = addr(__lumora_system_arraycopy_1byte_r);
        decode_table[187] = addr(__lumora_system_arraycopy_2byte_r);
        decode_table[188] = addr(__lumora_system_arraycopy_4byte_r);
        decode_table[189] = addr(__lumora_system_arraycopy_8byte_r);
    }
} table_init;

}  // namespace

uint32_t *_GET_DECODE_TABLE_BASE()
{
    return decode_table;
}

uint16_t *_GET_FCONTROL_WORD_BASE()
{
    return fcontrol_words;
}

float *_GET_FCONST_BASE()
{
    return reinterpret_cast<float *>(fconst_table.bytes);
}
