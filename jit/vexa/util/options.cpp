// Compile and debug options.
//
// Option strings are names separated by ";", each optionally followed by a sub-option in
// parentheses and by a class/method restriction in braces, e.g.
//   NALL;COMPILING(SIGNATURE;verbose);SKIP{java/lang/String}{hash*}
// Entries live in one 256-bucket table shared by compile and debug options and are never
// removed; their records and strings come from pools taken from the virtual machine's heap.
#include "jit_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lumora_services.h"

optionsSetT optionsSet = {0, 0};
uint8_t methodSpecificOptions = 0;
hashT *hashTbl[OPTION_HASH_BUCKETS];
char documentationOnly[] = "#";

namespace {

struct OptionGroup {
    const char *name;
    const char *const *implied;
    size_t n_implied;
};

}  // namespace

const char *const documentedOptions[] = {
    "FORCE", "SKIP", "NALL", "NQOPTIMIZE", "NINLINING", "NMI_STATIC", "NMI_NONVIRTUAL",
    "NMI_VIRTUAL", "NMI_INTERFACE", "NMI_EXTTAILREC", "NMI_TAILREC", "NMI_RECUNFOLD",
    "NMI_DVIRTUAL", "NMI_DINTERFACE", "NMI_DVIRTUAL_ONLY", "NMI_DINTERFACE_ONLY",
    "NMI_VIRTUALRECURTION", "NMI_CHAPATCH", "NMI_HALFDEVIRTUAL", "NMI_TRIVIAL", "NMI_TINY",
    "NMI_TRIVIAL_BY_CATTR", "NMI_SYNC", "NMI_TRY", "NMI_JSR", "NMI_LOOP", "NMI_UNRESOLVED",
    "NMI_IN_LOOP", "NMI_OUTOF_LOOP", "NMI_IN_TRY", "NMI_IN_SYNC", "NMI_NESTEDVIRTUAL",
    "NMI_USE_MCCINFO", "NMI_FRAMEINFO", "NMI_CLASSFLOW", "NMI_PSC4APPEND", "NMI_PREEXISTENCE",
    "NMI_MATHCALL", "NBCOPT", "NARRAYCHECK_IDX_KILL", "NPSEUDOOP", "NSCEVAL", "NLDCTABLE", "NSWOPT",
    "NDUPLPCNTR", "NSHRINKLVAR", "NLOOPVERSIONING", "NOBJHDRCACHE", "SCHEDULE", "NSCHEDULE",
    "NSCHEDULE_COMPENSATION", "NTITLE", "TITLE", "NPRIVATIZE", "NDATAFLOW", "NMMI2JIT",
    "NRECOMPILATION", "USE_CP_HML", "NQUICKCOMPILE", "NQIMPACT", "SPECIALIZATION",
    "INSTRUMENTATION", "ALLQUICKCOMPILE", "ALLBASECOMPILE", "RECOMPILING", "RECOMPILING_SPEC",
    "COMPILING", "LOADING", "RESOLVING", "NCHA", "NCHAPATCH", "NDFPRIVATIZE", "NINLINE_ARRAYCOPY",
    "NSCC_CACHE", "NSEPARATE_RARE_PATH", "NQCOPYPROPA", "NQCOPYPROPA_FROM_BB", "NQCOPYPROPA_TO_BB",
    "NQCOPYFINAL_FROM_BB", "NQCOPYFINAL_TO_BB", "NQCOPYPROPA_CLASSVAR", "NQCOPYPROPA_ARG",
    "NQCOPYPROPA_ARG_FWD", "NQDEADSTORE", "NQNULLCHECK", "NQNULLCHECK_DEREFS", "NQCOMMONING",
    "NQCOMMONING_EXXX", "NQUSE_ESCAPEINFO", "NQUD_DU", "NQSYNCOPT", "NQMOVECOPY", "NQARRAYCHECK",
    "NQRANGEANALYSIS", "NQCONSTRAINTPROPA", "NQREACHDEF", "NRENAMING", "STACK_CUTTING",
    "STACKPROBE", "NSTACKPROBE", "NTRIVINLINING", "NEXCEPTION_ID", "NQFSESCAPE", "NQFSEA_SAVE",
    "NQFSEA_DB", "NQFSEA_SCALAR_REPLACE", "NQFSEA_STACK_ALLOC", "NQFSEA_ELIM_SYNC", "QFSEA_IPA",
    "QFSEA_BARRIER", "NIPA", "NIPA_EA", "NIPA_ST", "IPA_PRECISE", "NBUILTIN", "NINLINENEW",
    "NINLINECAST", "NQCOMMONING_PUT", "NRTA", "NEXCEPTION_CHK_XFORM", "NCHAOPT", "NLOOPINFO",
    "NBBDFSSORT", "NQDELAYEDINDEX", "NQDUPREMOVE", "NNEWDFS", "NCOLORQUAD", "NINLINEJSR",
    "NCUTRAREPATH", "NCLASSFLOW", "NQCLASSFLOW", "NQCLSINIT", "NSPECIALIZED_OPT", "NINLINE_ATHROW",
    "NPROF_THROWCATCH", "NQCLASSFLOW_INLINING", "NPREEXISTENCE", "NQCLASSFLOW_CHANGE_INVOKE",
    "NCLASSFLOW_DELETE_CHA", "NDOPT", "NDOPT_TPREMOVE", "NDOPT_VERSION", "NDOPT_STRIDE",
    "NDOPT_INDUCTION", "NDOPT_JUGGLE", "NDOPT_SCHEDULE", "NDOPT_HYPERBLOCK", "NDOPT_CSPECULATE",
    "NDOPT_DSPECULATE", "NDOPT_ESPECULATE", "NDOPT_DEADSTORE", "NDOPT_COUNTDOWN", "NDIV_REM",
    "NDOPT_REFORM", "NDOPT_COMMON", "NDOPT_SIMPLIFY", "NDOPT_COPYPROPA", "NDOPT_SHRINK_DAG",
    "USE_MONLIB", "SSE_CODEGEN", "SSE2_CODEGEN", "WRITE_BARRIER", "break_before", "break_after",
    "trace", "sticky", "rt", "map", "FIXB", "BASE", "TRVS", "FLAN", "NMIN", "RMIN", "TREC", "IMIN",
    "xMIN", "COMM", "LVER", "DPLC", "NTTL", "PRIV", "DFAO", "REGA", "FRMI", "CHA", "OPC", "TYAC",
    "TPRF", "schd", "DOPT", "QIC", "ALL", "resolve", "committed", "codegen", "gateglue",
    "initforcomp", "freeclass", "phases", "ilaux", "prequad", "bctraverse", "bcpattern", "shrink",
    "genquad", "bb", "gendfs", "genlinfo", "stack_regs", "what", "deadstore", "copyprop",
    "goto_elim", "fsescape", "fsescape_summary", "ud_du", "genQ_lvar", "tiling", "constraint_propa",
    "bopt", "qopt", "catch", "inline_jsr", "jsrbwd", "spill_fill_remove", "new_coloring", "pred",
    "sync", "rare_path", "startup", "stat_out", "NQLIVEVAR", "ONEPASS_CODEGEN",
};
static const char *const implied_NALL[] = {
    "NQOPTIMIZE", "NINLINING", "NPSEUDOOP", "NBCOPT", "NSCEVAL", "NLDCTABLE", "NSWOPT",
    "NDUPLPCNTR", "NSHRINKLVAR", "NLOOPVERSIONING", "NOBJHDRCACHE", "NSCHEDULE", "NPRIVATIZE",
    "NDATAFLOW", "NMMI2JIT", "NRECOMPILATION", "NQUICKCOMPILE", "NQIMPACT", "NCHA", "NCHAPATCH",
    "NDFPRIVATIZE", "NINLINE_ARRAYCOPY", "NSCC_CACHE", "NSEPARATE_RARE_PATH", "NQCONSTRAINTPROPA",
    "NTRIVINLINING", "NQFSESCAPE", "NIPA", "NIPA_EA", "NIPA_ST", "IPA_PRECISE", "NBUILTIN",
    "NINLINENEW", "NINLINECAST", "NQCOMMONING_PUT", "NRTA", "NEXCEPTION_CHK_XFORM", "NCHAOPT",
    "NLOOPINFO", "NBBDFSSORT", "NQDELAYEDINDEX", "NQDUPREMOVE", "NNEWDFS", "NCOLORQUAD",
    "NINLINEJSR", "NCUTRAREPATH", "NCLASSFLOW", "NQCLSINIT", "NSPECIALIZED_OPT", "NPREEXISTENCE",
    "NINLINE_ATHROW", "NQCLASSFLOW_INLINING", "NPROF_THROWCATCH", "NDOPT",
};
static const char *const implied_NQOPTIMIZE[] = {
    "NQCOPYPROPA", "NQCOPYPROPA_CLASSVAR", "NQDEADSTORE", "NQNULLCHECK", "NQCOMMONING", "NQUD_DU",
    "NQSYNCOPT", "NQMOVECOPY", "NQARRAYCHECK", "NQEXTEND", "NQRANGEANALYSIS", "NQREACHDEF",
};
static const char *const implied_NINLINING[] = {
    "NMI_STATIC", "NMI_NONVIRTUAL", "NMI_VIRTUAL", "NMI_INTERFACE", "NMI_EXTTAILREC", "NMI_TAILREC",
    "NMI_RECUNFOLD", "NMI_DVIRTUAL", "NMI_DINTERFACE", "NMI_DVIRTUAL_ONLY", "NMI_DINTERFACE_ONLY",
    "NMI_VIRTUALRECURTION", "NMI_CHAPATCH", "NMI_HALFDEVIRTUAL", "NMI_TRIVIAL", "NMI_TINY",
    "NMI_TRIVIAL_BY_CATTR", "NMI_SYNC", "NMI_TRY", "NMI_JSR", "NMI_LOOP", "NMI_UNRESOLVED",
    "NMI_IN_LOOP", "NMI_OUTOF_LOOP", "NMI_IN_TRY", "NMI_IN_SYNC", "NMI_NESTEDVIRTUAL",
    "NMI_USE_MCCINFO", "NMI_FRAMEINFO", "NMI_CLASSFLOW", "NMI_PSC4APPEND", "NMI_PREEXISTENCE",
    "NMI_MATHCALL",
};
const OptionGroup generic[] = {
    {"NALL", implied_NALL, sizeof(implied_NALL) / sizeof(implied_NALL[0])},
    {"NQOPTIMIZE", implied_NQOPTIMIZE, sizeof(implied_NQOPTIMIZE) / sizeof(implied_NQOPTIMIZE[0])},
    {"NINLINING", implied_NINLINING, sizeof(implied_NINLINING) / sizeof(implied_NINLINING[0])},
};
static const char *const implied_ALL[] = {
    "BASE", "TRVS", "FLAN", "xMIN", "COMM", "LVER", "DPLC", "PRIV", "DFAO", "REGA", "FRMI", "CHA",
    "OPC", "TPRF", "DOPT", "QIC",
};
static const char *const implied_xMIN[] = {
    "NMIN", "RMIN", "TREC", "IMIN",
};
const OptionGroup genericDebug[] = {
    {"ALL", implied_ALL, sizeof(implied_ALL) / sizeof(implied_ALL[0])},
    {"xMIN", implied_xMIN, sizeof(implied_xMIN) / sizeof(implied_xMIN[0])},
};
const int numDocumentedOptions = sizeof(documentedOptions) / sizeof(documentedOptions[0]);
static_assert(sizeof(documentedOptions) / sizeof(documentedOptions[0]) == 234);

static const char *const globalOptions[] = {"NCHA", "NRECOMPILATION", "WRITE_BARRIER"};

// ---------------------------------------------------------------------------------------
// Entry and string pools

static hashT *availableHash;
static hashT *unavailableHash;
static char *availableString;
static char *unavailableString;

static bool_t grow_hash_pool(size_t n)
{
    hashT *blk = static_cast<hashT *>(lumora_malloc(n * sizeof(hashT)));
    if (blk == nullptr)
        return FALSE;
    availableHash = blk;
    unavailableHash = blk + n;
    return TRUE;
}

static bool_t grow_string_pool(size_t bytes)
{
    char *blk = static_cast<char *>(lumora_malloc(bytes));
    if (blk == nullptr)
        return FALSE;
    availableString = blk;
    unavailableString = blk + bytes;
    return TRUE;
}

// Makes sure the string pool can take `len` bytes plus a terminator.
static bool_t reserve_strings(size_t len)
{
    if (availableString != nullptr && (size_t)(unavailableString - availableString) >= len + 1)
        return TRUE;
    return grow_string_pool((len & ~(size_t)3) + 40);
}

static char *copy_string(const char *s, size_t len)
{
    if (!reserve_strings(len))
        return nullptr;
    char *p = availableString;
    memcpy(p, s, len);
    p[len] = '\0';
    availableString += len + 1;
    return p;
}

// The restriction `old` followed by the `len` bytes of `more` as further class/method pairs:
// "old}{more".
static char *join_restrictions(const char *old, const char *more, size_t len)
{
    size_t olen = strlen(old);
    size_t total = olen + 2 + len;
    if (!reserve_strings(total))
        return nullptr;
    char *p = availableString;
    memcpy(p, old, olen);
    memcpy(p + olen, "}{", 2);
    memcpy(p + olen + 2, more, len);
    p[total] = '\0';
    availableString += total + 1;
    return p;
}

static hashT *new_entry(void)
{
    if (availableHash == nullptr || availableHash >= unavailableHash) {
        if (!grow_hash_pool(32))
            return nullptr;
    }
    hashT *e = availableHash++;
    memset(e, 0, sizeof(*e));
    return e;
}

// The first option string makes one block for entries and strings together.
static void first_pools(size_t len)
{
    if (availableHash != nullptr || availableString != nullptr)
        return;
    size_t s = (len & ~(size_t)3) + 2096;
    size_t n = s / 8;
    char *blk = static_cast<char *>(lumora_malloc(s + n * sizeof(hashT)));
    if (blk == nullptr)
        return;
    availableHash = reinterpret_cast<hashT *>(blk);
    unavailableHash = availableHash + n;
    availableString = blk + n * sizeof(hashT);
    unavailableString = availableString + s;
}

// ---------------------------------------------------------------------------------------
// Hash

static const uint32_t randnums[16] = {
    0x352B9D8F, 0x57A675BB, 0x3A8B24EB, 0x2E52202B, 0x26B7E13A, 0x40DE49A3, 0x43E9D23F, 0x2095066A,
    0x4367090B, 0x59AD218B, 0x1DAC4FB6, 0x4E9EC3AB, 0x6EEF8BE9, 0x112D2940, 0x45ED4CD3, 0x187BCE76,
};

static inline uint32_t fold31(uint32_t z)
{
    if (z & 0x80000000u)
        z = (z & 0x7FFFFFFFu) + 1;
    return z;
}

uint32_t hasher(int len, const char *chars)
{
    if (len <= 0)
        return 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(chars);
    uint32_t first = ((uint32_t)len * 0x24924924u) >> 29;   // ((len - 1) mod 7) + 1
    uint32_t hash = 0;
    unsigned r = 0;
    int pos = 0;
    int chunk_len = (int)first;
    while (pos < len) {
        unsigned char c[7] = {0, 0, 0, 0, 0, 0, 0};
        for (int k = 0; k < chunk_len; k++)
            c[7 - chunk_len + k] = s[pos + k];
        pos += chunk_len;
        chunk_len = 7;
        uint32_t x = (uint32_t)(c[0] & 0x0F) << 24 | (uint32_t)c[2] << 16 | (uint32_t)c[4] << 8 | c[6];
        uint32_t y = (uint32_t)((int32_t)((signed char)c[0] >> 4)) << 24 | (uint32_t)c[1] << 16 |
                     (uint32_t)c[3] << 8 | c[5];
        y += randnums[r];
        r = (r + 1) & 15;
        x += randnums[r];
        r = (r + 1) & 15;
        uint32_t xl = x & 0xFFFF, xh = x >> 16, yl = y & 0xFFFF, yh = y >> 16;
        uint32_t m = xl * yl;
        uint32_t l = xl * yh + xh * yl + (m >> 16);
        uint32_t h = xh * yh;
        uint32_t z = (m & 0xFFFF) + ((l & 0x7FFF) << 16) + (l >> 15) + 2 * h;
        z = fold31(z);
        hash = fold31(hash + z);
    }
    return hash;
}

static inline uint32_t bucket_of(const char *name, int len)
{
    return hasher(len, name) & 0xFF;
}

// ---------------------------------------------------------------------------------------
// Table

static hashT *lookup(const char *name, int len, uint32_t bucket)
{
    for (hashT *e = hashTbl[bucket]; e != nullptr; e = e->link) {
        if ((int)strlen(e->option) == len && memcmp(e->option, name, len) == 0)
            return e;
    }
    return nullptr;
}

static hashT *insert(char *option, uint32_t bucket)
{
    hashT *e = new_entry();
    if (e == nullptr)
        return nullptr;
    e->option = option;
    e->link = hashTbl[bucket];
    hashTbl[bucket] = e;
    return e;
}

static bool_t is_queried_only(const hashT *e)
{
    return e->suboption == documentationOnly;
}

static const char *documented_name(const char *name, int len)
{
    for (int i = 0; i < numDocumentedOptions; i++) {
        const char *d = documentedOptions[i];
        if ((int)strlen(d) == len && memcmp(d, name, len) == 0)
            return d;
    }
    return nullptr;
}

hashT *checkDocumentedOptions(const char *name, int len, uint32_t bucket, bool_t query)
{
    const char *doc = documented_name(name, len);
    if (doc == nullptr) {
        printf("WARNING: undocumented option %.*s %s\n", len, name, query ? "queried" : "specified");
        fflush(stdout);
    }
    if (!query)
        return nullptr;
    // Enter the queried name so that it is reported only once.
    char *option = doc != nullptr ? const_cast<char *>(doc) : copy_string(name, len);
    if (option == nullptr)
        return nullptr;
    hashT *e = insert(option, bucket);
    if (e != nullptr) {
        e->suboption = documentationOnly;
        e->restriction = nullptr;
        e->active = 0;
    }
    return e;
}

// Entries found by the queries, by the address of the name asked for: a compilation asks for
// the same few hundred names, mostly literals, again and again, and hashing them was a fifth
// of its work. A slot is only a hint: it is used when its entry carries the name asked for, so
// a name at a reused address or a slot written by another thread meanwhile just misses.
namespace {
constexpr unsigned kQueryCacheSlots = 512;
hashT *query_cache[kQueryCacheSlots];

inline hashT *&query_slot(const char *name)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(name);
    return query_cache[(a ^ (a >> 9)) % kQueryCacheSlots];
}
}  // namespace

// Finds a queried name; an absent one is entered as queried-only (with a warning when it is
// not documented).
static hashT *find_queried(const char *name)
{
    hashT *&slot = query_slot(name);
    hashT *hit = __atomic_load_n(&slot, __ATOMIC_RELAXED);
    if (hit != nullptr && strcmp(hit->option, name) == 0)
        return hit;
    int len = (int)strlen(name);
    uint32_t bucket = bucket_of(name, len);
    hashT *e = lookup(name, len, bucket);
    if (e == nullptr)
        checkDocumentedOptions(name, len, bucket, TRUE);
    else
        __atomic_store_n(&slot, e, __ATOMIC_RELAXED);
    return e;
}

// ---------------------------------------------------------------------------------------
// Parsing

static void setOptions(const char *str)
{
    size_t total = strlen(str);
    first_pools(total);
    reserve_strings(total);
    const char *p = str;
    while (*p != '\0') {
        const char *name = p;
        while (*p != '\0' && *p != ';' && *p != '(' && *p != '{')
            p++;
        int len = (int)(p - name);
        hashT *e = nullptr;
        if (len > 0) {
            uint32_t bucket = bucket_of(name, len);
            e = lookup(name, len, bucket);
            if (e == nullptr) {
                const char *doc = documented_name(name, len);
                char *option = doc != nullptr ? const_cast<char *>(doc) : copy_string(name, len);
                if (option != nullptr)
                    e = insert(option, bucket);
                if (e != nullptr)
                    e->active = 1;
                checkDocumentedOptions(name, len, bucket, FALSE);
            } else if (is_queried_only(e)) {
                // A name that was only asked for before is now really given.
                e->suboption = nullptr;
                e->active = e->restriction == nullptr;
            }
        }
        bool_t restriction_follows = FALSE;
        if (*p == '(') {
            const char *sub = ++p;
            while (*p != '\0' && *p != ')')
                p++;
            size_t sublen = (size_t)(p - sub);
            if (*p == ')')
                p++;
            if (e != nullptr &&
                (e->suboption == nullptr || strncmp(e->suboption, sub, sublen) != 0)) {
                char *copy = copy_string(sub, sublen);
                if (copy != nullptr)
                    e->suboption = copy;
            }
            if (*p == '{')
                restriction_follows = TRUE;
        } else if (*p == '{') {
            restriction_follows = TRUE;
        }
        if (restriction_follows) {
            const char *r = ++p;   // behind the outermost "{"
            while (*p != '\0' && !(*p == '}' && p[1] != '{'))
                p++;
            size_t rlen = (size_t)(p - r);
            if (*p == '}')
                p++;
            if (e != nullptr) {
                // A name given with a restriction again keeps the pairs of both: its earlier
                // class/method pairs, then the new ones.
                char *copy = e->restriction != nullptr ? join_restrictions(e->restriction, r, rlen)
                                                       : copy_string(r, rlen);
                if (copy != nullptr) {
                    methodSpecificOptions = 1;
                    e->restriction = copy;
                    e->active = 0;
                }
            }
        }
        if (*p == ';')
            p++;
    }
}

static void add_implied(const OptionGroup *groups, size_t n_groups, bool_t take_suboption)
{
    for (size_t g = 0; g < n_groups; g++) {
        const char *gname = groups[g].name;
        int glen = (int)strlen(gname);
        hashT *ge = lookup(gname, glen, bucket_of(gname, glen));
        if (ge == nullptr || is_queried_only(ge))
            continue;
        for (size_t i = 0; i < groups[g].n_implied; i++) {
            const char *name = groups[g].implied[i];
            int len = (int)strlen(name);
            uint32_t bucket = bucket_of(name, len);
            if (lookup(name, len, bucket) != nullptr)
                continue;
            hashT *e = insert(const_cast<char *>(name), bucket);
            if (e == nullptr)
                return;
            e->restriction = ge->restriction;
            e->suboption = take_suboption ? ge->suboption : nullptr;
            e->active = ge->restriction == nullptr;
        }
    }
}

void setCompileOptions(const char *options)
{
    if (options == nullptr)
        return;
    optionsSet.compile = 1;
    setOptions(options);
    add_implied(generic, sizeof(generic) / sizeof(generic[0]), FALSE);
    for (const char *name : globalOptions) {
        int len = (int)strlen(name);
        hashT *e = lookup(name, len, bucket_of(name, len));
        if (e != nullptr && !is_queried_only(e)) {
            e->restriction = nullptr;
            e->active = 1;
        }
    }
}

void setDebugOptions(const char *options)
{
    if (options == nullptr)
        return;
    optionsSet.debug = 1;
    setOptions(options);
    add_implied(genericDebug, sizeof(genericDebug) / sizeof(genericDebug[0]), TRUE);
}

// ---------------------------------------------------------------------------------------
// Queries

bool_t queryOption(const char *name)
{
    hashT *e = find_queried(name);
    return e != nullptr ? e->active : FALSE;
}

bool_t queryOptionPresent(const char *name, char **suboption)
{
    hashT *e = find_queried(name);
    if (e == nullptr || is_queried_only(e))
        return FALSE;
    *suboption = e->suboption;
    return TRUE;
}

bool_t queryOptionByMethod(const char *name, const char *clazz, const char *method, const char *sig)
{
    hashT *e = find_queried(name);
    if (e == nullptr)
        return FALSE;
    if (e->restriction != nullptr)
        return checkMethod(e->restriction, clazz, method, sig);
    return e->active;
}

bool_t querySubOptionStr(const char *name, char **suboption)
{
    hashT *e = find_queried(name);
    if (e == nullptr || !e->active || e->suboption == nullptr)
        return FALSE;
    *suboption = e->suboption;
    return TRUE;
}

bool_t querySubOptionMatch(const char *name, const char *word)
{
    char *sub;
    if (!querySubOptionStr(name, &sub))
        return FALSE;
    if (strcmp(sub, "*") == 0)
        return TRUE;
    size_t wlen = strlen(word);
    const char *p = sub;
    for (;;) {
        const char *end = strchr(p, ';');
        size_t n = end != nullptr ? (size_t)(end - p) : strlen(p);
        if (n == wlen && memcmp(p, word, n) == 0)
            return TRUE;
        if (end == nullptr)
            return FALSE;
        p = end + 1;
    }
}

bool_t querySubOptionInt(const char *name, int *value)
{
    char *sub;
    if (!querySubOptionStr(name, &sub))
        return FALSE;
    *value = atoi(sub);
    return TRUE;
}

bool_t queryClassCompileOption(const char *name, const char *clazz)
{
    int len = (int)strlen(name);
    hashT *e = lookup(name, len, bucket_of(name, len));
    if (e == nullptr)
        return FALSE;
    if (e->restriction != nullptr)
        return checkClass(e->restriction, clazz);
    return TRUE;
}

void activateOptions(const char *clazz, const char *method, const char *sig)
{
    if (!methodSpecificOptions)
        return;
    for (hashT *b : hashTbl) {
        for (hashT *e = b; e != nullptr; e = e->link) {
            if (e->restriction != nullptr)
                e->active = checkMethod(e->restriction, clazz, method, sig);
        }
    }
}

void addOption(const char *name, int len)
{
    hashT *e = lookup(name, len, bucket_of(name, len));
    if (e == nullptr || e->active)
        return;
    e->active = 1;
    e->restriction = nullptr;
    if (is_queried_only(e))
        e->suboption = nullptr;
}

// ---------------------------------------------------------------------------------------
// Printing

void spewOptions(FILE *fp, bool_t global)
{
    fprintf(fp, "%s Options:\n", global ? "Global" : "Active");
    for (hashT *b : hashTbl) {
        for (hashT *e = b; e != nullptr; e = e->link) {
            if (!(e->active || (global && e->restriction != nullptr)))
                continue;
            fprintf(fp, "\t%s", e->option);
            if (e->suboption != nullptr)
                fprintf(fp, "%c%s%c", '(', e->suboption, ')');
            if (global && e->restriction != nullptr)
                fprintf(fp, "%c%s%c", '{', e->restriction, '}');
            fprintf(fp, "\n");
        }
    }
}

void showAllDocOptions(void)
{
    printf("--- List of All Documented Compiler and Debug Options ----  \n");
    printf("       The compiler options preceed the debug options \n");
    printf("       The first debug option in the list is 'break_before'\n\n");
    for (int i = 0; i < numDocumentedOptions; i++)
        printf("%s\n", documentedOptions[i]);
    printf("\n--- End of List of All Documented Compiler and Debug Options ----  \n\n");
    fflush(stdout);
}

void jit_options_discard(void)
{
    memset(hashTbl, 0, sizeof(hashTbl));
    memset(query_cache, 0, sizeof(query_cache));
    optionsSet.compile = 0;
    optionsSet.debug = 0;
    methodSpecificOptions = 0;
    availableHash = unavailableHash = nullptr;
    availableString = unavailableString = nullptr;
}

// ---------------------------------------------------------------------------------------
// Patterns of restrictions
//
// A pattern is compiled for one test and released after it: a filter holds the
// alternatives (separated by ":", ";" or "|"), each alternative a chain of components:
// literal text, a run of "*" and "?", or a set of bytes in brackets.

enum { simple_string = 0, wildcards = 1, char_alternatives = 2 };

typedef struct pcomponent_ {
    int typ;
    int len;            // simple_string: length of data
    union {
        char *data;         // simple_string: the literal text
        int counts;         // wildcards: 2 * number of "?" + 1 when a "*" is present
        uint32_t map[8];    // char_alternatives: the bytes of the set
    };
} pcomponentT;

typedef struct psimple_ {
    pcomponentT *component;
    struct psimple_ *jremainder;   // the rest of the alternative
    int fixed_chars_right;         // characters the rest needs, -1 when it has a "*"
} psimpleT;

typedef struct pfilter_ {
    psimpleT *simple;              // the first alternative
    struct pfilter_ *jremainder;   // the further alternatives
    int xor_negate;                // the pattern began with "^"
} pfilterT;

static bool_t is_separator(char c)
{
    return c == ':' || c == ';' || c == '|';
}

static void free_simple(psimpleT *s)
{
    while (s != nullptr) {
        psimpleT *next = s->jremainder;
        if (s->component != nullptr) {
            if (s->component->typ == simple_string)
                lumora_free(s->component->data);
            lumora_free(s->component);
        }
        lumora_free(s);
        s = next;
    }
}

static void free_filter(pfilterT *f)
{
    while (f != nullptr) {
        pfilterT *next = f->jremainder;
        free_simple(f->simple);
        lumora_free(f);
        f = next;
    }
}

static void set_bit(uint32_t *map, unsigned c)
{
    map[c >> 5] |= 1u << (c & 31);
}

// Compiles one alternative from *pp up to its separator (or end); *pp is left on the
// separator. Returns false when memory runs out.
static bool_t compile_alternative(const char **pp, const char *end, psimpleT **out)
{
    const char *p = *pp;
    psimpleT *head = nullptr, **tail = &head;
    bool_t ok = TRUE;
    while (p < end && !is_separator(*p)) {
        psimpleT *node = static_cast<psimpleT *>(lumora_malloc(sizeof(psimpleT)));
        pcomponentT *comp = static_cast<pcomponentT *>(lumora_malloc(sizeof(pcomponentT)));
        if (node == nullptr || comp == nullptr) {
            if (node != nullptr)
                lumora_free(node);
            if (comp != nullptr)
                lumora_free(comp);
            ok = FALSE;
            break;
        }
        memset(node, 0, sizeof(*node));
        memset(comp, 0, sizeof(*comp));
        node->component = comp;
        *tail = node;
        tail = &node->jremainder;
        if (*p == '*' || *p == '?') {
            int nq = 0, star = 0;
            for (; p < end && (*p == '*' || *p == '?'); p++) {
                if (*p == '?')
                    nq++;
                else
                    star = 1;
            }
            comp->typ = wildcards;
            comp->counts = 2 * nq + star;
        } else if (*p == '[') {
            comp->typ = char_alternatives;
            p++;
            bool_t negate = FALSE;
            if (p < end && *p == '^') {
                negate = TRUE;
                p++;
            }
            while (p < end && *p != ']') {
                unsigned lo;
                if (*p == '\\' && p + 1 < end)
                    p++;
                lo = (unsigned char)*p++;
                if (p + 1 < end && *p == '-' && p[1] != ']') {
                    p++;
                    if (*p == '\\' && p + 1 < end)
                        p++;
                    unsigned hi = (unsigned char)*p++;
                    if (hi < lo) {
                        unsigned t = lo;
                        lo = hi;
                        hi = t;
                    }
                    for (unsigned c = lo; c <= hi; c++)
                        set_bit(comp->map, c);
                } else {
                    set_bit(comp->map, lo);
                }
            }
            if (p < end && *p == ']')
                p++;
            if (negate) {
                for (uint32_t &w : comp->map)
                    w = ~w;
            }
        } else {
            comp->typ = simple_string;
            comp->data = static_cast<char *>(lumora_malloc((size_t)(end - p) + 1));
            if (comp->data == nullptr) {
                comp->typ = wildcards;   // nothing to release
                ok = FALSE;
                break;
            }
            int n = 0;
            while (p < end && *p != '*' && *p != '?' && *p != '[' && !is_separator(*p)) {
                if (*p == '\\' && p + 1 < end)
                    p++;
                comp->data[n++] = *p++;
            }
            comp->data[n] = '\0';
            comp->len = n;
        }
    }
    // Fixed widths of the rest of each node, computed from the end.
    int needed = 0;
    int count = 0;
    for (psimpleT *s = head; s != nullptr; s = s->jremainder)
        count++;
    for (int i = count - 1; i >= 0; i--) {
        psimpleT *s = head;
        for (int k = 0; k < i; k++)
            s = s->jremainder;
        s->fixed_chars_right = needed;
        pcomponentT *c = s->component;
        if (needed < 0)
            continue;
        if (c->typ == simple_string)
            needed += c->len;
        else if (c->typ == char_alternatives)
            needed += 1;
        else if (c->counts & 1)
            needed = -1;
        else
            needed += c->counts >> 1;
    }
    *pp = p;
    *out = head;
    return ok;
}

static pfilterT *process_filter(const char *pattern, int len)
{
    const char *p = pattern, *end = pattern + len;
    int negate = 0;
    if (p < end && *p == '^') {
        negate = 1;
        p++;
    }
    pfilterT *head = nullptr, **tail = &head;
    for (;;) {
        pfilterT *f = static_cast<pfilterT *>(lumora_malloc(sizeof(pfilterT)));
        if (f == nullptr) {
            free_filter(head);
            return nullptr;
        }
        memset(f, 0, sizeof(*f));
        f->xor_negate = negate;
        *tail = f;
        tail = &f->jremainder;
        if (!compile_alternative(&p, end, &f->simple)) {
            free_filter(head);
            return nullptr;
        }
        if (p >= end)
            break;
        p++;   // the separator
    }
    return head;
}

static bool_t match_simple(const psimpleT *s, const char *name)
{
    if (s == nullptr)
        return *name == '\0';
    const pcomponentT *c = s->component;
    switch (c->typ) {
    case simple_string:
        if (strncmp(name, c->data, (size_t)c->len) != 0)
            return FALSE;
        return match_simple(s->jremainder, name + c->len);
    case char_alternatives: {
        unsigned ch = (unsigned char)*name;
        if (ch == 0 || !(c->map[ch >> 5] & (1u << (ch & 31))))
            return FALSE;
        return match_simple(s->jremainder, name + 1);
    }
    default: {
        int nq = c->counts >> 1;
        int rem = (int)strlen(name);
        if (rem < nq)
            return FALSE;
        if (!(c->counts & 1))
            return match_simple(s->jremainder, name + nq);
        if (s->fixed_chars_right >= 0) {
            int at = rem - s->fixed_chars_right;
            if (at < nq)
                return FALSE;
            return match_simple(s->jremainder, name + at);
        }
        for (int k = nq; k <= rem; k++) {
            if (match_simple(s->jremainder, name + k))
                return TRUE;
        }
        return FALSE;
    }
    }
}

bool_t is_match(const char *pattern, int pattern_len, const char *name)
{
    if (name == nullptr)
        return FALSE;
    pfilterT *f = process_filter(pattern, pattern_len);
    if (f == nullptr)
        return FALSE;
    bool_t found = FALSE;
    for (pfilterT *a = f; a != nullptr && !found; a = a->jremainder)
        found = match_simple(a->simple, name);
    bool_t result = found ^ f->xor_negate;
    free_filter(f);
    return result;
}

// Walks the class/method pairs of a restriction ("C}{m" or "C1}{m1}{C2}{m2(sig)").
static bool_t check_pairs(const char *restriction, const char *clazz, const char *method,
                          const char *sig, bool_t class_only)
{
    const char *p = restriction;
    for (;;) {
        const char *cend = strstr(p, "}{");
        if (cend == nullptr)
            return FALSE;
        const char *m = cend + 2;
        const char *mend = strstr(m, "}{");
        if (mend == nullptr)
            mend = m + strlen(m);
        bool_t hit = is_match(p, (int)(cend - p), clazz);
        if (hit && !class_only) {
            const char *paren = static_cast<const char *>(memchr(m, '(', (size_t)(mend - m)));
            const char *mpat_end = paren != nullptr ? paren : mend;
            hit = is_match(m, (int)(mpat_end - m), method);
            if (hit && paren != nullptr) {
                size_t slen = (size_t)(mend - paren);
                hit = sig != nullptr && strlen(sig) == slen && memcmp(sig, paren, slen) == 0;
            }
        }
        if (hit)
            return TRUE;
        if (*mend == '\0')
            return FALSE;
        p = mend + 2;
    }
}

bool_t checkMethod(const char *restriction, const char *clazz, const char *method, const char *sig)
{
    return check_pairs(restriction, clazz, method, sig, FALSE);
}

bool_t checkClass(const char *restriction, const char *clazz)
{
    return check_pairs(restriction, clazz, nullptr, nullptr, TRUE);
}
