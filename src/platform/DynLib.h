#pragma once
// Dynamic libraries, loaded by bare file name. The program's own folder comes
// first in the search (the executable's RUNPATH), then LD_LIBRARY_PATH and the
// system's order. Nothing else in the program calls dlopen.

namespace platform {

using LibHandle = void*;

// nullptr when the file is missing or is no loadable shared object.
LibHandle LoadLibraryByName(const char* fileName);
// nullptr when the symbol is absent.
void* ResolveSymbol(LibHandle library, const char* name);
void UnloadLibrary(LibHandle library);

} // namespace platform
