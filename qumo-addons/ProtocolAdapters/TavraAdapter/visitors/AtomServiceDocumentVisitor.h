// tavra::visitors::AtomServiceDocumentVisitor: writes the Atom Publishing
// Protocol service document: one workspace per CIM namespace handed in,
// each with one collection per class of that namespace, whose href lists
// the class's instances. Construction opens the document, each workspace
// visit appends one workspace, destruction closes the document and sends it
// as the HTTP response (always: it does not append into an enclosing
// document). Every other kind of visit writes nothing.
//
// Ownership: keeps references to its configuration and the configuration's
// buffer, which must outlive it. Thread-safety: the request's worker
// thread only.
#ifndef TAVRA_VISITORS_ATOM_SERVICE_DOCUMENT_VISITOR_H
#define TAVRA_VISITORS_ATOM_SERVICE_DOCUMENT_VISITOR_H

#include <sstream>

#include "AtomStreamWriterImpl.h"
#include "ISecurityToken.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"
#include "WXNSmrPtr.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNSocket;

namespace tavra {
namespace visitors {

class AtomServiceDocumentVisitor : public TavraVisitor {
public:
    explicit AtomServiceDocumentVisitor(VisitorConfig& config);
    ~AtomServiceDocumentVisitor() override;

    void visit(IWexaObject& object) override;
    void visit(IWexaActualParameter const& parameter) override;
    void visit(IWexaProperty& property) override;
    void visit(IWexaClass& cls) override;
    void visit(WXNString name, WXNString type, WXNString propTypeName) override;
    void visit(IWexaProperty& property, IWexaValue& value) override;
    void visit(TavraExtrinsicResponse& response) override;
    void visit(ServiceDocumentWorkspace& workspace) override;

private:
    VisitorConfig& visitorConfig;
    WXNSocket* wxnSocket;
    const CimOverTavraHttpRequest& tavraCimRequest;
    WXNSmrPtr<qumo::security::ISecurityToken> tok;
    IWexaOperationHandlerContext* opContext;
    writer::DocumentStream& ss;
    tavra::writer::AtomStreamWriterImpl out;
};

}  // namespace visitors
}  // namespace tavra

#endif
