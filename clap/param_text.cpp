/*
 * Turns typed text into a parameter value: a stepped parameter is matched against its display
 * texts, any other goes to the number parser. The caller's value is written only on success.
 */
#include "clap/param_text.h"

#include "plugin/params/value_text.h"

namespace kestin::clap {

namespace {
// Bytes outside A to Z pass unchanged, so the match does not depend on the locale.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}
}  // namespace

bool ParseParamText(int index, const framework::Param& param, std::string_view text,
                    double& value) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  const std::string_view rest = text.substr(start);
  if (param.Stepped()) {
    for (int i = 0; i < param.NumDisplayTexts(); ++i) {
      if (EqualIgnoringAsciiCase(rest, param.DisplayTextAt(i))) {
        // Texts count up from the minimum: with a minimum of 0, the third text gives 2.
        value = param.Min() + i;
        return true;
      }
    }
    return false;
  }
  double parsed = 0.0;
  if (!ParseValueText(rest, ValueKindOf(index), param.Min(), param.Max(), parsed)) return false;
  value = param.Constrain(parsed);
  return true;
}

}  // namespace kestin::clap
