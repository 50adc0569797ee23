// Null-check elimination on the bytecode level (dataflow_nullcheck, in jit_frontend.h): the
// engine's callbacks in both set forms, and the receiver-check answer of an invocation.
#pragma once

#include "jit_dataflow.h"

void NullCheck_Init_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void NullCheck_Init_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void NullCheck_Final_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void NullCheck_Final_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);

// Whether the invocation in the slot checks its receiver for null itself (by its kind).
bool_t Get_INVOKE_NULLCHECK(CattrT *cattr);
