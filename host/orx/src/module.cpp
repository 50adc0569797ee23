// Modules: loading by name or path, small-integer handles, procedure lookup by name and
// by ordinal, module names.
#include "orx.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct ModuleEntry {
    void* dl;              // dlopen handle, null for a free slot
    link_map* map;         // the module's own link map
    std::string path;      // file as loaded
    uint32_t uses;         // loads not yet freed (the program: pinned)
};

struct ModuleTable {
    std::mutex lock;
    std::vector<ModuleEntry> slots;   // slot i holds handle i + 1
};

// Never destroyed: the unload hooks of libraries still loaded when the process ends run after
// the static destructors, and may free the modules they loaded then.
ModuleTable& modules() {
    static ModuleTable& table = *new ModuleTable;
    return table;
}

constexpr OrxHModule kProgramHandle = 1;
constexpr uint32_t kMaxHandle = 0xFFFF;

std::string programPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    buf[n] = 0;
    return buf;
}

std::string dirOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool endsWithNoCase(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (tolower((unsigned char)s[s.size() - n + i]) != tolower((unsigned char)tail[i]))
            return false;
    return true;
}

std::string dropDll(const std::string& name) {
    return endsWithNoCase(name, ".dll") ? name.substr(0, name.size() - 4) : name;
}

void copyOut(char* buf, uint32_t len, const std::string& text) {
    if (!buf || len == 0)
        return;
    size_t n = std::min<size_t>(text.size(), len - 1);
    memcpy(buf, text.data(), n);
    buf[n] = 0;
}

std::string lowerOf(std::string s) {
    for (auto& c : s) c = (char)tolower((unsigned char)c);
    return s;
}

// The file of a bare module name in one directory: lib<base>.so or <base>.so (or the name
// itself when it ends in ".so"), compared without regard to case as host module names are.
std::string findIn(const std::string& dir, const std::string& base) {
    std::vector<std::string> wanted = {"lib" + base + ".so", base + ".so"};
    if (endsWithNoCase(base, ".so"))
        wanted.push_back(base);
    for (const std::string& w : wanted)
        if (isFile(dir + "/" + w))
            return dir + "/" + w;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return {};
    std::string found;
    for (const std::string& w : wanted) {
        std::string lw = lowerOf(w);
        rewinddir(d);
        while (dirent* e = readdir(d)) {
            if (lowerOf(e->d_name) == lw && isFile(dir + "/" + e->d_name)) {
                found = dir + "/" + e->d_name;
                break;
            }
        }
        if (!found.empty())
            break;
    }
    closedir(d);
    return found;
}

std::vector<std::string> searchDirs() {
    std::vector<std::string> dirs;
    if (const char* lp = getenv("ORX_LIBPATH")) {
        std::string all = lp, cur;
        for (char c : all + ":") {
            if (c == ':' || c == ';') {
                if (!cur.empty())
                    dirs.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
    }
    std::string prog = programPath();
    if (!prog.empty()) {
        dirs.push_back(dirOf(prog));
        dirs.push_back(dirOf(prog) + "/../lib");
    }
    return dirs;
}

// The file to load for a module name; empty when nothing is found on disk (the dynamic
// linker's own search is then tried with `fallback`).
std::string resolveFile(const char* name, std::string* fallback) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (n.find('/') != std::string::npos) {
        if (isFile(n) && !endsWithNoCase(n, ".dll"))
            return n;
        return findIn(dirOf(n), dropDll(baseOf(n)));
    }
    std::string base = dropDll(n);
    for (const std::string& dir : searchDirs()) {
        std::string f = findIn(dir, base);
        if (!f.empty())
            return f;
    }
    if (fallback)
        *fallback = endsWithNoCase(base, ".so") ? base : "lib" + base + ".so";
    return {};
}

// The dynamic linker's own search for a bare name: as given, then in lower case (the
// system's libraries are named in lower case).
void* openFallback(const std::string& fallback) {
    void* dl = dlopen(fallback.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        std::string lower = fallback;
        for (auto& c : lower) c = (char)tolower((unsigned char)c);
        if (lower != fallback)
            dl = dlopen(lower.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return dl;
}

link_map* linkMapOf(void* dl) {
    link_map* map = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0)
        return nullptr;
    return map;
}

// The module of a loaded address, or null.
link_map* mapOfAddress(const void* addr) {
    Dl_info info;
    link_map* map = nullptr;
    if (!dladdr1(addr, &info, (void**)&map, RTLD_DL_LINKMAP))
        return nullptr;
    return map;
}

void ensureProgram(ModuleTable& t) {
    if (!t.slots.empty())
        return;
    void* self = dlopen(nullptr, RTLD_LAZY);
    t.slots.push_back({self, linkMapOf(self), programPath(), 1});
}

ModuleEntry* entryOf(ModuleTable& t, OrxHModule h) {
    ensureProgram(t);
    if (h == 0 || h > t.slots.size() || !t.slots[h - 1].dl)
        return nullptr;
    return &t.slots[h - 1];
}

OrxHModule findByMap(ModuleTable& t, link_map* map) {
    for (size_t i = 0; i < t.slots.size(); i++)
        if (t.slots[i].dl && t.slots[i].map == map)
            return (OrxHModule)(i + 1);
    return 0;
}

// Adds a module to the table (the caller holds one dlopen reference for it).
OrxRc enter(ModuleTable& t, void* dl, const std::string& path, OrxHModule* hmod) {
    link_map* map = linkMapOf(dl);
    if (OrxHModule h = findByMap(t, map)) {
        ModuleEntry& e = t.slots[h - 1];
        if (h == kProgramHandle)
            dlclose(dl);
        else
            e.uses++;
        *hmod = h;
        return ORX_NO_ERROR;
    }
    size_t i = 0;
    while (i < t.slots.size() && t.slots[i].dl)
        i++;
    if (i >= kMaxHandle) {
        dlclose(dl);
        return ORX_ERROR_NOT_ENOUGH_MEMORY;
    }
    std::string full = map && map->l_name && *map->l_name ? std::string(map->l_name) : path;
    if (i == t.slots.size())
        t.slots.push_back({});
    t.slots[i] = {dl, map, full, 1};
    *hmod = (OrxHModule)(i + 1);
    return ORX_NO_ERROR;
}

// Name of the module that failed, taken from the dynamic linker's message
// ("<file>: <reason>"), else the requested name.
std::string failingModule(const char* err, const std::string& requested) {
    if (err) {
        std::string e = err;
        auto colon = e.find(": ");
        if (colon != std::string::npos && colon > 0)
            return dropDll(baseOf(e.substr(0, colon)));
    }
    std::string r = requested;
    std::replace(r.begin(), r.end(), '\\', '/');
    return baseOf(r);
}

}  // namespace

extern "C" {

uint32_t orxResolveModuleFile(const char* name, char* buf, uint32_t len) {
    std::string f = name ? resolveFile(name, nullptr) : std::string();
    copyOut(buf, len, f);
    return (uint32_t)std::min<size_t>(f.size(), len ? len - 1 : 0);
}

OrxRc OrxLoadModule(char* failName, uint32_t failLen, const char* name, OrxHModule* hmod) {
    if (failName && failLen)
        failName[0] = 0;
    if (!name || !hmod)
        return ORX_ERROR_INVALID_PARAMETER;
    *hmod = 0;
    if (!*name) {
        copyOut(failName, failLen, name);
        return ORX_ERROR_INVALID_NAME;
    }
    std::string fallback;
    std::string file = resolveFile(name, &fallback);
    void* dl = nullptr;
    const char* err = nullptr;
    if (!file.empty()) {
        dl = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!dl)
            err = dlerror();
    } else if (!fallback.empty()) {
        dl = openFallback(fallback);
        if (!dl) {
            copyOut(failName, failLen, failingModule(nullptr, name));
            return ORX_ERROR_FILE_NOT_FOUND;
        }
    } else {
        copyOut(failName, failLen, failingModule(nullptr, name));
        return ORX_ERROR_FILE_NOT_FOUND;
    }
    if (!dl) {
        std::string culprit = failingModule(err, name);
        copyOut(failName, failLen, culprit);
        // The file exists: a library it needs is missing, or it is no loadable module.
        bool dependency = err && strstr(err, "cannot open shared object file");
        return dependency ? ORX_ERROR_FILE_NOT_FOUND : ORX_ERROR_BAD_EXE_FORMAT;
    }
    ModuleTable& t = modules();
    std::lock_guard<std::mutex> g(t.lock);
    ensureProgram(t);
    return enter(t, dl, file.empty() ? fallback : file, hmod);
}

OrxRc OrxFreeModule(OrxHModule hmod) {
    ModuleTable& t = modules();
    std::unique_lock<std::mutex> g(t.lock);
    ModuleEntry* e = entryOf(t, hmod);
    if (!e)
        return ORX_ERROR_INVALID_HANDLE;
    if (hmod == kProgramHandle)
        return ORX_ERROR_INVALID_ACCESS;
    void* dl = e->dl;
    if (--e->uses == 0)
        *e = {};
    g.unlock();
    dlclose(dl);
    return ORX_NO_ERROR;
}

OrxRc OrxQueryProcAddr(OrxHModule hmod, uint32_t ordinal, const char* name, void** addr) {
    if (!addr)
        return ORX_ERROR_INVALID_PARAMETER;
    *addr = nullptr;
    void* dl;
    link_map* map;
    {
        ModuleTable& t = modules();
        std::lock_guard<std::mutex> g(t.lock);
        ModuleEntry* e = entryOf(t, hmod);
        if (!e)
            return ORX_ERROR_INVALID_HANDLE;
        dl = e->dl;
        map = e->map;
    }
    auto own = [&](const char* sym) -> void* {
        dlerror();
        void* p = dlsym(dl, sym);
        if (!p || mapOfAddress(p) != map)
            return nullptr;
        return p;
    };
    if (!name) {
        if (ordinal == 0 || ordinal > 0xFFFF)
            return ORX_ERROR_INVALID_ORDINAL;
        auto* table = (const OrxOrdinalEntry*)own("OrxOrdinalTable");
        if (!table)
            return ORX_ERROR_INVALID_ORDINAL;
        for (; table->ordinal; table++)
            if (table->ordinal == ordinal)
                break;
        if (!table->ordinal || !table->name)
            return ORX_ERROR_INVALID_ORDINAL;
        name = table->name;
        void* p = own(name);
        if (!p)
            return ORX_ERROR_INVALID_ORDINAL;
        *addr = p;
        return ORX_NO_ERROR;
    }
    void* p = own(name);
    if (!p)
        return ORX_ERROR_PROC_NOT_FOUND;
    *addr = p;
    return ORX_NO_ERROR;
}

OrxRc OrxQueryModuleName(OrxHModule hmod, uint32_t len, char* buf) {
    if (!buf || len == 0)
        return ORX_ERROR_INVALID_PARAMETER;
    ModuleTable& t = modules();
    std::lock_guard<std::mutex> g(t.lock);
    ModuleEntry* e = entryOf(t, hmod);
    if (!e)
        return ORX_ERROR_INVALID_HANDLE;
    if (e->path.size() + 1 > len)
        return ORX_ERROR_BUFFER_OVERFLOW;
    memcpy(buf, e->path.c_str(), e->path.size() + 1);
    return ORX_NO_ERROR;
}

OrxRc OrxQueryModuleHandle(const char* name, OrxHModule* hmod) {
    if (!hmod)
        return ORX_ERROR_INVALID_PARAMETER;
    *hmod = 0;
    if (!name || !*name)
        return ORX_ERROR_INVALID_NAME;
    std::string fallback;
    std::string file = resolveFile(name, &fallback);
    const std::string& tryName = file.empty() ? fallback : file;
    if (tryName.empty())
        return ORX_ERROR_FILE_NOT_FOUND;
    void* dl = dlopen(tryName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!dl)
        return ORX_ERROR_FILE_NOT_FOUND;
    link_map* map = linkMapOf(dl);
    ModuleTable& t = modules();
    std::lock_guard<std::mutex> g(t.lock);
    ensureProgram(t);
    if (OrxHModule h = findByMap(t, map)) {
        dlclose(dl);
        *hmod = h;
        return ORX_NO_ERROR;
    }
    // Loaded by other means (linked with the program): give it a handle that keeps it.
    return enter(t, dl, tryName, hmod);
}

OrxRc OrxQueryModFromEIP(OrxHModule* hmod, uint32_t* objNum, uint32_t len, char* buf,
                         uint32_t* offset, uintptr_t eip) {
    if (!hmod || !objNum || !buf || !offset)
        return ORX_ERROR_INVALID_PARAMETER;
    *hmod = 0;
    Dl_info info;
    link_map* map = nullptr;
    if (!dladdr1((void*)eip, &info, (void**)&map, RTLD_DL_LINKMAP) || !map)
        return ORX_ERROR_INVALID_ADDRESS;
    ModuleTable& t = modules();
    std::lock_guard<std::mutex> g(t.lock);
    ensureProgram(t);
    OrxHModule h = findByMap(t, map);
    if (!h) {
        void* dl = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (!dl)
            return ORX_ERROR_INVALID_ADDRESS;
        OrxRc rc = enter(t, dl, info.dli_fname, &h);
        if (rc)
            return rc;
    }
    const std::string& path = t.slots[h - 1].path;
    if (path.size() + 1 > len)
        return ORX_ERROR_BUFFER_OVERFLOW;
    memcpy(buf, path.c_str(), path.size() + 1);
    *hmod = h;
    *objNum = 0;
    *offset = (uint32_t)(eip - (uintptr_t)info.dli_fbase);
    return ORX_NO_ERROR;
}

}  // extern "C"
