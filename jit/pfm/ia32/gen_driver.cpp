// Code-generation driver: the emission of one method in two passes (a size pass that counts,
// then a write pass into code memory of the size counted) or, with "LUMORA_ONEPASS_CODEGEN",
// in one pass into memory sized by an estimate; the method's frame tables and back-patching.
// The walk over the blocks is gen_dispatch.cpp's, the jumps between them gen_linkage.cpp's.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gen_cs_int.h"
#include "gen_driver_local.h"
#include "gen_float_ops.h"
#include "gen_frame.h"
#include "gen_invoke.h"
#include "gen_mem_ops.h"
#include "gen_monitor.h"
#include "gen_native_code.h"
#include "gen_switch.h"
#include "gen_throw.h"
#include "gen_typecheck.h"
#include "gen_conv_ops.h"
#include "gen_new.h"
#include "inst_sched.h"
#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_execenv.h"
#include "jit_frontend.h"
#include "jit_hist.h"
#include "jit_mem.h"
#include "jit_options.h"
#include "jit_quad.h"
#include "jit_resolve.h"
#include "jit_runtime.h"
#include "jit_stack.h"
#include "jit_wmem.h"
#include "lumora_services.h"

using namespace gen_driver_local;

gen_emitted_code gen_last_emitted;

// The size-pass length of the block being emitted (the encoder counts into it).
void bbattr_add_native_code_size(struct bbattribute *bb, uint32_t n) { bb->native_code_size += n; }

// ---------------------------------------------------------------------------------------
// One pass or two, and the room in the method's code memory

namespace {

// The first emission of the process reads the switch; every later one follows it.
int onepass_codegen_inited = 0;
int onepass_codegen = 0;

// One-pass mode sizes the code memory by an estimate. The memory gets this reserve beyond the
// estimate, and the emission stops as soon as the estimate is passed, so that no quadruple's
// code (far shorter than the reserve) is ever written beyond the allocation.
constexpr uint32_t ONEPASS_RESERVE = 1024;

uint32_t code_used(INSTATTR *ia) { return static_cast<uint32_t>(cs_code_end(ia) - ia->md->code_area_top); }

// The method's code needs more than was allocated for it. In one pass the estimate fell short:
// the method is compiled again with a size pass. In two passes the size pass counted short, a
// fault of an emitter: the compilation fails. Nothing is written beyond the memory, and the
// process goes on; only a test's hook comes back.
void code_buffer_overflow(INSTATTR *ia, uint32_t needed)
{
    if (ia->status & ONE_PASS_CODEGEN) {
        gen_measure_again(ia, needed);
    } else {
        char what[96];
        std::snprintf(what, sizeof what, "code of %u bytes or more where the size pass counted %u", needed,
                      ia->minfo->estimate_code_size);
        gen_give_up(ia, what);
    }
}

void default_measure_again(INSTATTR *ia, uint32_t needed)
{
    // The abandoned memory goes back but for the block's head; the method's list keeps that.
    jit_code_mem_partial_free(ia->md->code_area_top, ia->md->code_area_top);
    jit_emission_measure_again(ia->minfo, ia->minfo->estimate_code_size, needed);
}

}  // namespace

void (*gen_measure_again)(INSTATTR *ia, uint32_t needed) = default_measure_again;

bool gen_onepass_codegen(void)
{
    if (!onepass_codegen_inited) {
        onepass_codegen_inited = 1;
        onepass_codegen = std::getenv("LUMORA_ONEPASS_CODEGEN") != nullptr;
    }
    return onepass_codegen != 0;
}

void gen_driver_local::check_onepass_room(INSTATTR *ia)
{
    if ((ia->status & ONE_PASS_CODEGEN) && ia->pass == 2 && code_used(ia) > ia->minfo->estimate_code_size)
        code_buffer_overflow(ia, code_used(ia));
}

bool gen_onepass_room(INSTATTR *ia, uint32_t bytes)
{
    if (!(ia->status & ONE_PASS_CODEGEN) || ia->pass != 2)
        return true;
    if (code_used(ia) + bytes <= ia->minfo->estimate_code_size + ONEPASS_RESERVE)
        return true;
    code_buffer_overflow(ia, code_used(ia) + bytes);
    return false;
}

void gen_code_room(INSTATTR *ia, CODEPTR at, uint32_t n)
{
    instgenattribute_md *md = ia->md;
    if (ia->pass == 2 && md->code_area_end != nullptr && at >= md->code_area_top &&
        static_cast<size_t>(md->code_area_end - at) < n) {
        code_buffer_overflow(ia, static_cast<uint32_t>(at + n - md->code_area_top));
        std::abort();   // a test's hook came back: the write would pass the memory
    }
}

// ---------------------------------------------------------------------------------------
// Services of the dispatch and the linkage

bool gen_driver_local::close_window(INSTATTR *ia)
{
    if (is_no_scheduling(ia) || !is_CS_scope(ia))
        return false;
    ia->status &= ~IS_CS_SCOPE;
    ia->ccp = cs_bb_finalize(ia);
    return true;
}

void gen_driver_local::open_window(INSTATTR *ia)
{
    if (is_no_scheduling(ia) || is_CS_scope(ia))
        return;
    ia->status |= IS_CS_SCOPE;
    cs_bb_initialize(ia, ia->ccp);
}

int gen_driver_local::frame_size(INSTATTR *ia)
{
    MinfoT *m = ia->minfo;
    int size = getFrameSizeWithoutLocals(ia) + m->local_object_size + 4 * (m->nlocals - ia->mb->args_size);
    if (ia->pass == 2 || (ia->status & ONE_PASS_CODEGEN))
        size -= 4 * (m->nlocals - ia->n_spilled_locals);
    return size;
}

void gen_driver_local::set_sp_offset(INSTATTR *ia, int off)
{
    assert(off <= 4 && "current_sp_offset <= 4");
    if (ia->md->current_sp_offset == off)
        return;
    ia->md->current_sp_offset = static_cast<int16_t>(off);
    if (is_EMIT_GENINST(ia))
        update_sp_offset_table(ia, off);
}

void gen_spset(INSTATTR *, CattrT) {}

void gen_low_stack_space_probe(INSTATTR *ia)
{
    // test byte [esp - 0x800], 0 in its 32-bit displacement form, never reordered.
    bool closed = close_window(ia);
    static const uint8_t probe[] = {0xF6, 0x84, 0x24, 0x00, 0xF8, 0xFF, 0xFF, 0x00};
    for (uint8_t byte : probe)
        _gen_addr1(ia, byte);
    if (closed)
        open_window(ia);
}

// ---------------------------------------------------------------------------------------
// Passes

namespace {

// The exception dispatch of a frame with a registration record: the record's handler is
// this stub, three moves whose immediates the run time reads (frame-supplement table,
// number of try regions, committed-code record) and the jump to the common dispatch.
void gen_exception_dispatch_stub(INSTATTR *ia)
{
    MinfoT *m = ia->minfo;
    uint32_t sf = (m->method_attrib & MATTR_SYNCHRONIZED_FRAMES) ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m->sf_supplement_info)) : 0;
    _gen_move_gr_i4(ia, EAX, static_cast<int32_t>(sf));
    _gen_move_gr_i4(ia, EAX, m->n_try_region);
    _gen_move_gr_i4(ia, EAX, static_cast<int32_t>(reinterpret_cast<uintptr_t>(m->cc)));
    if (ia->pass == 2) {
        CODEPTR here = ia->ccp;
        std::memcpy(ia->md->exc_stub_slot, &here, 4);
        ia->md->exc_stub = here;
    }
    gen_jmp(ia, JMP_UNCOND, reinterpret_cast<CODEPTR>(_lumora_ExceptionHandler));
}

}  // namespace

int JITGenNativeCode_core(INSTATTR *ia, MinfoT *mip, int pass, CODEPTR *codebuf, int *GlueSize4Interpreter)
{
    ia->pass = static_cast<short>(pass);
    ia->BB_tbl_idx = 0;
    ia->native_code_size = 0;
    // Records of an earlier pass went with its pool.
    ia->cp2imf_list = ia->exc_cp2imf_list = nullptr;
    ia->md->jmp_patch_list = nullptr;
    ia->md->bcpos_list = nullptr;
    ia->md->bc_note = nullptr;
    for (int b = 0; b < mip->n_bb; b++) {
        BBattrT *bb = mip->bb_table[b];
        bb->attr &= ~BBATTR_EMITTED;
        bb->sp_offset_initialized = 0;
        bb->native_code_size = 0;
        bb->reg_info = nullptr;   // the entry states are found again in each pass
        ia->BB_link[b] = bblink{};
    }
    init_slow_sync(ia);
    init_cha_patch(ia);
    init_class_cache(mip);
    init_invokevirtualobject(mip);
    init_invoke_back_patch(mip);
    init_use_regs(ia);
    init_gen_datatable(mip);
    init_resolve_backpatch_anchor(mip);
    init_invalid_fop_exception(mip);
    init_allocation_slow_path_anchor(mip);
    gen_fp_decide_precision(ia);
    adjust_method_entry_point(ia, ia->mb, *GlueSize4Interpreter);
    if (pass == 2)
        *codebuf = ia->ccp;
    ia->md->throw_next = static_cast<test_and_throw *>(mip->test_and_throw_anchor);
    if (has_handlers(ia)) {
        // Without registration records the run time finds a frame's handlers by the code
        // ranges of its try regions, recorded in the write pass.
        if (jit_unwind_stack && pass == 2) {
            init_try_region(mip);
            if (mip->compiled_catch_region == nullptr)
                gen_give_up(ia, "handlers without try regions");
        }
    }
    if (has_handlers(ia) && !jit_unwind_stack) {
        // A subroutine may lie in another try region than its call: the return point stores
        // its own region again when the subroutine returns.
        for (int b = 1; b < mip->n_bb - 1; b++) {
            BBattrT *bb = mip->bb_table[b];
            if (bb->n_code == 0 || Get_OPC(bb->ca_table[bb->n_code - 1]) != OPC_JSR || bb->n_fwd_entry < 1)
                continue;
            int r = bb->fwd_entry[0];
            if (r > 0 && r < mip->n_bb - 1)
                mip->bb_table[r]->attr |= BBATTR_SET_TRY_REGION_NO;
        }
    }
    initialize_reg_alloc(ia, nullptr);
    prepare_reg_alloc(ia);
    assert(mip->dfs_list[0] == 0 && "dfs_list[0] == 0");
    assert(mip->dfs_list[mip->n_dfs_list - 1] == mip->n_bb - 1 && "dfs_list[n_dfs-1] == (n_bb-1)");
    gen_method_prolog(ia, GlueSize4Interpreter);
    // Handlers, subroutine return points and transfer points take the body's stack pointer
    // from the frame size; the prolog must have made exactly that frame.
    if (ia->md->current_sp_offset != -frame_size(ia))
        gen_give_up(ia, "frame size");
    int first = mip->dfs_list[1];
    BB_reg_finalize(ia, 0, first, 1);
    BBattrT *fb = mip->bb_table[first];
    fb->sp_offset_initialized = 1;
    fb->initial_sp_offset = ia->md->current_sp_offset;
    if (gen_rule_match(ia, mip->dfs_list + 1, mip->n_dfs_list - 2, 0) != 0)
        return -1;
    for (int i = 0; i < mip->n_jsr_entry; i++) {
        jsrinformation *j = &mip->jsr_entry[i];
        if (gen_rule_match(ia, j->dfs_list, j->n_dfs_list, 0) != 0)
            return -1;
    }
    // Reconciliation stubs raise nothing: they belong to no try region.
    if (has_handlers(ia) && jit_unwind_stack && pass == 2)
        regist_try_region(mip, ia->ccp, -1);
    gen_bb_linkage(ia, 1);
    gen_call_rtlib_to_throw_exception(ia, 0, 0);
    gen_invoke_initial_target(mip, ia);
    gen_call_runtime_resolver(ia);
    gen_invalid_fop_recovery(ia);
    // The allocations' slow paths raise their exceptions through throw sites of their own.
    gen_call_allocation_slow_path(ia);
    // The monitors' slow paths raise nothing themselves (a refused exit goes through a throw
    // site of its own, emitted next).
    if (has_handlers(ia) && jit_unwind_stack && pass == 2)
        regist_try_region(mip, ia->ccp, -1);
    gen_slow_sync_target(ia);
    gen_call_rtlib_in_class_cache_miss(ia);
    gen_call_rtlib_to_throw_exception(ia, 0, 0);
    ia->BB_tbl_idx = 0;
    if (has_handlers(ia) && !jit_unwind_stack)
        gen_exception_dispatch_stub(ia);
    // The last region (of a throw stub) ends before the trailer.
    if (has_handlers(ia) && jit_unwind_stack && pass == 2)
        regist_try_region(mip, ia->ccp, -1);
    gen_datatable(ia);
    gen_cha_patch(ia, pass == 2 ? ia->md->code_area_top : nullptr);
    // Trailer: 0xCCCCCCCC and the method block, 4-aligned.
    _make_code_align(ia, 0, 4);
    _gen_addr(ia, 0xCCCCCCCCu);
    _gen_addr(ia, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ia->mb)));
    return static_cast<int>(ia->native_code_size);
}

namespace {

// What the frame walker reads about the method's code: stack-pointer offsets (with the
// bytecode positions) and the inlined-frame maps, given to the compile record.
void emit_frame_tables(INSTATTR *ia, MinfoT *minfo, uint32_t length)
{
    create_sp_offset_info(ia, minfo, length);
    create_cp2imf_info(ia, minfo, length);
    create_exc_cp2imf_info(ia, minfo, length);
}

// Debug option "codegen": the bytes of each method's code on standard output, after a line
// naming the method, its code address and length, 32 bytes a line in hex.
void dump_method_code(const MinfoT *minfo, const unsigned char *start, const unsigned char *end)
{
    const MethodBlock *mb = minfo->mb;
    std::printf("---- code {%s}{%s%s} %p %u\n", mb->member.clazz->name, mb->member.name, mb->member.signature,
                static_cast<const void *>(start), static_cast<unsigned>(end - start));
    for (const unsigned char *p = start; p < end; p++)
        std::printf((p - start) % 32 == 31 || p + 1 == end ? "%02x\n" : "%02x ", *p);
    std::fflush(stdout);
}

// The emission of one method: its state record and the emission pool with the tables that live
// as long as the emission (block addresses, back-patch records, block links, spill slots, throw
// sites, class-hierarchy patch sites).
struct Emission {
    MinfoT *minfo;
    MEM_CTR_ID_T pool = nullptr;
    INSTATTR ia{};
    instgenattribute_md md{};
    alignas(16) unsigned char area16[16] = {};
    unsigned char scratch[20] = {};   // the size pass "writes" here
    CODEPTR *bb2code = nullptr;
    BpatchT *bp = nullptr;
    invokeinterf_ctrl interf_local[4]{};
    invokeinterf_ctrl *interf_base = nullptr;
    int glue = 0;                     // the interpreter glue in front of the method's entry
    uint32_t code_length = 0;         // what the code memory is sized by
    bool schedule = false;
    CODEPTR mem_top = nullptr;        // the code memory
    CODEPTR codebuf = nullptr;        // the method's body
    CODEPTR end = nullptr;

    explicit Emission(MinfoT *m) : minfo(m) {}
    Emission(const Emission &) = delete;
    Emission &operator=(const Emission &) = delete;
};

// The switch quadruples the emission writes (the last of their blocks), with their successor
// counts: the blocks of the method's order and of its subroutines' orders. A block outside them
// may keep quadruples that no pass looks after any more.
template <typename F> void for_each_switch(const MinfoT *minfo, F f)
{
    auto visit = [&](const auto *order, int n) {
        for (int i = 0; i < n; i++) {
            const BBattrT *bb = minfo->bb_table[order[i]];
            if (bb == nullptr || bb->n_code == 0)
                continue;
            CattrT last = bb->ca_table[bb->n_code - 1];
            if (Get_OPC(last) == OPC_SWITCH)
                f(last, static_cast<int>(bb->n_fwd_entry));
        }
    };
    visit(minfo->dfs_list, minfo->n_dfs_list);
    for (int i = 0; i < minfo->n_jsr_entry; i++)
        visit(minfo->jsr_entry[i].dfs_list, minfo->jsr_entry[i].n_dfs_list);
}

// Branch-patch records, counted from the blocks as they are now: a block's branch, its end
// jump and its linkage code's jump (a long compare-and-branch jumps to its linkage twice),
// and what each switch's dispatch and target entries take.
int64_t patch_records(const MinfoT *minfo)
{
    int64_t n = 4 * int64_t{minfo->n_bb};
    for_each_switch(minfo, [&](CattrT ca, int n_targets) { n += gen_switch_patch_records(ca, n_targets); });
    return n;
}

// The emission pool, its tables and the state record.
JIT_Result_type set_up(Emission &e)
{
    MinfoT *minfo = e.minfo;
    int n_bb = minfo->n_bb;
    int64_t patches = patch_records(minfo);
    if (patches > INT32_MAX / static_cast<int64_t>(sizeof(BpatchT)))
        return JIT_FAIL_RETURN;
    int patch_size = static_cast<int>(patches);
    // Throw sites: a few per quadruple at most (null, bounds and store checks) and the entry's,
    // the quadruples counted in the blocks (the method's running count is kept by hand).
    int n_quads = 0;
    for (int b = 0; b < n_bb; b++)
        if (minfo->bb_table[b] != nullptr)
            n_quads += (int)minfo->bb_table[b]->n_code;
    int n_throw = 4 * std::max(n_quads, (int)minfo->n_code) + 4;
    size_t total = sizeof(CODEPTR) * 2 * n_bb + sizeof(BpatchT) * patch_size + sizeof(bblink) * n_bb +
                   sizeof(local_spill_table) * (minfo->nlocals + 1) + sizeof(test_and_throw) * n_throw + 64;
    e.pool = jit_wmem_init(total, TRUE);
    if (e.pool == nullptr) {
        jit_history_gave_up(minfo->mb, "no work memory for the emission's tables");
        return JIT_FAIL_RETURN;
    }
    e.bb2code = static_cast<CODEPTR *>(jit_wmem_alloc(FALSE, e.pool, sizeof(CODEPTR) * 2 * n_bb));
    e.bp = static_cast<BpatchT *>(jit_wmem_alloc(FALSE, e.pool, sizeof(BpatchT) * patch_size));
    auto *links = static_cast<bblink *>(jit_wmem_alloc(FALSE, e.pool, sizeof(bblink) * n_bb));
    auto *spill = static_cast<local_spill_table *>(
        jit_wmem_alloc(FALSE, e.pool, sizeof(local_spill_table) * (minfo->nlocals + 1)));
    auto *throws = static_cast<test_and_throw *>(jit_wmem_alloc(FALSE, e.pool, sizeof(test_and_throw) * n_throw));
    if (e.bb2code == nullptr || e.bp == nullptr || links == nullptr || spill == nullptr || throws == nullptr)
        return JIT_FAIL_RETURN;
    std::memset(e.bp, 0, sizeof(BpatchT) * patch_size);
    std::memset(e.bb2code, 0, sizeof(CODEPTR) * 2 * n_bb);
    std::memset(spill, 0, sizeof(local_spill_table) * (minfo->nlocals + 1));
    if (register_chapatch_info_to_patched_bb(minfo) != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;

    INSTATTR &ia = e.ia;
    e.md.cha_patch_pool = e.pool;   // the patch-site records live as long as the emission
    ia.md = &e.md;
    e.md.area16 = e.area16;
    ia.mb = minfo->mb;
    ia.minfo = minfo;
    ia.BB_tbl = minfo->bb_table;
    ia.bb2code = e.bb2code;
    ia.bpBase = ia.bpNext = e.bp;
    e.md.bp_end = e.bp + patch_size;
    ia.BB_link = links;
    ia.local_spill_offset = spill;
    e.md.throw_next = throws;
    e.md.throw_end = throws + n_throw;
    minfo->test_and_throw_anchor = throws;
    if (init_invokeinterface_before_1st_pass(&ia, &e.interf_base, e.interf_local) != 0)
        return JIT_FAIL_RETURN;
    return JIT_SUCCESS_RETURN;
}

// The one-pass estimate of a method's code: a share per quadruple, more for the quadruples with
// out-of-line code or code in proportion to something else than their count.
uint64_t onepass_estimate(const MinfoT *minfo)
{
    uint64_t bytes = 45u * static_cast<uint64_t>(minfo->n_code) + 256u;
    for (int b = 0; b < minfo->n_bb; b++) {
        const BBattrT *bb = minfo->bb_table[b];
        if (bb == nullptr || Is_unreach_bbattr(bb))
            continue;   // (a merged block's quadruples are counted in the block that took them)
        for (uint32_t k = 0; k < bb->n_code; k++) {
            int opc = Get_OPC(bb->ca_table[k]);
            // A monitor's out-of-line slow path comes on top of its quadruple's share.
            if (opc == OPC_MONITOR || opc == OPC_SYNCENTER || opc == OPC_SYNCEXIT)
                bytes += 96u;
            // So does an allocation's.
            if (opc == OPC_NEW || opc == OPC_NEWARRAY || opc == OPC_ANEWARRAY)
                bytes += 64u;
            // So does a type check's class-cache miss stub.
            if (opc == OPC_CHECKCAST || opc == OPC_INSTANCEOF)
                bytes += 192u;
        }
    }
    // A switch emits code and a jump table in proportion to its keys, not to its one quadruple;
    // the table area takes its alignment once.
    bool tables = false;
    for_each_switch(minfo, [&](CattrT ca, int n_targets) {
        bytes += gen_switch_code_bound(ca, n_targets);
        tables = true;
    });
    if (tables)
        bytes += 32u;
    // A loop head's thread-switch test and call (any block may be one).
    if (lumora_threadSwitchRequest != nullptr)
        bytes += 16u * static_cast<uint64_t>(minfo->n_bb);
    // Interface calls have their stubs and guess cells beside the estimate.
    bytes += INTERFACE_STUB_RESERVE * static_cast<uint64_t>(minfo->n_invokeinterf);
    return bytes;
}

// The code memory's size: counted by the size pass, or in one-pass mode estimated.
JIT_Result_type size_pass(Emission &e)
{
    MinfoT *minfo = e.minfo;
    INSTATTR &ia = e.ia;
    // A method whose one-pass estimate fell short is measured in its next attempt; one whose
    // estimate passes what a block of code memory holds is measured at once (its code may well
    // fit).
    if (gen_onepass_codegen() && !jit_emission_measured()) {
        uint64_t estimate = onepass_estimate(minfo);
        if (estimate + ONEPASS_RESERVE <= jit_code_mem_largest_request()) {
            ia.status |= ONE_PASS_CODEGEN;
            e.code_length = static_cast<uint32_t>(estimate);
            int a = minfo->mb->args_size < 3 ? minfo->mb->args_size : 3;
            e.glue = 3 * a + 25;
            // Without a size pass nobody knows which callee-saved registers the body uses.
            e.md.used_regs = static_cast<uint8_t>(reg_bit[EBX] | reg_bit[ESI] | reg_bit[EDI] | reg_bit[EBP]);
            minfo->estimate_code_size = e.code_length;
            return JIT_SUCCESS_RETURN;
        }
    }
    ia.status |= IS_NO_SCHEDULING;
    ia.status &= ~IS_CS_SCOPE;
    ia.ccp = e.scratch + 4;
    minfo->estimate_code_size = 0;
    // What the emitters take during the size pass goes with a throwaway pool in place of the
    // method pool; what the write pass needs of the size pass lives in the emission pool and
    // the block records.
    MEM_CTR_ID_T method_pool = minfo->wsid;
    minfo->wsid = jit_wmem_init(0, FALSE);
    if (minfo->wsid == nullptr) {
        minfo->wsid = method_pool;
        jit_history_gave_up(minfo->mb, "no work memory for the size pass");
        return JIT_FAIL_RETURN;
    }
    int rc = JITGenNativeCode_core(&ia, minfo, 1, nullptr, &e.glue);
    jit_wmem_free(minfo->wsid);
    minfo->wsid = method_pool;
    ia.curr_int_reg = ia.curr_fp_reg = nullptr;
    if (rc < 0)
        return JIT_FAIL_RETURN;
    e.code_length = static_cast<uint32_t>(rc) + minfo->estimate_code_size;
    minfo->estimate_code_size = e.code_length;
    JITbackPatch0(&ia, e.bp);
    return JIT_SUCCESS_RETURN;
}

// The write pass into code memory, with the decisions taken between the passes; the jumps of
// the method patched.
JIT_Result_type write_pass(Emission &e)
{
    MinfoT *minfo = e.minfo;
    INSTATTR &ia = e.ia;
    squeeze_local_variable_index(&ia);
    assert(minfo->nlocals >= ia.n_spilled_locals && "n_locals >= N_SPILLED_LOCALS");
    // The write pass is scheduled unless the compile request says otherwise (on processors
    // before the pairing ones, only when asked for). A compilation without a request record
    // keeps the order of emission.
    if (lumora_processor_type >= 3)
        e.schedule = minfo->_crinfo != nullptr && !cr_option(minfo->_crinfo, "NSCHEDULE");
    else
        e.schedule = optionsSet.compile && queryOption("SCHEDULE");
    ia.status &= ~IS_CS_SCOPE;
    if (e.schedule) {
        ia.status &= ~IS_NO_SCHEDULING;
        if (cs_method_initialize(&ia) != 0)
            return JIT_FAIL_RETURN;
    } else {
        ia.status |= IS_NO_SCHEDULING;
    }

    void *mem = nullptr;
    uint32_t allocation = e.code_length + (ia.status & ONE_PASS_CODEGEN ? ONEPASS_RESERVE : 0);
    jit_code_mem_alloc(&mem, &minfo->m_block_list, allocation);
    if (mem == nullptr) {
        jit_code_memory_short(minfo, "machine code", allocation);
        return JIT_FAIL_RETURN;
    }
    e.mem_top = static_cast<CODEPTR>(mem);
    ia.ccp = e.mem_top;
    e.md.code_area_top = e.mem_top;
    e.md.code_area_end = e.mem_top + allocation;   // no write passes it (gen_code_room)
    minfo->codebuf_memtop = e.mem_top;
    e.md.sp_table_list = nullptr;
    ia.bpNext = e.bp;
    init_invokeinterface_before_2nd_pass(&ia, &e.interf_base);
    if (JITGenNativeCode_core(&ia, minfo, 2, &e.codebuf, &e.glue) < 0)
        return JIT_FAIL_RETURN;
    // A callee-saved register the prolog leaves unsaved would reach the caller changed.
    if (!saved_regs_cover_uses(&ia))
        return JIT_FAIL_RETURN;
    e.end = ia.ccp;
    assert(!is_CS_scope(&ia) && "the scheduling window is closed after the method");
    if (e.schedule)
        cs_method_finalize(&ia);
    uint32_t length = static_cast<uint32_t>(e.end - e.mem_top);
    emit_frame_tables(&ia, minfo, length);
    for (BpatchT *p = e.bp; p < ia.bpNext; p++) {
        if (e.bb2code[p->destbb] == nullptr)
            return JIT_FAIL_RETURN;   // a jump into a block that was never emitted: no code rather than a wild jump
    }
    // Every handler must have been emitted: a catcher without code would send the exception
    // to a wild address.
    CatchFrameJIT *cf = minfo->exception_handler_table;
    for (int i = 0; cf != nullptr && i < minfo->n_exception_handler_entry; i++) {
        if (cf[i].handler_pc >= minfo->n_bb || e.bb2code[cf[i].handler_pc] == nullptr)
            return JIT_FAIL_RETURN;
    }
    JITbackPatch(e.bp, ia.bpNext, e.bb2code);
    // Every write was checked against the memory's end (gen_code_room); a one-pass emission may
    // have used the reserve behind its estimate.
    if (length > allocation) {
        code_buffer_overflow(&ia, length);
        return JIT_FAIL_RETURN;
    }
    return JIT_SUCCESS_RETURN;
}

// The code installed: the unused tail given back, the catch frames (which may find no code
// memory: the compilation fails), the code's addresses for the caller and the compile record,
// the transfer points' table.
JIT_Result_type finish(Emission &e)
{
    MinfoT *minfo = e.minfo;
    INSTATTR &ia = e.ia;
    if (optionsSet.debug && queryOption("codegen"))
        dump_method_code(minfo, e.mem_top, e.end);
    jit_code_mem_partial_free(e.mem_top, e.end);
    CatchFrameJIT *cf = minfo->exception_handler_table;
    if (minfo->n_exception_handler_entry > 0 && cf != nullptr) {
        if (JITsetCatchFrame(minfo, reinterpret_cast<void **>(e.bb2code)) != 0)
            return JIT_FAIL_RETURN;
        // The run-time catch lookup finds the tables through the method's first entry of the
        // virtual machine's exception table.
        MethodBlock *mb = minfo->mb;
        if (mb->exception_table != nullptr && mb->exception_table_length > 0)
            mb->exception_table[0].compiled_CatchFrame = cf[0].compiled_CatchFrame;
    }
    gen_last_emitted.code_start = e.mem_top;
    gen_last_emitted.code_end = e.end;
    gen_last_emitted.body = e.codebuf;
    gen_last_emitted.entry = e.codebuf + e.glue + 10;
    // The body's stack pointer relative to the end of the frame's registration record, where
    // the exception dispatch puts ESP before entering a handler.
    gen_last_emitted.init_spo = -frame_size(&ia);
    if (lumora_EE != nullptr && lumora_EE() != nullptr) {
        if (jit_ee_tmp_ext_t *rec = jit_tmp_ext(lumora_EE())) {
            rec->code_start = e.mem_top;
            rec->code_end = e.end;
            rec->mb_compcode = gen_last_emitted.entry;
            rec->mb_invoker = jit_invokeCompiledEntryMethod;
            rec->init_spo = gen_last_emitted.init_spo;
        }
    }
    if (minfo->method_attrib & MATTR_TRANSFER_POINT)
        set_rmmi_info(&ia);
    return JIT_SUCCESS_RETURN;
}

}  // namespace

JIT_Result_type JITGenNativeCode_state(MinfoT *minfo)
{
    Emission e(minfo);
    JIT_Result_type rc = set_up(e);
    if (rc == JIT_SUCCESS_RETURN)
        rc = size_pass(e);
    if (rc == JIT_SUCCESS_RETURN)
        rc = write_pass(e);
    if (rc == JIT_SUCCESS_RETURN)
        rc = finish(e);
    // One way out: the throw sites and the tables go with the emission pool.
    minfo->test_and_throw_anchor = nullptr;
    if (e.pool != nullptr)
        jit_wmem_free(e.pool);
    return rc;
}
