// tavra::visitors::TavraPropertyDef: a visitable property definition: its
// name, the name of its CIM type and its propTypeName ("generic",
// "reference" or "embedded", as the visitor that builds it decides).
#ifndef TAVRA_VISITORS_TAVRA_PROPERTY_DEF_H
#define TAVRA_VISITORS_TAVRA_PROPERTY_DEF_H

#include "TavraObject.h"
#include "WXNString.h"

namespace tavra {
namespace visitors {

class TavraPropertyDef : public TavraObject {
public:
    TavraPropertyDef(const WXNString& name, const WXNString& type, const WXNString& propTypeName);
    ~TavraPropertyDef() override;

    void accept(TavraVisitor& visitor) override;

private:
    WXNString name;
    WXNString type;
    WXNString propTypeName;
};

}  // namespace visitors
}  // namespace tavra

#endif
