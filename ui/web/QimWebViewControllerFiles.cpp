// The company page shown from its cached page file, fetched over the quote
// channel. Nothing is fetched yet: the page file exchange comes with the
// quote channel's file requests, and the page stays hidden until then.
#include "ui/web/QimWebViewController.h"

void QimWebViewController::GetCblHtml() {}
