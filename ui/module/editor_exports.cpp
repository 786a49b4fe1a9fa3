// What each module that holds the editor adds: the editor installer, registered when the
// module loads (before any instance exists), and the display-scale override export.
#include "sdk/module_export.h"
#include "ui/editor_build.h"
#include "ui/window_scale.h"

namespace {

struct EditorRegistration {
  EditorRegistration() { kestin::ui::RegisterKestinEditor(); }
};
const EditorRegistration gRegistration;

}  // namespace

// One 32-bit float, no result: above 0 (0.25 to 8) every editor of the module takes that
// scale at its next display tick; 0 or below gives the system's scale back.
extern "C" KESTIN_MODULE_EXPORT void KestinSetTestScale(float scale) {
  kestin::ui::SetTestScale(scale);
}
