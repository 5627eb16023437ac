// The UI's side of the ports: what the editor reads comes from port events, and what it writes
// leaves as port writes in the port's units; a button is pressed for at least one block (its
// release waits for the next idle), and the keys play the transport through the same ports.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lv2/PortLayout.h"
#include "lv2/PortMapping.h"
#include "lv2/ui/PortControls.h"

namespace {

struct Writes {
  std::vector<std::pair<uint32_t, float>> ports;
  static void write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (format == 0 && size == sizeof(float))
      static_cast<Writes*>(self)->ports.emplace_back(port, *static_cast<const float*>(buffer));
  }
};

LV2_URID_Map* testMap() {
  static std::map<std::string, LV2_URID> ids;
  static LV2_URID_Map map{nullptr, [](LV2_URID_Map_Handle, const char* uri) {
                            return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                          }};
  return &map;
}

TEST(PortControls, ReadsPortEventsAndWritesInThePortsUnits) {
  Writes writes;
  PortControls controls(&Writes::write, &writes, testMap(), 48000.0);
  controls.portEvent(kFeedBack, 70.0f);
  controls.portEvent(lv2port::kTempoOut, 120.0f);
  controls.portEvent(kStatusBeatNumber, 3.0f);
  EXPECT_EQ(controls.value(kFeedBack), lv2port::valueOfPort(kFeedBack, 70.0f));
  EXPECT_EQ(controls.status(kStatusBeatNumber), 3.0f);
  char text[64];
  controls.displayText(kLengthOfBeat, text, sizeof text);
  EXPECT_STREQ(text, "120");
  controls.displayText(kFadeTime, text, sizeof text);  // nothing received: 0 s, one sample
  EXPECT_STREQ(text, "1");

  controls.write(kLengthOfBeat, 0.21f);
  controls.write(kRecordMode, 0.5f);
  ASSERT_EQ(writes.ports.size(), 2u);
  EXPECT_EQ(writes.ports[0], std::make_pair(static_cast<uint32_t>(kLengthOfBeat), 102.5f));
  EXPECT_EQ(writes.ports[1], std::make_pair(static_cast<uint32_t>(kRecordMode), 2.0f));  // "Tempo Sync"
}

TEST(PortControls, ButtonsAndKeysPressForABlockAndReleaseAtTheNextIdle) {
  Writes writes;
  PortControls controls(&Writes::write, &writes, testMap(), 48000.0);
  controls.write(kRecord, 1.0f);
  controls.write(kRecord, 0.0f);  // the button's own release: the port stays pressed until idle
  controls.command(kTapCommand, 0.5f);
  EXPECT_EQ(controls.key('p'), kPlay);
  EXPECT_EQ(controls.key('w'), kPause);
  EXPECT_EQ(controls.key('x'), -1);
  using Write = std::pair<uint32_t, float>;
  EXPECT_EQ(writes.ports, (std::vector<Write>{{kRecord, 1.0f}, {lv2port::kTap, 1.0f}, {kPlay, 1.0f}, {kPause, 1.0f}}));
  writes.ports.clear();
  controls.idle();
  EXPECT_EQ(writes.ports, (std::vector<Write>{{kRecord, 0.0f}, {lv2port::kTap, 0.0f}, {kPlay, 0.0f}}));
}

}  // namespace
