// tavra::visitors::ServiceDocumentWorkspace: one workspace of the service
// document: a CIM namespace.
#ifndef TAVRA_VISITORS_SERVICE_DOCUMENT_WORKSPACE_H
#define TAVRA_VISITORS_SERVICE_DOCUMENT_WORKSPACE_H

#include "TavraObject.h"
#include "WXNString.h"

namespace tavra {
namespace visitors {

class ServiceDocumentWorkspace : public TavraObject {
public:
    explicit ServiceDocumentWorkspace(const WXNString& cimNamespace);
    ~ServiceDocumentWorkspace() override;

    // Visits the wrapper itself.
    void accept(TavraVisitor& visitor) override;

    WXNString getNamespace() const { return cimNamespace; }

private:
    WXNString cimNamespace;
};

}  // namespace visitors
}  // namespace tavra

#endif
