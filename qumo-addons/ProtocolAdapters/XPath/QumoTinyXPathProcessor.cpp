#include "QumoTinyXPathProcessor.h"

#include <string.h>

#include <limits>
#include <new>
#include <sstream>
#include <vector>

#include <pugixml.hpp>

namespace qumo {
namespace xpath {

namespace {

const char* localPart(const char* name)
{
    const char* colon = strchr(name, ':');
    return colon ? colon + 1 : name;
}

std::string localName(const WXNSmrPtr<SOAPElement>& element)
{
    WXNSmrPtr<SOAPQName> name = element->getQname();
    if (name.IsNull() || name->getLocalName().IsNull())
        return std::string();
    return *name->getLocalName();
}

// Removes the prefix "i:" from every element name; true when one was found.
bool stripInstancePrefix(pugi::xml_node node)
{
    bool changed = false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        if (name[0] == 'i' && name[1] == ':') {
            std::string local(name + 2);
            child.set_name(local.c_str());
            changed = true;
        }
        changed = stripInstancePrefix(child) || changed;
    }
    return changed;
}

bool isTextNode(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

}  // namespace

QumoTinyXPathProcessor::QumoTinyXPathProcessor(const std::string& expression)
    : m_expression(expression)
{
}

bool QumoTinyXPathProcessor::isValid() const
{
    try {
        pugi::xml_document doc;
        doc.load_string("<r/>");
        pugi::xpath_query query(m_expression.c_str());
        if (!query)
            return false;
        if (query.return_type() == pugi::xpath_type_node_set)
            query.evaluate_node_set(doc.document_element());
        else
            query.evaluate_string(doc.document_element());
        return true;
    } catch (const pugi::xpath_exception&) {
        return false;
    }
}

std::string QumoTinyXPathProcessor::getXmlString(const WXNSmrPtr<SOAPElement>& element) const
{
    std::ostringstream out;
    element->printXML(out, std::numeric_limits<size_t>::max());
    return out.str();
}

WXNSmrPtr<SOAPElement> QumoTinyXPathProcessor::findSOAPElement(
    const pugi::xml_node& node, const WXNSmrPtr<SOAPElement>& root) const
{
    // The position of node: its index among the element siblings at each
    // level below the document element.
    std::vector<size_t> path;
    for (pugi::xml_node at = node; at.parent() && at.parent().type() != pugi::node_document;
         at = at.parent()) {
        size_t index = 0;
        for (pugi::xml_node s = at.previous_sibling(); s; s = s.previous_sibling())
            if (s.type() == pugi::node_element)
                ++index;
        path.push_back(index);
    }
    WXNSmrPtr<SOAPElement> found = root;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        // Null children are not printed, so they hold no position.
        WXNSmrPtr<SOAPElement> next;
        size_t index = 0;
        for (const WXNSmrPtr<SOAPElement>& child : found->getChildElementVectorReference()) {
            if (child.IsNull())
                continue;
            if (index++ == *step) {
                next = child;
                break;
            }
        }
        if (next.IsNull())
            return WXNSmrPtr<SOAPElement>();
        found = next;
    }
    if (localName(found) != localPart(node.name()))
        return WXNSmrPtr<SOAPElement>();
    return found;
}

std::list<WXNSmrPtr<QumoXPathNode>> QumoTinyXPathProcessor::selectNodes(
    const WXNSmrPtr<SOAPElement>& root, std::string* xml) const
{
    std::list<WXNSmrPtr<QumoXPathNode>> result;
    if (root.IsNull())
        return result;
    try {
        std::string text = xml ? *xml : getXmlString(root);
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
            return result;
        pugi::xml_node top = doc.document_element();
        if (!top)
            return result;
        pugi::xpath_query query(m_expression.c_str());
        if (query.return_type() == pugi::xpath_type_node_set) {
            pugi::xpath_node_set set = query.evaluate_node_set(top);
            set.sort();
            for (const pugi::xpath_node& item : set) {
                if (item.attribute())
                    continue;
                pugi::xml_node node = item.node();
                if (node.type() == pugi::node_element) {
                    WXNSmrPtr<SOAPElement> element = findSOAPElement(node, root);
                    if (!element.IsNull())
                        result.push_back(WXNSmrPtr<QumoXPathNode>(
                            new QumoXPathNode(element, QumoXPathNode::ELEMENT)));
                } else if (isTextNode(node)) {
                    result.push_back(WXNSmrPtr<QumoXPathNode>(new QumoXPathNode(node.value())));
                }
            }
        } else {
            std::string value = query.evaluate_string(top);
            if (!value.empty())
                result.push_back(WXNSmrPtr<QumoXPathNode>(new QumoXPathNode(value)));
        }
        if (!result.empty() || xml)
            return result;
        // Instance documents are often printed with the prefix "i:" while
        // expressions name the elements without one.
        if (!stripInstancePrefix(doc))
            return result;
        std::ostringstream edited;
        doc.save(edited, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        std::string editedText = edited.str();
        return selectNodes(root, &editedText);
    } catch (const pugi::xpath_exception&) {
        return std::list<WXNSmrPtr<QumoXPathNode>>();
    } catch (const std::length_error&) {
        return std::list<WXNSmrPtr<QumoXPathNode>>();
    }
}

}  // namespace xpath
}  // namespace qumo
