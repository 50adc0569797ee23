// Sockwen: the debugger socket transport.
//
// The debugger agent inside the virtual machine loads the library, calls its one export
// JDWP_OnLoad and from then on drives a connection to a debugger through the nine-entry
// table below: listen for a debugger or attach to one, exchange the protocol handshake byte
// by byte, and read and write debug-protocol packets.
//
// Packets on the wire are big-endian: length (4 bytes, the whole packet including the
// 11-byte header), id (4), flags (1, 0x80 marks a reply), then command set and command
// (1 + 1) for a command or the error code (2) for a reply, then length - 11 data bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include <jni.h>

// One piece of a packet's data. A packet read by the transport has exactly one segment;
// a packet to write may carry a chain of them.
struct SockwenSegment {
    uint32_t length;         // bytes in this piece
    uint8_t* data;           // the bytes (null when length is 0)
    SockwenSegment* next;    // the next piece, null at the end
};
typedef SockwenSegment SockwenSegment;

// The agent's packet record. The id is kept in host byte order. For a command the command
// set and the command follow the flags; for a reply the error code sits at the next even
// byte, sharing its first byte with the command.
struct SockwenPacket {
    int32_t id;
    uint8_t flags;
    uint8_t cmdSet;
    union {
        uint8_t cmd;
        uint16_t errorCode;
    };
    SockwenSegment data;     // the first data segment
};
typedef SockwenPacket SockwenPacket;

static_assert(sizeof(void*) == 4, "the transport's records are laid out for IA-32");
static_assert(offsetof(SockwenSegment, length) == 0);
static_assert(offsetof(SockwenSegment, data) == 4);
static_assert(offsetof(SockwenSegment, next) == 8);
static_assert(sizeof(SockwenSegment) == 12);
static_assert(offsetof(SockwenPacket, id) == 0);
static_assert(offsetof(SockwenPacket, flags) == 4);
static_assert(offsetof(SockwenPacket, cmdSet) == 5);
static_assert(offsetof(SockwenPacket, cmd) == 6);
static_assert(offsetof(SockwenPacket, errorCode) == 6);
static_assert(offsetof(SockwenPacket, data) == 8);
static_assert(sizeof(SockwenPacket) == 20);

// Flag bit of a reply packet.
constexpr uint8_t SOCKWEN_FLAG_REPLY = 0x80;
// Bytes of the packet header on the wire.
constexpr uint32_t SOCKWEN_HEADER_SIZE = 11;
// Largest packet (header included) the transport accepts from a peer.
constexpr uint32_t SOCKWEN_MAX_PACKET = 16u * 1024u * 1024u;

// The agent's memory functions. The record may hold more entries after these two; the
// transport uses only these.
struct SockwenCallbacks {
    void* (*alloc)(int32_t size);   // null when out of memory
    void (*free)(void* p);
};
typedef SockwenCallbacks SockwenCallbacks;

// The function table handed to the agent, in this order.
struct SockwenTable {
    // In/out: the address text: a port, "host:port", "*:port" (every interface), or null /
    // empty for any free port on the loopback interface. When no port was given the text is
    // replaced by the chosen port in decimal, allocated through the agent (the agent frees it).
    // 0, -1 invalid port, -5 no memory, or the failing socket call's negative result.
    jint (*socketStartListening)(char** address);
    // Waits for one debugger on the listening socket. 0 or the negative accept result.
    jint (*socketAccept)();
    // Closes the listening socket. 0.
    jint (*socketStopListening)();
    // "host:port" or the port alone ("localhost"). 0, -1, -5 or the failing call's result.
    jint (*socketAttach)(const char* address);
    jint (*socketSendByte)(uint8_t b);
    jint (*socketReceiveByte)(uint8_t* b);
    jint (*socketSendPacket)(SockwenPacket* packet);
    jint (*socketReceivePacket)(SockwenPacket* packet);
    // Closes the connection socket; the close call's result.
    jint (*socketClose)();
};
typedef SockwenTable SockwenTable;

static_assert(sizeof(SockwenTable) == 9 * sizeof(void*));

// Result codes.
constexpr jint SOCKWEN_OK = 0;
constexpr jint SOCKWEN_ERR = -1;
constexpr jint SOCKWEN_NO_MEMORY = -5;

extern "C" {
// Stores the virtual machine and the agent's callbacks, hands out the table; 0.
// May be called again: the last values win.
JNIEXPORT jint JNICALL JDWP_OnLoad(JavaVM* vm, SockwenTable** table, SockwenCallbacks* callbacks);
typedef jint (JNICALL *SockwenOnLoadFn)(JavaVM* vm, SockwenTable** table, SockwenCallbacks* callbacks);
}
