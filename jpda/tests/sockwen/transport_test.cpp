// Sockwen in one process: the transport on one side, a raw socket peer on the other.
#include "sockwenLoader.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

// The same cases run against both variants of the library, under different names.
#ifdef SOCKWEN_DEBUG_VARIANT
#define SUITE(name) name##_g
#else
#define SUITE(name) name
#endif

namespace {

AgentCallbackRecord callbacks;

SockwenTable* sockwen()
{
    static SockwenTable* table = loadSockwen(getenv("SOCKWEN_LIB"), &callbacks);
    return table;
}

// The lowest free file descriptor: equal before and after an operation when it leaks none.
int lowestFreeFd()
{
    int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

int portOf(const char* text) { return atoi(text); }

// A port nobody listens on right now.
int freePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    close(s);
    return ntohs(sa.sin_port);
}

int rawConnect(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(s);
        return -1;
    }
    timeval tv{30, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return s;
}

void sendAll(int s, const std::vector<uint8_t>& bytes)
{
    ASSERT_EQ(send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// Exactly n bytes from the raw peer (fewer when it times out or the transport closes).
std::vector<uint8_t> receiveRaw(int s, size_t n)
{
    std::vector<uint8_t> out(n);
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(s, out.data() + got, n - got, 0);
        if (r <= 0)
            break;
        got += r;
    }
    out.resize(got);
    return out;
}

std::vector<uint8_t> header(uint32_t length, uint32_t id, uint8_t flags, uint8_t b9, uint8_t b10)
{
    return {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
            uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), flags, b9, b10};
}

// A session: the transport listens on any loopback port, the raw peer connects, the
// transport accepts and stops listening.
struct Session {
    int peer = -1;
    Session()
    {
        char* address = nullptr;
        EXPECT_EQ(sockwen()->socketStartListening(&address), 0);
        int port = portOf(address);
        AgentMemory::release(address);
        peer = rawConnect(port);
        EXPECT_GE(peer, 0);
        EXPECT_EQ(sockwen()->socketAccept(), 0);
        EXPECT_EQ(sockwen()->socketStopListening(), 0);
    }
    ~Session()
    {
        sockwen()->socketClose();
        if (peer >= 0)
            close(peer);
    }
};

// The local address ("0100007F" for 127.0.0.1) of the listening TCP socket on `port`.
std::string listeningAddress(int port)
{
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);
    char want[8];
    snprintf(want, sizeof want, "%04X", port);
    while (std::getline(tcp, line)) {
        std::istringstream in(line);
        std::string slot, local, remote, state;
        in >> slot >> local >> remote >> state;
        auto colon = local.find(':');
        if (local.substr(colon + 1) == want && state == "0A")
            return local.substr(0, colon);
    }
    return "not listening";
}

TEST(SUITE(SockwenPackets), WritesTheWireFormat)
{
    Session session;
    // A reply with its error code and data in two segments.
    uint8_t a = 'A', b = 'B';
    SockwenSegment second{1, &b, nullptr};
    SockwenPacket reply{};
    reply.id = 0x01020304;
    reply.flags = SOCKWEN_FLAG_REPLY;
    reply.errorCode = 0x0102;
    reply.data = SockwenSegment{1, &a, &second};
    ASSERT_EQ(sockwen()->socketSendPacket(&reply), 0);
    EXPECT_EQ(receiveRaw(session.peer, 13),
              (std::vector<uint8_t>{0, 0, 0, 13, 1, 2, 3, 4, 0x80, 1, 2, 'A', 'B'}));
    EXPECT_EQ(reply.id, 0x01020304) << "the caller's record keeps its id";

    // A command without data is exactly the header.
    SockwenPacket command{};
    command.id = -2;
    command.cmdSet = 64;
    command.cmd = 100;
    ASSERT_EQ(sockwen()->socketSendPacket(&command), 0);
    EXPECT_EQ(receiveRaw(session.peer, 11), header(11, 0xFFFFFFFE, 0, 64, 100));

    // Three segments (one empty in the middle) travel as one packet with the summed length.
    std::vector<uint8_t> big(70000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    uint8_t tail[3] = {9, 8, 7};
    SockwenSegment last{3, tail, nullptr};
    SockwenSegment empty{0, nullptr, &last};
    command.id = 5;
    command.data = SockwenSegment{uint32_t(big.size()), big.data(), &empty};
    ASSERT_EQ(sockwen()->socketSendPacket(&command), 0);
    auto wire = receiveRaw(session.peer, 11 + big.size() + 3);
    ASSERT_EQ(wire.size(), 11 + big.size() + 3);
    auto expect = header(11 + 70000 + 3, 5, 0, 64, 100);
    expect.insert(expect.end(), big.begin(), big.end());
    expect.insert(expect.end(), tail, tail + 3);
    EXPECT_EQ(wire, expect);
}

TEST(SUITE(SockwenPackets), ReadsCommandsAndReplies)
{
    Session session;
    auto bytes = header(11 + 5, 0x7F000001, 0, 1, 10);
    bytes.insert(bytes.end(), {'h', 'e', 'l', 'l', 'o'});
    auto reply = header(11, 42, 0x80, 0x01, 0x02);
    bytes.insert(bytes.end(), reply.begin(), reply.end());
    sendAll(session.peer, bytes);

    SockwenPacket p{};
    ASSERT_EQ(sockwen()->socketReceivePacket(&p), 0);
    EXPECT_EQ(p.id, 0x7F000001);
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(p.cmdSet, 1);
    EXPECT_EQ(p.cmd, 10);
    ASSERT_EQ(p.data.length, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data.data), 5), "hello");
    EXPECT_EQ(p.data.next, nullptr);
    AgentMemory::release(p.data.data);

    SockwenPacket r{};
    r.data = SockwenSegment{7, reinterpret_cast<uint8_t*>(&r), &r.data};   // stale values
    ASSERT_EQ(sockwen()->socketReceivePacket(&r), 0);
    EXPECT_EQ(r.id, 42);
    EXPECT_EQ(r.flags, 0x80);
    EXPECT_EQ(r.errorCode, 0x0102);
    EXPECT_EQ(r.data.length, 0u);
    EXPECT_EQ(r.data.data, nullptr);
    EXPECT_EQ(r.data.next, nullptr);
    EXPECT_EQ(AgentMemory::outstanding(), 0);
}

// What a peer sends before it closes the connection; every case must end in a failed read
// that allocates at most what a sound header asked for and leaves no memory with the agent.
struct BadPeer {
    const char* name;
    std::vector<uint8_t> bytes;
    int64_t allocationAllowed;
};

TEST(SUITE(SockwenPackets), MalformedOrTruncatedInputFailsTheRead)
{
    auto withData = [](std::vector<uint8_t> h, size_t n) {
        h.resize(h.size() + n, 0x5A);
        return h;
    };
    const BadPeer cases[] = {
        {"huge length", header(0xFFFFFFF0u, 1, 0, 1, 1), 0},
        {"length just over the cap", withData(header(SOCKWEN_MAX_PACKET + 1, 1, 0, 1, 1), 100), 0},
        {"length below the header", header(10, 1, 0, 1, 1), 0},
        {"length zero", header(0, 1, 0x80, 0, 0), 0},
        {"short header", {0, 0, 0, 20, 0, 0}, 0},
        {"only part of the length", {0, 0}, 0},
        {"closed mid-data", withData(header(11 + 100, 1, 0, 1, 1), 40), 100},
        {"closed right after the header", header(11 + 1, 1, 0, 1, 1), 1},
    };
    for (const BadPeer& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        AgentMemory::largestRequest = 0;
        sendAll(session.peer, c.bytes);
        close(session.peer);
        session.peer = -1;
        SockwenPacket p{};
        EXPECT_EQ(sockwen()->socketReceivePacket(&p), -1);
        EXPECT_EQ(p.data.data, nullptr);
        EXPECT_EQ(AgentMemory::outstanding(), 0);
        EXPECT_LE(AgentMemory::largestRequest, c.allocationAllowed);
    }
}

TEST(SUITE(SockwenPackets), DataLargerThanAnySegmentPieceArrivesWhole)
{
    Session session;
    const uint32_t n = SOCKWEN_MAX_PACKET - 11;   // the largest packet accepted
    std::thread writer([&] {
        auto h = header(n + 11, 9, 0, 2, 3);
        sendAll(session.peer, h);
        std::vector<uint8_t> data(n);
        for (uint32_t i = 0; i < n; ++i)
            data[i] = uint8_t(i ^ (i >> 8));
        sendAll(session.peer, data);
    });
    SockwenPacket p{};
    ASSERT_EQ(sockwen()->socketReceivePacket(&p), 0);
    writer.join();
    ASSERT_EQ(p.data.length, n);
    bool same = true;
    for (uint32_t i = 0; i < n && same; ++i)
        same = p.data.data[i] == uint8_t(i ^ (i >> 8));
    EXPECT_TRUE(same);
    AgentMemory::release(p.data.data);
}

TEST(SUITE(SockwenPackets), ConcurrentWritersSendWholePackets)
{
    Session session;
    constexpr int perThread = 300;
    // The peer parses the stream while two agent threads write packets whose data (three
    // segments of varying size) is derived from their ids.
    auto reader = std::async(std::launch::async, [&] {
        std::map<uint32_t, int> next{{1, 0}, {2, 0}};
        for (int k = 0; k < 2 * perThread; ++k) {
            auto h = receiveRaw(session.peer, 11);
            if (h.size() != 11)
                return std::string("stream ended early");
            uint32_t length = uint32_t(h[0]) << 24 | h[1] << 16 | h[2] << 8 | h[3];
            uint32_t id = uint32_t(h[4]) << 24 | h[5] << 16 | h[6] << 8 | h[7];
            uint32_t thread = id >> 16, seq = id & 0xFFFF;
            if (!next.count(thread) || int(seq) != next[thread]++)
                return "unexpected id " + std::to_string(id);
            if (h[8] != 0 || h[9] != thread || h[10] != uint8_t(seq))
                return "header of packet " + std::to_string(id) + " is mixed up";
            if (length != 11 + 3 * (seq % 97 + 1))
                return "length of packet " + std::to_string(id) + " is " + std::to_string(length);
            auto data = receiveRaw(session.peer, length - 11);
            for (uint8_t byte : data)
                if (byte != uint8_t(id * 31 + thread))
                    return "data of packet " + std::to_string(id) + " is mixed up";
        }
        return std::string("ok");
    });
    auto writer = [](uint32_t thread) {
        for (uint32_t seq = 0; seq < perThread; ++seq) {
            uint32_t id = thread << 16 | seq;
            std::vector<uint8_t> bytes(seq % 97 + 1, uint8_t(id * 31 + thread));
            SockwenSegment c{uint32_t(bytes.size()), bytes.data(), nullptr};
            SockwenSegment b{uint32_t(bytes.size()), bytes.data(), &c};
            SockwenPacket p{};
            p.id = int32_t(id);
            p.cmdSet = uint8_t(thread);
            p.cmd = uint8_t(seq);
            p.data = SockwenSegment{uint32_t(bytes.size()), bytes.data(), &b};
            if (sockwen()->socketSendPacket(&p) != 0)
                return false;
        }
        return true;
    };
    auto one = std::async(std::launch::async, writer, 1);
    auto two = std::async(std::launch::async, writer, 2);
    EXPECT_TRUE(one.get());
    EXPECT_TRUE(two.get());
    ASSERT_EQ(reader.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(reader.get(), "ok");
}

TEST(SUITE(SockwenBytes), HandshakeBytesBothWays)
{
    Session session;
    const char text[] = "JDWP-Handshake";
    sendAll(session.peer, std::vector<uint8_t>(text, text + 14));
    std::string got;
    for (int i = 0; i < 14; ++i) {
        uint8_t b = 0;
        ASSERT_EQ(sockwen()->socketReceiveByte(&b), 0);
        got += char(b);
        ASSERT_EQ(sockwen()->socketSendByte(b), 0);
    }
    EXPECT_EQ(got, text);
    auto echoed = receiveRaw(session.peer, 14);
    EXPECT_EQ(std::string(echoed.begin(), echoed.end()), text);

    close(session.peer);
    session.peer = -1;
    uint8_t b;
    EXPECT_EQ(sockwen()->socketReceiveByte(&b), -1);
}

TEST(SUITE(SockwenBytes), WritingToAClosedPeerFailsWithoutEndingTheProcess)
{
    Session session;
    close(session.peer);
    session.peer = -1;
    std::vector<uint8_t> data(100000, 1);
    SockwenPacket p{};
    p.cmdSet = 1;
    p.data = SockwenSegment{uint32_t(data.size()), data.data(), nullptr};
    int rc = 0;
    for (int i = 0; i < 20 && rc == 0; ++i) {
        rc = sockwen()->socketSendPacket(&p);
        if (rc == 0)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(sockwen()->socketSendByte(1), -1);
}

TEST(SUITE(SockwenConnection), CloseWakesABlockedReaderAndIsNotRepeated)
{
    Session session;
    auto reader = std::async(std::launch::async, [] {
        SockwenPacket p{};
        return sockwen()->socketReceivePacket(&p);
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sockwen()->socketClose(), 0);
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reader.get(), -1);

    // A second close must not close whatever file now has the old number.
    int other = open("/dev/null", O_RDONLY);
    EXPECT_EQ(sockwen()->socketClose(), -1);
    EXPECT_NE(fcntl(other, F_GETFD), -1);
    close(other);
}

TEST(SUITE(SockwenConnection), StopListeningWakesABlockedAccept)
{
    char* address = nullptr;
    ASSERT_EQ(sockwen()->socketStartListening(&address), 0);
    AgentMemory::release(address);
    auto acceptor = std::async(std::launch::async, [] { return sockwen()->socketAccept(); });
    std::this_thread::sleep_for(200ms);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sockwen()->socketStopListening(), 0);
    ASSERT_EQ(acceptor.wait_for(10s), std::future_status::ready);
    EXPECT_LT(acceptor.get(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("in accept() call!"), std::string::npos);
}

TEST(SUITE(SockwenListen), BindsLoopbackUnlessAnInterfaceIsNamed)
{
    struct Case {
        std::string text;
        bool portGiven;
        const char* address;
    };
    int given = freePort();
    const Case cases[] = {
        {"", false, "0100007F"},
        {std::to_string(given), true, "0100007F"},
        {"127.0.0.1:", false, "0100007F"},
        {"localhost:0", true, "0100007F"},
        {"*:", false, "00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        char* address = text.data();
        ASSERT_EQ(sockwen()->socketStartListening(&address), 0);
        int port;
        if (c.portGiven) {
            EXPECT_EQ(address, text.data()) << "a given port leaves the address alone";
            port = atoi(c.text.c_str() + (c.text.find(':') == std::string::npos ? 0 : c.text.find(':') + 1));
        } else {
            ASSERT_NE(address, text.data());
            port = atoi(address);
            EXPECT_EQ(std::to_string(port), address) << "the chosen port as decimal text";
            AgentMemory::release(address);
        }
        if (port == 0) {   // "localhost:0": the port is chosen but not reported
            EXPECT_EQ(sockwen()->socketStopListening(), 0);
            continue;
        }
        EXPECT_EQ(listeningAddress(port), c.address);
        int peer = rawConnect(port);
        EXPECT_GE(peer, 0);
        EXPECT_EQ(sockwen()->socketAccept(), 0);
        EXPECT_EQ(sockwen()->socketStopListening(), 0);
        EXPECT_EQ(sockwen()->socketClose(), 0);
        close(peer);
    }
    EXPECT_EQ(AgentMemory::outstanding(), 0);
}

TEST(SUITE(SockwenListen), RejectsBadPortsAndLeaksNothing)
{
    const char* bad[] = {"80a0", "70000", "65536", "-1", "99999999999", "localhost:12x", " 80", "*:+80"};
    int fd = lowestFreeFd();
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        char buf[32];
        snprintf(buf, sizeof buf, "%s", text);
        char* address = buf;
        testing::internal::CaptureStderr();
        EXPECT_EQ(sockwen()->socketStartListening(&address), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("Invalid listen port number: ") + text + "\n");
        EXPECT_EQ(address, buf);
    }
    EXPECT_EQ(lowestFreeFd(), fd);
}

TEST(SUITE(SockwenListen), SetUpFailuresReportAndCloseTheSocket)
{
    // Another socket already listens on the port.
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t len = sizeof sa;
    getsockname(holder, reinterpret_cast<sockaddr*>(&sa), &len);
    std::string text = std::to_string(ntohs(sa.sin_port));

    int fd = lowestFreeFd();
    char* address = text.data();
    testing::internal::CaptureStderr();
    EXPECT_LT(sockwen()->socketStartListening(&address), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Error [" + std::to_string(EADDRINUSE) + "] in bind() call!\nerr:: " +
                       strerror(EADDRINUSE) + "\nSocket transport failed to init.\n");
    EXPECT_EQ(lowestFreeFd(), fd);
    close(holder);
    fd = lowestFreeFd();

    // A named interface that does not resolve.
    char unknown[] = "no-such-host.invalid:0";
    address = unknown;
    testing::internal::CaptureStderr();
    EXPECT_EQ(sockwen()->socketStartListening(&address), -1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("] in gethostbyname() call!\n"), std::string::npos) << err;
    EXPECT_TRUE(err.ends_with("Socket transport failed to init.\n")) << err;
    EXPECT_EQ(lowestFreeFd(), fd);

    // Out of agent memory for the chosen port's text: no listening socket stays behind.
    AgentMemory::failAllocations = true;
    address = nullptr;
    EXPECT_EQ(sockwen()->socketStartListening(&address), -5);
    AgentMemory::failAllocations = false;
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(lowestFreeFd(), fd);
}

TEST(SUITE(SockwenAttach), ConnectsByPortAloneOrHostAndPort)
{
    for (bool withHost : {false, true}) {
        SCOPED_TRACE(withHost ? "host:port" : "port");
        int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        ASSERT_EQ(listen(server, 1), 0);
        socklen_t len = sizeof sa;
        getsockname(server, reinterpret_cast<sockaddr*>(&sa), &len);
        std::string address = (withHost ? "127.0.0.1:" : "") + std::to_string(ntohs(sa.sin_port));

        ASSERT_EQ(sockwen()->socketAttach(address.c_str()), 0);
        int peer = accept(server, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        ASSERT_EQ(sockwen()->socketSendByte('J'), 0);
        EXPECT_EQ(receiveRaw(peer, 1), std::vector<uint8_t>{'J'});
        EXPECT_EQ(sockwen()->socketClose(), 0);
        close(peer);
        close(server);
    }
    EXPECT_EQ(AgentMemory::outstanding(), 0);
}

TEST(SUITE(SockwenAttach), FailuresReportAndLeakNothing)
{
    // A port that is bound but not listening refuses connections, and nobody else can take it.
    int refusing = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(refusing, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    getsockname(refusing, reinterpret_cast<sockaddr*>(&sa), &len);
    int fd = lowestFreeFd();
    struct Case {
        std::string address;
        int result;
        std::string firstLine;   // start of the first error line
    };
    const Case cases[] = {
        {"70000", -1, "Invalid attach port number: 70000\n"},
        {"localhost:abc", -1, "Invalid attach port number: localhost:abc\n"},
        {"localhost:", -1, "Invalid attach port number: localhost:\n"},
        {"", -1, "Invalid attach port number: \n"},
        {"no-such-host.invalid:8000", -1, "Error ["},
        {"127.0.0.1:" + std::to_string(ntohs(sa.sin_port)), -1,
         "Error [" + std::to_string(ECONNREFUSED) + "] in connect() call!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sockwen()->socketAttach(c.address.c_str()), c.result);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.substr(0, c.firstLine.size()), c.firstLine);
        if (c.firstLine == "Error [") {
            EXPECT_NE(err.find("] in gethostbyname() call!\n"), std::string::npos);
        }
        if (c.firstLine.starts_with("Error")) {
            EXPECT_TRUE(err.ends_with("Socket transport failed to init.\n")) << err;
        }
        EXPECT_EQ(AgentMemory::outstanding(), 0) << "the host copy is returned";
        EXPECT_EQ(lowestFreeFd(), fd);
    }
    AgentMemory::failAllocations = true;
    EXPECT_EQ(sockwen()->socketAttach("localhost:8000"), -5);
    AgentMemory::failAllocations = false;
    close(refusing);
}

TEST(SUITE(SockwenLoad), TheLastCallbacksWin)
{
    static std::atomic<int> calls{0};
    static SockwenCallbacks counting{
        [](int32_t n) -> void* { ++calls; return malloc(n); },
        [](void* p) { free(p); },
    };
    sockwen();
    void* lib = dlopen(getenv("SOCKWEN_LIB"), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto onLoad = reinterpret_cast<SockwenOnLoadFn>(dlsym(lib, "JDWP_OnLoad"));
    ASSERT_NE(onLoad, nullptr);
    SockwenTable* again = nullptr;
    ASSERT_EQ(onLoad(nullptr, &again, &counting), 0);
    EXPECT_EQ(again, sockwen());
    char* address = nullptr;
    ASSERT_EQ(sockwen()->socketStartListening(&address), 0);
    EXPECT_EQ(calls, 1);
    free(address);
    sockwen()->socketStopListening();
    ASSERT_EQ(onLoad(nullptr, &again, &callbacks.memory), 0);
    dlclose(lib);
}

} // namespace
