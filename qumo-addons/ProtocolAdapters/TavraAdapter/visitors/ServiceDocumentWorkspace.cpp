#include "ServiceDocumentWorkspace.h"

#include "TavraVisitor.h"

namespace tavra {
namespace visitors {

ServiceDocumentWorkspace::ServiceDocumentWorkspace(const WXNString& cimNamespace)
    : cimNamespace(cimNamespace)
{
}

ServiceDocumentWorkspace::~ServiceDocumentWorkspace() {}

void ServiceDocumentWorkspace::accept(TavraVisitor& visitor)
{
    visitor.visit(*this);
}

}  // namespace visitors
}  // namespace tavra
