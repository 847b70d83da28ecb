#include "WQumo_Repository.h"

#include "CH.h"
#include "CIMUtil.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaActualParameter.h"
#include "IWexaProperty.h"
#include "WXNNetUtil.h"

namespace {

const int IPV4_FAMILY = 2;
// The network utility's default secure port.
const char* const DEFAULT_ACTIVE_SECURE_PORT = "443";

WXNSmrPtr<IWexaType> objectArrayType()
{
    return WXNSmrPtr<IWexaType>(new CWexaType(WXNString("IWexaObject"), false, false, true,
                                              false, true));
}

CH::ValueList embedded(const WQumo_Repository::ObjectList& objects)
{
    CH::ValueList values(new WXNValSlist<WXNValue>());
    if (objects.IsNull())
        return values;
    for (uint64_t i = 0; i < objects->entries(); ++i)
        values->append(WXNValue(new CWexaValue(objects->at(i))));
    return values;
}

// The instance an answer's value holds. A placeholder made of a null
// instance has no type and stays null. An answer that marks its embedded
// instances (EmbeddedObject) arrives as objects; a peer that does not mark
// them sends their text (a string value), which is read here.
WXNSmrPtr<IWexaObject> objectOf(const WXNValue& value)
{
    WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull())
        return WXNSmrPtr<IWexaObject>();
    if (type->isObject() || type->isArray() || !(type->getName() == "string"))
        return value->getObject();
    const WXNString text = value->getAsString();
    if (text.isNull())
        return WXNSmrPtr<IWexaObject>();
    return CIMUtil::parseEmbeddedInstance(text)->getObject();
}

}  // namespace

// One method call: its name, its parameter lists and the form it is run in.
struct WQumo_Repository::Call {
    Call(const char* method, const Transaction& transaction)
        : name(method), in(CH::parameterList()), out(CH::parameterList()), txn(transaction),
          digestForm(false)
    {
    }
    Call(const char* method, const WXNString& withDigest, const Transaction& transaction)
        : name(method), in(CH::parameterList()), out(CH::parameterList()), txn(transaction),
          digest(withDigest), digestForm(true)
    {
    }
    bool answered() const { return !out.IsNull() && !out->isEmpty(); }

    WXNString name;
    WXNParameterList in;
    WXNParameterList out;
    Transaction txn;
    WXNString digest;
    bool digestForm;
};

WQumo_Repository::WQumo_Repository(const WXNSmrPtr<IWexaObject>& object) : _wxnObject(object)
{
    CH::initialize(WXNNetUtil::getLoopBackAddressString(IPV4_FAMILY),
                   WXNString(DEFAULT_ACTIVE_SECURE_PORT), WXNString());
}

WQumo_Repository::WQumo_Repository(const WXNSmrPtr<IWexaValue>& value)
    : _wxnObject(value->getObject())
{
}

WQumo_Repository::~WQumo_Repository() {}

WXNSmrPtr<IWexaObject> WQumo_Repository::getWXNObject() const { return _wxnObject; }

WXNString WQumo_Repository::serviceID() const
{
    return _wxnObject->getPropertyByName(WXNString("serviceID"), true)->getValue()->getAsString();
}

WQumo_Repository::RepositoryList WQumo_Repository::Wrap(const ObjectList& objects)
{
    RepositoryList wrapped(new WXNValSlist<WXNSmrPtr<WQumo_Repository> >());
    if (objects.IsNull())
        return wrapped;
    for (uint64_t i = 0; i < objects->entries(); ++i)
        wrapped->append(WXNSmrPtr<WQumo_Repository>(new WQumo_Repository(objects->at(i))));
    return wrapped;
}

WXNuint32 WQumo_Repository::run(Call& call)
{
    // A value-built wrapper in a process without the client: getInstance
    // raises the client's own error instead of running without one.
    CH& ch = CH::getInstance();
    WXNObject object = _wxnObject;
    WXNValue returned =
        call.digestForm
            ? ch.executeMethod(object, call.name, call.in, call.out, WXNString(), WXNString(),
                               call.digest, call.txn)
            : ch.executeMethod(object, call.name, call.in, call.out, call.txn, WXNString(),
                               WXNString());
    return returned->getAsUInt();
}

// ---- the methods: the parameters once, for both forms ----------------------

WXNuint32 WQumo_Repository::callHasInstance(Call& call, WXNSmrPtr<IWexaInstanceName> instanceName,
                                            bool& result)
{
    call.in->append(CH::parameter("instanceName", instanceName));
    call.in->append(CH::parameter("result", static_cast<WXNboolean>(result)));
    call.out->append(CH::parameter("result", static_cast<WXNboolean>(result)));
    WXNuint32 code = run(call);
    if (call.answered())
        result = CH::getByName(call.out, "result")->getAsBool();
    return code;
}

WXNuint32 WQumo_Repository::callGetInstance(Call& call, WXNSmrPtr<IWexaInstanceName> instanceName,
                                            WXNSmrPtr<IWexaObject>& result)
{
    call.in->append(CH::parameter("instanceName", instanceName));
    call.in->append(CH::parameter("result", result));
    call.out->append(CH::parameter("result", result));
    WXNuint32 code = run(call);
    if (call.answered())
        result = objectOf(CH::getByName(call.out, "result"));
    return code;
}

WXNuint32 WQumo_Repository::callGetInstances(Call& call, const WXNString& namespaceName,
                                             const WXNString& className, ObjectList& results)
{
    call.in->append(CH::parameter("namespaceName", namespaceName));
    call.in->append(CH::parameter("className", className));
    call.in->append(CH::parameter("results", embedded(results), objectArrayType()));
    call.out->append(CH::parameter("results", embedded(ObjectList()), objectArrayType()));
    WXNuint32 code = run(call);
    if (!call.answered())
        return code;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > array =
        CH::getByName(call.out, "results")->getArray();
    ObjectList read(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
    for (uint64_t i = 0; !array.IsNull() && i < array->entries(); ++i)
        read->append(objectOf(array->at(i)));
    results = read;
    return code;
}

WXNuint32 WQumo_Repository::callWithInstance(Call& call, WXNSmrPtr<IWexaObject> inst)
{
    call.in->append(CH::parameter("inst", inst));
    return run(call);
}

WXNuint32 WQumo_Repository::callWithName(Call& call, WXNSmrPtr<IWexaInstanceName> instanceName)
{
    call.in->append(CH::parameter("instanceName", instanceName));
    return run(call);
}

WXNuint32 WQumo_Repository::hasInstance(Transaction txn, WXNSmrPtr<IWexaInstanceName> instanceName,
                                        bool& result)
{
    Call call("hasInstance", txn);
    return callHasInstance(call, instanceName, result);
}

WXNuint32 WQumo_Repository::hasInstance(WXNSmrPtr<IWexaInstanceName> instanceName, bool& result,
                                        const WXNString& digest, Transaction txn)
{
    Call call("hasInstance", digest, txn);
    return callHasInstance(call, instanceName, result);
}

WXNuint32 WQumo_Repository::getInstance(Transaction txn, WXNSmrPtr<IWexaInstanceName> instanceName,
                                        WXNSmrPtr<IWexaObject>& result)
{
    Call call("getInstance", txn);
    return callGetInstance(call, instanceName, result);
}

WXNuint32 WQumo_Repository::getInstance(WXNSmrPtr<IWexaInstanceName> instanceName,
                                        WXNSmrPtr<IWexaObject>& result, const WXNString& digest,
                                        Transaction txn)
{
    Call call("getInstance", digest, txn);
    return callGetInstance(call, instanceName, result);
}

WXNuint32 WQumo_Repository::getInstances(Transaction txn, const WXNString& namespaceName,
                                         const WXNString& className, ObjectList& results)
{
    Call call("getInstances", txn);
    return callGetInstances(call, namespaceName, className, results);
}

WXNuint32 WQumo_Repository::getInstances(const WXNString& namespaceName,
                                         const WXNString& className, ObjectList& results,
                                         const WXNString& digest, Transaction txn)
{
    Call call("getInstances", digest, txn);
    return callGetInstances(call, namespaceName, className, results);
}

WXNuint32 WQumo_Repository::addInstance(Transaction txn, WXNSmrPtr<IWexaObject> inst)
{
    Call call("addInstance", txn);
    return callWithInstance(call, inst);
}

WXNuint32 WQumo_Repository::addInstance(WXNSmrPtr<IWexaObject> inst, const WXNString& digest,
                                        Transaction txn)
{
    Call call("addInstance", digest, txn);
    return callWithInstance(call, inst);
}

WXNuint32 WQumo_Repository::removeInstance(Transaction txn,
                                           WXNSmrPtr<IWexaInstanceName> instanceName)
{
    Call call("removeInstance", txn);
    return callWithName(call, instanceName);
}

WXNuint32 WQumo_Repository::removeInstance(WXNSmrPtr<IWexaInstanceName> instanceName,
                                           const WXNString& digest, Transaction txn)
{
    Call call("removeInstance", digest, txn);
    return callWithName(call, instanceName);
}

WXNuint32 WQumo_Repository::replaceInstance(Transaction txn, WXNSmrPtr<IWexaObject> inst)
{
    Call call("replaceInstance", txn);
    return callWithInstance(call, inst);
}

WXNuint32 WQumo_Repository::replaceInstance(WXNSmrPtr<IWexaObject> inst, const WXNString& digest,
                                            Transaction txn)
{
    Call call("replaceInstance", digest, txn);
    return callWithInstance(call, inst);
}

WXNuint32 WQumo_Repository::dontUseThisPurge(Transaction txn)
{
    Call call("dontUseThisPurge", txn);
    return run(call);
}

WXNuint32 WQumo_Repository::dontUseThisPurge(const WXNString& digest, Transaction txn)
{
    Call call("dontUseThisPurge", digest, txn);
    return run(call);
}

WXNuint32 WQumo_Repository::dontUseThisDelete(Transaction txn)
{
    Call call("dontUseThisDelete", txn);
    return run(call);
}

WXNuint32 WQumo_Repository::dontUseThisDelete(const WXNString& digest, Transaction txn)
{
    Call call("dontUseThisDelete", digest, txn);
    return run(call);
}

WXNuint32 WQumo_Repository::dontUseThisRevert(Transaction txn)
{
    Call call("dontUseThisRevert", txn);
    return run(call);
}

WXNuint32 WQumo_Repository::dontUseThisRevert(const WXNString& digest, Transaction txn)
{
    Call call("dontUseThisRevert", digest, txn);
    return run(call);
}
