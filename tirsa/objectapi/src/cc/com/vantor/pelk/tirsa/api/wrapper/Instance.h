// com::vantor::pelk::tirsa::api::wrapper: wrapper instances, which forward
// every instance operation to the instance they wrap (never another
// wrapper) and report a decorator session as theirs; the instance wrapper
// factory that makes them; and the iterator that wraps what a wrapped
// session's iterator yields. No locks: as thread-safe as what they wrap.
#ifndef COM_VANTOR_PELK_TIRSA_API_WRAPPER_INSTANCE_H
#define COM_VANTOR_PELK_TIRSA_API_WRAPPER_INSTANCE_H

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/wrapper/ClassDef.h"

namespace com::vantor::pelk::tirsa::api::wrapper {

class Instance : public virtual api::Instance {
public:
    static const char* const CLASS_NAME;  // "Instance"

    Instance();
    Instance(const Instance& other);

    const api::ClassDef& getClass() const override;
    std::string getNamespace() const override;
    // A new decorator, with a new default instance wrapper, on every call.
    SessionRef getSession() const override;
    void assurePopulated() override;
    bool invalidate() override;
    bool equals(const api::Instance& target, CompareDepth depth) const override;
    CI_AutoPtr_U<ConstPropertyIterator> getProperties(bool assurePopulated) const override;
    bool hasProperty(const std::string& propName) const override;
    FoundProperty getProperty(const std::string& propName) const override;
    FoundProperty findProperty(const std::string& propName) const override;
    void removeProperty(const std::string& propName) override;
    void setProperty(const std::string& propName, const Value& propVal) override;
    void setProperties(const PropertySet& props) override;
    Value invokeMethod(const std::string& methodName, ParameterSet& methodParameters) override;
    std::string instanceName() const override;
    std::string marshal(bool full_representation) const override;
    std::ostream& displayFormatted(std::ostream& os, const std::string& indent) const override;

    // The name-only definitions "Instance" and "" (made once).
    static const wrapper::ClassDef& classDef();
    static const wrapper::ClassDef& nullClassDef();

protected:
    friend class InstanceWrapper;

    ~Instance() override;
    // Wraps inst (its wrapped instance when it is a wrapper itself) when its
    // class is className or below it ("Instance" admits any class).
    void initialize(const api::Instance* inst, const std::string& className);
    bool isSparse() const override { return false; }
    void privilegedSetProperty(const std::string&, const Value&) override {}

    const bexl::mem::RcoRef<api::Instance>& getWrapped() const { return wrapped; }

private:
    bexl::mem::RcoRef<api::Instance> wrapped;
};

// Wrapper instances that are at the same time associations or indications;
// no instance wrapper of the library makes them.
class Association : public virtual api::Association, public virtual Instance {
public:
    static const char* const CLASS_NAME;  // "Association"

protected:
    Association();
    ~Association() override;
};

class Indication : public virtual api::Indication, public virtual Instance {
public:
    static const char* const CLASS_NAME;  // "Indication"

protected:
    Indication();
    ~Indication() override;
};

class InstanceWrapper : public virtual bexl::mem::RefCntObject {
public:
    typedef bexl::mem::RcoRef<Instance> InstanceRef;
    typedef bexl::mem::ConstRcoRef<Instance> ConstInstanceRef;

    InstanceWrapper(const InstanceWrapper&) = delete;
    InstanceWrapper& operator=(const InstanceWrapper&) = delete;

    // Null stays null.
    virtual InstanceRef wrap(const api::InstanceRef& instance);
    virtual ConstInstanceRef wrapConst(const api::ConstInstanceRef& instance);

    // A new default instance wrapper.
    static bexl::mem::RcoRef<InstanceWrapper> getWrapper();
    // The wrapped instance of a wrapper instance; anything else as it is.
    static api::ConstInstanceRef unwrapConst(const api::ConstInstanceRef& instance);
    static api::InstanceRef unwrap(const api::InstanceRef& instance);

protected:
    InstanceWrapper() = default;
    ~InstanceWrapper() override;
};

typedef bexl::mem::RcoRef<InstanceWrapper> InstanceWrapperRef;

class InstanceIterator : public api::InstanceIterator {
public:
    // Takes the iterator over; an empty one reads as empty.
    InstanceIterator(CI_AutoPtr_U<api::InstanceIterator> iteratorToWrap,
                     const InstanceWrapperRef& instanceWrapper);
    InstanceIterator(const InstanceIterator&) = delete;
    InstanceIterator& operator=(const InstanceIterator&) = delete;
    ~InstanceIterator() override;

    bool hasNext() const override;
    api::ConstInstanceRef next() const override;
    api::InstanceRef next() override;

private:
    CI_AutoPtr_U<api::InstanceIterator> _rep;
    InstanceWrapperRef _wrapper;
};

}  // namespace com::vantor::pelk::tirsa::api::wrapper

#endif
