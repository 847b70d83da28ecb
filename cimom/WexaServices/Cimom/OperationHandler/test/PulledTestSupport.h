// Concrete pulled-enumeration and query operations for the handler's tests
// (the adapter-free minimum: valid, writing nothing), a security token that
// names its user as the security plug-ins do, and short calls that run one
// Open, Pull or Close through the handler and report what came back.
#ifndef PULLED_TEST_SUPPORT_H
#define PULLED_TEST_SUPPORT_H

#include <chrono>
#include <string>
#include <thread>

#include "CloseEnumerationOperationBase.h"
#include "ExecQueryOperationBase.h"
#include "OhTestSupport.h"
#include "OpenAssociatorInstancePathsOperationBase.h"
#include "OpenAssociatorInstancesOperationBase.h"
#include "OpenEnumerateInstancePathsOperationBase.h"
#include "OpenEnumerateInstancesOperationBase.h"
#include "OpenQueryInstancesOperationBase.h"
#include "OpenReferenceInstancePathsOperationBase.h"
#include "OpenReferenceInstancesOperationBase.h"
#include "PullInstancePathsOperationBase.h"
#include "PullInstancesOperationBase.h"
#include "PullInstancesWithPathOperationBase.h"

// The Open bases carry their classic interface both as a plain base and as
// a shared one; a concrete class of them reaches it only through the
// pulled interface, as the handler does, so the duplicate is harmless.
#pragma GCC diagnostic ignored "-Winaccessible-base"

namespace pulledtest {

using ohtest::text;

// An operation of the base that an adapter would build, run without one.
template <class Base>
class Op : public Base {
public:
    Op() : Base(nullptr) {}
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}
};

class CloseOp : public CloseEnumerationOperationBase {
public:
    explicit CloseOp(const WXNString& context) : CloseEnumerationOperationBase(nullptr, context) {}
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}
};

class ExecQueryOp : public ExecQueryOperationBase {
public:
    ExecQueryOp() : ExecQueryOperationBase(nullptr, 0) {}
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}
};

// A token that answers the user-name attribute of the security plug-ins.
class UserToken : public qumo::security::ISecurityToken {
public:
    explicit UserToken(const char* user) : _user(user) {}
    bool getAttributeByName(WXNString const& attribute, WXNString& value) override
    {
        if (attribute != "qumo::security::userName")
            return false;
        value = _user;
        return true;
    }
    WXNString toString() const override { return _user; }

private:
    WXNString _user;
};

inline WXNSmrPtr<qumo::security::ISecurityToken> user(const char* name)
{
    return WXNSmrPtr<qumo::security::ISecurityToken>(new UserToken(name));
}

// The status an operation ended with (0: none) and its message.
inline int statusOf(WexaOperationBase& op)
{
    WXNSmrPtr<WexaBaseException> e = op.getErrorContext();
    return e.IsNull() ? 0 : e->getCode();
}
inline std::string messageOf(WexaOperationBase& op)
{
    WXNSmrPtr<WexaBaseException> e = op.getErrorContext();
    return e.IsNull() ? std::string() : text(e->getMessage());
}

// What one Open or Pull answered.
struct Batch {
    int status = 0;
    std::string message;
    std::string context;
    bool endOfSequence = false;
    std::string ids;  // the delivered keys, in order
    int64_t total = -1;  // the count of the whole enumeration, when asked
};

template <class O, class T>
Batch batchOf(const WXNSmrPtr<O>& op)
{
    Batch b;
    WXNSmrPtr<IWexaMultiResponseOperation<T> > stream;
    ForceCopySmrPtr(stream, op);
    b.ids = ohtest::idsOf(ohtest::drain(stream).items);
    b.status = statusOf(*op);
    b.message = messageOf(*op);
    b.context = text(op->getEnumerationContext());
    b.endOfSequence = op->getEndOfSequence();
    b.total = op->getTotalCount();
    return b;
}

inline void setCommon(WexaOperationBase& op, const char* className,
                      const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    op.setNameSpace(ohtest::NS);
    op.setClassName(className);
    op.setAuthorization(token);
}

// OpenEnumerateInstances; timeout 4294967295 leaves it absent.
inline Batch openInstances(const char* className, unsigned int max,
                           const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                           unsigned int timeout = 4294967295u,
                           WXNSmrPtr<WXNValMap<WXNString, WXNString> > filter =
                               WXNSmrPtr<WXNValMap<WXNString, WXNString> >())
{
    WXNSmrPtr<Op<OpenEnumerateInstancesOperationBase> > op(new Op<OpenEnumerateInstancesOperationBase>());
    setCommon(*op, className, token);
    op->setMaxObjectCount(max);
    op->setOperationTimeout(timeout);
    op->setFilterMap(filter);
    WXNSmrPtr<IOpenEnumerateInstancesOperation> typed;
    ForceCopySmrPtr(typed, op);
    ohtest::world().handler->handleOpenEnumerateInstances(typed);
    return batchOf<Op<OpenEnumerateInstancesOperationBase>, WXNSmrPtr<IWexaObject> >(op);
}

inline Batch openPaths(const char* className, unsigned int max,
                       const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    WXNSmrPtr<Op<OpenEnumerateInstancePathsOperationBase> > op(
        new Op<OpenEnumerateInstancePathsOperationBase>());
    setCommon(*op, className, token);
    op->setMaxObjectCount(max);
    WXNSmrPtr<IOpenEnumerateInstancePathsOperation> typed;
    ForceCopySmrPtr(typed, op);
    ohtest::world().handler->handleOpenEnumerateInstancePaths(typed);
    return batchOf<Op<OpenEnumerateInstancePathsOperationBase>, WXNSmrPtr<IWexaInstanceName> >(op);
}

inline Batch openQuery(const char* language, const char* query, unsigned int max,
                       const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    WXNSmrPtr<Op<OpenQueryInstancesOperationBase> > op(new Op<OpenQueryInstancesOperationBase>());
    op->setNameSpace(ohtest::NS);
    op->setAuthorization(token);
    op->setFilterQueryLanguage(language);
    op->setFilterQuery(query);
    op->setMaxObjectCount(max);
    WXNSmrPtr<IOpenQueryInstancesOperation> typed;
    ForceCopySmrPtr(typed, op);
    ohtest::world().handler->handleOpenQueryInstances(typed);
    return batchOf<Op<OpenQueryInstancesOperationBase>, WXNSmrPtr<IWexaObject> >(op);
}

template <class Base, class Interface, class T>
Batch pull(const std::string& context, unsigned int max,
           const WXNSmrPtr<qumo::security::ISecurityToken>& token,
           void (CQumoOperationHandler::*handle)(const WXNSmrPtr<Interface>&))
{
    WXNSmrPtr<Op<Base> > op(new Op<Base>());
    op->setNameSpace(ohtest::NS);
    op->setAuthorization(token);
    op->setEnumerationContext(context.c_str());
    op->setMaxObjectCount(max);
    WXNSmrPtr<Interface> typed;
    ForceCopySmrPtr(typed, op);
    (ohtest::world().handler->*handle)(typed);
    return batchOf<Op<Base>, T>(op);
}

inline Batch pullWithPath(const std::string& context, unsigned int max,
                          const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    return pull<PullInstancesWithPathOperationBase, IPullInstancesWithPathOperation,
                WXNSmrPtr<IWexaObject> >(context, max, token,
                                         &CQumoOperationHandler::handlePullInstancesWithPath);
}
inline Batch pullPaths(const std::string& context, unsigned int max,
                       const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    return pull<PullInstancePathsOperationBase, IPullInstancePathsOperation,
                WXNSmrPtr<IWexaInstanceName> >(context, max, token,
                                               &CQumoOperationHandler::handlePullInstancePaths);
}
inline Batch pullInstances(const std::string& context, unsigned int max,
                           const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    return pull<PullInstancesOperationBase, IPullInstancesOperation, WXNSmrPtr<IWexaObject> >(
        context, max, token, &CQumoOperationHandler::handlePullInstances);
}

// CloseEnumeration: the status and message it ended with.
inline std::pair<int, std::string> close(const std::string& context,
                                         const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    WXNSmrPtr<CloseOp> op(new CloseOp(context.c_str()));
    op->setNameSpace(ohtest::NS);
    op->setAuthorization(token);
    WXNSmrPtr<ICloseEnumerationOperation> typed;
    ForceCopySmrPtr(typed, op);
    ohtest::world().handler->handleCloseEnumeration(typed);
    return std::make_pair(statusOf(*op), messageOf(*op));
}

// Polls until the condition holds; false after `seconds`.
template <class Condition>
bool eventually(Condition condition, int seconds = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Each test starts from a reset world. A time-out thread started in a test
// stops before the next test (or the process end): every session it ran for
// is gone by then.
class PulledTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", ohtest::world().failure);
        ohtest::world().reset();
    }
    void TearDown() override
    {
        EXPECT_TRUE(eventually([this] {
            return log.count("Terminating PulledEnumeration Timeout thread") >=
                   log.count("Starting PulledEnumeration Timeout thread");
        })) << log.all();
    }

    // The log is captured once the world (which sets logging up) exists.
    ohtest::World& w = ohtest::world();
    ohtest::ServerLog log;
};

// Sets an unsigned setting of category "QUMO" for one test.
class Setting {
public:
    Setting(const char* key, unsigned int value) : _key(key)
    {
        QumoConfigManager::getInstance()->setUint32("QUMO", key, value);
    }
    ~Setting() { QumoConfigManager::getInstance()->setUint32("QUMO", _key, 0); }

private:
    const char* _key;
};

}  // namespace pulledtest

#endif
