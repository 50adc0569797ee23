// A method built by hand in the form the operand-stack tracing leaves it: a block table with the
// pseudo entry and terminal blocks and real blocks whose code attributes carry their stack
// registers, ready for dup2copy.
#pragma once

#include <cstring>
#include <deque>
#include <vector>

#include "fake_vm.h"
#include "jit_prequad.h"
#include "jit_quad.h"
#include "jit_wmem.h"

struct HandMethod {
    MinfoT minfo{};
    CRinfoT cr{};
    MethodBlock mb{};
    ClassClass cls{};
    std::deque<BBattrT> blocks;
    std::vector<BBattrT *> table;
    std::deque<std::vector<CattrT>> arrays;
    std::deque<codeattribute> records;
    BBidxT fwd0[1] = {1};

    // `n_real` real blocks (1..n_real); block 1 is the method's entry block.
    explicit HandMethod(int n_real = 1, const char *sig = "()V", uint16_t access = ACC_STATIC, uint16_t args_size = 0)
    {
        fake_vm_start_compiler();
        minfo.wsid = jit_wmem_init(0, FALSE);
        minfo._crinfo = &cr;
        cr._opt_level = OPTLEVEL_normal_optimization;
        minfo.mb = &mb;
        mb.member.clazz = &cls;
        mb.member.signature = const_cast<char *>(sig);
        mb.member.name = const_cast<char *>("m");
        mb.member.access = access;
        mb.args_size = args_size;
        cls.name = const_cast<char *>("Own");
        minfo.n_bb = n_real + 2;
        for (int i = 0; i < n_real + 2; i++) {
            blocks.emplace_back();
            BBattrT &b = blocks.back();
            b.bb_id = i;
            b.mb = &mb;
            table.push_back(&b);
        }
        blocks[0].fwd_entry = fwd0;
        blocks[0].n_fwd_entry = 1;
        minfo.bb_table = table.data();
        minfo.n_syncpairs = 1;
    }
    ~HandMethod() { jit_wmem_free(minfo.wsid); }

    // A fresh attribute with opcode `opc` and its stack registers.
    CattrT attr(unsigned opc, int int_in, int int_out, int fp_in, int fp_out)
    {
        records.emplace_back();
        CattrT ca = &records.back();
        memset(ca, 0, sizeof *ca);
        ca->attr = opc;
        ca->q.uraquad.d6.d6s.int_in_reg = (int16_t)int_in;
        ca->q.uraquad.d6.d6s.int_out_reg = (int16_t)int_out;
        ca->q.uraquad.u1.s1.d13.d13s.fp_in_reg = (int16_t)fp_in;
        ca->q.uraquad.u1.s1.d13.d13s.fp_out_reg = (int16_t)fp_out;
        return ca;
    }
    // Gives block `b` its attributes.
    void set_block(int b, std::vector<CattrT> cas, int16_t max_int = 0, int16_t max_fp = 0)
    {
        arrays.push_back(cas);
        arrays.back().push_back(nullptr);
        BBattrT &bb = blocks[b];
        bb.ca_table = arrays.back().data();
        bb.n_code = (uint32_t)cas.size();
        bb.ca_table_size = bb.n_code;
        bb.max_int_stack_index = max_int;
        bb.max_fp_stack_index = max_fp;
        minfo.n_code += (int32_t)cas.size();
    }
    std::vector<CattrT> out(int b) const
    {
        const BBattrT &bb = blocks[b];
        return std::vector<CattrT>(bb.ca_table, bb.ca_table + bb.n_code);
    }
};

inline unsigned opc_of(CattrT ca) { return ca->attr & 0xFFu; }
inline unsigned dst_of(CattrT ca) { return ca->q.quadruple.destination.unit.d.data; }
inline unsigned src1_of(CattrT ca) { return ca->q.quadruple.source.s.first.unit.d.data; }
inline unsigned src2_of(CattrT ca) { return ca->q.quadruple.source.s.second.unit.d.data; }
