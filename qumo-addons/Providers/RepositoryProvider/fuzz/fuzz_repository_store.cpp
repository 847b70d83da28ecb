// libFuzzer entry for the repository store's file reader: every input is
// the one stored file of a store's directory when the store is built,
// which reads it back as the server's start does; what it made of it is
// then asked as a client would ask (every instance of the classes, each by
// its name). A damaged file is logged and skipped, never a crash.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "RepositoryStore.h"
#include "RepositoryTestSupport.h"
#include "fuzz_log.h"

namespace {

struct World {
    World()
    {
        wxnfuzz::quietServerLog();
        context.classes->addKeyed("CIM_Keyed", {"Id", "Name", "Payload"}, {"Id", "Name"});
        ::mkdir(base.reposDir().c_str(), 0700);
    }
    repotest::ScratchBase base;
    repotest::TestContext context;
};

void askEverything(RepositoryStore& store)
{
    WXNSmrPtr<IWexaTransaction> txn;
    for (const char* cls : {"CIM_Base", "CIM_Sub", "CIM_Other", "CIM_Keyed"}) {
        RepositoryStore::ObjectList found;
        store.getInstances(txn, WXNSmrPtr<WXNString>(new WXNString("root/test")),
                           WXNSmrPtr<WXNString>(new WXNString(cls)), found);
        if (found.IsNull())
            continue;
        for (uint64_t i = 0; i < found->entries(); ++i) {
            const WXNSmrPtr<IWexaObject> inst = (*found)[i];
            WXNSmrPtr<IWexaObject> again;
            store.getInstance(txn, inst->getInstanceName(), again);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string file = world.base.reposDir() + "/stored.xml";
    {
        std::ofstream out(file.c_str(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    RepositoryStore store(world.context);
    askEverything(store);
    return 0;
}
