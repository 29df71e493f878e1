// Opening addresses and files in the desktop's default application (a web
// address in the browser, a PDF in the viewer). The request goes to the
// opener installed by a test when there is one (so that no browser starts),
// else to the control services of the backend; without either nothing opens.
//
// Threads: main thread only.
#pragma once

#include <functional>
#include <string>

namespace tk {

// True when the request was handed over.
using TDefaultAppOpener = std::function<bool(const std::string& strUri)>;

bool OpenUrlInDefaultApp(const std::string& strUrl);
// strPath: an absolute path; it is handed over as a "file:" address.
bool OpenFileInDefaultApp(const std::string& strPath);
// The "file:" address of an absolute path, percent-encoded.
std::string FileUriFromPath(const std::string& strPath);

// Installs an opener in place of the desktop's (null: the desktop's again).
void SetDefaultAppOpener(TDefaultAppOpener fnOpener);

}  // namespace tk
