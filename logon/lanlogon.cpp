// LAN logon natives of the login module's system class
// com.varden.security.auth.module.OrthexSystem: the user, workstation, domain, domain
// controller, privilege and groups of a LAN logon, from the LAN requester NEMRIK32 (imported
// by ordinal), stored as text into fields of the calling object.
//
// Nothing is kept between calls: each call binds the requester, works in its own buffers and
// releases everything it took before it returns, whichever way it returns.
#include <jni.h>

#include "lan.h"
#include "orx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kLanServerException = "com/varden/security/auth/LANServerException";
constexpr const char* kStringSig = "Ljava/lang/String;";
constexpr const char* kStringArraySig = "[Ljava/lang/String;";

constexpr uint32_t kWorkAreaSize = 4096;     // receives each requester answer in turn
constexpr uint32_t kWkstaQuerySize = 1024;   // size given with the workstation query
constexpr uint32_t kServerNameSize = 18;     // two backslashes, 15 characters, zero
constexpr uint32_t kServerEnumSize = kServerNameSize - 2;
constexpr uint32_t kUserNameSize = 32;       // copy of the logged-on user's name
constexpr uint32_t kErrorTextSize = 256;
constexpr uint32_t kUserRecordNameSize = sizeof(LanUserInfo11T::name);
constexpr uint32_t kGroupEntrySize = sizeof(LanGroupInfo0T);
constexpr uint32_t kMaxGroups = kWorkAreaSize / kGroupEntrySize;

// Offsets read in the requester's records.
constexpr size_t kWkstaComputer = 0, kWkstaUser = 4, kWkstaLogonDomain = 14;
constexpr size_t kUserName = 0, kUserPriv = 34;
static_assert(offsetof(LanWkstaInfo10T, computer) == kWkstaComputer);
static_assert(offsetof(LanWkstaInfo10T, user) == kWkstaUser);
static_assert(offsetof(LanWkstaInfo10T, logon_domain) == kWkstaLogonDomain);
static_assert(offsetof(LanUserInfo11T, name) == kUserName);
static_assert(offsetof(LanUserInfo11T, priv) == kUserPriv);
static_assert(kGroupEntrySize == 21 && kMaxGroups == 195);

constexpr const char* kMsgAllocFailed = "Error in GetServerName ... OrxAllocMem()";
constexpr const char* kMsgWkstaFailed = "Error in GetServerName ... Lan32WkstaGetInfo()";
constexpr const char* kMsgNoDomain = "Lan32WkstaGetInfo: cannot determine logon domain.";
constexpr const char* kMsgNoController = "Unable to determine domain controller name.";
constexpr const char* kMsgBadRecord = "NEMRIK32 call returned an invalid record";

// The requester's operations, bound by ordinal.
typedef struct nemrik32 {
    OrxHModule module;
    LanWkstaGetInfoFn wksta_get_info;        // 146
    LanUserGetInfoFn user_get_info;          // 136
    LanUserGetGroupsFn user_get_groups;      // 135
    LanServerEnumFn server_enum;             // 101
    LanGetDCNameFn get_dc_name;              // 49
} Nemrik32T;

// Throws a new exception of `cls`, replacing whatever a failed JNI call left pending. When the
// exception class itself cannot be found, the virtual machine's error for it stays pending.
void throwNew(JNIEnv* env, const char* cls, const char* message) {
    env->ExceptionClear();
    jclass c = env->FindClass(cls);
    if (!c)
        return;
    env->ThrowNew(c, message);
}

void throwLanError(JNIEnv* env, LanRc rc) {
    char text[kErrorTextSize];
    snprintf(text, sizeof text, "NEMRIK32 call returned error code %i", (int)(uint16_t)rc);
    throwNew(env, kLanServerException, text);
}

void throwInvalidField(JNIEnv* env, const char* field) {
    char text[kErrorTextSize];
    snprintf(text, sizeof text, "invalid field: %s", field);
    throwNew(env, "java/lang/IllegalArgumentException", text);
}

// Sets the String field `field` to `text` (null when the requester gave no text). False when
// an exception is pending.
bool setField(JNIEnv* env, jobject self, jclass cls, const char* field, const char* text) {
    jfieldID id = env->GetFieldID(cls, field, kStringSig);
    if (!id) {
        throwInvalidField(env, field);
        return false;
    }
    jstring value = nullptr;
    if (text) {
        value = env->NewStringUTF(text);
        if (!value)
            return false;   // out of memory, pending
    }
    env->SetObjectField(self, id, value);
    if (value)
        env->DeleteLocalRef(value);
    return true;
}

// A 32-bit pointer read at byte `offset` of a packed record.
const char* textAt(const unsigned char* record, size_t offset) {
    const char* p;
    memcpy(&p, record + offset, sizeof p);
    return p;
}

// Length of a zero-terminated name held in a field of `size` bytes; -1 when unterminated.
int fieldLength(const unsigned char* field, size_t size) {
    const void* end = memchr(field, 0, size);
    return end ? (int)((const unsigned char*)end - field) : -1;
}

bool bindRequester(JNIEnv* env, Nemrik32T& lan) {
    lan = {};
    char failName[64];
    char text[kErrorTextSize];
    OrxRc rc = OrxLoadModule(failName, sizeof failName, "NEMRIK32", &lan.module);
    if (rc != ORX_NO_ERROR) {
        snprintf(text, sizeof text, "NEMRIK32: cannot load module %s (error %u)", failName,
                 (unsigned)rc);
        throwNew(env, "java/lang/UnsatisfiedLinkError", text);
        return false;
    }
    struct {
        uint32_t ordinal;
        void** slot;
    } imports[] = {
        {LAN_ORD_WKSTA_GET_INFO, (void**)&lan.wksta_get_info},
        {LAN_ORD_USER_GET_INFO, (void**)&lan.user_get_info},
        {LAN_ORD_USER_GET_GROUPS, (void**)&lan.user_get_groups},
        {LAN_ORD_SERVER_ENUM, (void**)&lan.server_enum},
        {LAN_ORD_GET_DC_NAME, (void**)&lan.get_dc_name},
    };
    for (auto& imp : imports) {
        rc = OrxQueryProcAddr(lan.module, imp.ordinal, nullptr, imp.slot);
        if (rc != ORX_NO_ERROR) {
            OrxFreeModule(lan.module);
            lan.module = 0;
            snprintf(text, sizeof text, "NEMRIK32: no procedure at ordinal %u (error %u)",
                     (unsigned)imp.ordinal, (unsigned)rc);
            throwNew(env, "java/lang/UnsatisfiedLinkError", text);
            return false;
        }
    }
    return true;
}

void releaseRequester(Nemrik32T& lan) {
    if (lan.module)
        OrxFreeModule(lan.module);
    lan.module = 0;
}

// Prints the failure line of a server-name lookup; gives its text back.
const char* serverNameFailure(const char* message) {
    printf("%s\n", message);
    fflush(stdout);
    return message;
}

// Name of the logon domain's controller, two backslashes and the name, into `server`
// (kServerNameSize bytes). Returns null on success, else the text of the failure, which is
// also printed on standard output; the caller throws it.
const char* GetServerName(const Nemrik32T& lan, char* server) {
    void* block = nullptr;
    if (OrxAllocMem(&block, kWorkAreaSize, ORX_PAG_COMMIT | ORX_PAG_WRITE | ORX_PAG_READ) !=
        ORX_NO_ERROR)
        return serverNameFailure(kMsgAllocFailed);
    auto* area = (unsigned char*)block;
    uint32_t avail = 0;
    LanRc rc = lan.wksta_get_info(nullptr, 10, area, kWkstaQuerySize, &avail);
    if (rc != LAN_OK) {
        OrxFreeMem(block);
        return serverNameFailure(kMsgWkstaFailed);
    }
    const char* domain = textAt(area, kWkstaLogonDomain);
    if (!domain || !*domain) {
        OrxFreeMem(block);
        return serverNameFailure(kMsgNoDomain);
    }
    server[0] = server[1] = '\\';
    uint32_t read = 0, total = 0;
    rc = lan.server_enum(nullptr, 1, (unsigned char*)server + 2, kServerEnumSize, &read, &total,
                         LAN_SV_TYPE_DOMAIN_CTRL, domain);
    bool found = rc == LAN_OK && read == 1 &&
                 fieldLength((unsigned char*)server + 2, kServerEnumSize) >= 0;
    if (!found) {
        rc = lan.get_dc_name(nullptr, domain, (unsigned char*)server, kServerNameSize);
        if (rc == LAN_OK && fieldLength((unsigned char*)server, kServerNameSize) < 0)
            rc = LAN_ERR_DC_NOT_FOUND;   // an unterminated name is no name
    }
    OrxFreeMem(block);
    if (rc != LAN_OK)
        return serverNameFailure(kMsgNoController);
    return nullptr;
}

bool lookUpServer(JNIEnv* env, const Nemrik32T& lan, char* server) {
    if (const char* failure = GetServerName(lan, server)) {
        throwNew(env, kLanServerException, failure);
        return false;
    }
    return true;
}

// Sets "priv" from the privilege level at byte 34 of a user record.
bool setPrivilege(JNIEnv* env, jobject self, jclass cls, const unsigned char* record) {
    uint16_t level;
    memcpy(&level, record + kUserPriv, sizeof level);
    const char* names[] = {"GUEST", "USER", "ADMIN"};
    if (level > LAN_PRIV_ADMIN) {
        char text[kErrorTextSize];
        snprintf(text, sizeof text, "NEMRIK32 call returned unknown privilege level %u",
                 (unsigned)level);
        throwNew(env, kLanServerException, text);
        return false;
    }
    return setField(env, self, cls, "priv", names[level]);
}

// Groups query for `user` at `server`; "groups" receives the names in reverse order.
bool setGroups(JNIEnv* env, jobject self, jclass cls, const Nemrik32T& lan, const char* server,
               const char* user, unsigned char* area) {
    uint32_t read = 0, total = 0;
    LanRc rc = lan.user_get_groups(server, user, 0, area, kWorkAreaSize, &read, &total, 0);
    if (rc != LAN_OK) {
        throwLanError(env, rc);
        return false;
    }
    jfieldID id = env->GetFieldID(cls, "groups", kStringArraySig);
    if (!id) {
        throwInvalidField(env, "groups");
        return false;
    }
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) {
        throwNew(env, "java/lang/ClassNotFoundException", "java.lang.String class not found");
        return false;
    }
    uint16_t count = (uint16_t)read;
    if (count > kMaxGroups) {   // more entries than the area can hold
        throwNew(env, kLanServerException, kMsgBadRecord);
        return false;
    }
    jobjectArray groups = env->NewObjectArray(count, stringClass, nullptr);
    if (!groups) {
        throwNew(env, "java/lang/Exception", "Error creating group array.");
        return false;
    }
    const unsigned char* entry = area;
    for (int i = count - 1; i >= 0; i--, entry += kGroupEntrySize) {
        if (fieldLength(entry, kGroupEntrySize) < 0) {
            throwNew(env, kLanServerException, kMsgBadRecord);
            return false;
        }
        jstring name = env->NewStringUTF((const char*)entry);
        if (!name)
            return false;
        env->SetObjectArrayElement(groups, i, name);
        env->DeleteLocalRef(name);
    }
    env->SetObjectField(self, id, groups);
    return true;
}

// The steps of getLANInfo once the requester is bound and the work area allocated.
void getLANInfoSteps(JNIEnv* env, jobject self, jclass cls, const Nemrik32T& lan,
                     unsigned char* area) {
    uint32_t avail = 0;
    LanRc rc = lan.wksta_get_info(nullptr, 10, area, kWkstaQuerySize, &avail);
    if (rc != LAN_OK)
        return throwLanError(env, rc);
    const char* logonUser = textAt(area, kWkstaUser);
    if (!setField(env, self, cls, "username", logonUser))
        return;
    char user[kUserNameSize];
    size_t userLength = logonUser ? strnlen(logonUser, kUserNameSize) : kUserNameSize;
    if (userLength >= kUserNameSize)   // no name, or one that does not fit the copy
        return throwNew(env, kLanServerException, kMsgBadRecord);
    memcpy(user, logonUser, userLength + 1);
    if (!setField(env, self, cls, "wkstation", textAt(area, kWkstaComputer)))
        return;
    if (!setField(env, self, cls, "domain", textAt(area, kWkstaLogonDomain)))
        return;

    char server[kServerNameSize];
    if (!lookUpServer(env, lan, server))
        return;
    if (!setField(env, self, cls, "server", server))
        return;

    rc = lan.user_get_info(server, user, 11, area, kWorkAreaSize, &avail, 0);
    if (rc != LAN_OK)
        return throwLanError(env, rc);
    if (!setPrivilege(env, self, cls, area))
        return;

    setGroups(env, self, cls, lan, server, user, area);
}

// The steps of getLANinfo once the name's characters are taken, the requester bound and the
// work area allocated.
void getLANinfoSteps(JNIEnv* env, jobject self, jclass cls, const Nemrik32T& lan,
                     const char* user, unsigned char* area) {
    char server[kServerNameSize];
    if (!lookUpServer(env, lan, server))
        return;
    if (!setField(env, self, cls, "server", server))
        return;

    uint32_t avail = 0;
    LanRc rc = lan.user_get_info(server, user, 11, area, kWorkAreaSize, &avail, 0);
    if (rc != LAN_OK)
        return throwLanError(env, rc);
    if (fieldLength(area + kUserName, kUserRecordNameSize) < 0)
        return throwNew(env, kLanServerException, kMsgBadRecord);
    if (!setField(env, self, cls, "username", (const char*)area + kUserName))
        return;
    if (!setPrivilege(env, self, cls, area))
        return;

    rc = lan.wksta_get_info(nullptr, 10, area, kWkstaQuerySize, &avail);
    if (rc != LAN_OK)
        return throwLanError(env, rc);
    if (!setField(env, self, cls, "wkstation", textAt(area, kWkstaComputer)))
        return;
    if (!setField(env, self, cls, "domain", textAt(area, kWkstaLogonDomain)))
        return;

    setGroups(env, self, cls, lan, server, user, area);
}

}  // namespace

extern "C" {

// The user logged on at this workstation.
JNIEXPORT void JNICALL Java_com_varden_security_auth_module_OrthexSystem_getLANInfo(JNIEnv* env,
                                                                                 jobject self) {
    jclass cls = env->GetObjectClass(self);
    Nemrik32T lan;
    if (!bindRequester(env, lan))
        return;
    auto* area = (unsigned char*)malloc(kWorkAreaSize);
    if (!area) {
        releaseRequester(lan);
        return throwNew(env, "java/lang/OutOfMemoryError", "LAN work area");
    }
    getLANInfoSteps(env, self, cls, lan, area);
    free(area);
    releaseRequester(lan);
}

// The user named by `name`.
JNIEXPORT void JNICALL Java_com_varden_security_auth_module_OrthexSystem_getLANinfo(JNIEnv* env,
                                                                                 jobject self,
                                                                                 jstring name) {
    jclass cls = env->GetObjectClass(self);
    const char* user = name ? env->GetStringUTFChars(name, nullptr) : nullptr;
    if (!user)
        return throwNew(env, kLanServerException, "NULL username");
    Nemrik32T lan;
    if (bindRequester(env, lan)) {
        if (auto* area = (unsigned char*)malloc(kWorkAreaSize)) {
            getLANinfoSteps(env, self, cls, lan, user, area);
            free(area);
        } else {
            throwNew(env, "java/lang/OutOfMemoryError", "LAN work area");
        }
        releaseRequester(lan);
    }
    env->ReleaseStringUTFChars(name, user);
}

}  // extern "C"
