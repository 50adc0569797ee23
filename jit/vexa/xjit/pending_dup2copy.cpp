// Stand-in of the stack-shuffle lowering until it is in the library: the compilation of the
// method is abandoned at the stack-register allocation step, so the method stays interpreted.
// The lowering's own definition replaces this one (this file goes when it lands).
#include "jit_compile.h"
#include "jit_stack.h"

__attribute__((weak)) JIT_Result_type dup2copy(MinfoT *minfo)
{
    (void)minfo;
    jit_stage_exit(-14);
}
