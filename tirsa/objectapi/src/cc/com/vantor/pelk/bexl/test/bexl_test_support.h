// Small helpers of the foundation library's tests: a temporary directory
// removed with its contents, and a file's whole contents.
#ifndef BEXL_TEST_SUPPORT_H
#define BEXL_TEST_SUPPORT_H

#include <stdlib.h>

#include <cstdlib>

#include <fstream>
#include <sstream>
#include <string>

namespace bexltest {

class TempDir {
public:
    // In the temporary directory the run was given (its own folder).
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base != nullptr && *base ? base : "/tmp") + "/bexltestXXXXXX";
        const char* made = ::mkdtemp(&templ[0]);
        _path = made != nullptr ? made : "";
    }
    ~TempDir()
    {
        if (!_path.empty())
            std::system(("rm -rf '" + _path + "'").c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return _path + "/" + name; }
    const std::string& path() const { return _path; }
    // Writes name with text; its path.
    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(_path + "/" + name) << text;
        return _path + "/" + name;
    }

private:
    std::string _path;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

}  // namespace bexltest

#endif
