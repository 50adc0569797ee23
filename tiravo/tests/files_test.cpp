// The File table and the System table's services, driven as the virtual machine drives them:
// native paths, files, pipes and the null device, last-error texts, ticks and signals.
#include "harness.h"
#include "tiravo_md.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A double-byte code page for the whole program, set before the layer loads: lead bytes 0x81
// to 0x9F and 0xE0 to 0xFC.
const bool dbcsSet = [] {
    static const uint8_t ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    orxSetDBCSRanges(ranges);
    return true;
}();

struct Files {
    void** f;
    explicit Files(Harness& h) : f(h.file) {}
    char* nativePath(char* p) { return ((char* (*)(char*))f[0])(p); }
    int32_t fileType(const char* p) { return ((int32_t(*)(const char*))f[1])(p); }
    int32_t open(const char* p, int32_t fl, int32_t m) { return ((int32_t(*)(const char*, int32_t, int32_t))f[2])(p, fl, m); }
    int32_t close(int32_t fd) { return ((int32_t(*)(int32_t))f[3])(fd); }
    int64_t seek(int32_t fd, int64_t off, int32_t o) { return ((int64_t(*)(int32_t, int64_t, int32_t))f[4])(fd, off, o); }
    int32_t setLength(int32_t fd, int64_t n) { return ((int32_t(*)(int32_t, int64_t))f[5])(fd, n); }
    int32_t sync(int32_t fd) { return ((int32_t(*)(int32_t))f[6])(fd); }
    int32_t available(int32_t fd, int64_t* n) { return ((int32_t(*)(int32_t, int64_t*))f[7])(fd, n); }
    int32_t read(int32_t fd, void* b, uint32_t n) { return ((int32_t(*)(int32_t, void*, uint32_t))f[8])(fd, b, n); }
    int32_t write(int32_t fd, const void* b, uint32_t n) { return ((int32_t(*)(int32_t, const void*, uint32_t))f[9])(fd, b, n); }
    int32_t size(int32_t fd, int64_t* n) { return ((int32_t(*)(int32_t, int64_t*))f[10])(fd, n); }
};

std::string native(const char* in) {
    char buf[300];
    strcpy(buf, in);
    Files(harness()).nativePath(buf);
    return buf;
}

std::string tempDir() {
    static std::string dir = [] {
        char t[] = "/tmp/tiravo-files-XXXXXX";
        return std::string(mkdtemp(t));
    }();
    return dir;
}

int errnoNow() { return *ostrelErrno(); }

TEST(TiravoFiles, NativePaths) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"//server/share/dir/", "\\\\server\\share\\dir"},
        {"/c:/x//y", "c:\\x\\y"},
        {"c:", "c:."},
        {"/c:", "c:."},
        {"c:/", "c:\\"},
        {"C:x/", "C:x"},
        {"/", "\\"},
        {"//", "\\\\"},
        {"///", "\\\\"},
        {"a//b\\\\\\c", "a\\b\\c"},
        {"/tmp/x/", "\\tmp\\x"},
        {"1:/x", "1:\\x"},   // not a drive letter
        {"", ""},
        // A double-byte character whose second byte is '\' passes unchanged, and so does one
        // whose second byte is '/'; a lead byte is no drive letter.
        {"a/\x81\\b", "a\\\x81\\b"},
        {"\x95/\\x", "\x95/\\x"},
        {"\x81:", "\x81:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(native(c.in), c.out) << c.in;

    Harness& h = harness();
    h.setTraceLevel(2);
    h.clear();
    native("a//b");
    h.setTraceLevel(0);
    ASSERT_EQ(h.lines.size(), 2u);
    EXPECT_EQ(h.lines[0], "Tiravo> sysNativePath( \"a//b\" )\n");
    EXPECT_EQ(h.lines[1], "Tiravo> sysNativePath returned \"a\\b\"\n");
}

TEST(TiravoFiles, OpenReadWriteSeekLengthSize) {
    Files f(harness());
    std::string path = tempDir() + "/data.bin";
    int32_t fd = f.open(path.c_str(), OSTREL_O_RDWR | OSTREL_O_CREAT | OSTREL_O_TRUNC, OSTREL_S_IREAD | OSTREL_S_IWRITE);
    ASSERT_GE(fd, 3);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << "never inherited by child processes";
    EXPECT_EQ(f.write(fd, "0123456789", 10), 10);
    int64_t n = -5;
    EXPECT_EQ(f.size(fd, &n), 0);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(f.available(fd, &n), 1);
    EXPECT_EQ(n, 0) << "at the end";
    EXPECT_EQ(f.seek(fd, 3, 0), 3);
    EXPECT_EQ(f.available(fd, &n), 1);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(f.seek(fd, -1, 2), 9);
    char c = 0;
    EXPECT_EQ(f.read(fd, &c, 1), 1);
    EXPECT_EQ(c, '9');
    EXPECT_EQ(f.seek(fd, 20, 0), 20);
    EXPECT_EQ(f.available(fd, &n), 1);
    EXPECT_EQ(n, 0) << "beyond the end";
    EXPECT_EQ(f.setLength(fd, 4), 0);
    EXPECT_EQ(f.size(fd, &n), 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(f.sync(fd), 0);

    // Offsets and lengths beyond 32 bits: errno 53, both words all ones.
    Harness& h = harness();
    h.setTraceLevel(1);
    h.clear();
    EXPECT_EQ(f.seek(fd, 0x100000000LL, 0), -1);
    EXPECT_EQ(errnoNow(), 53);
    EXPECT_EQ(f.seek(fd, -0x80000001LL, 1), -1);
    EXPECT_EQ(f.setLength(fd, 0x80000000LL), -1);
    EXPECT_EQ(errnoNow(), 53);
    ASSERT_EQ(h.lines.size(), 3u);
    EXPECT_EQ(h.lines[0], fmt("Tiravo> sysSeek failed with errno 53 (filedescriptor = %d, offset = 4294967296, whence = 0)\n", fd));
    EXPECT_EQ(h.lines[2], fmt("Tiravo> sysSetLength failed with errno 53 (filedescriptor = %d, length = 2147483648)\n", fd));
    h.setTraceLevel(0);
    EXPECT_EQ(f.close(fd), 0);
    EXPECT_EQ(f.close(fd), -1);
    EXPECT_EQ(errnoNow(), OSTREL_EBADF);

    // Read back through a path with '\' separators, read-only: sync refuses without a line.
    std::string back = path;
    for (char& ch : back)
        if (ch == '/')
            ch = '\\';
    fd = f.open(back.c_str(), OSTREL_O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    char buf[8] = {};
    EXPECT_EQ(f.read(fd, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "0123");
    h.setTraceLevel(1);
    h.clear();
    EXPECT_EQ(f.sync(fd), -1);
    EXPECT_EQ(errnoNow(), 40);
    EXPECT_TRUE(h.lines.empty());
    h.setTraceLevel(0);
    f.close(fd);
}

TEST(TiravoFiles, TracePointsPassSixtyFourBitValuesAsTwoWords) {
    Files f(harness());
    Harness& h = harness();
    std::string path = tempDir() + "/points.bin";
    int32_t fd = f.open(path.c_str(), OSTREL_O_RDWR | OSTREL_O_CREAT, OSTREL_S_IWRITE);
    ASSERT_GE(fd, 0);
    f.write(fd, "abc", 3);
    h.activate(210, 2);   // sysSeek entry
    h.activate(229, 1);   // sysAvailable success
    h.clear();
    f.seek(fd, 0x100000005LL, 0);
    int64_t n = 0;
    f.seek(fd, 1, 0);
    f.available(fd, &n);
    h.activate(210, 0);
    h.activate(229, 0);
    ASSERT_EQ(h.points.size(), 3u);
    EXPECT_EQ(h.points[0].id, 0x2000000u + 210 * 256 + 2);
    EXPECT_EQ(h.points[0].kinds, "\x04\x04\x04") << "one kind byte for the 64-bit offset";
    EXPECT_EQ(h.points[0].args, (std::vector<uint32_t>{(uint32_t)fd, 5, 1}));
    EXPECT_EQ(h.points[2].id, 0x2000000u + 229 * 256 + 1);
    EXPECT_EQ(h.points[2].args, (std::vector<uint32_t>{2}));
    f.close(fd);
}

TEST(TiravoFiles, TypesAndOpenFailures) {
    Files f(harness());
    Harness& h = harness();
    std::string file = tempDir() + "/kind.txt";
    close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_EQ(f.fileType(file.c_str()), 0);
    EXPECT_EQ(f.fileType(tempDir().c_str()), 1);
    EXPECT_EQ(f.fileType("/dev/null"), 2);
    EXPECT_EQ(f.fileType((tempDir() + "/none").c_str()), -1);
    EXPECT_EQ(errnoNow(), OSTREL_ENOENT);

    // 260 characters fail with errno 4 before the file system is asked; 259 are tried.
    std::string longPath = tempDir() + "/";
    longPath += std::string(260 - longPath.size(), 'q');
    h.setTraceLevel(1);
    h.clear();
    EXPECT_EQ(f.open(longPath.c_str(), OSTREL_O_WRONLY | OSTREL_O_CREAT, OSTREL_S_IWRITE), -1);
    EXPECT_EQ(errnoNow(), 4);
    EXPECT_EQ(access(longPath.c_str(), F_OK), -1);
    ASSERT_EQ(h.lines.size(), 1u);
    EXPECT_EQ(h.lines[0], fmt("Tiravo> sysOpen failed with errno 4 (path = \"%s\", flags = 0x%x, mode = 0x%x )\n",
                              longPath.c_str(), OSTREL_O_WRONLY | OSTREL_O_CREAT, OSTREL_S_IWRITE));
    longPath.pop_back();
    int32_t fd = f.open(longPath.c_str(), OSTREL_O_WRONLY | OSTREL_O_CREAT, OSTREL_S_IWRITE);
    EXPECT_GE(fd, 0);
    f.close(fd);
    h.setTraceLevel(0);

    // Exclusive creation of an existing file.
    EXPECT_EQ(f.open(file.c_str(), OSTREL_O_WRONLY | OSTREL_O_CREAT | OSTREL_O_EXCL, OSTREL_S_IWRITE), -1);
    EXPECT_EQ(errnoNow(), OSTREL_EEXIST);
}

TEST(TiravoFiles, AvailableOnDevicesAndPipes) {
    Files f(harness());
    int64_t n = -1;
    int nul = ::open("/dev/null", O_RDWR);
    EXPECT_EQ(f.available(nul, &n), 1);
    EXPECT_EQ(n, 4096);
    EXPECT_EQ(f.write(nul, "x", 1), 1);
    close(nul);

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_EQ(f.available(p[0], &n), 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f.write(p[1], "hello", 5), 5);
    EXPECT_EQ(f.available(p[0], &n), 1);
    EXPECT_EQ(n, 5);
    close(p[1]);
    char buf[8];
    EXPECT_EQ(f.read(p[0], buf, sizeof buf), 5);
    n = -1;
    EXPECT_EQ(f.available(p[0], &n), 1) << "a broken pipe is no failure";
    EXPECT_EQ(n, 0);
    close(p[0]);

    // A closed descriptor fails with the output untouched.
    n = 77;
    EXPECT_EQ(f.available(p[0], &n), 0);
    EXPECT_EQ(n, 77);
    EXPECT_EQ(errnoNow(), 60);
}

// The console: what descriptor 0 has ready follows the last character it delivered.
TEST(TiravoFiles, AvailableOnTheConsole) {
    Files f(harness());
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int console = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(console, 0);
    int savedStdin = dup(0);
    ASSERT_EQ(dup2(console, 0), 0);

    char buf[16];
    int64_t n = -1;
    ASSERT_EQ(::write(master, "line\n", 5), 5);
    EXPECT_EQ(f.read(0, buf, sizeof buf), 5);
    EXPECT_EQ(f.available(0, &n), 1);
    EXPECT_EQ(n, 0) << "after a newline";
    ASSERT_EQ(::write(master, "ab\n", 3), 3);
    EXPECT_EQ(f.read(0, buf, 2), 2);
    EXPECT_EQ(f.available(0, &n), 1);
    EXPECT_EQ(n, 1) << "in the middle of a line";
    EXPECT_EQ(f.read(0, buf, sizeof buf), 1);

    // The console through another descriptor is refused.
    n = 77;
    EXPECT_EQ(f.available(console, &n), 0);
    EXPECT_EQ(n, 77);
    EXPECT_EQ(errnoNow(), 60);
    EXPECT_EQ(*ostrelDosErrno(), 22);

    dup2(savedStdin, 0);
    close(savedStdin);
    close(console);
    close(master);
}

// ---- System services -------------------------------------------------------------------------

struct System {
    void** s;
    explicit System(Harness& h) : s(h.system) {}
    int32_t milliTicks() { return ((int32_t(*)())s[1])(); }
    void* signal(int32_t sig, void* handler) { return ((void* (*)(int32_t, void*))s[3])(sig, handler); }
    void raise(int32_t sig) { ((void (*)(int32_t))s[4])(sig); }
    void notify(int32_t sig) { ((void (*)(int32_t))s[5])(sig); }
    int32_t wait() { return ((int32_t(*)())s[6])(); }
    int32_t shutdown() { return ((int32_t(*)())s[7])(); }
    int32_t lastError(char* b, int32_t n) { return ((int32_t(*)(char*, int32_t))s[10])(b, n); }
};

// Signal dispatching is set up by the thread bootstrap.
void bootstrapOnce() {
    static bool done = [] {
        sys_thread_t* t = nullptr;
        sys_mon_t* q = nullptr;
        return ((int32_t(*)(sys_thread_t**, sys_mon_t**, int32_t))harness().thread[0])(&t, &q, 0) == 0;
    }();
    ASSERT_TRUE(done);
}

TEST(TiravoSystem, LastErrorStrings) {
    System s(harness());
    char buf[64];
    memset(buf, '#', sizeof buf);
    *ostrelErrno() = 0;
    EXPECT_EQ(s.lastError(buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], '#') << "untouched without an error";

    // A host code: the system message without its ending full stop, carriage return, newline.
    ostrelSetHostError(2);
    EXPECT_EQ(s.lastError(buf, sizeof buf), 22);
    EXPECT_STREQ(buf, "The file was not found");

    // A host code without a message: its class, action and locus; cut to the buffer, whose
    // last byte takes the terminator.
    ostrelSetHostError(640);
    const char* cls = "Class ERRCLASS_TIME, Action ERRACT_RETRY, Location ERRLOC_UNK";
    EXPECT_EQ(s.lastError(buf, sizeof buf), (int32_t)strlen(cls));
    EXPECT_STREQ(buf, cls);
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(s.lastError(buf, 10), 9);
    EXPECT_STREQ(buf, "Class ERR");
    EXPECT_EQ(buf[10], '#');

    // The message is cut the same way.
    ostrelSetHostError(2);
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(s.lastError(buf, 8), 7);
    EXPECT_STREQ(buf, "The fil");
    EXPECT_EQ(buf[8], '#');

    // A runtime errno: its text.
    *ostrelErrno() = OSTREL_ENOENT;
    EXPECT_EQ(s.lastError(buf, sizeof buf), (int32_t)strlen(strerror(ENOENT)));
    EXPECT_STREQ(buf, strerror(ENOENT));
    *ostrelErrno() = 0;
}

TEST(TiravoSystem, MilliTicksFollowTheHostCount) {
    System s(harness());
    for (int i = 0; i < 50; i++) {
        uint32_t before = 0, after = 0;
        OrxQuerySysInfo(ORX_QSV_MS_COUNT, ORX_QSV_MS_COUNT, &before, 4);
        int32_t t = s.milliTicks();
        OrxQuerySysInfo(ORX_QSV_MS_COUNT, ORX_QSV_MS_COUNT, &after, 4);
        // Within the count's step (1 ms here) of the two readings around it.
        EXPECT_LE((int32_t)(before - (uint32_t)t), 2) << i;
        EXPECT_LE((int32_t)((uint32_t)t - after), 2) << i;
    }
}

TEST(TiravoSystem, SignalsPendingAndWaiting) {
    bootstrapOnce();
    System s(harness());
    s.notify(10);
    s.notify(10);
    EXPECT_EQ(s.wait(), 10);
    EXPECT_EQ(s.wait(), 10);
    s.notify(10);
    s.notify(2);
    EXPECT_EQ(s.wait(), 2) << "lowest number first";
    EXPECT_EQ(s.wait(), 10);
    s.notify(12);   // outside 0 to 10: not recorded

    // With nothing pending the wait blocks until the next notification.
    std::atomic<int32_t> got{-1};
    std::thread waiter([&] { got = s.wait(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(got.load(), -1);
    s.notify(6);
    waiter.join();
    EXPECT_EQ(got.load(), 6);
    EXPECT_EQ(s.shutdown(), 0);
}

std::atomic<int> handled{0};
void onTerm(int sig) { handled = sig; }

TEST(TiravoSystem, SignalAndRaiseUseTheRuntimeNumbers) {
    System s(harness());
    Harness& h = harness();
    void* old = s.signal(OSTREL_SIGTERM, (void*)onTerm);
    EXPECT_NE(old, (void*)-1);
    s.raise(OSTREL_SIGTERM);
    EXPECT_EQ(handled.load(), OSTREL_SIGTERM);
    EXPECT_EQ(s.signal(OSTREL_SIGTERM, old), (void*)onTerm);
    h.setTraceLevel(1);
    h.clear();
    EXPECT_EQ(s.signal(7, (void*)onTerm), (void*)-1) << "no signal 7 in the runtime";
    ASSERT_EQ(h.lines.size(), 1u);
    EXPECT_EQ(h.lines[0], fmt("Tiravo> sysSignal failed with -1 (sig = 7, handler = 0x%x)\n", PTR(onTerm)));
    h.setTraceLevel(0);
}

// ---- Sockets -----------------------------------------------------------------------------------

struct Sockets {
    void** s;
    explicit Sockets(Harness& h) : s(h.socket) {}
    int32_t close(int32_t fd) { return ((int32_t(*)(int32_t))s[0])(fd); }
    int32_t available(int32_t fd, int32_t* n) { return ((int32_t(*)(int32_t, int32_t*))s[1])(fd, n); }
    int32_t connect(int32_t fd, void* a, int32_t l) { return ((int32_t(*)(int32_t, void*, int32_t))s[2])(fd, a, l); }
    int32_t accept(int32_t fd, void* a, int32_t* l) { return ((int32_t(*)(int32_t, void*, int32_t*))s[3])(fd, a, l); }
    int32_t sendTo(int32_t fd, const void* b, int32_t n, int32_t f, const void* to, int32_t tl) {
        return ((int32_t(*)(int32_t, const void*, int32_t, int32_t, const void*, int32_t))s[4])(fd, b, n, f, to, tl);
    }
    int32_t recvFrom(int32_t fd, void* b, int32_t n, int32_t f, void* from, int32_t* fl) {
        return ((int32_t(*)(int32_t, void*, int32_t, int32_t, void*, int32_t*))s[5])(fd, b, n, f, from, fl);
    }
    int32_t listen(int32_t fd, int32_t n) { return ((int32_t(*)(int32_t, int32_t))s[6])(fd, n); }
    int32_t recv(int32_t fd, void* b, int32_t n, int32_t f) { return ((int32_t(*)(int32_t, void*, int32_t, int32_t))s[7])(fd, b, n, f); }
    int32_t send(int32_t fd, const void* b, int32_t n, int32_t f) { return ((int32_t(*)(int32_t, const void*, int32_t, int32_t))s[8])(fd, b, n, f); }
    int32_t timeout(int32_t fd, int32_t ms) { return ((int32_t(*)(int32_t, int32_t))s[9])(fd, ms); }
    hostent* hostByName(const char* n) { return ((hostent * (*)(const char*)) s[10])(n); }
    int32_t socket(int32_t d, int32_t t, int32_t p) { return ((int32_t(*)(int32_t, int32_t, int32_t))s[11])(d, t, p); }
};

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

TEST(TiravoSockets, LoopbackRoundTripThroughTheSocketLibrary) {
    Sockets so(harness());
    Harness& h = harness();
    h.setTraceLevel(2);
    h.clear();
    int32_t server = so.socket(AF_INET, SOCK_STREAM, 0);
    int32_t client = so.socket(AF_INET, SOCK_STREAM, 0);
    h.setTraceLevel(0);
    ASSERT_GE(server, 0);
    ASSERT_GE(client, 0);
    EXPECT_TRUE(h.asserts.empty()) << "every procedure resolved";
    std::vector<std::string> lines = h.lines;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Tiravo> Getting socket functions from ORXSOCK\n") << "first use only";
    EXPECT_EQ(lines[2], fmt("Tiravo> sysSocket returned %d\n", server));
    EXPECT_EQ(lines[3], "Tiravo> sysSocket( 2, 1, 0 )\n");

    sockaddr_in a = loopback(0);
    ASSERT_EQ(bind(server, (sockaddr*)&a, sizeof a), 0);
    socklen_t al = sizeof a;
    getsockname(server, (sockaddr*)&a, &al);
    EXPECT_EQ(so.listen(server, 1), 0);
    EXPECT_EQ(so.connect(client, &a, sizeof a), 0);
    sockaddr_in peer{};
    int32_t peerLen = sizeof peer;
    int32_t conn = so.accept(server, &peer, &peerLen);
    ASSERT_GE(conn, 0);
    EXPECT_EQ(peerLen, (int32_t)sizeof peer);
    EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

    EXPECT_EQ(so.timeout(conn, 0), 0) << "nothing to read yet";
    EXPECT_EQ(so.send(client, "ping", 4, 0), 4);
    EXPECT_EQ(so.timeout(conn, 10000), 1);
    int32_t ready = -1;
    EXPECT_EQ(so.available(conn, &ready), 0);
    EXPECT_EQ(ready, 4);
    char buf[16] = {};
    EXPECT_EQ(so.recv(conn, buf, sizeof buf, 0), 4);
    EXPECT_STREQ(buf, "ping");

    // A send of 100000 bytes passes 65535 to the library.
    std::vector<char> big(100000, 'z');
    int32_t sent = so.send(conn, big.data(), (int32_t)big.size(), 0);
    EXPECT_EQ(sent, 65535);
    int32_t got = 0;
    while (got < sent) {
        int32_t r = so.recv(client, big.data(), 65535, 0);
        ASSERT_GT(r, 0);
        got += r;
    }
    EXPECT_EQ(got, sent);

    // The peer closed: the read side sees the end.
    EXPECT_EQ(so.close(client), 1);
    EXPECT_EQ(so.recv(conn, buf, sizeof buf, 0), 0);
    EXPECT_EQ(so.close(conn), 1);
    EXPECT_EQ(so.close(server), 1);
    EXPECT_EQ(so.close(0), 1) << "socket 0 is never closed";
    EXPECT_GE(fcntl(0, F_GETFD), 0);
}

TEST(TiravoSockets, DatagramsAndHostNames) {
    Sockets so(harness());
    int32_t rx = so.socket(AF_INET, SOCK_DGRAM, 0), tx = so.socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(rx, 0);
    ASSERT_GE(tx, 0);
    sockaddr_in a = loopback(0);
    ASSERT_EQ(bind(rx, (sockaddr*)&a, sizeof a), 0);
    socklen_t al = sizeof a;
    getsockname(rx, (sockaddr*)&a, &al);
    EXPECT_EQ(so.sendTo(tx, "datagram", 8, 0, &a, sizeof a), 8);
    char buf[32] = {};
    sockaddr_in from{};
    int32_t fromLen = sizeof from;
    EXPECT_EQ(so.recvFrom(rx, buf, sizeof buf, 0, &from, &fromLen), 8);
    EXPECT_STREQ(buf, "datagram");
    EXPECT_EQ(fromLen, (int32_t)sizeof from);
    EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    so.close(rx);
    so.close(tx);

    hostent* he = so.hostByName("localhost");
    ASSERT_NE(he, nullptr);
    ASSERT_NE(he->h_addr_list[0], nullptr);
    EXPECT_EQ(((in_addr*)he->h_addr_list[0])->s_addr, htonl(INADDR_LOOPBACK));
}

}  // namespace
