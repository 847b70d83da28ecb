#include "RepositoryProvider.h"

#include "Class.h"
#include "IWexaTransaction.h"
#include "QUMO_Repository.h"
#include "WXNLog.h"
#include "WexaTransactionInfo.h"

RepositoryProvider* RepositoryProvider::singleton_Instance = nullptr;
pthread_once_t RepositoryProvider::once = PTHREAD_ONCE_INIT;

namespace {

void logInfo(const char* text)
{
    try {
        WXNLog::log(WXNString("RepositoryProvider"), WXNString(text), WexaTraceLog::WEXA_INFORMATION,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
}

// The transaction of one call: only the call's record.
class RepositoryTransaction : public IWexaTransaction {
public:
    explicit RepositoryTransaction(const WXNSmrPtr<WexaTransactionInfo>& info) : _info(info) {}
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return _info; }

private:
    WXNSmrPtr<WexaTransactionInfo> _info;
};

}  // namespace

RepositoryProvider::RepositoryProvider()
{
    registerClasses(getInstanceManager());
    construct();
}

RepositoryProvider::~RepositoryProvider()
{
    destruct();
    singleton_Instance = nullptr;
}

RepositoryProvider* RepositoryProvider::getInstance()
{
    pthread_once(&once, &RepositoryProvider::_createInstance);
    return singleton_Instance;
}

void RepositoryProvider::_createInstance()
{
    if (singleton_Instance == nullptr)
        singleton_Instance = new RepositoryProvider();
}

void RepositoryProvider::registerClasses(qumo::pf::InstanceManager& manager)
{
    WXNSmrPtr<qumo::pf::Class> declaration(new qumo::pf::Class(
        QUMO_Repository::ClassName, &QUMO_Repository::createAllInstances,
        &QUMO_Repository::createInstance, QUMO_Repository::IsAssociation, nullptr));
    manager.registerClass(declaration);
}

WXNSmrPtr<IWexaTransaction> RepositoryProvider::startTransaction(
    WXNSmrPtr<WexaTransactionInfo> wexaTransactionInfo)
{
    return WXNSmrPtr<IWexaTransaction>(new RepositoryTransaction(wexaTransactionInfo));
}

void RepositoryProvider::endTransaction(WXNTransaction) {}

void RepositoryProvider::startup()
{
    logInfo("Startup Called!");
    QUMO_Repository::create(getInstanceManager(), nullptr);
}

void RepositoryProvider::postStartup()
{
    logInfo("postStartup Called!");
    init();
}

void RepositoryProvider::shutdown() { final(); }

bool RepositoryProvider::getVersion(WXNString&) { return true; }

WXNString RepositoryProvider::getProviderName() { return WXNString("RepositoryProvider"); }

void RepositoryProvider::logAuditInfo(const WXNValue&, const WXNTransaction&,
                                      const WXNInstanceName&, const WXNString&)
{
}

void RepositoryProvider::references(IInstanceCollector&, const WXNString&,
                                    const WXNInstanceName&, const WXNTransaction&,
                                    const WXNString&, const WXNString&)
{
}
