// The widget hooks as the widget tests install them: a recorder of the
// user-activity reports and of the keys handed to the application, put in
// place for one test and taken away after it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ui/widgets/WidgetHooks.h"

class RecordingHooks : public IUserActivityHook, public IAppKeyHook {
public:
    RecordingHooks() {
        SetUserActivityHook(this);
        SetAppKeyHook(this);
    }
    ~RecordingHooks() override {
        SetUserActivityHook(nullptr);
        SetAppKeyHook(nullptr);
    }
    RecordingHooks(const RecordingHooks&) = delete;
    RecordingHooks& operator=(const RecordingHooks&) = delete;

    void UpdateOperTime() override { ++nActivity; }
    void ProcesskeyDown(const tk::CEvent& e, EProcessKeyFlag nFlag) override {
        keys.emplace_back(e.nKeyCode, nFlag);
    }

    int nActivity = 0;
    std::vector<std::pair<uint16_t, EProcessKeyFlag>> keys;
};
