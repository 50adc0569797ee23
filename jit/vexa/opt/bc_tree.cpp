// Expression trees of the bytecode-level IR. A value is computed by a run of instructions before
// its use inside the block; when an optimization finds a value useless it asks here to delete
// the instruction that produces it together with every instruction that computes its operands,
// but only when none of them has an effect beyond its value or may throw. The tree is rebuilt
// by a backward walk through the block.
#include <cassert>
#include <cstring>

#include "jit_bcopt.h"

namespace {

// One node per instruction of the tree.
struct TREE {
    int nargs;            // operand subtrees (a long or double one is one subtree of two words)
    TREE **args;          // operand 0 is the value on top of the stack
    BBattrT *BB;
    CattrT *cattr;        // the instruction's slot in the block's table
    int tree_attr;
};

constexpr int TREE_KEEP = 0x1;      // the instruction (or one above it) must stay
constexpr int TREE_DOUBLE = 0x2;    // the value is long or double

// The state of one build.
struct TREE_INFO {
    int top_index;                         // a local whose reads are reported (-1: none)
    uint32_t tinfo_attr;
    variable_reference_chain *ud_chain;    // the use-definition chain of that read
    int depth;                             // of the subtree being built
};

// A tree deeper than this is not built (the instruction stays): the build and the walks over the
// tree recurse once a level, and an expression may be as long as its method.
constexpr int TREE_DEPTH_LIMIT = 256;

constexpr uint32_t TINFO_KEEP = 0x1;        // some node must stay
constexpr uint32_t TINFO_READS_TOP = 0x2;   // the tree reads top_index
constexpr uint32_t TINFO_TOP_SINGLE = 0x4;  // ... through a single-reference chain
constexpr uint32_t TINFO_BROKEN = 0x8;      // the tree cannot be built

constexpr uint32_t CHAIN_SINGLE = 0x02000000u;
constexpr uint32_t MIRRORED_STATE_INITIALIZED = 0x4u;
constexpr uint32_t OTHERS_OP_CLASS_INIT = 3;   // a no-operation that still initialises a class

TREE *alloc_TREE(MinfoT *minfo)
{
    auto *t = static_cast<TREE *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(TREE)));
    if (t != nullptr)
        memset(t, 0, sizeof(TREE));
    return t;
}

TREE **alloc_nargs(MinfoT *minfo, int n)
{
    if (n <= 0)
        return nullptr;
    auto **a = static_cast<TREE **>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(TREE *) * (size_t)n));
    if (a != nullptr)
        memset(a, 0, sizeof(TREE *) * (size_t)n);
    return a;
}

// ---- opcode families ----

bool is_load(uint32_t o)
{
    return o == OPC_ILOAD || o == OPC_ALOAD || o == OPC_FLOAD || o == OPC_DLOAD || o == OPC_LLOAD;
}

bool is_static_load(uint32_t o)
{
    return o >= OPC_IGETSTATIC && o <= OPC_AGETSTATIC;
}

bool is_field_load(uint32_t o)
{
    return o >= OPC_IGETFIELD && o <= OPC_AGETFIELD;
}

bool is_array_load(uint32_t o)
{
    return o == OPC_IALOAD || o == OPC_LALOAD || o == OPC_FALOAD || o == OPC_DALOAD || o == OPC_AALOAD;
}

bool is_conversion(uint32_t o)
{
    return o >= OPC_I2L && o <= OPC_D2F;
}

bool converts_to_wide(uint32_t o)
{
    return o == OPC_I2L || o == OPC_I2D || o == OPC_L2D || o == OPC_F2L || o == OPC_F2D || o == OPC_D2L;
}

bool is_binary_op(uint32_t o)
{
    return o == OPC_IOP2 || o == OPC_LOP2 || o == OPC_FOP2 || o == OPC_DOP2;
}

bool is_nop(CattrT ca)
{
    return Get_OPC(ca) == OPC_OTHER && Get_OTHERS_OP(ca) == OTHERS_OP_NOP;
}

// The operand count of an instruction as the root of a tree; 0 for an operation that cannot be
// one.
int root_operands(uint32_t o)
{
    switch (o) {
    case OPC_ISTORE: case OPC_LSTORE: case OPC_FSTORE: case OPC_DSTORE: case OPC_ASTORE:
    case OPC_POP: case OPC_ARRAYLENGTH: case OPC_CHECKCAST: case OPC_NEWARRAY: case OPC_ANEWARRAY:
    case OPC_IOP1: case OPC_LOP1: case OPC_FOP1: case OPC_DOP1: case OPC_INSTANCEOF: case OPC_ICMP1:
        return 1;
    case OPC_IPUTFIELD: case OPC_APUTFIELD: case OPC_POP2: case OPC_LSHIFT:
    case OPC_IOP2: case OPC_LOP2: case OPC_FOP2: case OPC_DOP2: case OPC_ICMP2:
        return 2;
    default:
        if (is_field_load(o) || is_conversion(o))
            return 1;
        if (is_array_load(o))
            return 2;
        return 0;
    }
}

// The first value word of a constant is not 0 (a divisor that cannot be zero). Small long,
// float and double constants live in the immediate (0, then -1 for one, -2 for two); the others
// are addressed by it.
bool nonzero_constant(CattrT ca)
{
    uint32_t o = Get_OPC(ca);
    uint32_t imm = ca->q.uraquad.reserved3.imm32;
    switch (o) {
    case OPC_ICONST:
        return imm != 0;
    case OPC_LCONST: case OPC_FCONST: case OPC_DCONST:
        if (imm == 0)
            return false;
        if (imm == 0xFFFFFFFFu || imm == 0xFFFFFFFEu)
            return true;
        return *static_cast<const uint32_t *>(ca->q.uraquad.reserved3.ptr) != 0;
    default:
        return false;
    }
}

bool is_this_load(MinfoT *minfo, const TREE *t)
{
    if (t == nullptr)
        return false;
    CattrT ca = *t->cattr;
    return Get_OPC(ca) == OPC_ALOAD && ca->u.h.idx1 == 0 && !(minfo->mb->member.access & ACC_STATIC) &&
           !(minfo->method_attrib & MATTR_RECEIVER_UNTRACKED);
}

ClassClass *class_of_new(BBattrT *bb, CattrT ca)
{
    if (ca->u.h.idx1 == 0)
        return reinterpret_cast<ClassClass *>(ca->e.ext_attr);
    cp_item_type *cp = bb->mb->member.clazz->constantpool;
    if (!CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, ca->u.h.idx1))
        return nullptr;
    return cp[ca->u.h.idx1].clazz;
}

bool has_finalizer(const ClassClass *cb)
{
    return cb->finalizer != nullptr || (cb->attribute_flags & CCF_HAS_FINALIZER);
}

void clear_keep(TREE *t)
{
    if (t != nullptr)
        t->tree_attr &= ~TREE_KEEP;
}

// ---- building ----

int create_tree(MinfoT *minfo, TREE_INFO *tinfo, TREE *parent, int pos, int from);
void release_proven(MinfoT *minfo, TREE *node);

// Builds the operand subtrees of `node` below slot `first` (the node's own slot); answers the
// first slot of the whole subtree. A long or double operand is one subtree of two words:
// `words` counts the stack words the operands take when it is given (invocations), else each
// operand is one subtree. What operand 0 proves is taken back before the next operand is built,
// which inherits the node's mark.
int build_operands(MinfoT *minfo, TREE_INFO *tinfo, TREE *node, int first, int words)
{
    int left = words > 0 ? words : node->nargs;
    for (int k = 0; left > 0 && k < node->nargs && !(tinfo->tinfo_attr & TINFO_BROKEN); k++) {
        first = create_tree(minfo, tinfo, node, k, first - 1);
        if (first < 0)
            return -1;
        if (k == 0)
            release_proven(minfo, node);
        left -= (words > 0 && (node->args[k]->tree_attr & TREE_DOUBLE)) ? 2 : 1;
    }
    return first;
}

// The node of the instruction at slot i for an invocation, an allocation, an operation; answers
// its operand count and sets its attributes. -1: the instruction cannot be in a tree.
int classify_node(MinfoT *minfo, TREE_INFO *tinfo, TREE *node, int *words)
{
    CattrT ca = *node->cattr;
    uint32_t o = Get_OPC(ca);
    *words = 0;
    switch (o) {
    case OPC_IINVOKE: case OPC_LINVOKE: case OPC_FINVOKE: case OPC_DINVOKE: case OPC_AINVOKE:
        node->tree_attr |= TREE_KEEP | ((o == OPC_LINVOKE || o == OPC_DINVOKE) ? TREE_DOUBLE : 0);
        *words = ca->u.h.idx2 & 0xFF;
        return *words;
    case OPC_ARRAYLENGTH: case OPC_CHECKCAST:
        node->tree_attr |= TREE_KEEP;
        return 1;
    case OPC_NEWARRAY: case OPC_ANEWARRAY:
        node->tree_attr |= TREE_KEEP;
        return 1;
    case OPC_LSHIFT:
        node->tree_attr |= TREE_DOUBLE;
        return 2;
    case OPC_LCONST: case OPC_DCONST: case OPC_LGETSTATIC: case OPC_DGETSTATIC:
        node->tree_attr |= TREE_DOUBLE;
        return 0;
    case OPC_ACONST:
        tinfo->tinfo_attr |= TINFO_KEEP;
        return 0;
    case OPC_ICONST: case OPC_FCONST: case OPC_SCONST: case OPC_DUP:
    case OPC_IGETSTATIC: case OPC_FGETSTATIC: case OPC_AGETSTATIC:
        return 0;
    case OPC_IOP1: case OPC_FOP1: case OPC_INSTANCEOF:
        return 1;
    case OPC_LOP1: case OPC_DOP1:
        node->tree_attr |= TREE_DOUBLE;
        return 1;
    case OPC_NEW: {
        ClassClass *cb = class_of_new(node->BB, ca);
        if (Is_UnResolve(ca) || cb == nullptr || has_finalizer(cb)) {
            node->tree_attr |= TREE_KEEP;
            tinfo->tinfo_attr |= TINFO_KEEP;
        }
        return 0;
    }
    default:
        break;
    }
    if (is_load(o)) {
        if (o == OPC_LLOAD || o == OPC_DLOAD)
            node->tree_attr |= TREE_DOUBLE;
        if (tinfo->top_index >= 0 && ca->u.h.idx1 == tinfo->top_index) {
            if (node->tree_attr & TREE_KEEP)
                tinfo->tinfo_attr |= TINFO_BROKEN;
            tinfo->tinfo_attr |= TINFO_READS_TOP;
            tinfo->ud_chain = reinterpret_cast<variable_reference_chain *>(&ca->q.uraquad.d6);
            if (ca->attr & CHAIN_SINGLE)
                tinfo->tinfo_attr |= TINFO_TOP_SINGLE;
        }
        return 0;
    }
    if (is_array_load(o)) {
        node->tree_attr |= TREE_KEEP | ((o == OPC_LALOAD || o == OPC_DALOAD) ? TREE_DOUBLE : 0);
        return 2;
    }
    if (is_field_load(o)) {
        node->tree_attr |= TREE_KEEP | ((o == OPC_LGETFIELD || o == OPC_DGETFIELD) ? TREE_DOUBLE : 0);
        return 1;
    }
    if (is_conversion(o)) {
        if (converts_to_wide(o))
            node->tree_attr |= TREE_DOUBLE;
        return 1;
    }
    if (is_binary_op(o)) {
        if (o == OPC_LOP2 || o == OPC_DOP2)
            node->tree_attr |= TREE_DOUBLE;
        if (ca->u.h.idx1 == OPB_DIV || ca->u.h.idx1 == OPB_REM)
            node->tree_attr |= TREE_KEEP;
        return 2;
    }
    tinfo->tinfo_attr |= TINFO_BROKEN;   // a store, an unknown operation
    (void)minfo;
    return -1;
}

// The marks that the operands take back: a field of `this`, an allocation of a constant size,
// a division by a constant that is not zero cannot throw.
void release_proven(MinfoT *minfo, TREE *node)
{
    CattrT ca = *node->cattr;
    uint32_t o = Get_OPC(ca);
    TREE *op0 = node->nargs > 0 ? node->args[0] : nullptr;
    if (is_field_load(o) && is_this_load(minfo, op0)) {
        clear_keep(node);
        clear_keep(op0);
    } else if ((o == OPC_NEWARRAY || o == OPC_ANEWARRAY) && !Is_UnResolve(ca) && op0 != nullptr &&
               Get_OPC(*op0->cattr) == OPC_ICONST && (int32_t)(*op0->cattr)->q.uraquad.reserved3.imm32 >= 0) {
        clear_keep(node);
        clear_keep(op0);
    } else if (is_binary_op(o) && (ca->u.h.idx1 == OPB_DIV || ca->u.h.idx1 == OPB_REM) && op0 != nullptr &&
               nonzero_constant(*op0->cattr)) {
        clear_keep(node);
        clear_keep(op0);
    }
}

int create_subtree(MinfoT *minfo, TREE_INFO *tinfo, TREE *parent, int pos, int from);

// The subtree of operand `pos` of `parent`, whose last instruction lies at or before slot
// `from`; answers the slot of its first instruction, -1 when it cannot be built (or lies deeper
// than the limit).
int create_tree(MinfoT *minfo, TREE_INFO *tinfo, TREE *parent, int pos, int from)
{
    if (tinfo->depth >= TREE_DEPTH_LIMIT) {
        tinfo->tinfo_attr |= TINFO_BROKEN;
        return -1;
    }
    tinfo->depth++;
    int first = create_subtree(minfo, tinfo, parent, pos, from);
    tinfo->depth--;
    return first;
}

int create_subtree(MinfoT *minfo, TREE_INFO *tinfo, TREE *parent, int pos, int from)
{
    BBattrT *bb = parent->BB;
    int i = from;
    while (i >= 0 && (Get_OPC(bb->ca_table[i]) == OPC_IINC || is_nop(bb->ca_table[i])))
        i--;
    if (i < 0) {
        tinfo->tinfo_attr |= TINFO_BROKEN;
        return -1;
    }
    CattrT ca = bb->ca_table[i];
    if (Get_OPC(ca) == OPC_POPN) {
        // an ignored constructor call right after `new; dup`: the allocation is the value
        if (i >= 2 && Get_OPC(bb->ca_table[i - 1]) == OPC_DUP && Get_OPC(bb->ca_table[i - 2]) == OPC_NEW) {
            fill_nop_in_bb(bb, i - 1, i);
            i -= 2;
        } else {
            tinfo->tinfo_attr |= TINFO_BROKEN;
            return -1;
        }
    }
    TREE *node = alloc_TREE(minfo);
    if (node == nullptr) {
        tinfo->tinfo_attr |= TINFO_BROKEN;
        return -1;
    }
    node->BB = bb;
    node->cattr = &bb->ca_table[i];
    node->tree_attr = parent->tree_attr & TREE_KEEP;
    parent->args[pos] = node;
    int words;
    int n = classify_node(minfo, tinfo, node, &words);
    if (n < 0)
        return -1;
    node->nargs = n;
    int first = i;
    if (n > 0) {
        node->args = alloc_nargs(minfo, n);
        if (node->args == nullptr) {
            tinfo->tinfo_attr |= TINFO_BROKEN;
            return -1;
        }
        first = build_operands(minfo, tinfo, node, i, words);
        if (first < 0)
            return -1;
    }
    return first;
}

bool any_kept(const TREE *t)
{
    if (t == nullptr)
        return false;
    if (t->tree_attr & TREE_KEEP)
        return true;
    for (int k = 0; k < t->nargs; k++)
        if (any_kept(t->args[k]))
            return true;
    return false;
}

// Whether the root itself may throw: an array access, a field access, a cast, an array
// allocation or an integer division that nothing proves safe.
bool root_may_throw(MinfoT *minfo, const TREE *root)
{
    CattrT ca = *root->cattr;
    uint32_t o = Get_OPC(ca);
    const TREE *op0 = root->nargs > 0 ? root->args[0] : nullptr;
    const TREE *op1 = root->nargs > 1 ? root->args[1] : nullptr;
    const bool base_tested = (ca->attr & CATTR_BASE_TESTED) != 0;
    if (is_array_load(o))
        return !(base_tested && (ca->attr & CATTR_ARRAY_INDEX_TESTED));
    if (is_field_load(o))
        return !base_tested && !is_this_load(minfo, op0);
    if (o == OPC_IPUTFIELD || o == OPC_APUTFIELD)
        return !base_tested && !is_this_load(minfo, op1);
    if (o == OPC_ARRAYLENGTH)
        return !base_tested;
    if (o == OPC_CHECKCAST)
        return true;
    if (o == OPC_INSTANCEOF)
        return Is_UnResolve(ca);
    if (o == OPC_NEWARRAY || o == OPC_ANEWARRAY)
        return Is_UnResolve(ca) || op0 == nullptr || Get_OPC(*op0->cattr) != OPC_ICONST ||
               (int32_t)(*op0->cattr)->q.uraquad.reserved3.imm32 < 0;
    if ((o == OPC_IOP2 || o == OPC_LOP2) && (ca->u.h.idx1 == OPB_DIV || ca->u.h.idx1 == OPB_REM))
        return op0 == nullptr || !nonzero_constant(*op0->cattr);
    return false;
}

// ---- deleting ----

void delete_new(MinfoT *minfo, TREE *t)
{
    CattrT ca = *t->cattr;
    ClassClass *cb = class_of_new(t->BB, ca);
    assert(cb != nullptr && !has_finalizer(cb) && "cbFinalizer(iclassdscr) == NULL");
    const MirroredClassData *md = &cb->mirrored_data;
    if (cb->shared_class_id != 0)
        md = &lumora_EE()->cl_thread_local.class_mirrors[cb->shared_class_id]->mirrored_data;
    int32_t i = (int32_t)(t->cattr - t->BB->ca_table);
    fill_nop_in_bb(t->BB, i, i);
    if (md->mirrored_state & MIRRORED_STATE_INITIALIZED)
        return;
    // the class is initialised where the allocation was
    assert(cb->methods_count > 0 && "cbMethodsCount(iclassdscr) > 0");
    (void)minfo;
    ca->attr = OPC_OTHER | (OTHERS_OP_CLASS_INIT << 16);
    ca->u.index = reinterpret_cast<uintptr_t>(cb->methods);
}

void delete_tree(MinfoT *minfo, TREE *t, bool_t change_nop)
{
    if (t == nullptr || (t->tree_attr & TREE_KEEP))
        return;
    CattrT ca = *t->cattr;
    uint32_t o = Get_OPC(ca);
    int32_t bbidx = t->BB->bb_id;
    int32_t i = (int32_t)(t->cattr - t->BB->ca_table);
    if (is_load(o)) {
        Delete_Load(minfo, bbidx, i, change_nop);
    } else if (o == OPC_IINC) {
        Delete_IINC(minfo, bbidx, i, change_nop);
    } else if (change_nop) {
        if (o == OPC_NEW)
            delete_new(minfo, t);
        else
            fill_nop_in_bb(t->BB, i, i);
    }
    for (int k = 0; k < t->nargs; k++)
        delete_tree(minfo, t->args[k], change_nop);
}

bool is_leaf_root(uint32_t o)
{
    return o == OPC_ICONST || o == OPC_LCONST || o == OPC_FCONST || o == OPC_DCONST || o == OPC_ACONST ||
           o == OPC_SCONST || is_static_load(o);
}

} // namespace

bool_t Delete_BytecodeTree(MinfoT *minfo, int32_t bbidx, int32_t codeidx, bool_t change_nop)
{
    BBattrT *bb = minfo->bb_table[bbidx];
    if (Is_unreach_bbattr(bb) || codeidx < 0 || (uint32_t)codeidx >= bb->n_code)
        return FALSE;
    CattrT ca = bb->ca_table[codeidx];
    uint32_t o = Get_OPC(ca);
    if (o == OPC_IINC) {
        if (change_nop)
            Delete_IINC(minfo, bbidx, codeidx, TRUE);
        return TRUE;
    }
    if (is_load(o)) {
        if (change_nop)
            Delete_Load(minfo, bbidx, codeidx, TRUE);
        return TRUE;
    }
    if (is_leaf_root(o)) {
        if (change_nop)
            fill_nop_in_bb(bb, codeidx, codeidx);
        return TRUE;
    }
    int nargs = root_operands(o);
    if (nargs == 0)
        return FALSE;
    TREE *root = alloc_TREE(minfo);
    if (root == nullptr)
        return FALSE;
    root->BB = bb;
    root->cattr = &bb->ca_table[codeidx];
    root->nargs = nargs;
    root->args = alloc_nargs(minfo, nargs);
    if (root->args == nullptr)
        return FALSE;
    TREE_INFO tinfo = {-1, 0, nullptr, 0};
    int first = codeidx;
    for (int k = 0; k < root->nargs && !(tinfo.tinfo_attr & TINFO_BROKEN); k++) {
        first = create_tree(minfo, &tinfo, root, k, first - 1);
        if (first < 0)
            break;
        if (o == OPC_POP2 && k == 0 && (root->args[0]->tree_attr & TREE_DOUBLE))
            root->nargs = 1;
    }
    if (tinfo.tinfo_attr & (TINFO_KEEP | TINFO_BROKEN))
        return FALSE;
    if (any_kept(root) || root_may_throw(minfo, root))
        return FALSE;
    if (change_nop)
        delete_tree(minfo, root, TRUE);
    return TRUE;
}
