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
#include "jit_runtime.h"
#include "lumora_services.h"

#define RT_HIDDEN extern "C" __attribute__((visibility("hidden")))

extern void (*lumora_monitorFlatExitForJIT)(ExecEnv *ee, HObject *o);
extern void (*lumora_ExecuteStaticInitializers)(ClassClass *cb);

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
}

// ---------------------------------------------------------------------------------------
// C parts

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

// Released in line with the contention bit set: the virtual machine wakes the waiters.
RT_HIDDEN void jit_rt_sync_exit_contended(HObject *o)
{
    ExecEnv *ee = lumora_EE();
    if (lumora_monitorFlatExitForJIT != nullptr)
        lumora_monitorFlatExitForJIT(ee, o);
}

// The site of a static-initializer check: `call rel32` to its stub and one filler byte. Once
// the class is initialized the site becomes lea eax,[eax+0] (8D 80 00 00 00 00), written so
// that a thread running into it meanwhile spins on EB FE until the opcode is in place, and
// the stub returns behind it.
RT_HIDDEN void jit_rt_execute_clinit(ClassClass *cb, uint8_t **site_return)
{
    ExecEnv *ee = lumora_EE();
    if (!(cb->mirrored_data.mirrored_state & MIRRORED_INITIALIZED)) {
        lumora_ExecuteStaticInitializers(cb);
        if (ee->exceptionKind != 0)
            jit_throw_pending();
    }
    uint8_t *site = *site_return - 5;
    if (site[0] == 0xE8) {
        static const uint8_t spin[2] = {0xEB, 0xFE};
        uint16_t s16, lea16;
        memcpy(&s16, spin, 2);
        __atomic_store_n(reinterpret_cast<uint16_t *>(site), s16, __ATOMIC_SEQ_CST);
        memset(site + 2, 0, 4);
        static const uint8_t lea[2] = {0x8D, 0x80};
        memcpy(&lea16, lea, 2);
        __atomic_store_n(reinterpret_cast<uint16_t *>(site), lea16, __ATOMIC_SEQ_CST);
    }
    *site_return = site + 6;
}

// The method an interface call reaches on this receiver (as the interpreter finds it).
static std::string java_name(const char *internal)
{
    std::string n = internal;
    for (char &c : n)
        if (c == '/')
            c = '.';
    return n;
}

RT_HIDDEN MethodBlock *jit_rt_interface_target(HObject *o, MethodBlock *m)
{
    ExecEnv *ee = lumora_EE();
    if (o == nullptr)
        jit_throw_exception(EXCEPTION_NULL_POINTER, 0);
    ClassClass *oc = o->methods->classdescriptor;
    ClassClass *ic = m->member.clazz;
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
            lumora_SignalError(ee, "java/lang/IncompatibleClassChangeError", text.c_str());
            jit_throw_pending();
        }
    }
    if (target == nullptr) {
        std::string text = "Receiver class " + java_name(oc->name) +
                            " does not define or inherit an implementation of the resolved method '" +
                            m->member.name + m->member.signature + "' of interface " + java_name(ic->name) + ".";
        lumora_SignalError(ee, "java/lang/AbstractMethodError", text.c_str());
        jit_throw_pending();
    }
    return target;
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
        decode_table[196] = addr(__execute_clinit);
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
