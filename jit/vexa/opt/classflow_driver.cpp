// Class flow over the bytecode-level IR, the pass's entry: its gates, the work areas and the
// phases in order. Kept apart from the class table and the iteration (classflow.cpp), which
// the quadruple-level class flow uses as well, so that a test may replace this entry alone.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classflow_walk.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_dataflow.h"
#include "jit_options.h"

using namespace classflow;

namespace {

constexpr uint32_t SIZE_GATE = 0x80000u;

int disable_classflow = -1;

// Whether the method stores into a byte[] or boolean[] (the flow names the array's type).
bool has_byte_store(const MinfoT *minfo)
{
    for (int b = 0; b < minfo->n_bb; b++) {
        const BBattrT *bb = minfo->bb_table[b];
        if (bb == nullptr || (bb->attr & BBATTR_UNREACHABLE_CODE))
            continue;
        for (uint32_t k = 0; k < bb->n_code; k++)
            if (Get_OPC(bb->ca_table[k]) == OPC_IASTORE && bb->ca_table[k]->u.h.idx1 == 3)
                return true;
    }
    return false;
}

bool gated_off(MinfoT *minfo)
{
    if (disable_classflow != 0 || minfo->nlocals <= 0 || copt("NCLASSFLOW"))
        return true;
    if (minfo->n_invoke <= 0 && !has_byte_store(minfo))
        return true;
    uint32_t size = (uint32_t)((2 * (uint32_t)minfo->nlocals) / 3) * (uint32_t)minfo->n_bb * 16u;
    return size > SIZE_GATE || minfo->maxstack <= 0;
}

void resolve_classes(MinfoT *minfo, CLASSTABLE_INFO *ci)
{
    for (int id = ci->n_classtable - 1; id >= 1; id--) {
        CLASSTABLE *e = &ci->classtable[id];
        if (e->clazz == nullptr)
            e->clazz = SearchClass(minfo, e->sig, (size_t)e->sig_len);
    }
}

} // namespace

int dataflow_classflow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, bool_t create_stackmap, bool_t distinguish_rare)
{
    if (disable_classflow == -1) {
        const char *v = getenv("DISABLE_CLASSFLOW");
        disable_classflow = v != nullptr ? atoi(v) : 0;
        Verify_FINAL_CLASS_DATABASE(minfo);
    }
    assert(!(minfo->method_attrib & MATTR_QUADRUPLE));
    Analyze_specialized_target_quickly(minfo);
    if (gated_off(minfo))
        return 0;

    CLASSFLOW_COMMON comm{};
    GLOBAL_INFO ginfo{};
    ginfo.create_stackmap = create_stackmap;
    ginfo.distinguish_rare = distinguish_rare;
    jit_dataflow_open_room(dfa_attr);

    TosItem stack_on_frame[64];
    DF_CLASSFLOW df_on_frame[64];
    const int maxstack = minfo->maxstack, n_bb = minfo->n_bb, nlocals = minfo->nlocals;
    auto *tos = maxstack <= 64 ? stack_on_frame
                               : static_cast<TosItem *>(work_alloc(minfo, dfa_attr, sizeof(TosItem) * (size_t)maxstack));
    auto *df = n_bb <= 64 ? df_on_frame
                          : static_cast<DF_CLASSFLOW *>(work_alloc(minfo, dfa_attr, sizeof(DF_CLASSFLOW) * (size_t)n_bb));
    auto *o2b = static_cast<int16_t *>(work_alloc(minfo, dfa_attr, sizeof(int16_t) * (size_t)nlocals));
    auto *b2o = static_cast<int16_t *>(work_alloc(minfo, dfa_attr, sizeof(int16_t) * (size_t)nlocals));
    if (tos == nullptr || df == nullptr || o2b == nullptr || b2o == nullptr) {
        jit_dataflow_close_room(dfa_attr);
        return 1;
    }
    memset(df, 0, sizeof(DF_CLASSFLOW) * (size_t)n_bb);
    memset(o2b, 0xFF, sizeof(int16_t) * (size_t)nlocals);
    memset(b2o, 0xFF, sizeof(int16_t) * (size_t)nlocals);

    CLASSTABLE_INFO classinfo{nullptr, 1, 0};
    comm.classinfo = &classinfo;
    comm.dfa_attr = dfa_attr;
    comm.df_data = df;
    comm.objref2bv = o2b;
    comm.bv2objref = b2o;
    comm.dfsp = minfo->dfs_list;
    comm.ndfs = minfo->n_dfs_list;
    Ccb ccb{0, tos, maxstack, minfo, 0, {}};
    ginfo.comm_info = &comm;
    ginfo.ccb = &ccb;

    set_method_args_type(minfo, &comm);
    set_specialized_info(minfo, &comm);
    // (the arguments' classes alone name the arrays of byte stores)
    const bool facts = Classflow_Init_Dataflow(minfo, &ginfo) || has_byte_store(minfo);
    if (facts && classinfo.max_classtable > 0) {
        Dump_Init_Dataflow(minfo, &comm, 0);
        Classflow_Iter_Dataflow_B(minfo, &comm);
        resolve_classes(minfo, &classinfo);
        Dump_Init_Dataflow(minfo, &comm, 0);
        Dump_Final_Dataflow(minfo, &comm, 0);
        Classflow_Final_Dataflow_B(minfo, &ginfo);
    }
    if (dfa_attr->dfa_attr & DFA_REGENERATE_DFS) {
        dfa_attr->dfa_attr &= ~DFA_REGENERATE_DFS;
        dfa_attr->ndfs = 0;
        dfa_attr->dfs_list = nullptr;
        generate_dfs_list_without_care_of_exception(minfo);
    }
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
