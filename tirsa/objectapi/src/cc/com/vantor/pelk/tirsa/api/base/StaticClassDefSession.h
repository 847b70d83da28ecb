// com::vantor::pelk::tirsa::api::base::StaticClassDefSession: the session
// base of providers whose classes are fixed when they are built. The
// provider names the heads of its class registrar lists; this class hands
// the base every class of those lists and their super classes, concrete
// classes first, each class name once.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_STATICCLASSDEFSESSION_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_STATICCLASSDEFSESSION_H

#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"

namespace com::vantor::pelk::tirsa::api::meta {
class ClassRegistrar;
}

namespace com::vantor::pelk::tirsa::api::base {

class StaticClassDefSession : public AnyClassDefSession {
public:
    static const char* const CLASS_NAME;  // "StaticClassDefSession"
    typedef std::vector<const api::meta::ClassRegistrar*> ClassRegVector;

protected:
    StaticClassDefSession(const std::string& instName, const std::string& sessionId,
                          const bexl::io::Properties& configData, const std::string& persistPath);
    StaticClassDefSession(const StaticClassDefSession&) = delete;
    StaticClassDefSession& operator=(const StaticClassDefSession&) = delete;
    ~StaticClassDefSession() override;

    // Appends the first registrar of each list served; each list goes on
    // through initNext.
    virtual void getClassRegistrars(ClassRegVector& regLists) const = 0;

private:
    void getClassDefs(ClassDefVector& classdefs) const override;
};

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
