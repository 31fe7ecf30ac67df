#include "platform/DynLib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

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

// The loader's message for the call that just failed.
std::string loaderError()
{
    const char* message = dlerror();
    return message != nullptr ? std::string(message) : std::string("neznámá chyba zavaděče");
}

LibHandle open(const char* path, std::string* error)
{
    dlerror();
    LibHandle library = dlopen(path, OpenMode);
    if (library == nullptr && error != nullptr)
        *error = loaderError();
    return library;
}

} // namespace

LibHandle LoadLibraryByName(const char* fileName, std::string* error)
{
    if (fileName == nullptr || *fileName == '\0') {
        if (error != nullptr)
            *error = "prázdný název knihovny";
        return nullptr;
    }
    if (std::strchr(fileName, '/') != nullptr)
        return open(fileName, error);
    // The system would put LD_LIBRARY_PATH before the program's RUNPATH, so
    // the program's folder is looked at here first.
    const std::string folder = programFolder();
    if (!folder.empty()) {
        const std::string beside = folder + fileName;
        if (access(beside.c_str(), F_OK) == 0)
            return open(beside.c_str(), error);
    }
    LibHandle library = open(fileName, error);
    // A file found nowhere: the loader names the bare file alone, so say where
    // it was looked for. A file it found and refused it names by its path.
    if (library == nullptr && error != nullptr && error->rfind(std::string(fileName) + ":", 0) == 0)
        *error += " (hledáno v " + (folder.empty() ? std::string() : folder + ", ")
                  + "LD_LIBRARY_PATH a systémových složkách knihoven)";
    return library;
}

void* ResolveSymbol(LibHandle library, const char* name, std::string* error)
{
    if (library == nullptr || name == nullptr) {
        if (error != nullptr)
            *error = "žádná knihovna nebo žádný název";
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr && error != nullptr)
        *error = loaderError();
    return symbol;
}

void UnloadLibrary(LibHandle library)
{
    if (library != nullptr)
        dlclose(library);
}

} // namespace platform
