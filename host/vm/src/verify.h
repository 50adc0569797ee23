// The bytecode verifier's shared records. A method is checked in one of two ways, as the class
// file's version asks:
//   - type inference over the whole method (class files before version 50): the types of every
//     local and stack slot are found by flow, joins merged, subroutines followed per call site
//     (verify_infer.cpp, verify_subroutines.cpp);
//   - type checking against the method's stack map frames (version 50 on): one pass in code order,
//     each branch target and handler checked against its frame (verify_check.cpp); a version-50
//     method that fails it is inferred instead, and refused only when that fails too.
// Both share the type lattice (verify_types.cpp), the frame of locals and operand stack
// (verify_frame.cpp) and the effect of each instruction (verify_effects.cpp); the two verifiers'
// rules differ in a few places and their messages everywhere, so each rule names both (Dialect).
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "vm.h"

namespace vm::verify {

// Whose rules and messages: inference's or the stack-map checker's.
enum class Dialect : uint8_t { Infer, Check };

// ----- types (verify_types.cpp) ----------------------------------------------------------------

// Top is "unusable": a local never set, a slot two merged values disagree on, the type every type
// is assignable to. Long2 and Double2 are the upper words of a long or double, in locals and on
// the stack alike. Null is the type of aconst_null; Ref a class or array type by name; Uninit the
// object a `new` made and no <init> has run on yet (the `new` at pc); UninitThis the receiver of a
// constructor before its super or own <init> call; RetAddr a subroutine's return address (the
// subroutine entered at pc; inference only).
enum class Kind : uint8_t { Top, Int, Float, Long, Long2, Double, Double2, Null, Ref, Uninit, UninitThis, RetAddr };

struct VType {
    Kind kind = Kind::Top;
    uint16_t pc = 0;            // Uninit: offset of its `new`; RetAddr: the subroutine's entry
    const char *name = nullptr; // Ref: interned class name ("java/lang/String") or array descriptor ("[I")
    bool operator==(const VType &o) const { return kind == o.kind && pc == o.pc && name == o.name; }
    bool operator!=(const VType &o) const { return !(*this == o); }
};

inline VType vt(Kind k) { return VType{k, 0, nullptr}; }
inline VType vt_at(Kind k, uint32_t pc) { return VType{k, uint16_t(pc), nullptr}; }
VType vt_class(const char *name); // a class name or array descriptor, interned
inline bool is_cat2(Kind k) { return k == Kind::Long || k == Kind::Double; }
inline bool is_upper(Kind k) { return k == Kind::Long2 || k == Kind::Double2; }
inline Kind upper_of(Kind k) { return k == Kind::Long ? Kind::Long2 : Kind::Double2; }
// null, class, array or uninitialized
inline bool is_reference(Kind k) { return k == Kind::Null || k == Kind::Ref || k == Kind::Uninit || k == Kind::UninitThis; }
// null, class or array: a reference that may be used as an object
inline bool is_object(Kind k) { return k == Kind::Null || k == Kind::Ref; }
inline bool is_array(const VType &t) { return t.kind == Kind::Ref && t.name[0] == '['; }
// The type of a value of field descriptor `d` (boolean, byte, char and short are ints); `d` is
// left after it.
VType descriptor_type(const char *&d);
// Moves `d` past one field descriptor (array dimensions, a class name to its ';').
void skip_field_descriptor(const char *&d);
// The element type of array type `t`, as aaload and friends push it.
VType component_of(const VType &t);
// The array type whose elements are of class or array name `name` (anewarray's result).
VType array_of(const char *name);
// How the stack-map checker's messages write a type: integer, long_2nd, 'java/lang/String', ...
std::string type_name(const VType &t);

// ----- the method being checked ------------------------------------------------------------

struct Frame;

struct Method {
    ClassClass *cb;
    MethodBlock *mb;
    const uint8_t *code;
    uint32_t len;
    cp_item_type *cp;
    Dialect dialect;
    bool is_init = false;      // an <init> method
    uint32_t pc = 0;           // the instruction being checked, for messages
    // the locals the instruction wrote (first index and words; 0 words: none): subroutines
    // track them
    uint32_t wrote = 0, wrote_words = 0;
    std::vector<uint8_t> starts; // 1 at the start of each instruction
};

// A refusal: inference's message, or the checker's first line and reason (its location is
// `pc`); `error` is the exception class.
struct Fault {
    Dialect dialect;
    std::string text;
    std::string reason;
    const MethodBlock *mb = nullptr; // the method refused, at pc
    uint32_t pc = 0;
    const char *error = "java/lang/VerifyError";
};
constexpr const char *FORMAT_ERROR = "java/lang/ClassFormatError";
// A class could not be loaded for the check: its exception is pending on the thread.
struct Pending {};

// Refuses with the message of the verifier in effect: inference's text, or the checker's first
// line with its reason.
[[noreturn]] void refuse(const Method &m, const std::string &infer, const std::string &check_first,
                         const std::string &reason);
[[noreturn]] void refuse_infer(const Method &m, const std::string &msg);
[[noreturn]] void refuse_check(const Method &m, const std::string &first, const std::string &reason);
// Refuses a malformed class file (ClassFormatError): inference's text, or the checker's, which
// names the method.
[[noreturn]] void refuse_format(const Method &m, const std::string &infer, const std::string &check);

// The class of that name for the check: loaded when it is not yet (never linked or initialised
// for it); its failure leaves its exception pending (Pending).
ClassClass *class_for_check(const char *name);
// Whether a value of type `from` may be used where `to` is wanted, by the dialect's rule: both
// load the classes they need; inference takes every interface as Object, the checker lets only
// Cloneable and Serializable take arrays.
bool assignable(Dialect d, const VType &from, const VType &to);
// Inference's merge of two types at a join: the first common superclass of two classes, arrays by
// their elements, Top where nothing fits.
VType merge_types(const VType &a, const VType &b);

// ----- the frame (verify_frame.cpp) -----------------------------------------------------------

struct Frame {
    std::vector<VType> locals;
    std::vector<VType> stack;   // slots, bottom first: a long is Long then Long2
    bool this_uninit = false;   // the constructor's receiver is not yet initialised
};

// The frame at the method's entry: the receiver (UninitThis in a constructor other than
// Object's) and the arguments, the other locals Top.
Frame entry_frame(Method &m);
void push(Method &m, Frame &f, VType t); // a long or double pushes both words
// Pops a value of kind Int, Float, Long or Double (both words of a long or double).
VType pop_kind(Method &m, Frame &f, Kind k);
// Pops one word that is no half of a long or double (pop, dup, swap and friends), or both words
// of one (pop2 and the dup2 forms of a long or double).
VType pop_cat1(Method &m, Frame &f);
void pop_cat2(Method &m, Frame &f, VType out[2]);
// Whether the top slot is a whole one-word value (the dup2 forms ask before they choose).
bool top_is_cat1(const Frame &f);
// Refuses stack slot i of f, which is no `want` (in the checker's words): the checker's first
// line with "Type X (current frame, stack[i]) is not assignable to <want>", or inference's message.
[[noreturn]] void bad_stack(const Method &m, const Frame &f, size_t i, const std::string &want, const std::string &infer,
                            const std::string &first = "Bad type on operand stack");
// The top slot, which must exist (the stack underflows otherwise).
const VType &top(const Method &m, const Frame &f);
// Local n read as kind k (Ref: any reference), refused when it holds no such value.
VType read_local(Method &m, const Frame &f, unsigned n, Kind k);
VType load(Method &m, Frame &f, unsigned n, Kind k); // pushes local n read as k
void store(Method &m, Frame &f, unsigned n, VType t);
// Inference's join of `in` into `into` (same stack height and stack types that merge; locals
// that disagree become Top); whether `into` changed.
bool merge_frame(Method &m, Frame &into, const Frame &in);
// The checker's test that `in` may flow where `target` is declared; false names the first slot
// that does not fit in *why.
bool frame_assignable(const Frame &in, const Frame &target, std::string *why);

// ----- instructions (verify_effects.cpp) ------------------------------------------------------

// Length of the instruction at pc, or -1 when it is not a valid instruction that fits.
int insn_length(const uint8_t *code, uint32_t len, uint32_t pc);
const char *opcode_name(unsigned op);
inline int s2(const uint8_t *p) { return int16_t((p[0] << 8) | p[1]); }
inline unsigned u2(const uint8_t *p) { return (p[0] << 8) | p[1]; }
inline int32_t s4(const uint8_t *p) { return int32_t((uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]); }
// The effect of the instruction at m.pc on f: pops checked, pushes made, the locals written
// noted in m.wrote. Branches, returns and subroutine calls are the drivers' (they read f after).
void step(Method &m, Frame &f);
// The checks and pops of a return instruction (the method's result type, a constructor's
// receiver initialised).
void check_return(Method &m, Frame &f);
// Where control goes from the instruction at pc besides the next one: its branch or switch
// targets (not jsr's); and whether it goes on to the next one.
bool successors(const Method &m, uint32_t pc, std::vector<uint32_t> &targets);
// Whether op has branch or switch targets (ifeq..goto, tableswitch, lookupswitch, ifnull,
// ifnonnull, goto_w): the instructions whose successors name more than the next one.
inline bool has_targets(unsigned op) { return (op >= 153 && op <= 167) || op == 170 || op == 171 || (op >= 198 && op <= 200); }
// The class name of class entry idx.
const char *cp_class_name(const Method &m, unsigned idx);

// The form of the operands of the instruction at m.pc (the checker's order: as it reaches each
// instruction; inference checks every instruction's before it follows the flow).
void check_operands(Method &m);

// ----- the two verifiers -----------------------------------------------------------------------

void infer_method(Method &m);
void check_method_frames(Method &m, const uint8_t *stack_map, uint32_t map_len);

// ----- subroutines (verify_subroutines.cpp; inference only) -----------------------------------

// The subroutines an instruction lies in, innermost last, each with the locals written since it
// was entered.
struct SubEntry {
    uint16_t entry;
    std::vector<uint64_t> written; // bit per local
    bool operator==(const SubEntry &o) const { return entry == o.entry && written == o.written; }
};
using SubContext = std::vector<SubEntry>;
// A jsr into `entry` from a frame in context `c`: the subroutine's context.
SubContext enter_subroutine(Method &m, const SubContext &c, uint16_t entry);
void note_written(SubContext &c, uint32_t first, uint32_t words);
// Joins `in` into `into` (the subroutines both lie in, their written locals united); whether it
// changed.
bool merge_context(SubContext &into, const SubContext &in);
// The frame and context after a ret from subroutine `entry` (its frame `ret`, context `rc`) back
// past the jsr whose frame before the call was `call` (context `cc`): the locals the subroutine
// wrote from the ret, the others from the call.
void return_from(Method &m, uint16_t entry, const Frame &ret, const SubContext &rc, const Frame &call,
                 const SubContext &cc, Frame &out, SubContext &out_context);

} // namespace vm::verify
