// The program: connects to the display, hands the shell the build's
// bundle information, launches it and runs the main loop until the
// application terminates (the quit item, the last window closed, SIGINT or
// SIGTERM), then exits 0. Without a display it says why and exits 1.
// "--prepare-home" only checks and unpacks the data folder (no display
// needed): status 0 when the folder is current afterwards, 1 otherwise.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "platform/ExecutablePath.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/Application.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimDataFolder.h"
#include "ui/util/QimUtil.h"

namespace {

// The folder of the running program, without its final "/"; empty when
// the path cannot be read.
std::string ProgramFolder(std::string* pExecutable) {
    char sz[4096];
    if (!platform::GetExecutablePath(sz, sizeof(sz))) return {};
    *pExecutable = sz;
    const size_t nSlash = pExecutable->rfind('/');
    return nSlash == std::string::npos ? std::string() : pExecutable->substr(0, nSlash);
}

// The launch's data-folder check, run here and now in the data home the
// environment gives. A second check proves the folder current: it writes
// nothing when the first one left a current folder.
int PrepareHome(const QimBundleInfo& bundle) {
    const std::string cacheRoot = QimUtil::GetUnZipPath();
    if (cacheRoot.empty()) {
        std::fprintf(stderr, "qim: no data home (set HOME or XDG_DATA_HOME)\n");
        return 1;
    }
    if (bundle.archivePath.empty()) {
        std::fprintf(stderr,
                     "qim: the program's folder cannot be read, so home.zip is not found\n");
        return 1;
    }
    const QimDataFolderResult first = QimDataFolder::Check(bundle, cacheRoot);
    if (first == QimDataFolderResult::kUnpackFailed ||
        QimDataFolder::Check(bundle, cacheRoot) != QimDataFolderResult::kCurrent) {
        std::fprintf(stderr, "qim: the data folder %s could not be made current from %s\n",
                     cacheRoot.c_str(), bundle.archivePath.c_str());
        return 1;
    }
    std::printf("qim: the data folder %s is current%s\n", cacheRoot.c_str(),
                first == QimDataFolderResult::kUnpacked ? " (unpacked)" : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--prepare-home") == 0) {
        QimBundleInfo bundle;
        bundle.shortVersion = QIM_SHORT_VERSION;
        bundle.buildVersion = QIM_BUILD_NUMBER;
        std::string executable;
        const std::string folder = ProgramFolder(&executable);
        if (!folder.empty()) bundle.archivePath = folder + "/home.zip";
        return PrepareHome(bundle);
    }
    std::string strError;
    if (tk::CGtkBackend::Open(&strError) == nullptr) {
        std::fprintf(stderr, "qim: %s; the program needs a graphical desktop to run.\n",
                     strError.c_str());
        return 1;
    }
    // The core posts to the main loop; the quote channels' notices too.
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);

    QimAppDelegateConfig config;
    config.bundle.shortVersion = QIM_SHORT_VERSION;
    config.bundle.buildVersion = QIM_BUILD_NUMBER;
    std::string executable;
    const std::string folder = ProgramFolder(&executable);
    if (!folder.empty()) config.bundle.archivePath = folder + "/home.zip";
    config.programFolder = folder;
    config.relaunchExecutable = executable;
    for (int i = 1; i < argc; ++i)
        config.relaunchArguments.push_back(argv[i]);

    {
        // The process-wide shared objects (the quote hub, the skin's sets,
        // the login window, ...) are made during the shell's run and
        // released after the shell, newest first, while the core they use
        // in their teardown still exists.
        platform::CSharedObjects sharedObjects;
        QimAppDelegate app(std::move(config));
        tk::CApplication& application = tk::CApplication::Shared();
        application.SetApplicationDelegate(&app);
        app.MakeApplicationMenu();
        app.InstallWidgetHooks();
        application.FinishLaunching();
        application.Run();
        // A loop stopped otherwise than by Terminate still ends through
        // the termination steps (Terminate runs them once).
        application.Terminate();
        application.SetApplicationDelegate(nullptr);
    }
    // The core goes while the tables it uses in its teardown still exist;
    // left to the exit handlers, it would outlive them.
    qim::bridge::SessionMgr::DestroyInstance();
    platform::SetMainThread(pOldMain);
    return 0;
}
