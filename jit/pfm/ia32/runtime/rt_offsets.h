// Offsets and constants of the virtual machine's records that the run time's assembly reads
// (runtime.cpp checks each against the records).
#pragma once

#define MB_ACCESS 16            // methodblock member.access (16 bits)
#define MB_ARGS_SIZE 54         // methodblock args_size (16 bits)
#define MB_CALL_SHAPE 82        // methodblock xe.call_shape (16 bits)
#define MB_COMPILED_CODE 84     // methodblock xe.jit_data.CompiledCode
#define MB_INVOKER 60           // methodblock invoker
#define MB_CLAZZ 0              // methodblock member.clazz
#define CB_CLASSOBJECT 12       // ClassClass mirrored_data.classobject
#define EE_EXCEPTION_KIND 16    // execenv exceptionKind (8 bits)
#define EE_CURRENT_FRAME 24     // execenv current_frame
#define EE_STACK_LIMIT 32       // execenv stack_limit
#define EE_LOCK_ID 0x158        // execenv lock_id
#define EE_JIT_MODE 412         // execenv jit_execenv: exec_mode
#define EE_JIT_LAST_FRAME 420   // execenv jit_execenv: last_frame
#define FRAME_OPTOP 16          // JavaFrame optop

#define ACC_STATIC_BIT 0x0008
#define ACC_MACHINE_COMPILED_BIT 0x4000
#define SHAPE_KNOWN 0x80
#define SHAPE_WIDE_ARGS 0x40
#define SHAPE_RESULT 0x07
