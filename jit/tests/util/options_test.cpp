// Option grammar, group implications, filters, queries and printing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_options.h"

namespace {

class Options : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_vm_install();
        jit_options_discard();
    }
    void TearDown() override { jit_options_discard(); }

    static hashT *entry(const char *name)
    {
        for (hashT *b : hashTbl)
            for (hashT *e = b; e; e = e->link)
                if (strcmp(e->option, name) == 0)
                    return e;
        return nullptr;
    }
    static int count_active()
    {
        int n = 0;
        for (hashT *b : hashTbl)
            for (hashT *e = b; e; e = e->link)
                n += e->active ? 1 : 0;
        return n;
    }
};

std::string capture_stdout_of(void (*fn)(const char *), const char *arg)
{
    testing::internal::CaptureStdout();
    fn(arg);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(OptionHash, MatchesReferenceValues)
{
    struct {
        const char *name;
        uint32_t hash;
    } cases[] = {
        {"A", 0x2E143E6Eu},         {"NALL", 0x5B381B49u},
        {"COMPILING", 0x53F90527u}, {"NQCOPYPROPA_ARG_FWD", 0x133997F3u},
        {"\xe9t\xe9", 0x7CF282F4u}, {"ABCDEFGH", 0x544112E0u},
        {"SKIP", 0x21EF5428u},
    };
    for (auto &c : cases)
        EXPECT_EQ(hasher((int)strlen(c.name), c.name), c.hash) << c.name;
    EXPECT_EQ(hasher(0, ""), 0u);
    // The first chunk is right-aligned: leading zero bytes do not change it.
    EXPECT_EQ(hasher(3, "\0\0A"), hasher(1, "A"));
}

struct GrammarCase {
    const char *input;
    const char *name;
    bool present;
    int active;
    const char *sub;          // expected sub-option, nullptr for none
    const char *restriction;  // expected restriction, nullptr for none
};

TEST_F(Options, GrammarTable)
{
    const GrammarCase cases[] = {
        {"TITLE", "TITLE", true, 1, nullptr, nullptr},
        {";;TITLE;;", "TITLE", true, 1, nullptr, nullptr},
        {"COMPILING(SIGNATURE;verbose)", "COMPILING", true, 1, "SIGNATURE;verbose", nullptr},
        {"COMPILING(open", "COMPILING", true, 1, "open", nullptr},
        {"SKIP{java/lang/String}{hash*}", "SKIP", true, 0, nullptr, "java/lang/String}{hash*"},
        {"SKIP(x){a}{b}{c}{d};TITLE", "SKIP", true, 0, "x", "a}{b}{c}{d"},
        {"SKIP(x){a}{b}{c}{d};TITLE", "TITLE", true, 1, nullptr, nullptr},
        {"SKIP{a}{b", "SKIP", true, 0, nullptr, "a}{b"},
        {"SKIP{a}{b}(junk);TITLE", "TITLE", true, 1, nullptr, nullptr},
        {"(lost){x};TITLE", "TITLE", true, 1, nullptr, nullptr},
        {"TITLE;TITLE(second)", "TITLE", true, 1, "second", nullptr},
        {"TITLE(abc);TITLE(ab)", "TITLE", true, 1, "abc", nullptr},
        {"TITLE(ab);TITLE(abc)", "TITLE", true, 1, "abc", nullptr},
        {"NCHA{a}{b}", "NCHA", true, 1, nullptr, nullptr},
        {"TITLE", "NTITLE", false, 0, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        jit_options_discard();
        setCompileOptions(c.input);
        EXPECT_EQ(optionsSet.compile, 1);
        hashT *e = entry(c.name);
        ASSERT_EQ(e != nullptr, c.present);
        if (!e)
            continue;
        EXPECT_EQ(e->active, c.active);
        EXPECT_STREQ(e->suboption, c.sub);
        EXPECT_STREQ(e->restriction, c.restriction);
    }
}

TEST_F(Options, NullStringDoesNothing)
{
    setCompileOptions(nullptr);
    setDebugOptions(nullptr);
    EXPECT_EQ(optionsSet.compile, 0);
    EXPECT_EQ(optionsSet.debug, 0);
}

TEST_F(Options, NallImpliesItsGroupsTransitively)
{
    setCompileOptions("NALL");
    for (const char *n : {"NALL", "NQOPTIMIZE", "NINLINING", "NBCOPT", "NCHA", "NSCHEDULE",
                          "NTRIVINLINING", "NPSEUDOOP", "NMMI2JIT", "NDOPT",
                          // through NQOPTIMIZE (NQEXTEND is implied although undocumented)
                          "NQCOPYPROPA", "NQEXTEND", "NQREACHDEF",
                          // through NINLINING
                          "NMI_STATIC", "NMI_MATHCALL"})
        EXPECT_TRUE(queryOption(n)) << n;
    // 1 + 54 implied by NALL + 12 by NQOPTIMIZE + 33 by NINLINING.
    EXPECT_EQ(count_active(), 100);
    EXPECT_FALSE(queryOption("NQCOPYPROPA_ARG"));
}

TEST_F(Options, RestrictedGroupPassesItsRestrictionOn)
{
    setCompileOptions("NINLINING{C}{m}");
    hashT *e = entry("NMI_TINY");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->active, 0);
    EXPECT_STREQ(e->restriction, "C}{m");
    activateOptions("C", "m", "()V");
    EXPECT_TRUE(queryOption("NMI_TINY"));
    activateOptions("C", "n", "()V");
    EXPECT_FALSE(queryOption("NMI_TINY"));
}

TEST_F(Options, DebugGroupsTakeTheGroupSubOption)
{
    setDebugOptions("ALL(7)");
    EXPECT_EQ(optionsSet.debug, 1);
    EXPECT_EQ(optionsSet.compile, 0);
    char *sub = nullptr;
    ASSERT_TRUE(querySubOptionStr("NMIN", &sub));   // ALL -> xMIN -> NMIN
    EXPECT_STREQ(sub, "7");
    int v = 0;
    ASSERT_TRUE(querySubOptionInt("QIC", &v));
    EXPECT_EQ(v, 7);
}

// A name given with restrictions several times is restricted to all their pairs, in order; its
// sub-option is the one given.
TEST_F(Options, RepeatedRestrictionsAllTakeEffect)
{
    setCompileOptions("SKIP{A}{a};TITLE;SKIP(quiet){B}{b*};SKIP{C}{c(I)I}");
    EXPECT_STREQ(entry("SKIP")->restriction, "A}{a}{B}{b*}{C}{c(I)I");
    EXPECT_STREQ(entry("SKIP")->suboption, "quiet");
    struct {
        const char *clazz, *method, *sig;
        bool active;
    } cases[] = {
        {"A", "a", "()V", true},   {"A", "b", "()V", false},  {"B", "bee", "(J)J", true},
        {"B", "a", "()V", false},  {"C", "c", "(I)I", true},  {"C", "c", "(J)J", false},
        {"D", "a", "()V", false},
    };
    for (const auto &c : cases) {
        activateOptions(c.clazz, c.method, c.sig);
        EXPECT_EQ(queryOption("SKIP"), c.active) << c.clazz << "." << c.method << c.sig;
    }
    EXPECT_TRUE(queryOption("TITLE"));
}

TEST_F(Options, MethodRestrictionsWithWildcardsAndSignatures)
{
    setCompileOptions("SKIP{java/lang/String}{hash*};FORCE{java/util/*:java/io/*}{get(I)I}{A}{b}");
    EXPECT_EQ(methodSpecificOptions, 1);
    activateOptions("java/lang/String", "hashCode", "()I");
    EXPECT_TRUE(queryOption("SKIP"));
    activateOptions("java/lang/String", "length", "()I");
    EXPECT_FALSE(queryOption("SKIP"));
    activateOptions("java/lang/StringBuffer", "hashCode", "()I");
    EXPECT_FALSE(queryOption("SKIP"));

    EXPECT_TRUE(queryOptionByMethod("FORCE", "java/util/Vector", "get", "(I)I"));
    EXPECT_TRUE(queryOptionByMethod("FORCE", "java/io/Reader", "get", "(I)I"));
    EXPECT_FALSE(queryOptionByMethod("FORCE", "java/util/Vector", "get", "(I)Ljava/lang/Object;"));
    EXPECT_FALSE(queryOptionByMethod("FORCE", "java/util/Vector", "get", "(I)"));
    EXPECT_TRUE(queryOptionByMethod("FORCE", "A", "b", "(J)V"));   // second pair
    EXPECT_FALSE(queryOptionByMethod("FORCE", "A", "bb", "(J)V"));
    EXPECT_TRUE(queryClassCompileOption("FORCE", "java/io/File"));
    EXPECT_FALSE(queryClassCompileOption("FORCE", "java/net/URL"));
    EXPECT_TRUE(queryClassCompileOption("SKIP", "java/lang/String"));
    EXPECT_FALSE(queryClassCompileOption("TITLE", "java/lang/String"));   // absent
}

TEST_F(Options, GlobalOptionIgnoresRestriction)
{
    setCompileOptions("NCHA{java/lang/String}{hash*}");
    activateOptions("x/Y", "z", "()V");
    EXPECT_TRUE(queryOption("NCHA"));
    EXPECT_EQ(entry("NCHA")->restriction, nullptr);
}

struct PatternCase {
    const char *pattern;
    const char *name;
    bool match;
};

TEST(OptionPatterns, Table)
{
    fake_vm_install();
    const PatternCase cases[] = {
        {"abc", "abc", true},        {"abc", "abcd", false},     {"abc", "ab", false},
        {"*", "", true},             {"*", "anything", true},    {"?", "", false},
        {"?", "x", true},            {"??*", "x", false},        {"?*?", "xy", true},
        {"a*c", "abbbc", true},      {"a*c", "abbbcd", false},   {"*c*e", "abcde", true},
        {"*c*e", "abcdef", false},   {"hash*", "hashCode", true}, {"hash*", "has", false},
        {"[a-c]x", "bx", true},      {"[c-a]x", "bx", true},     {"[a-c]x", "dx", false},
        {"[^a-c]x", "dx", true},     {"[^a-c]x", "ax", false},   {"a[b]", "a", false},
        {"[^a]", "", false},         {"\\*", "*", true},         {"\\*", "a", false},
        {"[\\]]", "]", true},        {"a|b", "b", true},         {"a:b;c", "c", true},
        {"a|b", "ab", false},        {"^a*", "abc", false},      {"^a*", "xbc", true},
        {"^a|b", "b", false},        {"x*[0-9]", "x12", true},   {"x*[0-9]", "x1a", false},
        {"[\xe0-\xff]*", "\xe9t", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_match(c.pattern, (int)strlen(c.pattern), c.name) != 0, c.match)
            << c.pattern << " vs " << c.name;
}

TEST_F(Options, SubOptionWords)
{
    setCompileOptions("COMPILING(SIGNATURE;verbose);TITLE(*);TRVS");
    EXPECT_TRUE(querySubOptionMatch("COMPILING", "SIGNATURE"));
    EXPECT_TRUE(querySubOptionMatch("COMPILING", "verbose"));
    EXPECT_FALSE(querySubOptionMatch("COMPILING", "SIGN"));
    EXPECT_FALSE(querySubOptionMatch("COMPILING", "SIGNATURE;verbose"));
    EXPECT_TRUE(querySubOptionMatch("TITLE", "whatever"));
    EXPECT_FALSE(querySubOptionMatch("TRVS", "x"));   // no sub-option
    char *sub = reinterpret_cast<char *>(1);
    EXPECT_TRUE(queryOptionPresent("TRVS", &sub));
    EXPECT_EQ(sub, nullptr);
}

TEST_F(Options, UndocumentedNamesWarnOncePerWay)
{
    std::string out = capture_stdout_of(setCompileOptions, "FOO");
    EXPECT_EQ(out, "WARNING: undocumented option FOO specified\n");
    out = capture_stdout_of([](const char *n) { queryOption(n); }, "FOO");
    EXPECT_EQ(out, "");   // it was specified, so it is known

    out = capture_stdout_of([](const char *n) { queryOption(n); queryOption(n); }, "BAR");
    EXPECT_EQ(out, "WARNING: undocumented option BAR queried\n");
    out = capture_stdout_of([](const char *n) { queryOption(n); }, "TRVS");
    EXPECT_EQ(out, "");   // documented
    // A queried-only entry is not present, not active and not printed.
    char *sub;
    EXPECT_FALSE(queryOptionPresent("BAR", &sub));
    EXPECT_FALSE(queryOption("BAR"));
}

TEST_F(Options, NameQueriedBeforeItIsGivenTakesEffect)
{
    EXPECT_FALSE(queryOption("COMPILING"));
    setCompileOptions("COMPILING(x)");
    EXPECT_TRUE(queryOption("COMPILING"));
    char *sub = nullptr;
    ASSERT_TRUE(querySubOptionStr("COMPILING", &sub));
    EXPECT_STREQ(sub, "x");
}

// Queries remember the entry found for a name's address: a buffer reused for another name,
// and a table discarded and set again, still answer for the name they hold now.
TEST_F(Options, QueriesAnswerForTheNameNotItsAddress)
{
    setCompileOptions("NALL;COMPILING(x)");
    char name[16];
    strcpy(name, "COMPILING");
    EXPECT_TRUE(queryOption(name));
    EXPECT_TRUE(queryOption(name));
    strcpy(name, "NCHA");   // implied by NALL
    EXPECT_TRUE(queryOption(name));
    strcpy(name, "LOADING");   // documented, not given
    EXPECT_FALSE(queryOption(name));
    EXPECT_FALSE(queryOption(name));
    strcpy(name, "COMPILING");
    char *sub = nullptr;
    ASSERT_TRUE(querySubOptionStr(name, &sub));
    EXPECT_STREQ(sub, "x");

    jit_options_discard();
    setCompileOptions("LOADING");
    EXPECT_FALSE(queryOption(name));   // COMPILING is gone with the old table
    strcpy(name, "LOADING");
    EXPECT_TRUE(queryOption(name));
    EXPECT_FALSE(queryOption("NCHA"));
}

TEST_F(Options, AddOptionSwitchesOnQueriedAndRestrictedEntries)
{
    char *sub;
    EXPECT_FALSE(queryOptionPresent("LOADING", &sub));
    addOption("LOADING", 7);
    EXPECT_TRUE(queryOption("LOADING"));
    EXPECT_TRUE(queryOptionPresent("LOADING", &sub));
    EXPECT_EQ(sub, nullptr);
    setCompileOptions("SKIP{a}{b}");
    addOption("SKIP", 4);
    EXPECT_TRUE(queryOption("SKIP"));
    EXPECT_EQ(entry("SKIP")->restriction, nullptr);
    addOption("ABSENT", 6);
    EXPECT_EQ(entry("ABSENT"), nullptr);
}

TEST_F(Options, SpewPrintsBucketOrderNewestFirst)
{
    setCompileOptions("TITLE;COMPILING(SIGNATURE);SKIP{java/lang/String}{hash*};NCOLORQUAD");
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    spewOptions(fp, TRUE);
    fclose(fp);
    std::string global(buf, len);
    free(buf);
    fp = open_memstream(&buf, &len);
    spewOptions(fp, FALSE);
    fclose(fp);
    std::string active(buf, len);
    free(buf);

    struct Line {
        const char *name;
        std::string text;
    };
    std::vector<Line> lines = {{"TITLE", "\tTITLE\n"},
                               {"COMPILING", "\tCOMPILING(SIGNATURE)\n"},
                               {"SKIP", "\tSKIP{java/lang/String}{hash*}\n"},
                               {"NCOLORQUAD", "\tNCOLORQUAD\n"}};
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return (hasher((int)strlen(a.name), a.name) & 0xFF) < (hasher((int)strlen(b.name), b.name) & 0xFF);
    });
    std::string expect_global = "Global Options:\n", expect_active = "Active Options:\n";
    for (auto &l : lines) {
        expect_global += l.text;
        if (strcmp(l.name, "SKIP") != 0)
            expect_active += l.text;
    }
    EXPECT_EQ(global, expect_global);
    EXPECT_EQ(active, expect_active);
}

TEST_F(Options, DefaultStringAndDocumentedList)
{
    setCompileOptions("NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD");
    EXPECT_TRUE(queryOption("NMMI2JIT"));
    EXPECT_TRUE(queryOption("NDOPT_SCHEDULE"));
    EXPECT_TRUE(queryOption("NCOLORQUAD"));
    EXPECT_FALSE(queryOption("NCHA"));
    EXPECT_EQ(numDocumentedOptions, 234);
    EXPECT_STREQ(documentedOptions[0], "FORCE");
    EXPECT_STREQ(documentedOptions[numDocumentedOptions - 1], "ONEPASS_CODEGEN");
    testing::internal::CaptureStdout();
    showAllDocOptions();
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("--- List of All Documented Compiler and Debug Options ----  \n", 0), 0u);
    EXPECT_NE(out.find("'break_before'\n\nFORCE\nSKIP\n"), std::string::npos);
    EXPECT_NE(out.find("ONEPASS_CODEGEN\n\n--- End of List"), std::string::npos);
}

}  // namespace
