// The inlining analysis record of a compilation and the summaries it owns.
#include <cstring>

#include "jit_bytecode.h"

// The record lives in the compilation's main pool and allocates there: it dies with the
// compilation, whatever way the compilation ends.
void *allocate_miainfo(MinfoT *minfo, ExecEnv *ee)
{
    MIainfoT *ai = static_cast<MIainfoT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(MIainfoT)));
    memset(ai, 0, sizeof *ai);
    ai->_wsid = minfo->wsid;
    ai->_minfo = minfo;
    ai->_ee = ee;
    MIsinfoT *mis = static_cast<MIsinfoT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(MIsinfoT)));
    memset(mis, 0, sizeof *mis);
    mis->_mb = minfo->mb;
    ai->_misinfo = mis;
    return ai;
}

MIainfoT *mi_ainfo(MinfoT *minfo)
{
    return minfo != nullptr ? static_cast<MIainfoT *>(minfo->miainfo) : nullptr;
}
