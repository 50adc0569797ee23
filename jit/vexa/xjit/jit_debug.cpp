// The serviceability block, where outside dump tools find the committed-code registry and
// the interpreter's instruction range, and the consistency checks of the per-method IR.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "committed_code.h"
#include "jit_compile.h"
#include "jit_loop.h"
#include "jit_quad.h"

jit_ras_t jitRas;

void jit_ras_init(VARDEN_JITInterface *vv)
{
    memset(&jitRas, 0, sizeof jitRas);
    memcpy(jitRas.eyecatcher, "JITRAS", 6);
    jitRas.bitpattern1 = (int32_t)0xAA55AA55;
    jitRas.bitpattern2 = (int32_t)0xAA55AA55;
    jitRas.length = (int32_t)sizeof(jit_ras_t);
    jitRas.version = 0x10000;
    jitRas.avl_tree_root = get_avl_tree_root_addr();
    jitRas.invokerFromMmi_callpoint = nullptr;
    jitRas.lumora_mmipIARLow = &lumora_mmipIARLow;
    jitRas.lumora_mmipIARHigh = &lumora_mmipIARHigh;
    jitRas.compilation_GLUE_start = nullptr;
    jitRas.compilation_GLUE_end = nullptr;
    if (vv != nullptr)
        vv->jitRas = &jitRas;
}

// ---------------------------------------------------------------------------------------
// IR consistency checks. They report nothing while the IR is sound; a broken invariant stops
// the compiler with an assertion (the instruction-count and loop pre-entry checks print a line
// on the standard error stream first).

namespace {

// A broken invariant: the check's text on the standard error stream, then the process stops.
[[noreturn]] void jit_verify_failed(const char *text, const char *file, int line)
{
    fprintf(stderr, "%s:%d: assertion \"%s\" failed\n", file, line, text);
    abort();
}

#define JIT_VERIFY(cond, text) ((cond) ? (void)0 : jit_verify_failed(text, __FILE__, __LINE__))

const char *class_name_of(MinfoT *minfo)
{
    MethodBlock *mb = minfo->mb;
    return mb != nullptr && mb->member.clazz != nullptr ? mb->member.clazz->name : "?";
}

const char *method_name_of(MinfoT *minfo)
{
    return minfo->mb != nullptr ? minfo->mb->member.name : "?";
}

bool in_range(int32_t b, int32_t low, int32_t high) { return low <= b && b <= high; }

void check_ncode(MinfoT *minfo)
{
    int32_t n_code = 0;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (bb != nullptr && !Is_unreach_bbattr(bb))
            n_code += (int32_t)bb->n_code;
    }
    if (n_code != minfo->n_code) {
        fprintf(stderr, "%s/%s: ncode=%d, ncode_minfo(minfo)=%d\n", class_name_of(minfo), method_name_of(minfo),
                n_code, minfo->n_code);
        JIT_VERIFY(false, "n_code == ncode_minfo(minfo)");
    }
}

bool is_two_word(const data_unit *du) { return opc_table_type[Get_type_dunit(du)].two_word != 0; }

// The opcodes of the roles below, named here rather than read from the property table, which
// the checks may run before.
bool is_argument_copy(uint32_t opc) { return (opc >= OPC_IARGCOPY && opc <= OPC_DARGCOPY) || opc == OPC_AARGCOPY; }
bool is_receipt(uint32_t opc) { return opc >= OPC_IPARAM && opc <= OPC_APARAM; }
bool is_invocation(uint32_t opc) { return opc >= OPC_IINVOKE && opc <= OPC_ANYINVOKE; }
bool is_element_access(uint32_t opc)
{
    switch (opc) {
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD: case OPC_EALOAD:
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE: case OPC_AASTORE: case OPC_EASTORE:
        return true;
    default:
        return false;
    }
}

// The absorbed-operation mark is made only by the delayed index update: on an int add or
// subtract of a constant and on the element access whose index it is. The code generator folds
// nothing else, so a long, float or double operation must never carry it.
void check_absorbed_mark(CattrT ca)
{
    if (Get_REMOVED(ca) || !(QUAD(ca).tag_opc2 & TAG_OPC2_ABSORBED))
        return;
    uint32_t opc = Get_OPC(ca);
    JIT_VERIFY(opc == OPC_IOP2 || is_element_access(opc),
               "the absorbed mark stands only on an int operation or an element access");
}

// Argument words are the only operands besides locals and constants, and they have three roles
// only: the target of an argument copy, the source of a receipt into a local, and an entry of an
// invocation's operand list. The code generator's emitters of every other quadruple take locals
// and constants, so an optimizer that moved an argument word anywhere else is caught here.
void check_argument_words(CattrT ca)
{
    if (Get_REMOVED(ca))
        return;
    uint32_t opc = Get_OPC(ca);
    if (Get_memclass_dunit(dest_cattr(ca)) == MC_ARGUMENT)
        JIT_VERIFY(is_argument_copy(opc), "an argument word is written only by an argument copy");
    if (Get_UD_MULTIPLEOPRND(ca)) {
        for (oprnd_list *p = oplist_cattr(ca); p != nullptr; p = p->next)
            if (Get_memclass_dunit(&p->source) == MC_ARGUMENT)
                JIT_VERIFY(is_invocation(opc), "an argument word is listed only by an invocation");
        return;
    }
    if (Get_UD_NOOPRND(ca))
        return;
    JIT_VERIFY(Get_memclass_dunit(src1_cattr(ca)) != MC_ARGUMENT || is_receipt(opc),
               "an argument word is read only by a receipt into a local");
    if (Get_UD_DOUBLEOPRND(ca))
        JIT_VERIFY(Get_memclass_dunit(src2_cattr(ca)) != MC_ARGUMENT,
                   "an argument word is read only by a receipt into a local");
}

} // namespace

void jit_verify_jmp_table(MinfoT *minfo) { (void)minfo; }
void jit_verify_codeattr(MinfoT *minfo, struct bbattribute *bb) { (void)minfo; (void)bb; }
void jit_verify_bbattr_within_invalid_loop(MinfoT *minfo, struct bbattribute *bb) { (void)minfo; (void)bb; }

void jit_verify_methodinfo(MinfoT *minfo)
{
    JIT_VERIFY(minfo != nullptr, "mbinfo != (MinfoT *) NULL");
    JIT_VERIFY(minfo->wsid != nullptr, "mbinfo->wsid != INVALID_WSID");
    JIT_VERIFY(minfo->n_code > 0, "mbinfo->n_code > 0");
    jit_verify_jmp_table(minfo);
    jit_verify_bb_table(minfo);
}

void jit_verify_bb_table(MinfoT *minfo)
{
    JIT_VERIFY(minfo->n_bb >= 3, "mbinfo->n_bb >= 3");
    JIT_VERIFY(minfo->bb_table != nullptr, "mbinfo->bb_table != NULL");
    jit_verify_bb_head(minfo);
    for (int32_t i = 0; i < minfo->n_dfs_list; i++) {
        int32_t b = minfo->dfs_list[i];
        if (b == 0 || b == minfo->n_bb - 1)
            continue;
        BBattrT *bb = minfo->bb_table[b];
        JIT_VERIFY(bb != nullptr, "bbp != NULL");
        if (Is_unreach_bbattr(bb))
            continue;
        if (bb->attr & BBATTR_WITHIN_LOOP)
            jit_verify_bbattr_within_loop(minfo, bb);
        jit_verify_codeattr(minfo, bb);
    }
    jit_verify_bb_tail(minfo);
}

void jit_verify_bb_head(MinfoT *minfo)
{
    BBattrT *bb = minfo->bb_table[0];
    int32_t last = minfo->n_bb - 1;
    JIT_VERIFY(bb != nullptr, "bbp != NULL");
    JIT_VERIFY((bb->attr & ~BBATTR_SET_TRY_REGION_NO) == 0, "(bbp->attr & ~BBATTR_SET_TRY_REGION_NO) == 0");
    JIT_VERIFY(bb->bb_id == 0, "bbp->bb_id == 0");
    JIT_VERIFY(bb->n_bwd_entry == 0, "bbp->n_bwd_entry == 0");
    JIT_VERIFY(bb->n_fwd_entry >= 1, "bbp->n_fwd_entry >= 1");
    JIT_VERIFY(minfo->n_jsr_entry >= 0, "mbinfo->n_jsr_entry >= 0");
    bool transfer = (minfo->method_attrib & MATTR_TRANSFER_POINT) != 0;
    int32_t expected = 1 + minfo->n_exception_handler_entry + minfo->n_jsr_entry + (transfer ? 1 : 0);
    JIT_VERIFY(bb->n_fwd_entry == expected, "bbp->n_fwd_entry == 1 + n_exception_handler_entry + n_jsr_entry (+ transfer point)");
    JIT_VERIFY(bb->fwd_entry != nullptr, "bbp->fwd_entry != NULL");
    int32_t k = 1;
    for (int32_t i = 0; i < minfo->n_exception_handler_entry; i++, k++)
        JIT_VERIFY(0 < bb->fwd_entry[k] && bb->fwd_entry[k] < last, "0 < handler entry && handler entry < n_bb - 1");
    for (int32_t i = 0; i < minfo->n_jsr_entry; i++, k++)
        JIT_VERIFY(0 < -bb->fwd_entry[k] && -bb->fwd_entry[k] < last, "0 < -jsr entry && -jsr entry < n_bb - 1");
    if (transfer)
        JIT_VERIFY(0 < bb->fwd_entry[k] && bb->fwd_entry[k] < last, "transfer-point entry block");
    JIT_VERIFY(bb->n_code == 0, "bbp->n_code == 0");
}

void jit_verify_bb_tail(MinfoT *minfo)
{
    int32_t last = minfo->n_bb - 1;
    BBattrT *tail = minfo->bb_table[last];
    JIT_VERIFY(tail != nullptr, "bbp != NULL");
    JIT_VERIFY((tail->attr & ~BBATTR_SET_TRY_REGION_NO) == 0, "(bbp->attr & ~BBATTR_SET_TRY_REGION_NO) == 0");
    JIT_VERIFY(tail->bb_id == last, "bbp->bb_id == n_bb - 1");
    JIT_VERIFY(tail->n_fwd_entry == 0, "bbp->n_fwd_entry == 0");
    JIT_VERIFY(tail->n_bwd_entry >= 0, "bbp->n_bwd_entry >= 0");
    JIT_VERIFY(tail->n_code == 0, "bbp->n_code == 0");

    // A block that calls a subroutine which never returns has no successor but is a terminal
    // link all the same (the pseudo terminal lists it): it is counted without an edge.
    auto ends_in_jsr_without_successor = [](BBattrT *bb) {
        return bb->n_fwd_entry == 0 && bb->n_code > 0 && Get_OPC(last_code_bbattr(bb)) == OPC_JSR;
    };
    int32_t n_terminal_links = 0;
    for (int32_t b = 1; b <= last - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        JIT_VERIFY(bb != nullptr, "bbp != NULL");
        if (Is_unreach_bbattr(bb)) {
            JIT_VERIFY(bb->n_fwd_entry >= 0, "bbp->n_fwd_entry >= 0");
            continue;
        }
        if (ends_in_jsr_without_successor(bb)) {
            n_terminal_links++;
            continue;
        }
        JIT_VERIFY(bb->n_fwd_entry > 0 && bb->fwd_entry != nullptr, "bbp->n_fwd_entry > 0");
        bool to_last = false;
        for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
            JIT_VERIFY(in_range(bb->fwd_entry[i], 1, last), "0 < fwd_entry && fwd_entry <= n_bb - 1");
            to_last = to_last || bb->fwd_entry[i] == last;
        }
        if (to_last)
            n_terminal_links++;
    }
    JIT_VERIFY(n_terminal_links == tail->n_bwd_entry, "n_terminal_link == bbp->n_bwd_entry");
    for (int32_t i = 0; i < tail->n_bwd_entry; i++) {
        int32_t p = tail->fwd_entry[i];
        JIT_VERIFY(in_range(p, 1, last - 1), "0 < pred && pred < n_bb - 1");
        BBattrT *bbp = minfo->bb_table[p];
        if (ends_in_jsr_without_successor(bbp))
            continue;
        JIT_VERIFY(bbp->fwd_entry != nullptr, "bbp->fwd_entry != NULL");
        int32_t fwd_idx = 0;
        while (fwd_idx < bbp->n_fwd_entry && bbp->fwd_entry[fwd_idx] != last)
            fwd_idx++;
        JIT_VERIFY(fwd_idx < bbp->n_fwd_entry, "fwd_idx < bbp->n_fwd_entry");
    }
}

void jit_verify_bbattr_within_loop(MinfoT *minfo, struct bbattribute *bb)
{
    JIT_VERIFY((bb->attr & BBATTR_WITHIN_LOOP), "Is_inloop_bbattr(bbp)");
    JIT_VERIFY(0 < minfo->n_loops && minfo->n_loops <= minfo->loop_table_size, "0 < n_loops && n_loops <= loop_table_size");
    JIT_VERIFY(0 <= bb->loop_id && bb->loop_id < minfo->n_loops, "0 <= loop_id && loop_id < n_loops");
    JIT_VERIFY(minfo->loop_table != nullptr, "loop_table != NULL");
    LinfoT *linfo = minfo->loop_table[bb->loop_id];
    JIT_VERIFY(linfo != nullptr, "linfo != NULL");
    if (!(bb->attr & BBATTR_WITHIN_INVALID_LOOP))
        JIT_VERIFY(0 <= bb->nest_level && bb->nest_level < linfo->nest_level, "0 <= nest_level && nest_level < linfo->nest_level");
    LattrT *outer = linfo->outer;
    JIT_VERIFY(outer != nullptr, "lattr != NULL");
    JIT_VERIFY(outer->bb_table_size > 0 && outer->n_bb > 0 && outer->bb_table != nullptr, "lattr->bb_table_size > 0 && lattr->n_bb > 0");
    int found = 0;
    for (int32_t i = 0; i < outer->n_bb; i++) {
        JIT_VERIFY(outer->bb_table[i] != nullptr, "lattr->bb_table[i] != NULL");
        if (outer->bb_table[i] == bb)
            found++;
    }
    bool is_good = found > 1;
    JIT_VERIFY(is_good == FALSE, "is_good == FALSE");
}

void jit_verify_ncode(MinfoT *minfo)
{
    check_ncode(minfo);
}

void jit_verify_lvar_access(MinfoT *minfo)
{
    int32_t nlocals = minfo->nlocals;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            int32_t index = ca->u.h.idx1;
            unsigned type = (ca->attr >> 16) & 0xFu;
            switch (Get_OPC(ca)) {
            case OPC_OTHER:
                if (type == OTHERS_OP_RET)
                    JIT_VERIFY(index < nlocals, "Get_RET_INDEX(cattr) < nlocals_interim(minfo)");
                break;
            case OPC_ILOAD: case OPC_FLOAD: case OPC_ALOAD:
                JIT_VERIFY(index < nlocals, "Get_XLOAD_INDEX(cattr) < nlocals_interim(minfo)");
                break;
            case OPC_ISTORE: case OPC_FSTORE: case OPC_ASTORE:
                JIT_VERIFY(index < nlocals, "Get_XSTORE_INDEX(cattr) < nlocals_interim(minfo)");
                break;
            case OPC_LLOAD: case OPC_DLOAD: case OPC_LSTORE: case OPC_DSTORE:
                JIT_VERIFY(index + 1 < nlocals, "Get_XLOAD_INDEX(cattr) + 1 < nlocals_interim(minfo)");
                break;
            case OPC_IINC:
                JIT_VERIFY(index < nlocals, "Get_IINC_INDEX(cattr) < nlocals_interim(minfo)");
                break;
            case OPC_ESTORE:
                JIT_VERIFY(ca->u.h.idx2 < nlocals, "Get_EXXXX_INDEX(cattr) < nlocals_interim(minfo)");
                break;
            case OPC_EALOAD: case OPC_EASTORE: case 196: case 197:
                JIT_VERIFY(index < nlocals, "Get_EAXXXX_INDEX(cattr) < nlocals_interim(minfo)");
                break;
            case OPC_XSTORE:
                if (type == T_DOUBLE || type == T_LONG)
                    JIT_VERIFY(index + 1 < nlocals, "Get_STLD_INDEX(cattr) + 1 < nlocals_interim(minfo)");
                else
                    JIT_VERIFY(index < nlocals, "Get_STLD_INDEX(cattr) < nlocals_interim(minfo)");
                break;
            default:
                break;
            }
        }
    }
}

void jit_verify_quadruple(MinfoT *minfo)
{
    if (!(minfo->method_attrib & MATTR_QUADRUPLE))
        return;
    int32_t nlocal = minfo->nlocals;
    int32_t maxnarg = minfo->max_nargments;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            // A removed quadruple keeps the operands it had; the passes that renumber locals
            // after its removal (renaming, shrinking) leave it alone, as does the code generator.
            if (Get_REMOVED(ca))
                continue;
            data_unit *d = dest_cattr(ca);
            if (Get_memclass_dunit(d) == MC_LOCAL) {
                JIT_VERIFY(GET_DEST(ca) < nlocal, "GET_DEST(cattr) < nlocal");
                if (is_two_word(d))
                    JIT_VERIFY(0 <= GET_DEST(ca) + 1 && GET_DEST(ca) + 1 < nlocal, "0 <= GET_DEST(cattr)+1 && GET_DEST(cattr)+1 < nlocal");
            } else if (Get_memclass_dunit(d) == MC_ARGUMENT) {
                JIT_VERIFY(Get_Unified_Arg_Num(d) < maxnarg, "Get_Unified_Arg_Num(dest_cattr(cattr)) < maxnarg");
            }
            check_argument_words(ca);
            check_absorbed_mark(ca);
            if (Get_UD_MULTIPLEOPRND(ca)) {
                for (oprnd_list *p = oplist_cattr(ca); p != nullptr; p = p->next) {
                    data_unit *dunit = &p->source;
                    if (Get_memclass_dunit(dunit) != MC_LOCAL)
                        continue;
                    JIT_VERIFY(data_dunit(dunit) < nlocal, "data_dunit(dunit) < nlocal");
                    if (is_two_word(dunit))
                        JIT_VERIFY(data_dunit(dunit) + 1 < nlocal, "data_dunit(dunit)+1 < nlocal");
                }
            } else {
                data_unit *s1 = src1_cattr(ca), *s2 = src2_cattr(ca);
                if (Get_memclass_dunit(s1) == MC_LOCAL) {
                    JIT_VERIFY(GET_SRC1(ca) < nlocal, "GET_SRC1(cattr) < nlocal");
                    if (is_two_word(s1))
                        JIT_VERIFY(0 <= GET_SRC1(ca) + 1 && GET_SRC1(ca) + 1 < nlocal, "0 <= GET_SRC1(cattr)+1 && GET_SRC1(cattr)+1 < nlocal");
                }
                if (Get_memclass_dunit(s2) == MC_LOCAL) {
                    JIT_VERIFY(GET_SRC2(ca) < nlocal, "GET_SRC2(cattr) < nlocal");
                    if (is_two_word(s2))
                        JIT_VERIFY(0 <= GET_SRC2(ca) + 1 && GET_SRC2(ca) + 1 < nlocal, "0 <= GET_SRC2(cattr)+1 && GET_SRC2(cattr)+1 < nlocal");
                }
            }
        }
    }
    check_ncode(minfo);
}

// The code generator takes a call's argument copies from the run of copies right in front of
// the call (removed quadruples aside): a copy that another quadruple separates from its call
// would be given up on there. Quadruple generation makes such runs; every later pass keeps them.
void jit_verify_argument_runs(MinfoT *minfo)
{
    if (!(minfo->method_attrib & MATTR_QUADRUPLE))
        return;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        bool in_run = false;
        for (uint32_t i = bb->n_code; i-- > 0;) {
            CattrT ca = bb->ca_table[i];
            if (Get_REMOVED(ca))
                continue;
            uint32_t opc = Get_OPC(ca);
            if (!is_argument_copy(opc)) {
                in_run = is_invocation(opc);
                continue;
            }
            if (!in_run) {
                fprintf(stderr, "%s/%s: argument copy apart from its invocation in block %d, quadruple %u\n",
                        class_name_of(minfo), method_name_of(minfo), (int)b, i);
                JIT_VERIFY(in_run, "an argument copy stands in the run right in front of its invocation");
            }
        }
    }
}

void jit_verify_loop_pre_entry(MinfoT *minfo, FILE *fp)
{
    (void)fp;   // the line goes to the standard error stream
    for (int32_t b = minfo->n_bb - 2; b >= 1; b--) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        int32_t loop = (bb->attr & BBATTR_WITHIN_LOOP) ? bb->loop_id : -1;
        for (int32_t i = bb->n_fwd_entry - 1; i >= 0; i--) {
            BBattrT *s = minfo->bb_table[bb->fwd_entry[i]];
            if (!(s->attr & BBATTR_WITHIN_LOOP) || s->loop_id == loop)
                continue;
            if (!(s->attr & (BBATTR_ENTRY_CHECKED | BBATTR_LOOP_ENTRY_POINT)))
                continue;
            LinfoT *linfo = minfo->loop_table[s->loop_id];
            if (linfo->attr & LINFO_INVALID_LOOP)
                continue;
            int16_t nest_level = s->nest_level;
            JIT_VERIFY(0 <= nest_level && nest_level < linfo->nest_level, "0 <= nest_level && nest_level < linfo->nest_level");
            LattrT *lattr = linfo->inner != nullptr ? linfo->inner[nest_level] : nullptr;
            JIT_VERIFY(lattr != NULL, "lattr != NULL");
            bool exist_pre_entry = false;
            for (BBlistT *p = lattr->pre_entry; p != nullptr && !exist_pre_entry; p = p->next)
                exist_pre_entry = p->bbattr->bb_id == bb->bb_id;
            if (!exist_pre_entry) {
                fprintf(stderr, "Error in %s %s : loopid %d\n", class_name_of(minfo), method_name_of(minfo),
                        (int)s->loop_id);
                JIT_VERIFY(exist_pre_entry, "exist_pre_entry");
            }
        }
    }
}

// The checks that hold between the stages: the block table when the front end has built it,
// the instruction counts, local indices and loop table after the bytecode-level passes, the quadruple
// operands and the argument copies' runs from the quadruple optimizer on while the method is in
// quadruple form.
void jit_verify_after_stage(MinfoT *minfo, const jit_stage *stage)
{
    switch (stage->id) {
    case JIT_STAGE_FRONT_END:
        jit_verify_methodinfo(minfo);
        break;
    case JIT_STAGE_BYTECODE_OPT:
        jit_verify_ncode(minfo);
        jit_verify_lvar_access(minfo);
        jit_verify_loop_table(minfo, FALSE);
        break;
    case JIT_STAGE_STACK_REGALLOC:
    case JIT_STAGE_LOCAL_TABLES:
    case JIT_STAGE_STACK_LOWERING:
    case JIT_STAGE_STACKLESS_INVOKES:
        jit_verify_ncode(minfo);
        break;
    case JIT_STAGE_QUAD_OPT:
    case JIT_STAGE_EFFICIENCY:
    case JIT_STAGE_LOOP_TILE_SUMMARY:
    case JIT_STAGE_PATH_REORDERING:
    case JIT_STAGE_DFS_MAP:
    case JIT_STAGE_MONITOR_NESTING:
        jit_verify_quadruple(minfo);
        jit_verify_argument_runs(minfo);
        break;
    default:
        break;
    }
}
