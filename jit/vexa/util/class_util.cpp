// Class utilities shared by the class-flow analyses, the inliner and the specialiser: the table
// of library classes known to be final, the per-compilation map from class names to loaded
// classes, the lookup of a class in a constant pool, and the pre-existence assumptions a
// compilation makes while devirtualizing.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_options.h"
#include "jit_quad.h"

// Sorted by key, then by name bytes. The key of a name s of length n (characters taken as
// signed bytes) is (n << 21) ^ (s[n / 3] << 14) ^ (s[2n / 3] << 7) ^ s[n - 1].
const FINAL_CLASS FINAL_CLASS_DATABASE[N_FINAL_CLASSES] = {
    {0x018bd7ccu, 12, "java/net/URL"},
    {0x01cbd7e5u, 14, "java/lang/Byte"},
    {0x01cbd7e7u, 14, "java/lang/Long"},
    {0x01fb21f3u, 15, "java/lang/Class"},
    {0x01fb2374u, 15, "java/lang/Float"},
    {0x021b2265u, 16, "java/lang/Double"},
    {0x021b29e7u, 16, "java/lang/String"},
    {0x021b29edu, 16, "java/lang/System"},
    {0x021d6665u, 16, "java/util/Locale"},
    {0x023b3772u, 17, "java/lang/Integer"},
    {0x023b37eeu, 17, "java/lang/Boolean"},
    {0x025876f2u, 18, "java/lang/Compiler"},
    {0x027870f2u, 19, "java/lang/Character"},
    {0x027973f4u, 19, "java/text/DigitList"},
    {0x028bf769u, 20, "pellam/awt/font/Bidi"},
    {0x028bf7e5u, 20, "pellam/awt/geom/Edge"},
    {0x029874e8u, 20, "java/lang/StrictMath"},
    {0x029960f3u, 20, "java/net/InetAddress"},
    {0x029df2f2u, 20, "java/awt/SystemColor"},
    {0x02b861f4u, 21, "pellam/awt/AppContext"},
    {0x02bdfc69u, 21, "javax/swing/text/Bidi"},
    {0x02cbf96eu, 22, "java/io/FilePermission"},
    {0x02cbf9f2u, 22, "java/io/FileDescriptor"},
    {0x02d876b0u, 22, "pellam/awt/geom/Order0"},
    {0x02d876b1u, 22, "pellam/awt/geom/Order1"},
    {0x02d876b2u, 22, "pellam/awt/geom/Order2"},
    {0x02d876b3u, 22, "pellam/awt/geom/Order3"},
    {0x02dbb772u, 22, "java/lang/StringBuffer"},
    {0x02dd2a65u, 22, "java/awt/font/TextLine"},
    {0x02dd396eu, 22, "java/awt/AWTPermission"},
    {0x02dd396eu, 22, "java/net/NetPermission"},
    {0x02de30f9u, 22, "java/text/CollationKey"},
    {0x02fbb4f2u, 23, "java/lang/ref/Finalizer"},
    {0x02fd37e5u, 23, "java/awt/AlphaComposite"},
    {0x030bfc74u, 24, "java/awt/font/TextLayout"},
    {0x0319fa64u, 24, "java/lang/reflect/Method"},
    {0x031de1e4u, 24, "pellam/awt/geom/ChainEnd"},
    {0x032bf2eeu, 25, "java/net/SocketPermission"},
    {0x032bf768u, 25, "java/awt/geom/GeneralPath"},
    {0x032bfc6fu, 25, "java/awt/font/TextHitInfo"},
    {0x033d7973u, 25, "java/security/Permissions"},
    {0x033de1ebu, 25, "pellam/awt/geom/CurveLink"},
    {0x033de9eeu, 25, "pellam/awt/font/ScriptRun"},
    {0x034bfa72u, 26, "java/awt/font/TextMeasurer"},
    {0x0355f768u, 26, "java/io/Win32CanonicalPath"},
    {0x035d2179u, 26, "java/text/CompactByteArray"},
    {0x035df2e2u, 26, "pellam/awt/DebugHelperStub"},
    {0x036bf2eeu, 27, "java/lang/RuntimePermission"},
    {0x0379a0e5u, 27, "java/awt/font/TextAttribute"},
    {0x037cb2eeu, 27, "java/security/AllPermission"},
    {0x038be86eu, 28, "java/util/PropertyPermission"},
    {0x039a70f4u, 28, "java/awt/image/DataBufferInt"},
    {0x03abf7f2u, 29, "java/lang/reflect/Constructor"},
    {0x03b0f96eu, 29, "java/awt/ComponentOrientation"},
    {0x03b1b4f3u, 29, "java/awt/Font$FontLineMetrics"},
    {0x03ba6165u, 29, "java/awt/image/DataBufferByte"},
    {0x03bcb9e8u, 29, "java/security/PermissionsHash"},
    {0x03bd3765u, 29, "pellam/awt/MostRecentKeyValue"},
    {0x03bd97e1u, 29, "pellam/java2d/loops/ImageData"},
    {0x03bd97f3u, 29, "pellam/java2d/loops/XBGRLoops"},
    {0x03d136f3u, 30, "java/text/DecimalFormatSymbols"},
    {0x03d9f4f3u, 30, "javax/swing/text/Position$Bias"},
    {0x03db7af4u, 30, "java/awt/image/DataBufferShort"},
    {0x03dbb0e5u, 30, "java/io/Win32CanonicalPathNode"},
    {0x03f863f3u, 31, "pellam/java2d/loops/Gray8Blters"},
    {0x03fb7af4u, 31, "java/awt/image/DataBufferUShort"},
    {0x03fb9279u, 31, "java/net/InetAddress$CacheEntry"},
    {0x03fbf2f2u, 31, "java/awt/font/LineBreakMeasurer"},
    {0x03fd74edu, 31, "pellam/security/provider/Pellam"},
    {0x040bf4f4u, 32, "pellam/awt/font/GraphicComponent"},
    {0x040bfa72u, 32, "pellam/awt/im/InputMethodLocator"},
    {0x041867e5u, 32, "pellam/java2d/loops/XORComposite"},
    {0x04187973u, 32, "pellam/java2d/loops/Gray16Blters"},
    {0x0419fa72u, 32, "javax/swing/JComponent$IntVector"},
    {0x041a7ceeu, 32, "java/security/SecurityPermission"},
    {0x041b376eu, 32, "java/io/FilePermissionCollection"},
    {0x041bf965u, 32, "java/awt/font/TransformAttribute"},
    {0x0439b9f3u, 33, "pellam/awt/font/FontDesignMetrics"},
    {0x043d3a72u, 33, "java/text/StringCharacterIterator"},
    {0x044cb1f2u, 34, "pellam/java2d/loops/LockableRaster"},
    {0x045bf6f2u, 34, "java/text/CollationElementIterator"},
    {0x045d32eeu, 34, "java/security/UnresolvedPermission"},
    {0x045d3774u, 34, "java/security/AccessControlContext"},
    {0x046be9e5u, 35, "javax/swing/text/html/CSS$Attribute"},
    {0x046cb2f2u, 35, "pellam/java2d/loops/GeneralRenderer"},
    {0x046cba74u, 35, "pellam/java2d/loops/CustomComponent"},
    {0x04731272u, 35, "java/net/URLClassLoader$ClassFinder"},
    {0x0478f7eeu, 35, "java/net/SocketPermissionCollection"},
    {0x047bb465u, 35, "java/awt/font/ImageGraphicAttribute"},
    {0x047bb465u, 35, "java/awt/font/ShapeGraphicAttribute"},
    {0x047d3b74u, 35, "com/pellam/tools/javac/v8/util/List"},
    {0x0492b1eeu, 36, "javax/swing/JComponent$ActionStandin"},
    {0x04993a67u, 36, "pellam/java2d/loops/ShortCompositing"},
    {0x04993af4u, 36, "pellam/java2d/loops/DefaultComponent"},
    {0x049d32e1u, 36, "javax/swing/text/GapContent$MarkData"},
    {0x04b932f2u, 37, "pellam/java2d/loops/ThreeByteRenderer"},
    {0x04bbf2f4u, 37, "pellam/awt/MostRecentThreadAppContext"},
    {0x04bc32f2u, 37, "java/awt/Component$NativeInLightFixer"},
    {0x04be74eeu, 37, "java/security/AllPermissionCollection"},
    {0x04d932e7u, 38, "pellam/java2d/loops/IndexedCompositing"},
    {0x04dbf4eeu, 38, "java/util/PropertyPermissionCollection"},
    {0x04dd3c73u, 38, "java/awt/font/TextLine$TextLineMetrics"},
    {0x04ddb2edu, 38, "com/varden/jvm/io/LocalizedInputStream"},
    {0x04ebf1f2u, 39, "pellam/java2d/loops/IntDiscreteRenderer"},
    {0x04ebf2f3u, 39, "pellam/java2d/loops/GIFAcceleratorLoops"},
    {0x04ebf4eeu, 39, "java/security/BasicPermissionCollection"},
    {0x04fa286bu, 39, "java/awt/GraphicsCallback$PaintCallback"},
    {0x04fba1f2u, 39, "pellam/awt/windows/WGlobalCursorManager"},
    {0x04fc9270u, 39, "java/text/AttributedString$AttributeMap"},
    {0x050bf9f2u, 40, "pellam/java2d/loops/ByteDiscreteRenderer"},
    {0x052bf0f3u, 41, "pellam/java2d/loops/IndexGrayAccelerators"},
    {0x052bf9f2u, 41, "pellam/java2d/loops/ShortDiscreteRenderer"},
    {0x053bf6e1u, 41, "java/text/resources/DateFormatZoneData_ja"},
    {0x053bf6eeu, 41, "java/text/resources/DateFormatZoneData_en"},
    {0x053bf9f9u, 41, "java/util/ResourceBundle$ResourceCacheKey"},
    {0x053dbb65u, 41, "javax/swing/event/DocumentEvent$EventType"},
    {0x055af5e5u, 42, "java/text/BreakIterator$BreakIteratorCache"},
    {0x055d2674u, 42, "pellam/awt/font/ExtendedTextLabelComponent"},
    {0x055e29eeu, 42, "javax/swing/text/GapContent$StickyPosition"},
    {0x057d30e5u, 43, "pellam/awt/font/Underline$StandardUnderline"},
    {0x059579eeu, 44, "java/security/UnresolvedPermissionCollection"},
    {0x05987872u, 44, "java/io/Win32CanonicalPathComponentRetriever"},
    {0x05997a74u, 44, "javax/swing/event/SwingPropertyChangeSupport"},
    {0x05bc3972u, 45, "pellam/applet/AppletViewer$UserActionListener"},
    {0x063cd272u, 49, "java/text/RuleBasedBreakIterator$SafeCharIterator"},
    {0x067cb973u, 51, "pellam/awt/font/GraphicComponent$GraphicLineMetrics"},
    {0x067cf2f2u, 51, "pellam/awt/windows/WDragSourceContextPeerDispatcher"},
    {0x067d3a72u, 51, "java/text/AttributedString$AttributedStringIterator"},
};

namespace {

constexpr size_t SHORTEST_FINAL = 12;
constexpr size_t LONGEST_FINAL = 51;
constexpr uint32_t SIG2CLASS_BUCKETS = 101;
constexpr uint32_t FIRST_PREEXISTENCE_ROOM = 6;

int compare_entry(const FINAL_CLASS &e, uint32_t key, const char *sig, size_t length)
{
    if (e.key != key)
        return e.key > key ? 1 : -1;
    return memcmp(e.sig, sig, length);
}

bool is_name(const char *name, const char *sig, size_t len)
{
    return strncmp(name, sig, len) == 0 && name[len] == '\0';
}

SIG2CLASS **sig2class_map(MinfoT *minfo)
{
    return minfo != nullptr ? static_cast<SIG2CLASS **>(minfo->sig2class_hash) : nullptr;
}

// Scratch of FindClassFromSignature, used only under the class-table monitor.
size_t jit_nbinclasses;
ClassClass **jit_binclasses;
ClassClass **jit_binclasses_ptr;

int count_nbinclass(ExecEnv *, ClassClass *, HObject *, ClassClass *)
{
    jit_nbinclasses++;
    return 0;
}

int set_binclass(ExecEnv *, ClassClass *cb, HObject *, ClassClass *)
{
    if (static_cast<size_t>(jit_binclasses_ptr - jit_binclasses) < jit_nbinclasses)
        *jit_binclasses_ptr++ = cb;
    return 0;
}

} // namespace

uint32_t final_class_key(const char *sig, size_t length)
{
    auto at = [sig](size_t i) { return static_cast<int32_t>(static_cast<int8_t>(sig[i])); };
    uint32_t n = static_cast<uint32_t>(length);
    return (n << 21) ^ static_cast<uint32_t>(at(length / 3) << 14) ^ static_cast<uint32_t>(at(2 * length / 3) << 7) ^
           static_cast<uint32_t>(at(length - 1));
}

bool_t Is_Final_Class(const char *sig, size_t length)
{
    if (length == 16 && sig[15] == 'g' && memcmp(sig, "java/lang/String", 16) == 0)
        return TRUE;
    if (length < SHORTEST_FINAL || length > LONGEST_FINAL)
        return FALSE;
    uint32_t key = final_class_key(sig, length);
    int lo = 0;
    int hi = N_FINAL_CLASSES - 1;
    int mid = static_cast<int>((length - SHORTEST_FINAL) * (N_FINAL_CLASSES - 1) / (LONGEST_FINAL - SHORTEST_FINAL));
    while (lo <= hi) {
        if (compare_entry(FINAL_CLASS_DATABASE[mid], key, sig, length) > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
        mid = (lo + hi) / 2;
    }
    if (hi < 0)
        return FALSE;
    const FINAL_CLASS &e = FINAL_CLASS_DATABASE[hi];
    return e.key == key && e.sig_len == length && memcmp(e.sig, sig, length) == 0;
}

bool_t Is_Final_Object(const char *sig, size_t length)
{
    if (length == 0 || sig[0] != '[')
        return Is_Final_Class(sig, length);
    size_t i = 0;
    while (i < length && sig[i] == '[')
        i++;
    if (i >= length)
        return FALSE;
    switch (sig[i]) {
    case 'B': case 'C': case 'D': case 'F': case 'I': case 'J': case 'S': case 'Z':
        return TRUE;
    case 'L':
        if (length < i + 2 || sig[length - 1] != ';')
            return FALSE;
        return Is_Final_Class(sig + i + 1, length - i - 2);
    default:
        return FALSE;
    }
}

int Verify_FINAL_CLASS_DATABASE(MinfoT *minfo)
{
    int faults = 0;
    ClassClass *from = minfo != nullptr && minfo->mb != nullptr ? minfo->mb->member.clazz : nullptr;
    for (int i = N_FINAL_CLASSES - 1; i >= 0; i--) {
        const FINAL_CLASS &e = FINAL_CLASS_DATABASE[i];
        if (strlen(e.sig) != e.sig_len) {
            fprintf(stderr, "Verify_FINAL_CLASS_DATABASE error %d(%s) length %u\n", i, e.sig, e.sig_len);
            faults++;
        }
        ClassClass *cb = from != nullptr ? FindClassFromSignature(minfo, e.sig, e.sig_len, from) : nullptr;
        if (cb != nullptr && !cbIsFinal(cb)) {
            fprintf(stderr,
                    "!!! FINAL_CLASS_DATABASE is incorrect!\n!!! Please remove the following class\n!!! from "
                    "FINAL_CLASS_DATABASE(jit_classutil)\n!!! on this Brevan version!\n\nincorrect class : \"%s\" is "
                    "not a final class.\n",
                    e.sig);
            faults++;
        }
        uint32_t key = final_class_key(e.sig, e.sig_len);
        if (key != e.key) {
            fprintf(stderr, "Incorrect key : 0x%08x -> 0x%08x (%s)\n", e.key, key, e.sig);
            faults++;
        }
        if (i == 0)
            continue;
        const FINAL_CLASS &p = FINAL_CLASS_DATABASE[i - 1];
        if (e.key < p.key) {
            fprintf(stderr, "Verify_FINAL_CLASS_DATABASE error key %08x < %08x\n", e.key, p.key);
            faults++;
        } else if (e.key == p.key && strcmp(e.sig, p.sig) < 0) {
            fprintf(stderr, "Verify_FINAL_CLASS_DATABASE error %d(%s) < %d(%s)\n", i, e.sig, i - 1, p.sig);
            faults++;
        }
    }
    return faults;
}

ClassClass *SearchClass(MinfoT *minfo, const char *sig, size_t sig_len)
{
    if (sig_len == 16) {
        if (sig[10] == 'S' && sig[15] == 'g' && memcmp(sig, "java/lang/String", 16) == 0)
            return lumora_classJavaLangString != nullptr ? *lumora_classJavaLangString : nullptr;
        if (sig[10] == 'O' && memcmp(sig, "java/lang/Object", 16) == 0)
            return lumora_classJavaLangObject != nullptr ? *lumora_classJavaLangObject : nullptr;
    }
    SIG2CLASS **map = sig2class_map(minfo);
    if (map == nullptr || sig_len == 0)
        return nullptr;
    uint32_t key = final_class_key(sig, sig_len);
    for (SIG2CLASS *e = map[key % SIG2CLASS_BUCKETS]; e != nullptr; e = e->next) {
        if (e->key == key && e->sig_len == sig_len && memcmp(e->sig, sig, sig_len) == 0)
            return e->clazz;
    }
    return nullptr;
}

void RegisterSig2ClassWOCheck(MinfoT *minfo, ClassClass *clazz)
{
    if (minfo == nullptr || clazz->name == nullptr || clazz->name[0] == '\0')
        return;
    SIG2CLASS **map = sig2class_map(minfo);
    if (map == nullptr) {
        map = static_cast<SIG2CLASS **>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(SIG2CLASS *) * SIG2CLASS_BUCKETS));
        if (map == nullptr)
            return;
        memset(map, 0, sizeof(SIG2CLASS *) * SIG2CLASS_BUCKETS);
        minfo->sig2class_hash = map;
    }
    auto *e = static_cast<SIG2CLASS *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(SIG2CLASS)));
    if (e == nullptr)
        return;
    size_t len = strlen(clazz->name);
    e->key = final_class_key(clazz->name, len);
    e->sig_len = static_cast<uint32_t>(len);
    e->sig = clazz->name;
    e->clazz = clazz;
    e->next = map[e->key % SIG2CLASS_BUCKETS];
    map[e->key % SIG2CLASS_BUCKETS] = e;
}

void RegisterSig2Class(MinfoT *minfo, ClassClass *clazz)
{
    if (clazz->name == nullptr)
        return;
    if (SearchClass(minfo, clazz->name, strlen(clazz->name)) == nullptr)
        RegisterSig2ClassWOCheck(minfo, clazz);
}

// The class list lives on the heap rather than the stack: there may be many classes.
ClassClass *FindClassFromSignature(MinfoT *minfo, const char *signature, size_t sig_len, ClassClass *from)
{
    HObject *loader = cbLoader(from);
    ClassClass *found = SearchClass(minfo, signature, sig_len);
    if (found != nullptr)
        return found;
    ExecEnv *ee = lumora_EE();
    sys_mon_t *bin = lumora_binclass_lock != nullptr ? *lumora_binclass_lock : nullptr;
    if (bin != nullptr)
        lumora_sysMonitorEnter(ee->sys_thr, bin);
    jit_nbinclasses = 0;
    lumora_EnumerateOverLoaderCache(ee, count_nbinclass, nullptr);
    jit_binclasses = static_cast<ClassClass **>(lumora_malloc(sizeof(ClassClass *) * (jit_nbinclasses + 1)));
    if (jit_binclasses != nullptr) {
        jit_binclasses_ptr = jit_binclasses;
        lumora_EnumerateOverLoaderCache(ee, set_binclass, nullptr);
        for (ClassClass **p = jit_binclasses; p < jit_binclasses_ptr; p++) {
            ClassClass *cb = *p;
            if (cbLoader(cb) == loader && cb->name != nullptr && is_name(cb->name, signature, sig_len)) {
                found = cb;
                break;
            }
        }
        lumora_free(jit_binclasses);
        jit_binclasses = jit_binclasses_ptr = nullptr;
    }
    if (bin != nullptr)
        lumora_sysMonitorExit(ee->sys_thr, bin);
    if (found != nullptr)
        RegisterSig2ClassWOCheck(minfo, found);
    return found;
}

int SearchCPindex(ClassClass *class_cp, ClassClass *tgt)
{
    cp_item_type *cp = class_cp->constantpool;
    const uint8_t *types = CONSTANT_POOL_TYPE_TABLE(cp);
    for (int i = 1; i < class_cp->constantpool_count; i++) {
        uint8_t t = types[i];
        uint8_t kind = t & static_cast<uint8_t>(~CONSTANT_POOL_ENTRY_RESOLVED);
        if (kind == CONSTANT_Long || kind == CONSTANT_Double) {
            i++;
            continue;
        }
        if (kind == CONSTANT_Class && (t & CONSTANT_POOL_ENTRY_RESOLVED) && cp[i].clazz == tgt)
            return i;
    }
    return -1;
}

void regist_preexistence_method(MinfoT *minfo, MethodBlock *mb, ClassClass *receiver_cb)
{
    // An assumption that cannot be recorded must not be dropped (the code would never be
    // invalidated when a class breaks it): memory that cannot be had leaves the compilation
    // through the pool's non-local exit.
    preexistT *p = minfo->preexistence_p;
    if (p == nullptr) {
        p = static_cast<preexistT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(preexistT)));
        CHAsetT *a = static_cast<CHAsetT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(CHAsetT) * FIRST_PREEXISTENCE_ROOM));
        p->max_preexistence_info = FIRST_PREEXISTENCE_ROOM;
        p->n_preexistence_info = 0;
        p->chaset_info = a;
        minfo->preexistence_p = p;
    }
    for (uint32_t i = 0; i < p->n_preexistence_info; i++) {
        if (p->chaset_info[i].mb == mb && p->chaset_info[i].receiver_cb == receiver_cb)
            return;
    }
    if (p->n_preexistence_info >= p->max_preexistence_info) {
        uint32_t grown = p->max_preexistence_info * 3 / 2;
        auto *a = static_cast<CHAsetT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(CHAsetT) * grown));
        memcpy(a, p->chaset_info, sizeof(CHAsetT) * p->n_preexistence_info);
        p->chaset_info = a;
        p->max_preexistence_info = grown;
    }
    p->chaset_info[p->n_preexistence_info++] = CHAsetT{receiver_cb, mb};
}

JIT_Result_type regist_preexistence_cha(MinfoT *minfo)
{
    preexistT *p = minfo->preexistence_p;
    if (p == nullptr)
        return JIT_SUCCESS_RETURN;
    for (uint32_t i = 0; i < p->n_preexistence_info; i++) {
        const CHAsetT &s = p->chaset_info[i];
        assert(s.receiver_cb != nullptr && s.mb != nullptr);
        if (RegistMethodPreexistence(minfo, s.receiver_cb, s.mb, minfo->mb) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
    }
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Field loads of a method specialised on the field's value

namespace {

constexpr uint32_t METHOD_ATTRIB_QUADRUPLE = 0x400000u;   // the IR is in quadruple form
constexpr uint32_t DFA_COPYPROPA_AGAIN = 0x800u;           // a later copy-propagation round
constexpr uint16_t TAG_OPC2_IMMEDIATE = 0x100u;           // the value is in the quadruple's imm

bool condition_applies(const specinfoT *p, FieldBlock *fb, int argnum)
{
    if (p->_location_type == LOC_staticfield && p->_location_data._static_field == fb) {
        assert(argnum == 0 && "a static field has no base parameter");
        return true;
    }
    if (p->_location_type != LOC_instancefield)
        return false;
    const LOCinstanceT *f = p->_location_data._instance_field;
    return f != nullptr && f->_field == fb && f->_base._param_index == argnum;
}

// The type index of a field signature (1 int-like, 2 reference, 3 long, 4 double, 5 float), 0
// for anything else.
int type_index(const char *sig)
{
    switch (sig != nullptr ? sig[0] : 0) {
    case 'C': case 'B': case 'S': case 'Z': case 'I': return OPC_TYPE_I;
    case 'L': case '[': return OPC_TYPE_A;
    case 'J': return OPC_TYPE_L;
    case 'D': return OPC_TYPE_D;
    case 'F': return OPC_TYPE_F;
    default: return 0;
    }
}

// The field load becomes a move of the first source operand, whose tag (low byte) and data the
// caller has set; the value's word goes to imm when `imm` is given.
void become_move(CattrT ca, int t, bool has_imm, uint32_t imm)
{
    Quadruple &q = ca->q.quadruple;
    ca->attr = (ca->attr & ~(0xFFu | CATTR_UNRESOLVED)) | opc_table_type[t].xmove;
    if (has_imm) {
        q.imm.imm32 = imm;
        q.tag_opc2 |= TAG_OPC2_IMMEDIATE;
    }
    q.source.s.second.unit.tag &= 0xFF00u;
    q.source.s.second.unit.d.data = DU_DATA_NONE;
    q.tag_opc = static_cast<uint16_t>((q.tag_opc & ~0x3u) | 0x1u | 0xF000u);
}

void set_first_source(CattrT ca, unsigned tag_low, uint16_t data)
{
    data_unit &u = ca->q.quadruple.source.s.first;
    u.unit.tag = static_cast<uint16_t>((u.unit.tag & 0xFF00u) | tag_low);
    u.unit.d.data = data;
}

// In bytecode form: the load of a static becomes the constant of its type.
void become_constant(CattrT ca, int t, uint32_t imm)
{
    Quadruple &q = ca->q.quadruple;
    ca->attr = opc_table_type[t].xconst;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.cb = nullptr;
    q.mb = nullptr;
    ca->info_offset = 0;
    q.source.s.second.ref_chain.list = reinterpret_cast<variable_reference_list *>(~uintptr_t{0});
    q.imm.imm32 = imm;
    q.tag_opc2 |= TAG_OPC2_IMMEDIATE;
}

uint32_t address_word(const void *p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// A value condition of a float, double or long field: its value in the constant-pool part of the
// method's constant table, or null.
uint32_t *constant_item(MinfoT *minfo, const specinfoT *p, int t)
{
    switch (t) {
    case OPC_TYPE_F: return SearchConstTable(minfo, &minfo->const_table.cp, 4, reinterpret_cast<const uint32_t *>(&p->_spec_data._f));
    case OPC_TYPE_D: return SearchConstTable(minfo, &minfo->const_table.cp, 6, reinterpret_cast<const uint32_t *>(&p->_spec_data._d));
    case OPC_TYPE_L: return SearchConstTable(minfo, &minfo->const_table.cp, 5, reinterpret_cast<const uint32_t *>(&p->_spec_data._j));
    default: return nullptr;
    }
}

} // namespace

void process_specialized_info_classvar(MinfoT *minfo, CattrT *cattr, int argnum, int tag)
{
    CRinfoT *cr = minfo->_crinfo;
    if (cr == nullptr || queryOption("NSPECIALIZED_OPT"))
        return;
    CattrT ca = *cattr;
    FieldBlock *fb = ca->u2.fb;
    bool is_quadruple = (minfo->method_attrib & METHOD_ATTRIB_QUADRUPLE) != 0;
    for (specinfoT *p = cr->_spec_info; p != nullptr; p = p->_next) {
        if ((p->_spec_attr & SPEC_ATTR_UNUSED) || !condition_applies(p, fb, argnum))
            continue;
        int t = type_index(fb->signature);
        if (t == 0)
            continue;
        unsigned qtype = opc_table_type[t].xqtype;   // the type in its tag position
        if (minfo->dfa_attr != nullptr)
            minfo->dfa_attr->dfa_attr |= DFA_COPYPROPA_AGAIN;
        if (p->_spec_type & (SPEC_zero | SPEC_null)) {
            if (is_quadruple) {
                set_first_source(ca, (qtype | MC_POS_LITERAL) & 0xFFu, 0);
                become_move(ca, t, false, 0);
            } else if (tag == 2) {
                become_constant(ca, t, 0);
            }
            continue;
        }
        if (!(p->_spec_type & SPEC_value))
            continue;
        if (t == OPC_TYPE_I) {
            int32_t i = p->_spec_data._i;
            if (is_quadruple) {
                if (i >= 0 && i <= 0xFFFF) {
                    set_first_source(ca, (qtype | MC_POS_LITERAL) & 0xFFu, static_cast<uint16_t>(i));
                    become_move(ca, t, false, 0);
                } else if (i < 0 && i >= -0xFFFF) {
                    set_first_source(ca, (qtype | MC_NEG_LITERAL) & 0xFFu, static_cast<uint16_t>(-i));
                    become_move(ca, t, false, 0);
                } else {
                    set_first_source(ca, (qtype | MC_IdxLITERAL) & 0xFFu, DU_DATA_NONE);
                    become_move(ca, t, true, static_cast<uint32_t>(i));
                }
            } else if (tag == 2) {
                become_constant(ca, t, static_cast<uint32_t>(i));
            }
            continue;
        }
        if (t == OPC_TYPE_A)
            continue;   // a reference value is not rewritten
        uint32_t *item = constant_item(minfo, p, t);
        if (item == nullptr)
            continue;
        if (is_quadruple) {
            static const unsigned tag_of[] = {0, 0, 0, 0x35, 0x45, 0x55};
            set_first_source(ca, tag_of[t], DU_DATA_NONE);
            become_move(ca, t, true, address_word(item));
        } else if (tag == 2) {
            become_constant(ca, t, address_word(item));
        }
    }
}
