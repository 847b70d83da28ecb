// libFuzzer target of the class-definition loader: each input is the whole
// file, read from a temporary file as the session reads its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "PRGParser.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static xmlsimfuzz::FuzzFile file;
    std::string ns;
    const auto defs =
        com::vantor::pelk::tirsa::xmlreader::PRGParser().processPRGXML(file.write(data, size), &ns);
    // Touch what was built, as the object layer would.
    for (const auto* def : defs) {
        if (def->getName().empty() && def->findSuperClass() == nullptr)
            __builtin_trap();
    }
    return 0;
}
