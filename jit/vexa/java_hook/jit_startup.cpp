// Start-up of the compiler inside the virtual machine: version checks, the virtual machine's
// services copied out of the link vector, options, processor detection, initialisation of
// every part in its order, registration of the classes already loaded, and last the hooks
// written back into the link vector. Also the per-class hooks, the lock pair of the garbage
// collector and of the mixed-mode interpreter, and the compile history.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "committed_code.h"
#include "jit_compile.h"
#include "jit_hist.h"
#include "jit_mem.h"
#include "jit_options.h"
#include "jit_runtime.h"
#include "orx.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

const char jit_version_text[] = "4.0-(Tamberlo)-Kelsar Version 1.3.1";

// ---------------------------------------------------------------------------------------
// Globals set at start-up

JITInterface6 *lumora_CompileCodeLinkVector;
int lumora_compiler_version, lumora_java_version, lumora_java_minor_version;
int lumora_processor_mmx_support, lumora_processor_cmov_support, lumora_processor_sse_support,
    lumora_processor_sse2_support;
int lumora_processor_num = 2;
int lumora_os_type;
int lumora_page_size = 4096;
sys_mon_t *lumora_global_lock;
bool_t IS_CARD_MARKING_REQUIRED, AASTORE_WB_REQUIRED, PUTFIELD_WB_REQUIRED, ANEWARRAY_WB_REQUIRED;
GCModes wb_gcModes;
uint8_t *wb_card_table_start;
uint32_t wb_heap_addr_mask;
int jit_unwind_stack, jit_prof_throwcatch, use_monitor_lib;
ClassClass *classJavaLangObject;
ClassClass *lumora_interfaceJavaIoSerializable;
uint32_t jit_jvmpi_internal_flags;
int jit_jvmpi_interpretted_method_events;
int32_t lumora_mmijVersion;
uint32_t lumora_mmipIARLow, lumora_mmipIARHigh;
FrameInterface *lumora_FrameIntf;

// Services of the link vector (those not already kept by the service module).
#define LV_TYPE(slot) decltype(JITInterface6::slot)
LV_TYPE(sysCalloc) lumora_calloc;
LV_TYPE(sysRealloc) lumora_realloc;
LV_TYPE(sysStrdup) lumora_strdup;
LV_TYPE(binclasses) lumora_binclasses_p;
LV_TYPE(nbinclasses) lumora_nbinclasses_p;
sys_mon_t **lumora_binclass_lock;
sys_mon_t **lumora_linkclass_lock;
ClassClass **lumora_classJavaLangClass, **lumora_classJavaLangObject, **lumora_classJavaLangThrowable,
    **lumora_classJavaLangException, **lumora_classJavaLangRuntimeException, **lumora_interfaceJavaLangCloneable;
void (*lumora_SignalError)(ExecEnv *ee, const char *ename, const char *detail);
void (*lumora_SignalClassCast)(ExecEnv *ee, HObject *o, ClassClass *cb);
LV_TYPE(exceptionInternalObject) lumora_exceptionInternalObject;
LV_TYPE(GetClassConstantClassName) lumora_GetClassConstantClassName;
LV_TYPE(FindClass) lumora_FindClass;
LV_TYPE(FindClassFromClass) lumora_FindClassFromClass;
LV_TYPE(InitClass) lumora_ExecuteStaticInitializers;
LV_TYPE(ResolveClassConstant2) lumora_ResolveClassConstant2;
LV_TYPE(ResolveClassConstantFromClass2) lumora_ResolveClassConstantFromClass2;
LV_TYPE(VerifyClassAccess) lumora_VerifyClassAccess;
LV_TYPE(VerifyFieldAccess) lumora_VerifyFieldAccess;
LV_TYPE(is_subclass_of) lumora_is_subclass_of;
LV_TYPE(is_instance_of) lumora_is_instance_of;
LV_TYPE(classname2string) lumora_classname2string;
LV_TYPE(allocObject) lumora_AllocObject;
LV_TYPE(allocArray) lumora_AllocArray;
LV_TYPE(MultiArrayAlloc) lumora_MultiArrayAlloc;
LV_TYPE(sizearray) lumora_sizearray;
int64_t (*lumora_do_execute_java_method_vararg)(ExecEnv *ee, HObject *obj, const char *name, const char *sig,
                                                MethodBlock *mb, bool_t isStaticCall, const uint32_t *args,
                                                int32_t *otherBits, bool_t shortFloats);
LV_TYPE(execute_java_static_method) lumora_execute_java_static_method;
invoker_t lumora_invokeJavaMethod, lumora_invokeSynchronizedJavaMethod, lumora_invokeAbstractMethod,
    lumora_invokeLazyNativeMethod, lumora_invokeCompiledMethod, lumora_invokeJNINativeMethod,
    lumora_invokeJNISynchronizedNativeMethod, lumora_invokeJavaMethodWithCatch,
    lumora_invokeSynchronizedJavaMethodWithCatch;
bool_t (*lumora_monitorEnter2)(ExecEnv *ee, void *obj);
bool_t (*lumora_monitorExit2)(ExecEnv *ee, void *obj);
LV_TYPE(monitorRegister) lumora_monitorRegister;
LV_TYPE(sysMonitorEntered) lumora_sysMonitorEntered;
LV_TYPE(DumpThreads) lumora_DumpThreads;
LV_TYPE(ExpandJavaStackForJNI) lumora_ExpandJavaStackForJNI;
LV_TYPE(ExpandJavaStack) lumora_ExpandJavaStack;
LV_TYPE(ExecuteJava) lumora_ExecuteJava;
LV_TYPE(now) lumora_now;
LV_TYPE(java_profiler_isOn) lumora_java_profiler_isOn;
LV_TYPE(java_profiler_log) lumora_java_profiler_log;
LV_TYPE(JavaStackSize) lumora_JavaStackSize;
LV_TYPE(jio_snprintf) lumora_jio_snprintf;
LV_TYPE(javaString2CString) lumora_javaString2CString;
LV_TYPE(jni_mkRefLocal) lumora_jni_mkRefLocal;
LV_TYPE(cacheAlloc) lumora_cacheAlloc;
LV_TYPE(getCustomInvoker) lumora_getCustomInvoker;
LV_TYPE(jvmpi_method_entry) lumora_jvmpi_method_entry;
LV_TYPE(jvmpi_method_exit) lumora_jvmpi_method_exit;
void (*lumora_jvmpi_load_compiled_method)(compiled_method_t *cm);
void (*lumora_jvmpi_generic_event)(int type, ...);
LV_TYPE(monitorWait2) lumora_monitorWait2;
LV_TYPE(monitorNotify2) lumora_monitorNotify2;
LV_TYPE(monitorNotifyAll2) lumora_monitorNotifyAll2;
LV_TYPE(sysMonitorWait) lumora_sysMonitorWait;
LV_TYPE(sysMonitorNotify) lumora_sysMonitorNotify;
LV_TYPE(sysMonitorNotifyAll) lumora_sysMonitorNotifyAll;
LV_TYPE(queue_lock) lumora_queue_lock;
LV_TYPE(sysThreadSingle) lumora_sysThreadSingle;
LV_TYPE(sysThreadMulti) lumora_sysThreadMulti;
LV_TYPE(sysThreadEnumerateOver) lumora_sysThreadEnumerateOver;
#undef LV_TYPE

// Members of the extension vector.
#define VV_TYPE(m) decltype(VARDEN_JITInterface::m)
VV_TYPE(pc2string) lumora_pc2string;
VV_TYPE(isSpecialSuperCall) lumora_isSpecialSuperCall;
VV_TYPE(sysGetMilliTicks) lumora_sysGetMilliTicks;
VV_TYPE(Object2CString_r) lumora_Object2CString;
VV_TYPE(GCLinkVector) lumora_GCLinkVector;
VV_TYPE(FillInStackTrace) lumora_fillInStackTrace;
VV_TYPE(MakeJavaStringUTF) lumora_makeJavaStringUTF;
VV_TYPE(monitorFlatExitForJIT) lumora_monitorFlatExitForJIT;
VV_TYPE(AtExit) lumora_AtExit;
VV_TYPE(LinkClass) lumora_LinkClass;
void (*lumora_EnumerateOverLoaderCache)(ExecEnv *ee, int (*callback)(ExecEnv *, ClassClass *, HObject *, ClassClass *),
                                        void *arg);
VV_TYPE(sysThreadStackTop) lumora_sysThreadStackTop;
VV_TYPE(sysThreadEnterBlockingSection) lumora_sysThreadEnterBlockingSection;
VV_TYPE(sysThreadExitBlockingSection) lumora_sysThreadExitBlockingSection;
VV_TYPE(sysThreadStackLimits) lumora_sysThreadStackLimits;
const volatile uint32_t *lumora_threadSwitchRequest;
VV_TYPE(threadSwitchPoint) lumora_threadSwitchPoint;
int (*lumora_xeGetState)(ExecEnv *ee, int state);
VV_TYPE(xeSetState) lumora_xeSetState;
VV_TYPE(sysTimeMillis) lumora_sysTimeMillis;
VV_TYPE(sysRead) lumora_sysRead;
VV_TYPE(sysWrite) lumora_sysWrite;
VV_TYPE(iHashCode) lumora_iHashCode;
bool_t (*lumora_isCardMarkingRequired)(ExecEnv *ee);
void (*lumora_getGCModes)(GCModes *modes);
VV_TYPE(GetClassConstantMethodName) lumora_GetClassConstantMethodName;
VV_TYPE(GetClassConstantMethodNames) lumora_GetClassConstantMethodNames;
VV_TYPE(GetClassConstantMethodSignature) lumora_GetClassConstantMethodSignature;
VV_TYPE(GetClassConstantMethodClassName) lumora_GetClassConstantMethodClassName;
VV_TYPE(GetClassConstantMethodModifiers) lumora_GetClassConstantMethodModifiers;
VV_TYPE(GetClassConstantFieldName) lumora_GetClassConstantFieldName;
VV_TYPE(GetClassConstantFieldNames) lumora_GetClassConstantFieldNames;
VV_TYPE(GetClassConstantFieldSignature) lumora_GetClassConstantFieldSignature;
VV_TYPE(GetClassConstantFieldClassName) lumora_GetClassConstantFieldClassName;
VV_TYPE(GetClassConstantFieldModifiers) lumora_GetClassConstantFieldModifiers;
VV_TYPE(vornGetThreadModel) lumora_vornGetThreadModel;
int32_t (*lumora_mmipJitInitialize)(void);
void (*lumora_mmipGetInstructionAddressRange)(ExecEnv *ee, XeMmiRange *range);
void *lumora_mmipExceptionExecuteRestart, *lumora_mmipExceptionMethodHandler, *lumora_mmipExceptionReleaseMonitor,
    *lumora_mmipExceptionRestoreCallerContext;
void (*lumora_mmijExceptionRegisterHandler)(ExecEnv *ee, void *handler);
void (*lumora_mmijExceptionRegisterRaiser)(ExecEnv *ee, void *raiser);
int32_t lumora_mmiProfileTraceHistoryLength, lumora_mmiProfileTraceRegistryUnit;
#undef VV_TYPE

static VARDEN_JITInterface *varden_vector;

// ---------------------------------------------------------------------------------------
// Exports

EXPORT void jit_CompilerVersion(char *buffer, int bufferLength)
{
    if (buffer != nullptr && bufferLength > 0)
        strncpy(buffer, jit_version_text, (size_t)bufferLength);
}

EXPORT int __VARDEN_CLASS_LIBRARY(void)
{
    return 1;
}

// ---------------------------------------------------------------------------------------
// Compile history

void jit_hist_initialize(const char *s)
{
    hist_fp = nullptr;
    char *sub = nullptr;
    bool_t compiling = queryOptionPresent("COMPILING", &sub);
    bool_t loading = queryOptionPresent("LOADING", &sub) || queryOptionPresent("RESOLVING", &sub);
    if (s == nullptr || *s == '\0') {
        if (compiling || loading)
            hist_fp = stderr;
        return;
    }
    if (!compiling && !loading) {
        addOption("COMPILING", 9);
        addOption("LOADING", 7);
    }
    const char *mode = "w";
    if (*s == '+') {
        s++;
        mode = "a";
    }
    if (strcmp(s, "stderr") == 0) {
        hist_fp = stderr;
    } else if (strcmp(s, "stdout") == 0) {
        hist_fp = stdout;
    } else {
        FILE *fp = fopen(s, mode);
        if (fp == nullptr)
            return;
        time_t t = time(nullptr);
        fprintf(fp, "\n**** LUMORA Compile History **** %s\n", asctime(localtime(&t)));
        fflush(fp);
        hist_fp = fp;
    }
}

// ---------------------------------------------------------------------------------------
// Link vector

// Hooks that the extension vector receives; written with the others by jit_set_link_vector.
static void write_varden_hooks(VARDEN_JITInterface *vv)
{
    FrameInterface *fi = vv->FrameIntf;
    if (fi != nullptr) {
        fi->init = fi_init;
        fi->clone = fi_clone;
        fi->prev = fi_prev;
        fi->more = fi_more;
        fi->method = fi_method;
        fi->lastpc = fi_lastpc;
        fi->target = fi_target;
        fi->args = fi_args;
        fi->current_frame_exists = fi_current_frame_exists;
        fi->current_frame_method = fi_current_frame_method;
        fi->current_frame_lastpc = fi_current_frame_lastpc;
        fi->current_frame_address = fi_current_frame_address;
        fi->set_mode = fi_set_mode;
        fi->get_mode = fi_get_mode;
        fi->lumoraThreadPostException = _lumora_ThreadPostException;
        fi->is_JIT_frame = fi_is_JIT_frame;
        fi->frame_id = fi_GetID;
        fi->set = fi_set;
        fi->lineno = fi_lineno;
    }
    if (lumora_mmijExceptionRegisterHandler != nullptr)
        lumora_mmijExceptionRegisterHandler(lumora_EE(), reinterpret_cast<void *>(_lumora_ExceptionHandler));
    vv->mmi.jit_compile.Java = jit_invokeCompiledEntryMethod;
    vv->mmi.jit_compile.Jni = jit_invokeCompiledEntryMethod;
    vv->mmi.jit_compile.Transfer = _mmi2jit_xfer;
    vv->mmi.jit_compile.Lock = jit_mmi_global_compile_lock;
    vv->mmi.jit_compile.Unlock = jit_mmi_global_compile_unlock;
    if (vv->GCLinkVector != nullptr) {
        if (vv->GCLinkVector->p_jitLock != nullptr)
            *vv->GCLinkVector->p_jitLock = jitLock;
        if (vv->GCLinkVector->p_jitUnlock != nullptr)
            *vv->GCLinkVector->p_jitUnlock = jitUnlock;
    }
}

JIT_Result_type jit_get_varden_link_vector(VARDEN_JITInterface *vv)
{
    if (vv == nullptr || vv->mmi.Version == nullptr || vv->mmi.Version() == 0) {
        fprintf(stderr, "The MMI JIT cannot be attached to this non-MMI JVM.\n");
        fflush(stderr);
        return JIT_FAIL_RETURN;
    }
    int32_t v = vv->version != nullptr ? *vv->version : 0;
    if ((v >> 24) != VARDEN_JIT_VERSION_MAJOR || ((v >> 12) & 0xFFF) != VARDEN_JIT_VERSION_MINOR ||
        (v & 0xFFF) != VARDEN_JIT_VERSION_MICRO)
        return JIT_FAIL_RETURN;
    lumora_FrameIntf = vv->FrameIntf;
    lumora_pc2string = vv->pc2string;
    lumora_isSpecialSuperCall = vv->isSpecialSuperCall;
    lumora_sysGetMilliTicks = vv->sysGetMilliTicks;
    lumora_Object2CString = vv->Object2CString_r;
    lumora_GCLinkVector = vv->GCLinkVector;
    lumora_fillInStackTrace = vv->FillInStackTrace;
    lumora_makeJavaStringUTF = vv->MakeJavaStringUTF;
    lumora_sysMonitorInit = vv->sysMonitorInit;
    lumora_monitorFlatExitForJIT = vv->monitorFlatExitForJIT;
    lumora_AtExit = vv->AtExit;
    lumora_LinkClass = vv->LinkClass;
    lumora_EnumerateOverLoaderCache = vv->EnumerateOverLoaderCache;
    lumora_sysThreadStackTop = vv->sysThreadStackTop;
    lumora_sysThreadEnterBlockingSection = vv->sysThreadEnterBlockingSection;
    lumora_sysThreadExitBlockingSection = vv->sysThreadExitBlockingSection;
    lumora_sysThreadStackLimits = vv->sysThreadStackLimits;
    lumora_threadSwitchRequest = vv->threadSwitchRequest;
    lumora_threadSwitchPoint = vv->threadSwitchPoint;
    lumora_xeGetState = vv->xeGetState;
    lumora_xeSetState = vv->xeSetState;
    lumora_sysTimeMillis = vv->sysTimeMillis;
    lumora_sysRead = vv->sysRead;
    lumora_sysWrite = vv->sysWrite;
    lumora_iHashCode = vv->iHashCode;
    lumora_isCardMarkingRequired = vv->isCardMarkingRequired;
    lumora_getGCModes = vv->getGCModes;
    lumora_GetClassConstantMethodName = vv->GetClassConstantMethodName;
    lumora_GetClassConstantMethodNames = vv->GetClassConstantMethodNames;
    lumora_GetClassConstantMethodSignature = vv->GetClassConstantMethodSignature;
    lumora_GetClassConstantMethodClassName = vv->GetClassConstantMethodClassName;
    lumora_GetClassConstantMethodModifiers = vv->GetClassConstantMethodModifiers;
    lumora_GetClassConstantFieldName = vv->GetClassConstantFieldName;
    lumora_GetClassConstantFieldNames = vv->GetClassConstantFieldNames;
    lumora_GetClassConstantFieldSignature = vv->GetClassConstantFieldSignature;
    lumora_GetClassConstantFieldClassName = vv->GetClassConstantFieldClassName;
    lumora_GetClassConstantFieldModifiers = vv->GetClassConstantFieldModifiers;
    lumora_vornGetThreadModel = vv->vornGetThreadModel;
    lumora_globalMonitorEnter = vv->globalMonitorEnter;
    lumora_globalMonitorExit = vv->globalMonitorExit;
    lumora_mmijVersion = vv->mmi.Version();
    if (lumora_mmijVersion <= 0)
        return JIT_FAIL_RETURN;
    XeMmiRange range = {0, 0};
    if (vv->mmi.GetInstructionAddressRange != nullptr)
        vv->mmi.GetInstructionAddressRange(lumora_EE(), &range);
    lumora_mmipGetInstructionAddressRange = vv->mmi.GetInstructionAddressRange;
    lumora_mmipIARLow = range.low;
    lumora_mmipIARHigh = range.high;
    lumora_mmijExceptionRegisterHandler = vv->mmi.exception.RegisterHandler;
    lumora_mmipJitInitialize = vv->mmi.Initialize;
    lumora_invokeJavaMethodWithCatch = vv->mmi.invokeJavaMethodWithCatch;
    lumora_invokeSynchronizedJavaMethodWithCatch = vv->mmi.invokeSynchronizedJavaMethodWithCatch;
    lumora_SelectInvokeJavaMethod = vv->mmi.invoker_select.SelectInvokeJavaMethod;
    lumora_SelectInvokeSynchronizedJavaMethod = vv->mmi.invoker_select.SelectInvokeSynchronizedJavaMethod;
    lumora_SelectInvokeJavaMethodWithCatch = vv->mmi.invoker_select.SelectInvokeJavaMethodWithCatch;
    lumora_SelectInvokeSynchronizedJavaMethodWithCatch =
        vv->mmi.invoker_select.SelectInvokeSynchronizedJavaMethodWithCatch;
    lumora_SelectInvokeLazyNativeMethod = vv->mmi.invoker_select.SelectInvokeLazyNativeMethod;
    lumora_SelectInvokeJNINativeMethod = vv->mmi.invoker_select.SelectInvokeJNINativeMethod;
    lumora_SelectInvokeJNISynchronizedNativeMethod = vv->mmi.invoker_select.SelectInvokeJNISynchronizedNativeMethod;
    lumora_mmijGetCustomSelectInvoker = vv->mmi.invoker_select.GetCustomSelectInvoker;
    lumora_mmipExceptionExecuteRestart = vv->mmi.exception.ExecuteRestart;
    lumora_mmipExceptionMethodHandler = vv->mmi.exception.MethodHandler;
    lumora_mmipExceptionReleaseMonitor = vv->mmi.exception.ReleaseMonitor;
    lumora_mmipExceptionRestoreCallerContext = vv->mmi.exception.RestoreCallerContext;
    lumora_mmijExceptionRegisterRaiser = vv->mmi.exception.RegisterRaiser;
    lumora_mmiProfileTraceHistoryLength = vv->mmi.profile.TraceHistoryLength;
    lumora_mmiProfileTraceRegistryUnit = vv->mmi.profile.TraceRegistryUnit;
    varden_vector = vv;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type jit_get_link_vector(JITInterface6 *lv)
{
    lumora_malloc = lv->sysMalloc;
    lumora_calloc = lv->sysCalloc;
    lumora_realloc = lv->sysRealloc;
    lumora_strdup = lv->sysStrdup;
    lumora_free = lv->sysFree;
    lumora_binclasses_p = lv->binclasses;
    lumora_nbinclasses_p = lv->nbinclasses;
    lumora_binclass_lock = lv->binclass_lock;
    lumora_linkclass_lock = lv->linkclass_lock;
    lumora_classJavaLangClass = lv->classJavaLangClass;
    lumora_classJavaLangObject = lv->classJavaLangObject;
    lumora_classJavaLangString = lv->classJavaLangString;
    lumora_classJavaLangThrowable = lv->classJavaLangThrowable;
    lumora_classJavaLangException = lv->classJavaLangException;
    lumora_classJavaLangRuntimeException = lv->classJavaLangRuntimeException;
    lumora_interfaceJavaLangCloneable = lv->interfaceJavaLangCloneable;
    lumora_EE = lv->EE;
    lumora_SignalError = lv->SignalError;
    lumora_SignalClassCast = lv->SignalClassCast;
    lumora_exceptionInternalObject = lv->exceptionInternalObject;
    lumora_GetClassConstantClassName = lv->GetClassConstantClassName;
    lumora_FindClass = lv->FindClass;
    lumora_FindClassFromClass = lv->FindClassFromClass;
    lumora_ExecuteStaticInitializers = lv->InitClass;
    lumora_ResolveClassConstant2 = lv->ResolveClassConstant2;
    lumora_ResolveClassConstantFromClass2 = lv->ResolveClassConstantFromClass2;
    lumora_VerifyClassAccess = lv->VerifyClassAccess;
    lumora_VerifyFieldAccess = lv->VerifyFieldAccess;
    lumora_is_subclass_of = lv->is_subclass_of;
    lumora_is_instance_of = lv->is_instance_of;
    lumora_classname2string = lv->classname2string;
    lumora_AllocObject = lv->allocObject;
    lumora_AllocArray = lv->allocArray;
    lumora_MultiArrayAlloc = lv->MultiArrayAlloc;
    lumora_sizearray = lv->sizearray;
    lumora_dynoLink = lv->dynoLink;
    lumora_do_execute_java_method_vararg = lv->do_execute_java_method_vararg;
    lumora_execute_java_static_method = lv->execute_java_static_method;
    lumora_invokeJavaMethod = lv->invokeJavaMethod;
    lumora_invokeSynchronizedJavaMethod = lv->invokeSynchronizedJavaMethod;
    lumora_invokeAbstractMethod = lv->invokeAbstractMethod;
    lumora_invokeLazyNativeMethod = lv->invokeLazyNativeMethod;
    lumora_invokeCompiledMethod = lv->invokeCompiledMethod;
    lumora_invokeJNINativeMethod = lv->invokeJNINativeMethod;
    lumora_invokeJNISynchronizedNativeMethod = lv->invokeJNISynchronizedNativeMethod;
    lumora_monitorEnter2 = lv->monitorEnter2;
    lumora_monitorExit2 = lv->monitorExit2;
    lumora_monitorRegister = lv->monitorRegister;
    lumora_sysMonitorSizeof = lv->sysMonitorSizeof;
    lumora_sysMonitorEnter = lv->sysMonitorEnter;
    lumora_sysMonitorExit = lv->sysMonitorExit;
    lumora_sysMonitorEntered = lv->sysMonitorEntered;
    lumora_DumpThreads = lv->DumpThreads;
    lumora_ExpandJavaStackForJNI = lv->ExpandJavaStackForJNI;
    lumora_ExpandJavaStack = lv->ExpandJavaStack;
    lumora_ExecuteJava = lv->ExecuteJava;
    lumora_now = lv->now;
    lumora_java_profiler_isOn = lv->java_profiler_isOn;
    lumora_java_profiler_log = lv->java_profiler_log;
    lumora_JavaStackSize = lv->JavaStackSize;
    lumora_jio_snprintf = lv->jio_snprintf;
    lumora_javaString2CString = lv->javaString2CString;
    lumora_jni_mkRefLocal = lv->jni_mkRefLocal;
    lumora_cacheAlloc = lv->cacheAlloc;
    lumora_jvmpi_info = reinterpret_cast<jvmpi_info_t *(*)(void)>(lv->jvmpi_info);
    lumora_getCustomInvoker = lv->getCustomInvoker;
    lumora_code_lock = (int)lv->code_lock;
    lumora_jvmpi_method_entry = lv->jvmpi_method_entry;
    lumora_jvmpi_method_exit = lv->jvmpi_method_exit;
    lumora_jvmpi_load_compiled_method = lv->jvmpi_load_compiled_method;
    lumora_jvmpi_generic_event = lv->jvmpi_generic_event;
    lumora_monitorWait2 = lv->monitorWait2;
    lumora_monitorNotify2 = lv->monitorNotify2;
    lumora_monitorNotifyAll2 = lv->monitorNotifyAll2;
    lumora_sysMonitorWait = lv->sysMonitorWait;
    lumora_sysMonitorNotify = lv->sysMonitorNotify;
    lumora_sysMonitorNotifyAll = lv->sysMonitorNotifyAll;
    lumora_queue_lock = lv->queue_lock;
    lumora_sysThreadSingle = lv->sysThreadSingle;
    lumora_sysThreadMulti = lv->sysThreadMulti;
    lumora_sysThreadEnumerateOver = lv->sysThreadEnumerateOver;
    lumora_CompileCodeLinkVector = lv;

    if (jit_get_varden_link_vector(lv->VARDENjitinterface) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;

    jvmpi_info_t *pi = lumora_jvmpi_info != nullptr ? lumora_jvmpi_info() : nullptr;
    if (pi != nullptr) {
        if (pi->varden_flags & 1u) {
            if (pi->varden_flags & 2u)
                jit_jvmpi_internal_flags |= 1u;
            if (pi->varden_flags & 4u)
                jit_jvmpi_internal_flags |= 4u;
            if (pi->varden_flags & 8u)
                jit_jvmpi_internal_flags |= 8u;
            jit_jvmpi_interpretted_method_events = 1;
        } else if (pi->flags & 0x80000000u) {
            jit_jvmpi_internal_flags |= 0xDu;
            jit_jvmpi_interpretted_method_events = 1;
        }
    }
    return JIT_SUCCESS_RETURN;
}

template <class T> static void hook(T *slot, T value)
{
    if (slot != nullptr)
        *slot = value;
}

JIT_Result_type jit_set_link_vector(JITInterface6 *lv)
{
    if (varden_vector != nullptr)
        write_varden_hooks(varden_vector);
    hook(lv->p_InitializeForCompiler, static_cast<void (*)(ClassClass *)>(nullptr));
    hook(lv->p_invokeCompiledMethod, static_cast<invoker_t>(jit_invokeCompiledEntryMethod));
    hook(lv->p_CompiledCodeSignalHandler, static_cast<void *>(nullptr));
    hook(lv->p_CompilerFreeClass, lumora_CompilerFreeClass);
    hook(lv->p_CompilerCompileClass, lumora_CompilerCompileClass);
    hook(lv->p_CompilerCompileClasses, lumora_CompilerCompileClasses);
    hook(lv->p_CompilerEnable, lumora_CompilerEnable);
    hook(lv->p_CompilerDisable, lumora_CompilerDisable);
    hook(lv->p_ReadInCompiledCode, static_cast<void *>(nullptr));
    hook(lv->p_PCinCompiledCode, jit_PCinCompiledCode);
    hook(lv->p_CompiledCodePC, jit_CompiledCodePC);
    hook(lv->p_CompiledCodeAttribute, static_cast<void *>(nullptr));
    hook(lv->UseLosslessQuickOpcodes, static_cast<bool_t>(1));
    hook(lv->p_CompiledFrameUpdate, jit_CompiledFrameUpdate);
    hook(lv->p_CompilerLinkClass, lumora_InitializeForCompiler);
    hook(lv->p_CompilerLoadClass, jit_CompilerLoadClass);
    hook(lv->p_CompiledCodePCtoLineNo, jit_CompiledCodePCtoLineNo);
    return JIT_SUCCESS_RETURN;
}

int jit_check_java_vm(JITInterface6 *lv)
{
    char reason[80];
    reason[0] = 0;
    bool_t lossless_case = FALSE;
    if (lumora_java_version != JIT_JAVA_VERSION) {
        snprintf(reason, sizeof reason, "lumora_java_version=%d must be 45", lumora_java_version);
    } else if (lumora_java_minor_version != JIT_JAVA_MINOR_VERSION) {
        snprintf(reason, sizeof reason, "lumora_java_minor_version=%d must be 3", lumora_java_minor_version);
    } else if (lumora_compiler_version != JIT_INTERFACE_VERSION) {
        snprintf(reason, sizeof reason, "lumora_compiler_version=%d is wrong", lumora_compiler_version);
    } else if (jit_get_link_vector(lv) != JIT_SUCCESS_RETURN) {
        snprintf(reason, sizeof reason, "get link vector failed");
    } else if (lv->UseLosslessQuickOpcodes == nullptr || *lv->UseLosslessQuickOpcodes != 1) {
        snprintf(reason, sizeof reason, "GET_UseLossLess=%d must be %d",
                 lv->UseLosslessQuickOpcodes != nullptr ? *lv->UseLosslessQuickOpcodes : 0, 1);
        lossless_case = TRUE;
    } else {
        return 0;
    }
    if (lossless_case)
        fprintf(stderr,
                "\"Just-in-Time Compiler version %s\" cannot adapt to this Java Virtual Machine version %d-%d-%d "
                "(UseLosslessQuickOpcodes is %s). The reason is %s.\n",
                jit_version_text, lumora_java_version, lumora_java_minor_version, lumora_compiler_version,
                lv->UseLosslessQuickOpcodes != nullptr && *lv->UseLosslessQuickOpcodes ? "TRUE" : "FALSE", reason);
    else
        fprintf(stderr,
                "\"Just-in-Time Compiler version %s\" cannot adapt to this Java Virtual Machine version %d-%d-%d. "
                "The reason is %s.\n",
                jit_version_text, lumora_java_version, lumora_java_minor_version, lumora_compiler_version, reason);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Per-class hooks

static int num_classes_seen;

static ExecEnv *current_ee(void)
{
    return lumora_EE();
}

void _lumora_InitializeForCompiler(ClassClass *cb, int isInitializeLoadedClasses, bool_t hasBinLock)
{
    if (hist_fp != nullptr && cb->name != nullptr && optionsSet.compile &&
        (queryClassCompileOption("RESOLVING", cb->name) || queryClassCompileOption("LOADING", cb->name))) {
        fprintf(hist_fp, "Resolving %p [%s]%c [%5d] %4.4x/%4.4x\n", (void *)cb, cb->name,
                isInitializeLoadedClasses == 1 ? '*' : ' ', num_classes_seen, cb->access,
                cb->mirrored_data.mirrored_state);
        fflush(hist_fp);
    }
    num_classes_seen++;
    if (jit_setup_methods(cb, current_ee()))
        AddClass(cb, TRUE, FALSE, isInitializeLoadedClasses, hasBinLock);
}

void lumora_InitializeForCompiler(ClassClass *cb)
{
    _lumora_InitializeForCompiler(cb, 0, FALSE);
}

void lumora_CompilerFreeClass(ClassClass *cb)
{
    if (hist_fp != nullptr && cb->name != nullptr && optionsSet.compile &&
        (queryClassCompileOption("RESOLVING", cb->name) || queryClassCompileOption("LOADING", cb->name))) {
        fprintf(hist_fp, "Unloading %p [%s] %4.4x/%4.4x\n", (void *)cb, cb->name, cb->access,
                cb->mirrored_data.mirrored_state);
        fflush(hist_fp);
    }
    if (!(cb->shared_state & CCS_LINKED))
        return;
    revoke_committed_codes(cb);
    if (lumora_jvm_mode(current_ee()) == 0)
        DeleteClass(cb);
    for (int i = 0; i < cb->methods_count; i++) {
        cb->methods[i].xe.jit_data.CompiledCode = nullptr;
        cb->methods[i].xe.jit_data.CompiledCodeInfo = nullptr;
    }
}

bool_t lumora_CompilerCompileClass(ClassClass *cb)
{
    (void)cb;
    return FALSE;
}

bool_t lumora_CompilerCompileClasses(HObject *name)
{
    (void)name;
    return FALSE;
}

void lumora_CompilerEnable(void)
{
}

void lumora_CompilerDisable(void)
{
}

// ---------------------------------------------------------------------------------------
// Locks

void jitLock(ExecEnv *ee)
{
    lumora_sysMonitorEnter(ee->sys_thr, lumora_global_lock);
    lumora_sysMonitorEnter(ee->sys_thr, cc_lock);
    if (!copt("NCHA"))
        lumora_sysMonitorEnter(ee->sys_thr, lumora_cha_lock);
}

void jitUnlock(ExecEnv *ee)
{
    if (!copt("NCHA"))
        lumora_sysMonitorExit(ee->sys_thr, lumora_cha_lock);
    lumora_sysMonitorExit(ee->sys_thr, cc_lock);
    lumora_sysMonitorExit(ee->sys_thr, lumora_global_lock);
}

void jit_mmi_global_compile_lock(ExecEnv *ee, MethodBlock *mb)
{
    (void)mb;
    lumora_sysMonitorEnter(ee->sys_thr, lumora_global_lock);
}

void jit_mmi_global_compile_unlock(ExecEnv *ee, MethodBlock *mb)
{
    (void)mb;
    lumora_sysMonitorExit(ee->sys_thr, lumora_global_lock);
}

// ---------------------------------------------------------------------------------------
// Classes loaded before start-up

static int jit_nbinclasses;
static int jit_binclasses_filled;
static ClassClass **jit_binclasses;

static int count_nbinclass(ExecEnv *, ClassClass *, HObject *, ClassClass *)
{
    jit_nbinclasses++;
    return 1;
}

static int set_binclass(ExecEnv *, ClassClass *cb, HObject *, ClassClass *)
{
    if (jit_binclasses_filled < jit_nbinclasses)
        jit_binclasses[jit_binclasses_filled++] = cb;
    return 1;
}

static int class_index(ClassClass *cb, int n)
{
    for (int j = 0; j < n; j++) {
        if (jit_binclasses[j] == cb)
            return j;
    }
    return -1;
}

static void InitializeClassforJIT(ClassClass *cb, bool_t hasBinLock)
{
    _lumora_InitializeForCompiler(cb, 1, hasBinLock);
}

static void visit(int i, int n, uint8_t *visited, const uint8_t *adjacent)
{
    visited[i] = 1;
    for (int j = 0; j < n; j++) {
        if (!adjacent[(size_t)j * n + i])
            continue;
        if (visited[j] == 1) {
            fprintf(stderr, "Class hierarchy cycle at %s\n", jit_binclasses[j]->name);
            exit(-1);
        }
        if (visited[j] == 0)
            visit(j, n, visited, adjacent);
    }
    visited[i] = 2;
    InitializeClassforJIT(jit_binclasses[i], TRUE);
    AddClass(jit_binclasses[i], FALSE, TRUE, 1, TRUE);
}

void InitializeLoadedClasses(void)
{
    static bool_t done;
    if (done)
        return;
    done = TRUE;
    ExecEnv *ee = lumora_EE();
    sys_mon_t *lock = lumora_binclass_lock != nullptr ? *lumora_binclass_lock : nullptr;
    if (lock != nullptr)
        lumora_sysMonitorEnter(ee->sys_thr, lock);
    jit_nbinclasses = 0;
    lumora_EnumerateOverLoaderCache(ee, count_nbinclass, nullptr);
    int n = jit_nbinclasses;
    // The class list can be long: it lives on the heap, not on the stack.
    jit_binclasses = static_cast<ClassClass **>(lumora_malloc(sizeof(ClassClass *) * (size_t)(n > 0 ? n : 1)));
    uint8_t *visited = nullptr;
    uint8_t *adjacent = nullptr;
    if (jit_binclasses != nullptr) {
        jit_binclasses_filled = 0;
        lumora_EnumerateOverLoaderCache(ee, set_binclass, nullptr);
        n = jit_binclasses_filled;
        visited = static_cast<uint8_t *>(lumora_malloc((size_t)(n > 0 ? n : 1)));
        adjacent = static_cast<uint8_t *>(lumora_malloc((size_t)n * (size_t)n + 1));
    }
    if (visited != nullptr && adjacent != nullptr) {
        memset(visited, 0, (size_t)n);
        memset(adjacent, 0, (size_t)n * (size_t)n);
        for (int i = 0; i < n; i++) {
            ClassClass *cb = jit_binclasses[i];
            if (cb->name != nullptr && strcmp(cb->name, "java/io/Serializable") == 0)
                lumora_interfaceJavaIoSerializable = cb;
            if (cb->superclass != nullptr) {
                int j = class_index(cb->superclass, n);
                if (j >= 0)
                    adjacent[(size_t)j * n + i] = 1;
            }
            for (int k = 0; k < cb->implements_count; k++) {
                ClassClass *icb = cb->constantpool[cb->implements[k]].clazz;
                int j = class_index(icb, n);
                if (j >= 0)
                    adjacent[(size_t)j * n + i] = 1;
            }
        }
        for (int i = 0; i < n; i++) {
            if (visited[i] == 0)
                visit(i, n, visited, adjacent);
        }
    }
    if (adjacent != nullptr)
        lumora_free(adjacent);
    if (visited != nullptr)
        lumora_free(visited);
    if (jit_binclasses != nullptr)
        lumora_free(jit_binclasses);
    jit_binclasses = nullptr;
    if (lock != nullptr)
        lumora_sysMonitorExit(ee->sys_thr, lock);
}

// ---------------------------------------------------------------------------------------
// Start-up

static const char *os_name(int t)
{
    return t == 5 ? "POSIX" : "unknown system";
}

static const char *processor_name(int t)
{
    switch (t) {
    case 2: return "486";
    case 3: return "P5";
    case 4: return "P6";
    case 5: return "P7";
    default: return "unknown processor";
    }
}

static int map_generation(uint32_t family_bits)
{
    switch (family_bits) {
    case 0x400: return 2;
    case 0x500: return 3;
    case 0x600: return 4;
    case 0x700: return 5;
    default: return 4;
    }
}

static void detect_processor(void)
{
    if (!_CPUID_SUPPORT()) {
        lumora_processor_type = 4;
        lumora_processor_mmx_support = lumora_processor_cmov_support = 0;
        lumora_processor_sse_support = lumora_processor_sse2_support = 0;
        return;
    }
    uint32_t cpu_type = _GET_CPU_TYPE();
    const char *env = getenv("LUMORA_PROCESSOR_TYPE");
    lumora_processor_type = map_generation(cpu_type & CPU_FAMILY_MASK);
    lumora_processor_mmx_support = (cpu_type & CPU_MMX) != 0;
    lumora_processor_cmov_support = (cpu_type & CPU_CMOV) != 0;
    lumora_processor_sse_support = (cpu_type & CPU_SSE) != 0;
    lumora_processor_sse2_support = (cpu_type & CPU_SSE2) != 0;
    if (env != nullptr) {
        int v = atoi(env);
        lumora_processor_type = v == 4 ? 2 : v == 5 ? 3 : v == 6 ? 4 : v == 7 ? 5 : 4;
        if (v < 5)
            lumora_processor_mmx_support = 0;
        if (v < 6)
            lumora_processor_cmov_support = lumora_processor_sse_support = 0;
        if (v < 7)
            lumora_processor_sse2_support = 0;
    }
    if (!copt("SSE_CODEGEN"))
        lumora_processor_sse_support = 0;
    if (!copt("SSE2_CODEGEN"))
        lumora_processor_sse2_support = 0;
}

static bool_t key_matches(const char *name, const char *key)
{
    return strncmp(name, key, strlen(key)) == 0;
}

static void read_properties(Jvm *jvm)
{
    if (jvm == nullptr || jvm->core == nullptr)
        return;
    const JvmCoreInterface *c = jvm->core;
    for (JvmProperty *p = c->firstProperty(jvm); p != nullptr; p = c->nextProperty(jvm, p)) {
        const char *name = c->getPropertyName(jvm, p);
        const char *value = c->getPropertyValue(jvm, p);
        if (name == nullptr)
            continue;
        if ((jvm->mode == 0 || jvm->mode == 1) && key_matches(name, "com.varden.jit.compileopt"))
            setCompileOptions(value != nullptr ? value : "");
        else if (key_matches(name, "com.varden.jit.debugopt"))
            setDebugOptions(value != nullptr ? value : "");
    }
}

static void init_failed(void)
{
    fprintf(stderr, "Warning: Failed to initialize Just-in-Time Compiler. Will use interpreter.\n");
}

static sys_mon_t *new_rtlib_monitor(void)
{
    sys_mon_t *m = static_cast<sys_mon_t *>(jit_mem_alloc(lumora_sysMonitorSizeof(), RtLib));
    if (m != nullptr)
        lumora_sysMonitorInit(m);
    return m;
}

EXPORT void java_lang_Compiler_start(JITInterface6 *lv)
{
    jit_ras_init(lv->VARDENjitinterface);
    if ((lv->p_InitializeForCompiler != nullptr && *lv->p_InitializeForCompiler == lumora_InitializeForCompiler) ||
        (lv->p_CompilerLinkClass != nullptr && *lv->p_CompilerLinkClass == lumora_InitializeForCompiler))
        return;   // started already

    int32_t word = lv->JavaVersion != nullptr ? *lv->JavaVersion : 0;
    lumora_compiler_version = word >> 24;
    lumora_java_version = (word >> 16) & 0xFF;
    lumora_java_minor_version = word & 0xFFFF;
    if (jit_check_java_vm(lv) != 0)
        return;

    classJavaLangObject = lumora_classJavaLangObject != nullptr ? *lumora_classJavaLangObject : nullptr;
    ExecEnv *ee = lumora_EE();
    Jvm *jvmP = ee->jvmP;
    int mode = jvmP != nullptr ? jvmP->mode : 0;

    if (mode == 0) {
        const char *copts = getenv("LUMORA_COMPILEOPT");
        const char *dopts = getenv("LUMORA_DEBUGOPT");
        if (copts == nullptr || *copts == '\0')
            copts = "NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD";
        if (getenv("LUMORA_INT_3") != nullptr)
            Int_3(ee, copts, dopts);
        setCompileOptions(copts);
        setDebugOptions(dopts);
        jit_hist_initialize(getenv("LUMORA_COMPILING"));
    }
    read_properties(jvmP);
    jit_intialize_method_inlining();
    detect_processor();

    uint32_t ncpu = 0;
    if (OrxQuerySysInfo(ORX_QSV_NUMPROCESSORS, ORX_QSV_NUMPROCESSORS, &ncpu, sizeof ncpu) != ORX_NO_ERROR)
        ncpu = 0;
    lumora_processor_num = ncpu > 0 ? (int)ncpu : 2;
    lumora_os_type = 5;
    long pg = sysconf(_SC_PAGESIZE);
    lumora_page_size = pg > 0 ? (int)pg : 4096;

    if (copt("TITLE")) {
        const char *mmi = getenv("VARDEN_MIXED_MODE_THRESHOLD");
        fprintf(stderr, "Lumora Just-in-Time Compiler version %s\n", jit_version_text);
        fprintf(stderr, "for %s on %s (%d), %d-cpu%s, pg=%d", os_name(lumora_os_type),
                processor_name(lumora_processor_type), lumora_processor_type, lumora_processor_num,
                lumora_processor_num > 1 ? "s" : "", lumora_page_size);
        fprintf(stderr, ", mmi=%d\n", mmi != nullptr ? atoi(mmi) : -1);
        spewOptions(stderr, TRUE);
        show_method_inlining_setting_status(stderr);
        fprintf(stderr, "built %s %s\n", __DATE__, __TIME__);
    }
    if (optionsSet.debug && queryOption("what"))
        showAllDocOptions();

    InitAtomicTestAndSet();
    jit_init_class_unloading();
    jit_quadruple_initialize();

    if (jit_init_register_committed_code() != 0 || jit_init_memory_manager(lumora_page_size) != 0) {
        init_failed();
        return;
    }
    lumora_global_lock = new_rtlib_monitor();
    if (lumora_global_lock == nullptr) {
        init_failed();
        return;
    }

    if (copt("WRITE_BARRIER")) {
        IS_CARD_MARKING_REQUIRED = AASTORE_WB_REQUIRED = PUTFIELD_WB_REQUIRED = ANEWARRAY_WB_REQUIRED = 1;
    } else {
        IS_CARD_MARKING_REQUIRED = lumora_isCardMarkingRequired != nullptr ? lumora_isCardMarkingRequired(ee) : 0;
        memset(&wb_gcModes, 0, sizeof wb_gcModes);
        if (lumora_getGCModes != nullptr)
            lumora_getGCModes(&wb_gcModes);
        AASTORE_WB_REQUIRED = PUTFIELD_WB_REQUIRED = wb_gcModes.resettableGC_enabled ||
                                                    wb_gcModes.generationalGC_enabled ||
                                                    wb_gcModes.concurrentGC_enabled;
        ANEWARRAY_WB_REQUIRED = wb_gcModes.resettableGC_enabled || wb_gcModes.concurrentGC_enabled;
        IS_CARD_MARKING_REQUIRED = IS_CARD_MARKING_REQUIRED || AASTORE_WB_REQUIRED || PUTFIELD_WB_REQUIRED ||
                                   ANEWARRAY_WB_REQUIRED;
    }
    wb_heap_addr_mask = ee->alloc_cache.heap_addr_mask;
    wb_card_table_start = ee->alloc_cache.card_table_start;

    jit_InitializeCodeGen();
    // The class-hierarchy lock is taken by every compilation and by the collector's lock pair.
    if (jit_init_cha() != 0) {
        init_failed();
        return;
    }
    jit_init_catch();
    // The calling-context lock must exist before any hook can lead to a compilation.
    initialize_mcc_info_operation();
    if (mcc_pdata_lock_key == nullptr) {
        init_failed();
        return;
    }

    if (mode == 0 || mode == 1)
        InitializeLoadedClasses();

    jit_unwind_stack = copt("STACK_CUTTING") ? 0 : 1;
    jit_prof_throwcatch = copt("NPROF_THROWCATCH") ? 0 : 1;
    use_monitor_lib = copt("USE_MONLIB") ? 1 : 0;

    jit_set_link_vector(lv);
}
