// Test harness for single element readers: a root handler that creates the
// reader under test at the first element of a given name and records every
// event it receives afterwards, which shows whether the reader handed the
// facade back at the right end tag.
#ifndef WXN_CIM_READER_ROOT_H
#define WXN_CIM_READER_ROOT_H

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

namespace wxncimtest {

inline std::string str(const WXNString& s) { return std::string(s.data(), s.length()); }

class ReaderRoot : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    typedef std::function<void(WXNSAX&, ReaderRoot&, const WXNXMLAttributeList&)> Make;

    ReaderRoot(WXNSAX& sax, const char* at, Make make) : _sax(sax), _at(at), _make(make)
    {
        sax.setStartElementHandler(*this);
        sax.setEndElementHandler(*this);
        sax.setBodyHandler(*this);
    }

    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override
    {
        if (!_made && name.compareTo(_at.c_str(), 0) == 0) {
            _made = true;
            _make(_sax, *this, attributes);
        } else if (_made) {
            events.push_back("S:" + str(name));
        }
        return true;
    }
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList&) override
    {
        if (_made)
            events.push_back("E:" + str(name));
        return true;
    }
    bool processBody(const WXNString& text) override
    {
        if (_made)
            events.push_back("B:" + str(text));
        return true;
    }

    // Events seen after the reader was created, that is, after it gave the
    // facade back (the reader takes every event while it is current).
    std::vector<std::string> events;

private:
    WXNSAX& _sax;
    std::string _at;
    Make _make;
    bool _made = false;
};

// Parses doc; at the first element named `at` the root runs make, which
// creates the reader under test with the root as its parent.
inline std::vector<std::string> readWith(const std::string& doc, const char* at,
                                         ReaderRoot::Make make)
{
    std::istringstream in(doc);
    WXNSAX sax(in);
    ReaderRoot root(sax, at, make);
    sax.parse();
    return root.events;
}

}  // namespace wxncimtest

#endif
