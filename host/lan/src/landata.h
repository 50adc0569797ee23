// Where the requester's answers come from: this machine's user and group database, with the
// logon domain and its controllers from the configuration file, or, when a fixture file is
// named, that file alone (every answer, failures included).
#pragma once

#include "lan.h"

#include <string>
#include <vector>

// Environment variables naming the files, and the configuration file's default place.
inline constexpr const char* kLanConfigVar = "NEMRIK32_CONFIG";
inline constexpr const char* kLanFixtureVar = "NEMRIK32_FIXTURE";
inline constexpr const char* kLanConfigDefault = "/etc/nemrik32.conf";

// One user as the requester reports it.
typedef struct lanuser {
    std::string name;
    uint16_t priv = LAN_PRIV_USER;
    std::vector<std::string> groups;   // in the requester's order
    std::string full_name;
    std::string home_dir;
} LanUserT;

// A failure answer of the fixture: `ordinal` answers `rc` on its call number `call`
// (counted from 1 since the module was loaded), or on every call when `call` is 0.
typedef struct lanfailure {
    uint32_t ordinal;
    LanRc rc;
    uint32_t call;
} LanFailureT;

// A malformed answer of the fixture (for testing callers): names that fill their field
// without a terminating zero, or (groups only, kind "count") a count of entries read larger
// than the area can hold.
typedef struct lancorrupt {
    uint32_t ordinal;
    bool count;
} LanCorruptT;

typedef struct lansetup {
    bool fixture = false;
    std::string computer;
    std::string logon_user;
    std::string domain;                      // empty: no logon domain
    std::vector<std::string> controllers;    // of `domain`, in enumeration order
    std::vector<LanUserT> users;             // fixture only
    std::vector<LanFailureT> failures;       // fixture only
    std::vector<LanCorruptT> corrupt;        // fixture only
} LanSetupT;

// Reads the fixture (when its variable is set) or the machine's data and the configuration
// file. LAN_ERR_BAD_CONFIG, with a line on standard error, for a file that cannot be used.
LanRc lan_load_setup(LanSetupT& setup);

// The user record of `name`: from the fixture (names compared without regard to case, the
// record keeps the fixture's spelling) or from the machine's database.
bool lan_find_user(const LanSetupT& setup, const char* name, LanUserT& user);

// Counts a call of `ordinal` and gives the fixture's failure answer for it, or LAN_OK.
LanRc lan_failure_for(const LanSetupT& setup, uint32_t ordinal);

// The malformed-answer rule of the fixture for `ordinal`, or null.
const LanCorruptT* lan_corrupt_for(const LanSetupT& setup, uint32_t ordinal);

// Names compared as the requester does: without regard to case.
bool lan_same_name(const std::string& a, const std::string& b);
