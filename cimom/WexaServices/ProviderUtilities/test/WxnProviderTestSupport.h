// Builders and fakes shared by the provider-contract tests: instance paths,
// reference properties, an instance that holds a given property list, and
// collectors that record what they receive.
#ifndef WXN_PROVIDER_TEST_SUPPORT_H
#define WXN_PROVIDER_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "ICollector.h"
#include "IWexaObject.h"
#include "WxnObjectTestSupport.h"

// A path of one class with one string key.
inline WXNInstanceName pathOf(const char* className, const char* keyName, const char* keyValue)
{
    WXNSmrPtr<TestPropertyList> keys(new TestPropertyList);
    keys->append(textProperty(keyName, keyValue, true));
    return WXNInstanceName(new CWexaInstanceName(WXNString(className), keys,
                                                 WXNSmrPtr<IWexaNameSpacePath>(
                                                     new CWexaNameSpacePath("", "root/test"))));
}

inline WXNProperty referenceProperty(const char* name, const WXNInstanceName& target)
{
    return WXNProperty(
        new CWexaProperty(WXNString(name), WXNValue(new CWexaValue(target)), false));
}

// An instance with a fixed path, property list and base-class text; it
// records observer registrations.
class FakeObject : public IWexaObject {
public:
    FakeObject(const WXNInstanceName& name, std::vector<WXNProperty> properties,
               const char* baseClasses = "")
        : _name(name), _properties(properties), _baseClasses(baseClasses)
    {
    }
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override { return _name; }
    WXNString getBaseClasses() const override { return _baseClasses; }
    size_t getNumberOfProperties(bool) const override { return _properties.size(); }
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t index, bool) override
    {
        return index < _properties.size() ? _properties[index] : WXNProperty();
    }
    WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name, bool) override
    {
        for (const WXNProperty& property : _properties)
            if (property->getName().equalsIgnoreCase(name))
                return property;
        return WXNProperty();
    }
    bool registerObserver(WXNSmrPtr<IWexaSubscriber>, IWexaIndication::IndicationType type,
                          WXNSmrPtr<IWexaSubscriptionFilter>) override
    {
        registered.push_back(type);
        return true;
    }
    bool deregisterObserver(WXNSmrPtr<IWexaSubscriber>, IWexaIndication::IndicationType type,
                            WXNSmrPtr<IWexaSubscriptionFilter>) override
    {
        deregistered.push_back(type);
        return true;
    }

    std::vector<int> registered;
    std::vector<int> deregistered;

private:
    WXNInstanceName _name;
    std::vector<WXNProperty> _properties;
    WXNString _baseClasses;
};

// An association instance whose two references lead from one path to
// another.
inline WXNObject associationOf(const char* leftRole, const WXNInstanceName& left,
                               const char* rightRole, const WXNInstanceName& right)
{
    return WXNObject(new FakeObject(pathOf("CIM_Assoc", "Id", "a"),
                                    {referenceProperty(leftRole, left),
                                     referenceProperty(rightRole, right)}));
}

template <class T>
class RecordingCollector : public qumo::ICollector<T> {
public:
    void add(const T& result) override { results.push_back(result); }
    std::vector<T> results;
};

// The key value of a path's first key, for compact expectations.
inline std::string keyOf(const WXNInstanceName& name)
{
    return str(name->getKeyPropertyAt(0)->getValue()->getAsString());
}

#endif
