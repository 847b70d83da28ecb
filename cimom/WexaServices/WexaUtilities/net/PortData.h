// qumo::PortData: one configured listening port of the setting category
// "Port" (Port0 to Port9): its ID, port or port range, TLS and SLP flags,
// interfaces to bind and the traffic rules that decide whether a request
// of a kind is allowed, rejected or forwarded to another port.
//
// A PortData is a value, copied freely; copies share one PortSettings (the
// flags and the rule list), which is built once and then only read, so any
// number of threads may read entries at once.
#ifndef QUMO_PORT_DATA_H
#define QUMO_PORT_DATA_H

#include <cstdint>
#include <utility>
#include <vector>

#include "INode.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class PortData {
public:
    // Setting texts (any letter case) are the enumerator names.
    enum TrafficType {
        CIM = 0,
        HTTP_PUT = 1,
        HTTP_GET = 2,
        HTTP_MPOST = 3,
        HTTP_POST = 4,
        ALL_TRAFFIC = 5,
        UNKNOWN = 6
    };
    enum TrafficAction { FORWARD = 0, REJECT = 1, ALLOW = 2 };

    class ITrafficAction {
    public:
        virtual ~ITrafficAction() {}
        TrafficAction getTrafficAction() const { return m_iAction; }

    protected:
        explicit ITrafficAction(TrafficAction action) : m_iAction(action) {}
        TrafficAction m_iAction;
    };

    class ForwardTrafficAction : public ITrafficAction {
    public:
        explicit ForwardTrafficAction(const WXNString& forwardPortID)
            : ITrafficAction(FORWARD), m_sForwardPortID(forwardPortID)
        {
        }
        const WXNString& getForwardPortID() const { return m_sForwardPortID; }

    private:
        WXNString m_sForwardPortID;
    };

    class RejectTrafficAction : public ITrafficAction {
    public:
        RejectTrafficAction() : ITrafficAction(REJECT) {}
    };

    class AllowTrafficAction : public ITrafficAction {
    public:
        AllowTrafficAction() : ITrafficAction(ALLOW) {}
    };

    // A rule's action may be null: it then hides every later rule for its
    // type and counts as neither blocked nor forwarded.
    typedef std::pair<TrafficType, WXNSmrPtr<ITrafficAction> > TrafficRule;
    typedef std::vector<TrafficRule> TrafficRuleList;

    class PortSettings {
    public:
        PortSettings() : m_bIsSecure(false), m_bIsSLPAdvertised(false) {}
        PortSettings(bool isSecure, bool isSLPAdvertised)
            : m_bIsSecure(isSecure), m_bIsSLPAdvertised(isSLPAdvertised)
        {
        }
        PortSettings(bool isSecure, bool isSLPAdvertised, const TrafficRuleList& rules)
            : m_bIsSecure(isSecure), m_bIsSLPAdvertised(isSLPAdvertised),
              m_iTrafficActionList(rules)
        {
        }

        bool isSecure() const { return m_bIsSecure; }
        bool isSLPAdvertised() const { return m_bIsSLPAdvertised; }
        void setIsSecure(bool on) { m_bIsSecure = on; }
        void setIsSLPAdvertised(bool on) { m_bIsSLPAdvertised = on; }
        void addTrafficAction(TrafficType type, const WXNSmrPtr<ITrafficAction>& action)
        {
            m_iTrafficActionList.push_back(TrafficRule(type, action));
        }
        const TrafficRuleList& getTrafficActionList() const { return m_iTrafficActionList; }

        // The first rule for the type or for ALL_TRAFFIC decides; null when
        // none does.
        WXNSmrPtr<ITrafficAction> getTrafficAction(TrafficType type) const;
        bool isRequestBlocked(TrafficType type) const;
        bool isRequestForwarded(TrafficType type) const;
        bool isRequestForwarded(TrafficType type, WXNString& rForwardedPortID) const;
        // False when the first ALL_TRAFFIC rule rejects, wherever it stands.
        bool isTrafficAllowed(TrafficType type) const;

    private:
        PortSettings(const PortSettings&) = delete;
        PortSettings& operator=(const PortSettings&) = delete;

        bool m_bIsSecure;
        bool m_bIsSLPAdvertised;
        TrafficRuleList m_iTrafficActionList;
    };

    class Interface {
    public:
        explicit Interface(const WXNString& name) : m_sInterfaceName(name) {}
        // An address literal or a host name to bind.
        const WXNString& getInterfaceName() const { return m_sInterfaceName; }

    private:
        WXNString m_sInterfaceName;
    };

    typedef std::vector<WXNSmrPtr<Interface> > InterfaceList;

    // From an XML-form setting (the QumoSetting element). A missing Name
    // attribute, or neither "port" nor "portRange", is logged and throws
    // WexaBaseException ("Configuration", code -1).
    explicit PortData(const WXNSmrPtr<qumo::xml::INode>& node);
    PortData(const WXNString& rPortID, uint32_t port, const WXNSmrPtr<PortSettings>& rSettings,
             const InterfaceList& rInterfaces);
    PortData(const PortData& other);
    PortData& operator=(const PortData& other);

    const WXNString& getPortID() const { return m_sPortID; }
    uint32_t getPort() const { return m_iPort; }
    // The server core stores the port it chose from a range.
    void setPort(uint32_t port) { m_iPort = port; }
    // Empty unless the entry gives a range (then the port is 0).
    const WXNString& getPortRange() const { return m_sPortRange; }
    const InterfaceList& getInterfaceList() const { return m_pInterfaceVector; }
    bool isSecure() const;
    bool isSLPAdvertised() const;
    const WXNSmrPtr<PortSettings>& getSettings() const { return m_pSettings; }

    WXNSmrPtr<ITrafficAction> getTrafficAction(TrafficType type) const;
    bool isRequestBlocked(TrafficType type) const;
    bool isRequestForwarded(TrafficType type) const;
    bool isRequestForwarded(TrafficType type, WXNString& rForwardedPortID) const;
    bool isTrafficAllowed(TrafficType type) const;

    // Index of the first entry whose ID equals the text exactly; -1 if none.
    static int getForwardedPortDataIndex(const std::vector<PortData>& portDataVector,
                                         const WXNString& rForwardedPortID);
    // UNKNOWN for a text outside the table.
    static TrafficType toTrafficType(const WXNString& text);

private:
    void initialize(const WXNSmrPtr<qumo::xml::INode>& node);
    void readTrafficList(const WXNSmrPtr<qumo::xml::INode>& node, PortSettings& settings);
    void readInterfaces(const WXNSmrPtr<qumo::xml::INode>& node);

    WXNString m_sPortID;
    uint32_t m_iPort;
    WXNString m_sPortRange;
    WXNSmrPtr<PortSettings> m_pSettings;
    InterfaceList m_pInterfaceVector;
};

}  // namespace qumo

#endif
