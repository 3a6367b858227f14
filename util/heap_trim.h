#pragma once

// Gives the memory the heap keeps free back to the system. The C library keeps freed blocks for
// reuse, and returns on its own only what lies at the very end of the heap: the short-lived
// blocks of a burst of work (the login's pages, pictures and lists) stay resident, scattered
// below blocks that live on, until this is called. Does nothing where the C library has no such
// call.
namespace xy {

void ReturnFreedHeapMemory();

} // namespace xy
