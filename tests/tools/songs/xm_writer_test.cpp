// The XM writer: a small module written and read back by libxmp and libopenmpt, and the
// modules it must refuse.
#include "tools/lib/xm_writer.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

xm::Sample rampSample(int bits, std::size_t frames, xm::LoopType loop, std::uint32_t loopStart,
                      std::uint32_t loopLength) {
  xm::Sample s;
  s.bits = bits;
  s.loop = loop;
  s.loopStart = loopStart;
  s.loopLength = loopLength;
  const int range = bits == 8 ? 256 : 65536;
  for (std::size_t i = 0; i < frames; ++i)  // wraps through the whole range, so deltas wrap too
    s.data.push_back(static_cast<std::int16_t>(static_cast<int>((i * 7919) % range) - range / 2));
  return s;
}

// Three channels; a 1-row and a 256-row pattern; an 8-bit looped instrument and one with two
// 16-bit samples (one ping-pong looped), a keymap and a volume envelope.
xm::Module smallModule() {
  xm::Module m;
  m.name = "round trip";
  m.channels = 3;
  m.speed = 4;
  m.bpm = 140;
  // Restart points at order entry 1; orders uses pattern 0 twice, so the restart entry is the only
  // one holding pattern 1.
  m.restart = 1;
  m.orders = {0, 1, 0};
  // Each Pattern is built from rows then channels, as the 256-row check and the "2 cells for 3"
  // refusal confirm; at() takes row then channel.
  m.patterns = {xm::Pattern(1, 3), xm::Pattern(256, 3)};
  // Cell fields are note, instrument, volume column, effect and parameter. Volume byte 0x30 means
  // set volume 0x20, which libxmp reports as 0x21.
  m.patterns[0].at(0, 0) = {xm::kNoteC4, 1, 0x30, 0x0F, 0x05};  // all five fields: stored unpacked
  m.patterns[0].at(0, 2) = {xm::kNoteOff, 0, 0, 0, 0};
  m.patterns[1].at(255, 1) = {60, 2, 0, 0x0C, 0x20};
  // A volume-only cell: byte 0x50 is set volume 0x40 = 64, checked below as 65.
  m.patterns[1].at(17, 0) = {0, 0, 0x50, 0, 0};

  xm::Instrument a;
  a.name = "eight";
  // 100 + 900 ends exactly at frame 1000, the sample's end; one more frame of loop length is the
  // "loop past the end" refusal.
  a.samples.push_back(rampSample(8, 1000, xm::LoopType::Forward, 100, 900));
  xm::Instrument b;
  b.name = "sixteen";
  b.samples.push_back(rampSample(16, 3000, xm::LoopType::None, 0, 0));
  // 10 + 67 also ends exactly at the last of the 77 frames.
  b.samples.push_back(rampSample(16, 77, xm::LoopType::PingPong, 10, 67));  // libxmp unrolls past the loop end
  b.samples[1].relativeNote = -12;
  b.samples[1].finetune = -20;
  b.samples[1].volume = 40;
  b.samples[1].panning = 200;
  // The keymap is indexed from 0 while error messages count notes from 1, so index 95 is reported
  // as "note 96".
  for (std::size_t n = 48; n < 96; ++n) b.sampleForNote[n] = 1;
  // Points are (tick, value), and sustainPoint 1 selects the (10, 32) point.
  b.volumeEnvelope.points = {{0, 64}, {10, 32}, {40, 0}};
  b.volumeEnvelope.sustainPoint = 1;
  b.fadeout = 512;
  m.instruments = {a, b};
  return m;
}

using XmpContext = std::unique_ptr<std::remove_pointer_t<xmp_context>, void (*)(xmp_context)>;

TEST(XmWriter, RoundTripThroughLibxmp) {
  const xm::Module m = smallModule();
  const std::vector<std::uint8_t> file = xm::writeModule(m);
  XmpContext ctx(xmp_create_context(), xmp_free_context);
  ASSERT_EQ(xmp_load_module_from_memory(ctx.get(), file.data(), static_cast<long>(file.size())), 0);
  xmp_module_info info;
  xmp_get_module_info(ctx.get(), &info);
  const xmp_module& x = *info.mod;

  EXPECT_STREQ(x.name, "round trip");
  EXPECT_EQ(x.chn, 3);
  EXPECT_EQ(x.spd, 4);
  EXPECT_EQ(x.bpm, 140);
  EXPECT_EQ(x.rst, 1);
  ASSERT_EQ(x.len, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(x.xxo[i], m.orders[static_cast<std::size_t>(i)]) << "order " << i;
  ASSERT_GE(x.pat, 2);
  EXPECT_EQ(x.xxp[0]->rows, 1);
  EXPECT_EQ(x.xxp[1]->rows, 256);

  // libxmp counts notes from C-0 = 13 and stores set-volume as volume + 1.
  auto event = [&](int pattern, int row, int channel) { return x.xxt[x.xxp[pattern]->index[channel]]->event[row]; };
  EXPECT_EQ(event(0, 0, 0).note, xm::kNoteC4 + 12);
  EXPECT_EQ(event(0, 0, 0).ins, 1);
  EXPECT_EQ(event(0, 0, 0).vol, 0x20 + 1);
  EXPECT_EQ(event(0, 0, 0).fxt, 0x0F);
  EXPECT_EQ(event(0, 0, 0).fxp, 0x05);
  // Channel 1 of pattern 0 was never set, so an empty cell must read back as note 0.
  EXPECT_EQ(event(0, 0, 1).note, 0);
  EXPECT_EQ(event(0, 0, 2).note, XMP_KEY_OFF);
  EXPECT_EQ(event(1, 255, 1).note, 60 + 12);
  EXPECT_EQ(event(1, 255, 1).ins, 2);
  EXPECT_EQ(event(1, 255, 1).fxt, 0x0C);
  EXPECT_EQ(event(1, 255, 1).fxp, 0x20);
  EXPECT_EQ(event(1, 17, 0).vol, 64 + 1);
  EXPECT_EQ(event(1, 17, 0).note, 0);

  ASSERT_EQ(x.ins, 2);
  ASSERT_EQ(x.xxi[0].nsm, 1);
  ASSERT_EQ(x.xxi[1].nsm, 2);
  EXPECT_EQ(x.xxi[1].map[60].ins, 1);  // a note above C-4 plays the second sample
  // Note 20 lies outside the 48..95 range mapped above, so it keeps the first sample.
  EXPECT_EQ(x.xxi[1].map[20].ins, 0);
  EXPECT_EQ(x.xxi[1].aei.npt, 3);
  // Envelope points are stored flat as tick, value pairs, so point 1 sits at indices 2 and 3.
  EXPECT_EQ(x.xxi[1].aei.data[2], 10);  // second point: tick 10, value 32
  EXPECT_EQ(x.xxi[1].aei.data[3], 32);
  EXPECT_EQ(x.xxi[1].rls, 2 * 512);  // libxmp keeps the fadeout doubled
  const xmp_subinstrument& sub = x.xxi[1].sub[1];
  EXPECT_EQ(sub.xpo, -12);
  EXPECT_EQ(sub.fin, -20);
  EXPECT_EQ(sub.vol, 40);
  EXPECT_EQ(sub.pan, 200);

  struct Expect {
    int ins, sub;
    const xm::Sample& s;
  };
  const Expect samples[] = {{0, 0, m.instruments[0].samples[0]},
                            {1, 0, m.instruments[1].samples[0]},
                            {1, 1, m.instruments[1].samples[1]}};
  for (const Expect& e : samples) {
    // The subinstrument holds only a sample id; the sample data is looked up in the module-wide
    // sample table.
    const xmp_sample& xs = x.xxs[x.xxi[e.ins].sub[e.sub].sid];
    SCOPED_TRACE("instrument " + std::to_string(e.ins) + " sample " + std::to_string(e.sub));
    ASSERT_EQ(xs.len, static_cast<int>(e.s.data.size()));
    EXPECT_EQ((xs.flg & XMP_SAMPLE_16BIT) != 0, e.s.bits == 16);
    EXPECT_EQ((xs.flg & XMP_SAMPLE_LOOP) != 0, e.s.loop != xm::LoopType::None);
    EXPECT_EQ((xs.flg & XMP_SAMPLE_LOOP_BIDIR) != 0, e.s.loop == xm::LoopType::PingPong);
    if (e.s.loop != xm::LoopType::None) {
      EXPECT_EQ(xs.lps, static_cast<int>(e.s.loopStart));
      // The loop end is exclusive here: 100 + 900 = 1000 for the 8-bit sample.
      EXPECT_EQ(xs.lpe, static_cast<int>(e.s.loopStart + e.s.loopLength));
    }
    // The data is read back at the sample's own width, so an 8-bit frame such as 111 must equal
    // the source value exactly.
    for (int i = 0; i < xs.len; ++i) {
      const int got = e.s.bits == 16 ? reinterpret_cast<const std::int16_t*>(xs.data)[i]
                                     : reinterpret_cast<const std::int8_t*>(xs.data)[i];
      ASSERT_EQ(got, e.s.data[static_cast<std::size_t>(i)]) << "frame " << i;
    }
  }
}

TEST(XmWriter, LibopenmptReadsTheSameShape) {
  const std::vector<std::uint8_t> file = xm::writeModule(smallModule());
  std::unique_ptr<openmpt_module, void (*)(openmpt_module*)> m(
      openmpt_module_create_from_memory2(file.data(), file.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr),
      openmpt_module_destroy);
  ASSERT_TRUE(m);
  EXPECT_EQ(openmpt_module_get_num_orders(m.get()), 3);
  EXPECT_EQ(openmpt_module_get_num_patterns(m.get()), 2);
  EXPECT_EQ(openmpt_module_get_num_instruments(m.get()), 2);
  // Samples are counted across all instruments: 1 in the first and 2 in the second.
  EXPECT_EQ(openmpt_module_get_num_samples(m.get()), 3);
  EXPECT_EQ(openmpt_module_get_pattern_num_rows(m.get(), 0), 1);
  EXPECT_EQ(openmpt_module_get_pattern_num_rows(m.get(), 1), 256);
}

// Writing the same module twice must give identical bytes.
TEST(XmWriter, SameModuleSameBytes) { EXPECT_TRUE(xm::writeModule(smallModule()) == xm::writeModule(smallModule())); }

// One broken module: a label, a change applied to smallModule(), and text the error must contain.
struct Impossible {
  const char* what;
  std::function<void(xm::Module&)> spoil;
  const char* message;  // part of the expected error text
};

// Messages count instruments from 1, so instruments[0] is "instrument 1", and with two instruments
// the reference to 3 does not exist. The loop case is 100 + 901 = 1001 frames against 1000, and
// volume byte 0x55 appears as 85.
const Impossible kImpossible[] = {
    {"no orders", [](xm::Module& m) { m.orders.clear(); }, "0 orders"},
    {"order past the patterns", [](xm::Module& m) { m.orders[1] = 2; }, "order 1: pattern 2 does not exist"},
    {"empty pattern", [](xm::Module& m) { m.patterns[0].rows.clear(); }, "pattern 0: 0 rows"},
    {"257 rows", [](xm::Module& m) { m.patterns[1] = xm::Pattern(257, 3); }, "pattern 1: 257 rows"},
    {"short row", [](xm::Module& m) { m.patterns[1].rows[5].pop_back(); }, "pattern 1 row 5: 2 cells for 3"},
    {"missing instrument", [](xm::Module& m) { m.patterns[1].at(3, 2).instrument = 3; },
     "pattern 1 row 3 channel 2: instrument 3 does not exist"},
    {"note past key off", [](xm::Module& m) { m.patterns[0].at(0, 1).note = 98; }, "note 98"},
    {"volume byte in the gap", [](xm::Module& m) { m.patterns[0].at(0, 1).volume = 0x55; }, "volume column byte 85"},
    {"effect past Z", [](xm::Module& m) { m.patterns[0].at(0, 1).effect = 36; }, "effect 36"},
    {"restart past the end", [](xm::Module& m) { m.restart = 3; }, "restart position 3"},
    {"speed 0", [](xm::Module& m) { m.speed = 0; }, "speed 0"},
    {"BPM 31", [](xm::Module& m) { m.bpm = 31; }, "BPM 31"},
    {"33 channels", [](xm::Module& m) { m.channels = 33; }, "33 channels"},
    {"long name", [](xm::Module& m) { m.name = std::string(21, 'x'); }, "longer than 20"},
    {"loop past the end", [](xm::Module& m) { m.instruments[0].samples[0].loopLength = 901; },
     "instrument 1 sample 0: loop 100+901 runs past"},
    {"empty loop", [](xm::Module& m) { m.instruments[0].samples[0].loopLength = 0; }, "loop length of at least 1"},
    {"8-bit overflow", [](xm::Module& m) { m.instruments[0].samples[0].data[3] = 128; }, "8-bit sample value 128"},
    {"12-bit sample", [](xm::Module& m) { m.instruments[0].samples[0].bits = 12; }, "12 is not 8 or 16"},
    {"no samples", [](xm::Module& m) { m.instruments[0].samples.clear(); }, "instrument 1: 0 samples"},
    {"keymap to nothing", [](xm::Module& m) { m.instruments[1].sampleForNote[95] = 2; },
     "instrument 2: note 96 maps to missing sample 2"},
    {"envelope late start", [](xm::Module& m) { m.instruments[1].volumeEnvelope.points[0].tick = 1; },
     "first envelope point must be at tick 0"},
    {"envelope backwards", [](xm::Module& m) { m.instruments[1].volumeEnvelope.points[2].tick = 10; },
     "envelope point 2 does not come after"},
    {"sustain past the points", [](xm::Module& m) { m.instruments[1].volumeEnvelope.sustainPoint = 3; },
     "sustain point 3"},
};

void PrintTo(const Impossible& c, std::ostream* os) { *os << c.what; }

class XmWriterRefuses : public testing::TestWithParam<Impossible> {};

TEST_P(XmWriterRefuses, TheImpossibleModule) {
  xm::Module m = smallModule();
  // Each case spoils a fresh copy, so exactly one rule is broken per test.
  GetParam().spoil(m);
  try {
    xm::writeModule(m);
    FAIL() << "accepted: " << GetParam().what;
  } catch (const std::invalid_argument& e) {
    // Only a substring has to match, so the rest of the error text can change without breaking
    // these cases.
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, XmWriterRefuses, testing::ValuesIn(kImpossible),
                         [](const testing::TestParamInfo<Impossible>& info) {
                           // gtest names allow only letters, digits and underscores, so "8-bit
                           // overflow" becomes "8_bit_overflow".
                           std::string name;
                           for (char c : std::string(info.param.what))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
