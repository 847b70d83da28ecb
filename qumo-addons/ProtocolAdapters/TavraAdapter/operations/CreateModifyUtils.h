// tavra::CreateModifyUtils: turns the parsed body of a REST write request
// into CIM data: the instance of a create or modify (with the key
// properties of the request URI added) and the input parameters of a method
// call. The body's instance element names class and namespace in its
// namespace URI; each child element is one property or parameter, typed by
// the class definition. Text values are read by the shared reader in the
// body's lexical forms (parseAtomicValue). Every failure is a
// tavra::TavraException.
//
// Ownership: made on an operation's stack while it reads its request; the
// built objects belong to the caller, the elements to the request's model.
// Thread-safety: one per request thread; the class repository is only read.
#ifndef TAVRA_CREATE_MODIFY_UTILS_H
#define TAVRA_CREATE_MODIFY_UTILS_H

#include <cstddef>
#include <list>
#include <string>

#include "CIMValueText.h"
#include "Element.h"
#include "IPropertyDef.h"
#include "IWexaActualParameter.h"
#include "IWexaObject.h"
#include "IWexaRepository.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CimOverTavraHttpRequest;
class WexaProviderPluginManager;

namespace tavra {

namespace visitors {
class TavraWexaObject;
}

class CreateModifyUtils {
public:
    typedef WXNSmrPtr<xml::Element> ElementPtr;
    typedef std::list<ElementPtr> ElementList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > ParameterList;

    CreateModifyUtils();

    // The first child of the first entry's content; null without one (an
    // absent feed, entry or content is logged).
    ElementPtr getInstanceElement(const CimOverTavraHttpRequest& request) const;
    void extractClassAndNamespace(const ElementPtr& element, WXNString& className,
                                  WXNString& nameSpace) const;
    WXNSmrPtr<IWexaObject> makeWexaObject(const ElementPtr& instanceElement) const;
    // The body's instance with the URI's keys added; null without one.
    WXNSmrPtr<IWexaObject> makeWexaObject(const CimOverTavraHttpRequest& request) const;
    WXNSmrPtr<IWexaObject> appendUriKeyProperties(const CimOverTavraHttpRequest& request,
                                                  const WXNSmrPtr<IWexaObject>& object) const;
    WXNSmrPtr<visitors::TavraWexaObject> makeTavraWexaObject(
        const CimOverTavraHttpRequest& request) const;
    std::string getEntryEtag(const CimOverTavraHttpRequest& request) const;
    // Never null; empty without an instance element.
    ParameterList extractParameters(const CimOverTavraHttpRequest& request) const;

    bool isKey(const qumo::IPropertyDef& def) const;
    template <class Def>
    bool isEmbeddedInstance(const Def& def) const;
    template <class Def>
    bool isReference(const Def& def) const;
    template <class Def>
    bool isArrayEmbeddedInstances(const Def& def) const;
    template <class Def>
    bool isArrayOfReferences(const Def& def) const;
    template <class Def>
    WXNSmrPtr<IWexaType> getTypeParameter(const Def& def, const WXNString& name) const;
    template <class Def>
    WXNSmrPtr<IWexaValue> getValue(const Def& def, ElementList::const_iterator current,
                                   const ElementList& elements) const;
    // index: the element's place in its array, which a refusal names.
    template <class Def>
    WXNSmrPtr<IWexaValue> getValueFromElement(const Def& def, const ElementPtr& element,
                                              std::size_t index = CIMValueText::whole) const;

    // The text in the shared reader's form (XML Schema's for Atom, JSON's
    // for JSON); a refused text is a request error naming what ("Property",
    // "Parameter") name, the text (an array's element with its place,
    // index) and what the type takes.
    WXNSmrPtr<IWexaValue> parseAtomicValue(const IWexaType& type, const std::string& text, CIMValueText::Form form,
                                           const char* what, const WXNString& name,
                                           std::size_t index = CIMValueText::whole) const;

private:
    CreateModifyUtils(const CreateModifyUtils&) = delete;
    CreateModifyUtils& operator=(const CreateModifyUtils&) = delete;

    WexaProviderPluginManager* pluginManager;
    WXNSmrPtr<IWexaRepository> repository;
};

}  // namespace tavra

#endif
