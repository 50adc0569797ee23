// The bytecode interpreter: computed-goto dispatch, quick-form rewriting of resolved
// instructions, branch and switch profiles below the bytecode, exceptions and monitors.
#include "vm.h"
#include "interp_ops.h"
#include "threads.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace vm {

ExecEnv *main_ee;

namespace {

inline float as_f(uint32_t w) { float f; memcpy(&f, &w, 4); return f; }
inline uint32_t f_bits(float f) { uint32_t w; memcpy(&w, &f, 4); return w; }
inline int64_t get_l(const uint32_t *p) { int64_t v; memcpy(&v, p, 8); return v; }
inline void put_l(uint32_t *p, int64_t v) { memcpy(p, &v, 8); }
inline double get_d(const uint32_t *p) { double v; memcpy(&v, p, 8); return v; }
inline void put_d(uint32_t *p, double v) { memcpy(p, &v, 8); }

inline uint8_t &profile_reg(MethodBlock *mb, const unsigned char *addr) {
    return mb->code[-1 - ((addr - mb->code) >> 2)];
}

inline void record_branch(MethodBlock *mb, unsigned char *pc, bool taken) {
    uint8_t &r = profile_reg(mb, pc);
    unsigned v = r;
    unsigned op = *pc;
    if (op >= opc_ifeq_quick && op <= opc_if_acmpne_quick) {
        r = uint8_t((v >> 1) | (taken ? 0x80 : 0));
        return;
    }
    if (v == 0) {
        v = 0x80; // empty history: the marker starts above the first outcome
    }
    bool full = (v & 1) != 0; // the marker leaves with this outcome
    r = uint8_t((v >> 1) | (taken ? 0x80 : 0));
    if (full) {
        unsigned q = op <= 164 ? op + 77 : op <= 166 ? op + 79 : op + 44;
        *pc = uint8_t(q);
    }
}

inline void count_reg(MethodBlock *mb, const unsigned char *addr) {
    uint8_t &r = profile_reg(mb, addr);
    if (r != 0xFF) {
        r++;
    }
}

bool execute_java(ExecEnv *ee, MethodBlock *mb, uint32_t *locals);

} // namespace

MethodBlock *link_lambda(ExecEnv *ee, ClassClass *caller, unsigned index);

// ----- exceptions ---------------------------------------------------------------------------

[[noreturn]] void fatal(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fprintf(stderr, "Error: ");
    vfprintf(stderr, fmt, ap);
    fprintf(stderr, "\n");
    va_end(ap);
    exit(1);
}

void throw_exception(ExecEnv *ee, HObject *exc) {
    ee->exception = exc;
    ee->exceptionKind = EXCKIND_THROW;
}

static thread_local int throw_depth;

void throw_new(ExecEnv *ee, const char *className, const char *message) {
    if (throw_depth > 8) {
        fatal("recursive failure while creating %s: %s", className, message ? message : "");
    }
    throw_depth++;
    HObject *saved = exception_pending(ee) ? exception_clear(ee) : nullptr;
    (void)saved;
    ClassClass *cb = find_class(ee, className);
    if (!cb || !init_class(ee, cb)) {
        throw_depth--;
        if (!exception_pending(ee)) {
            fatal("cannot create %s", className);
        }
        return;
    }
    HObject *exc = alloc_object(ee, cb);
    if (!exc) {
        throw_depth--;
        return;
    }
    uint32_t args[2] = {reinterpret_cast<uint32_t>(exc), 0};
    MethodBlock *ctor;
    if (message) {
        HObject *msg = new_string_utf8(ee, message);
        if (!msg) {
            throw_depth--;
            return;
        }
        args[1] = reinterpret_cast<uint32_t>(msg);
        ctor = find_method(cb, "<init>", "(Ljava/lang/String;)V", false);
    } else {
        ctor = find_method(cb, "<init>", "()V", false);
    }
    uint64_t r;
    if (ctor) {
        if (!call_method(ee, ctor, args, &r)) {
            throw_depth--;
            return;
        }
    } else {
        fill_in_stack_trace(ee, exc);
    }
    throw_depth--;
    throw_exception(ee, exc);
}

void throw_newf(ExecEnv *ee, const char *className, const char *fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    throw_new(ee, className, buf);
}

// The most frames a stack trace records (the reference machine's default): a trace taken
// deep in a recursion (a StackOverflowError) keeps its newest frames and the walk stops there.
constexpr size_t MAX_STACK_TRACE_DEPTH = 1024;

void for_each_java_frame(ExecEnv *ee, const std::function<bool(MethodBlock *, uint32_t)> &visit) {
    if (!jit_stack_frames(ee, visit)) {
        for (Frame *f = static_cast<Frame *>(ee->current_frame); f; f = f->prev) {
            if (!visit(f->mb, f->pc ? uint32_t(f->pc - f->mb->code) : STACK_NO_POSITION)) {
                break;
            }
        }
    }
}

void fill_in_stack_trace(ExecEnv *ee, HObject *throwable) {
    std::vector<uint32_t> words;
    bool skipping = true;
    // The frames of the throwable's own making are left out; then up to the limit are kept.
    auto visit = [&](MethodBlock *mb, uint32_t position) {
        if (skipping) {
            ClassClass *c = mb->member.clazz;
            bool thr = is_subclass_of(c, classJavaLangThrowable);
            if (thr && (!strcmp(mb->member.name, "fillInStackTrace") || !strcmp(mb->member.name, "fillInStackTrace0") ||
                        (!strcmp(mb->member.name, "<init>") && is_instance_of(throwable, c)))) {
                return true;
            }
            skipping = false;
        }
        words.push_back(reinterpret_cast<uint32_t>(mb));
        words.push_back(position);
        return words.size() < 2 * MAX_STACK_TRACE_DEPTH;
    };
    for_each_java_frame(ee, visit);
    HArray *a = alloc_array(ee, T_INT, int32_t(words.size()));
    if (!a) {
        return;
    }
    memcpy(array_body<uint32_t>(a), words.data(), words.size() * 4);
    field_at<HArray *>(throwable, off_Throwable_backtrace) = a;
}

// ----- calls --------------------------------------------------------------------------------

static inline uint32_t *stack_top(ExecEnv *ee) {
    Frame *f = static_cast<Frame *>(ee->current_frame);
    return f ? f->sp : reinterpret_cast<uint32_t *>(ee->stack_base);
}

static bool stack_overflow(ExecEnv *ee) {
    // leave room to build the error itself
    char *limit = ee->native_stack_limit;
    ee->native_stack_limit -= 256 * 1024;
    char *slimit = ee->stack_limit;
    ee->stack_limit += 256 * 1024;
    throw_new(ee, "java/lang/StackOverflowError", nullptr);
    ee->native_stack_limit = limit;
    ee->stack_limit = slimit;
    return false;
}

static bool invoke_native(ExecEnv *ee, MethodBlock *mb, uint32_t *args) {
    NativeFn fn = reinterpret_cast<NativeFn>(mb->native_code);
    if (!fn) {
        fn = lookup_native(mb->member.clazz, mb);
#ifdef VEXAVM_HAVE_JNI
        if (!fn) {
            fn = jni_bind_native(ee, mb);
            if (!fn && exception_pending(ee)) {
                return false;
            }
        }
#endif
        if (!fn) {
            std::string ret = java_name(mb->member.clazz->name) + "." + mb->member.name + mb->member.signature;
            throw_newf(ee, "java/lang/UnsatisfiedLinkError", "'%s'", ret.c_str());
            return false;
        }
        mb->native_code = reinterpret_cast<void *>(fn);
    }
    // its own words are its arguments: what it calls gets its arguments put right above them
    Frame frame{static_cast<Frame *>(ee->current_frame), mb, nullptr, args, args + mb->args_size, nullptr};
    ee->current_frame = &frame;
    if (mb->member.access & ACC_SYNCHRONIZED) {
        frame.monitor = (mb->member.access & ACC_STATIC) ? class_object(ee, mb->member.clazz)
                                                         : reinterpret_cast<HObject *>(args[0]);
        monitor_enter(ee, frame.monitor);
    }
    uint64_t r = fn(ee, args);
    if (frame.monitor) {
        HObject *pending = exception_pending(ee) ? exception_clear(ee) : nullptr;
        monitor_exit(ee, frame.monitor);
        if (pending) {
            throw_exception(ee, pending);
        }
    }
    ee->current_frame = frame.prev;
    if (exception_pending(ee)) {
        return false;
    }
    if (mb->return_words == 2) {
        put_l(args, int64_t(r));
    } else if (mb->return_words == 1) {
        args[0] = uint32_t(r);
    }
    return true;
}

bool invoke_interpreted(ExecEnv *ee, MethodBlock *mb, uint32_t *args) {
    if (mb->member.access & (ACC_NATIVE | ACC_ABSTRACT)) {
        if (mb->member.access & ACC_NATIVE) {
            return invoke_native(ee, mb, args);
        }
        throw_newf(ee, "java/lang/AbstractMethodError", "%s.%s%s", java_name(mb->member.clazz->name).c_str(),
                   mb->member.name, mb->member.signature);
        return false;
    }
    return execute_java(ee, mb, args);
}

// ----- the plain invokers of methods with bytecode ---------------------------------------
// (see jitlink.cpp): here, beside the interpreter's loop, which each enters directly. The
// arguments are the top args_size words of the caller's operand stack; on return they are
// replaced by the result and the caller's top moved.
template <bool (*run)(ExecEnv *, MethodBlock *, uint32_t *)>
static inline bool_t operand_stack_call(MethodBlock *mb, int args_size, ExecEnv *ee) {
    Frame *caller = static_cast<Frame *>(ee->current_frame);
    uint32_t *args = caller->sp - args_size;
    if (__builtin_expect(!run(ee, mb, args), 0)) {
        return FALSE;
    }
    caller->sp = args + mb->return_words;
    return TRUE;
}

bool_t plain_call(MethodBlock *mb, int args_size, ExecEnv *ee) {
    return operand_stack_call<invoke_interpreted>(mb, args_size, ee);
}

// Out of the invokers' line, so that their common path needs no table pointer.
static __attribute__((noinline, cold)) bool_t plain_call_elsewhere(MethodBlock *mb, int args_size, ExecEnv *ee) {
    return plain_call(mb, args_size, ee);
}

static inline bool_t invoke_bytecode_call(MethodBlock *mb, int args_size, ExecEnv *ee) {
    if (__builtin_expect(mb->member.access & (ACC_NATIVE | ACC_ABSTRACT), 0)) {
        return plain_call_elsewhere(mb, args_size, ee);
    }
    return operand_stack_call<execute_java>(mb, args_size, ee);
}

PLAIN_INVOKER bool_t invoke_java(HObject *, MethodBlock *mb, int n, ExecEnv *ee) { return invoke_bytecode_call(mb, n, ee); }
PLAIN_INVOKER bool_t invoke_sync_java(HObject *, MethodBlock *mb, int n, ExecEnv *ee) {
    return invoke_bytecode_call(mb, n, ee);
}
PLAIN_INVOKER bool_t invoke_java_catch(HObject *, MethodBlock *mb, int n, ExecEnv *ee) {
    return invoke_bytecode_call(mb, n, ee);
}
PLAIN_INVOKER bool_t invoke_sync_java_catch(HObject *, MethodBlock *mb, int n, ExecEnv *ee) {
    return invoke_bytecode_call(mb, n, ee);
}

[[noreturn]] static __attribute__((noinline, cold)) void invoker_changed_frames(MethodBlock *mb) {
    fatal("an invoker of %s.%s%s left the frame chain changed", mb->member.clazz->name, mb->member.name,
          mb->member.signature);
}

// A call through mb->invoker from the frame `caller`: the arguments are the top words of its
// operand stack, which the invoker replaces by the result.
static inline bool invoke_through(ExecEnv *ee, Frame *caller, MethodBlock *mb, invoker_t invoker,
                                  uint32_t *args) {
    uint32_t *saved = caller->sp;
    caller->sp = args + mb->args_size;
    HObject *o = (mb->member.access & ACC_STATIC) ? mb->member.clazz->mirrored_data.classobject
                                                  : reinterpret_cast<HObject *>(args[0]);
    bool_t ok = invoker(o, mb, mb->args_size, ee);
    if (__builtin_expect(ee->current_frame != caller, 0)) {
        invoker_changed_frames(mb);
    }
    caller->sp = saved;
    return ok != FALSE;
}

// The same from the innermost frame, looked up.
static inline bool jit_invoke(ExecEnv *ee, MethodBlock *mb, invoker_t invoker, uint32_t *args) {
    Frame *caller = static_cast<Frame *>(ee->current_frame);
    if (caller == nullptr) {
        return invoke_interpreted(ee, mb, args);
    }
    return invoke_through(ee, caller, mb, invoker, args);
}

// With a compiler started, a method whose invoker is not a plain one is called through it. A
// method that is never to be compiled (every method without a compiler, the compiler's refusals)
// is interpreted at once: its countdown alone tells it, which costs its calls no more than
// the interpreter's calls without a compiler. A compiled method's invoker is told by one compare.
// While the compiler's start is deferred the interpreter counts the calls down itself; the call
// that finds a count run out starts the compiler and goes on through the method's invoker, which
// asks for the compilation.
// deferred_interpreted: true when the call goes on interpreted without starting the compiler.
static inline bool deferred_interpreted(ExecEnv *ee, MethodBlock *mb) {
    if (mb->xe.before_compile > 0) {
        mb->xe.before_compile--;
        return true;
    }
    if (!jit_compilable(mb)) {
        // the compiler would refuse it (and so leave it to the interpreter): no start
        mb->xe.before_compile = XE_NEVER_COMPILE;
        return true;
    }
    jit_start_deferred(ee);
    return false;
}

static inline bool invoke(ExecEnv *ee, MethodBlock *mb, uint32_t *args) {
    if (__builtin_expect(mb->xe.before_compile != XE_NEVER_COMPILE, 0)) {
        if (__builtin_expect(jit_deferred, 0) && deferred_interpreted(ee, mb)) {
            return invoke_interpreted(ee, mb, args);
        }
        invoker_t invoker = mb->invoker;
        if (invoker == jit_compiled_invoker || (jit_loaded && !jit_plain_invoker(invoker))) {
            return jit_invoke(ee, mb, invoker, args);
        }
    }
    return invoke_interpreted(ee, mb, args);
}

// The interpreter's own calls: the same choice, with the caller the frame the interpreter runs
// (no need to look it up).
static inline bool invoke_from(ExecEnv *ee, Frame *caller, MethodBlock *mb, uint32_t *args) {
    if (__builtin_expect(mb->xe.before_compile != XE_NEVER_COMPILE, 0)) {
        if (__builtin_expect(jit_deferred, 0) && deferred_interpreted(ee, mb)) {
            return invoke_interpreted(ee, mb, args);
        }
        invoker_t invoker = mb->invoker;
        if (invoker == jit_compiled_invoker || (jit_loaded && !jit_plain_invoker(invoker))) {
            return invoke_through(ee, caller, mb, invoker, args);
        }
    }
    return invoke_interpreted(ee, mb, args);
}

bool call_method(ExecEnv *ee, MethodBlock *mb, const uint32_t *args, uint64_t *result) {
    return call_method(ee, mb, nullptr, args, result);
}

bool call_method(ExecEnv *ee, MethodBlock *mb, HObject *receiver, const uint32_t *args, uint64_t *result) {
    uint32_t *base = stack_top(ee);
    if (reinterpret_cast<char *>(base + mb->args_size + 2) > ee->stack_limit) {
        return stack_overflow(ee);
    }
    int words = mb->args_size;
    uint32_t *to = base;
    if (receiver != nullptr) {
        *to++ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(receiver));
        words--;
    }
    if (words > 0) {
        memcpy(to, args, 4 * size_t(words));
    }
    PendingArgs &pending = pending_args(ee), outer = pending;
    pending = {base, base + mb->args_size};
    bool ok = invoke(ee, mb, base);
    pending = outer;
    if (!ok) {
        return false;
    }
    *result = mb->return_words == 2 ? uint64_t(get_l(base)) : mb->return_words == 1 ? base[0] : 0;
    return true;
}

bool call_static(ExecEnv *ee, ClassClass *cb, const char *name, const char *sig, const uint32_t *args,
                 uint64_t *result) {
    MethodBlock *mb = find_method(cb, name, sig);
    if (!mb) {
        throw_newf(ee, "java/lang/NoSuchMethodError", "%s.%s%s", java_name(cb->name).c_str(), name, sig);
        return false;
    }
    if (!init_class(ee, cb)) {
        return false;
    }
    return call_method(ee, mb, args, result);
}

bool call_virtual(ExecEnv *ee, HObject *obj, const char *name, const char *sig, const uint32_t *args,
                  uint64_t *result) {
    ClassClass *cb = object_class(obj);
    MethodBlock *mb = find_method(cb, name, sig);
    if (!mb) {
        throw_newf(ee, "java/lang/NoSuchMethodError", "%s.%s%s", java_name(cb->name).c_str(), name, sig);
        return false;
    }
    if (mb->member.offset && !(mb->member.access & (ACC_PRIVATE | ACC_STATIC)) && !(cb->access & ACC_INTERFACE) &&
        !(mb->member.clazz->access & ACC_INTERFACE)) {
        mb = cb->methodtable->methods[mb->member.offset];
    }
    return call_method(ee, mb, args, result);
}

// ----- type-check messages ------------------------------------------------------------------

static std::string loader_desc(ClassClass *cb) {
    if (is_boot_class(cb)) {
        // The platform's own packages form java.base; anything else the boot loader found
        // (a launcher appending the user's class path to the boot path) is in its unnamed module.
        std::string name = java_name(cb->name);
        while (name.size() > 1 && name[0] == '[') name.erase(0, 1);   // arrays: their element's
        if (name.size() > 1 && name[0] == 'L') name.erase(0, 1);
        if (name.rfind("java.", 0) == 0 || name.rfind("javax.", 0) == 0 || name.find('.') == std::string::npos)
            return "module java.base of loader 'bootstrap'";
        return "unnamed module of loader 'bootstrap'";
    }
    return "unnamed module of loader 'app'";
}

void throw_class_cast(ExecEnv *ee, ClassClass *from, ClassClass *to) {
    std::string a = java_name(from->name), b = java_name(to->name);
    std::string la = loader_desc(from), lb = loader_desc(to);
    std::string msg = "class " + a + " cannot be cast to class " + b + " (";
    if (la == lb) {
        msg += a + " and " + b + " are in " + la + ")";
    } else {
        msg += a + " is in " + la + "; " + b + " is in " + lb + ")";
    }
    throw_new(ee, "java/lang/ClassCastException", msg.c_str());
}

// ----- the interpreter loop -----------------------------------------------------------------

namespace {

struct InterpInit {
    InterpInit() {}
};

// In a section of its own: the compiler is told the interpreter's code range.
__attribute__((section("vexa_interp"))) bool execute_java(ExecEnv *ee, MethodBlock *mb, uint32_t *locals) {
    uint32_t *frame_end = locals + mb->nlocals + mb->maxstack;
    char probe;
    if (reinterpret_cast<char *>(frame_end + 8) > ee->stack_limit || &probe < ee->native_stack_limit) {
        return stack_overflow(ee);
    }
    vm_poll(ee);
    Frame frame{static_cast<Frame *>(ee->current_frame), mb, mb->code, locals, frame_end, nullptr};
    ee->current_frame = &frame;
    ClassClass *const cb = mb->member.clazz;
    cp_item_type *const cp = cb->constantpool;
    uint32_t *const stack_base = locals + mb->nlocals;
    uint32_t *sp = stack_base;
    unsigned char *pc = mb->code;
    // Taken backward jumps of this activation, counted while transfers are on; past the
    // threshold, a jump with an empty operand stack offers the frame to the compiler.
    uint32_t backward_jumps = 0;
    if (mb->member.access & ACC_SYNCHRONIZED) {
        frame.monitor = (mb->member.access & ACC_STATIC) ? class_object(ee, cb) : reinterpret_cast<HObject *>(locals[0]);
        monitor_enter(ee, frame.monitor);
    }

    static void *dispatch[256];
    static bool ready;
    if (!ready) {
        for (int i = 0; i < 256; i++) {
            dispatch[i] = &&op_illegal;
        }
#define OP(n, l) dispatch[n] = &&l
        OP(0, op_nop); OP(1, op_aconst_null);
        for (int i = 2; i <= 8; i++) dispatch[i] = &&op_iconst;
        OP(9, op_lconst); OP(10, op_lconst); OP(11, op_fconst); OP(12, op_fconst); OP(13, op_fconst);
        OP(14, op_dconst); OP(15, op_dconst); OP(16, op_bipush); OP(17, op_sipush); OP(18, op_ldc);
        OP(19, op_ldc_w); OP(20, op_ldc2_w);
        OP(21, op_iload); OP(22, op_lload); OP(23, op_iload); OP(24, op_lload); OP(25, op_iload);
        for (int i = 26; i <= 29; i++) dispatch[i] = &&op_iload_n;
        for (int i = 30; i <= 33; i++) dispatch[i] = &&op_lload_n;
        for (int i = 34; i <= 37; i++) dispatch[i] = &&op_fload_n;
        for (int i = 38; i <= 41; i++) dispatch[i] = &&op_dload_n;
        for (int i = 42; i <= 45; i++) dispatch[i] = &&op_aload_n;
        OP(46, op_iaload); OP(47, op_laload); OP(48, op_iaload); OP(49, op_laload); OP(50, op_aaload);
        OP(51, op_baload); OP(52, op_caload); OP(53, op_saload);
        OP(54, op_istore); OP(55, op_lstore); OP(56, op_istore); OP(57, op_lstore); OP(58, op_istore);
        for (int i = 59; i <= 62; i++) dispatch[i] = &&op_istore_n;
        for (int i = 63; i <= 66; i++) dispatch[i] = &&op_lstore_n;
        for (int i = 67; i <= 70; i++) dispatch[i] = &&op_fstore_n;
        for (int i = 71; i <= 74; i++) dispatch[i] = &&op_dstore_n;
        for (int i = 75; i <= 78; i++) dispatch[i] = &&op_astore_n;
        OP(79, op_iastore); OP(80, op_lastore); OP(81, op_iastore); OP(82, op_lastore); OP(83, op_aastore);
        OP(84, op_bastore); OP(85, op_castore); OP(86, op_sastore);
        OP(87, op_pop); OP(88, op_pop2); OP(89, op_dup); OP(90, op_dup_x1); OP(91, op_dup_x2); OP(92, op_dup2);
        OP(93, op_dup2_x1); OP(94, op_dup2_x2); OP(95, op_swap);
        OP(96, op_iadd); OP(97, op_ladd); OP(98, op_fadd); OP(99, op_dadd);
        OP(100, op_isub); OP(101, op_lsub); OP(102, op_fsub); OP(103, op_dsub);
        OP(104, op_imul); OP(105, op_lmul); OP(106, op_fmul); OP(107, op_dmul);
        OP(108, op_idiv); OP(109, op_ldiv); OP(110, op_fdiv); OP(111, op_ddiv);
        OP(112, op_irem); OP(113, op_lrem); OP(114, op_frem); OP(115, op_drem);
        OP(116, op_ineg); OP(117, op_lneg); OP(118, op_fneg); OP(119, op_dneg);
        OP(120, op_ishl); OP(121, op_lshl); OP(122, op_ishr); OP(123, op_lshr); OP(124, op_iushr); OP(125, op_lushr);
        OP(126, op_iand); OP(127, op_land); OP(128, op_ior); OP(129, op_lor); OP(130, op_ixor); OP(131, op_lxor);
        OP(132, op_iinc);
        OP(133, op_i2l); OP(134, op_i2f); OP(135, op_i2d); OP(136, op_l2i); OP(137, op_l2f); OP(138, op_l2d);
        OP(139, op_f2i); OP(140, op_f2l); OP(141, op_f2d); OP(142, op_d2i); OP(143, op_d2l); OP(144, op_d2f);
        OP(145, op_i2b); OP(146, op_i2c); OP(147, op_i2s);
        OP(148, op_lcmp); OP(149, op_fcmpl); OP(150, op_fcmpg); OP(151, op_dcmpl); OP(152, op_dcmpg);
        for (int i = 153; i <= 166; i++) dispatch[i] = &&op_if;
        OP(167, op_goto); OP(168, op_jsr); OP(169, op_ret); OP(170, op_tableswitch); OP(171, op_lookupswitch);
        OP(172, op_ireturn); OP(173, op_lreturn); OP(174, op_ireturn); OP(175, op_lreturn); OP(176, op_ireturn);
        OP(177, op_return);
        OP(178, op_getstatic); OP(179, op_putstatic); OP(180, op_getfield); OP(181, op_putfield);
        OP(182, op_invokevirtual); OP(183, op_invokespecial); OP(184, op_invokestatic); OP(185, op_invokeinterface);
        OP(186, op_invokedynamic);
        OP(187, op_new); OP(188, op_newarray); OP(189, op_anewarray); OP(190, op_arraylength); OP(191, op_athrow);
        OP(192, op_checkcast); OP(193, op_instanceof); OP(194, op_monitorenter); OP(195, op_monitorexit);
        OP(196, op_wide); OP(197, op_multianewarray); OP(198, op_if); OP(199, op_if); OP(200, op_goto_w);
        OP(201, op_jsr_w);
        OP(opc_ldc_quick, op_ldc_quick); OP(opc_ldc_w_quick, op_ldc_w_quick); OP(opc_ldc2_w_quick, op_ldc2_w_quick);
        OP(opc_getfield_quick, op_getfield_quick); OP(opc_putfield_quick, op_putfield_quick);
        OP(opc_getfield2_quick, op_getfield2_quick); OP(opc_putfield2_quick, op_putfield2_quick);
        OP(opc_getstatic_quick, op_getstatic_quick); OP(opc_putstatic_quick, op_putstatic_quick);
        OP(opc_getstatic2_quick, op_getstatic2_quick); OP(opc_putstatic2_quick, op_putstatic2_quick);
        OP(opc_invokevirtual_quick, op_invokevirtual_quick); OP(opc_invokenonvirtual_quick, op_invokenonvirtual_quick);
        OP(opc_invokesuper_quick, op_invokesuper_quick); OP(opc_invokestatic_quick, op_invokestatic_quick);
        OP(opc_invokeinterface_quick, op_invokeinterface_quick);
        OP(opc_invokevirtualobject_quick, op_invokevirtualobject_quick);
        OP(opc_new_quick, op_new_quick); OP(opc_anewarray_quick, op_anewarray_quick);
        OP(opc_multianewarray_quick, op_multianewarray_quick); OP(opc_checkcast_quick, op_checkcast_quick);
        OP(opc_instanceof_quick, op_instanceof_quick); OP(opc_invokevirtual_quick_w, op_invokevirtual_quick_w);
        OP(opc_getfield_quick_w, op_getfield_quick_w); OP(opc_putfield_quick_w, op_putfield_quick_w);
        for (int i = opc_ifeq_quick; i <= opc_if_acmpne_quick; i++) dispatch[i] = &&op_if_quick;
        OP(opc_tableswitch_quick, op_tableswitch); OP(opc_lookupswitch_quick, op_lookupswitch);
#undef OP
        ready = true;
    }

#define DISPATCH() do { frame.pc = pc; goto *dispatch[*pc]; } while (0)
#define NEXT(n) do { pc += (n); DISPATCH(); } while (0)
#define THROW(cls, msg) do { frame.pc = pc; throw_new(ee, cls, msg); goto exception; } while (0)
#define NULL_CHECK(o) do { if (!(o)) THROW("java/lang/NullPointerException", nullptr); } while (0)
#define ARRAY_CHECK(a, i) do { NULL_CHECK(a); if (uint32_t(i) >= uint32_t(array_length(a))) { \
        frame.pc = pc; throw_newf(ee, "java/lang/ArrayIndexOutOfBoundsException", \
        "Index %d out of bounds for length %d", int(i), int(array_length(a))); goto exception; } } while (0)
#define CHECK_PENDING() do { if (exception_pending(ee)) goto exception; } while (0)
#define BACKWARD_JUMP() do { vm_poll(ee); \
        if (jit_transfer_threshold != 0 && jit_loaded && ++backward_jumps >= jit_transfer_threshold && \
            sp == stack_base) { \
            frame.pc = pc; \
            backward_jumps = 0; \
            if (int t = jit_transfer(ee, mb, pc); t != 0) { ee->current_frame = frame.prev; return t == 1; } \
        } } while (0)

    DISPATCH();

op_illegal:
    frame.pc = pc;
    throw_newf(ee, "java/lang/VerifyError", "Illegal instruction %d in %s.%s", *pc, cb->name, mb->member.name);
    goto exception;
op_nop:
    NEXT(1);
op_aconst_null:
    *sp++ = 0;
    NEXT(1);
op_iconst:
    *sp++ = uint32_t(int32_t(*pc) - 3);
    NEXT(1);
op_lconst:
    put_l(sp, *pc - 9);
    sp += 2;
    NEXT(1);
op_fconst:
    *sp++ = f_bits(float(*pc - 11));
    NEXT(1);
op_dconst:
    put_d(sp, double(*pc - 14));
    sp += 2;
    NEXT(1);
op_bipush:
    *sp++ = uint32_t(int32_t(int8_t(pc[1])));
    NEXT(2);
op_sipush:
    *sp++ = uint32_t(int32_t(s2(pc + 1)));
    NEXT(3);

op_ldc:
op_ldc_w: {
    unsigned idx = *pc == 18 ? pc[1] : u2(pc + 1);
    unsigned t = cp[0].type[idx] & CONSTANT_POOL_ENTRY_TYPEMASK;
    if (t == CONSTANT_String) {
        if (!resolve_string(ee, cb, idx)) goto exception;
    } else if (t == CONSTANT_Class) {
        ClassClass *c = resolve_class(ee, cb, idx);
        if (!c || !class_object(ee, c)) goto exception;
    } else if (t != CONSTANT_Integer && t != CONSTANT_Float) {
        THROW("java/lang/VerifyError", "Bad ldc constant");
    }
    *pc = *pc == 18 ? opc_ldc_quick : opc_ldc_w_quick;
    DISPATCH();
}
op_ldc_quick: {
    unsigned idx = pc[1];
    unsigned t = cp[0].type[idx] & CONSTANT_POOL_ENTRY_TYPEMASK;
    *sp++ = t == CONSTANT_Class ? reinterpret_cast<uint32_t>(cp[idx].clazz->mirrored_data.classobject) : cp[idx].u;
    NEXT(2);
}
op_ldc_w_quick: {
    unsigned idx = u2(pc + 1);
    unsigned t = cp[0].type[idx] & CONSTANT_POOL_ENTRY_TYPEMASK;
    *sp++ = t == CONSTANT_Class ? reinterpret_cast<uint32_t>(cp[idx].clazz->mirrored_data.classobject) : cp[idx].u;
    NEXT(3);
}
op_ldc2_w: {
    unsigned idx = u2(pc + 1);
    unsigned t = cp[0].type[idx];
    if (t != CONSTANT_Long && t != CONSTANT_Double) {
        THROW("java/lang/VerifyError", "Bad ldc2_w constant");
    }
    *pc = opc_ldc2_w_quick;
    DISPATCH();
}
op_ldc2_w_quick: {
    unsigned idx = u2(pc + 1);
    sp[0] = cp[idx].u;
    sp[1] = cp[idx + 1].u;
    sp += 2;
    NEXT(3);
}

op_iload:
    *sp++ = locals[pc[1]];
    NEXT(2);
op_lload:
    sp[0] = locals[pc[1]];
    sp[1] = locals[pc[1] + 1];
    sp += 2;
    NEXT(2);
op_iload_n:
    *sp++ = locals[*pc - 26];
    NEXT(1);
op_lload_n:
    sp[0] = locals[*pc - 30];
    sp[1] = locals[*pc - 29];
    sp += 2;
    NEXT(1);
op_fload_n:
    *sp++ = locals[*pc - 34];
    NEXT(1);
op_dload_n:
    sp[0] = locals[*pc - 38];
    sp[1] = locals[*pc - 37];
    sp += 2;
    NEXT(1);
op_aload_n:
    *sp++ = locals[*pc - 42];
    NEXT(1);

op_iaload: {
    int32_t i = int32_t(sp[-1]);
    HObject *a = reinterpret_cast<HObject *>(sp[-2]);
    ARRAY_CHECK(a, i);
    sp--;
    sp[-1] = array_body<uint32_t>(a)[i];
    NEXT(1);
}
op_laload: {
    int32_t i = int32_t(sp[-1]);
    HObject *a = reinterpret_cast<HObject *>(sp[-2]);
    ARRAY_CHECK(a, i);
    memcpy(sp - 2, array_body<uint64_t>(a) + i, 8);
    NEXT(1);
}
op_aaload: {
    int32_t i = int32_t(sp[-1]);
    HObject *a = reinterpret_cast<HObject *>(sp[-2]);
    ARRAY_CHECK(a, i);
    sp--;
    sp[-1] = array_body<uint32_t>(a)[i];
    NEXT(1);
}
op_baload: {
    int32_t i = int32_t(sp[-1]);
    HObject *a = reinterpret_cast<HObject *>(sp[-2]);
    ARRAY_CHECK(a, i);
    sp--;
    sp[-1] = uint32_t(int32_t(array_body<int8_t>(a)[i]));
    NEXT(1);
}
op_caload: {
    int32_t i = int32_t(sp[-1]);
    HObject *a = reinterpret_cast<HObject *>(sp[-2]);
    ARRAY_CHECK(a, i);
    sp--;
    sp[-1] = array_body<uint16_t>(a)[i];
    NEXT(1);
}
op_saload: {
    int32_t i = int32_t(sp[-1]);
    HObject *a = reinterpret_cast<HObject *>(sp[-2]);
    ARRAY_CHECK(a, i);
    sp--;
    sp[-1] = uint32_t(int32_t(array_body<int16_t>(a)[i]));
    NEXT(1);
}

op_istore:
    locals[pc[1]] = *--sp;
    NEXT(2);
op_lstore:
    sp -= 2;
    locals[pc[1]] = sp[0];
    locals[pc[1] + 1] = sp[1];
    NEXT(2);
op_istore_n:
    locals[*pc - 59] = *--sp;
    NEXT(1);
op_lstore_n:
    sp -= 2;
    locals[*pc - 63] = sp[0];
    locals[*pc - 62] = sp[1];
    NEXT(1);
op_fstore_n:
    locals[*pc - 67] = *--sp;
    NEXT(1);
op_dstore_n:
    sp -= 2;
    locals[*pc - 71] = sp[0];
    locals[*pc - 70] = sp[1];
    NEXT(1);
op_astore_n:
    locals[*pc - 75] = *--sp;
    NEXT(1);

op_iastore: {
    int32_t i = int32_t(sp[-2]);
    HObject *a = reinterpret_cast<HObject *>(sp[-3]);
    ARRAY_CHECK(a, i);
    array_body<uint32_t>(a)[i] = sp[-1];
    sp -= 3;
    NEXT(1);
}
op_lastore: {
    int32_t i = int32_t(sp[-3]);
    HObject *a = reinterpret_cast<HObject *>(sp[-4]);
    ARRAY_CHECK(a, i);
    memcpy(array_body<uint64_t>(a) + i, sp - 2, 8);
    sp -= 4;
    NEXT(1);
}
op_aastore: {
    HObject *v = reinterpret_cast<HObject *>(sp[-1]);
    int32_t i = int32_t(sp[-2]);
    HObject *a = reinterpret_cast<HObject *>(sp[-3]);
    ARRAY_CHECK(a, i);
    if (v) {
        ClassClass *comp = ref_array_component(a);
        if (comp != classJavaLangObject && !is_instance_of(v, comp)) {
            THROW("java/lang/ArrayStoreException", java_name(object_class(v)->name).c_str());
        }
    }
    array_body<HObject *>(a)[i] = v;
    sp -= 3;
    NEXT(1);
}
op_bastore: {
    int32_t i = int32_t(sp[-2]);
    HObject *a = reinterpret_cast<HObject *>(sp[-3]);
    ARRAY_CHECK(a, i);
    int8_t v = int8_t(sp[-1]);
    if (array_type(a) == T_BOOLEAN) {
        v &= 1;
    }
    array_body<int8_t>(a)[i] = v;
    sp -= 3;
    NEXT(1);
}
op_castore:
op_sastore: {
    int32_t i = int32_t(sp[-2]);
    HObject *a = reinterpret_cast<HObject *>(sp[-3]);
    ARRAY_CHECK(a, i);
    array_body<uint16_t>(a)[i] = uint16_t(sp[-1]);
    sp -= 3;
    NEXT(1);
}

op_pop:
    sp--;
    NEXT(1);
op_pop2:
    sp -= 2;
    NEXT(1);
op_dup:
    sp[0] = sp[-1];
    sp++;
    NEXT(1);
op_dup_x1: {
    uint32_t a = sp[-1], b = sp[-2];
    sp[-2] = a;
    sp[-1] = b;
    sp[0] = a;
    sp++;
    NEXT(1);
}
op_dup_x2: {
    uint32_t a = sp[-1], b = sp[-2], c = sp[-3];
    sp[-3] = a;
    sp[-2] = c;
    sp[-1] = b;
    sp[0] = a;
    sp++;
    NEXT(1);
}
op_dup2:
    sp[0] = sp[-2];
    sp[1] = sp[-1];
    sp += 2;
    NEXT(1);
op_dup2_x1: {
    uint32_t a = sp[-1], b = sp[-2], c = sp[-3];
    sp[-3] = b;
    sp[-2] = a;
    sp[-1] = c;
    sp[0] = b;
    sp[1] = a;
    sp += 2;
    NEXT(1);
}
op_dup2_x2: {
    uint32_t a = sp[-1], b = sp[-2], c = sp[-3], d = sp[-4];
    sp[-4] = b;
    sp[-3] = a;
    sp[-2] = d;
    sp[-1] = c;
    sp[0] = b;
    sp[1] = a;
    sp += 2;
    NEXT(1);
}
op_swap: {
    uint32_t a = sp[-1];
    sp[-1] = sp[-2];
    sp[-2] = a;
    NEXT(1);
}

#define IBIN(label, expr) label: { int32_t b = int32_t(sp[-1]), a = int32_t(sp[-2]); (void)a; (void)b; \
    sp--; sp[-1] = uint32_t(expr); NEXT(1); }
#define LBIN(label, expr) label: { int64_t b = get_l(sp - 2), a = get_l(sp - 4); sp -= 2; put_l(sp - 2, (expr)); NEXT(1); }
#define FBIN(label, expr) label: { float b = as_f(sp[-1]), a = as_f(sp[-2]); sp--; sp[-1] = f_bits(expr); NEXT(1); }
#define DBIN(label, expr) label: { double b = get_d(sp - 2), a = get_d(sp - 4); sp -= 2; put_d(sp - 2, (expr)); NEXT(1); }
    IBIN(op_iadd, uint32_t(a) + uint32_t(b))
    IBIN(op_isub, uint32_t(a) - uint32_t(b))
    IBIN(op_imul, uint32_t(a) * uint32_t(b))
    IBIN(op_iand, a & b)
    IBIN(op_ior, a | b)
    IBIN(op_ixor, a ^ b)
    IBIN(op_ishl, uint32_t(a) << (b & 31))
    IBIN(op_ishr, a >> (b & 31))
    IBIN(op_iushr, uint32_t(a) >> (b & 31))
    LBIN(op_ladd, int64_t(uint64_t(a) + uint64_t(b)))
    LBIN(op_lsub, int64_t(uint64_t(a) - uint64_t(b)))
    LBIN(op_lmul, int64_t(uint64_t(a) * uint64_t(b)))
    LBIN(op_land, a & b)
    LBIN(op_lor, a | b)
    LBIN(op_lxor, a ^ b)
    FBIN(op_fadd, a + b)
    FBIN(op_fsub, a - b)
    FBIN(op_fmul, a * b)
    FBIN(op_fdiv, a / b)
    FBIN(op_frem, fmodf(a, b))
    DBIN(op_dadd, a + b)
    DBIN(op_dsub, a - b)
    DBIN(op_dmul, a * b)
    DBIN(op_ddiv, a / b)
    DBIN(op_drem, fmod(a, b))
op_idiv: {
    int32_t b = int32_t(sp[-1]), a = int32_t(sp[-2]);
    if (b == 0) THROW("java/lang/ArithmeticException", "/ by zero");
    sp--;
    sp[-1] = uint32_t(java_idiv(a, b));
    NEXT(1);
}
op_irem: {
    int32_t b = int32_t(sp[-1]), a = int32_t(sp[-2]);
    if (b == 0) THROW("java/lang/ArithmeticException", "/ by zero");
    sp--;
    sp[-1] = uint32_t(java_irem(a, b));
    NEXT(1);
}
op_ldiv: {
    int64_t b = get_l(sp - 2), a = get_l(sp - 4);
    if (b == 0) THROW("java/lang/ArithmeticException", "/ by zero");
    sp -= 2;
    put_l(sp - 2, java_ldiv(a, b));
    NEXT(1);
}
op_lrem: {
    int64_t b = get_l(sp - 2), a = get_l(sp - 4);
    if (b == 0) THROW("java/lang/ArithmeticException", "/ by zero");
    sp -= 2;
    put_l(sp - 2, java_lrem(a, b));
    NEXT(1);
}
op_ineg:
    sp[-1] = 0u - sp[-1];
    NEXT(1);
op_lneg:
    put_l(sp - 2, int64_t(0ull - uint64_t(get_l(sp - 2))));
    NEXT(1);
op_fneg:
    sp[-1] ^= 0x80000000u;
    NEXT(1);
op_dneg:
    sp[-1] ^= 0x80000000u;
    NEXT(1);
op_lshl: {
    int32_t n = int32_t(sp[-1]);
    sp--;
    put_l(sp - 2, int64_t(uint64_t(get_l(sp - 2)) << (n & 63)));
    NEXT(1);
}
op_lshr: {
    int32_t n = int32_t(sp[-1]);
    sp--;
    put_l(sp - 2, get_l(sp - 2) >> (n & 63));
    NEXT(1);
}
op_lushr: {
    int32_t n = int32_t(sp[-1]);
    sp--;
    put_l(sp - 2, int64_t(uint64_t(get_l(sp - 2)) >> (n & 63)));
    NEXT(1);
}
op_iinc:
    locals[pc[1]] += uint32_t(int32_t(int8_t(pc[2])));
    NEXT(3);
op_i2l: {
    int32_t v = int32_t(sp[-1]);
    put_l(sp - 1, v);
    sp++;
    NEXT(1);
}
op_i2f:
    sp[-1] = f_bits(float(int32_t(sp[-1])));
    NEXT(1);
op_i2d: {
    int32_t v = int32_t(sp[-1]);
    put_d(sp - 1, double(v));
    sp++;
    NEXT(1);
}
op_l2i:
    sp--;
    sp[-1] = uint32_t(get_l(sp - 1));
    NEXT(1);
op_l2f: {
    int64_t v = get_l(sp - 2);
    sp--;
    sp[-1] = f_bits(float(v));
    NEXT(1);
}
op_l2d:
    put_d(sp - 2, double(get_l(sp - 2)));
    NEXT(1);
op_f2i:
    sp[-1] = uint32_t(java_f2i(as_f(sp[-1])));
    NEXT(1);
op_f2l: {
    float f = as_f(sp[-1]);
    put_l(sp - 1, java_f2l(f));
    sp++;
    NEXT(1);
}
op_f2d: {
    float f = as_f(sp[-1]);
    put_d(sp - 1, double(f));
    sp++;
    NEXT(1);
}
op_d2i: {
    double d = get_d(sp - 2);
    sp--;
    sp[-1] = uint32_t(java_d2i(d));
    NEXT(1);
}
op_d2l:
    put_l(sp - 2, java_d2l(get_d(sp - 2)));
    NEXT(1);
op_d2f: {
    double d = get_d(sp - 2);
    sp--;
    sp[-1] = f_bits(float(d));
    NEXT(1);
}
op_i2b:
    sp[-1] = uint32_t(int32_t(int8_t(sp[-1])));
    NEXT(1);
op_i2c:
    sp[-1] = uint32_t(uint16_t(sp[-1]));
    NEXT(1);
op_i2s:
    sp[-1] = uint32_t(int32_t(int16_t(sp[-1])));
    NEXT(1);
op_lcmp: {
    int64_t b = get_l(sp - 2), a = get_l(sp - 4);
    sp -= 3;
    sp[-1] = uint32_t(a > b ? 1 : a < b ? -1 : 0);
    NEXT(1);
}
op_fcmpl:
op_fcmpg: {
    float b = as_f(sp[-1]), a = as_f(sp[-2]);
    sp--;
    sp[-1] = uint32_t(java_fcmp(a, b, *pc == 149 ? -1 : 1));
    NEXT(1);
}
op_dcmpl:
op_dcmpg: {
    double b = get_d(sp - 2), a = get_d(sp - 4);
    sp -= 3;
    sp[-1] = uint32_t(java_dcmp(a, b, *pc == 151 ? -1 : 1));
    NEXT(1);
}

op_if:
op_if_quick: {
    unsigned op = *pc;
    unsigned base = op >= opc_ifeq_quick ? (op <= 241 ? op - 77 : op <= 243 ? op - 44 : op - 79) : op;
    bool taken;
    switch (base) {
    case 153: taken = int32_t(sp[-1]) == 0; sp--; break;
    case 154: taken = int32_t(sp[-1]) != 0; sp--; break;
    case 155: taken = int32_t(sp[-1]) < 0; sp--; break;
    case 156: taken = int32_t(sp[-1]) >= 0; sp--; break;
    case 157: taken = int32_t(sp[-1]) > 0; sp--; break;
    case 158: taken = int32_t(sp[-1]) <= 0; sp--; break;
    case 159: taken = int32_t(sp[-2]) == int32_t(sp[-1]); sp -= 2; break;
    case 160: taken = int32_t(sp[-2]) != int32_t(sp[-1]); sp -= 2; break;
    case 161: taken = int32_t(sp[-2]) < int32_t(sp[-1]); sp -= 2; break;
    case 162: taken = int32_t(sp[-2]) >= int32_t(sp[-1]); sp -= 2; break;
    case 163: taken = int32_t(sp[-2]) > int32_t(sp[-1]); sp -= 2; break;
    case 164: taken = int32_t(sp[-2]) <= int32_t(sp[-1]); sp -= 2; break;
    case 165: taken = sp[-2] == sp[-1]; sp -= 2; break;
    case 166: taken = sp[-2] != sp[-1]; sp -= 2; break;
    case 198: taken = sp[-1] == 0; sp--; break;
    default: taken = sp[-1] != 0; sp--; break;
    }
    record_branch(mb, pc, taken);
    if (taken) {
        if (s2(pc + 1) < 0) BACKWARD_JUMP();
        NEXT(s2(pc + 1));
    }
    NEXT(3);
}
op_goto:
    if (s2(pc + 1) < 0) BACKWARD_JUMP();
    NEXT(s2(pc + 1));
op_goto_w:
    if (s4(pc + 1) < 0) BACKWARD_JUMP();
    NEXT(s4(pc + 1));
op_jsr:
    *sp++ = uint32_t(pc + 3 - mb->code);
    NEXT(s2(pc + 1));
op_jsr_w:
    *sp++ = uint32_t(pc + 5 - mb->code);
    NEXT(s4(pc + 1));
op_ret:
    pc = mb->code + locals[pc[1]];
    DISPATCH();
op_tableswitch: {
    unsigned char *t = mb->code + ((pc - mb->code + 4) & ~3);
    int32_t key = int32_t(*--sp);
    int32_t lo = s4(t + 4), hi = s4(t + 8);
    if (*pc == 170) {
        *pc = opc_tableswitch_quick;
    }
    if (key < lo || key > hi) {
        count_reg(mb, t);
        NEXT(s4(t));
    }
    unsigned char *entry = t + 12 + 4 * (int64_t(key) - lo);
    count_reg(mb, entry);
    NEXT(s4(entry));
}
op_lookupswitch: {
    unsigned char *t = mb->code + ((pc - mb->code + 4) & ~3);
    int32_t key = int32_t(*--sp);
    int32_t n = s4(t + 4);
    if (*pc == 171) {
        *pc = opc_lookupswitch_quick;
    }
    int32_t lo = 0, hi = n - 1;
    while (lo <= hi) {
        int32_t mid = (lo + hi) >> 1;
        int32_t k = s4(t + 8 + 8 * mid);
        if (k == key) {
            count_reg(mb, t + 8 + 8 * mid);
            NEXT(s4(t + 12 + 8 * mid));
        }
        if (k < key) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // A key that no pair holds counts where it fell: below the first key in the default's
    // word, between key lo and the next (or above the last) in the offset word of pair lo.
    count_reg(mb, lo == 0 ? t : t + 12 + 8 * (lo - 1));
    NEXT(s4(t));
}

op_ireturn:
    locals[0] = sp[-1];
    goto do_return;
op_lreturn:
    locals[0] = sp[-2];
    locals[1] = sp[-1];
    goto do_return;
op_return:
do_return:
    if (frame.monitor) {
        frame.pc = pc;
        if (!monitor_exit(ee, frame.monitor)) {
            frame.monitor = nullptr;
            goto exception;
        }
    }
    ee->current_frame = frame.prev;
    return true;

// ----- fields -----
op_getstatic:
op_putstatic: {
    unsigned idx = u2(pc + 1);
    FieldBlock *fb = resolve_field(ee, cb, idx, true);
    if (!fb) goto exception;
    if (!init_class(ee, fb->clazz)) goto exception;
    bool wide = fb->signature[0] == 'J' || fb->signature[0] == 'D';
    if (*pc == 178) {
        *pc = wide ? opc_getstatic2_quick : opc_getstatic_quick;
    } else {
        *pc = wide ? opc_putstatic2_quick : opc_putstatic_quick;
    }
    DISPATCH();
}
op_getstatic_quick:
    *sp++ = *static_cast<uint32_t *>(cp[u2(pc + 1)].fb->nonshared_static);
    NEXT(3);
op_putstatic_quick: {
    FieldBlock *fb = cp[u2(pc + 1)].fb;
    *static_cast<uint32_t *>(fb->nonshared_static) = field_value(fb->signature, *--sp);
    NEXT(3);
}
op_getstatic2_quick:
    memcpy(sp, cp[u2(pc + 1)].fb->nonshared_static, 8);
    sp += 2;
    NEXT(3);
op_putstatic2_quick:
    sp -= 2;
    memcpy(cp[u2(pc + 1)].fb->nonshared_static, sp, 8);
    NEXT(3);
op_getfield:
op_putfield: {
    unsigned idx = u2(pc + 1);
    FieldBlock *fb = resolve_field(ee, cb, idx, false);
    if (!fb) goto exception;
    bool wide = fb->signature[0] == 'J' || fb->signature[0] == 'D';
    bool get = *pc == 180;
    // A put into a narrow field takes the form that knows the field, to narrow the value.
    if (idx < 256 && fb->offset / 4 < 256 && (get || !narrow_field(fb->signature))) {
        pc[1] = uint8_t(fb->offset / 4);
        pc[2] = uint8_t(idx);
        *pc = get ? (wide ? opc_getfield2_quick : opc_getfield_quick) : (wide ? opc_putfield2_quick : opc_putfield_quick);
    } else {
        *pc = get ? opc_getfield_quick_w : opc_putfield_quick_w;
    }
    DISPATCH();
}
op_getfield_quick: {
    HObject *o = reinterpret_cast<HObject *>(sp[-1]);
    NULL_CHECK(o);
    sp[-1] = reinterpret_cast<uint32_t *>(o)[2 + pc[1]];
    NEXT(3);
}
op_putfield_quick: {
    HObject *o = reinterpret_cast<HObject *>(sp[-2]);
    NULL_CHECK(o);
    reinterpret_cast<uint32_t *>(o)[2 + pc[1]] = sp[-1];
    sp -= 2;
    NEXT(3);
}
op_getfield2_quick: {
    HObject *o = reinterpret_cast<HObject *>(sp[-1]);
    NULL_CHECK(o);
    memcpy(sp - 1, reinterpret_cast<uint32_t *>(o) + 2 + pc[1], 8);
    sp++;
    NEXT(3);
}
op_putfield2_quick: {
    HObject *o = reinterpret_cast<HObject *>(sp[-3]);
    NULL_CHECK(o);
    memcpy(reinterpret_cast<uint32_t *>(o) + 2 + pc[1], sp - 2, 8);
    sp -= 3;
    NEXT(3);
}
op_getfield_quick_w: {
    FieldBlock *fb = cp[u2(pc + 1)].fb;
    bool wide = fb->signature[0] == 'J' || fb->signature[0] == 'D';
    HObject *o = reinterpret_cast<HObject *>(sp[-1]);
    NULL_CHECK(o);
    if (wide) {
        memcpy(sp - 1, &field_at<uint32_t>(o, fb->offset), 8);
        sp++;
    } else {
        sp[-1] = field_at<uint32_t>(o, fb->offset);
    }
    NEXT(3);
}
op_putfield_quick_w: {
    FieldBlock *fb = cp[u2(pc + 1)].fb;
    bool wide = fb->signature[0] == 'J' || fb->signature[0] == 'D';
    HObject *o = reinterpret_cast<HObject *>(sp[wide ? -3 : -2]);
    NULL_CHECK(o);
    if (wide) {
        memcpy(&field_at<uint32_t>(o, fb->offset), sp - 2, 8);
        sp -= 3;
    } else {
        field_at<uint32_t>(o, fb->offset) = field_value(fb->signature, sp[-1]);
        sp -= 2;
    }
    NEXT(3);
}

// ----- invocations -----
{
    MethodBlock *target;
    unsigned len;
op_invokevirtual: {
    unsigned idx = u2(pc + 1);
    MethodBlock *m = resolve_method(ee, cb, idx, false);
    if (!m) goto exception;
    if (m->member.access & ACC_STATIC) {
        THROW("java/lang/IncompatibleClassChangeError", ("Expecting non-static method '" + method_description(m->member.clazz->name, m->member.name, m->member.signature) + "'").c_str());
    }
    if ((m->member.access & ACC_PRIVATE) || m->member.offset == 0 || (m->member.clazz->access & ACC_INTERFACE)) {
        *pc = opc_invokenonvirtual_quick; // private or final-by-construction: a direct call
        if (m->member.clazz->access & ACC_INTERFACE) {
            *pc = opc_invokevirtual_quick_w;
        }
    } else if (idx >= 256 || m->member.offset >= 256) {
        *pc = opc_invokevirtual_quick_w;
    } else if (m->member.clazz == classJavaLangObject) {
        // byte 1: method-table slot, byte 2: constant-pool index; the receiver may be an array
        pc[1] = uint8_t(m->member.offset);
        pc[2] = uint8_t(idx);
        *pc = opc_invokevirtualobject_quick;
    } else if (idx < 256 && m->member.offset < 256) {
        pc[1] = uint8_t(m->member.offset);
        pc[2] = uint8_t(idx);
        *pc = opc_invokevirtual_quick;
    } else {
        *pc = opc_invokevirtual_quick_w;
    }
    DISPATCH();
}
op_invokevirtual_quick: {
    MethodBlock *m = cp[pc[2]].mb;
    HObject *o = reinterpret_cast<HObject *>(sp[-int(m->args_size)]);
    NULL_CHECK(o);
    target = o->methods->methods[pc[1]];
    len = 3;
    goto do_invoke;
}
op_invokevirtualobject_quick: {
    MethodBlock *m = cp[pc[2]].mb;
    HObject *o = reinterpret_cast<HObject *>(sp[-int(m->args_size)]);
    NULL_CHECK(o);
    target = is_array(o) ? m : o->methods->methods[pc[1]];
    len = 3;
    goto do_invoke;
}
op_invokevirtual_quick_w: {
    MethodBlock *m = cp[u2(pc + 1)].mb;
    HObject *o = reinterpret_cast<HObject *>(sp[-int(m->args_size)]);
    NULL_CHECK(o);
    ClassClass *oc = object_class(o);
    if (m->member.clazz->access & ACC_INTERFACE) {
        target = find_interface_target(oc, m);
        if (!target) {
            target = find_method(oc, m->member.name, m->member.signature);
        }
        if (!target) THROW("java/lang/AbstractMethodError", m->member.name);
    } else {
        target = oc->methodtable->methods[m->member.offset];
    }
    len = 3;
    goto do_invoke;
}
op_invokespecial: {
    unsigned idx = u2(pc + 1);
    MethodBlock *m = resolve_method(ee, cb, idx, false);
    if (!m) goto exception;
    if (m->member.access & ACC_STATIC) {
        THROW("java/lang/IncompatibleClassChangeError", ("Expecting non-static method '" + method_description(m->member.clazz->name, m->member.name, m->member.signature) + "'").c_str());
    }
    if (is_super_call(cb, m)) {
        // a super call: bytes 1-2 become the method-table index in the superclass
        pc[1] = uint8_t(m->member.offset >> 8);
        pc[2] = uint8_t(m->member.offset);
        *pc = opc_invokesuper_quick;
    } else {
        *pc = opc_invokenonvirtual_quick;
    }
    DISPATCH();
}
op_invokesuper_quick: {
    target = cb->superclass->methodtable->methods[u2(pc + 1)];
    if (!reinterpret_cast<HObject *>(sp[-int(target->args_size)])) THROW("java/lang/NullPointerException", nullptr);
    len = 3;
    goto do_invoke;
}
op_invokenonvirtual_quick: {
    target = cp[u2(pc + 1)].mb;
    if (!reinterpret_cast<HObject *>(sp[-int(target->args_size)])) THROW("java/lang/NullPointerException", nullptr);
    len = 3;
    goto do_invoke;
}
op_invokestatic: {
    unsigned idx = u2(pc + 1);
    MethodBlock *m = resolve_method(ee, cb, idx, false);
    if (!m) goto exception;
    if (!(m->member.access & ACC_STATIC)) {
        THROW("java/lang/IncompatibleClassChangeError", ("Expected static method '" + method_description(m->member.clazz->name, m->member.name, m->member.signature) + "'").c_str());
    }
    if (!init_class(ee, m->member.clazz)) goto exception;
    if (m->member.clazz->mirrored_data.mirrored_state & MIRRORED_INITIALIZED) {
        *pc = opc_invokestatic_quick;
    }
    target = m;
    len = 3;
    goto do_invoke;
}
op_invokestatic_quick:
    target = cp[u2(pc + 1)].mb;
    len = 3;
    goto do_invoke;
op_invokeinterface: {
    unsigned idx = u2(pc + 1);
    MethodBlock *m = resolve_method(ee, cb, idx, true);
    if (!m) goto exception;
    pc[4] = 0;
    *pc = opc_invokeinterface_quick;
    DISPATCH();
}
op_invokeinterface_quick: {
    MethodBlock *m = cp[u2(pc + 1)].mb;
    HObject *o = reinterpret_cast<HObject *>(sp[-int(m->args_size)]);
    NULL_CHECK(o);
    ClassClass *oc = object_class(o);
    ClassClass *ic = m->member.clazz;
    imethodtable *it = oc->imethodtable;
    unsigned guess = pc[4];
    target = nullptr;
    if (!(ic->access & ACC_INTERFACE)) {
        target = oc->methodtable->methods[m->member.offset];
    } else if (it && guess < unsigned(it->icount) && it->itable[guess].classdescriptor == ic) {
        uint32_t slot = it->itable[guess].offsets[m->member.offset];
        target = slot ? oc->methodtable->methods[slot] : nullptr;
    } else if (it) {
        for (int i = it->icount - 1; i >= 0; i--) {
            if (it->itable[i].classdescriptor == ic) {
                pc[4] = uint8_t(i < 256 ? i : 0);
                uint32_t slot = it->itable[i].offsets[m->member.offset];
                target = slot ? oc->methodtable->methods[slot] : nullptr;
                break;
            }
        }
        if (!target && !is_instance_of(o, ic)) {
            frame.pc = pc;
            throw_newf(ee, "java/lang/IncompatibleClassChangeError", "Class %s does not implement the requested interface %s",
                       java_name(oc->name).c_str(), java_name(ic->name).c_str());
            goto exception;
        }
    }
    if (!target) {
        frame.pc = pc;
        throw_newf(ee, "java/lang/AbstractMethodError", "Receiver class %s does not define or inherit an implementation of the resolved method '%s%s' of interface %s.",
                   java_name(oc->name).c_str(), m->member.name, m->member.signature, java_name(ic->name).c_str());
        goto exception;
    }
    len = 5;
    goto do_invoke;
}
op_invokedynamic: {
    frame.pc = pc;
    target = link_lambda(ee, cb, u2(pc + 1));
    if (!target) goto exception;
    len = 5;
    goto do_invoke;
}
do_invoke: {
    uint32_t *args = sp - target->args_size;
    frame.pc = pc;
    if (!invoke_from(ee, &frame, target, args)) goto exception;
    sp = args + target->return_words;
    NEXT(len);
}
}

// ----- objects -----
op_new: {
    ClassClass *c = resolve_class(ee, cb, u2(pc + 1));
    if (!c) goto exception;
    if (c->access & (ACC_INTERFACE | ACC_ABSTRACT)) {
        THROW("java/lang/InstantiationError", java_name(c->name).c_str());
    }
    if (!init_class(ee, c)) goto exception;
    if (c->mirrored_data.mirrored_state & MIRRORED_INITIALIZED) {
        *pc = opc_new_quick;
    }
    HObject *o = alloc_object(ee, c);
    if (!o) goto exception;
    *sp++ = reinterpret_cast<uint32_t>(o);
    NEXT(3);
}
op_new_quick: {
    HObject *o = alloc_object(ee, cp[u2(pc + 1)].clazz);
    if (!o) goto exception;
    *sp++ = reinterpret_cast<uint32_t>(o);
    NEXT(3);
}
op_newarray: {
    int t = pc[1];
    if (t < T_BOOLEAN || t > T_LONG) THROW("java/lang/VerifyError", "Bad newarray type");
    HArray *a = alloc_array(ee, t, int32_t(sp[-1]));
    if (!a) goto exception;
    sp[-1] = reinterpret_cast<uint32_t>(a);
    NEXT(2);
}
op_anewarray: {
    ClassClass *c = resolve_class(ee, cb, u2(pc + 1));
    if (!c) goto exception;
    *pc = opc_anewarray_quick;
    DISPATCH();
}
op_anewarray_quick: {
    HArray *a = alloc_array(ee, T_CLASS, int32_t(sp[-1]), cp[u2(pc + 1)].clazz);
    if (!a) goto exception;
    sp[-1] = reinterpret_cast<uint32_t>(a);
    NEXT(3);
}
op_multianewarray: {
    ClassClass *c = resolve_class(ee, cb, u2(pc + 1));
    if (!c) goto exception;
    *pc = opc_multianewarray_quick;
    DISPATCH();
}
op_multianewarray_quick: {
    int dims = pc[3];
    sp -= dims;
    int32_t lens[256];
    for (int i = 0; i < dims; i++) {
        lens[i] = int32_t(sp[i]);
    }
    HArray *a = alloc_multi_array(ee, cp[u2(pc + 1)].clazz, dims, lens);
    if (!a) goto exception;
    *sp++ = reinterpret_cast<uint32_t>(a);
    NEXT(4);
}
op_arraylength: {
    HObject *a = reinterpret_cast<HObject *>(sp[-1]);
    NULL_CHECK(a);
    sp[-1] = uint32_t(array_length(a));
    NEXT(1);
}
op_athrow: {
    HObject *e = reinterpret_cast<HObject *>(sp[-1]);
    NULL_CHECK(e);
    throw_exception(ee, e);
    goto exception;
}
op_checkcast:
op_instanceof: {
    ClassClass *c = resolve_class(ee, cb, u2(pc + 1));
    if (!c) goto exception;
    *pc = *pc == 192 ? opc_checkcast_quick : opc_instanceof_quick;
    DISPATCH();
}
op_checkcast_quick: {
    HObject *o = reinterpret_cast<HObject *>(sp[-1]);
    ClassClass *c = cp[u2(pc + 1)].clazz;
    if (o && !is_instance_of(o, c)) {
        frame.pc = pc;
        throw_class_cast(ee, object_class(o), c);
        goto exception;
    }
    NEXT(3);
}
op_instanceof_quick: {
    HObject *o = reinterpret_cast<HObject *>(sp[-1]);
    sp[-1] = o && is_instance_of(o, cp[u2(pc + 1)].clazz) ? 1 : 0;
    NEXT(3);
}
op_monitorenter: {
    HObject *o = reinterpret_cast<HObject *>(sp[-1]);
    NULL_CHECK(o);
    monitor_enter(ee, o);
    sp--;
    NEXT(1);
}
op_monitorexit: {
    HObject *o = reinterpret_cast<HObject *>(sp[-1]);
    NULL_CHECK(o);
    frame.pc = pc;
    if (!monitor_exit(ee, o)) goto exception;
    sp--;
    NEXT(1);
}
op_wide: {
    unsigned op = pc[1];
    unsigned idx = u2(pc + 2);
    switch (op) {
    case 21: case 23: case 25: *sp++ = locals[idx]; NEXT(4);
    case 22: case 24: sp[0] = locals[idx]; sp[1] = locals[idx + 1]; sp += 2; NEXT(4);
    case 54: case 56: case 58: locals[idx] = *--sp; NEXT(4);
    case 55: case 57: sp -= 2; locals[idx] = sp[0]; locals[idx + 1] = sp[1]; NEXT(4);
    case 132: locals[idx] += uint32_t(int32_t(s2(pc + 4))); NEXT(6);
    case 169: pc = mb->code + locals[idx]; DISPATCH();
    default: THROW("java/lang/VerifyError", "Bad wide instruction");
    }
}

exception: {
    HObject *exc = ee->exception;
    uint32_t off = uint32_t(frame.pc - mb->code);
    for (int i = 0; i < mb->exception_table_length; i++) {
        CatchFrame &cf = mb->exception_table[i];
        if (off < cf.start_pc || off >= cf.end_pc) {
            continue;
        }
        if (cf.catchType) {
            exception_clear(ee);
            ClassClass *c = resolve_class(ee, cb, cf.catchType);
            if (!c) {
                // the resolution error replaces the exception, and the search goes on with the
                // handlers after this one (trying this one again would fail again)
                exc = ee->exception;
                continue;
            }
            throw_exception(ee, exc);
            if (!is_instance_of(exc, c)) {
                continue;
            }
        }
        exception_clear(ee);
        sp = stack_base;
        *sp++ = reinterpret_cast<uint32_t>(exc);
        pc = mb->code + cf.handler_pc;
        DISPATCH();
    }
    if (frame.monitor) {
        HObject *pending = exception_clear(ee);
        monitor_exit(ee, frame.monitor);
        throw_exception(ee, pending);
    }
    ee->current_frame = frame.prev;
    return false;
}
}

} // namespace

void interpreter_init() {}

} // namespace vm
