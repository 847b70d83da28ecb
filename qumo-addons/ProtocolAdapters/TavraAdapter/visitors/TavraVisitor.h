// tavra::visitors::TavraVisitor: renders REST results. One visit operation
// per kind of visitable thing (the wrappers' accept picks it); a visitor
// that has nothing to write for a kind leaves that operation empty. The
// visitor builds the whole document in its configuration's buffer and
// completes (and, unless told to append, sends) it from its destructor.
//
// Ownership: newVisitor returns a new visitor owned by the caller; the
// visitor keeps a reference to the configuration, which must outlive it.
// Thread-safety: belongs to the request's worker thread.
#ifndef TAVRA_VISITORS_TAVRA_VISITOR_H
#define TAVRA_VISITORS_TAVRA_VISITOR_H

#include "TavraHttpRequest.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaActualParameter;
class IWexaClass;
class IWexaObject;
class IWexaProperty;
class IWexaValue;

namespace tavra {
namespace visitors {

class ServiceDocumentWorkspace;
class TavraExtrinsicResponse;
class VisitorConfig;

class TavraVisitor {
public:
    // The visitor for the representation: Atom (the service document
    // visitor when the configuration says so), JSON, or null for any other.
    static WXNSmrPtr<TavraVisitor> newVisitor(TavraHttpRequest::RESOURCE_REPRESENTATION representation,
                                              VisitorConfig& config);

    virtual ~TavraVisitor() {}

    // One CIM instance.
    virtual void visit(IWexaObject& object) = 0;
    // One method parameter.
    virtual void visit(IWexaActualParameter const& parameter) = 0;
    // One property.
    virtual void visit(IWexaProperty& property) = 0;
    // One class.
    virtual void visit(IWexaClass& cls) = 0;
    // One property definition: its name, CIM type name and propTypeName
    // ("generic", "reference" or "embedded").
    virtual void visit(WXNString name, WXNString type, WXNString propTypeName) = 0;
    // One value of a property.
    virtual void visit(IWexaProperty& property, IWexaValue& value) = 0;
    // The result of a method call.
    virtual void visit(TavraExtrinsicResponse& response) = 0;
    // One workspace of the service document.
    virtual void visit(ServiceDocumentWorkspace& workspace) = 0;
    // Whether part of the answer went out already: a failure can then no
    // longer be answered with an error document.
    virtual bool hasSentPart() const { return false; }

protected:
    TavraVisitor() {}

private:
    TavraVisitor(const TavraVisitor&) = delete;
    TavraVisitor& operator=(const TavraVisitor&) = delete;
};

}  // namespace visitors
}  // namespace tavra

#endif
