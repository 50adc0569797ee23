// A checker of the use-definition chains of a method in quadruple form, independent of the pass
// that builds them: reaching definitions found by walking back along every path from each use
// (pseudo-definitions where a path starts: parameters at block 1, everything at a handler entry
// or a moved transfer point, a subroutine call), and the DU chains those imply, implicit uses of
// handlers and subroutines included.
#pragma once

#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "jit_qopt.h"
#include "jit_quad.h"

namespace chains_check {

inline uint32_t pos(int b, int i) { return (uint32_t)b | ((uint32_t)i << 16); }

inline std::set<uint32_t> chain_set(const data_unit *du, bool *sorted)
{
    std::set<uint32_t> s;
    *sorted = true;
    if (du->ref_chain.ref.pos == 0)
        return s;
    if (du->unit.tag & DU_TAG_SINGLE_CHAIN) {
        s.insert(du->ref_chain.ref.pos);
        return s;
    }
    uint32_t last = 0;
    bool first = true;
    for (variable_reference_list *l = du->ref_chain.list; l != nullptr; l = l->next) {
        if (!first && l->ref.pos <= last)
            *sorted = false;
        last = l->ref.pos;
        first = false;
        s.insert(l->ref.pos);
    }
    return s;
}

struct Checker {
    MinfoT *m;
    int n, nvar, nargs;
    std::vector<std::vector<int>> preds;
    std::vector<bool> visited, analysed;
    std::set<int> any_def;
    int transfer_entry = -1;

    static int variable(MinfoT *m, const data_unit *du, bool arguments)
    {
        if (Get_memclass_dunit(du) == MC_LOCAL)
            return data_dunit(du);
        if (arguments && Get_memclass_dunit(du) == MC_ARGUMENT)
            return m->nlocals + du->unit.d.data_pair.second;
        return -1;
    }
    static bool removed(CattrT ca) { return (QUAD(ca).tag_opc & TAG_OPC_REMOVED) != 0; }
    static bool two_word(const data_unit *du)
    {
        unsigned t = Get_type_dunit(du);
        return t == TP_LONG || t == TP_DOUBLE || t == TP_FIXEDPOINT;
    }

    explicit Checker(MinfoT *mi) : m(mi), n(mi->n_bb), nvar(mi->nlocals + mi->max_nargments), preds(mi->n_bb),
                                   visited(mi->n_bb), analysed(mi->n_bb)
    {
        nargs = Get_NArgs(m);
        for (int k = 1; k < m->n_dfs_list - 1; k++)
            visited[m->dfs_list[k]] = true;
        for (int j = 0; j < m->n_jsr_entry; j++)
            for (int k = 0; k < m->jsr_entry[j].n_dfs_list; k++)
                visited[m->jsr_entry[j].dfs_list[k]] = true;
        for (int b = 1; b < n - 1; b++) {
            BBattrT *bb = m->bb_table[b];
            analysed[b] = bb->n_code != 0 && !Is_unreach_bbattr(bb);
            if (!visited[b])
                continue;
            for (int e = 0; e < bb->n_fwd_entry; e++) {
                int s = bb->fwd_entry[e] < 0 ? -bb->fwd_entry[e] : bb->fwd_entry[e];
                preds[s].push_back(b);
            }
        }
        if (m->n_jsr_entry > 0 || m->n_exception_handler_entry != 0)
            for (int b = 1; b < n - 1; b++)
                if (analysed[b])
                    for (uint32_t i = 0; i < m->bb_table[b]->n_code; i++) {
                        CattrT ca = m->bb_table[b]->ca_table[i];
                        if (!removed(ca) && GET_MEMCLASS_DEST(ca) == MC_LOCAL &&
                            !(opc_info_quadruple[Get_OPC(ca)] & OPCQ_XLOCALCOPY))
                            any_def.insert(GET_DEST(ca));
                    }
        if (m->method_attrib & MATTR_TRANSFER_POINT) {
            TPentryT *tp = m->transfer_point_info.tp_table;
            BBattrT *glue = tp->_tp_glue_last_bbattr;
            bool unmoved = glue != nullptr && (glue->ext_attr & 0x2000u) && !(glue->ext_attr & 0x100000u);
            if (!unmoved)
                transfer_entry = tp->_tp_entry_bbattr->bb_id;
        }
    }

    // Whether quadruple (b, i) defines v; its position (or a pseudo one) through `def`. A jsr
    // defines every variable inside its block, and across blocks the locals some quadruple defines.
    bool defines(int b, int i, int v, bool within_block, uint32_t *def) const
    {
        CattrT ca = m->bb_table[b]->ca_table[i];
        if (removed(ca))
            return false;
        const data_unit *d = dest_cattr(ca);
        if (Get_memclass_dunit(d) == MC_LOCAL && Get_OPC(ca) == OPC_JSR) {
            if (within_block || any_def.count(v)) {
                *def = pos(0, 0xFFFC);
                return true;
            }
            return false;
        }
        int x = variable(m, d, true);
        if (x < 0)
            return false;
        if (x == v || (Get_memclass_dunit(d) == MC_LOCAL && two_word(d) && x + 1 == v)) {
            *def = pos(b, i);
            return true;
        }
        return false;
    }

    // The definitions of v reaching the point before quadruple (b, i).
    std::set<uint32_t> reaching(int b, int i, int v) const
    {
        std::set<uint32_t> out;
        uint32_t d;
        for (int k = i - 1; k >= 0; k--)
            if (defines(b, k, v, true, &d)) {
                out.insert(d);
                return out;
            }
        std::vector<bool> seen(n);
        std::vector<int> work{b};
        bool first = true;
        while (!work.empty()) {
            int x = work.back();
            work.pop_back();
            if (!first) {
                bool found = false;
                if (analysed[x])
                    for (int k = (int)m->bb_table[x]->n_code - 1; k >= 0 && !found; k--)
                        if (defines(x, k, v, k > 0 && false, &d)) {
                            out.insert(d);
                            found = true;
                        }
                if (found)
                    continue;
            }
            first = false;
            if (seen[x])
                continue;
            seen[x] = true;
            if (x == 1 && v < nargs)
                out.insert(pos(0, 0xFFFF));
            if ((m->bb_table[x]->attr & BBATTR_HANDLER_ENTRY_POINT) && any_def.count(v))
                out.insert(pos(0, 0xFFFD));
            if (x == transfer_entry)
                out.insert(pos(0, 0xFFFE));
            for (int p : preds[x])
                work.push_back(p);
        }
        return out;
    }

    // The locals read implicitly at (b, i): by a handler when it may throw in a try region, by a
    // subroutine at a jsr (every local where no pass said which).
    std::vector<int> implicit_uses(int b, CattrT ca) const
    {
        std::vector<int> vs;
        bool throwing = Is_intry_bbattr(m->bb_table[b]) && !Get_ALL_EXCEPTION_FREE(ca);
        if (throwing || Get_OPC(ca) == OPC_JSR)
            for (int v = 0; v < m->nlocals && v < nvar; v++)
                vs.push_back(v);
        return vs;
    }

    template <typename F>
    void each_use(CattrT ca, F f) const
    {
        if (Get_OPC(ca) == OPC_JSR)
            return;
        switch (Get_UD_SHAPE(ca)) {
        case UD_SINGLEOPRND: f(src1_cattr(ca), variable(m, src1_cattr(ca), false)); break;
        case UD_DOUBLEOPRND:
            f(src1_cattr(ca), variable(m, src1_cattr(ca), false));
            f(src2_cattr(ca), variable(m, src2_cattr(ca), false));
            break;
        case UD_MULTIPLEOPRND:
            for (oprnd_list *l = oplist_cattr(ca); l; l = l->next)
                f(&l->source, variable(m, &l->source, true));
            break;
        default: break;
        }
    }

    // UD chains equal to the reaching definitions (`exact`), DU chains equal to the uses they
    // reach, and each side naming the other. Failures are appended to `bad`. After the rewrites
    // (`rewritten`) two things are allowed that a fresh walk never leaves: a moved position keeps
    // its old place in the lists it was rewritten in (moves do not reorder), and a DU chain may
    // still name a deleted quadruple that read the definition only implicitly (a deletion unlinks
    // the operands it reads, not the locals its handler reads).
    void check(bool exact, std::vector<std::string> &bad, bool rewritten = false) const
    {
        std::vector<std::vector<std::set<uint32_t>>> du_expected(n);
        auto say = [&](int b, int i, const char *what) {
            char buf[32];
            snprintf(buf, sizeof buf, "(%d,%d): ", b, i);
            bad.push_back(buf + std::string(what));
        };
        // A chain as "{(b,i) ...}".
        auto show = [](const std::set<uint32_t> &c) {
            std::string s = "{";
            for (uint32_t p : c)
                s += (s.size() > 1 ? " (" : "(") + std::to_string(p & 0xFFFF) + "," + std::to_string(p >> 16) + ")";
            return s + "}";
        };
        for (int b = 1; b < n - 1; b++) {
            if (!analysed[b])
                continue;
            du_expected[b].resize(m->bb_table[b]->n_code);
            for (uint32_t i = 0; i < m->bb_table[b]->n_code; i++) {
                CattrT ca = m->bb_table[b]->ca_table[i];
                if (removed(ca))
                    continue;
                each_use(ca, [&](data_unit *du, int v) {
                    if (v < 0)
                        return;
                    bool sorted;
                    std::set<uint32_t> got = chain_set(du, &sorted), want = reaching(b, (int)i, v);
                    // a two-word local reads both words: the writes of either reach it
                    if (Get_memclass_dunit(du) == MC_LOCAL && two_word(du) && v + 1 < nvar) {
                        std::set<uint32_t> second = reaching(b, (int)i, v + 1);
                        want.insert(second.begin(), second.end());
                    }
                    if (!sorted && !rewritten)
                        say(b, (int)i, "UD chain not ascending");
                    if (exact && got != want)
                        say(b, (int)i, ("UD chain differs from the reaching definitions: " + show(got) + " want " +
                                        show(want)).c_str());
                    for (uint32_t d : got)
                        if ((d & 0xFFFF) != 0) {
                            CattrT dq = m->bb_table[d & 0xFFFF]->ca_table[d >> 16];
                            bool s2;
                            if (!removed(dq) && !chain_set(dest_cattr(dq), &s2).count(pos(b, (int)i)))
                                say(b, (int)i, "a definition in the UD chain does not list the use");
                        }
                    for (uint32_t d : (exact ? want : got))
                        if ((d & 0xFFFF) != 0)
                            du_expected[d & 0xFFFF].resize(m->bb_table[d & 0xFFFF]->n_code),
                                du_expected[d & 0xFFFF][d >> 16].insert(pos(b, (int)i));
                });
                for (int v : implicit_uses(b, ca))
                    for (uint32_t d : reaching(b, (int)i, v))
                        if ((d & 0xFFFF) != 0)
                            du_expected[d & 0xFFFF].resize(m->bb_table[d & 0xFFFF]->n_code),
                                du_expected[d & 0xFFFF][d >> 16].insert(pos(b, (int)i));
            }
        }
        for (int b = 1; b < n - 1; b++) {
            if (!analysed[b])
                continue;
            for (uint32_t i = 0; i < m->bb_table[b]->n_code; i++) {
                CattrT ca = m->bb_table[b]->ca_table[i];
                if (removed(ca) || variable(m, dest_cattr(ca), true) < 0)
                    continue;
                bool s;
                std::set<uint32_t> got = chain_set(dest_cattr(ca), &s);
                if (rewritten)
                    for (auto u = got.begin(); u != got.end();)
                        u = removed(m->bb_table[*u & 0xFFFF]->ca_table[*u >> 16]) ? got.erase(u) : std::next(u);
                const std::set<uint32_t> &want = du_expected[b].size() > i ? du_expected[b][i] : std::set<uint32_t>{};
                if (exact && got != want)
                    say(b, (int)i, ("DU chain differs from the uses the definition reaches: " + show(got) + " want " +
                                    show(want)).c_str());
                if (!exact)
                    for (uint32_t u : got) {
                        CattrT uq = m->bb_table[u & 0xFFFF]->ca_table[u >> 16];
                        if (!removed(uq) && !want.count(u) && implicit_uses((int)(u & 0xFFFF), uq).empty())
                            say(b, (int)i, "a use in the DU chain does not read the definition");
                    }
            }
        }
    }
};

} // namespace chains_check
