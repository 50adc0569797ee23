// Float and double moves between locals (word copies that keep every bit) and from constants
// (their bits stored), and floating constants of the method's data table: loaded with a
// placeholder address that is patched when the table is placed after the code (32-byte
// aligned, doubles first, equal constants registered one after the other sharing an entry);
// the loaded values keep their bits, and the size pass counts the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "gen_cs_int.h"
#include "gen_float_ops.h"
#include "gen_native_code.h"
#include "gen_switch.h"

using namespace cg_test;

namespace {

// One constant load of the method: kind 'D' or 'F' with its value.
struct Load {
    char kind;
    double d;
    float f;
};

// A method that loads each constant from the data table into its own local and answers the
// word `word` of the locals (doubles take two locals, low word at the lower local number + 1:
// the lower address). Both passes; the table follows the code.
struct TableMethod {
    Frame f;
    std::vector<int> local_of;
    uint32_t size_estimate = 0;
    CODEPTR table = nullptr;   // first byte after the code
    void *entry = nullptr;

    TableMethod(const std::vector<Load> &loads, int nlocals) : f(0, nlocals)
    {
        int next = 0;
        for (const Load &l : loads) {
            local_of.push_back(next);
            next += l.kind == 'D' ? 2 : 1;
        }
    }

    void body(INSTATTR *a, const std::vector<Load> &loads)
    {
        for (size_t i = 0; i < loads.size(); i++) {
            bool dbl = loads[i].kind == 'D';
            int r = a->hw_fp_stack_top++;
            gen_move_freg_genimmediate(a, r, dbl ? static_cast<const void *>(&loads[i].d) : &loads[i].f, dbl);
            gen_move_local_freg(a, local_of[i], r, dbl);
            a->hw_fp_stack_top--;
        }
    }

    void *emit(const std::vector<Load> &loads, int word)
    {
        INSTATTR *a = &f.e.ia;
        f.minfo.estimate_code_size = 0;
        f.e.md.datatable_counted = 0;
        f.e.size_pass();
        init_gen_datatable(&f.minfo);
        f.pass([&](INSTATTR *ia, Ops &) { body(ia, loads); }, word);
        gen_datatable(a);
        size_estimate = f.minfo.estimate_code_size;
        f.size_pass_bytes = a->native_code_size;
        squeeze_local_variable_index(a);
        f.e.write_pass();
        f.start = a->ccp;
        init_gen_datatable(&f.minfo);
        f.pass([&](INSTATTR *ia, Ops &) { body(ia, loads); }, word);
        table = a->ccp;
        gen_datatable(a);
        return f.start;
    }
};

// The absolute addresses of the x87 loads of the code between start and end, in order.
std::vector<uint32_t> load_addresses(CODEPTR start, CODEPTR end)
{
    std::vector<uint32_t> v;
    for (CODEPTR p = start; p + 6 <= end; p++)
        if ((p[0] == 0xD9 || p[0] == 0xDD) && p[1] == 0x05) {   // fld dword/qword [disp32]
            uint32_t a;
            std::memcpy(&a, p + 2, 4);
            v.push_back(a);
            p += 5;
        }
    return v;
}

}  // namespace

// Each constant comes back with its bits; the table lies 32-byte aligned after the code, a
// double sharing one entry with the same double registered just before it, a repeated
// constant after a different one getting an entry of its own, doubles before floats.
TEST(FloatConstants, DataTableEntriesArePatchedSharedAndKeepTheBits)
{
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Load> loads = {
        {'D', 0.1, 0},   {'D', 0.1, 0},       {'F', 0, -0.0f}, {'D', -4.9e-324, 0}, {'D', 0.1, 0},
        {'F', 0, 1e-40f}, {'F', 0, 1e-40f},   {'D', qnan, 0},  {'F', 0, std::numeric_limits<float>::infinity()},
    };
    int nlocals = 0;
    for (auto &l : loads)
        nlocals += l.kind == 'D' ? 2 : 1;
    // Every word of every local, each from a method of its own.
    for (int word = 0; word < nlocals; word++) {
        TableMethod m(loads, nlocals);
        void *entry = m.emit(loads, word);
        CODEPTR end = m.f.e.ia.ccp;
        size_t i = 0;
        while (i + 1 < m.local_of.size() && m.local_of[i + 1] <= word)
            i++;
        uint32_t got = static_cast<uint32_t>(call(entry, {}));
        if (loads[i].kind == 'F') {
            EXPECT_EQ(got, bits(loads[i].f)) << "constant " << i;
        } else {
            // local n (the higher address) holds the high word, local n + 1 the low word
            uint64_t u = bits(loads[i].d);
            EXPECT_EQ(got, word == m.local_of[i] ? static_cast<uint32_t>(u >> 32) : static_cast<uint32_t>(u))
                << "constant " << i << " word " << word;
        }
        // Size pass: code plus the table's bytes and its alignment reserve.
        EXPECT_GE(m.f.size_pass_bytes + m.size_estimate, static_cast<uint32_t>(end - m.f.start));
        if (word != 0)
            continue;
        std::vector<uint32_t> at = load_addresses(m.f.start, m.table);
        ASSERT_EQ(at.size(), loads.size());
        uint32_t table = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.table));
        uint32_t base = (table + 31) & ~31u;
        for (size_t k = 0; k < at.size(); k++) {
            EXPECT_GE(at[k], base) << k;
            EXPECT_LT(at[k], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(end))) << k;
        }
        // The records are kept newest first; a record shares the entry of the record just
        // before it in that order when both are the same constant.
        EXPECT_EQ(at[0], at[1]) << "0.1 twice in a row: one entry";
        EXPECT_NE(at[4], at[1]) << "0.1 again after another double: its own entry";
        EXPECT_EQ(at[5], at[6]) << "1e-40f twice in a row: one entry";
        std::map<uint32_t, int> entries;
        for (uint32_t a : at)
            entries[a]++;
        EXPECT_EQ(entries.size(), loads.size() - 2);
        // Doubles first, then floats; every entry holds its constant.
        uint32_t last_double = 0, first_float = UINT32_MAX;
        for (size_t k = 0; k < at.size(); k++) {
            const void *p = reinterpret_cast<const void *>(static_cast<uintptr_t>(at[k]));
            if (loads[k].kind == 'D') {
                last_double = std::max(last_double, at[k]);
                EXPECT_EQ(std::memcmp(p, &loads[k].d, 8), 0) << k;
            } else {
                first_float = std::min(first_float, at[k]);
                EXPECT_EQ(std::memcmp(p, &loads[k].f, 4), 0) << k;
            }
        }
        EXPECT_LT(last_double, first_float);
        EXPECT_EQ(*std::min_element(at.begin(), at.end()), base) << "the table starts at the 32-byte boundary";
    }
}

namespace {

OPINFO fp_local(int v, bool dbl)
{
    OPINFO o{};
    o.otype = OPTYPE_LOCAL;
    o.dtype = dbl ? DATA_DOUBLE : DATA_FLOAT;
    o.data.offset = v;
    return o;
}

OPINFO fp_const(char otype, bool dbl, intptr_t v)
{
    OPINFO o{};
    o.otype = otype;
    o.dtype = dbl ? DATA_DOUBLE : DATA_FLOAT;
    o.data.offset = v;
    return o;
}

std::string disasm(Frame &f)
{
    std::string s;
    for (auto &l : enc_test::objdump(f.start, f.written()))
        s += l.text + "\n";
    return s;
}

}  // namespace

// A move between float or double locals loads the source onto the x87 stack and binds the
// register to the target, which is stored where the register leaves the stack (here the block's
// end, x87_flush): every bit pattern arrives unchanged but a signalling NaN, which the load may
// make quiet (its quiet bit set, nothing else changed); an integer register holding the target
// slot (the slot used for an int before) is written back first, so that it cannot overwrite
// the new value later.
namespace {

uint64_t quieted(uint64_t u)
{
    bool snan = (u & 0x7ff0000000000000ull) == 0x7ff0000000000000ull && (u & 0x000fffffffffffffull) != 0 &&
                !(u & 0x0008000000000000ull);
    return snan ? u | 0x0008000000000000ull : u;
}

uint32_t quieted(uint32_t u)
{
    bool snan = (u & 0x7f800000u) == 0x7f800000u && (u & 0x007fffffu) != 0 && !(u & 0x00400000u);
    return snan ? u | 0x00400000u : u;
}

}  // namespace

TEST(FloatMoves, LocalToLocalKeepsEveryBit)
{
    const uint64_t dpat[] = {0, 0x8000000000000000ull, 0x7ff0000000000001ull, 0xfff4000000000000ull,
                             0x7ff8000000000000ull, 1, 0x3fb999999999999aull};
    const uint32_t fpat[] = {0, 0x80000000u, 0x7f800001u, 0xffa00000u, 0x7fc00000u, 1, 0x3dcccccdu};
    for (int word : {2, 3}) {
        // double m(double a): local 2-3 := a, answered word by word
        Frame f(2, 4);
        void *entry = f.emit(
            [](INSTATTR *a, Ops &) {
                OPINFO t = fp_local(2, true), s = fp_local(0, true);
                gen_move_FF(a, &t, &s, nullptr);
                EXPECT_EQ(a->hw_fp_stack_top, 1);   // bound, not stored yet
                x87_flush(a);
            },
            word);
        for (uint64_t u : dpat) {
            uint32_t got =
                static_cast<uint32_t>(call(entry, {static_cast<int32_t>(u >> 32), static_cast<int32_t>(u)}));
            auto w = [word](uint64_t v) { return word == 2 ? static_cast<uint32_t>(v >> 32) : static_cast<uint32_t>(v); };
            EXPECT_TRUE(got == w(u) || got == w(quieted(u))) << std::hex << u << " " << got;
        }
        EXPECT_GE(f.size_pass_bytes, f.written());
        std::string d = disasm(f);
        EXPECT_NE(d.find("fld QWORD PTR"), std::string::npos) << d;
        EXPECT_NE(d.find("fstp QWORD PTR"), std::string::npos) << d;
    }
    // float m(float a): the target slot was an int cached (dirty) in a register.
    Frame f(1, 2);
    void *entry = f.emit(
        [](INSTATTR *a, Ops &) {
            OPINFO i1{};
            i1.otype = OPTYPE_LOCAL;
            i1.dtype = DATA_INT;
            i1.data.offset = 1;
            int r = _get_rd_int_oprnd(a, &i1, 1, -1);
            gen_move_ireg_rawimmediate(a, r, 7);
            _assoc_int_oprnd(a, &i1, r, 0, 0);   // local 1 = 7, dirty in r
            _TICK(a, nullptr, 3);
            OPINFO t = fp_local(1, false), s = fp_local(0, false);
            gen_move_FF(a, &t, &s, nullptr);
            x87_flush(a);
        },
        1);
    for (uint32_t u : fpat) {
        uint32_t got = static_cast<uint32_t>(call(entry, {static_cast<int32_t>(u)}));
        EXPECT_TRUE(got == u || got == quieted(u)) << std::hex << u << " " << got;
    }
}

// Raw 0, 1 and 2, constants at their own address and constants of the data table are loaded
// onto the x87 stack and bound to the target, which the block's end stores with their bits
// (none is a signalling NaN), as floats and doubles.
TEST(FloatMoves, ConstantsKeepTheirBits)
{
    static const float fc = 1e-40f;
    static const double dc = -4.9e-324;
    struct Case {
        const char *what;
        OPINFO s;
        uint64_t want;
        const char *form;
    } cases[] = {
        {"float 0", fp_const(OPTYPE_RAWIMMEDIATE, false, 0), bits(0.0f), "fldz"},
        {"float 1", fp_const(OPTYPE_RAWIMMEDIATE, false, 1), bits(1.0f), "fld1"},
        {"float 2", fp_const(OPTYPE_RAWIMMEDIATE, false, 2), bits(2.0f), "fld DWORD PTR ds:"},
        {"double 1", fp_const(OPTYPE_RAWIMMEDIATE, true, 1), bits(1.0), "fld1"},
        {"float at its address", fp_const(OPTYPE_MEMIMMEDIATE, false, reinterpret_cast<intptr_t>(&fc)), bits(fc),
         "fld DWORD PTR ds:"},
        {"double at its address", fp_const(OPTYPE_MEMIMMEDIATE, true, reinterpret_cast<intptr_t>(&dc)), bits(dc),
         "fld QWORD PTR ds:"},
        {"float of the table", fp_const(OPTYPE_NEWIMMEDIATE, false, reinterpret_cast<intptr_t>(&fc)), bits(fc),
         "fld DWORD PTR ds:"},
        {"double of the table", fp_const(OPTYPE_NEWIMMEDIATE, true, reinterpret_cast<intptr_t>(&dc)), bits(dc),
         "fld QWORD PTR ds:"},
    };
    enc_test::Listings listings;
    for (auto &c : cases) {
        bool dbl = c.s.dtype == DATA_DOUBLE;
        for (int word : {0, 1}) {
            if (word == 1 && !dbl)
                continue;
            Frame f(0, 2);
            f.minfo.estimate_code_size = 0;
            f.e.md.datatable_counted = 0;
            f.e.size_pass();
            init_gen_datatable(&f.minfo);
            auto body = [&](INSTATTR *a, Ops &) {
                OPINFO t = fp_local(0, dbl), s = c.s;
                gen_move_FF(a, &t, &s, nullptr);
                x87_flush(a);
                EXPECT_EQ(a->hw_fp_stack_top, 0);
            };
            f.pass(body, word);
            gen_datatable(&f.e.ia);
            uint32_t size = f.e.ia.native_code_size + f.minfo.estimate_code_size;
            squeeze_local_variable_index(&f.e.ia);
            f.e.write_pass();
            f.start = f.e.ia.ccp;
            init_gen_datatable(&f.minfo);
            f.pass(body, word);
            gen_datatable(&f.e.ia);
            EXPECT_GE(size, f.written()) << c.what;
            uint32_t got = static_cast<uint32_t>(call(f.start, {}));
            // local 0 of a double: the high word (the higher address)
            uint32_t want = !dbl ? static_cast<uint32_t>(c.want) : word == 0 ? static_cast<uint32_t>(c.want >> 32)
                                                                             : static_cast<uint32_t>(c.want);
            EXPECT_EQ(got, want) << c.what << " word " << word;
            std::string form = c.form;
            listings.add(f.start, f.written(), std::string(c.what) + " word " + std::to_string(word),
                         [form](const std::vector<enc_test::DisasmLine> &l) {
                             std::string d = enc_test::text_of(l);
                             EXPECT_NE(d.find(form), std::string::npos) << d;
                             EXPECT_NE(d.find("fstp"), std::string::npos) << d;
                         });
        }
    }
}
