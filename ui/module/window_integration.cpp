// Joins the window integration to a Windows module: compiled into the module itself, so that
// every editor window it opens carries it from the first.
#include "ui/window_integration.h"

namespace {

struct WindowIntegrationInstaller {
  WindowIntegrationInstaller() { kestin::ui::InstallWindowIntegration(); }
};
const WindowIntegrationInstaller gInstaller;

}  // namespace
