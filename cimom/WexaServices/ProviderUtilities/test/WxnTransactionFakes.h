// Stand-in operation object, client information and security token for the
// transaction-record tests and their child program. Each answers stored
// values and counts the questions it was asked. Also a counter of the
// watchdog timers the records arm.
#ifndef WXN_TRANSACTION_FAKES_H
#define WXN_TRANSACTION_FAKES_H

#include <map>
#include <string>

#include "IQumoClientInfo.h"
#include "ISecurityToken.h"
#include "ShutdownScheduler.h"
#include "IWexaOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

#if __has_include("IWexaOperationContext.h")
#include "IWexaOperationContext.h"
#else
// Only passed through here; the real interface is not needed.
class IWexaOperationContext {
public:
    virtual ~IWexaOperationContext() {}
};
#endif

class FakeClientInfo : public IQumoClientInfo {
public:
    FakeClientInfo(const char* peer, const char* local, const char* port)
        : peer(peer), local(local), port(port)
    {
    }
    WXNString getPeerIPAddress() override { return peer; }
    WXNString getLocalIPAddress() override { return local; }
    WXNString getLocalPort() override { return port; }
    WXNString getPeerPort() override { return "5989"; }
    bool isPPP() override { return false; }
    bool isLoopback() override { return false; }
    WXNSmrPtr<WXNValSlist<WXNString> > getUserRoles() override
    {
        return WXNSmrPtr<WXNValSlist<WXNString> >();
    }
    WXNString getUserName() override { return "someone"; }

    WXNString peer;
    WXNString local;
    WXNString port;
};

class FakeToken : public qumo::security::ISecurityToken {
public:
    bool getAttributeByName(WXNString const& attribute, WXNString& value) override
    {
        std::string key(attribute.data(), attribute.length());
        ++asked[key];
        std::map<std::string, std::string>::const_iterator it = attributes.find(key);
        if (it == attributes.end())
            return false;
        value = WXNString(it->second.c_str());
        return true;
    }
    WXNString toString() const override { return "token"; }

    std::map<std::string, std::string> attributes;
    std::map<std::string, int> asked;
};

class FakeOperation : public IWexaOperation {
public:
    FakeOperation(const char* className, const char* operationName)
        : className(className), operationName(operationName)
    {
    }
    WXNString getNameSpace() const override { return "root/cimv2"; }
    WXNString getClassName() const override { return className; }
    void setErrorCode(int) override {}
    void setErrorContext(const WexaBaseException&) override {}
    WXNSmrPtr<qumo::security::ISecurityToken> getAuthorization() const override { return token; }
    WXNSmrPtr<IWexaOperationContext> getContext() const override
    {
        return WXNSmrPtr<IWexaOperationContext>();
    }
    void setContext(WXNSmrPtr<IWexaOperationContext>) override {}
    WXNString getOperationName() const override { return operationName; }
    WXNSmrPtr<IQumoClientInfo> getClientInfo() const override { return clientInfo; }
    void signalProcessCompletion() override {}
    bool waitForProcessCompletion(unsigned int) override { return true; }
    int getProviderTimeout() const override { return 0; }

    WXNString className;
    WXNString operationName;
    WXNSmrPtr<qumo::security::ISecurityToken> token;
    WXNSmrPtr<IQumoClientInfo> clientInfo;
};

// How many watchdog timers were armed since the last call: timer ids are
// consecutive, so a probe timer armed before and after tells.
class TimerCounter {
public:
    TimerCounter() : _last(probe()) {}
    unsigned long armedSince()
    {
        unsigned long now = probe();
        unsigned long armed = now - _last - 1;
        _last = now;
        return armed;
    }

private:
    static unsigned long probe()
    {
        ShutdownScheduler* s = ShutdownScheduler::getInstance();
        unsigned long id = s->startTimer("probe", 3600, 9);
        s->cancelTimer(id);
        return id;
    }
    unsigned long _last;
};

#endif
