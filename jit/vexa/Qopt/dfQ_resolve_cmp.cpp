// Compare-and-branch quadruples whose two values are known: the branch becomes a goto to its
// target or goes, the block keeps one successor, the other loses the arc (the levels of a loop
// that the arc left count one exit fewer), and the rare marks follow the path that stays.
#include <cassert>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "dfQ_copypropa.h"
#include "jit_bcopt.h"

namespace {

using copypropa::load;
using copypropa::usable;

constexpr uint32_t BBEXT_PREFERRED_PATH = 0x8000u;

void rewrite_block(MinfoT *minfo, BBattrT *bb, CattrT *slot, bool taken)
{
    assert(bb->n_fwd_entry == 2);
    CattrT ca = *slot;
    const int32_t target = (int32_t)ca->e.ext_attr;
    const int32_t bbidx = bb->bb_id;
    ChangeNOP(minfo, bbidx, (int32_t)(slot - bb->ca_table));
    int32_t removed;
    if (taken) {
        ca->attr = OPC_GOTO;
        ca->e.ext_attr = (uintptr_t)target;
        ca->ext_attr2 = 0;
        ca->u.index = 0;
        Quadruple &q = QUAD(ca);
        q.tag_opc = TAG_OPC_EXCEPTION_FREE;
        q.tag_opc2 = 0;
        q.imm.imm32 = 0;
        for (data_unit *du : {&q.destination, &q.source.s.first, &q.source.s.second}) {
            *du = data_unit{};
            du->unit.d.data = DU_DATA_NONE;
        }
        q.source.s.second.ref_chain.list = reinterpret_cast<variable_reference_list *>(~uintptr_t{0});
        if (bb->fwd_entry[0] == target) {
            removed = bb->fwd_entry[1];
        } else {
            removed = bb->fwd_entry[0];
            bb->fwd_entry[0] = bb->fwd_entry[1];
        }
    } else {
        if (bb->fwd_entry[0] == target)
            bb->fwd_entry[0] = bb->fwd_entry[1];
        removed = target;
    }
    bb->n_fwd_entry = 1;
    bb->ext_attr &= ~(BBEXT_PRIOR_FALL_PATH | BBEXT_PREFERRED_PATH);
    bb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
    if (!Is_rare_path_bbattr(bb))
        ClearRarePath(minfo, bb->fwd_entry[0]);
    delete_loop_exit_edge(minfo, bb, removed);
    DecrementBackward(minfo, bbidx, removed);
}

bool long_operand(int tag, intptr_t dat, int64_t *v)
{
    if (tag == tag_constant)
        *v = (int32_t)dat;
    else if (tag == tag_constant_addr || tag == tag_constant_addr_new)
        *v = load<int64_t>(dat);
    else
        return false;
    return true;
}

template <typename T>
bool fp_operand(int tag, intptr_t dat, T *v)
{
    if (tag == tag_constant)
        *v = (T)(int32_t)dat;
    else if (tag == tag_constant_addr || tag == tag_constant_addr_new)
        *v = load<T>(dat);
    else
        return false;
    return usable(*v);
}

// A float or double compare: both values usable, so an ordinary compare decides codes 2 to 7.
template <typename T>
bool fp_decide(int cond, int t1, intptr_t d1, int t2, intptr_t d2, bool *taken)
{
    T a = 0, b = 0;
    if (cond < 2 || cond > 7 || !fp_operand(t1, d1, &a) || !fp_operand(t2, d2, &b))
        return false;
    switch (cond) {
    case 2: *taken = a == b; break;
    case 3: *taken = a != b; break;
    case 4: *taken = a < b; break;
    case 5: *taken = a <= b; break;
    case 6: *taken = a > b; break;
    default: *taken = a >= b; break;
    }
    return true;
}

} // namespace

bool compare_holds(int cond, int64_t a, int64_t b, uint64_t ua, uint64_t ub, bool *decided)
{
    *decided = true;
    switch (cond) {
    case 2: return a == b;
    case 3: return a != b;
    case 4: return a < b;
    case 5: return a <= b;
    case 6: return a > b;
    case 7: return a >= b;
    case 8: case 20: return ua > ub;
    case 9: case 21: return ua >= ub;
    case 10: case 18: return ua < ub;
    case 11: case 19: return ua <= ub;
    default: *decided = false; return false;
    }
}

bool_t ResolveCompareConst(MinfoT *minfo, BBattrT *BB, CattrT *cattr, const int32_t *data, const int32_t *data2)
{
    const int32_t a = *data, b = data2 != nullptr ? *data2 : 0;
    bool decided;
    bool taken = compare_holds((*cattr)->u.h.idx1, a, b, (uint32_t)a, (uint32_t)b, &decided);
    if (!decided)
        return FALSE;
    rewrite_block(minfo, BB, cattr, taken);
    return TRUE;
}

bool_t ResolveCompareConstAddr(MinfoT *minfo, BBattrT *BB, CattrT *cattr, int t1, intptr_t d1, int t2, intptr_t d2)
{
    CattrT ca = *cattr;
    const int cond = ca->u.h.idx1;
    bool taken = false, decided = false;
    switch (Get_OPC(ca)) {
    case OPC_LCMP_BRANCH: {
        int64_t a, b;
        if (!long_operand(t1, d1, &a) || !long_operand(t2, d2, &b))
            return FALSE;
        taken = compare_holds(cond, a, b, (uint64_t)a, (uint64_t)b, &decided);
        break;
    }
    case OPC_FCMP_BRANCH:
        if (Get_type_dunit(src1_cattr(ca)) != TP_FLOAT || Get_type_dunit(src2_cattr(ca)) != TP_FLOAT)
            return FALSE;
        decided = fp_decide<float>(cond, t1, d1, t2, d2, &taken);
        break;
    case OPC_DCMP_BRANCH:
        if (Get_type_dunit(src1_cattr(ca)) != TP_DOUBLE || Get_type_dunit(src2_cattr(ca)) != TP_DOUBLE)
            return FALSE;
        decided = fp_decide<double>(cond, t1, d1, t2, d2, &taken);
        break;
    default:
        return FALSE;
    }
    if (!decided)
        return FALSE;
    rewrite_block(minfo, BB, cattr, taken);
    return TRUE;
}
