// The requester's data: the fixture file, or this machine's user and group database with the
// configuration file's logon domain and controllers.
//
// Both files are read on every call, line by line; '#' starts a comment. Directives:
//   domain [NAME]              logon domain of this workstation (none: no logon domain)
//   controller NAME            a controller of that domain (repeatable, enumeration order)
// and, in a fixture only:
//   computer NAME              this workstation's name
//   logon NAME                 the user logged on at this workstation
//   user NAME PRIV [GROUP...]  a user, its privilege level and its groups in order
//   fail ORDINAL CODE [CALL]   the operation answers CODE (on its CALL-th call only)
//   corrupt ORDINAL [name|count]  the operation answers a malformed record
#include "landata.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Groups whose members have administrator privilege, and accounts that are guests.
constexpr const char* kAdminGroups[] = {"root", "sudo", "adm", "wheel", "admin"};
constexpr const char* kGuestUsers[] = {"nobody", "guest"};

constexpr uint32_t kOrdinals[] = {LAN_ORD_GET_DC_NAME, LAN_ORD_SERVER_ENUM,
                                  LAN_ORD_USER_GET_GROUPS, LAN_ORD_USER_GET_INFO,
                                  LAN_ORD_WKSTA_GET_INFO};

// Calls of each operation since the module was loaded (fixture failure rules count them).
std::atomic<uint32_t> callCounts[sizeof kOrdinals / sizeof kOrdinals[0]];

int ordinalIndex(uint32_t ordinal) {
    for (size_t i = 0; i < sizeof kOrdinals / sizeof kOrdinals[0]; i++)
        if (kOrdinals[i] == ordinal)
            return (int)i;
    return -1;
}

bool parseNumber(const std::string& text, uint32_t max, uint32_t& value) {
    if (text.empty() || text.size() > 10)
        return false;
    for (char c : text)
        if (!isdigit((unsigned char)c))
            return false;
    unsigned long long v = strtoull(text.c_str(), nullptr, 10);
    if (v > max)
        return false;
    value = (uint32_t)v;
    return true;
}

bool badLine(const char* file, int line, const char* why) {
    fprintf(stderr, "NEMRIK32: %s:%d: %s\n", file, line, why);
    return false;
}

// Reads one file into `setup`. A missing configuration file is no error (no domain then).
bool readFile(const char* path, bool fixture, LanSetupT& setup) {
    std::ifstream in(path);
    if (!in) {
        if (!fixture && errno == ENOENT)
            return true;
        fprintf(stderr, "NEMRIK32: cannot read %s: %s\n", path, strerror(errno));
        return false;
    }
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        lineNo++;
        if (auto hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty())
            continue;
        const std::string& key = w[0];
        if (key == "domain") {
            if (w.size() > 2)
                return badLine(path, lineNo, "domain takes one name");
            setup.domain = w.size() == 2 ? w[1] : std::string();
        } else if (key == "controller") {
            if (w.size() != 2)
                return badLine(path, lineNo, "controller takes one name");
            setup.controllers.push_back(w[1]);
        } else if (!fixture) {
            return badLine(path, lineNo, "unknown directive (configuration: domain, controller)");
        } else if (key == "computer" || key == "logon") {
            if (w.size() != 2)
                return badLine(path, lineNo, "takes one name");
            (key == "computer" ? setup.computer : setup.logon_user) = w[1];
        } else if (key == "user") {
            uint32_t priv;
            if (w.size() < 3 || !parseNumber(w[2], 0xFFFF, priv))
                return badLine(path, lineNo, "user NAME PRIV [GROUP...]");
            LanUserT u;
            u.name = w[1];
            u.priv = (uint16_t)priv;
            u.groups.assign(w.begin() + 3, w.end());
            setup.users.push_back(std::move(u));
        } else if (key == "fail") {
            uint32_t ordinal, rc, call = 0;
            if (w.size() < 3 || w.size() > 4 || !parseNumber(w[1], 0xFFFF, ordinal) ||
                ordinalIndex(ordinal) < 0 || !parseNumber(w[2], 0xFFFF, rc) || rc == 0 ||
                (w.size() == 4 && (!parseNumber(w[3], 0xFFFFFFFF, call) || call == 0)))
                return badLine(path, lineNo, "fail ORDINAL CODE [CALL]");
            setup.failures.push_back({ordinal, (LanRc)rc, call});
        } else if (key == "corrupt") {
            uint32_t ordinal;
            if (w.size() < 2 || w.size() > 3 || !parseNumber(w[1], 0xFFFF, ordinal) ||
                ordinalIndex(ordinal) < 0 || ordinal == LAN_ORD_WKSTA_GET_INFO ||
                (w.size() == 3 && w[2] != "name" && w[2] != "count") ||
                (w.size() == 3 && w[2] == "count" && ordinal != LAN_ORD_USER_GET_GROUPS))
                return badLine(path, lineNo, "corrupt ORDINAL [name|count] (count: 135 only)");
            setup.corrupt.push_back({ordinal, w.size() == 3 && w[2] == "count"});
        } else {
            return badLine(path, lineNo, "unknown directive");
        }
    }
    return true;
}

bool hostUser(const char* name, struct passwd& pw, std::vector<char>& buf) {
    struct passwd* found = nullptr;
    buf.resize(16384);
    while (getpwnam_r(name, &pw, buf.data(), buf.size(), &found) == ERANGE)
        buf.resize(buf.size() * 2);
    return found != nullptr;
}

std::string groupName(gid_t gid) {
    struct group gr;
    struct group* found = nullptr;
    std::vector<char> buf(16384);
    while (getgrgid_r(gid, &gr, buf.data(), buf.size(), &found) == ERANGE)
        buf.resize(buf.size() * 2);
    return found ? std::string(gr.gr_name) : std::to_string(gid);
}

std::vector<std::string> hostGroups(const struct passwd& pw) {
    std::vector<gid_t> gids(64);
    int n = (int)gids.size();
    while (getgrouplist(pw.pw_name, pw.pw_gid, gids.data(), &n) < 0) {
        gids.resize(std::max<size_t>((size_t)n, gids.size() * 2));
        n = (int)gids.size();
    }
    std::vector<std::string> names;
    for (int i = 0; i < n; i++) {
        std::string g = groupName(gids[i]);
        if (std::find(names.begin(), names.end(), g) == names.end())
            names.push_back(g);
    }
    return names;
}

uint16_t hostPrivilege(const struct passwd& pw, const std::vector<std::string>& groups) {
    if (pw.pw_uid == 0)
        return LAN_PRIV_ADMIN;
    for (const char* admin : kAdminGroups)
        if (std::find(groups.begin(), groups.end(), admin) != groups.end())
            return LAN_PRIV_ADMIN;
    for (const char* guest : kGuestUsers)
        if (strcmp(pw.pw_name, guest) == 0)
            return LAN_PRIV_GUEST;
    return LAN_PRIV_USER;
}

}  // namespace

bool lan_same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return tolower((unsigned char)x) == tolower((unsigned char)y);
           });
}

LanRc lan_load_setup(LanSetupT& setup) {
    setup = {};
    if (const char* fixture = getenv(kLanFixtureVar); fixture && *fixture) {
        setup.fixture = true;
        return readFile(fixture, true, setup) ? LAN_OK : LAN_ERR_BAD_CONFIG;
    }
    const char* config = getenv(kLanConfigVar);
    if (!config || !*config)
        config = kLanConfigDefault;
    if (!readFile(config, false, setup))
        return LAN_ERR_BAD_CONFIG;

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        setup.computer = host;
    struct passwd pw;
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    while (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == ERANGE)
        buf.resize(buf.size() * 2);
    if (found)
        setup.logon_user = pw.pw_name;
    return LAN_OK;
}

bool lan_find_user(const LanSetupT& setup, const char* name, LanUserT& user) {
    if (!name || !*name)
        return false;
    if (setup.fixture) {
        for (const LanUserT& u : setup.users)
            if (lan_same_name(u.name, name)) {
                user = u;
                return true;
            }
        return false;
    }
    struct passwd pw;
    std::vector<char> buf;
    if (!hostUser(name, pw, buf))
        return false;
    user = {};
    user.name = pw.pw_name;
    user.groups = hostGroups(pw);
    user.priv = hostPrivilege(pw, user.groups);
    std::string gecos = pw.pw_gecos ? pw.pw_gecos : "";
    user.full_name = gecos.substr(0, gecos.find(','));
    user.home_dir = pw.pw_dir ? pw.pw_dir : "";
    return true;
}

LanRc lan_failure_for(const LanSetupT& setup, uint32_t ordinal) {
    int index = ordinalIndex(ordinal);
    uint32_t call = ++callCounts[index];
    for (const LanFailureT& f : setup.failures)
        if (f.ordinal == ordinal && (f.call == 0 || f.call == call))
            return f.rc;
    return LAN_OK;
}

const LanCorruptT* lan_corrupt_for(const LanSetupT& setup, uint32_t ordinal) {
    for (const LanCorruptT& c : setup.corrupt)
        if (c.ordinal == ordinal)
            return &c;
    return nullptr;
}
