#include "booklet/duplex.h"

namespace booklet {

std::optional<Duplex> chooseDuplex(DuplexOffer offer, std::optional<Edge> edge,
                                   std::optional<bool> turnBacks) {
  if (!offer.any()) return std::nullopt;
  const Edge chosen = edge.value_or(offer.shortEdge ? Edge::Short : Edge::Long);
  return Duplex{chosen, turnBacks.value_or(chosen == Edge::Long)};
}

bool backsReversedByDefault(Stacking stacking) { return stacking == Stacking::FaceUp; }

}  // namespace booklet
