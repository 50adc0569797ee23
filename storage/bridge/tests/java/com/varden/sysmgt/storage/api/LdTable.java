package com.varden.sysmgt.storage.api;

public class LdTable {
    public VirtDrvParms oVirtDrv0 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv1 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv2 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv3 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv4 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv5 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv6 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv7 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv8 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv9 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv10 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv11 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv12 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv13 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv14 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv15 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv16 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv17 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv18 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv19 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv20 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv21 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv22 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv23 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv24 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv25 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv26 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv27 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv28 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv29 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv30 = new VirtDrvParms();
    public VirtDrvParms oVirtDrv31 = new VirtDrvParms();
}
