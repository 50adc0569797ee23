// Blocks entered otherwise than by a jump: exception handlers (reached through the frame's
// registration record when a division by zero faults inside a try region) and subroutines
// (jsr/ret). Methods in quadruple form go through the emission driver, are registered as
// compiled code and are called by the interpreter's invoker.
#include <gtest/gtest.h>

#include <climits>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "committed_code.h"
#include "gen_driver.h"
#include "gen_int_ops.h"
#include "jit_frontend.h"
#include "jit_mem.h"
#include "jit_wmem.h"
#include "rt_fixture.h"

extern bool_t (*lumora_is_instance_of)(HObject *o, ClassClass *cb, ExecEnv *ee);

using namespace rt_test;

namespace {

data_unit local(int i)
{
    data_unit u{};
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_INT << 4));
    u.unit.d.data = static_cast<uint16_t>(i);
    return u;
}
data_unit konst(int32_t v)
{
    data_unit u{};
    u.unit.tag = static_cast<uint16_t>((v < 0 ? MC_NEG_LITERAL : MC_POS_LITERAL) | (TP_INT << 4));
    u.unit.d.data = static_cast<uint16_t>(v < 0 ? -v : v);
    return u;
}
data_unit none() { return data_unit{}; }

int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t wrap_div(int32_t a, int32_t b) { return b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b; }

// Catch classes: arithmetic takes the division's exception, io never matches it.
ClassClass arithmetic_class, io_class;
bool_t catch_instance(HObject *o, ClassClass *cb, ExecEnv *)
{
    return cb == &arithmetic_class && reinterpret_cast<FakeException *>(o)->name == "java/lang/ArithmeticException";
}

// A static int method in quadruple form: block 0 and the last block are the pseudo entry
// and terminal; `dfs` is the main block order, subroutine bodies have their own lists.
struct QuadMethod {
    MethodBlock mb{};
    MinfoT minfo{};
    ClassClass clazz{};
    cp_item_type cp[4] = {};
    uint8_t cp_types[4] = {};
    std::string name = "m", sig;
    std::vector<std::unique_ptr<BBattrT>> blocks;
    std::vector<BBattrT *> table;
    std::vector<std::vector<std::unique_ptr<codeattribute>>> code;
    std::vector<std::vector<CattrT>> slots;
    std::vector<std::vector<BBidxT>> succ;
    std::vector<int32_t> dfs;
    std::vector<std::vector<BBidxT>> sub_lists;
    std::vector<jsrinformation> subs;
    std::vector<CatchFrame> vm_table;
    CatchFrameJIT *cf_jit = nullptr;
    committed_code *cc = nullptr;
    bool registered = false;

    QuadMethod(int args, int nlocals, int n_real_blocks) : sig("(" + std::string(args, 'I') + ")I")
    {
        cp[0].type = cp_types;
        cp_types[1] = cp_types[2] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
        cp[1].clazz = &arithmetic_class;
        cp[2].clazz = &io_class;
        clazz.constantpool = cp;
        mb.member.clazz = &clazz;
        mb.member.name = const_cast<char *>(name.c_str());
        mb.member.signature = const_cast<char *>(sig.c_str());
        mb.member.access = ACC_STATIC;
        mb.args_size = static_cast<uint16_t>(args);
        mb.nlocals = static_cast<uint16_t>(nlocals);
        minfo.mb = &mb;
        minfo.nlocals = static_cast<uint16_t>(nlocals);
        minfo.maxstack = 2;
        int n = n_real_blocks + 2;
        code.resize(n);
        slots.resize(n);
        succ.resize(n);
        for (int b = 0; b < n; b++) {
            blocks.push_back(std::make_unique<BBattrT>());
            table.push_back(blocks.back().get());
            table.back()->try_region_no = -1;
            dfs.push_back(b);
        }
        succ[0] = {1};
    }
    ~QuadMethod()
    {
        if (registered)
            deregister_committed_code(&cc, 1);
    }
    codeattribute &quad(int b, int opc, int idx1, data_unit t, data_unit s1, data_unit s2, int target = 0)
    {
        code[b].push_back(std::make_unique<codeattribute>());
        codeattribute &ca = *code[b].back();
        ca.attr = static_cast<uint32_t>(opc);
        ca.u.h.idx1 = static_cast<uint16_t>(idx1);
        ca.e.ext_attr = static_cast<uintptr_t>(target);
        Quadruple &q = ca.q.quadruple;
        q.tag_opc = static_cast<uint16_t>(TAG_OPC_EXCEPTION_FREE | UD_DOUBLEOPRND);
        q.destination = t;
        q.source.s.first = s1;
        q.source.s.second = s2;
        return ca;
    }
    void edges(int b, std::vector<BBidxT> s) { succ[b] = std::move(s); }
    // Try region `r` covers blocks [first, end); its handler block catches class index cpx.
    struct Entry {
        int first, end, handler, cpx;
    };
    std::vector<Entry> entries;

    void finish()
    {
        int n = static_cast<int>(table.size());
        for (int b = 0; b < n; b++) {
            for (auto &c : code[b])
                slots[b].push_back(c.get());
            BBattrT *bb = table[b];
            bb->n_code = static_cast<uint32_t>(slots[b].size());
            bb->ca_table = slots[b].data();
            if (succ[b].empty() && b != n - 1)
                succ[b] = {static_cast<BBidxT>(n - 1)};
            bb->fwd_entry = succ[b].data();
            bb->n_fwd_entry = static_cast<int32_t>(succ[b].size());
            bb->bb_id = b;
        }
        minfo.n_bb = n;
        minfo.bb_table = table.data();
        minfo.dfs_list = dfs.data();
        minfo.n_dfs_list = static_cast<int32_t>(dfs.size());
        for (auto &l : sub_lists) {
            jsrinformation j{};
            j.n_dfs_list = static_cast<int32_t>(l.size());
            j.dfs_list = l.data();
            subs.push_back(j);
        }
        minfo.n_jsr_entry = static_cast<int32_t>(subs.size());
        minfo.jsr_entry = subs.data();
        int nq = 0;
        for (auto &c : code)
            nq += static_cast<int>(c.size());
        minfo.n_code = nq;
        void *p = nullptr;
        jit_code_mem_alloc(&p, &minfo.m_block_list, sizeof(committed_code));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0, sizeof(committed_code));
        cc = static_cast<committed_code *>(p);
        minfo.cc = cc;
        if (entries.empty())
            return;
        // The exception tables as the front end leaves them: block numbers in the compiler's
        // table, try-region numbers on the blocks (the first entry wins), the region marks.
        int ne = static_cast<int>(entries.size());
        jit_code_mem_alloc(&p, &minfo.m_block_list, sizeof(CatchFrameJIT) * ne);
        cf_jit = static_cast<CatchFrameJIT *>(p);
        vm_table.resize(ne);
        for (int i = ne - 1; i >= 0; i--) {
            const Entry &e = entries[i];
            cf_jit[i] = CatchFrameJIT{static_cast<uint16_t>(e.first), static_cast<uint16_t>(e.end),
                                      static_cast<uint16_t>(e.handler), 0, nullptr, static_cast<uint16_t>(e.cpx), 0};
            vm_table[i].catchType = static_cast<uint16_t>(e.cpx);
            for (int b = e.first; b < e.end; b++)
                table[b]->try_region_no = i;
            table[e.handler]->attr |= BBATTR_HANDLER_ENTRY_POINT;
        }
        minfo.exception_handler_table = cf_jit;
        minfo.n_exception_handler_entry = minfo.exception_handler_table_size = minfo.n_try_region = ne;
        mb.exception_table = vm_table.data();
        mb.exception_table_length = static_cast<uint16_t>(ne);
        setBBSetTryRegionNo(&minfo, table.data(), n, ne, 0);
        minfo.wsid = jit_wmem_init(0, FALSE);
        ASSERT_EQ(generate_ccf(&minfo), 0);
    }

    // Emits the method and makes it the method's compiled code; false when it was given up.
    std::string given_up;
    bool install()
    {
        finish();
        static std::jmp_buf env;
        static std::string *why;
        why = &given_up;
        auto saved = gen_give_up;
        gen_give_up = [](INSTATTR *, const char *what) {
            *why = what;
            std::longjmp(env, 1);
        };
        if (setjmp(env) != 0) {
            gen_give_up = saved;
            return false;
        }
        JIT_Result_type r = JITGenNativeCode_state(&minfo);
        gen_give_up = saved;
        if (r != JIT_SUCCESS_RETURN)
            return false;
        EXPECT_GE(minfo.estimate_code_size,
                  static_cast<uint32_t>(gen_last_emitted.code_end - gen_last_emitted.code_start))
            << "the size pass bounds the write pass";
        register_committed_code0(cc, &mb, gen_last_emitted.code_start, gen_last_emitted.code_end - 1, nullptr,
                                 nullptr, cf_jit, 0, nullptr);
        registered = true;
        cc->cc_md.init_spo = gen_last_emitted.init_spo;
        mb.xe.jit_data.CompiledCode = gen_last_emitted.entry;
        mb.member.access |= ACC_MACHINE_COMPILED;
        mb.invoker = jit_invokeCompiledEntryMethod;
        return true;
    }
};

// The interpreter calling a method with these words on its operand stack.
struct Interp {
    ExecEnv *ee;
    JavaFrame frame{};
    uint32_t stack[64];
    explicit Interp(ExecEnv *e) : ee(e) { ee->current_frame = &frame; }
    ~Interp() { ee->current_frame = nullptr; }
    bool_t invoke(MethodBlock *mb, const std::vector<uint32_t> &words, int32_t *result)
    {
        memcpy(stack, words.data(), words.size() * 4);
        frame.optop = stack + words.size();
        bool_t ok = mb->invoker(nullptr, mb, static_cast<int>(words.size()), ee);
        memcpy(result, stack, 4);
        return ok;
    }
};

// int m(int a, int b, int mode) {
//   int q = 7;
//   try {                                      // outer: catches `outer_cpx` in B6
//     try { q = a / b; }                       // inner: catches everything in B3
//     catch (Throwable e) { q = 11; }
//     q = q + b / (a - 1);
//   } catch (ArithmeticException e) { if (mode == 0) return q + 100; return (int) e; }
//   return q;
// }
std::unique_ptr<QuadMethod> nested_try(int outer_cpx)
{
    auto m = std::make_unique<QuadMethod>(3, 6, 8);
    m->quad(1, OPC_IMOVE, 0, local(3), konst(7), none());
    m->edges(1, {2});
    m->quad(2, OPC_IOP2, OPB_DIV, local(3), local(0), local(1));   // inner region
    m->edges(2, {4});
    m->quad(3, OPC_OBJECTLINK, 0, local(4), none(), none());      // inner handler, in the outer region
    m->quad(3, OPC_IMOVE, 0, local(3), konst(11), none());
    m->edges(3, {4});
    m->quad(4, OPC_IOP2, OPB_SUB, local(5), local(0), konst(1));   // outer region
    m->quad(4, OPC_IOP2, OPB_DIV, local(5), local(1), local(5));
    m->quad(4, OPC_IOP2, OPB_ADD, local(3), local(3), local(5));
    m->edges(4, {5});
    m->quad(5, OPC_IRETURN, 0, none(), local(3), none());
    m->quad(6, OPC_OBJECTLINK, 0, local(4), none(), none());      // outer handler
    m->quad(6, OPC_ICMP1, JMP_EQ, none(), local(2), none(), 8);
    m->edges(6, {7, 8});
    m->quad(7, OPC_IRETURN, 0, none(), local(4), none());
    m->quad(8, OPC_IOP2, OPB_ADD, local(3), local(3), konst(100));
    m->quad(8, OPC_IRETURN, 0, none(), local(3), none());
    m->entries = {{2, 3, 3, 0}, {2, 5, 6, outer_cpx}};
    return m;
}

}  // namespace

// Exceptions of divisions inside nested try regions land in the compiled handlers: with the
// object linked to the handler's local, the locals written in the region visible, the try
// region of a handler that lies inside another region in force, and without a matching
// catcher the exception leaves the method for its interpreted caller.
TEST(Entries, DivisionFaultsReachTheHandlersOfTheirTryRegions)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    lumora_is_instance_of = catch_instance;
    for (int outer_cpx : {1, 2}) {
        SCOPED_TRACE(outer_cpx == 1 ? "outer catches ArithmeticException" : "outer catches another class");
        std::unique_ptr<QuadMethod> m = nested_try(outer_cpx);
        ASSERT_TRUE(m->install()) << m->given_up;
        // the handlers' catch tables point at the handler blocks' code
        auto *frames = static_cast<compiledCatchFrame *>(m->minfo.compiled_catch_frame);
        ASSERT_NE(frames, nullptr);
        EXPECT_EQ(m->vm_table[0].compiled_CatchFrame, m->cf_jit[0].compiled_CatchFrame);
        struct Case {
            int32_t a, b, mode;
            int32_t result;   // when no exception leaves and the handler does not return the object
            bool object;      // the outer handler returns the caught object
            bool leaves;      // the exception leaves the method
        } cases[] = {
            {20, 3, 0, wrap_add(20 / 3, 3 / 19), false, false},
            {-7, 2, 1, wrap_add(-7 / 2, 2 / -8), false, false},
            {INT_MIN, -1, 0, wrap_add(wrap_div(INT_MIN, -1), -1 / INT_MAX), false, false},
            {5, 0, 0, 11, false, false},                 // inner handler, then 0 / 4
            {1, 0, 0, 111, false, outer_cpx != 1},       // inner handler, then 0 / 0 in the outer region
            {1, 0, 1, 0, true, outer_cpx != 1},
            {1, 4, 0, 1 / 4 + 100, false, outer_cpx != 1},   // q = 0 written in the inner region
            {1, -9, 1, 0, true, outer_cpx != 1},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.mode);
            int32_t r = 0;
            bool_t ok = in.invoke(&m->mb, {static_cast<uint32_t>(c.a), static_cast<uint32_t>(c.b),
                                           static_cast<uint32_t>(c.mode)}, &r);
            EXPECT_EQ(jit_current_thread_block()->top, &jit_current_thread_block()->base);
            if (c.leaves) {
                EXPECT_FALSE(ok);
                ASSERT_NE(pending_exception(), nullptr);
                EXPECT_EQ(pending_exception()->name, "java/lang/ArithmeticException");
                clear_exception();
                continue;
            }
            ASSERT_TRUE(ok);
            EXPECT_EQ(pending_exception(), nullptr);
            if (!c.object) {
                EXPECT_EQ(r, c.result);
                continue;
            }
            auto *e = reinterpret_cast<FakeException *>(static_cast<uintptr_t>(static_cast<uint32_t>(r)));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->name, "java/lang/ArithmeticException");
            EXPECT_EQ(e->detail, "/ by zero");
        }
    }
}

// The frame of a method with handlers: the registration record in the prolog, the try-region
// word stored where regions change, the dispatch stub (three moves and a jump) before the
// trailer; the record's handler slot holds the stub's jump.
TEST(Entries, TryRegionWordsAndTheDispatchStubDisassemble)
{
    rt_setup();
    std::unique_ptr<QuadMethod> m = nested_try(1);
    ASSERT_TRUE(m->install()) << m->given_up;
    std::string d;
    for (auto &l : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
        d += l.text + "\n";
    // the try-region word: region 1 stored at the inner handler's head and the outer region's
    // start (regions 0 and -1 look like the prolog's stores)
    size_t first = d.find("],0x1\n");
    ASSERT_NE(first, std::string::npos) << d;
    EXPECT_NE(d.find("],0x1\n", first + 1), std::string::npos) << d;
    uint32_t n_try = 2, ccw = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m->cc));
    char want[96];
    std::snprintf(want, sizeof want, "mov eax,0x0\nmov eax,0x%x\nmov eax,0x%x\njmp", n_try, ccw);
    EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
    EXPECT_EQ(d.find("0xcafebabe"), std::string::npos) << d;
}

// Subroutines: jsr leaves its return address in a local and jumps; the body (two blocks,
// emitted from the subroutine's own list) returns through that local, to two different
// return points.
TEST(Entries, SubroutinesReturnToEachCallSite)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    // int m(int a, int b) { r = b; S(); r = r + 5; S(); return r; }
    // S: { ret = l3; r = r * 3 + a; if (r < 0) r = -r; return to ret }
    QuadMethod m(2, 5, 6);
    m.quad(1, OPC_IMOVE, 0, local(2), local(1), none());
    m.quad(1, OPC_JSR, 0, local(3), none(), none(), 4);
    m.edges(1, {2});
    m.quad(2, OPC_IOP2, OPB_ADD, local(2), local(2), konst(5));
    m.quad(2, OPC_JSR, 0, local(3), none(), none(), 4);
    m.edges(2, {3});
    m.quad(3, OPC_IRETURN, 0, none(), local(2), none());
    m.quad(4, OPC_IMOVE, 0, local(4), local(3), none());
    m.quad(4, OPC_IOP2, OPB_MUL, local(2), local(2), konst(3));
    m.quad(4, OPC_IOP2, OPB_ADD, local(2), local(2), local(0));
    m.quad(4, OPC_ICMP1, JMP_GE, none(), local(2), none(), 6);
    m.edges(4, {5, 6});
    m.quad(5, OPC_IOP1, OPU_NEG, local(2), local(2), none());
    m.edges(5, {6});
    m.quad(6, OPC_OTHER | (OTHERS_OP_RET << 16), 0, none(), local(4), none());
    m.dfs = {0, 1, 2, 3, 7};
    m.sub_lists = {{4, 5, 6}};
    ASSERT_TRUE(m.install()) << m.given_up;
    auto model = [](int32_t a, int32_t b) {
        auto s = [a](int32_t r) {
            r = wrap_add(wrap_mul(r, 3), a);
            return r < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(r)) : r;
        };
        return s(wrap_add(s(b), 5));
    };
    for (int32_t a : {0, 1, -40, 1000, INT_MAX, INT_MIN})
        for (int32_t b : {0, 7, -3, -1000000, INT_MIN}) {
            int32_t r = 0;
            ASSERT_TRUE(in.invoke(&m.mb, {static_cast<uint32_t>(a), static_cast<uint32_t>(b)}, &r));
            EXPECT_EQ(r, model(a, b)) << a << " " << b;
        }
}
