// Compile and debug options: the option table, its queries and its printing.
#pragma once

#include <cstdio>

#include "jit_types.h"

// One entry of the option table.
typedef struct hashStruct {
    char *option;              // the option's name
    char *suboption;           // text given in parentheses, documentationOnly for a queried-only entry
    char *restriction;         // text given in braces without the outermost pair
    uint8_t active;            // in force for the method now being compiled
    struct hashStruct *link;   // next entry of the same bucket
} hashT;

// Set to 1 when compile, respectively debug, options were given at all. Callers test the
// matching byte before any query so that a compiler without options never searches the table.
typedef struct {
    uint8_t compile;
    uint8_t debug;
} optionsSetT;

#define OPTION_HASH_BUCKETS 256

extern optionsSetT optionsSet;
extern uint8_t methodSpecificOptions;
extern hashT *hashTbl[OPTION_HASH_BUCKETS];
extern char documentationOnly[];   // "#": sub-option marker of an entry that was only queried

extern const char *const documentedOptions[];
extern const int numDocumentedOptions;

uint32_t hasher(int len, const char *chars);

void setCompileOptions(const char *options);
void setDebugOptions(const char *options);

bool_t queryOption(const char *name);
bool_t queryOptionPresent(const char *name, char **suboption);
bool_t queryOptionByMethod(const char *name, const char *clazz, const char *method, const char *sig);
bool_t querySubOptionStr(const char *name, char **suboption);
bool_t querySubOptionMatch(const char *name, const char *word);
bool_t querySubOptionInt(const char *name, int *value);
bool_t queryClassCompileOption(const char *name, const char *clazz);

void activateOptions(const char *clazz, const char *method, const char *sig);
void addOption(const char *name, int len);

void spewOptions(FILE *fp, bool_t global);
hashT *checkDocumentedOptions(const char *name, int len, uint32_t bucket, bool_t query);
void showAllDocOptions(void);

bool_t checkMethod(const char *restriction, const char *clazz, const char *method, const char *sig);
bool_t checkClass(const char *restriction, const char *clazz);
// Matches one name against a pattern (wildcards, sets, alternatives, leading "^").
bool_t is_match(const char *pattern, int pattern_len, const char *name);

// Empties the option table and its flags. The table normally lives for the process; this
// is for programs (and tests) that parse several independent option strings.
void jit_options_discard(void);
