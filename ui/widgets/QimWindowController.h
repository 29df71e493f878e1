// The shared window runners. A page does not get a window of its own: it
// hands its view to a runner, which shows it in the runner's one reusable
// window, modally or not, tells the page when the window closes and closes
// the window on Esc. Three runners exist so that a dialog can open a
// further dialog, and that one a third, without taking the first one's
// window; they behave alike (QimWindowRunner) and differ in their shared
// instance. QimWindowController can also make unshared runners.
//
// Typical use: the page sets itself as m_delegate, sets title and frame,
// then runs its view with RunModal, RunFeModal or RunFeModal_NoCenter, and
// drops its view and state when it is told OnCloseWindowController.
//
// The window, made when the runner is: content (0, 0, 1024, 622), titled
// and closable, an empty title, the runner its delegate and controller. It
// stays for the runner's life; closing it hides it, removes its content
// and tells the page (in this order: the modal flag is cleared, the page is
// forgotten and told, the content view goes). Closing a window that runs
// modally ends that window's run only, never another's.
//
// Ownership: the runner holds its window and its service object (the
// application delegate, kept for the pages; the runner does not call it).
// It does not hold its page (see QimWndDelegate). The shared instances live
// for the process. User activity and the keys the runner passes on go
// through the widget hooks (WidgetHooks.h). Main thread only.
//
// clang-format off
// Selector                  Method
// sharedInstance:           sharedInstance (its argument was never read)
// initialize:               the constructor
// initModalWindow           QimWindowController::initModalWindow
// myWindow / setMyWindow:   myWindow / setMyWindow
// m_delegate / setM_delegate: m_delegate / setM_delegate
// SetWindowFrame:           SetWindowFrame
// SetWindowTitle:           SetWindowTitle
// RunModal:                 RunModal
// RunFeModal:               RunFeModal
// RunFeModal_NoCenter:      RunFeModal_NoCenter
// BringToFront              BringToFront
// CloseWindow               CloseWindow
// keyDown:                  KeyDown
// windowWillClose:          WindowWillClose
// clang-format on
#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/WindowController.h"
#include "ui/config/IConfigServices.h"
#include "ui/widgets/QimWndDelegate.h"

class QimWindowRunner : public tk::CWindowController {
public:
    // Keeps the service object (null: none) and makes the window.
    explicit QimWindowRunner(IConfigServices* pService);
    ~QimWindowRunner() override;

    // The service object handed to the runner, for its pages; null: none.
    IConfigServices* sdkdelegate() const { return m_pService; }

    tk::CWindow* myWindow() { return Window(); }
    void setMyWindow(tk::CWindow* pWindow) { SetWindow(pWindow); }
    // The page that owns the content now; null when none, or when it has gone.
    QimWndDelegate* m_delegate() const;
    // A different page that held the window (null is different too) is
    // told OnCloseWindowController first; setting the same page again
    // tells nobody.
    void setM_delegate(QimWndDelegate* pPage);

    // The window's frame (its content area, in screen coordinates).
    void SetWindowFrame(const tk::CRect& rFrame);
    void SetWindowTitle(const std::string& strTitle);

    // Reports user activity, shows the view as the window's content, in
    // front as key window and centred, and runs the window modally; returns
    // when the run ends, which is when the window closes.
    void RunModal(tk::CView* pView);
    // The same without a modal run; returns at once.
    void RunFeModal(tk::CView* pView);
    // As RunFeModal, the window left where it is (placed by SetWindowFrame).
    void RunFeModal_NoCenter(tk::CView* pView);
    // Key window in front, centred.
    void BringToFront();
    // Reports user activity, then closes the window.
    void CloseWindow();

    // Whether the window runs modally now.
    bool IsModal() const { return m_bModal; }

    // Esc closes the window unless it runs modally; every other key, and
    // Esc during a modal run, goes to the application's key handling
    // (flag EProcessKeyFlag::kRunner).
    void KeyDown(const tk::CEvent& e) override;
    void WindowWillClose(tk::CWindow* pWindow) override;

    // The application delegate as a service object: the running
    // application's delegate when it offers the configuration services;
    // null otherwise.
    static IConfigServices* ApplicationServices();

    // For tests: lets the shared instances go, so that the next
    // sharedInstance makes them afresh under the test's backend.
    static void ResetSharedInstances();

protected:
    tk::TRef<tk::CWindow> MakeWindow() override;

private:
    // Shows the view; bCenter places the window in the middle.
    void Show(tk::CView* pView, bool bCenter);

    IConfigServices* m_pService;  // see m_pServiceHolder
    // Holds the service object when it is a toolkit object (the
    // application delegate is); an object of another kind must outlive
    // the runner.
    tk::TRef<tk::CRefObject> m_pServiceHolder;
    platform::TWeakPtr<QimWndDelegate> m_pDelegate;  // the page; not kept
    bool m_bModal = false;
};

// The first shared runner, which is itself a page of the protocol (it does
// nothing when told).
class QimWindowController : public QimWindowRunner, public QimWndDelegate {
public:
    explicit QimWindowController(IConfigServices* pService) : QimWindowRunner(pService) {}

    // The process-wide runner, made on the first call with the application
    // delegate as service object.
    static QimWindowController* sharedInstance();
    // A new runner of the same kind that is nobody's shared one (the broker
    // message window, pop-up notices).
    static tk::TRef<QimWindowController> initModalWindow();

    void OnCloseWindowController() override {}
};

// The second shared runner, for a dialog opened from the first one's.
class QimWindowController2 : public QimWindowRunner {
public:
    explicit QimWindowController2(IConfigServices* pService) : QimWindowRunner(pService) {}
    static QimWindowController2* sharedInstance();
};

// The third shared runner, for a dialog opened from the second one's.
class QimWindowController3 : public QimWindowRunner {
public:
    explicit QimWindowController3(IConfigServices* pService) : QimWindowRunner(pService) {}
    static QimWindowController3* sharedInstance();
};
