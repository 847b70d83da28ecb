#include "XmlReaderScaffolding.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/QualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;

const char CIM_ManagedElement::CLASS_NAME[] = "CIM_ManagedElement";
const char VANTOR_Base::CLASS_NAME[] = "VANTOR_Base";
const char XMLReader_Dummy::CLASS_NAME[] = "XMLReader_Dummy";

// ---------------------------------------------------------------- roots

CIM_ManagedElement::CIM_ManagedElement(const api::SessionRef& session)
    : api::base::InstanceOps(session)
{
}

CIM_ManagedElement::CIM_ManagedElement(const api::SessionRef& session,
                                       const api::PropertySet& keys)
    : api::base::InstanceOps(session)
{
    StackTrack track("CIM_ManagedElement()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    setKeyProperties(keys);
}

CIM_ManagedElement::~CIM_ManagedElement() = default;

VANTOR_Base::VANTOR_Base(const api::SessionRef& session)
    : api::base::InstanceOps(session), CIM_ManagedElement(session)
{
}

VANTOR_Base::VANTOR_Base(const api::SessionRef& session, const api::PropertySet& keys)
    : api::base::InstanceOps(session), CIM_ManagedElement(session)
{
    StackTrack track("VANTOR_Base()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    setKeyProperties(keys);
}

VANTOR_Base::~VANTOR_Base() = default;

// ---------------------------------------------------------------- XMLReader_Dummy

namespace {
// Linked twice, as the module always has.
ClassRegistrar DUMMY_REGISTRAR_1(&XMLReader_Dummy::classDef);
ClassRegistrar DUMMY_REGISTRAR_2(&XMLReader_Dummy::classDef);
}  // namespace

XMLReader_Dummy::XMLReader_Dummy(const api::SessionRef& session)
    : api::base::InstanceOps(session), VANTOR_Base(session)
{
}

XMLReader_Dummy::XMLReader_Dummy(const api::SessionRef& session, const api::PropertySet& keys)
    : api::base::InstanceOps(session), VANTOR_Base(session)
{
    StackTrack track("XMLReader_Dummy()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    setKeyProperties(keys);
}

XMLReader_Dummy::~XMLReader_Dummy() = default;

const api::ClassDef& XMLReader_Dummy::classDef()
{
    StackTrack track("classDef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    static const api::meta::Qualifier description(
        api::getDescriptionQualifierDef(),
        api::Value("[See documentation for description.]", api::Type::TYPE_STRING), nullptr);
    static const api::meta::Qualifier isLeaf(api::getVantor_isleafQualifierDef(),
                                             api::Value(true, api::Type::TYPE_BOOLEAN),
                                             &description);
    static const ClassDef cd(&api::VANTOR_Base::classDef(), CLASS_NAME, &isLeaf, nullptr, nullptr,
                             &instCollect, &instFactory, &relatedInsts, &associatorsInsts,
                             &referencesInsts, nullptr, nullptr, false, false, false);
    return cd;
}

void XMLReader_Dummy::instCollect(api::InstanceCollector&, const api::SessionRef&,
                                  const api::ClassDef&, const api::PropertySet&)
{
    StackTrack track("instCollect()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

api::InstanceRef XMLReader_Dummy::instFactory(const api::SessionRef& session, const api::ClassDef&,
                                              const api::PropertySet& keyProps,
                                              const api::PropertySet&)
{
    StackTrack track("instFactory()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return api::InstanceRef(new XMLReader_Dummy(session, keyProps));
}

void XMLReader_Dummy::relatedInsts(api::InstanceCollector&, const ClassDef::ConstInstanceVector&,
                                   const api::ClassDef&, const std::string&)
{
    StackTrack track("relatedInsts()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

void XMLReader_Dummy::associatorsInsts(api::InstanceCollector&, const api::ConstInstanceRef&,
                                       const api::ClassDef&, const api::ClassDef&,
                                       const std::string&, const std::string&,
                                       const api::PropertySet&)
{
    StackTrack track("associatorsInsts()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

void XMLReader_Dummy::referencesInsts(api::InstanceCollector&, const api::ConstInstanceRef& source,
                                      const api::ClassDef&, const api::ClassDef&,
                                      const std::string&, const api::PropertySet&)
{
    StackTrack track("referencesInsts()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (source)
        (void)source->getSession();
}

const api::ClassDef& XMLReader_Dummy::getClass() const
{
    StackTrack track("getClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return classDef();
}

api::Value XMLReader_Dummy::invokeMethod(const std::string& name, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethod()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::MethodDef& method = getClass().getMethod(name, false);
    method.isLegal(parameters, false, true);
    throw api::Exception(0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                         api::ERROR_FAMILY_OPERATION_NOT_FOUND, 0, 0,
                         "Method " + name + " not found.");
}

void XMLReader_Dummy::privilegedPopulate()
{
    StackTrack track("privilegedPopulate()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

void XMLReader_Dummy::setDefaultKeyProperties()
{
    StackTrack track("setDefaultKeyProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

void XMLReader_Dummy::setDefaultNonKeyProperties()
{
    StackTrack track("setDefaultNonKeyProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
