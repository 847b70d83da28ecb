// libFuzzer entry for the "filter" parameter translator. The first byte
// picks the class name (valid or not); the rest is the filter text. A false
// answer and the request errors of bad escapes and numbers are answers; a
// crash, a hang, another exception, or a query that is not one SELECT over
// the class with whole quoted literals is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../../../cimom/WexaServices/WexaUtilities/fuzz/fuzz_log.h"
#include "FilterParamParser.h"
#include "TavraException.h"

namespace {

const char* const CLASSES[] = {"C", "QUMO_Thing", "C;DROP", "", "9x"};

bool isIdentifier(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Outside the quoted literals the query holds only what the renderer
// writes: identifiers, numbers, operators, parentheses and blanks.
bool wellFormed(const std::string& cql, const std::string& className)
{
    const std::string prefix = "SELECT * FROM " + className + " AS CLS WHERE ";
    if (cql.compare(0, prefix.size(), prefix) != 0 || cql.empty() || cql.back() != ' ')
        return false;
    bool quoted = false;
    for (size_t i = prefix.size(); i < cql.size(); ++i) {
        const char c = cql[i];
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == ' ' || c == '.' || c == '-' || c == '+' || c == '(' ||
                           c == ')' || c == '=' || c == '<' || c == '>';
        if (!plain)
            return false;
    }
    return !quoted;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string className = CLASSES[data[0] % (sizeof(CLASSES) / sizeof(CLASSES[0]))];
    const std::string filter(reinterpret_cast<const char*>(data) + 1, size - 1);
    FilterParamParser parser;
    bool parsed = false;
    try {
        parsed = parser.parse(filter);
    } catch (const tavra::TavraException&) {
        parsed = false;
    }
    std::string cql;
    if (!parsed) {
        try {
            parser.translateToCqlQuery(className, cql);
        } catch (const tavra::TavraException&) {
            return 0;
        }
        abort();  // translation without a successful parse must throw
    }
    if (!parser.translateToCqlQuery(className, cql))
        return 0;
    if (!isIdentifier(className) || !wellFormed(cql, className))
        abort();
    return 0;
}
