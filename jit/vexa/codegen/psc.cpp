// String-concatenation sites. A chain new StringBuffer, dup, constructor, up to three appends and
// toString builds a string from at most three pieces; when the pieces fit one of the four String
// constructors that take a string and a char, a string and an int, two strings or three strings,
// the chain is recorded so that it compiles as one String allocation and one constructor call:
// the toString call becomes the constructor call, and the StringBuffer constructor and appends
// are eliminated. The prescan follows the chain of each block and asks here when a toString
// directly follows the last append.
#include <cassert>
#include <cstring>

#include "jit_frontend.h"
#include "lumora_services.h"

bool_t is_psc_initialized;
MethodBlock *java_lang_String_init_SC;
MethodBlock *java_lang_String_init_SI;
MethodBlock *java_lang_String_init_SS;
MethodBlock *java_lang_String_init_SSS;
HObject *psc_cache_classloader;
ClassClass *psc_cache_StringBuffer_cb;
MethodBlock *psc_cache_StringBuffer_init_mb;
MethodBlock *psc_cache_StringBuffer_append_String_mb;
MethodBlock *psc_cache_StringBuffer_append_I_mb;
MethodBlock *psc_cache_StringBuffer_append_C_mb;
MethodBlock *psc_cache_StringBuffer_toString_mb;

namespace {

constexpr const char *STRING_BUFFER = "java/lang/StringBuffer";
constexpr const char *SIG_SC = "(Ljava/lang/String;C)V";
constexpr const char *SIG_SI = "(Ljava/lang/String;I)V";
constexpr const char *SIG_SS = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char *SIG_SSS = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char *APPEND_STRING = "(Ljava/lang/String;)Ljava/lang/StringBuffer;";
constexpr const char *APPEND_I = "(I)Ljava/lang/StringBuffer;";
constexpr const char *APPEND_C = "(C)Ljava/lang/StringBuffer;";

bool named(const MethodBlock *mb, const char *cls, const char *name)
{
    return mb != nullptr && strcmp(mb->member.name, name) == 0 && strcmp(mb->member.clazz->name, cls) == 0;
}

bool small_int_type(char t)
{
    return t == 'B' || t == 'C' || t == 'I' || t == 'S' || t == 'Z';
}

// The method a call instruction at pc names in the caller's pool (resolved, or null).
MethodBlock *call_target_at(const MethodBlock *caller, const unsigned char *c)
{
    cp_item_type *cp = caller->member.clazz->constantpool;
    uint32_t idx = c[0] == opc_invokevirtual_quick ? c[2] : (uint32_t)((c[1] << 8) | c[2]);
    if (!CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, idx))
        return nullptr;
    return cp[idx].mb;
}

void snapshot(uint32_t word, unsigned char c[4])
{
    c[0] = (unsigned char)(word >> 24);
    c[1] = (unsigned char)(word >> 16);
    c[2] = (unsigned char)(word >> 8);
    c[3] = (unsigned char)word;
}

// The loader of a class as its mirrored data has it for the current thread.
HObject *loader_of(ClassClass *cb)
{
    if (cb->shared_class_id != 0 && lumora_EE != nullptr)
        return lumora_EE()->cl_thread_local.class_mirrors[cb->shared_class_id]->mirrored_data.loader;
    return cbLoader(cb);
}

} // namespace

void psc_initialization(void)
{
    // Each set-up looks the constructors up afresh (a second set-up in one process finds them
    // again rather than twice).
    is_psc_initialized = FALSE;
    java_lang_String_init_SC = java_lang_String_init_SI = nullptr;
    java_lang_String_init_SS = java_lang_String_init_SSS = nullptr;
    if (copt("NMI_PSC4APPEND"))
        return;
    if (lumora_classJavaLangString == nullptr || *lumora_classJavaLangString == nullptr)
        return;
    ClassClass *string = *lumora_classJavaLangString;
    const size_t prefix = strlen("(Ljava/lang/String;");
    for (uint16_t i = 0; i < string->methods_count; i++) {
        MethodBlock *mb = &string->methods[i];
        if (strcmp(mb->member.name, "<init>") != 0 || strncmp(mb->member.signature, SIG_SS, prefix) != 0)
            continue;
        const char *sig = mb->member.signature;
        MethodBlock **slot = strcmp(sig, SIG_SC) == 0    ? &java_lang_String_init_SC
                             : strcmp(sig, SIG_SI) == 0  ? &java_lang_String_init_SI
                             : strcmp(sig, SIG_SS) == 0  ? &java_lang_String_init_SS
                             : strcmp(sig, SIG_SSS) == 0 ? &java_lang_String_init_SSS
                                                         : nullptr;
        if (slot == nullptr)
            continue;
        assert(*slot == nullptr);
        *slot = mb;
    }
    if (java_lang_String_init_SC != nullptr && java_lang_String_init_SI != nullptr &&
        java_lang_String_init_SS != nullptr && java_lang_String_init_SSS != nullptr) {
        psc_cache_classloader = loader_of(string);
        is_psc_initialized = TRUE;
    }
}

MethodBlock *psc_pattern_matching(MIsinfoT *caller_misinfo, intfast_t pc_new, intfast_t pc_sbinit,
                                  intfast_t *pc_append, intfast_t n_append, intfast_t pc_tostr, ExecEnv *ee,
                                  MinfoT *minfo)
{
    (void)pc_tostr;
    MethodBlock *caller = caller_misinfo->_mb;
    const unsigned char *code = caller->code;
    const uint32_t len = caller->code_length;
    unsigned char c[4];
    snapshot(fetch_bytecode_word(ee, code, len, (uint32_t)pc_new), c);
    assert(c[0] == opc_new || c[0] == opc_new_quick);
    if (code[pc_new + 3] != 89)   // dup
        return nullptr;

    char types[4] = {0, 0, 0, 0};
    int n_types = 0;
    if (pc_new + 4 < pc_sbinit) {
        char t = 0;
        if (get_data_type_by_bytecode_traversal(caller_misinfo, (int32_t)pc_new + 4, (int32_t)pc_sbinit, &t, minfo,
                                                ee) != JIT_SUCCESS_RETURN)
            return nullptr;
        if (t != 0)
            types[n_types++] = t;
    }
    snapshot(fetch_bytecode_word(ee, code, len, (uint32_t)pc_sbinit), c);
    assert(c[0] == opc_invokespecial || c[0] == opc_invokenonvirtual_quick);
    MethodBlock *init = call_target_at(caller, c);
    if (!named(init, STRING_BUFFER, "<init>"))
        return nullptr;
    const char *sig = init->member.signature;
    if (n_types == 0) {
        if (strcmp(sig, "()V") != 0)
            return nullptr;
    } else if (small_int_type(types[0])) {
        if (strcmp(sig, "(C)V") == 0)
            types[0] = 'C';
        else if (strcmp(sig, "(I)V") == 0)
            types[0] = 'I';
        else
            return nullptr;
    } else if (types[0] != 'L' || strcmp(sig, "(Ljava/lang/String;)V") != 0) {
        return nullptr;
    }
    if (n_append + n_types > 3)
        return nullptr;

    intfast_t from = pc_sbinit + 3;
    for (intfast_t j = 0; j < n_append; j++) {
        char t = 0;
        if (get_data_type_by_bytecode_traversal(caller_misinfo, (int32_t)from, (int32_t)pc_append[j], &t, minfo,
                                                ee) != JIT_SUCCESS_RETURN ||
            t == 0)
            return nullptr;
        snapshot(fetch_bytecode_word(ee, code, len, (uint32_t)pc_append[j]), c);
        assert(c[0] == opc_invokevirtual || c[0] == opc_invokevirtual_quick_w || c[0] == opc_invokevirtual_quick);
        MethodBlock *append = call_target_at(caller, c);
        if (!named(append, STRING_BUFFER, "append"))
            return nullptr;
        const char *asig = append->member.signature;
        if (small_int_type(t)) {
            if (n_types != 1)
                return nullptr;   // a char or int piece only second
            if (strcmp(asig, APPEND_C) == 0)
                t = 'C';
            else if (strcmp(asig, APPEND_I) == 0)
                t = 'I';
            else
                return nullptr;
        } else if (t != 'L' || strcmp(asig, APPEND_STRING) != 0) {
            return nullptr;
        }
        types[n_types++] = t;
        from = pc_append[j] + 3;
    }

    if (types[0] != 'L')
        return nullptr;
    if (n_types == 2)
        return types[1] == 'C' ? java_lang_String_init_SC
             : types[1] == 'I' ? java_lang_String_init_SI
             : types[1] == 'L' ? java_lang_String_init_SS
                               : nullptr;
    if (n_types == 3 && types[1] == 'L' && types[2] == 'L')
        return java_lang_String_init_SSS;
    return nullptr;
}

void register_psc_info_to_misinfo(MIsinfoT *caller_misinfo, MIilistT *mp, intfast_t pc_new, intfast_t pc_sbinit,
                                  intfast_t *pc_append, intfast_t n_append, intfast_t pc_tostr, MinfoT *minfo)
{
    MIainfoT *ai = mi_ainfo(minfo);
    PSCinfoT *site = static_cast<PSCinfoT *>(jit_wmem_alloc(TRUE, ai->_wsid, sizeof(PSCinfoT)));
    memset(site, 0, sizeof *site);
    site->pc_new = (uint32_t)pc_new;
    site->elim_invokes[0] = (uint32_t)pc_sbinit;
    for (intfast_t j = 0; j < n_append; j++)
        site->elim_invokes[1 + j] = (uint32_t)pc_append[j];
    site->n_elim_invokes = (int32_t)n_append + 1;
    site->pc_for_psc = (uint32_t)pc_tostr;
    site->next = nullptr;
    PSCinfoT **tail = &caller_misinfo->_psc_info;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = site;

    // The records are newest first: the eliminated calls lie further along the list, last first.
    MIilistT *rec = mp;
    for (int32_t i = site->n_elim_invokes - 1; i >= 0; i--) {
        while (rec != nullptr && rec->_pos._pc != (int32_t)site->elim_invokes[i])
            rec = rec->_next;
        assert(rec != nullptr);
        if (rec == nullptr)
            return;
        rec->_attr &= ~(MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING);
        rec->_attr2 |= MIIATTR2_ELIMINATED;
    }
}

// ---------------------------------------------------------------------------------------
// The chain state of the prescan

namespace {

bool psc_wanted()
{
    return is_psc_initialized && !copt("NMI_PSC4APPEND");
}

} // namespace

void psc_chain_reset(PSCchainT *chain)
{
    chain->pc_new = -1;
    chain->pc_sbinit = -1;
    chain->n_append = 0;
    chain->is_pcs_pattern = FALSE;
}

void psc_chain_new(PSCchainT *chain, ClassClass *cb, intfast_t pc)
{
    if (!psc_wanted() || cb == nullptr)
        return;
    if (cb != psc_cache_StringBuffer_cb &&
        !(loader_of(cb) == psc_cache_classloader && strcmp(cb->name, STRING_BUFFER) == 0))
        return;
    psc_chain_reset(chain);
    chain->pc_new = pc;
    if (psc_cache_StringBuffer_cb == nullptr)
        psc_cache_StringBuffer_cb = cb;
}

void psc_chain_constructor(PSCchainT *chain, MethodBlock *target, intfast_t pc)
{
    if (chain->pc_new < 0 || target == nullptr)
        return;
    if (target != psc_cache_StringBuffer_init_mb &&
        !(target->member.clazz == psc_cache_StringBuffer_cb && strcmp(target->member.name, "<init>") == 0))
        return;
    chain->pc_sbinit = pc;
    if (psc_cache_StringBuffer_init_mb == nullptr)
        psc_cache_StringBuffer_init_mb = target;
}

void psc_chain_virtual(PSCchainT *chain, MethodBlock *target, intfast_t pc)
{
    if (chain->pc_new < 0 || chain->pc_sbinit < 0 || target == nullptr)
        return;
    bool of_buffer = target->member.clazz == psc_cache_StringBuffer_cb;
    const char *name = target->member.name, *sig = target->member.signature;
    if (chain->n_append > 0 &&
        (target == psc_cache_StringBuffer_toString_mb ||
         (of_buffer && strcmp(name, "toString") == 0 && strcmp(sig, "()Ljava/lang/String;") == 0))) {
        if (pc == chain->pc_append[chain->n_append - 1] + 3) {
            chain->is_pcs_pattern = TRUE;
            if (psc_cache_StringBuffer_toString_mb == nullptr)
                psc_cache_StringBuffer_toString_mb = target;
        } else {
            psc_chain_reset(chain);
        }
        return;
    }
    MethodBlock **cache = nullptr;
    if (target == psc_cache_StringBuffer_append_C_mb || target == psc_cache_StringBuffer_append_I_mb ||
        target == psc_cache_StringBuffer_append_String_mb) {
        cache = nullptr;
    } else if (strcmp(name, "append") == 0 && strcmp(sig, APPEND_C) == 0) {
        cache = &psc_cache_StringBuffer_append_C_mb;
    } else if (strcmp(name, "append") == 0 && strcmp(sig, APPEND_I) == 0) {
        cache = &psc_cache_StringBuffer_append_I_mb;
    } else if (strcmp(name, "append") == 0 && strcmp(sig, APPEND_STRING) == 0) {
        cache = &psc_cache_StringBuffer_append_String_mb;
    } else {
        return;
    }
    if (cache != nullptr && *cache == nullptr)
        *cache = target;
    if (chain->n_append == 3) {
        psc_chain_reset(chain);
        return;
    }
    chain->pc_append[chain->n_append++] = pc;
}
