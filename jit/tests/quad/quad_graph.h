// A method in quadruple form built by hand for the tests of quadruple passes: blocks 1..n of
// quadruples between the pseudo entry and terminal, in the compiler's work pools; successor
// arcs given per block (a straight chain where none are given) and counted on their targets by
// finish(), as the front end leaves them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "quad_fixture.h"

struct QuadGraph {
    MinfoT m{};
    DFA_ATTR_TYPE dfa{};
    ClassClass cb{};
    MethodBlock mb{};
    CRinfoT cr{};
    std::vector<BBattrT *> table;
    std::vector<std::vector<CattrT>> code;
    std::vector<std::vector<BBidxT>> succ;
    std::vector<int32_t> dfs;
    std::vector<BBidxT> terminal_preds;

    QuadGraph(int n_real, int nlocals)
    {
        m.wsid = jit_wmem_init(0, FALSE);
        m.wsid_local = jit_wmem_init(0, FALSE);
        m.nlocals = m.nlocals_orig = (uint16_t)nlocals;
        cb.name = const_cast<char *>("Q");
        mb.member.clazz = &cb;
        mb.member.name = const_cast<char *>("m");
        mb.member.signature = const_cast<char *>("()V");
        mb.nlocals = (uint16_t)nlocals;
        m.mb = &mb;
        m.dfa_attr = &dfa;
        m._crinfo = &cr;
        m.method_attrib = MATTR_QUADRUPLE | MATTR_NO_UDCHAIN;
        int n = n_real + 2;
        code.resize(n);
        succ.resize(n);
        for (int b = 0; b < n; b++) {
            auto *bb = static_cast<BBattrT *>(jit_wmem_alloc(TRUE, m.wsid, sizeof(BBattrT)));
            *bb = BBattrT{};
            bb->bb_id = b;
            bb->try_region_no = -1;
            table.push_back(bb);
            dfs.push_back(b);
        }
        succ[0] = {1};
    }
    CattrT add(int b, int opc, int idx1, data_unit d, data_unit s1, data_unit s2, unsigned shape, uint16_t ef = 0xF)
    {
        auto *ca = static_cast<CattrT>(jit_wmem_alloc(TRUE, m.wsid, sizeof(codeattribute)));
        *ca = codeattribute{};
        ca->attr = (uint32_t)opc;
        ca->u.h.idx1 = (uint16_t)idx1;
        QUAD(ca).tag_opc = (uint16_t)((ef << 12) | shape);
        QUAD(ca).destination = d;
        QUAD(ca).source.s.first = s1;
        QUAD(ca).source.s.second = s2;
        code[b].push_back(ca);
        return ca;
    }
    CattrT q2(int b, int opc, int op, data_unit d, data_unit s1, data_unit s2, uint16_t ef = 0xF)
    {
        return add(b, opc, op, d, s1, s2, UD_DOUBLEOPRND, ef);
    }
    CattrT q1(int b, int opc, int op, data_unit d, data_unit s1, uint16_t ef = 0xF)
    {
        return add(b, opc, op, d, s1, data_unit{}, UD_SINGLEOPRND, ef);
    }
    CattrT q0(int b, int opc, int op = 0) { return add(b, opc, op, data_unit{}, data_unit{}, data_unit{}, UD_NOOPRND); }
    CattrT list(int b, int opc, int op, data_unit d, std::vector<data_unit> sources, uint16_t ef = 0xF)
    {
        CattrT ca = add(b, opc, op, d, data_unit{}, data_unit{}, UD_MULTIPLEOPRND, ef);
        oprnd_list **link = &QUAD(ca).source.op_list;
        *link = nullptr;
        for (const data_unit &u : sources) {
            auto *node = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, m.wsid, sizeof(oprnd_list)));
            node->source = u;
            node->next = nullptr;
            *link = node;
            link = &node->next;
        }
        return ca;
    }
    // Successors of block b (a negative one: the arc of a handler to the block of its number).
    void edges(int b, std::vector<BBidxT> s) { succ[b] = std::move(s); }

    // The tables as the front end leaves them: successor arcs counted on their targets, a
    // straight chain where no edges were given, the terminal listing the blocks that end there.
    void finish()
    {
        int n = (int)table.size();
        m.n_bb = m.bb_table_size = n;
        m.bb_table = table.data();
        m.n_code = 0;
        for (int b = 0; b < n; b++) {
            BBattrT *bb = table[b];
            if (b > 0 && b < n - 1 && succ[b].empty())
                succ[b] = {(BBidxT)(b + 1)};
            auto *t = static_cast<CattrT *>(jit_wmem_alloc(TRUE, m.wsid, sizeof(CattrT) * (code[b].size() + 1)));
            for (size_t k = 0; k < code[b].size(); k++)
                t[k] = code[b][k];
            t[code[b].size()] = nullptr;
            bb->ca_table = t;
            bb->n_code = bb->ca_table_size = (uint32_t)code[b].size();
            m.n_code += (int32_t)code[b].size();
            if (b == n - 1)
                continue;
            auto *f = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, m.wsid, sizeof(BBidxT) * (succ[b].size() + 1)));
            for (size_t k = 0; k < succ[b].size(); k++) {
                f[k] = succ[b][k];
                table[succ[b][k] < 0 ? -succ[b][k] : succ[b][k]]->n_bwd_entry++;
                if (succ[b][k] == n - 1)
                    terminal_preds.push_back(b);
            }
            bb->fwd_entry = f;
            bb->n_fwd_entry = (int32_t)succ[b].size();
        }
        table[n - 1]->fwd_entry = terminal_preds.data();
        m.n_dfs_list = n;
        m.dfs_list = dfs.data();
    }
    CattrT at(int b, int i) { return table[b]->ca_table[i]; }
    std::vector<std::string> lines(int b) const
    {
        std::vector<std::string> out;
        const BBattrT *bb = m.bb_table[b];
        for (uint32_t k = 0; k < bb->n_code; k++)
            out.push_back(dump_line(bb->ca_table[k]));
        return out;
    }
};
