// The simulated array's session, as far as the loaders need it: the
// statistics rules they hand over, the enumeration function and the
// instance factory they give every class they build. The instance store
// and the simulated instances come later; until then the enumeration hands
// nothing and the factory makes nothing.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_XMLSIMSESSION_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_XMLSIMSESSION_H

#include <map>
#include <memory>
#include <string>

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class InstanceCollector;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::xmlreader {

namespace api = com::vantor::pelk::tirsa::api;

class PerformanceDataConfiguration;

class Session : public api::base::AnyClassDefSession {
public:
    static const char* const CLASS_NAME;  // "Session"
    // Rules by "<element type>:<property name>".
    typedef std::map<std::string, std::unique_ptr<PerformanceDataConfiguration>> ConfigDataMap;

    Session(const std::string& instName, const std::string& sessionId,
            const com::vantor::pelk::bexl::io::Properties& configData,
            const std::string& persistPath);

    // Takes the record; it replaces any rule of the same key.
    void pushToConfigDataMap(int elementType, const std::string& propertyName,
                             PerformanceDataConfiguration* record);
    const ConfigDataMap& getConfigDataMap() const { return configData; }

protected:
    ~Session() override;
    void getClassDefs(ClassDefVector& classdefs) const override;

private:
    ConfigDataMap configData;
};

// The enumeration function of the loaded classes.
void instEnumerate(api::InstanceCollector& instances, const api::SessionRef& session,
                   const api::ClassDef& type, const api::PropertySet& constraints);

class Instance {
public:
    // The instance factory of the loaded classes.
    static api::InstanceRef NewInstance(const api::SessionRef& session, const api::ClassDef& type,
                                        const api::PropertySet& keyProps,
                                        const api::PropertySet& properties);
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
