// The end-to-end test's framework provider plug-in, loaded in this process
// as the provider manager loads it: the creation and deletion indications
// its instance manager raises when a method adds and removes an instance
// reach the test's provider context, both the SMI-S and the legacy ones.
#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "CWexaActualParameter.h"
#include "FrameworkTestSupport.h"
#include "LogRecorder.h"
#include "SMISIndicationFactory.h"

#include "WexaProviderArgument.h"

namespace {

// Typed as the entry is defined: a call through another function type is undefined.
typedef qumo::IProvider* (*GetProvider)(WexaProviderArgument*);
typedef void (*DeleteProvider)();

// The plug-in, closed when the test ends.
class Plugin {
public:
    Plugin()
    {
        const char* build = getenv("QUMO_BUILD_DIR");
        const std::string file = std::string(build != nullptr ? build : ".") + "/lib/libpfe2eprovider.so";
        _handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (_handle == nullptr)
            return;
        _get = reinterpret_cast<GetProvider>(dlsym(_handle, "getWexaPfE2eProvider"));
        _delete = reinterpret_cast<DeleteProvider>(dlsym(_handle, "deleteWexaPfE2eProvider"));
    }
    ~Plugin()
    {
        if (_delete != nullptr)
            _delete();
        if (_handle != nullptr)
            dlclose(_handle);
    }
    qumo::IProvider* provider() { return _get != nullptr ? _get(nullptr) : nullptr; }

private:
    void* _handle = nullptr;
    GetProvider _get = nullptr;
    DeleteProvider _delete = nullptr;
};

WXNInstanceName diskPath()
{
    WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
    keys->append(WXNProperty(new CWexaProperty("DeviceID", WXNValue(new CWexaValue(WXNString("d1"))), true)));
    return WXNInstanceName(new CWexaInstanceName(
        "PF_Disk", keys, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", "root/pftest"))));
}

unsigned int call(qumo::IProvider& provider, const char* method, const char* volume)
{
    WXNParameterList in(new WXNValSlist<WXNParameter>());
    in->append(WXNParameter(new CWexaActualParameter("Name", WXNValue(new CWexaValue(WXNString(volume))))));
    WXNParameterList out(new WXNValSlist<WXNParameter>());
    WXNValue result = provider.executeMethod("root/pftest", diskPath(), method, in, out, WXNTransaction());
    return result->getAsUInt();
}

}  // namespace

TEST(FrameworkPluginIndication, CreationAndDeletionReachTheContext)
{
    LogRecorder log;
    Plugin plugin;
    qumo::IProvider* provider = plugin.provider();
    ASSERT_NE(nullptr, provider) << dlerror();
    pftest::RecordingContext* context = new pftest::RecordingContext();
    provider->setProviderContext(WXNSmrPtr<qumo::IProviderContext>(context));

    // Switched off, nothing is raised.
    EXPECT_EQ(0u, call(*provider, "AddVolume", "v7"));
    EXPECT_EQ(0u, call(*provider, "RemoveVolume", "v7"));
    EXPECT_TRUE(context->events.empty());

    provider->enableIndications();
    provider->activateSubscription(WXNInstanceName(), qumo::IProvider::ClassList(),
                                   WXNSmrPtr<IQueryStatement>());
    EXPECT_EQ(0u, call(*provider, "AddVolume", "v2"));
    EXPECT_EQ(1u, call(*provider, "AddVolume", "v2")) << "already there";
    EXPECT_EQ(0u, call(*provider, "RemoveVolume", "v2"));
    EXPECT_EQ(1u, call(*provider, "RemoveVolume", "v2")) << "gone already";

    const std::string creation = pftest::str(qumo::SMISIndicationFactory::CIM_INST_CREATION);
    const std::string deletion = pftest::str(qumo::SMISIndicationFactory::CIM_INST_DELETION);
    const std::vector<std::string> expected = {"smis:" + creation + "@root/pftest", "legacy:8:PF_Volume.v2",
                                               "smis:" + deletion + "@root/pftest", "legacy:16:PF_Volume.v2"};
    EXPECT_EQ(expected, context->events);
    ASSERT_EQ(2u, context->indications.size());
    WXNProperty id = context->indications[1]->getPropertyByName(
        qumo::SMISIndicationFactory::INDICATION_IDENTIFIER);
    ASSERT_FALSE(id.IsNull());
    EXPECT_EQ("VANTOR:PfE2eProvider.2", pftest::str(id->getValue()->getAsString()));
    context->indications.clear();
}
