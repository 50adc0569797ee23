// Set-up of the method-information record of a compilation with its four work pools.
#include <cassert>

#include "jit_compile.h"

static void free_setup_pools(MinfoT *m)
{
    MEM_CTR_ID_T *pools[] = {&m->wsid_dataflow, &m->wsid_localtbl, &m->wsid_local, &m->wsid};
    for (MEM_CTR_ID_T *p : pools) {
        if (*p != nullptr)
            jit_wmem_free(*p);
        *p = nullptr;
    }
}

int gencode_driver_setup(MinfoT **mipp, MethodBlock *mb, MinfoT *caller_minfo, ExecEnv *ee)
{
    MEM_CTR_ID_T first = jit_wmem_init(0, FALSE);
    if (first == nullptr) {
        *mipp = nullptr;
        return 1;
    }
    MinfoT *m = *mipp;
    if (m == nullptr) {
        m = static_cast<MinfoT *>(jit_wmem_alloc(TRUE, first, sizeof(MinfoT)));
        *mipp = m;
        m->method_attrib = 0;
        m->method_attrib2 = 0;
    }
    m->root = caller_minfo != nullptr ? caller_minfo->root : m;
    m->wsid = first;
    m->wsid_local = nullptr;
    m->wsid_localtbl = nullptr;
    m->wsid_dataflow = nullptr;
    m->wsid_local = jit_wmem_init(0, FALSE);
    if (m->wsid_local == nullptr)
        goto fail;

    m->n_reference = 0;
    m->mb = mb;
    m->maxstack = mb->maxstack;
    m->nlocals = mb->nlocals;
    m->max_nargments = 0;
    m->n_code = 0;
    m->n_dfs_list = 0;
    m->n_jmp_table = 0;
    m->n_invoke = 0;
    m->n_invokeinterf = 0;
    m->n_invoke_nonrare = 0;
    m->n_syncpairs = m->n_syncpairs_exact = (mb->member.access & ACC_SYNCHRONIZED) ? 1 : 0;
    m->method_attrib |= MATTR_SETUP;

    m->n_loops = 0;
    m->loop_table_size = 0;
    m->n_tiles = 0;
    m->jsr_entry = nullptr;
    m->preexistence_p = nullptr;
    m->n_codeinfo_table = 0;
    m->codeinfo_table_size = 0;
    m->codeinfo_table = nullptr;
    m->n_checkcast = 0;
    m->n_instanceof = 0;
    m->n_cf_chunk = 0;
    m->cf_chunk_size = 0;
    m->cf_chunk_info = nullptr;
    m->n_objcache = 0;
    m->fptable = nullptr;
    m->mmi_frame_base_addr = nullptr;
    m->miainfo = allocate_miainfo(m, ee);
    m->n_unresolve = 0;
    m->cins_list = nullptr;
    m->after_bb_straightening = 0;
    m->double_vector = nullptr;
    m->local_object_size = 0;
    m->sig2class_hash = nullptr;
    m->specialized_p = nullptr;
    m->dfa_attr = nullptr;
    m->_updated_args = nullptr;

    m->wsid_localtbl = jit_wmem_init(0, FALSE);
    if (m->wsid_localtbl == nullptr)
        goto fail;
    m->wsid_dataflow = jit_wmem_init(0, FALSE);
    if (m->wsid_dataflow == nullptr)
        goto fail;

    set_paraminfo_to_crinfo(m);
    assert(*mipp != nullptr && (*mipp)->mb == mb);
    return 0;

fail:
    free_setup_pools(m);
    *mipp = nullptr;
    return 1;
}
