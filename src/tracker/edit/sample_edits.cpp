#include "tracker/edit/sample_edits.h"

#include <utility>

#include "common/errors.h"
#include "common/text_convert.h"

namespace tonvar {

int32_t LoopFromText(std::string_view text) {
  return StrToIntOrHex(text);
}

SmpRec CheckSampleEdit(std::string text, std::string_view loopText) {
  if (text.find_first_of(",\r\n") != std::string::npos)
    throw Error(
        "A sample cannot hold a comma or a line break: the samples file keeps one sample "
        "per line, with its loop behind a comma");
  if (text.empty()) throw Error("A sample needs at least one character");
  const int32_t loop = LoopFromText(loopText);
  const int32_t last = static_cast<int32_t>(text.size()) - 1;
  if (loop < 0 || loop > last)
    throw Error("The loop must lie from 0 to Len-1 (0 to " + std::to_string(last) + ")");
  return SmpRec{std::move(text), loop};
}

SmpRec StoreSample(SampleBank& bank, int index, SmpRec sample) {
  return std::exchange(bank[index], std::move(sample));
}

}  // namespace tonvar
