#include "SAXBuilder.h"

#include <fstream>

#include "QumoXMLNode.h"
#include "QumoXMLProperty.h"
#include "WXNSAX.h"
#include "WXNXMLError.h"

namespace qumo {
namespace xml {

SAXBuilder::SAXBuilder(const WXNString& xmlFile) : m_sXMLFile(xmlFile) {}

SAXBuilder::~SAXBuilder() {}

bool SAXBuilder::parse(bool throwOnParsingError)
{
    std::ifstream in(m_sXMLFile.buffer(), std::ios::in | std::ios::binary);
    if (!in.is_open())
        return false;

    bool ok = false;
    try {
        // Start-up reads a dozen settings, registration and role files on
        // one thread; building a reader for each cost as much as reading it.
        const WXNSAXThreadReader reader(in);
        WXNSAX sax(reader.get());
        sax.setStartElementHandler(*this);
        sax.setEndElementHandler(*this);
        sax.setBodyHandler(*this);
        sax.parse();
        ok = true;
    } catch (const WXNXMLError& e) {
        m_pRootNode = WXNSmrPtr<INode>();
        if (throwOnParsingError)
            throw WXNXMLError(e);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        m_pRootNode = WXNSmrPtr<INode>();
    return ok;
}

WXNSmrPtr<INode> SAXBuilder::getRootNode()
{
    return m_pRootNode;
}

bool SAXBuilder::processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes)
{
    QumoXMLNode* element = new QumoXMLNode(name);
    WXNSmrPtr<INode> node(element);
    const size_t count = attributes.getNumberOfAttributes();
    for (size_t i = 0; i < count; ++i) {
        WXNString attrName;
        WXNString attrValue;
        attributes.getAttributeAt(i, attrName, attrValue);
        WXNSmrPtr<IProperty> property(new QumoXMLProperty(attrName, attrValue));
        element->addProperty(property);
    }

    if (m_iStack.empty())
        m_pRootNode = node;
    else
        m_iStack.top()->addChild(node);
    m_iStack.push(node);
    return true;
}

bool SAXBuilder::processEndElement(const WXNString&, const WXNXMLAttributeList&)
{
    if (!m_iStack.empty())
        m_iStack.pop();
    return true;
}

bool SAXBuilder::processBody(const WXNString& text)
{
    if (!m_iStack.empty())
        m_iStack.top()->setValue(text);
    return true;
}

} // namespace xml
} // namespace qumo
