// Escape analysis: the transfer of one block's quadruples on the working state, in the analysis,
// the scalar-replacement and the lock-removal walks, and the proofs of casts that cannot fail.
#include <cassert>
#include <cstring>
#include <initializer_list>

#include "jit_cha.h"
#include "jit_fsescape.h"
#include "jit_quad.h"
#include "jit_vm.h"
#include "lumora_services.h"

namespace {

constexpr int W = FSEA_SET_WORDS;

struct Operands {
    const data_unit *d = nullptr, *s1 = nullptr, *s2 = nullptr;
    const data_unit *op[8] = {};
    int nops = 0;
};

Operands operands_of(CattrT ca)
{
    Operands o;
    o.d = dest_cattr(ca);
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND: o.s1 = src1_cattr(ca); break;
    case UD_DOUBLEOPRND: o.s1 = src1_cattr(ca); o.s2 = src2_cattr(ca); break;
    case UD_MULTIPLEOPRND:
        for (oprnd_list *l = oplist_cattr(ca); l != nullptr && o.nops < 8; l = l->next)
            o.op[o.nops++] = &l->source;
        break;
    default: break;
    }
    return o;
}

bool is_const(const data_unit *du)
{
    unsigned mc = Get_memclass_dunit(du);
    return mc >= MC_POS_LITERAL && mc <= MC_IdxLITERAL_NEW;
}

bool is_reference_type(const data_unit *du)
{
    unsigned tp = Get_type_dunit(du);
    return tp == TP_OBJECT || tp == TP_EADDRESS;
}

// A constant reference operand that is null (a raw immediate 0); other constants are treated as
// objects of the outside world.
bool is_null_const(const data_unit *du)
{
    return Get_memclass_dunit(du) == MC_POS_LITERAL && data_dunit(du) == 0;
}

// A used destination that is not an analysed variable: the value goes somewhere the analysis
// does not follow.
bool dest_used(const data_unit *du)
{
    return du != nullptr && Get_memclass_dunit(du) != MC_NOT_USE;
}

void require(fsescape_analysis *fsea, fsescape_data *set, int v)
{
    if (v < 0)
        return;
    for (int w = 0; w < fsea_words(fsea); w++)
        fsea->require_ref[w] |= set->locals[v][w];
}

void escape_var(fsescape_analysis *fsea, fsescape_data *set, int v)
{
    if (v >= 0)
        store_global_escaped(fsea, set, (local_ct)v);
}

// A reference result written into D: into the variable, or unknown when D is not one.
void result_unknown(fsescape_analysis *fsea, fsescape_data *set, const data_unit *d)
{
    int v = fsea_var_of(fsea, d);
    if (v >= 0)
        load_escaped(fsea, set, (local_ct)v, 0);
}

// A reference value copied to D: a variable follows it; any other place lets it escape.
void copy_to(fsescape_analysis *fsea, fsescape_data *set, const data_unit *d, const data_unit *s)
{
    if (!dest_used(d))
        return;
    int dv = fsea_var_of(fsea, d), sv = fsea_var_of(fsea, s);
    if (dv < 0) {
        escape_var(fsea, set, sv);
        return;
    }
    if (s == nullptr || is_null_const(s))
        load_const_null(fsea, set, (local_ct)dv);
    else if (sv >= 0)
        copy_local_var(fsea, set, (local_ct)dv, (local_ct)sv);
    else
        load_escaped(fsea, set, (local_ct)dv, 0);
}

// Any quadruple the transfer has no rule for: its reference sources escape and its reference
// result is unknown.
void unknown_quad(fsescape_analysis *fsea, fsescape_data *set, const Operands &o)
{
    auto src = [&](const data_unit *du) {
        if (du != nullptr && is_reference_type(du))
            escape_var(fsea, set, fsea_var_of(fsea, du));
    };
    src(o.s1);
    src(o.s2);
    for (int i = 0; i < o.nops; i++)
        src(o.op[i]);
    if (dest_used(o.d) && is_reference_type(o.d))
        result_unknown(fsea, set, o.d);
}

ClassClass *class_of_new(CattrT ca)
{
    if (Is_UnResolve(ca))
        return nullptr;
    unsigned cp = ca->u.h.idx1;
    if (cp == 0)
        return reinterpret_cast<ClassClass *>(ca->e.ext_attr);
    MethodBlock *mb = QUAD(ca).mb;
    if (mb == nullptr || mb->member.clazz == nullptr)
        return nullptr;
    return mb->member.clazz->constantpool[cp].clazz;
}

void throw_point(fsescape_analysis *fsea, MinfoT *minfo, BBattrT *bb, fsescape_data *set, CattrT ca, int &rc)
{
    if (rc == 0 && Is_intry_bbattr(bb) && bb->try_region_no >= 0 && !Get_ALL_EXCEPTION_FREE(ca))
        rc = union_with_ex_handlers(fsea, minfo, set, bb->try_region_no);
}

// The reference loads: D = obj.field (field index f, or unresolved), load site node `site`.
void field_load(fsescape_analysis *fsea, fsescape_data *set, CattrT ca, const data_unit *d, const data_unit *obj)
{
    if (obj == nullptr || is_const(obj)) {
        if (obj == nullptr || !is_null_const(obj))
            result_unknown(fsea, set, d);
        return;
    }
    int ov = fsea_var_of(fsea, obj);
    if (ov < 0) {
        result_unknown(fsea, set, d);
        return;
    }
    field_ct f = getFieldIndex(fsea, set, ca, (local_ct)ov);
    int dv = fsea_var_of(fsea, d);
    if (f == FSEA_NO_FIELD) {
        if (dv >= 0)
            load_escaped(fsea, set, (local_ct)dv, 0);
        return;
    }
    if (!dest_used(d))
        return;
    check_local_for_multiple_objects(fsea, set, (local_ct)ov);
    if (dv >= 0)
        load(fsea, set, (local_ct)dv, (local_ct)ov, f, getOutsideNodeIndex(ca));
}

// obj.field = a reference the analysis does not follow (held in no variable).
void store_unknown(fsescape_analysis *fsea, fsescape_data *set, int ov, field_ct f)
{
    uint32_t o[W];
    for (int w = 0; w < fsea_words(fsea); w++)
        o[w] = set->locals[ov][w] & ~set->g_escape[w];
    BV_FOR_EACH(o, fsea->nNodes, [&](int n) {
        if (n >= 1)
            add_edge(fsea, set, (node_ct)n, f == FSEA_NO_FIELD ? 0 : f, 0);
    });
}

int field_store(fsescape_analysis *fsea, fsescape_data *set, CattrT ca, const data_unit *obj, const data_unit *val)
{
    int ov = fsea_var_of(fsea, obj), vv = fsea_var_of(fsea, val);
    if (obj == nullptr || is_const(obj)) {
        // A store through null throws; through any other constant the value leaves.
        if (obj == nullptr || !is_null_const(obj))
            escape_var(fsea, set, vv);
        return 0;
    }
    if (ov < 0) {
        escape_var(fsea, set, vv);
        return 0;
    }
    check_local_for_multiple_objects(fsea, set, (local_ct)ov);
    field_ct f = getFieldIndex(fsea, set, ca, (local_ct)ov);
    if (val == nullptr || is_null_const(val))
        return 0;
    if (vv < 0) {
        store_unknown(fsea, set, ov, f);
        return 0;
    }
    if (f == FSEA_NO_FIELD) {
        store_global_escaped(fsea, set, (local_ct)vv);
        return 0;
    }
    return store(fsea, set, (local_ct)ov, f, (local_ct)vv);
}

void array_access_check(fsescape_analysis *fsea, fsescape_data *set, int av, const data_unit *index)
{
    if (av < 0)
        return;
    int idx = fsea_known_index(fsea, index);
    if (idx >= 0)
        check_local_for_multiple_objects_and_array_bounds(fsea, set, (local_ct)av, idx);
    else
        require(fsea, set, av);
}

void element_load(fsescape_analysis *fsea, fsescape_data *set, CattrT ca, const data_unit *d,
                  const data_unit *arr, const data_unit *index)
{
    if (arr == nullptr || is_const(arr)) {
        if (arr == nullptr || !is_null_const(arr))
            result_unknown(fsea, set, d);
        return;
    }
    int av = fsea_var_of(fsea, arr);
    if (av < 0) {
        result_unknown(fsea, set, d);
        return;
    }
    if (!dest_used(d))
        return;
    array_access_check(fsea, set, av, index);
    int dv = fsea_var_of(fsea, d);
    if (dv >= 0)
        load(fsea, set, (local_ct)dv, (local_ct)av, getArrayIndex(0), getOutsideNodeIndex(ca));
}

int element_store(fsescape_analysis *fsea, fsescape_data *set, const data_unit *arr, const data_unit *index,
                  const data_unit *val)
{
    int av = fsea_var_of(fsea, arr), vv = fsea_var_of(fsea, val);
    if (arr == nullptr || is_const(arr)) {
        if (arr == nullptr || !is_null_const(arr))
            escape_var(fsea, set, vv);
        return 0;
    }
    if (av < 0) {
        escape_var(fsea, set, vv);
        return 0;
    }
    array_access_check(fsea, set, av, index);
    if (val == nullptr || is_null_const(val))
        return 0;
    if (vv < 0) {
        store_unknown(fsea, set, av, getArrayIndex(0));
        return 0;
    }
    return store(fsea, set, (local_ct)av, getArrayIndex(0), (local_ct)vv);
}

void prim_access(fsescape_analysis *fsea, fsescape_data *set, const data_unit *obj)
{
    if (obj != nullptr && !is_const(obj)) {
        int v = fsea_var_of(fsea, obj);
        if (v >= 0)
            check_local_for_multiple_objects(fsea, set, (local_ct)v);
    }
}

void prim_element(fsescape_analysis *fsea, fsescape_data *set, const data_unit *arr, const data_unit *index)
{
    if (arr != nullptr && !is_const(arr))
        array_access_check(fsea, set, fsea_var_of(fsea, arr), index);
}

void arg_copy(fsescape_analysis *fsea, MinfoT *minfo, fsescape_data *set, const Operands &o)
{
    if (!dest_used(o.d))
        return;
    if (Get_memclass_dunit(o.d) != MC_ARGUMENT) {
        unknown_quad(fsea, set, o);
        return;
    }
    int a = o.d->unit.d.data_pair.second;
    if (a >= set->nargs) {
        int n = a + 1 > minfo->max_nargments ? a + 1 : minfo->max_nargments;
        BV *fresh = BV_alloc_array(fsea->wsid_local, fsea->nNodes, n);
        for (int i = 0; i < n; i++) {
            if (i < set->nargs)
                memcpy(fresh[i], set->args[i], sizeof(uint32_t) * (size_t)fsea_words(fsea));
            else
                memset(fresh[i], 0, sizeof(uint32_t) * (size_t)fsea_words(fsea));
        }
        set->args = fresh;
        set->nargs = (int16_t)n;
    }
    int sv = fsea_var_of(fsea, o.s1);
    if (sv >= 0) {
        memcpy(set->args[a], set->locals[sv], sizeof(uint32_t) * (size_t)fsea_words(fsea));
        require(fsea, set, sv);
    } else {
        memset(set->args[a], 0, sizeof(uint32_t) * (size_t)fsea_words(fsea));
        BV_SET(set->args[a], 0);
    }
}

int invoke_quad(fsescape_analysis *fsea, MinfoT *minfo, fsescape_data *set, CattrT ca, const Operands &o)
{
    const int cs = fsea_callsite_of(fsea, ca);
    const bool result = dest_used(o.d) && Get_OPC(ca) == OPC_AINVOKE;
    const int dv = result ? fsea_var_of(fsea, o.d) : -1;
    // With the callee's summary, its effects on the arguments; a reference result that goes
    // somewhere other than a variable takes the call as one without summary.
    if (cs >= 0 && (!result || dv >= 0)) {
        const int opc = dest_used(o.d) ? (int)Get_OPC(ca) : OPC_VINVOKE;
        const int kind = (int)Get_INVOKE_OP(ca);
        if (invoke(fsea, minfo, set, (local_ct)dv, opc, kind, fsea->callsites_sigs[cs],
                   fsea->callsites_summaries[cs], (callsite_ct)cs, set->args) != 0)
            return -1;
        // Later passes may trust that the receiver, and all it reaches, stays with this method.
        if (kind != 1 && kind != 2) {
            if (set->args != nullptr && set->nargs > 0 && only_nonescaped(fsea, set, set->args[0]))
                QUAD(ca).tag_opc2 |= TAG_OPC2_ARGS_STAY;
            else
                QUAD(ca).tag_opc2 &= (uint16_t)~TAG_OPC2_ARGS_STAY;
        }
    } else {
        // Without a callee summary every reference argument escapes.
        escape_all_args(fsea, set, (int)Get_INVOKE_OP(ca), nullptr, set->args);
        QUAD(ca).tag_opc2 &= (uint16_t)~TAG_OPC2_ARGS_STAY;
        if (result)
            result_unknown(fsea, set, o.d);
    }
    // References handed to the call other than through argument copies escape too.
    for (int i = 0; i < o.nops; i++)
        if (is_reference_type(o.op[i]))
            escape_var(fsea, set, fsea_var_of(fsea, o.op[i]));
    set->args = nullptr;
    set->nargs = 0;
    return 0;
}

void sync_quad(fsescape_analysis *fsea, MinfoT *minfo, fsescape_data *set, CattrT ca, const Operands &o,
               int post_process)
{
    const int id = ca->u.h.idx1;
    const unsigned kind = (ca->attr >> 16) & 0xFu;
    if (post_process & 2) {
        fsea_remove_lock(fsea, minfo, ca);
        return;
    }
    if (id >= FSEA_MAX_SYNCS || id >= fsea->bcinfo.n_sync) {
        fsea->syncs = ~0u;
        return;
    }
    if (Get_OPC(ca) == OPC_SYNCENTER) {
        int v = fsea_var_of(fsea, o.s1);
        if (kind == 1 && v >= 0) {
            sync_enter(fsea, set, (local_ct)v, id);
            // The lock object is needed as such while its monitor stays.
            if (!fsea->elim_sync)
                require(fsea, set, v);
        } else {
            fsea->syncs |= 1u << id;
        }
    } else if (kind == 1) {
        sync_exit(fsea, set, id);
    }
}

void cast_quad(fsescape_analysis *fsea, fsescape_data *set, CattrT ca, const Operands &o)
{
    if (o.s1 == nullptr || is_const(o.s1))
        return;
    int v = fsea_var_of(fsea, o.s1);
    bool proven = v >= 0 && Get_OPC(ca) == OPC_CHECKCAST && checkcast_always_successful(fsea, ca, set->locals[v]);
    if (proven) {
        if (!(QUAD(ca).tag_opc & TAG_OPC_CAST_PROVEN)) {
            QUAD(ca).tag_opc |= TAG_OPC_CAST_PROVEN;
            fsea->numOfRemovableQuads++;
        }
        return;
    }
    if (QUAD(ca).tag_opc & TAG_OPC_CAST_PROVEN) {
        QUAD(ca).tag_opc &= (uint16_t)~TAG_OPC_CAST_PROVEN;
        fsea->numOfRemovableQuads--;
    }
    require(fsea, set, v);
}

// Whether variable v holds exactly one object, made by an allocation of a reference array of
// this method.
bool sole_new_reference_array(const fsescape_analysis *fsea, const fsescape_data *set, int v)
{
    if (v < 0 || BV_IS_SET(set->locals[v], 0) || !BV_ONLY_ONE_BIT_SET(set->locals[v], fsea->nNodes))
        return false;
    int n = -1;
    BV_FOR_EACH(set->locals[v], fsea->nNodes, [&](int x) { n = x; });
    int i = n - fsea_ocs_start(fsea);
    return i >= 0 && i < fsea->nLocalOCSNodes && Get_OPC(fsea->ocsnodes_quads[i]) == OPC_ANEWARRAY &&
           !Is_UnResolve(fsea->ocsnodes_quads[i]);
}

// One quadruple; 0, or -1 when the method cannot be analysed.
int transfer(fsescape_analysis *fsea, MinfoT *minfo, fsescape_data *set, CattrT ca, int post_process)
{
    const Operands o = operands_of(ca);
    const unsigned op = Get_OPC(ca);
    auto var = [&](const data_unit *du) { return fsea_var_of(fsea, du); };
    // The forms below read their operands from the two sources; an operand list in their place
    // is a form the rules do not know.
    switch (op) {
    case OPC_AGETFIELD: case OPC_EGETFIELD: case OPC_AALOAD: case OPC_APUTFIELD: case OPC_APUTSTATIC:
    case OPC_ATHROW: case OPC_ARETURN: case OPC_CHECKCAST: case OPC_INSTANCEOF: case OPC_ACMP2:
    case OPC_ACMP1: case OPC_NULLCHECK: case OPC_MONITOR: case OPC_APARAM: case OPC_AARGCOPY:
    case OPC_AMOVE: case OPC_ALOAD: case OPC_ASTORE: case OPC_EADDR: case OPC_EMOVE: case OPC_EADDR_STRIDE:
    case OPC_ARRAYLENGTH: case OPC_SYNCENTER: case OPC_SYNCEXIT:
        if (Get_UD_MULTIPLEOPRND(ca)) {
            unknown_quad(fsea, set, o);
            if (op == OPC_SYNCENTER || op == OPC_SYNCEXIT) {
                if (ca->u.h.idx1 < FSEA_MAX_SYNCS)
                    fsea->syncs |= 1u << ca->u.h.idx1;
                else
                    fsea->syncs = ~0u;
            }
            return 0;
        }
        break;
    default:
        break;
    }
    switch (op) {
    case OPC_ACONST: case OPC_SCONST:
        if (dest_used(o.d))
            result_unknown(fsea, set, o.d);
        return 0;
    case OPC_AMOVE: case OPC_ALOAD: case OPC_ASTORE: case OPC_EADDR: case OPC_EMOVE:
        if (o.s1 == nullptr) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        copy_to(fsea, set, o.d, o.s1);
        return 0;
    case OPC_EADDR_STRIDE: {
        if (!dest_used(o.d))
            return 0;
        const data_unit *r = o.s1 != nullptr && is_reference_type(o.s1) ? o.s1 : o.s2;
        if (r == nullptr || !is_reference_type(r) || var(r) < 0) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        copy_to(fsea, set, o.d, r);
        return 0;
    }
    case OPC_ACMOVE_I: case OPC_ACMOVE_A: {
        if (o.nops < 4) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        int a = var(o.op[2]), b = var(o.op[3]), d = var(o.d);
        if (dest_used(o.d)) {
            if (d < 0) {
                escape_var(fsea, set, a);
                escape_var(fsea, set, b);
            } else if (a >= 0 && b >= 0) {
                merge_local_var(fsea, set, (local_ct)d, (local_ct)a, (local_ct)b);
            } else if (a >= 0 || b >= 0) {
                copy_local_var(fsea, set, (local_ct)d, (local_ct)(a >= 0 ? a : b));
                // The other candidate is a constant: null, or an outside object.
                BV_SET(set->locals[d], 0);
            } else {
                clear_local_var(fsea, set, (local_ct)d);
            }
            require(fsea, set, a);
            require(fsea, set, b);
        }
        if (op == OPC_ACMOVE_A) {
            require(fsea, set, var(o.op[0]));
            require(fsea, set, var(o.op[1]));
        }
        return 0;
    }
    case OPC_ICMOVE_A:
        if (o.nops >= 2) {
            require(fsea, set, var(o.op[0]));
            require(fsea, set, var(o.op[1]));
        } else {
            unknown_quad(fsea, set, o);
        }
        return 0;
    case OPC_ICMOVE_L: case OPC_ICMOVE_F: case OPC_ICMOVE_D: case OPC_ICMOVE_S: case OPC_ICMOVE_I:
    case OPC_LCMOVE_I: case OPC_FCMOVE_I: case OPC_DCMOVE_I:
        return 0;
    case OPC_AGETFIELD:
        field_load(fsea, set, ca, o.d, o.s1);
        return 0;
    case OPC_EGETFIELD:
        if ((ca->u.h.idx1 & 0x1Fu) == T_CLASS)
            field_load(fsea, set, ca, o.d, o.s1);
        else
            prim_access(fsea, set, o.s1);
        return 0;
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD:
        if (o.s1 != nullptr && !is_const(o.s1) && getFieldIndex(fsea, nullptr, ca, 0) != FSEA_NO_FIELD)
            prim_access(fsea, set, o.s1);
        else if (o.s1 != nullptr && !is_const(o.s1))
            require(fsea, set, var(o.s1));
        return 0;
    case OPC_AALOAD:
        element_load(fsea, set, ca, o.d, o.s1, o.s2);
        return 0;
    case OPC_EALOAD: {
        unsigned kind = (ca->attr >> 16) & 0xFu;
        if (o.nops < 4) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        if (kind == 2)
            element_load(fsea, set, ca, o.d, o.op[0], o.op[3]);
        else if (kind == 1)
            result_unknown(fsea, set, o.d);
        else
            prim_element(fsea, set, o.op[0], o.op[3]);
        return 0;
    }
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD:
        prim_element(fsea, set, o.s1, o.s2);
        return 0;
    case OPC_MEMOP_FIELD:
        prim_access(fsea, set, o.s1);
        return 0;
    case OPC_APARAM: {
        int d = var(o.d);
        if (!dest_used(o.d))
            return 0;
        if (d < 0 || o.s1 == nullptr || Get_memclass_dunit(o.s1) != MC_ARGUMENT) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        int a = o.s1->unit.d.data_pair.second;
        uint16_t node = a < (fsea->mb ? fsea->mb->args_size : 0) ? fsea->params_nodes[a] : FSEA_NOT_A_REFERENCE;
        load_escaped(fsea, set, (local_ct)d, node == FSEA_NOT_A_REFERENCE ? 0 : node);
        return 0;
    }
    case OPC_NEW: case OPC_NEWARRAY: case OPC_ANEWARRAY: case OPC_MULTIANEWARRAY: {
        int d = var(o.d);
        if (!dest_used(o.d))
            return 0;
        if (d < 0) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        new_object(fsea, set, (local_ct)d, getOCSNodeIndex(ca));
        if (op == OPC_MULTIANEWARRAY)
            return store(fsea, set, (local_ct)d, 0, (local_ct)d);
        return 0;
    }
    case OPC_AARGCOPY:
        arg_copy(fsea, minfo, set, o);
        return 0;
    case OPC_APUTSTATIC: case OPC_ATHROW:
        if (o.s1 != nullptr && !is_const(o.s1)) {
            int v = var(o.s1);
            if (v >= 0)
                store_global_escaped(fsea, set, (local_ct)v);
        }
        return 0;
    case OPC_ARETURN: case 152: {
        int v = o.s1 != nullptr && !is_const(o.s1) ? var(o.s1) : -1;
        if (v >= 0) {
            for (int w = 0; w < fsea_words(fsea); w++)
                fsea->ret[w] |= set->locals[v][w];
            uint32_t t[W];
            memcpy(t, set->locals[v], sizeof(uint32_t) * (size_t)fsea_words(fsea));
            propagate_local_escaped(fsea, set, t);
        } else if (o.s1 != nullptr && !is_const(o.s1)) {
            unknown_quad(fsea, set, o);
        }
        return 0;
    }
    case OPC_APUTFIELD:
        return field_store(fsea, set, ca, o.s1, o.s2);
    case OPC_EPUTFIELD:
        if (o.nops < 2) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        if ((ca->u.h.idx1 & 0x1Fu) == T_CLASS)
            return field_store(fsea, set, ca, o.op[0], o.op[1]);
        prim_access(fsea, set, o.op[0]);
        return 0;
    case OPC_IPUTFIELD: case OPC_LPUTFIELD: case OPC_FPUTFIELD: case OPC_DPUTFIELD:
        if (o.s1 != nullptr && !is_const(o.s1)) {
            if (getFieldIndex(fsea, nullptr, ca, 0) != FSEA_NO_FIELD)
                prim_access(fsea, set, o.s1);
            else
                require(fsea, set, var(o.s1));
        }
        return 0;
    case OPC_AASTORE:
        if (o.nops < 3) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        return element_store(fsea, set, o.op[0], o.op[1], o.op[2]);
    case OPC_EASTORE: {
        unsigned kind = (ca->attr >> 16) & 0xFu;
        if (o.nops < 5 || kind == 1) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        if (kind == 2)
            return element_store(fsea, set, o.op[0], o.op[4], o.op[2]);
        prim_element(fsea, set, o.op[0], o.op[4]);
        return 0;
    }
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE:
        if (o.nops >= 2)
            prim_element(fsea, set, o.op[0], o.op[1]);
        else
            prim_element(fsea, set, o.s1, o.s2);
        return 0;
    case OPC_MEMOP_ARRAY:
        if (o.nops >= 2)
            prim_element(fsea, set, o.op[0], o.op[1]);
        else
            prim_element(fsea, set, o.s1, o.s2);
        return 0;
    case OPC_AGETSTATIC: case OPC_OBJECTLINK: case OPC_CLASSFIELDLOAD:
        if (dest_used(o.d))
            result_unknown(fsea, set, o.d);
        return 0;
    case OPC_IINVOKE: case OPC_LINVOKE: case OPC_FINVOKE: case OPC_DINVOKE: case OPC_AINVOKE: case OPC_VINVOKE:
        return invoke_quad(fsea, minfo, set, ca, o);
    case OPC_ANYINVOKE: case OPC_JSR:
        return -1;
    case OPC_SYNCENTER: case OPC_SYNCEXIT:
        sync_quad(fsea, minfo, set, ca, o, post_process);
        return 0;
    case OPC_OTHER:
        if (Get_OTHERS_OP(ca) == OTHERS_OP_RET)
            return -1;
        unknown_quad(fsea, set, o);
        return 0;
    case OPC_MEMCOPY: {
        if (o.nops < 3) {
            unknown_quad(fsea, set, o);
            return 0;
        }
        int src = var(o.op[0]), dst = var(o.op[2]);
        require(fsea, set, src);
        require(fsea, set, dst);
        if (((ca->attr >> 16) & 0xFu) != 2 || src == dst)
            return 0;
        if (src < 0 || dst < 0) {
            escape_var(fsea, set, src);
            escape_var(fsea, set, dst);
            return 0;
        }
        int t = o.nops >= 4 ? var(o.op[3]) : -1;
        for (int c = 0; t < 0 && c < 3; c++)
            if (c != src && c != dst)
                t = c;
        if (t < 0 || t >= fsea->nLocalVars)
            return -1;
        uint32_t saved[W];
        memcpy(saved, set->locals[t], sizeof(uint32_t) * (size_t)fsea_words(fsea));
        load(fsea, set, (local_ct)t, (local_ct)src, 0, getOutsideNodeIndex(ca));
        int rc = store(fsea, set, (local_ct)dst, 0, (local_ct)t);
        memcpy(set->locals[t], saved, sizeof(uint32_t) * (size_t)fsea_words(fsea));
        return rc;
    }
    case OPC_NULLCHECK:
        // The scalar-replacement walk decides on the null checks of objects it dissolves.
        return 0;
    case OPC_ELEMCLASSLOAD:
        // The element class of an array made here is its allocation's: the scalar-replacement
        // check decides whether the store check it feeds can go with the array.
        if (o.s1 != nullptr && !is_const(o.s1) && !sole_new_reference_array(fsea, set, var(o.s1)))
            require(fsea, set, var(o.s1));
        return 0;
    case OPC_ACMP1: case OPC_MONITOR: case OPC_LOAD_METHODTABLE:
    case 171:
        if (o.s1 != nullptr && !is_const(o.s1))
            require(fsea, set, var(o.s1));
        return 0;
    case OPC_CHECKCAST: case OPC_INSTANCEOF:
        if (post_process == 0)
            cast_quad(fsea, set, ca, o);
        return 0;
    case OPC_ACMP2:
        require(fsea, set, var(o.s1));
        require(fsea, set, var(o.s2));
        return 0;
    case OPC_ARRAYLENGTH:
        if (o.s1 != nullptr && !is_const(o.s1)) {
            int v = var(o.s1);
            if (v >= 0)
                check_local_for_multiple_objects(fsea, set, (local_ct)v);
        }
        return 0;
    case OPC_CHA_PATCH:
        require(fsea, set, var(o.s1));
        return 0;
    case OPC_AASTORE_INSTANCEOF:
        require(fsea, set, var(o.s2));
        require(fsea, set, var(o.s1));
        return 0;
    default:
        unknown_quad(fsea, set, o);
        return 0;
    }
}

} // namespace

void fsea_delete_quad(CattrT inst)
{
    remove_quadruple(inst);
    Quadruple &q = QUAD(inst);
    q.tag_opc = (uint16_t)((q.tag_opc & ~TAG_OPC_SHAPE) | TAG_OPC_REMOVED | TAG_OPC_EXCEPTION_FREE);
    q.tag_opc2 = 0;
    for (data_unit *du : {&q.destination, &q.source.s.first, &q.source.s.second}) {
        du->unit.tag &= 0xFF00u;
        du->unit.d.data = DU_DATA_NONE;
    }
}

int fsescape_local(fsescape_analysis *fsea, MinfoT *minfo, BBattrT *bb, fsescape_data *set, int post_process)
{
    for (uint32_t i = 0; i < bb->n_code; i++) {
        CattrT ca = bb->ca_table[i];
        if (ca == nullptr || Get_REMOVED(ca))
            continue;
        int rc = 0;
        throw_point(fsea, minfo, bb, set, ca, rc);
        if (rc != 0)
            return -1;
        fsea_sr_rewrite r{};
        if (post_process & 1)
            r = plan_scalar_rewrite(fsea, set, ca);
        if (transfer(fsea, minfo, set, ca, post_process) != 0)
            return -1;
        if (r.kind != fsea_sr_rewrite::NONE && !Get_REMOVED(ca))
            apply_scalar_rewrite(minfo, r, ca);
        if (!Get_REMOVED(ca))
            throw_point(fsea, minfo, bb, set, ca, rc);
        if (rc != 0)
            return -1;
    }
    return 0;
}

int fsescape_local_quad(fsescape_analysis *fsea, MinfoT *minfo, fsescape_data *set, CattrT inst, int post_process)
{
    return transfer(fsea, minfo, set, inst, post_process);
}

field_ct getFieldIndex(fsescape_analysis *fsea, fsescape_data *set, CattrT inst, local_ct obj)
{
    FieldBlock *fb = inst->u2.fb;
    if (fb == nullptr || Is_UnResolve(inst)) {
        if (set != nullptr)
            require(fsea, set, obj);
        return FSEA_NO_FIELD;
    }
    return (field_ct)((fb->value >> 2) & 0xFu);
}

void check_local_for_multiple_objects(fsescape_analysis *fsea, fsescape_data *set, local_ct local)
{
    const uint32_t *s = set->locals[local];
    if (BV_IS_SET(s, 0) || !BV_ONLY_ONE_BIT_SET(s, fsea->nNodes))
        require(fsea, set, local);
}

void check_local_for_multiple_objects_and_array_bounds(fsescape_analysis *fsea, fsescape_data *set, local_ct local,
                                                       int index)
{
    const uint32_t *s = set->locals[local];
    if (BV_IS_SET(s, 0) || !BV_ONLY_ONE_BIT_SET(s, fsea->nNodes)) {
        require(fsea, set, local);
        return;
    }
    int w = -1;
    BV_FOR_EACH(s, fsea->nNodes, [&](int n) { w = n; });
    int first_local = fsea_ocs_start(fsea), end_local = first_local + fsea->nLocalOCSNodes;
    if (w < first_local || w >= end_local)
        return;
    CattrT site = fsea->ocsnodes_quads[w - first_local];
    const int len = fsea_known_length(fsea, site);
    if (len >= 0) {
        if (index < 0 || index >= len)
            BV_SET(fsea->require_ref, w);
        return;
    }
    if (!BV_IS_SET(fsea->heap_alloc, w))
        BV_SET(fsea->require_ref, w);
}

bool checkcast_always_successful(fsescape_analysis *fsea, CattrT inst, const uint32_t *nodes)
{
    if (Is_UnResolve(inst) || inst->u.h.idx1 == 0)
        return false;
    if (BV_IS_ZERO(nodes, fsea->nNodes))
        return false;
    MethodBlock *mb = QUAD(inst).mb;
    if (mb == nullptr || mb->member.clazz == nullptr)
        return false;
    ClassClass *target = mb->member.clazz->constantpool[inst->u.h.idx1].clazz;
    if (target == nullptr)
        return false;
    int first_local = fsea_ocs_start(fsea), end_local = first_local + fsea->nLocalOCSNodes;
    bool ok = true;
    BV_FOR_EACH(nodes, fsea->nNodes, [&](int n) {
        if (!ok)
            return;
        if (n < first_local || n >= end_local) {
            ok = false;
            return;
        }
        CattrT site = fsea->ocsnodes_quads[n - first_local];
        if (Get_OPC(site) != OPC_NEW) {
            ok = false;   // arrays are not proven here
            return;
        }
        ClassClass *cb = class_of_new(site);
        ok = cb != nullptr && (cb == target || lumora_is_subclass_of(cb, target, lumora_EE()));
    });
    return ok;
}

bool only_nonescaped(const fsescape_analysis *fsea, const fsescape_data *set, const uint32_t *nodes)
{
    if (nodes == nullptr)
        return true;
    for (int w = 0; w < fsea_words(fsea); w++)
        if (nodes[w] & (set->g_escape[w] | set->l_escape[w]))
            return false;
    return true;
}
