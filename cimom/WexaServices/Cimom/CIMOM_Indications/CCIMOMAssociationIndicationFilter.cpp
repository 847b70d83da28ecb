#include "CCIMOMAssociationIndicationFilter.h"

#include "CCIMOMClass.h"
#include "CWexaHelper.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"

namespace {

// The indication types each filter kind may see: creations (2, 8, 32, 128)
// or destructions (4, 16, 64, 256).
const int32_t CREATION_MASK = 170;
const int32_t DESTRUCTION_MASK = 340;

std::unique_ptr<WXNString> keyOrAbsent(const WXNString& keys)
{
    if (keys.isNull())
        return std::unique_ptr<WXNString>();
    return std::unique_ptr<WXNString>(new WXNString(keys));
}

WXNSmrPtr<IWexaInstanceName> referenceAt(const WXNSmrPtr<IWexaObject>& object, size_t index)
{
    return object->getPropertyAt(index)->getValue()->getReference();
}

}  // namespace

CCIMOMAssociationIndicationFilter::CCIMOMAssociationIndicationFilter(
    WXNSmrPtr<CCIMOMClass> classOne, const WXNString& keyPropertiesOne,
    WXNSmrPtr<CCIMOMClass> classTwo, const WXNString& keyPropertiesTwo)
    : _classOne(classOne), _keyPropertiesOne(keyOrAbsent(keyPropertiesOne)), _classTwo(classTwo),
      _keyPropertiesTwo(keyOrAbsent(keyPropertiesTwo))
{}

CCIMOMAssociationIndicationFilter::~CCIMOMAssociationIndicationFilter() {}

WXNString CCIMOMAssociationIndicationFilter::getKeyPropertiesOne() const
{
    return _keyPropertiesOne ? *_keyPropertiesOne : WXNString();
}

WXNString CCIMOMAssociationIndicationFilter::getKeyPropertiesTwo() const
{
    return _keyPropertiesTwo ? *_keyPropertiesTwo : WXNString();
}

bool CCIMOMAssociationIndicationFilter::_matchIndicationInstance(
    const WXNSmrPtr<CCIMOMClass>& endClass, const WXNString* endKeys, const WXNString& className,
    const WXNString& keyString)
{
    if (!endClass->isA(className))
        return false;
    return endKeys == nullptr || *endKeys == keyString;
}

bool CCIMOMAssociationIndicationFilter::_matchReferencedInstanceName(
    const WXNSmrPtr<CCIMOMClass>& classA, const WXNString* keysA,
    const WXNSmrPtr<CCIMOMClass>& classB, const WXNString* keysB)
{
    if (classA.Get() != classB.Get())
        return false;
    if (keysA == nullptr || keysB == nullptr)
        return keysA == keysB;
    return *keysA == *keysB;
}

bool CCIMOMAssociationIndicationFilter::match(const WXNSmrPtr<IWexaIndication>& indication)
{
    int32_t mask = 0;
    IWexaIndication::IndicationType type = indication->getIndicationType();
    if (type == IWexaIndication::IndicationCreation)
        mask = CREATION_MASK;
    else if (type == IWexaIndication::IndicationDestruction)
        mask = DESTRUCTION_MASK;
    if ((_filterType & mask) == 0)
        return false;

    WXNSmrPtr<IWexaObject> object = indication->getObject();
    if (!CWexaHelper::isAssociation(object))
        return false;
    WXNSmrPtr<IWexaInstanceName> first = referenceAt(object, 0);
    WXNSmrPtr<IWexaInstanceName> second = referenceAt(object, 1);
    const WXNString firstClass = first->getClassname();
    const WXNString secondClass = second->getClassname();
    const WXNString firstKeys = first->toKeyString();
    const WXNString secondKeys = second->toKeyString();

    const WXNString* one = _keyPropertiesOne.get();
    const WXNString* two = _keyPropertiesTwo.get();
    if (_matchIndicationInstance(_classOne, one, firstClass, firstKeys) &&
        _matchIndicationInstance(_classTwo, two, secondClass, secondKeys))
        return true;
    return _matchIndicationInstance(_classOne, one, secondClass, secondKeys) &&
           _matchIndicationInstance(_classTwo, two, firstClass, firstKeys);
}

bool CCIMOMAssociationIndicationFilter::operator==(const WXNSmrPtr<CCIMOMIndicationFilter>& other)
{
    if (other->getFilterType() != _filterType)
        return false;
    const CCIMOMAssociationIndicationFilter* that =
        dynamic_cast<const CCIMOMAssociationIndicationFilter*>(other.Get());
    if (that == nullptr)
        return false;
    const WXNString* one = _keyPropertiesOne.get();
    const WXNString* two = _keyPropertiesTwo.get();
    const WXNString* thatOne = that->_keyPropertiesOne.get();
    const WXNString* thatTwo = that->_keyPropertiesTwo.get();
    if (_matchReferencedInstanceName(_classOne, one, that->_classOne, thatOne) &&
        _matchReferencedInstanceName(_classTwo, two, that->_classTwo, thatTwo))
        return true;
    return _matchReferencedInstanceName(_classOne, one, that->_classTwo, thatTwo) &&
           _matchReferencedInstanceName(_classTwo, two, that->_classOne, thatOne);
}
