// libFuzzer target over the registration-file parser: bytes as the document
// text, read and converted into class definitions, which are then freed.
// Seeds: fuzz/seeds and the test provider's registration file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/meta/src/QumoPrgFileParser.h"

namespace api = com::vantor::pelk::tirsa::api;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<const api::ClassDef*> classes;
    std::vector<std::string> namespaces;
    try {
        com::vantor::pelk::tirsa::oopp::meta::QumoPrgFileParser parser(text);
        parser.parse(classes, namespaces);
    } catch (const api::Exception&) {
        // Every failure is this one kind; anything else escapes and fails.
    }
    for (const api::ClassDef* def : classes) {
        if (def != &api::Instance::classDef() && def != &api::Association::classDef() &&
            def != &api::Indication::classDef())
            delete def;
    }
    return 0;
}
