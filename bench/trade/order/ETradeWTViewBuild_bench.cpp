// The buy form's construction and layout (the constructor and setFrame:)
// against a direct loop making the same toolkit controls, with the same
// frames, in a plain view and placing them again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/trade/order/OrderBenchWorld.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Stepper.h"
#include "platform/ui/controls/TextField.h"
#include "trade/order/ETradeWTView.h"
#include "ui/quote/hub/QimCore.h"

namespace {

enum class EKind { kView, kField, kCombo, kStepper, kButton };

struct CControlShape {
    EKind kind;
    tk::CRect frame;
};

OrderBenchWorld& TheWorld() {
    return TheOrderBenchWorld();
}

const tk::CRect kFrame(0, 0, 400, 400);

tk::TRef<ETradeWTView> BuildForm() {
    tk::TRef<ETradeWTView> form =
        tk::MakeRef<ETradeWTView>(kFrame, &TheWorld().sdk, 0, 0, 0, "ComboJY_Buy2", 0);
    form->SetFrame(kFrame);
    return form;
}

// The kinds and frames of the built form's controls, in order.
std::vector<CControlShape> Shapes() {
    std::vector<CControlShape> shapes;
    tk::TRef<ETradeWTView> form = BuildForm();
    for (const tk::TRef<tk::CView>& p : form->Subviews()) {
        EKind kind = EKind::kView;
        if (dynamic_cast<tk::CComboBox*>(p.get()) != nullptr) {
            kind = EKind::kCombo;
        } else if (dynamic_cast<tk::CTextField*>(p.get()) != nullptr) {
            kind = EKind::kField;
        } else if (dynamic_cast<tk::CStepper*>(p.get()) != nullptr) {
            kind = EKind::kStepper;
        } else if (dynamic_cast<tk::CButton*>(p.get()) != nullptr) {
            kind = EKind::kButton;
        }
        shapes.push_back({kind, p->Frame()});
    }
    return shapes;
}

void BM_FormBuild_Ours(benchmark::State& state) {
    TheWorld();
    for (auto _ : state) {
        tk::TRef<ETradeWTView> form = BuildForm();
        benchmark::DoNotOptimize(form.get());
    }
}
BENCHMARK(BM_FormBuild_Ours);

void BM_FormBuild_Ref(benchmark::State& state) {
    TheWorld();
    const std::vector<CControlShape> shapes = Shapes();
    for (auto _ : state) {
        auto parent = tk::MakeRef<tk::CView>(kFrame);
        std::vector<tk::TRef<tk::CView>> made;
        made.reserve(shapes.size());
        for (const CControlShape& shape : shapes) {
            tk::TRef<tk::CView> p;
            switch (shape.kind) {
                case EKind::kField:
                    p = tk::MakeRef<tk::CTextField>(shape.frame);
                    break;
                case EKind::kCombo:
                    p = tk::MakeRef<tk::CComboBox>(shape.frame);
                    break;
                case EKind::kStepper:
                    p = tk::MakeRef<tk::CStepper>(shape.frame);
                    break;
                case EKind::kButton:
                    p = tk::MakeRef<tk::CButton>(shape.frame);
                    break;
                case EKind::kView:
                    p = tk::MakeRef<tk::CView>(shape.frame);
                    break;
            }
            parent->AddSubview(p.get());
            made.push_back(p);
        }
        for (size_t i = 0; i < made.size(); ++i)
            made[i]->SetFrame(shapes[i].frame);
        benchmark::DoNotOptimize(parent.get());
    }
}
BENCHMARK(BM_FormBuild_Ref);

}  // namespace
