// The provider of the WSDL web provider's end-to-end test
// (libwsdltestprovider.so, provider "WsdlTestProvider", registered by
// WsdlTestProvider_prg.xml in "root/wsdltest"). It serves one instance of
// WDT_Base (Id "b1") and one of WDT_Widget (Id "w1", owned by b1), each with
// its properties in the order of the class definition, so that a
// WS-Management Get of either gives a body in that order.
//
// Thread-safety: the instances are built once and only read.
#include <string>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaProvider.h"
#include "WexaProviderArgument.h"

namespace {

const char* const NS = "root/wsdltest";
const char* const PROVIDER = "WsdlTestProvider";

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;
typedef WXNValSlist<WXNSmrPtr<IWexaValue> > Values;

void add(const WXNSmrPtr<Properties>& p, const char* name, IWexaValue* value, bool key = false)
{
    p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, WXNSmrPtr<IWexaValue>(value), key)));
}

WXNSmrPtr<IWexaObject> object(const char* className, const WXNSmrPtr<Properties>& properties)
{
    return WXNSmrPtr<IWexaObject>(new CWexaObject(
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NS)), className, "", properties));
}

IWexaValue* array(const WXNSmrPtr<IWexaType>& type, const std::vector<IWexaValue*>& items)
{
    WXNSmrPtr<Values> list(new Values());
    for (IWexaValue* v : items)
        list->append(WXNSmrPtr<IWexaValue>(v));
    return new CWexaValue(list, type);
}

std::string idOf(const WXNInstanceName& name)
{
    if (name.IsNull())
        return "";
    for (size_t i = 0; i < name->getNumberOfKeyProperties(); ++i) {
        WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        if (!key.IsNull() && key->getName().equalsIgnoreCase("Id") && !key->getValue().IsNull()) {
            const WXNString text = key->getValue()->getAsString();
            return text.isNull() ? "" : std::string(text.data(), text.length());
        }
    }
    return "";
}

class WsdlTestProvider : public IWexaProvider {
public:
    WsdlTestProvider()
    {
        WXNSmrPtr<Properties> b(new Properties());
        add(b, "Id", new CWexaValue(WXNString("b1")), true);
        add(b, "Name", new CWexaValue(WXNString("Base & <one>")));
        add(b, "Level", new CWexaValue(static_cast<unsigned short>(2), CWexaType::uint16));
        add(b, "Status", new CWexaValue(static_cast<unsigned char>(16), CWexaType::uint8));
        add(b, "Tags", array(CWexaType::string, {new CWexaValue(WXNString("a")), new CWexaValue(WXNString("b"))}));
        _base = object("WDT_Base", b);
        const WXNSmrPtr<IWexaInstanceName> owner(new CWexaInstanceName(
            _base, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NS))));

        WXNSmrPtr<Properties> w(new Properties());
        add(w, "Name", new CWexaValue(WXNString("Widget \"w1\"")));
        add(w, "Mode", new CWexaValue(static_cast<unsigned short>(5), CWexaType::uint16));
        add(w, "Speed", new CWexaValue(static_cast<unsigned int>(4), CWexaType::uint32));
        add(w, "Color", new CWexaValue(WXNString("red")));
        add(w, "Owner", new CWexaValue(owner));
        add(w, "Size", new CWexaValue(static_cast<WXNuint64>(1234567890123ULL), CWexaType::uint64));
        add(w, "Ratio", new CWexaValue(0.25, CWexaType::real64));
        add(w, "Enabled", new CWexaValue(true, CWexaType::boolean));
        add(w, "Readings", array(CWexaType::sint32, {new CWexaValue(-3, CWexaType::sint32),
                                                     new CWexaValue(7, CWexaType::sint32)}));
        add(w, "Id", new CWexaValue(WXNString("w1")), true);
        add(w, "Level", new CWexaValue(static_cast<unsigned short>(40000), CWexaType::uint16));
        add(w, "Status", new CWexaValue(static_cast<unsigned char>(5), CWexaType::uint8));
        add(w, "Tags", array(CWexaType::string, {new CWexaValue(WXNString("x"))}));
        _widget = object("WDT_Widget", w);
    }

    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type, WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter, transaction);
    }
    WXNString getProviderName() override { return PROVIDER; }
    void enumerateInstances(IInstanceCollector& results, const WXNString&, const WXNString& className,
                            const WXNTransaction&, const PropertyList&) override
    {
        for (const WXNObject& o : all(className))
            results.add(o);
    }
    WXNObjectList enumerateInstances(WXNString, WXNString className, WXNTransaction) override
    {
        WXNObjectList list(new WXNValSlist<WXNObject>());
        for (const WXNObject& o : all(className))
            list->append(o);
        return list;
    }
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString&, const WXNString& className,
                                const WXNTransaction&) override
    {
        for (const WXNObject& o : all(className))
            results.add(o->getInstanceName());
    }
    void getInstance(WXNObject& result, const WXNString&, WXNInstanceName instanceName, WXNTransaction,
                     const PropertyList&) override
    {
        result = find(instanceName);
    }
    WXNObject getInstance(WXNString, WXNInstanceName instanceName, WXNTransaction) override
    {
        return find(instanceName);
    }

private:
    std::vector<WXNObject> all(const WXNString& className) const
    {
        if (className.equalsIgnoreCase("WDT_Widget"))
            return {_widget};
        if (className.equalsIgnoreCase("WDT_Base"))
            return {_base};
        return {};
    }
    WXNObject find(const WXNInstanceName& name) const
    {
        if (name.IsNull())
            return WXNObject();
        for (const WXNObject& o : all(name->getClassname())) {
            if (idOf(o->getInstanceName()) == idOf(name))
                return o;
        }
        return WXNObject();
    }

    WXNObject _base;
    WXNObject _widget;
};

WsdlTestProvider* provider = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaWsdlTestProvider(WexaProviderArgument*)
{
    if (provider == nullptr)
        provider = new WsdlTestProvider();
    return provider;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaWsdlTestProvider()
{
    delete provider;
    provider = nullptr;
}
