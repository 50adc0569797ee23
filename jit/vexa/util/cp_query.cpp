// Constant-pool and signature queries: names behind field and method references, resolved or
// not (the unresolved ones from the compilation's table that pre-resolution fills), signature
// parsing, superclass helpers and the by-name lookup among six java/lang classes.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"

void initialize_method_unresolved_info(void *info)
{
    MIuresT *t = static_cast<MIuresT *>(info);
    t->_wsid = nullptr;
    for (int i = 0; i < MIURES_NBUCKETS; i++) {
        t->_fb_hash[i] = nullptr;
        t->_mb_hash[i] = nullptr;
    }
}

static int cp_type(ClassClass *clazz, int index)
{
    return CONSTANT_POOL_TYPE_TABLE_GET_TYPE(clazz->constantpool, index);
}

static bool_t cp_resolved(ClassClass *clazz, int index)
{
    return CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(clazz->constantpool, index);
}

void get_field_name_sig_and_cbname_from_cp_with_lock(ClassClass *clazz, ExecEnv *, int cp_index, char **cbname,
                                                     char **fbname, char **fbsig)
{
    lumora_GetClassConstantFieldNames(nullptr, clazz->constantpool, (uint16_t)cp_index, cbname, fbname, fbsig);
}

void get_method_signature_from_cp_with_lock(ClassClass *clazz, ExecEnv *, int method_index, char **cbname,
                                            char **methodname, char **methodsig)
{
    lumora_GetClassConstantMethodNames(nullptr, clazz->constantpool, (uint16_t)method_index, cbname, methodname,
                                       methodsig);
}

char get_field_signature_type_from_cp_with_lock(ClassClass *clazz, ExecEnv *, int ci)
{
    assert(cp_type(clazz, ci) == CONSTANT_Fieldref);
    char *sig = lumora_GetClassConstantFieldSignature(nullptr, clazz->constantpool, (uint16_t)ci);
    return sig != nullptr ? sig[0] : 0;
}

static JIT_Result_type register_unresolved(MIurinfoT **hash, cp_item_type *slot, MIuresT *t, char *cb, char *name,
                                           char *sig)
{
    if (cb == nullptr || name == nullptr || sig == nullptr)
        return JIT_FAIL_RETURN;
    if (t->_wsid == nullptr) {
        t->_wsid = jit_wmem_init(JIT_WMEM_PIECE_SIZE, FALSE);
        if (t->_wsid == nullptr)
            return JIT_FAIL_RETURN;
    }
    MIurinfoT *e = static_cast<MIurinfoT *>(jit_wmem_alloc(FALSE, t->_wsid, sizeof(MIurinfoT)));
    if (e == nullptr)
        return JIT_FAIL_RETURN;
    e->_cp_addr = slot;
    e->_cb_name = cb;
    e->_name = name;
    e->_signature = sig;
    int b = miures_bucket(slot);
    e->_next = hash[b];
    hash[b] = e;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type register_unresolved_field_signature_information(ClassClass *clazz, ExecEnv *ee, int cp_index,
                                                                 void *miures_vp, char **classname,
                                                                 char **fieldname, char **fieldsig)
{
    assert(cp_type(clazz, cp_index) == CONSTANT_Fieldref);
    MIuresT *t = static_cast<MIuresT *>(miures_vp);
    char *cb = nullptr, *name = nullptr, *sig = nullptr;
    get_field_name_sig_and_cbname_from_cp_with_lock(clazz, ee, cp_index, &cb, &name, &sig);
    JIT_Result_type r = register_unresolved(t->_fb_hash, clazz->constantpool + cp_index, t, cb, name, sig);
    *classname = cb;
    *fieldname = name;
    *fieldsig = sig;
    return r;
}

JIT_Result_type register_unresolved_method_signature_information(ClassClass *clazz, ExecEnv *ee, int cp_index,
                                                                  void *miures_vp, char **classname,
                                                                  char **methodname, char **methodsig)
{
    assert(cp_type(clazz, cp_index) == CONSTANT_Methodref || cp_type(clazz, cp_index) == CONSTANT_InterfaceMethodref);
    MIuresT *t = static_cast<MIuresT *>(miures_vp);
    char *cb = nullptr, *name = nullptr, *sig = nullptr;
    get_method_signature_from_cp_with_lock(clazz, ee, cp_index, &cb, &name, &sig);
    JIT_Result_type r = register_unresolved(t->_mb_hash, clazz->constantpool + cp_index, t, cb, name, sig);
    *classname = cb;
    *methodname = name;
    *methodsig = sig;
    return r;
}

static MIurinfoT *find_unresolved(MIurinfoT *const *hash, cp_item_type *slot)
{
    for (MIurinfoT *e = hash[miures_bucket(slot)]; e != nullptr; e = e->_next)
        if (e->_cp_addr == slot)
            return e;
    return nullptr;
}

static MIuresT *table_of(MinfoT *minfo)
{
    return minfo != nullptr ? static_cast<MIuresT *>(minfo->unresolved_info) : nullptr;
}

// The three names of a field (fields TRUE) or method reference; FALSE when unknown.
static bool_t reference_names(ClassClass *clazz, unsigned idx, MinfoT *minfo, bool_t fields, char **name,
                              char **sig, char **cbname)
{
    cp_item_type *cp = clazz->constantpool;
    if (cp_resolved(clazz, (int)idx)) {
        FieldBlock *fb = fields ? cp[idx].fb : &cp[idx].mb->member;
        *name = fb->name;
        *sig = fb->signature;
        *cbname = fb->clazz->name;
        return TRUE;
    }
    MIuresT *t = table_of(minfo);
    MIurinfoT *e = t != nullptr ? find_unresolved(fields ? t->_fb_hash : t->_mb_hash, cp + idx) : nullptr;
    if (e == nullptr) {
        *name = *sig = *cbname = nullptr;
        return FALSE;
    }
    *name = e->_name;
    *sig = e->_signature;
    *cbname = e->_cb_name;
    return TRUE;
}

char get_field_signature_type(ClassClass *clazz, unsigned cp_index, MinfoT *minfo, bool_t)
{
    assert(cp_type(clazz, (int)cp_index) == CONSTANT_Fieldref);
    char *n, *s, *c;
    return reference_names(clazz, cp_index, minfo, TRUE, &n, &s, &c) ? s[0] : 0;
}

char *get_field_signature(ClassClass *clazz, unsigned cp_index, MinfoT *minfo, bool_t)
{
    assert(cp_type(clazz, (int)cp_index) == CONSTANT_Fieldref);
    char *n, *s, *c;
    return reference_names(clazz, cp_index, minfo, TRUE, &n, &s, &c) ? s : nullptr;
}

JIT_Result_type get_field_name_sig_and_clname(ClassClass *clazz, unsigned cp_index, MinfoT *minfo, bool_t,
                                              char **fieldname, char **fieldsig, char **classname)
{
    assert(cp_type(clazz, (int)cp_index) == CONSTANT_Fieldref);
    return reference_names(clazz, cp_index, minfo, TRUE, fieldname, fieldsig, classname) ? JIT_SUCCESS_RETURN
                                                                                         : JIT_FAIL_RETURN;
}

JIT_Result_type get_method_name_sig_and_clname(ClassClass *clazz, unsigned cp_index, MinfoT *minfo, bool_t,
                                               char **methodname, char **methodsig, char **classname)
{
    assert(cp_type(clazz, (int)cp_index) == CONSTANT_Methodref ||
           cp_type(clazz, (int)cp_index) == CONSTANT_InterfaceMethodref);
    return reference_names(clazz, cp_index, minfo, FALSE, methodname, methodsig, classname) ? JIT_SUCCESS_RETURN
                                                                                           : JIT_FAIL_RETURN;
}

// ---------------------------------------------------------------------------------------
// Signatures

unsigned short get_method_args_size(MinfoT *, const char *sig)
{
    assert(sig[0] == '(');
    unsigned short n = 0;
    for (const char *p = sig + 1; *p != '\0' && *p != ')'; p++) {
        switch (*p) {
        case 'J':
        case 'D':
            n += 2;
            break;
        case 'V':
            assert(!"void argument");
            break;
        case '[':
            while (p[1] == '[')
                p++;
            if (p[1] == 'L') {
                p++;
                while (*p != '\0' && *p != ';')
                    p++;
            } else if (p[1] != '\0' && p[1] != ')') {
                p++;
            }
            n += 1;
            if (*p == '\0')
                return n;
            break;
        case 'L':
            while (*p != '\0' && *p != ';')
                p++;
            n += 1;
            if (*p == '\0')
                return n;
            break;
        default:
            n += 1;
            break;
        }
    }
    return n;
}

char *get_method_return_signature(char *sig)
{
    assert(sig[0] == '(');
    char *p = strchr(sig, ')');
    assert(p != nullptr && p[1] != '\0');
    if (p == nullptr || p[1] == '\0')
        return nullptr;
    assert(strchr("VBCISZ[LJFD", p[1]) != nullptr);
    return p + 1;
}

char get_method_return_type(const char *sig)
{
    char *r = get_method_return_signature(const_cast<char *>(sig));
    return r != nullptr ? r[0] : 0;
}

// ---------------------------------------------------------------------------------------
// Classes

FieldBlock *resolved_field_of(MethodBlock *mb, uint32_t index)
{
    ClassClass *cb = mb->member.clazz;
    cp_item_type *cp = cb->constantpool;
    if (cp == nullptr || index == 0 || index >= cb->constantpool_count)
        return nullptr;
    unsigned char type = CONSTANT_POOL_TYPE_TABLE(cp)[index];
    if ((type & CONSTANT_POOL_ENTRY_TYPEMASK) != CONSTANT_Fieldref || !(type & CONSTANT_POOL_ENTRY_RESOLVED))
        return nullptr;
    return cp[index].fb;
}

bool_t is_superclass(ClassClass *superclass, ClassClass *subclass)
{
    if (superclass == subclass)
        return TRUE;
    if (subclass->super_name == nullptr || subclass->superclass == nullptr)
        return FALSE;
    for (ClassClass *c = subclass->superclass; c != nullptr; c = c->superclass) {
        if (c == superclass)
            return TRUE;
        if (c == subclass)
            return FALSE;
    }
    return FALSE;
}

intfast_t set_class_hierarchy_to_array(ClassClass *cb, ClassClass **cb_table, intfast_t size)
{
    assert(size > 1);
    intfast_t n = 0;
    for (ClassClass *c = cb; c != nullptr; c = c->superclass) {
        if (n >= size)
            return 0;
        cb_table[n++] = c;
    }
    return n;
}

ClassClass *get_immediate_common_super_class(ClassClass *class1, ClassClass *class2)
{
    ClassClass *t1[16], *t2[16];
    intfast_t n1 = set_class_hierarchy_to_array(class1, t1, 16);
    intfast_t n2 = set_class_hierarchy_to_array(class2, t2, 16);
    if (n1 == 0 || n2 == 0)
        return nullptr;
    if (t1[n1 - 1] != t2[n2 - 1])
        return nullptr;
    ClassClass *common = t1[n1 - 1];
    intfast_t steps = (n1 < n2 ? n1 : n2) - 1;
    for (intfast_t k = 1; k <= steps; k++) {
        if (t1[n1 - 1 - k] != t2[n2 - 1 - k])
            break;
        common = t1[n1 - 1 - k];
    }
    return common;
}

ClassClass *get_primitive_class_under_java_lang_from_name(const char *cb_name)
{
    static const char prefix[] = "java/lang/";
    if (cb_name == nullptr || strncmp(cb_name, prefix, sizeof prefix - 1) != 0)
        return nullptr;
    const char *n = cb_name + sizeof prefix - 1;
    ClassClass **word = nullptr;
    if (strcmp(n, "Class") == 0)
        word = lumora_classJavaLangClass;
    else if (strcmp(n, "Exception") == 0)
        word = lumora_classJavaLangException;
    else if (strcmp(n, "Object") == 0)
        word = lumora_classJavaLangObject;
    else if (strcmp(n, "RuntimeException") == 0)
        word = lumora_classJavaLangRuntimeException;
    else if (strcmp(n, "String") == 0)
        word = lumora_classJavaLangString;
    else if (strcmp(n, "Throwable") == 0)
        word = lumora_classJavaLangThrowable;
    return word != nullptr ? *word : nullptr;
}

MethodBlock *get_mb_under_java_lang(ClassClass *caller_cb, uint32_t *cp_index, const char *cb_name,
                                    const char *mb_name, const char *mb_sig, ExecEnv *)
{
    uint32_t idx = *cp_index;
    if (idx < 1 || idx >= caller_cb->constantpool_count)
        return nullptr;
    if (cp_type(caller_cb, (int)idx) != CONSTANT_Methodref)
        return nullptr;
    if (cp_resolved(caller_cb, (int)idx))
        return caller_cb->constantpool[idx].mb;
    ClassClass *cb = get_primitive_class_under_java_lang_from_name(cb_name);
    if (cb == nullptr || mb_name == nullptr || mb_sig == nullptr)
        return nullptr;
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if (mb->member.name[0] == mb_name[0] && mb->member.signature[0] == mb_sig[0] &&
            strcmp(mb->member.name, mb_name) == 0 && strcmp(mb->member.signature, mb_sig) == 0) {
            *cp_index = 0;
            return mb;
        }
    }
    return nullptr;
}
