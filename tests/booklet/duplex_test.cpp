/*
 * Checks chooseDuplex, which picks the binding edge and whether the backs are turned from what the
 * printer offers and two optional overrides. Also checks backsReversedByDefault, which sets the
 * order of the backs pass from how the stack comes out of the printer.
 */
#include "booklet/duplex.h"

#include <gtest/gtest.h>

namespace {

using booklet::Duplex;
using booklet::DuplexOffer;
using booklet::Edge;

struct DuplexCase {
  const char* name;
  DuplexOffer offer;
  std::optional<Edge> edge;
  std::optional<bool> turnBacks;
  std::optional<Duplex> chosen;
};

TEST(ChooseDuplex, FollowsTheOfferUnlessOverriddenAndTurnsTheBacksForTheLongEdge) {
  const DuplexOffer both{true, true}, shortOnly{true, false}, longOnly{false, true}, none{};
  // Without overrides, the short edge wins when it is offered, and only the long edge turns the
  // backs. An edge override beats the offer, and a turnBacks override beats the edge's default. An
  // offer of neither edge gives nullopt whatever is asked.
  const DuplexCase cases[] = {
      {"both edges: the short one, backs upright", both, {}, {}, Duplex{Edge::Short, false}},
      {"short edge only", shortOnly, {}, {}, Duplex{Edge::Short, false}},
      {"long edge only: backs turned in the document", longOnly, {}, {}, Duplex{Edge::Long, true}},
      {"one side only: two passes", none, {}, {}, std::nullopt},
      {"one side only, whatever is asked", none, Edge::Long, true, std::nullopt},
      {"a driver that announces the long edge and turns on the short",
       longOnly,
       Edge::Short,
       {},
       Duplex{Edge::Short, false}},
      {"a driver that turns the backs itself", longOnly, {}, false, Duplex{Edge::Long, false}},
      {"the long edge asked of a printer offering both",
       both,
       Edge::Long,
       {},
       Duplex{Edge::Long, true}},
      {"backs turned on the short edge when asked", both, {}, true, Duplex{Edge::Short, true}},
  };
  for (const DuplexCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(booklet::chooseDuplex(row.offer, row.edge, row.turnBacks), row.chosen);
  }
}

TEST(BacksPass, GoesLastSheetFirstOnlyWhereTheStackComesOutFaceUp) {
  EXPECT_TRUE(booklet::backsReversedByDefault(booklet::Stacking::FaceUp));
  EXPECT_FALSE(booklet::backsReversedByDefault(booklet::Stacking::FaceDown));
  EXPECT_FALSE(booklet::backsReversedByDefault(booklet::Stacking::Unknown));
}

}  // namespace
