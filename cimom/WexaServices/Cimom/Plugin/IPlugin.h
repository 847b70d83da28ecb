// qumo::IPlugin: the base of every object a plug-in library's entry function
// hands to the plug-in loader. It must be the first base of that object, so
// that the pointer the entry returns serves unchanged as the derived
// interface. The loader owns the object.
#ifndef QUMO_IPLUGIN_H
#define QUMO_IPLUGIN_H

#include "WXNString.h"

namespace qumo {

class IPlugin {
public:
    virtual ~IPlugin() {}
    // Writes the plug-in's name into rPluginName.
    virtual void getPluginName(WXNString& rPluginName) const = 0;
};

}  // namespace qumo

#endif
