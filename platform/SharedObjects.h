// The owner of the process-wide shared objects: the quote hub, the skin's
// colour and size sets, the A+H pairs, the window buttons' shared state and
// the quote login window. Each keeps its accessor (sharedInstance,
// sharedInstanceios), which answers the same object on every call; the
// object is made on the first call and belongs to the owner open at that
// moment. An owner releases its objects when it closes, the newest first;
// the next call after that makes a fresh object under the owner then open.
//
// The program opens an owner around the shell's run: the shell's
// configuration makes the objects, and the owner releases them after the
// shell, its windows and its channels are gone. Test binaries run inside
// one (tests/support/TestMain.cpp), and a test opens its own to see the
// objects go, so a process can start the hub and the shell, stop them and
// start them again.
//
// Owners nest: an object belongs to the innermost owner open when it is
// made, and owners close innermost first. An accessor called with no owner
// open is a fault: it stops the process where failed thread checks stop
// (debug builds, tests); elsewhere it is reported once and the object is
// kept for the process.
//
// Threads: owners open and close on the main thread; an accessor may be
// called from any thread (one lock, held while an object is made, so that
// a making may call other accessors).
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class CSharedObjects {
public:
    // Opens the owner (main thread).
    CSharedObjects();
    // Releases the owner's objects, the newest first, and closes it (main
    // thread; the innermost open owner).
    ~CSharedObjects();
    CSharedObjects(const CSharedObjects&) = delete;
    CSharedObjects& operator=(const CSharedObjects&) = delete;

    // The innermost open owner; null when none is open.
    static CSharedObjects* Current();

    // For accessors (TSharedSlot): runs fnMake under the lock unless *ppSlot
    // is set, and hands the object made to the innermost owner, which runs
    // fnRelease when it closes. Returns *ppSlot.
    static void* Share(void** ppSlot, const std::function<void*()>& fnMake,
                       std::function<void()> fnRelease, const char* pszType);

private:
    std::vector<std::function<void()>> m_releases;  // in the order made; guarded by the lock
    CSharedObjects* m_pOuter = nullptr;
};

// One accessor's object: a function-local static of the accessor, so that
// it is made without a constructor run (constant initialisation) and needs
// no destructor at exit.
template <class T>
class TSharedSlot {
public:
    constexpr TSharedSlot() = default;

    // The object, made by fnMake (returning std::unique_ptr<T>) on the first
    // call under the owner then open.
    template <class F>
    T& Get(F fnMake) {
        void* p = CSharedObjects::Share(
            &m_p, [&fnMake]() -> void* { return fnMake().release(); },
            [this] {
                T* pObject = static_cast<T*>(m_p);
                // Released while still answered: a destructor that asks for
                // its own object gets the one going, not a new one.
                delete pObject;
                m_p = nullptr;
            },
            __PRETTY_FUNCTION__);
        return *static_cast<T*>(p);
    }

private:
    void* m_p = nullptr;  // guarded by CSharedObjects' lock
};

}  // namespace platform
