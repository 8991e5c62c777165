#pragma once

#include <optional>
#include <string>

namespace booklet {

// The edge a printer turns a sheet on between its two sides.
enum class Edge { Short, Long };

// Which edges a printer says it can turn sheets on; neither for a printer that prints one
// side only.
struct DuplexOffer {
  bool shortEdge = false;
  bool longEdge = false;

  bool any() const { return shortEdge || longEdge; }
  bool operator==(const DuplexOffer&) const = default;
};

// How a whole booklet goes through a printer that prints both sides: the edge it is asked
// to turn on, and whether every back side is turned 180° in the document.
struct Duplex {
  Edge edge = Edge::Short;
  bool turnBacks = false;

  bool operator==(const Duplex&) const = default;
};

// Chooses how to print both sides: the edge given, else the short one where offered, else
// the long one; the backs turned as given, else exactly when the long edge is used, since a
// booklet's back must be turned on the short edge to read the right way up. nullopt when the
// printer offers neither edge: the booklet is then printed in two passes.
std::optional<Duplex> chooseDuplex(DuplexOffer offer, std::optional<Edge> edge = std::nullopt,
                                   std::optional<bool> turnBacks = std::nullopt);

// How a printer lays its printed sheets on its output stack.
enum class Stacking { Unknown, FaceDown, FaceUp };

// Whether the backs pass of a booklet printed in two passes goes last sheet first. A stack
// that comes out face up is put back in without turning it over, its last sheet on top.
bool backsReversedByDefault(Stacking stacking);

// How to put the printed fronts back in the paper tray for the backs pass, in words: turned
// over top edge to bottom edge, or, for a face-up stack, turned round without turning over.
std::string stackTurnStep(Stacking stacking);

// Whether the sheet side that holds page `page` is a back: fronts hold the odd pages of
// their booklet's first half, backs the even ones, in every signature.
constexpr bool isBackSide(long long page) { return page % 2 == 0; }

}  // namespace booklet
