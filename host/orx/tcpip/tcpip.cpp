// The host's TCP/IP socket library (module ORXSOCK): the procedures the porting layer resolves
// by name, over the Linux socket calls. Socket numbers are descriptors; addresses are in this
// host's socket-address layout.
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The library's command for the bytes ready to read.
constexpr uint32_t kBytesReady = 0x4004667F;

template <class F> int retry(F call) {
    int r;
    do {
        r = call();
    } while (r < 0 && errno == EINTR);
    return r;
}
}  // namespace

EXPORT int SOCKET(int domain, int type, int protocol) { return socket(domain, type, protocol); }

EXPORT int CONNECT(int s, const void* addr, int len) {
    return retry([&] { return connect(s, (const sockaddr*)addr, (socklen_t)len); });
}

EXPORT int ACCEPT(int s, void* addr, int* len) {
    socklen_t l = len ? (socklen_t)*len : 0;
    int r = retry([&] { return accept(s, (sockaddr*)addr, addr && len ? &l : nullptr); });
    if (r >= 0 && addr && len)
        *len = (int)l;
    return r;
}

EXPORT int LISTEN(int s, int backlog) { return listen(s, backlog); }

EXPORT int RECV(int s, void* buf, int len, int flags) {
    return retry([&] { return (int)recv(s, buf, (size_t)len, flags); });
}

EXPORT int SEND(int s, const void* buf, int len, int flags) {
    return retry([&] { return (int)send(s, buf, (size_t)len, flags | MSG_NOSIGNAL); });
}

EXPORT int RECVFROM(int s, void* buf, int len, int flags, void* from, int* fromLen) {
    socklen_t l = fromLen ? (socklen_t)*fromLen : 0;
    int r = retry([&] {
        return (int)recvfrom(s, buf, (size_t)len, flags, (sockaddr*)from, from && fromLen ? &l : nullptr);
    });
    if (r >= 0 && from && fromLen)
        *fromLen = (int)l;
    return r;
}

EXPORT int SENDTO(int s, const void* buf, int len, int flags, const void* to, int toLen) {
    return retry([&] {
        return (int)sendto(s, buf, (size_t)len, flags | MSG_NOSIGNAL, (const sockaddr*)to, (socklen_t)toLen);
    });
}

// The sockets of the array: nRead for reading, then nWrite for writing, then nExcept for
// exceptional conditions; those not ready become -1. The count of ready ones, 0 after timeout
// milliseconds (-1: no limit).
EXPORT int ORTHEX_SELECT(int* socks, int nRead, int nWrite, int nExcept, long timeout) {
    int n = nRead + nWrite + nExcept;
    if (!socks || n <= 0 || n > 1024) {
        errno = EINVAL;
        return -1;
    }
    pollfd fds[1024];
    for (int i = 0; i < n; i++)
        fds[i] = {socks[i], (short)(i < nRead ? POLLIN : i < nRead + nWrite ? POLLOUT : POLLPRI), 0};
    int r = retry([&] { return poll(fds, (nfds_t)n, timeout < 0 ? -1 : (int)timeout); });
    if (r < 0)
        return r;
    int ready = 0;
    for (int i = 0; i < n; i++) {
        if (fds[i].revents)
            ready++;
        else
            socks[i] = -1;
    }
    return ready;
}

EXPORT int SOCLOSE(int s) { return close(s); }

EXPORT int SHUTDOWN(int s, int how) { return shutdown(s, how); }

EXPORT hostent* GETHOSTBYNAME(const char* name) { return gethostbyname(name); }

EXPORT uint16_t BSWAP(uint16_t v) { return (uint16_t)((v << 8) | (v >> 8)); }

EXPORT int ORTHEX_IOCTL(int s, int cmd, char* data, int len) {
    if ((uint32_t)cmd != kBytesReady || !data || len < 4) {
        errno = EINVAL;
        return -1;
    }
    int n = 0;
    if (ioctl(s, FIONREAD, &n) != 0)
        return -1;
    *(int*)data = n;
    return 0;
}
