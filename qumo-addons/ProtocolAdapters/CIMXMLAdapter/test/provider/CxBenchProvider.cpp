// The provider of the CIM-XML benchmark (libcxbenchprovider.so, provider
// "CxBenchProvider", registered by CxBenchProvider_prg.xml in the namespace
// "root/cxbench"). It serves N instances of CX_BenchItem: string key "Id",
// uint64 "SequenceNumber", uint32 "Interval", datetime "TimeStamp" and a
// string "Pattern" of 1,000 characters, about 1.1 KB of CIM-XML each. N is
// setting "InstanceCount" of category "CxBenchProvider" (10000 when absent).
//
// The instances are built once, at the first request, and then only read,
// so a measurement sees the server's cost rather than the provider's; each
// request hands them to the collector one by one, as a provider that
// streams its answer would. Built for tests and benchmarks only.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaProvider.h"
#include "ProviderHolder.h"
#include "QumoConfigManager.h"
#include "WXNdatetime.h"
#include "WexaProviderArgument.h"

namespace {

const char* const NS = "root/cxbench";
const char* const CLASS = "CX_BenchItem";
const uint32_t DEFAULT_COUNT = 10000;
const size_t PATTERN_LENGTH = 1000;

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;

WXNSmrPtr<IWexaProperty> property(const char* name, IWexaValue* value, bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, WXNSmrPtr<IWexaValue>(value), key));
}

std::string pattern()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    text.reserve(PATTERN_LENGTH);
    for (size_t i = 0; i < PATTERN_LENGTH; ++i)
        text += letters[i % (sizeof(letters) - 1)];
    return text;
}

WXNSmrPtr<IWexaObject> item(uint32_t index, const WXNString& patternText,
                            const WXNSmrPtr<IWexaNameSpacePath>& path)
{
    char id[32];
    std::snprintf(id, sizeof(id), "item-%06u", index);
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "20260101%02u%02u%02u.%06u+000", index / 3600 % 24,
                  index / 60 % 60, index % 60, index % 1000000);
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Id", new CWexaValue(WXNString(id)), true));
    p->append(property("SequenceNumber",
                       new CWexaValue(static_cast<WXNuint64>(index) + 1, CWexaType::uint64)));
    p->append(property("Interval", new CWexaValue(static_cast<unsigned int>(index % 3600 + 1),
                                                  CWexaType::uint32)));
    p->append(property("TimeStamp", new CWexaValue(WXNdatetime(stamp))));
    p->append(property("Pattern", new CWexaValue(patternText)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject(path, CLASS, "", p));
}

class CxBenchProvider : public IWexaProvider {
public:
    ~CxBenchProvider() override {}

    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter,
                                                 transaction);
    }
    WXNString getProviderName() override { return "CxBenchProvider"; }

    void enumerateInstances(IInstanceCollector& results, const WXNString&,
                            const WXNString& className, const WXNTransaction&,
                            const PropertyList&) override
    {
        if (!className.equalsIgnoreCase(CLASS))
            return;
        for (const WXNObject& o : items())
            results.add(o);
    }
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString&,
                                const WXNString& className, const WXNTransaction&) override
    {
        if (!className.equalsIgnoreCase(CLASS))
            return;
        for (const WXNObject& o : items())
            results.add(o->getInstanceName());
    }
    void getInstance(WXNObject& result, const WXNString&, WXNInstanceName instanceName,
                     WXNTransaction, const PropertyList&) override
    {
        if (instanceName.IsNull() || instanceName->getNumberOfKeyProperties() == 0 ||
            !instanceName->getClassname().equalsIgnoreCase(CLASS))
            return;
        WXNSmrPtr<IWexaProperty> key = instanceName->getKeyPropertyAt(0);
        if (key.IsNull() || key->getValue().IsNull())
            return;
        const WXNString id = key->getValue()->getAsString();
        for (const WXNObject& o : items()) {
            if (o->getPropertyByName("Id")->getValue()->getAsString() == id) {
                result = o;
                return;
            }
        }
    }

private:
    const std::vector<WXNObject>& items()
    {
        std::call_once(_built, [this] {
            uint32_t count = DEFAULT_COUNT;
            QumoConfigManager* config = QumoConfigManager::getInstance();
            if (config != nullptr)
                config->getUint32("CxBenchProvider", "InstanceCount", count);
            const WXNString patternText(pattern().c_str());
            WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath("", NS));
            _items.reserve(count);
            for (uint32_t i = 0; i < count; ++i)
                _items.push_back(item(i, patternText, path));
        });
        return _items;
    }

    std::once_flag _built;
    std::vector<WXNObject> _items;
};

ProviderHolder<CxBenchProvider> holder;

}  // namespace

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaCxBenchProvider(
    WexaProviderArgument*)
{
    return holder.get();
}

extern "C" __attribute__((visibility("default"))) void deleteWexaCxBenchProvider()
{
    holder.release();
}
