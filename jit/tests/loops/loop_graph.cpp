#include "loop_graph.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename T> T *pool_new(MinfoT *m, size_t n)
{
    size_t bytes = (n > 0 ? n : 1) * sizeof(T);
    void *p = jit_wmem_alloc(TRUE, m->wsid, bytes);
    memset(p, 0, bytes);
    return static_cast<T *>(p);
}

bool is_compare(uint32_t opc)
{
    return opc == OPC_ICMP1 || opc == OPC_ICMP2 || opc == OPC_ACMP1 || opc == OPC_ACMP2 || opc == OPC_FCMP_BRANCH ||
           opc == OPC_DCMP_BRANCH || opc == OPC_LCMP_BRANCH;
}

bool is_nop(CattrT ca) { return Get_OPC(ca) == OPC_OTHER && Get_OTHERS_OP(ca) == OTHERS_OP_NOP; }

int pc_of(CattrT ca) { return ca->q.uraquad.u1.s1.data19.pc; }

} // namespace

LoopGraph::LoopGraph(int n_real_blocks) : n_real(n_real_blocks)
{
    cb.name = const_cast<char *>("LoopFixture");
    mb.member.clazz = &cb;
    mb.member.name = const_cast<char *>("run");
    mb.member.signature = const_cast<char *>("()I");
    m.mb = &mb;
    m._crinfo = &cr;
    cr._mb = &mb;
    m.wsid = jit_wmem_init(0, FALSE);
    m.wsid_local = jit_wmem_init(0, FALSE);
    m.nlocals = 1;
    m.maxstack = 2;
    m.n_bb = n_real + 2;
    m.bb_table_size = m.n_bb;
    m.bb_table = pool_new<BBattrT *>(&m, (size_t)m.n_bb);
    for (int b = 0; b < m.n_bb; b++) {
        BBattrT *bb = pool_new<BBattrT>(&m, 1);
        bb->bb_id = b;
        bb->mb = &mb;
        bb->try_region_no = -1;
        bb->cfinfo_idx = (uint32_t)-1;
        bb->rsfs_idx = SF_SUPPL_NOT_SET;
        m.bb_table[b] = bb;
        orig.push_back(bb);
    }
    succ.resize((size_t)m.n_bb);
}

LoopGraph::~LoopGraph() = default;

CattrT LoopGraph::add(int b, uint32_t opc)
{
    BBattrT *bb = orig[(size_t)b];
    if (bb->ca_table == nullptr) {
        bb->ca_table = pool_new<CattrT>(&m, 5);
        bb->ca_table_size = 4;
    }
    CattrT ca = pool_new<codeattribute>(&m, 1);
    ca->attr = opc;
    ca->q.uraquad.u1.s1.data19.pc = ++pc;
    bb->ca_table[bb->n_code++] = ca;
    return ca;
}

void LoopGraph::next(int b, int to)
{
    add(b, OPC_ILOAD);
    succ[(size_t)b] = {to};
}

void LoopGraph::go(int b, int to)
{
    add(b, OPC_GOTO)->e.ext_attr = (uintptr_t)to;
    succ[(size_t)b] = {to};
}

void LoopGraph::ret(int b)
{
    add(b, OPC_ILOAD);
    add(b, OPC_IRETURN);
    succ[(size_t)b] = {n_real + 1};
}

void LoopGraph::cond(int b, int fall, int jump, int cc, bool array_load, uint32_t opc)
{
    if (array_load)
        add(b, OPC_IALOAD);
    add(b, OPC_ILOAD);
    CattrT q = add(b, opc);
    q->u.h.idx1 = (uint16_t)cc;
    q->e.ext_attr = (uintptr_t)jump;
    cond_of[pc_of(q)] = cc;
    succ[(size_t)b] = {fall, jump};
}

void LoopGraph::handler(const std::vector<int> &in_try, int handler_block)
{
    handlers.emplace_back(in_try, handler_block);
}

void LoopGraph::transfer(int entry, int head, int bwdj)
{
    tp_entry = entry;
    tp_head = head;
    tp_bwdj = bwdj;
    go(entry, head);
}

void LoopGraph::finish()
{
    int term = n_real + 1;
    BBattrT *t = orig[(size_t)term];
    t->fwd_entry = pool_new<BBidxT>(&m, (size_t)m.n_bb);
    m.n_code = 0;
    for (int b = 1; b <= n_real; b++) {
        BBattrT *bb = orig[(size_t)b];
        const std::vector<int> &s = succ[(size_t)b];
        bb->n_fwd_entry = (int32_t)s.size();
        bb->fwd_entry = pool_new<BBidxT>(&m, s.size());
        for (size_t i = 0; i < s.size(); i++) {
            bb->fwd_entry[i] = s[i];
            if (s[i] == term)
                t->fwd_entry[t->n_bwd_entry++] = b;
            else
                orig[(size_t)s[i]]->n_bwd_entry++;
        }
        m.n_code += (int32_t)bb->n_code;
    }

    std::vector<int> entries = {1};
    for (auto &h : handlers)
        entries.push_back(h.second);
    if (tp_entry != 0)
        entries.push_back(tp_entry);
    BBattrT *bb0 = orig[0];
    bb0->n_fwd_entry = (int32_t)entries.size();
    bb0->fwd_entry = pool_new<BBidxT>(&m, entries.size());
    for (size_t i = 0; i < entries.size(); i++) {
        bb0->fwd_entry[i] = entries[i];
        orig[(size_t)entries[i]]->n_bwd_entry++;
    }

    int n_eh = (int)handlers.size();
    if (n_eh > 0) {
        m.n_exception_handler_entry = n_eh;
        m.exception_handler_table_size = n_eh;
        m.n_try_region = n_eh;
        m.exception_handler_table = pool_new<CatchFrameJIT>(&m, (size_t)n_eh);
        compiledCatchFrame *ccf = pool_new<compiledCatchFrame>(&m, (size_t)n_eh);
        for (int e = 0; e < n_eh; e++) {
            m.exception_handler_table[e].handler_pc = (uint16_t)handlers[(size_t)e].second;
            ccf[e].n_catcher = 1;
            ccf[e].entry_top = pool_new<compiledCatchFrameTbl>(&m, 1);
            ccf[e].entry_top[0].handler.cf_jit_index = (uint32_t)e;
            for (int b : handlers[(size_t)e].first) {
                orig[(size_t)b]->try_region_no = e;
                orig[(size_t)b]->attr |= BBATTR_IN_TRY;
            }
        }
        m.compiled_catch_frame = ccf;
    }
    if (tp_entry != 0) {
        m.method_attrib |= MATTR_TRANSFER_POINT;
        m.transfer_point_info.n_tp_entry = 1;
        TPentryT *tp = pool_new<TPentryT>(&m, 1);
        tp->_tp_entry_bbattr = tp->_tp_glue_last_bbattr = orig[(size_t)tp_entry];
        tp->bwdj_bbattr = orig[(size_t)tp_bwdj];
        tp->tp_bbattr = orig[(size_t)tp_head];
        tp->try_region_no = -1;
        m.transfer_point_info.tp_table = tp;
        orig[(size_t)tp_entry]->ext_attr |= BBEXT_TRANSFER_ENTRY_POINT | BBEXT_TRANSFER_GLUE_LAST | BBEXT_RARE_PATH;
        orig[(size_t)tp_head]->ext_attr |= BBEXT_TRANSFER_POINT;
        orig[(size_t)tp_bwdj]->ext_attr |= BBEXT_TRANSFER_BWDJ;
    }
    m.dfs_list = pool_new<int32_t>(&m, (size_t)m.n_bb);
    ASSERT_TRUE(generate_dfs_list(&m));
}

std::string LoopGraph::loops()
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    jit_dump_loops(fp, &m);
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    return s;
}

std::string LoopGraph::shape()
{
    std::string s;
    for (int b = 1; b < m.n_bb - 1; b++) {
        BBattrT *bb = m.bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        if (!s.empty())
            s += ' ';
        s += std::to_string(b);
        if (bb->n_code == 1 && is_nop(bb->ca_table[0]))
            s += '~';
        s += ':';
        for (int i = 0; i < bb->n_fwd_entry; i++)
            s += (i == 0 ? "" : ",") + std::to_string(bb->fwd_entry[i]);
        CattrT last = bb->n_code > 0 ? bb->ca_table[bb->n_code - 1] : nullptr;
        if (last != nullptr && is_compare(Get_OPC(last)))
            s += "/" + std::to_string(last->u.h.idx1);
    }
    return s;
}

void LoopGraph::expect_consistent_graph()
{
    int n = m.n_bb, term = n - 1;
    std::vector<int> preds((size_t)n, 0);
    std::vector<int> to_term;
    int32_t n_code = 0;
    for (int b = 0; b < n; b++)
        EXPECT_EQ(m.bb_table[b]->bb_id, b) << "block " << b;
    BBattrT *bb0 = m.bb_table[0];
    for (int i = 0; i < bb0->n_fwd_entry; i++)
        preds[(size_t)std::abs(bb0->fwd_entry[i])]++;
    for (int b = 1; b < term; b++) {
        BBattrT *bb = m.bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        n_code += (int32_t)bb->n_code;
        for (int i = 0; i < bb->n_fwd_entry; i++) {
            int s = bb->fwd_entry[i];
            ASSERT_TRUE(s > 0 && s < n) << "block " << b;
            EXPECT_FALSE(Is_unreach_bbattr(m.bb_table[s])) << "block " << b << " leads to an unreachable block";
            if (s == term)
                to_term.push_back(b);
            else
                preds[(size_t)s]++;
        }
        ASSERT_GT(bb->n_code, 0u) << "block " << b;
        CattrT last = bb->ca_table[bb->n_code - 1];
        if (is_compare(Get_OPC(last))) {
            ASSERT_EQ(bb->n_fwd_entry, 2) << "block " << b;
            EXPECT_EQ((int)last->e.ext_attr, bb->fwd_entry[1]) << "jump target of block " << b;
        } else if (Get_OPC(last) == OPC_GOTO) {
            EXPECT_EQ((int)last->e.ext_attr, bb->fwd_entry[0]) << "jump target of block " << b;
        }
    }
    for (int b = 1; b < term; b++) {
        if (!Is_unreach_bbattr(m.bb_table[b])) {
            EXPECT_EQ(m.bb_table[b]->n_bwd_entry, preds[(size_t)b]) << "predecessors of block " << b;
        }
    }
    BBattrT *t = m.bb_table[term];
    std::vector<int> listed(t->fwd_entry, t->fwd_entry + t->n_bwd_entry);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, to_term) << "the terminal's list";
    EXPECT_EQ(m.n_code, n_code);
}

std::vector<int> LoopGraph::run(const std::map<int, std::vector<bool>> &outcomes, int start, int limit)
{
    std::map<int, size_t> used;
    std::vector<int> trace;
    int term = m.n_bb - 1;
    int b = start > 0 ? start : m.bb_table[0]->fwd_entry[0];
    for (int steps = 0; b != term && (int)trace.size() < limit && steps < 100 * limit; steps++) {
        BBattrT *bb = m.bb_table[b];
        for (uint32_t i = 0; i < bb->n_code; i++)
            if (!is_nop(bb->ca_table[i]))
                trace.push_back(pc_of(bb->ca_table[i]));
        CattrT last = bb->ca_table[bb->n_code - 1];
        if (!is_compare(Get_OPC(last))) {
            b = bb->fwd_entry[0];
            continue;
        }
        int p = pc_of(last);
        auto it = outcomes.find(p);
        size_t k = used[p]++;
        bool holds = it != outcomes.end() && k < it->second.size() && it->second[k];
        int built = cond_of.at(p);
        int now = last->u.h.idx1;
        bool taken = false;
        if (now == built)
            taken = holds;
        else if (now == reverse_jump_cond_common(built))
            taken = !holds;
        else
            ADD_FAILURE() << "block " << b << " tests condition " << now << ", built with " << built;
        b = bb->fwd_entry[taken ? 1 : 0];
    }
    trace.push_back(b == term ? -1 : -2);   // -1: left the method; -2: still running
    return trace;
}

void LoopTest::SetUp()
{
    fake_vm_start_compiler();
    memset(&rec, 0, sizeof rec);
    EE2JITEE(fake_vm_ee())->privateInfo = &rec;
    rec.p_env = &env;
    jit_options_discard();
}

void LoopTest::TearDown()
{
    jit_options_discard();
    jit_wmem_free_all();
    EE2JITEE(fake_vm_ee())->privateInfo = nullptr;
}

void LoopTest::use_options(LoopGraph &g, const char *options)
{
    jit_options_discard();
    setCompileOptions(options);
    activateOptions(g.cb.name, g.mb.member.name, g.mb.member.signature);
}
