// Sockets: the Socket table. Not available yet: every socket operation fails.
#include "tiravo_md.h"

NA_INT(sysSocketClose)
NA_INT(sysSocketAvailable)
NA_INT(sysConnect)
NA_INT(sysAccept)
NA_INT(sysSendTo)
NA_INT(sysRecvFrom)
NA_INT(sysListen)
NA_INT(sysRecv)
NA_INT(sysSend)
NA_INT(sysTimeout)
NA_PTR(sysGetHostByName)
NA_INT(sysSocket)

void* const tiravoSocketTable[TIRAVO_SOCKET_ENTRIES] = {
    (void*)sysSocketClose, (void*)sysSocketAvailable, (void*)sysConnect, (void*)sysAccept,
    (void*)sysSendTo,      (void*)sysRecvFrom,        (void*)sysListen,  (void*)sysRecv,
    (void*)sysSend,        (void*)sysTimeout,         (void*)sysGetHostByName, (void*)sysSocket,
};
