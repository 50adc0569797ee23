// The lowering of javac-compiled and assembled methods, read from their class files and traced
// by the operand-stack tracing: every shuffle the tracing numbered is lowered into moves that
// compute the shuffle on the registers the tracing gave, and the checks and argument receipts
// stand around them in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "prequad_fixture.h"
#include "stacktab_fixture.h"

namespace {

uint16_t arg_words(const char *desc)
{
    uint16_t n = 0;
    for (const char *p = desc + 1; *p != ')'; p++) {
        n += (*p == 'J' || *p == 'D') ? 2 : 1;
        while (*p == '[')
            p++;
        if (*p == 'L')
            while (*p != ';')
                p++;
    }
    return n;
}

// ---- the shuffle's effect on the registers the tracing gave ------------------------------------

struct Word {
    int id = -1, part = 0;
    bool operator==(const Word &o) const { return id == o.id && part == o.part; }
};

// The involved values of a kind word, deepest first: kinds I, F, J, D, A.
std::vector<char> values_of(unsigned opc, uint32_t word)
{
    auto decode = [](uint32_t byte, std::vector<char> &v) {
        static const char k[] = {0, 'I', 'F', 'J', 'D', 'A'};
        if (byte == 0x33 || byte == 0x44) {
            v.push_back(k[byte & 15]);
            return;
        }
        if (byte >> 4)
            v.push_back(k[byte >> 4]);
        if (byte & 15)
            v.push_back(k[byte & 15]);
    };
    std::vector<char> v;
    decode(word >> 24, v);
    decode((word >> 16) & 0xFF, v);
    (void)opc;
    return v;
}

int slots(char k) { return k == 'J' || k == 'D' ? 2 : 1; }
bool on_int(char k) { return k == 'I' || k == 'A' || k == 'J'; }

// Checks that the moves of one shuffle turn the registers into the shuffled stack.
void check_shuffle(unsigned opc, uint32_t word, int int_in, int fp_in, const std::vector<CattrT> &moves)
{
    std::vector<char> kinds = values_of(opc, word);
    // slot list of the involved values (ids 0..), then the shuffle over slots
    std::vector<std::pair<int, int>> s;
    for (size_t i = 0; i < kinds.size(); i++)
        for (int p = 0; p < slots(kinds[i]); p++)
            s.push_back({(int)i, p});
    auto top = [&](int k) { return std::vector<std::pair<int, int>>(s.end() - k, s.end()); };
    std::vector<std::pair<int, int>> after = s;
    switch (opc) {
    case OPC_DUP: case OPC_DUP2: {
        auto t = top(opc == OPC_DUP ? 1 : 2);
        after.insert(after.end(), t.begin(), t.end());
        break;
    }
    case OPC_SWAP:
        std::swap(after[after.size() - 1], after[after.size() - 2]);
        break;
    default: {
        int k = (opc == OPC_DUP_X1 || opc == OPC_DUP_X2) ? 1 : 2;
        int depth = opc == OPC_DUP_X1 ? 2 : (opc == OPC_DUP_X2 || opc == OPC_DUP2_X1) ? 3 : 4;
        auto t = top(k);
        after.insert(after.end() - depth, t.begin(), t.end());
        break;
    }
    }
    // registers: the involved values end at int_in and fp_in
    auto place = [&](const std::vector<std::pair<int, int>> &slots_list, int top_i, int top_f,
                     std::map<int, Word> &ir, std::map<int, Word> &fr) {
        int ni = 0, nf = 0;
        for (size_t i = 0; i < slots_list.size(); i++) {
            if (slots_list[i].second != 0)
                continue;
            char k = kinds[(size_t)slots_list[i].first];
            if (on_int(k))
                ni += k == 'J' ? 2 : 1;
            else
                nf++;
        }
        int ri = top_i - ni + 1, rf = top_f - nf + 1;
        for (size_t i = 0; i < slots_list.size(); i++) {
            if (slots_list[i].second != 0)
                continue;
            int id = slots_list[i].first;
            char k = kinds[(size_t)id];
            if (k == 'J') {
                ir[ri++] = {id, 0};
                ir[ri++] = {id, 1};
            } else if (on_int(k)) {
                ir[ri++] = {id, 0};
            } else {
                fr[rf++] = {id, 0};
            }
        }
        return std::make_pair(ri - 1, rf - 1);
    };
    std::map<int, Word> ir, fr, want_i, want_f;
    place(s, int_in, fp_in, ir, fr);
    int grow_i = 0, grow_f = 0;
    for (size_t i = s.size(); i < after.size(); i++)
        if (after[i].second == 0)
            (on_int(kinds[(size_t)after[i].first]) ? grow_i : grow_f) += kinds[(size_t)after[i].first] == 'J' ? 2 : 1;
    place(after, int_in + grow_i, fp_in + grow_f, want_i, want_f);
    for (CattrT ca : moves) {
        unsigned d = dst_of(ca), src = src1_of(ca);
        switch (opc_of(ca)) {
        case OPC_IMOVE: case OPC_AMOVE:
            ir[(int)d] = ir[(int)src];
            break;
        case OPC_LMOVE: {
            Word lo = ir[(int)src], hi = ir[(int)src + 1];
            ir[(int)d] = lo;
            ir[(int)d + 1] = hi;
            break;
        }
        case OPC_FMOVE: case OPC_DMOVE:
            fr[(int)d] = fr[(int)src];
            break;
        default:
            break;
        }
    }
    for (auto &[r, w] : want_i)
        EXPECT_TRUE(ir[r] == w) << "int register " << r << " of word " << std::hex << word;
    for (auto &[r, w] : want_f)
        EXPECT_TRUE(fr[r] == w) << "fp register " << r << " of word " << std::hex << word;
}

class prequad_classfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        stacktab_environment_up();
        dup2copy_real = true;   // the shared fixture wraps the lowering; here it runs for real
    }
    void TearDown() override { stacktab_environment_down(); }
};

struct Row {
    const char *cls, *name, *desc;
    std::vector<unsigned> ops;   // the lowered block; empty: not checked record by record
};

TEST_F(prequad_classfiles, ShufflesOfCompiledAndAssembledMethodsComputeTheirStacks)
{
    int n_cases = 0;
    ASSERT_NE(shuffle_cases(OPC_DUP2_X2, &n_cases), nullptr);   // the lowering itself is linked
    const Row rows[] = {
        {"javac/st/Shuffles.class", "postInc", "([II)I",
         {OPC_AARGRECV, OPC_IARGRECV, OPC_ALOAD, OPC_ILOAD, OPC_AMOVE, OPC_IMOVE, OPC_NULLCHECK, OPC_SIZELOAD,
          OPC_SIZECHECK, OPC_IALOAD, OPC_IMOVE, OPC_IMOVE, OPC_AMOVE, OPC_IMOVE, OPC_ICONST, OPC_IOP2,
          OPC_IASTORE, OPC_IRETURN}},   // the store's checks are those of the load, which the tracing marked
        {"javac/st/Shuffles.class", "storeLong", "([JIJ)J",
         {OPC_AARGRECV, OPC_IARGRECV, OPC_LARGRECV, OPC_ALOAD, OPC_ILOAD, OPC_LLOAD, OPC_LMOVE, OPC_AMOVE, OPC_IMOVE,
          OPC_LMOVE, OPC_NULLCHECK, OPC_SIZELOAD, OPC_SIZECHECK, OPC_LASTORE, OPC_LRETURN}},
        {"javac/st/Shuffles.class", "chain", "([DD)D", {}},
        {"javac/st/Shuffles.class", "addInPlace", "([FF)F", {}},
        {"jasmin/st/StAsm.class", "dupX1FloatOverInt", "(IF)F", {}},
        {"jasmin/st/StAsm.class", "dupX2RefOverLong", "(Ljava/lang/Object;J)J", {}},
        {"jasmin/st/StAsm.class", "dup2X2LongOverDouble", "(DIJ)D", {}},
        {"jasmin/st/StAsm.class", "dup2X2Ints", "(IIII)I", {}},
        {"jasmin/st/StAsm.class", "dup2X2LongOverInts", "(IIJ)J", {}},
        {"jasmin/st/StAsm.class", "dup2X2PairOverLong", "(JFI)I", {}},
        {"jasmin/st/StAsm.class", "dup2RefFloat", "(Ljava/lang/Object;F)F", {}},
        {"jasmin/st/StAsm.class", "pop2Double", "(D)D", {}},
    };
    int shuffles_seen = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ClassFileCode code = read_code(std::string(STACKTAB_CLASSES) + "/" + r.cls, r.name, r.desc);
        ASSERT_TRUE(code.found);
        std::vector<Ins> ins = from_bytecode(code.bytes);
        Method m(code.max_stack, code.max_locals, r.desc, ACC_STATIC, "st/T");
        CRinfoT cr{};
        cr._opt_level = OPTLEVEL_normal_optimization;
        m.m._crinfo = &cr;
        m.mb.args_size = arg_words(r.desc);
        m.block(ins);
        m.finish();
        ASSERT_EQ(m.trace(), JIT_SUCCESS_RETURN);

        // each shuffle marked so that its moves can be found after the lowering
        struct Shuffle {
            unsigned opc;
            uint32_t word;
            int int_in, fp_in;
        };
        std::vector<Shuffle> shuffles;
        for (size_t i = 0; i < ins.size(); i++) {
            CattrT ca = m.ca(1, (int)i);
            unsigned opc = opc_of(ca);
            if (opc >= OPC_DUP && opc <= OPC_SWAP) {
                ca->ext_attr2 = 0x5000 + shuffles.size();
                shuffles.push_back({opc, (uint32_t)ca->e.ext_attr, m.int_in(1, (int)i), m.fp_in(1, (int)i)});
            } else {
                ca->ext_attr2 = 0;
            }
        }
        // the fixture frees the block's own array and records: give them back afterwards
        CattrT *own_table = m.bb(1)->ca_table;
        uint32_t own_n = m.bb(1)->n_code;
        struct GiveBack {
            BBattrT *b;
            CattrT *t;
            uint32_t n;
            ~GiveBack() { b->ca_table = t, b->n_code = n; }
        } give_back{m.bb(1), own_table, own_n};
        dup2copy_real = true;   // the shared fixture's link wraps the lowering
        ASSERT_EQ(dup2copy(&m.m), FALSE);
        std::vector<CattrT> out(m.bb(1)->ca_table, m.bb(1)->ca_table + m.bb(1)->n_code);
        if (!r.ops.empty()) {
            std::vector<unsigned> ops;
            for (CattrT ca : out)
                ops.push_back(opc_of(ca));
            EXPECT_EQ(ops, r.ops);
        }
        for (size_t k = 0; k < shuffles.size(); k++) {
            std::vector<CattrT> moves;
            for (CattrT ca : out)
                if (ca->ext_attr2 == 0x5000 + k && opc_of(ca) != OPC_XSTORE)
                    moves.push_back(ca);
            SCOPED_TRACE(k);
            ASSERT_FALSE(moves.empty());
            check_shuffle(shuffles[k].opc, shuffles[k].word, shuffles[k].int_in, shuffles[k].fp_in, moves);
            shuffles_seen++;
        }
    }
    EXPECT_EQ(shuffles_seen, 19);
}

}  // namespace
