// A method made by hand for quadruple tests: blocks of code attributes as the front end, the
// operand-stack simulation and the stack-shuffle lowering leave them (stack-register numbers on
// entry and exit, operands the lowering built), work pools of the compiler, and a dump helper.
#pragma once

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_bytecode.h"
#include "jit_execenv.h"
#include "jit_loop.h"
#include "jit_quad.h"
#include "jit_wmem.h"

struct QuadMethod {
    static constexpr int MAX_BB = 12;
    static constexpr int MAX_CODE = 24;

    MinfoT m{};
    BBattrT bbs[MAX_BB]{};
    BBattrT *table[MAX_BB]{};
    codeattribute recs[MAX_BB][MAX_CODE]{};
    CattrT slots[MAX_BB][MAX_CODE + 1]{};
    BBidxT succ[MAX_BB][4]{};
    BBidxT terminal_preds[MAX_BB]{};
    int32_t dfs[MAX_BB]{};
    std::vector<localvarinfo> locals;   // the tracing's table: an entry for each of the method's locals
    ClassClass cb{};
    MethodBlock mb{};
    CRinfoT cr{};
    int n_real = 0;

    QuadMethod(int nlocals, int max_int_stack, int max_fp_stack)
    {
        m.wsid = jit_wmem_init(0, FALSE);
        m.wsid_local = jit_wmem_init(0, FALSE);
        m.nlocals = (uint16_t)nlocals;
        m.max_int_stack = (uint16_t)max_int_stack;
        m.max_fp_stack = (uint16_t)max_fp_stack;
        m.maxstack = (uint16_t)(max_int_stack + max_fp_stack);
        m.max_nargments = 8;
        m.mb = &mb;
        m._crinfo = &cr;
        cb.name = const_cast<char *>("Fixture");
        mb.member.clazz = &cb;
        mb.member.name = const_cast<char *>("run");
        mb.member.signature = const_cast<char *>("()V");
        m.bb_table = table;
        for (int b = 0; b < MAX_BB; b++) {
            table[b] = &bbs[b];
            bbs[b].bb_id = b;
            bbs[b].mb = &mb;
            bbs[b].ca_table = slots[b];
            for (int i = 0; i < MAX_CODE; i++)
                slots[b][i] = &recs[b][i];
        }
        locals.assign(nlocals > 32 ? nlocals : 32, localvarinfo{});
        bbs[0].BB_locals_tbl = locals.data();
    }

    // A new real block (numbered from 1).
    int block()
    {
        return ++n_real;
    }

    // An attribute as the front end clears it, with its stack-register numbers.
    CattrT add(int b, uint32_t attr, int int_in, int int_out, int fp_in = -1, int fp_out = -1)
    {
        BBattrT &bb = bbs[b];
        CattrT ca = slots[b][bb.n_code++];
        memset(ca, 0, sizeof *ca);
        ca->attr = attr;
        ca->q.quadruple.tag_opc = 0xF000;
        ca->q.uraquad.d6.d6s.int_in_reg = (int16_t)int_in;
        ca->q.uraquad.d6.d6s.int_out_reg = (int16_t)int_out;
        ca->q.uraquad.u1.s1.d13.d13s.fp_in_reg = (int16_t)fp_in;
        ca->q.uraquad.u1.s1.d13.d13s.fp_out_reg = (int16_t)fp_out;
        ca->q.uraquad.u1.s1.data19.pc = (int32_t)(b * 100 + bb.n_code);
        return ca;
    }

    // Pseudo entry and terminal, a straight chain of the real blocks, counts and orders.
    void finish()
    {
        m.n_bb = n_real + 2;
        int last = m.n_bb - 1;
        m.n_code = 0;
        m.n_dfs_list = m.n_bb;
        m.dfs_list = dfs;
        for (int b = 0; b < m.n_bb; b++) {
            dfs[b] = b;
            bbs[b].bb_id = b;
            if (b > 0 && b < last)
                m.n_code += (int32_t)bbs[b].n_code;
        }
        bbs[0].n_fwd_entry = 1;
        bbs[0].fwd_entry = succ[0];
        succ[0][0] = 1;
        for (int b = 1; b < last; b++) {
            bbs[b].n_fwd_entry = 1;
            bbs[b].fwd_entry = succ[b];
            succ[b][0] = b + 1;
            bbs[b].n_bwd_entry = 1;
        }
        bbs[last].n_bwd_entry = 1;
        bbs[last].fwd_entry = terminal_preds;
        terminal_preds[0] = last - 1;
    }

    CattrT at(int b, int i) { return slots[b][i]; }
};

// The dump line of one attribute (without its newline).
inline std::string dump_line(CattrT ca)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    jit_dump_quadruple(fp, ca);
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// The dump lines of a whole block.
inline std::vector<std::string> dump_block(QuadMethod &q, int b)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < q.bbs[b].n_code; i++)
        lines.push_back(dump_line(q.at(b, i)));
    return lines;
}

// Compiler memory and a compile record with an exit point, per test.
class QuadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_vm_start_compiler();
        memset(&rec, 0, sizeof rec);
        EE2JITEE(fake_vm_ee())->privateInfo = &rec;
        rec.p_env = &env;
        jit_quadruple_initialize();
    }
    void TearDown() override
    {
        jit_wmem_free_all();
        EE2JITEE(fake_vm_ee())->privateInfo = nullptr;
    }

    jit_ee_tmp_ext_t rec;
    jmp_buf env;
};
