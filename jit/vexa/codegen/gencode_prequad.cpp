// Prequad lowering (dup2copy): rewrites every block of the method being compiled from stack form
// into prequad form, after the operand stack of every block has been traced into int and fp
// stack registers. Shuffles become register moves, invocations get argument copies and their
// checks, field and array accesses explicit checks, divisions are split, returns get the
// monitor exit and profiler hook, the entry block receives the arguments, and small allocations
// may be split from their zeroing.
#include "jit_prequad.h"

#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_options.h"
#include "jit_frontend.h"
#include "jit_quad.h"
#include "jit_stack.h"

typedef unsigned int uintfast_t;

#define maxstack_result(minfo) ((minfo)->maxstack)
#define nsync_minfo(minfo) ((minfo)->n_syncpairs)
#define n_sf_supplement_info_minfo(minfo) ((minfo)->n_sf_supplement_info)
// A stack-register number about to be stored into a 16-bit operand field.
#define ASSERT_REG16(e) assert((uintfast_t)(e) <= 0xFFFF)
#define ASSERT_BYTE(e) assert((uintfast_t)(e) <= 0xFF)

namespace pq {
// Invoke kinds (attr bits 16-19 of an invocation).
constexpr unsigned kInvokeStatic = 1, kInvokeStaticQuick = 2, kInvokeNonvirtual = 3, kInvokeOther = 12;
// Sub-operation 5 of OPC_OTHER: no operation.
constexpr uint32_t kNopSubop = 0x00050000u;
// Guard kinds of OPC_ACMP1.
constexpr unsigned kAcmpCheckMb = 1, kAcmpCheckClass = 2;
constexpr uint32_t kBaseTested = 0x800000u, kIndexTested = 0x1000000u, kTypeTested = 0x2000000u;
constexpr uint32_t kTrivialInline = 0x1000000u;
constexpr uint16_t kSepInit = 0x100u;
constexpr uint16_t kStringMethod = 0x4u;
constexpr uint32_t kMethodAttribSync = 0x20000000u;
}  // namespace pq

// The code-attribute pool (process-wide; a lowering runs only under the global compile lock).
static codeattribute *pool;
static codeattribute *currentPool;
static codeattribute *poolTop;
static int poolSize;
static const char *out_of_memory_message = "*** not enough memory\n";

CattrT alloc_codeattr(MinfoT *minfo, int n)
{
    if (n > 0) {
        if ((uintptr_t)poolTop < (uintptr_t)(currentPool + n)) {
            auto *chunk = static_cast<codeattribute *>(
                jit_wmem_alloc(FALSE, minfo->wsid, (size_t)poolSize * sizeof(codeattribute)));
            pool = currentPool = chunk;
            poolTop = chunk + (poolSize - 1);
        }
        CattrT r = currentPool;
        currentPool += n;
        return r;
    }
    if (n == 0) {
        currentPool = poolTop = pool = nullptr;
        return nullptr;
    }
    poolSize = -n;
    auto *chunk = static_cast<codeattribute *>(jit_wmem_alloc(FALSE, minfo->wsid, 8000));
    pool = currentPool = chunk;
    poolTop = chunk + (poolSize - 1);
    return nullptr;
}

namespace {

inline int16_t &int_in_reg(CattrT ca) { return ca->q.uraquad.d6.d6s.int_in_reg; }
inline int16_t &int_out_reg(CattrT ca) { return ca->q.uraquad.d6.d6s.int_out_reg; }
inline int16_t &fp_in_reg(CattrT ca) { return ca->q.uraquad.u1.s1.d13.d13s.fp_in_reg; }
inline int16_t &fp_out_reg(CattrT ca) { return ca->q.uraquad.u1.s1.d13.d13s.fp_out_reg; }
inline void set_opc(CattrT ca, unsigned opc) { ca->attr = (ca->attr & ~0xFFu) | (opc & 0xFFu); }
inline void set_subop(CattrT ca, unsigned sub) { ca->attr = (ca->attr & ~0xF0000u) | ((sub & 0xFu) << 16); }

// One record copied from `src`, stored at the output position (which does not move).
CattrT emit_lowered_cattr(MinfoT *minfo, CattrT src, CattrT *pos)
{
    CattrT r = alloc_codeattr(minfo, 1);
    memcpy(r, src, sizeof(codeattribute));
    *pos = r;
    return r;
}

// Makes room in the block's output array for what has been written, k more entries and one
// per input attribute not yet consumed. TRUE (after the message) when no memory.
bool_t reserve_margin(MinfoT *minfo, Margin_struct *m, CattrT **p_dest, uintptr_t k)
{
    if (m->first_time == 0) {
        uintptr_t calc = (uintptr_t)(*p_dest - m->new_cattr) + k + m->original_ncode - *m->cattr_count;
        if (calc <= m->new_ncode)
            return FALSE;
    }
    uintptr_t x_new_ncode = m->new_ncode + k + (m->first_time == 1 ? m->new_ncode : 0);
    auto *really_new_cattr = static_cast<CattrT *>(jit_wmem_alloc(FALSE, minfo->wsid, x_new_ncode * sizeof(CattrT)));
    if (really_new_cattr == nullptr) {
        fputs(out_of_memory_message, stderr);
        return TRUE;
    }
    uintptr_t written = (uintptr_t)(*p_dest - m->new_cattr);
    for (uintptr_t i = 0; i < written; i++)
        really_new_cattr[i] = m->new_cattr[i];
    really_new_cattr[written] = **p_dest;
    *p_dest = really_new_cattr + written;
    m->new_cattr = really_new_cattr;
    m->new_ncode = x_new_ncode;
    m->first_time = 0;
    return FALSE;
}

// Covers scratch int stack register r in the block's and the method's counts.
void raise_max_int_stack(MinfoT *minfo, BBattrT *bbattr, int r)
{
    int count = bbattr->max_int_stack_index;
    if (count > r)
        return;
    int old_count = count;
    bbattr->max_int_stack_index = (int16_t)(r + 1);
    int new_count = bbattr->max_int_stack_index;
    if ((int)minfo->maxstack < new_count)
        minfo->maxstack = jit_stack_depth(minfo, (uint32_t)(minfo->maxstack + (new_count - old_count)), "a lowered instruction");
    assert(maxstack_result(minfo) >= bbattr->max_int_stack_index);
}

}  // namespace

// The class-initialised test through the current thread's mirror of a shared class.
bool_t class_initialized(ClassClass *cb)
{
    ClassClass *m = cb;
    if (cb->shared_class_id != 0)
        m = lumora_EE()->cl_thread_local.class_mirrors[cb->shared_class_id];
    return (m->mirrored_data.mirrored_state & MIRRORED_INITIALIZED) != 0;
}

namespace {

// ---------------------------------------------------------------------------------------
// Shuffle tables, generated once from the move rule and its named exceptions

enum class Wide { DupX2, Dup2X1, Dup2X2 };

struct SlotValue {
    uint8_t kind;  // 1 int, 2 float, 3 long, 4 double, 5 reference
};

constexpr bool on_int_stack(uint8_t kind) { return kind == 1 || kind == 3 || kind == 5; }
constexpr int int_words(uint8_t kind) { return kind == 3 ? 2 : (kind == 1 || kind == 5) ? 1 : 0; }
constexpr uint8_t move_opc(uint8_t kind)
{
    return kind == 1 ? OPC_IMOVE : kind == 2 ? OPC_FMOVE : kind == 3 ? OPC_LMOVE : kind == 4 ? OPC_DMOVE : OPC_AMOVE;
}

struct ValueList {
    SlotValue v[2];
    int n;
};

constexpr ValueList values_of(uint8_t byte)
{
    if (byte == 0x33)
        return {{{3}, {0}}, 1};
    if (byte == 0x44)
        return {{{4}, {0}}, 1};
    if (byte >> 4)
        return {{{uint8_t(byte >> 4)}, {uint8_t(byte & 15)}}, 2};
    return {{{uint8_t(byte & 15)}, {0}}, 1};
}

struct Placed {
    uint8_t kind;
    bool top;   // in the top part (else the part below)
    int reg;    // register relative to int_in or fp_in (the lower register of a long)
};

struct CaseBuilder {
    shuffle_case c{};
    constexpr void add(uint8_t opc, int8_t db, int do_, int8_t sb, int so)
    {
        c.moves[c.n_moves++] = {opc, db, int8_t(do_), sb, int8_t(so)};
    }
    // A long moved by one register between overlapping pairs: two word moves, the word whose
    // source is about to be overwritten first, so that no word is lost whatever the later
    // phases make of a long move.
    constexpr void add_value_move(uint8_t kind, int8_t base, int dst, int src)
    {
        if (kind == 3 && (dst - src == 1 || src - dst == 1)) {
            if (dst > src) {
                add(OPC_IMOVE, base, dst + 1, base, src + 1);
                add(OPC_IMOVE, base, dst, base, src);
            } else {
                add(OPC_IMOVE, base, dst, base, src);
                add(OPC_IMOVE, base, dst + 1, base, src + 1);
            }
            return;
        }
        add(move_opc(kind), base, dst, base, src);
    }
};

constexpr shuffle_case make_case(Wide which, uint32_t word)
{
    ValueList below = values_of(uint8_t(word >> 24));
    ValueList top = values_of(uint8_t(word >> 16));
    Placed p[4]{};
    int np = 0;
    for (int i = 0; i < below.n; i++)
        p[np++] = {below.v[i].kind, false, 0};
    for (int i = 0; i < top.n; i++)
        p[np++] = {top.v[i].kind, true, 0};
    // registers from the top of each stack down
    int io = 0, fo = 0;
    for (int i = np - 1; i >= 0; i--) {
        if (on_int_stack(p[i].kind)) {
            p[i].reg = io - int_words(p[i].kind) + 1;
            io -= int_words(p[i].kind);
        } else {
            p[i].reg = fo;
            fo -= 1;
        }
    }
    bool t_int = false, t_fp = false, u_int = false;
    for (int i = 0; i < np; i++) {
        if (p[i].top && on_int_stack(p[i].kind))
            t_int = true;
        if (p[i].top && !on_int_stack(p[i].kind))
            t_fp = true;
        if (!p[i].top && on_int_stack(p[i].kind))
            u_int = true;
    }
    // the named exceptions to the step orders
    uint32_t hi = word >> 16;
    bool shift_deeper_first =
        which == Wide::Dup2X2 && (hi == 0x1133 || hi == 0x1533 || hi == 0x5133 || hi == 0x5533);
    bool copy_down_top_first = which == Wide::Dup2X2 && hi == 0x2222;
    bool above_is_int_out = which == Wide::DupX2 && (word >> 28) != 0 && ((word >> 24) & 15) != 0 &&
                            on_int_stack(uint8_t(word >> 28)) && on_int_stack(uint8_t((word >> 24) & 15)) &&
                            (word >> 24) != 0x33 && on_int_stack(uint8_t((word >> 16) & 15));

    CaseBuilder b;
    b.c.word = word;
    int order[2] = {0, 1};  // 0 int stack, 1 fp stack
    if (!u_int) {
        order[0] = 1;
        order[1] = 0;
    }
    for (int oi = 0; oi < 2; oi++) {
        bool fp = order[oi] == 1;
        if (fp ? !t_fp : !t_int)
            continue;
        int8_t base = fp ? SHUF_FP_IN : SHUF_INT_IN;
        int t = 0, u = 0;
        for (int i = 0; i < np; i++) {
            if (on_int_stack(p[i].kind) == fp)
                continue;
            int w = fp ? 1 : int_words(p[i].kind);
            (p[i].top ? t : u) += w;
        }
        // copy-up: the values of the top part, topmost first
        for (int i = np - 1; i >= 0; i--)
            if (p[i].top && on_int_stack(p[i].kind) != fp) {
                if (above_is_int_out)
                    b.add(move_opc(p[i].kind), SHUF_INT_OUT, p[i].reg + t - 1, base, p[i].reg);
                else
                    b.add_value_move(p[i].kind, base, p[i].reg + t, p[i].reg);
            }
        if (u == 0)
            continue;
        // shift: the values of the part below
        if (shift_deeper_first) {
            for (int i = 0; i < np; i++)
                if (!p[i].top && on_int_stack(p[i].kind) != fp)
                    b.add_value_move(p[i].kind, base, p[i].reg + t, p[i].reg);
        } else {
            for (int i = np - 1; i >= 0; i--)
                if (!p[i].top && on_int_stack(p[i].kind) != fp)
                    b.add_value_move(p[i].kind, base, p[i].reg + t, p[i].reg);
        }
        // copy-down: the copies of the top part to the bottom
        auto down = [&](int i) {
            if (above_is_int_out)
                b.add(move_opc(p[i].kind), base, p[i].reg - u, SHUF_INT_OUT, p[i].reg + t - 1);
            else
                b.add_value_move(p[i].kind, base, p[i].reg - u, p[i].reg + t);
        };
        if (copy_down_top_first) {
            for (int i = np - 1; i >= 0; i--)
                if (p[i].top && on_int_stack(p[i].kind) != fp)
                    down(i);
        } else {
            for (int i = 0; i < np; i++)
                if (p[i].top && on_int_stack(p[i].kind) != fp)
                    down(i);
        }
    }
    return b.c;
}

constexpr uint32_t dup_x2_words[] = {
    0x22010201, 0x22050201, 0x12010102, 0x12050102, 0x52010102, 0x52050102, 0x44010101, 0x44050101, 0x33010003,
    0x33050003, 0x21010102, 0x25010102, 0x21050102, 0x25050102, 0x11010003, 0x11050003, 0x15010003, 0x15050003,
    0x51010003, 0x51050003, 0x55010003, 0x55050003, 0x22020300, 0x12020201, 0x52020201, 0x44020200, 0x33020102,
    0x21020201, 0x25020201, 0x11020102, 0x15020102, 0x51020102, 0x55020102};

constexpr uint32_t dup2_x1_words[] = {
    0x01330003, 0x05330003, 0x02330102, 0x01440101, 0x05440101, 0x02440200, 0x01120102, 0x01520102, 0x05120102,
    0x05520102, 0x02120201, 0x02520201, 0x01220201, 0x05220201, 0x02220300, 0x01110003, 0x01150003, 0x01510003,
    0x01550003, 0x05110003, 0x05150003, 0x05510003, 0x05550003, 0x02110102, 0x02150102, 0x02510102, 0x02550102,
    0x01210102, 0x01250102, 0x05210102, 0x05250102, 0x02210201, 0x02250201};

constexpr uint32_t dup2_x2_words[] = {
    0x44110102, 0x44120201, 0x44150102, 0x44210201, 0x44220300, 0x44250201, 0x44330102, 0x44440200, 0x44510102,
    0x44520201, 0x44550102, 0x33110004, 0x33120103, 0x33150004, 0x33210103, 0x33220202, 0x33250103, 0x33330004,
    0x33440102, 0x33510004, 0x33520103, 0x33550004, 0x22110202, 0x22120301, 0x22150202, 0x22210301, 0x22220400,
    0x22250301, 0x22330202, 0x22440300, 0x22510202, 0x22520301, 0x22550202, 0x12110103, 0x12120202, 0x12150103,
    0x12210202, 0x12220301, 0x12250202, 0x12330103, 0x12440201, 0x12510103, 0x12520202, 0x12550103, 0x21110103,
    0x21120202, 0x21150103, 0x21210202, 0x21220301, 0x21250202, 0x21330103, 0x21440201, 0x21510103, 0x21520202,
    0x21550103, 0x52110103, 0x52120202, 0x52150103, 0x52210202, 0x52220301, 0x52250202, 0x52330103, 0x52440201,
    0x52510103, 0x52520202, 0x52550103, 0x25110103, 0x25120202, 0x25150103, 0x25210202, 0x25220301, 0x25250202,
    0x25330103, 0x25440201, 0x25510103, 0x25520202, 0x25550103, 0x11110004, 0x11120103, 0x11150004, 0x11210103,
    0x11220202, 0x11250103, 0x11330004, 0x11440102, 0x11510004, 0x11520103, 0x11550004, 0x15110004, 0x15120103,
    0x15150004, 0x15210103, 0x15220202, 0x15250103, 0x15330004, 0x15440102, 0x15510004, 0x15520103, 0x15550004,
    0x51110004, 0x51120103, 0x51150004, 0x51210103, 0x51220202, 0x51250103, 0x51330004, 0x51440102, 0x51510004,
    0x51520103, 0x51550004, 0x55110004, 0x55120103, 0x55150004, 0x55210103, 0x55220202, 0x55250103, 0x55330004,
    0x55440102, 0x55510004, 0x55520103, 0x55550004};

template <size_t N>
constexpr std::array<shuffle_case, N> make_table(Wide which, const uint32_t (&words)[N])
{
    std::array<shuffle_case, N> t{};
    for (size_t i = 0; i < N; i++)
        t[i] = make_case(which, words[i]);
    return t;
}

constexpr auto dup_x2_table = make_table(Wide::DupX2, dup_x2_words);
constexpr auto dup2_x1_table = make_table(Wide::Dup2X1, dup2_x1_words);
constexpr auto dup2_x2_table = make_table(Wide::Dup2X2, dup2_x2_words);

template <size_t N>
constexpr int count_moves(const std::array<shuffle_case, N> &t, int n)
{
    int k = 0;
    for (const auto &c : t)
        k += c.n_moves == n;
    return k;
}
// The DUP2_X2 words by number of moves (four of the four-move words carry a split long move).
static_assert(count_moves(dup2_x2_table, 1) == 7 && count_moves(dup2_x2_table, 2) == 13 &&
              count_moves(dup2_x2_table, 3) == 10 && count_moves(dup2_x2_table, 4) == 9 &&
              count_moves(dup2_x2_table, 5) == 49 && count_moves(dup2_x2_table, 6) == 33);

template <size_t N>
const shuffle_case *find_case(const std::array<shuffle_case, N> &t, uint32_t word)
{
    for (const auto &c : t)
        if (c.word == word)
            return &c;
    return nullptr;
}

int reg_of(int8_t base, int8_t off, int int_in, int int_out, int fp_in)
{
    return (base == SHUF_INT_IN ? int_in : base == SHUF_INT_OUT ? int_out : fp_in) + off;
}

// Writes the moves of one wide shuffle. The last move goes into the shuffle's own record when
// `own_last`, else into a pool record like the others.
bool_t expand_wide(MinfoT *minfo, CattrT *cattr, CattrT **p_dest_cattr, int int_in, int int_out, int fp_in,
                   Margin_struct *p_margin, const shuffle_case *c, bool own_last)
{
    if (c->n_moves > 1 && reserve_margin(minfo, p_margin, p_dest_cattr, c->n_moves))
        return TRUE;
    for (int i = 0; i < c->n_moves; i++) {
        const shuffle_move &m = c->moves[i];
        int dst = reg_of(m.dst_base, m.dst_off, int_in, int_out, fp_in);
        int src = reg_of(m.src_base, m.src_off, int_in, int_out, fp_in);
        bool last = i == c->n_moves - 1;
        CattrT r;
        if (last && own_last) {
            **p_dest_cattr = *cattr;
            r = *cattr;
        } else {
            r = emit_lowered_cattr(minfo, *cattr, *p_dest_cattr);
        }
        set_opc(r, m.opc);
        ASSERT_REG16(dst);
        r->q.quadruple.destination.unit.d.data = (uint16_t)dst;
        ASSERT_REG16(src);
        r->q.quadruple.source.s.first.unit.d.data = (uint16_t)src;
        if (!last)
            (*p_dest_cattr)++;
    }
    return FALSE;
}

}  // namespace

const shuffle_case *shuffle_cases(int opc, int *n_cases)
{
    switch (opc) {
    case OPC_DUP_X2:
        *n_cases = (int)dup_x2_table.size();
        return dup_x2_table.data();
    case OPC_DUP2_X1:
        *n_cases = (int)dup2_x1_table.size();
        return dup2_x1_table.data();
    case OPC_DUP2_X2:
        *n_cases = (int)dup2_x2_table.size();
        return dup2_x2_table.data();
    default:
        *n_cases = 0;
        return nullptr;
    }
}

bool_t dup1x2_generate_cattr(MinfoT *minfo, CattrT *cattr, CattrT **p_dest_cattr, int int_in, int int_out,
                             int fp_in, Margin_struct *p_margin)
{
    const shuffle_case *c = find_case(dup_x2_table, (uint32_t)(*cattr)->e.ext_attr);
    if (c == nullptr) {
        fputs("Illegal DUP1X2!!\n", stderr);
        return TRUE;
    }
    return expand_wide(minfo, cattr, p_dest_cattr, int_in, int_out, fp_in, p_margin, c, false);
}

bool_t dup2x1_generate_cattr(MinfoT *minfo, CattrT *cattr, CattrT **p_dest_cattr, int int_in, int fp_in,
                             Margin_struct *p_margin)
{
    const shuffle_case *c = find_case(dup2_x1_table, (uint32_t)(*cattr)->e.ext_attr);
    if (c == nullptr) {
        fputs("Illegal DUP2X1!!\n", stderr);
        return TRUE;
    }
    return expand_wide(minfo, cattr, p_dest_cattr, int_in, int_in + 1, fp_in, p_margin, c, true);
}

bool_t dup2x2_generate_cattr(MinfoT *minfo, CattrT *cattr, CattrT **p_dest_cattr, int int_in, int fp_in,
                             Margin_struct *p_margin)
{
    const shuffle_case *c = find_case(dup2_x2_table, (uint32_t)(*cattr)->e.ext_attr);
    if (c == nullptr) {
        fputs("Illegal DUP2X2!!\n", stderr);
        return TRUE;
    }
    return expand_wide(minfo, cattr, p_dest_cattr, int_in, int_in + 1, fp_in, p_margin, c, true);
}

// ---------------------------------------------------------------------------------------
// The driver

namespace {

struct Lowering {
    MinfoT *minfo;
    // per run
    int n_invocations = 0;
    unsigned short maxnargs = 0;
    unsigned int total_margin = 0;
    int n_inc_nlocals = 0;
    int syncindex = -1;
    unsigned int HOTPAGESIZE = 4000;
    // per block
    BBattrT *bbattr = nullptr;
    CattrT *cattr = nullptr;
    CattrT *dest_cattr = nullptr;
    unsigned int c_idx = 0;
    unsigned int margin = 0;
    Margin_struct margin_info{};
    int isHandlerEntryPoint = 0;
    // per attribute
    short int_in = 0, int_out = 0, fp_in = 0, fp_out = 0;

    bool_t reserve(uintptr_t k) { return reserve_margin(minfo, &margin_info, &dest_cattr, k); }
    // A copy of the attribute at the output position.
    CattrT copy() { return emit_lowered_cattr(minfo, *cattr, dest_cattr); }
    // A copy of the attribute with opcode `opc` at the output position, which then advances.
    CattrT copy_as(unsigned opc)
    {
        CattrT r = copy();
        set_opc(r, opc);
        dest_cattr++;
        return r;
    }
    void store_self() { *dest_cattr = *cattr; }
};

inline Quadruple &Q(CattrT ca) { return ca->q.quadruple; }

// The class check placed before an instruction that needs class cb initialized: none when it
// already is; else a copy of the instruction made OPC_CLSINIT of cb (no_room: no memory for it).
enum class ClassCheck { none, placed, no_room };
ClassCheck place_class_check(Lowering &L, ClassClass *cb)
{
    if (class_initialized(cb))
        return ClassCheck::none;
    if (L.reserve(2))
        return ClassCheck::no_room;
    CattrT r = L.copy_as(OPC_CLSINIT);
    Q(r).imm.ptr = cb;
    return ClassCheck::placed;
}

// Clears the quadruple part of a record the way a template of new records needs it.
void clear_quadruple_part(CattrT ca)
{
    Quadruple &q = Q(ca);
    q.tag_opc = 0;
    q.tag_opc2 = 0;
    q.destination.unit.tag = 0;
    q.source.s.first.unit.tag = 0;
    q.source.s.second.unit.tag = 0;
    q.destination.ref_chain.ref.pos = 0;
    q.source.s.first.ref_chain.ref.pos = 0;
    q.source.s.second.ref_chain.ref.pos = 0;
    q.mb = nullptr;
    q.destination.color = q.destination.color_aux = 0;
    q.source.s.first.color = q.source.s.first.color_aux = 0;
    q.source.s.second.color = q.source.s.second.color_aux = 0;
    q.int_occupied_color = 0;
    q.fp_occupied_color = 0;
}

// ---- method entry ----------------------------------------------------------------------

int entry_block_index(MinfoT *minfo)
{
    BBattrT *b0 = minfo->bb_table[0];
    return minfo->bb_table[b0->fwd_entry[0]]->bb_id;
}

// Receipt of one argument into its local.
void emit_receiver(Lowering &L, CattrT tmpl, unsigned opc, unsigned type, unsigned arg_idx, unsigned reg_idx)
{
    CattrT r = emit_lowered_cattr(L.minfo, tmpl, L.dest_cattr);
    set_opc(r, opc);
    Q(r).source.s.first.unit.tag = (uint16_t)(MC_ARGUMENT | (type << 4));
    Q(r).destination.unit.tag = (uint16_t)(MC_LOCAL | (type << 4));
    assert((uintfast_t)(arg_idx + 0) <= 0xFFFF);
    Q(r).destination.unit.d.data = (uint16_t)arg_idx;
    Q(r).source.s.first.unit.d.data_pair.first = (uint8_t)reg_idx;
    Q(r).source.s.first.unit.d.data_pair.second = (uint8_t)arg_idx;
    L.dest_cattr++;
}

// Walks the signature; `each` gets (opcode, type, int words, fp values, arg words) per argument.
template <typename F>
void walk_signature(MethodBlock *mb, unsigned &arg_idx, F each)
{
    const char *p = mb->member.signature;
    if (p == nullptr)
        return;
    if (*p == '(')
        p++;
    while (arg_idx < mb->args_size && *p != '\0') {
        switch (*p) {
        case 'B': case 'C': case 'I': case 'S': case 'Z':
            each(OPC_IARGRECV, TP_INT, 1u, 0u, 1u);
            p++;
            break;
        case 'J':
            each(OPC_LARGRECV, TP_LONG, 2u, 0u, 2u);
            p++;
            break;
        case 'F':
            each(OPC_FARGRECV, TP_FLOAT, 0u, 1u, 1u);
            p++;
            break;
        case 'D':
            each(OPC_DARGRECV, TP_DOUBLE, 0u, 1u, 2u);
            p++;
            break;
        case '[':
            while (*p == '[')
                p++;
            if (*p == 'L')
                while (*p != ';' && *p != '\0')
                    p++;
            if (*p != '\0')
                p++;
            each(OPC_AARGRECV, TP_OBJECT, 1u, 0u, 1u);
            break;
        case 'L':
            while (*p != ';' && *p != '\0')
                p++;
            if (*p != '\0')
                p++;
            each(OPC_AARGRECV, TP_OBJECT, 1u, 0u, 1u);
            break;
        case ')':
            arg_idx += 1;
            p++;
            break;
        default:
            assert(0);
            return;
        }
    }
}

unsigned entry_margin(MinfoT *minfo)
{
    MethodBlock *mb = minfo->mb;
    unsigned margin = 0, arg_idx = 0;
    if (!(mb->member.access & ACC_STATIC)) {
        margin += 1;
        arg_idx += 1;
    }
    walk_signature(mb, arg_idx, [&](unsigned, unsigned, unsigned, unsigned, unsigned words) {
        margin += 1;
        arg_idx += words;
    });
    if (jit_jvmpi_internal_flags & 1u)
        margin += 1;
    if (mb->member.access & ACC_SYNCHRONIZED)
        margin += 1;
    return margin;
}

void lower_entry(Lowering &L)
{
    MinfoT *minfo = L.minfo;
    MethodBlock *mb = minfo->mb;
    // The receipts are copies of the block's first attribute with its quadruple part cleared;
    // the attribute itself keeps its stack registers for its own lowering and generation.
    // Like a handler's binding record, every entry record leaves both stacks as the first
    // attribute finds them (empty at method entry): clearing would leave registers 0 behind,
    // which reads as one value on each stack (the block's entry depths are taken from its
    // first record).
    codeattribute tmpl;
    memcpy(&tmpl, *L.cattr, sizeof tmpl);
    clear_quadruple_part(&tmpl);
    {
        const UraQuad &fq = (*L.cattr)->q.uraquad;
        UraQuad &tq = tmpl.q.uraquad;
        tq.d6.d6s.int_in_reg = tq.d6.d6s.int_out_reg = fq.d6.d6s.int_in_reg;
        tq.u1.s1.d13.d13s.fp_in_reg = tq.u1.s1.d13.d13s.fp_out_reg = fq.u1.s1.d13.d13s.fp_in_reg;
    }

    unsigned arg_idx = 0, int_idx = 0, fp_idx = 0;
    if (!(mb->member.access & ACC_STATIC)) {
        emit_receiver(L, &tmpl, OPC_AARGRECV, TP_OBJECT, 0, 0);
        int_idx += 1;
        arg_idx += 1;
    }
    walk_signature(mb, arg_idx, [&](unsigned opc, unsigned type, unsigned iw, unsigned fw, unsigned words) {
        emit_receiver(L, &tmpl, opc, type, arg_idx, fw ? fp_idx : int_idx);
        int_idx += iw;
        fp_idx += fw;
        arg_idx += words;
    });
    minfo->n_expand_locals_by_arg = (uint16_t)((fp_idx == 0 && int_idx >= 1 && int_idx <= 3) ? int_idx + 1 : 0);
    if (jit_jvmpi_internal_flags & 1u) {
        CattrT r = emit_lowered_cattr(minfo, &tmpl, L.dest_cattr);
        set_opc(r, OPC_JVMPI_HOOK);
        r->u.h.idx1 = 0;
        r->u.h.idx2 = 0;
        L.dest_cattr++;
    }
    if (mb->member.access & ACC_SYNCHRONIZED) {
        CattrT r = emit_lowered_cattr(minfo, &tmpl, L.dest_cattr);
        set_opc(r, OPC_SYNCENTER);
        if (mb->member.access & ACC_STATIC) {
            set_subop(r, 2);
            r->e.ext_attr = (uintptr_t)mb;
        } else {
            set_subop(r, 1);
            r->e.ext_attr = 0;
        }
        L.syncindex = minfo->nlocals;
        L.n_inc_nlocals += 2;
        minfo->nlocals = jit_local_count(minfo, minfo->nlocals + 2u, "the monitor of a synchronized method");
        r->u.h.idx2 = (uint16_t)L.syncindex;
        r->u.h.idx1 = 0;
        assert(nsync_minfo(minfo) >= 1);
        if (minfo->n_syncpairs >= 2)
            minfo->method_attrib &= ~pq::kMethodAttribSync;
        L.dest_cattr++;
        *L.dest_cattr = *L.cattr;
    }
}

// ---- handler entry -----------------------------------------------------------------------

void lower_handler_entry(Lowering &L, int bb_idx)
{
    MinfoT *minfo = L.minfo;
    CattrT first = *L.cattr;
    CattrT r = alloc_codeattr(minfo, 1);
    *L.dest_cattr = r;
    r->attr = 0;
    r->e.ext_attr = 0;
    r->ext_attr2 = 0;
    r->u.index = 0;
    r->u2.fb = nullptr;
    r->info_offset = 0;
    clear_quadruple_part(r);
    set_opc(r, OPC_OBJECTLINK);

    int32_t rsfs_idx = 0;
    if (minfo->n_cf_chunk != 0) {
        bool_t found = FALSE;
        intptr_t cf_jit_idx = -1;
        auto *ccf = static_cast<compiledCatchFrame *>(minfo->compiled_catch_frame);
        for (int32_t i = 0; i < minfo->n_try_region && !found; i++) {
            // an entry that repeats the previous one has no catchers of its own
            if (ccf[i].n_catcher == CCF_SAME_AS_PREVIOUS)
                continue;
            for (uint32_t ccfx = 0; ccfx < ccf[i].n_catcher; ccfx++) {
                intptr_t idx = (intptr_t)ccf[i].entry_top[ccfx].handler.cf_jit_index;
                if (minfo->exception_handler_table[idx].handler_pc == (uint16_t)bb_idx) {
                    cf_jit_idx = idx;
                    found = TRUE;
                    break;
                }
            }
        }
        assert(found == TRUE);
        rsfs_idx = -1;
        for (int32_t chunk_idx = 0; chunk_idx < minfo->n_cf_chunk; chunk_idx++) {
            CFinfoT *c = &minfo->cf_chunk_info[chunk_idx];
            if (c->_start_offset <= cf_jit_idx && cf_jit_idx <= c->_end_offset) {
                rsfs_idx = c->_rsfs_idx;
                break;
            }
        }
        assert(0 <= rsfs_idx && rsfs_idx < n_sf_supplement_info_minfo(minfo));
    }
    r->info_offset = (uint16_t)rsfs_idx;
    int_in_reg(r) = int_out_reg(r) = int_in_reg(first);
    fp_in_reg(r) = fp_out_reg(r) = fp_in_reg(first);
    L.dest_cattr++;
}

// ---- invocations ---------------------------------------------------------------------------

MethodBlock *callee_of(CattrT ca, BBattrT *bbattr)
{
    unsigned idx = ca->u.h.idx1;
    if (idx == 0)
        return static_cast<MethodBlock *>(Q(ca).imm.ptr);
    ClassClass *own = bbattr->mb->member.clazz;
    if (Get_INVOKE_OP(ca) == INVOKE_OP_SUPER_QUICK)
        return own->superclass->methodtable->methods[idx];
    return own->constantpool[idx].mb;
}

bool string_idiom(CattrT ca, BBattrT *bbattr)
{
    unsigned idx = ca->u.h.idx1;
    if (idx != 0) {
        cp_item_type *cp = bbattr->mb->member.clazz->constantpool;
        unsigned char t = CONSTANT_POOL_TYPE_TABLE(cp)[idx];
        if ((t & CONSTANT_POOL_ENTRY_TYPEMASK) != CONSTANT_Methodref || !(t & CONSTANT_POOL_ENTRY_RESOLVED))
            return false;
    }
    MethodBlock *m = callee_of(ca, bbattr);
    ClassClass *cb = m->member.clazz;
    if (!(cb->access & ACC_FINAL))
        return false;
    if (strncmp(cb->name, "java/lang/String", 16) != 0)
        return false;
    const char *name = m->member.name;
    return (strcmp(name, "<init>") == 0 && strcmp(m->member.signature, "(Ljava/lang/StringBuffer;)V") == 0) ||
           strcmp(name, "toString") == 0 || strcmp(name, "indexOf") == 0;
}

void make_argcopy(CattrT r, unsigned opc, int src, int index, int position, unsigned n)
{
    set_opc(r, opc);
    Q(r).source.s.first.unit.d.data = (uint16_t)src;
    Q(r).destination.unit.d.data_pair.first = (uint8_t)index;
    Q(r).destination.unit.d.data_pair.second = (uint8_t)position;
    r->q.uraquad.u1.s1.data19.argnum_for_argcopy = (uint16_t)n;
}

void make_placeholder(CattrT r)
{
    set_opc(r, OPC_OTHER);
    set_subop(r, 5);
}

bool_t lower_invocation(Lowering &L)
{
    MinfoT *minfo = L.minfo;
    CattrT inv = *L.cattr;
    unsigned n = inv->u.h.idx2 & 0xFFu;
    auto *map = reinterpret_cast<stackmap *>(inv->e.ext_attr);
    int int_in = L.int_in, fp_in = L.fp_in;
    int int_stack = int_in, fp_stack = fp_in;
    unsigned kind = Get_INVOKE_OP(inv);
    bool unresolved = Is_UnResolve(inv);
    bool tested = (inv->attr & pq::kBaseTested) != 0;

    L.n_invocations++;
    if (n > L.maxnargs)
        L.maxnargs = (unsigned short)n;
    if (L.reserve(n + 10))
        return TRUE;

    CattrT *nullcheck_cattr = nullptr, *clsinit_cattr = nullptr, *methodtableload_cattr = nullptr;
    bool clsinit_needed = false;
    // First phase: the check slots, in the order of the output.
    auto null_slot = [&] {
        if (!tested) {
            L.copy();
            nullcheck_cattr = L.dest_cattr;
            L.dest_cattr++;
        }
    };
    switch (kind) {
    case INVOKE_OP_VIRTUALOBJECT_QUICK:
    case INVOKE_OP_VIRTUAL:
    case INVOKE_OP_VIRTUAL_QUICK:
    case INVOKE_OP_VIRTUAL_QUICK_W:
        null_slot();
        methodtableload_cattr = L.dest_cattr;
        L.dest_cattr += (kind == INVOKE_OP_VIRTUALOBJECT_QUICK || (kind == INVOKE_OP_VIRTUAL && unresolved)) ? 1 : 2;
        break;
    case pq::kInvokeNonvirtual:
    case INVOKE_OP_NONVIRTUAL_QUICK:
    case INVOKE_OP_SUPER_QUICK:
    case INVOKE_OP_INTERFACE:
    case INVOKE_OP_INTERFACE_QUICK:
        null_slot();
        break;
    case pq::kInvokeStatic:
    case pq::kInvokeStaticQuick:
        if (!unresolved && !class_initialized(callee_of(inv, L.bbattr)->member.clazz)) {
            clsinit_needed = true;
            L.copy();
            clsinit_cattr = L.dest_cattr;
            L.dest_cattr++;
        }
        break;
    case pq::kInvokeOther:
        break;
    default:
        assert(0);
        break;
    }

    if (n > 0) {
        unsigned map_top = map->u.n;
        assert(map_top >= n);
        unsigned int_argnum = 0, fp_argnum = 0;
        for (unsigned i = map_top; i > map_top - n; i--) {
            stackmap *ptr = &map[i];
            unsigned t = ptr->type;
            if (t == LREG_FLOAT_TYPE || t == LREG_DOUBLE1_TYPE)
                fp_argnum++;
            else if (t != LREG_DOUBLE2_TYPE)
                int_argnum++;
            if (t == LREG_LONG1_TYPE)
                assert(LREG_LONG2_TYPE == (ptr + 1)->type);
            if (t == LREG_DOUBLE1_TYPE)
                assert(LREG_DOUBLE2_TYPE == (ptr + 1)->type);
        }
        unsigned cnt = 0;
        for (unsigned i = map_top; i > map_top - n; i--, cnt++) {
            stackmap *ptr = &map[i];
            unsigned t = ptr->type;
            CattrT r = L.copy();
            if (t == LREG_INT_TYPE || t == LREG_LONG1_TYPE || (t != 0 && (t & ~(LREG_REF_TYPE | LREG_OBJ_TYPE | LREG_ARRAY_TYPE)) == 0)) {
                unsigned opc = t == LREG_INT_TYPE ? OPC_IARGCOPY : t == LREG_LONG1_TYPE ? OPC_LARGCOPY : OPC_AARGCOPY;
                ASSERT_REG16(int_stack);
                assert((uintfast_t)(n - cnt - 1) <= 0xFF);
                assert((uintfast_t)(int_argnum - 1) <= 0xFF);
                make_argcopy(r, opc, int_stack, (int)int_argnum - 1, (int)(n - cnt - 1), n);
                int_argnum--;
                int_stack--;
                ptr->cattr = L.dest_cattr;
            } else if (t == LREG_FLOAT_TYPE || t == LREG_DOUBLE1_TYPE) {
                ASSERT_REG16(fp_stack);
                assert((uintfast_t)(n - cnt - 1) <= 0xFF);
                assert((uintfast_t)(fp_argnum - 1) <= 0xFF);
                make_argcopy(r, t == LREG_FLOAT_TYPE ? OPC_FARGCOPY : OPC_DARGCOPY, fp_stack, (int)fp_argnum - 1,
                             (int)(n - cnt - 1), n);
                fp_argnum--;
                fp_stack--;
                ptr->cattr = L.dest_cattr;
            } else if (t == LREG_LONG2_TYPE) {
                make_placeholder(r);
                int_argnum--;
                int_stack--;
            } else {
                // the upper half of a double; the tracer makes no other kind for an argument
                assert(t == LREG_DOUBLE2_TYPE);
                make_placeholder(r);
            }
            L.dest_cattr++;
        }
    }
    int receiver = int_stack + 1;

    // Second phase: complete the reserved slots.
    auto complete_null = [&](bool explicit_check) {
        if (nullcheck_cattr == nullptr)
            return;
        CattrT r = *nullcheck_cattr;
        set_opc(r, OPC_NULLCHECK);
        if (explicit_check)
            Q(r).tag_opc2 |= 1u;
        else
            Q(r).tag_opc2 &= (uint16_t)~1u;
        assert((uintfast_t)(int_stack + 1) <= 0xFFFF);
        Q(r).source.s.first.unit.d.data = (uint16_t)receiver;
    };
    auto mt_load = [&](CattrT *slot) {
        CattrT r = emit_lowered_cattr(minfo, inv, slot);
        set_opc(r, OPC_LOAD_METHODTABLE);
        r->u.h.idx2 = 0;
        Q(r).source.s.first.unit.d.data = (uint16_t)receiver;
        ASSERT_REG16(int_in + 1);
        Q(r).destination.unit.d.data = (uint16_t)(int_in + 1);
    };
    bool flag_string = false;
    switch (kind) {
    case INVOKE_OP_NONVIRTUAL_QUICK:
    case pq::kInvokeNonvirtual:
        if (kind == INVOKE_OP_NONVIRTUAL_QUICK && !unresolved && n > 0)
            flag_string = string_idiom(inv, L.bbattr);
        complete_null(true);
        break;
    case INVOKE_OP_VIRTUALOBJECT_QUICK:
    case INVOKE_OP_VIRTUAL:
    case INVOKE_OP_VIRTUAL_QUICK:
    case INVOKE_OP_VIRTUAL_QUICK_W:
        complete_null(false);
        mt_load(methodtableload_cattr);
        if (kind == INVOKE_OP_VIRTUALOBJECT_QUICK || (kind == INVOKE_OP_VIRTUAL && unresolved)) {
            raise_max_int_stack(minfo, L.bbattr, int_in + 1);
            Q(inv).source.s.first.unit.d.data = (uint16_t)(int_in + 1);
        } else {
            CattrT r = emit_lowered_cattr(minfo, inv, methodtableload_cattr + 1);
            set_opc(r, OPC_LOAD_METHODBLOCK);
            r->u.h.idx2 = 0;
            Q(r).source.s.first.unit.d.data = (uint16_t)(int_in + 1);
            Q(r).source.s.second.unit.d.data = (uint16_t)callee_of(inv, L.bbattr)->member.offset;
            ASSERT_REG16(int_in + 2);
            Q(r).destination.unit.d.data = (uint16_t)(int_in + 2);
            raise_max_int_stack(minfo, L.bbattr, int_in + 2);
            Q(inv).source.s.first.unit.d.data = (uint16_t)(int_in + 2);
        }
        break;
    case INVOKE_OP_SUPER_QUICK:
    case INVOKE_OP_INTERFACE:
    case INVOKE_OP_INTERFACE_QUICK:
        complete_null(false);
        break;
    case pq::kInvokeStatic:
    case pq::kInvokeStaticQuick:
        if (clsinit_needed) {
            CattrT r = *clsinit_cattr;
            set_opc(r, OPC_CLSINIT);
            Q(r).imm.ptr = callee_of(inv, L.bbattr)->member.clazz;
        }
        break;
    default:
        break;
    }
    if (flag_string)
        Q(inv).tag_opc2 |= pq::kStringMethod;
    L.store_self();

    if (inv->attr & pq::kTrivialInline) {
        int triv_margin = trivCountMargin(minfo, L.dest_cattr, L.bbattr);
        if (triv_margin > 0 && L.reserve((uintptr_t)triv_margin))
            return TRUE;
        for (int i = 0; i < triv_margin; i++) {
            L.dest_cattr++;
            CattrT r = L.copy();
            r->attr = pq::kNopSubop;
            r->e.ext_attr = 0;
            r->ext_attr2 = 0;
            r->u.index = 0;
            r->u2.fb = nullptr;
            Q(r).mb = nullptr;
            r->info_offset = 0;
            r->q.uraquad.u1.s1.data19.pc = -1;
        }
    }
    return FALSE;
}

// ---- returns, guards, division, null checks ----------------------------------------------

bool_t lower_return(Lowering &L)
{
    MethodBlock *mb = L.minfo->mb;
    bool sync = (mb->member.access & ACC_SYNCHRONIZED) != 0;
    bool typed = Get_OPC(*L.cattr) != OPC_OTHER;
    if (L.reserve(sync ? (typed ? 5 : 4) : 2))
        return TRUE;
    if (jit_jvmpi_internal_flags & 1u) {
        CattrT r = L.copy_as(OPC_JVMPI_HOOK);
        r->u.h.idx1 = 0;
        r->u.h.idx2 = 1;
    }
    if (sync) {
        CattrT r = L.copy_as(OPC_SYNCEXIT);
        if (mb->member.access & ACC_STATIC) {
            set_subop(r, 2);
            r->e.ext_attr = (uintptr_t)mb;
        } else {
            set_subop(r, 1);
            r->e.ext_attr = 0;
        }
        r->u.h.idx2 = (uint16_t)L.syncindex;
        r->u.h.idx1 = 0;
    }
    L.store_self();
    return FALSE;
}

bool_t lower_acmp1(Lowering &L)
{
    CattrT self = *L.cattr;
    int int_in = L.int_in;
    unsigned guard = (self->attr >> 16) & 0xFu;
    if (guard != pq::kAcmpCheckClass && guard != pq::kAcmpCheckMb) {
        if (L.reserve(1))
            return TRUE;
        L.store_self();
        return FALSE;
    }
    if (L.reserve(guard == pq::kAcmpCheckClass ? 3 : 4))
        return TRUE;
    CattrT nc = L.copy_as(OPC_NULLCHECK);
    Q(nc).tag_opc2 &= (uint16_t)~1u;
    ASSERT_REG16(int_in);
    Q(nc).source.s.first.unit.d.data = (uint16_t)int_in;
    CattrT mt = L.copy_as(OPC_LOAD_METHODTABLE);
    mt->u.h.idx2 = 0;
    Q(mt).source.s.first.unit.d.data = (uint16_t)int_in;
    ASSERT_REG16(int_in + 1);
    Q(mt).destination.unit.d.data = (uint16_t)(int_in + 1);
    if (guard == pq::kAcmpCheckClass) {
        L.store_self();
        set_opc(self, OPC_MTADDRESSCHECK);
        Q(self).source.s.first.unit.d.data = (uint16_t)(int_in + 1);
        raise_max_int_stack(L.minfo, L.bbattr, int_in + 1);
    } else {
        CattrT mbl = L.copy_as(OPC_LOAD_METHODBLOCK);
        mbl->u.h.idx2 = 0;
        Q(mbl).source.s.first.unit.d.data = (uint16_t)(int_in + 1);
        Q(mbl).source.s.second.unit.d.data = self->q.uraquad.u1.s1.data19.mtoffset_for_acmp1;
        ASSERT_REG16(int_in + 2);
        Q(mbl).destination.unit.d.data = (uint16_t)(int_in + 2);
        L.store_self();
        set_opc(self, OPC_METHODBLOCKCHECK);
        Q(self).source.s.first.unit.d.data = (uint16_t)(int_in + 2);
        raise_max_int_stack(L.minfo, L.bbattr, int_in + 2);
    }
    return FALSE;
}

bool_t lower_iop2(Lowering &L)
{
    CattrT self = *L.cattr;
    bool ndivrem = optionsSet.compile && queryOption("NDIV_REM");
    unsigned op = self->u.h.idx1;
    if (!ndivrem && (op == OPB_REM || op == OPB_DIV)) {
        if (L.reserve(2))
            return TRUE;
        L.copy_as(OPC_IDIVREM);
        L.store_self();
        set_opc(self, op == OPB_REM ? OPC_IDIVREM_REMAINDER : OPC_IDIVREM_QUOTIENT);
        raise_max_int_stack(L.minfo, L.bbattr, L.int_in + 2);
        return FALSE;
    }
    if (L.reserve(1))
        return TRUE;
    L.store_self();
    return FALSE;
}

// athrow, monitor enter/exit, array length: a null check of the reference unless proven.
bool_t lower_reference_use(Lowering &L)
{
    CattrT self = *L.cattr;
    if (!(self->attr & pq::kBaseTested)) {
        if (L.reserve(2))
            return TRUE;
        CattrT nc = L.copy_as(OPC_NULLCHECK);
        if (Get_OPC(self) == OPC_ATHROW)
            Q(nc).tag_opc2 |= 1u;
        else
            Q(nc).tag_opc2 &= (uint16_t)~1u;
        ASSERT_REG16(L.int_in);
        Q(nc).source.s.first.unit.d.data = (uint16_t)L.int_in;
    }
    L.store_self();
    return FALSE;
}

bool_t lower_sconst(Lowering &L)
{
    if (!Is_UnResolve(*L.cattr) && place_class_check(L, *lumora_classJavaLangString) == ClassCheck::no_room)
        return TRUE;
    L.store_self();
    return FALSE;
}

// ---- allocation with separate initialisation ---------------------------------------------

bool_t lower_new(Lowering &L)
{
    CattrT self = *L.cattr;
    if (Is_UnResolve(self)) {
        L.store_self();
        return FALSE;
    }
    ClassClass *cb = self->u.h.idx1 == 0 ? reinterpret_cast<ClassClass *>(self->e.ext_attr)
                                         : L.bbattr->mb->member.clazz->constantpool[self->u.h.idx1].clazz;
    switch (place_class_check(L, cb)) {
    case ClassCheck::no_room:
        return TRUE;
    case ClassCheck::placed:
        L.store_self();
        return FALSE;
    case ClassCheck::none:
        break;
    }
    L.store_self();
    int f = 0;
    if (!new_separate_initialize_ok(L.cattr, cb, &f, L.minfo))
        return FALSE;
    if (L.reserve((uintptr_t)f + 1))
        return TRUE;
    Q(self).tag_opc2 |= pq::kSepInit;
    create_initialization_putfield(L.minfo, L.bbattr, &L.dest_cattr, L.cattr, L.int_out, cb, f);
    return FALSE;
}

bool_t lower_newarray(Lowering &L)
{
    CattrT self = *L.cattr;
    if (L.c_idx == 0 || Get_OPC(L.cattr[-1]) != OPC_ICONST) {
        L.store_self();
        return FALSE;
    }
    int32_t n = (int32_t)Q(L.cattr[-1]).imm.imm32;
    if (!newarray_separate_initialize_ok(L.cattr, &n, L.minfo)) {
        L.store_self();
        return FALSE;
    }
    L.store_self();
    Q(self).tag_opc2 |= pq::kSepInit;
    if (L.reserve((uintptr_t)n + 1))
        return TRUE;
    create_initialization_xastore(L.minfo, L.bbattr, &L.dest_cattr, L.cattr, L.int_out, n);
    return FALSE;
}

// ---- field and static access, pop of several values --------------------------------------

FieldBlock *field_of(CattrT ca, BBattrT *bbattr, bool is_static)
{
    unsigned idx = is_static ? ca->u.h.idx1 : (unsigned)(ca->e.ext_attr & 0xFFFFu);
    if (idx != 0)
        return bbattr->mb->member.clazz->constantpool[idx].fb;
    return ca->u2.fb;
}

void set_explicit_bit(Lowering &L, CattrT access, CattrT r)
{
    bool set = false;
    if (!Is_UnResolve(access)) {
        FieldBlock *fb = field_of(access, L.bbattr, false);
        set = (uint32_t)(fb->offset + 8) >= L.HOTPAGESIZE;
    }
    if (set)
        Q(r).tag_opc2 |= 1u;
    else
        Q(r).tag_opc2 &= (uint16_t)~1u;
}

bool_t lower_field(Lowering &L)
{
    CattrT self = *L.cattr;
    unsigned opc = Get_OPC(self);
    if (L.reserve(3))
        return TRUE;
    if (!(self->attr & pq::kBaseTested)) {
        CattrT nc = L.copy();
        set_opc(nc, OPC_NULLCHECK);
        set_explicit_bit(L, self, nc);
        int obj = L.int_in;
        if (opc == OPC_IPUTFIELD || opc == OPC_APUTFIELD) {
            obj = L.int_in - 1;
            ASSERT_REG16(L.int_in - 1);
        } else if (opc == OPC_LPUTFIELD) {
            obj = L.int_in - 2;
            ASSERT_REG16(L.int_in - 2);
        } else {
            ASSERT_REG16(L.int_in);
        }
        Q(nc).source.s.first.unit.d.data = (uint16_t)obj;
        L.dest_cattr++;
    }
    L.store_self();
    set_explicit_bit(L, self, self);
    return FALSE;
}

bool_t lower_static(Lowering &L)
{
    CattrT self = *L.cattr;
    if (!Is_UnResolve(self) && place_class_check(L, field_of(self, L.bbattr, true)->clazz) == ClassCheck::no_room)
        return TRUE;
    L.store_self();
    return FALSE;
}

bool_t lower_popn(Lowering &L)
{
    CattrT self = *L.cattr;
    if (self->u.h.idx1 == 0) {
        L.store_self();
        set_opc(self, OPC_OTHER);
        set_subop(self, 5);
        return FALSE;
    }
    int d_int = (int16_t)(L.int_in - L.int_out);
    int d_fp = (int16_t)(L.fp_in - L.fp_out);
    if (L.reserve((uintptr_t)(d_int + d_fp)))
        return TRUE;
    for (int i = 0, r = L.fp_in; i < d_fp; i++, r--) {
        CattrT p = L.copy_as(OPC_POP);
        fp_in_reg(p) = (int16_t)r;
        fp_out_reg(p) = (int16_t)(r - 1);
    }
    int r = L.int_in;
    if ((self->attr >> 16) & 0xFu) {
        for (int i = 0; i < d_int - 1; i++, r--) {
            CattrT p = L.copy_as(OPC_POP);
            int_in_reg(p) = (int16_t)r;
            int_out_reg(p) = (int16_t)(r - 1);
        }
        L.store_self();
        int_in_reg(self) = (int16_t)r;
        int_out_reg(self) = (int16_t)(r - 1);
    } else {
        for (int i = 0; i < d_int; i++, r--) {
            CattrT p = L.copy_as(OPC_POP);
            int_in_reg(p) = (int16_t)r;
            int_out_reg(p) = (int16_t)(r - 1);
        }
        L.dest_cattr--;
    }
    return FALSE;
}

// ---- inline shuffles --------------------------------------------------------------------------

enum RegRef : int8_t { INT_IN = 0, FP_IN = 2 };

struct InlineMove {
    uint8_t opc;
    int8_t dst_base, dst_off, src_base, src_off;
};

// Writes one move: a pool record, or the shuffle's own record.
void put_move(Lowering &L, const InlineMove &m, bool own)
{
    int dst = (m.dst_base == FP_IN ? L.fp_in : L.int_in) + m.dst_off;
    int src = (m.src_base == FP_IN ? L.fp_in : L.int_in) + m.src_off;
    CattrT r;
    if (own) {
        L.store_self();
        r = *L.cattr;
    } else {
        r = L.copy();
    }
    set_opc(r, m.opc);
    ASSERT_REG16(dst);
    Q(r).destination.unit.d.data = (uint16_t)dst;
    ASSERT_REG16(src);
    Q(r).source.s.first.unit.d.data = (uint16_t)src;
}

// Emits moves; the last one into the shuffle's own record when `own_last`.
void put_moves(Lowering &L, const InlineMove *m, int n, bool own_last)
{
    for (int i = 0; i < n; i++) {
        bool last = i == n - 1;
        put_move(L, m[i], last && own_last);
        if (!last)
            L.dest_cattr++;
    }
}

// Whether a new local keeps the duplicated value: the larger of the pair then.
int new_local_decision(Lowering &L, int small, int large)
{
    if (L.n_inc_nlocals >= 64)
        return small;
    if (L.minfo->_crinfo->_opt_level != OPTLEVEL_quick_optimization) {
        L.n_inc_nlocals++;
        return large;
    }
    if (L.n_inc_nlocals >= 6)
        return small;
    int s = L.minfo->maxstack + L.minfo->nlocals;
    if (s >= 62 && s <= 64)
        return small;
    L.n_inc_nlocals++;
    return large;
}

void emit_local_store(Lowering &L, unsigned type)
{
    CattrT r = L.copy();
    r->attr = 0;
    r->e.ext_attr = 0;
    r->ext_attr2 = 0;
    r->u.index = 0;
    r->q.uraquad.u1.s1.data19.pc = -1;
    r->u2.fb = nullptr;
    Q(r).mb = nullptr;
    r->info_offset = 0;
    set_opc(r, OPC_XSTORE);
    r->u.h.idx1 = L.minfo->nlocals;
    set_subop(r, type);
    r->u.h.idx2 &= (uint16_t)~1u;
    L.minfo->nlocals = jit_local_count(L.minfo, L.minfo->nlocals + 1u, "a duplicated stack value");
    L.dest_cattr++;
}

// The block's and the method's maxima cover the register above the top after a swap.
void swap_allowance(MinfoT *minfo, int16_t &block_max, int out)
{
    if (block_max > out + 1)
        return;
    int old_max = block_max;
    block_max = (int16_t)(out + 2);
    if ((int)minfo->maxstack < block_max)
        minfo->maxstack = jit_stack_depth(minfo, (uint32_t)(minfo->maxstack + (block_max - old_max)), "a swap");
    assert(maxstack_result(minfo) >= block_max);
}

bool_t lower_swap(Lowering &L)
{
    uint32_t b2 = (uint32_t)((*L.cattr)->e.ext_attr & 0x00FF0000u);
    auto three = [&](uint8_t top_opc, uint8_t deep_opc, int8_t base) {
        InlineMove m[3] = {{top_opc, base, 1, base, 0}, {deep_opc, base, 0, base, -1}, {top_opc, base, -1, base, 1}};
        put_moves(L, m, 3, false);
    };
    switch (b2) {
    case 0x00110000: case 0x00150000: case 0x00510000: case 0x00550000: {
        if (L.reserve(3))
            return TRUE;
        uint8_t deep = (b2 >> 20) == 5 ? OPC_AMOVE : OPC_IMOVE;
        uint8_t top = ((b2 >> 16) & 15) == 5 ? OPC_AMOVE : OPC_IMOVE;
        three(top, deep, INT_IN);
        swap_allowance(L.minfo, L.bbattr->max_int_stack_index, L.int_out);
        return FALSE;
    }
    case 0x00220000:
        if (L.reserve(3))
            return TRUE;
        three(OPC_FMOVE, OPC_FMOVE, FP_IN);
        swap_allowance(L.minfo, L.bbattr->max_fp_stack_index, L.fp_out);
        return FALSE;
    case 0x00210000: case 0x00250000: case 0x00120000: case 0x00520000: {
        if (L.reserve(1))
            return TRUE;
        CattrT r = L.copy();
        set_opc(r, OPC_OTHER);
        set_subop(r, 5);
        return FALSE;
    }
    default:
        fputs("Illegal SWAP!!\n", stderr);
        return TRUE;
    }
}

bool_t lower_dup(Lowering &L)
{
    uint32_t w = (uint32_t)(*L.cattr)->e.ext_attr;
    if (w == 0x00050001u) {
        int space_req = new_local_decision(L, 1, 2);
        if (L.reserve((uintptr_t)space_req))
            return TRUE;
        if (space_req == 2)
            emit_local_store(L, T_CLASS);
        InlineMove m = {OPC_AMOVE, INT_IN, 1, INT_IN, 0};
        put_move(L, m, false);
        return FALSE;
    }
    if (L.reserve(1))
        return TRUE;
    if (w == 0x00010001u) {
        InlineMove m = {OPC_IMOVE, INT_IN, 1, INT_IN, 0};
        put_move(L, m, false);
    } else if (w == 0x00020100u) {
        InlineMove m = {OPC_FMOVE, FP_IN, 1, FP_IN, 0};
        put_move(L, m, false);
    } else {
        fputs("Illegal DUP!!\n", stderr);
        return TRUE;
    }
    return FALSE;
}

struct InlineCase {
    uint32_t word;
    int n;
    InlineMove m[3];
};

constexpr InlineCase dup_x1_cases[] = {
    {0x01010002, 3, {{OPC_IMOVE, INT_IN, 1, INT_IN, 0}, {OPC_IMOVE, INT_IN, 0, INT_IN, -1}, {OPC_IMOVE, INT_IN, -1, INT_IN, 1}}},
    {0x01050002, 3, {{OPC_AMOVE, INT_IN, 1, INT_IN, 0}, {OPC_IMOVE, INT_IN, 0, INT_IN, -1}, {OPC_AMOVE, INT_IN, -1, INT_IN, 1}}},
    {0x05010002, 3, {{OPC_IMOVE, INT_IN, 1, INT_IN, 0}, {OPC_AMOVE, INT_IN, 0, INT_IN, -1}, {OPC_IMOVE, INT_IN, -1, INT_IN, 1}}},
    {0x05050002, 3, {{OPC_AMOVE, INT_IN, 1, INT_IN, 0}, {OPC_AMOVE, INT_IN, 0, INT_IN, -1}, {OPC_AMOVE, INT_IN, -1, INT_IN, 1}}},
    {0x02010101, 1, {{OPC_IMOVE, INT_IN, 1, INT_IN, 0}}},
    {0x02050101, 1, {{OPC_AMOVE, INT_IN, 1, INT_IN, 0}}},
    {0x01020101, 1, {{OPC_FMOVE, FP_IN, 1, FP_IN, 0}}},
    {0x05020101, 1, {{OPC_FMOVE, FP_IN, 1, FP_IN, 0}}},
    {0x02020200, 3, {{OPC_FMOVE, FP_IN, 1, FP_IN, 0}, {OPC_FMOVE, FP_IN, 0, FP_IN, -1}, {OPC_FMOVE, FP_IN, -1, FP_IN, 1}}},
};

constexpr InlineCase dup2_cases[] = {
    {0x00330002, 1, {{OPC_LMOVE, INT_IN, 1, INT_IN, -1}}},
    {0x00440100, 1, {{OPC_DMOVE, FP_IN, 1, FP_IN, 0}}},
    {0x00120101, 2, {{OPC_FMOVE, FP_IN, 1, FP_IN, 0}, {OPC_IMOVE, INT_IN, 1, INT_IN, 0}}},
    {0x00520101, 2, {{OPC_FMOVE, FP_IN, 1, FP_IN, 0}, {OPC_AMOVE, INT_IN, 1, INT_IN, 0}}},
    {0x00220200, 2, {{OPC_FMOVE, FP_IN, 1, FP_IN, -1}, {OPC_FMOVE, FP_IN, 2, FP_IN, 0}}},
    {0x00110002, 2, {{OPC_IMOVE, INT_IN, 1, INT_IN, -1}, {OPC_IMOVE, INT_IN, 2, INT_IN, 0}}},
    {0x00150002, 2, {{OPC_IMOVE, INT_IN, 1, INT_IN, -1}, {OPC_AMOVE, INT_IN, 2, INT_IN, 0}}},
    {0x00510002, 2, {{OPC_AMOVE, INT_IN, 1, INT_IN, -1}, {OPC_IMOVE, INT_IN, 2, INT_IN, 0}}},
    {0x00550002, 2, {{OPC_AMOVE, INT_IN, 1, INT_IN, -1}, {OPC_AMOVE, INT_IN, 2, INT_IN, 0}}},
    {0x00210101, 2, {{OPC_IMOVE, INT_IN, 1, INT_IN, 0}, {OPC_FMOVE, FP_IN, 1, FP_IN, 0}}},
    {0x00250101, 2, {{OPC_AMOVE, INT_IN, 1, INT_IN, 0}, {OPC_FMOVE, FP_IN, 1, FP_IN, 0}}},
};

bool_t lower_dup_x1(Lowering &L)
{
    uint32_t w = (uint32_t)(*L.cattr)->e.ext_attr;
    for (const InlineCase &c : dup_x1_cases) {
        if (c.word != w)
            continue;
        int space_req = c.n;
        if (w == 0x05010002u)
            space_req = new_local_decision(L, 3, 4);
        if (L.reserve((uintptr_t)space_req))
            return TRUE;
        if (space_req == 4)
            emit_local_store(L, T_INT);
        put_moves(L, c.m, c.n, true);
        return FALSE;
    }
    fputs("Illegal DUPX1!!\n", stderr);
    return TRUE;
}

bool_t lower_dup2(Lowering &L)
{
    uint32_t w = (uint32_t)(*L.cattr)->e.ext_attr;
    for (const InlineCase &c : dup2_cases) {
        if (c.word != w)
            continue;
        if (L.reserve((uintptr_t)c.n))
            return TRUE;
        put_moves(L, c.m, c.n, true);
        return FALSE;
    }
    fputs("Illegal DUP2!!\n", stderr);
    return TRUE;
}

// ---- array access --------------------------------------------------------------------------

bool_t lower_array(Lowering &L)
{
    CattrT self = *L.cattr;
    unsigned opc = Get_OPC(self);
    int in = L.int_in;
    bool base = (self->attr & pq::kBaseTested) != 0;
    bool index = (self->attr & pq::kIndexTested) != 0;
    bool is_aastore = opc == OPC_AASTORE;
    bool type = is_aastore ? (self->attr & pq::kTypeTested) != 0 : true;
    if (base && index && type) {
        L.store_self();
        return FALSE;
    }
    int array = in - 1, idx = in;
    if (opc == OPC_AASTORE || opc == OPC_IASTORE) {
        array = in - 2;
        idx = in - 1;
    } else if (opc == OPC_LASTORE) {
        array = in - 3;
        idx = in - 2;
    }
    assert(array >= 0 && idx >= 0);
    bool need_null = !base;
    bool need_bound = !index;
    bool need_type = !type;
    bool need_length = need_bound || need_type;
    if (need_length)
        raise_max_int_stack(L.minfo, L.bbattr, in + 1);
    int n = 1 + need_null + need_length + need_bound + 2 * need_type;
    if (L.reserve((uintptr_t)n))
        return TRUE;
    int scratch = in + 1;
    ASSERT_REG16(array);
    ASSERT_REG16(idx);
    ASSERT_REG16(scratch);
    if (need_null) {
        CattrT r = L.copy_as(OPC_NULLCHECK);
        Q(r).tag_opc2 &= (uint16_t)~1u;
        Q(r).source.s.first.unit.d.data = (uint16_t)array;
    }
    if (need_length) {
        CattrT r = L.copy_as(OPC_SIZELOAD);
        Q(r).destination.unit.d.data = (uint16_t)scratch;
        Q(r).source.s.first.unit.d.data = (uint16_t)array;
    }
    if (need_bound) {
        bool range = opc == OPC_ELEMENT_ADDRESS && (self->e.ext_attr & 0xFFFFu) != 0;
        CattrT r = L.copy_as(range ? OPC_SIZECHECK_RANGE : OPC_SIZECHECK);
        Q(r).source.s.first.unit.d.data = (uint16_t)idx;
        Q(r).source.s.second.unit.d.data = (uint16_t)scratch;
    }
    if (need_type) {
        CattrT r = L.copy_as(OPC_ELEMCLASSLOAD);
        Q(r).destination.unit.d.data = (uint16_t)scratch;
        Q(r).source.s.first.unit.d.data = (uint16_t)array;
        Q(r).source.s.second.unit.d.data = (uint16_t)scratch;
        r = L.copy_as(OPC_AASTORE_INSTANCEOF);
        Q(r).source.s.first.unit.d.data = (uint16_t)scratch;
        ASSERT_REG16(in);
        Q(r).source.s.second.unit.d.data = (uint16_t)in;
    }
    L.store_self();
    return FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Separate initialisation

int newarray_separate_initialize_ok(CattrT *, int32_t *element_num, MinfoT *minfo)
{
    if (minfo->_crinfo->_opt_level == OPTLEVEL_quick_optimization)
        return 0;
    return *element_num >= 1 && *element_num <= 8;
}

static bool is_primitive_field_char(char c)
{
    return c == 'B' || c == 'C' || c == 'D' || c == 'F' || c == 'I' || c == 'J' || c == 'S' || c == 'U' || c == 'Z';
}

int new_separate_initialize_ok(CattrT *, ClassClass *classdscr, int *field_num, MinfoT *minfo)
{
    if (minfo->_crinfo->_opt_level == OPTLEVEL_quick_optimization)
        return 0;
    int count = 0;
    bool all_primitive = true;
    for (ClassClass *k = classdscr; k != nullptr; k = k->superclass)
        for (unsigned i = 0; i < k->fields_count; i++) {
            FieldBlock *fb = &k->fields[i];
            if (fb->access & ACC_STATIC)
                continue;
            if (is_primitive_field_char(fb->signature[0]))
                count++;
            else
                all_primitive = false;
        }
    *field_num = count;
    return count >= 1 && count <= 8 && all_primitive;
}

void create_initialization_putfield(MinfoT *minfo, BBattrT *, CattrT **dest_cattr, CattrT *cattr, int object_stack,
                                    ClassClass *classdscr, int)
{
    for (ClassClass *k = classdscr; k != nullptr; k = k->superclass)
        for (unsigned i = 0; i < k->fields_count; i++) {
            FieldBlock *fb = &k->fields[i];
            if (fb->access & ACC_STATIC)
                continue;
            (*dest_cattr)++;
            CattrT r = emit_lowered_cattr(minfo, *cattr, *dest_cattr);
            switch (fb->signature[0]) {
            case 'B': case 'C': case 'I': case 'S': case 'U': case 'Z':
                set_opc(r, OPC_IPUTFIELD);
                break;
            case 'J':
                set_opc(r, OPC_LPUTFIELD);
                break;
            case 'F':
                set_opc(r, OPC_FPUTFIELD);
                break;
            case 'D':
                set_opc(r, OPC_DPUTFIELD);
                break;
            default:
                break;
            }
            r->e.ext_attr = 0;
            r->u2.fb = fb;
            assert((uintfast_t)(object_stack) <= 0xFFFF);
            Q(r).source.s.first.unit.d.data = (uint16_t)object_stack;
            Q(r).source.s.second.unit.d.data = 0;
            Q(r).tag_opc2 |= (uint16_t)(pq::kSepInit | TAG_OPC2_PRESET);
        }
}

void create_initialization_xastore(MinfoT *minfo, BBattrT *, CattrT **dest_cattr, CattrT *cattr, int object_stack,
                                   int element_num)
{
    for (int i = 0; i < element_num; i++) {
        (*dest_cattr)++;
        CattrT r = emit_lowered_cattr(minfo, *cattr, *dest_cattr);
        unsigned value_tag;
        switch ((*cattr)->u.h.idx1) {
        case T_BOOLEAN: case T_BYTE:
            set_opc(r, OPC_IASTORE);
            r->u.h.idx1 = 3;
            Set_BYTE_STORE_ARRAY(r, (*cattr)->u.h.idx1);
            value_tag = 0x13;
            break;
        case T_CHAR:
            set_opc(r, OPC_IASTORE);
            r->u.h.idx1 = 5;
            value_tag = 0x13;
            break;
        case T_SHORT:
            set_opc(r, OPC_IASTORE);
            r->u.h.idx1 = 4;
            value_tag = 0x13;
            break;
        case T_INT:
            set_opc(r, OPC_IASTORE);
            r->u.h.idx1 = 1;
            value_tag = 0x13;
            break;
        case T_LONG:
            set_opc(r, OPC_LASTORE);
            value_tag = 0x33;
            break;
        case T_FLOAT:
            set_opc(r, OPC_FASTORE);
            value_tag = 0x53;
            break;
        case T_DOUBLE:
            set_opc(r, OPC_DASTORE);
            value_tag = 0x43;
            break;
        default:
            assert(0);
            value_tag = 0x13;
            break;
        }
        Q(r).tag_opc2 |= TAG_OPC2_PRESET;
        Q(r).source.op_list = nullptr;
        Set_OPRAND(0x21, object_stack, r, minfo);
        Set_OPRAND(0x13, i, r, minfo);
        Set_OPRAND((unsigned short)value_tag, 0, r, minfo);
    }
}

// ---------------------------------------------------------------------------------------
// dup2copy

JIT_Result_type dup2copy(MinfoT *minfo)
{
    Lowering L;
    L.minfo = minfo;
    switch (lumora_os_type) {
    case 3: case 10:
        L.HOTPAGESIZE = 64000;
        break;
    default:
        L.HOTPAGESIZE = 4000;
        break;
    }
    alloc_codeattr(minfo, -50);

    int entry_bb = minfo->n_bb > 2 ? entry_block_index(minfo) : -1;
    for (int bb_idx = 1; bb_idx < minfo->n_bb - 1; bb_idx++) {
        BBattrT *bbattr = minfo->bb_table[bb_idx];
        L.bbattr = bbattr;
        L.cattr = bbattr->ca_table;
        L.margin = 0;
        L.isHandlerEntryPoint = 0;
        L.c_idx = 0;
        L.margin_info = {bbattr->ca_table, bbattr->n_code, bbattr->ca_table, bbattr->n_code, 1, &L.c_idx};
        if (bbattr->attr & BBATTR_UNREACHABLE_CODE)
            continue;
        if (bbattr->attr & BBATTR_HANDLER_ENTRY_POINT) {
            L.isHandlerEntryPoint = 1;
            L.margin += 1;
        }
        bool is_entry = bb_idx == entry_bb;
        if (is_entry)
            L.margin += entry_margin(minfo);
        if (bbattr->n_code == 0)
            continue;
        L.margin_info.new_ncode = L.margin + 2 * bbattr->n_code;
        L.dest_cattr = L.margin_info.new_cattr = bbattr->ca_table;
        if (L.margin > 0) {
            auto *a = static_cast<CattrT *>(
                jit_wmem_alloc(FALSE, minfo->wsid, L.margin_info.new_ncode * sizeof(CattrT)));
            if (a == nullptr) {
                fputs(out_of_memory_message, stderr);
                return TRUE;
            }
            L.margin_info.new_cattr = L.dest_cattr = a;
            L.margin_info.first_time = 0;
        }
        if (L.isHandlerEntryPoint)
            lower_handler_entry(L, bb_idx);
        if (is_entry)
            lower_entry(L);

        uint32_t n_code = bbattr->n_code;
        for (L.c_idx = 0; L.c_idx < n_code; L.cattr++, L.dest_cattr++, L.c_idx++) {
            CattrT ca = *L.cattr;
            L.int_out = int_out_reg(ca);
            L.int_in = int_in_reg(ca);
            L.fp_out = fp_out_reg(ca);
            L.fp_in = fp_in_reg(ca);
            Q(ca).tag_opc = 0;
            Q(ca).destination.unit.tag = 0;
            Q(ca).source.s.first.unit.tag = 0;
            Q(ca).source.s.second.unit.tag = 0;
            Q(ca).tag_opc2 = 0;

            bool_t failed = FALSE;
            unsigned opc = Get_OPC(ca);
            switch (opc) {
            case OPC_IINVOKE: case OPC_LINVOKE: case OPC_FINVOKE: case OPC_DINVOKE: case OPC_AINVOKE:
            case OPC_VINVOKE: case OPC_ANYINVOKE:
                failed = lower_invocation(L);
                break;
            case OPC_IRETURN: case OPC_LRETURN: case OPC_FRETURN: case OPC_DRETURN: case OPC_ARETURN:
                failed = lower_return(L);
                break;
            case OPC_OTHER:
                if (Get_OTHERS_OP(ca) == OTHERS_OP_RETURN)
                    failed = lower_return(L);
                else
                    L.store_self();
                break;
            case OPC_ACMP1:
                failed = lower_acmp1(L);
                break;
            case OPC_IOP2:
                failed = lower_iop2(L);
                break;
            case OPC_ATHROW: case OPC_MONITOR: case OPC_ARRAYLENGTH:
                failed = lower_reference_use(L);
                break;
            case OPC_SCONST:
                failed = lower_sconst(L);
                break;
            case OPC_NEW:
                failed = lower_new(L);
                break;
            case OPC_NEWARRAY:
                failed = lower_newarray(L);
                break;
            case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
            case OPC_IPUTFIELD: case OPC_LPUTFIELD: case OPC_FPUTFIELD: case OPC_DPUTFIELD: case OPC_APUTFIELD:
                failed = lower_field(L);
                break;
            case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC:
            case OPC_AGETSTATIC: case OPC_IPUTSTATIC: case OPC_LPUTSTATIC: case OPC_FPUTSTATIC:
            case OPC_DPUTSTATIC: case OPC_APUTSTATIC:
                failed = lower_static(L);
                break;
            case OPC_POPN:
                failed = lower_popn(L);
                break;
            case OPC_DUP:
                failed = lower_dup(L);
                break;
            case OPC_DUP2:
                failed = lower_dup2(L);
                break;
            case OPC_DUP_X1:
                failed = lower_dup_x1(L);
                break;
            case OPC_SWAP:
                failed = lower_swap(L);
                break;
            case OPC_DUP_X2:
                failed = dup1x2_generate_cattr(minfo, L.cattr, &L.dest_cattr, L.int_in, L.int_out, L.fp_in,
                                               &L.margin_info);
                break;
            case OPC_DUP2_X1:
                failed = dup2x1_generate_cattr(minfo, L.cattr, &L.dest_cattr, L.int_in, L.fp_in, &L.margin_info);
                break;
            case OPC_DUP2_X2:
                failed = dup2x2_generate_cattr(minfo, L.cattr, &L.dest_cattr, L.int_in, L.fp_in, &L.margin_info);
                break;
            case OPC_IALOAD: case OPC_IASTORE: case OPC_LALOAD: case OPC_LASTORE: case OPC_FALOAD:
            case OPC_FASTORE: case OPC_DALOAD: case OPC_DASTORE: case OPC_AALOAD: case OPC_AASTORE:
            case OPC_ELEMENT_ADDRESS:
                failed = lower_array(L);
                break;
            default:
                L.store_self();
                break;
            }
            if (failed)
                return TRUE;
        }

        if (L.margin_info.first_time == 0) {
            L.margin = (unsigned)(L.dest_cattr - L.margin_info.new_cattr) - bbattr->n_code;
            L.total_margin += L.margin;
            bbattr->n_code += L.margin;
            bbattr->ca_table_size = bbattr->n_code;
            bbattr->ca_table = L.margin_info.new_cattr;
        }
    }
    minfo->n_code += (int32_t)L.total_margin;
    minfo->max_nargments = L.maxnargs;
    minfo->n_invoke = L.n_invocations;
    return FALSE;
}

// ---------------------------------------------------------------------------------------
// Room that the in-place expansion of a trivial callee will need (0 to 3 records).

int trivCountMargin(MinfoT *, CattrT *cattr, BBattrT *BB)
{
    CattrT ca = *cattr;
    unsigned kind = Get_INVOKE_OP(ca);
    if (kind != pq::kInvokeStatic && kind != pq::kInvokeStaticQuick && kind != INVOKE_OP_NONVIRTUAL_QUICK &&
        kind != INVOKE_OP_SUPER_QUICK)
        return 0;
    MethodBlock *m = callee_of(ca, BB);
    unsigned t = (m->xe.jit_data.CompiledCodeFlags >> 4) & 0xFu;
    int s = (m->member.access & ACC_SYNCHRONIZED) ? 1 : 0;
    switch (t) {
    case 1:
        return s;
    case 2: case 3: case 6: case 7:
        return s ? 2 : 0;
    case 4: case 5: case 8:
        return s ? 3 : 1;
    default:
        assert(0);
        return 0;
    }
}
