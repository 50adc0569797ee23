// Escape analysis at a call: without a summary of the callee every reference argument escapes.
#include <cassert>

#include "jit_fsescape.h"

void escape_all_args(fsescape_analysis *fsea, fsescape_data *set, int mopc, const char *sig, BV *args)
{
    if (args == nullptr)
        return;   // no reference was copied into an argument of this call
    const int nargs = set->nargs;
    if (sig == nullptr) {
        // Only reference arguments have argument sets: every slot written escapes.
        for (int i = 0; i < nargs; i++)
            propagate_global_escaped(fsea, set, args[i]);
        return;
    }
    int i = 0;
    if (mopc != 1 && mopc != 2) {
        if (nargs > 0)
            propagate_global_escaped(fsea, set, args[0]);
        i = 1;
    }
    assert(*sig == '(');
    for (const char *p = sig + 1; *p && *p != ')'; p++) {
        switch (*p) {
        case 'J': case 'D': i += 2; break;
        case 'I': case 'F': case 'C': case 'S': case 'B': case 'Z': i += 1; break;
        case 'L': case '[':
            while (*p == '[')
                p++;
            if (*p == 'L')
                while (*p && *p != ';')
                    p++;
            if (i < nargs)
                propagate_global_escaped(fsea, set, args[i]);
            i++;
            break;
        default: assert(false && "descriptor character"); return;
        }
    }
}
