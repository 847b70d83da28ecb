// Web URL prefixes routed to the providers that registered them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CWexaProviderURLList.h"
#include "ClassTreeTestSupport.h"

using namespace classtree;

namespace {

TEST(CWexaProviderURLList, FindsByExactKeyOrPrefix)
{
    WXNSmrPtr<WexaProviderInfo> web = provider("Web", "root/a");
    WXNSmrPtr<WexaProviderInfo> setup = provider("Setup", "root/a");
    WXNSmrPtr<WexaProviderInfo> later = provider("Later", "root/a");
    CWexaProviderURLList urls;
    urls.addURL("/Setup/Pages", setup);
    urls.addURL("/setup/pages/exact", web);
    urls.addURL("", web);
    urls.addURL("/Twice", web);
    urls.addURL("/twice", later);

    const struct {
        const char* url;
        const char* provider;  // null: none
    } cases[] = {
        {"/SETUP/PAGES/index.html?user=A", "Setup"},
        {"/setup/pages/exact", "Web"},
        {"/setup/pages/exact?x=1", "Web"},
        {"/setup/pages", "Setup"},
        {"/setup/pag", nullptr},
        {"/other", nullptr},
        {"/", nullptr},
        // The cut URL is empty, and so is a registered key.
        {"?/setup/pages", "Web"},
        {"/twice/x", "Later"},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<WexaProviderInfo> found = urls.findProvider(c.url);
        if (c.provider == nullptr)
            EXPECT_TRUE(found.IsNull()) << c.url;
        else if (found.IsNull())
            ADD_FAILURE() << c.url << " found nothing";
        else
            EXPECT_EQ(c.provider, str(found->getName())) << c.url;
    }
}

TEST(CWexaProviderURLList, RegistrationsWhileOthersLookUp)
{
    WXNSmrPtr<WexaProviderInfo> web = provider("Web", "root/a");
    CWexaProviderURLList urls;
    urls.addURL("/base", web);
    std::atomic<bool> wrong(false);
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i)
            if (urls.findProvider("/base/page").IsNull())
                wrong = true;
    });
    for (int i = 0; i < 200; ++i)
        urls.addURL(WXNString("/added/") + WXNString::itoa(i), web);
    reader.join();
    EXPECT_FALSE(wrong);
    EXPECT_FALSE(urls.findProvider("/added/199/x").IsNull());
}

}  // namespace
