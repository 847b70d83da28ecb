// tavra::visitors::TavraWexaClass: a visitable class. It shares the caller's
// class pointer; a null class raises WXNSmrPtr's null-pointer error in
// accept.
#ifndef TAVRA_VISITORS_TAVRA_WEXA_CLASS_H
#define TAVRA_VISITORS_TAVRA_WEXA_CLASS_H

#include "IWexaClass.h"
#include "TavraClass.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace visitors {

class TavraWexaClass : public TavraClass {
public:
    explicit TavraWexaClass(const WXNSmrPtr<IWexaClass>& cls);
    ~TavraWexaClass() override;

    void accept(TavraVisitor& visitor) override;

private:
    WXNSmrPtr<IWexaClass> cls;
};

}  // namespace visitors
}  // namespace tavra

#endif
