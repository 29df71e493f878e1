// Placeholder bodies of the order-book panel's click handlers and of the
// full tick window's making: the click areas exist and call them, and they
// do nothing until that work lands. The group goes as a whole then.
#include "ui/intraday/DataFulltickComponent.h"

void DataFulltickComponent::OnClickPk(tk::CView*) {}
void DataFulltickComponent::OnClickVol(tk::CView*) {}
void DataFulltickComponent::OnClickTickMore() {}
void DataFulltickComponent::GenFullvc() {}
