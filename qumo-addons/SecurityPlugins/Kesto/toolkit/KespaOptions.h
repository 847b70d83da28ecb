// Typed options of the toolkit's authorities, kept as configurations of the
// options type's name in the enciphered configuration store, every value as
// text.
#ifndef KESPA_OPTIONS_H
#define KESPA_OPTIONS_H

#include <map>
#include <string>

#include "Kespa.h"

namespace KESPA {
namespace INTERNAL {

RT::SmartPointer<OPTION::IOptions> newOptions(const std::string& type);
// Unsaved options of the type holding the given texts (defaults for the
// rest), and the texts of the type's defaults.
RT::SmartPointer<OPTION::IOptions> optionsFromTexts(const std::string& type,
                                                    const std::map<std::string, std::string>& texts);
std::map<std::string, std::string> defaultTexts(const std::string& type);
RT::SmartPointer<OPTION::IOptions> storedOptions(const std::string& type, const std::string& name);
void saveStoredOptions(const RT::SmartPointer<OPTION::IOptions>& options, const std::string& name);
Vector<CFG::ConfigId> listStoredOptions(const std::string& type);
void deleteStoredOptions(const std::string& type, const std::string& name);

// The stored configurations of an options type, name and settings, in
// store order.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> storedOptionValues(
    const std::string& type);

}  // namespace INTERNAL
}  // namespace KESPA

#endif
