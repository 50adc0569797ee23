// The console interrupt with JAVA_VIO_MONITOR_DUMP set: the interrupt wakes the layer's dump
// thread, which finds the signal-dispatcher thread (id 2), hides it, hands it signal 10 and
// waits for it to come back to its wait; then the handler that was installed before runs.
#include "harness.h"
#include "tiravo_md.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> previousCalls{0};
std::atomic<int> previousSignal{0};
void previous(int sig) {
    previousSignal = sig;
    previousCalls++;
}

std::atomic<int> dumps{0};
std::atomic<int> hiddenDuringDump{0};
std::atomic<bool> dispatcherDone{false};
sys_thread_t* dispatcherRecord;

// The virtual machine's signal dispatcher: waits for signals; 10 asks for the monitor dump.
void dispatcherBody(void*) {
    Harness& h = harness();
    auto wait = (int32_t(*)())h.system[6];
    auto self = (sys_thread_t * (*)()) h.thread[2];
    for (;;) {
        int32_t sig = wait();
        if (sig == 10) {
            hiddenDuringDump += self()->thread_type == 1;
            dumps++;
        } else if (sig == OSTREL_SIGTERM) {
            break;
        }
    }
    dispatcherDone = true;
}

template <class F> bool eventually(F cond) {
    for (int i = 0; i < 20000; i++) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(TiravoMonitorDump, InterruptHandsSignalTenToTheDispatcher) {
    setenv("JAVA_VIO_MONITOR_DUMP", "0", 1);   // read by the bootstrap below
    ostrelSignal(OSTREL_SIGINT, previous);
    Harness& h = harness();
    sys_thread_t* mainThread = nullptr;
    sys_mon_t* queueLock = nullptr;
    ASSERT_EQ(((int32_t(*)(sys_thread_t**, sys_mon_t**, int32_t))h.thread[0])(&mainThread, &queueLock, 0), 0);
    ASSERT_EQ(mainThread->id, 1u);
    ASSERT_EQ(((int32_t(*)(sys_thread_t**, uint32_t, void (*)(void*), void*))h.thread[1])(
                  &dispatcherRecord, 0, dispatcherBody, nullptr),
              0);
    ASSERT_EQ(dispatcherRecord->id, 2u);
    ((int32_t(*)(sys_thread_t*))h.thread[5])(dispatcherRecord);

    for (int round = 1; round <= 2; round++) {
        kill(getpid(), SIGINT);
        ASSERT_TRUE(eventually([&] { return previousCalls.load() == round; })) << round;
        EXPECT_EQ(previousSignal.load(), OSTREL_SIGINT);
        EXPECT_EQ(dumps.load(), round);
        EXPECT_EQ(hiddenDuringDump.load(), round) << "hidden while it dumps";
        EXPECT_EQ(dispatcherRecord->thread_type, 0) << "visible again afterwards";
    }
    ((void (*)(int32_t))h.system[5])(OSTREL_SIGTERM);
    EXPECT_TRUE(eventually([] { return dispatcherDone.load(); }));
}

}  // namespace
