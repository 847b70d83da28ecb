// libFuzzer entry for the local accounts file reader: every input is read
// as the file's clear text, and the accounts taken are written back, so a
// handler left in a bad state or an unescaped value shows up under
// AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "LegacyUserManagerParser.h"
#include "WXNSAX.h"
#include "WXNXMLError.h"
#include "fuzz_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool logReady = (wxnfuzz::quietServerLog(), true);
    (void)logReady;
    UserAccountTable table;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    WexaSec_ElementHandler elements(&table);
    WexaSec_BodyHandler body(&elements);
    try {
        WXNSAX sax(in);
        sax.setStartElementHandler(elements);
        sax.setEndElementHandler(elements);
        sax.setBodyHandler(body);
        sax.parse();
    } catch (const WXNXMLError&) {
        // A damaged file: what was read before the error is kept.
    }
    const std::string text = LegacyUserManagerParser::write(table);
    (void)text;
    return 0;
}
