// Glue of native methods: made by the compile path's glue driver, entered by the interpreter's
// invoker and by compiled code, calling C functions by the JNI convention with the
// environment, the class or receiver handle and every kind of argument; the local reference
// frame, the machine lock and the monitor around the call; exceptions of the native thrown on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "committed_code.h"
#include "gen_frame.h"
#include "gen_native_code.h"
#include "jit_compile.h"
#include "jit_mem.h"
#include "lumora_services.h"
#include "rt_fixture.h"

extern void (*lumora_sysThreadEnterBlockingSection)(void *sys_thr);
extern void (*lumora_sysThreadExitBlockingSection)(void *sys_thr);

using namespace rt_test;

namespace {

// What the natives see, and the services around them.
struct World {
    int frames = 0;              // open local reference frames
    int max_frames = 0;
    bool outside = false;        // the machine lock is given up
    int leave = 0, enter = 0;
    int binds = 0;
    void *env_seen = nullptr;
    HObject *self_seen = nullptr;
    bool outside_seen = false;
    int frames_seen = 0;
    uint32_t lock_seen = 0;
    std::vector<uint32_t> words;   // the argument words the native received, after env and self
} world;

void *jni_table[32];
std::map<MethodBlock *, std::pair<void *, uint32_t>> bindings;

int32_t push_local_frame(void *, int32_t capacity)
{
    EXPECT_EQ(capacity, 16);
    EXPECT_FALSE(world.outside) << "local frames under the machine lock";
    world.frames++;
    world.max_frames = std::max(world.max_frames, world.frames);
    return 0;
}

void *pop_local_frame(void *, void *result)
{
    EXPECT_FALSE(world.outside);
    world.frames--;
    return result;
}

void *dyno_link(MethodBlock *mb, uint32_t *kind)
{
    world.binds++;
    auto it = bindings.find(mb);
    if (it == bindings.end()) {
        *kind = 0;
        return nullptr;
    }
    *kind = it->second.second;
    return it->second.first;
}

void blocking_enter(void *)
{
    EXPECT_FALSE(world.outside);
    world.outside = true;
    world.leave++;
}

void blocking_exit(void *)
{
    EXPECT_TRUE(world.outside);
    world.outside = false;
    world.enter++;
}

ExecEnv *setup()
{
    ExecEnv *ee = rt_setup();
    jni_table[19] = reinterpret_cast<void *>(push_local_frame);
    jni_table[20] = reinterpret_cast<void *>(pop_local_frame);
    ee->vm_tail[0] = jni_table;
    lumora_dynoLink = dyno_link;
    lumora_sysThreadEnterBlockingSection = blocking_enter;
    lumora_sysThreadExitBlockingSection = blocking_exit;
    world = World{};
    return ee;
}

HObject class_object{};
ClassClass native_class{};

// One native method with its glue.
struct Native {
    MethodBlock mb{};
    MinfoT minfo{};
    std::string name, sig;
    void *entry = nullptr;
    CODEPTR start = nullptr, end = nullptr;

    Native(const char *n, const char *s, uint16_t access, void *fn, uint32_t kind = 2) : name(n), sig(s)
    {
        native_class.name = const_cast<char *>("demo/Natives");
        native_class.mirrored_data.classobject = &class_object;
        mb.member.clazz = &native_class;
        mb.member.name = const_cast<char *>(name.c_str());
        mb.member.signature = const_cast<char *>(sig.c_str());
        mb.member.access = (uint16_t)(access | ACC_NATIVE);
        uint8_t regs[64];
        mb.args_size = (uint16_t)jit_regcall_args(s, (access & ACC_STATIC) == 0, regs, 64);
        minfo.mb = &mb;
        // The compile loop's first block of the method's code list: its committed-code record.
        void *cc = nullptr;
        jit_code_mem_alloc(&cc, &minfo.m_block_list, sizeof(committed_code));
        if (fn != nullptr)
            bindings[&mb] = {fn, kind};
    }
    ~Native() { bindings.erase(&mb); }

    // The compile path's glue driver, with a compile record to report into.
    JIT_Result_type compile()
    {
        ExecEnv *ee = lumora_EE();
        jit_ee_tmp_ext_t rec{};
        JITEE *j = EE2JITEE(ee);
        jit_ee_tmp_ext_t *saved = j->privateInfo;
        j->privateInfo = &rec;
        JIT_Result_type r = JITGenNativeCode_glue(&minfo);
        j->privateInfo = saved;
        if (r == JIT_SUCCESS_RETURN) {
            start = static_cast<CODEPTR>(rec.code_start);
            end = static_cast<CODEPTR>(rec.code_end);
            entry = rec.mb_compcode;
            mb.xe.jit_data.CompiledCode = entry;
            mb.member.access |= ACC_MACHINE_COMPILED;
            mb.invoker = rec.mb_invoker;
        }
        return r;
    }
};

void seen(void *env, HObject **self, int n, const uint32_t *w)
{
    world.env_seen = env;
    world.self_seen = self != nullptr ? *self : nullptr;
    world.outside_seen = world.outside;
    world.frames_seen = world.frames;
    world.lock_seen = self != nullptr && *self != nullptr ? (*self)->lockword : 0;
    world.words.assign(w, w + n);
}

// Natives by the JNI convention; each reports what it received. The narrow results are
// returned with garbage above their bits: the glue must widen them the Java way.
extern "C" {
int32_t nat_add(void *env, HObject **cls, int32_t a, int32_t b)
{
    uint32_t w[2] = {(uint32_t)a, (uint32_t)b};
    seen(env, cls, 2, w);
    return a + b;
}
int64_t nat_mix(void *env, HObject **cls, int32_t a, int64_t b, double d, float f, HObject **o, int32_t c)
{
    uint32_t w[7];
    w[0] = (uint32_t)a;
    memcpy(&w[1], &b, 8);
    memcpy(&w[3], &d, 8);
    memcpy(&w[5], &f, 4);
    w[6] = o == nullptr ? 0 : (uint32_t)(uintptr_t)*o;
    seen(env, cls, 7, w);
    return b * 3 + a + (int64_t)(d * 10) + (int64_t)f + c + (o == nullptr ? 1000 : 2000);
}
double nat_scale(void *env, HObject **cls, double x, float f)
{
    seen(env, cls, 0, nullptr);
    return x * f;
}
float nat_half(void *env, HObject **cls, float x)
{
    seen(env, cls, 0, nullptr);
    return x / 2;
}
uint32_t nat_byte(void *env, HObject **cls) { seen(env, cls, 0, nullptr); return 0x123456FFu; }
uint32_t nat_char(void *env, HObject **cls) { seen(env, cls, 0, nullptr); return 0xABCDFFFEu; }
uint32_t nat_short(void *env, HObject **cls) { seen(env, cls, 0, nullptr); return 0x00018000u; }
uint32_t nat_bool(void *env, HObject **cls) { seen(env, cls, 0, nullptr); return 0x12345600u | 2; }
uint32_t nat_false(void *env, HObject **cls) { seen(env, cls, 0, nullptr); return 0x12345600u; }
HObject **nat_pick(void *env, HObject **self, HObject **a, HObject **b, int32_t which)
{
    uint32_t w[3] = {a == nullptr ? 0 : (uint32_t)(uintptr_t)*a, b == nullptr ? 0 : (uint32_t)(uintptr_t)*b,
                     (uint32_t)which};
    seen(env, self, 3, w);
    return which == 0 ? a : which == 1 ? b : nullptr;
}
int32_t nat_throw(void *env, HObject **cls, int32_t v)
{
    seen(env, cls, 0, nullptr);
    world.outside = false;   // a JNI function takes the lock for itself while it runs
    lumora_SignalError(lumora_EE(), "java/lang/IllegalStateException", v == 1 ? "one" : "other");
    world.outside = true;
    return 77;
}
}

uint32_t fbits(float f)
{
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

}  // namespace

TEST(NativeGlue, TheInterpreterCallsNativesWithEveryKindOfArgumentAndResult)
{
    ExecEnv *ee = setup();
    Interp in(ee);
    HObject receiver{}, arg_a{}, arg_b{};
    int64_t big = 0x123456789ALL;
    double dv = 2.5;
    float fv = 1.5f;
    uint32_t bw[2], dw[2];
    // Interpreter order: the low word first.
    memcpy(bw, &big, 8);
    memcpy(dw, &dv, 8);
    auto obj = [](HObject *o) { return (uint32_t)(uintptr_t)o; };
    struct Case {
        const char *name, *sig;
        uint16_t access;
        void *fn;
        std::vector<uint32_t> words;      // the interpreter's argument words
        std::vector<uint32_t> result;     // the result words on its stack afterwards
        std::vector<uint32_t> received;   // what the native got after the env and the handle
    } cases[] = {
        {"add", "(II)I", ACC_STATIC, (void *)nat_add, {40, 2}, {42}, {40, 2}},
        {"mix", "(IJDFLjava/lang/Object;I)J", ACC_STATIC, (void *)nat_mix,
         {(uint32_t)-7, bw[0], bw[1], dw[0], dw[1], fbits(fv), obj(&arg_a), 5},
         {}, {(uint32_t)-7, bw[0], bw[1], dw[0], dw[1], fbits(fv), obj(&arg_a)}},
        {"mix", "(IJDFLjava/lang/Object;I)J", ACC_STATIC, (void *)nat_mix,
         {3, bw[0], bw[1], dw[0], dw[1], fbits(fv), 0, 5}, {}, {3, bw[0], bw[1], dw[0], dw[1], fbits(fv), 0}},
        {"byte", "()B", ACC_STATIC, (void *)nat_byte, {}, {0xFFFFFFFFu}, {}},
        {"char", "()C", ACC_STATIC, (void *)nat_char, {}, {0xFFFEu}, {}},
        {"short", "()S", ACC_STATIC, (void *)nat_short, {}, {0xFFFF8000u}, {}},
        {"bool", "()Z", ACC_STATIC, (void *)nat_bool, {}, {1}, {}},
        {"false", "()Z", ACC_STATIC, (void *)nat_false, {}, {0}, {}},
        {"pick", "(Ljava/lang/Object;Ljava/lang/Object;I)Ljava/lang/Object;", 0, (void *)nat_pick,
         {obj(&receiver), obj(&arg_a), obj(&arg_b), 1}, {obj(&arg_b)}, {obj(&arg_a), obj(&arg_b), 1}},
        {"pick", "(Ljava/lang/Object;Ljava/lang/Object;I)Ljava/lang/Object;", 0, (void *)nat_pick,
         {obj(&receiver), 0, obj(&arg_b), 0}, {0}, {0, obj(&arg_b), 0}},
        {"pick", "(Ljava/lang/Object;Ljava/lang/Object;I)Ljava/lang/Object;", 0, (void *)nat_pick,
         {obj(&receiver), obj(&arg_a), obj(&arg_b), 2}, {0}, {obj(&arg_a), obj(&arg_b), 2}},
    };
    int64_t mix_a = big * 3 - 7 + 25 + 1 + 5 + 2000, mix_b = big * 3 + 3 + 25 + 1 + 5 + 1000;
    cases[1].result = {(uint32_t)mix_a, (uint32_t)(mix_a >> 32)};
    cases[2].result = {(uint32_t)mix_b, (uint32_t)(mix_b >> 32)};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.sig);
        Native n(c.name, c.sig, c.access, c.fn);
        ASSERT_EQ(n.compile(), JIT_SUCCESS_RETURN);
        world = World{};
        uint32_t r[2] = {};
        ASSERT_TRUE(in.invoke(&n.mb, c.words, r));
        EXPECT_EQ(ee->exceptionKind, 0);
        for (size_t i = 0; i < c.result.size(); i++)
            EXPECT_EQ(r[i], c.result[i]) << "result word " << i;
        EXPECT_EQ(in.frame.optop, in.stack + c.result.size());
        EXPECT_EQ(world.words, c.received);
        EXPECT_EQ(world.env_seen, (void *)&ee->vm_tail[0]);
        EXPECT_EQ(world.self_seen, (c.access & ACC_STATIC) ? &class_object : &receiver);
        EXPECT_TRUE(world.outside_seen) << "the native runs without the machine lock";
        EXPECT_EQ(world.frames_seen, 1);
        EXPECT_EQ(world.frames, 0);
        EXPECT_EQ(world.leave, 1);
        EXPECT_EQ(world.enter, 1);
        EXPECT_FALSE(world.outside);
    }
}

TEST(NativeGlue, FloatingResultsComeBackInTheFpuAndTheFunctionIsBoundOnce)
{
    ExecEnv *ee = setup();
    Interp in(ee);
    Native s("scale", "(DF)D", ACC_STATIC, (void *)nat_scale);
    Native h("half", "(F)F", ACC_STATIC, (void *)nat_half);
    ASSERT_EQ(s.compile(), JIT_SUCCESS_RETURN);
    ASSERT_EQ(h.compile(), JIT_SUCCESS_RETURN);
    double x = -3.25;
    uint32_t xw[2];
    memcpy(xw, &x, 8);
    world = World{};
    for (int i = 0; i < 3; i++) {
        uint32_t r[2];
        ASSERT_TRUE(in.invoke(&s.mb, {xw[0], xw[1], fbits(0.5f)}, r));
        double d;
        memcpy(&d, r, 8);
        EXPECT_EQ(d, -1.625);
        ASSERT_TRUE(in.invoke(&h.mb, {fbits(3.0f)}, r));
        float f;
        memcpy(&f, r, 4);
        EXPECT_EQ(f, 1.5f);
    }
    EXPECT_EQ(world.binds, 2) << "each function bound at its first call only";
    (void)ee;
}

TEST(NativeGlue, CompiledCodeCallsANativeThroughItsEntry)
{
    ExecEnv *ee = setup();
    Native n("mix", "(IJDFLjava/lang/Object;I)J", ACC_STATIC, (void *)nat_mix);
    ASSERT_EQ(n.compile(), JIT_SUCCESS_RETURN);
    HObject o{};
    int64_t big = -0x7000000123LL;
    double d = 0.75;
    float f = -4.0f;
    // The compiled caller pushes the words in order, the long's high word first, and loads
    // the register words, then calls through the method block.
    uint32_t caller_words[8];
    caller_words[0] = 9;
    caller_words[1] = (uint32_t)((uint64_t)big >> 32);
    caller_words[2] = (uint32_t)big;
    uint32_t dw[2];
    memcpy(dw, &d, 8);
    caller_words[3] = dw[1];
    caller_words[4] = dw[0];
    caller_words[5] = fbits(f);
    caller_words[6] = (uint32_t)(uintptr_t)&o;
    caller_words[7] = 11;
    enc_test::Emission e;
    HarnessFn fn = emit_harness(e, [&](INSTATTR *a) {
        for (uint32_t w : caller_words)
            _gen_push_imm(a, (int32_t)w);
        gen_load_argument_registers(a, &n.mb);
        gen_call_method_entry(a, &n.mb);
        _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, 32, 4);
    });
    Regs in{}, out{};
    in.ebx = 0x1111;
    in.esi = 0x2222;
    in.edi = 0x3333;
    in.ebp = 0x4444;
    world = World{};
    // Under the thread's registration record, as compiled code runs (the harness's C
    // arguments: `in` at [esp+4], so pushed last).
    int64_t result = 0;
    uint32_t args[2] = {(uint32_t)(uintptr_t)&out, (uint32_t)(uintptr_t)&in};
    ASSERT_EQ(jit_enter_compiled(ee, (void *)fn, args, 2, 0, nullptr, &result), 0);
    int64_t want = big * 3 + 9 + 7 - 4 + 11 + 2000;
    EXPECT_EQ(((int64_t)out.edx << 32) | out.eax, want);
    EXPECT_EQ(out.ebx, 0x1111u);
    EXPECT_EQ(out.esi, 0x2222u);
    EXPECT_EQ(out.edi, 0x3333u);
    EXPECT_EQ(out.ebp, 0x4444u);
    uint32_t bw[2];
    memcpy(bw, &big, 8);
    std::vector<uint32_t> received = {9, bw[0], bw[1], dw[0], dw[1], fbits(f), (uint32_t)(uintptr_t)&o};
    EXPECT_EQ(world.words, received);
    EXPECT_EQ(world.self_seen, &class_object);
}

TEST(NativeGlue, ExceptionsOfTheNativeAndOfItsBindingAreThrownOnWithEverythingUndone)
{
    ExecEnv *ee = setup();
    Interp in(ee);
    HObject receiver{};
    // An exception pending after the native: thrown into the caller; the local frame is
    // closed, the lock taken back, and the monitor of a synchronized native released.
    for (uint16_t access : {(uint16_t)ACC_STATIC, (uint16_t)(ACC_STATIC | ACC_SYNCHRONIZED),
                            (uint16_t)ACC_SYNCHRONIZED}) {
        SCOPED_TRACE(access);
        bool is_static = (access & ACC_STATIC) != 0;
        Native n("fail", "(I)I", access, (void *)nat_throw);
        ASSERT_EQ(n.compile(), JIT_SUCCESS_RETURN);
        world = World{};
        monitor_calls = MonitorCalls{};
        class_object.lockword = receiver.lockword = 0;
        uint32_t r[2];
        std::vector<uint32_t> words = {1};
        if (!is_static)
            words.insert(words.begin(), (uint32_t)(uintptr_t)&receiver);
        EXPECT_FALSE(in.invoke(&n.mb, words, r));
        FakeException *x = pending_exception();
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->name, "java/lang/IllegalStateException");
        EXPECT_EQ(x->detail, "one");
        clear_exception();
        EXPECT_EQ(world.frames, 0);
        EXPECT_FALSE(world.outside);
        int sync = (access & ACC_SYNCHRONIZED) ? 1 : 0;
        EXPECT_EQ(monitor_calls.enter, sync);
        EXPECT_EQ(monitor_calls.exit, sync);
        if (sync) {
            EXPECT_EQ(world.lock_seen & LOCK_OWNER_MASK, ee->lock_id) << "held while the native runs";
        }
        EXPECT_EQ((is_static ? class_object : receiver).lockword & LOCK_OWNER_MASK, 0u);
    }
    // No library has the function: UnsatisfiedLinkError at the call, nothing opened.
    Native missing("missing", "(J)V", ACC_STATIC, nullptr);
    ASSERT_EQ(missing.compile(), JIT_SUCCESS_RETURN) << "bound at the first call";
    world = World{};
    uint32_t r[2];
    EXPECT_FALSE(in.invoke(&missing.mb, {1, 2}, r));
    FakeException *x = pending_exception();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->name, "java/lang/UnsatisfiedLinkError");
    EXPECT_EQ(x->detail, "'demo.Natives.missing(J)V'");
    clear_exception();
    EXPECT_EQ(world.frames, 0);
    EXPECT_EQ(world.leave, 0);
    // A native of the machine's own kind gets no glue: the machine keeps calling it.
    Native own("own", "()V", ACC_STATIC, (void *)nat_add, 1);
    EXPECT_EQ(own.compile(), JIT_FAIL_RETURN);
}

TEST(NativeGlue, AnAbstractMethodThrowsAbstractMethodError)
{
    ExecEnv *ee = setup();
    Interp in(ee);
    Native n("shape", "(I)I", 0, nullptr);
    n.mb.member.access = ACC_ABSTRACT;
    ASSERT_EQ(n.compile(), JIT_SUCCESS_RETURN);
    HObject receiver{};
    uint32_t r[2];
    EXPECT_FALSE(in.invoke(&n.mb, {(uint32_t)(uintptr_t)&receiver, 3}, r));
    FakeException *x = pending_exception();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->name, "java/lang/AbstractMethodError");
    clear_exception();
    (void)ee;
}

TEST(NativeGlue, GlueBytes)
{
    setup();
    Native n("g", "(JLjava/lang/Object;I)V", ACC_STATIC, (void *)nat_add);
    ASSERT_EQ(n.compile(), JIT_SUCCESS_RETURN);
    CODEPTR glue = static_cast<CODEPTR>(jit_interpreter_entry(n.entry));
    EXPECT_EQ(((uintptr_t)n.entry) & 15, 0u);
    EXPECT_LE((size_t)(n.end - n.start), (size_t)(3 * 3 + 25 + getNativeMethodGlueSize(&n.mb)));
    auto lines = enc_test::objdump(glue, (size_t)(n.end - glue));
    std::vector<std::string> text;
    for (auto &l : lines)
        text.push_back(l.text);
    char mb_imm[64];
    snprintf(mb_imm, sizeof mb_imm, "mov DWORD PTR [ebp-0x40],0x%x", (unsigned)(uintptr_t)&n.mb);
    // Interpreter glue (words 0..2 into EAX, EDX, ECX), padding, header, then the entry.
    std::vector<std::string> want = {
        "mov eax,DWORD PTR [esp+0x10]", "mov edx,DWORD PTR [esp+0xc]", "mov ecx,DWORD PTR [esp+0x8]",
    };
    size_t i = 0;
    for (; i < want.size(); i++)
        EXPECT_EQ(text[i], want[i]) << i;
    while (i < text.size() && text[i] != "push ebp")
        i++;
    ASSERT_LT(i, text.size());
    std::vector<std::string> body = {
        "push ebp", "mov ebp,esp", "push ebx", "push esi", "push edi", "sub esp,0x34", mb_imm,
    };
    for (size_t k = 0; k < body.size(); k++)
        EXPECT_EQ(text[i + k], body[k]) << k;
    // The native's arguments: 4 words + env + class = 24 bytes, padded to 32; last first.
    auto at = std::find(text.begin(), text.end(), "call DWORD PTR [eax]");
    ASSERT_NE(at, text.end());
    std::vector<std::string> args = {
        "and esp,0xfffffff0",
        "sub esp,0x8",
        "push DWORD PTR [ebp+0x8]",        // the int
        "mov eax,DWORD PTR [ebp+0xc]",     // the object: its slot's address, or null
        "test eax,eax",
        "je",
        "lea eax,[ebp+0xc]",
        "push eax",
        "push DWORD PTR [ebp+0x14]",       // the long: high word, then low word below it
        "push DWORD PTR [ebp+0x10]",
        "lea eax,[ebp-0x30]",              // the class handle
        "push eax",
        "push DWORD PTR [ebp-0x34]",       // the environment
        "mov eax,DWORD PTR [ebp-0x3c]",
    };
    auto from = at - (std::ptrdiff_t)args.size();
    for (size_t k = 0; k < args.size(); k++) {
        if (args[k] == "je")
            EXPECT_EQ(from[k].rfind("je ", 0), 0u) << from[k];
        else
            EXPECT_EQ(from[k], args[k]) << k;
    }
}
