// CCIMOMAssociationIndicationFilter: the base of the six association
// filters. It names the two ends of an association: for each a class node
// of the legacy class tree and, optionally, the key string of one instance
// (absent: any instance of the class or of a class below it). An end
// given with an empty key text has no key. The order of the ends does not
// matter for matching or for equality.
//
// Never changed once built; the class nodes are only read.
#ifndef CCIMOM_ASSOCIATION_INDICATION_FILTER_H
#define CCIMOM_ASSOCIATION_INDICATION_FILTER_H

#include <memory>

#include "CCIMOMIndicationFilter.h"
#include "IWexaInstanceName.h"

class CCIMOMClass;

class CCIMOMAssociationIndicationFilter : public CCIMOMIndicationFilter {
public:
    ~CCIMOMAssociationIndicationFilter() override;

    // Only creations (for add, enter filters) or destructions (remove,
    // leave filters) of an association whose references fit both ends.
    bool match(const WXNSmrPtr<IWexaIndication>& indication) override;
    // Same type and the same ends, in either order.
    bool operator==(const WXNSmrPtr<CCIMOMIndicationFilter>& other) override;

    WXNSmrPtr<CCIMOMClass> getClassOne() const { return _classOne; }
    WXNSmrPtr<CCIMOMClass> getClassTwo() const { return _classTwo; }
    // The key text, or the empty text when the end has none.
    WXNString getKeyPropertiesOne() const;
    WXNString getKeyPropertiesTwo() const;

protected:
    CCIMOMAssociationIndicationFilter(WXNSmrPtr<CCIMOMClass> classOne,
                                      const WXNString& keyPropertiesOne,
                                      WXNSmrPtr<CCIMOMClass> classTwo,
                                      const WXNString& keyPropertiesTwo);

private:
    // Whether an end of this filter and an end of another are the same:
    // the same node and the same key (both absent or equal).
    static bool _matchReferencedInstanceName(const WXNSmrPtr<CCIMOMClass>& classA,
                                             const WXNString* keysA,
                                             const WXNSmrPtr<CCIMOMClass>& classB,
                                             const WXNString* keysB);
    // Whether an end accepts a referenced instance of the given class and
    // key string.
    static bool _matchIndicationInstance(const WXNSmrPtr<CCIMOMClass>& endClass,
                                         const WXNString* endKeys, const WXNString& className,
                                         const WXNString& keyString);

    WXNSmrPtr<CCIMOMClass> _classOne;
    std::unique_ptr<WXNString> _keyPropertiesOne;
    WXNSmrPtr<CCIMOMClass> _classTwo;
    std::unique_ptr<WXNString> _keyPropertiesTwo;
};

#endif
