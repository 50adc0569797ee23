// The procedures a storage provider library exports, resolved by name by the bridge.
//
// Calling convention: the platform's plain C convention (cdecl), every argument on the
// stack, 8- and 16-bit arguments in a 32-bit word each; a StorageReturn result comes back
// through a hidden pointer to the caller's 28 bytes, which the callee pops.
#pragma once

#include "storage/records.h"

namespace storage {

using A = StorageAddress;

#define STOR_RESULT_SR StorageReturn
#define STOR_RESULT_INT int32_t
#define STOR_RESULT_VOID void

// ConstructorOKFn, GetDLLTypeFn, ...: the type of each procedure.
#define STOR_PROC_TYPE(slot, name, ret, params, args, kind, exp) \
    using name##Fn = STOR_RESULT_##ret params;
#define STORAGE_PROC STOR_PROC_TYPE
#define RAID_PROC STOR_PROC_TYPE
#define SUBSYS_PROC STOR_PROC_TYPE
#include "storage/procedures.def"
#undef STOR_PROC_TYPE

}  // namespace storage
