// The serviceability block: where outside dump tools find the committed-code registry and
// the interpreter's instruction range.
#include <cstring>

#include "committed_code.h"
#include "jit_compile.h"

jit_ras_t jitRas;

void jit_ras_init(VARDEN_JITInterface *vv)
{
    memset(&jitRas, 0, sizeof jitRas);
    memcpy(jitRas.eyecatcher, "JITRAS", 6);
    jitRas.bitpattern1 = (int32_t)0xAA55AA55;
    jitRas.bitpattern2 = (int32_t)0xAA55AA55;
    jitRas.length = (int32_t)sizeof(jit_ras_t);
    jitRas.version = 0x10000;
    jitRas.avl_tree_root = get_avl_tree_root_addr();
    jitRas.invokerFromMmi_callpoint = nullptr;
    jitRas.lumora_mmipIARLow = &lumora_mmipIARLow;
    jitRas.lumora_mmipIARHigh = &lumora_mmipIARHigh;
    jitRas.compilation_GLUE_start = nullptr;
    jitRas.compilation_GLUE_end = nullptr;
    if (vv != nullptr)
        vv->jitRas = &jitRas;
}
