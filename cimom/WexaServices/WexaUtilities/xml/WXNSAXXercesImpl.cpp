#include "WXNSAXXercesImpl.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "CI_JoinableThread.h"
#include "WXNXMLError.h"
#include "WXNXercesPlatform.h"
#include "WexaBaseException.h"

XERCES_CPP_NAMESPACE_USE

namespace {

const size_t kReadChunk = 2048;
const size_t kReusedAttributes = 8;
const XMLSize_t kTranscoderBlockSize = 16384;
const XMLCh kEmptyId[] = {0};

// Xerces wants its platform support set up once per process and never torn
// down while any reader may still exist.
void initialiseXercesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::lock_guard<std::mutex> hold(WXNXercesPlatform::lock());
        try {
            XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, nullptr);
        } catch (const XMLException&) {
            // The reader creation that follows reports any consequence.
        }
    });
}

// Where the owner says so, refuses a document type declaration with an
// internal subset before the subset is read: its entity declarations are
// what would let a small document expand far beyond its size. Without them
// the only references left are the predefined entities and character
// references, none longer than its own text.
class SubsetCheckingReader : public SAX2XMLReaderImpl
{
public:
    SubsetCheckingReader(MemoryManager* manager, const WXNSAXImpl& owner)
        : SAX2XMLReaderImpl(manager, nullptr), _owner(owner)
    {
    }

    void doctypeDecl(const DTDElementDecl& elemDecl, const XMLCh* const publicId,
                     const XMLCh* const systemId, const bool hasIntSubset,
                     const bool hasExtSubset) override
    {
        if (hasIntSubset && _owner.isInternalSubsetRefused())
            throw WXNXMLError(
                WXNString("The document type declaration has an internal subset"));
        SAX2XMLReaderImpl::doctypeDecl(elemDecl, publicId, systemId, hasIntSubset, hasExtSubset);
    }

private:
    const WXNSAXImpl& _owner;
};

// The set-up thread started ahead. Joined, not detached, by the program's
// end: a thread that has set Xerces (and the libraries under it) up may
// still be freeing its own state when the set-up is done, and the process
// must not end meanwhile. Never destroyed, so no exit path meets a thread
// still joinable.
std::mutex aheadLock;
CI_JoinableThread* ahead = nullptr;

} // namespace

void WXNSAXXercesImpl::initializeAhead()
{
    std::lock_guard<std::mutex> hold(aheadLock);
    if (ahead != nullptr)
        return;
    try {
        ahead = new CI_JoinableThread(initialiseXercesOnce);
    } catch (const std::system_error&) {
        // The first reader sets Xerces up itself.
    }
}

void WXNSAXXercesImpl::awaitInitialization()
{
    std::lock_guard<std::mutex> hold(aheadLock);
    if (ahead != nullptr && ahead->joinable())
        ahead->join();
}

InputSource* WXNSAXXercesImpl::NoExternalEntities::resolveEntity(const XMLCh* const,
                                                                 const XMLCh* const)
{
    static const XMLByte nothing[] = {0};
    return new MemBufInputSource(nothing, 0, kEmptyId, false);
}

WXNSAXXercesImpl::WXNSAXXercesImpl(std::istream& instr)
    : WXNSAXImpl(instr),
      _depth(0),
      _parser(nullptr),
      _securityManager(nullptr),
      transcoder(nullptr),
      _nameCache(kNameCacheSize)
{
    initialiseXercesOnce();
    _parser = new SubsetCheckingReader(XMLPlatformUtils::fgMemoryManager, *this);

    XMLTransService::Codes result = XMLTransService::Ok;
    transcoder = XMLPlatformUtils::fgTransService->makeNewTranscoderFor("UTF-8", result,
                                                                        kTranscoderBlockSize);
    if (transcoder == nullptr || result != XMLTransService::Ok) {
        delete transcoder;
        transcoder = nullptr;
        throw WexaBaseException("InitializationFailure", "WXNSAXXercesImpl()",
                                "XMLPlatformUtils::fgTransService->makeNewTranscoderFor()",
                                "Failed to create UTF-8 transcoder", 0);
    }
}

WXNSAXXercesImpl::~WXNSAXXercesImpl()
{
    delete transcoder;
}

void WXNSAXXercesImpl::parse()
{
    // A fresh manager per parse keeps the entity-expansion limit's count
    // from carrying over.
    _securityManager = new SecurityManager();
    try {
        _parser->setProperty(XMLUni::fgXercesSecurityManager, _securityManager.Get());
        // Input may come from the network: never fetch an external DTD or
        // entity, whatever the document asks for.
        _parser->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        _parser->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    } catch (const SAXException& e) {
        throw WXNXMLError(_toUTF8(e.getMessage()));
    }
    _parser->setEntityResolver(&_entityResolver);
    // The reader reports the document type declaration only while a
    // lexical handler is set.
    _parser->setLexicalHandler(this);
    _parser->setContentHandler(this);
    _parser->setErrorHandler(this);

    _depth = 0;

    // Grown by hand: a std::string would zero every block before the read
    // fills it.
    size_t capacity = kReadChunk;
    // Size the buffer once when the stream can tell what is left.
    if (_instr->good()) {
        const std::istream::pos_type here = _instr->tellg();
        if (here != std::istream::pos_type(-1) && _instr->seekg(0, std::ios::end)) {
            const std::istream::pos_type end = _instr->tellg();
            if (end != std::istream::pos_type(-1) && end > here)
                capacity = static_cast<size_t>(end - here) + kReadChunk;
            _instr->seekg(here);
        }
        _instr->clear();
    }
    std::unique_ptr<char[]> document(new char[capacity]);
    size_t filled = 0;
    while (_instr->good()) {
        if (capacity - filled < kReadChunk) {
            const size_t larger = capacity * 2;
            std::unique_ptr<char[]> grown(new char[larger]);
            std::memcpy(grown.get(), document.get(), filled);
            document.swap(grown);
            capacity = larger;
        }
        _instr->read(document.get() + filled, kReadChunk);
        filled += static_cast<size_t>(_instr->gcount());
    }

    MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.get()), filled, kEmptyId,
                             false);
    // The buffer outlives the parse; Xerces need not copy it.
    source.setCopyBufToStream(false);
    try {
        _parser->parse(source);
    } catch (const XMLException& e) {
        // Undecodable input and similar scanner failures: never a success.
        throw WXNXMLError(_toUTF8(e.getMessage()));
    } catch (const SAXException& e) {
        throw WXNXMLError(_toUTF8(e.getMessage()));
    }
}

void WXNSAXXercesImpl::startElement(const XMLCh* const, const XMLCh* const localname,
                                    const XMLCh* const, const Attributes& attrs)
{
    if (_depth == kMaxElementDepth) {
        // Refused before the scanner's work per element grows with the depth.
        char text[80];
        std::snprintf(text, sizeof text, "Elements nest deeper than %u levels",
                      static_cast<unsigned>(kMaxElementDepth));
        throw WXNXMLError(WXNString(text));
    }
    if (_depth == _attributesStack.size())
        _attributesStack.emplace_back(new WXNXMLAttributeList());
    if (_depth == _characterData.size())
        _characterData.emplace_back();
    WXNXMLAttributeList& attributes = *_attributesStack[_depth];
    const XMLSize_t count = attrs.getLength();
    // Entry 0 is the last attribute written. Elements at one depth tend to
    // repeat, so a list of the right length is refilled in place (short
    // lists only: positional access walks the list).
    if (count <= kReusedAttributes && attributes.getNumberOfAttributes() == count) {
        for (XMLSize_t i = 0; i < count; ++i)
            attributes.setAttributeAt(count - 1 - i, _nameToUTF8(attrs.getQName(i)),
                                      _toUTF8(attrs.getValue(i)));
    } else {
        attributes.clear();
        for (XMLSize_t i = 0; i < count; ++i)
            attributes.addAttribute(_nameToUTF8(attrs.getQName(i)), _toUTF8(attrs.getValue(i)));
    }
    // Looked up last: the handler gets the cached name without a copy.
    const WXNString& name = _nameToUTF8(localname);

    _characterData[_depth++].clear();
    _handleStartElement(name, attributes);
}

void WXNSAXXercesImpl::endElement(const XMLCh* const, const XMLCh* const localname,
                                  const XMLCh* const)
{
    if (_depth == 0)
        return;
    const WXNString& name = _nameToUTF8(localname);
    {
        const std::string& raw = _characterData[--_depth];
        _handleCharacterData(name, raw.data(), raw.size());
    }

    _handleEndElement(name, *_attributesStack[_depth]);
}

void WXNSAXXercesImpl::characters(const XMLCh* const chars, const XMLSize_t length)
{
    if (length == 0 || _depth == 0)
        return;
    _appendUTF8(chars, length, _characterData[_depth - 1]);
}

void WXNSAXXercesImpl::warning(const SAXParseException&) {}

void WXNSAXXercesImpl::error(const SAXParseException& exc)
{
    _throwParseError("Error", exc);
}

void WXNSAXXercesImpl::fatalError(const SAXParseException& exc)
{
    _throwParseError("Fatal Error", exc);
}

void WXNSAXXercesImpl::_throwParseError(const char* kind, const SAXParseException& exc)
{
    char prefix[127];
    std::snprintf(prefix, sizeof prefix, "%s @ column %d line %d. Message = ", kind,
                  static_cast<int>(exc.getColumnNumber()), static_cast<int>(exc.getLineNumber()));
    WXNString message(prefix);
    message += _toUTF8(exc.getMessage());
    throw WXNXMLError(message);
}

WXNString WXNSAXXercesImpl::_toUTF8(const XMLCh* text)
{
    if (text == nullptr)
        return WXNString();
    return _toUTF8(text, XMLString::stringLen(text));
}

WXNString WXNSAXXercesImpl::_toUTF8(const XMLCh* text, XMLSize_t length)
{
    if (length == 0)
        return WXNString();
    // Plain ASCII, the bulk of CIM-XML, narrows straight into a scratch
    // area that is never cleared first.
    if (_ascii.size() < length)
        _ascii.resize(length);
    char* out = &_ascii[0];
    XMLSize_t i = 0;
    while (i < length && text[i] < 0x80) {
        out[i] = static_cast<char>(text[i]);
        ++i;
    }
    if (i == length)
        return WXNString(out, length);
    _utf8.assign(out, i);
    _appendUTF8(text + i, length - i, _utf8);
    // XML text holds no NUL, so the length is the C text's length.
    return WXNString(_utf8.data(), _utf8.size());
}

void WXNSAXXercesImpl::_appendUTF8(const XMLCh* text, XMLSize_t length, std::string& out)
{
    // Plain ASCII, the bulk of CIM-XML, needs no transcoder call.
    const size_t start = out.size();
    out.resize(start + length);
    char* ascii_out = &out[start];
    XMLSize_t ascii = 0;
    while (ascii < length && text[ascii] < 0x80) {
        ascii_out[ascii] = static_cast<char>(text[ascii]);
        ++ascii;
    }
    out.resize(start + ascii);
    if (ascii == length)
        return;

    // At most 3 bytes per UTF-16 unit; 4 keeps to the documented bound.
    const XMLSize_t rest = length - ascii;
    const size_t base = out.size();
    const size_t room = 4 * rest + 1;
    out.resize(base + room);
    XMLByte* target = reinterpret_cast<XMLByte*>(&out[base]);
    XMLSize_t written = 0;
    XMLSize_t consumed = 0;
    while (consumed < rest) {
        XMLSize_t eaten = 0;
        written += transcoder->transcodeTo(text + ascii + consumed, rest - consumed, target + written,
                                           room - 1 - written, eaten, XMLTranscoder::UnRep_RepChar);
        if (eaten == 0)
            break;
        consumed += eaten;
    }
    out.resize(base + written);
}

const WXNString& WXNSAXXercesImpl::_nameToUTF8(const XMLCh* name)
{
    if (name == nullptr || name[0] == 0)
        return WXNString::emptyString();
    const XMLSize_t length = XMLString::stringLen(name);
    // A few characters pick the slot; the full compare below decides.
    const size_t hash = length * 31u + name[0] * 7u + name[length / 2] * 17u + name[length - 1] * 13u;
    NameCacheEntry& entry = _nameCache[hash % kNameCacheSize];
    if (entry.key.size() == length) {
        const char16_t* key = entry.key.data();
        XMLSize_t i = 0;
        while (i < length && key[i] == name[i])
            ++i;
        if (i == length)
            return entry.value;
    }
    entry.value = _toUTF8(name, length);
    entry.key.assign(reinterpret_cast<const char16_t*>(name), length);
    return entry.value;
}
