/*
 * Counts the guest instructions a program runs under the user-mode emulator, for
 * BENCH_TIME=insns in bench/run.sh: a plugin of the emulator (built for the host by run.sh),
 * loaded with   -plugin icount.so,out=FILE   (or QEMU_PLUGIN=icount.so,out=FILE), that adds
 * each translated block's instruction count to one counter every time the block runs and
 * writes "insns N" to FILE (standard error without out=) when the program ends.
 * The counter is updated without atomics: the threads of a multi-threaded program may lose a
 * few counts between them, far below what the comparisons here look at.
 *
 * The emulator's plugin interface is declared here by hand, only what is used (interface
 * version 1).
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef uint64_t plugin_id;
struct plugin_tb;
enum { INLINE_ADD_U64 = 0 };

extern size_t qemu_plugin_tb_n_insns(const struct plugin_tb *tb);
extern void qemu_plugin_register_vcpu_tb_trans_cb(plugin_id id, void (*cb)(plugin_id, struct plugin_tb *));
extern void qemu_plugin_register_vcpu_tb_exec_inline(struct plugin_tb *tb, int op, void *ptr, uint64_t imm);
extern void qemu_plugin_register_atexit_cb(plugin_id id, void (*cb)(plugin_id, void *), void *userdata);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

static uint64_t executed;
static char out_path[4096];

static void on_translate(plugin_id id, struct plugin_tb *tb)
{
    (void)id;
    qemu_plugin_register_vcpu_tb_exec_inline(tb, INLINE_ADD_U64, &executed, qemu_plugin_tb_n_insns(tb));
}

static void at_end(plugin_id id, void *userdata)
{
    (void)id;
    (void)userdata;
    FILE *f = out_path[0] != '\0' ? fopen(out_path, "w") : NULL;
    fprintf(f != NULL ? f : stderr, "insns %llu\n", (unsigned long long)executed);
    if (f != NULL)
        fclose(f);
}

__attribute__((visibility("default"))) int qemu_plugin_install(plugin_id id, const void *info, int argc, char **argv)
{
    (void)info;
    for (int i = 0; i < argc; i++) {
        if (strncmp(argv[i], "out=", 4) != 0 || strlen(argv[i] + 4) >= sizeof out_path) {
            fprintf(stderr, "icount: unknown argument %s (out=FILE)\n", argv[i]);
            return -1;
        }
        strcpy(out_path, argv[i] + 4);
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, at_end, NULL);
    return 0;
}
