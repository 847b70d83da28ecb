// cimxmlpa::DeclaredTyping: gives a value that came in a request the CIM
// type its property or parameter declaration names. The reader types a
// VALUE by the request's own TYPE or PARAMTYPE, and a VALUE without one
// (every IPARAMVALUE) is plain text; the class decides what it must be.
// Text is read by the shared reader in its CIM-XML forms (CIMValueText),
// instance-path text for references and INSTANCE text for embedded
// instances; a refusal names what was given and what the declaration
// takes. SetProperty, CreateInstance, ModifyInstance and InvokeMethod all
// type through here, before any provider is called.
//
// Static functions only, no state: safe from any request thread. The
// values and instances handed out are new (or the argument itself, when it
// already has the declared type) and shared through their handles; the
// definitions found are borrowed from the class, which the caller keeps.
#ifndef CIMXMLPA_DECLARED_TYPING_H
#define CIMXMLPA_DECLARED_TYPING_H

#include <cstddef>

#include "AdapterUtils.h"
#include "CIMOMException.h"
#include "CIMValueText.h"
#include "IMethodDef.h"
#include "IParameterDef.h"
#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "IWexaObject.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaOperationHandlerContext;

namespace cimxmlpa {

class DeclaredTyping {
public:
    // What did not convert: a text (byText) that the declared type does not
    // take, or else a value of another shape (an array for a scalar, a
    // reference for a number). In an array it is one element's: index is
    // its place (else CIMValueText::whole) and element the element.
    struct Refusal {
        bool byText = false;
        WXNString text;
        std::size_t index = CIMValueText::whole;
        WXNSmrPtr<IWexaValue> element;
    };

    // The value in the declared type; null when it does not convert, with
    // what did not in refusal when given. A CIM NULL stays NULL, typed as
    // declared, and so does a VALUE.NULL element; a VALUE whose own TYPE
    // refused its text is read again in the declared type. An empty VALUE
    // (<VALUE></VALUE>, <VALUE/>, blanks alone), which the reader gives as
    // a NULL, is refused as the empty text it is where the type takes no
    // empty text (a number, a flag, a date), alone or as an element of an
    // array: a client writes NULL by leaving the VALUE out (VALUE.NULL in
    // an array); a string takes it. embedded: the declaration carries
    // EmbeddedInstance or EmbeddedObject.
    static WXNSmrPtr<IWexaValue> toDeclared(const WXNSmrPtr<IWexaValue>& value,
                                            const IWexaType& declared, bool embedded,
                                            Refusal* refusal = nullptr);
    // The same for a property or parameter definition.
    template <class Definition>
    static WXNSmrPtr<IWexaValue> toDeclared(const WXNSmrPtr<IWexaValue>& value,
                                            const Definition& definition, Refusal* refusal = nullptr)
    {
        return toDeclared(value, definition.getType(), isEmbedded(definition), refusal);
    }

    // The client's text of a refusal of given for what ("Property",
    // "Parameter") name: what it was given (an element's with its place)
    // and what the declaration takes.
    static WXNString refusalText(const char* what, const WXNString& name, const IWexaType& declared,
                                 bool embedded, const WXNSmrPtr<IWexaValue>& given, const Refusal& refusal);
    template <class Definition>
    static WXNString refusalText(const char* what, const Definition& definition,
                                 const WXNSmrPtr<IWexaValue>& given, const Refusal& refusal)
    {
        return refusalText(what, definition.getName(), definition.getType(), isEmbedded(definition), given,
                           refusal);
    }

    // One text in the CIM-XML form of the scalar type typeName (the shared
    // reader's); null when it is not in that form. A type name the reader
    // does not know keeps the text.
    static WXNSmrPtr<IWexaValue> fromText(const WXNString& text, const WXNString& typeName);

    static bool isEmbedded(const qumo::IQualified& definition);
    // A qualifier that is present and not false (a flag without a value is
    // true).
    static bool isSet(const qumo::IQualified& definition, const char* qualifier);

    // The class as the server's repository gives it through the handler
    // context; null without a context, for a class the repository does not
    // know, and for a class registered without any definitions, which
    // leaves nothing to check.
    static WXNSmrPtr<IWexaClass> findClass(IWexaOperationHandlerContext* context,
                                           const WXNString& nameSpace, const WXNString& className);
    // Names compare without regard to case, as CIM names do; null when the
    // class or method has no such element.
    static const qumo::IPropertyDef* findProperty(const IWexaClass& cimClass,
                                                  const WXNString& name);
    static const qumo::IMethodDef* findMethod(const IWexaClass& cimClass, const WXNString& name);
    static const qumo::IParameterDef* findParameter(const qumo::IMethodDef& method,
                                                    const WXNString& name);

    // A copy of instance (same class and path) whose properties carry the
    // declared names and types. Null when a property is not declared by the
    // class, appears twice or does not convert; fault then says which.
    static WXNSmrPtr<IWexaObject> typeInstance(IWexaObject& instance, const IWexaClass& cimClass,
                                               WXNString& fault);

    // What CreateInstance and ModifyInstance hand on: instance typed from
    // its class, or instance itself when the class has nothing to check
    // against. Null after a refusal, which is logged at error from source
    // and recorded on op as status 4 with the refusal's text.
    template <class Op>
    static WXNSmrPtr<IWexaObject> checkedInstance(Op& op, IWexaOperationHandlerContext* context,
                                                  const WXNSmrPtr<IWexaObject>& instance,
                                                  const char* source);

private:
    DeclaredTyping() = delete;
};

template <class Op>
WXNSmrPtr<IWexaObject> DeclaredTyping::checkedInstance(Op& op,
                                                       IWexaOperationHandlerContext* context,
                                                       const WXNSmrPtr<IWexaObject>& instance,
                                                       const char* source)
{
    const WXNSmrPtr<IWexaClass> cimClass =
        findClass(context, op.getNameSpace(), instance->getClassName());
    if (cimClass.IsNull())
        return instance;
    WXNString fault;
    const WXNSmrPtr<IWexaObject> typed = typeInstance(*instance, *cimClass, fault);
    if (typed.IsNull()) {
        AdapterUtils::log(source, fault, WexaTraceLog::WEXA_ERROR);
        op.setErrorContext(CIMOMException(source, fault, 4));
    }
    return typed;
}

}  // namespace cimxmlpa

#endif
