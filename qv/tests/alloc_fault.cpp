// Failed allocations for the rasterizer's Java tests. Preloaded ahead of the C library, this
// library's malloc fails the n-th call that the rasterizer's own code makes once a test has
// armed it, and hands every other call to the C library. A Java program reaches it through the
// natives of its class AllocFault (the same library, loaded again by path), and calls an
// object's private set-up native through it on an object it already holds.
#include <jni.h>

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdint>
#include <cstring>

extern "C" void* __libc_malloc(size_t n);

namespace {

std::atomic<int> countdown{0};     // 0: disarmed; else the calls left up to the one that fails
std::atomic<int> failures{0};
uintptr_t codeStart, codeEnd;      // the rasterizer library's executable segment

// The rasterizer library, either variant.
int findRasterizer(dl_phdr_info* info, size_t, void*) {
    const char* base = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
    if (!base || (std::strcmp(base, "/libPathon.so") != 0 && std::strcmp(base, "/libPathon_g.so") != 0))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X)) {
            codeStart = info->dlpi_addr + ph.p_vaddr;
            codeEnd = codeStart + ph.p_memsz;
            return 1;
        }
    }
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* malloc(size_t n) {
    if (countdown.load(std::memory_order_relaxed) > 0) {
        auto from = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
        if (from >= codeStart && from < codeEnd && countdown.fetch_sub(1) == 1) {
            failures++;
            return nullptr;
        }
    }
    return __libc_malloc(n);
}

// True when the malloc the process calls is this library's (it was preloaded) and the
// rasterizer is loaded.
extern "C" JNIEXPORT jboolean JNICALL Java_AllocFault_active(JNIEnv*, jclass) {
    codeStart = codeEnd = 0;
    dl_iterate_phdr(findRasterizer, nullptr);
    Dl_info in{}, own{};
    return dladdr(dlsym(RTLD_DEFAULT, "malloc"), &in) && dladdr(reinterpret_cast<void*>(&Java_AllocFault_active), &own) &&
           in.dli_fbase == own.dli_fbase && codeEnd != 0;
}

// The n-th allocation the rasterizer makes from now fails.
extern "C" JNIEXPORT void JNICALL Java_AllocFault_arm(JNIEnv*, jclass, jint n) {
    failures = 0;
    countdown = n;
}

// Disarms; true when an allocation failed since arm.
extern "C" JNIEXPORT jboolean JNICALL Java_AllocFault_disarm(JNIEnv*, jclass) {
    countdown = 0;
    return failures.load() != 0;
}

// The object's private cInitialize, with the output consumer when its class takes one.
extern "C" JNIEXPORT void JNICALL Java_AllocFault_initialize(JNIEnv* env, jclass, jobject obj, jobject out) {
    jclass cls = env->GetObjectClass(obj);
    jmethodID m = env->GetMethodID(cls, "cInitialize", "(Lpellam/qv/path/PathConsumer;)V");
    if (m) {
        env->CallNonvirtualVoidMethod(obj, cls, m, out);
        return;
    }
    env->ExceptionClear();
    m = env->GetMethodID(cls, "cInitialize", "()V");
    if (m)
        env->CallNonvirtualVoidMethod(obj, cls, m);
}
