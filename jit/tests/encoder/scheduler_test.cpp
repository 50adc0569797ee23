// The list scheduler driven with scripted instruction records: placement into stages
// and slots per processor type, dependences, write-out order and the fix-ups of
// registrations carried by buffered instructions.
#include "encoder_test_support.h"

using namespace enc_test;

namespace {

constexpr int32_t EAXb = 0x01, EDXb = 0x02, ECXb = 0x04, EBXb = 0x08, ESPb = 0x80, F = 0x100;

struct Ins {
    uint8_t id;
    int32_t read = 0, addr = 0, write = 0, mem = NO_MEM_OP;
    intptr_t off = 0;
    int cycles = 1;
    int32_t pipe = 1;
};

struct Window {
    Emission e;
    explicit Window() { e.scheduled_pass(); }
    cs_struct* cs() { return e.ia.cs_ctrl; }
    // One-byte records carry their id as their code.
    void put(const Ins& i) {
        inst_buf* b = cs()->input_buf_ptr;
        b->code_buf[0] = i.id;
        b->code_len = 1;
        b->read_data_reg_attrib = i.read;
        b->read_addr_reg_attrib = i.addr;
        b->write_reg_attrib = i.write;
        b->op_attrib = i.mem;
        b->mem_offset = i.off;
        b->n_post_hazard = i.cycles;
        b->required_ALU = i.pipe;
        insert_inst(&e.ia);
    }
    // The window as text: one bracket per stage, slot contents by id, '-' when empty.
    std::string layout() {
        std::string s;
        int n = lumora_processor_type > 3 ? 3 : 2;
        for (int k = 0; k < cs()->n_entry; k++) {
            s += k ? " [" : "[";
            for (int j = 0; j < n; j++) {
                inst_buf* r = cs()->cs_buf[(cs()->start_index + k) % 8][j];
                if (j) s += ' ';
                s += is_Used_OP(r) ? std::to_string(r->code_buf[0]) : "-";
            }
            s += "]";
        }
        return s;
    }
    std::string written() {
        std::string s;
        for (CODEPTR p = e.code; p < cs()->native_code; p++) s += (s.empty() ? "" : " ") + std::to_string(*p);
        return s;
    }
    std::string finish() {
        e.finish();
        std::string s;
        for (CODEPTR p = e.code; p < e.ia.ccp; p++) s += (s.empty() ? "" : " ") + std::to_string(*p);
        return s;
    }
};

TEST(Scheduler, NinthStageWritesOutTheOldestInSlotOrder) {
    ProcessorType pt(3);
    Window w;
    w.put({1, EAXb, 0, EAXb, NO_MEM_OP, 0, 1, 1});
    w.put({2, ECXb, 0, ECXb, NO_MEM_OP, 0, 1, 1});         // pairs with 1
    for (uint8_t id = 3; id <= 9; id++) w.put({id, EAXb, 0, EAXb, NO_MEM_OP, 0, 1, 0});   // a chain, one per stage
    EXPECT_EQ(w.layout(), "[1 2] [3 -] [4 -] [5 -] [6 -] [7 -] [8 -] [9 -]");
    EXPECT_EQ(w.written(), "");
    w.put({10, EAXb, 0, EAXb, NO_MEM_OP, 0, 1, 0});       // the ninth stage
    EXPECT_EQ(w.cs()->n_entry, 8);
    EXPECT_EQ(w.written(), "1 2");
    EXPECT_EQ(w.layout(), "[3 -] [4 -] [5 -] [6 -] [7 -] [8 -] [9 -] [10 -]");
    w.put({11, EAXb, 0, EAXb, NO_MEM_OP, 0, 1, 0});
    EXPECT_EQ(w.written(), "1 2 3");
    EXPECT_EQ(w.finish(), "1 2 3 4 5 6 7 8 9 10 11");
}

TEST(Scheduler, AddressRegisterWrittenTwoStagesEarlier) {
    for (int type : {3, 4, 5}) {
        ProcessorType pt(type);
        Window w;
        int32_t pipe = type == 4 ? 0x10001 : 1;
        w.put({1, 0, 0, EBXb, NO_MEM_OP, 0, 0, pipe});                 // writes EBX
        w.put({2, ECXb, 0, EDXb, NO_MEM_OP, 0, 0, pipe});              // independent
        w.put({3, 0, EBXb, EAXb, MEM_FIELD, 8, 0, pipe});              // load through EBX
        w.put({4, 0, ECXb, ECXb, MEM_FIELD, 16, 0, pipe});             // load through ECX into ECX
        // 4 overwrites the ECX that 2 reads: beside 2 unless 2 sits in the stage's last slot.
        std::string l = w.layout();
        const char* want = type == 3 ? "[1 2] [4 -] [3 -]" : type == 4 ? "[- 1 2] [- 4 -] [- 3 -]" : "[1 2 4] [- - -] [3 - -]";
        EXPECT_EQ(l, want) << "type " << type;
        w.finish();
    }
}

TEST(Scheduler, BankConflictOfReadsKeepsThemApart) {
    ProcessorType pt(3);
    {
        Window w;
        w.put({1, 0, ECXb, EAXb, MEM_FIELD, 4, 0, 1});
        w.put({2, 0, ECXb, EDXb, MEM_FIELD, 36, 0, 1});     // same bank: 4 mod 32 == 36 mod 32
        EXPECT_EQ(w.layout(), "[1 -] [2 -]");
        w.finish();
    }
    {
        Window w;
        w.put({1, 0, ECXb, EAXb, MEM_FIELD, 4, 0, 1});
        w.put({2, 0, ECXb, EDXb, MEM_FIELD, 8, 0, 1});
        EXPECT_EQ(w.layout(), "[1 2]");
        w.finish();
    }
    {
        Window w;     // different memory classes never clash
        w.put({1, 0, ECXb, EAXb, MEM_FIELD, 4, 0, 1});
        w.put({2, 0, ECXb, EDXb, MEM_ARRAY, 36, 0, 1});
        EXPECT_EQ(w.layout(), "[1 2]");
        w.finish();
    }
    {
        Window w;     // negative offsets keep their sign in the remainder: -28 and 4 differ
        w.put({1, 0, ECXb, EAXb, MEM_FRAME, -28, 0, 1});
        w.put({2, 0, ECXb, EDXb, MEM_FRAME, 4, 0, 1});
        EXPECT_EQ(w.layout(), "[1 2]");
        w.finish();
    }
}

TEST(Scheduler, InstructionMovesAheadOfOrderedJumpUnlessItConflicts) {
    ProcessorType pt(3);
    Window w;
    const Ins jump{1, ESPb | F, 0, 0, MEM_CAN_TRAP | NO_MEM_OP, 0, 1, i386_PIPE_PV};
    w.put(jump);
    EXPECT_EQ(w.layout(), "[- 1]");
    w.put({2, ECXb, 0, EDXb, NO_MEM_OP, 0, 0, 1});                 // independent, pipe 1
    EXPECT_EQ(w.layout(), "[2 1]");
    w.put({3, EAXb, ECXb, 0, MEM_FIELD | Mem_Write_OP, 8, 0, 1});  // field store: ordered after the jump
    EXPECT_EQ(w.layout(), "[2 1] [3 -]");
    EXPECT_EQ(w.finish(), "2 1 3");

    Window v;
    v.put(jump);
    v.put({2, ECXb, 0, EDXb | F, NO_MEM_OP, 0, 0, 1});             // writes the flags the jump reads
    EXPECT_EQ(v.layout(), "[- 1] [2 -]");
    v.put({3, EAXb, ECXb, 0, MEM_FRAME | Mem_Write_OP, -8, 0, 1}); // a frame store may pass the jump
    EXPECT_EQ(v.layout(), "[3 1] [2 -]");
    v.finish();
}

TEST(Scheduler, RegisterDependencesOnLastAndEarlierSlots) {
    {
        ProcessorType pt(3);
        Window w;
        w.put({1, ECXb, 0, EAXb, NO_MEM_OP, 0, 0, 1});      // reads ECX
        w.put({2, EDXb, 0, ECXb, NO_MEM_OP, 0, 0, 1});      // writes ECX: anti-dependence on slot 0, pairs
        w.put({3, 0, 0, EDXb, NO_MEM_OP, 0, 0, 1});         // writes EDX read by the last slot: next stage
        EXPECT_EQ(w.layout(), "[1 2] [3 -]");
        w.put({4, EAXb, 0, EBXb, NO_MEM_OP, 0, 0, 1});      // reads EAX written in stage 0 slot 0: may pair with 3
        EXPECT_EQ(w.layout(), "[1 2] [3 4]");
        EXPECT_EQ(w.finish(), "1 2 3 4");
    }
    {
        ProcessorType pt(4);
        Window w;
        w.put({1, ECXb, 0, EAXb, NO_MEM_OP, 0, 0, 0x10001});   // slot 1
        w.put({2, EDXb, 0, ECXb, NO_MEM_OP, 0, 0, 0x10001});   // anti-dependence on slot 1 (not last): slot 2
        w.put({3, 0, 0, EDXb, NO_MEM_OP, 0, 0, 0x10001});      // writes what the last slot reads: next stage
        EXPECT_EQ(w.layout(), "[- 1 2] [- 3 -]");
        w.finish();
    }
}

TEST(Scheduler, TwoPipeCyclesKeepResultsBusy) {
    ProcessorType pt(3);
    Window w;
    w.put({1, ECXb, 0, EAXb | F, NO_MEM_OP, 0, 3, 0});       // a multiply: EAX busy for 3 stages
    w.put({2, EDXb, 0, EDXb, NO_MEM_OP, 0, 1, 1});           // independent: pairs? no, slot 0 holds class 0
    w.put({3, EAXb, 0, EBXb, NO_MEM_OP, 0, 1, 1});           // reads EAX: after the busy stages
    EXPECT_EQ(w.layout(), "[1 -] [2 -] [- -] [3 -]");
    EXPECT_EQ(w.finish(), "1 2 3");
}

TEST(Scheduler, DecoderCyclesIgnoredOnLaterProcessors) {
    ProcessorType pt(4);
    Window w;
    w.put({1, ECXb, 0, EAXb | F, NO_MEM_OP, 0, 11, 0x10000});
    w.put({2, EAXb, 0, EBXb, NO_MEM_OP, 0, 1, 0x10000});
    EXPECT_EQ(w.layout(), "[- 1 2]");
    w.finish();
}

TEST(Scheduler, Type4DecoderModel) {
    ProcessorType pt(4);
    Window w;
    w.put({1, ECXb, 0, ECXb, NO_MEM_OP, 0, 0, i386_SIMPLE_DECODE});      // slot 1
    w.put({2, EDXb, 0, EDXb, NO_MEM_OP, 0, 0, 0});                       // complex: only an empty stage
    w.put({3, EBXb, 0, EBXb, NO_MEM_OP, 0, 0, i386_SIMPLE_DECODE | 1});  // slot 2 of stage 0
    EXPECT_EQ(w.layout(), "[- 1 3] [2 - -]");
    w.put({4, ESPb, 0, 0, NO_MEM_OP, 0, 0, i386_SIMPLE_DECODE});         // slots 1, 2 move to 0, 1
    EXPECT_EQ(w.layout(), "[1 3 4] [2 - -]");
    EXPECT_EQ(w.finish(), "1 3 4 2");
}

TEST(Scheduler, Type5FillsSlotsInOrder) {
    ProcessorType pt(5);
    Window w;
    for (uint8_t id = 1; id <= 4; id++) w.put({id, 0, 0, static_cast<int32_t>(1 << id), NO_MEM_OP, 0, 1, 0});
    EXPECT_EQ(w.layout(), "[1 2 3] [4 - -]");
    EXPECT_EQ(w.finish(), "1 2 3 4");
}

TEST(Scheduler, TwoPipePairingClasses) {
    ProcessorType pt(2);
    struct Case {
        int32_t first, second;
        const char* layout;
    } cases[] = {
        {1, 1, "[1 2]"}, {2, 1, "[1 2]"}, {1, 3, "[1 2]"}, {1, 2, "[1 -] [2 -]"},
        {0, 1, "[1 -] [2 -]"}, {1, 0, "[1 -] [2 -]"}, {3, 1, "[2 1]"}, {3, 2, "[2 1]"}, {3, 0, "[- 1] [2 -]"},
    };
    for (auto& c : cases) {
        Window w;
        w.put({1, 0, 0, EAXb, NO_MEM_OP, 0, 0, c.first});
        w.put({2, 0, 0, ECXb, NO_MEM_OP, 0, 0, c.second});
        EXPECT_EQ(w.layout(), c.layout) << c.first << "," << c.second;
        w.finish();
    }
}

TEST(Scheduler, KeepOrderInstructionGoesLast) {
    ProcessorType pt(3);
    Window w;
    w.put({1, ECXb, 0, EAXb, NO_MEM_OP, 0, 0, 0});
    w.put({2, EAXb, 0, EAXb, NO_MEM_OP, 0, 0, 0});
    w.put({3, 0, 0, EBXb, NO_MEM_OP | OP_KEEP_ORDER, 0, 0, 1});     // behind 2, in the last stage
    EXPECT_EQ(w.layout(), "[1 -] [2 3]");
    w.put({4, 0, 0, EDXb, NO_MEM_OP | OP_KEEP_ORDER, 0, 0, 1});     // last stage full: a new one
    EXPECT_EQ(w.layout(), "[1 -] [2 3] [4 -]");
    EXPECT_EQ(w.finish(), "1 2 3 4");
}

TEST(Scheduler, MemoryDependences) {
    ProcessorType pt(5);
    struct Case {
        const char* what;
        int32_t m1;
        intptr_t o1;
        int32_t m2;
        intptr_t o2;
        bool dependent;
    } cases[] = {
        {"store, load same field", MEM_FIELD | Mem_Write_OP, 8, MEM_FIELD, 8, true},
        {"store, load other field", MEM_FIELD | Mem_Write_OP, 8, MEM_FIELD, 12, false},
        {"store, load same frame slot", MEM_FRAME | Mem_Write_OP, -4, MEM_FRAME | MEM_LOCALVAR, -4, true},
        {"array store, array load", MEM_ARRAY | Mem_Write_OP, 8, MEM_ARRAY, 100, true},
        {"array store, field load", MEM_ARRAY | Mem_Write_OP, 8, MEM_FIELD, 8, false},
        {"never-conflicting region", MEM_NOCONFLICT | Mem_Write_OP, 8, MEM_NOCONFLICT, 8, false},
        {"field store, array store", MEM_FIELD | Mem_Write_OP, 8, MEM_ARRAY | Mem_Write_OP, 12, true},
        {"two trapping loads", MEM_FIELD | MEM_CAN_TRAP, 8, MEM_ARRAY | MEM_CAN_TRAP, 12, true},
        {"trapping load, try-region frame store", MEM_FIELD | MEM_CAN_TRAP, 8, MEM_FRAME | Mem_Write_OP | MEM_IN_TRY, -8, true},
        {"trapping load, frame store", MEM_FIELD | MEM_CAN_TRAP, 8, MEM_FRAME | Mem_Write_OP, -8, false},
        {"no memory operand", NO_MEM_OP, 0, MEM_FIELD | Mem_Write_OP, 0, false},
    };
    // 1 waits two stages for its address register; 2 goes to stage 0 unless it depends
    // on 1 through memory, then beside 1.
    for (auto& c : cases) {
        Window w;
        w.put({9, 0, 0, EBXb, NO_MEM_OP, 0, 0, 0});
        w.put({1, 0, EBXb, EAXb, c.m1, c.o1, 0, 0});
        w.put({2, 0, ECXb, EDXb, c.m2, c.o2, 0, 0});
        EXPECT_EQ(w.layout(), c.dependent ? "[9 - -] [- - -] [1 2 -]" : "[9 2 -] [- - -] [1 - -]") << c.what;
        w.finish();
    }
}

// Stages that a long busy time reaches behind a full window are opened, and the busy
// registers are reserved in stages after the writer, not in the oldest ones.
TEST(Scheduler, BusyStagesBeyondAFullWindow) {
    ProcessorType pt(3);
    Window w;
    for (uint8_t id = 1; id <= 8; id++) w.put({id, EAXb, 0, EAXb, NO_MEM_OP, 0, 1, 0});
    EXPECT_EQ(w.cs()->n_entry, 8);
    w.put({9, ECXb, 0, ECXb, NO_MEM_OP, 0, 5, 0});         // no free slot: a new stage, ECX busy for 5
    w.put({10, ECXb, 0, EDXb, NO_MEM_OP, 0, 1, 1});        // reads ECX: five stages after 9
    std::string out = w.finish();
    EXPECT_EQ(out, "1 2 3 4 5 6 7 8 9 10");
    // Replay and look at the distance between 9 and 10 in stages.
    Window v;
    for (uint8_t id = 1; id <= 8; id++) v.put({id, EAXb, 0, EAXb, NO_MEM_OP, 0, 1, 0});
    v.put({9, ECXb, 0, ECXb, NO_MEM_OP, 0, 5, 0});
    v.put({10, ECXb, 0, EDXb, NO_MEM_OP, 0, 1, 1});
    std::string l = v.layout();
    size_t p9 = l.find("[9"), p10 = l.find("[10");
    ASSERT_NE(p9, std::string::npos) << l;
    ASSERT_NE(p10, std::string::npos) << l;
    int stages_between = 0;
    for (size_t i = p9; i < p10; i++) stages_between += l[i] == '[';
    EXPECT_EQ(stages_between, 5) << l;
    v.finish();
}

// Registrations carried by a buffered instruction follow it to its final address.
struct FakeCp2imf {
    cp2imf* next;
    int32_t code_offset;
};

TEST(Scheduler, WriteOutCorrectsPatchSpTableAndInlinedFrame) {
    ProcessorType pt(4);
    Emission e;
    e.ia.minfo = pool_minfo();
    e.md.current_sp_offset = -16;
    e.scheduled_pass(0x40);
    gen_move_gr_i4(&e.ia, ECX, 0x11111111);                                   // B9 ...
    inst_buf* jin = e.ia.cs_ctrl->input_buf_ptr;
    gen_jmp_schedule(&e.ia, JMP_EQ, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_LONG);
    jmp_patch* jp = register_jmp_patch(&e.ia, JMP_PATCH_NEAR, jin->code_buf + 2);
    FakeCp2imf node{nullptr, -1};
    e.ia.cs_ctrl->input_buf_ptr->inlined_method_frame = reinterpret_cast<intptr_t>(&node);
    gen_move_gr_mem(&e.ia, EAX, EDX, 0, 0, 8, 4, MEM_FIELD | MEM_CAN_TRAP);   // a faulting load
    gen_push(&e.ia, EBX, -20, MEM_FRAME | Mem_Write_OP);                      // records the sp change
    ASSERT_NE(e.md.sp_table_list, nullptr);
    e.finish();
    auto b = e.bytes(0x40);
    // Find each instruction in the output.
    std::string h = hex(b);
    size_t jpos = h.find("0F 84 BE BA FE CA") / 3;
    size_t lpos = h.find("8B 42 08") / 3;
    size_t ppos = h.find("53") / 3;
    ASSERT_NE(jpos * 3, std::string::npos);
    EXPECT_EQ(jp->field, e.code + 0x40 + jpos + 2);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(jp->field), JIT_PLACEHOLDER);
    EXPECT_EQ(node.code_offset, static_cast<int32_t>(0x40 + lpos));
    EXPECT_EQ(e.md.sp_table_list->code_offset, static_cast<int32_t>(0x40 + ppos + 1));
    EXPECT_EQ(e.md.sp_table_list->sp_offset, -20);
    EXPECT_EQ(b.size(), 5u + 6u + 3u + 1u);
}

}  // namespace
