// Calls of java/lang/Math methods that become arithmetic operations, and the reflection methods
// whose call sites the inlining analysis treats specially. The Math table is built once, from
// the method blocks of the system Math class, the first time a compilation meets a resolved
// Math call; every later lookup compares method blocks.
#include <cmath>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cattr_gen.h"
#include "jit_compile.h"
#include "jit_mem.h"

extern "C" double jit_math_pow(double x, double y);

// The library's pow follows the language only when 1.0 raised to +infinity is NaN.
bool_t javaCompliantPOW = FALSE;
ClassClass *lumora_Math_class = nullptr;

namespace {

struct math_methods_info {
    MethodBlock *mb;
    uint16_t opc;
    uint16_t sub_op;
};

// One row of the table: what a Math number stands for.
struct math_row {
    const char *name;
    const char *sig;
    uint16_t opc;
    uint16_t sub_op;
};

constexpr uint16_t OPU_SIN = 25, OPU_COS = 26, OPU_ASIN = 28, OPU_ACOS = 29, OPU_ATAN = 30, OPU_EXP = 31,
                   OPU_LOG = 32, OPU_SQRT = 33, OPU_CEIL = 34, OPU_FLOOR = 35, OPU_RINT = 36, OPU_ROUND = 37;
constexpr uint16_t OPB_ATAN2 = 10, OPB_POW = 11;

// Indexed by Math number; IEEEremainder and tan are never replaced.
constexpr math_row math_rows[Np1_MI_MATH_FUNCS] = {
    {nullptr, nullptr, 0, 0},
    {"abs", "(I)I", OPC_IOP1, OPU_ABS},
    {"max", "(II)I", OPC_IOP2, OPB_MAX},
    {"min", "(II)I", OPC_IOP2, OPB_MIN},
    {"abs", "(J)J", OPC_LOP1, OPU_ABS},
    {"max", "(JJ)J", OPC_LOP2, OPB_MAX},
    {"min", "(JJ)J", OPC_LOP2, OPB_MIN},
    {"abs", "(F)F", OPC_FOP1, OPU_ABS},
    {"max", "(FF)F", OPC_FOP2, OPB_MAX},
    {"min", "(FF)F", OPC_FOP2, OPB_MIN},
    {"round", "(F)I", OPC_F2I, OPU_ROUND},
    {"abs", "(D)D", OPC_DOP1, OPU_ABS},
    {"acos", "(D)D", OPC_DOP1, OPU_ACOS},
    {"asin", "(D)D", OPC_DOP1, OPU_ASIN},
    {"atan", "(D)D", OPC_DOP1, OPU_ATAN},
    {"atan2", "(DD)D", OPC_DOP2, OPB_ATAN2},
    {"ceil", "(D)D", OPC_DOP1, OPU_CEIL},
    {"cos", "(D)D", OPC_DOP1, OPU_COS},
    {"exp", "(D)D", OPC_DOP1, OPU_EXP},
    {"floor", "(D)D", OPC_DOP1, OPU_FLOOR},
    {nullptr, nullptr, 0, 0},   // IEEEremainder (DD)D
    {"log", "(D)D", OPC_DOP1, OPU_LOG},
    {"max", "(DD)D", OPC_DOP2, OPB_MAX},
    {"min", "(DD)D", OPC_DOP2, OPB_MIN},
    {"pow", "(DD)D", OPC_DOP2, OPB_POW},
    {"rint", "(D)D", OPC_DOP1, OPU_RINT},
    {"round", "(D)J", OPC_D2L, OPU_ROUND},
    {"sin", "(D)D", OPC_DOP1, OPU_SIN},
    {"sqrt", "(D)D", OPC_DOP1, OPU_SQRT},
    {nullptr, nullptr, 0, 0},   // tan (D)D
};

math_methods_info *math_methods_s = nullptr;

bool is_math_name(const char *cb_name)
{
    return cb_name != nullptr && cb_name[0] == 'j' && std::strcmp(cb_name, "java/lang/Math") == 0;
}

// A class of the boot loader, as the compiling thread sees a shared class.
bool is_system_class(ClassClass *cb)
{
    if (cb->shared_class_id != 0 && lumora_EE != nullptr && lumora_EE() != nullptr)
        return lumora_EE()->cl_thread_local.class_mirrors[cb->shared_class_id]->mirrored_data.loader == nullptr;
    return cbLoader(cb) == nullptr;
}

// The number of the row named so, within [first, last]; pow only when it is compliant.
int32_t row_of(const char *name, const char *sig, int first, int last)
{
    for (int i = first; i <= last; i++) {
        const math_row &r = math_rows[i];
        if (r.name == nullptr || r.name[0] != name[0] || std::strcmp(r.name, name) != 0 ||
            std::strcmp(r.sig, sig) != 0)
            continue;
        if (i == MI_MATH_ID_pow_DD_D && !javaCompliantPOW)
            return 0;
        return i;
    }
    return 0;
}

// The range of numbers that a signature's first argument type selects.
bool range_of(const char *sig, int *first, int *last)
{
    if (sig == nullptr || sig[0] != '(')
        return false;
    switch (sig[1]) {
    case 'I': *first = MI_MATH_ID_abs_I_I; *last = MI_MATH_ID_min_II_I; return true;
    case 'J': *first = MI_MATH_ID_abs_J_J; *last = MI_MATH_ID_min_JJ_J; return true;
    case 'F': *first = MI_MATH_ID_abs_F_F; *last = MI_MATH_ID_round_F_I; return true;
    case 'D': *first = MI_MATH_ID_abs_D_D; *last = MI_MATH_ID_tan_D_D; return true;
    default: return false;
    }
}

} // namespace

void checkMathCompliance(void)
{
    javaCompliantPOW = std::isnan(jit_math_pow(1.0, INFINITY)) ? TRUE : FALSE;
}

math_methods_info *init_Math_method_table(ClassClass *cb)
{
    auto *table = static_cast<math_methods_info *>(jit_mem_alloc(sizeof(math_methods_info) * Np1_MI_MATH_FUNCS,
                                                                 NotFreed));
    if (table == nullptr)
        return nullptr;
    std::memset(table, 0, sizeof(math_methods_info) * Np1_MI_MATH_FUNCS);
    checkMathCompliance();
    for (int m = 0; m < cb->methods_count; m++) {
        MethodBlock *mb = &cb->methods[m];
        if (!(mb->member.access & ACC_STATIC) || mb->member.name == nullptr || mb->member.signature == nullptr)
            continue;
        int32_t i = row_of(mb->member.name, mb->member.signature, 1, Np1_MI_MATH_FUNCS - 1);
        if (i == 0 && std::strcmp(mb->member.name, "pow") == 0 && std::strcmp(mb->member.signature, "(DD)D") == 0)
            i = MI_MATH_ID_pow_DD_D;   // the entry is kept; the lookups decline it when not compliant
        if (i == 0 || table[i].mb != nullptr)
            continue;
        table[i].mb = mb;
        table[i].opc = math_rows[i].opc;
        table[i].sub_op = math_rows[i].sub_op;
    }
    return table;
}

int32_t get_Math_class_method_index_with_mb(MethodBlock *mb)
{
    ClassClass *cb = mb->member.clazz;
    if (math_methods_s == nullptr) {
        if (cb == nullptr || !is_math_name(cb->name) || !is_system_class(cb))
            return 0;
        math_methods_s = init_Math_method_table(cb);
        if (math_methods_s == nullptr)
            return 0;
        lumora_Math_class = cb;
    } else if (cb != lumora_Math_class) {
        return 0;
    }
    int first, last;
    if (!range_of(mb->member.signature, &first, &last))
        return 0;
    for (int i = first; i <= last; i++)
        if (math_methods_s[i].mb == mb) {
            if (i == MI_MATH_ID_pow_DD_D && !javaCompliantPOW)
                return 0;
            return i;
        }
    return 0;
}

int32_t get_Math_class_method_index_with_name(const char *cb_name, const char *mb_name, const char *sig)
{
    if (math_methods_s == nullptr || !is_math_name(cb_name) || mb_name == nullptr)
        return 0;
    int first, last;
    if (!range_of(sig, &first, &last))
        return 0;
    return row_of(mb_name, sig, first, last);
}

int32_t get_Math_class_method_index(MethodBlock *mb, const char *cb_name, const char *mb_name, const char *sig)
{
    if (copt("NMI_MATHCALL"))
        return 0;
    if (mb != nullptr)
        return get_Math_class_method_index_with_mb(mb);
    return get_Math_class_method_index_with_name(cb_name, mb_name, sig);
}

CattrT set_cattr_as_Math_class_method_invocation(CattrT cattr, int32_t math_index)
{
    if (math_index <= 0 || math_index >= Np1_MI_MATH_FUNCS || math_rows[math_index].name == nullptr)
        return nullptr;
    const math_row &r = math_rows[math_index];
    cattr->attr = (cattr->attr & ~0xFFu) | r.opc;
    cattr->u.h.idx1 = r.sub_op;
    cattr->q.uraquad.u1.s1.data19.pc = -1;
    return cattr;
}

// ---------------------------------------------------------------------------------------
// Reflection methods

namespace {

MethodBlock *newInstance_cache, *newInstance1_cache, *forName_cache, *forName0_cache;

// The first method of java/lang/Class with the given name (and, when args_size is not negative,
// that many argument words), remembered once found.
MethodBlock *method_of_class_Class(const char *name, MethodBlock **cache, int args_size = -1)
{
    if (*cache == nullptr && lumora_classJavaLangClass != nullptr && *lumora_classJavaLangClass != nullptr) {
        ClassClass *cb = *lumora_classJavaLangClass;
        for (int i = 0; i < cb->methods_count; i++)
            if (std::strcmp(cb->methods[i].member.name, name) == 0 &&
                (args_size < 0 || cb->methods[i].args_size == args_size)) {
                *cache = &cb->methods[i];
                break;
            }
    }
    return *cache;
}

} // namespace

bool_t is_newInstance(MethodBlock *mb)
{
    return mb != nullptr && mb == method_of_class_Class("newInstance", &newInstance_cache);
}

bool_t is_forName(MethodBlock *mb)
{
    return mb != nullptr && mb == method_of_class_Class("forName", &forName_cache);
}

// The longer forms take the original arguments and two more words (a flag or the calling class,
// and the class loader): a method of that name with another argument count is not one of them,
// and calling it would leave the stack unbalanced.
constexpr int LONGER_FORM_ARGS = 3;

MethodBlock *get_newInstance1(void)
{
    return method_of_class_Class("newInstance1", &newInstance1_cache, LONGER_FORM_ARGS);
}

MethodBlock *get_forName0(void)
{
    return method_of_class_Class("forName0", &forName0_cache, LONGER_FORM_ARGS);
}

bool_t is_getCallerClassLoader_method(MethodBlock *mb)
{
    if (mb == nullptr || mb->member.clazz == nullptr || std::strcmp(mb->member.name, "getCallerClassLoader") != 0)
        return FALSE;
    ClassClass *cb = mb->member.clazz;
    return std::strcmp(cb->name, "java/lang/ClassLoader") == 0 && is_system_class(cb);
}
