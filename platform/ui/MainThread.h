// The toolkit's thread rule.
//
// Every toolkit call is made on the main thread (the thread that started the
// process; static initialisation runs there), with these exceptions, which
// any thread may make: CRunLoop::Post, CRunLoop::PostToMain and
// CRunLoop::Main; IsMainThread; reference counts (AddRef, Release, copies
// and drops of TRef) and copies and drops of TWeakRef; the data of a CImage;
// and CNotificationCenter::Post, which delivers on the posting thread (an
// observer that touches views is then caught by their checks).
//
// Every entry that changes toolkit state checks the thread, with the check
// of platform/ThreadCheck.h: a failed check never goes on (a debug build
// stops the process, a release build refuses the call and reports it).
//
// The road in from another thread (an engine completion, a worker's result):
// copy the data into a closure that holds a weak reference to the view, post
// it to the main loop, and there do nothing when the view is gone. The core
// posts through platform::IMainThread, which is the same loop.
//
//     tk::TWeakRef<CQuoteView> weak(pView);  // made on the main thread
//     ...
//     // on the worker:
//     tk::CRunLoop::PostToMain([weak, quote = std::move(quote)] {
//         if (tk::TRef<CQuoteView> p = weak.Get()) p->ShowQuote(quote);
//     });
#pragma once

#include "platform/ThreadCheck.h"

namespace tk {

// The toolkit's names for the check of platform/ThreadCheck.h, which the
// layers above the toolkit share (TK_CHECK_MAIN_THREAD is defined there).
using platform::CheckMainThread;
using platform::EThreadCheckAction;
using platform::IsMainThread;
using platform::kThreadCheckRefuse;
using platform::kThreadCheckStop;
using platform::SetThreadCheckAction;
using platform::ThreadCheckAction;
using platform::ThreadCheckFailed;
using platform::ThreadCheckReportCount;

}  // namespace tk
