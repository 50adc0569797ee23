// Transfers from the interpreter into compiled code: the kinds of the interpreter's local words
// at a backward jump (which locals hold a long or double), the run-time record of a method's
// transfer point, and the run-time transfer that copies an interpreted frame's locals into the
// compiled frame and continues at the loop head.
#include <climits>

#include "jit_mmi2jit.h"
#include "jit_runtime.h"
#include "quad_method.h"

using namespace qm_test;

namespace {

constexpr uint8_t U = JIT_LOCAL_UNSET, W = JIT_LOCAL_WORD, L = JIT_LOCAL_WIDE_LOW, H = JIT_LOCAL_WIDE_HIGH,
                  X = JIT_LOCAL_MIXED;

struct KindsCase {
    const char *what;
    const char *signature;
    bool is_static;
    int nlocals;
    std::vector<uint8_t> code;
    std::vector<CatchFrame> handlers;
    uint32_t pc;
    int result;
    std::vector<uint8_t> kinds;
};

}  // namespace

// Each local word's kind as every path to the position leaves it: arguments by the signature,
// stores of one and two words (also through wide and iinc), a store that cuts a long in two,
// paths that disagree, handlers, subroutine returns, the interpreter's quick branches; bytecode
// that cannot be followed answers -1.
TEST(Transfer, LocalKindsFollowEveryPathToThePosition)
{
    const KindsCase cases[] = {
        {"arguments", "(JID)V", true, 6, {0xB1}, {}, 0, 0, {L, H, W, L, H, U}},
        {"receiver and a reference", "(Ljava/lang/String;[J)V", false, 4, {0xB1}, {}, 0, 0, {W, W, W, U}},
        // lconst_0 lstore_1 iconst_0 istore_2 return: the int cuts the long's high word off
        {"cut long", "()V", true, 3, {0x09, 0x40, 0x03, 0x3D, 0xB1}, {}, 4, 0, {U, X, W}},
        // dconst_0 dstore_0 fconst_0 fstore_2 return
        {"double then float", "()V", true, 3, {0x0E, 0x47, 0x0B, 0x45, 0xB1}, {}, 4, 0, {L, H, W}},
        // iconst_0 istore_0 wide lstore 1 (c4 37 00 01) iinc 3 1 return (at iinc: before it)
        {"wide and iinc", "()V", true, 4,
         {0x03, 0x3B, 0x09, 0xC4, 0x37, 0x00, 0x01, 0x84, 0x03, 0x01, 0xB1}, {}, 10, 0, {W, L, H, W}},
        // iload_0 ifeq +8 ; lconst_0 lstore_1 goto +5 ; iconst_0 istore_1 ; return
        {"paths disagree", "(I)V", true, 3,
         {0x1A, 0x99, 0x00, 0x08, 0x09, 0x40, 0xA7, 0x00, 0x05, 0x03, 0x3C, 0xB1}, {}, 11, 0, {W, X, H}},
        // the same with the interpreter's quick ifeq (230)
        {"quick branch", "(I)V", true, 3,
         {0x1A, 0xE6, 0x00, 0x08, 0x09, 0x40, 0xA7, 0x00, 0x05, 0x03, 0x3C, 0xB1}, {}, 11, 0, {W, X, H}},
        // lconst_0 lstore_0 ; L: lload_0 lstore_2 goto L  — the loop keeps both longs
        {"loop", "()V", true, 4, {0x09, 0x3F, 0x1E, 0x41, 0xA7, 0xFF, 0xFE}, {}, 4, 0, {L, H, L, H}},
        // try { lconst_1 lstore_0 iconst_1 istore_0 } handler: astore_1 return ; return
        {"handler sees every state of its range", "()V", true, 2,
         {0x0A, 0x3F, 0x04, 0x3B, 0xB1, 0x4C, 0xB1}, {{0, 4, 5, 0, nullptr, 0, 0}}, 5, 0, {X, X}},
        // jsr +6 ; iconst_0 istore_1 return ; sub: astore_2 lconst_0 lstore_0 ret 2
        {"subroutine return", "()V", true, 3,
         {0xA8, 0x00, 0x06, 0x03, 0x3C, 0xB1, 0x4D, 0x09, 0x3F, 0xA9, 0x02}, {}, 3, 0, {L, H, W}},
        {"not reached", "()V", true, 1, {0xB1, 0xB1}, {}, 1, -1, {}},
        {"being rewritten", "()V", true, 1, {0xFE, 0xB1}, {}, 1, -1, {}},
        {"jump out of the code", "()V", true, 1, {0xA7, 0x00, 0x40}, {}, 0, -1, {}},
    };
    for (const KindsCase &c : cases) {
        SCOPED_TRACE(c.what);
        MethodBlock mb{};
        std::vector<uint8_t> code = c.code;
        std::vector<CatchFrame> handlers = c.handlers;
        mb.code = code.data();
        mb.code_length = static_cast<uint32_t>(code.size());
        mb.nlocals = static_cast<uint16_t>(c.nlocals);
        mb.member.signature = const_cast<char *>(c.signature);
        mb.member.access = c.is_static ? ACC_STATIC : 0;
        mb.exception_table = handlers.data();
        mb.exception_table_length = static_cast<uint16_t>(handlers.size());
        std::vector<uint8_t> kinds(static_cast<size_t>(c.nlocals), 0xEE);
        ASSERT_EQ(jit_local_kinds_at(&mb, c.pc, kinds.data()), c.result);
        if (c.result == 0) {
            EXPECT_EQ(kinds, c.kinds);
        }
    }
}

namespace {

// static int m(int a, int b) { int s = a + b; int i = 0; while (i < a) { s = s + b; i = i + 1; } return s; }
// with a fifth local the code never uses. Its bytecode (for the interpreter's view):
//   0 iload_0 iload_1 iadd istore_2 | 4 iconst_0 istore_3 | 6 iload_3 iload_0 if_icmpge 21
//   11 iload_2 iload_1 iadd istore_2 | 15 iinc 3 1 | 18 goto 6 | 21 iload_2 ireturn
const uint8_t loop_code[] = {0x1A, 0x1B, 0x60, 0x3D, 0x03, 0x3E, 0x1D, 0x1A, 0xA2, 0x00, 0x0D, 0x1C,
                             0x1B, 0x60, 0x3D, 0x84, 0x03, 0x01, 0xA7, 0xFF, 0xF4, 0x1C, 0xAC};
constexpr uint32_t backward_jump = 18;

// Blocks: 1 entry, 2 loop head, 3 body (the backward jump), 4 return, 5 the transfer entry
// (as the front end makes it for a compile at the backward jump: a goto to the loop head).
std::unique_ptr<QuadMethod> loop_with_transfer(TPentryT *tp, std::vector<uint8_t> &code)
{
    auto m = std::make_unique<QuadMethod>(2, 5, 5);
    code.assign(std::begin(loop_code), std::end(loop_code));
    m->mb.code = code.data();
    m->mb.code_length = static_cast<uint32_t>(code.size());
    m->quad(1, OPC_IOP2, OPB_ADD, local(2), local(0), local(1));
    m->quad(1, OPC_IMOVE, 0, local(3), konst(0), none());
    m->edges(1, {2});
    m->quad(2, OPC_ICMP2, JMP_GE, none(), local(3), local(0), 4);
    m->edges(2, {3, 4});
    m->quad(3, OPC_IOP2, OPB_ADD, local(2), local(2), local(1));
    m->quad(3, OPC_IOP2, OPB_ADD, local(3), local(3), konst(1));
    m->quad(3, OPC_GOTO, 0, none(), none(), none(), 2);
    m->edges(3, {2});
    m->quad(4, OPC_IRETURN, 0, none(), local(2), none());
    m->quad(5, OPC_GOTO, 0, none(), none(), none(), 2);
    m->edges(5, {2});
    m->edges(0, {1, 5});
    m->table[5]->ext_attr |= BBEXT_TRANSFER_ENTRY_POINT | BBEXT_TRANSFER_GLUE_LAST | BBEXT_RARE_PATH;
    m->table[5]->n_bwd_entry = 1;
    m->table[2]->ext_attr |= BBEXT_TRANSFER_POINT;
    m->table[3]->ext_attr |= BBEXT_TRANSFER_BWDJ;
    *tp = TPentryT{};
    tp->bwd_jump_address = m->mb.code + backward_jump;
    tp->_tp_entry_bbattr = tp->_tp_glue_last_bbattr = m->table[5];
    tp->bwdj_bbattr = m->table[3];
    tp->tp_bbattr = m->table[2];
    tp->try_region_no = -1;
    m->minfo.transfer_point_info.n_tp_entry = 1;
    m->minfo.transfer_point_info.tp_table = tp;
    m->minfo.method_attrib |= MATTR_TRANSFER_POINT;
    return m;
}

}  // namespace

// The record of the transfer point: the entry inside the method's code, the frame the prolog
// makes, the arguments in their slots above the return address, the other locals in distinct
// slots of the frame, the unused local not copied. The entry tells the thread it runs compiled
// code before it goes to the loop head.
TEST(Transfer, TheRecordMapsArgumentsAndLocalsToTheirFrameSlots)
{
    rt_setup();
    TPentryT tp;
    std::vector<uint8_t> code;
    std::unique_ptr<QuadMethod> m = loop_with_transfer(&tp, code);
    ASSERT_TRUE(m->install()) << m->given_up;
    auto *r = static_cast<runtime_mmi_info *>(m->rmmi);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->bwdj_addr_tpentry, code.data() + backward_jump);
    EXPECT_EQ(r->entry_code_address, tp.entry_code_address);
    auto *entry = static_cast<CODEPTR>(r->entry_code_address);
    EXPECT_GE(entry, gen_last_emitted.body);
    EXPECT_LT(entry, gen_last_emitted.code_end);
    EXPECT_EQ(r->frame_size, -gen_last_emitted.init_spo);
    EXPECT_EQ(r->args_size, 2);
    EXPECT_EQ(r->nlocals, 5);
    EXPECT_EQ(r->record_slot, -1);   // no handlers
    int ret = r->frame_size / 4;
    EXPECT_EQ(r->locals_map[0], ret + 2);   // the first argument highest
    EXPECT_EQ(r->locals_map[1], ret + 1);
    for (int i : {2, 3}) {
        EXPECT_GE(r->locals_map[i], 0) << i;
        EXPECT_LT(r->locals_map[i], ret) << i;
    }
    EXPECT_NE(r->locals_map[2], r->locals_map[3]);
    EXPECT_EQ(r->locals_map[4], RMMI_NO_COPY);
    if (r->ebp_slot >= 0) {
        EXPECT_LT(r->ebp_slot, ret);
    }

    std::vector<enc_test::DisasmLine> lines = enc_test::objdump(entry, 20);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "mov esi,DWORD PTR fs:0x0");
    EXPECT_EQ(lines[1].text, "mov esi,DWORD PTR [esi-0x4]");
    EXPECT_EQ(lines[2].text, "mov DWORD PTR [esi+0x19c],0x1");
}

// The interpreted frame of the method, stopped at its backward jump with these locals, goes on
// compiled from the loop head: the result is the loop's over the copied values, left in the
// frame's first local word, and the frame has left the interpreter's chain.
TEST(Transfer, TheFramesLocalsGoOnInCompiledCode)
{
    ExecEnv *ee = rt_setup();
    TPentryT tp;
    std::vector<uint8_t> code;
    std::unique_ptr<QuadMethod> m = loop_with_transfer(&tp, code);
    ASSERT_TRUE(m->install()) << m->given_up;
    ASSERT_NE(m->rmmi, nullptr);
    NCctrl ctl{};
    ctl.rmmi_info = m->rmmi;
    m->mb.xe.jit_data.CompiledCodeInfo = &ctl;
    struct Case {
        int32_t a, b, s, i;
    } cases[] = {
        {10, 3, 7, 4}, {5, -2, 100, 5}, {3, 7, 1, 9}, {1000, 1, -5, 0}, {INT_MAX, 1 << 20, 9, INT_MAX - 3},
        {-4, 9, 2, -6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.s << " " << c.i);
        int32_t s = c.s;
        for (int32_t i = c.i; i < c.a; i++)
            s = wrap_add(s, c.b);
        JavaFrame caller{};
        JavaFrame frame{};
        frame.prev = &caller;
        frame.mb = &m->mb;
        uint32_t vars[5] = {static_cast<uint32_t>(c.a), static_cast<uint32_t>(c.b), static_cast<uint32_t>(c.s),
                            static_cast<uint32_t>(c.i), 0xDEADBEEFu};
        frame.vars = vars;
        ee->current_frame = &frame;
        ExecMode before = fi_get_mode(ee);
        void *entry = _mmi2jit_xfer(ee, &m->mb, code.data() + backward_jump);
        EXPECT_EQ(entry, static_cast<runtime_mmi_info *>(m->rmmi)->entry_code_address);
        EXPECT_EQ(ee->current_frame, &caller);
        EXPECT_EQ(static_cast<int32_t>(vars[0]), s);
        EXPECT_EQ(fi_get_mode(ee), before);
        EXPECT_EQ(pending_exception(), nullptr);
        EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
    }
    // Another backward jump has no entry: the interpreter goes on.
    JavaFrame frame{};
    frame.mb = &m->mb;
    uint32_t vars[5] = {};
    frame.vars = vars;
    ee->current_frame = &frame;
    EXPECT_EQ(_mmi2jit_xfer(ee, &m->mb, code.data() + 8), nullptr);
    EXPECT_EQ(ee->current_frame, &frame);
    ee->current_frame = nullptr;
    m->mb.xe.jit_data.CompiledCodeInfo = nullptr;
}

namespace {

// Blocks 0 .. n-1 with their numbers, for the moves of a transfer point.
struct Blocks {
    std::vector<std::unique_ptr<BBattrT>> own;
    std::vector<BBattrT *> table;
    std::vector<std::vector<BBidxT>> succ;
    MinfoT minfo{};
    explicit Blocks(int n) : succ(static_cast<size_t>(n))
    {
        for (int b = 0; b < n; b++) {
            own.push_back(std::make_unique<BBattrT>());
            table.push_back(own.back().get());
            table.back()->bb_id = b;
        }
        minfo.n_bb = n;
        minfo.bb_table = table.data();
    }
    void edges(int b, std::vector<BBidxT> s)
    {
        succ[static_cast<size_t>(b)] = std::move(s);
        table[static_cast<size_t>(b)]->fwd_entry = succ[static_cast<size_t>(b)].data();
        table[static_cast<size_t>(b)]->n_fwd_entry = static_cast<int32_t>(succ[static_cast<size_t>(b)].size());
    }
    void in_loop(int b, int loop)
    {
        table[static_cast<size_t>(b)]->attr |= BBATTR_WITHIN_LOOP;
        table[static_cast<size_t>(b)]->loop_id = static_cast<int16_t>(loop);
    }
};

}  // namespace

// Moving the transfer point to a loop's entry pad: the marks and the block counts follow, the
// glue's edge and (when it ends in a goto) its jump lead to the pad, no backward-jump block.
TEST(Transfer, MovingThePointToTheEntryPadRewiresTheGlue)
{
    for (bool glue_goto : {true, false}) {
        SCOPED_TRACE(glue_goto ? "glue ends in a goto" : "glue ends otherwise");
        Blocks k(8);   // 1 pad, 2 old point, 6 glue (its last block)
        k.table[2]->ext_attr |= BBEXT_TRANSFER_POINT;
        k.table[2]->n_bwd_entry = 2;
        k.table[1]->n_bwd_entry = 1;
        k.edges(6, {2});
        codeattribute ca{};
        ca.attr = glue_goto ? static_cast<uint32_t>(OPC_GOTO) : static_cast<uint32_t>(OPC_IMOVE);
        ca.e.ext_attr = 2;
        CattrT slots[1] = {&ca};
        k.table[6]->ca_table = slots;
        k.table[6]->n_code = 1;
        TPentryT tp{};
        tp.tp_bbattr = k.table[2];
        tp._tp_glue_last_bbattr = k.table[6];
        tp.bwdj_bbattr = k.table[3];
        LattrT level{};
        level.entry_pad = 1;
        move_tp_to_entry_pad(&k.minfo, &level, k.table[2], &tp);
        EXPECT_FALSE(Is_transfer_point_bbattr(k.table[2]));
        EXPECT_TRUE(Is_transfer_point_bbattr(k.table[1]));
        EXPECT_EQ(tp.tp_bbattr, k.table[1]);
        EXPECT_EQ(k.table[2]->n_bwd_entry, 1);
        EXPECT_EQ(k.table[1]->n_bwd_entry, 2);
        EXPECT_EQ(k.table[6]->fwd_entry[0], 1);
        EXPECT_EQ(ca.e.ext_attr, glue_goto ? 1u : 2u);
        EXPECT_EQ(tp.bwdj_bbattr, nullptr);
    }
}

// Moving the point out of a loop to the block after its single exit: the mark goes to that
// block; the loop's own marks (or the mark of an outer loop's point it held) go to the
// enclosing invalid loop the block lies in, or are dropped outside any loop.
TEST(Transfer, MovingThePointBehindTheLoopPassesTheLoopMarksOn)
{
    struct Case {
        const char *what;
        bool from_outer;       // the loop held an outer loop's point
        bool succ_in_outer;    // the block after the exit lies in the enclosing loop 1
        uint32_t loop_after, outer_after;
    } cases[] = {
        {"own point, out of every loop", false, false, 0, LINFO_INVALID_LOOP},
        {"own point, into the enclosing loop", false, true, 0, LINFO_INVALID_LOOP | LINFO_W_MMI_TP},
        {"outer point, out of every loop", true, false, 0, LINFO_INVALID_LOOP},
        {"outer point, into the enclosing loop", true, true, 0, LINFO_INVALID_LOOP | LINFO_MMI_TP_FROM_OUTER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Blocks k(7);   // loop 0: blocks 2 (head, the point) and 3 (bottom, the exit) -> 4
        k.in_loop(2, 0);
        k.in_loop(3, 0);
        if (c.succ_in_outer)
            k.in_loop(4, 1);
        k.edges(3, {4, 2});
        k.table[2]->ext_attr |= BBEXT_TRANSFER_POINT;
        BBattrT *exits[1] = {k.table[3]};
        LattrT level{};
        level.bot_index = 3;
        level.n_loop_exit_bb = 1;
        level.loop_exit_bb = exits;
        LinfoT loop{}, outer{};
        loop.outer = &level;
        loop.attr = c.from_outer ? LINFO_MMI_TP_FROM_OUTER : LINFO_W_MMI_TP | LINFO_MOVABLE_MMI_TP;
        outer.attr = LINFO_INVALID_LOOP;
        LinfoT *loops[2] = {&loop, &outer};
        k.minfo.loop_table = loops;
        k.minfo.n_loops = 2;
        TPentryT tp{};
        tp.tp_bbattr = k.table[2];
        tp.bwdj_bbattr = c.from_outer ? k.table[3] : nullptr;
        move_mmi_tp_to_succeeding_bb(&k.minfo, &loop, &tp);
        EXPECT_EQ(tp.tp_bbattr, k.table[4]);
        EXPECT_TRUE(Is_transfer_point_bbattr(k.table[4]));
        EXPECT_FALSE(Is_transfer_point_bbattr(k.table[2]));
        EXPECT_EQ(loop.attr, c.loop_after);
        EXPECT_EQ(outer.attr, c.outer_after);
    }
}
