// Methods in quadruple form built block by block for the emission driver, installed as the
// compiled code of their method blocks and called by the interpreter's invoker (with the run
// time's exception dispatch and fault handling of the test machine).
#pragma once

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

namespace qm_test {

using namespace rt_test;

// Int local i; `lastuse` marks its last use.
inline data_unit local(int i, bool lastuse = false)
{
    data_unit u{};
    u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_INT << 4) | (lastuse ? 0x100 : 0));
    u.unit.d.data = static_cast<uint16_t>(i);
    return u;
}
inline data_unit konst(int32_t v)
{
    data_unit u{};
    u.unit.tag = static_cast<uint16_t>((v < 0 ? MC_NEG_LITERAL : MC_POS_LITERAL) | (TP_INT << 4));
    u.unit.d.data = static_cast<uint16_t>(v < 0 ? -v : v);
    return u;
}
inline data_unit none() { return data_unit{}; }

inline int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t wrap_div(int32_t a, int32_t b) { return b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b; }

// Catch classes: arithmetic takes the division's exception, io never matches it.
inline ClassClass arithmetic_class, io_class;
inline bool_t catch_instance(HObject *o, ClassClass *cb, ExecEnv *)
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
    // Whether finish() counts the edges entering each block (n_bwd_entry) as the front end
    // does: a block with one entry then takes the moves of that edge at its head. Left off,
    // every block is entered as a join.
    bool count_entries = false;
    // Whether finish() gives the method its method pool (a test of a missing pool clears it).
    bool method_pool = true;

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
        minfo.method_attrib |= MATTR_NO_LIVEVAR;   // as the pipeline leaves it: no liveness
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
    // A quadruple whose sources are an operand list.
    std::vector<std::unique_ptr<oprnd_list>> lists;
    codeattribute &quad_list(int b, int opc, int idx1, data_unit t, std::vector<data_unit> sources)
    {
        codeattribute &ca = quad(b, opc, idx1, t, none(), none());
        Quadruple &q = ca.q.quadruple;
        q.tag_opc = static_cast<uint16_t>(TAG_OPC_EXCEPTION_FREE | UD_MULTIPLEOPRND);
        oprnd_list **link = &q.source.op_list;
        *link = nullptr;
        for (const data_unit &u : sources) {
            lists.push_back(std::make_unique<oprnd_list>());
            lists.back()->source = u;
            lists.back()->next = nullptr;
            *link = lists.back().get();
            link = &lists.back()->next;
        }
        return ca;
    }
    void edges(int b, std::vector<BBidxT> s) { succ[b] = std::move(s); }
    // Try region `r` covers blocks [first, end); its handler block catches class index cpx.
    struct Entry {
        int first, end, handler, cpx;
    };
    std::vector<Entry> entries;

    // Lays out the tables as the front end leaves them (once; emit() calls it).
    bool finished = false;
    void finish()
    {
        if (finished)
            return;
        finished = true;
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
        if (count_entries)
            for (int b = 0; b < n; b++)
                for (BBidxT t : succ[b])
                    table[t]->n_bwd_entry++;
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
        if (minfo.wsid == nullptr && method_pool)   // as the compilation set-up makes it
            minfo.wsid = jit_wmem_init(0, FALSE);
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
        for (auto &l : sub_lists)   // subroutine entries, as the pseudo entry block lists them
            table[l[0]]->attr |= BBATTR_SET_TRY_REGION_NO;
        ASSERT_EQ(generate_ccf(&minfo), 0);
    }

    // Runs the emission driver over the method, with the compile request `request` when one is
    // given (a null request leaves the method's own, none unless the test set one). False when
    // the driver gave the compilation up (`given_up` says why); otherwise `result` is its answer
    // and, on success, gen_last_emitted locates the code.
    std::string given_up;
    JIT_Result_type result = JIT_SUCCESS_RETURN;
    void *rmmi = nullptr;   // the transfer point's run-time record install() made, if any
    bool emit(CRinfoT *request)
    {
        finish();
        if (request != nullptr)
            minfo._crinfo = request;
        static std::jmp_buf env;
        static std::string *why;
        why = &given_up;
        given_up.clear();
        auto saved = gen_give_up;
        gen_give_up = [](INSTATTR *, const char *what) {
            *why = what;
            std::longjmp(env, 1);
        };
        if (setjmp(env) != 0) {
            gen_give_up = saved;
            return false;
        }
        result = JITGenNativeCode_state(&minfo);
        gen_give_up = saved;
        if (result == JIT_SUCCESS_RETURN) {
            EXPECT_GE(minfo.estimate_code_size,
                      static_cast<uint32_t>(gen_last_emitted.code_end - gen_last_emitted.code_start))
                << "the size pass bounds the write pass";
        }
        return true;
    }

    // Emits the method and makes it the method's compiled code; false when it was given up.
    bool install()
    {
        finish();
        // The compile record through which the driver hands the frame walker's tables (stack-
        // pointer offsets) to the registration, as the compile path does.
        static jit_ee_tmp_ext_t rec;
        rec = jit_ee_tmp_ext_t{};
        JITEE *jee = EE2JITEE(lumora_EE());
        rec.save = jee->privateInfo;
        jee->privateInfo = &rec;
        // The scheduled build of the tests emits with a compile request that leaves the write
        // pass scheduled; without a request the driver keeps the order of emission.
#ifdef CODEGEN_SCHEDULED
        static CRinfoT request{};
        bool emitted = emit(&request);
#else
        bool emitted = emit(nullptr);
#endif
        rmmi = rec.rmmi_info;
        if (!emitted || result != JIT_SUCCESS_RETURN) {
            jee->privateInfo = rec.save;
            return false;
        }
        register_committed_code0(cc, &mb, gen_last_emitted.code_start, gen_last_emitted.code_end - 1, nullptr,
                                 nullptr, cf_jit, 0, nullptr);
        jee->privateInfo = rec.save;
        registered = true;
        cc->cc_md.init_spo = gen_last_emitted.init_spo;
        mb.xe.jit_data.CompiledCode = gen_last_emitted.entry;
        mb.member.access |= ACC_MACHINE_COMPILED;
        mb.invoker = jit_invokeCompiledEntryMethod;
        return true;
    }
};

}  // namespace qm_test
