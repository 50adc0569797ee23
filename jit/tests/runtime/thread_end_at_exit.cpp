// A thread that ran compiled code ends while the process exits: the launcher returns from main
// while a Java thread that has just ended its Java life is still on its way out, so the thread's
// block gives its descriptor slot back after the library's static destructors have run.
//
// The order is made certain here: an exit handler registered before the run-time support made
// any thread block runs after everything the library registered later, and only then lets the
// second thread end. The main thread's own block, given back first during exit, leaves a
// container-backed list full, so a list destroyed by then would be grown by the late thread,
// freeing its old buffer a second time. Whether the allocator notices depends on its caches, so
// this program keeps its own books: every block from operator new stays allocated and is marked
// dead when deleted, and a second delete of it ends the process with a message. The process must
// end with status 0 and nothing but its one line of output.
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include "jit_runtime.h"

namespace {

// The books of operator new and delete: never destroyed, so they outlive every static object.
struct Block {
    void *p;
    bool live;
};
constexpr int MAX_BLOCKS = 1 << 16;
Block blocks[MAX_BLOCKS];
int n_blocks;
std::atomic_flag books_lock = ATOMIC_FLAG_INIT;

void lock_books()
{
    while (books_lock.test_and_set(std::memory_order_acquire)) {
    }
}

void unlock_books() { books_lock.clear(std::memory_order_release); }

void *allocate(size_t n)
{
    void *p = malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    lock_books();
    if (n_blocks < MAX_BLOCKS)
        blocks[n_blocks++] = {p, true};
    unlock_books();
    return p;
}

void release(void *p)
{
    if (!p)
        return;
    lock_books();
    for (int i = n_blocks - 1; i >= 0; i--) {
        if (blocks[i].p == p) {
            bool twice = !blocks[i].live;
            blocks[i].live = false;
            unlock_books();
            if (twice) {
                static const char msg[] = "a block was deleted twice\n";
                (void)!write(2, msg, sizeof msg - 1);
                _exit(3);
            }
            return;   // kept allocated: its address is never handed out again
        }
    }
    unlock_books();
    free(p);   // past the books' room
}

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
bool ready, go;
pthread_t late;

ExecEnv *new_env(uint32_t id)
{
    auto *ee = static_cast<ExecEnv *>(calloc(1, sizeof(ExecEnv)));
    ee->sys_thr = ee;
    ee->lock_id = id << LOCK_OWNER_SHIFT;
    return ee;
}

void *late_thread(void *)
{
    if (!jit_thread_block(new_env(2))) {
        fprintf(stderr, "no thread block for the second thread\n");
        _exit(2);
    }
    pthread_mutex_lock(&lock);
    ready = true;
    pthread_cond_broadcast(&cond);
    while (!go)
        pthread_cond_wait(&cond, &lock);
    pthread_mutex_unlock(&lock);
    return nullptr;   // its thread-local block goes now, during the process's exit
}

void end_late_thread()
{
    pthread_mutex_lock(&lock);
    go = true;
    pthread_cond_broadcast(&cond);
    pthread_mutex_unlock(&lock);
    pthread_join(late, nullptr);
}

}  // namespace

void *operator new(size_t n) { return allocate(n); }
void *operator new[](size_t n) { return allocate(n); }
void operator delete(void *p) noexcept { release(p); }
void operator delete[](void *p) noexcept { release(p); }
void operator delete(void *p, size_t) noexcept { release(p); }
void operator delete[](void *p, size_t) noexcept { release(p); }

int main()
{
    atexit(end_late_thread);
    if (!jit_thread_block(new_env(1))) {
        fprintf(stderr, "no thread block for the main thread\n");
        return 2;
    }
    pthread_create(&late, nullptr, late_thread, nullptr);
    pthread_mutex_lock(&lock);
    while (!ready)
        pthread_cond_wait(&cond, &lock);
    pthread_mutex_unlock(&lock);
    printf("exiting with a thread still holding its block\n");
    exit(0);
}
