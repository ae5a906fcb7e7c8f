// flash-readings: an independent reading of flashes in a video, as photosensitivity analysers do
// it, to check what the show's own analyser and its reduced flashing say. Reads raw RGB24 frames
// (as `morvane-capture --raw-video` writes them, any size) from standard input. Two readings:
// - the whole picture: its mean relative luminance and mean saturated red, followed from frame to
//   frame; a frame's change counts when at least a quarter of the pixels changed at all; changes
//   of one sign add up (over at most the last second) and make a transition once they reach 0.1
//   (the darker mean below 0.8) or 20 for red;
// - fields a third of the picture each way (at a step of a few pixels): each pixel's changes of
//   one sign add up from frame to frame likewise, and a field makes a transition in a frame where
//   at least a quarter of its pixels make one the same way; a field's transitions the same way
//   within a second are one.
// It prints the spans where some second holds more than 6 transitions (more than 3 flashes) or 2
// red transitions (a red flash).
//
// Usage: flash-readings WIDTH HEIGHT FPS < frames.rgb
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

// One region's mean followed from frame to frame.
struct Follow {
  double lastMean = 0;
  double acc = 0;
  std::deque<double> window;  // the changes added up, oldest first
  std::deque<long> transitions;
};

// One field's transitions, pixel by pixel.
struct Field {
  int x0, y0;
  int lastDirection = 0;
  long lastAt = -1000000;
  std::deque<long> transitions;
};

struct Span {
  long first = -1, last = -1;
  int worst = 0;
};

double linear(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

bool sameSign(double a, double b) { return (a <= 0 && b <= 0) || (a >= 0 && b >= 0); }

// A frame's change of a mean: the whole picture's, over at most the last second.
void step(Follow& f, double mean, bool enoughChanged, double threshold, double darkLimit, int fps, long frame) {
  const double diff = enoughChanged ? mean - f.lastMean : 0.0;
  const double before = f.acc;
  double acc;
  if (sameSign(before, diff)) {
    if (int(f.window.size()) >= fps) {
      f.acc -= f.window.front();
      f.window.pop_front();
    }
    f.window.push_back(diff);
    acc = f.acc + diff;
  } else {
    f.window.clear();
    f.window.push_back(diff);
    acc = diff;
  }
  bool transition = false;
  if (!(sameSign(before, acc) && std::fabs(before) >= threshold)) {
    transition = std::fabs(acc) >= threshold && std::min(f.lastMean, mean) < darkLimit;
  }
  f.acc = acc;
  f.lastMean = mean;
  if (transition) f.transitions.push_back(frame);
  while (!f.transitions.empty() && f.transitions.front() <= frame - fps) f.transitions.pop_front();
}

// A pixel's change: +1 or -1 when it makes a transition.
int pixelStep(float& acc, float& last, float value, float threshold, float darkLimit) {
  const float diff = value - last, before = acc;
  acc = sameSign(before, diff) ? before + diff : diff;
  int made = 0;
  if (!(sameSign(before, acc) && std::fabs(before) >= threshold) && std::fabs(acc) >= threshold &&
      std::min(last, value) < darkLimit) {
    made = acc > 0 ? 1 : -1;
  }
  last = value;
  return made;
}

// A field's large transitions in a frame, counted.
int fieldStep(Field& f, bool up, bool down, int fps, long frame) {
  int n = 0;
  const int remembered = frame - f.lastAt < fps ? f.lastDirection : 0;
  if (up && down) {
    n = 2;
    f.lastDirection = remembered == 1 ? 1 : -1;
  } else if (up || down) {
    const int direction = up ? 1 : -1;
    n = remembered == direction ? 0 : 1;
    f.lastDirection = direction;
  }
  if (up || down) f.lastAt = frame;
  for (int i = 0; i < n; ++i) f.transitions.push_back(frame);
  while (!f.transitions.empty() && f.transitions.front() <= frame - fps) f.transitions.pop_front();
  return int(f.transitions.size());
}

void note(std::vector<Span>& spans, long frame, int count, int fps) {
  if (!spans.empty() && spans.back().last >= frame - fps) {
    spans.back().last = frame;
    spans.back().worst = std::max(spans.back().worst, count);
  } else {
    spans.push_back({frame, frame, count});
  }
}

void print(const char* what, const std::vector<Span>& spans, int fps) {
  std::printf("%s: %zu span%s\n", what, spans.size(), spans.size() == 1 ? "" : "s");
  for (const Span& s : spans) {
    std::printf("  %7.2f-%7.2f s  worst second %d transitions\n", double(s.first) / fps, double(s.last + 1) / fps,
                s.worst);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: flash-readings WIDTH HEIGHT FPS < frames.rgb\n", stderr);
    return 2;
  }
  const int w = std::atoi(argv[1]), h = std::atoi(argv[2]), fps = std::atoi(argv[3]);
  if (w < 3 || h < 3 || fps < 1) {
    std::fputs("flash-readings: bad size or rate\n", stderr);
    return 2;
  }
  std::vector<double> lut(256);
  for (int i = 0; i < 256; ++i) lut[size_t(i)] = linear(i);

  const int fw = (w + 2) / 3, fh = (h + 2) / 3, stepX = std::max(1, w / 80), stepY = std::max(1, h / 60);
  std::vector<Field> fields, redFields;
  for (int y = 0; y + fh <= h; y += stepY)
    for (int x = 0; x + fw <= w; x += stepX) {
      Field f{};
      f.x0 = x;
      f.y0 = y;
      f.lastAt = -1000000;
      fields.push_back(f);
    }
  redFields = fields;
  const int quarter = (fw * fh + 3) / 4;

  const size_t n = size_t(w) * h;
  std::vector<unsigned char> frame(n * 3), previous(n * 3);
  std::vector<float> accL(n), lastL(n), accR(n), lastR(n);
  enum : unsigned char { up = 1, down = 2, redUp = 4, redDown = 8 };
  std::vector<unsigned char> marks(n);
  const size_t stride = size_t(w) + 1;
  std::vector<std::vector<int>> sat(4, std::vector<int>(stride * (h + 1)));
  Follow wholeL, wholeR;
  std::vector<Span> wholeSpans, wholeRed, fieldSpans, fieldRed;
  long index = 0;
  while (std::fread(frame.data(), 1, frame.size(), stdin) == frame.size()) {
    double sumL = 0, sumR = 0;
    long changedL = 0, changedR = 0;
    for (size_t i = 0; i < n; ++i) {
      const double r = lut[frame[i * 3]], g = lut[frame[i * 3 + 1]], b = lut[frame[i * 3 + 2]];
      const float L = float(0.2126 * r + 0.7152 * g + 0.0722 * b);
      const double total = r + g + b;
      const float R = float(total > 0 && r / total >= 0.8 ? std::max(0.0, (r - g - b) * 320.0) : 0.0);
      sumL += L;
      sumR += R;
      if (index == 0) {
        lastL[i] = L, lastR[i] = R, marks[i] = 0;
        continue;
      }
      changedL += L != lastL[i];
      changedR += R != lastR[i];
      const int l = pixelStep(accL[i], lastL[i], L, 0.1f, 0.8f);
      const int s = pixelStep(accR[i], lastR[i], R, 20.0f, 1e9f);
      marks[i] = (l > 0 ? up : 0) | (l < 0 ? down : 0) | (s > 0 ? redUp : 0) | (s < 0 ? redDown : 0);
    }
    if (index == 0) {
      wholeL.lastMean = sumL / double(n);
      wholeR.lastMean = sumR / double(n);
      ++index;
      continue;
    }
    step(wholeL, sumL / double(n), changedL * 4 >= long(n), 0.1, 0.8, fps, index);
    step(wholeR, sumR / double(n), changedR * 4 >= long(n), 20.0, 1e9, fps, index);
    for (int k = 0; k < 4; ++k) {
      const unsigned char bit = (unsigned char)(1 << k);
      std::vector<int>& s = sat[size_t(k)];
      for (int y = 0; y < h; ++y) {
        int row = 0;
        for (int x = 0; x < w; ++x) {
          row += (marks[size_t(y) * w + x] & bit) ? 1 : 0;
          const size_t o = size_t(y + 1) * stride + x + 1;
          s[o] = s[o - stride] + row;
        }
      }
    }
    const auto count = [&](int k, const Field& f) {
      const std::vector<int>& s = sat[size_t(k)];
      return s[size_t(f.y0 + fh) * stride + f.x0 + fw] - s[size_t(f.y0) * stride + f.x0 + fw] -
             s[size_t(f.y0 + fh) * stride + f.x0] + s[size_t(f.y0) * stride + f.x0];
    };
    int worstField = 0, worstFieldRed = 0;
    for (size_t k = 0; k < fields.size(); ++k) {
      worstField = std::max(worstField, fieldStep(fields[k], count(0, fields[k]) >= quarter,
                                                  count(1, fields[k]) >= quarter, fps, index));
      worstFieldRed = std::max(worstFieldRed, fieldStep(redFields[k], count(2, redFields[k]) >= quarter,
                                                        count(3, redFields[k]) >= quarter, fps, index));
    }
    if (int(wholeL.transitions.size()) > 6) note(wholeSpans, index, int(wholeL.transitions.size()), fps);
    if (wholeR.transitions.size() >= 2) note(wholeRed, index, int(wholeR.transitions.size()), fps);
    if (worstField > 6) note(fieldSpans, index, worstField, fps);
    if (worstFieldRed >= 2) note(fieldRed, index, worstFieldRed, fps);
    ++index;
  }
  std::printf("%ld frames (%.2f s) at %dx%d, %d a second\n", index, double(index) / fps, w, h, fps);
  print("whole picture, more than 6 transitions in a second", wholeSpans, fps);
  print("whole picture, a red flash", wholeRed, fps);
  print("fields a third each way, more than 6 transitions in a second", fieldSpans, fps);
  print("fields a third each way, a red flash", fieldRed, fps);
  return 0;
}
