// The one temporary file a loader's fuzz target writes each input into, and
// the quiet logger and lasting parser library that every run shares.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_TEST_FUZZ_FUZZFILE_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_TEST_FUZZ_FUZZFILE_H

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xercesc/util/PlatformUtils.hpp>

#include "com/vantor/pelk/bexl/log/Write.h"

namespace xmlsimfuzz {

class FuzzFile {
public:
    FuzzFile()
    {
        char templ[] = "/tmp/fuzz_xmlsimXXXXXX";
        fd = ::mkstemp(templ);
        if (fd < 0)
            std::abort();
        path = templ;
        // The library stays up between runs instead of starting per file.
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        com::vantor::pelk::bexl::log::default_write_instance().setSeverity(
            com::vantor::pelk::bexl::log::Severity_FATAL);
    }
    ~FuzzFile() { ::unlink(path.c_str()); }

    // The file holds exactly the input.
    const std::string& write(const uint8_t* data, size_t size)
    {
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
            std::abort();
        return path;
    }

private:
    int fd;
    std::string path;
};

}  // namespace xmlsimfuzz

#endif
