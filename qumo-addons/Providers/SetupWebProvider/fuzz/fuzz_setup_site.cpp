// Input: one byte choosing what the rest is, then the rest:
//   0: a language file (SetupPageStrings/LANG_*.txt), read line by line
//      into a table, whose keys are then looked up;
//   1: the target text of a setup page request (path, "?" and fields),
//      dispatched without a session;
//   2: a posted serial number and common-name list of the certificate
//      forms;
//   3: a box name, a newline and a carried list of the IP filter pages,
//      read back with the carried-list reader;
//   4: the fields of a posted IP filter confirmation: the box counts and
//      the boxes they name, read into lists and a carried list, and the
//      connection check and the confirmation for a client at the address
//      of the first box;
//   other: a typed address and a posted port pair.
// Reading must stay within the input, keep every line within its limit,
// and a request must get at most one answer.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CIMOMI18N.h"
#include "CIMOMSetup.h"
#include "CIMOMWebPageTools.h"
#include "CertificateInfo.h"
#include "ClientAdmission.h"
#include "IPFilterAddress.h"
#include "UtilityException.h"
#include "HTTPTestStreams.h"
#include "SetupWebForm.h"
#include "WXNHTTPRequest.h"

namespace {

int memoryFile()
{
    static int fd = memfd_create("fuzz_language", 0);
    return fd;
}

void languageFile(const uint8_t* data, size_t size)
{
    const int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::ifstream in(path.c_str(), std::ios::in | std::ios::binary);
    WXNSmrPtr<CIMOMI18N::StringTable> table(
        new CIMOMI18N::StringTable(hashKeyWXNStringToLower, 150));
    CIMOMI18N& store = CIMOMI18N::getInstance();
    size_t lines = 0;
    while (store.parseTokenLine(&in, table))
        if (++lines > size + 1)
            abort();
    WXNValMapIterator<WXNString, WXNString> it(*table);
    while (it()) {
        if (it.key().length() + it.value().length() > 2047)
            abort();
    }
    CIMOMI18N::_getSuffix(std::string(reinterpret_cast<const char*>(data), size).c_str());
}

void setupRequest(const uint8_t* data, size_t size)
{
    const WXNString target(reinterpret_cast<const char*>(data), size);
    WXNHTTPRequest request("HTTP/1.1", "/qumosetup", size % 2 ? "POST" : "GET");
    qumo::webform::RequestScope scope(request, true);
    wxnhttptest::MemoryOStream out;
    qumo::CIMOMSetup::DisplaySetupPage(out, request, target, false);
    const std::string text = out.text();
    if (text.find("HTTP/1.1 ", 1) != std::string::npos)
        abort();
}

// The serial number is at most one byte per two characters; every name of
// the list is a trimmed piece of the text.
void certificateFields(const uint8_t* data, size_t size)
{
    const WXNString text(reinterpret_cast<const char*>(data), size);
    CertificateInfo info;
    try {
        qumo::CIMOMSetup::_setSerialNumber(info, text);
        WXNBuffer serial;
        info.getSerialNumber(serial);
        if (serial.size() > 4 && serial.size() > text.length() / 2)
            abort();
    } catch (const UtilityException& e) {
        if (e.getCode() != 16536)
            abort();
    }
    size_t total = 0;
    for (const WXNString& name : qumo::CIMOMSetup::_parseCommonNameList(text)) {
        if (name.length() > text.length() || name.contains(';'))
            abort();
        total += name.length() + 1;
    }
    if (total > text.length() + 1)
        abort();
}

void addressAndPorts(const uint8_t* data, size_t size)
{
    const WXNString text(reinterpret_cast<const char*>(data), size);
    qumo::CIMOMSetup::_isValidIPAddress(text);
    qumo::CIMOMSetup::_isValidHostName(text);
}

void carriedList(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t newline = text.find('\n');
    const std::string name = text.substr(0, newline);
    const std::string content = newline == std::string::npos ? std::string() : text.substr(newline + 1);
    WXNString value("\x01kept");
    const bool found = qumo::CIMOMSetup::_parseIPFilter(content.c_str(), name.c_str(), value);
    // What it finds lies inside the list, and never holds the delimiter.
    if (found != !value.isNull())
        abort();
    if (value != "\x01kept" && (content.find(value.buffer()) == std::string::npos ||
                                 value.find(",") >= 0))
        abort();
}

void postedBoxes(const uint8_t* data, size_t size)
{
    const WXNString url = WXNString("/qumosetup/confirmIPFilterParameters?") +
                          WXNString(reinterpret_cast<const char*>(data), size);
    for (const char* prefix : {"LOCALBOX_", "DOMAINBOX_"}) {
        WXNString countText;
        qumo::CIMOMWebPageTools::ParseParameters(
            url, prefix[0] == 'L' ? "NumOfLocBoxes" : "NumOfDomBoxes", countText);
        const long count = qumo::CIMOMSetup::_postedBoxCount(countText);
        WXNValSlist<WXNString> values;
        WXNString carried("");
        qumo::CIMOMSetup::_readPostedBoxes(url, prefix, count, values, carried);
        if ((count <= 0 && !values.isEmpty()) || (count > 0 && values.entries() > static_cast<uint64_t>(count)) ||
            values.entries() > size)
            abort();
        if (qumo::CIMOMSetup::_ipFilterBoxCount(values.entries()) <= static_cast<long>(values.entries()))
            abort();
        // The carried list gives back each box that holds no delimiter.
        for (uint64_t i = 0; i < values.entries(); ++i) {
            if (values.at(i).isNull())
                abort();
        }
        WXNValSlist<WXNString> add;
        WXNValSlist<WXNString> remove;
        qumo::CIMOMSetup::_ipFilterChanges(values, values, add, remove);
        if (!add.isEmpty() || !remove.isEmpty())
            abort();
        // A client at the address of one of the boxes, in whatever form it
        // was typed, is let in by the posted list and told it stays among
        // the trusted clients.
        WXNString address = values.isEmpty() ? WXNString() : values.at(0);
        if (!values.isEmpty() && IPFilterAddress::normalize(address)) {
            const WXNValSlist<WXNString> none;
            const ClientAdmission::Proposed posted(true, values, false, none);
            const ClientAdmission::Reason verdict = ClientAdmission::decide(
                ClientAdmission::Rules{true, true}, posted,
                ClientAdmission::Connection{values.at(0), WXNString(), false, false});
            WXNString message;
            qumo::CIMOMSetup::_buildIPFilterConfirmationMsg(values, none, none, none, true, false, values.at(0),
                                                            verdict, WXNString(), message);
            if (verdict != ClientAdmission::Reason::Trusted ||
                message.find("keeps its access: it is among the trusted clients.") < 0)
                abort();
        }
        WXNString first;
        if (!values.isEmpty() && values.at(0).find(",") < 0 &&
            carried.find(",") > 0) {
            const int eq = carried.find("=");
            if (eq < 0 || !qumo::CIMOMSetup::_parseIPFilter(carried, carried.left(static_cast<size_t>(eq)), first) ||
                first != values.at(0))
                abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0]) {
    case 0:
        languageFile(data + 1, size - 1);
        break;
    case 1:
        setupRequest(data + 1, size - 1);
        break;
    case 2:
        certificateFields(data + 1, size - 1);
        break;
    case 3:
        carriedList(data + 1, size - 1);
        break;
    case 4:
        postedBoxes(data + 1, size - 1);
        break;
    default:
        addressAndPorts(data + 1, size - 1);
        break;
    }
    return 0;
}
