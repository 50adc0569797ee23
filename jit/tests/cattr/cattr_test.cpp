// Code attributes of basic blocks made by the front end from real classes of the host virtual
// machine: every bytecode family in its plain form and, after the interpreter has run the
// method, in its quick form; final statics folded from the class state; invocations per call
// kind; successors, predecessor counts, terminal links and likely-path marks from a real
// profile and from the static rule; the inline mode with an inliner record made here.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_vm.h"
#include "vm_host.h"
#include "jit_frontend.h"
#include "jit_cattr_gen.h"
#include "vm.h"

namespace {


// ---- the dump of a method's blocks ----

const char *const opc_names[] = {
    "OTHER", "ILOAD", "ICONST", "ISTORE", "IOP2", "IOP1", "IALOAD", "IASTORE", "ICMP1", "ICMP2", "LLOAD",
    "LCONST", "LSTORE", "LOP2", "LSHIFT", "LOP1", "LALOAD", "LASTORE", "LCMP", "FLOAD", "FCONST", "FSTORE",
    "FOP2", "FOP1", "FALOAD", "FASTORE", "FCMP", "DLOAD", "DCONST", "DSTORE", "DOP2", "DOP1", "DALOAD",
    "DASTORE", "DCMP", "ALOAD", "ACONST", "ASTORE", "ACMP1", "ACMP2", "AALOAD", "AASTORE", "IINC", "IRETURN",
    "LRETURN", "FRETURN", "DRETURN", "ARETURN", "SWITCH", "NEW", "CHECKCAST", "INSTANCEOF", "MONITOR",
    "IINVOKE", "LINVOKE", "FINVOKE", "DINVOKE", "AINVOKE", "VINVOKE", "ANYINVOKE", "IGETFIELD", "LGETFIELD",
    "FGETFIELD", "DGETFIELD", "AGETFIELD", "IPUTFIELD", "LPUTFIELD", "FPUTFIELD", "DPUTFIELD", "APUTFIELD",
    "IGETSTATIC", "LGETSTATIC", "FGETSTATIC", "DGETSTATIC", "AGETSTATIC", "IPUTSTATIC", "LPUTSTATIC",
    "FPUTSTATIC", "DPUTSTATIC", "APUTSTATIC", "NEWARRAY", "ANEWARRAY", "MULTIANEWARRAY", "ARRAYLENGTH", "I2L",
    "I2F", "I2D", "L2I", "L2F", "L2D", "F2I", "F2L", "F2D", "D2I", "D2L", "D2F", "POP", "POP2", "DUP", "DUP2",
    "DUP_X1", "DUP2_X1", "DUP_X2", "DUP2_X2", "SWAP", "SCONST", "ATHROW", "JSR", "POPN", "GOTO"};
static_assert(sizeof opc_names / sizeof opc_names[0] == OPC_GOTO + 1);

// The class that a member reference names.
std::string member_class(cp_item_type *cp, unsigned idx)
{
    char *c, *n, *s;
    vm_host_member_names(cp, (uint16_t)idx, &c, &n, &s);
    return c;
}

bool in_pool(MethodBlock *mb, const void *p)
{
    ClassClass *cb = mb->member.clazz;
    const cp_item_type *cp = cb->constantpool;
    return p >= cp && p < cp + cb->constantpool_count;
}

// One record: opcode[/sub] then the operands that matter for it, the immediate and flag words.
std::string record(MethodBlock *mb, CattrT ca)
{
    std::ostringstream s;
    uint32_t opc = Get_OPC(ca);
    s << (opc <= OPC_GOTO ? opc_names[opc] : "?");
    if (Get_OTHERS_OP(ca))
        s << "/" << Get_OTHERS_OP(ca);
    const UraQuad &q = ca->q.uraquad;
    bool is_const = Is_xconst_cattr(ca);
    bool is_invoke = opc >= OPC_IINVOKE && opc <= OPC_VINVOKE;
    if (is_const) {
        const void *p = q.reserved3.ptr;
        if (opc == OPC_SCONST)
            s << " cp#" << ca->e.ext_attr << (ca->u2.fb != nullptr ? " s" : "");
        else if (p != nullptr && in_pool(mb, p)) {
            const cp_item_type *e = static_cast<const cp_item_type *>(p);
            if (opc == OPC_LCONST)
                s << " cp" << (int64_t)(((uint64_t)e[1].u << 32) | e[0].u);
            else if (opc == OPC_DCONST) {
                uint64_t bits = ((uint64_t)e[1].u << 32) | e[0].u;
                double d;
                memcpy(&d, &bits, 8);
                s << " cp" << d;
            } else
                s << " cp" << e[0].f;
        } else if (opc == OPC_ACONST && p != nullptr)
            s << " class:" << static_cast<ClassClass *>(const_cast<void *>(p))->name;
        else
            s << " " << (int32_t)q.reserved3.imm32;
        if (ca->u.h.idx1)
            s << " i1=" << ca->u.h.idx1;
        if (opc == OPC_ACONST && q.u1.s1.data19.cfload.classfieldload_offset_for_aconst)
            s << " +" << q.u1.s1.data19.cfload.classfieldload_offset_for_aconst;
    } else if (is_invoke) {
        if (Is_UnResolve(ca))
            s << " ?" << ca->u.h.idx1;
        else
            s << " " << static_cast<MethodBlock *>(q.reserved3.ptr)->member.name << " cp" << ca->u.h.idx1;
        s << " a" << (ca->u.h.idx2 & 0xFF);
        if (ca->u.h.idx2 >> 8)
            s << " h" << (ca->u.h.idx2 >> 8);
    } else if (opc == OPC_SWITCH) {
        s << (ca->u.h.idx1 == SWITCH_OP_TABLE ? " table " : " lookup ") << ca->e.minval;
        if (ca->u.h.idx1 == SWITCH_OP_TABLE)
            s << ".." << (int32_t)ca->ext_attr2;
    } else {
        if (ca->u.h.idx1)
            s << " i1=" << ca->u.h.idx1;
        if (ca->u.h.idx2)
            s << " i2=" << (int16_t)ca->u.h.idx2;
        if (ca->e.ext_attr)
            s << " e=" << (intptr_t)ca->e.ext_attr;
        if (ca->u2.fb != nullptr && opc >= OPC_IGETFIELD && opc <= OPC_APUTSTATIC)
            s << " f:" << ca->u2.fb->name;
        if (ca->u2.cb != nullptr && (opc == OPC_NEW || opc == OPC_ANEWARRAY || opc == OPC_MULTIANEWARRAY))
            s << " c:" << ca->u2.cb->name;
    }
    uint32_t flags = ca->attr & 0xFFF00000u;
    if (flags & CATTR_UNRESOLVED)
        s << " U";
    if (flags & ~CATTR_UNRESOLVED)
        s << " #" << std::hex << ((flags & ~CATTR_UNRESOLVED) >> 20) << std::dec;
    if (ca->info_offset)
        s << " @" << ca->info_offset;
    return s.str();
}

std::string block_flags(BBattrT *bb)
{
    std::string s;
    if (bb->attr & BBATTR_PRIOR_JUMP_PATH)
        s += 'J';
    if (bb->ext_attr & BBEXT_PRIOR_FALL_PATH)
        s += 'F';
    if (bb->ext_attr & 0x8000u)
        s += '1';
    if (bb->attr & BBATTR_HAS_INVOCATIONS)
        s += 'I';
    if (bb->attr & 0x800000u)
        s += 'A';
    if (bb->attr & BBATTR_JSR_ENTRY_POINT)
        s += 'S';
    return s;
}

struct cattr : VmHostTest<cattr> {
    static constexpr const char *classpath = CATTR_CLASSPATH;
    static constexpr bool inlining_settings = false;
    static constexpr bool with_frame = false;

    static ClassClass *cls(const char *name) { return vm_host_class(name); }
    static MethodBlock *method(const char *cname, const char *name) { return vm_host_method(cname, name); }
    static void run(MethodBlock *mb, std::vector<uint32_t> args)
    {
        uint64_t result = 0;
        EXPECT_TRUE(vm::call_method(vm::main_ee, mb, args.data(), &result));
    }

    // A compilation of mb whose blocks the front end's per-block translation fills, block after
    // block in bytecode order, as the driver does.
    struct Compilation : VmHostCompilation {
        MIsinfoT *mis = nullptr;
        codeposT *pc2bb = nullptr;
        std::vector<int32_t> jsr_table, terminal;
        int32_t n_jsr = 0, n_terminal = 0, n_inc_maxstack = 0;
        JIT_Result_type result = JIT_FAIL_RETURN;

        explicit Compilation(MethodBlock *mb) : VmHostCompilation(mb) { mis = ai()->_misinfo; }

        // The summary and the empty block table.
        bool prepare()
        {
            mb()->xe.jit_data.CompiledCodeFlags = 0;
            jit_preresolve_call_graph(mb(), &unresolved, &crinfo, vm::main_ee);
            if (analyze_root_method(mis, &minfo) != JIT_SUCCESS_RETURN)
                return false;
            create_bb_table(&minfo, mis->_n_bb);
            make_pc2bb();
            jsr_table.assign(mis->_n_jsr + 1, 0);
            terminal.assign(mis->_n_jsr + mis->_n_terminal_link + 1, 0);
            minfo.terminal_pred_size = static_cast<int32_t>(terminal.size());
            return true;
        }
        MethodBlock *mb() { return minfo.mb; }
        bool boundary(uint32_t pc) { return BV_IS_SET(mis->_bb_boundaries, pc); }
        bool reachable(uint32_t pc) { return BV_IS_SET(mis->_reachable_bb_boundaries, pc); }

        void make_pc2bb()
        {
            uint32_t len = mb()->code_length;
            pc2bb = static_cast<codeposT *>(jit_wmem_alloc(TRUE, minfo.wsid, (len + 1) * sizeof(codeposT)));
            uint32_t bb = 0, counter = 0, off = 0;
            for (uint32_t pc = 0; pc < len; pc++) {
                if (boundary(pc)) {
                    if (!reachable(pc)) {
                        while (pc < len && !(boundary(pc) && reachable(pc)))
                            pc2bb[pc++] = {bb + 1, 0};
                        if (pc >= len)
                            break;
                    }
                    bb++;
                    counter = 0;
                }
                if (BV_IS_SET(mis->_bc_boundaries, pc))
                    off = counter++;
                pc2bb[pc] = {bb, off};
            }
            pc2bb[len] = {bb + 1, 0};
        }

        // Inline mode: the callee's blocks generated into a caller whose return block and stack
        // base are given, with the callee's call record holding the conversion tables.
        bool_t inline_mode = FALSE;
        int32_t return_bb = 0, stackbase_bb = 0, lvar_offset = 0, merge_local = -1;
        int16_t rsfs = 0;
        MIilistT *callee_mp = nullptr;

        // Translates every block; callees of a block come from the call list of the root.
        JIT_Result_type translate(MIilistT *calls)
        {
            MIilistT *mp = calls;
            PSCinfoT *psc = mis->_psc_info;
            uint32_t len = mb()->code_length;
            uint32_t pc = 0;
            for (int32_t b = 1; b <= minfo.n_bb - 2; b++) {
                while (pc < len && !(boundary(pc) && reachable(pc)))
                    pc++;
                uint32_t start = pc, n = 0;
                do {
                    if (BV_IS_SET(mis->_bc_boundaries, pc))
                        n++;
                    pc++;
                } while (pc < len && !boundary(pc));
                BBattrT *bb = minfo.bb_table[b];
                alloc_cattr_table(&minfo, bb, n + mis->_n_code_extentions);
                result = gen_bb_cattr_from_bytecode(&minfo, mis, bb, bb->ca_table_size, bb->ca_table, (int32_t)n, pc2bb,
                                                    jsr_table.data(), &n_jsr, terminal.data(), &n_terminal,
                                                    minfo.n_bb - 1, start, inline_mode, return_bb, stackbase_bb,
                                                    lvar_offset, 0, callee_mp, &mp,
                                                    inline_mode ? mb() : nullptr, rsfs, &n_inc_maxstack, &psc,
                                                    merge_local);
                if (result != JIT_SUCCESS_RETURN)
                    return result;
            }
            return result;
        }

        MIilistT *root_calls()
        {
            MIilistT *l = ai()->_mct_node._callee_list;
            return l != nullptr ? l : mis->_callee_list;
        }

        // "B1 p1 {flags}: rec; rec -> 2,3" per block, one line each; terminal links last.
        std::string dump()
        {
            std::ostringstream s;
            for (int32_t b = 1; b <= minfo.n_bb - 2; b++) {
                BBattrT *bb = minfo.bb_table[b];
                s << "B" << b << " p" << bb->n_bwd_entry;
                std::string f = block_flags(bb);
                if (!f.empty())
                    s << " " << f;
                s << ":";
                for (uint32_t i = 0; i < bb->n_code; i++)
                    s << (i ? "; " : " ") << record(mb(), bb->ca_table[i]);
                s << " ->";
                for (int32_t i = 0; i < bb->n_fwd_entry; i++)
                    s << (i ? "," : " ") << bb->fwd_entry[i];
                s << "\n";
            }
            s << "T";
            for (int32_t i = 0; i < n_terminal; i++)
                s << " " << terminal[i];
            if (n_jsr > 0) {
                s << " S";
                for (int32_t i = 0; i < n_jsr; i++)
                    s << " " << jsr_table[i];
            }
            return s.str();
        }
    };

    // The dump of mb's blocks; `control` is the inliner's control word of the compilation.
    static std::string blocks_of(MethodBlock *mb, uint32_t control = 0, JIT_Result_type *r = nullptr)
    {
        Compilation c(mb);
        if (!c.prepare())
            return "prescan failed";
        c.ai()->_mi2_control.chunk0 = control;
        JIT_Result_type res = c.translate(c.root_calls());
        if (r != nullptr)
            *r = res;
        if (res != JIT_SUCCESS_RETURN)
            return "failed";
        return c.dump();
    }
};

struct DumpCase {
    const char *cls, *name;
    const char *warm;                          // a static method of the class run first, or null
    std::vector<std::vector<uint32_t>> runs;   // interpreter runs of the method before it is read
    const char *expected;
    uint32_t control = 0;                      // the inliner's control word
};

void check_dumps(const std::vector<DumpCase> &cases)
{
    for (const DumpCase &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.name + (c.warm ? " after " + std::string(c.warm) : "") +
                     " after " + std::to_string(c.runs.size()) + " runs");
        MethodBlock *mb = cattr::method(c.cls, c.name);
        if (mb == nullptr)
            continue;
        if (c.warm != nullptr)
            cattr::run(cattr::method(c.cls, c.warm), {});
        for (const auto &args : c.runs)
            cattr::run(mb, args);
        std::string got = cattr::blocks_of(mb, c.control);
        if (getenv("CATTR_DUMP")) {
            printf("%s.%s\n%s\n\n", c.cls, c.name, got.c_str());
            ADD_FAILURE() << "CATTR_DUMP set: records printed, a dump run never passes";
        }
        EXPECT_EQ(got, c.expected);
    }
}

} // namespace

// Every bytecode family in its plain form, before the interpreter ran the method: constants,
// locals (also widened), arithmetic, arrays, unresolved fields, objects and calls, stack shuffles,
// subroutines, switches, and the successors and terminal links of each block.
TEST_F(cattr, PlainForms)
{
    check_dumps({
        {"ca/Ops", "consts", nullptr, {}, "B1 p0: ICONST 3; ISTORE i1=1; ICONST -1; ISTORE i1=2; ICONST 100; ISTORE i1=3; ICONST 1000; ISTORE i1=4; ICONST 123456; ISTORE i1=5; ILOAD i1=1; ILOAD i1=2; IOP2 i1=1; ILOAD i1=3; IOP2 i1=1; ILOAD i1=4; IOP2 i1=1; ILOAD i1=5; IOP2 i1=1; ILOAD; IOP2 i1=1; IRETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "longs", nullptr, {}, "B1 p0: LLOAD; LCONST 0 #2; LOP2 i1=1; LCONST -1 #2; LOP2 i1=1; LCONST cp2147483647 #2; LOP2 i1=1; LCONST cp2147483648; LOP2 i1=1; LCONST cp-2147483648 #2; LOP2 i1=1; LRETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "floats", nullptr, {}, "B1 p0: FLOAD; FCONST -2; FOP2 i1=3; FCONST cp3.5; FOP2 i1=1; F2D i1=49; DLOAD i1=1; DCONST -1; DOP2 i1=3; DOP2 i1=1; DCONST cp2.25; DOP2 i1=1; DRETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "str", nullptr, {}, "B1 p0: SCONST cp#23 U; ARETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "arith", nullptr, {}, "B1 p0: ILOAD; ILOAD i1=1; IOP2 i1=12; ILOAD; ILOAD i1=1; IOP2 i1=13; IOP2 i1=1; ILOAD; ICONST 3; IOP2 i1=14; IOP2 i1=2; ILOAD; ILOAD i1=1; IOP2 i1=16; IOP2 i1=1; ILOAD; ICONST 1; IOP2 i1=15; IOP2 i1=1; ILOAD; ILOAD i1=1; IOP2 i1=4; ILOAD; ILOAD i1=1; IOP2 i1=6; IOP2 i1=5; IOP2 i1=1; ILOAD; ILOAD i1=1; IOP2 i1=3; IOP2 i1=2; ISTORE i1=4; LLOAD i1=2; LCONST cp3 #2; LOP2 i1=12; LLOAD i1=2; LCONST cp5 #2; LOP2 i1=13; LOP2 i1=1; LLOAD i1=2; ILOAD; LSHIFT i1=14; LOP2 i1=1; LLOAD i1=2; LOP1 i1=22; LOP2 i1=1; LSTORE i1=5; ILOAD i1=4; LLOAD i1=5; L2I i1=40; IOP2 i1=1; ILOAD; IOP1 i1=44; IOP2 i1=1; ILOAD i1=1; IOP1 i1=43; IOP2 i1=1; ILOAD; IOP1 i1=42; IOP2 i1=1; ILOAD; I2F i1=48; F2I i1=40; IOP2 i1=1; IRETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "arrays", nullptr, {}, "B1 p0 A: ALOAD; ICONST 0; ALOAD i1=1; ICONST 1; IALOAD i1=3; ALOAD i1=2; ICONST 2; IALOAD i1=5; IOP2 i1=1; ALOAD i1=3; ICONST 3; IALOAD i1=4; IOP2 i1=1; IASTORE i1=1; ALOAD i1=4; ICONST 0; ALOAD i1=4; ICONST 1; LALOAD; LASTORE; ALOAD i1=5; ICONST 0; ALOAD i1=5; ICONST 1; AALOAD i1=2; AASTORE i1=2; ALOAD i1=1; ICONST 0; ICONST 1; IASTORE i1=3; ALOAD i1=2; ICONST 0; ICONST 120; IASTORE i1=5; ALOAD i1=3; ICONST 0; ICONST 2; IASTORE i1=4; ALOAD; ARRAYLENGTH; IRETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "fields", nullptr, {}, "B1 p0: ALOAD i1=1; ALOAD; IGETFIELD e=7 U; IGETSTATIC i1=29 U; IOP2 i1=1; IPUTFIELD e=7 U; LGETSTATIC i1=32 U; LCONST -1 #2; LOP2 i1=1; LPUTSTATIC i1=32 U; IGETSTATIC i1=36 U; LGETSTATIC i1=39 U; L2I i1=40; IOP2 i1=1; IRETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "objects", nullptr, {}, "B1 p0 F: ALOAD; INSTANCEOF i1=42 U; ICMP1 i1=2 e=3 -> 2,3\n"
         "B2 p1: ALOAD; CHECKCAST i1=42 U; ARETURN -> 9\n"
         "B3 p1: ILOAD i1=1; ILOAD i1=1; MULTIANEWARRAY i1=44 i2=2 U; ASTORE i1=2; ILOAD i1=1; ANEWARRAY i1=2 U; ASTORE i1=3; ALOAD i1=3; ALOAD i1=3; ASTORE i1=4; MONITOR -> 4\n"
         "B4 p1 A: ALOAD i1=3; ICONST 0; ALOAD i1=2; AASTORE i1=2; ALOAD i1=4; MONITOR i1=1 -> 5\n"
         "B5 p1: GOTO e=8 -> 8\n"
         "B6 p0: ASTORE i1=5; ALOAD i1=4; MONITOR i1=1 -> 7\n"
         "B7 p1: ALOAD i1=5; ATHROW -> 9\n"
         "B8 p1: ILOAD i1=1; NEWARRAY i1=10; ARETURN -> 9\n"
         "T 2 7 8"},
        {"ca/Ops", "dups", nullptr, {}, "B1 p0 A: ALOAD; ILOAD i1=1; DUP2; IALOAD i1=1; ICONST 3; IOP2 i1=1; IASTORE i1=1; ILOAD i1=1; ILOAD i1=1; ISTORE i1=2; ISTORE i1=3; ILOAD i1=2; ILOAD i1=3; IOP2 i1=1; IRETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "dupLong", nullptr, {}, "B1 p0 A: ALOAD; ICONST 0; LCONST 0 #2; DUP2; LSTORE i1=1; LASTORE; LLOAD i1=1; LRETURN -> 2\n"
         "T 1"},
        // A resolved call the inliner may take (here the dispatched hashCode) ends its block;
        // unresolved calls do not.
        {"ca/Ops", "calls", nullptr, {}, "B1 p0 I: ALOAD i1=1; VINVOKE/10 ?46 a1 U; ALOAD; VINVOKE/6 ?51 a1 U; IINVOKE/1 ?52 a0 U; ALOAD; IINVOKE/9 hashCode cp0 a1 -> 2\n"
         "B2 p1 I: IOP2 i1=1; ILOAD i1=2; IINVOKE/1 ?59 a1 U; IOP2 i1=1; IRETURN -> 3\n"
         "T 2"},
        {"ca/Ops", "nulls", nullptr, {}, "B1 p0 F: ALOAD; ACMP1 i1=2 e=3 -> 2,3\n"
         "B2 p1 F: ALOAD; ALOAD i1=1; ACMP2 i1=3 e=4 -> 3,4\n"
         "B3 p2: ICONST 1; IRETURN -> 5\n"
         "B4 p1: ICONST 2; IRETURN -> 5\n"
         "T 3 4"},
        {"ca/Ops", "lsw", nullptr, {}, "B1 p0: ILOAD; SWITCH lookup 3 -> 4,2,2,3\n"
         "B2 p2: ICONST 20; IRETURN -> 5\n"
         "B3 p1: ICONST 30; IRETURN -> 5\n"
         "B4 p1: ICONST 0; IRETURN -> 5\n"
         "T 2 3 4"},
        {"ca/Ops", "thrower", nullptr, {}, "B1 p0 F: ILOAD; ICMP1 i1=7 e=3 -> 2,3\n"
         "B2 p1 I: NEW i1=65 U; DUP; VINVOKE/3 ?67 a1 U; ATHROW -> 4\n"
         "B3 p1: OTHER/1 -> 4\n"
         "T 2 3"},
        {"ca/Asm", "wide", nullptr, {}, "B1 p0: OTHER/5; ILOAD; ISTORE i1=300; IINC i1=300 i2=1000; ILOAD i1=300; IRETURN -> 2\n"
         "T 1"},
        {"ca/Asm", "subr", nullptr, {}, "B1 p0: JSR e=3 -> 2\n"
         "B2 p1: ILOAD; IRETURN -> 4\n"
         "B3 p1 S: ASTORE i1=299; IINC i2=1; OTHER/2 i1=299 -> 4\n"
         "T 2 3 S -3"},
        {"ca/Asm", "subr2", nullptr, {}, "B1 p0: JSR e=4 -> 2\n"
         "B2 p1: JSR e=4 -> 3\n"
         "B3 p1: ILOAD; IRETURN -> 5\n"
         "B4 p2 S: ASTORE i1=1; IINC i2=1; OTHER/2 i1=1 -> 5\n"
         "T 3 4 S -4"},
        {"ca/Asm", "next", nullptr, {}, "B1 p0: ILOAD; POP; ILOAD; ILOAD i1=1; POP2; ILOAD; IRETURN -> 2\n"
         "T 1"},
        {"ca/Asm", "shuffles", nullptr, {}, "B1 p0: LLOAD; ILOAD i1=2; DUP_X2; POP; DUP2_X1; POP2; POP; ICONST 1; ICONST 2; SWAP; DUP_X1; POP; DUP2_X2; POP2; POP2; DUP2; POP2; POP2; LLOAD; LRETURN -> 2\n"
         "T 1"},
        {"ca/Asm", "tsw1", nullptr, {}, "B1 p0: ILOAD; SWITCH table 5..5 -> 3,2\n"
         "B2 p1: ICONST 50; IRETURN -> 4\n"
         "B3 p1: ICONST 0; IRETURN -> 4\n"
         "T 2 3"},
        {"ca/Asm", "unres", nullptr, {}, "B1 p0 I: ILOAD; ILOAD i1=1; LINVOKE/1 ?11 a2 U; LRETURN -> 2\n"
         "T 1"},
        {"ca/Asm", "unresVirt", nullptr, {}, "B1 p0 I: ALOAD; ILOAD i1=1; ILOAD i1=2; LINVOKE/6 ?17 a3 U; LRETURN -> 2\n"
         "T 1"},
    });
}

// The same families after the interpreter ran them: resolved pool entries and quick forms, read
// from the same 4-byte snapshots.
TEST_F(cattr, QuickForms)
{
    check_dumps({
        {"ca/Ops", "str", "warm", {}, "B1 p0: SCONST cp#23 s; ARETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "arrays", "warm", {}, "B1 p0 A: ALOAD; ICONST 0; ALOAD i1=1; ICONST 1; IALOAD i1=3; ALOAD i1=2; ICONST 2; IALOAD i1=5; IOP2 i1=1; ALOAD i1=3; ICONST 3; IALOAD i1=4; IOP2 i1=1; IASTORE i1=1; ALOAD i1=4; ICONST 0; ALOAD i1=4; ICONST 1; LALOAD; LASTORE; ALOAD i1=5; ICONST 0; ALOAD i1=5; ICONST 1; AALOAD i1=2; AASTORE i1=2; ALOAD i1=1; ICONST 0; ICONST 1; IASTORE i1=3; ALOAD i1=2; ICONST 0; ICONST 120; IASTORE i1=5; ALOAD i1=3; ICONST 0; ICONST 2; IASTORE i1=4; ALOAD; ARRAYLENGTH; IRETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "fields", "warm", {}, "B1 p0: ALOAD i1=1; ALOAD; IGETFIELD f:f; IGETSTATIC f:sf; IOP2 i1=1; IPUTFIELD f:f; LGETSTATIC f:sl; LCONST -1 #2; LOP2 i1=1; LPUTSTATIC f:sl; ICONST 42; LGETSTATIC f:KL; L2I i1=40; IOP2 i1=1; IRETURN -> 2\n"
         "T 1"},
        {"ca/Ops", "objects", "warm", {}, "B1 p0 F: ALOAD; INSTANCEOF i1=42; ICMP1 i1=2 e=3 -> 2,3\n"
         "B2 p1: ALOAD; CHECKCAST i1=42; ARETURN -> 9\n"
         "B3 p1: ILOAD i1=1; ILOAD i1=1; MULTIANEWARRAY i1=44 i2=2 c:[[I; ASTORE i1=2; ILOAD i1=1; ANEWARRAY i1=2 c:java/lang/Object; ASTORE i1=3; ALOAD i1=3; ALOAD i1=3; ASTORE i1=4; MONITOR -> 4\n"
         "B4 p1 A: ALOAD i1=3; ICONST 0; ALOAD i1=2; AASTORE i1=2; ALOAD i1=4; MONITOR i1=1 -> 5\n"
         "B5 p1: GOTO e=8 -> 8\n"
         "B6 p0: ASTORE i1=5; ALOAD i1=4; MONITOR i1=1 -> 7\n"
         "B7 p1: ALOAD i1=5; ATHROW -> 9\n"
         "B8 p1: ILOAD i1=1; NEWARRAY i1=10; ARETURN -> 9\n"
         "T 2 7 8"},
        // Resolved, Math.abs becomes the operation; the virtual run call (one target: Ops.run)
        // and hashCode end their blocks; the interface run call does not, Runnable having more
        // than one loaded implementation (Thread among them); the trivial seven (expanded in
        // place) does not either.
        {"ca/Ops", "calls", "warm", {}, "B1 p0 I: ALOAD i1=1; VINVOKE/11 run cp46 a1; ALOAD; VINVOKE/8 run cp51 a1 -> 2\n"
         "B2 p1 I: IINVOKE/2 seven cp52 a0; ALOAD; IINVOKE/9 hashCode cp56 a1 -> 3\n"
         "B3 p1: IOP2 i1=1; ILOAD i1=2; IOP1 i1=23; IOP2 i1=1; IRETURN -> 4\n"
         "T 3"},
        {"ca/Ops", "dups", "warm", {}, "B1 p0 A: ALOAD; ILOAD i1=1; DUP2; IALOAD i1=1; ICONST 3; IOP2 i1=1; IASTORE i1=1; ILOAD i1=1; ILOAD i1=1; ISTORE i1=2; ISTORE i1=3; ILOAD i1=2; ILOAD i1=3; IOP2 i1=1; IRETURN -> 2\n"
         "T 1"},
    });
}

// Likely paths of conditional branches from the interpreter's history (plain form while the
// history is short, quick form once it is full), the static rule without history or when the
// history saw both ways, and the two bits of the inliner's control word.
TEST_F(cattr, LikelyPaths)
{
    const uint32_t NO_PROFILE = 0x800000u, NO_STATIC = 0x10000000u;
    std::vector<uint32_t> small = {5}, big = {20};
    check_dumps({
        // no history: the static rule (a forward branch falls through)
        {"ca/Ops", "branchA", nullptr, {}, "B1 p0 F: ILOAD; ICONST 10; ICMP2 i1=5 e=3 -> 2,3\n"
         "B2 p1: ILOAD; ICONST 3; IOP2 i1=3; ISTORE -> 3\n"
         "B3 p2: ILOAD; IRETURN -> 4\n"
         "T 3"},
        // if_icmple never jumped: falling through is likely, seen one way only
        {"ca/Ops", "branchB", nullptr, {big, big, big}, "B1 p0 F1: ILOAD; ICONST 10; ICMP2 i1=5 e=3 -> 2,3\n"
         "B2 p1: ILOAD; ICONST 3; IOP2 i1=3; ISTORE -> 3\n"
         "B3 p2: ILOAD; IRETURN -> 4\n"
         "T 3"},
        // always jumped
        {"ca/Ops", "branchC", nullptr, {small, small, small}, "B1 p0 J1: ILOAD; ICONST 10; ICMP2 i1=5 e=3 -> 2,3\n"
         "B2 p1: ILOAD; ICONST 3; IOP2 i1=3; ISTORE -> 3\n"
         "B3 p2: ILOAD; IRETURN -> 4\n"
         "T 3"},
        // both ways: the static rule
        {"ca/Ops", "branchD", nullptr, {small, big}, "B1 p0 F: ILOAD; ICONST 10; ICMP2 i1=5 e=3 -> 2,3\n"
         "B2 p1: ILOAD; ICONST 3; IOP2 i1=3; ISTORE -> 3\n"
         "B3 p2: ILOAD; IRETURN -> 4\n"
         "T 3"},
        // a full history: the interpreter rewrote the branch into its quick form
        {"ca/Ops", "branchE", nullptr, {small, small, small, small, small, small, small, small, small}, "B1 p0 J1: ILOAD; ICONST 10; ICMP2 i1=5 e=3 -> 2,3\n"
         "B2 p1: ILOAD; ICONST 3; IOP2 i1=3; ISTORE -> 3\n"
         "B3 p2: ILOAD; IRETURN -> 4\n"
         "T 3"},
        // the same profile of branchC, not read; then no static marks either
        {"ca/Ops", "branchC", nullptr, {}, "B1 p0 F: ILOAD; ICONST 10; ICMP2 i1=5 e=3 -> 2,3\n"
         "B2 p1: ILOAD; ICONST 3; IOP2 i1=3; ISTORE -> 3\n"
         "B3 p2: ILOAD; IRETURN -> 4\n"
         "T 3", NO_PROFILE},
        {"ca/Ops", "branchC", nullptr, {}, "B1 p0: ILOAD; ICONST 10; ICMP2 i1=5 e=3 -> 2,3\n"
         "B2 p1: ILOAD; ICONST 3; IOP2 i1=3; ISTORE -> 3\n"
         "B3 p2: ILOAD; IRETURN -> 4\n"
         "T 3", NO_PROFILE | NO_STATIC},
        {"ca/Ops", "branchA", nullptr, {}, "B1 p0: ILOAD; ICONST 10; ICMP2 i1=5 e=3 -> 2,3\n"
         "B2 p1: ILOAD; ICONST 3; IOP2 i1=3; ISTORE -> 3\n"
         "B3 p2: ILOAD; IRETURN -> 4\n"
         "T 3", NO_STATIC},
        // a backward branch never taken: the static rule marks the jump
        {"ca/Ops", "doWhile", nullptr, {{1}, {1}, {1}}, "B1 p0: ICONST 0; ISTORE i1=1; ICONST 0; ISTORE i1=2 -> 2\n"
         "B2 p2 J: ILOAD i1=1; ILOAD i1=2; IOP2 i1=1; ISTORE i1=1; IINC i1=2 i2=1; ILOAD i1=2; ILOAD; ICMP2 i1=4 e=2 -> 3,2\n"
         "B3 p1: ILOAD i1=1; IRETURN -> 4\n"
         "T 3"},
        {"ca/Ops", "loop", nullptr, {{3}}, "B1 p0: ICONST 0; ISTORE i1=1; ICONST 0; ISTORE i1=2 -> 2\n"
         "B2 p2 F: ILOAD i1=2; ILOAD; ICMP2 i1=7 e=4 -> 3,4\n"
         "B3 p1: ILOAD i1=1; ILOAD i1=2; IOP2 i1=1; ISTORE i1=1; IINC i1=2 i2=1; GOTO e=2 -> 2\n"
         "B4 p1: ILOAD i1=1; IRETURN -> 5\n"
         "T 4"},
    });
    MethodBlock *e = method("ca/Ops", "branchE");
    ASSERT_NE(e, nullptr);
    EXPECT_GE(e->code[3], opc_ifeq_quick) << "branchE's branch is still in its plain form";
}

// Final statics fold into constants once their class is initialised: the value of the static as
// the class holds it; a resolved field of a class not yet initialised stays a load.
TEST_F(cattr, FinalStatics)
{
    MethodBlock *lazy = method("ca/Ops", "lazy");
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(blocks_of(lazy), "B1 p0: IGETSTATIC i1=68 U; IRETURN -> 2\nT 1");
    ClassClass *cb = lazy->member.clazz;
    for (unsigned i = 1; i < cb->constantpool_count; i++) {
        if (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, i) == CONSTANT_Fieldref &&
            member_class(cb->constantpool, i) == "ca/Lazy") {
            ASSERT_TRUE(vm_host_resolve(cb, i, vm::main_ee, 0, FALSE));
        }
    }
    ClassClass *lz = cls("ca/Lazy");
    ASSERT_NE(lz, nullptr);
    EXPECT_FALSE(lz->mirrored_data.mirrored_state & MIRRORED_INITIALIZED);
    EXPECT_EQ(blocks_of(lazy), "B1 p0: IGETSTATIC f:K; IRETURN -> 2\nT 1");
    run(lazy, {});
    EXPECT_EQ(blocks_of(lazy), "B1 p0: ICONST 8; IRETURN -> 2\nT 1");

    // A class shared between machines: its state and the static's value are the current thread's
    // copies (the mirrors of its class and of its statics).
    MethodBlock *fields = method("ca/Ops", "fields");
    ASSERT_NE(fields, nullptr);
    run(method("ca/Ops", "warm"), {});
    FieldBlock *k = nullptr;
    cp_item_type *cp = cb->constantpool;
    for (unsigned i = 1; i < cb->constantpool_count; i++)
        if (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, i) == CONSTANT_Fieldref && CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, i) &&
            strcmp(cp[i].fb->name, "K") == 0 && cp[i].fb->clazz == cb)
            k = cp[i].fb;
    ASSERT_NE(k, nullptr);
    const FieldBlock saved_field = *k;
    const uint16_t saved_class_id = cb->shared_class_id;
    ExecEnv *ee = vm::main_ee;
    const ClassLoaderThreadLocal saved_mirrors = ee->cl_thread_local;
    static ClassClass mirror;
    static ClassClass *class_mirrors[4] = {nullptr, nullptr, nullptr, &mirror};
    static int32_t statics[4] = {0, 0, 0, 99};
    static void *static_mirrors[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, statics};
    cb->shared_class_id = 3;
    k->shared_class_id = 5;
    k->shared_static_offset = 12;
    ee->cl_thread_local.class_mirrors = class_mirrors;
    ee->cl_thread_local.static_variable_mirrors = static_mirrors;
    std::string folded, not_ready;
    mirror.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
    folded = blocks_of(fields);
    mirror.mirrored_data.mirrored_state = 0;
    not_ready = blocks_of(fields);
    ee->cl_thread_local = saved_mirrors;
    *k = saved_field;
    cb->shared_class_id = saved_class_id;
    EXPECT_NE(folded.find("; ICONST 99; LGETSTATIC f:KL;"), std::string::npos) << folded;
    EXPECT_NE(not_ready.find("; IGETSTATIC f:K; LGETSTATIC f:KL;"), std::string::npos) << not_ready;
}

// A store into a final field is compiled through the resolver when the field belongs to another
// class, even with its pool entry resolved; the class's own constructor stores it directly.
TEST_F(cattr, FinalFieldStores)
{
    MethodBlock *set = method("ca/AsmFinal", "setFinal");
    ASSERT_NE(set, nullptr);
    ClassClass *cb = set->member.clazz;
    for (unsigned i = 1; i < cb->constantpool_count; i++) {
        if (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cb->constantpool, i) == CONSTANT_Fieldref) {
            ASSERT_TRUE(vm_host_resolve(cb, i, vm::main_ee, 0, FALSE));
        }
    }
    EXPECT_EQ(blocks_of(set), "B1 p0: ALOAD; ICONST 5; IPUTFIELD e=4 U; OTHER/1 -> 2\nT 1");
    MethodBlock *init = method("ca/Holder", "<init>");
    ASSERT_NE(init, nullptr);
    ClassClass *holder = init->member.clazz;
    for (unsigned i = 1; i < holder->constantpool_count; i++) {
        if (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(holder->constantpool, i) == CONSTANT_Fieldref) {
            ASSERT_TRUE(vm_host_resolve(holder, i, vm::main_ee, 0, FALSE));
        }
    }
    // Object's empty constructor leaves only the pop of its receiver.
    EXPECT_EQ(blocks_of(init), "B1 p0: ALOAD; POPN/1 i1=1; ALOAD; ICONST 1; IPUTFIELD f:v; OTHER/1 -> 2\nT 1");
}

// Inline mode: a callee's blocks generated into a caller. Locals map into the caller's (an
// argument that is the caller's own local, the callee's own locals behind lvar_offset), a
// constant argument is loaded as that constant, returns jump to the return block carrying the
// stack-base block, a reference result goes into the merge local first, and instructions that
// may throw carry the frame supplement of the inlined frame.
TEST_F(cattr, InlineMode)
{
    struct Case {
        const char *name;
        int32_t conv0;          // conversion of argument 0: a caller local, or an adjustment
        bool const_arg1;        // argument 1 is the constant 7 at the call site
        int32_t conv_rest;      // adjustment of the callee's own locals
        int32_t merge_local;
        const char *expected;
    } cases[] = {
        {"inl", 5, true, -1, -1, "B1 p0: ILOAD i1=5; ICONST 7; IOP2 i1=1; ISTORE i1=12; ILOAD i1=12; ICONST 7; IOP2 i1=12 @3; GOTO/2 e=2 -> 2\n"
         "T"},
        {"inl", -3, false, 2, -1, "B1 p0: ILOAD i1=8; ILOAD i1=11; IOP2 i1=1; ISTORE i1=15; ILOAD i1=15; ILOAD i1=11; IOP2 i1=12 @3; GOTO/2 e=2 -> 2\n"
         "T"},
        {"pick", -1, false, -1, 9, "B1 p0: ALOAD i1=10; ASTORE i1=9; GOTO/1 e=2 -> 2\n"
         "T"},
        {"none", 0, false, 0, -1, "B1 p0: GOTO/1 e=2 -> 2\n"
         "T"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        MethodBlock *mb = method("ca/Ops", k.name);
        ASSERT_NE(mb, nullptr);
        Compilation c(mb);
        ASSERT_TRUE(c.prepare());
        static const unsigned char bipush7[] = {opc_bipush, 7};
        CattrT seven = nullptr;
        ASSERT_EQ(generate_xconst_from_bytecode(&seven, bipush7, &c.minfo), JIT_SUCCESS_RETURN);
        uint8_t conv_attr[4] = {0, (uint8_t)(k.const_arg1 ? 0x2 : 0), 0, 0};
        MIconvT conv[4];
        conv[0]._lvidx = k.conv0;
        if (k.const_arg1)
            conv[1]._xconst_cattr = seven;
        else
            conv[1]._lvidx = -1;
        conv[mb->args_size]._lvidx = k.conv_rest;
        MIpinfoT pinfo{};
        pinfo._lvar_conv_attr = conv_attr;
        pinfo._lvar_conv_table = conv;
        MIilistT callee{};
        callee._param_info = &pinfo;
        c.inline_mode = TRUE;
        c.callee_mp = &callee;
        c.return_bb = c.minfo.n_bb - 1;
        c.stackbase_bb = 0;
        c.lvar_offset = 10;
        c.merge_local = k.merge_local;
        c.rsfs = 3;
        c.ai()->_n_sf_supplement_info = 4;
        ASSERT_EQ(c.translate(c.root_calls()), JIT_SUCCESS_RETURN);
        std::string got = c.dump();
        if (getenv("CATTR_DUMP")) {
            printf("inline %s\n%s\n\n", k.name, got.c_str());
            ADD_FAILURE() << "CATTR_DUMP set: records printed, a dump run never passes";
        }
        EXPECT_EQ(got, k.expected);
        EXPECT_EQ(c.n_terminal, 0);
    }
}

// The inliner's two single-instruction translators, and the pcs the records keep.
TEST_F(cattr, SingleInstructions)
{
    struct Load {
        std::vector<unsigned char> code;
        int32_t local;
    } loads[] = {
        {{opc_iload, 7}, 7}, {{opc_aload_3}, 3}, {{opc_dload_0}, 0}, {{opc_lload_0 + 2}, 2},
        {{opc_wide, opc_fload, 0x01, 0x2C}, 300},
    };
    for (const Load &l : loads)
        EXPECT_EQ(get_xload_index(l.code.data()), l.local) << (int)l.code[0];

    // stack effects in words, -1 where the operands decide
    struct Effect {
        int op, pop, push;
    } effects[] = {
        {0x00, 0, 0},  {0x0A, 0, 2},  {0x1F, 0, 2},  {0x2F, 2, 2},  {0x50, 4, 0},  {0x5E, 4, 6},
        {0x61, 4, 2},  {0x79, 3, 2},  {0x85, 1, 2},  {0x94, 4, 1},  {0x9F, 2, 0},  {0xA8, 0, -1},
        {0xB2, 0, -1}, {0xB4, 1, -1}, {0xB5, -1, 0}, {0xB6, -1, -1}, {0xC4, -1, -1}, {0xC5, -1, 1},
        {0xBA, -1, -1}, {opc_getfield2_quick, 1, 2}, {opc_putfield_quick_w, -1, 0}, {opc_ifeq_quick, 1, 0},
        {opc_if_acmpne_quick, 2, 0}, {opc_invokeignored_quick, -1, 0}, {0xFE, -1, -1}, {0xFF, 0, 1},
    };
    for (const Effect &e : effects) {
        EXPECT_EQ(jit_opc_spec[e.op][JIT_OPC_NPOP], e.pop) << e.op;
        EXPECT_EQ(jit_opc_spec[e.op][JIT_OPC_NPUSH], e.push) << e.op;
    }

    MethodBlock *mb = method("ca/Ops", "consts");
    ASSERT_NE(mb, nullptr);
    Compilation c(mb);
    struct Const {
        std::vector<unsigned char> code;
        uint32_t opc;
        int32_t imm;
        uint32_t flags;
    } consts[] = {
        {{opc_aconst_null}, OPC_ACONST, 0, 0},      {{0x02}, OPC_ICONST, -1, 0},
        {{0x08}, OPC_ICONST, 5, 0},                 {{0x0A}, OPC_LCONST, -1, 0x200000},
        {{0x09}, OPC_LCONST, 0, 0x200000},          {{0x0D}, OPC_FCONST, -2, 0},
        {{0x0F}, OPC_DCONST, -1, 0},                {{opc_bipush, 0xFB}, OPC_ICONST, -5, 0},
        {{opc_sipush, 0x03, 0xE8}, OPC_ICONST, 1000, 0}, {{opc_nop}, OPC_ICONST, -1, 0},
    };
    for (const Const &k : consts) {
        CattrT ca = nullptr;
        ASSERT_EQ(generate_xconst_from_bytecode(&ca, k.code.data(), &c.minfo), JIT_SUCCESS_RETURN);
        EXPECT_EQ(Get_OPC(ca), k.opc) << (int)k.code[0];
        EXPECT_EQ((int32_t)ca->q.uraquad.reserved3.imm32, k.imm) << (int)k.code[0];
        EXPECT_EQ(ca->attr & ~0xFFu, k.flags) << (int)k.code[0];
        EXPECT_EQ(ca->q.uraquad.u1.s1.data19.pc, -1);
        EXPECT_TRUE(ca->q.uraquad.reserved2 & 0x0008);
        EXPECT_EQ(ca->u.h.idx1, 0);
    }

    // wide: the record keeps the pc of the widened instruction, one past the wide byte
    MethodBlock *w = method("ca/Asm", "wide");
    ASSERT_NE(w, nullptr);
    Compilation cw(w);
    ASSERT_TRUE(cw.prepare());
    ASSERT_EQ(cw.translate(cw.root_calls()), JIT_SUCCESS_RETURN);
    BBattrT *b1 = cw.minfo.bb_table[1];
    ASSERT_EQ(b1->n_code, 6u);
    const int32_t pcs[] = {0, 1, 3, 7, 13, 16};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(b1->ca_table[i]->q.uraquad.u1.s1.data19.pc, pcs[i]) << i;
}

// A string-concatenation site: its `new` allocates a String, and the site list moves on.
TEST_F(cattr, ConcatenationSite)
{
    MethodBlock *mb = method("ca/Ops", "thrower");
    ASSERT_NE(mb, nullptr);
    Compilation c(mb);
    ASSERT_TRUE(c.prepare());
    ASSERT_EQ(mb->code[4], opc_new);
    PSCinfoT site{};
    site.pc_new = 4;
    site.pc_for_psc = 8;
    c.mis->_psc_info = &site;
    ASSERT_EQ(c.translate(c.root_calls()), JIT_SUCCESS_RETURN);
    CattrT ca = c.minfo.bb_table[2]->ca_table[0];
    EXPECT_EQ(Get_OPC(ca), (uint32_t)OPC_NEW);
    EXPECT_EQ(ca->u.h.idx1, 0);
    EXPECT_EQ(ca->e.ext_attr, (uintptr_t)vm_host_string_class);
    EXPECT_EQ(ca->u2.cb, vm_host_string_class);
    EXPECT_FALSE(Is_UnResolve(ca));
}

namespace {

int code_lock_enters;
int (*saved_enter)(ExecEnv *, int, int);
int (*saved_exit)(ExecEnv *, int);
int counting_enter(ExecEnv *, int key, int)
{
    if (key == lumora_code_lock)
        code_lock_enters++;
    return 0;
}
int counting_exit(ExecEnv *, int) { return 0; }

// A copy of mb whose code lies in `buf` so that byte `pc` of it sits at `line_offset` of a
// 32-byte line, with a zeroed profile area below it.
MethodBlock code_copy(MethodBlock *mb, unsigned char *buf, size_t size, uint32_t pc, uint32_t line_offset)
{
    memset(buf, 0, size);
    uintptr_t line = ((uintptr_t)buf + 127) & ~(uintptr_t)31;
    unsigned char *code = reinterpret_cast<unsigned char *>(line + line_offset - pc);
    memcpy(code, mb->code, mb->code_length);
    MethodBlock copy = *mb;
    copy.code = code;
    return copy;
}

} // namespace

// An instruction whose operands cross into the next 32-byte line is read again under the code
// lock on a multiprocessor, and only there; while the interpreter rewrites an instruction (its
// opcode reads 0xFE) the translation waits for it.
TEST_F(cattr, SnapshotOfARewrittenInstruction)
{
    MethodBlock *mb = method("ca/Ops", "getF");
    ASSERT_NE(mb, nullptr);
    ASSERT_EQ(mb->code[1], opc_getfield);
    saved_enter = lumora_globalMonitorEnter;
    saved_exit = lumora_globalMonitorExit;
    lumora_globalMonitorEnter = counting_enter;
    lumora_globalMonitorExit = counting_exit;
    struct Case {
        uint32_t line_offset;
        int processors;
        int enters;
    } cases[] = {{31, 2, 1}, {30, 2, 1}, {29, 2, 0}, {31, 1, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE("offset " + std::to_string(k.line_offset) + ", " + std::to_string(k.processors) + " processors");
        static unsigned char buf[512];
        MethodBlock copy = code_copy(mb, buf, sizeof buf, 1, k.line_offset);
        Compilation c(&copy);
        ASSERT_TRUE(c.prepare());
        lumora_processor_num = k.processors;
        code_lock_enters = 0;
        ASSERT_EQ(c.translate(c.root_calls()), JIT_SUCCESS_RETURN);
        lumora_processor_num = 1;
        EXPECT_EQ(code_lock_enters, k.enters);
        ASSERT_EQ(c.minfo.bb_table[1]->n_code, 3u);
        EXPECT_EQ(Get_OPC(c.minfo.bb_table[1]->ca_table[1]), (uint32_t)OPC_IGETFIELD);
    }
    lumora_globalMonitorEnter = saved_enter;
    lumora_globalMonitorExit = saved_exit;

    // the opcode reads 0xFE until another thread writes the instruction back
    static unsigned char buf[512];
    MethodBlock copy = code_copy(mb, buf, sizeof buf, 1, 8);
    Compilation c(&copy);
    ASSERT_TRUE(c.prepare());
    unsigned char *op = copy.code + 1;
    __atomic_store_n(op, (unsigned char)OPC_BEING_REWRITTEN, __ATOMIC_SEQ_CST);
    std::atomic<bool> restored{false};
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        restored = true;
        __atomic_store_n(op, (unsigned char)opc_getfield, __ATOMIC_SEQ_CST);
    });
    ASSERT_EQ(c.translate(c.root_calls()), JIT_SUCCESS_RETURN);
    EXPECT_TRUE(restored);
    writer.join();
    ASSERT_EQ(c.minfo.bb_table[1]->n_code, 3u);
    EXPECT_EQ(Get_OPC(c.minfo.bb_table[1]->ca_table[1]), (uint32_t)OPC_IGETFIELD);
}

// The whole front end with this generator: blocks, pseudo entry (first block, handlers,
// subroutines) and the pseudo terminal's links as the driver assembles them from the tables the
// generator fills.
TEST_F(cattr, ThroughTheFrontEnd)
{
    struct Case {
        const char *cls, *name;
        const char *expected;
    } cases[] = {
        {"ca/Ops", "locked",
         "E 1 5 7 7 7\n"
         "B1 p1: ALOAD; ALOAD; ASTORE i1=2; MONITOR -> 2\n"
         "B2 p1: ALOAD i1=1; ICONST 0; IALOAD i1=1 -> 3\n"
         "B3 p1: ALOAD i1=2; MONITOR i1=1 -> 4\n"
         "B4 p1: IRETURN -> 9\n"
         "B5 p1: ASTORE i1=3; ICONST -1; ALOAD i1=2; MONITOR i1=1 -> 6\n"
         "B6 p1: IRETURN -> 9\n"
         "B7 p3: ASTORE i1=4; ALOAD i1=2; MONITOR i1=1 -> 8\n"
         "B8 p1: ALOAD i1=4; ATHROW -> 9\n"
         "T 4 6 8"},
        {"ca/Asm", "subr2",
         "E 1 -4\n"
         "B1 p1: JSR e=4 -> 2\n"
         "B2 p1: JSR e=4 -> 3\n"
         "B3 p1: ILOAD; IRETURN -> 5\n"
         "B4 p2: ASTORE i1=1; IINC i2=1; OTHER/2 i1=1 -> 5\n"
         "T 3 4"},
        {"ca/Ops", "lsw",
         "E 1\n"
         "B1 p1: ILOAD; SWITCH lookup 3 -> 4,2,2,3\n"
         "B2 p2: ICONST 20; IRETURN -> 5\n"
         "B3 p1: ICONST 30; IRETURN -> 5\n"
         "B4 p1: ICONST 0; IRETURN -> 5\n"
         "T 2 3 4"},
        {"ca/Ops", "thrower",
         "E 1\n"
         "B1 p1: ILOAD; ICMP1 i1=7 e=3 -> 2,3\n"
         "B2 p1: NEW i1=65 U; DUP; VINVOKE/3 ?67 a1 U; ATHROW -> 4\n"
         "B3 p1: OTHER/1 -> 4\n"
         "T 2 3"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        MethodBlock *mb = method(k.cls, k.name);
        ASSERT_NE(mb, nullptr);
        Compilation c(mb);
        mb->xe.jit_data.CompiledCodeFlags = 0;
        c.minfo.root = &c.minfo;
        c.minfo.wsid_local = jit_wmem_init(0, FALSE);
        void *cc = nullptr;
        jit_code_mem_alloc(&cc, &c.minfo.m_block_list, sizeof(committed_code));
        jit_preresolve_call_graph(mb, &c.unresolved, &c.crinfo, vm::main_ee);
        ASSERT_EQ(JITTraverseByteCode(&c.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        std::ostringstream s;
        BBattrT *entry = c.minfo.bb_table[0], *term = c.minfo.bb_table[c.minfo.n_bb - 1];
        s << "E";
        for (int32_t i = 0; i < entry->n_fwd_entry; i++)
            s << " " << entry->fwd_entry[i];
        s << "\n";
        for (int32_t b = 1; b <= c.minfo.n_bb - 2; b++) {
            BBattrT *bb = c.minfo.bb_table[b];
            s << "B" << b << " p" << bb->n_bwd_entry << ":";
            for (uint32_t i = 0; i < bb->n_code; i++)
                s << (i ? "; " : " ") << record(mb, bb->ca_table[i]);
            s << " ->";
            for (int32_t i = 0; i < bb->n_fwd_entry; i++)
                s << (i ? "," : " ") << bb->fwd_entry[i];
            s << "\n";
        }
        s << "T";
        for (int32_t i = 0; i < term->n_bwd_entry; i++)
            s << " " << term->fwd_entry[i];
        if (getenv("CATTR_DUMP")) {
            printf("front end %s\n%s\n\n", k.name, s.str().c_str());
            ADD_FAILURE() << "CATTR_DUMP set: records printed, a dump run never passes";
        }
        EXPECT_EQ(s.str(), k.expected);
    }
}

// A block handed over at a run of dead code starts its records at the next reachable boundary.
TEST_F(cattr, DeadCodeBeforeTheBlock)
{
    MethodBlock *mb = method("ca/Asm", "dead");
    ASSERT_NE(mb, nullptr);
    Compilation c(mb);
    ASSERT_TRUE(c.prepare());
    ASSERT_EQ(c.minfo.n_bb, 4);
    MIilistT *mp = nullptr;
    PSCinfoT *psc = nullptr;
    BBattrT *bb = c.minfo.bb_table[2];
    alloc_cattr_table(&c.minfo, bb, 2);
    ASSERT_EQ(gen_bb_cattr_from_bytecode(&c.minfo, c.mis, bb, 2, bb->ca_table, 2, c.pc2bb, c.jsr_table.data(), &c.n_jsr,
                                         c.terminal.data(), &c.n_terminal, 3, 3, FALSE, 0, 0, 0, 0, nullptr, &mp, nullptr,
                                         0, &c.n_inc_maxstack, &psc, -1),
              JIT_SUCCESS_RETURN);
    ASSERT_EQ(bb->n_code, 2u);
    EXPECT_EQ(record(mb, bb->ca_table[0]), "ILOAD");
    EXPECT_EQ(bb->ca_table[0]->q.uraquad.u1.s1.data19.pc, 5);
    EXPECT_EQ(record(mb, bb->ca_table[1]), "IRETURN");
    EXPECT_EQ(c.n_terminal, 1);
    EXPECT_EQ(c.terminal[0], 2);
}

// A call of the class lookup by name becomes its longer form with the calling class's loader:
// a flag, the loader, then the call; the later instructions of the block move two records down.
// The class library has the longer form of three argument words; so has a stand-in Class.
TEST_F(cattr, ClassLookupByName)
{
    MethodBlock *mb = method("ca/Ops", "byName");
    ASSERT_NE(mb, nullptr);
    run(method("ca/Ops", "warmByName"), {});
    ASSERT_EQ(mb->code[4], 0xB0);   // areturn after the call
    JIT_Result_type r = JIT_SUCCESS_RETURN;
    blocks_of(mb, 0, &r);
    EXPECT_EQ(r, JIT_SUCCESS_RETURN);

    static ClassClass longer_class;
    static MethodBlock longer;
    longer_class.name = const_cast<char *>("java/lang/Class");
    longer_class.methods = &longer;
    longer_class.methods_count = 1;
    longer.member.clazz = &longer_class;
    longer.member.name = const_cast<char *>("forName0");
    longer.member.signature = const_cast<char *>("(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
    longer.member.access = ACC_STATIC | ACC_PRIVATE | ACC_NATIVE;
    longer.args_size = 3;
    ClassClass *saved = vm_host_class_class;
    vm_host_class_class = &longer_class;
    Compilation c(mb);
    ASSERT_TRUE(c.prepare());
    ASSERT_EQ(c.translate(c.root_calls()), JIT_SUCCESS_RETURN);
    vm_host_class_class = saved;
    EXPECT_EQ(c.dump(), "B1 p0 I: ALOAD; ICONST 1; ACONST class:ca/Ops i1=1 +8; AINVOKE/2 forName0 cp0 a3; ARETURN -> 2\nT 1");
    EXPECT_EQ(c.pc2bb[4].offset, 4u);
    EXPECT_GE(c.n_inc_maxstack, 2);
}

// An interface call keeps the fifth byte of its instruction above its argument words.
TEST_F(cattr, InterfaceCallKeepsItsFifthByte)
{
    MethodBlock *mb = method("ca/Ops", "calls");
    ASSERT_NE(mb, nullptr);
    run(method("ca/Ops", "warm"), {});
    ASSERT_EQ(mb->code[1], opc_invokeinterface_quick);
    static unsigned char buf[512];
    MethodBlock copy = code_copy(mb, buf, sizeof buf, 0, 0);
    copy.code[5] = 7;
    Compilation c(&copy);
    ASSERT_TRUE(c.prepare());
    ASSERT_EQ(c.translate(c.root_calls()), JIT_SUCCESS_RETURN);
    CattrT call = c.minfo.bb_table[1]->ca_table[1];
    EXPECT_EQ(record(&copy, call), "VINVOKE/11 run cp46 a1 h7");
    EXPECT_EQ(call->u.h.idx2, 0x0701);
}
