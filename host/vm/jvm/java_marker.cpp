// libjava.so: the library the launchers look for beside the virtual machine's directory. The
// class library's natives live inside the virtual machine, so this library only marks the place.
extern "C" const char vexa_java_library_marker[] = "vexa class library natives: inside libjvm";
