#include "fake_vm.h"

#include <cstdlib>

#include "lumora_services.h"

static void *fake_malloc(size_t n) { return malloc(n); }
static void fake_free(void *p) { free(p); }

void fake_vm_install(void)
{
    lumora_malloc = fake_malloc;
    lumora_free = fake_free;
}
