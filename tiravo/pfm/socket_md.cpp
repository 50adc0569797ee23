// Sockets: the Socket table. Each operation passes its arguments to the host's TCP/IP socket
// library, which is loaded and resolved by name on the first socket operation.
#include "tiravo_md.h"

static const char kModule[] = "tiravo/pfm/socket_md";

// The host's TCP/IP socket library.
static const char kSocketModule[] = "ORXSOCK";

enum Proc {
    P_RECV, P_SEND, P_LISTEN, P_ACCEPT, P_RECVFROM, P_SENDTO, P_SELECT, P_CONNECT, P_SOCLOSE,
    P_SHUTDOWN, P_GETHOSTBYNAME, P_BSWAP, P_SOCKET, P_IOCTL, P_COUNT
};
static const char* const kProcNames[P_COUNT] = {
    "RECV",    "SEND",     "LISTEN",        "ACCEPT", "RECVFROM", "SENDTO", "ORTHEX_SELECT",
    "CONNECT", "SOCLOSE",  "SHUTDOWN",      "GETHOSTBYNAME", "BSWAP", "SOCKET", "ORTHEX_IOCTL",
};
static void* volatile procs[P_COUNT];
static volatile int32_t resolved;
static mutex_t resolverLock;

static void resolveOnce(void) {
    // The lock is made before anything can take it: at the first socket operation, while the
    // layer's start-up holds no other thread in this module.
    static bool lockReady = [] {
        mutexInit(&resolverLock);
        return true;
    }();
    (void)lockReady;
    mutexLock(&resolverLock);
    if (!resolved) {
        char failName[261];
        OrxHModule module = 0;
        if (OrxLoadModule(failName, sizeof failName, kSocketModule, &module) == ORX_NO_ERROR) {
            TRACE_OUT("Tiravo> Getting socket functions from %s\n", kSocketModule);
            for (int i = 0; i < P_COUNT; i++) {
                void* addr = nullptr;
                if (OrxQueryProcAddr(module, 0, kProcNames[i], &addr) == ORX_NO_ERROR)
                    procs[i] = addr;
            }
        }
        for (int i = 0; i < P_COUNT; i++)
            TIRAVO_ASSERT(procs[i] != nullptr);
        resolved = 1;
    }
    mutexUnlock(&resolverLock);
}

// The procedure of an operation, resolved on first use; null (after an assertion report) when
// the library or the name is missing: the operation then fails without calling it.
template <class F> static F proc(Proc p) {
    if (!procs[p])
        resolveOnce();
    TIRAVO_ASSERT(resolved == 1 && procs[p] != nullptr);
    return (F)procs[p];
}

static int32_t sysSocketClose(int32_t fd) {
    TRACE_IN("Tiravo> sysSocketClose( %d )\n", fd);
    TIRAVO_TP(254, K1, fd);
    auto close = proc<int (*)(int)>(P_SOCLOSE);
    if (fd > 0 && close)
        close(fd);
    TRACE_OUT("Tiravo> sysSocketClose returned %d\n", 1);
    TIRAVO_TP(255, KNONE);
    return 1;
}

static int32_t sysSocketAvailable(int32_t fd, int32_t* pbytes) {
    TRACE_IN("Tiravo> sysSocketAvailable( %d, 0x%x )\n", fd, PTR(pbytes));
    TIRAVO_TP(258, K2, fd, pbytes);
    auto ioctl = proc<int (*)(int, int, char*, int)>(P_IOCTL);
    TIRAVO_ASSERT(tiravoAccessible(pbytes, 4, 0));
    int32_t r = ioctl ? ioctl(fd, (int)0x4004667F, (char*)pbytes, 4) : -1;
    if (r != 0) {
        TRACE_FAIL("Tiravo> sysSocketAvailable failed with %d (fd = %d, pbytes = 0x%x)\n", r, fd, PTR(pbytes));
        TIRAVO_TP(262, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysSocketAvailable returned %d (*pbytes = %d)\n", r, *pbytes);
    TIRAVO_TP(259, K1, *pbytes);
    return 0;
}

static int32_t sysConnect(int32_t fd, void* addr, int32_t len) {
    TRACE_IN("Tiravo> sysConnect( %d, 0x%x, %d )\n", fd, PTR(addr), len);
    TIRAVO_TP(263, K3, fd, addr, len);
    auto connect = proc<int (*)(int, void*, int)>(P_CONNECT);
    TIRAVO_ASSERT(len >= 1);
    TIRAVO_ASSERT(tiravoAccessible(addr, (uint32_t)len, 0));
    int32_t r = connect ? connect(fd, addr, len) : -1;
    if (r != 0) {
        TIRAVO_TP(268, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysConnect returned %d\n", r);
    TIRAVO_TP(264, KNONE);
    return r;
}

static int32_t sysAccept(int32_t fd, void* him, int32_t* len) {
    TRACE_IN("Tiravo> sysAccept( %d, 0x%x, %d )\n", fd, PTR(him), len ? *len : 0);
    TIRAVO_TP(269, K3, fd, him, len);
    auto accept = proc<int (*)(int, void*, int32_t*)>(P_ACCEPT);
    TIRAVO_ASSERT(!him || tiravoAccessible(him, 1, 0));
    TIRAVO_ASSERT(!len || tiravoAccessible(len, 4, 0));
    int32_t r = accept ? accept(fd, him, len) : -1;
    if (r < 0) {
        TRACE_FAIL("Tiravo> sysAccept failed with %d (fd = %d, him = 0x%x, len = %d)\n", r, fd, PTR(him),
                   len ? *len : 0);
        TIRAVO_TP(275, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysAccept returned %d\n", r);
    TIRAVO_TP(270, K1, r);
    return r;
}

static int32_t sysSendTo(int32_t fd, const void* buf, int32_t len, int32_t flags, const void* to, int32_t tolen) {
    TRACE_IN("Tiravo> sysSendTo( %d, 0x%x, %d,\n", fd, PTR(buf), len);
    TRACE_IN("Tiravo>            0x%x, 0x%x, %d )\n", flags, PTR(to), tolen);
    TIRAVO_TP(276, K3 K3, fd, buf, len, flags, to, tolen);
    auto sendto = proc<int (*)(int, const void*, int, int, const void*, int)>(P_SENDTO);
    TIRAVO_ASSERT(len >= 0);
    TIRAVO_ASSERT(len == 0 || tiravoAccessible(buf, (uint32_t)len, 0));
    TIRAVO_ASSERT(!to || tiravoAccessible(to, 1, 0));
    int32_t r = sendto ? sendto(fd, buf, len == 65536 ? 65535 : len, flags, to, tolen) : -1;
    if (r < 0) {
        TRACE_FAIL("Tiravo> sysSendTo failed with %d (fd = %d, to = 0x%x, tolen = %d)\n", r, fd, PTR(to), tolen);
        TIRAVO_TP(282, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysSendTo returned %d\n", r);
    TIRAVO_TP(277, K1, r);
    return r;
}

static int32_t sysRecvFrom(int32_t fd, void* buf, int32_t len, int32_t flags, void* from, int32_t* fromlen) {
    TRACE_IN("Tiravo> sysRecvFrom( %d, 0x%x, %d,\n", fd, PTR(buf), len);
    TRACE_IN("Tiravo>              0x%x, 0x%x, 0x%x )\n", flags, PTR(from), PTR(fromlen));
    TIRAVO_TP(283, K3 K3, fd, buf, len, flags, from, fromlen);
    auto recvfrom = proc<int (*)(int, void*, int, int, void*, int32_t*)>(P_RECVFROM);
    TIRAVO_ASSERT(len >= 0);
    TIRAVO_ASSERT(len == 0 || tiravoAccessible(buf, (uint32_t)len, 0));
    TIRAVO_ASSERT(!from || tiravoAccessible(from, 1, 0));
    TIRAVO_ASSERT(!fromlen || tiravoAccessible(fromlen, 4, 0));
    int32_t r = recvfrom ? recvfrom(fd, buf, len, flags, from, fromlen) : -1;
    if (r < 0) {
        TRACE_FAIL("Tiravo> sysRecvFrom failed with %d (fd = %d, from = 0x%x, fromlen = %d)\n", r, fd, PTR(from),
                   fromlen ? *fromlen : 0);
        TIRAVO_TP(288, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysRecvFrom returned %d\n", r);
    TIRAVO_TP(284, K1, r);
    return r;
}

static int32_t sysListen(int32_t fd, int32_t count) {
    TRACE_IN("Tiravo> sysListen( %d, %d )\n", fd, count);
    TIRAVO_TP(289, K2, fd, count);
    auto listen = proc<int (*)(int, int)>(P_LISTEN);
    int32_t r = listen ? listen(fd, count) : -1;
    if (r != 0) {
        TRACE_FAIL("Tiravo> sysListen failed with %d (fd = %d, count = %d)\n", r, fd, count);
        TIRAVO_TP(295, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysListen returned %d\n", r);
    TIRAVO_TP(290, KNONE);
    return r;
}

static int32_t sysRecv(int32_t fd, void* buf, int32_t len, int32_t flags) {
    TRACE_IN("Tiravo> sysRecv( %d, 0x%x, %d, 0x%x )\n", fd, PTR(buf), len, flags);
    TIRAVO_TP(296, K4, fd, buf, len, flags);
    auto recv = proc<int (*)(int, void*, int, int)>(P_RECV);
    TIRAVO_ASSERT(len >= 1);
    TIRAVO_ASSERT(tiravoAccessible(buf, (uint32_t)len, 0));
    int32_t r = recv ? recv(fd, buf, len, flags) : -1;
    if (r < 0) {
        TRACE_FAIL("Tiravo> sysRecv failed with %d (fd = %d, flags = 0x%x)\n", r, fd, flags);
        TIRAVO_TP(301, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysRecv returned %d\n", r);
    TIRAVO_TP(297, K1, r);
    return r;
}

static int32_t sysSend(int32_t fd, const void* buf, int32_t len, int32_t flags) {
    TRACE_IN("Tiravo> sysSend( %d, 0x%x, %d, 0x%x )\n", fd, PTR(buf), len, flags);
    TIRAVO_TP(302, K4, fd, buf, len, flags);
    auto send = proc<int (*)(int, const void*, int, int)>(P_SEND);
    TIRAVO_ASSERT(len >= 1);
    TIRAVO_ASSERT(tiravoAccessible(buf, (uint32_t)len, 0));
    int32_t r = send ? send(fd, buf, len > 0xFFFF ? 0xFFFF : len, flags) : -1;
    if (r < 0) {
        TRACE_FAIL("Tiravo> sysSend failed with %d (fd = %d, flags = 0x%x)\n", r, fd, flags);
        TIRAVO_TP(308, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysSend returned %d\n", r);
    TIRAVO_TP(303, K1, r);
    return r;
}

static int32_t sysTimeout(int32_t fd, int32_t timeout) {
    TRACE_IN("Tiravo> sysTimeout( %d, %d )\n", fd, timeout);
    TIRAVO_TP(309, K2, fd, timeout);
    auto select = proc<int (*)(int*, int, int, int, long)>(P_SELECT);
    int socks[1] = {fd};
    int32_t r = select ? select(socks, 1, 0, 0, timeout) : -1;
    if (r < 0) {
        TRACE_FAIL("Tiravo> sysTimeout failed with %d (fd = %d, timeout = %d )\n", r, fd, timeout);
        TIRAVO_TP(313, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysTimeout returned %d\n", r);
    TIRAVO_TP(310, K1, r);
    return r;
}

static void* sysGetHostByName(const char* name) {
    TRACE_IN("Tiravo> sysGetHostByName( \"%s\" )\n", name);
    TIRAVO_TP(314, KT, name);
    auto gethost = proc<void* (*)(const char*)>(P_GETHOSTBYNAME);
    TIRAVO_ASSERT(tiravoAccessible(name, 1, 0));
    void* r = gethost ? gethost(name) : nullptr;
    if (!r) {
        TRACE_FAIL("Tiravo> sysGetHostByName failed (hostname = \"%s\")\n", name);
        TIRAVO_TP(316, KNONE);
        return r;
    }
    TRACE_OUT("Tiravo> sysGetHostByName returned 0x%x\n", PTR(r));
    TIRAVO_TP(315, K1, r);
    return r;
}

static int32_t sysSocket(int32_t domain, int32_t type, int32_t protocol) {
    TRACE_IN("Tiravo> sysSocket( %d, %d, %d )\n", domain, type, protocol);
    TIRAVO_TP(318, K3, domain, type, protocol);
    auto socket = proc<int (*)(int, int, int)>(P_SOCKET);
    int32_t r = socket ? socket(domain, type, protocol) : -1;
    if (r < 0) {
        TRACE_FAIL("Tiravo> sysSocket failed with %d (domain = %d, type = %d, protocol = %d)\n", r, domain, type,
                   protocol);
        TIRAVO_TP(322, K1, r);
        return r;
    }
    TRACE_OUT("Tiravo> sysSocket returned %d\n", r);
    TIRAVO_TP(319, K1, r);
    return r;
}

void* const tiravoSocketTable[TIRAVO_SOCKET_ENTRIES] = {
    (void*)sysSocketClose, (void*)sysSocketAvailable, (void*)sysConnect, (void*)sysAccept,
    (void*)sysSendTo,      (void*)sysRecvFrom,        (void*)sysListen,  (void*)sysRecv,
    (void*)sysSend,        (void*)sysTimeout,         (void*)sysGetHostByName, (void*)sysSocket,
};
