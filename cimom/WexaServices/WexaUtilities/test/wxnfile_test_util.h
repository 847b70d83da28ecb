// Small file helpers shared by the file-utility tests.
#ifndef WXNFILE_TEST_UTIL_H
#define WXNFILE_TEST_UTIL_H

#include <dirent.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "UtilityException.h"
#include "WXNString.h"

namespace wxnfiletest {

class TempDir {
public:
    TempDir() {
        const char* base = getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/wxnfileXXXXXX";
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

}  // namespace wxnfiletest

#endif
