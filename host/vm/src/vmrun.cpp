// vmrun: runs a Java main class on the host virtual machine.
//   vmrun [-Xmx<size>] [-Xms<size>] [-Xss<size>] [-D<k>=<v>] [-cp <path>] <MainClass> [args...]
#include "vm.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#ifndef VEXAVM_DEFAULT_BOOTCLASSPATH
#define VEXAVM_DEFAULT_BOOTCLASSPATH ""
#endif

static bool parse_size(const char *s, size_t *out) {
    char *end;
    unsigned long long v = strtoull(s, &end, 10);
    if (end == s) return false;
    switch (*end) {
    case 'k': case 'K': v <<= 10; end++; break;
    case 'm': case 'M': v <<= 20; end++; break;
    case 'g': case 'G': v <<= 30; end++; break;
    default: break;
    }
    if (*end || v == 0 || v > (3ULL << 30)) return false;
    *out = size_t(v);
    return true;
}

static std::vector<std::string> split_path(const std::string &p) {
    std::vector<std::string> out;
    size_t b = 0;
    while (b <= p.size()) {
        size_t e = p.find(':', b);
        if (e == std::string::npos) e = p.size();
        if (e > b) out.push_back(p.substr(b, e - b));
        b = e + 1;
    }
    return out;
}

static int usage() {
    fprintf(stderr, "Usage: vmrun [-Xmx<size>] [-Xms<size>] [-Xss<size>] [-D<name>=<value>] -cp <path> <MainClass> [args...]\n");
    return 1;
}

int main(int argc, char **argv) {
    vm::Options o;
    std::string cp = getenv("CLASSPATH") ? getenv("CLASSPATH") : ".";
    std::string boot = getenv("VEXAVM_BOOTCLASSPATH") ? getenv("VEXAVM_BOOTCLASSPATH") : VEXAVM_DEFAULT_BOOTCLASSPATH;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "-cp") || !strcmp(a, "-classpath") || !strcmp(a, "--class-path")) {
            if (++i >= argc) return usage();
            cp = argv[i];
        } else if (!strncmp(a, "-Xmx", 4)) {
            if (!parse_size(a + 4, &o.heap_max)) {
                fprintf(stderr, "Invalid maximum heap size: %s\n", a);
                return 1;
            }
        } else if (!strncmp(a, "-Xms", 4)) {
            if (!parse_size(a + 4, &o.heap_initial)) {
                fprintf(stderr, "Invalid initial heap size: %s\n", a);
                return 1;
            }
        } else if (!strncmp(a, "-Xss", 4)) {
            if (!parse_size(a + 4, &o.java_stack)) {
                fprintf(stderr, "Invalid thread stack size: %s\n", a);
                return 1;
            }
        } else if (!strncmp(a, "-Xbootclasspath:", 16)) {
            boot = a + 16;
        } else if (!strncmp(a, "-D", 2)) {
            std::string kv = a + 2;
            size_t eq = kv.find('=');
            o.properties.emplace_back(kv.substr(0, eq), eq == std::string::npos ? "" : kv.substr(eq + 1));
        } else if (!strcmp(a, "-Xint") || !strncmp(a, "-XX:", 4) || !strcmp(a, "-ea") || !strcmp(a, "-da")) {
            // accepted for compatibility with other launchers
        } else {
            fprintf(stderr, "Unrecognized option: %s\n", a);
            return usage();
        }
    }
    if (i >= argc) return usage();
    if (o.heap_initial > o.heap_max) o.heap_initial = o.heap_max;
    o.classpath = split_path(cp);
    o.bootclasspath = split_path(boot);
    std::string mainClass = argv[i++];
    std::vector<std::string> args(argv + i, argv + argc);
    return vm::run_main(o, mainClass, args);
}
