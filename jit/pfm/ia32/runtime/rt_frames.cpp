// The frames of a thread as the virtual machine sees them: interpreted frames, and compiled
// frames found on the machine stack through the committed-code registry and each method's
// stack-pointer offsets, with the Java frames of inlined methods inside them and the source
// lines of their call and exception sites.
#include <cassert>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "committed_code.h"
#include "jit_runtime.h"

namespace {

bool is_pseudo(const committed_code *cc)
{
    return cc->start == cc->end;
}

// The committed code of real compiled code at pc (a pseudo range of a compilation is none).
committed_code *code_at(const void *pc)
{
    committed_code *cc = search_committed_code0(const_cast<void *>(pc));
    return cc != nullptr && !is_pseudo(cc) ? cc : nullptr;
}

uint32_t read_unsigned(const uint8_t *p, int width)
{
    switch (width) {
    case 1: return p[0];
    case 2: {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    default: {
        uint32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}

int32_t read_signed(const uint8_t *p, int width)
{
    switch (width) {
    case 1: return (int8_t)p[0];
    case 2: {
        int16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    default: {
        int32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}

// ESP's distance in words from its value at the method's entry, at code offset `off`; false
// when the code has no table or the offset lies before its first entry.
bool sp_words_at(const committed_code *cc, uint32_t off, int32_t *words)
{
    const sp_offset_info *info = static_cast<const sp_offset_info *>(cc->cc_md.spo_info);
    if (info == nullptr || info->sp_offset_table == nullptr)
        return false;
    int cw = info->offset_type.code, sw = info->offset_type.sp;
    const uint8_t *t = static_cast<const uint8_t *>(info->sp_offset_table);
    int32_t lo = 0, hi = info->dummy, best = -1;
    while (lo <= hi) {
        int32_t mid = (lo + hi) / 2;
        if (read_unsigned(t + mid * (cw + sw), cw) <= off) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (best < 0)
        return false;
    *words = read_signed(t + best * (cw + sw) + cw, sw);
    return true;
}

// The innermost inlined frame at code offset `off` (the later of the call-site and the
// exception-site registrations that hold there); null for the compiled method itself.
const SFsuppT *leaf_frame_at(const committed_code *cc, uint32_t off)
{
    const SFsuppT *leaf = nullptr;
    uint32_t at = 0;
    bool found = false;
    for (const void *m : {cc->cp2imf, cc->exc_cp2imf}) {
        const code_position_map *map = static_cast<const code_position_map *>(m);
        int32_t i = jit_code_position_lookup(map, off);
        if (i < 0)
            continue;
        uint32_t o = read_unsigned(static_cast<const uint8_t *>(map->table) + i * map->type, map->type);
        if (!found || o >= at) {
            found = true;
            at = o;
            leaf = reinterpret_cast<const SFsuppT *>((uintptr_t)jit_code_position_value(map, i));
        }
    }
    // Record 0 is the compiled method itself.
    return leaf != nullptr && leaf->parent != nullptr ? leaf : nullptr;
}

// The source line of bytecode position `bcpos` of `mb` (-1 without a line table entry).
int32_t line_of(MethodBlock *mb, uint32_t bcpos)
{
    int32_t line = -1;
    uint32_t best = 0;
    for (int k = 0; k < mb->line_number_table_length; k++) {
        const lineno &l = mb->line_number_table[k];
        if (l.pc <= bcpos && (line < 0 || l.pc >= best)) {
            best = l.pc;
            line = (int32_t)l.line_number;
        }
    }
    return line;
}

uint32_t offset_in(const committed_code *cc, const unsigned char *pc)
{
    return (uint32_t)(pc - 1 - cc->start);
}

jit_last_frame *link_of(const FrameIterator *it)
{
    return static_cast<jit_last_frame *>(it->jlf);
}

jitframe *jitframe_of(const jit_last_frame *l)
{
    return reinterpret_cast<jitframe *>(l->jitf & ~(uintptr_t)1);
}

// The interpreted frame below the compiled link `l` (that of the next boundary link).
JavaFrame *boundary_of(jit_last_frame *l)
{
    while (l != nullptr && (l->jitf & 1))
        l = l->prv;
    return l != nullptr ? reinterpret_cast<JavaFrame *>(l->jitf) : nullptr;
}

// Takes the compiled frame a link stands for.
void enter_link(FrameIterator *it, jit_last_frame *l)
{
    jitframe *jf = jitframe_of(l);
    it->cpc = static_cast<unsigned char *>(jf->lastpc);
    it->csp = nullptr;
    it->ccode = nullptr;
    it->imf = nullptr;
    it->imf_child = nullptr;
    it->native = nullptr;
    if (l->diff == JLF_NATIVE) {
        // The native method's frame; its caller is found from the glue's return address.
        auto *rec = reinterpret_cast<jit_native_frame *>(reinterpret_cast<char *>(l) - offsetof(jit_native_frame, link));
        it->native = rec->mb;
        it->cpc = nullptr;
        it->csp = reinterpret_cast<uint32_t *>(jf);   // ESP at the glue's entry
        return;
    }
    if (l->diff == JLF_MACHINE) {
        committed_code *cc = code_at(it->cpc - 1);
        if (cc != nullptr) {
            it->csp = reinterpret_cast<uint32_t *>(jf) + 1;
            it->ccode = cc;
            it->imf = const_cast<SFsuppT *>(leaf_frame_at(cc, offset_in(cc, it->cpc)));
        }
    }
}

// Settles on the next frame from the current link on: a compiled link whose frames are newer
// than the current interpreted frame, or the interpreted frame itself. Boundary links are
// passed over, and so is the invoker's link of an entry that a walk of machine frames has
// already come through.
void fi_choose(FrameIterator *it)
{
    jit_last_frame *l = link_of(it);
    while (l != nullptr) {
        if (!(l->jitf & 1)) {
            l = l->prv;
            continue;
        }
        bool covered = l->diff == JLF_ENTRY && it->walked;
        it->walked = 0;
        if (covered) {
            l = l->prv;
            continue;
        }
        break;
    }
    it->jlf = l;
    it->compiled = l != nullptr && it->jframe == boundary_of(l) ? 1 : 0;
    if (it->compiled)
        enter_link(it, l);
}

// Steps from the machine frame in hand (or a native method's glue) to its caller; false when
// the caller is not compiled code (then `walked` says whether the walk reached a caller
// outside compiled code).
bool machine_caller(FrameIterator *it)
{
    committed_code *cc = static_cast<committed_code *>(it->ccode);
    int32_t words = 0;
    if (it->native != nullptr) {
        it->native = nullptr;   // csp: ESP at the glue's entry, words 0
    } else if (cc == nullptr || it->csp == nullptr || !sp_words_at(cc, offset_in(cc, it->cpc), &words)) {
        return false;
    }
    uint32_t *entry = it->csp - words;   // ESP at the method's entry: its return address
    unsigned char *ra = reinterpret_cast<unsigned char *>((uintptr_t)*entry);
    committed_code *caller = code_at(ra - 1);
    if (caller == nullptr) {
        it->walked = 1;
        return false;
    }
    it->cpc = ra;
    it->csp = entry + 1;
    it->ccode = caller;
    it->imf_child = nullptr;
    it->imf = const_cast<SFsuppT *>(leaf_frame_at(caller, offset_in(caller, ra)));
    return true;
}

}  // namespace

int32_t jit_code_position_lookup(const code_position_map *map, uint32_t off)
{
    if (map == nullptr || map->n == 0)
        return -1;
    const uint8_t *t = static_cast<const uint8_t *>(map->table);
    int32_t lo = 0, hi = (int32_t)map->n - 1, best = -1;
    while (lo <= hi) {
        int32_t mid = (lo + hi) / 2;
        if (read_unsigned(t + mid * map->type, (int)map->type) <= off) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

// The source line of the Java frame innermost at a compiled pc (a return address, or one past
// the instruction in progress); -1 when its bytecode position was not recorded.
int32_t jit_CompiledCodePCtoLineNo(unsigned char *pc)
{
    if (pc == nullptr)
        return -1;
    committed_code *cc = code_at(pc - 1);
    if (cc == nullptr || cc->cc_md.spo_info == nullptr)
        return -1;
    uint32_t off = offset_in(cc, pc);
    const code_position_map *map = static_cast<const method_sp_offset_info *>(cc->cc_md.spo_info)->bcpos_info;
    int32_t i = jit_code_position_lookup(map, off);
    if (i < 0)
        return -1;
    uint32_t bcpos = jit_code_position_value(map, i);
    if ((int32_t)bcpos < 0)
        return -1;   // code whose bytecode position was not known
    const SFsuppT *leaf = leaf_frame_at(cc, off);
    return line_of(leaf != nullptr ? leaf->mb : cc->mb, bcpos);
}

// ---------------------------------------------------------------------------------------
// Frame iterator
//
// The compiled-frame chain of a thread (JITEE last_frame, newest first) holds, under the
// compiled frames entered from the interpreter, a boundary link holding the interpreted frame
// that was innermost then, and above it the invoker's link of the entered frame. A call out
// of compiled code links the return-address slot of its compiled caller; from there the
// caller's frame and those below it are found by their stack-pointer offsets until a return
// leads out of compiled code (into the invoker). The pseudo frames of compilations are links
// of their own. Interpreted frames newer than a boundary were pushed by calls out of compiled
// code and come first.

void fi_init(ExecEnv *ee, FrameIterator *it)
{
    memset(it, 0, sizeof *it);
    it->ee = ee;
    it->jframe = static_cast<JavaFrame *>(ee->current_frame);
    it->jlf = EE2JITEE(ee)->last_frame;
    fi_choose(it);
}

void fi_clone(FrameIterator *to, const FrameIterator *from)
{
    *to = *from;
}

void fi_prev(FrameIterator *it)
{
    it->id++;
    if (it->compiled) {
        SFsuppT *imf = static_cast<SFsuppT *>(it->imf);
        if (imf != nullptr) {
            // Out of an inlined method into its caller (record 0 is the machine frame's own).
            it->imf = imf->parent != nullptr && imf->parent->parent != nullptr ? imf->parent : nullptr;
            it->imf_child = imf;
            return;
        }
        if (machine_caller(it))
            return;
        it->jlf = link_of(it)->prv;
    } else if (it->jframe != nullptr) {
        it->jframe = it->jframe->prev;
    }
    fi_choose(it);
}

bool_t fi_more(const FrameIterator *it)
{
    return it->compiled || it->jframe != nullptr;
}

MethodBlock *fi_method(const FrameIterator *it)
{
    if (it->compiled) {
        if (it->native != nullptr)
            return it->native;
        if (it->imf != nullptr)
            return static_cast<SFsuppT *>(it->imf)->mb;
        if (it->ccode != nullptr)
            return static_cast<committed_code *>(it->ccode)->mb;
        return sccc(it->cpc);
    }
    return it->jframe != nullptr ? it->jframe->mb : nullptr;
}

// The source line of a compiled frame: that of its pc, or, for the caller of an inlined method,
// that of the call the method was inlined for; -1 when not known.
int32_t fi_lineno(const FrameIterator *it)
{
    if (!it->compiled || it->native != nullptr)
        return -1;
    const SFsuppT *child = static_cast<const SFsuppT *>(it->imf_child);
    if (child == nullptr)
        return jit_CompiledCodePCtoLineNo(it->cpc);
    MethodBlock *mb = fi_method(it);
    int32_t bcpos = sf_call_position(child);
    if (mb == nullptr || bcpos < 0)
        return -1;
    return line_of(mb, (uint32_t)bcpos);
}

// A compiled frame's pc: its return address (one past the instruction in progress for a
// fault); none for the callers of an inlined method, whose call lies elsewhere.
unsigned char *fi_lastpc(const FrameIterator *it)
{
    if (it->compiled) {
        if (it->native != nullptr)
            return nullptr;
        committed_code *cc = static_cast<committed_code *>(it->ccode);
        if (cc != nullptr && it->imf != leaf_frame_at(cc, offset_in(cc, it->cpc)))
            return nullptr;
        return it->cpc;
    }
    return it->jframe != nullptr ? it->jframe->lastpc : nullptr;
}

void *fi_target(const FrameIterator *it)
{
    if (it->compiled && it->native != nullptr)
        return reinterpret_cast<char *>(link_of(it)) - offsetof(jit_native_frame, link);
    if (it->compiled)
        return it->csp != nullptr ? static_cast<void *>(it->csp - 1) : static_cast<void *>(jitframe_of(link_of(it)));
    return it->jframe;
}

uint32_t *fi_args(const FrameIterator *it)
{
    return !it->compiled && it->jframe != nullptr ? it->jframe->vars : nullptr;
}

bool_t fi_current_frame_exists(ExecEnv *ee)
{
    FrameIterator it;
    fi_init(ee, &it);
    return fi_more(&it);
}

MethodBlock *fi_current_frame_method(ExecEnv *ee)
{
    FrameIterator it;
    fi_init(ee, &it);
    return fi_method(&it);
}

unsigned char *fi_current_frame_lastpc(ExecEnv *ee)
{
    FrameIterator it;
    fi_init(ee, &it);
    return fi_lastpc(&it);
}

void *fi_current_frame_address(ExecEnv *ee)
{
    FrameIterator it;
    fi_init(ee, &it);
    return fi_target(&it);
}

ExecMode fi_set_mode(ExecEnv *ee, ExecMode mode)
{
    JITEE *j = EE2JITEE(ee);
    ExecMode old = (ExecMode)j->exec_mode;
    j->exec_mode = (uint32_t)mode;
    return old;
}

ExecMode fi_get_mode(ExecEnv *ee)
{
    return (ExecMode)EE2JITEE(ee)->exec_mode;
}

bool_t fi_is_JIT_frame(const FrameIterator *it)
{
    return it->compiled ? TRUE : FALSE;
}

int32_t fi_GetID(const FrameIterator *it)
{
    return it->id;
}

void fi_set(FrameIterator *it, JavaFrame *frame)
{
    it->jframe = frame;
    it->walked = 0;
    fi_choose(it);
}

// ---------------------------------------------------------------------------------------
// Machine frames of compiled code, for the unwinding

committed_code *jit_compiled_frame_code(const unsigned char *pc)
{
    return pc != nullptr ? code_at(pc - 1) : nullptr;
}

uint32_t *jit_compiled_frame_entry(const committed_code *cc, const unsigned char *pc, uint32_t *csp)
{
    int32_t words;
    if (cc == nullptr || csp == nullptr || !sp_words_at(cc, offset_in(cc, pc), &words) || words > 0)
        return nullptr;
    return csp - words;
}
