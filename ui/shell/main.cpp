// The program: starts the application (see AppStart.h).
#include "ui/shell/AppStart.h"

int main() {
    return qim::RunApplication();
}
