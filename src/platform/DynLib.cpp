#include "platform/DynLib.h"

#include <dlfcn.h>

namespace platform {

LibHandle LoadLibraryByName(const char* fileName)
{
    if (fileName == nullptr || *fileName == '\0')
        return nullptr;
    // RTLD_NOW: a library with unresolved symbols is refused here, not at the
    // first call into it.
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

void* ResolveSymbol(LibHandle library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    dlerror();
    return dlsym(library, name);
}

void UnloadLibrary(LibHandle library)
{
    if (library != nullptr)
        dlclose(library);
}

} // namespace platform
