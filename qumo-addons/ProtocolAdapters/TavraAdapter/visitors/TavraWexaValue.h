// tavra::visitors::TavraWexaValue: a visitable deep copy of one value,
// together with the property it belongs to. The property is borrowed and
// must outlive the wrapper.
#ifndef TAVRA_VISITORS_TAVRA_WEXA_VALUE_H
#define TAVRA_VISITORS_TAVRA_WEXA_VALUE_H

#include "CWexaValue.h"
#include "IWexaProperty.h"
#include "TavraObject.h"

namespace tavra {
namespace visitors {

class TavraWexaValue : public TavraObject, public CWexaValue {
public:
    TavraWexaValue(IWexaProperty& property, IWexaValue& value);
    ~TavraWexaValue() override;

    // Visits the borrowed property with the copied value.
    void accept(TavraVisitor& visitor) override;

private:
    IWexaProperty& property;
};

}  // namespace visitors
}  // namespace tavra

#endif
