// Null checks on quadruples (dfQ_nullcheck): the records of one run of the elimination with its
// hoisting, and of the explicit-check pass that moves checks down into what absorbs them.
#pragma once

#include "jit_dataflow.h"
#include "jit_qopt.h"

// Per block: eight sets of local slots (meanings differ between the two passes).
typedef struct DF_NULLCHECK {
    BitVec gen;
    BitVec kill;
    BitVec in;
    BitVec out;
    BitVec earliest;
    BitVec gen_delay;
    BitVec kill_delay;
    BitVec in_bwd;
} DF_NULLCHECK;

// Per block: the successor reached when its final compare proves `lvar` non-null (0: none).
typedef struct DF_ACMP1_EDGE {
    uint16_t tgt_bb;
    uint16_t lvar;
} DF_ACMP1_EDGE;

typedef struct _GLOBAL_INFO {
    DFA_ATTR_TYPE *dfa_attr;
    DF_NULLCHECK *df_data;
    int all_nlocal;
    DF_ACMP1_EDGE *acmp1_edge;
    BitVec all_earliest;
    int32_t ndfs;
    int32_t *dfs_list;
    bool_t do_backward_propa;
    bool_t is_any_gen_explicit;
    bool_t use_dereferences;
} GLOBAL_INFO;

bool_t Nullcheck_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo);
bool_t Nullcheck_Init_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Nullcheck_Iter_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Nullcheck_Iter_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Nullcheck_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Nullcheck_Final_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo);
bool_t AllocACMP1_EDGE(MinfoT *minfo, GLOBAL_INFO *ginfo);

bool_t Nullcheck_Explicit_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo);
bool_t Nullcheck_Explicit_Init_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Nullcheck_Explicit_Iter_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Nullcheck_Explicit_Iter_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Nullcheck_Explicit_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Nullcheck_Explicit_Final_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo);

int dataflow_Q_nullexception_propa(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_Q_eliminate_explicit_nullcheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
