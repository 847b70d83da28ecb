// The PSM LUN pages: the form for the RAID type and disks, and the
// creation of the PSM RAID group and LUN with the wait for its binding.
#include "CIMOMSetup.h"

#include <chrono>
#include <functional>
#include <thread>

#include "CIMOMI18N.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMOMSetupRequest.h"
#include "CIMOMWebPageTools.h"
#include "CIMUtil.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WexaBaseException.h"

namespace qumo {

namespace {

const int DISKS = 10;

const WXNString PSM_FIELDS[] = {"RaidType", "Disk0", "Disk1", "Disk2", "Disk3", "Disk4",
                                "Disk5",    "Disk6", "Disk7", "Disk8", "Disk9", ""};

typedef CIMOMSetupRequest Psm;

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void writeForm(Psm& p)
{
    std::ostringstream page;
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<head><title>" << p.text("ENUM_LANG_PSM_CREATION", "PSM Creation")
         << "</title></head>\n"
         << "<body>\n"
         << "<form method=\"POST\" action=\"/qumosetup/createpsm\">\n"
         << p.text("ENUM_LANG_SP_PSM_CREATION", "Storage Processor PSM Creation") << "\n"
         << "<hr width=\"100%\" size=\"2\"><br>\n";
    CIMOMSetup::DisplayHelpLink(page, p.language, p.table, p.defaultLanguage);
    page << p.text("ENUM_LANG_PSM_NOT_REACHED",
                   "This server reaches no storage system's objects, so no PSM LUN is created here: Create "
                   "PSM answers \"Could not get local storage system objects.\" and changes nothing.")
         << "<br><br>\n"
         << p.text("ENUM_LANG_PROVIDE_DATA", "Enter the following data for the PSM LUN") << ":<br><br>\n"
         << p.text("ENUM_LANG_RAID_PSM_TYPE", "RAID Type for the PSM LUN")
         << " <select name=\"RaidType\">\n";
    static const struct {
        const char* value;
        const char* key;
        const char* label;
    } types[] = {{"RAID1", "ENUM_LANG_RAID1", "RAID 1"},
                 {"RAID3", "ENUM_LANG_RAID3", "RAID 3"},
                 {"RAID5", "ENUM_LANG_RAID5", "RAID 5"},
                 {"RAID10", "ENUM_LANG_RAID10", "RAID 1/0"}};
    for (const auto& t : types)
        page << "  <option value=\"" << t.value << "\""
             << (p.defaultLanguage && WXNString(t.value) == "RAID5" ? " selected" : "") << ">"
             << p.text(t.key, t.label) << "</option>\n";
    page << "</select><br><br>\n"
         << p.text("ENUM_LANG_CHECK_PSM_DISKS", "Check all disks to be used for the PSM")
         << ":<br>\n<table><tr>\n";
    for (int i = 0; i < DISKS; ++i) {
        const std::string key = "ENUM_LANG_DISK" + std::to_string(i);
        const std::string label = "Disk " + std::to_string(i);
        page << "  <td><input type=\"checkbox\" name=\"Disk" << i << "\" value=\"true\">"
             << p.text(key.c_str(), label.c_str()) << "</td>\n";
    }
    page << "</tr></table>\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\""
         << p.text("ENUM_LANG_CREATE_PSM", "Create PSM") << "\"></div>\n";
    CIMOMSetupHtmlHelper(p.formValue, p.language).hiddenFields(page);
    page << "</form>\n"
         << "</body>\n"
         << "</html>\n";
    CIMOMSetup::_sendPage(p.ostr, p.request.getProtocol(), page.str());
}

// Polls the group until its binding ends, at most maxPSMPolls times; the
// update text keeps the last refresh's complaint.
void waitForBinding(WXNSmrPtr<IWexaObject>& subsystem, WXNString& updateText, bool& success,
                    const std::function<WXNString(const char*, const char*)>& text,
                    WXNString& status)
{
    if (!CIMOMSetup::_update(subsystem, updateText))
        return;
    updateText = WXNString();
    pause(10000);
    for (int poll = 0; poll < CIMOMSetup::maxPSMPolls; ++poll) {
        WXNSmrPtr<IWexaObject> group;
        if (!CIMOMSetup::_getPSMRAIDGroup(subsystem, group) || group.IsNull()) {
            status += text("ENUM_LANG_PSM_REMOVED",
                           "The RAID group for PSM was removed after being created.");
            success = false;
            return;
        }
        WXNSmrPtr<IWexaProperty> property = group->getPropertyByName("IsTransitioning");
        if (property.IsNull() || property->getValue().IsNull())
            return;
        try {
            const bool transitioning = property->getValue()->getAsBool();
            if (!transitioning || CIMOMSetup::_doesPSMExist(subsystem)) {
                pause(5000);
                CIMOMSetup::_update(subsystem, updateText);
                return;
            }
        } catch (const WexaBaseException&) {
            return;
        }
        WXNString fresh;
        if (!CIMOMSetup::_update(subsystem, fresh))
            return;
        pause(10000);
    }
}

}  // namespace

bool CIMOMSetup::_doesPSMRAIDGroupExist(WXNSmrPtr<IWexaObject> subsystem)
{
    WXNSmrPtr<IWexaObject> group;
    return _getPSMRAIDGroup(subsystem, group) && !group.IsNull();
}

WXNString CIMOMSetup::_createPSM(const WXNString& raidType, const bool useDisk[10], bool& success,
                                 WXNString language, CIMOMI18N& table, bool defaultLanguage)
{
    auto text = [&](const char* key, const char* english) {
        return defaultLanguage ? WXNString(english) : table.getLanguageString(language, key);
    };
    success = false;
    WXNString status;
    status += defaultLanguage ? WXNString("RAID Type: <B>")
                              : text("ENUM_LANG_RAID_TYPE", "RAID Type") + ": <B>";
    status += raidType + "</B><BR>";
    status += defaultLanguage ? WXNString("Disks: <B>") : text("ENUM_LANG_DISKS", "Disks") + ": <B>";
    for (int i = 0; i < DISKS; ++i)
        if (useDisk[i])
            status += "Disk " + WXNString::itoa(i) + " ";
    status += "</B><BR><BR>";

    WXNSmrPtr<IWexaObject> networkAdmin;
    WXNSmrPtr<IWexaObject> subsystem;
    if (!_getLocalObjects(networkAdmin, subsystem)) {
        status += text("ENUM_LANG_GET_LOCAL_OBJECTS_FAIL", "Could not get local storage system objects.");
        return status;
    }
    if (!_doesPSMRAIDGroupExist(subsystem)) {
        WXNString error;
        bool disks[10];
        for (int i = 0; i < DISKS; ++i)
            disks[i] = useDisk[i];
        if (!_createPSMRAIDGroup(subsystem, disks, error, language, table, defaultLanguage)) {
            status += "Could not create RAID group for PSM: <B>" + error + "</B>";
            return status;
        }
        WXNString ignored;
        _update(subsystem, ignored);
        pause(10000);
    }
    WXNSmrPtr<IWexaObject> group;
    if (!_getPSMRAIDGroup(subsystem, group) || group.IsNull()) {
        status += text("ENUM_LANG_GET_PSM_RG_FAIL", "Unable to get PSM RAID group.");
        return status;
    }
    WXNString error;
    if (!_createPSMLUN(group, raidType, error, language, table, defaultLanguage)) {
        status += (defaultLanguage ? WXNString("Could not create PSM LUN")
                                   : text("ENUM_LANG_CREATE_PSM_FAILED", "Could not create PSM LUN")) +
                  ": <B>" + error + "</B>";
        return status;
    }
    WXNString updateText;
    bool bindingSuccess = true;
    waitForBinding(subsystem, updateText, bindingSuccess, text, status);
    if (_doesPSMExist(subsystem)) {
        status += text("ENUM_LANG_PSM_CREATE_SUCCESS", "PSM LUN was created successfully.");
        success = true;
    } else {
        status += text("ENUM_LANG_IS_PSM_BOUND", "Could not determine if the PSM LUN was bound");
        if (!updateText.isNull())
            status += ": " + updateText;
        status += ".";
    }
    return status;
}

void CIMOMSetup::DisplayCreatePSMPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                      const WXNString& url, bool isPPP)
{
    Psm p(ostr, request, url, PSM_FIELDS);
    if (!p.access(isPPP))
        return;
    if (!p.fields[0].isNull()) {
        ApplyCreatePSMPage(ostr, request, url, isPPP);
        return;
    }
    writeForm(p);
}

void CIMOMSetup::ApplyCreatePSMPage(WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                    const WXNString& url, bool isPPP)
{
    Psm p(ostr, request, url, PSM_FIELDS);
    if (!p.access(isPPP))
        return;
    // Only a form posted by this session creates anything.
    if (p.fields[0].isNull() || !p.mayChange()) {
        writeForm(p);
        return;
    }
    _answerByRedirect(p.session, url);
    bool useDisk[10];
    for (int i = 0; i < DISKS; ++i)
        useDisk[i] = p.fields[static_cast<uint64_t>(i) + 1].compareTo("true", 0) == 0;
    bool success = false;
    const WXNString status =
        _createPSM(p.fields[0], useDisk, success, p.language, p.table, p.defaultLanguage);
    if (!success) {
        const std::string page(_buildStatusPage(p.text("ENUM_LANG_CREATE_PSM_LUN", "Create PSM LUN"),
                                                status, "/qumosetup", p.formValue, p.language,
                                                p.table, p.defaultLanguage)
                                   .buffer());
        _sendPage(ostr, request.getProtocol(), page);
        return;
    }
    std::ostringstream page;
    page << "<html>\n"
         << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         << "<body>\n"
         << p.text("ENUM_LANG_SP_PSM_CREATION", "Storage Processor PSM creation") << "\n"
         << "<hr width=\"100%\" size=\"2\"><br>\n";
    DisplayHelpLink(page, p.language, p.table, p.defaultLanguage);
    page << p.text("ENUM_LANG_RESULT_BIND_PSM", "Result of binding PSM LUN") << ": " << status
         << "\n<form method=\"POST\" action=\"/qumosetup\">\n"
         << "<div align=\"Center\"><input type=\"submit\" value=\""
         << p.text("ENUM_LANG_CONTINUE", "Continue") << "\"></div>\n";
    CIMOMSetupHtmlHelper(p.formValue, p.language).hiddenFields(page);
    page << "</form>\n"
         << "</body>\n"
         << "</html>\n";
    _sendPage(ostr, request.getProtocol(), page.str());
}

}  // namespace qumo
