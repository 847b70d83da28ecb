// com::vantor::pelk::bexl::io::Properties: an ordered map of byte-string keys
// and values with a line-oriented text format (comments, continuation
// lines, escapes, "%pragma include" and "%pragma severity") that it reads
// from and writes to standard streams. Loading adds to the map; the last
// definition of a key wins. No lock: concurrent reads only.
#ifndef COM_VANTOR_PELK_BEXL_IO_PROPERTIES_H
#define COM_VANTOR_PELK_BEXL_IO_PROPERTIES_H

#include <cstddef>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

namespace com::vantor::pelk::bexl::io {

class Properties {
    typedef std::map<std::string, std::string> Data;

public:
    typedef std::string String;
    static const char* const CLASS_NAME;  // "Properties"

    // The reporting threshold of a load: from SEV_WARNING on, overridden
    // keys are reported.
    enum Severity { SEV_ERROR = 0, SEV_WARNING = 1, SEV_NOTE = 2 };

    class ConstIterator;
    class Iterator {
    public:
        Iterator() : _at(), _set(false) {}
        Iterator& operator++()
        {
            ++_at;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator was = *this;
            ++_at;
            return was;
        }
        Data::value_type& operator*() const { return *_at; }
        Data::value_type* operator->() const { return &*_at; }
        bool operator==(const Iterator& o) const { return _set == o._set && (!_set || _at == o._at); }
        bool operator!=(const Iterator& o) const { return !(*this == o); }
        bool operator==(const ConstIterator& o) const;
        bool operator!=(const ConstIterator& o) const { return !(*this == o); }

    private:
        friend class Properties;
        friend class ConstIterator;
        explicit Iterator(Data::iterator at) : _at(at), _set(true) {}
        Data::iterator _at;
        bool _set;
    };

    class ConstIterator {
    public:
        ConstIterator() : _at(), _set(false) {}
        ConstIterator(const Iterator& it) : _at(it._at), _set(it._set) {}
        ConstIterator& operator=(const Iterator& it)
        {
            _at = it._at;
            _set = it._set;
            return *this;
        }
        ConstIterator& operator++()
        {
            ++_at;
            return *this;
        }
        ConstIterator operator++(int)
        {
            ConstIterator was = *this;
            ++_at;
            return was;
        }
        const Data::value_type& operator*() const { return *_at; }
        const Data::value_type* operator->() const { return &*_at; }
        bool operator==(const ConstIterator& o) const
        {
            return _set == o._set && (!_set || _at == o._at);
        }
        bool operator!=(const ConstIterator& o) const { return !(*this == o); }
        bool operator==(const Iterator& o) const { return *this == ConstIterator(o); }
        bool operator!=(const Iterator& o) const { return !(*this == o); }

    private:
        friend class Properties;
        explicit ConstIterator(Data::const_iterator at) : _at(at), _set(true) {}
        Data::const_iterator _at;
        bool _set;
    };

    Properties();
    Properties(const Properties& src, bool deep);
    Properties(std::istream& is, bool keep_trailing_ws);
    Properties(std::istream& is, const String& filepath, std::ostringstream& warnings,
               std::ostringstream& notes, Severity sev, bool keep_trailing_ws);
    Properties(const Properties& other) = default;
    Properties& operator=(const Properties& other) = default;
    ~Properties();

    // Format errors: std::invalid_argument "ERROR: <file>:<line>: ...";
    // an include that cannot be opened: std::runtime_error. Entries read
    // before an error stay.
    std::istream& load(std::istream& is, bool keep_trailing_ws);
    // filepath names the file in messages and anchors includes.
    std::istream& load(std::istream& is, const String& filepath, std::ostringstream& warnings,
                       std::ostringstream& notes, Severity sev, bool keep_trailing_ws);
    // "#header", "#<local time>", then key=value lines; flushes.
    std::ostream& store(std::ostream& os, const String& header) const;

    // std::invalid_argument "empty key not allowed" for an empty key.
    void setProperty(const String& key, const String& val);
    const String& getProperty(const String& key, const String& default_val) const;
    const String& getProperty(const String& key) const;
    bool containsKey(const String& key) const;
    std::size_t size() const { return data.size(); }
    bool empty() const { return data.empty(); }

    Iterator begin() { return Iterator(data.begin()); }
    Iterator end() { return Iterator(data.end()); }
    ConstIterator begin() const { return ConstIterator(data.begin()); }
    ConstIterator end() const { return ConstIterator(data.end()); }

    // New maps owned by the caller: the entries whose keys begin with the
    // prefix (with strip_prefix, cut off); with several prefixes a later one
    // wins over an earlier one for the same resulting key.
    Properties* getProperties(const String& prefix, bool strip_prefix, bool deep) const;
    Properties* getProperties(const char* const* prefixes, std::size_t num_prefixes,
                              bool strip_prefix, bool deep) const;
    // Inserts or replaces every entry in dest.
    void addAllTo(Properties& dest, bool deep) const;
    // Makes the values that begin with "./" or "../" (or are "." or "..")
    // paths under directory, as a file's own relative paths are taken from
    // where the file lies, whatever the working directory of the process.
    void resolveRelativePaths(const String& directory);

private:
    std::istream& load_r(std::istream& is, const String& filepath, std::ostringstream& warnings,
                         std::ostringstream& notes, Severity sev, bool keep_trailing_ws);
    void select(Properties& result, const char* prefix, bool strip_prefix) const;

    Data data;
    std::map<String, bool> includes;
    String EMPTY;
};

inline bool Properties::Iterator::operator==(const ConstIterator& o) const
{
    return o == *this;
}

// An instance's view of a map: keys scoped "/" (root), "*/" (every
// instance) and "<id>/" (this instance), the more specific winning.
class Config {
public:
    static const char* const VAL_TRUE;   // "true"
    static const char* const VAL_FALSE;  // "false"

    Config() : STR_TRUE(VAL_TRUE), STR_FALSE(VAL_FALSE) {}

    // Owned by the caller.
    static Properties* getDefaultedProperties(const Properties& source,
                                              const std::string& specific_id, bool deep_copy);

    std::string STR_TRUE;
    std::string STR_FALSE;
};

}  // namespace com::vantor::pelk::bexl::io

#endif
