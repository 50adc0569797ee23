// Transfer-point refresh of fp alias slots after the locals were renumbered: the copies run as
// machine code in a compiled-method frame (arguments are the method's first locals).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codegen_fixture.h"
#include "jit_stack.h"

using namespace cg_test;

namespace {

struct Case {
    const char *what;
    std::vector<int32_t> shrink;   // old local -> new local
    std::vector<uint16_t> fptable; // old local -> its fp alias (old numbering)
    int nlocals;                   // after renumbering
    int store_to;                  // new local that receives argument 0
    int result;                    // new local the method returns
    bool copies;                   // the alias slot is refreshed
};

// Stores argument 0 into local `store_to`, refreshes the aliases, returns local `result`.
Body body_of(const Case &c, std::vector<int32_t> &shrink, std::vector<uint16_t> &fptable, bool with_copy)
{
    return [&c, &shrink, &fptable, with_copy](INSTATTR *a, Ops &) {
        gen_move_gr_mem(a, EAX, ESP, 0, 0, local_disp(a, 0), 4, MEMCLASS_LOCAL_READ);
        gen_move_mm_gr(a, ESP, 0, 0, local_disp(a, c.store_to), EAX, 4, MEMCLASS_LOCAL_WRITE);
        a->minfo->shrink_table = shrink.data();
        a->minfo->nlocals_before_first_shrink = static_cast<uint16_t>(shrink.size());
        if (with_copy)
            gen_copy_data_for_alias_local(a, fptable.empty() ? nullptr : fptable.data(), nullptr);
    };
}

}  // namespace

TEST(AliasCopy, TransferPointRefreshesAliasSlots)
{
    const Case rows[] = {
        {"same numbering", {0, 1, 2, 3, 4}, {0, 1, 4, 3, 4}, 5, 2, 4, true},
        {"renumbered: local 2 -> 3, its alias 4 -> 2", {0, 1, 3, -1, 2}, {0, 1, 4, 3, 4}, 4, 3, 2, true},
        {"alias slot never used", {0, 1, 3, -1, 2}, {0, 1, 4, 3, 4}, 4, 3, 3, false},
        {"alias removed by the renumbering", {0, 1, 3, 2, -1}, {0, 1, 4, 3, 4}, 4, 3, 3, false},
        {"no aliases", {0, 1, 2, 3, 4}, {}, 5, 2, 2, false},
        {"alias number beyond the mapping", {0, 1, 2, 3, 4}, {0, 1, 9, 3, 4}, 5, 2, 2, false},
    };
    for (const Case &c : rows) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> shrink = c.shrink;
        std::vector<uint16_t> fptable = c.fptable;
        Frame f(2, c.nlocals);
        f.mb.nlocals = static_cast<uint16_t>(c.shrink.size());   // the interpreter's frame
        void *fn = f.emit(body_of(c, shrink, fptable, true), c.result);
        EXPECT_LE(f.written(), f.size_pass_bytes);
        for (int32_t x : {5, -77, 123456})
            EXPECT_EQ(call(fn, {x, 1}), x);
        // nothing is emitted when no copy is due
        Frame g(2, c.nlocals);
        g.mb.nlocals = f.mb.nlocals;
        g.emit(body_of(c, shrink, fptable, false), c.result);
        if (c.copies) {
            // mov eax,[esp+d8]; mov [esp+d8],eax (a slot at the stack pointer takes no displacement)
            EXPECT_GE(f.written(), g.written() + 7);
            EXPECT_LE(f.written(), g.written() + 8);
        }
        else
            EXPECT_EQ(f.written(), g.written());
    }
}

TEST(AliasCopy, ColouredLocalsGetNoCopies)
{
    Case c{"coloured", {0, 1, 2, 3, 4}, {0, 1, 4, 3, 4}, 5, 2, 4, true};
    std::vector<int32_t> shrink = c.shrink;
    std::vector<uint16_t> fptable = c.fptable;
    int marker;
    Frame f(2, 5), g(2, 5);
    f.minfo.lrange_chain = &marker;
    f.emit(body_of(c, shrink, fptable, true), 2);
    g.emit(body_of(c, shrink, fptable, false), 2);
    EXPECT_EQ(f.written(), g.written());
}

// Locals not squeezed: the alias slots are refreshed in the interpreter's numbering.
TEST(AliasCopy, UnsqueezedLocalsRefreshTheirAliasSlots)
{
    struct Row {
        const char *what;
        std::vector<uint16_t> fptable;
        int store_to, result;
        int copies;   // copies emitted
    } rows[] = {
        {"local 2 aliased by 4", {0, 1, 4, 3, 4}, 2, 4, 1},
        {"a chain: 2 to 3, then 3 to 4", {0, 1, 3, 4, 4}, 2, 4, 2},
        {"alias slot never used", {0, 1, 4, 3, 4}, 2, 2, 0},
        {"no aliases", {}, 2, 2, 0},
        {"alias beyond the frame", {0, 1, 9, 3, 4}, 2, 2, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<uint16_t> fptable = r.fptable;
        auto body = [&](bool with_copy) {
            return [&r, &fptable, with_copy](INSTATTR *a, Ops &) {
                gen_move_gr_mem(a, EAX, ESP, 0, 0, local_disp(a, 0), 4, MEMCLASS_LOCAL_READ);
                gen_move_mm_gr(a, ESP, 0, 0, local_disp(a, r.store_to), EAX, 4, MEMCLASS_LOCAL_WRITE);
                if (with_copy)
                    gen_copy_data_for_alias_local_nshrinklvar(a, fptable.empty() ? nullptr : fptable.data());
            };
        };
        Frame f(2, 5), g(2, 5);
        f.mb.nlocals = g.mb.nlocals = 5;
        void *fn = f.emit(body(true), r.result);
        g.emit(body(false), r.result);
        EXPECT_LE(f.written(), f.size_pass_bytes);
        for (int32_t x : {5, -77, 123456})
            EXPECT_EQ(call(fn, {x, 1}), x);
        // each copy: mov eax,[esp+d8]; mov [esp+d8],eax (7 or 8 bytes)
        EXPECT_GE(f.written(), g.written() + 7 * (size_t)r.copies);
        EXPECT_LE(f.written(), g.written() + 8 * (size_t)r.copies);
    }
}
