// Small file and command helpers shared by the utilities' tests.
#ifndef WXN_TEST_UTIL_H
#define WXN_TEST_UTIL_H

#include <dirent.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "UtilityException.h"
#include "WXNString.h"

namespace wxntest {

class TempDir {
public:
    TempDir() {
        const char* base = getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/wxntestXXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr)
            _path = buf.data();
    }
    ~TempDir() {
        if (!_path.empty())
            nftw(_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& name) const { return _path + "/" + name; }
    // Writes a file in the directory and returns its path.
    std::string write(const std::string& name, const std::string& content) const
    {
        const std::string file = *this / name;
        std::ofstream(file.c_str(), std::ios::binary) << content;
        return file;
    }

private:
    static int removeEntry(const char* p, const struct stat*, int, struct FTW*) {
        ::chmod(p, 0700);
        ::remove(p);
        return 0;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string _path;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

inline void writeFile(const std::string& path, const std::string& data, mode_t mode = 0644)
{
    {
        std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
        out << data;
    }
    ::chmod(path.c_str(), mode);
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

inline int fileMode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Sorted names in dir, without "." and "..".
inline std::vector<std::string> listDir(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return names;
    while (struct dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string str(const WXNString& s) { return std::string(s.buffer() ? s.buffer() : "", s.length()); }

// The command's standard output; status receives its exit status.
inline std::string run(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        out.append(chunk, n);
    const int rc = pclose(pipe);
    if (status != nullptr)
        *status = rc;
    return out;
}

// Runs f, which must raise UtilityException, and returns "who|message|code".
template <class F>
std::string utilityFailure(F f)
{
    try {
        f();
    } catch (const UtilityException& e) {
        return str(e.getWho()) + "|" + str(e.getMessage()) + "|" + std::to_string(e.getCode());
    } catch (...) {
        return "<other exception>";
    }
    return "<no exception>";
}

}  // namespace wxntest

#endif
