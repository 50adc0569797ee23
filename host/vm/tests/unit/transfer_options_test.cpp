// Whether the compile options keep transfers off for every method, which makes the machine
// ignore VARDEN_TRANSFER_THRESHOLD. Expected answers worked out by hand from the compiler's
// option rules: LUMORA_COMPILEOPT (its default string "NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD" when
// unset or empty), then every com.varden.jit.compileopt property; NALL implies NMMI2JIT when
// NMMI2JIT is not given before the end of its string; filters given with a name, then or later,
// narrow it to their methods.
#include <gtest/gtest.h>
#include "vm.h"

using namespace vm;

namespace {

struct Case {
    const char *compileopt;
    std::vector<std::pair<std::string, std::string>> properties;
    bool kept_off;
};

} // namespace

TEST(TransferOptions, KeptOffOnlyWhenNmmi2jitReachesEveryMethod) {
    const std::string key = "com.varden.jit.compileopt";
    const Case cases[] = {
        {nullptr, {}, true},                                   // the default string
        {"", {}, true},                                        // empty: the default string too
        {"NDOPT_SCHEDULE;NCOLORQUAD", {}, false},              // the default less NMMI2JIT
        {"NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD", {}, true},
        {"NCOLORQUAD;NMMI2JIT", {}, true},
        {"NMMI2JITX;XNMMI2JIT", {}, false},                    // other names
        {"NALL", {}, true},                                    // implied
        {"NALL;NMMI2JIT", {}, true},
        {"NALL;NMMI2JIT{none}{none}", {}, false},              // given for no method
        {"NMMI2JIT{none}{none};NALL", {}, false},              // given first: NALL implies nothing
        {"NMMI2JIT;NMMI2JIT{vj/*}{*}", {}, false},             // filters given later narrow it
        {"NMMI2JIT{a/B}{m}{c/D}{n}", {}, false},               // several pairs
        {"NALL{vj/*}{*}", {}, false},                          // implied with NALL's filters
        {"NALL{vj/*}{*};NMMI2JIT", {}, true},                  // given before NALL's string ends
        {"COMPILING(SIGNATURE;NMMI2JIT);NDOPT", {}, false},    // inside a sub-option
        {"SKIP(quiet){NMMI2JIT}{x};NDOPT", {}, false},         // inside filters
        {"TITLE(x){a}{b}NMMI2JIT", {}, true},                  // a name straight after filters
        {nullptr, {{key, "NDOPT_SCHEDULE"}}, true},            // the default string is read first
        {"NDOPT_SCHEDULE", {{key, "NALL"}}, true},             // a property adds to the string
        {"NDOPT_SCHEDULE", {{key + ".more", "NMMI2JIT"}}, true}, // every name the key begins
        {"NDOPT_SCHEDULE", {{"other.compileopt", "NALL"}}, false}, // not the compiler's
        {"NALL", {{key, "NMMI2JIT{none}{none}"}}, false},      // filters in a later string
        {"NALL;NMMI2JIT{none}{none}", {{key, "NMMI2JIT"}}, false}, // filtered stays filtered
        {"NDOPT", {{key, "NALL{x}{y}"}, {key, "NMMI2JIT"}}, false},
    };
    for (const Case &c : cases) {
        std::string what = c.compileopt ? std::string("\"") + c.compileopt + "\"" : "unset";
        for (const auto &p : c.properties) {
            what += " -D" + p.first + "=" + p.second;
        }
        EXPECT_EQ(jit_options_keep_transfers_off(c.compileopt, c.properties), c.kept_off) << what;
    }
}
