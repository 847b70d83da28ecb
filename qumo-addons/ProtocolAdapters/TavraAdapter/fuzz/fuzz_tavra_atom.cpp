// libFuzzer entry for Atom request bodies: the SAX front end and the element
// parser, then a walk over everything the model holds. The first byte picks
// the form of the input:
//   even: the rest is the whole body;
//   odd:  the rest is placed inside the content of an entry that declares
//         the Atom, vs-xml and an instance namespace, to reach the deeper
//         rules sooner.
// Request errors and the XML library's refusals are answers; a crash, a
// leak, a hang or any other exception is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../../../../cimom/WexaServices/WexaUtilities/fuzz/fuzz_log.h"
#include "AtomSaxHandler.h"
#include "Constants.h"
#include "TavraException.h"

namespace {

using tavra::atom::Constants;

std::string wrapped(const std::string& inner) {
    return std::string("<atom:entry xmlns:atom='") + Constants::ATOM_URI + "' xmlns:vsc='" + Constants::VSC_URI +
           "' xmlns:q='" + Constants::QUMO_SCHEMA_URI + "root/cimv2/C'><atom:content>" + inner +
           "</atom:content></atom:entry>";
}

void walk(const WXNSmrPtr<tavra::atom::Feed>& feed) {
    if (feed.IsNull())
        return;
    (void)feed->getAuthors().size();
    for (const WXNSmrPtr<tavra::atom::Entry>& entry : feed->getEntries()) {
        for (const WXNSmrPtr<tavra::atom::Person>& author : entry->getAuthors())
            (void)author->getName();
        WXNSmrPtr<tavra::atom::Category> category = entry->getCategory();
        if (!category.IsNull())
            (void)category->getTerm();
        WXNSmrPtr<tavra::atom::Content> content = entry->getContent();
        if (content.IsNull())
            continue;
        WXNSmrPtr<tavra::vsxml::VSCType> type = content->getVSCType();
        if (!type.IsNull()) {
            if (!type->getTypeName().IsNull())
                (void)type->getTypeName()->getName();
            (void)type->getAttributes().size();
        }
        std::ostringstream out;
        try {
            content->getElement()->printXML(out, 1 << 20);
        } catch (const std::length_error&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wxnfuzz::quietServerLog();
    tavra::parsers::AtomSaxHandler::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string body = data[0] % 2 == 0 ? rest : wrapped(rest);
    try {
        tavra::parsers::AtomSaxHandler handler;
        try {
            handler.parse(body);
        } catch (const tavra::TavraException&) {
            return 0;
        } catch (const std::runtime_error&) {
            return 0;
        }
        walk(handler.getFeed());
    } catch (...) {
        abort();
    }
    return 0;
}
