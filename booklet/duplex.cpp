/*
 * Picks how a booklet goes through a two-sided printer from the edges it offers, and for two-pass
 * printing words the refeeding step and tells whether the backs go last sheet first, both from the
 * output stacking.
 */
#include "booklet/duplex.h"

namespace booklet {

std::optional<Duplex> chooseDuplex(DuplexOffer offer, std::optional<Edge> edge,
                                   std::optional<bool> turnBacks) {
  if (!offer.any()) return std::nullopt;
  const Edge chosen = edge.value_or(offer.shortEdge ? Edge::Short : Edge::Long);
  // Backs turn by default only on the long edge: an offer of the long edge alone gives
  // Duplex{Long, true}.
  return Duplex{chosen, turnBacks.value_or(chosen == Edge::Long)};
}

bool backsReversedByDefault(Stacking stacking) { return stacking == Stacking::FaceUp; }

std::string stackTurnStep(Stacking stacking) {
  if (stacking == Stacking::FaceUp) {
    return "Take the printed sheets out without changing their order and without turning "
           "them over, turn the stack round so that its other short edge goes in first, and "
           "put it back in the paper tray; the backs print last one first.";
  }
  // Unknown stacking is treated as face down.
  return "Take the printed sheets out without changing their order, turn the whole stack "
         "over by flipping it top edge to bottom edge (the short edge), and put it back in "
         "the paper tray.";
}

}  // namespace booklet
