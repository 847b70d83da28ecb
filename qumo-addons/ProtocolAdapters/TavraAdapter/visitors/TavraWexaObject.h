// tavra::visitors::TavraWexaObject: a visitable instance. It is a copy of the
// given instance with all its properties taken at construction, so the
// visitor sees the instance as it was then. The second form also keeps the
// shared instance (the one a create or modify request carried) and its ETag.
#ifndef TAVRA_VISITORS_TAVRA_WEXA_OBJECT_H
#define TAVRA_VISITORS_TAVRA_WEXA_OBJECT_H

#include <string>

#include "CWexaObject.h"
#include "IWexaObject.h"
#include "TavraObject.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace visitors {

class TavraWexaObject : public TavraObject, public CWexaObject {
public:
    explicit TavraWexaObject(IWexaObject& object);
    // A null object raises WXNSmrPtr's null-pointer error.
    TavraWexaObject(const WXNSmrPtr<IWexaObject>& object, const std::string& etag);
    ~TavraWexaObject() override;

    // Visits the wrapper's own copy.
    void accept(TavraVisitor& visitor) override;
    // Shows the visitor the instance as a wrapper's copy of it reads, in
    // place when the copy would read the same (a model instance whose
    // instance name's keys are its first properties), else through a copy.
    static void visitAsCopy(IWexaObject& object, TavraVisitor& visitor);

    // Null for the first form.
    WXNSmrPtr<IWexaObject> getIWexaObject() const { return wexaObject; }
    std::string getETag() const { return etag; }

private:
    WXNSmrPtr<IWexaObject> wexaObject;
    std::string etag;
};

}  // namespace visitors
}  // namespace tavra

#endif
