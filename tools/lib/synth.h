// Synthesized instrument sounds for the songs: a few recipes (drums, bass, pad, lead), each a
// pure function of its parameters. Noise comes from a seeded generator, so the same recipe and
// parameters always give the same samples.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

struct Sound {
  std::vector<std::int16_t> pcm;  // mono 16-bit frames
  std::uint32_t loopStart = 0;    // in frames
  std::uint32_t loopLength = 0;   // 0: the sound plays once
  double rateAtC4 = 44100.0;      // playback rate that gives the intended pitch on note C-4
};

struct ParamSpec {
  std::string_view name;
  double fallback;  // value when the parameter is not given
  double min;
  double max;
  std::string_view meaning;
};

struct Recipe {
  std::string_view name;
  std::string_view description;
  std::vector<ParamSpec> params;
};

using Params = std::map<std::string, double, std::less<>>;

// All recipes, in the order they are documented.
const std::vector<Recipe>& recipes();

// Renders one recipe. Throws std::invalid_argument for an unknown recipe, an unknown parameter
// (the message lists the known ones) or a value out of its range.
Sound render(std::string_view recipe, const Params& given);

// XM tuning (relative note and finetune in 1/128 semitones) that plays a sound at `rateAtC4`
// when note C-4 is played; C-4 of an untuned sample is 8363 Hz.
struct Tuning {
  int relativeNote;
  int finetune;
};
Tuning tuningFor(double rateAtC4);

}  // namespace synth
