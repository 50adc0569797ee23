// List scheduler: places each instruction into the earliest stage and slot of an
// eight-stage window that its register, address-generation and memory dependences and
// the processor's pairing or decoder model allow; stages are written out in order.
#include "inst_sched.h"
#include "jit_target.h"
#include "jit_compile.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

inline int n_slot() { return lumora_processor_type > 3 ? 3 : 2; }
inline int ring(const cs_struct* cs, int pos) { return (cs->start_index + pos) % CS_MAX_STAGE; }

void empty_record(inst_buf* r) {
    r->op_attrib = 0;
    r->n_post_hazard = 1;
    r->patch_offset = -1;
    r->stack_top_change = -1;
    r->inlined_method_frame = -1;
    r->notify_param = nullptr;
}

void internal_error(const char* what) {
    std::fprintf(stderr, "JIT internal error in the instruction scheduler: %s\n", what);
    std::abort();
}

void init_stage(cs_struct* cs, int e) {
    for (int j = 0; j < n_slot(); j++) {
        inst_buf* r = cs->cs_buf[e][j];
        r->op_attrib = 0;
        r->patch_offset = -1;
        r->stack_top_change = -1;
        r->inlined_method_frame = -1;
        r->notify_param = nullptr;
    }
}

// The code from `cp` on comes from the bytecode instruction of `note` (a new entry only
// where the position changes).
void note_position(INSTATTR* a, const cp2bcpos* note, CODEPTR cp) {
    if (note == nullptr) return;
    const cp2bcpos* top = a->md->bcpos_list;
    if (top != nullptr && top->bcpos == note->bcpos) return;
    register_bytecode_position(a, note->bcpos, cp);
}

void flush_stage(INSTATTR* a, cs_struct* cs, int e) {
    cs->reserve_regs[e] = 0;
    for (int j = 0; j < n_slot(); j++) {
        inst_buf* r = cs->cs_buf[e][j];
        if (r->op_attrib == 0) continue;
        CODEPTR start = cs->native_code;
        note_position(a, static_cast<const cp2bcpos*>(r->notify_param), start);
        gen_code_room(a, start, r->code_len);
        std::memcpy(start, r->code_buf, r->code_len);
        CODEPTR end = start + r->code_len;
        if (r->patch_offset != -1) patch_cmp_jmp_code(a, r->patch_offset, end);
        if (r->stack_top_change != -1) fix_sp_table_after_cs(a, reinterpret_cast<sp_table*>(r->stack_top_change), end);
        if (r->inlined_method_frame != -1) fix_cp2imf_after_cs(a, reinterpret_cast<cp2imf*>(r->inlined_method_frame), start);
        cs->native_code = end;
    }
}

// Opens a new last stage and returns its window position. A full window first writes
// out its oldest stage, so every position moves down by one.
int append_stage(INSTATTR* a, cs_struct* cs) {
    if (cs->n_entry == CS_MAX_STAGE) {
        int e = cs->start_index;
        flush_stage(a, cs, e);
        init_stage(cs, e);
        cs->start_index = (cs->start_index + 1) % CS_MAX_STAGE;
        return CS_MAX_STAGE - 1;
    }
    int e = ring(cs, cs->n_entry);
    init_stage(cs, e);
    return cs->n_entry++;
}

bool is_bank_conflict(const inst_buf* x, const inst_buf* y) {
    if (x->op_attrib == NO_MEM_OP || y->op_attrib == NO_MEM_OP) return false;
    int cx = x->op_attrib & MEM_CLASS_MASK, cy = y->op_attrib & MEM_CLASS_MASK;
    if (cx != cy || (cx != MEM_FRAME && cx != MEM_REGION4 && cx != MEM_FIELD)) return false;
    return x->mem_offset % 32 == y->mem_offset % 32;
}

bool is_mem_dependence(const inst_buf* nw, const inst_buf* old) {
    if (old->op_attrib == 0 || nw->op_attrib == NO_MEM_OP || old->op_attrib == NO_MEM_OP) return false;
    int a = nw->op_attrib, b = old->op_attrib;
    const int ordered_write = MEM_IN_TRY | MEM_FIELD | MEM_ARRAY;
    if ((a & MEM_CAN_TRAP) && (b & MEM_CAN_TRAP)) return true;
    if ((a & MEM_CAN_TRAP) && (b & Mem_Write_OP) && (b & ordered_write)) return true;
    if ((b & MEM_CAN_TRAP) && (a & Mem_Write_OP) && (a & ordered_write)) return true;
    if ((a & Mem_Write_OP) && (b & Mem_Write_OP) && (a & ordered_write) && (b & ordered_write)) return true;
    if (!(a & Mem_Write_OP) && !(b & Mem_Write_OP)) return is_bank_conflict(nw, old);
    int ca = a & MEM_CLASS_MASK, cb = b & MEM_CLASS_MASK;
    if (ca != cb) return false;
    switch (ca) {
    case MEM_FRAME:
    case MEM_REGION4:
    case MEM_FIELD: return nw->mem_offset == old->mem_offset;
    case MEM_ARRAY: return true;
    default: return false;
    }
}

// 0: true or output dependence, 1: anti-dependence, -1: none.
int is_reg_dependence(const inst_buf* nw, const inst_buf* old) {
    if (nw->read_data_reg_attrib & old->write_reg_attrib) return 0;
    if (nw->write_reg_attrib & (old->read_data_reg_attrib | old->read_addr_reg_attrib)) return 1;
    if (nw->write_reg_attrib & old->write_reg_attrib) return 0;
    return -1;
}

// -1 when the stage does not constrain the new instruction; else 0 (same stage, from
// slot *s on) or 1 (next stage).
int is_reg_dep_stage(const cs_struct* cs, int pos, const inst_buf* nw, int* s) {
    int e = ring(cs, pos);
    if ((nw->write_reg_attrib | nw->read_data_reg_attrib) & cs->reserve_regs[e]) {
        *s = 0;
        return 1;
    }
    int n = n_slot();
    for (int j = n - 1; j >= 0; j--) {
        const inst_buf* old = cs->cs_buf[e][j];
        if (!is_Used_OP(old)) continue;
        int c = is_reg_dependence(nw, old);
        if (c == 0) {
            *s = j;
            return 0;
        }
        if (c == 1) {
            if (j == n - 1) {
                *s = 0;
                return 1;
            }
            *s = j;
            return 0;
        }
    }
    return -1;
}

bool is_agi_dep_stage(const cs_struct* cs, int pos, int32_t addr_regs) {
    int e = ring(cs, pos);
    if (addr_regs & cs->reserve_regs[e]) return true;
    for (int j = 0; j < n_slot(); j++) {
        const inst_buf* old = cs->cs_buf[e][j];
        if (is_Used_OP(old) && (old->write_reg_attrib & addr_regs)) return true;
    }
    return false;
}

// Slot of the stage that the pairing or decoder model gives the new instruction, or -1.
int find_no_ALU_dep_pos(cs_struct* cs, int pos, const inst_buf* nw) {
    int e = ring(cs, pos);
    inst_buf** st = cs->cs_buf[e];
    switch (lumora_processor_type) {
    case 5:
        for (int j = 0; j < 3; j++)
            if (!is_Used_OP(st[j])) return j;
        return -1;
    case 4: {
        int32_t dec = nw->required_ALU & ~0xFFFF;
        if (dec == 0) {
            return !is_Used_OP(st[0]) && !is_Used_OP(st[1]) && !is_Used_OP(st[2]) ? 0 : -1;
        }
        if (dec != i386_SIMPLE_DECODE) internal_error("decoder class");
        if (!is_Used_OP(st[1])) return 1;
        if (!is_Used_OP(st[2])) return 2;
        if (!is_Used_OP(st[0])) {
            inst_buf* t = st[0];
            st[0] = st[1];
            st[1] = st[2];
            st[2] = t;
            return 2;
        }
        return -1;
    }
    default: {
        int p = nw->required_ALU & 0xFFFF;
        bool u = is_Used_OP(st[0]), v = is_Used_OP(st[1]);
        if (!u && !v) return p == i386_PIPE_PV ? 1 : 0;
        if (u && !v) {
            int q = st[0]->required_ALU & 0xFFFF;
            if (p == i386_PIPE_NP || q == i386_PIPE_NP) return -1;
            if ((p == i386_PIPE_UV || p == i386_PIPE_PV) && !is_bank_conflict(nw, st[0])) return 1;
            return -1;
        }
        if (!u && v) {
            // Going ahead of the V-pipe instruction is only sound when independent of it.
            if (p != i386_PIPE_UV && p != i386_PIPE_PU) return -1;
            if (is_reg_dependence(nw, st[1]) >= 0 || is_mem_dependence(nw, st[1])) return -1;
            return 0;
        }
        return -1;
    }
    }
}

int slot_in_new_stage(INSTATTR* a, cs_struct* cs, const inst_buf* nw, int* slot) {
    int pos = append_stage(a, cs);
    *slot = find_no_ALU_dep_pos(cs, pos, nw);
    if (*slot < 0) internal_error("no slot in a new stage");
    return pos;
}

int find_insertable_pos(INSTATTR* a, cs_struct* cs, const inst_buf* nw, int* slot) {
    int n = n_slot();
    int L = cs->n_entry - 1;
    if (nw->op_attrib & OP_KEEP_ORDER) {
        int e = ring(cs, L);
        int k = -1;
        for (int j = 0; j < n; j++)
            if (is_Used_OP(cs->cs_buf[e][j])) k = j;
        if (k < n - 1) {
            *slot = k + 1;
            return L;
        }
        return slot_in_new_stage(a, cs, nw, slot);
    }
    int E = 0;
    if (nw->read_addr_reg_attrib != 0) {
        for (int d = L; d >= 0; d--) {
            if (!is_agi_dep_stage(cs, d, nw->read_addr_reg_attrib)) continue;
            E = d + 2;
            if (E > L) {
                for (int i = E - L; i > 0; i--) append_stage(a, cs);
                E = L = cs->n_entry - 1;
            }
            break;
        }
    }
    int s = 0;
    for (int d = L; d >= E; d--) {
        int ss = 0;
        int r = is_reg_dep_stage(cs, d, nw, &ss);
        if (r < 0) continue;
        s = ss;
        E = d + r;
        if (E > L) {
            append_stage(a, cs);
            E = L = cs->n_entry - 1;
        }
        break;
    }
    bool hit = false;
    for (int d = L; d >= E && !hit; d--) {
        int e = ring(cs, d);
        for (int k = n - 1; k >= 0; k--) {
            if (d == E && k < s) break;
            const inst_buf* old = cs->cs_buf[e][k];
            if (!is_Used_OP(old) || !is_mem_dependence(nw, old)) continue;
            if (k + 1 == n) E = d + 1;
            else E = d;
            hit = true;
            break;
        }
    }
    for (int d = E; d <= L; d++) {
        int j = find_no_ALU_dep_pos(cs, d, nw);
        if (j >= 0) {
            *slot = j;
            return d;
        }
    }
    return slot_in_new_stage(a, cs, nw, slot);
}

void copy_inst_buf(INSTATTR* a, cs_struct* cs, int pos, int slot) {
    int e = ring(cs, pos);
    if (is_Used_OP(cs->cs_buf[e][slot])) internal_error("slot already taken");
    inst_buf* nw = cs->input_buf_ptr;
    for (int i = 0; i < nw->n_post_hazard; i++) {
        // Stages that the written registers stay busy in lie behind the window: open
        // them. A full window writes out its oldest stage, shifting the positions.
        if (pos + i > cs->n_entry - 1) {
            bool full = cs->n_entry == CS_MAX_STAGE;
            append_stage(a, cs);
            if (full) pos--;
        }
        cs->reserve_regs[ring(cs, pos + i)] |= nw->write_reg_attrib;
    }
    cs->input_buf_ptr = cs->cs_buf[e][slot];
    cs->cs_buf[e][slot] = nw;
}

}  // namespace

int cs_method_initialize(INSTATTR* inst_attr) {
    auto* cs = static_cast<cs_struct*>(cg_wmem_alloc(inst_attr, sizeof(cs_struct)));
    cs->n_entry = 0;
    cs->start_index = 0;
    inst_attr->cs_ctrl = cs;
    return 0;
}

void cs_method_finalize(INSTATTR* inst_attr) { (void)inst_attr; }

void cs_bb_initialize(INSTATTR* inst_attr, CODEPTR native_code_address) {
    cs_struct* cs = inst_attr->cs_ctrl;
    assert(cs->n_entry == 0 && "cs_ctrl->n_entry == 0");
    int n = n_slot();
    for (int i = 0; i < CS_MAX_STAGE; i++) {
        for (int j = 0; j < n; j++) {
            cs->cs_buf[i][j] = &cs->inst_pool[j + n * i];
            empty_record(cs->cs_buf[i][j]);
        }
        for (int j = n; j < CS_MAX_SLOT; j++) cs->cs_buf[i][j] = nullptr;
        cs->reserve_regs[i] = 0;
    }
    cs->input_buf_ptr = &cs->inst_pool[n * CS_MAX_STAGE];
    empty_record(cs->input_buf_ptr);
    cs->start_index = 0;
    cs->n_entry = 0;
    cs->native_code = native_code_address;
}

CODEPTR cs_bb_finalize(INSTATTR* inst_attr) {
    cs_struct* cs = inst_attr->cs_ctrl;
    for (int k = 0; k < cs->n_entry; k++) {
        int e = ring(cs, k);
        flush_stage(inst_attr, cs, e);
        init_stage(cs, e);
    }
    cs->n_entry = 0;
    cs->start_index = 0;
    // What is emitted directly from here on belongs to the instruction being emitted.
    note_position(inst_attr, inst_attr->md->bc_note, cs->native_code);
    return cs->native_code;
}

CODEPTR cs_code_end(const INSTATTR* inst_attr) {
    if (!is_CS_scope(inst_attr)) return inst_attr->ccp;
    const cs_struct* cs = inst_attr->cs_ctrl;
    CODEPTR end = cs->native_code;
    for (int k = 0; k < cs->n_entry; k++)
        for (int j = 0; j < n_slot(); j++) {
            const inst_buf* r = cs->cs_buf[ring(cs, k)][j];
            if (is_Used_OP(r)) end += r->code_len;
        }
    return end;
}

int insert_inst(INSTATTR* inst_attr) {
    cs_struct* cs = inst_attr->cs_ctrl;
    inst_buf* nw = cs->input_buf_ptr;
    assert(nw->op_attrib != 0);
    if (nw->notify_param == nullptr) nw->notify_param = inst_attr->md->bc_note;
    if (lumora_processor_type > 3) nw->n_post_hazard = 0;
    if (nw->n_post_hazard > 8) nw->n_post_hazard = 7;
    if (lumora_processor_type < 4) nw->required_ALU &= 0xFFFF;
    if (cs->n_entry == 0 && append_stage(inst_attr, cs) != 0) internal_error("first stage");
    int slot = 0;
    int pos = find_insertable_pos(inst_attr, cs, nw, &slot);
    copy_inst_buf(inst_attr, cs, pos, slot);
    return pos;
}
