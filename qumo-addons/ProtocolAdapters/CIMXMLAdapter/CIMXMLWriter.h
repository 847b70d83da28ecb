// cimxmlpa::CIMXMLWriter: the bodies of the CIMXMLUtil writers, working on a
// CIMXMLStream directly. Internal to the adapter: call CIMXMLUtil.
//
// Text content and names are escaped once in plain style and twice in
// embedded-object style (Markup::text), markup characters once in
// embedded-object style. Type kinds of the shared scalar types are told by
// their descriptor, so a value's kind costs no name comparison.
//
// Static functions only; the state of one reply lives in its stream.
#ifndef CIMXMLPA_CIMXMLWRITER_H
#define CIMXMLPA_CIMXMLWRITER_H

#include <cstddef>
#include <ostream>

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "WXNString.h"

namespace cimxmlpa {

// Markup of one writing style.
struct Markup {
    explicit Markup(bool embedded)
        : lt(embedded ? "&lt;" : "<"),
          ltLength(embedded ? 4 : 1),
          gt(embedded ? "&gt;" : ">"),
          gtLength(embedded ? 4 : 1),
          quote(embedded ? "&quot;" : "\""),
          quoteLength(embedded ? 6 : 1),
          text(embedded ? 2 : 1),
          embedded(embedded)
    {
    }
    const char* lt;
    size_t ltLength;
    const char* gt;
    size_t gtLength;
    const char* quote;
    size_t quoteLength;
    int text;  // how many times text is escaped
    bool embedded;
};

class CIMXMLWriter {
public:
    // The kinds of CIM type a value can have.
    enum TypeKind {
        KIND_OTHER,
        KIND_STRING,
        KIND_DATETIME,
        KIND_BOOLEAN,
        KIND_UNSIGNED,
        KIND_SIGNED,
        KIND_REAL,
        KIND_CHAR16
    };
    static TypeKind kindOf(const IWexaType& type);
    // Whether type is one of the shared scalar descriptors; then its kind
    // and name.
    static bool sharedType(const IWexaType& type, TypeKind& kind, const char*& name,
                           size_t& nameLength);
    // The type's name, escaped as text; the shared scalar descriptors are
    // written without asking them.
    static void typeName(CIMXMLStream& out, const IWexaType& type, const Markup& m);

    // Runs body on ostr as a CIMXMLStream: ostr itself when it is one, else
    // a stream over it that hands everything over when body ends.
    template <class Body>
    static void on(std::ostream& ostr, Body body)
    {
        if (CIMXMLStream* stream = dynamic_cast<CIMXMLStream*>(&ostr)) {
            body(*stream);
            return;
        }
        CIMXMLStream stream(ostr, 4096);
        body(stream);
        stream.flushOut();
    }

    // The failure rule, from inside a catch block: WXNNetException goes on
    // as a copy; anything else goes on unless continueOnException, when it is
    // logged under source and becomes an ERROR element (status 1) here.
    static void failed(CIMXMLStream& out, bool continueOnException, const char* source);
    // The log text of the failure in flight.
    static WXNString failureText();

    template <class Step>
    static void guarded(CIMXMLStream& out, bool continueOnException, Step step)
    {
        try {
            step();
        } catch (...) {
            failed(out, continueOnException, "CIMXMLUtil");
        }
    }

    // ---- markup ---------------------------------------------------------
    static void lt(CIMXMLStream& out, const Markup& m) { out.append(m.lt, m.ltLength); }
    static void gt(CIMXMLStream& out, const Markup& m) { out.append(m.gt, m.gtLength); }
    static void quote(CIMXMLStream& out, const Markup& m) { out.append(m.quote, m.quoteLength); }
    static void text(CIMXMLStream& out, const WXNString& s, const Markup& m)
    {
        out.appendEscaped(s, m.text);
    }
    template <size_t N>
    static void openTag(CIMXMLStream& out, const Markup& m, const char (&tag)[N])
    {
        lt(out, m);
        out.append(tag);
        gt(out, m);
    }
    template <size_t N>
    static void closeTag(CIMXMLStream& out, const Markup& m, const char (&tag)[N])
    {
        lt(out, m);
        out.appendChar('/');
        out.append(tag);
        gt(out, m);
    }
    // name="value" with a blank before it; the value escaped as text.
    template <size_t N>
    static void attribute(CIMXMLStream& out, const Markup& m, const char (&name)[N],
                          const WXNString& value)
    {
        out.appendChar(' ');
        out.append(name);
        out.appendChar('=');
        quote(out, m);
        text(out, value, m);
        quote(out, m);
    }

    // ---- frame and paths -----------------------------------------------
    static void messageHeader(CIMXMLStream& out, const WXNString& msgId,
                              const WXNString& cimVersion, const WXNString& dtdVersion);
    static void nameSpacePath(CIMXMLStream& out, const IWexaNameSpacePath& path,
                              bool continueOnException, bool embedded);
    static void classPath(CIMXMLStream& out, const IWexaInstanceName& name,
                          bool continueOnException);
    // With nameText, its nameLength bytes stand for the INSTANCENAME the
    // name writes.
    static void instancePath(CIMXMLStream& out, const IWexaInstanceName& name,
                             bool continueOnException, bool embedded,
                             const char* nameText = nullptr, size_t nameLength = 0);
    static void objectPath(CIMXMLStream& out, const IWexaInstanceName& name,
                           bool continueOnException);
    static void instanceName(CIMXMLStream& out, const IWexaInstanceName& name,
                             bool continueOnException, bool embedded);
    static const WXNString& advertisedHostName() { return CIMXMLUtil::advertisedHostName; }

    // ---- values, properties, parameters ---------------------------------
    // An assigned atomic value always has its VALUE element, an empty
    // string too; nothing is written for an unassigned one (NULL).
    static void value(CIMXMLStream& out, const IWexaValue& value, bool continueOnException,
                      bool embedded, bool addValueRefElement);
    // The same with the value's type already at hand.
    static void typedValue(CIMXMLStream& out, const IWexaValue& value, const IWexaType& type,
                           bool continueOnException, bool embedded, bool addValueRefElement);
    // The value's text form (IWexaValue::getAsString), escaped times times.
    static void valueText(CIMXMLStream& out, const IWexaValue& value, TypeKind kind, int times);
    static void array(CIMXMLStream& out, const CIMXMLUtil::ValueList& elements,
                      const IWexaType& arrayType, bool continueOnException, bool embedded);
    // ownerPath: the owner's namespace path when the caller holds it
    // already (its content may be null), else null.
    typedef WXNSmrPtr<IWexaNameSpacePath> PathHolder;
    static void property(CIMXMLStream& out, IWexaObject& owner, const IWexaProperty& property,
                         bool continueOnException, const CIMXMLUtil::OriginDictionary& dictionary,
                         bool embedded, const PathHolder* ownerPath);
    static void propertyByIndexOrName(CIMXMLStream& out, IWexaObject& owner,
                                      const WXNString& propertyName, size_t index,
                                      bool continueOnException,
                                      const CIMXMLUtil::OriginDictionary& dictionary,
                                      bool embedded, const PathHolder* ownerPath);
    // The quick way for a property or key of the model's own classes in
    // plain style, written from the memo's ready-made markup of the class
    // (position: where the object or name holds it). False, with nothing
    // written, where it does not fit: then the general way.
    static bool directProperty(CIMXMLStream& out, const WXNString& className,
                               const IWexaProperty& property, size_t position,
                               const PathHolder& path);
    static bool directKey(CIMXMLStream& out, const WXNString& className, const IWexaProperty& key,
                          size_t position, const PathHolder& path);
    // Both of them; formSet is a CIMXMLWriterMemo::FormSet.
    static bool direct(CIMXMLStream& out, int formSet, const WXNString& className,
                       const IWexaProperty& property, size_t position, const PathHolder& path);
    // The namespace path of an object's instance name, or null.
    static PathHolder pathOf(const IWexaObject& object);
    // The same path as the model's own object and name hold it, or null
    // when the object is another implementation's (then ask pathOf).
    static const PathHolder* storedPathOf(const IWexaObject& object);
    // A null dictionary, shared by every reply.
    static const CIMXMLUtil::OriginDictionary& noDictionary();
    static void propertyOrigin(CIMXMLStream& out, const WXNString& propertyName,
                               const CIMXMLUtil::OriginDictionary& dictionary, bool embedded);
    static void parameter(CIMXMLStream& out, const IWexaActualParameter& parameter,
                          bool isIntrinsic);

    // ---- instances ------------------------------------------------------
    // touched: the object's properties were asked for ahead already.
    static void instance(CIMXMLStream& out, IWexaObject& object,
                         const CIMXMLUtil::PropertyList& propertyList, bool continueOnException,
                         const WXNSmrPtr<IWexaClass>& cls, bool includeClassOrigin,
                         bool embedded, bool touched = false);
    // VALUE.NAMEDINSTANCE, VALUE.INSTANCEWITHPATH or VALUE.OBJECTWITHPATH.
    enum Wrapper { NAMED_INSTANCE, INSTANCE_WITH_PATH, OBJECT_WITH_PATH };
    static void wrappedInstance(CIMXMLStream& out, Wrapper wrapper, IWexaObject& object,
                                const CIMXMLUtil::PropertyList& propertyList,
                                bool continueOnException, const WXNSmrPtr<IWexaClass>& cls,
                                bool includeClassOrigin);
    static void object(CIMXMLStream& out, IWexaObject& object, bool continueOnException,
                       const WXNSmrPtr<IWexaClass>& cls, bool includeClassOrigin,
                       bool embedded);

    // ---- class metadata -------------------------------------------------
    static void cimClass(CIMXMLStream& out, const IWexaClass& cls,
                         const CIMXMLUtil::PropertyList& propertyList, bool includeQualifiers,
                         bool includeClassOrigin, bool localOnly);
    static void qualifierDef(CIMXMLStream& out, const qumo::IQualifierDef& definition);
    static void qualifier(CIMXMLStream& out, const qumo::IQualifier& qualifier,
                          const IWexaClass& cls);
    static void propertyDef(CIMXMLStream& out, const qumo::IPropertyDef& definition,
                            const IWexaClass& cls, bool includeQualifiers, bool localOnly,
                            bool includeClassOrigin);
    static void parameterDef(CIMXMLStream& out, const qumo::IParameterDef& definition,
                             const IWexaClass& cls, bool includeQualifiers, bool localOnly);
    static void method(CIMXMLStream& out, const qumo::IMethodDef& definition,
                       const IWexaClass& cls, bool includeQualifiers, bool localOnly,
                       bool includeClassOrigin);
    static void classObjectWithPath(CIMXMLStream& out, const WXNSmrPtr<IWexaClass>& cls,
                                    const WXNSmrPtr<IWexaNameSpacePath>& path,
                                    const CIMXMLUtil::PropertyList& propertyList,
                                    bool continueOnException, bool includeQualifiers,
                                    bool includeClassOrigin, bool localOnly);

    // ---- table rows -----------------------------------------------------
    static void tableCellDeclaration(CIMXMLStream& out, const WXNString& column, size_t position);

private:
    CIMXMLWriter() = delete;

    static void writeWrapped(CIMXMLStream& out, Wrapper wrapper, IWexaObject& object,
                             const CIMXMLUtil::PropertyList& propertyList,
                             bool continueOnException, const WXNSmrPtr<IWexaClass>& cls,
                             bool includeClassOrigin);
};

}  // namespace cimxmlpa

#endif
