// Pipeline driver: runs the stages of one compile attempt in their order.
//
// The order lives in one place, the table `jit_pipeline` below: the stages of the other
// subsystems (front end, optimizers, allocators, code emission) and the driver's own steps
// between them. A stage goes on (0), fails the attempt by return (non-zero), or leaves through
// the compile loop's exit point with a negative value.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "jit_bcopt.h"
#include "jit_bytecode.h"
#include "jit_frontend.h"
#include "jit_hist.h"
#include "jit_livevar.h"
#include "jit_loop.h"
#include "jit_mmi2jit.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_options.h"
#include "jit_qopt.h"
#include "jit_quad.h"
#include "jit_regmgr.h"
#include "jit_target.h"
#include "jit_stack.h"

bool_t jit_copt_query(const char *name)
{
    return optionsSet.compile && queryOption(name);
}

#if defined(VEXA_DEBUG)
void (*jit_stage_verifier)(MinfoT *minfo, const jit_stage *stage) = jit_verify_after_stage;
#else
void (*jit_stage_verifier)(MinfoT *minfo, const jit_stage *stage) = nullptr;
#endif

// Inside the emission section the driver's own exit point takes the jump (it releases the
// class-hierarchy lock); elsewhere the compile loop's.
[[noreturn]] void jit_stage_exit(int value)
{
    jit_ee_tmp_ext_t *rec = jit_tmp_ext(lumora_EE());
    assert(rec != nullptr && rec->p_env != nullptr && value < 0);
    if (rec->c_env != nullptr)
        longjmp(*rec->c_env, value);
    longjmp(*rec->p_env, value);
}

[[noreturn]] void jit_table_full(MinfoT *minfo, const char *what)
{
    const std::string reason = std::string("the compiler's table of ") + what + " is full";
    jit_history_gave_up(minfo != nullptr ? minfo->mb : nullptr, reason.c_str());
    jit_stage_exit(-1);
}

// The one check of the method's 16-bit counts (its locals, its operand-stack depth): past `room`
// the history gives the attempt's reason, "<kind> (more than <room>) for <what>".
static bool within_room(MinfoT *minfo, uint32_t count, uint32_t room, const char *kind, const char *what)
{
    if (count <= room)
        return true;
    char reason[200];
    std::snprintf(reason, sizeof reason, "%s (more than %u) for %s", kind, room, what);
    jit_history_gave_up(minfo != nullptr ? minfo->mb : nullptr, reason);
    return false;
}

bool jit_locals_fit(MinfoT *minfo, uint32_t count, const char *what)
{
    return within_room(minfo, count, JIT_LOCALS_ROOM, "too many locals", what);
}

uint16_t jit_local_count(MinfoT *minfo, uint32_t count, const char *what)
{
    if (!jit_locals_fit(minfo, count, what))
        jit_stage_exit(-1);
    return (uint16_t)count;
}

uint16_t jit_stack_depth(MinfoT *minfo, uint32_t depth, const char *what)
{
    if (!within_room(minfo, depth, JIT_STACK_ROOM, "operand stack too deep", what))
        jit_stage_exit(-1);
    return (uint16_t)depth;
}

int16_t jit_block_index(MinfoT *minfo, int32_t value, const char *what)
{
    if (value >= 0 && value <= JIT_BLOCK_INDEX_ROOM)
        return (int16_t)value;
    char reason[200];
    std::snprintf(reason, sizeof reason, "a block's local offset or stack depth out of range (0 to %d) for %s",
                  JIT_BLOCK_INDEX_ROOM, what);
    jit_history_gave_up(minfo != nullptr ? minfo->mb : nullptr, reason);
    jit_stage_exit(-1);
}

int32_t jit_local_past_count(const MinfoT *minfo)
{
    if (!(minfo->method_attrib & MATTR_QUADRUPLE))
        return -1;
    const uint32_t n = minfo->nlocals;
    int32_t past = -1;
    auto check = [&](const data_unit *d) {
        if (past >= 0 || Get_memclass_dunit(d) != MC_LOCAL)
            return;
        uint32_t last = (uint32_t)data_dunit(d) + (opc_table_type[Get_type_dunit(d)].two_word ? 1 : 0);
        if (last >= n)
            past = (int32_t)data_dunit(d);
    };
    for (int32_t b = 1; b <= minfo->n_bb - 2 && past < 0; b++) {
        const BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (uint32_t i = 0; i < bb->n_code && past < 0; i++) {
            CattrT ca = bb->ca_table[i];
            // (a removed quadruple keeps the operands it had, and nothing emits it)
            if (Get_REMOVED(ca))
                continue;
            check(dest_cattr(ca));
            switch (Get_UD_SHAPE(ca)) {
            case UD_SINGLEOPRND: check(src1_cattr(ca)); break;
            case UD_DOUBLEOPRND: check(src1_cattr(ca)); check(src2_cattr(ca)); break;
            case UD_MULTIPLEOPRND:
                for (oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
                    check(&l->source);
                break;
            default: break;
            }
        }
    }
    return past;
}

void jit_add_terminal_pred(MinfoT *minfo, int32_t *list, int32_t *n, int32_t b)
{
    if (*n >= minfo->terminal_pred_size)
        jit_table_full(minfo, "the terminal block's predecessors");
    list[(*n)++] = b;
}

void jit_code_memory_short(MinfoT *minfo, const char *what, size_t bytes)
{
    char reason[160];
    size_t largest = jit_code_mem_largest_request();
    if (bytes > largest)
        std::snprintf(reason, sizeof reason, "%s of %zu bytes, more than a block of code memory holds (%zu)", what,
                      bytes, largest);
    else
        std::snprintf(reason, sizeof reason, "no code memory left for %s of %zu bytes", what, bytes);
    jit_history_gave_up(minfo != nullptr ? minfo->mb : nullptr, reason);
}

void *jit_code_table(MinfoT *minfo, size_t bytes, const char *what)
{
    void *p = nullptr;
    jit_code_mem_alloc(&p, &minfo->m_block_list, bytes);
    if (p == nullptr) {
        jit_code_memory_short(minfo, what, bytes);
        jit_stage_exit(-1);
    }
    jit_code_mem_partial_free(p, static_cast<char *>(p) + bytes);
    return p;
}

void jit_emission_measure_again(MinfoT *minfo, uint32_t estimate, uint32_t needed)
{
    jit_ee_tmp_ext_t *rec = jit_tmp_ext(lumora_EE());
    rec->measure_code = 1;
    const MethodBlock *mb = minfo->mb;
    if (hist_fp != nullptr && copt("COMPILING") && mb != nullptr) {
        std::fprintf(hist_fp, "Measured again\t{%s}{%s%s} code beyond the one-pass estimate of %u bytes (%u at least)\n",
                     mb->member.clazz != nullptr ? mb->member.clazz->name : "?", mb->member.name,
                     querySubOptionMatch("COMPILING", "SIGNATURE") ? mb->member.signature : "", estimate, needed);
        std::fflush(hist_fp);
    }
    jit_stage_exit(JIT_EXIT_MEASURE_AGAIN);
}

bool jit_emission_measured(void)
{
    jit_ee_tmp_ext_t *rec = lumora_EE != nullptr && lumora_EE() != nullptr ? jit_tmp_ext(lumora_EE()) : nullptr;
    return rec != nullptr && rec->measure_code != 0;
}

// ---------------------------------------------------------------------------------------
// The stages of the other subsystems, as the table calls them

// The front end: blocks, code attributes, exception and subroutine tables, depth-first list.
// Debug option "bctraverse" (with its method filter) dumps what it built.
static int front_end(MinfoT *m, ExecEnv *ee)
{
    int r = JITTraverseByteCode(m, ee, 0);
    if (r == 0 && optionsSet.debug && queryOption("bctraverse"))
        jit_dump_ir(stdout, m, "after the front end");
    return r;
}
// Debug option "bopt" (with its method filter) dumps what the bytecode optimizer left.
static int bytecode_optimizer(MinfoT *m, ExecEnv *)
{
    int r = bytecode_optimization(m);
    if (r == 0 && optionsSet.debug && queryOption("bopt"))
        jit_dump_ir(stdout, m, "after the bytecode optimizer");
    return r;
}
static int stack_register_allocation(MinfoT *m, ExecEnv *) { return stack_register_tracing(m); }
static int local_tables(MinfoT *m, ExecEnv *) { return stack_local_tables(m); }
static int stack_lowering(MinfoT *m, ExecEnv *) { return dup2copy(m); }
static int stackless_invokes(MinfoT *m, ExecEnv *) { return stackless_invoke_count(m); }
// The compile history's line of the analyses a method went through (option COMPILING).
static void note_analyses(MinfoT *m, bool live, bool next_use, bool call_dominance, bool colours)
{
    if (hist_fp == nullptr || !copt("COMPILING") || m->mb == nullptr || !(live || next_use || call_dominance || colours))
        return;
    const MethodBlock *mb = m->mb;
    bool_t with_sig = querySubOptionMatch("COMPILING", "SIGNATURE");
    std::string what;
    for (auto [ran, name] : {std::pair{live, "live variables"}, {next_use, "next-use distances"},
                             {call_dominance, "call dominance"}, {colours, "colour constraints"}})
        if (ran)
            what += (what.empty() ? " " : ", ") + std::string(name);
    std::fprintf(hist_fp, "Analysed\t{%s}{%s%s}%s\n", mb->member.clazz != nullptr ? mb->member.clazz->name : "?",
                 mb->member.name, with_sig ? mb->member.signature : "", what.c_str());
    std::fflush(hist_fp);
}

// The compile history's line of a method whose quadruple optimizer failed: the failing step's
// sub-code (option COMPILING).
static void note_quadruple_failure(MinfoT *m, int subcode)
{
    std::string what = "quadruple optimizer, sub-code " + std::to_string(subcode);
    jit_history_gave_up(m->mb, what.c_str());
}

// The quadruple optimizer (jit/vexa/Qopt): the quadruple form, its passes and the analyses that
// close it. The compile history names the analyses a method went through, or the step that
// failed; debug option "qopt" dumps the method with the analyses' results.
static int quadruple_optimizer(MinfoT *m, ExecEnv *)
{
    int subcode = 47;
    if (quadruple_optimization(m, &subcode) != JIT_SUCCESS_RETURN) {
        note_quadruple_failure(m, subcode);
        return JIT_FAIL_RETURN;
    }
    bool skip_opt = (m->method_attrib & MATTR_SKIP_OPT) != 0;
    note_analyses(m, !(m->method_attrib & MATTR_NO_LIVEVAR), !(m->method_attrib & MATTR_NO_MEANTIME),
                  !skip_opt && m->n_exception_handler_entry == 0, !method_option(m, CROPT_NQCONSTRAINTPROPA));
    if (optionsSet.debug && queryOption("qopt")) {
        unsigned results = (m->method_attrib & MATTR_NO_LIVEVAR) ? 0 : DUMP_LIVE;
        if (!(m->method_attrib & MATTR_NO_MEANTIME))
            results |= DUMP_NEXT_USE;
        jit_dump_ir(stdout, m, "after the quadruple optimizer", results);
    }
    return JIT_SUCCESS_RETURN;
}
static int bb_to_dfs_map(MinfoT *m, ExecEnv *) { return setup_bb_to_dfs_map(m); }
// A quadruple that names a local past the method's count would be emitted as a frame slot that
// is not there: the attempt fails before any code is written, the history naming the local.
static int code_emission(MinfoT *m, ExecEnv *)
{
    if (int32_t past = jit_local_past_count(m); past >= 0) {
        char reason[160];
        std::snprintf(reason, sizeof reason, "a quadruple names local %d, past the method's %u locals", past,
                      (unsigned)m->nlocals);
        jit_history_gave_up(m->mb, reason);
        return 1;
    }
    return JITGenNativeCode_state(m) == JIT_SUCCESS_RETURN ? 0 : 1;
}

// Pre-existence assumptions of the compilation become recorded assumptions.
static int preexistence_registration(MinfoT *m, ExecEnv *) { return regist_preexistence_cha(m) == JIT_SUCCESS_RETURN ? 0 : 1; }

// ---------------------------------------------------------------------------------------
// The driver's own steps

static int32_t scratch_size(int32_t w)
{
    int32_t size = ((w + 0x800) & ~0xFFF);
    if (size > 0x80000)
        size = 0x80000;
    if (size < 0x1000)
        size = 0x1000;
    return size;
}

static void set_scratch(MinfoT *m, int32_t size)
{
    DFA_ATTR_TYPE *d = m->dfa_attr;
    d->size_big_room = size;
    d->current_size_big_room = size;
    d->size_perm_big_room = 0x10000;
    d->current_size_perm_big_room = 0;
    d->big_room = jit_wmem_alloc(TRUE, m->wsid_dataflow, (size_t)size);
    d->perm_big_room = nullptr;
}

static int step_first_scratch(MinfoT *m, ExecEnv *)
{
    int k = m->_crinfo != nullptr && m->_crinfo->_opt_level == OPTLEVEL_quick_optimization ? 2 : 6;
    set_scratch(m, scratch_size((m->n_bb + k * m->n_invoke) * 2048 + 0x8000));
    return 0;
}

static int step_second_scratch(MinfoT *m, ExecEnv *)
{
    jit_wmem_reset(m->wsid_local);
    int32_t size = scratch_size(m->n_bb * 1280 + 0x8000);
    if (size > m->dfa_attr->size_big_room) {
        jit_wmem_reset(m->wsid_dataflow);
        m->dfa_attr = static_cast<DFA_ATTR_TYPE *>(jit_wmem_alloc(TRUE, m->wsid_dataflow, sizeof(DFA_ATTR_TYPE)));
        memset(m->dfa_attr, 0, sizeof(DFA_ATTR_TYPE));
        set_scratch(m, size);
    }
    return 0;
}

static bool reachable_with_code(const BBattrT *bb)
{
    return bb->n_code != 0 && !(bb->attr & BBATTR_UNREACHABLE_CODE);
}

// A method without an operand stack: no instruction uses a stack register.
static int step_stack_regs_unused(MinfoT *m, ExecEnv *)
{
    if (m->maxstack != 0)
        return 0;
    for (int32_t b = 1; b < m->n_bb - 1; b++) {
        BBattrT *bb = m->bb_table[b];
        if (bb->attr & BBATTR_UNREACHABLE_CODE)
            continue;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            UraQuad *q = &bb->ca_table[i]->q.uraquad;
            q->d6.d6s.int_in_reg = q->d6.d6s.int_out_reg = -1;
            q->u1.s1.d13.d13s.fp_in_reg = q->u1.s1.d13.d13s.fp_out_reg = -1;
        }
    }
    return 0;
}

// The entry depths of every block as its first instruction finds them, and the method's
// greatest int and fp stack depths.
static int step_stack_summary(MinfoT *m, ExecEnv *)
{
    jit_wmem_reset(m->wsid_local);
    int16_t max_int = 0, max_fp = 0;
    for (int32_t b = 1; b < m->n_bb - 1; b++) {
        BBattrT *bb = m->bb_table[b];
        if (!reachable_with_code(bb))
            continue;
        if (m->maxstack != 0) {
            const UraQuad *q = &bb->ca_table[0]->q.uraquad;
            bb->entry_int_stack_index = (int16_t)(q->d6.d6s.int_in_reg + 1);
            bb->entry_fp_stack_index = (int16_t)(q->u1.s1.d13.d13s.fp_in_reg + 1);
        }
        if (bb->max_int_stack_index > max_int)
            max_int = bb->max_int_stack_index;
        if (bb->max_fp_stack_index > max_fp)
            max_fp = bb->max_fp_stack_index;
    }
    m->max_int_stack = (uint16_t)max_int;
    m->max_fp_stack = (uint16_t)max_fp;
    return 0;
}

static int step_release_dataflow(MinfoT *m, ExecEnv *)
{
    m->dfa_attr = nullptr;
    jit_wmem_free(m->wsid_dataflow);
    m->wsid_dataflow = nullptr;
    return 0;
}

static int step_efficiency(MinfoT *m, ExecEnv *)
{
    return have_efficiency_for_the_current_compilation_request(m) ? 0 : 1;
}

// What the blocks of a loop or tile tell its record: try regions, calls, the calls that the
// liveness census marked, and the most locals live at once.
static void summarize_block(MinfoT *m, const BBattrT *bb, uint32_t *attr, uint16_t *n_live_locals, bool tile)
{
    if (bb->attr & BBATTR_IN_TRY)
        *attr |= LINFO_IN_TRY;
    if (tile && bb->n_invoke != 0)
        *attr |= TILE_HAS_INVOKE;
    if (bb->ext_attr & BBEXT_HAS_CALL) {
        *attr |= LINFO_HAS_CALL;
        m->method_attrib |= MATTR_CALL_IN_LOOP;
    }
    if (bb->ext_attr & BBEXT_EXP_LOG_CALL)
        *attr |= LINFO_EXP_LOG_CALL;
    if (bb->n_live_locals > *n_live_locals)
        *n_live_locals = bb->n_live_locals;
}

static int step_loop_tile_summary(MinfoT *m, ExecEnv *)
{
    for (int32_t b = 1; b < m->n_bb - 1; b++)
        if (!(m->bb_table[b]->attr & BBATTR_UNREACHABLE_CODE))
            m->bb_table[b]->attr &= ~BBATTR_RETURN_DECIDED;
    for (int32_t b = 1; b < m->n_bb - 1; b++) {
        BBattrT *bb = m->bb_table[b];
        if (reachable_with_code(bb))
            BB_return_without_merge(m, b, FALSE);
        if ((bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP) {
            if (bb->loop_id >= 0 && bb->loop_id < m->n_loops && m->loop_table[bb->loop_id] != nullptr) {
                LinfoT *lp = m->loop_table[bb->loop_id];
                summarize_block(m, bb, &lp->attr, &lp->n_live_locals, false);
            }
        } else if (bb->tile_id > 0 && bb->tile_id <= m->n_tiles && m->tile_table != nullptr) {
            TileinfoT *t = &m->tile_table[bb->tile_id - 1];
            summarize_block(m, bb, &t->attr, &t->n_live_locals, true);
        }
    }
    for (int32_t b = 1; b < m->n_bb - 1; b++)
        if (!(m->bb_table[b]->attr & BBATTR_UNREACHABLE_CODE))
            m->bb_table[b]->attr &= ~BBATTR_RETURN_DECIDED;
    return 0;
}

static int step_path_reordering(MinfoT *m, ExecEnv *)
{
    if (!copt("NSEPARATE_RARE_PATH") && (m->method_attrib & MATTR_RARE_PATHS)) {
        path_reordering(m);
        if (optionsSet.debug && queryOption("qopt"))
            jit_dump_ir(stdout, m, "after the rare-path reordering");
    }
    return 0;
}

// Deepest nesting of monitors held by the code: the method's own and those of inlined frames.
static int step_monitor_nesting(MinfoT *m, ExecEnv *)
{
    uint16_t sync0 = (m->mb->member.access & ACC_SYNCHRONIZED) ? 1 : 0;
    uint32_t max = sync0;
    int32_t n = m->n_sf_supplement_info;
    SFsuppT *t = m->sf_supplement_info;
    for (int32_t i = 0; i < n; i++)
        t[i].u.sync.n_syncentered = 0;
    // From the innermost frames out: the monitors held along each chain, given to its records.
    for (int32_t i = n - 1; i >= 0; i--) {
        if (t[i].u.sync.n_syncentered != 0)
            continue;
        uint32_t held = 0;
        for (SFsuppT *r = &t[i]; r != nullptr; r = r->parent)
            held += r->u.sync.syncentered;
        if (sync0 + held > max)
            max = sync0 + held;
        for (SFsuppT *r = &t[i]; r != nullptr && held > 0; r = r->parent) {
            assert(r->u.sync.n_syncentered == 0 || r->u.sync.n_syncentered == held);
            r->u.sync.n_syncentered = held;
            held -= r->u.sync.syncentered;
        }
    }
    m->max_sync_nest_level = (uint16_t)max;
    return 0;
}

namespace {

bool rare_block(const MinfoT *m, int32_t b) { return (m->bb_table[b]->ext_attr & BBEXT_RARE_PATH) != 0; }

// A block the code generator enters without a predecessor emitted before it: an entry of the
// method, a handler or a transfer point.
bool entered_directly(const MinfoT *m, int32_t b)
{
    const BBattrT *bb = m->bb_table[b];
    if ((bb->attr & BBATTR_EXCEPTION_ENTRY) || (bb->ext_attr & BBEXT_TRANSFER_ENTRY_POINT))
        return true;
    const BBattrT *e = m->bb_table[0];
    for (int32_t i = 0; i < e->n_fwd_entry; i++)
        if ((e->fwd_entry[i] < 0 ? -e->fwd_entry[i] : e->fwd_entry[i]) == b)
            return true;
    return false;
}

// The common blocks in depth-first order. A common block that the depth-first search reached
// from a rare one (or from one that waits), and that has no common predecessor placed yet (it is entered commonly only
// from behind, over a loop's back edge), waits until one is placed and follows it: the code
// generator takes a block's entry state from a predecessor emitted before it.
void place_common_blocks(const MinfoT *m, std::vector<int32_t> &out)
{
    int32_t n = m->n_dfs_list, term = m->n_bb - 1;
    std::vector<std::vector<int32_t>> preds((size_t)m->n_bb), succs((size_t)m->n_bb);
    std::vector<int32_t> position((size_t)m->n_bb, -1);
    for (int32_t i = 0; i < n; i++)
        position[(size_t)m->dfs_list[i]] = i;
    for (int32_t i = 1; i < n - 1; i++) {
        int32_t q = m->dfs_list[i];
        const BBattrT *bb = m->bb_table[q];
        for (int32_t k = 0; k < bb->n_fwd_entry; k++) {
            int32_t s = bb->fwd_entry[k];
            if (s <= 0 || s >= term || position[(size_t)s] < 0)
                continue;
            preds[(size_t)s].push_back(q);
            succs[(size_t)q].push_back(s);
        }
    }
    std::vector<char> placed((size_t)m->n_bb, 0), waiting((size_t)m->n_bb, 0);
    auto must_wait = [&](int32_t b) {
        if (entered_directly(m, b))
            return false;
        // (a block ahead of it that waits itself holds it back as a rare one does)
        bool held_back = false;
        for (int32_t q : preds[(size_t)b]) {
            if (placed[(size_t)q])
                return false;
            held_back |= (rare_block(m, q) || waiting[(size_t)q]) && position[(size_t)q] < position[(size_t)b];
        }
        return held_back;
    };
    std::vector<int32_t> work;
    auto place = [&](int32_t b) {
        work.push_back(b);
        while (!work.empty()) {
            int32_t x = work.back();
            work.pop_back();
            waiting[(size_t)x] = 0;
            placed[(size_t)x] = 1;
            out.push_back(x);
            // the waiting successors follow, the first of them next
            for (auto it = succs[(size_t)x].rbegin(); it != succs[(size_t)x].rend(); ++it)
                if (waiting[(size_t)*it])
                    work.push_back(*it);
        }
    };
    for (int32_t i = 1; i < n - 1; i++) {
        int32_t b = m->dfs_list[i];
        if (rare_block(m, b) || placed[(size_t)b])
            continue;
        if (must_wait(b))
            waiting[(size_t)b] = 1;
        else
            place(b);
    }
    // one still waiting has no common predecessor at all: it follows the other common blocks
    for (int32_t i = 1; i < n - 1; i++)
        if (waiting[(size_t)m->dfs_list[i]])
            place(m->dfs_list[i]);
}

} // namespace

// Rarely executed blocks go behind all others in the depth-first list, each group in its order
// (a common block entered commonly only from behind waits for a predecessor, see above); the
// method's entry stays first and the pseudo terminal last.
void path_reordering(MinfoT *m)
{
    int32_t n = m->n_dfs_list;
    if (n <= 1)
        return;
    std::vector<int32_t> order{m->dfs_list[0]};
    order.reserve((size_t)n);
    place_common_blocks(m, order);
    for (int32_t i = 1; i < n - 1; i++)
        if (rare_block(m, m->dfs_list[i]))
            order.push_back(m->dfs_list[i]);
    order.push_back(m->dfs_list[n - 1]);
    assert((int32_t)order.size() == n);
    auto *list = static_cast<int32_t *>(jit_wmem_alloc(FALSE, m->wsid, (size_t)m->bb_table_size * sizeof(int32_t)));
    std::copy(order.begin(), order.end(), list);
    m->dfs_list = list;
}

namespace {

void keep_return_answer(BBattrT *bb, bool answer)
{
    bb->attr |= BBATTR_RETURN_DECIDED;
    if (answer)
        bb->ext_attr |= BBEXT_REACHES_RETURN;
    else
        bb->ext_attr &= ~BBEXT_REACHES_RETURN;
}

// The return walk's answer for a block that needs no successor asked (kept in the block when
// it is decided here), or -1 for a block whose successors decide.
int return_answer_at(MinfoT *m, int32_t bbidx, bool_t allow_merge)
{
    BBattrT *bb = m->bb_table[bbidx];
    if (bb->attr & BBATTR_RETURN_DECIDED)
        return (bb->ext_attr & BBEXT_REACHES_RETURN) != 0;
    if (bbidx <= 0 || bbidx >= m->n_bb - 1 || !reachable_with_code(bb))
        return 0;
    CattrT last = bb->ca_table[bb->n_code - 1];
    uint32_t opc = Get_OPC(last);
    if ((opc >= OPC_IRETURN && opc <= OPC_ARETURN) || (opc == OPC_OTHER && Get_OTHERS_OP(last) == OTHERS_OP_RETURN)) {
        keep_return_answer(bb, true);
        return 1;
    }
    if ((bb->n_bwd_entry != 1 && !allow_merge) || opc == OPC_ATHROW || opc == OPC_JSR ||
        (opc == OPC_OTHER && Get_OTHERS_OP(last) == OTHERS_OP_RET)) {
        keep_return_answer(bb, false);
        return 0;
    }
    return -1;
}

} // namespace

// Whether every path from the block reaches a method return without passing a join; the
// answer is kept in the block. A chain of single-entry blocks may be as long as the method:
// the walk keeps its own stack.
bool_t BB_return_without_merge(MinfoT *m, int32_t bbidx, bool_t allow_merge)
{
    int first = return_answer_at(m, bbidx, allow_merge);
    if (first >= 0)
        return first ? TRUE : FALSE;
    struct Asked {
        int32_t bb;
        int32_t next;   // the successor to ask next
        bool answer;    // so far
    };
    std::vector<Asked> walk;
    auto open = [&](int32_t b) {
        // the block is decided while its successors are asked: a cycle answers no
        BBattrT *bb = m->bb_table[b];
        keep_return_answer(bb, false);
        walk.push_back({b, 0, bb->n_fwd_entry > 0});
    };
    open(bbidx);
    for (;;) {
        Asked &top = walk.back();
        BBattrT *bb = m->bb_table[top.bb];
        int32_t n = (bb->ext_attr & BBEXT_FOLLOWS_FIRST_SUCCESSOR) ? 1 : bb->n_fwd_entry;
        if (top.answer && top.next < n) {
            int32_t succ = bb->fwd_entry[top.next] < 0 ? -bb->fwd_entry[top.next] : bb->fwd_entry[top.next];
            top.next++;
            int a = return_answer_at(m, succ, FALSE);
            if (a >= 0)
                top.answer = a != 0;
            else
                open(succ);
            continue;
        }
        bool answer = top.answer;
        keep_return_answer(bb, answer);
        walk.pop_back();
        if (walk.empty())
            return answer ? TRUE : FALSE;
        walk.back().answer = answer;
    }
}

void JIT_fast_compile_method_free_workspace(MinfoT *mip)
{
    // The stack allocator's release hook has nothing to release.
    (void)mip;
}

// ---------------------------------------------------------------------------------------
// The order of one attempt

jit_stage jit_pipeline[JIT_STAGE_COUNT] = {
    {JIT_STAGE_FRONT_END, 8, "front end", front_end, FALSE},
    {JIT_STAGE_FIRST_SCRATCH, 9, "first scratch sizing", step_first_scratch, FALSE},
    {JIT_STAGE_BYTECODE_OPT, 10, "bytecode optimizer", bytecode_optimizer, FALSE},
    {JIT_STAGE_SECOND_SCRATCH, 12, "second scratch sizing", step_second_scratch, FALSE},
    {JIT_STAGE_STACKLESS_REGS, 13, "stack registers of a stackless method", step_stack_regs_unused, FALSE},
    {JIT_STAGE_STACK_REGALLOC, 14, "stack register allocation", stack_register_allocation, FALSE},
    {JIT_STAGE_LOCAL_TABLES, 14, "local-table regeneration", local_tables, FALSE},
    {JIT_STAGE_STACK_LOWERING, 14, "stack-shuffle lowering", stack_lowering, FALSE},
    {JIT_STAGE_STACKLESS_INVOKES, 14, "invocations of a stackless method", stackless_invokes, FALSE},
    {JIT_STAGE_STACK_SUMMARY, 15, "stack register summary", step_stack_summary, FALSE},
    {JIT_STAGE_QUAD_OPT, 16, "quadruple optimizer", quadruple_optimizer, FALSE},
    {JIT_STAGE_RELEASE_DATAFLOW, 17, "data-flow pool release", step_release_dataflow, FALSE},
    {JIT_STAGE_EFFICIENCY, 18, "version efficiency", step_efficiency, FALSE},
    {JIT_STAGE_LOOP_TILE_SUMMARY, 19, "loop and tile summary", step_loop_tile_summary, FALSE},
    {JIT_STAGE_PATH_REORDERING, 20, "rare path reordering", step_path_reordering, FALSE},
    {JIT_STAGE_DFS_MAP, 21, "block to depth-first map", bb_to_dfs_map, FALSE},
    {JIT_STAGE_MONITOR_NESTING, 22, "monitor nesting", step_monitor_nesting, FALSE},
    {JIT_STAGE_PREEXISTENCE, 24, "pre-existence registration", preexistence_registration, TRUE},
    {JIT_STAGE_EMIT, 25, "code emission", code_emission, TRUE},
};

jit_stage_fn jit_set_stage(jit_stage_id id, jit_stage_fn fn)
{
    jit_stage_fn old = jit_pipeline[id].run;
    jit_pipeline[id].run = fn;
    return old;
}

// ---------------------------------------------------------------------------------------
// Dumps

static void dump_list(FILE *fp, const int32_t *v, int32_t n)
{
    fputc('{', fp);
    for (int32_t i = 0; i < n; i++)
        fprintf(fp, i == 0 ? "%d" : " %d", v[i]);
    fputc('}', fp);
}

static void dump_local_set(FILE *fp, const char *name, const BitVec &set, int nbits, int nlocals)
{
    fprintf(fp, " %s={", name);
    const char *sep = "";
    for (int v = 0; v < nlocals; v++)
        if (BITVEC_IS_SET(set, nbits, v)) {
            fprintf(fp, "%s%d", sep, v);
            sep = " ";
        }
    fputc('}', fp);
}

// The results of the quadruple analyses on a block: live locals at entry and exit, the distance
// to each local's next reference at entry, and a join block's entry colours.
static void dump_block_analyses(FILE *fp, MinfoT *m, BBattrT *bb, unsigned results)
{
    if (!(m->method_attrib & MATTR_QUADRUPLE) || Is_unreach_bbattr(bb) || bb->n_code == 0)
        return;
    bool live = (results & DUMP_LIVE) != 0;
    bool next_use = (results & DUMP_NEXT_USE) && bb->meantimes != nullptr;
    bool colours = live && bb->entry_color_locals != nullptr;
    if (!live && !next_use)
        return;
    fprintf(fp, "   ");
    if (live) {
        int nbits = LiveVar_Q_nbits(m);
        dump_local_set(fp, "live-in", bb->entry_live_locals, nbits, m->nlocals);
        dump_local_set(fp, "live-out", bb->exit_live_locals, nbits, m->nlocals);
    }
    if (next_use) {
        fprintf(fp, " next-use={");
        for (int v = 0; v < m->nlocals; v++)
            fprintf(fp, v == 0 ? "%d" : " %d", bb->meantimes[v]);
        fputc('}', fp);
    }
    if (colours) {
        fprintf(fp, " colours={");
        for (int v = 0; v < m->nlocals; v++)
            fprintf(fp, v == 0 ? "%02x" : " %02x", bb->entry_color_locals[v]);
        fputc('}', fp);
    }
    fputc('\n', fp);
}

void jit_dump_blocks(FILE *fp, MinfoT *m, unsigned results)
{
    if (m->bb_table == nullptr)
        return;
    for (int32_t b = 0; b < m->n_bb; b++) {
        BBattrT *bb = m->bb_table[b];
        fprintf(fp, "  BB %d attr=%08x ext=%08x try=%d npred=%d", b, bb->attr, bb->ext_attr, bb->try_region_no,
                bb->n_bwd_entry);
        if (b == m->n_bb - 1) {
            fprintf(fp, " links=");
            dump_list(fp, bb->fwd_entry, bb->fwd_entry != nullptr ? bb->n_bwd_entry : 0);
        } else {
            fprintf(fp, " succ=");
            dump_list(fp, bb->fwd_entry, bb->fwd_entry != nullptr ? bb->n_fwd_entry : 0);
        }
        fprintf(fp, " ncode=%u\n", bb->n_code);
        dump_block_analyses(fp, m, bb, results);
        for (uint32_t i = 0; i < bb->n_code && bb->ca_table != nullptr; i++) {
            CattrT ca = bb->ca_table[i];
            if ((m->method_attrib & MATTR_QUADRUPLE) && !Is_unreach_bbattr(bb)) {
                fprintf(fp, "    [%u] ", i);
                jit_dump_quadruple(fp, ca, results);
                continue;
            }
            fprintf(fp, "    [%u] pc=%d opc=%u attr=%08x ext=%lx idx=%lx", i, ca->q.uraquad.u1.s1.data19.pc,
                    Get_OPC(ca), ca->attr, (unsigned long)ca->e.ext_attr, (unsigned long)ca->u.index);
            if (ca->q.uraquad.reserved2 & TAG_OPC2_IMM_OPERAND)
                fprintf(fp, " imm=%d", (int)ca->q.uraquad.reserved3.imm32);
            fputc('\n', fp);
        }
    }
    fprintf(fp, "  dfs=");
    dump_list(fp, m->dfs_list, m->dfs_list != nullptr ? m->n_dfs_list : 0);
    fputc('\n', fp);
    CatchFrameJIT *cf = m->exception_handler_table;
    compiledCatchFrame *ccf = static_cast<compiledCatchFrame *>(m->compiled_catch_frame);
    for (int32_t i = 0; cf != nullptr && i < m->n_exception_handler_entry; i++) {
        fprintf(fp, "  EH %d start=%u end=%u handler=%u type=%u", i, cf[i].start_pc, cf[i].end_pc, cf[i].handler_pc,
                cf[i].catchType);
        if (ccf != nullptr && ccf[i].n_catcher == CCF_SAME_AS_PREVIOUS) {
            fprintf(fp, " catchers=same");
        } else if (ccf != nullptr) {
            fprintf(fp, " catchers={");
            for (uint32_t c = 0; c < ccf[i].n_catcher; c++)
                fprintf(fp, c == 0 ? "%u" : " %u", ccf[i].entry_top[c].handler.cf_jit_index);
            fputc('}', fp);
        }
        fputc('\n', fp);
    }
    for (int32_t j = 0; m->jsr_entry != nullptr && j < m->n_jsr_entry; j++) {
        fprintf(fp, "  JSR %d attr=%x dfs=", j, m->jsr_entry[j].attr);
        dump_list(fp, m->jsr_entry[j].dfs_list, m->jsr_entry[j].dfs_list != nullptr ? m->jsr_entry[j].n_dfs_list : 0);
        fputc('\n', fp);
    }
    jit_dump_loops(fp, m);
}

void jit_dump_ir(FILE *fp, MinfoT *m, const char *when, unsigned results)
{
    MethodBlock *mb = m->mb;
    fprintf(fp, "---- IR {%s}{%s%s} %s\n", mb->member.clazz != nullptr ? mb->member.clazz->name : "?",
            mb->member.name, mb->member.signature, when);
    fprintf(fp, "  method_attrib=%08x method_attrib2=%08x maxstack=%u nlocals=%u\n", m->method_attrib,
            m->method_attrib2, m->maxstack, m->nlocals);
    fprintf(fp, "  n_bb=%d n_dfs_list=%d n_code=%d n_invoke=%d n_loops=%d n_tiles=%d\n", m->n_bb, m->n_dfs_list,
            m->n_code, m->n_invoke, m->n_loops, m->n_tiles);
    fprintf(fp, "  n_syncpairs=%d max_sync_nest_level=%u n_exception_handler_entry=%d\n", m->n_syncpairs,
            m->max_sync_nest_level, m->n_exception_handler_entry);
    if (m->dfa_attr != nullptr)
        fprintf(fp, "  dfa_attr=%08x big_room=%d\n", m->dfa_attr->dfa_attr, m->dfa_attr->size_big_room);
    // Where each local of the numbering before the first compaction lives now (-1: gone).
    if (m->shrink_table != nullptr && m->nlocals_before_first_shrink != 0) {
        fprintf(fp, "  shrink_table=");
        for (int32_t i = 0; i < m->nlocals_before_first_shrink; i++)
            fprintf(fp, "%s%d", i != 0 ? " " : "", m->shrink_table[i]);
        fprintf(fp, "\n");
    }
    // The inlined Java frames: each with its method, its calling frame and the call's position.
    for (int32_t i = 1; i < m->n_sf_supplement_info && m->sf_supplement_info != nullptr; i++) {
        const SFsuppT *r = &m->sf_supplement_info[i];
        fprintf(fp, "  frame %d {%s}{%s%s} in frame %d at pc %d%s\n", i, r->mb->member.clazz->name, r->mb->member.name,
                r->mb->member.signature, (int)(r->parent - m->sf_supplement_info), sf_call_position(r),
                r->u.sync.syncentered ? " synchronized" : "");
    }
    jit_dump_blocks(fp, m, results);
    jit_ee_tmp_ext_t *rec = lumora_EE != nullptr ? jit_tmp_ext(lumora_EE()) : nullptr;
    if (rec != nullptr && rec->code_start != nullptr) {
        fprintf(fp, "  code %p..%p entry %p:", rec->code_start, rec->code_end, rec->mb_compcode);
        for (uint8_t *p = static_cast<uint8_t *>(rec->code_start); p < static_cast<uint8_t *>(rec->code_end); p++)
            fprintf(fp, " %02x", *p);
        fprintf(fp, "\n");
    }
    fflush(fp);
}

// ---------------------------------------------------------------------------------------
// JITGenNativeCode

static bool_t nocha(void)
{
    return copt("NCHA");
}

static int run_stage(const jit_stage *s, MinfoT *m, ExecEnv *ee)
{
    jit_history_stage = s->name;
    int r = s->run(m, ee);
    if (r == 0 && jit_stage_verifier != nullptr)
        jit_stage_verifier(m, s);
    return r;
}

typedef enum emit_result { EMIT_OK, EMIT_RETRY_SAME_LEVEL, EMIT_FAILED } emit_result;

// Runs the steps from `first` on inside the class-hierarchy lock with the driver's exit point.
static emit_result emission_section(MinfoT *minfo, ExecEnv *ee, size_t first, size_t n_steps)
{
    jit_ee_tmp_ext_t *rec = jit_tmp_ext(ee);
    jmp_buf env;
    jmp_buf *saved_c_env = rec->c_env;
    bool_t locked = !nocha();
    if (locked)
        lumora_sysMonitorEnter(ee->sys_thr, lumora_cha_lock);
    rec->c_env = &env;
    emit_result r = EMIT_OK;
    if (int v = setjmp(env); v != 0) {
        UnRegistCodeInfo(minfo);
        r = v == JIT_EXIT_MEASURE_AGAIN ? EMIT_RETRY_SAME_LEVEL : EMIT_FAILED;
    } else {
        for (size_t step = first; step < n_steps; step++) {
            const jit_stage *s = &jit_pipeline[step];
            if (run_stage(s, minfo, ee) == 0)
                continue;
            if (s->id == JIT_STAGE_PREEXISTENCE) {
                r = EMIT_RETRY_SAME_LEVEL;
            } else {
                UnRegistCodeInfo(minfo);
                r = EMIT_FAILED;
            }
            break;
        }
        if (r == EMIT_OK)
            Prolog_RegistCodeInfo(minfo);
    }
    rec->c_env = saved_c_env;
    if (locked)
        lumora_sysMonitorExit(ee->sys_thr, lumora_cha_lock);
    return r;
}

JIT_Result_type JITGenNativeCode(MethodBlock *mb, MinfoT **mipp, intfast_t *optlevel, int rejit_flag)
{
    MinfoT *minfo = *mipp;
    ExecEnv *ee = lumora_EE();
    if (mb->member.access & ACC_MACHINE_COMPILED)
        return JIT_SUCCESS_RETURN;
    if (gencode_driver_setup(mipp, mb, nullptr, ee) != 0) {
        (*optlevel)--;
        return JIT_FAIL_RETURN;
    }
    minfo = *mipp;
    assert(minfo == *mipp);
    bool_t native = (mb->member.access & ACC_NATIVE) != 0;
    if (!native)
        prolog_rejit_info(minfo->root, rejit_flag);

    if (copt("NBCOPT") || *optlevel < 2)
        minfo->method_attrib |= MATTR_SKIP_OPT;
    else
        minfo->method_attrib &= ~MATTR_SKIP_OPT;
    if (*optlevel == 0)
        minfo->method_attrib |= MATTR_NO_LOCAL_TABLES;
    else
        minfo->method_attrib &= ~MATTR_NO_LOCAL_TABLES;
    minfo->method_attrib &= ~MATTR_QUADRUPLE;
    minfo->method_attrib |= MATTR_NO_MEANTIME | MATTR_NO_LIVEVAR;

    minfo->dfa_attr = static_cast<DFA_ATTR_TYPE *>(jit_wmem_alloc(TRUE, minfo->wsid_dataflow, sizeof(DFA_ATTR_TYPE)));
    memset(minfo->dfa_attr, 0, sizeof(DFA_ATTR_TYPE));
    if (minfo->method_attrib & MATTR_TRANSFER_POINT)
        initialize_lvar_access_for_mmi2jit(minfo);

    const size_t n_steps = JIT_STAGE_COUNT;
    size_t i = 0;
    for (; i < n_steps && !jit_pipeline[i].under_cha_lock; i++) {
        if (run_stage(&jit_pipeline[i], minfo, ee) != 0)
            goto fail;
    }

    switch (emission_section(minfo, ee, i, n_steps)) {
    case EMIT_OK:
        break;
    case EMIT_RETRY_SAME_LEVEL:
        jit_wmem_free(minfo->wsid_local);
        minfo->wsid_local = nullptr;
        jit_fast_compile_free_workspace(minfo);
        return JIT_FAIL_RETURN;
    case EMIT_FAILED:
        goto fail;
    }
    if (!native)
        epilog_rejit_info(minfo->root);
    jit_wmem_free(minfo->wsid_local);
    minfo->wsid_local = nullptr;
    JIT_fast_compile_method_free_workspace(minfo);
    return JIT_SUCCESS_RETURN;

fail:
    if (minfo->wsid_local != nullptr)
        jit_wmem_free(minfo->wsid_local);
    minfo->wsid_local = nullptr;
    jit_fast_compile_free_workspace(minfo);
    (*optlevel)--;
    return JIT_FAIL_RETURN;
}
