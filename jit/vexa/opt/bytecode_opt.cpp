// The bytecode optimizer: runs the bytecode-level passes of one compilation in their fixed order,
// each behind its gates (inlining, never-returning subroutines, unreachable blocks and idioms,
// switches, loops, then field privatization and the flow analyses), and last puts a block of one
// no-operation between the pseudo entry block and the method's first block.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_quad.h"

namespace {

bool bytecode_opt_off(const MinfoT *minfo) { return (minfo->method_attrib & MATTR_SKIP_OPT) != 0; }

bool has_call_sites(MinfoT *minfo)
{
    if (minfo->miainfo == nullptr)
        return false;
    const MIsinfoT *mis = mi_ainfo(minfo)->_misinfo;
    return mis != nullptr && mis->_callee_list != nullptr;
}

// The inlined bodies' local offsets and stack bases are block fields of 16 bits counted from the
// method's own locals and stack: a method past their room keeps its calls.
bool within_inlining_room(const MinfoT *minfo)
{
    return minfo->nlocals <= JIT_BLOCK_INDEX_ROOM && minfo->maxstack <= JIT_BLOCK_INDEX_ROOM;
}

// The block and table invariants after each phase (debug build).
void check_phase(MinfoT *minfo)
{
#if defined(VEXA_DEBUG)
    jit_verify_ncode(minfo);
    assert(minfo->n_bb >= 3 && minfo->n_bb <= minfo->bb_table_size);
    assert(minfo->n_loops == 0 || minfo->n_loops <= minfo->loop_table_size);
    assert(minfo->n_jsr_entry == 0 || minfo->n_jsr_entry <= minfo->jsr_entry_size);
#else
    (void)minfo;
#endif
}

// The nesting levels of the loop around `first` from its own level outward: the pseudo entry
// block in their pre-entry lists is replaced by `entry`.
void move_loop_pre_entry(MinfoT *minfo, BBattrT *first, BBattrT *entry)
{
    LinfoT *l = minfo->loop_table[first->loop_id];
    BBattrT *bb0 = minfo->bb_table[0];
    for (int32_t level = first->nest_level; level < l->nest_level; level++) {
        LattrT *a = l->inner != nullptr ? l->inner[level] : l->outer;
        bool found = false;
        for (BBlistT *n = a->pre_entry; n != nullptr && !found; n = n->next) {
            if (n->bbattr == bb0) {
                n->bbattr = entry;
                found = true;
            }
        }
        assert(found && "the pseudo entry block enters the loop");
    }
}

} // namespace

JIT_Result_type alloc_a_special_entry_bbattr(MinfoT *minfo)
{
    bool_t regenerate = FALSE;
    table_expansion(minfo, 1, 0, 0, 0, 0, 0, FALSE, &regenerate);

    const int32_t old_n_bb = minfo->n_bb;
    const int32_t index = old_n_bb - 1;
    BBattrT *term = minfo->bb_table[index];

    BBattrT *bb = static_cast<BBattrT *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(BBattrT)));
    BBidxT *fwd = static_cast<BBidxT *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(BBidxT)));
    CattrT *ca_table = static_cast<CattrT *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(CattrT)));
    CattrT ca = static_cast<CattrT>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(codeattribute)));
    if (bb == nullptr || fwd == nullptr || ca_table == nullptr || ca == nullptr)
        return JIT_FAIL_RETURN;
    memset(bb, 0, sizeof(BBattrT));
    bb->try_region_no = -1;
    bb->cfinfo_idx = (uint32_t)-1;
    bb->rsfs_idx = SF_SUPPL_NOT_SET;
    bb->bb_id = index;
    bb->mb = minfo->mb;
    bb->n_bwd_entry = 1;
    bb->n_fwd_entry = 1;
    bb->fwd_entry = fwd;

    memset(ca, 0, sizeof(codeattribute));
    ca->attr = OPC_OTHER | ((uint32_t)OTHERS_OP_NOP << 16);
    ca->q.uraquad.u1.s1.data19.pc = -1;
    ca_table[0] = ca;
    bb->ca_table = ca_table;
    bb->ca_table_size = 1;
    bb->n_code = 1;
    minfo->n_code += 1;

    minfo->bb_table[index] = bb;
    if (!gen_cins_info(minfo, 0, index, index, FALSE))
        return JIT_FAIL_RETURN;

    BBattrT *bb0 = minfo->bb_table[0];
    BBattrT *first = minfo->bb_table[bb0->fwd_entry[0]];
    fwd[0] = bb0->fwd_entry[0];
    bb0->fwd_entry[0] = index;
    if ((first->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP)
        move_loop_pre_entry(minfo, first, bb);

    relink_terminal_link(minfo, term, old_n_bb);
    minfo->n_bb = old_n_bb + 1;

    if (!bb_renumbering(minfo, FALSE))
        return JIT_FAIL_RETURN;
    if (!generate_dfs_list(minfo))
        return JIT_FAIL_RETURN;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type bytecode_optimization_driver(MinfoT *minfo)
{
    bool_t regenerate = FALSE;
    DFA_ATTR_TYPE *dfa = minfo->dfa_attr;

    if (!method_option(minfo, CROPT_NPRIVATIZE) && minfo->n_loops >= 1 && minfo->n_invoke == 0 &&
        !(minfo->mb->member.access & ACC_STATIC) && !(minfo->method_attrib & MATTR_RECEIVER_UNTRACKED)) {
        if (!do_field_privatization(minfo, &regenerate))
            return JIT_FAIL_RETURN;
        check_phase(minfo);
    }

    minfo->method_attrib |= MATTR_NO_BC_DEADSTORE | MATTR_NO_NULLCHECKED;
    if (minfo->nlocals > 64)
        minfo->method_attrib |= MATTR_MANY_LOCALS;
    else
        minfo->method_attrib &= ~MATTR_MANY_LOCALS;

    if (!method_option(minfo, CROPT_NDATAFLOW) && strcmp(minfo->mb->member.name, "<clinit>") != 0 &&
        (minfo->n_bb >= 4 || minfo->n_code > 50)) {
        if (regenerate && !generate_dfs_list(minfo))
            return JIT_FAIL_RETURN;
        uint16_t old_nlocals = minfo->nlocals;
        update_maxstack_and_nlocals(minfo, 0);
        dfa->dfa_attr |= DFA_NULLCHECK | DFA_ARRAYCHECK | DFA_CONSTPROP | DFA_TYPEFLOW | DFA_PRIVATIZE;
        dfa->old_nlocals = old_nlocals;

        dataflow_classflow(minfo, dfa, FALSE, FALSE);
        check_phase(minfo);
        if (!copt("NDFPRIVATIZE") && minfo->n_jsr_entry == 0) {
            if (minfo->nlocals != 0) {
                minfo->method_attrib &= ~MATTR_NO_NULLCHECKED;
                dataflow_nullcheck(minfo, dfa);
                check_phase(minfo);
            }
            dataflow_privatize(minfo, dfa);
            check_phase(minfo);
        }
        if (minfo->nlocals != 0) {
            dataflow_typeflow(minfo, dfa);
            check_phase(minfo);
            minfo->method_attrib &= ~MATTR_NO_NULLCHECKED;
            dfa->dfa_attr &= ~DFA_ARRAYINFO_BUILT;
            dataflow_nullcheck(minfo, dfa);
            check_phase(minfo);
            dataflow_arraycheck(minfo, dfa);
            check_phase(minfo);
        }
        if (dfa->dfa_attr & DFA_REGENERATE_DFS)
            regenerate = TRUE;
        if (dfa->dfa_attr & DFA_REMOVE_NOP) {
            remove_nop(minfo);
            check_phase(minfo);
        }
    }

    update_maxstack_and_nlocals(minfo, 0);
    assert(minfo->cins_list == nullptr);
    if (minfo->n_loops >= 1)
        jit_sort_loop_table(minfo);
    if (regenerate && !generate_dfs_list(minfo))
        return JIT_FAIL_RETURN;
    if (minfo->n_loops >= 1 && minfo->n_bb != minfo->n_dfs_list)
        eliminate_unreachable_bb_from_loop_table(minfo);
    check_phase(minfo);
#if defined(VEXA_DEBUG)
    jit_verify_lvar_access(minfo);
#endif
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type bytecode_optimization(MinfoT *minfo)
{
    assert(minfo->maxstack >= minfo->mb->maxstack && minfo->nlocals >= minfo->mb->nlocals);
#if defined(VEXA_DEBUG)
    jit_verify_methodinfo(minfo);
#endif

    if (!method_option(minfo, CROPT_NINLINING) && !bytecode_opt_off(minfo) && has_call_sites(minfo) &&
        within_inlining_room(minfo)) {
        if (mi2_driver(minfo) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        setBBSetTryRegionNo(minfo, minfo->bb_table, minfo->n_bb, minfo->n_exception_handler_entry,
                            minfo->n_jsr_entry);
        if (minfo->n_cf_chunk >= 1 && generate_ccf(minfo) != 0)
            return JIT_FAIL_RETURN;
        // The block table grew under the inlined bodies, which left the depth-first list to be
        // rebuilt; the flows below walk it.
        if (!generate_dfs_list(minfo))
            return JIT_FAIL_RETURN;
        check_phase(minfo);
    }

    if (minfo->n_jsr_entry >= 1) {
        size_t words = ((size_t)minfo->n_bb + 31) / 32;
        BitvectorT visited = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, minfo->wsid_local, words * sizeof(uint32_t)));
        analyze_noret_jsr(minfo, visited);
        check_phase(minfo);
    }

    if (!copt("NPSEUDOOP") && !bytecode_opt_off(minfo) && minfo->n_bb >= 4) {
        eliminate_unreachable_bb_by_dfs_search(minfo);
        check_phase(minfo);
        check_and_replace_ideom_pattern(minfo);
        check_phase(minfo);
    }

    if (!method_option(minfo, CROPT_NSWOPT) && !bytecode_opt_off(minfo) && (minfo->method_attrib & MATTR_HAS_SWITCH)) {
        switch_optimization(minfo);
        check_phase(minfo);
    }

    if (!copt("NBBDFSSORT") && minfo->n_loops == 0) {
        if (construct_loops(minfo) != 0)
            return JIT_FAIL_RETURN;
        check_phase(minfo);
#if defined(VEXA_DEBUG)
        jit_verify_loop_pre_entry(minfo, nullptr);
#endif
    }

    if (bytecode_optimization_driver(minfo) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    if (alloc_a_special_entry_bbattr(minfo) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    check_phase(minfo);

    set_compile_status_for_method_inlining(minfo);
#if defined(VEXA_DEBUG)
    jit_verify_methodinfo(minfo);
#endif
    return JIT_SUCCESS_RETURN;
}
