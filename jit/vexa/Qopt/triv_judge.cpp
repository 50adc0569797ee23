// Recognition of trivial methods: once per class, when the compiler sets up its methods, each
// method's bytecode is matched against fixed shapes (empty, constant or argument returned, static
// and instance getters and setters, a call passed on) and the shape's kind is kept in bits 4-7
// of the method's CompiledCodeFlags. Whether a call of such a method can be expanded now is
// asked at each use, since it depends on constant-pool entries the virtual machine resolves later.
#include <cstring>

#include "jit_bytecode.h"
#include "jit_compile.h"

namespace {

constexpr uint32_t KIND_SHIFT = 4;
constexpr uint32_t TRIV_MAX_LENGTH = 10;

constexpr uint32_t TRIV_NULL_METHOD = 1 << KIND_SHIFT, TRIV_RETURN2 = 2 << KIND_SHIFT,
                   TRIV_RETURN3 = 3 << KIND_SHIFT, TRIV_GETXSTATIC = 4 << KIND_SHIFT,
                   TRIV_PUTXSTATIC = 5 << KIND_SHIFT, TRIV_GETAFIELD = 6 << KIND_SHIFT,
                   TRIV_PUTAFIELD = 7 << KIND_SHIFT, TRIV_PASSTHRU = 9 << KIND_SHIFT,
                   TRIV_PASSTHRUX = 10 << KIND_SHIFT;

// The pattern tables: code words (bytes little-endian, byte 0 lowest) masked and compared.
constexpr uint32_t code_mask_one = 0xFF, code_mask_two = 0xFFFF, code_mask_three = 0xFF00FF,
                   code_mask_four_getXstatic = 0xFF0000FF;
constexpr uint32_t code_mask_five_getAfield[2] = {0xFFFF, 0xFF};
constexpr uint32_t code_mask_five_putXstatic[2] = {0xFFFF, 0xFF};
constexpr uint32_t code_mask_five_passthru[2] = {0xFFFE, 0xFF};
constexpr uint32_t code_mask_six_putAfield[2] = {0xFFFFFF, 0xFF00};
constexpr uint32_t code_mask_six_passthruX[2] = {0xFFFFFF, 0xFF00};

constexpr uint32_t code_cand_one[] = {0xB1};
constexpr uint32_t code_cand_two[] = {0xAC03, 0xAC04, 0xB001, 0xB02B, 0xB02A, 0xAC05};
constexpr uint32_t code_cand_three[] = {0xB00012, 0xAE0012, 0xAC0012};
constexpr uint32_t code_cand_four_getXstatic[] = {0xAC0000B2, 0xB00000B2, 0xAD0000B2, 0xAE0000B2, 0xAF0000B2};
constexpr uint32_t code_cand_five_getAfield_first[] = {0xB42A};
constexpr uint32_t code_cand_five_getAfield_second[] = {0xAC, 0xB0, 0xAE, 0xAF, 0xAD};
constexpr uint32_t code_cand_five_putXstatic_first[] = {0xB32A, 0xB303, 0xB304, 0xB31A,
                                                         0xB31E, 0xB322, 0xB326, 0xB301};
constexpr uint32_t code_cand_five_putXstatic_second[] = {0xB1};
constexpr uint32_t code_cand_five_passthru_special_first[] = {0xB72A, 0xB72B};
constexpr uint32_t code_cand_five_passthru_virtual_first[] = {0xB62A, 0xB62B};
constexpr uint32_t code_cand_five_passthru_static_first[] = {0xB82A, 0xB82B};
constexpr uint32_t code_cand_five_passthru_second[] = {0xB1, 0xB0};
constexpr uint32_t code_cand_six_putAfield_first[] = {0xB51B2A, 0xB52B2A, 0xB5012A, 0xB5042A,
                                                       0xB5032A, 0xB51F2A, 0xB5232A, 0xB5272A};
constexpr uint32_t code_cand_six_putAfield_second[] = {0xB100};
constexpr uint32_t code_cand_six_passthruX_aload_1[] = {0xB72B2A, 0xB62B2A, 0xB82B2A};
constexpr uint32_t code_cand_six_passthruX_iload_1[] = {0xB71B2A, 0xB61B2A, 0xB81B2A};
constexpr uint32_t code_cand_six_passthruX_aconst_null[] = {0xB7012A, 0xB6012A, 0xB8012A};
constexpr uint32_t code_cand_six_passthruX_iconst_0[] = {0xB7032A, 0xB6032A, 0xB8032A};
constexpr uint32_t code_cand_six_passthruX_iconst_1[] = {0xB7042A, 0xB6042A, 0xB8042A};
constexpr uint32_t code_cand_six_passthruX_lload_1[] = {0xB71F2A, 0xB61F2A, 0xB81F2A};
constexpr uint32_t code_cand_six_passthruX_fload_1[] = {0xB7232A, 0xB6232A, 0xB8232A};
constexpr uint32_t code_cand_six_passthruX_dload_1[] = {0xB7272A, 0xB6272A, 0xB8272A};
constexpr uint32_t code_cand_six_passthruX_second[] = {0xB100, 0xB000};

enum : unsigned char {
    J_ACONST_NULL = 0x01, J_ICONST_0 = 0x03, J_ICONST_1 = 0x04, J_ILOAD_1 = 0x1B, J_LLOAD_1 = 0x1F,
    J_FLOAD_1 = 0x23, J_DLOAD_1 = 0x27, J_ALOAD_1 = 0x2B, J_PUTSTATIC = 179, J_GETFIELD = 180, J_PUTFIELD = 181,
    J_INVOKEVIRTUAL = 182, J_INVOKESPECIAL = 183, J_INVOKESTATIC = 184,
};

template <size_t N>
bool in_set(uint32_t w, uint32_t mask, const uint32_t (&set)[N])
{
    for (uint32_t c : set)
        if ((w & mask) == c)
            return true;
    return false;
}

// The code words: words[0] bytes 0-3, words[1] bytes 4-7 (zero beyond the code's end).
typedef uint32_t code_words[2];

uint32_t byte_of(const code_words w, int i)
{
    return (w[i / 4] >> (8 * (i % 4))) & 0xFFu;
}

int triv_for_passthru(const code_words w)
{
    switch (byte_of(w, 1)) {
    case J_INVOKESPECIAL:
        return in_set(w[0], code_mask_five_passthru[0], code_cand_five_passthru_special_first) &&
               in_set(w[1], code_mask_five_passthru[1], code_cand_five_passthru_second);
    case J_INVOKEVIRTUAL:
        return in_set(w[0], code_mask_five_passthru[0], code_cand_five_passthru_virtual_first) &&
               in_set(w[1], code_mask_five_passthru[1], code_cand_five_passthru_second);
    case J_INVOKESTATIC:
        return in_set(w[0], code_mask_five_passthru[0], code_cand_five_passthru_static_first) &&
               in_set(w[1], code_mask_five_passthru[1], code_cand_five_passthru_second);
    default:
        return -1;
    }
}

int triv_for_getAfield(const code_words w)
{
    return in_set(w[0], code_mask_five_getAfield[0], code_cand_five_getAfield_first) &&
           in_set(w[1], code_mask_five_getAfield[1], code_cand_five_getAfield_second);
}

int triv_for_putXstatic(const code_words w)
{
    return in_set(w[0], code_mask_five_putXstatic[0], code_cand_five_putXstatic_first) &&
           in_set(w[1], code_mask_five_putXstatic[1], code_cand_five_putXstatic_second);
}

int triv_for_putAfield(const code_words w)
{
    return in_set(w[0], code_mask_six_putAfield[0], code_cand_six_putAfield_first) &&
           in_set(w[1], code_mask_six_putAfield[1], code_cand_six_putAfield_second);
}

int triv_for_passthruX(const code_words w)
{
    bool first;
    switch (byte_of(w, 1)) {
    case J_ALOAD_1: first = in_set(w[0], code_mask_six_passthruX[0], code_cand_six_passthruX_aload_1); break;
    case J_ILOAD_1: first = in_set(w[0], code_mask_six_passthruX[0], code_cand_six_passthruX_iload_1); break;
    case J_ACONST_NULL:
        first = in_set(w[0], code_mask_six_passthruX[0], code_cand_six_passthruX_aconst_null);
        break;
    case J_ICONST_0: first = in_set(w[0], code_mask_six_passthruX[0], code_cand_six_passthruX_iconst_0); break;
    case J_ICONST_1: first = in_set(w[0], code_mask_six_passthruX[0], code_cand_six_passthruX_iconst_1); break;
    case J_LLOAD_1: first = in_set(w[0], code_mask_six_passthruX[0], code_cand_six_passthruX_lload_1); break;
    case J_FLOAD_1: first = in_set(w[0], code_mask_six_passthruX[0], code_cand_six_passthruX_fload_1); break;
    case J_DLOAD_1: first = in_set(w[0], code_mask_six_passthruX[0], code_cand_six_passthruX_dload_1); break;
    default: return -1;
    }
    return first && in_set(w[1], code_mask_six_passthruX[1], code_cand_six_passthruX_second);
}

uint32_t trivCmpZeroByte(const code_words) { return TRIV_NULL_METHOD; }

uint32_t trivCmpOneByte(const code_words w)
{
    return in_set(w[0], code_mask_one, code_cand_one) ? TRIV_NULL_METHOD : 0;
}

uint32_t trivCmpTwoByte(const code_words w)
{
    return in_set(w[0], code_mask_two, code_cand_two) ? TRIV_RETURN2 : 0;
}

uint32_t trivCmpThreeByte(const code_words w)
{
    return in_set(w[0], code_mask_three, code_cand_three) ? TRIV_RETURN3 : 0;
}

uint32_t trivCmpFourByte(const code_words w)
{
    return in_set(w[0], code_mask_four_getXstatic, code_cand_four_getXstatic) ? TRIV_GETXSTATIC : 0;
}

uint32_t trivCmpFiveByte(const code_words w)
{
    if (triv_for_passthru(w) == 1)
        return TRIV_PASSTHRU;
    if (triv_for_getAfield(w) == 1)
        return TRIV_GETAFIELD;
    if (triv_for_putXstatic(w) == 1)
        return TRIV_PUTXSTATIC;
    return 0;
}

uint32_t trivCmpSixByte(const code_words w)
{
    if (triv_for_putAfield(w) == 1)
        return TRIV_PUTAFIELD;
    if (triv_for_passthruX(w) == 1)
        return TRIV_PASSTHRUX;
    return 0;
}

uint32_t trivCmpSevenByte(const code_words) { return 0; }
uint32_t trivCmpEightByte(const code_words) { return 0; }
uint32_t trivCmpNineByte(const code_words) { return 0; }

uint32_t (*const triv_func[TRIV_MAX_LENGTH])(const code_words) = {
    trivCmpZeroByte, trivCmpOneByte,   trivCmpTwoByte,   trivCmpThreeByte, trivCmpFourByte,
    trivCmpFiveByte, trivCmpSixByte, trivCmpSevenByte, trivCmpEightByte, trivCmpNineByte,
};

// A final field is stored only by its own class. A trivial setter's body is written without the
// narrowing a put into a boolean, byte, char or short field takes: such a setter is inlined as an
// ordinary body.
bool store_allowed(MethodBlock *mb, FieldBlock *fb)
{
    if (is_narrow_int_type(fb->signature[0]))
        return false;
    return !(fb->access & ACC_FINAL) || fb->clazz == mb->member.clazz;
}

// The four bytes from `at` in one load, the first byte most significant.
uint32_t instruction_word(const unsigned char *at)
{
    uint32_t w;
    std::memcpy(&w, at, sizeof w);
    return __builtin_bswap32(w);
}

// The field index of a getfield or putfield at `at`, in any of the forms the virtual machine
// rewrites it into: the wide forms keep the two-byte index, the one-byte quick forms hold it in
// their second operand byte.
uint32_t field_index_at(const unsigned char *at, unsigned char plain, unsigned char quick_w)
{
    uint32_t w = instruction_word(at);
    uint32_t op = w >> 24;
    if (op == plain || op == quick_w)
        return (w >> 8) & 0xFFFFu;
    return (w >> 8) & 0xFFu;
}

} // namespace

uint32_t trivMatchingTrivialInvokers(ClassClass *cb, MethodBlock *mb)
{
    (void)cb;
    uint32_t length = mb->code_length;
    if (length >= TRIV_MAX_LENGTH)
        return 0;
    if (mb->code == nullptr && length != 0)
        return 0;
    if (mb->exception_table_length != 0)
        return 0;
    code_words w = {0, 0};
    if (length > 0)
        std::memcpy(w, mb->code, length < sizeof w ? length : sizeof w);
    return triv_func[length](w);
}

void trivJudgeTrivialInvokers(ClassClass *cb)
{
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        uint32_t &flags = mb->xe.jit_data.CompiledCodeFlags;
        flags &= ~CCF_TRIVIAL_KIND_MASK;
        if (mb->member.access & (ACC_NATIVE | ACC_ABSTRACT))
            continue;
        uint32_t kind = trivMatchingTrivialInvokers(cb, mb);
        if (mb->code_length < TRIV_MAX_LENGTH)
            flags |= kind & CCF_TRIVIAL_KIND_MASK;
    }
}

bool_t trivResolveReturn3Byte(MethodBlock *mb)
{
    ClassClass *cb = mb->member.clazz;
    uint32_t index = mb->code[1];
    if (cb->constantpool == nullptr || index == 0 || index >= cb->constantpool_count)
        return FALSE;
    unsigned char type = CONSTANT_POOL_TYPE_TABLE(cb->constantpool)[index];
    switch (type & CONSTANT_POOL_ENTRY_TYPEMASK) {
    case CONSTANT_Integer:
    case CONSTANT_Float: return TRUE;
    case CONSTANT_String: return (type & CONSTANT_POOL_ENTRY_RESOLVED) ? TRUE : FALSE;
    default: return FALSE;
    }
}

bool_t trivResolveGetXStatic(MethodBlock *mb)
{
    FieldBlock *fb = resolved_field_of(mb, ((uint32_t)mb->code[1] << 8) | mb->code[2]);
    return fb != nullptr && (fb->access & ACC_STATIC);
}

bool_t trivResolvePutXStatic(MethodBlock *mb)
{
    FieldBlock *fb = resolved_field_of(mb, ((uint32_t)mb->code[2] << 8) | mb->code[3]);
    return fb != nullptr && (fb->access & ACC_STATIC) && store_allowed(mb, fb);
}

bool_t trivResolveGetAField(MethodBlock *mb)
{
    FieldBlock *fb = resolved_field_of(mb, field_index_at(mb->code + 1, J_GETFIELD, opc_getfield_quick_w));
    return fb != nullptr && !(fb->access & ACC_STATIC);
}

bool_t trivResolvePutAField(MethodBlock *mb)
{
    FieldBlock *fb = resolved_field_of(mb, field_index_at(mb->code + 2, J_PUTFIELD, opc_putfield_quick_w));
    return fb != nullptr && !(fb->access & ACC_STATIC) && store_allowed(mb, fb);
}

bool_t trivJudgeSetFlag(MethodBlock *mb)
{
    if (mb == nullptr)
        return FALSE;
    uint32_t kind = (mb->xe.jit_data.CompiledCodeFlags & CCF_TRIVIAL_KIND_MASK) >> KIND_SHIFT;
    // The checks read the code of the kind's shape: a method block whose code is shorter (a
    // kind set by hand) has nothing to check.
    static const uint32_t shape_length[] = {0, 0, 0, 3, 4, 5, 5, 6, 5};
    if (kind >= 3 && kind <= 8 && (mb->code == nullptr || mb->code_length < shape_length[kind]))
        return FALSE;
    switch (kind) {
    case 1:
    case 2: return TRUE;
    case 3: return trivResolveReturn3Byte(mb);
    case 4: return trivResolveGetXStatic(mb);
    case 5: return trivResolvePutXStatic(mb);
    case 6:
    case 8: return trivResolveGetAField(mb);
    case 7: return trivResolvePutAField(mb);
    default: return FALSE;
    }
}
