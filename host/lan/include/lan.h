// LAN requester (module NEMRIK32): workstation, user, group, server and domain controller
// information. Callers import the operations by ordinal; every operation returns a 16-bit
// result, LAN_OK (0) on success, otherwise an error code.
//
// Records are packed (no alignment padding) and hold 32-bit pointers: IA-32 only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t LanRc;

// Ordinals of the exported operations.
enum {
    LAN_ORD_GET_DC_NAME = 49,
    LAN_ORD_SERVER_ENUM = 101,
    LAN_ORD_USER_GET_GROUPS = 135,
    LAN_ORD_USER_GET_INFO = 136,
    LAN_ORD_WKSTA_GET_INFO = 146,
};

// Results.
enum {
    LAN_OK = 0,
    LAN_ERROR_INVALID_PARAMETER = 87,
    LAN_ERROR_INVALID_NAME = 123,       // a name does not fit the field of its record
    LAN_ERROR_INVALID_LEVEL = 124,
    LAN_ERROR_MORE_DATA = 234,          // the area holds only part of the entries
    LAN_ERR_SERVER_NOT_FOUND = 2103,
    LAN_ERR_BUF_TOO_SMALL = 2123,       // the area cannot hold one record
    LAN_ERR_BAD_CONFIG = 2140,          // configuration or fixture file unreadable or malformed
    LAN_ERR_USER_NOT_FOUND = 2221,
    LAN_ERR_DC_NOT_FOUND = 2453,
};

// Server types for the server enumeration.
enum { LAN_SV_TYPE_DOMAIN_CTRL = 0x00000008 };

// Privilege levels of a user record.
enum { LAN_PRIV_GUEST = 0, LAN_PRIV_USER = 1, LAN_PRIV_ADMIN = 2 };

// Lengths of the names held in records (without the terminating zero).
enum {
    LAN_USER_NAME_LEN = 20,
    LAN_GROUP_NAME_LEN = 20,
    LAN_SERVER_NAME_LEN = 15,
};

#pragma pack(push, 1)

// Workstation information, level 10.
typedef struct lanwkstainfo10 {
    char* computer;          // this workstation's computer name
    char* user;              // user logged on at this workstation
    char* workgroup;         // the workstation's group (its logon domain)
    uint8_t ver_major;
    uint8_t ver_minor;
    char* logon_domain;      // domain of the logon; empty when there is none
    char* other_domains;     // further domains, blank separated
} LanWkstaInfo10T;

// User information, level 11.
typedef struct lanuserinfo11 {
    char name[LAN_USER_NAME_LEN + 1];
    char pad;
    char* comment;
    char* user_comment;
    char* full_name;
    uint16_t priv;           // LAN_PRIV_*
    char* home_dir;
} LanUserInfo11T;

// One group of a user, level 0.
typedef struct langroupinfo0 {
    char name[LAN_GROUP_NAME_LEN + 1];
} LanGroupInfo0T;

// One server, level 1.
typedef struct lanserverinfo1 {
    char name[LAN_SERVER_NAME_LEN + 1];
} LanServerInfo1T;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(void*) == 4, "LAN requester records hold 32-bit pointers");
static_assert(offsetof(LanWkstaInfo10T, computer) == 0);
static_assert(offsetof(LanWkstaInfo10T, user) == 4);
static_assert(offsetof(LanWkstaInfo10T, logon_domain) == 14);
static_assert(sizeof(LanWkstaInfo10T) == 22);
static_assert(offsetof(LanUserInfo11T, name) == 0);
static_assert(offsetof(LanUserInfo11T, priv) == 34);
static_assert(sizeof(LanGroupInfo0T) == 21);
static_assert(sizeof(LanServerInfo1T) == 16);
#endif

// 146: workstation information of this workstation (server null or empty).
typedef LanRc (*LanWkstaGetInfoFn)(const char* server, uint32_t level, unsigned char* buf,
                                    uint32_t size, uint32_t* avail);
// 136: user information.
typedef LanRc (*LanUserGetInfoFn)(const char* server, const char* user, uint32_t level,
                                   unsigned char* buf, uint32_t size, uint32_t* avail,
                                   uint32_t reserved);
// 135: groups of a user.
typedef LanRc (*LanUserGetGroupsFn)(const char* server, const char* user, uint32_t level,
                                     unsigned char* buf, uint32_t size, uint32_t* read,
                                     uint32_t* avail, uint32_t reserved);
// 101: servers of a type in a domain.
typedef LanRc (*LanServerEnumFn)(const char* server, uint32_t level, unsigned char* buf,
                                  uint32_t size, uint32_t* read, uint32_t* avail,
                                  uint32_t type, const char* domain);
// 49: name of a domain's controller, two backslashes before it.
typedef LanRc (*LanGetDCNameFn)(const char* server, const char* domain, unsigned char* buf,
                                 uint32_t size);

#ifdef __cplusplus
}
#endif
