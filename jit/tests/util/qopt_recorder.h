// Recording passes for the quadruple optimizer's driver: each entry of its pass table records
// its call (a label) and fails when it is the call the test picked, and acts on the request flags
// as the pass does (copy propagation clears its request, dead-store elimination its own,
// commoning asks for copy propagation while the test lets it). Nothing else of the method is
// touched, so the driver runs on a method of bare blocks.
#pragma once

#include <string>
#include <vector>

#include "jit_qopt.h"

namespace qopt_test {

using Calls = std::vector<std::string>;

struct Recorder {
    Calls calls;
    std::string fail_label;   // the call that fails ("" none) ...
    int fail_occurrence = 1;  // ... at its n-th time
    int seen = 0;
    int copy_requests = 0;    // commoning runs that still ask for copy propagation
    bool straightening_regenerates = false;

    // Records the call; true when this call is the one to fail.
    bool call(const std::string &label)
    {
        calls.push_back(label);
        return label == fail_label && ++seen == fail_occurrence;
    }
};
inline Recorder trace;

inline int int_pass(const char *label) { return trace.call(label) ? 1 : 0; }

inline void install_recorders()
{
    qopt_passes &p = jit_qopt_passes;
    p.initialize_const_table = [](MinfoT *) { trace.call("const"); };
    // (the recorded passes build no loop table to check)
    p.check_loop_table = [](MinfoT *, const char *) {};
    p.generate_quadruple = [](MinfoT *m) {
        m->method_attrib |= MATTR_QUADRUPLE;
        return trace.call("genquad") ? JIT_FAIL_RETURN : JIT_SUCCESS_RETURN;
    };
    p.bb_straightening = [](MinfoT *, bool_t, bool_t *regen) {
        *regen = trace.straightening_regenerates ? TRUE : FALSE;
        return int_pass("straighten");
    };
    p.regenerate_dfs_list = [](MinfoT *) -> bool_t { return trace.call("regen_dfs") ? FALSE : TRUE; };
    p.eliminate_unreachable_bb_from_loop_table = [](MinfoT *) -> bool_t {
        return trace.call("elim_unreach") ? FALSE : TRUE;
    };
    p.bb_renumbering = [](MinfoT *, bool_t) -> bool_t { return trace.call("renumber") ? FALSE : TRUE; };
    p.initialize_lvar_characteristics = [](MinfoT *, DFA_ATTR_TYPE *) { trace.call("lvarchar"); };
    p.copypropa = [](MinfoT *, DFA_ATTR_TYPE *d, bool_t first) {
        d->dfa_attr &= ~DFA_COPYPROPA_WANTED;
        return int_pass(first ? "copypropa(first)" : "copypropa");
    };
    p.deadstore = [](MinfoT *, DFA_ATTR_TYPE *d, bool_t shrink) {
        d->dfa_attr &= ~DFA_DEADSTORE_WANTED;
        return int_pass(shrink ? "deadstore(shrink)" : "deadstore");
    };
    p.remove_nop = [](MinfoT *) { trace.call("remove_nop"); };
    p.rename_local_variables = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("rename"); };
    p.clsinitialize = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("clsinit"); };
    p.classflow = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("classflow"); };
    p.arch_first = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("arch_first"); };
    p.cha_opt = [](MinfoT *) -> bool_t { return int_pass("cha_opt"); };
    p.nullcheck = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("nullcheck"); };
    p.fsescape = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("fsescape"); };
    p.arraycheck = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("arraycheck"); };
    p.commoning = [](MinfoT *, DFA_ATTR_TYPE *d) {
        if (trace.copy_requests > 0) {
            trace.copy_requests--;
            d->dfa_attr |= DFA_COPYPROPA_WANTED;
        }
        return int_pass("commoning");
    };
    p.bwd_copypropa = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("bwd_copypropa"); };
    p.dag_optimization = [](MinfoT *) -> bool_t { return trace.call("dag") ? FALSE : TRUE; };
    p.explicit_nullcheck = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("explicit_nullcheck"); };
    p.coloring = [](MinfoT *, DFA_ATTR_TYPE *) -> bool_t { return int_pass("coloring"); };
    p.goto_elimination = [](MinfoT *) -> bool_t { return int_pass("goto_elim"); };
    p.reachdef = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("reachdef"); };
    p.ud_du = [](MinfoT *, DFA_ATTR_TYPE *, bool_t) { return int_pass("ud_du"); };
    p.syncopt = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("syncopt"); };
    p.arch_last = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("arch_last"); };
    p.memory_operands = [](MinfoT *) { trace.call("memops"); };
    p.generate_lvar_tbl = [](MinfoT *) { return int_pass("lvar_tbl"); };
    p.livevar = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("livevar"); };
    p.add_and_allocate_color = [](MinfoT *) { return int_pass("colors"); };
    p.athrow = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("athrow"); };
    p.allocate_lvattr_tbl = [](MinfoT *m, BBattrT *bb) {
        return int_pass(bb == m->bb_table[0] ? "lvattr(0)" : "lvattr");
    };
    p.meantime = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("meantime"); };
    p.spoptimize = [](MinfoT *) { return int_pass("spoptimize"); };
    p.calldom = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("calldom"); };
    p.delayed_index = [](MinfoT *) { return int_pass("delayed_index"); };
    p.constraint_back_propa = [](MinfoT *, DFA_ATTR_TYPE *) { return int_pass("constraint"); };
    p.propagate_non_rare_path = [](MinfoT *) -> bool_t { return int_pass("rare_path"); };
}

} // namespace qopt_test
