// InstanceItemWriter: writes the items of a streamed enumeration reply
// straight into the reply's output, in the very bytes the reply tree would
// print, without building a tree per instance. Atomic values are written
// directly; references, embedded instances, arrays, endpoint references and
// any property that fails take the tree writers, one property at a time,
// and are printed at once. One object serves one reply on one thread.
#ifndef WSMAN_INSTANCE_ITEM_WRITER_H
#define WSMAN_INSTANCE_ITEM_WRITER_H

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "CIMXMLModelAccess.h"
#include "IWexaClass.h"
#include "SOAPElement.h"
#include "WSManUtil.h"

class IWexaObject;
class IWexaProperty;
class MessageContext;

class InstanceItemWriter {
public:
    // respType gives the item's form: the instance alone, the instance and
    // its endpoint reference in an Item (with the reply's WS-Management
    // prefix), or the endpoint reference alone.
    InstanceItemWriter(const WXNSmrPtr<MessageContext>& msgContext, WSManUtil::RESPONSE_TYPE respType,
                       const WSManUtil::NameListPtr& propertyList, bool continueOnException,
                       const WXNSmrPtr<IWexaClass>& objectClass);
    ~InstanceItemWriter();

    // Writes the item of one instance; a failure the tree writers would let
    // through is let through, and nothing of that item is written.
    void write(std::ostream& out, IWexaObject& object);

private:
    InstanceItemWriter(const InstanceItemWriter&) = delete;
    InstanceItemWriter& operator=(const InstanceItemWriter&) = delete;

    void writeInstance(IWexaObject& object);
    // One property by index or (index -1) by name.
    void writeProperty(IWexaObject& object, const WXNString& name, size_t index);
    // Whether the property went out directly; false leaves it to the tree.
    bool writeAtomic(IWexaObject& object, const WXNString& name, size_t index);
    // The atomic value at index of an object of the model's own classes,
    // read in place; NIL is a typed value that holds nothing; ELSEWHERE
    // leaves it to the general reading.
    enum InPlace { READ, NIL, NO_VALUE, ELSEWHERE };
    InPlace readInPlace(IWexaObject& object, size_t index, const WXNString*& propertyName, const char*& data,
                        size_t& length);
    // The tags of a property's element; kept per index for the class's
    // items, most of which name their properties alike.
    struct Tags {
        std::string name;
        std::string open;   // "<i:Name>"
        std::string close;  // "</i:Name>"
    };
    const Tags& tagsOf(size_t index, const char* name, size_t nameSize);
    void openContent();
    // Prints and drops the children the tree writers put into the holder.
    void printHeld(const WXNSmrPtr<SOAPElement>& holder);

    WXNSmrPtr<MessageContext> m_context;
    bool m_withPath;
    bool m_onlyPath;
    WSManUtil::NameListPtr m_propertyList;
    bool m_continueOnException;
    WXNSmrPtr<IWexaClass> m_objectClass;
    // Takes each endpoint reference while it is printed.
    WXNSmrPtr<SOAPElement> m_eprHolder;
    std::string m_itemOpen;
    std::string m_itemClose;
    // The class element of the last class seen: the parent of the
    // properties the tree writes.
    SOAPString m_classNameText;
    WXNString m_className;
    WXNSmrPtr<SOAPElement> m_holder;
    std::string m_classOpen;
    std::string m_classClose;
    bool m_open;
    std::vector<Tags> m_tags;
    Tags m_unkept;
    std::string m_text;
    std::string m_number;
    std::ostringstream m_printed;
    std::ostringstream m_scratch;
    cimxmlpa::CIMXMLModelAccess::Ahead m_ahead;
};

#endif
