// TavraVisitor::newVisitor: the visitor for a response's representation.
#include "AtomServiceDocumentVisitor.h"
#include "AtomVisitor.h"
#include "JsonVisitor.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"

namespace tavra {
namespace visitors {

WXNSmrPtr<TavraVisitor> TavraVisitor::newVisitor(TavraHttpRequest::RESOURCE_REPRESENTATION representation,
                                                 VisitorConfig& config)
{
    switch (representation) {
    case TavraHttpRequest::ATOM:
        if (config.getIsServiceDocument())
            return WXNSmrPtr<TavraVisitor>(new AtomServiceDocumentVisitor(config));
        return WXNSmrPtr<TavraVisitor>(new AtomVisitor(config));
    case TavraHttpRequest::JSON:
        return WXNSmrPtr<TavraVisitor>(new JsonVisitor(config));
    default:
        return WXNSmrPtr<TavraVisitor>();
    }
}

}  // namespace visitors
}  // namespace tavra
