// Targets of dispatched calls: the single method a virtual or interface call binds to under the
// class hierarchy or the recorded calling contexts, and whether its guard must compare the
// receiver's method-table slot (half devirtualization) instead of relying on a patchable
// class-hierarchy assumption. Also the library methods that are overridden or implemented so
// often that no class-hierarchy guard is worth it.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_compile.h"

namespace {

// A method of the tables: its name and signature (NULL: any signature).
struct idvm_mb_info {
    const char *name;
    const char *signature;
};

struct overridden_class {
    const char *class_name;
    const idvm_mb_info *methods;
    size_t n;
};

constexpr idvm_mb_info mi_data_Applet[] = {{"init", "()V"}, {"start", "()V"}, {"stop", "()V"}};
constexpr idvm_mb_info mi_data_AWTEventMulticaster[] = {
    {"remove", "(Ljava/util/EventListener;)Ljava/util/EventListener;"}};
constexpr idvm_mb_info mi_data_Color[] = {
    {"getRGB", "()I"}, {"brighter", "()Ljava/awt/Color;"}, {"darker", "()Ljava/awt/Color;"}};
constexpr idvm_mb_info mi_data_Dialog[] = {{"show", "()V"}};
constexpr idvm_mb_info mi_data_Frame[] = {{"remove", "(Ljava/awt/MenuComponent;)V"},
                                          {"setMenuBar", "(Ljava/awt/MenuBar;)V"},
                                          {"setTitle", "(Ljava/lang/String;)V"}};
constexpr idvm_mb_info mi_data_ImageFilter[] = {
    {"getFilterInstance", "(Ljava/awt/image/ImageConsumer;)Ljava/awt/image/ImageFilter;"}};
constexpr idvm_mb_info mi_data_Menu[] = {{"addNotify", "()V"}};
constexpr idvm_mb_info mi_data_TextComponent[] = {{"eventEnabled", "(Ljava/awt/AWTEvent;)Z"}};
constexpr idvm_mb_info mi_data_Window[] = {
    {"processWindowEvent", "(Ljava/awt/event/WindowEvent;)V"}, {"show", "()V"}, {"toFront", "()V"}};
constexpr idvm_mb_info mi_data_DataOutputStream[] = {{"flush", "()V"}};
constexpr idvm_mb_info mi_data_File[] = {{"canRead", "()Z"},
                                         {"exists", "()Z"},
                                         {"isDirectory", "()Z"},
                                         {"getAbsolutePath", "()Ljava/lang/String;"},
                                         {"getParent", "()Ljava/lang/String;"},
                                         {"getPath", "()Ljava/lang/String;"},
                                         {"getName", "()Ljava/lang/String;"},
                                         {"length", "()J"},
                                         {"list", "()[Ljava/lang/String;"},
                                         {"mkdir", "()Z"}};
constexpr idvm_mb_info mi_data_ObjectInputStream[] = {
    {"resolveClass", "(Ljava/io/ObjectStreamClass;)Ljava/lang/Class;"}};
constexpr idvm_mb_info mi_data_PrintStream[] = {{"println", "()V"}, {"println", "(Ljava/lang/String;)V"}};
constexpr idvm_mb_info mi_data_Thread[] = {{"interrupt", "()V"}};
constexpr idvm_mb_info mi_data_Throwable[] = {{"getMessage", "()Ljava/lang/String;"},
                                              {"printStackTrace", "()V"},
                                              {"printStackTrace", "(Ljava/io/PrintStream;)V"},
                                              {"toString", "()Ljava/lang/String;"}};
constexpr idvm_mb_info mi_data_Socket[] = {{"close", "()V"},
                                           {"getInetAddress", "()Ljava/net/InetAddress;"},
                                           {"getInputStream", "()Ljava/io/InputStream;"},
                                           {"getOutputStream", "()Ljava/io/OutputStream;"},
                                           {"setTcpNoDelay", "(Z)V"}};
constexpr idvm_mb_info mi_data_Data[] = {{"toString", "()Ljava/lang/String;"}};
constexpr idvm_mb_info mi_data_Hashtable[] = {{"get", "(Ljava/lang/Object;)Ljava/lang/Object;"},
                                              {"keys", "()Ljava/util/Enumeration;"},
                                              {"remove", "(Ljava/lang/Object;)Ljava/lang/Object;"},
                                              {"put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;"}};
constexpr idvm_mb_info mi_data_Properties[] = {{"load", "(Ljava/io/InputStream;)V"}};
constexpr idvm_mb_info mi_data_Vector[] = {{"clone", "()Ljava/lang/Object;"}};
constexpr idvm_mb_info mi_data_WWindowPeer[] = {{"setResizable", "(Z)V"}};
constexpr idvm_mb_info mi_data_Environment[] = {
    {"resolveName", "(Lpellam/tools/java/Identifier;)Lpellam/tools/java/Identifier;"}};
constexpr idvm_mb_info mi_data_Type[] = {{"getArgumentTypes", "()[Lpellam/tools/java/Type;"},
                                         {"getClassName", "()Lpellam/tools/java/Identifier;"},
                                         {"getElementType", "()Lpellam/tools/java/Type;"},
                                         {"getReturnType", "()Lpellam/tools/java/Type;"}};
constexpr idvm_mb_info mi_data_Expression[] = {{"precedence", "()I"},
                                               {"order", "()Lpellam/tools/tree/Expression;"}};

#define MI_TABLE(cls, t) {cls, t, sizeof(t) / sizeof(t[0])}
constexpr overridden_class overridden_classes[] = {
    MI_TABLE("java/applet/Applet", mi_data_Applet),
    MI_TABLE("java/awt/AWTEventMulticaster", mi_data_AWTEventMulticaster),
    MI_TABLE("java/awt/Color", mi_data_Color),
    MI_TABLE("java/awt/Dialog", mi_data_Dialog),
    MI_TABLE("java/awt/Frame", mi_data_Frame),
    MI_TABLE("java/awt/image/ImageFilter", mi_data_ImageFilter),
    MI_TABLE("java/awt/Menu", mi_data_Menu),
    MI_TABLE("java/awt/TextComponent", mi_data_TextComponent),
    MI_TABLE("java/awt/Window", mi_data_Window),
    MI_TABLE("java/io/DataOutputStream", mi_data_DataOutputStream),
    MI_TABLE("java/io/File", mi_data_File),
    MI_TABLE("java/io/ObjectInputStream", mi_data_ObjectInputStream),
    MI_TABLE("java/io/PrintStream", mi_data_PrintStream),
    MI_TABLE("java/lang/Thread", mi_data_Thread),
    MI_TABLE("java/lang/Throwable", mi_data_Throwable),
    MI_TABLE("java/net/Socket", mi_data_Socket),
    MI_TABLE("java/util/Data", mi_data_Data),
    MI_TABLE("java/util/Hashtable", mi_data_Hashtable),
    MI_TABLE("java/util/Properties", mi_data_Properties),
    MI_TABLE("java/util/Vector", mi_data_Vector),
    MI_TABLE("pellam/awt/windows/WWindowPeer", mi_data_WWindowPeer),
    MI_TABLE("pellam/tools/java/Environment", mi_data_Environment),
    MI_TABLE("pellam/tools/java/Type", mi_data_Type),
    MI_TABLE("pellam/tools/tree/Expression", mi_data_Expression),
};
#undef MI_TABLE

constexpr const char *multiply_implemented_interfaces[] = {"pellamw/html/Tag", "java/util/Enumeration",
                                                           "java/awt/LayoutManager2", "java/awt/Shape"};

// Overriding methods a context-guided walk looks at, at most.
constexpr int MAX_OVERRIDING_WALK = 10;

bool_t unlimited_bindable(void)
{
    return getenv("UNLIMITED_BINDABLE") != nullptr;
}

bool_t same_name_and_signature(const MethodBlock *a, const MethodBlock *b)
{
    const char *na = a->member.name, *nb = b->member.name;
    const char *sa = a->member.signature, *sb = b->member.signature;
    if (na[0] != nb[0] || (na[0] != '\0' && na[1] != nb[1]))
        return FALSE;
    return strcmp(na, nb) == 0 && strcmp(sa, sb) == 0;
}

bool_t half_required(CRinfoT *crinfo)
{
    return copt("NCHA") || cr_option(crinfo, "NMI_CHAPATCH");
}

// The receiver class a site knows: slot 2, through the interlocking-guard record when it has one.
ClassClass *site_base_class(const MIilistT *mp)
{
    if (mp == nullptr || !(Is_virtual_milist(mp) || Is_interface_milist(mp)))
        return nullptr;
    if (Is_interlocking_guard_milist(mp))
        return static_cast<ILGinfoT *>(mp->_m[2]._ilg_info)->_base_class;
    return mp->_m[2]._base_class;
}

// Along the chain of overriding methods, the one the current context records at this offset;
// NULL when none or more than one is recorded.
MethodBlock *get_target_mb_on_mccinfo(CHTravIntf *walk, int32_t pc, CRinfoT *crinfo, MIilistT *mp)
{
    MCCinfoT *hit = nullptr;
    for (CHTravIntf *n = walk; n != nullptr; n = n->child) {
        assert(n->sibling == nullptr && "a chain without siblings");
        MCCinfoT *e = search_mb_from_mccinfo(crinfo->_current_mccinfo, n->mb, pc);
        if (e == nullptr)
            continue;
        if (hit != nullptr)
            return nullptr;
        hit = e;
    }
    if (hit == nullptr)
        return nullptr;
    if (mp != nullptr)
        mp->_mcc_info = hit;
    return hit->_mcs_info._mb;
}

} // namespace

bool_t is_the_method_included_in_the_list(const void *table, size_t n, MethodBlock *mb)
{
    const idvm_mb_info *t = static_cast<const idvm_mb_info *>(table);
    for (size_t i = 0; i < n; i++)
        if (strcmp(t[i].name, mb->member.name) == 0 &&
            (t[i].signature == nullptr || strcmp(t[i].signature, mb->member.signature) == 0))
            return TRUE;
    return FALSE;
}

bool_t is_mostly_ovverriden_method(MethodBlock *mb)
{
    if (unlimited_bindable())
        return FALSE;
    const char *cname = mb->member.clazz->name;
    for (const overridden_class &c : overridden_classes) {
        // The first characters tell most classes apart before the whole name is compared.
        if (c.class_name[0] != cname[0] || c.class_name[5] != cname[5] || strcmp(c.class_name, cname) != 0)
            continue;
        if (!is_the_method_included_in_the_list(c.methods, c.n, mb))
            return FALSE;
        mb->xe.jit_data.CompiledCodeFlags |= CCF_COMMONLY_OVERRIDDEN;
        return TRUE;
    }
    return FALSE;
}

bool_t is_mostory_multiple_implemented_interface_class_method(MethodBlock *mb)
{
    if (unlimited_bindable())
        return FALSE;
    for (const char *name : multiply_implemented_interfaces)
        if (strcmp(name, mb->member.clazz->name) == 0)
            return TRUE;
    return FALSE;
}

MCCinfoT *search_mb_from_mccinfo(MCCinfoT *list, MethodBlock *mb, int32_t pc)
{
    for (MCCinfoT *e = list; e != nullptr; e = e->_next_call_site)
        if (e->_mcs_info._mb == mb && (e->_mcs_info._offset == pc || e->_mcs_info._offset < 0))
            return e;
    return nullptr;
}

bool_t check_mcc_info(MethodBlock *mb, int32_t pc, CRinfoT *crinfo, MIilistT *mp)
{
    MCCinfoT *e = search_mb_from_mccinfo(crinfo->_current_mccinfo, mb, pc);
    if (e == nullptr)
        return FALSE;
    if (mp != nullptr)
        mp->_mcc_info = e;
    return TRUE;
}

bool_t exist_mcc_by_pc_and_signature(MethodBlock *mb, int32_t pc, CRinfoT *crinfo)
{
    for (MCCinfoT *e = crinfo->_current_mccinfo; e != nullptr; e = e->_next_call_site) {
        if (e->_mcs_info._offset >= 0) {
            if (e->_mcs_info._offset == pc)
                return TRUE;
        } else if (e->_mcs_info._mb != nullptr && same_name_and_signature(e->_mcs_info._mb, mb)) {
            return TRUE;
        }
    }
    return FALSE;
}

MethodBlock *get_half_devitrualized_target_method(MethodBlock *mb, int32_t pc, bool_t *half, CRinfoT *crinfo,
                                                  MEM_CTR_ID_T wsid, MIilistT *mp)
{
    ClassClass *recv = site_base_class(mp);
    if (recv == nullptr)
        recv = mb->member.clazz;
    assert(recv != nullptr);
    bool_t use_mcc = !cr_option(crinfo, "NMI_USE_MCCINFO") && crinfo != nullptr && crinfo->_current_mccinfo != nullptr;
    if (IsDirectBind(nullptr, recv, mb) == mb) {
        if (mb->member.access & ACC_ABSTRACT)
            return nullptr;
        if (use_mcc && check_mcc_info(mb, pc, crinfo, mp))
            return mb;
        return *half ? nullptr : mb;
    }
    if (cr_option(crinfo, "NMI_HALFDEVIRTUAL") || crinfo == nullptr || crinfo->_current_mccinfo == nullptr)
        return nullptr;
    CHTravIntf room[MAX_OVERRIDING_WALK];
    bool_t ok = FALSE;
    CHTravIntf *walk = CHTravInit(mb, wsid, MAX_OVERRIDING_WALK, room, 0, &ok);
    if (!ok || walk == nullptr)
        return nullptr;
    assert(walk->mb == mb && "the walk starts at the resolved method");
    MethodBlock *t = !cr_option(crinfo, "NMI_USE_MCCINFO") ? get_target_mb_on_mccinfo(walk, pc, crinfo, mp) : mb;
    *half = TRUE;
    return t;
}

MethodBlock *get_target_method_of_vinvoke(MethodBlock *mb, int32_t pc, bool_t *half, CRinfoT *crinfo,
                                          MEM_CTR_ID_T wsid, MIilistT *mp)
{
    *half = half_required(crinfo) ||
            (micntr_info.mi_mmi_before_compile == 0 && is_mostly_ovverriden_method(mb));
    MethodBlock *t = get_half_devitrualized_target_method(mb, pc, half, crinfo, wsid, mp);
    bool_t own_context = mp != nullptr && mp->_mcc_info != nullptr;
    if (!own_context && t != mb && crinfo != nullptr && mb == crinfo->_mb) {
        assert(t == nullptr || *half);
        t = mb;
        *half = TRUE;
    }
    if (t != nullptr && (t->member.access & (ACC_STATIC | ACC_ABSTRACT)))
        return nullptr;
    return t;
}

MethodBlock *get_implementing_virtual_method(MethodBlock *intf_mb, MethodBlock *caller, bool_t *half,
                                             MIilistT *mp, CRinfoT *crinfo)
{
    (void)caller;
    (void)mp;
    *half = half_required(crinfo) ||
            (micntr_info.mi_mmi_before_compile == 0 && is_mostory_multiple_implemented_interface_class_method(intf_mb));
    assert(cbIsInterface(intf_mb->member.clazz));
    if (copt("NCHA"))
        return nullptr;
    int n = 0;
    MethodBlock *impl = nullptr;
    (void)IsDirectBindIntf(nullptr, intf_mb, nullptr, &n, &impl);
    return n == 1 ? impl : nullptr;
}

// ---------------------------------------------------------------------------------------
// Re-check of one root call site against the calling context in use

namespace {

void set_target(MIilistT *mp, MethodBlock *t)
{
    mp->_m[0]._mb = t;
    mp->_attr = (mp->_attr & ~MIIATTR_TARGET_KIND_MASK) | MIIATTR_TARGET_MB;
}

// Execution and inlining of a site whose target the context decided, as the common checks say.
void settle_by_common_checks(MIilistT *mp, MethodBlock *t, MIainfoT *ai, CRinfoT *crinfo)
{
    MethodBlock *caller = mp->_caller_mct_node->_misinfo->_mb;
    if (check_common_info_and_restriction_using_mb(t, caller, mp, crinfo, ai)) {
        mp->_attr |= MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING;
        mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
    }
}

// A dispatched site with a target: the tiny test, then the common checks; devirtualization only
// when inlining is refused and the hierarchy may be relied on.
void settle_dispatched(MIilistT *mp, MethodBlock *t, bool_t half, MIainfoT *ai, CRinfoT *crinfo)
{
    mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
    set_target(mp, t);
    if (half)
        mp->_attr |= MIIATTR_HALF_DEVIRTUALIZATION;
    else
        mp->_attr &= ~MIIATTR_HALF_DEVIRTUALIZATION;
    check_target_is_tiny_method(mp, t, ai->_method_info);
    if (t->member.access & (ACC_NATIVE | ACC_ABSTRACT)) {
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
        mp->_attr2 |= MIIATTR2_FIN_COMMON_CHECK;
        return;
    }
    MethodBlock *caller = mp->_caller_mct_node->_misinfo->_mb;
    if (check_common_info_and_restriction_using_mb(t, caller, mp, crinfo, ai))
        mp->_attr |= MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING | MIIATTR_UNIQUE_BY_CHA;
    if (!Is_enable_inlining_milist(mp) && !copt("NCHA") && !cr_option(crinfo, "NMI_CHAPATCH") &&
        !cr_option(crinfo, "NMI_DVIRTUAL_ONLY"))
        mp->_attr |= MIIATTR_DO_EXECUTION | MIIATTR_UNIQUE_BY_CHA;
}

} // namespace

void check_target_method_using_mcc_information(MIilistT *mp, MIainfoT *ai, CRinfoT *crinfo)
{
    assert(crinfo != nullptr && crinfo->_current_mccinfo != nullptr && mp->_caller_mct_node != nullptr);
    if (crinfo == nullptr || crinfo->_current_mccinfo == nullptr || mp->_caller_mct_node == nullptr ||
        !Is_mb_milist(mp) || mp->_m[0]._mb == nullptr)
        return;
    bool_t dispatched = Is_virtual_milist(mp) || Is_interface_milist(mp);
    MethodBlock *look = dispatched ? mp->_m[1]._mb : mp->_m[0]._mb;
    int32_t pc = mp->_pos._pc;
    if (look == nullptr || !exist_mcc_by_pc_and_signature(look, pc, crinfo))
        return;
    switch (Get_call_kind_milist(mp)) {
    case MICALL_STATIC:
        if (is_forName(look) || is_getCallerClassLoader_method(look) || Get_math_milist(mp) != 0)
            return;
        if (check_mcc_info(look, pc, crinfo, mp))
            settle_by_common_checks(mp, look, ai, crinfo);
        return;
    case MICALL_NONVIRTUAL:
        if (is_newInstance(look))
            return;
        if (check_mcc_info(look, pc, crinfo, mp))
            settle_by_common_checks(mp, look, ai, crinfo);
        return;
    case MICALL_VIRTUAL: {
        if (cr_option(crinfo, "NMI_DVIRTUAL"))
            return;
        bool_t half = FALSE;
        MethodBlock *t = get_target_method_of_vinvoke(look, pc, &half, crinfo, ai->_wsid, mp);
        if (t == nullptr || mp->_mcc_info == nullptr ||
            (t == mp->_m[0]._mb && Is_do_execution_milist(mp) && Is_enable_inlining_milist(mp)))
            return;
        settle_dispatched(mp, t, half, ai, crinfo);
        return;
    }
    case MICALL_INTERFACE: {
        if (cr_option(crinfo, "NMI_DINTERFACE"))
            return;
        bool_t half = FALSE, half2 = FALSE;
        MethodBlock *impl = get_implementing_virtual_method(look, mp->_caller_mct_node->_misinfo->_mb, &half, mp,
                                                            crinfo);
        MethodBlock *t = impl != nullptr ? get_target_method_of_vinvoke(impl, pc, &half2, crinfo, ai->_wsid, mp)
                                         : nullptr;
        if (t == nullptr || mp->_mcc_info == nullptr ||
            (t == mp->_m[0]._mb && Is_do_execution_milist(mp) && Is_enable_inlining_milist(mp)))
            return;
        mp->_m[3]._mb = impl;
        mp->_attr &= ~(MIIATTR_FINAL_TARGET | MIIATTR_HALF_DEVIRTUALIZATION);
        if ((t->member.access & ACC_FINAL) || cbIsFinal(t->member.clazz))
            mp->_attr |= MIIATTR_FINAL_TARGET;
        settle_dispatched(mp, t, half || half2, ai, crinfo);
        return;
    }
    default:
        return;
    }
}
