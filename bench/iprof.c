/*
 * Attributes the guest instructions a program runs under the user-mode emulator to the code
 * that ran them: a plugin of the emulator (dynamically linked build only), loaded with
 *   qemu-i386 -plugin iprof.so,out=FILE PROGRAM ...   (or QEMU_PLUGIN=iprof.so,out=FILE)
 * It counts the runs of every translated block and, when the program ends, writes one line per
 * translation in the order they were made (a block translated again, its code rewritten or the
 * cache flushed, has another),
 *   tb GUEST_ADDRESS INSTRUCTIONS_RUN INSTRUCTIONS_IN_BLOCK
 * followed by the emulator's own memory map ("map" lines, /proc/self/maps), in which a guest
 * file mapping appears at the guest address plus the guest base; "base" gives that offset.
 * bench/iprof.py turns the file into a table of functions (symbols from nm of the mapped files).
 * Counters are updated without atomics (a multi-threaded program may lose a few counts).
 *
 * The emulator's plugin interface is declared here by hand, only what is used (interface
 * version 1).
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint64_t plugin_id;
struct plugin_tb;
struct plugin_insn;
enum { INLINE_ADD_U64 = 0 };

extern size_t qemu_plugin_tb_n_insns(const struct plugin_tb *tb);
extern uint64_t qemu_plugin_tb_vaddr(const struct plugin_tb *tb);
extern struct plugin_insn *qemu_plugin_tb_get_insn(const struct plugin_tb *tb, size_t idx);
extern void *qemu_plugin_insn_haddr(const struct plugin_insn *insn);
extern uint64_t qemu_plugin_insn_vaddr(const struct plugin_insn *insn);
extern void qemu_plugin_register_vcpu_tb_trans_cb(plugin_id id, void (*cb)(plugin_id, struct plugin_tb *));
extern void qemu_plugin_register_vcpu_tb_exec_inline(struct plugin_tb *tb, int op, void *ptr, uint64_t imm);
extern void qemu_plugin_register_atexit_cb(plugin_id id, void (*cb)(plugin_id, void *), void *userdata);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

/* One record per translation. */
struct block {
    uint64_t runs;
    uint64_t vaddr;
    uint32_t insns;
};

enum { CHUNK = 4096 };
struct chunk {
    struct chunk *next;
    size_t used;
    struct block blocks[CHUNK];
};

static struct chunk *chunks;
static char out_path[4096];
static int64_t guest_base;
static int have_base;

static struct block *new_block(void)
{
    if (chunks == NULL || chunks->used == CHUNK) {
        struct chunk *c = calloc(1, sizeof *c);
        if (c == NULL)
            return NULL;
        c->next = chunks;
        chunks = c;
    }
    return &chunks->blocks[chunks->used++];
}

static void on_translate(plugin_id id, struct plugin_tb *tb)
{
    (void)id;
    struct block *b = new_block();
    if (b == NULL)
        return;
    b->vaddr = qemu_plugin_tb_vaddr(tb);
    b->insns = (uint32_t)qemu_plugin_tb_n_insns(tb);
    if (!have_base && b->insns > 0) {
        struct plugin_insn *insn = qemu_plugin_tb_get_insn(tb, 0);
        guest_base = (int64_t)(intptr_t)qemu_plugin_insn_haddr(insn) - (int64_t)qemu_plugin_insn_vaddr(insn);
        have_base = 1;
    }
    qemu_plugin_register_vcpu_tb_exec_inline(tb, INLINE_ADD_U64, &b->runs, 1);
}

static void at_end(plugin_id id, void *userdata)
{
    (void)id;
    (void)userdata;
    FILE *f = out_path[0] != '\0' ? fopen(out_path, "w") : NULL;
    if (f == NULL)
        f = stderr;
    fprintf(f, "base %lld\n", (long long)guest_base);
    /* in the order of translation: the list holds the newest chunk first */
    struct chunk *oldest_first = NULL;
    while (chunks != NULL) {
        struct chunk *next = chunks->next;
        chunks->next = oldest_first;
        oldest_first = chunks;
        chunks = next;
    }
    chunks = oldest_first;
    for (struct chunk *c = chunks; c != NULL; c = c->next)
        for (size_t i = 0; i < c->used; i++)
            fprintf(f, "tb %llx %llu %u\n", (unsigned long long)c->blocks[i].vaddr,
                    (unsigned long long)(c->blocks[i].runs * c->blocks[i].insns), c->blocks[i].insns);
    FILE *maps = fopen("/proc/self/maps", "r");
    if (maps != NULL) {
        char line[8192];
        while (fgets(line, sizeof line, maps) != NULL)
            fprintf(f, "map %s", line);
        fclose(maps);
    }
    if (f != stderr)
        fclose(f);
}

__attribute__((visibility("default"))) int qemu_plugin_install(plugin_id id, const void *info, int argc, char **argv)
{
    (void)info;
    for (int i = 0; i < argc; i++) {
        if (strncmp(argv[i], "out=", 4) != 0 || strlen(argv[i] + 4) >= sizeof out_path) {
            fprintf(stderr, "iprof: unknown argument %s (out=FILE)\n", argv[i]);
            return -1;
        }
        strcpy(out_path, argv[i] + 4);
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, at_end, NULL);
    return 0;
}
