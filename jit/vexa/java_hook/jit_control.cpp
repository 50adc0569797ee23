// Compile control: when a method is handed to the compiler, the compile request, the
// serialisation of compilations, the compile loop with its retry rule, the installation of the
// result in the method block, and leaving a method to the interpreter for good.
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_hist.h"
#include "jit_mem.h"
#include "jit_options.h"
#include "jit_runtime.h"

int count_lumora;
ExecEnv *ee_lumora;
int disable_clinit = 1;
int disable_clinit_inited;
bool_t jit_Edo_compile;
bool_t probeForStackOverflow;

const char *const crSaveOptions[CR_SAVE_OPTIONS] = {
    "NINLINING", "NMI_STATIC", "NMI_NONVIRTUAL", "NMI_VIRTUAL", "NMI_INTERFACE", "NMI_EXTTAILREC",
    "NMI_TAILREC", "NMI_RECUNFOLD", "NMI_DVIRTUAL", "NMI_DINTERFACE", "NMI_DVIRTUAL_ONLY",
    "NMI_DINTERFACE_ONLY", "NMI_VIRTUALRECURTION", "NMI_CHAPATCH", "NMI_HALFDEVIRTUAL", "NMI_TRIVIAL",
    "NMI_TINY", "NMI_TRIVIAL_BY_CATTR", "NMI_SYNC", "NMI_TRY", "NMI_JSR", "NMI_LOOP", "NMI_UNRESOLVED",
    "NMI_IN_LOOP", "NMI_OUTOF_LOOP", "NMI_IN_TRY", "NMI_IN_SYNC", "NMI_NESTEDVIRTUAL", "NMI_USE_MCCINFO",
    "NMI_FRAMEINFO", "NMI_CLASSFLOW", "NTRIVINLINING", "NCHA", "NQFSESCAPE", "NQIMPACT", "NINLINEJSR",
    "NSCHEDULE", "NSHRINKLVAR", "NCOLORQUAD", "NCHAOPT", "NDOPT", "NDOPT_COMMON", "NDOPT_VERSION",
    "NDOPT_REFORM", "NDOPT_TPREMOVE", "NPREEXISTENCE", "NINLINE_ATHROW", "NDATAFLOW", "NSWOPT", "NQUD_DU",
    "NQSYNCOPT", "NQNULLCHECK", "NQCLSINIT", "NQDELAYEDINDEX", "NQCONSTRAINTPROPA", "NQREACHDEF",
    "NQLIVEVAR", "NINLINENEW", "NINLINECAST", "NIPA", "NPRIVATIZE", "ONEPASS_CODEGEN",
};

static inline void mask_set(CRinfoT *cr, int bit)
{
    cr->_compileOptionMask[bit / 32] |= 1u << (bit % 32);
}

static const char *class_name(MethodBlock *mb)
{
    return mb->member.clazz != nullptr && mb->member.clazz->name != nullptr ? mb->member.clazz->name : "";
}

static bool_t dopt(const char *name)
{
    return optionsSet.debug && queryOption(name);
}

static void enter_global_lock(ExecEnv *ee)
{
    lumora_sysMonitorEnter(ee->sys_thr, lumora_global_lock);
}

static void exit_global_lock(ExecEnv *ee)
{
    lumora_sysMonitorExit(ee->sys_thr, lumora_global_lock);
}

static bool_t native_or_abstract(MethodBlock *mb)
{
    return (mb->member.access & (ACC_NATIVE | ACC_ABSTRACT)) != 0;
}

// ---------------------------------------------------------------------------------------
// Method set-up

int isMethodDisabledFromBeingJITed(MethodBlock *mb)
{
    if (mb->member.name == nullptr || strcmp(mb->member.name, "<clinit>") != 0)
        return 0;
    if (!disable_clinit_inited) {
        const char *v = getenv("LUMORA_COMPILECLINIT");
        if (v != nullptr && strcmp(v, "YES") == 0)
            disable_clinit = 0;
        disable_clinit_inited = 1;
    }
    return disable_clinit;
}

void setup_invoker(ExecEnv *ee, MethodBlock *mb)
{
    uint16_t access = mb->member.access;
    bool_t sync = (access & ACC_SYNCHRONIZED) != 0;
    if (!(access & (ACC_NATIVE | ACC_ABSTRACT))) {
        if (mb->exception_table_length == 0)
            mb->invoker = sync ? lumora_SelectInvokeSynchronizedJavaMethod : lumora_SelectInvokeJavaMethod;
        else
            mb->invoker = sync ? lumora_SelectInvokeSynchronizedJavaMethodWithCatch
                               : lumora_SelectInvokeJavaMethodWithCatch;
        return;
    }
    if ((access & ACC_ABSTRACT) || mb->invoker == nullptr)
        return;
    if (mb->invoker == lumora_invokeLazyNativeMethod) {
        mb->invoker = lumora_SelectInvokeLazyNativeMethod;
    } else if (sync) {
        mb->invoker = lumora_SelectInvokeJNISynchronizedNativeMethod;
    } else {
        invoker_t custom = lumora_mmijGetCustomSelectInvoker != nullptr
                               ? lumora_mmijGetCustomSelectInvoker(ee, mb, 1)
                               : nullptr;
        mb->invoker = custom != nullptr ? custom : lumora_SelectInvokeJNINativeMethod;
    }
}

void rewrite_mb_invoker(ExecEnv *ee, MethodBlock *mb)
{
    mb->xe.before_compile = XE_NEVER_COMPILE;
    mb->invoker = jit_plain_invoker(ee, mb);
    ForceCCtoInvokeInterpreterFromJIT(mb);
}

void recompile_mb_invoker(ExecEnv *ee, MethodBlock *mb)
{
    if (!(mb->member.access & ACC_MACHINE_COMPILED))
        return;
    if (ee == nullptr)
        ee = lumora_EE();
    mb->member.access &= ~ACC_MACHINE_COMPILED;
    mb->xe.jit_data.CompiledCodeFlags &= ~CCF_HAS_CODE;
    withdraw_the_versions(mb);
    mb->xe.before_compile = 0;
    setup_invoker(ee, mb);
    PatchCompiledCodeToGate(mb);
}

void jit_setup_a_mb(ExecEnv *ee, MethodBlock *mb)
{
    mb->xe.jit_data.CompiledCodeFlags = 0;
    if (!isMethodDisabledFromBeingJITed(mb))
        setup_invoker(ee, mb);
    JITGenCode_glue(mb);
    const char *cname = class_name(mb);
    if (optionsSet.compile && queryOptionByMethod("FORCE", cname, mb->member.name, mb->member.signature)) {
        // The option applies to this method; its sub-option is the countdown.
        char *sub = nullptr;
        int v = queryOptionPresent("FORCE", &sub) && sub != nullptr ? atoi(sub) : 0;
        if (v < 0)
            v = 0;
        mb->xe.before_compile = (uint16_t)v;
        fprintf(stderr, "force MMI=%d {%s}{%s}\n", v, cname, mb->member.name);
    }
}

// Methods replaced by precompiled library bodies.
typedef struct replaced_method {
    const char *name;
    const char *signature;
    void (*repl_init)(MethodBlock *mb);   // installer of the body
} replaced_method;

typedef struct replaced_cb {
    const char *name;
    unsigned n_replace;
    replaced_method *replm;
    ClassClass *cb;
} replaced_cb;

enum class_type { JavaUtilRandomClass = 0, nClassType = 1 };

static replaced_method JavaUtilRandom_replace[] = {{"next", "(I)I", _lumora_java_util_Random_next_I_2_init}};
static replaced_cb rcb[nClassType] = {{"java/util/Random", 1, JavaUtilRandom_replace, nullptr}};

int get_class_index_for_replacing(ClassClass *cb)
{
    for (int i = 0; i < nClassType; i++) {
        if (cb->name != nullptr && strcmp(cb->name, rcb[i].name) == 0) {
            rcb[i].cb = cb;
            return i;
        }
    }
    return -1;
}

int is_method_replaced(int class_index, MethodBlock *mb)
{
    if (class_index != JavaUtilRandomClass || lumora_processor_type < 3 || lumora_processor_num <= 1)
        return -1;
    if (mb->member.clazz->package_owner != nullptr)
        return -1;
    replaced_cb *r = &rcb[class_index];
    for (unsigned i = 0; i < r->n_replace; i++) {
        replaced_method *m = &r->replm[i];
        if (m->repl_init != nullptr && strcmp(m->name, mb->member.name) == 0 &&
            strcmp(m->signature, mb->member.signature) == 0)
            return (int)i;
    }
    return -1;
}

void replace_a_method(MethodBlock *mb, int class_index, int method_index)
{
    mb->xe.jit_data.CompiledCodeFlags |= CCF_REPLACED;
    rcb[class_index].replm[method_index].repl_init(mb);
}

bool_t jit_setup_methods(ClassClass *cb, ExecEnv *ee)
{
    lumora_monitorEnter2(ee, cb);
    if (!jit_nccb_malloc(cb)) {
        lumora_monitorExit2(ee, cb);
        return FALSE;
    }
    int class_index = get_class_index_for_replacing(cb);
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if (class_index == -1) {
            jit_setup_a_mb(ee, mb);
            continue;
        }
        activateOptions(cb->name, mb->member.name, mb->member.signature);
        int mi = !copt("NBUILTIN") ? is_method_replaced(class_index, mb) : -1;
        if (mi >= 0)
            replace_a_method(mb, class_index, mi);
        // A body that does not fit the class (or finds no room) leaves the method to be
        // compiled as usual.
        if (mi < 0 || !(mb->member.access & ACC_MACHINE_COMPILED))
            jit_setup_a_mb(ee, mb);
    }
    for (int i = 0; i < cb->miranda_methods_count; i++)
        jit_setup_a_mb(ee, &cb->miranda_methods[i]);
    lumora_monitorExit2(ee, cb);
    trivJudgeTrivialInvokers(cb);
    fflush(stdout);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Re-compilation information

void prolog_rejit_info(MinfoT *minfo, int is_recompilation)
{
    NCctrl *ctl = static_cast<NCctrl *>(minfo->mb->xe.jit_data.CompiledCodeInfo);
    if (is_recompilation) {
        minfo->rejit_info = ctl != nullptr ? ctl->rejit_info : nullptr;
        minfo->rejit_first_compilation = FALSE;
    } else {
        rejitinfoT *r = static_cast<rejitinfoT *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(rejitinfoT)));
        r->md_status0 = nullptr;
        minfo->rejit_info = r;
        minfo->rejit_first_compilation = TRUE;
    }
}

void epilog_rejit_info(MinfoT *minfo)
{
    if (!minfo->rejit_first_compilation)
        return;
    NCctrl *ctl = static_cast<NCctrl *>(minfo->mb->xe.jit_data.CompiledCodeInfo);
    rejitinfoT *r = static_cast<rejitinfoT *>(minfo->rejit_info);
    void *copy = nullptr;
    if (r != nullptr && r->md_status0 != nullptr) {
        size_t status_len = 8 * (size_t)r->md_status0[0] + 12;
        jit_code_mem_alloc(&copy, &minfo->m_block_list, sizeof(rejitinfoT) + status_len);
        if (copy != nullptr) {
            rejitinfoT *c = static_cast<rejitinfoT *>(copy);
            c->md_status0 = reinterpret_cast<uint32_t *>(c + 1);
            memcpy(c->md_status0, r->md_status0, status_len);
        }
    }
    if (ctl != nullptr)
        ctl->rejit_info = copy;
}

void jit_fast_compile_free_workspace(MinfoT *minfo)
{
    if (minfo->wsid_localtbl != nullptr)
        jit_wmem_free(minfo->wsid_localtbl);
    minfo->wsid_localtbl = nullptr;
    if (minfo->wsid != nullptr)
        jit_wmem_free(minfo->wsid);
    minfo->wsid = nullptr;
}

bool_t is_existence_of_transfer_point(MethodBlock *mb, void *mmi2jit_tp_addr)
{
    NCctrl *ctl = static_cast<NCctrl *>(mb->xe.jit_data.CompiledCodeInfo);
    if (ctl == nullptr || ctl->rmmi_info == nullptr)
        return FALSE;
    return static_cast<runtime_mmi_info *>(ctl->rmmi_info)->bwdj_addr_tpentry == mmi2jit_tp_addr;
}

// A line for the standard output (the compile history's notes and the break points): flushed at
// once, so that it stays in order with the program's own output, which the virtual machine
// writes past the C library's buffer.
static void __attribute__((format(printf, 1, 2))) stdout_line(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vprintf(fmt, ap);
    va_end(ap);
    fflush(stdout);
}

void break_before(MethodBlock *mb)
{
    stdout_line("---> break_before: {%s}{%s%s}\n", class_name(mb), mb->member.name, mb->member.signature);
}

static void break_after(MethodBlock *mb)
{
    stdout_line("---> break_after:  {%s}{%s%s}\n", class_name(mb), mb->member.name, mb->member.signature);
}

// ---------------------------------------------------------------------------------------
// Pre-resolution (the walk itself lives with the front end's reachability analysis)

void (*jit_resolve_method_call_graph)(MethodBlock *, method_unresolved_info *, CRinfoT *, ExecEnv *) =
    jit_preresolve_call_graph;

void resolve_method_call_graph(MethodBlock *mb, method_unresolved_info *info, CRinfoT *crinfo, ExecEnv *ee)
{
    jit_resolve_method_call_graph(mb, info, crinfo, ee);
}

// ---------------------------------------------------------------------------------------
// The compile request

JIT_Result_type _jit_fast_compile(MethodBlock *mb, ExecEnv *ee, void *mmi2jit_tp_addr, int rejit_flag)
{
    CRinfoT cr;
    memset(&cr, 0, sizeof cr);
    cr._cmp_policy = CMPPOLICY_general_code;
    cr._cmp_attr = 0;
    cr._opt_level = OPTLEVEL_not_set;
    cr._mb = mb;
    assert(fi_get_mode(ee) != EXECMODE_JITCOMPILE);
    int quickstart = lumora_xeGetState != nullptr ? lumora_xeGetState(ee, XE_QUICKSTART) : 0;
    uint32_t flags = mb->xe.jit_data.CompiledCodeFlags;

    if (ee->exceptionKind != 0) {
        if (mmi2jit_tp_addr == nullptr)
            rewrite_mb_invoker(ee, mb);
        return JIT_FAIL_RETURN;
    }
    if (mmi2jit_tp_addr != nullptr && (flags & CCF_NEVER_COMPILE)) {
        mb->xe.before_compile = XE_NEVER_COMPILE;
        return JIT_FAIL_RETURN;
    }
    if (flags & CCF_DO_NOT_COMPILE) {
        rewrite_mb_invoker(ee, mb);
        return JIT_FAIL_RETURN;
    }
    if (mb->member.access & ACC_MACHINE_COMPILED) {
        if (mmi2jit_tp_addr == nullptr)
            return JIT_SUCCESS_RETURN;
        return (flags & CCF_TP_ENTRY) && is_existence_of_transfer_point(mb, mmi2jit_tp_addr) ? JIT_SUCCESS_RETURN
                                                                                             : JIT_FAIL_RETURN;
    }
    if (quickstart) {
        cr._opt_level = OPTLEVEL_quick_optimization;
        for (int bit : {1, 2, 3, 4, 7, 12, 17, 30, 33, 34, 36, 39, 40, 45})
            mask_set(&cr, bit);
    } else {
        cr._opt_level = OPTLEVEL_full_optimization;
        mask_set(&cr, 34);
    }
    if (mmi2jit_tp_addr != nullptr)
        cr._cmp_attr |= CMPATTR_mmi2jit_transfer_point;
    cr._cmp_attr |= CMPATTR_first_compilation | CMPATTR_enable_resolution;
    return jit_compiler_entry(mb, ee, &cr, mmi2jit_tp_addr, rejit_flag);
}

static void compute_option_mask(CRinfoT *cr)
{
    if (!optionsSet.compile)
        return;
    for (int i = 0; i < CR_SAVE_OPTIONS; i++) {
        if (queryOption(crSaveOptions[i]))
            mask_set(cr, i);
    }
}

static bool_t tp_success(MethodBlock *mb, void *tp)
{
    if (tp == nullptr)
        return TRUE;
    return (mb->xe.jit_data.CompiledCodeFlags & CCF_TP_ENTRY) && is_existence_of_transfer_point(mb, tp);
}

JIT_Result_type jit_compiler_entry(MethodBlock *mb, ExecEnv *ee, CRinfoT *crinfo, void *mmi2jit_tp_addr,
                                   int rejit_flag)
{
    const char *volatile cname = class_name(mb);
    PData *pd = mb_pdata(mb);
    if (pd != nullptr && pd->_mccinfo != nullptr && pd->_mccinfo->_next != nullptr) {
        assert(pd->_mccinfo->_mcs_info._mb == mb);
        crinfo->_mccinfo = pd->_mccinfo->_next;
        crinfo->_current_mcc_age = pd->_mccinfo->_age;
    }

    // Compile record, pseudo compiled frame of the method and its registry entry.
    JITEE *jee = EE2JITEE(ee);
    jit_ee_tmp_ext_t rec;
    memset(&rec, 0, sizeof rec);
    rec.save = jee->privateInfo;
    rec.compiled_mb = mb;
    jitframe jf;
    jf.lastpc = mb;
    jit_last_frame jlf;
    jlf.prv = jee->last_frame;
    jlf.jitf = (uintptr_t)&jf | 1;
    jlf.diff = 0;
    jlf.ebp_value = jee->last_frame != nullptr ? jee->last_frame->ebp_value : 0;
    int32_t distance = 0;
    if (jee->last_frame != nullptr && (jee->last_frame->jitf & 1)) {
        char *caller = reinterpret_cast<char *>(jee->last_frame->jitf & ~(uintptr_t)1);
        distance = (int32_t)(((char *)__builtin_frame_address(0) - caller) / 4);
    }
    dummy_sp_offset_info spo;
    init_dummy_sp_offset_info(&spo, distance);
    rec.spo_info = &spo;
    rec.p_dummy_frame = &jlf;
    jee->privateInfo = &rec;
    jee->last_frame = &jlf;
    committed_code dummy_cc;
    memset(&dummy_cc, 0, sizeof dummy_cc);
    register_committed_code0(&dummy_cc, mb, mb, mb, nullptr, nullptr, nullptr, 0, nullptr);
    // The pseudo frame's record has its copy; the method's own code gets the table its
    // emission makes (none rather than the pseudo frame's, which dies with this call).
    rec.spo_info = nullptr;
    ExecMode prev_mode = fi_set_mode(ee, EXECMODE_JITCOMPILE);

    JIT_Result_type result = JIT_FAIL_RETURN;
    enter_global_lock(ee);
    activateOptions(cname, mb->member.name, mb->member.signature);
    compute_option_mask(crinfo);
    exit_global_lock(ee);

    bool_t preresolved = TRUE;
    method_unresolved_info unresolved;
    initialize_method_unresolved_info(&unresolved);
    if (!native_or_abstract(mb)) {
        jmp_buf env;
        rec.p_env = &env;
        int v = setjmp(env);
        if (v == 0) {
            resolve_method_call_graph(mb, &unresolved, crinfo, ee);
        } else {
            if (copt("COMPILING"))
                stdout_line("Failed preresolve longjmp=%d, by Thread EE=%p {%s/%s}\n", v, (void *)ee, cname,
                            mb->member.name);
            preresolved = FALSE;
        }
        rec.p_env = nullptr;
    }

    if (preresolved) {
        enter_global_lock(ee);
        activateOptions(cname, mb->member.name, mb->member.signature);
        if (dopt("break_before"))
            break_before(mb);
        compute_option_mask(crinfo);
        crinfo->_mb_CompiledCode = mb->xe.jit_data.CompiledCode;
        bool_t compiled = (mb->member.access & ACC_MACHINE_COMPILED) != 0;
        if (copt("SKIP")) {
            if (!querySubOptionMatch("SKIP", "quiet"))
                stdout_line("Skipped Compiling {%s}{%s}\n", cname, mb->member.name);
            result = JIT_FAIL_RETURN;
        } else if (mmi2jit_tp_addr != nullptr && copt("NMMI2JIT")) {
            mb->xe.before_compile = XE_NEVER_COMPILE;
            result = JIT_FAIL_RETURN;
        } else if ((mb->xe.jit_data.CompiledCodeFlags & CCF_DO_NOT_COMPILE) && !native_or_abstract(mb)) {
            result = JIT_FAIL_RETURN;
        } else if (compiled && (native_or_abstract(mb) || has_existed_the_target_version(mb, crinfo))) {
            // An existing version answers only while the method has code: a request that makes
            // none never reports success.
            result = tp_success(mb, mmi2jit_tp_addr) ? JIT_SUCCESS_RETURN : JIT_FAIL_RETURN;
        } else {
            count_lumora++;
            ee_lumora = ee;
            result = jit_compile_a_method_locked(mb, &unresolved, crinfo, ee, rejit_flag, mmi2jit_tp_addr);
            if (--count_lumora == 0)
                ee_lumora = nullptr;
        }
        if (result != JIT_SUCCESS_RETURN && !(mb->member.access & ACC_MACHINE_COMPILED)) {
            if (mmi2jit_tp_addr != nullptr) {
                mb->xe.before_compile = XE_NEVER_COMPILE;
                mb->xe.jit_data.CompiledCodeFlags |= CCF_NEVER_COMPILE;
            } else {
                rewrite_mb_invoker(ee, mb);
            }
        }
        if (dopt("break_after"))
            break_after(mb);
        jit_wmem_clean_after_compilation(ee);
        remove_new_work_bufs();
        exit_global_lock(ee);
    } else {
        // The pools and frames of the failed pre-resolution; the method stays as it was.
        jit_wmem_clean_after_compilation(ee);
    }

    fi_set_mode(ee, result == JIT_SUCCESS_RETURN && !(mb->member.access & ACC_NATIVE) ? EXECMODE_COMPILEDCODE
                                                                                       : prev_mode);
    jee->privateInfo = rec.save;
    jee->last_frame = reinterpret_cast<jit_last_frame *>((uintptr_t)jlf.prv & ~(uintptr_t)3);
    committed_code *dummy = &dummy_cc;
    deregister_committed_code(&dummy, 1);
    return result;
}

// ---------------------------------------------------------------------------------------
// The compile loop

static void history_line_compiling(MethodBlock *mb, void *tp)
{
    if (hist_fp == nullptr || !copt("COMPILING"))
        return;
    bool_t with_sig = querySubOptionMatch("COMPILING", "SIGNATURE");
    fprintf(hist_fp, "Compiling\t{%s}{%s%s} %c\n", class_name(mb), mb->member.name,
            with_sig ? mb->member.signature : "", tp != nullptr ? 'X' : ' ');
    fflush(hist_fp);
}

static void history_line_result(MethodBlock *mb, bool_t ok, void *start, void *end)
{
    if (hist_fp == nullptr || !copt("COMPILING"))
        return;
    if (ok) {
        if (querySubOptionMatch("COMPILING", "verbose"))
            fprintf(hist_fp, "0x%08lx:0x%08lx  ", (unsigned long)(uintptr_t)start, (unsigned long)(uintptr_t)end);
        else
            fprintf(hist_fp, "0x%08lx  ", (unsigned long)(uintptr_t)start);
    } else {
        fprintf(hist_fp, "0x%08lx F", 0ul);
    }
    fprintf(hist_fp, "\t{%s}{%s}\n", class_name(mb), mb->member.name);
    fflush(hist_fp);
}

// A failed attempt whose stage gave no reason: the stage (and the exit value of a stage that
// left through the exit point) names it.
static void note_unnamed_failure(MethodBlock *mb, int exit_value)
{
    if (jit_history_reason_given())
        return;
    char what[160];
    const char *stage = jit_history_stage != nullptr ? jit_history_stage : "compile set-up";
    if (exit_value != 0)
        snprintf(what, sizeof what, "%s left the attempt (exit %d)", stage, exit_value);
    else
        snprintf(what, sizeof what, "%s failed", stage);
    jit_history_gave_up(mb, what);
}

static jvmpi_info_t *profiler_flags(void)
{
    return lumora_jvmpi_info != nullptr ? lumora_jvmpi_info() : nullptr;
}

static void clear_reginfo(MethodBlock *mb)
{
    PData *pd = mb_pdata(mb);
    if (pd != nullptr)
        pd->_reginfo = 0;
}

// Installs the result of a successful attempt; answers failure when the version cannot be
// recorded (the new code is then withdrawn and freed, the method keeps what it had).
static JIT_Result_type install(MethodBlock *mb, MinfoT *mip, CRinfoT *cr, ExecEnv *ee, void *tp)
{
    jit_ee_tmp_ext_t *rec = jit_tmp_ext(ee);
    uint32_t &flags = mb->xe.jit_data.CompiledCodeFlags;
    // The exception table the code was compiled with (its inlined methods' entries included):
    // the run-time catch lookup finds the compiled catch tables through its first entry.
    void *cf = mip->n_exception_handler_entry > 0 ? mip->exception_handler_table : nullptr;
    rec->cf_jit = cf;
    register_committed_code(mip->cc, mip, rec->code_start, rec->code_end, rec->cp2imf_info, rec->exc_cp2imf_info,
                            cf);
    bool_t tp_set_here = FALSE;
    if (tp != nullptr && !(flags & CCF_TP_ENTRY)) {
        flags |= CCF_TP_ENTRY;
        tp_set_here = TRUE;
    }
    jvmpi_info_t *pi = profiler_flags();
    if (pi != nullptr && (pi->flags & (1u << 7)) && lumora_jvmpi_load_compiled_method != nullptr) {
        compiled_method_t cm;
        memset(&cm, 0, sizeof cm);
        cm.ee = ee;
        cm.code_addr = rec->code_start;
        cm.code_size = (uint32_t)((char *)rec->code_end - (char *)rec->code_start);
        lumora_jvmpi_load_compiled_method(&cm);
    }
    if (mip->tlsync_entry != nullptr) {
        PDataHeader *h = _addPdata_ll(mb, PDID_TLENTRY, sizeof(void *));
        if (h != nullptr)
            *reinterpret_cast<void **>(h + 1) = mip->tlsync_entry;
    }
    if (!native_or_abstract(mb)) {
        if (cr->_normal_entry == nullptr)
            cr->_normal_entry = rec->mb_compcode;
        cr->_top_addr = rec->mb_compcode;
        if (register_a_version_info_to_manager(mip, cr) != JIT_SUCCESS_RETURN) {
            if (tp_set_here)
                flags &= ~CCF_TP_ENTRY;
            committed_code *cc = mip->cc;
            set_cc_delayed_free(cc);   // never entered: no invoker to put back
            deregister_and_free_methods(&cc, 1);
            mip->cc = nullptr;
            mip->m_block_list = nullptr;
            return JIT_FAIL_RETURN;
        }
        if (mb->member.access & ACC_MACHINE_COMPILED) {
            void *old = mb->xe.jit_data.CompiledCode;
            mb->xe.jit_data.CompiledCode = rec->mb_compcode;
            PatchCodeToRecompiledCode(old, cr->_top_addr);
        }
        if (cr->_opt_level == OPTLEVEL_full_optimization)
            flags |= CCF_FULL_OPT;
        if (tp != nullptr) {
            flags |= CCF_TRANSFER_ENTRY;
            // The point's run-time record, found by the transfer through the method's NCctrl.
            NCctrl *ctl = static_cast<NCctrl *>(mb->xe.jit_data.CompiledCodeInfo);
            if (ctl != nullptr && rec->rmmi_info != nullptr)
                ctl->rmmi_info = rec->rmmi_info;
        }
    }
    mb->xe.jit_data.CompiledCode = rec->mb_compcode;
    flags |= CCF_HAS_CODE;
    mb->invoker = rec->mb_invoker;
    __atomic_or_fetch(&mb->member.access, (uint16_t)ACC_MACHINE_COMPILED, __ATOMIC_RELEASE);
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type jit_compile_a_method_locked(MethodBlock *mb, void *method_unresolved_info, CRinfoT *crinfo,
                                            ExecEnv *ee, int rejit_flag, void *mmi2jit_tp_addr)
{
    MinfoT minfo_rec;
    memset(&minfo_rec, 0, sizeof minfo_rec);
    MinfoT *mip = &minfo_rec;
    mip->mb = mb;
    mip->unresolved_info = method_unresolved_info;
    mip->_crinfo = crinfo;
    jit_Edo_compile = jit_prof_throwcatch && (mb->xe.jit_data.CompiledCodeFlags & CCF_EDO) ? TRUE : FALSE;

    history_line_compiling(mb, mmi2jit_tp_addr);
    probeForStackOverflow = copt("STACKPROBE") && !copt("NSTACKPROBE") ? TRUE : FALSE;
    jvmpi_info_t *pi = profiler_flags();
    if (pi != nullptr && (pi->varden_flags & (1u << 13)) && lumora_jvmpi_generic_event != nullptr)
        lumora_jvmpi_generic_event(2013, mb);
    TPentryT tp_entry;
    memset(&tp_entry, 0, sizeof tp_entry);
    if (mmi2jit_tp_addr != nullptr) {
        tp_entry.bwd_jump_address = mmi2jit_tp_addr;
        mip->transfer_point_info.n_tp_entry = 1;
        mip->transfer_point_info.tp_table = &tp_entry;
        mip->method_attrib |= MATTR_TRANSFER_POINT;
    }

    void *ccp = nullptr;
    jit_code_mem_alloc(&ccp, &mip->m_block_list, sizeof(committed_code));
    if (ccp == nullptr) {
        jit_history_attempt_begins();
        jit_history_gave_up(mb, "no code memory for the method's record");
        history_line_result(mb, FALSE, nullptr, nullptr);
        return JIT_FAIL_RETURN;
    }
    jit_code_mem_partial_free(ccp, static_cast<char *>(ccp) + sizeof(committed_code));
    mip->cc = static_cast<committed_code *>(ccp);
    memset(mip->cc, 0, sizeof(committed_code));

    jit_ee_tmp_ext_t *rec = jit_tmp_ext(ee);
    jmp_buf env;
    rec->p_env = &env;
    // One attempt at level 2: a failure lowers the level to 1 and ends the loop, so a method
    // whose attempt failed stays interpreted (only a retry at the same level, which leaves the
    // level as it was, makes another attempt). Passes that the method's shape defeats therefore
    // decline and leave it unchanged instead of failing.
    intfast_t level = 2;
    volatile JIT_Result_type result = JIT_FAIL_RETURN;
    volatile int exit_value = 0;   // of an attempt that left through the exit point
    MinfoT *volatile mp = mip;
    while (result != JIT_SUCCESS_RETURN && level >= 2) {
        mip->top_free_cattr_single = nullptr;
        rec->rmmi_info = nullptr;   // an attempt's own record, or none
        mp = mip;
        jit_history_attempt_begins();
        exit_value = 0;
        int v = setjmp(env);
        if (v == 0) {
            MinfoT *m = mip;
            if (native_or_abstract(mb)) {
                jit_history_stage = "native glue";
                mip->exception_handler_table = nullptr;
                mip->n_exception_handler_entry = 0;
                result = JITGenNativeCode_glue(mip);
                if (result != JIT_SUCCESS_RETURN)
                    level--;
            } else {
                result = JITGenNativeCode(mb, &m, &level, rejit_flag);
                mp = m;
            }
            if (result == JIT_SUCCESS_RETURN) {
                jit_history_stage = "installation";
                result = install(mb, mip, crinfo, ee, mmi2jit_tp_addr);
                break;
            }
            if (mp == nullptr) {
                level = 1;
            } else {
                clear_reginfo(mb);
                if (mip->method_attrib & MATTR_NO_RETRY)
                    level = 1;
            }
        } else {
            if (copt("COMPILING"))
                stdout_line("Failed longjmp=%d, optlevel=%d, by Thread EE=%p {%s/%s}\n", v, level, (void *)ee,
                            class_name(mb), mb->member.name);
            exit_value = v;
            rec->c_env = nullptr;
            jit_wmem_clean_after_compilation(ee);
            mip->wsid = mip->wsid_local = mip->wsid_localtbl = mip->wsid_dataflow = nullptr;
            if (mp == nullptr) {
                level = 1;
            } else {
                clear_reginfo(mb);
                level--;
            }
            result = JIT_FAIL_RETURN;
        }
    }
    rec->p_env = nullptr;
    if (result != JIT_SUCCESS_RETURN)
        note_unnamed_failure(mb, exit_value);

    if (result == JIT_SUCCESS_RETURN) {
        if (!native_or_abstract(mb))
            jit_fast_compile_free_workspace(mip);
        if (pi != nullptr && (pi->varden_flags & (1u << 14)) && lumora_jvmpi_generic_event != nullptr)
            lumora_jvmpi_generic_event(2014, mb);
    } else if (mip->cc != nullptr) {
        // Nothing of a failed compilation stays: its code record and code blocks go back.
        jit_code_mem_free_method(mip->cc);
        mip->cc = nullptr;
        mip->m_block_list = nullptr;
    }
    if (mp != nullptr) {
        jit_ee_tmp_ext_t *r = jit_tmp_ext(ee);
        history_line_result(mb, result == JIT_SUCCESS_RETURN, r->code_start, r->code_end);
    } else if (copt("COMPILING") && querySubOptionMatch("COMPILING", "verbose")) {
        stdout_line("Memory Failure\n");
    }
    return result;
}
