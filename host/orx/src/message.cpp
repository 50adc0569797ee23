// Message files, error classification, the information segment and console interrupts.
//
// A message file here is text: one message a line, "NNNN: text" ended by "\r\n".
#include "orx.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The folder of this library (message files are installed beside it).
std::string ownFolder() {
    Dl_info info{};
    if (!dladdr((void*)&ownFolder, &info) || !info.dli_fname)
        return ".";
    std::string f = info.dli_fname;
    size_t slash = f.rfind('/');
    return slash == std::string::npos ? "." : f.substr(0, slash);
}

// The file's base name looked up in ORX_MSGPATH (':' or ';' separated), then beside us.
FILE* openMessageFile(const char* file) {
    std::string name = file;
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    if (name.empty() || name == "." || name == "..")
        return nullptr;
    std::string dirs = getenv("ORX_MSGPATH") ? getenv("ORX_MSGPATH") : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find_first_of(":;", start);
        if (end == std::string::npos)
            end = dirs.size();
        if (end > start) {
            if (FILE* f = fopen((dirs.substr(start, end - start) + "/" + name).c_str(), "rb"))
                return f;
        }
        start = end + 1;
    }
    return fopen((ownFolder() + "/" + name).c_str(), "rb");
}

}  // namespace

extern "C" {

OrxRc OrxGetMessage(const char** table, uint32_t count, char* buf, uint32_t len, uint32_t msg,
                    const char* file, uint32_t* msgLen) {
    if (!buf || !msgLen || !file || count > 9)
        return ORX_ERROR_INVALID_PARAMETER;
    FILE* f = openMessageFile(file);
    if (!f)
        return ORX_ERROR_FILE_NOT_FOUND;
    char line[1024];
    std::string text;
    bool found = false;
    while (fgets(line, sizeof line, f)) {
        char* end = nullptr;
        unsigned long n = strtoul(line, &end, 10);
        if (end != line && *end == ':' && n == msg) {
            text = end + 1;
            if (!text.empty() && text[0] == ' ')
                text.erase(0, 1);
            found = true;
            break;
        }
    }
    fclose(f);
    if (!found)
        return ORX_ERROR_MR_MID_NOT_FOUND;
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            uint32_t k = (uint32_t)(text[i + 1] - '1');
            if (k < count && table && table[k])
                out += table[k];
            else
                out += text.substr(i, 2);
            i++;
        } else {
            out += text[i];
        }
    }
    uint32_t n = (uint32_t)out.size() < len ? (uint32_t)out.size() : len;
    memcpy(buf, out.data(), n);
    *msgLen = n;
    return ORX_NO_ERROR;
}

OrxRc OrxErrClass(OrxRc code, uint32_t* errClass, uint32_t* action, uint32_t* locus) {
    if (!errClass || !action || !locus)
        return ORX_ERROR_INVALID_PARAMETER;
    static const struct {
        OrxRc code;
        uint8_t cls, act, loc;
    } kClasses[] = {
        {ORX_ERROR_FILE_NOT_FOUND, 8, 3, 2}, {3, 8, 3, 2},   {5, 3, 3, 1},
        {ORX_ERROR_INVALID_HANDLE, 4, 4, 1}, {ORX_ERROR_NOT_ENOUGH_MEMORY, 1, 4, 5},
        {ORX_ERROR_INVALID_PARAMETER, 7, 4, 1}, {ORX_ERROR_BROKEN_PIPE, 13, 3, 1},
        {ORX_ERROR_INVALID_NAME, 9, 3, 2},  {ORX_ERROR_PROC_NOT_FOUND, 8, 3, 1},
        {ORX_ERROR_BAD_EXE_FORMAT, 9, 3, 2}, {ORX_ERROR_SEM_TIMEOUT, 15, 1, 1},
        {ORX_ERROR_TIMEOUT, 15, 1, 1},
    };
    *errClass = 13;
    *action = 3;
    *locus = 1;
    for (const auto& c : kClasses) {
        if (c.code == code) {
            *errClass = c.cls;
            *action = c.act;
            *locus = c.loc;
            break;
        }
    }
    return ORX_NO_ERROR;
}

OrxRc Dos16GetInfoSeg(void** global, void** local) {
    if (global)
        *global = nullptr;
    if (local)
        *local = nullptr;
    return ORX_ERROR_INVALID_FUNCTION;
}

OrxRc OrxSetSignalExceptionFocus(uint32_t on, uint32_t* times) {
    static uint32_t focus;
    if (on > 1)
        return ORX_ERROR_INVALID_PARAMETER;
    focus = on ? focus + 1 : (focus ? focus - 1 : 0);
    if (times)
        *times = focus;
    return ORX_NO_ERROR;
}

OrxRc OrxAcknowledgeSignalException(uint32_t number) {
    return number == 1 || number == 4 ? ORX_NO_ERROR : ORX_ERROR_INVALID_PARAMETER;
}

}  // extern "C"
