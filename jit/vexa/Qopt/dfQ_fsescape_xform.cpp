// Escape analysis: what its result allows once the fixed point is reached. Casts proven never
// to fail go, monitor pairs on objects no other code can see go, objects that never escape are
// dissolved into locals where they can be, and the others that never escape are marked for the
// method's frame (all of them or none).
#include <cassert>
#include <cstring>

#include "jit_frontend.h"
#include "jit_fsescape.h"
#include "jit_qopt.h"
#include "jit_vm.h"
#include "lumora_services.h"

namespace {

bool walked(const BBattrT *bb)
{
    return !Is_unreach_bbattr(bb) && !(fsea_ignore_rare_path && Is_rare_path_bbattr(bb));
}

bool is_sync(CattrT ca)
{
    return Get_OPC(ca) == OPC_SYNCENTER || Get_OPC(ca) == OPC_SYNCEXIT;
}

// Monitor pairs that may go: one enter of an object held in a local, a supplement entry that
// records it, and no mark that the lock must stay. The others are added to `syncs`.
void settle_removable_locks(fsescape_analysis *fsea, MinfoT *minfo)
{
    int enters[FSEA_MAX_SYNCS] = {};
    for (int b = 1; b < minfo->n_bb - 1; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!walked(bb))
            continue;
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (ca == nullptr || Get_REMOVED(ca) || !is_sync(ca))
                continue;
            int id = ca->u.h.idx1;
            if (id >= FSEA_MAX_SYNCS)
                continue;
            if (Get_OPC(ca) != OPC_SYNCENTER)
                continue;
            enters[id]++;
            int r = ca->info_offset;
            bool record_ok = r >= 0 && r < minfo->n_sf_supplement_info &&
                             (r == 0 || (minfo->sf_supplement_info[r].u.sync.syncentered &&
                                         minfo->sf_supplement_info[r].u.sync.n_syncentered != 0));
            if (!record_ok || ((ca->attr >> 16) & 0xFu) != 1)
                fsea->syncs |= 1u << id;
        }
    }
    for (int id = 0; id < FSEA_MAX_SYNCS; id++)
        if (enters[id] != 1)
            fsea->syncs |= 1u << id;
}

void set_removed_exception_free(CattrT ca)
{
    fsea_delete_quad(ca);
}

} // namespace

void fsea_remove_lock(fsescape_analysis *fsea, MinfoT *minfo, CattrT inst)
{
    const int id = inst->u.h.idx1;
    if (id >= FSEA_MAX_SYNCS || (fsea->syncs & (1u << id)))
        return;
    if (!(fsea->syncs_done & (1u << id))) {
        assert(Get_OPC(inst) == OPC_SYNCENTER && "the first removed monitor quadruple is the enter");
        fsea->syncs_done |= 1u << id;
        int r = inst->info_offset;
        assert(r >= 0 && r < minfo->n_sf_supplement_info);
        if (r >= 1) {
            SFsuppT &e = minfo->sf_supplement_info[r];
            e.u.sync.syncentered = 0;
            e.u.sync.n_syncentered = (uint16_t)(e.u.sync.n_syncentered - 1);
        }
    }
    set_removed_exception_free(inst);
}

void elim_unnecessary_quads(fsescape_analysis *fsea, MinfoT *minfo)
{
    for (int b = 1; b < minfo->n_bb - 1 && fsea->numOfRemovableQuads > 0; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (uint32_t k = 0; k < bb->n_code && fsea->numOfRemovableQuads > 0; k++) {
            CattrT ca = bb->ca_table[k];
            if (ca == nullptr || Get_REMOVED(ca) || !(QUAD(ca).tag_opc & TAG_OPC_CAST_PROVEN))
                continue;
            QUAD(ca).tag_opc &= (uint16_t)~TAG_OPC_CAST_PROVEN;
            fsea->numOfRemovableQuads--;
            assert(Get_OPC(ca) == OPC_CHECKCAST && "only casts are proven");
            if (Get_OPC(ca) == OPC_CHECKCAST)
                fsea_delete_quad(ca);
        }
    }
}

int try_stack_allocation(fsescape_analysis *fsea, MinfoT *, int index)
{
    CattrT ca = fsea->ocsnodes_quads[index];
    const data_unit *len = src1_cattr(ca);
    const bool raw = Get_UD_SHAPE(ca) == UD_SINGLEOPRND && Get_memclass_dunit(len) == MC_POS_LITERAL;
    int32_t size;
    switch (Get_OPC(ca)) {
    case OPC_NEW: {
        if (Is_UnResolve(ca))
            return -1;
        unsigned cp = ca->u.h.idx1;
        ClassClass *cb = cp == 0 ? reinterpret_cast<ClassClass *>(ca->e.ext_attr)
                                 : (QUAD(ca).mb ? QUAD(ca).mb->member.clazz->constantpool[cp].clazz : nullptr);
        if (cb == nullptr)
            return -1;
        size = (int32_t)cb->instance_size + 12;
        break;
    }
    case OPC_ANEWARRAY:
        if (Is_UnResolve(ca) || !raw || lumora_sizearray == nullptr)
            return -1;
        size = lumora_sizearray(T_CLASS, (int32_t)data_dunit(len)) + 16;
        break;
    case OPC_NEWARRAY:
        if (!raw || lumora_sizearray == nullptr)
            return -1;
        size = lumora_sizearray((int)ca->u.h.idx1, (int32_t)data_dunit(len)) + 12;
        break;
    default:
        return -1;
    }
    if (size < 0)
        return size;
    return (size + 3) & ~3;
}

int stack_allocation(fsescape_analysis *fsea, MinfoT *minfo, const uint32_t *escaped)
{
    if (copt("NQFSEA_STACK_ALLOC"))
        return 0;
    // A store barrier would mark the card of a frame address, outside the card table.
    if (IS_CARD_MARKING_REQUIRED || PUTFIELD_WB_REQUIRED || AASTORE_WB_REQUIRED) {
        minfo->local_object_size = 0;
        return 0;
    }
    int total = 0;
    int marked = 0;
    bool failed = false;
    for (int i = 0; i < fsea->nLocalOCSNodes; i++) {
        int node = fsea_ocs_node(fsea, i);
        if (BV_IS_SET(escaped, node) || (fsea->scalar_replace != nullptr && BV_IS_SET(fsea->scalar_replace, node)))
            continue;
        // One place in the frame cannot hold two objects of the site at once.
        if (fsea->reused != nullptr && BV_IS_SET(fsea->reused, node))
            continue;
        CattrT ca = fsea->ocsnodes_quads[i];
        if (Get_REMOVED(ca))
            continue;
        // An array whose constant length is in a variable stays a plain allocation.
        const unsigned op = Get_OPC(ca);
        if ((op == OPC_NEWARRAY || op == OPC_ANEWARRAY) && Get_memclass_dunit(src1_cattr(ca)) != MC_POS_LITERAL &&
            fsea_known_length(fsea, ca) >= 0)
            continue;
        int s = try_stack_allocation(fsea, minfo, i);
        if (s < 0) {
            failed = true;
            break;
        }
        ca->ext_attr2 = (uintptr_t)total;
        QUAD(ca).tag_opc2 |= TAG_OPC2_NOT_ESCAPED;
        marked = i + 1;
        total += s;
        if (total > FSEA_FRAME_AREA_MAX) {
            failed = true;
            break;
        }
    }
    if (failed) {
        // All or nothing: no mark stays when the frame area is given up.
        for (int i = 0; i < marked; i++) {
            CattrT ca = fsea->ocsnodes_quads[i];
            if (Get_NOT_ESCAPED(ca)) {
                QUAD(ca).tag_opc2 &= (uint16_t)~TAG_OPC2_NOT_ESCAPED;
                ca->ext_attr2 = (uintptr_t)fsea_ocs_node(fsea, i);
            }
        }
        total = 0;
    }
    minfo->local_object_size = (uint16_t)total;
    return total;
}

namespace {

bool dissolved_arrays(const fsescape_analysis *fsea)
{
    for (int i = 0; i < fsea->nLocalOCSNodes; i++) {
        unsigned op = Get_OPC(fsea->ocsnodes_quads[i]);
        if (fsea->regOffset != nullptr && fsea->regOffset[i] >= 0 && (op == OPC_NEWARRAY || op == OPC_ANEWARRAY))
            return true;
    }
    return false;
}

} // namespace

int fsescape_optimize(fsescape_analysis *fsea, MinfoT *minfo, const uint32_t *escaped, DFA_ATTR_TYPE *dfa_attr)
{
    int m = 0;
    // A method entered from the interpreter in its middle may hold monitors the analysis never
    // saw entered: its locks all stay.
    if (fsea->elim_sync && !(minfo->method_attrib & MATTR_TRANSFER_POINT) && fsea->bcinfo.n_sync > 0) {
        settle_removable_locks(fsea, minfo);
        if (fsea->syncs != ~0u) {
            fsea->syncs_done = 0;
            m |= 2;
        }
    }
    fsea->locks_go = (m & 2) != 0;
    fsea_find_reused_sites(fsea, minfo);
    // Scalar replacement knows which monitors go: an object whose monitors stay keeps its
    // reference.
    if (!copt("NQFSEA_SCALAR_REPLACE") && scalar_replacement(fsea, minfo, escaped))
        m |= 1;
    // (The walk deletes the allocations of the dissolved objects.)
    const bool arrays = (m & 1) && dissolved_arrays(fsea);
    if (m != 0) {
        fsescape_data *temp = &fsea->bb_in_sets[0];
        for (int b = 1; b < fsea->n_bb - 1; b++) {
            BBattrT *bb = minfo->bb_table[b];
            if (!walked(bb))
                continue;
            copy_set(fsea, temp, &fsea->bb_in_sets[b]);
            if (fsescape_local(fsea, minfo, bb, temp, m) != 0)
                return -1;
        }
        // The bounds checks of the dissolved arrays' constant indices compare two constants now.
        if (arrays)
            fsea_remove_constant_checks(fsea, minfo);
        if (dfa_attr != nullptr)
            dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
        if (m & 2)
            reinit_n_syncentered(minfo);
    }
    stack_allocation(fsea, minfo, escaped);
    return 0;
}

int final_pass(fsescape_analysis *fsea, fsescape_data *exit_state, MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    BV reachable = fsea_new_set(fsea);
    fsescape_summarize(fsea, exit_state, reachable, true, minfo);
    BV escaped = fsea_new_set(fsea);
    for (int w = 0; w < fsea_words(fsea); w++)
        escaped[w] = reachable[w] | exit_state->g_escape[w] | fsea->heap_alloc[w];
    if (fsea->numOfRemovableQuads >= 1)
        elim_unnecessary_quads(fsea, minfo);
    if (prove_instanceofs(fsea, minfo) > 0 && dfa_attr != nullptr)
        dfa_attr->dfa_attr |= DFA_COPYPROPA_WANTED;
    fsescape_optimize(fsea, minfo, escaped, dfa_attr);
    return generate_summary(fsea, exit_state, reachable, minfo);
}
