// The globals through which the compiler calls the virtual machine.
#include "lumora_services.h"

void *(*lumora_malloc)(size_t size) = nullptr;
void (*lumora_free)(void *p) = nullptr;
