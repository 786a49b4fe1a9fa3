// Joins the editor view to the VST3 module: compiled into the module itself, so that the
// factory is in place as soon as the module is loaded.
#include "framework/vst3/vst3_effect.h"
#include "ui/kestin_view.h"

namespace {

struct ViewFactoryInstaller {
  ViewFactoryInstaller() {
    kestin::framework::vst3::Vst3Effect::SetViewFactory(&kestin::MakeKestinView);
  }
};
const ViewFactoryInstaller gInstaller;

}  // namespace
