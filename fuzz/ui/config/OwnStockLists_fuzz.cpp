// The own-stock list, recently viewed list and block file readers over
// arbitrary bytes: the first byte chooses the file; what was read is then
// changed and written back, so entries of any shape reach the comparisons
// and the writers.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "ui/config/QIMLastedReviewImp.h"
#include "ui/config/QIMZXGMgr.h"
#include "ui/config/QimUserInfo.h"

namespace {

// Callers append "cache/" and "home/" directly, so the root has to end in a slash.
const std::string& ScratchRoot() {
    static const std::string root = [] {
        const std::string dir = qimfuzz::MakeScratchFolder();
        // Going on with an empty root would turn the paths below into relative ones, and files
        // would be written under the working directory.
        if (dir.empty()) abort();
        std::filesystem::create_directories(dir + "cache");
        std::filesystem::create_directories(dir + "home/user");
        return dir;
    }();
    return root;
}

// Reads the list it is handed, so a change notice also touches the data it carries.
struct Listener : QIMZXGChangeProtocol {
    void zxgChange(const platform::CValue& list) override { (void)list.Count(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 18)) return 0;
    const std::string unzip = ScratchRoot() + "cache/";
    const std::string home = ScratchRoot() + "home/";
    // The remainder picks the case: a first byte of 7 gives 1, the recently viewed list. The
    // file's content starts at the second byte.
    const uint8_t nChoice = data[0] % 3;
    switch (nChoice) {
        case 0: {
            // The file has to be in place before the manager is made, as no later call here asks
            // for a load.
            qimfuzz::WriteInput(unzip + "zxg_local.plist", data + 1, size - 1);
            QIMZXGMgr mgr(unzip, home);
            mgr.SetNotify(std::make_shared<Listener>());
            // The loop removes and adds entries in the manager, so it walks a deep copy whose
            // entries and indexes stay put.
            const platform::CValue list = mgr.GetAllZXG().DeepCopy();
            // Eight entries at most, which bounds the work when an input holds a long list.
            for (size_t i = 0; i < list.Count() && i < 8; ++i) {
                mgr.IsInZXG(list.At(i));
                mgr.IsInZXG2(list.At(i).Get("ZQCODE").AsText(), -1);
                // Deleting comes first, so that the add that follows meets a list from which this
                // entry has just been taken.
                mgr.DelZXG(list.At(i));
                mgr.AddZXG(list.At(i));
            }
            // Hands the whole copied list back in one call, including entries past the eighth that
            // the loop did not touch.
            mgr.ReplaceZXG(list);
            break;
        }
        case 1: {
            qimfuzz::WriteInput(home + "user/zjll.plist", data + 1, size - 1);
            QIMLastedReviewImp reviews(home);
            const platform::CValue list = reviews.GetReviews();
            for (size_t i = 0; i < list.Count() && i < 8; ++i)
                reviews.Review(list.At(i));
            break;
        }
        default: {
            // The ID must be set before CreateUserDir(), and the folder must exist before the
            // block file is written: "fuzz" goes with the "user_fuzz" folder in the path below.
            QimUserInfo info(home, unzip);
            info.setM_qimid(std::string("fuzz"));
            info.CreateUserDir();
            qimfuzz::WriteInput(home + "user/user_fuzz/zxg.blk", data + 1, size - 1);
            QIMZXGMgr mgr(unzip, home);
            mgr.SetNotify(std::make_shared<Listener>());
            // The manager gets its listener before the flush that uses it, and the block file is
            // flushed only if the first flush returns true.
            if (info.FlushUserZxgPlist(&mgr)) info.FlushUserZxgBlk();
            break;
        }
    }
    return 0;
}
