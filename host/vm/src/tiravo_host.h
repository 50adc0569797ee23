// The machine started with Tiravo (-Xtiravo, -Xtiravo:<trace level>): its Java threads are
// the porting layer's threads and its object monitors, Object.wait/notify, sleep and
// interrupts are the layer's monitors and interrupt events. The layer is loaded beside the
// machine's library and reached through its Thread table only.
#pragma once

#include <cstdint>
#include <string>

namespace vm {
namespace tiravo {

bool on();
// Loads the layer, hands it the machine's callback vector, sets the trace level and attaches
// the calling thread (sysThreadBootstrap). False (with a message) when the layer cannot be
// used.
bool start(int traceLevel);
void *bootstrap_record();          // the record of the thread that started the layer

void *attach();                    // sysThreadAlloc for a thread already running; null: failed
void free_self();                  // sysThreadFree for the calling thread
// sysThreadCreate (held) then sysThreadResume: body(arg) runs on the new thread, which frees
// its own record when the body returns. Null when the thread was not started.
void *start_thread(uint32_t stackSize, void (*body)(void *), void *arg);

void *monitor_new();               // a monitor of the layer (sysMonitorInit), null: no memory
void monitor_free(void *mon);
int monitor_enter(void *tid, void *mon);
int monitor_exit(void *tid, void *mon);
// ms -1: no limit. 0 notified, -1 not the owner, -2 interrupted, -3 timed out.
int monitor_wait(void *tid, void *mon, int64_t ms);
int monitor_notify(void *tid, void *mon, bool all);
// The layer's record of a monitor taken as a thin lock by another thread before it was
// inflated: the owner's hold is written into it (the owner is stopped outside the machine).
void monitor_hand_to(void *tid, void *mon);

void interrupt(void *tid);
bool interrupted(void *tid, bool clear);

// Files through the layer's File table (descriptors are the layer's). -1 on failure, with the
// layer's text for it in last_error().
int file_open(const char *path, bool write, bool append);
int file_read(int fd, void *buf, int len);
int file_write(int fd, const void *buf, int len);
bool file_available(int fd, int64_t *count);
int64_t file_seek(int fd, int64_t offset, int whence);
int file_close(int fd);
// The layer's text for the last failure of the calling thread.
std::string last_error();

// Sockets through the layer's Socket table (bind and the local address are the host library's
// own business: the table has no entry for them).
void **socket_table();

} // namespace tiravo
} // namespace vm
