// The directory a simulated array's fuzz target keeps its cache file in: one
// of the process's own, since the file has one owner at a time and copies of
// a target may run at once. It goes, with what it holds, with the object.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_TEST_FUZZ_SCRATCHDIR_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_TEST_FUZZ_SCRATCHDIR_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace xmlsimfuzz {

class ScratchDir {
public:
    // prefix: the start of the directory's name under /tmp.
    explicit ScratchDir(const std::string& prefix)
    {
        std::string templ = "/tmp/" + prefix + "XXXXXX";
        if (::mkdtemp(&templ[0]) == nullptr)
            std::abort();
        _dir = templ;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return _dir; }

private:
    std::string _dir;
};

}  // namespace xmlsimfuzz

#endif
