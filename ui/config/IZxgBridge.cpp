/*
 * Finds the own-stock interface on a service object by a run-time cast across its base classes.
 */
#include "ui/config/IZxgBridge.h"

#include "ui/config/IConfigServices.h"

IZxgBridge* IZxgBridge::Of(IConfigServices* pServices) {
    return dynamic_cast<IZxgBridge*>(pServices);
}
