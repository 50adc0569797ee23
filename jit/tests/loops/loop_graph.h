// Methods made of hand-built block graphs for the loop-construction tests: blocks of bytecode-level
// code attributes (a load and a compare-and-branch, a jump, a fall-through, a return) in work
// pools of the compiler, the pseudo entry and terminal, predecessor counts and the depth-first
// list as the front end leaves them; optional exception handlers and a transfer-point entry. The
// graph can be run: a walk over the blocks with scripted branch outcomes gives the trace of the
// bytecode positions executed, which a rewrite of the graph must keep.
#pragma once

#include <gtest/gtest.h>

#include <csetjmp>
#include <map>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_bcopt.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_options.h"
#include "jit_wmem.h"

struct LoopGraph {
    MinfoT m{};
    ClassClass cb{};
    MethodBlock mb{};
    CRinfoT cr{};
    int n_real;
    std::vector<BBattrT *> orig;   // the blocks by their number when built (0 .. n_real + 1)
    std::map<int, int> cond_of;    // bytecode position of a compare-and-branch -> its condition when built

    explicit LoopGraph(int n_real_blocks);
    ~LoopGraph();

    // Block b (numbered when built) ends with ...
    void next(int b, int to);                       // a load, falling into `to`
    void go(int b, int to);                         // a jump
    void ret(int b);                                // a return
    void cond(int b, int fall, int jump, int cc, bool array_load = false, uint32_t opc = OPC_ICMP1);

    // Exception handler `handler` for the blocks `in_try` (one exception-table entry each call).
    void handler(const std::vector<int> &in_try, int handler_block);
    // Entry `entry` from the interpreter, which jumps to the loop head `head`; `bwdj` the block of
    // the backward jump at which the interpreter transfers.
    void transfer(int entry, int head, int bwdj);

    // Counts, the pseudo terminal's list, the pseudo entry and the depth-first list.
    void finish();

    BBattrT *bb(int built) { return orig[(size_t)built]; }
    int id(int built) { return orig[(size_t)built]->bb_id; }

    // The loop table in the IR dump's format.
    std::string loops();
    // The blocks as "id:succ,succ[/cond] ..." in block order (reachable blocks only).
    std::string shape();
    // Successor counts, predecessor counts, jump targets and the terminal's list agree.
    void expect_consistent_graph();
    // The bytecode positions executed from block `start` (0: the method's entry), every
    // compare-and-branch at position p taking the outcome of its built condition from
    // outcomes[p] in turn (false when exhausted); at most `limit` positions. The trace ends with
    // -1 when the method was left, -2 when the limit was reached.
    std::vector<int> run(const std::map<int, std::vector<bool>> &outcomes, int start = 0, int limit = 200);

private:
    CattrT add(int b, uint32_t opc);
    int pc = 0;
    std::vector<std::vector<int>> succ;
    std::vector<std::pair<std::vector<int>, int>> handlers;
    int tp_entry = 0, tp_head = 0, tp_bwdj = 0;
};

// Compiler memory, a compile record with an exit point, and no options, per test.
class LoopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Puts `options` (compile options, ";"-separated) in force for the graph's method.
    void use_options(LoopGraph &g, const char *options);

    jit_ee_tmp_ext_t rec;
    jmp_buf env;
};
