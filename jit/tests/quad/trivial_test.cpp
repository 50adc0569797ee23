// Calls of trivial methods expanded in place while the quadruples are generated: each case builds
// a block with the argument copies, the call marked as a trivial call and the free slots the
// lowering reserved after it, runs the generation and compares the block's dump lines (the
// address of the callee shown as <callee>, of a constant-pool entry as <entry>).
#include "quad_fixture.h"

#include <deque>
#include <functional>

namespace {

using quad_trivial = QuadTest;

// nlocals 6, 4 integer and 2 floating-point stack registers: integer register k is variable
// 6 + k, floating-point register k is 10 + k; the monitor local of an expansion is 12.
constexpr int NL = 6, MI = 4, MF = 2;
constexpr uint32_t TRIVIAL_CALL = 0x1000000u;
constexpr unsigned STATIC_CALL = 1, RECEIVER_CALL = INVOKE_OP_NONVIRTUAL_QUICK, VIRTUAL_CALL = INVOKE_OP_VIRTUAL;

// The callee's class: a constant pool with an int, a float and a string constant, a static int
// field of its own, one of another class, a final one, and instance fields int and long.
struct Callees {
    ClassClass own{}, other{}, integer{};
    FieldBlock own_static{}, other_static{}, final_static{}, int_field{}, long_field{};
    int32_t own_static_value = 0, other_static_value = 0, final_value = -7;
    unsigned char types[12]{};
    cp_item_type cp[12]{};
    HObject string_object{};
    struct Callee {
        MethodBlock mb{};
        unsigned char code[12]{};
    };
    std::deque<Callee> made;   // one method block per call

    Callees()
    {
        own.name = const_cast<char *>("Own");
        own.constantpool = cp;
        other.name = const_cast<char *>("Other");
        other.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
        cp[0].type = types;
        entry(1, CONSTANT_Integer | CONSTANT_POOL_ENTRY_RESOLVED).i = 70000;
        entry(2, CONSTANT_Integer | CONSTANT_POOL_ENTRY_RESOLVED).i = -5;
        entry(3, CONSTANT_Float | CONSTANT_POOL_ENTRY_RESOLVED).f = 1.5f;
        entry(4, CONSTANT_String | CONSTANT_POOL_ENTRY_RESOLVED).p = &string_object;
        field(5, own_static, &own, "I", ACC_STATIC, &own_static_value);
        field(6, other_static, &other, "I", ACC_STATIC, &other_static_value);
        field(7, final_static, &other, "I", ACC_STATIC | ACC_FINAL, &final_value);
        field(8, int_field, &own, "I", 0, nullptr);
        field(9, long_field, &own, "J", 0, nullptr);
    }
    cp_item_type &entry(int i, unsigned type)
    {
        types[i] = (unsigned char)type;
        return cp[i];
    }
    void field(int i, FieldBlock &fb, ClassClass *cls, const char *sig, unsigned access, int32_t *storage)
    {
        fb.clazz = cls;
        fb.signature = const_cast<char *>(sig);
        fb.name = const_cast<char *>("f");
        fb.access = (uint16_t)access;
        fb.nonshared_static = storage;
        entry(i, CONSTANT_Fieldref | CONSTANT_POOL_ENTRY_RESOLVED).fb = &fb;
    }
    // The callee's kind, access and code.
    MethodBlock *with(unsigned kind, unsigned access, std::initializer_list<unsigned char> bytes)
    {
        Callee &c = made.emplace_back();
        c.mb.member.clazz = &own;
        c.mb.member.name = const_cast<char *>("callee");
        c.mb.code = c.code;
        c.mb.xe.jit_data.CompiledCodeFlags = kind << 4;
        c.mb.member.access = (uint16_t)access;
        std::copy(bytes.begin(), bytes.end(), c.code);
        c.mb.code_length = (uint32_t)bytes.size();
        return &c.mb;
    }
};

Callees callees;
stackmap map_receiver[2], map_int[2], map_receiver_int[3], map_two_refs[3];

void init_maps()
{
    map_receiver[0].u.n = 1;
    map_receiver[1].type = LREG_REF_TYPE;
    map_int[0].u.n = 1;
    map_int[1].type = LREG_INT_TYPE;
    map_receiver_int[0].u.n = 2;
    map_receiver_int[1].type = LREG_REF_TYPE;
    map_receiver_int[2].type = LREG_INT_TYPE;
    map_two_refs[0].u.n = 2;
    map_two_refs[1].type = LREG_REF_TYPE;
    map_two_refs[2].type = LREG_REF_TYPE;
}

// An argument copy of word `word` from integer stack register `reg`.
void copy(QuadMethod &q, int b, unsigned opc, unsigned type_tag, unsigned word, unsigned reg)
{
    CattrT c = q.add(b, opc, -1, -1);
    c->q.quadruple.destination.unit.d.data = (uint16_t)((word << 8) | word);
    c->q.quadruple.source.s.first.unit.tag = (uint16_t)type_tag;
    c->q.quadruple.source.s.first.unit.d.data = (uint16_t)reg;
}

// The call of `callee` (held in imm) with its words, marked trivial, then `margin` free slots.
CattrT call(QuadMethod &q, int b, unsigned opc, unsigned kind, unsigned nargs, stackmap *map, int int_out, int fp_out,
            MethodBlock *callee, int margin)
{
    CattrT ca = q.add(b, opc | (kind << 16) | TRIVIAL_CALL, -1, int_out, -1, fp_out);
    ca->u.h.idx2 = (uint16_t)nargs;
    ca->e.ext_attr = (uintptr_t)map;
    ca->q.quadruple.imm.ptr = callee;
    for (int i = 0; i < margin; i++)
        q.add(b, 0x00050000u, -1, -1);
    return ca;
}

struct TrivCase {
    const char *name;
    std::function<void(QuadMethod &, int b)> build;
    std::vector<std::string> expected;
};

const std::vector<TrivCase> &cases()
{
    static const std::vector<TrivCase> table = {
        {"EmptyStaticMethodLeavesNoOperations",
         [](QuadMethod &q, int b) {
             call(q, b, OPC_VINVOKE, STATIC_CALL, 0, nullptr, -1, -1, callees.with(1, ACC_STATIC, {0xB1}), 0);
         },
         {"removed"}},
        {"SynchronizedEmptyStaticMethodLocksTheCallee",
         [](QuadMethod &q, int b) {
             call(q, b, OPC_VINVOKE, STATIC_CALL, 0, nullptr, -1, -1,
                  callees.with(1, ACC_STATIC | ACC_SYNCHRONIZED, {0xB1}), 1);
         },
         {"SYNCENTER.2/1 L12 <- S#imm  ef=F t2=0008 imm=<callee>", "SYNCEXIT.2/1 - <- L12, S#imm  ef=F t2=0008 imm=<callee>"}},
        {"SynchronizedEmptyMethodLocksTheReceiver",
         [](QuadMethod &q, int b) {
             copy(q, b, OPC_AARGCOPY, 0x21, 0, 1);
             call(q, b, OPC_VINVOKE, RECEIVER_CALL, 1, map_receiver, -1, -1,
                  callees.with(1, ACC_SYNCHRONIZED, {0xB1}), 1);
         },
         {"removed", "SYNCENTER.1/1 L12 <- A7  ef=F", "SYNCEXIT.1/1 - <- L12  ef=F"}},
        {"SmallConstantAndArgumentResults",
         [](QuadMethod &q, int b) {
             copy(q, b, OPC_AARGCOPY, 0x21, 0, 1);
             call(q, b, OPC_IINVOKE, RECEIVER_CALL, 1, map_receiver, 0, -1, callees.with(2, 0, {0x04, 0xAC}), 0);
             copy(q, b, OPC_AARGCOPY, 0x21, 0, 2);
             call(q, b, OPC_AINVOKE, RECEIVER_CALL, 1, map_receiver, 1, -1, callees.with(2, 0, {0x2A, 0xB0}), 0);
             copy(q, b, OPC_AARGCOPY, 0x21, 1, 1);
             copy(q, b, OPC_AARGCOPY, 0x21, 0, 0);
             call(q, b, OPC_AINVOKE, STATIC_CALL, 2, map_two_refs, 0, -1, callees.with(2, ACC_STATIC, {0x2B, 0xB0}), 0);
         },
         {"removed", "IMOVE I6 <- I#1  ef=F t2=0008 imm=00000001", "removed", "AMOVE A7 <- A8  ef=F", "removed",
          "removed", "AMOVE/1 A6 <- A7  ef=F"}},
        {"LdcConstantResults",
         [](QuadMethod &q, int b) {
             call(q, b, OPC_IINVOKE, STATIC_CALL, 0, nullptr, 0, -1, callees.with(3, ACC_STATIC, {0x12, 1, 0xAC}), 0);
             call(q, b, OPC_IINVOKE, STATIC_CALL, 0, nullptr, 1, -1, callees.with(3, ACC_STATIC, {0x12, 2, 0xAC}), 0);
             call(q, b, OPC_FINVOKE, STATIC_CALL, 0, nullptr, -1, 0, callees.with(3, ACC_STATIC, {0x12, 3, 0xAE}), 0);
             call(q, b, OPC_AINVOKE, STATIC_CALL, 0, nullptr, 2, -1, callees.with(3, ACC_STATIC, {0x12, 4, 0xB0}), 0);
         },
         {"IMOVE I6 <- I#imm  ef=F t2=0008 imm=00011170", "IMOVE I7 <- I#-5  ef=F",
          "FMOVE F10 <- F#imm  ef=F t2=0008 imm=<entry 3>", "SCONST A8 <- A#imm  ef=F t2=0008 imm=<entry 4>"}},
        {"StaticLoadsWithAndWithoutTheClassCheck",
         [](QuadMethod &q, int b) {
             call(q, b, OPC_IINVOKE, STATIC_CALL, 0, nullptr, 0, -1,
                  callees.with(4, ACC_STATIC, {0xB2, 0, 5, 0xAC}), 1);
             call(q, b, OPC_IINVOKE, STATIC_CALL, 0, nullptr, 1, -1,
                  callees.with(4, ACC_STATIC, {0xB2, 0, 6, 0xAC}), 1);
         },
         {"IGETSTATIC I6 <-  ef=F", "removed", "CLSINIT - <-  ef=F", "IGETSTATIC I7 <-  ef=F"}},
        {"FinalStaticOfAnInitialisedClassIsItsValue",
         [](QuadMethod &q, int b) {
             call(q, b, OPC_IINVOKE, STATIC_CALL, 0, nullptr, 0, -1,
                  callees.with(4, ACC_STATIC, {0xB2, 0, 7, 0xAC}), 1);
         },
         {"CLSINIT - <-  ef=F", "IMOVE I6 <- I#-7  ef=F"}},
        {"StaticStoresOfAnArgumentAndOfAConstant",
         [](QuadMethod &q, int b) {
             copy(q, b, OPC_IARGCOPY, 0x11, 0, 1);
             call(q, b, OPC_VINVOKE, STATIC_CALL, 1, map_int, -1, -1,
                  callees.with(5, ACC_STATIC, {0x1A, 0xB3, 0, 5, 0xB1}), 1);
             call(q, b, OPC_VINVOKE, STATIC_CALL, 0, nullptr, -1, -1,
                  callees.with(5, ACC_STATIC, {0x04, 0xB3, 0, 6, 0xB1}), 1);
         },
         {"removed", "IPUTSTATIC - <- I7  ef=F", "removed", "CLSINIT - <-  ef=F", "IPUTSTATIC - <- I#1  ef=F"}},
        {"FieldLoadAndStoreOfTheReceiver",
         [](QuadMethod &q, int b) {
             copy(q, b, OPC_AARGCOPY, 0x21, 0, 1);
             call(q, b, OPC_LINVOKE, RECEIVER_CALL, 1, map_receiver, 1, -1,
                  callees.with(6, 0, {0x2A, 0xB4, 0, 9, 0xAD}), 0);
             copy(q, b, OPC_IARGCOPY, 0x11, 1, 2);
             copy(q, b, OPC_AARGCOPY, 0x21, 0, 1);
             call(q, b, OPC_VINVOKE, RECEIVER_CALL, 2, map_receiver_int, -1, -1,
                  callees.with(7, 0, {0x2A, 0x1B, 0xB5, 0, 8, 0xB1}), 0);
         },
         {"removed", "LGETFIELD L6 <- A7  ef=F", "removed", "removed", "IPUTFIELD - <- A7, I8  ef=F"}},
        {"SynchronizedGetterOfTheReceiver",
         [](QuadMethod &q, int b) {
             copy(q, b, OPC_AARGCOPY, 0x21, 0, 1);
             call(q, b, OPC_IINVOKE, RECEIVER_CALL, 1, map_receiver, 0, -1,
                  callees.with(6, ACC_SYNCHRONIZED, {0x2A, 0xB4, 0, 8, 0xAC}), 2);
         },
         {"removed", "SYNCENTER.1/1 L12 <- A7  ef=F", "IGETFIELD I6 <- A7  ef=F", "SYNCEXIT.1/1 - <- L12  ef=F"}},
    };
    return table;
}

// The dump lines with the addresses this test knows by name.
std::vector<std::string> named(std::vector<std::string> lines)
{
    auto replace = [&](const void *p, const char *name) {
        char hex[16];
        snprintf(hex, sizeof hex, "imm=%08X", (unsigned)(uintptr_t)p);
        for (std::string &l : lines)
            for (size_t at; (at = l.find(hex)) != std::string::npos;)
                l.replace(at, strlen(hex), std::string("imm=") + name);
    };
    for (const Callees::Callee &c : callees.made)
        replace(&c.mb, "<callee>");
    replace(&callees.cp[3], "<entry 3>");
    replace(&callees.cp[4], "<entry 4>");
    return lines;
}

TEST_F(quad_trivial, CallsOfTrivialMethodsAreExpandedInPlace)
{
    init_maps();
    for (const TrivCase &c : cases()) {
        SCOPED_TRACE(c.name);
        QuadMethod q(NL, MI, MF);
        int b = q.block();
        c.build(q, b);
        q.finish();
        ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
        EXPECT_EQ(named(dump_block(q, b)), c.expected);
        jit_verify_quadruple(&q.m);
    }
}

// The bookkeeping of a synchronized expansion: the monitor pair and the two locals of the monitor.
TEST_F(quad_trivial, SynchronizedExpansionCountsItsMonitorPair)
{
    init_maps();
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    call(q, b, OPC_VINVOKE, STATIC_CALL, 0, nullptr, -1, -1, callees.with(1, ACC_STATIC | ACC_SYNCHRONIZED, {0xB1}), 1);
    call(q, b, OPC_VINVOKE, STATIC_CALL, 0, nullptr, -1, -1, callees.with(1, ACC_STATIC | ACC_SYNCHRONIZED, {0xB1}), 1);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(q.m.n_syncpairs, 3);
    EXPECT_EQ(q.m.n_syncpairs_exact, 2);
    EXPECT_EQ(q.m.n_triv_sync_locals, 2);
    EXPECT_EQ(q.m.nlocals, NL + MI + MF + 2);
    EXPECT_EQ(named(dump_block(q, b)),
              (std::vector<std::string>{"SYNCENTER.2/1 L12 <- S#imm  ef=F t2=0008 imm=<callee>",
                                        "SYNCEXIT.2/1 - <- L12, S#imm  ef=F t2=0008 imm=<callee>",
                                        "SYNCENTER.2/2 L12 <- S#imm  ef=F t2=0008 imm=<callee>",
                                        "SYNCEXIT.2/2 - <- L12, S#imm  ef=F t2=0008 imm=<callee>"}));
}

// Calls that are not expanded keep their form: a virtual call of a trivial method, and every
// call when the method's option NTRIVINLINING is in force.
TEST_F(quad_trivial, CallsThatStay)
{
    init_maps();
    for (bool option : {false, true}) {
        QuadMethod q(NL, MI, MF);
        if (option)
            q.cr._compileOptionMask[0] |= 0x80000000u;
        int b = q.block();
        copy(q, b, OPC_AARGCOPY, 0x21, 0, 1);
        CattrT v = call(q, b, OPC_IINVOKE, option ? RECEIVER_CALL : VIRTUAL_CALL, 1, map_receiver, 0, -1,
                        callees.with(2, 0, {0x04, 0xAC}), 0);
        v->q.quadruple.source.s.first.unit.d.data = 3;   // the method table's register
        q.finish();
        ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
        std::vector<std::string> lines = dump_block(q, b);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "AARGCOPY A@0/0 <- A7{c=01!}  ef=F");
        EXPECT_EQ(lines[1], option ? "IINVOKE.4/0 I6 <- [A@0/0]  ef=F" : "IINVOKE.6/0 I6 <- [S9{c=7e}, A@0/0]  ef=F");
    }
}

// The expanded accesses are resolved ones: their field block, no constant-pool index, and the
// callee as the method they come from.
TEST_F(quad_trivial, ExpandedAccessesNameTheirFieldBlock)
{
    init_maps();
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    copy(q, b, OPC_AARGCOPY, 0x21, 0, 1);
    MethodBlock *getter = callees.with(6, 0, {0x2A, 0xB4, 0, 9, 0xAD});
    call(q, b, OPC_LINVOKE, RECEIVER_CALL, 1, map_receiver, 1, -1, getter, 0);
    MethodBlock *other = callees.with(4, ACC_STATIC, {0xB2, 0, 6, 0xAC});
    call(q, b, OPC_IINVOKE, STATIC_CALL, 0, nullptr, 0, -1, other, 1);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    CattrT load = q.at(b, 1), check = q.at(b, 2), load_static = q.at(b, 3);
    EXPECT_EQ(load->u2.fb, &callees.long_field);
    EXPECT_EQ(load->u.index, 0u);
    EXPECT_EQ(load->e.ext_attr, 0u);
    EXPECT_EQ(load->q.quadruple.mb, getter);
    EXPECT_EQ(check->q.quadruple.imm.ptr, &callees.other);
    EXPECT_EQ(check->u2.fb, &callees.other_static);
    EXPECT_EQ(load_static->u2.fb, &callees.other_static);
    EXPECT_EQ(load_static->u.index, 0u);
    EXPECT_EQ(load_static->q.quadruple.mb, other);
}

} // namespace
