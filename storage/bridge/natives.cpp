// The storage natives' frame: the library hook, the wrapper look-up and the lifecycle
// natives.
#include "natives.h"

namespace stavrin {

ProviderDll* wrapperOf(JNIEnv* env, jobject self) {
    jfieldID f = field::fieldOf(env, self, "iCppDllPtr", "I");
    if (!f)
        return nullptr;
    return reinterpret_cast<ProviderDll*>((uintptr_t)(uint32_t)env->GetIntField(self, f));
}

AddrList::AddrList(JNIEnv* env, jobject o, jint wanted) {
    if (!o) {
        code = storage::STOR_INVALID;
        return;
    }
    if (wanted < 0) {
        // No count given: as many as the list holds.
        jmethodID m = field::methodOf(env, o, "getAddressCount", "()I");
        if (!m) {
            env->ExceptionClear();
            code = storage::STOR_NO_PROVIDER;
            return;
        }
        wanted = env->CallIntMethod(o, m);
        if (field::threw(env) || wanted < 0) {
            code = storage::STOR_INVALID;
            return;
        }
    }
    count = (uint32_t)wanted;
    code = marshaller->addrListIn(env, o, &data, &bytes, &count);
}

// The host loader's hook: flag 0 on load, 1 on unload.
extern "C" __attribute__((visibility("default"))) uint32_t StavrinInitTerm(uint32_t, uint32_t flag) {
    switch (flag) {
    case 0:
        if (!marshaller)
            marshaller = new (std::nothrow) RecordMarshaller();
        return 1;
    case 1:
        delete marshaller;
        marshaller = nullptr;
        return 1;
    default:
        return 0;
    }
}

__attribute__((constructor)) static void stavrinLoad() { StavrinInitTerm(0, 0); }
__attribute__((destructor)) static void stavrinUnload() { StavrinInitTerm(0, 1); }

}  // namespace stavrin

using namespace stavrin;

STAVRIN_NATIVE(jint, constructDllObject)(JNIEnv* env, jobject self, jstring name) {
    if (!marshaller)
        return storage::STOR_NO_PROVIDER;
    const char* n = name ? env->GetStringUTFChars(name, nullptr) : nullptr;
    ProviderDll* p = new (std::nothrow) ProviderDll(n ? n : "");
    if (n)
        env->ReleaseStringUTFChars(name, n);
    if (!p)
        return storage::STOR_NO_PROVIDER;
    jfieldID f = field::fieldOf(env, self, "iCppDllPtr", "I");
    if (!f) {
        delete p;
        return storage::STOR_NO_PROVIDER;
    }
    // A second construction replaces the first wrapper rather than losing it.
    delete reinterpret_cast<ProviderDll*>((uintptr_t)(uint32_t)env->GetIntField(self, f));
    env->SetIntField(self, f, (jint)(uint32_t)(uintptr_t)p);
    return 0;
}

STAVRIN_NATIVE(jint, destructDllObject)(JNIEnv* env, jobject self) {
    jfieldID f = field::fieldOf(env, self, "iCppDllPtr", "I");
    if (!f)
        return 0;
    delete reinterpret_cast<ProviderDll*>((uintptr_t)(uint32_t)env->GetIntField(self, f));
    env->SetIntField(self, f, 0);
    return 0;
}

STAVRIN_NATIVE(jint, cConstructorOK)(JNIEnv* env, jobject self, jobject holder) {
    ProviderDll* p = wrapperOf(env, self);
    if (!p)
        return 0;
    uint32_t status = 0;
    int32_t rc = p->ConstructorOK(&status);
    marshaller->longHolderOut(env, holder, status);
    return rc;
}

STAVRIN_NATIVE(jint, cGetAddressScheme)(JNIEnv*, jobject) {
    return storage::STOR_NO_PROVIDER;
}
