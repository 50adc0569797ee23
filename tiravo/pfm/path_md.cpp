// Files and native paths: the File table. Not available yet: every file operation fails.
#include "tiravo_md.h"

NA_PTR(sysNativePath)
NA_INT(sysFileType)
NA_INT(sysOpen)
NA_INT(sysClose)
NA_LONG(sysSeek)
NA_INT(sysSetLength)
NA_INT(sysSync)
NA_INT(sysAvailable)
NA_INT(sysRead)
NA_INT(sysWrite)
NA_INT(sysFileSizeFD)

void* const tiravoFileTable[TIRAVO_FILE_ENTRIES] = {
    (void*)sysNativePath, (void*)sysFileType, (void*)sysOpen,      (void*)sysClose,
    (void*)sysSeek,       (void*)sysSetLength, (void*)sysSync,     (void*)sysAvailable,
    (void*)sysRead,       (void*)sysWrite,    (void*)sysFileSizeFD,
};
