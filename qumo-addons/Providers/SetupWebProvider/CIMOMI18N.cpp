#include "CIMOMI18N.h"

#include <stdlib.h>

#include <climits>
#include <mutex>

#include "QumoConfigManager.h"
#include "WXNLog.h"
#include "WexaTraceLog.h"
#include "dv_si_glob.h"

namespace {

const char* const SOURCE = "CIMOMI18N";
const char* const LANGUAGE_KEY = "ENUM_LANG_LANGUAGE";
// One line holds at most this many characters.
const std::streamsize MAX_LINE = 2047;
const uint32_t TABLE_BUCKETS = 150;

void logLine(const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(SOURCE, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// The leading decimal number as the C library's atoi reads it, kept
// within int.
long leadingNumber(const WXNString& text)
{
    const char* s = text.isNull() ? "" : text.buffer();
    long n = strtol(s, nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return n;
}

}  // namespace

CIMOMI18N* CIMOMI18N::_instance = nullptr;

CIMOMI18N::CIMOMI18N()
    : _langSupportList(new WXNValSlist<WXNString>()),
      _fileSuffixList(new WXNValSlist<WXNString>())
{
}

CIMOMI18N& CIMOMI18N::getInstance()
{
    static std::once_flag once;
    std::call_once(once, [] { _instance = new CIMOMI18N(); });
    return *_instance;
}

WXNString CIMOMI18N::_searchDirectory()
{
    WXNString common;
    QumoConfigManager::getInstance()->getString(QumoConfigManager::category_QUMO,
                                                QumoConfigManager::property_CommonDir, common);
    QumoConfigManager::cvtToAbsolutePath(common);
    if (common.isNull())
        return ".";
    return common + "/SetupPageStrings";
}

bool CIMOMI18N::_isLanguageFile(const WXNString& name)
{
    return name.beginsWith("LANG_", 0) && name.endsWith(".txt", 0);
}

void CIMOMI18N::Initialize()
{
    const WXNString directory = _searchDirectory();
    dv_glob_t iterator;
    if (dv_si_fileio_glob_construct(&iterator, "*") != 0)
        return;
    char* entry = nullptr;
    dv_err_t rc = dv_si_fileio_glob_open(&iterator, directory.buffer(), &entry);
    while (rc == 0 && entry != nullptr) {
        const WXNString name(entry);
        free(entry);
        entry = nullptr;
        if (_isLanguageFile(name)) {
            logLine("Read Language File: " + name, WexaTraceLog::WEXA_INFORMATION);
            readLanguageFile((directory + "/" + name).buffer());
        }
        rc = dv_si_fileio_glob_next(&iterator, &entry);
    }
    free(entry);
    // Harmless on an iterator that a failed open or read has released.
    dv_si_fileio_glob_destruct(&iterator);
}

void CIMOMI18N::readLanguageFile(const char* path)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        logLine(WXNString("Could not find language file: ") + path, WexaTraceLog::WEXA_ERROR);
        return;
    }
    char bom[3] = {0, 0, 0};
    file.read(bom, 3);
    if (!(file.gcount() == 3 && bom[0] == '\xEF' && bom[1] == '\xBB' && bom[2] == '\xBF')) {
        file.clear();
        file.seekg(0);
    }
    WXNSmrPtr<StringTable> table(new StringTable(hashKeyWXNStringToLower, TABLE_BUCKETS));
    while (parseTokenLine(&file, table)) {
    }
    file.close();

    WXNString name;
    if (!table->find(LANGUAGE_KEY, name)) {
        logLine("Invalid file format, language identifier not found", WexaTraceLog::WEXA_ERROR);
        return;
    }
    const WXNString suffix = _getSuffix(path);
    std::unique_lock<std::shared_mutex> guard(_lock);
    // The published lists are never changed: readers may still hold them.
    WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>(*_langSupportList));
    WXNSmrPtr<WXNValSlist<WXNString> > suffixes(new WXNValSlist<WXNString>(*_fileSuffixList));
    names->append(name);
    suffixes->append(suffix);
    _langSupportList = names;
    _fileSuffixList = suffixes;
    _langTableList.append(table);
}

bool CIMOMI18N::parseTokenLine(std::ifstream* file, WXNSmrPtr<StringTable> table)
{
    // A stream that failed holds the rest of an overlong line: stop there.
    if (file == nullptr || !file->good())
        return false;
    char line[MAX_LINE + 1];
    file->getline(line, MAX_LINE + 1);
    const std::streamsize stored = file->gcount();
    if (stored == 0 || line[0] == '\0')
        return false;
    const WXNString text(line);
    const int eq = text.find('=');
    WXNString key = text;
    WXNString value;
    if (eq >= 0) {
        key = text.left(static_cast<size_t>(eq));
        if (static_cast<size_t>(eq) + 1 < text.length())
            value = text.substr(static_cast<size_t>(eq) + 1);
    }
    value.trim("\r");
    table->insert(key, value);
    return true;
}

WXNString CIMOMI18N::getLanguageString(WXNString language, WXNString key)
{
    if (key.isNull()) {
        logLine("Empty lookup string", WexaTraceLog::WEXA_ERROR);
        return WXNString();
    }
    long index = language.isNull() ? -1 : leadingNumber(language);
    std::shared_lock<std::shared_mutex> guard(_lock);
    if (index < 0) {
        for (uint64_t i = 0; i < _langSupportList->entries(); ++i) {
            if (_langSupportList->at(i) == "English") {
                index = static_cast<long>(i);
                break;
            }
        }
    }
    if (index < 0 || static_cast<uint64_t>(index) >= _langTableList.entries()) {
        guard.unlock();
        logLine("Could not find Language table", WexaTraceLog::WEXA_ERROR);
        return WXNString();
    }
    WXNString text;
    if (_langTableList.at(static_cast<uint64_t>(index))->find(key, text))
        return text;
    guard.unlock();
    logLine("Could not find string for: " + key, WexaTraceLog::WEXA_ERROR);
    return WXNString();
}

WXNSmrPtr<WXNValSlist<WXNString> > CIMOMI18N::getSupportedLanguages()
{
    std::shared_lock<std::shared_mutex> guard(_lock);
    return _langSupportList;
}

int CIMOMI18N::getNumberOfSupportedLanguages()
{
    std::shared_lock<std::shared_mutex> guard(_lock);
    return static_cast<int>(_langSupportList->entries());
}

WXNSmrPtr<WXNValSlist<WXNString> > CIMOMI18N::getFileSuffixList()
{
    std::shared_lock<std::shared_mutex> guard(_lock);
    return _fileSuffixList;
}

WXNString CIMOMI18N::_getSuffix(WXNString path)
{
    const int slash = path.reverseFind('/');
    const int backslash = path.reverseFind('\\');
    const int cut = slash > backslash ? slash : backslash;
    WXNString name = path;
    if (cut >= 0)
        name = static_cast<size_t>(cut) + 1 < path.length()
                   ? path.substr(static_cast<size_t>(cut) + 1)
                   : WXNString();
    const int dot = name.reverseFind('.');
    const int underscore = name.find('_');
    if (dot < 0 || underscore < 0 || underscore > dot)
        return WXNString();
    return name.substr(static_cast<size_t>(underscore) + 1,
                       static_cast<size_t>(dot - underscore - 1));
}
