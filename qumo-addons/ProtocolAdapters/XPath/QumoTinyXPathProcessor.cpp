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

// Removes the prefix "i:" from every element name.
void stripInstancePrefix(pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        if (name[0] == 'i' && name[1] == ':') {
            std::string local(name + 2);
            child.set_name(local.c_str());
        }
        stripInstancePrefix(child);
    }
}

bool isTextNode(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool isNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string QumoTinyXPathProcessor::withoutInstancePrefix(const std::string& expression)
{
    std::string out;
    out.reserve(expression.size());
    const size_t n = expression.size();
    // Attribute names keep their prefix: only elements lose it.
    bool attribute = false;
    for (size_t i = 0; i < n;) {
        const char c = expression[i];
        if (c == '\'' || c == '"') {
            const size_t close = expression.find(c, i + 1);
            const size_t end = close == std::string::npos ? n : close + 1;
            out.append(expression, i, end - i);
            i = end;
            continue;
        }
        const bool variable = c == '$';
        if (!isNameStart(static_cast<unsigned char>(c)) && !variable) {
            if (c == '@')
                attribute = true;
            else if (!isBlank(c) && c != ':')
                attribute = false;
            out += c;
            ++i;
            continue;
        }
        size_t end = variable ? i + 1 : i;
        while (end < n && isNameChar(static_cast<unsigned char>(expression[end])))
            ++end;
        const bool axis = end + 1 < n && expression[end] == ':' && expression[end + 1] == ':';
        const bool prefixed = !axis && end + 1 < n && expression[end] == ':' &&
                              (isNameStart(static_cast<unsigned char>(expression[end + 1])) ||
                               expression[end + 1] == '*');
        if (!prefixed || variable || attribute || expression.compare(i, end - i, "i") != 0) {
            // An axis name decides what the name after its "::" names.
            if (axis)
                attribute = expression.compare(i, end - i, "attribute") == 0;
            else
                attribute = false;
            out.append(expression, i, end - i);
            i = end;
            continue;
        }
        // "i:" before an element's name test; a function's name stays whole.
        size_t local = end + 1;
        if (expression[local] == '*') {
            out += '*';
            i = local + 1;
            continue;
        }
        size_t past = local;
        while (past < n && isNameChar(static_cast<unsigned char>(expression[past])))
            ++past;
        size_t next = past;
        while (next < n && isBlank(expression[next]))
            ++next;
        if (next < n && expression[next] == '(')
            out.append(expression, i, past - i);
        else
            out.append(expression, local, past - local);
        i = past;
    }
    return out;
}

QumoTinyXPathProcessor::QumoTinyXPathProcessor(const std::string& expression)
    : m_expression(withoutInstancePrefix(expression))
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
        stripInstancePrefix(doc);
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
        return result;
    } catch (const pugi::xpath_exception&) {
        return std::list<WXNSmrPtr<QumoXPathNode>>();
    } catch (const std::length_error&) {
        return std::list<WXNSmrPtr<QumoXPathNode>>();
    }
}

}  // namespace xpath
}  // namespace qumo
