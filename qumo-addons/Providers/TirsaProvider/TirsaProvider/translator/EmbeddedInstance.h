// C::EmbeddedInstance: the checks and conversions particular to embedded
// instances: the "EmbeddedInstance" qualifier check on the way in, the
// choice of a concrete class for a class known only without a namespace,
// and the conversion out with a bound on how deeply one instance may nest
// in itself. The nesting set lives in the calling thread's current
// container context for the length of the outermost conversion, so threads
// never share it.
#ifndef TIRSA_TRANSLATOR_EMBEDDEDINSTANCE_H
#define TIRSA_TRANSLATOR_EMBEDDEDINSTANCE_H

#include <cstdint>
#include <map>
#include <string>

#include "WXNSmrPtr.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

class IWexaObject;
class IWexaValue;

namespace com::vantor::pelk::bexl::type {
class ContainerContext;
}

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class Qualifier;
class SessionRef;
}  // namespace com::vantor::pelk::tirsa::api

namespace qumo::provider::tirsa::translator::C {

class EmbeddedInstance {
public:
    // How many nested conversions of one instance may be open at once.
    static const unsigned LIMIT = 5;

    // Instance keys being converted on one thread, with their open counts;
    // keys that differ only in case are one entry.
    class Names : public virtual com::vantor::pelk::bexl::mem::RefCntObject {
    public:
        typedef std::map<std::string, unsigned, com::vantor::pelk::bexl::type::StringLessIgnoreCase>
            Counts;

        // The slot in a container context, allocated at load time.
        static const uint32_t KEY;

        // ContextScope's creator: a new, empty set; the arguments are not used.
        static com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::bexl::mem::RefCntObject>
        opCreate(const com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::bexl::type::ContainerContext>& context,
                 uint32_t key, uint64_t prm);

        Counts counts;

    protected:
        ~Names() override;
    };

    // Raises when the embedded object of value (or an element of it) is
    // not the qualifier's class or one of its subclasses; id names the
    // element in messages.
    static void verifyQualifier(const com::vantor::pelk::tirsa::api::SessionRef& session,
                                const com::vantor::pelk::tirsa::api::Qualifier& qualifier,
                                const WXNSmrPtr<IWexaValue>& value, const std::string& ns,
                                const std::string& id);
    // A concrete child of cls to build an embedded instance on; null when
    // cls is abstract or has no children.
    static const com::vantor::pelk::tirsa::api::ClassDef* f2f(
        const com::vantor::pelk::tirsa::api::SessionRef& session,
        const com::vantor::pelk::tirsa::api::ClassDef& cls);
    // The instance as a server object.
    static WXNSmrPtr<IWexaObject> f2n(const com::vantor::pelk::tirsa::api::InstanceRef& instance);

    EmbeddedInstance() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
