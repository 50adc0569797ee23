#include "stacktab_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "fake_vm.h"
#include "jit_execenv.h"
#include "jit_wmem.h"

int dup2copy_calls;

bool dup2copy_real;

// The shuffle lowering as the stack-register allocation calls it in these tests (the link wraps
// the call): counted, and run only when a test asks for the real one.
extern "C" JIT_Result_type __real__Z8dup2copyP17methodinformation(MinfoT *minfo);
extern "C" JIT_Result_type __wrap__Z8dup2copyP17methodinformation(MinfoT *minfo)
{
    dup2copy_calls++;
    return dup2copy_real ? __real__Z8dup2copyP17methodinformation(minfo) : JIT_SUCCESS_RETURN;
}

static jit_ee_tmp_ext_t compile_record;

void stacktab_environment_up()
{
    fake_vm_start_compiler();
    memset(&compile_record, 0, sizeof compile_record);
    EE2JITEE(fake_vm_ee())->privateInfo = &compile_record;
    dup2copy_calls = 0;
    dup2copy_real = false;
}

void stacktab_environment_down()
{
    jit_wmem_free_all();
    EE2JITEE(fake_vm_ee())->privateInfo = nullptr;
}

// ---------------------------------------------------------------------------------------
// Bytecode to code attributes

static int16_t s16(const std::vector<uint8_t> &c, size_t p) { return (int16_t)((c[p] << 8) | c[p + 1]); }

std::vector<Ins> from_bytecode(const std::vector<uint8_t> &code)
{
    std::vector<Ins> out;
    size_t pc = 0;
    auto put = [&](Ins i, size_t len) {
        out.push_back(i);
        pc += len;
    };
    while (pc < code.size()) {
        uint8_t op = code[pc];
        if (op == 0) {
            pc++;
        } else if (op == 1) {
            put({OPC_ACONST}, 1);
        } else if (op >= 2 && op <= 8) {
            put({OPC_ICONST, 0, 0, 0, op - 3}, 1);
        } else if (op == 9 || op == 10) {
            put({OPC_LCONST, 0, 0, 0, op - 9}, 1);
        } else if (op >= 11 && op <= 13) {
            float f = (float)(op - 11);
            int32_t bits;
            memcpy(&bits, &f, 4);
            put({OPC_FCONST, 0, 0, 0, bits}, 1);
        } else if (op == 14 || op == 15) {
            put({OPC_DCONST, 0, 0, 0, op - 14}, 1);
        } else if (op == 16) {
            put({OPC_ICONST, 0, 0, 0, (int8_t)code[pc + 1]}, 2);
        } else if (op == 17) {
            put({OPC_ICONST, 0, 0, 0, s16(code, pc + 1)}, 3);
        } else if (op >= 21 && op <= 25) {
            static const uint32_t l[5] = {OPC_ILOAD, OPC_LLOAD, OPC_FLOAD, OPC_DLOAD, OPC_ALOAD};
            put({l[op - 21], 0, code[pc + 1]}, 2);
        } else if (op >= 26 && op <= 45) {
            static const uint32_t l[5] = {OPC_ILOAD, OPC_LLOAD, OPC_FLOAD, OPC_DLOAD, OPC_ALOAD};
            put({l[(op - 26) / 4], 0, (uint32_t)(op - 26) % 4}, 1);
        } else if (op >= 46 && op <= 53) {
            static const uint32_t l[8] = {OPC_IALOAD, OPC_LALOAD, OPC_FALOAD, OPC_DALOAD,
                                          OPC_AALOAD, OPC_IALOAD, OPC_IALOAD, OPC_IALOAD};
            static const uint32_t t[8] = {10, 11, 6, 7, 0, 8, 5, 9};
            put({l[op - 46], 0, t[op - 46]}, 1);
        } else if (op >= 54 && op <= 58) {
            static const uint32_t s[5] = {OPC_ISTORE, OPC_LSTORE, OPC_FSTORE, OPC_DSTORE, OPC_ASTORE};
            put({s[op - 54], 0, code[pc + 1]}, 2);
        } else if (op >= 59 && op <= 78) {
            static const uint32_t s[5] = {OPC_ISTORE, OPC_LSTORE, OPC_FSTORE, OPC_DSTORE, OPC_ASTORE};
            put({s[(op - 59) / 4], 0, (uint32_t)(op - 59) % 4}, 1);
        } else if (op >= 79 && op <= 86) {
            static const uint32_t s[8] = {OPC_IASTORE, OPC_LASTORE, OPC_FASTORE, OPC_DASTORE,
                                          OPC_AASTORE, OPC_IASTORE, OPC_IASTORE, OPC_IASTORE};
            static const uint32_t t[8] = {10, 11, 6, 7, 0, 8, 5, 9};
            put({s[op - 79], 0, t[op - 79]}, 1);
        } else if (op >= 87 && op <= 95) {
            static const uint32_t s[9] = {OPC_POP,     OPC_POP2,  OPC_DUP,     OPC_DUP_X1, OPC_DUP_X2,
                                          OPC_DUP2,    OPC_DUP2_X1, OPC_DUP2_X2, OPC_SWAP};
            put({s[op - 87]}, 1);
        } else if (op >= 96 && op <= 131) {
            // add sub mul div rem (4 types each), neg (4), shl shr ushr (int, long), and or xor
            static const uint32_t binop[5] = {OPB_ADD, OPB_SUB, OPB_MUL, OPB_DIV, OPB_REM};
            int t;
            uint32_t opb;
            bool unary = false, shift = false;
            if (op < 116) {
                t = (op - 96) % 4;
                opb = binop[(op - 96) / 4];
            } else if (op < 120) {
                t = op - 116;
                opb = OPU_NEG;
                unary = true;
            } else {
                static const uint32_t o[6] = {OPB_SHL, OPB_SHR, OPB_USHR, OPB_AND, OPB_OR, OPB_XOR};
                t = (op - 120) % 2;
                opb = o[(op - 120) / 2];
                shift = (op - 120) / 2 < 3;
            }
            static const uint32_t bin[4] = {OPC_IOP2, OPC_LOP2, OPC_FOP2, OPC_DOP2};
            static const uint32_t un[4] = {OPC_IOP1, OPC_LOP1, OPC_FOP1, OPC_DOP1};
            uint32_t opc = unary ? un[t] : (shift && t == 1) ? (uint32_t)OPC_LSHIFT : bin[t];
            put({opc, 0, opb}, 1);
        } else if (op == 132) {
            put({OPC_IINC, 0, code[pc + 1], 0, (int8_t)code[pc + 2]}, 3);
        } else if (op >= 133 && op <= 144) {
            put({OPC_I2L + (op - 133u)}, 1);
        } else if (op >= 145 && op <= 147) {
            static const uint32_t u[3] = {OPU_2B, OPU_2C, OPU_2S};
            put({OPC_IOP1, 0, u[op - 145]}, 1);
        } else if (op == 148) {
            put({OPC_LCMP}, 1);
        } else if (op == 149 || op == 150) {
            put({OPC_FCMP}, 1);
        } else if (op == 151 || op == 152) {
            put({OPC_DCMP}, 1);
        } else if (op >= 153 && op <= 158) {
            put({OPC_ICMP1, 0, (uint32_t)(op - 153 + JMP_EQ)}, 3);
        } else if (op >= 159 && op <= 164) {
            put({OPC_ICMP2, 0, (uint32_t)(op - 159 + JMP_EQ)}, 3);
        } else if (op == 165 || op == 166) {
            put({OPC_ACMP2}, 3);
        } else if (op == 167) {
            put({OPC_GOTO}, 3);
        } else if (op >= 172 && op <= 176) {
            put({OPC_IRETURN + (op - 172u)}, 1);
        } else if (op == 177) {
            put({OPC_OTHER, OTHERS_OP_RETURN}, 1);
        } else if (op == 188) {
            put({OPC_NEWARRAY, 0, code[pc + 1]}, 2);
        } else if (op == 189) {
            put({OPC_ANEWARRAY, 0, (uint32_t)s16(code, pc + 1)}, 3);
        } else if (op == 190) {
            put({OPC_ARRAYLENGTH}, 1);
        } else if (op == 191) {
            put({OPC_ATHROW}, 1);
        } else if (op == 192) {
            put({OPC_CHECKCAST, 0, (uint32_t)s16(code, pc + 1)}, 3);
        } else if (op == 193) {
            put({OPC_INSTANCEOF, 0, (uint32_t)s16(code, pc + 1)}, 3);
        } else if (op == 194 || op == 195) {
            put({OPC_MONITOR, (uint32_t)(op - 194)}, 1);
        } else if (op == 198 || op == 199) {
            put({OPC_ACMP1}, 3);
        } else {
            ADD_FAILURE() << "bytecode " << (int)op << " not handled by the fixture";
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Method

Method::Method(int maxstack, int nlocals, const char *signature, uint16_t access, const char *class_name)
    : sig(signature), cname(class_name)
{
    cls.name = cname.data();
    mb.member.clazz = &cls;
    mb.member.signature = sig.data();
    mb.member.name = const_cast<char *>("m");
    mb.member.access = access;
    mb.maxstack = (uint16_t)maxstack;
    mb.nlocals = (uint16_t)nlocals;
    m.mb = &mb;
    m.maxstack = (uint16_t)maxstack;
    m.nlocals = (uint16_t)nlocals;
    m.wsid = jit_wmem_init(0, FALSE);
    m.wsid_local = jit_wmem_init(0, FALSE);
    m.wsid_localtbl = jit_wmem_init(0, FALSE);
    BBattrT *entry = new BBattrT{};
    entry->cfinfo_idx = (uint32_t)-1;
    bbs.push_back(entry);
}

Method::~Method()
{
    for (jsrinformation &j : jsrs)
        delete[] j.dfs_list;
    for (codeattribute *c : owned_attrs)
        delete c;
    for (CattrT *t : owned_tables)
        delete[] t;
    for (BBidxT *e : owned_edges)
        delete[] e;
    for (BBattrT *b : bbs)
        delete b;
}

int Method::block(const std::vector<Ins> &code)
{
    BBattrT *b = new BBattrT{};
    b->cfinfo_idx = (uint32_t)-1;
    b->mb = &mb;
    b->n_code = (uint32_t)code.size();
    b->ca_table = new CattrT[code.size() + 1]();
    owned_tables.push_back(b->ca_table);
    for (size_t i = 0; i < code.size(); i++) {
        codeattribute *ca = new codeattribute{};
        owned_attrs.push_back(ca);
        ca->attr = code[i].opc | (code[i].nib << 16) | code[i].attr;
        ca->u.h.idx1 = (uint16_t)code[i].idx1;
        ca->u.h.idx2 = (uint16_t)code[i].idx2;
        ca->q.uraquad.reserved3.imm32 = (uint32_t)code[i].imm;
        ca->e.ext_attr = code[i].ext;
        ca->u2.fb = static_cast<FieldBlock *>(code[i].u2);
        b->ca_table[i] = ca;
    }
    b->bb_id = (BBidxT)bbs.size();
    bbs.push_back(b);
    return (int)bbs.size() - 1;
}

void Method::finish(const std::vector<std::vector<int>> &succ, const std::vector<int> &handlers,
                    const std::vector<int> &order)
{
    BBattrT *term = new BBattrT{};
    term->cfinfo_idx = (uint32_t)-1;
    bbs.push_back(term);
    int n = (int)bbs.size();
    int t = n - 1;
    term->bb_id = t;
    auto set_succ = [this](BBattrT *b, const std::vector<int> &s) {
        b->n_fwd_entry = (int32_t)s.size();
        b->fwd_entry = new BBidxT[s.size() + 1]();
        owned_edges.push_back(b->fwd_entry);
        for (size_t i = 0; i < s.size(); i++)
            b->fwd_entry[i] = s[i];
    };
    std::vector<int> s0 = {1};
    for (int h : handlers)
        s0.push_back(-h);
    set_succ(bbs[0], s0);
    for (int b = 1; b < t; b++) {
        std::vector<int> s = (size_t)b <= succ.size() ? succ[b - 1] : std::vector<int>{};
        if (s.empty())
            s = {b + 1 < t ? b + 1 : t};
        for (int &x : s)
            if (x == -1)
                x = t;
        set_succ(bbs[b], s);
    }
    for (int b = 0; b < t; b++)
        for (int i = 0; i < bbs[b]->n_fwd_entry; i++) {
            int x = bbs[b]->fwd_entry[i] < 0 ? -bbs[b]->fwd_entry[i] : bbs[b]->fwd_entry[i];
            bbs[x]->n_bwd_entry++;
        }
    m.n_bb = n;
    m.bb_table = bbs.data();
    dfs.clear();
    dfs.push_back(0);
    if (order.empty())
        for (int b = 1; b < t; b++)
            dfs.push_back(b);
    else
        dfs.insert(dfs.end(), order.begin(), order.end());
    dfs.push_back(t);
    m.n_dfs_list = (int32_t)dfs.size();
    m.dfs_list = dfs.data();
    if (!jsrs.empty()) {
        m.jsr_entry = jsrs.data();
        m.n_jsr_entry = (int32_t)jsrs.size();
    }
}

int Method::subroutine(const std::vector<int> &body, uint16_t attr)
{
    jsrinformation j{};
    j.n_dfs_list = (int32_t)body.size();
    j.dfs_list = new BBidxT[body.size()];
    for (size_t i = 0; i < body.size(); i++)
        j.dfs_list[i] = body[i];
    j.attr = attr;
    jsrs.push_back(j);
    return (int)jsrs.size() - 1;
}

int Method::trace()
{
    if (m.nlocals == 0)
        m.nlocals = 1;
    localvarinfo *tbl =
        static_cast<localvarinfo *>(jit_wmem_alloc(FALSE, m.wsid, sizeof(localvarinfo) * 2 * m.nlocals));
    memset(tbl, 0, sizeof(localvarinfo) * 2 * m.nlocals);
    for (uint32_t k = 0; k < m.nlocals; k++)
        tbl[k].index = k;
    bool_type_init_for_local_vars(&m, tbl);
    return BB_stack_regalloc(&m, m.n_bb, m.n_dfs_list, m.dfs_list, m.bb_table, tbl);
}

ClassFileCode read_code(const std::string &path, const std::string &name, const std::string &desc)
{
    ClassFileCode out;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return out;
    std::vector<uint8_t> b;
    for (int c; (c = fgetc(f)) != EOF;)
        b.push_back((uint8_t)c);
    fclose(f);
    // Reads past the end give zeros; spans are checked before they are taken.
    size_t p = 8;
    auto u1 = [&]() { return p < b.size() ? b[p++] : 0; };
    auto u2 = [&]() { int v = u1() << 8; return v | u1(); };
    auto u4 = [&]() { uint32_t v = (uint32_t)u2() << 16; return v | (uint32_t)u2(); };
    auto fits = [&](size_t n) { return p <= b.size() && n <= b.size() - p; };
    int ncp = u2();
    std::vector<std::string> utf8((size_t)ncp);
    for (int i = 1; i < ncp; i++) {
        switch (u1()) {
        case 1: {
            size_t len = (size_t)u2();
            if (!fits(len))
                return out;
            utf8[(size_t)i].assign(reinterpret_cast<const char *>(b.data() + p), len);
            p += len;
            break;
        }
        case 3: case 4: case 9: case 10: case 11: case 12: case 17: case 18: p += 4; break;
        case 5: case 6: p += 8; i++; break;
        case 7: case 8: case 16: case 19: case 20: p += 2; break;
        case 15: p += 3; break;
        default: return out;
        }
    }
    auto utf8_at = [&](size_t i) { return i < utf8.size() ? utf8[i] : std::string(); };
    p += 6;   // access, this, super
    p += 2 * (size_t)u2();
    for (int fields = u2(); fields > 0; fields--) {
        p += 6;
        for (int a = u2(); a > 0; a--) {
            p += 2;
            p += u4();
        }
    }
    for (int methods = u2(); methods > 0 && fits(0); methods--) {
        p += 2;
        std::string mname = utf8_at((size_t)u2()), mdesc = utf8_at((size_t)u2());
        for (int a = u2(); a > 0; a--) {
            std::string aname = utf8_at((size_t)u2());
            uint32_t len = u4();
            size_t next = p + len;
            if (aname == "Code" && mname == name && mdesc == desc) {
                out.max_stack = u2();
                out.max_locals = u2();
                uint32_t n = u4();
                if (!fits(n))
                    return ClassFileCode{};
                out.bytes.assign(b.begin() + (long)p, b.begin() + (long)(p + n));
                out.found = true;
            }
            p = next;
        }
    }
    return out;
}
