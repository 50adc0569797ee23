// Frame supplement records of inlined methods: the compile status the optimizer leaves for them.
#include "jit_frontend.h"

// Nothing is recorded for the inlined frames at this point of the compilation.
void set_compile_status_for_method_inlining(MinfoT *minfo)
{
    (void)minfo;
}
