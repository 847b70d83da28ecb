// tavra::visitors::TavraWexaProperty: a visitable copy of a property.
#ifndef TAVRA_VISITORS_TAVRA_WEXA_PROPERTY_H
#define TAVRA_VISITORS_TAVRA_WEXA_PROPERTY_H

#include "CWexaProperty.h"
#include "TavraObject.h"

namespace tavra {
namespace visitors {

class TavraWexaProperty : public TavraObject, public CWexaProperty {
public:
    explicit TavraWexaProperty(IWexaProperty& property);
    ~TavraWexaProperty() override;

    void accept(TavraVisitor& visitor) override;
};

}  // namespace visitors
}  // namespace tavra

#endif
