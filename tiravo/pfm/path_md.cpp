// Native paths: the double-byte lead-byte table and the conversion of a path to the host's
// form (drive letters kept, one '\' between names, no trailing separator).
#include "tiravo_md.h"

#include <ctype.h>
#include <string.h>

static const char kModule[] = "tiravo/pfm/path_md";

// Flag c is set when c starts a double-byte character of the process's code page.
static uint8_t leadByte[256];

void pathSetup(void) {
    memset(leadByte, 0, sizeof leadByte);
    uint8_t ranges[24];
    if (OrxQueryDBCSEnv(sizeof ranges, 0, 0, ranges) != ORX_NO_ERROR)
        return;
    if (ranges[0] == 0 || ranges[1] == 0)
        return;
    for (size_t i = 0; i + 1 < sizeof ranges; i += 2) {
        uint8_t low = ranges[i], high = ranges[i + 1];
        for (int c = high; c >= low; c--)
            leadByte[c] = 1;
        if (i + 3 >= sizeof ranges || ranges[i + 2] == 0 || ranges[i + 3] == 0)
            break;
    }
}

static bool isSeparator(char c) { return c == '/' || c == '\\'; }

extern "C" char* sysNativePath(char* path) {
    TRACE_IN("Tiravo> sysNativePath( \"%s\" )\n", path);
    TIRAVO_TP(184, KT, path);
    TIRAVO_ASSERT(tiravoAccessible(path, 1, 0));
    TIRAVO_ASSERT(!leadByte['/'] && !leadByte['\\'] && !leadByte[':']);

    char* out = path;
    const char* in = path;
    const char* afterLeading = path;
    while (isSeparator(*afterLeading))
        afterLeading++;
    char* driveEnd = nullptr;   // just past "X:" in the output
    const unsigned char letter = (unsigned char)afterLeading[0];
    if (isalpha(letter) && !leadByte[letter] && afterLeading[1] == ':') {
        *out++ = afterLeading[0];
        *out++ = ':';
        in = afterLeading + 2;
        driveEnd = out;
    } else if (isSeparator(path[0]) && isSeparator(path[1])) {
        *out++ = '\\';
        in = path + 1;   // the second separator starts the copied run: a network path
    }

    bool endsInSeparator = false;
    while (*in) {
        unsigned char c = (unsigned char)*in;
        if (isSeparator((char)c)) {
            while (isSeparator(*in))
                in++;
            *out++ = '\\';
            endsInSeparator = true;
            continue;
        }
        endsInSeparator = false;
        *out++ = *in++;
        if (leadByte[c] && *in)
            *out++ = *in++;   // the second byte is never a separator
    }
    if (endsInSeparator) {
        char* sep = out - 1;
        bool keep = sep == driveEnd || sep == path || (sep == path + 1 && path[0] == '\\');
        if (!keep)
            out = sep;
    }
    if (driveEnd && out == driveEnd)
        *out++ = '.';   // the drive's current directory
    *out = '\0';

    TRACE_OUT("Tiravo> sysNativePath returned \"%s\"\n", path);
    TIRAVO_TP(185, KT, path);
    return path;
}
