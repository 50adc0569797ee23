// Stack shuffles lowered into register moves, checked symbolically: every accepted kind word of
// every shuffle is applied to a stack of named values, the moves that the lowering writes are
// executed on two register files, and the result must be the stack that the shuffle's
// definition over category-1 and category-2 slots gives. Every other word must be refused with
// its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "prequad_fixture.h"

namespace {

struct PrintedRow {
    uint32_t word;
    const char *moves;
};
#include "printed_rows.inc"

// ---- the shuffles as the virtual machine defines them, over slots -------------------------

enum Shuffle { DUP, DUP_X1, DUP_X2, DUP2, DUP2_X1, DUP2_X2, SWAP };
const char *const shuffle_names[] = {"dup", "dup_x1", "dup_x2", "dup2", "dup2_x1", "dup2_x2", "swap"};
const unsigned shuffle_opc[] = {OPC_DUP, OPC_DUP_X1, OPC_DUP_X2, OPC_DUP2, OPC_DUP2_X1, OPC_DUP2_X2, OPC_SWAP};
// slots involved, slots copied (or exchanged)
const int involved[] = {1, 2, 3, 2, 3, 4, 2};
const int copied[] = {1, 1, 1, 2, 2, 2, 1};
const char *const messages[] = {"Illegal DUP!!\n", "Illegal DUPX1!!\n", "Illegal DUP1X2!!\n", "Illegal DUP2!!\n",
                                "Illegal DUP2X1!!\n", "Illegal DUP2X2!!\n", "Illegal SWAP!!\n"};

struct Value {
    char kind;  // I int, A reference, F float, J long, D double
    int id;
    int slots() const { return kind == 'J' || kind == 'D' ? 2 : 1; }
    bool on_int() const { return kind == 'I' || kind == 'A' || kind == 'J'; }
};
struct Slot {
    int id;
    int part;
    bool operator==(const Slot &o) const { return id == o.id && part == o.part; }
};

std::vector<Slot> to_slots(const std::vector<Value> &vs)
{
    std::vector<Slot> s;
    for (const Value &v : vs)
        for (int p = 0; p < v.slots(); p++)
            s.push_back({v.id, p});
    return s;
}

// The slot-level effect: ..., w4, w3, w2, w1 becomes the documented arrangement.
std::vector<Slot> apply(Shuffle sh, std::vector<Slot> s)
{
    size_t n = s.size();
    auto top = [&](int k) { return std::vector<Slot>(s.end() - k, s.end()); };
    switch (sh) {
    case DUP:
    case DUP2: {
        auto t = top(sh == DUP ? 1 : 2);
        s.insert(s.end(), t.begin(), t.end());
        return s;
    }
    case SWAP:
        std::swap(s[n - 1], s[n - 2]);
        return s;
    default: {
        int k = copied[sh];
        int depth = involved[sh];
        auto t = top(k);
        s.insert(s.end() - depth, t.begin(), t.end());
        return s;
    }
    }
}

// ---- the stack shapes and their kind words -------------------------------------------------

int slot_code(char kind)
{
    switch (kind) {
    case 'I': return 1;
    case 'F': return 2;
    case 'J': return 3;
    case 'D': return 4;
    default: return 5;
    }
}

// The word the operand-stack tracer writes for the involved values (deepest first).
uint32_t kind_word(Shuffle sh, const std::vector<Value> &vals)
{
    std::vector<int> codes;
    int fp = 0, in = 0;
    for (const Value &v : vals) {
        for (int p = 0; p < v.slots(); p++)
            codes.push_back(slot_code(v.kind));
        if (v.on_int())
            in += v.kind == 'J' ? 2 : 1;
        else
            fp += 1;
    }
    int k = sh == SWAP ? 2 : copied[sh];
    auto byte_of = [&](int from, int count) {
        uint32_t b = 0;
        for (int i = 0; i < count; i++)
            b = b << 4 | (uint32_t)codes[from + i];
        return b;
    };
    int below = (int)codes.size() - k;
    uint32_t w = byte_of(0, below) << 24 | byte_of(below, k) << 16;
    if (sh != SWAP)
        w |= (uint32_t)fp << 8 | (uint32_t)in;
    return w;
}

// Every arrangement of values over the involved slots whose copied part and part below are
// whole values: the legal forms of the shuffle.
std::vector<std::vector<Value>> shapes(Shuffle sh)
{
    std::vector<std::vector<Value>> out;
    const char kinds[] = {'I', 'A', 'F', 'J', 'D'};
    std::vector<Value> cur;
    int want = involved[sh];
    int k = sh == SWAP ? 1 : copied[sh];
    std::function<void(int)> rec = [&](int slots) {
        if (slots == want) {
            // the copied top slots must be whole values
            int acc = 0;
            bool ok = false;
            for (int i = (int)cur.size() - 1; i >= 0; i--) {
                acc += cur[i].slots();
                if (acc == k) {
                    ok = true;
                    break;
                }
                if (acc > k)
                    break;
            }
            if (ok)
                out.push_back(cur);
            return;
        }
        for (char c : kinds) {
            Value v{c, 100 + (int)cur.size()};
            if (slots + v.slots() > want)
                continue;
            cur.push_back(v);
            rec(slots + v.slots());
            cur.pop_back();
        }
    };
    rec(0);
    return out;
}

// ---- execution of the moves on two register files ------------------------------------------

struct Word {
    int id;
    int part;
    bool operator==(const Word &o) const { return id == o.id && part == o.part; }
};
const Word kUnwritten{-1, 0};

struct Regs {
    std::vector<Word> i, f;
    std::map<int, char> kind_of;
    std::map<int, Word> locals;
};

// Registers of a list of values from the bottom: ints and references one each, a long two
// (word 0 in the lower), floats and doubles one fp register each.
Regs layout(const std::vector<Value> &vals, int size = 24)
{
    Regs r;
    r.i.assign(size, kUnwritten);
    r.f.assign(size, kUnwritten);
    int ni = 0, nf = 0;
    for (const Value &v : vals) {
        r.kind_of[v.id] = v.kind;
        if (v.kind == 'J') {
            r.i[ni++] = {v.id, 0};
            r.i[ni++] = {v.id, 1};
        } else if (v.on_int()) {
            r.i[ni++] = {v.id, 0};
        } else {
            r.f[nf++] = {v.id, 0};
        }
    }
    return r;
}

std::vector<Value> from_slots(const std::vector<Slot> &slots, const std::map<int, char> &kinds)
{
    std::vector<Value> vs;
    for (size_t i = 0; i < slots.size(); i++) {
        char k = kinds.at(slots[i].id);
        EXPECT_EQ(slots[i].part, 0) << "a category-2 value was split";
        vs.push_back({k, slots[i].id});
        if (k == 'J' || k == 'D') {
            EXPECT_TRUE(i + 1 < slots.size() && slots[i + 1].id == slots[i].id && slots[i + 1].part == 1);
            i++;
        }
    }
    return vs;
}

// Runs one move; false (with a reason) when its opcode does not fit what it moves.
bool run_move(Regs &r, CattrT ca, std::string &why)
{
    unsigned opc = opc_of(ca), d = dst_of(ca), s = src1_of(ca);
    auto kind_at = [&](const std::vector<Word> &file, unsigned reg) -> char {
        if (reg >= file.size() || file[reg].id < 0)
            return '?';
        return r.kind_of[file[reg].id];
    };
    switch (opc) {
    case OPC_IMOVE:
        // an int, or one word of a long whose move is split
        if (kind_at(r.i, s) != 'I' && kind_at(r.i, s) != 'J') {
            why = "IMOVE of a non-int";
            return false;
        }
        r.i[d] = r.i[s];
        return true;
    case OPC_AMOVE:
        if (kind_at(r.i, s) != 'A') {
            why = "AMOVE of a non-reference";
            return false;
        }
        r.i[d] = r.i[s];
        return true;
    case OPC_LMOVE: {
        if (kind_at(r.i, s) != 'J' || r.i[s].part != 0 || !(r.i[s + 1] == Word{r.i[s].id, 1})) {
            why = "LMOVE not from a whole long";
            return false;
        }
        if (d + 1 == s || s + 1 == d) {
            why = "LMOVE between overlapping register pairs";
            return false;
        }
        // word by word, lower register first: correct only without overlap
        r.i[d] = r.i[s];
        r.i[d + 1] = r.i[s + 1];
        return true;
    }
    case OPC_FMOVE:
        if (kind_at(r.f, s) != 'F') {
            why = "FMOVE of a non-float";
            return false;
        }
        r.f[d] = r.f[s];
        return true;
    case OPC_DMOVE:
        if (kind_at(r.f, s) != 'D') {
            why = "DMOVE of a non-double";
            return false;
        }
        r.f[d] = r.f[s];
        return true;
    case OPC_XSTORE: {
        // the value on top before the shuffle kept in a new local
        int from = ca->q.uraquad.d6.d6s.int_in_reg;
        char want = ((ca->attr >> 16) & 0xF) == T_CLASS ? 'A' : 'I';
        if (kind_at(r.i, (unsigned)from) != want || ca->u.h.idx2 != 0) {
            why = "local store of the wrong value";
            return false;
        }
        r.locals[ca->u.h.idx1] = r.i[from];
        return true;
    }
    case OPC_OTHER:
        if (((ca->attr >> 16) & 0xF) == 5)
            return true;
        why = "unexpected record";
        return false;
    default:
        why = "unexpected opcode " + std::to_string(opc);
        return false;
    }
}

int int_regs(const std::vector<Value> &vs)
{
    int n = 0;
    for (const Value &v : vs)
        n += v.kind == 'J' ? 2 : v.on_int() ? 1 : 0;
    return n;
}
int fp_regs(const std::vector<Value> &vs)
{
    int n = 0;
    for (const Value &v : vs)
        n += v.on_int() ? 0 : 1;
    return n;
}

struct Outcome {
    bool failed;
    std::vector<CattrT> out;
    CattrT shuffle;
};

// Lowers one shuffle over `below` (untouched values under it) and `vals` (the involved values).
Outcome lower_one(Shuffle sh, uint32_t word, const std::vector<Value> &below, const std::vector<Value> &vals,
                  HandMethod &m)
{
    std::vector<Value> before = below;
    before.insert(before.end(), vals.begin(), vals.end());
    std::vector<Value> after = from_slots(apply(sh, to_slots(before)), layout(before).kind_of);
    int ii = int_regs(before), fi = fp_regs(before), io = int_regs(after), fo = fp_regs(after);
    CattrT ca = m.attr(shuffle_opc[sh], ii - 1, io - 1, fi - 1, fo - 1);
    ca->e.ext_attr = word;
    m.set_block(1, {ca}, (int16_t)std::max(ii, io), (int16_t)std::max(fi, fo));
    m.minfo.maxstack = (uint16_t)std::max({ii, io, fi, fo});
    Outcome o;
    o.failed = dup2copy(&m.minfo) != FALSE;
    o.shuffle = ca;
    if (!o.failed)
        o.out = m.out(1);
    return o;
}

std::vector<Value> fillers()
{
    return {{'I', 1}, {'F', 2}, {'A', 3}, {'D', 4}, {'J', 5}};
}

TEST(prequad_shuffles, EveryAcceptedWordComputesTheShuffle)
{
    const size_t documented_counts[] = {3, 9, 33, 11, 33, 121, 9};
    for (int sh = DUP; sh <= SWAP; sh++) {
        std::set<uint32_t> words;
        for (const auto &vals : shapes((Shuffle)sh)) {
            uint32_t word = kind_word((Shuffle)sh, vals);
            words.insert(word);
            SCOPED_TRACE(std::string(shuffle_names[sh]) + " word " + std::to_string(word));
            HandMethod m;
            std::vector<Value> below = fillers();
            Outcome o = lower_one((Shuffle)sh, word, below, vals, m);
            ASSERT_FALSE(o.failed);

            std::vector<Value> before = below;
            before.insert(before.end(), vals.begin(), vals.end());
            Regs regs = layout(before);
            for (CattrT ca : o.out) {
                std::string why;
                ASSERT_TRUE(run_move(regs, ca, why)) << why;
            }
            std::vector<Value> after = from_slots(apply((Shuffle)sh, to_slots(before)), regs.kind_of);
            Regs want = layout(after);
            int top_i = int_regs(after), top_f = fp_regs(after);
            for (int r = 0; r < top_i; r++)
                EXPECT_TRUE(regs.i[r] == want.i[r]) << "int register " << r;
            for (int r = 0; r < top_f; r++)
                EXPECT_TRUE(regs.f[r] == want.f[r]) << "fp register " << r;
            // nothing above the new top, except the swap's temporary
            if (sh != SWAP) {
                for (size_t r = top_i; r < regs.i.size(); r++)
                    EXPECT_TRUE(regs.i[r] == kUnwritten) << "int register " << r << " above the top";
                for (size_t r = top_f; r < regs.f.size(); r++)
                    EXPECT_TRUE(regs.f[r] == kUnwritten) << "fp register " << r << " above the top";
            }
        }
        EXPECT_EQ(words.size(), documented_counts[sh]) << shuffle_names[sh];
        int n = 0;
        const shuffle_case *cases = shuffle_cases((int)shuffle_opc[sh], &n);
        if (cases != nullptr) {
            std::set<uint32_t> table;
            for (int i = 0; i < n; i++)
                table.insert(cases[i].word);
            EXPECT_EQ(table, words) << shuffle_names[sh];
        }
    }
}

// The same on an otherwise empty stack: the lowest registers are 0.
TEST(prequad_shuffles, AcceptedWordsAtTheStackBottom)
{
    for (int sh = DUP; sh <= SWAP; sh++)
        for (const auto &vals : shapes((Shuffle)sh)) {
            HandMethod m;
            uint32_t word = kind_word((Shuffle)sh, vals);
            Outcome o = lower_one((Shuffle)sh, word, {}, vals, m);
            ASSERT_FALSE(o.failed) << shuffle_names[sh] << " " << std::hex << word;
            Regs regs = layout(vals);
            for (CattrT ca : o.out) {
                std::string why;
                ASSERT_TRUE(run_move(regs, ca, why)) << why << " " << shuffle_names[sh] << " " << std::hex << word;
            }
            std::vector<Value> after = from_slots(apply((Shuffle)sh, to_slots(vals)), regs.kind_of);
            Regs want = layout(after);
            for (int r = 0; r < int_regs(after); r++)
                EXPECT_TRUE(regs.i[r] == want.i[r]);
            for (int r = 0; r < fp_regs(after); r++)
                EXPECT_TRUE(regs.f[r] == want.f[r]);
        }
}

// ---- the tables against the documented rows ------------------------------------------------

std::string reg_text(int8_t base, int8_t off)
{
    std::string s = base == SHUF_INT_IN ? "int_in" : base == SHUF_INT_OUT ? "int_out" : "fp_in";
    if (off > 0)
        s += "+" + std::to_string(off);
    else if (off < 0)
        s += std::to_string(off);
    return s;
}

std::string case_text(const shuffle_case &c)
{
    static const std::map<int, std::string> names = {
        {OPC_IMOVE, "IMOVE"}, {OPC_FMOVE, "FMOVE"}, {OPC_LMOVE, "LMOVE"}, {OPC_DMOVE, "DMOVE"}, {OPC_AMOVE, "AMOVE"}};
    std::string s;
    for (int i = 0; i < c.n_moves; i++) {
        const shuffle_move &m = c.moves[i];
        if (i)
            s += "; ";
        s += names.at(m.opc) + " " + reg_text(m.dst_base, m.dst_off) + " := " + reg_text(m.src_base, m.src_off);
    }
    return s;
}

// A long moved up by one register over its own upper word is written as two word moves, the
// upper register first.
std::string with_split_long(std::string s)
{
    const std::string overlap = "LMOVE int_in-1 := int_in-2";
    size_t at = s.find(overlap);
    if (at != std::string::npos)
        s.replace(at, overlap.size(), "IMOVE int_in := int_in-1; IMOVE int_in-1 := int_in-2");
    return s;
}

void check_rows(unsigned opc, const PrintedRow *rows, size_t n_rows, std::set<uint32_t> &split)
{
    int n = 0;
    const shuffle_case *cases = shuffle_cases((int)opc, &n);
    ASSERT_NE(cases, nullptr);
    for (size_t r = 0; r < n_rows; r++) {
        const shuffle_case *c = nullptr;
        for (int i = 0; i < n; i++)
            if (cases[i].word == rows[r].word)
                c = &cases[i];
        ASSERT_NE(c, nullptr) << std::hex << rows[r].word;
        std::string want = with_split_long(rows[r].moves);
        if (want != rows[r].moves)
            split.insert(rows[r].word);
        EXPECT_EQ(case_text(*c), want) << std::hex << rows[r].word;
    }
}

TEST(prequad_shuffles, TablesMatchTheDocumentedRows)
{
    std::set<uint32_t> split;
    check_rows(OPC_DUP_X2, dup_x2_rows, std::size(dup_x2_rows), split);
    check_rows(OPC_DUP2_X1, dup2_x1_rows, std::size(dup2_x1_rows), split);
    check_rows(OPC_DUP2_X2, dup2_x2_rows, std::size(dup2_x2_rows), split);
    EXPECT_EQ(split, (std::set<uint32_t>{0x33010003, 0x33050003, 0x33120103}));
}

// Exactly six words move a long by one register between overlapping pairs; they carry the split.
TEST(prequad_shuffles, OverlappingLongMovesAreSplit)
{
    std::set<uint32_t> with_split;
    for (unsigned opc : {OPC_DUP_X2, OPC_DUP2_X1, OPC_DUP2_X2}) {
        int n = 0;
        const shuffle_case *cases = shuffle_cases((int)opc, &n);
        for (int i = 0; i < n; i++) {
            std::string t = case_text(cases[i]);
            EXPECT_EQ(t.find("LMOVE int_in-1 := int_in-2"), std::string::npos);
            if (t.find("IMOVE int_in := int_in-1; IMOVE int_in-1 := int_in-2") != std::string::npos &&
                (cases[i].word >> 24) == 0x33)
                with_split.insert(cases[i].word);
        }
    }
    EXPECT_EQ(with_split, (std::set<uint32_t>{0x33010003, 0x33050003, 0x33120103, 0x33210103, 0x33520103, 0x33250103}));
}

// ---- refused words ------------------------------------------------------------------------

// Collects what the standard error stream receives while `f` runs.
template <typename F>
std::string stderr_of(F f)
{
    fflush(stderr);
    char path[] = "/tmp/prequad_errXXXXXX";
    int fd = mkstemp(path);
    int saved = dup(2);
    dup2(fd, 2);
    f();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string s;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t k;
    while ((k = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, (size_t)k);
    close(fd);
    unlink(path);
    return s;
}

size_t count_of(const std::string &s, const std::string &what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size()))
        n++;
    return n;
}

std::vector<uint32_t> candidate_words(Shuffle sh)
{
    std::vector<uint32_t> w;
    // every pair of kind bytes with the count bytes that their nibbles would give, and off by one
    for (uint32_t b3 = 0; b3 < 256; b3 += (sh == DUP || sh == DUP2 || sh == SWAP) ? 17 : 1)
        for (uint32_t b2 = 0; b2 < 256; b2++) {
            int fp = 0, in = 0;
            for (uint32_t nib : {b3 >> 4, b3 & 15, b2 >> 4, b2 & 15}) {
                if (nib == 2 || nib == 4)
                    fp += 1;
                if (nib == 1 || nib == 5 || nib == 3)
                    in += 1;
            }
            if ((b3 == 0x44))
                fp -= 1;
            if ((b2 == 0x44))
                fp -= 1;
            uint32_t base = b3 << 24 | b2 << 16;
            w.push_back(base | (uint32_t)fp << 8 | (uint32_t)in);
            w.push_back(base | (uint32_t)fp << 8 | (uint32_t)(in + 1));
            w.push_back(base | (uint32_t)(fp + 1) << 8 | (uint32_t)in);
        }
    w.push_back(0);
    w.push_back(0xFFFFFFFFu);
    return w;
}

TEST(prequad_shuffles, EveryOtherWordIsRefusedWithItsMessage)
{
    for (int sh = DUP; sh <= SWAP; sh++) {
        std::set<uint32_t> accepted;
        for (const auto &vals : shapes((Shuffle)sh))
            accepted.insert(kind_word((Shuffle)sh, vals));
        size_t refused = 0, accepted_seen = 0;
        std::string err = stderr_of([&] {
            HandMethod m;
            for (uint32_t word : candidate_words((Shuffle)sh)) {
                bool ok_word = sh == SWAP ? accepted.count(word & 0x00FF0000u) != 0 : accepted.count(word) != 0;
                CattrT ca = m.attr(shuffle_opc[sh], 6, 7, 6, 7);
                ca->e.ext_attr = word;
                m.set_block(1, {ca}, 10, 10);
                m.minfo.maxstack = 10;
                bool failed = dup2copy(&m.minfo) != FALSE;
                EXPECT_EQ(failed, !ok_word) << shuffle_names[sh] << " " << std::hex << word;
                refused += failed;
                accepted_seen += !failed;
                jit_wmem_reset(m.minfo.wsid);
            }
        });
        EXPECT_GT(refused, 1000u) << shuffle_names[sh];
        EXPECT_EQ(count_of(err, messages[sh]), refused) << shuffle_names[sh];
        // nothing else is written
        EXPECT_EQ(err.size(), refused * strlen(messages[sh])) << shuffle_names[sh];
    }
}

// The wide expansions refuse on their own, before reserving or emitting anything.
TEST(prequad_shuffles, WideExpansionsRefuseWithoutTouchingTheOutput)
{
    HandMethod m;
    CattrT ca = m.attr(OPC_DUP2_X2, 3, 5, -1, -1);
    CattrT slot[4] = {ca, nullptr, nullptr, nullptr};
    CattrT *dest = slot;
    unsigned c_idx = 0;
    Margin_struct mi = {slot, 1, slot, 2, 1, &c_idx};
    for (uint32_t word : {0x44330103u, 0x01330003u, 0u}) {
        ca->e.ext_attr = word;
        std::string err = stderr_of([&] { EXPECT_EQ(dup2x2_generate_cattr(&m.minfo, slot, &dest, 3, -1, &mi), TRUE); });
        EXPECT_EQ(err, "Illegal DUP2X2!!\n");
        EXPECT_EQ(dest, slot);
        EXPECT_EQ(mi.first_time, 1);
        EXPECT_EQ(slot[0], ca);
        EXPECT_EQ(opc_of(ca), (unsigned)OPC_DUP2_X2);
    }
    ca->e.ext_attr = 0x22010201u;
    EXPECT_EQ(stderr_of([&] { dup2x1_generate_cattr(&m.minfo, slot, &dest, 3, 1, &mi); }), "Illegal DUP2X1!!\n");
    ca->e.ext_attr = 0x01330003u;
    EXPECT_EQ(stderr_of([&] { dup1x2_generate_cattr(&m.minfo, slot, &dest, 3, 4, 1, &mi); }), "Illegal DUP1X2!!\n");
}

}  // namespace
