// Short-circuit condition merging on methods the real front end builds from javac-compiled
// classes: the shape of the merged chain, worked out by hand from the bytecode, and its result
// for every combination of interesting values, from a small evaluator of the block code
// against the Java expression.
#include "bcopt_fixture.h"

#include <climits>
#include <functional>
#include <set>

#include "jit_bcopt.h"
#include "jit_jump_conditions.h"

namespace {

// Runs the block code of a method of int arguments that returns an int constant or a local
// (the few instructions these methods hold); follows fall and jump successors.
int32_t evaluate(MinfoT *m, const std::vector<int32_t> &args)
{
    std::vector<int32_t> locals(m->nlocals + 1, 0);
    for (size_t i = 0; i < args.size(); i++)
        locals[i] = args[i];
    std::vector<int32_t> stack;
    auto pop = [&] {
        int32_t v = stack.back();
        stack.pop_back();
        return v;
    };
    int32_t b = m->bb_table[0]->fwd_entry[0];
    for (int steps = 0; steps < 1000; steps++) {
        BBattrT *bb = m->bb_table[b];
        EXPECT_FALSE(Is_unreach_bbattr(bb)) << "block " << b;
        int32_t next = bb->n_fwd_entry > 0 ? bb->fwd_entry[0] : -1;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            switch (Get_OPC(ca)) {
            case OPC_ILOAD: stack.push_back(locals[ca->u.h.idx1]); break;
            case OPC_ISTORE: locals[ca->u.h.idx1] = pop(); break;
            case OPC_ICONST: stack.push_back((int32_t)ca->q.uraquad.reserved3.imm32); break;
            case OPC_IOP2: {
                int32_t y = pop(), x = pop();
                EXPECT_TRUE(ca->u.h.idx1 == OPB_OR || ca->u.h.idx1 == OPB_ADD);
                stack.push_back(ca->u.h.idx1 == OPB_OR ? (x | y) : (int32_t)((uint32_t)x + (uint32_t)y));
                break;
            }
            case OPC_IOP1: stack.push_back(-pop()); break;
            case OPC_ICMP1: {
                int32_t v = pop();
                bool jump = ca->u.h.idx1 == JMP_EQ ? v == 0 : v != 0;
                EXPECT_TRUE(ca->u.h.idx1 == JMP_EQ || ca->u.h.idx1 == JMP_NE);
                if (jump)
                    next = (int32_t)ca->e.ext_attr;
                break;
            }
            case OPC_IRETURN: return pop();
            case OPC_OTHER: break;   // no-operation
            default: ADD_FAILURE() << "opcode " << Get_OPC(ca); return INT_MIN;
            }
        }
        b = next;
    }
    ADD_FAILURE() << "no return";
    return INT_MIN;
}

struct Case {
    const char *name;
    int n_args;
    std::function<int32_t(const std::vector<int32_t> &)> java;
    bool merges;
    int middle_blocks;
};

const int32_t VALUES[] = {0, 1, -1, INT_MIN, 2};

void all_args(int n, std::vector<int32_t> &args, const std::function<void()> &f)
{
    if ((int)args.size() == n) {
        f();
        return;
    }
    for (int32_t v : VALUES) {
        args.push_back(v);
        all_args(n, args, f);
        args.pop_back();
    }
}

} // namespace

TEST_F(BcoptTest, ShortCircuitOrBecomesOneTest)
{
    const Case cases[] = {
        {"two", 2, [](auto &a) { return a[0] != 0 || a[1] != 0 ? 1 : 2; }, true, 0},
        {"three", 3, [](auto &a) { return a[0] != 0 || a[1] != 0 || a[2] != 0 ? 1 : 2; }, true, 1},
        {"after", 3, [](auto &a) { return a[0] != 0 || a[1] != 0 ? a[2] + 1 : -(a[2] + 1); }, true, 0},
        {"both", 2, [](auto &a) { return a[0] != 0 && a[1] != 0 ? 1 : 2; }, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MethodBlock *mb = method("bo/ShortCircuit", c.name);
        ASSERT_NE(mb, nullptr);
        Compilation comp(mb);
        vm_host_use_options("NALL", mb, &comp.crinfo);
        ASSERT_EQ(JITTraverseByteCode(&comp.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        MinfoT *m = &comp.minfo;
        std::vector<int32_t> args;
        all_args(c.n_args, args, [&] { ASSERT_EQ(evaluate(m, args), c.java(args)); });
        // the chain starts at the block that ends in the first compare
        BBattrT *t = nullptr;
        for (int32_t b = 1; b < m->n_bb - 1 && t == nullptr; b++)
            if (m->bb_table[b]->n_code >= 2 && Get_OPC(last_code_bbattr(m->bb_table[b])) == OPC_ICMP1)
                t = m->bb_table[b];
        ASSERT_NE(t, nullptr);
        const uint32_t t_code = t->n_code;
        const int32_t n_code = m->n_code, maxstack = m->maxstack;
        BBattrT *then_bb = m->bb_table[t->fwd_entry[1]];
        const int32_t then_preds = then_bb->n_bwd_entry;
        ASSERT_EQ(check_and_transform_short_circuit_evaluation(m, t), c.merges ? TRUE : FALSE);
        if (!c.merges) {
            EXPECT_EQ(t->n_code, t_code);
            EXPECT_EQ(t->n_fwd_entry, 2);
            continue;
        }
        const int k = c.middle_blocks;
        BBattrT *last = m->bb_table[t->bb_id + k + 1];
        EXPECT_EQ(t->n_fwd_entry, 1);
        EXPECT_EQ(t->fwd_entry[0], last->bb_id);
        EXPECT_EQ(then_bb->n_bwd_entry, then_preds - (k + 1));
        for (int i = 1; i <= k; i++)
            EXPECT_TRUE(Is_unreach_bbattr(m->bb_table[t->bb_id + i]));
        // T keeps what came before its load; a T of only the load and compare holds a no-operation
        EXPECT_EQ(t->n_code, t_code > 2 ? t_code - 2 : 1u);
        EXPECT_EQ(m->n_code, n_code + (t_code > 2 ? 0 : 1));
        // L: load, load, OR, (load, OR) per middle block, compare with zero jumping to the else-block
        ASSERT_EQ(last->n_code, (uint32_t)(2 * k + 4));
        for (int i = 0; i < k + 2; i++)
            EXPECT_EQ(Get_OPC(last->ca_table[i == 0 ? 0 : 2 * i - 1]), (unsigned)OPC_ILOAD) << i;
        for (int i = 0; i < k + 2; i++)
            EXPECT_EQ(last->ca_table[i == 0 ? 0 : 2 * i - 1]->u.h.idx1, i) << "the locals in order";
        for (int i = 1; i <= k + 1; i++)
            EXPECT_EQ(last->ca_table[2 * i]->u.h.idx1, OPB_OR);
        CattrT cmp = last->ca_table[2 * k + 3];
        EXPECT_EQ(Get_OPC(cmp), (unsigned)OPC_ICMP1);
        EXPECT_EQ(cmp->u.h.idx1, JMP_EQ);
        EXPECT_EQ((BBidxT)cmp->e.ext_attr, last->fwd_entry[1]);
        EXPECT_EQ(last->fwd_entry[0], then_bb->bb_id);
        EXPECT_EQ(m->maxstack, maxstack == mb->maxstack ? maxstack + 1 : maxstack);
        all_args(c.n_args, args, [&] { ASSERT_EQ(evaluate(m, args), c.java(args)); });
    }
}

// A chain inside a loop level (loops built before the merge, as the inliner may): the first
// test's edge to the then-block left the level and goes; the level's exit count and list follow,
// against a count of the edges that leave the level after the merge.
TEST_F(BcoptTest, ShortCircuitInALoopDropsTheExitEdgeItRemoved)
{
    MethodBlock *mb = method("bo/ShortCircuit", "two");
    ASSERT_NE(mb, nullptr);
    Compilation comp(mb);
    vm_host_use_options("NALL", mb, &comp.crinfo);
    ASSERT_EQ(JITTraverseByteCode(&comp.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
    MinfoT *m = &comp.minfo;
    BBattrT *t = nullptr;
    for (int32_t b = 1; b < m->n_bb - 1 && t == nullptr; b++)
        if (m->bb_table[b]->n_code >= 2 && Get_OPC(last_code_bbattr(m->bb_table[b])) == OPC_ICMP1)
            t = m->bb_table[b];
    ASSERT_NE(t, nullptr);
    BBattrT *last = m->bb_table[t->bb_id + 1];
    std::vector<BBattrT *> level = {t, last};
    auto holds = [&](int32_t b) { return b == t->bb_id || b == last->bb_id; };
    auto leaving = [&] {
        std::vector<BBattrT *> from;
        for (BBattrT *bb : level)
            for (int32_t i = 0; i < bb->n_fwd_entry; i++)
                if (!holds(bb->fwd_entry[i]))
                    from.push_back(bb);
        return from;
    };
    std::vector<BBattrT *> before = leaving();
    ASSERT_EQ(before.size(), 3u);   // T to then, L to then and to else
    LattrT *a = static_cast<LattrT *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LattrT)));
    memset(a, 0, sizeof *a);
    a->n_bb = a->bb_table_size = 2;
    a->bb_table = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, m->wsid, 2 * sizeof(BBattrT *)));
    a->bb_table[0] = t;
    a->bb_table[1] = last;
    a->top_index = a->ent_index = a->bwd_entry = t->bb_id;
    a->bot_index = last->bb_id;
    a->n_loop_exit_bb = (int32_t)before.size();
    a->loop_exit_bb = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, m->wsid, before.size() * sizeof(BBattrT *)));
    for (size_t i = 0; i < before.size(); i++)
        a->loop_exit_bb[i] = before[i];
    LinfoT *l = static_cast<LinfoT *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LinfoT)));
    memset(l, 0, sizeof *l);
    l->nest_level = 1;
    l->inner = static_cast<LattrT **>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LattrT *)));
    l->inner[0] = l->outer = a;
    m->loop_table = static_cast<LinfoT **>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LinfoT *)));
    m->loop_table[0] = l;
    m->n_loops = m->loop_table_size = 1;
    for (BBattrT *bb : level) {
        bb->attr |= BBATTR_WITHIN_LOOP | BBATTR_LOOP_EXIT_POINT | BBATTR_LOOP_INNERMOST_EXIT_POINT;
        bb->loop_id = 0;
        bb->nest_level = 0;
    }
    ASSERT_TRUE(check_and_transform_short_circuit_evaluation(m, t));
    std::vector<BBattrT *> after = leaving();
    ASSERT_EQ(after.size(), 2u);   // L to then and to else
    EXPECT_EQ(a->n_loop_exit_bb, 2);
    std::multiset<BBattrT *> listed(a->loop_exit_bb, a->loop_exit_bb + a->n_loop_exit_bb);
    EXPECT_EQ(listed, std::multiset<BBattrT *>(after.begin(), after.end()));
    EXPECT_FALSE(t->attr & BBATTR_LOOP_EXIT_POINT) << "T no longer leaves the loop";
}
