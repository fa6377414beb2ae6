// Linked into the plain static program only (see CMakeLists.txt), whose C
// start files register its unwind tables with the unwinder: the first throw
// would then sort every one of them, and the program's end is a throw. These
// stand in for the registration (-Wl,--wrap), so that the unwinder finds each
// frame in the sorted table the linker writes (--eh-frame-hdr), as it does in
// a dynamically linked program.
extern "C" void __wrap___register_frame_info(const void*, void*) {}
extern "C" void* __wrap___deregister_frame_info(const void*) { return nullptr; }
