// WexaProviderInfo: the record of one registered provider plug-in, filled
// by the registration reader, then kept in the provider manager's list. It
// finds and opens the provider library, calls its "getWexa" entry, may hand
// a native provider to the controlling provider "TirsaProvider", and later
// starts, post-starts and stops the provider object, logging every failure
// of that object itself (nothing here throws).
//
// Libraries are opened by their absolute path in a configured directory,
// never through the system search path, and only when the resolved file
// lies inside one of the configured directories and neither the file nor
// its directory can be written by anybody but its owner and root.
//
// Shared through WXNSmrPtr. The provider object belongs to its library; the
// record never deletes it and never unloads a library. Loading runs on the
// start-up thread; afterwards one thread at a time works on a record (the
// manager's phase threads); readers on request threads only read.
#ifndef WEXA_PROVIDER_INFO_H
#define WEXA_PROVIDER_INFO_H

#include "IWexaRepository.h"
#include "QumoProviderRecords.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
class IProvider;
}
class WexaProviderArgument;

typedef void* WXNProviderHandle;

class WexaProviderInfo {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > StringList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<QumoProfileInfo> > > ProfileList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<QumoProductInfo> > > ProductList;

    WexaProviderInfo();
    // Releases the library handle as releaseProvider does; neither shuts
    // the provider down nor unloads the library.
    ~WexaProviderInfo();

    void setName(const WXNString& name);
    // Every "<" becomes "/".
    void setNameSpace(const WXNString& nameSpace);
    void setVendor(const WXNString& vendor);
    void setProtocolInterface(const WXNString& protocolInterface);
    void setApiMapping(const WXNString& apiMapping);
    void setType(const WXNString& type);
    void setLocation(const WXNString& location);
    void setVersion(const WXNString& version);
    void setPackagePath(const WXNString& packagePath);

    WXNString getName() const;
    WXNString getNameSpace() const;
    WXNString getVendor() const;
    WXNString getProtocolInterface() const;
    WXNString getApiMapping() const;
    WXNString getType() const;
    WXNString getLocation() const;
    WXNString getVersion() const;
    WXNString getPackagePath() const;

    // Lower case, each name once.
    void addDependency(const WXNString& name);
    StringList getDependencies() const;
    void addProfile(const WXNSmrPtr<QumoProfileInfo>& profile);
    void addProduct(const WXNSmrPtr<QumoProductInfo>& product);
    ProfileList getProfileList() const;
    ProductList getProductList() const;

    qumo::IProvider* getProvider() const;
    WXNProviderHandle getHandle() const;
    bool isStarted() const;

    // False with the name of the first empty required field.
    bool sanityCheck(WXNString& missingField) const;
    // Tries "lib" + Location + ".so" in each directory in turn; true once
    // a library was found, even when the provider object then failed to
    // initialize (the record is then left without a provider object).
    // reason keeps the first failure text.
    bool loadProvider(const WXNValSlist<WXNString>& dllPathList,
                      const WXNSmrPtr<IWexaRepository>& repository, WXNString& workAreaPath,
                      WXNString& reason);

    // Each returns true when the provider object did its phase; a failing
    // object is logged and removed from consideration.
    bool startup();
    // What made startup fail; null before and when it did not.
    const WXNString& getStartFailure() const { return _startFailure; }
    bool postStartup();
    // With release, the provider object is deleted after its shutdown;
    // without, it stays for requests that may still be inside it.
    bool shutdown(bool release = true);

    // Drops the provider object and the started flag; handle and library
    // stay, so are the registrations that name this record.
    void removeProviderFromConsideration();

private:
    WexaProviderInfo(const WexaProviderInfo&);
    WexaProviderInfo& operator=(const WexaProviderInfo&);

    // The failure text, empty on success. The library must resolve inside
    // one of the directories.
    WXNString loadLibrary(const WXNString& libraryPath, WexaProviderArgument* argument,
                          const WXNValSlist<WXNString>& directories);
    WXNString handToControllingProvider(const WXNString& libraryPath,
                                        WexaProviderArgument& argument,
                                        const WXNValSlist<WXNString>& directories);
    void releaseProvider();

    WXNString _name;
    WXNString _nameSpace;
    WXNString _vendor;
    WXNString _protocolInterface;
    WXNString _apiMapping;
    WXNString _type;
    WXNString _location;
    WXNString _version;
    WXNString _packagePath;
    StringList _dependencies;
    qumo::IProvider* _provider;
    WXNProviderHandle _handle;
    bool _started;
    WXNString _startFailure;
    ProfileList _profileList;
    ProductList _productList;
};

// Calls the library's optional "deleteWexa" + name (the part of the name
// before any ":"), if it exports one.
void deleteWexaProvider(WXNProviderHandle handle, const WXNString& providerName);

// The system's text for the last system error number of this thread.
WXNString GetLastErrorText();

#endif
