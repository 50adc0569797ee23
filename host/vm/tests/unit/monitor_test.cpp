// Monitors of the machine: the thin-lock word that compiled code reads and writes, its inflation,
// timed waits, and the machine monitors and keyed global monitors given to the compiler.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <thread>
#include "threads.h"

using namespace vm;

namespace {

// Runs body on a thread of its own that the machine knows (its lock id registered, the machine
// lock held); the lock is given back at the end.
void on_machine_thread(const std::function<void(ExecEnv *)> &body) {
    std::thread t([&] {
        ExecEnv *ee = new_thread_env(64u << 10);
        threads_init(ee);
        body(ee);
        vm_leave(ee);
    });
    t.join();
}

// An object outside the heap: its heap header word in front, the lock word at +4.
struct FakeObject {
    alignas(8) uint32_t words[4] = {0, 0, 0x05, 0};
    HObject *obj() { return reinterpret_cast<HObject *>(&words[1]); }
};

} // namespace

TEST(Monitors, ThinLockWordAndInflation) {
    on_machine_thread([](ExecEnv *ee) {
        ASSERT_NE(ee->lock_id, 0u);
        EXPECT_EQ(ee->lock_id & 0xFFFFu, 0u);          // bits 0-15 of the lock id are 0
        EXPECT_NE(ee->lock_id, 0xFFFF0000u);            // the owner id of an inflated lock
        FakeObject f;
        HObject *o = f.obj();
        ASSERT_TRUE(monitor_enter(ee, o));
        EXPECT_EQ(o->lockword, ee->lock_id | 0x05);     // owner, count 0, flags kept
        ASSERT_TRUE(monitor_enter(ee, o));
        EXPECT_EQ(o->lockword, ee->lock_id | 0x105);    // one recursion
        for (int i = 0; i < 254; i++) ASSERT_TRUE(monitor_enter(ee, o));
        EXPECT_EQ(o->lockword, ee->lock_id | 0xFF05);   // the thin lock's last count
        ASSERT_TRUE(monitor_enter(ee, o));              // the next one inflates
        EXPECT_EQ(o->lockword, 0xFFFF0000u | 0x05);
        EXPECT_TRUE(monitor_held(ee, o));
        for (int i = 0; i < 257; i++) ASSERT_TRUE(monitor_exit(ee, o)) << i;
        EXPECT_EQ(o->lockword, 0x05u);                  // released and deflated
        EXPECT_FALSE(monitor_held(ee, o));
    });
}

TEST(Monitors, TimedWaitOnThinLock) {
    on_machine_thread([](ExecEnv *ee) {
        FakeObject f;
        HObject *o = f.obj();
        ASSERT_TRUE(monitor_enter(ee, o));
        ASSERT_TRUE(monitor_enter(ee, o));
        auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(monitor_wait(ee, o, 30));
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        EXPECT_GE(ms.count(), 25);
        EXPECT_TRUE(monitor_held(ee, o));               // both entries back after the wait
        ASSERT_TRUE(monitor_exit(ee, o));
        EXPECT_TRUE(monitor_held(ee, o));
        ASSERT_TRUE(monitor_exit(ee, o));
        EXPECT_FALSE(monitor_held(ee, o));
        EXPECT_EQ(o->lockword, 0x05u);
    });
}

TEST(Monitors, MachineMonitorsAreReentrantAndExclusive) {
    on_machine_thread([](ExecEnv *ee) {
        ASSERT_GE(sys_monitor_size(), sizeof(void *));
        void *m = malloc(sys_monitor_size());
        ASSERT_EQ(sys_monitor_init(m), 0);
        ExecEnv *other = new_thread_env(64u << 10); // a token of a thread the machine does not run
        EXPECT_EQ(sys_monitor_enter(ee->sys_thr, m), 0);
        EXPECT_EQ(sys_monitor_enter(ee->sys_thr, m), 0);
        EXPECT_TRUE(sys_monitor_entered(ee->sys_thr, m));
        EXPECT_FALSE(sys_monitor_entered(other, m));
        EXPECT_EQ(sys_monitor_exit(other, m), -1);     // not the owner
        std::atomic<int> stage{0};
        std::thread t([&] {
            stage = 1;
            sys_monitor_enter(other, m);                // waits for both exits below
            stage = 2;
            sys_monitor_exit(other, m);
        });
        while (stage != 1) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(stage.load(), 1);
        EXPECT_EQ(sys_monitor_exit(ee->sys_thr, m), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(stage.load(), 1);                     // still held once
        EXPECT_EQ(sys_monitor_exit(ee->sys_thr, m), 0);
        t.join();
        EXPECT_EQ(stage.load(), 2);
        EXPECT_EQ(sys_monitor_exit(ee->sys_thr, m), -1); // no longer entered
    });
}

TEST(Monitors, MachineMonitorWaitAndNotify) {
    on_machine_thread([](ExecEnv *ee) {
        void *m = malloc(sys_monitor_size());
        ASSERT_EQ(sys_monitor_init(m), 0);
        ExecEnv *other = new_thread_env(64u << 10);
        std::atomic<bool> told{false};
        EXPECT_EQ(sys_monitor_wait(ee->sys_thr, m, 10), -1); // not entered
        ASSERT_EQ(sys_monitor_enter(ee->sys_thr, m), 0);
        std::thread t([&] {
            sys_monitor_enter(other, m);                // free only while the waiter waits
            told = true;
            EXPECT_EQ(sys_monitor_notify(other, m, true), 0);
            sys_monitor_exit(other, m);
        });
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(sys_monitor_wait(ee->sys_thr, m, 20000), 0);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        EXPECT_TRUE(told);
        EXPECT_LT(ms.count(), 15000);
        EXPECT_TRUE(sys_monitor_entered(ee->sys_thr, m)); // the monitor is back
        EXPECT_EQ(sys_monitor_exit(ee->sys_thr, m), 0);
        t.join();
    });
}

TEST(Monitors, KeyedGlobalMonitors) {
    on_machine_thread([](ExecEnv *ee) {
        ExecEnv *other = new_thread_env(64u << 10);
        EXPECT_EQ(global_monitor_exit(ee, 77), -1);     // a key never entered
        EXPECT_EQ(global_monitor_enter(ee, 1, 1), 0);
        EXPECT_EQ(global_monitor_enter(ee, 1, 1), 0);   // re-entrant
        std::atomic<int> stage{0};
        std::thread t([&] {
            EXPECT_EQ(global_monitor_enter(other, 2, 1), 0); // another key: not held up
            EXPECT_EQ(global_monitor_exit(other, 2), 0);
            stage = 1;
            EXPECT_EQ(global_monitor_exit(other, 1), -1);    // not the owner
            EXPECT_EQ(global_monitor_enter(other, 1, 1), 0); // waits for the owner
            stage = 2;
            EXPECT_EQ(global_monitor_exit(other, 1), 0);
        });
        while (stage != 1) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(stage.load(), 1);
        EXPECT_EQ(global_monitor_exit(ee, 1), 0);
        EXPECT_EQ(global_monitor_exit(ee, 1), 0);
        t.join();
        EXPECT_EQ(stage.load(), 2);
        EXPECT_EQ(global_monitor_exit(ee, 1), -1);
    });
}
