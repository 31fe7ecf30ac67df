#pragma once
// Dynamic libraries, loaded by bare file name. The program's own folder comes
// first in the search, then the system's order (LD_LIBRARY_PATH, the cache,
// the system folders), as a Windows program finds its libraries. Nothing else
// in the program calls dlopen.

namespace platform {

using LibHandle = void*;

// nullptr when the file is missing or is no loadable shared object. A file of
// that name in the program's folder is the one loaded, or refused; a name
// with a folder in it is loaded from there alone.
LibHandle LoadLibraryByName(const char* fileName);
// nullptr when the symbol is absent.
void* ResolveSymbol(LibHandle library, const char* name);
void UnloadLibrary(LibHandle library);

} // namespace platform
