#include "VisitorConfig.h"

#include <cctype>

#include "CimOverTavraHttpRequest.h"
#include "QumoConfigManager.h"
#include "TavraHttpRequest.h"

namespace tavra {
namespace visitors {

namespace {

const char* const RELATIONSHIPS_SUFFIX = "/relationships";

bool endsWithIgnoringCase(const std::string& text, const char* suffix)
{
    const std::string tail(suffix);
    if (text.size() < tail.size())
        return false;
    const size_t start = text.size() - tail.size();
    for (size_t i = 0; i < tail.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(text[start + i]);
        const unsigned char b = static_cast<unsigned char>(tail[i]);
        if (std::tolower(a) != std::tolower(b))
            return false;
    }
    return true;
}

}  // namespace

VisitorConfig::VisitorConfig(std::ostream& out, const CimOverTavraHttpRequest& request)
    : out(out),
      tavraCimRequest(request),
      wxnSocket(nullptr),
      opHandlerContext(nullptr),
      ss(new writer::DocumentStream()),
      appendOutput(false),
      isServiceDocument(false),
      perPage(0),
      generateRelationshipLinks(false)
{
    const WXNString uri = request.getTavraHttpRequest().getUriWithoutQuery();
    uriWithoutQuery.assign(uri.data() != nullptr ? uri.data() : "", uri.length());
    init();
}

VisitorConfig::VisitorConfig(std::ostream& out, VisitorConfig& parent)
    : out(out),
      tavraCimRequest(parent.tavraCimRequest),
      wxnSocket(parent.wxnSocket),
      tok(parent.tok),
      propertyList(parent.propertyList),
      enumerationContext(parent.enumerationContext),
      opHandlerContext(parent.opHandlerContext),
      ss(new writer::DocumentStream()),
      appendOutput(parent.appendOutput),
      isServiceDocument(false),
      perPage(0),
      generateRelationshipLinks(false)
{
    init();
}

VisitorConfig::~VisitorConfig() {}

// The setting turns relationship links on for every response; without it
// only a single-instance request on the relationships path gets them.
void VisitorConfig::init()
{
    generateRelationshipLinks = false;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr) {
        bool value = false;
        if (settings->getBool("QUMO", "TavraGenerateRelationshipLinks", value))
            generateRelationshipLinks = value;
    }
    if (generateRelationshipLinks || uriWithoutQuery.empty())
        return;
    if (tavraCimRequest.getTavraHttpRequest().getTavraOperation() == TavraHttpRequest::INSTANCES_ID &&
        endsWithIgnoringCase(uriWithoutQuery, RELATIONSHIPS_SUFFIX))
        generateRelationshipLinks = true;
}

}  // namespace visitors
}  // namespace tavra
