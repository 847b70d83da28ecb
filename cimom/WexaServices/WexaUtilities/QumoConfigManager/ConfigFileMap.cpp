#include "ConfigFileMap.h"
#include "FileSyncUtil.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctype.h>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KnownSettings.h"
#include "SAXBuilder.h"
#include "SettingText.h"
#include "WXNLog.h"
#include "WXNPort.h"
#include "WXNValSlist.h"
#include "WXNXMLError.h"

using qumo::xml::INode;
using qumo::xml::IProperty;

namespace {

const char kSettingTag[] = "<QumoSetting";

void appendEscaped(std::string& out, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        switch (text[i]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += text[i];
        }
    }
}

void appendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The attribute text as the parser hands it to the loader, so that a name
// written with entity references (as the full save writes them) is found.
std::string decodeReferences(const std::string& raw)
{
    std::string out;
    size_t i = 0;
    while (i < raw.size()) {
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        size_t semi = raw.find(';', i);
        if (semi == std::string::npos) {
            out.append(raw, i, std::string::npos);
            break;
        }
        std::string ref = raw.substr(i + 1, semi - i - 1);
        bool known = true;
        if (ref == "amp") {
            out += '&';
        } else if (ref == "lt") {
            out += '<';
        } else if (ref == "gt") {
            out += '>';
        } else if (ref == "quot") {
            out += '"';
        } else if (ref == "apos") {
            out += '\'';
        } else if (ref.size() > 1 && ref[0] == '#') {
            bool hex = (ref[1] == 'x');
            const char* digits = ref.c_str() + (hex ? 2 : 1);
            char* end = 0;
            unsigned long cp = std::strtoul(digits, &end, hex ? 16 : 10);
            if (*digits != '\0' && end != 0 && *end == '\0' && cp > 0 && cp <= 0x10FFFF)
                appendUtf8(out, cp);
            else
                known = false;
        } else {
            known = false;
        }
        if (!known)
            out.append(raw, i, semi - i + 1);
        i = semi + 1;
    }
    return out;
}

bool isTagSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool readAll(const WXNString& path, std::string& text)
{
    int fd = ::open(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

std::string uniqueSuffix()
{
    static std::atomic<unsigned long> counter(0);
    unsigned long long ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char buf[64];
    std::snprintf(buf, sizeof buf, ".%ld.%lu.%llx", static_cast<long>(::getpid()),
                  counter.fetch_add(1), ticks & 0xFFFFFFFFull);
    return buf;
}

} // namespace

ConfigFileMap::ConfigFileMap(const WXNString& dirName, const WXNString& fileName)
    : _dirName(dirName), _fileName(fileName), _generation(0)
{
    int underscore = _fileName.find('_');
    _categoryName = underscore < 0 ? _fileName : _fileName.left(static_cast<size_t>(underscore));
}

ConfigFileMap::~ConfigFileMap()
{
}

bool ConfigFileMap::_preLoadHook()
{
    return true;
}

bool ConfigFileMap::load()
{
    return load(false);
}

bool ConfigFileMap::load(bool throwOnParsingError)
{
    _findings.clear();
    if (!_preLoadHook())
        return false;
    qumo::xml::SAXBuilder builder(_dirName + "/" + _fileName);
    if (!builder.parse(throwOnParsingError))
        return false;
    WXNSmrPtr<INode> root = builder.getRootNode();
    if (root.IsNull())
        return false;
    return processRootXMLNode(root, throwOnParsingError);
}

bool ConfigFileMap::processRootXMLNode(WXNSmrPtr<INode>& root, bool failOnParsingError)
{
    WXNValSlistIterator<WXNSmrPtr<INode> > children(root->getChildren());
    while (children()) {
        WXNSmrPtr<INode> child = children.key();
        if (child.IsNull() || !child->getName().equalsIgnoreCase("QumoSetting"))
            continue;

        WXNSmrPtr<IProperty> nameProperty;
        if (!child->findProperty(WXNString("Name"), nameProperty) || nameProperty.IsNull())
            continue;
        WXNString name = nameProperty->getValue();
        noteUnknownName(name);

        WXNSmrPtr<ConfigValue> value;
        if (child->numberOfChildren() > 0) {
            value = new ConfigValue(child);
        } else {
            WXNString type;
            WXNString text;
            WXNValSlistIterator<WXNSmrPtr<IProperty> > props(child->getProperties());
            while (props()) {
                WXNSmrPtr<IProperty> prop = props.key();
                if (prop.IsNull())
                    continue;
                WXNString propName = prop->getName();
                if (propName.equalsIgnoreCase("Type"))
                    type = prop->getValue();
                else if (propName.equalsIgnoreCase("Value"))
                    text = prop->getValue();
            }

            value = typedValue(type, text);
            if (!value.IsNull() && !KnownSettings::acceptsText(_categoryName, name, text))
                value = WXNSmrPtr<ConfigValue>();
            if (value.IsNull()) {
                if (!invalidValue(name, type, text, failOnParsingError))
                    return false;
                continue;
            }
        }

        std::unique_lock<std::shared_mutex> guard(_lock);
        _map.insert(name, value);
    }
    return true;
}

WXNSmrPtr<ConfigValue> ConfigFileMap::typedValue(const WXNString& type, const WXNString& text)
{
    if (type.equalsIgnoreCase("boolean")) {
        bool flag = false;
        if (!SettingText::parseBoolean(text, flag))
            return WXNSmrPtr<ConfigValue>();
        return WXNSmrPtr<ConfigValue>(new ConfigValue(flag));
    }
    if (type.equalsIgnoreCase("uint32")) {
        uint32_t number = 0;
        if (!SettingText::parseUint32(text, number))
            return WXNSmrPtr<ConfigValue>();
        return WXNSmrPtr<ConfigValue>(new ConfigValue(number));
    }
    if (type.equalsIgnoreCase("sint32")) {
        int32_t number = 0;
        if (!SettingText::parseSint32(text, number))
            return WXNSmrPtr<ConfigValue>();
        return WXNSmrPtr<ConfigValue>(new ConfigValue(number));
    }
    return WXNSmrPtr<ConfigValue>(new ConfigValue(text));
}

bool ConfigFileMap::invalidValue(const WXNString& name, const WXNString& type, const WXNString& text,
                                 bool failOnParsingError)
{
    // A dropped security setting or port could leave the server more open
    // than its file says, so those end the start-up whatever their default.
    const KnownSettings::Entry* known = KnownSettings::find(_categoryName, name);
    const bool ends = failOnParsingError && (KnownSettings::malformedEndsStartup(_categoryName) ||
                                             known == nullptr || !known->hasDefault);
    // A value dropped from a settings file of the start is warned of once,
    // when start-up writes the findings; nobody writes those of a lenient
    // load.
    if (ends || !failOnParsingError)
        WXNLog::writeSystemLog(WXNString("Invalid value for property \"") + name + "\" in category " +
                                   _categoryName + (ends ? " ... aborting." : " ... ignored."),
                               qumo::log::ILogDestination::LOGSEV_ERROR);
    SettingsFinding finding;
    finding.kind = ends ? SettingsFinding::INVALID_ENDS_STARTUP : SettingsFinding::INVALID_IGNORED;
    finding.file = getFilePath();
    finding.name = name;
    finding.value = text;
    finding.accepted = KnownSettings::acceptedText(_categoryName, name, type);
    if (!ends && known != nullptr && known->defaultText != nullptr)
        finding.defaultText = known->defaultText;
    _findings.push_back(finding);
    return !ends;
}

void ConfigFileMap::noteUnknownName(const WXNString& name)
{
    if (!KnownSettings::isKnownCategory(_categoryName) ||
        KnownSettings::find(_categoryName, name) != nullptr)
        return;
    for (const SettingsFinding& f : _findings) {
        if (f.kind == SettingsFinding::UNKNOWN_NAME && f.name.equals(name))
            return;
    }
    SettingsFinding finding;
    finding.kind = SettingsFinding::UNKNOWN_NAME;
    finding.file = getFilePath();
    finding.name = name;
    finding.nearest = KnownSettings::nearest(_categoryName, name);
    _findings.push_back(finding);
}

WXNString ConfigFileMap::getFilePath() const
{
    return _dirName + "/" + _fileName;
}

const std::vector<SettingsFinding>& ConfigFileMap::findings() const
{
    return _findings;
}

bool ConfigFileMap::get(WXNString name, WXNSmrPtr<ConfigValue>& value)
{
    std::shared_lock<std::shared_mutex> guard(_lock);
    return _map.find(name, value);
}

bool ConfigFileMap::set(WXNString name, WXNSmrPtr<ConfigValue> value)
{
    std::unique_lock<std::shared_mutex> guard(_lock);
    _map.remove(name);
    if (_map.insert(name, value)) {
        _isModified = true;
        ++_generation;
    }
    return true;
}

bool ConfigFileMap::save()
{
    std::lock_guard<std::mutex> saving(_saveLock);

    std::string text;
    uint64_t generation;
    WXNValMap<WXNString, bool> everySetting(hashKeyWXNString, 150);
    {
        std::shared_lock<std::shared_mutex> guard(_lock);
        if (!_isModified)
            return true;
        generation = _generation;
        WXNValMapIterator<WXNString, WXNSmrPtr<ConfigValue> > names(_map);
        while (names())
            everySetting.insert(names.key(), true);
    }
    // The file as the administrator wrote it (its declaration, comments and
    // order) keeps all but the values; only a file that cannot be read, or
    // that holds a setting tag that cannot be, is written anew.
    std::string in;
    std::string edited;
    bool unreadable = false;
    const bool inPlace = readAll(_dirName + "/" + _fileName, in) &&
                         _rewriteInPlace(&everySetting, in, edited, unreadable) && !unreadable;
    if (inPlace) {
        if (!writeFileReplacing(edited))
            return false;
    } else {
        std::shared_lock<std::shared_mutex> guard(_lock);
        text = "<QumoSettings>\r\n";
        WXNValMapIterator<WXNString, WXNSmrPtr<ConfigValue> > it(_map);
        while (it()) {
            WXNString name = it.key();
            WXNSmrPtr<ConfigValue> value = it.value();
            // An xmlnode value throws here, before any file is touched.
            WXNString valueText = value->getAsString();
            WXNString typeName = value->getType();
            text += "<QumoSetting Name=\"";
            appendEscaped(text, name.data(), name.length());
            text += "\" Type=\"";
            text.append(typeName.data(), typeName.length());
            text += "\" Value=\"";
            appendEscaped(text, valueText.data(), valueText.length());
            text += "\"/>\r\n";
        }
        text += "</QumoSettings>\r\n";
    }

    if (!inPlace && !writeFileReplacing(text))
        return false;

    std::unique_lock<std::shared_mutex> guard(_lock);
    // A set that came in while the file was written keeps the category dirty.
    if (_generation == generation)
        _isModified = false;
    return true;
}

bool ConfigFileMap::save(const WXNValMap<WXNString, bool>* properties)
{
    if (properties != 0 && properties->entries() == 0)
        return true;

    std::lock_guard<std::mutex> saving(_saveLock);

    std::string in;
    if (!readAll(_dirName + "/" + _fileName, in))
        return false;
    std::string out;
    bool unreadable = false;
    return _rewriteInPlace(properties, in, out, unreadable) && writeFileReplacing(out);
}

bool ConfigFileMap::_rewriteInPlace(const WXNValMap<WXNString, bool>* properties, const std::string& in,
                                    std::string& out, bool& unreadable)
{
    out.reserve(in.size() + 256);
    const size_t tagLength = sizeof kSettingTag - 1;
    size_t cursor = 0;
    // The settings the file names, and where the last of them starts.
    std::vector<WXNString> inFile;
    size_t lastSetting = std::string::npos;
    // A setting tag that cannot be read may be that of any setting.
    unreadable = false;
    for (;;) {
        size_t start = in.find(kSettingTag, cursor);
        if (start == std::string::npos) {
            out.append(in, cursor, std::string::npos);
            break;
        }
        out.append(in, cursor, start + tagLength - cursor);
        cursor = start + tagLength;
        if (cursor >= in.size() || !isTagSpace(in[cursor]))
            continue;

        // Read the attributes. Anything but name="value" pairs up to a
        // closer leaves the whole tag as it stood.
        size_t pos = cursor;
        bool complete = false;
        const char* closer = "";
        bool haveName = false;
        std::string nameText, typeText, valueText;
        for (;;) {
            while (pos < in.size() && isTagSpace(in[pos]))
                ++pos;
            if (pos >= in.size())
                break;
            if (in[pos] == '/') {
                if (pos + 1 < in.size() && in[pos + 1] == '>') {
                    closer = "/>";
                    pos += 2;
                    complete = true;
                }
                break;
            }
            if (in[pos] == '>') {
                closer = ">";
                ++pos;
                complete = true;
                break;
            }
            size_t nameStart = pos;
            while (pos < in.size() && !isTagSpace(in[pos]) && in[pos] != '=')
                ++pos;
            std::string attr = in.substr(nameStart, pos - nameStart);
            for (size_t i = 0; i < attr.size(); ++i)
                attr[i] = static_cast<char>(toupper(static_cast<unsigned char>(attr[i])));
            while (pos < in.size() && isTagSpace(in[pos]))
                ++pos;
            if (pos >= in.size() || in[pos] != '=')
                break;
            ++pos;
            while (pos < in.size() && isTagSpace(in[pos]))
                ++pos;
            if (pos >= in.size() || in[pos] != '"')
                break;
            size_t valueStart = pos + 1;
            size_t valueEnd = in.find('"', valueStart);
            if (valueEnd == std::string::npos)
                break;
            std::string attrValue = in.substr(valueStart, valueEnd - valueStart);
            pos = valueEnd + 1;
            if (attr == "NAME") {
                nameText = attrValue;
                haveName = true;
            } else if (attr == "TYPE") {
                typeText = attrValue;
            } else if (attr == "VALUE") {
                valueText = attrValue;
            }
        }
        if (!complete || !haveName) {
            unreadable = true;
            continue;
        }

        WXNString name(decodeReferences(nameText).c_str());
        bool fromMemory = true;
        if (properties != 0) {
            bool wanted = false;
            fromMemory = properties->find(name, wanted) && wanted;
        }
        inFile.push_back(name);
        lastSetting = start;
        WXNSmrPtr<ConfigValue> value;
        if (fromMemory && get(name, value) && !value.IsNull()) {
            WXNString current = value->getAsString();
            valueText.clear();
            appendEscaped(valueText, current.data(), current.length());
        }

        out += " Name=\"";
        out += nameText;
        out += "\" Type=\"";
        out += typeText;
        out += "\" Value=\"";
        out += valueText;
        out += "\"";
        out += closer;
        cursor = pos;
    }

    return properties == 0 || unreadable || _appendMissing(*properties, inFile, in, lastSetting, out);
}

bool ConfigFileMap::_appendMissing(const WXNValMap<WXNString, bool>& properties,
                                   const std::vector<WXNString>& inFile, const std::string& in,
                                   size_t lastSetting, std::string& out)
{
    std::string added;
    const std::string lineEnd = in.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // New lines are indented as the last setting is.
    std::string indent;
    if (lastSetting != std::string::npos) {
        size_t begin = lastSetting;
        while (begin > 0 && (in[begin - 1] == ' ' || in[begin - 1] == '\t'))
            --begin;
        if (begin == 0 || in[begin - 1] == '\n')
            indent = in.substr(begin, lastSetting - begin);
    }
    WXNValMapIterator<WXNString, bool> it(properties);
    while (it()) {
        if (!it.value())
            continue;
        bool found = false;
        for (const WXNString& name : inFile)
            found = found || name == it.key();
        if (found)
            continue;
        // A setting the file does not hold yet is added with its value in
        // memory; one without a value cannot be.
        WXNSmrPtr<ConfigValue> value;
        if (!get(it.key(), value) || value.IsNull() || value->getValueType() == ConfigValue::XML_NODE)
            return false;
        const WXNString text = value->getAsString();
        const WXNString type = value->getType();
        added += indent + "<QumoSetting Name=\"";
        appendEscaped(added, it.key().data(), it.key().length());
        added += "\" Type=\"";
        added.append(type.data(), type.length());
        added += "\" Value=\"";
        appendEscaped(added, text.data(), text.length());
        added += "\"/>" + lineEnd;
    }
    if (added.empty())
        return true;
    // Before the root's end tag, on a line of their own.
    const size_t end = out.rfind("</");
    if (end == std::string::npos)
        return false;
    size_t at = end;
    while (at > 0 && (out[at - 1] == ' ' || out[at - 1] == '\t'))
        --at;
    if (at > 0 && out[at - 1] != '\n')
        added = lineEnd + added;
    out.insert(at, added);
    return true;
}

bool ConfigFileMap::writeFileReplacing(const std::string& text)
{
    const WXNString target = _dirName + "/" + _fileName;

    struct stat st;
    bool keepMode = (::stat(target.data(), &st) == 0);

    // A fresh name every time: a temporary left by a crash never blocks a
    // save, and none of them matches the settings mask.
    WXNString temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = _dirName + "/" + _categoryName + "_settingsTemp.xml" + uniqueSuffix().c_str();
        fd = FileSyncUtil::createExclusive(temp, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool written = (!keepMode || ::fchmod(fd, st.st_mode & 07777) == 0) &&
                   FileSyncUtil::writeAll(fd, reinterpret_cast<const unsigned char*>(text.data()),
                                          text.size()) &&
                   WXNPort::fsync(fd) == 0;
    if (::close(fd) != 0)
        written = false;
    if (!written) {
        WXNPort::deleteFile(temp.data());
        return false;
    }

    int code = WXNPort::renameFile(temp.data(), target.data());
    if (code != 0) {
        std::printf("Error renaming file %s to %s. Error code = %d\n", temp.data(), target.data(),
                    code);
        std::fflush(stdout);
        WXNPort::deleteFile(temp.data());
        return false;
    }

    // Make the rename itself durable; the new file is in place either way.
    FileSyncUtil::syncDirectoryOf(target);
    return true;
}
