#include "ParserFactoryImpl.h"

#include "AtomSaxHandler.h"
#include "JsonParser.h"

namespace tavra {
namespace parsers {

WXNSmrPtr<Parser> ParserFactoryImpl::newParser(const TavraHttpRequest::RESOURCE_REPRESENTATION& representation) {
    switch (representation) {
        case TavraHttpRequest::ATOM:
            return WXNSmrPtr<Parser>(new AtomSaxHandler());
        case TavraHttpRequest::JSON:
            return WXNSmrPtr<Parser>(new JsonParser());
        default:
            return WXNSmrPtr<Parser>();
    }
}

}  // namespace parsers
}  // namespace tavra
