// Builds a qumo::xml tree from an XML file through the SAX facade. One
// builder serves one parse. The tree it returns is shared; the builder holds
// no lock.
#ifndef QUMO_XML_SAX_BUILDER_H
#define QUMO_XML_SAX_BUILDER_H

#include <stack>

#include "INode.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

namespace qumo {
namespace xml {

class SAXBuilder : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    // Stores the path only; the file is read by parse.
    explicit SAXBuilder(const WXNString& xmlFile);
    virtual ~SAXBuilder();

    // True when the file was read and built. A missing file gives false; a
    // parse error gives false, or throws WXNXMLError when throwOnParsingError
    // is set. The root is null after a failed parse.
    bool parse(bool throwOnParsingError);
    WXNSmrPtr<INode> getRootNode();

    virtual bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes);
    virtual bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes);
    virtual bool processBody(const WXNString& text);

private:
    SAXBuilder(const SAXBuilder&);
    SAXBuilder& operator=(const SAXBuilder&);

    std::stack<WXNSmrPtr<INode> > m_iStack;
    WXNSmrPtr<INode> m_pRootNode;
    WXNString m_sXMLFile;
};

} // namespace xml
} // namespace qumo

#endif
