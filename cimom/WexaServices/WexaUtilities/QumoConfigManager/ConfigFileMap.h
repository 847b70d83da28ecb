// A category read from, and written back to, one settings file
// <category>_settings.xml (root QumoSettings, one QumoSetting element with
// Name, Type and Value per setting). Every write goes to a new file in the
// same directory that is then renamed over the old one, so an interrupted
// save leaves the old file whole. Saves of one map are serialised; settings
// may be read and set while a save runs.
#ifndef QUMO_CONFIG_FILE_MAP_H
#define QUMO_CONFIG_FILE_MAP_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "IConfigMap.h"
#include "INode.h"
#include "SettingsFinding.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"

class ConfigFileMap : public IConfigMap
{
public:
    // The category is the file name up to its first "_". No file access.
    ConfigFileMap(const WXNString& dirName, const WXNString& fileName);
    virtual ~ConfigFileMap();

    // The lenient load.
    virtual bool load();
    // When the category is modified: the selective save of every setting in
    // memory, so that the file keeps its declaration, comments and order;
    // the whole file is written anew only when it cannot be read or holds a
    // setting tag that cannot be read.
    virtual bool save();
    // Rewrites only the attributes of the QumoSetting start tags in place;
    // every other byte of the file stays as it was, but that a setting mapped
    // to true that the file does not hold is added before the root's end
    // tag (unless the file holds a setting tag it cannot read, which may be
    // that setting's). False, and the file untouched, when such a setting
    // has no value in memory.
    virtual bool save(const WXNValMap<WXNString, bool>* properties);
    virtual bool get(WXNString name, WXNSmrPtr<ConfigValue>& value);
    // Replaces the value and marks the category modified.
    virtual bool set(WXNString name, WXNSmrPtr<ConfigValue> value);
    // The file path.
    virtual WXNString getSourceName() const { return getFilePath(); }

    // With throwOnParsingError an XML error leaves as WXNXMLError and a
    // malformed boolean or number fails the load, unless the setting has a
    // default and is neither a security setting nor a port; otherwise both
    // only skip. Texts are read strictly (SettingText).
    bool load(bool throwOnParsingError);

    // The directory and file name.
    WXNString getFilePath() const;
    // Malformed values and unread names noticed by the last load, in file
    // order; an unread name is noted once.
    const std::vector<SettingsFinding>& findings() const;

protected:
    // The load goes ahead only when it returns true.
    virtual bool _preLoadHook();

private:
    ConfigFileMap(const ConfigFileMap&);
    ConfigFileMap& operator=(const ConfigFileMap&);

    bool processRootXMLNode(WXNSmrPtr<qumo::xml::INode>& root, bool failOnParsingError);
    // The value of a scalar setting, or null when its text is malformed.
    static WXNSmrPtr<ConfigValue> typedValue(const WXNString& type, const WXNString& text);
    // Logs and notes a malformed value; false when the load must stop.
    bool invalidValue(const WXNString& name, const WXNString& type, const WXNString& text,
                      bool failOnParsingError);
    void noteUnknownName(const WXNString& name);
    // Replaces the file by text through a temporary file; false on failure.
    bool writeFileReplacing(const std::string& text);
    // The in-place edit of the selective save, from the file's text into
    // out; unreadable tells whether a setting tag could not be read (then
    // nothing was appended). False when a setting to add has no value.
    bool _rewriteInPlace(const WXNValMap<WXNString, bool>* properties, const std::string& in, std::string& out,
                         bool& unreadable);
    // Adds to out (the file's text in) the settings of properties that the
    // file, whose settings are inFile, does not hold; false when one has no
    // value in memory.
    bool _appendMissing(const WXNValMap<WXNString, bool>& properties, const std::vector<WXNString>& inFile,
                        const std::string& in, size_t lastSetting, std::string& out);

    WXNString _dirName;
    WXNString _fileName;
    // One save of this file at a time.
    std::mutex _saveLock;
    // Counts sets, so a save clears the modified flag only when nothing
    // changed while it wrote. Guarded by _lock.
    uint64_t _generation;
    std::vector<SettingsFinding> _findings;
};

#endif
