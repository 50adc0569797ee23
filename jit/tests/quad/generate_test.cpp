// Quadruple generation over hand-built blocks of code attributes: each case builds one block the
// way the front end and the stack tables leave it and compares the dump of the generated
// quadruples with the expected text. Every successful case also passes the quadruple checks,
// which generation runs at its end in the debug build.
#include "quad_fixture.h"
#include "jit_qopt.h"
#include "jit_hist.h"

#include <functional>

namespace {

using quad_generate = QuadTest;

// nlocals 6, 4 integer and 2 floating-point stack registers: integer register k is variable
// 6 + k, floating-point register k is 10 + k; new locals for register arguments start at 12.
constexpr int NL = 6, MI = 4, MF = 2;

struct GenCase {
    const char *name;
    std::function<void(QuadMethod &, int b)> build;
    std::vector<std::string> expected;
};

uint32_t kind(unsigned opc, unsigned k) { return opc | (k << 16); }

CattrT with_u(CattrT ca, unsigned idx1, unsigned idx2 = 0)
{
    ca->u.h.idx1 = (uint16_t)idx1;
    ca->u.h.idx2 = (uint16_t)idx2;
    return ca;
}

CattrT with_imm(CattrT ca, uint32_t imm)
{
    ca->q.quadruple.imm.imm32 = imm;
    return ca;
}

// An operand that the lowering built (numbered from the first stack register).
void preset(data_unit *du, unsigned tag, unsigned data)
{
    du->unit.tag = (uint16_t)tag;
    du->unit.d.data = (uint16_t)data;
}

ClassClass integer_class, finalizing_class, plain_class;
stackmap map_static_args[6], map_receiver[2];

void init_classes()
{
    integer_class.name = const_cast<char *>("java/lang/Integer");
    integer_class.access = ACC_FINAL | ACC_PUBLIC;
    finalizing_class.name = const_cast<char *>("Finalizing");
    finalizing_class.attribute_flags = CCF_HAS_FINALIZER;
    plain_class.name = const_cast<char *>("Plain");
    // int, long, float, reference
    map_static_args[0].u.n = 5;
    map_static_args[1].type = LREG_INT_TYPE;
    map_static_args[2].type = LREG_LONG1_TYPE;
    map_static_args[3].type = LREG_LONG2_TYPE;
    map_static_args[4].type = LREG_FLOAT_TYPE;
    map_static_args[5].type = LREG_REF_TYPE | LREG_OBJ_TYPE;
    map_receiver[0].u.n = 1;
    map_receiver[1].type = LREG_REF_TYPE;
}

const std::vector<GenCase> &cases()
{
    static const std::vector<GenCase> table = {
        {"LoadThenStoreIsOneMove",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_ILOAD, -1, 0), 3);
             with_u(q.add(b, OPC_ISTORE, 0, -1), 4);
         },
         {"removed", "IMOVE/4 I4 <- I3  ef=F"}},
        {"LoadsAndStoresOfEachType",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_ALOAD, -1, 0), 1);
             with_u(q.add(b, OPC_LLOAD, 0, 2), 2);
             with_u(q.add(b, OPC_FLOAD, -1, -1, -1, 0), 4);
             with_u(q.add(b, OPC_DLOAD, -1, -1, 0, 0), 2);
             with_u(q.add(b, OPC_DSTORE, -1, -1, 0, -1), 4);
             with_u(q.add(b, OPC_FSTORE, -1, -1, 0, -1), 5);
             with_u(q.add(b, OPC_LSTORE, 2, 0), 0);
             with_u(q.add(b, OPC_ASTORE, 0, -1), 5);
             with_u(q.add(b, OPC_ELOAD, -1, 0), 0, 3);
             with_u(q.add(b, OPC_ESTORE, 0, -1), 0, 2);
         },
         {"AMOVE/1 A6 <- A1  ef=F", "LMOVE/2 L7 <- L2  ef=F", "FMOVE/4 F10 <- F4  ef=F",
          "removed", "DMOVE/4 D4 <- D2  ef=F", "FMOVE/5 F5 <- F10  ef=F",
          "LMOVE L0 <- L7  ef=F", "AMOVE/5 A5 <- A6  ef=F", "EMOVE/0 E6 <- E3  ef=F", "EMOVE/0 E2 <- E6  ef=F"}},
        {"IntLiterals",
         [](QuadMethod &q, int b) {
             with_imm(q.add(b, OPC_ICONST, -1, 0), 5);
             with_imm(q.add(b, OPC_ICONST, 0, 1), 70000);
             with_imm(q.add(b, OPC_ICONST, 1, 2), (uint32_t)-65535);
             with_imm(q.add(b, OPC_ICONST, 2, 3), (uint32_t)-65536);
         },
         {"IMOVE I6 <- I#5  ef=F", "IMOVE I7 <- I#imm  ef=F t2=0008 imm=00011170", "IMOVE I8 <- I#-65535  ef=F",
          "IMOVE I9 <- I#imm  ef=F t2=0008 imm=FFFF0000"}},
        {"SmallLongFloatAndDoubleConstants",
         [](QuadMethod &q, int b) {
             with_imm(q.add(b, OPC_LCONST, -1, 1), 0xFFFFFFFFu);   // lconst_1
             with_imm(q.add(b, OPC_LCONST, 1, 3), 0);              // lconst_0
             with_imm(q.add(b, OPC_FCONST, -1, -1, 0, 1), (uint32_t)-2);
             with_imm(q.add(b, OPC_DCONST, -1, -1, -1, 0), (uint32_t)-1);
         },
         {"LMOVE L6 <- I#1  ef=F", "LMOVE L8 <- I#0  ef=F", "FMOVE F11 <- F#2  ef=F", "DMOVE D10 <- D#1  ef=F"}},
        {"IncrementByANegativeConstant",
         [](QuadMethod &q, int b) { with_u(q.add(b, OPC_IINC, -1, -1), 5, (uint16_t)-3); },
         {"IOP2/1 I5 <- I5, I#-3  ef=F"}},
        {"NullAndStringConstants",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_ACONST, -1, 0);
             with_imm(q.add(b, OPC_SCONST, 0, 1), 0x1000);
         },
         {"AMOVE A6 <- A#0  ef=F", "SCONST A7 <- A#imm  ef=F t2=0008 imm=00001000"}},
        {"ArithmeticAndExceptionBits",
         [](QuadMethod &q, int b) {
             CattrT div = with_u(q.add(b, OPC_IOP2, 1, 0), OPB_DIV);
             div->q.quadruple.tag_opc = 0x4000;   // as earlier passes left it
             with_u(q.add(b, OPC_IOP2, 1, 0), OPB_ADD)->q.quadruple.tag_opc = 0;
             with_u(q.add(b, OPC_LOP2, 3, 1), OPB_REM)->q.quadruple.tag_opc = 0;
             q.add(b, OPC_LSHIFT, 2, 1);
             with_u(q.add(b, OPC_FOP2, -1, -1, 1, 0), OPB_MUL);
             with_u(q.add(b, OPC_DOP1, -1, -1, 0, 0), OPU_NEG);
             q.add(b, OPC_I2L, 0, 1);
             q.add(b, OPC_L2F, 1, -1, -1, 0);
             q.add(b, OPC_F2D, -1, -1, 0, 0);
             q.add(b, OPC_D2I, -1, 0, 0, -1);
         },
         {"IOP2/12 I6 <- I6, I7  ef=7", "IOP2/1 I6 <- I6, I7  ef=F", "LOP2/13 L6 <- L6, L8  ef=3",
          "LSHIFT L6 <- L6, I8  ef=F", "FOP2/3 F10 <- F10, F11  ef=F", "DOP1/22 D10 <- D10  ef=F",
          "I2L L6 <- I6  ef=F", "L2F F10 <- L6  ef=F", "F2D D10 <- F10  ef=F", "D2I I6 <- D10  ef=F"}},
        {"FloatCompareFusedWithItsBranch",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_FCMP, -1, 0, 1, -1), JMP_LT);
             CattrT br = with_u(q.add(b, OPC_ICMP1, 0, -1), JMP_GE);
             br->e.ext_attr = 5;
         },
         {"FCMP_BRANCH/7 - <- F10, F11  ef=F"}},
        {"CompareFollowedByAStoreKeepsItsResult",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_FCMP, -1, 0, 1, -1), JMP_LT);
             with_u(q.add(b, OPC_ISTORE, 0, -1), 2);
         },
         {"FCMP/4 I6 <- F10, F11  ef=F", "IMOVE/2 I2 <- I6  ef=F"}},
        {"LongCompareFused",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_LCMP, 3, 0);
             with_u(q.add(b, OPC_ICMP1, 0, -1), JMP_EQ)->e.ext_attr = 3;
         },
         {"LCMP_BRANCH/2 - <- L6, L8  ef=F"}},
        {"ComparesAndSwitch",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_ACMP2, 1, -1), JMP_NE);
             with_u(q.add(b, OPC_SWITCH, 0, -1), SWITCH_OP_LOOKUP);
         },
         {"ACMP2/3 - <- A6, A7  ef=F", "SWITCH/1 - <- I6  ef=F"}},
        {"FieldLoadFoldsItsObject",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_ALOAD, -1, 0);
             q.add(b, OPC_IGETFIELD, 0, 0);
             q.add(b, OPC_ALOAD, 0, 1);
             q.add(b, OPC_LGETFIELD, 1, 2);
             q.add(b, OPC_ALOAD, 2, 3)->u.h.idx1 = 2;
             q.add(b, OPC_AGETFIELD | CATTR_UNRESOLVED, 3, 3);
         },
         {"removed", "IGETFIELD I6 <- A0  ef=F", "AMOVE A7 <- A0  ef=F", "LGETFIELD L7 <- A7  ef=F", "removed",
          "AGETFIELD A9 <- A2  ef=0"}},
        {"FieldStores",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_IPUTFIELD, 1, -1);
             q.add(b, OPC_LPUTFIELD, 2, -1);
             q.add(b, OPC_DPUTFIELD | CATTR_UNRESOLVED, 0, -1, 0, -1);
             CattrT zero = q.add(b, OPC_FPUTFIELD, -1, -1);   // a field set to zero by the lowering
             zero->q.quadruple.tag_opc2 = TAG_OPC2_PRESET;
             preset(src1_cattr(zero), 0x21, 2);
             preset(src2_cattr(zero), 0x53, 0);
         },
         {"IPUTFIELD - <- A6, I7  ef=F", "LPUTFIELD - <- A6, L7  ef=F", "DPUTFIELD - <- A6, D10  ef=0",
          "FPUTFIELD - <- A8, F#0  ef=F t2=0080"}},
        {"Statics",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_LGETSTATIC, -1, 1);
             q.add(b, OPC_FPUTSTATIC | CATTR_UNRESOLVED, -1, -1, 0, -1);
         },
         {"LGETSTATIC L6 <-  ef=F", "FPUTSTATIC - <- F10  ef=0"}},
        {"Arrays",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_IALOAD, 1, 0), 1);
             q.add(b, OPC_DALOAD, 1, -1, -1, 0);
             with_u(q.add(b, OPC_AASTORE, 2, -1), 2);
             q.add(b, OPC_LASTORE, 3, -1);
             q.add(b, OPC_FASTORE, 1, -1, 0, -1);
             q.add(b, OPC_ALOAD, -1, 0)->u.h.idx1 = 1;
             q.add(b, OPC_ARRAYLENGTH, 0, 0);
         },
         {"IALOAD/1 I6 <- A6, I7  ef=F", "DALOAD D10 <- A6, I7  ef=F", "AASTORE/2 - <- [A6, I7, A8]  ef=F",
          "LASTORE - <- [A6, I7, L8]  ef=F", "FASTORE - <- [A6, I7, F10]  ef=F", "removed",
          "ARRAYLENGTH I6 <- A1  ef=F"}},
        {"ArrayInitialisationOfTheLowering",
         [](QuadMethod &q, int b) {
             CattrT st = q.add(b, OPC_IASTORE, -1, -1);
             st->q.quadruple.tag_opc2 = TAG_OPC2_PRESET;
             st->q.quadruple.source.op_list = nullptr;
             ASSERT_EQ(Set_OPRAND(0x21, 1, st, &q.m), JIT_SUCCESS_RETURN);
             ASSERT_EQ(Set_OPRAND(0x13, 4, st, &q.m), JIT_SUCCESS_RETURN);
             ASSERT_EQ(Set_OPRAND(0x13, 0, st, &q.m), JIT_SUCCESS_RETURN);
         },
         {"IASTORE - <- [A7, I#4, I#0]  ef=F t2=0080"}},
        {"ObjectsAndTypeChecks",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_NEW, -1, 0)->e.ext_attr = (uintptr_t)&finalizing_class;
             q.add(b, OPC_NEW, 0, 1)->e.ext_attr = (uintptr_t)&plain_class;
             q.add(b, OPC_NEW | CATTR_UNRESOLVED, 1, 2);
             with_imm(q.add(b, OPC_ICONST, 2, 3), 10);
             q.add(b, OPC_NEWARRAY, 3, 3)->q.quadruple.tag_opc2 = TAG_OPC2_PRECEDING_LENGTH;
             q.add(b, OPC_ANEWARRAY | CATTR_UNRESOLVED, 3, 3);
             CattrT cast = q.add(b, OPC_CHECKCAST | 0x1800000u, 3, 3);
             cast->q.quadruple.tag_opc = 0;
             q.add(b, OPC_INSTANCEOF | 0x400000u, 3, 3);
             with_u(q.add(b, OPC_MULTIANEWARRAY, 3, 1), 7, 3);
         },
         {"NEW A6 <-  ef=0", "NEW A7 <-  ef=F", "NEW A8 <-  ef=0", "IMOVE I9 <- I#10  ef=F",
          "NEWARRAY A9 <- I#10  ef=F t2=0100", "ANEWARRAY A9 <- I9  ef=0", "CHECKCAST - <- A9  ef=3",
          "INSTANCEOF I9 <- A9  ef=F", "MULTIANEWARRAY/7 A7 <- [I7, I8, I9]  ef=F"}},
        {"ReturnsThrowsMonitorsAndJumps",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_IRETURN, 0, -1);
             q.add(b, OPC_LRETURN, 1, -1);
             q.add(b, OPC_DRETURN, -1, -1, 0, -1);
             q.add(b, OPC_ATHROW, 0, -1)->q.quadruple.tag_opc = 0;
             with_u(q.add(b, OPC_MONITOR, 0, -1), 1);
             q.add(b, OPC_JSR, 0, 1);
             q.add(b, kind(OPC_GOTO, IRETURN_GOTO), 1, 0);
             q.add(b, kind(OPC_GOTO, ARETURN_GOTO), 0, 0);
             q.add(b, kind(OPC_GOTO, FRETURN_GOTO), -1, -1, 1, 0);
             with_u(q.add(b, kind(OPC_OTHER, OTHERS_OP_RET), -1, -1), 2);
             q.add(b, kind(OPC_OTHER, OTHERS_OP_RETURN), -1, -1);
             q.add(b, kind(OPC_OTHER, OTHERS_OP_NOP), -1, -1);
             q.add(b, OPC_POP, 0, -1);
         },
         {"IRETURN I:ret <- I6{c=01!}  ef=F", "LRETURN L:ret <- L6  ef=F", "DRETURN D:ret <- D10  ef=F",
          "ATHROW - <- A6  ef=3", "MONITOR/1 - <- A6  ef=F", "JSR A7 <-  ef=F", "IMOVE.2 I6 <- I7  ef=F",
          "GOTO.6 - <-  ef=F", "FMOVE.4 F10 <- F11  ef=F", "OTHER.2/2 - <- A2  ef=F", "OTHER.1 - <-  ef=F",
          "removed", "removed"}},
        {"PopWithNullCheck",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, kind(OPC_POPN, 1), 1, -1), 2);
             with_u(q.add(b, kind(OPC_POPN, 1) | 0x800000u, 1, -1), 2);
         },
         {"NULLCHECK.1/2 - <- A7  ef=F t2=0001", "removed"}},
        {"BooleanConversionOfABooleanLocalVanishes",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_ILOAD, -1, 0), 3);
             with_u(q.add(b, OPC_IOP1, 0, 0), 46);
             with_u(q.add(b, OPC_ISTORE, 0, -1), 3);
         },
         {"removed", "removed", "removed"}},
        {"BitwiseNotOfBooleanLocalsIsBooleanNot",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_ILOAD, -1, 0), 3);
             with_u(q.add(b, OPC_IOP1, 0, 0), OPU_NOT);
             with_u(q.add(b, OPC_ISTORE, 0, -1), 4);
         },
         {"removed", "IOP1/38 I6 <- I3  ef=F", "IMOVE/4 I4 <- I6  ef=F"}},
        {"BooleanIdiomsNeedBooleanSafeLocals",
         [](QuadMethod &q, int b) {
             q.locals[5].attrib = LVAR_NONBOOLEAN;
             with_u(q.add(b, OPC_ILOAD, -1, 0), 5);
             with_u(q.add(b, OPC_IOP1, 0, 0), 46);
             with_u(q.add(b, OPC_ISTORE, 0, -1), 5);
         },
         {"removed", "IOP1/46 I6 <- I5  ef=F", "IMOVE/5 I5 <- I6  ef=F"}},
        {"StaticCallArgumentList",
         [](QuadMethod &q, int b) {
             CattrT call = with_u(q.add(b, kind(OPC_VINVOKE, INVOKE_OP_NONVIRTUAL_QUICK), 3, -1, 0, -1), 0, 5);
             call->e.ext_attr = (uintptr_t)map_static_args;
         },
         {"VINVOKE.4/0 - <- [I@0/0, L@1/1, F@0/3, A@3/4]  ef=F"}},
        {"VirtualCallWithOnlyTheReceiver",
         [](QuadMethod &q, int b) {
             CattrT call = with_u(q.add(b, kind(OPC_IINVOKE, INVOKE_OP_VIRTUAL_QUICK), 0, 0), 0, 1);
             call->e.ext_attr = (uintptr_t)map_receiver;
             preset(src1_cattr(call), 0x71, 2);   // the method table's register
         },
         {"IINVOKE.7/0 I6 <- [S8{c=7e}, A@0/0]  ef=F"}},
        {"StaticCallWithoutArguments",
         [](QuadMethod &q, int b) {
             q.add(b, kind(OPC_DINVOKE, INVOKE_OP_NONVIRTUAL_QUICK) | CATTR_UNRESOLVED, -1, -1, -1, 0);
         },
         {"DINVOKE.4 D10 <-  ef=F"}},
        {"ArgumentCopiesAndColours",
         [](QuadMethod &q, int b) {
             CattrT a = q.add(b, OPC_IARGCOPY, -1, -1);
             preset(dest_cattr(a), 0, 0x0101);
             preset(src1_cattr(a), 0x11, 2);
             CattrT c = q.add(b, OPC_AARGCOPY, -1, -1);
             preset(dest_cattr(c), 0, 0x0000);
             preset(src1_cattr(c), 0x21, 0);
             CattrT l = q.add(b, OPC_LARGCOPY, -1, -1);
             preset(dest_cattr(l), 0, 0x0201);
             preset(src1_cattr(l), 0x31, 1);
         },
         {"IARGCOPY I@1/1 <- I8{c=02!}  ef=F", "AARGCOPY A@0/0 <- A6{c=01!}  ef=F", "LARGCOPY L@1/2 <- L7  ef=F"}},
        {"MovesOfTheLoweringAreRebased",
         [](QuadMethod &q, int b) {
             CattrT l = q.add(b, OPC_LMOVE, -1, -1);
             preset(dest_cattr(l), 0x31, 0);
             preset(src1_cattr(l), 0x31, 2);
             CattrT f = q.add(b, OPC_FMOVE, -1, -1);
             preset(dest_cattr(f), 0x51, 1);
             preset(src1_cattr(f), 0x51, 0);
             CattrT n = q.add(b, OPC_NULLCHECK, -1, -1);
             n->q.quadruple.tag_opc = 0;
             preset(src1_cattr(n), 0x21, 1);
             CattrT s = q.add(b, OPC_SIZELOAD, -1, -1);
             preset(dest_cattr(s), 0x11, 1);
             preset(src1_cattr(s), 0x21, 0);
             CattrT c = q.add(b, OPC_SIZECHECK, -1, -1);
             c->q.quadruple.tag_opc = 0;
             preset(src1_cattr(c), 0x11, 1);
             preset(src2_cattr(c), 0x11, 2);
         },
         {"LMOVE L6 <- L8  ef=F", "FMOVE F11 <- F10  ef=F", "NULLCHECK - <- A7  ef=1 t2=0001",
          "ARRAYLENGTH I7 <- A6  ef=F", "SIZECHECK - <- I7, I8  ef=2"}},
        {"MethodTableAndElementClassOperations",
         [](QuadMethod &q, int b) {
             CattrT t = q.add(b, OPC_LOAD_METHODTABLE, -1, -1);
             preset(dest_cattr(t), 0x71, 1);
             preset(src1_cattr(t), 0x21, 0);
             CattrT mb = q.add(b, OPC_LOAD_METHODBLOCK, -1, -1);
             preset(dest_cattr(mb), 0x71, 1);
             preset(src1_cattr(mb), 0x71, 1);
             preset(src2_cattr(mb), 0x73, 24);
             CattrT chk = q.add(b, OPC_METHODBLOCKCHECK, -1, -1);
             preset(src1_cattr(chk), 0x71, 1);
             CattrT e = q.add(b, OPC_ELEMCLASSLOAD, -1, -1);
             preset(dest_cattr(e), 0x71, 2);
             preset(src1_cattr(e), 0x21, 0);
             preset(src2_cattr(e), 0x11, 1);
             CattrT ai = q.add(b, OPC_AASTORE_INSTANCEOF | 0x800000u, -1, -1);
             preset(src1_cattr(ai), 0x71, 2);
             preset(src2_cattr(ai), 0x21, 3);
         },
         {"LOAD_METHODTABLE S7 <- A6  ef=F", "LOAD_METHODBLOCK S7 <- S7, S#24  ef=F", "METHODBLOCKCHECK - <- S7  ef=F",
          "ELEMCLASSLOAD S8 <- A6, I7  ef=F", "AASTORE_INSTANCEOF - <- S8, A9  ef=F"}},
        {"EffectiveAddressOperations",
         [](QuadMethod &q, int b) {
             CattrT a = q.add(b, OPC_EADDR, -1, -1);
             preset(dest_cattr(a), 0x61, 1);
             preset(src1_cattr(a), 0x21, 0);
             preset(src2_cattr(a), 0x13, 12);
             with_u(q.add(b, OPC_EGETFIELD, 1, 0), T_INT);
             with_u(q.add(b, OPC_EPUTFIELD, 2, -1), T_INT);
             with_u(q.add(b, OPC_EPUTFIELD, 0, -1, 0, -1), T_DOUBLE);
             CattrT z = with_u(q.add(b, OPC_EPUTFIELD, -1, -1), T_LONG);
             z->q.quadruple.tag_opc2 = TAG_OPC2_PRESET;
             preset(src1_cattr(z), 0x61, 3);
             CattrT s = q.add(b, OPC_EADDR_STRIDE, -1, -1);   // not built by the lowering: left alone
             preset(dest_cattr(s), 0x61, 1);
         },
         {"EADDR E7 <- A6, I#12  ef=F", "EGETFIELD/10 I6 <- E8, A7  ef=F", "EPUTFIELD/10 - <- [E9, I8, A7]  ef=F",
          "EPUTFIELD/7 - <- [E7, D10, A6]  ef=F", "EPUTFIELD/11 - <- [E9, L#0, A8]  ef=F t2=0080",
          "EADDR_STRIDE E1 <-  ef=F"}},
        {"ArrayCopy",
         [](QuadMethod &q, int b) { q.add(b, OPC_MEMCOPY, 4, -1); },
         {"MEMCOPY - <- [A6{c=01!}, I7{c=02!}, A8, I9, I10{c=04!}]  ef=0"}},
        {"MonitorsOfTheSyncPasses",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, kind(OPC_SYNCENTER, 1), -1, -1), 0, 2)->e.ext_attr = 1;
             with_u(q.add(b, kind(OPC_SYNCENTER, 2), -1, -1), 0, 2)->e.ext_attr = 0x1234;
             with_u(q.add(b, kind(OPC_SYNCEXIT, 1), -1, -1), 0, 2)->e.ext_attr = 1;
             with_u(q.add(b, kind(OPC_SYNCEXIT, 2), -1, -1), 0, 2)->e.ext_attr = 0x1234;
         },
         {"SYNCENTER.1/0 L2 <- A1  ef=0", "SYNCENTER.2/0 L2 <- S#imm  ef=0 t2=0008 imm=00001234",
          "SYNCEXIT.1/0 - <- L2  ef=0", "SYNCEXIT.2/0 - <- L2, S#imm  ef=0 t2=0008 imm=00001234"}},
        {"ClassHierarchyPatchPoints",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_CHA_PATCH, -1, -1), 0x1000)->e.ext_attr = 3;
             with_u(q.add(b, OPC_CHA_PATCH, -1, 2), 0x2000)->e.ext_attr = 1;
             with_u(q.add(b, OPC_CHA_PATCH, -1, -1), 0x3000);
         },
         {"CHA_PATCH/4096 - <- A3  ef=F", "CHA_PATCH/8192 - <- A7  ef=F", "CHA_PATCH/12288 - <-  ef=F"}},
        {"ClassInitialisationPoints",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_CLSINIT, -1, -1)->q.quadruple.imm.ptr = &integer_class;
             q.add(b, OPC_CLSINIT, -1, -1)->q.quadruple.imm.ptr = &plain_class;
         },
         {"CLSINIT - <-  ef=0 t2=0004", "CLSINIT - <-  ef=0"}},
        {"ConditionalMoves",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, OPC_ICMOVE_I, 3, 0), JMP_LT);
             q.add(b, OPC_ACMOVE_A, 3, 0);
             q.add(b, OPC_LCMOVE_I, 3, 0)->q.uraquad.d6.d6s.int_in_reg = 3;
             q.add(b, OPC_FCMOVE_I, 1, -1, 1, 0);
         },
         {"ICMOVE_I/4 I6 <- [I6, I7, I8, I9]  ef=F", "ACMOVE_A A6 <- [A6, A7, A8, A9]  ef=F",
          "LCMOVE_I L5 <- [I4, I5, L6, L8]  ef=F", "FCMOVE_I F10 <- [I6, I7, F10, F11]  ef=F"}},
        {"DivisionPairAndItsWords",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_IDIVREM, 1, -1);
             q.add(b, OPC_IDIVREM_REMAINDER, 1, 0);
             q.add(b, OPC_IDIVREM_QUOTIENT, 1, 0);
         },
         {"IDIVREM L8 <- I6, I7  ef=F", "IMOVE I6 <- I8  ef=F", "IMOVE I6 <- I9  ef=F"}},
        {"TypedStoresAndConstantTables",
         [](QuadMethod &q, int b) {
             with_u(q.add(b, kind(OPC_XSTORE, T_SHORT), 0, -1), 2);
             with_u(q.add(b, kind(OPC_XSTORE, T_CLASS), 0, -1), 2, 1);
             with_u(q.add(b, kind(OPC_XSTORE, T_LONG), 1, -1), 2);
             with_u(q.add(b, kind(OPC_XSTORE, T_DOUBLE), -1, -1, 0, -1), 4);
             q.add(b, kind(OPC_LDCTABLE, T_FLOAT), 0, -1, -1, 0);
         },
         {"IMOVE.9/2 I2 <- I6  ef=F", "CSTORE.2/2 A2 <- A6  ef=F", "LMOVE.11/2 L2 <- L6  ef=F",
          "DMOVE.7/4 D4 <- D10  ef=F", "LDCTABLE.6 F10 <- I6  ef=F"}},
        {"LockLinkExceptionBits",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_SYNCLINK | 0xE00000u, 2, -1)->q.quadruple.tag_opc = 0;
             q.add(b, OPC_SYNCLINK | 0x800000u, 2, -1)->q.quadruple.tag_opc = 0;
             q.add(b, OPC_SYNCLINK | 0x600000u, 2, -1)->q.quadruple.tag_opc = 0;
             q.add(b, OPC_SYNCLINK | 0x200000u, 2, -1)->q.quadruple.tag_opc = 0;
         },
         {"SYNCLINK - <- [A6, I7, I8]  ef=F", "SYNCLINK - <- [A6, I7, I8]  ef=2", "SYNCLINK - <- [A6, I7, I8]  ef=1",
          "SYNCLINK - <- [A6, I7, I8]  ef=0"}},
        {"ProfilerHookAndTheLastOpcode",
         [](QuadMethod &q, int b) {
             q.add(b, OPC_JVMPI_HOOK, -1, -1);
             q.add(b, OPC_OBJECTLINK, 0, -1);
         },
         {"JVMPI_HOOK - <-  ef=F", "OBJECTLINK A6 <-  ef=0"}},
    };
    return table;
}

class GenerateCase : public QuadTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(GenerateCase, DumpMatches)
{
    init_classes();
    const GenCase &c = cases()[GetParam()];
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    c.build(q, b);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(dump_block(q, b), c.expected);
    EXPECT_TRUE(q.m.method_attrib & MATTR_QUADRUPLE);
    EXPECT_EQ(q.m.nlocals_orig, NL);
    EXPECT_EQ(q.m.nlocals, NL + MI + MF);
    for (uint32_t i = 0; i < q.bbs[b].n_code; i++) {
        if (!Get_REMOVED(q.at(b, i))) {
            EXPECT_EQ(q.at(b, i)->q.quadruple.mb, &q.mb) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(quad, GenerateCase, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             return std::string(cases()[info.param].name);
                         });

// ---------------------------------------------------------------------------------------
// Details the dump does not show

TEST_F(quad_generate, FusedCompareTakesTheBranchAndShortensTheBlock)
{
    QuadMethod q(NL, MI, MF + 1);
    int b = q.block();
    with_u(q.add(b, OPC_DCMP, -1, 0, 1, -1), JMP_GT);
    with_u(q.add(b, OPC_ICMP1, 0, -1), JMP_LE)->e.ext_attr = 2;
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    CattrT ca = q.at(b, 0);
    EXPECT_EQ(Get_OPC(ca), (unsigned)OPC_DCMP_BRANCH);
    EXPECT_EQ(ca->u.h.idx1, JMP_LE);
    EXPECT_EQ(ca->u.h.idx2, JMP_GT);
    EXPECT_EQ(ca->e.ext_attr, 2u);
    EXPECT_EQ(q.bbs[b].n_code, 1u);
    EXPECT_EQ(q.m.n_code, 1);
}

TEST_F(quad_generate, SplitLoadAndStoreStayTwoMoves)
{
    QuadMethod q(NL, MI, MF);
    int b1 = q.block(), b2 = q.block();
    with_u(q.add(b1, OPC_ILOAD, -1, 0), 3);
    with_u(q.add(b2, OPC_ISTORE, 0, -1), 4);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(dump_line(q.at(b1, 0)), "IMOVE/3 I6 <- I3  ef=F");
    EXPECT_EQ(dump_line(q.at(b2, 0)), "IMOVE/4 I4 <- I6  ef=F");
}

TEST_F(quad_generate, RemovedAttributeIsANoOperation)
{
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    with_u(q.add(b, OPC_ILOAD, -1, 0), 3);
    with_u(q.add(b, OPC_ISTORE, 0, -1), 4);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    CattrT gone = q.at(b, 0);
    EXPECT_EQ(gone->attr, 0x00050000u);
    EXPECT_EQ(gone->u.index, 0u);
    EXPECT_EQ(gone->q.uraquad.u1.s1.data19.pc, -1);
    EXPECT_TRUE(gone->q.quadruple.tag_opc & TAG_OPC_REMOVED);
}

TEST_F(quad_generate, LongConstantsFromThePool)
{
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    static const uint32_t minus_one[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    static const uint32_t big[2] = {0x10000u, 0};
    q.add(b, OPC_LCONST, -1, 1)->q.quadruple.imm.ptr = const_cast<uint32_t *>(minus_one);
    q.add(b, OPC_LCONST, 1, 3)->q.quadruple.imm.ptr = const_cast<uint32_t *>(big);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(dump_line(q.at(b, 0)), "LMOVE L6 <- I#-1  ef=F");
    const data_unit *s = src1_cattr(q.at(b, 1));
    EXPECT_EQ(s->unit.tag & 0xFF, 0x35);
    EXPECT_EQ(s->unit.d.data, 0xFFFF);
    EXPECT_EQ(q.at(b, 1)->q.quadruple.imm.ptr, big);
    EXPECT_TRUE(q.at(b, 1)->q.quadruple.tag_opc2 & TAG_OPC2_IMM_OPERAND);
}

TEST_F(quad_generate, ClassFieldLoadOfAConstant)
{
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    CattrT ca = with_u(q.add(b, OPC_ACONST, -1, 0), 1);
    ca->q.quadruple.imm.ptr = &plain_class;
    ca->q.uraquad.u1.s1.data19.cfload.classfieldload_offset_for_aconst = 8;
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(Get_OPC(ca), (unsigned)OPC_CLASSFIELDLOAD);
    EXPECT_EQ(ca->u.h.idx1, 4);
    EXPECT_EQ(dest_cattr(ca)->unit.tag & 0xFF, 0x21);
    EXPECT_EQ(src1_cattr(ca)->unit.tag & 0xFF, 0x75);
    EXPECT_EQ(src2_cattr(ca)->unit.tag & 0xFF, 0x13);
    EXPECT_EQ(GET_SRC2(ca), 8);
    EXPECT_EQ(ca->q.quadruple.imm.ptr, &plain_class);
}

TEST_F(quad_generate, ClassInitialisationFromAMethodBlock)
{
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    MethodBlock target{};
    target.member.clazz = &integer_class;
    CattrT ca = q.add(b, kind(OPC_OTHER, 3), -1, -1);
    ca->u.index = (uintptr_t)&target;
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(Get_OPC(ca), (unsigned)OPC_CLSINIT);
    EXPECT_EQ(ca->q.quadruple.imm.ptr, &integer_class);
    EXPECT_EQ(ca->q.quadruple.tag_opc & 0xF000, 0);
    EXPECT_EQ(q.m.method_attrib2 & 1u, 1u);
}

TEST_F(quad_generate, UnresolvedAccessesAskForClassInitialisationChecks)
{
    struct { uint32_t attr; bool sets; } rows[] = {
        {OPC_IGETSTATIC, false},
        {OPC_IGETSTATIC | CATTR_UNRESOLVED, true},
        {OPC_NEW | CATTR_UNRESOLVED, true},
        {kind(OPC_VINVOKE, 4) | CATTR_UNRESOLVED, true},
        {OPC_IGETFIELD | CATTR_UNRESOLVED, false},
    };
    for (auto &r : rows) {
        QuadMethod q(NL, MI, MF);
        int b = q.block();
        q.add(b, r.attr, 0, 0);
        if (Get_OPC(q.at(b, 0)) == OPC_NEW)
            q.at(b, 0)->q.uraquad.d6.d6s.int_in_reg = -1;
        q.finish();
        ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
        EXPECT_EQ((q.m.method_attrib2 & 1u) != 0, r.sets) << std::hex << r.attr;
    }
}

TEST_F(quad_generate, ArgumentCopiesInMemoryMarkTheMethod)
{
    struct { unsigned opc; unsigned ordinal; bool marks; } rows[] = {
        {OPC_IARGCOPY, 1, false}, {OPC_IARGCOPY, 3, true}, {OPC_AARGCOPY, 2, false},
        {OPC_LARGCOPY, 0, false}, {OPC_FARGCOPY, 0, true}, {OPC_DARGCOPY, 1, true},
    };
    for (auto &r : rows) {
        QuadMethod q(NL, MI, MF);
        int b = q.block();
        CattrT ca = q.add(b, r.opc, -1, -1);
        preset(dest_cattr(ca), 0, r.ordinal | (r.ordinal << 8));
        preset(src1_cattr(ca), 0, 0);
        q.finish();
        ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
        EXPECT_EQ((q.m.method_attrib & MATTR_ARG_IN_MEMORY) != 0, r.marks) << r.opc << " " << r.ordinal;
        bool dedicated = (src1_cattr(ca)->unit.tag & DU_TAG_DEDICATED) != 0;
        EXPECT_EQ(dedicated, (r.opc == OPC_IARGCOPY || r.opc == OPC_AARGCOPY) && r.ordinal <= 2);
        EXPECT_EQ(Get_memclass_dunit(dest_cattr(ca)), (unsigned)MC_ARGUMENT);
    }
}

TEST_F(quad_generate, RegisterArgumentsGetLocalsOfTheirOwn)
{
    QuadMethod q(NL, MI, MF);
    q.m.n_expand_locals_by_arg = 3;
    int b = q.block();
    with_u(q.add(b, OPC_ISTORE, 0, -1), 1);
    with_u(q.add(b, OPC_ISTORE, 0, -1), 2);
    with_u(q.add(b, OPC_FSTORE, -1, -1, 0, -1), 0);
    CattrT p = q.add(b, OPC_IPARAM, -1, -1);
    preset(dest_cattr(p), 0x11, 1);
    preset(src1_cattr(p), 0x12, 0x0101);
    CattrT l = q.add(b, OPC_LPARAM, -1, -1);
    preset(dest_cattr(l), 0x31, 2);
    preset(src1_cattr(l), 0x32, 0x0202);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(dump_block(q, b), (std::vector<std::string>{
                                    "IMOVE/1 I13 <- I6  ef=F", "IMOVE/2 I2 <- I6  ef=F", "FMOVE F0 <- F10  ef=F",
                                    "IPARAM I13 <- I@1/1  ef=0", "LPARAM L2 <- L@2/2  ef=0"}));
    EXPECT_EQ(q.m.nlocals, NL + MI + MF + 3);
}

TEST_F(quad_generate, DoubleWidthRegistersAreWidened)
{
    QuadMethod q(2, 1, 2);
    int8_t vector[2] = {1, 1};   // both registers hold a double somewhere
    q.m.double_vector = vector;
    q.m.double_vector_index = 2;
    int b = q.block();
    q.bbs[b].max_fp_stack_index = 2;
    with_u(q.add(b, OPC_DOP2, -1, -1, 1, 0), OPB_ADD);
    q.add(b, OPC_FMOVE, -1, -1);
    preset(dest_cattr(q.at(b, 1)), 0x51, 1);
    preset(src1_cattr(q.at(b, 1)), 0x51, 0);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(q.m.max_fp_stack_orig, 2);
    EXPECT_EQ(q.m.max_fp_stack, 4);
    EXPECT_EQ(q.bbs[b].max_fp_stack_index, 4);
    EXPECT_EQ(q.m.maxstack, 5);
    EXPECT_EQ(dump_block(q, b), (std::vector<std::string>{"DOP2/1 D3 <- D3, D5  ef=F", "FMOVE F5 <- F3  ef=F"}));
    EXPECT_EQ(q.m.nlocals, 2 + 1 + 4);
}

TEST_F(quad_generate, DoubleVectorWithTheSecondRegisterWide)
{
    QuadMethod q(NL, MI, MF);
    int8_t vector[2] = {0, 1};
    q.m.double_vector = vector;
    q.m.double_vector_index = 2;
    int b = q.block();
    q.add(b, OPC_DLOAD, -1, -1, 0, 1)->u.h.idx1 = 2;
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(q.m.max_fp_stack, MF + 1);
    EXPECT_EQ(dump_line(q.at(b, 0)), "DMOVE/2 D11 <- D2  ef=F");
}

TEST_F(quad_generate, UnreachableBlocksKeepTheirForm)
{
    QuadMethod q(NL, MI, MF);
    int b1 = q.block(), b2 = q.block();
    with_u(q.add(b1, OPC_ILOAD, -1, 0), 3);
    with_u(q.add(b2, OPC_ILOAD, -1, 0), 3);
    q.bbs[b2].attr |= BBATTR_UNREACHABLE_CODE;
    q.finish();
    q.m.n_code = 1;
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(Get_OPC(q.at(b1, 0)), (unsigned)OPC_IMOVE);
    EXPECT_EQ(Get_OPC(q.at(b2, 0)), (unsigned)OPC_ILOAD);
    EXPECT_EQ(q.at(b2, 0)->q.quadruple.mb, nullptr);
}

TEST_F(quad_generate, TooManyQuadVariablesFailBeforeAnyChange)
{
    QuadMethod q(65000, 400, 200);
    int b = q.block();
    with_u(q.add(b, OPC_ILOAD, -1, 0), 3);
    q.finish();
    EXPECT_EQ(generate_quadruple(&q.m), JIT_FAIL_RETURN);
    EXPECT_EQ(Get_OPC(q.at(b, 0)), (unsigned)OPC_ILOAD);
    EXPECT_EQ(q.m.nlocals, 65000);
    EXPECT_FALSE(q.m.method_attrib & MATTR_QUADRUPLE);
}

TEST_F(quad_generate, VirtualCallWithoutArgumentWordsFails)
{
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    q.add(b, kind(OPC_VINVOKE, INVOKE_OP_VIRTUAL), -1, -1);
    q.finish();
    EXPECT_EQ(generate_quadruple(&q.m), JIT_FAIL_RETURN);
}

TEST_F(quad_generate, AFailingOperandSetterFailsGeneration)
{
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    q.add(b, OPC_IASTORE, 2, -1);
    q.finish();
    q.m.wsid = nullptr;   // the pool gives nothing
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(generate_quadruple(&q.m), JIT_FAIL_RETURN);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "not enough memory for making quadruple\n");
    EXPECT_FALSE(q.m.method_attrib & MATTR_QUADRUPLE);
}

TEST_F(quad_generate, DumpOfTheMethodListsEveryBlock)
{
    QuadMethod q(NL, MI, MF);
    int b1 = q.block(), b2 = q.block();
    with_u(q.add(b1, OPC_ILOAD, -1, 0), 3);
    q.add(b2, OPC_IRETURN, 0, -1);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    jit_dump_ir(fp, &q.m, "after generation");
    fclose(fp);
    std::string text(buf, len);
    free(buf);
    EXPECT_NE(text.find(" ncode=1\n    [0] IMOVE/3 I6 <- I3  ef=F\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" ncode=1\n    [0] IRETURN I:ret <- I6{c=01!}  ef=F\n"), std::string::npos) << text;
}

} // namespace

namespace {

using quad_driver = QuadTest;

// The quadruple optimizer's stage of the pipeline generates the quadruple form first; with the
// passes after generation doing nothing, the IR dump then lists the quadruples generated.
TEST_F(quad_driver, QuadrupleStageGeneratesAndTheDumpShowsIt)
{
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    with_u(q.add(b, OPC_ILOAD, -1, 0), 3);
    q.add(b, OPC_IRETURN, 0, -1);
    q.finish();
    DFA_ATTR_TYPE dfa{};
    q.m.dfa_attr = &dfa;
    q.m.method_attrib |= MATTR_SKIP_OPT;
    const qopt_passes saved = jit_qopt_passes;
    qopt_passes &p = jit_qopt_passes;
    p.initialize_lvar_characteristics = [](MinfoT *, DFA_ATTR_TYPE *) {};
    p.copypropa = p.deadstore = [](MinfoT *, DFA_ATTR_TYPE *, bool_t) { return 0; };
    p.arch_first = p.arch_last = [](MinfoT *, DFA_ATTR_TYPE *) { return JIT_SUCCESS_RETURN; };
    p.remove_nop = p.memory_operands = [](MinfoT *) {};
    p.reachdef = p.livevar = p.athrow = p.meantime = p.calldom = p.constraint_back_propa =
        [](MinfoT *, DFA_ATTR_TYPE *) { return 0; };
    p.generate_lvar_tbl = [](MinfoT *) { return JIT_SUCCESS_RETURN; };
    p.add_and_allocate_color = p.spoptimize = p.delayed_index = [](MinfoT *) { return 0; };
    p.allocate_lvattr_tbl = [](MinfoT *, BBattrT *) { return 0; };
    p.propagate_non_rare_path = [](MinfoT *) -> bool_t { return 0; };
    int r = jit_pipeline[JIT_STAGE_QUAD_OPT].run(&q.m, fake_vm_ee());
    jit_qopt_passes = saved;
    ASSERT_EQ(r, 0);
    EXPECT_TRUE(q.m.method_attrib & MATTR_QUADRUPLE);
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    jit_dump_ir(fp, &q.m, "after the quadruple optimizer");
    fclose(fp);
    std::string text(buf, len);
    free(buf);
    EXPECT_NE(text.find("---- IR {Fixture}{run()V} after the quadruple optimizer\n"), std::string::npos) << text;
    EXPECT_NE(text.find("nlocals=12\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    [0] IMOVE/3 I6 <- I3  ef=F\n"
                        "    [1] IRETURN I:ret <- I6{c=01!}  ef=F\n"),
              std::string::npos)
        << text;
}

TEST_F(quad_driver, QuadrupleStageFailsWhenGenerationFails)
{
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    q.add(b, kind(OPC_VINVOKE, INVOKE_OP_VIRTUAL), -1, -1);
    q.finish();
    EXPECT_EQ(jit_pipeline[JIT_STAGE_QUAD_OPT].run(&q.m, fake_vm_ee()), JIT_FAIL_RETURN);
}

// The checks can be run after any stage through the driver's verifier hook.
TEST_F(quad_driver, StageVerifierChecksTheQuadrupleForm)
{
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    with_u(q.add(b, OPC_ILOAD, -1, 0), 3);
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    for (const jit_stage &stage : jit_pipeline)
        if (stage.id != JIT_STAGE_BYTECODE_OPT)   // bytecode-level checks do not apply to quadruples
            jit_verify_after_stage(&q.m, &stage);
}

} // namespace

namespace {

using quad_generate_DeathTest = QuadTest;

// Input the earlier passes never produce stops the debug build (the optimised build fails the
// generation instead, see the release tests).
TEST_F(quad_generate_DeathTest, InconsistentInputStopsTheDebugBuild)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            QuadMethod q(NL, MI, MF);
            int b = q.block();
            q.add(b, OPC_ANYINVOKE, 0, 0);
            q.finish();
            generate_quadruple(&q.m);
        },
        "Assertion .*0.* failed");
}

using quad_generate_room = QuadTest;

// A method's own locals, its operand-stack words (4) and its register argument locals (4) are
// numbered in 16 bits below 0xFFFF: up to 65 535 of them the generation numbers them all (the
// store into register argument local 2 names the one after the stack words plus 2), one more is
// legal bytecode all the same, and the generation fails with its reason in the history instead
// of numbering past the room (it once stopped the debug build and failed the optimised one
// without a reason).
TEST_F(quad_generate_room, LocalsPastSixteenBitsFailTheGenerationWithItsReason)
{
    for (int own : {65527, 65528}) {
        jit_history_attempt_begins();
        QuadMethod q(own, 4, 0);
        q.m.n_expand_locals_by_arg = 4;
        int b = q.block();
        CattrT st = q.add(b, OPC_ISTORE, 0, -1);
        st->u.h.idx1 = 2;
        q.finish();
        bool fits = own + 4 + 4 <= 65535;
        EXPECT_EQ(generate_quadruple(&q.m), fits ? JIT_SUCCESS_RETURN : JIT_FAIL_RETURN) << own;
        EXPECT_EQ(jit_history_reason_given(), !fits) << own;
        if (fits)
            EXPECT_EQ(data_dunit(dest_cattr(st)), own + 4 + 2) << own;
    }
}

} // namespace

namespace {

using quad_generate_calls = QuadTest;

// The largest argument list: 255 words, positions 0..254 without wrapping.
TEST_F(quad_generate_calls, CallWith255ArgumentWords)
{
    static stackmap map[256];
    map[0].u.n = 255;
    for (int i = 1; i <= 255; i++)
        map[i].type = LREG_INT_TYPE;
    QuadMethod q(300, 256, 0);
    int b = q.block();
    CattrT call = q.add(b, (unsigned)OPC_VINVOKE | (INVOKE_OP_NONVIRTUAL_QUICK << 16), 254, -1);
    call->u.h.idx2 = 255;
    call->e.ext_attr = (uintptr_t)map;
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    int n = 0;
    for (oprnd_list *p = call->q.quadruple.source.op_list; p != nullptr; p = p->next, n++) {
        EXPECT_EQ(p->source.unit.tag, 0x12);
        EXPECT_EQ(p->source.unit.d.data_pair.second, n);
        EXPECT_EQ(p->source.unit.d.data_pair.first, n);
    }
    EXPECT_EQ(n, 255);
}

} // namespace
