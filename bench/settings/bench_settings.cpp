// Reading settings files of the worst shapes the loader's limits let
// through: every token as long as allowed, up to the file-size limit, and
// text broken up as far as the budget for pieces allows; beside them the
// ordinary items of the same size. Reading time must grow with the size
// alone, not with the length of a token.

#include "project/settings_file.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace
{

using namespace texmill;

const std::string kHead = "<?xml version=\"1.0\"?>\n<TexmillSettings Data=\"Project Default 512x512\">\n";
const std::string kTail = "</TexmillSettings>\n";

// Repeats the piece until the file reaches the given size.
std::string Fill(const std::string& piece, std::size_t size)
{
  std::string text = kHead;
  while (text.size() + piece.size() + kTail.size() <= size) {
    text += piece;
  }
  return text + kTail;
}

const std::string kRun(kSettingsMaxRunLength, 'a');

std::string Shape(int shape, std::size_t size)
{
  switch (shape) {
  case 0:
    return Fill("<Item Data=\"" + kRun + "\"/>\n", size);
  case 1:
    return Fill("<ColorItem Color=\"" + kRun + "\"/>\n", size);
  case 2:
    return Fill("<Item>" + kRun + "</Item>\n", size);
  case 3:
    return Fill("<!--" + kRun + "-->\n", size);
  case 4:
    return Fill("<?p " + kRun.substr(2) + "?>\n", size);
  case 5:
    return Fill("<![CDATA[" + kRun + "]]>\n", size);
  case 6: {
    // As many line breaks as the budget allows in one run.
    std::string run(kSettingsMaxRunLength, 'a');
    for (std::size_t k = 1; k < kSettingsMaxTextCost / kSettingsMaxRunLength; ++k) {
      run[k * 2] = '\n';
    }
    std::string text = kHead + "<Item>" + run + "</Item>\n";
    return text + Fill("<Item>" + kRun + "</Item>\n", size - text.size()).substr(kHead.size());
  }
  default:
    // Ordinary items, as many as the node limit lets into the size.
    return Fill("<Item Data=\"Frequency=" + std::string(std::max<std::size_t>(size / (kSettingsMaxNodes / 2), 40), '1') + "\"/>\n",
                size);
  }
}

const char* const kShapeNames[] = {"attributes", "colours", "text", "comments", "instructions", "cdata",
                                   "broken_text", "small_items"};

void BM_ReadWorstSettings(benchmark::State& state)
{
  const int shape = static_cast<int>(state.range(0));
  const std::string text = Shape(shape, static_cast<std::size_t>(state.range(1)));
  state.SetLabel(kShapeNames[shape]);
  for (auto _ : state) {
    SettingsDescription out;
    const bool read = ReadSettingsText(text, out);
    if (!read) {
      state.SkipWithError("refused");
      break;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ReadWorstSettings)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {4 << 20, 32 << 20}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
