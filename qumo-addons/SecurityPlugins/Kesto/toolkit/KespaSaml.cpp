#include "KespaSaml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <cstring>
#include <mutex>

#include "KespaInternal.h"

namespace KESPA {
namespace SAML {

namespace {

const char kSamlNs[] = "urn:oasis:names:tc:SAML:2.0:assertion";
const char kDsigNs[] = "http://www.w3.org/2000/09/xmldsig#";
const size_t kMaximumText = 256 * 1024;

void quietErrors(const char*, int, const char*, const char*, const char*, int, const char*) {}

void quietGeneric(void*, const char*, ...) {}

void initialize()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        xmlInitParser();
        ready = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 &&
                xmlSecCryptoInit() >= 0;
        // Refused input is reported by the caller, not on standard error.
        xmlSecErrorsSetCallback(quietErrors);
    });
    if (!ready)
        KESPA_THROW(UnexpectedException, "The XML signature library cannot start");
    // The library's own messages for refused input stay off standard error
    // (its handler is kept per thread).
    xmlSetGenericErrorFunc(nullptr, quietGeneric);
}

std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string timeText(time_t t)
{
    struct tm parts;
    gmtime_r(&t, &parts);
    char buffer[32];
    strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return buffer;
}

bool parseTimeText(const std::string& text, time_t& t)
{
    struct tm parts;
    std::memset(&parts, 0, sizeof parts);
    const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    if (end == nullptr || *end != '\0')
        return false;
    t = timegm(&parts);
    return true;
}

struct Document {
    explicit Document(xmlDocPtr d) : doc(d) {}
    ~Document()
    {
        if (doc != nullptr)
            xmlFreeDoc(doc);
    }
    xmlDocPtr doc;
};

struct SignatureContext {
    SignatureContext() : ctx(xmlSecDSigCtxCreate(nullptr)) {}
    ~SignatureContext()
    {
        if (ctx != nullptr)
            xmlSecDSigCtxDestroy(ctx);
    }
    xmlSecDSigCtxPtr ctx;
};

[[noreturn]] void refuse(const std::string& why)
{
    KESPA_THROW(InvalidArgumentException, "The SAML 2.0 assertion is refused: " + why);
}

bool isElement(xmlNodePtr node, const char* name, const char* ns)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           xmlStrEqual(node->name, BAD_CAST name) && node->ns != nullptr &&
           xmlStrEqual(node->ns->href, BAD_CAST ns);
}

std::string textOf(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string out = content != nullptr ? reinterpret_cast<char*>(content) : "";
    xmlFree(content);
    return out;
}

std::string attributeOf(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string out = value != nullptr ? reinterpret_cast<char*>(value) : "";
    xmlFree(value);
    return out;
}

// The one child element of that name, or null; two are refused.
xmlNodePtr onlyChild(xmlNodePtr parent, const char* name, const char* ns)
{
    xmlNodePtr found = nullptr;
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (isElement(child, name, ns)) {
            if (found != nullptr)
                refuse(std::string("more than one ") + name);
            found = child;
        }
    return found;
}

}  // namespace

std::string signAssertion(const AUTHN::Identity& principal, const std::vector<std::string>& roles,
                          const std::string& generation, time_t issued, time_t expires, const std::string& keyPem,
                          const std::string& certificatePem)
{
    initialize();
    unsigned char random[16];
    INTERNAL::randomBytes(random, sizeof random);
    std::string id = "_";
    static const char hex[] = "0123456789abcdef";
    for (unsigned char b : random) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    std::string xml = std::string("<saml:Assertion xmlns:saml=\"") + kSamlNs + "\" ID=\"" + id +
                      "\" IssueInstant=\"" + timeText(issued) + "\" Version=\"2.0\">" +
                      "<saml:Issuer>Kesto</saml:Issuer>" + "<ds:Signature xmlns:ds=\"" + kDsigNs +
                      "\"><ds:SignedInfo>"
                      "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
                      "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
                      "<ds:Reference URI=\"#" + id + "\"><ds:Transforms>"
                      "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                      "<ds:Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
                      "</ds:Transforms>"
                      "<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
                      "<ds:DigestValue></ds:DigestValue></ds:Reference></ds:SignedInfo>"
                      "<ds:SignatureValue></ds:SignatureValue>"
                      "<ds:KeyInfo><ds:X509Data><ds:X509Certificate></ds:X509Certificate></ds:X509Data></ds:KeyInfo>"
                      "</ds:Signature>"
                      "<saml:Subject><saml:NameID>" + escape(principal->getAccountName()) +
                      "</saml:NameID></saml:Subject>"
                      "<saml:Conditions NotBefore=\"" + timeText(issued) + "\" NotOnOrAfter=\"" +
                      timeText(expires) + "\"/>"
                      "<saml:AttributeStatement>"
                      "<saml:Attribute Name=\"AuthorityName\"><saml:AttributeValue>" +
                      escape(principal->getAuthorityName()) + "</saml:AttributeValue></saml:Attribute>"
                      "<saml:Attribute Name=\"AuthorityType\"><saml:AttributeValue>" +
                      escape(principal->getAuthorityType()) + "</saml:AttributeValue></saml:Attribute>";
    if (!generation.empty())
        xml += "<saml:Attribute Name=\"AccountGeneration\"><saml:AttributeValue>" + escape(generation) +
               "</saml:AttributeValue></saml:Attribute>";
    xml += "<saml:Attribute Name=\"Role\">";
    for (const std::string& role : roles)
        xml += "<saml:AttributeValue>" + escape(role) + "</saml:AttributeValue>";
    xml += "</saml:Attribute></saml:AttributeStatement></saml:Assertion>";

    Document document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                    XML_PARSE_NONET));
    if (document.doc == nullptr)
        KESPA_THROW(UnexpectedException, "The assertion cannot be built");
    xmlNodePtr root = xmlDocGetRootElement(document.doc);
    const xmlChar* ids[] = {BAD_CAST "ID", nullptr};
    xmlSecAddIDs(document.doc, root, ids);
    xmlNodePtr signature = xmlSecFindNode(root, xmlSecNodeSignature, xmlSecDSigNs);
    SignatureContext signer;
    if (signature == nullptr || signer.ctx == nullptr)
        KESPA_THROW(UnexpectedException, "The assertion cannot be signed");
    signer.ctx->signKey = xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte*>(keyPem.data()), keyPem.size(), xmlSecKeyDataFormatPem,
        nullptr, nullptr, nullptr);
    if (signer.ctx->signKey == nullptr ||
        xmlSecCryptoAppKeyCertLoadMemory(signer.ctx->signKey,
                                         reinterpret_cast<const xmlSecByte*>(certificatePem.data()),
                                         certificatePem.size(), xmlSecKeyDataFormatPem) < 0 ||
        xmlSecDSigCtxSign(signer.ctx, signature) < 0)
        KESPA_THROW(UnexpectedException, "The assertion cannot be signed");
    xmlChar* out = nullptr;
    int length = 0;
    xmlDocDumpMemoryEnc(document.doc, &out, &length, "UTF-8");
    if (out == nullptr)
        KESPA_THROW(UnexpectedException, "The assertion cannot be written");
    std::string text(reinterpret_cast<char*>(out), static_cast<size_t>(length));
    xmlFree(out);
    return text;
}

Assertion verifyAssertion(const std::string& text, const std::string& certificatePem)
{
    initialize();
    if (text.empty() || text.size() > kMaximumText)
        refuse("its length is out of range");
    if (text.find("<!DOCTYPE") != std::string::npos || text.find("<!ENTITY") != std::string::npos)
        refuse("a document type declaration is not allowed");
    // Read as UTF-8 whatever the text declares: no converter is involved.
    Document document(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (document.doc == nullptr)
        refuse("it is not well-formed XML");
    if (document.doc->intSubset != nullptr || document.doc->extSubset != nullptr)
        refuse("a document type declaration is not allowed");
    xmlNodePtr root = xmlDocGetRootElement(document.doc);
    if (!isElement(root, "Assertion", kSamlNs))
        refuse("the root element is not a SAML 2.0 assertion");
    const std::string id = attributeOf(root, "ID");
    if (id.empty())
        refuse("the assertion has no ID");
    const xmlChar* ids[] = {BAD_CAST "ID", nullptr};
    xmlSecAddIDs(document.doc, root, ids);

    // The signature must be the assertion's own and cover the whole of it.
    xmlNodePtr signature = onlyChild(root, "Signature", kDsigNs);
    if (signature == nullptr)
        refuse("it is not signed");
    xmlNodePtr signedInfo = onlyChild(signature, "SignedInfo", kDsigNs);
    xmlNodePtr reference = signedInfo != nullptr ? onlyChild(signedInfo, "Reference", kDsigNs) : nullptr;
    if (reference == nullptr || attributeOf(reference, "URI") != "#" + id)
        refuse("the signature does not cover the assertion");

    SignatureContext verifier;
    if (verifier.ctx == nullptr)
        KESPA_THROW(UnexpectedException, "The signature cannot be checked");
    verifier.ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    verifier.ctx->signKey = xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte*>(certificatePem.data()), certificatePem.size(),
        xmlSecKeyDataFormatCertPem, nullptr, nullptr, nullptr);
    if (verifier.ctx->signKey == nullptr)
        KESPA_THROW(UnexpectedException, "The signing certificate cannot be read");
    if (xmlSecDSigCtxVerify(verifier.ctx, signature) < 0 ||
        verifier.ctx->status != xmlSecDSigStatusSucceeded)
        refuse("its signature does not hold");

    Assertion assertion;
    xmlNodePtr subject = onlyChild(root, "Subject", kSamlNs);
    xmlNodePtr nameId = subject != nullptr ? onlyChild(subject, "NameID", kSamlNs) : nullptr;
    xmlNodePtr conditions = onlyChild(root, "Conditions", kSamlNs);
    xmlNodePtr statement = onlyChild(root, "AttributeStatement", kSamlNs);
    if (nameId == nullptr || conditions == nullptr || statement == nullptr)
        refuse("it lacks the subject, its conditions or its attributes");
    assertion.account = textOf(nameId);
    if (!parseTimeText(attributeOf(conditions, "NotBefore"), assertion.issued) ||
        !parseTimeText(attributeOf(conditions, "NotOnOrAfter"), assertion.expires))
        refuse("its validity period cannot be read");
    for (xmlNodePtr attribute = statement->children; attribute != nullptr; attribute = attribute->next) {
        if (!isElement(attribute, "Attribute", kSamlNs))
            continue;
        const std::string name = attributeOf(attribute, "Name");
        std::vector<std::string> values;
        for (xmlNodePtr value = attribute->children; value != nullptr; value = value->next)
            if (isElement(value, "AttributeValue", kSamlNs))
                values.push_back(textOf(value));
        if (name == "AuthorityName" && values.size() == 1)
            assertion.authorityName = values[0];
        else if (name == "AuthorityType" && values.size() == 1)
            assertion.authorityType = values[0];
        else if (name == "AccountGeneration" && values.size() == 1)
            assertion.generation = values[0];
        else if (name == "Role")
            assertion.roles = values;
    }
    if (assertion.account.empty() || assertion.authorityName.empty() || assertion.authorityType.empty())
        refuse("it does not name its principal and authority");
    return assertion;
}

}  // namespace SAML
}  // namespace KESPA
