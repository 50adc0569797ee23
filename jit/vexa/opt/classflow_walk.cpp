// The block walk of class flow: a simulation of the operand stack over each block that tags
// every value with where it came from and turns each store into a reference local into a class
// fact. The recording walk writes the facts as commands per block (with the edges of class
// tests and a few local rewrites); the applying walk replays the simulation after the
// iteration, applies each fact to the block's sets at once and hands the instructions that can
// be transformed to classflow_final.cpp. This module also seeds the pseudo entry block with the
// classes of `this` and the arguments.
#include <cassert>
#include <cstring>

#include "classflow_walk.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_dataflow.h"
#include "jit_options.h"

namespace classflow {

// ---------------------------------------------------------------------------------------
// Simulated stack. A condition that fails empties the stack: from then on nothing is known
// about the values on it.

namespace {

void empty(Ccb *ccb)
{
    ccb->tostop = 0;
}

Popped popped(const TosItem &item)
{
    Popped p;
    p.valid = true;
    p.item = item;
    return p;
}

void mark_top(Ccb *ccb, int n)
{
    for (int k = 1; k <= n; k++)
        ccb->tos[ccb->tostop - k].tosattr |= TOS_USED;
}

} // namespace

void PushItem(Ccb *ccb, const TosItem &item)
{
    assert(ccb->tostop < ccb->tosmax && "ts < (ccb)->tosmax");
    if (ccb->tostop >= ccb->tosmax) {
        empty(ccb);
        return;
    }
    ccb->tos[ccb->tostop++] = item;
}

void Push(Ccb *ccb, int idx, TositemTag tag, intptr_t ival, uint32_t tosattr)
{
    PushItem(ccb, TosItem{tag, tt_single, ival, ccb->cur_bbidx, idx, tosattr});
}

void PushDouble(Ccb *ccb, int idx, TositemTag tag, intptr_t ival)
{
    if (ccb->tostop >= ccb->tosmax - 1) {
        empty(ccb);
        return;
    }
    TosItem item{tag, tt_double, ival, ccb->cur_bbidx, idx, 0};
    ccb->tos[ccb->tostop++] = item;
    ccb->tos[ccb->tostop++] = item;
}

void SetUSEDAttrTosTop(Ccb *ccb, int)
{
    if (ccb->tostop > 0)
        mark_top(ccb, 1);
}

Popped PopSingle(Ccb *ccb, int)
{
    if (ccb->tostop <= 0)
        return {};
    if (ccb->tos[ccb->tostop - 1].itype == tt_double) {
        empty(ccb);
        return {};
    }
    return popped(ccb->tos[--ccb->tostop]);
}

Popped PopDouble(Ccb *ccb, int)
{
    if (ccb->tostop < 2) {
        empty(ccb);
        return {};
    }
    ccb->tostop -= 2;
    return popped(ccb->tos[ccb->tostop]);
}

Popped PopN(Ccb *ccb, int, int n)
{
    if (n <= 0)
        return {};
    if (ccb->tostop < n) {
        empty(ccb);
        return {};
    }
    ccb->tostop -= n;
    const TosItem &deepest = ccb->tos[ccb->tostop];
    return deepest.itype == tt_single ? popped(deepest) : Popped{};
}

// Items that still name a local (its value, an element of the array in it, its instanceof
// result) no longer describe it once the local is stored to.
void FlushStackLVAR(Ccb *ccb, int local)
{
    for (int k = 0; k < ccb->tostop; k++) {
        TosItem &t = ccb->tos[k];
        if (t.ival != local)
            continue;
        if (t.itag == ti_lvar || t.itag == ti_aaload) {
            t.itag = ti_reg;
            t.ival = -1;
        } else if (t.itag == ti_instanceof) {
            t.itag = ti_int;
            t.ival = -1;
        }
    }
}

void Dup(Ccb *ccb, int)
{
    if (ccb->tostop < 1 || ccb->tostop >= ccb->tosmax)
        return empty(ccb);
    mark_top(ccb, 1);
    ccb->tos[ccb->tostop] = ccb->tos[ccb->tostop - 1];
    ccb->tostop++;
}

void Dupx1(Ccb *ccb, int)
{
    if (ccb->tostop < 2 || ccb->tostop >= ccb->tosmax)
        return empty(ccb);
    mark_top(ccb, 2);
    TosItem *t = ccb->tos + ccb->tostop;
    t[0] = t[-1];
    t[-1] = t[-2];
    t[-2] = t[0];
    ccb->tostop++;
}

void Dupx2(Ccb *ccb, int)
{
    if (ccb->tostop < 3 || ccb->tostop >= ccb->tosmax)
        return empty(ccb);
    mark_top(ccb, 3);
    TosItem *t = ccb->tos + ccb->tostop;
    t[0] = t[-1];
    t[-1] = t[-2];
    t[-2] = t[-3];
    t[-3] = t[0];
    ccb->tostop++;
}

void Dup2(Ccb *ccb, int)
{
    if (ccb->tostop < 2 || ccb->tostop >= ccb->tosmax - 1)
        return empty(ccb);
    mark_top(ccb, 2);
    TosItem *t = ccb->tos + ccb->tostop;
    t[0] = t[-2];
    t[1] = t[-1];
    ccb->tostop += 2;
}

void Dup2x1(Ccb *ccb, int)
{
    if (ccb->tostop < 3 || ccb->tostop >= ccb->tosmax - 1)
        return empty(ccb);
    mark_top(ccb, 3);
    TosItem *t = ccb->tos + ccb->tostop;
    t[1] = t[-1];
    t[0] = t[-2];
    t[-1] = t[-3];
    t[-3] = t[0];
    t[-2] = t[1];
    ccb->tostop += 2;
}

void Dup2x2(Ccb *ccb, int)
{
    if (ccb->tostop < 4 || ccb->tostop >= ccb->tosmax - 1)
        return empty(ccb);
    mark_top(ccb, 4);
    TosItem *t = ccb->tos + ccb->tostop;
    t[1] = t[-1];
    t[0] = t[-2];
    t[-1] = t[-3];
    t[-2] = t[-4];
    t[-4] = t[0];
    t[-3] = t[1];
    ccb->tostop += 2;
}

void Swap(Ccb *ccb, int)
{
    if (ccb->tostop < 2)
        return empty(ccb);
    mark_top(ccb, 2);
    TosItem tmp = ccb->tos[ccb->tostop - 1];
    ccb->tos[ccb->tostop - 1] = ccb->tos[ccb->tostop - 2];
    ccb->tos[ccb->tostop - 2] = tmp;
}

// ---------------------------------------------------------------------------------------
// Shared helpers of the walks

cp_item_type *block_constant_pool(const BBattrT *bb)
{
    return bb->mb->member.clazz->constantpool;
}

ClassClass *resolved_class(const cp_item_type *cp, unsigned idx)
{
    if (idx == 0)
        return nullptr;
    uint8_t t = CONSTANT_POOL_TYPE_TABLE(cp)[idx];
    if (!(t & CONSTANT_POOL_ENTRY_RESOLVED) || (t & CONSTANT_POOL_ENTRY_TYPEMASK) != CONSTANT_Class)
        return nullptr;
    return cp[idx].clazz;
}

void make_nop(BBattrT *bb, int idx)
{
    fill_nop_in_bb(bb, idx, idx);
}

// ---------------------------------------------------------------------------------------
// Facts

namespace {

void fact(Walk &w, int local, COMMAND c)
{
    CLASSFLOW_COMMON *comm = w.comm;
    if (!w.applying) {
        c.lvar = (uint16_t)bvnum_of(w.minfo, comm, local);
        append_command(w.minfo, comm, w.bbidx, c);
        return;
    }
    int bv = comm->objref2bv[local];
    assert(bv >= 0 && "a local the recording walk tracked");
    if (bv < 0)
        return;
    CLASSSET &set = current_set(comm, w.bbidx, bv);
    switch (c.cmd) {
    case cmd_set: set = ABIT_llshr[c.s1]; break;
    case cmd_copy: set = current_set(comm, w.bbidx, c.s1); break;
    case cmd_element: set = element_class_set(w.minfo, comm, current_set(comm, w.bbidx, c.s1), c.s2); break;
    default: assert(0); break;
    }
}

// The bvnum a command names as its source (the other local must be tracked too).
int16_t source_of(Walk &w, int local)
{
    if (!w.applying)
        return (int16_t)bvnum_of(w.minfo, w.comm, local);
    return w.comm->objref2bv[local];
}

void fact_copy(Walk &w, int local, int from)
{
    int16_t s = source_of(w, from);
    if (s < 0)
        return fact_set(w, local, 0);
    fact(w, local, COMMAND{cmd_copy, 0, s, 0});
}

void fact_element(Walk &w, int local, int array_local, int level)
{
    int16_t s = source_of(w, array_local);
    if (s < 0)
        return fact_set(w, local, 0);
    fact(w, local, COMMAND{cmd_element, 0, s, (int16_t)level});
}

void fact_all_unknown(Walk &w)
{
    if (!w.applying) {
        append_command(w.minfo, w.comm, w.bbidx, COMMAND{cmd_all_unknown, 0, 0, 0});
        return;
    }
    for (int v = 0; v < w.comm->objrefnum; v++)
        current_set(w.comm, w.bbidx, v) = ABIT_llshr[0];
}

// The fact of a store of `v` into reference local `local` at instruction idx.
void store_reference(Walk &w, int idx, int local, const Popped &v, bool keeps_value)
{
    MinfoT *minfo = w.minfo;
    CLASSFLOW_COMMON *comm = w.comm;
    int id = -1;
    if (!v) {
        id = 0;
    } else {
        const TosItem &t = v.item;
        const bool unresolved = (t.tosattr & TOS_UNRESOLVED) != 0;
        switch (t.itag) {
        case ti_lvar:
            if (t.ival != local) {
                fact_copy(w, local, (int)t.ival);
            } else if (!keeps_value && !(t.tosattr & TOS_USED) && t.bbidx == w.bbidx) {
                make_nop(w.bb, t.codeidx);   // x = x
                make_nop(w.bb, idx);
            }
            break;
        case ti_class: {
            auto *fb = reinterpret_cast<FieldBlock *>(t.ival);
            id = class_id(minfo, comm, nullptr, descriptor_name(fb->signature, false), CLATTR_DECLARED);
            break;
        }
        case ti_aaload:
            fact_element(w, local, (int)t.ival, (int)(t.tosattr & TOS_LEVELS));
            break;
        case ti_newarray: {
            const char *name = reinterpret_cast<const char *>(t.ival);
            id = class_id(minfo, comm, nullptr, {name, (int)strlen(name)}, CLATTR_EXACT | CLATTR_NONNULL);
            break;
        }
        case ti_ainvoke: {
            uint32_t clattr = CLATTR_DECLARED;
            const bool rare = w.ginfo->distinguish_rare && Is_rare_path_bbattr(w.bb);
            if (rare)
                clattr |= CLATTR_RARE;
            id = class_id(minfo, comm, nullptr,
                          descriptor_name(reinterpret_cast<const char *>(t.ival), (t.tosattr & TOS_BARE_NAME) != 0),
                          clattr);
            if (rare && id > 0) {
                CLASSTABLE *e = &comm->classinfo->classtable[id];
                e->rare_bb = append_a_bbattr_to_bblist(e->rare_bb, w.bb, minfo->wsid_dataflow);
            }
            break;
        }
        case ti_aaloadsig:
            id = class_id(minfo, comm, nullptr,
                          descriptor_name(reinterpret_cast<const char *>(t.ival), (t.tosattr & TOS_BARE_NAME) != 0),
                          CLATTR_DECLARED);
            break;
        case ti_checkcast: {
            auto *cb = reinterpret_cast<ClassClass *>(t.ival);
            id = class_id(minfo, comm, cb, {cb->name, (int)strlen(cb->name)}, CLATTR_DECLARED);
            break;
        }
        case ti_new:
        case ti_multianewarray: {
            auto *cb = reinterpret_cast<ClassClass *>(t.ival);
            uint32_t clattr = CLATTR_EXACT | CLATTR_NONNULL | (unresolved ? CLATTR_UNRESOLVED : 0);
            id = class_id(minfo, comm, unresolved ? nullptr : cb, {cb->name, (int)strlen(cb->name)}, clattr);
            break;
        }
        case ti_anewarray: {
            auto *element = reinterpret_cast<ClassClass *>(t.ival);
            RegisterSig2Class(minfo, element);
            uint32_t clattr = CLATTR_EXACT | CLATTR_NONNULL | (unresolved ? CLATTR_UNRESOLVED : 0);
            id = class_id(minfo, comm, nullptr, array_name_of(minfo, comm->dfa_attr, element->name), clattr);
            break;
        }
        default:
            id = 0;
            break;
        }
    }
    if (id >= 0) {
        fact_set(w, local, id);
        if (!w.applying && id > 0 && (comm->classinfo->classtable[id].clattr & CLATTR_EXACT))
            w.is_gen = TRUE;
    }
    FlushStackLVAR(w.ccb, local);
}

} // namespace

void fact_set(Walk &w, int local, int id)
{
    fact(w, local, COMMAND{cmd_set, 0, (int16_t)id, 0});
}

// ---------------------------------------------------------------------------------------
// The effect of each instruction

namespace {

constexpr uint32_t INVOKE_OP_OTHER = 0xC;
constexpr uint32_t XSTORE_REFERENCE = 2;
constexpr uint32_t ATTR_SPECIALIZED_READ = 0x08000000u;
constexpr uint16_t TAG2_CONST = 0x0008u;
constexpr int32_t INCREMENT_LIMIT = 32767;

void push_int(Ccb *c, int i)
{
    Push(c, i, ti_int, -1);
}

void pop(Ccb *c, int i, int n)
{
    for (int k = 0; k < n; k++)
        PopSingle(c, i);
}

void register_field(Walk &w, CattrT ca)
{
    if (!Is_UnResolve(ca) && ca->u2.fb != nullptr)
        RegisterSig2Class(w.minfo, ca->u2.fb->clazz);
}

void pop_arguments(Walk &w, int i, int n)
{
    if (w.applying && w.ginfo->create_stackmap)
        SetInvokeArgsType(w.minfo, w.comm, &w.bb->ca_table[i], w.ccb, i, n);
    else
        PopN(w.ccb, i, n);
}

// The exact class a specialisation record gives a field read, or null. A method walked only for
// its byte stores may carry reads marked specialised without the records at hand: none applies.
ClassClass *specialized_class(Walk &w, FieldBlock *fb, bool is_static, const Popped &object)
{
    CRinfoT *cr = w.minfo->_crinfo;
    if (cr == nullptr || cr->_spec_info == nullptr)
        return nullptr;
    if (!is_static && !(object && object->itag == ti_lvar))
        return nullptr;
    for (specinfoT *p = cr->_spec_info; p != nullptr; p = p->_next) {
        if ((p->_spec_attr & SPEC_ATTR_UNUSED) || !(p->_spec_type & SPEC_exacttype))
            continue;
        bool applies = is_static ? p->_location_type == LOC_staticfield && p->_location_data._static_field == fb
                                 : p->_location_type == LOC_instancefield &&
                                       p->_location_data._instance_field != nullptr &&
                                       p->_location_data._instance_field->_field == fb &&
                                       p->_location_data._instance_field->_base._param_index == object->ival;
        if (!applies)
            continue;
        assert(!(p->_spec_attr & SPEC_ATTR_REVERSED));
        auto *mt = static_cast<methodtable *>(p->_spec_data._mtable);
        return mt != nullptr ? mt->classdescriptor : nullptr;
    }
    return nullptr;
}

// The value read from a reference field or static.
void push_field_value(Walk &w, int i, CattrT ca, bool is_static, const Popped &object)
{
    Ccb *c = w.ccb;
    const unsigned cpidx = is_static ? ca->u.h.idx1 : (unsigned)(ca->e.ext_attr & 0xFFFFu);
    FieldBlock *fb = nullptr;
    if (cpidx == 0) {
        fb = ca->u2.fb;
    } else if (Is_UnResolve(ca)) {
        char *name = nullptr, *sig = nullptr, *clname = nullptr;
        if (get_field_name_sig_and_clname(w.bb->mb->member.clazz, cpidx, w.minfo, FALSE, &name, &sig, &clname) ==
                JIT_SUCCESS_RETURN && sig != nullptr)
            Push(c, i, ti_ainvoke, reinterpret_cast<intptr_t>(sig));
        else
            Push(c, i, ti_reg, -1);
        return;
    } else {
        cp_item_type *cp = block_constant_pool(w.bb);
        if (CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, cpidx))
            fb = cp[cpidx].fb;
    }
    if (fb == nullptr) {
        Push(c, i, ti_reg, -1);
        return;
    }
    RegisterSig2Class(w.minfo, fb->clazz);
    if (!copt("NSPECIALIZED_OPT") && (ca->attr & ATTR_SPECIALIZED_READ)) {
        if (ClassClass *cb = specialized_class(w, fb, is_static, object)) {
            Push(c, i, ti_new, reinterpret_cast<intptr_t>(cb));
            return;
        }
    }
    Push(c, i, ti_class, reinterpret_cast<intptr_t>(fb));
}

// An element of an array: what the array item tells of its type.
void push_element(Walk &w, int i, const Popped &a)
{
    Ccb *c = w.ccb;
    if (!a) {
        Push(c, i, ti_reg, -1);
        return;
    }
    const TosItem &t = a.item;
    const char *s = nullptr;
    switch (t.itag) {
    case ti_lvar:
        Push(c, i, ti_aaload, t.ival);
        return;
    case ti_aaload: {
        TosItem e = t;
        e.tosattr = (e.tosattr & ~TOS_LEVELS) | (((e.tosattr & TOS_LEVELS) + 1) & TOS_LEVELS);
        e.bbidx = c->cur_bbidx;
        e.codeidx = i;
        PushItem(c, e);
        return;
    }
    case ti_class:
        s = reinterpret_cast<FieldBlock *>(t.ival)->signature;
        break;
    case ti_aaloadsig:
    case ti_newarray:
    case ti_ainvoke:
        s = reinterpret_cast<const char *>(t.ival);
        break;
    case ti_anewarray:
        Push(c, i, ti_aaloadsig, reinterpret_cast<intptr_t>(reinterpret_cast<ClassClass *>(t.ival)->name),
             TOS_BARE_NAME);
        return;
    case ti_new:
    case ti_multianewarray: {
        const char *name = reinterpret_cast<ClassClass *>(t.ival)->name;
        assert(name[0] == '[');
        Push(c, i, ti_aaloadsig, reinterpret_cast<intptr_t>(name + 1));
        return;
    }
    default:
        break;
    }
    if (s != nullptr && s[0] == '[')
        Push(c, i, ti_aaloadsig, reinterpret_cast<intptr_t>(s + 1));
    else
        Push(c, i, ti_reg, -1);
}

const char *newarray_name(unsigned type_code)
{
    switch (type_code) {
    case T_BOOLEAN: return "[Z";
    case T_CHAR: return "[C";
    case T_FLOAT: return "[F";
    case T_DOUBLE: return "[D";
    case T_BYTE: return "[B";
    case T_SHORT: return "[S";
    case T_INT: return "[I";
    case T_LONG: return "[J";
    default:
        assert(0 && "a newarray type code");
        return nullptr;
    }
}

// The primitive type code of a wrapper class's TYPE field, 0 for another class.
unsigned wrapper_type_code(const char *cls)
{
    static const struct {
        const char *name;
        unsigned code;
    } wrappers[] = {
        {"java/lang/Boolean", T_BOOLEAN}, {"java/lang/Character", T_CHAR}, {"java/lang/Float", T_FLOAT},
        {"java/lang/Double", T_DOUBLE},   {"java/lang/Byte", T_BYTE},      {"java/lang/Short", T_SHORT},
        {"java/lang/Integer", T_INT},     {"java/lang/Long", T_LONG},
    };
    for (const auto &w : wrappers)
        if (strcmp(cls, w.name) == 0)
            return w.code;
    return 0;
}

bool is_newarray_call(CattrT ca)
{
    if (Is_UnResolve(ca) || (ca->u.h.idx2 & 0xFF) != 3)
        return false;
    auto *imb = static_cast<MethodBlock *>(ca->q.uraquad.reserved3.ptr);
    return imb != nullptr && (imb->member.access & ACC_NATIVE) && strcmp(imb->member.name, "newArray") == 0 &&
           strcmp(imb->member.clazz->name, "com/varden/jvm/ExtendedSystem") == 0 &&
           strcmp(imb->member.signature, "(Ljava/lang/Class;ILjava/lang/Object;)Ljava/lang/Object;") == 0;
}

// ExtendedSystem.newArray(Wrapper.TYPE, n, extra) becomes a newarray of the primitive type when
// the tree of `extra` can go. Answers false when the call is not one to rewrite (its three
// arguments are then still on the stack).
bool newarray_rewrite(Walk &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    if (!is_newarray_call(ca) || c->tostop < 3)
        return false;
    Popped extra = PopSingle(c, i), size = PopSingle(c, i), klass = PopSingle(c, i);
    assert(extra && size && klass);
    (void)size;
    unsigned code = 0;
    if (klass && extra && klass->bbidx == w.bbidx && !(klass->tosattr & TOS_USED) && extra->bbidx == w.bbidx &&
        !(extra->tosattr & TOS_USED)) {
        CattrT g = w.bb->ca_table[klass->codeidx];
        FieldBlock *fb = g->u2.fb;
        if (Get_OPC(g) == OPC_AGETSTATIC && !Is_UnResolve(g) && fb != nullptr && strcmp(fb->name, "TYPE") == 0 &&
            strcmp(fb->signature, "Ljava/lang/Class;") == 0)
            code = wrapper_type_code(fb->clazz->name);
    }
    if (code != 0 && Delete_BytecodeTree(w.minfo, w.bbidx, extra->codeidx, TRUE)) {
        uint16_t info = ca->info_offset;
        int32_t pc = ca->q.uraquad.u1.s1.data19.pc;
        make_nop(w.bb, i);
        ca->attr = OPC_NEWARRAY;
        ca->u.h.idx1 = (uint16_t)code;
        ca->info_offset = info;
        ca->q.uraquad.u1.s1.data19.pc = pc;
        make_nop(w.bb, klass->codeidx);
        w.minfo->n_invoke--;
        Push(c, i, ti_newarray, reinterpret_cast<intptr_t>(newarray_name(code)));
        return true;
    }
    Push(c, i, ti_reg, -1);
    return true;
}

const char *return_descriptor(Walk &w, CattrT ca)
{
    const char *sig = nullptr;
    if (!Is_UnResolve(ca)) {
        auto *imb = static_cast<MethodBlock *>(ca->q.uraquad.reserved3.ptr);
        if (imb != nullptr) {
            sig = imb->member.signature;
            RegisterSig2Class(w.minfo, imb->member.clazz);
        }
    } else if (ca->u.h.idx1 != 0) {
        char *name = nullptr, *msig = nullptr, *clname = nullptr;
        if (get_method_name_sig_and_clname(w.bb->mb->member.clazz, ca->u.h.idx1, w.minfo, FALSE, &name, &msig,
                                           &clname) == JIT_SUCCESS_RETURN)
            sig = msig;
    }
    const char *ret = sig != nullptr ? strchr(sig, ')') : nullptr;
    return ret != nullptr ? ret + 1 : nullptr;
}

void step_ainvoke(Walk &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    if (!w.applying && newarray_rewrite(w, i, ca))
        return;
    pop_arguments(w, i, ca->u.h.idx2 & 0xFF);
    const char *ret = nullptr;
    if (Get_INVOKE_OP(ca) != INVOKE_OP_OTHER && !is_newarray_call(ca))
        ret = return_descriptor(w, ca);
    if (ret != nullptr)
        Push(c, i, ti_ainvoke, reinterpret_cast<intptr_t>(ret), Is_UnResolve(ca) ? TOS_UNRESOLVED : 0);
    else
        Push(c, i, ti_reg, -1);
}

void step_new(Walk &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    unsigned idx = ca->u.h.idx1;
    if (idx == 0) {
        Push(c, i, ti_new, static_cast<intptr_t>(ca->e.ext_attr), Is_UnResolve(ca) ? TOS_UNRESOLVED : 0);
        return;
    }
    cp_item_type *cp = block_constant_pool(w.bb);
    if (!CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, idx)) {
        // an unresolved class entry holds the index of its name
        unsigned name = cp[idx].u & 0xFFFFu;
        assert(CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, name) == CONSTANT_Utf8);
        Push(c, i, ti_ainvoke, reinterpret_cast<intptr_t>(cp[name].cp), TOS_UNRESOLVED | TOS_BARE_NAME);
        return;
    }
    Push(c, i, ti_new, reinterpret_cast<intptr_t>(cp[idx].clazz), Is_UnResolve(ca) ? TOS_UNRESOLVED : 0);
}

// A string constant, or the Class object of a class literal whose class was not resolved when
// the method was read (made like a string's site).
void step_sconst(Walk &w, int i, CattrT ca)
{
    const char *name = "java/lang/String";
    unsigned idx = (unsigned)ca->e.ext_attr;
    cp_item_type *cp = block_constant_pool(w.bb);
    if (idx != 0 && idx < w.bb->mb->member.clazz->constantpool_count &&
        CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, idx) == CONSTANT_Class)
        name = "java/lang/Class";
    Push(w.ccb, i, ti_newarray, reinterpret_cast<intptr_t>(name));
}

void record_instanceof_edge(Walk &w, int i, const Popped &v)
{
    if (!v || v->itag != ti_instanceof)
        return;
    BBattrT *bb = w.bb;
    if (bb->n_fwd_entry != 2 || bb->fwd_entry[0] == bb->fwd_entry[1])
        return;
    unsigned rel = bb->ca_table[i]->u.h.idx1;
    int succ = rel == JMP_EQ ? bb->fwd_entry[0] : rel == JMP_NE ? bb->fwd_entry[1] : -1;
    if (succ < 0)
        return;
    BBattrT *tbb = w.minfo->bb_table[v->bbidx];
    CattrT test = tbb->ca_table[v->codeidx];
    if (Get_OPC(test) != OPC_INSTANCEOF)
        return;
    ClassClass *T = resolved_class(block_constant_pool(tbb), test->u.h.idx1);
    if (T == nullptr)
        return;
    int id = class_id(w.minfo, w.comm, T, {T->name, (int)strlen(T->name)},
                      CLATTR_DECLARED | CLATTR_INSTANCEOF | CLATTR_NONNULL);
    if (id == 0)
        return;
    int lvar = bvnum_of(w.minfo, w.comm, (int)v->ival);
    append_command(w.minfo, w.comm, w.bbidx, COMMAND{cmd_edge, (uint16_t)lvar, (int16_t)succ, (int16_t)id});
}

constexpr uint32_t GUARD_CLASS_CHECK = 2;

void record_guard_edge(Walk &w, int i, const Popped &v)
{
    BBattrT *bb = w.bb;
    CattrT ca = bb->ca_table[i];
    if (Get_OTHERS_OP(ca) != GUARD_CLASS_CHECK || !v || v->itag != ti_lvar)
        return;
    if (bb->n_fwd_entry != 2 || bb->fwd_entry[0] == bb->fwd_entry[1] || ca->ext_attr2 == 0)
        return;
    unsigned rel = ca->u.h.idx1;
    int succ = rel == JMP_EQ ? bb->fwd_entry[1] : rel == JMP_NE ? bb->fwd_entry[0] : -1;
    ClassClass *cb = *reinterpret_cast<ClassClass **>(ca->ext_attr2);
    if (succ < 0 || cb == nullptr)
        return;
    int id = class_id(w.minfo, w.comm, cb, {cb->name, (int)strlen(cb->name)}, CLATTR_EXACT);
    if (id == 0)
        return;
    int lvar = bvnum_of(w.minfo, w.comm, (int)v->ival);
    append_command(w.minfo, w.comm, w.bbidx, COMMAND{cmd_edge, (uint16_t)lvar, (int16_t)succ, (int16_t)id});
}

// ---- the local rewrites ----

CattrT at(const BBattrT *bb, int i)
{
    return bb->ca_table[i];
}

// iload v; iconst c; iadd; istore v  =>  iinc v, c. Answers the next index, or -1.
int fold_increment(Walk &w, int i)
{
    BBattrT *bb = w.bb;
    if (at(bb, i)->u.h.idx1 != OPB_ADD || i < 2 || i > (int)bb->n_code - 2)
        return -1;
    CattrT load = at(bb, i - 2), k = at(bb, i - 1), store = at(bb, i + 1);
    int32_t c = (int32_t)k->q.uraquad.reserved3.imm32;
    if (Get_OPC(load) != OPC_ILOAD || Get_OPC(k) != OPC_ICONST || c < -INCREMENT_LIMIT || c > INCREMENT_LIMIT ||
        Get_OPC(store) != OPC_ISTORE || store->u.h.idx1 != load->u.h.idx1)
        return -1;
    uint16_t v = load->u.h.idx1;
    make_nop(bb, i + 1);
    store->attr = OPC_IINC;
    store->u.h.idx1 = v;
    store->u.h.idx2 = (uint16_t)(int16_t)c;
    make_nop(bb, i - 2);
    make_nop(bb, i - 1);
    make_nop(bb, i);
    pop(w.ccb, i, 2);
    return i + 2;
}

bool outside_try(const BBattrT *bb)
{
    return !(bb->attr & BBATTR_IN_TRY);
}

// iinc; iaload  =>  iaload; iinc
void move_increment_after_read(Walk &w, int i)
{
    BBattrT *bb = w.bb;
    if (i >= 1 && outside_try(bb) && Get_OPC(at(bb, i - 1)) == OPC_IINC) {
        CattrT t = bb->ca_table[i - 1];
        bb->ca_table[i - 1] = bb->ca_table[i];
        bb->ca_table[i] = t;
    }
}

// iload i; iinc i; <value>; iastore  =>  iload i; <value>; iastore; iinc i
void move_increment_after_store(Walk &w, int i)
{
    BBattrT *bb = w.bb;
    if (i < 3 || !outside_try(bb) || Get_OPC(at(bb, i - 3)) != OPC_ILOAD || Get_OPC(at(bb, i - 2)) != OPC_IINC)
        return;
    CattrT inc = at(bb, i - 2), value = at(bb, i - 1), store = at(bb, i);
    uint32_t o = Get_OPC(value);
    bool movable = (o >= OPC_IGETSTATIC && o <= OPC_AGETSTATIC && !Is_UnResolve(store)) || o == OPC_FLOAD ||
                   o == OPC_LLOAD || o == OPC_DLOAD || o == OPC_ALOAD || o == OPC_ICONST || o == OPC_FCONST ||
                   o == OPC_LCONST || o == OPC_DCONST || o == OPC_ACONST ||
                   (o == OPC_ILOAD && value->u.h.idx1 != inc->u.h.idx1);
    if (!movable)
        return;
    bb->ca_table[i - 2] = value;
    bb->ca_table[i - 1] = store;
    bb->ca_table[i] = inc;
}

// A pop of a value just loaded or made in this block goes with its producer.
void fold_pop(Walk &w, int i, const Popped &v, bool two_words)
{
    if (!v || (v->tosattr & TOS_USED) || v->bbidx != w.bbidx)
        return;
    uint32_t o = Get_OPC(at(w.bb, v->codeidx));
    bool foldable = two_words ? (o == OPC_LLOAD || o == OPC_DLOAD || o == OPC_LCONST || o == OPC_DCONST)
                              : (o == OPC_ALOAD || o == OPC_ILOAD || o == OPC_FLOAD || o == OPC_ACONST ||
                                 o == OPC_ICONST || o == OPC_FCONST);
    if (!foldable)
        return;
    make_nop(w.bb, v->codeidx);
    make_nop(w.bb, i);
}

// A load of an argument the compile request fixes to a constant becomes the constant.
void replace_argument(Walk &w, int i)
{
    CattrT ca = at(w.bb, i);
    unsigned v = ca->u.h.idx1;
    if (w.applying || w.is_replace == nullptr || v >= w.minfo->mb->args_size || !w.is_replace[v])
        return;
    make_nop(w.bb, i);
    ca->attr = OPC_ICONST;
    ca->q.uraquad.reserved3.imm32 = (uint32_t)w.replaced_value[v];
    ca->q.uraquad.reserved2 |= TAG2_CONST;
}

// ---- the families ----

bool step_stack_shapes(Walk &w, int i, uint32_t o)
{
    Ccb *c = w.ccb;
    switch (o) {
    case OPC_DUP: Dup(c, i); return true;
    case OPC_DUP_X1: Dupx1(c, i); return true;
    case OPC_DUP_X2: Dupx2(c, i); return true;
    case OPC_DUP2: Dup2(c, i); return true;
    case OPC_DUP2_X1: Dup2x1(c, i); return true;
    case OPC_DUP2_X2: Dup2x2(c, i); return true;
    case OPC_SWAP: Swap(c, i); return true;
    case OPC_POPN: PopN(c, i, at(w.bb, i)->u.h.idx1); return true;
    case OPC_POP: fold_pop(w, i, PopSingle(c, i), false); return true;
    case OPC_POP2: fold_pop(w, i, PopDouble(c, i), true); return true;
    default: return false;
    }
}

// Arithmetic, conversions, compares and primitive loads and stores.
bool step_values(Walk &w, int i, uint32_t o)
{
    Ccb *c = w.ccb;
    CattrT ca = at(w.bb, i);
    switch (o) {
    case OPC_ICONST: case OPC_ACONST:
        Push(c, i, ti_const, (intptr_t)(int32_t)ca->q.uraquad.reserved3.imm32);
        return true;
    case OPC_ILOAD:
        replace_argument(w, i);
        if (Get_OPC(ca) == OPC_ICONST)
            Push(c, i, ti_const, (intptr_t)(int32_t)ca->q.uraquad.reserved3.imm32);
        else
            push_int(c, i);
        return true;
    case OPC_IGETSTATIC: register_field(w, ca); push_int(c, i); return true;
    case OPC_FLOAD: case OPC_FCONST: Push(c, i, ti_float, -1); return true;
    case OPC_FGETSTATIC: register_field(w, ca); Push(c, i, ti_float, -1); return true;
    case OPC_DGETSTATIC: register_field(w, ca); PushDouble(c, i, ti_double, -1); return true;
    case OPC_DLOAD: case OPC_DCONST: PushDouble(c, i, ti_double, -1); return true;
    case OPC_LGETSTATIC: register_field(w, ca); PushDouble(c, i, ti_long, -1); return true;
    case OPC_LLOAD: case OPC_LCONST: PushDouble(c, i, ti_long, -1); return true;
    case OPC_ELOAD: case OPC_EALOAD: Push(c, i, ti_reg, -1); return true;
    case OPC_ISTORE: case OPC_FSTORE: case OPC_SWITCH: case OPC_MONITOR: case OPC_ESTORE: case OPC_EASTORE:
    case OPC_IPUTSTATIC: case OPC_FPUTSTATIC: case OPC_APUTSTATIC:
        PopSingle(c, i);
        return true;
    case OPC_LPUTSTATIC: case OPC_DPUTSTATIC:
        register_field(w, ca);
        PopDouble(c, i);
        return true;
    case OPC_DSTORE: case OPC_LSTORE: PopDouble(c, i); return true;
    case OPC_IOP2:
        pop(c, i, 2);
        push_int(c, i);
        return true;
    case OPC_FOP2: case OPC_FCMP: case OPC_ELEMENT_ADDRESS:
        pop(c, i, 2);
        Push(c, i, ti_reg, -1);
        return true;
    case OPC_LDCTABLE: PopSingle(c, i); Push(c, i, ti_reg, -1); return true;
    case OPC_FGETFIELD: register_field(w, ca); PopSingle(c, i); Push(c, i, ti_float, -1); return true;
    case OPC_FOP1: case OPC_I2F: PopSingle(c, i); Push(c, i, ti_float, -1); return true;
    case OPC_IGETFIELD: register_field(w, ca); PopSingle(c, i); push_int(c, i); return true;
    case OPC_ARRAYLENGTH: case OPC_IOP1: case OPC_F2I: PopSingle(c, i); push_int(c, i); return true;
    case OPC_IPUTFIELD: case OPC_FPUTFIELD: case OPC_APUTFIELD:
        register_field(w, ca);
        pop(c, i, 2);
        return true;
    case OPC_ACMP2: case OPC_ICMP2: pop(c, i, 2); return true;
    case OPC_DGETFIELD: register_field(w, ca); PopSingle(c, i); PushDouble(c, i, ti_double, -1); return true;
    case OPC_I2D: case OPC_F2D: PopSingle(c, i); PushDouble(c, i, ti_double, -1); return true;
    case OPC_LGETFIELD: register_field(w, ca); PopSingle(c, i); PushDouble(c, i, ti_long, -1); return true;
    case OPC_I2L: case OPC_F2L: PopSingle(c, i); PushDouble(c, i, ti_long, -1); return true;
    case OPC_LPUTFIELD: case OPC_DPUTFIELD:
        register_field(w, ca);
        PopDouble(c, i);
        PopSingle(c, i);
        return true;
    case OPC_DOP2: PopDouble(c, i); PopDouble(c, i); PushDouble(c, i, ti_double, -1); return true;
    case OPC_LOP2: PopDouble(c, i); PopDouble(c, i); PushDouble(c, i, ti_long, -1); return true;
    case OPC_LSHIFT: PopSingle(c, i); PopDouble(c, i); PushDouble(c, i, ti_long, -1); return true;
    case OPC_DOP1: case OPC_L2D: PopDouble(c, i); PushDouble(c, i, ti_double, -1); return true;
    case OPC_D2L: case OPC_LOP1: PopDouble(c, i); PushDouble(c, i, ti_long, -1); return true;
    case OPC_LCMP: case OPC_DCMP: PopDouble(c, i); PopDouble(c, i); push_int(c, i); return true;
    case OPC_L2I: case OPC_D2I: PopDouble(c, i); push_int(c, i); return true;
    case OPC_L2F: case OPC_D2F: PopDouble(c, i); Push(c, i, ti_float, -1); return true;
    case OPC_LCMOVE_I: case OPC_DCMOVE_I:
        PopDouble(c, i);
        PopDouble(c, i);
        pop(c, i, 2);
        Push(c, i, ti_reg, -1);
        return true;
    case OPC_ACMOVE_A: case OPC_ACMOVE_I: case OPC_ICMOVE_I: case OPC_FCMOVE_I:
        pop(c, i, 4);
        Push(c, i, ti_reg, -1);
        return true;
    default:
        return false;
    }
}

// Arrays, objects, fields of reference type, class tests.
bool step_objects(Walk &w, int i, uint32_t o)
{
    Ccb *c = w.ccb;
    CattrT ca = at(w.bb, i);
    switch (o) {
    case OPC_ALOAD: Push(c, i, ti_lvar, ca->u.h.idx1); return true;
    case OPC_NEW: step_new(w, i, ca); return true;
    case OPC_SCONST: step_sconst(w, i, ca); return true;
    case OPC_AGETFIELD: {
        Popped object = PopSingle(c, i);
        push_field_value(w, i, ca, false, object);
        return true;
    }
    case OPC_AGETSTATIC: push_field_value(w, i, ca, true, Popped{}); return true;
    case OPC_ANEWARRAY: {
        PopSingle(c, i);
        ClassClass *e = Is_UnResolve(ca) ? nullptr : resolved_class(block_constant_pool(w.bb), ca->u.h.idx1);
        if (e != nullptr)
            Push(c, i, ti_anewarray, reinterpret_cast<intptr_t>(e), 1);
        else
            Push(c, i, ti_reg, -1);
        return true;
    }
    case OPC_MULTIANEWARRAY: {
        PopN(c, i, ca->u.h.idx2);
        ClassClass *a = Is_UnResolve(ca) ? nullptr : resolved_class(block_constant_pool(w.bb), ca->u.h.idx1);
        if (a != nullptr)
            Push(c, i, ti_multianewarray, reinterpret_cast<intptr_t>(a), ca->u.h.idx2 & TOS_LEVELS);
        else
            Push(c, i, ti_reg, -1);
        return true;
    }
    case OPC_NEWARRAY:
        PopSingle(c, i);
        Push(c, i, ti_newarray, reinterpret_cast<intptr_t>(newarray_name(ca->u.h.idx1)));
        return true;
    case OPC_AASTORE:
        if (w.applying)
            EliminateClassTypeCheckForAASTORE(w.minfo, w.ginfo, w.bbidx, i, ca);
        else
            pop(c, i, 3);
        return true;
    case OPC_LASTORE: case OPC_DASTORE:
        PopDouble(c, i);
        pop(c, i, 2);
        return true;
    case OPC_IASTORE:
        move_increment_after_store(w, i);
        if (w.applying)
            final_byte_store(w, i);
        else
            pop(c, i, 3);
        return true;
    case OPC_FASTORE: pop(c, i, 3); return true;
    case OPC_AALOAD: {
        PopSingle(c, i);
        Popped a = PopSingle(c, i);
        push_element(w, i, a);
        return true;
    }
    case OPC_IALOAD:
        move_increment_after_read(w, i);
        pop(c, i, 2);
        push_int(c, i);
        return true;
    case OPC_FALOAD: pop(c, i, 2); Push(c, i, ti_float, -1); return true;
    case OPC_LALOAD: pop(c, i, 2); PushDouble(c, i, ti_long, -1); return true;
    case OPC_DALOAD: pop(c, i, 2); PushDouble(c, i, ti_double, -1); return true;
    case OPC_CHECKCAST: {
        SetUSEDAttrTosTop(c, i);
        Popped d = PopSingle(c, i);
        ClassClass *T = Is_UnResolve(ca) ? nullptr : resolved_class(block_constant_pool(w.bb), ca->u.h.idx1);
        if (T == nullptr)
            Push(c, i, ti_reg, -1);
        else if (w.applying)
            final_checkcast(w, i, d, T);
        else
            Push(c, i, ti_checkcast, reinterpret_cast<intptr_t>(T));
        return true;
    }
    case OPC_INSTANCEOF: {
        Popped d = PopSingle(c, i);
        bool lvar = d && d->itag == ti_lvar && !Is_UnResolve(ca);
        if (w.applying) {
            if (!(lvar && final_instanceof(w, i, d)))
                push_int(c, i);
        } else if (lvar) {
            Push(c, i, ti_instanceof, d->ival);
        } else {
            push_int(c, i);
        }
        return true;
    }
    default:
        return false;
    }
}

// Stores into locals, calls, control transfers.
bool step_flow(Walk &w, int i, uint32_t o)
{
    Ccb *c = w.ccb;
    CattrT ca = at(w.bb, i);
    switch (o) {
    case OPC_ASTORE: {
        Popped v = PopSingle(c, i);
        store_reference(w, i, ca->u.h.idx1, v, false);
        return true;
    }
    case OPC_XSTORE:
        SetUSEDAttrTosTop(c, i);
        if (Get_OTHERS_OP(ca) == XSTORE_REFERENCE) {
            Popped v = PopSingle(c, i);
            store_reference(w, i, ca->u.h.idx1, v, true);
            if (v)
                PushItem(c, v.item);
        }
        return true;
    case OPC_JSR:
        empty(c);
        fact_all_unknown(w);
        return true;
    case OPC_AINVOKE: step_ainvoke(w, i, ca); return true;
    case OPC_VINVOKE: case OPC_ANYINVOKE: pop_arguments(w, i, ca->u.h.idx2 & 0xFF); return true;
    case OPC_IINVOKE: pop_arguments(w, i, ca->u.h.idx2 & 0xFF); push_int(c, i); return true;
    case OPC_FINVOKE: pop_arguments(w, i, ca->u.h.idx2 & 0xFF); Push(c, i, ti_float, -1); return true;
    case OPC_LINVOKE: pop_arguments(w, i, ca->u.h.idx2 & 0xFF); PushDouble(c, i, ti_long, -1); return true;
    case OPC_DINVOKE: pop_arguments(w, i, ca->u.h.idx2 & 0xFF); PushDouble(c, i, ti_double, -1); return true;
    case OPC_ATHROW: pop_arguments(w, i, 1); return true;
    case OPC_IINC: case OPC_GOTO: case OPC_SYNCENTER: case OPC_SYNCEXIT:
        return true;
    case OPC_CHA_PATCH:
        if (w.applying)
            final_cha_patch(w, i);
        return true;
    case OPC_ACMP1: {
        Popped v = PopSingle(c, i);
        if (w.applying)
            final_acmp1(w, i, v);
        else
            record_guard_edge(w, i, v);
        return true;
    }
    case OPC_ICMP1: {
        Popped v = PopSingle(c, i);
        if (w.applying)
            final_icmp1(w, i, v);
        else
            record_instanceof_edge(w, i, v);
        return true;
    }
    case OPC_OTHER:
        switch (Get_OTHERS_OP(ca)) {
        case OTHERS_OP_RETURN: case OTHERS_OP_RET: empty(c); break;
        case 3: case 4: case 5: break;
        default: assert(0 && "a known sub-operation"); empty(c); break;
        }
        return true;
    default:
        return false;
    }
}

// One instruction; answers the index of the next one.
int step(Walk &w, int i)
{
    CattrT ca = at(w.bb, i);
    uint32_t o = Get_OPC(ca);
    if (o == OPC_IOP2) {
        int next = fold_increment(w, i);
        if (next >= 0)
            return next;
    }
    if (!step_flow(w, i, o) && !step_objects(w, i, o) && !step_values(w, i, o) && !step_stack_shapes(w, i, o))
        empty(w.ccb);   // every other instruction
    return i + 1;
}

// The walk over the blocks in depth-first order. The stack goes on from the block walked just
// before only into a block that has it as its only predecessor (and is its successor 0 or 1).
bool_t walk(MinfoT *minfo, GLOBAL_INFO *ginfo, bool applying, uint8_t *is_replace, int32_t *replaced_value)
{
    CLASSFLOW_COMMON *comm = ginfo->comm_info;
    Walk w{minfo, ginfo, comm, ginfo->ccb, applying, nullptr, 0, FALSE, is_replace, replaced_value, false};
    empty(w.ccb);
    BBattrT *prev = nullptr;
    for (int k = 0; k < comm->ndfs && !w.stop; k++) {
        int b = comm->dfsp[k];
        if (b < 0 || b >= minfo->n_bb)
            continue;
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        bool follows = prev != nullptr && bb->n_bwd_entry == 1 &&
                       ((prev->n_fwd_entry > 0 && prev->fwd_entry[0] == b) ||
                        (prev->n_fwd_entry > 1 && prev->fwd_entry[1] == b));
        if (!follows)
            empty(w.ccb);
        w.ccb->cur_bbidx = b;
        w.bb = bb;
        w.bbidx = b;
        for (int i = 0; i < (int)bb->n_code && !w.stop;)
            i = step(w, i);
        if (!applying && comm->df_data[b].func_size > 0)
            w.is_gen = TRUE;
        prev = bb;
    }
    return w.is_gen;
}

// The arguments whose loads the compile request fixes to a constant.
void fill_replacements(MinfoT *minfo, uint8_t *is_replace, int32_t *replaced_value, int args_size)
{
    memset(is_replace, 0, (size_t)args_size);
    CRinfoT *cr = minfo->_crinfo;
    if (cr == nullptr || cr->_spec_info == nullptr || minfo->_updated_args == nullptr)
        return;
    for (specinfoT *p = cr->_spec_info; p != nullptr; p = p->_next) {
        if (p->_location_type != LOC_param || (p->_spec_attr & SPEC_ATTR_UNUSED))
            continue;
        int slot = p->_location_data._param_index;
        assert(slot >= 0 && slot < args_size);
        if (slot < 0 || slot >= args_size || BV_IS_SET(minfo->_updated_args, slot))
            continue;
        if (p->_spec_type & (SPEC_zero | SPEC_null)) {
            is_replace[slot] = 1;
            replaced_value[slot] = 0;
        } else if ((p->_spec_type & SPEC_value) && (p->_spec_attr & 7) == 1) {
            is_replace[slot] = 1;
            replaced_value[slot] = p->_spec_data._i;
        }
    }
}

void seed(MinfoT *minfo, CLASSFLOW_COMMON *comm, int local, int id)
{
    int bv = bvnum_of(minfo, comm, local);
    append_command(minfo, comm, 0, COMMAND{cmd_set, (uint16_t)bv, (int16_t)id, 0});
}

} // namespace

bool_t Classflow_Init_Dataflow(MinfoT *minfo, GLOBAL_INFO *ginfo)
{
    const int args_size = minfo->mb->args_size;
    uint8_t *is_replace = nullptr;
    int32_t *replaced_value = nullptr;
    if (args_size > 0) {
        is_replace = static_cast<uint8_t *>(work_alloc(minfo, ginfo->comm_info->dfa_attr, (size_t)args_size));
        replaced_value =
            static_cast<int32_t *>(work_alloc(minfo, ginfo->comm_info->dfa_attr, sizeof(int32_t) * (size_t)args_size));
        fill_replacements(minfo, is_replace, replaced_value, args_size);
    }
    return walk(minfo, ginfo, false, is_replace, replaced_value);
}

bool_t Classflow_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo)
{
    walk(minfo, ginfo, true, nullptr, nullptr);
    return TRUE;
}

} // namespace classflow

using namespace classflow;

// ---------------------------------------------------------------------------------------
// Seeding of the pseudo entry block

void set_method_args_type(MinfoT *minfo, CLASSFLOW_COMMON *comm)
{
    append_command(minfo, comm, 0, COMMAND{cmd_all_unknown, 0, 0, 0});
    MethodBlock *mb = minfo->mb;
    const bool instance = !(mb->member.access & ACC_STATIC);
    if (instance) {
        ClassClass *cb = mb->member.clazz;
        seed(minfo, comm, 0, class_id(minfo, comm, cb, {cb->name, (int)strlen(cb->name)}, CLATTR_INIT_THIS));
    }
    const char *p = mb->member.signature;
    assert(p[0] == '(');
    int slot = instance ? 1 : 0;
    for (p++; *p != '\0' && *p != ')'; slot++) {
        if (*p == 'J' || *p == 'D') {
            slot++;
            p++;
            continue;
        }
        if (*p != '[' && *p != 'L') {
            p++;
            continue;
        }
        const char *start = p;
        while (*p == '[')
            p++;
        if (*p == 'L') {
            const char *semi = strchr(p, ';');
            p = semi != nullptr ? semi + 1 : p + strlen(p);
        } else if (*p != '\0') {
            p++;
        }
        Name name = start[0] == '[' ? Name{start, (int)(p - start)} : Name{start + 1, (int)(p - start) - 2};
        if (slot < minfo->nlocals)
            seed(minfo, comm, slot, class_id(minfo, comm, nullptr, name, CLATTR_INIT_ARG | ((uint32_t)slot & CLATTR_ARG_SLOT)));
    }
}

void set_specialized_info(MinfoT *minfo, CLASSFLOW_COMMON *comm)
{
    if (copt("NSPECIALIZED_OPT"))
        return;
    CRinfoT *cr = minfo->_crinfo;
    assert(cr != nullptr);
    if (cr == nullptr)
        return;
    for (specinfoT *p = cr->_spec_info; p != nullptr; p = p->_next) {
        if (p->_location_type != LOC_param || (p->_spec_attr & SPEC_ATTR_UNUSED) || !(p->_spec_type & SPEC_exacttype) ||
            p->_spec_data._mtable == nullptr)
            continue;
        assert((p->_spec_type & SPEC_nonnull) && (p->_spec_type & SPEC_nonarray) && !(p->_spec_attr & SPEC_ATTR_REVERSED));
        ClassClass *cb = static_cast<methodtable *>(p->_spec_data._mtable)->classdescriptor;
        uint32_t clattr = CLATTR_EXACT | CLATTR_INIT_ARG | ((p->_spec_type & SPEC_nonnull) ? CLATTR_NONNULL : 0);
        int slot = p->_location_data._param_index;
        if (slot >= 0 && slot < minfo->nlocals)
            seed(minfo, comm, slot, class_id(minfo, comm, cb, {cb->name, (int)strlen(cb->name)}, clattr));
    }
}
