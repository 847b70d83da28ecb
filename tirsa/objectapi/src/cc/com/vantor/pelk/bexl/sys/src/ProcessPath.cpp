#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "com/vantor/pelk/bexl/io/FileUtil.h"
#include "com/vantor/pelk/bexl/sys/NamespaceNames.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"

namespace com::vantor::pelk::bexl::sys {

namespace {

struct ProcessPath {
    std::string name;
    std::string dir;
    std::string path;
};

void split(ProcessPath& record)
{
    const std::string::size_type slash = record.path.rfind('/');
    if (slash == std::string::npos) {
        record.dir.clear();
        record.name = record.path;
    } else {
        record.dir = slash == 0 ? std::string("/") : record.path.substr(0, slash);
        record.name = record.path.substr(slash + 1);
    }
}

[[noreturn]] void notFound(const std::string& name)
{
    throw system_error(
        2, "Cannot determine directory of process " + (name.empty() ? std::string("<unknown>") : name) +
               ". Do ONE of the following: (1) start process with absolute path. (2) run process "
               "from current dir (assuming no 'chdir' has occurred). (3) add process relative "
               "directory to PATH variable if it can be found relative to current directory. (4) "
               "add process absolute directory to PATH variable. ");
}

bool holds(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return false;
    try {
        return io::pathStat(dir + "/" + name, 0, false) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

std::string programPath()
{
    char link[4100];
    const ssize_t n = ::readlink("/proc/self/exe", link, 4099);
    if (n > 0)
        return std::string(link, static_cast<std::size_t>(n));
    void* self = ::dlopen(nullptr, RTLD_LAZY);
    if (self != nullptr) {
        void* main = ::dlsym(self, "main");
        Dl_info info;
        std::string found;
        if (main != nullptr && ::dladdr(main, &info) != 0 && info.dli_fname != nullptr)
            found = info.dli_fname;
        ::dlclose(self);
        if (!found.empty())
            return found;
    }
    const char* error = ::dlerror();
    if (error == nullptr)
        return std::string();
    const char* colon = std::strstr(error, ": ");
    return colon != nullptr ? std::string(error, static_cast<std::size_t>(colon - error))
                            : std::string();
}

ProcessPath build()
{
    ProcessPath record;
    record.path = programPath();
    if (record.path.empty())
        notFound(std::string());
    split(record);
    if (record.path[0] != '/') {
        std::vector<std::string> candidates;
        candidates.push_back(record.dir);
        char cwd[4096];
        if (::getcwd(cwd, 4095) != nullptr)
            candidates.push_back(cwd);
        if (const char* pwd = ::getenv("PWD"))
            candidates.push_back(pwd);
        if (const char* path = ::getenv("PATH")) {
            std::istringstream entries(path);
            std::string entry;
            while (std::getline(entries, entry, ':'))
                if (!entry.empty())
                    candidates.push_back(entry);
        }
        bool found = false;
        for (const std::string& dir : candidates) {
            if (holds(dir, record.name)) {
                record.dir = dir;
                record.path = dir + "/" + record.name;
                found = true;
                break;
            }
        }
        if (!found)
            notFound(record.name);
    }
    record.path = io::fullPath(record.path);
    split(record);
    return record;
}

}  // namespace

std::string System::getProcessPath(PROCESS_PATH_OPT option)
{
    StackTrack marker("getProcessPath()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // Built once, under the language's own guard rather than the process
    // init lock: the logger asks for the name while it holds its own lock,
    // and code that holds the init lock logs. A failed build is tried again
    // by the next call. Never destroyed: objects destroyed at exit log.
    static const ProcessPath* const processPath = new ProcessPath(build());
    switch (option) {
    case EXECUTABLE_NAME_ONLY:
        return processPath->name;
    case DIRECTORY_PATH_ONLY:
        return processPath->dir;
    default:
        return processPath->path;
    }
}

}  // namespace com::vantor::pelk::bexl::sys
