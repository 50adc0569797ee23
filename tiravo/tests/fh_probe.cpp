// Loads the layer with a given file-handle limit and prints the limit its start-up left.
// Usage: tiravo_fh_probe <layer path> <limit before loading>
#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = (rlim_t)atoi(argv[2]);
    if (setrlimit(RLIMIT_NOFILE, &rl) != 0)
        return 3;
    if (!dlopen(argv[1], RTLD_NOW)) {
        fprintf(stderr, "%s\n", dlerror());
        return 4;
    }
    getrlimit(RLIMIT_NOFILE, &rl);
    printf("limit %lu\n", (unsigned long)rl.rlim_cur);
    return 0;
}
