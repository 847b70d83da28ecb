#include "com/vantor/pelk/bexl/io/Properties.h"

#include <time.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "CI_Filespec.h"
#include "com/vantor/pelk/bexl/sys/NamespaceNames.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/bexl/sys/internal/OSFunctions.h"

namespace com::vantor::pelk::bexl::io {

const char* const Properties::CLASS_NAME = "Properties";
const char* const Config::VAL_TRUE = "true";
const char* const Config::VAL_FALSE = "false";

#define PROPERTIES_MARKER(name) sys::StackTrack marker(name, CLASS_NAME, NAMESPACE_NAME, __LINE__)

namespace {

typedef std::string String;

// Whitespace of the POSIX locale, whatever the process's locale is.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

CI_Filespec readSpec(const String& path)
{
    return CI_Filespec(CI_String(path.c_str()), CI_Filespec::READ, 1);
}

String normalised(const String& path)
{
    const CI_Filespec spec = readSpec(path);
    return String(spec.directory().data()) + spec.basename().data();
}

String currentDirectory()
{
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return "./";
    String dir(buffer);
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

// One file being read: its name for messages, its directory for includes,
// the line counter and the logical line being gathered.
class Reader {
public:
    Reader(const String& filepath, bool keep) : _path(filepath), _keep(keep), _line(0)
    {
        if (!filepath.empty())
            _base = readSpec(filepath).basename().data();
    }

    unsigned int line() const { return _line; }
    void nextLine() { ++_line; }

    [[noreturn]] void fail(const String& text) const
    {
        throw std::invalid_argument(prefix() + text);
    }
    String prefix() const { return "ERROR: " + _base + ":" + std::to_string(_line); }
    const String& base() const { return _base; }

    String directory() const
    {
        if (_path.empty())
            return currentDirectory();
        return readSpec(_path).directory().data();
    }

    // Appends the line from position at with its escapes resolved; true
    // when it ends in a continuation backslash.
    bool gather(const String& text, std::size_t at)
    {
        const std::size_t n = text.size();
        while (at < n) {
            const char c = text[at];
            if (c != '\\') {
                _logical += c;
                if (!isBlank(c))
                    _kept = _logical.size();
                ++at;
                continue;
            }
            if (at + 1 == n)
                return true;
            at = escape(text, at + 1);
        }
        return false;
    }

    bool pending() const { return !_logical.empty(); }

    // The gathered line as key and value; false when it holds nothing.
    bool take(String& key, String& value)
    {
        String text = _keep ? _logical : _logical.substr(0, _kept);
        _logical.clear();
        _kept = 0;
        if (text.empty())
            return false;
        std::size_t i = 0;
        while (i < text.size() && !isBlank(text[i]) && text[i] != '=' && text[i] != ':')
            ++i;
        key = text.substr(0, i);
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i < text.size() && (text[i] == '=' || text[i] == ':'))
            ++i;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        value = text.substr(i);
        return true;
    }

private:
    void addEscaped(char byte)
    {
        _logical += byte;
        _kept = _logical.size();
    }

    // at is just after the backslash, which is not the last character.
    std::size_t escape(const String& text, std::size_t at)
    {
        const std::size_t n = text.size();
        const char c = text[at];
        switch (c) {
        case 'a': addEscaped('\a'); return at + 1;
        case 'b': addEscaped('\b'); return at + 1;
        case 'f': addEscaped('\f'); return at + 1;
        case 'n': addEscaped('\n'); return at + 1;
        case 'r': addEscaped('\r'); return at + 1;
        case 't': addEscaped('\t'); return at + 1;
        case 'v': addEscaped('\v'); return at + 1;
        case 'u': {
            if (n - (at + 1) < 4)
                fail(": End-of-line encountered in unicode escape sequence.");
            const String digits = text.substr(at + 1, 4);
            int value = 0;
            for (char d : digits) {
                const int v = hexValue(d);
                if (v < 0)
                    fail(": Invalid unicode escape sequence '\\u" + digits + "'.");
                value = value * 16 + v;
            }
            if (value > 255)
                fail(": Unicode escape sequence '\\u" + digits +
                     "' exceeds capacity of single byte character.");
            addEscaped(static_cast<char>(value));
            return at + 5;
        }
        case 'x': {
            if (at + 1 >= n)
                fail(": End-of-line encountered in hex escape sequence.");
            int value = hexValue(text[at + 1]);
            if (value < 0)
                fail(String(": Invalid hex escape sequence '\\x") + text[at + 1] + "'.");
            std::size_t next = at + 2;
            if (next < n && hexValue(text[next]) >= 0)
                value = value * 16 + hexValue(text[next++]);
            addEscaped(static_cast<char>(value));
            return next;
        }
        default:
            break;
        }
        if (isOctal(c)) {
            int value = c - '0';
            std::size_t next = at + 1;
            if (next < n && isOctal(text[next])) {
                value = value * 8 + (text[next++] - '0');
                if (c <= '3' && next < n && isOctal(text[next]))
                    value = value * 8 + (text[next++] - '0');
            }
            addEscaped(static_cast<char>(value));
            return next;
        }
        addEscaped(c);
        return at + 1;
    }

    const String _path;
    const bool _keep;
    String _base;
    unsigned int _line;
    String _logical;
    std::size_t _kept = 0;
};

std::size_t skipBlanks(const String& text, std::size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

std::size_t skipWord(const String& text, std::size_t at)
{
    while (at < text.size() && !isBlank(text[at]))
        ++at;
    return at;
}

void writeEscaped(std::ostream& os, const String& text)
{
    static const char HEX[] = "0123456789ABCDEF";
    static const char CONTROL[] = "abtnvfr";
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 7 && c <= 13)
            os << '\\' << CONTROL[c - 7];
        else if (c == '\\')
            os << "\\\\";
        else if (c < 0x20 || c > 0x7E)
            os << "\\u00" << HEX[c >> 4] << HEX[c & 0xF];
        else
            os << ch;
    }
}

}  // namespace

Properties::Properties()
{
    PROPERTIES_MARKER("Properties()");
}

Properties::Properties(const Properties& src, bool deep)
{
    PROPERTIES_MARKER("Properties()");
    src.addAllTo(*this, deep);
}

Properties::Properties(std::istream& is, bool keep_trailing_ws)
{
    PROPERTIES_MARKER("Properties()");
    load(is, keep_trailing_ws);
}

Properties::Properties(std::istream& is, const String& filepath, std::ostringstream& warnings,
                       std::ostringstream& notes, Severity sev, bool keep_trailing_ws)
{
    PROPERTIES_MARKER("Properties()");
    load(is, filepath, warnings, notes, sev, keep_trailing_ws);
}

Properties::~Properties()
{
    try {
        PROPERTIES_MARKER("~Properties()");
    } catch (...) {
    }
}

std::istream& Properties::load(std::istream& is, bool keep_trailing_ws)
{
    PROPERTIES_MARKER("load()");
    std::ostringstream warnings;
    std::ostringstream notes;
    return load(is, String(), warnings, notes, SEV_ERROR, keep_trailing_ws);
}

std::istream& Properties::load(std::istream& is, const String& filepath,
                               std::ostringstream& warnings, std::ostringstream& notes,
                               Severity sev, bool keep_trailing_ws)
{
    PROPERTIES_MARKER("load()");
    includes.clear();
    struct ClearIncludes {
        std::map<String, bool>& includes;
        ~ClearIncludes() { includes.clear(); }
    } clearAfter{includes};
    if (!filepath.empty())
        includes[normalised(filepath)] = true;
    return load_r(is, filepath, warnings, notes, sev, keep_trailing_ws);
}

std::istream& Properties::load_r(std::istream& is, const String& filepath,
                                 std::ostringstream& warnings, std::ostringstream& notes,
                                 Severity sev, bool keep_trailing_ws)
{
    PROPERTIES_MARKER("load_r()");
    Reader reader(filepath, keep_trailing_ws);
    bool continuing = false;
    String key;
    String value;

    auto store = [&] {
        continuing = false;
        if (!reader.take(key, value))
            return;
        auto found = data.find(key);
        if (found == data.end()) {
            data.emplace(key, value);
            return;
        }
        if (sev >= SEV_WARNING)
            warnings << "WARNING: " << reader.base() << ":" << reader.line()
                     << ": Overriding property \"" << key << "\"\n";
        found->second = value;
    };

    auto directive = [&](const String& text, std::size_t at) {
        // text[at] is '%'.
        const std::size_t wordEnd = skipWord(text, at + 1);
        if (text.compare(at + 1, wordEnd - at - 1, "pragma") != 0 || wordEnd == text.size())
            return;
        const std::size_t commandStart = skipBlanks(text, wordEnd);
        const std::size_t commandEnd = skipWord(text, commandStart);
        const String command = text.substr(commandStart, commandEnd - commandStart);
        const std::size_t argStart = skipBlanks(text, commandEnd);
        if (argStart == text.size())
            reader.fail(": unknown %pragma command: \"" + command + "\"");
        const std::size_t argEnd = skipWord(text, argStart);
        const String arg = text.substr(argStart, argEnd - argStart);
        if (skipBlanks(text, argEnd) != text.size())
            reader.fail(": invalid number of args for %pragma command");
        if (command == "include") {
            if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"')
                reader.fail(": invalid arg for %pragma include: \"" + arg + "\"");
            const String path = normalised(reader.directory() + arg.substr(1, arg.size() - 2));
            if (includes.count(path) != 0)
                return;
            includes[path] = true;
            std::ifstream file(path.c_str(), std::ios::in | std::ios::binary);
            if (!file)
                throw std::runtime_error(reader.prefix() + ": failed to open include file: \"" +
                                         path + "\"");
            load_r(file, path, warnings, notes, sev, keep_trailing_ws);
        } else if (command == "severity") {
            if (arg == "error")
                sev = SEV_ERROR;
            else if (arg == "warning")
                sev = SEV_WARNING;
            else if (arg == "note")
                sev = SEV_NOTE;
            else
                reader.fail(": invalid arg for %pragma severity: \"" + arg + "\"");
        } else {
            reader.fail(": unknown %pragma command: \"" + command + "\"");
        }
    };

    String text;
    while (std::getline(is, text)) {
        reader.nextLine();
        const std::size_t at = skipBlanks(text, 0);
        if (at == text.size()) {
            if (continuing)
                store();
            continue;
        }
        const char first = text[at];
        if (!continuing && (first == '#' || first == '!'))
            continue;
        if (first == '%') {
            if (continuing)
                store();
            else
                directive(text, at);
            continue;
        }
        continuing = reader.gather(text, at);
        if (!continuing)
            store();
    }
    if (continuing || reader.pending())
        store();
    (void)notes;
    return is;
}

std::ostream& Properties::store(std::ostream& os, const String& header) const
{
    PROPERTIES_MARKER("store()");
    if (!header.empty())
        os << '#' << header << '\n';
    struct tm parts;
    sys::System::localtime(parts, ::time(nullptr));
    char stamp[64];
    const std::size_t n = ::strftime(stamp, sizeof stamp, sys::internal::LOCAL_TIME_FORMAT, &parts);
    os << '#' << String(stamp, n) << '\n';
    for (const auto& entry : data) {
        writeEscaped(os, entry.first);
        os << '=';
        writeEscaped(os, entry.second);
        os << '\n';
    }
    return os.flush();
}

void Properties::resolveRelativePaths(const String& directory)
{
    for (Data::value_type& entry : data) {
        String& value = entry.second;
        if (value == "." || value == ".." || value.compare(0, 2, "./") == 0 || value.compare(0, 3, "../") == 0)
            value = directory + "/" + value;
    }
}

void Properties::setProperty(const String& key, const String& val)
{
    PROPERTIES_MARKER("setProperty()");
    if (key.empty())
        throw std::invalid_argument("empty key not allowed");
    data[key] = val;
}

const Properties::String& Properties::getProperty(const String& key,
                                                  const String& default_val) const
{
    PROPERTIES_MARKER("getProperty()");
    const auto found = data.find(key);
    return found == data.end() ? default_val : found->second;
}

const Properties::String& Properties::getProperty(const String& key) const
{
    return getProperty(key, EMPTY);
}

bool Properties::containsKey(const String& key) const
{
    PROPERTIES_MARKER("containsKey()");
    return data.count(key) != 0;
}

void Properties::select(Properties& result, const char* prefix, bool strip_prefix) const
{
    const String start(prefix);
    for (auto it = data.lower_bound(start); it != data.end(); ++it) {
        if (it->first.compare(0, start.size(), start) != 0)
            break;
        result.setProperty(strip_prefix ? it->first.substr(start.size()) : it->first,
                           it->second);
    }
}

Properties* Properties::getProperties(const String& prefix, bool strip_prefix, bool) const
{
    PROPERTIES_MARKER("getProperties()");
    std::unique_ptr<Properties> result(new Properties);
    select(*result, prefix.c_str(), strip_prefix);
    return result.release();
}

Properties* Properties::getProperties(const char* const* prefixes, std::size_t num_prefixes,
                                      bool strip_prefix, bool) const
{
    PROPERTIES_MARKER("getProperties()");
    if (prefixes == nullptr && num_prefixes != 0)
        throw std::invalid_argument("null prefix list not allowed");
    std::unique_ptr<Properties> result(new Properties);
    for (std::size_t i = 0; i < num_prefixes; ++i) {
        if (prefixes[i] == nullptr)
            throw std::invalid_argument("null prefix not allowed");
        select(*result, prefixes[i], strip_prefix);
    }
    return result.release();
}

void Properties::addAllTo(Properties& dest, bool deep) const
{
    PROPERTIES_MARKER("addAllTo()");
    for (const auto& entry : data) {
        // std::string never shares its buffer, so every copy is deep.
        (void)deep;
        dest.data[entry.first] = entry.second;
    }
}

Properties* Config::getDefaultedProperties(const Properties& source,
                                           const std::string& specific_id, bool deep_copy)
{
    const std::string instance = specific_id + "/";
    const char* const prefixes[] = {"/", "*/", instance.c_str()};
    return source.getProperties(prefixes, 3, true, deep_copy);
}

}  // namespace com::vantor::pelk::bexl::io
