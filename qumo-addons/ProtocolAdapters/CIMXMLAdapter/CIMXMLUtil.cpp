// The public face of the adapter's writer: each call runs on a CIMXMLStream
// (the caller's, or one over the caller's stream) and hands the work to
// CIMXMLWriter. Also the shared texts, the advertised host name, the tag
// writers, the pulled-enumeration parameters, the class lookup and the
// table rows.
#include "CIMXMLUtil.h"

#include "AdapterUtils.h"
#include "CIMXMLWriter.h"
#include "IWexaRepository.h"
#include "WexaProviderPluginManager.h"

namespace cimxmlpa {

const WXNString CIMXMLUtil::XML_LT("&lt;");
const WXNString CIMXMLUtil::XML_GT("&gt;");
const WXNString CIMXMLUtil::XML_QUOTE("&quot;");
const WXNString CIMXMLUtil::HTML_LINE_FEED("&#10;");
const WXNString CIMXMLUtil::HTML_SPACE("&#32;");

WXNString CIMXMLUtil::advertisedHostName;

// ---- tag writers --------------------------------------------------------

std::ostream& CIMXMLUtil::insertHTMLOpenTag(std::ostream& ostr, const WXNString& tag,
                                            bool inEmbeddedObjectStyle, const WXNString& name1,
                                            const WXNString& value1, const WXNString& name2,
                                            const WXNString& value2)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        const Markup m(inEmbeddedObjectStyle);
        CIMXMLWriter::lt(out, m);
        out.append(tag);
        const WXNString* const pairs[2][2] = {{&name1, &value1}, {&name2, &value2}};
        for (const auto& pair : pairs) {
            if (pair[0]->isNull())
                continue;
            out.appendChar(' ');
            out.append(*pair[0]);
            out.appendChar('=');
            CIMXMLWriter::quote(out, m);
            out.append(*pair[1]);
            CIMXMLWriter::quote(out, m);
        }
        CIMXMLWriter::gt(out, m);
    });
    return ostr;
}

std::ostream& CIMXMLUtil::insertHTMLCloseTag(std::ostream& ostr, const WXNString& tag,
                                             bool inEmbeddedObjectStyle)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        const Markup m(inEmbeddedObjectStyle);
        CIMXMLWriter::lt(out, m);
        out.appendChar('/');
        out.append(tag);
        CIMXMLWriter::gt(out, m);
    });
    return ostr;
}

// ---- frame --------------------------------------------------------------

void CIMXMLUtil::streamMessageHeader(std::ostream& ostr, const WXNString& msgId,
                                     const WXNString& strCIMVersion,
                                     const WXNString& strDTDVersion)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::messageHeader(out, msgId, strCIMVersion, strDTDVersion);
    });
}

void CIMXMLUtil::streamMessageTrailer(std::ostream& ostr)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) { out.append("</MESSAGE></CIM>\n"); });
}

void CIMXMLUtil::streamEndOfSequence(std::ostream& ostr, bool endOfSequence)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        out.append("<PARAMVALUE NAME=\"EndOfSequence\" PARAMTYPE=\"boolean\">\n<VALUE>");
        if (endOfSequence)
            out.append("TRUE");
        else
            out.append("FALSE");
        out.append("</VALUE>\n</PARAMVALUE>\n");
    });
}

void CIMXMLUtil::streamEnumerationContext(std::ostream& ostr, const WXNString& enumContextValue)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        out.append("<PARAMVALUE NAME=\"EnumerationContext\" PARAMTYPE=\"string\">\n<VALUE>");
        // A client hands the context back, so it is escaped like any text.
        out.appendEscaped(enumContextValue, 1);
        out.append("</VALUE>\n</PARAMVALUE>\n");
    });
}

// ---- paths --------------------------------------------------------------

void CIMXMLUtil::streamNameSpacePath(std::ostream& ostr, const IWexaNameSpacePath& path,
                                     bool continueOnException, bool inEmbeddedObjectStyle)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::nameSpacePath(out, path, continueOnException, inEmbeddedObjectStyle);
    });
}

void CIMXMLUtil::streamClassPath(std::ostream& ostr, const IWexaInstanceName& name,
                                 bool continueOnException)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::classPath(out, name, continueOnException);
    });
}

void CIMXMLUtil::streamInstancePath(std::ostream& ostr, const IWexaInstanceName& name,
                                    bool continueOnException, bool inEmbeddedObjectStyle)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::instancePath(out, name, continueOnException, inEmbeddedObjectStyle);
    });
}

void CIMXMLUtil::streamObjectPath(std::ostream& ostr, const IWexaInstanceName& name,
                                  bool continueOnException)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::objectPath(out, name, continueOnException);
    });
}

void CIMXMLUtil::streamInstanceName(std::ostream& ostr, const IWexaInstanceName& name,
                                    bool continueOnException, bool inEmbeddedObjectStyle)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::instanceName(out, name, continueOnException, inEmbeddedObjectStyle);
    });
}

WXNString CIMXMLUtil::getClassNamespace(const IWexaObject& object)
{
    const WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    if (name.IsNull())
        return WXNString();
    const WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
    if (path.IsNull())
        return WXNString();
    return path->getLocalNameSpacePath();
}

bool CIMXMLUtil::initializeAdvertisedHostName(const WXNString& hostName)
{
    if (!advertisedHostName.isNull())
        return false;
    advertisedHostName = hostName;
    return true;
}

// ---- values -------------------------------------------------------------

void CIMXMLUtil::streamValue(std::ostream& ostr, const IWexaValue& value, bool continueOnException,
                             bool inEmbeddedObjectStyle, bool /*forceEmptyValueTags*/,
                             bool addValueRefElemet)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::value(out, value, continueOnException, inEmbeddedObjectStyle,
                            addValueRefElemet);
    });
}

void CIMXMLUtil::streamArray(std::ostream& ostr, const ValueList& elements,
                             const IWexaType& arrayType, bool continueOnException,
                             bool inEmbeddedObjectStyle, bool /*forceEmptyValueTags*/)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::array(out, elements, arrayType, continueOnException, inEmbeddedObjectStyle);
    });
}

void CIMXMLUtil::streamProperty(std::ostream& ostr, IWexaObject& owner,
                                const IWexaProperty& property, bool continueOnException,
                                const OriginDictionary& dictionary,
                                const WXNSmrPtr<IWexaClass>& /*cls*/, bool inEmbeddedObjectStyle)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::property(out, owner, property, continueOnException, dictionary,
                               inEmbeddedObjectStyle, nullptr);
    });
}

void CIMXMLUtil::streamPropertyByIndexOrName(std::ostream& ostr, IWexaObject& owner,
                                             const WXNString& propertyName, size_t index,
                                             bool continueOnException,
                                             const OriginDictionary& dictionary,
                                             const WXNSmrPtr<IWexaClass>& /*cls*/,
                                             bool inEmbeddedObjectStyle)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::propertyByIndexOrName(out, owner, propertyName, index, continueOnException,
                                            dictionary, inEmbeddedObjectStyle, nullptr);
    });
}

void CIMXMLUtil::streamPropertyOrigin(std::ostream& ostr, const WXNString& propertyName,
                                      const OriginDictionary& dictionary,
                                      bool inEmbeddedObjectStyle)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::propertyOrigin(out, propertyName, dictionary, inEmbeddedObjectStyle);
    });
}

void CIMXMLUtil::streamParameter(std::ostream& ostr, const IWexaActualParameter& parameter,
                                 bool isIntrinsic, bool /*continueOnException*/)
{
    CIMXMLWriter::on(ostr,
                     [&](CIMXMLStream& out) { CIMXMLWriter::parameter(out, parameter, isIntrinsic); });
}

// ---- instances ----------------------------------------------------------

void CIMXMLUtil::streamInstance(std::ostream& ostr, IWexaObject& object,
                                const PropertyList& propertyList, bool continueOnException,
                                const WXNSmrPtr<IWexaClass>& cls, bool includeClassOrigin,
                                bool inEmbeddedObjectStyle)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::instance(out, object, propertyList, continueOnException, cls,
                               includeClassOrigin, inEmbeddedObjectStyle);
    });
}

void CIMXMLUtil::streamValueNamedInstance(std::ostream& ostr, IWexaObject& object,
                                          const PropertyList& propertyList,
                                          bool continueOnException,
                                          const WXNSmrPtr<IWexaClass>& cls,
                                          bool includeClassOrigin)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::wrappedInstance(out, CIMXMLWriter::NAMED_INSTANCE, object, propertyList,
                                      continueOnException, cls, includeClassOrigin);
    });
}

void CIMXMLUtil::streamInstanceWithPath(std::ostream& ostr, IWexaObject& object,
                                        const PropertyList& propertyList,
                                        bool continueOnException,
                                        const WXNSmrPtr<IWexaClass>& cls, bool includeClassOrigin)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::wrappedInstance(out, CIMXMLWriter::INSTANCE_WITH_PATH, object, propertyList,
                                      continueOnException, cls, includeClassOrigin);
    });
}

void CIMXMLUtil::streamValueObjectWithPath(std::ostream& ostr, IWexaObject& object,
                                           const PropertyList& propertyList,
                                           bool continueOnException,
                                           const WXNSmrPtr<IWexaClass>& cls,
                                           bool includeClassOrigin)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::wrappedInstance(out, CIMXMLWriter::OBJECT_WITH_PATH, object, propertyList,
                                      continueOnException, cls, includeClassOrigin);
    });
}

void CIMXMLUtil::streamObject(std::ostream& ostr, IWexaObject& object,
                              const PropertyList& /*propertyList*/, bool continueOnException,
                              const WXNSmrPtr<IWexaClass>& cls, bool includeClassOrigin,
                              bool inEmbeddedObjectStyle)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::object(out, object, continueOnException, cls, includeClassOrigin,
                             inEmbeddedObjectStyle);
    });
}

WXNSmrPtr<IWexaClass> CIMXMLUtil::getWexaClass(const IWexaObject& object)
{
    WXNSmrPtr<IWexaClass> result;
    const WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    if (name.IsNull())
        return result;
    const WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
    if (path.IsNull())
        return result;
    const WXNString classNamespace = path->getLocalNameSpacePath();
    const WXNString className = object.getClassName();
    static const char* const source = "cimxmlpa::CIMXMLUtil::getWexaClass";
    try {
        WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager != nullptr) {
            const WXNSmrPtr<IWexaRepository> repository = manager->getRepository();
            if (!repository.IsNull())
                result = repository->getClass(classNamespace, className);
        }
    } catch (const WexaBaseException& e) {
        AdapterUtils::log(source,
                          e.getType() + " Exception thrown in '" + e.getWhere() + "': " +
                              e.getMessage() + ", classNamespace=" + classNamespace +
                              ", className=" + className,
                          WexaTraceLog::WEXA_ERROR);
        result = WXNSmrPtr<IWexaClass>();
    } catch (...) {
        AdapterUtils::log(source,
                          WXNString("Unknown exception. classNamespace=") + classNamespace +
                              ", className=" + className,
                          WexaTraceLog::WEXA_ERROR);
        result = WXNSmrPtr<IWexaClass>();
    }
    return result;
}

// ---- class metadata -----------------------------------------------------

void CIMXMLUtil::streamClass(std::ostream& ostr, const IWexaClass& cls,
                             const PropertyList& propertyList, bool includeQualifiers,
                             bool includeClassOrigin, bool localOnly)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::cimClass(out, cls, propertyList, includeQualifiers, includeClassOrigin,
                               localOnly);
    });
}

void CIMXMLUtil::streamQualifierDef(std::ostream& ostr, const qumo::IQualifierDef* definition)
{
    if (definition == nullptr)
        return;
    CIMXMLWriter::on(ostr,
                     [&](CIMXMLStream& out) { CIMXMLWriter::qualifierDef(out, *definition); });
}

void CIMXMLUtil::streamQualifier(std::ostream& ostr, const qumo::IQualifier& qualifier,
                                 const IWexaClass& cls)
{
    CIMXMLWriter::on(ostr,
                     [&](CIMXMLStream& out) { CIMXMLWriter::qualifier(out, qualifier, cls); });
}

void CIMXMLUtil::streamPropertyDef(std::ostream& ostr, const qumo::IPropertyDef& definition,
                                   const IWexaClass& cls, bool includeQualifiers, bool localOnly,
                                   bool includeClassOrigin)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::propertyDef(out, definition, cls, includeQualifiers, localOnly,
                                  includeClassOrigin);
    });
}

void CIMXMLUtil::streamParameterDef(std::ostream& ostr, const qumo::IParameterDef& definition,
                                    const IWexaClass& cls, bool includeQualifiers, bool localOnly)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::parameterDef(out, definition, cls, includeQualifiers, localOnly);
    });
}

void CIMXMLUtil::streamMethod(std::ostream& ostr, const qumo::IMethodDef& definition,
                              const IWexaClass& cls, bool includeQualifiers, bool localOnly,
                              bool includeClassOrigin)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::method(out, definition, cls, includeQualifiers, localOnly,
                             includeClassOrigin);
    });
}

void CIMXMLUtil::streamIParamQueryResultClass(std::ostream& ostr,
                                              const WXNSmrPtr<IWexaClass>& cls)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        out.append("<PARAMVALUE NAME=\"QueryResultClass\">\n");
        if (!cls.IsNull())
            CIMXMLWriter::cimClass(out, *cls, PropertyList(), true, true, false);
        out.append("</PARAMVALUE>\n");
    });
}

void CIMXMLUtil::streamValueClassObjectWithPath(std::ostream& ostr,
                                                const WXNSmrPtr<IWexaClass>& cls,
                                                const WXNSmrPtr<IWexaNameSpacePath>& path,
                                                const PropertyList& propertyList,
                                                bool continueOnException, bool includeQualifiers,
                                                bool includeClassOrigin, bool localOnly)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::classObjectWithPath(out, cls, path, propertyList, continueOnException,
                                          includeQualifiers, includeClassOrigin, localOnly);
    });
}

// ---- table rows ---------------------------------------------------------

void CIMXMLUtil::streamTableCellDeclaration(std::ostream& ostr, const WXNString& column,
                                            size_t position)
{
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        CIMXMLWriter::tableCellDeclaration(out, column, position);
    });
}

void CIMXMLUtil::streamTableRowDeclaration(std::ostream& ostr,
                                           const WXNSmrPtr<WXNValSlist<WXNString> >& columns)
{
    if (columns.IsNull())
        return;
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        out.append("<TABLEROW.DECLARATION>\n");
        WXNValSlistIterator<WXNString> next(*columns);
        size_t position = 0;
        while (next())
            CIMXMLWriter::tableCellDeclaration(out, next.key(), position++);
        out.append("</TABLEROW.DECLARATION>\n");
    });
}

void CIMXMLUtil::streamTableRow(std::ostream& ostr,
                                const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >& row)
{
    if (row.IsNull())
        return;
    CIMXMLWriter::on(ostr, [&](CIMXMLStream& out) {
        out.append("<TABLEROW>");
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > next(*row);
        while (next()) {
            // A cell without a value cannot be written: that failure goes on.
            const WXNSmrPtr<IWexaValue> cell = next.key()->getValue();
            CIMXMLWriter::value(out, *cell, true, false, false);
        }
        out.append("</TABLEROW>\n");
    });
}

}  // namespace cimxmlpa
