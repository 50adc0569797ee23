// Loop detection: a private copy of the block graph as nodes and links with classified edges, the
// loop forest found by collapsing strongly connected components from the innermost header
// outward, and the list helpers that loop-table construction and block straightening share.
// Everything here lives in the compilation's local work pool.
#pragma once

#include "jit_frontend.h"
#include "jit_loop.h"

struct nodeattribute;
struct loopattribute_for_loopdetection;

// One edge, seen from one of its ends; the outgoing link and its mirror incoming link carry the
// same edge number and the same bits.
typedef struct linkattribute {
    struct nodeattribute *node;   // the node at the far end
    uint16_t attr;                // LINK_*
    int32_t id;                   // edge number
    struct linkattribute *next;
} linkattribute, LINKT;

#define LINK_BACK_EDGE 0x1u        // the target does not come after the source in the depth-first list
#define LINK_CROSS_REGION 0x2u     // between two different regions (both numbered 0 or more)
#define LINK_TO_TERMINAL 0x4u      // into the last node of the depth-first list
#define LINK_OUT_OF_TP 0x8u        // out of a transfer-point region into another region
#define LINK_INTO_DEVIRT 0x10u     // into a block with BBEXT_CHA_PATCH from one without
#define LINK_INTO_RARE 0x20u       // into a rarely executed block from one that is not

// One reachable block.
typedef struct nodeattribute {
    BBattrT *bbattr;
    uint16_t attr;                // NODE_*
    LINKT *pred;
    LINKT *succ;
    int32_t id;                   // block index
    int32_t dfsindex;             // position in the depth-first list
    int32_t pathid;               // region number; -1 in a transfer-point region
    int32_t loopid;               // innermost loop holding the node (0: none); a header's own loop
    struct nodeattribute *next;
    struct nodeattribute *parent; // header of the innermost loop holding the node (for a header: the enclosing one)
    struct loopattribute_for_loopdetection *lattr;   // a header's loop
} nodeattribute, NODET;

#define NODE_LOOP_HEADER 0x1u
#define NODE_IRREDUCIBLE 0x2u      // the node or its loop is entered other than at its header
#define NODE_CROSS_ENTRY 0x10u     // the loop is entered over an edge from another region
#define NODE_IN_TRY 0x20u          // the loop holds a block in a try region
#define NODE_TRANSFER_POINT 0x40u  // the block holds a transfer point
#define NODE_IN_LOOP 0x80u
#define NODE_TP_LOOP 0x100u        // the node heads a loop holding a transfer point
#define NODE_INVOCATIONS 0x200u    // the loop holds a block with BBATTR_HAS_INVOCATIONS

typedef struct nodelist {
    NODET *node;
    struct nodelist *next;
} nodelist, NODELIST;

// One loop of the forest (entry 0 of the table is the root).
typedef struct loopattribute_for_loopdetection {
    struct loopattribute_for_loopdetection *next;    // next sibling
    struct loopattribute_for_loopdetection *child;   // first child loop
    uint16_t attr;                                   // LD_*
    NODELIST *exit;
    NODET *header;
    NODET *initialization;
    NODELIST *body;                                  // without the header and the nodes of inner loops
    int32_t nbody;
    int32_t nest, top, bot, bwd, entry, nexit;
    int32_t index;
    int32_t loopid;
    NODELIST *preent;
    void *outside;
    NODELIST *SomeHeaders;                           // the other entries of an irreducible region
} loopattribute_for_loopdetection, LDlattrT;

#define LD_SEVERAL_CHILDREN 0x1u   // more than one child, or a child merged into it
#define LD_OUTERMOST_LOOP 0x2u     // inside no other loop yet
#define LD_ROOT 0x4u
#define LD_REGISTERED 0x8u
#define LD_CROSS_ENTRY 0x10u
#define LD_IN_TRY 0x20u
#define LD_TRANSFER_POINT 0x40u
#define LD_INTO_DEVIRT 0x80u       // left over an edge into a block with BBEXT_CHA_PATCH
#define LD_SEVERAL_HEADERS 0x100u
#define LD_INVOCATIONS 0x200u
#define LD_COMPLEX 0x195u          // cannot stay a nest of its own (shrinking)
#define LD_INVALID_CANDIDATE 0x191u

typedef struct loopdetectinformation {
    LDlattrT *lattr;               // the root; its children are the outermost loops of the main path
    LDlattrT *handler_lattr;       // outermost loops headed in exception-handler code
    LDlattrT *tp_lattr;            // outermost loops headed in a transfer-point region
    int32_t nest;
    int32_t nloop;
    int32_t index;
    LinfoT *outside;
    int32_t maxloopid;             // one more than the highest loop id given
    LinfoT *current;               // the record being registered
} loopdetectinformation, LDinfoT;

// ---------------------------------------------------------------------------------------
// The node graph and the forest

// Builds the node table (when *node_table is null) and the links; with regen_dfs the depth-first
// list is rebuilt first. Answers the number of back edges, -1 when the list could not be rebuilt.
int32_t init_node_and_link(MinfoT *minfo, NODET ***node_table, bool_t regen_dfs);
// The loop forest: the table of loop records (entry 0 the root); fills *ldinfo.
LDlattrT *detect_scc(MinfoT *minfo, NODET **node_table, int32_t n_back_edges, LDinfoT *ldinfo);

// ---------------------------------------------------------------------------------------
// Lists

NODELIST *allocate_nodelist(MinfoT *minfo, NODET *node);
NODELIST *add_node_to_nodelist(MinfoT *minfo, NODELIST *list, NODET *node);
NODELIST *remove_an_element(NODELIST *list);
NODELIST *merge_nodelist(NODELIST *first, NODELIST *second);
NODET *get_ancient(NODET *node);
LINKT *get_income(LINKT *outgoing);
void set_attr_link(LINKT *outgoing, uint16_t bits);
LDlattrT *sort_lattr(LDlattrT *list);

// ---------------------------------------------------------------------------------------
// Controller duplication and pads, one nest and one level at a time

void calc_bb_table_size_for_dup_loop_controller(MinfoT *minfo, int32_t *n_inc_bb, int32_t *n_inc_terminal,
                                                int32_t *n_inc_in_loop);
bool_t do_dup_a_loop_controller(MinfoT *minfo, LinfoT *linfo);
bool_t is_a_dowhile_style_loop(MinfoT *minfo, LattrT *lattr);
bool_t is_a_while_style_loop(MinfoT *minfo, LattrT *lattr);
bool_t transform_a_while_style_loop(MinfoT *minfo, LinfoT *linfo, LattrT *lattr, int *peculiar);
bool_t transform_a_dowhile_style_loop(MinfoT *minfo, LinfoT *linfo, LattrT *lattr);
bool_t detect_loop_controller(LattrT *lattr, int32_t *start, int32_t *end, LinfoT *linfo, MinfoT *minfo);
bool_t duplicate_loop_controllers(MinfoT *minfo, LinfoT *linfo, LattrT *lattr, int *peculiar);
bool_t deploy_entry_pad(MinfoT *minfo, LinfoT *linfo, LattrT *lattr);
bool_t deploy_exit_pad(MinfoT *minfo, LinfoT *linfo, LattrT *lattr, int32_t old_bot_index, int *peculiar);
BBattrT *generate_entry_pad(MinfoT *minfo, LinfoT *linfo, LattrT *lattr, BBattrT *tmpl, BBattrT *succ, int32_t slot,
                            bool_t innermost, bool_t outermost);
BBattrT *generate_exit_pad(MinfoT *minfo, LinfoT *linfo, LattrT *lattr, BBattrT *tmpl, BBattrT *succ, int32_t slot,
                           bool_t innermost, bool_t outermost);
bool_t copy_bbattr_for_dup_loop_controller(MinfoT *minfo, LinfoT *linfo, LattrT *lattr, BBattrT **dst, BBattrT *src,
                                           int32_t slot);
// Points the block's successor idx (old_bb) at new_bb, with the jump target of its branch.
void set_jmp_dest_cattr(BBattrT *bbattr, int32_t idx, BBattrT *old_bb, BBattrT *new_bb);
bool_t add_bbs_into_loop_bb_table(MinfoT *minfo, LinfoT *linfo, int32_t level, int32_t first, int32_t last);
bool_t remove_bbs_from_loop_bb_table(MinfoT *minfo, LinfoT *linfo, int32_t level, int32_t first, int32_t last);
bool_t add_bbs_into_loop_bb_table_if_outer_is_invalid(MinfoT *minfo, LinfoT *linfo, int32_t first, int32_t last);
void reset_entry_exit(BBattrT *bbattr, LattrT *lattr, LinfoT *linfo, NESTINFO kind, NESTINFO new_kind);
