// Class path: directories and jar (zip) files; jar entries are inflated with zlib.
#include "vm.h"

#include <cstdio>
#include <map>
#include <memory>
#include <zlib.h>

namespace vm {

namespace {

struct ZipEntry {
    uint32_t method, csize, usize, local_offset;
};

struct ZipFile {
    std::vector<uint8_t> data;
    std::map<std::string, ZipEntry> entries;
    bool ok = false;
};

std::map<std::string, std::unique_ptr<ZipFile>> zips;

inline uint32_t le16(const uint8_t *p) { return p[0] | (p[1] << 8); }
inline uint32_t le32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

bool read_file(const std::string &path, std::vector<uint8_t> &out) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        out.insert(out.end(), buf, buf + n);
    }
    fclose(f);
    return true;
}

ZipFile *open_zip(const std::string &path) {
    auto it = zips.find(path);
    if (it != zips.end()) {
        return it->second->ok ? it->second.get() : nullptr;
    }
    auto z = std::make_unique<ZipFile>();
    ZipFile *zp = z.get();
    zips[path] = std::move(z);
    if (!read_file(path, zp->data) || zp->data.size() < 22) {
        return nullptr;
    }
    const uint8_t *d = zp->data.data();
    size_t n = zp->data.size();
    // end of central directory: search backwards over a possible comment
    size_t eocd = SIZE_MAX;
    for (size_t i = n - 22 + 1; i-- > 0 && n - i <= 22 + 65535;) {
        if (le32(d + i) == 0x06054b50) {
            eocd = i;
            break;
        }
    }
    if (eocd == SIZE_MAX) {
        return nullptr;
    }
    uint32_t count = le16(d + eocd + 10);
    uint32_t cdoff = le32(d + eocd + 16);
    size_t p = cdoff;
    for (uint32_t i = 0; i < count; i++) {
        if (p + 46 > n || le32(d + p) != 0x02014b50) {
            return nullptr;
        }
        uint32_t nlen = le16(d + p + 28), xlen = le16(d + p + 30), clen = le16(d + p + 32);
        if (p + 46 + nlen > n) {
            return nullptr;
        }
        ZipEntry e{le16(d + p + 10), le32(d + p + 20), le32(d + p + 24), le32(d + p + 42)};
        zp->entries[std::string(reinterpret_cast<const char *>(d + p + 46), nlen)] = e;
        p += 46 + nlen + xlen + clen;
    }
    zp->ok = true;
    return zp;
}

bool zip_read(ZipFile *z, const std::string &name, std::vector<uint8_t> &out) {
    auto it = z->entries.find(name);
    if (it == z->entries.end()) {
        return false;
    }
    const ZipEntry &e = it->second;
    const uint8_t *d = z->data.data();
    size_t n = z->data.size();
    if (size_t(e.local_offset) + 30 > n || le32(d + e.local_offset) != 0x04034b50) {
        return false;
    }
    size_t start = e.local_offset + 30 + le16(d + e.local_offset + 26) + le16(d + e.local_offset + 28);
    if (start + e.csize > n) {
        return false;
    }
    if (e.method == 0) {
        out.assign(d + start, d + start + e.csize);
        return true;
    }
    // a damaged directory may claim any size: deflate expands at most about 1032 times
    if (e.method != 8 || e.usize > uint64_t(e.csize) * 1032 + 1024) {
        return false;
    }
    out.resize(e.usize);
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) {
        return false;
    }
    s.next_in = const_cast<uint8_t *>(d + start);
    s.avail_in = e.csize;
    s.next_out = out.data();
    s.avail_out = e.usize;
    int r = inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return r == Z_STREAM_END && s.total_out == e.usize;
}

bool is_jar(const std::string &p) {
    return p.size() > 4 && (p.compare(p.size() - 4, 4, ".jar") == 0 || p.compare(p.size() - 4, 4, ".zip") == 0);
}

} // namespace

bool read_jar_entry(const std::string &jar, const std::string &entry, std::vector<uint8_t> &out) {
    ZipFile *z = open_zip(jar);
    return z && zip_read(z, entry, out);
}

// Finds the bytes of class `name` (internal form) on a path list.
bool load_class_bytes(const std::vector<std::string> &path, const char *name, std::vector<uint8_t> &out) {
    std::string file = std::string(name) + ".class";
    for (const std::string &p : path) {
        if (is_jar(p)) {
            if (read_jar_entry(p, file, out)) {
                return true;
            }
        } else if (read_file(p + "/" + file, out)) {
            return true;
        }
    }
    return false;
}

} // namespace vm
