// The editor's listen message: what reaches the engine's solo request, and what is refused.
#include <cstring>

#include "plugin/listen_message.h"
#include "tests/plugin/kestin_eq_fixture.h"

namespace kestin::test {
namespace {

struct MessageCase {
  int tag;
  int32_t mode;
  int32_t band;
  int size;
  bool accepted;
  int32_t request;  // the engine's soloRequest afterwards
};

TEST_F(KestinEQTest, ListenMessageTable) {
  KestinEQ& eq = Eq();
  const MessageCase cases[] = {
      {1, kListenSolo, 3, 8, true, 19},   {1, kListenOff, 0, 8, true, 0},
      {1, kListenDelta, 15, 8, true, 47}, {1, kListenSolo, 16, 8, false, 47},
      {1, kListenSolo, -1, 8, false, 47}, {1, kListenSolo, 2, 4, false, 47},
      {2, kListenSolo, 2, 8, false, 47},  {1, 7, 1, 8, true, 113},  // the engine judges the mode
  };
  for (const MessageCase& c : cases) {
    const auto bytes = ListenMessageBytes(ListenMessage{c.mode, c.band});
    uint8_t data[8];
    std::memcpy(data, bytes.data(), 8);
    EXPECT_EQ(host.SendEditorMessage(c.tag, data, c.size), c.accepted) << c.mode << c.band;
    EXPECT_EQ(eq.engine.soloRequest.load(), c.request) << c.mode << c.band;
  }
  EXPECT_FALSE(eq.HandleEditorMessage(1, 0, 8, nullptr));
  const auto bytes = ListenMessageBytes(ListenMessage{kListenSolo, 3});
  const uint8_t expected[8] = {1, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), expected, 8), 0);
}

}  // namespace
}  // namespace kestin::test
