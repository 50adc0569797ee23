// A stand-in for the debugger agent that drives a Sockwen library against real peers.
//
//   sockwenAgent LIB vm-listen PORTFILE
//       listens on any free loopback port (written to PORTFILE), accepts a debugger and
//       plays the virtual machine's side: handshake, the debugger's first commands.
//   sockwenAgent LIB vm-attach ADDRESS
//       attaches to a listening debugger and plays the same side.
//   sockwenAgent LIB debugger-listen PORTFILE VMNAME EXITCODE
//       listens, accepts a virtual machine's debug agent and plays the debugger: handshake,
//       VirtualMachine.Version (the reply must name VMNAME), then VirtualMachine.Exit.
#include "sockwenLoader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char HANDSHAKE[] = "JDWP-Handshake";
constexpr int HANDSHAKE_LEN = 14;

SockwenTable* transport;

[[noreturn]] void fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("sockwenAgent: FAIL: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    exit(1);
}

void check(bool ok, const char* what)
{
    if (!ok)
        fail("%s", what);
}

void printPacket(const char* tag, const SockwenPacket& p)
{
    uint32_t length = 11 + p.data.length;
    if (p.flags & SOCKWEN_FLAG_REPLY)
        printf("%s: length=%u id=%d flags=0x%02x error=%u\n", tag, length, p.id, p.flags, p.errorCode);
    else
        printf("%s: length=%u id=%d flags=0x%02x set=%u cmd=%u\n", tag, length, p.id, p.flags, p.cmdSet, p.cmd);
    fflush(stdout);
}

void writePortFile(const char* path, const char* port)
{
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "w");
    check(f != nullptr, "cannot write the port file");
    fprintf(f, "%s\n", port);
    fclose(f);
    check(rename(tmp.c_str(), path) == 0, "cannot publish the port file");
}

// Listens on any free port, publishes it and accepts one peer.
void listenAndAccept(const char* portFile)
{
    char* address = nullptr;
    int rc = transport->socketStartListening(&address);
    if (rc != 0)
        fail("socketStartListening: %d", rc);
    check(address != nullptr && *address, "no port text from socketStartListening");
    printf("listening on port %s\n", address);
    fflush(stdout);
    writePortFile(portFile, address);
    AgentMemory::release(address);
    rc = transport->socketAccept();
    if (rc != 0)
        fail("socketAccept: %d", rc);
    check(transport->socketStopListening() == 0, "socketStopListening");
}

void receiveHandshake()
{
    char got[HANDSHAKE_LEN + 1] = {};
    for (int i = 0; i < HANDSHAKE_LEN; ++i) {
        uint8_t b;
        if (transport->socketReceiveByte(&b) != 0)
            fail("handshake byte %d did not arrive", i);
        got[i] = static_cast<char>(b);
    }
    if (memcmp(got, HANDSHAKE, HANDSHAKE_LEN) != 0)
        fail("handshake text was \"%s\"", got);
    printf("handshake received\n");
}

void sendHandshake()
{
    for (int i = 0; i < HANDSHAKE_LEN; ++i)
        if (transport->socketSendByte(static_cast<uint8_t>(HANDSHAKE[i])) != 0)
            fail("handshake byte %d not sent", i);
}

void freeData(SockwenPacket& p)
{
    AgentMemory::release(p.data.data);
    p.data = SockwenSegment{0, nullptr, nullptr};
}

void putInt(uint8_t* at, uint32_t v)
{
    at[0] = v >> 24;
    at[1] = v >> 16;
    at[2] = v >> 8;
    at[3] = v;
}

// The virtual machine's side of a session with a debugger.
int vmSession()
{
    receiveHandshake();
    sendHandshake();

    // A debugger's first command asks for the sizes of the identifiers.
    SockwenPacket first{};
    if (transport->socketReceivePacket(&first) != 0)
        fail("the debugger's first packet did not arrive");
    printPacket("command", first);
    check(first.flags == 0, "first packet is not a command");
    check(first.cmdSet == 1 && first.cmd == 7, "first command is not VirtualMachine.IDSizes");
    check(first.data.length == 0 && first.data.data == nullptr, "IDSizes carries data");
    check(first.id != 0, "first command id is 0");

    // Answer it: five sizes of 8 bytes, sent as a chain of segments.
    uint8_t sizes[20];
    for (int i = 0; i < 5; ++i)
        putInt(sizes + 4 * i, 8);
    SockwenSegment tail{12, sizes + 8, nullptr};
    SockwenSegment empty{0, nullptr, &tail};
    SockwenPacket reply{};
    reply.id = first.id;
    reply.flags = SOCKWEN_FLAG_REPLY;
    reply.errorCode = 0;
    reply.data = SockwenSegment{8, sizes, &empty};
    if (transport->socketSendPacket(&reply) != 0)
        fail("IDSizes reply not sent");
    check(reply.id == first.id, "sending changed the packet record's id");

    // With the sizes known the debugger asks for its first events: a command with data.
    SockwenPacket second{};
    if (transport->socketReceivePacket(&second) != 0)
        fail("the debugger's second packet did not arrive");
    printPacket("command", second);
    check(second.flags == 0, "second packet is not a command");
    check(second.id != first.id, "second command reuses the first id");
    check(second.cmdSet == 15 && second.cmd == 1, "second command is not EventRequest.Set");
    check(second.data.length >= 6 && second.data.data != nullptr, "EventRequest.Set without its data");
    uint8_t kind = second.data.data[0];
    uint32_t modifiers = uint32_t(second.data.data[2]) << 24 | second.data.data[3] << 16 |
                         second.data.data[4] << 8 | second.data.data[5];
    printf("event request: kind=%u suspend=%u modifiers=%u\n", kind, second.data.data[1], modifiers);
    check(kind != 0, "event kind 0");
    freeData(second);

    int rc = transport->socketClose();
    check(rc == 0, "socketClose");
    check(AgentMemory::outstanding() == 0, "transport memory not returned");
    printf("vm session ok\n");
    return 0;
}

struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    uint32_t u32()
    {
        check(end - p >= 4, "reply data too short");
        uint32_t v = uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        p += 4;
        return v;
    }
    std::string text()
    {
        uint32_t n = u32();
        check(static_cast<uint32_t>(end - p) >= n, "string runs past the reply data");
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
};

// Reads packets until the reply to `id`, skipping the virtual machine's event commands.
SockwenPacket awaitReply(int32_t id)
{
    for (int skipped = 0; skipped < 20; ++skipped) {
        SockwenPacket p{};
        if (transport->socketReceivePacket(&p) != 0)
            fail("no reply to command %d", id);
        if (!(p.flags & SOCKWEN_FLAG_REPLY)) {
            printPacket("skipped event", p);
            check(p.cmdSet == 64 && p.cmd == 100, "the virtual machine sent a command that is not an event");
            freeData(p);
            continue;
        }
        printPacket("reply", p);
        return p;
    }
    fail("too many events before the reply to %d", id);
}

// The debugger's side of a session with a virtual machine's debug agent.
int debuggerSession(const char* vmName, int exitCode)
{
    sendHandshake();
    receiveHandshake();

    SockwenPacket version{};
    version.id = 0x10203;
    version.flags = 0;
    version.cmdSet = 1;
    version.cmd = 1;
    if (transport->socketSendPacket(&version) != 0)
        fail("VirtualMachine.Version not sent");
    SockwenPacket reply = awaitReply(version.id);
    check(reply.id == version.id, "reply id differs from the command id");
    check(reply.flags == SOCKWEN_FLAG_REPLY, "reply flags");
    check(reply.errorCode == 0, "VirtualMachine.Version failed");
    Reader r{reply.data.data, reply.data.data + reply.data.length};
    std::string description = r.text();
    uint32_t major = r.u32();
    uint32_t minor = r.u32();
    std::string vmVersion = r.text();
    std::string name = r.text();
    check(r.p == r.end, "bytes left after the Version reply");
    printf("protocol %u.%u, vm \"%s\" version \"%s\"\n", major, minor, name.c_str(), vmVersion.c_str());
    printf("description: %s\n", description.c_str());
    if (name != vmName)
        fail("virtual machine name \"%s\", expected \"%s\"", name.c_str(), vmName);
    check(description.find(vmName) != std::string::npos, "the description does not name the virtual machine");
    check(major >= 1, "protocol major version");
    freeData(reply);

    // VirtualMachine.Exit with the code spread over three segments.
    uint8_t code[4];
    putInt(code, static_cast<uint32_t>(exitCode));
    SockwenSegment last{3, code + 1, nullptr};
    SockwenSegment middle{0, nullptr, &last};
    SockwenPacket exitCommand{};
    exitCommand.id = 0x10204;
    exitCommand.cmdSet = 1;
    exitCommand.cmd = 10;
    exitCommand.data = SockwenSegment{1, code, &middle};
    if (transport->socketSendPacket(&exitCommand) != 0)
        fail("VirtualMachine.Exit not sent");
    // The virtual machine may end before its reply leaves; either is fine.
    SockwenPacket done{};
    for (int i = 0; i < 20 && transport->socketReceivePacket(&done) == 0; ++i) {
        printPacket((done.flags & SOCKWEN_FLAG_REPLY) ? "reply" : "skipped event", done);
        bool isReply = (done.flags & SOCKWEN_FLAG_REPLY) && done.id == exitCommand.id;
        if (isReply)
            check(done.errorCode == 0, "VirtualMachine.Exit failed");
        freeData(done);
        if (isReply)
            break;
    }
    transport->socketClose();
    check(AgentMemory::outstanding() == 0, "transport memory not returned");
    printf("debugger session ok\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    alarm(90);   // no peer may keep a test waiting for ever
    if (argc < 3)
        fail("usage: sockwenAgent LIB vm-listen PORTFILE | vm-attach ADDRESS | debugger-listen PORTFILE VMNAME EXITCODE");
    static AgentCallbackRecord callbacks;
    try {
        transport = loadSockwen(argv[1], &callbacks);
    } catch (const std::exception& e) {
        fail("%s", e.what());
    }
    std::string mode = argv[2];
    if (mode == "vm-listen" && argc == 4) {
        listenAndAccept(argv[3]);
        return vmSession();
    }
    if (mode == "vm-attach" && argc == 4) {
        int rc = transport->socketAttach(argv[3]);
        if (rc != 0)
            fail("socketAttach(%s): %d", argv[3], rc);
        return vmSession();
    }
    if (mode == "debugger-listen" && argc == 6) {
        listenAndAccept(argv[3]);
        return debuggerSession(argv[4], atoi(argv[5]));
    }
    fail("bad arguments");
}
