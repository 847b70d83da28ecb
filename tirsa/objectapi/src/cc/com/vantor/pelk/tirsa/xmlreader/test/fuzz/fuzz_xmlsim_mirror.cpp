// libFuzzer target of the Name text that mirrors a related-instance list in
// the instance cache file: any text splits without fault, and a list of
// names written and read again gives the names back, for every name that
// an even run of backslashes (or none) ends and precedes each blank in -
// every instance-name text, whose values double their backslashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "SessionMirror.h"

namespace mirror = com::vantor::pelk::tirsa::xmlreader::mirror;

namespace {

bool evenRunsBeforeBlanksAndEnd(const std::string& name)
{
    std::size_t run = 0;
    for (char c : name) {
        if (c == ' ' && run % 2 == 1)
            return false;
        run = c == '\\' ? run + 1 : 0;
    }
    return run % 2 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> read = mirror::items(text);
    if (read.empty())
        std::abort();

    // The same bytes as names, one a line.
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (evenRunsBeforeBlanksAndEnd(name))
            names.push_back(name);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::string written;
    for (const std::string& name : names)
        written += mirror::escapeName(name) + " ";
    if (names.empty())
        return 0;
    std::vector<std::string> expected = names;
    expected.push_back(std::string());
    if (mirror::items(written) != expected)
        std::abort();
    return 0;
}
