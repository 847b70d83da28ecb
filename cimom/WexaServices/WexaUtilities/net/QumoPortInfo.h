// qumo::QumoPortInfo: loads the listening ports (Port0 to Port9) and the
// host name from the settings category "Port" (Port_settings.xml), in
// setting order. A port setting is either an XML node or the legacy text
// "port[:secured[:yes_slp]]". An entry that cannot be read is logged,
// skipped and listed by getInvalidEntries, for start-up to end on, and so
// is an entry whose port another entry listens on at one of its addresses;
// no entry at all is for the caller to judge.
//
// Loaded once on the start-up thread; afterwards only read, without locks.
#ifndef QUMO_QUMO_PORT_INFO_H
#define QUMO_QUMO_PORT_INFO_H

#include "PortInfo.h"

namespace qumo {

class QumoPortInfo : public PortInfo {
public:
    // Loads the settings.
    QumoPortInfo();
    // Takes both as they are; loads nothing.
    QumoPortInfo(const WXNString& hostName, PortDataVectorPtr portDataVector);
    ~QumoPortInfo() override;

    PortDataVectorPtr getPortData() override { return _portDataVector; }
    void setPortData(PortDataVectorPtr portData) override { _portDataVector = portData; }
    // Always "interop".
    WXNString getInteropNamespace() override;
    WXNString getHostName() override { return _hostName; }
    // Appends what the settings hold to the entries already loaded.
    void loadPortInfo() override;
    // Null unless the host name was taken from the local IPv4 addresses.
    StringListPtr getIpV4InterfaceList() override { return m_localIpV4List; }

    int getNumPortDataLoaded() const;
    // One line per port setting that could not be read, naming the setting,
    // its file and what is wrong with its value.
    const std::vector<WXNString>& getInvalidEntries() const { return _invalidEntries; }
    // Appends an entry for a legacy value; false when the port is not a
    // number from 1 to 65535 (the whole field).
    bool populateLegacyFormatPortData(const WXNString& rPortName, const WXNString& portValue);

private:
    QumoPortInfo(const QumoPortInfo&) = delete;
    QumoPortInfo& operator=(const QumoPortInfo&) = delete;

    void _loadHostName();
    void _noteInvalid(const WXNString& name, const WXNString& reason);
    // Notes each entry from first on whose port and an address are an
    // earlier entry's.
    void _noteSharedPorts(size_t first);

    PortDataVectorPtr _portDataVector;
    WXNString _hostName;
    StringListPtr m_localIpV4List;
    std::vector<WXNString> _invalidEntries;
};

}  // namespace qumo

#endif
