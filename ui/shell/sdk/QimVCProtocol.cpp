/*
 * Anchors the interface's virtual destructor, and so its virtual table, here.
 */
#include "ui/shell/sdk/QimVCProtocol.h"

QimVCProtocol::~QimVCProtocol() = default;
