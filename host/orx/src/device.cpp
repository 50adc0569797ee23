// Devices whose drivers live in this process: a name registry and open handles.
#include "internal.h"

#include <strings.h>

#include <map>
#include <mutex>
#include <string>

namespace {

struct Driver {
    OrxDeviceHandler handler;
    void* driver;
};

struct Key {
    std::string name;
    bool operator<(const Key& o) const { return strcasecmp(name.c_str(), o.name.c_str()) < 0; }
};

constexpr OrxHFile kFirstHandle = 0x8000;

struct Registry {
    std::mutex lock;
    std::map<Key, Driver> drivers;
    std::map<OrxHFile, std::string> handles;   // open handle -> device name
    OrxHFile nextHandle = kFirstHandle;
};

// Never destroyed: the unload hooks of libraries still loaded when the process ends run after
// the static destructors, and close their devices then.
Registry& registry() {
    static Registry& r = *new Registry;
    return r;
}

}  // namespace

OrxRc orxRegisterDevice(const char* name, OrxDeviceHandler handler, void* driver) {
    if (!name || !*name)
        return ORX_ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    if (handler)
        r.drivers[Key{name}] = Driver{handler, driver};
    else
        r.drivers.erase(Key{name});
    return ORX_NO_ERROR;
}

OrxRc OrxOpen(const char* name, OrxHFile* h, uint32_t* action, uint32_t, uint32_t, uint32_t,
              uint32_t, void*) {
    if (!name || !h)
        return ORX_ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    if (!r.drivers.count(Key{name}))
        return ORX_ERROR_OPEN_FAILED;
    OrxHFile nh = r.nextHandle++;
    r.handles[nh] = name;
    *h = nh;
    if (action)
        *action = 1;
    return ORX_NO_ERROR;
}

OrxRc OrxClose(OrxHFile h) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    return r.handles.erase(h) ? ORX_NO_ERROR : ORX_ERROR_INVALID_HANDLE;
}

OrxRc OrxDevIOCtl(OrxHFile h, uint32_t category, uint32_t function, void* parm,
                  uint32_t parmMax, uint32_t* parmLen, void* data, uint32_t dataMax,
                  uint32_t* dataLen) {
    if (h < kFirstHandle)
        return orxFileDevIOCtl((int32_t)h, category, function, parm, parmMax, parmLen, data, dataMax, dataLen);
    Driver d;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.lock);
        auto it = r.handles.find(h);
        if (it == r.handles.end())
            return ORX_ERROR_INVALID_HANDLE;
        auto dr = r.drivers.find(Key{it->second});
        if (dr == r.drivers.end())
            return ORX_ERROR_INVALID_HANDLE;
        d = dr->second;
    }
    // The driver runs without the registry lock: it may take its own locks and sleep.
    return d.handler(d.driver, category, function, parm, parmMax, parmLen, data, dataMax,
                     dataLen);
}
