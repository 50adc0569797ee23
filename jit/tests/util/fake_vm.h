// A small stand-in for the virtual machine's services, filled into the compiler's
// service globals the way start-up does from the link vector.
#pragma once

void fake_vm_install(void);
