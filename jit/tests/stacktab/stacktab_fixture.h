// A small method fixture for the stack tables: a method record with its pools, a block table
// (pseudo entry, blocks, pseudo terminal) and code attributes made from bytecode sequences the
// way the front end makes them for straight-line code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jit_frontend.h"
#include "jit_stack.h"

// One code attribute given directly (opcode, type nibble, operand halves, immediate, attr bits).
struct Ins {
    uint32_t opc;
    uint32_t nib = 0;
    uint32_t idx1 = 0;
    uint32_t idx2 = 0;
    int32_t imm = 0;
    uint32_t attr = 0;
    uintptr_t ext = 0;      // ext_attr
    void *u2 = nullptr;     // field block or class block
};

// Turns straight-line bytecode into code attributes. Supported: constants, local loads and
// stores, iinc, arithmetic, conversions, compares and branches (as consumers), array loads and
// stores, arraylength, the stack shuffles, returns, athrow, monitors, newarray, checkcast,
// instanceof. Fails the test on anything else.
std::vector<Ins> from_bytecode(const std::vector<uint8_t> &code);

struct Method {
    MinfoT m{};
    MethodBlock mb{};
    ClassClass cls{};
    std::string sig;
    std::string cname;
    std::vector<BBattrT *> bbs;
    std::vector<int32_t> dfs;
    std::vector<jsrinformation> jsrs;
    // What the fixture allocated (later passes may replace the blocks' tables).
    std::vector<codeattribute *> owned_attrs;
    std::vector<CattrT *> owned_tables;
    std::vector<BBidxT *> owned_edges;

    // maxstack, nlocals, signature, access flags (ACC_STATIC ...), class name.
    Method(int maxstack, int nlocals, const char *signature, uint16_t access, const char *class_name = "T");
    ~Method();

    // Adds a block holding `code`; returns its number (1, 2, ...).
    int block(const std::vector<Ins> &code);
    // Closes the table: the pseudo terminal, edges (successor lists by block), handler entries
    // of block 0, and the depth-first list (1..n in order unless given).
    void finish(const std::vector<std::vector<int>> &succ = {}, const std::vector<int> &handlers = {},
                const std::vector<int> &order = {});

    BBattrT *bb(int i) { return m.bb_table[i]; }
    CattrT ca(int b, int i) { return m.bb_table[b]->ca_table[i]; }
    CattrT *slot(int b, int i) { return &m.bb_table[b]->ca_table[i]; }
    int16_t int_in(int b, int i) { return ca(b, i)->q.uraquad.d6.d6s.int_in_reg; }
    int16_t int_out(int b, int i) { return ca(b, i)->q.uraquad.d6.d6s.int_out_reg; }
    int16_t fp_in(int b, int i) { return ca(b, i)->q.uraquad.u1.s1.d13.d13s.fp_in_reg; }
    int16_t fp_out(int b, int i) { return ca(b, i)->q.uraquad.u1.s1.d13.d13s.fp_out_reg; }
    localvarinfo *mtbl() { return m.bb_table[0]->BB_locals_tbl; }
    localvarinfo *btbl(int b) { return m.bb_table[b]->BB_locals_tbl; }

    // The method-wide table as method_regalloc makes it, then the tracing of every block.
    int trace();
    // A subroutine whose body is the given blocks (first = entry).
    int subroutine(const std::vector<int> &body, uint16_t attr = 0);
};

// The Code attribute of method `name` with descriptor `desc` read from the class file at `path`
// (`found` false when the file, the method or its code is missing or the file is cut short).
struct ClassFileCode {
    bool found = false;
    int max_stack = 0, max_locals = 0;
    std::vector<uint8_t> bytes;
};
ClassFileCode read_code(const std::string &path, const std::string &name, const std::string &desc);

// Sets up the fake machine and a compile record for the pools.
void stacktab_environment_up();
void stacktab_environment_down();
// Calls of the shuffle lowering made by method_regalloc in these tests; with dup2copy_real the
// lowering itself runs, else the call only succeeds.
extern int dup2copy_calls;
extern bool dup2copy_real;
