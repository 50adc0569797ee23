// Class flow over quadruples, throws turned into jumps: a throw of an object that a handler of
// the same method certainly catches jumps to the handler's body instead of leaving through the
// run-time dispatch. The handler block keeps its object link (for the exceptions the run time
// still delivers) and jumps to a new entry block holding the rest of its code; the throw block
// moves the object into the handler's local, exits on a new release block the monitors that
// the dispatch would have released, and jumps to the entry block.
#include <cassert>
#include <cstring>

#include "dfQ_classflow.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_runtime.h"
#include "jit_syncopt.h"
#include "jit_wmem.h"

MethodBlock *invoked_method(MinfoT *m, const BBattrT *bb, CattrT ca);

namespace qclassflow {

namespace {

data_unit operand(unsigned mc, unsigned type, unsigned data)
{
    data_unit u{};
    u.unit.tag = (uint16_t)(mc | (type << 4));
    u.unit.d.data = (uint16_t)data;
    return u;
}

data_unit no_operand()
{
    return operand(MC_NOT_USE, TP_NOTYPE, DU_DATA_NONE);
}

// ---------------------------------------------------------------------------------------
// The stack trace of an exception that nobody can see

constexpr int TRACE_ALLOCATION_REACH = 17;

bool names_object(const data_unit *u, int local)
{
    return Get_memclass_dunit(u) == MC_LOCAL && Get_type_dunit(u) == TP_OBJECT && data_dunit(u) == local;
}

// The quadruple reads object local `local` through one of its sources.
bool reads_object(CattrT ca, int local)
{
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND:
        return names_object(src1_cattr(ca), local);
    case UD_DOUBLEOPRND:
        return names_object(src1_cattr(ca), local) || names_object(src2_cattr(ca), local);
    case UD_MULTIPLEOPRND:
        for (const oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
            if (names_object(&l->source, local))
                return true;
        return false;
    default:
        return false;
    }
}

bool mentions_object(CattrT ca, int local)
{
    return !Get_REMOVED(ca) && (names_object(dest_cattr(ca), local) || reads_object(ca, local));
}

const data_unit *listed_operand(CattrT ca, int k)
{
    const oprnd_list *l = Get_UD_SHAPE(ca) == UD_MULTIPLEOPRND ? oplist_cattr(ca) : nullptr;
    for (; l != nullptr && k > 0; k--)
        l = l->next;
    return l != nullptr ? &l->source : nullptr;
}

MethodBlock *callee_of(MinfoT *minfo, const BBattrT *bb, CattrT ca)
{
    if (Is_UnResolve(ca))
        return nullptr;
    return ca->u.h.idx1 == 0 ? static_cast<MethodBlock *>(QUAD(ca).imm.ptr) : invoked_method(minfo, bb, ca);
}

// Whether quadruple ca between the allocation and the throw lets the new exception T be seen;
// the copy of T for the stack-trace call and that call are remembered.
bool lets_object_escape(MinfoT *minfo, const BBattrT *bb, CattrT ca, int T, CattrT *argcopy, CattrT *trace_call,
                        int *table_local)
{
    if (Get_REMOVED(ca))
        return false;
    const unsigned opc = Get_OPC(ca);
    const data_unit *d = dest_cattr(ca), *s1 = src1_cattr(ca);
    switch (opc) {
    case OPC_AGETFIELD:
    case OPC_AGETSTATIC:
    case OPC_AMOVE:
    case OPC_AALOAD:
        return names_object(d, T) || reads_object(ca, T);
    case OPC_APUTFIELD:
        // a store into the new exception itself does not publish it
        return names_object(src2_cattr(ca), T);
    case OPC_APUTSTATIC:
        return names_object(s1, T);
    case OPC_AASTORE: {
        const data_unit *value = listed_operand(ca, 2);
        return value == nullptr || names_object(value, T) || reads_object(ca, T);
    }
    case OPC_AARGCOPY:
        if (!names_object(s1, T))
            return false;
        if (*argcopy != nullptr)
            return true;
        *argcopy = ca;
        return false;
    case OPC_AINVOKE: {
        if (names_object(d, T))
            return true;
        if (*argcopy == nullptr || *trace_call != nullptr)
            return *argcopy != nullptr;
        MethodBlock *callee = callee_of(minfo, bb, ca);
        if (Get_INVOKE_OP(ca) != INVOKE_OP_NONVIRTUAL_QUICK || callee == nullptr ||
            !is_method(callee, "java/lang/Throwable", "fillInStackTrace", "()Ljava/lang/Throwable;"))
            return true;
        *trace_call = ca;
        return false;
    }
    case OPC_LOAD_METHODTABLE:
        if (names_object(s1, T))
            *table_local = data_dunit(d);
        return names_object(d, T);
    case OPC_NULLCHECK:
        return false;
    default:
        // any other use of the exception counts as letting it be seen
        return mentions_object(ca, T);
    }
}

// A throw in slot S of BB, of the exception T made shortly before in the same block, to a
// handler that ignores the object: when nothing else can see the exception, the filling-in of
// its stack trace (the direct call of Throwable.fillInStackTrace on it), the argument copy and
// target loads of that call and the stores into the exception's fields are removed. The
// allocation stays.
void eliminate_stack_trace(MinfoT *minfo, BBattrT *BB, int S, int T)
{
    int A = -1;
    for (int i = S - 1; i >= 0 && i >= S - TRACE_ALLOCATION_REACH; i--) {
        CattrT ca = BB->ca_table[i];
        if (!Get_REMOVED(ca) && Get_OPC(ca) == OPC_NEW && data_dunit(dest_cattr(ca)) == T &&
            Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL) {
            A = i;
            break;
        }
    }
    if (A < 0)
        return;
    CattrT argcopy = nullptr, trace_call = nullptr;
    int table_local = -1;
    for (int i = A + 1; i < S; i++)
        if (lets_object_escape(minfo, BB, BB->ca_table[i], T, &argcopy, &trace_call, &table_local))
            return;
    if (trace_call == nullptr)
        return;
    // the local must not carry the exception anywhere else: the handler and the code after it
    // could read it there
    for (int b = 1; b < minfo->n_bb - 1; b++) {
        const BBattrT *bb = minfo->bb_table[b];
        for (int i = 0; i < (int)bb->n_code; i++)
            if ((bb != BB || i < A || i > S) && mentions_object(bb->ca_table[i], T))
                return;
    }
    int M = -1;
    for (int i = A + 1; i < S; i++) {
        CattrT ca = BB->ca_table[i];
        if (Get_REMOVED(ca))
            continue;
        const unsigned opc = Get_OPC(ca);
        bool drop = false;
        if (opc == OPC_APUTFIELD && names_object(src1_cattr(ca), T)) {
            drop = true;
        } else if (opc == OPC_LOAD_METHODTABLE && reads_object(ca, T)) {
            M = data_dunit(dest_cattr(ca));
            drop = true;
        } else if (opc == OPC_AARGCOPY && reads_object(ca, T)) {
            drop = true;
        } else if (opc == OPC_LOAD_METHODBLOCK && M >= 0 && Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL &&
                   data_dunit(src1_cattr(ca)) == M) {
            M = -1;
            drop = true;
        }
        if (drop)
            QUAD(ca).tag_opc |= TAG_OPC_REMOVED;
    }
    QUAD(trace_call).tag_opc |= TAG_OPC_REMOVED;
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
}

// The innermost loop level a block lies in (null outside loops).
LattrT *innermost_level(MinfoT *minfo, const BBattrT *bb)
{
    if (!Is_inloop_bbattr(bb) || bb->loop_id < 0 || bb->loop_id >= minfo->n_loops)
        return nullptr;
    LinfoT *l = minfo->loop_table[bb->loop_id];
    if (l == nullptr)
        return nullptr;
    return (l->attr & LINFO_INVALID_LOOP) || l->inner == nullptr ? l->outer : l->inner[bb->nest_level];
}

// The handler block `handler_bb` is among the catchers of try region `region`.
bool handler_covers(MinfoT *minfo, int region, int handler_bb)
{
    if (region < 0 || minfo->compiled_catch_frame == nullptr)
        return false;
    const auto *ccf = static_cast<const compiledCatchFrame *>(minfo->compiled_catch_frame);
    while (region > 0 && ccf[region].n_catcher == CCF_SAME_AS_PREVIOUS)
        region--;
    if (ccf[region].n_catcher == CCF_SAME_AS_PREVIOUS)
        return false;
    for (uint32_t k = 0; k < ccf[region].n_catcher; k++) {
        const uint32_t index = ccf[region].entry_top[k].handler.cf_jit_index;
        if (minfo->exception_handler_table[index].handler_pc == handler_bb)
            return true;
    }
    return false;
}

// Monitors held at the handler: the compiled method's own, and those of the inlined
// synchronized methods around the handler's code.
int monitors_at_handler(MinfoT *minfo, const BBattrT *handler)
{
    int held = (minfo->mb->member.access & ACC_SYNCHRONIZED) ? 1 : 0;
    if ((minfo->method_attrib & MATTR_SYNCHRONIZED_FRAMES) && minfo->sf_supplement_info != nullptr &&
        handler->n_code > 0) {
        const unsigned at = handler->ca_table[0]->info_offset;
        if ((int)at < minfo->n_sf_supplement_info)
            held += (int)static_cast<SFsuppT *>(minfo->sf_supplement_info)[at].u.sync.n_syncentered;
    }
    return held;
}

// A table of n instruction slots (and the end mark) from the method pool.
CattrT *new_table(MinfoT *minfo, uint32_t n)
{
    auto *t = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(CattrT) * (size_t)(n + 1)));
    t[n] = nullptr;
    return t;
}

// The terminal loses the predecessor `bb`.
void unlink_from_terminal(MinfoT *minfo, int bb)
{
    BBattrT *term = minfo->bb_table[minfo->n_bb - 1];
    for (int32_t i = 0; i < term->n_bwd_entry; i++) {
        const BBattrT *p = minfo->bb_table[term->fwd_entry[i]];
        assert(p->n_fwd_entry == 1);
        assert(p->fwd_entry[0] == term->bb_id);
        (void)p;
        if (term->fwd_entry[i] == bb) {
            memmove(&term->fwd_entry[i], &term->fwd_entry[i + 1], sizeof(BBidxT) * (size_t)(term->n_bwd_entry - 1 - i));
            term->n_bwd_entry--;
            return;
        }
    }
}

} // namespace

void genQ_copy_and_link_new_handler(MinfoT *minfo, BBattrT *handler_bb, BBattrT *new_bb)
{
    CattrT *t = new_table(minfo, 2);
    catbl_ncopy_with_allocation(t, new_bb->ca_table, 1, minfo);
    handler_bb->ca_table = t;
    handler_bb->n_code = 2;
    handler_bb->ca_table_size = 2;
    minfo->n_code += 2;
    ChangeNOP(minfo, new_bb->bb_id, 0);
    CattrT jump = blank_instruction(minfo);
    jump->bc_pos = t[0]->bc_pos;
    make_jump(jump, new_bb->bb_id);
    t[1] = jump;
}

void genQ_link_and_release_locks(MinfoT *minfo, BBattrT *athrow_bb, CattrT *athrow_slot, BBattrT *new_bb,
                                 BBattrT *rel_bb, int n_syncenter, const dominance *syncenter_array)
{
    (void)athrow_bb;
    CattrT *t = new_table(minfo, (uint32_t)n_syncenter + 1);
    rel_bb->ca_table = t;
    rel_bb->n_code = (uint32_t)n_syncenter + 1;
    rel_bb->ca_table_size = rel_bb->n_code;
    minfo->n_code += (uint32_t)n_syncenter + 1;
    for (int i = 0; i < n_syncenter; i++) {
        CattrT enter = minfo->bb_table[syncenter_array[i].bbidx]->ca_table[syncenter_array[i].caidx];
        assert(Get_OPC(enter) == OPC_SYNCENTER);
        catbl_ncopy_with_allocation(&t[i], &enter, 1, minfo);
        CattrT x = t[i];
        const unsigned kind = Get_OTHERS_OP(x);
        assert(kind <= 0x0f);
        x->attr = (x->attr & ~0xFFu) | OPC_SYNCEXIT;
        QUAD(x).source.s.first = operand(MC_LOCAL, TP_LONG, GET_DEST(enter));
        QUAD(x).destination = no_operand();
        if (kind == 1) {
            QUAD(x).source.s.second = no_operand();
            QUAD(x).tag_opc = (uint16_t)((QUAD(x).tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND);
        } else {
            assert(kind == 2);
            QUAD(x).source.s.second = operand(MC_IdxLITERAL, TP_SADDRESS, DU_DATA_NONE);
            QUAD(x).imm.imm32 = (uint32_t)enter->e.ext_attr;
            QUAD(x).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
            QUAD(x).tag_opc = (uint16_t)((QUAD(x).tag_opc & ~TAG_OPC_SHAPE) | UD_DOUBLEOPRND);
        }
        // a monitor exit can throw
        QUAD(x).tag_opc = (uint16_t)(QUAD(x).tag_opc & ~TAG_OPC_EXCEPTION_FREE);
    }
    CattrT jump = blank_instruction(minfo);
    jump->bc_pos = (*athrow_slot)->bc_pos;
    make_jump(jump, new_bb->bb_id);
    t[n_syncenter] = jump;
    make_jump(*athrow_slot, rel_bb->bb_id);
}

int TransformATHROW2GOTO(MinfoT *minfo, GLOBAL_INFO *ginfo, BBattrT *BB, CattrT *cattr, ClassClass *clazz)
{
    if (minfo->exception_handler_table == nullptr || minfo->n_exception_handler_entry <= 0)
        return 1;
    const int32_t entry = testCatcher(lumora_EE(), BB->try_region_no, minfo->exception_handler_table, 0, clazz, nullptr,
                                      nullptr);
    if (entry < 0 || entry >= minfo->exception_handler_table_size)
        return 1;
    const int handler_idx = minfo->exception_handler_table[entry].handler_pc;
    if (handler_idx <= 0 || handler_idx >= minfo->n_bb - 1)
        return 1;
    BBattrT *handler = minfo->bb_table[handler_idx];
    if (handler == BB || handler->n_code == 0 || Get_OPC(handler->ca_table[0]) != OPC_OBJECTLINK ||
        Get_REMOVED(handler->ca_table[0]))
        return 1;
    // the jump neither leaves nor enters a loop level other than through its ordinary edges
    if (innermost_level(minfo, BB) != innermost_level(minfo, handler))
        return 1;

    // the monitors to release on the way: those entered inside the handler's protected code
    // and still held at the throw
    SYNC_GLOBAL_INFO *sync = ginfo->athrow2goto.sync_ginfo;
    MEM_CTR_ID_T pool = nullptr;
    dominance *held = nullptr;
    int release = 0;
    const int throw_idx = (int)(cattr - BB->ca_table);
    if (sync != nullptr && sync->n_syncenter > 0) {
        const size_t n_table = get_n_sync_table(sync) + (size_t)sync->n_syncenter;
        pool = jit_wmem_init(4 * n_table * sizeof(dominance), FALSE);
        held = pool != nullptr ? static_cast<dominance *>(jit_wmem_alloc(FALSE, pool, sizeof(dominance) * n_table)) : nullptr;
        if (held == nullptr) {
            if (pool != nullptr)
                jit_wmem_free(pool);
            return 1;
        }
        assert(BB->bb_id < (2 << 16) && throw_idx < (2 << 16));
        const int unexited = search_for_unexited_syncenter(minfo, sync, (uint16_t)throw_idx, (uint16_t)BB->bb_id, held);
        const int at_handler = monitors_at_handler(minfo, handler);
        int n = 0;
        bool exits_known = true;
        for (int i = 0; i < unexited; i++) {
            if (!handler_covers(minfo, minfo->bb_table[held[i].bbidx]->try_region_no, handler_idx))
                continue;
            CattrT enter = minfo->bb_table[held[i].bbidx]->ca_table[held[i].caidx];
            const unsigned kind = Get_OTHERS_OP(enter);
            if (Get_OPC(enter) != OPC_SYNCENTER || (kind != 1 && kind != 2))
                exits_known = false;
            held[n++] = held[i];
        }
        // both views of the monitors held at the handler must agree
        if (!exits_known || at_handler > unexited || n != unexited - at_handler) {
            jit_wmem_free(pool);
            return 1;
        }
        release = n;
    }

    const int T = GET_SRC1(*cattr);
    const data_unit *link_dest = dest_cattr(handler->ca_table[0]);
    const bool uses_object = Get_memclass_dunit(link_dest) != MC_NOT_USE;
    const int L = uses_object ? data_dunit(link_dest) : 0;

    BBattrT *rel = nullptr;
    if (release > 0)
        rel = create_new_1bb(minfo, BB);
    BBattrT *E = release > 0 && rel == nullptr ? nullptr : create_new_1bb(minfo, handler);
    if (E == nullptr) {
        if (pool != nullptr)
            jit_wmem_free(pool);
        return 1;
    }
    E->n_code = handler->n_code;
    E->ca_table = handler->ca_table;
    E->ca_table_size = handler->ca_table_size;
    // the handler's code moved to E: so did its calls
    E->attr |= handler->attr & BBATTR_HAS_INVOCATIONS;
    E->n_invoke = handler->n_invoke;
    E->invocation_info = handler->invocation_info;
    E->chapatch_info = handler->chapatch_info;
    handler->n_invoke = 0;
    handler->invocation_info = nullptr;
    handler->chapatch_info = nullptr;
    handler->attr &= ~BBATTR_HAS_INVOCATIONS;
    if (sync != nullptr && sync->lock_root != nullptr && E->bb_id < ginfo->athrow2goto.n_bb_sync) {
        sync->lock_root[E->bb_id] = sync->lock_root[handler_idx];
        sync->unlock_root[E->bb_id] = sync->unlock_root[handler_idx];
    }
    genQ_copy_and_link_new_handler(minfo, handler, E);

    // the slot of the throw may move when the block's table is replaced below
    if (release > 0)
        genQ_link_and_release_locks(minfo, BB, cattr, E, rel, release, held);

    unlink_from_terminal(minfo, release > 0 ? rel->bb_id : BB->bb_id);
    BB->attr |= BBATTR_PRIOR_JUMP_PATH;
    BBattrT *jumper = BB;
    if (release > 0) {
        // the release block's one predecessor is BB, already counted when it was made
        BB->fwd_entry[0] = rel->bb_id;
        rel->attr |= BBATTR_PRIOR_JUMP_PATH;
        rel->fwd_entry[0] = E->bb_id;
        jumper = rel;
    } else {
        BB->fwd_entry[0] = E->bb_id;
    }
    E->n_bwd_entry++;
    if (E->try_region_no != jumper->try_region_no)
        E->attr |= BBATTR_SET_TRY_REGION_NO;

    CattrT jump_rec;
    if (uses_object && L != T) {
        const uint32_t n = BB->n_code;
        CattrT *t = new_table(minfo, n + 1);
        catbl_ncopy_with_allocation(t, BB->ca_table, n, minfo);
        BB->ca_table = t;
        BB->n_code = n + 1;
        BB->ca_table_size = n + 1;
        minfo->n_code += 1;
        CattrT mv = t[n - 1];
        const uint16_t bc_pos = mv->bc_pos;
        clear_to_blank(mv);
        mv->bc_pos = bc_pos;
        mv->attr = OPC_AMOVE;
        QUAD(mv).destination = operand(MC_LOCAL, TP_OBJECT, (unsigned)L);
        QUAD(mv).source.s.first = operand(MC_LOCAL, TP_OBJECT, (unsigned)T);
        QUAD(mv).source.s.second = no_operand();
        QUAD(mv).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
        jump_rec = blank_instruction(minfo);
        jump_rec->bc_pos = bc_pos;
        t[n] = jump_rec;
    } else {
        jump_rec = BB->ca_table[BB->n_code - 1];
        if (!uses_object && jit_Edo_compile)
            eliminate_stack_trace(minfo, BB, (int)BB->n_code - 1, T);
    }
    assert(jump_rec == BB->ca_table[BB->n_code - 1]);
    make_jump(jump_rec, jumper == BB ? E->bb_id : rel->bb_id);

    ginfo->comm_info->dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
    if (pool != nullptr)
        jit_wmem_free(pool);
    return 0;
}

} // namespace qclassflow
