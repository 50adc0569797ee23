// Threads of the host virtual machine: Java threads on POSIX threads, the machine lock under
// which Java code and the machine's own code run, and parking of threads that wait.
//
// One thread at a time holds the machine lock. A thread gives it up where it may wait (a
// contended monitor, Object.wait, sleep, a native method of a library, a machine monitor) and at
// polls (method entry and backward branches in the interpreter, loop heads in compiled code)
// when another thread asks for it. The collector runs
// with the lock held, so every other thread is stopped where it gave the lock up, its registers
// spilled to its stack: their stacks are scanned from that point up.
#pragma once

#include <atomic>
#include "vm.h"

namespace vm {

struct VmThread;

// Every thread known to the machine: main_ee first, then the others (ee->next), changed only
// under the machine lock.
VmThread *vm_thread(ExecEnv *ee);
VmThread *vm_self();                         // null on a thread unknown to the machine

void threads_init(ExecEnv *main);            // the creating thread: its record; takes the lock
void thread_bind(ExecEnv *ee, HObject *thread); // ee runs the Java thread `thread`
ExecEnv *attach_native_thread(size_t javaStack, const char *name, bool daemon, HObject *group); // null: failed
bool make_thread_object(ExecEnv *ee, const char *name, bool daemon, HObject *group); // Thread of an attached thread
void detach_thread(ExecEnv *ee);             // the end of a thread's Java life (joiners woken)
void wait_for_nondaemon_threads(ExecEnv *ee); // and joins the threads that ended
// Joins the threads the machine started whose Java life is over (each has given the machine up
// and only frees its own records); the process may end once they are gone.
void join_ended_threads();

void vm_enter(ExecEnv *ee);                  // take the machine lock (a thread that does not hold it)
void vm_leave(ExecEnv *ee);                  // give it up (a thread going back to native code)
bool vm_holds_lock();
void vm_keep_forever();                      // the machine is destroyed: its lock stays taken

extern std::atomic<uint32_t> vm_lock_waiters;
void vm_safepoint(ExecEnv *ee);
inline void vm_poll(ExecEnv *ee) {
    if (__builtin_expect(vm_lock_waiters.load(std::memory_order_relaxed) != 0, 0)) {
        vm_safepoint(ee);
    }
}

// Runs fn(arg) without the machine lock (when the thread holds it): a blocking call of the host.
void outside_vm(ExecEnv *ee, void (*fn)(void *), void *arg);
template <class F> void outside_vm(ExecEnv *ee, F &&f) {
    using Fn = std::remove_reference_t<F>;
    outside_vm(ee, [](void *p) { (*static_cast<Fn *>(p))(); }, &f);
}

// The lowest stack address of a thread stopped outside the machine, and the top of its stack
// (null when the thread has nothing to scan).
void thread_stack_range(ExecEnv *ee, const void **lo, const void **hi);

// Class initialisation by another thread: wait for its end; every end wakes the waiters.
void wait_for_class_init(ExecEnv *ee);
void class_init_done();

// Monitors on objects (the lock word of the object, inflated to a monitor of the machine when
// threads contend or wait).
bool monitor_wait(ExecEnv *ee, HObject *o, int64_t millis);
bool monitor_notify(ExecEnv *ee, HObject *o, bool all);
bool monitor_held(ExecEnv *ee, HObject *o);
void monitor_flat_exit(ExecEnv *ee, HObject *o);

// Machine monitors (re-entrant, owned by a thread's sys_thr token) and the keyed global ones.
size_t sys_monitor_size();
int sys_monitor_init(void *m);
int sys_monitor_enter(void *sys_thr, void *m);
int sys_monitor_exit(void *sys_thr, void *m);
bool sys_monitor_entered(void *sys_thr, void *m);
int sys_monitor_wait(void *sys_thr, void *m, int64_t millis);
int sys_monitor_notify(void *sys_thr, void *m, bool all);
int global_monitor_enter(ExecEnv *ee, int key, int flag);
int global_monitor_exit(ExecEnv *ee, int key);

// Natives of java.lang.Thread and Object.wait/notify.
uint64_t Thread_start0(ExecEnv *ee, uint32_t *a);
uint64_t Thread_currentThread(ExecEnv *ee, uint32_t *a);
uint64_t Thread_sleep(ExecEnv *ee, uint32_t *a);
uint64_t Thread_yield(ExecEnv *ee, uint32_t *a);
uint64_t Thread_interrupt0(ExecEnv *ee, uint32_t *a);
uint64_t Thread_holdsLock(ExecEnv *ee, uint32_t *a);
uint64_t Object_wait(ExecEnv *ee, uint32_t *a);
uint64_t Object_notify(ExecEnv *ee, uint32_t *a);
uint64_t Object_notifyAll(ExecEnv *ee, uint32_t *a);

} // namespace vm
