// Sockwen: the debugger socket transport over IPv4 stream sockets.
#include "socketTransport.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Transport state: one listening socket, one connection socket, the agent's callbacks.
std::atomic<int> listenSocket{-1};
std::atomic<int> connectionSocket{-1};
SockwenCallbacks* agentCallbacks = nullptr;
JavaVM* virtualMachine = nullptr;

// Packets (and handshake bytes) in one direction go out whole: an event and a reply sent
// from two agent threads must not interleave on the socket.
std::mutex sendLock;
std::mutex receiveLock;

// Largest piece handed to one send call.
constexpr uint32_t SEND_PIECE = 65535;

// Reports a failed set-up call: its error line, the system's error text, the summary line.
void reportInitFailure(const char* errorLine, int err)
{
    fprintf(stderr, errorLine, err);
    errno = err;
    perror("err:");
    fputs("Socket transport failed to init.\n", stderr);
}

// The host-name look-up failure: the look-up's own code and text in place of errno.
void reportLookupFailure(int code)
{
    fprintf(stderr, "Error [%d] in gethostbyname() call!\n", code);
    fprintf(stderr, "err:: %s\n", code == EAI_SYSTEM ? strerror(errno) : gai_strerror(code));
    fputs("Socket transport failed to init.\n", stderr);
}

// A port text: 1 to 5 decimal digits, at most 65535. Empty is no port.
bool parsePort(const char* text, size_t len, int* port)
{
    if (len == 0 || len > 5)
        return false;
    int value = 0;
    for (size_t i = 0; i < len; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value > 65535)
        return false;
    *port = value;
    return true;
}

// The first IPv4 address of a host name (or dotted address); 0 or the look-up's code.
int lookUpHost(const char* host, in_addr* out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0)
        return rc;
    *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

// A new stream socket with address reuse and no send delay; the socket, or the failing
// call's negative result (the socket is then closed).
int newSocket()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        reportInitFailure("Error [%d] in socket() call!\n", errno);
        return s;
    }
    int on = 1;
    int rc = setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (rc < 0) {
        int err = errno;
        close(s);
        reportInitFailure("Error [%d] in SO_REUSEADDR setsockopt() call!\n", err);
        return rc;
    }
    int level = IPPROTO_TCP;
    protoent entry{};
    protoent* tcp = nullptr;
    char buf[256];
    if (getprotobyname_r("TCP", &entry, buf, sizeof buf, &tcp) == 0 && tcp)
        level = tcp->p_proto;
    rc = setsockopt(s, level, TCP_NODELAY, &on, sizeof on);
    if (rc < 0) {
        int err = errno;
        close(s);
        reportInitFailure("Error [%d] in tcpnodelay() call!\n", err);
        return rc;
    }
    return s;
}

// Reads up to n bytes; the count that arrived before the peer closed, or a negative result.
int readBytes(int s, void* buf, uint32_t n)
{
    auto* p = static_cast<uint8_t*>(buf);
    uint32_t got = 0;
    while (got < n) {
        ssize_t r = recv(s, p + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return static_cast<int>(r);
        }
        if (r == 0)
            break;
        got += static_cast<uint32_t>(r);
    }
    return static_cast<int>(got);
}

bool readExactly(int s, void* buf, uint32_t n)
{
    return readBytes(s, buf, n) == static_cast<int>(n);
}

// Writes all n bytes in pieces; false when the connection fails. A closed peer is a failed
// write, never a signal that ends the process.
bool writeBytes(int s, const void* buf, uint32_t n)
{
    auto* p = static_cast<const uint8_t*>(buf);
    while (n > 0) {
        uint32_t piece = n < SEND_PIECE ? n : SEND_PIECE;
        ssize_t r = send(s, p, piece, MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            return false;
        p += r;
        n -= static_cast<uint32_t>(r);
    }
    return true;
}

jint socketStartListening(char** address)
{
    const char* text = address ? *address : nullptr;
    in_addr host{};
    host.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    bool portGiven = false;
    if (text && *text) {
        const char* colon = strrchr(text, ':');
        const char* portText = colon ? colon + 1 : text;
        size_t portLen = strlen(portText);
        if (portLen > 0) {
            if (!parsePort(portText, portLen, &port)) {
                fprintf(stderr, "Invalid listen port number: %s\n", text);
                return SOCKWEN_ERR;
            }
            portGiven = true;
        }
        if (colon && colon != text) {
            std::string hostName(text, colon);
            if (hostName == "*") {
                host.s_addr = htonl(INADDR_ANY);
            } else {
                int rc = lookUpHost(hostName.c_str(), &host);
                if (rc != 0) {
                    reportLookupFailure(rc);
                    return SOCKWEN_ERR;
                }
            }
        }
    }

    int s = newSocket();
    if (s < 0) {
        listenSocket = s;
        return s;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = host;
    int rc = bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (rc < 0) {
        int err = errno;
        close(s);
        listenSocket = rc;
        reportInitFailure("Error [%d] in bind() call!\n", err);
        return rc;
    }
    rc = listen(s, 1);
    if (rc < 0) {
        int err = errno;
        close(s);
        listenSocket = rc;
        reportInitFailure("Error [%d] in listen() call!\n", err);
        return rc;
    }
    listenSocket = s;
    if (portGiven || !address)
        return SOCKWEN_OK;

    socklen_t len = sizeof sa;
    getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    char portText[16];
    int n = snprintf(portText, sizeof portText, "%d", ntohs(sa.sin_port));
    char* copy = agentCallbacks ? static_cast<char*>(agentCallbacks->alloc(n + 1)) : nullptr;
    if (!copy) {
        close(s);
        listenSocket = -1;
        return SOCKWEN_NO_MEMORY;
    }
    memcpy(copy, portText, n + 1);
    *address = copy;
    return SOCKWEN_OK;
}

jint socketAccept()
{
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int s;
    do {
        s = accept(listenSocket, reinterpret_cast<sockaddr*>(&peer), &len);
    } while (s < 0 && errno == EINTR);
    connectionSocket = s;
    if (s < 0) {
        reportInitFailure("Error [%d] in accept() call!\n", errno);
        return s;
    }
    return SOCKWEN_OK;
}

jint socketStopListening()
{
    int s = listenSocket.exchange(-1);
    if (s >= 0) {
        shutdown(s, SHUT_RDWR);
        close(s);
    }
    return SOCKWEN_OK;
}

jint socketAttach(const char* address)
{
    if (!address)
        return SOCKWEN_ERR;
    const char* hostName = "localhost";
    const char* portText = address;
    char* copy = nullptr;
    if (const char* colon = strchr(address, ':')) {
        size_t len = strlen(address);
        copy = agentCallbacks ? static_cast<char*>(agentCallbacks->alloc(static_cast<int32_t>(len + 1))) : nullptr;
        if (!copy)
            return SOCKWEN_NO_MEMORY;
        memcpy(copy, address, len + 1);
        copy[colon - address] = '\0';
        hostName = copy;
        portText = copy + (colon - address) + 1;
    }
    auto releaseCopy = [&] {
        if (copy)
            agentCallbacks->free(copy);
        copy = nullptr;
    };

    int port = 0;
    if (!parsePort(portText, strlen(portText), &port)) {
        fprintf(stderr, "Invalid attach port number: %s\n", address);
        releaseCopy();
        return SOCKWEN_ERR;
    }
    in_addr host{};
    int rc = lookUpHost(hostName, &host);
    releaseCopy();
    if (rc != 0) {
        reportLookupFailure(rc);
        return SOCKWEN_ERR;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = host;

    int s = newSocket();
    if (s < 0) {
        connectionSocket = s;
        return s;
    }
    do {
        rc = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        int err = errno;
        close(s);
        connectionSocket = rc;
        reportInitFailure("Error [%d] in connect() call!\n", err);
        return rc;
    }
    connectionSocket = s;
    return SOCKWEN_OK;
}

jint socketSendByte(uint8_t b)
{
    std::lock_guard<std::mutex> hold(sendLock);
    return writeBytes(connectionSocket, &b, 1) ? SOCKWEN_OK : SOCKWEN_ERR;
}

jint socketReceiveByte(uint8_t* b)
{
    std::lock_guard<std::mutex> hold(receiveLock);
    return readBytes(connectionSocket, b, 1) == 1 ? SOCKWEN_OK : SOCKWEN_ERR;
}

jint socketReceivePacket(SockwenPacket* p)
{
    std::lock_guard<std::mutex> hold(receiveLock);
    int s = connectionSocket;
    p->data = SockwenSegment{0, nullptr, nullptr};
    if (!agentCallbacks)
        return SOCKWEN_ERR;

    uint8_t word[4];
    if (!readExactly(s, word, 4))
        return SOCKWEN_ERR;
    uint32_t length;
    memcpy(&length, word, 4);
    length = ntohl(length);
    if (!readExactly(s, word, 4))
        return SOCKWEN_ERR;
    uint32_t id;
    memcpy(&id, word, 4);
    p->id = static_cast<int32_t>(ntohl(id));
    if (!readExactly(s, &p->flags, 1))
        return SOCKWEN_ERR;
    if (!readExactly(s, word, 2))
        return SOCKWEN_ERR;
    if (p->flags & SOCKWEN_FLAG_REPLY) {
        p->errorCode = static_cast<uint16_t>(word[0] << 8 | word[1]);
    } else {
        p->cmdSet = word[0];
        p->cmd = word[1];
    }

    // The length comes from the peer: a header that claims fewer bytes than itself, or more
    // than any sane packet, ends the read before anything is allocated.
    if (length < SOCKWEN_HEADER_SIZE || length > SOCKWEN_MAX_PACKET)
        return SOCKWEN_ERR;
    uint32_t dataLength = length - SOCKWEN_HEADER_SIZE;
    if (dataLength == 0)
        return SOCKWEN_OK;
    auto* bytes = static_cast<uint8_t*>(agentCallbacks->alloc(static_cast<int32_t>(dataLength)));
    if (!bytes)
        return SOCKWEN_ERR;
    if (!readExactly(s, bytes, dataLength)) {
        agentCallbacks->free(bytes);
        return SOCKWEN_ERR;
    }
    p->data = SockwenSegment{dataLength, bytes, nullptr};
    return SOCKWEN_OK;
}

jint socketSendPacket(SockwenPacket* p)
{
    uint64_t total = SOCKWEN_HEADER_SIZE;
    for (const SockwenSegment* seg = &p->data; seg; seg = seg->next)
        total += seg->length;
    if (total > UINT32_MAX)
        return SOCKWEN_ERR;

    uint8_t header[SOCKWEN_HEADER_SIZE];
    uint32_t length = htonl(static_cast<uint32_t>(total));
    uint32_t id = htonl(static_cast<uint32_t>(p->id));
    memcpy(header, &length, 4);
    memcpy(header + 4, &id, 4);
    header[8] = p->flags;
    if (p->flags & SOCKWEN_FLAG_REPLY) {
        header[9] = static_cast<uint8_t>(p->errorCode >> 8);
        header[10] = static_cast<uint8_t>(p->errorCode);
    } else {
        header[9] = p->cmdSet;
        header[10] = p->cmd;
    }

    std::lock_guard<std::mutex> hold(sendLock);
    int s = connectionSocket;
    if (!writeBytes(s, header, sizeof header))
        return SOCKWEN_ERR;
    for (const SockwenSegment* seg = &p->data; seg; seg = seg->next) {
        if (seg->length > 0 && !writeBytes(s, seg->data, seg->length))
            return SOCKWEN_ERR;
    }
    return SOCKWEN_OK;
}

jint socketClose()
{
    int s = connectionSocket.exchange(-1);
    // Wake a reader or writer of another agent thread blocked on this connection.
    if (s >= 0)
        shutdown(s, SHUT_RDWR);
    return close(s);
}

SockwenTable transportTable = {
    socketStartListening,
    socketAccept,
    socketStopListening,
    socketAttach,
    socketSendByte,
    socketReceiveByte,
    socketSendPacket,
    socketReceivePacket,
    socketClose,
};

} // namespace

extern "C" JNIEXPORT jint JNICALL JDWP_OnLoad(JavaVM* vm, SockwenTable** table, SockwenCallbacks* callbacks)
{
    virtualMachine = vm;
    agentCallbacks = callbacks;
    if (table)
        *table = &transportTable;
    return SOCKWEN_OK;
}
