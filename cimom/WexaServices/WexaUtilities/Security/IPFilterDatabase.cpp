#include "IPFilterDatabase.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "FileIoUtil.h"
#include "IPFilterAddress.h"
#include "IQumoContextUtilities.h"
#include "QumoConfigManager.h"
#include "QumoPluginLoader.h"
#include "UtilityException.h"
#include "WXNBuffer.h"
#include "WXNLog.h"
#include "WXNSAX.h"
#include "WXNXMLError.h"
#include "WexaBaseException.h"

namespace {

const char* const SETTINGS_CATEGORY = "QUMO";
const char* const ADDRESS_TAG = "ipaddress";
// FileIoUtil's code for a file that cannot be created or put in place.
const int32_t CANNOT_OPEN = 27138;

// Length of the UTF-8 sequence that starts with lead, 0 when it starts none.
size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 0;
    return lead >= 0xC2 ? 2 : 0;
}

void appendReference(std::string& out, unsigned long codePoint)
{
    char reference[16];
    int n = snprintf(reference, sizeof reference, "&#%lu;", codePoint);
    out.append(reference, static_cast<size_t>(n));
}

// Appends one entry's text. Entries read from a file come back decoded, so
// markup characters and non-ASCII text are written as references: written
// raw they would make a file that no longer reads. Addresses need none and
// go out byte for byte.
void appendEntry(std::string& out, const WXNString& entry)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(IPFilterAddress::text(entry));
    const size_t n = entry.length();
    size_t i = 0;
    while (i < n) {
        size_t clean = i;
        while (clean < n && p[clean] < 0x80 && p[clean] != '&' && p[clean] != '<' &&
               p[clean] != '>' && (p[clean] >= 0x20 || p[clean] == '\t' || p[clean] == '\n'))
            ++clean;
        out.append(reinterpret_cast<const char*>(p) + i, clean - i);
        if (clean == n)
            return;
        i = clean;
        const unsigned char c = p[i];
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c < 0x80) {
            appendReference(out, c);
        } else {
            size_t length = sequenceLength(c);
            unsigned long codePoint = length == 0 ? 0 : (c & (0x7Fu >> length));
            for (size_t k = 1; k < length; ++k) {
                if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                    length = 0;
                    break;
                }
                codePoint = (codePoint << 6) | (p[i + k] & 0x3Fu);
            }
            // A broken sequence becomes the replacement character.
            appendReference(out, length == 0 ? 0xFFFDul : codePoint);
            i += length == 0 ? 1 : length;
            continue;
        }
        ++i;
    }
}

}  // namespace

IPFilterDatabase::IPFilterDatabase(const Texts& texts, const char* fileName)
    : _texts(texts), _fileName(fileName)
{
}

void IPFilterDatabase::log(const WXNString& text, WexaTraceLog::Severity severity) const
{
    WXNLog::log(_texts.location, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

void IPFilterDatabase::raise(const char* where, const WXNString& message) const
{
    WexaBaseException failure("Security", where, _texts.location, message, -1);
    WXNLog::log(_texts.location, failure, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH,
                0, WXNLog::CIMOMLOG);
    throw failure;
}

bool IPFilterDatabase::removeEntry(WXNValSlist<WXNString>& list, const WXNString& text,
                                   uint64_t& index, WXNString& entry)
{
    index = 0;
    WXNValSlistIterator<WXNString> it(list);
    while (it()) {
        if (it.key() == text) {
            entry = list.removeAt(index);
            return true;
        }
        ++index;
    }
    return false;
}

bool IPFilterDatabase::resolvePath()
{
    WXNString path = _fileName;
    QumoConfigManager::cvtToAbsolutePath(path);
    // Without a base directory the name would be taken relative to
    // wherever the process happens to run.
    if (!path.beginsWith("/")) {
        _path = WXNString();
        const WXNString reason(
            "The server's base directory (setting BaseDir of category QUMO) is not an absolute "
            "path; cannot locate ");
        log(reason + _fileName, WexaTraceLog::WEXA_ERROR);
        return false;
    }
    _path = path;
    return true;
}

bool IPFilterDatabase::read(WXNSAXElementHandler& elements, WXNSAXBodyHandler& body) const
{
    if (_path.isNull())
        return false;
    struct stat st;
    const bool found = ::stat(_path.data(), &st) == 0;
    if (!found && errno == ENOENT)
        return true;

    const WXNString owner(_texts.owner);
    try {
        std::ifstream file;
        // A directory would open and then fail on the first read.
        if (!found || !S_ISDIR(st.st_mode))
            file.open(_path.data(), std::ios::in | std::ios::binary);
        if (!file.is_open()) {
            log("Error opening the IP database file for reading ...", WexaTraceLog::WEXA_ERROR);
            return false;
        }
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (file.bad()) {
            log("Error opening the IP database file for reading ...", WexaTraceLog::WEXA_ERROR);
            return false;
        }
        // A NUL byte ends the document.
        const size_t nul = text.find('\0');
        if (nul != std::string::npos)
            text.resize(nul);
        std::istringstream in(text);
        WXNSAX parser(in);
        parser.setStartElementHandler(elements);
        parser.setEndElementHandler(elements);
        parser.setBodyHandler(body);
        parser.parse();
    } catch (const WXNXMLError& e) {
        log("Caught XML exception: " + e.GetErrorMessage(), WexaTraceLog::WEXA_ERROR);
        return false;
    } catch (const WexaBaseException& e) {
        log("Exception occurred while calling " + owner + "::processDatabase, " + e.getWhere() +
                 " - " + e.getMessage(),
             WexaTraceLog::WEXA_ERROR);
        return false;
    } catch (...) {
        log("Caught unknown exception in " + owner + "::processDatabase.",
             WexaTraceLog::WEXA_ERROR);
        return false;
    }
    log("Reading IP database file.", WexaTraceLog::WEXA_TRACE);
    return true;
}

std::string IPFilterDatabase::document(const char* rootTag, const WXNValSlist<WXNString>& list)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<";
    out += rootTag;
    out += ">\n";
    WXNValSlistIterator<WXNString> it(list);
    while (it()) {
        out += '<';
        out += ADDRESS_TAG;
        out += '>';
        appendEntry(out, it.key());
        out += "</";
        out += ADDRESS_TAG;
        out += ">\n";
    }
    out += "</";
    out += rootTag;
    out += ">\n";
    return out;
}

bool IPFilterDatabase::write(const WXNValSlist<WXNString>& list) const
{
    if (_path.isNull())
        return false;
    try {
        const std::string text = document(_texts.rootTag, list);
        // Owner-only, like the rest of the run directory.
        FileIoUtil().writeSecureData(_path, WXNSecureBuffer(text.data(), static_cast<uint32_t>(text.size())));
    } catch (const UtilityException& e) {
        if (e.getCode() == CANNOT_OPEN)
            log(_texts.openForWriting, WexaTraceLog::WEXA_ERROR);
        else
            _logUpdateFailure(&e);
        return false;
    } catch (const WexaBaseException& e) {
        _logUpdateFailure(&e);
        return false;
    } catch (...) {
        _logUpdateFailure(nullptr);
        return false;
    }
    _notifyChange();
    return true;
}

void IPFilterDatabase::_notifyChange() const
{
    // The new file is in place whatever the handler does: its failure is
    // logged, and the write still counts, so that the filter's list keeps
    // matching the file.
    try {
        qumo::IQumoContextUtilities* utilities =
            qumo::QumoPluginLoader::configuredContextUtilities();
        if (utilities != nullptr)
            utilities->fileChangeNotification(_path);
    } catch (const WexaBaseException& e) {
        _logUpdateFailure(&e);
    } catch (...) {
        _logUpdateFailure(nullptr);
    }
}

void IPFilterDatabase::_logUpdateFailure(const WexaBaseException* e) const
{
    WXNString text = WXNString("Caught unknown exception in ") + _texts.owner + "::updateDatabase ";
    if (e != nullptr)
        text += e->getWhere() + " - " + e->getMessage();
    log(text, WexaTraceLog::WEXA_ERROR);
}

bool IPFilterDatabase::storeSwitch(const char* location, const char* setting, bool value,
                                   bool current, const char* setFailure, const char* saveFailure)
{
    QumoConfigManager* config = QumoConfigManager::getInstance();
    bool previous = current;
    if (config != nullptr)
        config->getBool(SETTINGS_CATEGORY, setting, previous);
    if (config == nullptr || !config->setBool(SETTINGS_CATEGORY, setting, value)) {
        WXNLog::log(location, setFailure, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH,
                    0, WXNLog::CIMOMLOG);
        return false;
    }
    if (!config->save(SETTINGS_CATEGORY)) {
        WXNLog::log(location, saveFailure, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH,
                    0, WXNLog::CIMOMLOG);
        config->setBool(SETTINGS_CATEGORY, setting, previous);
        return false;
    }
    return true;
}
