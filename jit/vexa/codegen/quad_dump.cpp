// Readable line of one instruction in quadruple form (the IR dump lists a block's instructions
// with it once the method is in quadruple form):
//   <OPCODE>[.<kind>][/<idx1>] <destination> <- <sources>  ef=<exception-free bits> [t2=..] [imm=..]
// with operands written as <type><class>: I5 a local, I#7 a literal, I#imm a literal held in
// the immediate, I@k/w an argument (ordinal k, word w), I:ret the result; {c=..!} a colour
// (! dedicated). With the quadruple analyses' results an operand also shows {u} (u2 for the second
// word) where the local is not live after it, {cd} where every path reaches a call before its
// next reference, {n=..} the distance to its next reference (when computed); a quad shows
// occ=.. (registers claimed by pinned locals) and, at a call, keep={..} (locals for callee-saved
// registers across it, when computed).
#include <cinttypes>
#include <cstdio>

#include "jit_bytecode.h"
#include "jit_livevar.h"
#include "jit_quad.h"

namespace {

const char *const opcode_names[N_OPC_QUADRUPLE] = {
    "OTHER", "ILOAD", "ICONST", "ISTORE", "IOP2", "IOP1", "IALOAD", "IASTORE", "ICMP1", "ICMP2",
    "LLOAD", "LCONST", "LSTORE", "LOP2", "LSHIFT", "LOP1", "LALOAD", "LASTORE", "LCMP", "FLOAD",
    "FCONST", "FSTORE", "FOP2", "FOP1", "FALOAD", "FASTORE", "FCMP", "DLOAD", "DCONST", "DSTORE",
    "DOP2", "DOP1", "DALOAD", "DASTORE", "DCMP", "ALOAD", "ACONST", "ASTORE", "ACMP1", "ACMP2",
    "AALOAD", "AASTORE", "IINC", "IRETURN", "LRETURN", "FRETURN", "DRETURN", "ARETURN", "SWITCH", "NEW",
    "CHECKCAST", "INSTANCEOF", "MONITOR", "IINVOKE", "LINVOKE", "FINVOKE", "DINVOKE", "AINVOKE", "VINVOKE",
    "ANYINVOKE", "IGETFIELD", "LGETFIELD", "FGETFIELD", "DGETFIELD", "AGETFIELD", "IPUTFIELD", "LPUTFIELD",
    "FPUTFIELD", "DPUTFIELD", "APUTFIELD", "IGETSTATIC", "LGETSTATIC", "FGETSTATIC", "DGETSTATIC",
    "AGETSTATIC", "IPUTSTATIC", "LPUTSTATIC", "FPUTSTATIC", "DPUTSTATIC", "APUTSTATIC", "NEWARRAY",
    "ANEWARRAY", "MULTIANEWARRAY", "ARRAYLENGTH", "I2L", "I2F", "I2D", "L2I", "L2F", "L2D", "F2I", "F2L",
    "F2D", "D2I", "D2L", "D2F", "POP", "POP2", "DUP", "DUP2", "DUP_X1", "DUP2_X1", "DUP_X2", "DUP2_X2",
    "SWAP", "SCONST", "ATHROW", "JSR", "POPN", "GOTO", nullptr, "ELOAD", "ESTORE", "EALOAD", "EASTORE",
    "XSTORE", "LDCTABLE", "SYNCLINK", "EADDR_STRIDE", nullptr, nullptr, nullptr, "IARGCOPY", "FARGCOPY",
    "LARGCOPY", "DARGCOPY", "IPARAM", "FPARAM", "LPARAM", "DPARAM", "APARAM", "EGETFIELD", "IOP2_BRANCH", "EMOVE",
    "IMOVE", "FMOVE", "LMOVE", "DMOVE", "AARGCOPY", "NULLCHECK", "SIZELOAD", "SIZECHECK", "SIZECHECK_RANGE",
    "ELEMCLASSLOAD", "OBJECTLINK", "AASTORE_INSTANCEOF", "FCMP_BRANCH", "DCMP_BRANCH", "LCMP_BRANCH",
    "MEMOP_FIELD", "MEMOP_STATIC", "MEMOP_ARRAY", nullptr, "MEMCOPY", "CSTORE", "CHA_PATCH", "EADDR", "LOAD_METHODBLOCK",
    "LOAD_METHODTABLE", "EPUTFIELD", nullptr, nullptr, nullptr, nullptr, nullptr, "METHODBLOCKCHECK",
    "MTADDRESSCHECK", "AMOVE", "SYNCENTER", "SYNCEXIT", "SADDR_OFFSET", nullptr, "CLSINIT", "ICMOVE_A",
    "ICMOVE_L", "ICMOVE_F", "ICMOVE_D", "ACMOVE_A", "ICMOVE_S", "ACMOVE_I", "ICMOVE_I", "LCMOVE_I",
    "FCMOVE_I", "DCMOVE_I", "CLASSFIELDLOAD", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "IDIVREM", "IDIVREM_QUOTIENT",
    "IDIVREM_REMAINDER", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "JVMPI_HOOK", "LAST_INDEX",
};
static_assert(sizeof opcode_names / sizeof opcode_names[0] == N_OPC_QUADRUPLE);

const char type_letters[] = "NIALDFESX";

void print_operand(FILE *fp, const data_unit *du, unsigned results)
{
    unsigned mc = Get_memclass_dunit(du), type = Get_type_dunit(du);
    char t = type < sizeof type_letters - 1 ? type_letters[type] : '?';
    switch (mc) {
    case MC_NOT_USE: fputc('-', fp); return;
    case MC_LOCAL: fprintf(fp, "%c%u", t, du->unit.d.data); break;
    case MC_ARGUMENT: fprintf(fp, "%c@%u/%u", t, du->unit.d.data_pair.first, du->unit.d.data_pair.second); break;
    case MC_POS_LITERAL: fprintf(fp, "%c#%u", t, du->unit.d.data); break;
    case MC_NEG_LITERAL: fprintf(fp, "%c#-%u", t, du->unit.d.data); break;
    case MC_IdxLITERAL: fprintf(fp, "%c#imm", t); break;
    case MC_IdxLITERAL_NEW: fprintf(fp, "%c#imm*", t); break;
    case MC_RETURN: fprintf(fp, "%c:ret", t); break;
    default: fprintf(fp, "%c?%u:%u", t, mc, du->unit.d.data); break;
    }
    if (du->color != 0 || (du->unit.tag & DU_TAG_DEDICATED))
        fprintf(fp, "{c=%02x%s}", du->color, (du->unit.tag & DU_TAG_DEDICATED) ? "!" : "");
    if (mc != MC_LOCAL || !(results & DUMP_LIVE))
        return;
    if (du->unit.tag & DU_TAG_NOT_LIVE_AFTER)
        fprintf(fp, "{u}");
    if (du->unit.tag & DU_TAG_NOT_LIVE_AFTER2)
        fprintf(fp, "{u2}");
    if (du->unit.tag & DU_TAG_CALL_DOMINATED)
        fprintf(fp, "{cd}");
    if ((results & DUMP_NEXT_USE) && du->meantime != 0)
        fprintf(fp, "{n=%d}", du->meantime);
}

} // namespace

void jit_dump_quadruple(FILE *fp, CattrT ca, unsigned results)
{
    const Quadruple &q = QUAD(ca);
    if (q.tag_opc & TAG_OPC_REMOVED) {
        fprintf(fp, "removed\n");
        return;
    }
    unsigned opc = Get_OPC(ca);
    const char *name = opc < N_OPC_QUADRUPLE ? opcode_names[opc] : nullptr;
    if (name != nullptr)
        fprintf(fp, "%s", name);
    else
        fprintf(fp, "OPC%u", opc);
    if ((ca->attr >> 16) & 0xFu)
        fprintf(fp, ".%u", (ca->attr >> 16) & 0xFu);
    if (ca->u.h.idx1 != 0 || ca->u.h.idx2 != 0)
        fprintf(fp, "/%u", ca->u.h.idx1);
    if (opc == OPC_IOP2_BRANCH)
        fprintf(fp, " if%u", ca->u.h.idx2);   // the branch condition
    if (opc == OPC_SIZECHECK_RANGE) {   // the offsets checked: index + lowest .. index + highest
        const int lo = (int8_t)(ca->e.ext_attr & 0xFFu), hi = (int8_t)((ca->e.ext_attr >> 8) & 0xFFu);
        fprintf(fp, " +[%d..%d]", lo, hi);
        if (ca->e.ext_attr & SIZECHECK_ORDER)   // the offset whose access comes first
            fprintf(fp, " first %d", (ca->e.ext_attr & SIZECHECK_LOWER_FIRST) ? lo : hi);
    }
    fputc(' ', fp);
    print_operand(fp, &q.destination, results);
    fprintf(fp, " <-");
    switch (q.tag_opc & TAG_OPC_SHAPE) {
    case UD_SINGLEOPRND:
        fputc(' ', fp);
        print_operand(fp, &q.source.s.first, results);
        break;
    case UD_DOUBLEOPRND:
        fputc(' ', fp);
        print_operand(fp, &q.source.s.first, results);
        fprintf(fp, ", ");
        print_operand(fp, &q.source.s.second, results);
        break;
    case UD_MULTIPLEOPRND:
        fprintf(fp, " [");
        for (const oprnd_list *p = q.source.op_list; p != nullptr; p = p->next) {
            print_operand(fp, &p->source, results);
            if (p->next != nullptr)
                fprintf(fp, ", ");
        }
        fputc(']', fp);
        break;
    default:
        break;
    }
    fprintf(fp, "  ef=%X", (q.tag_opc >> 12) & 0xFu);
    if (q.tag_opc2 != 0)
        fprintf(fp, " t2=%04X", q.tag_opc2);
    if (q.tag_opc2 & TAG_OPC2_IMM_OPERAND)
        fprintf(fp, " imm=%08" PRIX32, q.imm.imm32);
    if ((results & DUMP_LIVE) && q.int_occupied_color != 0)
        fprintf(fp, " occ=%02x", q.int_occupied_color);
    CattrT call = ca;
    if ((results & DUMP_NEXT_USE) && NeedCall(&call) && ca->nvinfo != nullptr) {
        fprintf(fp, " keep={");
        for (int k = 0; k < ca->nvinfo->n_int_nonvolatiles; k++)
            fprintf(fp, k == 0 ? "%u" : " %u", ca->nvinfo->int_nonvolatiles[k]);
        fputc('}', fp);
    }
    fputc('\n', fp);
}
