// Loop construction as the bytecode optimizer runs it: straightening by loops, branch reversal
// along the depth-first order, the loop table, the depth-first list again, then controller
// duplication with the loop pads. Options NBBDFSSORT, NLOOPINFO and NDUPLPCNTR stop the chain
// before the first, the third and the last of these steps.
#include "genlinfo.h"
#include "jit_bcopt.h"
#include "jit_hist.h"
#include "jit_options.h"

namespace {

// The loop table after a step (debug build).
void check_loops(MinfoT *minfo, bool_t fresh)
{
#if defined(VEXA_DEBUG)
    jit_verify_loop_table(minfo, fresh);
#else
    (void)minfo;
    (void)fresh;
#endif
}

uint32_t done(MinfoT *minfo)
{
    jit_wmem_clear(minfo->wsid_local);
    return 0;
}

// The compile history says which method kept its loops untransformed.
void note_duplication_failed(const MinfoT *minfo)
{
    const MethodBlock *mb = minfo->mb;
    if (hist_fp == nullptr || mb == nullptr || mb->member.clazz == nullptr)
        return;
    fprintf(hist_fp, "Loops kept as built (controller duplication failed)\t{%s}{%s%s}\n", mb->member.clazz->name,
            mb->member.name, mb->member.signature);
    fflush(hist_fp);
}

void query_debug_options(bool after)
{
    if (!optionsSet.debug)
        return;
    queryOption("phases");
    if (after)
        querySubOptionMatch("phases", "il");
    queryOption("genlinfo");
}

} // namespace

uint32_t construct_loops_bare(MinfoT *minfo)
{
    if (copt("NBBDFSSORT"))
        return 0;
    if (bb_straightening_basedon_scc(minfo) != JIT_SUCCESS_RETURN)
        return 1;
    reverse_cond_along_dfs(minfo);
    if (copt("NLOOPINFO"))
        return done(minfo);
    if (!construct_loop_structure(minfo))
        return 1;
    check_loops(minfo, TRUE);
    generate_dfs_list(minfo);
    if (copt("NDUPLPCNTR") || minfo->n_loops == 0)
        return done(minfo);
    // A failed duplication is not the method's failure: every nest is transformed whole or left
    // as built (each step checks what it needs before its first change), so the loops that were
    // not transformed simply keep their shape and the compilation goes on.
    if (!transform_loop_structure(minfo))
        note_duplication_failed(minfo);
    check_loops(minfo, FALSE);
    return done(minfo);
}

uint32_t construct_loops(MinfoT *minfo)
{
    query_debug_options(false);
    uint32_t result = construct_loops_bare(minfo) == 0 ? 0 : 1;
    query_debug_options(true);
    return result;
}
