// A source that fills the configuration manager with categories.
#ifndef QUMO_ICONFIG_LOADER_H
#define QUMO_ICONFIG_LOADER_H

class QumoConfigManager;

class IConfigLoader
{
public:
    explicit IConfigLoader(QumoConfigManager* mgr) : _mgr(mgr) {}
    virtual bool load() = 0;
    virtual ~IConfigLoader() {}

    QumoConfigManager* getMgr() { return _mgr; }

protected:
    QumoConfigManager* _mgr;

private:
    IConfigLoader(const IConfigLoader&);
    IConfigLoader& operator=(const IConfigLoader&);
};

#endif
