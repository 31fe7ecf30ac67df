#pragma once
// Dynamic libraries, loaded by bare file name. The program's own folder comes
// first in the search, then the system's order (LD_LIBRARY_PATH, the cache,
// the system folders), as a Windows program finds its libraries. Nothing else
// in the program calls dlopen.

#include <string>

namespace platform {

using LibHandle = void*;

// nullptr when the file is missing or is no loadable shared object; then
// error, when given, holds the loader's own words why, with the path of the
// file it refused, or, for a file found nowhere, where it was looked for. A
// file of that name in the program's folder is the one loaded, or refused; a
// name with a folder in it is loaded from there alone.
LibHandle LoadLibraryByName(const char* fileName, std::string* error = nullptr);
// nullptr when the symbol is absent; then error, when given, holds the
// loader's words (the library's path and the symbol).
void* ResolveSymbol(LibHandle library, const char* name, std::string* error = nullptr);
void UnloadLibrary(LibHandle library);

} // namespace platform
