// Commoning against a small reference interpreter of quadruples: generated methods (straight
// blocks, diamonds and counted loops holding field and static loads and stores through object
// locals that may alias or be null, arithmetic, copies and calls; in one family also objects
// made by the method, which calls and other code can see only once they are passed on; in
// another int arrays, read and written at checked and unchecked indexes inside loops) run
// before and after the pass from several starting states, which between them take every path;
// the final locals, the objects the caller can see and the statics, and whether and where a null
// object stopped the run, must be the same.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dfQ_commoning.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

using CommoningDiff = QuadTest;

constexpr int N_INT = 8;          // int locals 0..7; local 7 counts loop iterations
constexpr int COUNTER = 7;
constexpr int OBJ0 = 8;           // object locals 8..10
constexpr int N_OBJ = 3;
constexpr int NLOCALS = OBJ0 + N_OBJ;

struct Fields {
    ClassClass cb{};
    FieldBlock f{}, g{}, s{}, t{}, o{};
    Fields()
    {
        cb.name = const_cast<char *>("q/D");
        auto set = [&](FieldBlock &fb, const char *name, uint32_t value, uint16_t access) {
            fb.clazz = &cb;
            fb.name = const_cast<char *>(name);
            fb.signature = const_cast<char *>("I");
            fb.value = value;
            fb.access = access;
        };
        set(f, "f", 8, 0);
        set(g, "g", 12, 0);
        set(s, "s", 0, ACC_STATIC);
        set(t, "t", 4, ACC_STATIC);
        set(o, "o", 8, ACC_STATIC);
        o.signature = const_cast<char *>("Ljava/lang/Object;");
    }
};

// ---------------------------------------------------------------------------------------
// The reference interpreter

struct State {
    std::vector<int32_t> ints;    // by local number (cache locals too)
    std::vector<int> objs;        // object locals: heap index, -1 for null
    std::vector<int32_t> heap_f, heap_g;
    // Objects made by the method (heap index 2 on) that were passed to other code, and the
    // object in the static o (-1 for null).
    std::vector<bool> published;
    int o = -1;
    int32_t s = 0, t = 0;
    std::vector<std::vector<int32_t>> arrays;   // the caller's int arrays, named by array locals
    bool npe = false;
    int steps = 0;

    // What the caller can see: the objects and statics, and whether a null object stopped the
    // run; the locals too when the method returned (no handler of the method sees them after a
    // failure, the generated methods having no try regions).
    std::string observable() const
    {
        std::ostringstream o;
        for (int v = 0; v < N_INT && !npe; v++)
            o << ints[v] << ' ';
        for (int v = 0; v < N_OBJ && !npe; v++)
            o << objs[OBJ0 + v] << ' ';
        for (size_t k = 0; k < heap_f.size(); k++)
            if (visible((int)k))
                o << heap_f[k] << '/' << heap_g[k] << ' ';
        for (const std::vector<int32_t> &a : arrays) {
            o << '[';
            for (int32_t x : a)
                o << x << ' ';
            o << ']';
        }
        o << s << ' ' << t << " o" << this->o << (npe ? " npe" : "");
        return o.str();
    }
    // Whether other code can reach heap object x: the two the caller passed, those the method
    // passed on, and the one in the static.
    bool visible(int x) const
    {
        return x >= 0 && (x < 2 || published[(size_t)x] || x == o);
    }
};

int32_t value(const State &st, CattrT ca, const data_unit *du)
{
    switch (Get_memclass_dunit(du)) {
    case MC_LOCAL: return st.ints[data_dunit(du)];
    case MC_POS_LITERAL: return data_dunit(du);
    case MC_NEG_LITERAL: return -(int32_t)data_dunit(du);
    case MC_IdxLITERAL: return (int32_t)QUAD(ca).imm.imm32;
    default: ADD_FAILURE() << "operand class " << Get_memclass_dunit(du); return 0;
    }
}

// Runs the method from `st`; false when it did not end (it always should).
bool run(const QMethod &q, const Fields &fl, State &st)
{
    const MinfoT &m = q.m;
    st.ints.resize(m.nlocals + 2, 0);
    st.objs.resize(m.nlocals + 2, -1);
    int b = 1;
    while (b != m.n_bb - 1) {
        BBattrT *bb = m.bb_table[b];
        bool taken = false;
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca))
                continue;
            if (++st.steps > 10000)
                return false;
            const Quadruple &qd = QUAD(ca);
            // An element access: the array local's array, and the index (in range: the accesses
            // that may fail come after a check of their index).
            auto element = [&](const data_unit *arr, const data_unit *ix) -> int32_t & {
                std::vector<int32_t> &a = st.arrays[(size_t)st.objs[data_dunit(arr)]];
                const int32_t i = value(st, ca, ix);
                if (i < 0 || i >= (int32_t)a.size()) {
                    ADD_FAILURE() << "an element access out of range";
                    static int32_t spare;
                    return spare;
                }
                return a[(size_t)i];
            };
            const data_unit *d = &qd.destination, *a = &qd.source.s.first, *c = &qd.source.s.second;
            auto obj = [&](const data_unit *du) { return st.objs[data_dunit(du)]; };
            auto field = [&](int o, const FieldBlock *fb) -> int32_t & {
                return fb == &fl.f ? st.heap_f[o] : st.heap_g[o];
            };
            switch (Get_OPC(ca)) {
            case OPC_IMOVE: st.ints[data_dunit(d)] = value(st, ca, a); break;
            case OPC_AMOVE: st.objs[data_dunit(d)] = obj(a); break;
            case OPC_IOP2: {
                const int32_t x = value(st, ca, a), y = value(st, ca, c);
                int32_t r = 0;
                switch (ca->u.h.idx1) {
                case OPB_ADD: r = (int32_t)((uint32_t)x + (uint32_t)y); break;
                case OPB_SUB: r = (int32_t)((uint32_t)x - (uint32_t)y); break;
                case OPB_MUL: r = (int32_t)((uint32_t)x * (uint32_t)y); break;
                default: ADD_FAILURE() << "operation " << ca->u.h.idx1;
                }
                st.ints[data_dunit(d)] = r;
                break;
            }
            case OPC_IGETFIELD: {
                const int o = obj(a);
                if (o < 0) {
                    EXPECT_FALSE(Get_ALL_EXCEPTION_FREE(ca)) << "a load marked exception-free failed";
                    st.npe = true;
                    return true;
                }
                st.ints[data_dunit(d)] = field(o, ca->u2.fb);
                break;
            }
            case OPC_IPUTFIELD: {
                const int o = obj(a);
                if (o < 0) {
                    st.npe = true;
                    return true;
                }
                field(o, ca->u2.fb) = value(st, ca, c);
                break;
            }
            case OPC_IGETSTATIC: st.ints[data_dunit(d)] = ca->u2.fb == &fl.s ? st.s : st.t; break;
            case OPC_IPUTSTATIC: (ca->u2.fb == &fl.s ? st.s : st.t) = value(st, ca, a); break;
            case OPC_VINVOKE:
                // The callee: bumps s, the f of the object in local 8 and the f of every object the
                // method passed on (of those it can reach).
                st.s += 1 + (st.arrays.empty() ? 0 : st.arrays[0][1]);
                if (!st.arrays.empty())
                    st.arrays[1][2] += 1;
                if (st.o >= 2)
                    st.published[(size_t)st.o] = true;
                if (st.visible(st.objs[OBJ0]))
                    st.heap_f[st.objs[OBJ0]] += 1;
                for (size_t o = 2; o < st.heap_f.size(); o++)
                    if (st.published[o] && (int)o != st.objs[OBJ0])
                        st.heap_f[o] += 1;
                break;
            case OPC_NEW:
                st.objs[data_dunit(d)] = (int)st.heap_f.size();
                st.heap_f.push_back(0);
                st.heap_g.push_back(0);
                st.published.push_back(false);
                break;
            case OPC_AARGCOPY:
                if (obj(a) >= 0)
                    st.published[(size_t)obj(a)] = true;
                break;
            case OPC_APUTSTATIC: st.o = obj(a); break;
            case OPC_IALOAD: st.ints[data_dunit(d)] = element(a, c); break;
            case OPC_IASTORE: {
                const oprnd_list *l = qd.source.op_list;
                element(&l->source, &l->next->source) = value(st, ca, &l->next->next->source);
                break;
            }
            case OPC_SIZECHECK: {
                const int32_t i = value(st, ca, a);
                if (i < 0 || i >= value(st, ca, c)) {
                    st.npe = true;   // the index is out of range: the run stops here
                    return true;
                }
                break;
            }
            case OPC_ICMP2: taken = value(st, ca, a) < value(st, ca, c); break;
            case OPC_IRETURN: break;
            default: ADD_FAILURE() << "opcode " << Get_OPC(ca); return false;
            }
        }
        b = bb->fwd_entry[taken && bb->n_fwd_entry > 1 ? 1 : 0];
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The generator

// With `sure` set the methods also reach fields through local SURE, which always holds one of
// the objects (never null, so its accesses cannot fail): stores through it and stores of
// statics may then be delayed across loops and joins, and aliasing with the other locals stays.
constexpr int SURE = OBJ0 + N_OBJ;

// With `arrays` set the methods also read and write elements of two int arrays (of ARRAY_LEN
// elements, named by the array locals ARR0 and ARR0 + 1, which may name the same array) at a
// literal index, at the index in local FIXED (never written, always in range) or at any int
// local after a check of it; the callee reads element 1 of the first array and bumps element 2
// of the second.
constexpr int ARR0 = SURE + 1;
constexpr int FIXED = SURE + 3;
constexpr int ARRAY_LEN = 4;

struct Gen {
    std::mt19937 rng;
    Fields &fl;
    QMethod *q = nullptr;
    int next_block = 1;
    bool sure = false;

    bool fresh = false;   // objects made by the method, passed on now and then
    bool arrays = false;

    Gen(unsigned seed, Fields &f, bool with_sure = false, bool with_fresh = false, bool with_arrays = false)
        : rng(seed), fl(f), sure(with_sure), fresh(with_fresh), arrays(with_arrays)
    {
    }
    int pick(int n) { return (int)(rng() % (unsigned)n); }
    data_unit any_int() { return pick(4) == 0 ? K(pick(7) - 3) : I(pick(N_INT - 1)); }
    data_unit int_dest() { return I(pick(N_INT - 1)); }
    data_unit obj() { return A(OBJ0 + pick(N_OBJ)); }
    FieldBlock *a_field() { return pick(3) == 0 ? &fl.g : &fl.f; }

    // Locals 9 and 10 receive new objects and are copied into any object local; any object local
    // may be passed to the callee or stored into a static.
    void fresh_quad(int b)
    {
        const data_unit mine = A(OBJ0 + 1 + pick(2));
        switch (pick(8)) {
        case 6:
            q->q1(b, OPC_AMOVE, 0, obj(), mine);
            break;
        case 7: {
            CattrT ca = q->q1(b, OPC_IGETFIELD, 0, int_dest(), obj(), 0xD);
            ca->u2.fb = a_field();
            break;
        }
        case 0: {
            CattrT ca = q->q0(b, OPC_NEW);
            ca->u2.cb = &fl.cb;
            QUAD(ca).destination = mine;
            QUAD(ca).tag_opc &= 0x0FFF;
            break;
        }
        case 1: {
            q->q1(b, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 0), obj());
            CattrT ca = q->add(b, OPC_VINVOKE, 0, NONE(), NONE(), NONE(), UD_NOOPRND, 0x0);
            ca->attr |= CATTR_UNRESOLVED | (4u << 16);
            break;
        }
        case 2: {
            CattrT ca = q->q1(b, OPC_APUTSTATIC, 0, NONE(), obj());
            ca->u2.fb = &fl.o;
            break;
        }
        case 3: case 4: {
            CattrT ca = q->q2(b, OPC_IPUTFIELD, 0, NONE(), mine, any_int(), 0xD);
            ca->u2.fb = a_field();
            break;
        }
        default: {
            CattrT ca = q->q1(b, OPC_IGETFIELD, 0, int_dest(), mine, 0xD);
            ca->u2.fb = a_field();
            break;
        }
        }
    }

    void element_quad(int b)
    {
        const data_unit arr = A(ARR0 + pick(2));
        data_unit ix = K(pick(ARRAY_LEN));
        switch (pick(3)) {
        case 0: break;
        case 1: ix = I(FIXED); break;
        default:
            ix = I(pick(N_INT - 1));
            q->q2(b, OPC_SIZECHECK, 0, unit(MC_NOT_USE, TP_OBJECT, 0xFFFF), ix, K(ARRAY_LEN), 0x0);
            break;
        }
        if (pick(2) == 0)
            q->q2(b, OPC_IALOAD, 1, int_dest(), arr, ix);
        else
            q->list(b, OPC_IASTORE, 1, NONE(), {arr, ix, any_int()});
    }

    void quad(int b)
    {
        if (arrays && pick(5) < 2) {
            element_quad(b);
            return;
        }
        if (fresh && pick(3) == 0) {
            fresh_quad(b);
            return;
        }
        if (sure && pick(3) == 0) {
            switch (pick(4)) {
            case 0: {
                CattrT ca = q->q1(b, OPC_IGETFIELD, 0, int_dest(), A(SURE));
                ca->u2.fb = a_field();
                break;
            }
            case 1: case 2: {
                CattrT ca = q->q2(b, OPC_IPUTFIELD, 0, NONE(), A(SURE), any_int());
                ca->u2.fb = a_field();
                break;
            }
            default: {
                CattrT ca = q->q1(b, OPC_IPUTSTATIC, 0, NONE(), any_int());
                ca->u2.fb = pick(2) ? &fl.s : &fl.t;
                break;
            }
            }
            return;
        }
        switch (pick(11)) {
        case 0: case 1: case 2: {
            CattrT ca = q->q1(b, OPC_IGETFIELD, 0, int_dest(), obj(), 0xD);
            ca->u2.fb = a_field();
            break;
        }
        case 3: {
            CattrT ca = q->q2(b, OPC_IPUTFIELD, 0, NONE(), obj(), any_int(), 0xD);
            ca->u2.fb = a_field();
            break;
        }
        case 4: {
            CattrT ca = q->add(b, OPC_IGETSTATIC, 0, int_dest(), NONE(), NONE(), UD_NOOPRND);
            ca->u2.fb = pick(2) ? &fl.s : &fl.t;
            break;
        }
        case 5: {
            CattrT ca = q->q1(b, OPC_IPUTSTATIC, 0, NONE(), any_int());
            ca->u2.fb = pick(2) ? &fl.s : &fl.t;
            break;
        }
        case 6: case 7: {
            static const int ops[3] = {OPB_ADD, OPB_SUB, OPB_MUL};
            q->q2(b, OPC_IOP2, ops[pick(3)], int_dest(), I(pick(N_INT - 1)), any_int());
            break;
        }
        case 8: q->q1(b, OPC_IMOVE, 0, int_dest(), any_int()); break;
        case 9: q->q1(b, OPC_AMOVE, 0, obj(), obj()); break;
        default: {
            if (pick(3) == 0) {
                CattrT ca = q->add(b, OPC_VINVOKE, 0, NONE(), NONE(), NONE(), UD_NOOPRND, 0x0);
                ca->attr |= CATTR_UNRESOLVED | (4u << 16);
            } else {
                CattrT ca = q->q1(b, OPC_IGETFIELD, 0, int_dest(), obj(), 0xD);
                ca->u2.fb = a_field();
            }
            break;
        }
        }
    }
    void quads(int b, int lo, int hi)
    {
        for (int n = lo + pick(hi - lo + 1); n > 0; n--)
            quad(b);
    }

    // Regions: blocks numbered in order; each region falls into the next block.
    struct Plan {
        int kind;   // 0 straight, 1 diamond, 2 loop, 3 loop around a diamond
    };
    int blocks_of(int kind) { return kind == 0 ? 1 : kind == 1 ? 3 : kind == 2 ? 2 : 5; }

    std::unique_ptr<QMethod> make()
    {
        std::vector<int> kinds;
        int total = 0;
        for (int n = 1 + pick(4); n > 0; n--) {
            kinds.push_back(pick(4));
            total += blocks_of(kinds.back());
        }
        total += 1;   // the return block
        auto m = std::make_unique<QMethod>(total, arrays ? FIXED + 1 : sure ? SURE + 1 : NLOCALS);
        q = m.get();
        int b = 1;
        for (int k : kinds) {
            switch (k) {
            case 0:
                quads(b, 1, 5);
                b += 1;
                break;
            case 1:   // b: test; b+1, b+2 arms; join = next region
                quads(b, 0, 3);
                q->q2(b, OPC_ICMP2, 0, NONE(), I(pick(N_INT - 1)), any_int());
                quads(b + 1, 1, 4);
                quads(b + 2, 1, 4);
                q->edges(b, {(BBidxT)(b + 1), (BBidxT)(b + 2)});
                q->edges(b + 1, {(BBidxT)(b + 3)});
                q->edges(b + 2, {(BBidxT)(b + 3)});
                b += 3;
                break;
            case 2:   // b: pre-entry; b+1: body and test
                quads(b, 0, 2);
                q->q1(b, OPC_IMOVE, 0, I(COUNTER), K(0));
                quads(b + 1, 1, 6);
                q->q2(b + 1, OPC_IOP2, OPB_ADD, I(COUNTER), I(COUNTER), K(1));
                q->q2(b + 1, OPC_ICMP2, 0, NONE(), I(COUNTER), K(1 + pick(3)));
                q->edges(b + 1, {(BBidxT)(b + 2), (BBidxT)(b + 1)});
                b += 2;
                break;
            default:  // b: pre-entry; b+1: head test; b+2, b+3 arms; b+4: latch
                quads(b, 0, 2);
                q->q1(b, OPC_IMOVE, 0, I(COUNTER), K(0));
                quads(b + 1, 0, 3);
                q->q2(b + 1, OPC_ICMP2, 0, NONE(), I(pick(N_INT - 1)), any_int());
                quads(b + 2, 1, 4);
                quads(b + 3, 0, 3);
                quads(b + 4, 0, 2);
                q->q2(b + 4, OPC_IOP2, OPB_ADD, I(COUNTER), I(COUNTER), K(1));
                q->q2(b + 4, OPC_ICMP2, 0, NONE(), I(COUNTER), K(1 + pick(3)));
                q->edges(b + 1, {(BBidxT)(b + 2), (BBidxT)(b + 3)});
                q->edges(b + 2, {(BBidxT)(b + 4)});
                q->edges(b + 3, {(BBidxT)(b + 4)});
                q->edges(b + 4, {(BBidxT)(b + 5), (BBidxT)(b + 1)});
                b += 5;
                break;
            }
        }
        q->q1(b, OPC_IRETURN, 0, unit(MC_RETURN, TP_INT, 0), I(pick(N_INT - 1)));
        q->finish();
        q->m.wsid_dataflow = jit_wmem_init(0, FALSE);
        q->mb.member.access = ACC_STATIC;
        return m;
    }

    // Starting states: int locals small numbers, two objects with the object locals naming them
    // apart, aliased, or null.
    std::vector<State> starts()
    {
        std::vector<State> out;
        const int shapes[][N_OBJ] = {{0, 1, 0}, {0, 0, 0}, {0, 1, -1}, {-1, 0, 1}, {1, 0, -1}, {0, 1, 1}};
        for (const auto &sh : shapes) {
            State st;
            st.ints.assign(N_INT, 0);
            for (int v = 0; v < N_INT - 1; v++)
                st.ints[v] = pick(9) - 4;
            st.objs.assign(FIXED + 1, -1);
            for (int v = 0; v < N_OBJ; v++)
                st.objs[OBJ0 + v] = sh[v];
            if (sure)
                st.objs[SURE] = pick(2);
            st.heap_f = {pick(5), pick(5) + 10};
            st.heap_g = {pick(5) + 20, pick(5) + 30};
            st.published = {true, true};
            if (arrays) {
                st.ints.resize(FIXED + 1, 0);
                st.ints[FIXED] = pick(ARRAY_LEN);
                st.objs[ARR0] = 0;
                st.objs[ARR0 + 1] = pick(2);
                st.arrays.assign(2, std::vector<int32_t>(ARRAY_LEN));
                for (std::vector<int32_t> &a : st.arrays)
                    for (int32_t &x : a)
                        x = pick(9) - 4;
            }
            st.s = pick(5);
            st.t = pick(5) - 10;
            out.push_back(st);
        }
        return out;
    }
};

// The method's blocks as text, one line per quadruple.
std::string listing_of(const QMethod &q)
{
    std::string out;
    for (int b = 1; b < q.m.n_bb - 1; b++)
        for (const std::string &l : q.lines(b))
            out += std::to_string(b) + ": " + l + "\n";
    return out;
}

// Runs q from every start, rewrites it with commoning (twice, as the optimizer loop does), runs
// it again from every start and requires the same observable state each time.
void same_on_every_path(QMethod &q, const Fields &fl, const std::vector<State> &starts, unsigned seed, int &states)
{
    std::vector<std::string> before;
    for (State st : starts) {
        ASSERT_TRUE(run(q, fl, st)) << "seed " << seed;
        before.push_back(st.observable());
    }
    std::string listing = listing_of(q);
    for (int pass = 0; pass < 2; pass++)
        ASSERT_EQ(dataflow_Q_commoning(&q.m, &q.dfa), 0);
    listing += "after:\n" + listing_of(q);
    for (size_t k = 0; k < starts.size(); k++) {
        State st = starts[k];
        ASSERT_TRUE(run(q, fl, st)) << "seed " << seed;
        ASSERT_EQ(st.observable(), before[k]) << "seed " << seed << " start " << k << "\n" << listing;
        states++;
    }
}

TEST_F(CommoningDiff, RewrittenMethodsBehaveAsTheOriginalsOnEveryPath)
{
    Fields fl;
    int rewritten = 0, states = 0, fed_by_stores = 0;
    for (unsigned seed = 1; seed <= 300; seed++) {
        Gen gen(seed, fl);
        std::unique_ptr<QMethod> q = gen.make();
        const int32_t code_before = q->m.n_code;
        ASSERT_NO_FATAL_FAILURE(same_on_every_path(*q, fl, gen.starts(), seed, states));
        if (q->m.nlocals != NLOCALS || q->m.n_code != code_before)
            rewritten++;
        // A store followed by a copy of its value into a cache local (a number past the method's).
        for (int b = 1; b < q->m.n_bb - 1; b++) {
            BBattrT *bb = q->m.bb_table[b];
            for (uint32_t k = 0; k + 1 < bb->n_code; k++) {
                CattrT st = bb->ca_table[k], cp = bb->ca_table[k + 1];
                const int opc = (int)Get_OPC(st);
                if ((opc == OPC_IPUTFIELD || opc == OPC_IPUTSTATIC) && Get_OPC(cp) == OPC_IMOVE &&
                    (int)data_dunit(dest_cattr(cp)) >= NLOCALS)
                    fed_by_stores++;
            }
        }
    }
    // The generated methods give the pass work: most of them are rewritten.
    EXPECT_GT(rewritten, 150);
    // and stores feed cache locals in many of them.
    EXPECT_GT(fed_by_stores, 60);
    EXPECT_EQ(states, 300 * 6);
}

// The stores of a method per block, in order, as text.
std::vector<std::string> stores_by_block(const QMethod &q)
{
    std::vector<std::string> out;
    for (int b = 1; b < q.m.n_bb - 1; b++) {
        std::string l;
        BBattrT *bb = q.m.bb_table[b];
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            const int opc = (int)Get_OPC(ca);
            if (!Get_REMOVED(ca) && (opc == OPC_IPUTFIELD || opc == OPC_IPUTSTATIC))
                l += std::to_string(opc) + (ca->u2.fb != nullptr ? ca->u2.fb->name : "?") + " ";
        }
        out.push_back(l);
    }
    return out;
}

// Stores delayed past loops and joins (through a local that always holds an object, so that
// nothing but calls, failing loads and aliasing stops them): the rewritten methods leave the
// objects and statics as the originals do, on every path, and the pass does move stores.
TEST_F(CommoningDiff, MethodsWithDelayedStoresBehaveAsTheOriginalsOnEveryPath)
{
    Fields fl;
    int moved = 0, states = 0;
    for (unsigned seed = 1; seed <= 300; seed++) {
        Gen gen(seed, fl, true);
        std::unique_ptr<QMethod> q = gen.make();
        const std::vector<std::string> stores_before = stores_by_block(*q);
        ASSERT_NO_FATAL_FAILURE(same_on_every_path(*q, fl, gen.starts(), seed, states));
        if (stores_by_block(*q) != stores_before)
            moved++;
    }
    EXPECT_GT(moved, 40);
    EXPECT_EQ(states, 300 * 6);
}

} // namespace

namespace {

// Objects made by the method: their fields are kept in cache locals across calls and failing
// loads until the object is passed on (as an argument or into a static); the rewritten methods
// leave every object the caller or a callee can see, and the statics, as the originals do.
TEST_F(CommoningDiff, MethodsMakingObjectsBehaveAsTheOriginalsOnEveryPath)
{
    Fields fl;
    int states = 0;
    for (unsigned seed = 1; seed <= 300; seed++) {
        for (bool sure : {false, true}) {
            Gen gen(seed, fl, sure, true);
            std::unique_ptr<QMethod> q = gen.make();
            ASSERT_NO_FATAL_FAILURE(same_on_every_path(*q, fl, gen.starts(), seed, states));
        }
    }
    EXPECT_EQ(states, 300 * 2 * 6);
}

} // namespace

namespace {

// The element stores of a method per block, in order, as text (array local, index, value).
std::vector<std::string> element_stores_by_block(const QMethod &q)
{
    std::vector<std::string> out;
    for (int b = 1; b < q.m.n_bb - 1; b++) {
        std::string l;
        BBattrT *bb = q.m.bb_table[b];
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca) || Get_OPC(ca) != OPC_IASTORE)
                continue;
            const oprnd_list *o = QUAD(ca).source.op_list;
            l += std::to_string(data_dunit(&o->source)) + "[" + std::to_string(Get_memclass_dunit(&o->next->source)) +
                 ":" + std::to_string(data_dunit(&o->next->source)) + "] ";
        }
        out.push_back(l);
    }
    return out;
}

// Element stores in loops and joins, beside field and static stores: the arrays may be one,
// an index may be a literal, a local that never changes or any local after its check, and a
// call reads and writes array elements. The rewritten methods leave the arrays, objects and
// statics as the originals do on every path, and element stores do move.
TEST_F(CommoningDiff, MethodsWithElementStoresBehaveAsTheOriginalsOnEveryPath)
{
    Fields fl;
    int moved = 0, states = 0;
    for (unsigned seed = 1; seed <= 300; seed++) {
        Gen gen(seed, fl, true, false, true);
        std::unique_ptr<QMethod> q = gen.make();
        const std::vector<std::string> stores_before = element_stores_by_block(*q);
        ASSERT_NO_FATAL_FAILURE(same_on_every_path(*q, fl, gen.starts(), seed, states));
        if (element_stores_by_block(*q) != stores_before)
            moved++;
    }
    EXPECT_GT(moved, 5);
    EXPECT_EQ(states, 300 * 6);
}

} // namespace
