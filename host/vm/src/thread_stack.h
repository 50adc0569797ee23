// The host stack of a thread that runs Java code, shared by the machine and its runner.
#pragma once

#include <cstddef>

namespace vm {

// The host stack of every thread that runs Java code (the main thread's too, unless the runner is
// asked for a larger one): compiled frames and the interpreter's own calls live there; a recursion
// past its end raises StackOverflowError.
constexpr size_t thread_host_stack = 16u << 20;

} // namespace vm
