#include "platform/DynLib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

// RTLD_NOW: a library with unresolved symbols is refused here, not at the
// first call into it.
constexpr int OpenMode = RTLD_NOW | RTLD_LOCAL;

// The folder of the running program, from the system's link to it; empty
// when it cannot be told.
std::string programFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

LibHandle LoadLibraryByName(const char* fileName)
{
    if (fileName == nullptr || *fileName == '\0')
        return nullptr;
    if (std::strchr(fileName, '/') != nullptr)
        return dlopen(fileName, OpenMode);
    // The system would put LD_LIBRARY_PATH before the program's RUNPATH, so
    // the program's folder is looked at here first.
    const std::string folder = programFolder();
    if (!folder.empty()) {
        const std::string beside = folder + fileName;
        if (access(beside.c_str(), F_OK) == 0)
            return dlopen(beside.c_str(), OpenMode);
    }
    return dlopen(fileName, OpenMode);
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
