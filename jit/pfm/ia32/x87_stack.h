// The x87 register stack as the code generator models it: the one place that keeps the model
// (which value each x87 register holds, whether it is newer than its frame slot) in step with
// the instructions emitted.
//
// Positions run from hw_fp_stack_bottom (B) to hw_fp_stack_top - 1 (T - 1, the top); position p
// is st(T - 1 - p) and its slot in curr_fp_reg and in the status planes is p & 7. A position
// holding a float or double local ('L', dtype 'F' or 'D', offset its local number) with `valid`
// set caches that local: clean when its frame slot holds the same value, `dirty` when the
// register is newer (it is stored when it leaves the stack or is written back). A work value
// ('R') lives only inside the quadruple that made it. A position in use without `valid` holds a
// dead value that is only waiting to be popped.
//
// Invariants kept here (and checked by x87_check_model in debug builds): the depth T - B lies in
// 0..8, and both counters are 0 when the stack is empty; every position inside is in use and
// none outside; no word of a local is held by two valid registers (two x87 positions, or an x87
// position and an integer register), so a dirty register is always the newest writer of every
// word of its local.
#pragma once

#include <cstdint>

#include "gen_instattr.h"
#include "jit_quad.h"

struct REGINFO;

// ---------------------------------------------------------------------------------------
// The state

inline uint8_t x87_bit(int p) { return static_cast<uint8_t>(1u << (p & 7)); }
inline OPINFO &x87_entry(INSTATTR *ia, int p) { return ia->curr_fp_reg[p & 7]; }
inline int x87_depth(const INSTATTR *ia) { return ia->hw_fp_stack_top - ia->hw_fp_stack_bottom; }
inline bool x87_empty(const INSTATTR *ia) { return ia->hw_fp_stack_top == ia->hw_fp_stack_bottom; }
// The st(i) index of position p.
inline int x87_st(const INSTATTR *ia, int p) { return ia->hw_fp_stack_top - 1 - p; }
inline bool x87_in_use(const INSTATTR *ia, int p) { return (ia->curr_fp_reg_status.in_use & x87_bit(p)) != 0; }
// Position p holds a live value (a local it caches, or a work value).
inline bool x87_holds_value(const INSTATTR *ia, int p)
{
    return (ia->curr_fp_reg_status.in_use & ia->curr_fp_reg_status.valid & x87_bit(p)) != 0;
}
inline bool x87_is_dirty(const INSTATTR *ia, int p) { return (ia->curr_fp_reg_status.dirty & x87_bit(p)) != 0; }
// Whether an entry names a float or double local.
bool x87_is_local(const OPINFO &e);
// The words [lo, hi) a float (one word) or double (two) local covers.
int x87_words(const OPINFO &e);
// Whether locals a and b share a word.
bool x87_locals_overlap(const OPINFO *a, const OPINFO *b);
// Whether an integer register holds (or is bound to load) a local sharing a word with local e.
bool int_reg_holds_word_of(INSTATTR *ia, const OPINFO &e);
// The position caching local `op` (valid), or -1 (also for an operand that is not a local).
int x87_position_of(INSTATTR *ia, const OPINFO *op);

// ---------------------------------------------------------------------------------------
// Model changes that emit nothing

// Position p holds nothing: its entry and every status bit are cleared.
void x87_clear_position(INSTATTR *ia, int p);
// The entries and status bits of positions a and b change places (with an fxch).
void x87_swap_positions(INSTATTR *ia, int a, int b);
// The value at position p is forgotten: it stays on the stack as a dead value.
void x87_kill(INSTATTR *ia, int p);
// The value just pushed (already counted in hw_fp_stack_top) is a work value of the quadruple.
void x87_claim_top(INSTATTR *ia, int is_double);
// An instruction the caller emitted pushed a value: it is counted and claimed as a work value;
// answers its position.
int x87_push_claimed(INSTATTR *ia, int is_double);
// An instruction the caller emitted popped the top (an operation with pop, a store with pop):
// the position is cleared and the counters follow.
void x87_drop_top(INSTATTR *ia);
// Position p caches local v (a float, or a double with its next word): valid, dirty or clean.
void x87_bind_position(INSTATTR *ia, int p, int v, int is_double, bool dirty);
// Local `vindex` (a float, or a double with its second word) is written: every register caching
// it or a local sharing one of its words holds a dead value from now on.
void x87_forget_local(INSTATTR *ia, int vindex, int is_double);
// The model after its last value left: counters at 0, no slot marks.
void reset_empty_x87(INSTATTR *ia);
// Every position empty and both counters 0 (the start of a method or of a block entered from
// memory).
void x87_clear_state(INSTATTR *ia);

// ---------------------------------------------------------------------------------------
// The one try-region rule

// Whether a write of local v in the current block must reach its frame slot at once: a handler
// of a try region enclosing the block may read the local after a fault or a throw.
bool x87_handler_reads(INSTATTR *ia, int v);
// The dirty locals that a handler of the current block's try region may read are written back
// (before a quadruple that may fault or throw, and where an edge enters such a block).
void x87_write_back_for_handlers(INSTATTR *ia);

// ---------------------------------------------------------------------------------------
// Emitting operations (the scheduling scope is closed by the caller unless said otherwise)

// fxch: the value at position p and the top change places, in the model too.
void x87_exchange_with_top(INSTATTR *ia, int p);
// Pushes the value of `op` (a local or a constant) as a work value: a copy of the register
// caching it, or its load. Answers its position (-1 after a give-up).
int x87_push_value(INSTATTR *ia, OPINFO *op, int is_double);
// Loads a float or double operand (a local or a constant) onto a new top, read by its own type
// (a float handed to a double operation in place of its widening is read as its 4 bytes);
// answers its position (-1 after a give-up). The new top is counted but not claimed.
int gen_load_fp_top(INSTATTR *ia, OPINFO *soperand, int is_double);
// Pops the top; a dirty local is stored on the way (a dirty value that is not a local gives the
// compilation up).
void x87_pop_top(INSTATTR *ia);
// Drops position p: a value below the top that needs no store is overwritten by the top value
// with a pop (fstp st(i)); a dirty local is exchanged with the top and stored.
void x87_evict(INSTATTR *ia, int p);
// Dead values at the top are popped.
void x87_pop_dead_top(INSTATTR *ia);
// Pops values until `n` registers are free: a dead value first, then the oldest value that is
// neither local keep1 nor keep2 (may be null).
void x87_make_room(INSTATTR *ia, int n, const OPINFO *keep1, const OPINFO *keep2);
// Pops every value, storing the dirty locals (closes the scheduling scope itself).
void x87_flush(INSTATTR *ia);
// A dirty local at position p is stored to its frame slot and stays cached, clean (closes the
// scheduling scope itself); x87_write_back_all does that for every position, and
// x87_write_back_local for the registers holding local `op` or a local sharing one of its words.
void x87_write_back(INSTATTR *ia, int p);
void x87_write_back_all(INSTATTR *ia);
void x87_write_back_local(INSTATTR *ia, const OPINFO *op);

// ---------------------------------------------------------------------------------------
// Binding values to locals

// The work value at the top becomes local toperand's value and caches it (a vacant target pops
// it): stored and reloaded when `round` (the value may be wider than its type), else stored.
void x87_bind_top(INSTATTR *ia, OPINFO *toperand, int is_double, bool round);
// The work value at the top, exact in its type (a load, a copy, a widening), becomes local
// toperand's value without a store: its register is dirty, newer than the frame slot, unless a
// handler may read the local (then it is stored too). A vacant target pops it.
void x87_bind_top_exact(INSTATTR *ia, OPINFO *toperand, int is_double);
// The top is stored into local toperand's frame slot (the store rounds it) and popped; the
// local is then read from its slot.
void x87_store_top_pop(INSTATTR *ia, OPINFO *toperand, int is_double);
// The register at position p caching a local becomes local t's (same type) without code: the
// register is then newer than t's frame slot.
void x87_rebind(INSTATTR *ia, int p, int t, int is_double);
// A float or double loaded from memory by `emit_fld(ia, arg)` (one fld, which may fault) onto
// a new top bound to toperand as x87_bind_top_exact binds.
int x87_load_bound(INSTATTR *ia, OPINFO *toperand, int is_double, void (*emit_fld)(INSTATTR *, const void *),
                   const void *arg);
// When local soperand is cached in an x87 register, its value is stored by `emit_fst(ia, arg,
// pop)` (fst; fstp at its last use or of a copy) as a double when store_double is set, and a
// double held in its frame slot only (or a float stored as a double, in place of its widening)
// is loaded and stored with a pop; true is then answered. False leaves a float's frame slot,
// which holds the value, to the caller.
bool x87_store_cached(INSTATTR *ia, const OPINFO *soperand, int store_double,
                      void (*emit_fst)(INSTATTR *, const void *, int pop), const void *arg);
// The float or double result of a return alone on the x87 stack, at st(0): its register when
// one holds it, else loaded; every other value is dropped without a store (the locals die with
// the method).
void x87_return_value(INSTATTR *ia, OPINFO *soperand, int is_double);

// ---------------------------------------------------------------------------------------
// Block edges (called by the register manager)

// What a block's entry may keep: valid cached locals. Other values (constants, work values) are
// forgotten; a dirty one that is not a local gives the compilation up.
void x87_settle_for_edge(INSTATTR *ia);
// The locals that carry nothing on the edge from block `from` to block `to` (dead where it
// leaves or enters it, read by no handler) are forgotten without a store. Only for code that
// runs on that edge alone.
void x87_forget_dead_on_edge(INSTATTR *ia, int from, int to);
// In a state recorded for block `to` entered from block `from`, the locals that carry nothing
// on that edge become dead values: nothing on the target's side stores or reads them.
void x87_drop_dead_from_snapshot(INSTATTR *ia, REGINFO *want, int from, int to);
// Turns the x87 stack into the one `want` describes (positions, locals, dead values, and no
// register newer than its frame slot where `want` keeps it clean), keeping the registers of the
// values both have: unwanted values leave, missing ones are loaded (an integer register holding a
// word of one written back first), and the rest are placed by exchanges. The result is checked against `want`; where it differs every value is written back
// and the wanted ones are loaded in order. False when the compilation was given up.
bool x87_change_state(INSTATTR *ia, const REGINFO *want);
// Whether the current x87 stack is the one `want` describes (as x87_change_state leaves it).
bool x87_matches(INSTATTR *ia, const REGINFO *want);
// Debug check at a block edge: stops the program when x87_matches fails.
void check_fp_edge_state(INSTATTR *ia, const REGINFO *want);
// Whether the x87 parts of the current state and a saved one are the same.
bool x87_same_as(INSTATTR *ia, const REGINFO *saved);
// The positions' slot bits of the locals cached that are in `locals` (flags by local number).
int x87_slots_caching(INSTATTR *ia, const uint8_t *locals, int n);
// Before a jump into an innermost loop from outside: the x87 values that are not locals the
// loop names (`locals`, flags by local number) are stored and popped; then the float and double
// locals the loop reads (`reads`, in order of first reading) that are live at the end of block
// `from` are loaded, up to four values in all, so that the loop's first turn finds them where
// its later turns keep them.
void x87_enter_loop(INSTATTR *ia, int from, const uint8_t *locals, int n, const OPINFO *reads, int n_reads);
// The locals dead at the exit of the current block (and read by no handler) are forgotten.
void x87_forget_dead_at_exit(INSTATTR *ia);

// Debug check of the model's invariants (see above); `where` names the caller in the message.
void x87_check_model(INSTATTR *ia, const char *where);
