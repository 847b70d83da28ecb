#include "WexaProviderPluginManager.h"

#include <atomic>

#include "CI_Exception.h"
#include "ProviderContext.h"

namespace {

std::atomic<WexaProviderPluginManager*> theManager(nullptr);

}  // namespace

WexaProviderPluginManager::WexaProviderPluginManager(const WXNSmrPtr<IWexaRepository>& repository)
    : _repository(repository)
{
    theManager.store(this);
}

WexaProviderPluginManager::WexaProviderPluginManager(
    const WXNSmrPtr<IWexaRepository>& repository,
    const WXNSmrPtr<qumo::IProviderContext>& providerContext)
    : _repository(repository), _providerContext(providerContext)
{
    CI_ASSERT(! _providerContext.IsNull());
    WXNSmrPtr<qumo::ProviderContext> ctx(nullptr);
    ForceCopySmrPtr(ctx, _providerContext);
    CI_ASSERT(! ctx.IsNull());
    ctx->setOperationIfc(_repository);
    theManager.store(this);
}

WexaProviderPluginManager::~WexaProviderPluginManager()
{
    WexaProviderPluginManager* self = this;
    theManager.compare_exchange_strong(self, nullptr);
}

WexaProviderPluginManager* WexaProviderPluginManager::getWexaProviderPluginManager()
{
    return theManager.load();
}

WXNSmrPtr<IWexaRepository> WexaProviderPluginManager::getRepository()
{
    return _repository;
}
