// Transfer points from the mixed-mode interpreter: moving a transfer point when a loop is
// restructured, the compile driver's per-method hook, and the kinds of the interpreter's local
// words at the backward jump (which locals hold the two words of a long or double).
#include "jit_mmi2jit.h"

#include <cassert>
#include <cstring>
#include <vector>

#include "jit_bytecode.h"
#include "jit_quad.h"

void initialize_lvar_access_for_mmi2jit(MinfoT *minfo)
{
    (void)minfo;
}

void move_tp_to_entry_pad(MinfoT *minfo, LattrT *lattr, BBattrT *old_tp_bb, TPentryT *tp)
{
    assert(old_tp_bb == tp->tp_bbattr && "old_tp_bb == tp_bbattr_tpentry(tp)");
    assert(Is_transfer_point_bbattr(old_tp_bb) && "Is_transfer_point_bbattr(old_tp_bb)");
    BBattrT *pad = minfo->bb_table[lattr->entry_pad];
    old_tp_bb->ext_attr &= ~BBEXT_TRANSFER_POINT;
    pad->ext_attr |= BBEXT_TRANSFER_POINT;
    tp->tp_bbattr = pad;

    // The glue's single forward edge now leads to the entry pad.
    BBattrT *glue = tp->_tp_glue_last_bbattr;
    assert(nfwd_bbattr(glue) == 1 && "nfwd_bbattr(glue_last_bbattr_tpentry(tp))==1");
    assert(glue->n_code != 0 && "ncode_bbattr(glue_last_bbattr_tpentry(tp))");
    BBattrT *old_target = minfo->bb_table[glue->fwd_entry[0]];
    old_target->n_bwd_entry--;
    pad->n_bwd_entry++;
    glue->fwd_entry[0] = pad->bb_id;
    CattrT last = glue->ca_table[glue->n_code - 1];
    if (Get_OPC(last) == OPC_GOTO)
        last->e.ext_attr = static_cast<uintptr_t>(pad->bb_id);
    tp->bwdj_bbattr = nullptr;
}

void move_mmi_tp_to_succeeding_bb(MinfoT *minfo, LinfoT *linfo, TPentryT *tp)
{
    LattrT *outer = linfo->outer;
    BBattrT *old_tp_bb = tp->tp_bbattr;
    assert((Is_MMI_TP_from_outer_loop(linfo) || tp->bwdj_bbattr == nullptr) &&
           "Is_MMI_TP_from_outer_loop(linfo) || bwdj_bbattr_tpentry(tp) == NULL");
    assert(Is_transfer_point_bbattr(old_tp_bb) && "Is_transfer_point_bbattr(old_tp_bb)");
    assert(outer->n_loop_exit_bb == 1 && "nexit_lattr(outer) == 1");
    BBattrT *exit_bb = outer->loop_exit_bb[0];
    assert(minfo->bb_table[outer->bot_index] == exit_bb && "bot_lattr(outer) == a_exit_lattr(outer,0)");

    BBattrT *succ_bb = minfo->bb_table[exit_bb->fwd_entry[0]];
    assert(!Is_unreach_bbattr(succ_bb) && "!Is_unreach_bbattr(succ_bb)");
    assert(0 < id_bbattr(succ_bb) && "0 < id_bbattr(succ_bb)");
    assert(id_bbattr(succ_bb) < minfo->n_bb - 1 && "id_bbattr(succ_bb) < nbb_minfo(minfo) - 1");
    assert((!Is_inloop_bbattr(succ_bb) || loopid_bbattr(succ_bb) != loopid_bbattr(exit_bb)) &&
           "!Is_inloop_bbattr(succ_bb) || loopid_bbattr(succ_bb) != loopid_bbattr(exit_bb)");

    old_tp_bb->ext_attr &= ~BBEXT_TRANSFER_POINT;
    succ_bb->ext_attr |= BBEXT_TRANSFER_POINT;
    tp->tp_bbattr = succ_bb;

    if (Is_MMI_TP_from_outer_loop(linfo)) {
        assert(!Is_w_MMI_TP_loop(linfo) && !Is_movable_MMI_TP_loop(linfo) &&
               "!Is_w_MMI_TP_loop(linfo) && !Is_movable_MMI_TP_loop(linfo)");
        linfo->attr &= ~LINFO_MMI_TP_FROM_OUTER;
        if (Is_inloop_bbattr(succ_bb) &&
            (!Is_inloop_bbattr(old_tp_bb) || loopid_bbattr(succ_bb) != loopid_bbattr(old_tp_bb))) {
            LinfoT *l = minfo->loop_table[loopid_bbattr(succ_bb)];
            assert(!Is_valid_loop(l) && "!Is_valid_loop(a_loop_minfo(minfo,loopid_bbattr(succ_bb)))");
            l->attr |= LINFO_MMI_TP_FROM_OUTER;
        }
    } else {
        linfo->attr &= ~(LINFO_W_MMI_TP | LINFO_MOVABLE_MMI_TP);
        if (Is_inloop_bbattr(succ_bb)) {
            LinfoT *l = minfo->loop_table[loopid_bbattr(succ_bb)];
            assert(!Is_valid_loop(l) && "!Is_valid_loop(a_loop_minfo(minfo,loopid_bbattr(succ_bb)))");
            l->attr |= LINFO_W_MMI_TP;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Local kinds at a bytecode position

namespace {

int32_t s2(const unsigned char *p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
int32_t s4(const unsigned char *p)
{
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}
uint32_t u2(const unsigned char *p) { return (uint32_t(p[0]) << 8) | p[1]; }

// The base instruction of the interpreter's quick branch forms.
int base_opcode(int op)
{
    if (op >= opc_ifeq_quick && op <= opc_if_acmpne_quick)
        return op <= 241 ? op - 77 : op <= 243 ? op - 44 : op - 79;
    if (op == opc_tableswitch_quick)
        return opc_tableswitch;
    if (op == opc_lookupswitch_quick)
        return opc_lookupswitch;
    return op;
}

struct Flow {
    int nlocals;
    uint32_t code_length;
    std::vector<uint8_t> in;      // kinds on entry, per position
    std::vector<bool> reached;
    std::vector<uint32_t> work;

    uint8_t *at(uint32_t pc) { return &in[static_cast<size_t>(pc) * nlocals]; }

    // Merges `st` into the entry kinds of pc; answers false for a position outside the code.
    bool merge(uint32_t pc, const uint8_t *st)
    {
        if (pc >= code_length)
            return false;
        uint8_t *d = at(pc);
        bool changed = !reached[pc];
        for (int i = 0; i < nlocals; i++) {
            uint8_t k = st[i];
            if (!reached[pc]) {
                d[i] = k;
            } else if (d[i] != k && k != JIT_LOCAL_UNSET) {
                uint8_t m = d[i] == JIT_LOCAL_UNSET ? k : uint8_t(JIT_LOCAL_MIXED);
                if (m != d[i]) {
                    d[i] = m;
                    changed = true;
                }
            }
        }
        reached[pc] = true;
        if (changed)
            work.push_back(pc);
        return true;
    }
};

// A store of one or two words at n: a wide value it overlaps loses its other word.
void store(uint8_t *st, int nlocals, int n, bool wide)
{
    auto cut = [&](int i) {
        if (i < 0 || i >= nlocals)
            return;
        if (st[i] == JIT_LOCAL_WIDE_LOW && i + 1 < nlocals && st[i + 1] == JIT_LOCAL_WIDE_HIGH)
            st[i + 1] = JIT_LOCAL_MIXED;
        if (st[i] == JIT_LOCAL_WIDE_HIGH && i > 0 && st[i - 1] == JIT_LOCAL_WIDE_LOW)
            st[i - 1] = JIT_LOCAL_MIXED;
    };
    cut(n);
    if (wide)
        cut(n + 1);
    if (n >= 0 && n < nlocals)
        st[n] = wide ? JIT_LOCAL_WIDE_LOW : JIT_LOCAL_WORD;
    if (wide && n + 1 < nlocals)
        st[n + 1] = JIT_LOCAL_WIDE_HIGH;
}

// The argument words as the signature lays them out.
void arguments(MethodBlock *mb, uint8_t *st, int nlocals)
{
    int i = 0;
    if (!(mb->member.access & ACC_STATIC))
        store(st, nlocals, i++, false);
    const char *p = mb->member.signature != nullptr ? std::strchr(mb->member.signature, '(') : nullptr;
    if (p == nullptr)
        return;
    for (p++; *p != '\0' && *p != ')'; p++) {
        bool wide = *p == 'J' || *p == 'D';
        while (*p == '[')
            p++;
        if (*p == 'L')
            while (*p != '\0' && *p != ';')
                p++;
        store(st, nlocals, i, wide);
        i += wide ? 2 : 1;
    }
}

}  // namespace

int jit_local_kinds_at(MethodBlock *mb, uint32_t pc, uint8_t *kinds)
{
    const unsigned char *code = mb->code;
    Flow f;
    f.nlocals = mb->nlocals;
    f.code_length = mb->code_length;
    if (code == nullptr || pc >= f.code_length)
        return -1;
    if (f.nlocals == 0)
        return 0;
    f.in.assign(static_cast<size_t>(f.code_length) * f.nlocals, JIT_LOCAL_UNSET);
    f.reached.assign(f.code_length, false);
    std::vector<uint8_t> st(f.nlocals, JIT_LOCAL_UNSET);
    arguments(mb, st.data(), f.nlocals);
    f.merge(0, st.data());

    // Where subroutines return to: after each jsr.
    std::vector<uint32_t> returns;
    for (uint32_t p = 0; p < f.code_length;) {
        uint32_t len = bytecode_length_at(code, f.code_length, p);
        if (len == 0)
            return -1;
        int op = base_opcode(code[p]);
        if (op == opc_jsr || op == 201)
            returns.push_back(p + len);
        p += len;
    }

    while (!f.work.empty()) {
        uint32_t p = f.work.back();
        f.work.pop_back();
        std::memcpy(st.data(), f.at(p), f.nlocals);
        uint32_t len = bytecode_length_at(code, f.code_length, p);
        if (len == 0)
            return -1;
        int op = base_opcode(code[p]);
        // Handlers see the locals before and after the instruction.
        for (int e = 0; e < mb->exception_table_length; e++) {
            const CatchFrame &cf = mb->exception_table[e];
            if (p >= cf.start_pc && p < cf.end_pc && !f.merge(cf.handler_pc, st.data()))
                return -1;
        }
        bool falls = true;
        std::vector<uint32_t> targets;
        switch (op) {
        case opc_istore: case opc_fstore: case opc_astore:
            store(st.data(), f.nlocals, code[p + 1], false);
            break;
        case opc_lstore: case opc_dstore:
            store(st.data(), f.nlocals, code[p + 1], true);
            break;
        case 59: case 60: case 61: case 62:   // istore_n
            store(st.data(), f.nlocals, op - 59, false);
            break;
        case 67: case 68: case 69: case 70:   // fstore_n
            store(st.data(), f.nlocals, op - 67, false);
            break;
        case 75: case 76: case 77: case 78:   // astore_n
            store(st.data(), f.nlocals, op - 75, false);
            break;
        case 63: case 64: case 65: case 66:   // lstore_n
            store(st.data(), f.nlocals, op - 63, true);
            break;
        case 71: case 72: case 73: case 74:   // dstore_n
            store(st.data(), f.nlocals, op - 71, true);
            break;
        case opc_iinc:
            store(st.data(), f.nlocals, code[p + 1], false);
            break;
        case opc_wide: {
            int wop = code[p + 1];
            int n = static_cast<int>(u2(code + p + 2));
            if (wop == opc_istore || wop == opc_fstore || wop == opc_astore || wop == opc_iinc)
                store(st.data(), f.nlocals, n, false);
            else if (wop == opc_lstore || wop == opc_dstore)
                store(st.data(), f.nlocals, n, true);
            else if (wop == opc_ret) {
                falls = false;
                targets = returns;
            }
            break;
        }
        case 153: case 154: case 155: case 156: case 157: case 158: case 159: case 160: case 161: case 162:
        case 163: case 164: case 165: case 166: case opc_ifnull: case opc_ifnonnull:
            targets.push_back(p + s2(code + p + 1));
            break;
        case opc_goto:
            falls = false;
            targets.push_back(p + s2(code + p + 1));
            break;
        case opc_goto_w:
            falls = false;
            targets.push_back(p + s4(code + p + 1));
            break;
        case opc_jsr:
            falls = false;
            targets.push_back(p + s2(code + p + 1));
            break;
        case 201:   // jsr_w
            falls = false;
            targets.push_back(p + s4(code + p + 1));
            break;
        case opc_ret:
            falls = false;
            targets = returns;
            break;
        case opc_tableswitch: {
            uint32_t t = (p + 4) & ~3u;
            int32_t lo = s4(code + t + 4), hi = s4(code + t + 8);
            falls = false;
            targets.push_back(p + s4(code + t));
            for (int64_t k = 0; k <= int64_t(hi) - lo; k++)
                targets.push_back(p + s4(code + t + 12 + 4 * k));
            break;
        }
        case opc_lookupswitch: {
            uint32_t t = (p + 4) & ~3u;
            int32_t n = s4(code + t + 4);
            falls = false;
            targets.push_back(p + s4(code + t));
            for (int32_t k = 0; k < n; k++)
                targets.push_back(p + s4(code + t + 12 + 8 * k));
            break;
        }
        case 172: case 173: case 174: case 175: case 176: case opc_return: case opc_athrow:
            falls = false;
            break;
        case OPC_BEING_REWRITTEN:
            return -1;
        default:
            break;
        }
        for (int e = 0; e < mb->exception_table_length; e++) {
            const CatchFrame &cf = mb->exception_table[e];
            if (p >= cf.start_pc && p < cf.end_pc && !f.merge(cf.handler_pc, st.data()))
                return -1;
        }
        for (uint32_t t : targets)
            if (!f.merge(t, st.data()))
                return -1;
        if (falls && !f.merge(p + len, st.data()))
            return -1;
    }
    if (!f.reached[pc])
        return -1;
    std::memcpy(kinds, f.at(pc), f.nlocals);
    return 0;
}
