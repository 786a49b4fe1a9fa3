/*
 * Adapts the format wrapper to this plug-in's parameters: it marks the bypass parameter at
 * initialisation and converts between normalized values and the texts a host shows or lets the
 * user type. Both conversions go through the parameter's plain value, and stepped parameters use
 * their list of display texts while the others use the value formatter and parser. Ids beyond the
 * plug-in's own range go to the wrapper.
 */
#include "plugin/vst3/kestin_vst3_effect.h"

#include <string>

#include "plugin/params/param_ids.h"
#include "plugin/params/value_text.h"

namespace kestin {

using namespace kestin::vst3;

namespace {

constexpr ParamID kLastOwnParam = kNumParams - 1;

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only A to Z, and the lengths must match, so a prefix never counts as a match.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace

KestinVst3Effect::KestinVst3Effect(std::unique_ptr<framework::PluginBase> plugin)
    : Vst3Effect(std::move(plugin)) {}

tresult KestinVst3Effect::initialize(FUnknown* context) {
  tresult r = Vst3Effect::initialize(context);
  // A wrapper failure is passed on before any parameter flag is touched.
  if (r != kResultOk) return r;
  // The wrapper lists no bypass parameter of its own; the plug-in's Bypass is the host's switch.
  if (ParameterInfo* bypass = FindParamInfo(kParamBypass))
    bypass->flags |= ParameterInfo::kIsBypass;
  return kResultOk;
}

tresult KestinVst3Effect::getParamStringByValue(ParamID id,
                                                kestin::vst3::ParamValue valueNormalized,
                                                String128 string) {
  if (id > kLastOwnParam) return Vst3Effect::getParamStringByValue(id, valueNormalized, string);
  if (string == nullptr) return kInvalidArgument;
  const framework::Param& p = Plugin().GetParam(static_cast<int>(id));
  const double v = p.FromNormalized(valueNormalized);
  std::string text;
  if (p.Stepped()) {
    // Without a text for v, the host gets an empty string and still kResultOk.
    if (const std::string* t = p.DisplayTextFor(v)) text = *t;
  } else {
    text = FormatValue(ValueKindOf(static_cast<int>(id)), v);
  }
  if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x80) {
    // The only text that is not ASCII: the ratio's infinity.
    string[0] = u'\u221E';
    string[1] = u':';
    string[2] = u'1';
    string[3] = 0;
    return kResultOk;
  }
  std::size_t n = 0;
  // Stops at 127 characters so that the terminator still fits, at index 127 at the latest.
  for (; n < text.size() && n < 127; ++n)
    string[n] = static_cast<char16>(static_cast<unsigned char>(text[n]));
  string[n] = 0;
  return kResultOk;
}

tresult KestinVst3Effect::getParamValueByString(ParamID id, TChar* string,
                                                kestin::vst3::ParamValue& valueNormalized) {
  if (string == nullptr) return kResultFalse;
  if (id > kLastOwnParam) return Vst3Effect::getParamValueByString(id, string, valueNormalized);
  std::string text;
  // Reads at most 128 units, so a missing terminator cannot run the loop on. Infinity becomes the
  // sign the plug-in's own texts use; other non-ASCII units become '?'.
  for (int i = 0; i < 128 && string[i] != 0; ++i) {
    char16 u = string[i];
    if (u == u'\u221E')
      text += kInfinitySign;
    else if (u > 127)
      text.push_back('?');
    else
      text.push_back(static_cast<char>(u));
  }
  // Only leading spaces go; a text of nothing but spaces becomes empty.
  std::size_t start = text.find_first_not_of(' ');
  std::string rest = start == std::string::npos ? std::string() : text.substr(start);
  const framework::Param& p = Plugin().GetParam(static_cast<int>(id));
  if (!p.Stepped()) {
    double v = 0.0;
    if (!ParseValueText(rest, ValueKindOf(static_cast<int>(id)), p.Min(), p.Max(), v))
      return kResultFalse;
    valueNormalized = p.ToNormalized(v);
    return kResultOk;
  }
  // A stepped parameter's plain value is the index of its text: a match on the third text passes
  // 2.0 to ToNormalized. The first match wins, and without one valueNormalized stays unchanged.
  for (int i = 0; i < p.NumDisplayTexts(); ++i)
    if (SameIgnoringCase(p.DisplayTextAt(i), rest)) {
      valueNormalized = p.ToNormalized(static_cast<double>(i));
      return kResultOk;
    }
  return kResultFalse;
}

}  // namespace kestin
