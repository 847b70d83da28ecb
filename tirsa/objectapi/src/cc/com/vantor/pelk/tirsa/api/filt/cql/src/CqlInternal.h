// Shared by the CQL compiler's sources. Private to the library.
#ifndef COM_VANTOR_PELK_TIRSA_API_FILT_CQL_SRC_CQLINTERNAL_H
#define COM_VANTOR_PELK_TIRSA_API_FILT_CQL_SRC_CQLINTERNAL_H

#include "com/vantor/pelk/tirsa/api/filt/cql/CqlQueryParser.h"

namespace com::vantor::pelk::tirsa::api::filt::cql {

bool equalsIgnoreCase(const String& a, const char* b);

// One level of nesting for as long as it lives; the bad-query error
// "Expression nesting too deep" beyond the limit.
class CqlQueryParser::Nest {
public:
    explicit Nest(const CqlQueryParser& parser, unsigned levels = 1);
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    ~Nest();

private:
    const CqlQueryParser& parser;
    const unsigned levels;
};

}  // namespace com::vantor::pelk::tirsa::api::filt::cql

#endif
