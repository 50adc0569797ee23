// The host virtual machine booted for compiler tests, with the machine's services installed as
// start-up would hand them to the compiler: constant-pool resolution and names, access checks,
// the core class pointers and the profile geometry.
#pragma once

#include "jit_bytecode.h"
#include "vm.h"

// The core classes the compiler reaches through its class pointers (tests may swap one).
extern ClassClass *vm_host_object_class, *vm_host_string_class, *vm_host_class_class, *vm_host_throwable_class,
    *vm_host_exception_class, *vm_host_rte_class;

// Resolves one constant-pool entry through the machine (an incompatible field reference is
// tried again as a static one, as the interpreter does).
bool_t vm_host_resolve(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned, bool_t);

// Class, member name and signature of a member reference, resolved or in the packed form.
void vm_host_member_names(cp_item_type *cp, uint16_t idx, char **cbname, char **name, char **sig);

// Boots the machine once with the class library on VEXAVM_BOOTCLASSPATH and `classpath`
// (':'-separated) and installs the services; with `inlining_settings` it also reads the inlining
// settings. False when there is no class library to boot.
bool vm_host_boot(const char *classpath, bool inlining_settings = true);
