// Fixtures shared by the encoder, layer and scheduler tests: an emission state with
// both passes, byte formatting, and an independent disassembly through objdump.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "gen_cs_int.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "gen_native_code.h"
#include "gen_services.h"
#include "inst_sched.h"
#include "jit_wmem.h"

namespace enc_test {

// Sets the processor type (and its cmov/MMX features) for one scope.
struct ProcessorType {
    int saved;
    int saved_mmx;
    int saved_cmov;
    explicit ProcessorType(int type, int mmx = 1, int cmov = 1)
        : saved(lumora_processor_type), saved_mmx(lumora_processor_mmx_support),
          saved_cmov(lumora_processor_cmov_support) {
        lumora_processor_type = type;
        lumora_processor_mmx_support = mmx;
        lumora_processor_cmov_support = cmov;
    }
    ~ProcessorType() {
        lumora_processor_type = saved;
        lumora_processor_mmx_support = saved_mmx;
        lumora_processor_cmov_support = saved_cmov;
    }
};

// The method record of an emission made outside a compilation: what the emitters read of it
// is its method pool, where they take their work records (one pool per process).
inline methodinformation* pool_minfo() {
    static MinfoT m{};
    if (m.wsid == nullptr) {
        fake_vm_start_compiler();
        m.wsid = jit_wmem_init(0, FALSE);
    }
    return &m;
}

// A zeroed block record: the encoder counts the current block's code size in it.
struct FakeBlock : bbattribute {
    FakeBlock() { memset(static_cast<bbattribute*>(this), 0, sizeof(bbattribute)); }
};

// An emission state over an executable code buffer.
struct Emission {
    INSTATTR ia{};
    instgenattribute_md md{};
    unsigned char* code = nullptr;
    size_t code_size = 1 << 16;
    unsigned char scratch[64];

    Emission() {
        code = static_cast<unsigned char*>(
            mmap(nullptr, code_size, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ia.md = &md;
        md.current_sp_offset = -64;   // inside a frame
        write_pass();
    }
    ~Emission() { munmap(code, code_size); }

    void write_pass(size_t at = 0) {
        ia.pass = 2;
        ia.status = IS_NO_SCHEDULING;
        ia.ccp = code + at;
        md.code_area_top = code;
        md.used_regs = 0;
    }
    void size_pass() {
        ia.pass = 1;
        ia.status = IS_NO_SCHEDULING;
        ia.ccp = scratch;
        ia.native_code_size = 0;
        md.used_regs = 0;
    }
    // The scheduler's control record, from the method pool (that of the process when the
    // emission has no method record).
    void start_scheduler() {
        methodinformation* own = ia.minfo;
        if (own == nullptr) ia.minfo = pool_minfo();
        ASSERT_EQ(cs_method_initialize(&ia), 0);
        ia.minfo = own;
    }
    // Write pass with the scheduler on.
    void scheduled_pass(size_t at = 0) {
        write_pass(at);
        if (ia.cs_ctrl == nullptr) start_scheduler();
        ia.status = IS_CS_SCOPE;
        cs_bb_initialize(&ia, ia.ccp);
    }
    // Closes the window and returns the end of the code.
    CODEPTR finish() {
        if (is_CS_scope(&ia)) {
            ia.status &= ~IS_CS_SCOPE;
            ia.ccp = cs_bb_finalize(&ia);
        }
        return ia.ccp;
    }
    std::vector<uint8_t> bytes(size_t from = 0) const {
        return std::vector<uint8_t>(code + from, ia.ccp);
    }
};

inline std::string hex(const std::vector<uint8_t>& v) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < v.size(); i++) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", v[i]);
        s += b;
    }
    return s;
}

inline std::vector<uint8_t> parse_hex(const std::string& s) {
    std::vector<uint8_t> v;
    std::istringstream in(s);
    std::string t;
    while (in >> t) v.push_back(static_cast<uint8_t>(std::stoul(t, nullptr, 16)));
    return v;
}

// One disassembled instruction: offset and the text (whitespace collapsed).
struct DisasmLine {
    size_t offset;
    std::string text;
};

inline std::string collapse(const std::string& s) {
    std::string out;
    bool sp = false;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            sp = !out.empty();
            continue;
        }
        if (sp) out += ' ';
        sp = false;
        out += c;
    }
    return out;
}

// Disassembles blobs with objdump (intel syntax), the independent check of the tables: all of
// them in one objdump run, each from a file of its own. A process started from the test program
// (a fork of the emulated program) costs many times the disassembly, so a case that looks at
// many methods collects them (Listings below) and has them disassembled together.
inline std::vector<std::vector<DisasmLine>> objdump_all(const std::vector<std::vector<uint8_t>>& blobs) {
    std::vector<std::vector<DisasmLine>> lines(blobs.size());
    char dir[] = "/tmp/vexa-enc-XXXXXX";
    if (blobs.empty() || !mkdtemp(dir)) return lines;
    std::vector<std::string> paths;
    std::map<std::string, size_t> index;
    std::string files;
    for (size_t i = 0; i < blobs.size(); i++) {
        paths.push_back(std::string(dir) + "/" + std::to_string(i));
        if (blobs[i].empty()) continue;   // nothing to list (objdump would refuse an empty file)
        FILE* f = std::fopen(paths[i].c_str(), "wb");
        if (!f) continue;
        bool ok = std::fwrite(blobs[i].data(), 1, blobs[i].size(), f) == blobs[i].size();
        if (std::fclose(f) == 0 && ok) {
            index[paths[i]] = i;
            files += " " + paths[i];
        }
    }
    const char* od = std::getenv("VEXA_OBJDUMP");
    std::string cmd = std::string(od ? od : "objdump") + " -D -b binary -m i386 -M intel" + files;
    if (!files.empty()) {
        if (FILE* p = popen(cmd.c_str(), "r")) {
            std::vector<DisasmLine>* into = nullptr;
            char line[512];
            while (fgets(line, sizeof line, p)) {
                std::string l(line);
                if (!l.empty() && l.back() == '\n') l.pop_back();
                // "<file>:     file format binary" starts the listing of that file
                size_t head = l.find(":     file format ");
                if (head != std::string::npos && index.count(l.substr(0, head))) {
                    into = &lines[index[l.substr(0, head)]];
                    continue;
                }
                size_t colon = l.find(":\t");
                if (colon == std::string::npos || !into) continue;
                std::string off = collapse(l.substr(0, colon));
                if (off.empty() || off.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
                size_t t2 = l.find('\t', colon + 2);
                if (t2 == std::string::npos) continue;   // continuation of a long instruction
                into->push_back({std::stoul(off, nullptr, 16), collapse(l.substr(t2 + 1))});
            }
            pclose(p);
        }
    }
    for (auto& path : paths) unlink(path.c_str());
    rmdir(dir);
    return lines;
}

inline std::vector<DisasmLine> objdump(const uint8_t* bytes, size_t n) {
    return objdump_all({std::vector<uint8_t>(bytes, bytes + n)}).front();
}

// The listing as text, one instruction a line.
inline std::string text_of(const std::vector<DisasmLine>& lines) {
    std::string d;
    for (auto& l : lines) d += l.text + "\n";
    return d;
}

// The disassemblies a case checks, collected while it runs and checked together (one objdump
// run) when it calls check() or leaves the scope:
//   enc_test::Listings listings;
//   listings.add(code, size, what, [=](const std::vector<enc_test::DisasmLine>& l) { EXPECT_...; });
// The bytes are copied when added; each check runs under a SCOPED_TRACE of its `what`.
class Listings {
public:
    using Check = std::function<void(const std::vector<DisasmLine>&)>;
    Listings() = default;
    Listings(const Listings&) = delete;
    Listings& operator=(const Listings&) = delete;
    ~Listings() { check(); }

    void add(const uint8_t* bytes, size_t n, std::string what, Check check) {
        blobs_.emplace_back(bytes, bytes + n);
        whats_.push_back(std::move(what));
        checks_.push_back(std::move(check));
    }
    void check() {
        if (blobs_.empty()) return;
        auto lines = objdump_all(blobs_);
        for (size_t i = 0; i < checks_.size(); i++) {
            SCOPED_TRACE(whats_[i]);
            EXPECT_FALSE(lines[i].empty() && !blobs_[i].empty()) << "objdump listed nothing";
            checks_[i](lines[i]);
        }
        blobs_.clear();
        whats_.clear();
        checks_.clear();
    }

private:
    std::vector<std::vector<uint8_t>> blobs_;
    std::vector<std::string> whats_;
    std::vector<Check> checks_;
};

}  // namespace enc_test
