// Files, devices and pipes: handle queries and the runtime's file calls over Linux.
#include "internal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace {

std::mutex dbcsLock;
uint8_t dbcsRanges[24];   // pairs ended by a zero pair; none by default

OrxRc hostCode(int err) {
    switch (err) {
    case ENOENT: return ORX_ERROR_FILE_NOT_FOUND;
    case EBADF: return ORX_ERROR_INVALID_HANDLE;
    case EACCES:
    case EPERM: return 5;   // access denied
    case ENOMEM: return ORX_ERROR_NOT_ENOUGH_MEMORY;
    case ESPIPE: return ORX_ERROR_SEEK_ON_DEVICE;
    case EPIPE: return ORX_ERROR_BROKEN_PIPE;
    default: return ORX_ERROR_INVALID_PARAMETER;
    }
}

// The runtime's errno for a Linux errno; host failures without a runtime number become 60
// with the host code.
void setRuntimeErrno(int err) {
    static const struct {
        int linuxErr, runtime;
    } kMap[] = {
        {ENOENT, OSTREL_ENOENT}, {ENOTDIR, OSTREL_ENOENT}, {EBADF, OSTREL_EBADF},
        {ENOMEM, OSTREL_ENOMEM}, {EACCES, OSTREL_EACCES}, {EPERM, OSTREL_EACCES},
        {EISDIR, OSTREL_EACCES}, {EROFS, OSTREL_EACCES}, {EEXIST, OSTREL_EEXIST},
        {EINVAL, OSTREL_EINVAL}, {EMFILE, OSTREL_EMFILE}, {ENFILE, OSTREL_EMFILE},
        {ENOSPC, OSTREL_ENOSPC}, {EPIPE, OSTREL_EPIPE}, {ENAMETOOLONG, OSTREL_EPATHTOOLONG},
        {EOVERFLOW, OSTREL_EOVERFLOW}, {EFBIG, OSTREL_EOVERFLOW},
    };
    for (const auto& m : kMap) {
        if (m.linuxErr == err) {
            *ostrelErrno() = m.runtime;
            return;
        }
    }
    ostrelSetHostError(hostCode(err));
}

// A runtime path on this host: '\' separators become '/'.
std::string hostPath(const char* path) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

bool isNullDevice(const struct stat& st) {
    struct stat nul;
    return S_ISCHR(st.st_mode) && stat("/dev/null", &nul) == 0 && nul.st_rdev == st.st_rdev;
}

void fillStat(const struct stat& st, OstrelStat* out) {
    uint32_t mode = 0;
    if (S_ISREG(st.st_mode))
        mode = 0x8000;
    else if (S_ISDIR(st.st_mode))
        mode = 0x4000;
    else if (S_ISCHR(st.st_mode))
        mode = 0x2000;
    else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        mode = 0x1000;
    out->st_mode = mode | (st.st_mode & 0777);
    out->st_size = (int32_t)(uint32_t)st.st_size;
    out->mtime = (uint32_t)st.st_mtime;
}

// Dates and times of the host's file records: day + month * 32 + (year - 1980) * 512,
// seconds / 2 + minutes * 32 + hours * 2048.
void packDateTime(time_t t, uint16_t* date, uint16_t* time) {
    tm lt;
    if (!localtime_r(&t, &lt) || lt.tm_year < 80) {
        *date = *time = 0;
        return;
    }
    *date = (uint16_t)(lt.tm_mday + (lt.tm_mon + 1) * 32 + (lt.tm_year - 80) * 512);
    *time = (uint16_t)(lt.tm_sec / 2 + lt.tm_min * 32 + lt.tm_hour * 2048);
}

}  // namespace

extern "C" {

// ---- code pages ----------------------------------------------------------------------------

void orxSetDBCSRanges(const uint8_t* pairs) {
    std::lock_guard<std::mutex> g(dbcsLock);
    memset(dbcsRanges, 0, sizeof dbcsRanges);
    for (size_t i = 0; pairs && i + 3 < sizeof dbcsRanges; i += 2) {
        if (!pairs[i] && !pairs[i + 1])
            break;
        dbcsRanges[i] = pairs[i];
        dbcsRanges[i + 1] = pairs[i + 1];
    }
}

OrxRc OrxQueryDBCSEnv(uint32_t len, uint32_t country, uint32_t codePage, uint8_t* buf) {
    if (!buf || len < 2)
        return ORX_ERROR_INVALID_PARAMETER;
    if (country != 0 || codePage != 0)
        return 396;   // code page not supported
    std::lock_guard<std::mutex> g(dbcsLock);
    uint32_t n = 0;
    while (n + 1 < sizeof dbcsRanges && (dbcsRanges[n] || dbcsRanges[n + 1]))
        n += 2;
    if (n + 2 > len)
        return ORX_ERROR_BUFFER_OVERFLOW;
    memcpy(buf, dbcsRanges, n);
    buf[n] = buf[n + 1] = 0;
    return ORX_NO_ERROR;
}

// ---- handle queries ------------------------------------------------------------------------

OrxRc OrxQueryHType(int32_t h, uint32_t* kind, uint32_t* attr) {
    if (!kind || !attr)
        return ORX_ERROR_INVALID_PARAMETER;
    struct stat st;
    if (fstat(h, &st) != 0)
        return hostCode(errno);
    *attr = 0;
    if (S_ISREG(st.st_mode)) {
        *kind = ORX_HANDTYPE_FILE;
    } else if (S_ISCHR(st.st_mode)) {
        *kind = ORX_HANDTYPE_DEVICE;
        if (isNullDevice(st))
            *attr = ORX_DEVATTR_NUL;
        else if (isatty(h))
            *attr = ORX_DEVATTR_STDIN | ORX_DEVATTR_STDOUT;
    } else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        *kind = ORX_HANDTYPE_PIPE;
    } else {
        *kind = ORX_HANDTYPE_OTHER;
    }
    return ORX_NO_ERROR;
}

OrxRc OrxQueryFHState(int32_t h, uint32_t* state) {
    if (!state)
        return ORX_ERROR_INVALID_PARAMETER;
    int fl = fcntl(h, F_GETFL);
    int fd = fcntl(h, F_GETFD);
    if (fl < 0 || fd < 0)
        return hostCode(errno);
    uint32_t s = (fl & O_ACCMODE) == O_WRONLY ? 1 : (fl & O_ACCMODE) == O_RDWR ? 2 : 0;
    if (fd & FD_CLOEXEC)
        s |= 0x80;
    *state = s;
    return ORX_NO_ERROR;
}

OrxRc OrxResetBuffer(int32_t h) {
    if (fsync(h) == 0 || errno == EINVAL || errno == EROFS)
        return ORX_NO_ERROR;   // pipes and devices have nothing to write back
    return hostCode(errno);
}

OrxRc OrxQueryFileInfo(int32_t h, uint32_t level, void* buf, uint32_t len) {
    if (level != ORX_FIL_STANDARD || !buf)
        return ORX_ERROR_INVALID_PARAMETER;
    if (len < sizeof(OrxFileStatus3))
        return ORX_ERROR_BUFFER_OVERFLOW;
    struct stat st;
    if (fstat(h, &st) != 0)
        return hostCode(errno);
    OrxFileStatus3 fs{};
    packDateTime(st.st_mtime, &fs.creationDate, &fs.creationTime);
    packDateTime(st.st_atime, &fs.accessDate, &fs.accessTime);
    packDateTime(st.st_mtime, &fs.writeDate, &fs.writeTime);
    uint64_t size = (uint64_t)st.st_size;
    fs.size = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)size;
    uint64_t alloc = (uint64_t)st.st_blocks * 512;
    fs.allocated = alloc > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)alloc;
    fs.attributes = (S_ISDIR(st.st_mode) ? 0x10u : 0u) | ((st.st_mode & 0222) ? 0u : 0x01u);
    memcpy(buf, &fs, sizeof fs);
    return ORX_NO_ERROR;
}

OrxRc OrxSetFilePtr(int32_t h, int32_t distance, uint32_t method, uint32_t* pos) {
    if (!pos || method > 2)
        return ORX_ERROR_INVALID_PARAMETER;
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t cur = lseek(h, 0, SEEK_CUR);
    if (cur < 0)
        return hostCode(errno);
    off_t base = method == 0 ? 0 : cur;
    if (method == 2) {
        struct stat st;
        if (fstat(h, &st) != 0)
            return hostCode(errno);
        base = st.st_size;
    }
    if (base + distance < 0)
        return ORX_ERROR_NEGATIVE_SEEK;
    off_t r = lseek(h, (off_t)distance, kWhence[method]);
    if (r < 0)
        return hostCode(errno);
    *pos = (uint32_t)r;
    return ORX_NO_ERROR;
}

OrxRc OrxPeekNPipe(int32_t h, void* buf, uint32_t len, uint32_t* bytesRead, OrxPipeAvail* avail,
                   uint32_t* state) {
    if (!bytesRead || !avail || !state)
        return ORX_ERROR_INVALID_PARAMETER;
    *bytesRead = 0;
    avail->inPipe = avail->inMessage = 0;
    int n = 0;
    if (ioctl(h, FIONREAD, &n) != 0)
        return hostCode(errno);
    pollfd p{h, POLLIN, 0};
    bool closed = poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
    *state = closed ? 4 : 3;   // closing, connected
    if (n == 0 && closed)
        return ORX_ERROR_BROKEN_PIPE;
    avail->inPipe = (uint16_t)(n > 0xFFFF ? 0xFFFF : n);
    if (buf && len) {
        ssize_t r = recv(h, buf, len, MSG_PEEK | MSG_DONTWAIT);
        *bytesRead = r > 0 ? (uint32_t)r : 0;
    }
    return ORX_NO_ERROR;
}

OrxRc orxFileDevIOCtl(int32_t h, uint32_t category, uint32_t function, void* parm, uint32_t parmMax,
                      uint32_t* parmLen, void* data, uint32_t dataMax, uint32_t* dataLen) {
    (void)parm;
    (void)parmMax;
    if (category == 1 && function == 0x68) {
        if (!data || dataMax < 4)
            return ORX_ERROR_INVALID_PARAMETER;
        int n = 0;
        if (ioctl(h, FIONREAD, &n) != 0)
            return errno == ENOTTY || errno == EINVAL ? (OrxRc)ORX_ERROR_INVALID_FUNCTION : hostCode(errno);
        uint16_t words[2] = {(uint16_t)(n > 0xFFFF ? 0xFFFF : n), 0xFFFF};
        memcpy(data, words, sizeof words);
        if (parmLen)
            *parmLen = 0;
        if (dataLen)
            *dataLen = 4;
        return ORX_NO_ERROR;
    }
    return ORX_ERROR_INVALID_FUNCTION;
}

// ---- the runtime's file calls --------------------------------------------------------------

int32_t ostrelSopen(const char* path, int32_t oflag, int32_t shflag, int32_t pmode) {
    (void)shflag;   // every open here shares freely
    if (!path) {
        *ostrelErrno() = OSTREL_EINVAL;
        return -1;
    }
    int fl = (oflag & 3) == OSTREL_O_WRONLY ? O_WRONLY : (oflag & 3) == OSTREL_O_RDWR ? O_RDWR : O_RDONLY;
    if (oflag & OSTREL_O_APPEND)
        fl |= O_APPEND;
    if (oflag & OSTREL_O_CREAT)
        fl |= O_CREAT;
    if (oflag & OSTREL_O_TRUNC)
        fl |= O_TRUNC;
    if (oflag & OSTREL_O_EXCL)
        fl |= O_EXCL;
    if (oflag & OSTREL_O_NOINHERIT)
        fl |= O_CLOEXEC;
    mode_t mode = (pmode & OSTREL_S_IWRITE) ? 0666 : 0444;
    int fd;
    do {
        fd = open(hostPath(path).c_str(), fl | O_LARGEFILE, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        setRuntimeErrno(errno);
    return fd;
}

int32_t ostrelClose(int32_t fd) {
    if (close(fd) == 0)
        return 0;
    setRuntimeErrno(errno);
    return -1;
}

int32_t ostrelRead(int32_t fd, void* buf, uint32_t count) {
    ssize_t n;
    do {
        n = read(fd, buf, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        setRuntimeErrno(errno);
    return (int32_t)n;
}

int32_t ostrelWrite(int32_t fd, const void* buf, uint32_t count) {
    ssize_t n;
    do {
        n = write(fd, buf, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        setRuntimeErrno(errno);
    return (int32_t)n;
}

int32_t ostrelLseek(int32_t fd, int32_t offset, int32_t origin) {
    if (origin < 0 || origin > 2) {
        *ostrelErrno() = OSTREL_EINVAL;
        return -1;
    }
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off64_t r = lseek64(fd, offset, kWhence[origin]);
    if (r < 0) {
        setRuntimeErrno(errno);
        return -1;
    }
    if (r > 0x7FFFFFFF) {
        *ostrelErrno() = OSTREL_EOVERFLOW;
        return -1;
    }
    return (int32_t)r;
}

int32_t ostrelChsize(int32_t fd, int32_t size) {
    if (size < 0) {
        *ostrelErrno() = OSTREL_EINVAL;
        return -1;
    }
    if (ftruncate64(fd, size) == 0)
        return 0;
    setRuntimeErrno(errno);
    return -1;
}

int32_t ostrelStat(const char* path, OstrelStat* out) {
    struct stat st;
    if (!path || !out) {
        *ostrelErrno() = OSTREL_EINVAL;
        return -1;
    }
    if (stat(hostPath(path).c_str(), &st) != 0) {
        setRuntimeErrno(errno);
        return -1;
    }
    fillStat(st, out);
    return 0;
}

int32_t ostrelFstat(int32_t fd, OstrelStat* out) {
    struct stat st;
    if (!out) {
        *ostrelErrno() = OSTREL_EINVAL;
        return -1;
    }
    if (fstat(fd, &st) != 0) {
        setRuntimeErrno(errno);
        return -1;
    }
    fillStat(st, out);
    return 0;
}

int32_t ostrelSetmode(int32_t fd, int32_t mode) {
    // Streams are binary on this host; the previous mode is reported as binary.
    if (fcntl(fd, F_GETFD) < 0) {
        setRuntimeErrno(errno);
        return -1;
    }
    if (mode != OSTREL_O_BINARY && mode != OSTREL_O_TEXT) {
        *ostrelErrno() = OSTREL_EINVAL;
        return -1;
    }
    return OSTREL_O_BINARY;
}

const char* ostrelStrerror(int32_t err) {
    switch (err) {
    case 0: return "Error 0";
    case OSTREL_EPATHTOOLONG: return "Path name too long";
    case OSTREL_ENOMEM: return "Not enough memory";
    case OSTREL_EOS2ERR: return "Not allowed on this handle";
    case OSTREL_EOVERFLOW: return "Value too large";
    case OSTREL_EOSERR: return "Host system error";
    default: return strerror(err);
    }
}

}  // extern "C"
