// The requester's operations, exported by name and by ordinal. Each fills the caller's area
// with the record of the level asked for, the texts it points to placed behind it.
#include "lan.h"
#include "landata.h"
#include "orx.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#define LAN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Bytes a record and its texts take in the area.
uint32_t textsSize(std::initializer_list<const std::string*> texts) {
    uint32_t n = 0;
    for (const std::string* t : texts)
        n += (uint32_t)t->size() + 1;
    return n;
}

// Copies `text` to `*next` and advances it.
char* place(unsigned char*& next, const std::string& text) {
    char* at = (char*)next;
    memcpy(at, text.c_str(), text.size() + 1);
    next += text.size() + 1;
    return at;
}

std::string withoutBackslashes(const char* name) {
    while (*name == '\\')
        name++;
    return name;
}

// A server argument is this workstation (none, or its own name) or a controller of the
// logon domain: one database answers for all of them.
bool knownServer(const LanSetupT& setup, const char* server, bool controllersToo) {
    if (!server || !*server)
        return true;
    std::string name = withoutBackslashes(server);
    if (lan_same_name(name, setup.computer))
        return true;
    if (controllersToo)
        for (const std::string& c : setup.controllers)
            if (lan_same_name(name, c))
                return true;
    return false;
}

// Common start of every operation: the data, then the fixture's failure answer, then the
// server argument (controllers of the logon domain answering too when controllersToo).
LanRc begin(LanSetupT& setup, uint32_t ordinal, const char* server, bool controllersToo) {
    if (LanRc rc = lan_load_setup(setup))
        return rc;
    if (LanRc rc = lan_failure_for(setup, ordinal))
        return rc;
    return knownServer(setup, server, controllersToo) ? LAN_OK : LAN_ERR_SERVER_NOT_FOUND;
}

// The start of the user operations: begin, then the user's record.
LanRc beginForUser(LanSetupT& setup, uint32_t ordinal, const char* server, const char* user, LanUserT& u) {
    if (LanRc rc = begin(setup, ordinal, server, true))
        return rc;
    return lan_find_user(setup, user, u) ? LAN_OK : LAN_ERR_USER_NOT_FOUND;
}

// An array of fixed-size name entries: as many of `names` as the area holds, *read and *avail
// counting them. A name longer than an entry holds is refused before anything is written.
template <class Entry>
LanRc putNames(unsigned char* buf, uint32_t size, const std::vector<std::string>& names, uint32_t* read,
               uint32_t* avail) {
    for (const std::string& name : names)
        if (name.size() > sizeof(Entry::name) - 1)
            return LAN_ERROR_INVALID_NAME;
    uint32_t fit = size / sizeof(Entry);
    uint32_t n = (uint32_t)names.size();
    uint32_t count = n < fit ? n : fit;
    auto* entries = (Entry*)buf;
    memset(buf, 0, count * sizeof *entries);
    for (uint32_t i = 0; i < count; i++)
        memcpy(entries[i].name, names[i].c_str(), names[i].size() + 1);
    *read = count;
    *avail = n;
    return count < n ? LAN_ERROR_MORE_DATA : LAN_OK;
}

const std::string& logonDomainOr(const LanSetupT& setup, const char* domain, std::string& own) {
    own = domain && *domain ? std::string(domain) : setup.domain;
    return own;
}

}  // namespace

LAN_EXPORT LanRc Lan32WkstaGetInfo(const char* server, uint32_t level, unsigned char* buf,
                                   uint32_t size, uint32_t* avail) {
    if (!buf)
        return LAN_ERROR_INVALID_PARAMETER;
    if (level != 10)
        return LAN_ERROR_INVALID_LEVEL;
    LanSetupT setup;
    if (LanRc rc = begin(setup, LAN_ORD_WKSTA_GET_INFO, server, false))
        return rc;
    static const std::string none;
    uint32_t need = sizeof(LanWkstaInfo10T) +
                    textsSize({&setup.computer, &setup.logon_user, &setup.domain, &none});
    if (avail)
        *avail = need;
    if (need > size)
        return LAN_ERR_BUF_TOO_SMALL;
    auto* rec = (LanWkstaInfo10T*)buf;
    unsigned char* next = buf + sizeof *rec;
    memset(rec, 0, sizeof *rec);
    rec->computer = place(next, setup.computer);
    rec->user = place(next, setup.logon_user);
    rec->logon_domain = place(next, setup.domain);
    rec->workgroup = rec->logon_domain;
    rec->other_domains = place(next, none);
    rec->ver_major = 4;
    rec->ver_minor = 0;
    return LAN_OK;
}

LAN_EXPORT LanRc Lan32UserGetInfo(const char* server, const char* user, uint32_t level,
                                  unsigned char* buf, uint32_t size, uint32_t* avail,
                                  uint32_t reserved) {
    if (!buf || !user)
        return LAN_ERROR_INVALID_PARAMETER;
    if (level != 11)
        return LAN_ERROR_INVALID_LEVEL;
    LanSetupT setup;
    LanUserT u;
    if (LanRc rc = beginForUser(setup, LAN_ORD_USER_GET_INFO, server, user, u))
        return rc;
    if (u.name.size() > LAN_USER_NAME_LEN)
        return LAN_ERROR_INVALID_NAME;
    static const std::string none;
    uint32_t need = sizeof(LanUserInfo11T) + textsSize({&none, &none, &u.full_name, &u.home_dir});
    if (avail)
        *avail = need;
    if (need > size)
        return LAN_ERR_BUF_TOO_SMALL;
    auto* rec = (LanUserInfo11T*)buf;
    unsigned char* next = buf + sizeof *rec;
    memset(rec, 0, sizeof *rec);
    if (lan_corrupt_for(setup, LAN_ORD_USER_GET_INFO))
        memset(rec, 'X', offsetof(LanUserInfo11T, comment));   // name and pad byte
    else
        memcpy(rec->name, u.name.c_str(), u.name.size() + 1);
    rec->comment = place(next, none);
    rec->user_comment = place(next, none);
    rec->full_name = place(next, u.full_name);
    rec->priv = u.priv;
    rec->home_dir = place(next, u.home_dir);
    return LAN_OK;
}

LAN_EXPORT LanRc Lan32UserGetGroups(const char* server, const char* user, uint32_t level,
                                    unsigned char* buf, uint32_t size, uint32_t* read,
                                    uint32_t* avail, uint32_t reserved) {
    if (!buf || !user || !read || !avail)
        return LAN_ERROR_INVALID_PARAMETER;
    *read = *avail = 0;
    if (level != 0)
        return LAN_ERROR_INVALID_LEVEL;
    LanSetupT setup;
    LanUserT u;
    if (LanRc rc = beginForUser(setup, LAN_ORD_USER_GET_GROUPS, server, user, u))
        return rc;
    LanRc rc = putNames<LanGroupInfo0T>(buf, size, u.groups, read, avail);
    if (rc == LAN_ERROR_INVALID_NAME)
        return rc;
    if (const LanCorruptT* c = lan_corrupt_for(setup, LAN_ORD_USER_GET_GROUPS)) {
        auto* entries = (LanGroupInfo0T*)buf;
        if (c->count) {
            *read = size / sizeof *entries + 105;
        } else if (*read > 0) {
            memset(entries[0].name, 'G', sizeof entries[0].name);
        }
        return LAN_OK;
    }
    return rc;
}

LAN_EXPORT LanRc Lan32ServerEnum(const char* server, uint32_t level, unsigned char* buf,
                                 uint32_t size, uint32_t* read, uint32_t* avail, uint32_t type,
                                 const char* domain) {
    if (!buf || !read || !avail)
        return LAN_ERROR_INVALID_PARAMETER;
    *read = *avail = 0;
    if (level != 1)
        return LAN_ERROR_INVALID_LEVEL;
    LanSetupT setup;
    if (LanRc rc = begin(setup, LAN_ORD_SERVER_ENUM, server, false))
        return rc;
    std::string own;
    const std::string& dom = logonDomainOr(setup, domain, own);
    // Only the logon domain's controllers are known here.
    if (dom.empty() || !lan_same_name(dom, setup.domain) || !(type & LAN_SV_TYPE_DOMAIN_CTRL))
        return LAN_OK;
    LanRc rc = putNames<LanServerInfo1T>(buf, size, setup.controllers, read, avail);
    if (rc == LAN_ERROR_INVALID_NAME)
        return rc;
    if (*read > 0 && lan_corrupt_for(setup, LAN_ORD_SERVER_ENUM)) {
        auto* entries = (LanServerInfo1T*)buf;
        memset(entries[0].name, 'S', sizeof entries[0].name);
        return LAN_OK;
    }
    return rc;
}

LAN_EXPORT LanRc Lan32GetDCName(const char* server, const char* domain, unsigned char* buf,
                                uint32_t size) {
    if (!buf)
        return LAN_ERROR_INVALID_PARAMETER;
    LanSetupT setup;
    if (LanRc rc = begin(setup, LAN_ORD_GET_DC_NAME, server, false))
        return rc;
    std::string own;
    const std::string& dom = logonDomainOr(setup, domain, own);
    if (dom.empty() || !lan_same_name(dom, setup.domain) || setup.controllers.empty())
        return LAN_ERR_DC_NOT_FOUND;
    if (lan_corrupt_for(setup, LAN_ORD_GET_DC_NAME)) {
        memset(buf, 'D', size);
        return LAN_OK;
    }
    std::string name = "\\\\" + setup.controllers[0];
    if (name.size() + 1 > size)
        return LAN_ERR_BUF_TOO_SMALL;
    memcpy(buf, name.c_str(), name.size() + 1);
    return LAN_OK;
}

ORX_ORDINALS({LAN_ORD_GET_DC_NAME, "Lan32GetDCName"}, {LAN_ORD_SERVER_ENUM, "Lan32ServerEnum"},
             {LAN_ORD_USER_GET_GROUPS, "Lan32UserGetGroups"},
             {LAN_ORD_USER_GET_INFO, "Lan32UserGetInfo"},
             {LAN_ORD_WKSTA_GET_INFO, "Lan32WkstaGetInfo"});

// The operations' types, checked against their declarations.
static_assert(std::is_same_v<decltype(&Lan32WkstaGetInfo), LanWkstaGetInfoFn>);
static_assert(std::is_same_v<decltype(&Lan32UserGetInfo), LanUserGetInfoFn>);
static_assert(std::is_same_v<decltype(&Lan32UserGetGroups), LanUserGetGroupsFn>);
static_assert(std::is_same_v<decltype(&Lan32ServerEnum), LanServerEnumFn>);
static_assert(std::is_same_v<decltype(&Lan32GetDCName), LanGetDCNameFn>);
