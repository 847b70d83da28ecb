// The documents the transport tests send between two processes: one of
// every kind the schema defines, carrying the awkward texts and every value
// type. Both processes build the same list, so each side can compare what
// arrived with what was meant.
#ifndef OOPP_TEST_OOPPTESTDOCUMENTS_H
#define OOPP_TEST_OOPPTESTDOCUMENTS_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"

namespace oopptest {

namespace v1 = com::vantor::pelk::tirsa::oopp::xml::v1;
namespace api = com::vantor::pelk::tirsa::api;

// TAB, LF, CR, CR LF, blanks at both ends, markup characters, 4-byte UTF-8.
const std::vector<std::string>& awkwardTexts();
// A value of every type and its array, null and empty, the ends of the
// 64-bit ranges and a time before 1970, each under its own name.
const std::vector<std::pair<std::string, api::Value>>& testValues();
std::vector<std::unique_ptr<v1::oopp_type>> testDocuments(const com::vantor::pelk::tirsa::oopp::req::OoppXmlOps& ops);
// One response of about `bytes` bytes of text.
std::unique_ptr<v1::oopp_type> largeDocument(std::size_t bytes);

}  // namespace oopptest

#endif
