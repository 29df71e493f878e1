// Answers a form's message boxes as they show: each box the form runs
// modally is closed with the next result of the list (1 the default button,
// 0 the alternate one), or with 0 once the list is spent. The answerer polls
// on the main loop and stops polling when it goes. TForm answers
// ShownAlert().
#pragma once

#include <chrono>
#include <deque>
#include <memory>

#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"

template <class TForm>
class FormAlertAnswerer {
public:
    explicit FormAlertAnswerer(TForm& form, std::deque<int> results = {})
        : m_pState(std::make_shared<State>()) {
        m_pState->pForm = &form;
        m_pState->results = std::move(results);
        Poll(m_pState);
    }
    ~FormAlertAnswerer() {
        m_pState->bAlive = false;
        tk::CRunLoop::Main().CancelPerforms(m_pState.get());
    }
    FormAlertAnswerer(const FormAlertAnswerer&) = delete;
    FormAlertAnswerer& operator=(const FormAlertAnswerer&) = delete;

    void Then(int nResult) { m_pState->results.push_back(nResult); }
    int Answered() const { return m_pState->nAnswered; }

private:
    struct State {
        TForm* pForm = nullptr;
        std::deque<int> results;
        bool bAlive = true;
        int nAnswered = 0;
        std::chrono::steady_clock::time_point end =
            std::chrono::steady_clock::now() + std::chrono::seconds(60);
    };
    static void Poll(const std::shared_ptr<State>& pState) {
        tk::CRunLoop::Main().PerformAfterDelay(0.005, pState.get(), [pState] {
            if (!pState->bAlive || std::chrono::steady_clock::now() > pState->end) return;
            if (tk::CAlert* pAlert = pState->pForm->ShownAlert()) {
                int nResult = 0;
                if (!pState->results.empty()) {
                    nResult = pState->results.front();
                    pState->results.pop_front();
                }
                ++pState->nAnswered;
                pAlert->Finish(nResult);
            }
            Poll(pState);
        });
    }
    std::shared_ptr<State> m_pState;
};
