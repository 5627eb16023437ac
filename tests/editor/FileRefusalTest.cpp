// The editor's note on loop files: a refused load or save shows its reason on the background, in
// pixels a musician sees, and a later load or save that goes through takes the note away again.
#include <fstream>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "files/WavWriter.h"

namespace {

class FileRefusalNote : public EditorTest {
 protected:
  PixelBuffer painted() {
    editor.idle();
    PixelBuffer picture;
    EXPECT_TRUE(editor.paintOffscreen(picture));
    return picture;
  }
  // How many pixels inside `area` differ between two pictures, and how many outside.
  static std::pair<int, int> differences(const PixelBuffer& a, const PixelBuffer& b, const CRect& area) {
    std::pair<int, int> count{0, 0};
    for (int32_t y = 0; y < a.height; ++y)
      for (int32_t x = 0; x < a.width; ++x)
        if (a.at(x, y) != b.at(x, y)) ++(area.pointInside(CPoint(x, y)) ? count.first : count.second);
    return count;
  }
  std::string textFile() {
    const std::string path = testing::TempDir() + "refusal-not-a-wav.wav";
    std::ofstream(path) << "a text file, not a recording\n";
    return path;
  }
  std::string wavFile() {
    const std::vector<float> samples(22050, 0.25f);
    const std::string path = testing::TempDir() + "refusal-a-wav.wav";
    EXPECT_TRUE(writeWav16(path.c_str(), samples.data(), samples.data(), 22050, 44100.0));
    return path;
  }
};

TEST_F(FileRefusalNote, ShowsWhyALoadOrSaveWasRefusedUntilOneGoesThrough) {
  open();
  const PixelBuffer before = painted();
  const CRect note = c().fileRefusalNote->getViewSize();
  EXPECT_STREQ(c().fileRefusalNote->getText(), "");

  ASSERT_FALSE(fx.loadWav(textFile().c_str()));
  const PixelBuffer refused = painted();
  EXPECT_STREQ(c().fileRefusalNote->getText(), "not a WAV file");
  const auto [inside, outside] = differences(before, refused, note);
  EXPECT_GT(inside, 50) << "the reason is painted on the note's strip";
  EXPECT_EQ(outside, 0) << "and nowhere else";

  ASSERT_TRUE(fx.loadWav(wavFile().c_str()));
  const PixelBuffer loaded = painted();
  EXPECT_STREQ(c().fileRefusalNote->getText(), "");
  EXPECT_EQ(differences(before, loaded, note).first, 0) << "the strip is bare background again";

  // A save that cannot be made says why too: here a name longer than any file system takes.
  const std::string tooLong = testing::TempDir() + std::string(256, 'n') + ".wav";
  ASSERT_FALSE(fx.writeWav(tooLong.c_str()));
  EXPECT_EQ(differences(loaded, painted(), note).second, 0) << "painted on the note alone";
  EXPECT_STREQ(c().fileRefusalNote->getText(), "file name too long");

  // A save with no loop playing goes through (it writes the loop's length) and clears the note.
  fx.processor().resetLoop(0);
  ASSERT_TRUE(fx.writeWav((testing::TempDir() + "refusal-no-loop.wav").c_str()));
  painted();
  EXPECT_STREQ(c().fileRefusalNote->getText(), "");
}

}  // namespace
