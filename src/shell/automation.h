#pragma once

#include <functional>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace lumeno::shell {

// The browser name a WebDriver client asks for to drive this program.
inline constexpr const char* kAutomationBrowserName = "Lumeno";

// Lets WebKitWebDriver drive the window (only with the --automation switch):
// a session gets the main window's view, which must have been created
// controlled by automation. `main_view` answers the view, or null.
void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view);

}  // namespace lumeno::shell
