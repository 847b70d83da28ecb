// libFuzzer entry for the JSON request body parser. The first byte picks
// the form of the input:
//   even: the rest is the whole body;
//   odd:  the rest is spliced in as members of a valid content object, so
//         that most inputs reach the translation into the request model.
// The request errors are answers; a crash, a leak, a hang or any other
// exception is a fault. A body that is not UTF-8 must be refused. A
// successful parse must yield one entry with a content, whose element tree
// is walked whole, every name and text of it UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>

#include "../../../../cimom/WexaServices/WexaUtilities/fuzz/fuzz_log.h"
#include "Constants.h"
#include "Content.h"
#include "Element.h"
#include "Entry.h"
#include "Feed.h"
#include "JsonParser.h"
#include "TavraException.h"
#include "Utf8Text.h"

namespace {

void requireUtf8(const std::string& text)
{
    const char* end = text.data() + text.size();
    if (tavra::parsers::firstInvalidUtf8(text.data(), end) != end)
        abort();
}

size_t walk(const WXNSmrPtr<tavra::xml::Element>& element)
{
    size_t count = element->getText().size();
    requireUtf8(element->getText());
    const WXNSmrPtr<tavra::xml::QName> name = element->getQName();
    if (!name.IsNull()) {
        count += name->getQualifiedName().size() + name->getNamespaceUri().size();
        requireUtf8(name->getQualifiedName());
        requireUtf8(name->getNamespaceUri());
    }
    for (const WXNSmrPtr<tavra::xml::Element>& child : element->getChilds())
        count += walk(child);
    return count;
}

std::string envelope(const std::string& members)
{
    const std::string type = std::string(tavra::atom::Constants::QUMO_SCHEMA_URI) + "root/test/Thing";
    return "{\"xmlns$t\":\"" + type + "\",\"content\":{\"@type\":\"" + type + "\"," + members + "}}";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string body = data[0] % 2 == 0 ? rest : envelope(rest);
    tavra::parsers::JsonParser parser;
    try {
        parser.parse(body);
    } catch (const tavra::TavraException&) {
        return 0;
    }
    requireUtf8(body);
    const WXNSmrPtr<tavra::atom::Feed> feed = parser.getFeed();
    if (feed.IsNull() || parser.getErrorCount() != 0)
        abort();
    const std::list<WXNSmrPtr<tavra::atom::Entry> > entries = feed->getEntries();
    if (entries.size() != 1 || entries.front()->getContent().IsNull())
        abort();
    (void)walk(entries.front()->getContent()->getElement());
    return 0;
}
