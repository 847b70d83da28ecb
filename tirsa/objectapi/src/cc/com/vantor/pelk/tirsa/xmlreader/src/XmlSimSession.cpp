#include "XmlSimSession.h"

#include "PDCConfigDataParser.h"
#include "XmlReaderClassDef.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;

const char* const Session::CLASS_NAME = "Session";

Session::Session(const std::string& instName, const std::string& sessionId,
                 const com::vantor::pelk::bexl::io::Properties& configData,
                 const std::string& persistPath)
    : AnyClassDefSession(instName, sessionId, configData, persistPath)
{
}

Session::~Session() = default;

void Session::pushToConfigDataMap(int elementType, const std::string& propertyName,
                                  PerformanceDataConfiguration* record)
{
    StackTrack track("pushToConfigDataMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::unique_ptr<PerformanceDataConfiguration> owned(record);
    configData[std::to_string(elementType) + ":" + propertyName] = std::move(owned);
}

void Session::getClassDefs(ClassDefVector&) const
{
    StackTrack track("getClassDefs()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

void instEnumerate(api::InstanceCollector&, const api::SessionRef&, const api::ClassDef&,
                   const api::PropertySet&)
{
    StackTrack track("instEnumerate()", "", NAMESPACE_NAME, __LINE__);
}

api::InstanceRef Instance::NewInstance(const api::SessionRef&, const api::ClassDef&,
                                       const api::PropertySet&, const api::PropertySet&)
{
    StackTrack track("NewInstance()", "Instance", NAMESPACE_NAME, __LINE__);
    return api::InstanceRef();
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
