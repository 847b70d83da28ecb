// The reader and writer of the local accounts file's clear text:
// WexaSec_ElementHandler and WexaSec_BodyHandler are the SAX handlers that
// append one UserDataEntry per account element to a table, and
// LegacyUserManagerParser::write forms the whole text of a table.
//
// Grammar: an XML header, <SecurityLocalAccounts>, one line per account
//   "   <AccountInformation>" + the parameters "username", "digest" and
//   "role" as <AccountParam Name="..."><Value>...</Value></AccountParam>
//   + "</AccountInformation>",
// and </SecurityLocalAccounts>, each followed by a line feed. The reader also
// takes a <SecurityGlobalAccounts> list, account and parameter start tags
// in any letter case, and text anywhere inside a parameter.
//
// One parse per handler pair, on one thread; the table is the caller's.
#ifndef QUMO_LEGACY_LEGACYUSERMANAGERPARSER_H
#define QUMO_LEGACY_LEGACYUSERMANAGERPARSER_H

#include <string>

#include "UserDataEntry.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

typedef WXNValSlist<WXNSmrPtr<UserDataEntry> > UserAccountTable;

class WexaSec_ElementHandler : public WXNSAXElementHandler {
public:
    // Accounts are appended to *userList, which must outlive the parse.
    explicit WexaSec_ElementHandler(UserAccountTable* userList);
    ~WexaSec_ElementHandler() override;

    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    // Text of the parameter being read; dropped outside one.
    void setValue(const WXNString& text);

private:
    WXNString _tabType;
    bool _withinList;
    bool _processingAccount;
    bool _isGlobal;
    bool _processingUserName;
    bool _processingDigest;
    bool _processingRole;
    WXNString _username;
    WXNString _digest;
    WXNString _role;
    UserAccountTable* _userList;
};

class WexaSec_BodyHandler : public WXNSAXBodyHandler {
public:
    explicit WexaSec_BodyHandler(WexaSec_ElementHandler* elementHandler);
    ~WexaSec_BodyHandler() override;

    bool processBody(const WXNString& text) override;

private:
    WexaSec_ElementHandler* _elementHandler;
};

class LegacyUserManagerParser {
public:
    // The clear text of the file for the table, in table order.
    static std::string write(const UserAccountTable& table);
};

#endif
