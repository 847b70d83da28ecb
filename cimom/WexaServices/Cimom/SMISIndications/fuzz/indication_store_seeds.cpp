// Writes the seeds of the indication store's fuzz targets (StoreFuzz.h):
// into <dir>/codec_seeds and <dir>/store_seeds, or with --large the large
// ones into <dir>/fuzz_delivery_codec and <dir>/fuzz_indication_store (as
// scripts/make-fuzz-seeds lays seeds out), printing the -max_len that
// reads them whole.
// Usage: indication_store_seeds [--large] <dir>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "StoreFuzz.h"

namespace {

bool writeAll(const std::string& folder, const storefuzz::Seeds& seeds)
{
    ::mkdir(folder.c_str(), 0755);
    size_t longest = 0;
    for (const auto& seed : seeds) {
        const std::string path = folder + "/" + seed.first;
        if (!storefuzz::writeFile(path, seed.second)) {
            std::perror(path.c_str());
            return false;
        }
        longest = std::max(longest, seed.second.size());
    }
    std::printf("%s: -max_len=%zu\n", folder.c_str(), std::max<size_t>(longest, 100000));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool large = argc == 3 && std::string(argv[1]) == "--large";
    if (argc != 2 && !large) {
        std::fprintf(stderr, "usage: %s [--large] <dir>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[argc - 1];
    ::mkdir(dir.c_str(), 0755);
    wxn_test::ScratchDir scratch;
    const bool ok =
        writeAll(dir + (large ? "/fuzz_delivery_codec" : "/codec_seeds"), storefuzz::codecSeeds(large)) &&
        writeAll(dir + (large ? "/fuzz_indication_store" : "/store_seeds"),
                 storefuzz::storeSeeds(scratch.path(), large));
    return ok ? 0 : 1;
}
