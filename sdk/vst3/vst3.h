#pragma once
// Everything of the VST3 binary interface that the module and kestin-host use.
#include "sdk/vst3/base.h"
#include "sdk/vst3/component.h"
#include "sdk/vst3/controller.h"
#include "sdk/vst3/factory.h"
#include "sdk/vst3/host.h"
#include "sdk/vst3/processor.h"
#include "sdk/vst3/view.h"
