// tavra::parsers::ParserFactoryImpl: picks the body parser for a request's
// representation. The parser belongs to the caller and serves one body.
#ifndef TAVRA_PARSERS_PARSERFACTORYIMPL_H
#define TAVRA_PARSERS_PARSERFACTORYIMPL_H

#include "Parser.h"
#include "TavraHttpRequest.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class ParserFactoryImpl {
public:
    // ATOM: the Atom SAX parser; JSON: the JSON parser; anything else: null.
    static WXNSmrPtr<Parser> newParser(const TavraHttpRequest::RESOURCE_REPRESENTATION& representation);

private:
    ParserFactoryImpl() = delete;
};

}  // namespace parsers
}  // namespace tavra

#endif
