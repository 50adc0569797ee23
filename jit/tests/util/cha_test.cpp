// Class-hierarchy database, assumption sets, queries and patch sites on fixture class graphs.
// Expected values are worked out by hand from the graphs: which slots each class fills with a
// concrete method of its own, the order in which classes hang under their superclass, and the
// bytes a patched site must hold.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <atomic>
#include <csetjmp>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "committed_code.h"
#include "fake_vm.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_quad.h"
#include "jit_execenv.h"
#include "jit_mem.h"
#include "jit_wmem.h"

namespace {

// ---------------------------------------------------------------------------------------
// Fixture classes: a class declares methods by name; a name its superclass has in its method
// table takes that slot (an override), any other gets a new slot. Interfaces list their methods
// in interface slots; a class's interface table maps them to its own slots by name.

struct MethodSpec {
    const char *name;
    bool abstract_ = false;
};

struct FakeClass {
    ClassClass cb{};
    std::deque<MethodBlock> methods;   // stable addresses
    std::vector<MethodBlock *> table;  // slot -> method (slot 0 empty)
    std::vector<cp_item_type> pool;
    std::vector<unsigned char> types;
    std::vector<uint16_t> impl_idx;
    std::vector<imethodtable_entry> itable_entries;
    std::deque<std::vector<uint32_t>> offsets;
    std::vector<unsigned char> mt_mem, imt_mem;
    std::string name;
};

class Graph {
public:
    ~Graph() = default;

    ClassClass *cls(const char *name, ClassClass *super, std::vector<MethodSpec> ms,
                    std::vector<ClassClass *> intfs = {}, bool is_interface = false)
    {
        classes_.emplace_back();
        FakeClass &f = classes_.back();
        f.name = name;
        f.cb.name = const_cast<char *>(f.name.c_str());
        f.cb.superclass = super;
        f.cb.access = is_interface ? (ACC_INTERFACE | ACC_ABSTRACT) : 0;
        f.cb.shared_state = CCS_LINKED;
        f.table.push_back(nullptr);
        FakeClass *sf = super != nullptr ? of(super) : nullptr;
        if (sf != nullptr && !is_interface)
            f.table = sf->table;
        for (const MethodSpec &m : ms) {
            f.methods.emplace_back();
            MethodBlock &mb = f.methods.back();
            mb.member.clazz = &f.cb;
            mb.member.name = const_cast<char *>(m.name);
            mb.member.signature = const_cast<char *>("()I");
            mb.member.access = m.abstract_ ? ACC_ABSTRACT : 0;
            if (is_interface) {
                mb.member.offset = static_cast<uint16_t>(f.methods.size() - 1);
                continue;
            }
            size_t slot = 0;
            for (size_t i = 1; i < f.table.size(); i++)
                if (f.table[i] != nullptr && strcmp(f.table[i]->member.name, m.name) == 0)
                    slot = i;
            if (slot == 0) {
                slot = f.table.size();
                f.table.push_back(nullptr);
            }
            f.table[slot] = &mb;
            mb.member.offset = static_cast<uint16_t>(slot);
        }
        f.cb.methods = &f.methods.front();
        f.cb.methods_count = static_cast<uint16_t>(f.methods.size());
        if (!is_interface) {
            f.cb.methodtable_size = static_cast<uint16_t>(f.table.size());
            f.mt_mem.resize(sizeof(methodtable) + sizeof(MethodBlock *) * f.table.size());
            auto *mt = reinterpret_cast<methodtable *>(f.mt_mem.data());
            mt->classdescriptor = &f.cb;
            for (size_t i = 0; i < f.table.size(); i++)
                mt->methods[i] = f.table[i];
            f.cb.methodtable = mt;
        }
        // Constant pool: entry 0 the type table, then one resolved class entry per interface.
        f.pool.resize(intfs.size() + 1);
        f.types.assign(intfs.size() + 1, 0);
        for (size_t k = 0; k < intfs.size(); k++) {
            f.pool[k + 1].clazz = intfs[k];
            f.types[k + 1] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
            f.impl_idx.push_back(static_cast<uint16_t>(k + 1));
        }
        f.pool[0].type = f.types.data();
        f.cb.constantpool = f.pool.data();
        f.cb.constantpool_count = static_cast<uint16_t>(f.pool.size());
        f.cb.implements = f.impl_idx.empty() ? nullptr : f.impl_idx.data();
        f.cb.implements_count = static_cast<uint16_t>(f.impl_idx.size());
        build_itable(f, intfs, is_interface);
        return &f.cb;
    }

    FakeClass *of(ClassClass *cb)
    {
        for (FakeClass &f : classes_)
            if (&f.cb == cb)
                return &f;
        return nullptr;
    }

    MethodBlock *slot(ClassClass *cb, const char *name)
    {
        FakeClass *f = of(cb);
        for (MethodBlock &m : f->methods)
            if (strcmp(m.member.name, name) == 0)
                return &m;
        return nullptr;
    }

private:
    // Every interface the class implements (with their super-interfaces, and for an interface
    // the interface itself), each with its methods' slots in this class.
    void build_itable(FakeClass &f, const std::vector<ClassClass *> &intfs, bool is_interface)
    {
        std::vector<ClassClass *> all;
        if (is_interface)
            all.push_back(&f.cb);
        auto add = [&all](ClassClass *i) {
            for (ClassClass *a : all)
                if (a == i)
                    return;
            all.push_back(i);
        };
        if (f.cb.superclass != nullptr && !is_interface && f.cb.superclass->imethodtable != nullptr) {
            imethodtable *s = f.cb.superclass->imethodtable;
            for (int k = 0; k < s->icount; k++)
                add(s->itable[k].classdescriptor);
        }
        for (ClassClass *i : intfs) {
            imethodtable *s = i->imethodtable;
            for (int k = 0; s != nullptr && k < s->icount; k++)
                add(s->itable[k].classdescriptor);
        }
        if (all.empty())
            return;
        f.imt_mem.resize(sizeof(imethodtable) + sizeof(imethodtable_entry) * all.size());
        auto *imt = reinterpret_cast<imethodtable *>(f.imt_mem.data());
        imt->icount = static_cast<int32_t>(all.size());
        for (size_t k = 0; k < all.size(); k++) {
            FakeClass *fi = of(all[k]);
            f.offsets.emplace_back();
            std::vector<uint32_t> &o = f.offsets.back();
            for (MethodBlock &im : fi->methods) {
                uint32_t s = 0;
                for (size_t i = 1; !is_interface && i < f.table.size(); i++)
                    if (f.table[i] != nullptr && strcmp(f.table[i]->member.name, im.member.name) == 0)
                        s = static_cast<uint32_t>(i);
                o.push_back(s);
            }
            imt->itable[k].classdescriptor = all[k];
            imt->itable[k].offsets = o.data();
        }
        f.cb.imethodtable = imt;
    }

    std::deque<FakeClass> classes_;
};

bool_t subclass_of(ClassClass *cb, ClassClass *super, ExecEnv *)
{
    for (; cb != nullptr; cb = cb->superclass)
        if (cb == super)
            return TRUE;
    return FALSE;
}

class Cha : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_vm_start_compiler();
        static bool started;
        if (!started) {
            started = true;
            lumora_is_subclass_of = subclass_of;
            ASSERT_EQ(jit_init_cha(), 0);
        }
    }
    ClassClass *object()
    {
        ClassClass *o = g.cls("java/lang/Object", nullptr, {{"hashCode"}, {"toString"}});
        return o;
    }
    Graph g;
};

uint32_t bit(uint32_t slot) { return 0x80000000u >> (slot % 32); }

std::vector<ClassClass *> subclasses(ClassClass *cb)
{
    std::vector<ClassClass *> v;
    cha_p cp = search_cha_t(cb);
    for (uint32_t i = 0; cp != nullptr && i < cp->n_subclass; i++)
        v.push_back(cp->subcp[i]->cb);
    return v;
}

size_t n_sets(ClassClass *cb)
{
    size_t n = 0;
    for (applies2set_p ap = search_cha_t(cb)->applies2set; ap != nullptr; ap = ap->next)
        n++;
    return n;
}

// Registration as the class hook makes it.
void add(ClassClass *cb)
{
    ASSERT_EQ(AddClass(cb, TRUE, FALSE, 0, FALSE), JIT_SUCCESS_RETURN);
}

} // namespace

// No option is set in this process: the database is on.
TEST_F(Cha, DatabaseIsOn)
{
    EXPECT_FALSE(cha_disabled());
}

TEST_F(Cha, PlaceholdersAndOverrideBits)
{
    ClassClass *o = object();
    // A: toString overridden (slot 2), run new (slot 3), abs new and abstract (slot 4).
    ClassClass *a = g.cls("A", o, {{"toString"}, {"run"}, {"abs", true}});
    // B: inherits toString, overrides run with an abstract method, abs with a concrete one.
    ClassClass *b = g.cls("B", a, {{"run", true}, {"abs"}});
    add(a);   // before Object: Object gets a placeholder
    cha_p ocp = search_cha_t(o);
    ASSERT_NE(ocp, nullptr);
    EXPECT_FALSE(ocp->is_instanciated);
    EXPECT_EQ(subclasses(o), std::vector<ClassClass *>{a});
    cha_p acp = search_cha_t(a);
    ASSERT_NE(acp, nullptr);
    EXPECT_TRUE(acp->is_instanciated);
    EXPECT_EQ(acp->n_mtable, 1u);
    // Inherited slots are clear while the superclass is only a placeholder.
    EXPECT_EQ(acp->mtable[0], bit(3));
    add(o);
    EXPECT_TRUE(ocp->is_instanciated);
    EXPECT_EQ(ocp->mtable[0], 0u) << "java/lang/Object gets no bits";
    add(b);
    cha_p bcp = search_cha_t(b);
    EXPECT_EQ(bcp->mtable[0], bit(4));
    // Registering again changes nothing.
    uint32_t before = bcp->mtable[0];
    add(b);
    EXPECT_EQ(bcp->mtable[0], before);
    EXPECT_EQ(subclasses(a), std::vector<ClassClass *>{b});
}

TEST_F(Cha, ManyOverrideWordsMostSignificantBitFirst)
{
    ClassClass *o = object();
    std::vector<MethodSpec> ms;
    static char names[40][8];
    for (int i = 0; i < 40; i++) {
        snprintf(names[i], sizeof names[i], "m%d", i);
        ms.push_back({names[i], i % 3 == 0});
    }
    ClassClass *c = g.cls("Wide", o, ms);
    add(o);
    add(c);
    cha_p cp = search_cha_t(c);
    ASSERT_EQ(cp->n_mtable, 2u);   // 43 slots
    // Slots 3.. hold m0.. m39; m0, m3, m6... are abstract.
    uint32_t want[2] = {0, 0};
    for (int i = 0; i < 40; i++)
        if (i % 3 != 0)
            want[(i + 3) / 32] |= bit(static_cast<uint32_t>(i + 3));
    EXPECT_EQ(cp->mtable[0], want[0]);
    EXPECT_EQ(cp->mtable[1], want[1]);
    EXPECT_EQ(cp->mtable[0] & 0x80000000u, 0u) << "slot 0 never set";
}

TEST_F(Cha, SubclassListGrowthAndRemoval)
{
    ClassClass *o = object();
    ClassClass *base = g.cls("Base", o, {{"run"}});
    add(o);
    add(base);
    const uint32_t want_cap[10] = {4, 4, 4, 4, 6, 6, 9, 9, 9, 13};
    std::vector<ClassClass *> subs;
    static char names[10][8];
    for (int i = 0; i < 10; i++) {
        snprintf(names[i], sizeof names[i], "S%d", i);
        subs.push_back(g.cls(names[i], base, {}));
        add(subs.back());
        EXPECT_EQ(search_cha_t(base)->max_subclass, want_cap[i]) << "after subclass " << i + 1;
    }
    EXPECT_EQ(subclasses(base), subs);
    // The last one goes by the decrement alone; an earlier one is replaced by the last entry.
    DeleteClass(subs[9]);
    EXPECT_EQ(search_cha_t(subs[9]), nullptr);
    std::vector<ClassClass *> want(subs.begin(), subs.begin() + 9);
    EXPECT_EQ(subclasses(base), want);
    DeleteClass(subs[2]);
    want[2] = subs[8];
    want.pop_back();
    EXPECT_EQ(subclasses(base), want);
}

TEST_F(Cha, InterfaceImplementorsWithdrawTheInterfaceSets)
{
    ClassClass *o = object();
    ClassClass *i = g.cls("I", nullptr, {{"go"}}, {}, true);
    ClassClass *c1 = g.cls("C1", o, {{"go"}}, {i});
    ClassClass *c2 = g.cls("C2", o, {{"go"}}, {i});
    add(o);
    add(i);
    add(c1);
    cha_p icp = search_cha_t(i);
    EXPECT_EQ(icp->n_implements, 1u);
    EXPECT_EQ(subclasses(i), std::vector<ClassClass *>{c1});
    int n = -1;
    MethodBlock *impl = nullptr;
    MethodBlock *go = g.slot(i, "go");
    EXPECT_EQ(IsDirectBindIntf(nullptr, go, nullptr, &n, &impl), g.slot(c1, "go"));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(impl, g.slot(c1, "go"));
    EXPECT_EQ(n_sets(i), 1u);
    add(c2);
    EXPECT_EQ(icp->n_implements, 2u);
    EXPECT_EQ(n_sets(i), 0u) << "the second implementor withdraws the interface's sets";
    EXPECT_EQ(IsDirectBindIntf(nullptr, go, nullptr, &n, &impl), nullptr);
    EXPECT_EQ(n, 2);
    DeleteClass(c1);
    EXPECT_EQ(icp->n_implements, 2u) << "deletion does not lower the count";
    EXPECT_EQ(subclasses(i), std::vector<ClassClass *>{c2});
}

TEST_F(Cha, InterfaceWithoutImplementor)
{
    ClassClass *i = g.cls("Lonely", nullptr, {{"go"}}, {}, true);
    add(i);
    int n = -1;
    MethodBlock *impl = reinterpret_cast<MethodBlock *>(1);
    EXPECT_EQ(IsDirectBindIntf(nullptr, g.slot(i, "go"), nullptr, &n, &impl), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(impl, nullptr);
}

// The only implementor inherits the implementation from a superclass whose other subclass
// overrides it: the implementation is named, nothing is bound, the interface's set is recorded.
TEST_F(Cha, InterfaceImplementationOverriddenBelowItsClass)
{
    ClassClass *o = object();
    ClassClass *i = g.cls("J", nullptr, {{"go"}}, {}, true);
    ClassClass *p = g.cls("P", o, {{"go"}});
    ClassClass *q = g.cls("Q", p, {}, {i});
    ClassClass *r = g.cls("R", p, {{"go"}});
    add(o);
    add(i);
    add(p);
    add(q);
    add(r);
    int n = -1;
    MethodBlock *impl = nullptr;
    EXPECT_EQ(IsDirectBindIntf(nullptr, g.slot(i, "go"), nullptr, &n, &impl), nullptr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(impl, g.slot(p, "go"));
    EXPECT_EQ(n_sets(i), 1u);
}

TEST_F(Cha, DirectBindAndWithdrawal)
{
    ClassClass *o = object();
    ClassClass *leaf = g.cls("Leaf", o, {{"run"}});
    add(o);
    add(leaf);
    MethodBlock *run = g.slot(leaf, "run");
    EXPECT_EQ(IsDirectBind(nullptr, leaf, run), run);
    EXPECT_EQ(n_sets(leaf), 1u);
    EXPECT_EQ(IsDirectBind(nullptr, leaf, run), run);
    EXPECT_EQ(n_sets(leaf), 1u) << "the second query is answered from the set";
    // A subclass that inherits run breaks nothing; one that overrides it withdraws the set.
    ClassClass *same = g.cls("Same", leaf, {});
    add(same);
    EXPECT_EQ(n_sets(leaf), 1u);
    ClassClass *over = g.cls("Over", leaf, {{"run"}});
    add(over);
    EXPECT_EQ(n_sets(leaf), 0u);
    EXPECT_EQ(IsDirectBind(nullptr, leaf, run), nullptr);
    // The subclass that inherits run still binds to it.
    EXPECT_EQ(IsDirectBind(nullptr, same, run), run);
}

// A set recorded for receiver R breaks only for an overriding subclass of R; one recorded
// for any receiver breaks always.
TEST_F(Cha, ReceiverOfTheSetDecides)
{
    ClassClass *o = object();
    ClassClass *top = g.cls("Top", o, {{"run"}});
    ClassClass *left = g.cls("Left", top, {});
    ClassClass *right = g.cls("Right", top, {});
    add(o);
    add(top);
    add(left);
    add(right);
    MethodBlock *run = g.slot(top, "run");
    ASSERT_NE(alloc_applies2set_t(nullptr, run, left, TRUE), nullptr);
    ASSERT_NE(alloc_applies2set_t(nullptr, run, right, TRUE), nullptr);
    ClassClass *under_right = g.cls("UnderRight", right, {{"run"}});
    add(under_right);
    EXPECT_NE(search_applies2set_t(run, left), nullptr);
    EXPECT_EQ(search_applies2set_t(run, right), nullptr);
    ASSERT_NE(alloc_applies2set_t(nullptr, run, nullptr, TRUE), nullptr);
    ClassClass *under_left = g.cls("UnderLeft", left, {{"run"}});
    add(under_left);
    EXPECT_EQ(search_applies2set_t(run, left), nullptr);
    EXPECT_EQ(search_applies2set_t(run, nullptr), nullptr);
}

TEST_F(Cha, VCallTargetsInPreOrder)
{
    ClassClass *o = object();
    ClassClass *base = g.cls("VBase", o, {{"m"}});
    ClassClass *s1 = g.cls("V1", base, {{"m"}});
    ClassClass *s2 = g.cls("V2", base, {});
    ClassClass *s11 = g.cls("V11", s1, {{"m"}});
    ClassClass *s12 = g.cls("V12", s1, {{"m"}});
    ClassClass *s21 = g.cls("V21", s2, {{"m"}});
    ClassClass *s22 = g.cls("V22", s2, {{"m"}});
    for (ClassClass *c : {o, base, s1, s2, s11, s12, s21, s22})
        add(c);
    MethodBlock *buf[4] = {};
    EXPECT_EQ(GetVCallTargetMethods(g.slot(base, "m"), buf, 4), 6);
    EXPECT_EQ(buf[0], g.slot(base, "m"));
    EXPECT_EQ(buf[1], g.slot(s1, "m"));
    EXPECT_EQ(buf[2], g.slot(s11, "m"));
    EXPECT_EQ(buf[3], g.slot(s12, "m"));
    MethodBlock *all[8] = {};
    EXPECT_EQ(GetVCallTargetMethods(g.slot(base, "m"), all, 8), 6);
    EXPECT_EQ(all[4], g.slot(s21, "m"));
    EXPECT_EQ(all[5], g.slot(s22, "m"));
    // Several overriding subclasses: no direct binding, the chain is incomplete.
    EXPECT_EQ(IsDirectBind(nullptr, base, g.slot(base, "m")), nullptr);
    bool_t complete = TRUE;
    CHTravIntf nodes[4];
    CHTravInit(g.slot(base, "m"), nullptr, 4, nodes, 0, &complete);
    EXPECT_FALSE(complete);
    // A class with another loader anywhere below makes the hierarchy unknown.
    search_cha_t(s22)->has_other_loader = TRUE;
    EXPECT_EQ(GetVCallTargetMethods(g.slot(base, "m"), buf, 4), -1);
    EXPECT_EQ(IsDirectBind(nullptr, s2, g.slot(base, "m")), nullptr);
}

TEST_F(Cha, OverrideChain)
{
    ClassClass *o = object();
    ClassClass *k = g.cls("K", o, {{"m"}});
    ClassClass *k1 = g.cls("K1", k, {});
    add(o);
    add(k);
    add(k1);
    bool_t complete = FALSE;
    CHTravIntf nodes[4];
    EXPECT_EQ(CHTravInit(g.slot(k, "m"), nullptr, 4, nodes, 0, &complete), nullptr);
    EXPECT_TRUE(complete) << "nothing overrides the slot below";
    ClassClass *k11 = g.cls("K11", k1, {{"m"}});
    add(k11);
    CHTravIntf *head = CHTravInit(g.slot(k, "m"), nullptr, 4, nodes, 0, &complete);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(complete);
    EXPECT_EQ(head->mb, g.slot(k, "m"));
    ASSERT_NE(head->child, nullptr);
    EXPECT_EQ(head->child->mb, g.slot(k11, "m"));
    EXPECT_EQ(head->child->child, nullptr);
    EXPECT_EQ(head->sibling, nullptr);
}

// ---------------------------------------------------------------------------------------
// Code records of one compilation

namespace {

struct Compilation {
    MinfoT minfo{};
    Compilation(MethodBlock *mb, void *code_start)
    {
        minfo.wsid = jit_wmem_init(0x1000, FALSE);
        minfo.mb = mb;
        minfo.codebuf_memtop = code_start;
    }
    ~Compilation() { jit_wmem_free(minfo.wsid); }
};

} // namespace

TEST_F(Cha, GrowingSetKeepsTheCompilationTable)
{
    ClassClass *o = object();
    ClassClass *w = g.cls("Grow", o, {{"run"}});
    add(o);
    add(w);
    MethodBlock *run = g.slot(w, "run");
    applies2set_p ap = alloc_applies2set_t(nullptr, run, nullptr, TRUE);
    ASSERT_NE(ap, nullptr);
    static MethodBlock compiled;
    static uint8_t code[64];
    Compilation c(&compiled, code);
    for (int i = 0; i < 9; i++)
        ASSERT_EQ(add_applies2set_codeinfo(&c.minfo, ap, nullptr, nullptr, &compiled, nullptr), JIT_SUCCESS_RETURN);
    EXPECT_EQ(ap->max_codeinfo, 12u);
    EXPECT_EQ(c.minfo.n_codeinfo_table, 9u);
    EXPECT_EQ(c.minfo.codeinfo_table_size, 12u);
    for (uint32_t i = 0; i < 9; i++)
        EXPECT_EQ(c.minfo.codeinfo_table[i], &ap->codeinfo[i]);
    Prolog_RegistCodeInfo(&c.minfo);
    for (uint32_t i = 0; i < 9; i++)
        EXPECT_EQ(ap->codeinfo[i].mbstart, code);
    EXPECT_EQ(c.minfo.n_codeinfo_table, 0u);
    // A failed compilation cancels its records.
    Compilation failed(&compiled, code);
    ASSERT_EQ(add_applies2set_codeinfo(&failed.minfo, ap, nullptr, nullptr, &compiled, nullptr), JIT_SUCCESS_RETURN);
    UnRegistCodeInfo(&failed.minfo);
    EXPECT_EQ(ap->codeinfo[9].codemb, nullptr);
    EXPECT_EQ(ap->codeinfo[0].codemb, &compiled);
}

// A class that breaks an assumption loads while a compilation that relies on it still runs: the
// compilation's records stay valid memory until it commits (a commit into freed records would
// write code addresses into blocks the memory manager has handed out again).
TEST_F(Cha, WithdrawalWhileACompilationRunsKeepsItsRecords)
{
    ClassClass *o = object();
    ClassClass *p = g.cls("Pending", o, {{"run"}});
    add(o);
    add(p);
    MethodBlock *run = g.slot(p, "run");
    static MethodBlock compiled;
    static uint8_t code[64];
    Compilation c(&compiled, code);
    ASSERT_EQ(IsDirectBind(nullptr, p, run), run);
    ASSERT_EQ(RegistMethodPreexistence(&c.minfo, p, run, &compiled), JIT_SUCCESS_RETURN);
    ASSERT_EQ(c.minfo.n_codeinfo_table, 1u);
    codeinfo *record = c.minfo.codeinfo_table[0];
    add(g.cls("PendingSub", p, {{"run"}}));
    EXPECT_EQ(record->codemb, nullptr) << "the withdrawal cancels the record";
    // Blocks of the records' size handed out now, cleared.
    std::vector<uint8_t *> taken;
    for (int i = 0; i < 16; i++) {
        auto *b = static_cast<uint8_t *>(jit_mem_alloc(sizeof(codeinfo) * 8, CHA));
        ASSERT_NE(b, nullptr);
        memset(b, 0, sizeof(codeinfo) * 8);
        taken.push_back(b);
    }
    Prolog_RegistCodeInfo(&c.minfo);
    for (uint8_t *b : taken) {
        for (size_t k = 0; k < sizeof(codeinfo) * 8; k++)
            ASSERT_EQ(b[k], 0) << "the commit wrote into a block handed out after the withdrawal";
        jit_mem_free(b);
    }
}

TEST_F(Cha, BrokenAssumptionFailsPreexistence)
{
    ClassClass *o = object();
    ClassClass *p = g.cls("Pre", o, {{"run"}});
    add(o);
    add(p);
    MethodBlock *run = g.slot(p, "run");
    static MethodBlock compiled;
    Compilation c(&compiled, nullptr);
    regist_preexistence_method(&c.minfo, run, p);
    regist_preexistence_method(&c.minfo, run, p);
    ASSERT_NE(c.minfo.preexistence_p, nullptr);
    EXPECT_EQ(c.minfo.preexistence_p->n_preexistence_info, 1u) << "pairs are unique";
    EXPECT_EQ(regist_preexistence_cha(&c.minfo), JIT_SUCCESS_RETURN);
    applies2set_p ap = search_applies2set_t(run, p);
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->n_codeinfo, 1u);
    EXPECT_EQ(ap->codeinfo[0].codeptr, nullptr);
    ap->result = FALSE;
    EXPECT_EQ(IsDirectBind(nullptr, p, run), nullptr) << "a set known broken answers no";
    Compilation again(&compiled, nullptr);
    regist_preexistence_method(&again.minfo, run, p);
    EXPECT_EQ(regist_preexistence_cha(&again.minfo), JIT_FAIL_RETURN);
    // The seventh pair grows the list to 9 entries.
    Compilation many(&compiled, nullptr);
    static ClassClass receivers[7];
    for (ClassClass &r : receivers)
        regist_preexistence_method(&many.minfo, run, &r);
    EXPECT_EQ(many.minfo.preexistence_p->n_preexistence_info, 7u);
    EXPECT_EQ(many.minfo.preexistence_p->max_preexistence_info, 9u);
}

// A pre-existence assumption that the compilation's pool cannot record leaves the compilation
// through the compile loop's exit instead of being dropped (code compiled under a forgotten
// assumption would never be invalidated).
TEST_F(Cha, UnrecordablePreexistenceLeavesTheCompilation)
{
    ClassClass *o = object();
    ClassClass *p = g.cls("PreFull", o, {{"run"}});
    add(o);
    add(p);
    MethodBlock *run = g.slot(p, "run");
    static MethodBlock compiled;
    jit_ee_tmp_ext_t rec{};
    EE2JITEE(fake_vm_ee())->privateInfo = &rec;
    jmp_buf env;
    rec.p_env = &env;
    MinfoT minfo{};
    minfo.mb = &compiled;
    minfo.wsid = nullptr;   // a pool that has nothing left to give
    volatile bool returned = false;
    int value = setjmp(env);
    if (value == 0) {
        regist_preexistence_method(&minfo, run, p);
        returned = true;
    }
    EE2JITEE(fake_vm_ee())->privateInfo = nullptr;
    EXPECT_FALSE(returned) << "the assumption was dropped and the compilation went on";
    EXPECT_EQ(value, JIT_WMEM_NOMEM);
    EXPECT_EQ(minfo.preexistence_p, nullptr);
}

// ---------------------------------------------------------------------------------------
// Patch sites

namespace {

// An executable page holding a function whose first five bytes are the site:
//   site: mov eax, 1 ; ret ; general: mov eax, 2 ; ret
struct PatchableFunction {
    uint8_t *page;
    PatchableFunction()
    {
        page = static_cast<uint8_t *>(
            mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        const uint8_t body[] = {0xB8, 1, 0, 0, 0, 0xC3, 0xB8, 2, 0, 0, 0, 0xC3};
        memcpy(page + 0x40, body, sizeof body);
    }
    ~PatchableFunction() { munmap(page, 4096); }
    uint8_t *site() const { return page + 0x40; }
    int call() const { return reinterpret_cast<int (*)(void)>(site())(); }
};

cha_patching_code_info record(int len, uint8_t *site, uint8_t *target)
{
    cha_patching_code_info r;
    memset(&r, 0x90, sizeof r);
    r.len = static_cast<uint8_t>(len);
    int32_t d = static_cast<int32_t>(target - (site + len));
    if (len == 2) {
        r.code[0] = 0xEB;
        r.code[1] = static_cast<uint8_t>(d);
    } else {
        r.code[0] = 0xE9;
        memcpy(&r.code[1], &d, 4);
    }
    return r;
}

} // namespace

TEST_F(Cha, PatchWritesTheJumpAndKeepsTheBytes)
{
    for (int len : {2, 5}) {
        SCOPED_TRACE(len);
        PatchableFunction f;
        EXPECT_EQ(f.call(), 1);
        cha_patching_code_info r = record(len, f.site(), f.site() + 6);
        CallBackInvalidateCode(f.site(), &r);
        const uint8_t original[5] = {0xB8, 1, 0, 0, 0};
        EXPECT_EQ(memcmp(r.backup, original, static_cast<size_t>(len)), 0);
        EXPECT_EQ(memcmp(f.site(), r.code, static_cast<size_t>(len)), 0);
        EXPECT_EQ(f.call(), 2);
    }
}

// Another thread keeps calling through the site while it is patched: every call answers 1
// (before) or 2 (after), and once it has seen 2 it never sees 1 again.
TEST_F(Cha, PatchWhileAnotherThreadRunsThroughTheSite)
{
    for (int len : {2, 5}) {
        SCOPED_TRACE(len);
        PatchableFunction f;
        std::atomic<long> calls{0};
        std::atomic<bool> bad{false};
        std::atomic<bool> patched{false};
        std::thread runner([&] {
            bool seen2 = false;
            for (;;) {
                int v = f.call();
                calls++;
                if (v == 2)
                    seen2 = true;
                else if (v != 1 || seen2)
                    bad = true;
                if (seen2 && patched && calls > 0)
                    return;
            }
        });
        while (calls < 1000)
            std::this_thread::yield();
        cha_patching_code_info r = record(len, f.site(), f.site() + 6);
        CallBackInvalidateCode(f.site(), &r);
        patched = true;
        runner.join();
        EXPECT_FALSE(bad);
        EXPECT_EQ(f.call(), 2);
    }
}

// Withdrawing a set whose code was freed meanwhile patches nothing; a live registered site is
// patched once.
TEST_F(Cha, WithdrawalPatchesOnlyLiveCode)
{
    ClassClass *o = object();
    ClassClass *t = g.cls("Target", o, {{"run"}});
    add(o);
    add(t);
    MethodBlock *run = g.slot(t, "run");
    ASSERT_EQ(IsDirectBind(nullptr, t, run), run);
    applies2set_p ap = search_applies2set_t(run, t);
    ASSERT_NE(ap, nullptr);
    PatchableFunction live, gone;
    static MethodBlock caller;
    static committed_code cc;
    register_committed_code0(&cc, &caller, live.page, live.page + 0x100, nullptr, nullptr, nullptr, 0, nullptr);
    cha_patching_code_info r1 = record(2, live.site(), live.site() + 6);
    cha_patching_code_info r2 = record(2, gone.site(), gone.site() + 6);
    ASSERT_EQ(add_applies2set_codeinfo(nullptr, ap, live.site(), &r1, &caller, live.page), JIT_SUCCESS_RETURN);
    ASSERT_EQ(add_applies2set_codeinfo(nullptr, ap, gone.site(), &r2, &caller, gone.page), JIT_SUCCESS_RETURN);
    ClassClass *over = g.cls("TargetOver", t, {{"run"}});
    add(over);
    EXPECT_EQ(n_sets(t), 0u);
    EXPECT_EQ(live.call(), 2);
    EXPECT_EQ(gone.call(), 1) << "code not in the registry is left alone";
    committed_code *table[1] = {&cc};
    set_cc_delayed_free(&cc);   // leaves the fixture method alone
    deregister_committed_code(table, 1);
}

// Unloading hands the class's compiled code to the delayed free and commits it, so that the
// next completion really frees it.
TEST_F(Cha, UnloadedClassCodeIsFreed)
{
    ClassClass *o = object();
    ClassClass *u = g.cls("Unloaded", o, {{"run"}});
    MethodBlock *run = g.slot(u, "run");
    // A method's code list: its committed_code record first, then its code.
    void *record = nullptr;
    void *mem = nullptr;
    code_list *list = nullptr;
    jit_code_mem_alloc(&record, &list, sizeof(committed_code));
    jit_code_mem_alloc(&mem, &list, 256);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(mem, nullptr);
    auto *cc = static_cast<committed_code *>(record);
    register_committed_code0(cc, run, static_cast<uint8_t *>(mem), static_cast<uint8_t *>(mem) + 200, nullptr,
                             nullptr, nullptr, 0, nullptr);
    run->member.access |= ACC_MACHINE_COMPILED;
    run->xe.jit_data.CompiledCode = mem;
    run->xe.jit_data.CompiledCodeFlags = CCF_HAS_CODE;
    jit_mem_complete_delayed_free();   // nothing pending from elsewhere
    revoke_committed_codes(u);
    EXPECT_GT(jit_mem_complete_delayed_free(), 0u);
    EXPECT_EQ(search_committed_code0(mem), nullptr);
    // A class without methods only commits.
    ClassClass *empty = g.cls("NoMethods", o, {});
    revoke_committed_codes(empty);
    EXPECT_EQ(jit_mem_complete_delayed_free(), 0u);
}

TEST(FinalClasses, Lookups)
{
    struct Case {
        const char *sig;
        bool final_;
    };
    const Case cases[] = {
        {"java/lang/String", true},
        {"java/net/URL", true},
        {"java/lang/Integer", true},
        {"pellam/awt/windows/WDragSourceContextPeerDispatcher", true},
        {"java/lang/Object", false},
        {"java/lang/Number", false},
        {"java/util/ArrayList", false},
        {"pellam/awt/windows/WDragSourceContextPeerDispatcherX", false},   // 52 characters
        {"java/net/URM", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Is_Final_Class(c.sig, strlen(c.sig)) != 0, c.final_) << c.sig;
    // Every entry is found by its own name (a brute-force pass over the table).
    for (const FINAL_CLASS &e : FINAL_CLASS_DATABASE)
        EXPECT_TRUE(Is_Final_Class(e.sig, strlen(e.sig))) << e.sig;
    const Case objects[] = {
        {"[I", true}, {"[[D", true}, {"[Ljava/lang/String;", true}, {"[Ljava/lang/Object;", false}, {"[", false},
        {"[Q", false},
    };
    for (const Case &c : objects)
        EXPECT_EQ(Is_Final_Object(c.sig, strlen(c.sig)) != 0, c.final_) << c.sig;
}

// A name whose key equals an entry's but whose bytes differ is not found.
TEST(FinalClasses, SameKeyOtherName)
{
    // "java/lang/Byte": the key reads characters 4, 9 and 13; change character 1.
    const char *other = "jxva/lang/Byte";
    EXPECT_EQ(final_class_key(other, 14), final_class_key("java/lang/Byte", 14));
    EXPECT_FALSE(Is_Final_Class(other, 14));
}

// ---------------------------------------------------------------------------------------
// Field loads specialised on the field's value

namespace {

struct SpecCase {
    const char *what;
    bool quadruple;
    int tag;            // 2 static, 3 instance field of parameter 1
    const char *sig;
    uint32_t spec_type;
    int32_t i;          // int value
    double d;           // double value (type 'D')
    uint16_t spec_attr;
    // Expected: the opcode (0: untouched), the first source's tag low byte and data, imm (when
    // `has_imm`); -1 for imm: the constant-table item's address.
    int opc;
    unsigned tag_low;
    uint16_t data;
    bool has_imm;
    int64_t imm;
};

} // namespace

TEST_F(Cha, SpecialisedFieldLoadsBecomeMovesOrConstants)
{
    jit_quadruple_initialize();
    const SpecCase cases[] = {
        {"static int 70000: 32-bit immediate", true, 2, "I", SPEC_value, 70000, 0, 0, OPC_IMOVE, 0x15, 0xFFFF, true, 70000},
        {"static int -5: negated 16-bit immediate", true, 2, "I", SPEC_value, -5, 0, 0, OPC_IMOVE, 0x14, 5, false, 0},
        {"static short 7", true, 2, "S", SPEC_value, 7, 0, 0, OPC_IMOVE, 0x13, 7, false, 0},
        {"zero and value: the value 0", true, 2, "I", SPEC_zero | SPEC_value, 0, 0, 0, OPC_IMOVE, 0x13, 0, false, 0},
        {"static long zero", true, 2, "J", SPEC_zero, 0, 0, 0, OPC_LMOVE, 0x33, 0, false, 0},
        {"null reference", true, 2, "Ljava/lang/Object;", SPEC_null, 0, 0, 0, OPC_AMOVE, 0x23, 0, false, 0},
        {"instance int of parameter 1", true, 3, "I", SPEC_value, 9, 0, 0, OPC_IMOVE, 0x13, 9, false, 0},
        {"double in the constant table", true, 2, "D", SPEC_value, 0, 2.5, 0, OPC_DMOVE, 0x45, 0xFFFF, true, -1},
        {"double not in the constant table", true, 2, "D", SPEC_value, 0, 3.5, 0, 0, 0, 0, false, 0},
        {"reference value: no rewrite", true, 2, "Ljava/lang/Object;", SPEC_value, 0, 0, 0, 0, 0, 0, false, 0},
        {"condition marked to skip", true, 2, "I", SPEC_value, 4, 0, SPEC_ATTR_UNUSED, 0, 0, 0, false, 0},
        {"positive only: no value", true, 2, "I", SPEC_positive, 4, 0, 0, 0, 0, 0, false, 0},
        {"bytecode form static: constant", false, 2, "I", SPEC_value, 70000, 0, 0, OPC_ICONST, 0, 0, true, 70000},
        {"bytecode form static zero double", false, 2, "D", SPEC_zero, 0, 0, 0, OPC_DCONST, 0, 0, true, 0},
        {"bytecode form instance field: untouched", false, 3, "I", SPEC_value, 70000, 0, 0, 0, 0, 0, false, 0},
    };
    for (const SpecCase &c : cases) {
        SCOPED_TRACE(c.what);
        static MethodBlock compiled;
        Compilation comp(&compiled, nullptr);
        MinfoT &m = comp.minfo;
        m.method_attrib = c.quadruple ? MATTR_QUADRUPLE : 0;
        const double in_table = 2.5;
        AddConstTable(&m, &m.const_table.cp, 6, reinterpret_cast<const uint32_t *>(&in_table));
        uint32_t *item = SearchConstTable(&m, &m.const_table.cp, 6, reinterpret_cast<const uint32_t *>(&in_table));
        ASSERT_NE(item, nullptr);
        FieldBlock fb{};
        fb.signature = const_cast<char *>(c.sig);
        LOCinstanceT inst{};
        inst._base._param_index = 1;
        inst._field = &fb;
        specinfoT other{};   // a condition on another field comes first
        other._location_type = LOC_staticfield;
        other._spec_type = SPEC_value;
        specinfoT p{};
        other._next = &p;
        p._location_type = c.tag == 2 ? LOC_staticfield : LOC_instancefield;
        if (c.tag == 2)
            p._location_data._static_field = &fb;
        else
            p._location_data._instance_field = &inst;
        p._spec_type = c.spec_type;
        p._spec_attr = c.spec_attr;
        if (c.sig[0] == 'D')
            p._spec_data._d = c.d;
        else
            p._spec_data._i = c.i;
        CRinfoT cr{};
        cr._spec_info = &other;
        m._crinfo = &cr;
        DFA_ATTR_TYPE dfa{};
        m.dfa_attr = &dfa;
        codeattribute ca{};
        ca.attr = OPC_IGETFIELD | CATTR_UNRESOLVED;
        ca.u2.fb = &fb;
        ca.q.quadruple.tag_opc = 0x0002;
        ca.q.quadruple.source.s.first.unit.tag = 0x0A21;
        ca.q.quadruple.source.s.second.unit.tag = 0x0B13;
        ca.q.quadruple.source.s.second.unit.d.data = 3;
        codeattribute before = ca;
        CattrT slot = &ca;
        process_specialized_info_classvar(&m, &slot, c.tag == 2 ? 0 : 1, c.tag);
        if (c.opc == 0) {
            EXPECT_EQ(memcmp(&ca, &before, sizeof ca), 0);
            continue;
        }
        EXPECT_EQ(Get_OPC(&ca), static_cast<uint32_t>(c.opc));
        EXPECT_EQ(dfa.dfa_attr & 0x800u, 0x800u) << "copy propagation asked again";
        const Quadruple &q = ca.q.quadruple;
        if (c.has_imm) {
            EXPECT_EQ(q.imm.imm32, c.imm < 0 ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item))
                                             : static_cast<uint32_t>(c.imm));
            EXPECT_EQ(q.tag_opc2 & 0x100u, 0x100u);
        }
        if (!c.quadruple) {
            EXPECT_EQ(ca.u2.fb, nullptr);
            EXPECT_EQ(ca.ext_attr2, 0u);
            continue;
        }
        EXPECT_EQ(ca.attr & CATTR_UNRESOLVED, 0u);
        EXPECT_EQ(q.source.s.first.unit.tag, 0x0A00u | c.tag_low);
        EXPECT_EQ(q.source.s.first.unit.d.data, c.data);
        EXPECT_EQ(q.source.s.second.unit.tag, 0x0B00u);
        EXPECT_EQ(q.source.s.second.unit.d.data, 0xFFFFu);
        EXPECT_EQ(q.tag_opc, 0xF001u);
    }
}

// Without a compile request nothing is rewritten (no option is set in this process).
TEST_F(Cha, SpecialisedFieldLoadsNeedTheRequest)
{
    jit_quadruple_initialize();
    static MethodBlock compiled;
    Compilation comp(&compiled, nullptr);
    FieldBlock fb{};
    fb.signature = const_cast<char *>("I");
    specinfoT p{};
    p._location_type = LOC_staticfield;
    p._location_data._static_field = &fb;
    p._spec_type = SPEC_value;
    p._spec_data._i = 3;
    codeattribute ca{};
    ca.attr = OPC_IGETSTATIC;
    ca.u2.fb = &fb;
    CattrT slot = &ca;
    comp.minfo.method_attrib = MATTR_QUADRUPLE;
    process_specialized_info_classvar(&comp.minfo, &slot, 0, 2);
    EXPECT_EQ(Get_OPC(&ca), static_cast<uint32_t>(OPC_IGETSTATIC));
    CRinfoT cr{};
    cr._spec_info = &p;
    comp.minfo._crinfo = &cr;
    process_specialized_info_classvar(&comp.minfo, &slot, 0, 2);
    EXPECT_EQ(Get_OPC(&ca), static_cast<uint32_t>(OPC_IMOVE));
}
