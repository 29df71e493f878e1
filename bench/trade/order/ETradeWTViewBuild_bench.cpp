// The buy form's construction and layout (the constructor and setFrame:)
// against a direct loop making the same toolkit controls, with the same
// frames and the same texts, in a plain view and placing them again. The
// reference makes every control the form makes, also one the layout takes
// off the form again.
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
    std::string text;   // a field's or combo box's text, a button's title
    double fValue = 0;  // a stepper's value
};

OrderBenchWorld& TheWorld() {
    return TheOrderBenchWorld();
}

const tk::CRect kFrame(0, 0, 400, 400);

tk::TRef<ETradeWTView> MakeForm() {
    return tk::MakeRef<ETradeWTView>(kFrame, &TheWorld().sdk, 0, 0, 0, "ComboJY_Buy2", 0);
}

tk::TRef<ETradeWTView> BuildForm() {
    tk::TRef<ETradeWTView> form = MakeForm();
    form->SetFrame(kFrame);
    return form;
}

// The kinds, frames and texts of the controls the constructor made, in
// order, as the layout leaves them.
std::vector<CControlShape> Shapes() {
    tk::TRef<ETradeWTView> form = MakeForm();
    const std::vector<tk::TRef<tk::CView>> made = form->Subviews();
    form->SetFrame(kFrame);
    std::vector<CControlShape> shapes;
    for (const tk::TRef<tk::CView>& p : made) {
        CControlShape shape{EKind::kView, p->Frame(), {}, 0};
        if (dynamic_cast<tk::CComboBox*>(p.get()) != nullptr) {
            shape.kind = EKind::kCombo;
        } else if (dynamic_cast<tk::CTextField*>(p.get()) != nullptr) {
            shape.kind = EKind::kField;
        } else if (auto* pStepper = dynamic_cast<tk::CStepper*>(p.get())) {
            shape.kind = EKind::kStepper;
            shape.fValue = pStepper->DoubleValue();
        } else if (dynamic_cast<tk::CButton*>(p.get()) != nullptr) {
            shape.kind = EKind::kButton;
        }
        if (auto* pControl = dynamic_cast<tk::CControl*>(p.get());
            pControl != nullptr && shape.kind != EKind::kStepper) {
            shape.text = pControl->StringValue();
        }
        shapes.push_back(shape);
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
                case EKind::kField: {
                    auto pField = tk::MakeRef<tk::CTextField>(shape.frame);
                    if (!shape.text.empty()) pField->SetStringValue(shape.text);
                    p = pField;
                    break;
                }
                case EKind::kCombo: {
                    auto pCombo = tk::MakeRef<tk::CComboBox>(shape.frame);
                    if (!shape.text.empty()) pCombo->SetStringValue(shape.text);
                    p = pCombo;
                    break;
                }
                case EKind::kStepper: {
                    auto pStepper = tk::MakeRef<tk::CStepper>(shape.frame);
                    if (shape.fValue != 0) pStepper->SetDoubleValue(shape.fValue);
                    p = pStepper;
                    break;
                }
                case EKind::kButton:
                    p = tk::MakeRef<tk::CButton>(shape.frame, shape.text);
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
