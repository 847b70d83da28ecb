// Feeds arbitrary query texts to the parser: it must accept or refuse each
// with its own exception, never crash. The first byte picks the language.
#include <cstddef>
#include <cstdint>

#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_Query.h"
#include "WXNQL_SymbolTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const languages[] = {"CQL", "WQL", "DMTF:CQL"};
    const char* language = languages[data[0] % 3];
    WXNString query(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        WXNQL_SymbolTable symbols(nullptr);
        WXNQL_Lexer lexer(query, false);
        WXNQL_Query::parse(symbols, lexer, false, query, language, "root/fuzz");
    } catch (const WXNQL_Exception&) {
    }
    return 0;
}
