// What the three files of the code-generation driver share, and nothing else sees:
// gen_driver.cpp (the passes and the method's code memory), gen_dispatch.cpp (the walk over
// the blocks and the dispatch of each quadruple to its emitter) and gen_linkage.cpp (jumps
// between blocks, linkage code and back-patching).
#pragma once

#include <vector>

#include "gen_driver.h"

namespace gen_driver_local {

// Quadruple kinds under the names the code generator uses for them.
constexpr int OPC_IRENAME = OPC_EMOVE;        // a register takes a new name, no code
constexpr int OPC_PINDOWN = OPC_CSTORE;       // a value pinned to a local's frame slot

inline BBattrT *BB(INSTATTR *ia, int b) { return ia->BB_tbl[b]; }

// The frame has a registration record, a try-region word and an exception-dispatch stub.
inline bool has_handlers(INSTATTR *ia) { return ia->minfo->n_exception_handler_entry > 0; }

inline bool in_valid_loop(const BBattrT *bb)
{
    return (bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP;
}

// The emission position: the size pass counts, the write pass writes.
inline uintptr_t code_pos(INSTATTR *ia)
{
    return ia->pass == 1 ? ia->native_code_size : reinterpret_cast<uintptr_t>(ia->ccp);
}

// The frame's size below the return address (the body's stack pointer is its negative).
int frame_size(INSTATTR *ia);
void set_sp_offset(INSTATTR *ia, int off);

// The scheduling window: opened at a block's first quadruple, written out and closed where code
// must keep its place. close_window answers whether it was open.
bool close_window(INSTATTR *ia);
void open_window(INSTATTR *ia);

// In one-pass mode, after each quadruple and linkage: the emission ends the process with the
// "Code buffer is not enough" report once the code passes the estimate.
void check_onepass_room(INSTATTR *ia);

// Jumps between blocks (gen_linkage.cpp).
// The registers brought into the state the target of an unconditional jump expects.
void reconcile_for_jump(INSTATTR *ia, int target, int curr_bb, int end_of_bb);
// The jump itself, from a state the target expects.
void jump_to_block(INSTATTR *ia, int target);
// Conditional jump (the flags are set): through the source block's linkage stub, whose moves
// bring the registers into the state the target expects.
void jump_cond(INSTATTR *ia, int cond, int target, int curr_bb);
// The pending branch of src lands at dest's head: its moves go here, the branch comes here.
void gen_single_bb_linkage(INSTATTR *ia, int src_bb, int dest_bb, int delete_linkage);

// Thread switches at loop heads (gen_linkage.cpp): the blocks that a depth-first walk of the
// method's graph reaches again while they are on its stack (the heads of its loops), and those
// that code entered only through exceptions goes back to. When the machine has a thread-switch
// request word, a head reads it and calls the thread-switch helper when it is not zero; a join
// reached from out-of-line code (a guard's slow path, a rare block) gets none. The helper keeps
// every register, the flags and the x87 state, so the block's register state holds.
struct SwitchHeads {
    std::vector<char> at;   // per block: a test at its head; empty when the machine asks for none
};
SwitchHeads find_switch_heads(INSTATTR *ia);
// At the head of block b, before its first quadruple: the test and the call when b is a head.
void gen_thread_switch_at_head(INSTATTR *ia, const SwitchHeads &heads, int b);

}  // namespace gen_driver_local
